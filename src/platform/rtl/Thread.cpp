#include "platform/rtl/Thread.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SyncObjs.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// One call handed to the main thread.
struct TSyncRequest {
    enum TState { rsPending, rsRunning, rsDone, rsFailed };

    TThreadMethod Method;
    TThread* Owner = nullptr;   // the thread named by the caller (dropped with it)
    TThread* Blocked = nullptr; // the TThread waiting for the call, if any
    bool Synchronous = true;
    TState State = rsPending;
    std::exception_ptr Error;
};

// The queue of calls for the main thread. Its lock also guards the ends of
// threads (TThread::FFinished is set under it), so that one wait on the main
// thread sees both a queued call and a finished thread.
struct TSyncQueue {
    std::mutex Lock;
    std::condition_variable MainWake; // the main thread: a call queued or a thread ended
    std::condition_variable Changed;  // other waiters: a call done, failed or withdrawn, a thread ended
    std::deque<std::shared_ptr<TSyncRequest>> Pending;
    // Exceptions of Queue calls run inside WaitFor, raised by the next
    // CheckSynchronize.
    std::deque<std::exception_ptr> Deferred;
    // The calls the main thread is running now, innermost last (calls nest
    // through loops inside calls).
    std::vector<TSyncRequest*> Running;
    bool Served = true;
    Cardinal Timeout = INFINITE;
    TNotifyEvent Wake;
};

// Set under the queue's lock when a call or an exception to raise is queued,
// cleared there when none is left: the main thread asks after every message,
// and most times there is nothing, so it need not take the lock to find out.
std::atomic<bool> CallsWaiting{false};

// Never destroyed: workers left running at exit still reach it.
TSyncQueue& SyncQueue() {
    static TSyncQueue* Calls = new TSyncQueue;
    return *Calls;
}

// A setting of the queue, read or written under its lock.
template <class T> T ReadSetting(T TSyncQueue::*Setting) {
    TSyncQueue& Calls = SyncQueue();
    std::lock_guard Guard(Calls.Lock);
    return Calls.*Setting;
}
template <class T> void WriteSetting(T TSyncQueue::*Setting, const T& Value) {
    TSyncQueue& Calls = SyncQueue();
    std::lock_guard Guard(Calls.Lock);
    Calls.*Setting = Value;
}

thread_local TThread* CurrentThread = nullptr;

const char* const SNotServed = "The main thread no longer serves synchronized calls";
const char* const SNotServedInTime = "A synchronized call was not served within %d ms";
const char* const SCheckSynchronizeNotMain =
    "CheckSynchronize called from thread $%x, which is NOT the main thread";
const char* const SWaitForSelf = "A thread cannot wait for itself";
const char* const SWaitForUnstarted = "Cannot wait for a thread that has not been started";
const char* const SWaitForSynchronizing = "Cannot wait for a thread from inside a call it is synchronizing";
const char* const SStartTwice = "Cannot call Start on a running or finished thread";

// Pushes a call and wakes the main thread. Raises EThread when not served.
void PushRequest(const std::shared_ptr<TSyncRequest>& Request, TThread* Sender) {
    TSyncQueue& Calls = SyncQueue();
    TNotifyEvent Wake;
    {
        std::lock_guard Guard(Calls.Lock);
        if (!Calls.Served) throw EThread(SNotServed);
        Calls.Pending.push_back(Request);
        CallsWaiting.store(true, std::memory_order_release);
        Wake = Calls.Wake;
        Calls.MainWake.notify_all();
    }
    if (!Wake) return;
    // The main thread also finds the call on its next pass without the hook,
    // so a failing hook must not lose the call.
    try {
        Wake(Sender);
    } catch (...) {
        // The call is queued already: the main thread's next pass serves it.
    }
}

// At exit nobody serves the queue any more: workers still running must not
// wait for it.
struct TExitGuard {
    ~TExitGuard() { SetSynchronizeServed(false); }
} ExitGuard;

} // namespace

