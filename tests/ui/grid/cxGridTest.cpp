// The grid control and its level tree: creation state, focus, renaming,
// drag opening and the navigator forwarding; the standard control
// properties and events it publishes, through a form stream, each doing
// what it does on any control.
#include "GridTestSupport.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPopupMenuSource.h"
#include "ui/foundation/cxStyles.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxNavigator.h"
#include "ui/grid/cxNavigatorControlNotifier.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST_F(TGridTest, ANewGridHasItsRootAndDefaults) {
    auto* Fresh = cxCreateGridComponent<TcxGrid>(nullptr);
    EXPECT_EQ(Fresh->GetWidth(), 250);
    EXPECT_EQ(Fresh->GetHeight(), 200);
    ASSERT_NE(Fresh->GetRootLevel(), nullptr);
    TcxGridLevelOptions* Root = Fresh->GetRootLevelOptions();
    EXPECT_EQ(Root->GetDetailFrameWidth(), 0);
    EXPECT_EQ(Root->GetDetailTabsPosition(), dtpNone);
    EXPECT_EQ(Root->GetDetailFrameColor(), static_cast<TColor>(0x20000000));
    EXPECT_FALSE(Root->IsDetailFrameWidthStored());
    Root->SetDetailFrameWidth(1);
    EXPECT_TRUE(Root->IsDetailFrameWidthStored());
    EXPECT_EQ(Fresh->GetActiveLevel(), nullptr);
    EXPECT_EQ(Fresh->GetFocusedView(), nullptr);
    EXPECT_TRUE(Fresh->GetDragOpening());
    EXPECT_EQ(Fresh->GetDragOpeningWaitTime(), 500);
    EXPECT_TRUE(Fresh->GetGridTabStop());
    EXPECT_EQ(Fresh->GetBorderStyle(), cxcbsDefault);
    Fresh->SetDragOpeningWaitTime(-5);
    EXPECT_EQ(Fresh->GetDragOpeningWaitTime(), 0);
    // An ordinary level's options and what of them is stored.
    TcxGridLevel Level;
    EXPECT_EQ(Level.GetOptions()->GetDetailFrameWidth(), 1);
    EXPECT_FALSE(Level.GetOptions()->IsDetailFrameWidthStored());
    EXPECT_FALSE(Level.GetOptions()->IsDetailFrameColorStored());
    EXPECT_FALSE(Level.GetOptions()->IsDetailTabsPositionStored());
    Level.GetOptions()->SetDetailFrameWidth(-4);
    EXPECT_EQ(Level.GetOptions()->GetDetailFrameWidth(), 0);
    Fresh->Free();
}

TEST_F(TGridTest, ALoadingGridCollectsItsLayoutIntoOneChangeAtTheEnd) {
    Grid->SetComponentStateFlag(csLoading, true);
    std::vector<TcxCustomGridView*> Layouts;
    int Tabs = 0;
    Grid->OnLayoutChanged = [&](TcxCustomGrid*, TcxCustomGridView* AView) { Layouts.push_back(AView); };
    Grid->OnActiveTabChanged = [&](TcxCustomGrid*, TcxGridLevel*) { ++Tabs; };
    TcxGridLevel* A = AddLevel("ViewA");
    // The form's reader loads the views as well; they refuse changes meanwhile.
    ViewOf(A)->SetComponentStateFlag(csLoading, true);
    Grid->LayoutChanged();
    Grid->SizeChanged();
    EXPECT_EQ(Grid->GetActiveLevel(), A);
    EXPECT_TRUE(Layouts.empty());
    EXPECT_EQ(Tabs, 0);
    Grid->Loaded();
    EXPECT_FALSE(Grid->IsLoading());
    EXPECT_EQ(Layouts, std::vector<TcxCustomGridView*>{nullptr});
    EXPECT_EQ(Grid->GetUpdateLockCount(), 0);
    ViewOf(A)->SetComponentStateFlag(csLoading, false);
}

TEST_F(TGridTest, FocusIsRefusedForViewsThatCannotBeShown) {
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* Hidden = AddLevel("ViewH");
    TcxGridLevel* Detail = AddLevel("ViewP", A);
    EXPECT_EQ(Grid->GetFocusedView(), ViewOf(A));
    EXPECT_TRUE(ViewOf(Detail)->IsPattern());
    Hidden->SetVisible(false);
    int Events = 0;
    Grid->OnFocusedViewChanged = [&](TcxCustomGrid*, TcxCustomGridView*, TcxCustomGridView*) { ++Events; };
    for (TcxGridLevel* Level : {Detail, Hidden}) {
        GridLog().clear();
        Grid->SetFocusedView(ViewOf(Level));
        EXPECT_EQ(Grid->GetFocusedView(), ViewOf(A));
        EXPECT_TRUE(GridLog().empty());
    }
    EXPECT_EQ(Events, 0);
}

TEST_F(TGridTest, AnUnfocusThatRaisesKeepsTheFocusedView) {
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* B = AddLevel("ViewB");
    ASSERT_EQ(Grid->GetFocusedView(), ViewOf(A));
    ViewOf(A)->TestController()->FailFocusLost = true;
    EXPECT_THROW(Grid->SetFocusedView(ViewOf(B)), Exception);
    EXPECT_EQ(Grid->GetFocusedView(), ViewOf(A));
    ViewOf(A)->TestController()->FailFocusLost = false;
}

TEST_F(TGridTest, UnfocusingTheOnlyFocusableViewFocusesItAgain) {
    TcxGridLevel* A = AddLevel("ViewA");
    ASSERT_EQ(Grid->GetFocusedView(), ViewOf(A));
    std::vector<std::pair<TcxCustomGridView*, TcxCustomGridView*>> Events;
    Grid->OnFocusedViewChanged = [&](TcxCustomGrid*, TcxCustomGridView* APrev, TcxCustomGridView* ANew) {
        Events.emplace_back(APrev, ANew);
    };
    GridLog().clear();
    ViewOf(A)->SetFocused(false);
    EXPECT_EQ(Grid->GetFocusedView(), ViewOf(A));
    EXPECT_EQ(GridLog(), (std::vector<std::string>{"ViewA.BeforeViewFocusLost", "ViewA.ViewFocusLost",
                                                   "ViewA.ViewFocusGained"}));
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].first, ViewOf(A));
    EXPECT_EQ(Events[0].second, ViewOf(A));
}

TEST_F(TGridTest, FocusLeavesThroughBeforeViewFocusLostFirst) {
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* B = AddLevel("ViewB");
    ASSERT_EQ(Grid->GetFocusedView(), ViewOf(A));
    GridLog().clear();
    ViewOf(B)->SetFocused(true);
    ASSERT_GE(GridLog().size(), 3u);
    EXPECT_EQ(GridLog()[0], "ViewA.BeforeViewFocusLost");
    EXPECT_EQ(GridLog()[1], "ViewA.ViewFocusLost");
    EXPECT_EQ(GridLog()[2], "ViewB.ViewFocusGained");
    EXPECT_EQ(Grid->GetActiveLevel(), B);
}

TEST_F(TGridTest, RenamingTheGridRenamesItsOwnSubComponents) {
    auto* Named = cxCreateGridComponent<TTestGridView>(Form);
    Named->SetName("Grid1View1");
    TComponent Stranger(nullptr);
    auto* Foreign = cxCreateGridComponent<TTestGridView>(&Stranger);
    Foreign->SetName("Grid1View9");
    auto* Colliding = cxCreateGridComponent<TTestGridView>(Form);
    Colliding->SetName("Grid1View2");
    TComponent Taken(Form);
    Taken.SetName("GridAView2");
    auto* Level = new TcxGridLevel(Form);
    Level->SetName("Grid1Level1");
    Grid->GetRootLevel()->AddChild(Level);
    for (TcxCustomGridView* View : std::vector<TcxCustomGridView*>{Named, Foreign, Colliding})
        Grid->AddChildComponent(View);

    EXPECT_NO_THROW(Grid->SetName("GridA"));
    const std::vector<std::pair<TComponent*, const char*>> Expected = {
        {Named, "GridAView1"}, {Foreign, "Grid1View9"}, {Colliding, "Grid1View2"},
        {Level, "GridALevel1"}};
    for (const auto& [Component, Name] : Expected) EXPECT_EQ(Component->GetName(), Name);
    Foreign->Free();

    // A view named exactly as the grid was (possible only without an owner).
    auto* Lone = cxCreateGridComponent<TcxGrid>(nullptr);
    Lone->SetName("Grid1");
    auto* Exact = cxCreateGridComponent<TTestGridView>(nullptr);
    Exact->SetName("Grid1");
    auto* Prefixed = cxCreateGridComponent<TTestGridView>(nullptr);
    Prefixed->SetName("Grid1View1");
    Lone->AddChildComponent(Exact);
    Lone->AddChildComponent(Prefixed);
    Lone->SetName("GridA");
    EXPECT_EQ(Exact->GetName(), "Grid1");
    EXPECT_EQ(Prefixed->GetName(), "GridAView1");
    Lone->Free();
}

