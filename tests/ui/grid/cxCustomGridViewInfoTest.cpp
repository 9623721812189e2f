// The view's controller, site, view info, cells and painter on a shown grid.
#include "GridTestSupport.h"

#include "ui/data/cxDataRelations.h"
#include "ui/foundation/cxCanvas.h"
#include "platform/rtl/TypInfo.h"
#include "ui/foundation/cxPopupWindow.h"

namespace {

class TSiteTest : public TGridTest {
protected:
    // The order matters: the grid gets its size first, then the level and its view are made, and
    // pumping the messages lets the window work finish before a test looks at the site.
    void SetUp() override {
        TGridTest::SetUp();
        Grid->SetBounds(10, 10, 300, 200);
        Level = AddLevel("ViewV");
        V = ViewOf(Level);
        Pump();
    }
    TcxGridLevel* Level = nullptr;
    TTestGridView* V = nullptr;
};

// The site is a child window that covers the grid's client area, and options set on the view act
// on it.
TEST_F(TSiteTest, TheActiveViewsSiteFillsTheGrid) {
    TcxGridSite* Site = V->GetSite();
    ASSERT_NE(Site, nullptr);
    EXPECT_EQ(Site->GetParent(), Grid);
    EXPECT_EQ(Site->GetBoundsRect(), Grid->GetClientBounds());
    // A lower bound is enough, as showing the grid may calculate more than once.
    EXPECT_GE(V->TestViewInfo()->CalculateCount, 1);
    EXPECT_EQ(V->GetOptionsView()->GetScrollBars(), ssBoth);
    V->GetOptionsView()->SetScrollBars(ssNone);
    EXPECT_EQ(Site->GetScrollBars(), ssNone);
}

// Resizing the site while its scroll bars are being updated must not calculate at once for each
// change. The work is put off and done one time.
TEST_F(TSiteTest, TwoSizeChangesDuringAScrollBarUpdateRecalculateOnce) {
    TcxGridSite* Site = V->GetSite();
    ASSERT_TRUE(Site->HandleAllocated());
    // Clears the calculations made while the grid was shown, so the counts below belong to this
    // test.
    V->TestViewInfo()->CalculateCount = 0;
    V->TestViewInfo()->Blocked = true;
    V->TestController()->OnInitScrollBars = [&] {
        V->TestController()->OnInitScrollBars = nullptr;
        ASSERT_TRUE(Site->IsUpdatingScrollBars());
        // Both calls take 10 pixels off the current width, 20 in total. That makes each a real
        // change of size; repeating the same bounds would not test the second one.
        Site->SetBounds(Site->GetLeft(), Site->GetTop(), Site->GetWidth() - 10, Site->GetHeight());
        Site->SetBounds(Site->GetLeft(), Site->GetTop(), Site->GetWidth() - 10, Site->GetHeight());
    };
    Site->UpdateScrollBars();
    // Neither resize has led to a calculation so far. After the block is lifted and the messages
    // are pumped, the count is 1 and not 2.
    EXPECT_EQ(V->TestViewInfo()->CalculateCount, 0);
    V->TestViewInfo()->Blocked = false;
    Pump();
    EXPECT_EQ(V->TestViewInfo()->CalculateCount, 1);
}

// Hiding a site has two outcomes, depending on the focus: a focused one keeps its parent and is
// moved out of sight, while an unfocused one loses its parent.
TEST_F(TSiteTest, AFocusedHiddenSiteIsParked) {
    TcxGridSite* Site = V->GetSite();
    Site->SetFocus();
    Pump();
    ASSERT_TRUE(Site->GetIsFocused());
    V->GetViewInfo()->UpdateSiteVisibility(false);
    // The grid is 300 pixels wide, so at 30000 nothing of the site can be seen although it is
    // still a child of the grid.
    EXPECT_EQ(Site->GetLeft(), 30000);
    EXPECT_EQ(Site->GetParent(), Grid);
    // Unfocused, it leaves the window tree instead.
    auto* Other = cxCreateGridComponent<TcxGrid>(Form);
    Other->SetParent(Form);
    // A second grid takes the focus, after which the same call has to choose the other outcome.
    Other->SetFocus();
    Pump();
    ASSERT_FALSE(Site->GetIsFocused());
    V->GetViewInfo()->UpdateSiteVisibility(false);
    EXPECT_EQ(Site->GetParent(), nullptr);
}

// A detail view's cached sizes count into the row of its master, so dropping them must be able to
// reach the master's cache item for that row.
TEST_F(TSiteTest, DropCachedValuesReachesTheMasters) {
    auto* Master = cxCreateGridComponent<TTestGridView>(Form);
    auto* Detail = cxCreateGridComponent<TTestGridView>(Form);
    Master->GetDataController()->SetRecordCount(3);
    TcxCustomDataRelation* Relation = Master->GetDataController()->GetRelations()->Add(nullptr);
    // Makes the view the detail of the master's record 1. The row used later is asked from the
    // detail and not assumed to be 1.
    Detail->GetDataController()->SetMasterRelation(Relation, 1);
    ASSERT_EQ(Detail->GetMasterGridView(), Master);
    const Integer Row = Detail->GetMasterRowIndex();
    ASSERT_GE(Row, 0);
    auto* Own = static_cast<TTestCacheItem*>(Detail->GetViewInfoCache()->GetItem(0));
    Detail->GetViewInfoCache()->DropCachedValues(true);
    // With true the detail's own item is dropped and the master still has no item for the row.
    // With false the own item is dropped again, and the master's item now exists and has been
    // dropped once.
    EXPECT_EQ(Own->Drops, 1);
    EXPECT_EQ(Master->GetViewInfoCache()->GetItems(Row), nullptr);
    Detail->GetViewInfoCache()->DropCachedValues(false);
    EXPECT_EQ(Own->Drops, 2);
    auto* OfMaster = static_cast<TTestCacheItem*>(Master->GetViewInfoCache()->GetItems(Row));
    ASSERT_NE(OfMaster, nullptr);
    EXPECT_EQ(OfMaster->Drops, 1);
    // The detail goes first, because the relation it is attached to belongs to the master's data
    // controller.
    Detail->Free();
    Master->Free();
}

// The focus rectangle is drawn by inverting pixels, so drawing it a second time at the same place
// takes it away again. An extra or missing call would leave marks on the view.
TEST_F(TSiteTest, AFocusRectOnAnUnfocusedViewInvertsAndRestores) {
    TcxGridSite* Site = V->GetSite();
    Form->SetFocus();
    Pump();
    ASSERT_FALSE(V->IsFocused());
    const TRect R{5, 5, 25, 15};
    // The right and bottom edges are exclusive, so {5, 5, 25, 15} has its last pixel at 24, 14.
    // The first five points lie on the frame: two corners, then the left, right and top sides. The
    // last, 15, 10, lies inside.
    const std::vector<TPoint> Probe = {{5, 5}, {24, 14}, {5, 10}, {24, 10}, {15, 5}, {15, 10}};
    auto Pixels = [&] {
        std::vector<COLORREF> P;
        for (TPoint Pt : Probe) P.push_back(TestWindowPixel(Site->GetHandle(), Pt.X, Pt.Y));
        return P;
    };
    const auto Before = Pixels();
    V->GetPainter()->DrawFocusRect(R, false);
    const auto Once = Pixels();
    // The loop stops before the last point, which must stay unchanged because just the frame is
    // drawn and not the area within.
    for (std::size_t I = 0; I + 1 < Probe.size(); ++I) EXPECT_NE(Once[I], Before[I]) << I;
    EXPECT_EQ(Once.back(), Before.back());
    V->GetPainter()->DrawFocusRect(R, false);
    EXPECT_EQ(Pixels(), Before);
    // Skipped when asked and unfocused.
    V->GetPainter()->DrawFocusRect(R, true);
    EXPECT_EQ(Pixels(), Before);
}

// A hit-test class with a cursor, answered for this view or another.
class TSizingHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TSizingHitTest, TcxCustomGridViewHitTest)
public:
    TSizingHitTest() = default;
    // Code and cursor are static and so belong to the class rather than to one object. The tests
    // below read them back as 203 and 2110.
    static Integer HitTestCode() { return htColumnHeaderHorzSizingEdge; }
    static TCursor HitTestCursor() { return crcxGridHorzSize; }
};

