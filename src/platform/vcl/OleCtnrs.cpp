#include "platform/vcl/OleCtnrs.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"

#include <cstring>

namespace {
constexpr char Signature[4] = {'K', 'O', 'L', 'E'};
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
    Stream->WriteBuffer(Signature, sizeof Signature);
    const Integer Count = static_cast<Integer>(FData.size());
    Stream->WriteBuffer(&Count, sizeof Count);
    if (Count) Stream->WriteBuffer(FData.data(), Count);
}

void TOleContainer::LoadFromStream(TStream* Stream) {
    char Head[sizeof Signature];
    Integer Count = 0;
    if (Stream->Read(Head, sizeof Head) != sizeof Head || std::memcmp(Head, Signature, sizeof Head) != 0 ||
        Stream->Read(&Count, sizeof Count) != sizeof Count || Count < 0 ||
        Count > Stream->GetSize() - Stream->GetPosition())
        throw EReadError("Stream read error");
    std::vector<Byte> Data(static_cast<size_t>(Count));
    if (Count) Stream->ReadBuffer(Data.data(), Count);
    FData = std::move(Data);
    FHasObject = true;
    Invalidate();
}

void TOleContainer::DestroyObject() {
    FData.clear();
    FHasObject = false;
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
    Brush->SetStyle(bsSolid);
}

void TOleContainer::Paint() {
    TCanvas* C = GetCanvas();
    const TRect R = GetClientRect();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(R);
    DrawContent(C, R);
}
