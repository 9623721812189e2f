/*
 * Tests the controller bound to memory tables: loading, following the table's changes, moving the
 * focus and the cursor together, editing, deleting, grid mode, summaries and lookups. A typical
 * test fills a table, binds a controller and then acts on one side and checks the other. With key
 * fields, records are found by their key values, and without them by position. The later tests
 * turn to speed and exactness: key moves that need no table search, and loads that read whole
 * records from a walk over the table. They compare such a load with one that moves the cursor.
 */
#include "ui/data/cxDBDataController.h"

#include "DBDataTestSupport.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataFilter.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Item 0 is IDX and item 1 is NAME. The columns and keys are set before the data source, so
// binding loads everything at once. An empty Keys string leaves the controller without key
// navigation. T has to outlive this object, so it is declared first in the tests.
struct TBound {
    explicit TBound(TTestTable& T, const AnsiString& Keys = "") {
        C.AddColumn("IDX");
        C.AddColumn("NAME");
        C.SetKeyFieldNames(Keys);
        C.SetDataSource(&T.Source);
    }
    TTestDBDataController C;
};

} // namespace

TEST(DBDataControllerTest, LoadsTheTableAndFollowsItsChanges) {
    TTestTable T({{1, "one"}, {2, "two"}, {3, "three"}});
    TBound B(T);
    TTestDBDataController& C = B.C;
    EXPECT_EQ(C.GetRecordCount(), 3);
    EXPECT_EQ(C.Column(1), "one,two,three");
    EXPECT_EQ(C.GetItemValueTypeClass(0), IntegerType());
    // The item hands out the table's own field object, not a copy.
    EXPECT_EQ(C.GetItemDataSetField(1), T.Table.FieldByName("NAME"));
    // An edit made in the table.
    T.Table.First();
    T.Table.Edit();
    T.Table.FieldByName("NAME")->SetAsString("uno");
    T.Table.Post();
    EXPECT_EQ(C.Column(1), "uno,two,three");
    // An insert and a delete.
    T.Add(4, "four");
    EXPECT_EQ(C.Column(0), "1,2,3,4");
    // Deletes the first record, the one renamed above, so the others move up by one.
    T.Table.First();
    T.Table.Delete();
    EXPECT_EQ(C.Column(1), "two,three,four");
    // Closing drops the records (the memory table empties too); a table
    // opened again is read again.
    T.Table.Close();
    EXPECT_EQ(C.GetRecordCount(), 0);
    T.Table.Open();
    T.Add(9, "nine");
    EXPECT_EQ(C.Column(1), "nine");
}

// An item given its field on a bound, open controller shows that field's
// values at once, whether it is new or had another field before.
TEST(DBDataControllerTest, AFieldNameGivenOnAnOpenControllerLoadsItsValues) {
    TTestTable T({{1, "one"}, {2, "two"}});
    // Set up by hand, because the second column must be added while the controller is already
    // open.
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.SetDataSource(&T.Source);
    ASSERT_EQ(C.Column(0), "1,2");
    const Integer Added = C.AddColumn("NAME");
    EXPECT_EQ(C.Column(Added), "one,two");
    // Both columns now show NAME for a moment. The swap is finished below, which proves that a
    // shared field can be given up again.
    C.ChangeFieldName(0, "NAME");
    EXPECT_EQ(C.Column(0), "one,two");
    C.ChangeFieldName(Added, "IDX");
    EXPECT_EQ(C.Column(Added), "1,2");
    // The records stay although the column has no source, so there is one "?" for each of the two
    // rows.
    C.ChangeFieldName(Added, "NOSUCH");
    EXPECT_EQ(C.Column(Added), "?,?") << "a name matching no field shows nothing";
}

TEST(DBDataControllerTest, ItemsOfOneFieldShareOneDataField) {
    TTestTable T({{1, "a"}});
    TBound B(T);
    // Written in lower case on purpose: field names match without regard to case, so this is the
    // same field as item 1. The new item refers to the existing data field instead of getting one
    // of its own.
    const Integer Second = B.C.AddColumn("name");
    EXPECT_EQ(B.C.GetItemField(Second)->GetReferenceField(), B.C.GetItemField(1));
    EXPECT_EQ(B.C.GetValue(0, Second).AsString(), "a");
}

TEST(DBDataControllerTest, KeyNavigationMovesTheDataSetAndFollowsIt) {
    TTestTable T({{10, "a"}, {20, "b"}, {30, "c"}, {40, "d"}});
    TBound B(T, "IDX");
    TTestDBDataController& C = B.C;
    EXPECT_TRUE(C.IsKeyNavigation());
    // Sorting by NAME downwards makes row order the reverse of table order, so a mix-up of rows
    // and records would show.
    C.ChangeSorting(1, soDescending);
    EXPECT_EQ(C.Column(0), "40,30,20,10");
    // A row click locates the data set.
    C.ChangeFocusedRowIndex(1);
    EXPECT_EQ(T.CurrentIdx(), 30);
    C.ChangeFocusedRowIndex(3);
    EXPECT_EQ(T.CurrentIdx(), 10);
    // A data-set move moves the focus.
    T.Table.Next();
    EXPECT_EQ(T.CurrentIdx(), 20);
    EXPECT_EQ(C.GetFocusedRowIndex(), 2);
    // The last table record is 40, which the sort shows on row 0.
    T.Table.Last();
    EXPECT_EQ(C.GetFocusedRowIndex(), 0);
    // The controller's own navigation walks the rows and the data set.
    C.GotoNext();
    EXPECT_EQ(T.CurrentIdx(), 30);
    // The result is an index into the records as loaded, so key 20 gives 1 although it is shown on
    // row 2. A missing key gives -1.
    EXPECT_EQ(C.FindRecordIndexByKey(Variant(20)), 1);
    EXPECT_EQ(C.FindRecordIndexByKey(Variant(25)), -1);
    EXPECT_TRUE(C.LocateByKey(Variant(10)));
    EXPECT_EQ(T.CurrentIdx(), 10);
    // A key that does not exist makes LocateByKey return false.
    EXPECT_FALSE(C.LocateByKey(Variant(11)));
    // A key edited inside an update is found by its new value at once.
    C.BeginUpdate();
    ASSERT_TRUE(C.SetEditValue(0, Variant(11), 0));
    EXPECT_EQ(C.FindRecordIndexByKey(Variant(11)), 0);
    EXPECT_EQ(C.FindRecordIndexByKey(Variant(10)), -1);
    C.Post();
    C.EndUpdate();
    // After the post the record is found by its new key and still carries its name.
    EXPECT_EQ(C.GetValue(C.FindRecordIndexByKey(Variant(11)), 1).AsString(), "a");
}

TEST(DBDataControllerTest, KeyOfTwoFieldsNeedsAnArray) {
    TTestTable T({{1, "a"}, {1, "b"}, {2, "a"}});
    // Two names separated by a semicolon make one key of two fields.
    TBound B(T, "IDX;NAME");
    TTestDBDataController& C = B.C;
    ASSERT_NE(C.GetKeyField(), nullptr);
    EXPECT_EQ(C.GetKeyField()->GetFieldCount(), 2);
    // A single value cannot match a key of two parts, so the search fails without raising.
    EXPECT_EQ(C.FindRecordIndexByKey(Variant(1)), -1) << "not an array";
    // The values are given in the order of the key fields. IDX 1 occurs in records 0 and 1, and
    // "b" decides for record 1.
    EXPECT_EQ(C.FindRecordIndexByKey(VarArrayOf({Variant(1), Variant("b")})), 1);
    EXPECT_EQ(C.FindRecordIndexByKey(VarArrayOf({Variant(2), Variant("a")})), 2);
    C.ChangeFocusedRowIndex(1);
    // Focusing used both parts of the key: with IDX alone the cursor would stop at "a".
    EXPECT_EQ(T.Table.FieldByName("NAME")->GetAsString(), "b");
}

