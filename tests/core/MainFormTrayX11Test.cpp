// The main window's notification-area icon on a real display (run under
// xvfb-run), with a tray manager of the tests' own: the window docks its
// icon; a request to iconify the window, sent as a pager or a task bar sends
// it or written by a window manager, and the minimise button each put the
// window into the tray, and "Restore" chosen in the icon's menu (opened by a
// right click on the docked icon, the item clicked in the menu's window)
// brings it back; the pointer resting on the icon shows its hint.
#include "CoreTestSupport.h"
#include "TestDisplay.h"
#include "TestWaits.h"
#include "controls/JvTransparentButton.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/hid/HidTestSupport.h"
#include "platform/os/VirtualHid.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Backend.h"
#include "platform/win/SystemTray.h"
#include "platform/win/SystemTrayX11.h"
#include "platform/win/Windows.h"
#include "support/CoolTrayIcon.h"

// Xlib's screen record and time type would clash with the framework's
// Screen object and Time function.
#define Screen XlibScreen
#define Time XlibTime
#include "TestTrayManager.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Time
#undef Screen

#include <gtest/gtest.h>

#include <functional>
#include <memory>

void ResetWindowSystem();

namespace {

class MainFormTrayX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        Name = TestDisplay();
        if (!Name || !*Name) GTEST_SKIP() << "no display";
        InitHeadlessHid();
        ASSERT_TRUE(ConnectTestDisplay(Name));
        InitApplication();
        Manager = std::make_unique<TTestTrayManager>(Name);
        ASSERT_TRUE(Manager->Ok());
        ASSERT_TRUE(UseDisplayTray(Name));
        Pager = XOpenDisplay(Name);
        ASSERT_NE(nullptr, Pager);
    }
    void TearDown() override {
        if (!Name || !*Name) return;
        if (Form != nullptr) Form->Free();
        if (Hooked) Application->UnhookMainWindow(ClickInMenu);
        UseTestTray();
        Manager.reset();
        if (Pager != nullptr) XCloseDisplay(Pager);
        UnplugAllVirtualHidDevices();
        // The application's window goes with the window system: the next
        // test starts a new application.
        DoneApplication();
        ResetWindowSystem();
        UseHeadlessBackend();
    }
    // Runs the loop, serving the tray manager, until Done or thirty seconds
    // have passed; the manager's requests wake the wait too.
    template <class F> bool Pump(F Done) {
        const auto Serve = [this] {
            Manager->Serve();
            Application->ProcessMessages();
        };
        return PumpUntilDone(Serve, Done, std::chrono::seconds(30), {ConnectionNumber(Manager->Dpy)});
    }
    // Whether the X window of the main window is mapped, as another client
    // sees it.
    bool Mapped() {
        XWindowAttributes A{};
        XSync(Pager, False);
        return XGetWindowAttributes(Pager, GetNativeWindowHandle(Form->GetHandle()), &A) &&
               A.map_state == IsViewable;
    }
    bool Docked() { return DisplayTrayIconWindow(TrayIconHandlerWindow(), Form->TrayIcon->GetIconId()) != 0; }
    // A press and release of the first button at a point of a window's
    // client area, sent to its X window as the display sends them.
    void SendClick(HWND Wnd, TPoint Client) {
        TPoint Origin{0, 0};
        ClientToScreen(Wnd, &Origin);
        TRect R;
        GetWindowRect(Wnd, &R);
        XEvent E{};
        E.xbutton.display = Pager;
        E.xbutton.window = GetNativeWindowHandle(Wnd);
        E.xbutton.button = Button1;
        E.xbutton.x = Origin.X - R.Left + Client.X;
        E.xbutton.y = Origin.Y - R.Top + Client.Y;
        E.xbutton.x_root = Origin.X + Client.X;
        E.xbutton.y_root = Origin.Y + Client.Y;
        E.xbutton.same_screen = True;
        for (bool Down : {true, false}) {
            E.xbutton.type = Down ? ButtonPress : ButtonRelease;
            XSendEvent(Pager, E.xbutton.window, True, Down ? ButtonPressMask : ButtonReleaseMask, &E);
        }
        XFlush(Pager);
    }
    // Starts the window as the program does and waits for it and its icon.
    void Start() {
        Application->CreateForm(Form);
        Form->SetSoundOn(false);
        Form->Show();
        ASSERT_TRUE(Pump([&] { return Mapped() && Docked() && !Manager->Docked.empty(); }));
    }
    // Opens the icon's menu with a right click on the docked icon and clicks
    // Item in the menu's window once it shows.
    void ChooseInTrayMenu(TMenuItem* Item) {
        Wanted = Item;
        MenuShown = false;
        if (!Hooked) {
            // The open menu idles its owner, the application's window: the
            // click goes to the menu then.
            ClickInMenu = TWindowHook([this](TMessage& M) {
                if (M.Msg != WM_ENTERIDLE || Wanted == nullptr || PopupMenuWindow() == nullptr) return false;
                const TRect R = PopupItemRect(Wanted);
                if (R.Width() <= 0) return false;
                MenuShown = true;
                TPoint P{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
                ScreenToClient(PopupMenuWindow(), &P);
                SendClick(PopupMenuWindow(), P);
                Wanted = nullptr;
                return false;
            });
            Application->HookMainWindow(ClickInMenu);
            Hooked = true;
        }
        Manager->Press(Manager->Docked.back(), Button3, true, ++Clicks * 1000);
    }

    const char* Name = nullptr;
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    std::unique_ptr<TTestTrayManager> Manager;
    Display* Pager = nullptr;
    TfrmMain* Form = nullptr;
    TWindowHook ClickInMenu;
    bool Hooked = false;
    TMenuItem* Wanted = nullptr;
    bool MenuShown = false;
    long Clicks = 10;
};

