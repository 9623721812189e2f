// The footer and the group footers: heights, where the cells go, which
// rows carry which group footers.
#include "TablePartsTestSupport.h"

#include <string>
#include <vector>

namespace {

// Six records with counts 0 to 5 and the footer switched on, but no summaries: each test adds
// those it needs before its layout, since a column without one shows no cell. The group footer
// tests build on the same fixture and switch the footer off again.
class TGridTableFooterTest : public TTablePartsTest {
protected:
    void SetUp() override {
        TTablePartsTest::SetUp();
        Fill(6);
        View->GetOptionsView()->SetFooter(true);
    }
    TcxDataSummaryItem* AddFooterSum(Integer AColumn) {
        // Add returns a more general item, and SetColumn needs the grid's own class. The cast is
        // unchecked, so it relies on this collection making items of that class.
        auto* Item = static_cast<TcxGridTableSummaryItem*>(
            View->GetDataController()->GetSummary()->GetFooterSummaryItems()->Add());
        Item->SetColumn(Column(AColumn));
        Item->SetKind(skSum);
        return Item;
    }
    TcxGridFooterViewInfo* Footer() { return VI()->GetFooterViewInfo(); }
    TcxGridHeaderViewInfo* Header() { return VI()->GetHeaderViewInfo(); }
};

TEST_F(TGridTableFooterTest, HeightIsBordersItemHeightWithCellOffsetsAndSeparator) {
    AddFooterSum(1);
    Layout();
    // The height below is written in plain numbers, so the painter's three sizes are pinned to 1
    // first. A painter with other sizes stops here and not at a puzzling sum.
    ASSERT_EQ(Painter()->GetFooterBorderSize(), 1);
    ASSERT_EQ(Painter()->GetFooterCellBorderSize(), 1);
    ASSERT_EQ(Painter()->GetFooterCellOffset(), 1);
    EXPECT_EQ(Footer()->GetHeight(), 1 + (LineHeight() + 4 + 2 + 2) + 1 + 1);
    TRect Separator;
    Footer()->GetSeparatorBounds(Separator);
    // The separator lies inside the footer's bounds, as their topmost pixel row, which is why the
    // height counts it.
    EXPECT_EQ(Separator.Top, Footer()->Bounds().Top);
    EXPECT_EQ(Separator.Height(), 1);
    EXPECT_EQ(Footer()->GetFooterItem(1)->GetTextField(), "15.00") << "0 + 1 + ... + 5";
}

TEST_F(TGridTableFooterTest, CellsOnlyForColumnsWithASummaryAtTheirHeadersEdges) {
    AddFooterSum(0);
    AddFooterSum(2);
    Layout();
    TRect Area;
    Footer()->GetItemsAreaBounds(Area);
    const Integer B = Painter()->GetFooterBorderSize(), O = Painter()->GetFooterCellOffset();
    // With border and offset 1, the footer at 0 and headers 100 wide, the area starts at 1. Cell 0
    // then runs from 2 to 1 + 100 - 1 - 1 = 99, and cell 2, under a header from 200 to 300, from
    // 201 to 298.
    struct TCase {
        Integer Column;
        bool Shown;
        Integer Left, Right;
    } Cases[] = {
        // The first starts inside the footer's left border, as wide as the
        // header's first cell less that border; the last is narrower by the
        // right border.
        {0, true, Area.Left + O, Area.Left + Header()->GetItem(0)->GetWidth() - B - O},
        {1, false, 0, 0},
        {2, true, Header()->GetItem(2)->GetRealBounds().Left + O,
         Header()->GetItem(2)->GetRealBounds().Left + Header()->GetItem(2)->GetWidth() - B - O},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Column);
        // The lookup goes by column and gives a cell even for column 1, which has no summary; that
        // cell is merely not visible.
        TcxGridFooterCellViewInfo* Cell = Footer()->GetFooterItem(C.Column);
        EXPECT_EQ(Cell->GetVisible(), C.Shown);
        // An index of -1 marks a column without a summary, and visibility must agree with it.
        EXPECT_EQ(Cell->GetSummaryItemIndex() != -1, C.Shown);
        // The zeros in the table are only fillers for a hidden cell, so its edges are not
        // compared.
        if (!C.Shown) continue;
        EXPECT_EQ(Cell->Bounds().Left, C.Left);
        EXPECT_EQ(Cell->Bounds().Right, C.Right);
    }
    EXPECT_EQ(Area.Left, Footer()->Bounds().Left + B);
}

