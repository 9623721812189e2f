// Waitable kernel objects: the dispatcher-object base and the named mutex.
// A named mutex serialises the threads of this process and the processes of
// this user (platform/os/NamedMutex.h); its owner's death hands it to the
// next waiter as wtAbandoned.
#pragma once

#include "platform/rtl/Object.h"

#include <memory>

class TInterProcessMutex;

enum TJclWaitResult { wtAbandoned, wtError, wtIoCompletion, wtSignaled, wtTimeout };

// The wait result of a kernel wait's return code: 0 signalled, 0x80
// abandoned, 0xC0 I/O completion, 0x102 time-out, anything else an error.
TJclWaitResult WaitResultFromCode(Cardinal Code);

class TJclDispatcherObject : public TObject {
    K_CLASS(TJclDispatcherObject, TObject)
public:
    // Waits at most TimeOut milliseconds (INFINITE: no limit); never raises.
    TJclWaitResult WaitFor(Cardinal TimeOut);
    TJclWaitResult WaitForever();

    // True when the named object was open already when this one was created.
    bool GetExisted() const { return FExisted; }
    const AnsiString& GetName() const { return FName; }

protected:
    TJclDispatcherObject() = default;
    // The kernel wait on the object's handle.
    virtual Cardinal WaitForHandle(Cardinal TimeOut) = 0;

    bool FExisted = false;
    AnsiString FName;
};

class TJclMutex : public TJclDispatcherObject {
    K_CLASS(TJclMutex, TJclDispatcherObject)
public:
    // SecurityAttributes is accepted for the call's shape and ignored.
    // Raises EJclMutexError "Failed to create mutex" when the mutex cannot
    // be made.
    TJclMutex(void* SecurityAttributes, bool InitialOwner, const AnsiString& Name);
    // Freeing an owned mutex does not release it: the next waiter gets it
    // abandoned.
    ~TJclMutex() override;

    // False when the calling thread does not own the mutex.
    bool Release();

protected:
    Cardinal WaitForHandle(Cardinal TimeOut) override;

private:
    std::unique_ptr<TInterProcessMutex> FHandle;
};
