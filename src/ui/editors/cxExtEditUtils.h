// Plain routines the label, the track bar, the progress bar and the colour
// combo box share: rectangle and value tests, the 3-D edge frame, the colour
// sample box, the pointer thumbs of the track bar, font rotation, painting
// the parent behind a transparent editor and building text flags. None keeps
// any state.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Controls.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/foundation/cxLookAndFeel.h"

class TcxCanvas;
class TCustomImageList;
class TcxContainerStyle;
class TcxCustomTextEditViewInfo;

enum TcxTrackBarOrientation { tboHorizontal, tboVertical };
K_ENUM_INFO(TcxTrackBarOrientation, tboHorizontal, tboVertical)

int RectWidth(const TRect& R);
int RectHeight(const TRect& R);
void AdjustRectSides(TRect& R, int ALeft, int ATop, int ARight, int ABottom);
// The nearest integer, a tie going to the even one; NaN gives 0 and values
// beyond the int range its nearest end.
int RoundHalfToEven(double V);
bool IsNullOrEmptyValue(const Variant& V);
bool IsIntegerVariant(const Variant& V);
// Trimmed, not empty and wholly an integer.
bool IsIntegerText(const AnsiString& S);
// The minus signs and digits of the text in order, as an integer; other
// characters are skipped, or end the scan with AStop. Raises the conversion
// error when what was collected is no integer.
int DigitsToInt(const AnsiString& S, bool AStop = false);
// "clRed" and the other colour identifiers, or an integer text.
TColor ColorFromIdent(const AnsiString& S, bool& ASuccess);
// Image AIndex of AImages at ARect's top-left, clipped to ARect within
// AWithin: straight from the list when transparent, else composed on
// ABackgroundColor. The canvas's clip region is left as it was.
void DrawClippedImage(TcxCanvas* ACanvas, TCustomImageList* AImages, Integer AIndex, const TRect& ARect,
                      const TRect& AWithin, bool ATransparent, bool AEnabled, TColor ABackgroundColor);
// After a style's defaults are restored: its control takes the parent's
// colour again, unless the style's controller gives a colour.
void RestoreParentColorDefault(TcxContainerStyle* AStyle);

// Left/top in ATopLeft, right/bottom in ABottomRight, covering columns Left
// to Right and rows Top to Bottom inclusive; AInner is R less one pixel.
void DrawEdgeFrame(TcxCanvas* ACanvas, const TRect& R, TColor ATopLeft, TColor ABottomRight, TRect& AInner);
// The colour combo box's sample; kind 0 background, 1, 3, 4 the colour, 2
// hatched, 5 and above the frames only.
void DrawColorBox(TcxCanvas* ACanvas, const TRect& R, TColor AFrameColor, TColor AColor, TColor ABkColor,
                  int AKind);
// Pointer thumbs: the point faces down (right on a vertical bar), or up (left).
void DrawBottomRightThumb(TcxCanvas* ACanvas, const TRect& R, TcxTrackBarOrientation AOrientation,
                          int AThumbWidth, TcxLookAndFeelKind AKind, TColor AColor);
void DrawTopLeftThumb(TcxCanvas* ACanvas, const TRect& R, TcxTrackBarOrientation AOrientation, int AThumbWidth,
                      TcxLookAndFeelKind AKind, TColor AColor);
// The canvas takes AFont turned by AAngle degrees (outline fonts only);
// answers whether the font is an outline font.
bool SetCanvasFontAngle(TCanvas* ACanvas, TFont* AFont, int AAngle);
// Paints AControl's parent into DC behind the control (transparent editors).
void DrawParentBackground(TWinControl* AControl, HDC DC, bool AFlag);
// System text-drawing flags (ASystemFlags) or the canvas flags.
UINT PrepareTextFlags(UINT ABaseFlags, TAlignment AHorz, TcxEditVertAlignment AVert, bool AEndEllipsis,
                      bool AWordBreak, int ATabCount, bool ASystemFlags, bool AShowPrefix);
// The focus rectangle of a focused, stand-alone view info: its text
// rectangle grown by one pixel, or empty without text.
TRect CalculateLabelFocusRect(const TcxCustomTextEditViewInfo* AViewInfo);
TRect CalculateProgressBarFocusRect(const TcxCustomTextEditViewInfo* AViewInfo);
// Sets the background colour first (the style's when enabled, clBtnFace when not).
TRect CalculateTrackBarFocusRect(TcxCustomTextEditViewInfo* AViewInfo, TColor AStyleColor);
