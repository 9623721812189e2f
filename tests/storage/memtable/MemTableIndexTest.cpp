// Indexes: field options, sorting, unique keys, upkeep on changes, Locate and
// Lookup through and without an index, value comparison.
#include "storage/memtable/MemTableIndex.h"
#include "storage/memtable/MemTableTestSupport.h"

#include "platform/db/Field.h"
#include "platform/os/Locale.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>

namespace {

std::unique_ptr<TkbmMemTable> Names(const std::vector<const char*>& Values) {
    auto T = MakeTable({{"NAME", ftString, 20}, {"N", ftInteger}});
    int I = 0;
    for (const char* V : Values)
        AddRecord(T.get(), {V ? Variant(V) : Null(), Variant(I++)});
    return T;
}

TEST(MemTableIndex, FieldNameOptionsOrderTheRecords) {
    struct Case {
        const char* IndexFieldNames;
        std::vector<std::string> Order;
    };
    const std::vector<Case> Cases = {
        {"NAME", {"<null>", "a", "A", "b", "B", "c"}},
        {"NAME:D", {"c", "B", "b", "A", "a", "<null>"}},
        // Case ignored and descending: appended records carry a position
        // hint, so equal keys compare equal and keep slot order.
        {"NAME:CD", {"c", "b", "B", "A", "a", "<null>"}},
        {"NAME:C", {"<null>", "A", "a", "b", "B", "c"}},
        {"NAME:L", {"<null>", "A", "B", "a", "b", "c"}},
        {"NAME:LC", {"<null>", "A", "a", "b", "B", "c"}},
        {"", {"b", "A", "<null>", "c", "a", "B"}},
    };
    auto T = Names({"b", "A", nullptr, "c", "a", "B"});
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.IndexFieldNames);
        T->SetIndexFieldNames(C.IndexFieldNames);
        EXPECT_EQ(Column(T.get(), "NAME"), C.Order);
    }
}

TEST(MemTableIndex, CaseInsensitiveDescendingKeepsEqualKeysTogether) {
    auto T = Names({"x", "Y", "y", "X", "z"});
    T->SetIndexFieldNames("NAME:CD");
    const auto Order = Column(T.get(), "NAME");
    ASSERT_EQ(Order.size(), 5u);
    EXPECT_EQ(Order[0], "z");
    EXPECT_TRUE((Order[1] == "Y" || Order[1] == "y") && (Order[2] == "Y" || Order[2] == "y"));
    EXPECT_TRUE((Order[3] == "X" || Order[3] == "x") && (Order[4] == "X" || Order[4] == "x"));
}

TEST(MemTableIndex, SortingOnTwoFieldsAndUpkeep) {
    auto T = MakeTable({{"A", ftInteger}, {"B", ftString, 10}});
    const std::vector<std::pair<int, const char*>> Rows = {{2, "x"}, {1, "z"}, {2, "a"}, {1, "b"}, {3, "m"}};
    for (const auto& R : Rows)
        AddRecord(T.get(), {Variant(R.first), Variant(R.second)});
    T->SetIndexFieldNames("A;B");
    EXPECT_EQ(Column(T.get(), "B"), (std::vector<std::string>{"b", "z", "a", "x", "m"}));
    // Changes keep the selected index in order.
    ASSERT_TRUE(T->Locate("B", Variant("z"), {}));
    T->Edit();
    T->FieldByName("A")->SetAsInteger(3);
    T->Post();
    AddRecord(T.get(), {Variant(0), Variant("first")});
    ASSERT_TRUE(T->Locate("B", Variant("a"), {}));
    T->Delete();
    EXPECT_EQ(Column(T.get(), "B"), (std::vector<std::string>{"first", "b", "x", "m", "z"}));
    // The row-order index kept insertion order all along.
    T->SetIndexFieldNames("");
    EXPECT_EQ(Column(T.get(), "B"), (std::vector<std::string>{"x", "z", "b", "m", "first"}));
}

TEST(MemTableIndex, NumericSortsAgreeWithRecordComparison) {
    auto T = MakeTable({{"N", ftInteger}, {"F", ftFloat}, {"ID", ftInteger}});
    for (int I = 0; I < 300; ++I)
        AddRecord(T.get(), {I % 17 == 0 ? Null() : Variant((I * 37) % 11 - 5),
                            I % 13 == 0 ? Null() : Variant(((I * 53) % 7) / 2.0), Variant(I)});
    for (const char* Fields : {"N", "N:D", "F;N", "N:D;F", "F:N", "N:DN;F"}) {
        SCOPED_TRACE(Fields);
        T->SetIndexFieldNames(Fields);
        const auto Fast = Column(T.get(), "ID");
        // The same index sorted through the record comparison (a compare
        // handler turns the numeric shortcut off).
        T->OnCompareFields = [](TDataSet*, TField* F, const char* K, const char* V, TFieldType Type,
                                TkbmifoOptions O, bool& Full, Integer& R) {
            (void)F;
            R = CompareFieldValues(K, V, Type, 1024, O, Full);
        };
        T->GetCurrentIndex()->Rebuild();
        const auto Slow = Column(T.get(), "ID");
        T->OnCompareFields = nullptr;
        EXPECT_EQ(Fast, Slow);
        T->SetIndexFieldNames("");
    }
}

TEST(MemTableIndex, NumericSortsOfManyRecordsAgreeWithRecordComparison) {
    // Past the count that is simply sorted whole: the keys go through the
    // buckets, with Nulls, ties and negative values, both ways.
    auto T = MakeTable({{"N", ftInteger}, {"L", ftLargeint}, {"ID", ftInteger}});
    T->DisableControls();
    for (int I = 0; I < 5000; ++I)
        AddRecord(T.get(),
                  {I % 19 == 0 ? Null() : Variant((I * 7919) % 3001 - 1500),
                   I % 23 == 0 ? Null() : Variant(static_cast<Int64>((I * 31) % 97 - 48) << 36), Variant(I)});
    T->EnableControls();
    for (const char* Fields : {"N", "N:D", "L", "L:D"}) {
        SCOPED_TRACE(Fields);
        T->SetIndexFieldNames(Fields);
        const auto Fast = Column(T.get(), "ID");
        T->OnCompareFields = [](TDataSet*, TField*, const char* K, const char* V, TFieldType Type,
                                TkbmifoOptions O, bool& Full,
                                Integer& R) { R = CompareFieldValues(K, V, Type, 1024, O, Full); };
        T->GetCurrentIndex()->Rebuild();
        const auto Slow = Column(T.get(), "ID");
        T->OnCompareFields = nullptr;
        ASSERT_EQ(Fast.size(), 5000u);
        EXPECT_EQ(Fast, Slow);
        T->SetIndexFieldNames("");
    }
}

TEST(MemTableIndex, NumericSortOfEveryTypeAgreesWithRecordComparison) {
    auto T = MakeTable({{"S", ftSmallint},
                        {"W", ftWord},
                        {"B", ftBoolean},
                        {"L", ftLargeint},
                        {"D", ftDate},
                        {"C", ftCurrency},
                        {"F", ftFloat},
                        {"ID", ftInteger}});
    auto Src = MakeTable({{"S", ftSmallint}, {"L", ftLargeint}, {"F", ftFloat}, {"ID", ftInteger}});
    for (int I = 0; I < 120; ++I)
        AddRecord(Src.get(), {Variant(static_cast<Integer>((I * 7919) % 61 - 30)),
                              I % 11 == 0 ? Null() : Variant(static_cast<Int64>((I * 31) % 9 - 4) << 40),
                              Variant(I % 5 == 0 ? -0.0 : ((I * 13) % 9 - 4) / 4.0), Variant(I)});
    // Loaded records carry no position hint; those appended afterwards do.
    T->LoadFromDataSet(Src.get(), 0);
    for (int I = 120; I < 200; ++I)
        AddRecord(T.get(), {Variant(static_cast<Integer>((I * 7919) % 61 - 30)),
                            Variant(static_cast<Integer>((I * 17) % 5)), Variant(I % 3 == 0),
                            Variant(static_cast<Int64>((I * 31) % 9 - 4) << 40),
                            Variant(EncodeDate(2020, 1, 1 + I % 4)), Variant((I % 7) * 0.25),
                            Variant(I % 5 == 0 ? 0.0 : ((I * 13) % 9 - 4) / 4.0), Variant(I)});
    for (const char* Fields : {"S", "S:D", "W", "W:D", "B", "L", "L:D", "D:D", "C", "F", "F:D"}) {
        SCOPED_TRACE(Fields);
        T->SetIndexFieldNames(Fields);
        const auto Fast = Column(T.get(), "ID");
        T->OnCompareFields = [](TDataSet*, TField*, const char* K, const char* V, TFieldType Type,
                                TkbmifoOptions O, bool& Full,
                                Integer& R) { R = CompareFieldValues(K, V, Type, 1024, O, Full); };
        T->GetCurrentIndex()->Rebuild();
        const auto Slow = Column(T.get(), "ID");
        T->OnCompareFields = nullptr;
        EXPECT_EQ(Fast, Slow);
        // Each neighbour pair agrees with the comparison and its tie-break.
        TkbmIndex* Index = T->GetCurrentIndex();
        for (Integer P = 1; P < Index->GetCount(); ++P)
            EXPECT_LE(Index->CompareIndexRecords(Index->GetFieldList(), Index->At(P - 1), false, true,
                                                 Index->At(P)),
                      0);
        T->SetIndexFieldNames("");
    }
}

// The record comparison of the table's locale, as a compare handler (which
// also turns the sort-key shortcut off).
void CompareInLocale(TDataSet* DataSet, TField*, const char* K, const char* V, TFieldType Type,
                     TkbmifoOptions O, bool& Full, Integer& R) {
    R = CompareFieldValues(K, V, Type, static_cast<TkbmMemTable*>(DataSet)->GetLocaleID(), O, Full);
}

TEST(MemTableIndex, TextSortsAgreeWithRecordComparison) {
    auto T = MakeTable({{"S", ftString, 12}, {"ID", ftInteger}});
    // Short texts that tie often and differ in case, accents, hyphens,
    // apostrophes, expanded letters (the ß, æ of page 1252) and spaces.
    const char Letters[] = "aAbBeEoO-' 1\xC0\xE0\xC9\xE9\xDF\xE6\xFF";
    std::mt19937 Random(37);
    for (int I = 0; I < 400; ++I) {
        std::string S;
        for (unsigned Length = Random() % 6; Length > 0; --Length)
            S.push_back(Letters[Random() % (sizeof Letters - 1)]);
        AddRecord(T.get(), {I % 23 == 0 ? Null() : Variant(AnsiString(S)), Variant(I)});
    }
    // Russian reads the bytes above 0xC0 as Cyrillic letters: switching
    // the locale must change the keys.
    for (Integer Locale : {1024, 0x0419}) {
        T->SetLocaleID(Locale);
        for (const char* Fields : {"S", "S:D", "S:C", "S:CD", "S:L"}) {
            SCOPED_TRACE(std::string(Fields) + " in locale " + std::to_string(Locale));
            T->SetIndexFieldNames(Fields);
            // The index may have been sorted before the locale changed.
            T->GetCurrentIndex()->Rebuild();
            const auto Fast = Column(T.get(), "ID");
            T->OnCompareFields = CompareInLocale;
            T->GetCurrentIndex()->Rebuild();
            const auto Slow = Column(T.get(), "ID");
            T->OnCompareFields = nullptr;
            EXPECT_EQ(Fast, Slow);
            T->SetIndexFieldNames("");
        }
    }
}

