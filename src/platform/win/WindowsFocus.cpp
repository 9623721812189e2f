// Activation, keyboard focus and mouse capture, with their messages in
// order (WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS,
// WM_SETFOCUS, WM_CAPTURECHANGED).
#include "platform/win/Windows.h"

#include "platform/win/WinInternal.h"

using namespace WinImpl;

// Keeps one record each of the active, focus and capture window, and sends the messages that go
// with a change of any of them. SetActiveWindow, SetFocus and ActivateOther all change the
// activation through SendActivation. The messages are sent, not posted, so a handler runs in the
// middle of these functions and may destroy windows or call back in. That is why the state is
// written at chosen points between the sends and handles are tested again with IsWindow.
HWND WinImpl::ActiveWnd = nullptr;
HWND WinImpl::FocusWnd = nullptr;
HWND WinImpl::CaptureWnd = nullptr;
bool WinImpl::AppActive = false;
HWND WinImpl::AppLastActive = nullptr;

// The old window hears of its deactivation while ActiveWnd still names it; the new one hears once
// ActiveWnd has changed. Focus is only taken away here, never given to New.
void WinImpl::SendActivation(HWND New, bool Click) {
    HWND Old = ActiveWnd;
    if (Old == New) return;
    // A window activated by a click comes up.
    if (New && Click) RaiseTopLevel(New);
    if (Old && IsWindow(Old)) {
        SendMessageA(Old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(Old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(Old) ? 1 : 0),
                     reinterpret_cast<LPARAM>(New));
    }
    if (FocusWnd && Old && InTree(Old, FocusWnd)) {
        // Cleared before the send, so a WM_KILLFOCUS handler that asks GetFocus gets null.
        HWND F = FocusWnd;
        FocusWnd = nullptr;
        if (IsWindow(F)) SendMessageA(F, WM_KILLFOCUS, 0, 0);
    }
    ActiveWnd = New;
    // Going from one window to another leaves AppActive true and sends no WM_ACTIVATEAPP; only a
    // change from or to null does.
    bool WasAppActive = AppActive;
    AppActive = New != nullptr;
    if (WasAppActive != AppActive) {
        // A copy, because a handler may create or destroy top-level windows while the loop runs.
        std::vector<HWND> List = TopLevels;
        for (HWND H : List)
            if (IsWindow(H) && !Find(H)->MessageOnly) SendMessageA(H, WM_ACTIVATEAPP, AppActive, 0);
    }
    if (New && IsWindow(New)) {
        SendMessageA(New, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(New, WM_ACTIVATE, MAKEWPARAM(Click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(New) ? 1 : 0),
                     reinterpret_cast<LPARAM>(Old));
    }
}

void WinImpl::ActivateOther(HWND Leaving) {
    TWindow* W = Find(Leaving);
    HWND Next = nullptr;
    // A visible, enabled owner goes first; otherwise the first fitting window in TopLevels order.
    // With neither, Next stays null and the program becomes inactive.
    if (W && W->Owner && IsWindowVisible(W->Owner) && IsWindowEnabled(W->Owner)) Next = W->Owner;
    if (!Next)
        for (HWND H : TopLevels) {
            TWindow* T = Find(H);
            if (H != Leaving && T && !T->MessageOnly && (T->Style & WS_VISIBLE) &&
                !(T->Style & WS_DISABLED) && !(T->ExStyle & WS_EX_NOACTIVATE) && !T->Destroying) {
                Next = H;
                break;
            }
        }
    SendActivation(Next, false);
}

HWND GetActiveWindow() {
    return ActiveWnd;
}

HWND SetActiveWindow(HWND Wnd) {
    HWND Old = ActiveWnd;
    if (Wnd) {
        TWindow* W = Valid(Wnd);
        if (!W) return nullptr;
        Wnd = Root(W)->Handle;
    }
    SendActivation(Wnd, false);
    return Old;
}

HWND GetForegroundWindow() {
    return ActiveWnd;
}
BOOL SetForegroundWindow(HWND Wnd) {
    if (!IsWindow(Wnd)) return FALSE;
    SetActiveWindow(Wnd);
    BringWindowToTop(GetAncestor(Wnd, GA_ROOT));
    return TRUE;
}

HWND GetFocus() {
    return FocusWnd;
}

HWND SetFocus(HWND Wnd) {
    HWND Old = FocusWnd;
    if (Wnd) {
        TWindow* W = Valid(Wnd);
        if (!W) return nullptr;
        HWND Top = Root(W)->Handle;
        // If the focus was in the window being deactivated, SendActivation has already cleared it
        // and sent WM_KILLFOCUS. Reading Old again below then gives null, so that window is not
        // told twice.
        if (ActiveWnd != Top && !W->MessageOnly) SendActivation(Top, false);
        if (!IsWindow(Wnd)) return nullptr;
        Old = FocusWnd;
    }
    if (Old == Wnd) return Old;
    // The focus has moved by the time the old window hears of it, so that
    // its WM_KILLFOCUS handler already sees where it went.
    FocusWnd = Wnd && IsWindow(Wnd) ? Wnd : nullptr;
    if (Old && IsWindow(Old)) {
        SendMessageA(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
        // The handler moved the focus on itself.
        if (FocusWnd != Wnd) return Old;
    }
    if (FocusWnd && !IsWindow(FocusWnd)) FocusWnd = nullptr;
    if (FocusWnd) SendMessageA(FocusWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
    return Old;
}

HWND GetCapture() {
    return CaptureWnd;
}

HWND SetCapture(HWND Wnd) {
    HWND Old = CaptureWnd;
    if (Wnd && !IsWindow(Wnd)) return nullptr;
    CaptureWnd = Wnd;
    if (Old && Old != Wnd && IsWindow(Old))
        SendMessageA(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
    return Old;
}

BOOL ReleaseCapture() {
    // CaptureWnd is null before the send, so a handler that calls ReleaseCapture again causes no
    // second message.
    HWND Old = CaptureWnd;
    CaptureWnd = nullptr;
    if (Old && IsWindow(Old)) SendMessageA(Old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}