TEST_F(TGridTest, LevelsHideShowAndPassTheirViews) {
    TcxGridLevel* A = AddLevel("ViewA");
    EXPECT_EQ(Grid->GetActiveLevel(), A);
    A->SetVisible(false);
    EXPECT_EQ(Grid->GetActiveLevel(), nullptr);
    EXPECT_EQ(Grid->GetFocusedView(), nullptr);
    A->SetVisible(true);
    EXPECT_EQ(Grid->GetActiveLevel(), A);

    TcxGridLevel* B = AddLevel("");
    TcxCustomGridView* View = A->GetGridView();
    ASSERT_EQ(Grid->GetFocusedView(), View);
    B->SetGridView(View);
    EXPECT_EQ(A->GetGridView(), nullptr);
    EXPECT_EQ(View->GetLevel(), B);
    EXPECT_EQ(Grid->GetFocusedView(), View);
    EXPECT_EQ(Grid->GetActiveLevel(), B);
    B->SetGridView(nullptr);
    EXPECT_NE(Grid->GetFocusedView(), View);
    View->Free();
}

TEST_F(TGridTest, HidingTheActiveLevelActivatesTheNext) {
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* B = AddLevel("ViewB");
    A->SetVisible(false);
    EXPECT_EQ(Grid->GetActiveLevel(), B);
    B->SetVisible(false);
    EXPECT_EQ(Grid->GetActiveLevel(), nullptr);
}

TEST_F(TGridTest, DetailHeightIsCutToTheMaximum) {
    TcxGridLevel Level;
    struct Case {
        Integer Max, Height, Expected;
    };
    for (const Case& C : {Case{0, 400, 400}, Case{150, 400, 150}, Case{150, 100, 100}, Case{0, -3, 0},
                          Case{150, -3, 0}}) {
        Level.SetMaxDetailHeight(C.Max);
        Integer Height = C.Height;
        Level.CheckDetailHeight(Height);
        EXPECT_EQ(Height, C.Expected) << C.Max << " " << C.Height;
    }
    Level.SetMaxDetailHeight(-3);
    EXPECT_EQ(Level.GetMaxDetailHeight(), 0);
}

TEST_F(TGridTest, AHandlerAnsweringNoViewGivesNoDetail) {
    TcxGridLevel* Master = AddLevel("ViewM");
    TcxGridLevel* Detail = AddLevel("ViewD", Master);
    Detail->OnGetGridView = [](TcxGridLevel*, TcxCustomGridRecord*, TcxCustomGridView*& AView) { AView = nullptr; };
    EXPECT_EQ(Detail->CreateDetailView(Detail->GetDataRelation(), 0), nullptr);
    Detail->OnGetGridView = nullptr;
    Detail->SetVisible(false);
    EXPECT_EQ(Detail->CreateDetailView(Detail->GetDataRelation(), 0), nullptr);
}

TEST_F(TGridTest, ADetailLevelMakesAClonePerMasterRecord) {
    TcxGridLevel* Master = AddLevel("ViewM");
    TcxGridLevel* Detail = AddLevel("ViewD", Master);
    ViewOf(Master)->GetDataController()->SetRecordCount(2);
    TcxCustomGridView* Pattern = ViewOf(Detail);
    Pattern->GetOptionsView()->SetScrollBars(ssVertical);
    int Clicks = 0;
    Pattern->SetOnDblClick(TNotifyEvent([&](TObject*) { ++Clicks; }));
    const Integer Changes = Grid->GetChangeCount();
    TcxCustomGridView* Clone = Detail->CreateDetailView(Detail->GetDataRelation(), 1);
    ASSERT_NE(Clone, nullptr);
    EXPECT_NE(Clone, Pattern);
    EXPECT_EQ(Clone->ClassType(), Pattern->ClassType());
    EXPECT_EQ(Clone->Owner(), Grid->Owner());
    EXPECT_EQ(Clone->GetControl(), Grid);
    EXPECT_EQ(Clone->GetLevel(), Detail);
    EXPECT_EQ(Clone->GetPatternGridView(), Pattern);
    ASSERT_EQ(Pattern->GetCloneCount(), 1);
    EXPECT_EQ(Pattern->GetClone(0), Clone);
    EXPECT_TRUE(Clone->IsDetail());
    EXPECT_EQ(Clone->GetMasterGridView(), ViewOf(Master));
    EXPECT_EQ(Clone->GetMasterRecordIndex(), 1);
    EXPECT_EQ(Clone->GetOptionsView()->GetScrollBars(), ssVertical);
    Clone->GetOnDblClick()(Clone);
    EXPECT_EQ(Clicks, 1);
    // What setting up the clone asked for was cancelled, not queued.
    EXPECT_EQ(Grid->GetChangeCount(), Changes);
    EXPECT_EQ(Grid->GetUpdateLockCount(), 0);
    Clone->Free();
    EXPECT_EQ(Pattern->GetCloneCount(), 0);
}

TEST_F(TGridTest, FreeingTheFocusedViewMovesTheFocusFirst) {
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* B = AddLevel("ViewB");
    std::vector<TcxGridLevel*> Tabs;
    Grid->OnActiveTabChanged = [&](TcxCustomGrid*, TcxGridLevel* L) { Tabs.push_back(L); };
    ASSERT_EQ(Grid->GetFocusedView(), ViewOf(A));
    GridLog().clear();
    ViewOf(A)->Free();
    EXPECT_EQ(Grid->GetFocusedView(), ViewOf(B));
    EXPECT_EQ(Grid->GetActiveLevel(), B);
    EXPECT_EQ(Tabs, std::vector<TcxGridLevel*>{B});
    ASSERT_GE(GridLog().size(), 2u);
    EXPECT_EQ(GridLog()[1], "ViewA.ViewFocusLost");
    EXPECT_EQ(GridLog().back(), "ViewB.ViewFocusGained");
    EXPECT_EQ(A->GetGridView(), nullptr);
}

// A view that is its own record navigator.
class TNavigatorView : public TTestGridView, public IcxNavigator {
    K_CLASS(TNavigatorView, TTestGridView)
public:
    explicit TNavigatorView(TComponent* AOwner = nullptr) : TTestGridView(AOwner) {}
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    bool CanDelete() override { return true; }
    bool CanEdit() override { return true; }
    bool CanInsert() override { return true; }
    bool IsBof() override { return true; }
    bool IsBookmarkAvailable() override { return true; }
    bool IsEditing() override { return true; }
    bool IsEof() override { return true; }
    void ClearBookmark() override { GridLog().push_back("ClearBookmark"); }
    void DoAction(int AButtonIndex) override { GridLog().push_back("DoAction " + std::to_string(AButtonIndex)); }
    TcxNavigatorControlNotifier* GetNotifier() override { return nullptr; }
    bool IsActive() override { return false; }
};

TEST_F(TGridTest, TheNavigatorGoesToTheFocusedView) {
    IcxNavigator* Navigator = Grid;
    using Query = bool (IcxNavigator::*)();
    const std::vector<Query> Queries = {&IcxNavigator::CanDelete, &IcxNavigator::CanEdit, &IcxNavigator::CanInsert,
                                        &IcxNavigator::IsBof,     &IcxNavigator::IsBookmarkAvailable,
                                        &IcxNavigator::IsEditing, &IcxNavigator::IsEof};
    for (Query Q : Queries) EXPECT_FALSE((Navigator->*Q)());
    EXPECT_TRUE(Navigator->IsActive());
    EXPECT_EQ(Navigator->GetNotifier(), Grid->GetNavigatorNotifier());
    Navigator->DoAction(3);
    Navigator->ClearBookmark();
    EXPECT_TRUE(GridLog().empty());

    auto* View = cxCreateGridComponent<TNavigatorView>(Form);
    View->SetName("NavView");
    auto* Level = new TcxGridLevel(Form);
    Grid->GetRootLevel()->AddChild(Level);
    Level->SetGridView(View);
    ASSERT_EQ(Grid->GetFocusedView(), View);
    GridLog().clear();
    for (Query Q : Queries) EXPECT_TRUE((Navigator->*Q)());
    EXPECT_TRUE(Navigator->IsActive());
    Navigator->DoAction(3);
    Navigator->ClearBookmark();
    EXPECT_EQ(GridLog(), (std::vector<std::string>{"DoAction 3", "ClearBookmark"}));
}

