// The table controllers: record and cell moves by keys, the new-item row,
// selection by keys, incremental search, deleting with confirmation,
// header-click sorting and horizontal scrolling.
#include "TablePartsTestSupport.h"

#include "platform/vcl/Dialogs.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/grid/cxGridEditingController.h"

#include <string>

namespace {

// A table view with three columns is driven through its controller, C(), and the outcome is read
// from the controller, from the data controller, D(), and from the text of any message box.
// Options live on the view and are not reset by Start, so a test that loops over cases sets each
// option it depends on.
class TGridTableControllerTest : public TTablePartsTest {
protected:
    // Brings the view to a known state: ACount records, one paint at the given size, record 0
    // focused and nothing selected. The paint comes before the moves because paging and scrolling
    // are reckoned from the painted layout. The selection is cleared last, so nothing selected by
    // an earlier case or by the focus move remains. Loops call this at the head of each pass.
    void Start(Integer ACount, Integer AWidth = 300, Integer AHeight = 240) {
        Fill(ACount);
        Paint(AWidth, AHeight);
        View->SetFocused(true);
        C()->FocusRecord(0, false);
        D()->ClearSelection();
    }
    TcxGridTableController* C() { return View->GetController(); }
    TcxGridDataController* D() { return static_cast<TcxGridDataController*>(View->GetDataController()); }
    // Answers every message box with AResult and notes its caption and text.
    void AnswerMessages(int AResult) {
        // Each box adds "caption|text;", so two boxes in a row would show as two parts and fail a
        // comparison with one question.
        Asked.clear();
        SetDialogResponder([this, AResult](const TDialogRequest& R, TDialogAnswer& A) {
            Asked += R.Title + "|" + R.Text + ";";
            A.Result = AResult;
            return true;
        });
    }
    void TearDown() override {
        // The responder captures this fixture and must not stay installed after the test. Removing
        // it when none was set does no harm.
        SetDialogResponder(nullptr);
        TTablePartsTest::TearDown();
    }
    // KeyDown takes the key by reference and sets it to 0 when it has used it up. The value
    // returned is therefore 0 for a consumed key and the key itself for one left to others.
    Word Key(Word AKey, TShiftState AShift = {}) {
        C()->KeyDown(AKey, AShift);
        return AKey;
    }
    std::string Asked;
};

TEST_F(TGridTableControllerTest, DownOnTheLastRecordAppendsOnlyWithAppending) {
    for (bool Appending : {false, true}) {
        SCOPED_TRACE(Appending);
        Start(3);
        View->GetOptionsData()->SetAppending(Appending);
        C()->FocusRecord(2, false);
        Key(VK_DOWN);
        EXPECT_EQ(D()->IsEditing(), Appending);
        // With appending, Down on record 2 of three starts a fourth record in insert state.
        // Without it the press changes neither the count nor the edit state.
        EXPECT_EQ(D()->GetRecordCount(), Appending ? 4 : 3);
        // The untouched new record is dropped when the focus leaves it upwards.
        if (Appending) {
            Key(VK_UP);
            EXPECT_FALSE(D()->IsEditing());
            EXPECT_EQ(D()->GetRecordCount(), 3);
        }
        // Ends an edit that a failed expectation may have left open, so that the next pass can
        // fill the view afresh.
        D()->Cancel();
    }
}

TEST_F(TGridTableControllerTest, TabMovesByCellsAndWrapsOnlyWithFocusCellOnCycle) {
    // The press starts on item 2, the last cell of record 0. Without FocusCellOnTab the key is
    // passed on. With it the key is consumed, but the focus stays unless cycling carries it to
    // item 0 of record 1.
    struct TCase {
        bool OnTab, OnCycle;
        Word Expected;          // the key after the press
        Integer Item, Record;   // focused afterwards
    } Cases[] = {
        {false, false, VK_TAB, 2, 0},
        {true, false, 0, 2, 0},
        {true, true, 0, 0, 1},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(std::to_string(T.OnTab) + std::to_string(T.OnCycle));
        Start(3);
        View->GetOptionsBehavior()->SetFocusCellOnTab(T.OnTab);
        View->GetOptionsBehavior()->SetFocusCellOnCycle(T.OnCycle);
        C()->SetFocusedItem(Column(2));
        EXPECT_EQ(Key(VK_TAB), T.Expected);
        EXPECT_EQ(C()->GetFocusedItemIndex(), T.Item);
        EXPECT_EQ(C()->GetFocusedRecordIndex(), T.Record);
    }
}

// Without cell selection a record is one stop: Tab (with FocusCellOnTab)
// goes to the next record only with FocusCellOnCycle, and is consumed
// either way; Left and Right never leave the record.
TEST_F(TGridTableControllerTest, InRowSelectionTabMovesRecordsOnlyWithFocusCellOnCycle) {
    struct TCase {
        const char* Name;
        Word Key;
        TShiftState Shift;
        bool OnCycle;
        Word Expected;
        Integer Record;
    } Cases[] = {
        {"Tab without cycling", VK_TAB, {}, false, 0, 1},
        {"Tab with cycling", VK_TAB, {}, true, 0, 2},
        {"Shift+Tab with cycling", VK_TAB, TShiftState{ssShift}, true, 0, 0},
        {"Enter to the next cell without cycling", VK_RETURN, {}, false, 0, 1},
        {"Enter to the next cell with cycling", VK_RETURN, {}, true, 0, 2},
        {"Right with cycling", VK_RIGHT, {}, true, VK_RIGHT, 1},
        {"Left with cycling", VK_LEFT, {}, true, VK_LEFT, 1},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Name);
        Start(3);
        View->GetOptionsSelection()->SetCellSelect(false);
        View->GetOptionsBehavior()->SetFocusCellOnTab(true);
        View->GetOptionsBehavior()->SetGoToNextCellOnEnter(true);
        View->GetOptionsBehavior()->SetFocusCellOnCycle(T.OnCycle);
        // Record 1 of three leaves room on both sides, so a move forwards ends on 2, a move
        // backwards on 0, and no move leaves 1.
        C()->FocusRecord(1, false);
        EXPECT_EQ(Key(T.Key, T.Shift), T.Expected);
        EXPECT_EQ(C()->GetFocusedRecordIndex(), T.Record);
        // Start does not touch options, so these two are put back before the next pass fills and
        // focuses the view.
        View->GetOptionsSelection()->SetCellSelect(true);
        View->GetOptionsBehavior()->SetGoToNextCellOnEnter(false);
    }
}

