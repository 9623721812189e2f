// Shared pieces of the framework tests on a real display (for example
// under xvfb-run): a fixture on the X11 backend, skipped without a
// display, and keys typed as the display's keyboard would.
#pragma once

#include "VclTestSupport.h"

#include "platform/win/Backend.h"
#include "TestDisplay.h"
#include "TestWaits.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

// Xlib's screen record would clash with the framework's Screen object.
#define Screen XlibScreen
#include <X11/Xlib.h>
#include <X11/keysym.h>
#ifdef KELDRO_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif
#undef Screen

#include <cstdint>
#include <cstdlib>
#include <vector>

class TX11VclTest : public TVclTest {
protected:
    void SetUp() override {
        const char* Display = TestDisplay();
        if (!Display || !*Display) GTEST_SKIP() << "no display";
        TVclTest::SetUp();
        // Real time here: the X server does not follow a test clock.
        FClockScope.reset();
        ASSERT_TRUE(ConnectTestDisplay(Display));
        // On a display the dialogs are the layer's own forms.
        SetDialogResponder(nullptr);
    }
    void TearDown() override {
        if (!IsX11Backend()) return;
        TVclTest::TearDown();
        UseHeadlessBackend();
    }
    // Runs the application's loop until Done or about ten seconds have passed.
    template <class F> bool PumpUntil(F Done) {
        return PumpUntilDone([] { Application->ProcessMessages(); }, Done, std::chrono::seconds(30));
    }
};

// A form's window as the display shows it, read back from the X server.
class TFormPixels {
protected:
    bool Grab(TForm* Form) {
        if (!ReadWindowPixels(Form->GetHandle(), FPixels, FWidth, FHeight)) return false;
        TRect W;
        GetWindowRect(Form->GetHandle(), &W);
        FOrigin = Form->ClientToScreen(TPoint{0, 0});
        FOrigin.X -= W.Left;
        FOrigin.Y -= W.Top;
        return true;
    }
    // The grabbed pixel at a point of the form's client area, as 0xRRGGBB;
    // 0xFF000000 outside the window.
    std::uint32_t At(int X, int Y) const {
        const int PX = X + FOrigin.X, PY = Y + FOrigin.Y;
        if (PX < 0 || PY < 0 || PX >= FWidth || PY >= FHeight) return 0xFF000000u;
        return FPixels[static_cast<std::size_t>(PY) * FWidth + PX] & 0xFFFFFF;
    }
    static std::uint32_t Rgb(TColor C) {
        const COLORREF R = ColorToRGB(C);
        return (GetRValue(R) << 16) | (GetGValue(R) << 8) | GetBValue(R);
    }
    std::vector<std::uint32_t> FPixels;
    int FWidth = 0, FHeight = 0;
    TPoint FOrigin{0, 0};
};

// A demonstration form's test on the display: a fresh window system and
// application on the X11 backend, with fixed font metrics so that the forms
// lay out as in the headless tests.
class TX11DemoTest : public ::testing::Test, protected TFormPixels {
protected:
    void SetUp() override {
        const char* Display = TestDisplay();
        if (!Display || !*Display) GTEST_SKIP() << "no display";
        ResetWindowSystem();
        SetFixedFontMetrics(true);
        InitApplication();
        ASSERT_TRUE(ConnectTestDisplay(Display));
        FStarted = true;
    }
    void TearDown() override {
        if (!FStarted) return;
        DoneApplication();
        ResetWindowSystem();
        SetFixedFontMetrics(false);
        UseHeadlessBackend();
    }
    // Runs the application's loop until Done or about ten seconds have
    // passed. Done is asked once per round and never again once it holds:
    // some conditions act (a click on the display) and must act only once.
    template <class F> bool PumpUntil(F Done) {
        return PumpUntilDone([] { Application->ProcessMessages(); }, Done, std::chrono::seconds(30));
    }
    bool FStarted = false;
};

// True once the window is mapped and viewable on the display: it can take
// the keyboard focus.
inline bool IsOnDisplay(HWND Wnd) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    Window Target = GetNativeWindowHandle(Wnd);
    XWindowAttributes A;
    bool Viewable = Target && XGetWindowAttributes(D, Target, &A) && A.map_state == IsViewable;
    XCloseDisplay(D);
    return Viewable;
}

// Presses and releases keys as the keyboard would: through the XTest
// extension when the server has it, else as events sent to the window.
// The window gets the display's keyboard focus first. Upper-case letters
// are typed with Shift.
// False when the window is not on the display (yet).
inline bool TypeKeys(HWND Wnd, const std::vector<KeySym>& Keys) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    Window Target = GetNativeWindowHandle(Wnd);
    XWindowAttributes A;
    if (!Target || !XGetWindowAttributes(D, Target, &A) || A.map_state != IsViewable) {
        XCloseDisplay(D);
        return false;
    }
    XSetInputFocus(D, Target, RevertToParent, CurrentTime);
    XSync(D, False);
    for (KeySym K : Keys) {
        bool Shift = K >= XK_A && K <= XK_Z;
        KeyCode Code = XKeysymToKeycode(D, K);
#ifdef KELDRO_HAVE_XTEST
        const KeyCode ShiftCode = XKeysymToKeycode(D, XK_Shift_L);
        int Event, Error, Major, Minor;
        if (XTestQueryExtension(D, &Event, &Error, &Major, &Minor)) {
            if (Shift) XTestFakeKeyEvent(D, ShiftCode, True, CurrentTime);
            XTestFakeKeyEvent(D, Code, True, CurrentTime);
            XTestFakeKeyEvent(D, Code, False, CurrentTime);
            if (Shift) XTestFakeKeyEvent(D, ShiftCode, False, CurrentTime);
            continue;
        }
#endif
        XEvent E{};
        E.xkey.type = KeyPress;
        E.xkey.display = D;
        E.xkey.window = Target;
        E.xkey.root = DefaultRootWindow(D);
        E.xkey.keycode = Code;
        E.xkey.state = Shift ? ShiftMask : 0;
        E.xkey.same_screen = True;
        XSendEvent(D, Target, True, KeyPressMask, &E);
        E.xkey.type = KeyRelease;
        XSendEvent(D, Target, True, KeyReleaseMask, &E);
    }
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}