TEST(DBDataControllerTest, DataSetMovesFindTheirRecordByEveryKeyField) {
    // The records differ only in the second key field, so a locate that
    // left out any key field would land on the wrong record.
    TTestTable T({{1, "a"}, {1, "b"}, {2, "a"}, {2, "b"}});
    TBound B(T, "IDX;NAME");
    TTestDBDataController& C = B.C;
    C.ChangeSorting(1, soDescending);
    ASSERT_EQ(C.Column(1), "b,b,a,a");
    T.Table.First();
    // Visits the four records in table order and compares both fields. The last Next has nowhere
    // to go, and nothing is checked after it.
    for (int Step = 0; Step < 4; ++Step) {
        const Integer Focused = C.GetFocusedRecordIndex();
        ASSERT_GE(Focused, 0) << Step;
        EXPECT_EQ(C.GetValue(Focused, 0).AsInteger(), T.CurrentIdx()) << Step;
        EXPECT_EQ(C.GetValue(Focused, 1).AsString(), T.Table.FieldByName("NAME")->GetAsString()) << Step;
        T.Table.Next();
    }
}

// The first key lookups after a load walk the records, later ones use the
// key index: the focus follows the data set either way, over more moves
// than there are records, and a changed table is looked up afresh.
TEST(DBDataControllerTest, FocusFollowsTheDataSetBeforeAndAfterTheKeyIndexIsBuilt) {
    TTestTable T({{50, "a"}, {30, "b"}, {20, "c"}, {10, "d"}, {40, "e"}});
    TBound B(T, "IDX");
    TTestDBDataController& C = B.C;
    // Each round looks at five records, fifteen in all for five keys, which is enough to pass from
    // the first way of searching to the second. The rows are unsorted, so the record index equals
    // the place in the table: 4 down to 0.
    for (int Round = 0; Round < 3; ++Round) {
        T.Table.Last();
        for (Integer Step = 4; Step >= 0; --Step) {
            const Integer Focused = C.GetFocusedRecordIndex();
            ASSERT_EQ(Focused, Step) << Round;
            EXPECT_EQ(C.GetValue(Focused, 0).AsInteger(), T.CurrentIdx()) << Round << " " << Step;
            T.Table.Prior();
        }
    }
    // The new key must be found at once, even if an index was built from the five old ones.
    T.Add(70, "f");
    T.Table.Last();
    const Integer Focused = C.GetFocusedRecordIndex();
    ASSERT_GE(Focused, 0);
    EXPECT_EQ(C.GetValue(Focused, 0).AsInteger(), 70);
    T.Table.First();
    EXPECT_EQ(C.GetValue(C.GetFocusedRecordIndex(), 0).AsInteger(), 50);
}

TEST(DBDataControllerTest, WithoutKeysFocusingMovesByTheDifference) {
    // The keys could serve as such, but TBound is given none, so moves go by position.
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TBound B(T);
    TTestDBDataController& C = B.C;
    EXPECT_FALSE(C.IsKeyNavigation());
    // From the first record to row 2 is a move of +2, which lands on 3. Going back to row 0 is -2
    // and lands on 1.
    C.ChangeFocusedRowIndex(2);
    EXPECT_EQ(T.CurrentIdx(), 3);
    C.ChangeFocusedRowIndex(0);
    EXPECT_EQ(T.CurrentIdx(), 1);
    T.Table.Next();
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
}

TEST(DBDataControllerTest, EditingThroughTheController) {
    TTestTable T({{1, "a"}, {2, "b"}});
    TBound B(T, "IDX");
    TTestDBDataController& C = B.C;
    C.ChangeFocusedRowIndex(1);
    // Typing a value puts the data set itself into edit mode, so the table's state changes along
    // with the controller's.
    EXPECT_TRUE(C.SetEditValue(1, Variant("bee"), 0));
    EXPECT_EQ(T.Table.GetState(), dsEdit);
    // The mask leaves the two flags of interest; other bits of the state do not matter here.
    EXPECT_EQ(C.GetEditState() & (dceEdit | dceModified), dceEdit | dceModified);
    EXPECT_EQ(C.GetEditValue(1, 0).AsString(), "bee");
    EXPECT_EQ(C.GetValue(1, 1).AsString(), "bee") << "the edited record follows the data set";
    // Writes the value into the table and ends the edit. The focus must stay on row 1 although the
    // table reported a change.
    C.Post();
    EXPECT_EQ(T.Table.GetState(), dsBrowse);
    EXPECT_EQ(C.Column(1), "a,bee");
    EXPECT_EQ(C.GetFocusedRowIndex(), 1);
    // Cancel restores the data set's record.
    C.SetEditValue(1, Variant("x"), 1);
    C.Cancel();
    EXPECT_EQ(C.Column(1), "a,bee");
    EXPECT_FALSE(C.IsEditing());
}

TEST(DBDataControllerTest, TypingOnTheNewItemRowInsertsAndPosts) {
    TTestTable T({{1, "a"}});
    TBound B(T, "IDX");
    TTestDBDataController& C = B.C;
    C.SetNewItemRow(true);
    // The new-item row is shown first and then focused. No record exists for it yet, so its cells
    // read as Null.
    C.SetNewItemRowFocused(true);
    EXPECT_TRUE(VarIsNull(C.GetEditValue(1, 0)));
    // The first typed value starts an insert in the table. The later one goes into the same
    // pending record.
    EXPECT_TRUE(C.SetEditValue(0, Variant(7), 0));
    EXPECT_EQ(T.Table.GetState(), dsInsert);
    EXPECT_TRUE(C.GetNewItemRowFocused());
    EXPECT_EQ(C.GetRecordCount(), 1) << "the new record lives in the new-item row";
    EXPECT_TRUE(C.SetEditValue(1, Variant("new"), 0));
    C.Post();
    EXPECT_EQ(T.Table.GetState(), dsBrowse);
    // The table has the record only after Post.
    EXPECT_EQ(T.Table.GetRecordCount(), 2);
    // The data set inserts before its current record.
    EXPECT_EQ(C.Column(1), "new,a");
}

TEST(DBDataControllerTest, NavigatorDeleteOfTheFocusedRecord) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TBound B(T, "IDX");
    TTestDBDataController& C = B.C;
    // Focuses IDX 2 in the middle, so there is a record on either side of the deleted one.
    C.ChangeFocusedRowIndex(1);
    // The operation is offered because a record is focused and the table can be changed.
    EXPECT_TRUE(C.GetEditOperations() & dceopDelete);
    C.DeleteFocused();
    EXPECT_EQ(T.Table.GetRecordCount(), 2);
    EXPECT_EQ(C.Column(0), "1,3");
    EXPECT_GE(C.GetFocusedRowIndex(), 0);
    EXPECT_EQ(C.GetValue(C.GetFocusedRecordIndex(), 0).AsInteger(), T.CurrentIdx())
        << "the focus stays on the data set's record";
    // A delete made in the table directly (the navigator's button).
    T.Table.Last();
    T.Table.Delete();
    EXPECT_EQ(C.Column(0), "1");
    EXPECT_EQ(C.GetFocusedRowIndex(), 0);
}

TEST(DBDataControllerTest, DeletingAGroupRowDeletesItsRecords) {
    struct Case {
        const char* Keys;
    };
    // Run once with a key and once without, because records are then found in different ways while
    // the table shrinks.
    for (const char* Keys : {"IDX", ""}) {
        SCOPED_TRACE(Keys);
        TTestTable T({{1, "x"}, {2, "y"}, {3, "x"}, {4, "y"}, {5, "x"}});
        TBound B(T, Keys);
        TTestDBDataController& C = B.C;
        // Groups by NAME. The "x" group holds IDX 1, 3 and 5 and the "y" group 2 and 4; collapsed,
        // that makes two rows.
        C.ChangeGroupIndex(1, 0);
        ASSERT_EQ(C.GetRowCount(), 2);
        // Row 0 is the "x" group, so the delete applies to its three records and not to one.
        C.ChangeFocusedRowIndex(0);
        C.DeleteFocused();
        EXPECT_EQ(T.Table.GetRecordCount(), 2);
        // Removes the grouping, since Column walks the rows and would otherwise see group rows.
        C.ChangeGroupIndex(1, -1);
        EXPECT_EQ(C.Column(0), "2,4");
    }
}

TEST(DBDataControllerTest, PositionalDeleteOfTheLastRecords) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    TBound B(T);
    // Without keys the indexes are positions. They come unsorted and include the last record, so a
    // delete that did not allow for the shifting positions would hit the wrong records.
    B.C.GetProvider()->DeleteRecords({3, 1, 2});
    EXPECT_EQ(T.Table.GetRecordCount(), 1);
    EXPECT_EQ(B.C.Column(0), "1");
}

