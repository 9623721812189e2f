/*
 * Exercises the provider that sits between a data controller and a data set, mostly where several
 * controllers share one data set or where a change should not cost a full reload. The usual
 * pattern is to bind the controllers, call TakeLoads to discard the loads counted so far, act, and
 * then compare the new count with the focus and the column contents. While one provider walks the
 * data set the others hold back and catch up afterwards. Further cases cover saved positions,
 * bookmarks, smart refresh, text search in grid mode, in-place editing and the notifications
 * around inserts.
 */
#include "ui/data/cxDBDataProvider.h"

#include "DBDataTestSupport.h"
#include "ui/data/cxDataSearch.h"

#include <gtest/gtest.h>

namespace {

// Two controllers with the same columns and the same key on one source. The key lets each find the
// data set's current record among its own. The table has to outlive the pair.
struct TPair {
    explicit TPair(TTestTable& T) {
        for (TTestDBDataController* C : {&First, &Second}) {
            C->AddColumn("IDX");
            C->AddColumn("NAME");
            C->SetKeyFieldNames("IDX");
            C->SetDataSource(&T.Source);
        }
    }
    TTestDBDataController First;
    TTestDBDataController Second;
};

// Gives the IDX value of the focused record rather than its index, so it can be compared with the
// table's CurrentIdx. The result is -1 when nothing is focused.
Integer FocusedIdx(TTestDBDataController& C) {
    const Integer R = C.GetFocusedRecordIndex();
    return R < 0 ? -1 : C.GetValue(R, 0).AsInteger();
}

} // namespace

TEST(DBDataProviderTest, ProvidersOfOneDataSetAreListed) {
    TTestTable T({{1, "a"}});
    // The list is shared by the whole process, so the test compares with the count at the start
    // instead of assuming that it is empty.
    const std::size_t Before = TcxDBDataProvider::Providers().size();
    {
        TPair P(T);
        EXPECT_EQ(TcxDBDataProvider::Providers().size(), Before + 2);
        EXPECT_EQ(P.First.GetDBProvider()->GetDataLink()->GetDataSet(), &T.Table);
    }
    // The pair is gone at the end of the block, and its providers must have left the list with it.
    EXPECT_EQ(TcxDBDataProvider::Providers().size(), Before);
}

TEST(DBDataProviderTest, LoadingOneControllerDoesNotReloadTheOther) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TPair P(T);
    // Moves the table to IDX 2, a place other than the first or last record, so that a walk which
    // failed to return would be noticed.
    P.Second.ChangeFocusedRowIndex(1);
    P.Second.TakeLoads();
    P.First.ReloadData();
    EXPECT_EQ(P.Second.TakeLoads(), 0) << "the other gets the change as a scroll";
    EXPECT_EQ(P.Second.GetRecordCount(), 3);
    EXPECT_EQ(T.CurrentIdx(), 2) << "the walk restored the position";
    EXPECT_EQ(FocusedIdx(P.Second), 2);
}

TEST(DBDataProviderTest, AScrollWhileAnotherControllerLoadsIsReplayedAfterwards) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TPair P(T);
    P.Second.ChangeFocusedRowIndex(0);
    TcxCustomDataProvider* Walker = P.First.GetProvider();
    // Locking the first provider stands for a load in progress; the two Next calls then take the
    // table from IDX 1 to 3 behind the second controller's back.
    Walker->LockNotify();
    T.Table.Next();
    T.Table.Next();
    Walker->UnlockNotify();
    EXPECT_EQ(FocusedIdx(P.Second), 1) << "deferred while the first walks";
    P.Second.TakeLoads();
    P.First.ReloadData();
    EXPECT_EQ(FocusedIdx(P.Second), 3) << "replayed once the first has loaded";
    EXPECT_EQ(P.Second.TakeLoads(), 0);
    EXPECT_EQ(FocusedIdx(P.First), 3);
}

