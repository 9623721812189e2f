// The small arrow buttons of spin editors: themed states, the button
// outlines per style and position, and the arrow heads.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

class TcxCanvas;
class TcxCustomEditViewInfo;
class TcxCustomTextEditViewInfo;

enum TcxSpinEditButtonsPosition { sbpHorzLeftRight, sbpHorzRight, sbpVert };

// Button 0 steps down, 1 up; 2 and 3, when shown, are the fast ones.
struct TcxSpinButtonsLayout {
    TcxSpinEditButtonsPosition Position = sbpVert;
    // Lines of one arrow head.
    int ArrowSize = 3;
    // The line between themed buttons (from, to; the end point included);
    // equal points for none.
    TPoint SeparatorFrom{}, SeparatorTo{};
};

// One or two arrow heads of ArrowSize one-pixel lines, centred in R (one
// pixel further right and down when pressed).
void DrawArrowGlyph(TcxCanvas* ACanvas, int AArrowSize, const TRect& R, TColor AColor, bool APressed,
                    bool ADouble, TcxArrowDirection ADirection);
// The direction of a spin button's arrow.
TcxArrowDirection GetSpinButtonArrowDirection(int AIndex, TcxSpinEditButtonsPosition APosition);
// The themed Spin part of a button.
int GetSpinButtonNativePart(int AIndex, TcxSpinEditButtonsPosition APosition);
// Themed part and state of every button when drawn natively with the Spin
// theme; part and state 0 otherwise.
void CalculateSpinButtonsThemeState(TcxCustomEditViewInfo* AViewInfo, bool ANativeStyle,
                                    TcxSpinEditButtonsPosition APosition);
// A spin button's frame and face by style; its arrow follows.
void DrawSpinButton(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AIndex, TRect& R,
                    TcxEditButtonStyle AButtonStyle, const TcxSpinButtonsLayout& ALayout);
void DrawSpinButtonArrow(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AIndex, TColor AFaceColor,
                         TColor AArrowColor, const TRect& R, const TcxSpinButtonsLayout& ALayout);
// The text editor's painting, then the separator of themed buttons (not in
// the left-right layout) in the background colour.
void DrawSpinEditButtons(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo,
                         const TcxSpinButtonsLayout& ALayout);
