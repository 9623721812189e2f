/*
 * Checks the blocking primitives (critical section, event, mutex, semaphore) and the Interlocked
 * functions by what a caller can observe. State is probed with TryEnter or a wait of zero or a few
 * milliseconds. Where ownership matters the probe runs on a second thread, because the owner of a
 * lock gets in again and would learn nothing. The contention tests start several threads, join
 * them all and compare a total with its exact value. Named objects are shared through their name,
 * so each test uses names of its own.
 */
#include "platform/rtl/SyncObjs.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

namespace {

// Runs Body on another thread and waits for it.
template <class F> void OnOtherThread(F Body) {
    // The lambdas passed in capture the caller's locals by reference. Joining before the return
    // keeps those locals alive and makes the thread's writes visible to the caller, so plain
    // variables are enough for the results.
    std::thread T(Body);
    T.join();
}

// The section is entered three times (Enter, TryEnter, Acquire) and so needs three leaves. Release
// and Leave bring the depth from 3 to 1, where another thread is still refused; only the last
// Leave brings it to 0 and lets the other thread in.
TEST(CriticalSection, IsReentrantForItsOwnerAndExcludesOthers) {
    TCriticalSection Section;
    Section.Enter();
    // An ASSERT, because the leaves further down count on this entry having succeeded.
    ASSERT_TRUE(Section.TryEnter()); // the owner enters again
    Section.Acquire();
    // Preset to the value the first check rejects, so a probe that stored nothing would fail the
    // test.
    bool OtherGotIn = true;
    OnOtherThread([&] {
        OtherGotIn = Section.TryEnter();
        // A probe that got in must leave on the same thread, or the section would stay held by a
        // thread that has ended.
        if (OtherGotIn) Section.Leave();
    });
    EXPECT_FALSE(OtherGotIn);
    Section.Release();
    Section.Leave();
    OnOtherThread([&] {
        OtherGotIn = Section.TryEnter();
        if (OtherGotIn) Section.Leave();
    });
    EXPECT_FALSE(OtherGotIn) << "still held once";
    Section.Leave();
    OnOtherThread([&] {
        OtherGotIn = Section.TryEnter();
        if (OtherGotIn) Section.Leave();
    });
    EXPECT_TRUE(OtherGotIn);
}

TEST(CriticalSection, GuardsACounterUnderContention) {
    TCriticalSection Section;
    // Deliberately not atomic: the section is its only protection, so a lost increment would show
    // as a total below 80000.
    long long Counter = 0;
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&] {
            for (int I = 0; I < 20000; ++I) {
                Section.Enter();
                Section.Enter(); // nested, as a store's operations nest
                ++Counter;
                // Undoes only the inner Enter. Other threads stay out until the second Leave.
                Section.Leave();
                Section.Leave();
            }
        });
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Counter, 80000);
}

