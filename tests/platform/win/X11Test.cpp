// Runs only with a display (for example under xvfb-run); skipped otherwise.
#include "WinTestSupport.h"

#include "OutsideTool.h"
#include "TestDisplay.h"
#include "TestWaits.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Backend.h"

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

// A display slow to answer is asked again until the budget is spent; one
// that never answers fails the set-up after it.
TEST(TestDisplayConnection, RetriesWithinABudget) {
    int Calls = 0;
    EXPECT_TRUE(RetryFor(std::chrono::seconds(30), [&] { return ++Calls == 3; }));
    EXPECT_EQ(Calls, 3);
    Calls = 0;
    EXPECT_FALSE(RetryFor(std::chrono::milliseconds(100), [&] {
        ++Calls;
        return false;
    }));
    EXPECT_GE(Calls, 2) << "asked again before giving up";
}

struct TStroke;

class X11Test : public TWinTest {
protected:
    void SetUp() override {
        const char* Display = TestDisplay();
        if (!Display || !*Display) GTEST_SKIP() << "no display";
        TWinTest::SetUp();
        // Real time here: the X server does not follow a test clock.
        FClockScope.reset();
        ASSERT_TRUE(ConnectTestDisplay(Display));
    }
    void TearDown() override {
        if (!IsX11Backend()) return;
        TWinTest::TearDown();
        UseHeadlessBackend();
    }
    // Runs the loop until Done, woken by the display's events and by posted
    // messages; gives up only after a generous while, since a loaded machine
    // may be slow to answer.
    template <class F> bool PumpUntil(F Done) {
        const auto Pump = [] {
            MSG M;
            while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&M);
                DispatchMessageA(&M);
            }
        };
        return PumpUntilDone(Pump, Done, std::chrono::seconds(30), {}, 50);
    }
    // Types Strokes and Return on a cleared log, and waits until Return's
    // release has come back.
    void TypeUntilReturn(std::vector<TStroke> Strokes);
};

} // namespace

TEST_F(X11Test, PaintedPixelsReachTheDisplayAndClicksComeBack) {
    HWND W = Create("x", WS_POPUP, 40, 30, 120, 80);
    ASSERT_NE(W, nullptr);
    ASSERT_NE(GetNativeWindowHandle(W), 0u);
    Handle(W, RedSquarePainter());
    ShowWindow(W, SW_SHOW);
    std::vector<std::uint32_t> Pixels;
    int Width = 0, Height = 0;
    ASSERT_TRUE(PumpUntil([&] {
        return ReadWindowPixels(W, Pixels, Width, Height) && Width == 120 &&
               (Pixels[20 * Width + 20] & 0xFFFFFF) == 0xFF0000u;
    })) << "the red square is read back from the X server";
    EXPECT_EQ(Pixels[5 * Width + 5] & 0xFFFFFF, 0xFFFFFFu) << "the window brush around it";

    // Another client clicks into the window.
    Display* Other = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(Other, nullptr);
    XEvent E{};
    E.xbutton.type = ButtonPress;
    E.xbutton.display = Other;
    E.xbutton.window = GetNativeWindowHandle(W);
    E.xbutton.button = Button1;
    E.xbutton.x = 25;
    E.xbutton.y = 15;
    E.xbutton.same_screen = True;
    XSendEvent(Other, E.xbutton.window, True, ButtonPressMask, &E);
    E.xbutton.type = ButtonRelease;
    XSendEvent(Other, E.xbutton.window, True, ButtonReleaseMask, &E);
    XFlush(Other);
    ClearLog();
    ASSERT_TRUE(PumpUntil([&] { return !Filtered({WM_LBUTTONUP}, W).empty(); }));
    EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP}, W),
              (std::vector<std::string>{"WM_LBUTTONDOWN", "WM_LBUTTONUP"}));
    const TLogEntry& Down = *std::find_if(Entries().begin(), Entries().end(),
                                          [](const TLogEntry& L) { return L.Msg == WM_LBUTTONDOWN; });
    EXPECT_EQ(GET_X_LPARAM(Down.LParam), 25);
    EXPECT_EQ(GET_Y_LPARAM(Down.LParam), 15);
    XCloseDisplay(Other);
}

