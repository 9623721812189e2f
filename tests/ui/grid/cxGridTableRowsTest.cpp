// Rows of the column table view: the cells' grid lines, the cells area of
// a view without columns, the closing grid line, the preview band, row
// sizing, cells made and freed by horizontal scrolling, the new-item row,
// level indents and separators of grouped rows, and hit tests.
#include "TableLayoutTestSupport.h"

#include "ui/data/cxDataControllerGroups.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"

#include <string>
#include <vector>

namespace {

// Lays out a table view and checks the geometry and state of its rows without reading a pixel. A
// test fills records, sets options, calls Layout, and then compares the row view infos' bounds,
// heights, borders or hit tests with values worked out from the text height and the options.
// BordersText turns a set of borders into letters in the fixed order L, T, R, B, so a table of
// cases can say "RB". The second fixture groups the records and opens both groups, for the tests
// of indents, separators and group rows. Row view infos are fetched again after a Layout, as it
// may replace them.
std::string BordersText(TcxBorders B) {
    std::string S;
    if (B.Contains(bLeft)) S += "L";
    if (B.Contains(bTop)) S += "T";
    if (B.Contains(bRight)) S += "R";
    if (B.Contains(bBottom)) S += "B";
    return S;
}

} // namespace

class TGridTableRowsTest : public TTableLayoutTest {};

TEST_F(TGridTableRowsTest, CellBordersFollowTheGridLines) {
    struct Case {
        TcxGridLines Lines;
        const char* Inner;   // a cell of a column before the last
        const char* Last;    // the last visible column's cell
        const char* Preview; // the preview band, always rightmost
    };
    const Case Cases[] = {
        {glBoth, "RB", "RB", "RB"},
        {glNone, "", "", ""},
        {glVertical, "R", "R", "R"},
        {glHorizontal, "B", "RB", "RB"},
    };
    Fill(3);
    // The column shown in the preview loses its cell, so column 1 becomes the last one with a cell
    // and is the one that closes the row at the right.
    View->GetPreview()->SetColumn(Column(2));
    View->GetPreview()->SetVisible(true);
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Lines));
        Options()->SetGridLines(C.Lines);
        Layout();
        TcxGridDataRowViewInfo* R = DataRow(0);
        ASSERT_NE(R, nullptr);
        ASSERT_EQ(R->GetCellViewInfoCount(), 2) << "the preview column has no cell";
        EXPECT_EQ(BordersText(R->GetCellViewInfo(0)->GetBordersField()), C.Inner);
        EXPECT_EQ(BordersText(R->GetCellViewInfo(1)->GetBordersField()), C.Last);
        ASSERT_NE(R->GetPreviewViewInfo(), nullptr);
        EXPECT_EQ(BordersText(R->GetPreviewViewInfo()->GetBordersField()), C.Preview);
        TRect B;
        R->GetCellViewInfo(0)->GetBorderBounds(bRight, B);
        // With glNone and glHorizontal the inner cell has no right border, so there is no line
        // whose width could be checked.
        if (std::string(C.Inner).find('R') != std::string::npos) {
            EXPECT_EQ(B.Width(), 1) << "grid lines are one pixel wide";
        }
    }
}

TEST_F(TGridTableRowsTest, WithoutVisibleColumnsTheCellsAreaCoversTheData) {
    Fill(2);
    // With no column visible there are no cells to carry the grid lines; the cells area takes over
    // their place and borders.
    for (Integer I = 0; I < 3; ++I)
        Column(I)->SetVisible(false);
    Options()->SetColumnAutoWidth(true);
    Options()->SetGridLines(glHorizontal);
    Layout();
    TcxGridDataRowViewInfo* R = DataRow(0);
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->GetCellViewInfoCount(), 0);
    TcxGridDataRowCellsAreaViewInfo* Area = R->GetCellsAreaViewInfo();
    ASSERT_TRUE(Area->GetVisible());
    TRect Data;
    R->GetDataBounds(Data);
    EXPECT_EQ(Area->Bounds(), Data);
    EXPECT_EQ(BordersText(Area->GetBordersField()), "RB") << "the borders of a rightmost cell";
    // One line of text plus 4 pixels, plus 1 for the horizontal grid line: a text height of 13
    // would give 18. The row keeps its full height although it has no cells.
    EXPECT_EQ(Rows()->GetDataRowHeight(), ContentLineHeight() + 4 + 1);
    EXPECT_EQ(ViewInfo()->GetDataWidth(), 300) << "the client width with ColumnAutoWidth";

    Options()->SetColumnAutoWidth(false);
    Layout();
    // Without ColumnAutoWidth the width comes from the visible columns alone, and here there are
    // none.
    EXPECT_EQ(ViewInfo()->GetDataWidth(), 0) << "no fallback without ColumnAutoWidth";
}

