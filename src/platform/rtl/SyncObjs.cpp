/*
 * Builds waitable events, mutexes and semaphores from a standard mutex and condition variable, and
 * the interlocked operations from atomic references. The public classes hold a shared pointer to a
 * state object and turn its answers into wait results, error codes or exceptions. OpenObject makes
 * that state object, or finds a living one by name in a process-wide map of weak pointers, so the
 * last handle to go ends the object and its destructor clears the name. A per-thread list of held
 * mutexes lets the end of a thread pass them on as abandoned.
 */
#include "platform/rtl/SyncObjs.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>
#include <vector>

// Must be owned by a shared_ptr, since a mutex calls weak_from_this when it is taken. The derived
// kinds change their state only under Lock and call notify_all after a change that can let a
// waiter through.
struct TKernelObject : std::enable_shared_from_this<TKernelObject> {
    enum TKind { koEvent, koMutex, koSemaphore };

    explicit TKernelObject(TKind AKind) : Kind(AKind) {}
    TKernelObject(const TKernelObject&) = delete;
    TKernelObject& operator=(const TKernelObject&) = delete;
    virtual ~TKernelObject();

    virtual TWaitResult Wait(Cardinal Timeout) = 0;

    // OpenObject compares this before handing out an existing object, which is what makes the
    // static_casts in the public classes valid.
    const TKind Kind;
    AnsiString Name; // set once, before the object is shared
    // Guards the state of the derived kinds.
    std::mutex Lock;
    std::condition_variable Changed;
};

namespace {

// System error codes kept in THandleObject::GetLastError.
constexpr Integer ErrorInvalidHandle = 6;
constexpr Integer ErrorInvalidParameter = 87;
constexpr Integer ErrorAlreadyExists = 183;
constexpr Integer ErrorNotOwner = 288;
constexpr Integer ErrorTooManyPosts = 298;

// Waits on Object.Changed until Ready holds or Timeout (ms) ends; true when ready.
template <class TPred>
bool WaitUntil(std::unique_lock<std::mutex>& Guard, std::condition_variable& Changed, Cardinal Timeout,
               TPred Ready) {
    // INFINITE is 0xFFFFFFFF, so without this branch it would be an ordinary wait of 4294967295
    // ms, about 49.7 days.
    if (Timeout == INFINITE) {
        Changed.wait(Guard, Ready);
        return true;
    }
    // The predicate is tested before blocking, so a Timeout of 0 is a plain poll. It is tested
    // again when time runs out, so a late change still counts as ready.
    return Changed.wait_for(Guard, std::chrono::milliseconds(Timeout), Ready);
}

struct TKernelEvent : TKernelObject {
    TKernelEvent(bool AManualReset, bool InitialState)
        : TKernelObject(koEvent), ManualReset(AManualReset), Signaled(InitialState) {}

    TWaitResult Wait(Cardinal Timeout) override {
        std::unique_lock Guard(Lock);
        if (!WaitUntil(Guard, Changed, Timeout, [this] { return Signaled; })) return wrTimeout;
        // Consumed under the same lock that saw it set, so one Set lets one waiter through; the
        // others wake, find it false and go on waiting. Two Sets with no waiter between them also
        // count as one.
        if (!ManualReset) Signaled = false;
        return wrSignaled;
    }

    void Set() {
        std::lock_guard Guard(Lock);
        Signaled = true;
        // All waiters recheck: with one notified waiter that has just timed
        // out, an auto-reset wake-up could otherwise be lost.
        Changed.notify_all();
    }

    void Reset() {
        std::lock_guard Guard(Lock);
        Signaled = false;
    }

    const bool ManualReset;
    bool Signaled;
};

struct TKernelMutex;

// The mutexes the current thread owns, so that its end can abandon them.
struct THeldMutexes {
    // Weak, so that being held does not keep a mutex alive after its last handle is gone. Entries
    // that expire this way are dropped by the next full Release on this thread.
    std::vector<std::weak_ptr<TKernelObject>> List;
    ~THeldMutexes();
};

// One list per thread; its destructor runs as the thread ends and abandons what is left.
thread_local THeldMutexes HeldMutexes;

struct TKernelMutex : TKernelObject {
    TKernelMutex() : TKernelObject(koMutex) {}

