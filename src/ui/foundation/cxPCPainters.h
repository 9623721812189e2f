// Tab painters: every size question of the tab layout, drawing of tabs,
// navigator buttons and page frame, and the registry of painter classes by
// style identifier. A painter class is a metaclass object (class questions
// answered without an instance, and a constructor).
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/vcl/Graphics.h"
#include "ui/foundation/cxPCTypes.h"

#include <vector>

class TcxCustomTabControl;
class TcxLookAndFeel;
class TcxCanvas;
class TcxPCCustomPainter;
class TcxRegion;

struct TcxPCPainterMeta {
    const char* ClassName;
    TcxPCStyleID StyleID;
    const char* StyleName;
    Integer StyleKind; // 0 tabs, 1 buttons, 2 flat buttons
    bool MovesSelectedRowToPage, AllowsMultiSelect, HasTabFocusMark;
    bool (*IsMainStyleFor)(TcxLookAndFeel* LookAndFeel);
    bool (*IsDefaultStyleFor)(TcxLookAndFeel* LookAndFeel);
    TcxPCCustomPainter* (*Create)(TcxCustomTabControl* TabControl);
};
using TcxPCPainterClass = const TcxPCPainterMeta*;

class TcxPCPaintersFactory {
public:
    void Register(TcxPCPainterClass C);
    void Unregister(TcxPCPainterClass C);
    Integer GetCount() const { return static_cast<Integer>(FClasses.size()); }
    TcxPCPainterClass GetClass(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FClasses.size());
        return FClasses[Index];
    }
    TcxPCPainterClass FindByStyleID(TcxPCStyleID ID) const;
    TcxPCCustomPainter* GetPainterInstance(TcxPCPainterClass C, TcxCustomTabControl* TabControl) const;
    void FreePainter(TcxPCCustomPainter* Painter) const;
    TcxPCStyleID GetStyleByLookAndFeel(TcxLookAndFeel* LookAndFeel) const;
    TcxPCStyleID GetDefaultStyleID(TcxLookAndFeel* LookAndFeel) const;

private:
    std::vector<TcxPCPainterClass> FClasses;
};

// The process-wide factory; the four painters register on first use.
TcxPCPaintersFactory* PaintersFactory();
// Registers TcxPCTabsPainter, TcxPCButtonsPainter, TcxPCFlatButtonsPainter
// and TcxPCFlatPainter in this order (once).
void cxPCRegisterPainters();
void cxPCUnregisterPainters();

class TcxPCCustomPainter {
public:
    explicit TcxPCCustomPainter(TcxCustomTabControl* ATabControl);
    virtual ~TcxPCCustomPainter();
    virtual TcxPCPainterClass GetClass() const = 0;

    virtual int CalculateTabNormalHeight() = 0;
    virtual int CalculateTabNormalWidth(Integer TabIndex) = 0;
    virtual void GetTabOffsets(Integer VisibleIndex, TcxPCOffsets& Offsets) {
        (void)VisibleIndex;
        Offsets = {};
    }
    virtual TRect GetPageClientRect() = 0;
    virtual TRect GetPageFrameRect() = 0;
    virtual TRect GetListButtonBounds() = 0;
    virtual TSize GetMinTabVisiblePart() = 0;
    virtual int GetMinTabNormalWidth() = 0;
    // Along the row and between rows.
    virtual TSize GetTabsIntervals() = 0;
    virtual void CalculateTabsPosition(TcxPCNavigatorButtons Buttons, TcxPCTabsPosition& P) = 0;
    virtual bool IsNativePainting() { return false; }
    virtual bool HitTestNavigatorButton(int X, int Y, TcxPCNavigatorButton& Button) = 0;
    virtual bool IsTabHit(Integer VisibleIndex, int X, int Y) {
        (void)VisibleIndex, (void)X, (void)Y;
        return true;
    }
    virtual void Paint(TcxCanvas* ACanvas);
    virtual void PaintNavigatorButtons() = 0;
    virtual void PaintPageFrame() = 0;
    virtual void PrepareTabsPainting() {}
    virtual void PaintTabs() = 0;
    virtual void RepaintNavigatorButton(TcxPCNavigatorButton Button, TcxPCNavigatorButtonState OldState) = 0;
    virtual void RepaintTab(Integer VisibleIndex, TcxPCTabPropertyChanged Kind);

