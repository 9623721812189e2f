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
#include <filesystem>
#include <functional>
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

namespace fs = std::filesystem;

// A table of the preferences' layout, its records named by Ids, each with a
// description long enough to take memo blocks; made as Name in Directory.
void MakeTable(const AnsiString& Directory, const AnsiString& Name, const std::vector<const char*>& Ids) {
    auto D = std::unique_ptr<TDbf, void (*)(TDbf*)>(new TDbf(nullptr), [](TDbf* T) { T->Free(); });
    D->SetTableLevel(4);
    D->SetFilePath(Directory);
    D->SetTableName(Name);
    D->SetOpenMode(omAutoCreate);
    D->SetExclusive(true);
    DefineFields(D.get(), StoredLayout(TStoredTable::Preferences));
    D->Open();
    for (const char* Id : Ids) {
        D->Append();
        D->FieldByName("ID")->SetAsString(Id);
        D->FieldByName("DESCRIPT")->SetAsString(AnsiString(Id) + " " + AnsiString(700, 'd'));
        D->Post();
    }
    D->Close();
}

// The bytes of an old and of a new "prefer" pair, as files of their own.
struct TPairs {
    std::vector<Byte> OldTable, OldMemo, NewTable, NewMemo;
    TPairs() {
        TCoreTempDir Scratch;
        MakeTable(Scratch.Path(), "old.dbf", {"old one", "old two", "old three"});
        MakeTable(Scratch.Path(), "new.dbf", {"new one", "new two"});
        OldTable = ReadFileBytes(Scratch / "old.dbf");
        OldMemo = ReadFileBytes(Scratch / "old.dbt");
        NewTable = ReadFileBytes(Scratch / "new.dbf");
        NewMemo = ReadFileBytes(Scratch / "new.dbt");
    }
};

enum class TMarker { None, Empty, Written };

// Files present before Recover, and what it must leave.
struct TRecoverCase {
    const char* Name;
    TMarker Marker;
    bool NewTable, NewMemo;
    bool MemoReplaced; // the new memo file already stands at the memo's name
    bool TableGetsNew; // the table is the new one afterwards
    bool SetAside;     // the new table is kept aside, the table stays
};

class TableRewriteRecoverTest : public ::testing::TestWithParam<TRecoverCase> {};