TEST(DBDataControllerTest, DataSetThatRefusesToEdit) {
    TTestTable T({{1, "a"}});
    TBound B(T, "IDX");
    TTestDBDataController& C = B.C;
    C.ChangeFocusedRowIndex(0);
    // Editing and deleting are refused quietly: no exception, no change of state and both
    // operations missing from the offered set.
    T.Table.SetReadOnly(true);
    EXPECT_FALSE(C.CanInitEditing(1));
    EXPECT_FALSE(C.SetEditValue(1, Variant("z"), 0));
    EXPECT_EQ(C.GetEditOperations() & (dceopEdit | dceopDelete), 0);
    C.DeleteFocused();
    EXPECT_EQ(T.Table.GetRecordCount(), 1);
    EXPECT_EQ(T.Table.GetState(), dsBrowse);
    T.Table.SetReadOnly(false);
    // An edit the data set raises on passes through and changes nothing.
    T.Table.BeforeEdit = [](TDataSet*) { throw EDatabaseError("refused"); };
    EXPECT_THROW(C.SetEditValue(1, Variant("z"), 0), EDatabaseError);
    EXPECT_EQ(T.Table.GetState(), dsBrowse);
    EXPECT_EQ(C.Column(1), "a");
}

TEST(DBDataControllerTest, ReloadingCancelsAPendingEdit) {
    TTestTable T({{1, "a"}});
    TBound B(T);
    // The edit is started in the table directly, so the controller has to notice and cancel an
    // edit it did not begin.
    T.Table.Edit();
    T.Table.FieldByName("NAME")->SetAsString("lost");
    B.C.ReloadData();
    EXPECT_EQ(T.Table.GetState(), dsBrowse);
    EXPECT_EQ(B.C.Column(1), "a");
}

TEST(DBDataControllerTest, ClosingDropsDefaultFieldsFirst) {
    TTestTable T({{1, "a"}});
    TBound B(T);
    // Default fields are made by the table when it opens and are freed when it closes.
    ASSERT_TRUE(T.Table.GetDefaultFields());
    T.Table.Close();
    // The controller must let go of its field pointers on closing, or they would point to freed
    // objects.
    EXPECT_EQ(B.C.GetItemDataSetField(0), nullptr);
    T.Table.Open();
    // The table made new fields on opening, and the item is bound to the new one by its name.
    EXPECT_EQ(B.C.GetItemDataSetField(0), T.Table.FieldByName("IDX"));
}

TEST(DBDataControllerTest, GridModeBufferCount) {
    std::vector<std::pair<int, const char*>> Rows;
    // 250 rows are more than the window used below, so the window and the table can be told apart.
    for (int I = 0; I < 250; ++I)
        Rows.push_back({I, "r"});
    TTestTable T(Rows);
    TBound B(T, "IDX");
    TTestDBDataController& C = B.C;
    // A negative count is stored as 0. With 0 the data link uses its default of 100 records, as
    // checked below.
    C.GetDataModeController()->SetGridModeBufferCount(-5);
    EXPECT_EQ(C.GetDataModeController()->GetGridModeBufferCount(), 0);
    C.GetDataModeController()->SetGridMode(true);
    ASSERT_TRUE(C.IsGridMode());
    // Key fields are set, but in grid mode records are not located by key.
    EXPECT_FALSE(C.IsKeyNavigation());
    EXPECT_EQ(C.GetDBProvider()->GetDataLink()->GetBufferCount(), 100);
    EXPECT_EQ(C.GetRecordCount(), 100) << "the window, not the table";
    EXPECT_EQ(C.GetValue(0, 0).AsInteger(), 0);
    EXPECT_EQ(C.GetValue(99, 0).AsInteger(), 99);
    // Scrolling by +1 moves the data set one row past the window's bottom.
    C.ChangeFocusedRowIndex(0);
    // The window held 0 to 99. One step down moves the cursor to 100, the window becomes 1 to 100,
    // and its first record is now 1.
    C.GetProvider()->Scroll(1);
    EXPECT_EQ(T.CurrentIdx(), 100);
    EXPECT_EQ(C.GetValue(0, 0).AsInteger(), 1);
    C.GetDataModeController()->SetGridModeBufferCount(10);
    EXPECT_EQ(C.GetRecordCount(), 10);
    // Leaving grid mode loads the whole table again.
    C.GetDataModeController()->SetGridMode(false);
    EXPECT_EQ(C.GetRecordCount(), 250);
}

TEST(DBDataControllerTest, GridModeVisitsEveryRecordOfTheDataSet) {
    std::vector<std::pair<int, const char*>> Rows;
    for (int I = 0; I < 12; ++I)
        Rows.push_back({I, "r"});
    TTestTable T(Rows);
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.GetDataModeController()->SetGridMode(true);
    // The window of 4 is set before binding. The 12 records then need three windows, so the walk
    // has to scroll.
    C.GetDataModeController()->SetGridModeBufferCount(4);
    C.SetDataSource(&T.Source);
    ASSERT_EQ(C.GetRecordCount(), 4);
    std::string Seen;
    // Reads the value inside the callback, since the record index is valid for the window of that
    // moment.
    C.ForEachRow(false, [&](Integer, const TcxRowInfo& Info) {
        Seen += VarToStr(C.GetValue(Info.RecordIndex, 0)) + ",";
    });
    EXPECT_EQ(Seen, "0,1,2,3,4,5,6,7,8,9,10,11,");
    Seen.clear();
    // With true the selected rows alone are visited. The full walk ended on the last record and
    // left the focus there, hence 11.
    C.ForEachRow(true,
                 [&](Integer, const TcxRowInfo& Info) { Seen += VarToStr(C.GetValue(Info.RecordIndex, 0)); });
    EXPECT_EQ(Seen, "11") << "single selection: the focused row";
}

TEST(DBDataControllerTest, SummaryItemsByFieldNameFollowTheTable) {
    TTestTable T({{1, "one"}, {2, "two"}, {4, "three"}});
    TTestDBDataController C;
    C.AddColumn("NAME");
    C.SetDataSource(&T.Source);
    TcxDataSummaryItem* S = C.GetSummary()->GetFooterSummaryItems()->Add();
    // A data-set controller creates summary items that can be linked by field name, which the
    // casts below depend on.
    ASSERT_NE(dynamic_cast<TcxDBDataSummaryItem*>(S), nullptr);
    S->SetKind(skSum);
    // IDX has no column here, so the controller must load the field for the summary alone. The sum
    // is 1 + 2 + 4 = 7.
    static_cast<TcxDBDataSummaryItem*>(S)->SetFieldName("IDX");
    EXPECT_EQ(C.GetSummary()->GetFooterSummaryText(0), "7.00") << "a field no item shows";
    // The new record is loaded with its IDX although no item shows it: 7 + 8 = 15.
    T.Add(8, "eight");
    EXPECT_EQ(C.GetSummary()->GetFooterSummaryText(0), "15.00");
    // An empty name unlinks the field, and a sum without a field gives no text.
    static_cast<TcxDBDataSummaryItem*>(S)->SetFieldName("");
    EXPECT_EQ(S->GetDataField(), nullptr);
    EXPECT_EQ(C.GetSummary()->GetFooterSummaryText(0), "");
}

