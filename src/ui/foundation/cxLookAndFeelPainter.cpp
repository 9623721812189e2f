/*
 * Provides the small marks (triangles, plus, tick, cross, chevron) and the default painter that
 * composes them into buttons, headers, footers and indicators. A composite method typically draws
 * a frame, fills the rectangle left inside it and puts a symbol or text on top. Frames and
 * measures come from methods that a derived painter overrides, so the look changes while the
 * sequence stays here. The reported border width must match the frame drawn, or the fill covers
 * part of it or leaves a gap. No state is kept between calls, but pen, brush and font settings on
 * the canvas are changed and mostly not restored.
 */
#include "ui/foundation/cxLookAndFeelPainter.h"

#include "platform/rtl/Arith.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "ui/foundation/cxPainterResources.h"
#include "ui/foundation/cxRadioButtonImageList.h"

#include <algorithm>
#include <cmath>

namespace {

// Divides as floating point so that an odd sum is rounded by Round; integer division would just
// cut off the half.
Integer RoundHalf(Integer Sum) {
    return static_cast<Integer>(Round(Sum / 2.0));
}

} // namespace

// Gives the three corners of an arrow centred in R. The base is forced to an odd length and the
// depth is half of it plus one, so each row shrinks by two pixels down to a one-pixel tip. For a
// 16 by 16 rectangle at the origin pointing down, the base is 7 and the depth 4: corners (4, 6),
// (10, 6) and (7, 9).
TcxArrowPoints CalcArrowPoints(TRect R, TcxArrowDirection ADirection, bool ASquare) {
    // Trims the longer side about the middle so that the arrow's size follows the shorter one.
    // Halving drops an odd pixel: 20 by 11 becomes 12 by 11.
    if (ASquare) {
        const Integer W = R.Width(), H = R.Height();
        if (W > H)
            InflateRect(&R, -(W - H) / 2, 0);
        else
            InflateRect(&R, 0, -(H - W) / 2);
    }
    const Integer W = R.Width(), H = R.Height();
    Integer w, h;
    // The base lies across the direction of the arrow, so up and down measure the width, left and
    // right the height.
    if (ADirection == adUp || ADirection == adDown) {
        w = (W - 1) / 2;
        if (w % 2 == 0) ++w;
        h = w / 2 + 1;
    } else {
        h = (H - 1) / 2;
        if (h % 2 == 0) ++h;
        w = h / 2 + 1;
    }
    const Integer yc = RoundHalf(R.Top + R.Bottom - h), xc = (R.Left + R.Right - w) / 2;
    switch (ADirection) {
    case adUp:
        return {TPoint{(R.Left + R.Right - 1) / 2, yc}, TPoint{xc, yc + h - 1}, TPoint{xc + w - 1, yc + h - 1}};
    case adDown:
        return {TPoint{xc, yc}, TPoint{xc + w - 1, yc}, TPoint{(R.Left + R.Right - 1) / 2, yc + h - 1}};
    case adLeft:
        return {TPoint{xc, (R.Top + R.Bottom) / 2}, TPoint{xc + w - 1, yc}, TPoint{xc + w - 1, yc + h - 1}};
    case adRight:
    default:
        return {TPoint{xc, yc}, TPoint{xc, yc + h - 1}, TPoint{xc + w - 1, (R.Top + R.Bottom) / 2}};
    }
}

