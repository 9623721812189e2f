// Glow buttons on a real display (for example under xvfb-run); skipped
// without one. The demonstration form shows every state, and moving the
// display's own pointer onto a button starts its fade: the face the display
// shows changes with the fade timer's ticks on the test clock.
#include "../../tools/glow-demo/GlowDemoForm.h"
#include "platform/rtl/Ticks.h"
#include "platform/win/Backend.h"
#include "TestDisplay.h"
#include "platform/win/Windows.h"

#define Screen XlibScreen
#include <X11/Xlib.h>
#undef Screen

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class AdvGlowButtonX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const char* Display = TestDisplay();
        if (!Display || !*Display) GTEST_SKIP() << "no display";
        FClock = std::make_unique<TManualTickClock>(1000);
        FScope = std::make_unique<TTickClockScope>(FClock.get());
        ASSERT_TRUE(ConnectTestDisplay(Display));
        InitApplication();
    }
    void TearDown() override {
        if (!IsX11Backend()) return;
        DoneApplication();
        UseHeadlessBackend();
        FScope.reset();
        FClock.reset();
    }
    void Pump(int Rounds = 20) {
        for (int I = 0; I < Rounds; ++I) {
            Application->ProcessMessages();
            GetWinBackend()->Pump(5);
        }
    }
    // The pixel the display shows at a point of the button, as 0xRRGGBB.
    std::uint32_t Shown(TControl* C, int X, int Y) {
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        TCustomForm* Form = C->GetParentFormOf();
        if (!ReadWindowPixels(Form->GetHandle(), Pixels, W, H)) return 0xFF000000u;
        TRect R;
        GetWindowRect(Form->GetHandle(), &R);
        TPoint P = C->ClientToScreen(TPoint{X, Y});
        int PX = P.X - R.Left, PY = P.Y - R.Top;
        if (PX < 0 || PY < 0 || PX >= W || PY >= H) return 0xFF000000u;
        return Pixels[static_cast<std::size_t>(PY) * W + PX] & 0xFFFFFFu;
    }
    void MovePointer(TControl* C, int X, int Y) {
        Display* D = XOpenDisplay(std::getenv("DISPLAY"));
        ASSERT_NE(D, nullptr);
        TPoint P = C->ClientToScreen(TPoint{X, Y});
        XWarpPointer(D, None, DefaultRootWindow(D), 0, 0, 0, 0, P.X, P.Y);
        XFlush(D);
        XCloseDisplay(D);
    }
    std::unique_ptr<TManualTickClock> FClock;
    std::unique_ptr<TTickClockScope> FScope;
};

TEST_F(AdvGlowButtonX11Test, EveryStateShowsAndTheRealPointerStartsTheFade) {
    auto* Form = new TGlowDemoForm(Application);
    Form->Show();
    Form->ShowStates();
    Pump();
    MovePointer(Form, 5, 5); // away from every button
    Pump();
    // The looks differ from one another on the display.
    std::uint32_t Normal = Shown(Form->Normal, 50, 30), Disabled = Shown(Form->Disabled, 50, 30);
    std::uint32_t Checked = Shown(Form->Checked, 50, 30);
    EXPECT_NE(Normal, Disabled);
    EXPECT_NE(Normal, Checked);
    EXPECT_EQ(Shown(Form->Normal, 0, 0), Shown(Form, 5, 5)) << "a rounded corner shows the form";

    TAdvGlowButton* B = Form->Normal;
    std::uint32_t Before = Shown(B, 50, 30);
    MovePointer(B, 50, 20);
    bool Entered = false;
    for (int I = 0; I < 100 && !Entered; ++I) {
        Pump(2);
        Entered = B->GetGlowTimer() != nullptr;
    }
    ASSERT_TRUE(Entered) << "the pointer's arrival starts the fade";
    std::vector<std::uint32_t> Faces;
    std::vector<int> Positions;
    for (int Tick = 0; Tick < 6; ++Tick) {
        FClock->Advance(30);
        Pump();
        Positions.push_back(B->GetHoverPosition());
        Faces.push_back(Shown(B, 50, 30));
    }
    EXPECT_EQ(Positions.front(), 20);
    EXPECT_EQ(Positions.back(), 100);
    EXPECT_NE(Faces.front(), Before);
    EXPECT_NE(Faces.back(), Faces.front()) << "the face keeps changing while the fade runs";
    EXPECT_EQ(B->GetGlowTimer(), nullptr);
    Form->Free();
}

} // namespace
