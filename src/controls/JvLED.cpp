/*
 * Draws a lamp from a bitmap and lets a timer switch it between two colours. SetStatus picks the
 * on or off colour and passes it to the control's own Color; a change of that colour arrives in
 * HandleColorChange, which tints the picture and repaints. The blink tick goes through SetStatus
 * too, so blinking and setting the status by hand take the same path. The bitmaps must exist
 * before the first colour change and are gone after BeforeDestruction.
 */
#include "controls/JvLED.h"

#include "platform/rtl/Resources.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

// The bitmaps and the timer are made first because the setters below reach them: a colour change
// leads to Retint, and SetActive uses FTimer.
TJvCustomLED::TJvCustomLED(TComponent* AOwner) : TJvExGraphicControl(AOwner) {
    FImgPict = new TBitmap();
    FImgMask = new TBitmap();
    FImgMask->LoadFromResourceName(HInstance, "JvCustomLEDMASK");
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer(TNotifyEvent(this, &TJvCustomLED::BlinkTimerTick));
    FTimer->SetInterval(1000);
    SetColor(clLime);
    SetWidth(17);
    SetHeight(17);
    // FStatus is still false here, so this only stores the colour, while SetColorOff also applies
    // red. The final SetStatus(true) brings lime back.
    SetColorOn(clLime);
    SetColorOff(clRed);
    SetActive(false);
    SetStatus(true);
}

// Stops the timer before the bitmaps go, so that no tick asks for a new tint in between. The timer
// itself is left to its owner, this component.
void TJvCustomLED::BeforeDestruction() {
    if (FTimer != nullptr) {
        FTimer->SetEnabled(false);
        FTimer->SetOnTimer(nullptr);
    }
    FreeAndNil(FImgPict);
    FreeAndNil(FImgMask);
    TJvExGraphicControl::BeforeDestruction();
}

TJvCustomLED::~TJvCustomLED() = default;

// In the designer the value is only stored, so the lamp does not blink while a form is being
// edited.
void TJvCustomLED::SetActive(bool Value) {
    FActive = Value;
    if (!IsDesigning()) FTimer->SetEnabled(Value);
}

void TJvCustomLED::SetColorOn(TColor Value) {
    FColorOn = Value;
    if (FStatus) SetColor(Value);
}

void TJvCustomLED::SetColorOff(TColor Value) {
    FColorOff = Value;
    if (!FStatus) SetColor(Value);
}

Cardinal TJvCustomLED::GetInterval() const {
    return FTimer->GetInterval();
}

void TJvCustomLED::SetInterval(Cardinal Value) {
    if (FTimer->GetInterval() != Value) FTimer->SetInterval(Value);
}

// There is no test for an unchanged value: OnChange fires on each call, blink ticks included.
void TJvCustomLED::SetStatus(bool Value) {
    FStatus = Value;
    SetColor(Value ? FColorOn : FColorOff);
    if (FOnChange) FOnChange(this);
}

// With AutoSize on and no docking alignment, the requested size gives way to the picture's. The
// null test covers calls made after BeforeDestruction.
void TJvCustomLED::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (GetAutoSize() && (GetAlign() == alNone || GetAlign() == alCustom) && FImgPict != nullptr) {
        AWidth = FImgPict->GetWidth();
        AHeight = FImgPict->GetHeight();
    }
    TJvExGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TJvCustomLED::HandleColorChange() {
    TJvExGraphicControl::HandleColorChange();
    Retint();
    Repaint();
}

void TJvCustomLED::Retint() {
    if (FImgPict == nullptr) return;
    // Always from the pristine picture: tinting a tinted one would find no
    // green left to replace.
    FImgPict->Assign(nullptr);
    FImgPict->LoadFromResourceName(HInstance, "JvCustomLEDGREEN");
    // 24 bits per pixel let the bitmap hold the tint as it is, without a palette.
    FImgPict->SetPixelFormat(pf24bit);
    TCanvas* C = FImgPict->GetCanvas();
    // Only exact pure green is replaced; other shades, such as an outline or highlight, stay as
    // drawn.
    for (int X = 0; X < FImgPict->GetWidth(); ++X)
        for (int Y = 0; Y < FImgPict->GetHeight(); ++Y)
            if (C->GetPixel(X, Y) == 0x00FF00) C->SetPixel(X, Y, GetColor());
}

void TJvCustomLED::Paint() {
    TCanvas* Canvas = GetCanvas();
    if (IsDesigning()) {
        Canvas->GetPen()->SetStyle(psDash);
        Canvas->GetBrush()->SetStyle(bsClear);
        const TRect R = GetClientRect();
        Canvas->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
    }
    const TRect Src{0, 0, FImgPict->GetWidth(), FImgPict->GetHeight()};
    // Centres the picture: a client width of 21 and a picture width of 17 give DX = 2, so it
    // covers 2 to 19.
    const int DX = (GetClientWidth() - FImgPict->GetWidth()) / 2;
    const int DY = (GetClientHeight() - FImgPict->GetHeight()) / 2;
    const TRect Dst{Src.Left + DX, Src.Top + DY, Src.Right + DX, Src.Bottom + DY};
    // The AND with the mask blackens the lamp's place and keeps the background where the mask is
    // white. The OR then adds the picture, so the order matters.
    Canvas->SetCopyMode(SRCAND);
    Canvas->CopyRect(Dst, FImgMask->GetCanvas(), Src);
    Canvas->SetCopyMode(SRCPAINT);
    Canvas->CopyRect(Dst, FImgPict->GetCanvas(), Src);
}

namespace {

// Minimising the program minimises its main form; the application's own
// window is asked as well, for whoever minimises that one.
bool ProgramMinimised() {
    if (Application == nullptr) return false;
    if (IsIconic(Application->GetHandle())) return true;
    TCustomForm* Main = Application->GetMainForm();
    // HandleAllocated is asked first because GetHandle would create a window that does not exist
    // yet.
    return Main != nullptr && Main->HandleAllocated() && IsIconic(Main->GetHandle());
}

} // namespace

// While minimised the timer runs on, but the status stays and OnChange is not fired. At an
// interval of 1000 a full on-off cycle takes two seconds.
void TJvCustomLED::BlinkTimerTick(TObject*) {
    if (ProgramMinimised()) return;
    SetStatus(!FStatus);
}

// The defaults repeat what the constructor sets. A property equal to its default is not streamed,
// so the two must change together.
void TJvLED::Published(TPublisher& P) {
    using T = TJvCustomLED;
    P.Prop("Active", &T::GetActive, &T::SetActive).Default(false);
    P.Prop("ColorOn", &T::GetColorOn, &T::SetColorOn).Default(clLime);
    P.Prop("ColorOff", &T::GetColorOff, &T::SetColorOff).Default(clRed);
    P.Prop("Interval", &T::GetInterval, &T::SetInterval).Default(1000);
    P.Prop("Status", &T::GetStatus, &T::SetStatus).Default(true);
    // The framework's properties and events the lamp publishes.
    P.Prop("AutoSize", &TControl::GetAutoSize, &TControl::SetAutoSize).Default(false);
    P.Prop("Constraints", &TControl::GetConstraints, nullptr);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    P.Prop("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
}