// The triangle filled and outlined in one colour, row by row: every pixel
// on or inside its edges, sampled at whole coordinates, so that small
// glyphs come out solid whatever the fill rule of the device.
void DrawTriangle(TcxCanvas* ACanvas, const TcxArrowPoints& P, TColor AColor) {
    ACanvas->GetPen()->SetColor(AColor);
    // The hook is held here while the rows are filled and put back before the single Notify, which
    // describes the triangle as one polygon and not as a series of row fills.
    TcxCanvasHook Hook = ACanvas->TakeHook();
    const Integer Top = std::min({P[0].Y, P[1].Y, P[2].Y}), Bottom = std::max({P[0].Y, P[1].Y, P[2].Y});
    for (Integer Y = Top; Y <= Bottom; ++Y) {
        double Left = 1e9, Right = -1e9;
        for (int I = 0; I < 3; ++I) {
            const TPoint A = P[I], B = P[(I + 1) % 3];
            // An edge wholly above or below the row does not bound it.
            if ((Y < A.Y && Y < B.Y) || (Y > A.Y && Y > B.Y)) continue;
            // A horizontal edge contributes both its ends; the interpolation below would divide by
            // zero for it.
            if (A.Y == B.Y) {
                Left = std::min<double>({Left, double(A.X), double(B.X)});
                Right = std::max<double>({Right, double(A.X), double(B.X)});
            } else {
                // For corners (4, 6), (10, 6) and (7, 9), row 7 meets the slanted edges at 9 and
                // 5, so pixels 5 to 9 are filled. Rows 6 to 9 come out 7, 5, 3 and 1 pixels long.
                const double X = A.X + double(B.X - A.X) * (Y - A.Y) / (B.Y - A.Y);
                Left = std::min(Left, X);
                Right = std::max(Right, X);
            }
        }
        if (Right < Left) continue;
        // Both ends are rounded to the nearest pixel; the added one is there because the right
        // side of a filled rectangle is exclusive.
        ACanvas->FillRect(TRect{static_cast<Integer>(std::floor(Left + 0.5)), Y,
                                static_cast<Integer>(std::floor(Right + 0.5)) + 1, Y + 1},
                          AColor);
    }
    ACanvas->SetHook(std::move(Hook));
    ACanvas->Notify({cpkPolygon, TRect{}, AColor, AColor, {P[0], P[1], P[2]}});
}

void DrawPlusMinusMark(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) {
    // The arm length on each side of the centre, taken from the width for both bars, so R is
    // expected to be square. A 9-pixel square gives 2, hence bars of 5 pixels with 2 pixels free
    // on each side.
    const Integer N = (R.Width() - 4) / 2;
    const Integer CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
    ACanvas->FillRect(TRect{CX - N, CY, CX + N + 1, CY + 1}, AColor);
    // The vertical bar turns the minus into a plus, the sign of a collapsed node.
    if (!AExpanded) ACanvas->FillRect(TRect{CX, CY - N, CX + 1, CY + N + 1}, AColor);
}

void DrawIndicatorImage(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind) {
    if (AKind == ikNone) return;
    TCustomImageList* Images = GetIndicatorImages();
    // Kinds are used as image numbers less one, because ikNone has no image and has already
    // returned.
    ACanvas->DrawImage(Images, (R.Left + R.Right - Images->GetWidth()) / 2,
                       (R.Top + R.Bottom - Images->GetHeight()) / 2, AKind - 1, true);
}

// Builds the direction from its number: 0 and 1 for the vertical bar, 2 and 3 for the horizontal,
// the even one for sbpLineUp. It therefore depends on the enumerators keeping the order up, down,
// left, right.
TcxArrowDirection GetScrollArrowDirection(bool AHorizontal, TcxScrollBarPart APart) {
    return static_cast<TcxArrowDirection>(2 * (AHorizontal ? 1 : 0) + (APart == sbpLineUp ? 0 : 1));
}

// Draws the tick three times, each one pixel lower, to make it three pixels thick. In a 9 by 9 box
// at the origin the first pass starts at (1, 3), goes down to (3, 5) and then up towards (8, 0);
// the last pass has its lowest point at (3, 7).
void DrawCheckMark(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
    const Integer w = R.Width() - 2, h = R.Height() - 4;
    const Integer xc = (R.Left + R.Right) / 2 - 1;
    ACanvas->GetPen()->SetColor(AColor);
    for (Integer d = 0; d < 3; ++d) {
        const Integer y = (R.Top + R.Bottom + h) / 2 - 2 + d;
        ACanvas->MoveTo(xc - (w / 2 - 1), y - h / 2);
        ACanvas->LineTo(xc, y);
        ACanvas->LineTo(xc + w / 2 + 2, y - h);
    }
}

// ------------------------------------------------------------------ general

void TcxCustomLookAndFeelPainterMeta::DrawDownArrowMark(TcxCanvas* ACanvas, const TRect& R, TColor AColor) const {
    Integer w = R.Width() / 2;
    // An odd base allows a one-pixel tip. A rectangle 17 wide gives 8, made 9, and a depth of 5:
    // the base spans 4 to 12 and the tip is at 8.
    if (w % 2 == 0) ++w;
    const Integer h = w / 2 + 1;
    const TPoint TopLeft{(R.Left + R.Right - w) / 2, RoundHalf(R.Top + R.Bottom - h)};
    DrawTriangle(ACanvas,
                 {TopLeft, TPoint{TopLeft.X + w - 1, TopLeft.Y}, TPoint{(R.Left + R.Right) / 2, TopLeft.Y + h - 1}},
                 AColor);
}

