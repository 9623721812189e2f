// The table view's painting in the classic look: the order of the parts,
// grid lines in one call at the cells' edges, header frames and sort marks,
// the group-by box's connectors and texts, the filter bar's text, and when
// a scroll may move pixels.
#include "TablePartsTestSupport.h"

#include "platform/win/Windows.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"

#include <string>
#include <vector>

namespace {

// Paints a table view in the classic look and reads the result back pixel by pixel. The fixture
// fills four records; a test then sets options, calls Paint, takes rectangles from the view infos
// and compares the colours found there with the expected ones. The custom-draw handlers write into
// Log, which some tests read for the order or the number of the parts painted. Bounds have to be
// read after the Paint or Layout that follows an option change, since they belong to that layout.
// The scrolling test also watches the site's update region to tell moved pixels from repainted
// ones.
class TGridTablePaintersTest : public TTablePartsTest {
protected:
    void SetUp() override {
        TTablePartsTest::SetUp();
        // Four records are the default; the scrolling and cut-off row tests call Fill(20)
        // afterwards to get more rows than the site can show.
        Fill(4);
    }
    TcxGridTablePainter* TablePainter() { return static_cast<TcxGridTablePainter*>(View->GetPainter()); }
    TcxGridDataRowViewInfo* DataRow(Integer I) {
        return static_cast<TcxGridDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetRow(I));
    }
public:
    // Is any pixel of R (inside by one) in the colour.
    bool Contains(const TRect& R, TColor AColor) {
        // Leaving out the outermost pixels keeps frames and grid lines from counting as text. A
        // rectangle less than 3 pixels wide or high has nothing inside and gives false.
        for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
            for (Integer X = R.Left + 1; X < R.Right - 1; ++X)
                if (Pixel(X, Y) == Rgb(AColor)) return true;
        return false;
    }
    // The handlers leave the bool& as it came, so the normal drawing goes on; the cut-off row test
    // relies on that when it logs cells and still looks for their text.
    void LogPart(TcxGridTableView*, TcxCanvas*, TcxCustomGridCellViewInfo* AViewInfo, bool&) {
        Log.push_back(AViewInfo->ClassName());
    }
    void LogIndicator(TcxGridTableView*, TcxCanvas*, TcxCustomGridIndicatorItemViewInfo*, bool&) {
        Log.push_back("indicator");
    }
    void LogCell(TcxCustomGridTableView*, TcxCanvas*, TcxGridTableDataCellViewInfo*, bool&) {
        Log.push_back("cell");
    }
    // Entries pile up over successive paints, so a test that counts them has to clear the log
    // before the paint it measures.
    std::vector<std::string> Log;
};

TEST_F(TGridTablePaintersTest, PartsPaintInOrderThenTheRecords) {
    // Indicator, footer and filter bar are switched on so that they have something to paint;
    // fvAlways shows the filter bar though no filter is set.
    View->GetOptionsView()->SetIndicator(true);
    View->GetOptionsView()->SetFooter(true);
    View->GetFiltering()->SetVisible(fvAlways);
    View->OnCustomDrawPartBackground =
        TcxGridPartCustomDrawBackgroundEvent(this, &TGridTablePaintersTest::LogPart);
    View->OnCustomDrawIndicatorCell =
        TcxGridIndicatorCellCustomDrawEvent(this, &TGridTablePaintersTest::LogIndicator);
    View->OnCustomDrawCell = TcxGridTableDataCellCustomDrawEvent(this, &TGridTablePaintersTest::LogCell);
    Paint();
    // Each part once, the first time it appears.
    std::vector<std::string> Order;
    // A part with several items, such as the three headers, logs several times. Keeping first
    // appearances pins down the order in which the parts begin, not that one part is finished
    // before the next starts.
    for (const std::string& Name : Log)
        if (std::find(Order.begin(), Order.end(), Name) == Order.end()) Order.push_back(Name);
    // Indicator items and record cells come through events of their own and are logged under fixed
    // words; the other four come through the part background event under their class names.
    const std::vector<std::string> Expected{"TcxGridGroupByBoxViewInfo", "TcxGridFilterViewInfo", "indicator",
                                            "TcxGridHeaderViewInfo",     "TcxGridFooterViewInfo", "cell"};
    EXPECT_EQ(Order, Expected);
}

