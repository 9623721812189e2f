/*
 * Checks named mutexes between threads and between processes, and the exceptions raised when one
 * cannot be made. Ownership belongs to a thread, so the tests open the same name again in a second
 * thread or in a forked child to see what a competitor gets. Results are read only after that
 * thread has been joined.
 */
#include "corelib/JclSynch.h"

#include "corelib/JclErrors.h"
#include "platform/os/Kernel.h"
#include "platform/os/WinTypes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The process id keeps two test runs at the same time from meeting on one mutex, and the stem
// keeps the tests of one run apart.
AnsiString UniqueName(const char* Stem) {
    return AnsiString("JclSynchTest.") + Stem + "." + std::to_string(getpid());
}

} // namespace

TEST(JclSynch, WaitCodesMapToWaitResults) {
    struct Case {
        Cardinal Code;
        TJclWaitResult Result;
    };
    // A code that is none of the named ones, here 1, maps to wtError just as WAIT_FAILED does.
    const Case Cases[] = {
        {WAIT_OBJECT_0, wtSignaled}, {WAIT_ABANDONED, wtAbandoned}, {WAIT_IO_COMPLETION, wtIoCompletion},
        {WAIT_TIMEOUT, wtTimeout},   {WAIT_FAILED, wtError},        {1, wtError}};
    for (const Case& C : Cases)
        EXPECT_EQ(C.Result, WaitResultFromCode(C.Code)) << C.Code;
}

TEST(JclSynch, SecondMutexOfANameSetsTheExistedFlag) {
    AnsiString Name = UniqueName("existed");
    TJclMutex First(nullptr, false, Name);
    EXPECT_FALSE(First.GetExisted());
    EXPECT_EQ(Name, First.GetName());
    TJclMutex Second(nullptr, false, Name);
    EXPECT_TRUE(Second.GetExisted());
}

TEST(JclSynch, ZeroTimeOutOnAMutexHeldByAnotherThreadTimesOut) {
    AnsiString Name = UniqueName("timeout");
    TJclMutex Mine(nullptr, false, Name);
    ASSERT_EQ(wtSignaled, Mine.WaitForever());
    TJclWaitResult Other = wtError;
    std::thread([&] {
        TJclMutex Theirs(nullptr, false, Name);
        Other = Theirs.WaitFor(0);
    }).join();
    EXPECT_EQ(wtTimeout, Other);
    // The owner may wait again and needs as many releases.
    EXPECT_EQ(wtSignaled, Mine.WaitFor(0));
    EXPECT_TRUE(Mine.Release());
    EXPECT_TRUE(Mine.Release());
    // Two waits were granted and two releases given, so the thread no longer owns the mutex and a
    // third release is refused.
    EXPECT_FALSE(Mine.Release());
}

TEST(JclSynch, MutexLeftByAnEndedThreadIsAbandoned) {
    AnsiString Name = UniqueName("abandoned-thread");
    TJclMutex Mine(nullptr, false, Name);
    std::thread([&] {
        // The object goes out of scope without a release, so the thread ends as the owner, while
        // Mine keeps the name open.
        TJclMutex Theirs(nullptr, false, Name);
        ASSERT_EQ(wtSignaled, Theirs.WaitForever());
    }).join();
    // An abandoned wait still hands over ownership, which is why the release succeeds. The state
    // is reported once: the next wait is an ordinary success.
    EXPECT_EQ(wtAbandoned, Mine.WaitFor(0));
    EXPECT_TRUE(Mine.Release());
    EXPECT_EQ(wtSignaled, Mine.WaitFor(0));
    Mine.Release();
}

