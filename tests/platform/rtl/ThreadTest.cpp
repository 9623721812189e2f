/*
 * Exercises TThread: starting, ending, freeing, exceptions, and handing calls from workers to the
 * main thread. Synchronize queues a call and blocks the worker until it has run or failed, while
 * Queue lets the worker go on. The main thread, here the one running the tests, serves pending
 * calls in CheckSynchronize and while it is inside WaitFor or Free. A test that blocks it in
 * another way must know that no worker needs serving just then. The fixture resets the
 * process-wide settings after each test, and the thread objects are raw pointers that end with
 * Free or free themselves.
 */
#include "platform/rtl/Thread.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SyncObjs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// A thread whose Execute is a callable; the protected parts are opened up.
class TTestThread : public TThread {
    K_CLASS(TTestThread, TThread)
public:
    using TBody = std::function<void(TTestThread&)>;
    TTestThread(bool CreateSuspended, TBody ABody) : TThread(CreateSuspended), Body(std::move(ABody)) {}

    using TThread::Queue;
    using TThread::SetReturnValue;
    using TThread::Synchronize;
    using TThread::Terminated;

protected:
    void Execute() override {
        // The body may be null, as in PriorityIsKept. Calling an empty std::function would throw.
        if (Body) Body(*this);
    }

private:
    TBody Body;
};

// The thread is already started when this returns. Plain new with false leaves it suspended until
// AfterConstruction or WaitFor, so tests that must set a handler first create it suspended
// instead.
TTestThread* Spawn(TTestThread::TBody Body) {
    return NewThread<TTestThread>(false, std::move(Body));
}

// Keeps a test that forgets to serve the queue from hanging: its worker gets
// EThread instead.
class ThreadTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests compare against MainThreadID and call CheckSynchronize, which raises on any
        // other thread.
        ASSERT_TRUE(IsMainThread());
        SetSynchronizeTimeout(60000);
    }
    void TearDown() override {
        // These settings belong to the process, not to a thread, so a value left behind would
        // reach the next test.
        SetSynchronizeTimeout(INFINITE);
        SetSynchronizeServed(true);
        SetWakeMainThread(nullptr);
        // Runs what is still queued until a look finds nothing. A leftover call would otherwise
        // run during a later test, when the locals it captured are gone.
        while (CheckSynchronize(0)) {
        }
    }
};

TEST_F(ThreadTest, SynchronizeRunsOnTheMainThreadWhileItWaitsInWaitFor) {
    // Needs no lock: only the main thread appends to it, and it is read after WaitFor.
    std::vector<Cardinal> RanOn;
    Cardinal Worker = 0;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        Worker = GetCurrentThreadId();
        for (int I = 0; I < 3; ++I)
            Self.Synchronize([&] { RanOn.push_back(GetCurrentThreadId()); });
        Self.SetReturnValue(77);
    });
    // WaitFor serves the three calls while it waits. If it only blocked, the worker would stay in
    // its first Synchronize and neither thread could go on.
    EXPECT_EQ(Thread->WaitFor(), 77u);
    EXPECT_TRUE(Thread->GetFinished());
    ASSERT_EQ(RanOn.size(), 3u);
    for (Cardinal Id : RanOn)
        EXPECT_EQ(Id, MainThreadID.load());
    EXPECT_NE(Worker, MainThreadID.load());
    // The ID can still be read after the thread has ended, until the object is freed.
    EXPECT_EQ(Thread->GetThreadID(), Worker);
    EXPECT_EQ(Thread->GetFatalException(), nullptr);
    Thread->Free();
}

