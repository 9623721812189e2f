// Backgrounds under visual styles: a control's background painted in its
// own colour or by its parent through it, and the two theme-related flags of
// the control style.
#pragma once

#include "platform/vcl/Controls.h"

class TCanvas;
class TThemeServices;

// The whole-area marker for PaintParentBackground's rectangle.
constexpr LONG WholeAreaMarker = 0x7FFFFFFF;

// In the canvas's brush colour.
void DrawThemedBackground(TControl* Control, TCanvas* Canvas, const TRect& R,
                          bool NeedsParentBackground = true);
// Fills R with Color unless visual styles are on, the control has a parent
// of the same colour and (when asked) the parent-background style: then the
// parent paints through.
void DrawThemedBackgroundInColor(TControl* Control, TCanvas* Canvas, const TRect& R,
                                 bool NeedsParentBackground, TColor Color);
// The parent erases its background into DC; the origin moves by Offset only
// when both coordinates are non-zero, the clipping is cut to R unless R is
// the whole-area marker; both are restored afterwards, also on an error.
void PaintParentBackground(TControl* Control, HDC DC, TPoint Offset, const TRect& R);
void PaintParentBackgroundAtControl(TControl* Control, HDC DC, const TRect& R);
TThemeServices* GetThemeServices();
// Only csNeedsBorderPaint and csParentBackground are ever touched.
void AddThemeControlStyle(TControl* Control, TControlStyle Style);
void RemoveThemeControlStyle(TControl* Control, TControlStyle Style);
TControlStyle ThemeControlStyleOf(TControl* Control);
