// Labels and static text.
#include "platform/vcl/StdCtrls.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

// Draws captions in two kinds of control: a label painted on its parent's surface, which can size
// itself to its text and pass its accelerator on to another control, and a windowed static text
// with an optional border. Label setters that affect the measured size call AdjustBounds before
// the repaint; those that only move the text inside the label just repaint. DoDrawText serves the
// label both for measuring and for drawing, so the two use the same font and prefix rules.
TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle = TControlStyle{csOpaque, csReplicatable, csClickEvents, csSetCaption, csDoubleClicks};
    FWidth = 65;
    FHeight = 17;
    FAutoSize = true;
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    FLayout = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

// Transparency has no field of its own here: it is recorded as the absence of csOpaque in the
// control style.
void TCustomLabel::SetTransparent(bool Value) {
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
    FFocusControl = Value;
    // Asks to be told when the control is destroyed, so that Notification can clear the pointer
    // before it dangles.
    if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetAutoSize(bool Value) {
    TGraphicControl::SetAutoSize(Value);
    AdjustBounds();
}

void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
    AnsiString Text = GetCaption();
    // A space stands in when nothing visible would be measured, so the rectangle still gets the
    // height of one line.
    if ((Flags & DT_CALCRECT) && (Text.empty() || (FShowAccelChar && Text == "&"))) Text += " ";
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    Flags = DrawTextBiDiModeFlags(Flags);
    FCanvas->SetFont(FFont);
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    HDC DC = FCanvas->GetHandle();
    SetBkMode(DC, TRANSPARENT);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &Rect, Flags);
}

// Does nothing while the form is loading, when the properties it depends on may not all be set.
void TCustomLabel::AdjustBounds() {
    if (IsLoading() || !FAutoSize) return;
    // Measure on a screen context.
    HDC DC = GetDC(nullptr);
    HDC Old = nullptr;
    (void)Old;
    // The current width is the limit at which DrawTextA wraps; the measured rectangle then
    // replaces both width and height.
    TRect R{0, 0, FWidth, 0};
    AnsiString Text = GetCaption();
    if (Text.empty()) Text = " ";
    HGDIOBJ OldFont = SelectObject(DC, FFont->GetHandle());
    UINT Flags =
        DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | (FShowAccelChar ? 0 : DT_NOPREFIX);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
    SelectObject(DC, OldFont);
    ReleaseDC(nullptr, DC);
    int X = FLeft;
    // Keeps the right edge in place: a label at 100 with width 65 whose text measures 40 moves to
    // 125.
    if (FAlignment == taRightJustify) X += FWidth - R.Right;
    SetBounds(X, FTop, R.Right, R.Bottom);
}

void TCustomLabel::Paint() {
    // Indexed by TAlignment, so the entries must stay in the order of that type: left, right,
    // centre.
    static const UINT Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TRect R = GetClientRect();
    if (!GetTransparent()) {
        FCanvas->GetBrush()->SetColor(FColor);
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->FillRect(R);
    }
    FCanvas->GetBrush()->SetStyle(bsClear);
    UINT Flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | Alignments[FAlignment];
    // DrawTextA places text vertically only for single lines, so the offset is worked out from a
    // measured copy of the rectangle. In a label 50 high, text 20 high moves down by 30 for the
    // bottom and 15 for the centre.
    if (FLayout != tlTop) {
        TRect Calc = R;
        DoDrawText(Calc, Flags | DT_CALCRECT);
        int H = Calc.Bottom - Calc.Top;
        int Offset = FLayout == tlBottom ? (R.Bottom - R.Top) - H : ((R.Bottom - R.Top) - H) / 2;
        R.Top += Offset;
    }
    DoDrawText(R, Flags);
}

void TCustomLabel::Dispatch(TMessage& M) {
    if (M.Msg == CM_DIALOGCHAR) {
        CMDialogChar(M);
        return;
    }
    TGraphicControl::Dispatch(M);
}

void TCustomLabel::CMTextChanged(TMessage& M) {
    TGraphicControl::CMTextChanged(M);
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage& M) {
    TGraphicControl::CMFontChanged(M);
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::CMDialogChar(TMessage& M) {
    // The accelerator of the caption moves the focus to FocusControl.
    if (!FFocusControl || !GetEnabled() || !FShowAccelChar ||
        !IsAccel(static_cast<Word>(M.WParam), GetCaption()))
        return;
    if (!FFocusControl->CanFocus()) return;
    FFocusControl->SetFocus();
    // Marks the key as handled; the early returns leave the result untouched, so the search can go
    // on.
    M.Result = 1;
}

// ------------------------------------------------------------------ static text
TCustomStaticText::TCustomStaticText(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle =
        TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csReplicatable, csDoubleClicks};
    FWidth = 65;
    FHeight = 17;
}

void TCustomStaticText::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle Value) {
    FBorderStyle = Value;
    Invalidate();
}

void TCustomStaticText::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    Invalidate();
}

void TCustomStaticText::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    Invalidate();
}

void TCustomStaticText::Paint() {
    static const UINT Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    if (FBorderStyle != sbsNone) {
        UINT Edge = FBorderStyle == sbsSunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER;
        // BF_ADJUST shrinks R by the border, which keeps the text drawn below inside it.
        DrawEdge(FCanvas->GetHandle(), &R, Edge, BF_RECT | BF_ADJUST);
    }
    FCanvas->SetFont(FFont);
    FCanvas->GetBrush()->SetStyle(bsClear);
    AnsiString Text = GetCaption();
    HDC DC = FCanvas->GetHandle();
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R,
              DrawTextBiDiModeFlags(DT_EXPANDTABS | Alignments[FAlignment]));
    TCustomControl::Paint();
}
