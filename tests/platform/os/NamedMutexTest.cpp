/*
 * Exercises a mutex that processes share by name through a lock file, from path and creation to
 * waiting, release, abandonment and clean-up. Forked children act as the other process, and pipes
 * or exit codes carry their results back. Ownership belongs to a thread, while the name lives as
 * long as somebody has it open. The later tests point the environment at temporary folders and
 * check which folder is chosen and that planted links are never written through.
 */
#include "platform/os/NamedMutex.h"

#include "platform/os/Kernel.h"
#include "platform/os/WinError.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The process id keeps runs side by side from sharing a mutex. A child must use the name its
// parent made, because calling this after a fork would give a different one.
AnsiString UniqueName(const char* Stem) {
    return AnsiString("NamedMutexTest.") + Stem + "." + std::to_string(getpid());
}

bool FileExists(const AnsiString& Path) {
    struct stat St;
    return stat(Path.c_str(), &St) == 0;
}

// Runs Body in a child process and returns its exit code.
template <class F> int InChild(F Body) {
    // The value returned by Body becomes the exit code, so it must fit in 0 to 255. Body's locals
    // are destroyed before _exit runs, which closes a mutex held in them, while the copied test
    // framework's exit handlers are skipped. A child ended by a signal gives -1.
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
    // A name of 5000 characters gives a path as long as that of "a", so long names cannot exceed
    // the file system's limit on file names.
    EXPECT_EQ(A.size(), TInterProcessMutex::LockFilePath(AnsiString(5000, 'x')).size());
}

