/*
 * Exercises the data controller without a data set, so records and values come from the tests
 * themselves. Most tests set up a few columns, empty the report log, make a change and compare the
 * log or the stored values with what is expected. The log shows how changes made between
 * BeginUpdate and EndUpdate merge and in which order reports and events arrive. The remaining
 * tests cover range errors, changes of value type, listeners, handlers that raise and items or
 * components that go away while in use.
 */
#include "ui/data/cxCustomData.h"

#include "DataTestSupport.h"
#include "platform/rtl/Component.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataStorage.h"

#include <gtest/gtest.h>

namespace {

// Returns the message of the controller's own error class, or an empty string when F does not
// raise. Other exceptions pass through and fail the test by themselves.
std::string ErrorOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const EcxInvalidDataControllerOperation& E) {
        return E.GetMessage();
    }
    return "";
}

} // namespace

TEST(DataControllerItemsTest, ItemsAndFields) {
    TTestDataController C;
    const Integer A = C.AddColumn(IntegerType());
    const Integer B = C.AddColumn(StringType());
    EXPECT_EQ(A, 0);
    EXPECT_EQ(B, 1);
    // The item is known by its address, so adding the same object again raises.
    EXPECT_EQ(ErrorOf([&] { C.AddItem(C.Items[0].get()); }), "Item already exists");
    EXPECT_EQ(ErrorOf([&] { C.GetItemValueTypeClass(2); }), "ItemIndex out of range");
    // Both ends of the range are tried: with two items, 2 is the first index past the end and -1
    // the last before the start.
    EXPECT_EQ(ErrorOf([&] { C.GetItemValueTypeClass(-1); }), "ItemIndex out of range");
    // Internal fields never count as items.
    C.AddInternalField();
    EXPECT_EQ(C.GetItemCount(), 2);
    EXPECT_EQ(C.GetItemValueTypeClass(1), StringType());
    EXPECT_TRUE(C.GetActive());
    // The column is told to store texts before a display text is written to it.
    C.ChangeItemTextStored(1, true);
    EXPECT_TRUE(C.GetItemTextStored(1));
    C.SetRecordCount(1);
    C.SetDisplayText(0, 1, "shown");
    EXPECT_EQ(C.GetDisplayText(0, 1), "shown");
    // Removing an item removes its column from live records.
    C.SetValue(0, 0, Variant(5));
    // The record exists and holds a value when the second column goes away, so the value 5 in
    // column 0 must survive the change of the record's layout.
    C.RemoveItem(C.Items[1].get());
    EXPECT_EQ(C.GetItemCount(), 1);
    EXPECT_EQ(C.GetValue(0, 0).AsInteger(), 5);
}

TEST(DataControllerRecordsTest, RangesAndCounts) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.SetRecordCount(3);
    // With three records, index 3 equals the count and is accepted as an append.
    EXPECT_EQ(C.InsertRecord(3), 3);
    EXPECT_EQ(C.GetRecordCount(), 4);
    // There are four records now, so 4 would still be a valid place to insert and 5 is the first
    // that is not.
    EXPECT_EQ(ErrorOf([&] { C.InsertRecord(5); }), "RecordIndex out of range");
    EXPECT_EQ(ErrorOf([&] { C.GetValue(4, 0); }), "RecordIndex out of range");
    EXPECT_EQ(ErrorOf([&] { C.SetValue(-1, 0, Variant(1)); }), "RecordIndex out of range");
    // Records made by SetRecordCount start with Null in their cells.
    EXPECT_TRUE(VarIsNull(C.GetValue(0, 0)));
    C.TakeLog();
    // A negative count is taken as 0. The report names neither an item nor a record, since the
    // whole set changed.
    C.SetRecordCount(-5);
    EXPECT_EQ(C.GetRecordCount(), 0);
    EXPECT_EQ(C.TakeLog(), "data(3,-1,-1)");
}

