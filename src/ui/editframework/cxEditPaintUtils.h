// Layout and colour helpers shared by the editors' painting: border and
// button widths, text-flag conversions, centring, arrows, the hot-track
// link colour and captions without accelerator marks.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

class TBitmap;
class TcxCanvas;

// Width of a frame drawn in that border style.
int GetBorderStyleWidth(TcxEditBorderStyle ABorderStyle);
// The margin a button of that style keeps around its content.
int GetEditButtonMargin(TcxEditButtonStyle AStyle);
// The frame height of a button of that style (measuring).
int GetEditButtonStyleFrameHeight(TcxEditButtonStyle AStyle);
// The classic width of a button: Width when positive (at least the
// margin), a usable glyph's width plus the margin, else the height of a
// horizontal scroll bar.
int GetEditButtonClassicWidth(TcxEditButtonStyle AStyle, int AWidth, int AGlyphWidth);

unsigned EditTextFlagsToCanvasFlags(unsigned AFlags);
unsigned CanvasFlagsToEditTextFlags(unsigned AFlags);
// Top-left of ASize centred in R (floor); ShiftOdd adds one where the
// free space is odd.
void CenterSizeInRect(const TRect& R, const TSize& ASize, int& X, int& Y, bool AShiftOdd = false);
// The arrow that fits a button of ASize.
void GetArrowSizeInRect(const TSize& ASize, TcxArrowDirection ADirection, TSize& AArrowSize);
TColor GetHotTrackLinkColor();
// The ultra-flat look's face of a pressed or hot button, whatever look the
// editor has.
TColor GetUltraFlatButtonColor(bool APressed);
// Drops each "&" keeping the character after it ("&&" is one "&"); a
// trailing "&" becomes "_".
void StripAccelChars(const AnsiString& ACaption, AnsiString& AText);

// The painter of a look-and-feel kind, or the themed one when the native
// look is asked and themes are active.
TcxLookAndFeelPainterClass GetLookAndFeelPainterClass(bool ANativeStyle, TcxLookAndFeelKind AKind);

// Margins around a text editor's content: 3 across; down 4 stand-alone, in
// place 3 when drawn natively, else 2.
void GetTextEditContentMargins(bool AIsInplace, bool ANativeStyle, TSize& AMargins);
// Text margins (left, top, right, bottom) by alignment and mode.
void GetAlignmentFlags(TAlignment AHorzAlignment, bool AIsInplace, TRect& R);
// Text margins of a memo by its alignment.
void GetMemoAlignmentFlags(TAlignment AAlignment, TRect& R);

// A polyline in one colour, its last point included. Crisp: horizontal and
// vertical segments are filled one-pixel rectangles of a cached brush, so
// no pen is made and no end point is left out.
void DrawPolyLine(TcxCanvas* ACanvas, const TPoint* APoints, int ACount, bool ACrisp, TColor AColor);
void FillRectWithBrush(HDC ADC, const TRect& R, HBRUSH ABrush);
// A bitmap with something in it.
bool IsBitmapUsable(TBitmap* ABitmap);
