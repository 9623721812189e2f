/*
 * Gives each timer object a system timer on a common message window and turns its WM_TIMER
 * messages into calls of the object's handler. The first timer created makes the window and the
 * last one destroyed takes it down, so GHandler is valid while one timer exists, and Start and
 * Stop rely on that. GHandler is shared without a lock, so timers must be made, used and destroyed
 * on one thread.
 */
#include "support/SimpleTimer.h"

#include "platform/vcl/Controls.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <vector>

namespace {

struct TSimpleTimerHandler {
    Integer Users = 0;
    Integer Active = 0;
    HWND Handle = nullptr;
    std::vector<TSimpleTimer*> Live;
};

TSimpleTimerHandler* GHandler = nullptr;

void AcquireTimerHandler(TSimpleTimer* Timer);
void ReleaseTimerHandler(TSimpleTimer* Timer);

} // namespace

LRESULT SimpleTimerWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != WM_TIMER) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    if (!GHandler) return 0;
    auto& Live = GHandler->Live;
    auto It = std::find_if(Live.begin(), Live.end(), [&](TSimpleTimer* T) { return T->FId == WParam; });
    if (It == Live.end()) return 0;
    TSimpleTimer* T = *It;
    try {
        // Stopping comes before the handler, so a one-shot timer whose handler calls Start goes on
        // running; the other order would cancel that restart.
        if (T->FAutoDisable) T->Stop(true);
        if (T->FOnTimer) T->FOnTimer(T);
    } catch (...) {
        if (!ApplicationHandleException) throw;
        ApplicationHandleException(nullptr);
    }
    return 0;
}

namespace {

void AcquireTimerHandler(TSimpleTimer* Timer) {
    if (!GHandler) {
        GHandler = new TSimpleTimerHandler();
        GHandler->Handle = AllocateHWnd(&SimpleTimerWndProc);
    }
    ++GHandler->Users;
    GHandler->Live.push_back(Timer);
}

void ReleaseTimerHandler(TSimpleTimer* Timer) {
    if (!GHandler) return;
    auto& Live = GHandler->Live;
    Live.erase(std::remove(Live.begin(), Live.end(), Timer), Live.end());
    GHandler->Users = std::max(0, GHandler->Users - 1);
    if (GHandler->Users == 0) {
        DeallocateHWnd(GHandler->Handle);
        delete GHandler;
        GHandler = nullptr;
    }
}

} // namespace

HWND SimpleTimerWindow() {
    return GHandler ? GHandler->Handle : nullptr;
}

Integer SimpleTimerActiveCount() {
    return GHandler ? GHandler->Active : 0;
}

TSimpleTimer::TSimpleTimer() : TSimpleTimer(1000, TNotifyEvent()) {}

TSimpleTimer::TSimpleTimer(Cardinal AInterval, const TNotifyEvent& AOnTimer)
    : FId(reinterpret_cast<UINT_PTR>(this)), FInterval(AInterval), FOnTimer(AOnTimer) {
    AcquireTimerHandler(this);
}

TSimpleTimer::~TSimpleTimer() {
    // Stop reads GHandler, which the release below deletes with the last timer, so the two calls
    // can't be swapped.
    if (FEnabled) Stop(true);
    ReleaseTimerHandler(this);
}

bool TSimpleTimer::Start() {
    if (FInterval == 0) return false;
    // The old system timer goes first, so a restart leaves Active as it was: 1, then 0, then 1.
    if (FEnabled) Stop(true);
    const bool Ok = SetTimer(GHandler->Handle, FId, FInterval, nullptr) != 0;
    if (Ok) {
        FEnabled = true;
        ++GHandler->Active;
    }
    return Ok;
}

bool TSimpleTimer::Stop(bool Disable) {
    if (Disable) FEnabled = false;
    const bool Ok = KillTimer(GHandler->Handle, FId) != 0;
    // Only a system timer that really existed is counted off: stopping a suspended timer again
    // makes KillTimer fail and leaves Active alone.
    if (Ok) GHandler->Active = std::max(0, GHandler->Active - 1);
    return Ok;
}

void TSimpleTimer::SetEnabled(bool Value) {
    if (Value)
        Start();
    else
        Stop(true);
}

void TSimpleTimer::SetInterval(Cardinal Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    if (!FEnabled) return;
    if (Value != 0)
        Start();
    else
        Stop(false);
}

void TSimpleTimer::SetOnTimer(const TNotifyEvent& Value) {
    FOnTimer = Value;
    if (!Value && FEnabled) Stop(false);
}