// A hit-test class can bring its own cursor, but the controller uses it just for hits that belong
// to its own view; otherwise the default cursor is returned.
TEST_F(TSiteTest, TheCursorIsTheHitTestsOnlyOverTheOwnView) {
    auto* Other = cxCreateGridComponent<TTestGridView>(Form);
    TcxCustomGridView* Owner = V;
    // Owner is captured by reference, so assigning another view to it further down changes the
    // next answer without a new override.
    V->TestViewInfo()->HitTestOverride = [&](TPoint P) {
        auto* H = cxGridHitTest<TSizingHitTest>(P);
        H->GridView = Owner;
        return H;
    };
    EXPECT_EQ(V->GetController()->GetCursor(3, 3), 2110);
    Owner = Other;
    EXPECT_EQ(V->GetController()->GetCursor(3, 3), crDefault);
    Other->Free();
}

// Queries for one hit-test class share a single object. A pointer kept from an earlier query shows
// the position of the latest one, so code that needs the old position must copy it first.
TEST_F(TSiteTest, AKeptHitTestChangesOnTheNextQuery) {
    TcxCustomGridHitTest* Kept = cxGridHitTest<TcxGridNoneHitTest>(TPoint{1, 2});
    EXPECT_EQ(Kept->Pos, (TPoint{1, 2}));
    TcxCustomGridHitTest* Next = cxGridHitTest<TcxGridNoneHitTest>(TPoint{7, 8});
    EXPECT_EQ(Kept->Pos, (TPoint{7, 8}));
    EXPECT_EQ(Next->GetHitTestCode(), 0);
    EXPECT_EQ(cxGridHitTest<TcxGridDetailsSiteTabHitTest>(TPoint{})->GetHitTestCode(), 50);
    EXPECT_EQ(cxGridHitTest<TSizingHitTest>(TPoint{})->GetHitTestCode(), 203);
    EXPECT_EQ(V->GetViewInfo()->GetHitTest(3, 4)->GetHitTestCode(), 0);
    // Even when nothing is hit, the answer from a view names that view; callers can tell whose
    // empty space it was.
    EXPECT_EQ(static_cast<TcxCustomGridViewHitTest*>(V->GetViewInfo()->GetHitTest(3, 4))->GridView, V);
}

