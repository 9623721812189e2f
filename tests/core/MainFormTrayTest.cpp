// The main window's notification-area icon and its menu, the about page with
// its pictures and mail link, and the settings of the window's file dialogs,
// headless with the test tray and scripted dialogs.
#include "CoreTestSupport.h"
#include "MainFormPagesSupport.h"
#include "MainWindowTestSupport.h"
#include "controls/JvGIF.h"
#include "controls/JvLinkLabel.h"
#include "controls/JvTransparentButton.h"
#include "core/EventLog.h"
#include "core/LiveValues.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/UniversalSettingsFile.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/DataSet.h"
#include "platform/os/Shell.h"
#include "platform/os/Sound.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Backend.h"
#include "platform/win/Input.h"
#include "platform/win/SysColors.h"
#include "platform/win/SystemTray.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "support/CoolTrayIcon.h"
#include "ui/foundation/cxPageControl.h"

#include "platform/vcl/Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// Runs the real main window on the test window system and looks at what a user would meet: tray
// icons, sounds, started programs, dialogs and painted pixels. A fixture builds a new application,
// a recording sound sink and a test tray, and a test then calls Start to make and show the form.
// Actions go in as component clicks, tray notifications or posted messages, and results come back
// through recorders and responders hooked into the platform layer. Those hooks, the application
// and the window system outlive a single test, so they are undone in a fixed order afterwards.
// Time runs on a manual clock, which lets a test pass the double-click time without waiting.
void ResetWindowSystem();

namespace {

class MainFormTrayTest : public ::testing::Test {
protected:
    // The tray is started here, ahead of any form, so that the icon can go into it when Start
    // makes the window. A test that wants no tray has to stop it before it calls Start.
    void SetUp() override {
        InitHeadlessHid();
        // A new application: one left by an earlier test of this program
        // holds a window of the window system that test reset.
        DoneApplication();
        InitApplication();
        // The fixture keeps a share of the sink it hands over, because SoundCount reads the number
        // of recorded sounds from it.
        Sounds = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sounds);
        TestTrayStart();
    }
    void TearDown() override {
        // The recorder and the launcher set by a test capture that test's local variables by
        // reference. Those are gone once the test body has returned, so both hooks are taken out
        // before anything else here can run into them.
        SetShellExecuteRecorder(nullptr);
        SetShellLauncher(nullptr);
        // The form is made without an owner, so the fixture must free it, and does so while the
        // tray and the application still exist. It is null when a test ends before Start.
        if (Form != nullptr) Form->Free();
        TestTrayStop();
        UnplugAllVirtualHidDevices();
        // The application's window goes with the window system: the next
        // test starts a new application.
        DoneApplication();
        ResetWindowSystem();
    }
    // The window as the program makes it: the application's main form (a
    // window that is not closes without ending the application).
    void Start(bool Main = true) {
        // FormCreated makes the form the application's main one; the other branch calls
        // AfterConstruction itself, as nothing else here would. Both end with the window shown and
        // its pending messages handled.
        Form = new TfrmMain(nullptr);
        if (Main)
            Application->FormCreated(Form);
        else
            Form->AfterConstruction();
        Form->Show();
        Application->ProcessMessages();
    }
    // Looks for the form's own icon id among the icons the test tray holds now. It reads through
    // Form, so Start must have run.
    bool InTray() const {
        for (const TTrayIconState& S : TestTrayIcons())
            if (S.Id == Form->TrayIcon->GetIconId()) return true;
        return false;
    }
    // Notification is a mouse message such as WM_LBUTTONDOWN, delivered to the icon's handler
    // window as the tray would do it. A failed ASSERT in this helper leaves the helper alone and
    // not the calling test, which goes on to its own checks.
    void TrayMouse(UINT Notification) {
        ASSERT_TRUE(TestTrayNotify(TrayIconHandlerWindow(), Form->TrayIcon->GetIconId(), Notification));
        Application->ProcessMessages();
    }
    // Waits until the sound side is idle, so that a click still on its way is counted too. Tests
    // take the number before and after an action and compare the two, since earlier actions may
    // have played sounds as well.
    std::size_t SoundCount() {
        WaitForSoundIdle();
        return Sounds->GetCount();
    }
    // The label-relative centre of the mail link's text.
    TPoint MailLinkCentre() {
        Application->ProcessMessages();
        // Takes the first link in the label's tree and the first rectangle of its text, so the
        // point lies on the link even if its text should be split into several rectangles.
        auto Links = Form->lblMail->GetTree()->EnumerateNodes(TLinkNode::ClassRef());
        auto* Link = static_cast<TLinkNode*>(Links->GetNext());
        // A label without a link gives a negative point, which the caller has to test for before
        // clicking there.
        if (Link == nullptr) return {-1, -1};
        const TRect R = Link->EnumerateRects()->GetNext();
        const TPoint O = Form->lblMail->GetTree()->GetRoot()->StartPos;
        // The rectangle is moved by the root's start position to become label-relative. With a
        // start of (2, 3) and a rectangle from (100, 0) to (160, 14) the result is (132, 10).
        return TPoint{O.X + (R.Left + R.Right) / 2, O.Y + (R.Top + R.Bottom) / 2};
    }

