// Copying between data sets: LoadFromDataSet, SaveToDataSet, limits, flags.
#include "storage/memtable/MemTableTestSupport.h"

#include "platform/db/BlobField.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

// A dBase-like source: lower-case names, a field the mirror lacks.
std::unique_ptr<TkbmMemTable> Source() {
    auto T = MakeTable({{"id", ftString, 40},
                        {"date", ftDate},
                        {"descript", ftMemo},
                        {"contrast", ftInteger},
                        {"ppmode", ftBoolean},
                        {"onlyhere", ftInteger},
                        {"big", ftLargeint}});
    // The big value is 2^55 + 3. A double has 53 significant bits and steps by 8 at that size, so
    // a copy that went through floating point would come out as 2^55 and fail the text comparison.
    AddRecord(T.get(),
              {Variant("first"), VarFromDateTime(EncodeDate(2024, 5, 1)), Variant("text one"), Variant(3),
               Variant(true), Variant(1), Variant(static_cast<long long>((Int64(1) << 55) + 3))});
    // Between them, this record and the next have a null in each of the fields the mirror shares,
    // so a null copied as zero, false or empty text shows up whatever the field type.
    AddRecord(T.get(), {Variant("second"), Null(), Null(), Variant(30), Variant(false), Variant(2), Null()});
    // The memo holds a zero byte, and the explicit length of 7 keeps the part behind it. A copy
    // that treats the memo as zero-terminated text would deliver just "bin".
    AddRecord(T.get(), {Null(), VarFromDateTime(EncodeDate(1999, 12, 31)), Variant(AnsiString("bin\0ary", 7)),
                        Null(), Null(), Variant(3), Variant(static_cast<long long>(-5))});
    return T;
}

// Same fields as Source in upper case, except that IDX stands where the source has onlyhere. Each
// side therefore has one field without a partner, and a load has to cope with both directions.
std::unique_ptr<TkbmMemTable> Mirror() {
    return MakeTable({{"ID", ftString, 40},
                      {"DATE", ftDate},
                      {"DESCRIPT", ftMemo},
                      {"CONTRAST", ftInteger},
                      {"PPMODE", ftBoolean},
                      {"IDX", ftInteger},
                      {"BIG", ftLargeint}});
}

// Renders the current record as NAME=value texts in field order. A null becomes "<null>", so it
// differs from an empty string, and two rows are equal only when names, order, nulls and values
// all agree.
std::vector<std::string> Row(TDataSet* T) {
    std::vector<std::string> R;
    for (Integer I = 0; I < T->GetFieldCount(); ++I) {
        TField* F = T->GetField(I);
        R.push_back(F->GetFieldName() + "=" + (F->IsNull() ? std::string("<null>") : F->GetAsString()));
    }
    return R;
}

TEST(MemTableCopy, LoadMatchesNamesWithoutCaseAndSkipsOneSidedFields) {
    auto Src = Source();
    auto Dst = Mirror();
    // This record must be gone after the load: with flags 0 the count is 3, not 4.
    AddRecord(Dst.get(), {Variant("old")});
    // Puts the source on its second record, neither the first nor the last, so the check after the
    // load can tell a restored position from one left at either end of the walk.
    Src->First();
    Src->Next();
    Dst->LoadFromDataSet(Src.get(), 0);
    EXPECT_EQ(Dst->GetRecordCount(), 3); // emptied first
    EXPECT_EQ(Dst->GetLoadCount(), 3);
    EXPECT_TRUE(Dst->GetLoadedCompletely());
    EXPECT_EQ(Dst->GetRecNo(), 1);
    EXPECT_EQ(Src->FieldByName("id")->GetAsString(), "second"); // source back on its record
    Src->First();
    Dst->First();
    // Walks both tables in step, which works only because the load keeps the source's record
    // order.
    while (!Src->Eof()) {
        for (const char* Name : {"ID", "DATE", "DESCRIPT", "CONTRAST", "PPMODE", "BIG"}) {
            SCOPED_TRACE(Name);
            TField* S = Src->FieldByName(Name);
            TField* D = Dst->FieldByName(Name);
            EXPECT_EQ(S->IsNull(), D->IsNull());
            if (!S->IsNull()) {
                EXPECT_EQ(S->GetAsString(), D->GetAsString());
            }
        }
        // IDX has no source field, so it has to stay null in each loaded record instead of taking
        // a value from a neighbouring field.
        EXPECT_TRUE(Dst->FieldByName("IDX")->IsNull());
        Src->Next();
        Dst->Next();
    }
}