// What is drawn on the screen's DC over a window is on the display once the
// DC is released.
TEST_F(X11Test, DrawingOnTheScreenShowsInTheWindowUnderIt) {
    HWND W = Create("x", WS_POPUP, 40, 30, 120, 80);
    ASSERT_NE(W, nullptr);
    Handle(W, RedSquarePainter());
    ShowWindow(W, SW_SHOW);
    std::vector<std::uint32_t> Pixels;
    int Width = 0, Height = 0;
    ASSERT_TRUE(PumpUntil([&] {
        return ReadWindowPixels(W, Pixels, Width, Height) && Width == 120 &&
               (Pixels[20 * Width + 20] & 0xFFFFFF) == 0xFF0000u;
    }));
    HDC Screen = GetDC(nullptr);
    HBRUSH Lime = CreateSolidBrush(RGB(0, 255, 0));
    const RECT Box{40 + 15, 30 + 15, 40 + 25, 30 + 25};
    FillRect(Screen, &Box, Lime);
    DeleteObject(Lime);
    ReleaseDC(nullptr, Screen);
    EXPECT_TRUE(PumpUntil([&] {
        return ReadWindowPixels(W, Pixels, Width, Height) && Width == 120 &&
               (Pixels[20 * Width + 20] & 0xFFFFFF) == 0x00FF00u;
    })) << "the lime square is read back from the X server";
    EXPECT_EQ(Pixels[35 * Width + 35] & 0xFFFFFF, 0xFF0000u) << "the red square around it";
}

#include "platform/win/Clipboard.h"

#include <X11/Xatom.h>

#include <poll.h>

#include <atomic>
#include <thread>

TEST_F(X11Test, ClipboardTextTravelsThroughTheDisplaysSelection) {
    // This process offers text; another client reads it as UTF-8.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardText("Gr\xFC\xDF"
                     "e");
    CloseClipboard();
    Display* Other = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(Other, nullptr);
    Window Requestor = XCreateSimpleWindow(Other, DefaultRootWindow(Other), 0, 0, 1, 1, 0, 0, 0);
    Atom Clipboard = XInternAtom(Other, "CLIPBOARD", False), Utf8 = XInternAtom(Other, "UTF8_STRING", False),
         Prop = XInternAtom(Other, "TEST_PROP", False);
    XConvertSelection(Other, Clipboard, Utf8, Prop, Requestor, CurrentTime);
    XFlush(Other);
    std::string Got;
    bool Answered = false;
    PumpUntil([&] {
        while (!Answered && XPending(Other)) {
            XEvent E;
            XNextEvent(Other, &E);
            if (E.type != SelectionNotify) continue;
            Atom Type;
            int Format;
            unsigned long Count, After;
            unsigned char* Data = nullptr;
            XGetWindowProperty(Other, Requestor, Prop, 0, 1024, True, AnyPropertyType, &Type, &Format, &Count,
                               &After, &Data);
            if (Data) {
                Got.assign(reinterpret_cast<char*>(Data), Count);
                XFree(Data);
            }
            Answered = true;
        }
        return Answered;
    });
    EXPECT_TRUE(Answered);
    EXPECT_EQ(Got, "Gr\xC3\xBC\xC3\x9F"
                   "e");

    // The other client takes the clipboard; this process reads its text.
    std::atomic<bool> Stop{false};
    XSetSelectionOwner(Other, Clipboard, Requestor, CurrentTime);
    // A round trip, not a flush: the server must have taken the new owner
    // before this process asks who owns the clipboard.
    XSync(Other, False);
    std::thread Owner([&] {
        while (!Stop) {
            while (XPending(Other)) {
                XEvent E;
                XNextEvent(Other, &E);
                if (E.type != SelectionRequest) continue;
                XSelectionRequestEvent& R = E.xselectionrequest;
                const char Text[] = "from another program";
                XChangeProperty(Other, R.requestor, R.property, Utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(Text), sizeof(Text) - 1);
                XEvent Reply{};
                Reply.xselection.type = SelectionNotify;
                Reply.xselection.requestor = R.requestor;
                Reply.xselection.selection = R.selection;
                Reply.xselection.target = R.target;
                Reply.xselection.property = R.property;
                Reply.xselection.time = R.time;
                XSendEvent(Other, R.requestor, False, 0, &Reply);
                XFlush(Other);
            }
            // Sleep until the display has something for this client; the
            // timeout only lets the loop see Stop.
            pollfd P{ConnectionNumber(Other), POLLIN, 0};
            poll(&P, 1, 50);
        }
    });
    AnsiString Text;
    EXPECT_TRUE(GetClipboardText(Text));
    EXPECT_EQ(Text, "from another program");
    Stop = true;
    Owner.join();
    XDestroyWindow(Other, Requestor);
    XCloseDisplay(Other);
}