    // Declaration order matters for the next four members: ClockScope takes the address of Clock,
    // and Scope the path of Dir. Members are destroyed in reverse order, so each scope ends while
    // the thing it refers to still exists.
    TManualTickClock Clock{1000};
    TTickClockScope ClockScope{&Clock};
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    std::shared_ptr<TRecordingSoundSink> Sounds;
    TfrmMain* Form = nullptr;
};

TEST_F(MainFormTrayTest, TheIconAndItsMenuAsTheDesignHasThem) {
    Start();
    TCoolTrayIcon* Tray = Form->TrayIcon;
    ASSERT_NE(nullptr, Tray);
    EXPECT_EQ(Tray, Form->FindComponent("TrayIcon"));
    EXPECT_EQ("Keldro", Tray->GetHint());
    EXPECT_TRUE(Tray->GetIconVisible());
    EXPECT_TRUE(Tray->GetMinimizeToTray());
    EXPECT_FALSE(Tray->GetIcon()->GetEmpty()) << "the program's own icon";
    ASSERT_EQ(Form->PopupMenuTray, Tray->GetPopupMenu());
    EXPECT_EQ(Form->PopupMenuTray, Form->FindComponent("PopupMenuTray"));

    // In the tray from the start, with its tip and picture.
    ASSERT_TRUE(InTray());
    // The assertion above guarantees that one icon matches. Without it this loop could find
    // nothing, skip its expectations and still pass.
    for (const TTrayIconState& S : TestTrayIcons())
        if (S.Id == Tray->GetIconId()) {
            EXPECT_EQ("Keldro", S.Tip);
            EXPECT_NE(nullptr, S.Icon);
        }

    // The entries stand in menu order, and one index ties together the form's field, the component
    // name and the caption.
    const std::tuple<const char*, const char*, TMenuItem*> Items[] = {
        {"Restore1", "Restore", Form->Restore1}, {"N1", "-", Form->N1}, {"Konec1", "Exit", Form->Konec1}};
    TMenuItem* Menu = Form->PopupMenuTray->GetItems();
    // The count is asserted, not just expected, because the loop below reads items 0 to 2.
    ASSERT_EQ(3, Menu->GetCount());
    for (Integer I = 0; I < 3; ++I) {
        const auto& [Name, Caption, Item] = Items[I];
        SCOPED_TRACE(Name);
        EXPECT_EQ(Item, Menu->GetItem(I));
        EXPECT_EQ(AnsiString(Name), Menu->GetItem(I)->GetName());
        EXPECT_EQ(AnsiString(Caption), Menu->GetItem(I)->GetCaption());
    }
    EXPECT_TRUE(Form->N1->IsLine());
}

