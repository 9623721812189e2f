// Drawing that the standard and flat painters share (their header,
// footer, filter, plus-glyph and tab looks are the same).
#pragma once

#include "ui/foundation/cxLookAndFeelPainter.h"

// A rectangle one pixel smaller on every side.
TRect cxShrink(const TRect& R, Integer By = 1);

void DrawClassicHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors);
void DrawClassicFooterFrame(TcxCanvas* ACanvas, const TRect& R);
void DrawClassicFooterCellFrame(TcxCanvas* ACanvas, const TRect& R);
void DrawClassicFilterDropDownButton(TcxLookAndFeelPainterClass APainter, TcxCanvas* ACanvas, const TRect& R,
                                     TcxButtonState AState, bool AActive);
// The plus glyph less its right column and bottom row, shifted when pressed.
TRect ClassicPlusGlyphRect(TRect R, TcxButtonState AState);
void DrawClassicTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder, TcxBorders ABorders, bool AVertical);
void DrawClassicTabStripBackground(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders);
// The page areas of a scroll bar filled with the page pattern; true when
// APart was a page area (or nothing is to be drawn at all).
bool DrawScrollBarPageOrNothing(TcxCanvas* ACanvas, const TRect& R, TcxScrollBarPart APart,
                                TcxButtonState AState);
