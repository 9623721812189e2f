/*
 * Tests a hint window in three ways: the width it settles on, the style bits it asks for, and the
 * pixels it paints. The fixture sets up the platform and application before creating a fresh
 * window for each test. Only the painting test shows the window and reads it back; the others
 * query the object directly.
 */
#include "controls/ShortCutHintWindow.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

int PumpMessages();
void ResetWindowSystem();
COLORREF GetWindowPixel(HWND Wnd, int ClientX, int ClientY);

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

// The using-declaration makes CreateParams public here, so a test can call it directly.
struct TOpenHint : TShortCutHintWindow {
    using TShortCutHintWindow::CreateParams;
};

class ShortCutHintWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
        W = new TOpenHint();
    }
    void TearDown() override {
        // Freed first, while the window system it was created under is still in place.
        W->Free();
        ResetWindowSystem();
    }
    TOpenHint* W = nullptr;
};

TEST_F(ShortCutHintWindowTest, WidensToTheLetterOPlusEight) {
    W->SetCaption("A");
    // TextWidth measures with the canvas's font, so that must match the hint's font first.
    W->GetCanvas()->GetFont()->Assign(W->GetFont());
    int Least = W->GetCanvas()->TextWidth("O") + 8;
    struct TCase {
        int Width, Expected;
    };
    for (TCase C : {TCase{2, Least}, TCase{Least - 1, Least}, TCase{200, 200}}) {
        W->SetBounds(0, 0, C.Width, 16);
        EXPECT_EQ(W->GetWidth(), C.Expected) << C.Width;
    }
}

TEST_F(ShortCutHintWindowTest, NoBorderLineAndNoDropShadow) {
    TCreateParams Params{};
    W->CreateParams(Params);
    EXPECT_EQ(Params.Style & WS_BORDER, 0u);
    EXPECT_EQ(Params.WindowClass.style & CS_DROPSHADOW, 0u);
    EXPECT_NE(Params.Style & WS_POPUP, 0u) << "still a pop-up";
}

// A 40 x 20 window: 16 bands from Color down to ColorTo (row 18 is band 14),
// the caption centred, a grey outline over the client rectangle.
TEST_F(ShortCutHintWindowTest, PaintsAGradientTheCentredLetterAndAGreyOutline) {
    W->SetColor(0x000000);
    W->SetColorTo(0xF0F0F0);
    W->GetFont()->SetColor(clRed);
    W->ActivateHint(TRect{0, 0, 40, 16}, "W"); // hints add 4 below
    PumpMessages();
    HWND H = W->GetHandle();
    EXPECT_EQ(GetWindowPixel(H, 3, 1), 0x0F0F0Fu) << "band 1 overlaps band 0 below the outline";
    // Each band adds 0xF0 / 16 = 0x0F per channel, so band 14 is 14 * 15 = 210 = 0xD2.
    EXPECT_EQ(GetWindowPixel(H, 3, 18), 0xD2D2D2u);
    for (auto [X, Y] : {std::pair{0, 10}, std::pair{39, 10}, std::pair{20, 0}, std::pair{20, 19}})
        EXPECT_EQ(GetWindowPixel(H, X, Y), 0x808080u) << X << "," << Y;
    // The letter's smoothed red ink.
    int Left = 40, Right = -1, Top = 20, Bottom = -1;
    // Skips the outline. The gradient is grey, with equal channels, so red exceeding green by over
    // 40 marks ink.
    for (int Y = 1; Y < 19; ++Y)
        for (int X = 1; X < 39; ++X)
            if (COLORREF C = GetWindowPixel(H, X, Y); (C & 0xFF) > ((C >> 8) & 0xFF) + 40) {
                Left = std::min(Left, X), Right = std::max(Right, X);
                Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
            }
    // Without ink, Right stays -1 and Left 40, so this stops before the centring checks.
    ASSERT_GE(Right, Left) << "the letter is drawn";
    EXPECT_NEAR((Left + Right) / 2.0, 19.5, 1.5);
    EXPECT_NEAR((Top + Bottom) / 2.0, 9.5, 2.5);
}

} // namespace