// A hint window that counts how often it is shown.
int HintShows = 0;
// The controller creates this window from its class reference, so the test has no object to ask
// beforehand. The count is therefore kept outside the class and reset by the test.
class TCountingHintWindow : public THintWindow {
    K_CLASS(TCountingHintWindow, THintWindow)
public:
    explicit TCountingHintWindow(TComponent* AOwner = nullptr) : THintWindow(AOwner) {}
    void ActivateHint(TRect Rect, const AnsiString& AHint) override {
        ++HintShows;
        THintWindow::ActivateHint(Rect, AHint);
    }
};

// The choice runs through two virtual methods: the view names this controller class, and the
// controller names the counting window class. Both overrides are needed for the counter to work.
class THintController : public TTestGridController {
    K_CLASS(THintController, TTestGridController)
public:
    explicit THintController(TcxCustomGridView* AView) : TTestGridController(AView) {}
    const TComponentMeta* GetHintWindowClass() override { return TCountingHintWindow::ClassRef(); }
};

class THintView : public TTestGridView {
    K_CLASS(THintView, TTestGridView)
public:
    explicit THintView(TComponent* AOwner = nullptr) : TTestGridView(AOwner) {}
    TcxGridViewHandlerClass GetControllerClass() override { return THintController::ClassRef(); }
};

