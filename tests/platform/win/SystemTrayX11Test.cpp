// The display's tray against a small tray manager of our own (an X client
// that owns the system-tray selection and embeds what docks). Runs only with
// a display (for example under xvfb-run); skipped otherwise.
#include "platform/win/SystemTrayX11.h"
#include "platform/win/SystemTray.h"

#include "platform/win/Backend.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"
#include "platform/win/Windows.h"
#include "TestDisplay.h"
#include "TestWaits.h"
#include "TestTrayManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<LPARAM> Seen;
// Counted by Record and zeroed in SetUp, so a test sees just the announcements made during its own
// run.
UINT TaskbarCreatedCount = 0;

LRESULT Record(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == 0x0800) Seen.push_back(LParam);
    // Registering the same string again returns the same message number, so the lookup can be
    // repeated for each message.
    if (Msg == RegisterWindowMessageA("TaskbarCreated")) ++TaskbarCreatedCount;
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Each test gets a fresh probe window and empty records. The test itself chooses the display's
// tray with UseDisplayTray, after creating its manager if it needs one, and TearDown switches back
// to the test tray.
class SystemTrayX11 : public ::testing::Test {
protected:
    void SetUp() override {
        Name = TestDisplay();
        if (!Name || !*Name) GTEST_SKIP() << "no display";
        Seen.clear();
        TaskbarCreatedCount = 0;
        Wnd =
            CreateWindowExA(0, "TrayX11Probe", "probe", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // TearDown runs even after SetUp has skipped, and then there is no window to destroy.
        if (!Name || !*Name) return;
        UseTestTray();
        DestroyWindow(Wnd);
    }
    // Runs both sides of the conversation in one thread: the manager, if given, answers its X
    // requests and the window's messages are dispatched, until Done holds or 20 seconds have
    // passed. Without serving M here, a test that waits for docking would wait for itself.
    template <class F> bool Until(F Done, TTestTrayManager* M = nullptr) {
        const auto Serve = [M] {
            if (M) M->Serve();
            MSG Msg;
            while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&Msg);
        };
        // The manager's requests wake the wait beside the window's own.
        std::vector<int> Fds;
        if (M) Fds.push_back(ConnectionNumber(M->Dpy));
        return PumpUntilDone(Serve, Done, std::chrono::seconds(20), Fds, 5);
    }
    NOTIFYICONDATAA Data() {
        NOTIFYICONDATAA D;
        D.cbSize = sizeof(D);
        D.hWnd = Wnd;
        D.uID = 3;
        D.uFlags = NIF_MESSAGE | NIF_TIP;
        D.uCallbackMessage = 0x0800;
        return D;
    }
    const char* Name = nullptr;
    HWND Wnd = nullptr;
    // Runs once before the first SetUp, which needs the window class to be registered.
    static void SetUpTestSuite() {
        WNDCLASSA C{};
        C.lpfnWndProc = Record;
        C.lpszClassName = "TrayX11Probe";
        RegisterClassA(&C);
    }
};

} // namespace

TEST_F(SystemTrayX11, NoManagerNoIcon) {
    // Choosing the display's tray succeeds without a manager; it is the add that fails.
    ASSERT_TRUE(UseDisplayTray(Name));
    NOTIFYICONDATAA D = Data();
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &D));
}

TEST_F(SystemTrayX11, DocksAndClicksArrive) {
    TTestTrayManager M(Name);
    ASSERT_TRUE(M.Ok());
    ASSERT_TRUE(UseDisplayTray(Name));
    NOTIFYICONDATAA D = Data();
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    // Docking is an exchange between two X clients, so a successful add does not mean that the
    // manager already holds the icon.
    ASSERT_TRUE(Until([&] { return !M.Docked.empty(); }, &M));
    const Window Icon = M.Docked[0];
    EXPECT_EQ(Icon, DisplayTrayIconWindow(Wnd, 3));

    // The last argument is the event time in milliseconds. The second press comes 100 after the
    // first and counts as a double click, while its release stays an ordinary WM_LBUTTONUP. The
    // right button at 5000 is far from both.
    M.Press(Icon, Button1, true, 1000);
    M.Press(Icon, Button1, false, 1050);
    M.Press(Icon, Button1, true, 1100); // within the double-click time
    M.Press(Icon, Button1, false, 1150);
    M.Press(Icon, Button3, true, 5000);
    ASSERT_TRUE(Until([&] { return Seen.size() >= 5; }, &M));
    EXPECT_EQ(
        (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN}),
        Seen);

    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &D));
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &D));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &D));
}

