/*
 * Checks how a controller in grid mode keeps its selection while only a window of records is
 * loaded. TGridMode ties a test table to a controller; the tests select through the controller,
 * then read the result back as IDX values by visiting the stored bookmarks. Selection belongs to
 * bookmarks, not rows, so it outlives scrolling and follows deletes. Both sides share the table's
 * cursor and its AfterScroll hook, which counts moves or throws to make a walk fail.
 */
#include "ui/data/cxDBDataSelection.h"

#include "DBDataTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A grid-mode controller over IDX 1..N with a window of Window records.
struct TGridMode {
    // T is initialised before C and destroyed after it, so the data source outlives the controller
    // attached to it. The hook is installed last, so moves made while attaching are not counted;
    // it captures this, so the object must stay where it was built.
    TGridMode(int N, int Window) : T(Rows(N)) {
        C.AddColumn("IDX");
        C.SetMultiSelect(true);
        C.GetDataModeController()->SetGridMode(true);
        C.GetDataModeController()->SetGridModeBufferCount(Window);
        C.SetDataSource(&T.Source);
        T.Table.AfterScroll = [this](TDataSet*) { ++Scrolls; };
    }
    static std::vector<std::pair<int, const char*>> Rows(int N) {
        std::vector<std::pair<int, const char*>> R;
        for (int I = 1; I <= N; ++I)
            R.push_back({I, "x"});
        return R;
    }
    // The IDX of every selected bookmark, in the selection's order.
    std::vector<int> Selected() {
        std::vector<int> Result;
        TcxDBDataSelection* S = C.GetDBSelection();
        // Visiting the bookmarks moves the shared cursor, so the position is put back afterwards.
        // A test that measures Scrolls has to copy it before calling this.
        const TBookmarkStr Saved = T.Table.GetBookmarkStr();
        for (Integer I = 0; I < S->GetBookmarkCount(); ++I) {
            T.Table.SetBookmarkStr(S->GetBookmark(I));
            Result.push_back(T.CurrentIdx());
        }
        T.Table.SetBookmarkStr(Saved);
        return Result;
    }
    // The row of the window showing IDX, -1 when none does.
    Integer RowOf(int Idx) {
        // Passes the row as the record index to GetValue, so it relies on the controller being
        // neither sorted nor grouped. The result goes stale once the window moves.
        for (Integer R = 0; R < C.GetRowCount(); ++R)
            if (static_cast<int>(C.GetValue(R, 0)) == Idx) return R;
        return -1;
    }
    std::vector<int> Range(int From, int To) {
        std::vector<int> R;
        for (int I = From; I <= To; ++I)
            R.push_back(I);
        return R;
    }
    TTestTable T;
    TTestDBDataController C;
    int Scrolls = 0;
};

} // namespace

TEST(DBDataSelectionTest, SelectAllGivesEveryBookmarkInOrder) {
    TGridMode G(30, 10);
    // From IDX 1 this lands on 13, so a walk that left the cursor at either end of the table would
    // fail the position check below.
    G.T.Table.MoveBy(12);
    const int Idx = G.T.CurrentIdx();
    G.C.SelectAll();
    EXPECT_EQ(G.C.GetSelectedCount(), 30);
    EXPECT_EQ(G.Selected(), G.Range(1, 30));
    TcxDBDataSelection* S = G.C.GetDBSelection();
    // Strictly less also rules out duplicates: equal neighbours would compare as 0.
    for (Integer I = 1; I < S->GetBookmarkCount(); ++I)
        EXPECT_LT(G.C.GetDBProvider()->CompareBookmarks(S->GetBookmark(I - 1), S->GetBookmark(I)), 0);
    EXPECT_EQ(G.T.CurrentIdx(), Idx) << "the data set stays where it was";
    for (Integer R = 0; R < G.C.GetRowCount(); ++R)
        EXPECT_TRUE(G.C.IsRowSelected(R));
}