TEST_F(TGridTablePaintersTest, GridLinesLieAtTheCellEdgesForEachGridLinesValue) {
    // Red is a colour the inside of the cell is checked not to have, so red at an edge means a
    // grid line.
    View->GetOptionsView()->SetGridLineColor(clRed);
    struct TCase {
        TcxGridLines Lines;
        // LastRight differs from Right for glHorizontal alone: cells then have no vertical lines
        // between them, but the last column's cell still closes the table at the right.
        bool Right, Bottom, LastRight;
    } Cases[] = {{glBoth, true, true, true},
                 {glNone, false, false, false},
                 {glVertical, true, false, true},
                 {glHorizontal, false, true, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Lines);
        View->GetOptionsView()->SetGridLines(C.Lines);
        Paint();
        const TRect First = DataRow(0)->GetCellViewInfo(0)->Bounds();
        const TRect Last = DataRow(0)->GetCellViewInfo(2)->Bounds();
        // Right and Bottom of a rectangle lie just outside it, so a one-pixel line is at Right - 1
        // or Bottom - 1. Probing at the middle of the other axis keeps clear of the crossing
        // lines: at MidY a red pixel on the right edge can't come from the bottom line.
        const Integer MidY = (First.Top + First.Bottom) / 2, MidX = (First.Left + First.Right) / 2;
        EXPECT_EQ(Pixel(First.Right - 1, MidY) == Rgb(clRed), C.Right) << "first cell's right edge";
        EXPECT_EQ(Pixel(MidX, First.Bottom - 1) == Rgb(clRed), C.Bottom) << "first cell's bottom edge";
        EXPECT_EQ(Pixel(Last.Right - 1, MidY) == Rgb(clRed), C.LastRight) << "last cell's right edge";
        EXPECT_NE(Pixel(MidX, MidY), Rgb(clRed)) << "inside";
    }
}

TEST_F(TGridTablePaintersTest, AllGridLinesOfAPaintGoInOneCall) {
    Paint();
    // The counter runs on over paints, so the test compares it with its value after the first
    // paint.
    const Integer Before = TablePainter()->GetGridLineCallCount();
    // Invalidating the whole site makes the next paint cover all the rows, and Update runs that
    // paint at once. Without it the count could not be read on the next line.
    View->GetSite()->Invalidate();
    View->GetSite()->Update();
    EXPECT_EQ(TablePainter()->GetGridLineCallCount(), Before + 1);
    // One pixel high across, everything else down.
    const std::vector<TPoint>& P = TablePainter()->GetLastGridLinePoints();
    ASSERT_FALSE(P.empty());
    // The points come in pairs, the start and the end of one line, so an odd number would mean a
    // line without an end.
    ASSERT_EQ(P.size() % 2, 0u);
    Integer Across = 0, Down = 0;
    for (std::size_t I = 0; I < P.size(); I += 2) {
        // A pair must agree in Y or in X, so no line is slanted. The conditional below yields the
        // counter itself, and += adds to the one chosen.
        EXPECT_TRUE(P[I].Y == P[I + 1].Y || P[I].X == P[I + 1].X);
        (P[I].Y == P[I + 1].Y ? Across : Down) += 1;
    }
    // Three cells of four rows on screen, each with a bottom and a right line.
    const Integer Rows = VI()->GetRowsViewInfo()->GetCount();
    // With four rows that makes 12 lines across and 12 down: 24 pairs, or 48 points, in a single
    // call.
    EXPECT_EQ(Across, 3 * Rows);
    EXPECT_EQ(Down, 3 * Rows);
}

