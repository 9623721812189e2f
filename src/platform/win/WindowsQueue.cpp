// The GUI thread's queue and messages: sent messages (from other threads
// through Synchronize), then posted messages, then input (keys and mouse),
// then WM_QUIT, WM_PAINT and WM_TIMER synthesised in that order of priority;
// waiting for them, dispatching and registered message numbers.
#include "platform/win/Windows.h"

#include "platform/os/HidBackend.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/Ticks.h"
#include "platform/win/Backend.h"
#include "platform/win/MessageWait.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace WinImpl;

namespace {

// The queue is the one piece of state other threads post into.
std::mutex QueueLock;
std::condition_variable QueueSignal;
std::deque<MSG> Queue;
// Keys and mouse messages wait behind every posted message, so that what a
// handler posts in answer to a key is seen before the keys typed after it.
std::deque<MSG> InputQueue;
bool QuitPending = false;
int QuitCode = 0;
std::atomic<bool> SyncPending{false};
std::atomic<bool> DeviceChangePending{false};

DWORD LastMessageTime = 0;
TPoint LastMessagePos;

std::map<std::string, UINT> RegisteredMessages;
UINT NextRegisteredMessage = 0xC000;

// While the GUI thread waits on the display's connection, what other
// threads hand over wakes it through this descriptor (a counter).
int WakeFd = -1;
std::atomic<bool> WaitingOnDisplay{false};

void Notify() {
    QueueSignal.notify_all();
    if (WaitingOnDisplay.load() && WakeFd >= 0) {
        const std::uint64_t One = 1;
        [[maybe_unused]] const ssize_t Written = ::write(WakeFd, &One, sizeof One);
    }
}

void DrainWakeUps() {
    std::uint64_t Count = 0;
    while (WakeFd >= 0 && ::read(WakeFd, &Count, sizeof Count) > 0)
        ;
}

struct TWatched {
    int Fd;
    std::function<bool()> Queued;
    std::function<void()> Serve;
};
std::vector<TWatched> Watched;
std::vector<int> WatchedFds;

// Serves each watched connection that has events to read or read already;
// one system call for all of them.
void ServeWatched() {
    if (Watched.empty()) return;
    std::vector<pollfd> P;
    P.reserve(Watched.size());
    for (const TWatched& W : Watched)
        P.push_back({W.Fd, POLLIN, 0});
    ::poll(P.data(), static_cast<nfds_t>(P.size()), 0);
    // A Serve may stop watching: each is looked up again before its call.
    for (const pollfd& F : P) {
        auto It = std::find_if(Watched.begin(), Watched.end(), [&](const TWatched& W) { return W.Fd == F.fd; });
        if (It == Watched.end()) continue;
        if ((F.revents & (POLLIN | POLLHUP | POLLERR)) || (It->Queued && It->Queued())) {
            const std::function<void()> Serve = It->Serve;
            if (Serve) Serve();
        }
    }
}

LRESULT StaticProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

} // namespace

void WinImpl::InitOnce() {
    static bool Done = false;
    if (Done) return;
    Done = true;
    WNDCLASSA Static{};
    Static.lpfnWndProc = StaticProc;
    Static.lpszClassName = "STATIC";
    RegisterClassA(&Static);
    // The client window of an MDI frame: a plain window its children live in.
    WNDCLASSA MdiClient{};
    MdiClient.lpfnWndProc = StaticProc;
    MdiClient.lpszClassName = "MDICLIENT";
    RegisterClassA(&MdiClient);
    WNDCLASSA Util{};
    Util.lpfnWndProc = StaticProc;
    Util.lpszClassName = "TPUtilWindow";
    RegisterClassA(&Util);
    WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Hand-overs from worker threads wake the loop.
    SetWakeMainThread(TNotifyEvent([](TObject*) {
        SyncPending.store(true);
        Notify();
    }));
    RegisterDeviceChangeCallback([] {
        DeviceChangePending.store(true);
        Notify();
    });
}

