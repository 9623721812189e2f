// Dragging column headers with the mouse: moving them between header
// positions, into and out of the group-by box and out of the grid, and the
// feedback drawn on the screen while they move.
#include "TablePartsTestSupport.h"

#include "platform/vcl/Forms.h"
#include "ui/grid/cxGridMovingObject.h"

#include <string>
#include <vector>

namespace {

class TGridMovingObjectTest : public TTablePartsTest {
protected:
    void Start(bool AGroupByBox = false) {
        View->GetOptionsView()->SetGroupByBox(AGroupByBox);
        Fill(6);
        Paint();
        Pump();
        View->OnColumnPosChanged = TcxGridColumnEvent(this, &TGridMovingObjectTest::PosChanged);
    }
    void PosChanged(TcxGridTableView*, TcxGridColumn* AColumn) { Fired += AColumn->GetCaption().c_str(); }
    TcxGridSite* Site() { return View->GetSite(); }
    TcxGridTableController* C() { return View->GetController(); }
    // The columns back in their first order.
    void ResetOrder() {
        const char* Names[] = {"Name", "Count", "Kind"};
        for (Integer I = 0; I < 3; ++I)
            for (Integer J = 0; J < View->GetColumnCount(); ++J)
                if (std::string(View->GetColumn(J)->GetCaption().c_str()) == Names[I])
                    View->ChangeItemIndex(View->GetColumn(J), I);
    }
    TRect HeaderCell(TcxGridColumn* AColumn) { return VI()->GetHeaderViewInfo()->FindItem(AColumn)->Bounds(); }
    TRect BoxCell(TcxGridColumn* AColumn) { return VI()->GetGroupByBoxViewInfo()->FindItem(AColumn)->Bounds(); }
    static TPoint Center(const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // Presses at From, leaves the drag threshold, then moves through To
    // (site client coordinates); the drag is running afterwards.
    void DragTo(TPoint From, const std::vector<TPoint>& To) {
        // Apart in time from the last press: no double click.
        Advance(1000);
        Press(Site(), From.X, From.Y);
        Pump();
        MoveTo(Site(), From.X + 12, From.Y);
        Pump();
        for (const TPoint& P : To) {
            MoveTo(Site(), P.X, P.Y);
            Pump();
        }
    }
    void Drop(TPoint P) {
        Release(Site(), P.X, P.Y);
        Pump();
    }
    std::string Order() {
        std::string Result;
        for (Integer I = 0; I < View->GetVisibleColumnCount(); ++I)
            Result += std::string(I ? " " : "") + View->GetVisibleColumn(I)->GetCaption().c_str();
        return Result;
    }
    std::vector<COLORREF> Snapshot(const TRect& R) {
        std::vector<COLORREF> Result;
        for (Integer Y = R.Top; Y < R.Bottom; ++Y)
            for (Integer X = R.Left; X < R.Right; ++X) Result.push_back(Pixel(X, Y));
        return Result;
    }
    Integer Count(const TRect& R, COLORREF C) {
        Integer N = 0;
        for (Integer Y = R.Top; Y < R.Bottom; ++Y)
            for (Integer X = R.Left; X < R.Right; ++X) N += Pixel(X, Y) == C;
        return N;
    }
    TcxGridColumnHeaderMovingObject* Moving() {
        return dynamic_cast<TcxGridColumnHeaderMovingObject*>(Site()->GetDragAndDropObject());
    }
    TRect Client() { return Site()->GetClientRect(); }
    // A point in the rows, away from the header and the boxes.
    TPoint DataPoint() { return TPoint{150, Client().Bottom - 20}; }
    std::string Fired;
};

TEST_F(TGridMovingObjectTest, ADropChangesTheOrderOnlyAwayFromTheColumnsOwnPlace) {
    struct TCase {
        Integer Dragged;   // column index
        Integer Target;    // header cell whose left part is the drop point
        bool AfterLast;    // beyond the last cell's right half instead
        const char* Order;
        const char* Fired;
    } Cases[] = {
        {1, 1, false, "Name Count Kind", ""},  // its own place
        {1, 2, false, "Name Count Kind", ""},  // right after it
        {0, 2, false, "Count Name Kind", "Name"},
        {0, 2, true, "Count Kind Name", "Name"},
        {2, 0, false, "Kind Name Count", "Kind"},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(std::to_string(T.Dragged) + " to " + std::to_string(T.Target) + (T.AfterLast ? " end" : ""));
        Start();
        Fired.clear();
        const TRect Target = HeaderCell(Column(T.Target));
        const TPoint P = T.AfterLast ? TPoint{Target.Right - 3, Center(Target).Y}
                                     : TPoint{Target.Left + 3, Center(Target).Y};
        DragTo(Center(HeaderCell(Column(T.Dragged))), {P});
        ASSERT_TRUE(Moving());
        EXPECT_EQ(C()->GetMovingColumn(), Column(T.Dragged));
        EXPECT_EQ(Moving()->GetDestinationKind(), ckHeader);
        EXPECT_EQ(Screen->GetCursor(), crArrow);
        Drop(P);
        EXPECT_EQ(Order(), T.Order);
        EXPECT_EQ(Fired, T.Fired);
        EXPECT_EQ(C()->GetMovingColumn(), nullptr);
        ResetOrder();
    }
}

TEST_F(TGridMovingObjectTest, AHeaderDroppedOutsideIsHiddenOnlyWhenHidingIsAllowed) {
    struct TCase {
        bool Hiding;
        TCursor Cursor;
        bool VisibleAfter;
        const char* Fired;
    } Cases[] = {{false, crcxGridNoDrop, true, ""}, {true, crcxGridRemove, false, "Count"}};
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Hiding ? "hiding" : "no hiding");
        Start();
        Fired.clear();
        Column(1)->SetVisible(true);
        View->GetOptionsCustomize()->SetColumnHiding(T.Hiding);
        DragTo(Center(HeaderCell(Column(1))), {DataPoint()});
        ASSERT_TRUE(Moving());
        EXPECT_EQ(Moving()->GetDestinationKind(), ckNone);
        EXPECT_EQ(Screen->GetCursor(), T.Cursor);
        Drop(DataPoint());
        EXPECT_EQ(Column(1)->GetVisible(), T.VisibleAfter);
        EXPECT_EQ(Fired, T.Fired);
    }
}

