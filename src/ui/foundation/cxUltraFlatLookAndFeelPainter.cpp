/*
 * Paints buttons, headers, footers, tabs and scroll bar parts from one-pixel frames and solid
 * fills in system colours. The drawing methods take their colours from the virtual colour getters,
 * so a descendant can recolour the look without repeating the drawing. The caller's rectangle is
 * usually framed first, then shrunk by the frame and filled. The border sizes reported to layout
 * code have to agree with what the drawing methods paint, so the two are changed together.
 */
#include "ui/foundation/cxUltraFlatLookAndFeelPainter.h"

#include "ui/foundation/cxClassicPainterRoutines.h"

void TcxUltraFlatLookAndFeelPainterMeta::DrawControlBorder(TcxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, clBtnShadow);
}

TColor TcxUltraFlatLookAndFeelPainterMeta::GetButtonColor(TcxButtonState AState) const {
    switch (AState) {
    case cxbsHot:
        return GetHotBlendColor();
    case cxbsPressed:
        return GetPressedBlendColor();
    default:
        return clBtnFace;
    }
}

TRect TcxUltraFlatLookAndFeelPainterMeta::GetButtonFocusRect(TcxCanvas*, const TRect& R) const {
    // A button 6 pixels wide has nothing left after losing 3 on both sides; the focus rectangle
    // then falls back to the whole of R.
    TRect Result = cxShrink(R, 3);
    if (Result.Right <= Result.Left || Result.Bottom <= Result.Top) Result = R;
    return Result;
}

TRect TcxUltraFlatLookAndFeelPainterMeta::GetButtonGroupBorderSizes(Integer AButtonCount,
                                                                    Integer AButtonIndex) const {
    // Sides that face another button take 1 pixel, the outer sides of the group 2. With three
    // buttons the first gets {2, 2, 1, 2}, the middle one {1, 2, 1, 2} and the last {1, 2, 2, 2}.
    // The sizes match what DrawCaptionlessButton takes in the normal state: one pixel left for the
    // group's border and one for the button's own frame.
    TRect Result{1, 2, 1, 2};
    if (AButtonIndex == 0)
        Result.Left = 2;
    else if (AButtonIndex == AButtonCount - 1)
        Result.Right = 2;
    return Result;
}