TEST(DBDataSelectionTest, ShiftByOneChangesExactlyOneBookmark) {
    TGridMode G(40, 40);
    G.T.Table.MoveBy(5);
    const Integer Anchor = G.RowOf(8);
    ASSERT_GE(Anchor, 0);
    G.C.SetSelectionAnchor(Anchor);
    EXPECT_TRUE(G.C.IsSelectionAnchorExist());
    // In grid mode the anchor is held as a bookmark, so it exists while its row index reads -1.
    EXPECT_EQ(G.C.GetSelectionAnchorRowIndex(), -1);
    G.Scrolls = 0;
    G.C.SelectFromAnchor(G.RowOf(34), false);
    const int WalkScrolls = G.Scrolls;
    EXPECT_EQ(G.Selected(), G.Range(8, 34));
    // Changing the range by one takes a few moves, not a walk of 27 records.
    struct Step {
        int Target;
        std::vector<int> Expected;
    } Steps[] = {
        {35, G.Range(8, 35)}, // grows by one at the end
        {34, G.Range(8, 34)}, // shrinks by one
        {8, {8}},             // back on the anchor
        {7, G.Range(7, 8)},   // backward
        {6, G.Range(6, 8)},
        {7, G.Range(7, 8)},
    };
    // Each step starts from the range the previous one left. Going from 34 back to 8 drops 26
    // bookmarks under the same limit of 8 moves, so dropping must not visit each record.
    for (const Step& K : Steps) {
        G.Scrolls = 0;
        G.C.SelectFromAnchor(G.RowOf(K.Target), false);
        const int Scrolls = G.Scrolls;
        EXPECT_EQ(G.Selected(), K.Expected) << "to " << K.Target;
        EXPECT_LE(Scrolls, 8) << "to " << K.Target;
    }
    EXPECT_GE(WalkScrolls, 27) << "the first range was walked";
}

TEST(DBDataSelectionTest, KeptSelectionMergesInOrder) {
    TGridMode G(20, 20);
    G.C.ChangeRowSelection(G.RowOf(3), true);
    G.C.ChangeRowSelection(G.RowOf(12), true);
    G.C.SetSelectionAnchor(G.RowOf(9));
    // The range 9 to 13 covers IDX 12, which is already selected; it is kept once, so 3 and the
    // five range records make 6.
    G.C.SelectFromAnchor(G.RowOf(13), true);
    EXPECT_EQ(G.Selected(), (std::vector<int>{3, 9, 10, 11, 12, 13}));
    EXPECT_EQ(G.C.GetSelectedCount(), 6);
    G.C.SetSelectionAnchor(G.RowOf(2));
    // Selecting backward from 2 to 1 puts both ahead of 3: the new range is merged by record
    // order, not appended.
    G.C.SelectFromAnchor(G.RowOf(1), true);
    EXPECT_EQ(G.Selected(), (std::vector<int>{1, 2, 3, 9, 10, 11, 12, 13}));
}

TEST(DBDataSelectionTest, SelectionSurvivesScrollingTheWindow) {
    TGridMode G(40, 10);
    G.C.ChangeRowSelection(G.RowOf(2), true);
    G.C.ChangeRowSelection(G.RowOf(4), true);
    EXPECT_EQ(G.C.GetSelectedRowIndex(0), G.RowOf(2));
    G.T.Table.Last();
    ASSERT_EQ(G.RowOf(2), -1) << "scrolled out of the window";
    EXPECT_EQ(G.C.GetSelectedCount(), 2);
    EXPECT_EQ(G.C.GetSelectedRowIndex(0), -1);
    EXPECT_FALSE(G.C.IsRowSelected(0));
    G.T.Table.First();
    // Back at the top, the same bookmarks resolve to rows again; index 1 is IDX 4, the second in
    // record order.
    EXPECT_EQ(G.C.GetSelectedRowIndex(1), G.RowOf(4));
    EXPECT_TRUE(G.C.IsRowSelected(G.RowOf(2)));
    EXPECT_FALSE(G.C.IsRowSelected(G.RowOf(3)));
}

