// The pager's free-standing painters: the banded tab-row gradient, colour
// mixing, rounded outlines, the glass face (pages, and tabs of a plain
// shape), the shaped face (tabs clipped to a rounded or ramped outline) and
// the progress bar that can replace a tab's face. They know nothing of the
// pager: each takes its surface, a rectangle, colours and flags. Several
// share their names with the glow button's primitives but not their
// geometry, so they live in a namespace of their own.
#pragma once

#include "controls/AdvGDIP.h"
#include "controls/pager/AdvOfficePagerAppearance.h"

class TGPGraphics;
class TGPGraphicsPath;
class TGPPen;

namespace AdvOfficePager {

// Steps 0 counts as 1.
void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R,
                  Integer Steps);
// Percent >= 100: Color1 as given; <= 0: Color2 as given; otherwise per
// channel round(p * c1 + (1 - p) * c2), halves to even.
TColor MixColor(TColor Color1, TColor Color2, Integer Percent);
void DrawRoundRect(TGPGraphics* Graphics, TGPPen* Pen, Integer X, Integer Y, Integer Width, Integer Height,
                   Integer Radius);
void DrawRectOutline(TGPGraphics* Graphics, TGPPen* Pen, Integer X, Integer Y, Integer Width, Integer Height);

// The two halves of a face (outer from Color to ColorTo, inner from
// ColorMirror to ColorMirrorTo) oriented by F, without border.
void DrawTwoHalves(TGPGraphics* Graphics, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                   TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                   TGDIPGradient GradientMirror, AdvOfficePagerTypes::TTabPosition F, bool TallMirror,
                   bool BorderWidening);

// Caption, Font, ImagePosition, Enabled, Focus and AntiAlias serve only a
// caption and focus frame nobody asks for here.
void DrawGlassTab(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                  TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                  TGDIPGradient GradientMirror, const AnsiString& Caption, TFont* Font,
                  TImagePosition ImagePosition, bool Enabled, bool Focus, TAntiAlias AntiAlias,
                  bool RoundedBorder, bool TallMirror, TTabProgress* Progress,
                  AdvOfficePagerTypes::TTabPosition TabPosition);

// A new closed path owned by the caller.
TGPGraphicsPath* CreateTabShapePath(const TRect& R, TAdvTabShape Shape, TTabRounding Rounding,
                                    bool RotateLeftRight, AdvOfficePagerTypes::TTabPosition TabPosition);

void DrawShapedTab(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                   TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                   TGDIPGradient GradientMirror, bool Enabled, TAdvTabShape Shape, TTabRounding Rounding,
                   bool RotateLeftRight, AdvOfficePagerTypes::TTabPosition TabPosition,
                   TTabProgress* Progress);

// Paints the bar over R (not clipped: a position past Max overdraws).
void DrawTabProgress(TTabProgress* Progress, TGPGraphics* Graphics, const TRect& R,
                     AdvOfficePagerTypes::TTabPosition F, bool Rotated);

} // namespace AdvOfficePager