TEST(MemTableIndex, ChangingTheLocaleSortsTheOpenIndexesAgain) {
    // 0xC0 is a capital A with grave in the default locale's code page
    // (before "b") and a Cyrillic capital A in Russian's (after "b"). The
    // cursor stays on its record; a search finds keys in the new order.
    using TSetter = void (*)(TkbmMemTable*);
    const std::pair<const char*, TSetter> Ways[] = {
        {"locale", [](TkbmMemTable* T) { T->SetLocaleID(0x0419); }},
        {"language", [](TkbmMemTable* T) { T->SetLanguageID(0x19); }},
    };
    for (const auto& [Name, Switch] : Ways) {
        SCOPED_TRACE(Name);
        auto T = MakeTable({{"S", ftString, 8}, {"ID", ftInteger}});
        const char* Texts[] = {"c", "\xC0", "b", "a", "\xC1"};
        for (Integer I = 0; I < 5; ++I)
            AddRecord(T.get(), {Variant(Texts[I]), Variant(I)});
        T->SetLocaleID(1024);
        T->SetIndexFieldNames("S");
        EXPECT_EQ(Column(T.get(), "ID"), (std::vector<std::string>{"3", "1", "4", "2", "0"}));
        ASSERT_TRUE(T->Locate("ID", Variant(2), {}));
        Switch(T.get());
        EXPECT_EQ(T->FieldByName("ID")->GetAsInteger(), 2);
        EXPECT_EQ(Column(T.get(), "ID"), (std::vector<std::string>{"3", "2", "0", "1", "4"}));
        for (const char* Text : Texts)
            EXPECT_TRUE(T->Locate("S", Variant(Text), {})) << Text;
        ASSERT_TRUE(T->Locate("S", Variant("\xC1"), {}));
        EXPECT_EQ(T->FieldByName("ID")->GetAsInteger(), 4);
    }
}

TEST(MemTableIndex, ARecordEditedWhileTheLocaleChangesIsPostedToItsOwnPlace) {
    // The edit began in one order and is posted in the other: the record
    // written is the one edited, and it lands (with the cursor following it)
    // where the new order puts it.
    auto T = MakeTable({{"S", ftString, 8}, {"ID", ftInteger}});
    T->SetAutoReposition(true);
    const char* Texts[] = {"c", "\xC0", "b", "a", "\xC1"};
    for (Integer I = 0; I < 5; ++I)
        AddRecord(T.get(), {Variant(Texts[I]), Variant(I)});
    T->SetLocaleID(1024);
    T->SetIndexFieldNames("S");
    ASSERT_TRUE(T->Locate("ID", Variant(2), {}));
    T->Edit();
    T->FieldByName("S")->SetAsString("\xC2");
    T->SetLocaleID(0x0419);
    T->Post();
    EXPECT_EQ(T->FieldByName("ID")->GetAsInteger(), 2);
    EXPECT_EQ(Column(T.get(), "ID"), (std::vector<std::string>{"3", "0", "1", "4", "2"}));
    EXPECT_EQ(Column(T.get(), "S"), (std::vector<std::string>{"a", "c", "\xC0", "\xC1", "\xC2"}));
    for (const char* Text : {"a", "c", "\xC0", "\xC1", "\xC2"})
        EXPECT_TRUE(T->Locate("S", Variant(Text), {})) << Text;
}

TEST(MemTableIndex, UniqueTextIndexRefusesKeysEqualInTheCollation) {
    // "Coop" and "cOOP" differ only in case; "co-op" by its hyphen too.
    for (bool Slow : {false, true}) {
        SCOPED_TRACE(Slow ? "record comparison" : "sort keys");
        auto T = MakeTable({{"S", ftString, 12}});
        AddRecord(T.get(), {Variant("Coop")});
        AddRecord(T.get(), {Variant("cOOP")});
        AddRecord(T.get(), {Variant("co-op")});
        if (Slow) T->OnCompareFields = CompareInLocale;
        EXPECT_NO_THROW({
            T->DefineIndex("K", "S", {mtcoUnique});
            T->SetIndexName("K");
        });
        EXPECT_EQ(Column(T.get(), "S"), (std::vector<std::string>{"co-op", "cOOP", "Coop"}));
        T->SetIndexName("");
        T->DropIndex("K");
        EXPECT_THROW(
            {
                T->DefineIndex("KC", "S", {mtcoUnique, mtcoCaseInsensitive});
                T->SetIndexName("KC");
            },
            EMemTableDupKey);
    }
}

TEST(MemTableIndex, PositionHintsOrderEqualKeysInARebuiltIndex) {
    auto Src = Names({"b", "A", "a", "B", "a"});
    auto T = MakeTable({{"NAME", ftString, 20}, {"N", ftInteger}});
    T->LoadFromDataSet(Src.get(), 0);
    struct Case {
        const char* IndexFieldNames;
        std::vector<std::string> Order;
    };
    // Loaded records carry no hint: equal keys in slot order, reversed when descending.
    const std::vector<Case> Loaded = {
        {"NAME:C", {"1", "2", "4", "0", "3"}},
        {"NAME:CD", {"3", "0", "4", "2", "1"}},
    };
    for (const Case& C : Loaded) {
        SCOPED_TRACE(C.IndexFieldNames);
        T->SetIndexFieldNames(C.IndexFieldNames);
        EXPECT_EQ(Column(T.get(), "N"), C.Order);
    }
    // A record appended under an index (into the slot a delete freed, so
    // slot order alone would put it first) goes before the equal ones...
    T->SetIndexFieldNames("NAME:C");
    ASSERT_TRUE(T->Locate("N", Variant(1), {}));
    T->Delete();
    AddRecord(T.get(), {Variant("a"), Variant(5)});
    EXPECT_EQ(Column(T.get(), "N"), (std::vector<std::string>{"5", "2", "4", "0", "3"}));
    // ...and, carrying a hint, after them once the index is rebuilt (before
    // them when descending).
    const std::vector<Case> Rebuilt = {
        {"NAME:C", {"2", "4", "5", "0", "3"}},
        {"NAME:CD", {"3", "0", "5", "4", "2"}},
    };
    for (const Case& C : Rebuilt) {
        SCOPED_TRACE(C.IndexFieldNames);
        T->SetIndexFieldNames(C.IndexFieldNames);
        T->GetCurrentIndex()->Rebuild();
        EXPECT_EQ(Column(T.get(), "N"), C.Order);
    }
}

TEST(MemTableIndex, UniqueIndexRefusesDuplicates) {
    auto T = MakeTable({{"ID", ftInteger}, {"NAME", ftString, 10}});
    T->DefineIndex("PK", "ID", {mtcoUnique});
    AddRecord(T.get(), {Variant(1), Variant("one")});
    AddRecord(T.get(), {Variant(2), Variant("two")});
    const Integer FreeBefore = T->GetCommon()->GetFreeSlotCount();
    T->Append();
    T->FieldByName("ID")->SetAsInteger(1);
    try {
        T->Post();
        FAIL();
    } catch (EMemTableDupKey& E) {
        EXPECT_EQ(E.GetMessage(), "Duplicate index value. Operation aborted.");
    }
    EXPECT_EQ(T->GetState(), dsInsert);
    T->Cancel();
    EXPECT_EQ(T->GetRecordCount(), 2);
    EXPECT_EQ(T->GetCommon()->GetRecordCount(), 2);
    EXPECT_EQ(T->GetCommon()->GetFreeSlotCount(), FreeBefore);
    // Re-posting a record with its own key is fine.
    T->First();
    T->Edit();
    T->FieldByName("NAME")->SetAsString("uno");
    T->Post();
    EXPECT_EQ(T->FieldByName("NAME")->GetAsString(), "uno");
}

