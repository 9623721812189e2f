/*
 * Checks a string grid's cell geometry, cell storage, selection by mouse and keyboard, owner
 * drawing, and its reset when the fixed cells change. The fixture leaves the form hidden, so
 * geometry and storage are tested without a visible window. Tests that need input, focus or
 * painting show the form first and then pump messages before they look at the results. Expected
 * coordinates follow from the 40 by 20 cell size, plus one pixel of line per cell until SetOptions
 * drops the lines.
 */
#include "VclTestSupport.h"

#include "platform/vcl/Grids.h"

#include <map>
#include <set>

namespace {
struct TGridFixture : TVclFormTest {
    TStringGrid* Grid = nullptr;
    void SetUp() override {
        TVclFormTest::SetUp();
        Grid = new TStringGrid(Form);
        Grid->SetBounds(10, 10, 300, 200);
        Grid->SetParent(Form);
        // Six columns take at most 246 pixels and fit the 300 width, leaving blank space at the
        // right. Twenty rows need at least 400 pixels against a height of 200, so the grid can
        // scroll down.
        Grid->SetColCount(6);
        Grid->SetRowCount(20);
        Grid->SetDefaultColWidth(40);
        Grid->SetDefaultRowHeight(20);
    }
    // The mouse helpers take screen coordinates, while the tests reckon in grid pixels.
    TPoint ScreenOf(int X, int Y) { return Grid->ClientToScreen(TPoint{X, Y}); }
};
} // namespace

TEST_F(TGridFixture, CellRectsAndMouseToCellAgreeAtTheEdges) {
    // With lines: every cell is 40 + 1 wide and 20 + 1 high.
    EXPECT_EQ(Grid->CellRect(0, 0), (TRect{0, 0, 40, 20}));
    // Left is 2 * 41 = 82 and top is 3 * 21 = 63; right and bottom add only 40 and 20, so the
    // rectangle leaves out the line.
    EXPECT_EQ(Grid->CellRect(2, 3), (TRect{82, 63, 122, 83}));
    struct TCase {
        int X, Y, Col, Row;
    };
    // Column 2 covers x 82 to 122, its line included, and column 3 starts at 3 * 41 = 123. The
    // columns end at 6 * 41 = 246, and a miss in one direction gives -1 for both, even though y 10
    // lies in row 0.
    const TCase WithLines[] = {
        {0, 0, 0, 0},    {39, 19, 0, 0},    {40, 20, 0, 0}, // the line belongs to the cell
        {41, 21, 1, 1},  {121, 82, 2, 3},   {122, 83, 2, 3}, {123, 84, 3, 4},
        {245, 10, 5, 0}, {246, 10, -1, -1}, {-1, 5, -1, -1}};
    for (const TCase& C : WithLines) {
        SCOPED_TRACE(testing::Message() << C.X << "," << C.Y);
        // 99 is neither a cell of this grid nor the miss value, so a result left unwritten fails
        // the check.
        int Col = 99, Row = 99;
        Grid->MouseToCell(C.X, C.Y, Col, Row);
        EXPECT_EQ(Col, C.Col);
        EXPECT_EQ(Row, C.Row);
    }
    // Without grid lines (the program's grids) cells touch.
    Grid->SetOptions({goRangeSelect});
    EXPECT_EQ(Grid->CellRect(2, 3), (TRect{80, 60, 120, 80}));
    const TCase NoLines[] = {{79, 59, 1, 2},  {80, 60, 2, 3}, {119, 79, 2, 3},
                             {120, 80, 3, 4}, {239, 0, 5, 0}, {240, 0, -1, -1}};
    for (const TCase& C : NoLines) {
        SCOPED_TRACE(testing::Message() << C.X << "," << C.Y);
        int Col, Row;
        Grid->MouseToCell(C.X, C.Y, Col, Row);
        EXPECT_EQ(Col, C.Col);
        EXPECT_EQ(Row, C.Row);
    }
    // Scrolled: the fixed row stays, the rows above TopRow are gone.
    Grid->SetTopRow(5);
    EXPECT_EQ(Grid->CellRect(1, 3), (TRect{0, 0, 0, 0}));
    // Row 5 now sits directly below the fixed row, which keeps y 0 to 19.
    EXPECT_EQ(Grid->CellRect(1, 5), (TRect{40, 20, 80, 40}));
    int Col, Row;
    Grid->MouseToCell(45, 25, Col, Row);
    EXPECT_EQ(Row, 5);
    Grid->MouseToCell(45, 5, Col, Row);
    EXPECT_EQ(Row, 0);
}

