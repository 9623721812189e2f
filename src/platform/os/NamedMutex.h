// A mutex that serialises threads and processes of this user by name.
//
// A named mutex is an advisory lock on a file in a folder private to the user
// ($XDG_RUNTIME_DIR when it is the user's alone, else "keldro-<uid>", made
// 0700 in the temporary folder), named by a 64-bit hash of the mutex name:
// "keldro-mutex-<16 hex digits>.lock". The file is never opened through a
// link, and a folder or file that is not the user's own is refused. Two running copies of
// the program that create a mutex of the same name serialise on it. Inside
// one process, every mutex of one name is one object: a thread owns it, may
// wait for it again (each wait needs its release), and other threads wait.
//
// Lock file layout (open file description locks, so that each process and
// each open file description counts on its own):
//   byte 0   the ownership lock: held by the owning process while it owns
//            the mutex; its content is '1' while owned, '0' when released
//   byte 1   the presence lock: shared by every process that has the mutex
//            open; the last one to close removes the file
// An owner that dies (thread ends or process is killed) leaves '1' behind
// while the kernel drops its lock: the next waiter then gets the mutex with
// WAIT_ABANDONED. A mutex without a name is known to this process only.
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <memory>

struct TNamedMutexState;

class TInterProcessMutex {
public:
    // InitialOwner: the calling thread owns the mutex at once, unless a mutex
    // of that name was open already somewhere (then it only opens it).
    TInterProcessMutex(const AnsiString& Name, bool InitialOwner);
    ~TInterProcessMutex();
    TInterProcessMutex(const TInterProcessMutex&) = delete;
    TInterProcessMutex& operator=(const TInterProcessMutex&) = delete;

    // False when the lock file could not be made (CreateError says why).
    bool Valid() const { return FState != nullptr; }
    DWORD CreateError() const { return FCreateError; }
    // True when a mutex of this name was open already, in this process or
    // in another one.
    bool Existed() const { return FExisted; }

    // WAIT_OBJECT_0, WAIT_ABANDONED (the previous owner ended without
    // releasing; the caller owns it now), WAIT_TIMEOUT, or WAIT_FAILED with
    // the thread's last error set. Milliseconds INFINITE waits without limit.
    DWORD Wait(DWORD Milliseconds);
    // False with ERROR_NOT_OWNER when the calling thread does not own it.
    bool Release();

    // The lock file of a name (the folder is read from the environment each time).
    static AnsiString LockFilePath(const AnsiString& Name);

private:
    std::shared_ptr<TNamedMutexState> FState;
    DWORD FCreateError = 0;
    bool FExisted = false;
};
