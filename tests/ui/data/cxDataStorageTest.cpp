#include "ui/data/cxDataStorage.h"

#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TcxValueTypeClass IntType() {
    return cxValueTypeClass<TcxIntegerValueType>();
}
TcxValueTypeClass StrType() {
    return cxValueTypeClass<TcxStringValueType>();
}

class DataStorageTest : public ::testing::Test {
protected:
    TcxDataStorage S;
    TcxValueDefs* Defs() { return S.GetValueDefs(); }
};

struct TMapReader : TcxValueDefReader {
    std::map<TcxValueDef*, Variant> Values;
    std::map<TcxValueDef*, AnsiString> Texts;
    TcxValueDef* Skip = nullptr;
    Variant GetValue(TcxValueDef* Def) override { return Values.count(Def) ? Values[Def] : Null(); }
    AnsiString GetDisplayText(TcxValueDef* Def) override { return Texts[Def]; }
    bool SkipValueDef(TcxValueDef* Def) override { return Def == Skip; }
};

} // namespace

TEST_F(DataStorageTest, LayoutOfKeptDefinitions) {
    TcxValueDef* A = Defs()->Add(IntType(), true, nullptr, false);
    TcxValueDef* B = Defs()->Add(StrType(), true, nullptr, true);
    TcxValueDef* C = Defs()->Add(cxValueTypeClass<TcxBooleanValueType>(), true, nullptr, false);
    EXPECT_EQ(A->GetOffset(), 1);
    EXPECT_EQ(A->GetCellSize(), 5);
    EXPECT_EQ(B->GetOffset(), 6);
    EXPECT_EQ(B->GetCellSize(), 1 + 2 * Integer(sizeof(void*)));
    EXPECT_EQ(C->GetOffset(), 6 + B->GetCellSize());
    EXPECT_EQ(Defs()->GetRecordSize(), C->GetOffset() + 2);
    // Every ordinary definition has an internal twin linked to it.
    ASSERT_EQ(S.GetInternalValueDefs()->GetCount(), 3);
    EXPECT_EQ(S.GetInternalValueDefs()->FindByLink(B)->GetKeepText(), true);
    EXPECT_EQ(S.GetInternalValueDefs()->FindByLink(B)->GetLinkObject(), B);
}

TEST_F(DataStorageTest, UnwrittenRecordsReadNullAndSortFirst) {
    TcxValueDef* A = Defs()->Add(IntType(), true, nullptr, false);
    S.SetRecordCount(4);
    S.SetValue(1, A, Null()); // a buffer whose cell is Null
    S.SetValue(2, A, Variant(-5));
    EXPECT_TRUE(VarIsNull(S.GetValue(0, A)));
    EXPECT_EQ(S.GetDisplayText(0, A), "");
    struct TCase {
        Integer R1, R2;
        int Expected;
    };
    const TCase Cases[] = {{0, 3, 0}, {0, 1, -1}, {1, 0, 1}, {1, 2, -1}, {0, 2, -1}, {2, 2, 0}};
    for (const TCase& C : Cases)
        EXPECT_EQ(S.CompareRecords(C.R1, C.R2, A), C.Expected) << C.R1 << "," << C.R2;
    const void* Address = nullptr;
    EXPECT_TRUE(S.GetValueAddress(0, A, Address));
    EXPECT_TRUE(S.GetValueAddress(1, A, Address));
    EXPECT_FALSE(S.GetValueAddress(2, A, Address));
    ASSERT_NE(Address, nullptr);
    Integer Held;
    std::memcpy(&Held, Address, 4);
    EXPECT_EQ(Held, -5);
}

TEST_F(DataStorageTest, NullReleasesHeldValues) {
    TcxValueDef* Name = Defs()->Add(StrType(), true, nullptr, false);
    const Integer R = S.AppendRecord();
    S.SetValue(R, Name, Variant("first"));
    const void* Before = nullptr;
    ASSERT_FALSE(S.GetValueAddress(R, Name, Before));
    S.SetValue(R, Name, Null());
    const void* After = nullptr;
    EXPECT_TRUE(S.GetValueAddress(R, Name, After));
    EXPECT_TRUE(VarIsNull(S.GetValue(R, Name)));
    S.SetValue(R, Name, Variant("second"));
    EXPECT_EQ(S.GetValue(R, Name).AsString(), "second");
    EXPECT_EQ(S.GetDisplayText(R, Name), "second");
}

