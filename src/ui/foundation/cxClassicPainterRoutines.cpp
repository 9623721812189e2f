/*
 * Draws the classic bevelled parts from system colours: a light colour on the left and top with a
 * dark one on the right and bottom looks raised, and the two swapped look sunken. The frame
 * routines lay a whole edge through the canvas and then touch up single pixels where neighbouring
 * parts meet. The scroll bar routine also decides for its caller whether any drawing is left to
 * do.
 */
#include "ui/foundation/cxClassicPainterRoutines.h"

#include "ui/foundation/cxPainterResources.h"

TRect cxShrink(const TRect& R, Integer By) {
    return TRect{R.Left + By, R.Top + By, R.Right - By, R.Bottom - By};
}

void DrawClassicHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors) {
    ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow, cxBordersAll);
    // Pixels near the corners are recoloured so that adjoining headers are parted by a shorter
    // line. For a header from top 0 to bottom 20, the face colour goes to rows 1 and 18.
    if (ANeighbors.Contains(nLeft)) {
        ACanvas->SetPixel(R.Left, R.Top + 1, clBtnFace);
        ACanvas->SetPixel(R.Left, R.Bottom - 2, clBtnFace);
    }
    if (ANeighbors.Contains(nRight)) {
        ACanvas->SetPixel(R.Right - 1, R.Top, clBtnHighlight);
        ACanvas->SetPixel(R.Right - 1, R.Top + 1, clBtnFace);
        ACanvas->SetPixel(R.Right - 1, R.Bottom - 2, clBtnFace);
    }
}

void DrawClassicFooterFrame(TcxCanvas* ACanvas, const TRect& R) {
    ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow);
}

void DrawClassicFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) {
    ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight);
}

void DrawClassicFilterDropDownButton(TcxLookAndFeelPainterClass APainter, TcxCanvas* ACanvas, const TRect& R,
                                     TcxButtonState AState, bool AActive) {
    if (AState == cxbsPressed)
        ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight);
    else
        ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow);
    TRect Inner = cxShrink(R);
    ACanvas->FillRect(Inner, clBtnFace);
    APainter->DrawDownArrowMark(ACanvas, Inner, AActive ? clBlue : clBtnText);
}

// R is a copy, so the caller's rectangle stays as it was. A 9 by 9 box at (0, 0) becomes {0, 0, 8,
// 8}, and {1, 1, 9, 9} when pressed.
TRect ClassicPlusGlyphRect(TRect R, TcxButtonState AState) {
    --R.Right;
    --R.Bottom;
    if (AState == cxbsPressed) OffsetRect(&R, 1, 1);
    return R;
}

// Draws one side per call; R is that side's strip, shortened where it meets the sides in ABorders.
// A vertical tab's left strip from 0 to 20 with top and bottom present runs from 2 to 18, and the
// pixels at rows 1 and 18, one column to the right, round its corners.
void DrawClassicTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder, TcxBorders ABorders, bool AVertical) {
    TColor Color;
    if (AVertical) {
        if (ABorder == bLeft) {
            R.Top += ABorders.Contains(bTop) ? 2 : 1;
            R.Bottom -= ABorders.Contains(bBottom) ? 2 : 1;
        } else if ((ABorder == bTop || ABorder == bBottom) && ABorders.Contains(bLeft))
            ++R.Left;
        if (ABorder == bLeft) {
            ACanvas->SetPixel(R.Left + 1, R.Top - 1, clBtnHighlight);
            ACanvas->SetPixel(R.Left + 1, R.Bottom, clBtnHighlight);
        }
        Color = ABorder == bBottom ? clBtnShadow : clBtnHighlight;
    } else {
        if (ABorder == bLeft || ABorder == bRight) {
            if (ABorders.Contains(bTop)) R.Top += 2;
            if (ABorders.Contains(bBottom)) --R.Bottom;
        } else if (ABorder == bTop) {
            ++R.Left;
            --R.Right;
            ACanvas->SetPixel(R.Left - 1, R.Top + 1, clBtnHighlight);
            ACanvas->SetPixel(R.Right, R.Top + 1, clBtnHighlight);
        }
        Color = ABorder == bRight ? clBtnShadow : clBtnHighlight;
    }
    ACanvas->FillRect(R, Color);
}

void DrawClassicTabStripBackground(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders) {
    ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow, ABorders);
}

bool DrawScrollBarPageOrNothing(TcxCanvas* ACanvas, const TRect& R, TcxScrollBarPart APart,
                                TcxButtonState AState) {
    // True means the caller has nothing more to draw, which covers empty rectangles and the thumb
    // of a disabled bar; false leaves the part to the caller.
    if (R.Right <= R.Left || R.Bottom <= R.Top) return true;
    if (APart == sbpNone || (APart == sbpThumb && AState == cxbsDisabled)) return true;
    if (APart != sbpPageUp && APart != sbpPageDown) return false;
    TBrush* Brush = ACanvas->GetBrush();
    Brush->SetBitmap(GetScrollBarPageBitmap(AState == cxbsPressed ? 1 : 0));
    ACanvas->GetCanvas()->FillRect(R);
    ACanvas->Notify({cpkFillBitmap, R, clNone, clNone, {}, {}, AState == cxbsPressed ? 1 : 0});
    // The canvas brush is shared, so the pattern is taken off again; otherwise later fills would
    // be tiled with it.
    Brush->SetBitmap(nullptr);
    Brush->SetStyle(bsSolid);
    return true;
}
