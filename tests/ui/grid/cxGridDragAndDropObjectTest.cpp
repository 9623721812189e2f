// Sizing a column's width and a row's height by dragging the edge of its
// header or its indicator cell, with the one-pixel inverted mark shown
// while the mouse moves.
#include "TablePartsTestSupport.h"

#include "ui/grid/cxGridCustomizationForm.h"
#include "ui/grid/cxGridDragAndDropObject.h"
#include "ui/grid/cxGridMovingObject.h"

#include <algorithm>
#include <string>

namespace {

// Drives column and row sizing through simulated mouse input and checks the object that carries
// the drag, the mark it shows and the size left after the drop. A test calls Start for a painted
// view, takes an edge from the current layout, presses and moves there, looks at the sizing object
// while the button is still down, and then drops or cancels. Fired gathers the captions of the
// columns whose size event ran. Bounds go stale with each new layout, so they are read again after
// painting. Two further tests ask hit tests directly which cursor and drag operation they offer,
// without any dragging.
class TGridSizingObjectTest : public TTablePartsTest {
protected:
    // The options come before the fill and the paint so that the header and indicator cells are
    // laid out with them. The event is hooked last, which keeps a first set-up out of Fired.
    // Calling this again does not clear Fired, nor does it reset options it does not name, such as
    // the footer.
    void Start() {
        View->GetOptionsView()->SetGroupByBox(false);
        View->GetOptionsView()->SetIndicator(true);
        View->GetOptionsCustomize()->SetDataRowSizing(true);
        Fill(6);
        Paint();
        Pump();
        View->OnColumnSizeChanged = TcxGridColumnEvent(this, &TGridSizingObjectTest::SizeChanged);
    }
    // Captions are appended without a separator, so a column sized twice would leave "NameName";
    // comparing with "Name" therefore also proves that the event ran once.
    void SizeChanged(TcxGridTableView*, TcxGridColumn* AColumn) { Fired += AColumn->GetCaption().c_str(); }
    TcxGridSite* Site() { return View->GetSite(); }
    TcxGridTableController* C() { return View->GetController(); }
    TRect HeaderCell(Integer I) { return VI()->GetHeaderViewInfo()->FindItem(Column(I))->Bounds(); }
    // Presses apart in time, so that no two make a double click.
    void PressAt(TPoint P) {
        Advance(1000);
        Press(Site(), P.X, P.Y);
    }
    // Leaves the button down so that the sizing object and its mark can be examined; the caller
    // ends the drag with Drop or a cancel.
    void Drag(TPoint From, TPoint To) {
        PressAt(From);
        Pump();
        MoveTo(Site(), To.X, To.Y);
        Pump();
    }
    void Drop(TPoint P) {
        Release(Site(), P.X, P.Y);
        Pump();
    }
    std::string Fired;
};

TEST_F(TGridSizingObjectTest, AColumnWidthChangesOnlyWhenTheEdgeMoves) {
    struct TCase {
        Integer Delta;
        Integer WidthChange;
        const char* Fired;
    } Cases[] = {{0, 0, ""}, {25, 25, "Name"}, {-10, -10, "Name"}};
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Delta);
        Start();
        Fired.clear();
        const Integer Width = Column(0)->GetWidth();
        const TRect H = HeaderCell(0);
        // Two pixels inside the right border still belongs to the sizing edge, which the hit test
        // on the next line confirms.
        const TPoint Edge{H.Right - 2, (H.Top + H.Bottom) / 2};
        EXPECT_EQ(VI()->GetHitTest(Edge)->GetHitTestCode(), htColumnHeaderHorzSizingEdge);
        PressAt(Edge);
        Pump();
        // The operation starts at the press, without a drag threshold.
        auto* Sizing = dynamic_cast<TcxGridColumnHorzSizingObject*>(Site()->GetDragAndDropObject());
        ASSERT_TRUE(Sizing);
        EXPECT_EQ(Site()->GetDragAndDropState(), dpDragging);
        EXPECT_EQ(C()->GetSizingColumn(), Column(0));
        // The mouse first goes 40 pixels out and only then to the tested place. With Delta 0 it
        // really moves and comes back, so the width has to follow the final position, and a drop
        // where the drag began raises no event.
        MoveTo(Site(), Edge.X + 40, Edge.Y);
        Pump();
        MoveTo(Site(), Edge.X + T.Delta, Edge.Y);
        Pump();
        EXPECT_EQ(Screen->GetCursor(), crcxGridHorzSize);
        Drop(TPoint{Edge.X + T.Delta, Edge.Y});
        EXPECT_EQ(Column(0)->GetWidth(), Width + T.WidthChange);
        EXPECT_EQ(Fired, T.Fired);
        // The sizing column is set only for the length of the drag; a leftover one would make the
        // controller look busy.
        EXPECT_EQ(C()->GetSizingColumn(), nullptr);
    }
}