LRESULT WinImpl::CallProc(TWindow* W, UINT Msg, WPARAM WParam, LPARAM LParam) {
    WNDPROC Proc = W->Proc;
    HWND H = W->Handle;
    ++WindowActivity;
    return Proc ? Proc(H, Msg, WParam, LParam) : DefWindowProcA(H, Msg, WParam, LParam);
}

void WinImpl::ClearQueue() {
    std::lock_guard<std::mutex> Lock(QueueLock);
    Queue.clear();
    InputQueue.clear();
    QuitPending = false;
}

HWND WinImpl::KeyboardTargetNow() {
    return FocusWnd ? FocusWnd : ActiveWnd;
}

void WinImpl::PostInternal(const MSG& M) {
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        Queue.push_back(M);
    }
    Notify();
}

void WinImpl::PostInput(const MSG& M) {
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        InputQueue.push_back(M);
    }
    Notify();
}

MSG WinImpl::MakeMsg(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    MSG M;
    M.hwnd = Wnd;
    M.message = Msg;
    M.wParam = WParam;
    M.lParam = LParam;
    M.time = GetTickCount();
    // The cursor belongs to the GUI thread; a message posted by another
    // thread carries the origin.
    M.pt = IsMainThread() ? CursorPos : TPoint{};
    return M;
}

namespace {
bool InFilter(UINT Msg, UINT Min, UINT Max) {
    return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max);
}
} // namespace

bool WinImpl::WndFilter(HWND MsgWnd, HWND Filter) {
    if (!Filter) return true;
    if (Filter == reinterpret_cast<HWND>(-1)) return MsgWnd == nullptr;
    return MsgWnd == Filter;
}

bool WinImpl::IsMouseMsg(UINT M) {
    return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_NCMOUSEMOVE && M <= WM_NCMBUTTONDBLCLK);
}
bool WinImpl::IsKeyMsg(UINT M) {
    return M >= WM_KEYFIRST && M <= WM_KEYLAST;
}