TEST_F(ThreadTest, SynchronizedExceptionReachesTheWorkerWithItsClassAndMessage) {
    struct TCase {
        const char* Name;
        std::function<void()> Raise;
        AnsiString ClassName;
        AnsiString Message;
    };
    const std::vector<TCase> Cases = {
        {"convert error",
         [] { throw EConvertError("'%s' is not a valid integer value", {AnsiString("x1")}); },
         "EConvertError", "'x1' is not a valid integer value"},
        {"silent abort", [] { Abort(); }, "EAbort", "Operation aborted"},
        {"in-out error with its code", [] { throw EInOutError("I/O error 31", 31); }, "EInOutError",
         "I/O error 31"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        AnsiString CaughtClass, CaughtMessage;
        // Only the EInOutError row should change this, so -1 marks that no error code was seen.
        Integer Code = -1;
        TTestThread* Thread = Spawn([&](TTestThread& Self) {
            try {
                // Raise throws on the main thread, inside the WaitFor below. The exception is
                // carried back and comes out of this Synchronize on the worker.
                Self.Synchronize([&] { C.Raise(); });
            } catch (Exception& E) {
                CaughtClass = E.ClassName();
                CaughtMessage = E.GetMessage();
                // The cast succeeds only if the exception arrived with its real class. A copy made
                // as plain Exception would leave Code at -1.
                if (auto* Io = dynamic_cast<EInOutError*>(&E)) Code = Io->ErrorCode;
            }
        });
        Thread->WaitFor();
        EXPECT_EQ(CaughtClass, C.ClassName);
        EXPECT_EQ(CaughtMessage, C.Message);
        if (C.ClassName == "EInOutError") {
            EXPECT_EQ(Code, 31) << "not sliced to Exception";
        }
        // The body caught the exception, so nothing escaped from Execute to be kept.
        EXPECT_EQ(Thread->GetFatalException(), nullptr);
        Thread->Free();
    }
}

TEST_F(ThreadTest, UncaughtSynchronizedExceptionEndsTheThreadAndIsKept) {
    bool AfterSynchronize = false;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        // The exception crosses twice: it is thrown on the main thread, raised again here on the
        // worker, and then leaves Execute, where the thread object keeps it.
        Self.Synchronize([] { throw EConvertError("bad reply"); });
        AfterSynchronize = true;
    });
    // The stored exception is not raised again by the wait. A caller has to ask for it with
    // GetFatalException.
    EXPECT_NO_THROW(Thread->WaitFor());
    EXPECT_FALSE(AfterSynchronize);
    TObject* Fatal = Thread->GetFatalException();
    ASSERT_NE(Fatal, nullptr);
    EXPECT_EQ(Fatal->ClassName(), "EConvertError");
    EXPECT_EQ(As<Exception>(Fatal)->GetMessage(), "bad reply");
    EXPECT_TRUE(Thread->GetFatalExceptionPtr() != nullptr);
    Thread->Free();
}

