/*
 * Follows the edit cycle of a data provider whose values are kept in the controller: edit, insert,
 * append, post, cancel and delete, plus the new-item row. A traced controller records edit events
 * in the order they fire, and the tests compare that trace with the values, the visible row order,
 * the focus and the edit state. Each test fills a small table, focuses a row, makes a change and
 * then posts or cancels it, because several rules, such as a row keeping its sorted place, hold
 * just while a record is being edited.
 */
#include "ui/data/cxDataProvider.h"

#include "DataTestSupport.h"
#include "ui/data/cxDataStorage.h"

#include <gtest/gtest.h>

namespace {

// A controller whose edit events are written to a trace.
struct TTracedController : TTestDataController {
    std::string Trace;
    TTracedController() {
        // Builds a handler that appends its name and a space; the lambda captures this, so the
        // handlers are tied to this very object and must not be used by a copy of it.
        auto Add = [this](const char* Name) {
            return [this, Name](TcxCustomDataController*) { Trace += std::string(Name) + " "; };
        };
        OnBeforeInsert = Add("beforeInsert");
        OnAfterInsert = Add("afterInsert");
        OnBeforePost = Add("beforePost");
        OnAfterPost = Add("afterPost");
        OnBeforeCancel = Add("beforeCancel");
        OnAfterCancel = Add("afterCancel");
        OnAfterDelete = Add("afterDelete");
        OnBeforeDelete = [this](TcxCustomDataController*, Integer R) {
            Trace += "beforeDelete(" + std::to_string(R) + ") ";
        };
        OnNewRecord = [this](TcxCustomDataController*, Integer R) {
            Trace += "newRecord(" + std::to_string(R) + ") ";
        };
    }
    // Returns the events since the last call and clears them, so consecutive checks do not see
    // each other's events. The trailing space is cut off, and an empty trace stays empty.
    std::string TakeTrace() {
        std::string S = Trace;
        Trace.clear();
        if (!S.empty()) S.pop_back();
        return S;
    }
    // Joins one column in record order, not row order, so sorting and filtering do not affect it;
    // null values show as "?".
    std::string Values(Integer Item = 0) {
        std::string S;
        for (Integer R = 0; R < GetRecordCount(); ++R)
            S += (R ? "," : "") + VarToStrDef(GetValue(R, Item), "?");
        return S;
    }
};

// Creates one record per text, with ten times the record index in the second column, so three
// records get 0, 10 and 20.
void Fill(TTracedController& C, std::initializer_list<const char*> Values) {
    C.AddColumn(StringType());
    C.AddColumn(IntegerType());
    C.SetRecordCount(static_cast<Integer>(Values.size()));
    Integer I = 0;
    for (const char* V : Values) {
        C.SetValue(I, 0, Variant(V));
        C.SetValue(I, 1, Variant(I * 10));
        ++I;
    }
}

} // namespace

TEST(DataProviderTest, CancelRestoresTheSavedCopy) {
    TTracedController C;
    Fill(C, {"a", "b", "c"});
    C.ChangeFocusedRowIndex(1);
    // Drops what the setup and the focus change logged, so the next check sees just what Edit
    // causes.
    C.TakeLog();
    C.Edit();
    EXPECT_EQ(C.GetEditState(), dceEdit);
    EXPECT_EQ(C.TakeLog(), "update(1)");
    EXPECT_TRUE(C.SetEditValue(0, Variant("B"), 0));
    EXPECT_TRUE(C.SetEditValue(1, Variant(99), 0));
    EXPECT_EQ(C.GetEditState(), dceEdit | dceChanging | dceModified);
    // The edited value is visible in the data at once, so Cancel has to put the old values back
    // and not merely drop pending ones.
    EXPECT_EQ(C.Values(), "a,B,c");
    C.Cancel();
    EXPECT_EQ(C.TakeTrace(), "beforeCancel afterCancel");
    EXPECT_EQ(C.Values(), "a,b,c");
    EXPECT_EQ(C.Values(1), "0,10,20");
    EXPECT_EQ(C.GetEditState(), 0);
    EXPECT_EQ(C.GetFocusedRowIndex(), 1);
}

