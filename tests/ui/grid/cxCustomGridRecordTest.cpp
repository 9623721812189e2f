// Records made on demand, their keys and the record view infos.
#include "TableViewTestSupport.h"

namespace {

// Adds nothing to the base fixture, which supplies View, Grid, Item, Fill and Layout. GoogleTest
// builds a new fixture object for each test, so the focus, grouping and options a test sets are
// made again from SetUp for the next one.
class TGridRecordTest : public TTableViewTest {};

// A cell of one item whose selection answers a case sets.
class TTestCell : public TcxGridTableCellViewInfo {
    // GetSelected is left to the base class. The overrides feed it fixed answers, so a test can
    // try combinations of them on real records and items.
    K_CLASS(TTestCell, TcxGridTableCellViewInfo)
public:
    // AItem is kept as a plain pointer and not freed here, so the item has to outlive the cell.
    // The tests pass items of the view and keep the cell on the stack.
    TTestCell(TcxCustomGridRecordViewInfo* ARecord, TcxCustomGridTableItem* AItem, bool ASelectable, bool AAlways)
        : TcxGridTableCellViewInfo(ARecord), Item(AItem), Selectable(ASelectable), Always(AAlways) {}
    bool GetSelectable() override { return Selectable; }
    bool GetAlwaysSelected() override { return Always; }
    TcxCustomGridTableItem* GetCellItem() override { return Item; }
    TcxCustomGridTableItem* Item;
    bool Selectable, Always;
};

TEST_F(TGridRecordTest, NoRecordObjectUntilOneIsAskedFor) {
    // The update lock holds the layout back. Without it the layout would make the records it
    // shows, and the created counts of 0 and 1 below could not be put down to the calls made here.
    Grid->BeginUpdate();
    Fill(1000);
    TcxCustomGridTableViewData* V = View->GetViewData();
    EXPECT_EQ(V->GetRecordCount(), 1000);
    EXPECT_EQ(V->GetCreatedRecordCount(), 0);
    TcxCustomGridRecord* R = V->GetRecord(500);
    EXPECT_EQ(V->GetCreatedRecordCount(), 1);
    EXPECT_EQ(R->GetIndex(), 500);
    EXPECT_EQ(R->GetRecordIndex(), 500);
    EXPECT_EQ(R->GetDisplayText(0), "n500");
    // Valid indexes run from 0 to 999. Just outside either end the lookup answers null, and the
    // reverse lookup of a null record answers -1.
    EXPECT_EQ(V->GetRecordByIndex(1000), nullptr);
    EXPECT_EQ(V->GetRecordByIndex(-1), nullptr);
    EXPECT_EQ(V->GetRecordIndexOfRecord(nullptr), -1);
    // Ending the update lets the layout run. The 1 in the bound below stands for record 500, made
    // by hand above and not necessarily among those on screen.
    Grid->EndUpdate();
    // The layout makes the records it shows, no more.
    EXPECT_LE(V->GetCreatedRecordCount(), 1 + View->Records()->GetCount());
}

// Record objects and view info cache items exist only for the rows asked
// for, whatever the row count; a new row count drops them all, and rows
// past it have none.
TEST_F(TGridRecordTest, OnlyTheRowsAskedForHaveObjectsAndARefreshDropsThem) {
    // Rows is the first row count, Asked the one row whose objects are made, and Then the row
    // count that must drop them. In the second case row 9 exists both before and after, which
    // shows that objects go even when their index stays valid.
    struct TCase {
        const char* Name;
        Integer Rows, Asked, Then;
    };
    const TCase Cases[] = {
        {"a thousand rows, then ten", 1000, 999, 10},
        {"ten rows, then a thousand", 10, 9, 1000},
        {"a thousand rows, then none", 1000, 0, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Locked for the whole round, so that no layout makes records or cache items between the
        // two fills.
        Grid->BeginUpdate();
        Fill(C.Rows);
        TcxCustomGridTableViewData* V = View->GetViewData();
        TcxCustomGridViewInfoCache* Cache = View->GetViewInfoCache();
        ASSERT_EQ(V->GetRecordCount(), C.Rows);
        ASSERT_EQ(Cache->GetCount(), C.Rows);
        EXPECT_FALSE(V->IsRecordCreated(C.Asked));
        TcxCustomGridRecord* R = V->GetRecord(C.Asked);
        EXPECT_EQ(V->GetRecord(C.Asked), R) << "made once";
        EXPECT_TRUE(V->IsRecordCreated(C.Asked));
        EXPECT_EQ(R->GetDisplayText(0), AnsiString("n") + IntToStr(C.Asked));
        EXPECT_EQ(V->GetCreatedRecordCount(), 1);
        // GetItems only looks, while GetItem makes the item when there is none. The null check
        // therefore has to come before the first GetItem, and the check after it finds the same
        // object.
        EXPECT_EQ(Cache->GetItems(C.Asked), nullptr);
        TcxCustomGridViewInfoCacheItem* Item = Cache->GetItem(C.Asked);
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Cache->GetItem(C.Asked), Item) << "made once";
        EXPECT_EQ(Cache->GetItems(C.Asked), Item);
        // This has to be checked before the next GetItem, which enlarges the cache. With 10 rows,
        // index 10 has no item yet; asking for index 14 then brings the count to 15.
        EXPECT_EQ(Cache->GetItems(C.Rows), nullptr);
        // Asked past its count, the cache grows to hold the index.
        EXPECT_NE(Cache->GetItem(C.Rows + 4), nullptr);
        EXPECT_EQ(Cache->GetCount(), C.Rows + 5);
        // The second fill also undoes the growth: in the first case the cache goes from 1005
        // entries to 10, not to 15.
        Fill(C.Then);
        EXPECT_EQ(V->GetRecordCount(), C.Then);
        EXPECT_EQ(Cache->GetCount(), C.Then);
        EXPECT_EQ(V->GetCreatedRecordCount(), 0);
        EXPECT_FALSE(V->IsRecordCreated(C.Asked));
        EXPECT_EQ(Cache->GetItems(C.Asked), nullptr);
        // Holds only for the second case, where 9 < 1000. In the others the row is gone (999
        // against 10, and 0 against 0), so there is no record to ask for.
        if (C.Asked < C.Then) {
            EXPECT_EQ(V->GetRecord(C.Asked)->GetDisplayText(0), AnsiString("n") + IntToStr(C.Asked));
        }
        Grid->EndUpdate();
    }
}

// The last of three ungrouped records counts as last at each level offset tried, even at offsets
// larger than its own level. Record 1 is not last even at offset 0.
TEST_F(TGridRecordTest, LastRecordFlags) {
    Fill(3);
    TcxCustomGridTableViewData* V = View->GetViewData();
    EXPECT_TRUE(V->GetRecord(0)->GetIsFirst());
    EXPECT_FALSE(V->GetRecord(0)->GetIsLast());
    EXPECT_FALSE(V->GetRecord(1)->IsLastInLevel(0));
    for (Integer Offset : {0, 1, 2, 5}) EXPECT_TRUE(V->GetRecord(2)->IsLastInLevel(Offset)) << Offset;
    EXPECT_TRUE(V->GetRecord(2)->GetIsLast());
    EXPECT_EQ(V->GetRecord(1)->GetParentRecord(), nullptr) << "a top-level record of a view without master";
}

TEST_F(TGridRecordTest, EnterStartsEditingOnlyWithNoModifierOrShift) {
    Fill(3);
    MakeCellsEditable();
    // Editing starts in the focused record's focused item, so both the row and the item are set
    // before any key is sent.
    View->GetDataController()->ChangeFocusedRowIndex(1);
    Item(0)->SetFocused(true);
    struct Case {
        Word Key;
        TShiftState Shift;
        bool Edits;
    } Cases[] = {
        {cxKeyEnter, {}, true},        {cxKeyEnter, {ssShift}, true}, {cxKeyEnter, {ssCtrl}, false},
        {cxKeyEnter, {ssAlt}, false},  {cxKeyF2, {}, true},           {cxKeyF2, {ssShift}, false},
        {cxKeyProcess, {}, true},
    };
    for (const Case& C : Cases) {
        // Closes the editor a former case may have opened. Otherwise GetEditing could still be
        // true from that case and hide a key that does nothing.
        View->GetController()->GetEditingController()->SetEditedItem(nullptr);
        // KeyDown takes the key by reference and sets it to 0 once it has used it up, so each case
        // passes a copy and compares it with the original.
        Word Key = C.Key;
        View->GetController()->GetFocusedRecord()->KeyDown(Key, C.Shift);
        EXPECT_EQ(Item(0)->GetEditing(), C.Edits) << C.Key;
        // The IME key goes on to the editor.
        EXPECT_EQ(Key, C.Edits && C.Key != cxKeyProcess ? 0 : C.Key) << C.Key;
    }
}

// The key message and its character arrive separately. KeyDown expands the row and sets the
// key-handled flag; the first KeyPress finds the flag, clears it and leaves the character alone;
// the second finds it cleared and consumes the character, setting it to 0.
TEST_F(TGridRecordTest, NumpadPlusExpandsAndSwallowsTheNextPlus) {
    // Set before the fill, so that the records made are of the expandable test class. The
    // static_cast below relies on this.
    View->TestViewData()->ExpandableRows = true;
    Fill(3);
    View->GetDataController()->ChangeFocusedRowIndex(0);
    Item(0)->SetFocused(true);
    auto* Row = static_cast<TTestExpandableRow*>(View->GetController()->GetFocusedRecord());
    ASSERT_NE(Row, nullptr);
    Word Key = cxKeyAdd;
    Row->KeyDown(Key, {});
    EXPECT_EQ(Key, 0);
    EXPECT_TRUE(Row->Expanded);
    EXPECT_TRUE(Row->GetKeyHandled());
    char C = '+';
    View->GetController()->KeyPress(C);
    EXPECT_EQ(C, '+') << "the character of the key is not typed into the cell";
    EXPECT_FALSE(Row->GetKeyHandled());
    View->GetController()->KeyPress(C);
    EXPECT_EQ(C, '\0') << "the next one opens the editor";
    // The cases run in order on one row, each starting from the state the last one left. The row
    // is open after the plus key, so the four keys close, open, close and open it, and each
    // expectation is a real change.
    struct Case {
        Word Key;
        bool Expanded;
    } Cases[] = {{cxKeySubtract, false}, {cxKeyRight, true}, {cxKeyLeft, false}, {cxKeyMultiply, true}};
    for (const Case& K : Cases) {
        Word Key2 = K.Key;
        Row->KeyDown(Key2, {});
        EXPECT_EQ(Row->Expanded, K.Expanded) << K.Key;
        EXPECT_EQ(Key2, 0);
    }
}

// Numpad keys on a collapsed group of two grouping levels ("even" holds n0
// and n2, each a group of its own): + opens one level, * opens the group
// with all its children, - closes it.
TEST_F(TGridRecordTest, NumpadKeysExpandOneLevelOrTheWholeGroup) {
    // Four rows give two top groups. Opening the first one level adds its 2 child groups, making 4
    // rows; opening it wholly adds the 2 data rows under those as well, making 6; closing it goes
    // back to 2.
    Fill(4);
    Item(2)->SetGroupIndex(0);
    Item(0)->SetGroupIndex(1);
    TcxCustomGridTableViewData* V = View->GetViewData();
    struct Case {
        const char* Name;
        Word Key;
        bool StartExpanded;
        Integer Rows;           // rows shown afterwards
        bool ChildExpanded;     // the group's first child group
    } Cases[] = {
        {"+", cxKeyAdd, false, 4, false},
        {"*", cxKeyMultiply, false, 6, true},
        {"* on an open group", cxKeyMultiply, true, 6, true},
        {"-", cxKeySubtract, true, 2, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Brings every case back to two closed groups, since the case before may have left the
        // first one open.
        View->GetDataController()->FullCollapse();
        // The last argument leaves the child groups closed: the count is then 4 and not 6, so the
        // multiply key still has something to open.
        if (C.StartExpanded) View->GetDataController()->ChangeExpanding(0, true, false);
        ASSERT_EQ(V->GetRecordCount(), C.StartExpanded ? 4 : 2);
        ASSERT_TRUE(Is<TcxGridGroupRow>(V->GetRecord(0)));
        Word Key = C.Key;
        V->GetRecord(0)->KeyDown(Key, {});
        EXPECT_EQ(Key, 0);
        ASSERT_EQ(V->GetRecordCount(), C.Rows);
        EXPECT_EQ(V->GetRecord(0)->GetExpanded(), C.Key != cxKeySubtract);
        // With the group closed, record 1 is the second top group and not a child, so the child is
        // checked only when more than two rows are shown.
        if (C.Rows > 2) {
            ASSERT_TRUE(Is<TcxGridGroupRow>(V->GetRecord(1)));
            EXPECT_EQ(V->GetRecord(1)->GetExpanded(), C.ChildExpanded);
        }
    }
}

// Unlike the expandable test row, a group row expands through a rebuild of the rows. The record is
// fetched anew after the key instead of being kept in a variable, because a changed row count
// drops the record objects.
TEST_F(TGridRecordTest, NumpadPlusOnAGroupRowSetsNoKeyHandled) {
    Fill(4);
    Item(2)->SetGroupIndex(0);
    TcxCustomGridTableViewData* V = View->GetViewData();
    ASSERT_EQ(V->GetRecordCount(), 2);
    ASSERT_TRUE(Is<TcxGridGroupRow>(V->GetRecord(0)));
    ASSERT_FALSE(V->GetRecord(0)->GetExpanded());
    Word Key = cxKeyAdd;
    V->GetRecord(0)->KeyDown(Key, {});
    EXPECT_EQ(Key, 0);
    // The rows were rebuilt: the expanded group's children follow it.
    ASSERT_EQ(V->GetRecordCount(), 4);
    EXPECT_TRUE(V->GetRecord(0)->GetExpanded());
    EXPECT_FALSE(V->GetRecord(0)->GetKeyHandled());
}

TEST_F(TGridRecordTest, RefreshToNoRecordsKeepsTheNewItemRecord) {
    Fill(3);
    View->TestViewData()->SetNewItemRow(true);
    // A refresh to zero drops the data records but not the new item record. That one stands
    // outside the list: it has index -1 and does not add to the record count, yet it is visible.
    View->GetViewData()->Refresh(0);
    EXPECT_EQ(View->GetViewData()->GetRecordCount(), 0);
    TcxCustomGridRecord* NewItem = View->GetViewData()->GetNewItemRecord();
    ASSERT_NE(NewItem, nullptr);
    EXPECT_EQ(NewItem->GetIndex(), -1);
    EXPECT_EQ(NewItem->GetLevel(), 0);
    EXPECT_TRUE(NewItem->GetIsNewItemRecord());
    EXPECT_TRUE(NewItem->GetVisible());
    View->TestViewData()->SetNewItemRow(false);
    EXPECT_EQ(View->GetViewData()->GetNewItemRecord(), nullptr);
}

TEST_F(TGridRecordTest, RecordViewInfoIndexAndLinks) {
    // Twice as many records as the 10 that fit on screen, so that record 15 at the end has no
    // place there.
    Fill(20);
    Layout();
    TcxCustomGridRecordsViewInfo* R = View->Records();
    ASSERT_EQ(R->GetCount(), 10);
    TcxCustomGridRecord* Third = View->GetViewData()->GetRecord(2);
    ASSERT_NE(Third->GetViewInfo(), nullptr);
    EXPECT_EQ(Third->GetViewInfo()->GetIndex(), 2);
    EXPECT_TRUE(Third->GetVisible());
    // A second view info of the same record leaves the link alone.
    {
        // The inner block ends the life of this view info before the checks that follow. Its
        // destruction must not clear the record's link, which still belongs to the first view
        // info.
        TTestRecordViewInfo Extra(R, Third);
        EXPECT_TRUE(Extra.GetSharesRecordLink());
        EXPECT_EQ(Extra.GetIndex(), -1) << "not in the list of records on screen";
        EXPECT_EQ(Third->GetViewInfo()->GetIndex(), 2);
    }
    EXPECT_NE(Third->GetViewInfo(), nullptr);
    EXPECT_FALSE(View->GetViewData()->GetRecord(15)->GetVisible()) << "off screen";
}

TEST_F(TGridRecordTest, ExpandButtonSitsInTheLevelIndent) {
    View->TestViewData()->ExpandableRows = true;
    Fill(3);
    Layout();
    TcxCustomGridTableViewInfo* VI = View->GetViewInfo();
    EXPECT_EQ(VI->GetExpandButtonOffset(), 3);
    const Integer Size = VI->GetExpandButtonSize();
    // The button has the offset of 3 on each side, hence its size plus 6.
    EXPECT_EQ(VI->GetLevelIndent(), Size + 6);
    TcxCustomGridRecordViewInfo* Row = View->Records()->GetItem(1);
    const TRect B = Row->GetExpandButtonBounds();
    EXPECT_EQ(B.Left, 3);
    EXPECT_EQ(B.Width(), Size);
    // Row 1 reaches from one row height to two. With a height of 20 and a button of 9, for
    // example, the top would be (20 + 40 - 9) / 2 = 25, integer division rounding down.
    EXPECT_EQ(B.Top, (TestRowHeight + TestRowHeight * 2 - Size) / 2) << "centred in the row";
}

TEST_F(TGridRecordTest, RecordPainterDrawsTheExpandButtonOnlyForExpandableRecords) {
    // A static switch that has the test view infos paint as the real class does. The pixel checks
    // depend on it.
    TTestRecordViewInfo::RealPaint = true;
    const COLORREF White = RGB(255, 255, 255);
    for (const bool Expandable : {true, false}) {
        View->TestViewData()->ExpandableRows = Expandable;
        // Emptying first changes the row count and so drops the records made under the previous
        // setting. The second fill then makes them with the new one, which the assert on
        // GetExpandable confirms.
        Fill(0);
        Fill(3);
        Layout();
        Pump();
        TcxCustomGridRecordViewInfo* Row = View->Records()->GetItem(1);
        ASSERT_NE(Row, nullptr);
        ASSERT_EQ(Row->GetGridRecord()->GetExpandable(), Expandable);
        const TRect Bounds = Row->Bounds();
        const Integer Size = View->GetViewInfo()->GetExpandButtonSize();
        // Where the button sits when there is one.
        const Integer X = Bounds.Left + 3, MidY = (Bounds.Top + Bounds.Bottom) / 2;
        TcxCanvas* Canvas = View->GetPainter()->GetCanvas();
        // The view's own paint left the canvas clipped to what it painted.
        Canvas->SetClipRegion(TcxRegion::CreateFromRect(View->GetSite()->GetClientBounds()), rcmCopy);
        // The row is blanked to white first, so any other colour read back comes from the Paint
        // call after it.
        Canvas->FillRect(Bounds, clWhite);
        Row->Paint(Canvas);
        HWND Site = View->GetSite()->GetHandle();
        EXPECT_EQ(TestWindowPixel(Site, X, MidY) != White, Expandable) << "the button's left frame";
        EXPECT_EQ(TestWindowPixel(Site, X + Size + 20, MidY), White) << "the record itself draws no content";
    }
}

TEST_F(TGridRecordTest, RecordPainterFramesTheFocusedRecord) {
    TTestRecordViewInfo::RealPaint = true;
    const COLORREF White = RGB(255, 255, 255);
    Fill(3);
    Layout();
    Pump();
    // The view is the grid's focused one but has no input focus. The case that hides the focus
    // frame depends on this difference.
    ASSERT_TRUE(View->IsFocusedView());
    ASSERT_FALSE(View->IsFocused());
    View->GetViewData()->GetRecord(1)->SetFocused(true);
    struct Case {
        bool InvertSelect, HideFocusRect, Focused, Framed;
    } Cases[] = {
        {true, false, true, true},   // an inverted frame around the unfocused view's record
        {true, true, true, false},   // hidden while the view has no focus
        {false, false, true, false}, // without InvertSelect the frame goes around the cell
        {true, false, false, false}, // another record
    };
    for (const Case& C : Cases) {
        View->GetOptionsSelection()->SetInvertSelect(C.InvertSelect);
        View->GetOptionsSelection()->SetHideFocusRect(C.HideFocusRect);
        Layout();
        // Record 1 holds the focus, so row 2 serves as the record without it.
        TcxCustomGridRecordViewInfo* Row = View->Records()->GetItem(C.Focused ? 1 : 2);
        ASSERT_NE(Row, nullptr);
        const TRect Bounds = Row->Bounds();
        TcxCanvas* Canvas = View->GetPainter()->GetCanvas();
        Canvas->FillRect(Bounds, clWhite);
        Row->Paint(Canvas);
        HWND Site = View->GetSite()->GetHandle();
        const Integer MidX = (Bounds.Left + Bounds.Right) / 2;
        EXPECT_EQ(TestWindowPixel(Site, MidX, Bounds.Top) != White, C.Framed) << C.InvertSelect << C.HideFocusRect;
        // Five pixels below the top edge the row must still be white, which tells a thin frame
        // from a filled background.
        EXPECT_EQ(TestWindowPixel(Site, MidX, Bounds.Top + 5), White);
    }
}

TEST_F(TGridRecordTest, CellsAreDrawnSelectedByTheirOwnAnswers) {
    Fill(3);
    Layout();
    // Record 1 is focused and selected and item 0 is the focused item, so cell 1/0 is the focused
    // cell, 1/1 its neighbour in the selected record, and 2/1 lies in a record that is not
    // selected.
    View->GetViewData()->GetRecord(1)->SetFocused(true);
    View->GetController()->SetFocusedItem(Item(0));
    View->GetViewData()->GetRecord(1)->SetSelected(true);
    ASSERT_TRUE(View->GetViewData()->GetRecord(1)->GetSelected());
    ASSERT_FALSE(View->GetOptionsSelection()->GetHideSelection());
    struct Case {
        Integer Row, Item;
        bool Selectable, Always, Drawn;
    } Cases[] = {
        {1, 1, false, false, false}, // a cell that cannot be selected
        {1, 1, true, false, true},   // another item's cell of the selected record
        {1, 0, true, false, false},  // the focused cell, with InvertSelect
        {1, 0, true, true, true},    // always drawn selected when its record is
        {2, 1, true, true, false},   // a record that is not selected
    };
    for (const Case& C : Cases) {
        TTestCell Cell(View->Records()->GetItem(C.Row), Item(C.Item), C.Selectable, C.Always);
        Cell.Calculate(0, 0, 10, 10);
        // A cell is drawn selected when it is selectable, its record is selected, and it is either
        // not the focused cell or always drawn selected. Cell 1/0 thus changes from false to true
        // by its Always answer alone.
        EXPECT_EQ(Cell.GetSelected(), C.Drawn) << C.Row << "/" << C.Item << C.Selectable << C.Always;
        EXPECT_EQ(Cell.GetGridRecord(), View->GetViewData()->GetRecord(C.Row));
        EXPECT_EQ(Cell.GetCanvas(), View->Records()->GetItem(C.Row)->GetCanvas());
        EXPECT_EQ(Cell.GetHitTestClass(), TcxGridRecordHitTest::ClassRef());
    }
}

TEST_F(TGridRecordTest, ExpandButtonClicksToggleAndOnlyTheLeftOrRightButtonFocuses) {
    View->TestViewData()->ExpandableRows = true;
    Fill(3);
    Layout();
    Pump();
    TcxCustomGridRecordViewInfo* Row = View->Records()->GetItem(1);
    auto* Record = static_cast<TTestExpandableRow*>(Row->GetGridRecord());
    const TRect B = Row->GetExpandButtonBounds();
    // Hit tests are shared objects of their class: taken, not owned.
    TcxCustomGridHitTest* OnButton = Row->GetHitTest(TPoint{B.Left + 1, B.Top + 1});
    ASSERT_TRUE(Is<TcxGridExpandButtonHitTest>(OnButton));
    EXPECT_TRUE(Row->MouseDown(OnButton, mbLeft, TShiftState{}));
    EXPECT_TRUE(Record->Expanded);
    EXPECT_FALSE(Record->GetFocused()) << "the button only toggles";
    // Taken again before the second click, because the hit test object is shared and the row has
    // changed its state since the first.
    OnButton = Row->GetHitTest(TPoint{B.Left + 1, B.Top + 1});
    EXPECT_TRUE(Row->MouseDown(OnButton, mbLeft, TShiftState{}));
    EXPECT_FALSE(Record->Expanded);

    // Five pixels from the right edge is well clear of the button in the left indent, so the hit
    // falls on the record itself.
    TcxCustomGridHitTest* OnRecord = Row->GetHitTest(TPoint{Row->Bounds().Right - 5, B.Top + 1});
    ASSERT_TRUE(Is<TcxGridRecordHitTest>(OnRecord));
    ASSERT_FALSE(Is<TcxGridExpandButtonHitTest>(OnRecord));
    Row->MouseDown(OnRecord, mbMiddle, TShiftState{});
    EXPECT_FALSE(Record->GetFocused()) << "the middle button does not focus";
    // A precondition of the next check: if the site could not take the focus, a failure to focus
    // the record would say nothing about the mouse button.
    ASSERT_TRUE(View->GetSite()->CanFocus());
    OnRecord = Row->GetHitTest(TPoint{Row->Bounds().Right - 5, B.Top + 1});
    EXPECT_TRUE(Row->MouseDown(OnRecord, mbRight, TShiftState{}));
    EXPECT_TRUE(Record->GetFocused());
}

} // namespace