// Two keyed views of one data set: focusing a record in either moves the
// data set, and the other view focuses the data set's current record too.
TEST(DBDataProviderTest, FocusingInOneKeyedControllerFocusesTheOtherOnTheSameRecord) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TPair P(T);
    // Members are named by pointer so that both directions share one body. State carries over
    // between cases: the focus starts on row 0 and goes to 2, 0, 1 and 2, so each case makes a
    // real move. Row R holds IDX R + 1.
    struct TCase {
        TTestDBDataController TPair::*Focused;
        TTestDBDataController TPair::*Other;
        Integer Row;
    } Cases[] = {{&TPair::First, &TPair::Second, 2},
                 {&TPair::First, &TPair::Second, 0},
                 {&TPair::Second, &TPair::First, 1},
                 {&TPair::Second, &TPair::First, 2}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Row);
        (P.*C.Focused).ChangeFocusedRowIndex(C.Row);
        EXPECT_EQ(T.CurrentIdx(), C.Row + 1);
        EXPECT_EQ(FocusedIdx(P.*C.Focused), C.Row + 1);
        EXPECT_EQ(FocusedIdx(P.*C.Other), C.Row + 1) << "the other view follows the data set";
    }
}

TEST(DBDataProviderTest, ACancelledEditMakesTheChangeReal) {
    TTestTable T({{1, "a"}, {2, "b"}});
    TPair P(T);
    T.Table.First();
    T.Table.Edit();
    T.Table.FieldByName("NAME")->SetAsString("lost");
    P.Second.TakeLoads();
    // The load finds the table in edit and cancels that edit. The second controller had shown the
    // value "lost", so a scroll is not enough for it: it must reload once and show "a" again.
    P.First.ReloadData();
    EXPECT_EQ(T.Table.GetState(), dsBrowse);
    EXPECT_FALSE(P.First.GetDBProvider()->GetEditCancelled()) << "cleared by the load";
    EXPECT_EQ(P.Second.TakeLoads(), 1);
    EXPECT_EQ(P.Second.Column(1), "a,b");
}

TEST(DBDataProviderTest, SavedPositionReturnsToTheSameWindowRow) {
    std::vector<std::pair<int, const char*>> Rows;
    // IDX equals the row number here, so the table's position can be read directly from the field.
    for (int I = 0; I < 30; ++I)
        Rows.push_back({I, "r"});
    TTestTable T(Rows);
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.GetDataModeController()->SetGridMode(true);
    C.GetDataModeController()->SetGridModeBufferCount(10);
    C.SetDataSource(&T.Source);
    ASSERT_TRUE(C.IsGridMode());
    // Goes beyond the ten-row window, so the record and its row inside the window are two separate
    // things to restore.
    T.Table.MoveBy(14);
    TcxDBDataLink* Link = C.GetDBProvider()->GetDataLink();
    const Integer Row = Link->GetActiveRecord();
    const int Idx = T.CurrentIdx();
    C.GetProvider()->SavePos();
    // Scrolls the window back to the top; RestorePos then has to bring back the window's place as
    // well as the record.
    T.Table.First();
    C.GetProvider()->RestorePos();
    EXPECT_EQ(T.CurrentIdx(), Idx);
    EXPECT_EQ(Link->GetActiveRecord(), Row);
}