// The footer takes its cell widths from the header items, so hiding the header must bring its
// height to 0 without losing its range. The footer is therefore checked against the rows and the
// data width instead.
TEST_F(TGridTableFooterTest, AHiddenHeaderStillGivesTheFooterItsRangeAndWidths) {
    AddFooterSum(2);
    View->GetOptionsView()->SetHeader(false);
    Layout();
    EXPECT_EQ(Header()->GetHeight(), 0);
    EXPECT_EQ(Footer()->Bounds().Left, VI()->GetRowsViewInfo()->GetBoundsField().Left);
    EXPECT_EQ(Footer()->Bounds().Width(), VI()->GetDataWidth());
    // The last column's cell ends one border and one offset short of the footer's right edge, just
    // as it does with the header shown.
    EXPECT_EQ(Footer()->GetFooterItem(2)->Bounds().Right,
              Footer()->Bounds().Right - Painter()->GetFooterBorderSize() - Painter()->GetFooterCellOffset());
}

TEST_F(TGridTableFooterTest, HorizontalScrollingCalculatesCellsComingIntoViewAndDropsThoseLeaving) {
    for (Integer I = 0; I < 3; ++I)
        AddFooterSum(I);
    // The site is made narrow so that column 2 starts out of view; the assertion below confirms
    // that before anything is scrolled.
    Layout(150, 240);
    ASSERT_FALSE(Header()->GetItem(2)->GetVisible());
    EXPECT_FALSE(Footer()->GetFooterItem(2)->GetCalculated()) << "out of view at first";
    // A negative offset moves the content left: column 0 goes out, column 2 comes in and column 1
    // stays, so the table covers a cell dropped, one kept and one newly calculated.
    VI()->OffsetView(-100, 0);
    const Integer B = Painter()->GetFooterBorderSize(), O = Painter()->GetFooterCellOffset();
    struct TCase {
        Integer Column;
        bool Calculated;
    } Cases[] = {{0, false}, {1, true}, {2, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Column);
        TcxGridFooterCellViewInfo* Cell = Footer()->GetFooterItem(C.Column);
        EXPECT_EQ(Cell->GetCalculated(), C.Calculated);
        if (!C.Calculated) continue;
        // Under its header, wherever that has moved.
        TcxGridColumnHeaderViewInfo* H = Header()->GetItem(C.Column);
        EXPECT_EQ(Cell->Bounds().Left, H->GetRealBounds().Left + O);
        // Only the last column also gives up the footer's right border. With border and offset 1,
        // a header ending at 150 gives a cell ending at 149, or at 148 if it is column 2.
        EXPECT_EQ(Cell->Bounds().Right, H->GetRealBounds().Left + H->GetWidth() - (C.Column == 2 ? B : 0) - O);
    }
}

// Handlers that write their names to a log, so a test can compare which ones ran and in what
// order. They are public because a test body is a class derived from this one and could not take
// the address of a protected method through the base class's name.
class TGridFooterCellEventsTest : public TGridTableFooterTest {
public:
    void ColumnDraws(TcxGridTableView*, TcxCanvas*, TcxGridColumnHeaderViewInfo*, bool& ADone) {
        Log.push_back("column");
        // The column's handler reports the cell as done or not as the test chose; when it does,
        // the view's handler must not be called.
        ADone = ColumnDone;
    }
    void ViewDraws(TcxGridTableView*, TcxCanvas*, TcxGridColumnHeaderViewInfo*, bool&) { Log.push_back("view"); }
    void HeaderClicked(TcxGridTableView*, TcxGridColumn*) { Log.push_back("header click"); }
    std::vector<std::string> Log;
    bool ColumnDone = false;
};