// Requests to iconify a managed window, as a pager or a task bar sends them
// or as a window manager records what it did, reach the window as its
// minimise command; other state changes do not.
TEST_F(X11Test, IconifyRequestsBecomeTheWindowsMinimiseCommand) {
    Display* Other = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(Other, nullptr);
    const Atom WmState = XInternAtom(Other, "WM_STATE", False);
    auto Message = [Other](Window X, const char* Type, long L0, long L1) {
        XEvent E{};
        E.xclient.type = ClientMessage;
        E.xclient.window = X;
        E.xclient.message_type = XInternAtom(Other, Type, False);
        E.xclient.format = 32;
        E.xclient.data.l[0] = L0;
        E.xclient.data.l[1] = L1;
        E.xclient.data.l[3] = 2; // from a pager
        XSendEvent(Other, X, False, NoEventMask, &E);
    };
    auto State = [&](Window X, long Value) {
        long V[2] = {Value, 0};
        XChangeProperty(Other, X, WmState, WmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(V),
                        2);
    };
    const long Hidden = static_cast<long>(XInternAtom(Other, "_NET_WM_STATE_HIDDEN", False));
    const long OnTop = static_cast<long>(XInternAtom(Other, "_NET_WM_STATE_ABOVE", False));
    struct TCase {
        const char* What;
        std::function<void(Window)> Send;
        bool Minimises;
    };
    const TCase Cases[] = {
        {"WM_CHANGE_STATE to IconicState", [&](Window X) { Message(X, "WM_CHANGE_STATE", IconicState, 0); },
         true},
        {"_NET_WM_STATE adding hidden", [&](Window X) { Message(X, "_NET_WM_STATE", 1, Hidden); }, true},
        {"_NET_WM_STATE toggling hidden", [&](Window X) { Message(X, "_NET_WM_STATE", 2, Hidden); }, true},
        {"WM_STATE IconicState", [&](Window X) { State(X, IconicState); }, true},
        {"WM_CHANGE_STATE to NormalState", [&](Window X) { Message(X, "WM_CHANGE_STATE", NormalState, 0); },
         false},
        {"_NET_WM_STATE removing hidden", [&](Window X) { Message(X, "_NET_WM_STATE", 0, Hidden); }, false},
        {"_NET_WM_STATE adding above", [&](Window X) { Message(X, "_NET_WM_STATE", 1, OnTop); }, false},
        {"WM_STATE NormalState", [&](Window X) { State(X, NormalState); }, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        HWND W = Create("x", WS_CAPTION | WS_SYSMENU, 40, 30, 120, 80);
        ASSERT_NE(W, nullptr);
        ShowWindow(W, SW_SHOW);
        const Window X = GetNativeWindowHandle(W);
        ClearLog();
        C.Send(X);
        // The events of one client arrive in order: behind a request that
        // changes nothing, an iconify request shows when it was handled.
        if (!C.Minimises) Message(X, "WM_CHANGE_STATE", IconicState, 0);
        XFlush(Other);
        ASSERT_TRUE(PumpUntil([&] { return IsIconic(W) != FALSE; }));
        std::vector<WPARAM> Commands;
        for (const TLogEntry& E : Entries())
            if (E.Wnd == W && E.Msg == WM_SYSCOMMAND) Commands.push_back(E.WParam);
        if (C.Minimises)
            EXPECT_FALSE(Commands.empty());
        else
            EXPECT_EQ(1u, Commands.size()) << "only the one behind it";
        for (WPARAM Command : Commands)
            EXPECT_EQ(SC_MINIMIZE, Command & 0xFFF0);
        DestroyWindow(W);
    }
    XCloseDisplay(Other);
}

#include "platform/rtl/Thread.h"

#include <fstream>

#include <unistd.h>

namespace {
// Whether the thread Tid of this process is blocked in poll or ppoll; false
// too when the system does not tell.
bool BlockedInPoll(pid_t Tid) {
    std::ifstream F("/proc/self/task/" + std::to_string(Tid) + "/syscall");
    long Number = -1;
    return F >> Number && (Number == 7 || Number == 271);
}
bool CanSeeSyscalls(pid_t Tid) {
    std::ifstream F("/proc/self/task/" + std::to_string(Tid) + "/syscall");
    long Number = -1;
    return static_cast<bool>(F >> Number);
}
} // namespace

// With no timer running, the wait for a message on the display has no time
// limit: a message another thread posts while the GUI thread sleeps in it
// ends the wait.
TEST_F(X11Test, AMessagePostedFromAnotherThreadEndsASleepingWait) {
    MSG M;
    while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&M);
    const DWORD Gui = MainThreadID.load();
    const pid_t Tid = gettid();
    if (!CanSeeSyscalls(Tid)) GTEST_SKIP() << "the system does not show a thread's blocking call";
    std::thread Poster([&] {
        while (!BlockedInPoll(Tid))
            std::this_thread::yield();
        PostThreadMessageA(Gui, WM_USER + 7, 7, 0);
    });
    bool Got = false;
    while (GetMessageA(&M, nullptr, 0, 0) > 0) {
        if (M.message == WM_USER + 7) {
            Got = true;
            break;
        }
        DispatchMessageA(&M);
    }
    Poster.join();
    EXPECT_TRUE(Got);
    EXPECT_EQ(M.wParam, 7u);
}

