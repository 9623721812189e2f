/*
 * Checks a lamp control both as a bare object and on a shown form: its defaults, the picture it
 * tints, its blinking, its painting, its published properties and its sizing. The fixture sets up
 * the platform and application before each test and resets the window system afterwards. Blinking
 * is driven by calling the handler of the timer the lamp owns, so the tests need not wait for an
 * interval to pass. Where a form is shown, messages are pumped before pixels or status are read.
 */
#include "controls/JvLED.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <functional>

// From the window layer's test control (its header's TMouseButton clashes
// with the framework's, so the three calls are declared here).
int PumpMessages();
void ResetWindowSystem();
COLORREF GetWindowPixel(HWND Wnd, int ClientX, int ClientY);

#include <gtest/gtest.h>

namespace {

class JvLEDTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
    }
    void TearDown() override { ResetWindowSystem(); }

    // Searches the components the lamp owns and returns the first timer, or null if there is none.
    // Callers assert on the result before they dereference it.
    static TTimer* TimerOf(TJvCustomLED* Led) {
        for (Integer I = 0; I < Led->GetComponentCount(); ++I)
            if (auto* T = dynamic_cast<TTimer*>(Led->GetComponent(I))) return T;
        return nullptr;
    }
};

} // namespace

TEST_F(JvLEDTest, ConstructionDefaults) {
    auto* Led = new TJvLED(nullptr);
    EXPECT_TRUE(Led->GetStatus());
    EXPECT_FALSE(Led->GetActive());
    EXPECT_EQ(clLime, Led->GetColorOn());
    EXPECT_EQ(clRed, Led->GetColorOff());
    EXPECT_EQ(clLime, Led->GetColor());
    EXPECT_EQ(17, Led->GetWidth());
    EXPECT_EQ(17, Led->GetHeight());
    EXPECT_EQ(1000u, Led->GetInterval());
    ASSERT_NE(nullptr, TimerOf(Led));
    EXPECT_FALSE(TimerOf(Led)->GetEnabled());
    Led->Free();
}

TEST_F(JvLEDTest, StatusSelectsTheColourAndTintsOnlyTheBody) {
    auto* Led = new TJvLED(nullptr);
    // As the status strip's write lamp: red when on, grey when off.
    Led->SetColorOn(clRed);
    Led->SetColorOff(clGray);
    int Changes = 0;
    Led->SetOnChange(TNotifyEvent([&](TObject*) { ++Changes; }));
    Led->SetStatus(false);
    Led->SetStatus(false); // fires again although nothing changed
    EXPECT_EQ(2, Changes);
    EXPECT_EQ(clGray, Led->GetColor());
    struct Case {
        int X, Y;
        TColor Expected;
    };
    // Two of these points, (6, 4) and (8, 13), take the lamp's colour; the other three hold fixed
    // greys, white and black of the picture. The off colour clGray is itself 0x808080, so while
    // the lamp is off (2, 6) looks the same as the tinted body.
    const Case Body[] = {
        {6, 4, clGray}, {2, 6, 0x808080}, {6, 5, 0xFFFFFF}, {0, 0, 0x000000}, {8, 13, clGray}};
    for (const Case& C : Body)
        EXPECT_EQ(C.Expected, Led->GetImage()->GetCanvas()->GetPixel(C.X, C.Y)) << C.X << "," << C.Y;
    Led->SetStatus(true);
    EXPECT_EQ(clRed, Led->GetColor());
    EXPECT_EQ(clRed, Led->GetImage()->GetCanvas()->GetPixel(6, 4));
    // With the body now red, a grey pixel here proves that the tint leaves this part of the
    // picture alone.
    EXPECT_EQ(0x808080, Led->GetImage()->GetCanvas()->GetPixel(2, 6));
    // Colour setters follow only the side that shows.
    Led->SetColorOff(clBlue);
    EXPECT_EQ(clRed, Led->GetColor());
    Led->SetColorOn(clYellow);
    EXPECT_EQ(clYellow, Led->GetColor());
    Led->Free();
}

TEST_F(JvLEDTest, BlinkTimerTogglesAndIntervalLivesInTheTimer) {
    auto* Led = new TJvLED(nullptr);
    TTimer* Timer = TimerOf(Led);
    ASSERT_NE(nullptr, Timer);
    Led->SetActive(true);
    EXPECT_TRUE(Timer->GetEnabled());
    Led->SetInterval(250);
    EXPECT_EQ(250u, Timer->GetInterval());
    // The handler is called by hand instead of waiting 250 ms. Status starts true, so the first
    // tick gives false and the second true again.
    Timer->GetOnTimer()(Timer);
    EXPECT_FALSE(Led->GetStatus());
    Timer->GetOnTimer()(Timer);
    EXPECT_TRUE(Led->GetStatus());
    Led->SetActive(false);
    EXPECT_FALSE(Timer->GetEnabled());
    Led->Free();
}

TEST_F(JvLEDTest, PaintsTheLampWithoutABox) {
    auto* Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 200, 100);
    Form->SetColor(clBlue);
    auto* Led = new TJvLED(Form);
    Led->SetParent(Form);
    Led->SetBounds(10, 10, 16, 17); // one pixel narrower than the picture, as ledDUZUZ
    Led->SetStatus(false);
    Form->Show();
    // The window must have painted before its pixels can be read.
    PumpMessages();
    HWND Wnd = Form->GetHandle();
    // Origin 10 + (16 - 17) div 2 = 10: the picture starts at the control's left.
    EXPECT_EQ(clRed, GetWindowPixel(Wnd, 10 + 6, 10 + 4));
    EXPECT_EQ(0xFFFFFF, GetWindowPixel(Wnd, 10 + 6, 10 + 5));
    // In the picture itself this pixel is black, as the canvas test above shows, so blue here
    // means the corner was left out when painting.
    EXPECT_EQ(clBlue, GetWindowPixel(Wnd, 10 + 0, 10 + 0)); // the corner keeps the background
    // The last column and row of the 16 by 17 control, offsets 15 and 16.
    EXPECT_EQ(clBlue, GetWindowPixel(Wnd, 10 + 15, 10 + 16));
    Form->Free();
}

