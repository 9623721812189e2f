// Layout of the column table view: data row heights, the counting of
// visible rows, the data width, horizontal offsets, the rectangles a
// scroll moves, the grid-mode buffer and the per-record cache.
#include "TableLayoutTestSupport.h"

#include "platform/vcl/Forms.h"

#include <algorithm>
#include <string>

// Fixture for tests that fill records, set options, run a layout and then compare the geometry
// that ViewInfo, Rows and Row report. Most expectations are relative to the client bounds or to a
// rectangle read earlier, so they do not depend on where the site begins.
class TGridTableViewInfoTest : public TTableLayoutTest {
protected:
    // Lays out a site whose client area is AClientHeight high.
    void LayoutClient(Integer AClientHeight) {
        Layout(300, 200);
        TRect Client;
        ViewInfo()->GetClientBounds(Client);
        // The first layout is a probe: 200 minus the client height it gives is what the
        // surroundings take. If the probe leaves 190 of 200, a wanted client of 100 needs a site
        // of 100 + 200 - 190 = 110. Options that change the surroundings must be set before this
        // call, or the measured difference no longer holds.
        Layout(300, AClientHeight + 200 - Client.Height());
    }
};

TEST_F(TGridTableViewInfoTest, DataRowHeights) {
    struct Case {
        Integer DataRowHeight;
        TcxGridLines Lines;
        Integer ExtraOverCell; // -1: exactly DataRowHeight
    };
    // A fixed height of 20 already includes the horizontal line, so the row is 20 high with either
    // line setting. With height 0 the row follows its text cell and grows by one pixel for glBoth
    // and glHorizontal, the two modes tested here that draw a line under the row.
    const Case Cases[] = {
        {20, glBoth, -1},     {20, glHorizontal, -1}, {0, glBoth, 1},
        {0, glHorizontal, 1}, {0, glVertical, 0},     {0, glNone, 0},
    };
    Fill(3);
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.DataRowHeight) + " " + std::to_string(int(C.Lines)));
        Options()->SetDataRowHeight(C.DataRowHeight);
        Options()->SetGridLines(C.Lines);
        // Row heights are cached per record, so a height measured for the previous case has to go
        // before the next layout.
        View->GetViewInfoCache()->DropCachedValues(false);
        Layout();
        const Integer Expected = C.ExtraOverCell < 0 ? C.DataRowHeight : TextCellHeight() + C.ExtraOverCell;
        EXPECT_EQ(Rows()->GetDataRowHeight(), Expected);
        ASSERT_NE(Row(0), nullptr);
        EXPECT_EQ(Row(0)->Bounds().Height(), Expected);
        // The rows touch: the grid line is counted inside the row's height and not as a gap
        // between two rows.
        EXPECT_EQ(Row(1)->Bounds().Top, Row(0)->Bounds().Bottom);
    }
}

TEST_F(TGridTableViewInfoTest, GroupRowHeights) {
    struct Case {
        Integer GroupRowHeight;
        TcxGridLines Lines;
        Integer Extra; // -1: exactly GroupRowHeight
    };
    // The same rule as for data rows: an automatic height gains one pixel when horizontal lines
    // are drawn, while the fixed 25 is taken as it is, even with glBoth.
    const Case Cases[] = {{0, glBoth, 1}, {0, glHorizontal, 1}, {0, glVertical, 0}, {0, glNone, 0}, {25, glBoth, -1}};
    Fill(3);
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.GroupRowHeight) + " " + std::to_string(int(C.Lines)));
        Options()->SetGroupRowHeight(C.GroupRowHeight);
        Options()->SetGridLines(C.Lines);
        Layout();
        TcxViewParams Params;
        View->GetStyles()->GetGroupParams(nullptr, 0, Params);
        // The automatic height is worked out again here from the group style: the larger of font
        // height and expand button, plus 4. With a font of 13 and a button of 9 that is 17, and 18
        // with a horizontal line.
        const Integer Computed =
            std::max(ViewInfo()->GetFontHeight(Params.Font), ViewInfo()->GetExpandButtonSize()) + 4;
        EXPECT_EQ(Rows()->GetGroupRowHeight(), C.Extra < 0 ? C.GroupRowHeight : Computed + C.Extra);
    }
}

