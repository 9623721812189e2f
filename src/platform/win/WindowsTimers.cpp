// Timers on the replaceable tick clock: window timers by id, thread timers
// with ids of their own; due timers come out of the queue as WM_TIMER. Check
// timers are thread timers whose procedures the wait for messages runs
// itself (SetCheckTimer).
#include "platform/win/CheckTimer.h"
#include "platform/win/Windows.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Ticks.h"
#include "platform/win/WinInternal.h"

#include <algorithm>

using namespace WinImpl;

std::vector<TTimer> WinImpl::Timers;
UInt64 WinImpl::WindowActivity = 0;

namespace {
UINT_PTR NextThreadTimer = 0x7FF0;
} // namespace

TTimer* WinImpl::DueTimer(HWND Filter, UInt64 Now) {
    TTimer* Best = nullptr;
    for (TTimer& T : Timers)
        if (!T.InWait && T.Due <= Now && WndFilter(T.Wnd, Filter) && (!Best || T.Due < Best->Due)) Best = &T;
    return Best;
}

bool WinImpl::RunCheckTimers(UInt64 Now) {
    // By id, and looked up again after each procedure: one may set or kill
    // timers, its own among them.
    std::vector<UINT_PTR> Due;
    for (const TTimer& T : Timers)
        if (T.InWait && T.Due <= Now) Due.push_back(T.Id);
    for (UINT_PTR Id : Due) {
        auto It = std::find_if(Timers.begin(), Timers.end(),
                               [Id](const TTimer& T) { return T.InWait && !T.Wnd && T.Id == Id; });
        if (It == Timers.end() || It->Due > Now) continue;
        It->Due = Now + It->Elapse;
        const TIMERPROC Proc = It->Proc;
        if (Proc) Proc(nullptr, WM_TIMER, Id, static_cast<DWORD>(Now));
    }
    return !Due.empty();
}

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IdEvent, UINT Elapse, TIMERPROC Proc) {
    InitOnce();
    if (Wnd && !IsWindow(Wnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Elapse = std::clamp(Elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    UInt64 Due = GetTickCount64() + Elapse;
    ++WindowActivity;
    if (!Wnd) {
        // A thread timer keeps its id when it is set again by that id.
        for (TTimer& T : Timers)
            if (!T.Wnd && T.Id == IdEvent && IdEvent != 0) {
                T.Elapse = Elapse;
                T.Proc = Proc;
                T.Due = Due;
                return IdEvent;
            }
        UINT_PTR Id = NextThreadTimer++;
        Timers.push_back({nullptr, Id, Elapse, Proc, Due});
        return Id;
    }
    for (TTimer& T : Timers)
        if (T.Wnd == Wnd && T.Id == IdEvent) {
            T.Elapse = Elapse;
            T.Proc = Proc;
            T.Due = Due;
            return IdEvent ? IdEvent : 1;
        }
    Timers.push_back({Wnd, IdEvent, Elapse, Proc, Due});
    return IdEvent ? IdEvent : 1;
}

UINT_PTR SetCheckTimer(UINT Elapse, TIMERPROC Proc) {
    const UINT_PTR Id = SetTimer(nullptr, 0, Elapse, Proc);
    for (TTimer& T : Timers)
        if (!T.Wnd && T.Id == Id) T.InWait = true;
    return Id;
}

BOOL KillTimer(HWND Wnd, UINT_PTR IdEvent) {
    auto It = std::find_if(Timers.begin(), Timers.end(),
                           [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == IdEvent; });
    if (It == Timers.end()) return FALSE;
    Timers.erase(It);
    ++WindowActivity;
    return TRUE;
}
