// The check square of check-box-like editors: its size, its themed state
// and its drawing (custom glyph frames, or a border and a mark, classic or
// themed).
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditStyle.h"

class TBitmap;
class TcxCanvas;
class TcxCustomEditViewData;
class TcxCustomTextEditViewInfo;

enum TcxCheckBoxState : unsigned char { cbsUnchecked, cbsChecked, cbsGrayed };
// How a grayed (null) value is shown.
enum TcxCheckBoxNullValueShowingStyle { nssUnchecked, nssInactive, nssGrayedChecked };

// The state of a check button: one byte.
constexpr int cxCheckButtonNormal = 0, cxCheckButtonHot = 1, cxCheckButtonPressed = 2,
              cxCheckButtonDisabled = 3;

// What one check square is drawn from.
struct TcxCheckBoxDrawInfo {
    TRect CheckRect{};
    TcxCheckBoxState CheckState = cbsUnchecked;
    // False: a grayed state is drawn as unchecked.
    bool GrayedShown = true;
    TcxCheckBoxNullValueShowingStyle NullStyle = nssGrayedChecked;
    bool Focused = false;
    bool Hot = false;
    bool Transparent = false;
    TColor BackgroundColor = clWindow;
    TColor BorderColor = clBtnShadow;
    bool NativeStyle = false;
    // The themed check-box state (see GetCheckNativeState).
    int NativeCheckState = 1;
    TcxEditBorderStyle CheckBorderStyle = ebsSingle;
    int GlyphCount = 0;
    TBitmap* Glyph = nullptr;
    int ButtonState = cxCheckButtonNormal;
};

// The size of the system's check image (its bitmap's width / 4 by height / 3).
TSize GetSystemCheckGlyphSize();
// The size of one check image: a frame of a usable custom glyph, the themed
// part's size, or the system's.
void GetCheckGlyphSize(TcxCanvas* ACanvas, bool ANativeStyle, TBitmap* AGlyph, TSize& ASize, int AGlyphCount);
// The themed check-box state, 1 to 12 (unchecked, checked, mixed; each
// normal, hot, pressed, disabled). AGrayedFromNullStyle: a grayed value
// whose look NullStyle decides.
int GetCheckNativeState(TcxCheckBoxState AState, int AButtonState, bool AGrayedFromNullStyle,
                        TcxCheckBoxNullValueShowingStyle ANullStyle);

void DrawCheckBox(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& AInfo);
void DrawCheckGlyphFrame(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& AInfo);
void DrawCheckBorder(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& AInfo);
void DrawCheckMark(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& AInfo);
// The frame index of a custom glyph: 0 unchecked, 1 checked, 2 grayed, 3
// more when pressed, wrapped where the glyph has fewer frames.
int GetCheckGlyphFrameIndex(TcxCheckBoxState AState, bool APressed, int AGlyphCount);
// The frame-control flags of a classic check mark.
UINT GetCheckFrameControlState(const TcxCheckBoxDrawInfo& AInfo);

// The check and caption of a check-box-like editor as its view info keeps
// them. The caption's text, font, colour and rectangle are the text view
// info's (Text, Font, TextColor, TextRect); its DrawTextFlags hold canvas
// text flags (ctf*).
struct TcxCheckTextInfo {
    TcxCheckBoxDrawInfo Check;
    // taCenter: the check alone, without a caption.
    TAlignment Alignment = taLeftJustify;
    // Frame the whole caption rectangle instead of the text alone.
    bool FullFocusRect = false;
    TRect FocusRect{};
    // Drawn natively over the parent's background: the window whose parent
    // shows through (nullptr: nothing is drawn under the check and caption).
    HWND ParentBackgroundWindow = nullptr;
};

// The themed check state (0 without the Button theme), the background
// colour (the style's) and the focus rectangle: the caption's text, or its
// whole rectangle, inflated by 1 and kept inside the rectangle grown by 1;
// empty when not focused, without a caption or with an empty one.
void CalculateCheckTextViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewData* AViewData,
                                TcxCustomTextEditViewInfo* AViewInfo, TcxCheckTextInfo& ACheck);
// Background (edit frame classically, the parent's themed background or a
// fill), the check box, the caption and the focus rectangle.
void DrawCheckBoxLikeEdit(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo,
                          const TcxCheckTextInfo& ACheck);
// The caption in the view info's font and text colour on a clear brush;
// embossed through the canvas's disabled-text mode when disabled.
void DrawCheckCaption(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