void TcxCustomLookAndFeelPainterMeta::DrawContent(TcxCanvas* ACanvas, const TRect& ABounds,
                                                  const TRect& ATextAreaBounds, TAlignment AAlignmentHorz,
                                                  TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                  bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                                  TColor ATextColor, TColor ABkColor,
                                                  const TcxDrawBackgroundEvent& AOnDrawBackground, bool) const {
    // The handler may paint the background itself and return true; without a handler, or if it
    // returns false, the rectangle is filled here.
    if (!AOnDrawBackground || !AOnDrawBackground(ACanvas, ABounds)) ACanvas->FillRect(ABounds, ABkColor);
    if (AText.empty()) return;
    // Both tables are indexed by the alignment's enumerator value, so their order must stay that
    // of the enumerations: the far side comes before the centre.
    static const Integer Horz[] = {ctfAlignLeft, ctfAlignRight, ctfAlignHCenter};
    static const Integer Vert[] = {ctfAlignTop, ctfAlignBottom, ctfAlignVCenter};
    Integer Flags = Horz[AAlignmentHorz] | Vert[AAlignmentVert] | (AMultiLine ? ctfWordBreak : ctfSingleLine);
    if (AShowEndEllipsis) Flags |= ctfEndEllipsis;
    // A clear brush keeps the text from painting a box over a background the handler may have
    // drawn. It is set to solid again at the end, whatever it was before.
    ACanvas->GetBrush()->SetStyle(bsClear);
    if (AFont) ACanvas->SetFont(AFont);
    // Set after SetFont, which would otherwise bring the font's own colour with it. With a null
    // AFont the text uses the font already on the canvas.
    ACanvas->GetFont()->SetColor(ATextColor);
    ACanvas->DrawText(AText, ATextAreaBounds, Flags, true);
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

TRect TcxCustomLookAndFeelPainterMeta::GetFooterCellContentBounds(const TRect& R) const {
    TRect Result = R;
    InflateRect(&Result, -GetFooterCellBorderSize(), -GetFooterCellBorderSize());
    return Result;
}

// Two pixels of padding inside the content. With a border of 1, a 50 by 20 cell at the origin has
// its text in (3, 3) to (47, 17).
TRect TcxCustomLookAndFeelPainterMeta::GetFooterCellTextAreaBounds(const TRect& R) const {
    TRect Result = GetFooterCellContentBounds(R);
    InflateRect(&Result, -2, -2);
    return Result;
}

// ------------------------------------------------------------------ arrows

void TcxCustomLookAndFeelPainterMeta::DrawArrow(TcxCanvas* ACanvas, const TRect& R, TcxArrowDirection ADirection,
                                                TColor AColor) const {
    // Paints the triangle alone, squared within R; the background is left as it is.
    DrawTriangle(ACanvas, CalcArrowPoints(R, ADirection, true), AColor);
}

void TcxCustomLookAndFeelPainterMeta::DrawScrollBarArrow(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                         TcxArrowDirection ADirection, bool ADrawButton) const {
    // Not squared, unlike the other arrow methods: the size follows the side across the arrow even
    // in an oblong part.
    TcxArrowPoints P = CalcArrowPoints(R, ADirection, false);
    if (ADrawButton)
        DrawArrowButton(ACanvas, R, AState);
    else
        ACanvas->FillRect(R, GetButtonColor(AState));
    DrawTriangle(ACanvas, P, GetButtonSymbolColor(AState));
}

void TcxCustomLookAndFeelPainterMeta::DrawArrowButton(TcxCanvas* ACanvas, const TRect& R,
                                                      TcxButtonState AState) const {
    // Filled over the whole rectangle first, so the frame must follow or it would be painted over.
    ACanvas->FillRect(R, GetButtonColor(AState));
    DrawButtonFrame(ACanvas, R, AState);
}

void TcxCustomLookAndFeelPainterMeta::DrawButtonArrow(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                      TcxArrowDirection ADirection) const {
    // The arrow moves by the same amount as a caption in DrawButton, so both seem to sink with the
    // button.
    if (AState == cxbsPressed) OffsetRect(&R, GetButtonTextShift(), GetButtonTextShift());
    TcxArrowPoints P = CalcArrowPoints(R, ADirection, true);
    if (AState == cxbsDisabled) {
        TcxArrowPoints Shifted = P;
        for (TPoint& Q : Shifted) Q = TPoint{Q.X + 1, Q.Y + 1};
        // A disabled arrow looks engraved: the light copy, one pixel right and down, goes first
        // and the dark one covers all but its rim.
        DrawTriangle(ACanvas, Shifted, clBtnHighlight);
        DrawTriangle(ACanvas, P, clBtnShadow);
    } else
        DrawTriangle(ACanvas, P, GetButtonSymbolColor(AState));
}

// ------------------------------------------------------------------ buttons

TRect TcxCustomLookAndFeelPainterMeta::GetButtonFocusRect(TcxCanvas*, const TRect& R) const {
    TRect Result = R;
    InflateRect(&Result, -4, -4);
    // A rectangle of 8 pixels or less in either direction has nothing left after the inset, so the
    // focus is drawn around the whole of it.
    if (Result.Right <= Result.Left || Result.Bottom <= Result.Top) Result = R;
    return Result;
}

TRect TcxCustomLookAndFeelPainterMeta::GetButtonGroupBorderSizes(Integer, Integer) const {
    const Integer B = GetButtonBorderSize(cxbsNormal);
    // Four border widths, one for each side, carried in a rectangle and not a position.
    return TRect{B, B, B, B};
}

TColor TcxCustomLookAndFeelPainterMeta::GetButtonSymbolColor(TcxButtonState AState) const {
    return AState == cxbsDisabled ? clBtnShadow : clBtnText;
}

// Draws edge, background and caption in that order. clDefault for either colour means the one
// belonging to the state. An empty caption gives a plain button, which the expand, chevron and
// scroll bar methods use as a base for their own marks.
void TcxCustomLookAndFeelPainterMeta::DrawButton(TcxCanvas* ACanvas, TRect R, const AnsiString& ACaption,
                                                 TcxButtonState AState, bool ADrawBorder, TColor AColor,
                                                 TColor ATextColor) const {
    if (ADrawBorder) {
        DrawButtonFrame(ACanvas, R, AState);
        const Integer B = GetButtonBorderSize(AState);
        InflateRect(&R, -B, -B);
    }
    ACanvas->FillRect(R, AColor == clDefault ? GetButtonColor(AState) : AColor);
    ACanvas->GetFont()->SetColor(ATextColor == clDefault ? GetButtonSymbolColor(AState) : ATextColor);
    ACanvas->GetBrush()->SetStyle(bsClear);
    // Adjusts the text rectangle only, since the fill is already done. An odd height loses its
    // bottom row, and a small one also gains a row on top, which lifts the caption. From 1 to 18,
    // 17 high, it becomes 0 to 17; one 21 high is just cut to 20.
    if (R.Height() % 2 != 0) {
        --R.Bottom;
        if (R.Height() < 18) --R.Top;
    }
    if (AState == cxbsPressed) OffsetRect(&R, GetButtonTextShift(), GetButtonTextShift());
    if (!ACaption.empty())
        ACanvas->DrawText(ACaption, R, ctfAlignHCenter | ctfAlignVCenter | ctfSingleLine | ctfShowPrefix,
                          AState != cxbsDisabled);
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

void TcxCustomLookAndFeelPainterMeta::DrawCaptionlessButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                            Integer, Integer, TColor) const {
    DrawButton(ACanvas, R, "", AState, true, clDefault, clDefault);
}

// ------------------------------------------------------------------ expand buttons

void TcxCustomLookAndFeelPainterMeta::DrawGroupChevronButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                             TcxButtonState AState) const {
    DrawButton(ACanvas, R, "", AState, true, clDefault, clDefault);
    DrawChevronMark(ACanvas, R, AExpanded, AState);
}

