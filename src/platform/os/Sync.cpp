/*
 * Offers mutexes, memory mappings, sleeping and queued thread calls behind Windows-style handles.
 * Creating and opening wrap a small object and give it to AllocOsHandle; waiting, releasing,
 * mapping and queueing look that object up again and fail with ERROR_INVALID_HANDLE when there is
 * none. Mappings are ordinary heap blocks listed in one locked registry, so their names and views
 * work within this process. Failures are reported by the return value, with the reason in
 * SetLastError.
 */
#include "platform/os/Sync.h"

#include "platform/os/Alertable.h"
#include "platform/os/Handles.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/SyncObjs.h"

#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

class TMutexObject : public TOsObject {
public:
    explicit TMutexObject(TMutex* AMutex) : Mutex(AMutex) {}
    ~TMutexObject() override { delete Mutex; }
    TMutex* Mutex;
};

struct TMappingMemory {
    std::unique_ptr<BYTE[]> Bytes;
    SIZE_T Size = 0;
};

class TMappingObject : public TOsObject {
public:
    std::shared_ptr<TMappingMemory> Memory;
};

// Holds the thread's state, so that calls queued before the thread's first
// alertable wait are kept for it.
class TThreadObject : public TOsObject {
public:
    std::shared_ptr<TAlertableThread> Thread;
};

struct TMappingRegistry {
    std::mutex Lock;
    // Weak, so a name alone keeps no memory alive; once the last handle and view are gone, the
    // name finds nothing.
    std::map<std::string, std::weak_ptr<TMappingMemory>> Named;
    // Each view holds its memory, so it stays usable after the mapping handle is closed. A
    // multimap, because the same address can be mapped more than once and each unmap takes one
    // entry away.
    std::multimap<const void*, std::shared_ptr<TMappingMemory>> Views;
};

TMappingRegistry& Mappings() {
    static TMappingRegistry* Instance = new TMappingRegistry();
    return *Instance;
}

// The live mapping of that name, or null (no name, or none alive).
// Requires: R.Lock is held.
std::shared_ptr<TMappingMemory> FindNamedMapping(TMappingRegistry& R, LPCSTR Name) {
    if (!Name || !*Name) return nullptr;
    auto It = R.Named.find(Name);
    return It != R.Named.end() ? It->second.lock() : nullptr;
}

HANDLE MappingHandle(std::shared_ptr<TMappingMemory> Memory) {
    auto Object = std::make_shared<TMappingObject>();
    Object->Memory = std::move(Memory);
    return AllocOsHandle(Object);
}

} // namespace

