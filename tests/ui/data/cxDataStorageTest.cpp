#include "ui/data/cxDataStorage.h"

#include "platform/rtl/AddressCheck.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
    TcxValueDef* B = Defs()->Add(IntType(), true, nullptr, false);
    A->SetKeepText(true);
    EXPECT_EQ(A->GetCellSize(), 5 + Integer(sizeof(void*)));
    EXPECT_EQ(B->GetOffset(), A->GetOffset() + A->GetCellSize());
    Defs()->Add(IntType(), true, nullptr, false);
    EXPECT_EQ(A->GetCellSize(), 5 + Integer(sizeof(void*)));
    TcxValueDef Copy(S.GetInternalValueDefs(), IntType());
    Copy.Assign(A);
    EXPECT_TRUE(Copy.GetKeepText());
}

// Keeping a value or a text, or no longer keeping it, while records hold
// cells moves every record's cells to the new layout: values and texts kept
// stay, those no longer kept are freed (the leak check sees them), and a
// column added afterwards lands behind them.
TEST_F(DataStorageTest, KeepFlagsChangedWhileRecordsExistMoveTheirCells) {
    // Only flagged values are kept, so a definition's flag decides.
    S.SetStoreFlaggedValuesOnly(true);
    TcxValueDef* A = Defs()->Add(IntType(), true, nullptr, false);
    TcxValueDef* B = Defs()->Add(StrType(), true, nullptr, true);
    TcxValueDef* C = Defs()->Add(StrType(), true, nullptr, false);
    S.SetRecordCount(3);
    for (Integer R = 0; R < 3; ++R) {
        S.SetValue(R, A, Variant(10 + R));
        S.SetValue(R, B, Variant(AnsiString("b") + std::to_string(R)));
        S.SetDisplayText(R, B, AnsiString("text ") + std::to_string(R));
        S.SetValue(R, C, Variant(AnsiString("c") + std::to_string(R)));
    }
    A->SetKeepText(true);
    for (Integer R = 0; R < 3; ++R)
        S.SetDisplayText(R, A, AnsiString("a text ") + std::to_string(R));
    B->SetKeepText(false);
    C->SetKeepValue(false);
    TcxValueDef* D = Defs()->Add(StrType(), true, nullptr, true);
    for (Integer R = 0; R < 3; ++R) {
        S.SetValue(R, D, Variant(AnsiString("d") + std::to_string(R)));
        S.SetDisplayText(R, D, AnsiString("d text ") + std::to_string(R));
    }
    for (Integer R = 0; R < 3; ++R) {
        SCOPED_TRACE(R);
        EXPECT_EQ(S.GetValue(R, A).AsInteger(), 10 + R);
        EXPECT_EQ(S.GetDisplayText(R, A), AnsiString("a text ") + std::to_string(R));
        EXPECT_EQ(S.GetValue(R, B).AsString(), AnsiString("b") + std::to_string(R));
        EXPECT_TRUE(VarIsNull(S.GetValue(R, C)));
        EXPECT_EQ(S.GetValue(R, D).AsString(), AnsiString("d") + std::to_string(R));
        EXPECT_EQ(S.GetDisplayText(R, D), AnsiString("d text ") + std::to_string(R));
    }
    EXPECT_EQ(D->GetOffset() + D->GetCellSize(), Defs()->GetRecordSize());
    // Kept again: the cell is back, empty, and takes values.
    C->SetKeepValue(true);
    EXPECT_TRUE(VarIsNull(S.GetValue(1, C)));
    S.SetValue(1, C, Variant(AnsiString("again")));
    EXPECT_EQ(S.GetValue(1, C).AsString(), "again");
    EXPECT_EQ(S.GetValue(1, D).AsString(), "d1");
    S.SetRecordCount(0);
}