void TcxCustomLookAndFeelPainterMeta::DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                            TColor ABorderColor, TColor AColor) const {
    ACanvas->FrameRect(R, ABorderColor, 1, cxBordersAll);
    // With clDefault the inside is left untouched, so the existing background shows behind the
    // mark.
    if (AColor != clDefault) {
        TRect Inner = R;
        InflateRect(&Inner, -1, -1);
        ACanvas->FillRect(Inner, AColor);
    }
    DrawPlusMinusMark(ACanvas, R, AExpanded, clBtnText);
}

bool TcxCustomLookAndFeelPainterMeta::HitTestGroupChevronButton(const TRect& R, const TPoint& P) const {
    // PtInRect leaves out the right and bottom edges, so a point on the border between two
    // adjoining buttons hits one of them.
    return PtInRect(&R, P);
}

// ------------------------------------------------------------------ check boxes and radio buttons

TColor TcxCustomLookAndFeelPainterMeta::GetCheckButtonColor(TcxButtonState AState) const {
    // Grey while pressed or disabled, to show that the box is being clicked or cannot be.
    return AState == cxbsPressed || AState == cxbsDisabled ? clBtnFace : clWindow;
}

void TcxCustomLookAndFeelPainterMeta::DrawCheckMarkBox(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                       bool AChecked, TColor AColor) const {
    ACanvas->FillRect(R, GetCheckButtonColor(AState));
    if (AChecked) DrawCheckMark(ACanvas, R, AColor);
}

