/*
 * Drives a Win32-style window system through its own API calls and checks what comes back: the
 * messages sent and their order, the handles and rectangles reported, and the pixels drawn. Tests
 * create windows through the fixture, whose recording procedure logs messages, and bind handlers
 * where a window has to react. Injected input, posted messages, painting and timers take effect
 * only when a loop takes them, so a test clears the log, acts, pumps, and then reads the log.
 * Timers run on a test clock that the tests advance and that a waiting call moves on by itself.
 * State shared with plain callbacks sits in globals or function statics, which must be set again
 * at the start of a test.
 */
#include "WinTestSupport.h"

#include "platform/os/HidBackend.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Thread.h"
#include "platform/win/CheckTimer.h"
#include "platform/win/MessageWait.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using Strings = std::vector<std::string>;

namespace {
// Zero stands for "has not fired", which works because the test first asserts that the timer's id
// is not zero.
UINT_PTR ThreadTimerFired = 0;
// A timer procedure gets no context argument, so it reports through the global; storing the id
// rather than a flag also shows which timer fired.
void CALLBACK_ThreadTimer(HWND, UINT, UINT_PTR Id, DWORD) {
    ThreadTimerFired = Id;
}
} // namespace

// ------------------------------------------------------------ lifetime
TEST_F(TWinTest, CreateShowAndDestroySendTheirMessagesInOrder) {
    // WS_VISIBLE makes the one create call also show, activate and focus the window, so the log
    // holds the whole chain from WM_GETMINMAXINFO to WM_WINDOWPOSCHANGED without a pump.
    HWND Main = Create("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
    ASSERT_NE(Main, nullptr);
    // The result follows the order of the log, not the order of the filter list; the list only
    // selects. The expected strings therefore do check the sequence, even where both lists read
    // alike.
    EXPECT_EQ(Filtered({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                        WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                        WM_SETFOCUS, WM_WINDOWPOSCHANGED}),
              (Strings{"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE",
                       "WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING", "WM_ACTIVATEAPP", "WM_NCACTIVATE",
                       "WM_ACTIVATE", "WM_SETFOCUS", "WM_WINDOWPOSCHANGED"}));
    EXPECT_EQ(GetActiveWindow(), Main);
    EXPECT_EQ(GetFocus(), Main);
    HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, Main);
    HWND Grand = Create("grand", WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, Child);
    // Two descendants were created but Main is to hear one notification, so creating the
    // grandchild must not add a second one here.
    EXPECT_EQ(Filtered({WM_PARENTNOTIFY}, Main), Strings{"WM_PARENTNOTIFY"});
    ClearLog();
    EXPECT_TRUE(DestroyWindow(Main));
    // WM_DESTROY runs from the parent down while the children still exist, and WM_NCDESTROY runs
    // from the deepest window back up. The last argument puts the window's name before each
    // message, without which the two directions could not be told apart.
    EXPECT_EQ(Filtered({WM_DESTROY, WM_NCDESTROY}, nullptr, true),
              (Strings{"main:WM_DESTROY", "child:WM_DESTROY", "grand:WM_DESTROY", "grand:WM_NCDESTROY",
                       "child:WM_NCDESTROY", "main:WM_NCDESTROY"}));
    EXPECT_FALSE(IsWindow(Main));
    EXPECT_FALSE(IsWindow(Grand));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    // Cleared first so that the code read below can only come from the failing call and not from
    // an earlier one.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(Main));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(TWinTest, CreateFailsWhenWmCreateAnswersMinusOne) {
    HWND Parent = Create("parent", WS_OVERLAPPED, 0, 0, 100, 100);
    // The refusal comes from a handler bound before creation: any new window
    // of the class refuses through a class-wide lookup of its parent.
    WNDCLASSA C{};
    // This procedure stands in for the recording one, so it has to write to the log itself.
    // Answering -1 to WM_CREATE makes the creation fail: the half-made window is still sent
    // WM_DESTROY and WM_NCDESTROY, and the caller gets null.
    C.lpfnWndProc = [](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        TWinTest::Entries().push_back({W, M, WP, LP});
        if (M == WM_CREATE) return -1;
        return DefWindowProcA(W, M, WP, LP);
    };
    C.lpszClassName = "Refusing";
    RegisterClassA(&C);
    HWND W = CreateWindowExA(0, "Refusing", "", WS_CHILD, 0, 0, 10, 10, Parent, nullptr, nullptr, nullptr);
    EXPECT_EQ(W, nullptr);
    Strings Seen;
    // The refused window's handle never reaches the test, so its messages are found by leaving out
    // the parent's, whose own creation is still in the log.
    for (const TLogEntry& E : Entries())
        if (E.Wnd != Parent) Seen.push_back(MessageName(E.Msg));
    EXPECT_EQ(Seen, (Strings{"WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_DESTROY", "WM_NCDESTROY"}));
    // The class name is freed again, since registering a name that is still taken would fail.
    UnregisterClassA("Refusing", nullptr);
}