TEST_F(TSiteTest, AHintIsShownOnceAndKeptInsideTheWorkArea) {
    auto* View = cxCreateGridComponent<THintView>(Form);
    View->SetName("HintView");
    // Putting the view on the level gives it a place in the shown grid; the pump that follows
    // completes its site before hints are placed over it.
    Level->SetGridView(View);
    Pump();
    TcxGridSite* Site = View->GetSite();
    TcxCustomGridController* Controller = View->GetController();
    HintShows = 0;
    const TRect Text{10, 10, 60, 26};
    // The same text over the same rectangle, asked for twice, shows one window. Without that check
    // the hint would be activated again on repeated mouse moves. A different text over the same
    // place does show again.
    Controller->ShowHint(Text, Text, Site->GetFont(), false, "A hint");
    Controller->ShowHint(Text, Text, Site->GetFont(), false, "A hint");
    EXPECT_EQ(HintShows, 1);
    Controller->ShowHint(Text, Text, Site->GetFont(), false, "Another");
    EXPECT_EQ(HintShows, 2);

    const TRect Work = GetMonitorWorkArea(Site->ClientToScreen(TPoint{0, 0}));
    const TPoint Origin = Site->ClientToScreen(TPoint{0, 0});
    // Forty wide letters make the hint far wider than the space left at the right edge, so it has
    // to be moved to fit.
    const std::string Long(40, 'W');
    struct Case {
        const char* Edge;
        TPoint At;
    };
    // The right and bottom cases start 5 pixels before the edge. The left one starts 30 pixels
    // outside with a width of 20, so it ends 10 pixels short of the work area, and the top one
    // ends 14 pixels short.
    for (const Case& C : {Case{"right", {Work.Right - 5, 50}}, Case{"bottom", {50, Work.Bottom - 5}},
                          Case{"left", {Work.Left - 30, 50}}, Case{"top", {50, Work.Top - 30}}}) {
        SCOPED_TRACE(C.Edge);
        // ShowHint takes site coordinates, while the cases are given in screen coordinates;
        // subtracting the site's origin converts them.
        const TRect At{C.At.X - Origin.X, C.At.Y - Origin.Y, C.At.X - Origin.X + 20, C.At.Y - Origin.Y + 16};
        // Adding the edge name gives each case a text of its own, so the hint is shown anew and
        // not taken for the one already on screen.
        Controller->ShowHint(At, At, Site->GetFont(), false, Long + C.Edge);
        ASSERT_NE(Controller->GetHintWindow(), nullptr);
        const TRect R = Controller->GetHintWindow()->GetBoundsRect();
        EXPECT_GE(R.Left, Work.Left);
        EXPECT_GE(R.Top, Work.Top);
        EXPECT_LE(R.Right, Work.Right);
        EXPECT_LE(R.Bottom, Work.Bottom);
    }
    Controller->HideHint();
    EXPECT_EQ(Controller->GetHintWindow(), nullptr);
}

