// Master rows on the headless backend: a collapsed row as high as a data
// row, the expand-button column and its right border beside the details
// only, the details staying in place while the columns scroll, the height
// limits of the details, and expand buttons for rows without details.
#include "ColumnViewTestSupport.h"
#include "GridTestSupport.h"

#include "platform/rtl/Conversions.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "ui/data/cxValueType.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridMasterDataRowViewInfo.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

namespace {

class TMasterDataRowTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        Grid->GetLookAndFeel()->SetKind(lfStandard);
        Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridTableView>(Form);
        View->SetName("Master");
        Level->SetGridView(View);
        AddThreeColumns(View, {"colName", "colCount", "colKind"}, 3, 80);
        View->GetOptionsView()->SetGroupByBox(false);
        View->GetOptionsView()->SetGridLineColor(clRed);
        DetailLevel = new TcxGridLevel(Form);
        Level->AddChild(DetailLevel);
        Detail = cxCreateGridComponent<TcxGridTableView>(Form);
        Detail->SetName("Detail");
        DetailLevel->SetGridView(Detail);
        TcxGridColumn* Column = Detail->CreateColumn();
        Column->SetName("colDetailName");
        Column->SetWidth(100);
        Detail->GetDataController()->ChangeValueTypeClass(0, cxValueTypeClass<TcxStringValueType>());
        FillThreeColumns(View->GetDataController(), 4);
    }
    void Layout(Integer AWidth = 400, Integer AHeight = 300) {
        Grid->SetBounds(0, 0, AWidth, AHeight);
        Pump();
        View->GetViewInfo()->MainCalculate(View->GetSite()->GetBoundsRect());
    }
    // Expands the row of ARecordIndex with ACount detail records.
    TcxGridTableView* Expand(Integer ARecordIndex, Integer ACount) {
        auto* Clone =
            dynamic_cast<TcxGridTableView*>(View->GetDataController()->GetDetailLinkObject(ARecordIndex, 0));
        if (!Clone) return nullptr;
        TcxCustomDataController* D = Clone->GetDataController();
        D->SetRecordCount(ACount);
        for (Integer I = 0; I < ACount; ++I)
            D->SetValue(I, 0, Variant(AnsiString("d") + IntToStr(I)));
        View->GetViewData()->GetRecordByRecordIndex(ARecordIndex)->Expand(false);
        return Clone;
    }
    TcxGridTableViewInfo* VI() { return View->GetViewInfo(); }
    TcxGridMasterDataRowViewInfo* Row(Integer AIndex) {
        return dynamic_cast<TcxGridMasterDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetItemRaw(AIndex));
    }
    void Repaint() {
        View->GetSite()->Invalidate();
        View->GetSite()->Update();
    }
    COLORREF Pixel(Integer X, Integer Y) { return TestWindowPixel(View->GetSite()->GetHandle(), X, Y); }
    static COLORREF Rgb(TColor C) { return ColorToRGB(C); }

    TcxGridLevel* Level = nullptr;
    TcxGridLevel* DetailLevel = nullptr;
    TcxGridTableView* View = nullptr;
    TcxGridTableView* Detail = nullptr;
};

TEST_F(TMasterDataRowTest, ACollapsedMasterRowIsAsHighAsADataRowAndItsExpandCellHasNoRightBorder) {
    Layout();
    TcxGridMasterDataRowViewInfo* R = Row(0);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->Bounds().Height(), VI()->GetRowsViewInfo()->GetDataRowHeight());
    EXPECT_FALSE(R->GetDetailsSiteVisible());
    const Integer Indent = VI()->GetLevelIndent();
    EXPECT_EQ(R->GetDataLeft(), R->GetContentLeft() + Indent);
    TcxGridExpandButtonCellViewInfo* E = R->GetExpandButtonCellViewInfo();
    EXPECT_EQ(E->Bounds(),
              (TRect{R->GetContentLeft(), R->Bounds().Top, R->GetDataLeft(), R->Bounds().Bottom}));
    EXPECT_FALSE(E->GetBordersField().Contains(bRight));
    EXPECT_TRUE(E->GetBordersField().Contains(bBottom));
    EXPECT_EQ(R->GetCellViewInfo(0)->Bounds().Left, R->GetDataLeft())
        << "the cells start right of the column";
    EXPECT_FALSE(IsRectEmpty(&R->GetExpandButtonBounds()));
    Repaint();
    EXPECT_NE(Pixel(E->Bounds().Right - 1, E->Bounds().Top + 1), Rgb(clRed)) << "no right border";
    EXPECT_EQ(Pixel(E->Bounds().Left + 1, E->Bounds().Bottom - 1), Rgb(clRed)) << "the bottom border";
}