TEST(MemTableCopy, SaveWritesEveryValueNullAndBlob) {
    auto Src = Source();
    // The destination is built by Source too and then emptied, so its field names match letter for
    // letter. Row includes the names, and a Mirror would never compare equal.
    auto Dst = Source();
    Dst->EmptyTable();
    AddRecord(Dst.get(), {Variant("kept")});
    Src->SaveToDataSet(Dst.get(), 0);
    EXPECT_EQ(Src->GetSaveCount(), 3);
    EXPECT_EQ(Dst->GetRecordCount(), 4); // not emptied
    // The save appends three records, yet the destination ends on its own first record, not on the
    // last one written.
    EXPECT_EQ(Dst->GetRecNo(), 1);
    Src->First();
    Dst->First();
    // Steps over "kept", so that source record 1 is compared with destination record 2, and so on.
    Dst->Next();
    while (!Src->Eof()) {
        EXPECT_EQ(Row(Src.get()), Row(Dst.get()));
        Src->Next();
        Dst->Next();
    }
}

TEST(MemTableCopy, LimitsFlagsAndFilters) {
    auto Src = Source();
    auto Dst = Mirror();
    // A limit of 2 against three source records stops the load early, and GetLoadedCompletely
    // tells the caller that records were left behind.
    Dst->SetLoadLimit(2);
    Src->First();
    Dst->LoadFromDataSet(Src.get(), 0);
    EXPECT_EQ(Dst->GetRecordCount(), 2);
    EXPECT_FALSE(Dst->GetLoadedCompletely());
    // -1 lifts the limit again. The append then adds all three source records to the two already
    // there, which gives 5.
    Dst->SetLoadLimit(-1);
    Dst->LoadFromDataSet(Src.get(), mtcfAppend);
    EXPECT_EQ(Dst->GetRecordCount(), 5);
    EXPECT_TRUE(Dst->GetLoadedCompletely());
    // Caught by hand instead of with EXPECT_THROW because the exact message is checked too. FAIL
    // leaves the test at once if nothing is thrown.
    try {
        Dst->LoadFromDataSet(Src.get(), mtcfAppend | mtcfStructure);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot both append and copy structure.");
    }
    // A filtered table saves what its filter lets through.
    auto Out = Mirror();
    // The contrast values are 3, 30 and null. The null compares as false, so the third record is
    // not saved.
    Src->SetFilter("contrast >= 3");
    Src->SetFiltered(true);
    Src->SaveToDataSet(Out.get(), 0);
    EXPECT_EQ(Column(Out.get(), "ID"), (std::vector<std::string>{"first", "second"}));
    // Loading ignores the destination's read-only state.
    auto Ro = Mirror();
    Ro->SetReadOnly(true);
    // The field is locked as well as the table, so the load has to get past both levels.
    Ro->FieldByName("ID")->SetReadOnly(true);
    Src->SetFiltered(false);
    Ro->LoadFromDataSet(Src.get(), 0);
    EXPECT_EQ(Column(Ro.get(), "ID"), (std::vector<std::string>{"first", "second", "<null>"}));
    // Same object: nothing happens.
    Ro->LoadFromDataSet(Ro.get(), 0);
    // With flags 0 a load empties its destination before reading. If source and destination were
    // not recognised as the same table, that would destroy the records to be copied, so the count
    // must still be 3.
    EXPECT_EQ(Ro->GetRecordCount(), 3);
}

TEST(MemTableCopy, StructureCopy) {
    auto Src = Source();
    // Starts with neither fields nor definitions and is never opened here: the structure copy has
    // to define the fields, open the table and then load the records.
    TkbmMemTable Dst;
    Dst.LoadFromDataSet(Src.get(), mtcfStructure);
    ASSERT_TRUE(Dst.GetActive());
    EXPECT_EQ(Dst.GetFieldCount(), Src->GetFieldCount());
    EXPECT_EQ(Dst.GetRecordCount(), 3);
    EXPECT_EQ(Dst.FieldByName("descript")->GetDataType(), ftMemo);
}

