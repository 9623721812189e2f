/*
 * Checks how grouping arranges records and how a keyed controller keeps selection and expanded
 * details when records are deleted. The first test reads the group tree of an unbound controller.
 * The others delete through the bound table and then identify records by key, since record indexes
 * shift. Full updates nest: the selection count stays as it was until the outermost end, which
 * restores the state of the keys that still exist.
 */
#include "ui/data/cxDataControllerGroups.h"

#include "DBDataTestSupport.h"
#include "DataTestSupport.h"
#include "ui/data/cxDataRelations.h"

#include <gtest/gtest.h>

namespace {

void Fill(TTestDataController& C, const std::vector<std::pair<const char*, const char*>>& Rows) {
    C.AddColumn(StringType());
    C.AddColumn(StringType());
    C.SetRecordCount(static_cast<Integer>(Rows.size()));
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        C.SetValue(static_cast<Integer>(I), 0, Variant(Rows[I].first));
        C.SetValue(static_cast<Integer>(I), 1, Variant(Rows[I].second));
    }
}

} // namespace

TEST(DataControllerGroupsTest, ChildrenAndRecords) {
    TTestDataController C;
    Fill(C, {{"A", "1"}, {"B", "1"}, {"C", "2"}, {"A", "2"}, {"A", "1"}});
    TcxDataControllerGroups* G = C.GetGroups();
    EXPECT_EQ(G->GetChildCount(-1), 0) << "no groups";
    G->ChangeGroupIndex(0, 0);
    EXPECT_EQ(G->GetGroupingItemCount(), 1);
    EXPECT_EQ(G->GetGroupingItemIndex(0), 0);
    EXPECT_EQ(G->GetItemGroupIndex(0), 0);
    EXPECT_EQ(G->GetItemGroupIndex(1), -1);
    EXPECT_EQ(G->GetChildCount(-1), 3);
    EXPECT_EQ(G->GetChildGroupIndex(-1, 1), 1);
    // Group 0 is A with records 0, 3 and 4, so child 2 is record 4 and child 3 is out of range.
    EXPECT_EQ(G->GetChildCount(0), 3) << "records of a last-level group";
    EXPECT_EQ(G->GetChildRecordIndex(0, 2), 4);
    EXPECT_EQ(G->GetChildRecordIndex(0, 3), -1);
    EXPECT_EQ(G->GetChildGroupIndex(0, 0), -1) << "the last level has no child groups";
    G->ChangeGroupIndex(1, 1);
    // A(1: 0,4; 2: 3), B(1: 1), C(2: 2)
    EXPECT_EQ(G->GetChildCount(-1), 3);
    const Integer A = G->GetChildGroupIndex(-1, 0);
    EXPECT_EQ(G->GetLevel(A), 0);
    // Adding the second level changes what A's children are: the groups "1" and "2" instead of its
    // three records.
    EXPECT_EQ(G->GetChildCount(A), 2);
    EXPECT_EQ(G->GetChildRecordIndex(A, 0), -1) << "an outer group has no child records";
    const Integer A2 = G->GetChildGroupIndex(A, 1);
    EXPECT_EQ(G->GetLevel(A2), 1);
    EXPECT_EQ(G->GetChildRecordIndex(A2, 0), 3);
    EXPECT_EQ(G->GetChildGroupIndex(A, 2), -1);
    EXPECT_EQ(G->GetChildGroupIndex(A, -1), -1);
    // Unknown group indexes give 0 or -1, whereas a row index past the end throws, as the last
    // check shows.
    EXPECT_EQ(G->GetChildCount(99), 0);
    EXPECT_EQ(G->GetLevel(99), -1);
    std::vector<Integer> Records;
    // Loading from the outer group collects the records of its subgroups in order: 0 and 4 from
    // "1", then 3 from "2".
    G->LoadRecordIndexes(Records, 0);
    EXPECT_EQ(Records, (std::vector<Integer>{0, 4, 3}));
    EXPECT_EQ(G->GetGroupIndexByRowIndex(0), A);
    EXPECT_THROW(G->GetGroupIndexByRowIndex(5), EcxInvalidDataControllerOperation);
}

