/*
 * Measures, lays out and paints a text editor's text, working between its view data (settings) and
 * its view info (results of calculation). The calculation routines fill the text rectangle and the
 * draw flags, and the paint routines read them later. Text painting goes through one helper that
 * sets the font and colour, has the rows laid out and then draws them. The rows, their count and
 * their parameters are kept in the view info between paints, so LayoutEditTextRows must have run
 * before DrawEditTextRows.
 */
#include "ui/editframework/cxTextEditPaintUtils.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "ui/editframework/cxDrawTextUtils.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"

#include <algorithm>

namespace {

// The height comes from the font selected into DC, not from the two letters, so the canvas font
// must be realized before the call.
int LineHeight(HDC DC) {
    SIZE S{};
    GetTextExtentPoint32A(DC, "Zg", 2, &S);
    return S.cy;
}

} // namespace

void GetTextEditContentMargins(TcxCustomEditViewData* AViewData, TSize& AMargins) {
    GetTextEditContentMargins(AViewData->IsInplace, AViewData->NativeStyle, AMargins);
}

void GetTextEditTextMargins(TcxCustomTextEditViewData* AViewData, TRect& R) {
    GetAlignmentFlags(AViewData->HorzAlignment, AViewData->IsInplace, R);
    const TcxTextEditingStyle Style = AViewData->GetProperties()->GetEditingStyle();
    // R holds margins, not a rectangle: raising Top and Bottom together takes a pixel off both
    // edges and leaves the vertical centre where it was.
    if (!AViewData->IsInplace && (Style == tesFixedList || Style == tesNoEdit)) {
        ++R.Left;
        if (AViewData->VertAlignment != taTopJustify) {
            ++R.Top;
            ++R.Bottom;
        }
    }
}

void CalculateTextAreaRect(TcxCustomTextEditViewData* AViewData, TcxCustomTextEditViewInfo* AViewInfo) {
    AViewData->CalculateCommon(AViewInfo);
    CalculateEditTextRect(AViewData, AViewInfo);
}

// A client rectangle of 0, 0, 100, 20 with margins 3, 2, 3, 2 gives a text rectangle of 3, 2, 97,
// 18.
void CalculateEditTextRect(TcxCustomTextEditViewData* AViewData, TcxCustomTextEditViewInfo* AViewInfo) {
    TRect M;
    AViewData->GetTextMargins(M);
    const TRect& C = AViewInfo->ClientRect;
    AViewInfo->TextRect = TRect{C.Left + M.Left, C.Top + M.Top, C.Right - M.Right, C.Bottom - M.Bottom};
}