TEST_F(ThreadTest, ExceptionEscapingExecuteIsKeptNotPropagated) {
    struct TCase {
        const char* Name;
        std::function<void()> Raise;
        // Tells whether the exception is also available as a TObject. A foreign one gives nullptr
        // from GetFatalException and can be reached only through GetFatalExceptionPtr.
        bool IsObject;
    };
    const std::vector<TCase> Cases = {
        {"run-time error", [] { throw EInvalidOperation("stop"); }, true},
        {"foreign exception", [] { throw std::runtime_error("foreign"); }, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTestThread* Thread = Spawn([&](TTestThread&) { C.Raise(); });
        Thread->WaitFor();
        ASSERT_TRUE(Thread->GetFatalExceptionPtr() != nullptr);
        if (C.IsObject) {
            ASSERT_NE(Thread->GetFatalException(), nullptr);
            EXPECT_TRUE(Is<EInvalidOperation>(Thread->GetFatalException()));
        } else {
            EXPECT_EQ(Thread->GetFatalException(), nullptr);
            EXPECT_THROW(std::rethrow_exception(Thread->GetFatalExceptionPtr()), std::runtime_error);
        }
        Thread->Free();
    }
}

TEST_F(ThreadTest, OnTerminateExceptionIsKeptUnlessExecuteFailedFirst) {
    struct TCase {
        const char* Name;
        bool ExecuteRaises;
        AnsiString Kept;
    };
    for (const TCase& C : {TCase{"only OnTerminate raises", false, "EListError"},
                           TCase{"both raise", true, "EConvertError"}}) {
        SCOPED_TRACE(C.Name);
        // Created suspended so that the handler is in place before Execute can end. With Spawn the
        // thread might finish first.
        TTestThread* Thread = new TTestThread(true, [&](TTestThread&) {
            if (C.ExecuteRaises) throw EConvertError("execute");
        });
        Thread->SetOnTerminate([](TObject*) { throw EListError("terminate"); });
        Thread->Start();
        EXPECT_NO_THROW(Thread->WaitFor());
        ASSERT_NE(Thread->GetFatalException(), nullptr);
        // The first failure wins: when both raise, the EConvertError from Execute stays and the
        // later EListError does not replace it.
        EXPECT_EQ(Thread->GetFatalException()->ClassName(), C.Kept);
        Thread->Free();
    }
}

TEST_F(ThreadTest, InitMainThreadMovesTheMainThread) {
    const Cardinal Main = MainThreadID.load();
    bool MainThere = false;
    std::thread Other([&] {
        // The role moves to whichever thread makes this call, and it stays there after that thread
        // has ended. That is why this thread is refused until it takes the role back.
        InitMainThread();
        MainThere = IsMainThread();
    });
    Other.join();
    EXPECT_TRUE(MainThere);
    EXPECT_FALSE(IsMainThread());
    EXPECT_THROW(CheckSynchronize(0), EThread);
    // Needed for the tests that follow as well: SetUp asserts that it runs on the main thread.
    InitMainThread();
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(MainThreadID.load(), Main);
}

TEST_F(ThreadTest, OnTerminateRunsOnTheMainThreadAfterExecute) {
    bool ExecuteDone = false;
    bool DoneBeforeTerminate = false;
    Cardinal RanOn = 0;
    TObject* Sender = nullptr;
    TTestThread* Thread = new TTestThread(true, [&](TTestThread&) { ExecuteDone = true; });
    Thread->SetOnTerminate([&](TObject* S) {
        RanOn = GetCurrentThreadId();
        Sender = S;
        // Copies the flag at the moment the handler runs. Checking ExecuteDone after WaitFor would
        // say nothing about the order.
        DoneBeforeTerminate = ExecuteDone;
    });
    Thread->Start();
    Thread->WaitFor();
    EXPECT_EQ(RanOn, MainThreadID.load());
    EXPECT_EQ(Sender, Thread);
    EXPECT_TRUE(DoneBeforeTerminate);
    Thread->Free();
}

// Signals an event as it is destroyed.
class TFreedThread : public TThread {
    K_CLASS(TFreedThread, TThread)
public:
    // Created suspended, so a test can still attach a handler or change the flag. Once started,
    // the object may be gone at any moment.
    TFreedThread(TEvent* AFreed, Cardinal* AFreedOn) : TThread(true), Freed(AFreed), FreedOn(AFreedOn) {
        SetFreeOnTerminate(true);
    }
    ~TFreedThread() override {
        *FreedOn = GetCurrentThreadId();
        // Signalled after FreedOn is written, because the test reads FreedOn as soon as it sees
        // the signal.
        Freed->SetEvent();
    }

protected:
    void Execute() override {}

private:
    // Both pointers refer to locals of the test, which therefore has to wait for the signal before
    // it returns.
    TEvent* Freed;
    Cardinal* FreedOn;
};

TEST_F(ThreadTest, FreeOnTerminateFreesTheThreadOnItsOwnThread) {
    TSimpleEvent Freed;
    Cardinal FreedOn = 0;
    bool Terminated = false;
    TFreedThread* Thread = new TFreedThread(&Freed, &FreedOn);
    // This handler has to run on the main thread before the thread can free itself. A plain
    // infinite wait on Freed would block both sides, hence the loop that serves calls between
    // looks.
    Thread->SetOnTerminate([&](TObject*) { Terminated = true; });
    Thread->Start();
    Thread = nullptr; // it is its own from here on
    // Serve the OnTerminate hand-over until the thread has freed itself.
    while (Freed.WaitFor(0) != wrSignaled)
        CheckSynchronize(10);
    EXPECT_TRUE(Terminated);
    EXPECT_NE(FreedOn, 0u);
    // The destructor ran on the worker itself, not on the thread that served its handler.
    EXPECT_NE(FreedOn, MainThreadID.load());
}

TEST_F(ThreadTest, FreeOnTerminateMayBeSetByExecute) {
    TSimpleEvent Freed;
    Cardinal FreedOn = 0;
    class TLate : public TFreedThread {
    public:
        using TFreedThread::TFreedThread;

    protected:
        // The flag takes effect although it is set only while Execute runs, so it is evaluated
        // after Execute has returned.
        void Execute() override { SetFreeOnTerminate(true); }
    };
    TLate* Thread = new TLate(&Freed, &FreedOn);
    // Undoes what the base constructor set, so that only the assignment inside Execute can cause
    // the freeing.
    Thread->SetFreeOnTerminate(false);
    Thread->Start();
    // No OnTerminate handler is attached and Execute hands nothing over, so the main thread may
    // block here without serving.
    EXPECT_EQ(Freed.WaitFor(INFINITE), wrSignaled);
}

TEST_F(ThreadTest, FreeingARunningThreadTerminatesItAndWaits) {
    std::atomic<int> Delivered{0};
    bool SawTerminated = false;
    // The read-thread pattern: hand data over again and again until told to stop.
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        while (!Self.Terminated())
            Self.Synchronize([&] { ++Delivered; });
        SawTerminated = true;
    });
    // An infinite wait is fine here, as the worker keeps handing over calls until it is told to
    // stop.
    while (Delivered.load() < 5)
        CheckSynchronize(INFINITE);
    Thread->Free(); // terminates, and serves the hand-over it may be blocked in
    EXPECT_TRUE(SawTerminated);
    // Not an exact number, since further deliveries may be served before Free has ended the
    // thread.
    EXPECT_GE(Delivered.load(), 5);
}