// A grid whose view info answers detail tabs: x < 50 over the first level,
// x < 100 over the second, x < 150 over the third.
class TTabGridViewInfo : public TcxGridViewInfo {
    K_CLASS(TTabGridViewInfo, TcxGridViewInfo)
public:
    explicit TTabGridViewInfo(TcxCustomGrid* AGrid) : TcxGridViewInfo(AGrid) {}
    TcxCustomGridHitTest* GetHitTest(TPoint P) override {
        const Integer Index = P.X / 50;
        TcxGridLevel* Root = GetControl()->GetRootLevel();
        if (P.X < 0 || Index >= Root->GetCount()) return TcxGridViewInfo::GetHitTest(P);
        auto* Tab = cxGridHitTest<TcxGridDetailsSiteTabHitTest>(P);
        Tab->Level = Root->GetItem(Index);
        return Tab;
    }
};

class TTabGrid : public TcxGrid {
    K_CLASS(TTabGrid, TcxGrid)
public:
    explicit TTabGrid(TComponent* AOwner = nullptr) : TcxGrid(AOwner) {}
    const TcxGridHandlerMeta* GetViewInfoClass() override { return TTabGridViewInfo::ClassRef(); }
};

TEST_F(TGridTest, ADragWaitingOverATabOpensIt) {
    Grid->Free();
    Grid = cxCreateGridComponent<TTabGrid>(Form);
    Grid->SetParent(Form);
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* B = AddLevel("ViewB");
    TcxGridLevel* C = AddLevel("ViewC");
    TcxGridController* Controller = Grid->GetController();
    bool Accept = false;
    auto Over = [&](int X, TDragState State = dsDragMove) { Controller->DragOver(nullptr, X, 10, State, Accept); };
    ASSERT_EQ(Grid->GetActiveLevel(), A);

    // The same tab keeps one wait going.
    Over(60);
    Advance(300);
    Over(70);
    EXPECT_EQ(Grid->GetActiveLevel(), A);
    Advance(250);
    EXPECT_EQ(Grid->GetActiveLevel(), B);
    EXPECT_EQ(Controller->GetDragOpenTimer(), nullptr);

    // Another tab restarts it.
    Over(10);
    Advance(300);
    Over(120);
    Advance(300);
    EXPECT_EQ(Grid->GetActiveLevel(), B);
    Advance(250);
    EXPECT_EQ(Grid->GetActiveLevel(), C);

    // Leaving the grid, or the tab area, stops it.
    Over(60);
    Over(60, dsDragLeave);
    EXPECT_EQ(Controller->GetDragOpenTimer(), nullptr);
    Over(60);
    Over(400);
    EXPECT_EQ(Controller->GetDragOpenTimer(), nullptr);
    Advance(1000);
    EXPECT_EQ(Grid->GetActiveLevel(), C);

    // With no waiting time the next timer tick opens the tab.
    Grid->SetDragOpeningWaitTime(-5);
    Over(10);
    Advance(10);
    EXPECT_EQ(Grid->GetActiveLevel(), A);
    // Drag opening off: nothing waits.
    Grid->SetDragOpening(false);
    Over(60);
    EXPECT_EQ(Controller->GetDragOpenTimer(), nullptr);
}

TEST_F(TGridTest, ADragWaitOverATabThatIsFreedOpensNothing) {
    Grid->Free();
    Grid = cxCreateGridComponent<TTabGrid>(Form);
    Grid->SetParent(Form);
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* B = AddLevel("ViewB");
    bool Accept = false;
    Grid->GetController()->DragOver(nullptr, 60, 10, dsDragMove, Accept);
    ASSERT_NE(Grid->GetController()->GetDragOpenTimer(), nullptr);
    B->Free();
    EXPECT_EQ(Grid->GetController()->GetDragOpenTimer(), nullptr);
    Advance(600);
    EXPECT_EQ(Grid->GetActiveLevel(), A);
}

// At design time a press with the left button over a detail tab is the
// grid's (it switches the tab); elsewhere, or without the button, not.
TEST_F(TGridTest, TheDesignerLeavesAPressOnADetailTabToTheGrid) {
    Grid->Free();
    Grid = cxCreateGridComponent<TTabGrid>(Form);
    Grid->SetParent(Form);
    AddLevel("ViewA");
    AddLevel("ViewB");
    struct TCase {
        const char* Name;
        int X;
        TShiftState Shift;
        bool Grids;
    };
    const TCase Cases[] = {
        {"left button over a tab", 60, TShiftState{ssLeft}, true},
        {"no button over a tab", 60, TShiftState{}, false},
        {"right button over a tab", 60, TShiftState{ssRight}, false},
        {"left button past the tabs", 160, TShiftState{ssLeft}, false},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Grid->GetDesignHitTest(C.X, 10, C.Shift), C.Grids) << C.Name;
}

TEST_F(TGridTest, ChangingTabStopReachesTheFocusedViewsSite) {
    TcxGridLevel* A = AddLevel("ViewA");
    Grid->SetGridTabStop(true);
    EXPECT_TRUE(ViewOf(A)->GetSite()->GetTabStop());
    Grid->SetGridTabStop(false);
    EXPECT_FALSE(ViewOf(A)->GetSite()->GetTabStop());
}

// The painter fills the client bounds only; the border around them is the
// control's, drawn by the grid too, so that a grid shown over another
// picture (a page switched to) shows its frame and not what was there.
TEST_F(TGridTest, TheGridDrawsItsBorderAroundWhatItsPainterFills) {
    Grid->SetBounds(10, 10, 200, 120);
    Form->Show();
    PumpMessages();
    ASSERT_GT(Grid->GetBorderSize(), 0);
    const HWND H = Grid->GetHandle();
    // Every painter starts its frame with the shadow colour at the top and
    // the left.
    const COLORREF Shadow = ColorToRGB(clBtnShadow);
    EXPECT_EQ(GetWindowPixel(H, 100, 0), Shadow);
    EXPECT_EQ(GetWindowPixel(H, 0, 60), Shadow);
    EXPECT_EQ(GetWindowPixel(H, 100, 60), ColorToRGB(Grid->GetColor())) << "the client bounds, filled";
}

// A level stands under one parent at a time: added under a second one while
// still under the first, both would list it and free it.
TEST_F(TGridTest, ALevelAddedUnderASecondParentStopsTheCheckedBuild) {
#if defined(KELDRO_CHECKED)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* B = AddLevel("ViewB");
    TcxGridLevel* Child = AddLevel("", A);
    ASSERT_EQ(Child->GetParent(), A);
    const char* Message = "invariant failed: ALevel->FParent == nullptr && ALevel != this";
    EXPECT_DEATH(B->AddChild(Child), Message);
    EXPECT_DEATH(Grid->GetRootLevel()->AddChild(A), Message);
    EXPECT_DEATH(B->AddChild(B), Message);
#else
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}

} // namespace

namespace {

// Handlers a form would bind to the grid's events.
struct TGridHandlers : TObject {
    void ActiveTabChanged(TcxCustomGrid*, TcxGridLevel*) {}
    void FocusedViewChanged(TcxCustomGrid*, TcxCustomGridView*, TcxCustomGridView*) {}
    void LayoutChanged(TcxCustomGrid*, TcxCustomGridView*) {}
    void MouseEnter(TObject*, TControl*) {}
    void MouseLeave(TObject*, TControl*) {}
};

// A form stores the grid's look and feel and its five own events with it:
// each property reads and writes the grid's own.
TEST_F(TGridTest, LookAndFeelAndTheGridsEventsArePublished) {
    TGridHandlers H;
    Grid->OnActiveTabChanged = TcxGridActiveTabChangedEvent(&H, &TGridHandlers::ActiveTabChanged);
    Grid->OnFocusedViewChanged = TcxGridFocusedViewChangedEvent(&H, &TGridHandlers::FocusedViewChanged);
    Grid->OnLayoutChanged = TcxGridLayoutChangedEvent(&H, &TGridHandlers::LayoutChanged);
    Grid->OnMouseEnter = TcxControlMouseEvent(&H, &TGridHandlers::MouseEnter);
    Grid->OnMouseLeave = TcxControlMouseEvent(&H, &TGridHandlers::MouseLeave);
    for (const char* Name :
         {"OnActiveTabChanged", "OnFocusedViewChanged", "OnLayoutChanged", "OnMouseEnter", "OnMouseLeave"}) {
        SCOPED_TRACE(Name);
        PPropInfo Info = GetPropInfo(Grid, Name);
        ASSERT_NE(Info, nullptr);
        EXPECT_EQ(Info->PropType->Kind, tkMethod);
        EXPECT_EQ(GetMethodProp(Grid, Info).Data, static_cast<void*>(&H));
        SetMethodProp(Grid, Info, TMethod{});
        EXPECT_EQ(GetMethodProp(Grid, Info).Data, nullptr) << "cleared through the property";
    }
    EXPECT_FALSE(Grid->OnLayoutChanged.Assigned());
    EXPECT_FALSE(Grid->OnMouseLeave.Assigned());

    PPropInfo LookAndFeel = GetPropInfo(Grid, "LookAndFeel");
    ASSERT_NE(LookAndFeel, nullptr);
    EXPECT_EQ(GetObjectProp(Grid, LookAndFeel), Grid->GetLookAndFeel());
    TcxLookAndFeel Flat(nullptr);
    Flat.SetKind(lfFlat);
    ASSERT_NE(Grid->GetLookAndFeel()->GetKind(), lfFlat);
    SetObjectProp(Grid, LookAndFeel, &Flat);
    EXPECT_EQ(Grid->GetLookAndFeel()->GetKind(), lfFlat) << "written into the grid's own";
}

} // namespace