TEST(DBDataControllerTest, GridModeFooterSummariesStayEmpty) {
    TTestTable T({{1, "one"}, {2, "two"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.GetDataModeController()->SetGridMode(true);
    C.SetDataSource(&T.Source);
    ASSERT_TRUE(C.IsGridMode());
    TcxDataSummaryItem* S = C.GetSummary()->GetFooterSummaryItems()->Add();
    // Linked to the column that is shown, so the empty text below is due to grid mode and not to a
    // missing field.
    S->SetItemLink(C.GetItem(0));
    S->SetKind(skSum);
    EXPECT_EQ(C.GetSummary()->GetFooterSummaryText(0), "") << "only a window of records is held";
    // All records are held again, so the sum appears: 1 + 2 = 3.
    C.GetDataModeController()->SetGridMode(false);
    EXPECT_EQ(C.GetSummary()->GetFooterSummaryText(0), "3.00");
}

TEST(DBDataControllerTest, ModeControllerPublishesItsSettingsButNotTheSwitches) {
    TTestDBDataController C;
    TcxDBDataModeController* M = C.GetDataModeController();
    std::vector<std::string> Names;
    // Lists the published properties in alphabetical order, with the events after the plain
    // properties. Properties that merely switch things at run time must not appear.
    for (PPropInfo Info : GetPropList(M->ClassType(), tkAny, false))
        Names.push_back(std::string(Info->Name));
    EXPECT_EQ(Names, (std::vector<std::string>{"DetailInSQLMode", "GridMode", "GridModeBufferCount",
                                               "SmartRefresh", "SyncMode", "OnDetailFirst",
                                               "OnDetailIsCurrentQuery"}));
    // The defaults, which the writer leaves out.
    const std::pair<const char*, Integer> Defaults[] = {
        {"DetailInSQLMode", 0}, {"GridMode", 0}, {"GridModeBufferCount", 0}, {"SmartRefresh", 0}, {"SyncMode", 1}};
    // The declared default and the value of a new object must agree. If they differed, a stored
    // form would leave out a value that a reader could not restore.
    for (auto [Name, Default] : Defaults) {
        EXPECT_EQ(GetPropInfo(M, Name)->Default, Default) << Name;
        EXPECT_EQ(GetOrdProp(M, Name), Default) << Name;
    }
    // Goes through the published setter, so the getter has to see the change.
    SetOrdProp(M, "SyncMode", 0);
    EXPECT_FALSE(M->GetSyncMode());
    SetOrdProp(M, "GridModeBufferCount", 20);
    EXPECT_EQ(M->GetGridModeBufferCount(), 20);
}

TEST(DBDataControllerTest, InPlaceEditingNeedsSyncModeOnAnOpenDataSet) {
    TTestTable T({{1, "a"}, {2, "b"}});
    TBound B(T);
    TTestDBDataController& C = B.C;
    EXPECT_TRUE(C.GetEditOperations() & dceopItemEdit);
    // Without sync the table's cursor stays behind when the focus moves, so an edit would go to
    // the wrong record.
    C.GetDataModeController()->SetSyncMode(false);
    EXPECT_FALSE(C.GetEditOperations() & dceopItemEdit) << "the data set does not follow the focus";
    EXPECT_FALSE(C.GetEditOperations() & dceopEdit) << "nor may the record be edited";
    // With no open table there is no cursor that could stand on another record, so the operation
    // is offered again even without sync.
    T.Table.Close();
    EXPECT_TRUE(C.GetEditOperations() & dceopItemEdit) << "no open data set";
}

TEST(DBDataControllerTest, ShowingTheNewItemRowIsADataChange) {
    TTestTable T({{1, "a"}, {2, "b"}});
    TBound B(T);
    TTestDBDataController& C = B.C;
    C.ChangeFocusedRowIndex(1);
    C.SetEditValue(1, Variant("x"), 0);
    ASSERT_TRUE(C.IsEditing());
    // Empties the log after the edit, so a data report found later comes from showing the new-item
    // row.
    C.Recorder.TakeLog();
    C.SetNewItemRow(true);
    EXPECT_FALSE(C.IsEditing()) << "the pending edit is cancelled";
    EXPECT_EQ(C.Column(1), "a,b");
    // Looks for the beginning of a data report and leaves its kind and indexes open.
    EXPECT_NE(C.Recorder.TakeLog().find("data("), std::string::npos);
}

TEST(DBDataControllerTest, PositionalDeletesTakeAnyOrderAndRepeats) {
    // Record positions to delete, starting at 0, and the IDX values that must be left.
    struct Case {
        std::vector<Integer> Records;
        const char* Left;
    } Cases[] = {
        {{2, 0, 2}, "2,4,5"},
        {{4, 4, 3}, "1,2,3"},
        {{0, 4, 2, 0}, "2,4"},
        {{1}, "1,3,4,5"},
    };
    for (const Case& K : Cases) {
        TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}});
        TBound B(T);
        B.C.GetProvider()->DeleteRecords(K.Records);
        EXPECT_EQ(B.C.Column(0), K.Left);
    }
}

TEST(DBDataControllerTest, LookupsGroupByTheirKeyValues) {
    TLookupTables L;
    TTestDBDataController C;
    C.AddColumn("L");
    C.AddColumn("L2");
    C.SetDataSource(&L.Source);
    // Record 1 has N = 2. The value to group by is that key and not the text "two" it shows.
    EXPECT_EQ(VarToStr(C.GetGroupingValue(1, C.GetItemField(0))), "2");
    // Record 2 has N = 2 and Key Two = 2, so a lookup on two fields gives an array of both.
    const Variant Pair = C.GetGroupingValue(2, C.GetItemField(1));
    ASSERT_TRUE(VarIsArray(Pair));
    // The lower bound is read from the array instead of being assumed. A difference of 1 to the
    // upper bound means two elements.
    const Integer Low = VarArrayLowBound(Pair, 1);
    EXPECT_EQ(VarArrayHighBound(Pair, 1) - Low, 1);
    EXPECT_EQ(VarToStr(Pair[Low]), "2");
    EXPECT_EQ(VarToStr(Pair[Low + 1]), "2");
    // Grouped by the single key: two groups, N = 1 and N = 2.
    TcxDataGroups& Groups = C.GetDataControllerInfo()->GetDataGroups();
    // N is 1, 2, 2 over the three rows, so two groups come out.
    C.ChangeGroupIndex(0, 0);
    EXPECT_EQ(Groups.GetCount(), 2);
    // Grouped by both keys: every row its own group.
    C.ChangeGroupIndex(0, -1);
    C.ChangeGroupIndex(1, 0);
    EXPECT_EQ(Groups.GetCount(), 3);
    C.SetDataSource(nullptr);
}

TEST(DBDataControllerTest, LookupsStayBoundAcrossAReload) {
    TLookupTables L;
    TTestDBDataController C;
    C.AddColumn("L");
    C.AddColumn("L2");
    C.SetDataSource(&L.Source);
    // The Post makes the bound controller read the table again. The fourth record has the keys
    // (1,1), so both lookups give "one".
    L.Table.Append();
    L.Table.FieldByName("N")->SetAsInteger(1);
    L.Table.FieldByName("Key Two")->SetAsInteger(1);
    L.Table.Post();
    ASSERT_EQ(C.GetRecordCount(), 4);
    EXPECT_EQ(C.Column(0), "one,two,two,one");
    EXPECT_EQ(C.Column(1), "one,two,deux,one");
    // The same checks as before a reload: the lookups must still know their key fields afterwards.
    EXPECT_EQ(VarToStr(C.GetGroupingValue(1, C.GetItemField(0))), "2");
    const Variant Pair = C.GetGroupingValue(2, C.GetItemField(1));
    ASSERT_TRUE(VarIsArray(Pair));
    const Integer Low = VarArrayLowBound(Pair, 1);
    EXPECT_EQ(VarArrayHighBound(Pair, 1) - Low, 1);
    EXPECT_EQ(VarToStr(Pair[Low]), "2");
    EXPECT_EQ(VarToStr(Pair[Low + 1]), "2");
    C.SetDataSource(nullptr);
}

namespace {

// Counts the searches of the whole table.
class TCountingTable : public TkbmMemTable {
public:
    bool Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) override {
        ++Locates;
        return TkbmMemTable::Locate(KeyFields, KeyValues, Options);
    }
    int Locates = 0;
};

} // namespace

