// A light timer that is no component: every timer of the process is a
// system timer on one shared hidden window, its id the timer's own address.
// A tick's id is looked up among the live timers before it is used, so a
// tick still queued for a destroyed or stopped timer is dropped.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/win/WinDefs.h"

class TSimpleTimer : public TObject {
    K_CLASS(TSimpleTimer, TObject)
public:
    // Interval 1000 ms, no handler.
    TSimpleTimer();
    TSimpleTimer(Cardinal AInterval, const TNotifyEvent& AOnTimer);
    ~TSimpleTimer() override;

    // False, changing nothing, with Interval 0; a running timer restarts.
    bool Start();
    // Disable: Enabled becomes False; otherwise the timer is only suspended.
    bool Stop(bool Disable);

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    Cardinal GetInterval() const { return FInterval; }
    // 0 suspends a running timer (Enabled stays True); non-zero restarts it.
    void SetInterval(Cardinal Value);
    bool GetAutoDisable() const { return FAutoDisable; }
    void SetAutoDisable(bool Value) { FAutoDisable = Value; }
    const TNotifyEvent& GetOnTimer() const { return FOnTimer; }
    // An empty handler suspends an enabled timer.
    void SetOnTimer(const TNotifyEvent& Value);

    UINT_PTR GetId() const { return FId; }

private:
    friend LRESULT SimpleTimerWndProc(HWND, UINT, WPARAM, LPARAM);
    UINT_PTR FId;
    bool FEnabled = false;
    Cardinal FInterval;
    bool FAutoDisable = false;
    TNotifyEvent FOnTimer;
};

// The shared window (null while no timer exists), and how many system
// timers run on it: for tests.
HWND SimpleTimerWindow();
Integer SimpleTimerActiveCount();