// Each way back from the tray: the menu's Restore, a click and a double click
// on the icon.
TEST_F(MainFormTrayTest, MinimiseHidesIntoTheTrayAndEachWayBackShowsTheWindow) {
    Start();
    // With sound on, the minimise button's click can be counted in every round.
    Form->SetSoundOn(true);
    const std::pair<const char*, std::function<void()>> WaysBack[] = {
        {"menu Restore", [&] { Form->Restore1->Click(); }},
        {"click",
         [&] {
             TrayMouse(WM_LBUTTONDOWN);
             TrayMouse(WM_LBUTTONUP);
             // A click is told from a double click once its time is up.
             EXPECT_FALSE(Form->GetVisible());
             // After the button is released the window must still be hidden, as a second press
             // could follow. Moving the manual clock on by the double-click time ends that wait,
             // and handling the messages lets the single click take effect.
             Clock.Advance(GetDoubleClickTime());
             Application->ProcessMessages();
         }},
        {"double click",
         [&] {
             TrayMouse(WM_LBUTTONDOWN);
             TrayMouse(WM_LBUTTONUP);
             // This is the order in which Windows reports a double click: down, up, double click,
             // up. The clock is not advanced here, so the window has to come back without the wait
             // a single click needs.
             TrayMouse(WM_LBUTTONDBLCLK);
             TrayMouse(WM_LBUTTONUP);
         }},
    };
    for (const auto& [What, Back] : WaysBack) {
        SCOPED_TRACE(What);
        const std::size_t Before = SoundCount();
        Form->btnMin->Click();
        EXPECT_EQ(Before + 1, SoundCount()) << "the click";
        EXPECT_FALSE(Form->GetVisible());
        // The form's own flag and the window system's view are checked separately, since one could
        // change without the other.
        EXPECT_FALSE(IsWindowVisible(Form->GetHandle()));
        EXPECT_TRUE(InTray());
        Back();
        EXPECT_TRUE(Form->GetVisible());
        EXPECT_TRUE(IsWindowVisible(Form->GetHandle()));
        EXPECT_EQ(wsNormal, Form->GetWindowState());
        EXPECT_TRUE(InTray()) << "the icon stays";
        // Lets any click timing left from this round run out, so that it cannot reach into the
        // next one.
        Clock.Advance(GetDoubleClickTime());
        Application->ProcessMessages();
    }
}

// A minimise the window manager asks for reaches the window as its minimise
// command: the window goes into the tray, not onto the task bar.
TEST_F(MainFormTrayTest, AMinimiseAskedOfTheWindowGoesIntoTheTray) {
    Start();
    // The command is posted, so nothing happens until the queue is worked off by the next line.
    PostMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(Form->GetVisible());
    EXPECT_TRUE(InTray());
    Form->Restore1->Click();
    EXPECT_TRUE(Form->GetVisible());
    EXPECT_EQ(wsNormal, Form->GetWindowState());
}