namespace {
void UpdateKeyStateFrom(const MSG& M) {
    auto Press = [](int Vk, bool Down) {
        if (Down) {
            if (!(KeyState[Vk] & 0x80)) KeyState[Vk] ^= 0x01;
            KeyState[Vk] |= 0x80;
        } else {
            KeyState[Vk] &= static_cast<BYTE>(~0x80);
        }
    };
    switch (M.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Press(static_cast<int>(M.wParam & 0xFF), true);
        if (M.wParam == VK_SHIFT || M.wParam == VK_CONTROL || M.wParam == VK_MENU) break;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        Press(static_cast<int>(M.wParam & 0xFF), false);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        Press(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        Press(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
        Press(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        Press(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
        Press(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
        Press(VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

} // namespace

bool WinImpl::PaintMayBePending = true;

namespace {
TWindow* FindPaintWindowIn(const std::vector<HWND>& List, HWND Filter) {
    for (HWND H : List) {
        TWindow* W = Find(H);
        if (!W || !(W->Style & WS_VISIBLE) || W->MessageOnly) continue;
        if (!W->Update.IsEmpty() && (!Filter || Filter == H)) return W;
        if (TWindow* C = FindPaintWindowIn(W->Children, Filter)) return C;
    }
    return nullptr;
}
} // namespace

TWindow* WinImpl::FindPaintWindow(const std::vector<HWND>& List, HWND Filter) {
    if (!PaintMayBePending) return nullptr;
    TWindow* Found = FindPaintWindowIn(List, Filter);
    if (!Found && !Filter && &List == &TopLevels) PaintMayBePending = false;
    return Found;
}

namespace {
void ExpandBroadcasts() {
    if (!DeviceChangePending.exchange(false)) return;
    for (HWND H : TopLevels) {
        TWindow* W = Find(H);
        if (W && !W->MessageOnly) PostInternal(MakeMsg(H, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0));
    }
}

void ServeSynchronize() {
    if (!IsMainThread()) return;
    SyncPending.store(false);
    CheckSynchronize(0);
}

// The first message of one queue that passes the filters; keys go to the
// window that has the keyboard when they are taken.
bool TakeFrom(std::deque<MSG>& From, HWND Wnd, UINT Min, UINT Max, UINT Remove, MSG& Out) {
    const bool Input = &From == &InputQueue;
    for (auto It = From.begin(); It != From.end();) {
        MSG M = *It;
        if (M.hwnd == KeyboardTarget) {
            M.hwnd = KeyboardTargetNow();
            if (!M.hwnd) {
                // No window takes keys now: the key is lost, as typing into nothing is.
                It = From.erase(It);
                continue;
            }
        } else if (Input && IsMouseMsg(M.message)) {
            AimMouseAtCapture(M);
            if (!M.hwnd || (!CaptureWnd && InDisabledWindow(M.hwnd))) {
                // Over none of our windows, or over a window disabled since,
                // and claimed by no capture once the input before it has been
                // handled: lost.
                It = It == From.begin() ? From.erase(It) : It + 1;
                continue;
            }
        }
        if (WndFilter(M.hwnd, Wnd) && InFilter(M.message, Min, Max)) {
            Out = M;
            if (Remove & PM_REMOVE) From.erase(It);
            return true;
        }
        ++It;
    }
    return false;
}

bool RunGetMessageHooks(MSG& M, UINT Remove) {
    if (!HasHook(WH_GETMESSAGE)) return true;
    CallHookFrom(0, WH_GETMESSAGE, HC_ACTION, Remove & PM_REMOVE, reinterpret_cast<LPARAM>(&M));
    return true;
}

} // namespace

LRESULT SendMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd == HWND_BROADCAST) {
        std::vector<HWND> List = TopLevels;
        for (HWND H : List)
            if (IsWindow(H) && !Find(H)->MessageOnly) SendMessageA(H, Msg, WParam, LParam);
        return 0;
    }
    if (!IsMainThread()) {
        LRESULT Result = 0;
        TThread::Synchronize(nullptr,
                             TThreadMethod([&] { Result = SendMessageA(Wnd, Msg, WParam, LParam); }));
        return Result;
    }
    TWindow* W = Valid(Wnd);
    if (!W) return 0;
    if (HasHook(WH_CALLWNDPROC)) {
        CWPSTRUCT C{LParam, WParam, Msg, Wnd};
        CallHookFrom(0, WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&C));
        if (!(W = Find(Wnd))) return 0;
    }
    return CallProc(W, Msg, WParam, LParam);
}

BOOL SendNotifyMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!IsMainThread()) return PostMessageA(Wnd, Msg, WParam, LParam);
    if (!IsWindow(Wnd) && Wnd != HWND_BROADCAST) return FALSE;
    SendMessageA(Wnd, Msg, WParam, LParam);
    return TRUE;
}

BOOL PostMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd == HWND_BROADCAST) {
        std::vector<HWND> List = TopLevels;
        for (HWND H : List)
            PostMessageA(H, Msg, WParam, LParam);
        return TRUE;
    }
    if (Wnd && !IsWindow(Wnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PostInternal(MakeMsg(Wnd, Msg, WParam, LParam));
    return TRUE;
}

BOOL PostThreadMessageA(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (ThreadId != MainThreadID.load()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PostInternal(MakeMsg(nullptr, Msg, WParam, LParam));
    return TRUE;
}

void WinImpl::WatchConnection(int Fd, std::function<bool()> Queued, std::function<void()> Serve) {
    UnwatchConnection(Fd);
    Watched.push_back({Fd, std::move(Queued), std::move(Serve)});
    WatchedFds.push_back(Fd);
}

void WinImpl::UnwatchConnection(int Fd) {
    Watched.erase(std::remove_if(Watched.begin(), Watched.end(), [&](const TWatched& W) { return W.Fd == Fd; }),
                  Watched.end());
    WatchedFds.erase(std::remove(WatchedFds.begin(), WatchedFds.end(), Fd), WatchedFds.end());
}

void PostQuitMessage(int ExitCode) {
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        QuitPending = true;
        QuitCode = ExitCode;
    }
    Notify();
}

BOOL PeekMessageA(LPMSG Out, HWND Wnd, UINT Min, UINT Max, UINT Remove) {
    InitOnce();
    if (!Out) return FALSE;
    if (Backend()->IsNative()) Backend()->Pump(0);
    ServeWatched();
    ServeSynchronize();
    ExpandBroadcasts();
    // Posted messages first, then input, each in order.
    for (;;) {
        MSG M;
        bool Found = false;
        {
            std::lock_guard<std::mutex> Lock(QueueLock);
            Found = TakeFrom(Queue, Wnd, Min, Max, Remove, M) || TakeFrom(InputQueue, Wnd, Min, Max, Remove, M);
        }
        if (!Found) break;
        if ((Remove & PM_REMOVE) && IsKeyMsg(M.message)) KeyMessageTaken(M.lParam);
        // Input hooks may discard the message.
        if (IsMouseMsg(M.message) && HasHook(WH_MOUSE)) {
            MOUSEHOOKSTRUCT MH{M.pt, M.hwnd, static_cast<UINT>(HTCLIENT), 0};
            if (CallHookFrom(0, WH_MOUSE, (Remove & PM_REMOVE) ? HC_ACTION : HC_NOREMOVE, M.message,
                             reinterpret_cast<LPARAM>(&MH)) &&
                (Remove & PM_REMOVE))
                continue;
        }
        if (IsKeyMsg(M.message) && HasHook(WH_KEYBOARD)) {
            if (CallHookFrom(0, WH_KEYBOARD, (Remove & PM_REMOVE) ? HC_ACTION : HC_NOREMOVE, M.wParam,
                             M.lParam) &&
                (Remove & PM_REMOVE))
                continue;
        }
        if (Remove & PM_REMOVE) UpdateKeyStateFrom(M);
        LastMessageTime = M.time;
        LastMessagePos = M.pt;
        RunGetMessageHooks(M, Remove);
        *Out = M;
        return TRUE;
    }
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        if (QuitPending && InFilter(WM_QUIT, Min, Max)) {
            if (Remove & PM_REMOVE) QuitPending = false;
            *Out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(QuitCode), 0);
            return TRUE;
        }
    }
    if (InFilter(WM_PAINT, Min, Max) && Wnd != reinterpret_cast<HWND>(-1))
        if (TWindow* P = FindPaintWindow(TopLevels, Wnd)) {
            MSG M = MakeMsg(P->Handle, WM_PAINT, 0, 0);
            RunGetMessageHooks(M, Remove);
            *Out = M;
            return TRUE;
        }
    // The check timers tick where their WM_TIMER would come out; what they
    // leave in the queue is taken in the same look.
    if (InFilter(WM_TIMER, Min, Max) && WndFilter(nullptr, Wnd) && RunCheckTimers(GetTickCount64()))
        return PeekMessageA(Out, Wnd, Min, Max, Remove);
    if (InFilter(WM_TIMER, Min, Max))
        if (TTimer* T = DueTimer(Wnd, GetTickCount64())) {
            MSG M = MakeMsg(T->Wnd, WM_TIMER, T->Id, reinterpret_cast<LPARAM>(T->Proc));
            if (Remove & PM_REMOVE) T->Due = GetTickCount64() + T->Elapse;
            RunGetMessageHooks(M, Remove);
            *Out = M;
            return TRUE;
        }
    return FALSE;
}

BOOL GetMessageA(LPMSG Msg, HWND Wnd, UINT Min, UINT Max) {
    if (Wnd && Wnd != reinterpret_cast<HWND>(-1) && !IsWindow(Wnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        if (PeekMessageA(Msg, Wnd, Min, Max, PM_REMOVE)) return Msg->message != WM_QUIT;
        WaitMessage();
    }
}

namespace {

// The first of Fds that can be read (or has hung up) now, or -1.
int ReadableNow(const std::vector<int>& Fds) {
    if (Fds.empty()) return -1;
    std::vector<pollfd> P;
    for (int Fd : Fds)
        P.push_back({Fd, POLLIN, 0});
    if (::poll(P.data(), static_cast<nfds_t>(P.size()), 0) <= 0) return -1;
    for (std::size_t I = 0; I < P.size(); ++I)
        if (P[I].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) return static_cast<int>(I);
    return -1;
}

constexpr int WaitGaveUp = -1;

// Waits until one of Fds can be read (its index), or the queue has
// something for the GUI thread (Fds.size()): a posted or sent message,
// input, a hand-over, a device change, a window to paint, a due timer (and
// a pending quit when Quit is set). With a Deadline (real time) it gives
// up when that passes (WaitGaveUp); timers keep the tick clock, and only a
// wait without a deadline lets test time pass.
int WaitForInput(const std::chrono::steady_clock::time_point* Deadline, bool Quit,
                 const std::vector<int>& Fds) {
    InitOnce();
    const int Input = static_cast<int>(Fds.size());
    const auto Pending = [Quit] {
        return !Queue.empty() || !InputQueue.empty() || (Quit && QuitPending) || SyncPending.load() ||
               DeviceChangePending.load();
    };
    for (;;) {
        if (const int Ready = ReadableNow(Fds); Ready >= 0) return Ready;
        // What a watched connection brings is posted before the queue is looked at.
        ServeWatched();
        ExpandBroadcasts();
        if (FindPaintWindow(TopLevels, nullptr)) return Input;
        UInt64 Now = GetTickCount64();
        UInt64 Next = UINT64_MAX;
        for (const TTimer& T : Timers)
            Next = std::min(Next, T.Due);
        if (Next <= Now) {
            if (DueTimer(nullptr, Now)) return Input;
            // Only check timers are due: they tick here, and the wait goes
            // on unless they left work.
            const UInt64 Before = WindowActivity;
            RunCheckTimers(Now);
            if (WindowActivity != Before) return Input;
            continue;
        }
        const bool Native = Backend()->IsNative();
        // Only the system clock moves by itself; any other is a test's.
        const bool ManualTime = GetTickClock() != SystemTickClock();
        // The time left before the deadline, in whole milliseconds rounded
        // up (so that the wait does not end just short of it and spin).
        UInt64 Left = UINT64_MAX;
        if (Deadline != nullptr) {
            const auto Remaining = *Deadline - std::chrono::steady_clock::now();
            if (Remaining <= std::chrono::steady_clock::duration::zero()) return WaitGaveUp;
            Left = static_cast<UInt64>(std::chrono::ceil<std::chrono::milliseconds>(Remaining).count());
        }
        // Test time does not pass in a wait with a deadline: a timer of the
        // test clock bounds only a wait without one.
        const bool TimerBounds = Next != UINT64_MAX && !(ManualTime && Deadline != nullptr);
        const bool TestTimePasses = ManualTime && TimerBounds;
        const UInt64 Bound = std::min(Left, TimerBounds ? Next - Now : UINT64_MAX);
        std::vector<int> Also = WatchedFds;
        Also.insert(Also.end(), Fds.begin(), Fds.end());
        // Without a display, watched connections and the caller's
        // descriptors are waited on beside the wake-up one (test time
        // excepted while a timer is due: the loop looks at them after each
        // step).
        const bool OnDescriptors = Native || (!Also.empty() && !TestTimePasses);
        // Set before the queue is looked at: a hand-over after the look
        // then finds it set and wakes the wait.
        if (OnDescriptors) WaitingOnDisplay.store(true);
        std::unique_lock<std::mutex> Lock(QueueLock);
        if (Pending()) {
            WaitingOnDisplay.store(false);
            return Input;
        }
        if (Native) {
            // The display's events arrive on its connection, other threads'
            // hand-overs on the wake-up descriptor: sleep until either or
            // the next timer, so that an idle program costs nothing.
            Lock.unlock();
            const Cardinal Wait =
                Bound == UINT64_MAX ? INFINITE : static_cast<Cardinal>(std::min<UInt64>(Bound, 0x7FFFFFFE));
            const bool Any = Backend()->Pump(Wait, WakeFd, Also);
            WaitingOnDisplay.store(false);
            DrainWakeUps();
            if (Any) return Input;
            continue;
        }
        if (OnDescriptors) {
            Lock.unlock();
            std::vector<pollfd> P{{WakeFd, POLLIN, 0}};
            for (int Fd : Also)
                P.push_back({Fd, POLLIN, 0});
            const int Wait = Bound == UINT64_MAX ? -1 : static_cast<int>(std::min<UInt64>(Bound, 0x7FFFFFFE));
            ::poll(P.data(), static_cast<nfds_t>(P.size()), Wait);
            WaitingOnDisplay.store(false);
            DrainWakeUps();
            continue;
        }
        if (TestTimePasses) {
            // Test time passes while the loop waits.
            Lock.unlock();
            GetTickClock()->Sleep(static_cast<Cardinal>(std::min<UInt64>(Next - Now, 0x7FFFFFFF)));
            continue;
        }
        if (Bound != UINT64_MAX)
            QueueSignal.wait_for(Lock, std::chrono::milliseconds(Bound));
        else
            QueueSignal.wait(Lock);
        if (Pending()) return Input;
    }
}

} // namespace

BOOL WaitMessage() {
    return WaitForInput(nullptr, true, {}) != WaitGaveUp ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD Count, const HANDLE* Handles, BOOL WaitAll, DWORD Milliseconds,
                                DWORD WakeMask) {
    (void)WakeMask;
    if (WaitAll || (Count > 0 && Handles == nullptr) || Count >= MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<int> Fds;
    for (DWORD I = 0; I < Count; ++I) {
        const int Fd = static_cast<int>(reinterpret_cast<LONG_PTR>(Handles[I]));
        if (Fd < 0 || ::fcntl(Fd, F_GETFD) < 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        Fds.push_back(Fd);
    }
    std::chrono::steady_clock::time_point Deadline;
    if (Milliseconds != INFINITE)
        Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    const int Woken = WaitForInput(Milliseconds == INFINITE ? nullptr : &Deadline, false, Fds);
    return Woken == WaitGaveUp ? WAIT_TIMEOUT : WAIT_OBJECT_0 + static_cast<DWORD>(Woken);
}

LRESULT DispatchMessageA(const MSG* Msg) {
    if (!Msg) return 0;
    if (Msg->message == WM_TIMER && Msg->lParam) {
        // Only a timer that still exists calls its procedure.
        bool Alive = std::any_of(Timers.begin(), Timers.end(),
                                 [&](const TTimer& T) { return T.Wnd == Msg->hwnd && T.Id == Msg->wParam; });
        if (!Alive) return 0;
        reinterpret_cast<TIMERPROC>(Msg->lParam)(Msg->hwnd, WM_TIMER, Msg->wParam, GetTickCount());
        return 0;
    }
    if (!Msg->hwnd) return 0;
    TWindow* W = Find(Msg->hwnd);
    if (!W) return 0;
    return CallProc(W, Msg->message, Msg->wParam, Msg->lParam);
}

UINT RegisterWindowMessageA(LPCSTR Name) {
    if (!Name || !*Name) return 0;
    std::string Key = LowerCase(Name);
    auto It = RegisteredMessages.find(Key);
    if (It != RegisteredMessages.end()) return It->second;
    return RegisteredMessages[Key] = NextRegisteredMessage++;
}

DWORD GetMessageTime() {
    return LastMessageTime;
}
DWORD GetMessagePos() {
    return static_cast<DWORD>(
        MAKELONG(static_cast<WORD>(LastMessagePos.X), static_cast<WORD>(LastMessagePos.Y)));
}

DWORD GetQueueStatus(UINT Flags) {
    UINT Status = 0;
    {
        std::lock_guard<std::mutex> Lock(QueueLock);
        if (!Queue.empty()) Status |= QS_POSTMESSAGE;
        for (const MSG& M : InputQueue) {
            if (IsMouseMsg(M.message))
                Status |= M.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
            else if (IsKeyMsg(M.message))
                Status |= QS_KEY;
            else
                Status |= QS_POSTMESSAGE;
        }
    }
    if (FindPaintWindow(TopLevels, nullptr)) Status |= QS_PAINT;
    if (DueTimer(nullptr, GetTickCount64())) Status |= QS_TIMER;
    Status &= Flags;
    return MAKELONG(static_cast<WORD>(Status), static_cast<WORD>(Status));
}

BOOL InSendMessage() {
    return FALSE;
}