// A negative Width asks for the text's natural width at a height of one row. Any other Width is a
// limit to wrap within, and the height then follows from the number of rows.
void CalculateTextEditSize(TcxCanvas* ACanvas, TcxCustomTextEditViewData* AViewData, const AnsiString& AText,
                           TSize& ASize, bool AAddMargin, const TcxEditSizeProperties& ASizeProperties,
                           int AFlags) {
    TCanvas* C = ACanvas->GetCanvas();
    C->GetFont()->Assign(AViewData->Style->GetFont());
    // Selects the newly assigned font into the DC; without this the measurements below could use
    // the font selected before.
    C->RequiredState(TCanvasState{csHandleValid, csFontValid});
    HDC DC = C->GetHandle();
    TSize Margins{};
    GetTextEditContentMargins(AViewData, Margins);
    const int LH = LineHeight(DC);
    const bool SingleLine = (AFlags & CXTO_SINGLELINE) != 0;
    ASize = TSize{0, 0};
    if (ASizeProperties.Width < 0) {
        if (SingleLine) {
            SIZE S{};
            GetTextExtentPoint32A(DC, AText.data(), static_cast<int>(AText.size()), &S);
            ASize.cx = S.cx;
        } else {
            // The right edge is so far out that width does not force a wrap. The rectangle has no
            // height, so the vertical alignment flags are taken out.
            TRect R{0, 0, 0x3FFFFFFF, 0};
            DrawFormattedText(DC, AText, R, (AFlags & ~CXTO_VERT_ALIGNMENT_MASK) | CXTO_CALCRECT, 0, 0, 0, 0,
                              ASizeProperties.MaxLineCount);
            ASize.cx = R.Right - R.Left;
        }
        ASize.cy = LH;
    } else {
        int Width = ASizeProperties.Width;
        // Both deductions can apply: a width of 100 leaves 97 for an in-place editor with the
        // combo box look.
        if (AViewData->IsInplace) Width -= 2;
        if (AViewData->UsesComboBoxLook()) Width -= 1;
        if (AText.empty())
            ASize.cy = AViewData->PaintOptions & cxvdoShrinkEmptyText ? 0 : LH;
        else if (Width <= 0)
            ASize.cy = LH;
        else {
            TRect R{0, 0, Width, 0};
            const int Flags = (AFlags & ~(CXTO_SINGLELINE | CXTO_VERT_ALIGNMENT_MASK)) | CXTO_WORDBREAK |
                              CXTO_CALCRECT | CXTO_CALCROWCOUNT;
            // The height is counted in whole rows, not taken from R: three rows of 13 pixels give
            // 39. A count of 0 is still given one row.
            const int Rows = DrawFormattedText(DC, AText, R, Flags, 0, 0, 0, 0, ASizeProperties.MaxLineCount);
            ASize.cx = std::min(Width, static_cast<int>(R.Right - R.Left));
            ASize.cy = std::max(1, Rows) * LH;
        }
    }
    if (AAddMargin) ASize.cx += Margins.cx;
    // A height of 0, from empty text that may shrink, stays 0 and gets no margin. The vertical
    // margin does not depend on AAddMargin, unlike the horizontal one.
    if (ASize.cy > 0) ASize.cy += Margins.cy;
}

// Measures the text with wrapping on, in a rectangle of the text's width and no height. The plain
// flags are stored first, so both early returns leave DrawTextFlags set, and text that fits one
// row keeps its single-line flag.
void AdjustTextEditDrawFlags(TcxCanvas* ACanvas, TcxCustomTextEditViewData* AViewData,
                             TcxCustomTextEditViewInfo* AViewInfo) {
    int Flags = AViewData->GetDrawTextFlags();
    AViewInfo->DrawTextFlags = Flags;
    if (AViewInfo->Text.empty()) return;
    TCanvas* C = ACanvas->GetCanvas();
    if (AViewInfo->Font) C->GetFont()->Assign(AViewInfo->Font);
    C->RequiredState(TCanvasState{csHandleValid, csFontValid});
    const TRect& T = AViewInfo->TextRect;
    TRect R{T.Left, T.Top, T.Right, T.Top};
    const int WrapFlags = (Flags & ~CXTO_SINGLELINE) | CXTO_WORDBREAK;
    const int Rows =
        DrawFormattedText(C->GetHandle(), AViewInfo->Text, R, WrapFlags | CXTO_CALCRECT | CXTO_CALCROWCOUNT,
                          0, 0, 0, 0, AViewInfo->MaxLineCount);
    if (Rows <= 1) return;
    Flags = WrapFlags;
    // Text taller than its rectangle, say 39 pixels in 30, loses its vertical alignment; centred
    // or bottom-aligned, its first rows would be pushed out above the top.
    if (R.Bottom - R.Top > T.Bottom - T.Top) Flags &= ~CXTO_VERT_ALIGNMENT_MASK;
    AViewInfo->DrawTextFlags = Flags;
}