#ifdef KELDRO_HAVE_XTEST
#include <X11/extensions/XTest.h>

namespace {

// A press and release of the first button at a screen point, as the user's
// pointer makes them: the X server gives them to the window it shows there.
bool ClickOnScreen(int X, int Y) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    int Event, Error, Major, Minor;
    const bool Ok = XTestQueryExtension(D, &Event, &Error, &Major, &Minor);
    if (Ok) {
        XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
        XTestFakeButtonEvent(D, Button1, True, CurrentTime);
        XTestFakeButtonEvent(D, Button1, False, CurrentTime);
        XSync(D, False);
    }
    XCloseDisplay(D);
    return Ok;
}

// What the screen shows at a point (0xRRGGBB).
std::uint32_t ScreenPixel(int X, int Y) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return 0xFFFFFFFFu;
    std::uint32_t Pixel = 0xFFFFFFFFu;
    if (XImage* Image = XGetImage(D, DefaultRootWindow(D), X, Y, 1, 1, AllPlanes, ZPixmap)) {
        Pixel = static_cast<std::uint32_t>(XGetPixel(Image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(Image);
    }
    XCloseDisplay(D);
    return Pixel;
}

} // namespace

// An owned window (a tool window over its form) stays on top of its owner
// on the display: the owner shown, brought up or clicked does not cover it,
// and a click over it is its own. Window managers learn the owner too.
TEST_F(X11Test, AnOwnedWindowStaysAboveItsOwnerOnTheDisplay) {
    HWND Owner = Create("owner", WS_POPUP, 40, 30, 240, 160);
    HWND Tool = Create("tool", WS_POPUP, 120, 60, 100, 80, Owner);
    Handle(Owner, SolidPainter(RGB(0, 0, 255)));
    Handle(Tool, SolidPainter(RGB(255, 0, 0)));
    {
        Display* D = XOpenDisplay(std::getenv("DISPLAY"));
        ASSERT_NE(D, nullptr);
        Window For = 0;
        EXPECT_TRUE(XGetTransientForHint(D, GetNativeWindowHandle(Tool), &For));
        EXPECT_EQ(For, GetNativeWindowHandle(Owner)) << "WM_TRANSIENT_FOR names the owner";
        XCloseDisplay(D);
    }
    // The tool window first, as a form shows its tool windows while it is
    // shown itself; then the owner.
    ShowWindow(Tool, SW_SHOWNOACTIVATE);
    ShowWindow(Owner, SW_SHOW);
    const int InTool = 160, InToolY = 100, OwnerOnly = 60, OwnerOnlyY = 170;
    auto ToolOnTop = [&] {
        return ScreenPixel(InTool, InToolY) == 0xFF0000u && ScreenPixel(OwnerOnly, OwnerOnlyY) == 0x0000FFu;
    };
    ASSERT_TRUE(PumpUntil(ToolOnTop)) << "the tool window drawn over its owner once both are shown";
    const std::vector<std::pair<const char*, std::function<void()>>> Ways{
        {"BringWindowToTop", [&] { BringWindowToTop(Owner); }},
        {"SetForegroundWindow", [&] { SetForegroundWindow(Owner); }},
        {"shown again",
         [&] {
             ShowWindow(Owner, SW_HIDE);
             ShowWindow(Owner, SW_SHOW);
         }},
    };
    for (const auto& [Way, Raise] : Ways) {
        SCOPED_TRACE(Way);
        Raise();
        EXPECT_TRUE(PumpUntil(ToolOnTop));
    }
    // The owner clicked where nothing covers it, then the tool window where
    // it lies over the owner.
    ClearLog();
    ASSERT_TRUE(ClickOnScreen(OwnerOnly, OwnerOnlyY));
    ASSERT_TRUE(PumpUntil([&] { return !Filtered({WM_LBUTTONUP}, Owner).empty(); }));
    EXPECT_EQ(GetActiveWindow(), Owner);
    ClearLog();
    ASSERT_TRUE(ClickOnScreen(InTool, InToolY));
    ASSERT_TRUE(PumpUntil([&] { return !Filtered({WM_LBUTTONUP}, nullptr, true).empty(); }));
    EXPECT_EQ(Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP}, nullptr, true),
              (std::vector<std::string>{"tool:WM_LBUTTONDOWN", "tool:WM_LBUTTONUP"}));
    EXPECT_TRUE(PumpUntil(ToolOnTop)) << "still drawn on top after its click";
}
namespace {

// Moves the user's pointer to a screen point, as the user does.
bool PointerTo(int X, int Y) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    int Event, Error, Major, Minor;
    const bool Ok = XTestQueryExtension(D, &Event, &Error, &Major, &Minor);
    if (Ok) {
        XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
        XSync(D, False);
    }
    XCloseDisplay(D);
    return Ok;
}

} // namespace