TEST_F(TGridTableControllerTest, SelectionKeysFollowTheAnchor) {
    Start(6);
    View->GetOptionsSelection()->SetMultiSelect(true);
    // Selecting record 1 makes it the anchor. Two Shift+Down presses move the focus to 3 and
    // select 1 to 3, which gives the count of three.
    C()->FocusRecord(1, true);
    Key(VK_DOWN, TShiftState{ssShift});
    Key(VK_DOWN, TShiftState{ssShift});
    EXPECT_EQ(C()->GetSelectedRecordCount(), 3) << "the range from the anchor";
    Key(VK_DOWN, TShiftState{ssCtrl});
    EXPECT_EQ(C()->GetFocusedRecordIndex(), 4);
    EXPECT_EQ(C()->GetSelectedRecordCount(), 3) << "Ctrl moves the focus, not the selection";
    // The focus is on record 4, outside the range, so toggling adds it and the selection becomes 1
    // to 4. The second Ctrl+Space below takes it out again.
    Key(VK_SPACE, TShiftState{ssCtrl});
    EXPECT_EQ(C()->GetSelectedRecordCount(), 4) << "Ctrl+Space toggles";
    char Space = ' ';
    // On a real keyboard the key press is followed by its character, which the test has to send
    // itself. The controller clears the character so that it is not taken for typed text as well.
    C()->KeyPress(Space);
    EXPECT_EQ(Space, '\0') << "and its space goes nowhere";
    Key(VK_SPACE, TShiftState{ssCtrl});
    EXPECT_EQ(C()->GetSelectedRecordCount(), 3);
    Key(VK_DOWN);
    // The move goes to record 5, the last of the six, and drops the range.
    EXPECT_EQ(C()->GetSelectedRecordCount(), 1) << "a plain move selects the focused record only";
    EXPECT_TRUE(C()->GetFocusedRecord()->GetSelected());
}

TEST_F(TGridTableControllerTest, DeleteAsksTheQuestionThatFitsWhatGoes) {
    // With nothing selected the focused record is deleted, so the first two cases both leave four
    // of five. Two selected records leave three, and Cancel leaves all five.
    struct TCase {
        Integer Selected;   // records selected from row 0 on
        int Answer;
        const char* Question;
        Integer Left;       // records left
    } Cases[] = {
        {0, IDOK, "Confirm|Delete record?;", 4},
        {1, IDOK, "Confirm|Delete record?;", 4},
        {2, IDOK, "Confirm|Delete all selected records?;", 3},
        {2, IDCANCEL, "Confirm|Delete all selected records?;", 5},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Question + std::to_string(T.Selected));
        Start(5);
        View->GetOptionsSelection()->SetMultiSelect(true);
        for (Integer I = 0; I < T.Selected; ++I) D()->ChangeRowSelection(I, true);
        AnswerMessages(T.Answer);
        // The key counts as used whatever the answer is, also after Cancel.
        EXPECT_EQ(Key(VK_DELETE), 0);
        EXPECT_EQ(Asked, T.Question);
        EXPECT_EQ(D()->GetRecordCount(), T.Left);
    }
    // Without confirmation nothing is asked.
    Start(5);
    View->GetOptionsData()->SetDeletingConfirmation(false);
    // Cancel is prepared as the answer on purpose: if a box came up after all, the record would
    // stay. Four records and an empty Asked together show that the deletion did not ask.
    AnswerMessages(IDCANCEL);
    View->DoAction(7);
    EXPECT_EQ(Asked, "");
    EXPECT_EQ(D()->GetRecordCount(), 4);
}