TEST_F(TGridTableRowsTest, OnlyTheLastRowClosesVerticalGridLines) {
    struct Case {
        Integer SeparatorWidth;
        bool LastRowHasLine;
    };
    // With vertical lines alone nothing closes the table at the bottom, so the last row adds a
    // line of its own; a row separator makes that line unnecessary and it is left out.
    for (const Case C : {Case{0, true}, Case{2, false}}) {
        SCOPED_TRACE(C.SeparatorWidth);
        Fill(3);
        Options()->SetGridLines(glVertical);
        Options()->SetRowSeparatorWidth(C.SeparatorWidth);
        Layout();
        ASSERT_EQ(Rows()->GetCount(), 3);
        EXPECT_FALSE(Row(0)->HasLastHorzGridLine());
        EXPECT_FALSE(Row(1)->HasLastHorzGridLine());
        EXPECT_EQ(Row(2)->HasLastHorzGridLine(), C.LastRowHasLine);
        // With a data row height of 17 and no separator the three rows are 17, 17 and 18 high;
        // with a separator of 2 they are all 19. The closing line is added to the last row's
        // height and takes nothing from its cells.
        const Integer Base = Rows()->GetDataRowHeight() + C.SeparatorWidth;
        EXPECT_EQ(Row(1)->Bounds().Height(), Base);
        EXPECT_EQ(Row(2)->Bounds().Height(), Base + (C.LastRowHasLine ? 1 : 0));
        if (C.LastRowHasLine) {
            TRect Line;
            Row(2)->GetLastHorzGridLineBounds(Line);
            // The closing line is the bottom pixel row of the last row, over its full width.
            EXPECT_EQ(Line, (TRect{Row(2)->Bounds().Left, Row(2)->Bounds().Bottom - 1, Row(2)->Bounds().Right,
                                   Row(2)->Bounds().Bottom}));
        }
    }
}

TEST_F(TGridTableRowsTest, PreviewBandHeights) {
    struct Case {
        bool AutoHeight;
        Integer MaxLineCount;
        TcxGridLines Lines;
        Integer Expected; // -1: the "Qq" height times the lines, plus 4
    };
    Fill(2);
    View->GetPreview()->SetColumn(Column(2));
    View->GetPreview()->SetVisible(true);
    Layout();
    const Integer Line = ContentLineHeight();
    // With a fixed height, 0 lines means no band at all, and then no grid line is added either:
    // the height is 0 and not 1. For a line height of 13, two lines give 2 * 13 + 4 = 30, or 31
    // with a horizontal grid line.
    const Case Cases[] = {
        {false, 0, glBoth, 0},
        {false, 0, glNone, 0},
        {false, 2, glNone, 2 * Line + 4},
        {false, 2, glBoth, 2 * Line + 4 + 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.MaxLineCount) + (C.AutoHeight ? " auto" : ""));
        View->GetPreview()->SetAutoHeight(C.AutoHeight);
        View->GetPreview()->SetMaxLineCount(C.MaxLineCount);
        Options()->SetGridLines(C.Lines);
        // The cached values are dropped so that the band's height is worked out from the settings
        // of this case and not kept from the one before.
        View->GetViewInfoCache()->DropCachedValues(false);
        Layout();
        TcxGridDataRowViewInfo* R = DataRow(0);
        ASSERT_NE(R, nullptr);
        EXPECT_EQ(R->GetPreviewHeight(), C.Expected);
        EXPECT_EQ(R->Bounds().Height(), Rows()->GetDataRowHeight() + C.Expected);
        TRect Data;
        R->GetDataBounds(Data);
        // The data bounds end where the band begins, so the band adds to the row's height and the
        // cells keep theirs.
        EXPECT_EQ(Data.Bottom, R->Bounds().Bottom - C.Expected) << "the band lies under the cells";
        EXPECT_EQ(R->GetPreviewViewInfo()->Bounds().Top, Data.Bottom);
    }
}