// The cursor's position is the pointer's, also once the pointer has left
// the program's windows (which then see none of its motion): a control that
// highlights under the pointer learns that it left.
TEST_F(X11Test, TheCursorPositionFollowsThePointerOutOfTheWindows) {
    HWND W = Create("x", WS_POPUP, 40, 30, 120, 80);
    Handle(W, SolidPainter(RGB(0, 0, 255)));
    ShowWindow(W, SW_SHOW);
    ASSERT_TRUE(PumpUntil([] { return ScreenPixel(100, 70) == 0x0000FFu; }));
    POINT P{};
    ASSERT_TRUE(PointerTo(100, 70));
    ASSERT_TRUE(PumpUntil([&] { return GetCursorPos(&P) && P.x == 100 && P.y == 70; }))
        << "over the window: " << P.x << "," << P.y;
    EXPECT_EQ(WindowFromPoint(P), W);
    // Out of the window, then on outside it.
    for (const TPoint To : {TPoint{300, 250}, TPoint{320, 260}}) {
        ASSERT_TRUE(PointerTo(To.X, To.Y));
        EXPECT_TRUE(PumpUntil([&] { return GetCursorPos(&P) && P.x == To.X && P.y == To.Y; }))
            << "outside: " << P.x << "," << P.y;
        EXPECT_EQ(WindowFromPoint(P), nullptr);
    }
    // Back in, where the window's own motion tells the place again.
    ASSERT_TRUE(PointerTo(60, 50));
    EXPECT_TRUE(PumpUntil([&] { return GetCursorPos(&P) && P.x == 60 && P.y == 50; }))
        << "back over the window: " << P.x << "," << P.y;
}