TEST(DataProviderTest, InsertPostOrderOfEvents) {
    TTracedController C;
    Fill(C, {"a", "b", "c"});
    C.SetMultiSelect(true);
    C.ChangeRowSelection(0, true);
    C.ChangeFocusedRowIndex(1);
    C.Insert();
    EXPECT_EQ(C.TakeTrace(), "beforeInsert newRecord(1) afterInsert");
    EXPECT_EQ(C.GetSelectedCount(), 0) << "inserting clears the selection";
    EXPECT_EQ(C.GetEditState(), dceInsert);
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
    // The new record takes index 1 and "b" moves to 2; the "?" is its still unset value.
    EXPECT_EQ(C.Values(), "a,?,b,c");
    // A second request on the untouched record does nothing.
    C.Insert();
    EXPECT_EQ(C.TakeTrace(), "");
    EXPECT_EQ(C.GetRecordCount(), 4);
    C.SetEditValue(0, Variant("new"), 0);
    C.TakeLog();
    C.Post();
    EXPECT_EQ(C.TakeTrace(), "beforePost afterPost");
    EXPECT_EQ(C.Values(), "a,new,b,c");
    EXPECT_EQ(C.GetEditState(), 0);
    EXPECT_NE(C.TakeLog().find("data(1,-1,1)"), std::string::npos);
    // Appending keeps the selection.
    C.ChangeRowSelection(0, true);
    C.Append();
    EXPECT_EQ(C.GetSelectedCount(), 1);
    C.Cancel();
}

TEST(DataProviderTest, PostingAnUntouchedNewRecordCancelsIt) {
    TTracedController C;
    Fill(C, {"a", "b"});
    C.ChangeFocusedRowIndex(1);
    C.Append();
    EXPECT_EQ(C.GetRecordCount(), 3);
    C.TakeTrace();
    C.TakeLog();
    C.Post();
    // With nothing entered, Post takes the cancel path, so no post events fire and the empty
    // record is removed.
    EXPECT_EQ(C.TakeTrace(), "beforeCancel afterCancel");
    EXPECT_EQ(C.GetRecordCount(), 2);
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1) << "the focus moves back to the previous record";
    EXPECT_NE(C.TakeLog().find("data(4,-1,-1)"), std::string::npos);
}

TEST(DataProviderTest, EditedRowsKeepTheirPlaceUntilPosted) {
    TTracedController C;
    Fill(C, {"b", "d", "f"});
    C.ChangeSorting(0, soAscending);
    // Appended: stays last until posted.
    C.ChangeFocusedRowIndex(0);
    C.Append();
    C.SetEditValue(0, Variant("a"), 0);
    // "a" would sort first, but record 3 keeps the last row while it is being edited.
    EXPECT_EQ(C.Rows(), "0,1,2,3");
    C.Post();
    EXPECT_EQ(C.Rows(), "3,0,1,2");
    // Edited: keeps its row while its value would move it.
    C.ChangeFocusedRecordIndex(0);
    C.Edit();
    C.SetEditValue(0, Variant("z"), 0);
    EXPECT_EQ(C.Rows(), "3,0,1,2");
    C.Post();
    // Record 0 now holds "z" and goes last, after "a", "d" and "f" in records 3, 1 and 2.
    EXPECT_EQ(C.Rows(), "3,1,2,0");
    // Inserted: stays before the record it was inserted at.
    C.ChangeFocusedRecordIndex(2);
    C.Insert();
    C.SetEditValue(0, Variant("zz"), 0);
    EXPECT_EQ(C.GetFocusedRecordIndex(), 2);
    // Inserting at record 2 moves "f" to index 3 and "a" to 4. The rows are therefore a, d, the
    // new record, f, z, with "zz" not sorted yet.
    EXPECT_EQ(C.Rows(), "4,1,2,3,0");
    C.Post();
    // Once posted, "zz" sorts behind "z", so record 2 becomes the last row.
    EXPECT_EQ(C.Rows(), "4,1,3,0,2");
}

TEST(DataProviderTest, EditedRecordStaysThroughTheFilter) {
    TTracedController C;
    Fill(C, {"apple", "avocado", "banana"});
    C.SetIncrementalFilter(0, "a");
    C.ChangeFocusedRowIndex(1);
    C.Edit();
    C.SetEditValue(0, Variant("cherry"), 0);
    C.Refresh();
    // Record 1 no longer starts with "a", yet even a full refresh keeps its row while it is being
    // edited; posting lets the filter drop it.
    EXPECT_EQ(C.Rows(), "0,1");
    C.Post();
    EXPECT_EQ(C.Rows(), "0");
}

