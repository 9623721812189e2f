// Index builds read a table's records many at a time: they must see exactly
// what reading the records one at a time shows, in every mode, while other
// handles and other programs change the table, and fail where a read fails.
#include "DbfTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Ticks.h"
#include "storage/dbf/DbfIdxFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<Byte> NewRecord(TDbfFile& File) {
    std::vector<Byte> Rec(static_cast<std::size_t>(File.GetRecordSize()));
    File.InitRecord(Rec.data());
    return Rec;
}

// A new index file beside the table with one tag T.
std::unique_ptr<TIndexFile> NewIndex(TDbfFile& File, const AnsiString& Path, const AnsiString& Expression,
                                     TIndexOptions Options) {
    auto Idx = std::make_unique<TIndexFile>(&File);
    Idx->SetFileName(Path);
    Idx->SetMode(pfExclusiveCreate);
    Idx->OpenIndex();
    Idx->CreateTag(Expression, "T", Options);
    return Idx;
}

// The model of a tag: one insert per record as ReadRecord gives them.
void InsertOneByOne(TDbfFile& File, TIndexFile& Idx) {
    auto Rec = NewRecord(File);
    const Integer Count = File.GetRecordCount();
    for (Integer R = 1; R <= Count; ++R) {
        if (File.ReadRecord(R, Rec.data()) < File.GetRecordSize()) break;
        Idx.InsertKey(R, Rec.data());
    }
    Idx.Flush();
}

// How the table file filled a tag before it read records in bulk: one
// record at a time through ReadRecord, each handed to Insert.
void BuildOneAtATime(TDbfFile& File, TIndexFile& Idx) {
    auto Rec = NewRecord(File);
    const Integer Count = File.GetRecordCount();
    Idx.SetUpdateCurrentOnly(true);
    Idx.SelectTag(0);
    Idx.BeginBuild(Count);
    for (Integer R = 1; R <= Count; ++R) {
        if (File.ReadRecord(R, Rec.data()) < File.GetRecordSize()) break;
        AnsiString Key;
        Idx.Insert(R, Rec.data(), Key);
    }
    Idx.EndBuild();
    Idx.SetUpdateCurrentOnly(false);
    Idx.Flush();
}

// A multiple-index file's bytes without its two dates (made and rebuilt),
// which follow the clock.
std::vector<Byte> BytesWithoutDates(const AnsiString& Path) {
    std::vector<Byte> Bytes = ReadAllBytes(Path);
    if (Bytes.size() >= 512)
        for (std::size_t At : {1, 2, 3, 44, 45, 46})
            Bytes[At] = 0;
    return Bytes;
}

// Records lie in a file at the header's size plus whole records.
std::uintmax_t RecordOffset(TDbfFile& File, Integer RecNo) {
    return static_cast<std::uintmax_t>(File.GetHeaderSize()) +
           static_cast<std::uintmax_t>(RecNo - 1) * static_cast<std::uintmax_t>(File.GetRecordSize());
}

struct TTagCase {
    const char* Name;
    const char* Expression;
    TIndexOptions Options;
};

} // namespace

