#include "support/CoolTrayIcon.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Ticks.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/SysColors.h"
#include "platform/win/SystemTray.h"
#include "platform/win/Windows.h"
#include "support/JvWndProcHook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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
    bool InTray() { return InTray(Tray); }
    static bool InTray(const TCoolTrayIcon* Icon) { return TrayState(Icon).Id != 0; }
    // What the tray holds of an icon (Id 0: not there).
    static TTrayIconState TrayState(const TCoolTrayIcon* Icon) {
        for (const TTrayIconState& S : TestTrayIcons())
            if (S.Id == Icon->GetIconId()) return S;
        return {};
    }
    TManualTickClock Clock{1000};
    TTickClockScope Scope{&Clock};
    TForm* Main = nullptr;
    TCoolTrayIcon* Tray = nullptr;
    std::string Log;
};

// Three 16 x 16 images: red, lime, blue.
TCustomImageList* MakeColourList(TComponent* Owner) {
    auto* List = new TCustomImageList(Owner);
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
    return List;
}

std::string Describe(TShiftState S) {
    static const char* const Names[] = {"shift", "alt", "ctrl", "left", "right", "middle", "double"};
    std::string R;
    for (int F = ssShift; F <= ssDouble; ++F)
        if (S.Contains(static_cast<TShiftStateFlag>(F))) R += std::string(R.empty() ? "" : "+") + Names[F];
    return R;
}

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
    TCustomImageList* List = MakeColourList(Main);
    Tray->SetIconList(List);
    Tray->SetIconIndex(7); // beyond the list: the last image
    EXPECT_EQ(2, Tray->GetIconIndex());
    EXPECT_FALSE(Tray->GetIcon()->GetEmpty());

    std::vector<Integer> Next;
    Tray->OnCycle = [&](TObject*, Integer N) { Next.push_back(N); };
    Tray->SetCycleInterval(100);
    Tray->SetCycleIcons(true);
    EXPECT_EQ(0, Tray->GetIconIndex());
    // Each step shows the image it stands on, in the tray too, then moves on.
    for (TColor Shown : {clRed, clLime, clBlue, clRed}) {
        Run(100);
        EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(Shown)), Tray->GetIcon()->PixelAt(8, 8));
        EXPECT_EQ(Tray->GetIcon()->GetHandle(), TrayState(Tray).Icon);
    }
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

// The published properties in their order, with their defaults, which a new
// icon has.
TEST_F(CoolTrayIcon, PublishedInOrderWithTheirDefaults) {
    struct TEntry {
        const char* Name;
        Integer Default; // NoDefault: none declared
    };
    const TEntry Entries[] = {
        {"DesignPreview", 0},
        {"IconList", NoDefault},
        {"CycleIcons", 0},
        {"CycleInterval", 0},
        {"Enabled", 1},
        {"Hint", NoDefault},
        {"ShowHint", 1},
        {"Icon", NoDefault},
        {"IconVisible", 0},
        {"IconIndex", 0},
        {"PopupMenu", NoDefault},
        {"LeftPopup", 0},
        {"WantEnterExitEvents", 0},
        {"MinimizeToTray", 0},
        {"OnClick", NoDefault},
        {"OnDblClick", NoDefault},
        {"OnMouseDown", NoDefault},
        {"OnMouseUp", NoDefault},
        {"OnMouseMove", NoDefault},
        {"OnMouseEnter", NoDefault},
        {"OnMouseExit", NoDefault},
        {"OnCycle", NoDefault},
        {"OnBalloonHintShow", NoDefault},
        {"OnBalloonHintHide", NoDefault},
        {"OnBalloonHintTimeout", NoDefault},
        {"OnBalloonHintClick", NoDefault},
        {"OnMinimizeToTray", NoDefault},
        {"OnStartup", NoDefault},
    };
    const TPropList Base = GetPropList(TComponent::ClassRef());
    const TPropList Props = GetPropList(TCoolTrayIcon::ClassRef());
    ASSERT_EQ(Base.size() + std::size(Entries), Props.size());
    auto* Fresh = new TCoolTrayIcon(Main);
    for (std::size_t I = 0; I < std::size(Entries); ++I) {
        const TEntry& E = Entries[I];
        SCOPED_TRACE(E.Name);
        PPropInfo P = Props[Base.size() + I];
        EXPECT_EQ(AnsiString(E.Name), P->Name);
        EXPECT_EQ(E.Default, P->Default);
        if (E.Default != NoDefault) {
            EXPECT_EQ(E.Default, GetOrdProp(Fresh, P)) << "a new icon's value";
        }
    }
    EXPECT_EQ(0, Fresh->GetBehaviour());
    Fresh->Free();
}