TEST_F(SystemTrayX11, RestartedTrayAnnouncesAndIconsDockAgain) {
    // Held by pointer so that the test can end this manager and start another while the display's
    // tray stays in use.
    auto M = std::make_unique<TTestTrayManager>(Name);
    ASSERT_TRUE(M->Ok());
    ASSERT_TRUE(UseDisplayTray(Name));
    NOTIFYICONDATAA D = Data();
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    ASSERT_TRUE(Until([&] { return !M->Docked.empty(); }, M.get()));
    M.reset();                                             // the tray goes away ...
    auto Again = std::make_unique<TTestTrayManager>(Name); // ... and comes back
    ASSERT_TRUE(Until([&] { return TaskbarCreatedCount > 0; }, Again.get()));
    // The program answers by adding its icon again.
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    EXPECT_TRUE(Until([&] { return !Again->Docked.empty(); }, Again.get()));
}

// Nothing polls the tray's connection on a timer: a wait for messages ends
// when the manager's click arrives on it, and only then.
TEST_F(SystemTrayX11, AClickEndsAWaitWithoutATimerPollingTheConnection) {
    TTestTrayManager M(Name);
    ASSERT_TRUE(M.Ok());
    // Compared with the count after UseDisplayTray: choosing the display's tray must not add a
    // timer.
    const std::size_t TimersBefore = WinImpl::Timers.size();
    ASSERT_TRUE(UseDisplayTray(Name));
    EXPECT_EQ(TimersBefore, WinImpl::Timers.size());
    NOTIFYICONDATAA D = Data();
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    ASSERT_TRUE(Until([&] { return !M.Docked.empty(); }, &M));
    MSG Msg;
    // Clears out what docking left in the queue, so that the wait below does not end on an old
    // message.
    while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&Msg);
    Seen.clear();
    M.Press(M.Docked[0], Button3, true, 7000);
    // WaitMessage may return for a message other than the click, so the loop goes on until Record
    // has stored one. The wait has no time limit of its own: the click's arrival on the tray's
    // connection has to end it.
    while (Seen.empty()) {
        WaitMessage();
        while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&Msg);
    }
    EXPECT_EQ(std::vector<LPARAM>{WM_RBUTTONDOWN}, Seen);
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &D));
}

// The pointer resting on an icon shows its tip below it, in the tip's
// colours, until the pointer leaves; a tip that shows follows a changed
// text, and a click hides it.
TEST_F(SystemTrayX11, HoveringAnIconShowsItsTip) {
    TTestTrayManager M(Name);
    ASSERT_TRUE(M.Ok());
    ASSERT_TRUE(UseDisplayTray(Name));
    NOTIFYICONDATAA D = Data();
    std::strcpy(D.szTip, "Keldro");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    ASSERT_TRUE(Until([&] { return !M.Docked.empty(); }, &M));
    const Window Icon = M.Docked[0];

    M.Hover(Icon);
    ASSERT_TRUE(Until([&] { return DisplayTrayTipWindow() != 0; }, &M));
    const Window Tip = DisplayTrayTipWindow();
    EXPECT_EQ("Keldro", M.NameOf(Tip));
    // Below the icon, never under the pointer; the text drawn in the tip's
    // text colour inside its frame.
    XWindowAttributes TipAt{}, IconAt{};
    ASSERT_TRUE(XGetWindowAttributes(M.Dpy, Tip, &TipAt));
    ASSERT_TRUE(XGetWindowAttributes(M.Dpy, Icon, &IconAt));
    int IconX = 0, IconY = 0;
    Window Child = 0;
    // The icon sits inside the manager's window, so its own x and y are relative to that parent.
    // Translating its origin to the root gives coordinates that can be compared with the tip's.
    XTranslateCoordinates(M.Dpy, Icon, M.Root, 0, 0, &IconX, &IconY, &Child);
    // The tip starts at least 10 pixels below the icon's middle: for an icon 24 high at root y =
    // 0, at 22 or lower.
    EXPECT_GE(TipAt.y, IconY + IconAt.height / 2 + 10);
    const COLORREF Ink = GetSysColor(COLOR_INFOTEXT), Back = GetSysColor(COLOR_INFOBK);
    // COLORREF keeps red in the lowest byte, while the pixels read here have it in the highest of
    // three: RGB(1, 2, 3) is 0x030201 and becomes 0x010203.
    auto Rgb = [](COLORREF C) {
        return static_cast<unsigned long>((GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C));
    };
    // The tip window can exist before its text is drawn, so the picture is taken again until it
    // passes.
    ASSERT_TRUE(Until(
        [&] {
            XImage* Image = XGetImage(M.Dpy, Tip, 0, 0, static_cast<unsigned>(TipAt.width),
                                      static_cast<unsigned>(TipAt.height), AllPlanes, ZPixmap);
            if (!Image) return false;
            int Text = 0, Paper = 0, Dark = 0;
            // Starting two pixels in on each side leaves the frame out, which would otherwise
            // count as ink.
            for (int Y = 2; Y < TipAt.height - 2; ++Y)
                for (int X = 2; X < TipAt.width - 2; ++X) {
                    const unsigned long P = XGetPixel(Image, X, Y) & 0xFFFFFF;
                    // Glyphs are smoothed: their ink is whatever is not paper.
                    Text += P != Rgb(Back);
                    Paper += P == Rgb(Back);
                    Dark += P == Rgb(Ink);
                }
            XDestroyImage(Image);
            // More than 30 inked pixels, at least one in the pure text colour, and more paper than
            // ink: a blank tip fails the first test and a solidly filled one the last.
            return Text > 30 && Dark > 0 && Paper > Text;
        },
        &M))
        << "the tip's text drawn";
    // Keeps a picture of the screen's top left 200 by 60 pixels in the test's temporary directory,
    // for looking at by eye.
    std::vector<std::uint32_t> Pixels;
    XImage* Shot = XGetImage(M.Dpy, M.Root, 0, 0, 200, 60, AllPlanes, ZPixmap);
    ASSERT_NE(nullptr, Shot);
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 200; ++X)
            Pixels.push_back(static_cast<std::uint32_t>(XGetPixel(Shot, X, Y) & 0xFFFFFF));
    XDestroyImage(Shot);
    EXPECT_TRUE(SavePixelsPng(Pixels, 200, 60, (testing::TempDir() + "keldro-tray-tip.png").c_str()));

    std::strcpy(D.szTip, "Keldro, connected");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &D));
    // Read from the same window and without waiting: the change has to reach the shown tip within
    // the call itself.
    EXPECT_EQ("Keldro, connected", M.NameOf(Tip));

    M.Leave(Icon);
    EXPECT_TRUE(Until([&] { return DisplayTrayTipWindow() == 0; }, &M)) << "gone with the pointer";

    M.Hover(Icon);
    ASSERT_TRUE(Until([&] { return DisplayTrayTipWindow() != 0; }, &M));
    // The pointer has not left the icon, so it is the press alone that must take the tip away.
    M.Press(Icon, Button1, true, 9000);
    EXPECT_TRUE(Until([&] { return DisplayTrayTipWindow() == 0; }, &M)) << "gone at a click";
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &D));
}