TEST_F(TGridTableRowsTest, AnAutoHeightPreviewIsLimitedOnlyByAPositiveLineCount) {
    Fill(2);
    AnsiString Long;
    for (Integer I = 0; I < 40; ++I)
        Long += "words ";
    // Forty times "words " makes 240 characters, far more than two lines at a width of 300, so
    // each limit below cuts the text at a different height. Record 1 gets an empty text for the
    // opposite case.
    View->GetDataController()->SetValue(0, 2, Variant(Long));
    View->GetDataController()->SetValue(1, 2, Variant(AnsiString()));
    View->GetPreview()->SetColumn(Column(2));
    View->GetPreview()->SetVisible(true);
    View->GetPreview()->SetAutoHeight(true);
    // Returns -1 when the row is not laid out, a value that none of the expectations below
    // accepts.
    auto HeightWith = [&](Integer AMaxLineCount, Integer ARow) {
        View->GetPreview()->SetMaxLineCount(AMaxLineCount);
        View->GetViewInfoCache()->DropCachedValues(false);
        // The height of 400 leaves room for record 1 under the unlimited band of record 0.
        Layout(300, 400);
        TcxGridDataRowViewInfo* R = DataRow(ARow);
        return R ? R->GetPreviewHeight() : -1;
    };
    const Integer One = HeightWith(1, 0), Two = HeightWith(2, 0), Unlimited = HeightWith(0, 0);
    EXPECT_GT(One, 0);
    EXPECT_GT(Two, One);
    // Here 0 means no limit, while for a band of fixed height it means no band, as the test before
    // this one shows.
    EXPECT_GT(Unlimited, Two) << "0 lines sets no limit on a measured band";
    EXPECT_EQ(HeightWith(0, 1), 0) << "an empty text gives no band";
    EXPECT_EQ(HeightWith(3, 1), 0);
}

TEST_F(TGridTableRowsTest, FocusRectangleByGridLines) {
    struct Case {
        TcxGridLines Lines;
        Integer RightGap;  // pixels left out at the row's right
        Integer BottomGap; // pixels left out above the separator
    };
    // The gaps keep the focus rectangle off the grid lines. glHorizontal still leaves one pixel
    // free at the right, as the last cell draws its closing line there; glVertical has no line at
    // the bottom, so nothing is left out above the separator.
    const Case Cases[] = {{glBoth, 1, 1}, {glHorizontal, 1, 1}, {glVertical, 1, 0}, {glNone, 0, 0}};
    Fill(3);
    Options()->SetRowSeparatorWidth(3);
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Lines));
        Options()->SetGridLines(C.Lines);
        Layout();
        TcxCustomGridRowViewInfo* R = Row(0);
        ASSERT_NE(R, nullptr);
        TRect F;
        R->GetFocusRectBounds(F);
        // For a row from 0 to 20 with the separator of 3, glBoth puts the bottom at 20 - 3 - 1 =
        // 16 and glNone at 17. The left side starts at the data, not at the row's own left edge.
        EXPECT_EQ(F, (TRect{R->GetDataLeft(), R->Bounds().Top, R->Bounds().Right - C.RightGap,
                            R->Bounds().Bottom - 3 - C.BottomGap}));
    }
}