TEST(DBDataProviderTest, BookmarksOfTheMemoryTable) {
    TTestTable T({{1, "a"}, {2, "b"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.SetDataSource(&T.Source);
    TcxDBDataProvider* P = C.GetDBProvider();
    T.Table.First();
    const TBookmarkStr A = T.Table.GetBookmarkStr();
    T.Table.Next();
    const TBookmarkStr B = T.Table.GetBookmarkStr();
    EXPECT_TRUE(P->BookmarkValid(A));
    EXPECT_LT(P->CompareBookmarks(A, B), 0);
    EXPECT_GT(P->CompareBookmarks(B, A), 0);
    EXPECT_EQ(P->CompareBookmarks(A, A), 0);
    C.SetDataSource(nullptr);
    // Even equal bookmarks give -1 here, so a result of 0 also tells that the link is active.
    EXPECT_EQ(P->CompareBookmarks(A, A), -1) << "no active link";
}

TEST(DBDataProviderTest, SmartRefreshUpdatesOneRecord) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.AddColumn("NAME");
    C.SetKeyFieldNames("IDX");
    // Smart refresh is used together with a key, which tells the provider which record to update
    // in place.
    C.GetDataModeController()->SetSmartRefresh(true);
    C.SetDataSource(&T.Source);
    ASSERT_TRUE(C.GetDBProvider()->IsSmartRefresh());
    C.ChangeFocusedRowIndex(1);
    C.TakeLoads();
    ASSERT_TRUE(C.SetEditValue(1, Variant("bee"), 0));
    C.Post();
    EXPECT_EQ(C.TakeLoads(), 0) << "no reload";
    EXPECT_EQ(C.Column(1), "a,bee,c");
    EXPECT_EQ(T.Table.FieldByName("NAME")->GetAsString(), "bee");
    // A delete removes the controller's record itself.
    C.DeleteFocused();
    EXPECT_EQ(C.TakeLoads(), 0);
    EXPECT_EQ(C.Column(0), "1,3");
    EXPECT_EQ(T.Table.GetRecordCount(), 2);
    // An insert through the controller keeps its record after the post.
    C.Append();
    ASSERT_EQ(T.Table.GetState(), dsInsert);
    // Key 9 sorts after 1 and 3, and the new record is expected last in the controller too.
    C.SetEditValue(0, Variant(9), 0);
    C.SetEditValue(1, Variant("new"), 0);
    C.Post();
    EXPECT_EQ(C.TakeLoads(), 0);
    EXPECT_EQ(C.Column(1), "a,c,new");
    // A cancelled insert leaves nothing behind.
    C.Append();
    C.SetEditValue(0, Variant(10), 0);
    C.Cancel();
    EXPECT_EQ(C.Column(0), "1,3,9");
    EXPECT_EQ(T.Table.GetRecordCount(), 3);
}

TEST(DBDataProviderTest, PostsInsideAnUpdateReloadOnce) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.AddColumn("NAME");
    C.SetKeyFieldNames("IDX");
    C.SetDataSource(&T.Source);
    C.TakeLoads();
    // Each post would normally ask for a reload. Inside the update the requests are held back, and
    // EndUpdate answers both with a single load.
    C.BeginUpdate();
    for (Integer Row : {0, 2}) {
        C.ChangeFocusedRowIndex(Row);
        ASSERT_TRUE(C.SetEditValue(1, Variant("x"), 0));
        C.Post();
    }
    EXPECT_EQ(C.TakeLoads(), 0);
    C.EndUpdate();
    EXPECT_EQ(C.TakeLoads(), 1);
    EXPECT_EQ(C.Column(1), "x,b,x");
}

TEST(DBDataProviderTest, GridModeTextSearch) {
    TTestTable T({{1, "apple"}, {2, "Bandit"}, {3, "cherry"}, {4, "banana"}, {5, "date"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.AddColumn("NAME");
    C.GetDataModeController()->SetGridMode(true);
    // The window holds three of the five rows, so the search has to move the data set to reach the
    // others.
    C.GetDataModeController()->SetGridModeBufferCount(3);
    C.SetDataSource(&T.Source);
    ASSERT_TRUE(C.IsGridMode());
    TcxDataControllerSearch* S = C.GetSearch();
    // Starting on record 5 leaves no match ahead, so finding record 2 proves the wrap. "BAN" also
    // matches "Bandit", since letter case is ignored.
    T.Table.Last();
    ASSERT_TRUE(S->Locate(1, "BAN")) << "a new search wraps";
    EXPECT_EQ(T.CurrentIdx(), 2);
    EXPECT_TRUE(S->LocateNext(true));
    EXPECT_EQ(T.CurrentIdx(), 4);
    // Record 5 is the only one after 4 and does not match. The failed step must undo its own
    // movement.
    EXPECT_FALSE(S->LocateNext(true)) << "the next match stops at the end";
    EXPECT_EQ(T.CurrentIdx(), 4) << "the position is restored";
    // False searches backwards, from record 4 to record 2.
    EXPECT_TRUE(S->LocateNext(false));
    EXPECT_EQ(T.CurrentIdx(), 2);
    EXPECT_FALSE(S->Locate(1, "zz")) << "gives up where it started";
    EXPECT_EQ(T.CurrentIdx(), 2);
}

TEST(DBDataProviderTest, GridModeBookmarkIsTheDataSets) {
    std::vector<std::pair<int, const char*>> Rows;
    for (int I = 0; I < 20; ++I)
        Rows.push_back({I, "r"});
    TTestTable T(Rows);
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.GetDataModeController()->SetGridMode(true);
    C.GetDataModeController()->SetGridModeBufferCount(5);
    C.SetDataSource(&T.Source);
    T.Table.MoveBy(12);
    EXPECT_FALSE(C.IsBookmarkAvailable());
    C.SaveBookmark();
    EXPECT_TRUE(C.IsBookmarkAvailable());
    // In grid mode the row number alone identifies no record, because the window slides; the
    // bookmark must belong to the data set's record. After First the focused row is a different
    // record and no longer the bookmarked one.
    EXPECT_TRUE(C.IsBookmarkRow(C.GetFocusedRowIndex()));
    T.Table.First();
    EXPECT_FALSE(C.IsBookmarkRow(C.GetFocusedRowIndex()));
    C.GotoBookmark();
    EXPECT_EQ(T.CurrentIdx(), 12);
    C.ClearBookmark();
    EXPECT_FALSE(C.IsBookmarkAvailable());
}

// With smart refresh or without, the value an in-place editor writes while
// the link updates the record shows in the controller's record at once
// (the link hears no field change meanwhile).
TEST(DBDataProviderTest, AnEditorsValueReachesTheRecordAtOnce) {
    // A view whose in-place editor holds "typed" and writes it when asked.
    struct TView : TTestDBDataController {
        // Writes into the data set's field, as an editor would, and posts nothing.
        void UpdateData() override { GetDataSet()->FieldByName("NAME")->SetAsString("typed"); }
    };
    for (bool Smart : {true, false}) {
        SCOPED_TRACE(Smart);
        TTestTable T({{1, "a"}, {2, "b"}});
        TView C;
        C.AddColumn("IDX");
        C.AddColumn("NAME");
        C.SetKeyFieldNames("IDX");
        C.GetDataModeController()->SetSmartRefresh(Smart);
        C.SetDataSource(&T.Source);
        C.ChangeFocusedRowIndex(0);
        // The editor opened: the record is in edit, the value not yet written.
        ASSERT_TRUE(C.CanInitEditing(1));
        // Calls UpdateData to move the editor's text into the record. The edit is still open at
        // this point, so the controller must show "typed" before any post has refreshed it.
        C.PostEditingData();
        EXPECT_EQ(T.Table.FieldByName("NAME")->GetAsString(), "typed");
        EXPECT_EQ(C.GetValue(C.GetFocusedRecordIndex(), 1).AsString(), "typed");
        C.Post();
        EXPECT_EQ(C.Column(1), "typed,b");
        C.SetDataSource(nullptr);
    }
}

// The controller hears when its provider begins and ends appending or
// inserting a record itself: on entry the table still browses, on leaving
// it holds the new record.
TEST(DBDataProviderTest, TheControllerHearsTheProvidersOwnInsertBeginAndEnd) {
    struct TController : TTestDBDataController {
        std::vector<TDataSetState> States;
        // Runs the inherited handling first and then notes the state of the table, so the list
        // gives both the number of notifications and the moment of each.
        void DoInsertOperationChanged() override {
            TcxDBDataController::DoInsertOperationChanged();
            States.push_back(GetDataSet()->GetState());
        }
    };
    TTestTable T({{1, "a"}, {2, "b"}});
    TController C;
    C.AddColumn("IDX");
    C.SetDataSource(&T.Source);
    struct TCase {
        const char* Name;
        // A pointer to the step lets Append and Insert go through the same checks.
        void (TcxCustomDataController::*Step)();
    };
    const TCase Cases[] = {{"append", &TcxCustomDataController::Append},
                           {"insert", &TcxCustomDataController::Insert}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        C.States.clear();
        (C.*K.Step)();
        // Exactly two notifications are expected: the first before the table has left browsing,
        // the second once it is in insert.
        EXPECT_EQ(C.States, (std::vector<TDataSetState>{dsBrowse, dsInsert}));
        C.States.clear();
        C.Cancel();
        EXPECT_TRUE(C.States.empty()) << "a cancel is no insert of the controller's";
        EXPECT_EQ(T.Table.GetState(), dsBrowse);
    }
}