// The behaviour picks the right button's release: the button-up itself, or
// the context-menu and selection notifications; the tray learns the version.
TEST_F(CoolTrayIcon, TheBehaviourPicksWhatReleasesTheRightButton) {
    Tray->OnMouseUp = [&](TObject*, TMouseButton Button, TShiftState Shift, int, int) {
        if (Button == mbRight && Shift.Contains(ssRight)) Log += "up;";
    };
    struct TCase {
        Integer Behaviour;
        UINT Version;
        const char* Expected; // for WM_RBUTTONUP, WM_CONTEXTMENU, NIN_SELECT, NIN_KEYSELECT
    };
    const TCase Cases[] = {{1, 3, "-+++"}, {0, 0, "+---"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Behaviour);
        Tray->SetBehaviour(C.Behaviour);
        EXPECT_EQ(C.Behaviour, Tray->GetBehaviour());
        EXPECT_EQ(C.Version, TrayState(Tray).Version);
        std::string Fired;
        for (UINT N : {static_cast<UINT>(WM_RBUTTONUP), static_cast<UINT>(WM_CONTEXTMENU), NIN_SELECT,
                       NIN_KEYSELECT}) {
            Log.clear();
            Mouse(N);
            Fired += Log == "up;" ? "+" : Log.empty() ? "-" : "?";
        }
        EXPECT_EQ(C.Expected, Fired);
    }
}

// Each mouse event names its button, the keys held with the button's own
// state added, and the cursor's point on the screen.
TEST_F(CoolTrayIcon, MouseEventsCarryTheButtonTheKeysAndTheScreenPoint) {
    auto Record = [&](const char* What) {
        return [this, What](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
            EXPECT_EQ(Tray, Sender);
            Log += std::string(What) + " " + std::to_string(Button) + " " + Describe(Shift) + " " +
                   std::to_string(X) + "," + std::to_string(Y) + ";";
        };
    };
    Tray->OnMouseDown = Record("down");
    Tray->OnMouseUp = Record("up");
    Tray->OnMouseMove = [&](TObject*, TShiftState Shift, int X, int Y) {
        Log += "move " + Describe(Shift) + " " + std::to_string(X) + "," + std::to_string(Y) + ";";
    };
    SetCursorPos(40, 50);
    InjectKey(VK_SHIFT, true);
    InjectKey(VK_CONTROL, true);
    Application->ProcessMessages();
    struct TCase {
        UINT Notification;
        const char* Expected;
    };
    const TCase Cases[] = {
        {WM_MOUSEMOVE, "move shift+ctrl 40,50;"},        {WM_LBUTTONDOWN, "down 0 shift+ctrl+left 40,50;"},
        {WM_LBUTTONUP, "up 0 shift+ctrl+left 40,50;"},   {WM_RBUTTONDOWN, "down 1 shift+ctrl+right 40,50;"},
        {WM_RBUTTONUP, "up 1 shift+ctrl+right 40,50;"},  {WM_MBUTTONDOWN, "down 2 shift+ctrl+middle 40,50;"},
        {WM_MBUTTONUP, "up 2 shift+ctrl+middle 40,50;"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Notification);
        Log.clear();
        Mouse(C.Notification);
        EXPECT_EQ(C.Expected, Log);
    }
    InjectKey(VK_CONTROL, false);
    InjectKey(VK_SHIFT, false);
    Application->ProcessMessages();
    Log.clear();
    Mouse(WM_MBUTTONDOWN);
    EXPECT_EQ("down 2 middle 40,50;", Log) << "no keys held";
}

