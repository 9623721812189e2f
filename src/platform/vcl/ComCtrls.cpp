#include "platform/vcl/ComCtrls.h"

#include "platform/win/Gdi.h"

#include <algorithm>

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomControl(AOwner), FLines(new TStringList) {
    FLines->SetOnChange(TNotifyEvent(this, &TCustomRichEdit::LinesChanged));
    SetTabStop(true);
    FWidth = 185;
    FHeight = 89;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    FParentColor = false;
}

TCustomRichEdit::~TCustomRichEdit() {
    delete FLines;
}

void TCustomRichEdit::LinesChanged(TObject*) {
    Invalidate();
    if (OnChange) OnChange(this);
}

void TCustomRichEdit::SetWordWrap(bool Value) {
    // Lines are never wrapped in this plain-text form; the flag is kept.
    FWordWrap = Value;
}

void TCustomRichEdit::SetTopLine(Integer Value) {
    FTopLine = std::clamp(Value, 0, std::max(0, FLines->GetCount() - 1));
    Invalidate();
}

void TCustomRichEdit::Paint() {
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    FCanvas->SetFont(FFont);
    FCanvas->GetBrush()->SetStyle(bsClear);
    int LineHeight = std::max(1, FCanvas->TextHeight("Wg"));
    int Y = 1;
    for (Integer I = FTopLine; I < FLines->GetCount() && Y < R.Bottom; ++I, Y += LineHeight)
        FCanvas->TextRect(TRect{1, Y, R.Right - 1, std::min(R.Bottom, Y + LineHeight)}, 2, Y, FLines->Get(I));
    TCustomControl::Paint();
}