// Focusing a row moves the data set to that row's key; while the table keeps
// the order it was loaded in, that takes no search of the whole table.
TEST(DBDataControllerTest, FocusingARowFindsItsKeyWithoutSearchingInLoadedOrder) {
    // The two flags describe when record positions from the load can no longer be used directly.
    struct TCase {
        const char* Name;
        bool InsertAtTop;  // a record put before the others after loading
        bool Filtered;     // a filtered table has no record numbers to go by
    };
    const TCase Cases[] = {{"loaded order", false, false},
                           {"a record inserted at the top", true, false},
                           {"filtered", false, true}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TCountingTable Table;
        Table.GetFieldDefs()->Add("IDX", ftInteger);
        Table.GetFieldDefs()->Add("NAME", ftString, 20);
        Table.Open();
        for (int I = 1; I <= 6; ++I) {
            Table.Append();
            Table.FieldByName("IDX")->SetAsInteger(I * 10);
            Table.FieldByName("NAME")->SetAsString(AnsiString("n") + IntToStr(I));
            Table.Post();
        }
        if (K.Filtered) {
            // Leaves out IDX 30, so five of the six records are visible.
            Table.SetOnFilterRecord([](TDataSet* DS, bool& Accept) {
                Accept = DS->FieldByName("IDX")->GetAsInteger() != 30;
            });
            Table.SetFiltered(true);
        }
        Table.First();
        TDataSource Source;
        Source.SetDataSet(&Table);
        TTestDBDataController C;
        C.AddColumn("IDX");
        C.AddColumn("NAME");
        C.SetKeyFieldNames("IDX");
        C.SetDataSource(&Source);
        // Done after binding, so the loaded order and the table have to be matched again.
        if (K.InsertAtTop) {
            Table.First();
            Table.Insert();
            Table.FieldByName("IDX")->SetAsInteger(5);
            Table.FieldByName("NAME")->SetAsString("top");
            Table.Post();
        }
        // Loading and inserting may have searched. From here on just the focus moves count.
        Table.Locates = 0;
        // Down row by row, then jumps both ways.
        std::vector<Integer> Rows;
        // Six rows give the sequence 0 to 5, then 0, 5 and 1: steps to the next row and long jumps
        // in both directions.
        for (Integer R = 0; R < C.GetRowCount(); ++R) Rows.push_back(R);
        Rows.push_back(0);
        Rows.push_back(C.GetRowCount() - 1);
        Rows.push_back(1);
        for (Integer R : Rows) {
            C.ChangeFocusedRowIndex(R);
            ASSERT_EQ(C.GetFocusedRowIndex(), R);
            // The key is read from the row that is focused and compared with where the cursor
            // really stands.
            const Variant Key = C.GetValue(C.GetRowInfo(R).RecordIndex, 0);
            EXPECT_EQ(Table.FieldByName("IDX")->GetAsInteger(), Key.AsInteger()) << "row " << R;
        }
        // The other two cases may fall back to a search. They must land on the right record, but
        // their count is not checked.
        if (!K.Filtered && !K.InsertAtTop) {
            EXPECT_EQ(Table.Locates, 0);
        }
    }
}

// A load reads every record in the data set's order, from a table that is
// walked in place as from one whose cursor must move (scroll events), and
// leaves the data set on its record: keyed or not, the focus is there too.
TEST(DBDataControllerTest, ALoadReadsEveryRecordAndLeavesTheDataSetWhereItWas) {
    // Names is what the rows must show in order. Current has to pass the filter of its case, since
    // the table is moved until it stands there.
    struct TCase {
        const char* Name;
        const char* Keys;
        const char* IndexFields;
        bool OddOnly;
        bool ScrollEvent;
        std::string Names;
        int Current; // the IDX the data set stands on
    };
    // The table holds IDX 5, 3, 1, 4, 2, so loaded order, key order and "last" can be told apart.
    // With the odd filter e, c and a remain, and with the index on NAME as well they come as a, c,
    // e.
    const TCase Cases[] = {
        {"keyed", "IDX", "", false, false, "e,c,a,d,b", 1},
        {"unkeyed", "", "", false, false, "e,c,a,d,b", 1},
        {"unkeyed at the last", "", "", false, false, "e,c,a,d,b", 2},
        {"by name", "", "NAME", false, false, "a,b,c,d,e", 4},
        {"filtered", "IDX", "", true, false, "e,c,a", 3},
        {"filtered, unkeyed", "", "", true, false, "e,c,a", 1},
        {"scroll event", "", "", false, true, "e,c,a,d,b", 1},
        {"scroll event, keyed", "IDX", "NAME", true, true, "a,c,e", 5},
        {"by name, scroll event", "", "NAME", false, true, "a,b,c,d,e", 4},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestTable T({{5, "e"}, {3, "c"}, {1, "a"}, {4, "d"}, {2, "b"}});
        // An empty string keeps the order in which the rows were added.
        T.Table.SetIndexFieldNames(C.IndexFields);
        if (C.OddOnly) {
            T.Table.SetOnFilterRecord(
                [](TDataSet* DS, bool& Accept) { Accept = DS->FieldByName("IDX")->GetAsInteger() % 2; });
            T.Table.SetFiltered(true);
        }
        std::vector<int> Scrolled;
        // The event notes where the cursor goes. A table that has it must be loaded by moving the
        // cursor.
        if (C.ScrollEvent)
            T.Table.AfterScroll = [&Scrolled](TDataSet* DS) {
                Scrolled.push_back(DS->FieldByName("IDX")->GetAsInteger());
            };
        T.Table.First();
        // Puts the cursor on the wanted record before binding. The loop relies on that record
        // being visible.
        while (T.CurrentIdx() != C.Current)
            T.Table.Next();
        // Forgets the moves made just now, so what follows is due to the load.
        Scrolled.clear();
        TBound B(T, C.Keys);
        TTestDBDataController& Controller = B.C;
        EXPECT_EQ(Controller.Column(1), C.Names);
        EXPECT_EQ(T.CurrentIdx(), C.Current);
        const Integer Focused = Controller.GetFocusedRecordIndex();
        ASSERT_GE(Focused, 0);
        EXPECT_EQ(Controller.GetValue(Focused, 0).AsInteger(), C.Current);
        if (C.ScrollEvent) {
            // The cursor went over every record.
            for (Integer R = 0; R < Controller.GetRecordCount(); ++R) {
                // Each loaded record's IDX must be among those the cursor visited. How often and
                // in which order does not matter.
                const int Idx = Controller.GetValue(R, 0).AsInteger();
                EXPECT_NE(std::find(Scrolled.begin(), Scrolled.end(), Idx), Scrolled.end()) << Idx;
            }
        }
        // A reload after a change reads the change (the new name keeps the
        // record's place in every order).
        const AnsiString Renamed = T.Table.FieldByName("NAME")->GetAsString() + "x";
        // An "x" is appended to the current name: "a" becomes "ax", which still sorts before "b".
        T.Table.Edit();
        T.Table.FieldByName("NAME")->SetAsString(Renamed);
        T.Table.Post();
        EXPECT_EQ(T.CurrentIdx(), C.Current) << "after the post";
        // Reads everything again. Both the cursor and the focus must be back on the renamed
        // record.
        Controller.ReloadData();
        EXPECT_EQ(T.CurrentIdx(), C.Current);
        EXPECT_EQ(Controller.GetValue(Controller.GetFocusedRecordIndex(), 1).AsString(), Renamed);
    }
}