TEST(Event, ManualAndAutoResetFollowTheirRules) {
    struct TCase {
        const char* Name;
        bool ManualReset;
        bool InitialState;
        std::vector<TWaitResult> FirstWaits; // WaitFor(0) twice, as created
        std::vector<TWaitResult> AfterSet;   // WaitFor(0) twice after SetEvent
    };
    const std::vector<TCase> Cases = {
        {"manual, signalled", true, true, {wrSignaled, wrSignaled}, {wrSignaled, wrSignaled}},
        {"manual, not signalled", true, false, {wrTimeout, wrTimeout}, {wrSignaled, wrSignaled}},
        {"auto, signalled", false, true, {wrSignaled, wrTimeout}, {wrSignaled, wrTimeout}},
        {"auto, not signalled", false, false, {wrTimeout, wrTimeout}, {wrSignaled, wrTimeout}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fresh event for each row, so that no signal carries over from the row before.
        TEvent Event(nullptr, C.ManualReset, C.InitialState, "");
        // A successful wait is not a mere look: on an auto-reset event it takes the signal. That
        // is why "auto, signalled" expects wrSignaled and then wrTimeout, while a manual event
        // gives wrSignaled both times.
        EXPECT_EQ(Event.WaitFor(0), C.FirstWaits[0]);
        EXPECT_EQ(Event.WaitFor(0), C.FirstWaits[1]);
        Event.SetEvent();
        Event.SetEvent(); // setting twice is still one signal
        EXPECT_EQ(Event.WaitFor(0), C.AfterSet[0]);
        EXPECT_EQ(Event.WaitFor(0), C.AfterSet[1]);
        // Matters for the manual rows, which are still signalled here. In the auto rows the first
        // wait after SetEvent has already used the signal up.
        Event.ResetEvent();
        EXPECT_EQ(Event.WaitFor(0), wrTimeout);
    }
}

TEST(Event, DefaultsAreManualResetAndNotSignalled) {
    TEvent Event;
    TSimpleEvent Simple;
    // The cast gives both list elements the same pointer type, which the braced list needs.
    for (TEvent* E : {&Event, static_cast<TEvent*>(&Simple)}) {
        EXPECT_EQ(E->WaitFor(0), wrTimeout);
        E->SetEvent();
        EXPECT_EQ(E->WaitFor(0), wrSignaled);
        // The second successful wait is what shows manual reset; an auto-reset event would time
        // out here.
        EXPECT_EQ(E->WaitFor(0), wrSignaled);
        EXPECT_NE(E->GetHandle(), 0u);
    }
}

TEST(Event, ShortTimeoutReturnsTimeout) {
    // The first argument selects manual reset, the second the initial state. Nothing sets either
    // event, so both waits have to run out.
    TEvent Event(false, false);
    EXPECT_EQ(Event.WaitFor(5), wrTimeout);
    TEvent Manual(true, false);
    EXPECT_EQ(Manual.WaitFor(1), wrTimeout);
}

TEST(Event, ManualResetReleasesEveryWaiter) {
    TEvent Gate(true, false);
    std::atomic<int> Released{0};
    std::vector<std::thread> Threads;
    for (int T = 0; T < 5; ++T)
        Threads.emplace_back([&] {
            if (Gate.WaitFor(INFINITE) == wrSignaled) ++Released;
        });
    // Some threads may already be waiting and others may not have got that far. Both orders pass,
    // because a manual-reset event stays signalled for late arrivals.
    Gate.SetEvent();
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Released.load(), 5);
    EXPECT_EQ(Gate.WaitFor(0), wrSignaled) << "stays signalled";
}

TEST(Event, AutoResetHandsEachSignalToOneWaiter) {
    TEvent Turn(false, false);
    std::atomic<int> Released{0};
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&] {
            if (Turn.WaitFor(INFINITE) == wrSignaled) ++Released;
        });
    for (int I = 1; I <= 4; ++I) {
        Turn.SetEvent();
        // The next signal only after this one was taken (a second SetEvent on
        // a signalled event is not counted).
        while (Released.load() < I)
            std::this_thread::yield();
    }
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Released.load(), 4);
    EXPECT_EQ(Turn.WaitFor(0), wrTimeout) << "every signal was consumed";
}

TEST(Event, SameNameIsOneEvent) {
    // First lives to the end of the test, which keeps the name in use for the second opening.
    TEvent First(nullptr, true, false, "keldro.test.event");
    EXPECT_FALSE(First.GetExisted());
    EXPECT_EQ(First.GetLastError(), 0);
    // Creation parameters of a second opening are ignored (auto, signalled).
    TEvent Second(nullptr, false, true, "keldro.test.event");
    EXPECT_TRUE(Second.GetExisted());
    // The opening succeeded, yet the error value is set: 0 for the object that created the event,
    // 183 for the one that found it there.
    EXPECT_EQ(Second.GetLastError(), 183);
    EXPECT_EQ(First.GetHandle(), Second.GetHandle());
    // Second asked for a signalled event. The timeout shows that it got First's state instead.
    EXPECT_EQ(Second.WaitFor(0), wrTimeout);
    First.SetEvent();
    EXPECT_EQ(Second.WaitFor(0), wrSignaled);
    EXPECT_EQ(Second.WaitFor(0), wrSignaled) << "still manual reset";
    // Reset through one object and seen through the other: the state belongs to the shared event,
    // not to either wrapper.
    Second.ResetEvent();
    EXPECT_EQ(First.WaitFor(0), wrTimeout);

    TEvent Other(nullptr, true, false, "keldro.test.Event"); // names are case-sensitive
    EXPECT_FALSE(Other.GetExisted());
    EXPECT_NE(Other.GetHandle(), First.GetHandle());
    TEvent Unnamed1, Unnamed2;
    EXPECT_NE(Unnamed1.GetHandle(), Unnamed2.GetHandle());
}