// ReadRecords gives, run by run, the bytes ReadRecord gives one record at a
// time: every mode, runs reaching past the end, a file ending in the middle
// of a record.
TEST(PagedFileBulkRead, RunsOfRecordsAreWhatReadingOneAtATimeGives) {
    std::mt19937 Random(1234);
    for (TPagedFileMode Mode : {pfExclusiveOpen, pfReadWriteOpen, pfReadOnly, pfMemoryOpen}) {
        for (bool Cut : {false, true}) {
            SCOPED_TRACE(Format("mode %d, cut %d", {static_cast<Integer>(Mode), static_cast<Integer>(Cut)}));
            TDbfTempDir Dir;
            TDbfFieldDefs Defs;
            AddDefs(&Defs, "NAME:S7;N:I");
            CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
            Integer Records = 0;
            {
                auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
                auto Rec = NewRecord(*File);
                for (Records = 0; Records < 900; ++Records) {
                    SetStr(*File, Rec.data(), "NAME", Format("r%d", {Records + 1}));
                    SetInt(*File, Rec.data(), "N", static_cast<Integer>(Random() % 100000));
                    File->AppendRecord(Rec.data());
                }
                if (Cut) {
                    // The header still says 900; half of record 700 is left.
                    const std::uintmax_t Size = RecordOffset(*File, 700) + File->GetRecordSize() / 2;
                    File->Close();
                    std::filesystem::resize_file(Dir.OS() + "/t.dbf", Size);
                }
            }
            // In memory: a stream holding the file's bytes.
            TMemoryStream Stream;
            std::unique_ptr<TDbfFile> File;
            if (Mode == pfMemoryOpen) {
                const std::vector<Byte> Bytes = ReadAllBytes(Dir / "t.dbf");
                Stream.Write(Bytes.data(), static_cast<LongInt>(Bytes.size()));
                File = std::make_unique<TDbfFile>();
                File->SetStream(&Stream);
                File->SetMode(pfMemoryOpen);
                File->Open();
            } else {
                File = OpenDbf(Dir / "t.dbf", Mode);
            }
            const Integer Size = File->GetRecordSize();
            const Integer Count = File->GetRecordCount();
            EXPECT_EQ(Count, Cut ? 699 : 900);
            std::vector<Byte> Want(static_cast<std::size_t>(Size) * 1000), Got(Want.size() + 1, 0xEE);
            for (Integer Round = 0; Round < 60; ++Round) {
                const Integer First = 1 + static_cast<Integer>(Random() % 920);
                const Integer Asked = 1 + static_cast<Integer>(Random() % (Round % 3 ? 40 : 400));
                Integer Expected = 0;
                while (Expected < Asked &&
                       File->ReadRecord(First + Expected, Want.data() + Expected * Size) == Size)
                    ++Expected;
                std::fill(Got.begin(), Got.end(), 0xEE);
                ASSERT_EQ(File->ReadRecords(First, Asked, Got.data()), Expected) << First << " " << Asked;
                EXPECT_EQ(std::memcmp(Got.data(), Want.data(), static_cast<std::size_t>(Expected * Size)), 0)
                    << First << " " << Asked;
                // Nothing written past what was asked.
                EXPECT_EQ(Got[static_cast<std::size_t>(Asked) * Size], 0xEE);
            }
            // Shared, a read takes no more than the read-ahead window would.
            if (File->IsSharedMode())
                EXPECT_LE(File->RecordsPerBulkRead() * Size, File->GetReadAhead());
            else
                EXPECT_GT(File->RecordsPerBulkRead() * Size, File->GetReadAhead());
        }
    }
}