TEST_F(TWinTest, UnknownClassesAndChildrenWithoutParentFail) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // The last error is not cleared again before this call: the code expected now differs from the
    // one just checked, so a leftover value could not pass.
    EXPECT_EQ(Create("orphan", WS_CHILD, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

// ------------------------------------------------------------- messages
TEST_F(TWinTest, SendRunsAtOncePostWaitsForTheLoop) {
    HWND W = Create("w", WS_OVERLAPPED, 0, 0, 50, 50);
    // A handler that returns true has dealt with the message and its answer goes out through R;
    // false leaves the message to the usual processing. Here 21 sent as WPARAM comes back as 42.
    Handle(W, [](HWND, UINT M, WPARAM WP, LPARAM, LRESULT& R) {
        if (M != WM_USER) return false;
        R = static_cast<LRESULT>(WP * 2);
        return true;
    });
    ClearLog();
    EXPECT_EQ(SendMessageA(W, WM_USER, 21, 0), 42);
    // The message is in the log although the handler took it, so recording does not depend on what
    // the handler returns.
    EXPECT_EQ(Log(W), Strings{"WM_USER"});
    ClearLog();
    EXPECT_TRUE(PostMessageA(W, WM_USER + 1, 1, 0));
    EXPECT_TRUE(PostMessageA(W, WM_USER, 2, 0));
    EXPECT_TRUE(Log(W).empty()) << "nothing runs before the loop";
    // The count returned is the number of messages taken, here the two posted ones, and they run
    // in the order of posting, not of their numbers.
    EXPECT_EQ(PumpMessages(), 2);
    EXPECT_EQ(Log(W), (Strings{"WM_USER+1", "WM_USER"}));
    HWND Gone = W;
    DestroyWindow(W);
    SetLastError(0);
    // Posting to a destroyed window fails with an error code, while sending to it below simply
    // answers 0 and never reaches the handler, which would have answered 2.
    EXPECT_FALSE(PostMessageA(Gone, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessageA(Gone, WM_USER, 1, 0), 0);
}

TEST_F(TWinTest, PeekMessageFiltersAndKeeps) {
    HWND A = Create("a", WS_OVERLAPPED, 0, 0, 10, 10), B = Create("b", WS_OVERLAPPED, 0, 0, 10, 10);
    // The queue now holds three messages in this order: WM_USER for A, WM_USER + 5 for B, and
    // WM_USER + 9 for the thread with no window. Each call below picks from it by window or by
    // number.
    PostMessageA(A, WM_USER, 1, 0);
    PostMessageA(B, WM_USER + 5, 2, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 9, 3, 0);
    MSG M;
    // PM_NOREMOVE leaves B's message where it is, which the next call relies on to find it again
    // by its number.
    EXPECT_TRUE(PeekMessageA(&M, B, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(M.message, WM_USER + 5);
    // The range also takes in the thread's WM_USER + 9; B's message was posted earlier and so
    // comes first, recognised by its WPARAM of 2. A's WM_USER is older still but lies outside the
    // range.
    EXPECT_TRUE(PeekMessageA(&M, nullptr, WM_USER + 5, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(M.wParam, 2u);
    // A window handle of -1 selects only messages posted to the thread itself, so A's older
    // message is passed over.
    EXPECT_TRUE(PeekMessageA(&M, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) << "thread messages only";
    EXPECT_EQ(M.hwnd, nullptr);
    EXPECT_EQ(M.message, WM_USER + 9);
    // B's only message was removed two calls ago; A's is still waiting and must not be offered
    // under B's filter.
    EXPECT_FALSE(PeekMessageA(&M, B, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(M.hwnd, A);
    EXPECT_FALSE(PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(TWinTest, QuitComesAfterPostedMessages) {
    HWND W = Create("w", WS_OVERLAPPED, 0, 0, 10, 10);
    // The quit is requested before the message is posted, yet it has to come out after it: a quit
    // is a state of the queue that shows once nothing posted is left, not an entry in line.
    PostQuitMessage(7);
    PostMessageA(W, WM_USER, 0, 0);
    MSG M;
    EXPECT_TRUE(GetMessageA(&M, nullptr, 0, 0));
    EXPECT_EQ(M.message, WM_USER);
    // GetMessage answers false for WM_QUIT, which is what ends an ordinary message loop, and
    // WPARAM carries the exit code of 7.
    EXPECT_FALSE(GetMessageA(&M, nullptr, 0, 0));
    EXPECT_EQ(M.message, WM_QUIT);
    EXPECT_EQ(M.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) << "the quit is taken once";
}

TEST_F(TWinTest, SubclassingThroughTheWindowProcedure) {
    HWND W = Create("w", WS_OVERLAPPED, 0, 0, 10, 10);
    static WNDPROC Previous = nullptr;
    static int Seen = 0;
    // The statics outlive a run of the test, so the count starts again from zero in case the test
    // is repeated in the same process.
    Seen = 0;
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer that
    // can be cast to LONG_PTR. The old procedure comes back as the result and must be kept,
    // because the new one forwards everything to it.
    Previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND H, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
            if (M == WM_USER) ++Seen;
            return CallWindowProcA(Previous, H, M, WP, LP);
        })));
    EXPECT_EQ(Previous, &TWinTest::RecordingProc);
    ClearLog();
    SendMessageA(W, WM_USER, 0, 0);
    EXPECT_EQ(Seen, 1);
    EXPECT_EQ(Log(W), Strings{"WM_USER"}) << "the original procedure still runs";
    // With the former procedure back in place the next message must no longer pass through the
    // lambda, so the count stays at 1.
    SetWindowLongPtr(W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Previous));
    SendMessageA(W, WM_USER, 0, 0);
    EXPECT_EQ(Seen, 1);
    // Styles: visibility is not changed through the style.
    SetWindowLongPtr(W, GWL_EXSTYLE, WS_EX_TOPMOST);
    EXPECT_EQ(GetWindowLongPtr(W, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_TOPMOST));
    SetWindowLongPtr(W, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(W));
}

// --------------------------------------------------------------- timers
TEST_F(TWinTest, TimersFireOnTheTestClockAndCoalesce) {
    HWND W = Create("w", WS_OVERLAPPED, 0, 0, 10, 10);
    EXPECT_EQ(SetTimer(W, 5, 100, nullptr), 5u);
    ClearLog();
    // Pumped before any time has passed, so that a timer firing at once on being set would show up
    // in the check below.
    PumpMessages();
    FClock->Advance(99);
    PumpMessages();
    EXPECT_TRUE(Filtered({WM_TIMER}).empty());
    FClock->Advance(1);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_TIMER}), Strings{"WM_TIMER"});
    // The timer message is the last entry because nothing follows it in this pump; its WPARAM is
    // the timer's id.
    EXPECT_EQ(Entries().back().WParam, 5u);
    ClearLog();
    // 350 ms span three whole periods of 100 ms, but they leave a single message.
    FClock->Advance(350);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_TIMER}).size(), 1u) << "a late timer posts one message, not one per period";
    ClearLog();
    // The late message was taken at 450 ms on the timer's scale, so the next is due at 550 and not
    // at the even 500: at 549 there must still be nothing.
    FClock->Advance(99);
    PumpMessages();
    EXPECT_TRUE(Filtered({WM_TIMER}).empty()) << "the period restarts when the message is taken";
    EXPECT_TRUE(KillTimer(W, 5));
    // The second call finds no such timer any more, and the second of test time that follows must
    // stay silent.
    EXPECT_FALSE(KillTimer(W, 5));
    FClock->Advance(1000);
    PumpMessages();
    EXPECT_TRUE(Filtered({WM_TIMER}).empty());
}

TEST_F(TWinTest, ThreadTimersCallTheirProcedureAndHaveAMinimumPeriod) {
    ThreadTimerFired = 0;
    // Without a window the id passed in is not used: the system picks one and returns it, and the
    // procedure and KillTimer both need that value.
    UINT_PTR Id = SetTimer(nullptr, 0, 1, CALLBACK_ThreadTimer);
    ASSERT_NE(Id, 0u);
    // A period of 1 ms was asked for; after 9 ms nothing may have run, and the tenth millisecond
    // brings the first call.
    FClock->Advance(9);
    PumpMessages();
    EXPECT_EQ(ThreadTimerFired, 0u) << "periods below 10 ms become 10 ms";
    FClock->Advance(1);
    PumpMessages();
    EXPECT_EQ(ThreadTimerFired, Id);
    EXPECT_TRUE(KillTimer(nullptr, Id));
}

// A check timer ticks inside the wait: the wait goes on through ticks that
// leave nothing to do and returns after the first that does (a message
// posted, or its timer killed); no WM_TIMER of it ever comes out of the
// queue, and a look at the queue runs a due tick too.
TEST_F(TWinTest, ACheckTimerTicksInsideTheWaitUntilItLeavesWork) {
    HWND W = Create("w", WS_OVERLAPPED, 0, 0, 10, 10);
    static int Ticks = 0;
    static int PostAt = 0, KillAt = 0;
    static HWND Target = nullptr;
    Ticks = 0;
    // The tick is counted before it is compared, so counting starts at 1: PostAt of 5 acts in the
    // fifth tick, and KillAt of 0 never matches.
    PostAt = 5;
    KillAt = 0;
    Target = W;
    // The procedure gets no window and WM_TIMER as its message, like that of an ordinary thread
    // timer, although it is called from inside the wait and not by dispatching.
    const UINT_PTR Id = SetCheckTimer(10, [](HWND Wnd, UINT Msg, UINT_PTR TimerId, DWORD) {
        EXPECT_EQ(Wnd, nullptr);
        EXPECT_EQ(Msg, static_cast<UINT>(WM_TIMER));
        ++Ticks;
        if (Ticks == PostAt) PostMessageA(Target, WM_USER, 0, 0);
        if (Ticks == KillAt) KillTimer(nullptr, TimerId);
    });
    ASSERT_NE(Id, 0u);
    ClearLog();
    const UInt64 Start = GetTickCount64();
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(Ticks, 5) << "the wait went on through the ticks that left nothing";
    // Five ticks of 10 ms: the wait itself moved the test clock, as nothing in the test advanced
    // it.
    EXPECT_EQ(GetTickCount64() - Start, 50u);
    MSG M;
    ASSERT_TRUE(PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_USER));
    // The wait ended for the posted message alone, so the queue must not claim that a timer
    // message is waiting.
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT) & QS_TIMER, 0u);
    // A look at the queue when a tick is due runs it, and gives no WM_TIMER.
    FClock->Advance(10);
    while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE))
        EXPECT_NE(M.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(Ticks, 6);
    // A tick that kills its timer ends the wait too.
    KillAt = 9;
    // Six ticks have run and PostAt is still 5, so nothing is posted any more and only the kill in
    // the ninth tick can end this wait.
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(Ticks, 9);
    EXPECT_FALSE(KillTimer(nullptr, Id)) << "killed by its own tick";
    // Beside an ordinary timer, that one's WM_TIMER still ends the wait.
    Ticks = 0;
    PostAt = KillAt = -1;
    const UINT_PTR Check = SetCheckTimer(10, [](HWND, UINT, UINT_PTR, DWORD) { ++Ticks; });
    SetTimer(W, 3, 35, nullptr);
    // The ordinary timer is due at 35 ms, so the check timer ticks at 10, 20 and 30 ms without
    // ending the wait, which gives the three ticks expected.
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(Ticks, 3);
    ASSERT_TRUE(PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(M.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(M.wParam, 3u);
    KillTimer(W, 3);
    KillTimer(nullptr, Check);
}

TEST_F(TWinTest, GetMessageWaitsForTheNextTimerOnTheTestClock) {
    HWND W = Create("w", WS_OVERLAPPED, 0, 0, 10, 10);
    SetTimer(W, 1, 300, nullptr);
    // Nothing but the timer can produce a message here, so GetMessage has to wait out the whole
    // 300 ms.
    UInt64 Start = GetTickCount64();
    MSG M;
    ASSERT_TRUE(GetMessageA(&M, nullptr, 0, 0));
    EXPECT_EQ(M.message, WM_TIMER);
    EXPECT_EQ(GetTickCount64() - Start, 300u) << "waiting moved the test clock to the timer";
}

// The bounded wait ends at what arrives while it waits: a message posted
// by another thread, a call handed over, a descriptor becoming readable
// (its index; the descriptors are looked at before the queue); with
// nothing, or only a pending quit (the application loop's), at the bound.
// The waits for arrivals are bounded by a minute only so that a wait that
// never wakes fails instead of hanging.
TEST_F(TWinTest, MsgWaitEndsAtWhatArrivesOrAtItsBound) {
    HWND W = Create("w", WS_OVERLAPPED, 0, 0, 10, 10);
    int First[2], Second[2];
    // The pipes do not block, since the draining loop below reads until a read fails; on a
    // blocking pipe that last read would hang the test.
    ASSERT_EQ(0, ::pipe2(First, O_CLOEXEC | O_NONBLOCK));
    ASSERT_EQ(0, ::pipe2(Second, O_CLOEXEC | O_NONBLOCK));
    // A guard rather than closing at the end, because a failing ASSERT returns from the middle of
    // the test.
    ScopeGuard Close([&] {
        for (int Fd : {First[0], First[1], Second[0], Second[1]})
            ::close(Fd);
    });
    // Only the read ends are waited on. With two handles the results are 0 or 1 for a descriptor
    // and 2, the number of handles, for anything in the queue.
    HANDLE Handles[] = {HandleFromFd(First[0]), HandleFromFd(Second[0])};
    // Takes everything the cases leave: messages and the pipes' bytes.
    const auto TakeAll = [&] {
        MSG M;
        while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE))
            ;
        char Byte;
        // The first pipe is read until it is empty, then the second; the loop ends when neither
        // gives a byte.
        while (::read(First[0], &Byte, 1) == 1 || ::read(Second[0], &Byte, 1) == 1)
            ;
    };
    // Messages left from creating the window would end the first wait at once and hide whether the
    // arrival did.
    TakeAll();
    struct Case {
        const char* Name;
        std::function<void()> FromAnotherThread;
        DWORD Expected;
    };
    // Returns a function that writes one byte when called, so that the table can hold the write
    // and another thread can carry it out later.
    const auto Write = [](int Fd) {
        return [Fd] { [[maybe_unused]] const ssize_t N = ::write(Fd, "x", 1); };
    };
    const Case Arrivals[] = {
        {"a posted message", [W] { PostMessageA(W, WM_USER, 0, 0); }, WAIT_OBJECT_0 + 2},
        {"a call handed over", [] { TThread::Synchronize(nullptr, TThreadMethod([] {})); },
         WAIT_OBJECT_0 + 2},
        {"the second descriptor", Write(Second[1]), WAIT_OBJECT_0 + 1},
    };
    for (const Case& C : Arrivals) {
        SCOPED_TRACE(C.Name);
        std::atomic<bool> Finished{false};
        std::thread Other([&] {
            C.FromAnotherThread();
            Finished = true;
        });
        EXPECT_EQ(C.Expected, MsgWaitForMultipleObjects(2, Handles, FALSE, 60000, QS_ALLINPUT));
        // Synchronize holds the worker until this thread has run its call, so joining straight
        // away could lock both up. CheckSynchronize runs what was handed over, waiting up to 100
        // ms a round, until the worker says it has finished.
        while (!Finished)
            CheckSynchronize(100);
        Other.join();
        // A message or byte left behind would end the next case's wait with the wrong result.
        TakeAll();
    }

    // A readable descriptor comes before a message that is there too.
    PostMessageA(W, WM_USER, 0, 0);
    // The second pair of parentheses performs the write here, on this thread. Both a message and a
    // byte are then present, and the descriptor's index 0 has to win over the queue's 2.
    Write(First[1])();
    EXPECT_EQ(WAIT_OBJECT_0 + 0, MsgWaitForMultipleObjects(2, Handles, FALSE, 20, QS_ALLINPUT));
    TakeAll();

    // At the bound: nothing, or only a quit, which WaitMessage still ends at.
    EXPECT_EQ(WAIT_TIMEOUT, MsgWaitForMultipleObjects(2, Handles, FALSE, 20, QS_ALLINPUT));
    PostQuitMessage(3);
    // With no handles a message would give WAIT_OBJECT_0 + 0, so the timeout shows that the
    // pending quit alone does not count as input here.
    EXPECT_EQ(WAIT_TIMEOUT, MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT));
    EXPECT_TRUE(WaitMessage());
    MSG Quit;
    // Taking the quit out also keeps it from ending any later loop.
    ASSERT_TRUE(PeekMessageA(&Quit, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), Quit.message);

    // What it cannot wait on fails at once.
    const int Closed = ::dup(First[0]);
    ::close(Closed);
    // A descriptor duplicated and closed at once gives a number that is not open, provided nothing
    // is opened in between.
    const HANDLE Gone = HandleFromFd(Closed);
    // Two different refusals: waiting for all handles together is an invalid parameter even though
    // both pipes are good, while a closed descriptor is an invalid handle.
    EXPECT_EQ(WAIT_FAILED, MsgWaitForMultipleObjects(2, Handles, TRUE, 20, QS_ALLINPUT));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(WAIT_FAILED, MsgWaitForMultipleObjects(1, &Gone, FALSE, 20, QS_ALLINPUT));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(TWinTest, NestedLoopInsideAHandlerRunsTimersAndPostedMessages) {
    HWND W = Create("w", WS_OVERLAPPED, 0, 0, 10, 10);
    static bool Done = false;
    Done = false;
    // WM_USER starts a loop of its own inside the handler. The timer message that this loop
    // dispatches enters the same handler again one level deeper and sets Done, which the outer
    // call then sees in its loop condition.
    Handle(W, [](HWND H, UINT M, WPARAM WP, LPARAM, LRESULT&) {
        if (M == WM_USER) {
            SetTimer(H, 9, 20, nullptr);
            PostMessageA(H, WM_USER + 1, 0, 0);
            MSG Msg;
            while (!Done && GetMessageA(&Msg, nullptr, 0, 0)) {
                TranslateMessage(&Msg);
                DispatchMessageA(&Msg);
            }
            // The timer repeats every 20 ms, so it has to be removed once it has ended the loop.
            KillTimer(H, 9);
            return true;
        }
        if (M == WM_TIMER && WP == 9) Done = true;
        return false;
    });
    ClearLog();
    // The call returns only after the nested loop has ended, so the test needs no pump of its own.
    // The posted message is expected before the timer's, as the timer is due only after 20 ms of
    // waiting.
    SendMessageA(W, WM_USER, 0, 0);
    EXPECT_TRUE(Done);
    EXPECT_EQ(Filtered({WM_USER, WM_USER + 1, WM_TIMER}), (Strings{"WM_USER", "WM_USER+1", "WM_TIMER"}));
}

// ------------------------------------------------------- focus, capture
TEST_F(TWinTest, FocusMovesWithKillAndSetFocus) {
    HWND Main = Create("main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    HWND A = Create("a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Main);
    HWND B = Create("b", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, Main);
    SetFocus(A);
    ClearLog();
    // The result is the window that had the focus before. The loser is told first, then the
    // gainer, although the filter names them the other way round.
    EXPECT_EQ(SetFocus(B), A);
    EXPECT_EQ(Filtered({WM_SETFOCUS, WM_KILLFOCUS}, nullptr, true),
              (Strings{"a:WM_KILLFOCUS", "b:WM_SETFOCUS"}));
    // The first entry since the log was cleared is a's WM_KILLFOCUS, and its WPARAM holds the
    // window that gets the focus.
    EXPECT_EQ(Entries()[0].WParam, reinterpret_cast<WPARAM>(B)) << "the loser learns who gains";
    EXPECT_EQ(GetFocus(), B);
    // Disabling the focused window takes the focus away.
    EnableWindow(B, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(B));
}

// The loser's WM_KILLFOCUS handler already sees the focus where it went;
// a handler that moves it elsewhere wins, and the gainer hears nothing.
TEST_F(TWinTest, FocusHasMovedWhenTheLoserHearsOfIt) {
    HWND Main = Create("main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    HWND A = Create("a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Main);
    HWND B = Create("b", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, Main);
    HWND C = Create("c", WS_CHILD | WS_VISIBLE, 40, 0, 10, 10, Main);
    static HWND SeenInKill = nullptr;
    static HWND Redirect = nullptr;
    SeenInKill = nullptr;
    Redirect = nullptr;
    Handle(A, [](HWND, UINT M, WPARAM, LPARAM, LRESULT&) {
        if (M == WM_KILLFOCUS) {
            SeenInKill = GetFocus();
            // This nested call does not come back into the handler: the focus is already at the
            // new window by then, so that window is the loser and not A.
            if (Redirect) SetFocus(Redirect);
        }
        return false;
    });
    SetFocus(A);
    SetFocus(B);
    EXPECT_EQ(SeenInKill, B);
    // The focus goes back to A while Redirect is still null; setting it only afterwards makes the
    // redirection act in the one change under test.
    SetFocus(A);
    Redirect = C;
    ClearLog();
    SetFocus(B);
    EXPECT_EQ(GetFocus(), C) << "the handler's choice stands";
    EXPECT_EQ(Filtered({WM_SETFOCUS}, B), (Strings{})) << "the window passed over gets no WM_SETFOCUS";
}