TEST(Event, NameIsFreedWithItsLastObject) {
    {
        // Created signalled, while the next object under this name asks for not signalled. If the
        // old event survived the inner scope, the wait on Again would succeed.
        TEvent Once(nullptr, true, true, "keldro.test.transient");
        EXPECT_FALSE(Once.GetExisted());
    }
    TEvent Again(nullptr, true, false, "keldro.test.transient");
    EXPECT_FALSE(Again.GetExisted());
    EXPECT_EQ(Again.WaitFor(0), wrTimeout) << "a new object, not the signalled one";
}

TEST(HandleObject, NameOfAnotherKindGivesAnObjectThatCannotBeWaitedFor) {
    // The mutex claims the name first and has to stay alive, since the two constructors below fail
    // only while the name belongs to another kind. They do not throw; the object is left with
    // handle 0 and its waits report wrError.
    TMutex Mutex(false, "keldro.test.shared-name");
    TEvent Event(nullptr, true, true, "keldro.test.shared-name");
    EXPECT_EQ(Event.GetHandle(), 0u);
    EXPECT_EQ(Event.GetLastError(), 6);
    EXPECT_EQ(Event.WaitFor(0), wrError);
    Event.SetEvent(); // harmless
    TSemaphore Semaphore(1, 1, "keldro.test.shared-name");
    // Even an infinite wait returns at once with the error. If it blocked, the test would hang.
    EXPECT_EQ(Semaphore.WaitFor(INFINITE), wrError);
    EXPECT_EQ(Mutex.WaitFor(0), wrSignaled) << "the mutex is untouched";
    Mutex.Release();
}

TEST(Mutex, IsReentrantForItsOwnerAndExcludesOthers) {
    TMutex Mutex;
    EXPECT_EQ(Mutex.WaitFor(0), wrSignaled);
    Mutex.Acquire(); // owner again
    // Starts as a value that none of the checks below expects.
    TWaitResult Other = wrError;
    OnOtherThread([&] { Other = Mutex.WaitFor(1); });
    EXPECT_EQ(Other, wrTimeout);
    // Release by a thread that does not own it releases nothing.
    Integer OtherError = 0;
    bool OtherReleased = true;
    OnOtherThread([&] {
        // A Release by a thread that is not the owner does not throw; it only leaves 288 as the
        // last error. The error is read before TryRelease, which reports its own outcome through
        // its result.
        Mutex.Release();
        OtherError = Mutex.GetLastError();
        OtherReleased = Mutex.TryRelease();
    });
    EXPECT_EQ(OtherError, 288);
    EXPECT_FALSE(OtherReleased);
    // This thread holds the mutex twice, from WaitFor and from Acquire. This release leaves one
    // hold, so the next probe still times out, and the Release after it frees the mutex.
    EXPECT_TRUE(Mutex.TryRelease());
    EXPECT_EQ(Mutex.GetLastError(), 0) << "a successful release clears the error";
    OnOtherThread([&] { Other = Mutex.WaitFor(0); });
    EXPECT_EQ(Other, wrTimeout) << "held once more";
    Mutex.Release();
    OnOtherThread([&] {
        Other = Mutex.WaitFor(0);
        if (Other == wrSignaled) Mutex.Release();
    });
    EXPECT_EQ(Other, wrSignaled);
}

