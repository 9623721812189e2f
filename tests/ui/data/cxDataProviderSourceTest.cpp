// Provider mode: the records live in a record source the application
// supplies; the controller keeps only each record's handle.
#include "ui/data/cxDataProvider.h"

#include "DataTestSupport.h"
#include "ui/data/cxDataStorage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Records keyed by handle, in handle order; item handle = field index.
class TMapSource : public TcxRecordSource {
public:
    // A map keeps its keys ascending, so loading the handles in map order gives record index 0 the
    // lowest handle.
    std::map<Integer, std::vector<Variant>> Records;
    Integer NextHandle = 100;
    bool RecordCompare = false;
    std::string Calls;

    // Stores a record without telling the provider, so a bound controller does not see it until
    // Changed or a reload.
    Integer Add(std::vector<Variant> Values) {
        Records[NextHandle] = std::move(Values);
        return NextHandle++;
    }
    void Changed() {
        // There is no current provider while the source is not bound to a controller, hence the
        // check.
        if (CurrentProvider) CurrentProvider->DataChanged(dcTotal, -1, -1);
    }
    Integer AppendRecord() override {
        // Two nulls, one for each column the fixture adds; GetValue and SetValue use at() and
        // would throw on a shorter record.
        const Integer H = Add({Null(), Null()});
        Changed();
        return H;
    }
    void DeleteRecord(Integer Handle) override {
        Records.erase(Handle);
        Changed();
    }
    Variant GetValue(Integer Handle, Integer Item) override {
        Calls += "v";
        return Records.at(Handle).at(static_cast<std::size_t>(Item));
    }
    AnsiString GetDisplayText(Integer Handle, Integer Item) override {
        // The angle brackets mark text that came from the source, so a test can tell it from text
        // built out of the value.
        return "<" + VarToStr(Records.at(Handle).at(static_cast<std::size_t>(Item))) + ">";
    }
    void SetValue(Integer Handle, Integer Item, const Variant& V) override {
        Records.at(Handle).at(static_cast<std::size_t>(Item)) = V;
    }
    void LoadRecordHandles() override {
        for (const auto& R : Records)
            AppendRecordHandle(R.first);
    }
    bool IsRecordCompare() override { return RecordCompare; }
    // Yields 1 when H1 is the smaller handle and -1 when it is the larger, the reverse of the
    // usual sign, so handles sort descending: 100 against 101 gives 1.
    int CompareHandles(Integer H1, Integer H2, Integer) override { return (H1 < H2) - (H1 > H2); }
    Variant GetRecordId(Integer Handle) override { return Variant("id" + std::to_string(Handle)); }
};

struct TSourceFixture : ::testing::Test {
    TTestDataController C;
    TMapSource Source;
    void SetUp() override {
        C.AddColumn(IntegerType());
        C.AddColumn(StringType());
        Source.Add({Variant(3), Variant("c")});
        Source.Add({Variant(1), Variant("a")});
        Source.Add({Variant(2), Variant("b")});
        C.SetRecordSource(&Source);
    }
    // Source is declared after C and is therefore destroyed first, so it must be detached here or
    // the controller would outlive the source it points to.
    void TearDown() override { C.SetRecordSource(nullptr); }
};

} // namespace

TEST_F(TSourceFixture, RecordsAndValuesComeFromTheSource) {
    EXPECT_TRUE(C.IsProviderMode());
    EXPECT_EQ(C.GetRecordCount(), 3);
    EXPECT_EQ(C.GetItemCount(), 2) << "the record-identifier field is internal";
    // Handles start at 100, so record 1 has handle 101; index and handle must not be mixed up.
    EXPECT_EQ(C.GetRecordHandle(1), 101);
    EXPECT_EQ(C.GetRecordIndexByHandle(102), 2);
    EXPECT_EQ(C.GetRecordIndexByHandle(7), -1);
    EXPECT_EQ(C.GetValue(1, 0).AsInteger(), 1);
    EXPECT_EQ(C.GetDisplayText(0, 1), "<c>");
    // With no fields named, the result is the record's identifier as given by GetRecordId.
    EXPECT_EQ(C.GetFieldsValues(2, {}).AsString(), "id102");
    // Item values are not kept in the storage in provider mode.
    EXPECT_TRUE(C.GetDataStorage()->GetStoreFlaggedValuesOnly());
    C.TakeLog();
    C.SetValue(2, 1, Variant("B"));
    EXPECT_EQ(Source.Records[102][1].AsString(), "B");
    EXPECT_EQ(C.TakeLog(), "data(0,1,2)");
}

TEST_F(TSourceFixture, SortingReadsValuesOrAsksTheSource) {
    C.ChangeSorting(0, soAscending);
    // The first column holds 3, 1, 2, so ascending order is records 1, 2, 0.
    EXPECT_EQ(C.Rows(), "1,2,0");
    // A source that orders records itself decides (here: handles
    // descending).
    Source.RecordCompare = true;
    // Setting the flag notifies nobody, so the rows have to be rebuilt by hand.
    C.Refresh();
    EXPECT_EQ(C.Rows(), "2,1,0");
}

TEST_F(TSourceFixture, AppendAndDeleteGoThroughTheSource) {
    const Integer R = C.AppendRecord();
    // The controller answers with the record index 3, although the source returned handle 103.
    EXPECT_EQ(R, 3);
    EXPECT_EQ(C.GetRecordCount(), 4);
    EXPECT_EQ(C.GetRecordHandle(R), 103);
    C.DeleteRecord(0);
    EXPECT_EQ(Source.Records.count(100), 0u);
    EXPECT_EQ(C.GetRecordCount(), 3);
    // The remaining records move down by one, so index 0 now stands for handle 101.
    EXPECT_EQ(C.GetRecordHandle(0), 101);
}

TEST_F(TSourceFixture, EditingAndCancelInProviderMode) {
    C.ChangeFocusedRowIndex(1);
    C.Edit();
    C.SetEditValue(1, Variant("x"), 0);
    // The source already has the value before Post is called.
    EXPECT_EQ(Source.Records[101][1].AsString(), "x");
    C.Post();
    EXPECT_EQ(C.GetEditState(), 0);
    // Leaving provider mode: the records go, the controller is unbound again.
    C.SetRecordSource(nullptr);
    EXPECT_FALSE(C.IsProviderMode());
    EXPECT_EQ(C.GetRecordCount(), 0);
    EXPECT_EQ(C.GetRecordIdentifierField(), nullptr);
    C.SetRecordSource(&Source);
    EXPECT_EQ(C.GetRecordCount(), 3);
}

TEST_F(TSourceFixture, AnActivationUnderAnUpdateLoadsAtTheOutermostEnd) {
    C.BeginUpdate();
    Source.Add({Variant(4), Variant("d")});
    C.GetProvider()->ReloadData();
    EXPECT_EQ(C.GetRecordCount(), 3);
    // The inner pair ends while the outer update is still open, so the count must stay at 3 until
    // the last EndUpdate.
    C.BeginUpdate();
    C.EndUpdate();
    EXPECT_EQ(C.GetRecordCount(), 3);
    C.EndUpdate();
    EXPECT_EQ(C.GetRecordCount(), 4);
    EXPECT_EQ(C.GetValue(3, 1).AsString(), "d");
}