namespace {

// A menu a grid's PopupMenu may name: it notes where it was asked to open.
class TGridMenuSource : public TComponent, public IcxPopupMenuSource {
    K_CLASS(TGridMenuSource, TComponent)
public:
    using TComponent::TComponent;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void Popup(int X, int Y) override { Points.push_back(TPoint{X, Y}); }
    std::vector<TPoint> Points;
};
const bool MenuSourceRegistered = (RegisterClass(TGridMenuSource::ClassRef()), true);

// A form whose grid's standard events are bound by name in its stream; the
// handlers write what they hear into Heard.
class TGridEventsForm : public TForm {
    K_CLASS(TGridEventsForm, TForm)
public:
    explicit TGridEventsForm(TComponent* AOwner = nullptr) : TForm(AOwner) {}
    static void Published(TPublisher& P) {
        P.Method("GridContextPopup", &TGridEventsForm::GridContextPopup);
        P.Method("GridDragDrop", &TGridEventsForm::GridDragDrop);
        P.Method("GridDragOver", &TGridEventsForm::GridDragOver);
        P.Method("GridEndDock", &TGridEventsForm::GridEndDock);
        P.Method("GridEndDrag", &TGridEventsForm::GridEndDrag);
        P.Method("GridMouseDown", &TGridEventsForm::GridMouseDown);
        P.Method("GridMouseMove", &TGridEventsForm::GridMouseMove);
        P.Method("GridMouseUp", &TGridEventsForm::GridMouseUp);
        P.Method("GridMouseWheel", &TGridEventsForm::GridMouseWheel);
        P.Method("GridMouseWheelDown", &TGridEventsForm::GridMouseWheelDown);
        P.Method("GridMouseWheelUp", &TGridEventsForm::GridMouseWheelUp);
        P.Method("GridStartDock", &TGridEventsForm::GridStartDock);
        P.Method("GridStartDrag", &TGridEventsForm::GridStartDrag);
    }
    void GridContextPopup(TObject*, TPoint P, bool& Handled) {
        Note("ContextPopup " + Pt(P));
        Handled = Handle;
    }
    void GridDragDrop(TObject*, TObject* Source, int X, int Y) {
        Note("DragDrop " + NameOf(DragSourceControl(Source)) + " " + Pt({X, Y}));
    }
    void GridDragOver(TObject*, TObject* Source, int, int, TDragState State, bool& Accept) {
        Note("DragOver " + NameOf(DragSourceControl(Source)) + " " + std::to_string(State));
        Accept = true;
    }
    void GridEndDock(TObject*, TObject* Target, int, int) { Note("EndDock " + NameOf(Target)); }
    void GridEndDrag(TObject*, TObject* Target, int, int) { Note("EndDrag " + NameOf(Target)); }
    void GridMouseDown(TObject*, TMouseButton B, TShiftState, int X, int Y) {
        Note("MouseDown " + std::to_string(B) + " " + Pt({X, Y}));
    }
    void GridMouseMove(TObject*, TShiftState, int X, int Y) { Note("MouseMove " + Pt({X, Y})); }
    void GridMouseUp(TObject*, TMouseButton B, TShiftState, int X, int Y) {
        Note("MouseUp " + std::to_string(B) + " " + Pt({X, Y}));
    }
    void GridMouseWheel(TObject*, TShiftState, int Delta, TPoint, bool& Handled) {
        Note("MouseWheel " + std::to_string(Delta));
        Handled = Handle;
    }
    void GridMouseWheelDown(TObject*, TShiftState, TPoint, bool& Handled) {
        Note("MouseWheelDown");
        Handled = true;
    }
    void GridMouseWheelUp(TObject*, TShiftState, TPoint, bool& Handled) {
        Note("MouseWheelUp");
        Handled = true;
    }
    void GridStartDock(TObject*) { Note("StartDock"); }
    void GridStartDrag(TObject*) { Note("StartDrag"); }

