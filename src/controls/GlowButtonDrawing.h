// Colour arithmetic and drawing primitives of the glow button, its
// appearance and its shortcut hint window: channel adjustment and blending,
// a banded GDI gradient, half faces with linear or radial gradients, rounded
// and grouped outlines, the small drop-down arrow, and images drawn with a
// transparent background. Colours are TColor values, resolved before use;
// rounding is half to even.
#pragma once

#include "platform/vcl/Graphics.h"

class TGPGraphics;
class TGDIPPicture;
class TCustomImageList;

// The gradient kind of a face half.
enum TGDIPGradient { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };
K_ENUM_INFO(TGDIPGradient, ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward)

// Per channel v with percentage p: v > 0 becomes round(v * min(100, 100 + p)
// / 100); v = 0 becomes max(0, p).
TColor AdjustColor(TColor Color, Integer PercentRed, Integer PercentGreen, Integer PercentBlue);
TColor DarkenColor(TColor Color, Integer Percent);
// Percent >= 100: Color1 as given; <= 0: Color2 as given; otherwise the mix.
TColor BlendColor(TColor Color1, TColor Color2, Integer Percent);

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R,
                  Integer Steps);
// Requires: Graphics draws on Canvas. R is in the painter's convention: its
// Right and Bottom are the extents filled from Left and Top.
void DrawHalfFace(TCanvas* Canvas, TGPGraphics* Graphics, const TRect& R, TColor Color1, TColor Color2,
                  TGDIPGradient Gradient, bool Upper);

void DrawRoundRect(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                   Integer Radius);
void DrawDottedRoundRect(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                         Integer Radius);
void DrawGroupLeft(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                   Integer Radius);
void DrawGroupMiddle(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                     Integer Radius, bool Highlighted);
void DrawGroupRight(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                    Integer Radius, bool Highlighted);

void DrawArrow(TCanvas* Canvas, TPoint P, TColor Color, TColor HighlightColor, bool Down);

void DrawPictureStretched(TGPGraphics* Graphics, TCanvas* Canvas, const TRect& R, TGDIPPicture* Picture);
// The picture at natural size; a Windows bitmap with its bottom-left colour
// transparent.
void DrawPicture(TGPGraphics* Graphics, TPoint P, TGDIPPicture* Picture);
void DrawImageListImage(TGPGraphics* Graphics, TPoint P, TCustomImageList* ImageList, bool Enabled,
                        Integer Index);