TEST_F(TGridFixture, CellsHoldTextAndObjects) {
    Grid->SetCells(2, 3, "abc");
    EXPECT_EQ(Grid->GetCells(2, 3), "abc");
    // The swapped indexes must find nothing, which shows that column and row are not mixed up.
    EXPECT_EQ(Grid->GetCells(3, 2), "");
    TObject Marker;
    Grid->SetObjects(1, 1, &Marker);
    EXPECT_EQ(Grid->GetObjects(1, 1), &Marker);
    EXPECT_THROW(Grid->SetCells(-1, 0, "x"), EInvalidGridOperation);
    try {
        // All six columns fixed would leave none to scroll, so the count must stay below six.
        Grid->SetFixedCols(6);
        FAIL();
    } catch (const EInvalidGridOperation& E) {
        EXPECT_EQ(E.GetMessage(), "Fixed column count must be less than column count");
    }
}

TEST_F(TGridFixture, ClickAndDragSelectARange) {
    Form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 1);
    TPoint A = ScreenOf(2 * 41 + 5, 2 * 21 + 5); // cell 2,2
    TPoint B = ScreenOf(4 * 41 + 5, 5 * 21 + 5); // cell 4,5
    TestMouseMove(A.x, A.y);
    TestMouseButton(true, true, A.x, A.y);
    TestMouseMove(B.x, B.y);
    TestMouseButton(true, false, B.x, B.y);
    Application->ProcessMessages();
    EXPECT_EQ(Grid->GetCol(), 4);
    EXPECT_EQ(Grid->GetRow(), 5);
    // The rectangle runs left, top, right, bottom: the pressed cell 2,2 is the anchor and the cell
    // under the release becomes the current one.
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 2, 4, 5}));
    EXPECT_TRUE(Grid->Focused());
    // Arrow keys move the current cell and collapse the range.
    TestKeyPress(VK_DOWN);
    Application->ProcessMessages();
    EXPECT_EQ(Grid->GetRow(), 6);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{4, 6, 4, 6}));
    // A click on a fixed cell does not select.
    TPoint F = ScreenOf(5, 5);
    FClock->Advance(1000);
    TestClick(F.x, F.y);
    Application->ProcessMessages();
    EXPECT_EQ(Grid->GetRow(), 6);
    Grid->SetSelection(TGridRect{1, 1, 3, 2});
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 3, 2}));
    int Refused = 0;
    // CanSelect is left as passed in for other rows. The count shows that one SetRow asks the
    // handler once.
    Grid->OnSelectCell = [&](TObject*, Integer, Integer ARow, bool& CanSelect) {
        if (ARow == 7) {
            CanSelect = false;
            ++Refused;
        }
    };
    Grid->SetRow(7);
    EXPECT_EQ(Refused, 1);
    EXPECT_NE(Grid->GetRow(), 7);
}