TEST_F(TGridTableControllerTest, TypingSearchesAndBackspaceShortensTheSearch) {
    Start(30);
    View->GetOptionsBehavior()->SetIncSearch(true);
    View->GetOptionsSelection()->SetCellSelect(false);
    // The records read "n0" to "n29". The first character is matched by record 0, where the focus
    // is, and "n2" then moves it on to record 2. KeyPress clears each character it uses for the
    // search, hence the copy in K.
    for (char Ch : std::string("n2")) {
        char K = Ch;
        C()->KeyPress(K);
        EXPECT_EQ(K, '\0');
    }
    EXPECT_EQ(C()->GetIncSearchText(), "n2");
    EXPECT_EQ(C()->GetFocusedRecordIndex(), 2);
    // Backspace reaches the search as a key press and is consumed. The first one shortens "n2" to
    // "n", and the second one leaves no text.
    EXPECT_EQ(Key(VK_BACK), 0);
    EXPECT_EQ(C()->GetIncSearchText(), "n");
    Key(VK_BACK);
    EXPECT_FALSE(C()->GetIsIncSearching()) << "an empty text ends the search";
    // While the record is edited, characters are not searched.
    D()->Edit();
    char K = 'n';
    C()->KeyPress(K);
    EXPECT_FALSE(C()->GetIsIncSearching());
    D()->Cancel();
}

// During a search Ctrl+Down finds the next match and Ctrl+Up the previous
// one ("n2" matches records 2 and 20 to 29), the search text kept.
TEST_F(TGridTableControllerTest, CtrlUpAndDownWalkTheMatchesOfTheSearch) {
    Start(30);
    View->GetOptionsBehavior()->SetIncSearch(true);
    View->GetOptionsSelection()->SetCellSelect(false);
    for (char Ch : std::string("n2")) {
        char K = Ch;
        C()->KeyPress(K);
    }
    ASSERT_EQ(C()->GetFocusedRecordIndex(), 2);
    // The steps build on each other, starting at record 2. Up from 20 goes straight back to 2,
    // passing over records 3 to 19, which do not match.
    const struct {
        Word Key;
        Integer Focused;
    } Steps[] = {{VK_DOWN, 20}, {VK_DOWN, 21}, {VK_UP, 20}, {VK_UP, 2}, {VK_DOWN, 20}, {VK_DOWN, 21},
                 {VK_DOWN, 22}, {VK_UP, 21}};
    int Step = 0;
    for (const auto& S : Steps) {
        SCOPED_TRACE(testing::Message() << "step " << Step++ << (S.Key == VK_DOWN ? " Ctrl+Down" : " Ctrl+Up"));
        // The key has to come back as 0; the search has used it up, and Ctrl+Down must not also
        // act as a plain focus move to the neighbouring record.
        EXPECT_EQ(Key(S.Key, TShiftState{ssCtrl}), 0);
        EXPECT_EQ(C()->GetFocusedRecordIndex(), S.Focused);
        EXPECT_EQ(C()->GetIncSearchText(), "n2");
    }
}

TEST_F(TGridTableControllerTest, AKeyHandlerThatFreesTheViewLeavesAZeroKey) {
    Start(5);
    View->GetOptionsBehavior()->SetFocusCellOnTab(true);
    // Tab moves the focused cell, which calls this handler in the middle of KeyDown, and the
    // handler frees the view the controller belongs to.
    struct TKiller {
        TcxGridTableView* View;
        void Changed(TcxCustomGridTableView*, TcxCustomGridTableItem*, TcxCustomGridTableItem*) { View->Free(); }
    } Killer{View};
    View->OnFocusedItemChanged = TcxGridFocusedItemChangedEvent(&Killer, &TKiller::Changed);
    // The controller is fetched beforehand, and the key is a local variable that outlives the
    // view. After KeyDown returns, neither View nor Controller may be used, but K can still be
    // read.
    TcxGridTableController* Controller = C();
    Word K = VK_TAB;
    Controller->KeyDown(K, TShiftState{});
    EXPECT_EQ(K, 0);
    // The view is gone, so the fixture's pointer is cleared before the teardown runs.
    View = nullptr;
}

TEST_F(TGridTableControllerTest, HeaderClicksSort) {
    // Start runs once, so each click acts on the order the previous one left. A plain click sorts
    // by that column alone and reverses it when it is sorted already. Shift adds the column to the
    // sorting, and Ctrl takes it out.
    struct TStep {
        Integer Column;
        TShiftState Shift;
        TcxDataSortOrder Orders[3];
    } Steps[] = {
        {0, {}, {soAscending, soNone, soNone}},
        {0, {}, {soDescending, soNone, soNone}},
        {1, TShiftState{ssShift}, {soDescending, soAscending, soNone}},
        {2, {}, {soNone, soNone, soAscending}},
        {2, TShiftState{ssCtrl}, {soNone, soNone, soNone}},
    };
    Start(5);
    for (const TStep& S : Steps) {
        C()->SortByHeaderClick(Column(S.Column), S.Shift);
        for (Integer I = 0; I < 3; ++I) EXPECT_EQ(Column(I)->GetSortOrder(), S.Orders[I]) << S.Column << " " << I;
    }
    C()->SortByHeaderClick(Column(0), {});
    // Record 0, "n0", was focused by Start and still is after all the sorting: the focus belongs
    // to the record, not to a place in the list.
    EXPECT_EQ(C()->GetFocusedRecord()->GetDisplayText(0), "n0");
    C()->SortByHeaderClick(Column(0), {});
    EXPECT_EQ(View->GetViewData()->GetRecord(0)->GetDisplayText(0), "n4") << "descending";
}