// The menu comes up at the cursor for the right button, and for the left
// one with LeftPopup, for the tray icon; a double click then no longer
// clicks the menu's default item. A menu that does not pop up by itself
// stays shut, and its default item is not clicked either.
TEST_F(CoolTrayIcon, TheMenuPopsUpAtTheCursor) {
    auto* Menu = new TPopupMenu(Main);
    for (const char* Caption : {"Restore", "Other", "Exit"}) {
        auto* Item = new TMenuItem(Menu);
        Item->SetCaption(Caption);
        Item->SetDefault(std::string(Caption) != "Exit");
        Item->OnClick = [this, Caption](TObject*) { Log += std::string("item ") + Caption + ";"; };
        Menu->GetItems()->Add(Item);
    }
    Tray->SetPopupMenu(Menu);
    std::vector<HWND> Nulls;
    Application->OnMessage = [&](MSG& Msg, bool&) {
        if (Msg.message == WM_NULL) Nulls.push_back(Msg.hwnd);
    };
    const TPopupMenuRunner Previous = SetPopupMenuRunner([&](TPopupMenu* M, TPoint At) -> TMenuItem* {
        EXPECT_EQ(Menu, M);
        EXPECT_EQ(static_cast<TComponent*>(Tray), M->GetPopupComponent());
        Log += "popup " + std::to_string(At.X) + "," + std::to_string(At.Y) + ";";
        return nullptr;
    });
    SetCursorPos(70, 80);
    Application->ProcessMessages();
    struct TCase {
        bool LeftPopup, AutoPopup;
        UINT Notification;
        const char* Expected;
    };
    const TCase Cases[] = {
        {false, true, WM_RBUTTONDOWN, "popup 70,80;"},
        {false, true, WM_LBUTTONDOWN, ""},
        {false, true, WM_LBUTTONDBLCLK, "item Restore;"},
        {true, true, WM_LBUTTONDOWN, "popup 70,80;"},
        {true, true, WM_LBUTTONDBLCLK, ""},
        {false, false, WM_RBUTTONDOWN, ""},
        {false, false, WM_LBUTTONDBLCLK, ""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.LeftPopup) + std::to_string(C.AutoPopup) + " " +
                     std::to_string(C.Notification));
        Tray->SetLeftPopup(C.LeftPopup);
        Menu->SetAutoPopup(C.AutoPopup);
        Log.clear();
        Nulls.clear();
        Mouse(C.Notification);
        EXPECT_EQ(C.Expected, Log);
        // After a menu the owner's window is nudged, so that the menu shuts
        // when the user clicks elsewhere.
        EXPECT_EQ(Log.rfind("popup", 0) == 0 ? std::vector<HWND>{Main->GetHandle()} : std::vector<HWND>{},
                  Nulls);
        Mouse(WM_LBUTTONUP);
        Run(GetDoubleClickTime());
    }
    SetPopupMenuRunner(Previous);
    Application->OnMessage = nullptr;
    Menu->Free(); // the tray lets go of a menu that goes away
    EXPECT_EQ(nullptr, Tray->GetPopupMenu());
    Log.clear();
    Mouse(WM_RBUTTONDOWN);
    Mouse(WM_LBUTTONDBLCLK);
    EXPECT_EQ("", Log);
}