TEST(DBDataSelectionTest, DeletedRecordsLeaveTheSelection) {
    TGridMode G(10, 10);
    G.C.SelectAll();
    G.T.Table.First();
    G.T.Table.MoveBy(3);
    G.T.Table.Delete();
    EXPECT_EQ(G.C.GetSelectedCount(), 9);
    EXPECT_EQ(G.Selected(), (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
    // Deleting the selection deletes its records.
    G.C.ClearSelection();
    // Nine records are left, so deleting these two leaves 7.
    G.C.ChangeRowSelection(G.RowOf(2), true);
    G.C.ChangeRowSelection(G.RowOf(9), true);
    G.C.DeleteSelection();
    EXPECT_EQ(G.T.Table.GetRecordCount(), 7);
    EXPECT_EQ(G.C.GetSelectedCount(), 0);
}

// A deleted record takes the anchor with it when it was the anchor; a
// range is then no longer selected from a record that is gone. Deleting
// another selected record keeps the anchor.
TEST(DBDataSelectionTest, DeletingTheAnchorRecordClearsTheAnchor) {
    struct TCase {
        const char* Name;
        int Deleted; // IDX
        bool AnchorKept;
    };
    for (const TCase& C : {TCase{"the anchor", 4, false}, TCase{"another selected record", 6, true}}) {
        SCOPED_TRACE(C.Name);
        TGridMode G(10, 10);
        G.C.SelectAll();
        G.C.SetSelectionAnchor(G.RowOf(4));
        ASSERT_TRUE(G.C.IsSelectionAnchorExist());
        G.T.Table.First();
        // IDX starts at 1, so Deleted - 1 moves from the first record reach it: 3 for IDX 4, 5 for
        // IDX 6.
        G.T.Table.MoveBy(C.Deleted - 1);
        G.T.Table.Delete();
        EXPECT_EQ(G.C.IsSelectionAnchorExist(), C.AnchorKept);
        EXPECT_EQ(G.C.GetDBSelection()->GetAnchorBookmark().empty(), !C.AnchorKept);
    }
}

TEST(DBDataSelectionTest, BookmarksOnlyInGridMode) {
    TGridMode G(5, 5);
    G.C.SetMultiSelect(false);
    G.T.Table.MoveBy(2);
    // Without multi-select, selected bookmark 0 is that of the focused row, which has followed the
    // table to IDX 3.
    EXPECT_EQ(G.C.GetSelectedBookmark(0), G.T.Table.GetBookmarkStr()) << "the focused row's";
    EXPECT_EQ(G.C.GetRecordId(G.C.GetFocusedRowIndex()), Variant(G.T.Table.GetBookmarkStr()));
    G.C.GetDataModeController()->SetGridMode(false);
    try {
        // FAIL returns from the test if the call does not throw; the catch is written out because
        // the message is compared as well.
        G.C.GetSelectedBookmark(0);
        FAIL();
    } catch (const EcxInvalidDataControllerOperation& E) {
        EXPECT_EQ(E.GetMessage(), "DataController not in GridMode");
    }
    EXPECT_THROW(G.C.GetAnchorBookmark(), EcxInvalidDataControllerOperation);
}

TEST(DBDataSelectionTest, SelectedRowsAreVisitedWhereverTheyAre) {
    TGridMode G(30, 5);
    G.C.ChangeRowSelection(G.RowOf(2), true);
    G.T.Table.Last();
    G.C.ChangeRowSelection(G.RowOf(29), true);
    std::vector<int> Seen;
    // IDX 2 has left the window by now, so the value is read inside the callback, while its row is
    // being visited, and not from row numbers collected for later.
    G.C.ForEachRow(true, [&](Integer Row, const TcxRowInfo&) {
        Seen.push_back(static_cast<int>(G.C.GetValue(Row, 0)));
    });
    EXPECT_EQ(Seen, (std::vector<int>{2, 29}));
}

TEST(DBDataSelectionTest, AFailedWalkLeavesAnEmptySelectionWhereItFailed) {
    TGridMode G(10, 10);
    G.C.ChangeRowSelection(G.RowOf(2), true);
    ASSERT_EQ(G.C.GetSelectedCount(), 1);
    // Replaces the counting hook. SelectAll fails on reaching IDX 6, and neither the earlier
    // selection of IDX 2 nor the part walked so far remains.
    G.T.Table.AfterScroll = [&G](TDataSet*) {
        if (G.T.CurrentIdx() == 6) throw Exception("unreadable");
    };
    EXPECT_THROW(G.C.SelectAll(), Exception);
    EXPECT_EQ(G.C.GetSelectedCount(), 0);
    EXPECT_EQ(G.C.GetDBSelection()->GetBookmarkCount(), 0);
    EXPECT_EQ(G.T.CurrentIdx(), 6) << "the saved position is not restored";
    // The failure must still undo the disabling of controls and the provider lock, or later table
    // moves would no longer reach the controller.
    EXPECT_FALSE(G.T.Table.ControlsDisabled());
    EXPECT_EQ(G.C.GetProvider()->GetLockCount(), 0);
    // The same from the anchor.
    G.T.Table.AfterScroll = nullptr;
    G.T.Table.First();
    G.C.SetSelectionAnchor(G.RowOf(1));
    // The range 1 to 8 passes IDX 4, so the walk breaks inside it.
    G.T.Table.AfterScroll = [&G](TDataSet*) {
        if (G.T.CurrentIdx() == 4) throw Exception("unreadable");
    };
    EXPECT_THROW(G.C.SelectFromAnchor(G.RowOf(8), false), Exception);
    EXPECT_EQ(G.C.GetSelectedCount(), 0);
    EXPECT_FALSE(G.T.Table.ControlsDisabled());
    EXPECT_EQ(G.C.GetProvider()->GetLockCount(), 0);
    // Removed so that nothing during teardown can run a hook that refers to G.
    G.T.Table.AfterScroll = nullptr;
}