TEST_F(TGridTableControllerTest, LeftPosStaysInsideTheDataWidth) {
    Start(3, 150);
    TRect Client;
    VI()->GetClientBounds(Client);
    // The largest offset that still fills the client area. A position outside 0 to Max is pulled
    // to the nearer end, so -5 becomes 0 and 100000 becomes Max.
    const Integer Max = VI()->GetDataWidth() - Client.Width();
    // Makes sure that the columns are wider than the narrow view by more than one scroll step, or
    // the checks below would prove little.
    ASSERT_GT(Max, 10);
    struct TCase {
        Integer Set, Expected;
    } Cases[] = {{-5, 0}, {7, 7}, {100000, Max}, {Max - 1, Max - 1}};
    for (const TCase& T : Cases) {
        C()->SetLeftPos(T.Set);
        EXPECT_EQ(C()->GetLeftPos(), T.Expected) << T.Set;
    }
    // Right at the last cell scrolls the columns by 10 pixels.
    C()->SetLeftPos(0);
    C()->SetFocusedItem(Column(2));
    const Integer Left = C()->GetLeftPos();
    // Focusing the last column has scrolled it into view, perhaps as far as possible. Going back
    // by 20 pixels gives the key room: from a position of 60 this is 40, and Right then has to
    // give 50.
    C()->SetLeftPos(Left - 20);
    const Integer Before = C()->GetLeftPos();
    Key(VK_RIGHT);
    EXPECT_EQ(C()->GetLeftPos(), std::min(Before + 10, Max));
    // There is no cell to the right of item 2, so the key scrolls and the focused cell stays.
    EXPECT_EQ(C()->GetFocusedItemIndex(), 2);
}

TEST_F(TGridTableControllerTest, UpEntersAndDownLeavesTheNewItemRow) {
    // Switched on before Start, so that the first paint already lays out the new-item row.
    View->GetOptionsView()->SetNewItemRow(true);
    Start(4);
    Key(VK_UP);
    ASSERT_NE(C()->GetFocusedRecord(), nullptr);
    EXPECT_TRUE(C()->GetFocusedRecord()->GetIsNewItemRecord());
    Key(VK_DOWN);
    // Down returns to the first record in view, which is not tied to a fixed index.
    EXPECT_EQ(C()->GetFocusedRecordIndex(), C()->GetTopRecordIndex());
    EXPECT_FALSE(C()->GetFocusedRecord()->GetIsNewItemRecord());
}

TEST_F(TGridTableControllerTest, PageUpEntersAndPageDownLeavesTheNewItemRow) {
    View->GetOptionsView()->SetNewItemRow(true);
    Start(4);
    C()->FocusRecord(1, false);
    Key(VK_PRIOR);
    EXPECT_EQ(C()->GetFocusedRecordIndex(), 0) << "from a later record the top record first";
    EXPECT_EQ(Key(VK_PRIOR), 0);
    ASSERT_TRUE(C()->GetFocusedRecord()->GetIsNewItemRecord());
    // The key is consumed although nothing moves, so it does not go on to anyone else.
    EXPECT_EQ(Key(VK_PRIOR), 0) << "nothing above it";
    EXPECT_TRUE(C()->GetFocusedRecord()->GetIsNewItemRecord());
    EXPECT_EQ(Key(VK_NEXT), 0);
    EXPECT_FALSE(C()->GetFocusedRecord()->GetIsNewItemRecord());
    EXPECT_EQ(C()->GetFocusedRecordIndex(), C()->GetTopRecordIndex());
}

TEST_F(TGridTableControllerTest, TheNavigatorKeepsTheHorizontalBar) {
    Start(3);
    EXPECT_TRUE(C()->CanHideHorzScrollBar());
    View->GetOptionsView()->SetNavigator(true);
    EXPECT_FALSE(C()->CanHideHorzScrollBar());
    // The two questions are separate: the horizontal bar is still of the kind that can be hidden,
    // but with the navigator shown it may not be hidden at this moment.
    EXPECT_TRUE(C()->IsScrollBarHideable(sbHorizontal));
    EXPECT_FALSE(C()->IsScrollBarHideable(sbVertical));
}

TEST_F(TGridTableControllerTest, PageDownMovesTheTopRecord) {
    Start(100);
    const Integer Visible = C()->GetVisibleRecordCount(0);
    ASSERT_GT(Visible, 2);
    // With 10 visible records, for example, the first press moves the focus from 0 to 9 without
    // scrolling. The second makes 9 the top record and focuses 18, which is 2 * 10 - 2. The
    // highest top record is then 100 - 10 = 90.
    Key(VK_NEXT);
    EXPECT_EQ(C()->GetFocusedRecordIndex(), Visible - 1) << "first the bottom visible record";
    Key(VK_NEXT);
    EXPECT_EQ(C()->GetTopRecordIndex(), Visible - 1) << "then a page, the last row staying in view";
    EXPECT_EQ(C()->GetFocusedRecordIndex(), 2 * Visible - 2);
    C()->SetTopRecordIndex(1000);
    EXPECT_EQ(C()->GetTopRecordIndex(), C()->GetMaxTopRecordIndex()) << "clamped";
    EXPECT_EQ(C()->GetMaxTopRecordIndex(), 100 - Visible);
}

