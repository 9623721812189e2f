// The grid control and its level tree: creation state, focus, renaming,
// drag opening and the navigator forwarding.
#include "GridTestSupport.h"

#include "platform/rtl/TypInfo.h"
#include "platform/win/Headless.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/grid/cxNavigator.h"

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
