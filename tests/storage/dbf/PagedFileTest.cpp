#include "DbfTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Ticks.h"
#include "storage/dbf/DbfCommon.h"
#include "storage/dbf/PagedFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Records every lock call instead of making it.
class TRecordingFile : public TPagedFile {
public:
    struct TCall {
        Int64 Offset;
        Integer Length;
        bool Lock;
    };
    bool LockRange(Int64 Offset, Integer Length, bool Wait) override {
        (void)Wait;
        Calls.push_back({Offset, Length, true});
        return true;
    }
    bool UnlockRange(Int64 Offset, Integer Length) override {
        Calls.push_back({Offset, Length, false});
        return true;
    }
    std::vector<TCall> Calls;
};

TEST(PagedFile, PageArithmeticAndCounts) {
    TDbfTempDir Dir;
    WriteAllBytes(Dir / "p.bin", std::vector<Byte>(120, 0));
    TPagedFile File;
    File.SetFileName(Dir / "p.bin");
    File.SetMode(pfExclusiveOpen);
    File.OpenFile();
    File.SetHeaderSize(65);
    File.SetRecordSize(11);
    EXPECT_EQ(File.CalcPageOffset(3), 87);
    EXPECT_EQ(File.CalcPageOffset(0), 0);
    EXPECT_EQ(File.GetRecordCount(), 5);
    EXPECT_TRUE(File.RecordExists(5));
    EXPECT_FALSE(File.RecordExists(6));
    File.SetRecordCount(2);
    EXPECT_EQ(File.GetRecordCount(), 2);
    File.CloseFile();
    EXPECT_EQ(ReadAllBytes(Dir / "p.bin").size(), 87u);
    // Pages from the start of the file (memo files).
    File.SetRecordsAfterHeader(false);
    EXPECT_EQ(File.CalcPageOffset(3), 33);
}

TEST(PagedFile, WrittenRecordsGrowTheCount) {
    TDbfTempDir Dir;
    TPagedFile File;
    File.SetFileName(Dir / "w.bin");
    File.SetMode(pfExclusiveCreate);
    File.OpenFile();
    File.SetHeaderSize(10);
    File.SetRecordSize(4);
    const Byte Rec[4] = {1, 2, 3, 4};
    File.WriteRecord(1, Rec);
    File.WriteRecord(2, Rec);
    EXPECT_EQ(File.GetRecordCount(), 2);
    Byte Back[4] = {};
    EXPECT_EQ(File.ReadRecord(2, Back), 4);
    EXPECT_EQ(Back[3], 4);
    EXPECT_EQ(File.ReadRecord(3, Back), 0);
}

TEST(PagedFile, OpenModesAndAutoCreate) {
    struct TCase {
        TPagedFileMode Asked;
        bool AutoCreate;
        bool Exists;
        TPagedFileMode WhileOpen; // pfNone: the open fails
    };
    const std::vector<TCase> Cases = {
        {pfReadOnly, true, false, pfReadWriteCreate},
        {pfReadWriteOpen, true, false, pfReadWriteCreate},
        {pfExclusiveOpen, true, false, pfExclusiveCreate},
        {pfReadOnly, false, false, pfNone},
        {pfExclusiveOpen, false, false, pfNone},
        {pfReadOnly, true, true, pfReadOnly},
        {pfExclusiveCreate, false, false, pfExclusiveCreate},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Asked) + (C.AutoCreate ? " auto" : "") + (C.Exists ? " exists" : ""));
        TDbfTempDir Dir;
        const AnsiString Name = Dir / "m.bin";
        if (C.Exists) WriteAllBytes(Name, {1, 2, 3});
        TPagedFile File;
        File.SetFileName(Name);
        File.SetMode(C.Asked);
        File.SetAutoCreate(C.AutoCreate);
        if (C.WhileOpen == pfNone) {
            try {
                File.OpenFile();
                FAIL() << "opened";
            } catch (EDbfError&) {
                FAIL() << "wrong class";
            } catch (Exception& E) {
                EXPECT_EQ(E.GetMessage(), "Open: file not found: \"" + Name + "\".");
            }
            continue;
        }
        File.OpenFile();
        EXPECT_EQ(File.GetMode(), C.WhileOpen);
        EXPECT_TRUE(FileExists(Name));
        File.CloseFile();
        // Reopening uses the mode that was asked for.
        EXPECT_EQ(File.GetMode(), C.Asked);
    }
}