BOOL CloseHandle(HANDLE Object) {
    // Handles come in two kinds: table objects are released, and anything else must stand for a
    // file descriptor, which is closed.
    if (IsOsObjectHandle(Object)) {
        if (ReleaseOsHandle(Object)) return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    int Fd = FdOfHandle(Object);
    if (Fd < 0 || close(Fd) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds) {
    auto Mutex = LookupOsHandleAs<TMutexObject>(Handle);
    if (!Mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    switch (Mutex->Mutex->WaitFor(Milliseconds)) {
    case wrSignaled:
        return WAIT_OBJECT_0;
    case wrAbandoned:
        return WAIT_ABANDONED;
    case wrTimeout:
        return WAIT_TIMEOUT;
    default:
        SetLastError(static_cast<DWORD>(Mutex->Mutex->GetLastError()));
        return WAIT_FAILED;
    }
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL InitialOwner, LPCSTR Name) {
    auto* Mutex = new TMutex(nullptr, InitialOwner != FALSE, Name ? AnsiString(Name) : AnsiString());
    DWORD Error = static_cast<DWORD>(Mutex->GetLastError());
    // ERROR_ALREADY_EXISTS is a success here: the handle is still made, and the code is reported
    // after it.
    if (Error != 0 && Error != ERROR_ALREADY_EXISTS) {
        delete Mutex;
        SetLastError(Error);
        return nullptr;
    }
    bool Existed = Mutex->GetExisted();
    HANDLE Result = AllocOsHandle(std::make_shared<TMutexObject>(Mutex));
    SetLastError(Existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return Result;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR Name) {
    if (!Name || !*Name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* Mutex = new TMutex(nullptr, false, Name);
    if (!Mutex->GetExisted()) {
        // Opening must not create: drop the one just made.
        delete Mutex;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return AllocOsHandle(std::make_shared<TMutexObject>(Mutex));
}

BOOL ReleaseMutex(HANDLE Handle) {
    auto Mutex = LookupOsHandleAs<TMutexObject>(Handle);
    if (!Mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Mutex->Mutex->Release();
    // The outcome of Release is read from the mutex's last error; codes other than ERROR_NOT_OWNER
    // do not make this call fail.
    if (Mutex->Mutex->GetLastError() == static_cast<Integer>(ERROR_NOT_OWNER)) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

HANDLE CreateFileMappingA(HANDLE File, LPSECURITY_ATTRIBUTES, DWORD, DWORD MaximumSizeHigh,
                          DWORD MaximumSizeLow, LPCSTR Name) {
    if (File != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto& R = Mappings();
    // Held from the lookup to the insertion, so two threads creating one name cannot both make a
    // block.
    std::lock_guard<std::mutex> Guard(R.Lock);
    // An existing block is returned with its own size; the size asked for is not checked, so 0
    // passes here.
    if (auto Existing = FindNamedMapping(R, Name)) {
        HANDLE Result = MappingHandle(Existing);
        SetLastError(ERROR_ALREADY_EXISTS);
        return Result;
    }
    if (MaximumSizeHigh != 0 || MaximumSizeLow == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto Memory = std::make_shared<TMappingMemory>();
    // The empty parentheses zero the block, as a new Windows mapping is.
    Memory->Bytes.reset(new BYTE[MaximumSizeLow]());
    Memory->Size = MaximumSizeLow;
    if (Name && *Name) R.Named[Name] = Memory;
    HANDLE Result = MappingHandle(Memory);
    SetLastError(ERROR_SUCCESS);
    return Result;
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR Name) {
    auto& R = Mappings();
    std::lock_guard<std::mutex> Guard(R.Lock);
    if (auto Existing = FindNamedMapping(R, Name)) {
        SetLastError(ERROR_SUCCESS);
        return MappingHandle(Existing);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

LPVOID MapViewOfFile(HANDLE Mapping, DWORD, DWORD OffsetHigh, DWORD OffsetLow, SIZE_T Bytes) {
    auto Object = LookupOsHandleAs<TMappingObject>(Mapping);
    if (!Object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& Memory = Object->Memory;
    // The offset is checked first so that Size - OffsetLow cannot wrap. With Size 100 and offset
    // 40, Bytes may be up to 60; 61 is refused.
    if (OffsetHigh != 0 || OffsetLow > Memory->Size || Bytes > Memory->Size - OffsetLow) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BYTE* View = Memory->Bytes.get() + OffsetLow;
    auto& R = Mappings();
    std::lock_guard<std::mutex> Guard(R.Lock);
    R.Views.emplace(View, Memory);
    return View;
}

BOOL UnmapViewOfFile(LPCVOID BaseAddress) {
    // Declared before Guard, because locals are destroyed in reverse order: the lock is let go
    // first.
    std::shared_ptr<TMappingMemory> Last; // freed outside the lock
    auto& R = Mappings();
    std::lock_guard<std::mutex> Guard(R.Lock);
    auto It = R.Views.find(BaseAddress);
    if (It == R.Views.end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    Last = std::move(It->second);
    R.Views.erase(It);
    return TRUE;
}

DWORD SleepEx(DWORD Milliseconds, BOOL Alertable) {
    if (Alertable) return TAlertableThread::Current()->Wait(Milliseconds);
    // INFINITE must not reach sleep_for, where 4,294,967,295 ms would end after some 49.7 days;
    // pause is repeated because a handled signal makes it return.
    if (Milliseconds == INFINITE)
        for (;;)
            pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
    return 0;
}

HANDLE OpenThread(DWORD, BOOL, DWORD ThreadId) {
    auto Thread = TAlertableThread::Find(ThreadId);
    if (!Thread) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto Object = std::make_shared<TThreadObject>();
    Object->Thread = Thread;
    return AllocOsHandle(Object);
}

DWORD QueueUserAPC(PAPCFUNC Function, HANDLE Thread, ULONG_PTR Parameter) {
    auto Object = LookupOsHandleAs<TThreadObject>(Thread);
    auto State = Object ? Object->Thread : nullptr;
    if (!State || !Function || !State->IsRunning()) {
        // No thread state gives ERROR_INVALID_HANDLE; a null function or a thread that is not
        // running gives ERROR_INVALID_PARAMETER.
        SetLastError(!State ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Queued, not run here: the 1 returned means that the call was handed over. Function and
    // Parameter are captured by value, since this call may return first.
    State->QueueApc([Function, Parameter] { Function(Parameter); });
    return 1;
}