TEST_F(TGridFooterCellEventsTest, CellsDrawColumnFirstAlignAndHitButNeverClickAHeader) {
    AddFooterSum(1);
    Column(1)->SetFooterAlignmentHorz(taRightJustify);
    // There is no separate vertical setting for the footer in play here: the cell is expected to
    // follow the one of its column's header.
    Column(1)->SetHeaderAlignmentVert(vaBottom);
    Column(1)->OnCustomDrawFooterCell =
        TcxGridColumnCustomDrawHeaderEvent(this, &TGridFooterCellEventsTest::ColumnDraws);
    View->OnCustomDrawFooterCell = TcxGridColumnCustomDrawHeaderEvent(this, &TGridFooterCellEventsTest::ViewDraws);
    View->OnColumnHeaderClick = TcxGridColumnEvent(this, &TGridFooterCellEventsTest::HeaderClicked);
    struct TCase {
        bool ColumnDone;
        std::vector<std::string> Drawn;
    } Cases[] = {{false, {"column", "view"}}, {true, {"column"}}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.ColumnDone);
        ColumnDone = C.ColumnDone;
        Paint();
        // What Paint logged is thrown away, so the comparison covers just the repaint forced by
        // the next two lines. Column 1 has the only summary, hence one entry per handler.
        Log.clear();
        View->GetSite()->Invalidate();
        View->GetSite()->Update();
        EXPECT_EQ(Log, C.Drawn);
    }
    TcxGridFooterCellViewInfo* Cell = Footer()->GetFooterItem(1);
    EXPECT_EQ(Cell->GetAlignmentHorz(), taRightJustify);
    EXPECT_EQ(Cell->GetAlignmentVert(), vaBottom) << "the header's vertical alignment";
    const TRect B = Cell->Bounds();
    const TPoint Middle{(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2};
    // The second point is at the height of the cell but on the footer's leftmost pixel, which
    // belongs to its border, so it must report the footer and not a cell.
    struct THit {
        const char* What;
        TPoint P;
        Integer Code;
    } Hits[] = {{"cell", Middle, htFooterCell},
                {"its border", TPoint{Footer()->Bounds().Left, Middle.Y}, htFooter}};
    for (const THit& H : Hits) {
        SCOPED_TRACE(H.What);
        TcxCustomGridHitTest* Hit = VI()->GetHitTest(H.P);
        ASSERT_NE(Hit, nullptr);
        EXPECT_EQ(Hit->GetHitTestCode(), H.Code);
    }
    // The log still holds the drawing from the loop. From here it must stay wholly empty, so any
    // entry fails the check, be it a header click or a redraw of the cell.
    Log.clear();
    Click(View->GetSite(), Middle.X, Middle.Y);
    Pump();
    EXPECT_EQ(Log, std::vector<std::string>{}) << "no header click, nothing pressed";
    EXPECT_FALSE(Cell->GetIsPressed());
}

// Two grouping levels: by kind, then by the count's parity (via column 2
// and column 0 here): rows of level 2 under two group rows.
class TGridGroupFootersTest : public TGridTableFooterTest {
protected:
    void SetUp() override {
        TGridTableFooterTest::SetUp();
        // The view's own footer goes off again, leaving the group footers as the only ones in the
        // layout.
        View->GetOptionsView()->SetFooter(false);
        // Column 2 makes the outer groups, level 0, and column 0 the inner ones, level 1, which
        // puts the records at level 2.
        Column(2)->SetGroupIndex(0);
        Column(0)->SetGroupIndex(1);
        auto* Group = View->GetDataController()->GetSummary()->GetSummaryGroups()->Add();
        // The link ties the summary to groups made by column 2, while the item's own link names
        // column 1, under which the result appears. Groups made by column 0 get no summary from
        // this.
        Group->GetLinks()->Add()->SetItemLink(Column(2));
        auto* Item = static_cast<TcxDataSummaryItem*>(Group->GetSummaryItems()->Add());
        Item->SetItemLink(Column(1));
        // The position puts the count in the group's footer, where the tests look for it.
        Item->SetPosition(spFooter);
        Item->SetKind(skCount);
        GroupItem = Item;
    }
    // Owned by the summary group; kept here so that a test can change its format later.
    TcxDataSummaryItem* GroupItem = nullptr;
    TcxGridRowFootersViewInfo* FootersOf(TcxCustomGridRowViewInfo* ARow) {
        return ARow->GetFootersViewInfo();
    }
    TcxCustomGridRowViewInfo* Row(Integer I) { return VI()->GetRowsViewInfo()->GetRow(I); }
};