namespace {

// Chooses a keyboard layout on the test's display, as a user's desktop
// does while the program runs.
bool ChooseLayout(const char* Layout, std::string& Log) {
    const char* Display = std::getenv("DISPLAY");
    return RunCommand(std::string("/usr/bin/setxkbmap -display '") + (Display ? Display : "") + "' " + Layout,
                      Log) == 0;
}

constexpr unsigned WithShift = 1, WithAltGr = 2;
struct TStroke {
    KeySym Key;
    unsigned Mods = 0;
};

// Presses and releases each key through XTest, with Shift or AltGr held,
// into the window holding the display's focus: the key is looked up on the
// layout the display has now.
bool TypeStrokes(const std::vector<TStroke>& Strokes, std::string& Missing) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    const KeyCode Shift = XKeysymToKeycode(D, XK_Shift_L), AltGr = XKeysymToKeycode(D, XK_ISO_Level3_Shift);
    bool Ok = Shift != 0 && AltGr != 0;
    for (const TStroke& S : Strokes) {
        const KeyCode K = XKeysymToKeycode(D, S.Key);
        if (!K) {
            Missing += std::string(XKeysymToString(S.Key)) + " ";
            Ok = false;
            continue;
        }
        if (S.Mods & WithShift) XTestFakeKeyEvent(D, Shift, True, CurrentTime);
        if (S.Mods & WithAltGr) XTestFakeKeyEvent(D, AltGr, True, CurrentTime);
        XTestFakeKeyEvent(D, K, True, CurrentTime);
        XTestFakeKeyEvent(D, K, False, CurrentTime);
        if (S.Mods & WithAltGr) XTestFakeKeyEvent(D, AltGr, False, CurrentTime);
        if (S.Mods & WithShift) XTestFakeKeyEvent(D, Shift, False, CurrentTime);
    }
    XSync(D, False);
    XCloseDisplay(D);
    return Ok;
}

void X11Test::TypeUntilReturn(std::vector<TStroke> Strokes) {
    Strokes.push_back({XK_Return});
    ClearLog();
    std::string Missing;
    ASSERT_TRUE(TypeStrokes(Strokes, Missing)) << "not on the layout: " << Missing;
    ASSERT_TRUE(PumpUntil([&] {
        for (const TLogEntry& E : Entries())
            if (E.Msg == WM_KEYUP && E.WParam == VK_RETURN) return true;
        return false;
    }));
}

// Gives the display's keyboard focus to the window once it is shown.
bool FocusOnDisplay(HWND Wnd) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    const Window X = GetNativeWindowHandle(Wnd);
    XWindowAttributes A;
    const bool Viewable = X && XGetWindowAttributes(D, X, &A) && A.map_state == IsViewable;
    if (Viewable) XSetInputFocus(D, X, RevertToParent, CurrentTime);
    XSync(D, False);
    XCloseDisplay(D);
    return Viewable;
}

// Text in the ANSI code page as an ANSI window receives it: '?' for what
// the code page lacks.
std::string InCodePage(const std::u16string& Text) {
    std::string Bytes(Text.size() * 2 + 1, '\0');
    const int N =
        WideCharToMultiByte(GetACP(), WC_NO_BEST_FIT_CHARS, Text.data(), static_cast<int>(Text.size()),
                            Bytes.data(), static_cast<int>(Bytes.size()), "?", nullptr);
    Bytes.resize(N > 0 ? static_cast<std::size_t>(N) : 0);
    return Bytes;
}

} // namespace