TEST_F(TGridTablePaintersTest, HeadersAreFramedAndTheSortMarkPointsTheSortWay) {
    View->GetOptionsView()->SetGroupByBox(false);
    struct TCase {
        TcxDataSortOrder Order;
        // The base of the ascending mark lies at the bottom and is lit; that of the descending
        // mark lies at the top and is in shadow.
        TColor BaseLine;
    } Cases[] = {{soAscending, clBtnHighlight}, {soDescending, clBtnShadow}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Order);
        Column(1)->SetSortOrder(C.Order);
        Paint();
        TcxGridColumnHeaderViewInfo* Header = VI()->GetHeaderViewInfo()->GetItem(1);
        const TRect B = Header->Bounds();
        // Three pixels in from the left keeps the probe clear of the frame's corner, where the
        // left edge meets the top or bottom one.
        EXPECT_EQ(Pixel(B.Left + 3, B.Top), Rgb(clBtnHighlight)) << "top edge";
        EXPECT_EQ(Pixel(B.Left + 3, B.Bottom - 1), Rgb(clBtnShadow)) << "bottom edge";
        // The mark is found by its type, so the test doesn't depend on its place among the
        // header's areas.
        TcxGridColumnHeaderAreaViewInfo* Mark = nullptr;
        for (Integer I = 0; I < Header->GetAreaCount(); ++I)
            if (Is<TcxGridColumnHeaderSortingMarkViewInfo>(Header->GetArea(I))) Mark = Header->GetArea(I);
        ASSERT_NE(Mark, nullptr);
        const TRect M = Mark->Bounds();
        // The mark is 7 pixels high and centred in its area; Y0 is its tip. For an area from 0 to
        // 17, ascending gives Y0 = (17 - 7) / 2 = 5 and the base at 11, descending gives Y0 = (17
        // + 7) / 2 - 1 = 11 and the base at 5: the same seven rows, upside down.
        const Integer XC = (M.Left + M.Right) / 2 - 1;
        const Integer Y0 =
            C.Order == soAscending ? (M.Top + M.Bottom - 7) / 2 : (M.Top + M.Bottom + 7) / 2 - 1;
        const Integer Base = C.Order == soAscending ? Y0 + 6 : Y0 - 6;
        EXPECT_EQ(Pixel(XC, Base), Rgb(C.BaseLine)) << "the triangle's base";
        // Three rows from the tip the centre column lies between the two sides, so a different
        // colour there shows that the triangle is an outline and not filled.
        EXPECT_NE(Pixel(XC, C.Order == soAscending ? Y0 + 3 : Y0 - 3), Rgb(C.BaseLine)) << "inside it";
    }
}

TEST_F(TGridTablePaintersTest, GroupedColumnsJoinedByOneConnectorLessThanTheirCount) {
    struct TCase {
        Integer Grouped;
    } Cases[] = {{1}, {2}, {3}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Grouped);
        // All three columns are set in each round, so nothing is left of the round before: for
        // Grouped = 2 the indexes are 0, 1 and -1, and -1 takes a column out of the grouping.
        for (Integer I = 0; I < 3; ++I)
            Column(I)->SetGroupIndex(I < C.Grouped ? I : -1);
        Paint(400, 240);
        TcxGridGroupByBoxViewInfo* Box = VI()->GetGroupByBoxViewInfo();
        ASSERT_EQ(Box->GetItemCount(), C.Grouped);
        Integer Drawn = 0;
        for (Integer I = 0; I < Box->GetItemCount(); ++I) {
            // H.Bottom is the first pixel row below the header, so the probe one further down is
            // outside the header's own frame.
            const TRect H = Box->GetItem(I)->Bounds();
            // The vertical stroke leaving the header's bottom, 8 in from its right.
            if (Pixel(H.Right - 8, H.Bottom + 1) == Rgb(clBtnText)) ++Drawn;
        }
        // The last header has nothing after it to join, so one grouped column gives no stroke and
        // three give two.
        EXPECT_EQ(Drawn, C.Grouped - 1);
    }
}

TEST_F(TGridTablePaintersTest, TheGroupByBoxHintAndTheFilterBarTextAreDrawn) {
    View->GetFiltering()->SetVisible(fvAlways);
    Paint();
    TRect Hint;
    VI()->GetGroupByBoxViewInfo()->GetTextAreaBounds(Hint);
    // A pixel test can't tell one text from another, so the wording is compared here and the
    // drawing is checked by colour below.
    EXPECT_EQ(VI()->GetGroupByBoxViewInfo()->GetTextField(),
              "Drag a column header here to group by that column");
    EXPECT_TRUE(Contains(Hint, Painter()->GetDefaultGroupByBoxTextColor()));
    TRect Text;
    VI()->GetFilterViewInfo()->GetTextAreaBounds(Text);
    EXPECT_TRUE(Contains(Text, Painter()->GetDefaultFilterBoxTextColor()));
    // The text starts at the text area's left: nothing of it left of there.
    TRect Before = VI()->GetFilterViewInfo()->Bounds();
    Before.Right = Text.Left;
    EXPECT_FALSE(Contains(Before, Painter()->GetDefaultFilterBoxTextColor()));
}

