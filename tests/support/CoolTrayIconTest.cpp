#include "support/CoolTrayIcon.h"

#include "platform/rtl/Ticks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/SysColors.h"
#include "platform/win/SystemTray.h"
#include "platform/win/Windows.h"
#include "support/JvWndProcHook.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CoolTrayIcon : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        Application->ProcessMessages();
        TestTrayStart();
        Application->ProcessMessages();
        Application->CreateForm(Main);
        Main->Show();
        Tray = new TCoolTrayIcon(Main);
        Tray->SetHint("Keldro");
        Tray->SetMinimizeToTray(true);
        Tray->SetIconVisible(true);
    }
    void TearDown() override {
        DoneApplication();
        TestTrayStop();
        FinalizeWndProcHooks();
    }
    void Mouse(UINT Notification) {
        ASSERT_TRUE(TestTrayNotify(TrayIconHandlerWindow(), Tray->GetIconId(), Notification));
        Application->ProcessMessages();
    }
    void Run(UInt64 Milliseconds) {
        Clock.Advance(Milliseconds);
        Application->ProcessMessages();
    }
    bool InTray() {
        for (const TTrayIconState& S : TestTrayIcons())
            if (S.Id == Tray->GetIconId()) return true;
        return false;
    }
    TManualTickClock Clock{1000};
    TTickClockScope Scope{&Clock};
    TForm* Main = nullptr;
    TCoolTrayIcon* Tray = nullptr;
    std::string Log;
};

} // namespace

TEST_F(CoolTrayIcon, ClickAndDoubleClick) {
    Tray->OnClick = [&](TObject*) { Log += "click;"; };
    // Without a double-click handler every button-up clicks.
    Mouse(WM_LBUTTONDOWN);
    Mouse(WM_LBUTTONUP);
    EXPECT_EQ("click;", Log);

    Tray->OnDblClick = [&](TObject*) { Log += "dbl;"; };
    Log.clear();
    Mouse(WM_LBUTTONDOWN);
    Mouse(WM_LBUTTONUP);
    EXPECT_EQ("", Log); // waits for a second click
    Run(GetDoubleClickTime());
    EXPECT_EQ("click;", Log);

    Log.clear();
    Mouse(WM_LBUTTONDOWN);
    Mouse(WM_LBUTTONUP);
    Mouse(WM_LBUTTONDBLCLK);
    Mouse(WM_LBUTTONUP);
    Run(GetDoubleClickTime());
    EXPECT_EQ("dbl;", Log);
}

TEST_F(CoolTrayIcon, DoubleClickRunsTheDefaultMenuItem) {
    auto* Menu = new TPopupMenu(Main);
    auto* Restore = new TMenuItem(Menu);
    Restore->SetCaption("Restore");
    Restore->SetDefault(true);
    Restore->OnClick = [&](TObject*) { Log += "restore;"; };
    Menu->GetItems()->Add(Restore);
    Tray->SetPopupMenu(Menu);
    Tray->OnDblClick = [&](TObject*) { Log += "dbl;"; };
    Mouse(WM_LBUTTONDBLCLK);
    EXPECT_EQ("dbl;restore;", Log);
}

TEST_F(CoolTrayIcon, DisabledIgnoresTheMouseButNotBalloons) {
    Tray->OnClick = [&](TObject*) { Log += "click;"; };
    Tray->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { Log += "down;"; };
    Tray->OnBalloonHintShow = [&](TObject*) { Log += "balloon;"; };
    Tray->SetEnabled(false);
    for (UINT N : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MOUSEMOVE, NIN_BALLOONSHOW})
        Mouse(N);
    EXPECT_EQ("balloon;", Log);
}

TEST_F(CoolTrayIcon, TipIsCutTo127Characters) {
    Tray->SetHint(AnsiString(200, 'x'));
    ASSERT_TRUE(InTray());
    EXPECT_EQ(AnsiString(127, 'x'), TestTrayIcons()[0].Tip);
    Tray->SetShowHint(false);
    EXPECT_EQ("", TestTrayIcons()[0].Tip);
}

TEST_F(CoolTrayIcon, AddedAgainWhenTheTrayRestarts) {
    ASSERT_TRUE(InTray());
    TestTrayStart(); // the tray crashed and came back: its icons are gone
    EXPECT_FALSE(InTray());
    Application->ProcessMessages();
    EXPECT_TRUE(InTray());

    Tray->SetIconVisible(false);
    TestTrayStart();
    Application->ProcessMessages();
    EXPECT_FALSE(InTray());
}