// A tag made or rebuilt through the table file holds what one insert per
// record gives (entries and keys byte for byte), and its file is byte for
// byte the file the one-record-at-a-time fill made: counts around the bulk
// read's size, none, one, deleted records under every kind of tag, and a
// table file cut off in the middle of a record.
TEST(DbfBulkReadBuild, TagsThroughTheTableAgreeWithOneInsertPerRecord) {
    const std::vector<TTagCase> Tags = {
        {"names", "NAME", {}},
        {"numbers", "N", {}},
        {"numbers descending", "N", TIndexOptions{ixDescending}},
        {"distinct codes", "CODE", TIndexOptions{ixPrimary}},
        {"unique codes", "CODE", TIndexOptions{ixUnique}},
        {"expression", "CODE+NAME", {}},
    };
    std::mt19937 Random(77);
    Integer PerRead = 0;
    {
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "NAME:S10;N:I;CODE:S3;PAD:S180");
        CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
        auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
        PerRead = File->RecordsPerBulkRead();
        // A record size that is no power of two: no run ends at a block's end.
        ASSERT_NE(File->GetRecordSize() & (File->GetRecordSize() - 1), 0);
    }
    ASSERT_GT(PerRead, 2);
    struct TSize {
        Integer Records;
        bool Cut;
    };
    const std::vector<TSize> Sizes = {
        {0, false},       {1, false},           {2, true},           {PerRead - 1, false},
        {PerRead, false}, {PerRead + 1, false}, {PerRead + 1, true}, {2 * PerRead + 37, false}};
    for (const TSize& S : Sizes) {
        SCOPED_TRACE(Format("%d records%s", {S.Records, AnsiString(S.Cut ? ", cut" : "")}));
        TDbfTempDir Dir;
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "NAME:S10;N:I;CODE:S3;PAD:S180");
        CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
        {
            auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
            auto Rec = NewRecord(*File);
            for (Integer I = 0; I < S.Records; ++I) {
                File->InitRecord(Rec.data());
                SetStr(*File, Rec.data(), "NAME",
                       Format("K%d", {static_cast<Integer>(Random() % (S.Records / 3 + 1))}));
                SetInt(*File, Rec.data(), "N", static_cast<Integer>(Random() % 201) - 100);
                SetStr(*File, Rec.data(), "CODE", Format("C%d", {static_cast<Integer>(Random() % 40)}));
                SetStr(*File, Rec.data(), "PAD", Format("p%d", {I}));
                if (Random() % 5 == 0) Rec[0] = '*';
                File->AppendRecord(Rec.data());
            }
            if (S.Cut) {
                // The last record loses its second half; the header still counts it.
                const std::uintmax_t Size = RecordOffset(*File, S.Records) + File->GetRecordSize() / 2;
                File->Close();
                std::filesystem::resize_file(Dir.OS() + "/t.dbf", Size);
            }
        }
        auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
        EXPECT_EQ(File->GetRecordCount(), S.Cut ? S.Records - 1 : S.Records);
        for (std::size_t T = 0; T < Tags.size(); ++T) {
            const TTagCase& C = Tags[T];
            SCOPED_TRACE(C.Name);
            const AnsiString Tag = Format("T%d", {static_cast<Integer>(T)});
            // The program's way: a tag of the production index made through the table.
            File->AttachIndex(Tag, C.Expression, C.Options, true);
            TIndexFile* Mdx = File->GetMdxFile();
            ASSERT_NE(Mdx, nullptr);
            auto Model =
                NewIndex(*File, Dir / Format("m%d.mdx", {static_cast<Integer>(T)}), C.Expression, C.Options);
            InsertOneByOne(*File, *Model);
            const TEntries Want = Entries(*Model);
            ASSERT_TRUE(Mdx->SelectTagByName(Tag));
            EXPECT_EQ(Entries(*Mdx), Want);

            // A tag rebuilt through the table, against the fill one record at a time.
            auto Bulk = NewIndex(*File, Dir / "bulk.mdx", C.Expression, C.Options);
            auto Single = NewIndex(*File, Dir / "single.mdx", C.Expression, C.Options);
            File->RebuildIndex(Bulk.get(), "");
            BuildOneAtATime(*File, *Single);
            EXPECT_EQ(Entries(*Bulk), Want);
            EXPECT_EQ(BytesWithoutDates(Dir / "bulk.mdx"), BytesWithoutDates(Dir / "single.mdx"));
            Bulk.reset();
            Single.reset();
            std::filesystem::remove(Dir.OS() + "/bulk.mdx");
            std::filesystem::remove(Dir.OS() + "/single.mdx");
        }
        // Every tag of the file again at once.
        File->RebuildIndexes();
        for (std::size_t T = 0; T < Tags.size(); ++T) {
            auto Model = NewIndex(*File, Dir / "again.mdx", Tags[T].Expression, Tags[T].Options);
            InsertOneByOne(*File, *Model);
            ASSERT_TRUE(File->GetMdxFile()->SelectTagByName(Format("T%d", {static_cast<Integer>(T)})));
            EXPECT_EQ(Entries(*File->GetMdxFile()), Entries(*Model)) << Tags[T].Name;
            Model.reset();
            std::filesystem::remove(Dir.OS() + "/again.mdx");
        }
    }
}

namespace {

// A table in memory whose stream stops giving bytes from a place on, as a
// failing disk would, while its size still says they are there.
class TFailingReads : public TMemoryStream {
public:
    Int64 FailFrom = -1;
    LongInt Read(void* Buffer, LongInt Count) override {
        if (FailFrom >= 0 && GetPosition() + Count > FailFrom)
            Count = static_cast<LongInt>(std::max<Int64>(FailFrom - GetPosition(), 0));
        return TMemoryStream::Read(Buffer, Count);
    }
};

} // namespace

