/*
 * Aligns the buttons, separators and panels of a tool bar along the bar, and paints the separator
 * and the design-time outlines. The constructors start each control at alLeft; SetParent then asks
 * frBarControlAlign about the new parent and takes its answer unless that is alNone. The
 * separator's Paint reads the alignment back to choose the direction of its line, so a change to
 * the alignment rule also changes how separators look.
 */
#include "report/engine/frTBButton.h"

#include "platform/vcl/Graphics.h"

namespace {

// The clear brush keeps what is already painted inside R, so this has to come after other
// painting. The pen goes back to solid, but its colour and the clear brush stay changed on C.
void DottedOutline(TCanvas* C, const TRect& R) {
    C->GetPen()->SetColor(clBtnShadow);
    C->GetPen()->SetStyle(psDot);
    C->GetBrush()->SetStyle(bsClear);
    C->Rectangle(R);
    C->GetPen()->SetStyle(psSolid);
}

} // namespace

TAlign frBarControlAlign(TWinControl* Parent) {
    // The cast of a null Parent gives null too, so a control taken off its bar gets alNone here
    // and keeps the alignment it had.
    if (dynamic_cast<TCustomPanel*>(Parent) == nullptr) return alNone;
    TWinControl* Outer = Parent->GetParent();
    if (Outer != nullptr && (Outer->GetAlign() == alLeft || Outer->GetAlign() == alRight)) return alTop;
    return alLeft;
}

// ------------------------------------------------------------------ button
TfrTBButton::TfrTBButton(TComponent* AOwner) : TfrSpeedButton(AOwner) {
    SetAlign(alLeft);
    FFlat = true;
}

void TfrTBButton::Published(TPublisher& P) {
    using T = TfrTBButton;
    // alLeft from the constructor against an alNone default: always stored.
    P.Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
    P.Prop("Flat", &T::GetFlat, &T::SetFlat).Default(true);
}

void TfrTBButton::SetParent(TWinControl* AParent) {
    TfrSpeedButton::SetParent(AParent);
    const TAlign A = frBarControlAlign(AParent);
    if (A != alNone) SetAlign(A);
}

// ------------------------------------------------------------------ separator
TfrTBSeparator::TfrTBSeparator(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Alignment stretches one side and keeps the other, so a square start makes the separator 8
    // thick in a bar of either direction.
    SetBounds(0, 0, 8, 8);
    SetAlign(alLeft);
}

void TfrTBSeparator::Published(TPublisher& P) {
    using T = TfrTBSeparator;
    P.Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
    P.Prop("DrawBevel", &T::GetDrawBevel, &T::SetDrawBevel).Default(true);
    P.Prop("Height", &TControl::GetHeight, &TControl::SetHeight);
    P.Prop("Width", &TControl::GetWidth, &TControl::SetWidth);
}

void TfrTBSeparator::SetParent(TWinControl* AParent) {
    TGraphicControl::SetParent(AParent);
    const TAlign A = frBarControlAlign(AParent);
    if (A != alNone) SetAlign(A);
}

void TfrTBSeparator::SetDrawBevel(bool Value) {
    if (Value == FDrawBevel) return;
    FDrawBevel = Value;
    Invalidate();
}

void TfrTBSeparator::Paint() {
    TCanvas* C = GetCanvas();
    const int W = GetWidth(), H = GetHeight();
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(TRect{0, 0, W, H});
    if (FDrawBevel) {
        TPen* Pen = C->GetPen();
        Pen->SetStyle(psSolid);
        Pen->SetWidth(1);
        if (GetAlign() == alTop || GetAlign() == alBottom) {
            Pen->SetColor(clBtnShadow);
            // With H = 8 the shadow runs at y = 3 and the highlight at y = 4, two touching lines
            // that look like a groove.
            C->Polyline({TPoint{2, H / 2 - 1}, TPoint{W - 2, H / 2 - 1}});
            Pen->SetColor(clBtnHighlight);
            C->Polyline({TPoint{2, H / 2}, TPoint{W - 2, H / 2}});
        } else {
            Pen->SetColor(clBtnShadow);
            C->Polyline({TPoint{W / 2 - 1, 2}, TPoint{W / 2 - 1, H - 2}});
            Pen->SetColor(clBtnHighlight);
            C->Polyline({TPoint{W / 2, 2}, TPoint{W / 2, H - 2}});
        }
    }
    // Has to stay last, since the fill above would cover it.
    if (IsDesigning()) DottedOutline(C, TRect{0, 0, W, H});
}

// ------------------------------------------------------------------ panel
TfrTBPanel::TfrTBPanel(TComponent* AOwner) : TPanel(AOwner) {
    SetBounds(0, 0, 8, 8);
    SetAlign(alLeft);
}

void TfrTBPanel::SetParent(TWinControl* AParent) {
    TPanel::SetParent(AParent);
    const TAlign A = frBarControlAlign(AParent);
    if (A != alNone) SetAlign(A);
}

void TfrTBPanel::Paint() {
    TPanel::Paint();
    if (IsDesigning()) DottedOutline(GetCanvas(), GetClientRect());
}