// Keys typed on the display give the characters the display's layout
// gives: German and French letters, Shift and AltGr levels, dead keys,
// compose sequences and Caps Lock, and a Cyrillic layout's letters as '?'
// in a code page without them; each character arrives once, after the key
// message with the virtual key its layout's symbols stand for (a Cyrillic
// letter's the key of its place, for shortcuts). The layout chosen while
// the program runs is followed.
TEST_F(X11Test, KeysTypeWhatTheDisplaysLayoutTypes) {
    if (::access("/usr/bin/setxkbmap", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no setxkbmap";
    HWND W = Create("typing", WS_POPUP, 40, 30, 120, 80);
    ShowWindow(W, SW_SHOW);
    SetFocus(W);
    ASSERT_TRUE(PumpUntil([&] { return FocusOnDisplay(W); }));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == W; }));
    struct TCase {
        const char* Layout;
        std::vector<TStroke> Strokes;
        std::u16string Typed;
        std::vector<WORD> Keys; // the key message before each character; empty: not checked
    };
    const WORD Only = 0xDF; // a key that only types
    const TCase Cases[] = {
        {"de",
         {{XK_m, WithShift},
          {XK_udiaeresis},
          {XK_udiaeresis, WithShift},
          {XK_adiaeresis},
          {XK_ssharp},
          {XK_7, WithShift},
          {XK_8, WithShift},
          {XK_q, WithAltGr},
          {XK_e, WithAltGr},
          {XK_dead_acute},
          {XK_e},
          {XK_y},
          {XK_z},
          {XK_Caps_Lock},
          {XK_odiaeresis},
          {XK_Caps_Lock}},
         u"MüÜäß/(@€éyzÖ",
         {'M', Only, Only, Only, Only, '7', '8', 'Q', 'E', 'E', 'Y', 'Z', Only}},
        {"fr",
         {{XK_ampersand},
          {XK_ampersand, WithShift},
          {XK_eacute},
          {XK_agrave},
          {XK_dead_circumflex},
          {XK_e},
          {XK_agrave, WithAltGr},
          {XK_q},
          {XK_a}},
         u"&1éàê@qa",
         {'1', '1', '2', '0', 'E', '0', 'Q', 'A'}},
        {"ru", {{XK_Cyrillic_ef}, {XK_Cyrillic_ka}}, u"фк", {'A', 'R'}},
        {"us -option compose:ralt",
         {{XK_Multi_key},
          {XK_o},
          {XK_e},
          {XK_Multi_key},
          {XK_c},
          {XK_equal},
          {XK_Multi_key},
          {XK_quotedbl, WithShift},
          {XK_a}},
         u"œ€ä",
         {'E', 0xBB, 'A'}},
        {"us -option ''", {{XK_a}, {XK_7, WithShift}}, u"a&", {'A', '7'}},
    };
    // The display's own layout back, however the cases end.
    ScopeGuard Back([] {
        std::string Log;
        ChooseLayout("us -option ''", Log);
    });
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Layout);
        std::string Log;
        ASSERT_TRUE(ChooseLayout(C.Layout, Log)) << Log;
        ASSERT_NO_FATAL_FAILURE(TypeUntilReturn(C.Strokes));
        std::string Chars;
        std::vector<WORD> Keys;
        WORD LastKey = 0;
        for (const TLogEntry& E : Entries()) {
            if (E.Msg == WM_KEYDOWN) LastKey = static_cast<WORD>(E.WParam);
            if (E.Msg == WM_CHAR && E.WParam != '\r') {
                Chars.push_back(static_cast<char>(E.WParam));
                Keys.push_back(LastKey);
            }
        }
        EXPECT_EQ(InCodePage(C.Typed), Chars);
        if (!C.Keys.empty()) {
            EXPECT_EQ(C.Keys, Keys);
        }
    }
    if (GetACP() == 1252) {
        // The code page's bytes, as they stand in its table.
        EXPECT_EQ("M\xFC\xDC\xE4\xDF/(@\x80\xE9yz\xD6", InCodePage(Cases[0].Typed));
        EXPECT_EQ("??", InCodePage(Cases[2].Typed));
    }
}

// Keys typed ahead on the display all arrive, in order, however many the
// program has still to translate: a typing tool's thousands of strokes sent
// at once, Shift held for every seventh letter.
TEST_F(X11Test, EveryKeyTypedAheadOnTheDisplayArrives) {
    HWND W = Create("typing ahead", WS_POPUP, 40, 30, 120, 80);
    ShowWindow(W, SW_SHOW);
    SetFocus(W);
    ASSERT_TRUE(PumpUntil([&] { return FocusOnDisplay(W); }));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == W; }));
    std::vector<TStroke> Strokes;
    std::string Typed;
    for (int I = 0; I < 2000; ++I) {
        const bool Shifted = I % 7 == 0;
        Strokes.push_back({static_cast<KeySym>(XK_a + I % 26), Shifted ? WithShift : 0u});
        Typed.push_back(static_cast<char>((Shifted ? 'A' : 'a') + I % 26));
    }
    ASSERT_NO_FATAL_FAILURE(TypeUntilReturn(Strokes));
    std::string Chars;
    for (const TLogEntry& E : Entries())
        if (E.Msg == WM_CHAR && E.WParam != '\r') Chars.push_back(static_cast<char>(E.WParam));
    EXPECT_EQ(Chars.size(), Typed.size());
    EXPECT_TRUE(Chars == Typed) << "the first difference at "
                                << std::mismatch(Chars.begin(), Chars.end(), Typed.begin(), Typed.end()).first -
                                       Chars.begin();
}

