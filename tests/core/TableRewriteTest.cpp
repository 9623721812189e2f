#include "core/TableRewrite.h"

#include "CoreTestSupport.h"
#include "core/ProgramTables.h"
#include "platform/db/Field.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::vector<Byte> Bytes(const char* Text) {
    return std::vector<Byte>(Text, Text + std::char_traits<char>::length(Text));
}

// Files present before Recover, and what it must leave.
struct TRecoverCase {
    const char* Name;
    bool Marker, NewTable, NewMemo;
    const char* Table;
    const char* Memo;
};

class TableRewriteRecoverTest : public ::testing::TestWithParam<TRecoverCase> {};

TEST_P(TableRewriteRecoverTest, FinishesACommittedRewriteAndDropsAnUncommittedOne) {
    const TRecoverCase C = GetParam();
    TCoreTempDir Dir;
    TTableRewrite R(ExcludeTrailingPathDelimiter(Dir.Path()), "modes.dbf");
    WriteFileBytes(R.TablePath(), Bytes("old table"));
    WriteFileBytes(R.MemoPath(), Bytes(C.NewMemo || !C.Marker ? "old memo" : "new memo"));
    if (C.NewTable) WriteFileBytes(R.NewTablePath(), Bytes("new table"));
    if (C.NewMemo) WriteFileBytes(R.NewMemoPath(), Bytes("new memo"));
    if (C.Marker) WriteFileBytes(R.MarkerPath(), {});
    R.Recover();
    EXPECT_EQ(Bytes(C.Table), ReadFileBytes(R.TablePath()));
    EXPECT_EQ(Bytes(C.Memo), ReadFileBytes(R.MemoPath()));
    for (const AnsiString& Gone : {R.NewTablePath(), R.NewMemoPath(), R.MarkerPath()})
        EXPECT_FALSE(FileExists(Gone)) << Gone;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableRewriteRecoverTest,
    ::testing::Values(TRecoverCase{"committed", true, true, true, "new table", "new memo"},
                      TRecoverCase{"memo_replaced", true, true, false, "new table", "new memo"},
                      TRecoverCase{"both_replaced", true, false, false, "old table", "new memo"},
                      TRecoverCase{"uncommitted", false, true, true, "old table", "old memo"},
                      TRecoverCase{"half_written", false, true, false, "old table", "old memo"},
                      TRecoverCase{"clean", false, false, false, "old table", "old memo"}),
    [](const ::testing::TestParamInfo<TRecoverCase>& I) { return std::string(I.param.Name); });

TEST(TableRewriteTest, RewriteReplacesTheTableWithTheMirrorsRecords) {
    TCoreTempDir Dir;
    auto Owner = std::unique_ptr<TComponent, void (*)(TComponent*)>(new TComponent(nullptr),
                                                                    [](TComponent* C) { C->Free(); });
    TProgramTables Tables(Owner.get());
    Tables.OpenStoredTables(Dir.Path());
    TDbf* P = Tables.tbP;
    P->Append();
    P->FieldByName("name")->SetAsString("stale");
    P->Post();
    TkbmMemTable* M = Tables.tbPm;
    for (const char* Name : {"one", "two"}) {
        M->Append();
        M->FieldByName("NAME")->SetAsString(Name);
        M->FieldByName("PATTERN")->SetAsString(AnsiString(1750, '0'));
        M->Post();
    }
    TTableRewrite R(ExcludeTrailingPathDelimiter(Dir.Path()), "patterns.dbf");
    R.Rewrite(M, StoredLayout(TStoredTable::Patterns), P);
    EXPECT_FALSE(P->GetActive());
    EXPECT_FALSE(FileExists(R.MarkerPath()));
    EXPECT_FALSE(FileExists(R.NewTablePath()));
    P->Open();
    ASSERT_EQ(2, P->GetRecordCount());
    P->First();
    EXPECT_EQ("one", P->FieldByName("name")->GetAsString());
    EXPECT_EQ(AnsiString(1750, '0'), P->FieldByName("pattern")->GetAsString());
    P->Next();
    EXPECT_EQ("two", P->FieldByName("name")->GetAsString());
}

} // namespace

namespace {

// A rewrite that fails names the file it could not write, with its path as
// the system writes it.
TEST(TableRewriteTest, AFailedRewriteNamesTheFileAsTheSystemWritesIt) {
    TCoreTempDir Dir;
    auto Owner = std::unique_ptr<TComponent, void (*)(TComponent*)>(new TComponent(nullptr),
                                                                    [](TComponent* C) { C->Free(); });
    TProgramTables Tables(Owner.get());
    Tables.OpenStoredTables(Dir.Path());
    TTableRewrite R(ExcludeTrailingPathDelimiter(Dir.Path()), "backup.dbf");
    // A folder where the new table would go.
    ASSERT_TRUE(CreateDir(R.NewTablePath()));
    try {
        R.Rewrite(Tables.tbBm, StoredLayout(TStoredTable::Backup), Tables.tbB);
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& E) {
        EXPECT_NE(AnsiString::npos, E.GetMessage().find("\"" + AnsiString(PathToOS(R.NewTablePath())) + "\""))
            << E.GetMessage();
        EXPECT_EQ(AnsiString::npos, E.GetMessage().find('\\')) << E.GetMessage();
    }
    RemoveDir(R.NewTablePath());
}

} // namespace
