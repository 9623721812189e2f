// The display's tray against a small tray manager of our own (an X client
// that owns the system-tray selection and embeds what docks). Runs only with
// a display (for example under xvfb-run); skipped otherwise.
#include "platform/win/SystemTrayX11.h"
#include "platform/win/SystemTray.h"

#include "platform/win/WinInternal.h"
#include "platform/win/Windows.h"
#include "TestDisplay.h"
#include "TestTrayManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<LPARAM> Seen;
UINT TaskbarCreatedCount = 0;

LRESULT Record(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == 0x0800) Seen.push_back(LParam);
    if (Msg == RegisterWindowMessageA("TaskbarCreated")) ++TaskbarCreatedCount;
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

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
        if (!Name || !*Name) return;
        UseTestTray();
        DestroyWindow(Wnd);
    }
    template <class F> bool Until(F Done, TTestTrayManager* M = nullptr) {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Done()) {
            if (std::chrono::steady_clock::now() >= Deadline) return false;
            if (M) M->Serve();
            MSG Msg;
            while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&Msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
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
    static void SetUpTestSuite() {
        WNDCLASSA C{};
        C.lpfnWndProc = Record;
        C.lpszClassName = "TrayX11Probe";
        RegisterClassA(&C);
    }
};

} // namespace

TEST_F(SystemTrayX11, NoManagerNoIcon) {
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
    ASSERT_TRUE(Until([&] { return !M.Docked.empty(); }, &M));
    const Window Icon = M.Docked[0];
    EXPECT_EQ(Icon, DisplayTrayIconWindow(Wnd, 3));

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
    const std::size_t TimersBefore = WinImpl::Timers.size();
    ASSERT_TRUE(UseDisplayTray(Name));
    EXPECT_EQ(TimersBefore, WinImpl::Timers.size());
    NOTIFYICONDATAA D = Data();
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    ASSERT_TRUE(Until([&] { return !M.Docked.empty(); }, &M));
    MSG Msg;
    while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&Msg);
    Seen.clear();
    M.Press(M.Docked[0], Button3, true, 7000);
    while (Seen.empty()) {
        WaitMessage();
        while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&Msg);
    }
    EXPECT_EQ(std::vector<LPARAM>{WM_RBUTTONDOWN}, Seen);
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &D));
}