TEST_F(TSiteTest, AHintLiesAroundItsTextByTheWindowsBorderFromTheFirstShow) {
    TcxGridSite* Site = V->GetSite();
    TcxCustomGridController* Controller = V->GetController();
    const TRect Text{10, 10, 60, 26};
    const TPoint Origin = Site->ClientToScreen(Text.TopLeft());
    // The first pass has to create the window and the second finds it in place. The border must be
    // allowed for in both, with texts of different length.
    for (const char* Hint : {"First hint", "Second, longer hint"}) {
        SCOPED_TRACE(Hint);
        Controller->ShowHint(Text, Text, Site->GetFont(), false, Hint);
        THintWindow* Window = Controller->GetHintWindow();
        ASSERT_NE(Window, nullptr);
        // The maximum width is far beyond what either text needs, so the measured size is that of
        // the unwrapped text.
        const TRect Calc = Window->CalcHintRect(107374182, Hint, nullptr);
        const TRect Bounds = Window->GetBoundsRect();
        const TPoint Client = Window->ClientToScreen(TPoint{0, 0});
        // The distance from the window's corner to its client area is the border width. With a
        // border of 1, for example, Grow is 3 and the window starts 3 pixels left of and above the
        // text. The next check requires the top border to match the left one.
        const int Grow = Client.X - Bounds.Left + 2;
        ASSERT_EQ(Client.Y - Bounds.Top + 2, Grow);
        // Text rectangle less 6 and 2, grown by the border and 2; the window
        // adds back the 4 taken off the bottom.
        EXPECT_EQ(Bounds, (TRect{Origin.X - Grow, Origin.Y - Grow, Origin.X + Calc.Width() - 6 + Grow,
                                 Origin.Y + Calc.Height() - 2 + Grow}));
    }
    Controller->HideHint();
}

// A cell with borders, hot tracking and a pressable switch.
class TTestCell : public TcxCustomGridViewCellViewInfo {
    K_CLASS(TTestCell, TcxCustomGridViewCellViewInfo)
public:
    explicit TTestCell(TcxCustomGridViewInfo* AViewInfo) : TcxCustomGridViewCellViewInfo(AViewInfo) {}
    Integer CalculateHeight() override { return 20; }
    Integer CalculateWidth() override {
        // Counted to show how often a calculation asks for the width, which can be costly in real
        // cells.
        ++WidthAsked;
        return 40;
    }
    TColor GetBorderColor(TcxBorder) override { return clRed; }
    Integer GetBorderWidth(TcxBorder) override { return 1; }
    TcxBorders GetBorders() override { return Borders; }
    TcxCustomGridHitTestClass GetHitTestClass() override { return TcxGridViewNoneHitTest::ClassRef(); }
    bool GetHotTrack() override { return HotTrack; }
    bool GetIsPressable() override { return Pressable; }
    void Click() override { ++Clicks; }
    int WidthAsked = 0, Clicks = 0;
    bool HotTrack = true, Pressable = false;
    TcxBorders Borders;
};

TEST_F(TSiteTest, CellBoundsBordersAndSizes) {
    TTestCell Cell(V->GetViewInfo());
    Cell.Borders = TcxBorders{bLeft, bTop};
    // Left, top, width and height give the bounds 10, 10, 40, 30. With 1 pixel taken off at the
    // left and top and none at the other sides, the content is 11, 11, 40, 30.
    Cell.Calculate(10, 10, 30, 20);
    EXPECT_EQ(Cell.WidthAsked, 1); // once, by the parameters
    EXPECT_EQ(Cell.GetContentBounds(), (TRect{11, 11, 40, 30}));
    TRect Left, Top;
    Cell.GetBorderBounds(bLeft, Left);
    Cell.GetBorderBounds(bTop, Top);
    // The left border runs the full height, and the top one starts at 11, to the right of it. The
    // shared corner is thus covered by one border and not by two.
    EXPECT_EQ(Left, (TRect{10, 10, 11, 30}));
    EXPECT_EQ(Top, (TRect{11, 10, 40, 11}));
    // A size of -1 asks the cell for its own: the result is 40 by 20, and the width is again asked
    // for one time.
    Cell.Calculate(0, 0, -1, -1);
    EXPECT_EQ(Cell.WidthAsked, 2);
    EXPECT_EQ(Cell.Bounds(), (TRect{0, 0, 40, 20}));
    // The cell height comes out 4 above the text height: 13 gives 17.
    EXPECT_EQ(TcxCustomGridCellViewInfo::GetCellHeight(13, 0), 17);
    // A hot cell has the state gcsSelected, not one named hot, so that is the state which maps to
    // the hot button look.
    EXPECT_EQ(GridCellStateToButtonState(gcsNone), cxbsNormal);
    EXPECT_EQ(GridCellStateToButtonState(gcsSelected), cxbsHot);
    EXPECT_EQ(GridCellStateToButtonState(gcsPressed), cxbsPressed);
}

