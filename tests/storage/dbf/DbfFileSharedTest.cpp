// A table shared with another program: what that program changes shows here
// at once under a lock and within a few milliseconds otherwise, and nothing
// this program does by a size or bytes it learnt a moment ago loses its work.
// The other program is a child process with handles of its own; the clock
// stands still, so "a moment ago" holds for as long as a case needs.
#include "DbfTestSupport.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Ticks.h"
#include "storage/dbf/DbfIdxFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Another program that holds the table's header lock over a change of its
// own made in two steps: Before runs under the lock first, After once this
// program has gone as far as it can (done, or waiting for a lock).
class THeaderHolder {
public:
    THeaderHolder(const std::function<std::unique_ptr<TDbfFile>()>& Open,
                  const std::function<void(TDbfFile&)>& Before, const std::function<void(TDbfFile&)>& After) {
        int Held[2], Go[2];
        if (::pipe(Held) != 0 || ::pipe(Go) != 0) throw std::runtime_error("pipe");
        FChild = ::fork();
        if (FChild < 0) throw std::runtime_error("fork");
        if (FChild == 0) {
            int Code = 0;
            try {
                auto File = Open();
                if (!File->LockRecord(0, true)) throw 1;
                Before(*File);
                char C = 'h';
                if (::write(Held[1], &C, 1) != 1 || ::read(Go[0], &C, 1) != 1) throw 1;
                After(*File);
                File->UnlockRecord(0);
            } catch (...) {
                Code = 2;
            }
            ::_exit(Code);
        }
        ::close(Held[1]);
        ::close(Go[0]);
        FHeld = Held[0];
        FGo = Go[1];
        char C = 0;
        FHolding = ::read(FHeld, &C, 1) == 1;
    }
    THeaderHolder(const THeaderHolder&) = delete;
    THeaderHolder& operator=(const THeaderHolder&) = delete;
    ~THeaderHolder() {
        ::close(FHeld);
        ::close(FGo);
        if (FChild > 0) ::waitpid(FChild, nullptr, 0);
    }
    bool Holding() const { return FHolding; }
    // Lets the other program finish and waits for it to end well.
    bool Finish() {
        const char C = 'g';
        const bool Sent = ::write(FGo, &C, 1) == 1;
        int Status = 0;
        const bool Ended = ::waitpid(FChild, &Status, 0) == FChild;
        FChild = -1;
        return Sent && Ended && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    }

private:
    pid_t FChild = -1;
    int FHeld = -1, FGo = -1;
    bool FHolding = false;
};

// Runs Body on a thread of its own while Holder keeps the header locked, and
// lets the holder finish once Body is done or waits for a lock: a wait for a
// lock sleeps, and sleeping moves the manual clock.
void WhileHeaderHeld(TManualTickClock& Clock, THeaderHolder& Holder, const std::function<void()>& Body) {
    ASSERT_TRUE(Holder.Holding());
    std::atomic<bool> Done{false};
    bool Failed = false;
    const UInt64 Start = Clock.Now();
    std::thread Worker([&] {
        try {
            Body();
        } catch (...) {
            Failed = true;
        }
        Done = true;
    });
    while (!Done && Clock.Now() == Start)
        std::this_thread::yield();
    const bool Finished = Holder.Finish();
    Worker.join();
    EXPECT_TRUE(Finished);
    EXPECT_FALSE(Failed);
}

std::vector<Byte> NewRecord(TDbfFile& File) {
    std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
    File.InitRecord(Rec.data());
    return Rec;
}

Integer AppendName(TDbfFile& File, const AnsiString& Name) {
    auto Rec = NewRecord(File);
    SetStr(File, Rec.data(), "NAME", Name);
    return File.AppendRecord(Rec.data());
}

void RewriteName(TDbfFile& File, Integer RecNo, const AnsiString& Name) {
    auto Rec = NewRecord(File);
    File.LockForEdit(RecNo, Rec.data());
    SetStr(File, Rec.data(), "NAME", Name);
    File.RewriteRecord(RecNo, Rec.data());
}