// The main window is shown and hidden only when the icon's owner is a
// windowed control and the application has a main form; hiding it takes
// the application's own window off the screen as well.
TEST_F(CoolTrayIcon, TheMainFormIsHiddenAndShownOnlyForAWindowedOwner) {
    HWND App = Application->GetHandle();
    ShowWindow(App, SW_SHOWNA);
    auto* Unowned = new TCoolTrayIcon(nullptr);
    Unowned->HideMainForm();
    EXPECT_TRUE(Main->GetVisible());
    EXPECT_TRUE(IsWindowVisible(App));
    Tray->HideMainForm();
    EXPECT_FALSE(Main->GetVisible());
    EXPECT_FALSE(IsWindowVisible(App)) << "the taskbar button goes with the window";
    Unowned->ShowMainForm();
    EXPECT_FALSE(Main->GetVisible());
    Tray->ShowMainForm();
    EXPECT_TRUE(Main->GetVisible());
    Unowned->Free();

    // A window that is not the application's main form.
    auto* Other = new TForm(nullptr);
    Other->Show();
    auto* OtherTray = new TCoolTrayIcon(Other);
    Main->Hide();
    OtherTray->ShowMainForm();
    EXPECT_TRUE(Main->GetVisible()) << "the main form, whichever window owns the icon";
    // An application without a main form.
    DoneApplication();
    InitApplication();
    ASSERT_EQ(nullptr, Application->GetMainForm());
    App = Application->GetHandle();
    ShowWindow(App, SW_SHOWNA);
    OtherTray->HideMainForm();
    EXPECT_TRUE(IsWindowVisible(App));
    EXPECT_TRUE(Other->GetVisible());
    OtherTray->ShowMainForm();
    EXPECT_TRUE(Other->GetVisible());
    Other->Free();
}

// Asked once the form has loaded: an answer of False keeps the main window
// and the application's window hidden, with only the icon to be seen. The
// loaded settings reach the tray.
TEST_F(CoolTrayIcon, OnStartupCanKeepTheWindowHidden) {
    HWND App = Application->GetHandle();
    for (bool Show : {true, false}) {
        SCOPED_TRACE(Show);
        ShowWindow(App, SW_SHOWNA);
        Main->Show();
        int Asked = 0;
        Tray->OnStartup = [&](TObject* Sender, bool& ShowMainForm) {
            EXPECT_EQ(Tray, Sender);
            EXPECT_TRUE(ShowMainForm);
            ++Asked;
            ShowMainForm = Show;
        };
        Tray->SetBehaviour(1);
        TestTrayStart(); // the tray knows nothing of the icon yet
        Tray->Loaded();
        EXPECT_EQ(1, Asked);
        EXPECT_EQ(Show, Application->GetShowMainForm());
        EXPECT_EQ(Show, Main->GetVisible());
        EXPECT_EQ(Show, IsWindowVisible(App) != FALSE);
        EXPECT_TRUE(InTray());
        EXPECT_EQ(3u, TrayState(Tray).Version);
        Application->SetShowMainForm(true);
    }
    // An icon whose owner is no windowed control is never asked.
    auto* Unowned = new TCoolTrayIcon(nullptr);
    int Asked = 0;
    Unowned->OnStartup = [&](TObject*, bool&) { ++Asked; };
    Unowned->Loaded();
    EXPECT_EQ(0, Asked);
    Unowned->Free();
}

// All icons share one hidden window; it refuses to close or to end with the
// session, and goes with the last icon.
TEST_F(CoolTrayIcon, OneHiddenWindowServesEveryIcon) {
    const HWND W = TrayIconHandlerWindow();
    ASSERT_NE(nullptr, W);
    auto* Other = new TCoolTrayIcon(nullptr);
    EXPECT_EQ(W, TrayIconHandlerWindow());
    for (UINT M : {WM_DESTROY, WM_CLOSE, WM_QUERYENDSESSION, WM_QUIT, WM_ENDSESSION, WM_NCDESTROY}) {
        SCOPED_TRACE(M);
        EXPECT_EQ(1, SendMessageA(W, M, 0, 0));
        EXPECT_TRUE(IsWindow(W));
    }
    Tray->Free();
    Tray = nullptr;
    EXPECT_EQ(W, TrayIconHandlerWindow());
    Other->Free();
    EXPECT_EQ(nullptr, TrayIconHandlerWindow());
    EXPECT_FALSE(IsWindow(W));
}