TEST_F(TGridTableViewInfoTest, CountingTheVisibleRows) {
    struct Case {
        const char* Name;
        Integer SiteHeightInRows2; // the site's height in half rows
        Integer Visible;
        Integer PartVisible;
    };
    // Rows are 20 high, so one unit of the site height is 10 pixels. Seven units are 70 pixels:
    // three whole rows use 60 and the fourth shows 10, hence 3 and 4. One unit shows half a row,
    // yet the visible count is still 1 and does not drop to 0.
    const Case Cases[] = {
        {"exact fit", 6, 3, 3},
        {"last row partly visible", 7, 3, 4},
        {"not even one row fits", 1, 1, 1},
    };
    Fill(10);
    Options()->SetDataRowHeight(20);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        LayoutClient(C.SiteHeightInRows2 * 10);
        TRect Client;
        ViewInfo()->GetClientBounds(Client);
        // Guards the helper: the counts below mean nothing unless the client height is exact.
        ASSERT_EQ(Client.Height(), C.SiteHeightInRows2 * 10);
        EXPECT_EQ(Rows()->GetVisibleCount(), C.Visible);
        EXPECT_EQ(Rows()->GetPartVisibleCount(), C.PartVisible);
        // Ten records exist, but row view infos are made only for the rows that show at least in
        // part.
        ASSERT_EQ(Rows()->GetCount(), C.PartVisible);
        TcxCustomGridRowViewInfo* Last = Row(C.PartVisible - 1);
        ASSERT_NE(Last, nullptr);
        EXPECT_TRUE(Last->GetIsCalculated()) << "a partly visible row is placed too";
        // For 70 pixels the last row is the fourth, so its top lies 20 * 3 = 60 below the client's
        // top.
        EXPECT_EQ(Last->Bounds().Top, Client.Top + 20 * (C.PartVisible - 1));
    }
}

TEST_F(TGridTableViewInfoTest, TheRowsAreAsWideAsTheData) {
    Fill(2);
    Layout();
    // The sum of the three column widths, 180, sets the width of the rows.
    EXPECT_EQ(ViewInfo()->GetDataWidth(), 60 + 50 + 70);
    TRect Client;
    ViewInfo()->GetClientBounds(Client);
    // Left, top and bottom come from the client area, but the right edge comes from the data width
    // and not from the client's right.
    EXPECT_EQ(Rows()->GetBoundsField(), (TRect{Client.Left, Client.Top, Client.Left + 180, Client.Bottom}));
    EXPECT_EQ(Row(0)->Bounds().Width(), 180);

    Options()->SetIndicator(true);
    // A negative width is limited to 0 when it is set, so the layout does not see it.
    Options()->SetIndicatorWidth(-5);
    EXPECT_EQ(Options()->GetIndicatorWidth(), 0);
    Options()->SetIndicatorWidth(12);
    Layout();
    TRect WithIndicator;
    ViewInfo()->GetClientBounds(WithIndicator);
    EXPECT_EQ(WithIndicator.Left, Client.Left + 12) << "the indicator takes its width at the left";
    EXPECT_EQ(Row(0)->Bounds().Left, Client.Left + 12);
}

TEST_F(TGridTableViewInfoTest, AHorizontalOffsetMovesTheRowsOnly) {
    Fill(2);
    Layout(120, 200);
    const TRect Before = Row(0)->Bounds();
    TRect ClientBefore;
    ViewInfo()->GetClientBounds(ClientBefore);
    // The lock holds back the layout that the new left position would ask for, so the positions
    // read below come from Scroll alone.
    Grid->BeginUpdate();
    View->GetController()->SetLeftPos(30);
    // A left position of 30 shows the content 30 pixels further left, so the shift passed on is
    // -30.
    ViewInfo()->Scroll(0, -30, 0);
    EXPECT_EQ(Row(0)->Bounds().Left, Before.Left - 30);
    EXPECT_EQ(Rows()->GetBoundsField().Left, ClientBefore.Left - 30);
    TRect ClientAfter;
    ViewInfo()->GetClientBounds(ClientAfter);
    // The client area is the window the rows move behind, so it has to stay where it was.
    EXPECT_EQ(ClientAfter, ClientBefore);
    Grid->EndUpdate();
    // A new layout places the rows at the scrolled position as well.
    Layout(120, 200);
    EXPECT_EQ(Row(0)->Bounds().Left, Before.Left - 30);
}