// Each table row runs value changes inside one update; the owner hears one
// merged data change.
TEST(DataControllerNotifyTest, MergedDataChanges) {
    struct TChange {
        Integer Record, Item;
    };
    // The expected text has the form written by TTestDataController::Record: kind, item, record.
    struct TCase {
        const char* Name;
        std::vector<TChange> Changes;
        const char* Expected;
    };
    // A part that differs between the merged changes is generalised. Two items of record 1 give
    // item -1 and keep the record; records 1 and 2 in item 0 keep the item, name the last record
    // and raise the kind to 4. Going back to item 0 in the third case does not narrow the report
    // again.
    const TCase Cases[] = {
        {"SameItemTwice", {{1, 0}, {1, 0}}, "data(0,0,1)"},
        {"TwoItems", {{1, 0}, {1, 1}}, "data(1,-1,1)"},
        {"TwoItemsBack", {{1, 0}, {1, 1}, {1, 0}}, "data(1,-1,1)"},
        {"TwoRecords", {{1, 0}, {2, 0}}, "data(4,0,2)"},
        {"One", {{2, 1}}, "data(0,1,2)"},
    };
    for (const TCase& Case : Cases) {
        TTestDataController C;
        C.AddColumn(IntegerType());
        C.AddColumn(IntegerType());
        C.SetRecordCount(3);
        // Drops the report that SetRecordCount caused, so the later checks see the value changes
        // alone.
        C.TakeLog();
        C.BeginUpdate();
        for (const TChange& X : Case.Changes)
            C.SetValue(X.Record, X.Item, Variant(7));
        EXPECT_EQ(C.TakeLog(), "") << Case.Name << ": nothing before the outermost EndUpdate";
        // An inner pair brings the lock count from 1 to 2 and back to 1. The outer update is still
        // open, so nothing may be reported.
        C.BeginUpdate();
        C.EndUpdate();
        EXPECT_EQ(C.TakeLog(), "") << Case.Name;
        C.EndUpdate();
        EXPECT_EQ(C.TakeLog(), Case.Expected) << Case.Name;
    }
}

TEST(DataControllerNotifyTest, RecordChangeWithoutRecordIsTotal) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.SetRecordCount(2);
    C.TakeLog();
    // A record change that names no record cannot be narrowed to one, so it is reported with kind
    // 4 and -1 in both places.
    C.DataChanged(dcRecord, -1, -1);
    EXPECT_EQ(C.TakeLog(), "data(4,-1,-1)");
    // An insert followed by a value change before the report is not
    // reported as a mere value change.
    C.BeginUpdate();
    // Two records exist, so the appended one gets index 2, which the next line writes to. The
    // merged report keeps the wider kind 4 and takes item 0 and record 2 from the value change.
    C.AppendRecord();
    C.SetValue(2, 0, Variant(1));
    C.EndUpdate();
    EXPECT_EQ(C.TakeLog(), "data(4,0,2)");
}

TEST(DataControllerNotifyTest, OrderOfReports) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.SetRecordCount(3);
    std::vector<std::string> Events;
    // Takes the log at the moment the event fires, so the entry shows which reports had already
    // reached the owner by then.
    C.OnSortingChanged = [&](TcxCustomDataController*) { Events.push_back("sorting:" + C.TakeLog()); };
    C.OnDataChanged = [&](TcxCustomDataController*) { Events.push_back("dataChanged"); };
    C.OnRecordChanged = [&](TcxCustomDataController*, Integer R, Integer I) {
        Events.push_back("recordChanged " + std::to_string(R) + "," + std::to_string(I));
    };
    C.TakeLog();
    C.BeginUpdate();
    // Writing the same cell twice must lead to a single recordChanged event. Record 0 ends with 2
    // and the other two stay Null, so the ascending order is records 1, 2, 0.
    C.SetValue(0, 0, Variant(3));
    C.SetValue(0, 0, Variant(2));
    C.ChangeSorting(0, soAscending);
    C.ChangeFocusedRowIndex(1);
    // Events wait for the end of the update just as reports do.
    EXPECT_TRUE(Events.empty());
    C.EndUpdate();
    ASSERT_EQ(Events.size(), 3u);
    EXPECT_EQ(Events[0], "recordChanged 0,0");
    EXPECT_EQ(Events[1], "dataChanged");
    // Row 1 showed record 1 when it was focused; after the sort (Null
    // first) that record is on row 0.
    EXPECT_EQ(Events[2], "sorting:data(0,0,0) row(-1->0) record(-1->1)");
}

TEST(DataControllerNotifyTest, DataChangedListeners) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.SetRecordCount(1);
    std::string Calls;
    TObject A, B;
    // A TNotifyEvent here pairs an object with a method. Both listeners use the same method, so
    // they differ by the object alone, and each adds its own tag.
    struct TListener : TObject {
        std::string* Calls;
        char Tag;
        void Changed(TObject*) { *Calls += Tag; }
    } L1, L2;
    L1.Calls = L2.Calls = &Calls;
    L1.Tag = '1';
    L2.Tag = '2';
    C.AddDataChangedListener(TNotifyEvent(&L1, &TListener::Changed));
    C.AddDataChangedListener(TNotifyEvent(&L2, &TListener::Changed));
    C.SetValue(0, 0, Variant(1));
    EXPECT_EQ(Calls, "12");
    C.RemoveDataChangedListener(TNotifyEvent(&L2, &TListener::Changed));
    TListener Never;
    // Removing a listener that was never added must be harmless and leave the others in place.
    C.RemoveDataChangedListener(TNotifyEvent(&Never, &TListener::Changed));
    C.SetValue(0, 0, Variant(2));
    // The first change added "12". After the removal the second change adds just "1".
    EXPECT_EQ(Calls, "121");
}