TEST_F(TGridFixture, OnDrawCellSeesEachVisibleCellWithItsState) {
    Grid->SetOptions({goRangeSelect}); // no lines: 7 rows of 20 fill 140 of 200 ... 10 rows fit
    // Keyed by column, then row. A cell painted twice keeps its last state, so the size counts
    // distinct cells, not paint calls.
    std::map<std::pair<int, int>, TGridDrawState> Seen;
    std::map<std::pair<int, int>, TRect> Rects;
    Grid->OnDrawCell = [&](TObject*, Integer C, Integer R, TRect Rect, TGridDrawState S) {
        Seen[{C, R}] = S;
        Rects[{C, R}] = Rect;
    };
    Grid->SetSelection(TGridRect{2, 2, 3, 3});
    Form->Show();
    Application->ProcessMessages();
    // 300 x 200: 6 columns of 40 (all), 10 rows of 20.
    EXPECT_EQ(Seen.size(), 60u);
    EXPECT_TRUE(Seen[std::make_pair(0, 0)].Contains(gdFixed));
    EXPECT_TRUE(Seen[std::make_pair(0, 5)].Contains(gdFixed));
    // The grid took the focus with the form: the current cell (the
    // selection's bottom-right) is focused rather than selected.
    EXPECT_TRUE(Grid->Focused());
    EXPECT_TRUE(Seen[std::make_pair(3, 3)].Contains(gdFocused));
    EXPECT_FALSE(Seen[std::make_pair(3, 3)].Contains(gdSelected));
    EXPECT_TRUE(Seen[std::make_pair(3, 2)].Contains(gdSelected));
    EXPECT_TRUE(Seen[std::make_pair(2, 2)].Contains(gdSelected));
    EXPECT_FALSE(Seen[std::make_pair(4, 4)].Contains(gdSelected));
    // Row 10 would start at y 200, just past the bottom edge.
    EXPECT_EQ(Seen.count({1, 10}), 0u);
    EXPECT_EQ((Rects[{2, 3}]), (TRect{80, 60, 120, 80}));
    // Without the focus the current cell is drawn selected.
    auto* Other = new TForm(Application);
    Other->SetBorderStyle(bsNone);
    Other->SetBounds(600, 0, 50, 50);
    Other->AfterConstruction();
    Other->Show();
    Application->ProcessMessages();
    // Cleared after the pump, so only the states drawn by the repaint count.
    Seen.clear();
    Grid->Repaint();
    EXPECT_FALSE(Seen[std::make_pair(3, 3)].Contains(gdFocused));
    // Looking up an undrawn cell yields an empty state, so this check also proves that the cell
    // was painted.
    EXPECT_TRUE(Seen[std::make_pair(3, 3)].Contains(gdSelected));
    // InvalidateCell repaints that cell only.
    Seen.clear();
    Grid->InvalidateCell(4, 4);
    Application->ProcessMessages();
    EXPECT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen.count({4, 4}), 1u);
    // Default drawing paints the selection in the highlight colour.
    EXPECT_EQ(TestWindowPixel(Grid->GetHandle(), 85, 45), ColorToRGB(clHighlight));
    EXPECT_EQ(TestWindowPixel(Grid->GetHandle(), 5, 45), ColorToRGB(clBtnFace));
}

// A grid without fixed cells (the program's pattern grids) shows, and starts
// at, its cell 0,0; a grid given its fixed cells back starts after them.
TEST_F(TGridFixture, FixedCellsRemovedOrAddedStartTheGridAtItsFirstScrollingCell) {
    Grid->SetOptions({goRangeSelect});
    // Scrolled away first, so the zeros below can only come from removing the fixed cells.
    Grid->SetTopRow(5);
    Grid->SetLeftCol(2);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    EXPECT_EQ(0, Grid->GetLeftCol());
    EXPECT_EQ(0, Grid->GetTopRow());
    EXPECT_EQ(0, Grid->GetCol());
    EXPECT_EQ(0, Grid->GetRow());
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{0, 0, 0, 0}));
    EXPECT_EQ(Grid->CellRect(0, 0), (TRect{0, 0, 40, 20}));
    int Col = 99, Row = 99;
    Grid->MouseToCell(1, 1, Col, Row);
    EXPECT_EQ(0, Col);
    EXPECT_EQ(0, Row);
    std::set<std::pair<int, int>> Drawn;
    Grid->OnDrawCell = [&](TObject*, Integer C, Integer R, TRect, TGridDrawState S) {
        EXPECT_FALSE(S.Contains(gdFixed)) << C << "," << R;
        Drawn.insert({C, R});
    };
    Form->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(Drawn.count({0, 0}));

    // Row 4 is already a valid top row with one fixed row, yet adding that row must still bring
    // the grid back to row 1.
    Grid->SetTopRow(4);
    Grid->SetFixedCols(2);
    Grid->SetFixedRows(1);
    EXPECT_EQ(2, Grid->GetLeftCol());
    EXPECT_EQ(1, Grid->GetTopRow());
    EXPECT_EQ(2, Grid->GetCol());
    EXPECT_EQ(1, Grid->GetRow());
}
