/*
 * Offers Win32-style file and device calls on top of Linux descriptors and HID devices, both
 * behind the same HANDLE type. CreateFileA picks the kind from the path; reads and writes then ask
 * HidOf first and fall back to the descriptor. ReadFileEx only queues a request on the calling
 * thread, and the Internal field of the caller's OVERLAPPED record carries its state from
 * STATUS_PENDING to the outcome that GetOverlappedResult reports. Failures leave their code in the
 * last error.
 */
#include "platform/os/FileIo.h"

#include "platform/os/Alertable.h"
#include "platform/os/HidHandle.h"
#include "platform/os/Kernel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The shared pointer keeps the handle object alive for the whole call, even if another thread
// closes the handle meanwhile; an empty one means the handle is no HID device.
std::shared_ptr<THidHandle> HidOf(HANDLE Handle) {
    return LookupOsHandleAs<THidHandle>(Handle);
}

bool Fail(DWORD Error) {
    SetLastError(Error);
    return false;
}

// One lock request on the open file description of Fd.
BOOL LockRange(HANDLE File, DWORD OffsetLow, DWORD OffsetHigh, DWORD LengthLow, DWORD LengthHigh, bool Lock) {
    int Fd = FdOfHandle(File);
    if (Fd < 0) return Fail(ERROR_INVALID_HANDLE);
    // Both halves form one 64-bit number: OffsetHigh 1 with OffsetLow 0 is 4 GiB. The check below
    // subtracts instead of adding, so that Offset + Length cannot wrap before it is compared.
    const std::uint64_t Offset = (std::uint64_t(OffsetHigh) << 32) | OffsetLow;
    const std::uint64_t Length = (std::uint64_t(LengthHigh) << 32) | LengthLow;
    // A zero length would mean "to the end of the file and beyond" to the
    // kernel; an empty range locks nothing and is refused.
    if (Length == 0 || Offset > std::uint64_t(INT64_MAX) || Length > std::uint64_t(INT64_MAX) - Offset)
        return Fail(ERROR_INVALID_PARAMETER);
    struct flock Request {};
    Request.l_whence = SEEK_SET;
    Request.l_start = static_cast<off_t>(Offset);
    Request.l_len = static_cast<off_t>(Length);
    Request.l_pid = 0; // required for open-file-description locks
    // The kernel wants write access for an exclusive lock: a handle opened
    // for reading only is refused one (EBADF) and takes a shared lock.
    Request.l_type = Lock ? F_WRLCK : F_UNLCK;
    // Returns at once instead of waiting for a conflicting lock. The lock belongs to the open file
    // description, so closing another handle of the same file does not drop it, as it would with
    // F_SETLK.
    int Result = fcntl(Fd, F_OFD_SETLK, &Request);
    if (Result != 0 && Lock && errno == EBADF) {
        const int Flags = fcntl(Fd, F_GETFL);
        if (Flags < 0) return Fail(ERROR_INVALID_HANDLE);
        // EBADF can also mean a descriptor that is not open, so the shared lock is tried only for
        // one known to be read-only. Otherwise errno is set back, since the F_GETFL call may have
        // changed it.
        if ((Flags & O_ACCMODE) == O_RDONLY) {
            Request.l_type = F_RDLCK;
            Result = fcntl(Fd, F_OFD_SETLK, &Request);
        } else
            errno = EBADF;
    }
    if (Result != 0) {
        if (errno == EAGAIN || errno == EACCES) return Fail(ERROR_LOCK_VIOLATION);
        return Fail(ErrorFromErrno(errno));
    }
    return TRUE;
}

} // namespace

bool IsHidDevicePath(const AnsiString& Path) {
    if (Path.rfind("\\\\?\\", 0) == 0) return true;
    std::size_t Slash = Path.find_last_of('/');
    AnsiString Name = Slash == AnsiString::npos ? Path : Path.substr(Slash + 1);
    // Only the last path component counts: "/dev/hidraw3" matches, the bare "hidraw" is too short,
    // and "hidraw3a" fails the digit test.
    if (Name.size() <= 6 || Name.compare(0, 6, "hidraw") != 0) return false;
    for (std::size_t I = 6; I < Name.size(); ++I)
        if (Name[I] < '0' || Name[I] > '9') return false;
    return true;
}