void TcxCustomLookAndFeelPainterMeta::DrawCheckButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                      bool AChecked) const {
    DrawCheckBoxFrame(ACanvas, R, AState);
    // The interior is filled right after this, so GetCheckBorderSize has to cover every ring that
    // DrawCheckBoxFrame draws.
    InflateRect(&R, -GetCheckBorderSize(), -GetCheckBorderSize());
    DrawCheckMarkBox(ACanvas, R, AState, AChecked, AState == cxbsDisabled ? clGrayText : clBtnText);
}

void TcxCustomLookAndFeelPainterMeta::DrawRadioButton(TcxCanvas* ACanvas, Integer X, Integer Y,
                                                      TcxButtonState AState, bool AChecked, bool AFocused,
                                                      TColor ABackgroundColor, bool AHighlighted) const {
    // Radio buttons are not drawn but picked from a prepared image list; state, look, check, focus
    // and highlight together select the image.
    const Integer Index = TcxRadioButtonImageList::ImageIndex(AState, GetLookAndFeelStyle(), AChecked, AFocused,
                                                               AHighlighted);
    GetRadioButtonImageList()->Draw(ACanvas, X, Y, Index, ABackgroundColor);
}

// ------------------------------------------------------------------ header cells

void TcxCustomLookAndFeelPainterMeta::DrawHeader(TcxCanvas* ACanvas, const TRect& ABounds,
                                                 const TRect& ATextAreaBounds, TcxNeighbors ANeighbors,
                                                 TcxBorders ABorders, TcxButtonState, TAlignment AAlignmentHorz,
                                                 TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                 bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                                 TColor ATextColor, TColor ABkColor,
                                                 const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    // ABorders serves twice: it goes to the frame and then decides on which sides the content is
    // inset, so a side without a border is filled to its edge.
    DrawHeaderFrame(ACanvas, ABounds, ANeighbors, ABorders);
    DrawContent(ACanvas, GetHeaderContentBounds(ABounds, ABorders), ATextAreaBounds, AAlignmentHorz, AAlignmentVert,
                AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
}

void TcxCustomLookAndFeelPainterMeta::DrawHeaderSection(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxNeighbors ANeighbors,
    TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
    bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
    TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert,
               AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground);
}

// Enlarges the bounds by one border width on each side that is asked for but that GetHeaderBorders
// does not give for these neighbours. With a width of 1 and the right side missing, 10 to 60
// becomes 10 to 61.
TRect TcxCustomLookAndFeelPainterMeta::GetHeaderBounds(const TRect& ABounds, TcxNeighbors ANeighbors,
                                                       TcxBorders ABorders) const {
    TRect Result = ABounds;
    const Integer B = GetHeaderBorderSize();
    TcxBorders Own = GetHeaderBorders(ANeighbors);
    if (ABorders.Contains(bLeft) && !Own.Contains(bLeft)) Result.Left -= B;
    if (ABorders.Contains(bTop) && !Own.Contains(bTop)) Result.Top -= B;
    if (ABorders.Contains(bRight) && !Own.Contains(bRight)) Result.Right += B;
    if (ABorders.Contains(bBottom) && !Own.Contains(bBottom)) Result.Bottom += B;
    return Result;
}

TRect TcxCustomLookAndFeelPainterMeta::GetHeaderContentBounds(const TRect& ABounds, TcxBorders ABorders) const {
    TRect Result = ABounds;
    const Integer B = GetHeaderBorderSize();
    if (ABorders.Contains(bLeft)) Result.Left += B;
    if (ABorders.Contains(bTop)) Result.Top += B;
    if (ABorders.Contains(bRight)) Result.Right -= B;
    if (ABorders.Contains(bBottom)) Result.Bottom -= B;
    return Result;
}

Integer TcxCustomLookAndFeelPainterMeta::GetHeaderHeight(Integer AFontHeight) const {
    // Two pixels of padding above and below the text besides the borders: a font height of 13 with
    // a border of 1 gives 19.
    return AFontHeight + 2 * GetHeaderBorderSize() + 4;
}