TEST(DataControllerGroupsTest, FullUpdateRestoresTheSelectionByKey) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.AddColumn("NAME");
    C.SetKeyFieldNames("IDX");
    C.SetDataSource(&T.Source);
    C.SetMultiSelect(true);
    C.ChangeRowSelection(1, true);
    C.ChangeRowSelection(2, true);
    auto Selected = [&] {
        std::string S;
        // Goes from selected row to record to key, so the result does not depend on where the
        // records sit.
        for (Integer I = 0; I < C.GetSelectedCount(); ++I)
            S += (I ? "," : "") + VarToStr(C.GetValue(C.GetRowInfo(C.GetSelectedRowIndex(I)).RecordIndex, 0));
        return S;
    };
    ASSERT_EQ(Selected(), "2,3");
    C.BeginFullUpdate();
    C.BeginFullUpdate();
    // A record before the selected ones goes, and one of them.
    T.Table.First();
    T.Table.Delete();
    T.Table.Locate("IDX", Variant(3), {});
    T.Table.Delete();
    C.EndFullUpdate();
    EXPECT_EQ(C.GetSelectedCount(), 2) << "restored only by the outermost end";
    C.EndFullUpdate();
    // Key 2 moved from record 1 to 0 and is still selected; key 3 is gone and drops out without
    // another record taking its place.
    EXPECT_EQ(Selected(), "2");
}

TEST(DataControllerGroupsTest, FullUpdateRestoresExpandedDetailsByKey) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.SetKeyFieldNames("IDX");
    C.SetDataSource(&T.Source);
    TObject Level;
    TTestDataController Pattern;
    Pattern.AddColumn(IntegerType());
    // Ties Pattern to C as its detail through a relation, the one that relation index 0 below
    // refers to.
    Pattern.SetMasterRelation(C.GetRelations()->Add(&Level), -1);
    ASSERT_TRUE(C.ChangeDetailExpanding(2, true));
    C.ChangeDetailActiveRelationIndex(2, 0);
    C.BeginFullUpdate();
    T.Table.First();
    T.Table.Delete();
    C.EndFullUpdate();
    ASSERT_EQ(C.GetRecordCount(), 2);
    // Deleting key 1 shifts key 3 from record 2 to 1 and the expansion goes with it; record 0 is
    // now key 2.
    EXPECT_FALSE(C.GetDetailExpanding(0));
    EXPECT_TRUE(C.GetDetailExpanding(1)) << "the record of key 3";
    EXPECT_EQ(C.GetValue(1, 0).AsInteger(), 3);
    // A reload of its own keeps the expansion with its key too.
    T.Table.First();
    T.Table.Delete();
    ASSERT_EQ(C.GetRecordCount(), 1);
    EXPECT_EQ(C.GetValue(0, 0).AsInteger(), 3);
    EXPECT_TRUE(C.GetDetailExpanding(0)) << "the record of key 3";
}

TEST(DataControllerGroupsTest, AReloadKeepsTheSelectionWithItsKey) {
    TTestTable T({{1, "a"}, {2, "b"}, {3, "c"}});
    TTestDBDataController C;
    C.AddColumn("IDX");
    C.SetKeyFieldNames("IDX");
    C.SetDataSource(&T.Source);
    C.SetMultiSelect(true);
    C.ChangeRowSelection(2, true);
    ASSERT_EQ(C.GetSelectedCount(), 1);
    // No full update surrounds this delete. Key 3 moves from row 2 to 1, and the selection must
    // follow it instead of staying with the old index.
    T.Table.First();
    T.Table.Delete();
    ASSERT_EQ(C.GetRecordCount(), 2);
    ASSERT_EQ(C.GetSelectedCount(), 1);
    EXPECT_EQ(VarToStr(C.GetValue(C.GetRowInfo(C.GetSelectedRowIndex(0)).RecordIndex, 0)), "3");
}