TEST(Mutex, SameNameIsOneMutex) {
    // Ownership taken at creation counts as one hold and needs one Release, which is made through
    // Second below.
    TMutex First(true, "keldro.test.mutex"); // owned by this thread
    EXPECT_FALSE(First.GetExisted());
    TMutex Second(false, "keldro.test.mutex");
    EXPECT_TRUE(Second.GetExisted());
    EXPECT_EQ(First.GetHandle(), Second.GetHandle());
    EXPECT_EQ(First.GetName(), "keldro.test.mutex");

    TWaitResult Other = wrError;
    bool OtherOwnedByCreation = false;
    OnOtherThread([&] {
        // Asking to own an existing mutex at creation is ignored.
        TMutex Third(true, "keldro.test.mutex");
        // If the creation had made this thread the owner, the wait would succeed as a re-entry. It
        // times out because the main thread holds the mutex.
        OtherOwnedByCreation = Third.WaitFor(0) == wrSignaled;
        if (OtherOwnedByCreation) Third.Release();
        Other = Second.WaitFor(0);
    });
    EXPECT_FALSE(OtherOwnedByCreation);
    EXPECT_EQ(Other, wrTimeout);
    // Ownership lies with the thread and the underlying mutex, so any object open on that mutex
    // can release it.
    Second.Release(); // the same mutex, owned through First
    OnOtherThread([&] {
        Other = Second.WaitFor(0);
        if (Other == wrSignaled) Second.Release();
    });
    EXPECT_EQ(Other, wrSignaled);
}

TEST(Mutex, IsAbandonedWhenItsOwnerEnds) {
    TMutex Mutex;
    // The thread ends without a Release on purpose; that is what abandons the mutex.
    OnOtherThread([&] { ASSERT_EQ(Mutex.WaitFor(INFINITE), wrSignaled); });
    // wrAbandoned still hands over ownership. Together with the wait that follows, this thread
    // holds the mutex twice and has to release it twice.
    EXPECT_EQ(Mutex.WaitFor(INFINITE), wrAbandoned);
    // Taken over: the next wait of the new owner is an ordinary one.
    EXPECT_EQ(Mutex.WaitFor(0), wrSignaled);
    Mutex.Release();
    Mutex.Release();
    TWaitResult Other = wrError;
    OnOtherThread([&] {
        Other = Mutex.WaitFor(0);
        if (Other == wrSignaled) Mutex.Release();
    });
    // An ordinary wrSignaled: the abandoned state was reported once and does not come back.
    EXPECT_EQ(Other, wrSignaled);
}

TEST(Mutex, ExcludesUnderContention) {
    TMutex Mutex(false, "keldro.test.counter");
    int Counter = 0;
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&] {
            // Each thread opens the mutex by name through its own object, so exclusion has to work
            // between objects and not just within one.
            TMutex Mine(false, "keldro.test.counter");
            for (int I = 0; I < 5000; ++I) {
                Mine.Acquire();
                ++Counter;
                Mine.Release();
            }
        });
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Counter, 20000);
}

TEST(Semaphore, CountsAndRefusesPostsAboveTheMaximum) {
    // Starts with a count of 2 and a maximum of 3.
    TSemaphore Semaphore(2, 3);
    EXPECT_EQ(Semaphore.WaitFor(0), wrSignaled);
    EXPECT_EQ(Semaphore.WaitFor(0), wrSignaled);
    EXPECT_EQ(Semaphore.WaitFor(0), wrTimeout);
    // Release returns the count before the post. The two waits left 0, so posting 2 returns 0, and
    // posting 1 more returns 2 and reaches the maximum of 3.
    EXPECT_EQ(Semaphore.Release(2), 0);
    EXPECT_EQ(Semaphore.Release(1), 2);
    // A post that would take the count to 4 is refused as a whole. A post of zero is refused too,
    // with the count left at 3.
    EXPECT_THROW(Semaphore.Release(1), EOSError);
    EXPECT_EQ(Semaphore.GetLastError(), 298);
    EXPECT_THROW(Semaphore.Release(0), EOSError);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Semaphore.WaitFor(0), wrSignaled);
    EXPECT_EQ(Semaphore.WaitFor(0), wrTimeout) << "the refused posts changed nothing";

    // An initial count above the maximum does not throw. The object records error 87 and every
    // wait shown on it reports wrError.
    TSemaphore Bad(3, 2);
    EXPECT_EQ(Bad.GetLastError(), 87);
    EXPECT_EQ(Bad.WaitFor(0), wrError);
}

