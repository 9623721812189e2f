// The store's key columns: numeric keys kept by slot beside the records, so
// that an index on one numeric field sorts without visiting the records.
// Every change must reach them; a sort from them must order the records as
// the record comparison does.
#include "storage/memtable/MemTableIndex.h"
#include "storage/memtable/MemTableTestSupport.h"

#include "platform/db/Field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>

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

TRow RandomRow(std::mt19937& Random) {
    // Few distinct values: many ties, and a Null now and then.
    TRow Row;
    if (Random() % 8) Row.N = static_cast<int>(Random() % 40) - 20;
    if (Random() % 8) Row.L = (static_cast<Int64>(Random() % 30) - 15) << 40;
    if (Random() % 8) Row.F = (static_cast<int>(Random() % 50) - 25) / 4.0;
    return Row;
}

// The IDs in the order of the current index, rebuilt once from the store's
// columns and once through the record comparison (a compare handler keeps
// every shortcut out).
std::pair<std::vector<std::string>, std::vector<std::string>> BothOrders(TkbmMemTable* T) {
    T->GetCurrentIndex()->Rebuild();
    auto Fast = Column(T, "ID");
    T->OnCompareFields = [](TDataSet*, TField*, const char* K, const char* V, TFieldType Type, TkbmifoOptions O,
                            bool& Full, Integer& R) { R = CompareFieldValues(K, V, Type, 1024, O, Full); };
    T->GetCurrentIndex()->Rebuild();
    auto Slow = Column(T, "ID");
    T->OnCompareFields = nullptr;
    T->GetCurrentIndex()->Rebuild();
    return {Fast, Slow};
}

// The key values of the model in order, as the table shows them.
std::vector<std::string> ModelKeys(const TModel& Model, const char* Fields) {
    const char Field = Fields[0];
    const bool Descending = std::string(Fields).find(":D") != std::string::npos;
    std::vector<std::optional<double>> Keys;
    for (const auto& [Id, Row] : Model) {
        (void)Id;
        if (Field == 'N') Keys.push_back(Row.N ? std::optional<double>(*Row.N) : std::nullopt);
        if (Field == 'L') Keys.push_back(Row.L ? std::optional<double>(static_cast<double>(*Row.L)) : std::nullopt);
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
        Text.push_back(F->IsNull() ? "<null>"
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
    for (const TCase& Case : {TCase{"plain", false, false}, TCase{"versions", true, false},
                              TCase{"attached", false, true}}) {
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
            if (Case.Versioning) {
                // Transactions: a rollback brings back what the store held.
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

} // namespace