// Scrolling through many pages keeps about a screen of record objects: those
// of rows scrolled out are freed once the messages run; a row made again
// still knows it is selected.
TEST_F(TGridTableControllerTest, RecordObjectsOfRowsScrolledOutAreFreed) {
    Start(600);
    View->GetOptionsSelection()->SetMultiSelect(true);
    // Row 7 is selected while it is near the top. It is the row whose object is later given up and
    // made again.
    D()->ChangeRowSelection(7, true);
    const Integer Visible = C()->GetVisibleRecordCount(0);
    ASSERT_GT(Visible, 2);
    TcxCustomGridTableViewData* Data = View->GetViewData();
    auto ScrollDown = [&](Integer APages) {
        for (Integer P = 1; P <= APages; ++P) {
            // Messages are run after every page, since that is when the objects of rows scrolled
            // out are freed.
            C()->SetTopRecordIndex(C()->GetTopRecordIndex() + Visible);
            Pump();
        }
    };
    ScrollDown(20);
    // Confirms that the scrolling was not cut short at the end of the data. For 600 records this
    // holds as long as no more than 28 rows are visible, because 21 * 28 = 588.
    ASSERT_GE(C()->GetTopRecordIndex(), 20 * Visible);
    // The rows on screen (one partly shown) and the focused one.
    EXPECT_LE(Data->GetCreatedRecordCount(), Visible + 2);
    EXPECT_TRUE(Data->IsRecordCreated(0)) << "the focused record stays";
    // Asked before the next line on purpose, because GetRecord makes the object again. The new
    // object is selected since the selection is kept by the data controller and not in the record
    // object.
    EXPECT_FALSE(Data->IsRecordCreated(7));
    EXPECT_TRUE(Data->GetRecord(7)->GetSelected());
    // Back at the top, the rows there are made again.
    C()->SetTopRecordIndex(0);
    Pump();
    EXPECT_TRUE(Data->IsRecordCreated(1));
    EXPECT_LE(Data->GetCreatedRecordCount(), Visible + 2);
}

TEST_F(TGridTableControllerTest, TextTypedIntoANewRecordIsPostedWhenTheFocusLeavesIt) {
    // The column gets a text editor before the records are filled, as the test later needs an edit
    // control in its cell.
    Column(0)->SetPropertiesClass(TcxTextEditProperties::ClassRef());
    Start(3);
    View->GetOptionsData()->SetAppending(true);
    C()->FocusRecord(2, false);
    C()->SetFocusedItem(Column(0));
    Key(VK_DOWN);
    ASSERT_EQ(D()->GetEditState(), dceInsert);
    // The site takes the window focus before the editor is opened, as it would when a user types
    // into the cell.
    View->GetSite()->SetFocus();
    Pump();
    C()->GetEditingController()->SetEditedItem(Column(0));
    TcxCustomEdit* Edit = C()->GetEditingController()->GetEdit();
    ASSERT_NE(Edit, nullptr);
    Edit->SetEditValue(Variant(AnsiString("typed")));
    // Marks the value set from code as entered by the user. This is what sets the new record apart
    // from an untouched one, which would be dropped on the way up.
    Edit->SetUserModified(true);
    // Upwards leaves the new record on the side it was added: an untouched
    // one would be dropped, this one holds the editor's text.
    C()->GoToPrev(false, false);
    EXPECT_FALSE(D()->IsEditing());
    ASSERT_EQ(D()->GetRecordCount(), 4);
    // The appended record is number 3, after the three that Start made, and holds the editor's
    // text.
    EXPECT_EQ(D()->GetDisplayText(3, 0), "typed");
}

TEST_F(TGridTableControllerTest, HomeAndEndMoveByCellsOrByRecords) {
    // With cell selection, Home and End move inside record 2, and with Ctrl they change the record
    // and keep item 1. Without cell selection there is no focused item, which is the -1, and the
    // plain keys already go to the first and last record.
    struct TCase {
        Word Key;
        TShiftState Shift;
        bool CellSelect;
        Integer Item, Record;   // focused afterwards, from item 1 (if cells focus) of record 2
    } Cases[] = {
        {VK_HOME, {}, true, 0, 2},
        {VK_END, {}, true, 2, 2},
        {VK_HOME, TShiftState{ssCtrl}, true, 1, 0},
        {VK_END, TShiftState{ssCtrl}, true, 1, 4},
        {VK_HOME, {}, false, -1, 0},
        {VK_END, {}, false, -1, 4},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(std::to_string(T.Key) + (T.Shift.Contains(ssCtrl) ? " ctrl " : " ") + std::to_string(T.CellSelect));
        Start(5);
        View->GetOptionsSelection()->SetCellSelect(T.CellSelect);
        C()->FocusRecord(2, false);
        C()->SetFocusedItem(Column(1));
        Key(T.Key, T.Shift);
        EXPECT_EQ(C()->GetFocusedItemIndex(), T.Item);
        EXPECT_EQ(C()->GetFocusedRecordIndex(), T.Record);
        // Home and End count as selection keys only while whole records are selected. With cell
        // selection they do not, not even together with Ctrl.
        EXPECT_EQ(C()->IsSelectionKey(T.Key, T.Shift, false), !T.CellSelect);
    }
}

