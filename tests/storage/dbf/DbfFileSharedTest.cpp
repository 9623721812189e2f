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

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs Body in a process of its own and waits for it to end well.
void InAnotherProcess(const std::function<void()>& Body) {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        int Code = 0;
        try {
            Body();
        } catch (...) {
            Code = 2;
        }
        ::_exit(Code);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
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
