/*
 * Checks how data fields share one value definition, in three-column and two-column controllers
 * built fresh by each test. A field may refer to another, and from then on reads and writes go to
 * the data of the field that holds the definition. The tests cover which references are accepted,
 * what happens to the referring fields when the holder is removed, and how a definition moves from
 * one field to another.
 */
#include "ui/data/cxDataField.h"

#include "DataTestSupport.h"
#include "ui/data/cxDataStorage.h"

#include <gtest/gtest.h>

namespace {

TcxCustomDataField* FieldOf(TTestDataController& C, Integer Item) {
    return C.GetItemField(Item);
}

} // namespace

TEST(DataFieldReferenceTest, SharedDataWithoutCycles) {
    struct Case {
        const char* Name;
        std::vector<std::pair<Integer, Integer>> Links; // field -> referred field
        std::vector<Integer> Expected;                  // reference per field, -1 none
    };
    const std::vector<Case> Cases = {
        {"plain", {{1, 0}}, {-1, 0, -1}},
        {"direct cycle refused", {{1, 0}, {0, 1}}, {-1, 0, -1}},
        {"chain followed to its end", {{1, 0}, {2, 1}}, {-1, 0, 0}},
        {"long cycle refused", {{1, 0}, {2, 1}, {0, 2}}, {-1, 0, 0}},
        {"self refused", {{0, 0}}, {-1, -1, -1}},
    };
    for (const Case& T : Cases) {
        SCOPED_TRACE(T.Name);
        TTestDataController C;
        for (int I = 0; I < 3; ++I)
            C.AddColumn(IntegerType());
        // Links are applied in the listed order, which the cycle cases depend on. In the long
        // cycle, 1 refers to 0 and 2, asking for 1, ends at 0; field 0 asking for 2 would then
        // come back to itself, so it keeps no reference.
        for (auto [From, To] : T.Links)
            FieldOf(C, From)->SetReferenceField(FieldOf(C, To));
        for (Integer I = 0; I < 3; ++I) {
            TcxCustomDataField* R = FieldOf(C, I)->GetReferenceField();
            EXPECT_EQ(R ? R->GetIndex() : -1, T.Expected[static_cast<std::size_t>(I)]) << "field " << I;
        }
    }
}

TEST(DataFieldReferenceTest, ReferringFieldReadsTheHolder) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.AddColumn(StringType());
    C.SetRecordCount(2);
    C.SetValue(0, 0, Variant(7));
    FieldOf(C, 1)->SetReferenceField(FieldOf(C, 0));
    EXPECT_EQ(FieldOf(C, 1)->GetValueDef(), FieldOf(C, 0)->GetValueDef());
    EXPECT_EQ(C.GetItemValueTypeClass(1), IntegerType());
    EXPECT_EQ(C.GetValue(0, 1).AsInteger(), 7);
    // Written through the referring column and read back through the holder, which shows that
    // sharing works in both directions.
    C.SetValue(1, 1, Variant(9));
    EXPECT_EQ(C.GetValue(1, 0).AsInteger(), 9);
    // A value type set on the referring field is ignored.
    C.ChangeValueTypeClass(1, StringType());
    EXPECT_EQ(C.GetItemValueTypeClass(0), IntegerType());
}

TEST(DataFieldReferenceTest, FreeingTheHolderHandsItsDataOver) {
    TTestDataController C;
    for (int I = 0; I < 3; ++I)
        C.AddColumn(IntegerType());
    C.SetRecordCount(1);
    C.SetValue(0, 0, Variant(42));
    FieldOf(C, 1)->SetReferenceField(FieldOf(C, 0));
    FieldOf(C, 2)->SetReferenceField(FieldOf(C, 0));
    C.RemoveItem(C.Items[0].get());
    ASSERT_EQ(C.GetItemCount(), 2);
    // Removal shifts the positions, so the former field 1 is now field 0 and has become the
    // holder.
    TcxCustomDataField* First = FieldOf(C, 0);
    EXPECT_EQ(First->GetReferenceField(), nullptr);
    ASSERT_NE(First->GetValueDef(), nullptr);
    EXPECT_EQ(First->GetValueDef()->GetLink(), First);
    EXPECT_EQ(FieldOf(C, 1)->GetReferenceField(), First);
    EXPECT_EQ(C.GetValue(0, 0).AsInteger(), 42);
    EXPECT_EQ(C.GetValue(0, 1).AsInteger(), 42);
}

TEST(DataFieldReferenceTest, TakeOverMovesDefinitionAndType) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.AddColumn(StringType());
    C.SetRecordCount(1);
    C.SetValue(0, 0, Variant(3));
    TcxCustomDataField* Source = FieldOf(C, 0);
    TcxCustomDataField* Target = FieldOf(C, 1);
    // The stored values travel with the definition: the 3 written through column 0 is read through
    // column 1 afterwards.
    Target->TakeOver(Source);
    EXPECT_EQ(Source->GetValueDef(), nullptr);
    EXPECT_EQ(Source->GetValueTypeClass(), nullptr);
    EXPECT_EQ(Target->GetValueTypeClass(), IntegerType());
    EXPECT_EQ(Target->GetValueDef()->GetLink(), Target);
    EXPECT_EQ(C.GetValue(0, 1).AsInteger(), 3);
}