    std::vector<std::string> Heard;
    // What the handlers that may handle answer.
    bool Handle = false;

private:
    void Note(const std::string& S) {
        // A move repeats itself; once is enough to know it was heard.
        if (Heard.empty() || Heard.back() != S) Heard.push_back(S);
    }
    static std::string Pt(TPoint P) { return std::to_string(P.X) + "," + std::to_string(P.Y); }
    static std::string NameOf(TObject* O) {
        auto* C = dynamic_cast<TComponent*>(O);
        return C ? std::string(C->GetName().c_str()) : std::string(O ? "?" : "nil");
    }
};

// The standard properties with a value other than the default, as a form
// would store them, and the handler each standard event is bound to.
struct TStandardProperty {
    const char* Name;
    Int64 Default; // ordinal properties; the others leave it 0
    Int64 Value;
};
const TStandardProperty OrdinalProperties[] = {
    {"BevelEdges", TBevelEdges{beLeft, beTop, beRight, beBottom}.ToInt(),
     TBevelEdges{beTop, beBottom}.ToInt()},
    {"BevelInner", bvRaised, bvNone},
    {"BevelKind", bkNone, bkFlat},
    {"BevelOuter", bvLowered, bvRaised},
    {"BevelWidth", 1, 3},
    {"BorderWidth", 0, 4},
    {"DragCursor", crDrag, crHandPoint},
    {"DragKind", dkDrag, dkDock},
    {"DragMode", dmManual, dmAutomatic},
};
const char* const StandardEvents[] = {
    "OnContextPopup", "OnDragDrop",  "OnDragOver",  "OnEndDock",    "OnEndDrag",
    "OnMouseDown",    "OnMouseMove", "OnMouseUp",   "OnMouseWheel", "OnMouseWheelDown",
    "OnMouseWheelUp", "OnStartDock", "OnStartDrag",
};

std::string HandlerOf(const char* Event) {
    return std::string("Grid") + (Event + 2);
}

class TGridStandardPropertiesTest : public TControlTest {
protected:
    // A form with a grid named Grid and a menu named Menu, borderless at
    // 100,100, 400 x 300; shown when asked.
    static TGridEventsForm* NewForm() {
        auto* F = new TGridEventsForm(Application);
        F->SetName("GridForm");
        F->SetBorderStyle(bsNone);
        F->SetBounds(100, 100, 400, 300);
        auto* G = cxCreateGridComponent<TcxGrid>(F);
        G->SetName("Grid");
        G->SetParent(F);
        G->SetBounds(10, 10, 200, 120);
        auto* M = new TGridMenuSource(F);
        M->SetName("Menu");
        return F;
    }
    static TcxGrid* GridOf(TForm* F) { return static_cast<TcxGrid*>(F->FindComponent("Grid")); }
    // A press at Start and moves on to each point, all queued before any
    // is handled.
    void PressAndMove(TPoint Start, std::initializer_list<TPoint> Points) {
        TestMouseMove(Start.X, Start.Y);
        TestMouseButton(0, true, Start.X, Start.Y);
        for (const TPoint& P : Points)
            TestMouseMove(P.X, P.Y);
        Pump();
    }
    // What the handlers heard but the moves, which depend on where the
    // mouse was before.
    static std::vector<std::string> HeardBesidesMoves(TGridEventsForm* F) {
        std::vector<std::string> Result;
        for (const std::string& S : F->Heard)
            if (S.rfind("MouseMove", 0) != 0) Result.push_back(S);
        return Result;
    }
    // The form with every standard property of its grid changed and every
    // standard event bound, written to a form stream and read back into a
    // new form, shown.
    TGridEventsForm* StreamedForm() {
        TMemoryStream S;
        {
            std::unique_ptr<TGridEventsForm> Written(NewForm());
            TcxGrid* G = GridOf(Written.get());
            for (const TStandardProperty& P : OrdinalProperties)
                SetOrdProp(G, P.Name, P.Value);
            G->GetConstraints()->SetMinWidth(120);
            G->GetConstraints()->SetMaxWidth(300);
            G->GetFont()->SetSize(17);
            G->GetFont()->SetName("Arial");
            G->SetPopupMenu(Written->FindComponent("Menu"));
            for (const char* E : StandardEvents)
                SetMethodProp(G, E,
                              TMethod{MethodAddress(Written.get(), HandlerOf(E).c_str()), Written.get()});
            WriteComponentToStream(&S, Written.get());
        }
        S.SetPosition(0);
        auto* F = new TGridEventsForm(Application);
        ReadComponentFromStream(&S, F);
        F->AfterConstruction();
        F->Show();
        Pump();
        return F;
    }
};

TEST_F(TGridStandardPropertiesTest, ANewGridHasTheFrameworksDefaultsAndStoresNoneOfThem) {
    std::unique_ptr<TGridEventsForm> F(NewForm());
    TcxGrid* G = GridOf(F.get());
    for (const TStandardProperty& P : OrdinalProperties) {
        SCOPED_TRACE(P.Name);
        PPropInfo Info = GetPropInfo(G, P.Name);
        ASSERT_NE(Info, nullptr);
        EXPECT_EQ(GetOrdProp(G, Info), P.Default);
        EXPECT_EQ(Info->Default, P.Default);
    }
    for (const char* E : StandardEvents) {
        SCOPED_TRACE(E);
        PPropInfo Info = GetPropInfo(G, E);
        ASSERT_NE(Info, nullptr);
        EXPECT_EQ(Info->PropType->Kind, tkMethod);
    }
    for (const char* Name : {"Constraints", "Font", "PopupMenu"}) {
        SCOPED_TRACE(Name);
        PPropInfo Info = GetPropInfo(G, Name);
        ASSERT_NE(Info, nullptr);
        EXPECT_EQ(Info->PropType->Kind, tkClass);
    }
    EXPECT_TRUE(G->GetParentFont());
    EXPECT_EQ(G->GetPopupMenu(), nullptr);
    TMemoryStream S;
    WriteComponentToStream(&S, G);
    const std::string Bytes(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
    for (const char* Name : {"Bevel", "BorderWidth", "Drag", "Font", "PopupMenu", "MinWidth"})
        EXPECT_EQ(Bytes.find(Name), std::string::npos) << Name << " is stored at its default";
}

TEST_F(TGridStandardPropertiesTest, EveryStandardPropertyAndEventGoesThroughAFormStream) {
    std::unique_ptr<TGridEventsForm> F(StreamedForm());
    TcxGrid* G = GridOf(F.get());
    ASSERT_NE(G, nullptr);
    for (const TStandardProperty& P : OrdinalProperties) {
        SCOPED_TRACE(P.Name);
        EXPECT_EQ(GetOrdProp(G, P.Name), P.Value);
    }
    EXPECT_EQ(G->GetConstraints()->GetMinWidth(), 120);
    EXPECT_EQ(G->GetConstraints()->GetMaxWidth(), 300);
    EXPECT_EQ(G->GetFont()->GetSize(), 17);
    EXPECT_EQ(G->GetFont()->GetName(), "Arial");
    EXPECT_FALSE(G->GetParentFont()) << "a font of its own";
    EXPECT_EQ(G->GetPopupMenu(), F->FindComponent("Menu"));
    for (const char* E : StandardEvents) {
        SCOPED_TRACE(E);
        const TMethod M = GetMethodProp(G, E);
        EXPECT_EQ(M.Data, static_cast<void*>(F.get()));
        EXPECT_EQ(M.Code, MethodAddress(F.get(), HandlerOf(E).c_str()));
    }
}

// The streamed frame: a flat bevel, raised and 3 wide, along the top and
// the bottom only, and a band of 4 all round; the grid lays its border and
// its view out in what they leave, and the constraints hold its width.
TEST_F(TGridStandardPropertiesTest, TheFrameAndTheConstraintsShapeTheGrid) {
    std::unique_ptr<TGridEventsForm> F(StreamedForm());
    TcxGrid* G = GridOf(F.get());
    EXPECT_EQ(G->GetClientRect(), (TRect{0, 0, 192, 106}));
    const int B = G->GetBorderSize();
    EXPECT_EQ(G->GetClientBounds(), (TRect{B, B, 192 - B, 106 - B}));
    auto Window = [&](int X, int Y) { return GetWindowPixel(F->GetHandle(), 10 + X, 10 + Y); };
    const COLORREF Shadow = GetSysColor(COLOR_BTNSHADOW), Face = GetSysColor(COLOR_BTNFACE),
                   Band = ColorToRGB(G->GetColor());
    const struct {
        int X, Y;
        COLORREF Expected;
        const char* What;
    } Pixels[] = {
        {100, 0, Shadow, "the bevel's flat line at the top"},
        {100, 1, Face, "the rest of the cut"},
        {100, 3, Band, "the band under the bevel"},
        {100, 6, Band, "the band's last row"},
        {100, 7, Shadow, "the grid's own border, inside"},
        {0, 60, Band, "no bevel at the left: the band"},
        {4, 60, Shadow, "the grid's own border at the left"},
        {100, 119, Shadow, "the bevel's flat line at the bottom"},
    };
    for (const auto& P : Pixels)
        EXPECT_EQ(Window(P.X, P.Y), P.Expected) << P.What;
    // A view takes the client bounds the frame leaves.
    auto* Level = new TcxGridLevel(F.get());
    G->GetRootLevel()->AddChild(Level);
    auto* View = cxCreateGridComponent<TTestGridView>(F.get());
    Level->SetGridView(View);
    Pump();
    ASSERT_NE(View->GetSite(), nullptr);
    EXPECT_EQ(View->GetSite()->GetBoundsRect(), G->GetClientBounds());
    struct TWidth {
        int Asked, Got;
    };
    for (const TWidth W : {TWidth{400, 300}, TWidth{50, 120}, TWidth{250, 250}}) {
        G->SetWidth(W.Asked);
        EXPECT_EQ(G->GetWidth(), W.Got) << W.Asked;
    }
}

// The views draw in the grid's font, and a change of it lays them out again.
TEST_F(TGridStandardPropertiesTest, TheGridsFontIsItsViewsFont) {
    std::unique_ptr<TGridEventsForm> F(StreamedForm());
    TcxGrid* G = GridOf(F.get());
    auto* Level = new TcxGridLevel(F.get());
    G->GetRootLevel()->AddChild(Level);
    auto* View = cxCreateGridComponent<TTestGridView>(F.get());
    Level->SetGridView(View);
    Pump();
    TcxStyleViewParams Params;
    View->GetStyles()->GetViewParams(0, nullptr, nullptr, Params);
    ASSERT_NE(Params.Font, nullptr);
    EXPECT_EQ(Params.Font->GetSize(), 17);
    EXPECT_EQ(Params.Font->GetName(), "Arial");
    auto* Info = static_cast<TTestGridViewInfo*>(View->GetViewInfo());
    const int Before = Info->CalculateCount;
    G->GetFont()->SetSize(9);
    Pump();
    EXPECT_GT(Info->CalculateCount, Before);
    // Following the parent's font again takes the form's.
    F->GetFont()->SetSize(12);
    G->SetParentFont(true);
    EXPECT_EQ(G->GetFont()->GetSize(), 12);
}

// Presses, moves and releases on the grid's window, and the wheel while it
// has the focus, reach the handlers bound in the stream.
TEST_F(TGridStandardPropertiesTest, MouseAndWheelEventsReachTheBoundHandlers) {
    std::unique_ptr<TGridEventsForm> F(StreamedForm());
    TcxGrid* G = GridOf(F.get());
    G->SetDragMode(dmManual);
    Press(G, 50, 40);
    MoveTo(G, 60, 45);
    Release(G, 60, 45);
    EXPECT_EQ(F->Heard, (std::vector<std::string>{"MouseMove 50,40", "MouseDown 0 50,40", "MouseMove 60,45",
                                                  "MouseUp 0 60,45"}));
    ASSERT_TRUE(G->Focused());
    struct TCase {
        int Delta;
        bool Handled;
        std::vector<std::string> Heard;
    };
    const TCase Cases[] = {
        {-120, false, {"MouseWheel -120", "MouseWheelDown"}},
        {120, false, {"MouseWheel 120", "MouseWheelUp"}},
        {-120, true, {"MouseWheel -120"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Delta) + (C.Handled ? " handled" : ""));
        F->Heard.clear();
        F->Handle = C.Handled;
        const TPoint P = At(G, 60, 45);
        TestMouseWheel(C.Delta, P.X, P.Y);
        Pump();
        EXPECT_EQ(F->Heard, C.Heard);
    }
}

// A right click asks OnContextPopup first, then opens the grid's menu where
// the mouse is, unless the handler took the request.
TEST_F(TGridStandardPropertiesTest, ARightClickAsksOnContextPopupThenOpensThePopupMenu) {
    std::unique_ptr<TGridEventsForm> F(StreamedForm());
    TcxGrid* G = GridOf(F.get());
    G->SetDragMode(dmManual);
    auto* Menu = static_cast<TGridMenuSource*>(F->FindComponent("Menu"));
    for (bool Handled : {false, true}) {
        SCOPED_TRACE(Handled);
        F->Handle = Handled;
        F->Heard.clear();
        Menu->Points.clear();
        Click(G, 30, 20, 1);
        const std::vector<std::string> Expected{"MouseDown 1 30,20", "ContextPopup 30,20", "MouseUp 1 30,20"};
        EXPECT_EQ(HeardBesidesMoves(F.get()), Expected);
        EXPECT_EQ(Menu->Points, Handled ? std::vector<TPoint>{} : std::vector<TPoint>{At(G, 30, 20)});
    }
}

// With DragMode automatic a press on the grid drags it: OnStartDrag, the
// DragCursor over a target that takes the drop, OnEndDrag with that target.
// Dragged onto, the grid hears OnDragOver and OnDragDrop.
TEST_F(TGridStandardPropertiesTest, TheGridDragsAndIsDraggedOnto) {
    std::unique_ptr<TGridEventsForm> F(StreamedForm());
    TcxGrid* G = GridOf(F.get());
    G->SetDragKind(dkDrag);
    auto* Other = new TPanel(F.get());
    Other->SetName("Other");
    Other->SetParent(F.get());
    Other->SetBounds(250, 10, 100, 100);
    int Dropped = 0;
    Other->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; };
    Other->OnDragDrop = [&](TObject*, TObject*, int, int) { ++Dropped; };
    Pump();
    // The grid tells a drag from a click in a loop of its own: the moves
    // are queued with the press.
    PressAndMove(At(G, 50, 40), {At(G, 70, 40), At(Other, 50, 50)});
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crHandPoint)) << "the grid's DragCursor";
    Release(Other, 50, 50);
    EXPECT_EQ(Dropped, 1);
    // A press on the grid is its own before the framework's drag begins.
    EXPECT_EQ(HeardBesidesMoves(F.get()),
              (std::vector<std::string>{"MouseDown 0 50,40", "StartDrag", "EndDrag Other"}));
    // The other way round.
    F->Heard.clear();
    G->SetDragMode(dmManual);
    Other->SetDragMode(dmAutomatic);
    Press(Other, 50, 50);
    MoveTo(Other, 70, 50);
    MoveTo(G, 40, 30);
    MoveTo(G, 41, 30);
    Release(G, 41, 30);
    EXPECT_EQ(
        HeardBesidesMoves(F.get()),
        (std::vector<std::string>{"DragOver Other " + std::to_string(dsDragEnter),
                                  "DragOver Other " + std::to_string(dsDragMove),
                                  "DragOver Other " + std::to_string(dsDragLeave),
                                  "DragOver Other " + std::to_string(dsDragMove), "DragDrop Other 41,30"}));
}