TEST(Interlocked, ReturnValuesAndWrapAround) {
    // Result is what the call returns, After what it leaves in the variable. Increment and
    // decrement return the new value, the exchange forms the old one: exchange-add of -25 to 10
    // returns 10 and leaves -15.
    struct TCase {
        const char* Name;
        Integer Start;
        Integer (*Op)(Integer&);
        Integer Result;
        Integer After;
    };
    // The wrap rows matter because signed overflow is undefined in plain C++ arithmetic. The
    // functions have to wrap instead: INT_MAX plus 2 gives INT_MIN + 1.
    const std::vector<TCase> Cases = {
        {"increment", 5, [](Integer& V) { return InterlockedIncrement(V); }, 6, 6},
        {"increment wraps", INT_MAX, [](Integer& V) { return InterlockedIncrement(V); }, INT_MIN, INT_MIN},
        {"decrement", 0, [](Integer& V) { return InterlockedDecrement(V); }, -1, -1},
        {"decrement wraps", INT_MIN, [](Integer& V) { return InterlockedDecrement(V); }, INT_MAX, INT_MAX},
        {"exchange", 7, [](Integer& V) { return InterlockedExchange(V, 42); }, 7, 42},
        {"compare-exchange, equal", 7, [](Integer& V) { return InterlockedCompareExchange(V, 9, 7); }, 7, 9},
        {"compare-exchange, different", 8, [](Integer& V) { return InterlockedCompareExchange(V, 9, 7); }, 8,
         8},
        {"exchange-add", 10, [](Integer& V) { return InterlockedExchangeAdd(V, -25); }, 10, -15},
        {"exchange-add wraps", INT_MAX, [](Integer& V) { return InterlockedExchangeAdd(V, 2); }, INT_MAX,
         INT_MIN + 1},
        {"pointer form", 1, [](Integer& V) { return InterlockedIncrement(&V); }, 2, 2},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Integer Value = C.Start;
        EXPECT_EQ(C.Op(Value), C.Result);
        EXPECT_EQ(Value, C.After);
    }
}

TEST(Interlocked, NoUpdateIsLostUnderContention) {
    Integer Counter = 0;
    Integer Sum = 0;
    Integer Lock = 0; // a spin lock made of CompareExchange
    long long Guarded = 0;
    std::vector<std::thread> Threads;
    // T is captured by value, since the loop goes on changing it while the threads run. Everything
    // else is shared by reference.
    for (int T = 0; T < 6; ++T)
        Threads.emplace_back([&, T] {
            for (int I = 0; I < 10000; ++I) {
                InterlockedIncrement(Counter);
                // Odd rounds undo their increment. Of 10000 rounds 5000 are odd, so each thread
                // adds 5000 net and six threads add 30000.
                if (I % 2) InterlockedDecrement(Counter);
                InterlockedExchangeAdd(Sum, T);
                // The call returns the old value, so 0 means that this thread changed Lock from 0
                // to 1 and now owns it. Any other result means another thread holds it.
                while (InterlockedCompareExchange(Lock, 1, 0) != 0)
                    std::this_thread::yield();
                ++Guarded;
                // Gives the lock back with an interlocked write, so that the next owner also sees
                // the new value of the plain variable Guarded.
                InterlockedExchange(Lock, 0);
            }
        });
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Counter, 6 * 5000);
    EXPECT_EQ(Sum, 10000 * (0 + 1 + 2 + 3 + 4 + 5));
    EXPECT_EQ(Guarded, 60000);
    EXPECT_EQ(Lock, 0);
}

} // namespace