AnsiString NameOf(TDbfFile& File, Integer RecNo) {
    auto Rec = NewRecord(File);
    if (File.ReadRecord(RecNo, Rec.data()) != File.GetRecordSize()) return "<none>";
    return GetStr(File, Rec.data(), "NAME");
}

class DbfFileShared : public ::testing::Test {
protected:
    void SetUp() override {
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "name:S10");
        CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
    }
    // A handle of this program on the table, shared.
    std::unique_ptr<TDbfFile> Open() { return OpenDbf(Dir / "t.dbf", pfReadWriteOpen); }
    // Another program appends a record named Name and answers nothing: the
    // number it got is checked there.
    void AppendElsewhere(const AnsiString& Name, Integer Expected) {
        InAnotherProcess([&] {
            auto Other = Open();
            if (AppendName(*Other, Name) != Expected) throw 1;
        });
    }

    TManualTickClock Clock{1000};
    TTickClockScope ClockScope{&Clock};
    TDbfTempDir Dir;
};

TEST_F(DbfFileShared, AnotherProgramsChangesShowUnderALockAtOnceAndOtherwiseInTime) {
    auto Table = Open();
    EXPECT_EQ(AppendName(*Table, "a1"), 1);
    EXPECT_EQ(AppendName(*Table, "a2"), 2);
    EXPECT_EQ(NameOf(*Table, 1), "a1");
    EXPECT_EQ(Table->GetRecordCount(), 2);
    InAnotherProcess([&] {
        auto Other = Open();
        RewriteName(*Other, 2, "c2");
        if (AppendName(*Other, "c3") != 3) throw 1;
    });
    // Under the header lock the count is the file's: the append lands behind
    // the other program's record.
    EXPECT_EQ(AppendName(*Table, "a4"), 4);
    // Under the record lock the bytes are the file's.
    auto Rec = NewRecord(*Table);
    Table->LockForEdit(2, Rec.data());
    EXPECT_EQ(GetStr(*Table, Rec.data(), "NAME"), "c2");
    Table->UnlockRecord(2);
    // Without a lock, a few milliseconds later.
    Clock.Advance(100);
    EXPECT_EQ(Table->GetRecordCount(), 4);
    const char* Names[] = {"a1", "c2", "c3", "a4"};
    for (Integer N = 1; N <= 4; ++N)
        EXPECT_EQ(NameOf(*Table, N), Names[N - 1]) << N;
    const auto Bytes = ReadAllBytes(Dir / "t.dbf");
    EXPECT_EQ(GetDWordLE(Bytes.data() + 4), 4u);
    EXPECT_EQ(Bytes.size(),
              static_cast<std::size_t>(Table->GetHeaderSize() + 4 * Table->GetRecordSize() + 1));
    EXPECT_EQ(Bytes.back(), 0x1A);
}

// Each shared append writes the day of the change into the header at once,
// beside the count: another program reads both from the file.
TEST_F(DbfFileShared, AnAppendStampsTodayInTheHeader) {
    const auto Today = [] {
        const time_t Now = ::time(nullptr);
        std::tm Parts{};
        localtime_r(&Now, &Parts);
        return std::vector<Byte>{static_cast<Byte>(Parts.tm_year), static_cast<Byte>(Parts.tm_mon + 1),
                                 static_cast<Byte>(Parts.tm_mday)};
    };
    // An old day in the file, as another program's change long ago left it.
    auto Written = ReadAllBytes(Dir / "t.dbf");
    ASSERT_GT(Written.size(), 4u);
    Written[1] = 80;
    Written[2] = 1;
    Written[3] = 2;
    WriteAllBytes(Dir / "t.dbf", Written);
    auto Table = Open();
    const auto Before = Today();
    EXPECT_EQ(AppendName(*Table, "a1"), 1);
    const auto After = Today();
    const auto Bytes = ReadAllBytes(Dir / "t.dbf");
    const std::vector<Byte> Stamped(Bytes.begin() + 1, Bytes.begin() + 4);
    // Around midnight either day is right.
    EXPECT_TRUE(Stamped == Before || Stamped == After)
        << int(Stamped[0]) << "-" << int(Stamped[1]) << "-" << int(Stamped[2]);
    EXPECT_EQ(GetDWordLE(Bytes.data() + 4), 1u);
}