TEST_F(TGridTablePaintersTest, AHeaderBitmapMakesOnlyHorizontalScrollsRepaint) {
    Paint();
    struct TCase {
        bool HeaderBitmap, NewItemRow;
        // Whether a scroll in that direction may move pixels instead of repainting.
        // CanScrollByCopy takes 1 for vertical and 0 for horizontal. A header bitmap or a new-item
        // row each rules out the horizontal move and leaves the vertical one allowed.
        bool Vertical, Horizontal;
    } Cases[] = {{false, false, true, true}, {true, false, true, false}, {false, true, true, false}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.HeaderBitmap << C.NewItemRow);
        TBitmap* Bitmap = View->GetBackgroundBitmaps()->GetHeader();
        // Any size above zero gives the headers a bitmap. Setting the width back to 0 empties it
        // again, so the third case tests the new-item row by itself.
        if (C.HeaderBitmap) {
            Bitmap->SetWidth(4);
            Bitmap->SetHeight(4);
        } else
            Bitmap->SetWidth(0);
        View->GetOptionsView()->SetNewItemRow(C.NewItemRow);
        Layout();
        EXPECT_EQ(TablePainter()->CanScrollByCopy(1), C.Vertical);
        EXPECT_EQ(TablePainter()->CanScrollByCopy(0), C.Horizontal);
    }
}

TEST_F(TGridTablePaintersTest, ScrollingMovesThePixelsAndRepaintsOnlyTheUncoveredStrip) {
    // Twenty records leave rows below the view, which gives the vertical scroll somewhere to go.
    Fill(20);
    // The headless font draws every letter alike: lengths tell rows apart.
    View->GetDataController()->SetValue(1, 0, Variant(AnsiString("a longer name")));
    View->GetOptionsView()->SetGroupByBox(false);
    // At 150 pixels the columns don't all fit, which the sideways half of the test needs.
    Paint(150, 240);
    HWND Site = View->GetSite()->GetHandle();
    // The rows end where the scroll bars begin.
    TRect Scrolled;
    VI()->GetRecordsScrollBounds(Scrolled);
    const Integer ClientWidth = std::min(View->GetSite()->GetClientWidth(), Scrolled.Right);
    // Copies the colours row by row, so two rectangles of the same size can be compared whatever
    // their positions.
    auto Snapshot = [&](const TRect& R) {
        std::vector<COLORREF> Result;
        for (Integer Y = R.Top; Y < R.Bottom; ++Y)
            for (Integer X = R.Left; X < R.Right; ++X)
                Result.push_back(Pixel(X, Y));
        return Result;
    };
    // Rows 1 and 2 with their grid lines, where rows 0 and 1 stand.
    const TRect Row0 = DataRow(0)->Bounds();
    // Measured from top to top, so that anything between two rows' cells, such as grid lines, is
    // part of the step.
    const Integer H = DataRow(1)->Bounds().Top - Row0.Top;
    TRect Twice = Row0;
    Twice.Right = std::min(Twice.Right, ClientWidth);
    Twice.Bottom = Row0.Top + 2 * H;
    TRect Below = Twice;
    OffsetRect(&Below, 0, H);
    // Both pictures have to be taken before the scroll. If row 0 starts at 20 and H is 18, Twice
    // covers 20 to 56 and Below 38 to 74; scrolling by one record should bring the picture of
    // Below to Twice.
    const std::vector<COLORREF> Moving = Snapshot(Below), Staying = Snapshot(Twice);
    // If both pictures were alike, the comparison after the scroll would pass even if nothing had
    // moved.
    ASSERT_NE(Moving, Staying) << "the rows' pixels tell them apart";
    TRect Pending{};
    // An area already waiting for paint would mix with the one the scroll adds and spoil the check
    // of Pending.Top.
    ASSERT_FALSE(GetUpdateRect(Site, &Pending, FALSE));
    View->GetController()->SetTopRecordIndex(1);
    EXPECT_EQ(DataRow(0)->GetGridRecord()->GetDisplayText(0), "a longer name");
    // This has to come before Update: at this point the new pixels can only come from the move.
    EXPECT_EQ(Snapshot(Twice), Moving) << "moved, not yet repainted";
    ASSERT_TRUE(GetUpdateRect(Site, &Pending, FALSE));
    EXPECT_GT(Pending.Top, Twice.Bottom) << "only the strip the last rows uncover waits";
    View->GetSite()->Update();
    EXPECT_EQ(Snapshot(Twice), Moving) << "repainting leaves the moved rows as they were";

    // Sideways: the first row from 40 px in moves to the left edge.
    TRect Strip = DataRow(0)->Bounds();
    // Pixels at x go to x - 40, so the part from 40 to ClientWidth lands on 0 to ClientWidth - 40;
    // what lies left of 40 leaves the view.
    Strip.Left = 40;
    Strip.Right = ClientWidth;
    const std::vector<COLORREF> Sideways = Snapshot(Strip);
    const Integer Column1Left = DataRow(0)->GetCellViewInfo(1)->Bounds().Left;
    View->GetController()->SetLeftPos(40);
    TRect Shifted = Strip;
    OffsetRect(&Shifted, -40, 0);
    EXPECT_EQ(Snapshot(Shifted), Sideways) << "moved left";
    EXPECT_EQ(DataRow(0)->GetCellViewInfo(1)->Bounds().Left, Column1Left - 40);
    // Unlike the vertical scroll above, the sideways one leaves no strip waiting: the uncovered
    // part is already painted when SetLeftPos returns.
    EXPECT_FALSE(GetUpdateRect(Site, &Pending, FALSE)) << "the site was updated at once";
}