    TWaitResult Wait(Cardinal Timeout) override {
        const auto Me = std::this_thread::get_id();
        std::unique_lock Guard(Lock);
        // The owner must be recognised before the wait below, which needs Count to be 0 and would
        // block the owner on itself.
        if (Count > 0 && Owner == Me) {
            // Only the count grows: three waits by the owner give Count 3 but a single entry in
            // HeldMutexes, and three Releases are needed to free the mutex.
            ++Count;
            return wrSignaled;
        }
        if (!WaitUntil(Guard, Changed, Timeout, [this] { return Count == 0; })) return wrTimeout;
        Owner = Me;
        Count = 1;
        // Abandonment is reported once, to the first thread that takes the mutex afterwards; the
        // flag is then cleared. The mutex is owned in either case.
        const TWaitResult Result = Abandoned ? wrAbandoned : wrSignaled;
        Abandoned = false;
        HeldMutexes.List.push_back(weak_from_this());
        return Result;
    }

    bool Release() {
        std::lock_guard Guard(Lock);
        // A refusal changes nothing, neither the count nor the owner.
        if (Count == 0 || Owner != std::this_thread::get_id()) return false;
        // Inner releases only lower the count; the mutex leaves the thread's list and waiters are
        // woken when it reaches 0.
        if (--Count == 0) {
            Owner = std::thread::id();
            auto& List = HeldMutexes.List;
            List.erase(std::remove_if(List.begin(), List.end(),
                                      [this](const std::weak_ptr<TKernelObject>& W) {
                                          auto P = W.lock();
                                          return !P || P.get() == this;
                                      }),
                       List.end());
            Changed.notify_all();
        }
        return true;
    }

    // Called by the owning thread as it ends.
    void Abandon() {
        std::lock_guard Guard(Lock);
        // Skips a mutex this thread does not own at this moment. Otherwise all nested holds are
        // dropped at once, whatever Count was.
        if (Count == 0 || Owner != std::this_thread::get_id()) return;
        Owner = std::thread::id();
        Count = 0;
        Abandoned = true;
        Changed.notify_all();
    }

    std::thread::id Owner;
    Cardinal Count = 0;
    bool Abandoned = false;
};

// Defined here because the cast needs the complete TKernelMutex. The cast holds because
// TKernelMutex::Wait is the one place that adds to the list.
THeldMutexes::~THeldMutexes() {
    for (auto& W : List)
        if (auto P = W.lock()) static_cast<TKernelMutex*>(P.get())->Abandon();
}

struct TKernelSemaphore : TKernelObject {
    TKernelSemaphore(LongInt Initial, LongInt AMaximum)
        : TKernelObject(koSemaphore), Count(Initial), Maximum(AMaximum) {}

    TWaitResult Wait(Cardinal Timeout) override {
        std::unique_lock Guard(Lock);
        if (!WaitUntil(Guard, Changed, Timeout, [this] { return Count > 0; })) return wrTimeout;
        --Count;
        return wrSignaled;
    }

    // Returns 0, or the error that left the count unchanged.
    Integer Release(LongInt Add, LongInt& Previous) {
        std::lock_guard Guard(Lock);
        // Filled in before the checks, so Previous is set on a refusal too.
        Previous = Count;
        if (Add <= 0) return ErrorInvalidParameter;
        // Compared by subtraction because Count + Add could overflow. With Maximum 10 and Count 8,
        // an Add of 3 exceeds the 2 left and is refused, while 2 is accepted.
        if (Add > Maximum - Count) return ErrorTooManyPosts;
        Count += Add;
        // Wakes every waiter, since Add may admit several; those that find Count back at 0 keep
        // waiting.
        Changed.notify_all();
        return 0;
    }