TEST(DataProviderTest, EditValueSources) {
    TTracedController C;
    Fill(C, {"a", "b"});
    // No row has been focused by the test at this point, so there is no record to take an edit
    // value from.
    EXPECT_THROW(C.GetEditValue(0, 0), EcxInvalidDataControllerOperation);
    C.ChangeFocusedRowIndex(0);
    // The last argument decides what empty text becomes: 1 stores null, 0 stores the empty string
    // itself.
    C.SetEditValue(0, Variant(""), 1);
    EXPECT_TRUE(VarIsNull(C.GetValue(0, 0)));
    C.SetEditValue(0, Variant(""), 0);
    EXPECT_FALSE(VarIsNull(C.GetValue(0, 0)));
    EXPECT_EQ(C.GetEditValue(0, 0).AsString(), "");
    EXPECT_EQ(C.GetEditOperations(), dceopAppend | dceopDelete | dceopEdit | dceopInsert | dceopItemEdit);
}

TEST(DataProviderTest, DeleteFocusedAndDeleteRecordsInAnyOrder) {
    TTracedController C;
    Fill(C, {"0", "1", "2", "3", "4", "5", "6", "7", "8"});
    C.ChangeFocusedRowIndex(8);
    C.DeleteFocused();
    EXPECT_EQ(C.TakeTrace(), "beforeDelete(8) afterDelete");
    EXPECT_EQ(C.GetFocusedRecordIndex(), 7) << "the last row is focused again";
    // Unsorted and repeated indexes delete exactly those records, highest
    // first.
    C.GetProvider()->DeleteRecords({5, 2, 7, 2});
    EXPECT_EQ(C.TakeTrace(),
              "beforeDelete(7) afterDelete beforeDelete(5) afterDelete beforeDelete(2) afterDelete");
    EXPECT_EQ(C.Values(), "0,1,3,4,6");
    // The focus was on record 7. Deleting it leaves the focus on the new last record 6, and
    // deleting 5 and then 2 below it brings that to 4.
    EXPECT_EQ(C.GetFocusedRecordIndex(), 4);
}

TEST(DataProviderTest, DeleteSelectionWithAGroupRowDeletesEachRecordOnce) {
    TTracedController C;
    Fill(C, {"x", "y", "x", "y", "x"});
    C.ChangeGroupIndex(0, 0);
    C.SetMultiSelect(true);
    C.FullExpand();
    // Group headers take up rows too: g0 is row 0 and g1 is row 4, so row 2 is record 2 and row 6
    // is record 3.
    EXPECT_EQ(C.Rows(), "g0,0,2,4,g1,1,3");
    C.ChangeRowSelection(0, true); // group x
    C.ChangeRowSelection(2, true); // record 2, also in x
    C.ChangeRowSelection(6, true); // record 3
    C.TakeTrace();
    C.DeleteSelection();
    // Group x stands for records 0, 2 and 4. Record 2 is selected twice over, through its group
    // and by itself, and record 3 separately, which makes 4, 3, 2, 0 with no repeats.
    EXPECT_EQ(C.TakeTrace(),
              "beforeDelete(4) afterDelete beforeDelete(3) afterDelete beforeDelete(2) afterDelete "
              "beforeDelete(0) afterDelete");
    EXPECT_EQ(C.Values(), "y");
    EXPECT_EQ(C.GetSelectedCount(), 0);
    // Without saved expansion a selected row hidden by collapsing its group
    // stays selected and is deleted; with it, the rebuild fits the
    // selection to the visible rows and the hidden row leaves it.
    for (bool Save : {false, true}) {
        TTracedController H;
        if (!Save) H.SetOptions(H.GetOptions() - dcoSaveExpanding);
        Fill(H, {"x", "y", "x"});
        H.ChangeGroupIndex(0, 0);
        H.SetMultiSelect(true);
        H.FullExpand();
        H.ChangeRowSelection(2, true); // record 2
        H.ChangeExpanding(0, false, false);
        H.DeleteSelection();
        // With saved expansion the hidden record 2 has left the selection and nothing is deleted;
        // without it, record 2 goes and "x,y" remains.
        EXPECT_EQ(H.Values(), Save ? "x,y,x" : "x,y");
    }
    // On a group row, DeleteFocused deletes the whole group.
    TTracedController D;
    Fill(D, {"x", "y", "x"});
    D.ChangeGroupIndex(0, 0);
    D.ChangeFocusedRowIndex(0);
    D.DeleteFocused();
    EXPECT_EQ(D.Values(), "y");
}