TEST_F(MainFormTrayTest, WithoutATrayMinimiseLeavesTheWindowWhereTheUserFindsIt) {
    // Must come before Start, so that the form finds no tray from its very beginning.
    TestTrayStop();
    Start();
    Form->btnMin->Click();
    EXPECT_TRUE(Form->GetVisible());
    // With a tray the form would now be invisible. Here it stays visible and is merely minimised,
    // because there would be no icon to bring it back with.
    EXPECT_EQ(wsMinimized, Form->GetWindowState());
    // Back to normal before the second way of minimising; otherwise the state left by the button
    // would satisfy the last expectation by itself.
    Form->SetWindowState(wsNormal);
    PostMessageA(Form->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Application->ProcessMessages();
    EXPECT_TRUE(Form->GetVisible());
    EXPECT_EQ(wsMinimized, Form->GetWindowState());
}

TEST_F(MainFormTrayTest, ExitFromTheTrayGoesThroughTheExitButton) {
    Start(false);
    Form->SetSoundOn(true);
    Integer ExitClicks = 0;
    // The button's handler is kept and called from inside a counting one. The count shows that the
    // menu item goes through the button, while the real exit work still runs.
    const TNotifyEvent Exit = Form->btnExit->GetOnClick();
    Form->btnExit->SetOnClick(TNotifyEvent([&](TObject* Sender) {
        ++ExitClicks;
        Exit(Sender);
    }));
    const std::size_t Before = SoundCount();
    const Integer LinesBefore = Form->GetEventLog()->GetCount();
    // From here on this local value hides the fixture's method of the same name. The test never
    // advances the clock itself, so the difference measured below is time that the exit code let
    // pass, for example from 1000 to 1300.
    const UInt64 Start = Clock.Now();
    Form->Konec1->Click();
    EXPECT_EQ(1, ExitClicks);
    EXPECT_GE(Clock.Now() - Start, 300u) << "the exit button's pause, so that its click is heard";
    EXPECT_EQ(Before + 1, SoundCount()) << "the exit button's click";
    // The close ran.
    ASSERT_EQ(LinesBefore + 1, Form->GetEventLog()->GetCount());
    EXPECT_NE(AnsiString::npos, Form->GetEventLog()->GetLine(LinesBefore).find("Application Keldro closed"));
    // The log lands in the temporary directory because the fixture's scope makes that the program
    // directory.
    EXPECT_TRUE(FileExists(Dir / "Keldro.log"));
    EXPECT_FALSE(Form->GetVisible());
}

// Members that an entry leaves out keep their defaults. Designated initialisers must follow the
// order in which the members are declared, so a new entry has to keep the order seen here.
constexpr TExpectedComponent AboutPage[] = {
    {.Name = "imgDUZUZ_Logo", .Class = "TImage", .Parent = "tsAbout", .Page = "tsAbout"},
    {.Name = "imgMAKER_Logo", .Class = "TImage", .Parent = "tsAbout", .Page = "tsAbout"},
    {.Name = "lblMail", .Class = "TJvLinkLabel", .Parent = "tsAbout", .Page = "tsAbout"},
    {.Name = "lblAboutTitle",
     .Class = "TcxLabel",
     .Parent = "tsAbout",
     .Caption = "Keldro",
     .FontColor = clWhite},
    {.Name = "lblAboutVersion",
     .Class = "TcxLabel",
     .Parent = "tsAbout",
     .Caption = "Version 1.08 BETA",
     .FontColor = clSilver},
    {.Name = "lblAboutWhat",
     .Class = "TcxLabel",
     .Parent = "tsAbout",
     .Caption = "A desktop companion for the E-TRAC metal detector.",
     .FontColor = clWhite},
};

TEST_F(MainFormTrayTest, TheAboutPageShowsBothPicturesAndTheMailLink) {
    Start();
    ExpectComponents(Form, AboutPage);
    EXPECT_EQ(Form->imgDUZUZ_Logo, Form->FindComponent("imgDUZUZ_Logo"));
    EXPECT_EQ(Form->imgMAKER_Logo, Form->FindComponent("imgMAKER_Logo"));
    EXPECT_EQ(Form->lblMail, Form->FindComponent("lblMail"));
    for (TImage* Picture : {Form->imgDUZUZ_Logo, Form->imgMAKER_Logo})
        EXPECT_FALSE(Picture->GetPicture()->GetGraphic() == nullptr) << Picture->GetName();
    // One link, and it names nobody: the mail program asks whom to write to.
    EXPECT_EQ("Questions, ideas and faults found: <link>write a mail</link>", Form->lblMail->GetCaption());
    EXPECT_TRUE(Form->lblMail->GetOnLinkClick().Assigned());
}

// The two pictures are kept as the window keeps them: GIF pictures
// ("GIF89a", a 256-entry global colour table, one image without any
// extension, not interlaced, LZW minimum code size 8, the code stream in
// sub-blocks of 255 bytes), each in a box of its size, stretched to it.
TEST_F(MainFormTrayTest, ThePicturesAreGifPicturesStretchedToTheirBoxes) {
    Start();
    // The picture is held as a pointer to a member of the form, so a case names the field and
    // Form->*C.Image fetches the control when it is needed.
    struct TCase {
        TImage* TfrmMain::*Image;
        const char* Resource;
        Integer Width, Height;
    };
    const TCase Cases[] = {{&TfrmMain::imgMAKER_Logo, "logo_detector", 196, 109},
                           {&TfrmMain::imgDUZUZ_Logo, "logo_keldro", 457, 80}};
    std::vector<TColor> Firsts;
    for (const TCase& C : Cases) {
        TImage* Image = Form->*C.Image;
        SCOPED_TRACE(Image->GetName());
        // The resource's bytes as they are kept.
        HRSRC Info = FindResource(HInstance, C.Resource, RT_RCDATA);
        ASSERT_NE(nullptr, Info);
        const auto* Bytes = static_cast<const Byte*>(LockResource(LoadResource(HInstance, Info)));
        const std::size_t Size = SizeofResource(HInstance, Info);
        // A GIF header and screen descriptor take 13 bytes, 256 colours of 3 bytes take 768, and
        // an image descriptor takes 10. A larger size keeps the fixed offsets read below inside
        // the resource.
        ASSERT_GT(Size, 13u + 768u + 10u);
        EXPECT_EQ("GIF89a", std::string(reinterpret_cast<const char*>(Bytes), 6));
        // In 0xF7 the top bit says that a global table follows, and the low three bits hold 7,
        // which stands for 2 to the power 7 + 1, or 256 entries.
        EXPECT_EQ(0xF7, Bytes[10]) << "a global table of 256 entries";
        EXPECT_EQ(0x2C, Bytes[13 + 768]) << "the image, right after the table: no extension";
        EXPECT_EQ(0x3B, Bytes[Size - 1]);

        auto* Gif = dynamic_cast<TJvGIFImage*>(Image->GetPicture()->GetGraphic());
        ASSERT_NE(nullptr, Gif) << "a GIF picture";
        EXPECT_EQ(2, Gif->GetVersion());
        EXPECT_EQ(256, Gif->GetColorTable().Count);
        ASSERT_EQ(1, Gif->GetCount());
        TJvGIFFrame* Frame = Gif->GetFrame(0);
        EXPECT_EQ(0, Frame->GetExtensionCount());
        EXPECT_FALSE(Frame->GetInterlaced());
        EXPECT_FALSE(Frame->GetLocalColors());
        EXPECT_FALSE(Frame->GetCorrupt());
        EXPECT_EQ(clNone, Frame->GetTransparentColor()) << "no transparency";
        EXPECT_FALSE(Gif->GetTransparent());
        EXPECT_EQ(C.Width, Gif->GetWidth());
        EXPECT_EQ(C.Height, Gif->GetHeight());
        // The code stream: the minimum code size, then full sub-blocks up
        // to a last shorter one and the terminator.
        const TGIFBytes& Stream = Frame->GetCodeStream();
        ASSERT_GT(Stream.size(), 3u);
        EXPECT_EQ(8, Stream[0]);
        std::vector<int> Blocks;
        // At stands on a length byte, and each step skips that byte and its data. Lengths of 255,
        // 255, 40 and 0 are met at 1, 257, 513 and 554, where the zero ends the walk with three
        // blocks collected.
        for (std::size_t At = 1; At < Stream.size() && Stream[At] != 0; At += 1 + Stream[At])
            Blocks.push_back(Stream[At]);
        ASSERT_FALSE(Blocks.empty());
        // The last block is left out, as it may be shorter. Writing the test as I + 1 also avoids
        // subtracting from an unsigned size.
        for (std::size_t I = 0; I + 1 < Blocks.size(); ++I)
            EXPECT_EQ(255, Blocks[I]) << I;
        EXPECT_EQ(0, Stream.back());

        EXPECT_TRUE(Image->GetStretch());
        EXPECT_EQ(C.Width, Image->GetWidth());
        EXPECT_EQ(C.Height, Image->GetHeight());
        // One pixel from the middle of each picture is kept for the comparison at the end of the
        // test, which would notice the same picture being loaded into both boxes.
        Firsts.push_back(Gif->CurrentBitmap()->GetCanvas()->GetPixel(C.Width / 2, C.Height / 2));
    }

    // On the about page each picture fills its box pixel for pixel, and in
    // a box twice its size every pixel of the picture takes four.
    Form->JvTransparentButton8->Click();
    ASSERT_EQ(Form->tsAbout, Form->pcMain->GetActivePage());
    // The window as shown, read once after each change.
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    RECT Window{};
    // Pixels, W, H and Window are refreshed together, and Shown relies on all four. After any
    // change to the page Snap must run again before Shown is asked, or it reads the old picture.
    auto Snap = [&] {
        Application->ProcessMessages();
        Form->Update();
        GetWindowRect(Form->GetHandle(), &Window);
        return ReadWindowPixels(Form->GetHandle(), Pixels, W, H);
    };
    // Turns a point of the control into screen coordinates and then into an offset within the
    // captured window. A point outside gives 0xFFFFFFFF, which no 24-bit colour equals, so it
    // counts as a difference and is not silently skipped.
    auto Shown = [&](TControl* C, int X, int Y) -> std::uint32_t {
        const TPoint P = C->ClientToScreen(TPoint{X, Y});
        const int PX = P.x - Window.left, PY = P.y - Window.top;
        if (PX < 0 || PY < 0 || PX >= W || PY >= H) return 0xFFFFFFFF;
        return Pixels[static_cast<std::size_t>(PY) * W + PX] & 0xFFFFFF;
    };
    // A TColor holds red in its lowest byte, while the captured pixels hold it in the third. The
    // outer bytes are swapped, so 0x332211 becomes 0x112233.
    auto Rgb = [](TColor C) {
        const auto U = static_cast<std::uint32_t>(C);
        return (U & 0xFF) << 16 | (U & 0xFF00) | (U >> 16 & 0xFF);
    };
    for (const TCase& C : Cases) {
        TImage* Image = Form->*C.Image;
        SCOPED_TRACE(Image->GetName());
        // The static cast relies on the first loop, which has already asserted that each of these
        // graphics is a TJvGIFImage.
        TBitmap* Picture = static_cast<TJvGIFImage*>(Image->GetPicture()->GetGraphic())->CurrentBitmap();
        ASSERT_TRUE(Snap());
        int Differ = 0, Checked = 0;
        // A coarse grid is enough here: the 196 by 109 picture is compared at 18 columns and 16
        // rows, which makes 288 points.
        for (int Y = 1; Y < C.Height; Y += 7)
            for (int X = 1; X < C.Width; X += 11) {
                ++Checked;
                Differ += Shown(Image, X, Y) != Rgb(Picture->GetCanvas()->GetPixel(X, Y));
            }
        EXPECT_EQ(0, Differ) << "of " << Checked;
        // Doubled, alone on the page (the texts beside it would cover it).
        std::vector<TControl*> Hidden;
        for (Integer I = 0; I < Form->tsAbout->GetControlCount(); ++I)
            if (TControl* Other = Form->tsAbout->GetControl(I); Other != Image && Other->GetVisible()) {
                Other->SetVisible(false);
                Hidden.push_back(Other);
            }
        Image->SetBounds(Image->GetLeft(), Image->GetTop(), 2 * C.Width, 2 * C.Height);
        ASSERT_TRUE(Snap());
        // What of the doubled box the page shows.
        const int ShownWidth = std::min(2 * C.Width, Form->tsAbout->GetClientWidth() - Image->GetLeft());
        // Points inside a patch of one colour, where a smoothing stretch
        // shows that colour too.
        auto Even = [&](int X, int Y) {
            const TColor Colour = Picture->GetCanvas()->GetPixel(X, Y);
            for (int DY = -1; DY <= 1; ++DY)
                for (int DX = -1; DX <= 1; ++DX)
                    if (Picture->GetCanvas()->GetPixel(X + DX, Y + DY) != Colour) return false;
            return true;
        };
        Differ = Checked = 0;
        for (int Y = 1; Y + 1 < C.Height; Y += 3)
            for (int X = 1; 2 * X + 1 < ShownWidth && X + 1 < C.Width; X += 5)
                if (Even(X, Y))
                    for (auto [DX, DY] : {std::pair{0, 0}, std::pair{1, 1}}) {
                        ++Checked;
                        Differ +=
                            Shown(Image, 2 * X + DX, 2 * Y + DY) != Rgb(Picture->GetCanvas()->GetPixel(X, Y));
                    }
        // Points that are not even are skipped, so a minimum is demanded; without it a picture
        // with few even patches would pass almost untested.
        EXPECT_GT(Checked, 100);
        EXPECT_EQ(0, Differ) << "stretched, of " << Checked;
        // The old size and the neighbours come back before the next round, whose first comparison
        // needs the page as it was laid out.
        Image->SetBounds(Image->GetLeft(), Image->GetTop(), C.Width, C.Height);
        for (TControl* Other : Hidden)
            Other->SetVisible(true);
    }
    EXPECT_NE(Firsts[0], Firsts[1]) << "two different pictures";
}

// The pictures play the click and open nothing; the mail link opens a new
// mail without a sound.
TEST_F(MainFormTrayTest, PicturesOnlyClickAndTheMailLinkOpensANewMail) {
    Start();
    std::vector<std::tuple<AnsiString, AnsiString, INT>> Shell;
    // The recorder notes what was asked for, with verb and show mode, and the launcher below
    // decides whether the start succeeds. A refused start is therefore recorded as well, which the
    // later count of 2 depends on.
    SetShellExecuteRecorder([&](const AnsiString& Verb, const AnsiString& File, INT Show) {
        Shell.emplace_back(Verb, File, Show);
    });
    std::vector<AnsiString> Opened;
    SetShellLauncher([&](const AnsiString& Target) {
        Opened.push_back(Target);
        return true;
    });
    // Sound has to be on for the whole test, or the silence expected of the mail link would prove
    // nothing.
    Form->SetSoundOn(true);
    Form->JvTransparentButton8->Click();
    ASSERT_EQ(Form->tsAbout, Form->pcMain->GetActivePage());

    for (TImage* Picture : {Form->imgDUZUZ_Logo, Form->imgMAKER_Logo}) {
        SCOPED_TRACE(Picture->GetName());
        const std::size_t Before = SoundCount();
        LeftClickAt(Picture, TPoint{Picture->GetWidth() / 2, Picture->GetHeight() / 2});
        EXPECT_EQ(Before + 1, SoundCount()) << "the click";
        EXPECT_TRUE(Shell.empty());
    }

    const TPoint Link = MailLinkCentre();
    ASSERT_GE(Link.X, 0);
    const std::size_t Before = SoundCount();
    LeftClickAt(Form->lblMail, Link);
    EXPECT_EQ(Before, SoundCount()) << "no click";
    ASSERT_EQ(1u, Shell.size());
    EXPECT_EQ("open", std::get<0>(Shell[0]));
    EXPECT_EQ("mailto:?subject=Keldro", std::get<1>(Shell[0]));
    EXPECT_EQ(SW_SHOWNORMAL, std::get<2>(Shell[0]));
    EXPECT_EQ(std::vector<AnsiString>{"mailto:?subject=Keldro"}, Opened);

    // Without a mail program the user is told so.
    SetShellLauncher([](const AnsiString&) { return false; });
    std::vector<AnsiString> Told;
    // Returning true marks the message as answered, and IDOK closes it. The earlier responder is
    // kept and put back right after the click, because this one refers to the local list Told.
    TDialogResponder Old = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Told.push_back(R.Text);
        A.Result = IDOK;
        return true;
    });
    EXPECT_NO_THROW(LeftClickAt(Form->lblMail, Link));
    SetDialogResponder(std::move(Old));
    EXPECT_EQ(2u, Shell.size());
    ASSERT_EQ(1u, Told.size());
    EXPECT_EQ("No mail program is set up to write the mail. Choose one as the desktop's program for e-mail, "
              "then click the link again.",
              Told[0]);

    // Beside the link the label's text opens nothing.
    LeftClickAt(Form->lblMail, TPoint{2, 2});
    EXPECT_EQ(2u, Shell.size());
}