TEST_F(DataStorageTest, ColumnsComeAndGoWithLiveRecords) {
    TcxValueDef* A = Defs()->Add(IntType(), true, nullptr, false);
    TcxValueDef* B = Defs()->Add(StrType(), true, nullptr, true);
    S.SetRecordCount(3);
    for (Integer I = 0; I < 3; ++I) {
        S.SetValue(I, A, Variant(I * 10));
        S.SetValue(I, B, Variant(std::string(1, char('a' + I))));
        S.SetDisplayText(I, B, "text" + std::to_string(I));
    }
    const Integer Internal = S.AddInternalRecord();
    S.SetValue(Internal, A, Variant(99));
    TcxValueDef* C = Defs()->Add(cxValueTypeClass<TcxFloatValueType>(), true, nullptr, false);
    for (Integer I = 0; I < 3; ++I) {
        EXPECT_TRUE(VarIsNull(S.GetValue(I, C))) << I;
        EXPECT_EQ(S.GetValue(I, A).AsInteger(), I * 10);
        EXPECT_EQ(S.GetValue(I, B).AsString(), std::string(1, char('a' + I)));
        EXPECT_EQ(S.GetDisplayText(I, B), "text" + std::to_string(I));
    }
    S.SetValue(1, C, Variant(1.5));
    // Removing a column in the middle keeps the others, internal ones too.
    delete B;
    EXPECT_EQ(S.GetInternalValueDefs()->GetCount(), 2);
    for (Integer I = 0; I < 3; ++I)
        EXPECT_EQ(S.GetValue(I, A).AsInteger(), I * 10);
    EXPECT_EQ(S.GetValue(1, C).AsDouble(), 1.5);
    EXPECT_EQ(S.GetValue(Internal, A).AsInteger(), 99);
    EXPECT_EQ(Defs()->GetRecordSize(), 1 + 5 + 9);
    // Removing the last kept column frees whole buffers: the records stay,
    // without buffers.
    delete C;
    delete A;
    EXPECT_EQ(Defs()->GetCount(), 0);
    EXPECT_EQ(S.GetRecordCount(), 3);
    TcxValueDef* D = Defs()->Add(IntType(), true, nullptr, false);
    const void* Address;
    EXPECT_TRUE(S.GetValueAddress(0, D, Address));
    EXPECT_EQ(S.CompareRecords(0, 1, D), 0);
}

TEST_F(DataStorageTest, FlaggedValuesOnly) {
    TcxValueDef* Kept = Defs()->Add(IntType(), true, nullptr, false);
    TcxValueDef* Loose = Defs()->Add(StrType(), false, nullptr, false);
    S.SetRecordCount(2);
    S.SetValue(0, Kept, Variant(1));
    S.SetValue(0, Loose, Variant("x"));
    EXPECT_EQ(S.GetValue(0, Loose).AsString(), "x");
    S.SetStoreFlaggedValuesOnly(true);
    EXPECT_EQ(S.GetRecordCount(), 2);
    EXPECT_TRUE(VarIsNull(S.GetValue(0, Kept))) << "switching discards every buffer";
    EXPECT_EQ(Loose->GetCellSize(), 0);
    EXPECT_EQ(Defs()->GetRecordSize(), 6);
    S.SetValue(0, Loose, Variant("y"));
    EXPECT_TRUE(VarIsNull(S.GetValue(0, Loose)));
    S.SetValue(0, Kept, Variant(2));
    EXPECT_EQ(S.GetValue(0, Kept).AsInteger(), 2);
    // The internal twin always keeps its value.
    const Integer I = S.AddInternalRecord();
    S.SetValue(I, Loose, Variant("z"));
    EXPECT_EQ(S.GetValue(I, Loose).AsString(), "z");
    S.SetStoreFlaggedValuesOnly(false);
    EXPECT_EQ(Loose->GetCellSize(), 1 + Integer(sizeof(void*)));
}

