// Threads and the hand-over of calls from worker threads to the main thread.
//
// One thread, the main thread, runs everything that touches the user
// interface: it is the thread that initialised this layer (static
// initialisation, normally the thread of main()), or the one that called
// InitMainThread. A worker reaches it with Synchronize: the call is queued,
// the worker blocks, the main thread runs the call when it next serves the
// queue, and an exception raised by the call is raised again in the worker,
// same class and message. The main thread serves the queue
//   - in its message loop, which calls CheckSynchronize (the window layer
//     installs a hook with SetWakeMainThread to be woken when a call is
//     queued);
//   - while it waits for a thread in TThread::WaitFor (and so while a
//     thread is being freed), so that waiting for a worker that is itself
//     waiting to hand over a call cannot deadlock.
//
// The rule for blocking the main thread: never wait for a worker by other
// means (a join, an event, a busy loop without CheckSynchronize) while that
// worker may call Synchronize; use WaitFor or serve the queue. When the
// program stops serving (SetSynchronizeServed(false), done also at process
// exit), every pending and every later Synchronize raises EThread in its
// worker instead of hanging; SetSynchronizeTimeout bounds how long a call
// may stay unserved (tests set it, so that a missing CheckSynchronize fails
// the test rather than hanging it).
//
// Creating a thread: C++ builds the derived part of an object after the
// TThread constructor has returned, and Execute is virtual, so the thread
// cannot start from that constructor. A thread created with
// CreateSuspended = false starts in AfterConstruction: create it with
// NewThread<TMyThread>(...), which calls it; or construct the base with
// CreateSuspended = true and call Start() as the last statement of the
// derived constructor. Free a thread with Free() (or FreeAndNil): that stops
// it (Terminate, WaitFor) while the derived part still exists; a bare delete
// stops it only after the derived part is gone, too late for an Execute that
// still uses it.
#pragma once

#include "platform/rtl/Object.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

using TThreadMethod = TMethodPtr<void()>;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The system id of the calling thread (the kernel thread id; never 0).
Cardinal GetCurrentThreadId();

// The main thread's id; set at static initialisation and by InitMainThread.
extern std::atomic<Cardinal> MainThreadID;

// Makes the calling thread the main thread.
void InitMainThread();
bool IsMainThread();

// Called (Sender: the thread, or null) each time a call is queued for the
// main thread, on the queuing thread, so that the main thread's message
// loop can wake up and call CheckSynchronize. Requires: the hook is safe to
// call from any thread and does not block.
void SetWakeMainThread(const TNotifyEvent& Hook);
TNotifyEvent GetWakeMainThread();

// Runs the calls queued for the main thread, in the order queued, waiting
// up to Timeout ms (INFINITE: without limit) for one to arrive when none is
// pending. Returns true when a call ran. Calls queued while it runs wait for
// the next call (a nested message loop inside a call serves them). An
// exception raised by a Queue call is raised here, after that call (or, for
// a call run while the main thread waited in WaitFor, by the next
// CheckSynchronize, before it serves anything); one raised by a Synchronize
// call goes to its worker. Raises EThread on a thread other than the main
// thread.
bool CheckSynchronize(Cardinal Timeout = 0);

// Whether the main thread still serves synchronized calls (initially true).
// Setting false fails every pending Synchronize (its worker gets EThread)
// and drops pending Queue calls; later ones fail at once, until set true.
void SetSynchronizeServed(bool Served);
bool GetSynchronizeServed();

// The longest time (ms; INFINITE, the default, for no limit) a Synchronize
// call may wait before the main thread starts running it; after that the
// call is withdrawn and its worker gets EThread. A call the main thread has
// started always runs to its end.
void SetSynchronizeTimeout(Cardinal Milliseconds);
Cardinal GetSynchronizeTimeout();

class TThread : public TObject {
    K_CLASS(TThread, TObject)
public:
    explicit TThread(bool CreateSuspended);
    ~TThread() override;

    // Starts the thread unless it was created suspended.
    virtual void AfterConstruction();
    // Stops the thread as the destructor would, while the object is whole.
    void BeforeDestruction() override;

    // Starts a thread created suspended (Resume: nothing if it runs already).
    // Start raises EThread when the thread was started before. There is no
    // Suspend: stopping a thread at an arbitrary point is never safe; a
    // thread that must pause waits on an event.
    void Start();
    void Resume();
    bool GetSuspended() const;

