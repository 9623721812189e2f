// Crash safety of a table with a memo file and a production index: a child
// process appends and edits records and tells the parent about each change
// before and after it; the parent kills it with SIGKILL at pseudo-random
// moments (fixed seed) and checks that the reopened table holds every
// committed record with its committed memo, that every tag finds every
// record by its key and walks each record once, and that an independent
// reader agrees with the engine.
#include "DbfTestSupport.h"

#include "platform/db/BlobField.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Format.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfIdxFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr Integer Kills = 50;

// One message of the writer: 'I' before a change, 'C' once it is committed.
struct TMessage {
    char Kind;
    Integer Id;
    Integer Version;
};

AnsiString NameOf(Integer Id, Integer Version) {
    return Format("N%.5d-%.4d", {Id, Version});
}

// Lengths from one block to several, so that edits both fit the old blocks and outgrow them.
AnsiString MemoOf(Integer Id, Integer Version) {
    const AnsiString Unit = Format("memo %d of record %d; ", {Version, Id});
    AnsiString Text;
    const Integer Length = 40 + (Id * 131 + Version * 977) % 1400;
    while (static_cast<Integer>(Text.size()) < Length)
        Text += Unit;
    return Text.substr(0, static_cast<std::size_t>(Length));
}

std::unique_ptr<TDbf> Table(const TDbfTempDir& Dir, bool Exclusive) {
    auto Dbf = std::make_unique<TDbf>();
    Dbf->SetFilePath(Dir / "");
    Dbf->SetTableName("crash.dbf");
    Dbf->SetTableLevel(4);
    Dbf->SetOpenMode(omAutoCreate);
    Dbf->SetExclusive(Exclusive);
    auto* Id = new TIntegerField(Dbf.get());
    Id->SetFieldName("ID");
    Id->SetDataSet(Dbf.get());
    auto* Name = new TStringField(Dbf.get());
    Name->SetFieldName("NAME");
    Name->SetSize(20);
    Name->SetDataSet(Dbf.get());
    auto* Notes = new TMemoField(Dbf.get());
    Notes->SetFieldName("NOTES");
    Notes->SetDataSet(Dbf.get());
    return Dbf;
}

void Send(int Fd, char Kind, Integer Id, Integer Version) {
    const TMessage M{Kind, Id, Version};
    if (::write(Fd, &M, sizeof M) != static_cast<ssize_t>(sizeof M)) ::_exit(4);
}

// The writer: appends and edits until it is killed.
[[noreturn]] void Writer(const TDbfTempDir& Dir, bool Exclusive, unsigned Seed, int Fd) {
    auto Dbf = Table(Dir, Exclusive);
    Dbf->Open();
    // The versions as committed so far, read from the names.
    std::vector<Integer> Versions(1, 0);
    for (Dbf->First(); !Dbf->Eof(); Dbf->Next())
        Versions.push_back(std::atoi(Dbf->FieldByName("NAME")->GetAsString().c_str() + 7));
    std::mt19937 Random(Seed);
    for (;;) {
        const Integer Count = static_cast<Integer>(Versions.size()) - 1;
        if (Count > 0 && Random() % 3 == 0) {
            const Integer Id = 1 + static_cast<Integer>(Random() % static_cast<unsigned>(Count));
            const Integer Version = Versions[static_cast<std::size_t>(Id)] + 1;
            Dbf->SetRecNo(Id);
            if (Dbf->FieldByName("ID")->GetAsInteger() != Id) ::_exit(3);
            Send(Fd, 'I', Id, Version);
            Dbf->Edit();
            Dbf->FieldByName("NAME")->SetAsString(NameOf(Id, Version));
            Dbf->FieldByName("NOTES")->SetAsString(MemoOf(Id, Version));
            Dbf->Post();
            Versions[static_cast<std::size_t>(Id)] = Version;
            Send(Fd, 'C', Id, Version);
        } else {
            const Integer Id = Count + 1;
            Send(Fd, 'I', Id, 0);
            Dbf->Append();
            Dbf->FieldByName("ID")->SetAsInteger(Id);
            Dbf->FieldByName("NAME")->SetAsString(NameOf(Id, 0));
            Dbf->FieldByName("NOTES")->SetAsString(MemoOf(Id, 0));
            Dbf->Post();
            Versions.push_back(0);
            Send(Fd, 'C', Id, 0);
        }
    }
}

