// The short-lived calculator that lays out an editor from its properties,
// style and mode into a view info, and measures the size an editor needs.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Controls.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/foundation/cxContainer.h"

class TcxCanvas;
class TcxCustomEditViewInfo;
class TcxEditButtonViewInfo;

// View data options an owner asks for; with cxvdoShrinkEmptyText an empty
// text measures no line when a width is given (a row may shrink to its other
// cells).
constexpr int cxvdoAutoHeight = 1, cxvdoMultiLine = 2, cxvdoEndEllipsis = 4, cxvdoShrinkEmptyText = 8;

struct TcxEditSizeProperties {
    // A positive value limits the text rows measured.
    int MaxLineCount = 0;
    // The width available; negative for none.
    int Width = -1;
};

class TcxCustomEditViewData : public TPersistent {
    K_CLASS(TcxCustomEditViewData, TPersistent)
public:
    TcxCustomEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AIsInplace);

    virtual bool CanPressButton(TcxCustomEditViewInfo* AViewInfo, int AButtonIndex) {
        (void)AViewInfo;
        (void)AButtonIndex;
        return true;
    }
    virtual TcxEditBorderStyle GetEffectiveBorderStyle(int AHotState);
    void ResetContentOffsets() { ContentOffsets = TRect{}; }
    void InitializeFromProperties();
    virtual void GetButtonsHeightCorrection(TcxCanvas* ACanvas, TSize& AConstantPartSize,
                                            TcxCustomEditViewInfo* AViewInfo, int& ACorrection);
    virtual void GetContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                const TcxEditSizeProperties& ASizeProperties);
    virtual bool IsButtonPressed(TcxCustomEditViewInfo* AViewInfo, int AButtonIndex) {
        (void)AViewInfo;
        (void)AButtonIndex;
        return false;
    }
    virtual void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                           TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
    virtual void CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AIndex,
                                       TRect& AButtonsRect);
    virtual void CalculateButtonsViewInfo(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                          TMouseButton AButton, TShiftState AShift,
                                          TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
    virtual void CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo,
                                         TRect& AButtonsRect, int AIndex);
    virtual void GetBorderExtent(TRect& R);
    void GetContentExtent(TcxCanvas* ACanvas, TRect& R);
    virtual void GetClientExtent(TcxCustomEditViewInfo* AViewInfo, TRect& R);
    virtual void GetEditConstantPartSize(TcxCanvas* ACanvas, const TcxEditSizeProperties& ASizeProperties,
                                         TSize& ASize, TcxCustomEditViewInfo* AViewInfo, int& ACorrection);
    virtual void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                                    const TcxEditSizeProperties& ASizeProperties) {
        GetContentSize(ACanvas, AValue, ASize, ASizeProperties);
    }
    virtual bool HasShadow();
    // Turns a value into what AViewInfo draws (a cell drawn without an
    // editor); Calculate then lays it out. Nothing here.
    virtual void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                                      TcxCustomEditViewInfo* AViewInfo) {
        (void)ACanvas;
        (void)AEditValue;
        (void)AViewInfo;
    }
    // Themed part and state of a button (none when not drawn natively).
    virtual void CalculateButtonNativeInfo(TcxEditButtonViewInfo* AButtonViewInfo);
    // The themed Edit state: 1 normal, 2 hot, 4 disabled, 5 focused, 6 read-only.
    int GetEditNativeState();

    void GetEditSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                     const TcxEditSizeProperties& ASizeProperties);
    // The button style a btsDefault style resolves to.
    TcxEditButtonStyle GetDefaultButtonStyle(int AHotState);
    // The plain border extent, whatever a descendant's GetBorderExtent says.
    void GetEditBorderExtent(TRect& R);

    bool IsInplace;
    TcxCustomEditProperties* Properties;
    TcxCustomEditStyle* Style;
    TcxEditBorderStyle BorderStyle = ebsNone;
    TRect Bounds{};
    int ButtonVisibleCount = 0;
    // Content margins an owner sets for in-place drawing.
    TRect ContentOffsets{};
    // cxvdo* bits.
    int PaintOptions = 0;
    TcxContainerState ContainerState;
    bool Enabled = true;
    bool Focused = false;
    TAlignment HorzAlignment = taLeftJustify;
    // Sizes of the editor's visible scroll bars (0 when none).
    int HScrollBarHeight = 0, VScrollBarWidth = 0;
    bool IsDesigning = false;
    bool ValueIsText = false;
    bool NativeStyle = false;
    bool IsActive = false;
    TColor SelectionBackgroundColor = clDefault, SelectionTextColor = clDefault;
    TcxEditVertAlignment VertAlignment = taTopJustify;
    // What a live editor adds: its pressed button, mouse capture and size rule.
    int PressedButtonIndex = -1;
    bool HasMouseCapture = false;
    bool AutoSize = false;
    bool PaintsParentBackground = false;
    // The inner edit's bounds when the editor has one.
    bool HasInnerEdit = false;
    TRect InnerEditBounds{};
    // The common part of a calculation (native state, borders, colours);
    // the text area routine of the text editors runs it alone.
    void CalculateCommon(TcxCustomEditViewInfo* AViewInfo);

private:
    void CalculateButtonStates(TcxCustomEditViewInfo* AViewInfo, TPoint P, TMouseButton AButton,
                               TShiftState AShift, bool AIsMouseEvent, int APreviousPressed);
};

// R shrunk to the part of the editor a mouse counts as over.
void GetEditVisibleBounds(TcxCustomEditViewInfo* AViewInfo, const TRect& ABounds, TRect& R);
// The content rectangle of a container drawn from the view info.
void GetContainerContentRect(TcxCustomEditViewInfo* AViewInfo, TRect& R);
// The window region of a stand-alone editor: its window rectangle with the
// border on the listed edges, and the shadow; none when drawn natively.
void UpdateEditWindowRegion(TcxCustomEditViewInfo* AViewInfo, HWND AHandle);
// The button width by style, Width and glyph.
int GetEditButtonWidth(TcxEditButtonViewInfo* AButton);
// The height a button's frame adds (measuring): the themed push button's
// vertical margins, or by the first button's style.
int GetEditButtonFrameHeight(TcxCustomEditViewInfo* AViewInfo);
// The margins of the themed push button (or combo drop-down) part.
bool GetThemedButtonMargins(bool AComboDropDown, TRect& AMargins);