// Each property must first report its default, then take another value through its type
// information and stop counting as default. The writes add up on one lamp, and the checks after
// the loop rely on the interval, status and colours left behind.
TEST_F(JvLEDTest, PublishesTheLampsPropertiesWithTheirDefaults) {
    auto* Owned = new TJvLED(nullptr);
    TJvLED& Led = *Owned;
    struct Case {
        const char* Name;
        Int64 Other;
    };
    for (const Case& C : {Case{"Active", 1}, Case{"ColorOn", clGray}, Case{"ColorOff", clGray},
                          Case{"Interval", 0}, Case{"Status", 0}}) {
        PPropInfo P = GetPropInfo(&Led, C.Name);
        ASSERT_NE(P, nullptr) << C.Name;
        EXPECT_TRUE(IsDefaultPropValue(&Led, P)) << C.Name;
        SetOrdProp(&Led, P, C.Other);
        EXPECT_EQ(GetOrdProp(&Led, P), C.Other) << C.Name;
        EXPECT_FALSE(IsDefaultPropValue(&Led, P)) << C.Name;
    }
    EXPECT_EQ(Led.GetInterval(), 0u);
    EXPECT_EQ(Led.GetColor(), clGray); // off, in its off colour
    Owned->Free();
}

// With AutoSize the lamp keeps its picture's size whatever bounds it is
// given, unless an alignment sizes it.
TEST_F(JvLEDTest, AutoSizeKeepsThePictureSizeUnlessAligned) {
    struct Case {
        bool AutoSize;
        TAlign Align;
        Integer Width, Height;
    };
    // The lamp has no parent, so nothing realigns it and the size depends only on how it treats
    // the requested 40 by 30. alCustom counts as unaligned here: with AutoSize it stays 17 by 17,
    // like alNone.
    const Case Cases[] = {
        {true, alNone, 17, 17}, {true, alCustom, 17, 17}, {true, alClient, 40, 30},
        {true, alTop, 40, 30},  {false, alNone, 40, 30},  {false, alCustom, 40, 30},
    };
    for (const Case& C : Cases) {
        auto* Led = new TJvLED(nullptr);
        Led->SetAlign(C.Align);
        Led->SetAutoSize(C.AutoSize);
        Led->SetBounds(3, 4, 40, 30);
        EXPECT_EQ(C.Width, Led->GetWidth()) << C.AutoSize << " align " << C.Align;
        EXPECT_EQ(C.Height, Led->GetHeight()) << C.AutoSize << " align " << C.Align;
        // The requested position is kept in each case; AutoSize overrides only the size.
        EXPECT_EQ(3, Led->GetLeft());
        EXPECT_EQ(4, Led->GetTop());
        Led->Free();
    }
}

// A blinking lamp stands still while the program is minimised, however it
// was minimised, and a missed tick is not made up after the restore.
TEST_F(JvLEDTest, BlinkingPausesWhileTheProgramIsMinimised) {
    struct Way {
        const char* Name;
        // Takes the form as an argument because each pass creates its own after this table is
        // built.
        std::function<void(TForm*)> Minimise;
    };
    const Way Ways[] = {
        {"the application's minimise", [](TForm*) { Application->Minimize(); }},
        {"the main window's own state", [](TForm* Main) { Main->SetWindowState(wsMinimized); }},
    };
    for (const Way& W : Ways) {
        TForm* Main = nullptr;
        Application->CreateForm(Main);
        ASSERT_EQ(Application->GetMainForm(), Main) << W.Name;
        Main->SetBounds(0, 0, 200, 100);
        auto* Led = new TJvLED(Main);
        Led->SetParent(Main);
        Led->SetInterval(250);
        Led->SetActive(true);
        Main->Show();
        PumpMessages();
        TTimer* Timer = TimerOf(Led);
        ASSERT_NE(nullptr, Timer);
        // Calls the handler directly, bypassing the timer, so a status that holds still while
        // minimised shows that the handler itself ignores the tick.
        auto Tick = [&] { Timer->GetOnTimer()(Timer); };
        struct Step {
            const char* Name;
            std::function<void()> Do;
            bool Status;
        };
        // The order matters, as each step starts from the status the last one left. From true, the
        // first tick gives false, two ticks while minimised change nothing, the restore alone
        // changes nothing, and the next two ticks give true and then false.
        const Step Steps[] = {
            {"tick", Tick, false},
            {"minimise", [&] { W.Minimise(Main); }, false},
            {"tick while minimised", Tick, false},
            {"another tick while minimised", Tick, false},
            {"restore", [&] { Application->Restore(); }, false},
            {"tick after the restore", Tick, true},
            {"next tick", Tick, false},
        };
        for (const Step& S : Steps) {
            S.Do();
            PumpMessages();
            EXPECT_EQ(S.Status, Led->GetStatus()) << W.Name << ": " << S.Name;
        }
        EXPECT_TRUE(Timer->GetEnabled()) << W.Name << ": the timer itself keeps running";
        // Frees the lamp along with its owner, and lets the form created in the next pass become
        // the main form, as the assertion at the top of the loop requires.
        Main->Free();
        PumpMessages();
    }
}