struct TExpected {
    std::map<Integer, Integer> Committed; // id -> version
    std::map<Integer, Integer> Pending;   // id -> version of a change under way at the kill
};

// Runs the writer, kills it after Delay and takes in what it reported.
// AfterFirstChange: Delay counts from the writer's first message rather than
// from its start, so that a slow machine still lets it get to work.
void KillWriter(const TDbfTempDir& Dir, bool Exclusive, unsigned Seed, std::chrono::microseconds Delay,
                bool AfterFirstChange, TExpected& Expected) {
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        ::close(Pipe[0]);
        Writer(Dir, Exclusive, Seed, Pipe[1]);
    }
    ::close(Pipe[1]);
    TMessage M;
    std::vector<TMessage> Messages;
    if (AfterFirstChange && ::read(Pipe[0], &M, sizeof M) == static_cast<ssize_t>(sizeof M))
        Messages.push_back(M);
    std::this_thread::sleep_for(Delay);
    ::kill(Child, SIGKILL);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFSIGNALED(Status)) << "the writer stopped by itself: " << Status;
    while (::read(Pipe[0], &M, sizeof M) == static_cast<ssize_t>(sizeof M))
        Messages.push_back(M);
    Expected.Pending.clear();
    for (const TMessage& Got : Messages) {
        if (Got.Kind == 'I') {
            Expected.Pending[Got.Id] = Got.Version;
        } else {
            Expected.Committed[Got.Id] = Got.Version;
            Expected.Pending.erase(Got.Id);
        }
    }
    ::close(Pipe[0]);
}

// Read whole: a byte at a time through the stream took most of the test's run.
std::string FileBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    return Bytes.str();
}

std::string Hex(const std::string& Bytes) {
    static const char Digits[] = "0123456789abcdef";
    std::string Out;
    for (unsigned char C : Bytes) {
        Out += Digits[C >> 4];
        Out += Digits[C & 15];
    }
    return Out;
}

// What the engine holds, one line per record: id, name, memo (hexadecimal).
std::vector<std::string> EngineRows(TDbf& Dbf) {
    std::vector<std::string> Rows;
    Dbf.SetIndexName("");
    for (Dbf.First(); !Dbf.Eof(); Dbf.Next())
        Rows.push_back(Dbf.FieldByName("ID")->GetAsString() + "|" + Dbf.FieldByName("NAME")->GetAsString() +
                       "|" + Hex(Dbf.FieldByName("NOTES")->GetAsString()));
    return Rows;
}

// ReadOnly: opened for reading only, which must not answer from an index
// the crash left being changed.
void CheckTable(const TDbfTempDir& Dir, bool Exclusive, const TExpected& Expected, bool ReadOnly = false) {
    auto Dbf = Table(Dir, Exclusive);
    Dbf->SetReadOnly(ReadOnly);
    Dbf->Open();
    // Every committed record with its committed memo (or the change under way, had it finished).
    std::set<Integer> Ids;
    for (Dbf->First(); !Dbf->Eof(); Dbf->Next()) {
        const Integer Id = Dbf->FieldByName("ID")->GetAsInteger();
        Ids.insert(Id);
        const AnsiString Name = Dbf->FieldByName("NAME")->GetAsString();
        const AnsiString Memo = Dbf->FieldByName("NOTES")->GetAsString();
        std::vector<Integer> Allowed;
        if (auto It = Expected.Committed.find(Id); It != Expected.Committed.end())
            Allowed.push_back(It->second);
        if (auto It = Expected.Pending.find(Id); It != Expected.Pending.end()) Allowed.push_back(It->second);
        ASSERT_FALSE(Allowed.empty()) << "record " << Id << " was never written";
        bool Match = false;
        for (Integer Version : Allowed)
            Match = Match || (Name == NameOf(Id, Version) && Memo == MemoOf(Id, Version));
        EXPECT_TRUE(Match) << "record " << Id << " reads " << Name;
    }
    for (const auto& [Id, Version] : Expected.Committed)
        EXPECT_TRUE(Ids.count(Id)) << "committed record " << Id << " is missing";
    // Every tag walks every record once and finds each by its key.
    for (const char* Tag : {"BYNAME", "BYID"}) {
        SCOPED_TRACE(Tag);
        Dbf->SetIndexName(Tag);
        std::vector<Integer> Walked;
        for (Dbf->First(); !Dbf->Eof(); Dbf->Next())
            Walked.push_back(Dbf->FieldByName("ID")->GetAsInteger());
        EXPECT_EQ(std::set<Integer>(Walked.begin(), Walked.end()), Ids);
        EXPECT_EQ(Walked.size(), Ids.size());
        TIndexFile* Index = Dbf->GetIndexFile();
        ASSERT_NE(Index, nullptr);
        Dbf->SetIndexName("");
        Index->SelectTagByName(Tag);
        for (Dbf->First(); !Dbf->Eof(); Dbf->Next()) {
            const Integer Id = Dbf->FieldByName("ID")->GetAsInteger();
            const std::vector<Byte> Key = std::string(Tag) == "BYID"
                                              ? Index->KeyFromNumber(Id)
                                              : Index->KeyFromText(Dbf->FieldByName("NAME")->GetAsString());
            ASSERT_TRUE(Index->SearchKey(Key.data(), 0)) << "record " << Id;
            EXPECT_EQ(Index->CurrentRecord(), Id);
        }
    }
    Dbf->Close();
}