TEST(JclSynch, SecondProcessGetsTheMutexAbandonedWhenItsHolderDies) {
    // The name is built before the fork, since the process id in it would differ in the child.
    AnsiString Name = UniqueName("abandoned-process");
    int Ready[2];
    ASSERT_EQ(0, pipe(Ready));
    pid_t Holder = fork();
    ASSERT_GE(Holder, 0);
    if (Holder == 0) {
        TJclMutex M(nullptr, false, Name);
        char Result = M.WaitForever() == wtSignaled ? 'y' : 'n';
        (void)!write(Ready[1], &Result, 1);
        // The child must neither release the mutex nor return into the test runner; it stays here
        // until it is killed.
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 instead
    // of blocking for good.
    close(Ready[1]);
    char Result = 0;
    ASSERT_EQ(1, read(Ready[0], &Result, 1));
    close(Ready[0]);
    ASSERT_EQ('y', Result);

    TJclMutex M(nullptr, false, Name);
    EXPECT_TRUE(M.GetExisted());
    EXPECT_EQ(wtTimeout, M.WaitFor(0));
    TJclWaitResult Waited = wtError;
    // This wait has no time limit, so the join below returns only if the holder's death lets the
    // waiter through.
    std::thread Waiter([&] { Waited = M.WaitForever(); });
    kill(Holder, SIGKILL);
    waitpid(Holder, nullptr, 0);
    Waiter.join();
    EXPECT_EQ(wtAbandoned, Waited);
}

TEST(JclSynch, InitialOwnerOwnsANewMutex) {
    AnsiString Name = UniqueName("initial");
    TJclMutex M(nullptr, true, Name);
    TJclWaitResult Other = wtError;
    std::thread([&] {
        // Asking for initial ownership has no effect on a mutex that already exists: the wait
        // below still times out.
        TJclMutex Theirs(nullptr, true, Name);
        EXPECT_TRUE(Theirs.GetExisted());
        Other = Theirs.WaitFor(0);
    }).join();
    EXPECT_EQ(wtTimeout, Other);
    EXPECT_TRUE(M.Release());
}

TEST(JclErrors, Win32ErrorCarriesTheSystemTextAndCode) {
    // The exception picks up the last error at the moment it is made, so the code is set directly
    // before each creation.
    SetLastError(0);
    EJclWin32Error E = EJclMutexError::CreateRes("Failed to create mutex");
    EXPECT_EQ(0u, E.GetLastError());
    EXPECT_EQ("Win32 error: " + SysErrorMessage(0) + " (0)\r\nFailed to create mutex", E.GetMessage());
    SetLastError(5);
    EJclMutexError M = EJclMutexError::CreateRes("Failed to create mutex");
    EXPECT_EQ(5u, M.GetLastError());
    EXPECT_EQ(SysErrorMessage(5), M.GetLastErrorMsg());
    EXPECT_TRUE(M.InheritsFrom(EJclWin32Error::ClassRef()));
}

TEST(JclErrors, MutexThatCannotBeMadeRaisesWithTheSystemReason) {
    const char* Saved = getenv("XDG_RUNTIME_DIR");
    // The value is copied because setenv may invalidate the pointer from getenv. That pointer is
    // used later only to tell whether the variable was set.
    AnsiString Keep = Saved ? Saved : "";
    const char* SavedTemp = getenv("TMPDIR");
    AnsiString KeepTemp = SavedTemp ? SavedTemp : "";
    // Nobody may create files in /proc: neither the runtime folder nor the
    // temporary one can hold the lock.
    setenv("XDG_RUNTIME_DIR", "/proc", 1);
    setenv("TMPDIR", "/proc", 1);
    try {
        TJclMutex M(nullptr, false, UniqueName("refused"));
        ADD_FAILURE() << "no error";
    } catch (const EJclMutexError& E) {
        EXPECT_EQ(0u, E.GetMessage().find("Win32 error: "));
        EXPECT_NE(0u, E.GetLastError());
        EXPECT_NE(AnsiString::npos, E.GetMessage().find(")\r\nFailed to create mutex"));
    }
    // A variable that was not set is removed again, not left empty, so later tests see the
    // environment as it was.
    if (Saved)
        setenv("XDG_RUNTIME_DIR", Keep.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    if (SavedTemp)
        setenv("TMPDIR", KeepTemp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