    LongInt Count;
    const LongInt Maximum;
};

// The names of the shared objects. Never destroyed: objects may still be
// dropped by threads that run on at exit.
struct TNameSpace {
    std::mutex Lock;
    // Weak, so a name alone keeps no object alive.
    std::map<AnsiString, std::weak_ptr<TKernelObject>> Names;
};

TNameSpace& NameSpace() {
    static TNameSpace* Space = new TNameSpace;
    return *Space;
}

// Creates an object with Make, or opens the living object of that name.
// A name held by another kind gives null and ErrorInvalidHandle.
template <class TMake>
std::shared_ptr<TKernelObject> OpenObject(const AnsiString& Name, TKernelObject::TKind Kind, TMake Make,
                                          bool& Existed, Integer& Error) {
    Existed = false;
    Error = 0;
    // Objects without a name never enter the map, so each call makes a separate one.
    if (Name.empty()) return Make();
    TNameSpace& Space = NameSpace();
    // Held from the lookup until the new object is stored, so two threads creating the same name
    // at once end up with one object.
    std::lock_guard Guard(Space.Lock);
    // Adds an empty slot for a new name. A slot whose object is just being destroyed is expired,
    // so lock gives null and the slot is reused below.
    auto& Slot = Space.Names[Name];
    if (auto Living = Slot.lock()) {
        if (Living->Kind != Kind) {
            Error = ErrorInvalidHandle;
            return nullptr;
        }
        Existed = true;
        // Not a failure: the caller gets a working object along with this code.
        Error = ErrorAlreadyExists;
        return Living;
    }
    std::shared_ptr<TKernelObject> Created = Make();
    Created->Name = Name;
    Slot = Created;
    return Created;
}

} // namespace

// The strong count is already 0 here, so this object's own slot reads as expired and is erased. If
// another thread has reused the name in the meantime, the slot points to a living object and
// stays.
TKernelObject::~TKernelObject() {
    if (Name.empty()) return;
    TNameSpace& Space = NameSpace();
    std::lock_guard Guard(Space.Lock);
    auto It = Space.Names.find(Name);
    // The name may already belong to a newer object.
    if (It != Space.Names.end() && It->second.expired()) Space.Names.erase(It);
}

// ---- THandleObject ----

THandleObject::~THandleObject() = default;

// The last error is written only when there is no handle; a time-out or a successful wait leaves
// the earlier code in place.
TWaitResult THandleObject::WaitFor(Cardinal Timeout) {
    if (!FHandle) {
        FLastError = ErrorInvalidHandle;
        return wrError;
    }
    return FHandle->Wait(Timeout);
}

// ---- TEvent ----

TEvent::TEvent() : TEvent(nullptr, true, false, AnsiString()) {}

TEvent::TEvent(bool ManualReset, bool InitialState, const AnsiString& Name)
    : TEvent(nullptr, ManualReset, InitialState, Name) {}

TEvent::TEvent(void*, bool ManualReset, bool InitialState, const AnsiString& Name) {
    FName = Name;
    Integer Error = 0;
    FHandle = OpenObject(
        Name, TKernelObject::koEvent,
        [&] { return std::make_shared<TKernelEvent>(ManualReset, InitialState); }, FExisted, Error);
    FLastError = Error;
}

void TEvent::SetEvent() {
    if (FHandle) static_cast<TKernelEvent*>(FHandle.get())->Set();
}

void TEvent::ResetEvent() {
    if (FHandle) static_cast<TKernelEvent*>(FHandle.get())->Reset();
}

// ---- TMutex ----

TMutex::TMutex() : TMutex(nullptr, false, AnsiString()) {}

TMutex::TMutex(bool InitialOwner, const AnsiString& Name) : TMutex(nullptr, InitialOwner, Name) {}

TMutex::TMutex(void*, bool InitialOwner, const AnsiString& Name) {
    FName = Name;
    Integer Error = 0;
    // Owned before its name is published, so that no other thread can take it
    // first; a mutex that existed already is not taken.
    auto Make = [InitialOwner] {
        auto Created = std::make_shared<TKernelMutex>();
        // Cannot time out, as nobody else has seen the new mutex and its Count is 0. It also
        // enters the mutex in the creating thread's held list, so that thread's end abandons it.
        if (InitialOwner) Created->Wait(0);
        return Created;
    };
    FHandle = OpenObject(Name, TKernelObject::koMutex, Make, FExisted, Error);
    FLastError = Error;
}