TEST_F(CoolTrayIcon, MinimiseToTrayAndBack) {
    Tray->OnClick = [&](TObject*) { Tray->ShowMainForm(); };
    SendMessageA(Application->GetHandle(), WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(Main->GetVisible());
    EXPECT_TRUE(InTray());
    Mouse(WM_LBUTTONDOWN);
    Mouse(WM_LBUTTONUP);
    EXPECT_TRUE(Main->GetVisible());
}

TEST_F(CoolTrayIcon, WithoutATrayTheWindowStaysReachable) {
    TestTrayStop();
    EXPECT_FALSE(Tray->ShowIcon());
    SendMessageA(Application->GetHandle(), WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_TRUE(Main->GetVisible());
}

TEST_F(CoolTrayIcon, CallbackForAGoneIconIsIgnored) {
    Tray->OnClick = [&](TObject*) { Log += "click;"; };
    const UINT Id = Tray->GetIconId();
    auto* Other = new TCoolTrayIcon(Main); // keeps the shared window alive
    HWND W = TrayIconHandlerWindow();
    Tray->Free();
    Tray = nullptr;
    PostMessageA(W, WM_TRAYNOTIFY, Id, WM_LBUTTONUP);
    PostMessageA(W, WM_TRAYNOTIFY, 0xDEAD, WM_LBUTTONUP);
    Application->ProcessMessages();
    EXPECT_EQ("", Log);
    Other->Free();
}

TEST_F(CoolTrayIcon, IconIndexWithoutAListIsZero) {
    Tray->SetIconIndex(5);
    EXPECT_EQ(0, Tray->GetIconIndex());
}

TEST_F(CoolTrayIcon, MinimizeCommandWithHandlerGoesToTheTrayInstead) {
    int Minimized = 0;
    Tray->OnMinimizeToTray = [&](TObject*) { ++Minimized; };
    EXPECT_EQ(1, Main->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0));
    EXPECT_EQ(1, Minimized);
    EXPECT_FALSE(Main->GetVisible());
    Tray->ShowMainForm();
    EXPECT_TRUE(Main->GetVisible());
    // Without the handler the command goes on to the form, which minimises
    // the application: its window hears it and the form goes into the tray.
    Tray->OnMinimizeToTray = nullptr;
    Main->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(1, Minimized);
    EXPECT_FALSE(Main->GetVisible());
    EXPECT_TRUE(InTray());
    Tray->ShowMainForm();
    EXPECT_TRUE(Main->GetVisible());
    EXPECT_EQ(wsNormal, Main->GetWindowState());
}

TEST_F(CoolTrayIcon, IconListIndexAndCycling) {
    auto* List = new TCustomImageList(Main);
    List->SetWidth(16);
    List->SetHeight(16);
    for (TColor C : {clRed, clLime, clBlue}) {
        auto* B = new TBitmap();
        B->SetWidth(16);
        B->SetHeight(16);
        B->GetCanvas()->GetBrush()->SetColor(C);
        TRect R{0, 0, 16, 16};
        B->GetCanvas()->FillRect(R);
        List->Add(B, nullptr);
        B->Free();
    }
    Tray->SetIconList(List);
    Tray->SetIconIndex(7); // beyond the list: the last image
    EXPECT_EQ(2, Tray->GetIconIndex());
    EXPECT_FALSE(Tray->GetIcon()->GetEmpty());

    std::vector<Integer> Next;
    Tray->OnCycle = [&](TObject*, Integer N) { Next.push_back(N); };
    Tray->SetCycleInterval(100);
    Tray->SetCycleIcons(true);
    EXPECT_EQ(0, Tray->GetIconIndex());
    for (int I = 0; I < 4; ++I)
        Run(100);
    EXPECT_EQ((std::vector<Integer>{1, 2, 0, 1}), Next);
    Tray->SetCycleIcons(false);
    Run(300);
    EXPECT_EQ(4u, Next.size());

    List->Free(); // the tray lets go of a list that goes away
    EXPECT_EQ(nullptr, Tray->GetIconList());
    EXPECT_EQ(0, Tray->GetIconIndex());
}

TEST_F(CoolTrayIcon, EnterAndExitEvents) {
    Tray->SetWantEnterExitEvents(true);
    Tray->OnMouseEnter = [&](TObject*) { Log += "enter;"; };
    Tray->OnMouseExit = [&](TObject*) { Log += "exit;"; };
    SetCursorPos(10, 10);
    Mouse(WM_MOUSEMOVE);
    Mouse(WM_MOUSEMOVE);
    Run(20);
    EXPECT_EQ("enter;", Log); // the cursor stayed on the icon
    SetCursorPos(50, 50);
    Run(20);
    Run(20);
    EXPECT_EQ("enter;exit;", Log);
    Mouse(WM_MOUSEMOVE);
    EXPECT_EQ("enter;exit;enter;", Log);
}