Integer TcxCustomLookAndFeelPainterMeta::GetHeaderWidth(TcxCanvas* ACanvas, TcxBorders ABorders,
                                                        const AnsiString& AText, TFont* AFont) const {
    // A null font measures with the one on the canvas; a given font stays selected afterwards.
    if (AFont) ACanvas->SetFont(AFont);
    Integer Result = ACanvas->TextWidth(AText) + 4;
    if (ABorders.Contains(bLeft)) Result += GetHeaderBorderSize();
    if (ABorders.Contains(bRight)) Result -= GetHeaderBorderSize();
    return Result;
}

TSize TcxCustomLookAndFeelPainterMeta::GetSortOrderMarkAreaSize() const {
    // The width is fixed and leaves room around the mark, while the height follows the painter:
    // the flat mark of 8 by 7 gets an area of 16 by 7.
    return TSize{16, GetSortOrderMarkSize().cy};
}

// ------------------------------------------------------------------ footer cells

void TcxCustomLookAndFeelPainterMeta::DrawFooterCell(TcxCanvas* ACanvas, const TRect& ABounds,
                                                     TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                     bool AMultiLine, const AnsiString& AText, TFont* AFont,
                                                     TColor ATextColor, TColor ABkColor,
                                                     const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawFooterCellFrame(ACanvas, ABounds);
    // Content and text bounds both come from the footer getters, so a painter that changes its
    // footer border moves the fill and the text together.
    DrawContent(ACanvas, GetFooterCellContentBounds(ABounds), GetFooterCellTextAreaBounds(ABounds), AAlignmentHorz,
                AAlignmentVert, AMultiLine, false, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, true);
}

void TcxCustomLookAndFeelPainterMeta::DrawFooterSeparator(TcxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FillRect(R, GetFooterSeparatorColor());
}

// ------------------------------------------------------------------ filter and further buttons

void TcxCustomLookAndFeelPainterMeta::DrawFilterActivateButton(TcxCanvas* ACanvas, const TRect& R,
                                                               TcxButtonState AState, bool AChecked) const {
    DrawCheckButton(ACanvas, R, AState, AChecked);
}

void TcxCustomLookAndFeelPainterMeta::DrawFilterCloseButton(TcxCanvas* ACanvas, TRect R,
                                                            TcxButtonState AState) const {
    DrawButtonFrame(ACanvas, R, AState);
    const Integer B = GetButtonBorderSize(cxbsNormal);
    InflateRect(&R, -B, -B);
    ACanvas->FillRect(R, GetButtonColor(AState));
    // The cross is sized by GetFilterCloseButtonSize; R serves to centre it.
    DrawButtonCross(ACanvas, R, GetButtonSymbolColor(AState), GetButtonSymbolState(AState));
}

void TcxCustomLookAndFeelPainterMeta::DrawPlusButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    DrawButtonFrame(ACanvas, R, AState);
    const Integer B = GetButtonBorderSize(cxbsNormal);
    InflateRect(&R, -B, -B);
    ACanvas->FillRect(R, GetButtonColor(AState));
    // Goes through the virtual method so that a painter can move or replace the glyph and keep
    // this button.
    DrawPlusGlyph(ACanvas, R, AState);
}

// Draws two crosses one pixel apart. Enabled, both have the glyph colour and merge into a plus
// with arms two pixels thick; disabled, the light one lies below and right of the dark one and
// makes it look engraved.
void TcxCustomLookAndFeelPainterMeta::DrawPlusGlyph(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    const TColor Light = AState == cxbsDisabled ? clBtnHighlight : GetPlusGlyphColor();
    const TColor Dark = AState == cxbsDisabled ? clBtnShadow : GetPlusGlyphColor();
    // Draws both bars one pixel short of the right and bottom and hands back their row and column,
    // so the caller can set the end pixels separately.
    auto Plus = [ACanvas](const TRect& Q, TColor Color, Integer& HY, Integer& VX) {
        HY = Q.Top + Q.Height() / 2 - 1;
        VX = Q.Left + Q.Width() / 2 - 1;
        ACanvas->FillRect(TRect{Q.Left, HY, Q.Right - 1, HY + 1}, Color);
        ACanvas->FillRect(TRect{VX, Q.Top, VX + 1, Q.Bottom - 1}, Color);
    };
    TRect Q = R;
    InflateRect(&Q, -1, -1);
    OffsetRect(&Q, 1, 1);
    Integer HY, VX;
    // For a 9 by 9 rectangle at the origin the light bars lie on row and column 4, running from 2
    // to 7; the next two pixels extend them back to 1.
    Plus(Q, Light, HY, VX);
    ACanvas->SetPixel(Q.Left - 1, HY, Light);
    ACanvas->SetPixel(VX, Q.Top - 1, Light);
    OffsetRect(&Q, -1, -1);
    // Drawn second so that it wins where the crosses overlap. In the same example these bars lie
    // on row and column 3 from 1 to 6, and light pixels at 7 finish them.
    Plus(Q, Dark, HY, VX);
    ACanvas->SetPixel(Q.Right - 1, HY, Light);
    ACanvas->SetPixel(VX, Q.Bottom - 1, Light);
}