TEST_F(TMasterDataRowTest, AnExpandedMasterRowHoldsItsDetailUnderTheCells) {
    TcxGridTableView* Clone = Expand(0, 3);
    ASSERT_NE(Clone, nullptr);
    Layout();
    TcxGridMasterDataRowViewInfo* R = Row(0);
    ASSERT_NE(R, nullptr);
    ASSERT_TRUE(R->GetDetailsSiteVisible());
    TcxGridDetailsSiteViewInfo* Site = R->GetDetailsSiteViewInfo();
    const Integer DataHeight = VI()->GetRowsViewInfo()->GetDataRowHeight();
    EXPECT_EQ(R->GetBaseHeight(), DataHeight);
    EXPECT_EQ(R->Bounds().Height(), DataHeight + Site->GetHeight());
    EXPECT_TRUE(Site->GetFullyVisible());
    TcxGridExpandButtonCellViewInfo* E = R->GetExpandButtonCellViewInfo();
    const TRect& S = Site->GetBounds();
    EXPECT_EQ(S.Left, E->Bounds().Right);
    EXPECT_EQ(S.Top, R->Bounds().Top + DataHeight);
    TRect Client;
    VI()->GetClientBounds(Client);
    EXPECT_EQ(S.Width(), Client.Width() - VI()->GetLevelIndent());
    EXPECT_EQ(R->GetDetailsAreaViewInfo()->Bounds(), S);
    // The detail's site is a window of the master's site in the client area.
    EXPECT_EQ(Clone->GetSite()->GetParent(), View->GetSite());
    EXPECT_EQ(Clone->GetSite()->GetBoundsRect(), (TRect{S.Left + 1, S.Top + 1, S.Right - 1, S.Bottom - 1}));
    EXPECT_EQ(Clone->GetViewInfo()->GetRowsViewInfo()->GetCount(), 3);
    EXPECT_TRUE(E->GetBordersField().Contains(bRight));
    Repaint();
    const Integer X = E->Bounds().Right - 1;
    EXPECT_EQ(Pixel(X, S.Top + 2), Rgb(clRed)) << "the right border beside the details";
    EXPECT_NE(Pixel(X, E->Bounds().Top + 1), Rgb(clRed)) << "none beside the cells";
    // The second row follows the details.
    EXPECT_EQ(Row(1)->Bounds().Top, R->Bounds().Bottom);
}

TEST_F(TMasterDataRowTest, ScrolledSidewaysTheDetailStaysWhereItIs) {
    for (Integer I = 0; I < 3; ++I)
        View->GetColumn(I)->SetWidth(200);
    TcxGridTableView* Clone = Expand(0, 2);
    ASSERT_NE(Clone, nullptr);
    Layout();
    const Integer CellLeft = Row(0)->GetCellViewInfo(0)->Bounds().Left;
    const Integer ColumnRight = Row(0)->GetExpandButtonCellViewInfo()->Bounds().Right;
    const TRect SiteBounds = Row(0)->GetDetailsSiteViewInfo()->GetBounds();
    const TRect DetailWindow = Clone->GetSite()->GetBoundsRect();
    View->GetController()->SetLeftPos(40);
    Pump();
    ASSERT_EQ(View->GetController()->GetLeftPos(), 40) << "the columns are wider than the site";
    TcxGridMasterDataRowViewInfo* R = Row(0);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->GetCellViewInfo(0)->Bounds().Left, CellLeft - 40) << "the master's cells move";
    EXPECT_EQ(R->GetExpandButtonCellViewInfo()->Bounds().Right, ColumnRight);
    EXPECT_EQ(R->GetDetailsSiteViewInfo()->GetBounds(), SiteBounds);
    EXPECT_EQ(Clone->GetSite()->GetBoundsRect(), DetailWindow);
}

