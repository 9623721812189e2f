// The group box (see StdCtrls.h).
#include "platform/vcl/StdCtrls.h"

#include "platform/win/Gdi.h"

// Draws an etched frame with the caption set into its top edge and accepts child controls inside
// it. AdjustClientRect keeps the children clear of the caption and frame, using the same text
// height as Paint.
TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle.Include(csAcceptsControls);
    SetBounds(GetLeft(), GetTop(), 185, 105);
}

void TGroupBox::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    FCanvas->SetFont(FFont);
    Rect.Top += FCanvas->TextHeight("0");
    Rect.Left += 1, Rect.Right -= 1, Rect.Bottom -= 1;
}

void TGroupBox::Paint() {
    TCanvas* C = FCanvas;
    C->SetFont(FFont);
    C->GetBrush()->SetColor(FColor);
    TRect R = GetClientRect();
    C->FillRect(R);
    const int H = C->TextHeight("0");
    // An etched frame: shadow line with a highlight line beside it.
    TRect Frame{R.Left, R.Top + H / 2, R.Right, R.Bottom};
    C->GetBrush()->SetColor(clBtnHighlight);
    C->FrameRect(TRect{Frame.Left + 1, Frame.Top + 1, Frame.Right, Frame.Bottom});
    C->GetBrush()->SetColor(clBtnShadow);
    // Drawn second, so the shadow covers the highlight where the two cross.
    C->FrameRect(TRect{Frame.Left, Frame.Top, Frame.Right - 1, Frame.Bottom - 1});
    AnsiString Text = GetCaption();
    if (!Text.empty()) {
        C->GetBrush()->SetColor(FColor);
        TRect T{8, 0, 8, H};
        // Only measures, widening T to the caption; filling T then erases the frame behind the
        // text.
        DrawTextA(C->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &T, DT_SINGLELINE | DT_CALCRECT);
        T.Right += 2;
        T.Left -= 0;
        C->FillRect(T);
        C->GetBrush()->SetStyle(bsClear);
        TRect Place{T.Left + 1, 0, T.Right, H};
        DrawTextA(C->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &Place, DT_SINGLELINE);
        C->GetBrush()->SetStyle(bsSolid);
    }
    TCustomControl::Paint();
}

void TGroupBox::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    Invalidate();
}
