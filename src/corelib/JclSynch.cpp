/*
 * Turns kernel wait codes into wait results and wraps an inter-process mutex as a waitable object;
 * both waits end in the virtual WaitForHandle, so a new kind of object supplies only that call.
 */
#include "corelib/JclSynch.h"

#include "corelib/JclErrors.h"
#include "corelib/JclResources.h"
#include "platform/os/Kernel.h"
#include "platform/os/NamedMutex.h"

TJclWaitResult WaitResultFromCode(Cardinal Code) {
    switch (Code) {
    case WAIT_OBJECT_0:
        return wtSignaled;
    case WAIT_ABANDONED:
        return wtAbandoned;
    case WAIT_IO_COMPLETION:
        return wtIoCompletion;
    case WAIT_TIMEOUT:
        return wtTimeout;
    default:
        return wtError;
    }
}

TJclWaitResult TJclDispatcherObject::WaitFor(Cardinal TimeOut) {
    return WaitResultFromCode(WaitForHandle(TimeOut));
}

TJclWaitResult TJclDispatcherObject::WaitForever() {
    return WaitFor(INFINITE);
}

TJclMutex::TJclMutex(void* SecurityAttributes, bool InitialOwner, const AnsiString& Name) {
    (void)SecurityAttributes;
    FName = Name;
    FHandle = std::make_unique<TInterProcessMutex>(Name, InitialOwner);
    if (!FHandle->Valid()) {
        // The exception is built from the resource text alone, so the cause is left in the
        // thread's last error.
        SetLastError(FHandle->CreateError());
        throw EJclMutexError::CreateRes(RsSynchCreateMutex);
    }
    FExisted = FHandle->Existed();
}

// Defined here because unique_ptr needs the complete TInterProcessMutex to delete it.
TJclMutex::~TJclMutex() = default;

bool TJclMutex::Release() {
    return FHandle->Release();
}

Cardinal TJclMutex::WaitForHandle(Cardinal TimeOut) {
    return FHandle->Wait(TimeOut);
}