TEST_F(TMasterDataRowTest, TheDetailsTakeAtMostTheMaxDetailHeightOrTheRoomLeft) {
    struct Case {
        Integer MaxDetailHeight;
        Integer GridHeight;
    } Cases[] = {{100, 400}, {0, 160}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.MaxDetailHeight);
        Level->SetMaxDetailHeight(C.MaxDetailHeight);
        TcxGridTableView* Clone = Expand(0, 30);
        ASSERT_NE(Clone, nullptr);
        Layout(400, C.GridHeight);
        TcxGridMasterDataRowViewInfo* R = Row(0);
        ASSERT_NE(R, nullptr);
        TcxGridDetailsSiteViewInfo* Site = R->GetDetailsSiteViewInfo();
        const Integer Expected = C.MaxDetailHeight != 0 ? C.MaxDetailHeight : R->GetDetailsMaxHeight();
        EXPECT_EQ(Site->GetHeight(), Expected);
        EXPECT_EQ(Site->GetBounds().Height(), Expected);
        EXPECT_EQ(Clone->GetSite()->GetHeight(), Expected - 2) << "inside the frame";
        // Measured again (the row took the height from the cache).
        EXPECT_EQ(Site->CalculateHeight(), Expected);
        EXPECT_FALSE(Site->GetFullyVisible()) << "thirty rows do not fit";
        if (C.MaxDetailHeight == 0) {
            TRect Rows;
            VI()->GetRowsViewInfo()->GetRowsAreaBounds(Rows);
            EXPECT_EQ(R->Bounds().Bottom, Rows.Bottom) << "the row fills the rows area";
        }
        View->GetViewData()->GetRecordByRecordIndex(0)->Collapse(false);
    }
}

TEST_F(TMasterDataRowTest, ExpandButtonsForRowsWithoutDetailsFollowTheOption) {
    for (bool Show : {false, true}) {
        SCOPED_TRACE(Show);
        View->GetOptionsView()->SetExpandButtonsForEmptyDetails(Show);
        Layout();
        TcxGridMasterDataRowViewInfo* R = Row(1);
        ASSERT_NE(R, nullptr);
        EXPECT_EQ(!IsRectEmpty(&R->GetExpandButtonBounds()), Show);
        TRect Area;
        R->GetExpandButtonAreaBounds(Area);
        Click(View->GetSite(), (Area.Left + Area.Right) / 2, (Area.Top + Area.Bottom) / 2);
        Pump();
        EXPECT_EQ(View->GetDataController()->GetDetailExpanding(1), Show) << "a click on the button expands";
        View->GetViewData()->GetRecordByRecordIndex(1)->Collapse(false);
        // A later click is not the second of a double click.
        Advance(2000);
    }
}

// Expanding lays the view out anew at once, freeing the row's view info
// while its mouse handling runs: the second press of a double click on the
// button toggles the row once more and reads nothing of the freed row.
TEST_F(TMasterDataRowTest, ADoubleClickOnTheExpandButtonTogglesTheRowTwice) {
    Layout();
    TRect Area;
    Row(2)->GetExpandButtonAreaBounds(Area);
    const Integer X = (Area.Left + Area.Right) / 2, Y = (Area.Top + Area.Bottom) / 2;
    Click(View->GetSite(), X, Y);
    Pump();
    EXPECT_TRUE(View->GetDataController()->GetDetailExpanding(2));
    Click(View->GetSite(), X, Y);
    Pump();
    EXPECT_FALSE(View->GetDataController()->GetDetailExpanding(2));
}

} // namespace

namespace {

// A detail record made visible scrolls the master so that its row shows,
// counting the master rows with their details.
TEST_F(TMasterDataRowTest, MakingADetailRecordVisibleBringsItsMasterRowIntoView) {
    FillThreeColumns(View->GetDataController(), 20);
    TcxGridTableView* Clone = Expand(15, 2);
    ASSERT_NE(Clone, nullptr);
    Layout(400, 200);
    TcxCustomGridTableController* Master = View->GetController();
    Master->SetTopRecordIndex(0);
    Pump();
    TcxCustomGridRecord* MasterRecord = View->GetViewData()->GetRecordByRecordIndex(15);
    ASSERT_GT(MasterRecord->GetIndex(),
              Master->GetTopRecordIndex() + VI()->GetRowsViewInfo()->GetVisibleCount())
        << "the row starts out of view";
    Clone->GetController()->MakeRecordVisible(Clone->GetViewData()->GetRecord(0));
    Pump();
    EXPECT_GT(Master->GetTopRecordIndex(), 0);
    const Integer Top = Master->GetTopRecordIndex();
    EXPECT_LE(Top, MasterRecord->GetIndex());
    EXPECT_LT(MasterRecord->GetIndex(), Top + VI()->GetRowsViewInfo()->GetVisibleCount())
        << "the master row with its details is fully visible";
}

} // namespace