TEST_F(TGridTableRowsTest, SeparatorColourAndRepaintBounds) {
    Fill(2);
    Options()->SetRowSeparatorWidth(2);
    Layout();
    EXPECT_EQ(Row(0)->GetSeparatorColor(), Options()->GetLookAndFeelPainter()->GetDefaultGridLineColor())
        << "clDefault: the painter's default row separator colour";
    Options()->SetRowSeparatorColor(clRed);
    Layout();
    EXPECT_EQ(Row(0)->GetSeparatorColor(), clRed);
    // The rectangle to invalidate when the row changes. Without an indicator it is the row itself.
    TRect R;
    Row(0)->GetRepaintBounds(R);
    EXPECT_EQ(R, Row(0)->Bounds()) << "no indicator";
    Options()->SetIndicator(true);
    Layout();
    Row(0)->GetRepaintBounds(R);
    // The row starts to the right of the indicator, which is 12 pixels wide here, so the rectangle
    // reaches 12 pixels further left and the row's mark is repainted with it.
    EXPECT_EQ(R, (TRect{Row(0)->Bounds().Left - 12, Row(0)->Bounds().Top, Row(0)->Bounds().Right,
                        Row(0)->Bounds().Bottom}))
        << "widened to the row's indicator item";
}

TEST_F(TGridTableRowsTest, ADoubleClickOnADataRowChangesNothing) {
    Fill(3);
    Layout();
    const TRect Cell = DataRow(1)->GetCellViewInfo(0)->Bounds();
    TcxCustomGridHitTest* H = ViewInfo()->GetHitTest(TPoint{Cell.Left + 3, Cell.Top + 2});
    ASSERT_NE(H, nullptr);
    // The record can be held across the click because a data row has nothing to toggle and the
    // records stay as they are. The group row test at the end has to look its record up again.
    TcxCustomGridRecord* Record = Row(1)->GetGridRecord();
    // MouseDown is called directly on the row; ssDouble in the shift state is what makes it a
    // double click.
    Row(1)->MouseDown(H, mbLeft, TShiftState{ssLeft, ssDouble});
    EXPECT_EQ(View->GetViewData()->GetRecordCount(), 3);
    EXPECT_FALSE(Record->GetExpanded());
}

TEST_F(TGridTableRowsTest, SizingARowStoresTheHeightAboveItsNonCellParts) {
    struct Case {
        Integer NewHeight;
        Integer Stored;
    };
    // A separator of 3 pixels is the row's only non-cell part.
    const Case Cases[] = {{30, 27}, {3, 0}, {1, 0}};
    Fill(2);
    View->GetOptionsCustomize()->SetDataRowSizing(true);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.NewHeight);
        // Puts the option back to 0, so that the height stored in the round before has no part in
        // this one.
        Options()->SetDataRowHeight(0);
        Options()->SetRowSeparatorWidth(3);
        Layout();
        ASSERT_TRUE(Row(0)->CanSize());
        Row(0)->SetRowHeight(C.NewHeight);
        EXPECT_EQ(Options()->GetDataRowHeight(), C.Stored);
        // CheckRowHeight corrects its argument in place: 1 is raised to 3, the least height that
        // still holds the separator.
        Integer Dragged = 1;
        Row(0)->CheckRowHeight(Dragged);
        EXPECT_EQ(Dragged, 3) << "a dragged height keeps the separator";
    }
}

TEST_F(TGridTableRowsTest, ScrollingHorizontallyMakesAndFreesCells) {
    Fill(2);
    // Columns at 0..60, 60..110 and 110..180 in a site 100 wide.
    Layout(100, 200);
    TcxGridDataRowViewInfo* R = DataRow(0);
    ASSERT_NE(R, nullptr);
    // A cell out of view isn't made, so this getter may give null and its result has to be checked
    // before use.
    EXPECT_NE(R->GetInternalCellViewInfo(0), nullptr);
    EXPECT_NE(R->GetInternalCellViewInfo(1), nullptr);
    EXPECT_EQ(R->GetInternalCellViewInfo(2), nullptr) << "a cell out of view is not made";
    // The layout waits while the grid is locked: only the offset runs.
    Grid->BeginUpdate();
    // The view now shows 90 to 190: column 0 ends at 60 and is gone, column 1 ends at 110 and is
    // partly in view, and column 2 starts at 110 and comes in.
    View->GetController()->SetLeftPos(90);
    // With the layout held back by the lock, this call alone has to shift the bounds and make or
    // free the cells. The offset is negative because moving the view right moves its content left.
    ViewInfo()->Scroll(0, -90, 0);
    // The row object outlives the scroll, so R may be used further on; a cell pointer fetched
    // before it might not be valid any more.
    EXPECT_EQ(DataRow(0), R) << "the row view info is kept";
    EXPECT_EQ(R->GetInternalCellViewInfo(0), nullptr) << "the first column left the view";
    ASSERT_NE(R->GetInternalCellViewInfo(2), nullptr) << "the last column came into view";
    // The cells move by the same offset as the row: column 2 goes from 110 to 20 and column 1 from
    // 60 to -30, so it starts left of the view.
    EXPECT_EQ(R->GetInternalCellViewInfo(2)->Bounds().Left, 110 - 90);
    EXPECT_EQ(R->GetInternalCellViewInfo(1)->Bounds().Left, 60 - 90);
    EXPECT_EQ(R->Bounds().Left, -90);
    Grid->EndUpdate();
}

