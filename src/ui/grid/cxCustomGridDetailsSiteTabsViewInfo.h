// The tab strip of a details site: one tab per visible child level, on the
// left or on the top of the site, the active tab standing out toward the
// view; the strip's band of 4 pixels runs along the view's side.
//
// Borders a tab draws (the side toward the view stays open on the active tab):
//
//   tab    active                 inactive
//   left   left, top, bottom      left, right; top when first or after an
//                                 inactive tab; bottom when last or before one
//   top    left, top, right       top, bottom; left when first or after an
//                                 inactive tab; right when last or before one
#pragma once

#include "ui/grid/cxCustomGridCellViewInfo.h"

#include <vector>

class TcxCustomGridDetailsSiteViewInfo;
class TcxCustomGridDetailsSiteTabsViewInfo;
class TcxGridLevel;

class TcxCustomGridDetailsSiteTabViewInfo : public TcxCustomGridCellViewInfo {
    K_CLASS(TcxCustomGridDetailsSiteTabViewInfo, TcxCustomGridCellViewInfo)
public:
    TcxCustomGridDetailsSiteTabViewInfo(TcxCustomGridDetailsSiteTabsViewInfo* AStrip, TcxGridLevel* ALevel);

    // Overrides of the cell base.
    TColor GetBorderColor(TcxBorder) override { return clDefault; }
    Integer GetBorderWidth(TcxBorder) override { return GetTabBorderWidth(); }
    TcxCanvas* GetCanvas() override;
    TcxControl* GetControl() override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    bool GetHotTrack() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    AnsiString GetText() override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TcxViewParams& AParams) override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual TcxGridCellState GetActualState();

    // --- plain operations -------------------------------------------------------
    bool GetIsActive();
    bool GetIsFirstOrAfterInactive();
    bool GetIsLastOrBeforeInactive();
    Integer GetIndex() const;
    TcxGridLevel* GetLevel() const { return FLevel; }
    TcxCustomGridDetailsSiteTabsViewInfo* GetStrip() const { return FStrip; }
    bool GetIsVertical();
    // The look-and-feel painter's tab border for the strip's orientation.
    Integer GetTabBorderWidth();

protected:
    // The text's own extent in the tab's font.
    Integer GetTextExtentHeight();
    Integer GetTextExtentWidth();
    // The width of ABorder when the tab draws it.
    Integer DrawnBorderWidth(TcxBorder ABorder);

private:
    TcxCustomGridDetailsSiteTabsViewInfo* FStrip;
    TcxGridLevel* FLevel;
};

class TcxGridDetailsSiteLeftTabViewInfo : public TcxCustomGridDetailsSiteTabViewInfo {
    K_CLASS(TcxGridDetailsSiteLeftTabViewInfo, TcxCustomGridDetailsSiteTabViewInfo)
public:
    using TcxCustomGridDetailsSiteTabViewInfo::TcxCustomGridDetailsSiteTabViewInfo;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TcxBorders GetBorders() override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
};

class TcxGridDetailsSiteTopTabViewInfo : public TcxCustomGridDetailsSiteTabViewInfo {
    K_CLASS(TcxGridDetailsSiteTopTabViewInfo, TcxCustomGridDetailsSiteTabViewInfo)
public:
    using TcxCustomGridDetailsSiteTabViewInfo::TcxCustomGridDetailsSiteTabViewInfo;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TcxBorders GetBorders() override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
};

// What makes a tab of a strip.
using TcxGridDetailsSiteTabViewInfoClass =
    TcxCustomGridDetailsSiteTabViewInfo* (*)(TcxCustomGridDetailsSiteTabsViewInfo*, TcxGridLevel*);
template <class T>
TcxCustomGridDetailsSiteTabViewInfo* cxGridCreateDetailsSiteTab(TcxCustomGridDetailsSiteTabsViewInfo* AStrip,
                                                                TcxGridLevel* ALevel) {
    return new T(AStrip, ALevel);
}

class TcxCustomGridDetailsSiteTabsViewInfo : public TObject {
    K_CLASS(TcxCustomGridDetailsSiteTabsViewInfo, TObject)
public:
    explicit TcxCustomGridDetailsSiteTabsViewInfo(TcxCustomGridDetailsSiteViewInfo* ASite) : FSite(ASite) {}
    ~TcxCustomGridDetailsSiteTabsViewInfo() override;
    // Makes the tabs (GetTabClass): called right after construction, when
    // the virtual getter answers.
    void CreateTabs();

    // --- virtual operations, in slot order ----------------------------------
    virtual Integer CalculateStripHeight();
    virtual Integer CalculateStripWidth();
    virtual void AdjustSiteHeight(Integer& AHeight) { (void)AHeight; }
    virtual void AdjustSiteWidth(Integer& AWidth) { (void)AWidth; }
    virtual Integer GetInactiveTabOffset() = 0;
    virtual TColor GetBackgroundColor();
    virtual bool GetIsVertical() = 0;
    virtual TcxGridDetailsSiteTabViewInfoClass GetTabClass() = 0;
    virtual Integer GetTabHeight(TcxCustomGridDetailsSiteTabViewInfo* ATab) {
        return ATab->CalculateHeight();
    }
    virtual Integer GetTabWidth(TcxCustomGridDetailsSiteTabViewInfo* ATab) { return ATab->CalculateWidth(); }
    virtual TcxBorders GetStripBorders() = 0;
    virtual void GetStripBandBounds(TRect& R) = 0;
    virtual void Calculate(const TRect& ABounds);
    virtual void ExcludeFromClient(TRect& R) = 0;
    virtual TcxCustomGridHitTest* GetHitTest(TPoint P);

