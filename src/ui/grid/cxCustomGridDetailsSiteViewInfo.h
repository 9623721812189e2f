// Where the child levels of a level are shown: a frame and the client area
// holding the active child level's view. The grid's top site binds it to the
// grid's client area. (Tab strips come with the detail tabs.)
#pragma once

#include "platform/vcl/Graphics.h"
#include "ui/foundation/cxClasses.h"
#include "ui/grid/Forward.h"

class TcxCanvas;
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
    TRect GetFrameBounds();
    Integer GetNonClientHeight();
    Integer GetNonClientWidth();
    TcxGridLevel* GetLevel() const { return FLevel; }
    const TRect& GetBounds() const { return FBounds; }
    bool GetFullyVisible() const { return FFullyVisible; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TcxGridLevel* FLevel;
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