// A request to iconify the window, as each sender makes it.
struct TIconify {
    const char* What;
    std::function<void(Display* D, Window W)> Send;
};

void SendClientMessage(Display* D, Window W, const char* Type, long L0, long L1, long L2, long L3) {
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = W;
    E.xclient.message_type = XInternAtom(D, Type, False);
    E.xclient.format = 32;
    E.xclient.data.l[0] = L0;
    E.xclient.data.l[1] = L1;
    E.xclient.data.l[2] = L2;
    E.xclient.data.l[3] = L3;
    // To the window's own client, as a window manager forwards it.
    XSendEvent(D, W, False, NoEventMask, &E);
    XFlush(D);
}

const TIconify Iconifies[] = {
    {"WM_CHANGE_STATE to IconicState",
     [](Display* D, Window W) { SendClientMessage(D, W, "WM_CHANGE_STATE", IconicState, 0, 0, 0); }},
    {"_NET_WM_STATE adding the hidden state",
     [](Display* D, Window W) {
         SendClientMessage(D, W, "_NET_WM_STATE", 1,
                           static_cast<long>(XInternAtom(D, "_NET_WM_STATE_HIDDEN", False)), 0, 2);
     }},
    {"a window manager's WM_STATE IconicState",
     [](Display* D, Window W) {
         const Atom State = XInternAtom(D, "WM_STATE", False);
         long Value[2] = {IconicState, 0};
         XChangeProperty(D, W, State, State, 32, PropModeReplace, reinterpret_cast<unsigned char*>(Value), 2);
         XUnmapWindow(D, W);
         XFlush(D);
     }},
};

TEST_F(MainFormTrayX11Test, AnIconifyRequestPutsTheWindowIntoTheTrayAndRestoreBringsItBack) {
    Start();
    for (const TIconify& I : Iconifies) {
        SCOPED_TRACE(I.What);
        I.Send(Pager, GetNativeWindowHandle(Form->GetHandle()));
        ASSERT_TRUE(Pump([&] { return !Form->GetVisible() && !Mapped(); }));
        EXPECT_TRUE(Docked()) << "the icon stays in the tray";

        ChooseInTrayMenu(Form->Restore1);
        ASSERT_TRUE(Pump([&] { return Form->GetVisible() && Mapped(); }));
        EXPECT_TRUE(MenuShown) << "restored through the menu's window";
        EXPECT_EQ(wsNormal, Form->GetWindowState());
    }
}

// The pointer resting on the docked icon shows its tip, the program's name.
TEST_F(MainFormTrayX11Test, HoveringTheIconShowsItsHint) {
    Start();
    Manager->Hover(Manager->Docked.back());
    ASSERT_TRUE(Pump([&] { return DisplayTrayTipWindow() != 0; }));
    EXPECT_EQ("Keldro", Manager->NameOf(DisplayTrayTipWindow()));
    Manager->Leave(Manager->Docked.back());
    EXPECT_TRUE(Pump([&] { return DisplayTrayTipWindow() == 0; }));
}

TEST_F(MainFormTrayX11Test, TheMinimiseButtonHidesIntoTheTray) {
    Start();
    const TPoint Centre{Form->btnMin->GetLeft() + Form->btnMin->GetWidth() / 2,
                        Form->btnMin->GetTop() + Form->btnMin->GetHeight() / 2};
    SendClick(Form->GetHandle(), Centre);
    ASSERT_TRUE(Pump([&] { return !Form->GetVisible() && !Mapped(); }));
    EXPECT_TRUE(Docked());
    ChooseInTrayMenu(Form->Restore1);
    ASSERT_TRUE(Pump([&] { return Form->GetVisible() && Mapped(); }));
    EXPECT_TRUE(MenuShown);
}

} // namespace