    TcxCustomTabControl* GetTabControl() const { return FTabControl; }
    // Clipping: push the current clip, narrow it to R; false (nothing
    // pushed) when R is empty or not visible.
    bool BeginClip(const TRect& R, bool ReplaceClip);
    // Restore the saved clip and exclude R so what is drawn next never overdraws it.
    void EndClip(const TRect& R);
    Integer GetClipStackDepth() const { return static_cast<Integer>(FClipStack.size()); }

protected:
    TcxCustomTabControl* FTabControl;
    TcxCanvas* FCanvas = nullptr;
    std::vector<TcxRegion*> FClipStack; // nullptr: there was no clip

    // Content of the tab being drawn.
    TRect FImageRect{}, FTextRect{};
    AnsiString FShortText;
    Integer FDrawingTab = -1;
};

// Shortens Text to the longest prefix followed by "..." whose width fits
// in MaxWidth; when even the first character and "..." do not fit, the
// first character alone. An accelerator mark stays with its character.
AnsiString cxPCCutText(TcxCanvas* ACanvas, const AnsiString& Text, int MaxWidth, bool& Cut);

class TcxPCStandardPainter : public TcxPCCustomPainter {
public:
    using TcxPCCustomPainter::TcxPCCustomPainter;
    struct TButtonInfo {
        TcxPCNavigatorButton Button;
        TRect Rect;
    };

    int CalculateTabNormalHeight() override;
    int CalculateTabNormalWidth(Integer TabIndex) override;
    void GetTabOffsets(Integer VisibleIndex, TcxPCOffsets& Offsets) override;
    TRect GetPageClientRect() override { return GetPageFrameRect(); }
    TRect GetPageFrameRect() override;
    TRect GetListButtonBounds() override;
    TSize GetMinTabVisiblePart() override { return {4, 4}; }
    int GetMinTabNormalWidth() override;
    TSize GetTabsIntervals() override;
    void CalculateTabsPosition(TcxPCNavigatorButtons Buttons, TcxPCTabsPosition& P) override;
    bool HitTestNavigatorButton(int X, int Y, TcxPCNavigatorButton& Button) override;
    void Paint(TcxCanvas* ACanvas) override;
    void PaintNavigatorButtons() override;
    void PaintPageFrame() override;
    void PaintTabs() override;
    void RepaintNavigatorButton(TcxPCNavigatorButton Button, TcxPCNavigatorButtonState OldState) override;

    virtual void DrawTab(Integer VisibleIndex);
    virtual int GetNavigatorButtonThickness() { return 20; }
    virtual int GetNavigatorButtonLength(TcxPCNavigatorButton Button);
    // The group of buttons along the strip: its whole length, the gap at
    // each end and between buttons, and how far in from the control's edge
    // it starts across and along.
    int GetNavigatorButtonsExtent(TcxPCNavigatorButtons Buttons);
    virtual int GetNavigatorButtonsEndGap() { return 0; }
    virtual int GetNavigatorButtonsGap() { return 0; }
    virtual int GetNavigatorButtonsAcrossInset() { return GetKind() == 0 ? 2 : 0; }
    virtual int GetNavigatorButtonsAlongInset() { return GetKind() == 0 ? 2 : 0; }
    virtual int GetMinTabNormalHeight();
    virtual int CalculateTabContentHeight();
    virtual TColor GetTabColor(Integer VisibleIndex);
    virtual void DrawTabFrame(Integer VisibleIndex) = 0;
    virtual void DrawNavigatorButton(TcxPCNavigatorButton Button, const TRect& R);
    // The button's arrow centred in R: in Color, or embossed when Disabled.
    void DrawNavigatorGlyph(TcxPCNavigatorButton Button, const TRect& R, TColor Color, bool Disabled);
    virtual void DrawTabContent(Integer VisibleIndex, TColor Color);
    // Computes the image rectangle (empty without an image), the text
    // rectangle and the shortened caption of a tab.
    void PrepareTabContent(Integer VisibleIndex);
    const TRect& GetContentImageRect() const { return FImageRect; }
    const TRect& GetContentTextRect() const { return FTextRect; }
    const AnsiString& GetContentText() const { return FShortText; }
    // The image and text offsets across the text, on the screen's near
    // (top or left) and far sides.
    void GetTabContentAcrossOffsets(Integer VisibleIndex, int& ImageNear, int& ImageFar, int& TextNear,
                                    int& TextFar);
    // The page frame rectangle computed from the control and its tab areas.
    TRect GetStandardPageRect();
    const std::vector<TButtonInfo>& GetNavigatorButtonList() const { return FButtons; }
    // The list of shown buttons in drawing order, and their rectangles.
    void BuildNavigatorButtonList(TcxPCNavigatorButtons Buttons);
    Integer GetKind() const { return GetClass()->StyleKind; }

protected:
    int ImagePartWidth();
    std::vector<TButtonInfo> FButtons;
    TRect FNavigatorArea{};
};