TEST_F(TGridGroupFootersTest, VisibleWhenExpandedARowClosingTwoGroupsCarriesTwoFooters) {
    // Records under a collapsed group have no rows, so everything is expanded before rows are read
    // by number.
    View->GetDataController()->FullExpand();
    View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
    Layout(300, 600);
    // Group "even" holds the groups "n0", "n2" and "n4", one record each:
    // rows 0 "even", 1 "n0", 2 its record, 3 "n2", 4, 5 "n4", 6 the record
    // that ends both "n4" and "even".
    TcxCustomGridRowViewInfo* Data = Row(6);
    ASSERT_EQ(FootersOf(Row(2))->GetCount(), 1) << "the record of \"n0\" ends only that group";
    ASSERT_EQ(Data->GetLevel(), 2);
    TcxGridRowFootersViewInfo* F = FootersOf(Data);
    ASSERT_EQ(F->GetCount(), 2);
    const Integer I = VI()->GetLevelIndent();
    // Footers run from the innermost group outwards. Index K closes level 1 - K and is indented by
    // 2 - K levels: K = 0 gives level 1 at two indents, K = 1 gives level 0 at one.
    struct TCase {
        Integer Footer, K, Level, Left;
    } Cases[] = {{0, 0, 1, Data->Bounds().Left + 2 * I}, {1, 1, 0, Data->Bounds().Left + I}};
    // The footers are part of the row's own bounds. They stack below its base height, each
    // starting where the one before ended, and the last must end just above the row's separator.
    Integer Top = Data->Bounds().Top + Data->GetBaseHeight();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Footer);
        TcxGridRowFooterViewInfo* Footer = F->GetItem(C.Footer);
        EXPECT_EQ(Footer->GetIndex(), C.K);
        EXPECT_EQ(Footer->GetGroupLevel(), C.Level);
        EXPECT_EQ(Footer->Bounds().Left, C.Left);
        // Indenting moves only the left edge; each footer reaches the right end of the data.
        EXPECT_EQ(Footer->Bounds().Right,
                  VI()->GetRowsViewInfo()->GetBoundsField().Left + VI()->GetDataWidth());
        EXPECT_EQ(Footer->Bounds().Top, Top);
        Top = Footer->Bounds().Bottom;
    }
    EXPECT_EQ(Top, Data->Bounds().Bottom - Data->GetSeparatorWidth());
    EXPECT_EQ(F->GetHeight(), F->GetItem(0)->GetHeight() + F->GetItem(1)->GetHeight());
    // The outer footer counts the kind group's records; no summary for column 0.
    EXPECT_EQ(F->GetItem(1)->GetFooterItem(1)->GetTextField(), "3");
    EXPECT_FALSE(F->GetItem(1)->GetFooterItem(0)->GetVisible());
}

TEST_F(TGridGroupFootersTest, AlwaysVisibleACollapsedGroupShowsItsFooterUnderItsRow) {
    View->GetOptionsView()->SetGroupFooters(gfAlwaysVisible);
    Layout();
    TcxCustomGridRowViewInfo* Group = Row(0);
    ASSERT_TRUE(Is<TcxGridGroupRowViewInfo>(Group));
    ASSERT_FALSE(Group->GetGridRecord()->GetExpanded());
    ASSERT_EQ(FootersOf(Group)->GetCount(), 1);
    EXPECT_EQ(FootersOf(Group)->GetItem(0)->GetGroupLevel(), 0);
    // A collapsed group row at level 0 closes its own group, so its footer has no indent at all.
    EXPECT_EQ(FootersOf(Group)->GetItem(0)->Bounds().Left, Group->Bounds().Left);
    // Expanded, the group's footer moves under its last row.
    Group->GetGridRecord()->Expand(false);
    Layout(300, 600);
    // The row is fetched again, since the pointer taken before belongs to the earlier layout.
    EXPECT_EQ(FootersOf(Row(0))->GetCount(), 0);
}

TEST_F(TGridGroupFootersTest, InvisibleAddsNoFooterAndNoHeight) {
    View->GetDataController()->FullExpand();
    Layout(300, 600);
    // Row 2 is the record that ends group "n0", so it is a row that grows once footers are
    // switched on. The option has not been set so far, which makes this its default.
    const Integer Plain = Row(2)->Bounds().Height();
    for (Integer N = 0; N < VI()->GetRowsViewInfo()->GetCount(); ++N)
        EXPECT_EQ(FootersOf(Row(N))->GetCount(), 0) << N;
    View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
    Layout(300, 600);
    EXPECT_GT(Row(2)->Bounds().Height(), Plain);
}