TEST(PagedFile, MemoryModeKeepsItsStreamAcrossClose) {
    TPagedFile File;
    File.SetMode(pfMemoryOpen);
    File.OpenFile();
    EXPECT_EQ(File.GetMode(), pfMemoryCreate);
    File.SetHeaderSize(4);
    File.SetRecordSize(2);
    const Byte Rec[2] = {7, 8};
    File.WriteRecord(1, Rec);
    TStream* Stream = File.GetStream();
    File.CloseFile();
    File.SetMode(pfMemoryOpen);
    File.OpenFile();
    EXPECT_EQ(File.GetStream(), Stream);
    EXPECT_EQ(File.GetRecordCount(), 1);
}

// A write that does not reach the file whole is an error, with the
// system's reason, whether none of it or only a part got there; the first
// reason stays until the error is reset.
TEST(PagedFile, AWriteThatFallsShortIsAnErrorWithTheSystemsReason) {
    TStreamWithRoom Stream(4 + 4 + 2);
    TPagedFile File;
    File.SetStream(&Stream);
    File.SetMode(pfMemoryCreate);
    File.OpenFile();
    File.SetHeaderSize(4);
    File.SetRecordSize(4);
    const Byte Rec[4] = {1, 2, 3, 4};
    File.WriteRecord(1, Rec);
    EXPECT_FALSE(File.GetWriteError());
    EXPECT_EQ(0, File.GetWriteErrorCode());
    File.WriteRecord(2, Rec); // two of its four bytes fit
    EXPECT_TRUE(File.GetWriteError());
    EXPECT_EQ(ENOSPC, File.GetWriteErrorCode());
    errno = EIO;
    File.WriteRecord(3, Rec); // none of it fits
    EXPECT_EQ(ENOSPC, File.GetWriteErrorCode());
    File.ResetError();
    EXPECT_FALSE(File.GetWriteError());
    EXPECT_EQ(0, File.GetWriteErrorCode());
    File.CloseFile();
}

TEST(PagedFile, LockOffsetsPerMode) {
    struct TCase {
        TPagedFileMode Mode;
        bool Virtual;
        Integer RecNo;
        Int64 Offset;
        Integer Length;
    };
    const std::vector<TCase> Cases = {
        {pfReadWriteOpen, true, 0, 0xEFFFFFFE, 1}, {pfReadWriteOpen, true, 1, 0xEFFFFFFD, 1},
        {pfReadOnly, true, 7, 0xEFFFFFF7, 1},      {pfReadWriteOpen, false, 0, 0, 16},
        {pfReadWriteOpen, false, 2, 32, 16},       {pfExclusiveOpen, true, 1, -1, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.RecNo);
        TDbfTempDir Dir;
        WriteAllBytes(Dir / "l.bin", std::vector<Byte>(64, 0));
        TRecordingFile File;
        File.SetFileName(Dir / "l.bin");
        File.SetMode(C.Mode);
        File.SetVirtualLocks(C.Virtual);
        File.SetRecordsAfterHeader(!C.Virtual ? false : true);
        File.OpenFile();
        File.SetHeaderSize(C.Virtual ? 8 : 0);
        File.SetRecordSize(C.Virtual ? 4 : 16);
        EXPECT_TRUE(File.LockRecord(C.RecNo, false));
        EXPECT_TRUE(File.UnlockRecord(C.RecNo));
        if (C.Offset < 0) {
            EXPECT_TRUE(File.Calls.empty());
            continue;
        }
        ASSERT_EQ(File.Calls.size(), 2u);
        EXPECT_EQ(File.Calls[0].Offset, C.Offset);
        EXPECT_EQ(File.Calls[0].Length, C.Length);
        EXPECT_TRUE(File.Calls[0].Lock);
        EXPECT_FALSE(File.Calls[1].Lock);
    }
}

TEST(PagedFile, RecordLocksConflictBetweenHandles) {
    TDbfTempDir Dir;
    WriteAllBytes(Dir / "s.bin", std::vector<Byte>(40, 0));
    TPagedFile A, B;
    for (TPagedFile* F : {&A, &B}) {
        F->SetFileName(Dir / "s.bin");
        F->SetMode(pfReadWriteOpen);
        F->OpenFile();
        F->SetHeaderSize(8);
        F->SetRecordSize(4);
    }
    EXPECT_TRUE(A.LockRecord(1, false));
    EXPECT_FALSE(B.LockRecord(1, false));
    EXPECT_TRUE(B.LockRecord(2, false));
    EXPECT_TRUE(A.UnlockRecord(1));
    EXPECT_TRUE(B.LockRecord(1, true));
}