// The shape of a device read thread: deliver through a method of its own,
// created suspended and started at the end of its constructor.
class TReader : public TThread {
    K_CLASS(TReader, TThread)
public:
    // Start comes last because Execute may run at once and uses Reports and Next, which are both
    // initialised by then.
    explicit TReader(std::vector<int>* AReports) : TThread(true), Reports(AReports) { Start(); }

protected:
    void Execute() override {
        while (!Terminated()) {
            ++Next;
            // Deliver runs on the main thread while this thread is blocked here. That is why Next
            // can be written on one thread and read on the other without a lock.
            Synchronize(&TReader::Deliver);
        }
    }

private:
    void Deliver() { Reports->push_back(Next); }

    std::vector<int>* Reports;
    int Next = 0;
};

TEST_F(ThreadTest, ReaderDeliversThroughItsOwnMethodUntilFreed) {
    std::vector<int> Reports; // touched only on the main thread
    TReader* Reader = new TReader(&Reports);
    // The size can be read without a lock because Deliver runs on this same thread, inside
    // CheckSynchronize.
    while (Reports.size() < 10)
        CheckSynchronize(INFINITE);
    Reader->Free();
    ASSERT_GE(Reports.size(), 10u);
    // Next rises once per delivery, so the reports must read 1, 2, 3 and so on. A lost, repeated
    // or reordered call would break the match, including one served during Free.
    for (size_t I = 0; I < Reports.size(); ++I)
        EXPECT_EQ(Reports[I], static_cast<int>(I) + 1);
}

TEST_F(ThreadTest, SuspendedThreadRunsOnlyWhenStarted) {
    std::atomic<bool> Ran{false};
    TTestThread* Thread = NewThread<TTestThread>(true, [&](TTestThread&) { Ran = true; });
    EXPECT_TRUE(Thread->GetSuspended());
    EXPECT_EQ(Thread->GetThreadID(), 0u);
    // Nothing would ever end a thread that was created suspended and not started, so the wait
    // raises instead of hanging.
    EXPECT_THROW(Thread->WaitFor(), EThread);
    EXPECT_FALSE(Ran.load());
    // The first Resume starts the thread and gives it an ID and a handle.
    Thread->Resume();
    EXPECT_FALSE(Thread->GetSuspended());
    EXPECT_NE(Thread->GetThreadID(), 0u);
    EXPECT_NE(Thread->GetHandle(), 0u);
    Thread->WaitFor();
    EXPECT_TRUE(Ran.load());
    // Start refuses a second use, while Resume on the finished thread is simply ignored.
    EXPECT_THROW(Thread->Start(), EThread);
    Thread->Resume(); // nothing
    Thread->Free();
}

TEST_F(ThreadTest, FreeingANeverStartedThreadSkipsExecuteButFiresOnTerminate) {
    bool Ran = false;
    bool Terminated = false;
    TTestThread* Thread = new TTestThread(true, [&](TTestThread&) { Ran = true; });
    Thread->SetOnTerminate([&](TObject*) { Terminated = true; });
    // Free still goes through the termination step for a thread that never ran, so cleanup placed
    // in OnTerminate is not skipped.
    Thread->Free();
    EXPECT_FALSE(Ran);
    EXPECT_TRUE(Terminated);
}