// A read that fails part-way through a build is the build's failure: the
// partly filled tag goes, the tags that were there stay, and a later build
// over sound reads holds every record.
TEST(DbfBulkReadBuild, AReadFailingPartWayFailsTheBuildAndDropsThePartialTag) {
    TFailingReads Stream;
    TDbfFile File;
    File.SetStream(&Stream);
    File.SetMode(pfMemoryCreate);
    File.Open();
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "NAME:S10;CODE:S4;PAD:S100");
    File.CreateTable(&Defs);
    const Integer PerRead = File.RecordsPerBulkRead();
    const Integer Records = 2 * PerRead + 50;
    auto Rec = NewRecord(File);
    for (Integer I = 0; I < Records; ++I) {
        SetStr(File, Rec.data(), "NAME", Format("n%d", {(I * 37) % Records}));
        SetStr(File, Rec.data(), "CODE", Format("c%d", {I % 9}));
        File.AppendRecord(Rec.data());
    }
    File.AttachIndex("BYCODE", "CODE", TIndexOptions(), true);
    ASSERT_NE(File.GetMdxFile(), nullptr);
    // The third run of records fails in its middle; so does the first one.
    for (Integer FailAt : {2 * PerRead + 10, 3}) {
        SCOPED_TRACE(FailAt);
        Stream.FailFrom = static_cast<Int64>(RecordOffset(File, FailAt)) + 5;
        try {
            File.AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
            ADD_FAILURE() << "the build did not fail";
        } catch (EDbfError& E) {
            EXPECT_EQ(E.GetMessage(), "Error while reading occurred.");
        }
        EXPECT_EQ(File.FindIndexFile("BYNAME"), nullptr);
        ASSERT_NE(File.FindIndexFile("BYCODE"), nullptr);
    }
    // Rebuilding an existing tag fails the same way and drops that tag.
    try {
        File.RebuildIndex(File.GetMdxFile(), "BYCODE");
        ADD_FAILURE() << "the rebuild did not fail";
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Error while reading occurred.");
    }
    EXPECT_EQ(File.FindIndexFile("BYCODE"), nullptr);

    Stream.FailFrom = -1;
    File.AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
    TIndexFile* Mdx = File.GetMdxFile();
    ASSERT_NE(Mdx, nullptr);
    ASSERT_TRUE(Mdx->SelectTagByName("BYNAME"));
    TDbfTempDir Dir;
    auto Model = NewIndex(File, Dir / "m.mdx", "NAME", TIndexOptions());
    InsertOneByOne(File, *Model);
    const TEntries Want = Entries(*Model);
    EXPECT_EQ(Want.size(), static_cast<std::size_t>(Records));
    EXPECT_EQ(Entries(*Mdx), Want);
}

namespace {

// Shared tables: this program's handles and another program.
class DbfBulkReadShared : public ::testing::Test {
protected:
    void SetUp() override {
        TDbfFieldDefs Defs;
        AddDefs(&Defs, "NAME:S10");
        CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
        auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
        for (Integer R = 1; R <= Initial; ++R)
            Append(*File, Format("R%.5d0", {R}));
        // Tags are made on a table held alone; they are filled again below.
        NewIndex(*File, Dir / "b.mdx", "NAME", TIndexOptions());
    }
    std::unique_ptr<TDbfFile> Open() { return OpenDbf(Dir / "t.dbf", pfReadWriteOpen); }
    // The index under test, on a shared handle of the table.
    std::unique_ptr<TIndexFile> OpenIndex(TDbfFile& File) {
        auto Idx = std::make_unique<TIndexFile>(&File);
        Idx->SetFileName(Dir / "b.mdx");
        Idx->SetMode(pfReadWriteOpen);
        Idx->OpenIndex();
        return Idx;
    }
    static Integer Append(TDbfFile& File, const AnsiString& Name) {
        auto Rec = NewRecord(File);
        SetStr(File, Rec.data(), "NAME", Name);
        return File.AppendRecord(Rec.data());
    }
    static void Rewrite(TDbfFile& File, Integer RecNo, const AnsiString& Name) {
        auto Rec = NewRecord(File);
        File.LockForEdit(RecNo, Rec.data());
        SetStr(File, Rec.data(), "NAME", Name);
        File.RewriteRecord(RecNo, Rec.data());
    }
    // What the table holds now: a copy of its file held alone, one insert per record.
    TEntries Model(const AnsiString& Name) {
        std::filesystem::copy_file(Dir.OS() + "/t.dbf", Dir.OS() + "/" + std::string(Name) + ".dbf");
        auto Copy = OpenDbf(Dir / (Name + ".dbf"), pfExclusiveOpen);
        auto Idx = NewIndex(*Copy, Dir / (Name + ".mdx"), "NAME", TIndexOptions());
        InsertOneByOne(*Copy, *Idx);
        return Entries(*Idx);
    }