TEST_P(TableRewriteRecoverTest, FinishesACommittedRewriteAndDropsAnUncommittedOne) {
    const TRecoverCase C = GetParam();
    const TPairs P;
    TCoreTempDir Dir;
    TTableRewrite R(ExcludeTrailingPathDelimiter(Dir.Path()), "prefer.dbf");
    WriteFileBytes(R.TablePath(), P.OldTable);
    WriteFileBytes(R.MemoPath(), P.OldMemo);
    if (C.NewTable) WriteFileBytes(R.NewTablePath(), P.NewTable);
    if (C.NewMemo || C.MemoReplaced) WriteFileBytes(R.NewMemoPath(), P.NewMemo);
    if (C.Marker == TMarker::Written) R.MarkComplete();
    if (C.Marker == TMarker::Empty) WriteFileBytes(R.MarkerPath(), {});
    // Cut short between the two moves of the commit.
    if (C.MemoReplaced) fs::rename(PathToOS(R.NewMemoPath()), PathToOS(R.MemoPath()));
    const TRefusedCommit Refused = R.Recover(&StoredLayout(TStoredTable::Preferences));
    EXPECT_EQ(C.TableGetsNew ? P.NewTable : P.OldTable, ReadFileBytes(R.TablePath()));
    EXPECT_EQ(C.TableGetsNew || C.MemoReplaced ? P.NewMemo : P.OldMemo, ReadFileBytes(R.MemoPath()));
    for (const AnsiString& Gone : {R.NewTablePath(), R.NewMemoPath(), R.MarkerPath()})
        EXPECT_FALSE(FileExists(Gone)) << Gone;
    if (!C.SetAside) {
        EXPECT_EQ(AnsiString(), Refused.Reason);
        EXPECT_FALSE(FileExists(Dir / "prefer.unsaved.dbf"));
        return;
    }
    EXPECT_NE(AnsiString(), Refused.Reason);
    EXPECT_EQ("prefer.unsaved.dbf", Refused.KeptAs);
    EXPECT_EQ(P.NewTable, ReadFileBytes(Dir / "prefer.unsaved.dbf"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableRewriteRecoverTest,
    ::testing::Values(
        TRecoverCase{"committed", TMarker::Written, true, true, false, true, false},
        TRecoverCase{"committed_by_an_earlier_version", TMarker::Empty, true, true, false, true, false},
        TRecoverCase{"memo_replaced", TMarker::Written, true, false, true, true, false},
        // A marker that names nothing cannot tell the new memo file from the
        // old one: the new table, whose memo file is not there, stays aside.
        TRecoverCase{"memo_replaced_by_an_earlier_version", TMarker::Empty, true, false, true, false, true},
        TRecoverCase{"memo_missing", TMarker::Written, true, false, false, false, true},
        TRecoverCase{"both_replaced", TMarker::Empty, false, false, false, false, false},
        TRecoverCase{"uncommitted", TMarker::None, true, true, false, false, false},
        TRecoverCase{"half_written", TMarker::None, true, false, false, false, false},
        TRecoverCase{"clean", TMarker::None, false, false, false, false, false}),
    [](const ::testing::TestParamInfo<TRecoverCase>& I) { return std::string(I.param.Name); });

// A marker beside a new pair that is not what was marked complete: the new
// files go aside under one free name, unchanged, and the table stays.
TEST(TableRewriteTest, ANewPairThatIsNotWholeIsSetAsideAndTheTableStays) {
    struct TCase {
        const char* What;
        std::function<void(const TTableRewrite&)> Spoil;
        const char* Said;
    };
    const TCase Cases[] = {
        {"a value changed after the marker",
         [](const TTableRewrite& R) {
             std::vector<Byte> T = ReadFileBytes(R.NewTablePath());
             T[T.size() - 3] ^= 0x01;
             WriteFileBytes(R.NewTablePath(), T);
         },
         "it does not hold what was written"},
        {"the memo file changed after the marker",
         [](const TTableRewrite& R) {
             std::vector<Byte> M = ReadFileBytes(R.NewMemoPath());
             M.resize(M.size() - 100);
             WriteFileBytes(R.NewMemoPath(), M);
         },
         "its memo file \"prefer.new.dbt\" does not hold what was written"},
        {"a memo file without its table", [](const TTableRewrite& R) { DeleteFile(R.NewTablePath()); },
         "its table file \"prefer.new.dbf\" is missing"},
        {"a table of other fields",
         [](const TTableRewrite& R) {
             DeleteFile(R.NewTablePath());
             DeleteFile(R.NewMemoPath());
             auto D = std::unique_ptr<TDbf, void (*)(TDbf*)>(new TDbf(nullptr), [](TDbf* T) { T->Free(); });
             D->SetTableLevel(4);
             D->SetFilePath(ExtractFilePath(R.NewTablePath()));
             D->SetTableName("prefer.new.dbf");
             D->SetOpenMode(omAutoCreate);
             DefineFields(D.get(), StoredLayout(TStoredTable::Patterns));
             D->Open();
             D->Close();
             WriteFileBytes(R.MarkerPath(), {});
         },
         "is missing"},
    };
    const TPairs P;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Dir;
        TTableRewrite R(ExcludeTrailingPathDelimiter(Dir.Path()), "prefer.dbf");
        WriteFileBytes(R.TablePath(), P.OldTable);
        WriteFileBytes(R.MemoPath(), P.OldMemo);
        WriteFileBytes(Dir / "prefer.unsaved.dbf", {});
        WriteFileBytes(R.NewTablePath(), P.NewTable);
        WriteFileBytes(R.NewMemoPath(), P.NewMemo);
        R.MarkComplete();
        C.Spoil(R);
        const bool TableThere = FileExists(R.NewTablePath());
        const std::vector<Byte> Table = TableThere ? ReadFileBytes(R.NewTablePath()) : std::vector<Byte>();
        const std::vector<Byte> Memo = ReadFileBytes(R.NewMemoPath());
        const TRefusedCommit Refused = R.Recover(&StoredLayout(TStoredTable::Preferences));
        EXPECT_NE(AnsiString::npos, Refused.Reason.find(C.Said)) << Refused.Reason;
        EXPECT_EQ(P.OldTable, ReadFileBytes(R.TablePath()));
        EXPECT_EQ(P.OldMemo, ReadFileBytes(R.MemoPath()));
        // A name taken by a file of its own is passed over.
        EXPECT_EQ(TableThere ? "prefer.unsaved2.dbf" : "prefer.unsaved2.dbt", Refused.KeptAs);
        EXPECT_EQ(!TableThere, Refused.TableMissing);
        if (TableThere) {
            EXPECT_EQ(Table, ReadFileBytes(Dir / "prefer.unsaved2.dbf"));
        }
        EXPECT_EQ(Memo, ReadFileBytes(Dir / "prefer.unsaved2.dbt"));
        for (const AnsiString& Gone : {R.NewTablePath(), R.NewMemoPath(), R.MarkerPath()})
            EXPECT_FALSE(FileExists(Gone)) << Gone;
    }
}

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
