/*
 * Paints the flat look by choosing colours and order for a few canvas calls. A raised edge is a
 * frame with highlight first and shadow second; a sunken one swaps the two. Headers, footers,
 * filter buttons and tabs go to the shared classic routines, while buttons and scroll bars combine
 * the frames here with the filling and arrow code of the base painter. The widths drawn here have
 * to agree with the border sizes in the class declaration, because the base insets its fills by
 * those sizes.
 */
#include "ui/foundation/cxFlatLookAndFeelPainter.h"

#include "ui/foundation/cxClassicPainterRoutines.h"

void TcxFlatLookAndFeelPainterMeta::DrawControlBorder(TcxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight);
}

// Draws the edge and leaves the interior to the caller. A default button gets a black ring with
// the raised edge inside it, two pixels in all, which is why GetButtonBorderSize answers 2 for
// that state and 1 for the others. States without a case of their own, such as hot and disabled,
// look raised.
void TcxFlatLookAndFeelPainterMeta::DrawButtonFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    switch (AState) {
    case cxbsDefault:
        ACanvas->FrameRect(R, clBlack);
        ACanvas->DrawComplexFrame(cxShrink(R), clBtnHighlight, clBtnShadow);
        break;
    case cxbsPressed:
        ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight);
        break;
    default:
        ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow);
        break;
    }
}

void TcxFlatLookAndFeelPainterMeta::DrawTreeExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                         TColor AColor) const {
    // The empty caption makes DrawButton paint edge and background without text.
    DrawButton(ACanvas, R, "", cxbsNormal, true, AColor, clDefault);
    DrawPlusMinusMark(ACanvas, cxShrink(R), AExpanded, clBtnText);
    // Has to come last: once the rectangle is out of the clip region, later painting of the row
    // cannot cover the button, but neither could the button itself be drawn.
    ACanvas->ExcludeFromClip(R);
}

void TcxFlatLookAndFeelPainterMeta::DrawCheckBoxFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight);
    // The inner ring takes the colour that DrawCheckMarkBox fills with, so it reads as part of the
    // box and not as a second edge.
    ACanvas->FrameRect(cxShrink(R), GetCheckButtonColor(AState));
}

void TcxFlatLookAndFeelPainterMeta::DrawHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                                    TcxBorders) const {
    DrawClassicHeaderFrame(ACanvas, R, ANeighbors);
}

void TcxFlatLookAndFeelPainterMeta::DrawSortOrderMark(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    DrawSortMark(ACanvas, R, clBtnHighlight, clBtnShadow, AAscending);
}

void TcxFlatLookAndFeelPainterMeta::DrawFooterFrame(TcxCanvas* ACanvas, const TRect& R) const {
    DrawClassicFooterFrame(ACanvas, R);
}

void TcxFlatLookAndFeelPainterMeta::DrawFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) const {
    DrawClassicFooterCellFrame(ACanvas, R);
}

void TcxFlatLookAndFeelPainterMeta::DrawFilterDropDownButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                             bool AActive) const {
    DrawClassicFilterDropDownButton(this, ACanvas, R, AState, AActive);
}

void TcxFlatLookAndFeelPainterMeta::DrawPlusGlyph(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    // The qualified call runs the base drawing; an unqualified one would call this override again
    // without end. Only the rectangle is adjusted here.
    TcxCustomLookAndFeelPainterMeta::DrawPlusGlyph(ACanvas, ClassicPlusGlyphRect(R, AState), AState);
}

void TcxFlatLookAndFeelPainterMeta::DrawTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder, TcxBorders ABorders,
                                                 bool AVertical) const {
    DrawClassicTabFrame(ACanvas, R, ABorder, ABorders, AVertical);
}

void TcxFlatLookAndFeelPainterMeta::DrawTabStripBackground(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                                           bool) const {
    DrawClassicTabStripBackground(ACanvas, R, ABorders);
}

void TcxFlatLookAndFeelPainterMeta::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, TRect R,
                                                      TcxScrollBarPart APart, TcxButtonState AState) const {
    if (DrawScrollBarPageOrNothing(ACanvas, R, APart, AState)) return;
    // This look has no hot appearance, so a hot part is drawn exactly like a normal one.
    if (AState == cxbsHot) AState = cxbsNormal;
    DrawButton(ACanvas, R, "", AState, true, clDefault, clDefault);
    if (APart == sbpThumb) return;
    // The arrow gets the same state as the button, so a pressed part moves its arrow and a
    // disabled one embosses it.
    DrawButtonArrow(ACanvas, cxShrink(R, GetButtonBorderSize(cxbsNormal)), AState,
                    GetScrollArrowDirection(AHorizontal, APart));
}