// The rows as an independent reader (dbfread) sees them, or why it could not.
bool ReaderRows(const TDbfTempDir& Dir, std::vector<std::string>& Rows, std::string& Why) {
    const std::string Script = Dir.OS() + "/read.py";
    // Decoded byte for byte, the memo in hexadecimal: what lies past a
    // memo's end need not be text.
    std::ofstream(Script) << R"PY(import sys
try:
    import dbfread
except ImportError as e:
    print(e)
    sys.exit(3)
for r in dbfread.DBF(sys.argv[1], encoding='latin-1'):
    notes = (r['NOTES'] or '').encode('latin-1')
    sys.stdout.write('%d|%s|%s\n' % (int(r['ID']), r['NAME'], notes.hex()))
)PY";
    const std::string Command = "/usr/bin/python3 '" + Script + "' '" + Dir.OS() + "/crash.dbf' 2>&1";
    FILE* P = ::popen(Command.c_str(), "r");
    if (!P) return false;
    std::string Out;
    char Buf[4096];
    std::size_t N;
    while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0)
        Out.append(Buf, N);
    const int Status = ::pclose(P);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        Why = Out;
        return false;
    }
    std::size_t Start = 0;
    while (Start < Out.size()) {
        const std::size_t End = Out.find('\n', Start);
        Rows.push_back(Out.substr(Start, End - Start));
        Start = End == std::string::npos ? Out.size() : End + 1;
    }
    return true;
}

class DbfCrashSafety : public ::testing::TestWithParam<bool> {};

