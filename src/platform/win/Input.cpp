// Input as the hardware delivers it, from the display backend or a test:
// hit test, activation on click, capture, double-click detection, then the
// queue.
#include "platform/win/Input.h"

#include "platform/rtl/Ticks.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"
#include "platform/win/Windows.h"

#include <cstdlib>

using namespace WinImpl;

namespace {
UINT ButtonMessage(TInjectedButton B, bool Down) {
    switch (B) {
    case TInjectedButton::Left:
        return Down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case TInjectedButton::Right:
        return Down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case TInjectedButton::Middle:
        return Down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return 0;
}
int ButtonVk(TInjectedButton B) {
    return B == TInjectedButton::Left ? VK_LBUTTON : B == TInjectedButton::Right ? VK_RBUTTON : VK_MBUTTON;
}
} // namespace

WPARAM WinImpl::MouseKeyFlags() {
    WPARAM K = 0;
    if (AsyncKeyState[VK_LBUTTON] & 0x80) K |= MK_LBUTTON;
    if (AsyncKeyState[VK_RBUTTON] & 0x80) K |= MK_RBUTTON;
    if (AsyncKeyState[VK_MBUTTON] & 0x80) K |= MK_MBUTTON;
    if (AsyncKeyState[VK_SHIFT] & 0x80) K |= MK_SHIFT;
    if (AsyncKeyState[VK_CONTROL] & 0x80) K |= MK_CONTROL;
    return K;
}

void WinImpl::AimMouseAtCapture(MSG& M) {
    const bool Client = M.message >= WM_MOUSEMOVE && M.message <= WM_MBUTTONDBLCLK;
    const bool NonClient = M.message >= WM_NCMOUSEMOVE && M.message <= WM_NCMBUTTONDBLCLK;
    if (!(Client || NonClient) || !CaptureWnd || !IsWindow(CaptureWnd)) return;
    if (M.hwnd == CaptureWnd && Client) return;
    TPoint P = M.pt;
    ScreenToClient(CaptureWnd, &P);
    if (NonClient) {
        M.message += WM_MOUSEMOVE - WM_NCMOUSEMOVE;
        M.wParam = MouseKeyFlags();
    }
    M.hwnd = CaptureWnd;
    M.lParam = PointToLParam(P.X, P.Y);
}

// A disabled window takes no mouse input, nor does anything inside it: a
// click on a form that a modal dialog disables must not reach the form's
// controls (a second click of a double click on a button that opened the
// dialog would press it again behind the dialog). Checked when the input
// arrives and again when it is taken from the queue, since a dialog may
// have disabled the window in between.
bool WinImpl::InDisabledWindow(HWND Wnd) {
    for (TWindow* W = Find(Wnd); W != nullptr; W = W->Parent ? Find(W->Parent) : nullptr)
        if (W->Style & WS_DISABLED) return true;
    return false;
}

namespace {

void PostMouse(UINT ClientMsg, int X, int Y, WPARAM Extra) {
    TPoint Screen{X, Y};
    HWND Target = CaptureWnd ? CaptureWnd : WindowFromPoint(Screen);
    if (TrackLeaveWnd && Target != TrackLeaveWnd) {
        PostMessageA(TrackLeaveWnd, WM_MOUSELEAVE, 0, 0);
        TrackLeaveWnd = nullptr;
    }
    if (!Target) {
        // Over none of our windows: only a capture taken before it is taken
        // out can claim it (AimMouseAtCapture).
        MSG M = MakeMsg(nullptr, ClientMsg, MouseKeyFlags() | Extra, 0);
        M.pt = Screen;
        PostInput(M);
        return;
    }
    if (!CaptureWnd && InDisabledWindow(Target)) return;
    LRESULT Hit = HTCLIENT;
    if (!CaptureWnd) Hit = SendMessageA(Target, WM_NCHITTEST, 0, PointToLParam(X, Y));
    if (!IsWindow(Target)) return;
    bool IsDown = ClientMsg == WM_LBUTTONDOWN || ClientMsg == WM_RBUTTONDOWN || ClientMsg == WM_MBUTTONDOWN;
    if (IsDown && !CaptureWnd) {
        HWND Top = GetAncestor(Target, GA_ROOT);
        if (Top != ActiveWnd && !(Find(Top)->ExStyle & WS_EX_NOACTIVATE)) {
            LRESULT MA = SendMessageA(Target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Top),
                                      MAKELPARAM(static_cast<WORD>(Hit), static_cast<WORD>(ClientMsg)));
            if (MA == MA_ACTIVATE || MA == MA_ACTIVATEANDEAT) SendActivation(Top, true);
            if (MA == MA_ACTIVATEANDEAT || MA == MA_NOACTIVATEANDEAT) return;
        } else if (Top == ActiveWnd) {
            // A click on the active window brings it up too.
            RaiseTopLevel(Top);
        }
    }
    if (!IsWindow(Target)) return;
    if (!CaptureWnd)
        SendMessageA(Target, WM_SETCURSOR, reinterpret_cast<WPARAM>(Target),
                     MAKELPARAM(static_cast<WORD>(Hit), static_cast<WORD>(ClientMsg)));
    if (!IsWindow(Target)) return;
    UINT Msg = ClientMsg;
    // Double clicks: a second press of the same button on the same window,
    // soon enough and near enough, on a class that asks for them.
    if (IsDown) {
        DWORD Now = GetTickCount();
        int CX = GetSystemMetrics(SM_CXDOUBLECLK) / 2, CY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        bool Double = LastClick.Valid && LastClick.Wnd == Target && LastClick.Button == ClientMsg &&
                      Now - LastClick.Time <= GetDoubleClickTime() && std::abs(X - LastClick.Pos.X) <= CX &&
                      std::abs(Y - LastClick.Pos.Y) <= CY;
        bool Wants = (Find(Target)->Class->Cls.style & CS_DBLCLKS) || Hit != HTCLIENT;
        if (Double && Wants) {
            Msg = ClientMsg + 2;
            LastClick.Valid = false;
        } else {
            LastClick = {Target, ClientMsg, Now, Screen, true};
        }
    }
    MSG M = MakeMsg(Target, Msg, 0, 0);
    M.pt = Screen;
    if (Hit == HTCLIENT || CaptureWnd) {
        TPoint P = Screen;
        ScreenToClient(Target, &P);
        M.wParam = MouseKeyFlags() | Extra;
        M.lParam = PointToLParam(P.X, P.Y);
    } else {
        M.message = Msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        M.wParam = static_cast<WPARAM>(Hit);
        M.lParam = PointToLParam(X, Y);
    }
    PostInput(M);
}
} // namespace