TEST_F(TGridMovingObjectTest, GroupingByDragAndUngroupingByDraggingOut) {
    struct TCase {
        bool HidingOnGrouping;
        bool VisibleWhileGrouped;
    } Cases[] = {{true, false}, {false, true}};
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.HidingOnGrouping ? "hidden on grouping" : "kept on grouping");
        Start(true);
        Fired.clear();
        View->GetOptionsCustomize()->SetColumnHidingOnGrouping(T.HidingOnGrouping);
        const TRect Box = VI()->GetGroupByBoxViewInfo()->Bounds();
        const TPoint InBox{Box.Left + 20, Center(Box).Y};
        DragTo(Center(HeaderCell(Column(2))), {InBox});
        ASSERT_TRUE(Moving());
        EXPECT_EQ(Moving()->GetDestinationKind(), ckGroupByBox);
        Drop(InBox);
        EXPECT_EQ(Column(2)->GetGroupIndex(), 0);
        EXPECT_EQ(Column(2)->GetVisible(), T.VisibleWhileGrouped);
        EXPECT_EQ(Fired, "Kind");
        Paint();
        Fired.clear();
        // Out of the box onto the rows: ungrouped, and shown again since it
        // was shown before it was grouped.
        DragTo(Center(BoxCell(Column(2))), {DataPoint()});
        ASSERT_TRUE(Moving());
        EXPECT_EQ(Moving()->GetSourceKind(), ckGroupByBox);
        EXPECT_EQ(Screen->GetCursor(), crcxGridRemove);
        Drop(DataPoint());
        EXPECT_EQ(Column(2)->GetGroupIndex(), -1);
        EXPECT_TRUE(Column(2)->GetVisible());
        EXPECT_EQ(Fired, "Kind");
    }
}

TEST_F(TGridMovingObjectTest, ArrowsMarkTheDropPlaceAndEscRestoresTheScreen) {
    // The box above the header leaves room for the upper arrow.
    Start(true);
    const TRect Whole = Client();
    const std::vector<COLORREF> Before = Snapshot(Whole);
    const COLORREF Lime = RGB(0, 255, 0), Black = RGB(0, 0, 0);
    const TRect Target = HeaderCell(Column(2));
    const TPoint P{Target.Left + 3, Center(Target).Y};
    DragTo(Center(HeaderCell(Column(0))), {P});
    ASSERT_TRUE(Moving());
    ASSERT_TRUE(Moving()->GetArrowsShown());
    ASSERT_TRUE(Moving()->GetDragImageShown());
    // The arrows stand above and below the target's left edge: lime with a
    // black outline, 11 pixels wide and 9 high.
    const TRect Above{Target.Left - 5, Target.Top - 9, Target.Left + 6, Target.Top};
    const TRect Below{Target.Left - 5, Target.Bottom, Target.Left + 6, Target.Bottom + 9};
    for (const TRect& A : {Above, Below}) {
        EXPECT_GT(Count(A, Lime), 10);
        EXPECT_GT(Count(A, Black), 10);
    }
    // The image of the dragged header follows the mouse.
    const TPoint ImageAt = Moving()->GetDragImagePos();
    EXPECT_EQ(ImageAt.X + Moving()->GetHotSpot().X, P.X);
    EXPECT_NE(Snapshot(Whole), Before);
    // The grid painting meanwhile takes the feedback off first and draws it
    // again afterwards over what it painted.
    Site()->Invalidate();
    Site()->Update();
    Pump();
    EXPECT_TRUE(Moving()->GetArrowsShown());
    EXPECT_GT(Count(Above, Lime), 10);
    // Moving on keeps only the new picture; Esc then puts every pixel back.
    MoveTo(Site(), P.X + 7, P.Y + 2);
    Pump();
    Site()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(Site()->GetDragAndDropState() != dpNone);
    EXPECT_EQ(Snapshot(Whole), Before);
    EXPECT_EQ(Order(), "Name Count Kind");
    EXPECT_EQ(C()->GetMovingColumn(), nullptr);
}