// An icon in the screen's bottom right corner shows its tip above the
// pointer, not below the screen's edge, and kept inside the screen's right
// edge.
TEST_F(SystemTrayX11, AtTheScreensBottomCornerTheTipShowsAboveThePointer) {
    TTestTrayManager M(Name);
    ASSERT_TRUE(M.Ok());
    const int ScreenW = DisplayWidth(M.Dpy, DefaultScreen(M.Dpy));
    const int ScreenH = DisplayHeight(M.Dpy, DefaultScreen(M.Dpy));
    // Done before the icon docks, leaving 24 pixels to the right of the manager's corner and 30
    // below it. XSync waits until the server has handled the move.
    XMoveWindow(M.Dpy, M.Win, ScreenW - 24, ScreenH - 30);
    XSync(M.Dpy, False);
    ASSERT_TRUE(UseDisplayTray(Name));
    NOTIFYICONDATAA D = Data();
    std::strcpy(D.szTip, "Keldro, the detector connected");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    ASSERT_TRUE(Until([&] { return !M.Docked.empty(); }, &M));
    const Window Icon = M.Docked[0];
    M.Hover(Icon);
    ASSERT_TRUE(Until([&] { return DisplayTrayTipWindow() != 0; }, &M));
    XWindowAttributes TipAt{};
    ASSERT_TRUE(XGetWindowAttributes(M.Dpy, DisplayTrayTipWindow(), &TipAt));
    int PointerX = 0, PointerY = 0;
    Window Child = 0;
    // The point (12, 12) inside the icon, in root coordinates, stands for the pointer's place.
    XTranslateCoordinates(M.Dpy, Icon, M.Root, 12, 12, &PointerX, &PointerY, &Child);
    // A precondition: were the icon not near the bottom edge, there would be room below it and the
    // checks that follow would prove nothing.
    ASSERT_GT(PointerY, ScreenH - 30) << "the pointer near the bottom edge";
    EXPECT_LT(TipAt.y + TipAt.height, PointerY) << "above the pointer";
    EXPECT_GE(TipAt.y, 0);
    // A tip this wide would cross the edge if it began at the pointer, which gives the next check
    // its meaning. On a screen 1280 wide, a tip of 150 has to start at x = 1130 or further left.
    EXPECT_GT(TipAt.width, 24) << "wider than the room right of the pointer";
    EXPECT_LE(TipAt.x + TipAt.width, ScreenW) << "inside the right edge";
    EXPECT_GE(TipAt.x, 0);
    M.Leave(Icon);
    EXPECT_TRUE(Until([&] { return DisplayTrayTipWindow() == 0; }, &M));
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &D));
}