// A reader's record lock keeps out every other handle, readers included,
// and a reader is kept out of a record a writer holds.
TEST(PagedFile, ReadOnlyHandlesHoldRecordLocksAlone) {
    TDbfTempDir Dir;
    WriteAllBytes(Dir / "r.bin", std::vector<Byte>(40, 0));
    TPagedFile A, B, Writer;
    const std::pair<TPagedFile*, TPagedFileMode> Opens[] = {
        {&A, pfReadOnly}, {&B, pfReadOnly}, {&Writer, pfReadWriteOpen}};
    for (const auto& [F, Mode] : Opens) {
        F->SetFileName(Dir / "r.bin");
        F->SetMode(Mode);
        F->OpenFile();
        F->SetHeaderSize(8);
        F->SetRecordSize(4);
    }
    ASSERT_TRUE(A.LockRecord(1, false));
    EXPECT_FALSE(B.LockRecord(1, false)) << "another reader";
    EXPECT_FALSE(Writer.LockRecord(1, false)) << "a writer";
    EXPECT_TRUE(B.LockRecord(2, false));
    EXPECT_FALSE(A.LockRecord(2, false));
    ASSERT_TRUE(Writer.LockRecord(3, false));
    EXPECT_FALSE(A.LockRecord(3, false)) << "a reader beside a writer";
    EXPECT_TRUE(A.UnlockRecord(1));
    EXPECT_TRUE(B.LockRecord(1, false));
    // Closing lets go of every lock the reader held.
    B.CloseFile();
    EXPECT_TRUE(A.LockRecord(1, false));
    EXPECT_TRUE(A.LockRecord(2, false));
}