TEST_F(TWinTest, CaptureChangesAreAnnounced) {
    HWND Main = Create("main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    HWND A = Create("a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Main);
    HWND B = Create("b", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, Main);
    ClearLog();
    // Nobody held the capture, so there is no loser to inform; only the move from A to B below
    // produces a WM_CAPTURECHANGED.
    EXPECT_EQ(SetCapture(A), nullptr);
    EXPECT_EQ(SetCapture(B), A);
    EXPECT_EQ(Filtered({WM_CAPTURECHANGED}, nullptr, true), Strings{"a:WM_CAPTURECHANGED"});
    // LPARAM names the window that gains the capture. The entry is read as the last one in the
    // log, so nothing may happen between the change and this check.
    EXPECT_EQ(static_cast<HWND>(reinterpret_cast<void*>(Entries().back().LParam)), B);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Filtered({WM_CAPTURECHANGED}, nullptr, true),
              (Strings{"a:WM_CAPTURECHANGED", "b:WM_CAPTURECHANGED"}));
    SetCapture(A);
    SendMessageA(A, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr) << "cancel mode releases the capture";
}

// ----------------------------------------------------------------- input
TEST_F(TWinTest, ClickAndDoubleClickMessageOrder) {
    // The button's top left corner is at (110, 110) on the screen, the parent's origin plus its
    // own offset, so a press at (115, 115) is (5, 5) in its client area.
    HWND Main = Create("main", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    HWND Btn = Create("btn", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, Main);
    // The window became active when it was created; deactivating it makes the click have to
    // activate it, which puts WM_ACTIVATE into the log.
    SetActiveWindow(nullptr);
    PumpMessages();
    ClearLog();
    InjectMouseButton(TInjectedButton::Left, true, 115, 115);
    InjectMouseButton(TInjectedButton::Left, false, 115, 115);
    PumpMessages();
    // For both questions the button is logged before its parent, since it is the button's default
    // handling that passes them on to main.
    EXPECT_EQ(Filtered({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP,
                        WM_LBUTTONDBLCLK},
                       nullptr, true),
              (Strings{"btn:WM_MOUSEACTIVATE", "main:WM_MOUSEACTIVATE", "main:WM_ACTIVATE",
                       "btn:WM_SETCURSOR", "main:WM_SETCURSOR", "btn:WM_SETCURSOR", "main:WM_SETCURSOR",
                       "btn:WM_LBUTTONDOWN", "btn:WM_LBUTTONUP"}))
        << "the cursor is asked for at every mouse event, and the parent is asked first by default";
    // This refers to an entry inside the log, so it may be used only until the log is cleared
    // further down.
    const TLogEntry& Down = *std::find_if(Entries().begin(), Entries().end(),
                                          [](const TLogEntry& E) { return E.Msg == WM_LBUTTONDOWN; });
    EXPECT_EQ(GET_X_LPARAM(Down.LParam), 5) << "client coordinates";
    EXPECT_EQ(GET_Y_LPARAM(Down.LParam), 5);
    EXPECT_EQ(Down.WParam & MK_LBUTTON, MK_LBUTTON);
    ClearLog();
    FClock->Advance(100);
    // A second press within the time limit and one pixel away still counts as a double click; it
    // arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, not in addition to it.
    InjectMouseButton(TInjectedButton::Left, true, 116, 115);
    InjectMouseButton(TInjectedButton::Left, false, 116, 115);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}, Btn),
              (Strings{"WM_LBUTTONDBLCLK", "WM_LBUTTONUP"}));
    ClearLog();
    // One millisecond past the limit, so the same spot now gives a plain press.
    FClock->Advance(GetDoubleClickTime() + 1);
    InjectMouseButton(TInjectedButton::Left, true, 116, 115);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, Btn), Strings{"WM_LBUTTONDOWN"})
        << "too late for a double click";
    // The button is let go again so that no press is left held when the test ends.
    InjectMouseButton(TInjectedButton::Left, false, 116, 115);
    PumpMessages();
}

// A form behind a modal dialog is disabled: a press over one of its
// controls reaches nothing and activates nothing, whether the form was
// disabled before the press arrived or only while it waited in the queue.
TEST_F(TWinTest, APressOverADisabledFormsChildReachesNothing) {
    for (bool DisabledAfterQueued : {false, true}) {
        SCOPED_TRACE(DisabledAfterQueued ? "disabled while queued" : "disabled before");
        HWND Form = Create("form", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
        HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, Form);
        HWND Dialog = Create("dialog", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100);
        // With the dialog active, a press that wrongly activated the form would change the active
        // window. The press at (115, 115) lies inside the child, which covers (110, 110) to (160,
        // 130), and well away from the dialog.
        SetActiveWindow(Dialog);
        if (!DisabledAfterQueued) EnableWindow(Form, FALSE);
        PumpMessages();
        ClearLog();
        InjectMouseButton(TInjectedButton::Left, true, 115, 115);
        // The press is already in the queue when the form is disabled in this round, so the state
        // has to be looked at when the message is taken, not only when it is injected.
        if (DisabledAfterQueued) EnableWindow(Form, FALSE);
        InjectMouseButton(TInjectedButton::Left, false, 115, 115);
        PumpMessages();
        EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}, Child), Strings{});
        EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}, Form), Strings{});
        if (!DisabledAfterQueued) {
            EXPECT_EQ(Filtered({WM_MOUSEACTIVATE, WM_ACTIVATE}, Form), Strings{});
            EXPECT_EQ(GetActiveWindow(), Dialog);
        }
        DestroyWindow(Dialog);
        DestroyWindow(Form);
    }
}

TEST_F(TWinTest, DoubleClicksNeedTheClassStyle) {
    WNDCLASSA C{};
    // The class record is otherwise zero, so CS_DBLCLKS is not set; the procedure is the usual
    // recording one.
    C.lpfnWndProc = &TWinTest::RecordingProc;
    C.lpszClassName = "NoDouble";
    RegisterClassA(&C);
    HWND W = CreateWindowExA(0, "NoDouble", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
    ClearLog();
    // Both presses fall on the same point and the clock does not move between them, so only the
    // missing class style can keep the second from becoming a double click.
    for (int I = 0; I < 2; ++I) {
        InjectMouseButton(TInjectedButton::Left, true, 5, 5);
        InjectMouseButton(TInjectedButton::Left, false, 5, 5);
    }
    PumpMessages();
    EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, W), (Strings{"WM_LBUTTONDOWN", "WM_LBUTTONDOWN"}));
    DestroyWindow(W);
    UnregisterClassA("NoDouble", nullptr);
}

TEST_F(TWinTest, DragWithCaptureFollowsTheMouseOutsideTheWindow) {
    HWND Main = Create("main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND Src = Create("src", WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, Main);
    // The source takes the capture on the press and gives it up on the release; returning false
    // lets the messages go on as usual.
    Handle(Src, [](HWND H, UINT M, WPARAM, LPARAM, LRESULT&) {
        if (M == WM_LBUTTONDOWN) SetCapture(H);
        if (M == WM_LBUTTONUP) ReleaseCapture();
        return false;
    });
    ClearLog();
    InjectMouseButton(TInjectedButton::Left, true, 20, 20);
    // The press is handled before the mouse moves on, so the capture is in place when the move is
    // queued. Without it the move at (200, 150) would belong to the main window, which covers that
    // point.
    PumpMessages();
    InjectMouseMove(200, 150);
    InjectMouseButton(TInjectedButton::Left, false, 200, 150);
    PumpMessages();
    EXPECT_EQ(
        Filtered({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}, nullptr, true),
        (Strings{"src:WM_LBUTTONDOWN", "src:WM_MOUSEMOVE", "src:WM_LBUTTONUP", "src:WM_CAPTURECHANGED"}));
    const TLogEntry& Move = *std::find_if(Entries().begin(), Entries().end(),
                                          [](const TLogEntry& E) { return E.Msg == WM_MOUSEMOVE; });
    // Captured positions stay relative to the source's client area even outside it: 200 - 10 = 190
    // and 150 - 10 = 140.
    EXPECT_EQ(GET_X_LPARAM(Move.LParam), 190);
    EXPECT_EQ(GET_Y_LPARAM(Move.LParam), 140);
    EXPECT_EQ(Move.WParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TWinTest, KeysBecomeCharactersAndKeyState) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(W);
    ClearLog();
    // Keys are injected by key code, and the letter's code is the capital in both cases; the state
    // of Shift decides whether the character is small or capital.
    InjectKey('A', true);
    InjectKey('A', false);
    InjectKey(VK_SHIFT, true);
    InjectKey('B', true);
    InjectKey('B', false);
    InjectKey(VK_SHIFT, false);
    PumpMessages();
    Strings Chars;
    for (const TLogEntry& E : Entries())
        if (E.Msg == WM_CHAR) Chars.push_back(std::string(1, static_cast<char>(E.WParam)));
    EXPECT_EQ(Chars, (Strings{"a", "B"}));
    // Shift was pressed and released within the pump, so the high bit, which means "down", must be
    // clear again.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    InjectKey(VK_CONTROL, true);
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0)
        << "the asynchronous state follows the hardware at once";
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "the message state follows the messages taken";
    PumpMessages();
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    // Control is released and the release pumped, so the key does not stay down in either of the
    // two states.
    InjectKey(VK_CONTROL, false);
    PumpMessages();
}