TEST_F(TGridTablePaintersTest, TheFooterItsCellsAndTheIndicatorsHeaderAndFooterItemsAreFramed) {
    View->GetOptionsView()->SetIndicator(true);
    View->GetOptionsView()->SetFooter(true);
    View->GetOptionsView()->SetGridLineColor(clRed);
    // Column 1 gets a sum and column 0 none, so the footer shows one column with a cell and one
    // without.
    auto* Sum = static_cast<TcxGridTableSummaryItem*>(
        View->GetDataController()->GetSummary()->GetFooterSummaryItems()->Add());
    Sum->SetColumn(Column(1));
    Sum->SetKind(skSum);
    Paint();
    const TRect F = VI()->GetFooterViewInfo()->Bounds();
    TcxCustomGridIndicatorItemViewInfo* Item = nullptr;
    // Header, footer and record items share one list, so the item is picked by type and not by
    // position.
    for (Integer I = 0; I < VI()->GetIndicatorViewInfo()->GetCount(); ++I)
        if (Is<TcxGridIndicatorFooterItemViewInfo>(VI()->GetIndicatorViewInfo()->GetItem(I)))
            Item = VI()->GetIndicatorViewInfo()->GetItem(I);
    ASSERT_NE(Item, nullptr);
    const TRect I = Item->Bounds();
    // Starts empty, so a missing header item is caught by the assertion below instead of giving
    // probes at wrong places.
    TRect H{};
    for (Integer N = 0; N < VI()->GetIndicatorViewInfo()->GetCount(); ++N)
        if (Is<TcxGridIndicatorHeaderItemViewInfo>(VI()->GetIndicatorViewInfo()->GetItem(N)))
            H = VI()->GetIndicatorViewInfo()->GetItem(N)->Bounds();
    ASSERT_FALSE(IsRectEmpty(&H)) << "the item beside the header";
    const TRect C = VI()->GetFooterViewInfo()->GetFooterItem(1)->Bounds();
    // A highlight at the top and left with a shadow at the bottom and right makes a raised frame;
    // the footer cell has them the other way round and looks sunk. Footer and indicator footer
    // item give their top pixel row to the separator, so their frames start at Top + 1, while the
    // indicator's header item has no separator and starts at Top.
    struct TCase {
        const char* What;
        Integer X, Y;
        TColor Colour;
    } Cases[] = {
        {"footer separator", F.Left + 20, F.Top, clRed},
        {"footer frame, top", F.Left + 20, F.Top + 1, clBtnHighlight},
        {"footer frame, left", F.Left, F.Top + 5, clBtnHighlight},
        {"footer frame, bottom", F.Left + 20, F.Bottom - 1, clBtnShadow},
        {"indicator item separator", I.Left + 3, I.Top, clRed},
        {"indicator item frame, top", I.Left + 3, I.Top + 1, clBtnHighlight},
        {"indicator item frame, right", I.Right - 1, I.Top + 5, clBtnShadow},
        {"indicator header item, top", H.Left + 3, H.Top, clBtnHighlight},
        {"indicator header item, bottom", H.Left + 3, H.Bottom - 1, clBtnShadow},
        {"footer cell sunk, top", C.Left + 5, C.Top, clBtnShadow},
        {"footer cell sunk, bottom", C.Left + 5, C.Bottom - 1, clBtnHighlight},
    };
    for (const TCase& T : Cases)
        EXPECT_EQ(Pixel(T.X, T.Y), Rgb(T.Colour)) << T.What;
    EXPECT_TRUE(Contains(C, clBtnText)) << "the sum is written";
    EXPECT_FALSE(Contains(VI()->GetFooterViewInfo()->GetFooterItem(0)->Bounds(), clBtnText))
        << "no summary, no cell";
}