// With DragKind dkDock the same press docks the grid into a dock site:
// OnStartDock, then OnEndDock with the site.
TEST_F(TGridStandardPropertiesTest, TheGridDocksIntoASite) {
    std::unique_ptr<TGridEventsForm> F(StreamedForm());
    TcxGrid* G = GridOf(F.get());
    auto* Site = new TPanel(F.get());
    Site->SetName("Site");
    Site->SetParent(F.get());
    Site->SetBounds(220, 10, 170, 280);
    Site->SetDockSite(true);
    Pump();
    PressAndMove(At(G, 50, 40), {At(G, 70, 40), At(Site, 50, 50)});
    Release(Site, 50, 50);
    EXPECT_EQ(HeardBesidesMoves(F.get()),
              (std::vector<std::string>{"MouseDown 0 50,40", "StartDock", "EndDock Site"}));
    EXPECT_EQ(G->GetParent(), Site);
    EXPECT_EQ(G->GetHostDockSite(), Site);
}

// A form writes the grid's views and top levels with it (deeper levels go
// with their parents); read back, the levels stand under the root in their
// order, a nested one under its parent, and every view is the grid's again
// and shown by its level.
TEST_F(TGridStandardPropertiesTest, AGridsLevelsAndViewsGoThroughAFormStream) {
    TMemoryStream S;
    {
        std::unique_ptr<TGridEventsForm> Written(NewForm());
        TcxGrid* G = GridOf(Written.get());
        auto AddLevel = [&](const char* Name, TcxGridLevel* Parent) {
            auto* L = new TcxGridLevel(Written.get());
            L->SetName(AnsiString(Name));
            Parent->AddChild(L);
            auto* V = cxCreateGridComponent<TcxGridTableView>(Written.get());
            V->SetName(AnsiString(Name) + "View");
            L->SetGridView(V);
            return L;
        };
        TcxGridLevel* A = AddLevel("LevelA", G->GetRootLevel());
        AddLevel("LevelB", G->GetRootLevel());
        AddLevel("LevelA1", A);
        std::vector<std::string> Children;
        G->GetChildren([&](TComponent* C) { Children.push_back(C->GetName().c_str()); }, Written.get());
        EXPECT_EQ(Children,
                  (std::vector<std::string>{"LevelAView", "LevelBView", "LevelA1View", "LevelA", "LevelB"}));
        WriteComponentToStream(&S, Written.get());
    }
    S.SetPosition(0);
    std::unique_ptr<TGridEventsForm> F(new TGridEventsForm(Application));
    ReadComponentFromStream(&S, F.get());
    TcxGrid* G = GridOf(F.get());
    ASSERT_NE(G, nullptr);
    TcxGridLevel* Root = G->GetRootLevel();
    ASSERT_EQ(Root->GetCount(), 2);
    EXPECT_EQ(Root->GetItem(0)->GetName(), "LevelA");
    EXPECT_EQ(Root->GetItem(1)->GetName(), "LevelB");
    ASSERT_EQ(Root->GetItem(0)->GetCount(), 1);
    EXPECT_EQ(Root->GetItem(0)->GetItem(0)->GetName(), "LevelA1");
    ASSERT_EQ(G->GetViewCount(), 3);
    for (const char* Name : {"LevelA", "LevelB", "LevelA1"}) {
        SCOPED_TRACE(Name);
        auto* L = static_cast<TcxGridLevel*>(F->FindComponent(Name));
        ASSERT_NE(L, nullptr);
        TcxCustomGridView* V = L->GetGridView();
        ASSERT_NE(V, nullptr);
        EXPECT_EQ(V->GetName(), AnsiString(Name) + "View");
        EXPECT_EQ(V->GetControl(), G);
    }
    EXPECT_EQ(G->GetActiveLevel(), Root->GetItem(0));
    EXPECT_EQ(G->GetActiveView(), F->FindComponent("LevelAView"));
}

} // namespace