// --- the file dialogs ---

// Answers the file dialogs with Name and the overwrite question with
// Replace; keeps every request.
class TDialogScript {
public:
    // Installs itself as the responder and remembers the one before. Name and Replace are read
    // when a dialog asks, so a test can change them between two actions; an empty Name cancels a
    // file dialog.
    TDialogScript() {
        FPrevious = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R);
            if (R.Kind == dkMessageBox)
                A = TDialogAnswer(Replace ? IDYES : IDNO);
            else
                A = Name.empty() ? TDialogAnswer(IDCANCEL) : TDialogAnswer(IDOK, Name);
            return true;
        });
    }
    // Puts back the responder found at construction, so scripts that overlap must end in the
    // reverse order of their making.
    ~TDialogScript() { SetDialogResponder(FPrevious); }
    // The installed responder holds this object's address, and a copy's destructor would restore
    // the earlier responder a second time, so copying is ruled out.
    TDialogScript(const TDialogScript&) = delete;
    TDialogScript& operator=(const TDialogScript&) = delete;
    // Counts over everything asked since the list was last cleared, so a test with several actions
    // sees running totals.
    std::size_t Count(TDialogKind Kind) const {
        std::size_t N = 0;
        for (const TDialogRequest& R : Asked)
            N += R.Kind == Kind ? 1 : 0;
        return N;
    }

    std::vector<TDialogRequest> Asked;
    AnsiString Name;
    bool Replace = false;