TEST_F(ThreadTest, CreatedRunningStartsInAfterConstructionOrAtTheLatestInWaitFor) {
    std::atomic<int> Runs{0};
    TTestThread* Thread = new TTestThread(false, [&](TTestThread&) { ++Runs; });
    // A start from within the base constructor could run Execute before Body exists, since Body is
    // initialised only after the base class.
    EXPECT_TRUE(Thread->GetSuspended()) << "not started from inside the constructor";
    Thread->AfterConstruction();
    Thread->WaitFor();
    // One run only: the WaitFor after AfterConstruction does not start the thread a second time.
    EXPECT_EQ(Runs.load(), 1);
    Thread->Free();

    // A thread created running but never handed to AfterConstruction is
    // started by WaitFor rather than waited for in vain.
    Thread = new TTestThread(false, [&](TTestThread&) { ++Runs; });
    Thread->WaitFor();
    EXPECT_EQ(Runs.load(), 2);
    Thread->Free();
}

TEST_F(ThreadTest, TerminateIsSeenByExecute) {
    TSimpleEvent Started;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        Started.SetEvent();
        while (!Self.Terminated())
            std::this_thread::yield();
        Self.SetReturnValue(5);
    });
    // Makes sure that Execute is already running, so Terminate is tested on a live loop. Blocking
    // is possible because the body hands no calls over.
    Started.WaitFor(INFINITE);
    EXPECT_FALSE(Thread->GetTerminated());
    // Only raises a flag. The thread ends because its loop checks Terminated, and it can still set
    // a return value on the way out.
    Thread->Terminate();
    EXPECT_TRUE(Thread->GetTerminated());
    EXPECT_EQ(Thread->WaitFor(), 5u);
    Thread->Free();
}

TEST_F(ThreadTest, SynchronizeOnTheMainThreadRunsAtOnce) {
    int Calls = 0;
    // The nullptr stands where a thread object would go. On the main thread the call runs
    // directly, since queueing it and waiting would block the only thread that could serve it.
    TThread::Synchronize(nullptr, [&] { ++Calls; });
    EXPECT_EQ(Calls, 1);
    // With no worker to carry it back to, the exception simply reaches the caller.
    EXPECT_THROW(TThread::Synchronize(nullptr, [] { throw EConvertError("direct"); }), EConvertError);
    TThread::Queue(nullptr, [&] { ++Calls; });
    EXPECT_EQ(Calls, 2);
    // Queue also ran its call at once, so nothing is pending.
    EXPECT_FALSE(CheckSynchronize(0));
    TThread::Synchronize(nullptr, TThreadMethod()); // unassigned: nothing
}

TEST_F(ThreadTest, CheckSynchronizeRefusesOtherThreads) {
    bool Raised = false;
    AnsiString Message;
    std::thread Other([&] {
        try {
            CheckSynchronize(0);
        } catch (EThread& E) {
            Raised = true;
            Message = E.GetMessage();
        }
    });
    Other.join();
    EXPECT_TRUE(Raised);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The text after it is left open.
    EXPECT_EQ(Message.rfind("CheckSynchronize called from thread ", 0), 0u) << Message;
}

TEST_F(ThreadTest, PlainThreadsSynchronizeToo) {
    std::atomic<bool> Done{false};
    Cardinal RanOn = 0;
    // A std::thread has no TThread object, so it passes nullptr and is served like any other
    // worker.
    std::thread Worker([&] {
        TThread::Synchronize(nullptr, [&] { RanOn = GetCurrentThreadId(); });
        Done = true;
    });
    // The timeout has to be finite. Done is set after the last call has been served, and no
    // further call comes to end an infinite wait.
    while (!Done.load())
        CheckSynchronize(100);
    Worker.join();
    EXPECT_EQ(RanOn, MainThreadID.load());
}

TEST_F(ThreadTest, QueuedCallsRunInOrderAndAreDroppedWithTheirThread) {
    std::vector<int> Order;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        for (int I = 1; I <= 3; ++I)
            Self.Queue([&Order, I] { Order.push_back(I); });
    });
    // The thread may end before WaitFor serves its calls; they stay queued.
    Thread->WaitFor();
    // WaitFor may have served all, some or none of the calls; this runs the rest before the order
    // is checked.
    while (CheckSynchronize(0)) {
    }
    EXPECT_EQ(Order, (std::vector<int>{1, 2, 3}));
    Thread->Free();

    bool Ran = false;
    Thread = new TTestThread(true, [&](TTestThread& Self) { Self.Queue([&] { Ran = true; }); });
    TSimpleEvent Ended;
    Thread->Start();
    // Wait for the end without serving: the queued call is still pending.
    std::thread Watcher([&] {
        // Called on a thread that is not the main one, so it waits for the end without running the
        // queued call.
        Thread->WaitFor();
        Ended.SetEvent();
    });
    Ended.WaitFor(INFINITE);
    Watcher.join();
    // Freeing the thread drops the call it still had in the queue. The following look therefore
    // finds nothing and Ran stays false.
    Thread->Free();
    EXPECT_FALSE(CheckSynchronize(0));
    EXPECT_FALSE(Ran);
}