// The texts a load reads (a long one among them, and a Null) live together
// in the controller's storage and read, sort, filter and follow the table's
// edits, inserts and deletes as any text does; closing the table gives
// their room back.
TEST(DBDataControllerTest, TheTextsOfALoadReadSortFilterAndFollowTheTable) {
    // 19 characters, one less than the field's width of 20.
    const char* Long = "a name of nineteen.";
    // Change acts on the bound controller or on its table, and Names is what the NAME column must
    // show afterwards.
    struct TCase {
        const char* Name;
        std::function<void(TTestTable&, TTestDBDataController&)> Change;
        std::string Names;
    };
    // Null sorts below every text, so it comes first upwards and last downwards. The pattern "%i%"
    // keeps the two names with an "i" in them, "nineteen" and "fig", and drops the Null.
    const TCase Cases[] = {
        {"as loaded", [](TTestTable&, TTestDBDataController&) {}, "pear,a name of nineteen.,fig,?"},
        {"sorted", [](TTestTable&, TTestDBDataController& C) { C.ChangeSorting(1, soAscending); },
         "?,a name of nineteen.,fig,pear"},
        {"sorted down", [](TTestTable&, TTestDBDataController& C) { C.ChangeSorting(1, soDescending); },
         "pear,fig,a name of nineteen.,?"},
        {"filtered",
         [](TTestTable&, TTestDBDataController& C) {
             // The two null-or-text arguments around the link and value are the parent list, left
             // out here, and the text to display.
             C.GetFilter()->AddItem(nullptr, C.GetItem(1), foLike, Variant("%i%"), "%i%");
             C.GetFilter()->SetActive(true);
         },
         "a name of nineteen.,fig"},
        {"renamed in the table",
         [](TTestTable& T, TTestDBDataController&) {
             // The first edit replaces a short text by one of 19 characters, and the second
             // replaces a Null. Both have to find room although the load is over.
             T.Table.Locate("IDX", Variant(3), {});
             T.Table.Edit();
             T.Table.FieldByName("NAME")->SetAsString("a fig of twenty ch.");
             T.Table.Post();
             T.Table.Locate("IDX", Variant(4), {});
             T.Table.Edit();
             T.Table.FieldByName("NAME")->SetAsString("plum");
             T.Table.Post();
         },
         "pear,a name of nineteen.,a fig of twenty ch.,plum"},
        {"inserted and deleted",
         [](TTestTable& T, TTestDBDataController&) {
             // The new record goes to the end, then the first one, "pear", is deleted from the
             // table.
             T.Add(5, "kiwi");
             T.Table.First();
             T.Table.Delete();
         },
         "a name of nineteen.,fig,?,kiwi"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestTable T({{1, "pear"}, {2, Long}, {3, "fig"}});
        // NAME is not assigned, so the fourth record holds a Null text.
        T.Table.Append();
        T.Table.FieldByName("IDX")->SetAsInteger(4);
        T.Table.Post();
        T.Table.First();
        TBound B(T);
        TTestDBDataController& Controller = B.C;
        // Shows that the load really used the shared room; otherwise the check for 0 after closing
        // would prove nothing.
        ASSERT_GT(Controller.GetDataStorage()->GetTextRoom().GetBlockCount(), 0u);
        C.Change(T, Controller);
        EXPECT_EQ(Controller.Column(1), C.Names);
        T.Table.Close();
        EXPECT_EQ(Controller.GetRecordCount(), 0);
        // Later edits, inserts and deletes must not keep any block alive once the records are
        // gone.
        EXPECT_EQ(Controller.GetDataStorage()->GetTextRoom().GetBlockCount(), 0u);
    }
}

namespace {

// A memory table of every field kind a load reads without a variant (an
// integer, a text, a float, a Boolean), a Null in each column somewhere.
struct TKindsTable {
    TKindsTable() {
        TFieldDefs* F = Table.GetFieldDefs();
        F->Add("IDX", ftInteger);
        F->Add("NAME", ftString, 20);
        F->Add("COUNT", ftInteger);
        F->Add("WEIGHT", ftFloat);
        F->Add("CHECKED", ftBoolean);
        Table.Open();
        // IDX, NAME, COUNT, WEIGHT, CHECKED; Null where empty.
        const std::vector<std::vector<Variant>> Rows = {
            {Variant(1), Variant("pear"), Variant(-2147483647 - 1), Variant(0.1), Variant(true)},
            {Variant(2), Null(), Variant(7), Variant(-1.5e300), Variant(false)},
            {Variant(3), Variant("a name of nineteen."), Null(), Variant(2.5), Null()},
            {Variant(4), Variant("fig"), Variant(2147483647), Null(), Variant(true)},
        };
        for (const auto& Row : Rows)
            Add(Row);
        Table.First();
        Source.SetDataSet(&Table);
    }
    // The values are taken in the order of the field definitions. A Null is skipped, so its field
    // stays unassigned in the new record.
    void Add(const std::vector<Variant>& Row) {
        Table.Append();
        for (std::size_t I = 0; I < Row.size(); ++I)
            if (!VarIsNull(Row[I])) Table.GetField(static_cast<Integer>(I))->SetValue(Row[I]);
        Table.Post();
    }
    TkbmMemTable Table;
    TDataSource Source;
};

// The values of every column of the rows shown, one row a line, "?" for Null.
std::string Rows(TTestDBDataController& C) {
    // Walks rows and not records, so sorting and filtering show in the result. Values are
    // separated by a space and each row ends with ";", as in "2 plum 7 ? False;".
    std::string S;
    for (Integer R = 0; R < C.GetRowCount(); ++R) {
        for (Integer I = 0; I < C.GetItemCount(); ++I) {
            const Variant V = C.GetValue(C.GetRowInfo(R).RecordIndex, I);
            S += I ? " " : "";
            S += VarIsNull(V) ? std::string("?") : std::string(VarToStr(V));
        }
        S += ";";
    }
    return S;
}

} // namespace

// A load of a whole table reads every kind of value exactly, Nulls as
// Nulls (the table's count known beforehand, or not under a filter), and
// the records then sort, filter and follow the table's edits, inserts and
// deletes.
TEST(DBDataControllerTest, ABulkLoadReadsEveryKindOfValueExactly) {
    // What a load without any change must show. The sorted and filtered cases use the same row
    // texts in another order or number.
    const std::string Loaded = "1 pear -2147483648 0.1 True;2 ? 7 -1.5E300 False;"
                               "3 a name of nineteen. ? 2.5 ?;4 fig 2147483647 ? True;";
    struct TCase {
        const char* Name;
        bool Filtered;
        std::function<void(TKindsTable&, TTestDBDataController&)> Change;
        std::string Rows;
    };
    // By weight the order is record 4 with Null first, then -1.5e300, 0.1 and 2.5. The filter on
    // the Boolean keeps records 1 and 4, and the Null in record 3 does not count as true. The
    // table filter keeps the even IDX values 2 and 4.
    const TCase Cases[] = {
        {"as loaded", false, [](TKindsTable&, TTestDBDataController&) {}, Loaded},
        {"sorted by weight", false,
         [](TKindsTable&, TTestDBDataController& C) { C.ChangeSorting(3, soAscending); },
         "4 fig 2147483647 ? True;2 ? 7 -1.5E300 False;1 pear -2147483648 0.1 True;"
         "3 a name of nineteen. ? 2.5 ?;"},
        {"filtered on the Boolean", false,
         [](TKindsTable&, TTestDBDataController& C) {
             C.GetFilter()->AddItem(nullptr, C.GetItem(4), foEqual, Variant(true), "True");
             C.GetFilter()->SetActive(true);
         },
         "1 pear -2147483648 0.1 True;4 fig 2147483647 ? True;"},
        {"edited, inserted and deleted in the table", false,
         [](TKindsTable& T, TTestDBDataController&) {
             T.Table.Locate("IDX", Variant(2), {});
             T.Table.Edit();
             T.Table.FieldByName("NAME")->SetAsString("plum");
             // Sets the field back to Null, the opposite of the other edits, so a number must
             // vanish from the record.
             T.Table.FieldByName("WEIGHT")->Clear();
             T.Table.Post();
             T.Add({Variant(5), Variant("kiwi"), Variant(0), Variant(-0.25), Variant(false)});
             T.Table.Locate("IDX", Variant(1), {});
             T.Table.Delete();
         },
         "2 plum 7 ? False;3 a name of nineteen. ? 2.5 ?;4 fig 2147483647 ? True;5 kiwi 0 -0.25 False;"},
        {"loaded under a table filter", true, [](TKindsTable&, TTestDBDataController&) {},
         "2 ? 7 -1.5E300 False;4 fig 2147483647 ? True;"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TKindsTable T;
        if (C.Filtered) {
            T.Table.SetOnFilterRecord(
                [](TDataSet* DS, bool& Accept) { Accept = DS->FieldByName("IDX")->GetAsInteger() % 2 == 0; });
            T.Table.SetFiltered(true);
            // The cursor may stand on a record that the filter hides, so it is moved to the first
            // visible one.
            T.Table.First();
        }
        TTestDBDataController Controller;
        for (const char* Field : {"IDX", "NAME", "COUNT", "WEIGHT", "CHECKED"})
            Controller.AddColumn(Field);
        Controller.SetKeyFieldNames("IDX");
        Controller.SetDataSource(&T.Source);
        const TcxRecordBufferPool& Pool = Controller.GetDataStorage()->GetRecordBufferPool();
        // One buffer per record: a load must not leave spare buffers in use, for example when the
        // number of records was not known beforehand.
        EXPECT_EQ(Pool.GetLiveCount(), static_cast<std::size_t>(Controller.GetRecordCount()));
        // The float and the extreme integers come back bit for bit.
        if (!C.Filtered) {
            // Compared for equality on purpose. Going through a text or a narrower type would
            // change the last bits.
            EXPECT_EQ(Controller.GetValue(0, 3).AsDouble(), 0.1);
            EXPECT_EQ(Controller.GetValue(1, 3).AsDouble(), -1.5e300);
            EXPECT_EQ(Controller.GetValue(0, 2).AsInteger(), -2147483647 - 1);
        }
        C.Change(T, Controller);
        EXPECT_EQ(Rows(Controller), C.Rows);
    }
}

// The number a value reader gives for a definition takes a later read
// straight to that definition's field; given with another definition, or
// a number the reader never gave, the read finds the definition's field.
TEST(DBDataControllerTest, AReadersSourceNumberReadsItsOwnDefinitionsField) {
    TTestTable T({{7, "seven"}});
    TBound B(T);
    TTestDBDataController& C = B.C;
    // The caller owns the reader that the provider creates.
    std::unique_ptr<TcxValueDefReader> Reader(C.GetProvider()->CreateValueDefReader());
    TcxValueDef* Idx = C.GetItemField(0)->GetValueDef();
    TcxValueDef* Name = C.GetItemField(1)->GetValueDef();
    // The numbers come from the reader itself. They must not be negative and must differ, as the
    // two definitions have different fields.
    const Integer IdxSource = Reader->CellSourceOf(Idx);
    const Integer NameSource = Reader->CellSourceOf(Name);
    ASSERT_GE(IdxSource, 0);
    ASSERT_GE(NameSource, 0);
    EXPECT_NE(IdxSource, NameSource);
    struct TCase {
        const char* Name;
        Integer Source;
        TcxValueDef* Def;
        std::string Value;
    };
    // The last two cases pass a number that does not belong to the definition. The definition
    // decides, so NAME is read although the number is that of IDX, and 99 is ignored.
    const TCase Cases[] = {
        {"its own number", NameSource, Name, "seven"},
        {"the integer by its own", IdxSource, Idx, "7"},
        {"another definition's number", IdxSource, Name, "seven"},
        {"no such number", 99, Idx, "7"},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        // A fresh record for each case, so a value left by an earlier case cannot pass for the
        // result.
        const Integer R = C.GetDataStorage()->AppendRecord();
        Byte* Cell = const_cast<Byte*>(C.GetDataStorage()->GetRecordBuffer(R));
        // A new record may have no buffer yet. Storing a Null makes one, after which the pointer
        // is fetched again.
        if (!Cell) {
            C.GetDataStorage()->SetValue(R, K.Def, Null());
            Cell = const_cast<Byte*>(C.GetDataStorage()->GetRecordBuffer(R));
        }
        ASSERT_NE(Cell, nullptr);
        // The cell of a definition starts at its offset within the record's buffer.
        ASSERT_TRUE(Reader->ReadCellFrom(K.Source, K.Def, Cell + K.Def->GetOffset()));
        EXPECT_EQ(VarToStr(C.GetDataStorage()->GetValue(R, K.Def)), K.Value);
    }
}

namespace {

// A memory table of every kind of field, each Null in some record; with
// ABlocks its longer texts are kept in blocks of their own.
struct TEveryKindTable {
    // ABlocks has to take effect before the table opens, so the setting is made between the
    // definitions and Open.
    explicit TEveryKindTable(bool ABlocks) {
        TFieldDefs* F = Table.GetFieldDefs();
        F->Add("IDX", ftInteger);
        F->Add("NAME", ftString, 20);
        F->Add("FIXED", ftFixedChar, 6);
        F->Add("COUNT", ftInteger);
        F->Add("SMALL", ftSmallint);
        F->Add("WEIGHT", ftFloat);
        F->Add("CHECKED", ftBoolean);
        F->Add("DAY", ftDate);
        F->Add("MONEY", ftCurrency);
        F->Add("BIG", ftLargeint);
        if (ABlocks) Table.SetPerformance(mtpfBalanced);
        Table.Open();
        // Record 1 has the smallest integers and a leap day, record 2 mostly Nulls, record 3 texts
        // that fill their fields and the largest small integer, and record 4 zeros and empty
        // texts. The last must stay different from Null.
        const std::vector<std::vector<Variant>> Rows = {
            {Variant(1), Variant("pear"), Variant("ab"), Variant(-2147483647 - 1), Variant(-32768),
             Variant(0.1), Variant(true), Variant(EncodeDate(2024, 2, 29)), Variant(12.5),
             Variant(Int64(1) << 40)},
            {Variant(2), Null(), Null(), Variant(7), Null(), Variant(-1.5e300), Variant(false), Null(),
             Variant(-0.0001), Null()},
            {Variant(3), Variant("twenty characters!!!"), Variant("abcdef"), Null(), Variant(32767), Null(),
             Null(), Variant(EncodeDate(1899, 12, 30)), Null(), Variant(Int64(-1))},
            {Variant(4), Variant(""), Variant(""), Variant(0), Variant(0), Variant(0.0), Variant(true),
             Null(), Variant(0.0), Variant(Int64(0))},
        };
        for (const auto& Row : Rows) {
            Table.Append();
            // The position in the row selects the field, so the values must follow the order of
            // the definitions above.
            for (std::size_t I = 0; I < Row.size(); ++I)
                if (!VarIsNull(Row[I])) Table.GetField(static_cast<Integer>(I))->SetValue(Row[I]);
            Table.Post();
        }
        Table.First();
        Source.SetDataSet(&Table);
    }
    TkbmMemTable Table;
    TDataSource Source;
};

// The same order as the definitions in TEveryKindTable. Tests add the columns in this order, so
// the item index can be used to look up the name.
const char* const EveryKind[] = {"IDX",    "NAME",    "FIXED", "COUNT", "SMALL",
                                 "WEIGHT", "CHECKED", "DAY",   "MONEY", "BIG"};

// Every value of every record a controller holds, with its variant type and
// display text, one value a line.
std::vector<std::string> Held(TTestDBDataController& C) {
    std::vector<std::string> Lines;
    // Goes by record index, so the lines do not depend on any sorting.
    for (Integer R = 0; R < C.GetRecordCount(); ++R)
        for (Integer I = 0; I < C.GetItemCount(); ++I) {
            const Variant V = C.GetValue(R, I);
            std::string Line =
                std::to_string(R) + " " + EveryKind[I] + " " + std::to_string(VarType(V)) + " ";
            if (VarIsNull(V))
                Line += "?";
            else
                Line += VarToStr(V);
            // Floats bit for bit.
            if (VarType(V) == varDouble) {
                // The text of a float is rounded, so two different values could look alike. The
                // copied bits show the difference, also between 0.0 and -0.0.
                const double D = V.AsDouble();
                std::uint64_t Bits;
                std::memcpy(&Bits, &D, sizeof Bits);
                Line += " " + std::to_string(Bits);
            }
            // The display text stands in brackets, which makes an empty one visible.
            Lines.push_back(Line + " [" + C.GetDisplayText(R, I) + "]");
        }
    return Lines;
}

} // namespace

// A load that reads each record whole from the table's walk holds exactly
// what a load that moves the cursor and reads field by field holds: every
// kind of value, Nulls, empty and full-width texts, the fixed-width and
// block-kept texts the walk leaves to their fields.
TEST(DBDataControllerTest, AWholeRecordLoadHoldsWhatAFieldByFieldLoadHolds) {
    for (bool Blocks : {false, true}) {
        SCOPED_TRACE(Blocks ? "long texts in blocks" : "every value in the record");
        std::vector<std::string> Loads[2];
        // The first pass leaves the table free to offer its walk, and the second forces the
        // cursor. All else is the same.
        for (int ByCursor = 0; ByCursor < 2; ++ByCursor) {
            TEveryKindTable T(Blocks);
            // A scroll event makes the table offer no walk: the cursor moves.
            if (ByCursor) T.Table.AfterScroll = [](TDataSet*) {};
            TTestDBDataController C;
            for (const char* Field : EveryKind)
                C.AddColumn(Field);
            C.SetKeyFieldNames("IDX");
            C.SetDataSource(&T.Source);
            // Checked before comparing: two empty loads would also be equal.
            ASSERT_EQ(C.GetRecordCount(), 4);
            Loads[ByCursor] = Held(C);
        }
        EXPECT_EQ(Loads[0], Loads[1]);
    }
}

// A display-text handler called during a load sees the cells of the record
// being loaded as a load in the definitions' order leaves them: the cells
// after its own are not read yet, though the walk could give them whole.
TEST(DBDataControllerTest, AHandlerDuringAWholeRecordLoadSeesOnlyTheCellsReadBeforeIt) {
    std::vector<std::string> Seen[2];
    for (int ByCursor = 0; ByCursor < 2; ++ByCursor) {
        TkbmMemTable Table;
        TFieldDefs* F = Table.GetFieldDefs();
        F->Add("ID", ftInteger);
        F->Add("S", ftString, 8);
        F->Add("N", ftInteger);
        Table.Open();
        for (Integer I = 1; I <= 3; ++I) {
            Table.Append();
            Table.FieldByName("ID")->SetValue(Variant(I));
            // The letters start at 'b' for I = 1, so the third record holds "d".
            Table.FieldByName("S")->SetValue(Variant(AnsiString(1, char('a' + I))));
            Table.FieldByName("N")->SetValue(Variant(I * 10));
            Table.Post();
        }
        Table.First();
        if (ByCursor) Table.AfterScroll = [](TDataSet*) {};
        TDataSource Source;
        Source.SetDataSet(&Table);
        TTestDBDataController C;
        for (const char* Field : {"ID", "S", "N"})
            C.AddColumn(Field);
        std::vector<std::string>& Out = Seen[ByCursor];
        // Set before binding, so it runs while the records are being loaded. It belongs to the
        // first field, so the cells of S and N are still to come.
        Table.FieldByName("ID")->OnGetText = [&C, &Out](TField* Field, AnsiString& Text, bool) {
            Text = Field->GetAsString();
            TcxDataStorage* S = C.GetDataStorage();
            // The record being loaded is the last one in the storage.
            const Integer R = S->GetRecordCount() - 1;
            // Starts at 1 to skip the handler's own column. The two others give two entries for
            // each call.
            for (Integer I = 1; I < C.GetItemCount(); ++I) {
                const Variant V = S->GetValue(R, C.GetItemField(I)->GetValueDef());
                Out.push_back(std::string(Text) + ":" +
                              (VarIsNull(V) ? std::string("?") : std::string(VarToStr(V))));
            }
        };
        C.SetDataSource(&Source);
        ASSERT_EQ(C.GetRecordCount(), 3);
        // The handler must not disturb the load: the later cells are filled once it has returned.
        EXPECT_EQ(C.GetDisplayText(2, 1), "d");
    }
    EXPECT_EQ(Seen[0], Seen[1]);
    // "?" for both later cells of each of the three records. Comparing the two loads alone would
    // not show whether both had read too much.
    EXPECT_EQ(Seen[0], (std::vector<std::string>{"1:?", "1:?", "2:?", "2:?", "3:?", "3:?"}));
}

// A reader of every record takes whole the cells of the typed reads the
// walk offers bytes for (integers, texts, floats, Booleans) and leaves the
// rest; each cell it fills holds what the cell's own read puts there, Null
// or value. A definition given another link mid-read makes it write
// nothing and leave the record to the reads one by one.
TEST(DBDataControllerTest, AWholeRecordReadFillsTheCellsItTakesAsTheirOwnReadsDo) {
    for (bool Blocks : {false, true}) {
        SCOPED_TRACE(Blocks ? "long texts in blocks" : "every value in the record");
        TEveryKindTable T(Blocks);
        TTestDBDataController C;
        for (const char* Field : EveryKind)
            C.AddColumn(Field);
        C.SetDataSource(&T.Source);
        // The walk below goes through the records from the start, so the cursor is placed there.
        T.Table.First();
        auto* Provider = static_cast<TcxDBDataProvider*>(C.GetProvider());
        TcxDataStorage* Storage = C.GetDataStorage();
        std::unique_ptr<TcxValueDefReader> Reader(Provider->CreateValueDefReader());
        // Starts the walk that whole-record reads depend on. The guard ends it again also when an
        // assertion leaves the test early.
        Provider->BeginReadAll();
        ScopeGuard End([Provider] { Provider->EndReadAll(); });
        ASSERT_NE(Provider->GetWalk(), nullptr);
        std::vector<TcxValueDefReader::TCellStep> Steps;
        for (Integer I = 0; I < C.GetItemCount(); ++I) {
            TcxValueDef* D = C.GetItemField(I)->GetValueDef();
            // Describes one cell: its definition, where it lies in the record, and the number by
            // which the reader finds its source.
            Steps.push_back({D, D->GetOffset(), Reader->CellSourceOf(D)});
        }
        std::vector<char> Taken(Steps.size(), 0);
        // Fills Taken with one flag per step: 1 for a cell that ReadRecordCells will write, 0 for
        // one left to ReadCellFrom.
        Reader->BeginRecordReads(Steps, Taken);
        // IDX NAME FIXED COUNT SMALL WEIGHT CHECKED DAY MONEY BIG; a text
        // kept in a block of its own is read through its field.
        EXPECT_EQ(Taken, (std::vector<char>{1, !Blocks, 0, 1, 0, 1, 1, 0, 0, 0}));
        Integer Records = 0;
        // The provider moves on to the next record at the end of the loop, after both ways have
        // read the present one.
        while (!Provider->IsEOF()) {
            SCOPED_TRACE(Records);
            // One record filled whole, one cell by cell, from the same record.
            const Integer Whole = Storage->AppendRecord(), ByCell = Storage->AppendRecord();
            for (Integer R : {Whole, ByCell})
                Storage->SetValue(R, Steps[0].Def, Null());
            // Asks the storage each time instead of keeping a pointer.
            auto Buffer = [&](Integer R) { return const_cast<Byte*>(Storage->GetRecordBuffer(R)); };
            ASSERT_TRUE(Reader->ReadRecordCells(Buffer(Whole)));
            // Reads all cells, but a failure matters only for those that the whole-record read
            // takes.
            for (const auto& S : Steps)
                ASSERT_TRUE(Reader->ReadCellFrom(S.Source, S.Def, Buffer(ByCell) + S.Offset) ||
                            !Taken[&S - &Steps[0]]);
            for (std::size_t K = 0; K < Steps.size(); ++K) {
                if (!Taken[K]) continue;
                SCOPED_TRACE(EveryKind[K]);
                const Variant A = Storage->GetValue(Whole, Steps[K].Def),
                              B = Storage->GetValue(ByCell, Steps[K].Def);
                EXPECT_EQ(VarType(A), VarType(B));
                EXPECT_EQ(VarIsNull(A) ? std::string("?") : std::string(VarToStr(A)),
                          VarIsNull(B) ? std::string("?") : std::string(VarToStr(B)));
                const Byte* CellA = Buffer(Whole) + Steps[K].Offset;
                const Byte* CellB = Buffer(ByCell) + Steps[K].Offset;
                // The first byte of the cell must agree even where the value behind it is a text.
                EXPECT_EQ(CellA[0], CellB[0]);
                // Texts are compared by value above. For the other types the cell must agree byte
                // for byte: the leading byte and the value after it, hence 1 plus the value size.
                if (Steps[K].Def->GetValueType() != StringType()) {
                    EXPECT_EQ(
                        std::memcmp(CellA, CellB, static_cast<std::size_t>(1 + Steps[K].Def->GetValueSize())),
                        0);
                }
            }
            // Another link: nothing written, the reads one by one are asked.
            TcxValueDef* Count = Steps[3].Def;
            TObject* Link = Count->GetLinkObject();
            // A copy of the whole record, so that any byte written by the refused read would show.
            const std::vector<Byte> Before(Buffer(Whole),
                                           Buffer(Whole) + Storage->GetValueDefs()->GetRecordSize());
            // Points COUNT at the field of SMALL. What BeginRecordReads prepared no longer fits,
            // and the read must notice this by itself.
            Count->SetLink(C.GetItemField(4));
            EXPECT_FALSE(Reader->ReadRecordCells(Buffer(Whole)));
            EXPECT_EQ(
                std::vector<Byte>(Buffer(Whole), Buffer(Whole) + Storage->GetValueDefs()->GetRecordSize()),
                Before);
            // With the old link back, the next record can be read whole again.
            Count->SetLink(Link);
            Provider->Next();
            ++Records;
        }
        // Makes sure the loop ran over the whole table and did not pass by doing nothing.
        EXPECT_EQ(Records, 4);
    }
}
