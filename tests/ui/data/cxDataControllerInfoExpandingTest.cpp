/*
 * Checks that open groups and selected groups are still found by their values after appended
 * records cause a regrouping, and that saved expansion fields are kept unique. Fill appends inside
 * one update, and each test then compares row counts or row text. Row indexes shift when groups
 * open or records arrive, so tests look a group up again through GroupRow.
 */
#include "ui/data/cxDataControllerInfo.h"

#include "DataTestSupport.h"
#include "ui/data/cxDataField.h"

#include <gtest/gtest.h>

namespace {

// Records of a group letter and a number, grouped by the letter.
void Fill(TTestDataController& C, const std::vector<std::pair<const char*, int>>& Rows) {
    // Columns are added only while there are none, so a later call appends records to the same
    // grid.
    if (C.GetItemCount() == 0) {
        C.AddColumn(StringType());
        C.AddColumn(IntegerType());
    }
    C.BeginUpdate();
    for (auto [Group, N] : Rows) {
        const Integer R = C.AppendRecord();
        C.SetValue(R, 0, Variant(Group));
        C.SetValue(R, 1, Variant(N));
    }
    C.EndUpdate();
}

// Nested group rows carry the same letter, but the outer one comes first and is returned. A
// missing group gives -1, which GetRowInfo rejects as out of range.
Integer GroupRow(TTestDataController& C, const char* Group) {
    for (Integer R = 0; R < C.GetRowCount(); ++R) {
        const TcxRowInfo Info = C.GetRowInfo(R);
        if (Info.GroupIndex >= 0 && C.GetValue(Info.RecordIndex, 0).AsString() == Group) return R;
    }
    return -1;
}

bool Expanded(TTestDataController& C, const char* Group) {
    return C.GetRowInfo(GroupRow(C, Group)).Expanded;
}

} // namespace

TEST(DataExpandingTest, ExpansionSurvivesAnAddedRecord) {
    for (bool Save : {true, false}) {
        SCOPED_TRACE(Save);
        TTestDataController C;
        Fill(C, {{"A", 1}, {"B", 2}, {"A", 3}});
        if (!Save) C.SetOptions(C.GetOptions() - dcoSaveExpanding);
        C.ChangeGroupIndex(0, 0);
        ASSERT_EQ(C.GetRowCount(), 2);
        C.ChangeExpanding(GroupRow(C, "A"), true, false);
        ASSERT_EQ(C.GetRowCount(), 4);
        // B stays closed, so its new record adds no row: 4 rows if A is still open, 2 if it
        // closed.
        Fill(C, {{"B", 4}});
        EXPECT_EQ(Expanded(C, "A"), Save);
        EXPECT_FALSE(Expanded(C, "B"));
        EXPECT_EQ(C.GetRowCount(), Save ? 4 : 2);
    }
}

TEST(DataExpandingTest, GroupSelectionSurvivesAnAddedRecord) {
    TTestDataController C;
    C.SetMultiSelect(true);
    Fill(C, {{"A", 1}, {"B", 2}, {"C", 3}});
    C.ChangeGroupIndex(0, 0);
    C.ChangeRowSelection(GroupRow(C, "B"), true);
    C.ChangeRowSelection(GroupRow(C, "C"), true);
    // "0" sorts before "A" and takes row 0, moving B from row 1 to 2 and C from 2 to 3.
    Fill(C, {{"A", 4}, {"0", 5}});
    ASSERT_EQ(C.GetSelectedCount(), 2);
    EXPECT_EQ(C.GetSelectedRowIndex(0), GroupRow(C, "B"));
    EXPECT_EQ(C.GetSelectedRowIndex(1), GroupRow(C, "C"));
}

TEST(DataExpandingTest, NestedLevelsAreFoundByTheirOuterValues) {
    TTestDataController C;
    Fill(C, {{"A", 1}, {"A", 2}, {"B", 1}, {"B", 2}});
    C.ChangeGroupIndex(0, 0);
    C.ChangeGroupIndex(1, 1);
    ASSERT_EQ(C.GetRowCount(), 2);
    C.ChangeExpanding(GroupRow(C, "B"), true, false);
    // B's second child (B, 2).
    C.ChangeExpanding(GroupRow(C, "B") + 2, true, false);
    const std::string Before = C.Rows();
    // The new child group (A, 3) is hidden inside the closed A, so the row text must not change.
    Fill(C, {{"A", 3}});
    EXPECT_TRUE(Expanded(C, "B"));
    EXPECT_FALSE(Expanded(C, "A"));
    EXPECT_EQ(C.GetRowCount(), 2 + 2 + 1);
    EXPECT_EQ(C.Rows(), Before);
}

TEST(DataExpandingTest, GroupsAlwaysExpanded) {
    TTestDataController C;
    C.SetOptions(C.GetOptions() + dcoGroupsAlwaysExpanded);
    Fill(C, {{"A", 1}, {"B", 2}});
    C.ChangeGroupIndex(0, 0);
    EXPECT_EQ(C.GetRowCount(), 4);
    // With this option a request to collapse has no effect.
    C.ChangeExpanding(0, false, false);
    EXPECT_EQ(C.GetRowCount(), 4);
    Fill(C, {{"C", 3}});
    EXPECT_EQ(C.GetRowCount(), 6);
}

TEST(DataExpandingTest, SavedFieldsRefuseDuplicates) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    TcxDataExpandingInfos Infos;
    Infos.AddField(C.GetItemField(0));
    Infos.Add(0, Variant(1), dcesExpanded);
    EXPECT_THROW(Infos.AddField(C.GetItemField(0)), EcxInvalidDataControllerOperation);
    // Removing the field also drops the values saved under it.
    Infos.FieldRemoved(C.GetItemField(0));
    EXPECT_TRUE(Infos.GetFields().empty());
    EXPECT_TRUE(Infos.GetItems().empty());
}