TEST_F(ThreadTest, QueuedCallExceptionIsRaisedOnTheMainThread) {
    TTestThread* Thread = Spawn([](TTestThread& Self) { Self.Queue([] { throw EListError("queued"); }); });
    // Whether the call runs in here or is still queued afterwards depends on timing. In both cases
    // its exception has to come out of a later CheckSynchronize.
    Thread->WaitFor();
    EXPECT_THROW(
        {
            while (CheckSynchronize(0)) {
            }
        },
        EListError);
    Thread->Free();
}

// The next CheckSynchronize calls raise the queued calls' EListErrors with
// these messages, one each, in order; then there is none left.
void ExpectQueuedErrorsRaised(const std::vector<const char*>& Messages) {
    for (const char* Message : Messages) {
        SCOPED_TRACE(Message);
        try {
            CheckSynchronize(0);
            // Reached only when the look returned without raising. ADD_FAILURE records that and
            // lets the remaining messages be checked.
            ADD_FAILURE() << "the queued call's exception was lost";
        } catch (EListError& E) {
            EXPECT_EQ(E.GetMessage(), Message);
        }
    }
    // A further look must be quiet, which rules out an exception that is raised twice.
    EXPECT_FALSE(CheckSynchronize(0));
}

// The next CheckSynchronize raises the queued call's EListError "queued",
// and only that one.
void ExpectQueuedErrorRaisedOnce() {
    ExpectQueuedErrorsRaised({"queued"});
}

TEST_F(ThreadTest, QueuedCallExceptionInsideWaitForWaitsForTheMessageLoop) {
    bool SynchronizedRan = false;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        Self.Queue([] { throw EListError("queued"); });
        // Served after the queued call, so WaitFor runs both.
        Self.Synchronize([&] { SynchronizedRan = true; });
    });
    // The wait must not be cut short by an error from a queued call. It carries on, serves the
    // Synchronize that follows and returns normally.
    EXPECT_NO_THROW(Thread->WaitFor());
    EXPECT_TRUE(Thread->GetFinished());
    EXPECT_TRUE(SynchronizedRan);
    // Freed before the error is raised: an exception kept from a call that has already run
    // outlives its thread, unlike a call still waiting in the queue.
    Thread->Free();
    ExpectQueuedErrorRaisedOnce();
}

// Two queued calls that raise while WaitFor serves them: WaitFor waits on,
// and the loop's looks raise both exceptions afterwards, one each.
TEST_F(ThreadTest, TwoQueuedCallExceptionsInsideWaitForAreBothRaisedAfterwards) {
    bool SynchronizedRan = false;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        Self.Queue([] { throw EListError("first"); });
        Self.Queue([] { throw EListError("second"); });
        Self.Synchronize([&] { SynchronizedRan = true; });
    });
    EXPECT_NO_THROW(Thread->WaitFor());
    EXPECT_TRUE(SynchronizedRan);
    Thread->Free();
    // One look raises one exception, in the order the calls ran: "first", then "second", then
    // nothing.
    ExpectQueuedErrorsRaised({"first", "second"});
}

// The same when the queued call first looks for calls itself (a nested loop
// that finds none left) and only then raises: the look must not lose what
// the call raises after it.
TEST_F(ThreadTest, QueuedCallExceptionAfterANestedLookWaitsForTheMessageLoop) {
    std::atomic<bool> Looked{false}, Ran{false};
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        Self.Queue([&] {
            // Sets Ran as the call unwinds, so the worker's loop ends even though the call leaves
            // by an exception.
            ScopeGuard Done([&] { Ran = true; });
            // The running call has already been taken off the queue, so the nested look finds none
            // and returns false.
            EXPECT_FALSE(CheckSynchronize(0));
            Looked = true;
            throw EListError("queued");
        });
        // Alive until the call ran, however it ended, so that WaitFor is
        // what serves it.
        while (!Ran)
            std::this_thread::yield();
    });
    EXPECT_NO_THROW(Thread->WaitFor());
    EXPECT_TRUE(Looked);
    Thread->Free();
    ExpectQueuedErrorRaisedOnce();
}

