#include "core/TableRewrite.h"

#include "CoreTestSupport.h"
#include "core/ProgramTables.h"
#include "platform/db/Field.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

namespace {

// Makes the calling process's system calls Calls fail with Error from now
// on, as a disk that has run full fails them.
bool FailCalls(const std::vector<int>& Calls, int Error) {
    std::vector<sock_filter> Filter;
    Filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (std::size_t K = 0; K < Calls.size(); ++K)
        Filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(Calls[K]),
                                  static_cast<unsigned char>(Calls.size() - K), 0));
    Filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    Filter.push_back(
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(Error) & SECCOMP_RET_DATA)));
    sock_fprog Program{static_cast<unsigned short>(Filter.size()), Filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0;
}

// The disk runs full while the rewrite's own steps run (the new files' sync,
// the moves into place): the error says "the disk is full", as when the
// table itself cannot be written, since that is what the user can act on;
// the table stays as it was. Each case runs in a child whose calls of that
// step fail as on a full disk.
TEST(TableRewriteTest, AFullDiskAtTheRewritesOwnStepsIsSaidSo) {
    struct TCase {
        const char* What;
        std::vector<int> Calls;
    };
    const TCase Cases[] = {
        {"the sync of the new files", {__NR_fsync, __NR_fdatasync}},
        {"the moves into place",
         {
#ifdef __NR_rename
             __NR_rename,
#endif
             __NR_renameat, __NR_renameat2}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Dir;
        auto Owner = std::unique_ptr<TComponent, void (*)(TComponent*)>(new TComponent(nullptr),
                                                                        [](TComponent* O) { O->Free(); });
        TProgramTables Tables(Owner.get());
        Tables.OpenStoredTables(Dir.Path());
        TkbmMemTable* M = Tables.T0am;
        M->Append();
        M->FieldByName("ID")->SetAsString("Beach");
        M->Post();
        TTableRewrite R(ExcludeTrailingPathDelimiter(Dir.Path()), "prefer.dbf");
        const std::vector<Byte> Before = ReadFileBytes(R.TablePath());
        int Told[2];
        ASSERT_EQ(0, ::pipe(Told));
        const pid_t Child = ::fork();
        if (Child == 0) {
            // The child never returns into the test runner.
            ::close(Told[0]);
            std::string Said = "the full disk could not be laid";
            if (FailCalls(C.Calls, ENOSPC)) {
                try {
                    R.Rewrite(M, StoredLayout(TStoredTable::Preferences), Tables.T0a);
                    Said = "nothing raised";
                } catch (const Exception& E) {
                    Said = E.GetMessage();
                }
            }
            (void)!::write(Told[1], Said.data(), Said.size());
            ::_exit(0);
        }
        ::close(Told[1]);
        ASSERT_GT(Child, 0);
        std::string Said;
        char Buffer[512];
        for (ssize_t N; (N = ::read(Told[0], Buffer, sizeof(Buffer))) > 0;)
            Said.append(Buffer, static_cast<std::size_t>(N));
        ::close(Told[0]);
        int Status = -1;
        ::waitpid(Child, &Status, 0);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
        EXPECT_EQ("the disk is full", Said);
        EXPECT_EQ(Before, ReadFileBytes(R.TablePath()));
    }
}

} // namespace