TEST_F(TGridMovingObjectTest, BoxItemsMoveWithinTheBoxAndBackIntoTheHeader) {
    // Grouped by Name, then by Count, which the header does not show.
    Start(true);
    TcxGridColumn* Name = Column(0);
    TcxGridColumn* Count = Column(1);
    View->GetOptionsCustomize()->SetColumnHidingOnGrouping(false);
    Name->SetGroupIndex(0);
    Count->SetGroupIndex(1);
    Count->SetVisible(false);
    Paint();
    Pump();
    Fired.clear();
    // Name dragged behind Count: it takes the last place, one less than the
    // zone's index since it leaves a place before it.
    const TRect Last = BoxCell(Count);
    const TPoint Behind{Last.Right + 10, Center(Last).Y};
    DragTo(Center(BoxCell(Name)), {Behind});
    ASSERT_TRUE(Moving());
    EXPECT_EQ(Moving()->GetDestinationKind(), ckGroupByBox);
    ASSERT_TRUE(Moving()->GetDestinationZone());
    EXPECT_EQ(Moving()->GetDestinationZone()->ItemIndex, 2);
    EXPECT_EQ(Screen->GetCursor(), crArrow);
    Drop(Behind);
    EXPECT_EQ(Name->GetGroupIndex(), 1);
    EXPECT_EQ(Count->GetGroupIndex(), 0);
    EXPECT_TRUE(Name->GetVisible());
    EXPECT_EQ(Fired, "Name");
    Paint();
    Fired.clear();
    // Count dragged out of the box in front of the first header: ungrouped,
    // shown, and placed there.
    const TRect First = HeaderCell(Name);
    const TPoint Front{First.Left + 3, Center(First).Y};
    DragTo(Center(BoxCell(Count)), {Front});
    ASSERT_TRUE(Moving());
    EXPECT_EQ(Moving()->GetDestinationKind(), ckHeader);
    Drop(Front);
    EXPECT_EQ(Count->GetGroupIndex(), -1);
    EXPECT_TRUE(Count->GetVisible());
    EXPECT_EQ(Order(), "Count Name Kind");
    EXPECT_EQ(Name->GetGroupIndex(), 0) << "Name moves up in the box";
    EXPECT_EQ(Fired, "Count");
}

// A cancelled capture ends the drag as Esc does: the screen is put back and
// nothing moves, also when the button is released afterwards.
TEST_F(TGridMovingObjectTest, ACancelledCaptureEndsTheDragUnaccepted) {
    Start(true);
    const TRect Whole = Client();
    const std::vector<COLORREF> Before = Snapshot(Whole);
    const TRect Target = HeaderCell(Column(2));
    const TPoint P{Target.Left + 3, Center(Target).Y};
    DragTo(Center(HeaderCell(Column(0))), {P});
    ASSERT_TRUE(Moving());
    ASSERT_TRUE(Moving()->GetArrowsShown());
    Site()->Perform(WM_CANCELMODE, 0, 0);
    Pump();
    EXPECT_EQ(Site()->GetDragAndDropState(), dpNone);
    Drop(P);
    EXPECT_EQ(Snapshot(Whole), Before);
    EXPECT_EQ(Order(), "Name Count Kind");
    EXPECT_EQ(Fired, "");
    EXPECT_EQ(C()->GetMovingColumn(), nullptr);
}