    static constexpr Integer Initial = 3000;
    TManualTickClock Clock{1000};
    TTickClockScope ClockScope{&Clock};
    TDbfTempDir Dir;
};

} // namespace

// What another handle of this program wrote shows in a build at once, what
// another program wrote once the read-ahead's few milliseconds have passed
// or at once under a lock: as reading one record at a time shows it.
TEST_F(DbfBulkReadShared, ABuildSeesOtherHandlesAndProgramsAsReadingOneAtATime) {
    auto Table = Open();
    auto Other = Open();
    auto Idx = OpenIndex(*Table);
    // The clock stands still: the window read here stays fresh throughout.
    auto Rec = NewRecord(*Table);
    ASSERT_EQ(Table->ReadRecord(1, Rec.data()), Table->GetRecordSize());
    ASSERT_EQ(Table->GetRecordCount(), Initial);

    Rewrite(*Other, 3, "X");
    EXPECT_EQ(Append(*Other, "Y"), Initial + 1);
    // A change still in a handle's own buffer is no part of the table yet.
    auto Editing = NewRecord(*Other);
    Other->LockForEdit(6, Editing.data());
    SetStr(*Other, Editing.data(), "NAME", "A");
    Table->RebuildIndex(Idx.get(), "");
    TEntries Got = Entries(*Idx);
    EXPECT_EQ(Got, Model("m1"));
    EXPECT_TRUE(std::count(Got.begin(), Got.end(), std::make_pair(Integer(6), Idx->KeyFromText("R000060"))));
    Other->UnlockRecord(6);
    EXPECT_TRUE(std::count_if(Got.begin(), Got.end(), [](const auto& E) { return E.first == Initial + 1; }));

    InAnotherProcess([&] {
        auto Elsewhere = Open();
        Rewrite(*Elsewhere, 4, "Z");
        if (Append(*Elsewhere, "W") != Initial + 2) throw 1;
    });
    Clock.Advance(50);
    Table->RebuildIndex(Idx.get(), "");
    EXPECT_EQ(Entries(*Idx), Model("m2"));

    InAnotherProcess([&] {
        auto Elsewhere = Open();
        Rewrite(*Elsewhere, 5, "V");
        if (Append(*Elsewhere, "U") != Initial + 3) throw 1;
    });
    ASSERT_TRUE(Table->LockRecord(0, true));
    Table->RebuildIndex(Idx.get(), "");
    Table->UnlockRecord(0);
    Got = Entries(*Idx);
    EXPECT_EQ(Got, Model("m3"));
    EXPECT_EQ(Got.size(), static_cast<std::size_t>(Initial + 3));
}