Cardinal GetCurrentThreadId() {
    thread_local const Cardinal Id = static_cast<Cardinal>(gettid());
    return Id;
}

std::atomic<Cardinal> MainThreadID{GetCurrentThreadId()};

void InitMainThread() {
    MainThreadID.store(GetCurrentThreadId());
}

bool IsMainThread() {
    return GetCurrentThreadId() == MainThreadID.load();
}

void SetWakeMainThread(const TNotifyEvent& Hook) {
    WriteSetting(&TSyncQueue::Wake, Hook);
}

TNotifyEvent GetWakeMainThread() {
    return ReadSetting(&TSyncQueue::Wake);
}

namespace {

// Serves the calls pending now (see CheckSynchronize). With RaiseQueued
// false, an exception of a Queue call is kept for the next CheckSynchronize
// instead of being raised: WaitFor must not stop waiting half-way.
bool ServeCalls(Cardinal Timeout, bool RaiseQueued) {
    if (Timeout == 0 && !CallsWaiting.load(std::memory_order_acquire)) return false;
    TSyncQueue& Calls = SyncQueue();
    std::unique_lock Guard(Calls.Lock);
    if (Calls.Pending.empty() && Calls.Deferred.empty()) CallsWaiting.store(false, std::memory_order_relaxed);
    if (RaiseQueued && !Calls.Deferred.empty()) {
        std::exception_ptr Error = Calls.Deferred.front();
        Calls.Deferred.pop_front();
        Guard.unlock();
        std::rethrow_exception(Error);
    }
    if (Calls.Pending.empty() && Timeout != 0) {
        auto Arrived = [&Calls] { return !Calls.Pending.empty(); };
        if (Timeout == INFINITE)
            Calls.MainWake.wait(Guard, Arrived);
        else
            Calls.MainWake.wait_for(Guard, std::chrono::milliseconds(Timeout), Arrived);
    }
    // Only the calls present now: a worker that keeps queuing cannot hold the
    // main thread here. One at a time, so that a nested loop inside a call
    // serves the others.
    bool Ran = false;
    for (size_t Count = Calls.Pending.size(); Count > 0 && !Calls.Pending.empty(); --Count) {
        std::shared_ptr<TSyncRequest> Request = Calls.Pending.front();
        Calls.Pending.pop_front();
        Request->State = TSyncRequest::rsRunning;
        Calls.Running.push_back(Request.get());
        Guard.unlock();
        try {
            Request->Method();
        } catch (...) {
            Request->Error = std::current_exception();
        }
        Guard.lock();
        std::erase(Calls.Running, Request.get());
        Request->State = TSyncRequest::rsDone;
        Calls.Changed.notify_all();
        Ran = true;
        if (!Request->Synchronous && Request->Error) {
            if (!RaiseQueued) {
                Calls.Deferred.push_back(Request->Error);
                CallsWaiting.store(true, std::memory_order_release);
                continue;
            }
            Guard.unlock();
            std::rethrow_exception(Request->Error);
        }
    }
    return Ran;
}

} // namespace

bool CheckSynchronize(Cardinal Timeout) {
    if (!IsMainThread()) throw EThread(SCheckSynchronizeNotMain, {GetCurrentThreadId()});
    return ServeCalls(Timeout, true);
}

void SetSynchronizeServed(bool Served) {
    TSyncQueue& Calls = SyncQueue();
    std::lock_guard Guard(Calls.Lock);
    Calls.Served = Served;
    if (Served) return;
    for (auto& Request : Calls.Pending)
        Request->State = TSyncRequest::rsFailed;
    Calls.Pending.clear();
    Calls.Changed.notify_all();
}

bool GetSynchronizeServed() {
    return ReadSetting(&TSyncQueue::Served);
}

void SetSynchronizeTimeout(Cardinal Milliseconds) {
    WriteSetting(&TSyncQueue::Timeout, Milliseconds);
}

