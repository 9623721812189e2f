#include "platform/os/NamedMutex.h"

#include "platform/os/Kernel.h"
#include "platform/os/WinError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr off_t OwnershipByte = 0;
constexpr off_t PresenceByte = 1;

// F_OFD_SETLK / F_OFD_SETLKW on one byte; false with errno set.
bool LockByte(int Fd, off_t Byte, short Type, bool Wait) {
    struct flock L = {};
    L.l_type = Type;
    L.l_whence = SEEK_SET;
    L.l_start = Byte;
    L.l_len = 1;
    for (;;) {
        if (fcntl(Fd, Wait ? F_OFD_SETLKW : F_OFD_SETLK, &L) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool IsBusy(int Error) {
    return Error == EAGAIN || Error == EACCES;
}

// A folder only this user can reach: a real directory (not a link), owned by
// us, and closed to group and others. Another user can plant nothing in it.
bool IsPrivateDirectory(const char* Path) {
    struct stat St;
    return Path && *Path && lstat(Path, &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == geteuid() &&
           (St.st_mode & 077) == 0;
}

bool IsDirectory(const char* Path) {
    struct stat St;
    return Path && *Path && stat(Path, &St) == 0 && S_ISDIR(St.st_mode);
}

AnsiString WithoutTrailingSlashes(AnsiString Path) {
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path;
}

// The folder of the lock files: the runtime folder when it is private,
// else "keldro-<uid>" in the temporary folder, which everybody can write to.
AnsiString LockFolder() {
    const char* Runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsPrivateDirectory(Runtime)) return WithoutTrailingSlashes(Runtime);
    const char* Temp = std::getenv("TMPDIR");
    if (!IsDirectory(Temp)) Temp = "/tmp";
    char Own[32];
    std::snprintf(Own, sizeof Own, "/keldro-%lu", static_cast<unsigned long>(geteuid()));
    return WithoutTrailingSlashes(Temp) + Own;
}

// Makes the lock folder when missing; false with errno set when it is not
// ours alone (a link, another owner, open to others), so that nothing is
// created through a name someone else planted.
bool EnsurePrivateFolder(const AnsiString& Folder) {
    if (mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (IsPrivateDirectory(Folder.c_str())) return true;
    errno = EACCES;
    return false;
}

// The open lock file must be a plain file of ours with no other name: a hard
// link planted in the folder would let the ownership byte land in its target.
bool IsOwnLockFile(int Fd) {
    struct stat St;
    return fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_uid == geteuid() && St.st_nlink <= 1;
}

// FNV-1a, 64 bits: a short, fixed-length file name for any mutex name.
std::uint64_t NameHash(const AnsiString& Name) {
    std::uint64_t H = 0xcbf29ce484222325ull;
    for (unsigned char C : Name) {
        H ^= C;
        H *= 0x100000001b3ull;
    }
    return H;
}

} // namespace

struct TNamedMutexState {
    AnsiString Name;
    AnsiString Path;
    int Fd = -1;
    std::mutex Lock;
    std::condition_variable Changed;
    std::thread::id Owner;
    int Count = 0;
    // A thread of this process is taking the file lock.
    bool Busy = false;
    // An unnamed mutex whose owner thread ended without releasing it.
    bool Abandoned = false;
    // The process that opened it: a forked child opens the name anew.
    pid_t Pid = getpid();

    ~TNamedMutexState();
};

namespace {

std::mutex RegistryLock;
std::map<AnsiString, std::weak_ptr<TNamedMutexState>>& Registry() {
    static auto* Map = new std::map<AnsiString, std::weak_ptr<TNamedMutexState>>();
    return *Map;
}

// The mutexes the current thread owns; those still owned when it ends are
// abandoned to the next waiter.
struct TOwnedMutexes {
    std::vector<std::weak_ptr<TNamedMutexState>> Items;
    ~TOwnedMutexes() {
        for (auto& Weak : Items) {
            auto S = Weak.lock();
            if (!S) continue;
            std::lock_guard<std::mutex> G(S->Lock);
            if (S->Owner != std::this_thread::get_id()) continue;
            S->Owner = std::thread::id();
            S->Count = 0;
            if (S->Fd >= 0)
                LockByte(S->Fd, OwnershipByte, F_UNLCK, false); // the '1' stays: abandoned
            else
                S->Abandoned = true;
            S->Changed.notify_all();
        }
    }
    void Add(const std::shared_ptr<TNamedMutexState>& S) {
        std::erase_if(Items, [](const std::weak_ptr<TNamedMutexState>& W) { return W.expired(); });
        Items.push_back(S);
    }
};

TOwnedMutexes& OwnedByThisThread() {
    thread_local TOwnedMutexes Owned;
    return Owned;
}

} // namespace

TNamedMutexState::~TNamedMutexState() {
    if (Fd >= 0) {
        // The last holder in the system removes the file; a process that is
        // opening it meanwhile finds it gone and opens a new one.
        if (LockByte(Fd, PresenceByte, F_WRLCK, false)) unlink(Path.c_str());
        close(Fd);
    }
    if (Name.empty()) return;
    std::lock_guard<std::mutex> G(RegistryLock);
    auto It = Registry().find(Name);
    if (It != Registry().end() && It->second.expired()) Registry().erase(It);
}

AnsiString TInterProcessMutex::LockFilePath(const AnsiString& Name) {
    char File[64];
    std::snprintf(File, sizeof File, "/keldro-mutex-%016llx.lock",
                  static_cast<unsigned long long>(NameHash(Name)));
    return LockFolder() + File;
}

TInterProcessMutex::TInterProcessMutex(const AnsiString& Name, bool InitialOwner) {
    if (Name.empty()) {
        FState = std::make_shared<TNamedMutexState>();
        if (InitialOwner) Wait(0);
        SetLastError(0);
        return;
    }
    std::unique_lock<std::mutex> G(RegistryLock);
    auto It = Registry().find(Name);
    if (It != Registry().end()) {
        auto S = It->second.lock();
        if (S && S->Pid == getpid()) {
            FState = std::move(S);
            FExisted = true;
            SetLastError(ERROR_ALREADY_EXISTS);
            return;
        }
    }
    auto S = std::make_shared<TNamedMutexState>();
    S->Path = LockFilePath(Name);
    const AnsiString Folder = S->Path.substr(0, S->Path.rfind('/'));
    if (!EnsurePrivateFolder(Folder)) {
        FCreateError = ErrorFromErrno(errno);
        SetLastError(FCreateError);
        return;
    }
    for (;;) {
        // Never through a link: a stale lock file of ours is reused, a link
        // planted in its place is refused.
        int Fd = open(S->Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0) {
            FCreateError = ErrorFromErrno(errno == ELOOP ? EACCES : errno);
            SetLastError(FCreateError);
            return;
        }
        if (!IsOwnLockFile(Fd)) {
            close(Fd);
            FCreateError = ErrorFromErrno(EACCES);
            SetLastError(FCreateError);
            return;
        }
        bool Alone = LockByte(Fd, PresenceByte, F_WRLCK, false);
        if (!Alone && !IsBusy(errno)) {
            FCreateError = ErrorFromErrno(errno);
            close(Fd);
            SetLastError(FCreateError);
            return;
        }
        if (Alone) {
            // Nobody has it open: whatever an owner that died left behind is
            // forgotten, as a new mutex starts unowned.
            const char Free = '0';
            (void)!pwrite(Fd, &Free, 1, OwnershipByte);
            LockByte(Fd, PresenceByte, F_RDLCK, false); // atomic downgrade
        } else if (!LockByte(Fd, PresenceByte, F_RDLCK, true)) {
            FCreateError = ErrorFromErrno(errno);
            close(Fd);
            SetLastError(FCreateError);
            return;
        }
        // The last holder may have removed the file between our open and our
        // presence lock: then open the file that is there now.
        struct stat Mine, Current;
        if (fstat(Fd, &Mine) == 0 && stat(S->Path.c_str(), &Current) == 0 && Mine.st_dev == Current.st_dev &&
            Mine.st_ino == Current.st_ino) {
            S->Fd = Fd;
            FExisted = !Alone;
            break;
        }
        close(Fd);
    }
    // Named (and so removed from the registry when it ends) only once open.
    S->Name = Name;
    Registry()[Name] = S;
    G.unlock();
    FState = std::move(S);
    if (InitialOwner && !FExisted) Wait(INFINITE);
    SetLastError(FExisted ? ERROR_ALREADY_EXISTS : 0);
}

TInterProcessMutex::~TInterProcessMutex() = default;

DWORD TInterProcessMutex::Wait(DWORD Milliseconds) {
    if (!FState) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    TNamedMutexState& S = *FState;
    const bool Forever = Milliseconds == INFINITE;
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(Forever ? 0 : Milliseconds);
    const auto Self = std::this_thread::get_id();

    std::unique_lock<std::mutex> L(S.Lock);
    if (S.Owner == Self) {
        ++S.Count;
        return WAIT_OBJECT_0;
    }
    while (S.Owner != std::thread::id() || S.Busy) {
        if (Forever)
            S.Changed.wait(L);
        else if (S.Changed.wait_until(L, Deadline) == std::cv_status::timeout &&
                 (S.Owner != std::thread::id() || S.Busy))
            return WAIT_TIMEOUT;
    }
    bool Abandoned = false;
    if (S.Fd >= 0) {
        S.Busy = true;
        L.unlock();
        bool Got = false;
        int Error = 0;
        int Pause = 1;
        for (;;) {
            if (LockByte(S.Fd, OwnershipByte, F_WRLCK, false)) {
                Got = true;
                break;
            }
            if (!IsBusy(errno)) {
                Error = errno;
                break;
            }
            if (Forever) {
                Got = LockByte(S.Fd, OwnershipByte, F_WRLCK, true);
                if (!Got) Error = errno;
                break;
            }
            auto Now = std::chrono::steady_clock::now();
            if (Now >= Deadline) break;
            // Another process holds it: look again after a short pause.
            auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Now);
            std::this_thread::sleep_for(std::min(Left, std::chrono::milliseconds(Pause)));
            Pause = std::min(Pause * 2, 20);
        }
        if (Got) {
            char Mark = '0';
            Abandoned = pread(S.Fd, &Mark, 1, OwnershipByte) == 1 && Mark == '1';
            const char Held = '1';
            (void)!pwrite(S.Fd, &Held, 1, OwnershipByte);
        }
        L.lock();
        S.Busy = false;
        if (!Got) {
            S.Changed.notify_all();
            if (Error == 0) return WAIT_TIMEOUT;
            SetLastError(ErrorFromErrno(Error));
            return WAIT_FAILED;
        }
    } else {
        Abandoned = S.Abandoned;
        S.Abandoned = false;
    }
    S.Owner = Self;
    S.Count = 1;
    L.unlock();
    OwnedByThisThread().Add(FState);
    return Abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

bool TInterProcessMutex::Release() {
    if (!FState) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    TNamedMutexState& S = *FState;
    std::lock_guard<std::mutex> G(S.Lock);
    if (S.Owner != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return false;
    }
    if (--S.Count > 0) return true;
    if (S.Fd >= 0) {
        const char Free = '0';
        (void)!pwrite(S.Fd, &Free, 1, OwnershipByte);
        LockByte(S.Fd, OwnershipByte, F_UNLCK, false);
    }
    S.Owner = std::thread::id();
    S.Changed.notify_all();
    return true;
}