namespace {

// A form whose grid's other standard events and its own events are bound by
// name in its stream; the handlers count what they hear.
class TGridOwnEventsForm : public TForm {
    K_CLASS(TGridOwnEventsForm, TForm)
public:
    explicit TGridOwnEventsForm(TComponent* AOwner = nullptr) : TForm(AOwner) {}
    static void Published(TPublisher& P) {
        P.Method("GridClick", &TGridOwnEventsForm::GridClick);
        P.Method("GridDblClick", &TGridOwnEventsForm::GridDblClick);
        P.Method("GridEnter", &TGridOwnEventsForm::GridEnter);
        P.Method("GridExit", &TGridOwnEventsForm::GridExit);
        P.Method("GridResize", &TGridOwnEventsForm::GridResize);
        P.Method("GridActiveTabChanged", &TGridOwnEventsForm::GridActiveTabChanged);
        P.Method("GridFocusedViewChanged", &TGridOwnEventsForm::GridFocusedViewChanged);
        P.Method("GridLayoutChanged", &TGridOwnEventsForm::GridLayoutChanged);
        P.Method("GridMouseEnter", &TGridOwnEventsForm::GridMouseEnter);
        P.Method("GridMouseLeave", &TGridOwnEventsForm::GridMouseLeave);
        P.Method("GridRootLevelStylesEvents", &TGridOwnEventsForm::GridRootLevelStylesEvents);
    }
    void GridClick(TObject*) { ++Heard; }
    void GridDblClick(TObject*) { ++Heard; }
    void GridEnter(TObject*) { ++Heard; }
    void GridExit(TObject*) { ++Heard; }
    void GridResize(TObject*) { ++Heard; }
    void GridActiveTabChanged(TcxCustomGrid*, TcxGridLevel*) { ++Heard; }
    void GridFocusedViewChanged(TcxCustomGrid*, TcxCustomGridView*, TcxCustomGridView*) { ++Heard; }
    void GridLayoutChanged(TcxCustomGrid*, TcxCustomGridView*) { ++Heard; }
    void GridMouseEnter(TObject*, TControl*) { ++Heard; }
    void GridMouseLeave(TObject*, TControl*) { ++Heard; }
    void GridRootLevelStylesEvents(TObject*) { ++StylesEventsHeard; }
    int Heard = 0;
    int StylesEventsHeard = 0;
};
const bool OwnEventsFormRegistered = (RegisterClass(TGridOwnEventsForm::ClassRef()), true);

// The standard properties every control publishes and the grid's own, each
// with its default and another value, read and written by name.
const TStandardProperty CommonAndOwnProperties[] = {
    {"Align", alNone, alBottom},
    {"Anchors", TAnchors{akLeft, akTop}.ToInt(), TAnchors{akLeft, akBottom}.ToInt()},
    {"Enabled", 1, 0},
    {"ParentFont", 1, 0},
    {"Visible", 1, 0},
    {"BorderStyle", cxcbsDefault, cxcbsNone},
    {"DragOpening", 1, 0},
    {"DragOpeningWaitTime", 500, 250},
    {"TabStop", 1, 0},
};
const char* const CommonAndOwnEvents[] = {
    "OnClick",           "OnDblClick",    "OnEnter",           "OnExit",        "OnResize",
    "OnActiveTabChanged", "OnFocusedViewChanged", "OnLayoutChanged", "OnMouseEnter", "OnMouseLeave",
    "OnRootLevelStylesEvents",
};
// The published name of an event above ("RootLevelStylesEvents" has no On).
const char* PublishedEventName(const char* Event) {
    return std::string(Event) == "OnRootLevelStylesEvents" ? "RootLevelStylesEvents" : Event;
}

// The rest of the standard list (Align, Anchors, Enabled, ParentFont,
// TabOrder, Visible and the click, focus and resize events) and the grid's
// own properties go through a form stream as the framework's do: defaults
// unstored, other values read back into the grid's own state, handlers
// bound by name. TabStop is the grid's, not its window's. The styles event
// is stored with the form and never called.
TEST_F(TGridStandardPropertiesTest, TheOtherStandardPropertiesAndTheGridsOwnGoThroughAFormStream) {
    auto NewOwnForm = [] {
        auto* F = new TGridOwnEventsForm(Application);
        F->SetName("OwnForm");
        F->SetBorderStyle(bsNone);
        F->SetBounds(100, 100, 400, 300);
        // Any control registered for the stream will do before it.
        auto* First = cxCreateGridComponent<TcxGrid>(F);
        First->SetName("First");
        First->SetParent(F);
        First->SetBounds(220, 10, 100, 20);
        auto* G = cxCreateGridComponent<TcxGrid>(F);
        G->SetName("Grid");
        G->SetParent(F);
        G->SetBounds(10, 10, 200, 120);
        return F;
    };
    {
        std::unique_ptr<TGridOwnEventsForm> F(NewOwnForm());
        TcxGrid* G = GridOf(F.get());
        EXPECT_EQ(G->GetTabOrder(), 1);
        for (const TStandardProperty& P : CommonAndOwnProperties) {
            SCOPED_TRACE(P.Name);
            PPropInfo Info = GetPropInfo(G, P.Name);
            ASSERT_NE(Info, nullptr);
            EXPECT_EQ(GetOrdProp(G, Info), P.Default);
        }
        for (const char* E : CommonAndOwnEvents) {
            SCOPED_TRACE(E);
            PPropInfo Info = GetPropInfo(G, PublishedEventName(E));
            ASSERT_NE(Info, nullptr);
            EXPECT_EQ(Info->PropType->Kind, tkMethod);
        }
        for (const char* Name : {"TabOrder", "LookAndFeel", "RootLevelOptions", "RootLevelStyles"})
            EXPECT_NE(GetPropInfo(G, Name), nullptr) << Name;
        TMemoryStream S;
        WriteComponentToStream(&S, G);
        const std::string Bytes(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
        for (const char* Name : {"Align", "Anchors", "Enabled", "ParentFont", "Visible", "BorderStyle",
                                 "DragOpening", "TabStop", "DetailFrame"})
            EXPECT_EQ(Bytes.find(Name), std::string::npos) << Name << " is stored at its default";
    }
    TMemoryStream S;
    {
        std::unique_ptr<TGridOwnEventsForm> Written(NewOwnForm());
        TcxGrid* G = GridOf(Written.get());
        for (const TStandardProperty& P : CommonAndOwnProperties)
            SetOrdProp(G, P.Name, P.Value);
        SetOrdProp(G, "TabOrder", 0);
        G->GetLookAndFeel()->SetKind(lfUltraFlat);
        G->GetRootLevelOptions()->SetDetailFrameColor(clGray);
        for (const char* E : CommonAndOwnEvents) {
            const std::string Handler = std::string("Grid") + (std::string(E) == "OnRootLevelStylesEvents"
                                                                   ? "RootLevelStylesEvents"
                                                                   : std::string(E + 2));
            SetMethodProp(G, PublishedEventName(E),
                          TMethod{MethodAddress(Written.get(), Handler.c_str()), Written.get()});
        }
        WriteComponentToStream(&S, Written.get());
    }
    S.SetPosition(0);
    std::unique_ptr<TGridOwnEventsForm> F(new TGridOwnEventsForm(Application));
    ReadComponentFromStream(&S, F.get());
    F->AfterConstruction();
    TcxGrid* G = GridOf(F.get());
    ASSERT_NE(G, nullptr);
    for (const TStandardProperty& P : CommonAndOwnProperties) {
        SCOPED_TRACE(P.Name);
        EXPECT_EQ(GetOrdProp(G, P.Name), P.Value);
    }
    EXPECT_EQ(G->GetAlign(), alBottom);
    EXPECT_FALSE(G->GetVisible());
    EXPECT_FALSE(G->GetEnabled());
    EXPECT_EQ(G->GetBorderStyle(), cxcbsNone);
    EXPECT_FALSE(G->GetDragOpening());
    EXPECT_EQ(G->GetDragOpeningWaitTime(), 250);
    EXPECT_FALSE(G->GetGridTabStop()) << "the grid's own tab stop";
    EXPECT_EQ(G->GetTabOrder(), 0);
    EXPECT_EQ(static_cast<TWinControl*>(F->FindComponent("First"))->GetTabOrder(), 1);
    EXPECT_EQ(G->GetLookAndFeel()->GetKind(), lfUltraFlat);
    EXPECT_EQ(G->GetRootLevelOptions()->GetDetailFrameColor(), clGray);
    for (const char* E : CommonAndOwnEvents) {
        SCOPED_TRACE(E);
        const TMethod M = GetMethodProp(G, PublishedEventName(E));
        EXPECT_EQ(M.Data, static_cast<void*>(F.get()));
        EXPECT_NE(M.Code, nullptr);
    }
    EXPECT_TRUE(G->GetRootLevelStylesEvents().Assigned());
    // A grid at work never calls the styles event.
    G->SetVisible(true);
    G->SetEnabled(true);
    F->Show();
    auto* Level = new TcxGridLevel(F.get());
    G->GetRootLevel()->AddChild(Level);
    Level->SetGridView(cxCreateGridComponent<TTestGridView>(F.get()));
    G->GetRootLevelStyles()->SetTab(nullptr);
    G->SetHeight(150);
    Pump();
    EXPECT_GT(F->Heard, 0) << "the other bound handlers are called";
    EXPECT_EQ(F->StylesEventsHeard, 0);
}

} // namespace

namespace {

// A record navigator that counts the refreshes it is asked for.
class TCountingNavigator : public TObject, public IcxNavigatorButtonStates {
    K_CLASS(TCountingNavigator, TObject)
public:
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void RefreshButtonStates() override { ++Refreshes; }
    int Refreshes = 0;
};

// The grid's size changes of its own (no view named) waiting in its queue.
Integer GridSizeChanges(TcxCustomGrid* AGrid) {
    Integer Result = 0;
    for (Integer I = 0; I < AGrid->GetChangeCount(); ++I)
        if (auto* C = dynamic_cast<TcxGridSizeChange*>(AGrid->GetChange(I)); C && !C->GetGridView()) ++Result;
    return Result;
}

// A new look and feel and new bounds each lay the grid out again: the grid
// asks for a size change of its own, held while it is locked.
TEST_F(TGridTest, ANewLookAndFeelOrNewBoundsAskForTheGridsSizeChange) {
    AddLevel("ViewA");
    struct TCase {
        const char* Name;
        std::function<void()> Change;
    };
    const TCase Cases[] = {
        {"look and feel", [&] { Grid->GetLookAndFeel()->SetKind(
                                    Grid->GetLookAndFeel()->GetKind() == lfFlat ? lfUltraFlat : lfFlat); }},
        {"bounds", [&] { Grid->SetBounds(Grid->GetLeft(), Grid->GetTop(), Grid->GetWidth() + 10, 150); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->BeginUpdate();
        ASSERT_EQ(GridSizeChanges(Grid), 0);
        C.Change();
        EXPECT_EQ(GridSizeChanges(Grid), 1);
        Grid->CancelUpdate();
    }
}

// Every change of the focused view refreshes the navigators bound to the
// grid, so their buttons follow the view they now act on.
TEST_F(TGridTest, AChangeOfTheFocusedViewRefreshesTheNavigators) {
    TCountingNavigator Navigator;
    Grid->GetNavigatorNotifier()->AddNavigator(&Navigator);
    ScopeGuard Remove([&] { Grid->GetNavigatorNotifier()->RemoveNavigator(&Navigator); });
    TcxGridLevel* A = AddLevel("ViewA");
    ASSERT_EQ(Grid->GetFocusedView(), ViewOf(A));
    EXPECT_EQ(Navigator.Refreshes, 1) << "the first view focused";
    TcxGridLevel* B = AddLevel("ViewB");
    EXPECT_EQ(Navigator.Refreshes, 1) << "no change of the focused view";
    ViewOf(B)->SetFocused(true);
    EXPECT_EQ(Navigator.Refreshes, 2);
    Grid->SetFocusedView(ViewOf(B));
    EXPECT_EQ(Navigator.Refreshes, 2) << "the same view again";
}

} // namespace

namespace {

// The end of a drag stops a wait over a tab: the tab stays closed.
TEST_F(TGridTest, TheEndOfADragStopsTheWaitOverATab) {
    Grid->Free();
    Grid = cxCreateGridComponent<TTabGrid>(Form);
    Grid->SetParent(Form);
    TcxGridLevel* A = AddLevel("ViewA");
    AddLevel("ViewB");
    bool Accept = false;
    Grid->GetController()->DragOver(nullptr, 60, 10, dsDragMove, Accept);
    ASSERT_NE(Grid->GetController()->GetDragOpenTimer(), nullptr);
    Grid->GetController()->EndDrag(nullptr, 60, 10);
    EXPECT_EQ(Grid->GetController()->GetDragOpenTimer(), nullptr);
    Advance(600);
    EXPECT_EQ(Grid->GetActiveLevel(), A);
}

// A view attached to the grid is a pattern until a visible level takes it.
TEST_F(TGridTest, AnAttachedViewIsAPatternUntilALevelTakesIt) {
    auto* View = cxCreateGridComponent<TTestGridView>(Form);
    View->SetName("Loose");
    ASSERT_NE(View->GetDataController(), nullptr);
    Grid->AddChildComponent(View);
    EXPECT_TRUE(View->GetDataController()->IsPattern());
    auto* Level = new TcxGridLevel(Form);
    Grid->GetRootLevel()->AddChild(Level);
    Level->SetGridView(View);
    EXPECT_FALSE(View->GetDataController()->IsPattern());
}

// A point of the grid that no site claims answers the none hit test.
TEST_F(TGridTest, APointNoSiteClaimsHitsNothing) {
    TcxCustomGridHitTest* HitTest = Grid->GetViewInfo()->GetHitTest(TPoint{5, 5});
    ASSERT_NE(HitTest, nullptr);
    EXPECT_EQ(HitTest->GetHitTestCode(), htNone);
    EXPECT_NE(dynamic_cast<TcxGridNoneHitTest*>(HitTest), nullptr);
}

// Releasing the grid's mouse capture object tells the active view's
// controller.
TEST_F(TGridTest, ReleasingTheMouseCaptureObjectTellsTheActiveView) {
    TcxGridLevel* A = AddLevel("ViewA");
    const int Before = ViewOf(A)->TestController()->CaptureReleases;
    Grid->ReleaseMouseCaptureObject();
    EXPECT_EQ(ViewOf(A)->TestController()->CaptureReleases, Before + 1);
}

} // namespace

namespace {

// The focus coming to the grid's own window gives the focused view's
// controller the focus.
TEST_F(TGridTest, TheFocusOnTheGridsWindowReachesTheFocusedView) {
    TcxGridLevel* A = AddLevel("ViewA");
    Form->Show();
    Pump();
    GridLog().clear();
    Grid->SetFocus();
    Pump();
    const std::vector<std::string>& Log = GridLog();
    EXPECT_NE(std::find(Log.begin(), Log.end(), "ViewA.ViewFocusGained"), Log.end());
    (void)A;
}

} // namespace

namespace {

// The views whose queued changes are of exactly the given class.
std::vector<TcxCustomGridView*> ChangedViews(TcxCustomGrid* AGrid, TClass AKind, Integer AFrom = 0) {
    std::vector<TcxCustomGridView*> Views;
    for (Integer I = AFrom; I < AGrid->GetChangeCount(); ++I) {
        auto* Change = dynamic_cast<TcxCustomGridViewChange*>(AGrid->GetChange(I));
        if (Change && Change->ClassType() == AKind && Change->GetGridView()) Views.push_back(Change->GetGridView());
    }
    return Views;
}

// Invalidating the views starts at the active view and goes down through
// the visible child levels; a pattern passes the request to its clones and
// takes none itself; a view of another top level is left alone.
TEST_F(TGridTest, InvalidatingTheViewsWalksFromTheActiveViewThroughChildLevelsAndClones) {
    TcxGridLevel* Master = AddLevel("ViewM");
    TcxGridLevel* Detail = AddLevel("ViewD", Master);
    AddLevel("ViewO");
    ASSERT_EQ(Grid->GetActiveLevel(), Master);
    ViewOf(Master)->GetDataController()->SetRecordCount(2);
    TcxCustomGridView* Clone = Detail->CreateDetailView(Detail->GetDataRelation(), 1);
    ASSERT_NE(Clone, nullptr);
    ScopeGuard FreeClone([Clone] { Clone->Free(); });
    struct TCase {
        bool Recalculate;
        TClass Kind;
    };
    const TCase Cases[] = {{false, TcxGridViewChange::ClassRef()}, {true, TcxGridLayoutChange::ClassRef()}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Recalculate);
        Grid->BeginUpdate();
        Grid->InvalidateViews(C.Recalculate);
        EXPECT_EQ(ChangedViews(Grid, C.Kind), (std::vector<TcxCustomGridView*>{ViewOf(Master), Clone}));
        Grid->CancelUpdate();
    }
}

// A site tells the grid whenever its focus changes; the view hears of it
// only when the grid's own focus changes: a gain while the grid counts as
// focused, or a loss while it still is focused, is nothing new, and nothing
// is heard while the grid is being destroyed.
TEST_F(TGridTest, TheViewHearsOfTheSitesFocusOnlyWhenTheGridsFocusChanges) {
    AddLevel("ViewA");
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 220, 100, 20);
    Form->Show();
    Pump();
    Other->SetFocus();
    Pump();
    ASSERT_FALSE(Grid->GetIsFocused());
    Grid->BeginUpdate();
    ScopeGuard Unlock([this] { Grid->CancelUpdate(); });
    struct TCase {
        const char* Name;
        std::function<void()> Before;
        bool Focused;
        std::size_t Heard;
    };
    const TCase Cases[] = {
        {"a gain", [] {}, true, 1},
        {"the same gain again", [] {}, true, 0},
        {"a loss while the grid has the focus",
         [&] {
             Grid->SetFocus();
             Pump();
         },
         false, 0},
        {"a loss once the focus is elsewhere",
         [&] {
             Other->SetFocus();
             Pump();
         },
         false, 1},
        {"a gain while the grid is being destroyed",
         [&] { Grid->SetComponentStateFlag(csDestroying, true); }, true, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Before();
        const Integer From = Grid->GetChangeCount();
        Grid->SiteFocusChanged(C.Focused);
        EXPECT_EQ(ChangedViews(Grid, TcxGridControlFocusChange::ClassRef(), From).size(), C.Heard);
        Grid->SetComponentStateFlag(csDestroying, false);
    }
}

// A view that, losing the focus to another view, takes the focus out of
// the grid gets it back to the grid; when the grid did not have it, it
// stays where it went.
TEST_F(TGridTest, TheFocusLostOutOfTheGridWhileViewsChangeComesBack) {
    TcxGridLevel* A = AddLevel("ViewA");
    TcxGridLevel* B = AddLevel("ViewB");
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 220, 100, 20);
    auto* Away = new TEdit(Form);
    Away->SetParent(Form);
    Away->SetBounds(0, 250, 100, 20);
    Form->Show();
    Pump();
    struct TCase {
        const char* Name;
        bool GridFocused;
        TcxGridLevel *From, *To;
    };
    const TCase Cases[] = {{"the grid had the focus", true, A, B}, {"another control had it", false, B, A}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_EQ(Grid->GetFocusedView(), ViewOf(C.From));
        if (C.GridFocused)
            Grid->SetFocus();
        else
            Other->SetFocus();
        Pump();
        ASSERT_EQ(Grid->GetIsFocused(), C.GridFocused);
        ViewOf(C.From)->TestController()->OnViewFocusLost = [Away] { Away->SetFocus(); };
        Grid->SetFocusedView(ViewOf(C.To));
        ViewOf(C.From)->TestController()->OnViewFocusLost = nullptr;
        Pump();
        EXPECT_EQ(Grid->GetFocusedView(), ViewOf(C.To));
        EXPECT_EQ(Grid->GetIsFocused(), C.GridFocused);
        EXPECT_EQ(Away->Focused(), !C.GridFocused);
    }
}

} // namespace