TEST_F(DataStorageTest, InternalRecordsReuseFreeSlots) {
    TcxValueDef* A = Defs()->Add(IntType(), true, nullptr, false);
    EXPECT_EQ(S.AddInternalRecord(), -1);
    EXPECT_EQ(S.AddInternalRecord(), -2);
    EXPECT_EQ(S.AddInternalRecord(), -3);
    S.SetValue(-2, A, Variant(7));
    S.FreeInternalRecord(-1);
    EXPECT_EQ(S.AddInternalRecord(), -1);
    S.DeleteRecord(-3);
    EXPECT_EQ(S.AddInternalRecord(), -3);
    EXPECT_EQ(S.GetValue(-2, A).AsInteger(), 7);
    bool Cleared = false;
    S.OnClearInternalRecords = [&](TObject*) { Cleared = true; };
    S.Clear(true);
    EXPECT_FALSE(Cleared);
    EXPECT_EQ(S.GetValue(-2, A).AsInteger(), 7);
    S.Clear(false);
    EXPECT_TRUE(Cleared);
    EXPECT_EQ(S.GetInternalRecordSlotCount(), 0);
    // The storage clears again when the fixture frees it, after Cleared is gone.
    S.OnClearInternalRecords = {};
}

TEST_F(DataStorageTest, InsertAndDeleteShiftRecords) {
    TcxValueDef* A = Defs()->Add(IntType(), true, nullptr, false);
    for (Integer I = 0; I < 10; ++I)
        S.SetValue(S.AppendRecord(), A, Variant(I));
    S.InsertRecord(3);
    EXPECT_TRUE(VarIsNull(S.GetValue(3, A)));
    EXPECT_EQ(S.GetValue(4, A).AsInteger(), 3);
    // Descending deletes, then an ascending one, then appends.
    for (Integer I : {9, 7, 5, 3, 1})
        S.DeleteRecord(I);
    S.DeleteRecord(0);
    S.SetValue(S.AppendRecord(), A, Variant(100));
    S.InsertRecord(0);
    std::string Got;
    for (Integer I = 0; I < S.GetRecordCount(); ++I)
        Got += VarToStr(S.GetValue(I, A)) + ",";
    EXPECT_EQ(Got, ",2,3,5,7,9,100,");
    S.SetRecordCount(-5);
    EXPECT_EQ(S.GetRecordCount(), 0);
    EXPECT_THROW(S.GetValue(0, A), EListError);
    EXPECT_THROW(S.InsertRecord(1), EListError);
}

TEST_F(DataStorageTest, LoadRecordFromAReader) {
    TcxValueDef* A = Defs()->Add(IntType(), true, nullptr, false);
    TcxValueDef* B = Defs()->Add(StrType(), true, nullptr, true);
    TMapReader R;
    R.Values[A] = Variant(4);
    R.Values[B] = Variant("four");
    R.Texts[B] = "Four";
    const Integer I = S.AppendRecord();
    S.LoadRecord(I, &R, false);
    EXPECT_EQ(S.GetValue(I, A).AsInteger(), 4);
    EXPECT_EQ(S.GetValue(I, B).AsString(), "four");
    EXPECT_EQ(S.GetDisplayText(I, B), "Four");
    R.Skip = A;
    R.Values[A] = Variant(5);
    S.LoadRecord(I, &R, true);
    EXPECT_EQ(S.GetValue(I, A).AsInteger(), 4);
    S.LoadRecord(I, &R, false);
    EXPECT_EQ(S.GetValue(I, A).AsInteger(), 5);
    std::string Seen;
    S.ForEachValueDef(
        I,
        [&](TObject*, TcxValueDef* D, Integer Rec, TcxValueDefReader*, void*) {
            Seen += (D == A ? "A" : "B") + std::to_string(Rec);
        },
        nullptr, nullptr, nullptr);
    EXPECT_EQ(Seen, "A0B0");
}

TEST_F(DataStorageTest, DefinitionFlagsTakeEffectOnLayout) {
    TcxValueDef* A = Defs()->Add(IntType(), true, nullptr, false);
    A->SetKeepText(true);
    EXPECT_EQ(A->GetCellSize(), 5) << "the storage relays out only when definitions come or go";
    Defs()->Add(IntType(), true, nullptr, false);
    EXPECT_EQ(A->GetCellSize(), 5 + Integer(sizeof(void*)));
    TcxValueDef Copy(S.GetInternalValueDefs(), IntType());
    Copy.Assign(A);
    EXPECT_TRUE(Copy.GetKeepText());
}