TEST(DataProviderTest, NeighboursFollowDeletionsBeforeThem) {
    TTracedController C;
    Fill(C, {"a", "b", "c", "d"});
    C.ChangeSorting(0, soAscending);
    C.ChangeFocusedRowIndex(2);
    C.Edit(); // record 2, next neighbour record 3
    EXPECT_EQ(C.GetProvider()->GetNextNeighbour(), 3);
    // Deleting a record after the edited one keeps the edit; the neighbour
    // index moves with its record.
    C.InsertRecord(0);
    // The record inserted at 0 pushes the edited record from 2 to 3 and its neighbour from 3 to 4.
    EXPECT_EQ(C.GetProvider()->GetEditingRecordIndex(), 3);
    EXPECT_EQ(C.GetProvider()->GetNextNeighbour(), 4);
    C.DeleteRecord(4);
    EXPECT_EQ(C.GetProvider()->GetNextNeighbour(), cxNoRecordIndex) << "its neighbour is gone";
    EXPECT_EQ(C.GetProvider()->GetEditingRecordIndex(), 3);
    C.SetEditValue(0, Variant("zz"), 0);
    C.Refresh();
    // Record 0 is the inserted one without a value and sorts first; the edited record stays last
    // even though its neighbour has been deleted.
    EXPECT_EQ(C.Rows(), "0,1,2,3");
    C.Post();
    EXPECT_EQ(C.Values(), "?,a,b,zz");
}

TEST(DataProviderTest, NewItemRow) {
    TTracedController C;
    Fill(C, {"a"});
    C.SetNewItemRow(true);
    C.SetNewItemRowFocused(true);
    EXPECT_TRUE(C.GetNewItemRowFocused());
    EXPECT_TRUE(VarIsNull(C.GetEditValue(0, 0)));
    const Integer NewItem = C.GetNewItemRecordIndex();
    // The index is negative, so it cannot collide with an ordinary record index, and asking again
    // must return the same record and not make another.
    EXPECT_LT(NewItem, 0);
    EXPECT_EQ(C.GetNewItemRecordIndex(), NewItem);
    C.Edit();
    // Editing in the new-item row counts as an insert, not as a change to an existing record.
    EXPECT_EQ(C.GetEditState(), dceInsert);
    C.SetEditValue(0, Variant("n"), 0);
    C.Post();
    // Post turns the entry into an ordinary record at the end of the data.
    EXPECT_EQ(C.Values(), "a,n");
    EXPECT_EQ(C.GetProvider()->GetEditingRecordIndex(), cxNoRecordIndex);
}

TEST(DataProviderTest, InsertWithTheNewItemRowShownButNotFocused) {
    TTracedController C;
    Fill(C, {"a", "b"});
    C.SetNewItemRow(true);
    C.ChangeFocusedRowIndex(1);
    // Another internal record first, so that the new-item record is not -1,
    // the record index that "no focused row" stands for.
    C.GetDataStorage()->AddInternalRecord();
    C.TakeTrace();
    C.Insert();
    // The event carries the negative index of the new-item record, since no ordinary record exists
    // yet.
    EXPECT_EQ(C.TakeTrace(),
              "beforeInsert newRecord(" + std::to_string(C.GetNewItemRecordIndex()) + ") afterInsert");
    EXPECT_EQ(C.GetEditState(), dceInsert);
    EXPECT_TRUE(C.GetNewItemRowFocused());
    EXPECT_EQ(C.GetRecordCount(), 2) << "the new record lives in the new-item row until posted";
    C.SetEditValue(0, Variant("c"), 0);
    C.Post();
    // The record goes to the end when posted, although row 1 was focused when Insert was called.
    EXPECT_EQ(C.Values(), "a,b,c");
}
