/*
 * Serialises drawing objects into length-prefixed binary records. Numeric appends are built from
 * single-byte ones, so low byte first is settled in one place, and each append returns the record
 * for chaining. Line and picture output both start from the shared object header, which takes the
 * next object number, so call order decides the numbering.
 */
#include "report/objects/PsExcelObjects.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Assert.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t ImageChunk = 2068;

// A cell and the offset inside it in 1024ths; a position before the sheet
// or past its last column or row is held at that edge.
void PutPosition(TPsBIFFRecord& R, Extended Position, Integer Last) {
    if (!(Position > 0)) Position = 0; // NaN too
    // Capping before truncation keeps a huge position within Int64. With Last 255, 3.25 gives cell
    // 3 and fraction 256, while 255.5 gives cell 255 and fraction 0.
    Int64 Cell = Trunc(std::min<Extended>(Position, Last));
    Int64 Fraction = Cell >= Last ? 0 : Round((Position - Cell) * 1024);
    R.U16(static_cast<unsigned>(Cell)).U16(static_cast<unsigned>(Fraction));
}

} // namespace

TPsBIFFRecord& TPsBIFFRecord::U8(unsigned V) {
    Body.push_back(static_cast<char>(V));
    return *this;
}

TPsBIFFRecord& TPsBIFFRecord::U16(unsigned V) {
    return U8(V & 0xFF).U8((V >> 8) & 0xFF);
}

TPsBIFFRecord& TPsBIFFRecord::U32(std::uint32_t V) {
    return U16(V & 0xFFFF).U16(V >> 16);
}

TPsBIFFRecord& TPsBIFFRecord::F64(double V) {
    std::uint64_t Bits;
    // Copies the bit pattern unconverted; the low 32 bits are then written first.
    std::memcpy(&Bits, &V, sizeof(Bits));
    return U32(static_cast<std::uint32_t>(Bits)).U32(static_cast<std::uint32_t>(Bits >> 32));
}

TPsBIFFRecord& TPsBIFFRecord::Bytes(const void* P, size_t N) {
    Body.append(static_cast<const char*>(P), N);
    return *this;
}

void TPsBIFFRecord::WriteTo(TStream* Stream) const {
    // The length field has 16 bits, so a longer body would be framed with a truncated length.
    KELDRO_ASSERT(Body.size() <= 0xFFFF);
    Byte Head[4] = {Byte(Id), Byte(Id >> 8), Byte(Body.size()), Byte(Body.size() >> 8)};
    Stream->WriteBuffer(Head, 4);
    if (!Body.empty()) Stream->WriteBuffer(Body.data(), static_cast<LongInt>(Body.size()));
}

// Returns only the body bytes; the caller appends its type's fields and frames the whole once.
std::string TPsExcelObjects::MakeObjectHeader(Word ObjectType, const TPsExcelAnchor& A) {
    ++ObjectCounter;
    TPsBIFFRecord R(BIFF_OBJ);
    R.U32(ObjectCounter).U16(ObjectType).U16(ObjectCounter & 0xFFFF).U16(0x0616);
    PutPosition(R, A.Left, ExcelMaxColumn);
    PutPosition(R, A.Top, 0xFFFF);
    PutPosition(R, A.Left + A.Width, ExcelMaxColumn);
    PutPosition(R, A.Top + A.Height, 0xFFFF);
    R.Zeros(8);
    return R.Body;
}

void TPsExcelObjects::WriteLine(TStream* Stream, const TPsExcelAnchor& A, Byte ColorIndex, TPenStyle Style) {
    TPsBIFFRecord R(BIFF_OBJ);
    R.Body = MakeObjectHeader(1, A);
    const Byte Styles[] = {0, 1, 2, 3, 4, 5, 5}; // psSolid .. psInsideFrame
    // A style outside the table is written as solid.
    R.U8(ColorIndex).U8(Style >= psSolid && Style <= psInsideFrame ? Styles[Style] : 0).U8(3).U8(1).Zeros(4);
    R.WriteTo(Stream);
}

void TPsExcelObjects::WritePicture(TStream* Stream, const TPsExcelAnchor& A, Word Format,
                                   const std::string& Data) {
    TPsBIFFRecord Obj(BIFF_OBJ);
    Obj.Body = MakeObjectHeader(8, A);
    Obj.Zeros(10).U16(Format).Zeros(8).U16(1).Zeros(4);
    Obj.WriteTo(Stream);
    TPsBIFFRecord Image(BIFF_IMDATA);
    const size_t First = std::min(Data.size(), ImageChunk);
    Image.U16(Format).U16(1).U32(static_cast<std::uint32_t>(Data.size())).Bytes(Data.data(), First);
    Image.WriteTo(Stream);
    // 5000 bytes become 2068 in the image record, then 2068 and 864 here; 2068 or fewer need no
    // continuation.
    for (size_t At = First; At < Data.size(); At += ImageChunk) {
        TPsBIFFRecord More(BIFF_CONTINUE);
        More.Bytes(Data.data() + At, std::min(ImageChunk, Data.size() - At));
        More.WriteTo(Stream);
    }
}