void TcxCustomLookAndFeelPainterMeta::DrawAutoHideButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                         bool APinned, TColor) const {
    DrawButtonFrame(ACanvas, R, AState);
    const Integer B = GetButtonBorderSize(cxbsNormal);
    InflateRect(&R, -B, -B);
    ACanvas->FillRect(R, GetButtonColor(AState));
    TBitmap* Pin = GetAutoHideBitmap(APinned);
    Integer X = (R.Left + R.Right - Pin->GetWidth()) / 2, Y = (R.Top + R.Bottom - Pin->GetHeight()) / 2;
    // The pin follows the pressed button by one pixel, whatever GetButtonTextShift says.
    if (AState == cxbsPressed) ++X, ++Y;
    ACanvas->DrawGlyph(X, Y, Pin, true, clNone);
}

// ------------------------------------------------------------------ indicators

void TcxCustomLookAndFeelPainterMeta::DrawIndicatorItem(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                        TColor AColor,
                                                        const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    // Reuses the header drawing for its frame and background. The empty text makes DrawContent
    // return before it uses the font or text colour, so null and clNone are acceptable here. The
    // image goes on top afterwards.
    DrawHeader(ACanvas, R, R, TcxNeighbors(), GetHeaderBorders({nTop, nBottom}), cxbsNormal, taLeftJustify, vaTop,
               false, false, "", nullptr, clNone, AColor, AOnDrawBackground);
    DrawIndicatorImage(ACanvas, R, AKind);
}

void TcxCustomLookAndFeelPainterMeta::DrawIndicatorItemSection(
    TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor AColor,
    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    // Differs from the plain item in taking the header section drawing and borders on all four
    // sides.
    DrawHeaderSection(ACanvas, R, R, TcxNeighbors(), cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false,
                      "", nullptr, clNone, AColor, AOnDrawBackground);
    DrawIndicatorImage(ACanvas, R, AKind);
}

// ------------------------------------------------------------------ shared routines

void TcxCustomLookAndFeelPainterMeta::DrawButtonCross(TcxCanvas* ACanvas, const TRect& R, TColor AColor,
                                                      TcxButtonState AState) const {
    Integer S = GetFilterCloseButtonSize().cx / 2;
    // An odd size lets the two diagonals meet in a single pixel. A button width of 16 gives 8,
    // made 7; centred in a 16-pixel square, the cross starts at 4 and its middle is at 7.
    if (S % 2 == 0) --S;
    Integer X0 = (R.Left + R.Right - S) / 2, Y0 = (R.Top + R.Bottom - S) / 2;
    if (AState == cxbsPressed) ++X0, ++Y0;
    ACanvas->GetPen()->SetColor(AColor);
    // The second pass is one pixel to the right and makes the strokes two pixels wide.
    for (Integer A = 0; A < 2; ++A) {
        ACanvas->MoveTo(X0 + A, Y0);
        ACanvas->LineTo(X0 + A + S, Y0 + S);
        ACanvas->MoveTo(X0 + A, Y0 + S - 1);
        ACanvas->LineTo(X0 + A + S, Y0 - 1);
    }
}