// A cell whose alignment, line mode and ellipsis a case sets.
class TFlagCell : public TTestCell {
    K_CLASS(TFlagCell, TTestCell)
public:
    using TTestCell::TTestCell;
    TAlignment GetAlignmentHorz() override { return Horz; }
    TcxAlignmentVert GetAlignmentVert() override { return Vert; }
    bool GetMultiLine() override { return Multi; }
    bool GetMultiLinePainting() override { return MultiPainting; }
    bool GetShowEndEllipsis() override { return Ellipsis; }
    TAlignment Horz = taLeftJustify;
    TcxAlignmentVert Vert = vaTop;
    bool Multi = false, MultiPainting = false, Ellipsis = false;
};

TEST_F(TSiteTest, TextFlagsFollowAlignmentLinesAndEllipsis) {
    struct Case {
        TAlignment Horz;
        TcxAlignmentVert Vert;
        bool Multi, MultiPainting, Ellipsis;
        Integer ForMeasuring, ForPainting;
    };
    // Measuring follows Multi and painting follows MultiPainting. The first three rows have both
    // alike and so expect equal flags. In the fourth, Multi alone is set: 1024 for measuring, but
    // 64 for painting. The fifth is the reverse.
    for (const Case& C : {Case{taLeftJustify, vaTop, false, false, false, 1 | 8 | 64, 1 | 8 | 64},
                          Case{taRightJustify, vaBottom, false, false, true, 2 | 16 | 64 | 2048, 2 | 16 | 64 | 2048},
                          Case{taCenter, vaCenter, true, true, false, 4 | 32 | 1024, 4 | 32 | 1024},
                          Case{taLeftJustify, vaCenter, true, false, false, 1 | 32 | 1024, 1 | 32 | 64},
                          Case{taCenter, vaTop, false, true, true, 4 | 8 | 64 | 2048, 4 | 8 | 1024 | 2048}}) {
        TFlagCell Cell(V->GetViewInfo());
        Cell.Horz = C.Horz;
        Cell.Vert = C.Vert;
        Cell.Multi = C.Multi;
        Cell.MultiPainting = C.MultiPainting;
        Cell.Ellipsis = C.Ellipsis;
        Cell.Calculate(0, 0, 40, 20);
        EXPECT_EQ(Cell.GetTextFlags(false), C.ForMeasuring) << C.ForMeasuring;
        EXPECT_EQ(Cell.GetTextFlags(true), C.ForPainting) << C.ForPainting;
    }
}

// The view is on no level, so its site has no window to turn the mouse position into site
// coordinates. Calculating must still work, and the position is then the largest 32-bit value,
// which lies in no cell, so nothing appears hot.
TEST_F(TSiteTest, AViewInfoWithoutASiteWindowTakesNoMousePosition) {
    auto* Loose = cxCreateGridComponent<TTestGridView>(Form);
    ASSERT_FALSE(Loose->GetSite()->HandleAllocated());
    Loose->GetViewInfo()->MainCalculate(TRect{0, 0, 50, 40});
    EXPECT_EQ(Loose->GetViewInfo()->GetMousePos(), (TPoint{2147483647, 2147483647}));
    Loose->Free();
}

// Two separate calls refresh the stored mouse position. The pointer is moved to a new place before
// the second, so a value left over from the first would fail.
TEST_F(TSiteTest, TheMousePositionIsTakenByCalculationsAndVisibilityUpdates) {
    TcxGridSite* Site = V->GetSite();
    ASSERT_TRUE(Site->HandleAllocated());
    MoveTo(Site, 5, 6);
    V->GetViewInfo()->Recalculate();
    EXPECT_EQ(V->GetViewInfo()->GetMousePos(), (TPoint{5, 6}));
    MoveTo(Site, 20, 30);
    V->GetViewInfo()->UpdateSiteVisibility(true);
    EXPECT_EQ(V->GetViewInfo()->GetMousePos(), (TPoint{20, 30}));
}