private:
    TDialogResponder FPrevious;
};

TEST_F(MainFormTrayTest, TheFileDialogsCarryTheirSettings) {
    Start();
    ASSERT_EQ(Form->SaveDialog, Form->FindComponent("SaveDialog"));
    ASSERT_EQ(Form->OpenDialog, Form->FindComponent("OpenDialog"));
    EXPECT_STREQ("TJvSaveDialog", Form->SaveDialog->ClassName().c_str());
    EXPECT_STREQ("TJvOpenDialog", Form->OpenDialog->ClassName().c_str());
    struct TCase {
        TJvOpenDialog* Dialog;
        TOpenOptions Options;
        bool Ctl3D;
        Integer Width, Height;
        TDialogKind Kind;
    };
    const TCase Cases[] = {
        {Form->SaveDialog,
         TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing},
         false, 571, 423, dkSaveFile},
        {Form->OpenDialog, TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing},
         true, 0, 0, dkOpenFile},
    };
    TDialogScript Script;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Dialog->GetName());
        EXPECT_EQ("Keldro", C.Dialog->GetTitle());
        EXPECT_EQ(C.Options, C.Dialog->GetOptions());
        EXPECT_EQ(C.Ctl3D, C.Dialog->GetCtl3D());
        EXPECT_EQ(C.Width, C.Dialog->GetWidth());
        EXPECT_EQ(C.Height, C.Dialog->GetHeight());
        EXPECT_FALSE(C.Dialog->GetUseUserSize());
        // What the dialog shows the user.
        Script.Asked.clear();
        // The script's Name is still empty, so the dialog is cancelled and Execute returns false,
        // but its request has been recorded by then.
        EXPECT_FALSE(C.Dialog->Execute());
        ASSERT_EQ(1u, Script.Asked.size());
        EXPECT_EQ(C.Kind, Script.Asked[0].Kind);
        EXPECT_EQ("Keldro", Script.Asked[0].Title);
        // The option set is compared a second time as the bit value that reaches the dialog, which
        // shows that the settings are really passed on.
        EXPECT_EQ(static_cast<UINT>(C.Options.ToInt()), Script.Asked[0].Flags);
    }
}