TEST_F(TGridTableViewInfoTest, ScrollRectangles) {
    Fill(10);
    Options()->SetDataRowHeight(20);
    LayoutClient(100);
    TRect Area;
    ViewInfo()->GetRecordsScrollBounds(Area);
    ASSERT_EQ(Rows()->GetVisibleCount(), 5);
    struct Case {
        Integer DY;
        TRect Scroll;
        TRect Update;
    };
    const Integer T = Area.Top, B = Area.Bottom, L = Area.Left, R = Area.Right;
    // Five rows of 20 fill the area. With -20 the block from T + 20 to T + 80 moves up to T..T +
    // 60, which leaves T + 60 down to B, two rows, to be painted again. With 20 the same block
    // moves down to T + 40..B, and T to T + 40 is painted again.
    const Case Cases[] = {
        // Up by a row: the rows but the last fully visible one move.
        {-20, TRect{L, T + 20, R, T + 80}, TRect{L, T + 60, R, B}},
        // Down by a row: from the second row on.
        {20, TRect{L, T + 20, R, B - 20}, TRect{L, T, R, T + 40}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.DY);
        TRect Scroll, Update;
        ViewInfo()->CalculateVertScrollRects(C.DY, Scroll, Update);
        EXPECT_EQ(Scroll, C.Scroll);
        EXPECT_EQ(Update, C.Update);
    }
    TRect Horz;
    ViewInfo()->GetHorzScrollBounds(Horz);
    TRect Scroll, Update;
    // Sideways only the uncovered strip is painted again: moving left by 15 drops the first 15
    // pixels from the source and opens a strip of 15 at the right. Moving right mirrors this.
    ViewInfo()->CalculateHorzScrollRects(-15, Scroll, Update);
    EXPECT_EQ(Scroll, (TRect{Horz.Left + 15, Horz.Top, Horz.Right, Horz.Bottom}));
    EXPECT_EQ(Update, (TRect{Horz.Right - 15, Horz.Top, Horz.Right, Horz.Bottom}));
    ViewInfo()->CalculateHorzScrollRects(15, Scroll, Update);
    EXPECT_EQ(Scroll, (TRect{Horz.Left, Horz.Top, Horz.Right - 15, Horz.Bottom}));
    EXPECT_EQ(Update, (TRect{Horz.Left, Horz.Top, Horz.Left + 15, Horz.Bottom}));
}

TEST_F(TGridTableViewInfoTest, ScrollingByARowKeepsTheOtherRows) {
    Fill(10);
    Options()->SetDataRowHeight(20);
    LayoutClient(100);
    // The pointer is kept across the scroll, so the comparison below can tell a shifted view info
    // from a new one with the same bounds.
    TcxCustomGridRowViewInfo* Second = Row(1);
    const Integer Top = Row(0)->Bounds().Top;
    // The controller shifts the laid-out rows rather than laying out again.
    View->GetController()->SetTopRecordIndex(1);
    EXPECT_EQ(Row(0), Second) << "moved, not made again";
    EXPECT_EQ(Second->Bounds().Top, Top);
    // One row of 20 upwards is an offset of -20.
    EXPECT_EQ(Rows()->GetOffsetDistance(), -20);
}

TEST_F(TGridTableViewInfoTest, TheGridModeBufferWaitsForAMeasuredRow) {
    Fill(3);
    // A view info made again has measured no row yet.
    ViewInfo()->Recreate();
    EXPECT_EQ(ViewInfo()->GetGridModeBufferSize(), 0) << "no row measured yet";
    Options()->SetDataRowHeight(20);
    Layout();
    // Whole rows per screen plus two: on a screen 1080 high that gives 1080 / 20 + 2 = 56. The
    // size depends on the screen and not on the height of the site.
    EXPECT_EQ(ViewInfo()->GetGridModeBufferSize(), Screen->GetHeight() / 20 + 2);
}