TEST(DataControllerNotifyTest, AssignCopiesEventsNotOptions) {
    TTestDataController A, B;
    int Sorted = 0;
    A.OnSortingChanged = [&](TcxCustomDataController*) { ++Sorted; };
    A.OnAfterPost = [&](TcxCustomDataController*) {};
    // Set on the source alone, so the target can show whether options travel with Assign.
    A.SetOptions({dcoAnsiSort});
    // OnSortingChanged is carried over, while OnAfterPost and the options are not.
    B.Assign(&A);
    EXPECT_TRUE(bool(B.OnSortingChanged));
    EXPECT_FALSE(bool(B.OnAfterPost));
    EXPECT_FALSE(B.GetOptions().Contains(dcoAnsiSort));
}

TEST(DataControllerValuesTest, ValueTypeChangeKeepsRecordsOutsideProviderMode) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.SetRecordCount(2);
    // Stored while the column is still an integer column, so there is an old value to lose.
    C.SetValue(1, 0, Variant(42));
    C.ChangeValueTypeClass(0, StringType());
    // The column is recreated: its old values are gone, the records stay.
    EXPECT_EQ(C.GetRecordCount(), 2);
    EXPECT_TRUE(VarIsNull(C.GetValue(1, 0)));
    C.SetValue(1, 0, Variant(42));
    // The integer 42 is converted to the column's new type when it is stored, so it is read back
    // as a string.
    EXPECT_EQ(VarType(C.GetValue(1, 0)), varString);
}

// The controller can be used through its interface, yet its lifetime stays with the code that made
// it.
TEST(DataControllerItemsTest, BasicInterfaceWithoutCounting) {
    TTestDataController C;
    IInterface* I = &C;
    EXPECT_EQ(GUIDToString(IInterface::IID()), "{00000000-0000-0000-C000-000000000046}");
    void* Obj = nullptr;
    EXPECT_EQ(I->QueryInterface(IInterface::IID(), &Obj), S_OK);
    EXPECT_EQ(Obj, static_cast<void*>(I));
    // An identifier the controller does not implement gives the standard error code instead of a
    // pointer.
    EXPECT_EQ(I->QueryInterface(StringToGUID("{6A1C0F50-22B1-4E0B-9E55-7D4C2B1A9F01}"), &Obj), E_NOINTERFACE);
    // Both calls return -1 because no references are counted. Releasing the last interface pointer
    // therefore does not delete the object, which here lives on the stack.
    EXPECT_EQ(I->_AddRef(), -1);
    EXPECT_EQ(I->_Release(), -1);
}

TEST(DataControllerNotifyTest, DataChangesWhileTheOwnerLoadsWaitForLoaded) {
    TComponent Owner;
    // Holds its one item as a member, so GetItem can ignore the index. No second item may be
    // added.
    struct TOwned : TcxDataController {
        using TcxDataController::TcxDataController;
        TObject Item;
        TObject* GetItem(Integer) override { return &Item; }
    } C(&Owner);
    C.AddItem(&C.Item);
    C.ChangeValueTypeClass(0, IntegerType());
    int Calls = 0;
    C.OnDataChanged = [&](TcxCustomDataController*) { ++Calls; };
    // Puts the owner into its loading state by hand. The two changes below are held back as long
    // as it lasts.
    Owner.SetComponentStateFlag(csLoading, true);
    C.SetRecordCount(2);
    C.SetValue(0, 0, Variant(1));
    EXPECT_EQ(Calls, 0);
    Owner.SetComponentStateFlag(csLoading, false);
    // The flag is cleared before Loaded is called. The pending changes then lead to one
    // OnDataChanged call, not one per change.
    C.Loaded();
    EXPECT_EQ(Calls, 1);
    // Nothing is pending any more, so a second call stays silent.
    C.Loaded();
    EXPECT_EQ(Calls, 1);
}

TEST(DataControllerNotifyTest, UpdateFieldsSurvivesAFieldFreedMeanwhile) {
    // Changes the list of fields from inside the loop that walks it. A loop that went on with a
    // stale position or pointer would visit a removed field or skip the fourth.
    struct TUpdating : TTestDataController {
        std::vector<TObject*> Updated;
        void UpdateField(TcxCustomDataField* F) override {
            Updated.push_back(F->GetItem());
            // Updating the first item removes the third.
            if (F->GetItem() == Items[0].get() && GetItemCount() == 4) RemoveItem(Items[2].get());
        }
    } C;
    for (int I = 0; I < 4; ++I)
        C.AddColumn(IntegerType());
    C.UpdateFields();
    // The removed item's object is still in Items, so index 3 remains the fourth column. The third
    // is missing from the expected list because its field was gone before its turn.
    const std::vector<TObject*> Expected = {C.Items[0].get(), C.Items[1].get(), C.Items[3].get()};
    EXPECT_EQ(C.Updated, Expected);
}