TEST_F(TGridGroupFootersTest, TheLastRecordClosesEveryGroupAndItsFootersAreHit) {
    View->GetDataController()->FullExpand();
    View->GetOptionsView()->SetGroupFooters(gfAlwaysVisible);
    Layout(300, 900);
    const Integer Count = VI()->GetRowsViewInfo()->GetCount();
    // Fully expanded there are 2 outer groups, 6 inner groups and 6 records, 14 rows in all. The
    // layout must be tall enough to reach the final one, and the level check catches a stop at a
    // group row.
    TcxCustomGridRowViewInfo* Last = Row(Count - 1);
    ASSERT_EQ(Last->GetLevel(), 2);
    TcxGridRowFootersViewInfo* F = FootersOf(Last);
    ASSERT_EQ(F->GetCount(), 2) << "footers 1 and 2 close the inner and the outer group";
    // With gfAlwaysVisible the index of a record's footers starts at 1, and K closes level 2 - K.
    // The indent is again 2 - K levels, so K = 1 sits one level in and K = 2 is flush with the
    // row.
    struct TCase {
        Integer Footer, K, Level;
    } Cases[] = {{0, 1, 1}, {1, 2, 0}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Footer);
        TcxGridRowFooterViewInfo* Footer = F->GetItem(C.Footer);
        EXPECT_EQ(Footer->GetIndex(), C.K);
        EXPECT_EQ(Footer->GetGroupLevel(), C.Level);
        EXPECT_EQ(Footer->Bounds().Left, Last->Bounds().Left + (2 - C.K) * VI()->GetLevelIndent());
    }
    // The outer group "odd" counts its three records under the count column.
    TcxGridFooterCellViewInfo* Cell = F->GetItem(1)->GetFooterItem(1);
    EXPECT_EQ(Cell->GetTextField(), "3");
    const TRect B = Cell->Bounds();
    struct THit {
        const char* What;
        TPoint P;
        Integer Code;
    } Hits[] = {{"cell", TPoint{(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2}, htGroupFooterCell},
                {"footer", TPoint{F->GetItem(1)->Bounds().Left, (B.Top + B.Bottom) / 2}, htGroupFooter}};
    for (const THit& H : Hits) {
        SCOPED_TRACE(H.What);
        TcxCustomGridHitTest* Hit = VI()->GetHitTest(H.P);
        ASSERT_NE(Hit, nullptr);
        EXPECT_EQ(Hit->GetHitTestCode(), H.Code);
    }
}

TEST_F(TGridGroupFootersTest, AColumnsBestFitTakesInItsWidestGroupFooterCell) {
    View->GetDataController()->FullExpand();
    View->GetOptionsView()->SetHeader(false);
    // A long group footer text: the count of records shown with a wide format.
    GroupItem->SetFormat("a rather long group footer text: 0");
    Layout(300, 900);
    Integer Widest = 0;
    for (Integer N = 0; N < VI()->GetRowsViewInfo()->GetCount(); ++N)
        Widest = std::max(Widest, FootersOf(Row(N))->GetCellBestFitWidth(Column(1)));
    // Rows without footers must answer 0. The variable is used again for the second pass, so it
    // also has to be 0 here for that maximum to mean anything.
    ASSERT_EQ(Widest, 0) << "no group footers yet";
    View->GetOptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
    Layout(300, 900);
    for (Integer N = 0; N < VI()->GetRowsViewInfo()->GetCount(); ++N)
        Widest = std::max(Widest, FootersOf(Row(N))->GetCellBestFitWidth(Column(1)));
    // The lower limit makes sure that the long text was really measured, or the two comparisons
    // below could pass with 0.
    ASSERT_GT(Widest, 80);
    // The rows as a whole must give the largest of the single rows' widths. The column may come
    // out wider, since other cells count too, so there only a minimum is asked.
    EXPECT_EQ(VI()->GetRowsViewInfo()->GetFooterCellBestFitWidth(Column(1)), Widest);
    EXPECT_GE(Column(1)->CalculateBestFitWidth(), Widest);
}

} // namespace