void InjectMouseMove(int X, int Y) {
    InitOnce();
    CursorPos = {X, Y};
    PostMouse(WM_MOUSEMOVE, X, Y, 0);
}

void InjectMouseButton(TInjectedButton Button, bool Down, int X, int Y) {
    InitOnce();
    CursorPos = {X, Y};
    int Vk = ButtonVk(Button);
    if (Down)
        AsyncKeyState[Vk] |= 0x80;
    else
        AsyncKeyState[Vk] &= static_cast<BYTE>(~0x80);
    PostMouse(ButtonMessage(Button, Down), X, Y, 0);
}

void InjectMouseWheel(int Delta, int X, int Y) {
    InitOnce();
    CursorPos = {X, Y};
    HWND Target = FocusWnd ? FocusWnd : ActiveWnd;
    if (!Target) Target = WindowFromPoint({X, Y});
    if (!Target) return;
    MSG M =
        MakeMsg(Target, WM_MOUSEWHEEL,
                MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(static_cast<SHORT>(Delta))),
                PointToLParam(X, Y));
    PostInput(M);
}

void InjectAppFocus(bool Gained) {
    InitOnce();
    if (!Gained) {
        if (!ActiveWnd) return;
        AppLastActive = ActiveWnd;
        SendActivation(nullptr, false);
        return;
    }
    if (ActiveWnd) return;
    HWND Last = AppLastActive;
    AppLastActive = nullptr;
    TWindow* W = Last ? Find(Last) : nullptr;
    if (W && !W->Destroying && (W->Style & WS_VISIBLE) && !(W->Style & WS_DISABLED))
        SendActivation(Last, false);
    else
        ActivateOther(nullptr);
}

namespace {
void PostKey(WORD Vk, bool Down, LPARAM Extra) {
    InitOnce();
    bool WasDown = AsyncKeyState[Vk & 0xFF] & 0x80;
    if (Down)
        AsyncKeyState[Vk & 0xFF] |= 0x80;
    else
        AsyncKeyState[Vk & 0xFF] &= static_cast<BYTE>(~0x80);
    if (!KeyboardTargetNow()) return;
    bool Alt = AsyncKeyState[VK_MENU] & 0x80;
    bool Ctrl = AsyncKeyState[VK_CONTROL] & 0x80;
    bool Sys = (Alt && !Ctrl) || Vk == VK_F10 || (Vk == VK_MENU);
    UINT Msg = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM L = 1 | ((Vk & 0xFF) << 16);
    if (Alt) L |= 1 << 29;
    if (Down ? WasDown : true) L |= 1 << 30;
    if (!Down) L |= static_cast<LPARAM>(1u << 31);
    PostInput(MakeMsg(KeyboardTarget, Msg, Vk, static_cast<LPARAM>(static_cast<DWORD>(L)) | Extra));
}
} // namespace

void InjectKey(WORD Vk, bool Down) {
    PostKey(Vk, Down, 0);
}

void InjectKeyWithText(WORD Vk, const WideString& Text) {
    PostKey(Vk, true, KeepKeyText(Text));
}