TEST_F(TWinTest, KeysTypedAheadFollowTheFocusAndComeAfterTheirCharacters) {
    HWND Main = Create("main", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    HWND A = Create("a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, Main);
    HWND B = Create("b", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, Main);
    // A dialog's field that hands the focus on at a Tab, as Tab then Space would.
    Handle(A, [&](HWND, UINT Msg, WPARAM WParam, LPARAM, LRESULT& Result) {
        if (Msg != WM_CHAR || WParam != '\t') return false;
        SetFocus(B);
        Result = 0;
        return true;
    });
    SetFocus(A);
    ClearLog();
    // Everything is typed before the loop runs once.
    for (WORD Vk : {WORD('X'), WORD(VK_TAB), WORD(VK_SPACE)}) {
        InjectKey(Vk, true);
        InjectKey(Vk, false);
    }
    PumpMessages();
    // X and Tab reach a with key and character. Space was typed while a still had the focus but
    // goes to b, because the receiving window is chosen when the key is taken.
    EXPECT_EQ(
        Filtered({WM_KEYDOWN, WM_CHAR}, nullptr, true),
        (Strings{"a:WM_KEYDOWN", "a:WM_CHAR", "a:WM_KEYDOWN", "a:WM_CHAR", "b:WM_KEYDOWN", "b:WM_CHAR"}));
    // A key whose window went away before the loop took it is lost, not kept for a later window.
    InjectKey('Y', true);
    // The press of Y is still in the queue when its window goes away; the pump that follows, with
    // neither focus nor active window, has to drop it.
    DestroyWindow(Main);
    ASSERT_EQ(GetFocus(), nullptr);
    ASSERT_EQ(GetActiveWindow(), nullptr);
    ClearLog();
    PumpMessages();
    HWND C = Create("c", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // The new window has the focus during this pump, so a key that had been kept back would show
    // up in its log.
    SetFocus(C);
    PumpMessages();
    EXPECT_TRUE(Filtered({WM_KEYDOWN, WM_CHAR}).empty());
    InjectKey('Y', false);
    PumpMessages();
}

// Posted messages are taken before keys and clicks already waiting, those
// before painting, and painting before timers: what a key's handler posts
// is handled before the next key typed.
TEST_F(TWinTest, PostedMessagesComeBeforeInputThenPaintThenTimers) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(W);
    // The paint that follows creation is handled here, so that the WM_PAINT counted below comes
    // from InvalidateRect alone.
    PumpMessages();
    Handle(W, [](HWND H, UINT Msg, WPARAM WParam, LPARAM, LRESULT&) {
        if (Msg == WM_KEYDOWN && WParam == 'A') PostMessageA(H, WM_USER + 1, 0, 0);
        return false;
    });
    // The work is prepared in the reverse of the expected order: first a timer that falls due,
    // then an invalid area, then keys and a click, and the posted message last. Order of arrival
    // thus cannot explain the result.
    SetTimer(W, 1, 10, nullptr);
    FClock->Advance(10);
    InvalidateRect(W, nullptr, FALSE);
    for (WORD Vk : {WORD('A'), WORD(VK_RETURN)})
        InjectKey(Vk, true);
    InjectMouseButton(TInjectedButton::Left, true, 50, 50);
    PostMessageA(W, WM_USER, 0, 0);
    ClearLog();
    // One message at a time, as the loop takes them.
    Strings Taken;
    MSG M;
    // The limit of 20 ends the loop if some message never stops coming, such as a paint that
    // nobody validates.
    while (Taken.size() < 20 && PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
        Taken.push_back(M.message == WM_USER       ? "WM_USER"
                        : M.message == WM_USER + 1 ? "WM_USER+1"
                        : M.message == WM_KEYDOWN  ? (M.wParam == 'A' ? "A down" : "Enter down")
                        : M.message == WM_CHAR     ? "char " + std::to_string(M.wParam)
                        : M.message == WM_LBUTTONDOWN ? "press"
                        : M.message == WM_PAINT       ? "WM_PAINT"
                        : M.message == WM_TIMER       ? "WM_TIMER"
                                                      : "other " + std::to_string(M.message));
        // Removed at its first message, before a further period can add another WM_TIMER.
        if (M.message == WM_TIMER) KillTimer(W, 1);
        // Translating comes before dispatching, so the character is queued before the handler of
        // the same key posts its message. That is why "char 97" stands ahead of "WM_USER+1".
        TranslateMessage(&M);
        DispatchMessageA(&M);
    }
    // Messages that are not under test were recorded with their numbers and are dropped here, so
    // the comparison covers only the priorities.
    Taken.erase(std::remove_if(Taken.begin(), Taken.end(), [](const std::string& S) { return S.starts_with("other"); }),
                Taken.end());
    // 97 is the small a, as Shift is not down, and 13 is what Enter translates to. The message
    // posted by A's handler comes before Enter although Enter had been waiting longer.
    EXPECT_EQ(Taken, (Strings{"WM_USER", "A down", "char 97", "WM_USER+1", "Enter down", "char 13", "press",
                              "WM_PAINT", "WM_TIMER"}));
    for (WORD Vk : {WORD('A'), WORD(VK_RETURN)})
        InjectKey(Vk, false);
    InjectMouseButton(TInjectedButton::Left, false, 50, 50);
    PumpMessages();
}

// ------------------------------------------------------------------ hooks
namespace {
// The hook procedures take no context of their own, so the handles from installing them are kept
// here, where the procedures need them to call the next hook.
HHOOK CallHook = nullptr, GetHook = nullptr, MouseHook = nullptr;
Strings HookLog;
// Runs for sent messages before the window procedure does. It notes only WM_USER and always passes
// the call on, since it is there to watch and not to change anything.
LRESULT CallWndHook(int Code, WPARAM WP, LPARAM LP) {
    auto* C = reinterpret_cast<CWPSTRUCT*>(LP);
    if (C->message == WM_USER) HookLog.push_back("call:" + TWinTest::MessageName(C->message));
    return CallNextHookEx(CallHook, Code, WP, LP);
}
// Changes the message in place as it leaves the queue: the loop still gets and dispatches an
// entry, but as WM_NULL. The test for PM_REMOVE keeps a mere look at the queue from altering it.
LRESULT GetMsgHook(int Code, WPARAM WP, LPARAM LP) {
    auto* M = reinterpret_cast<MSG*>(LP);
    if (Code == HC_ACTION && WP == PM_REMOVE && M->message == WM_USER + 1) M->message = WM_NULL; // swallowed
    return CallNextHookEx(GetHook, Code, WP, LP);
}
// A non-zero answer discards the mouse message. Only the press is refused, so the matching release
// still reaches the window.
LRESULT MouseHookProc(int Code, WPARAM WP, LPARAM LP) {
    if (Code == HC_ACTION && WP == WM_LBUTTONDOWN) return 1; // discarded
    return CallNextHookEx(MouseHook, Code, WP, LP);
}
} // namespace

TEST_F(TWinTest, HooksSeeMessagesFirstAndCanSwallowThem) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HookLog.clear();
    Handle(W, [](HWND, UINT M, WPARAM, LPARAM, LRESULT&) {
        if (M == WM_USER) HookLog.push_back("window:WM_USER");
        return false;
    });
    CallHook = SetWindowsHookExA(WH_CALLWNDPROC, CallWndHook, nullptr, GetCurrentThreadId());
    GetHook = SetWindowsHookExA(WH_GETMESSAGE, GetMsgHook, nullptr, GetCurrentThreadId());
    MouseHook = SetWindowsHookExA(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(CallHook && GetHook && MouseHook);
    SendMessageA(W, WM_USER, 0, 0);
    // The hook and the window's handler write to the same list, which is what makes their order
    // comparable.
    EXPECT_EQ(HookLog, (Strings{"call:WM_USER", "window:WM_USER"}));
    ClearLog();
    PostMessageA(W, WM_USER + 1, 0, 0);
    InjectMouseButton(TInjectedButton::Left, true, 10, 10);
    InjectMouseButton(TInjectedButton::Left, false, 10, 10);
    PumpMessages();
    // The posted message appears as WM_NULL, and of the click only the release is left.
    EXPECT_EQ(Filtered({WM_USER + 1, WM_NULL, WM_LBUTTONDOWN, WM_LBUTTONUP}, W),
              (Strings{"WM_NULL", "WM_LBUTTONUP"}));
    EXPECT_TRUE(UnhookWindowsHookEx(CallHook));
    EXPECT_TRUE(UnhookWindowsHookEx(GetHook));
    EXPECT_TRUE(UnhookWindowsHookEx(MouseHook));
    // The hook has already been removed, so taking it out a second time must fail.
    EXPECT_FALSE(UnhookWindowsHookEx(MouseHook));
    HookLog.clear();
    // With the hooks gone, the window's handler alone writes to the list.
    SendMessageA(W, WM_USER, 0, 0);
    EXPECT_EQ(HookLog, Strings{"window:WM_USER"});
}

// --------------------------------------------------------------- painting
TEST_F(TWinTest, InvalidationCoalescesIntoOnePaint) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The first paint after showing is used up here, so that later counts start from a fully valid
    // window.
    PumpMessages();
    static TRect Painted;
    Handle(W, [](HWND H, UINT M, WPARAM, LPARAM, LRESULT&) {
        if (M != WM_PAINT) return false;
        // BeginPaint hands over the update rectangle and validates the window; without this pair
        // the area would stay invalid and WM_PAINT would keep coming.
        PAINTSTRUCT PS;
        BeginPaint(H, &PS);
        Painted = PS.rcPaint;
        EndPaint(H, &PS);
        return true;
    });
    ClearLog();
    TRect A{10, 10, 20, 20}, B{50, 40, 60, 45};
    InvalidateRect(W, &A, FALSE);
    InvalidateRect(W, &B, FALSE);
    TRect U;
    EXPECT_TRUE(GetUpdateRect(W, &U, FALSE));
    // The two rectangles do not touch, and what is reported is the smallest one around both: left
    // and top from A, right and bottom from B.
    EXPECT_EQ(U, Rect(10, 10, 60, 45));
    PumpMessages();
    EXPECT_EQ(Filtered({WM_PAINT}), Strings{"WM_PAINT"});
    EXPECT_EQ(Painted, Rect(10, 10, 60, 45));
    EXPECT_FALSE(GetUpdateRect(W, &U, FALSE));
    ClearLog();
    InvalidateRect(W, &A, FALSE);
    // Validating exactly what was invalidated leaves nothing to paint, so no WM_PAINT may follow.
    ValidateRect(W, &A);
    PumpMessages();
    EXPECT_TRUE(Filtered({WM_PAINT}).empty());
}

TEST_F(TWinTest, ParentsPaintBeforeChildrenAndNeverOverAClippedChild) {
    HWND Main = Create("main", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100);
    HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, Main);
    Handle(Main, SolidPainter(RGB(255, 0, 0)));
    Handle(Child, SolidPainter(RGB(0, 0, 255)));
    PumpMessages();
    // (5, 5) belongs to the parent alone, while (15, 15) lies in the child, which covers 10 to 30
    // in both directions; reading through the parent shows the child's pixels there.
    EXPECT_EQ(GetWindowPixel(Main, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetWindowPixel(Main, 15, 15), RGB(0, 0, 255));
    ClearLog();
    // Repainting the parent alone leaves the clipped child's pixels.
    Handle(Child, [](HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; });
    // The parent changes from red to green and the child no longer paints its blue, so blue left
    // at (15, 15) can only be the old pixels that clipping protected.
    Handle(Main, SolidPainter(RGB(0, 255, 0)));
    InvalidateRect(Main, nullptr, TRUE);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_PAINT}, nullptr, true), Strings{"main:WM_PAINT"});
    EXPECT_EQ(GetWindowPixel(Main, 5, 5), RGB(0, 255, 0));
    EXPECT_EQ(GetWindowPixel(Main, 15, 15), RGB(0, 0, 255));
    // Without WS_CLIPCHILDREN the parent paints over the child, which is
    // invalidated with it and painted after it.
    SetWindowLongPtr(Main, GWL_STYLE, WS_POPUP);
    Handle(Child, SolidPainter(RGB(0, 0, 255)));
    ClearLog();
    InvalidateRect(Main, nullptr, TRUE);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_PAINT}, nullptr, true), (Strings{"main:WM_PAINT", "child:WM_PAINT"}));
    // Blue again, because the child painted after the parent had gone over it with green.
    EXPECT_EQ(GetWindowPixel(Main, 15, 15), RGB(0, 0, 255));
}

TEST_F(TWinTest, AParentShowsThroughWhatAChildsRegionCutsAway) {
    HWND Main = Create("main", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100);
    HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, Main);
    Handle(Main, SolidPainter(RGB(255, 0, 0)));
    Handle(Child, SolidPainter(RGB(0, 0, 255)));
    PumpMessages();
    ASSERT_EQ(GetWindowPixel(Main, 10, 15), RGB(0, 0, 255));
    // The child keeps only its part right of x = 2.
    SetWindowRgn(Child, CreateRectRgn(2, 0, 20, 20), TRUE);
    PumpMessages();
    // The child starts at x = 10 in the parent, so the parent's columns 10 and 11 are the child's
    // 0 and 1, which the region cuts off; column 12 is the first it keeps. The region belongs to
    // the window once it is set, so the test does not delete it.
    EXPECT_EQ(GetWindowPixel(Main, 10, 15), RGB(255, 0, 0));
    EXPECT_EQ(GetWindowPixel(Main, 11, 15), RGB(255, 0, 0));
    EXPECT_EQ(GetWindowPixel(Main, 12, 15), RGB(0, 0, 255));
    // Without the region the child covers its rectangle again.
    SetWindowRgn(Child, nullptr, TRUE);
    PumpMessages();
    EXPECT_EQ(GetWindowPixel(Main, 10, 15), RGB(0, 0, 255));
}

TEST_F(TWinTest, EraseBackgroundUsesTheClassBrush) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30);
    // The window is blackened first, since a white background on a window that is already white
    // would prove nothing.
    HDC DC = GetDC(W);
    TRect R{0, 0, 30, 30};
    FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(W, DC);
    EXPECT_EQ(GetWindowPixel(W, 3, 3), RGB(0, 0, 0));
    ClearLog();
    InvalidateRect(W, nullptr, TRUE);
    PumpMessages();
    // The erase request comes after WM_PAINT because it is sent while the paint is being handled,
    // and it fills with the class brush, here white.
    EXPECT_EQ(Filtered({WM_PAINT, WM_ERASEBKGND}), (Strings{"WM_PAINT", "WM_ERASEBKGND"}));
    EXPECT_EQ(GetWindowPixel(W, 3, 3), RGB(255, 255, 255));
}

TEST_F(TWinTest, ScrollWindowExMovesPixelsAndInvalidatesTheUncoveredStrip) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
    PumpMessages();
    HDC DC = GetDC(W);
    // Each row carries its own number as its red value, so a pixel read later tells which row it
    // came from.
    for (int Y = 0; Y < 40; ++Y)
        SetPixel(DC, 0, Y, RGB(Y, 0, 0));
    ReleaseDC(W, DC);
    // An existing region has to be passed in, as the call replaces the contents of one and does
    // not create it. It remains the test's own and is deleted at the end.
    HRGN Update = CreateRectRgn(0, 0, 0, 0);
    TRect UpdateRect;
    EXPECT_EQ(ScrollWindowEx(W, 0, -10, nullptr, nullptr, Update, &UpdateRect, SW_INVALIDATE | SW_ERASE),
              SIMPLEREGION);
    // Moving up by 10 brings row 10 to row 0 and row 39 to row 29; rows 30 to 39 have no source
    // and make up the strip reported.
    EXPECT_EQ(GetWindowPixel(W, 0, 0), RGB(10, 0, 0));
    EXPECT_EQ(GetWindowPixel(W, 0, 29), RGB(39, 0, 0));
    EXPECT_EQ(UpdateRect, Rect(0, 30, 40, 40));
    TRect Pending;
    // SW_INVALIDATE also adds the strip to the window's own update area, besides handing it back.
    EXPECT_TRUE(GetUpdateRect(W, &Pending, FALSE));
    EXPECT_EQ(Pending, Rect(0, 30, 40, 40));
    DeleteObject(Update);
}