namespace {

// With two detail levels and tabs on top, a click on the second tab shows
// the row's other detail.
TEST_F(TMasterDataRowTest, TabsOverTheDetailsSwitchTheRowsDetailLevel) {
    DetailLevel->SetCaption("First");
    auto* Second = new TcxGridLevel(Form);
    Level->AddChild(Second);
    Second->SetCaption("Second");
    auto* SecondView = cxCreateGridComponent<TcxGridTableView>(Form);
    SecondView->SetName("Detail2");
    Second->SetGridView(SecondView);
    Level->GetOptions()->SetDetailTabsPosition(dtpTop);
    TcxGridTableView* Clone = Expand(0, 2);
    ASSERT_NE(Clone, nullptr);
    Layout();
    TcxGridDetailsSiteViewInfo* Site = Row(0)->GetDetailsSiteViewInfo();
    TcxCustomGridDetailsSiteTabsViewInfo* Tabs = Site->GetTabsViewInfo();
    ASSERT_NE(Tabs, nullptr);
    ASSERT_EQ(Tabs->GetTabCount(), 2);
    EXPECT_TRUE(Tabs->GetTab(0)->GetIsActive());
    EXPECT_EQ(Clone->GetSite()->GetTop(), Site->GetBounds().Top + Tabs->GetStripHeight() + 1)
        << "the detail sits under the strip, inside the frame";
    const TRect B = Tabs->GetTab(1)->Bounds();
    Click(View->GetSite(), (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    Pump();
    EXPECT_EQ(View->GetDataController()->GetDetailActiveRelationIndex(0), 1);
    ASSERT_NE(Row(0), nullptr);
    EXPECT_EQ(Row(0)->GetDetailsSiteViewInfo()->GetActiveLevel(), Second);
    ASSERT_NE(Row(0)->GetDetailsSiteViewInfo()->GetTabsViewInfo(), nullptr);
    EXPECT_TRUE(Row(0)->GetDetailsSiteViewInfo()->GetTabsViewInfo()->GetTab(1)->GetIsActive());
}

} // namespace

namespace {

// Counting rows lays the master out once more, only to count: the detail of
// an expanded row is measured with it but stays shown where it is.
TEST_F(TMasterDataRowTest, ATrialLayoutOfTheMasterLeavesTheDetailShownInPlace) {
    FillThreeColumns(View->GetDataController(), 20);
    TcxGridTableView* Clone = Expand(1, 2);
    ASSERT_NE(Clone, nullptr);
    Layout(400, 240);
    const TRect Before = Clone->GetSite()->GetBoundsRect();
    ASSERT_EQ(Clone->GetSite()->GetParent(), View->GetSite());
    struct Case {
        Integer First;
        bool Down;
    } Cases[] = {{0, true}, {6, false}, {1, false}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.First);
        EXPECT_GT(View->GetController()->GetVisibleRecordCount(C.First, C.Down), 0);
        EXPECT_EQ(Clone->GetSite()->GetParent(), View->GetSite()) << "still shown";
        EXPECT_EQ(Clone->GetSite()->GetBoundsRect(), Before) << "still in place";
        EXPECT_FALSE(Clone->GetViewInfo()->IsInternalUse()) << "the mark went with the trial";
    }
}

} // namespace

namespace {

// A detail taking the focus focuses its master row, and the master, while
// it does so, does not take the focus back.
TEST_F(TMasterDataRowTest, AFocusedDetailKeepsTheFocusWhileItsMasterRowIsFocused) {
    TcxGridTableView* Clone = Expand(2, 2);
    ASSERT_NE(Clone, nullptr);
    Layout();
    ASSERT_TRUE(View->GetController()->FocusRecord(0, false));
    ASSERT_EQ(Grid->GetFocusedView(), View);
    Grid->SetFocusedView(Clone);
    Pump();
    EXPECT_EQ(Grid->GetFocusedView(), Clone);
    EXPECT_EQ(View->GetController()->GetFocusedRecordIndex(), 2);
}

} // namespace

namespace {

// The height a master row counts with: its details at their full height;
// counted upward, details that do not fit keep the row out unless it is the
// first one counted.
TEST_F(TMasterDataRowTest, AnExpandedRowCountsWithItsFullDetailsAndUpwardMayNeverFit) {
    TcxGridTableView* Clone = Expand(1, 30);
    ASSERT_NE(Clone, nullptr);
    Layout(400, 160);
    TcxGridMasterDataRowViewInfo* R = Row(1);
    ASSERT_NE(R, nullptr);
    ASSERT_EQ(R->GetIndex(), 1);
    TcxGridDetailsSiteViewInfo* Site = R->GetDetailsSiteViewInfo();
    Site->CalculateHeight();
    ASSERT_FALSE(Site->GetFullyVisible());
    const Integer Counted = R->GetHeight() - Site->GetHeight() + Site->GetNormalHeight();
    EXPECT_EQ(R->GetRowHeight(), Counted) << "counted downward";
    VI()->SetCalculateDown(false);
    EXPECT_EQ(R->GetRowHeight(), 1073741823) << "upward, not the first counted";
    VI()->SetCalculateDown(true);
    EXPECT_EQ(Row(0)->GetRowHeight(), Row(0)->GetHeight()) << "a collapsed row counts its own height";
}

} // namespace

namespace {

// The rows are laid out anew from the master's cache: a row whose details
// did not fit still knows it, so counted upward it keeps out, whether the
// details were cut by the room left or by MaxDetailHeight.
TEST_F(TMasterDataRowTest, DetailsThatDidNotFitStayUnfitWhenTakenFromTheCache) {
    struct Case {
        Integer MaxDetailHeight;
        Integer GridHeight;
    } Cases[] = {{100, 400}, {0, 160}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.MaxDetailHeight);
        Level->SetMaxDetailHeight(C.MaxDetailHeight);
        TcxGridTableView* Clone = Expand(1, 30);
        ASSERT_NE(Clone, nullptr);
        Layout(400, C.GridHeight);
        // Laid out once more: the row's parts are new, its sizes cached.
        VI()->MainCalculate(View->GetSite()->GetBoundsRect());
        TcxGridMasterDataRowViewInfo* R = Row(1);
        ASSERT_NE(R, nullptr);
        ASSERT_TRUE(R->GetDetailsSiteVisible());
        TcxGridDetailsSiteViewInfo* Site = R->GetDetailsSiteViewInfo();
        EXPECT_GT(R->GetHeight(), VI()->GetRowsViewInfo()->GetDataRowHeight());
        EXPECT_FALSE(Site->GetFullyVisible()) << "thirty detail rows do not fit";
        VI()->SetCalculateDown(false);
        EXPECT_EQ(R->GetRowHeight(), 1073741823) << "upward, not the first counted";
        VI()->SetCalculateDown(true);
        View->GetViewData()->GetRecordByRecordIndex(1)->Collapse(false);
    }
}

// A detail that fits is not marked unfit by the cache either.
TEST_F(TMasterDataRowTest, DetailsThatFitStayFittingWhenTakenFromTheCache) {
    TcxGridTableView* Clone = Expand(1, 2);
    ASSERT_NE(Clone, nullptr);
    Layout(400, 400);
    VI()->MainCalculate(View->GetSite()->GetBoundsRect());
    TcxGridMasterDataRowViewInfo* R = Row(1);
    ASSERT_NE(R, nullptr);
    TcxGridDetailsSiteViewInfo* Site = R->GetDetailsSiteViewInfo();
    EXPECT_TRUE(Site->GetFullyVisible());
    VI()->SetCalculateDown(false);
    EXPECT_EQ(R->GetRowHeight(), R->GetHeight()) << "its details at their full height";
    VI()->SetCalculateDown(true);
}

} // namespace