TEST_F(TGridSizingObjectTest, TheColumnMarkIsOneInvertedLineThatGoesWithTheDrop) {
    Start();
    const TRect H = HeaderCell(1);
    const TPoint Edge{H.Right - 2, (H.Top + H.Bottom) / 2};
    // Ten pixels below the header, where the mark crosses the area under it.
    const Integer Y = H.Bottom + 10;
    Drag(Edge, TPoint{Edge.X + 20, Edge.Y});
    auto* Sizing = dynamic_cast<TcxGridColumnHorzSizingObject*>(Site()->GetDragAndDropObject());
    ASSERT_TRUE(Sizing);
    TRect Mark;
    Sizing->GetSizingMarkBounds(Mark);
    EXPECT_EQ(Mark.Width(), 1);
    // The right border of the mark is exclusive and lies at the would-be column edge. With a
    // header starting at 100 and a current size of 80, Right is 180 and the one inverted pixel
    // column is 179.
    EXPECT_EQ(Mark.Right, H.Left + Sizing->GetCurrentSize());
    EXPECT_EQ(Mark.Top, H.Top);
    EXPECT_EQ(Mark.Bottom, Site()->GetClientRect().Bottom);
    // The pixels of the mark are inverted, those beside it are not.
    Site()->FinishDragAndDrop(false);
    Pump();
    const COLORREF Plain = Pixel(Mark.Left, Y), Beside = Pixel(Mark.Left + 1, Y);
    Drag(Edge, TPoint{Edge.X + 20, Edge.Y});
    // The exclusive or flips all 24 colour bits, so a white pixel turns black.
    EXPECT_EQ(Pixel(Mark.Left, Y), Plain ^ 0xFFFFFF);
    EXPECT_EQ(Pixel(Mark.Left + 1, Y), Beside);
    Site()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_EQ(Pixel(Mark.Left, Y), Plain) << "Esc takes the mark off";
    // The button was still down when Esc came; this late release must not apply the width after
    // all.
    Drop(TPoint{Edge.X + 20, Edge.Y});
    EXPECT_EQ(Fired, "") << "and nothing is sized";
    // A cancelled capture does the same.
    const Integer Width = Column(1)->GetWidth();
    Drag(Edge, TPoint{Edge.X + 20, Edge.Y});
    // Windows sends this message to make a window give up a mode such as a mouse capture, so it
    // has to end the drag as Esc does.
    Site()->Perform(WM_CANCELMODE, 0, 0);
    Pump();
    EXPECT_EQ(Pixel(Mark.Left, Y), Plain);
    Drop(TPoint{Edge.X + 20, Edge.Y});
    EXPECT_EQ(Column(1)->GetWidth(), Width);
    EXPECT_EQ(Fired, "");
    EXPECT_EQ(C()->GetSizingColumn(), nullptr);
}

TEST_F(TGridSizingObjectTest, ARowHeightDragAppliesTheHeight) {
    Start();
    TcxCustomGridRowViewInfo* Row = VI()->GetRowsViewInfo()->GetRow(0);
    const Integer Height = Row->GetRowHeight();
    // Bottom is exclusive, so one less is the row's last pixel line; the point also has to lie in
    // the indicator, here at its middle.
    const TPoint Edge{VI()->GetIndicatorWidth() / 2, Row->Bounds().Bottom - 1};
    ASSERT_EQ(VI()->GetHitTest(Edge)->GetHitTestCode(), htRowSizingEdge);
    Drag(Edge, TPoint{Edge.X, Edge.Y + 12});
    auto* Sizing = dynamic_cast<TcxGridRowSizingObject*>(Site()->GetDragAndDropObject());
    ASSERT_TRUE(Sizing);
    EXPECT_FALSE(Sizing->IsHorizontalSizing());
    EXPECT_EQ(Screen->GetCursor(), crcxGridVertSize);
    TRect Mark;
    Sizing->GetSizingMarkBounds(Mark);
    EXPECT_EQ(Mark.Height(), 1);
    // The mark lies at the height the row would get: a row 20 high dragged by 12 has the mark's
    // bottom 32 below its top.
    EXPECT_EQ(Mark.Bottom, Row->Bounds().Top + Height + 12);
    EXPECT_EQ(Mark.Width(), Site()->GetClientRect().Width());
    Drop(TPoint{Edge.X, Edge.Y + 12});
    Paint();
    // The row is looked up again because the layout after the drop may have replaced the earlier
    // view info.
    EXPECT_EQ(VI()->GetRowsViewInfo()->GetRow(0)->GetRowHeight(), Height + 12);
    // Dragged back up past its content the height stops at the smallest.
    const TRect Now = VI()->GetRowsViewInfo()->GetRow(0)->Bounds();
    // From the last pixel line to 30 above the top asks for a height of -29 whatever the row's
    // height is, so only the lower limit can decide the result.
    Drag(TPoint{Edge.X, Now.Bottom - 1}, TPoint{Edge.X, Now.Top - 30});
    Drop(TPoint{Edge.X, Now.Top - 30});
    Paint();
    EXPECT_EQ(VI()->GetRowsViewInfo()->GetRow(0)->GetRowHeight(), Height) << "the first height is the smallest";
}