TEST_F(TGridTableControllerTest, EscCancelsTheEditedRecordAndSelectsIt) {
    for (bool MultiSelect : {false, true}) {
        SCOPED_TRACE(MultiSelect);
        Start(4);
        View->GetOptionsSelection()->SetMultiSelect(MultiSelect);
        C()->FocusRecord(1, false);
        // Focusing record 1 may have selected it. Clearing the selection here means that the one
        // selected record found after Esc was selected by the cancelling.
        D()->ClearSelection();
        D()->Edit();
        D()->SetEditValue(0, Variant(AnsiString("changed")), 0);
        // Without multiple selection no particular count is expected, only that Esc does not
        // change it.
        const Integer Before = C()->GetSelectedRecordCount();
        // Esc is not consumed although it has ended the edit, so the key can still serve whoever
        // handles it next.
        EXPECT_EQ(Key(VK_ESCAPE), VK_ESCAPE);
        EXPECT_FALSE(D()->IsEditing());
        EXPECT_EQ(D()->GetDisplayText(1, 0), "n1");
        EXPECT_EQ(C()->GetSelectedRecordCount(), MultiSelect ? 1 : Before);
        if (MultiSelect) {
            EXPECT_TRUE(C()->GetSelectedRecords(0)->GetFocused());
        }
    }
    // Not editing: nothing changes.
    Start(4);
    View->GetOptionsSelection()->SetMultiSelect(true);
    D()->ClearSelection();
    Key(VK_ESCAPE);
    EXPECT_EQ(C()->GetSelectedRecordCount(), 0);
}

TEST_F(TGridTableControllerTest, InsertAddsARecordOnlyWhenInsertingIsAllowed) {
    // Count also tells the cases apart: 4 means that a record was inserted, and 3 that the press
    // had no effect, either because inserting is off or because Shift or Ctrl was held.
    struct TCase {
        bool Inserting;
        TShiftState Shift;
        Integer Count;
    } Cases[] = {{true, {}, 4}, {false, {}, 3}, {true, TShiftState{ssShift}, 3}, {true, TShiftState{ssCtrl}, 3}};
    for (const TCase& T : Cases) {
        SCOPED_TRACE(std::to_string(T.Inserting) + " " + std::to_string(T.Count));
        Start(3);
        View->GetOptionsData()->SetInserting(T.Inserting);
        C()->FocusRecord(1, false);
        EXPECT_EQ(Key(VK_INSERT, T.Shift), VK_INSERT) << "the key stays";
        EXPECT_EQ(D()->GetRecordCount(), T.Count);
        EXPECT_EQ(D()->IsEditing(), T.Count == 4);
        if (T.Count == 4) {
            EXPECT_EQ(C()->GetFocusedRecordIndex(), 1) << "in place of the focused record";
            EXPECT_EQ(C()->GetFocusedItemIndex(), 0) << "its first cell focused";
        }
        // Drops the inserted record before the next pass fills the view again.
        D()->Cancel();
    }
}

TEST_F(TGridTableControllerTest, TabFromTheLastCellOfTheNewItemRowPostsItsRecord) {
    View->GetOptionsView()->SetNewItemRow(true);
    Start(3);
    // Tab moves by cells only with the first option and goes past the last cell only with the
    // second. Both are needed to reach the posting.
    View->GetOptionsBehavior()->SetFocusCellOnTab(true);
    View->GetOptionsBehavior()->SetFocusCellOnCycle(true);
    Key(VK_UP);
    ASSERT_TRUE(C()->GetFocusedRecord()->GetIsNewItemRecord());
    C()->SetFocusedItem(Column(2));
    // A value is set so that there is something to post when Tab leaves the last cell. Posting
    // turns three records into four, and the focus wraps to item 0 of the new-item row, ready for
    // the next entry.
    D()->Edit();
    D()->SetEditValue(0, Variant(AnsiString("new")), 0);
    ASSERT_TRUE(D()->IsEditing());
    EXPECT_EQ(Key(VK_TAB), 0);
    EXPECT_FALSE(D()->IsEditing()) << "posted";
    EXPECT_EQ(D()->GetRecordCount(), 4);
    ASSERT_NE(C()->GetFocusedRecord(), nullptr);
    EXPECT_TRUE(C()->GetFocusedRecord()->GetIsNewItemRecord()) << "the new-item row keeps the focus";
    EXPECT_EQ(C()->GetFocusedItemIndex(), 0);
}

TEST_F(TGridTableControllerTest, AFocusedRecordHandlerThatFreesTheViewEndsTheMove) {
    struct TCase {
        Word Key;
        TShiftState Shift;
    } Cases[] = {{VK_DOWN, {}}, {VK_UP, {}}, {VK_NEXT, {}}, {VK_HOME, TShiftState{ssCtrl}}, {VK_END, TShiftState{ssCtrl}}};
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Key);
        Start(5);
        // The focus is placed before the handler is attached, since this move would otherwise free
        // the view already. Record 2 of five has neighbours on both sides, so each key in the
        // table really changes the focused record.
        C()->FocusRecord(2, false);
        struct TKiller {
            TcxGridTableView* View;
            void Changed(TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridRecord*, bool) { View->Free(); }
        } Killer{View};
        View->OnFocusedRecordChanged = TcxGridFocusedRecordChangedEvent(&Killer, &TKiller::Changed);
        // Both the controller and the key are held locally, because View no longer points to a
        // live object once the handler has run.
        TcxGridTableController* Controller = C();
        Word K = T.Key;
        Controller->KeyDown(K, T.Shift);
        EXPECT_EQ(K, 0);
        // The next view is made on the same level.
        View = cxCreateGridComponent<TcxGridTableView>(Form);
        Grid->GetRootLevel()->GetItem(0)->SetGridView(View);
        // The new view needs the three columns again, because Start and the following passes work
        // with it, and the teardown finds a live view after the last pass.
        AddThreeColumns(View, {"colName", "colCount", "colKind"}, 3, 80);
    }
}

} // namespace