TColor TcxUltraFlatLookAndFeelPainterMeta::GetButtonSymbolColor(TcxButtonState AState) const {
    if (AState == cxbsPressed) return clHighlightText;
    return TcxCustomLookAndFeelPainterMeta::GetButtonSymbolColor(AState);
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawButtonFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    switch (AState) {
    // Two nested frames, which is why GetButtonBorderSize reports 2 for this state and 1 for the
    // others.
    case cxbsDefault:
        ACanvas->FrameRect(R, clWindowFrame);
        ACanvas->FrameRect(cxShrink(R), clWindowFrame);
        break;
    case cxbsNormal:
        ACanvas->FrameRect(R, clBtnText);
        break;
    default:
        ACanvas->FrameRect(R, clHighlight);
        break;
    }
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawCaptionlessButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                               Integer AButtonCount, Integer AButtonIndex,
                                                               TColor ABorderColor) const {
    // The outermost pixel belongs to the border of the group, so it is left alone at the top, at
    // the bottom and at the group's two ends.
    ++R.Top;
    --R.Bottom;
    if (AButtonIndex == 0) ++R.Left;
    if (AButtonIndex == AButtonCount - 1) --R.Right;
    if (AState == cxbsNormal || AState == cxbsDisabled) {
        ACanvas->FrameRect(R, ABorderColor);
        R = cxShrink(R);
    } else {
        // A hot, pressed or default button has lines only towards its neighbours. For the middle
        // of three buttons in {20, 0, 40, 20}, R is {20, 1, 40, 19} by now; the lines take columns
        // 20 and 39, and the fill below gets {21, 1, 39, 19}.
        if (AButtonIndex > 0) {
            ACanvas->FillRect(TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, GetHighlightBorderColor());
            ++R.Left;
        }
        if (AButtonIndex < AButtonCount - 1) {
            ACanvas->FillRect(TRect{R.Right - 1, R.Top, R.Right, R.Bottom}, GetHighlightBorderColor());
            --R.Right;
        }
    }
    ACanvas->FillRect(R, GetButtonColor(AState));
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawNavigatorBorder(TcxCanvas* ACanvas, const TRect& R, bool ASelected,
                                                             bool AHot) const {
    ACanvas->FrameRect(R, ASelected ? clBtnText : AHot ? GetHighlightBorderColor() : clBtnShadow);
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawTreeExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                              TColor AColor) const {
    ACanvas->FrameRect(R, clBtnShadow);
    TRect Inner = cxShrink(R);
    ACanvas->FillRect(Inner, AColor == clDefault ? clBtnFace : AColor);
    DrawPlusMinusMark(ACanvas, Inner, AExpanded, clBtnText);
    // Comes last: once R is out of the clip region, nothing more could be painted in it, and the
    // row's later background painting leaves the button alone.
    ACanvas->ExcludeFromClip(R);
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawCheckBoxFrame(TcxCanvas* ACanvas, TRect R,
                                                           TcxButtonState AState) const {
    ACanvas->FrameRect(R, clBtnText);
    ACanvas->FrameRect(cxShrink(R), GetCheckButtonColor(AState));
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors,
                                                         TcxBorders ABorders) const {
    // The FillRect calls below pass no colour and use this brush. The right and bottom lines are
    // drawn whatever ABorders holds; left and top are optional because GetHeaderBorders drops them
    // where a neighbour already supplies the shared line.
    ACanvas->SetBrushColor(clBtnText);
    if (ABorders.Contains(bLeft)) ACanvas->FillRect(TRect{R.Left, R.Top, R.Left + 1, R.Bottom});
    if (ABorders.Contains(bTop)) ACanvas->FillRect(TRect{R.Left, R.Top, R.Right, R.Top + 1});
    ACanvas->FillRect(TRect{R.Right - 1, R.Top, R.Right, R.Bottom});
    ACanvas->FillRect(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom});
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawHeaderSection(
    TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxNeighbors ANeighbors,
    TcxBorders ABorders, TcxButtonState, TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
    bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
    TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    // The content is given the whole of ABounds, so the frame has to follow it to stay visible.
    DrawContent(ACanvas, ABounds, cxShrink(ATextAreaBounds), AAlignmentHorz, AAlignmentVert, AMultiLine,
                AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
    DrawHeaderFrame(ACanvas, cxShrink(ABounds), ANeighbors, ABorders);
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawSortOrderMark(TcxCanvas* ACanvas, const TRect& R,
                                                           bool AAscending) const {
    DrawSortMark(ACanvas, R, clBtnShadow, clBtnShadow, AAscending);
}

TcxBorders TcxUltraFlatLookAndFeelPainterMeta::GetHeaderBorders(TcxNeighbors ANeighbors) const {
    TcxBorders Result = cxBordersAll;
    if (ANeighbors.Contains(nLeft)) Result.Exclude(bLeft);
    if (ANeighbors.Contains(nTop)) Result.Exclude(bTop);
    return Result;
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawFooterFrame(TcxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, GetFooterSeparatorColor(), 1, TcxBorders{bRight, bBottom});
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, GetFooterSeparatorColor());
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawFilterDropDownButton(TcxCanvas* ACanvas, TRect R,
                                                                  TcxButtonState AState, bool AActive) const {
    ACanvas->FrameRect(R, GetButtonBorderColor(AState));
    R = cxShrink(R);
    ACanvas->FillRect(R, GetButtonColor(AState));
    // An active filter shows a blue arrow in every state; only an inactive one follows the state's
    // symbol colour.
    DrawDownArrowMark(ACanvas, R, AActive ? clBlue : GetButtonSymbolColor(AState));
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder, TcxBorders,
                                                      bool AVertical) const {
    // R is the strip of a single edge, not the whole tab, so it is simply filled. The far edge is
    // the bottom one for vertical tabs and the right one for horizontal tabs, and it gets the dark
    // colour. In the horizontal case it also stops one pixel short: {99, 0, 100, 20} is filled as
    // {99, 0, 100, 19}.
    const bool FarSide = AVertical ? ABorder == bBottom : ABorder == bRight;
    if (FarSide && !AVertical) R.Bottom -= GetTabBorderSize(AVertical);
    ACanvas->FillRect(R, FarSide ? GetTabDarkBorderColor() : GetTabBorderColor());
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawTabStripBackground(TcxCanvas* ACanvas, const TRect& R,
                                                                TcxBorders ABorders, bool AVertical) const {
    ACanvas->DrawComplexFrame(R, GetTabBorderColor(), GetTabBorderColor(), ABorders, GetTabBorderSize(AVertical));
}

void TcxUltraFlatLookAndFeelPainterMeta::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, TRect R,
                                                           TcxScrollBarPart APart, TcxButtonState AState) const {
    // A true result means the part needs nothing more. What remains is drawn as a button, and the
    // thumb is the one part that gets no arrow on it.
    if (DrawScrollBarPageOrNothing(ACanvas, R, APart, AState)) return;
    DrawButton(ACanvas, R, "", AState, true, clDefault, clDefault);
    if (APart == sbpThumb) return;
    DrawButtonArrow(ACanvas, R, AState, GetScrollArrowDirection(AHorizontal, APart));
}