// Style 1 "Tabs": classic raised tabs whose main tab is enlarged and joins the page.
class TcxPCTabsPainter : public TcxPCStandardPainter {
public:
    using TcxPCStandardPainter::TcxPCStandardPainter;
    static const TcxPCPainterMeta Meta;
    TcxPCPainterClass GetClass() const override { return &Meta; }
    int CalculateTabContentHeight() override { return TcxPCStandardPainter::CalculateTabContentHeight() - 3; }
    void GetTabOffsets(Integer VisibleIndex, TcxPCOffsets& Offsets) override;
    TRect GetPageFrameRect() override;
    TColor GetTabColor(Integer VisibleIndex) override;
    void DrawTabFrame(Integer VisibleIndex) override;
    void PaintPageFrame() override;

    // Native painting: the look-and-feel asks for the native style, themes
    // are on and the tab theme opens. Tabs, pane and navigator buttons are
    // then the theme's parts.
    bool IsNativePainting() override;
    // The tab theme's part and state for a visible tab.
    void GetTabNativePartAndState(Integer VisibleIndex, int& Part, int& State);
    TRect GetPageClientRect() override;
    void Paint(TcxCanvas* ACanvas) override;
    void DrawTab(Integer VisibleIndex) override;
    int GetNavigatorButtonThickness() override;
    int GetNavigatorButtonLength(TcxPCNavigatorButton Button) override;
    void DrawNavigatorButton(TcxPCNavigatorButton Button, const TRect& R) override;
};

// Styles 2 "Buttons" and 3 "FlatButtons": tabs as push buttons.
class TcxPCButtonedPainter : public TcxPCStandardPainter {
public:
    using TcxPCStandardPainter::TcxPCStandardPainter;
    TRect GetPageFrameRect() override;
    void PaintPageFrame() override;
    bool IsTabDown(Integer VisibleIndex);
};

class TcxPCButtonsPainter : public TcxPCButtonedPainter {
public:
    using TcxPCButtonedPainter::TcxPCButtonedPainter;
    static const TcxPCPainterMeta Meta;
    TcxPCPainterClass GetClass() const override { return &Meta; }
    void DrawTabFrame(Integer VisibleIndex) override;
};

class TcxPCFlatButtonsPainter : public TcxPCButtonedPainter {
public:
    using TcxPCButtonedPainter::TcxPCButtonedPainter;
    static const TcxPCPainterMeta Meta;
    TcxPCPainterClass GetClass() const override { return &Meta; }
    void DrawTabFrame(Integer VisibleIndex) override;
};

// Style 5 "Flat": plain fills, only the main tab outlined.
class TcxPCFlatPainter : public TcxPCStandardPainter {
public:
    using TcxPCStandardPainter::TcxPCStandardPainter;
    static const TcxPCPainterMeta Meta;
    TcxPCPainterClass GetClass() const override { return &Meta; }
    int CalculateTabContentHeight() override { return TcxPCStandardPainter::CalculateTabContentHeight() - 4; }
    int GetMinTabNormalHeight() override { return 17; }
    int CalculateTabNormalHeight() override;
    int CalculateTabNormalWidth(Integer TabIndex) override;
    int GetMinTabNormalWidth() override;
    TSize GetTabsIntervals() override { return {1, 6}; }
    void GetTabOffsets(Integer VisibleIndex, TcxPCOffsets& Offsets) override;
    TRect GetPageFrameRect() override;
    TColor GetTabColor(Integer VisibleIndex) override;
    void DrawTabFrame(Integer VisibleIndex) override;
    void PaintPageFrame() override;
    // The tabs, then a face-coloured line between neighbours of a row and a
    // line along each row on its page side.
    void PaintTabs() override;
    // Small square buttons, 6 pixels in from the edge on the tab side.
    int GetNavigatorButtonThickness() override { return 13; }
    int GetNavigatorButtonLength(TcxPCNavigatorButton) override { return 13; }
    int GetNavigatorButtonsEndGap() override { return 1; }
    int GetNavigatorButtonsGap() override { return 4; }
    int GetNavigatorButtonsAcrossInset() override { return 6; }
    int GetNavigatorButtonsAlongInset() override { return 0; }
    void DrawNavigatorButton(TcxPCNavigatorButton Button, const TRect& R) override;
};

// The tab theme's pane part: the page with its border.
constexpr int TabPaneThemePart = 9;

// clBtnFace lightened by 20 in each of red, green and blue.
TColor cxPCLightBtnFaceColor();