namespace {

// The grid lines decide the borders: the details area has only a bottom
// one, with horizontal lines; the expand-button cell keeps the right side
// a cell has with vertical lines only while the row is expanded and has
// its bottom side. Expanded, the cell reaches down beside the details.
TEST_F(TMasterDataRowTest, GridLinesDecideTheBordersOfTheDetailsAreaAndTheExpandCell) {
    struct Case {
        TcxGridLines Lines;
        bool Expanded;
        bool Bottom, Right;
    } Cases[] = {
        {glBoth, false, true, false},      {glBoth, true, true, true},        {glHorizontal, true, true, false},
        {glVertical, true, false, false},  {glNone, true, false, false},      {glHorizontal, false, true, false},
    };
    for (const Case& C : Cases) {
        static const char* Names[] = {"both", "none", "vertical", "horizontal"};
        SCOPED_TRACE(std::string(Names[C.Lines]) + (C.Expanded ? " expanded" : ""));
        View->GetOptionsView()->SetGridLines(C.Lines);
        if (C.Expanded) {
            ASSERT_NE(Expand(0, 2), nullptr);
        }
        Layout();
        TcxGridMasterDataRowViewInfo* R = Row(0);
        ASSERT_NE(R, nullptr);
        ASSERT_EQ(R->GetDetailsSiteVisible(), C.Expanded);
        TcxGridExpandButtonCellViewInfo* E = R->GetExpandButtonCellViewInfo();
        EXPECT_EQ(E->GetBordersField().Contains(bBottom), C.Bottom);
        EXPECT_EQ(E->GetBordersField().Contains(bRight), C.Right);
        EXPECT_EQ(E->GetBackgroundBitmap(), R->GetBackgroundBitmap());
        if (C.Expanded) {
            EXPECT_EQ(R->GetDetailsAreaViewInfo()->GetBordersField(),
                      C.Bottom ? TcxBorders{bBottom} : TcxBorders{});
            EXPECT_EQ(E->Bounds().Height(), R->GetBaseHeight() + R->GetDetailsAreaViewInfo()->Bounds().Height());
            EXPECT_EQ(E->Bounds().Bottom, R->Bounds().Bottom);
            View->GetViewData()->GetRecordByRecordIndex(0)->Collapse(false);
        }
    }
}

// A point in the details goes to the detail view; one in the master's
// cells stays with the master. The details site draws with the master's
// canvas and painter.
TEST_F(TMasterDataRowTest, APointInTheDetailsHitsTheDetailView) {
    TcxGridTableView* Clone = Expand(0, 3);
    ASSERT_NE(Clone, nullptr);
    Layout();
    TcxGridMasterDataRowViewInfo* R = Row(0);
    ASSERT_NE(R, nullptr);
    TcxGridDetailsSiteViewInfo* Site = R->GetDetailsSiteViewInfo();
    EXPECT_EQ(Site->GetCanvas(), VI()->GetCanvas());
    EXPECT_EQ(Site->GetLookAndFeelPainter(), VI()->GetLookAndFeelPainter());
    EXPECT_EQ(Site->GetLevel(), Level);
    // The detail's second row, in the master's coordinates.
    TcxCustomGridRowViewInfo* DetailRow = Clone->GetViewInfo()->GetRowsViewInfo()->GetRow(1);
    ASSERT_NE(DetailRow, nullptr);
    const TRect DB = DetailRow->Bounds();
    const TPoint Inside{Clone->GetSite()->GetLeft() + DB.Left + 20, Clone->GetSite()->GetTop() + DB.Top + 2};
    TcxCustomGridHitTest* H = R->GetHitTest(Inside);
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), htCell);
    auto* Record = dynamic_cast<TcxGridRecordCellHitTest*>(H);
    ASSERT_NE(Record, nullptr);
    EXPECT_EQ(Record->GetGridRecord(), Clone->GetViewData()->GetRecord(1)) << "the detail's record";
    const TRect Cell = R->GetCellViewInfo(1)->Bounds();
    TcxCustomGridHitTest* M = R->GetHitTest(TPoint{Cell.Left + 3, Cell.Top + 3});
    ASSERT_NE(M, nullptr);
    auto* MasterCell = dynamic_cast<TcxGridRecordCellHitTest*>(M);
    ASSERT_NE(MasterCell, nullptr);
    EXPECT_EQ(MasterCell->GetGridRecord(), R->GetGridRecord());
}