TEST(NamedMutex, TheLastCloseRemovesTheLockFile) {
    AnsiString Name = UniqueName("cleanup");
    AnsiString Path = TInterProcessMutex::LockFilePath(Name);
    {
        TInterProcessMutex M(Name, false);
        ASSERT_TRUE(M.Valid());
        EXPECT_TRUE(FileExists(Path));
        // A second object in the same process counts as another opener. Both close at the end of
        // the block, and the file may go only with the second of them.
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
        // Adds 1 for finding the mutex and 2 for timing out on it, so 3 means both happened and
        // any other sum shows which one failed.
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
    // The pipe tells the parent when the child really owns the mutex. Without it the parent could
    // open and take the mutex first.
    ASSERT_EQ(0, pipe(Ready));
    pid_t Holder = fork();
    ASSERT_GE(Holder, 0);
    if (Holder == 0) {
        TInterProcessMutex Theirs(Name, false);
        char C = Theirs.Wait(INFINITE) == WAIT_OBJECT_0 ? 'y' : 'n';
        (void)!write(Ready[1], &C, 1);
        // Keeps the child alive as owner until SIGKILL, which runs no destructors and so leaves
        // the mutex unreleased.
        for (;;)
            pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 instead of blocking forever.
    close(Ready[1]);
    char C = 0;
    ASSERT_EQ(1, read(Ready[0], &C, 1));
    close(Ready[0]);
    ASSERT_EQ('y', C);
    // M opens the name while the owner still lives, so the name stays in use through the kill. The
    // short wait proves that ownership is really held before that.
    TInterProcessMutex M(Name, false);
    EXPECT_EQ(WAIT_TIMEOUT, M.Wait(10));
    DWORD Result = WAIT_FAILED;
    // Whether this thread is already waiting when the kill arrives is left open; both orders must
    // end in WAIT_ABANDONED. Result is read only after the join, so it needs no lock.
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
    // Same process and same object, but another thread: the release must fail and leave the
    // owner's hold intact, as the last line confirms.
    std::thread([&] { ReleasedByOther = M.Release(); }).join();
    EXPECT_FALSE(ReleasedByOther);
    EXPECT_TRUE(M.Release());
}

TEST(NamedMutex, UnnamedMutexIsLocalAndAbandonedByAnEndingThread) {
    TInterProcessMutex M("", false);
    EXPECT_FALSE(M.Existed());
    // The thread ends while it owns the mutex. The next wait reports that as WAIT_ABANDONED but
    // still grants ownership, which is why the release after it succeeds.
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
        // Leaving from inside the body skips the destructor of Theirs, which would otherwise close
        // the mutex on return.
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

namespace {

// Sets an environment variable for one scope (unset when Value is null).
class TScopedEnv {
public:
    // The old value is copied because setenv may invalidate the pointer getenv returned. FHad
    // keeps a variable that was unset apart from one that was set but empty, so the destructor can
    // restore either state.
    TScopedEnv(const char* Name, const char* Value) : FName(Name) {
        const char* Old = std::getenv(Name);
        FHad = Old != nullptr;
        if (FHad) FOld = Old;
        if (Value)
            setenv(Name, Value, 1);
        else
            unsetenv(Name);
    }
    ~TScopedEnv() {
        if (FHad)
            setenv(FName.c_str(), FOld.c_str(), 1);
        else
            unsetenv(FName.c_str());
    }

private:
    std::string FName, FOld;
    bool FHad = false;
};

// A missing file reads as an empty string. That differs from VictimBytes, so a deleted victim
// fails the comparison just as a changed one does.
std::string ReadFile(const std::string& Path) {
    std::string Bytes;
    if (FILE* F = std::fopen(Path.c_str(), "rb")) {
        char Buffer[256];
        size_t N;
        while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0)
            Bytes.append(Buffer, N);
        std::fclose(F);
    }
    return Bytes;
}

const std::string VictimBytes = "victim's own bytes";

// What a stranger with write access to the temporary folder plants before
// the program first takes a mutex there.
enum class TPlant {
    Nothing,          // a stale lock file of ours: reused
    LinkAsLockFile,   // a symbolic link at the lock file's name
    HardLinkLockFile, // a second name of the victim at the lock file's name
    LinkAsFolder,     // the private folder's name a link to a folder of theirs
    OpenFolder,       // the private folder made, but open to everybody
};

struct TPlantCase {
    TPlant Plant;
    bool Usable;
};

class NamedMutexPlanted : public ::testing::TestWithParam<TPlantCase> {};

} // namespace

TEST_P(NamedMutexPlanted, NeverWritesThroughWhatWasPlanted) {
    const TPlantCase& Case = GetParam();
    TTempFolder Shared;
    TTempFolder Theirs;
    // Both folders are created before TMPDIR changes, and both variables are set before
    // LockFilePath is called, because the path depends on them.
    TScopedEnv NoRuntime("XDG_RUNTIME_DIR", nullptr);
    TScopedEnv Temp("TMPDIR", Shared.Path().c_str());
    const AnsiString Name = UniqueName("planted");
    const std::string Path = TInterProcessMutex::LockFilePath(Name);
    // Folder loses its final slash and File keeps its leading one: "/t/dir/name" splits into
    // "/t/dir" and "/name".
    const std::string Folder = Path.substr(0, Path.rfind('/'));
    const std::string File = Path.substr(Path.rfind('/'));
    // Makes sure the private folder would be created directly inside Shared; otherwise the plants
    // below would sit where the mutex never looks.
    ASSERT_EQ(Shared.Path(), Folder.substr(0, Folder.rfind('/')));
    const std::string Victim = Theirs.Path() + "/victim";
    Theirs.Write("victim", VictimBytes);
    switch (Case.Plant) {
    case TPlant::Nothing:
        ASSERT_EQ(0, mkdir(Folder.c_str(), 0700));
        // Written elsewhere and then moved into place. The rename works because both temporary
        // folders lie under the same parent.
        Theirs.Write("stale", "1");
        ASSERT_EQ(0, rename((Theirs.Path() + "/stale").c_str(), Path.c_str()));
        break;
    case TPlant::LinkAsLockFile:
        ASSERT_EQ(0, mkdir(Folder.c_str(), 0700));
        ASSERT_EQ(0, symlink(Victim.c_str(), Path.c_str()));
        break;
    case TPlant::HardLinkLockFile:
        ASSERT_EQ(0, mkdir(Folder.c_str(), 0700));
        ASSERT_EQ(0, link(Victim.c_str(), Path.c_str()));
        break;
    case TPlant::LinkAsFolder:
        // Their folder already holds a file under the lock file's own name, so following the
        // folder link would overwrite it. It is compared separately at the end.
        Theirs.Write(File.substr(1), VictimBytes);
        ASSERT_EQ(0, symlink(Theirs.Path().c_str(), Folder.c_str()));
        break;
    case TPlant::OpenFolder:
        ASSERT_EQ(0, mkdir(Folder.c_str(), 0700));
        // A separate chmod is needed because the umask filters the mode given to mkdir.
        ASSERT_EQ(0, chmod(Folder.c_str(), 0777));
        ASSERT_EQ(0, symlink(Victim.c_str(), Path.c_str()));
        break;
    }
    {
        TInterProcessMutex M(Name, false);
        EXPECT_EQ(Case.Usable, M.Valid());
        if (M.Valid()) {
            EXPECT_EQ(WAIT_OBJECT_0, M.Wait(0));
            EXPECT_TRUE(M.Release());
        } else {
            EXPECT_NE(0u, M.CreateError());
        }
    }
    // Read after M has gone out of scope, so the clean-up on closing is covered as well as
    // creation and locking.
    EXPECT_EQ(VictimBytes, ReadFile(Victim));
    if (Case.Plant == TPlant::LinkAsFolder) {
        EXPECT_EQ(VictimBytes, ReadFile(Theirs.Path() + File));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedMutexPlanted,
                         ::testing::Values(TPlantCase{TPlant::Nothing, true}, TPlantCase{TPlant::LinkAsLockFile, false},
                                           TPlantCase{TPlant::HardLinkLockFile, false},
                                           TPlantCase{TPlant::LinkAsFolder, false},
                                           TPlantCase{TPlant::OpenFolder, false}));

TEST(NamedMutex, RuntimeFolderOpenToOthersIsPassedOver) {
    TTempFolder Runtime;
    TTempFolder Temp;
    ASSERT_EQ(0, chmod(Runtime.Path().c_str(), 0777));
    TScopedEnv R("XDG_RUNTIME_DIR", Runtime.Path().c_str());
    TScopedEnv T("TMPDIR", Temp.Path().c_str());
    const std::string Path = TInterProcessMutex::LockFilePath("x");
    // With the runtime folder refused, the path moves to a folder under TMPDIR named after the
    // effective user id. Once the mode is 0700, the next call uses the runtime folder again, so
    // the choice is made anew each time.
    EXPECT_EQ(Temp.Path() + "/keldro-" + std::to_string(geteuid()) + "/", Path.substr(0, Path.rfind('/') + 1));
    ASSERT_EQ(0, chmod(Runtime.Path().c_str(), 0700));
    EXPECT_EQ(Runtime.Path() + "/", TInterProcessMutex::LockFilePath("x").substr(0, Runtime.Path().size() + 1));
}
