#include "report/objects/PsExcelOLEStream.h"

#include "platform/os/FileReplace.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr Int64 SectorSize = 512;
constexpr Int64 HeaderFATEntries = 109;
constexpr Int64 FATEntriesPerSector = 128;
constexpr Int64 DIFEntriesPerSector = 127; // the last entry links to the next one
constexpr Int64 PropertySetSize = 4096;
// Sizes in the directory are 32 bits; keep the whole file well inside that.
constexpr Int64 MaxWorkbookSize = 0x7FF00000;

void Put16(Byte* P, unsigned V) {
    P[0] = static_cast<Byte>(V);
    P[1] = static_cast<Byte>(V >> 8);
}

void Put32(Byte* P, std::uint32_t V) {
    for (int I = 0; I < 4; ++I)
        P[I] = static_cast<Byte>(V >> (8 * I));
}

Int64 CeilDiv(Int64 A, Int64 B) {
    return (A + B - 1) / B;
}

// The 192 fixed bytes of both property sets; the rest of each 4096-byte
// stream is zero. Offsets inside a section count from the section start
// (stream offset 48).
//   0  2  0xFFFE byte order          24  4  1 section
//   2  2  0 format version           28 16  format id of the section
//   4  4  0x00020A04 system          44  4  48 section offset
//   8 16  class id, zero             48  4  148 section size
//                                    52  4  6 properties
//                                    56 48  (id, offset) pairs
//                                   104 88  the values
const Byte SummaryFormatId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                  0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const Byte DocSummaryFormatId[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                     0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

// The writer's name as the summary's application name; its length (15 and a
// zero byte) is part of the fixed layout.
constexpr char ApplicationName[] = "Keldro Workbook";
static_assert(sizeof(ApplicationName) == 16);

class SetWriter {
public:
    explicit SetWriter(Byte* Stream) : FStream(Stream) {}
    // Section-relative.
    void At(unsigned Offset) { FPos = 48 + Offset; }
    void U16(unsigned V) {
        Put16(FStream + FPos, V);
        FPos += 2;
    }
    void U32(std::uint32_t V) {
        Put32(FStream + FPos, V);
        FPos += 4;
    }
    void Bytes(const void* P, size_t N) {
        std::memcpy(FStream + FPos, P, N);
        FPos += N;
    }
    // An 8-bit string with its zero byte; Length counts it.
    void Str(const char* S) {
        size_t N = std::strlen(S) + 1;
        U32(static_cast<std::uint32_t>(N));
        Bytes(S, N);
    }

private:
    Byte* FStream;
    size_t FPos = 0;
};

void WriteSetHeader(Byte* Stream, const Byte* FormatId, const unsigned (&Ids)[6],
                    const unsigned (&Offsets)[6]) {
    Put16(Stream + 0, 0xFFFE);
    Put16(Stream + 2, 0);
    Put32(Stream + 4, 0x00020A04);
    Put32(Stream + 24, 1);
    std::memcpy(Stream + 28, FormatId, 16);
    Put32(Stream + 44, 48);
    Put32(Stream + 48, 148);
    Put32(Stream + 52, 6);
    for (int I = 0; I < 6; ++I) {
        Put32(Stream + 56 + 8 * I, Ids[I]);
        Put32(Stream + 60 + 8 * I, Offsets[I]);
    }
}

void WriteSummaryInformation(Byte* Stream) {
    WriteSetHeader(Stream, SummaryFormatId, {1, 4, 8, 18, 12, 19}, {56, 64, 84, 104, 128, 140});
    SetWriter W(Stream);
    const Byte NameTail[3] = {0x00, 0x6C, 0x00};
    W.At(56);
    W.U32(2); // code page, 16-bit integer
    W.U16(1252);
    W.U16(0);
    for (unsigned Offset : {64u, 84u}) { // author, last saved by
        W.At(Offset);
        W.U32(30);
        W.Str("COMPUTER");
        W.Bytes(NameTail, 3);
    }
    W.At(104);
    W.U32(30);
    W.Str(ApplicationName);
    W.At(128);
    W.U32(64); // creation time: 2002-04-17 06:19:42 UTC as a file time
    W.U32(0xDC4F5300u);
    W.U32(0x01C1E5D7u);
    W.At(140);
    W.U32(3); // security; its value lies in the zero fill
}

void WriteDocumentSummaryInformation(Byte* Stream) {
    WriteSetHeader(Stream, DocSummaryFormatId, {1, 15, 11, 16, 13, 12}, {56, 64, 76, 84, 92, 111});
    SetWriter W(Stream);
    W.At(56);
    W.U32(2);
    W.U16(1252);
    W.U16(0);
    W.At(64); // company: an empty string, then three stray bytes
    W.U32(30);
    W.Str("");
    const Byte CompanyTail[3] = {0x69, 0x63, 0x72};
    W.Bytes(CompanyTail, 3);
    W.At(76); // scale
    W.U32(11);
    W.U32(0);
    W.At(84); // links dirty
    W.U32(11);
    W.U32(0);
    W.At(92); // document parts
    W.U32(0x101E);
    W.U32(1);
    W.Str("Sheet1");
    W.At(111); // heading pairs; the count's high half lies in the zero fill
    W.U32(0x100C);
    W.U32(2);
    W.U32(30);
    W.Str("Worksheets");
    W.U32(3);
    W.U16(1);
}

void WriteDirectoryEntry(Byte* E, const char* Name, Byte Type, std::uint32_t Left, std::uint32_t Right,
                         std::uint32_t Child, const Byte* ClassId, std::uint32_t Start, std::uint32_t Size) {
    size_t N = std::strlen(Name);
    for (size_t I = 0; I < N; ++I)
        Put16(E + 2 * I, static_cast<Byte>(Name[I]));
    Put16(E + 64, static_cast<unsigned>(2 * (N + 1)));
    E[66] = Type;
    E[67] = 1;
    Put32(E + 68, Left);
    Put32(E + 72, Right);
    Put32(E + 76, Child);
    if (ClassId) std::memcpy(E + 80, ClassId, 16);
    Put32(E + 116, Start);
    Put32(E + 120, Size);
}

// {00020810-0000-0000-C000-000000000046}: the workbook's storage class.
const Byte RootClassId[16] = {0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

} // namespace

TPsExcelOLEStream::TPsExcelOLEStream() {
    FWorkbookFileName = CreateTempFile(GetTempDir(), "PsRB");
    try {
        // A write that fails says why (a full disk) and which file.
        FWorkbookFile =
            std::make_unique<TScratchFileStream>(FWorkbookFileName, fmOpenReadWrite | fmShareExclusive);
    } catch (...) {
        DeleteFile(FWorkbookFileName);
        throw;
    }
}

TPsExcelOLEStream::~TPsExcelOLEStream() {
    FWorkbookFile.reset();
    DeleteFile(FWorkbookFileName); // the result does not matter: it is a leftover at worst
}

void TPsExcelOLEStream::ComputeLayout() {
    FirstDIFSector = OLE_END_OF_CHAIN;
    SectorCount = FATSectorCount = DIFSectorCount = 0;
    Int64 Size = FWorkbookFile->GetSize();
    if (Size > MaxWorkbookSize) throw EInOutError("The workbook is too large for its file");
    WorkbookSize = CeilDiv(Size, SectorSize) * SectorSize;
    // Below 4096 bytes a stream would belong to small-stream storage.
    if (WorkbookSize <= 3584) WorkbookSize = 4096;
    const Int64 W = WorkbookSize / SectorSize;
    for (;;) {
        Int64 Count = W + 16 + DIFSectorCount + FATSectorCount;
        Int64 F = CeilDiv(Count + 1, FATEntriesPerSector); // the directory sector too
        Int64 D = F <= HeaderFATEntries ? 0 : CeilDiv(F - HeaderFATEntries, DIFEntriesPerSector);
        SectorCount = Count;
        if (F == FATSectorCount && D == DIFSectorCount) break;
        FATSectorCount = F;
        DIFSectorCount = D;
    }
    if (DIFSectorCount > 0)
        FirstDIFSector = static_cast<std::uint32_t>(SectorCount - FATSectorCount - DIFSectorCount);
}

void TPsExcelOLEStream::Save() {
    ComputeLayout();
    WriteHeader();
    WriteWorkbook();
    WriteTail();
}

void TPsExcelOLEStream::WriteHeader() {
    Byte H[SectorSize];
    std::memset(H, 0, sizeof(H));
    const Byte Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(H, Signature, 8);
    Put16(H + 24, 0x003E);
    Put16(H + 26, 3);
    Put16(H + 28, 0xFFFE);
    Put16(H + 30, 9);
    Put16(H + 32, 6);
    Put32(H + 44, static_cast<std::uint32_t>(FATSectorCount));
    Put32(H + 48, static_cast<std::uint32_t>(SectorCount));
    Put32(H + 56, 4096);
    Put32(H + 60, OLE_END_OF_CHAIN);
    Put32(H + 68, FirstDIFSector);
    Put32(H + 72, static_cast<std::uint32_t>(DIFSectorCount));
    const Int64 FirstFAT = SectorCount - FATSectorCount;
    for (Int64 I = 0; I < HeaderFATEntries; ++I)
        Put32(H + 76 + 4 * I,
              I < FATSectorCount ? static_cast<std::uint32_t>(FirstFAT + I) : OLE_FREE_SECTOR);
    Output->WriteBuffer(H, sizeof(H));
}

void TPsExcelOLEStream::WriteWorkbook() {
    // The workbook, then zeros up to whole sectors; the tail follows.
    FWorkbookFile->SetPosition(0);
    Int64 Copied = FWorkbookFile->GetSize() > 0 ? Output->CopyFrom(FWorkbookFile.get(), 0) : 0;
    std::vector<Byte> Zeros(64 * 1024, 0);
    for (Int64 Left = WorkbookSize - Copied; Left > 0;) {
        LongInt N = static_cast<LongInt>(std::min<Int64>(Left, static_cast<Int64>(Zeros.size())));
        Output->WriteBuffer(Zeros.data(), N);
        Left -= N;
    }
}

void TPsExcelOLEStream::WriteTail() {
    const Int64 W = WorkbookSize / SectorSize;
    const Int64 D = DIFSectorCount, F = FATSectorCount;
    std::vector<Byte> Tail(static_cast<size_t>(2 * PropertySetSize + (D + F + 1) * SectorSize), 0);
    Byte* Sets = Tail.data();
    Byte* DIF = Sets + 2 * PropertySetSize;
    Byte* FAT = DIF + D * SectorSize;
    Byte* Dir = FAT + F * SectorSize;
    WriteSummaryInformation(Sets);
    WriteDocumentSummaryInformation(Sets + PropertySetSize);

    const Int64 FirstFAT = SectorCount - F;
    std::memset(DIF, 0xFF, static_cast<size_t>((D + F) * SectorSize));
    for (Int64 I = HeaderFATEntries; I < F; ++I) {
        Int64 Slot = I - HeaderFATEntries;
        Put32(DIF + (Slot / DIFEntriesPerSector) * SectorSize + (Slot % DIFEntriesPerSector) * 4,
              static_cast<std::uint32_t>(FirstFAT + I));
    }
    for (Int64 K = 0; K + 1 < D; ++K)
        Put32(DIF + K * SectorSize + DIFEntriesPerSector * 4,
              static_cast<std::uint32_t>(FirstDIFSector + K + 1));

    Int64 Entry = 0;
    for (; Entry < W + 16; ++Entry) {
        bool Last = Entry == W - 1 || Entry == W + 7 || Entry == W + 15;
        Put32(FAT + 4 * Entry, Last ? OLE_END_OF_CHAIN : static_cast<std::uint32_t>(Entry + 1));
    }
    for (Int64 I = 0; I < D; ++I)
        Put32(FAT + 4 * Entry++, OLE_DIF_SECTOR);
    for (Int64 I = 0; I < F; ++I)
        Put32(FAT + 4 * Entry++, OLE_FAT_SECTOR);
    Put32(FAT + 4 * Entry, OLE_END_OF_CHAIN);

    const auto UW = static_cast<std::uint32_t>(W);
    const auto None = OLE_FREE_SECTOR;
    WriteDirectoryEntry(Dir, "Root Entry", 5, None, None, 2, RootClassId, OLE_END_OF_CHAIN, 0);
    WriteDirectoryEntry(Dir + 128, "Book", 2, None, None, None, nullptr, 0,
                        static_cast<std::uint32_t>(WorkbookSize));
    WriteDirectoryEntry(Dir + 256, "\x05SummaryInformation", 2, 1, 3, None, nullptr, UW, PropertySetSize);
    WriteDirectoryEntry(Dir + 384,
                        "\x05"
                        "DocumentSummaryInformation",
                        2, None, None, None, nullptr, UW + 8, PropertySetSize);

    Output->SetPosition(SectorSize + WorkbookSize);
    Output->WriteBuffer(Tail.data(), static_cast<LongInt>(Tail.size()));
}