// A new list starts at its first image; a new cycling period applies at
// once; a change of the icon reaches the tray.
TEST_F(CoolTrayIcon, ListPeriodAndIconChangesReachTheTray) {
    TCustomImageList* List = MakeColourList(Main);
    Tray->SetIconList(List);
    EXPECT_EQ(0, Tray->GetIconIndex());
    EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(clRed)), Tray->GetIcon()->PixelAt(8, 8));
    EXPECT_EQ(Tray->GetIcon()->GetHandle(), TrayState(Tray).Icon);
    Tray->SetIconIndex(2);
    EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(clBlue)), Tray->GetIcon()->PixelAt(8, 8));
    Tray->SetIconList(List);
    EXPECT_EQ(0, Tray->GetIconIndex());
    EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(clRed)), Tray->GetIcon()->PixelAt(8, 8));

    int Steps = 0;
    Tray->OnCycle = [&](TObject*, Integer) { ++Steps; };
    Tray->SetCycleInterval(100);
    Tray->SetCycleIcons(true);
    Tray->SetCycleInterval(300);
    Run(100);
    Run(100);
    EXPECT_EQ(0, Steps);
    Run(100);
    EXPECT_EQ(1, Steps);
    Tray->SetCycleIcons(false);

    Tray->SetIconList(nullptr);
    TIcon Lime;
    List->GetIcon(1, &Lime);
    Tray->GetIcon()->Assign(&Lime);
    EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(clLime)), Tray->GetIcon()->PixelAt(8, 8));
    ASSERT_NE(nullptr, TrayState(Tray).Icon);
    EXPECT_EQ(Tray->GetIcon()->GetHandle(), TrayState(Tray).Icon) << "the tray shows the changed icon";
}

TEST_F(CoolTrayIcon, BalloonNotificationsFireEvenWhenDisabled) {
    Tray->OnBalloonHintShow = [&](TObject*) { Log += "show;"; };
    Tray->OnBalloonHintHide = [&](TObject*) { Log += "hide;"; };
    Tray->OnBalloonHintTimeout = [&](TObject*) { Log += "timeout;"; };
    Tray->OnBalloonHintClick = [&](TObject*) { Log += "click;"; };
    Tray->SetEnabled(false);
    for (UINT N : {NIN_BALLOONSHOW, NIN_BALLOONHIDE, NIN_BALLOONTIMEOUT, NIN_BALLOONUSERCLICK})
        Mouse(N);
    EXPECT_EQ("show;hide;timeout;click;", Log);
}

// The tray's answers come back; an add that failed still leaves the icon
// visible, so that a tray that starts later shows it.
TEST_F(CoolTrayIcon, AFailedAddLeavesTheIconVisible) {
    TestTrayStop();
    EXPECT_FALSE(Tray->ModifyIcon());
    EXPECT_FALSE(Tray->HideIcon());
    EXPECT_FALSE(Tray->GetIconVisible());
    EXPECT_FALSE(Tray->ShowIcon());
    EXPECT_TRUE(Tray->GetIconVisible());
    TestTrayStart();
    Application->ProcessMessages();
    EXPECT_TRUE(InTray());
    EXPECT_TRUE(Tray->ModifyIcon());
}