TEST(MemTableIndex, FailedInsertIsRolledBackEverywhere) {
    auto T = MakeTable({{"ID", ftInteger}});
    T->SetIndexFieldNames("ID");
    AddRecord(T.get(), {Variant(1)});
    AddRecord(T.get(), {Variant(3)});
    bool Fail = false;
    T->OnCompareFields = [&Fail](TDataSet*, TField*, const char* K, const char* V, TFieldType, TkbmifoOptions,
                                 bool& Full, Integer& Result) {
        if (Fail) throw EMemTableError("compare failed");
        Integer A, B;
        std::memcpy(&A, K, 4);
        std::memcpy(&B, V, 4);
        Result = A < B ? -1 : (A > B ? 1 : 0);
        Full = true;
    };
    T->Append();
    T->FieldByName("ID")->SetAsInteger(2);
    Fail = true;
    EXPECT_THROW(T->Post(), EMemTableError);
    Fail = false;
    T->Cancel();
    EXPECT_EQ(T->GetRecordCount(), 2);
    EXPECT_EQ(T->GetCommon()->GetFreeSlotCount(), 1);
    T->SetIndexFieldNames("");
    EXPECT_EQ(T->GetIndexes()->GetRowOrderIndex()->GetCount(), 2);
    // The freed slot goes to the next record, with a new unique id.
    AddRecord(T.get(), {Variant(2)});
    EXPECT_EQ(T->GetCommon()->GetRecord(2)->UniqueRecordID, 3u);
    T->SetIndexFieldNames("ID");
    EXPECT_EQ(Column(T.get(), "ID"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(MemTableIndex, LocateAndLookupAgreeWithAndWithoutIndex) {
    struct Query {
        const char* Fields;
        Variant Values;
        TLocateOptions Options;
        Integer N; // expected N of the record found, -1 none
    };
    auto Build = [] {
        auto T = MakeTable({{"NAME", ftString, 20}, {"GRP", ftInteger}, {"N", ftInteger}});
        for (int I = 0; I < 60; ++I)
            AddRecord(T.get(), {Variant(AnsiString(I % 2 ? "Item" : "item") + std::to_string(I % 30)),
                                Variant(I % 7), Variant(I)});
        return T;
    };
    const std::vector<Query> Queries = {
        {"NAME", Variant("item4"), {}, 4},
        {"NAME", Variant("Item4"), {}, -1},
        {"NAME", Variant("Item5"), {}, 5},
        {"NAME", Variant("ITEM4"), {loCaseInsensitive}, 4},
        {"NAME", Variant("Item2"), {loPartialKey}, 21},
        {"NAME", Variant("ITEM1"), {}, -1},
        {"NAME;GRP", VarArrayOf({Variant("Item5"), Variant(35 % 7)}), {}, 35},
        {"GRP", Variant(6), {}, 6},
        {"N", Variant(59), {}, 59},
        {"N", Variant(99), {}, -1},
    };
    auto Plain = Build();
    auto Indexed = Build();
    Indexed->DefineIndex("ByNameCI", "NAME", {mtcoCaseInsensitive});
    Indexed->DefineIndex("ByName", "NAME;GRP", {});
    Indexed->DefineIndex("ByN", "N", {});
    Indexed->SetIndexName("ByN");
    for (const Query& Q : Queries) {
        SCOPED_TRACE(std::string(Q.Fields) + " " +
                     VarToStr(VarIsArray(Q.Values) ? Q.Values.GetElement(0) : Q.Values));
        for (TkbmMemTable* T : {Plain.get(), Indexed.get()}) {
            const bool Found = T->Locate(Q.Fields, Q.Values, Q.Options);
            EXPECT_EQ(Found, Q.N >= 0);
            if (Found) {
                EXPECT_EQ(T->FieldByName("N")->GetAsInteger(), Q.N);
            }
            if (Q.Options.Empty()) {
                const Variant L = T->Lookup(Q.Fields, Q.Values, "N");
                if (Q.N >= 0) {
                    EXPECT_EQ(L.AsInteger(), Q.N);
                } else {
                    EXPECT_TRUE(VarIsNull(L));
                }
            }
        }
    }
}

TEST(MemTableIndex, CaseSensitiveLocateNeverMatchesThroughCaseInsensitiveIndex) {
    auto T = MakeTable({{"NAME", ftString, 20}, {"N", ftInteger}});
    for (int I = 0; I < 40; ++I)
        AddRecord(T.get(), {Variant(AnsiString("K") + std::to_string(100 + I)), Variant(I)});
    AddRecord(T.get(), {Variant("abc"), Variant(40)});
    T->DefineIndex("CI", "NAME", {mtcoCaseInsensitive});
    T->SetIndexName("CI");
    EXPECT_FALSE(T->Locate("NAME", Variant("ABC"), {}));
    EXPECT_TRUE(T->Locate("NAME", Variant("ABC"), {loCaseInsensitive}));
    EXPECT_EQ(T->FieldByName("N")->GetAsInteger(), 40);
    EXPECT_TRUE(T->Locate("NAME", Variant("abc"), {}));
}

TEST(MemTableIndex, AutoAddIndexesBuildsOneIndexOnce) {
    auto T = MakeTable({{"N", ftInteger}});
    for (int I = 0; I < 30; ++I)
        AddRecord(T.get(), {Variant(29 - I)});
    T->SetIndexFieldNames("N");
    T->SetAutoAddIndexes(true);
    const Integer Before = T->GetIndexes()->GetCount();
    EXPECT_TRUE(T->Locate("N", Variant(7), {}));
    EXPECT_EQ(T->FieldByName("N")->GetAsInteger(), 7);
    EXPECT_EQ(T->GetIndexes()->GetCount(), Before);
}

TEST(MemTableIndex, LocateOnFilteredTableFindsAcceptedRecord) {
    auto T = MakeTable({{"K", ftInteger}, {"N", ftInteger}});
    for (int I = 0; I < 50; ++I)
        AddRecord(T.get(), {Variant(I % 5), Variant(I)});
    T->SetIndexFieldNames("K");
    T->SetFilter("N > 20");
    T->SetFiltered(true);
    ASSERT_TRUE(T->Locate("K", Variant(3), {}));
    EXPECT_EQ(T->FieldByName("N")->GetAsInteger(), 23);
}

// Deleting record after record, through either index, with a filter on and
// then off, across several chunks of each index: every index ends empty and
// takes new records in its order again.
TEST(MemTableIndex, DeletingEveryRecordUnderAnIndexAndAFilterLeavesAnEmptyTableThatWorks) {
    for (const char* Current : {"", "QTY"}) {
        SCOPED_TRACE(std::string("deleting through the index on '") + Current + "'");
        auto T = MakeTable({{"QTY", ftInteger}, {"N", ftInteger}});
        const int Count = 1500;
        for (int I = 0; I < Count; ++I)
            AddRecord(T.get(),
                      {Variant(static_cast<int>((static_cast<unsigned>(I) * 40503u) % 1000u)), Variant(I)});
        T->SetIndexFieldNames("QTY"); // kept up while the other one is current
        T->SetIndexFieldNames(Current);
        T->SetFilter("N >= 500");
        T->SetFiltered(true);
        T->First();
        while (!T->IsEmpty())
            T->Delete();
        EXPECT_EQ(T->GetRecordCount(), 0);
        T->SetFiltered(false);
        ASSERT_EQ(T->GetRecordCount(), 500) << "only the records the filter let through are gone";
        for (const char* Index : {"", "QTY"}) {
            T->SetIndexFieldNames(Index);
            std::vector<std::string> Expected;
            std::vector<std::pair<int, int>> Left;
            for (int I = 0; I < 500; ++I)
                Left.push_back(
                    {*Index ? static_cast<int>((static_cast<unsigned>(I) * 40503u) % 1000u) : 0, I});
            std::stable_sort(Left.begin(), Left.end(),
                             [](const auto& A, const auto& B) { return A.first < B.first; });
            for (const auto& L : Left)
                Expected.push_back(std::to_string(L.second));
            EXPECT_EQ(Column(T.get(), "N"), Expected) << "in the order of '" << Index << "'";
        }
        T->SetIndexFieldNames(Current);
        T->First();
        while (!T->IsEmpty())
            T->Delete();
        EXPECT_EQ(T->GetRecordCount(), 0);
        EXPECT_TRUE(T->GetBof() && T->GetEof());
        for (int I = 0; I < 3; ++I)
            AddRecord(T.get(), {Variant(9 - I), Variant(I)});
        T->SetIndexFieldNames("");
        EXPECT_EQ(Column(T.get(), "N"), (std::vector<std::string>{"0", "1", "2"}));
        T->SetIndexFieldNames("QTY");
        EXPECT_EQ(Column(T.get(), "N"), (std::vector<std::string>{"2", "1", "0"}));
    }
}

TEST(MemTableIndex, CompareFieldValuesCases) {
    struct Case {
        const char* Key;
        const char* Value;
        TkbmifoOptions Options;
        Integer Result;
        bool Full;
    };
    const std::vector<Case> Cases = {
        {"AB", "ABC", mtifoPartial, 0, false},
        {"ABC", "AB", mtifoPartial, 1, false},
        {"AB", "ABC", 0, -1, true},
        {"abc", "ABC", mtifoCaseInsensitive, 0, true},
        {"abc", "ABC", 0, -1, true},
        {"abc", "ABC", mtifoIgnoreLocale, 1, true},
        {"b", "a", mtifoDescending, -1, true},
        {"AB", "AB", mtifoPartial, 0, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Key) + " " + C.Value + " " + std::to_string(C.Options));
        bool Full = !C.Full;
        EXPECT_EQ(CompareFieldValues(C.Key, C.Value, ftString, 1024, C.Options, Full), C.Result);
        EXPECT_EQ(Full, C.Full);
    }
    const Int64 Big1 = (Int64(1) << 60) + 1, Big2 = (Int64(1) << 60) + 2;
    bool Full = false;
    EXPECT_EQ(CompareFieldValues(reinterpret_cast<const char*>(&Big1), reinterpret_cast<const char*>(&Big2),
                                 ftLargeint, 1024, 0, Full),
              -1);
    EXPECT_TRUE(Full);
}

TEST(MemTableIndex, IndexErrors) {
    auto T = MakeTable({{"B", ftBlob}, {"N", ftInteger}});
    try {
        T->SetIndexFieldNames("B");
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_EQ(E.GetMessage(), "Can't index on field B");
    }
    TIndexDef* Def = T->GetIndexDefs()->AddIndexDef();
    Def->SetName("X");
    try {
        T->GetIndexes()->AddFromDefinition(Def);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Missing Name or FieldNames in IndexDef!");
    }
}

} // namespace

namespace {

TEST(MemTableIndex, RangesLetThroughTheRecordsBetweenTheirBounds) {
    struct Case {
        const char* Index;
        std::vector<Variant> Start, End;
        bool StartExclusive, EndExclusive, IgnoreNull;
        std::vector<std::string> Names;
    };
    const std::vector<Case> Cases = {
        {"Q", {Variant(2)}, {Variant(4)}, false, false, true, {"b", "c", "d", "e"}},
        {"Q", {Variant(2)}, {Variant(4)}, true, false, true, {"d", "e"}},
        {"Q", {Variant(2)}, {Variant(4)}, false, true, true, {"b", "c", "d"}},
        {"Q", {Variant(2)}, {Variant(4)}, true, true, true, {"d"}},
        // A descending index: start and end follow its order.
        {"Q:D", {Variant(4)}, {Variant(2)}, false, false, true, {"e", "d", "b", "c"}},
        // Null bounds are ignored, or stand below every value.
        {"Q", {Null()}, {Variant(2)}, false, false, true, {"x", "a", "b", "c"}},
        {"Q", {Null()}, {Variant(2)}, false, false, false, {"x", "a", "b", "c"}},
        {"Q", {Variant(3)}, {Null()}, false, false, true, {"d", "e", "f"}},
        {"Q", {Variant(3)}, {Null()}, false, false, false, {}},
        // Two fields: the second bounds within the first.
        {"Q;NAME", {Variant(2), Variant("c")}, {Variant(4), Variant("d")}, false, false, true, {"c", "d"}},
    };
    auto T = MakeTable({{"NAME", ftString, 10}, {"Q", ftInteger}});
    const std::vector<std::pair<const char*, Variant>> Rows = {
        {"a", Variant(1)}, {"b", Variant(2)}, {"c", Variant(2)}, {"d", Variant(3)},
        {"e", Variant(4)}, {"f", Variant(5)}, {"x", Null()}};
    for (const auto& R : Rows)
        AddRecord(T.get(), {Variant(R.first), R.second});
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Index) + " " + std::to_string(C.StartExclusive) +
                     std::to_string(C.EndExclusive) + std::to_string(C.IgnoreNull));
        T->SetIndexFieldNames(C.Index);
        T->SetRangeIgnoreNullKeyValues(C.IgnoreNull);
        TkbmFieldList& Keys = T->GetCurrentIndex()->GetFieldList();
        T->SetRangeStart();
        EXPECT_EQ(T->GetState(), dsSetKey);
        for (std::size_t I = 0; I < C.Start.size(); ++I)
            Keys[static_cast<Integer>(I)].Field->SetAsVariant(C.Start[I]);
        T->SetKeyExclusive(C.StartExclusive);
        T->SetRangeEnd();
        for (std::size_t I = 0; I < C.End.size(); ++I)
            Keys[static_cast<Integer>(I)].Field->SetAsVariant(C.End[I]);
        T->SetKeyExclusive(C.EndExclusive);
        T->ApplyRange();
        EXPECT_EQ(T->GetState(), dsBrowse);
        EXPECT_EQ(Column(T.get(), "NAME"), C.Names);
        EXPECT_EQ(T->GetRecordCount(), static_cast<Integer>(C.Names.size()));
        T->CancelRange();
        EXPECT_EQ(T->GetRecordCount(), 7);
    }
}

