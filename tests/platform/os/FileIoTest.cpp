/*
 * Exercises Windows-style file calls on a POSIX system: byte-range locks, then plain creating,
 * reading and writing. The lock tests share a fixture that writes a 100-byte file and opens it
 * twice for reading and writing, so two handles of one process can be set against each other. A
 * lock belongs to the handle that took it and ends when it is unlocked or that handle is closed.
 * One test forks, to show that the same rules hold between processes.
 */
#include "OsTestSupport.h"

#include "platform/os/FileIo.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The record locks of the table engine: record n is the byte at
// 0xEFFFFFFE - n, far beyond the end of the file.
constexpr DWORD RecordByte(DWORD N) {
    // Higher record numbers lie at lower offsets: record 1 is at 0xEFFFFFFD and record 3 at
    // 0xEFFFFFFB.
    return 0xEFFFFFFEu - N;
}

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        FPath = FFolder.Path() + "/table.dbf";
        FFolder.Write("table.dbf", std::string(100, 'x'));
        FFirst = Open(GENERIC_READ | GENERIC_WRITE);
        FSecond = Open(GENERIC_READ | GENERIC_WRITE);
        // A fatal failure here keeps the test's body from running, but TearDown still runs.
        ASSERT_NE(FFirst, INVALID_HANDLE_VALUE);
        ASSERT_NE(FSecond, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        CloseHandle(FFirst);
        CloseHandle(FSecond);
    }
    HANDLE Open(DWORD Access) {
        // Both share flags are given so that many handles can be open at once and only the locks
        // decide who conflicts.
        return CreateFileA(FPath.c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    TTempFolder FFolder;
    std::string FPath;
    HANDLE FFirst = INVALID_HANDLE_VALUE;
    HANDLE FSecond = INVALID_HANDLE_VALUE;
};

TEST_F(FileLockTest, TwoHandlesOfOneProcessConflictOnOverlappingRanges) {
    ASSERT_TRUE(LockFile(FFirst, RecordByte(1), 0, 1, 0));
    struct TCase {
        const char* Name;
        DWORD Offset;
        DWORD Length;
        bool Conflicts;
    };
    // The covering range starts at record 3 and is three bytes long, so it takes in records 3, 2
    // and 1. Its neighbours on either side stay free.
    const TCase Cases[] = {
        {"the same record", RecordByte(1), 1, true},
        {"a range covering it", RecordByte(3), 3, true},
        {"the record before", RecordByte(2), 1, false},
        {"the record after", RecordByte(0), 1, false},
        {"the file's data", 0, 100, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Cleared so that a code left by an earlier row cannot pass for this one's.
        SetLastError(0);
        BOOL Locked = LockFile(FSecond, C.Offset, 0, C.Length, 0);
        EXPECT_EQ(Locked, C.Conflicts ? FALSE : TRUE);
        if (C.Conflicts) {
            EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
        }
        // A granted range is given back, so each row meets only the lock of FFirst.
        if (Locked) {
            EXPECT_TRUE(UnlockFile(FSecond, C.Offset, 0, C.Length, 0));
        }
    }
    // Unlocking releases the range to the other handle.
    EXPECT_TRUE(UnlockFile(FFirst, RecordByte(1), 0, 1, 0));
    EXPECT_TRUE(LockFile(FSecond, RecordByte(1), 0, 1, 0));
    EXPECT_FALSE(LockFile(FFirst, RecordByte(1), 0, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
}

TEST_F(FileLockTest, ClosingTheHandleReleasesItsLocks) {
    ASSERT_TRUE(LockFile(FFirst, RecordByte(0), 0, 1, 0));
    EXPECT_FALSE(LockFile(FSecond, RecordByte(0), 0, 1, 0));
    CloseHandle(FFirst);
    // The member is filled again because TearDown closes it. The new handle must not bring the old
    // lock back.
    FFirst = Open(GENERIC_READ);
    EXPECT_TRUE(LockFile(FSecond, RecordByte(0), 0, 1, 0));
}

TEST_F(FileLockTest, AnotherProcessIsLockedOutToo) {
    ASSERT_TRUE(LockFile(FFirst, RecordByte(5), 0, 1, 0));
    pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        // The child opens a handle of its own, so that the conflict is between separate opens of
        // the file.
        HANDLE Own = Open(GENERIC_READ | GENERIC_WRITE);
        bool Conflict = !LockFile(Own, RecordByte(5), 0, 1, 0) && GetLastError() == ERROR_LOCK_VIOLATION;
        bool Free = LockFile(Own, RecordByte(6), 0, 1, 0);
        // Failures recorded in the child would not reach the parent, so both findings travel in
        // the exit code. _exit also skips the destructors and exit handlers that belong to the
        // parent's run.
        _exit(Conflict && Free ? 0 : 1);
    }
    int Status = -1;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    // The exit code means something only after a normal exit; a child killed by a signal fails
    // here.
    EXPECT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
}

TEST_F(FileLockTest, AReadOnlyHandleTakesASharedLock) {
    HANDLE Reader = Open(GENERIC_READ);
    HANDLE Other = Open(GENERIC_READ);
    // Bytes 10 to 14 are locked, and both later attempts fall on byte 12. The handle's access
    // chooses the kind of lock: FFirst can write, so it asks for an exclusive one.
    ASSERT_TRUE(LockFile(Reader, 10, 0, 5, 0));
    EXPECT_TRUE(LockFile(Other, 12, 0, 1, 0));   // shared with shared
    EXPECT_FALSE(LockFile(FFirst, 12, 0, 1, 0)); // exclusive against shared
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    CloseHandle(Reader);
    CloseHandle(Other);
}

// A reader's lock handle takes exclusive locks on the reader's file, also
// once the file has another name; its locks end when it is closed.
TEST_F(FileLockTest, AReadersLockHandleTakesExclusiveLocks) {
    HANDLE Reader = Open(GENERIC_READ);
    HANDLE Other = Open(GENERIC_READ);
    ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
    // From here on FPath names nothing, so the lock handle has to find the file through Reader,
    // and both readers had to be opened earlier.
    ASSERT_EQ(std::rename(FPath.c_str(), (FPath + ".moved").c_str()), 0);
    HANDLE Lock = OpenLockHandle(Reader);
    ASSERT_NE(Lock, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(LockFile(Lock, RecordByte(1), 0, 1, 0));
    // Other can only ask for a shared lock, which another shared lock would allow; its refusal
    // shows that Lock holds an exclusive one.
    EXPECT_FALSE(LockFile(Other, RecordByte(1), 0, 1, 0)) << "another reader";
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(LockFile(FFirst, RecordByte(1), 0, 1, 0)) << "a writer";
    ASSERT_TRUE(CloseHandle(Lock));
    // Reader is still open, so the lock went with Lock alone.
    EXPECT_TRUE(LockFile(Other, RecordByte(1), 0, 1, 0));
    EXPECT_EQ(OpenLockHandle(INVALID_HANDLE_VALUE), INVALID_HANDLE_VALUE);
    CloseHandle(Reader);
    CloseHandle(Other);
}

TEST_F(FileLockTest, BadArgumentsFail) {
    EXPECT_FALSE(LockFile(FFirst, 0, 0, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(LockFile(INVALID_HANDLE_VALUE, 0, 0, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(LockFile(nullptr, 0, 0, 1, 0));
    // A 64-bit offset far out still works.
    EXPECT_TRUE(LockFile(FFirst, 0, 0x10, 1, 0));
    // The third argument is the high half of the offset: 0x10 there means 0x10 * 2^32, or 64 GiB.
    EXPECT_TRUE(UnlockFile(FFirst, 0, 0x10, 1, 0));
}

// The steps build on each other: the file is missing, then made, then found, then emptied.
TEST(CreateFile, DispositionsAndPlainFileIo) {
    TTempFolder Folder;
    std::string Path = Folder.Path() + "/file.bin";
    EXPECT_EQ(CreateFileA(Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE H = CreateFileA(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(H, INVALID_HANDLE_VALUE);
    DWORD Done = 0;
    ASSERT_TRUE(WriteFile(H, "hello", 5, &Done, nullptr));
    EXPECT_EQ(Done, 5u);
    CloseHandle(H);
    EXPECT_EQ(CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    H = CreateFileA(Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    // The open succeeded; the code only tells that the file was already there.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    char Buffer[16] = {};
    ASSERT_TRUE(ReadFile(H, Buffer, sizeof(Buffer), &Done, nullptr));
    // Asking for 16 bytes and getting 5 is a success, and Done gives the length.
    EXPECT_EQ(std::string(Buffer, Done), "hello");
    CloseHandle(H);
    H = CreateFileA(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(H);
    H = CreateFileA(Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Reading at the end succeeds with a count of zero. Buffer still holds "hello", so only Done
    // shows that the file is empty.
    ASSERT_TRUE(ReadFile(H, Buffer, sizeof(Buffer), &Done, nullptr));
    EXPECT_EQ(Done, 0u); // CREATE_ALWAYS cut it
    CloseHandle(H);
}

} // namespace