TEST_F(TGridTableRowsTest, TheNewItemRowShowsItsTextUntilFocused) {
    Fill(3);
    Options()->SetNewItemRow(true);
    Options()->SetNewItemRowSeparatorWidth(1);
    // Two pixels is the least width of this separator, so 1 is raised to 2.
    EXPECT_EQ(Options()->GetNewItemRowSeparatorWidth(), 2);
    Layout();
    TcxGridNewItemRowViewInfo* NewRow = Rows()->GetNewItemRowViewInfo();
    ASSERT_NE(NewRow, nullptr);
    EXPECT_TRUE(NewRow->GetShowInfoText());
    EXPECT_EQ(NewRow->GetInfoText(), AnsiString("Click here to add a new row"));
    // The separator is part of the new-item row's own height, so the row is 2 pixels higher than
    // its cells need.
    EXPECT_EQ(NewRow->Bounds().Height(), Rows()->GetDataRowHeight() + 2);
    TRect Separator;
    NewRow->GetSeparatorBounds(Separator);
    EXPECT_EQ(Separator.Height(), 2);
    EXPECT_EQ(Separator.Left, NewRow->Bounds().Left) << "over the full row width";
    TRect Area;
    Rows()->GetRowsAreaBounds(Area);
    // The new-item row lies outside the rows area and doesn't scroll with the records; the area
    // and the first row both start at its bottom edge.
    EXPECT_EQ(Area.Top, NewRow->Bounds().Bottom) << "the rows start under it";
    EXPECT_EQ(Row(0)->Bounds().Top, NewRow->Bounds().Bottom);

    View->GetController()->SetFocusedRecord(View->GetViewData()->GetNewItemRecord());
    Layout();
    // The layout may have made the row's view info anew, so the pointer is fetched again before it
    // is asked anything.
    NewRow = Rows()->GetNewItemRowViewInfo();
    EXPECT_FALSE(NewRow->GetShowInfoText()) << "the focused row shows its cells";
    ASSERT_NE(NewRow->GetCellViewInfo(0), nullptr);
    // Once the info text gives way, the cells have to be calculated, as they are what the row now
    // shows.
    EXPECT_TRUE(NewRow->GetCellViewInfo(0)->GetCalculated());
}

TEST_F(TGridTableRowsTest, RowHitTests) {
    Fill(3);
    View->GetPreview()->SetColumn(Column(2));
    View->GetPreview()->SetVisible(true);
    // With a fixed height the band's size doesn't depend on how long the record's text is.
    View->GetPreview()->SetAutoHeight(false);
    Layout();
    TcxGridDataRowViewInfo* R = DataRow(1);
    ASSERT_NE(R, nullptr);
    const TRect Cell = R->GetCellViewInfo(1)->Bounds();
    TcxCustomGridHitTest* H = ViewInfo()->GetHitTest(TPoint{Cell.Left + 2, Cell.Top + 2});
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), htCell);
    EXPECT_EQ(static_cast<TcxGridRecordCellHitTest*>(H)->GetItem(), Column(1));
    const TRect Band = R->GetPreviewViewInfo()->Bounds();
    // The band belongs to the row, so a hit in it still has to name the row's record, even though
    // no cell is under the point.
    H = ViewInfo()->GetHitTest(TPoint{Band.Left + 30, Band.Top + 1});
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), htPreview);
    EXPECT_EQ(static_cast<TcxGridRecordHitTest*>(H)->GetGridRecord(), R->GetGridRecord());
}

