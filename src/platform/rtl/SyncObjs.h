// Synchronisation objects: critical sections, events, mutexes, semaphores,
// and the interlocked operations on 32-bit integers.
//
// Events, mutexes and semaphores behave like kernel objects: a waiter blocks
// until the object is signalled or the time-out (milliseconds, INFINITE for
// none, real time) ends. A name makes the object shared: objects created
// with the same name refer to one object. Names are case-sensitive and known
// only inside this process (one name space for all three kinds; a name held
// by an object of another kind gives an object that cannot be waited for).
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/SystemTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

class TSynchroObject : public TObject {
    K_CLASS(TSynchroObject, TObject)
public:
    virtual void Acquire() {}
    virtual void Release() {}
};

// The shared state behind events, mutexes and semaphores (SyncObjs.cpp).
struct TKernelObject;

class THandleObject : public TSynchroObject {
    K_CLASS(THandleObject, TSynchroObject)
public:
    ~THandleObject() override;

    // wrError when the object could not be created (see GetLastError).
    virtual TWaitResult WaitFor(Cardinal Timeout);

    // The system error code of the creation, then of the last operation
    // that can fail (a wait answering wrError, a Release; a successful
    // Release sets 0): 6 invalid handle (creation failed), 87 invalid
    // parameter, 183 already exists (a named object was opened), 288 not
    // owner (mutex released by a thread that does not own it), 298 too many
    // posts (semaphore). Threads sharing one object should use the results of
    // TMutex::TryRelease and WaitFor instead.
    Integer GetLastError() const { return FLastError.load(); }
    // True when a named object of this name existed already; the creation
    // parameters (initial state, owner, counts) were then ignored.
    bool GetExisted() const { return FExisted; }
    const AnsiString& GetName() const { return FName; }
    // The identity of the underlying object: equal for objects opened with
    // the same name, 0 when creation failed.
    std::uintptr_t GetHandle() const { return reinterpret_cast<std::uintptr_t>(FHandle.get()); }

protected:
    THandleObject() = default;

    std::shared_ptr<TKernelObject> FHandle;
    std::atomic<Integer> FLastError{0};
    bool FExisted = false;
    AnsiString FName;
};

class TEvent : public THandleObject {
    K_CLASS(TEvent, THandleObject)
public:
    // A manual-reset event, not signalled, without a name.
    TEvent();
    // EventAttributes is accepted for the call's shape and ignored.
    TEvent(void* EventAttributes, bool ManualReset, bool InitialState, const AnsiString& Name);
    TEvent(bool ManualReset, bool InitialState, const AnsiString& Name = AnsiString());

    // A manual-reset event stays signalled until ResetEvent and releases
    // every waiter; an auto-reset event releases one waiter and resets.
    void SetEvent();
    void ResetEvent();
};

// A manual-reset event, initially not signalled.
class TSimpleEvent : public TEvent {
    K_CLASS(TSimpleEvent, TEvent)
public:
    TSimpleEvent() = default;
};

// A mutex owned by one thread at a time and re-entrant for its owner (each
// Acquire needs its Release). When the owning thread ends without releasing
// it, the next waiter gets it with wrAbandoned.
class TMutex : public THandleObject {
    K_CLASS(TMutex, THandleObject)
public:
    TMutex();
    // InitialOwner: the creating thread owns the mutex at once, unless a
    // mutex of that name existed already.
    explicit TMutex(bool InitialOwner, const AnsiString& Name = AnsiString());
    TMutex(void* MutexAttributes, bool InitialOwner, const AnsiString& Name);

    // Waits without a time-out.
    void Acquire() override;
    // A thread that does not own the mutex releases nothing: GetLastError
    // then says 288 (not owner).
    void Release() override;
    // Release that answers whether the calling thread owned the mutex.
    bool TryRelease();
};

class TSemaphore : public THandleObject {
    K_CLASS(TSemaphore, THandleObject)
public:
    // Requires: 0 <= InitialCount <= MaximumCount, MaximumCount > 0 (else the
    // object cannot be waited for; GetLastError says why).
    TSemaphore(void* SemaphoreAttributes, LongInt InitialCount, LongInt MaximumCount, const AnsiString& Name);
    TSemaphore(LongInt InitialCount, LongInt MaximumCount, const AnsiString& Name = AnsiString());

    void Acquire() override;
    void Release() override;
    // Adds Count and returns the count before; raises EOSError when Count is
    // not positive or the maximum would be passed (the count is then left
    // unchanged).
    LongInt Release(LongInt Count);
};

// A re-entrant lock for the threads of this process: the owner may enter
// again and leaves as often as it entered.
class TCriticalSection : public TSynchroObject {
    K_CLASS(TCriticalSection, TSynchroObject)
public:
    void Acquire() override { FSection.lock(); }
    void Release() override { FSection.unlock(); }
    void Enter() { Acquire(); }
    void Leave() { Release(); }
    bool TryEnter() { return FSection.try_lock(); }

private:
    std::recursive_mutex FSection;
};

// Atomic operations on a naturally aligned 32-bit integer shared between
// threads. Arithmetic wraps. Increment/Decrement return the new value;
// Exchange, CompareExchange and ExchangeAdd return the value before.
// CompareExchange stores Exchange only when the value equals Comperand.
Integer InterlockedIncrement(Integer& Addend);
Integer InterlockedDecrement(Integer& Addend);
Integer InterlockedExchange(Integer& Target, Integer Value);
Integer InterlockedCompareExchange(Integer& Destination, Integer Exchange, Integer Comperand);
Integer InterlockedExchangeAdd(Integer& Addend, Integer Value);

inline Integer InterlockedIncrement(Integer* Addend) {
    return InterlockedIncrement(*Addend);
}
inline Integer InterlockedDecrement(Integer* Addend) {
    return InterlockedDecrement(*Addend);
}
inline Integer InterlockedExchange(Integer* Target, Integer Value) {
    return InterlockedExchange(*Target, Value);
}
inline Integer InterlockedCompareExchange(Integer* Destination, Integer Exchange, Integer Comperand) {
    return InterlockedCompareExchange(*Destination, Exchange, Comperand);
}
inline Integer InterlockedExchangeAdd(Integer* Addend, Integer Value) {
    return InterlockedExchangeAdd(*Addend, Value);
}