    // --- plain operations -------------------------------------------------------
    void Paint(TcxCanvas* ACanvas);
    // Computed once.
    Integer GetStripHeight();
    Integer GetStripWidth();
    Integer GetTabCount() const { return static_cast<Integer>(FTabs.size()); }
    TcxCustomGridDetailsSiteTabViewInfo* GetTab(Integer AIndex) const {
        return FTabs.at(static_cast<std::size_t>(AIndex));
    }
    TcxCustomGridDetailsSiteViewInfo* GetSite() const { return FSite; }
    const TRect& GetBounds() const { return FBounds; }

protected:
    // The stacked-tabs rules of the base, which the top strip uses across.
    Integer StackedLength();
    Integer StackedThickness();

private:
    TcxCustomGridDetailsSiteViewInfo* FSite;
    std::vector<TcxCustomGridDetailsSiteTabViewInfo*> FTabs;
    TRect FBounds{};
    Integer FStripHeight = 0;
    Integer FStripWidth = 0;
};

class TcxGridDetailsSiteLeftTabsViewInfo : public TcxCustomGridDetailsSiteTabsViewInfo {
    K_CLASS(TcxGridDetailsSiteLeftTabsViewInfo, TcxCustomGridDetailsSiteTabsViewInfo)
public:
    using TcxCustomGridDetailsSiteTabsViewInfo::TcxCustomGridDetailsSiteTabsViewInfo;
    void AdjustSiteHeight(Integer& AHeight) override;
    Integer GetInactiveTabOffset() override { return 3; }
    bool GetIsVertical() override { return true; }
    TcxGridDetailsSiteTabViewInfoClass GetTabClass() override;
    TcxBorders GetStripBorders() override { return TcxBorders{bLeft, bTop, bBottom}; }
    void GetStripBandBounds(TRect& R) override;
    void ExcludeFromClient(TRect& R) override;
};

class TcxGridDetailsSiteTopTabsViewInfo : public TcxCustomGridDetailsSiteTabsViewInfo {
    K_CLASS(TcxGridDetailsSiteTopTabsViewInfo, TcxCustomGridDetailsSiteTabsViewInfo)
public:
    using TcxCustomGridDetailsSiteTabsViewInfo::TcxCustomGridDetailsSiteTabsViewInfo;
    // Along the tabs and across them swap places with the stacked rules.
    Integer CalculateStripHeight() override { return StackedThickness(); }
    Integer CalculateStripWidth() override { return StackedLength(); }
    void AdjustSiteWidth(Integer& AWidth) override;
    Integer GetInactiveTabOffset() override { return 2; }
    bool GetIsVertical() override { return false; }
    TcxGridDetailsSiteTabViewInfoClass GetTabClass() override;
    Integer GetTabHeight(TcxCustomGridDetailsSiteTabViewInfo* ATab) override {
        return ATab->CalculateWidth();
    }
    Integer GetTabWidth(TcxCustomGridDetailsSiteTabViewInfo* ATab) override {
        return ATab->CalculateHeight();
    }
    TcxBorders GetStripBorders() override { return TcxBorders{bLeft, bTop, bRight}; }
    void GetStripBandBounds(TRect& R) override;
    void ExcludeFromClient(TRect& R) override;
};

// What makes the strip of a site.
using TcxGridDetailsSiteTabsViewInfoClass =
    TcxCustomGridDetailsSiteTabsViewInfo* (*)(TcxCustomGridDetailsSiteViewInfo*);
template <class T>
TcxCustomGridDetailsSiteTabsViewInfo* cxGridCreateDetailsSiteTabs(TcxCustomGridDetailsSiteViewInfo* ASite) {
    return new T(ASite);
}

// Made for one paint call of a strip.
class TcxGridDetailsSiteTabsPainter : public TObject {
    K_CLASS(TcxGridDetailsSiteTabsPainter, TObject)
public:
    TcxGridDetailsSiteTabsPainter(TcxCanvas* ACanvas, TcxCustomGridDetailsSiteTabsViewInfo* AViewInfo)
        : FCanvas(ACanvas), FViewInfo(AViewInfo) {}
    virtual void Paint();

private:
    TcxCanvas* FCanvas;
    TcxCustomGridDetailsSiteTabsViewInfo* FViewInfo;
};

class TcxGridDetailsSiteTabPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxGridDetailsSiteTabPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
    void DrawBorder(TcxBorder ASide) override;
    void Paint() override;
    TcxCustomGridDetailsSiteTabViewInfo* GetTabViewInfo() const {
        return static_cast<TcxCustomGridDetailsSiteTabViewInfo*>(GetViewInfo());
    }
};