// The column mark runs from the header down to the parts placed at the
// bottom, which it leaves alone.
TEST_F(TGridSizingObjectTest, TheColumnMarkStopsAboveTheFooterAndTheFilterBar) {
    struct TCase {
        bool Footer;
        TcxGridTableFilterVisible Filter;
    } Cases[] = {{false, fvNever}, {true, fvNever}, {false, fvAlways}, {true, fvAlways}};
    for (const TCase& T : Cases) {
        SCOPED_TRACE(std::to_string(T.Footer) + " " + std::to_string(T.Filter));
        // Start leaves the footer and the filter bar as the previous case set them, which is why
        // both are set for every case, also when off.
        Start();
        View->GetOptionsView()->SetFooter(T.Footer);
        View->GetFiltering()->SetVisible(T.Filter);
        Paint();
        Integer Bottom = Site()->GetClientRect().Bottom;
        // Taking the smaller top each time finds the uppermost part without knowing how the two
        // are stacked. With a client bottom of 300, a footer at 260 and a filter bar at 280, the
        // mark must end at 260.
        if (T.Footer) Bottom = std::min<Integer>(Bottom, VI()->GetFooterViewInfo()->Bounds().Top);
        if (T.Filter == fvAlways) Bottom = std::min<Integer>(Bottom, VI()->GetFilterViewInfo()->Bounds().Top);
        const TRect H = HeaderCell(0);
        Drag(TPoint{H.Right - 2, (H.Top + H.Bottom) / 2}, TPoint{H.Right + 10, (H.Top + H.Bottom) / 2});
        auto* Sizing = dynamic_cast<TcxGridColumnHorzSizingObject*>(Site()->GetDragAndDropObject());
        ASSERT_TRUE(Sizing);
        TRect Mark;
        Sizing->GetSizingMarkBounds(Mark);
        EXPECT_EQ(Mark.Top, H.Top);
        EXPECT_EQ(Mark.Bottom, Bottom);
        // Guards the expected value itself. With a bottom part shown it must lie strictly above
        // the client's bottom; with none the added 1 lets the two be equal.
        EXPECT_LT(Bottom, Site()->GetClientRect().Bottom + (T.Footer || T.Filter == fvAlways ? 0 : 1));
        // Cancelling keeps column 0 at its width, so a case does not inherit a size from the one
        // before.
        Site()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
        Pump();
    }
}

// With automatic widths the dragged column gets what it was dragged to and
// the columns before it keep theirs; those after it share the rest.
TEST_F(TGridSizingObjectTest, WithAutomaticWidthsTheColumnsBeforeTheSizedOneKeepTheirWidths) {
    Start();
    View->GetOptionsView()->SetColumnAutoWidth(true);
    Paint();
    // Widths are read from the laid-out header cells, since with automatic widths it is the layout
    // that shares out the space.
    const Integer Before0 = HeaderCell(0).Width(), Before1 = HeaderCell(1).Width();
    const TRect H = HeaderCell(1);
    const TPoint Edge{H.Right - 2, (H.Top + H.Bottom) / 2};
    Drag(Edge, TPoint{Edge.X + 20, Edge.Y});
    Drop(TPoint{Edge.X + 20, Edge.Y});
    Paint();
    EXPECT_EQ(HeaderCell(0).Width(), Before0);
    EXPECT_EQ(HeaderCell(1).Width(), Before1 + 20);
    TRect Client;
    VI()->GetClientBounds(Client);
    EXPECT_EQ(HeaderCell(2).Right, Client.Right) << "the last column takes what is left";
    // Only the dragged column raises the event, although the last column's width changed as well
    // to fill the client area.
    EXPECT_EQ(Fired, "Count");
}