TEST_F(MainFormTrayTest, AnExportOverAnExistingFileAsksFirst) {
    Start();
    TDataSet* T0 = Form->GetTables()->Live(0);
    const AnsiString File = Dir / "mine.glb";
    const std::vector<Byte> Old{'o', 'l', 'd'};
    WriteFileBytes(File, Old);
    TDialogScript Script;
    Script.Name = File;

    // No: the file stays as it was.
    Script.Replace = false;
    Form->btnUniversalSettingsExportClick(nullptr);
    // Asserted before back() is used. The question comes after the save dialog, so it is the
    // latest request.
    ASSERT_EQ(1u, Script.Count(dkMessageBox));
    EXPECT_NE(AnsiString::npos, Script.Asked.back().Text.find("mine.glb"));
    EXPECT_EQ("Keldro", Script.Asked.back().Title);
    EXPECT_EQ(Old, ReadFileBytes(File));

    // Yes: replaced by the universal settings.
    Script.Replace = true;
    Form->btnUniversalSettingsExportClick(nullptr);
    // The total includes the question answered with no, so 2 means that this export asked once.
    EXPECT_EQ(2u, Script.Count(dkMessageBox));
    // The expected bytes are built from the live table at this moment, so the whole file must
    // match and nothing of the old content may remain.
    EXPECT_EQ(BuildUniversalSettingsFile(ReadUniversal(T0, LiveUniversalNames)), ReadFileBytes(File));

    // A new name is written without a question.
    Script.Name = Dir / "new.glb";
    Form->btnUniversalSettingsExportClick(nullptr);
    // Still 2, so the export to a new name added no question.
    EXPECT_EQ(2u, Script.Count(dkMessageBox));
    EXPECT_TRUE(FileExists(Dir / "new.glb"));
}