namespace {

// What the controller's focus and selection look like in the classic look.
class TGridTableControllerPixelTest : public TGridTableControllerTest {
protected:
    // The index counts the laid-out rows from the top of the view. It equals the record index here
    // because these tests do not scroll. Only a painted data row may be asked for, as the cast is
    // unchecked.
    TcxGridDataRowViewInfo* DataRow(Integer I) {
        return static_cast<TcxGridDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetRow(I));
    }
    TRect CellBounds(Integer ARow, Integer AColumn) { return DataRow(ARow)->GetCellViewInfo(AColumn)->Bounds(); }
    // Leaves out one pixel on each side, so a grid line or frame at the edge does not count as the
    // cell's colour. A rectangle of two pixels or fewer in either direction contains nothing.
    bool Contains(const TRect& R, TColor AColor) {
        for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
            for (Integer X = R.Left + 1; X < R.Right - 1; ++X)
                if (Pixel(X, Y) == Rgb(AColor)) return true;
        return false;
    }
    // The pixels are taken row by row, so two snapshots of the same rectangle are equal only if
    // each pixel is.
    std::vector<COLORREF> Snapshot(const TRect& R) {
        std::vector<COLORREF> Result;
        for (Integer Y = R.Top; Y < R.Bottom; ++Y)
            for (Integer X = R.Left; X < R.Right; ++X) Result.push_back(Pixel(X, Y));
        return Result;
    }
    // Highlight while the site has the focus, the inactive colour otherwise.
    bool InSelectionColours(const TRect& R) { return Contains(R, clHighlight) || Contains(R, clBtnFace); }
    // Pending messages run first, so that layout changes are settled. Then the whole site is
    // invalidated and painted at once, and pixels read afterwards show the current state.
    void Repaint() {
        Pump();
        View->GetSite()->Invalidate();
        View->GetSite()->Update();
    }
};

TEST_F(TGridTableControllerPixelTest, TheFocusedRowIsSelectedExceptItsFocusedCell) {
    View->GetOptionsView()->SetIndicator(true);
    Start(4);
    // The gap at the focused cell depends on this option, so the test stops here if it is off.
    ASSERT_TRUE(View->GetOptionsSelection()->GetInvertSelect());
    C()->FocusRecord(1, false);
    C()->SetFocusedItem(Column(0));
    Repaint();
    EXPECT_TRUE(InSelectionColours(CellBounds(1, 1))) << "the row in selection colours";
    EXPECT_FALSE(InSelectionColours(CellBounds(1, 0))) << "but not its focused cell";
    EXPECT_FALSE(InSelectionColours(CellBounds(2, 1))) << "nor another row";
    // Moving the focused cell moves the gap.
    Key(VK_RIGHT);
    Repaint();
    EXPECT_TRUE(InSelectionColours(CellBounds(1, 0)));
    EXPECT_FALSE(InSelectionColours(CellBounds(1, 1)));
}

TEST_F(TGridTableControllerPixelTest, TheIndicatorShowsTheEditGlyphWhileTheRecordIsEdited) {
    View->GetOptionsView()->SetIndicator(true);
    Start(4);
    C()->FocusRecord(1, false);
    Repaint();
    TRect Indicator = DataRow(1)->Bounds();
    // Keeps the row's top and bottom but moves the sides to the indicator strip, from the left
    // edge of the view to the indicator's width.
    Indicator.Left = 0;
    Indicator.Right = VI()->GetIndicatorWidth();
    const std::vector<COLORREF> Browsing = Snapshot(Indicator);
    D()->Edit();
    Repaint();
    EXPECT_NE(Snapshot(Indicator), Browsing) << "the edit glyph replaces the arrow";
    D()->Cancel();
    Repaint();
    // Getting the first picture back shows that the difference came from the edit state and not
    // from the repainting.
    EXPECT_EQ(Snapshot(Indicator), Browsing);
}

} // namespace