TEST_F(TGridTablePaintersTest, TheRowTheRowsAreaCutsOffIsPaintedThoughNotCountedVisible) {
    Fill(20);
    View->GetOptionsView()->SetGroupByBox(false);
    View->OnCustomDrawCell = TcxGridTableDataCellCustomDrawEvent(this, &TGridTablePaintersTest::LogCell);
    Paint(150, 240);
    TcxGridRowsViewInfo* Rows = VI()->GetRowsViewInfo();
    // GetVisibleCount leaves out the row that is cut off, while GetCount includes it. Counting
    // from 0, the index Full is therefore the cut-off row.
    const Integer Full = Rows->GetVisibleCount();
    ASSERT_EQ(Rows->GetCount(), Full + 1) << "one row partly in view";
    TcxGridDataRowViewInfo* Cut = DataRow(Full);
    TRect Area;
    Rows->GetRowsAreaBounds(Area);
    ASSERT_GT(Cut->Bounds().Bottom, Area.Bottom);
    EXPECT_FALSE(Cut->GetVisible());
    // The first Paint has logged its cells already; without clearing, the count below would
    // include them.
    Log.clear();
    View->GetSite()->Invalidate();
    View->GetSite()->Update();
    // Two columns of every row fit the width.
    EXPECT_EQ(Log.size(), static_cast<std::size_t>(2 * (Full + 1)));
    // Its cell's right grid line and its text, as on the row above.
    const TRect C = Cut->GetCellViewInfo(0)->Bounds();
    // Three pixels below the cell's top is still in view, although the lower end of the cell is
    // not.
    EXPECT_EQ(Pixel(C.Right - 1, C.Top + 3), Rgb(View->GetOptionsView()->GetGridLineColorEffective()));
    TRect Visible = C;
    // The cell reaches below the site, so the search stops at the client's bottom edge.
    Visible.Bottom = View->GetSite()->GetClientHeight();
    EXPECT_TRUE(Contains(Visible, clBlack)) << "its text";
}

} // namespace

namespace {

// Building a view on a form that is not shown lays it out again and again;
// the site that leaves the grid then must not ask the hidden form for the
// focus (the form would refuse with an exception).
TEST_F(TGridTest, AViewBuiltOnAHiddenFormLeavesTheFocusAlone) {
    auto* Hidden = new TForm(Application);
    // The form comes from a plain new, so AfterConstruction is called by hand once the constructor
    // is done.
    Hidden->AfterConstruction();
    auto* HiddenGrid = cxCreateGridComponent<TcxGrid>(Hidden);
    HiddenGrid->SetParent(Hidden);
    auto* Level = new TcxGridLevel(Hidden);
    HiddenGrid->GetRootLevel()->AddChild(Level);
    auto* Table = cxCreateGridComponent<TcxGridTableView>(Hidden);
    // The view is put into the grid before it gets its columns, so the changes below reach a view
    // that already sits on the hidden form.
    Level->SetGridView(Table);
    EXPECT_NO_THROW({
        for (Integer I = 0; I < 3; ++I) Table->CreateColumn()->SetCaption("c");
        Table->GetColumn(0)->SetGroupIndex(0);
    });
    EXPECT_FALSE(Hidden->GetVisible());
    // Hidden owns the grid, the level and the view, so freeing it frees them too.
    Hidden->Free();
}

} // namespace

namespace {

TEST_F(TGridTablePaintersTest, TheNewItemRowShowsItsInfoTextAndSeparator) {
    View->GetOptionsView()->SetNewItemRow(true);
    // The focus goes to a data row because a focused new-item row shows its cells in place of the
    // info text.
    View->GetDataController()->ChangeFocusedRowIndex(0);
    Paint();
    TcxGridNewItemRowViewInfo* Row = VI()->GetRowsViewInfo()->GetNewItemRowViewInfo();
    ASSERT_NE(Row, nullptr);
    ASSERT_TRUE(Row->GetShowInfoText());
    TRect Text;
    Row->GetInfoTextBounds(Text);
    EXPECT_TRUE(Contains(Text, clGrayText)) << "\"Click here to add a new row\"";
    TRect Separator;
    Row->GetSeparatorBounds(Separator);
    EXPECT_EQ(Pixel(Separator.Left + 5, Separator.Top), Rgb(clBtnHighlight)) << "a header-like strip";
}

} // namespace