// The ordinary records' buffers come from the storage's pool: a randomized
// run of appends, inserts, deletes, count changes, writes of every value
// type (Nulls too) and columns coming and going, checked against a plain
// model after every step, with the pool's live buffers matching the records
// that have one.
TEST_F(DataStorageTest, PooledBuffersKeepEveryValueThroughRandomChanges) {
    const TcxValueTypeClass Types[] = {
        IntType(),
        StrType(),
        cxValueTypeClass<TcxFloatValueType>(),
        cxValueTypeClass<TcxCurrencyValueType>(),
        cxValueTypeClass<TcxDateTimeValueType>(),
        cxValueTypeClass<TcxBooleanValueType>(),
        cxValueTypeClass<TcxLargeIntValueType>(),
        cxValueTypeClass<TcxSmallintValueType>(),
        cxValueTypeClass<TcxWideStringValueType>(),
        cxValueTypeClass<TcxVariantValueType>(),
    };
    std::mt19937 Random(37);
    auto Pick = [&](int N) { return static_cast<Integer>(Random() % static_cast<unsigned>(N)); };
    auto ValueFor = [&](TcxValueTypeClass T) -> Variant {
        if (Pick(6) == 0) return Null();
        const int K = Pick(100000) - 50000;
        if (T == StrType() || T == cxValueTypeClass<TcxWideStringValueType>())
            return Variant(AnsiString("text ") + std::to_string(K) +
                           AnsiString(static_cast<std::size_t>(Pick(40)), 'x'));
        if (T == cxValueTypeClass<TcxFloatValueType>()) return Variant(K / 7.0);
        if (T == cxValueTypeClass<TcxCurrencyValueType>()) return Variant::MakeCurrencyRaw(K * 1000003LL);
        if (T == cxValueTypeClass<TcxDateTimeValueType>()) return Variant::MakeDate(40000.0 + K / 10.0);
        if (T == cxValueTypeClass<TcxBooleanValueType>()) return Variant(K % 2 == 0);
        if (T == cxValueTypeClass<TcxLargeIntValueType>()) return Variant(static_cast<long long>(K) << 20);
        if (T == cxValueTypeClass<TcxSmallintValueType>()) return Variant(static_cast<short>(K % 30000));
        if (T == cxValueTypeClass<TcxVariantValueType>() && K % 2 == 0)
            return Variant(AnsiString("v") + std::to_string(K));
        return Variant(K);
    };
    // The model: per record, its values by column (text form, "" for Null),
    // whether it has a buffer, and the kept display text of column 1.
    struct TRecord {
        std::vector<std::string> Values;
        bool HasBuffer = false;
        std::string Text;
    };
    std::vector<TcxValueDef*> Columns;
    std::vector<TRecord> Model;
    auto Text = [](const Variant& V) {
        return VarIsNull(V) ? std::string() : std::string("=") + VarToStr(V);
    };
    auto Write = [&](Integer R, Integer C) {
        const Variant V = ValueFor(Columns[static_cast<std::size_t>(C)]->GetValueType());
        S.SetValue(R, Columns[static_cast<std::size_t>(C)], V);
        TRecord& M = Model[static_cast<std::size_t>(R)];
        M.Values[static_cast<std::size_t>(C)] = Text(S.GetValue(R, Columns[static_cast<std::size_t>(C)]));
        ASSERT_EQ(VarIsNull(V), M.Values[static_cast<std::size_t>(C)].empty());
        M.HasBuffer = true;
    };
    auto Check = [&](const char* Step) {
        ASSERT_EQ(S.GetRecordCount(), static_cast<Integer>(Model.size())) << Step;
        std::size_t Buffers = 0;
        for (std::size_t R = 0; R < Model.size(); ++R) {
            Buffers += Model[R].HasBuffer;
            ASSERT_EQ(S.GetRecordBuffer(static_cast<Integer>(R)) != nullptr, Model[R].HasBuffer)
                << Step << " " << R;
            for (std::size_t C = 0; C < Columns.size(); ++C)
                ASSERT_EQ(Text(S.GetValue(static_cast<Integer>(R), Columns[C])), Model[R].Values[C])
                    << Step << " record " << R << " column " << C;
            if (Columns.size() > 1 && Columns[1]->IsTextKept()) {
                ASSERT_EQ(S.GetDisplayText(static_cast<Integer>(R), Columns[1]), Model[R].Text) << Step;
            }
        }
        const TcxRecordBufferPool& Pool = S.GetRecordBufferPool();
        ASSERT_EQ(Pool.GetLiveCount(), Buffers) << Step;
        ASSERT_GE(Pool.GetCapacity(), Buffers) << Step;
        if (Buffers == 0) {
            ASSERT_EQ(Pool.GetBlockCount(), 0u) << Step << ": blocks kept with no record";
        }
        ASSERT_EQ(Pool.GetBufferSize(),
                  Buffers ? std::max(Defs()->GetRecordSize(), 1) : Pool.GetBufferSize());
    };
    for (TcxValueTypeClass T : Types) {
        Columns.push_back(Defs()->Add(T, true, nullptr, Columns.size() == 1));
        for (TRecord& M : Model)
            M.Values.emplace_back();
    }
    const Integer Internal = S.AddInternalRecord();
    S.SetValue(Internal, Columns[1], Variant("internal"));
    for (int Step = 0; Step < 400; ++Step) {
        const Integer Count = static_cast<Integer>(Model.size());
        switch (Pick(10)) {
        case 0: // grow by many, some written
        case 1: {
            const Integer N = Count + 1 + Pick(300);
            S.SetRecordCount(N);
            Model.resize(static_cast<std::size_t>(N),
                         TRecord{std::vector<std::string>(Columns.size()), false, {}});
            for (Integer I = 0; I < N / 2; ++I)
                Write(Count + Pick(N - Count), Pick(static_cast<int>(Columns.size())));
            break;
        }
        case 2: { // shrink
            const Integer N = Count == 0 ? 0 : Pick(Count);
            S.SetRecordCount(N);
            Model.resize(static_cast<std::size_t>(N));
            break;
        }
        case 3: { // insert
            const Integer At = Pick(Count + 1);
            S.InsertRecord(At);
            Model.insert(Model.begin() + At, TRecord{std::vector<std::string>(Columns.size()), false, {}});
            break;
        }
        case 4: // delete a few
            for (int K = 0; K < 20 && !Model.empty(); ++K) {
                const Integer At = Pick(static_cast<int>(Model.size()));
                S.DeleteRecord(At);
                Model.erase(Model.begin() + At);
            }
            break;
        case 5: // display texts of the column that keeps them
            if (Count > 0 && Columns.size() > 1 && Columns[1]->IsTextKept()) {
                const Integer R = Pick(Count);
                const std::string T = "shown " + std::to_string(Step);
                S.SetDisplayText(R, Columns[1], T);
                Model[static_cast<std::size_t>(R)].Text = T;
                Model[static_cast<std::size_t>(R)].HasBuffer = true;
            }
            break;
        case 6: // a column comes (every buffer moves into a larger pool)
            if (Columns.size() < 14) {
                Columns.push_back(
                    Defs()->Add(Types[static_cast<std::size_t>(Pick(10))], true, nullptr, false));
                for (TRecord& M : Model)
                    M.Values.emplace_back();
            }
            break;
        case 7: // a column goes (every buffer moves into a smaller pool)
            if (Columns.size() > 3) {
                const std::size_t C =
                    2 + static_cast<std::size_t>(Pick(static_cast<int>(Columns.size()) - 2));
                delete Columns[C];
                Columns.erase(Columns.begin() + static_cast<std::ptrdiff_t>(C));
                for (TRecord& M : Model)
                    M.Values.erase(M.Values.begin() + static_cast<std::ptrdiff_t>(C));
            }
            break;
        default: // writes
            for (int K = 0; K < 50 && Count > 0; ++K)
                Write(Pick(Count), Pick(static_cast<int>(Columns.size())));
        }
        Check(std::to_string(Step).c_str());
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(S.GetValue(Internal, Columns[1]).AsString(), "internal");
    S.SetRecordCount(0);
    Model.clear();
    Check("emptied");
}

TEST_F(DataStorageTest, FreedBuffersAreReusedBeforeTheBlocksGrow) {
    TcxValueDef* A = Defs()->Add(StrType(), true, nullptr, false);
    S.SetRecordCount(1000);
    for (Integer I = 0; I < 1000; ++I)
        S.SetValue(I, A, Variant(std::to_string(I)));
    const TcxRecordBufferPool& Pool = S.GetRecordBufferPool();
    const std::size_t Capacity = Pool.GetCapacity(), Blocks = Pool.GetBlockCount();
    EXPECT_EQ(Pool.GetLiveCount(), 1000u);
    EXPECT_LT(Blocks, 20u) << "one allocation per block, not per record";
    // Every other record deleted, as many inserted and written again.
    for (Integer I = 999; I >= 0; I -= 2)
        S.DeleteRecord(I);
    EXPECT_EQ(Pool.GetLiveCount(), 500u);
    for (Integer I = 0; I < 500; ++I) {
        S.InsertRecord(I * 2);
        S.SetValue(I * 2, A, Variant("again"));
    }
    EXPECT_EQ(Pool.GetLiveCount(), 1000u);
    EXPECT_EQ(Pool.GetCapacity(), Capacity);
    EXPECT_EQ(Pool.GetBlockCount(), Blocks);
    EXPECT_EQ(S.GetValue(0, A).AsString(), "again");
    EXPECT_EQ(S.GetValue(1, A).AsString(), "0");
    EXPECT_EQ(S.GetValue(999, A).AsString(), "998");
    // The count shrunk to nothing gives every block back; growing again
    // starts afresh.
    S.SetRecordCount(0);
    EXPECT_EQ(Pool.GetBlockCount(), 0u);
    EXPECT_EQ(Pool.GetCapacity(), 0u);
    S.SetRecordCount(3);
    S.SetValue(2, A, Variant("x"));
    EXPECT_EQ(Pool.GetLiveCount(), 1u);
    EXPECT_TRUE(VarIsNull(S.GetValue(1, A)));
    S.Clear(true);
    EXPECT_EQ(Pool.GetBlockCount(), 0u);
}

// Under the address checker a pooled buffer is as fenced as its own
// allocation: touching the padding behind it or a freed neighbour is caught.
TEST(RecordBufferPoolDeathTest, OnlyLiveBuffersAreAddressable) {
#if !defined(KELDRO_ADDRESS_CHECKED)
    GTEST_SKIP() << "needs the address checker";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TcxRecordBufferPool Pool(13);
    Byte* A = Pool.Alloc();
    Byte* B = Pool.Alloc();
    Byte* C = Pool.Alloc();
    A[12] = 1;
    EXPECT_EQ(B[0], 0);
    auto Touch = [](Byte* At) { *static_cast<volatile Byte*>(At) = 7; };
    EXPECT_DEATH(Touch(A + 13), "AddressSanitizer");
    Pool.Free(B);
    EXPECT_DEATH(Touch(B + 8), "AddressSanitizer");
    // Given out again, the slot is open and zero-filled.
    Byte* D = Pool.Alloc();
    ASSERT_EQ(D, B);
    EXPECT_EQ(D[8], 0);
    D[12] = 1;
    Pool.Free(A);
    Pool.Free(C);
    Pool.Free(D);
    EXPECT_EQ(Pool.GetBlockCount(), 0u);
#endif
}

namespace {

// A reader of one row at a time that puts its texts straight into the
// cells, as a data-set reader does, and its other values by variant.
struct TRowReader : TcxValueDefReader {
    TcxDataStorage* Storage = nullptr;
    TcxValueDef* TextDef = nullptr;
    std::vector<Variant> Texts; // by row; Null for none
    std::vector<AnsiString> Shown;
    std::size_t Row = 0;
    // An internal record's definitions are the twins of the ordinary ones.
    bool IsText(TcxValueDef* Def) const { return Def == TextDef || Def->GetLinkObject() == TextDef; }
    Variant GetValue(TcxValueDef* Def) override {
        return IsText(Def) ? Texts.at(Row) : Variant(static_cast<Integer>(Row));
    }
    AnsiString GetDisplayText(TcxValueDef*) override { return Shown.at(Row); }
    bool ReadCell(TcxValueDef* Def, Byte* Cell) override {
        if (!IsText(Def)) return false;
        const Variant& V = Texts.at(Row);
        if (VarIsNull(V)) {
            Def->GetValueType()->FreeCell(Cell + 1);
            Cell[0] = 0;
        } else {
            Storage->SetCellText(Def, Cell + 1, VarToStr(V));
            Cell[0] = 1;
        }
        return true;
    }
};

} // namespace

// The texts of a read of every record stand together in the storage's room
// (texts longer than a string keeps inline among them), and read, change,
// sort and go as texts of their own do; the room goes with the last record.
TEST_F(DataStorageTest, TextsOfAReadOfEveryRecordLiveInTheStoragesRoom) {
    const AnsiString Long(40, 'x');
    struct TCase {
        const char* Name;
        std::function<void(TcxDataStorage&, TcxValueDef*, TcxValueDef*)> Change;
        std::vector<const char*> Expected; // N by record, "?" for Null
        std::vector<const char*> Shown;    // display texts by record
        bool RoomKept;
    };
    const TCase Cases[] = {
        {"as loaded",
         [](TcxDataStorage&, TcxValueDef*, TcxValueDef*) {},
         {"b", "?", "a", "L"},
         {"B", "-", "A", "L"},
         true},
        {"values written over",
         [](TcxDataStorage& S, TcxValueDef*, TcxValueDef* N) {
             S.SetValue(0, N, Variant("bee"));
             S.SetValue(2, N, Null());
             S.SetValue(1, N, Variant(AnsiString(30, 'y')));
             S.SetDisplayText(3, N, "shown");
         },
         {"bee", "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", "?", "L"},
         {"B", "-", "A", "shown"},
         true},
        {"null then a value again",
         [](TcxDataStorage& S, TcxValueDef*, TcxValueDef* N) {
             S.SetValue(3, N, Null());
             S.SetValue(3, N, Variant("c"));
         },
         {"b", "?", "a", "c"},
         {"B", "-", "A", "L"},
         true},
        {"deleted and inserted",
         [](TcxDataStorage& S, TcxValueDef*, TcxValueDef* N) {
             S.DeleteRecord(0);
             S.InsertRecord(1);
             S.SetValue(1, N, Variant("new"));
             S.SetDisplayText(1, N, "NEW");
         },
         {"?", "new", "a", "L"},
         {"-", "NEW", "A", "L"},
         true},
        {"a column added and one removed",
         [](TcxDataStorage& S, TcxValueDef* I, TcxValueDef*) {
             S.GetValueDefs()->Add(StrType(), true, nullptr, false);
             delete I;
         },
         {"b", "?", "a", "L"},
         {"B", "-", "A", "L"},
         true},
        {"text no longer kept",
         [](TcxDataStorage&, TcxValueDef*, TcxValueDef* N) { N->SetKeepText(false); },
         {"b", "?", "a", "L"},
         {"b", "", "a", "L"},
         true},
        {"every record deleted",
         [](TcxDataStorage& S, TcxValueDef*, TcxValueDef*) { S.SetRecordCount(0); },
         {},
         {},
         false},
        {"cleared", [](TcxDataStorage& S, TcxValueDef*, TcxValueDef*) { S.Clear(true); }, {}, {}, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxDataStorage Storage;
        TcxValueDef* I = Storage.GetValueDefs()->Add(IntType(), true, nullptr, false);
        TcxValueDef* N = Storage.GetValueDefs()->Add(StrType(), true, nullptr, true);
        TRowReader R;
        R.Storage = &Storage;
        R.TextDef = N;
        R.Texts = {Variant("b"), Null(), Variant("a"), Variant(Long)};
        R.Shown = {"B", "-", "A", Long};
        Storage.BeginReadAll(&R);
        for (R.Row = 0; R.Row < R.Texts.size(); ++R.Row)
            Storage.LoadRecord(Storage.AppendRecord(), &R, true);
        Storage.EndReadAll();
        ASSERT_GT(Storage.GetTextRoom().GetBlockCount(), 0u);
        EXPECT_EQ(Storage.GetValue(3, I).AsInteger(), 3);
        // The long text sorts after "b" and "a" before it; Null first.
        EXPECT_LT(Storage.CompareRecords(2, 0, N), 0);
        EXPECT_GT(Storage.CompareRecords(3, 0, N), 0);
        EXPECT_LT(Storage.CompareRecords(1, 2, N), 0);
        C.Change(Storage, I, N);
        ASSERT_EQ(Storage.GetRecordCount(), static_cast<Integer>(C.Expected.size()));
        for (Integer Rec = 0; Rec < Storage.GetRecordCount(); ++Rec) {
            const Variant V = Storage.GetValue(Rec, N);
            const std::string Want = C.Expected[static_cast<std::size_t>(Rec)];
            EXPECT_EQ(VarIsNull(V) ? std::string("?") : std::string(VarToStr(V)), Want == "L" ? Long : Want)
                << Rec;
            const std::string Shown = C.Shown[static_cast<std::size_t>(Rec)];
            EXPECT_EQ(Storage.GetDisplayText(Rec, N), Shown == "L" ? Long : Shown) << Rec;
        }
        EXPECT_EQ(Storage.GetTextRoom().GetBlockCount() > 0, C.RoomKept);
    }
}

// Outside a read of every record, and for internal records, a text is a
// heap text of its own: the room stays empty.
TEST_F(DataStorageTest, TextsOutsideAReadOfEveryRecordAreTheirOwn) {
    TcxValueDef* I = Defs()->Add(IntType(), true, nullptr, false);
    TcxValueDef* N = Defs()->Add(StrType(), true, nullptr, true);
    TRowReader R;
    R.Storage = &S;
    R.TextDef = N;
    R.Texts = {Variant("one"), Variant("two")};
    R.Shown = {"One", "Two"};
    S.LoadRecord(S.AppendRecord(), &R, true);
    const Integer Internal = S.AddInternalRecord();
    S.BeginReadAll(&R);
    R.Row = 1;
    S.LoadRecord(Internal, &R, true);
    S.EndReadAll();
    EXPECT_EQ(S.GetTextRoom().GetBlockCount(), 0u);
    EXPECT_EQ(S.GetValue(0, N).AsString(), "one");
    EXPECT_EQ(S.GetDisplayText(0, N), "One");
    EXPECT_EQ(S.GetValue(Internal, N).AsString(), "two");
    EXPECT_EQ(S.GetDisplayText(Internal, N), "Two");
    EXPECT_EQ(S.GetValue(Internal, I).AsInteger(), 1);
}

// Room made for records before a load changes nothing the records show:
// appended, inserted among the first ones and deleted, with or without the
// room made (a count of 0 or less makes none), they keep their values in
// order.
TEST_F(DataStorageTest, RoomMadeForRecordsLeavesTheirValuesAndOrder) {
    struct TCase {
        const char* Name;
        Integer Before; // records appended before the room is made
        Integer Room;
        Integer After; // records appended after
    };
    const TCase Cases[] = {
        {"room for all, none before", 0, 40, 40}, {"room for fewer than come", 0, 5, 40},
        {"room after some records", 7, 30, 20},   {"no room", 3, 0, 20},
        {"a negative count", 3, -5, 20},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxDataStorage Storage;
        TcxValueDef* I = Storage.GetValueDefs()->Add(IntType(), true, nullptr, false);
        TcxValueDef* N = Storage.GetValueDefs()->Add(StrType(), true, nullptr, false);
        std::vector<std::string> Want;
        auto Append = [&](Integer K) {
            const Integer R = Storage.AppendRecord();
            Storage.SetValue(R, I, Variant(K));
            if (K % 4) Storage.SetValue(R, N, Variant(AnsiString("n") + IntToStr(K)));
            Want.push_back(std::to_string(K) + (K % 4 ? " n" + std::to_string(K) : " ?"));
        };
        Integer K = 0;
        for (; K < C.Before; ++K)
            Append(K);
        Storage.ReserveRecords(C.Room);
        for (Integer J = 0; J < C.After; ++J, ++K)
            Append(K);
        // An insert near the front and deletes from the middle and the end.
        Storage.InsertRecord(1);
        Storage.SetValue(1, I, Variant(-1));
        Want.insert(Want.begin() + 1, "-1 ?");
        Storage.DeleteRecord(5);
        Want.erase(Want.begin() + 5);
        Storage.DeleteRecord(Storage.GetRecordCount() - 1);
        Want.pop_back();
        Append(99);
        std::vector<std::string> Got;
        for (Integer R = 0; R < Storage.GetRecordCount(); ++R) {
            const Variant V = Storage.GetValue(R, N);
            Got.push_back(std::string(VarToStr(Storage.GetValue(R, I))) + " " +
                          (VarIsNull(V) ? std::string("?") : std::string(VarToStr(V))));
        }
        EXPECT_EQ(Got, Want);
    }
}

namespace {

// Gives row Row: every integer definition Row * 10 + its place (Null in row
// 2), every text definition "t" and the row (Null in row 1), display texts
// "shown" and the row. With Whole it fills the integer cells in a read of
// the whole record (refusing the rows in Refused), otherwise every value
// comes through GetValue.
struct TWholeReader : TcxValueDefReader {
    TcxDataStorage* Storage = nullptr;
    bool Whole = false;
    std::vector<std::size_t> Refused;
    std::size_t Row = 0;
    int Plans = 0;
    std::vector<TCellStep> Taken;
    Variant Value(TcxValueDef* Def) const {
        const Integer Place = Storage->GetValueDefs()->GetCount();
        Integer I = 0;
        while (I < Place && Storage->GetValueDefs()->GetItem(I) != Def)
            ++I;
        if (Def->GetValueType() == IntType())
            return Row == 2 ? Null() : Variant(static_cast<Integer>(Row * 10) + I);
        return Row == 1 ? Null() : Variant(AnsiString("t") + IntToStr(static_cast<Integer>(Row)));
    }
    Variant GetValue(TcxValueDef* Def) override { return Value(Def); }
    AnsiString GetDisplayText(TcxValueDef*) override { return "shown" + IntToStr(static_cast<Integer>(Row)); }
    void BeginRecordReads(const std::vector<TCellStep>& Steps, std::vector<char>& Take) override {
        ++Plans;
        Taken.clear();
        if (!Whole) return;
        for (std::size_t K = 0; K < Steps.size(); ++K)
            if (Steps[K].Def->GetValueType() == IntType()) {
                Take[K] = 1;
                Taken.push_back(Steps[K]);
            }
    }
    bool ReadRecordCells(Byte* Buffer) override {
        if (std::find(Refused.begin(), Refused.end(), Row) != Refused.end()) return false;
        for (const TCellStep& S : Taken) {
            const Variant V = Value(S.Def);
            Byte* Cell = Buffer + S.Offset;
            Cell[0] = VarIsNull(V) ? 0 : 1;
            const Integer I = VarIsNull(V) ? 0 : V.AsInteger();
            std::memcpy(Cell + 1, &I, sizeof I);
        }
        return true;
    }
};

// Each definition answers a value of its own, whatever its place: the
// record's row times ten plus the definition's tag. A handler may run once,
// at one row, on the value or the text of one definition.
struct TTaggedReader : TcxValueDefReader {
    TcxDataStorage* Storage = nullptr;
    std::map<const TcxValueDef*, int> Tag;
    std::size_t Row = 0;
    std::size_t HandlerRow = 0;
    const TcxValueDef* HandlerDef = nullptr;
    bool OnText = false;
    std::function<void()> Handler;
    void Fire(TcxValueDef* Def, bool Text) {
        if (Handler && Row == HandlerRow && Def == HandlerDef && Text == OnText)
            std::exchange(Handler, nullptr)();
    }
    Variant GetValue(TcxValueDef* Def) override {
        Fire(Def, false);
        return Variant(static_cast<Integer>(Row) * 10 + Tag.at(Def));
    }
    AnsiString GetDisplayText(TcxValueDef* Def) override {
        Fire(Def, true);
        return "shown" + IntToStr(static_cast<Integer>(Row) * 10 + Tag.at(Def));
    }
};

} // namespace

// A read of every record that takes cells whole holds what a read of each
// value holds: when a definition comes mid-read (the cells are planned
// again), when the reader refuses a record (read value by value) and with
// display texts kept beside the cells it takes.
TEST(DataStorageWholeReadTest, AReadOfWholeRecordsHoldsWhatAReadOfEachValueHolds) {
    struct TCase {
        const char* Name;
        // Before the record of that row is loaded.
        std::function<void(TcxDataStorage&, std::size_t)> BeforeRow;
        std::vector<std::size_t> Refused;
        bool KeepText;
        // Of the read taking cells whole: the text between the integers is
        // read one by one, so each planning asks again for the cells before
        // it alone.
        int Plans;
    };
    const TCase Cases[] = {
        {"as read", [](TcxDataStorage&, std::size_t) {}, {}, false, 2},
        {"a definition added before the third record",
         [](TcxDataStorage& S, std::size_t Row) {
             if (Row == 2) S.GetValueDefs()->Add(IntType(), true, nullptr, false);
         },
         {},
         false,
         4},
        {"a definition removed before the second record",
         [](TcxDataStorage& S, std::size_t Row) {
             if (Row == 1) delete S.GetValueDefs()->GetItem(0);
         },
         {},
         false,
         4},
        {"records refused", [](TcxDataStorage&, std::size_t) {}, {0, 3}, false, 2},
        {"display texts kept", [](TcxDataStorage&, std::size_t) {}, {1}, true, 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<std::string> Held[2];
        for (int Whole = 0; Whole < 2; ++Whole) {
            TcxDataStorage Storage;
            Storage.GetValueDefs()->Add(IntType(), true, nullptr, C.KeepText);
            Storage.GetValueDefs()->Add(StrType(), true, nullptr, C.KeepText);
            Storage.GetValueDefs()->Add(IntType(), true, nullptr, false);
            TWholeReader R;
            R.Storage = &Storage;
            R.Whole = Whole != 0;
            R.Refused = C.Refused;
            Storage.BeginReadAll(&R);
            for (R.Row = 0; R.Row < 5; ++R.Row) {
                C.BeforeRow(Storage, R.Row);
                Storage.LoadRecord(Storage.AppendRecord(), &R, true);
            }
            Storage.EndReadAll();
            if (Whole) {
                EXPECT_EQ(R.Plans, C.Plans);
            }
            for (Integer Rec = 0; Rec < Storage.GetRecordCount(); ++Rec)
                for (Integer I = 0; I < Storage.GetValueDefs()->GetCount(); ++I) {
                    TcxValueDef* D = Storage.GetValueDefs()->GetItem(I);
                    const Variant V = Storage.GetValue(Rec, D);
                    Held[Whole].push_back(std::to_string(Rec) + ":" + std::to_string(I) + " " +
                                          (VarIsNull(V) ? std::string("?") : std::string(VarToStr(V))) +
                                          " [" + Storage.GetDisplayText(Rec, D) + "]");
                }
        }
        EXPECT_EQ(Held[1], Held[0]);
        EXPECT_FALSE(Held[0].empty());
    }
}

// A handler asked for a value or a display text in the middle of a load may
// add or remove a column: the load must not go on over the steps planned
// for the old columns (a removed definition would be read after it was
// freed, an added one shifts every cell). Every record then holds the value
// of every column that was there when it was read.
TEST(DataStorageWholeReadTest, AHandlerThatChangesTheColumnsMidRecordLeavesEveryRecordWhole) {
    struct TCase {
        const char* Name;
        bool OnText;
        bool Remove; // else a column is added
    };
    const TCase Cases[] = {
        {"a column added while a value is read", false, false},
        {"a column removed while a value is read", false, true},
        {"a column added while a text is read", true, false},
        {"a column removed while a text is read", true, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxDataStorage Storage;
        TTaggedReader R;
        R.Storage = &Storage;
        TcxValueDef* A = Storage.GetValueDefs()->Add(IntType(), true, nullptr, true);
        TcxValueDef* B = Storage.GetValueDefs()->Add(IntType(), true, nullptr, true);
        TcxValueDef* D = Storage.GetValueDefs()->Add(IntType(), true, nullptr, true);
        R.Tag = {{A, 1}, {B, 2}, {D, 3}};
        TcxValueDef* Added = nullptr;
        R.HandlerRow = 2;
        R.HandlerDef = A;
        R.OnText = C.OnText;
        R.Handler = [&] {
            if (C.Remove) {
                R.Tag.erase(B);
                delete B;
                B = nullptr;
            } else {
                Added = Storage.GetValueDefs()->Add(IntType(), true, nullptr, true);
                R.Tag[Added] = 4;
            }
        };
        Storage.BeginReadAll(&R);
        for (R.Row = 0; R.Row < 5; ++R.Row)
            Storage.LoadRecord(Storage.AppendRecord(), &R, true);
        Storage.EndReadAll();
        EXPECT_FALSE(R.Handler); // it ran
        for (Integer Rec = 0; Rec < 5; ++Rec)
            for (Integer I = 0; I < Storage.GetValueDefs()->GetCount(); ++I) {
                TcxValueDef* Def = Storage.GetValueDefs()->GetItem(I);
                SCOPED_TRACE(std::to_string(Rec) + ":" + std::to_string(R.Tag.at(Def)));
                const Variant V = Storage.GetValue(Rec, Def);
                if (Def == Added && Rec < 2) {
                    EXPECT_TRUE(VarIsNull(V)); // not there when those were read
                    continue;
                }
                ASSERT_FALSE(VarIsNull(V));
                EXPECT_EQ(V.AsInteger(), Rec * 10 + R.Tag.at(Def));
                EXPECT_EQ(Storage.GetDisplayText(Rec, Def), "shown" + IntToStr(Rec * 10 + R.Tag.at(Def)));
            }
    }
}