TEST(MemTableIndex, SetRangeEditRangeAndTheirRules) {
    auto T = MakeTable({{"NAME", ftString, 10}, {"Q", ftInteger}});
    for (int I = 1; I <= 6; ++I)
        AddRecord(T.get(), {Variant(std::string(1, static_cast<char>('a' + I - 1))), Variant(I)});
    T->SetIndexFieldNames("Q");
    T->SetRange({Variant(2)}, {Variant(4)});
    EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"b", "c", "d"}));
    // Editing one bound keeps the other.
    T->EditRangeEnd();
    EXPECT_EQ(T->FieldByName("Q")->GetAsInteger(), 4); // the set-key state shows the bound
    T->FieldByName("Q")->SetAsInteger(5);
    T->ApplyRange();
    EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"b", "c", "d", "e"}));
    // A record posted outside the range is not shown; Locate does not find it.
    AddRecord(T.get(), {Variant("z"), Variant(9)});
    EXPECT_EQ(T->GetRecordCount(), 4);
    EXPECT_FALSE(T->Locate("NAME", Variant("z"), {}));
    T->CancelRange();
    EXPECT_TRUE(T->Locate("NAME", Variant("z"), {}));
    // Outside the set-key state the exclusive flag has no bound to name.
    try {
        T->SetKeyExclusive(true);
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_EQ(E.GetMessage(), "Dataset not in edit or insert mode");
    }
    // Closing drops the range.
    T->SetRange({Variant(2)}, {Variant(2)});
    EXPECT_EQ(T->GetRecordCount(), 1);
    T->Close();
    T->Open();
    EXPECT_FALSE(T->GetRangeActive());
}

} // namespace