void TMutex::Acquire() {
    // The result is dropped here; a caller that has to notice an abandoned mutex uses WaitFor.
    WaitFor(INFINITE);
}

void TMutex::Release() {
    TryRelease();
}

bool TMutex::TryRelease() {
    if (!FHandle) {
        FLastError = ErrorInvalidHandle;
        return false;
    }
    const bool Owned = static_cast<TKernelMutex*>(FHandle.get())->Release();
    FLastError = Owned ? 0 : ErrorNotOwner;
    return Owned;
}

// ---- TSemaphore ----

TSemaphore::TSemaphore(LongInt InitialCount, LongInt MaximumCount, const AnsiString& Name)
    : TSemaphore(nullptr, InitialCount, MaximumCount, Name) {}

TSemaphore::TSemaphore(void*, LongInt InitialCount, LongInt MaximumCount, const AnsiString& Name) {
    FName = Name;
    // Leaves FHandle null, so later waits answer wrError and Release(Count) raises. An
    // InitialCount of 5 with a MaximumCount of 3 ends here with code 87.
    if (MaximumCount <= 0 || InitialCount < 0 || InitialCount > MaximumCount) {
        FLastError = ErrorInvalidParameter;
        return;
    }
    Integer Error = 0;
    FHandle = OpenObject(
        Name, TKernelObject::koSemaphore,
        [&] { return std::make_shared<TKernelSemaphore>(InitialCount, MaximumCount); }, FExisted, Error);
    FLastError = Error;
}

void TSemaphore::Acquire() {
    WaitFor(INFINITE);
}

void TSemaphore::Release() {
    Release(1);
}

LongInt TSemaphore::Release(LongInt Count) {
    if (!FHandle) {
        FLastError = ErrorInvalidHandle;
        throw EOSError("The handle is invalid", static_cast<Cardinal>(ErrorInvalidHandle));
    }
    LongInt Previous = 0;
    const Integer Error = static_cast<TKernelSemaphore*>(FHandle.get())->Release(Count, Previous);
    if (Error == ErrorInvalidParameter) {
        FLastError = Error;
        throw EOSError("The parameter is incorrect", static_cast<Cardinal>(Error));
    }
    if (Error == ErrorTooManyPosts) {
        FLastError = Error;
        throw EOSError("Too many posts were made to a semaphore", static_cast<Cardinal>(Error));
    }
    FLastError = 0;
    return Previous;
}

// ---- Interlocked operations ----

namespace {

// Two's-complement addition without signed overflow.
Integer WrapAdd(Integer A, Integer B) {
    // Unsigned arithmetic wraps by definition: 2147483647 + 1 gives -2147483648.
    return static_cast<Integer>(static_cast<Cardinal>(A) + static_cast<Cardinal>(B));
}

} // namespace

Integer InterlockedIncrement(Integer& Addend) {
    // The new value is worked out from the old one returned by the atomic step. Reading Addend
    // again could pick up another thread's change.
    return WrapAdd(InterlockedExchangeAdd(Addend, 1), 1);
}

Integer InterlockedDecrement(Integer& Addend) {
    return WrapAdd(InterlockedExchangeAdd(Addend, -1), -1);
}

Integer InterlockedExchange(Integer& Target, Integer Value) {
    return std::atomic_ref<Integer>(Target).exchange(Value);
}

Integer InterlockedCompareExchange(Integer& Destination, Integer Exchange, Integer Comperand) {
    // On a mismatch this writes the value found into the local Comperand; on a match they are
    // equal already. With 7 stored and a Comperand of 5, nothing is stored and 7 is returned.
    std::atomic_ref<Integer>(Destination).compare_exchange_strong(Comperand, Exchange);
    return Comperand; // the value found, whether stored or not
}

Integer InterlockedExchangeAdd(Integer& Addend, Integer Value) {
    return std::atomic_ref<Integer>(Addend).fetch_add(Value);
}