Cardinal GetSynchronizeTimeout() {
    return ReadSetting(&TSyncQueue::Timeout);
}

// ---- TThread ----

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {}

TThread::~TThread() {
    StopAndWait();
    RemoveQueuedEvents(this);
}

void TThread::AfterConstruction() {
    if (!FCreateSuspended) Start();
}

void TThread::BeforeDestruction() {
    StopAndWait();
    inherited::BeforeDestruction();
}

void TThread::Start() {
    std::unique_lock Guard(FStartLock);
    if (FStarted) throw EThread(SStartTwice);
    // The new thread publishes its id, then holds until FThread is set: with
    // FreeOnTerminate it detaches FThread itself and may free the object as
    // soon as it is let go, so this is the last touch of the object here.
    struct TGate {
        std::mutex Lock;
        std::condition_variable Changed;
        bool Ready = false;
        bool Go = false;
    };
    auto Gate = std::make_shared<TGate>();
    FThread = std::thread([this, Gate] {
        CurrentThread = this;
        FThreadID.store(GetCurrentThreadId());
        {
            std::unique_lock Hold(Gate->Lock);
            Gate->Ready = true;
            Gate->Changed.notify_all();
            Gate->Changed.wait(Hold, [&Gate] { return Gate->Go; });
        }
        ThreadProc();
    });
    FStarted = true;
    FHandle.store(static_cast<std::uintptr_t>(FThread.native_handle()));
    Guard.unlock();
    std::unique_lock Hold(Gate->Lock);
    Gate->Changed.wait(Hold, [&Gate] { return Gate->Ready; });
    Gate->Go = true;
    Gate->Changed.notify_all();
}

void TThread::Resume() {
    {
        std::lock_guard Guard(FStartLock);
        if (FStarted) return;
    }
    Start();
}

bool TThread::GetSuspended() const {
    std::lock_guard Guard(FStartLock);
    return !FStarted;
}

void TThread::Terminate() {
    FTerminated.store(true);
}

Cardinal TThread::WaitFor() {
    if (CurrentThread == this) throw EThread(SWaitForSelf);
    bool Started;
    {
        std::lock_guard Guard(FStartLock);
        Started = FStarted;
    }
    if (!Started) {
        // Created running but never handed to AfterConstruction: start it now
        // rather than wait for ever.
        if (FCreateSuspended) throw EThread(SWaitForUnstarted);
        Resume();
    }
    TSyncQueue& Calls = SyncQueue();
    if (IsMainThread()) {
        std::unique_lock Guard(Calls.Lock);
        while (!FFinished.load()) {
            // A call of this thread running on the main thread lies below
            // this wait on the stack: the thread cannot end before it returns.
            if (std::any_of(Calls.Running.begin(), Calls.Running.end(),
                            [this](TSyncRequest* R) { return R->Synchronous && R->Blocked == this; }))
                throw EThread(SWaitForSynchronizing);
            if (!Calls.Pending.empty()) {
                Guard.unlock();
                ServeCalls(0, false);
                Guard.lock();
                continue;
            }
            Calls.MainWake.wait(Guard);
        }
    } else {
        std::unique_lock Guard(Calls.Lock);
        Calls.Changed.wait(Guard, [this] { return FFinished.load(); });
    }
    Join();
    return FReturnValue.load();
}

void TThread::Join() {
    // Joined outside the lock: the ending thread may still need it.
    std::thread Ended;
    {
        std::lock_guard Guard(FStartLock);
        Ended = std::move(FThread);
    }
    if (Ended.joinable()) Ended.join();
}

void TThread::StopAndWait() {
    if (CurrentThread == this) {
        // Freed by its own thread (FreeOnTerminate): nobody joins it.
        std::lock_guard Guard(FStartLock);
        if (FThread.joinable()) FThread.detach();
        return;
    }
    Terminate();
    bool Started;
    {
        std::lock_guard Guard(FStartLock);
        Started = FStarted;
    }
    if (!Started) {
        // A thread freed before it ran still starts, skips Execute (it is
        // terminated) and fires OnTerminate, so its owner hears of its end.
        try {
            Start();
        } catch (const std::system_error&) {
            return; // no thread could be made: nothing to wait for
        }
    }
    WaitFor();
}