void DrawTextEdit(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V) {
    DrawEditButtons(ACanvas, V, !V->Transparent && !V->InvertedSelection);
    if (!V->IsInplace && !V->NativeStyle && !V->Transparent && V->EditingStyle != tesNoEdit)
        ACanvas->FrameRect(V->ClientRect, V->BackgroundColor);
    if (V->InvertedSelection) ACanvas->FillRect(V->ClientRect, clHighlight);
    // The order matters from here: the text goes over the highlight fill and the focus rectangle
    // over both. The text is left out while the inner edit is on screen in its place.
    if (!(V->InnerEditVisible && V->InnerEditShown)) V->DrawText(ACanvas);
    if (V->Focused && !V->InnerEditShown && !V->PopupOpen) {
        TCanvas* C = ACanvas->GetCanvas();
        C->GetFont()->SetColor(V->InvertedSelection ? clHighlightText : clBtnText);
        C->GetBrush()->SetColor(V->InvertedSelection ? clHighlight : V->BackgroundColor);
        const TRect& R = V->ClientRect;
        ACanvas->DrawFocusRect(TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1});
    }
}

void LayoutEditTextRows(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V) {
    // Of the inputs just the rectangle is compared. Code that changes the text, font, draw flags
    // or line limit must clear TextLaidOut, or the old rows are drawn again.
    if (V->TextLaidOut && V->TextLayoutRect == V->TextRect) return;
    TCanvas* C = ACanvas->GetCanvas();
    InitCanvasTextParams(C, V->DrawTextFlags, V->TextParams);
    int Count = 0;
    V->TextCutByLineCount =
        !LayoutCanvasTextRows(C, V->Text, V->TextRect, V->MaxLineCount, Count, V->TextRows, V->TextParams);
    // A limit of 0 means none. With a limit of 3, a count of 5 becomes 3 before the rows are
    // positioned.
    if (V->MaxLineCount > 0 && Count > V->MaxLineCount) Count = V->MaxLineCount;
    PositionTextRows(C->GetHandle(), V->TextRect, V->TextParams, Count, V->TextRows);
    V->TextRowCount = Count;
    V->TextLayoutRect = V->TextRect;
    V->TextLaidOut = true;
}

void DrawEditTextRows(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V) {
    const int Length = static_cast<int>(V->Text.size());
    // Clips the selection to the text through local copies: in a text of 10, start 8 with length 5
    // selects 2 characters, and a start of 10 selects nothing. The view info keeps its own values.
    int SelStart = V->SelStart, SelLength = V->SelLength;
    if (SelStart < 0 || SelStart >= Length)
        SelLength = 0;
    else if (SelLength > Length - SelStart)
        SelLength = Length - SelStart;
    const TcxTextParams& P = V->TextParams;
    const bool CutLastRow = V->TextCutByLineCount && P.EndEllipsis && P.FullRows && !P.SingleLine;
    DrawTextRows(ACanvas->GetCanvas()->GetHandle(), V->TextRect, P, CutLastRow, ColorToRGB(V->SelTextColor),
                 ColorToRGB(V->SelBackgroundColor), SelLength, SelStart, V->TextRowCount, V->TextRows);
}

namespace {

void DrawViewInfoText(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V, TColor AColor) {
    if (V->Text.empty()) return;
    TCanvas* C = ACanvas->GetCanvas();
    if (V->Font) C->GetFont()->Assign(V->Font);
    C->GetFont()->SetColor(AColor);
    // AdjustTextFont has the last word on the font, colour included, so the text colour is read
    // back from the font below instead of being taken from AColor.
    V->AdjustTextFont(C->GetFont());
    C->RequiredState(TCanvasState{csHandleValid, csFontValid});
    SetTextColor(C->GetHandle(), ColorToRGB(C->GetFont()->GetColor()));
    LayoutEditTextRows(ACanvas, V);
    DrawEditTextRows(ACanvas, V);
}

} // namespace

void DrawTextEditText(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V) {
    DrawViewInfoText(ACanvas, V, V->InvertedSelection ? clHighlightText : V->TextColor);
}

void DrawMemoText(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V) {
    DrawViewInfoText(ACanvas, V, V->TextColor);
}