// Only a record this handle holds is unlocked with success; in a mode that
// takes no locks every unlock succeeds.
TEST(PagedFile, UnlockingARecordNotHeldAnswersFalse) {
    struct TCase {
        const char* What;
        TPagedFileMode Mode;
        bool Virtual;
    };
    const TCase Cases[] = {
        {"shared, lock bytes", pfReadWriteOpen, true},
        {"shared, pages", pfReadWriteOpen, false},
        {"read-only", pfReadOnly, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TDbfTempDir Dir;
        WriteAllBytes(Dir / "u.bin", std::vector<Byte>(64, 0));
        TPagedFile A, B;
        for (TPagedFile* F : {&A, &B}) {
            F->SetFileName(Dir / "u.bin");
            F->SetMode(C.Mode);
            F->SetVirtualLocks(C.Virtual);
            F->OpenFile();
            F->SetHeaderSize(8);
            F->SetRecordSize(4);
        }
        EXPECT_FALSE(A.UnlockRecord(3)) << "never locked";
        ASSERT_TRUE(A.LockRecord(3, false));
        EXPECT_TRUE(A.UnlockRecord(3));
        EXPECT_FALSE(A.UnlockRecord(3)) << "unlocked already";
        // Another handle's lock is not this handle's to let go.
        ASSERT_TRUE(B.LockRecord(4, false));
        EXPECT_FALSE(A.UnlockRecord(4));
        EXPECT_FALSE(A.LockRecord(4, false)) << "B still holds it";
        // A run answers false when any of it was not held, and is let go whole.
        ASSERT_TRUE(A.LockRecords(1, 2, false));
        EXPECT_FALSE(A.UnlockRecords(1, 3));
        EXPECT_TRUE(B.LockRecords(1, 2, false));
        EXPECT_TRUE(B.UnlockRecords(1, 2));
        // An append's two locks: true only when both were held.
        ASSERT_TRUE(A.LockRecord(0, false));
        ASSERT_TRUE(A.LockRecord(5, false));
        EXPECT_TRUE(A.UnlockRecordAndHeader(5));
        ASSERT_TRUE(A.LockRecord(5, false));
        EXPECT_FALSE(A.UnlockRecordAndHeader(5)) << "the header was not held";
        EXPECT_TRUE(B.LockRecord(5, false));
    }
    TDbfTempDir Dir;
    WriteAllBytes(Dir / "x.bin", std::vector<Byte>(64, 0));
    TPagedFile Alone;
    Alone.SetFileName(Dir / "x.bin");
    Alone.SetMode(pfExclusiveOpen);
    Alone.OpenFile();
    Alone.SetHeaderSize(8);
    Alone.SetRecordSize(4);
    EXPECT_TRUE(Alone.UnlockRecord(3)) << "held alone: locks are no-ops";
}

// Another program's append shows in a shared handle's next count at once,
// however little time has passed; under the header lock, which every append
// takes, the size asked then holds.
TEST(PagedFile, SharedCountSeesAnotherProgramsAppendAtOnce) {
    TManualTickClock Clock(1000, false);
    TTickClockScope ClockScope(&Clock);
    for (TPagedFileMode Mode : {pfReadWriteOpen, pfReadOnly}) {
        SCOPED_TRACE(Mode);
        TDbfTempDir Dir;
        WriteAllBytes(Dir / "c.bin", std::vector<Byte>(8 + 2 * 4, 0));
        TPagedFile A;
        A.SetFileName(Dir / "c.bin");
        A.SetMode(Mode);
        A.SetReadAhead(4096);
        A.OpenFile();
        A.SetHeaderSize(8);
        A.SetRecordSize(4);
        EXPECT_EQ(A.GetRecordCount(), 2);
        // Another program appends a record: a descriptor of no paged file.
        auto Append = [&] {
            const int Fd = ::open((Dir.OS() + "/c.bin").c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(Fd, 0);
            const Byte Rec[4] = {9, 9, 9, 9};
            EXPECT_EQ(::write(Fd, Rec, 4), 4);
            ::close(Fd);
        };
        Append();
        EXPECT_EQ(A.GetRecordCount(), 3);
        Append();
        EXPECT_EQ(A.GetRecordCount(), 4);
        EXPECT_TRUE(A.RecordExists(4));
        ASSERT_TRUE(A.LockRecord(0, false));
        EXPECT_EQ(A.GetRecordCount(), 4);
        A.UnlockRecord(0);
        Append();
        EXPECT_EQ(A.GetRecordCount(), 5) << "asked again once the lock is let go";
    }
}

TEST(PagedFile, BeginExclusiveStaysSharedWhileAnotherHandleIsOpen) {
    TDbfTempDir Dir;
    WriteAllBytes(Dir / "x.bin", std::vector<Byte>(40, 0));
    TPagedFile A, B;
    for (TPagedFile* F : {&A, &B}) {
        F->SetFileName(Dir / "x.bin");
        F->SetMode(pfReadWriteOpen);
        F->OpenFile();
    }
    A.BeginExclusive();
    EXPECT_EQ(A.GetMode(), pfReadWriteOpen);
    EXPECT_TRUE(A.GetActive());
    EXPECT_THROW(A.RequireExclusive(), EDbfError);
    B.CloseFile();
    A.BeginExclusive();
    EXPECT_EQ(A.GetMode(), pfExclusiveOpen);
    A.RequireExclusive();
    A.EndExclusive();
    EXPECT_EQ(A.GetMode(), pfReadWriteOpen);
}

// Handles of this program on one file, under any of its names, share one
// count of writes: a reader learns of a change without asking the system.
TEST(PagedFile, SharedHandlesOfOneFileCountEachOthersWrites) {
    TDbfTempDir Dir;
    WriteAllBytes(Dir / "w.bin", std::vector<Byte>(40, 0));
    WriteAllBytes(Dir / "other.bin", std::vector<Byte>(40, 0));
    std::filesystem::create_hard_link(Dir.OS() + "/w.bin", Dir.OS() + "/alias.bin");
    TPagedFile A, B, Other, Alone;
    const std::pair<TPagedFile*, const char*> Opens[] = {
        {&A, "w.bin"}, {&B, "alias.bin"}, {&Other, "other.bin"}};
    for (const auto& [F, Name] : Opens) {
        F->SetFileName(Dir / Name);
        F->SetMode(pfReadWriteOpen);
        F->OpenFile();
        F->SetHeaderSize(8);
        F->SetRecordSize(4);
        EXPECT_TRUE(F->CountsLocalWrites()) << Name;
    }
    const UInt64 Before = B.GetLocalWrites();
    const UInt64 OtherBefore = Other.GetLocalWrites();
    EXPECT_NE(Before, 0u);
    EXPECT_EQ(A.GetLocalWrites(), Before);
    const Byte Rec[4] = {1, 2, 3, 4};
    A.WriteRecord(1, Rec);
    EXPECT_GT(B.GetLocalWrites(), Before);
    EXPECT_EQ(B.GetLocalWrites(), A.GetLocalWrites());
    const UInt64 AfterWrite = B.GetLocalWrites();
    A.SetRecordCount(0);
    EXPECT_GT(B.GetLocalWrites(), AfterWrite);
    EXPECT_EQ(Other.GetLocalWrites(), OtherBefore);
    // Held alone or closed, a file keeps no count.
    A.CloseFile();
    EXPECT_FALSE(A.CountsLocalWrites());
    EXPECT_EQ(A.GetLocalWrites(), 0u);
    Alone.SetFileName(Dir / "other.bin");
    Other.CloseFile();
    Alone.SetMode(pfExclusiveOpen);
    Alone.OpenFile();
    EXPECT_FALSE(Alone.CountsLocalWrites());
}

TEST(PagedFile, PhysicalCursor) {
    TDbfTempDir Dir;
    WriteAllBytes(Dir / "c.bin", std::vector<Byte>(8 + 3 * 4, 0));
    TPagedFile File;
    File.SetFileName(Dir / "c.bin");
    File.SetMode(pfExclusiveOpen);
    File.OpenFile();
    File.SetHeaderSize(8);
    File.SetRecordSize(4);
    TDbfCursor Cursor(&File);
    Cursor.First();
    EXPECT_EQ(Cursor.GetPhysicalRecNo(), 0);
    EXPECT_TRUE(Cursor.Next());
    EXPECT_TRUE(Cursor.Next());
    EXPECT_TRUE(Cursor.Next());
    EXPECT_EQ(Cursor.GetPhysicalRecNo(), 3);
    EXPECT_FALSE(Cursor.Next());
    EXPECT_EQ(Cursor.GetPhysicalRecNo(), 4);
    Cursor.SetPhysicalRecNo(1);
    EXPECT_FALSE(Cursor.Prev());
    EXPECT_EQ(Cursor.GetPhysicalRecNo(), 0);
    Cursor.Last();
    EXPECT_EQ(Cursor.GetPhysicalRecNo(), 4);
    EXPECT_EQ(Cursor.GetSequentialRecordCount(), 3);
}

TEST(PagedFile, PathsAndTimeStamps) {
    EXPECT_TRUE(IsFullFilePath("c:\\x"));
    EXPECT_TRUE(IsFullFilePath("\\\\server\\share"));
    EXPECT_FALSE(IsFullFilePath("sub\\t.dbf"));
    EXPECT_EQ(GetCompletePath("c:\\base", "c:\\other"), "c:\\other\\");
    const TDateTime D = EncodeDateTime(2001, 2, 3, 4, 5, 6, 7);
    EXPECT_NEAR(BDETimeStampToDateTime(DateTimeToBDETimeStamp(D)), D, 1e-9);
    // Day 1 is 0001-01-01.
    EXPECT_EQ(DateTimeToBDETimeStamp(EncodeDate(1, 1, 1)), 86400000.0);
}

// The header's date, kept for its second, is the local date of every moment
// asked: moments repeated, a second apart, across midnights and far apart,
// against the C library's own answer.
TEST(PagedFile, HeaderDateFollowsTheClockFromSecondToSecond) {
    std::mt19937 Random(37);
    // 1970 .. 2100, from a second before a midnight in UTC.
    std::uniform_int_distribution<std::int64_t> Anywhere(0, 4102444800);
    std::int64_t At = 1709164799;
    for (int Step = 0; Step < 3000; ++Step) {
        // The same second again, the next one, anywhere, or around a midnight.
        if (Step % 4 == 1)
            At += 1;
        else if (Step % 4 == 2)
            At = Anywhere(Random);
        else if (Step % 4 == 3)
            At = At - At % 86400 + 86399 + (Step % 8 == 3 ? 1 : 0);
        Byte Got[3] = {};
        LocalHeaderDate(At, Got);
        const time_t T = static_cast<time_t>(At);
        std::tm Parts{};
        ASSERT_NE(localtime_r(&T, &Parts), nullptr);
        SCOPED_TRACE(At);
        EXPECT_EQ(Got[0], static_cast<Byte>(Parts.tm_year));
        EXPECT_EQ(Got[1], Parts.tm_mon + 1);
        EXPECT_EQ(Got[2], Parts.tm_mday);
    }
}

// The locks a handle holds are what it took and has not let go of, through
// any mix of record locks, releases and an append's release of a record
// with the header; another handle finds exactly those locked.
TEST(PagedFile, HeldLocksFollowWhatWasTakenAndLetGo) {
    TDbfTempDir Dir;
    WriteAllBytes(Dir / "l.bin", std::vector<Byte>(200, 0));
    TPagedFile A, B;
    for (TPagedFile* F : {&A, &B}) {
        F->SetFileName(Dir / "l.bin");
        F->SetMode(pfReadWriteOpen);
        F->OpenFile();
        F->SetHeaderSize(8);
        F->SetRecordSize(4);
    }
    std::mt19937 Random(37);
    std::uniform_int_distribution<Integer> Record(0, 12), Action(0, 5);
    std::set<Integer> Held;
    for (int Step = 0; Step < 400; ++Step) {
        const Integer N = Record(Random);
        switch (Action(Random)) {
        case 0:
        case 1:
        case 2:
            EXPECT_TRUE(A.LockRecord(N, false));
            Held.insert(N);
            break;
        case 3:
            A.UnlockRecord(N);
            Held.erase(N);
            break;
        default:
            // As an append ends: its record and the header together.
            if (N == 0) break;
            EXPECT_TRUE(A.LockRecord(0, false));
            EXPECT_TRUE(A.LockRecord(N, false));
            A.UnlockRecordAndHeader(N);
            Held.erase(N);
            Held.erase(0);
            break;
        }
        if (Step % 10 != 9) continue;
        for (Integer M = 0; M <= 12; ++M) {
            const bool Free = B.LockRecord(M, false);
            if (Free) B.UnlockRecord(M);
            EXPECT_EQ(Free, Held.count(M) == 0) << "step " << Step << ", record " << M;
        }
    }
}

// --- read-ahead ---

// A file of a 16-byte header and Count records of 10 bytes, record n filled with n.
void WriteNumberedRecords(const AnsiString& FileName, Integer Count) {
    std::vector<Byte> Bytes(16, 0xEE);
    for (Integer N = 1; N <= Count; ++N)
        Bytes.insert(Bytes.end(), 10, static_cast<Byte>(N));
    WriteAllBytes(FileName, Bytes);
}

void OpenRecords(TPagedFile& File, const AnsiString& FileName, TPagedFileMode Mode) {
    File.SetFileName(FileName);
    File.SetMode(Mode);
    File.SetReadAhead(65536);
    File.OpenFile();
    File.SetHeaderSize(16);
    File.SetRecordSize(10);
}

// The first byte of record n as read through File, or -1 when nothing was read.
Integer FirstByte(TPagedFile& File, Integer RecNo) {
    Byte Rec[10] = {};
    if (File.ReadRecord(RecNo, Rec) != 10) return -1;
    return Rec[0];
}

void WriteFilled(TPagedFile& File, Integer RecNo, Byte Value) {
    std::vector<Byte> Rec(10, Value);
    File.WriteRecord(RecNo, Rec.data());
}

TEST(PagedFile, ReadAheadFollowsTheFileItsOwnWritesChange) {
    TDbfTempDir Dir;
    WriteNumberedRecords(Dir / "r.bin", 100);
    TPagedFile File;
    OpenRecords(File, Dir / "r.bin", pfExclusiveOpen);
    for (Integer N = 1; N <= 100; ++N)
        ASSERT_EQ(FirstByte(File, N), N);
    // Writes through the file reach what it reads next.
    WriteFilled(File, 3, 0xAA);
    EXPECT_EQ(FirstByte(File, 3), 0xAA);
    EXPECT_EQ(FirstByte(File, 4), 4);
    WriteFilled(File, 101, 0xBB);
    EXPECT_EQ(FirstByte(File, 101), 0xBB);
    File.GetHeader()[0] = 0x42;
    File.WriteHeader();
    File.FlushHeader();
    File.ReadHeader();
    EXPECT_EQ(File.GetHeader()[0], 0x42);
    // A cut file has nothing behind its end.
    File.SetRecordCount(2);
    EXPECT_EQ(FirstByte(File, 3), -1);
    EXPECT_EQ(FirstByte(File, 2), 2);
    File.CloseFile();
    std::vector<Byte> Bytes = ReadAllBytes(Dir / "r.bin");
    ASSERT_EQ(Bytes.size(), 36u);
    EXPECT_EQ(Bytes[0], 0x42);
}

// Writes Bytes at APosition of the file as another program does: from a
// process of its own, past this program's handles.
void WriteFromAnotherProcess(const std::string& OSPath, Int64 APosition, const std::vector<Byte>& Bytes) {
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        const int Fd = ::open(OSPath.c_str(), O_WRONLY);
        const bool Ok = Fd >= 0 && ::pwrite(Fd, Bytes.data(), Bytes.size(), static_cast<off_t>(APosition)) ==
                                       static_cast<ssize_t>(Bytes.size());
        ::_exit(Ok ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}

TEST(PagedFile, SharedReadAheadSeesOtherHandlesOnReReadsLaterAndAfterLocks) {
    struct TCase {
        const char* Name;
        // Between A reading record 1 and A reading records 2 and 3, record 3 is rewritten and then:
        bool ThisProgram; // by B, a handle of this program (else by another program)
        bool ReReadFirst; // A reads 1 to 3 first and reads 3 again
        UInt64 Wait;      // milliseconds pass
        bool Lock;        // A locks record 3
        bool Fresh;       // A sees the new record 3
    };
    const std::vector<TCase> Cases = {
        {"another program, within one run", false, false, 0, false, false},
        {"this program, within one run", true, false, 0, false, true},
        {"another program, re-read", false, true, 0, false, true},
        {"another program, later", false, false, 100, false, true},
        {"another program, after a lock", false, false, 0, true, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TManualTickClock Clock(1000);
        TTickClockScope Scope(&Clock);
        TDbfTempDir Dir;
        WriteNumberedRecords(Dir / "s.bin", 100);
        TPagedFile A, B;
        OpenRecords(A, Dir / "s.bin", pfReadWriteOpen);
        OpenRecords(B, Dir / "s.bin", pfReadWriteOpen);
        EXPECT_EQ(FirstByte(A, 1), 1);
        if (C.ReReadFirst) {
            EXPECT_EQ(FirstByte(A, 2), 2);
            EXPECT_EQ(FirstByte(A, 3), 3);
        }
        if (C.ThisProgram)
            WriteFilled(B, 3, 0xCC);
        else
            WriteFromAnotherProcess(Dir.OS() + "/s.bin", B.CalcPageOffset(3), std::vector<Byte>(10, 0xCC));
        Clock.Advance(C.Wait);
        if (C.Lock) {
            EXPECT_TRUE(A.LockRecord(3, false));
        }
        if (!C.ReReadFirst) {
            EXPECT_EQ(FirstByte(A, 2), 2);
        }
        EXPECT_EQ(FirstByte(A, 3), C.Fresh ? 0xCC : 3);
    }
}

// A handle of this program that holds the file alone beside a reader (the
// reader only reads, so the file can be held alone) counts its writes too:
// the reader's window and size give way to them at once.
TEST(PagedFile, ReaderBesideAnExclusiveHandleSeesItsWritesAtOnce) {
    TManualTickClock Clock(1000);
    TTickClockScope Scope(&Clock);
    TDbfTempDir Dir;
    WriteNumberedRecords(Dir / "x.bin", 20);
    TPagedFile Reader, Writer;
    OpenRecords(Reader, Dir / "x.bin", pfReadOnly);
    OpenRecords(Writer, Dir / "x.bin", pfExclusiveOpen);
    ASSERT_EQ(Writer.GetMode(), pfExclusiveOpen);
    EXPECT_EQ(FirstByte(Reader, 1), 1);
    EXPECT_EQ(Reader.GetRecordCount(), 20);
    WriteFilled(Writer, 2, 0xAB);
    WriteFilled(Writer, 21, 21);
    EXPECT_EQ(FirstByte(Reader, 2), 0xAB);
    EXPECT_EQ(Reader.GetRecordCount(), 21);
}

// A count remembered from a file closed meanwhile can never match the count
// of the file opened again, however many writes that one sees.
TEST(PagedFile, CountOfAReopenedFileNeverRepeatsAnEarlierOne) {
    TDbfTempDir Dir;
    WriteNumberedRecords(Dir / "c.bin", 5);
    TPagedFile File;
    OpenRecords(File, Dir / "c.bin", pfReadWriteOpen);
    std::vector<UInt64> Seen = {File.GetLocalWrites()};
    for (Integer N = 1; N <= 3; ++N) {
        WriteFilled(File, N, 0x10);
        Seen.push_back(File.GetLocalWrites());
    }
    File.CloseFile();
    OpenRecords(File, Dir / "c.bin", pfReadWriteOpen);
    for (Integer N = 0; N <= 3; ++N) {
        if (N > 0) WriteFilled(File, N, 0x20);
        EXPECT_EQ(std::count(Seen.begin(), Seen.end(), File.GetLocalWrites()), 0) << N;
    }
}

TEST(PagedFile, SharedReadAheadSeesAppendsOfOtherHandles) {
    TDbfTempDir Dir;
    WriteNumberedRecords(Dir / "a.bin", 50);
    TPagedFile A, B;
    OpenRecords(A, Dir / "a.bin", pfReadOnly);
    OpenRecords(B, Dir / "a.bin", pfReadWriteOpen);
    for (Integer N = 1; N <= 50; ++N)
        ASSERT_EQ(FirstByte(A, N), N);
    EXPECT_EQ(FirstByte(A, 51), -1);
    WriteFilled(B, 51, 51);
    EXPECT_EQ(A.GetRecordCount(), 51);
    EXPECT_EQ(FirstByte(A, 51), 51);
}

TEST(PagedFile, ExclusiveAppendsExtendTheWindowWithinItsLimit) {
    // Window limits: one that holds every record, and one the appends outgrow again and again.
    for (Integer Limit : {65536, 64}) {
        SCOPED_TRACE(Limit);
        TDbfTempDir Dir;
        WriteNumberedRecords(Dir / "e.bin", 3);
        TPagedFile File;
        OpenRecords(File, Dir / "e.bin", pfExclusiveOpen);
        File.SetReadAhead(Limit);
        ASSERT_EQ(FirstByte(File, 3), 3);
        // Each append is read back at once, then a record written over the window's end.
        for (Integer N = 4; N <= 200; ++N) {
            WriteFilled(File, N, static_cast<Byte>(N));
            ASSERT_EQ(FirstByte(File, N), N);
        }
        WriteFilled(File, 150, 0xAB);
        EXPECT_EQ(FirstByte(File, 150), 0xAB);
        for (Integer N = 1; N <= 200; ++N)
            ASSERT_EQ(FirstByte(File, N), N == 150 ? 0xAB : N);
        EXPECT_EQ(FirstByte(File, 201), -1);
        // A cut file has nothing behind its end, window or not.
        File.SetRecordCount(199);
        EXPECT_EQ(FirstByte(File, 200), -1);
        File.CloseFile();
        // Reopened, the file holds what was read back.
        TPagedFile Again;
        OpenRecords(Again, Dir / "e.bin", pfReadOnly);
        for (Integer N = 1; N <= 199; ++N)
            ASSERT_EQ(FirstByte(Again, N), N == 150 ? 0xAB : N);
        EXPECT_EQ(FirstByte(Again, 200), -1);
    }
}

TEST(PagedFile, SharedWritesAtTheWindowsEndLeaveOtherHandlesVisible) {
    TDbfTempDir Dir;
    WriteNumberedRecords(Dir / "w.bin", 50);
    TPagedFile A, B;
    OpenRecords(A, Dir / "w.bin", pfReadWriteOpen);
    OpenRecords(B, Dir / "w.bin", pfReadWriteOpen);
    for (Integer N = 1; N <= 50; ++N)
        ASSERT_EQ(FirstByte(A, N), N);
    WriteFilled(A, 51, 0x51);
    WriteFilled(B, 51, 0x77);
    EXPECT_EQ(FirstByte(A, 51), 0x77);
}

// Writes land where they are aimed whether the stream is already there or
// not: appends at the end between header writes and writes in the middle,
// held alone and shared, with and without read-ahead.
TEST(PagedFile, WritesBetweenAppendsLandWhereAimed) {
    struct TCase {
        TPagedFileMode Mode;
        Integer ReadAhead;
    };
    for (const TCase& C : std::vector<TCase>{{pfExclusiveOpen, 65536},
                                             {pfExclusiveOpen, 0},
                                             {pfReadWriteOpen, 65536},
                                             {pfReadWriteOpen, 0}}) {
        SCOPED_TRACE(std::to_string(C.Mode) + " " + std::to_string(C.ReadAhead));
        TDbfTempDir Dir;
        WriteNumberedRecords(Dir / "a.bin", 3);
        {
            TPagedFile File;
            OpenRecords(File, Dir / "a.bin", C.Mode);
            File.SetReadAhead(C.ReadAhead);
            for (Integer N = 4; N <= 40; ++N) {
                // The count looks at the file's end, where the next record goes.
                ASSERT_EQ(File.GetRecordCount(), N - 1);
                WriteFilled(File, N, static_cast<Byte>(N));
                File.GetHeader()[0] = static_cast<Byte>(N);
                File.WriteHeader();
                File.FlushHeader();
                WriteFilled(File, 2, static_cast<Byte>(0x80 + N));
            }
        }
        const std::vector<Byte> Bytes = ReadAllBytes(Dir / "a.bin");
        ASSERT_EQ(Bytes.size(), 16u + 40 * 10);
        EXPECT_EQ(Bytes[0], 40);
        for (Integer N = 1; N <= 40; ++N)
            EXPECT_EQ(Bytes[static_cast<std::size_t>(16 + (N - 1) * 10)], N == 2 ? 0x80 + 40 : N) << N;
    }
}

} // namespace