// Emptying goes by the file's true size: a table that looked empty a moment
// ago but got a record from another program is cut, not left with a count
// of 0 and an end mark over that record.
TEST_F(DbfFileShared, EmptyingCutsWhatAnotherProgramJustAppended) {
    for (Integer Before : {0, 2}) {
        SCOPED_TRACE(Before);
        auto Table = Open();
        Table->DeleteAllRecords();
        for (Integer N = 1; N <= Before; ++N)
            AppendName(*Table, Format("a%d", {N}));
        EXPECT_EQ(Table->GetRecordCount(), Before);
        AppendElsewhere("c", Before + 1);
        Table->DeleteAllRecords();
        const auto Bytes = ReadAllBytes(Dir / "t.dbf");
        EXPECT_EQ(Bytes.size(), static_cast<std::size_t>(Table->GetHeaderSize() + 1));
        EXPECT_EQ(GetDWordLE(Bytes.data() + 4), 0u);
        EXPECT_EQ(Table->GetRecordCount(), 0);
    }
}

// The other program's append, split where it leaves the header lock held:
// the number taken from the file's size first, the record and the count later.
struct TSplitAppend {
    Integer RecNo = 0;
    void Count(TDbfFile& File) { RecNo = File.CountRecordsNow() + 1; }
    void WriteRecord(TDbfFile& File) const {
        auto Rec = NewRecord(File);
        SetStr(File, Rec.data(), "NAME", "c");
        Rec.push_back(0x1A);
        File.WriteBlock(Rec.data(), static_cast<Integer>(Rec.size()), File.CalcPageOffset(RecNo));
    }
    void WriteCount(TDbfFile& File) const {
        Byte Bytes[4];
        PutDWordLE(Bytes, static_cast<Cardinal>(RecNo));
        File.WriteBlock(Bytes, 4, File.GetHeaderOffset() + 4);
    }
};

// Emptying waits for another program's append under way: that append is
// cut as a whole rather than written behind an end mark it did not see.
TEST_F(DbfFileShared, EmptyingWaitsForAnAppendUnderWay) {
    auto Table = Open();
    AppendName(*Table, "a1");
    AppendName(*Table, "a2");
    TSplitAppend Other;
    THeaderHolder Holder([&] { return Open(); }, [&](TDbfFile& F) { Other.Count(F); },
                         [&](TDbfFile& F) {
                             Other.WriteRecord(F);
                             Other.WriteCount(F);
                         });
    WhileHeaderHeld(Clock, Holder, [&] { Table->DeleteAllRecords(); });
    const auto Bytes = ReadAllBytes(Dir / "t.dbf");
    EXPECT_EQ(Bytes.size(), static_cast<std::size_t>(Table->GetHeaderSize() + 1));
    EXPECT_EQ(GetDWordLE(Bytes.data() + 4), 0u);
    EXPECT_EQ(Table->CountRecordsNow(), 0);
}

// A file whose count is behind its size is mended at open, but not while
// another program holds the header: a writer that counts before it writes
// the record would lose that record from the count.
TEST_F(DbfFileShared, OpeningMendsTheCountOnlyUnderTheHeaderLock) {
    {
        auto Table = Open();
        AppendName(*Table, "a1");
        AppendName(*Table, "a2");
    }
    TSplitAppend Other;
    Other.RecNo = 3;
    THeaderHolder Holder([&] { return Open(); }, [&](TDbfFile& F) { Other.WriteCount(F); },
                         [&](TDbfFile& F) { Other.WriteRecord(F); });
    std::unique_ptr<TDbfFile> Table;
    WhileHeaderHeld(Clock, Holder, [&] { Table = Open(); });
    ASSERT_TRUE(Table);
    const auto Bytes = ReadAllBytes(Dir / "t.dbf");
    EXPECT_EQ(GetDWordLE(Bytes.data() + 4), 3u);
    EXPECT_EQ(Bytes.size(),
              static_cast<std::size_t>(Table->GetHeaderSize() + 3 * Table->GetRecordSize() + 1));
    Clock.Advance(100);
    EXPECT_EQ(Table->GetRecordCount(), 3);
    EXPECT_EQ(NameOf(*Table, 3), "c");
}

