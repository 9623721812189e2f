// A table of code page 850 (made under the fixed locale) loaded and written
// back by a user of code page 1251, which lacks its "ë", "ü" and "é": what
// nobody changed keeps its bytes, what the user typed is encoded as typed.
#include "core/TableAsLoaded.h"

#include "CoreTestSupport.h"
#include "LocaleTestSupport.h"
#include "core/ProgramTables.h"
#include "core/TableRewrite.h"
#include "platform/db/Field.h"
#include "platform/os/UserLocale.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfLang.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// "Zoë Müller" and "café" as typed under the fixed locale (1252) and as a
// table of code page 850 holds them.
const char* const ZoeTyped = "Zo\xEB M\xFCller";
const char* const ZoeStored = "Zo\x89 M\x81ller";
const char* const CafeTyped = "caf\xE9";
const char* const CafeStored = "caf\x82";
// "Иван" typed under code page 1251.
const char* const IvanTyped = "\xC8\xE2\xE0\xED";

using TOwner = std::unique_ptr<TComponent, void (*)(TComponent*)>;

TOwner NewOwner() {
    return TOwner(new TComponent(nullptr), [](TComponent* C) { C->Free(); });
}

// Each record of prefer.dbf as "id|descript", the bytes the file holds.
std::vector<std::string> StoredRecords(const TCoreTempDir& Dir) {
    TOwner Owner = NewOwner();
    TProgramTables Tables(Owner.get());
    Tables.OpenStoredTables(Dir.Path());
    TDbf* P = Tables.T0a;
    for (const char* Name : {"id", "descript"})
        P->FieldByName(Name)->SetTransliterate(false);
    std::vector<std::string> Records;
    for (P->First(); !P->Eof(); P->Next())
        Records.push_back(P->FieldByName("id")->GetAsString() + "|" +
                          P->FieldByName("descript")->GetAsString());
    return Records;
}

void Edit(TkbmMemTable* M, const char* Field, const char* Value) {
    M->Edit();
    M->FieldByName(Field)->SetAsString(Value);
    M->Post();
}

struct TChangeCase {
    const char* Name;
    // Done to the mirror standing on its first record.
    std::function<void(TkbmMemTable*)> Change;
    bool Unchanged;
    std::vector<std::string> Stored; // afterwards
};

class TableAsLoadedTest : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(TableAsLoadedTest, WhatNobodyChangedKeepsItsBytes) {
    const TChangeCase& C = GetParam();
    InitApplication();
    TCoreTempDir Dir;
    {
        TOwner Owner = NewOwner();
        TProgramTables Tables(Owner.get());
        Tables.OpenStoredTables(Dir.Path());
        TDbf* P = Tables.T0a;
        for (const auto& [Id, Memo] : {std::pair{ZoeTyped, CafeTyped}, std::pair{"Anna", "plain"}}) {
            P->Append();
            P->FieldByName("id")->SetAsString(Id);
            P->FieldByName("descript")->SetAsString(Memo);
            P->Post();
        }
    }
    ASSERT_EQ(StoredRecords(Dir),
              (std::vector<std::string>{std::string(ZoeStored) + "|" + CafeStored, "Anna|plain"}));
    {
        TLocaleEnvironmentScope Russian({{"LANG", "ru_RU.UTF-8"}});
        UseEnvironmentLocale();
        DbfGlobals()->FollowUserLocale();
        TOwner Owner = NewOwner();
        TProgramTables Tables(Owner.get());
        Tables.OpenStoredTables(Dir.Path());
        TDbf* P = Tables.T0a;
        TkbmMemTable* M = Tables.T0am;
        M->LoadFromDataSet(P, 0);
        TTableAsLoaded Loaded;
        Loaded.Take(P, M, true);
        // What the user sees: no "ë", "ü" or "é" in code page 1251.
        M->First();
        EXPECT_EQ(M->FieldByName("ID")->GetAsString(), "Zoe Muller");
        if (C.Change) C.Change(M);
        const auto& Layout = StoredLayout(TStoredTable::Preferences);
        EXPECT_EQ(Loaded.Unchanged(M, P, Layout), C.Unchanged);
        // Written even when unchanged: the rewrite keeps the bytes itself.
        TTableRewrite(ExcludeTrailingPathDelimiter(Dir.Path()), "prefer.dbf").Rewrite(M, Layout, P, &Loaded);
    }
    EXPECT_EQ(StoredRecords(Dir), C.Stored);
}

const std::string ZoeCafe = std::string(ZoeStored) + "|" + CafeStored;

INSTANTIATE_TEST_SUITE_P(
    Cases, TableAsLoadedTest,
    ::testing::Values(TChangeCase{"nothing_changed", nullptr, true, {ZoeCafe, "Anna|plain"}},
                      TChangeCase{"other_record_changed",
                                  [](TkbmMemTable* M) {
                                      M->Next();
                                      Edit(M, "ID", "Bob");
                                  },
                                  false,
                                  {ZoeCafe, "Bob|plain"}},
                      // A letter the table lacks is stored as "?".
                      TChangeCase{"other_record_typed_in_cyrillic",
                                  [](TkbmMemTable* M) {
                                      M->Next();
                                      Edit(M, "ID", IvanTyped);
                                  },
                                  false,
                                  {ZoeCafe, "????|plain"}},
                      TChangeCase{"name_retyped",
                                  [](TkbmMemTable* M) { Edit(M, "ID", "Zoe"); },
                                  false,
                                  {std::string("Zoe|") + CafeStored, "Anna|plain"}},
                      TChangeCase{"memo_retyped",
                                  [](TkbmMemTable* M) { Edit(M, "DESCRIPT", "tea"); },
                                  false,
                                  {std::string(ZoeStored) + "|tea", "Anna|plain"}},
                      TChangeCase{"record_deleted",
                                  [](TkbmMemTable* M) {
                                      M->Next();
                                      M->Delete();
                                  },
                                  false,
                                  {ZoeCafe}},
                      TChangeCase{"record_added",
                                  [](TkbmMemTable* M) {
                                      M->Append();
                                      M->FieldByName("ID")->SetAsString("Neu");
                                      M->Post();
                                  },
                                  false,
                                  {ZoeCafe, "Anna|plain", "Neu|"}}),
    [](const ::testing::TestParamInfo<TChangeCase>& I) { return std::string(I.param.Name); });

// A table read in part is written back whole at close, changed or not.
TEST(TableAsLoadedWholeTest, ATableReadInPartIsNeverUnchanged) {
    InitApplication();
    TCoreTempDir Dir;
    TOwner Owner = NewOwner();
    TProgramTables Tables(Owner.get());
    Tables.OpenStoredTables(Dir.Path());
    TTableAsLoaded Loaded;
    Tables.T0am->LoadFromDataSet(Tables.T0a, 0);
    const auto& Layout = StoredLayout(TStoredTable::Preferences);
    Loaded.Take(Tables.T0a, Tables.T0am, false);
    EXPECT_FALSE(Loaded.Unchanged(Tables.T0am, Tables.T0a, Layout));
    Loaded.Take(Tables.T0a, Tables.T0am, true);
    EXPECT_TRUE(Loaded.Unchanged(Tables.T0am, Tables.T0a, Layout));
}

} // namespace
