// The display going away under the X11 backend: the program is told once,
// instead of being ended by Xlib, and the window layer goes on headless.
#include "WinTestSupport.h"

#include "OutsideTool.h"
#include "PrivateXServer.h"
#include "platform/win/Backend.h"
#include "platform/win/SystemTray.h"

#include <chrono>

namespace {

class X11DisplayLossTest : public TWinTest {
protected:
    void SetUp() override {
        if (!Server.Started()) OUTSIDE_TOOL_MISSING() << "Xvfb cannot run";
        TWinTest::SetUp();
        // Real time here: the X server does not follow a test clock.
        FClockScope.reset();
        ASSERT_TRUE(UseX11Backend(Server.Name().c_str()));
        SetDisplayLostHandler([this] { ++Lost; });
    }
    void TearDown() override {
        SetDisplayLostHandler(nullptr);
        TWinTest::TearDown();
        UseHeadlessBackend();
    }
    TPrivateXServer Server;
    int Lost = 0;
};

TEST_F(X11DisplayLossTest, TheBreakIsReportedOnceAndTheLayerGoesOnWithoutTheDisplay) {
    HWND W = Create("x", WS_POPUP, 40, 30, 120, 80);
    ASSERT_NE(W, nullptr);
    int Paints = 0;
    Handle(W, RedSquarePainter(&Paints));
    ShowWindow(W, SW_SHOW);
    UpdateWindow(W);
    ASSERT_TRUE(IsX11Backend());
    ASSERT_NE(0u, GetNativeWindowHandle(W));

    Server.Kill();
    // The next look at the connection finds it broken; the bound only keeps
    // a broken detection from hanging the run.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!IsDisplayLost() && std::chrono::steady_clock::now() < Deadline)
        GetWinBackend()->Pump(50);
    ASSERT_TRUE(IsDisplayLost());
    EXPECT_EQ(1, Lost);
    EXPECT_FALSE(IsX11Backend());
    EXPECT_EQ(0u, GetNativeWindowHandle(W));

    // Painting, moving, the clipboard and the loop go on without the display.
    InvalidateRect(W, nullptr, TRUE);
    UpdateWindow(W);
    EXPECT_EQ(2, Paints);
    SetWindowPos(W, nullptr, 10, 10, 140, 90, SWP_NOZORDER);
    SetWindowTextA(W, "after");
    std::vector<std::uint32_t> Pixels;
    int Width = 0, Height = 0;
    ASSERT_TRUE(ReadWindowPixels(W, Pixels, Width, Height));
    EXPECT_EQ(140, Width);
    EXPECT_EQ(0xFF0000u, Pixels[20 * Width + 20] & 0xFFFFFF);
    PostMessageA(W, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessage());
    MSG M;
    ASSERT_TRUE(PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_USER), M.message);
    EXPECT_FALSE(GetWinBackend()->Pump(0));
    DestroyWindow(W);
    EXPECT_EQ(1, Lost);
}

TEST_F(X11DisplayLossTest, TheTrayFindingTheBreakFirstIsTheDisplayGoingAwayToo) {
    // The tray keeps a connection of its own to the same display.
    HWND W = Create("tray", WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(W, nullptr);
    ASSERT_TRUE(UseDisplayTray(Server.Name().c_str()));
    Server.Kill();
    NOTIFYICONDATAA D{};
    D.cbSize = sizeof(D);
    D.hWnd = W;
    D.uID = 1;
    D.uFlags = NIF_MESSAGE;
    D.uCallbackMessage = WM_USER;
    // Docking asks the server for the tray's owner: the tray finds the break.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &D));
    EXPECT_TRUE(IsDisplayLost());
    EXPECT_EQ(1, Lost);
    // The window layer's connection finds it in its turn; nobody is told twice.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (IsX11Backend() && std::chrono::steady_clock::now() < Deadline)
        GetWinBackend()->Pump(50);
    EXPECT_FALSE(IsX11Backend());
    EXPECT_EQ(1, Lost);
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &D));
    UseTestTray();
    DestroyWindow(W);
}

} // namespace