TEST_F(TSiteTest, TheGridsCursorsAreTheControlLibrarysRegisteredOnes) {
    // The values are written out as numbers so that renumbering a cursor constant is noticed here.
    const std::vector<std::pair<TCursor, TCursor>> Cursors = {
        {crcxGridRemove, 2108}, {crcxGridVertSize, 2109}, {crcxGridHorzSize, 2110},
        {crcxGridMultiDrag, 2111}, {crcxGridNoDrop, 2112}, {crcxGridDrag, 2113}};
    for (const auto& [Cursor, Expected] : Cursors) {
        EXPECT_EQ(Cursor, Expected);
        // Loaded from the program's cursor resources, not the default arrow.
        EXPECT_NE(Screen->GetCursors(Cursor), Screen->GetCursors(crDefault)) << Expected;
    }
}

// A left press on a hot cell presses it. For a pressable cell the press works as a switch, and the
// result also tells whether the cell has handled the click.
TEST_F(TSiteTest, HotAndPressedStatesFollowTheButtons) {
    struct Case {
        const char* Name;
        bool HotTrack, Pressable;
        TcxGridCellState Start;
        TMouseButton Button;
        TcxGridCellState After;
        bool Handled;
    };
    // In the fifth case a press on an already pressed cell releases it to gcsSelected. In the last
    // one the cell is not hot, so its state stays gcsNone, yet the press still counts as handled
    // because the cell is pressable.
    const std::vector<Case> Cases = {
        {"left press on a hot cell", true, false, gcsSelected, mbLeft, gcsPressed, true},
        {"right press on a hot cell", true, false, gcsSelected, mbRight, gcsSelected, false},
        {"no hot tracking", false, false, gcsNone, mbLeft, gcsNone, false},
        {"pressable hot cell", true, true, gcsSelected, mbLeft, gcsPressed, true},
        {"pressable pressed cell", true, true, gcsPressed, mbLeft, gcsSelected, true},
        {"pressable normal cell", true, true, gcsNone, mbLeft, gcsNone, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestCell Cell(V->GetViewInfo());
        Cell.HotTrack = C.HotTrack;
        Cell.Pressable = C.Pressable;
        Cell.Calculate(0, 0, 40, 20);
        // The starting state is set after Calculate and directly, without mouse moves, so that a
        // case depends on the press alone.
        Cell.SetState(C.Start);
        TcxCustomGridHitTest* HitTest = Cell.GetHitTest(TPoint{5, 5});
        EXPECT_EQ(Cell.MouseDown(HitTest, C.Button, TShiftState{}), C.Handled);
        EXPECT_EQ(Cell.GetState(), C.After);
    }
    // A cell without hot tracking never becomes hot; a pressed one clicks on release.
    TTestCell Cell(V->GetViewInfo());
    Cell.Calculate(0, 0, 40, 20);
    // The same cell goes through the whole sequence from here: a move without hot tracking, a move
    // with it, a press and a release. The steps must stay in this order, as each starts from the
    // state the last one left.
    Cell.HotTrack = false;
    EXPECT_FALSE(Cell.MouseMove(Cell.GetHitTest(TPoint{5, 5}), TShiftState{}));
    EXPECT_EQ(Cell.GetState(), gcsNone);
    Cell.HotTrack = true;
    EXPECT_TRUE(Cell.MouseMove(Cell.GetHitTest(TPoint{5, 5}), TShiftState{}));
    EXPECT_EQ(Cell.GetState(), gcsSelected);
    Cell.MouseDown(Cell.GetHitTest(TPoint{5, 5}), mbLeft, TShiftState{});
    // The release counts as one click and leaves the cell in gcsNone rather than hot.
    EXPECT_TRUE(Cell.MouseUp(Cell.GetHitTest(TPoint{5, 5}), mbLeft, TShiftState{}));
    EXPECT_EQ(Cell.Clicks, 1);
    EXPECT_EQ(Cell.GetState(), gcsNone);
}

TEST_F(TSiteTest, AFreedCellLeavesNoMouseCaptureBehind) {
    TcxGridSite* Site = V->GetSite();
    // Created on the heap so that it can be destroyed while the site that holds the capture lives
    // on.
    auto* Cell = new TTestCell(V->GetViewInfo());
    Cell->Calculate(0, 0, 40, 20);
    Cell->SetMouseCapture(true);
    ASSERT_TRUE(Cell->HasMouseCapture());
    // Destroying the cell has to release the capture; otherwise the site would keep a pointer to
    // freed memory.
    delete Cell;
    EXPECT_EQ(Site->GetMouseCaptureObject(), nullptr);
    // The site's next capture change must not reach the freed cell.
    Site->SetMouseCaptureObject(nullptr);
}

// A handler may free the view while one of the view's own methods is still running. Code that goes
// on after calling a handler registers a pointer beforehand and checks whether it has become null.
TEST_F(TSiteTest, ADestroyWatchReadsNilAfterAFreeInsideAHandler) {
    TcxCustomGridView* Watched = V;
    // The address of the pointer is handed over, not its value, because the view has to write null
    // into it when it is destroyed.
    V->AddDestroyWatch(&Watched);
    Grid->OnLayoutChanged = [&](TcxCustomGrid*, TcxCustomGridView* AView) {
        if (AView == V) V->Free();
    };
    V->LayoutChanged(true);
    EXPECT_EQ(Watched, nullptr);
    // The level and the grid hold references to the view as well, and these must be cleared by the
    // same destruction.
    EXPECT_EQ(Level->GetGridView(), nullptr);
    EXPECT_EQ(Grid->GetFocusedView(), nullptr);
    // Taken off before the test ends, so that layout changes while the grid is torn down do not
    // run it.
    Grid->OnLayoutChanged = nullptr;
}

} // namespace

