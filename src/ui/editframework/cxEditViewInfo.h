// The result of laying out an editor: rectangles, colours, border and
// button states. It paints itself through the shared editor painting
// routines and answers hit tests, with or without an editor window.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Persistent.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/foundation/cxContainer.h"

#include <vector>

class TBitmap;
class TcxCanvas;
class TcxCustomEditProperties;
class TcxCustomLookAndFeelPainterMeta;
class TcxRegion;

// Button states as the view info keeps them.
constexpr int ebsDisabledState = 0, ebsNormalState = 1, ebsPressedState = 2, ebsHotState = 3;

class TcxEditButtonViewInfo : public TPersistent {
    K_CLASS(TcxEditButtonViewInfo, TPersistent)
public:
    TcxEditButtonViewInfo() = default;
    void Assign(TPersistent* Source) override;
    // Whether anything drawn differs from Old.
    bool Changed(const TcxEditButtonViewInfo& Old) const;
    // Bounds when the button is drawn differently from Old, else empty.
    TcxRegion* GetRepaintRegion(const TcxEditButtonViewInfo& Old) const;
    // Invalidates Bounds moved by (DX, DY) on Wnd (erasing when the button
    // shows a parent background) when it is drawn differently from Old;
    // answers whether it did.
    bool Repaint(HWND Wnd, const TcxEditButtonViewInfo& Old, int DX, int DY) const;

    TRect Bounds{};
    TColor BackgroundColor = clBtnFace;
    bool Default = false;
    bool IsInplace = false;
    TcxEditButtonKind Kind = bkDown;
    bool LeftAlignment = false;
    // The side does not touch another button.
    bool LeftEdge = false;
    bool RightEdge = false;
    bool NativeStyle = false;
    int State = ebsNormalState;
    TcxEditButtonStyle Style = btsDefault;
    bool Transparent = false;
    bool IsThemePartTransparent = false;
    bool IsComboDropDown = false;
    int NativePart = 0;
    int NativeState = 0;
    TBitmap* Glyph = nullptr;
    bool HasBackground = false;
    int Index = -1;
    // The part of Bounds inside the editor.
    TRect VisibleBounds{};
    int Width = 0;
};

class TcxCustomEditViewInfo : public TcxContainerViewInfo {
    K_CLASS(TcxCustomEditViewInfo, TcxContainerViewInfo)
public:
    TcxCustomEditViewInfo() = default;
    ~TcxCustomEditViewInfo() override;

    void Paint(TcxCanvas* ACanvas) override;
    void Assign(TcxContainerViewInfo* Source) override;
    void ShiftBounds(int DX, int DY) override;
    // The container's region, plus the buttons drawn differently when Old
    // is an edit view info with the same frame and buttons, else plus the
    // whole bounds.
    TcxRegion* GetRepaintRegion(TcxContainerViewInfo* OldViewInfo) override;
    // Invalidates on Wnd what differs from Old (the whole editor outside
    // InnerRect without Old); answers whether anything was.
    virtual bool RepaintChangedParts(HWND Wnd, TcxCustomEditViewInfo* Old, const TRect* InnerRect);

    virtual TcxEditButtonViewInfo* CreateButtonViewInfo() { return new TcxEditButtonViewInfo(); }
    virtual void DrawButton(TcxCanvas* ACanvas, int AIndex);
    virtual void DrawButtonBorder(TcxCanvas* ACanvas, int AIndex, TRect& R, TcxEditButtonStyle AStyle);
    virtual void DrawButtonContent(TcxCanvas* ACanvas, int AIndex, const TRect& R, TColor AFaceColor,
                                   TColor ATextColor);
    virtual bool HasHotButton() const;
    // The index of the button whose Bounds hold P (less the paint offset);
    // -1 when none.
    virtual int GetButtonAt(TPoint P) const;
    virtual bool IsPointInButtons(TPoint P) const { return GetButtonAt(P) >= 0; }

    void SetButtonCount(int N);
    int GetButtonCount() const { return static_cast<int>(ButtonsInfo.size()); }
    TcxEditButtonViewInfo* GetButton(int I) const {
        KELDRO_ASSERT_INDEX(I, ButtonsInfo.size());
        return ButtonsInfo[I];
    }

    TRect BorderExtent{};
    TcxEditBorderStyle EffectiveBorderStyle = ebsNone;
    std::vector<TcxEditButtonViewInfo*> ButtonsInfo;
    int NativeState = 0;
    TcxCustomEditProperties* EditProperties = nullptr;
    bool Enabled = true;
    bool Focused = false;
    TFont* Font = nullptr;
    bool HasBackground = false;
    bool InnerEditVisible = false;
    TRect InnerEditRect{};
    bool ButtonsStateChanged = false;
    bool IsContainerInnerControl = false;
    bool IsDesigning = false;
    bool IsInplace = false;
    TcxEditPopupBorderStyle PopupBorderStyle = epbsSingle;
    int PressedButton = -1;
    int HotButton = -1;
    bool HasContentOffsets = false;
    TRect WindowRect{};
    TColor TextColor = clWindowText;
    // Where an owner paints the view info away from its bounds.
    int PaintOffsetX = 0, PaintOffsetY = 0;
    // Descendants drawn without their own background.
    bool Transparent = false;
    // The painter class of the style's look-and-feel (arrows, ultra-flat colours).
    const TcxCustomLookAndFeelPainterMeta* Painter = nullptr;
};

// Paints the frame and background of an edit view info, then its buttons.
// AContentMode says what a themed frame leaves free: 0 the themed content
// rectangle, 1 the bounds less 3 up to the client's right less 1, 2 the
// client rectangle.
void DrawEditButtons(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, bool AFillBackground,
                     int AContentMode = 0);