namespace {

// Presses and releases go to the site as the platform delivers them.
class TGridTableControllerMouseTest : public TGridTableControllerPixelTest {
protected:
    // The left button is always included, as it is down during a press. Release masks it out,
    // since the button is already up when its message arrives.
    static WPARAM Keys(TShiftState AShift) {
        return MK_LBUTTON | (AShift.Contains(ssCtrl) ? MK_CONTROL : 0) | (AShift.Contains(ssShift) ? MK_SHIFT : 0);
    }
    void Press(TPoint P, TShiftState AShift = {}) {
        // The message is performed on the site directly and handled before the call returns, so
        // the effects can be checked on the next line.
        View->GetSite()->Perform(WM_LBUTTONDOWN, Keys(AShift), MAKELPARAM(WORD(P.X), WORD(P.Y)));
    }
    void Release(TPoint P, TShiftState AShift = {}) {
        View->GetSite()->Perform(WM_LBUTTONUP, Keys(AShift) & ~MK_LBUTTON, MAKELPARAM(WORD(P.X), WORD(P.Y)));
    }
    // The middle of the second column's cell, well away from the row's borders.
    TPoint RowPoint(Integer ARow) {
        const TRect R = CellBounds(ARow, 1);
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
    // Lists the selected records as digits, so "123" means records 1, 2 and 3. This is unambiguous
    // only for up to ten records; the test uses six.
    std::string Selection() {
        std::string Result;
        for (Integer I = 0; I < D()->GetRecordCount(); ++I)
            if (View->GetViewData()->GetRecord(I)->GetSelected()) Result += std::to_string(I);
        return Result;
    }
};

TEST_F(TGridTableControllerMouseTest, ClicksSelectAndAPressOnTheSelectionWaitsForTheRelease) {
    struct TCase {
        TShiftState Shift;
        Integer Pressed, Released;
        const char* AfterPress;
        const char* AfterRelease;
    } Cases[] = {
        {{}, 2, 2, "123", "2"},                     // on the selection: decided at the release
        {{}, 2, 4, "123", "123"},                   // released elsewhere: the selection stays for a drag
        {{}, 0, 0, "0", "0"},                       // outside the selection: at once
        {TShiftState{ssCtrl}, 0, 0, "0123", "0123"},
        {TShiftState{ssCtrl}, 2, 2, "123", "13"},
        {TShiftState{ssShift}, 0, 0, "01", "01"},   // the range from the anchor replaces the selection
        {TShiftState{ssShift, ssCtrl}, 0, 0, "0123", "0123"},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(std::to_string(T.Pressed) + " " + T.AfterRelease);
        Start(6);
        View->GetOptionsSelection()->SetMultiSelect(true);
        View->GetSite()->SetFocus();
        Pump();
        // The same start for each case: anchor 1, selection 1 to 3 and focus on 3. Shift+click on
        // 0 therefore gives "01", the range from the anchor up to the clicked row.
        C()->FocusRecord(1, true);
        Key(VK_DOWN, TShiftState{ssShift});
        Key(VK_DOWN, TShiftState{ssShift});
        Repaint();
        ASSERT_EQ(Selection(), "123");
        Press(RowPoint(T.Pressed), T.Shift);
        // The focus moves at the press in all cases, even where the selection waits for the
        // release.
        EXPECT_EQ(C()->GetFocusedRecordIndex(), T.Pressed);
        EXPECT_EQ(Selection(), T.AfterPress);
        Release(RowPoint(T.Released), T.Shift);
        EXPECT_EQ(Selection(), T.AfterRelease);
    }
}

TEST_F(TGridTableControllerMouseTest, AHeaderSortsOnlyWhenReleasedNearWhereItWasPressed) {
    Start(5);
    TRect H;
    VI()->GetHeaderItemRealBounds(0, H);
    const TPoint P{(H.Left + H.Right) / 2, (H.Top + H.Bottom) / 2};
    Press(P);
    // The column is remembered from the press to the release and forgotten then, whether or not
    // the release sorts.
    EXPECT_EQ(C()->GetPressedColumn(), Column(0));
    Release(TPoint{P.X + 1, P.Y});
    EXPECT_EQ(Column(0)->GetSortOrder(), soAscending);
    EXPECT_EQ(C()->GetPressedColumn(), nullptr);
    Press(P);
    // The pointer is 30 pixels away, against 1 pixel before, so this release ends the press
    // without a sort.
    Release(TPoint{P.X + 30, P.Y});
    EXPECT_EQ(Column(0)->GetSortOrder(), soAscending) << "beyond the drag threshold nothing sorts";
    EXPECT_EQ(C()->GetPressedColumn(), nullptr);
    Press(P);
    Release(P);
    // Ascending turns to descending, so the abandoned press in between neither counted as a click
    // nor blocked the next one.
    EXPECT_EQ(Column(0)->GetSortOrder(), soDescending);
}

} // namespace

namespace {

TEST_F(TGridTableControllerPixelTest, TheFocusedRowHasAFocusRectangleWhileTheViewHasTheFocus) {
    Start(4);
    C()->FocusRecord(1, false);
    C()->SetFocusedItem(Column(0));
    // Start has called SetFocused on the view, but IsFocused stays false until the site's window
    // takes the focus further down.
    ASSERT_FALSE(View->IsFocused());
    TRect R;
    DataRow(1)->GetFocusRectBounds(R);
    // The width must be well above 30, so that the dotted threshold of a third of it lies clearly
    // beyond the 10 changes allowed without a rectangle.
    ASSERT_GT(R.Width(), 100);
    // A dotted line alternates pixel by pixel along the rectangle's top edge.
    auto Alternations = [&] {
        // Counts changes between neighbouring pixels, so a plain line gives none and a dotted one
        // nearly one per pixel. R is captured by reference, so the last check measures the next
        // row's rectangle after R is overwritten.
        Integer Result = 0;
        for (Integer X = R.Left; X + 1 < R.Right; ++X)
            if (Pixel(X, R.Top) != Pixel(X + 1, R.Top)) ++Result;
        return Result;
    };
    Repaint();
    EXPECT_LT(Alternations(), 10) << "hidden while the view has no focus";
    View->GetSite()->SetFocus();
    // The focus change is handled before the view is asked about it and repainted.
    Pump();
    ASSERT_TRUE(View->IsFocused());
    Repaint();
    EXPECT_GT(Alternations(), R.Width() / 3) << "dotted while it has";
    // The next row has none.
    DataRow(2)->GetFocusRectBounds(R);
    EXPECT_LT(Alternations(), 10);
}

} // namespace