// A call queued while the main thread runs another (after it took the calls
// present then) is served by the next look, and so is one queued while a
// nested look inside a call finds none: no look may forget that one waits.
TEST_F(ThreadTest, ACallQueuedWhileAnotherRunsIsServedByTheNextLook) {
    for (bool NestedLook : {false, true}) {
        SCOPED_TRACE(NestedLook ? "after a nested look" : "plain");
        TSimpleEvent Go, Pushed;
        // Plain vector, since both queued calls run on the main thread and the test reads it
        // there.
        std::vector<int> Ran;
        TTestThread* Thread = Spawn([&](TTestThread& Self) {
            Self.Queue([&] {
                Ran.push_back(1);
                if (NestedLook) {
                    EXPECT_FALSE(CheckSynchronize(0));
                }
                Go.SetEvent();
                // Holds the first call open until the second is in the queue. The steps are: call
                // 1 runs and sets Go, the worker queues call 2 and sets Pushed, call 1 returns.
                // The look that ran call 1 must then leave Ran at {1}.
                Pushed.WaitFor(INFINITE);
            });
            Go.WaitFor(INFINITE);
            Self.Queue([&] { Ran.push_back(2); });
            Pushed.SetEvent();
        });
        // The first look may block for as long as it takes, since the worker queues its first call
        // without waiting for anything.
        while (Ran.empty())
            CheckSynchronize(INFINITE);
        EXPECT_EQ(Ran, std::vector<int>{1}) << "only the calls present when the look began";
        EXPECT_TRUE(CheckSynchronize(0)) << "the call queued meanwhile was forgotten";
        EXPECT_EQ(Ran, (std::vector<int>{1, 2}));
        EXPECT_FALSE(CheckSynchronize(0));
        Thread->WaitFor();
        Thread->Free();
    }
}

TEST_F(ThreadTest, WakeMainThreadHookHearsEveryQueuedCall) {
    // Atomic because the hook runs on the thread that hands a call over, not on the main thread.
    std::atomic<int> Wakes{0};
    std::atomic<TObject*> Sender{nullptr};
    // Installed before the thread is started, so that its first hand-over is heard too.
    SetWakeMainThread([&](TObject* S) {
        Sender = S;
        ++Wakes;
    });
    TTestThread* Thread = Spawn([](TTestThread& Self) {
        Self.Synchronize([] {});
        Self.Queue([] {});
    });
    Thread->WaitFor();
    while (CheckSynchronize(0)) {
    }
    // One for Synchronize and one for Queue, with the worker's thread object as the sender both
    // times.
    EXPECT_EQ(Wakes.load(), 2);
    EXPECT_EQ(Sender.load(), Thread);
    Thread->Free();
}

TEST_F(ThreadTest, NestedLoopInsideASynchronizedCallServesOtherWorkers) {
    std::atomic<bool> SecondRan{false};
    TTestThread* First = Spawn([&](TTestThread& Self) {
        Self.Synchronize([&] {
            // A modal loop on the main thread, as a dialog inside a handler.
            while (!SecondRan.load())
                CheckSynchronize(1000);
        });
    });
    TTestThread* Second = Spawn([&](TTestThread& Self) { Self.Synchronize([&] { SecondRan = true; }); });
    // Serves the call from First, whose inner loop then serves the one from Second. If nested
    // looks ran nothing, SecondRan would stay false and the loop would not end.
    First->WaitFor();
    Second->WaitFor();
    EXPECT_TRUE(SecondRan.load());
    First->Free();
    Second->Free();
}

TEST_F(ThreadTest, WaitForFromInsideItsOwnSynchronizedCallRaisesInsteadOfHanging) {
    bool Raised = false;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        Self.Synchronize([&] {
            try {
                // Runs on the main thread while the worker is blocked in Synchronize. The worker
                // could end only after this call returns, so a real wait would never finish.
                Self.WaitFor();
            } catch (EThread&) {
                Raised = true;
            }
        });
    });
    Thread->WaitFor();
    EXPECT_TRUE(Raised);
    Thread->Free();
}

TEST_F(ThreadTest, AThreadCannotWaitForItself) {
    bool Raised = false;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        try {
            // The thread would be waiting for its own end, so it gets EThread and can go on to
            // finish normally.
            Self.WaitFor();
        } catch (EThread&) {
            Raised = true;
        }
    });
    Thread->WaitFor();
    EXPECT_TRUE(Raised);
    Thread->Free();
}

