// The labels demo form on a real display (for example under xvfb-run);
// skipped without one. The pointer moves and clicks through the XTest
// extension, so the link label sees the display's own events.
#include "../../tools/vcl-demo/LabelsDemoForm.h"

#include "platform/vcl/VclDemoX11Support.h"
#include "platform/win/Backend.h"
#include "TestDisplay.h"
#include "TestWaits.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

// Xlib's screen record would clash with the framework's Screen object.
#define Screen XlibScreen
#include <X11/Xlib.h>
#ifdef KELDRO_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif
#undef Screen

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class LabelsDemoX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        const char* Display = TestDisplay();
        if (!Display || !*Display) GTEST_SKIP() << "no display";
#ifndef KELDRO_HAVE_XTEST
        GTEST_SKIP() << "no XTest extension to move the pointer";
#endif
        ResetWindowSystem();
        InitApplication();
        ASSERT_TRUE(ConnectTestDisplay(Display));
        SetShellLauncher([this](const AnsiString& Target) {
            Opened.push_back(Target);
            return true;
        });
        FStarted = true;
    }
    void TearDown() override {
        if (!FStarted) return;
        SetShellLauncher(nullptr);
        DoneApplication();
        ResetWindowSystem();
        UseHeadlessBackend();
    }
    template <class F> bool PumpUntil(F Done) {
        return PumpUntilDone([] { Application->ProcessMessages(); }, Done, std::chrono::seconds(30));
    }
    // Whether any pixel of the rectangle (form client coordinates) shows Color.
    bool Shows(TForm* Form, const TRect& R, TColor Color) {
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (!ReadWindowPixels(Form->GetHandle(), Pixels, W, H)) return false;
        TRect Frame;
        GetWindowRect(Form->GetHandle(), &Frame);
        TPoint O = Form->ClientToScreen(TPoint{0, 0});
        const COLORREF C = ColorToRGB(Color);
        const std::uint32_t Want = (GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C);
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                int PX = X + O.X - Frame.Left, PY = Y + O.Y - Frame.Top;
                if (PX >= 0 && PY >= 0 && PX < W && PY < H &&
                    (Pixels[static_cast<size_t>(PY) * W + PX] & 0xFFFFFF) == Want)
                    return true;
            }
        return false;
    }
#ifdef KELDRO_HAVE_XTEST
    // Moves the display's pointer to a point of the form's client area,
    // pressing and releasing the left button there when Click.
    void Pointer(TForm* Form, TPoint P, bool Click) {
        ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), P.X, P.Y, Click ? 1 : 0));
    }
#endif

    bool FStarted = false;
    std::vector<AnsiString> Opened;
};

TEST_F(LabelsDemoX11Test, HoverLightsTheLinkAndAClickOpensTheMail) {
#ifdef KELDRO_HAVE_XTEST
    auto F = new TLabelsDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    TJvLinkLabel* Mail = F->Mail;
    Mail->SetLinkColorHot(clRed);
    // The link's text, in form coordinates, once it has been laid out.
    auto LinkBox = [&] {
        TRootNode* Root = Mail->GetTree()->GetRoot();
        if (Root->LinkRects.empty()) return TRect{0, 0, 0, 0};
        TRect R = Root->LinkRects[0];
        TPoint O{Mail->GetLeft() + Root->StartPos.X, Mail->GetTop() + Root->StartPos.Y};
        return TRect{R.Left + O.X, R.Top + O.Y, R.Right + O.X, R.Bottom + O.Y};
    };
    ASSERT_TRUE(PumpUntil([&] { return LinkBox().Right > 0 && Shows(F, LinkBox(), clBlue); }))
        << "the link reaches the display in its normal colour";
    EXPECT_TRUE(F->Welcome->GetWidth() > F->Beta->GetWidth());
    const TRect Box = LinkBox();
    const TPoint Centre{(Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2};
    Pointer(F, Centre, false);
    EXPECT_TRUE(PumpUntil([&] { return Mail->GetActiveLink() != nullptr; })) << "the link turns hot";
    EXPECT_TRUE(PumpUntil([&] { return Shows(F, Box, clRed); })) << "hovering lights the link";
    Pointer(F, Centre, true);
    EXPECT_TRUE(PumpUntil([&] { return !Opened.empty(); })) << "the click reaches the shell";
    EXPECT_EQ((std::vector<AnsiString>{"mailto:someone@example.org?subject=Keldro"}), Opened);
    Pointer(F, TPoint{5, 150}, false);
    EXPECT_TRUE(PumpUntil([&] { return Shows(F, Box, clBlue) && !Shows(F, Box, clRed); }))
        << "leaving the link returns it to normal";
    F->Free();
#endif
}

} // namespace
