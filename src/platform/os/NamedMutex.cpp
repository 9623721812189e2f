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

bool IsDirectory(const char* Path) {
    struct stat St;
    return Path && *Path && stat(Path, &St) == 0 && S_ISDIR(St.st_mode);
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
    const char* Dir = std::getenv("XDG_RUNTIME_DIR");
    if (!IsDirectory(Dir)) Dir = std::getenv("TMPDIR");
    if (!IsDirectory(Dir)) Dir = "/tmp";
    char File[64];
    std::snprintf(File, sizeof File, "/keldro-mutex-%016llx.lock",
                  static_cast<unsigned long long>(NameHash(Name)));
    AnsiString Path = Dir;
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path + File;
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
    for (;;) {
        int Fd = open(S->Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (Fd < 0) {
            FCreateError = ErrorFromErrno(errno);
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