class TGridGroupedRowsTest : public TTableLayoutTest {
protected:
    void SetUp() override {
        TTableLayoutTest::SetUp();
        Fill(4);
        // Grouped by kind: "even" holds rows 0 and 2, "odd" rows 1 and 3.
        Column(2)->SetGroupIndex(0);
        // The order matters. While both groups are closed the second one is at record index 1;
        // opening the first puts its two records in between and moves the second to index 3, which
        // is the index the next call uses.
        View->GetDataController()->GetGroups()->ChangeExpanding(0, true, true);
        View->GetDataController()->GetGroups()->ChangeExpanding(3, true, true);
        Options()->SetRowSeparatorWidth(2);
        // At a height of 400 all six rows are in view: group, two data rows, group, two data rows.
        // The tests below address them by these positions, 0 to 5.
        Layout(300, 400);
    }
    Integer Indent() const { return ViewInfo()->GetLevelIndent(); }
};

TEST_F(TGridGroupedRowsTest, RowKindsAndIndents) {
    ASSERT_GE(Rows()->GetCount(), 6);
    std::vector<std::string> Kinds;
    for (Integer I = 0; I < 6; ++I)
        Kinds.push_back(dynamic_cast<TcxGridGroupRowViewInfo*>(Row(I)) ? "group" : "data");
    EXPECT_EQ(Kinds, (std::vector<std::string>{"group", "data", "data", "group", "data", "data"}));
    // A button of 9 pixels, for example, gives an indent of 9 + 6 = 15.
    EXPECT_EQ(Indent(), ViewInfo()->GetExpandButtonSize() + 2 * 3) << "the painter's button plus 2 x 3";
    EXPECT_EQ(Row(1)->GetContentLeft(), Row(1)->Bounds().Left + Indent());
    EXPECT_EQ(DataRow(1)->GetCellViewInfo(0)->Bounds().Left, Row(1)->Bounds().Left + Indent())
        << "the first header reserves the indent";
    // The indent is added to the first header and not taken from the column, so the cell keeps the
    // column's full width.
    EXPECT_EQ(DataRow(1)->GetCellViewInfo(0)->Bounds().Width(), ColumnWidths[0]);
}

TEST_F(TGridGroupedRowsTest, TheSeparatorOfAGroupsLastRowReachesUnderItsIndent) {
    struct Case {
        Integer Row;
        // Inside a group the separator starts after the indent, so the indent runs on unbroken to
        // the next row. At the group's last row it starts at the row's left edge and closes the
        // indent off as well.
        Integer SeparatorLeftInIndents; // from the row's left
    };
    // Row 1 is followed by row 2 of its group; row 2 closes the group.
    for (const Case C : {Case{1, 1}, Case{2, 0}, Case{0, 0}}) {
        SCOPED_TRACE(C.Row);
        TRect S;
        Row(C.Row)->GetSeparatorBounds(S);
        // The group row is measured from its content and not from the row's left edge, so the
        // number given for it in the table isn't used.
        if (C.Row == 0) {
            // An expanded group row's separator starts past its expand button.
            EXPECT_EQ(S.Left, Row(0)->GetContentLeft() + Indent());
            continue;
        }
        EXPECT_EQ(S.Left, Row(C.Row)->Bounds().Left + C.SeparatorLeftInIndents * Indent());
        EXPECT_EQ(S.Height(), 2);
        // The separator is the lowest part of the row, its last 2 pixels.
        EXPECT_EQ(S.Bottom, Row(C.Row)->Bounds().Bottom);
    }
}