TEST_F(TWinTest, ScrollWindowExMovesOverlappingAreasInEveryDirection) {
    // A scroll rectangle and a clip rectangle that cross, so that the moved
    // area reads pixels that other parts of it overwrite.
    struct TCase {
        int DX, DY;
    } Cases[] = {{5, 3}, {-5, -3}, {4, -2}, {-4, 2}, {7, 0}, {-7, 0}, {0, 6}, {0, -6}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.DX << "," << C.DY);
        HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
        PumpMessages();
        HDC DC = GetDC(W);
        // The colour of a pixel encodes both its coordinates, so the position it was copied from
        // can be read back exactly.
        for (int Y = 0; Y < 30; ++Y)
            for (int X = 0; X < 40; ++X) SetPixel(DC, X, Y, RGB(X, Y, 7));
        ReleaseDC(W, DC);
        // The two rectangles overlap in (2, 4) to (33, 27), and only inside that area may pixels
        // change.
        const TRect Area = Rect(2, 1, 36, 27), Clip = Rect(0, 4, 33, 30);
        ScrollWindowEx(W, C.DX, C.DY, &Area, &Clip, nullptr, nullptr, 0);
        TRect Bound;
        IntersectRect(&Bound, &Area, &Clip);
        for (int Y = 0; Y < 30; ++Y)
            for (int X = 0; X < 40; ++X) {
                // A pixel changes only if both it and its source lie in the common area. For a
                // shift of (5, 3), (10, 10) takes the pixel of (5, 7), but (6, 10) would need (1,
                // 7), left of the area, and so keeps its own.
                const TPoint From{X - C.DX, Y - C.DY};
                const bool Moved = PtInRect(&Bound, TPoint{X, Y}) && PtInRect(&Bound, From);
                const COLORREF Expected = Moved ? RGB(From.X, From.Y, 7) : RGB(X, Y, 7);
                // Stops at the first wrong pixel, as a broken copy could otherwise report up to
                // 1200 failures for each shift.
                ASSERT_EQ(GetWindowPixel(W, X, Y), Expected) << X << "," << Y;
            }
        DestroyWindow(W);
    }
}

TEST_F(TWinTest, WindowRegionsClipDrawingAndHitTesting) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 100, 100, 40, 40);
    PumpMessages();
    SetWindowRgn(W, CreateEllipticRgn(0, 0, 40, 40), TRUE);
    // Serves only to receive a copy of the window's region, so it is deleted at the end; the
    // ellipse itself was handed to the window.
    HRGN Probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(W, Probe), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(Probe, 0, 0));
    // (101, 101) is (1, 1) in the window, outside the ellipse, and no other window lies beneath,
    // so the answer is null.
    EXPECT_EQ(WindowFromPoint({101, 101}), nullptr) << "the corner is cut away";
    EXPECT_EQ(WindowFromPoint({120, 120}), W);
    HDC DC = GetDC(W);
    TRect R{0, 0, 40, 40};
    // The whole rectangle is filled, corners included, so a corner that is not black shows that
    // the region limits drawing as well as hit testing.
    FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(W, DC);
    EXPECT_NE(GetWindowPixel(W, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetWindowPixel(W, 20, 20), RGB(0, 0, 0));
    DeleteObject(Probe);
}