// Draws two chevrons in a box 7 wide and 8 high, pointing up when expanded and down when
// collapsed. Each consists of two strokes in adjoining rows, a full one and one a pixel shorter at
// each end, which gives a thick line with even ends.
void TcxCustomLookAndFeelPainterMeta::DrawChevronMark(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                      TcxButtonState AState) const {
    ACanvas->GetPen()->SetColor(GetButtonSymbolColor(AState));
    const Integer X0 = (R.Left + R.Right - 7) / 2, Y0 = (R.Top + R.Bottom - 8) / 2;
    const Integer Rows[4] = {Y0, Y0 + 1, Y0 + 4, Y0 + 5};
    for (Integer K = 0; K < 4; ++K) {
        const Integer F = AExpanded ? K % 2 : 1 - K % 2;
        const Integer YB = AExpanded ? Rows[K] + 3 : Rows[K];
        const Integer S = AExpanded ? 1 : -1;
        // F is 1 for the shorter stroke and S turns the shape over. Expanded with the box at the
        // origin, the first stroke goes from (0, 3) to the peak (3, 0) and on towards (7, 4); the
        // second goes from (1, 3) over (3, 1) towards (6, 4).
        ACanvas->MoveTo(X0 + F, YB - F * S);
        ACanvas->LineTo(X0 + 3, YB - 3 * S);
        ACanvas->LineTo(X0 + 7 - F, YB + (1 - F) * S);
    }
}

void TcxCustomLookAndFeelPainterMeta::DrawHeaderArrows(TcxCanvas* ACanvas, TRect R, TcxHeaderArrows AArrows,
                                                       Integer ASideWidth, TColor AColor) const {
    // Keeps the arrows clear of the top border before they are centred vertically.
    R.Top += GetBorderSize();
    InflateRect(&R, 0, -1);
    Integer H = R.Height() / 2;
    // An odd H puts the tip midway between the ends of the base. A remaining height of 17 gives 8,
    // made 9: the base spans 10 rows' distance and the tip is 5 below its start.
    if (H % 2 == 0) ++H;
    const Integer Y0 = (R.Top + R.Bottom - H) / 2 - 1;
    if (AArrows == haLeft || AArrows == haBoth) {
        // The base stands near the inner end of the side area and the tip points outwards. With
        // R.Left 0, ASideWidth 10 and H 9, the base is at 9 and the tip at 4; the right arrow
        // mirrors this.
        const Integer X = R.Left + ASideWidth - 1;
        DrawTriangle(ACanvas, {TPoint{X, Y0}, TPoint{X, Y0 + H + 1}, TPoint{X - (H / 2 + 1), Y0 + H / 2 + 1}},
                     AColor);
    }
    if (AArrows == haRight || AArrows == haBoth) {
        const Integer X = R.Right - ASideWidth + 1;
        DrawTriangle(ACanvas, {TPoint{X, Y0}, TPoint{X, Y0 + H + 1}, TPoint{X + H / 2 + 1, Y0 + H / 2 + 1}},
                     AColor);
    }
}

// Outlines a triangle in one continuous line, changing the pen colour on the way. Each slanted
// side is drawn twice with slightly different ends to make it thicker. The calls depend on the pen
// position left by the one before, so they cannot be reordered.
void TcxCustomLookAndFeelPainterMeta::DrawSortMark(TcxCanvas* ACanvas, const TRect& R, TColor ALightColor,
                                                   TColor ADarkColor, bool AAscending) const {
    const TSize Size = GetSortOrderMarkSize();
    const Integer W = Size.cx, H = Size.cy;
    const bool Even = W % 2 == 0;
    // An even width has no middle column, so the apex takes two: for the 8 by 7 mark in a 16-pixel
    // square, 7 and 8, with the base from 4 to 11.
    const Integer XC = (R.Left + R.Right) / 2 - (Even ? 1 : 0);
    const Integer Rt = W / 2, L = Rt - (Even ? 1 : 0);
    // Y0 is the row of the apex and S the direction to the base. In that square an ascending mark
    // has its apex at 4 and its base at 10, a descending one the reverse.
    const Integer Y0 = AAscending ? (R.Top + R.Bottom - H) / 2 : (R.Top + R.Bottom + H) / 2 - 1;
    const Integer S = AAscending ? 1 : -1;
    TPen* Pen = ACanvas->GetPen();
    Pen->SetColor(ALightColor);
    ACanvas->MoveTo(XC + Rt, Y0 + (H - 2) * S);
    ACanvas->LineTo(XC + Rt - L, Y0);
    ACanvas->LineTo(XC + Rt, Y0 + (H - 1) * S);
    // The right side is light and the left one dark in both directions. The base between them is
    // dark when it is on top and light when it is at the bottom, hence the colour change before or
    // after it.
    if (!AAscending) Pen->SetColor(ADarkColor);
    ACanvas->LineTo(XC - L, Y0 + (H - 1) * S);
    if (AAscending) Pen->SetColor(ADarkColor);
    ACanvas->LineTo(XC, Y0);
    ACanvas->LineTo(XC - L, Y0 + (H - W % 2) * S);
}