TEST_F(ThreadTest, WorkerWaitsForAnotherWorker) {
    TTestThread* Inner = Spawn([](TTestThread& Self) {
        Self.Synchronize([] {});
        Self.SetReturnValue(3);
    });
    Cardinal Seen = 0;
    // This wait runs on a worker and serves nothing. Inner's Synchronize depends on the main
    // thread, which is serving inside its own wait for Outer.
    TTestThread* Outer = Spawn([&](TTestThread&) { Seen = Inner->WaitFor(); });
    Outer->WaitFor(); // serves Inner's call while Outer waits for Inner
    EXPECT_EQ(Seen, 3u);
    Outer->Free();
    Inner->Free();
}

TEST_F(ThreadTest, SynchronizeFailsInsteadOfHangingWhenNotServed) {
    TSimpleEvent Queued;
    // Tells the test when the first call is in the queue, so that serving is switched off while
    // that call is already pending.
    SetWakeMainThread([&](TObject*) { Queued.SetEvent(); });
    AnsiString Pending, Later;
    bool Ran = false;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        try {
            Self.Synchronize([&] { Ran = true; });
        } catch (EThread& E) {
            Pending = E.GetMessage();
        }
        try {
            // Made after serving was switched off. It has to fail with the same message as the
            // call that was already waiting.
            Self.Synchronize([&] { Ran = true; });
        } catch (EThread& E) {
            Later = E.GetMessage();
        }
    });
    // A plain event wait does not serve calls, so the first one stays pending.
    Queued.WaitFor(INFINITE);
    SetSynchronizeServed(false); // as the program does when its loop has ended
    EXPECT_FALSE(GetSynchronizeServed());
    Thread->WaitFor();
    EXPECT_FALSE(Ran);
    EXPECT_EQ(Pending, "The main thread no longer serves synchronized calls");
    EXPECT_EQ(Later, Pending);
    Thread->Free();
    SetSynchronizeServed(true);
}

TEST_F(ThreadTest, UnservedSynchronizeIsWithdrawnAfterTheTimeout) {
    // Set before the thread starts, so that its Synchronize gives up after this time and not after
    // the fixture's 60000.
    SetSynchronizeTimeout(20);
    EXPECT_EQ(GetSynchronizeTimeout(), 20u);
    TSimpleEvent Done;
    bool Raised = false;
    bool Ran = false;
    TTestThread* Thread = Spawn([&](TTestThread& Self) {
        try {
            Self.Synchronize([&] { Ran = true; });
        } catch (EThread&) {
            Raised = true;
        }
        // Placed after the handler so that it is signalled whichever way Synchronize ends.
        Done.SetEvent();
    });
    Done.WaitFor(INFINITE); // blocks the main thread without serving
    EXPECT_TRUE(Raised);
    EXPECT_FALSE(CheckSynchronize(0)) << "the withdrawn call is gone";
    EXPECT_FALSE(Ran);
    Thread->WaitFor();
    Thread->Free();
}

TEST_F(ThreadTest, PriorityIsKept) {
    // The null body is never called, as the thread is freed without having been started.
    TTestThread* Thread = new TTestThread(true, nullptr);
    EXPECT_EQ(Thread->GetPriority(), tpNormal);
    Thread->SetPriority(tpLower);
    EXPECT_EQ(Thread->GetPriority(), tpLower);
    Thread->Free();
}

TEST_F(ThreadTest, ManyWorkersHandOverConcurrently) {
    constexpr int Workers = 4, Calls = 50;
    int Total = 0; // touched only on the main thread
    std::vector<TTestThread*> Threads;
    for (int W = 0; W < Workers; ++W)
        Threads.push_back(Spawn([&](TTestThread& Self) {
            for (int I = 0; I < Calls; ++I)
                Self.Synchronize([&] { ++Total; });
        }));
    // Waiting for one thread serves the calls of all of them, so the workers not yet waited for do
    // not stall.
    for (TTestThread* T : Threads)
        T->WaitFor();
    // 4 workers with 50 calls each give 200. Total needs no lock because every increment runs on
    // the main thread.
    EXPECT_EQ(Total, Workers * Calls);
    for (TTestThread* T : Threads)
        T->Free();
}

} // namespace