    // Asks Execute to end; Execute checks Terminated.
    void Terminate();
    bool GetTerminated() const { return FTerminated.load(); }

    // Waits until the thread has ended (Execute and OnTerminate done) and
    // returns ReturnValue. On the main thread it serves synchronized calls
    // while it waits. A thread created running but not started yet (no
    // AfterConstruction) is started first. Raises EThread when called by the
    // thread itself, for a thread created suspended and never started, and
    // on the main thread from inside a call that this thread is blocked on
    // in Synchronize (that wait could never end).
    // Requires: the thread is not FreeOnTerminate (it may be gone).
    Cardinal WaitFor();

    bool GetFinished() const { return FFinished.load(); }
    // 0 until the thread has started.
    Cardinal GetThreadID() const { return FThreadID.load(); }
    // The thread's native handle; 0 until the thread has started.
    std::uintptr_t GetHandle() const { return FHandle.load(); }

    // Kept for the caller; threads run at the system's default priority.
    TThreadPriority GetPriority() const { return FPriority; }
    void SetPriority(TThreadPriority Value) { FPriority = Value; }

    // Free the object once Execute and OnTerminate are done; read after
    // Execute returns, so Execute may still change it.
    bool GetFreeOnTerminate() const { return FFreeOnTerminate.load(); }
    void SetFreeOnTerminate(bool Value) { FFreeOnTerminate.store(Value); }

    // Runs on the main thread (through Synchronize) after Execute, Sender
    // the thread. Requires: set before the thread starts.
    const TNotifyEvent& GetOnTerminate() const { return FOnTerminate; }
    void SetOnTerminate(const TNotifyEvent& Value) { FOnTerminate = Value; }

    // The exception that escaped Execute (or OnTerminate), kept by the thread
    // instead of ending the process; null if none or not of a TObject class.
    // Read it once the thread has finished (after WaitFor); the object lives
    // as long as the thread object.
    TObject* GetFatalException() const;
    std::exception_ptr GetFatalExceptionPtr() const { return FFatalException; }

    // The TThread running the calling thread, or null (main thread, threads
    // not made by TThread).
    static TThread* GetCurrentThread();

    // Runs Method on the main thread and waits for it; Method's exception is
    // raised again here. On the main thread, runs Method at once. AThread
    // names the caller (informational; may be null).
    static void Synchronize(TThread* AThread, const TThreadMethod& Method);
    // Queues Method for the main thread without waiting; on the main thread,
    // runs it at once. Pending calls queued by AThread are dropped when it
    // is freed.
    static void Queue(TThread* AThread, const TThreadMethod& Method);
    static void RemoveQueuedEvents(TThread* AThread);

protected:
    virtual void Execute() = 0;
    // Fires OnTerminate through Synchronize.
    virtual void DoTerminate();

    bool Terminated() const { return FTerminated.load(); }
    Cardinal GetReturnValue() const { return FReturnValue.load(); }
    void SetReturnValue(Cardinal Value) { FReturnValue.store(Value); }

    void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
    void Queue(const TThreadMethod& Method) { Queue(this, Method); }
    // Synchronize(&TMyThread::Deliver): a method of this thread object.
    template <class C> void Synchronize(void (C::*Method)()) {
        Synchronize(this, TThreadMethod(static_cast<C*>(this), Method));
    }
    template <class C> void Queue(void (C::*Method)()) {
        Queue(this, TThreadMethod(static_cast<C*>(this), Method));
    }

private:
    void ThreadProc();
    void StopAndWait();
    void Join();
    void CallOnTerminate();

    std::thread FThread;
    mutable std::mutex FStartLock; // guards FThread's start and join
    bool FCreateSuspended;
    bool FStarted = false; // guarded by FStartLock
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FFreeOnTerminate{false};
    std::atomic<Cardinal> FReturnValue{0};
    std::atomic<Cardinal> FThreadID{0};
    std::atomic<std::uintptr_t> FHandle{0};
    TThreadPriority FPriority = tpNormal;
    TNotifyEvent FOnTerminate;
    std::exception_ptr FFatalException;
};

// Creates a thread and starts it unless it was created suspended.
template <class T, class... TArgs> T* NewThread(TArgs&&... Args) {
    T* Thread = new T(std::forward<TArgs>(Args)...);
    Thread->AfterConstruction();
    return Thread;
}