// Scrolled out of view, the master row takes its detail's window off the
// master's site; scrolled back, the detail shows again.
TEST_F(TMasterDataRowTest, AMasterRowScrolledAwayHidesItsDetail) {
    FillThreeColumns(View->GetDataController(), 20);
    TcxGridTableView* Clone = Expand(0, 2);
    ASSERT_NE(Clone, nullptr);
    Layout(400, 200);
    ASSERT_EQ(Clone->GetSite()->GetParent(), View->GetSite());
    View->GetController()->SetTopRecordIndex(5);
    Pump();
    ASSERT_EQ(View->GetController()->GetTopRecordIndex(), 5);
    EXPECT_EQ(Clone->GetSite()->GetParent(), nullptr);
    View->GetController()->SetTopRecordIndex(0);
    Pump();
    EXPECT_EQ(Clone->GetSite()->GetParent(), View->GetSite());
    ASSERT_NE(Row(0), nullptr);
    EXPECT_EQ(Clone->GetSite()->GetTop(), Row(0)->GetDetailsSiteViewInfo()->GetBounds().Top + 1);
}

// The grid's focus leaving: the master's focus pass reaches the detail's
// controller, and the detail's selected rows are drawn again in the
// inactive colours, though the detail lives in a window of its own.
TEST_F(TMasterDataRowTest, TheFocusLeavingTheGridRedrawsTheDetailsSelection) {
    TcxGridTableView* Clone = Expand(0, 3);
    ASSERT_NE(Clone, nullptr);
    Clone->GetOptionsSelection()->SetMultiSelect(true);
    Layout();
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 310, 50, 20);
    View->GetSite()->SetFocus();
    Pump();
    ASSERT_EQ(Grid->GetFocusedView(), View);
    Clone->GetDataController()->ChangeRowSelection(1, true);
    Pump();
    Clone->GetSite()->Invalidate();
    Clone->GetSite()->Update();
    auto* DetailRow = dynamic_cast<TcxGridDataRowViewInfo*>(Clone->GetViewInfo()->GetRowsViewInfo()->GetRow(1));
    ASSERT_NE(DetailRow, nullptr);
    const TRect B = DetailRow->GetCellViewInfo(0)->Bounds();
    const Integer X = B.Right - 4, Y = (B.Top + B.Bottom) / 2;
    HWND Detail = Clone->GetSite()->GetHandle();
    ASSERT_EQ(TestWindowPixel(Detail, X, Y), Rgb(clHighlight)) << "selected while the grid has the focus";
    Other->SetFocus();
    Pump();
    EXPECT_NE(TestWindowPixel(Detail, X, Y), Rgb(clHighlight)) << "drawn again without the focus";
}

} // namespace