// --------------------------------------------------------------- geometry
TEST_F(TWinTest, CoordinatesZOrderAndHitTesting) {
    HWND Main = Create("main", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 50, 200, 100);
    HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 10, 20, 50, 30, Main);
    HWND Hidden = Create("hidden", WS_CHILD, 10, 20, 50, 30, Main);
    TPoint P{0, 0};
    ClientToScreen(Child, &P);
    // The parent's origin, its border of one pixel and the child's offset add up: 100 + 1 + 10 =
    // 111 and 50 + 1 + 20 = 71.
    EXPECT_EQ(P, Point(111, 71)) << "one pixel of border";
    TRect R;
    GetWindowRect(Child, &R);
    EXPECT_EQ(R, Rect(111, 71, 161, 101));
    GetClientRect(Main, &R);
    // The border takes one pixel from each side, so 200 by 100 leaves 198 by 98.
    EXPECT_EQ(R, Rect(0, 0, 198, 98));
    TPoint Q{5, 5};
    MapWindowPoints(Child, Main, &Q, 1);
    EXPECT_EQ(Q, Point(15, 25));
    // Child and Hidden share the same rectangle, so this screen point lies in both and visibility
    // alone decides. The next call takes a point in the parent's client area and follows other
    // rules.
    EXPECT_EQ(WindowFromPoint({115, 75}), Child) << "the hidden window is skipped";
    EXPECT_EQ(ChildWindowFromPoint(Main, {15, 25}), Hidden) << "topmost child at the point, hidden or not";
    // Inside the parent but over none of its children, so the parent itself is the answer.
    EXPECT_EQ(ChildWindowFromPoint(Main, {150, 80}), Main);
    EXPECT_TRUE(IsChild(Main, Child));
    EXPECT_FALSE(IsChild(Child, Main));
    EXPECT_EQ(GetParent(Child), Main);
    HWND Other = Create("other", WS_POPUP | WS_VISIBLE, 120, 60, 50, 50);
    EXPECT_EQ(WindowFromPoint({130, 80}), Other);
    // (130, 80) lies both in Other and in Main's child. Raising Main to the top-most band brings
    // the child out, and HWND_TOP for Other afterwards lifts it only within the normal band.
    SetWindowPos(Main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint({130, 80}), Child);
    EXPECT_NE(GetWindowLongPtr(Main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SetWindowPos(Other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint({130, 80}), Child) << "a top-most window stays above normal ones";
}

// However the owner comes up, its owned windows stay above it in their own
// order, and input over them reaches them.
TEST_F(TWinTest, OwnedWindowsStayAboveTheirOwnerWhenItComesUp) {
    const std::vector<std::pair<const char*, std::function<void(HWND)>>> Ways{
        {"BringWindowToTop", [](HWND O) { BringWindowToTop(O); }},
        {"SetWindowPos HWND_TOP",
         [](HWND O) { SetWindowPos(O, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }},
        {"SetForegroundWindow", [](HWND O) { SetForegroundWindow(O); }},
        {"a click where it is not covered",
         [](HWND) {
             // (290, 240) is inside the owner, which ends at (300, 250), and outside both owned
             // windows, so the click raises the owner through its own area.
             InjectMouseButton(TInjectedButton::Left, true, 290, 240);
             InjectMouseButton(TInjectedButton::Left, false, 290, 240);
             PumpMessages();
         }},
        {"shown again",
         [](HWND O) {
             ShowWindow(O, SW_HIDE);
             ShowWindow(O, SW_SHOW);
         }},
    };
    for (const auto& [Way, Raise] : Ways) {
        SCOPED_TRACE(Way);
        HWND Owner = Create("owner", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
        HWND Lower = Create("lower", WS_POPUP | WS_VISIBLE, 120, 110, 60, 60, Owner);
        HWND Upper = Create("upper", WS_POPUP | WS_VISIBLE, 150, 120, 60, 60, Owner);
        HWND Other = Create("other", WS_POPUP | WS_VISIBLE, 0, 0, 400, 90);
        // Another window between them.
        SetWindowPos(Other, Lower, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetActiveWindow(Other);
        // The owner starts at the very bottom, so each way of raising it has something to do.
        SetWindowPos(Owner, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpMessages();
        Raise(Owner);
        PumpMessages();
        std::vector<HWND> Order;
        // Walks the top-level windows from the top down. The unrelated window is left out, since
        // its place may differ from one way to the next.
        for (HWND H = GetTopWindow(nullptr); H; H = GetWindow(H, GW_HWNDNEXT))
            if (H != Other) Order.push_back(H);
        EXPECT_EQ(Order, (std::vector<HWND>{Upper, Lower, Owner})) << "just above it, in their order";
        // (160, 130) lies in both owned windows, so it tells their order; (125, 115) is in Lower
        // only.
        EXPECT_EQ(WindowFromPoint({160, 130}), Upper) << "where both owned windows lie";
        EXPECT_EQ(WindowFromPoint({125, 115}), Lower);
        EXPECT_EQ(WindowFromPoint({290, 240}), Owner);
        ClearLog();
        InjectMouseButton(TInjectedButton::Left, true, 160, 130);
        InjectMouseButton(TInjectedButton::Left, false, 160, 130);
        PumpMessages();
        EXPECT_EQ(Filtered({WM_LBUTTONDOWN}, nullptr, true), Strings{"upper:WM_LBUTTONDOWN"});
        EXPECT_EQ(WindowFromPoint({160, 130}), Upper) << "the click leaves it on top";
        // None of this round's windows is destroyed by hand, so the reset is what clears them away
        // before the next round creates its own.
        ResetWindowSystem();
    }
}

// An owner given later through the window long, and one that is top-most:
// the owned window goes above it.
TEST_F(TWinTest, AnOwnerGivenLaterOrTopMostHasItsOwnedWindowAbove) {
    HWND Owner = Create("owner", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
    HWND Tool = Create("tool", WS_POPUP | WS_VISIBLE, 150, 120, 60, 60);
    SetWindowPos(Owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(WindowFromPoint({160, 130}), Owner) << "not owned yet";
    // For a top-level window this entry sets the owner. The order is expected to change through
    // that alone, with no call to move either window.
    SetWindowLongPtr(Tool, GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
    EXPECT_EQ(WindowFromPoint({160, 130}), Tool);
    HWND Top = Create("top", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100, nullptr, WS_EX_TOPMOST);
    // The owned window is created without the top-most style itself, so it can only get above its
    // owner by following the owner's band.
    HWND Owned = Create("owned", WS_POPUP | WS_VISIBLE, 420, 120, 30, 30, Top);
    EXPECT_EQ(WindowFromPoint({430, 130}), Owned) << "above a top-most owner from its creation";
}

TEST_F(TWinTest, MoveAndSizeSendPositionMessages) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    ClearLog();
    MoveWindow(W, 10, 20, 60, 70, TRUE);
    EXPECT_EQ(
        Filtered({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
        (Strings{"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_MOVE", "WM_SIZE"}));
    // WM_SIZE ends the expected sequence, so the last entry is the one that carries the new size,
    // width in the low word and height in the high one.
    const TLogEntry& Size = Entries().back();
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(Size.LParam)), 60);
    EXPECT_EQ(HIWORD(static_cast<DWORD_PTR>(Size.LParam)), 70);
    // A handler of WM_WINDOWPOSCHANGING may change the outcome.
    Handle(W, [](HWND, UINT M, WPARAM, LPARAM LP, LRESULT&) {
        // LPARAM points to the proposed position, and what is written there is what gets applied.
        if (M == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(LP)->cx = 33;
        return false;
    });
    MoveWindow(W, 10, 20, 80, 80, TRUE);
    TRect R;
    GetWindowRect(W, &R);
    // The handler's width of 33 replaces the 80 asked for, giving a right edge of 10 + 33 = 43;
    // the height of 80 is untouched and gives 20 + 80 = 100.
    EXPECT_EQ(R, Rect(10, 20, 43, 100));
    // Deferred positioning applies every move at the end.
    HDWP D = BeginDeferWindowPos(1);
    // The returned handle replaces the old one, as the call may hand back a different structure.
    D = DeferWindowPos(D, W, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(W, &R);
    // Still at the old place: the move is only noted until the batch is ended.
    EXPECT_EQ(R.Left, 10);
    EXPECT_TRUE(EndDeferWindowPos(D));
    GetWindowRect(W, &R);
    EXPECT_EQ(R.TopLeft(), Point(1, 2));
}

TEST_F(TWinTest, ShowWindowWithoutActivationAndHiding) {
    HWND A = Create("a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HWND B = Create("b", WS_POPUP, 60, 0, 50, 50);
    EXPECT_EQ(GetActiveWindow(), A);
    // ShowWindow answers whether the window was visible before, not whether it succeeded: false
    // here, and true when the window is hidden below.
    EXPECT_FALSE(ShowWindow(B, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(B));
    EXPECT_EQ(GetActiveWindow(), A) << "shown without activation";
    ClearLog();
    EXPECT_TRUE(ShowWindow(B, SW_HIDE));
    EXPECT_EQ(Filtered({WM_SHOWWINDOW}, B), Strings{"WM_SHOWWINDOW"});
    // A WPARAM of zero means the window is being hidden.
    EXPECT_EQ(Entries().front().WParam, 0u);
    EXPECT_FALSE(IsWindowVisible(B));
    ShowWindow(B, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), B);
    ShowWindow(B, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), A) << "hiding the active window activates another";
    ShowWindow(A, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(A));
    TRect R, Work;
    GetWindowRect(A, &R);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &Work, 0);
    // The maximised window is expected to fill the work area exactly, and restoring brings back
    // the rectangle from before.
    EXPECT_EQ(R, Work);
    ShowWindow(A, SW_RESTORE);
    GetWindowRect(A, &R);
    EXPECT_EQ(R, Rect(0, 0, 50, 50));
}

// ------------------------------------------------ the outside world
TEST_F(TWinTest, DeviceChangesReachEveryTopLevelWindowButMessageOnlyOnes) {
    HWND Hidden = AllocateHWnd(&TWinTest::RecordingProc);
    // This window does not come from the fixture's Create, so its name for the log is entered by
    // hand; the message-only window below needs the same.
    Names()[Hidden] = "hidden";
    HWND Shown = Create("shown", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND Child = Create("child", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, Shown);
    HWND MessageOnly =
        CreateWindowExA(0, "TestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    Names()[MessageOnly] = "message-only";
    ClearLog();
    // The notice is given from another thread, and that thread is joined before pumping, so
    // whatever it queued is there when the loop looks.
    std::thread Monitor([] { NotifyHidDeviceChange(); });
    Monitor.join();
    PumpMessages();
    Strings Got = Filtered({WM_DEVICECHANGE}, nullptr, true);
    // Sorted because the order in which the windows are told is not part of what is checked.
    std::sort(Got.begin(), Got.end());
    EXPECT_EQ(Got, (Strings{"hidden:WM_DEVICECHANGE", "shown:WM_DEVICECHANGE"}));
    for (const TLogEntry& E : Entries()) {
        if (E.Msg == WM_DEVICECHANGE) {
            EXPECT_EQ(E.WParam, DBT_DEVNODES_CHANGED);
        }
    }
    (void)Child;
    DeallocateHWnd(Hidden);
    EXPECT_FALSE(IsWindow(Hidden));
}

TEST_F(TWinTest, TheLoopServesSynchronizedCallsFromWorkers) {
    HWND W = Create("w", WS_POPUP, 0, 0, 10, 10);
    std::atomic<Cardinal> RanOn{0};
    std::thread Worker([&] {
        // The worker stays in Synchronize until the main thread has run the call, so its WM_USER
        // is posted only afterwards. The loop does nothing but get and dispatch messages, so the
        // call must have been served while GetMessage waited.
        TThread::Synchronize(nullptr, TThreadMethod([&] { RanOn = GetCurrentThreadId(); }));
        PostMessageA(W, WM_USER, 0, 0);
    });
    MSG M;
    while (GetMessageA(&M, nullptr, 0, 0)) {
        DispatchMessageA(&M);
        if (M.message == WM_USER) break;
    }
    Worker.join();
    EXPECT_EQ(RanOn.load(), GetCurrentThreadId());
}

TEST_F(TWinTest, SendMessageFromAWorkerRunsOnTheGuiThread) {
    HWND W = Create("w", WS_POPUP, 0, 0, 10, 10);
    static Cardinal HandledOn = 0;
    // The answer of 99 has to travel back to the worker, whose send waits until this handler has
    // returned on the other thread.
    Handle(W, [](HWND, UINT M, WPARAM, LPARAM, LRESULT& R) {
        if (M != WM_USER) return false;
        HandledOn = GetCurrentThreadId();
        R = 99;
        return true;
    });
    std::atomic<LRESULT> Result{0};
    std::thread Worker([&] {
        Result = SendMessageA(W, WM_USER, 0, 0);
        // Posted only after the send has returned, so when the loop ends on this message the
        // result is already stored and the join does not block for long.
        PostMessageA(W, WM_USER + 1, 0, 0);
    });
    MSG M;
    while (GetMessageA(&M, nullptr, 0, 0)) {
        DispatchMessageA(&M);
        if (M.message == WM_USER + 1) break;
    }
    Worker.join();
    EXPECT_EQ(Result.load(), 99);
    EXPECT_EQ(HandledOn, GetCurrentThreadId());
}

TEST_F(TWinTest, TextAndRegisteredMessages) {
    HWND W = Create("caption", WS_POPUP, 0, 0, 10, 10);
    char Buffer[5];
    // Five bytes hold four characters and the closing zero; the result counts the characters only.
    EXPECT_EQ(GetWindowTextA(W, Buffer, sizeof(Buffer)), 4) << "cut to the buffer";
    EXPECT_STREQ(Buffer, "capt");
    SetWindowTextA(W, "x");
    EXPECT_EQ(GetWindowTextLengthA(W), 1);
    UINT A = RegisterWindowMessageA("TaskbarCreated");
    // Registered messages have numbers from 0xC000 up, above the range applications pick for
    // themselves.
    EXPECT_GE(A, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("taskbarcreated"), A) << "names ignore case";
    EXPECT_NE(RegisterWindowMessageA("OPDESTROYCLOSEBTN"), A);
}

TEST_F(TWinTest, CaptionAndBorderDragsMoveAndSizeTheWindow) {
    struct TCase {
        const char* Name;
        DWORD Style;
        LRESULT ForcedHit; // 0: the default hit test
        TPoint Press, Release;
        TRect Expected;
    };
    // The window starts as (100, 100) to (300, 200). A caption drag by (30, 20) shifts all four
    // edges, the one by (-10, 20) likewise, while 20 pixels on the right border move only the
    // right edge, from 300 to 320.
    const TCase Cases[] = {
        {"caption", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, {120, 110}, {150, 130}, {130, 120, 330, 220}},
        {"borderless window answering HTCAPTION",
         WS_POPUP | WS_VISIBLE,
         HTCAPTION,
         {150, 150},
         {140, 170},
         {90, 120, 290, 220}},
        {"right border of a sizeable window",
         WS_POPUP | WS_THICKFRAME | WS_VISIBLE,
         0,
         {298, 150},
         {318, 150},
         {100, 100, 320, 200}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        HWND W = Create("w", C.Style, 100, 100, 200, 100);
        static TPoint Release;
        static LRESULT Hit;
        Release = C.Release;
        Hit = C.ForcedHit;
        Handle(W, [](HWND, UINT M, WPARAM, LPARAM, LRESULT& R) {
            // With Hit at zero the default hit test decides; otherwise the whole window passes for
            // its caption, which lets a borderless window be dragged.
            if (M == WM_NCHITTEST && Hit) {
                R = Hit;
                return true;
            }
            // Sent when the moving or sizing loop starts. Injecting the rest of the drag from here
            // lets that loop receive it, and the release is what ends the loop.
            if (M == WM_ENTERSIZEMOVE) {
                // The hand moves once the loop has the mouse.
                InjectMouseMove(Release.X, Release.Y);
                InjectMouseButton(TInjectedButton::Left, false, Release.X, Release.Y);
            }
            return false;
        });
        InjectMouseMove(C.Press.X, C.Press.Y);
        InjectMouseButton(TInjectedButton::Left, true, C.Press.X, C.Press.Y);
        // The loop runs inside the handling of the press, so this pump returns only when the drag
        // is over.
        PumpMessages();
        TRect R;
        GetWindowRect(W, &R);
        EXPECT_EQ(R, C.Expected);
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(W);
    }
}

// A whole drag queued before its press is handled (the program was busy):
// the moves and the release, over none of the program's windows, belong to
// the sizing loop that the press starts, which sizes the window by them and
// ends with the release.
TEST_F(TWinTest, ADragQueuedBeforeItsPressIsHandledReachesTheSizingLoop) {
    HWND W = Create("w", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 100, 100, 200, 100);
    // Without the release the loop would wait for ever: a late timer ends it.
    static bool GaveUp;
    GaveUp = false;
    // Releasing the capture breaks off the sizing loop, so a lost release shows as a failed check
    // and not as a hang.
    const UINT_PTR Timer = SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) {
        GaveUp = true;
        ReleaseCapture();
    });
    InjectMouseMove(298, 150);
    InjectMouseButton(TInjectedButton::Left, true, 298, 150);
    InjectMouseMove(330, 160);
    InjectMouseMove(358, 170);
    InjectMouseButton(TInjectedButton::Left, false, 358, 170);
    PumpMessages();
    EXPECT_FALSE(GaveUp) << "the release never reached the loop";
    TRect R;
    GetWindowRect(W, &R);
    // The press at x = 298 and the release at 358 are 60 apart, which takes the right edge from
    // 300 to 360. The pointer's way down from 150 to 170 counts for nothing, since only the right
    // border was seized.
    EXPECT_EQ(R, (TRect{100, 100, 360, 200}));
    EXPECT_EQ(GetCapture(), nullptr);
    KillTimer(nullptr, Timer);
    // Input over none of the windows with no capture to claim it is lost.
    ClearLog();
    InjectMouseMove(500, 500);
    InjectMouseButton(TInjectedButton::Left, true, 500, 500);
    InjectMouseButton(TInjectedButton::Left, false, 500, 500);
    PumpMessages();
    MSG M;
    // Nothing may stay behind in the queue either, where a later window or loop could pick it up.
    EXPECT_FALSE(PeekMessageA(&M, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
    EXPECT_TRUE(Filtered({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
    DestroyWindow(W);
}

TEST_F(TWinTest, MouseLeaveIsReportedOnceAfterTracking) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    // The mouse is brought into the window before tracking is asked for, so that a leave can
    // follow.
    InjectMouseMove(10, 10);
    PumpMessages();
    TRACKMOUSEEVENT T{sizeof(TRACKMOUSEEVENT), TME_LEAVE, W, 0};
    EXPECT_TRUE(TrackMouseEvent(&T));
    ClearLog();
    InjectMouseMove(20, 20);
    PumpMessages();
    EXPECT_TRUE(Filtered({WM_MOUSELEAVE}).empty());
    // The mouse leaves, comes back and leaves again. Tracking was requested once, so only the
    // first of the two departures is reported.
    InjectMouseMove(100, 100);
    InjectMouseMove(10, 10);
    InjectMouseMove(100, 100);
    PumpMessages();
    EXPECT_EQ(Filtered({WM_MOUSELEAVE}, W), Strings{"WM_MOUSELEAVE"}) << "tracking ends with the first leave";
}

TEST_F(TWinTest, ScrollStateOfStandardScrollBars) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
    SCROLLBARINFO Bar{};
    Bar.cbSize = sizeof(SCROLLBARINFO);
    ASSERT_TRUE(GetScrollBarInfo(W, OBJID_VSCROLL, &Bar));
    // Created without a scroll bar style, the window still answers the query, with its bar marked
    // invisible.
    EXPECT_NE(Bar.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    ShowScrollBar(W, SB_VERT, TRUE);
    TRect Client;
    GetClientRect(W, &Client);
    EXPECT_EQ(Client.Right, 100 - GetSystemMetrics(SM_CXVSCROLL));
    SCROLLINFO SI{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    // The highest position lets the last page end at the maximum: 99 - 10 + 1 = 90, so the 95
    // asked for is cut down, and the call returns the position actually set.
    EXPECT_EQ(SetScrollInfo(W, SB_VERT, &SI, TRUE), 90) << "the position stops at max - page + 1";
    SCROLLINFO Got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(W, SB_VERT, &Got));
    EXPECT_EQ(Got.nMax, 99);
    EXPECT_EQ(Got.nPage, 10u);
    EXPECT_EQ(GetScrollPos(W, SB_VERT), 90);
    ASSERT_TRUE(GetScrollBarInfo(W, OBJID_VSCROLL, &Bar));
    EXPECT_EQ(Bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0u);
    // The bar stands at the right edge over the full height of 80, in the strip that the client
    // area gave up.
    EXPECT_EQ(Bar.rcScrollBar, Rect(100 - GetSystemMetrics(SM_CXVSCROLL), 0, 100, 80));
    Bar.cbSize = 12;
    EXPECT_FALSE(GetScrollBarInfo(W, OBJID_VSCROLL, &Bar)) << "the record size is checked";
}

TEST_F(TWinTest, ShowingOrHidingAScrollBarSendsWmSizeWithTheNewClientSize) {
    struct TCase {
        int Bar;
        BOOL Show;
        int Width, Height; // the client size after the change
    };
    const int VW = GetSystemMetrics(SM_CXVSCROLL), HH = GetSystemMetrics(SM_CYHSCROLL);
    // The rows build on each other: each starts from the bars the one before left, and each
    // changes the frame. Reordering them could leave a row with nothing to change and so no
    // WM_SIZE.
    const TCase Cases[] = {
        {SB_VERT, TRUE, 100 - VW, 80}, {SB_VERT, FALSE, 100, 80},          {SB_HORZ, TRUE, 100, 80 - HH},
        {SB_HORZ, FALSE, 100, 80},     {SB_BOTH, TRUE, 100 - VW, 80 - HH}, {SB_BOTH, FALSE, 100, 80},
    };
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "bar " << C.Bar << (C.Show ? " shown" : " hidden"));
        ClearLog();
        ShowScrollBar(W, C.Bar, C.Show);
        // The window keeps its size; only its frame changed.
        ASSERT_EQ(Filtered({WM_SIZE}, W), Strings{"WM_SIZE"});
        const TLogEntry& Size = *std::find_if(Entries().begin(), Entries().end(),
                                              [](const TLogEntry& L) { return L.Msg == WM_SIZE; });
        EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(Size.LParam)), C.Width);
        EXPECT_EQ(HIWORD(static_cast<DWORD_PTR>(Size.LParam)), C.Height);
        TRect Client;
        GetClientRect(W, &Client);
        EXPECT_EQ(Client, Rect(0, 0, C.Width, C.Height));
    }
    ClearLog();
    ShowScrollBar(W, SB_VERT, FALSE);
    EXPECT_TRUE(Filtered({WM_SIZE}, W).empty()) << "no change of frame, no WM_SIZE";
}

TEST_F(TWinTest, NonClientHitTestByDefault) {
    HWND W = Create("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    struct TCase {
        TPoint P;
        LRESULT Hit;
    };
    // The window covers (100, 100) to (300, 250), so points one or two pixels inside an edge fall
    // on the sizing border, those near two edges on a corner, and (50, 50) lies outside
    // altogether. The positions are screen coordinates.
    const TCase Cases[] = {{{50, 50}, HTNOWHERE},  {{150, 180}, HTCLIENT},  {{150, 110}, HTCAPTION},
                           {{101, 150}, HTLEFT},   {{298, 150}, HTRIGHT},   {{150, 101}, HTTOP},
                           {{150, 248}, HTBOTTOM}, {{101, 101}, HTTOPLEFT}, {{298, 248}, HTBOTTOMRIGHT}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.P.X) + "," + std::to_string(C.P.Y));
        EXPECT_EQ(SendMessageA(W, WM_NCHITTEST, 0, PointToLParam(C.P.X, C.P.Y)), C.Hit);
    }
}

TEST_F(TWinTest, TheCaretIsInvertedAndKeptOutOfPainting) {
    HWND W = Create("w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    PumpMessages();
    // Without a bitmap the caret is a solid block, here 2 wide and 10 high.
    ASSERT_TRUE(CreateCaret(W, nullptr, 2, 10));
    SetCaretPos(5, 5);
    EXPECT_EQ(GetWindowPixel(W, 5, 5), RGB(255, 255, 255)) << "a new caret is hidden";
    ShowCaret(W);
    // The caret inverts what lies beneath, so it is black on white. At (5, 5) it covers columns 5
    // and 6 and rows 5 to 14, which makes (6, 14) its last pixel and (7, 5) the first one beside
    // it.
    EXPECT_EQ(GetWindowPixel(W, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetWindowPixel(W, 6, 14), RGB(0, 0, 0));
    EXPECT_EQ(GetWindowPixel(W, 7, 5), RGB(255, 255, 255));
    SetCaretPos(20, 5);
    EXPECT_EQ(GetWindowPixel(W, 5, 5), RGB(255, 255, 255)) << "moved away";
    EXPECT_EQ(GetWindowPixel(W, 20, 5), RGB(0, 0, 0));
    // Painting under a shown caret leaves it shown, over the new pixels.
    InvalidateRect(W, nullptr, TRUE);
    PumpMessages();
    EXPECT_EQ(GetWindowPixel(W, 20, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetWindowPixel(W, 5, 5), RGB(255, 255, 255));
    HideCaret(W);
    EXPECT_EQ(GetWindowPixel(W, 20, 5), RGB(255, 255, 255));
    // Balances the hiding before, so the caret is visible again when it is destroyed and its
    // pixels have to be put back.
    ShowCaret(W);
    DestroyCaret();
    EXPECT_EQ(GetWindowPixel(W, 20, 5), RGB(255, 255, 255));
}

namespace {

// The screen's DC reads the program's windows as they last painted
// themselves, the top one where they overlap, and the desktop elsewhere.
TEST_F(TWinTest, TheScreenShowsTheWindowsAsLastPainted) {
    HWND Back = Create("back", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60);
    // The painter's red square covers columns 10 to 49 and rows 10 to 39 of the window on a white
    // background; the positions in the tests of the screen depend on that.
    Handle(Back, RedSquarePainter());
    HWND Front = Create("front", WS_POPUP | WS_VISIBLE, 140, 100, 80, 60);
    // UpdateWindow paints at once, so these tests need no pump before they read the screen.
    UpdateWindow(Back);
    UpdateWindow(Front);
    HDC Screen = GetDC(nullptr);
    ASSERT_NE(Screen, nullptr);
    const COLORREF Desktop = GetSysColor(COLOR_DESKTOP);
    const COLORREF White = RGB(255, 255, 255), Red = RGB(255, 0, 0);
    const struct {
        int X, Y;
        COLORREF Expected;
        const char* What;
    } Cases[] = {{5, 5, Desktop, "no window"},
                 {100 + 15, 100 + 15, Red, "the back window's square"},
                 {100 + 5, 100 + 5, White, "the back window's background"},
                 {145, 115, White, "the front window over the square"},
                 {230, 115, Desktop, "beside both"}};
    for (const auto& C : Cases)
        EXPECT_EQ(GetPixel(Screen, C.X, C.Y), C.Expected) << C.What;
    // A block copied off the screen holds the same pixels.
    HDC Memory = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, 20, 20);
    HGDIOBJ Old = SelectObject(Memory, Bitmap);
    EXPECT_TRUE(BitBlt(Memory, 0, 0, 20, 20, Screen, 105, 105, SRCCOPY));
    // The block starts at screen (105, 105), so its (0, 0) is the window's (5, 5), outside the
    // square, and its (10, 10) is the window's (15, 15), inside it.
    EXPECT_EQ(GetPixel(Memory, 0, 0), White);
    EXPECT_EQ(GetPixel(Memory, 10, 10), Red);
    // The bitmap has to be taken out of the DC before it can be deleted.
    SelectObject(Memory, Old);
    DeleteObject(Bitmap);
    DeleteDC(Memory);
    // Hidden, the front window no longer covers the square.
    ShowWindow(Front, SW_HIDE);
    EXPECT_EQ(GetPixel(Screen, 145, 115), Red);
    ReleaseDC(nullptr, Screen);
}

// A frame inverted on the screen stays over the windows when the screen is
// read back, and inverting it again leaves the windows as they are.
TEST_F(TWinTest, DrawingOnTheScreenSurvivesReadingItBack) {
    HWND Back = Create("back", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60);
    Handle(Back, RedSquarePainter());
    UpdateWindow(Back);
    const COLORREF Red = RGB(255, 0, 0), Cyan = RGB(0, 255, 255);
    HDC Screen = GetDC(nullptr);
    ASSERT_EQ(GetPixel(Screen, 115, 115), Red);
    const RECT Box{110, 110, 120, 120};
    InvertRect(Screen, &Box);
    // The DC is given back and a new one taken, so what was drawn must outlive the DC it was drawn
    // through.
    ReleaseDC(nullptr, Screen);
    Screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(Screen, 115, 115), Cyan) << "the inverted square over the window";
    // Inverting is its own opposite, so a read that applied the inversion afresh would flip the
    // colour back to red.
    EXPECT_EQ(GetPixel(Screen, 115, 115), Cyan) << "read twice";
    InvertRect(Screen, &Box);
    EXPECT_EQ(GetPixel(Screen, 115, 115), Red) << "inverted back";
    ReleaseDC(nullptr, Screen);
}

// Drawing on the screen lands in the window on top at each pixel, and
// outside every window on the screen's own pixels; a block saved off the
// screen and copied back leaves the windows as they were.
TEST_F(TWinTest, DrawingOnTheScreenReachesTheWindowOnTop) {
    HWND Back = Create("back", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60);
    Handle(Back, RedSquarePainter());
    HWND Front = Create("front", WS_POPUP | WS_VISIBLE, 140, 100, 80, 60);
    UpdateWindow(Back);
    UpdateWindow(Front);
    const COLORREF Lime = RGB(0, 255, 0), Red = RGB(255, 0, 0), White = RGB(255, 255, 255);
    HDC Screen = GetDC(nullptr);
    // Saved before drawing: 60 x 10 pixels across the back window, the
    // front one and the desktop beside them.
    HDC Memory = CreateCompatibleDC(Screen);
    HBITMAP Saved = CreateCompatibleBitmap(Screen, 160, 10);
    HGDIOBJ Old = SelectObject(Memory, Saved);
    ASSERT_TRUE(BitBlt(Memory, 0, 0, 160, 10, Screen, 110, 110, SRCCOPY));
    HBRUSH Brush = CreateSolidBrush(Lime);
    // The band runs from x = 110 to 270: over the back window up to 140, over the front one up to
    // 220, and over the bare desktop after that.
    const RECT Band{110, 110, 270, 120};
    FillRect(Screen, &Band, Brush);
    DeleteObject(Brush);
    ReleaseDC(nullptr, Screen);
    // Positions are in each window's own client area. (45, 15) of the back window lies under the
    // front one, so it stays red in both columns: drawing goes to the top window alone.
    const struct {
        HWND Wnd;
        int X, Y;
        COLORREF Drawn, Restored;
        const char* What;
    } Cases[] = {{Back, 15, 15, Lime, Red, "the back window's square"},
                 {Back, 39, 15, Lime, Red, "the back window just left of the front one"},
                 {Back, 45, 15, Red, Red, "the back window under the front one keeps its pixels"},
                 {Front, 5, 15, Lime, White, "the front window over the back one"},
                 {Front, 75, 15, Lime, White, "the front window's right side"}};
    for (const auto& C : Cases) EXPECT_EQ(GetWindowPixel(C.Wnd, C.X, C.Y), C.Drawn) << C.What;
    Screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(Screen, 250, 115), Lime) << "beside both windows, on the screen's own pixels";
    EXPECT_EQ(GetPixel(Screen, 150, 125), White) << "below the band";
    // The saved block is copied back over the same 160 by 10 pixels through a new DC; the memory
    // DC and its bitmap have stayed in use since before the drawing.
    ASSERT_TRUE(BitBlt(Screen, 110, 110, 160, 10, Memory, 0, 0, SRCCOPY));
    ReleaseDC(nullptr, Screen);
    for (const auto& C : Cases) EXPECT_EQ(GetWindowPixel(C.Wnd, C.X, C.Y), C.Restored) << C.What;
    Screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(Screen, 250, 115), GetSysColor(COLOR_DESKTOP)) << "the desktop restored";
    ReleaseDC(nullptr, Screen);
    SelectObject(Memory, Old);
    DeleteObject(Saved);
    DeleteDC(Memory);
}

// A window's own painting replaces what was drawn over it, and a window
// moved away leaves the screen's own pixels behind.
TEST_F(TWinTest, TheScreenFollowsWindowsThatRepaintAndMove) {
    HWND W = Create("one", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60);
    Handle(W, RedSquarePainter());
    UpdateWindow(W);
    HDC Screen = GetDC(nullptr);
    const RECT Box{110, 110, 130, 130};
    InvertRect(Screen, &Box);
    ReleaseDC(nullptr, Screen);
    // Inverted red is cyan, and it is found in the window's own pixels, not just on the screen.
    EXPECT_EQ(GetWindowPixel(W, 15, 15), RGB(0, 255, 255));
    InvalidateRect(W, nullptr, TRUE);
    UpdateWindow(W);
    EXPECT_EQ(GetWindowPixel(W, 15, 15), RGB(255, 0, 0)) << "repainted";
    Screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(Screen, 115, 115), RGB(255, 0, 0));
    ReleaseDC(nullptr, Screen);
    // Moves without resizing or restacking, so the red pixel at (115, 115) should turn up at (315,
    // 315), and its old place should show the desktop.
    SetWindowPos(W, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    UpdateWindow(W);
    Screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(Screen, 115, 115), GetSysColor(COLOR_DESKTOP)) << "where the window was";
    EXPECT_EQ(GetPixel(Screen, 315, 315), RGB(255, 0, 0)) << "where it is now";
    ReleaseDC(nullptr, Screen);
}

// A flood fill on the screen reads the windows as they are: the red square
// of a window shown after a DC on the screen was taken and kept fills, up
// to its edges, in the window's own pixels.
TEST_F(TWinTest, AFloodFillOnTheScreenFillsTheWindowsPixels) {
    const int ScreenW = GetSystemMetrics(SM_CXSCREEN), ScreenH = GetSystemMetrics(SM_CYSCREEN);
    // The screen size is shared state, so the guard puts it back even if an ASSERT leaves the test
    // early.
    ScopeGuard RestoreScreen([&] { SetScreenSize(ScreenW, ScreenH); });
    // A screen of another size starts from nothing composed.
    SetScreenSize(ScreenW + 24, ScreenH);
    // Taken before the window exists and kept to the end, so the fill below goes through a second
    // DC while this one is still open.
    HDC Held = GetDC(nullptr);
    HWND W = Create("one", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60);
    Handle(W, RedSquarePainter());
    UpdateWindow(W);
    HDC Screen = GetDC(nullptr);
    HBRUSH Blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ Old = SelectObject(Screen, Blue);
    // This mode spreads from the start point for as long as the surface has the given colour, so
    // it fills the red square and stops at the white around it. Screen (120, 120) is the window's
    // (20, 20).
    EXPECT_TRUE(ExtFloodFill(Screen, 120, 120, RGB(255, 0, 0), FLOODFILLSURFACE));
    SelectObject(Screen, Old);
    DeleteObject(Blue);
    ReleaseDC(nullptr, Screen);
    // Opposite corners of the square, (10, 10) and (49, 39), must be filled, and their neighbours
    // one pixel outside must still be white.
    const struct {
        int X, Y;
        COLORREF Expected;
    } Cases[] = {{10, 10, RGB(0, 0, 255)},
                 {49, 39, RGB(0, 0, 255)},
                 {9, 10, RGB(255, 255, 255)},
                 {50, 39, RGB(255, 255, 255)}};
    for (const auto& C : Cases)
        EXPECT_EQ(GetWindowPixel(W, C.X, C.Y), C.Expected) << C.X << ", " << C.Y;
    ReleaseDC(nullptr, Held);
}

// A DC kept on the screen (as a canvas that measures text keeps one from
// before any window shows) does not keep later takings from composing the
// windows as they are: a dotted frame drawn twice over a window that has
// painted itself anew, each time through a DC of its own, leaves the
// window's pixels and the desktop exactly as they were, whether the frame's
// drawing composes the screen for the first time or it was composed before.
TEST_F(TWinTest, AFrameDrawnTwiceOnTheScreenRestoresItWhileAnotherDCStaysOpen) {
    const int ScreenW = GetSystemMetrics(SM_CXSCREEN), ScreenH = GetSystemMetrics(SM_CYSCREEN);
    ScopeGuard RestoreScreen([&] { SetScreenSize(ScreenW, ScreenH); });
    const struct {
        bool ComposedBefore;
        const char* What;
    } Cases[] = {{false, "held from before the window shows"}, {true, "held and read after it shows"}};
    // Counted up so that each round gets a screen width of its own, 8 and then 16 pixels more than
    // at first, and so differs from the size before it.
    int Round = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // A screen of another size starts from nothing composed.
        SetScreenSize(ScreenW + 8 * ++Round, ScreenH);
        // In the first round the DC is taken before any window shows. In the second it is taken
        // further down and read from, which composes the screen before the frame is drawn.
        HDC Held = C.ComposedBefore ? nullptr : GetDC(nullptr);
        HWND W = Create("one", WS_POPUP | WS_VISIBLE, 100, 100, 120, 80);
        Handle(W, RedSquarePainter());
        UpdateWindow(W);
        if (C.ComposedBefore) {
            Held = GetDC(nullptr);
            ASSERT_EQ(GetPixel(Held, 115, 115), RGB(255, 0, 0));
        }
        SIZE Extent{};
        ASSERT_TRUE(GetTextExtentPoint32A(Held, "Discrimination", 14, &Extent));
        auto Pixels = [&] {
            std::vector<COLORREF> V;
            for (int Y = 0; Y < 80; ++Y)
                for (int X = 0; X < 120; ++X)
                    V.push_back(GetWindowPixel(W, X, Y));
            return V;
        };
        // Across the window's left edge: partly over the desktop.
        const RECT Frame{90, 110, 160, 150};
        // Each call takes and releases a DC of its own while the held one stays open. The focus
        // rectangle is drawn by inverting, so the second call has to undo the first.
        auto DrawFrame = [&] {
            HDC Screen = GetDC(nullptr);
            ASSERT_TRUE(DrawFocusRect(Screen, &Frame));
            ReleaseDC(nullptr, Screen);
        };
        // Each colour painted anew while the DC is held; the frame's
        // checkerboard inverts the window's pixel at (10, 10).
        const struct {
            // The second colour is the complement of the first: blue turns yellow and green turns
            // magenta.
            COLORREF Paint, Inverted;
        } Paints[] = {{RGB(0, 0, 255), RGB(255, 255, 0)}, {RGB(0, 255, 0), RGB(255, 0, 255)}};
        for (const auto& P : Paints) {
            Handle(W, SolidPainter(P.Paint));
            InvalidateRect(W, nullptr, TRUE);
            UpdateWindow(W);
            const std::vector<COLORREF> Before = Pixels();
            ASSERT_EQ(Before.front(), P.Paint);
            DrawFrame();
            // The window's (10, 10) is screen (110, 110), on the frame's top row.
            EXPECT_EQ(GetWindowPixel(W, 10, 10), P.Inverted) << "the frame lands in the window";
            DrawFrame();
            EXPECT_EQ(Pixels(), Before) << "drawn again, the frame leaves the window as it was";
            HDC Screen = GetDC(nullptr);
            // The frame's left edge at x = 90 lies over the desktop, as the window starts at 100.
            // This loop checks that column, and the next one the part of the top row that is still
            // left of the window.
            for (int Y = Frame.top; Y < Frame.bottom; ++Y)
                EXPECT_EQ(GetPixel(Screen, Frame.left, Y), GetSysColor(COLOR_DESKTOP))
                    << "the desktop at " << Y;
            for (int X = Frame.left; X < 100; ++X)
                EXPECT_EQ(GetPixel(Screen, X, Frame.top), GetSysColor(COLOR_DESKTOP))
                    << "the desktop at " << X;
            EXPECT_EQ(GetPixel(Screen, 110, 110), P.Paint);
            ReleaseDC(nullptr, Screen);
        }
        ReleaseDC(nullptr, Held);
        DestroyWindow(W);
    }
}

} // namespace

// A window going away uncovers what lay under it: the windows there, in its
// parent and in the parent's other children, paint again.
TEST_F(TWinTest, HidingAWindowRepaintsTheWindowsItUncovers) {
    HWND P = Create("p", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
    HWND Page2 = Create("page2", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200, P);
    HWND Under = Create("under", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, Page2);
    // Page1 covers the same area as Page2 and was created after it; hiding it below must reveal
    // Page2 together with its children.
    HWND Page1 = Create("page1", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 200, 200, P);
    HWND Over = Create("over", WS_CHILD | WS_VISIBLE, 50, 60, 30, 20, Page1);
    HWND Apart = Create("apart", WS_CHILD | WS_VISIBLE, 150, 150, 20, 20, Page2);
    PumpMessages();
    TRect U;
    // Nothing may be waiting to be painted at this point, or the check after hiding would pass for
    // the wrong reason.
    ASSERT_FALSE(GetUpdateRect(Under, &U, FALSE));
    ShowWindow(Page1, SW_HIDE);
    EXPECT_TRUE(GetUpdateRect(Under, &U, FALSE)) << "the other page's control paints again";
    EXPECT_TRUE(GetUpdateRect(Apart, &U, FALSE));
    PumpMessages();
    // A small window hidden: only what it covered.
    ShowWindow(Page1, SW_SHOW);
    PumpMessages();
    ShowWindow(Over, SW_HIDE);
    // The small window covered (50, 60) to (80, 80), while this one starts at (150, 150), so
    // hiding it must not cause a repaint there.
    EXPECT_FALSE(GetUpdateRect(Apart, &U, FALSE)) << "nowhere near";
    (void)Over;
}

// A frame is part of what a window shows: a window shown again, and one a
// hidden window uncovers, draw their children's frames again, which keep
// nothing of a window that lay over them in between.
TEST_F(TWinTest, ChildFramesAreDrawnAgainWhenShownOrUncovered) {
    const COLORREF Red = RGB(255, 0, 0);
    const auto Fill = SolidPainter(Red);
    HWND P = Create("p", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200);
    HWND Page = Create("page", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 200, P);
    // The client edge is the frame under test: (10, 60) in the parent is on its left side, and
    // (60, 60) is well inside the control.
    HWND Edged = Create("edged", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 100, Page, WS_EX_CLIENTEDGE);
    HWND Other = Create("other", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 200, 200, P);
    // Covers columns 5 to 12 and rows 50 to 69, so it lies over the frame at (10, 60) and over a
    // little of the page beside it. It stays hidden until the second half.
    HWND Strip = Create("strip", WS_CHILD, 5, 50, 8, 20, Page);
    Handle(Other, Fill);
    Handle(Strip, Fill);
    PumpMessages();
    const COLORREF Edge = GetWindowPixel(P, 10, 60), Inside = GetWindowPixel(P, 60, 60);
    ASSERT_NE(Edge, Red);
    ASSERT_NE(Edge, Inside) << "a frame of its own";
    // The page hidden, another shown in its place and hidden again, the
    // page shown again.
    ShowWindow(Page, SW_HIDE);
    ShowWindow(Other, SW_SHOW);
    PumpMessages();
    // The red has to be there first, or finding the frame again later would not show that it had
    // been drawn anew.
    ASSERT_EQ(GetWindowPixel(P, 10, 60), Red);
    ShowWindow(Other, SW_HIDE);
    ShowWindow(Page, SW_SHOW);
    PumpMessages();
    EXPECT_EQ(GetWindowPixel(P, 10, 60), Edge) << "the frame, on showing";
    EXPECT_EQ(GetWindowPixel(P, 60, 60), Inside);
    // A small window over the frame alone, hidden: what it covered paints
    // again, the frame included.
    SetWindowPos(Strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    PumpMessages();
    ASSERT_EQ(GetWindowPixel(P, 10, 60), Red);
    ShowWindow(Strip, SW_HIDE);
    PumpMessages();
    EXPECT_EQ(GetWindowPixel(P, 10, 60), Edge) << "the frame, uncovered";
    // (6, 60) was under the strip and (6, 120) never was, so equal colours mean that nothing of
    // the strip is left on the page.
    EXPECT_EQ(GetWindowPixel(P, 6, 60), GetWindowPixel(P, 6, 120)) << "the page around it";
    (void)Edged;
}

// A DC kept while its window changes place: once the surface it drew on has
// gone, drawing and reading through it touch nothing, on no window.
TEST_F(TWinTest, AContextKeptPastItsWindowsSurfaceDrawsNothing) {
    enum class TMove { ChildToOtherWindowOldOneDestroyed, TopLevelMadeChild, TopLevelMadeTopLevelAgain };
    const struct {
        const char* What;
        TMove Move;
        bool WholeWindow; // GetWindowDC, else GetDC
    } Cases[] = {
        {"a child moved to B, its old window destroyed", TMove::ChildToOtherWindowOldOneDestroyed, false},
        {"the same through the whole window's DC", TMove::ChildToOtherWindowOldOneDestroyed, true},
        {"a top-level window made B's child", TMove::TopLevelMadeChild, false},
        {"a top-level window made top-level again", TMove::TopLevelMadeTopLevelAgain, false},
    };
    const COLORREF Red = RGB(255, 0, 0);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        HWND B = Create("B", WS_POPUP | WS_VISIBLE, 300, 100, 200, 150);
        HWND A = Create("A", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
        HWND Moved = C.Move == TMove::ChildToOtherWindowOldOneDestroyed
                         ? Create("Moved", WS_CHILD | WS_VISIBLE, 10, 10, 80, 60, A)
                         : Create("Moved", WS_POPUP | WS_VISIBLE, 120, 120, 80, 60);
        // Kept across the move below, which is the point of the test: the surface it was taken on
        // goes away while the DC stays in the test's hands.
        HDC Kept = C.WholeWindow ? GetWindowDC(Moved) : GetDC(Moved);
        ASSERT_NE(Kept, nullptr);
        HBRUSH Brush = CreateSolidBrush(Red);
        const RECT All{0, 0, 80, 60};
        FillRect(Kept, &All, Brush);
        // Shows that the DC does draw and read at first, so a later failure comes from the move.
        ASSERT_EQ(GetPixel(Kept, 5, 5), Red) << "drawn while in place";

        switch (C.Move) {
        case TMove::ChildToOtherWindowOldOneDestroyed:
            // The child is moved out before its old parent is destroyed; the other way round it
            // would be destroyed along with it.
            SetParent(Moved, B);
            DestroyWindow(A);
            break;
        case TMove::TopLevelMadeChild:
            SetParent(Moved, B);
            break;
        case TMove::TopLevelMadeTopLevelAgain:
            SetParent(Moved, nullptr);
            break;
        }
        // What B and the moved window show now, read through DCs of their own.
        auto Snapshot = [&] {
            std::vector<COLORREF> Out;
            for (HWND W : {B, Moved}) {
                HDC Fresh = GetDC(W);
                for (int Y = 0; Y < 60; Y += 7)
                    for (int X = 0; X < 80; X += 7)
                        Out.push_back(GetPixel(Fresh, X, Y));
                ReleaseDC(W, Fresh);
            }
            return Out;
        };
        const std::vector<COLORREF> Before = Snapshot();

        // Tries a fill, a single pixel and text in turn; the snapshot compared afterwards covers
        // both B and the moved window, wherever stray drawing might have landed.
        FillRect(Kept, &All, Brush);
        SetPixel(Kept, 3, 3, RGB(0, 0, 255));
        TextOutA(Kept, 0, 0, "Kept", 4);
        EXPECT_EQ(GetPixel(Kept, 5, 5), CLR_INVALID) << "nothing to read";
        HDC Fresh = GetDC(B);
        EXPECT_FALSE(BitBlt(Fresh, 0, 0, 40, 40, Kept, 0, 0, SRCCOPY)) << "nothing to copy from";
        ReleaseDC(B, Fresh);
        EXPECT_EQ(Snapshot(), Before) << "no window changed";

        // The DC is still released, even though its surface is gone.
        ReleaseDC(Moved, Kept);
        DeleteObject(Brush);
        DestroyWindow(Moved);
        DestroyWindow(B);
        // In the cases with a child, A was already destroyed by the move above; in the others it
        // is still there.
        if (IsWindow(A)) DestroyWindow(A);
    }
}