namespace {

// The fields a definition names as descending sort downwards whether or not
// the definition as a whole is marked descending.
TEST(MemTableIndex, DescendingFieldsOfADefinitionWithoutTheDescendingOption) {
    struct TCase {
        const char* Name;
        bool Descending; // ixDescending set
        std::vector<std::string> Order;
    };
    const std::vector<TCase> Cases = {
        {"desc fields only", false, {"a1", "a3", "b2", "b4"}},
        {"desc fields and option", true, {"a1", "a3", "b2", "b4"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto T = MakeTable({{"G", ftString, 5}, {"N", ftInteger}, {"L", ftString, 5}});
        AddRecord(T.get(), {Variant("a"), Variant(1), Variant("a3")});
        AddRecord(T.get(), {Variant("b"), Variant(1), Variant("b4")});
        AddRecord(T.get(), {Variant("a"), Variant(2), Variant("a1")});
        AddRecord(T.get(), {Variant("b"), Variant(2), Variant("b2")});
        TIndexDef* Def = T->GetIndexDefs()->AddIndexDef();
        Def->SetName("GN");
        Def->SetFields("G;N");
        Def->SetDescFields("N");
        if (C.Descending) {
            TIndexOptions O;
            O.Include(ixDescending);
            Def->SetOptions(O);
        }
        T->GetIndexes()->AddFromDefinition(Def);
        T->SetIndexName("GN");
        // Descending over the named field only: G still ascends.
        EXPECT_EQ(Column(T.get(), "L"), C.Order);
    }
}

// The reference list against a plain vector: positions, chunk starts and the
// chunk each record was noted in stay right through inserts that split
// chunks, deletes that empty them, a refill and a reused slot id.
TEST(MemTableRefList, FindsEveryRecordWhereThePositionsSay) {
    std::vector<std::unique_ptr<TkbmRecord>> Store;
    auto NewRecord = [&](Integer Slot) {
        Store.push_back(std::make_unique<TkbmRecord>());
        Store.back()->RecordID = Slot;
        return Store.back().get();
    };
    TkbmRefList List;
    std::vector<TkbmRecord*> Model, Gone;
    std::mt19937 Random(7);
    auto Check = [&](const char* Step) {
        SCOPED_TRACE(Step);
        ASSERT_EQ(List.GetCount(), static_cast<Integer>(Model.size()));
        for (std::size_t I = 0; I < Model.size(); ++I) {
            ASSERT_EQ(List.At(static_cast<Integer>(I)), Model[I]) << I;
            ASSERT_EQ(List.Find(Model[I]), static_cast<Integer>(I)) << I;
        }
        for (TkbmRecord* Rec : Gone)
            ASSERT_EQ(List.Find(Rec), -1);
    };
    Integer Slot = 0;
    // Inserts in the middle split chunks (two chunks' worth and more).
    for (Integer I = 0; I < 5000; ++I) {
        const auto At = static_cast<Integer>(Random() % (Model.size() + 1));
        TkbmRecord* Rec = NewRecord(Slot++);
        List.Insert(At, Rec);
        Model.insert(Model.begin() + At, Rec);
    }
    Check("inserted");
    // Deleting a whole stretch empties chunks; the rest at random.
    for (Integer I = 0; I < 1500; ++I) {
        Gone.push_back(Model[100]);
        List.Delete(100);
        Model.erase(Model.begin() + 100);
    }
    for (Integer I = 0; I < 1000; ++I) {
        const auto At = static_cast<Integer>(Random() % Model.size());
        Gone.push_back(Model[static_cast<std::size_t>(At)]);
        List.Delete(At);
        Model.erase(Model.begin() + At);
    }
    Check("deleted");
    // A freed slot id comes back with a new record.
    TkbmRecord* Reused = NewRecord(Gone.front()->RecordID);
    List.Insert(3, Reused);
    Model.insert(Model.begin() + 3, Reused);
    for (Integer I = 0; I < 300; ++I) {
        TkbmRecord* Rec = NewRecord(Slot++);
        List.Add(Rec);
        Model.push_back(Rec);
    }
    Check("added");
    std::vector<TkbmRecord*> Reversed(Model.rbegin(), Model.rend());
    Model = Reversed;
    List.FromVector(std::move(Reversed));
    Check("refilled");
    List.Clear();
    Gone.insert(Gone.end(), Model.begin(), Model.end());
    Model.clear();
    Check("cleared");
}

// Runs of changes near one place, as a walk or a run of deletes makes them,
// interleaved with reads anywhere: every read after every change answers
// as a plain vector does, while chunks fill, split and empty around the
// place last changed and before it.
TEST(MemTableRefList, ReadsBetweenChangesNearOnePlaceAnswerAsTheModel) {
    std::vector<std::unique_ptr<TkbmRecord>> Store;
    TkbmRefList List;
    std::vector<TkbmRecord*> Model;
    std::mt19937 Random(11);
    auto NewRecord = [&] {
        Store.push_back(std::make_unique<TkbmRecord>());
        Store.back()->RecordID = static_cast<Integer>(Store.size() - 1);
        return Store.back().get();
    };
    for (Integer I = 0; I < 1200; ++I) {
        TkbmRecord* Rec = NewRecord();
        List.Add(Rec);
        Model.push_back(Rec);
    }
    Integer Place = 600;
    const auto Chunk = static_cast<Integer>(TkbmRefList::ChunkMax);
    for (Integer Step = 0; Step < 6000; ++Step) {
        const auto Count = static_cast<Integer>(Model.size());
        // Mostly at or beside the place; now and then anywhere.
        if (Random() % 8 == 0) Place = static_cast<Integer>(Random() % static_cast<unsigned>(Count + 1));
        Place = std::clamp(Place + static_cast<Integer>(Random() % 3) - 1, 0, Count);
        switch (Random() % 4) {
        case 0:
        case 1:
            if (Place < Count) {
                List.Delete(Place);
                Model.erase(Model.begin() + Place);
                break;
            }
            [[fallthrough]];
        case 2: {
            TkbmRecord* Rec = NewRecord();
            List.Insert(Place, Rec);
            Model.insert(Model.begin() + std::min(Place, Count), Rec);
            break;
        }
        default: {
            TkbmRecord* Rec = NewRecord();
            List.Add(Rec);
            Model.push_back(Rec);
        }
        }
        ASSERT_EQ(List.GetCount(), static_cast<Integer>(Model.size())) << Step;
        const auto Size = static_cast<Integer>(Model.size());
        for (Integer At : {Place - Chunk - 1, Place - 1, Place, Place + 1, Place + Chunk, Size - 1,
                           static_cast<Integer>(Random() % static_cast<unsigned>(Size + 1))})
            if (At >= 0 && At < Size) {
                ASSERT_EQ(List.At(At), Model[static_cast<std::size_t>(At)])
                    << "step " << Step << " at " << At;
                ASSERT_EQ(List.Find(Model[static_cast<std::size_t>(At)]), At) << "step " << Step;
            }
    }
}

// A run of deletes or inserts in one chunk, then a find of a record in any
// chunk, before or after it, with no read between: the position found counts
// every change of the run (a second index looks its record up this way while
// the first is being emptied from the front).
TEST(MemTableRefList, FindsRightAfterARunOfChangesInOneChunkAnswerAsTheModel) {
    std::vector<std::unique_ptr<TkbmRecord>> Store;
    auto NewRecord = [&] {
        Store.push_back(std::make_unique<TkbmRecord>());
        Store.back()->RecordID = static_cast<Integer>(Store.size() - 1);
        return Store.back().get();
    };
    const auto Size = static_cast<Integer>(TkbmRefList::ChunkMax);
    TkbmRefList List;
    std::vector<TkbmRecord*> Model;
    for (Integer I = 0; I < 10 * Size; ++I) {
        TkbmRecord* Rec = NewRecord();
        List.Add(Rec);
        Model.push_back(Rec);
    }
    std::mt19937 Random(3);
    for (Integer Step = 0; Step < 400; ++Step) {
        SCOPED_TRACE(Step);
        const auto Count = static_cast<Integer>(Model.size());
        const auto Place = static_cast<Integer>(Random() % static_cast<unsigned>(Count - 4));
        for (Integer K = 0; K < 3; ++K)
            if (Step % 2 == 0) {
                List.Delete(Place);
                Model.erase(Model.begin() + Place);
            } else {
                TkbmRecord* Rec = NewRecord();
                List.Insert(Place, Rec);
                Model.insert(Model.begin() + Place, Rec);
            }
        const auto Other = static_cast<Integer>(Random() % Model.size());
        ASSERT_EQ(List.Find(Model[static_cast<std::size_t>(Other)]), Other);
    }
    ASSERT_EQ(List.GetCount(), static_cast<Integer>(Model.size()));
}

// Chunks emptied by deletes stay until half the chunks are empty; changes
// in a chunk's front half go through the gap before its records; a record
// is looked for from the offset it went in at, moved either way since.
// Through all of it every read and find answers as a plain vector does.
TEST(MemTableRefList, EmptiedChunksAndFrontChangesAnswerAsTheModel) {
    std::vector<std::unique_ptr<TkbmRecord>> Store;
    auto NewRecord = [&] {
        Store.push_back(std::make_unique<TkbmRecord>());
        Store.back()->RecordID = static_cast<Integer>(Store.size() - 1);
        return Store.back().get();
    };
    TkbmRefList List;
    std::vector<TkbmRecord*> Model, Gone;
    auto Check = [&](const std::string& Step) {
        SCOPED_TRACE(Step);
        ASSERT_EQ(List.GetCount(), static_cast<Integer>(Model.size()));
        for (std::size_t I = 0; I < Model.size(); ++I) {
            ASSERT_EQ(List.At(static_cast<Integer>(I)), Model[I]) << I;
            ASSERT_EQ(List.Find(Model[I]), static_cast<Integer>(I)) << I;
        }
        for (TkbmRecord* Rec : Gone)
            ASSERT_EQ(List.Find(Rec), -1);
    };
    auto DeleteAt = [&](Integer At) {
        Gone.push_back(Model[static_cast<std::size_t>(At)]);
        List.Delete(At);
        Model.erase(Model.begin() + At);
    };
    auto InsertAt = [&](Integer At) {
        TkbmRecord* Rec = NewRecord();
        List.Insert(At, Rec);
        Model.insert(Model.begin() + std::min<std::size_t>(static_cast<std::size_t>(At), Model.size()), Rec);
    };
    // Twelve full chunks; then the second, fifth, eleventh and last emptied
    // (four of twelve: they stay), each from its middle outwards.
    const auto Size = static_cast<Integer>(TkbmRefList::ChunkMax);
    for (Integer I = 0; I < 12 * Size; ++I) {
        TkbmRecord* Rec = NewRecord();
        List.Add(Rec);
        Model.push_back(Rec);
    }
    for (Integer Chunk : {11, 10, 4, 1})
        for (Integer K = 0; K < Size; ++K)
            DeleteAt(Chunk * Size + (Size - K) / 2);
    Check("four chunks emptied");
    // A position at an emptied chunk's place falls in the chunk after it;
    // added records go into the emptied last chunk.
    InsertAt(Size);
    InsertAt(4 * Size - 1);
    for (Integer I = 0; I < 40; ++I) {
        TkbmRecord* Rec = NewRecord();
        List.Add(Rec);
        Model.push_back(Rec);
    }
    Check("inserted beside emptied chunks and added");
    // Removals and insertions in the front halves move the gaps both ways.
    std::mt19937 Random(5);
    for (Integer Step = 0; Step < 600; ++Step) {
        const auto Base = static_cast<Integer>(Random() % 8) * Size;
        const auto At = std::min(Base + static_cast<Integer>(Random() % static_cast<unsigned>(Size / 2)),
                                 static_cast<Integer>(Model.size()) - 1);
        if (Random() % 2)
            DeleteAt(At);
        else
            InsertAt(At);
        if (Step % 50 == 0) Check("front changes, step " + std::to_string(Step));
    }
    Check("front changes");
    // Everything deleted at random: chunks empty, linger and go.
    while (!Model.empty()) {
        DeleteAt(static_cast<Integer>(Random() % Model.size()));
        if (Model.size() % 97 == 0) Check(std::to_string(Model.size()) + " left");
    }
    Check("all deleted");
    for (Integer I = 0; I < 300; ++I)
        InsertAt(static_cast<Integer>(Random() % (Model.size() + 1)));
    Check("filled again");
}

// A refill reuses the chunks of the list before it, smaller or larger, and
// takes the slot ids a sort hands it: every record is found where it
// stands, and none of the earlier list.
TEST(MemTableRefList, RefillsFindEveryRecordWithOrWithoutGivenSlots) {
    std::vector<std::unique_ptr<TkbmRecord>> Store;
    for (Integer Slot = 0; Slot < 3000; ++Slot) {
        Store.push_back(std::make_unique<TkbmRecord>());
        Store.back()->RecordID = Slot;
    }
    std::mt19937 Random(9);
    TkbmRefList List;
    std::vector<TkbmRecord*> Before;
    for (std::size_t Count :
         {std::size_t(3000), std::size_t(700), std::size_t(2500), std::size_t(0), std::size_t(1)}) {
        for (bool GiveSlots : {false, true}) {
            SCOPED_TRACE(testing::Message() << Count << " records, slots given: " << GiveSlots);
            std::vector<TkbmRecord*> Model;
            for (auto& Rec : Store)
                Model.push_back(Rec.get());
            std::shuffle(Model.begin(), Model.end(), Random);
            Model.resize(Count);
            std::vector<Integer> Slots;
            for (TkbmRecord* Rec : Model)
                Slots.push_back(Rec->RecordID);
            auto Copy = Model;
            List.FromVector(std::move(Copy), GiveSlots ? Slots.data() : nullptr);
            ASSERT_EQ(List.GetCount(), static_cast<Integer>(Count));
            for (std::size_t I = 0; I < Model.size(); ++I) {
                ASSERT_EQ(List.At(static_cast<Integer>(I)), Model[I]) << I;
                ASSERT_EQ(List.Find(Model[I]), static_cast<Integer>(I)) << I;
            }
            for (TkbmRecord* Rec : Before) {
                if (std::find(Model.begin(), Model.end(), Rec) == Model.end()) {
                    ASSERT_EQ(List.Find(Rec), -1);
                }
            }
            // Still a working list: an insert and a delete on the refill.
            if (Count > 0) {
                List.Insert(0, Model.back());
                List.Delete(static_cast<Integer>(Count));
                ASSERT_EQ(List.Find(Model.back()), 0);
            }
            Before = Model;
        }
    }
}

} // namespace

// The store's key columns: numeric keys kept by slot beside the records, so
// that an index on one numeric field sorts without visiting the records.
// Every change must reach them; a sort from them must order the records as
// the record comparison does.
namespace {

// The values of one record as the test remembers them.
struct TRow {
    std::optional<int> N;
    std::optional<Int64> L;
    std::optional<double> F;
};
using TModel = std::map<int, TRow>; // by ID

const char* const KeyFields[] = {"N", "N:D", "L", "L:D", "F", "F:D"};

std::unique_ptr<TkbmMemTable> KeyTable(bool Versioning) {
    auto T = MakeTable({{"N", ftInteger}, {"L", ftLargeint}, {"F", ftFloat}, {"ID", ftInteger}}, false);
    if (Versioning) {
        T->SetEnableVersioning(true);
        T->SetVersioningMode(mtvmAllSinceCheckPoint);
    }
    T->SetAttachMaxCount(2);
    T->Open();
    return T;
}

void Write(TDataSet* T, const TRow& Row) {
    auto Put = [&](const char* Name, auto Value) {
        if (Value)
            T->FieldByName(Name)->SetAsVariant(Variant(*Value));
        else
            T->FieldByName(Name)->Clear();
    };
    Put("N", Row.N);
    Put("L", Row.L);
    Put("F", Row.F);
}

// One step of the random runs' transactions: begun, rolled back (a rollback
// brings back what the store held, so the model goes back too) or committed.
template <class TAnyModel>
void StepTransaction(TkbmMemTable* Writer, std::mt19937& Random, TAnyModel& Model, TAnyModel& Saved,
                     bool& InTransaction) {
    if (!InTransaction) {
        Writer->StartTransaction();
        Saved = Model;
        InTransaction = true;
    } else if (Random() % 2) {
        Writer->RollbackTransaction();
        Model = Saved;
        InTransaction = false;
    } else {
        Writer->CommitTransaction();
        InTransaction = false;
    }
}

TRow RandomRow(std::mt19937& Random) {
    // Few distinct values: many ties, and a Null now and then.
    TRow Row;
    if (Random() % 8) Row.N = static_cast<int>(Random() % 40) - 20;
    if (Random() % 8) Row.L = (static_cast<Int64>(Random() % 30) - 15) << 40;
    if (Random() % 8) Row.F = (static_cast<int>(Random() % 50) - 25) / 4.0;
    return Row;
}

// The IDs in the order of the current index, rebuilt once from the store's
// columns and once through the record comparison Slow gives (a compare
// handler keeps every shortcut out).
std::pair<std::vector<std::string>, std::vector<std::string>> OrdersFastAndThrough(TkbmMemTable* T,
                                                                                   TkbmOnCompareFields Slow) {
    T->GetCurrentIndex()->Rebuild();
    auto FastOrder = Column(T, "ID");
    T->OnCompareFields = std::move(Slow);
    T->GetCurrentIndex()->Rebuild();
    auto SlowOrder = Column(T, "ID");
    T->OnCompareFields = nullptr;
    T->GetCurrentIndex()->Rebuild();
    return {FastOrder, SlowOrder};
}

// Through the comparison of the field values in the default locale.
std::pair<std::vector<std::string>, std::vector<std::string>> BothOrders(TkbmMemTable* T) {
    return OrdersFastAndThrough(T, [](TDataSet*, TField*, const char* K, const char* V, TFieldType Type,
                                      TkbmifoOptions O, bool& Full,
                                      Integer& R) { R = CompareFieldValues(K, V, Type, 1024, O, Full); });
}

// The key values of the model in order, as the table shows them.
std::vector<std::string> ModelKeys(const TModel& Model, const char* Fields) {
    const char Field = Fields[0];
    const bool Descending = std::string(Fields).find(":D") != std::string::npos;
    std::vector<std::optional<double>> Keys;
    for (const auto& [Id, Row] : Model) {
        (void)Id;
        if (Field == 'N') Keys.push_back(Row.N ? std::optional<double>(*Row.N) : std::nullopt);
        if (Field == 'L')
            Keys.push_back(Row.L ? std::optional<double>(static_cast<double>(*Row.L)) : std::nullopt);
        if (Field == 'F') Keys.push_back(Row.F);
    }
    std::sort(Keys.begin(), Keys.end()); // nullopt first
    if (Descending) std::reverse(Keys.begin(), Keys.end());
    std::vector<std::string> Text;
    for (const auto& K : Keys)
        Text.push_back(K ? std::to_string(*K) : "<null>");
    return Text;
}

std::vector<std::string> TableKeys(TDataSet* T, const char* Fields) {
    const std::string Name(1, Fields[0]);
    std::vector<std::string> Text;
    T->First();
    while (!T->Eof()) {
        TField* F = T->FieldByName(Name.c_str());
        Text.push_back(F->IsNull()   ? "<null>"
                       : Name == "L" ? std::to_string(static_cast<double>(F->GetAsLargeInt()))
                                     : std::to_string(F->GetAsFloat()));
        T->Next();
    }
    return Text;
}

struct TCase {
    const char* Name;
    bool Versioning; // deletes keep versions; transactions roll back
    bool Attached;   // the changes go through a second table on the same store
};

TEST(MemTableKeyColumn, SortsFromTheColumnsAgreeWithTheRecordComparisonThroughRandomChanges) {
    for (const TCase& Case :
         {TCase{"plain", false, false}, TCase{"versions", true, false}, TCase{"attached", false, true}}) {
        SCOPED_TRACE(Case.Name);
        auto T = KeyTable(Case.Versioning);
        TkbmMemTable Other;
        if (Case.Attached) {
            Other.SetAttachedTo(T.get());
            Other.Open();
        }
        TkbmMemTable* Writer = Case.Attached ? &Other : T.get();
        std::mt19937 Random(20261213u);
        TModel Model, Saved;
        int NextId = 0;
        for (int I = 0; I < 200; ++I) {
            const TRow Row = RandomRow(Random);
            AddRecord(Writer, {Null(), Null(), Null(), Variant(NextId)});
            Writer->Edit();
            Write(Writer, Row);
            Writer->Post();
            Model[NextId++] = Row;
        }
        // Every key column the sorts use exists from here on, and each change
        // below must keep them.
        for (const char* Fields : KeyFields)
            T->SetIndexFieldNames(Fields);
        bool InTransaction = false;
        for (int Round = 0; Round < 30; ++Round) {
            SCOPED_TRACE(Round);
            Writer->SetIndexFieldNames(KeyFields[Random() % 6]);
            for (int Step = 0; Step < 25; ++Step) {
                const unsigned What = Random() % 10;
                if (What < 3 || Model.empty()) {
                    // A new record: appended, or inserted before the current one.
                    const TRow Row = RandomRow(Random);
                    if (What == 0 && !Model.empty()) {
                        Writer->First();
                        Writer->MoveBy(static_cast<Integer>(Random() % Model.size()));
                        Writer->Insert();
                    } else
                        Writer->Append();
                    Writer->FieldByName("ID")->SetAsInteger(NextId);
                    Write(Writer, Row);
                    Writer->Post();
                    Model[NextId++] = Row;
                    continue;
                }
                auto It = Model.begin();
                std::advance(It, static_cast<long>(Random() % Model.size()));
                ASSERT_TRUE(Writer->Locate("ID", Variant(It->first), {}));
                if (What < 7) {
                    const TRow Row = RandomRow(Random);
                    Writer->Edit();
                    Write(Writer, Row);
                    Writer->Post();
                    It->second = Row;
                } else {
                    Writer->Delete();
                    Model.erase(It);
                }
            }
            if (Case.Versioning) StepTransaction(Writer, Random, Model, Saved, InTransaction);
            ASSERT_TRUE(T->GetCommon()->KeyColumnsAgree());
            for (const char* Fields : KeyFields) {
                SCOPED_TRACE(Fields);
                T->SetIndexFieldNames(Fields);
                const auto [Fast, Slow] = BothOrders(T.get());
                ASSERT_EQ(Fast.size(), Model.size());
                EXPECT_EQ(Fast, Slow);
                EXPECT_EQ(TableKeys(T.get(), Fields), ModelKeys(Model, Fields));
            }
        }
        // Emptied and filled again: the columns start over with the slots.
        Writer->EmptyTable();
        Model.clear();
        for (int I = 0; I < 50; ++I) {
            const TRow Row = RandomRow(Random);
            Writer->Append();
            Writer->FieldByName("ID")->SetAsInteger(I);
            Write(Writer, Row);
            Writer->Post();
            Model[I] = Row;
        }
        ASSERT_TRUE(T->GetCommon()->KeyColumnsAgree());
        for (const char* Fields : KeyFields) {
            SCOPED_TRACE(Fields);
            T->SetIndexFieldNames(Fields);
            const auto [Fast, Slow] = BothOrders(T.get());
            EXPECT_EQ(Fast, Slow);
            EXPECT_EQ(TableKeys(T.get(), Fields), ModelKeys(Model, Fields));
        }
        if (Case.Attached) Other.Close();
    }
}

TEST(MemTableKeyColumn, AValueWrittenInPlaceByAFilterHandlerReachesTheColumn) {
    auto T = KeyTable(false);
    for (int I = 0; I < 40; ++I)
        AddRecord(T.get(), {Variant(I), Null(), Null(), Variant(I)});
    T->SetIndexFieldNames("N");
    // The handler is shown each stored record and writes its key in place.
    T->SetOnFilterRecord([](TDataSet* D, bool& Accept) {
        D->FieldByName("N")->SetAsInteger(-D->FieldByName("ID")->GetAsInteger());
        Accept = true;
    });
    T->SetFiltered(true);
    EXPECT_EQ(T->GetRecordCount(), 40); // counting shows it every record
    T->SetFiltered(false);
    T->SetOnFilterRecord(nullptr);
    ASSERT_TRUE(T->GetCommon()->KeyColumnsAgree());
    const auto [Fast, Slow] = BothOrders(T.get());
    EXPECT_EQ(Fast, Slow);
    ASSERT_EQ(Fast.size(), 40u);
    EXPECT_EQ(Fast.front(), "39");
    EXPECT_EQ(Fast.back(), "0");
}

TEST(MemTableKeyColumn, AValueWithoutOrderSendsTheSortBackToTheRecords) {
    auto T = KeyTable(false);
    for (int I = 0; I < 30; ++I)
        AddRecord(T.get(), {Null(), Null(), Variant((I * 7) % 10 / 2.0), Variant(I)});
    T->SetIndexFieldNames("F");
    const TkbmCommon::TKeyColumn* F = T->GetCommon()->KeyColumn(T->FieldByName("F")->GetFieldNo());
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Unordered, 0);
    ASSERT_TRUE(T->Locate("ID", Variant(5), {}));
    T->Edit();
    T->FieldByName("F")->SetAsFloat(std::numeric_limits<double>::quiet_NaN());
    T->Post();
    EXPECT_EQ(F->Unordered, 1);
    EXPECT_TRUE(T->GetCommon()->KeyColumnsAgree());
    ASSERT_TRUE(T->Locate("ID", Variant(5), {}));
    T->Edit();
    T->FieldByName("F")->SetAsFloat(1.5);
    T->Post();
    EXPECT_EQ(F->Unordered, 0);
    EXPECT_TRUE(T->GetCommon()->KeyColumnsAgree());
    const auto [Fast, Slow] = BothOrders(T.get());
    EXPECT_EQ(Fast, Slow);
    // Text and other fields have no column.
    auto U = MakeTable({{"S", ftString, 10}, {"N", ftInteger}});
    EXPECT_EQ(U->GetCommon()->KeyColumn(U->FieldByName("S")->GetFieldNo()), nullptr);
    EXPECT_NE(U->GetCommon()->KeyColumn(U->FieldByName("N")->GetFieldNo()), nullptr);
}

// --- text key columns ---------------------------------------------------------------

using TTextModel = std::map<int, std::pair<std::optional<std::string>, std::optional<std::string>>>; // by ID

const char* const TextKeyFields[] = {"S", "S:D", "S:C", "S:CD", "L", "L:CD"};
// Joined keys: several fields, each in its own direction and case rule.
const char* const JoinedKeyFields[] = {"S;L", "S:D;N", "N;S:C", "L:CD;N:D;S", "N:D;F"};
// Locales whose code pages read the same bytes as other letters (1252,
// 1251, 1250, 1254), and one with no byte collation (its sorts read the
// records).
const Integer TextLocales[] = {1024, 0x0419, 0x0405, 0x041F, 0x0411};

std::unique_ptr<TkbmMemTable> TextKeyTable(bool Versioning) {
    auto T = MakeTable(
        {{"S", ftString, 16}, {"L", ftString, 40}, {"ID", ftInteger}, {"N", ftInteger}, {"F", ftFloat}},
        false);
    if (Versioning) {
        T->SetEnableVersioning(true);
        T->SetVersioningMode(mtvmAllSinceCheckPoint);
    }
    T->SetAttachMaxCount(2);
    T->Open();
    return T;
}

std::optional<std::string> RandomText(std::mt19937& Random, std::size_t Longest,
                                      const std::vector<std::string>& Seen) {
    // Ties, case and accent variants, marks, expansions, empty texts, Nulls,
    // and texts sharing a start longer than the sorter's eight key bytes.
    static const char* const Pieces[] = {"a",    "A",    "b",    "B", "e", "E",   "\xE9", "\xC9",
                                         "\xC0", "\xE0", "z",    "Z", "-", "'",   " ",    "\xDF",
                                         "ss",   "ae",   "\xE6", "0", "9", "\xA8"};
    const unsigned Kind = Random() % 20;
    if (Kind == 0) return std::nullopt;
    if (Kind == 1) return std::string();
    if (Kind < 6 && !Seen.empty()) return Seen[Random() % Seen.size()];
    std::string Text =
        Kind < 9 ? std::string("Haaaaaaaaa").substr(0, std::min<std::size_t>(Longest - 2, 10)) : "";
    const std::size_t Length = Random() % 6;
    for (std::size_t I = 0; I < Length; ++I)
        Text += Pieces[Random() % std::size(Pieces)];
    return Text.substr(0, Longest);
}

void WriteText(TDataSet* T, const char* Name, const std::optional<std::string>& Value) {
    if (Value)
        T->FieldByName(Name)->SetAsString(*Value);
    else
        T->FieldByName(Name)->Clear();
}

std::optional<std::string> ReadText(TDataSet* T, const char* Name) {
    TField* F = T->FieldByName(Name);
    return F->IsNull() ? std::nullopt : std::optional<std::string>(F->GetAsString());
}

// Both ways through the current index: from the store's keys, and through
// the record comparison in the table's locale.
std::pair<std::vector<std::string>, std::vector<std::string>> BothTextOrders(TkbmMemTable* T) {
    return OrdersFastAndThrough(T, CompareInLocale);
}

// Whether the table shows the model's values of the index's field, each
// one in the locale comparison's order after the one before (texts equal in
// the comparison may differ, so their order is left to the tie-break).
::testing::AssertionResult ShowsTheModelInOrder(TkbmMemTable* T, const TTextModel& Model,
                                                const char* Fields) {
    const bool Long = Fields[0] == 'L';
    const std::string Options = std::strchr(Fields, ':') ? std::strchr(Fields, ':') + 1 : "";
    const DWORD Flags = Options.find('C') != std::string::npos ? NORM_IGNORECASE : 0;
    const bool Descending = Options.find('D') != std::string::npos;
    std::vector<std::string> Expected, Shown = Column(T, Long ? "L" : "S");
    for (const auto& [Id, Row] : Model) {
        (void)Id;
        const auto& V = Long ? Row.second : Row.first;
        Expected.push_back(V ? *V : "<null>");
    }
    auto Sorted = Shown;
    std::sort(Sorted.begin(), Sorted.end());
    std::sort(Expected.begin(), Expected.end());
    if (Sorted != Expected) return ::testing::AssertionFailure() << "other values than the model's";
    auto Rank = [&](const std::string& A, const std::string& B) { // A against B, nulls first
        if (A == "<null>" || B == "<null>") return (B == "<null>") - (A == "<null>");
        return CompareStringA(static_cast<LCID>(T->GetLocaleID()), Flags, A.data(),
                              static_cast<int>(A.size()), B.data(), static_cast<int>(B.size())) -
               CSTR_EQUAL;
    };
    for (std::size_t I = 1; I < Shown.size(); ++I) {
        const int R = Rank(Shown[I - 1], Shown[I]);
        if (Descending ? R < 0 : R > 0)
            return ::testing::AssertionFailure()
                   << "\"" << Shown[I - 1] << "\" before \"" << Shown[I] << "\"";
    }
    return ::testing::AssertionSuccess();
}

TEST(MemTableTextKeyColumn, SortsFromTheColumnsAgreeWithTheRecordComparisonThroughRandomChanges) {
    for (const TCase& Case :
         {TCase{"plain", false, false}, TCase{"versions", true, false}, TCase{"attached", false, true}}) {
        SCOPED_TRACE(Case.Name);
        auto T = TextKeyTable(Case.Versioning);
        TkbmMemTable Other;
        if (Case.Attached) {
            Other.SetAttachedTo(T.get());
            Other.Open();
        }
        TkbmMemTable* Writer = Case.Attached ? &Other : T.get();
        std::mt19937 Random(20261214u);
        TTextModel Model, Saved;
        std::vector<std::string> Seen;
        int NextId = 0;
        // Writes a random row where the writer stands and keeps what it stored.
        auto Fill = [&](int Id) {
            WriteText(Writer, "S", RandomText(Random, 16, Seen));
            WriteText(Writer, "L", RandomText(Random, 40, Seen));
            if (Random() % 6)
                Writer->FieldByName("N")->SetAsInteger(static_cast<Integer>(Random() % 5) - 2);
            else
                Writer->FieldByName("N")->Clear();
            if (Random() % 6)
                Writer->FieldByName("F")->SetAsFloat(static_cast<double>(Random() % 7) / 2 - 1);
            else
                Writer->FieldByName("F")->Clear();
            Writer->Post();
            ASSERT_TRUE(Writer->Locate("ID", Variant(Id), {}));
            Model[Id] = {ReadText(Writer, "S"), ReadText(Writer, "L")};
            for (const auto& V : {Model[Id].first, Model[Id].second})
                if (V && Seen.size() < 30) Seen.push_back(*V);
        };
        for (int I = 0; I < 80; ++I) {
            Writer->Append();
            Writer->FieldByName("ID")->SetAsInteger(NextId);
            Fill(NextId++);
        }
        for (const char* Fields : TextKeyFields)
            T->SetIndexFieldNames(Fields);
        for (const char* Fields : JoinedKeyFields)
            T->SetIndexFieldNames(Fields);
        bool InTransaction = false;
        for (int Round = 0; Round < 20; ++Round) {
            SCOPED_TRACE(Round);
            if (Round % 4 == 3) T->SetLocaleID(TextLocales[Random() % std::size(TextLocales)]);
            Writer->SetIndexFieldNames(TextKeyFields[Random() % std::size(TextKeyFields)]);
            for (int Step = 0; Step < 20; ++Step) {
                const unsigned What = Random() % 10;
                if (What < 3 || Model.empty()) {
                    if (What == 0 && !Model.empty()) {
                        Writer->First();
                        Writer->MoveBy(static_cast<Integer>(Random() % Model.size()));
                        Writer->Insert();
                    } else
                        Writer->Append();
                    Writer->FieldByName("ID")->SetAsInteger(NextId);
                    Fill(NextId++);
                    continue;
                }
                auto It = Model.begin();
                std::advance(It, static_cast<long>(Random() % Model.size()));
                ASSERT_TRUE(Writer->Locate("ID", Variant(It->first), {}));
                if (What < 7) {
                    Writer->Edit();
                    Fill(It->first);
                } else {
                    Writer->Delete();
                    Model.erase(It);
                }
            }
            if (Case.Versioning) StepTransaction(Writer, Random, Model, Saved, InTransaction);
            ASSERT_TRUE(T->GetCommon()->KeyColumnsAgree());
            for (const char* Fields : TextKeyFields) {
                SCOPED_TRACE(Fields);
                T->SetIndexFieldNames(Fields);
                const auto [Fast, Slow] = BothTextOrders(T.get());
                ASSERT_EQ(Fast.size(), Model.size());
                EXPECT_EQ(Fast, Slow);
                EXPECT_TRUE(ShowsTheModelInOrder(T.get(), Model, Fields));
            }
            for (const char* Fields : JoinedKeyFields) {
                SCOPED_TRACE(Fields);
                T->SetIndexFieldNames(Fields);
                const auto [Fast, Slow] = BothTextOrders(T.get());
                ASSERT_EQ(Fast.size(), Model.size());
                EXPECT_EQ(Fast, Slow);
            }
        }
        Writer->EmptyTable();
        Model.clear();
        for (int I = 0; I < 40; ++I) {
            Writer->Append();
            Writer->FieldByName("ID")->SetAsInteger(I);
            Fill(I);
        }
        ASSERT_TRUE(T->GetCommon()->KeyColumnsAgree());
        for (const char* Fields : TextKeyFields) {
            SCOPED_TRACE(Fields);
            T->SetIndexFieldNames(Fields);
            const auto [Fast, Slow] = BothTextOrders(T.get());
            EXPECT_EQ(Fast, Slow);
            EXPECT_TRUE(ShowsTheModelInOrder(T.get(), Model, Fields));
        }
        for (const char* Fields : JoinedKeyFields) {
            SCOPED_TRACE(Fields);
            T->SetIndexFieldNames(Fields);
            const auto [Fast, Slow] = BothTextOrders(T.get());
            EXPECT_EQ(Fast, Slow);
        }
        if (Case.Attached) Other.Close();
    }
}

TEST(MemTableTextKeyColumn, ManyKeysSortAsTheRecordComparisonDoes) {
    // Enough records that the sorter's radix passes run, with long shared
    // starts and runs of equal keys; ascending and descending, both cases.
    auto T = TextKeyTable(false);
    std::mt19937 Random(7u);
    T->DisableControls();
    for (int I = 0; I < 5000; ++I) {
        std::string Text = I % 3 ? "Sample-Number-" : "sample number ";
        Text += std::to_string(Random() % 700);
        if (I % 7 == 0) Text += "\xE9";
        AddRecord(T.get(), {I % 50 ? Variant(Text.c_str()) : Null(), Variant(Text.c_str()), Variant(I % 40)});
    }
    T->EnableControls();
    for (const char* Fields : {"S", "S:D", "S:C", "S:CD", "L:C", "S:C;ID:D", "S:D;L"}) {
        SCOPED_TRACE(Fields);
        T->SetIndexFieldNames(Fields);
        const auto [Fast, Slow] = BothTextOrders(T.get());
        EXPECT_EQ(Fast, Slow);
    }
}

TEST(MemTableTextKeyColumn, TextsOfAnyBytesSortFromTheColumnsAsTheRecordComparisonDoes) {
    // Every byte but 0 (control characters, marks, 0xFF), texts that begin
    // others, and Nulls, in several code pages; single and joined keys in
    // both directions, so that escaped and inverted key bytes meet.
    for (Integer Locale : {Integer(1024), Integer(0x0419), Integer(0x0405), Integer(0x041F)}) {
        SCOPED_TRACE(Locale);
        auto T = TextKeyTable(false);
        T->SetLocaleID(Locale);
        std::mt19937 Random(static_cast<unsigned>(Locale));
        std::vector<std::string> Seen;
        auto Text = [&]() -> Variant {
            if (Random() % 12 == 0) return Null();
            if (!Seen.empty() && Random() % 3 == 0) {
                // A text that begins another, or one that goes on from it.
                std::string S = Seen[Random() % Seen.size()];
                if (Random() % 2 && !S.empty())
                    S.pop_back();
                else if (S.size() < 15)
                    S += static_cast<char>(1 + Random() % 255);
                return Variant(S.c_str());
            }
            std::string S;
            for (unsigned I = 0, N = Random() % 6; I < N; ++I)
                S += static_cast<char>(Random() % 4 == 0 ? 0xFF : 1 + Random() % 255);
            Seen.push_back(S);
            return Variant(S.c_str());
        };
        T->DisableControls();
        for (int I = 0; I < 400; ++I) {
            const Variant S = Text(), L = Text();
            AddRecord(T.get(), {S, L, Variant(I), Random() % 5 ? Variant(Integer(Random() % 3)) : Null()});
        }
        T->EnableControls();
        for (const char* Fields : {"S", "S:D", "S:CD", "S:D;N", "S;L:D", "N:D;S:C", "S:CD;L:C", "L:D;S:D"}) {
            SCOPED_TRACE(Fields);
            T->SetIndexFieldNames(Fields);
            const auto [Fast, Slow] = BothTextOrders(T.get());
            EXPECT_EQ(Fast, Slow);
        }
    }
}

TEST(MemTableTextKeyColumn, ASortStartedFromAProgressHandlerLeavesTheOuterSortWhole) {
    // A handler told that a sort begins sorts another index of the same
    // store (through a table attached to it) on the same thread: each sort
    // must keep its own records.
    auto T = TextKeyTable(false);
    for (Integer I = 0; I < 60; ++I) {
        const std::string S = "s" + std::to_string((I * 37) % 23), L = "l" + std::to_string((I * 11) % 7);
        AddRecord(T.get(),
                  {I % 4 ? Variant(S.c_str()) : Null(), I % 3 ? Variant(L.c_str()) : Null(), Variant(I)});
    }
    TkbmMemTable Other;
    Other.SetAttachedTo(T.get());
    Other.Open();
    for (const char* Inner : {"L", "L:D", "ID", "L;N"}) {
        for (const char* Outer : {"S", "S:CD", "S;ID:D", "ID:D"}) {
            SCOPED_TRACE(std::string(Outer) + " around " + Inner);
            Other.SetIndexFieldNames(Inner);
            T->SetIndexFieldNames(Outer);
            T->OnCompareFields = CompareInLocale;
            T->GetCurrentIndex()->Rebuild();
            const auto Expected = Column(T.get(), "ID");
            T->OnCompareFields = nullptr;
            int Calls = 0;
            T->SetProgressFlags({mtpcSort});
            T->OnProgress = [&](TDataSet*, Integer Percentage, TkbmProgressCode) {
                if (Percentage == 0 && Calls++ == 0) Other.GetCurrentIndex()->Rebuild();
            };
            T->GetCurrentIndex()->Rebuild();
            T->OnProgress = nullptr;
            EXPECT_EQ(Calls, 1);
            EXPECT_EQ(Column(T.get(), "ID"), Expected);
        }
    }
    Other.Close();
}

TEST(MemTableTextKeyColumn, ALocaleChangedByAProgressHandlerOrdersTheSortUnderWay) {
    // The handler changes the locale as the sort begins: the keys made in
    // the old one are dropped, and the sort orders by the new one.
    for (const char* Fields : {"S", "S:D", "S;ID"}) {
        SCOPED_TRACE(Fields);
        auto T = TextKeyTable(false);
        const char* Texts[] = {"c", "\xC0", "b", "a", "\xC1"};
        for (Integer I = 0; I < 5; ++I)
            AddRecord(T.get(), {Variant(Texts[I]), Null(), Variant(I)});
        T->SetIndexFieldNames(Fields);
        T->SetProgressFlags({mtpcSort});
        int Calls = 0;
        T->OnProgress = [&](TDataSet*, Integer Percentage, TkbmProgressCode) {
            if (Percentage == 0 && Calls++ == 0) T->SetLocaleID(0x0419);
        };
        T->GetCurrentIndex()->Rebuild();
        T->OnProgress = nullptr;
        EXPECT_GE(Calls, 1);
        std::vector<std::string> Russian = {"3", "2", "0", "1", "4"};
        if (std::string(Fields) == "S:D") std::reverse(Russian.begin(), Russian.end());
        EXPECT_EQ(Column(T.get(), "ID"), Russian);
        EXPECT_TRUE(T->GetCommon()->KeyColumnsAgree());
    }
}

TEST(MemTableTextKeyColumn, ChangingTheLocaleRemakesTheKeys) {
    // 0xC0 sorts before "b" in the default locale's code page and after it
    // in Russian's: the keys made in one must not order the other.
    auto T = TextKeyTable(false);
    const char* Texts[] = {"c", "\xC0", "b", "a", "\xC1"};
    for (Integer I = 0; I < 5; ++I)
        AddRecord(T.get(), {Variant(Texts[I]), Null(), Variant(I)});
    T->SetIndexFieldNames("S");
    EXPECT_EQ(Column(T.get(), "ID"), (std::vector<std::string>{"3", "1", "4", "2", "0"}));
    T->SetLocaleID(0x0419);
    EXPECT_TRUE(T->GetCommon()->KeyColumnsAgree());
    T->GetCurrentIndex()->Rebuild();
    EXPECT_EQ(Column(T.get(), "ID"), (std::vector<std::string>{"3", "2", "0", "1", "4"}));
    T->SetLanguageID(0x09);
    EXPECT_TRUE(T->GetCommon()->KeyColumnsAgree());
    T->GetCurrentIndex()->Rebuild();
    EXPECT_EQ(Column(T.get(), "ID"), (std::vector<std::string>{"3", "1", "4", "2", "0"}));
}

TEST(MemTableTextKeyColumn, ATextWrittenInPlaceByAFilterHandlerReachesTheColumn) {
    auto T = TextKeyTable(false);
    for (int I = 0; I < 30; ++I)
        AddRecord(T.get(), {Variant(("k" + std::to_string(100 + I)).c_str()), Null(), Variant(I)});
    T->SetIndexFieldNames("S");
    T->SetOnFilterRecord([](TDataSet* D, bool& Accept) {
        D->FieldByName("S")->SetAsString("k" + std::to_string(200 - D->FieldByName("ID")->GetAsInteger()));
        Accept = true;
    });
    T->SetFiltered(true);
    EXPECT_EQ(T->GetRecordCount(), 30);
    T->SetFiltered(false);
    T->SetOnFilterRecord(nullptr);
    ASSERT_TRUE(T->GetCommon()->KeyColumnsAgree());
    const auto [Fast, Slow] = BothTextOrders(T.get());
    EXPECT_EQ(Fast, Slow);
    ASSERT_EQ(Fast.size(), 30u);
    EXPECT_EQ(Fast.front(), "29");
    EXPECT_EQ(Fast.back(), "0");
}

TEST(MemTableTextKeyColumn, ReplacedKeysArePackedAway) {
    // Each edit lengthens or shortens every key: the buffer keeps the
    // replaced ones only until they are half of it.
    auto T = TextKeyTable(false);
    for (int I = 0; I < 100; ++I)
        AddRecord(T.get(), {Variant("x"), Null(), Variant(I)});
    T->SetIndexFieldNames("S");
    const TkbmCommon::TTextKeyColumn* S = T->GetCommon()->TextKeyColumn(T->FieldByName("S")->GetFieldNo(), 0);
    ASSERT_NE(S, nullptr);
    std::size_t Live = 0;
    for (int Pass = 0; Pass < 12; ++Pass) {
        T->First();
        while (!T->Eof()) {
            const int Id = T->FieldByName("ID")->GetAsInteger();
            T->Edit();
            T->FieldByName("S")->SetAsString(std::string(1 + (Pass * 5 + Id) % 15, 'a' + Id % 26));
            T->Post();
            T->Next();
        }
        ASSERT_TRUE(T->GetCommon()->KeyColumnsAgree());
        Live = 0;
        for (std::uint32_t L : S->Lengths)
            Live += L == TkbmCommon::TTextKeyColumn::NullKey ? 0 : L;
        EXPECT_EQ(S->Bytes.size() - S->Unused, Live);
        EXPECT_LE(S->Bytes.size(), std::max<std::size_t>(2 * Live, Live + 4096) + 16 * 7 + 1);
    }
    const auto [Fast, Slow] = BothTextOrders(T.get());
    EXPECT_EQ(Fast, Slow);
}

TEST(MemTableTextKeyColumn, OnlyAChangedValueRemakesItsKey) {
    // An edit of another field, a position hint, a delete kept as a version:
    // the key stays where it was in the buffer.
    auto T = TextKeyTable(true);
    for (int I = 0; I < 20; ++I)
        AddRecord(T.get(), {Variant(("v" + std::to_string(I)).c_str()), Null(), Variant(I)});
    T->SetIndexFieldNames("S");
    const TkbmCommon::TTextKeyColumn* S = T->GetCommon()->TextKeyColumn(T->FieldByName("S")->GetFieldNo(), 0);
    ASSERT_NE(S, nullptr);
    const std::size_t Size = S->Bytes.size();
    ASSERT_TRUE(T->Locate("ID", Variant(5), {}));
    T->Edit();
    T->FieldByName("L")->SetAsString("other");
    T->Post();
    ASSERT_TRUE(T->Locate("ID", Variant(6), {}));
    T->Delete();
    EXPECT_EQ(S->Bytes.size(), Size);
    EXPECT_EQ(S->Unused, 0u);
    ASSERT_TRUE(T->Locate("ID", Variant(7), {}));
    T->Edit();
    T->FieldByName("S")->SetAsString("a longer value than before");
    T->Post();
    EXPECT_GT(S->Bytes.size(), Size);
    EXPECT_GT(S->Unused, 0u);
    EXPECT_TRUE(T->GetCommon()->KeyColumnsAgree());
    const auto [Fast, Slow] = BothTextOrders(T.get());
    EXPECT_EQ(Fast, Slow);
}

TEST(MemTableTextKeyColumn, UniqueIndexFromTheColumnRefusesKeysEqualInTheCollation) {
    auto T = TextKeyTable(false);
    AddRecord(T.get(), {Variant("Coop"), Null(), Variant(1)});
    AddRecord(T.get(), {Variant("cOOP"), Null(), Variant(2)});
    AddRecord(T.get(), {Null(), Null(), Variant(3)});
    T->SetIndexFieldNames("S:C"); // the case-blind column exists
    T->SetIndexFieldNames("");
    EXPECT_NO_THROW({
        T->DefineIndex("K", "S", {mtcoUnique});
        T->SetIndexName("K");
    });
    T->SetIndexName("");
    T->DropIndex("K");
    EXPECT_THROW(
        {
            T->DefineIndex("KC", "S", {mtcoUnique, mtcoCaseInsensitive});
            T->SetIndexName("KC");
        },
        EMemTableDupKey);
}

TEST(MemTableTextKeyColumn, OnlyFixedTextFieldsInALocaleWithByteCollationHaveAColumn) {
    auto T = MakeTable({{"S", ftString, 10}, {"N", ftInteger}, {"W", ftWideString, 10}});
    TkbmCommon* C = T->GetCommon();
    EXPECT_NE(C->TextKeyColumn(T->FieldByName("S")->GetFieldNo(), 0), nullptr);
    EXPECT_EQ(C->TextKeyColumn(T->FieldByName("N")->GetFieldNo(), 0), nullptr);
    EXPECT_EQ(C->TextKeyColumn(T->FieldByName("W")->GetFieldNo(), 0), nullptr);
    T->SetLocaleID(0x0411); // a double-byte code page
    EXPECT_EQ(C->TextKeyColumn(T->FieldByName("S")->GetFieldNo(), 0), nullptr);
    EXPECT_TRUE(C->KeyColumnsAgree());
}

TEST(MemTableTextKeyColumn, AJoinedKeyWithAValueWithoutOrderSendsTheSortBackToTheRecords) {
    auto T = TextKeyTable(false);
    for (int I = 0; I < 30; ++I)
        AddRecord(T.get(),
                  {Variant(I % 3 ? "a" : "b"), Null(), Variant(I), Null(), Variant((I * 7) % 10 / 2.0)});
    T->SetIndexFieldNames("S;F:D");
    TkbmCommon* C = T->GetCommon();
    const TkbmCommon::TTextKeyColumn* Joined = C->JoinedKeyColumn(
        {{T->FieldByName("S")->GetFieldNo(), 0, false}, {T->FieldByName("F")->GetFieldNo(), 0, true}});
    ASSERT_NE(Joined, nullptr);
    EXPECT_EQ(Joined->Unordered, 0);
    ASSERT_TRUE(T->Locate("ID", Variant(5), {}));
    T->Edit();
    T->FieldByName("F")->SetAsFloat(std::numeric_limits<double>::quiet_NaN());
    T->Post();
    EXPECT_EQ(Joined->Unordered, 1);
    EXPECT_TRUE(C->KeyColumnsAgree());
    const auto [FastNaN, SlowNaN] = BothTextOrders(T.get());
    EXPECT_EQ(FastNaN, SlowNaN);
    ASSERT_TRUE(T->Locate("ID", Variant(5), {}));
    T->Edit();
    T->FieldByName("F")->SetAsFloat(1.5);
    T->Post();
    EXPECT_EQ(Joined->Unordered, 0);
    EXPECT_TRUE(C->KeyColumnsAgree());
    const auto [Fast, Slow] = BothTextOrders(T.get());
    EXPECT_EQ(Fast, Slow);
    // Emptied, the store holds no such value any more.
    ASSERT_TRUE(T->Locate("ID", Variant(5), {}));
    T->Edit();
    T->FieldByName("F")->SetAsFloat(std::numeric_limits<double>::quiet_NaN());
    T->Post();
    EXPECT_EQ(Joined->Unordered, 1);
    T->EmptyTable();
    EXPECT_EQ(Joined->Unordered, 0);
    EXPECT_TRUE(C->KeyColumnsAgree());
    // One numeric field is the numeric column's; wide text has no byte key.
    auto U = MakeTable({{"S", ftString, 10}, {"N", ftInteger}, {"W", ftWideString, 10}});
    const Integer S = U->FieldByName("S")->GetFieldNo(), N = U->FieldByName("N")->GetFieldNo(),
                  W = U->FieldByName("W")->GetFieldNo();
    EXPECT_EQ(U->GetCommon()->JoinedKeyColumn({{N, 0, false}}), nullptr);
    EXPECT_NE(U->GetCommon()->JoinedKeyColumn({{N, 0, false}, {S, 0, true}}), nullptr);
    EXPECT_EQ(U->GetCommon()->JoinedKeyColumn({{S, 0, false}, {W, 0, false}}), nullptr);
}

} // namespace