// The tray knows every icon by an id of its own, through the one hidden
// window and the callback message 0x0800.
TEST_F(CoolTrayIcon, TheTrayKnowsEachIconByItsIdThroughTheSharedWindow) {
    auto* Other = new TCoolTrayIcon(nullptr);
    Other->SetIconVisible(true);
    ASSERT_NE(Tray->GetIconId(), Other->GetIconId());
    for (const TCoolTrayIcon* Icon : {Tray, Other}) {
        const TTrayIconState S = TrayState(Icon);
        EXPECT_EQ(Icon->GetIconId(), S.Id);
        EXPECT_EQ(TrayIconHandlerWindow(), S.Wnd);
        EXPECT_EQ(0x0800u, S.CallbackMessage);
    }
    Other->Free();
}

// The application's restore command shows the main form.
TEST_F(CoolTrayIcon, TheApplicationsRestoreShowsTheMainForm) {
    Main->Hide();
    SendMessageA(Application->GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(Main->GetVisible());
}

// With a main form that frames MDI children, OnStartup is asked again at
// the application window's first move, and False hides that window; a main
// form of another style is not asked, and the first move ends the asking.
TEST_F(CoolTrayIcon, AnMdiMainFormIsAskedAtTheFirstMove) {
    HWND App = Application->GetHandle();
    for (TFormStyle Style : {fsNormal, fsMDIForm}) {
        SCOPED_TRACE(Style);
        Main->SetFormStyle(Style);
        auto* Icon = new TCoolTrayIcon(Main);
        int Asked = 0;
        Icon->OnStartup = [&](TObject*, bool& Show) {
            ++Asked;
            Show = false;
        };
        ShowWindow(App, SW_SHOWNA);
        WINDOWPOS Pos{};
        Pos.hwnd = App;
        SendMessageA(App, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Pos));
        EXPECT_EQ(Style == fsMDIForm ? 1 : 0, Asked);
        EXPECT_EQ(Style != fsMDIForm, IsWindowVisible(App) != FALSE);
        Main->SetFormStyle(fsMDIForm);
        ShowWindow(App, SW_SHOWNA);
        SendMessageA(App, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Pos));
        EXPECT_EQ(Style == fsMDIForm ? 1 : 0, Asked) << "asked at the first move only";
        EXPECT_TRUE(IsWindowVisible(App));
        Icon->Free();
        Main->SetFormStyle(fsNormal);
    }
}