TEST_F(TGridGroupedRowsTest, LevelIndentCells) {
    struct Case {
        Integer Row;
        // For the group's last row the gap is 1 pixel for the horizontal grid line and 2 for the
        // separator set in SetUp. Inside the group it is 0, so the indents of neighbouring rows
        // join into one strip.
        Integer BackgroundBottomGap; // pixels from the row's bottom
    };
    // Inside the group the indent runs to the row's bottom; at its end the
    // horizontal grid line and the separator are left out.
    for (const Case C : {Case{1, 0}, Case{2, 1 + 2}}) {
        SCOPED_TRACE(C.Row);
        TcxCustomGridRowViewInfo* R = Row(C.Row);
        TRect Cell, Back, Vert, Horz;
        R->GetLevelIndentBounds(0, Cell);
        R->GetLevelIndentBackgroundBounds(0, Back);
        R->GetLevelIndentVertLineBounds(0, Vert);
        R->GetLevelIndentHorzLineBounds(0, Horz);
        EXPECT_EQ(Cell.Width(), Indent());
        // The cell's width is shared out: with an indent of 15 the background takes 14 pixels and
        // the vertical line the last one.
        EXPECT_EQ(Back.Right, Cell.Right - 1) << "glBoth: a vertical line at its right";
        EXPECT_EQ(Back.Bottom, R->Bounds().Bottom - C.BackgroundBottomGap);
        // The vertical line ends where the background does, so it too stops short of the grid line
        // and separator at the group's end.
        EXPECT_EQ(Vert, (TRect{Back.Right, Cell.Top, Cell.Right, Back.Bottom}));
        // The horizontal line may be empty, as inside a group, so its height is checked for at
        // most 1 pixel and not for exactly 1.
        EXPECT_LE(Horz.Height(), 1);
        EXPECT_LE(Horz.Bottom, Cell.Bottom);
    }
}

TEST_F(TGridGroupedRowsTest, SizingAGroupRowStoresTheHeightAboveItsNonCellParts) {
    struct Case {
        Integer NewHeight;
        Integer Stored;
    };
    // The 2-pixel separator is the group row's only non-cell part.
    const Case Cases[] = {{40, 38}, {2, 0}, {1, 0}};
    View->GetOptionsCustomize()->SetGroupRowSizing(true);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.NewHeight);
        Options()->SetGroupRowHeight(0);
        Layout(300, 400);
        // Fetched in each round, after the layout, because the rows may have been made anew.
        auto* Group = dynamic_cast<TcxGridGroupRowViewInfo*>(Row(0));
        ASSERT_NE(Group, nullptr);
        ASSERT_TRUE(Group->CanSize());
        EXPECT_EQ(Group->GetCellsHeight(), Rows()->GetGroupRowHeight());
        Group->SetRowHeight(C.NewHeight);
        EXPECT_EQ(Options()->GetGroupRowHeight(), C.Stored);
    }
    Options()->SetGroupRowHeight(30);
    Layout(300, 400);
    // The other way round: a stored height of 30 is that of the cells, and the separator comes on
    // top.
    EXPECT_EQ(Row(0)->Bounds().Height(), 30 + 2);
}

TEST_F(TGridGroupedRowsTest, AHitInTheIndentIsALevelIndentHit) {
    TcxCustomGridRowViewInfo* R = Row(1);
    // The indent is the button size plus 6, so a point 3 pixels in from the row's left is inside
    // it whatever the button's size.
    TcxCustomGridHitTest* H = ViewInfo()->GetHitTest(TPoint{R->Bounds().Left + 3, R->Bounds().Top + 2});
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), htRowLevelIndent);
}

TEST_F(TGridGroupedRowsTest, ADoubleClickTogglesAGroupRow) {
    auto* Group = dynamic_cast<TcxGridGroupRowViewInfo*>(Row(3));
    ASSERT_NE(Group, nullptr);
    // Good for the check before the click and not after it, since the toggle rebuilds the records.
    TcxCustomGridRecord* Record = Group->GetGridRecord();
    ASSERT_TRUE(Record->GetExpanded());
    const TRect Cell = Group->GetCellViewInfo()->Bounds();
    TcxCustomGridHitTest* H = ViewInfo()->GetHitTest(TPoint{Cell.Left + 40, Cell.Top + 2});
    ASSERT_NE(H, nullptr);
    Group->MouseDown(H, mbLeft, TShiftState{ssLeft, ssDouble});
    // Toggling rebuilds the rows: the record at that index is collapsed now.
    TcxCustomGridRecord* Now = View->GetViewData()->GetRecordByIndex(3);
    ASSERT_NE(Now, nullptr);
    EXPECT_FALSE(Now->GetExpanded());
    // Six records less the two of the closed group.
    EXPECT_EQ(View->GetViewData()->GetRecordCount(), 4);
}