// What each of the table view's hit tests answers: its code, its cursor and
// the operation a press on it starts.
TEST(GridTableHitTests, EachClassAnswersItsCodeCursorAndOperation) {
    // Only the two sizing edges bring a cursor and an operation of their own. The codes are
    // written as literal numbers so that renumbering a constant shows up here.
    struct TCase {
        const char* Name;
        TcxCustomGridHitTestClass Class;
        Integer Code;
        TCursor Cursor;
        TcxCustomGridDragAndDropObjectClass Operation;
    } Cases[] = {
        {"group-by box", TcxGridGroupByBoxHitTest::ClassRef(), 201, crDefault, nullptr},
        {"column header", TcxGridColumnHeaderHitTest::ClassRef(), 202, crDefault, nullptr},
        {"sizing edge", TcxGridColumnHeaderHorzSizingEdgeHitTest::ClassRef(), 203, crcxGridHorzSize,
         TcxGridColumnHorzSizingObject::ClassRef()},
        {"filter button", TcxGridColumnHeaderFilterButtonHitTest::ClassRef(), 204, crDefault, nullptr},
        {"footer", TcxGridFooterHitTest::ClassRef(), 205, crDefault, nullptr},
        {"footer cell", TcxGridFooterCellHitTest::ClassRef(), 206, crDefault, nullptr},
        {"group footer", TcxGridGroupFooterHitTest::ClassRef(), 207, crDefault, nullptr},
        {"group footer cell", TcxGridGroupFooterCellHitTest::ClassRef(), 208, crDefault, nullptr},
        {"filter bar", TcxGridFilterHitTest::ClassRef(), 209, crDefault, nullptr},
        {"filter activate", TcxGridFilterActivateButtonHitTest::ClassRef(), 210, crDefault, nullptr},
        {"filter close", TcxGridFilterCloseButtonHitTest::ClassRef(), 211, crDefault, nullptr},
        {"filter customize", TcxGridFilterCustomizeButtonHitTest::ClassRef(), 212, crDefault, nullptr},
        {"row indicator", TcxGridRowIndicatorHitTest::ClassRef(), 213, crDefault, nullptr},
        {"row sizing edge", TcxGridRowSizingEdgeHitTest::ClassRef(), 214, crcxGridVertSize,
         TcxGridRowSizingObject::ClassRef()},
        {"indicator", TcxGridIndicatorHitTest::ClassRef(), 215, crDefault, nullptr},
        {"row level indent", TcxGridRowLevelIndentHitTest::ClassRef(), 216, crDefault, nullptr},
        {"customization form", TcxGridCustomozationFormHitTest::ClassRef(), 217, crDefault, nullptr},
        {"header", TcxGridHeaderHitTest::ClassRef(), 218, crDefault, nullptr},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Name);
        TcxCustomGridHitTest* H = cxGridHitTestOfClass(T.Class, TPoint{1, 2});
        ASSERT_TRUE(H);
        // No column: a header without one moves nothing.
        if (auto* Column = dynamic_cast<TcxCustomGridColumnHitTest*>(H)) Column->Column = nullptr;
        EXPECT_EQ(H->GetHitTestCode(), T.Code);
        EXPECT_EQ(H->GetCursor(), T.Cursor);
        // Null means that a press on this part starts no drag.
        EXPECT_EQ(H->GetDragAndDropObjectClass(), T.Operation);
    }
    // The control library's cursors: removing, row and column sizing, no drop.
    EXPECT_EQ(crcxGridRemove, 2108);
    EXPECT_EQ(crcxGridVertSize, 2109);
    EXPECT_EQ(crcxGridHorzSize, 2110);
    EXPECT_EQ(crcxGridNoDrop, 2112);
}

TEST_F(TGridSizingObjectTest, AHeaderStartsAMoveOnlyWhenItsColumnMayMove) {
    // Moving needs the consent of both the view and the column; either one set to false is enough
    // to refuse it.
    struct TCase {
        bool ViewMoving, ColumnMoving, Moves;
    } Cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    Start();
    for (const TCase& T : Cases) {
        SCOPED_TRACE(std::to_string(T.ViewMoving) + std::to_string(T.ColumnMoving));
        View->GetOptionsCustomize()->SetColumnMoving(T.ViewMoving);
        Column(1)->GetOptions()->SetMoving(T.ColumnMoving);
        const TRect H = HeaderCell(1);
        // The middle of the header keeps clear of the sizing edge at its right border, which would
        // answer with another code and operation.
        TcxCustomGridHitTest* Hit = VI()->GetHitTest(TPoint{(H.Left + H.Right) / 2, (H.Top + H.Bottom) / 2});
        ASSERT_EQ(Hit->GetHitTestCode(), htColumnHeader);
        // No paint comes between setting the options and this question, so the answer has to
        // follow the current options rather than the last layout.
        EXPECT_EQ(Hit->GetDragAndDropObjectClass(),
                  T.Moves ? TcxGridColumnHeaderMovingObject::ClassRef() : nullptr);
    }
}

} // namespace