TEST_F(TGridTableViewInfoTest, RowsThatFitAndPopupHeights) {
    Fill(10);
    Options()->SetDataRowHeight(20);
    Options()->SetRowSeparatorWidth(5);
    LayoutClient(100);
    // Here a row takes its separator with it, 20 + 5 = 25, so four rows fit into 100.
    EXPECT_EQ(ViewInfo()->GetRowsThatFit(), 100 / 25);
    const Integer NonRecords = ViewInfo()->GetNonRecordsAreaHeight(true);
    // The popup heights count 20 for a row, without the separator: three rows add 60.
    EXPECT_EQ(ViewInfo()->GetPopupHeight(3), NonRecords + 60);
    // 70 pixels for records are rounded down to whole rows: 70 / 20 gives 3 rows, so 60.
    EXPECT_EQ(ViewInfo()->GetNearestPopupHeight(NonRecords + 70, false), NonRecords + 60);
    EXPECT_EQ(ViewInfo()->GetNearestPopupHeight(0, false), NonRecords + 20) << "at least one row";
    // The flag allows one row beyond the ten records, so the limit is 11 rows however much height
    // is offered.
    EXPECT_EQ(ViewInfo()->GetNearestPopupHeight(NonRecords + 1000, true), NonRecords + 11 * 20)
        << "at most the records and the extra one";
}

TEST_F(TGridTableViewInfoTest, TheCacheKeepsRowAndPreviewHeights) {
    Fill(2);
    View->GetPreview()->SetColumn(Column(2));
    View->GetPreview()->SetVisible(true);
    // With a fixed preview height the layout still has to record that height in the cache item.
    View->GetPreview()->SetAutoHeight(false);
    Layout();
    // The cache hands out its items by a base type; the preview height is kept by the table's own
    // item class.
    auto* Item = dynamic_cast<TcxGridTableViewInfoCacheItem*>(View->GetViewInfoCache()->GetItems(0));
    ASSERT_NE(Item, nullptr);
    EXPECT_TRUE(Item->GetIsHeightAssigned());
    EXPECT_TRUE(Item->GetIsPreviewHeightAssigned());
    // Dropping has to clear both heights together, so that a later layout measures the row and its
    // preview again.
    Item->DropValues(false);
    EXPECT_FALSE(Item->GetIsHeightAssigned());
    EXPECT_FALSE(Item->GetIsPreviewHeightAssigned());
}

// --- the parts ----------------------------------------------------------------------

class TGridTablePartsLayoutTest : public TGridTableViewInfoTest {
protected:
    // The base must run first, because Options() and Fill work on the view it sets up. The two
    // parts are then switched on explicitly, so these tests do not lean on the defaults.
    void SetUp() override {
        TGridTableViewInfoTest::SetUp();
        Options()->SetGroupByBox(true);
        Options()->SetHeader(true);
        Fill(5);
    }
};

TEST_F(TGridTablePartsLayoutTest, TopPartsStackDownInListOrder) {
    Layout(300, 200);
    TcxGridGroupByBoxViewInfo* Box = ViewInfo()->GetGroupByBoxViewInfo();
    TcxGridHeaderViewInfo* Header = ViewInfo()->GetHeaderViewInfo();
    ASSERT_NE(Box, nullptr);
    ASSERT_NE(Header, nullptr);
    // The index in the part list decides the stacking order: a lower index lies nearer to the top.
    EXPECT_EQ(ViewInfo()->GetPartIndex(Box), 0);
    EXPECT_EQ(ViewInfo()->GetPartIndex(Header), 1);
    // These are the bounds before the parts take their share; GetClientBounds below gives what is
    // left for the rows.
    const TRect& Site = ViewInfo()->GetClientBoundsField();
    EXPECT_EQ(Box->Bounds().Top, Site.Top) << "the group-by box at the very top";
    EXPECT_EQ(Box->Bounds().Left, Site.Left);
    EXPECT_EQ(Box->Bounds().Right, Site.Right) << "over the site's width";
    EXPECT_EQ(Header->Bounds().Top, Box->Bounds().Bottom) << "the header under it";
    // Unlike the group-by box, the header stops at 60 + 50 + 70 = 180 and does not fill the site.
    EXPECT_EQ(Header->Bounds().Width(), 180) << "as wide as its columns";
    TRect Client;
    ViewInfo()->GetClientBounds(Client);
    EXPECT_EQ(Client.Top, Header->Bounds().Bottom);
    EXPECT_EQ(Row(0)->Bounds().Top, Client.Top) << "the rows start under the parts";
    EXPECT_EQ(ViewInfo()->GetTopPartsHeight(), Box->GetPartHeight() + Header->GetPartHeight());
    // Each row's cells sit under their column headers.
    for (Integer I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        // Right edges are compared because a header may share its left border with its neighbour,
        // which shifts the left edge of the cells.
        EXPECT_EQ(DataRow(0)->GetCellViewInfo(I)->Bounds().Right, Header->GetItem(I)->Bounds().Right);
    }
}