TEST(DataControllerValuesTest, FieldsValues) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.AddColumn(StringType());
    C.SetRecordCount(1);
    C.SetValue(0, 0, Variant(4));
    C.SetValue(0, 1, Variant("x"));
    TcxCustomDataField* A = C.GetItemField(0);
    TcxCustomDataField* B = C.GetItemField(1);
    // The shape of the result depends on the number of fields: none gives Null, one gives the
    // plain value and two give an array.
    EXPECT_TRUE(VarIsNull(C.GetFieldsValues(0, {})));
    EXPECT_EQ(C.GetFieldsValues(0, {A}).AsInteger(), 4);
    // The array follows the order of the list passed in, not the order of the items, so the string
    // comes first.
    const Variant Both = C.GetFieldsValues(0, {B, A});
    ASSERT_TRUE(VarIsArray(Both));
    // The array starts at 0, so a high bound of 1 means two elements.
    EXPECT_EQ(VarArrayHighBound(Both, 1), 1);
    EXPECT_EQ(Both.GetElement(0).AsString(), "x");
    EXPECT_EQ(Both.GetElement(1).AsInteger(), 4);
    // The integer is given as text without extra formatting.
    EXPECT_EQ(C.GetFilterValueListText(0, 0), "4");
}

// Handlers that raise: the error reaches the caller, locks stay balanced and
// the controller goes on reporting.
TEST(DataControllerNotifyTest, RaisingHandlersLeaveLocksBalanced) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.SetRecordCount(3);
    // Raises from within the handling of a sort. The lock taken for the change must be released
    // although the call is left by an exception.
    C.OnSortingChanged = [](TcxCustomDataController*) { throw Exception("sorting handler"); };
    EXPECT_THROW(C.ChangeSorting(0, soDescending), Exception);
    EXPECT_FALSE(C.GetDataControllerInfo()->IsLocked());
    C.OnSortingChanged = nullptr;
    C.OnNewRecord = [](TcxCustomDataController*, Integer) { throw Exception("new record"); };
    // Gives Append a focused row to start from; the handler set just above raises when the new
    // record appears.
    C.ChangeFocusedRowIndex(0);
    C.TakeLog();
    EXPECT_THROW(C.Append(), Exception);
    EXPECT_FALSE(C.GetDataControllerInfo()->IsLocked());
    // A handler raising while an update ends does not end the program
    // either.
    C.OnNewRecord = nullptr;
    int Calls = 0;
    // Replaces the recording handler, so from here on nothing reaches the log.
    C.OnUpdateControl = [&](TcxUpdateControlInfo*) {
        ++Calls;
        throw Exception("owner");
    };
    C.BeginUpdate();
    C.SetValue(0, 0, Variant(1));
    EXPECT_THROW(C.EndUpdate(), Exception);
    // At least one report must have reached the owner. The exact number is left open, since the
    // first one already raises.
    EXPECT_GE(Calls, 1);
    EXPECT_FALSE(C.GetDataControllerInfo()->IsLocked());
    C.OnUpdateControl = nullptr;
}

TEST(DataControllerItemsTest, FreedComponentsReachTheFields) {
    // Notes the components it is told about, in place of the usual reaction to a freed component.
    struct TWatchingField : TcxCustomDataField {
        using TcxCustomDataField::TcxCustomDataField;
        std::vector<TComponent*> Removed;
        void RemoveNotification(TComponent* C) override { Removed.push_back(C); }
    };
    struct TController : TTestDataController {
        TWatchingField* Watching = nullptr;
        // Makes the controller create the watching field wherever it would add an ordinary one.
        // The new field has to be added to the list here, as the caller expects. Watching points
        // to the newest field, which is enough with one column.
        TcxCustomDataField* AddField() override {
            Watching = new TWatchingField(GetFields());
            GetFields()->Add(Watching);
            return Watching;
        }
    } C;
    C.AddColumn(IntegerType());
    auto* Watched = new TComponent(nullptr);
    // Registers the controller's notifier with the component. Without this the component would not
    // tell the controller that it is being freed.
    Watched->FreeNotification(C.GetNotifier());
    Watched->Free();
    ASSERT_EQ(C.Watching->Removed.size(), 1u);
    // The component is already gone, so its pointer may be compared but not used.
    EXPECT_EQ(C.Watching->Removed[0], Watched);
}