// Builds while another program rewrites and appends records throughout:
// each build holds the records 1 to the count it began with, once each,
// each under a key that record had (never another record's bytes), in
// order; once the other program is done a build holds what the table does.
TEST_F(DbfBulkReadShared, BuildsWhileAnotherProgramWritesHoldEachRecordOnceUnderAKeyItHad) {
    int Started[2], Stop[2];
    ASSERT_EQ(::pipe(Started), 0);
    ASSERT_EQ(::pipe(Stop), 0);
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        int Code = 0;
        try {
            ::close(Started[0]);
            ::close(Stop[1]);
            auto Writer = Open();
            std::mt19937 Random(5);
            Integer Count = Initial;
            for (Integer Step = 0; Step < 200000; ++Step) {
                // A record's name changes in its last character only.
                const Integer RecNo = 1 + static_cast<Integer>(Random() % static_cast<unsigned>(Count));
                Rewrite(*Writer, RecNo, Format("R%.5d%d", {RecNo, Step % 2}));
                if (Step % 4 == 0 && Append(*Writer, Format("R%.5d0", {Count + 1})) == Count + 1) ++Count;
                if (Step == 0 && ::write(Started[1], "s", 1) != 1) throw 1;
                pollfd P{Stop[0], POLLIN, 0};
                if (::poll(&P, 1, 0) > 0) break;
            }
        } catch (...) {
            Code = 2;
        }
        ::_exit(Code);
    }
    ::close(Started[1]);
    ::close(Stop[0]);
    char C = 0;
    ASSERT_EQ(::read(Started[0], &C, 1), 1);
    auto Table = Open();
    auto Idx = OpenIndex(*Table);
    for (Integer Round = 0; Round < 4; ++Round) {
        SCOPED_TRACE(Round);
        Clock.Advance(50);
        Table->RebuildIndex(Idx.get(), "");
        const TEntries Got = Entries(*Idx);
        ASSERT_GE(Got.size(), static_cast<std::size_t>(Initial));
        std::vector<bool> Seen(Got.size() + 1, false);
        for (std::size_t I = 0; I < Got.size(); ++I) {
            const auto& [RecNo, Key] = Got[I];
            ASSERT_GE(RecNo, 1);
            ASSERT_LE(static_cast<std::size_t>(RecNo), Got.size());
            EXPECT_FALSE(Seen[static_cast<std::size_t>(RecNo)]) << RecNo;
            Seen[static_cast<std::size_t>(RecNo)] = true;
            const AnsiString Text(reinterpret_cast<const char*>(Key.data()), Key.size());
            EXPECT_TRUE(Text == Format("R%.5d0   ", {RecNo}) || Text == Format("R%.5d1   ", {RecNo}))
                << RecNo << " '" << Text << "'";
            if (I > 0) {
                EXPECT_LE(Got[I - 1].second, Key);
            }
        }
    }
    ASSERT_EQ(::write(Stop[1], "g", 1), 1);
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    ::close(Started[0]);
    ::close(Stop[1]);
    Clock.Advance(50);
    Table->RebuildIndex(Idx.get(), "");
    EXPECT_EQ(Entries(*Idx), Model("m"));
}

// A table file whose reads fail (its handle made to name something that
// cannot be read) fails the build the same way: the tag being built goes,
// and once reads work again a build holds every record.
TEST(DbfBulkReadBuild, AFileWhoseReadsFailFailsTheBuildAndDropsItsTag) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "NAME:S10;CODE:S4");
    CreateDbf(Dir / "t.dbf", xBaseIV, &Defs);
    auto File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
    auto Rec = NewRecord(*File);
    for (Integer I = 0; I < 500; ++I) {
        SetStr(*File, Rec.data(), "NAME", Format("n%d", {(I * 37) % 500}));
        SetStr(*File, Rec.data(), "CODE", Format("c%d", {I % 9}));
        File->AppendRecord(Rec.data());
    }
    File->AttachIndex("BYCODE", "CODE", TIndexOptions(), true);
    auto* Stream = dynamic_cast<THandleStream*>(File->GetStream());
    ASSERT_NE(Stream, nullptr);
    const int Handle = Stream->GetHandle();
    const int Saved = ::dup(Handle);
    const int Folder = ::open(Dir.OS().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(Saved, 0);
    ASSERT_GE(Folder, 0);
    ASSERT_EQ(::dup2(Folder, Handle), Handle);
    bool Failed = false;
    try {
        File->RebuildIndex(File->GetMdxFile(), "BYCODE");
    } catch (EDbfError& E) {
        Failed = true;
        EXPECT_EQ(E.GetMessage(), "Error while reading occurred.");
    }
    ASSERT_EQ(::dup2(Saved, Handle), Handle);
    ::close(Saved);
    ::close(Folder);
    EXPECT_TRUE(Failed) << "the build did not fail";
    EXPECT_EQ(File->FindIndexFile("BYCODE"), nullptr);

    File->AttachIndex("BYNAME", "NAME", TIndexOptions(), true);
    TIndexFile* Mdx = File->GetMdxFile();
    ASSERT_NE(Mdx, nullptr);
    ASSERT_TRUE(Mdx->SelectTagByName("BYNAME"));
    auto Model = NewIndex(*File, Dir / "m.mdx", "NAME", TIndexOptions());
    InsertOneByOne(*File, *Model);
    const TEntries Want = Entries(*Model);
    EXPECT_EQ(Want.size(), 500u);
    EXPECT_EQ(Entries(*Mdx), Want);
}