TEST_F(TGridTablePartsLayoutTest, HiddenPartsTakeNoRoom) {
    Options()->SetGroupByBox(false);
    Options()->SetHeader(false);
    Layout(300, 200);
    TRect Client;
    ViewInfo()->GetClientBounds(Client);
    EXPECT_EQ(Client.Top, ViewInfo()->GetClientBoundsField().Top);
    // The header view info still exists when hidden and only its height is 0, so the rows can go
    // on taking column widths from it.
    EXPECT_EQ(ViewInfo()->GetHeaderViewInfo()->GetPartHeight(), 0);
    // The hidden header still gives the rows their cells.
    EXPECT_EQ(DataRow(0)->GetCellViewInfo(2)->Bounds().Width(), ColumnWidths[2]);
}

TEST_F(TGridTablePartsLayoutTest, LeftPosMovesTheHeaderAndTheRowsButNotTheGroupByBox) {
    // The columns need 180 pixels and the site is 120 wide, which leaves room for a left position
    // of 40.
    Layout(120, 200);
    const TRect Box = ViewInfo()->GetGroupByBoxViewInfo()->Bounds();
    const TRect Header = ViewInfo()->GetHeaderViewInfo()->Bounds();
    const TRect Row0 = Row(0)->Bounds();
    Grid->BeginUpdate();
    View->GetController()->SetLeftPos(40);
    ViewInfo()->Scroll(0, -40, 0);
    EXPECT_EQ(ViewInfo()->GetGroupByBoxViewInfo()->Bounds(), Box);
    EXPECT_EQ(ViewInfo()->GetHeaderViewInfo()->Bounds().Left, Header.Left - 40);
    EXPECT_EQ(Row(0)->Bounds().Left, Row0.Left - 40);
    Grid->EndUpdate();
    // The shifted positions and those of a full layout must agree, or the view would jump at the
    // next layout.
    Layout(120, 200);
    EXPECT_EQ(ViewInfo()->GetGroupByBoxViewInfo()->Bounds(), Box) << "a new layout agrees";
    EXPECT_EQ(ViewInfo()->GetHeaderViewInfo()->Bounds().Left, Header.Left - 40);
    EXPECT_EQ(Row(0)->Bounds().Left, Row0.Left - 40);
}

TEST_F(TGridTablePartsLayoutTest, CellsFollowTheirHeaders) {
    Options()->SetNewItemRow(true);
    Layout(300, 200);
    TcxGridHeaderViewInfo* Header = ViewInfo()->GetHeaderViewInfo();
    TcxGridNewItemRowViewInfo* NewRow = Rows()->GetNewItemRowViewInfo();
    ASSERT_NE(NewRow, nullptr);
    for (Integer I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        // The real bounds leave out a border shared with the neighbour. New item row cells line up
        // with these on both sides, while data cells are checked by right edge and data width.
        const TRect Real = Header->GetItem(I)->GetRealBounds();
        const TRect NewCell = NewRow->GetCellViewInfo(I)->Bounds();
        EXPECT_EQ(NewCell.Left, Real.Left) << "after the header's left border";
        EXPECT_EQ(NewCell.Right, Real.Right);
        const TRect Cell = DataRow(0)->GetCellViewInfo(I)->Bounds();
        EXPECT_EQ(Cell.Right, Header->GetItem(I)->Bounds().Right);
        EXPECT_EQ(Cell.Width(), Header->GetItem(I)->GetDataWidth());
    }
    EXPECT_GT(Header->GetItem(1)->GetRealBounds().Left, Header->GetItem(1)->Bounds().Left)
        << "the second header shares its left border";
}

TEST_F(TGridTablePartsLayoutTest, HitTestsFindThePartsBeforeTheRows) {
    Layout(300, 200);
    const TRect Box = ViewInfo()->GetGroupByBoxViewInfo()->Bounds();
    // The point lies in the box, 5 pixels in from its right edge and 2 below its top, so a part
    // has to answer and not a row.
    TcxCustomGridHitTest* H = ViewInfo()->GetHitTest(TPoint{Box.Right - 5, Box.Top + 2});
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), htGroupByBox);
    const TRect Cell = DataRow(0)->GetCellViewInfo(0)->Bounds();
    H = ViewInfo()->GetHitTest(TPoint{Cell.Left + 3, Cell.Top + 3});
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), htCell);
}
