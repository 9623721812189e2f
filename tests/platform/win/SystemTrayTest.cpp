/*
 * Drives Shell_NotifyIconA against the tray that TestTrayStart provides and TestTrayStop takes
 * away. The tests fill in an icon record, send it with a NIM_ message and compare the outcome with
 * the list from TestTrayIcons. Mouse notifications come back through a window procedure that
 * stores them in a list shared by the tests, so it is cleared before use.
 */
#include "platform/win/SystemTray.h"

#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TSeen {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};
std::vector<TSeen> Seen;

LRESULT Record(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == 0x0800) Seen.push_back({Msg, WParam, LParam});
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Empties the thread's queue without blocking; dispatching is what brings a queued notification to
// Record.
void Pump() {
    MSG M;
    while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&M);
}

NOTIFYICONDATAA Data(HWND Wnd, UINT Id, const char* Tip) {
    NOTIFYICONDATAA D;
    D.cbSize = sizeof(D);
    D.hWnd = Wnd;
    D.uID = Id;
    D.uFlags = NIF_MESSAGE | NIF_TIP;
    D.uCallbackMessage = 0x0800;
    std::strncpy(D.szTip, Tip, sizeof(D.szTip) - 1);
    return D;
}

} // namespace

TEST(SystemTray, WithoutATrayEveryCallFails) {
    // Stops a tray that may still be running, so the result does not depend on test order.
    TestTrayStop();
    HWND W = AllocateHWnd(&Record);
    NOTIFYICONDATAA D = Data(W, 1, "tip");
    for (DWORD Msg : {NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_SETVERSION})
        EXPECT_FALSE(Shell_NotifyIconA(Msg, &D)) << Msg;
    DeallocateHWnd(W);
}

TEST(SystemTray, IconsAreAddedChangedAndRemoved) {
    HWND W = AllocateHWnd(&Record);
    TestTrayStart();
    NOTIFYICONDATAA D = Data(W, 7, "Keldro");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    // The same window and id name the same icon, so a second add is refused and the list stays at
    // one.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &D));
    ASSERT_EQ(1u, TestTrayIcons().size());
    EXPECT_EQ("Keldro", TestTrayIcons()[0].Tip);
    std::strcpy(D.szTip, "other");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &D));
    EXPECT_EQ("other", TestTrayIcons()[0].Tip);
    D.uVersion = 3;
    EXPECT_TRUE(Shell_NotifyIconA(NIM_SETVERSION, &D));
    EXPECT_EQ(3u, TestTrayIcons()[0].Version);

    Seen.clear();
    EXPECT_TRUE(TestTrayNotify(W, 7, 0x0201));
    // No icon has id 8, so this must fail and add nothing to Seen.
    EXPECT_FALSE(TestTrayNotify(W, 8, 0x0201));
    Pump();
    ASSERT_EQ(1u, Seen.size());
    EXPECT_EQ(0x0800u, Seen[0].Msg);
    EXPECT_EQ(7u, Seen[0].WParam);
    EXPECT_EQ(0x0201, Seen[0].LParam);

    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &D));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &D));
    EXPECT_TRUE(TestTrayIcons().empty());
    TestTrayStop();
    DeallocateHWnd(W);
}

TEST(SystemTray, RestartAnnouncesItselfAndForgetsTheIcons) {
    const UINT TaskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    WNDCLASSA C{};
    C.lpfnWndProc = DefWindowProcA;
    C.lpszClassName = "TrayTestTop";
    RegisterClassA(&C);
    HWND W = CreateWindowExA(0, "TrayTestTop", "top", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, W);
    TestTrayStart();
    NOTIFYICONDATAA D = Data(W, 1, "x");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &D));
    bool Announced = false;
    // Starting again without a stop stands for a restart. W has to exist by now to receive the
    // announcement.
    TestTrayStart();
    MSG M;
    while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE))
        if (M.message == TaskbarCreated && M.hwnd == W) Announced = true;
    EXPECT_TRUE(Announced);
    EXPECT_TRUE(TestTrayIcons().empty());
    TestTrayStop();
    DestroyWindow(W);
}