void TThread::ThreadProc() {
    try {
        if (!Terminated()) Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    const bool FreeThread = FFreeOnTerminate.load();
    try {
        DoTerminate();
    } catch (...) {
        if (!FFatalException) FFatalException = std::current_exception();
    }
    {
        TSyncQueue& Calls = SyncQueue();
        std::lock_guard Guard(Calls.Lock);
        FFinished.store(true);
        Calls.MainWake.notify_all();
        Calls.Changed.notify_all();
    }
    // Unless it frees itself, a waiter may free the object from here on.
    if (FreeThread) Free();
}

void TThread::DoTerminate() {
    if (FOnTerminate) Synchronize(this, TThreadMethod(this, &TThread::CallOnTerminate));
}

void TThread::CallOnTerminate() {
    if (FOnTerminate) FOnTerminate(this);
}

TObject* TThread::GetFatalException() const {
    if (!FFatalException) return nullptr;
    // Rethrowing hands back the kept object itself, not a copy.
    try {
        std::rethrow_exception(FFatalException);
    } catch (TObject& E) {
        return &E;
    } catch (...) {
        return nullptr;
    }
}

TThread* TThread::GetCurrentThread() {
    return CurrentThread;
}

namespace {

// Hands Method to the main thread for AThread (null: the calling thread):
// the request queued, or null when there is nothing to wait for (an empty
// Method, or one run at once because this is the main thread).
std::shared_ptr<TSyncRequest> PostCall(TThread* AThread, const TThreadMethod& Method, bool Synchronous) {
    if (!Method) return nullptr;
    if (IsMainThread()) {
        Method();
        return nullptr;
    }
    auto Request = std::make_shared<TSyncRequest>();
    Request->Method = Method;
    if (Synchronous) Request->Blocked = CurrentThread;
    Request->Owner = AThread ? AThread : CurrentThread;
    Request->Synchronous = Synchronous;
    PushRequest(Request, Request->Owner);
    return Request;
}

} // namespace

void TThread::Synchronize(TThread* AThread, const TThreadMethod& Method) {
    auto Request = PostCall(AThread, Method, true);
    if (!Request) return;

    TSyncQueue& Calls = SyncQueue();
    std::unique_lock Guard(Calls.Lock);
    const Cardinal Timeout = Calls.Timeout;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Timeout);
    for (;;) {
        switch (Request->State) {
        case TSyncRequest::rsDone: {
            Guard.unlock();
            if (Request->Error) std::rethrow_exception(Request->Error);
            return;
        }
        case TSyncRequest::rsFailed:
            throw EThread(SNotServed);
        case TSyncRequest::rsRunning:
            Calls.Changed.wait(Guard);
            break;
        case TSyncRequest::rsPending:
            if (Timeout == INFINITE) {
                Calls.Changed.wait(Guard);
            } else if (Calls.Changed.wait_until(Guard, Deadline) == std::cv_status::timeout &&
                       Request->State == TSyncRequest::rsPending) {
                std::erase(Calls.Pending, Request);
                throw EThread(SNotServedInTime, {Timeout});
            }
            break;
        }
    }
}

void TThread::Queue(TThread* AThread, const TThreadMethod& Method) {
    PostCall(AThread, Method, false);
}

void TThread::RemoveQueuedEvents(TThread* AThread) {
    TSyncQueue& Calls = SyncQueue();
    std::lock_guard Guard(Calls.Lock);
    std::erase_if(Calls.Pending, [AThread](const std::shared_ptr<TSyncRequest>& Request) {
        return !Request->Synchronous && Request->Owner == AThread;
    });
}