// The owner's window: shown, it brings the application and then itself to
// the front; closed with its parent (not while the application ends), it
// goes into the tray when a handler is set.
TEST_F(CoolTrayIcon, TheOwnersShowAndParentClosing) {
    auto* Other = new TForm(Application);
    Other->Show();
    SetActiveWindow(Other->GetHandle());
    ASSERT_EQ(Other->GetHandle(), GetActiveWindow());
    Main->Perform(WM_SHOWWINDOW, 1, 0);
    EXPECT_EQ(Main->GetHandle(), GetActiveWindow());

    int Minimized = 0;
    Tray->OnMinimizeToTray = [&](TObject*) { ++Minimized; };
    EXPECT_EQ(1, Main->Perform(WM_SHOWWINDOW, 0, SW_PARENTCLOSING));
    EXPECT_EQ(1, Minimized);
    EXPECT_FALSE(Main->GetVisible());
    EXPECT_TRUE(InTray());
    Tray->ShowMainForm();
    Tray->SetMinimizeToTray(false);
    Main->Perform(WM_SHOWWINDOW, 0, SW_PARENTCLOSING);
    EXPECT_EQ(1, Minimized) << "only with MinimizeToTray";
    Tray->SetMinimizeToTray(true);
    Application->Terminate();
    Main->Perform(WM_SHOWWINDOW, 0, SW_PARENTCLOSING);
    EXPECT_EQ(1, Minimized) << "not while the application ends";
    MSG Quit;
    while (PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

namespace {

// An icon that wants no stock picture of its own.
class TPlainTrayIcon : public TCoolTrayIcon {
public:
    using TCoolTrayIcon::TCoolTrayIcon;

protected:
    bool LoadDefaultIcon() override { return false; }
};

// A form being designed: what it comes to own is designed too.
class TDesignedRoot : public TComponent {
public:
    TDesignedRoot() : TComponent(nullptr) { SetDesigning(true); }
};

} // namespace

// While designing, only the preview puts the icon into the tray (with the
// stock application icon when it has none) and takes it out, leaving
// IconVisible as the form has it; a previewed icon follows its hint and
// leaves the tray with the component. At run time the preview changes
// nothing.
TEST_F(CoolTrayIcon, DesignPreviewShowsTheIconWhileDesigning) {
    auto* Design = new TDesignedRoot();
    auto* T = new TCoolTrayIcon(Design);
    ASSERT_TRUE(T->IsDesigning());
    EXPECT_EQ(LoadIconA(nullptr, MakeIntResource(IDI_WINLOGO)), T->GetIcon()->GetHandle());
    EXPECT_FALSE(InTray(T));
    T->SetHint("Designed");
    T->SetIconVisible(true);
    EXPECT_TRUE(T->GetIconVisible());
    EXPECT_FALSE(InTray(T)) << "no icon while designing without a preview";
    T->SetIconVisible(false);

    T->SetDesignPreview(true);
    EXPECT_TRUE(T->GetDesignPreview());
    EXPECT_TRUE(InTray(T));
    EXPECT_FALSE(T->GetIconVisible()) << "the preview is not the form's setting";
    EXPECT_EQ("Designed", TrayState(T).Tip);
    T->SetHint("Preview");
    EXPECT_EQ("Preview", TrayState(T).Tip);
    T->SetIconVisible(true);
    T->SetIconVisible(false);
    EXPECT_TRUE(InTray(T)) << "the form's setting leaves the preview";
    TestTrayStart(); // the tray restarts without the previewed icon
    Application->ProcessMessages();
    T->SetIconVisible(true);
    EXPECT_FALSE(InTray(T)) << "while designing only the preview adds the icon";
    T->SetDesignPreview(true);
    EXPECT_TRUE(InTray(T));
    T->SetIconVisible(true);
    T->SetDesignPreview(false);
    EXPECT_FALSE(InTray(T));
    EXPECT_TRUE(T->GetIconVisible());

    // An icon of its own is kept.
    TIcon Own;
    TCustomImageList* List = MakeColourList(Main);
    List->GetIcon(0, &Own);
    T->SetIcon(&Own);
    T->SetDesignPreview(true);
    EXPECT_EQ(static_cast<COLORREF>(ColorToRGB(clRed)), T->GetIcon()->PixelAt(8, 8));
    Design->Free(); // the previewed icon goes with it
    EXPECT_TRUE(TestTrayIcons().size() == 1 && InTray()) << "only the run-time icon is left";

    auto* Plain = new TPlainTrayIcon(nullptr);
    Plain->SetComponentStateFlag(csDesigning, true);
    Plain->SetDesignPreview(true);
    EXPECT_TRUE(Plain->GetIcon()->GetEmpty()) << "no stock icon when the icon declines one";
    EXPECT_TRUE(InTray(Plain));
    Plain->Free();
    EXPECT_EQ(1u, TestTrayIcons().size());

    // At run time.
    Tray->SetDesignPreview(true);
    Tray->SetDesignPreview(false);
    EXPECT_TRUE(InTray());
    EXPECT_TRUE(Tray->GetIcon()->GetEmpty()) << "no stock icon at run time";
}

// An icon never freed leaves its hidden window to the unit's end, which
// frees it.
TEST(CoolTrayIconExitTest, TheUnitsEndFreesAHandlerLeftBehind) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the icon is made, so it runs after the unit's end.
            std::atexit([] {
                if (TrayIconHandlerWindow() != nullptr) std::_Exit(3);
            });
            static TCoolTrayIcon* Kept = new TCoolTrayIcon(nullptr);
            if (Kept == nullptr || TrayIconHandlerWindow() == nullptr) std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