// Refused names leave everything as it was, and no error comes up.
TEST_F(MainFormTrayTest, MissingFilesAndFoldersAreRefused) {
    Start();
    TDataSet* T0 = Form->GetTables()->Live(0);
    // The values are copied before the import, to show afterwards that a refused file changed none
    // of them.
    const TUniversalValues Before = ReadUniversal(T0, LiveUniversalNames);
    TDialogScript Script;
    Script.Name = Dir / "missing.glb";
    EXPECT_NO_THROW(Form->btnUniversalSettingsImportClick(nullptr));
    // The open dialog did come up once, so the import was refused after a name had been chosen and
    // not for want of one.
    ASSERT_EQ(1u, Script.Count(dkOpenFile));
    EXPECT_EQ(Before, ReadUniversal(T0, LiveUniversalNames));

    Script.Name = Dir / (AnsiString("no-such-folder") + PathDelim + "u.glb");
    EXPECT_NO_THROW(Form->btnUniversalSettingsExportClick(nullptr));
    EXPECT_EQ(1u, Script.Count(dkSaveFile));
    // The export must not create the folder on its own in order to write the file.
    EXPECT_FALSE(DirectoryExists(Dir / "no-such-folder"));
    // Covers both actions: neither the import nor the export put up a message box of any sort.
    EXPECT_EQ(0u, Script.Count(dkMessageBox));
}

} // namespace