// Where the arrows stand in the group-by box: before an item (2 pixels to
// its left, half a step up from the second item on), after the last one,
// and in an empty box.
TEST_F(TGridMovingObjectTest, ArrowsInTheGroupByBoxStandBeforeOrAfterItsItems) {
    Start(true);
    const COLORREF Lime = RGB(0, 255, 0);
    const TRect Box = VI()->GetGroupByBoxViewInfo()->Bounds();
    {
        SCOPED_TRACE("empty box");
        const TPoint P{Box.Left + 30, Center(Box).Y};
        DragTo(Center(HeaderCell(Column(2))), {P});
        ASSERT_TRUE(Moving());
        TRect Area;
        Moving()->GetArrowAreaBounds(ckGroupByBox, Area);
        EXPECT_EQ(Area, (TRect{Box.Left + 6, Box.Top + 8, Box.Right, Box.Bottom - 8}));
        Site()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
        Pump();
    }
    Column(0)->SetGroupIndex(0);
    Column(1)->SetGroupIndex(1);
    Paint();
    Pump();
    const TRect First = BoxCell(Column(0)), Second = BoxCell(Column(1));
    const Integer Y = Center(VI()->GetGroupByBoxViewInfo()->Bounds()).Y;
    const Integer Step = Second.Top - First.Top;
    struct TCase {
        const char* Name;
        TPoint P;
        Integer Zone;
        Integer Left, Top, Bottom;
    } Cases[] = {
        {"before the first", TPoint{First.Left + 2, Y}, 0, First.Left - 2, First.Top, First.Bottom},
        {"before the second", TPoint{Second.Left + 2, Y}, 1, Second.Left - 2, Second.Top - Step / 2,
         Second.Bottom - Step / 2},
        {"after the last", TPoint{Second.Right + 10, Y}, 2, Second.Right + 2, Second.Top, Second.Bottom},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Name);
        DragTo(Center(HeaderCell(Column(2))), {T.P});
        ASSERT_TRUE(Moving());
        ASSERT_EQ(Moving()->GetDestinationKind(), ckGroupByBox);
        ASSERT_TRUE(Moving()->GetDestinationZone());
        EXPECT_EQ(Moving()->GetDestinationZone()->ItemIndex, T.Zone);
        TRect Area;
        Moving()->GetArrowAreaBounds(ckGroupByBox, Area);
        EXPECT_EQ(Area.Left, T.Left);
        EXPECT_EQ(Area.Top, T.Top);
        EXPECT_EQ(Area.Bottom, T.Bottom);
        // The arrows: 11 x 9, centred on the marker, just above and below.
        TRect Down, Up;
        Moving()->GetArrowBounds(adDown, Down);
        Moving()->GetArrowBounds(adUp, Up);
        EXPECT_EQ(Down, (TRect{T.Left - 5, T.Top - 9, T.Left + 6, T.Top}));
        EXPECT_EQ(Up, (TRect{T.Left - 5, T.Bottom, T.Left + 6, T.Bottom + 9}));
        EXPECT_GT(Count(Down, Lime), 10);
        EXPECT_GT(Count(Up, Lime), 10);
        Site()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
        Pump();
    }
}

// Held near the right side the columns scroll every 35 ms; the feedback is
// drawn again after each step, where the mouse now is.
TEST_F(TGridMovingObjectTest, DraggingNearTheRightSideScrollsTheColumns) {
    Start();
    Paint(150, 200);
    const TRect H = HeaderCell(Column(0));
    const TPoint Near{Client().Right - 5, Center(H).Y};
    DragTo(Center(H), {Near});
    ASSERT_TRUE(Moving());
    EXPECT_EQ(C()->GetColumnDragScrollDirection(), 2);
    EXPECT_EQ(C()->GetLeftPos(), 0);
    Advance(35);
    EXPECT_EQ(C()->GetLeftPos(), 10);
    Advance(35);
    EXPECT_EQ(C()->GetLeftPos(), 20);
    EXPECT_TRUE(Moving()->GetDragImageShown());
    EXPECT_EQ(Moving()->GetCurMousePos(), Near);
    // Back in the middle the scrolling stops.
    MoveTo(Site(), 70, Near.Y);
    Pump();
    EXPECT_EQ(C()->GetColumnDragScrollDirection(), 0);
    Advance(100);
    EXPECT_EQ(C()->GetLeftPos(), 20);
    Site()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
}

// Near the side of the view the arrows stay inside it.
TEST_F(TGridMovingObjectTest, ArrowsAreClampedIntoTheClientArea) {
    Start();
    const TRect First = HeaderCell(Column(0));
    DragTo(Center(HeaderCell(Column(2))), {TPoint{First.Left + 2, Center(First).Y}});
    ASSERT_TRUE(Moving());
    TRect Arrow;
    Moving()->GetArrowBounds(adDown, Arrow);
    EXPECT_GE(Arrow.Left + 5, Client().Left);
    Site()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
}

} // namespace