HANDLE CreateFileA(LPCSTR FileName, DWORD DesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD CreationDisposition, DWORD FlagsAndAttributes, HANDLE) {
    if (!FileName || !*FileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const AnsiString Path = FileName;
    if (IsHidDevicePath(Path)) {
        if (CreationDisposition != OPEN_EXISTING) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        DWORD Error = 0;
        auto Device = GetHidBackend()->Open(Path, DesiredAccess & (GENERIC_READ | GENERIC_WRITE), Error);
        if (!Device) {
            SetLastError(Error ? Error : ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        SetLastError(ERROR_SUCCESS);
        return AllocOsHandle(std::make_shared<THidHandle>(Device, DesiredAccess,
                                                          (FlagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0));
    }
    int Flags = O_CLOEXEC;
    const bool Read = DesiredAccess & (GENERIC_READ | GENERIC_ALL);
    const bool Write = DesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    // Without read or write access the file is still opened O_RDONLY, so access 0 needs read
    // permission on a file.
    Flags |= Read && Write ? O_RDWR : Write ? O_WRONLY : O_RDONLY;
    switch (CreationDisposition) {
    case CREATE_NEW:
        Flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        Flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        Flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        if (!Write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        Flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Must be asked before open, which creates a missing file and would make it look as if it had
    // been there.
    const bool Existed = access(FileName, F_OK) == 0;
    int Fd = open(FileName, Flags, 0666);
    if (Fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // Descriptors 0..2 belong to the standard streams and are never handles.
    if (Fd < 3) {
        int Moved = fcntl(Fd, F_DUPFD_CLOEXEC, 3);
        close(Fd);
        if (Moved < 0) {
            SetLastError(ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        Fd = Moved;
    }
    // ERROR_ALREADY_EXISTS accompanies a valid handle here, so callers have to judge success by
    // the handle and not by the last error.
    SetLastError((CreationDisposition == CREATE_ALWAYS || CreationDisposition == OPEN_ALWAYS) && Existed
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return HandleFromFd(Fd);
}

BOOL WriteFile(HANDLE File, LPCVOID Buffer, DWORD Count, LPDWORD Written, LPOVERLAPPED Overlapped) {
    DWORD Done = 0;
    if (auto Hid = HidOf(File)) {
        DWORD Error = 0;
        if (!Buffer || !Hid->Device->Write(static_cast<const BYTE*>(Buffer), Count, Done, Error))
            return Fail(Buffer ? Error : ERROR_INVALID_USER_BUFFER);
    } else {
        int Fd = FdOfHandle(File);
        if (Fd < 0) return Fail(ERROR_INVALID_HANDLE);
        const char* Data = static_cast<const char*>(Buffer);
        // write may take less than asked for: if 4096 of 10000 bytes go out, the next round starts
        // at 4096 and asks for 5904.
        while (Done < Count) {
            ssize_t N = write(Fd, Data + Done, Count - Done);
            if (N < 0 && errno == EINTR) continue;
            if (N <= 0) return Fail(ErrorFromErrno(errno));
            Done += static_cast<DWORD>(N);
        }
    }
    if (Written) *Written = Done;
    if (Overlapped) {
        Overlapped->Internal = 0;
        Overlapped->InternalHigh = Done;
    }
    return TRUE;
}

BOOL ReadFile(HANDLE File, LPVOID Buffer, DWORD Count, LPDWORD Read, LPOVERLAPPED Overlapped) {
    DWORD Done = 0;
    if (auto Hid = HidOf(File)) {
        if (!Hid->Device->CanRead()) return Fail(ERROR_ACCESS_DENIED);
        if (DWORD Error = Hid->Device->TakeStartError()) return Fail(Error);
        // Wait for one report on this thread, without running anyone's
        // completion routines.
        auto Thread = TAlertableThread::Current();
        // Registered before the first TryComplete, so that a report arriving between that try and
        // the wait can still wake the thread.
        Hid->Device->AddWaiter(Thread);
        for (;;) {
            DWORD Error = 0;
            if (Hid->Device->TryComplete(static_cast<BYTE*>(Buffer), Count, Done, Error)) {
                if (Error) return Fail(Error);
                break;
            }
            int Fd = Hid->Device->PollFd();
            if (Fd >= 0) {
                pollfd P{Fd, POLLIN, 0};
                poll(&P, 1, 100);
            } else {
                // Virtual devices wake the thread's own event (a report, an
                // unplug, a close); the bound keeps the wait safe whatever
                // happens.
                Thread->AwaitWake(100);
            }
        }
    } else {
        int Fd = FdOfHandle(File);
        if (Fd < 0) return Fail(ERROR_INVALID_HANDLE);
        ssize_t N;
        // Unlike WriteFile this stops after one successful read, so fewer bytes than Count is a
        // normal result, and 0 bytes with TRUE is how the end of a file shows.
        do
            N = read(Fd, Buffer, Count);
        while (N < 0 && errno == EINTR);
        if (N < 0) return Fail(ErrorFromErrno(errno));
        Done = static_cast<DWORD>(N);
    }
    if (Read) *Read = Done;
    if (Overlapped) {
        Overlapped->Internal = 0;
        Overlapped->InternalHigh = Done;
    }
    return TRUE;
}

BOOL ReadFileEx(HANDLE File, LPVOID Buffer, DWORD Count, LPOVERLAPPED Overlapped,
                LPOVERLAPPED_COMPLETION_ROUTINE Routine) {
    auto Hid = HidOf(File);
    if (!Hid) return Fail(ERROR_INVALID_HANDLE);
    if (!Overlapped || !Buffer) return Fail(ERROR_INVALID_PARAMETER);
    if (!Hid->Overlapped) return Fail(ERROR_INVALID_PARAMETER);
    if (!Hid->Device->CanRead()) return Fail(ERROR_ACCESS_DENIED);
    THidReportInfo Info;
    DWORD Error = 0;
    if (Hid->Device->GetReportInfo(Info, Error) && Count < Info.InputReportByteLength)
        return Fail(ERROR_INVALID_USER_BUFFER);
    if (DWORD StartError = Hid->Device->TakeStartError()) return Fail(StartError);
    auto Io = std::make_shared<TPendingIo>();
    Io->Source = Hid->Device;
    Io->Owner = Hid->Device.get();
    // Buffer and Overlapped are kept as plain pointers, so the caller must leave both in place
    // until the read has completed, also after CancelIo.
    Io->Buffer = static_cast<BYTE*>(Buffer);
    Io->Size = Count;
    Io->Overlapped = Overlapped;
    Io->Routine = Routine;
    // Set before the request is queued, so that this line cannot overwrite an outcome;
    // GetOverlappedResult takes this value as still running.
    Overlapped->Internal = STATUS_PENDING;
    Overlapped->InternalHigh = 0;
    auto Thread = TAlertableThread::Current();
    Hid->Device->AddWaiter(Thread);
    Thread->AddPending(std::move(Io));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetOverlappedResult(HANDLE File, LPOVERLAPPED Overlapped, LPDWORD Transferred, BOOL Wait) {
    if (!LookupOsHandle(File) && FdOfHandle(File) < 0) return Fail(ERROR_INVALID_HANDLE);
    if (!Overlapped) return Fail(ERROR_INVALID_PARAMETER);
    // A wait can end for another reason or another operation, hence the loop. It waits on the
    // calling thread, so with Wait this must be the thread that called ReadFileEx.
    while (Overlapped->Internal == STATUS_PENDING) {
        if (!Wait) return Fail(ERROR_IO_INCOMPLETE);
        TAlertableThread::Current()->Wait(INFINITE);
    }
    if (Transferred) *Transferred = static_cast<DWORD>(Overlapped->InternalHigh);
    if (Overlapped->Internal != 0) return Fail(static_cast<DWORD>(Overlapped->Internal));
    return TRUE;
}

BOOL CancelIo(HANDLE File) {
    auto Hid = HidOf(File);
    if (!Hid) {
        if (FdOfHandle(File) >= 0) return TRUE; // file I/O here never stays pending
        return Fail(ERROR_INVALID_HANDLE);
    }
    TAlertableThread::Current()->CancelPending(Hid->Device.get(), ERROR_OPERATION_ABORTED);
    return TRUE;
}

BOOL LockFile(HANDLE File, DWORD OffsetLow, DWORD OffsetHigh, DWORD LengthLow, DWORD LengthHigh) {
    return LockRange(File, OffsetLow, OffsetHigh, LengthLow, LengthHigh, true);
}

// Part of a locked range may be released: after locking bytes 0 to 99, unlocking 40 to 59 keeps 0
// to 39 and 60 to 99 locked.
BOOL UnlockFile(HANDLE File, DWORD OffsetLow, DWORD OffsetHigh, DWORD LengthLow, DWORD LengthHigh) {
    return LockRange(File, OffsetLow, OffsetHigh, LengthLow, LengthHigh, false);
}

HANDLE OpenLockHandle(HANDLE File) {
    const int Fd = FdOfHandle(File);
    struct stat St {};
    if (Fd < 0 || ::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    // Through the descriptor's own link: the file it is open on, whatever
    // its name is now.
    const std::string Link = "/proc/self/fd/" + std::to_string(Fd);
    // Opening the link makes a new open file description, which a dup would not. The locks of this
    // handle are therefore its own and conflict with those taken through File.
    int Lock;
    do
        Lock = ::open(Link.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (Lock < 0 && errno == EINTR);
    struct stat Same {};
    // Device and inode number together identify a file, so this confirms that the link led to the
    // same one. errno is set after close, which may change it, for the common error exit below.
    if (Lock >= 0 && (::fstat(Lock, &Same) != 0 || Same.st_dev != St.st_dev || Same.st_ino != St.st_ino)) {
        ::close(Lock);
        errno = ENOENT;
        Lock = -1;
    }
    if (Lock < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    return HandleFromFd(Lock);
}