#ifdef KELDRO_HAVE_XTEST
// Presses Modifier with Key through XTest, the window holding the
// display's keyboard focus.
inline bool ChordOnDisplay(HWND Wnd, KeySym Modifier, KeySym Key) {
    if (!TypeKeys(Wnd, {})) return false;
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    const KeyCode M = XKeysymToKeycode(D, Modifier), K = XKeysymToKeycode(D, Key);
    XTestFakeKeyEvent(D, M, True, CurrentTime);
    XTestFakeKeyEvent(D, K, True, CurrentTime);
    XTestFakeKeyEvent(D, K, False, CurrentTime);
    XTestFakeKeyEvent(D, M, False, CurrentTime);
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}

// Moves the display's pointer through XTest to a point of a top-level
// window's client area, then sends Button's events there: a press, a
// release or both (a click). Button 0 only moves; 4 and 5 turn the wheel.
// The keyboard focus stays where it is.
enum class TPointerButton { Click, Press, Release };
inline bool PointerEventOnDisplay(HWND Wnd, int ClientX, int ClientY, unsigned Button, TPointerButton What) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    int Event, Error, Major, Minor;
    const bool Ok = XTestQueryExtension(D, &Event, &Error, &Major, &Minor);
    if (Ok) {
        TPoint Client{ClientX, ClientY};
        ClientToScreen(Wnd, &Client);
        TRect W;
        GetWindowRect(Wnd, &W);
        Window Target = GetNativeWindowHandle(Wnd), Child;
        int RX = 0, RY = 0;
        XTranslateCoordinates(D, Target, DefaultRootWindow(D), Client.X - W.Left, Client.Y - W.Top, &RX, &RY,
                              &Child);
        XTestFakeMotionEvent(D, -1, RX, RY, CurrentTime);
        if (Button) {
            if (What != TPointerButton::Release) XTestFakeButtonEvent(D, Button, True, CurrentTime);
            if (What != TPointerButton::Press) XTestFakeButtonEvent(D, Button, False, CurrentTime);
        }
        XSync(D, False);
    }
    XCloseDisplay(D);
    return Ok;
}
// Moves there and, unless Button is 0, clicks.
inline bool PointerOnDisplay(HWND Wnd, int ClientX, int ClientY, unsigned Button = 0) {
    return PointerEventOnDisplay(Wnd, ClientX, ClientY, Button, TPointerButton::Click);
}
// Moves there and presses Button, holding it down.
inline bool PressOnDisplay(HWND Wnd, int ClientX, int ClientY, unsigned Button = 1) {
    return PointerEventOnDisplay(Wnd, ClientX, ClientY, Button, TPointerButton::Press);
}
// Moves there and releases Button.
inline bool ReleaseOnDisplay(HWND Wnd, int ClientX, int ClientY, unsigned Button = 1) {
    return PointerEventOnDisplay(Wnd, ClientX, ClientY, Button, TPointerButton::Release);
}
#endif

// Presses and releases a mouse button (1 left, 3 right) at a point of a
// top-level window's client area, as the display's pointer would.
inline bool ClickOnDisplay(HWND Wnd, int ClientX, int ClientY, unsigned Button) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    Window Target = GetNativeWindowHandle(Wnd);
    XWindowAttributes A;
    if (!Target || !XGetWindowAttributes(D, Target, &A) || A.map_state != IsViewable) {
        XCloseDisplay(D);
        return false;
    }
    // The client area's place in the X window (the layer draws the frame).
    TPoint Client{ClientX, ClientY};
    ClientToScreen(Wnd, &Client);
    TRect W;
    GetWindowRect(Wnd, &W);
    int X = Client.X - W.Left, Y = Client.Y - W.Top;
    XSetInputFocus(D, Target, RevertToParent, CurrentTime);
#ifdef KELDRO_HAVE_XTEST
    int Event, Error, Major, Minor;
    if (XTestQueryExtension(D, &Event, &Error, &Major, &Minor)) {
        Window Child;
        int RX = 0, RY = 0;
        XTranslateCoordinates(D, Target, DefaultRootWindow(D), X, Y, &RX, &RY, &Child);
        XTestFakeMotionEvent(D, -1, RX, RY, CurrentTime);
        XTestFakeButtonEvent(D, Button, True, CurrentTime);
        XTestFakeButtonEvent(D, Button, False, CurrentTime);
        XSync(D, False);
        XCloseDisplay(D);
        return true;
    }
#endif
    XEvent E{};
    E.xbutton.type = ButtonPress;
    E.xbutton.display = D;
    E.xbutton.window = Target;
    E.xbutton.button = Button;
    E.xbutton.x = X;
    E.xbutton.y = Y;
    E.xbutton.same_screen = True;
    XSendEvent(D, Target, True, ButtonPressMask, &E);
    E.xbutton.type = ButtonRelease;
    XSendEvent(D, Target, True, ButtonReleaseMask, &E);
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}