namespace {

// The view publishes mouse, key and drag settings but keeps them in its site, the window that
// receives the input. Setting one on the view is therefore seen at the site.
TEST_F(TSiteTest, TheViewsEventsAndOptionsLiveOnItsSite) {
    int Clicks = 0;
    V->SetOnDblClick([&](TObject*) { ++Clicks; });
    ASSERT_TRUE(V->GetSite()->OnDblClick.Assigned());
    // Calling the site's event stands in for a real double click and must reach the handler given
    // to the view.
    V->GetSite()->OnDblClick(V->GetSite());
    EXPECT_EQ(Clicks, 1);
    // These are looked up by name in the published properties, which is how streaming and design
    // tools find them; a property that is merely public would fail.
    for (const char* Name : {"DragMode", "OnDblClick", "OnKeyDown", "OnMouseWheelUp", "OnStartDrag", "StylesEvents",
                             "DataControllerEvents"})
        EXPECT_TRUE(IsPublishedProp(V, Name)) << Name;
    V->SetDragMode(dmAutomatic);
    EXPECT_EQ(V->GetSite()->GetDragMode(), dmAutomatic);
    // A copy takes the events and options along.
    auto* Copy = cxCreateGridComponent<TTestGridView>(Form);
    Copy->Assign(V);
    // The copy has a site of its own, so the events and the drag mode have to be carried over from
    // one site to the other.
    EXPECT_TRUE(Copy->GetSite()->OnDblClick.Assigned());
    EXPECT_EQ(Copy->GetDragMode(), dmAutomatic);
    // A source that is no view must be refused with an exception rather than be ignored.
    EXPECT_THROW(Copy->Assign(Grid->GetRootLevelOptions()), Exception);
    Copy->Free();
}

} // namespace
