// Where the child levels of a level are shown: an optional strip of tabs
// (one per visible child level, on the left or on the top), a frame and the
// client area holding the active child level's view. The grid's top site
// binds it to the grid's client area; a master row's site to the area under
// the row's cells.
#pragma once

#include "platform/vcl/Graphics.h"
#include "ui/foundation/cxClasses.h"
#include "ui/grid/Forward.h"
#include "ui/grid/cxCustomGridDetailsSiteTabsViewInfo.h"

class TcxCanvas;
class TcxControl;
class TcxCustomLookAndFeelPainterMeta;
using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;

class TcxCustomGridDetailsSiteViewInfo : public TcxComponent {
    K_CLASS(TcxCustomGridDetailsSiteViewInfo, TcxComponent)
public:
    explicit TcxCustomGridDetailsSiteViewInfo(TcxGridLevel* ALevel);
    ~TcxCustomGridDetailsSiteViewInfo() override;
    void BeforeDestruction() override;

    virtual Integer CalculateHeight();
    virtual Integer CalculateWidth();
    virtual TColor GetBackgroundColor();
    virtual TcxCanvas* GetCanvas() = 0;
    virtual void GetClientBounds(TRect& ARect);
    virtual Integer GetEmptyClientHeight() { return 100; }
    virtual Integer GetEmptyClientWidth() { return 200; }
    virtual TColor GetFrameColor();
    virtual Integer GetFrameWidth();
    virtual Integer GetHeight() { return CalculateHeight(); }
    virtual TcxLookAndFeelPainterClass GetLookAndFeelPainter() = 0;
    virtual Integer GetMaxHeight() = 0;
    virtual Integer GetMaxNormalHeight() { return 2147483647; }
    virtual Integer GetMaxWidth() = 0;
    virtual Integer GetMinWidth() { return GetMaxWidth(); }
    virtual Integer GetNormalHeight() { return FNormalHeight; }
    virtual Integer GetWidth() { return CalculateWidth(); }
    virtual TcxGridDetailsSiteTabsViewInfoClass GetTabsViewInfoClass();
    virtual TcxCustomGridView* FindActiveGridView() = 0;
    virtual bool HasActiveGridView();
    virtual TcxCustomGridView* GetActiveGridView();
    virtual TcxGridLevel* GetActiveLevel() = 0;
    virtual bool GetVisible() { return true; }
    virtual void InitTabHitTest(TcxGridDetailsSiteTabHitTest* AHitTest) = 0;
    virtual void Calculate(Integer ALeft, Integer ATop);
    virtual void ActivateLevel(TcxGridLevel* ALevel) = 0;
    virtual TcxCustomGridHitTest* GetHitTest(TPoint APoint);
    virtual void VisibilityChanged(bool AVisible);

    void Paint(TcxCanvas* ACanvas);
    // The control the site's cells are drawn on (for the tabs' states).
    virtual TcxControl* GetContainer() { return nullptr; }
    // Made with the site when the level asks for tabs (nil otherwise).
    TcxCustomGridDetailsSiteTabsViewInfo* GetTabsViewInfo();
    TRect GetFrameBounds();
    Integer GetNonClientHeight();
    Integer GetNonClientWidth();
    TcxGridLevel* GetLevel() const { return FLevel; }
    const TRect& GetBounds() const { return FBounds; }
    bool GetFullyVisible() const { return FFullyVisible; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;
    // For a height taken from a cache instead of calculated.
    void SetFullyVisible(bool AValue) { FFullyVisible = AValue; }

private:
    TcxGridLevel* FLevel;
    TcxCustomGridDetailsSiteTabsViewInfo* FTabsViewInfo = nullptr;
    bool FTabsViewInfoMade = false;
    TcxCustomGridView* FActiveGridView = nullptr;
    bool FActiveGridViewFound = false;
    TRect FBounds{};
    bool FFullyVisible = true;
    Integer FNormalHeight = 0;
};

class TcxGridTopDetailsSiteViewInfo : public TcxCustomGridDetailsSiteViewInfo {
    K_CLASS(TcxGridTopDetailsSiteViewInfo, TcxCustomGridDetailsSiteViewInfo)
public:
    explicit TcxGridTopDetailsSiteViewInfo(TcxCustomGrid* AControl);
    TcxCanvas* GetCanvas() override;
    TcxLookAndFeelPainterClass GetLookAndFeelPainter() override;
    Integer GetMaxHeight() override;
    Integer GetMaxWidth() override;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TcxCustomGridView* FindActiveGridView() override;
    TcxGridLevel* GetActiveLevel() override;
    void InitTabHitTest(TcxGridDetailsSiteTabHitTest* AHitTest) override;
    void ActivateLevel(TcxGridLevel* ALevel) override;
    void VisibilityChanged(bool AVisible) override;
    TcxControl* GetContainer() override;
    TcxCustomGrid* GetControl() const { return FControl; }

private:
    TcxCustomGrid* FControl;
};

class TcxGridDetailsSitePainter : public TObject {
    K_CLASS(TcxGridDetailsSitePainter, TObject)
public:
    TcxGridDetailsSitePainter(TcxCanvas* ACanvas, TcxCustomGridDetailsSiteViewInfo* AViewInfo)
        : FCanvas(ACanvas), FViewInfo(AViewInfo) {}
    virtual void Paint();

private:
    TcxCanvas* FCanvas;
    TcxCustomGridDetailsSiteViewInfo* FViewInfo;
};