TEST_P(DbfCrashSafety, KilledWritersLoseNothingCommitted) {
    const bool Exclusive = GetParam();
    TDbfTempDir Dir;
    {
        auto Dbf = Table(Dir, true);
        Dbf->Open();
        Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
        Dbf->AddIndex("BYID", "ID", TIndexOptions());
        Dbf->Close();
    }
    std::mt19937 Random(Exclusive ? 20261212u : 20261213u);
    TExpected Expected;
    for (Integer Kill = 0; Kill < Kills; ++Kill) {
        SCOPED_TRACE("kill " + std::to_string(Kill));
        // From the writer's first steps (opening, repairing) to well into its work.
        const auto Delay = std::chrono::microseconds(2000 + Random() % 40000);
        KillWriter(Dir, Exclusive, static_cast<unsigned>(Random()), Delay, Kill % 2 == 1, Expected);
        // First for reading only, before a writable open repairs anything;
        // that open leaves the files as they were.
        const std::string Files = FileBytes(Dir.OS() + "/crash.dbf") + FileBytes(Dir.OS() + "/crash.mdx") +
                                  FileBytes(Dir.OS() + "/crash.dbt");
        {
            SCOPED_TRACE("read-only");
            CheckTable(Dir, Exclusive, Expected, true);
        }
        EXPECT_EQ(Files, FileBytes(Dir.OS() + "/crash.dbf") + FileBytes(Dir.OS() + "/crash.mdx") +
                             FileBytes(Dir.OS() + "/crash.dbt"));
        if (HasFatalFailure() || HasFailure()) return;
        CheckTable(Dir, Exclusive, Expected);
        if (HasFatalFailure() || HasFailure()) return;
        // What the check saw is what a new writer starts from.
        for (const auto& [Id, Version] : Expected.Pending)
            if (!Expected.Committed.count(Id) || Expected.Committed[Id] != Version) {
                auto Dbf = Table(Dir, true);
                Dbf->Open();
                Dbf->SetRecNo(Id);
                if (Dbf->FieldByName("ID")->GetAsInteger() == Id &&
                    Dbf->FieldByName("NAME")->GetAsString() == NameOf(Id, Version))
                    Expected.Committed[Id] = Version;
            }
        Expected.Pending.clear();
    }
    EXPECT_GT(Expected.Committed.size(), 0u);
    Integer Edits = 0;
    for (const auto& [Id, Version] : Expected.Committed)
        Edits += Version;
    RecordProperty("records", static_cast<int>(Expected.Committed.size()));
    RecordProperty("edits", Edits);
    // An independent reader agrees with the engine.
    auto Dbf = Table(Dir, true);
    Dbf->Open();
    const std::vector<std::string> Engine = EngineRows(*Dbf);
    Dbf->Close();
    std::vector<std::string> Reader;
    std::string Why;
    if (!ReaderRows(Dir, Reader, Why)) {
        if (std::getenv("CI")) FAIL() << "dbfread: " << Why;
        GTEST_SKIP() << "dbfread: " << Why;
    }
    ASSERT_EQ(Reader.size(), Engine.size());
    for (std::size_t I = 0; I < Engine.size(); ++I) {
        // The reader takes the dBase IV memo length (which counts the block's
        // 8-byte prefix) as the data length, and so reads up to 8 bytes past
        // each memo (16 hexadecimal digits): the engine's row must be a
        // prefix of the reader's.
        EXPECT_EQ(Reader[I].compare(0, Engine[I].size(), Engine[I]), 0) << Reader[I];
        EXPECT_LE(Reader[I].size() - Engine[I].size(), 16u) << Reader[I];
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DbfCrashSafety, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Exclusive" : "Shared");
                         });

// A read-only open over an index left marked as being changed (here: the
// index of three records, the table of eight) answers from an index rebuilt
// for that open alone, and writes nothing.
class DbfReadOnlyRepair : public ::testing::TestWithParam<bool> {};

TEST_P(DbfReadOnlyRepair, AnIndexLeftBeingChangedIsRebuiltForTheOpenAlone) {
    const bool Exclusive = GetParam();
    TDbfTempDir Dir;
    auto AppendRecords = [&](Integer From, Integer To) {
        auto Dbf = Table(Dir, true);
        Dbf->Open();
        if (From == 1) {
            Dbf->AddIndex("BYNAME", "NAME", TIndexOptions());
            Dbf->AddIndex("BYID", "ID", TIndexOptions());
        }
        for (Integer Id = From; Id <= To; ++Id) {
            Dbf->Append();
            Dbf->FieldByName("ID")->SetAsInteger(Id);
            Dbf->FieldByName("NAME")->SetAsString(NameOf(Id, 0));
            Dbf->FieldByName("NOTES")->SetAsString(MemoOf(Id, 0));
            Dbf->Post();
        }
        Dbf->Close();
    };
    const std::string Mdx = Dir.OS() + "/crash.mdx";
    AppendRecords(1, 3);
    std::string Stale = FileBytes(Mdx);
    AppendRecords(4, 8);
    ASSERT_GT(Stale.size(), 47u);
    Stale[47] = 1; // the mark a crash in the middle of a change leaves
    std::ofstream(Mdx, std::ios::binary | std::ios::trunc) << Stale;
    auto Files = [&] {
        return FileBytes(Dir.OS() + "/crash.dbf") + FileBytes(Mdx) + FileBytes(Dir.OS() + "/crash.dbt");
    };
    const std::string Before = Files();
    TExpected Expected;
    for (Integer Id = 1; Id <= 8; ++Id)
        Expected.Committed[Id] = 0;
    CheckTable(Dir, Exclusive, Expected, true);
    EXPECT_EQ(Before, Files()) << "a read-only open writes nothing";
    // A second read-only open rebuilds again; a writable one repairs the file.
    CheckTable(Dir, Exclusive, Expected, true);
    CheckTable(Dir, Exclusive, Expected);
    EXPECT_NE(Before, Files());
    CheckTable(Dir, Exclusive, Expected, true);
}

INSTANTIATE_TEST_SUITE_P(Modes, DbfReadOnlyRepair, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "Exclusive" : "Shared");
                         });

} // namespace