// Text with letters the ANSI code page lacks travels through the display's
// clipboard whole: another program reads what this one copied as UTF-8
// (and as Latin-1 where it asks for plain text), and what another program
// copied arrives whole in UTF-16 and in the code page with '?' for what it
// lacks.
TEST_F(X11Test, ClipboardTextKeepsLettersBeyondTheCodePage) {
    const std::u16string Copied = u"Müller €ф";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardBytes(CF_UNICODETEXT, Copied.c_str(), (Copied.size() + 1) * 2));
    CloseClipboard();
    Display* Other = XOpenDisplay(std::getenv("DISPLAY"));
    ASSERT_NE(Other, nullptr);
    Window Requestor = XCreateSimpleWindow(Other, DefaultRootWindow(Other), 0, 0, 1, 1, 0, 0, 0);
    const Atom Clipboard = XInternAtom(Other, "CLIPBOARD", False),
               Utf8 = XInternAtom(Other, "UTF8_STRING", False), Prop = XInternAtom(Other, "TEST_PROP", False);
    auto Read = [&](Atom Target, std::string& Got) {
        XConvertSelection(Other, Clipboard, Target, Prop, Requestor, CurrentTime);
        XFlush(Other);
        bool Answered = false;
        PumpUntil([&] {
            while (!Answered && XPending(Other)) {
                XEvent E;
                XNextEvent(Other, &E);
                if (E.type != SelectionNotify) continue;
                Atom Type;
                int Format;
                unsigned long Count, After;
                unsigned char* Data = nullptr;
                XGetWindowProperty(Other, Requestor, Prop, 0, 1024, True, AnyPropertyType, &Type, &Format,
                                   &Count, &After, &Data);
                if (Data) {
                    Got.assign(reinterpret_cast<char*>(Data), Count);
                    XFree(Data);
                }
                Answered = true;
            }
            return Answered;
        });
        return Answered;
    };
    std::string Got;
    ASSERT_TRUE(Read(Utf8, Got));
    EXPECT_EQ("M\xC3\xBCller \xE2\x82\xAC\xD1\x84", Got);
    Got.clear();
    ASSERT_TRUE(Read(XA_STRING, Got));
    EXPECT_EQ("M\xFCller ??", Got) << "Latin-1";

    const char Offered[] = "Zo\xC3\xAB Bj\xC3\xB6rk \xE2\x82\xAC\xD1\x84";
    std::atomic<bool> Stop{false};
    XSetSelectionOwner(Other, Clipboard, Requestor, CurrentTime);
    XSync(Other, False);
    std::thread Owner([&] {
        while (!Stop) {
            while (XPending(Other)) {
                XEvent E;
                XNextEvent(Other, &E);
                if (E.type != SelectionRequest) continue;
                XSelectionRequestEvent& R = E.xselectionrequest;
                XChangeProperty(Other, R.requestor, R.property, Utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(Offered), sizeof(Offered) - 1);
                XEvent Reply{};
                Reply.xselection.type = SelectionNotify;
                Reply.xselection.requestor = R.requestor;
                Reply.xselection.selection = R.selection;
                Reply.xselection.target = R.target;
                Reply.xselection.property = R.property;
                Reply.xselection.time = R.time;
                XSendEvent(Other, R.requestor, False, 0, &Reply);
                XFlush(Other);
            }
            pollfd P{ConnectionNumber(Other), POLLIN, 0};
            poll(&P, 1, 50);
        }
    });
    AnsiString Text;
    EXPECT_TRUE(GetClipboardText(Text));
    EXPECT_EQ(InCodePage(u"Zoë Björk €ф"), Text);
    if (GetACP() == 1252) {
        EXPECT_EQ("Zo\xEB Bj\xF6rk \x80?", Text);
    }
    std::vector<BYTE> Wide;
    EXPECT_TRUE(GetClipboardBytes(CF_UNICODETEXT, Wide));
    const std::u16string Pasted = u"Zoë Björk €ф";
    std::vector<BYTE> Expected((Pasted.size() + 1) * 2, 0);
    std::memcpy(Expected.data(), Pasted.data(), Pasted.size() * 2);
    EXPECT_EQ(Expected, Wide);
    Stop = true;
    Owner.join();
    XDestroyWindow(Other, Requestor);
    XCloseDisplay(Other);
}
#endif