// An index that fails with an error while taking the key lets go of the
// number it was given and of the keys the indexes before it took: another
// program's append gets that number, and no index names a record never written.
TEST_F(DbfFileShared, AnIndexThatFailsLetsGoOfTheNewRecord) {
    // Keeps the keys it is given; throws instead when told to.
    struct TLink : TDbfIndexLink {
        bool Fail = false;
        std::set<Integer> Keys;
        AnsiString GetIndexName() override { return "L"; }
        bool Insert(Integer RecNo, const Byte*, AnsiString&) override {
            if (Fail) throw EDbfError("index failed");
            Keys.insert(RecNo);
            return true;
        }
        void Delete(Integer RecNo, const Byte*) override { Keys.erase(RecNo); }
        bool Update(Integer, const Byte*, const Byte*, AnsiString&) override { return true; }
        void RecordDeleted(Integer, const Byte*) override {}
        void Clear() override { Keys.clear(); }
        void Flush() override {}
        bool GetWriteError() override { return false; }
        void ResetError() override {}
    };
    auto Table = Open();
    TLink Good, Bad;
    Bad.Fail = true;
    Table->AddIndexLink(&Good);
    Table->AddIndexLink(&Bad);
    EXPECT_THROW(AppendName(*Table, "a1"), EDbfError);
    EXPECT_TRUE(Good.Keys.empty());
    AppendElsewhere("c", 1);
    Table->RemoveIndexLink(&Bad);
    Clock.Advance(100);
    EXPECT_EQ(AppendName(*Table, "a2"), 2);
    EXPECT_EQ((std::set<Integer>{2}), Good.Keys);
    Table->RemoveIndexLink(&Good);
}

// An index refreshed from the file names a record another program appended;
// the record is read, not taken for missing because of a size asked a
// moment before.
TEST_F(DbfFileShared, IndexStepReachesARecordAnotherProgramAppended) {
    auto Attach = [&](TDbfFile* File, TPagedFileMode Mode) {
        auto Idx = std::make_unique<TIndexFile>(File);
        Idx->SetFileName(Dir / "t.mdx");
        Idx->SetMode(Mode);
        Idx->OpenIndex();
        if (Mode == pfExclusiveCreate) Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
        Idx->SelectTagByName("BYNAME");
        File->AddIndexLink(Idx.get());
        return Idx;
    };
    {
        auto Table = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
        auto Idx = Attach(Table.get(), pfExclusiveCreate);
        for (Integer I = 0; I < 10; ++I)
            AppendName(*Table, Format("M%.3d", {I * 2}));
        Table->RemoveIndexLink(Idx.get());
    }
    // Written long ago: the index's time stamp tells a later write apart.
    std::filesystem::last_write_time(Dir.OS() + "/t.mdx",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    auto Table = Open();
    auto Idx = Attach(Table.get(), pfReadWriteOpen);
    Idx->First();
    ASSERT_TRUE(Idx->Next());
    ASSERT_TRUE(Idx->Next());
    ASSERT_EQ(Idx->CurrentRecord(), 2);
    // The index was read a while ago; the table's size a moment ago.
    Clock.Advance(100);
    EXPECT_EQ(Table->GetRecordCount(), 10);
    InAnotherProcess([&] {
        auto Other = Open();
        auto OtherIdx = Attach(Other.get(), pfReadWriteOpen);
        if (AppendName(*Other, "M003") != 11) throw 1;
        Other->RemoveIndexLink(OtherIdx.get());
    });
    ASSERT_TRUE(Idx->Next());
    EXPECT_EQ(Idx->CurrentRecord(), 11);
    EXPECT_TRUE(Table->RecordExists(11));
    EXPECT_EQ(NameOf(*Table, 11), "M003");
    Integer Rest = 0;
    while (Idx->Next())
        ++Rest;
    EXPECT_EQ(Rest, 8);
    Table->RemoveIndexLink(Idx.get());
}

} // namespace
