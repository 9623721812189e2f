#include "platform/os/NamedMutex.h"

#include "platform/os/Kernel.h"
#include "platform/os/WinError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

AnsiString UniqueName(const char* Stem) {
    return AnsiString("NamedMutexTest.") + Stem + "." + std::to_string(getpid());
}

bool FileExists(const AnsiString& Path) {
    struct stat St;
    return stat(Path.c_str(), &St) == 0;
}

// Runs Body in a child process and returns its exit code.
template <class F> int InChild(F Body) {
    pid_t Pid = fork();
    if (Pid == 0) _exit(Body());
    int Status = 0;
    waitpid(Pid, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

} // namespace

TEST(NamedMutex, LockFileIsNamedByAHashInTheRuntimeFolder) {
    AnsiString A = TInterProcessMutex::LockFilePath("a");
    AnsiString B = TInterProcessMutex::LockFilePath("b");
    EXPECT_NE(A, B);
    EXPECT_EQ(A, TInterProcessMutex::LockFilePath("a"));
    EXPECT_NE(AnsiString::npos, A.find("/keldro-mutex-"));
    EXPECT_EQ(A.size(), TInterProcessMutex::LockFilePath(AnsiString(5000, 'x')).size());
}

TEST(NamedMutex, TheLastCloseRemovesTheLockFile) {
    AnsiString Name = UniqueName("cleanup");
    AnsiString Path = TInterProcessMutex::LockFilePath(Name);
    {
        TInterProcessMutex M(Name, false);
        ASSERT_TRUE(M.Valid());
        EXPECT_TRUE(FileExists(Path));
        TInterProcessMutex Again(Name, false);
        EXPECT_TRUE(Again.Existed());
        EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    }
    EXPECT_FALSE(FileExists(Path));
}

TEST(NamedMutex, AnotherProcessSeesTheNameAndTheOwner) {
    AnsiString Name = UniqueName("cross");
    TInterProcessMutex M(Name, false);
    ASSERT_EQ(WAIT_OBJECT_0, M.Wait(0));
    // 1: opened an existing mutex and could not take it.
    int Seen = InChild([&] {
        TInterProcessMutex Theirs(Name, false);
        return (Theirs.Existed() ? 1 : 0) + (Theirs.Wait(0) == WAIT_TIMEOUT ? 2 : 0);
    });
    EXPECT_EQ(3, Seen);
    ASSERT_TRUE(M.Release());
    int Taken = InChild([&] {
        TInterProcessMutex Theirs(Name, false);
        DWORD R = Theirs.Wait(0);
        Theirs.Release();
        return R == WAIT_OBJECT_0 ? 0 : 1;
    });
    EXPECT_EQ(0, Taken);
    // The child released it properly: not abandoned.
    EXPECT_EQ(WAIT_OBJECT_0, M.Wait(0));
    M.Release();
}

TEST(NamedMutex, KilledOwnerHandsItOverAbandoned) {
    AnsiString Name = UniqueName("killed");
    int Ready[2];
    ASSERT_EQ(0, pipe(Ready));
    pid_t Holder = fork();
    ASSERT_GE(Holder, 0);
    if (Holder == 0) {
        TInterProcessMutex Theirs(Name, false);
        char C = Theirs.Wait(INFINITE) == WAIT_OBJECT_0 ? 'y' : 'n';
        (void)!write(Ready[1], &C, 1);
        for (;;)
            pause();
    }
    close(Ready[1]);
    char C = 0;
    ASSERT_EQ(1, read(Ready[0], &C, 1));
    close(Ready[0]);
    ASSERT_EQ('y', C);
    TInterProcessMutex M(Name, false);
    EXPECT_EQ(WAIT_TIMEOUT, M.Wait(10));
    DWORD Result = WAIT_FAILED;
    std::thread Waiter([&] { Result = M.Wait(INFINITE); });
    kill(Holder, SIGKILL);
    waitpid(Holder, nullptr, 0);
    Waiter.join();
    EXPECT_EQ(WAIT_ABANDONED, Result);
}

TEST(NamedMutex, ReleaseByANonOwnerFails) {
    TInterProcessMutex M(UniqueName("owner"), false);
    EXPECT_FALSE(M.Release());
    EXPECT_EQ(ERROR_NOT_OWNER, GetLastError());
    ASSERT_EQ(WAIT_OBJECT_0, M.Wait(INFINITE));
    bool ReleasedByOther = true;
    std::thread([&] { ReleasedByOther = M.Release(); }).join();
    EXPECT_FALSE(ReleasedByOther);
    EXPECT_TRUE(M.Release());
}

TEST(NamedMutex, UnnamedMutexIsLocalAndAbandonedByAnEndingThread) {
    TInterProcessMutex M("", false);
    EXPECT_FALSE(M.Existed());
    std::thread([&] { EXPECT_EQ(WAIT_OBJECT_0, M.Wait(0)); }).join();
    EXPECT_EQ(WAIT_ABANDONED, M.Wait(0));
    EXPECT_TRUE(M.Release());
}

TEST(NamedMutex, StaleMarkOfADeadProcessIsForgottenByANewMutex) {
    AnsiString Name = UniqueName("stale");
    // A child takes the mutex and dies without releasing: nobody else had
    // it open, so the next mutex of that name starts fresh.
    int Code = InChild([&] {
        TInterProcessMutex Theirs(Name, false);
        if (Theirs.Wait(0) == WAIT_OBJECT_0) _exit(0); // no clean-up: the file keeps the owner's mark
        return 1;
    });
    ASSERT_EQ(0, Code);
    ASSERT_TRUE(FileExists(TInterProcessMutex::LockFilePath(Name)));
    TInterProcessMutex M(Name, false);
    EXPECT_FALSE(M.Existed());
    EXPECT_EQ(WAIT_OBJECT_0, M.Wait(0));
    M.Release();
}