// A source with persistent fields: D (calculated, N × 2), N (data), L
// (lookup of NAME in Names by N = ID).
struct TFieldedSource {
    // Owner is handed to the constructors of Table and of the three fields, so it has to be
    // declared before Table: members are initialised in declaration order.
    TComponent Owner;
    std::unique_ptr<TkbmMemTable> Names = MakeTable({{"ID", ftInteger}, {"NAME", ftString, 10}});
    TkbmMemTable* Table = new TkbmMemTable(&Owner);
    TFieldedSource() {
        AddRecord(Names.get(), {Variant(1), Variant("one")});
        AddRecord(Names.get(), {Variant(2), Variant("two")});
        // D is deliberately attached ahead of the data field N. Only then does the field order
        // show whether a copy kept the positions or put the data field first.
        auto* D = new TIntegerField(&Owner);
        D->SetFieldName("D");
        D->SetFieldKind(fkCalculated);
        D->SetDataSet(Table);
        auto* N = new TIntegerField(&Owner);
        N->SetFieldName("N");
        N->SetDataSet(Table);
        auto* L = new TStringField(&Owner);
        L->SetFieldName("L");
        L->SetSize(10);
        L->SetFieldKind(fkLookup);
        L->SetLookupDataSet(Names.get());
        L->SetKeyFields("N");
        L->SetLookupKeyFields("ID");
        L->SetLookupResultField("NAME");
        L->SetDataSet(Table);
        Table->OnCalcFields = [](TDataSet* DS) {
            DS->FieldByName("D")->SetAsInteger(DS->FieldByName("N")->GetAsInteger() * 2);
        };
        Table->SetAttachMaxCount(2);
        Table->Open();
        // Values go by field position, so the null fills the slot of the calculated D, and L gets
        // none. N runs 2, 1 while Names runs 1, 2, so a lookup that matched by record position
        // instead of by key would give the wrong names. The expected results are L = "two", "one"
        // and D = 4, 2.
        AddRecord(Table, {Null(), Variant(2)});
        AddRecord(Table, {Null(), Variant(1)});
    }
};

std::vector<std::string> FieldKinds(TDataSet* T) {
    std::vector<std::string> R;
    for (Integer I = 0; I < T->GetFieldCount(); ++I) {
        TField* F = T->GetField(I);
        R.push_back(F->GetFieldName() + ":" +
                    (F->GetFieldKind() == fkData     ? "data"
                     : F->GetFieldKind() == fkLookup ? "lookup"
                                                     : "calc"));
    }
    return R;
}

