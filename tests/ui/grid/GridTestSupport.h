// A small concrete view for the grid's base tests: handlers that record
// what they are asked, on a grid placed on the test form.
#pragma once

#include "ControlTestSupport.h"
#include "ui/data/cxData.h"
#include "ui/grid/cxCustomGridCellViewInfo.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxCustomGridPainter.h"
#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridSite.h"

#include <functional>
#include <string>
#include <vector>

// Everything the test handlers were asked, in order.
inline std::vector<std::string>& GridLog() {
    // One log serves all files that include this header, as the function is inline. It outlives
    // the single tests, so TGridTest clears it around each of them.
    static std::vector<std::string> Log;
    return Log;
}

// Logs focus changes under the view's name and lets a test hook into them, refuse them or count
// capture releases.
class TTestGridController : public TcxCustomGridController {
    K_CLASS(TTestGridController, TcxCustomGridController)
public:
    explicit TTestGridController(TcxCustomGridView* AView) : TcxCustomGridController(AView) {}
    void BeforeViewFocusLost() override { GridLog().push_back(GetGridView()->GetName() + ".BeforeViewFocusLost"); }
    void ViewFocusLost() override {
        // A refusal comes before the base call, so a refused loss leaves no log line and does not
        // run the hook.
        if (FailFocusLost) throw Exception("refused");
        TcxCustomGridController::ViewFocusLost();
        // The base call comes first, then the line, then the hook, so the hook already finds
        // "<view>.ViewFocusLost" in the log.
        GridLog().push_back(GetGridView()->GetName() + ".ViewFocusLost");
        if (OnViewFocusLost) OnViewFocusLost();
    }
    void ViewFocusGained() override {
        TcxCustomGridController::ViewFocusGained();
        GridLog().push_back(GetGridView()->GetName() + ".ViewFocusGained");
    }
    void InitScrollBarsParameters() override {
        // The base method is not called: without a hook, the scroll bar parameters are left alone.
        if (OnInitScrollBars) OnInitScrollBars();
    }
    const TComponentMeta* GetHintWindowClass() override;
    // Only counts; the base's release is not carried out.
    void ReleaseMouseCapture() override { ++CaptureReleases; }
    bool FailFocusLost = false;
    int CaptureReleases = 0;
    std::function<void()> OnInitScrollBars;
    // Run as the view loses the focus (after the log line).
    std::function<void()> OnViewFocusLost;
};

class TTestGridViewInfo : public TcxCustomGridViewInfo {
    K_CLASS(TTestGridViewInfo, TcxCustomGridViewInfo)
public:
    explicit TTestGridViewInfo(TcxCustomGridView* AView) : TcxCustomGridViewInfo(AView) {}
    // Stands in for the layout: it counts the request and runs the hook, without calling the base.
    void Calculate() override {
        ++CalculateCount;
        if (OnCalculate) OnCalculate();
    }
    // Blocked can only forbid. With it false the base still decides, so a view may be uncalculable
    // for other reasons.
    bool CanCalculate() override { return !Blocked && TcxCustomGridViewInfo::CanCalculate(); }
    TcxCustomGridHitTest* GetHitTest(TPoint P) override {
        // A set override answers for every point, and its result is returned as it is, with no
        // fallback to the base.
        if (HitTestOverride) return HitTestOverride(P);
        return TcxCustomGridViewInfo::GetHitTest(P);
    }
    int CalculateCount = 0;
    bool Blocked = false;
    std::function<void()> OnCalculate;
    std::function<TcxCustomGridHitTest*(TPoint)> HitTestOverride;
};

class TTestCacheItem : public TcxCustomGridViewInfoCacheItem {
    K_CLASS(TTestCacheItem, TcxCustomGridViewInfoCacheItem)
public:
    using TcxCustomGridViewInfoCacheItem::TcxCustomGridViewInfoCacheItem;
    // Counts the calls, whatever the flag says, and does not pass them on to the base.
    void DropValues(bool) override { ++Drops; }
    int Drops = 0;
};

class TTestViewInfoCache : public TcxCustomGridViewInfoCache {
    K_CLASS(TTestViewInfoCache, TcxCustomGridViewInfoCache)
public:
    explicit TTestViewInfoCache(TcxCustomGridView* AView) : TcxCustomGridViewInfoCache(AView) {}
    // Makes counting items, so a test can read from Drops how often an item was told to drop its
    // values.
    TcxCustomGridViewInfoCacheItem* CreateItem(Integer AIndex) override { return new TTestCacheItem(this, AIndex); }
};

class TTestGridView : public TcxCustomGridView {
    K_CLASS(TTestGridView, TcxCustomGridView)
public:
    explicit TTestGridView(TComponent* AOwner = nullptr) : TcxCustomGridView(AOwner) {}
    // The view's handlers are made from the classes named here and below. The casts in
    // TestController and TestViewInfo rely on these answers, so a subclass that names another
    // class must not use them.
    TcxGridViewHandlerClass GetControllerClass() override { return TTestGridController::ClassRef(); }
    TcxCustomDataControllerClass GetDataControllerClass() override {
        return cxDataControllerClass<TcxDataController>();
    }
    TcxGridViewHandlerClass GetPainterClass() override { return TcxCustomGridPainter::ClassRef(); }
    TcxGridViewHandlerClass GetViewDataClass() override { return TcxCustomGridViewData::ClassRef(); }
    TcxGridViewHandlerClass GetViewInfoClass() override { return TTestGridViewInfo::ClassRef(); }
    TcxGridViewHandlerClass GetViewInfoCacheClass() override { return TTestViewInfoCache::ClassRef(); }
    TTestGridController* TestController() const { return static_cast<TTestGridController*>(GetController()); }
    TTestGridViewInfo* TestViewInfo() const { return static_cast<TTestGridViewInfo*>(GetViewInfo()); }
};

// A grid on the test form with NLevels top levels, each with a view.
class TGridTest : public TControlTest {
protected:
    void SetUp() override {
        TControlTest::SetUp();
        // Cleared before the grid exists, so a test's log starts with its own grid.
        GridLog().clear();
        // The form is the owner, so the fixture does not delete the grid.
        Grid = cxCreateGridComponent<TcxGrid>(Form);
        Grid->SetName("Grid1");
        Grid->SetParent(Form);
    }
    void TearDown() override {
        // Lines logged while the base tears the form down come after this and are removed by the
        // next SetUp.
        GridLog().clear();
        TControlTest::TearDown();
    }
    TcxGridLevel* AddLevel(const AnsiString& AViewName, TcxGridLevel* AParent = nullptr) {
        // Without a parent the level goes directly below the grid's root, and an empty view name
        // leaves it without a view.
        auto* Level = new TcxGridLevel(Form);
        (AParent ? AParent : Grid->GetRootLevel())->AddChild(Level);
        if (!AViewName.empty()) {
            auto* View = cxCreateGridComponent<TTestGridView>(Form);
            // The name is what identifies the view in the log, as in "View1.ViewFocusGained".
            View->SetName(AViewName);
            Level->SetGridView(View);
        }
        return Level;
    }
    // An unchecked cast: fit only for levels whose view was made by AddLevel.
    static TTestGridView* ViewOf(TcxGridLevel* ALevel) { return static_cast<TTestGridView*>(ALevel->GetGridView()); }
    TcxGrid* Grid = nullptr;
};