namespace {

// Less room than a data row leaves the details a negative share: they may
// take nothing, MaxDetailHeight or not.
TEST_F(TMasterDataRowTest, NoRoomLeftGivesTheDetailsNoHeight) {
    for (Integer MaxDetailHeight : {0, 100}) {
        SCOPED_TRACE(MaxDetailHeight);
        Level->SetMaxDetailHeight(MaxDetailHeight);
        TcxGridTableView* Clone = Expand(0, 2);
        ASSERT_NE(Clone, nullptr);
        Layout(400, 30);
        TcxGridMasterDataRowViewInfo* R = Row(0);
        ASSERT_NE(R, nullptr);
        ASSERT_LT(R->GetDetailsMaxHeight(), 0) << "the case needs less room than a data row";
        TcxGridDetailsSiteViewInfo* Site = R->GetDetailsSiteViewInfo();
        EXPECT_EQ(Site->GetMaxHeight(), 0);
        EXPECT_EQ(Site->CalculateHeight(), 0);
        View->GetViewData()->GetRecordByRecordIndex(0)->Collapse(false);
    }
}

} // namespace

namespace {

// The handler choosing a detail view is told the master record it is for.
TEST_F(TMasterDataRowTest, ADetailViewIsChosenPerMasterRecord) {
    std::vector<Integer> Asked;
    DetailLevel->OnGetGridView = [&](TcxGridLevel* ALevel, TcxCustomGridRecord* AMasterRecord,
                                     TcxCustomGridView*& AView) {
        EXPECT_EQ(ALevel, DetailLevel);
        Asked.push_back(AMasterRecord ? AMasterRecord->GetRecordIndex() : -1);
        // The last record gets no detail.
        if (AMasterRecord && AMasterRecord->GetRecordIndex() == 3) AView = nullptr;
    };
    for (Integer R : {2, 3, 0}) {
        SCOPED_TRACE(R);
        TcxCustomGridView* Clone = DetailLevel->CreateDetailView(DetailLevel->GetDataRelation(), R);
        ASSERT_FALSE(Asked.empty());
        EXPECT_EQ(Asked.back(), R);
        EXPECT_EQ(Clone != nullptr, R != 3);
        if (Clone) Clone->Free();
    }
    DetailLevel->OnGetGridView = nullptr;
}

// Something dragged and held over a master row's tab of another level makes
// that level the row's active detail, after the grid's waiting time.
TEST_F(TMasterDataRowTest, ADragWaitingOverAMasterRowsTabOpensItsLevel) {
    auto* Second = new TcxGridLevel(Form);
    Level->AddChild(Second);
    Second->SetCaption("Second");
    auto* SecondView = cxCreateGridComponent<TcxGridTableView>(Form);
    SecondView->SetName("Detail2");
    Second->SetGridView(SecondView);
    Level->GetOptions()->SetDetailTabsPosition(dtpTop);
    ASSERT_NE(Expand(0, 2), nullptr);
    Layout();
    TcxCustomGridDetailsSiteTabsViewInfo* Tabs = Row(0)->GetDetailsSiteViewInfo()->GetTabsViewInfo();
    ASSERT_NE(Tabs, nullptr);
    const TRect B = Tabs->GetTab(1)->Bounds();
    const TPoint P{(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2};
    auto* Info = dynamic_cast<TcxGridDragOpenInfoMasterDataRowTab*>(
        View->GetController()->GetDragOpenInfo(VI()->GetHitTest(P)));
    ASSERT_NE(Info, nullptr);
    EXPECT_EQ(Info->GetTabLevel(), Second);
    EXPECT_EQ(Info->GetGridRow(), View->GetViewData()->GetRecord(0));
    Info->Free();
    bool Accept = false;
    View->GetController()->DragOver(nullptr, P.X, P.Y, dsDragMove, Accept);
    ASSERT_NE(Grid->GetController()->GetDragOpenTimer(), nullptr);
    EXPECT_EQ(View->GetDataController()->GetDetailActiveRelationIndex(0), 0);
    Advance(Grid->GetDragOpeningWaitTime() + 50);
    Pump();
    EXPECT_EQ(View->GetDataController()->GetDetailActiveRelationIndex(0), 1);
    View->GetController()->DragOver(nullptr, P.X, P.Y, dsDragLeave, Accept);
}

// The view scrolled to its end with the last row expanded and its detail cut
// off: one more top position and one more scroll bar record, and not all
// records count as visible.
TEST_F(TMasterDataRowTest, ALastMasterRowWhoseDetailIsCutOffAllowsOneMoreTopPosition) {
    auto* C = dynamic_cast<TcxGridTableController*>(View->GetController());
    ASSERT_NE(C, nullptr);
    struct Case {
        const char* Name;
        Integer Row, Details, Top;
        bool PartlyShown;
    } Cases[] = {{"the last row cut off", 3, 30, 3, true},
                 {"the last row's detail fits", 3, 1, 0, false},
                 {"another row cut off", 2, 30, 2, false},
                 {"the last row not reached", 3, 30, 0, false}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        TcxGridTableView* Clone = Expand(K.Row, K.Details);
        ASSERT_NE(Clone, nullptr);
        Layout(400, 160);
        C->SetTopRecordIndex(K.Top);
        Pump();
        VI()->MainCalculate(View->GetSite()->GetBoundsRect());
        ASSERT_EQ(C->GetTopRecordIndex(), K.Top);
        EXPECT_EQ(C->IsLastMasterRowPartlyShown(true), K.PartlyShown);
        const Integer Records = View->GetViewData()->GetRecordCount();
        EXPECT_EQ(C->GetScrollBarRecordCount(), Records + (K.PartlyShown ? 1 : 0));
        if (K.PartlyShown) {
            EXPECT_EQ(C->GetMaxTopRecordIndex(), Records);
            EXPECT_FALSE(C->AllRecordsVisible());
        }
        C->SetTopRecordIndex(0);
        View->GetViewData()->GetRecordByRecordIndex(K.Row)->Collapse(false);
        Pump();
    }
}

} // namespace
