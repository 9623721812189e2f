/*
 * Keeps an embedded document as unread bytes with two flags, one for whether a document is held
 * and one for whether its bytes are another program's. Both loaders read into a local vector first
 * and replace the held bytes and flags only afterwards, so a failed read leaves the earlier
 * document in place. Writer and reader must be paired: SaveToStream goes with LoadFromStream,
 * which finds the length in the head, and SaveStoredForm with LoadStoredForm, which is told the
 * length. Painting depends only on whether a document is held, not on its bytes.
 */
#include "platform/vcl/OleCtnrs.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"

#include <cstring>

namespace {
constexpr char Signature[4] = {'K', 'O', 'L', 'E'};
constexpr char ForeignSignature[4] = {'K', 'O', 'L', 'F'};
constexpr Int64 HeadSize = 8;

// Five bytes of data make 13 in the stream: four of signature, four of count, then the data. An
// empty document still gets its whole head, with a count of 0.
void WriteForm(TStream* Stream, const char (&Head)[4], const std::vector<Byte>& Data) {
    Stream->WriteBuffer(Head, sizeof Head);
    const Integer Count = static_cast<Integer>(Data.size());
    Stream->WriteBuffer(&Count, sizeof Count);
    if (Count) Stream->WriteBuffer(Data.data(), Count);
}
} // namespace

bool OleServicesPresent() {
    return false;
}

bool IsOleContainerForm(TStream* Stream) {
    const Int64 At = Stream->GetPosition();
    char Head[sizeof Signature];
    // Read, not ReadBuffer, so that a stream with fewer than four bytes left gives false instead
    // of raising.
    const bool Read = Stream->Read(Head, sizeof Head) == sizeof Head;
    Stream->SetPosition(At);
    return Read && (std::memcmp(Head, Signature, sizeof Head) == 0 ||
                    std::memcmp(Head, ForeignSignature, sizeof Head) == 0);
}

bool FillsWithOwnForm(TStream* Stream, Int64 Count) {
    if (Count < HeadSize) return false;
    const Int64 At = Stream->GetPosition();
    char Head[HeadSize];
    const bool Read = Stream->Read(Head, sizeof Head) == sizeof Head;
    Stream->SetPosition(At);
    // The -1 stays when the read was short or the signature differs, and so fails the test below.
    // With Count 20 the head has to announce exactly 12.
    Integer Held = -1;
    if (Read && std::memcmp(Head, Signature, sizeof Signature) == 0)
        std::memcpy(&Held, Head + sizeof Signature, sizeof Held);
    return Held >= 0 && Int64(Held) == Count - HeadSize;
}

TOleContainer::TOleContainer(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(GetLeft(), GetTop(), 121, 121);
}

void TOleContainer::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    Invalidate();
}

void TOleContainer::SaveToStream(TStream* Stream) const {
    if (!FHasObject) throw EInvalidOperation("The container holds no object");
    WriteForm(Stream, FForeign ? ForeignSignature : Signature, FData);
}

void TOleContainer::SaveStoredForm(TStream* Stream) const {
    if (!FHasObject) throw EInvalidOperation("The container holds no object");
    // A document of our own keeps its head even here, because LoadStoredForm knows it only by the
    // signature and the count.
    if (!FForeign) {
        WriteForm(Stream, Signature, FData);
        return;
    }
    if (!FData.empty()) Stream->WriteBuffer(FData.data(), static_cast<LongInt>(FData.size()));
}

void TOleContainer::LoadFromStream(TStream* Stream) {
    char Head[sizeof Signature];
    Integer Count = 0;
    if (Stream->Read(Head, sizeof Head) != sizeof Head) throw EReadError("Stream read error");
    const bool Own = std::memcmp(Head, Signature, sizeof Head) == 0;
    // The order of the tests matters: the count is read only after a known signature, and it is
    // compared with what is left in the stream before memory is taken for it. A head announcing
    // 100 bytes with 60 left raises here.
    if ((!Own && std::memcmp(Head, ForeignSignature, sizeof Head) != 0) ||
        Stream->Read(&Count, sizeof Count) != sizeof Count || Count < 0 ||
        Count > Stream->GetSize() - Stream->GetPosition())
        throw EReadError("Stream read error");
    std::vector<Byte> Data(static_cast<size_t>(Count));
    if (Count) Stream->ReadBuffer(Data.data(), Count);
    FData = std::move(Data);
    FForeign = !Own;
    FHasObject = true;
    Invalidate();
}

void TOleContainer::LoadStoredForm(TStream* Stream, Int64 Count) {
    // The upper limit keeps the cast to LongInt below from changing the count.
    if (Count < 0 || Count > Stream->GetSize() - Stream->GetPosition() || Count > 0x7FFFFFFF)
        throw EReadError("Stream read error");
    std::vector<Byte> Data(static_cast<size_t>(Count));
    if (Count) Stream->ReadBuffer(Data.data(), static_cast<LongInt>(Count));
    // Our own form only when its head says so and its count fills the rest
    // exactly; anything else is the other program's, byte for byte.
    Integer Held = -1;
    if (Count >= HeadSize && std::memcmp(Data.data(), Signature, sizeof Signature) == 0)
        std::memcpy(&Held, Data.data() + sizeof Signature, sizeof Held);
    // With Count 20, a KOLE head announcing 12 is our own; one announcing 10 makes all 20 bytes
    // foreign, head included.
    const bool Own = Held >= 0 && Int64(Held) == Count - HeadSize;
    // FData holds the document without its head, since WriteForm puts a new one in front on
    // saving.
    if (Own) Data.erase(Data.begin(), Data.begin() + HeadSize);
    FData = std::move(Data);
    FForeign = !Own;
    FHasObject = true;
    Invalidate();
}

// The extent goes back to 0 x 0 with the document, whereas loading another document over this one
// keeps it.
void TOleContainer::DestroyObject() {
    FData.clear();
    FHasObject = false;
    FForeign = false;
    FExtent = TPoint{};
    Invalidate();
}

bool TOleContainer::InsertObjectDialog() {
    return false;
}

void TOleContainer::DoVerb(Integer) {}

void TOleContainer::DrawContent(TCanvas* Canvas, const TRect& Rect) const {
    if (!FHasObject || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
    // A grey hatched box: the document is there, but nothing can paint it.
    TBrush* Brush = Canvas->GetBrush();
    TPen* Pen = Canvas->GetPen();
    Brush->SetStyle(bsSolid);
    Brush->SetColor(clSilver);
    Canvas->FillRect(Rect);
    Brush->SetStyle(bsDiagCross);
    Brush->SetColor(clGray);
    Pen->SetStyle(psSolid);
    Pen->SetWidth(1);
    Pen->SetColor(clGray);
    Canvas->Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    // Paint sets only the brush colour before filling the background, so a hatch left here would
    // show in the next fill.
    Brush->SetStyle(bsSolid);
}

void TOleContainer::Paint() {
    TCanvas* C = GetCanvas();
    const TRect R = GetClientRect();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(R);
    DrawContent(C, R);
}