TEST(MemTableCopy, StructureCopyClonesLookupAndCalculatedFields) {
    struct Case {
        Word Flags;
        std::vector<std::string> Fields;
    };
    // Calculated and lookup fields are copied only when their flag is given. Without
    // mtcfKeepFieldPositions the data field N comes first, followed by D and then L; with it, the
    // source's order D, N, L stays.
    const std::vector<Case> Cases = {
        {mtcfStructure, {"N:data"}},
        {mtcfStructure | mtcfCalculatedFields, {"N:data", "D:calc"}},
        {mtcfStructure | mtcfLookupFields, {"N:data", "L:lookup"}},
        {mtcfStructure | mtcfCalculatedFields | mtcfLookupFields, {"N:data", "D:calc", "L:lookup"}},
        {mtcfStructure | mtcfCalculatedFields | mtcfLookupFields | mtcfKeepFieldPositions,
         {"D:calc", "N:data", "L:lookup"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Flags);
        TFieldedSource Src;
        TkbmMemTable Dst;
        Dst.OnCalcFields = [](TDataSet* DS) {
            // Not all cases clone D, so the handler has to look for it and do nothing when it is
            // absent.
            if (TField* D = DS->FindField("D")) D->SetAsInteger(DS->FieldByName("N")->GetAsInteger() * 2);
        };
        // A second structure copy replaces the first one's fields.
        Dst.LoadFromDataSet(Src.Table, C.Flags);
        Dst.LoadFromDataSet(Src.Table, C.Flags);
        ASSERT_TRUE(Dst.GetActive());
        // Compares the whole list, so a field left over from the first copy would appear as an
        // extra entry.
        EXPECT_EQ(FieldKinds(&Dst), C.Fields);
        EXPECT_EQ(Column(&Dst, "N"), (std::vector<std::string>{"2", "1"}));
        if (TField* L = Dst.FindField("L")) {
            // The clone refers to the same Names table, not to a copy of it. Src is declared
            // before Dst and so outlives it.
            EXPECT_EQ(L->GetLookupDataSet(), Src.Names.get());
            EXPECT_EQ(L->GetKeyFields(), "N");
            EXPECT_EQ(L->GetLookupKeyFields(), "ID");
            EXPECT_EQ(L->GetLookupResultField(), "NAME");
            EXPECT_EQ(L->GetSize(), 10);
            EXPECT_EQ(Column(&Dst, "L"), (std::vector<std::string>{"two", "one"}));
        }
        if (Dst.FindField("D")) {
            EXPECT_EQ(Column(&Dst, "D"), (std::vector<std::string>{"4", "2"}));
        }
    }
}

TEST(MemTableCopy, AttachingClonesTheMastersFields) {
    TFieldedSource Src;
    TkbmMemTable Attached;
    Attached.SetAttachedTo(Src.Table);
    // The fields are checked before Open: setting AttachedTo is enough to create them, in the
    // master's order.
    EXPECT_EQ(FieldKinds(&Attached), (std::vector<std::string>{"D:calc", "N:data", "L:lookup"}));
    // The attached table gets its own handler for D, set before it opens.
    Attached.OnCalcFields = Src.Table->OnCalcFields;
    Attached.Open();
    EXPECT_EQ(Column(&Attached, "L"), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(Column(&Attached, "D"), (std::vector<std::string>{"4", "2"}));
    Attached.Close();
    Attached.SetAttachedTo(nullptr);
}

TEST(MemTableCopy, AutoIncTakesSourceValuesOnlyIntoAnEmptyTable) {
    auto Src = MakeTable({{"ID", ftInteger}, {"S", ftString, 5}});
    AddRecord(Src.get(), {Variant(40), Variant("a")});
    AddRecord(Src.get(), {Variant(50), Variant("b")});
    auto Dst = MakeTable({{"ID", ftAutoInc}, {"S", ftString, 5}});
    // Dst holds no records, so its auto-increment field takes over the source's 40 and 50.
    Dst->LoadFromDataSet(Src.get(), 0);
    EXPECT_EQ(Column(Dst.get(), "ID"), (std::vector<std::string>{"40", "50"}));
    // Now the table has records, and taking 40 and 50 again would duplicate keys. The appended
    // records are numbered on from the highest value instead: 51 and 52.
    Dst->LoadFromDataSet(Src.get(), mtcfAppend);
    EXPECT_EQ(Column(Dst.get(), "ID"), (std::vector<std::string>{"40", "50", "51", "52"}));
}

TEST(MemTableCopy, UpdateToDataSetEditsAndAppends) {
    auto A = MakeTable({{"K", ftInteger}, {"V", ftString, 5}});
    auto B = MakeTable({{"K", ftInteger}, {"V", ftString, 5}});
    AddRecord(A.get(), {Variant(1), Variant("new1")});
    AddRecord(A.get(), {Variant(3), Variant("new3")});
    AddRecord(B.get(), {Variant(1), Variant("old1")});
    AddRecord(B.get(), {Variant(2), Variant("old2")});
    // K = 1 exists in both tables, so its record in B is edited in place. K = 3 is missing from B
    // and is appended, while K = 2, which A does not have, stays untouched.
    A->UpdateToDataSetDefault(B.get(), "K");
    EXPECT_EQ(Column(B.get(), "V"), (std::vector<std::string>{"new1", "old2", "new3"}));
}

} // namespace

namespace {

// Writing to or reading from another data set puts both back as found: the
// other one closed again when it was closed, the controls of both enabled
// again, also when the work fails half-way.
TEST(MemTableCopy, OtherDataSetAndControlsAreRestoredAlsoOnFailure) {
    enum TOp { opSave, opUpdate, opLoad };
    struct TCase {
        const char* Name;
        TOp Op;
        bool Throw;
    };
    const std::vector<TCase> Cases = {
        {"save", opSave, false},     {"save, failing", opSave, true},
        {"update", opUpdate, false}, {"update, failing", opUpdate, true},
        {"load", opLoad, false},     {"load, failing", opLoad, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Own = MakeTable({{"K", ftInteger}, {"V", ftString, 5}});
        AddRecord(Own.get(), {Variant(1), Variant("a")});
        AddRecord(Own.get(), {Variant(2), Variant("b")});
        // Written to, the other table is closed before; read from, it is
        // open (a closed memory table holds no records).
        auto Other = MakeTable({{"K", ftInteger}, {"V", ftString, 5}}, C.Op == opLoad);
        if (C.Op == opLoad) {
            AddRecord(Other.get(), {Variant(7), Variant("x")});
            AddRecord(Other.get(), {Variant(8), Variant("y")});
        }
        const bool OtherActive = Other->GetActive();
        // Throws at the first record handed to the event, when the operation is already under way
        // and has something to put back.
        auto Fail = [](TDataSet*, bool&) { throw Exception("stop"); };
        // The event belongs to Own in all cases: a load raises OnLoadRecord on the table being
        // filled, while save and update both raise OnSaveRecord on the table being read.
        if (C.Throw) {
            if (C.Op == opLoad)
                Own->OnLoadRecord = Fail;
            else
                Own->OnSaveRecord = Fail;
        }
        auto Run = [&] {
            switch (C.Op) {
            case opSave:
                Own->SaveToDataSet(Other.get(), 0);
                break;
            case opUpdate:
                Own->UpdateToDataSetDefault(Other.get(), "K");
                break;
            case opLoad:
                Own->LoadFromDataSet(Other.get(), 0);
                break;
            }
        };
        // EXPECT_THROW catches the exception, so the same checks below run after success and after
        // failure.
        if (C.Throw)
            EXPECT_THROW(Run(), Exception);
        else
            Run();
        EXPECT_EQ(Other->GetActive(), OtherActive);
        EXPECT_FALSE(Other->ControlsDisabled());
        EXPECT_FALSE(Own->ControlsDisabled());
        EXPECT_TRUE(Own->GetActive());
    }
}

} // namespace
