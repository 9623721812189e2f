/*
 * Draws buttons, check boxes, expand buttons and scroll-bar parts in the raised and sunken look of
 * classic Windows, often as two nested frames in system colours. Headers, footers, tabs and the
 * filter button are handed to shared classic routines, the group chevron to the flat painter, and
 * the plus glyph to the base class. The methods are const and store nothing between calls, so a
 * drawing depends on the arguments, the system colours and the canvas.
 */
#include "ui/foundation/cxStandardLookAndFeelPainter.h"

#include "platform/win/Gdi.h"
#include "ui/foundation/cxClassicPainterRoutines.h"
#include "ui/foundation/cxFlatLookAndFeelPainter.h"

// Sunken look: the shadow colours come first in both frames, the reverse of the raised frames in
// DrawButtonFrame.
void TcxStandardLookAndFeelPainterMeta::DrawControlBorder(TcxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight);
    ACanvas->DrawComplexFrame(cxShrink(R), cl3DDkShadow, cl3DLight);
}

// Hot and disabled buttons fall into the last case and get the normal raised frame. The default
// button has three nested frames instead of two, so its face is smaller.
void TcxStandardLookAndFeelPainterMeta::DrawButtonFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    switch (AState) {
    case cxbsDefault:
        ACanvas->FrameRect(R, clBlack);
        // R is a copy, so it can be shrunk here to move the raised frame inside the black one.
        R = cxShrink(R);
        ACanvas->DrawComplexFrame(R, clBtnHighlight, cl3DDkShadow);
        ACanvas->DrawComplexFrame(cxShrink(R), cl3DLight, clBtnShadow);
        break;
    case cxbsPressed:
        ACanvas->FrameRect(R, clBlack);
        ACanvas->DrawComplexFrame(cxShrink(R), clBtnShadow, clBtnShadow);
        break;
    default:
        ACanvas->DrawComplexFrame(R, clBtnHighlight, cl3DDkShadow);
        ACanvas->DrawComplexFrame(cxShrink(R), cl3DLight, clBtnShadow);
        break;
    }
}

void TcxStandardLookAndFeelPainterMeta::DrawTreeExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                             TColor AColor) const {
    ACanvas->DrawComplexFrame(R, clBtnHighlight, cl3DDkShadow);
    TRect Inner = cxShrink(R);
    ACanvas->DrawComplexFrame(Inner, clBtnShadow, clBtnShadow, TcxBorders{bRight, bBottom});
    // Leaves out the right and bottom edges drawn just above: an Inner from 1,1 to 8,8 gives a
    // Face from 1,1 to 7,7.
    TRect Face{Inner.Left, Inner.Top, Inner.Right - 1, Inner.Bottom - 1};
    ACanvas->FillRect(Face, AColor == clDefault ? clBtnFace : AColor);
    DrawPlusMinusMark(ACanvas, Face, AExpanded, clBtnText);
    // Comes last, since it shuts out later drawing in R, such as a background fill around the
    // button.
    ACanvas->ExcludeFromClip(R);
}

void TcxStandardLookAndFeelPainterMeta::DrawGroupChevronButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                               TcxButtonState AState) const {
    // The standard look draws this button flat.
    TcxFlatLookAndFeelPainter::ClassRef()->DrawGroupChevronButton(ACanvas, R, AExpanded, AState);
}

// The state is ignored: the frame is the same for a pressed or disabled box.
void TcxStandardLookAndFeelPainterMeta::DrawCheckBoxFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState) const {
    ACanvas->DrawComplexFrame(R, cl3DDkShadow, cl3DLight);
    ACanvas->DrawComplexFrame(cxShrink(R), clBtnShadow, clBtnHighlight);
}

void TcxStandardLookAndFeelPainterMeta::DrawHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                                        TcxBorders) const {
    DrawClassicHeaderFrame(ACanvas, R, ANeighbors);
}

void TcxStandardLookAndFeelPainterMeta::DrawSortOrderMark(TcxCanvas* ACanvas, const TRect& R,
                                                          bool AAscending) const {
    DrawSortMark(ACanvas, R, clBtnHighlight, clBtnShadow, AAscending);
}

void TcxStandardLookAndFeelPainterMeta::DrawFooterFrame(TcxCanvas* ACanvas, const TRect& R) const {
    DrawClassicFooterFrame(ACanvas, R);
}

void TcxStandardLookAndFeelPainterMeta::DrawFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) const {
    DrawClassicFooterCellFrame(ACanvas, R);
}

void TcxStandardLookAndFeelPainterMeta::DrawFilterDropDownButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                                 bool AActive) const {
    DrawClassicFilterDropDownButton(this, ACanvas, R, AState, AActive);
}

void TcxStandardLookAndFeelPainterMeta::DrawPlusGlyph(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    // The qualified call goes to the base version; an unqualified one would call this method
    // again.
    TcxCustomLookAndFeelPainterMeta::DrawPlusGlyph(ACanvas, ClassicPlusGlyphRect(R, AState), AState);
}

void TcxStandardLookAndFeelPainterMeta::DrawTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder,
                                                     TcxBorders ABorders, bool AVertical) const {
    DrawClassicTabFrame(ACanvas, R, ABorder, ABorders, AVertical);
}

void TcxStandardLookAndFeelPainterMeta::DrawTabStripBackground(TcxCanvas* ACanvas, const TRect& R,
                                                               TcxBorders ABorders, bool) const {
    DrawClassicTabStripBackground(ACanvas, R, ABorders);
}

void TcxStandardLookAndFeelPainterMeta::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, TRect R,
                                                          TcxScrollBarPart APart, TcxButtonState AState) const {
    if (DrawScrollBarPageOrNothing(ACanvas, R, APart, AState)) return;
    if (AState == cxbsHot) AState = cxbsNormal;
    auto UnpressedBorder = [ACanvas](const TRect& B) {
        ACanvas->DrawComplexFrame(B, clBtnFace, cl3DDkShadow);
        ACanvas->DrawComplexFrame(cxShrink(B), clBtnHighlight, clBtnShadow);
    };
    if (APart == sbpThumb) {
        UnpressedBorder(R);
        const Integer B = GetButtonBorderSize(cxbsNormal);
        ACanvas->FillRect(cxShrink(R, B), clBtnFace);
        return;
    }
    // Indexed by the result of GetScrollArrowDirection, so the order up, down, left, right has to
    // match its numbering.
    static const UINT Directions[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
    UINT Flags = Directions[GetScrollArrowDirection(AHorizontal, APart)];
    if (AState == cxbsDisabled) Flags |= DFCS_INACTIVE;
    if (AState == cxbsPressed) Flags |= DFCS_FLAT;
    TRect Arrow = R;
    // Just the arrow is shifted: for R from 0,0 to 17,17 it is drawn at 1,1 to 18,18, while the
    // frames below go around the unshifted R.
    if (AState == cxbsPressed) OffsetRect(&Arrow, 1, 1);
    DrawFrameControl(ACanvas->GetHandle(), &Arrow, DFC_SCROLL, Flags);
    ACanvas->Notify({cpkOther, Arrow, clNone, clNone, {}, {}, static_cast<Integer>(Flags)});
    // Both branches draw over the border DrawFrameControl made, so the frames have to follow it.
    if (AState == cxbsPressed) {
        ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnShadow);
        ACanvas->DrawComplexFrame(cxShrink(R), clBtnFace, clBtnFace);
    } else
        UnpressedBorder(R);
}
