// The pager demo form on a real display (for example under xvfb-run);
// skipped without one. The pointer, the wheel and the keys go through the
// XTest extension, so the pager sees the display's own events, and what the
// display shows is read back.
#include "../../../tools/pager-demo/PagerDemoForm.h"

#include "controls/pager/AdvOfficePagerHelpers.h"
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
#include <X11/keysym.h>
#ifdef KELDRO_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif
#undef Screen

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class PagerDemoX11Test : public ::testing::Test {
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
        FStarted = true;
    }
    void TearDown() override {
        if (!FStarted) return;
        DoneApplication();
        ResetWindowSystem();
        UseHeadlessBackend();
    }
    template <class F> bool PumpUntil(F Done) {
        return PumpUntilDone([] { Application->ProcessMessages(); }, Done, std::chrono::seconds(30));
    }
    // What the display shows at a point of the pager, as a TColor.
    TColor Shown(TPagerDemoForm* Form, TPoint P) {
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (!ReadWindowPixels(Form->GetHandle(), Pixels, W, H)) return clNone;
        TRect Frame;
        GetWindowRect(Form->GetHandle(), &Frame);
        TPoint S = Form->Pager->ClientToScreen(P);
        int PX = S.X - Frame.Left, PY = S.Y - Frame.Top;
        if (PX < 0 || PY < 0 || PX >= W || PY >= H) return clNone;
        std::uint32_t RGB = Pixels[static_cast<std::size_t>(PY) * W + PX];
        return static_cast<TColor>(((RGB >> 16) & 0xFF) | (RGB & 0xFF00) | ((RGB & 0xFF) << 16));
    }
    // A point of tab Index clear of its image and caption.
    TPoint Blank(TAdvOfficePager* P, Integer Index) {
        TRect R = P->GetTabRect(Index);
        return {R.Right - 8, R.Top + 30};
    }
#ifdef KELDRO_HAVE_XTEST
    // Moves the pointer to a point of the pager; Button 0 only moves, 1
    // clicks, 5 turns the wheel down.
    void Pointer(TPagerDemoForm* Form, TPoint P, unsigned Button) {
        const TPoint C = Form->ScreenToClient(Form->Pager->ClientToScreen(P));
        ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), C.X, C.Y, Button));
    }
    void Key(KeySym Sym) {
        Display* D = XOpenDisplay(std::getenv("DISPLAY"));
        ASSERT_NE(nullptr, D);
        KeyCode Code = XKeysymToKeycode(D, Sym);
        XTestFakeKeyEvent(D, Code, True, CurrentTime);
        XTestFakeKeyEvent(D, Code, False, CurrentTime);
        XSync(D, False);
        XCloseDisplay(D);
    }
#endif
    bool FStarted = false;
};

TEST_F(PagerDemoX11Test, ClicksWheelAndKeysDriveTheSevenPages) {
#ifdef KELDRO_HAVE_XTEST
    auto* F = new TPagerDemoForm(Application);
    F->AfterConstruction();
    F->Show();
    TAdvOfficePager* P = F->Pager;
    ASSERT_EQ(P->GetPageCount(), 7);
    ASSERT_TRUE(P->GetScroller()->GetVisible()) << "seven tabs do not fit 500 pixels";
    ASSERT_NE(P->GetNextButton(), nullptr);
    ASSERT_NE(P->GetCloseButtonGlobal(), nullptr);
    const TColor Face = clGray, Form = ColorToRGB(clBtnFace);
    ASSERT_TRUE(PumpUntil([&] { return Shown(F, Blank(P, 0)) == Face; }))
        << "the selected tab shows the styler's face colour";
    EXPECT_EQ(Shown(F, Blank(P, 1)), Form) << "a plain tab shows the form through";

    // A real click on the third tab switches to its page.
    Pointer(F, Blank(P, 2), 1);
    ASSERT_TRUE(PumpUntil([&] { return P->GetActivePageIndex() == 2; })) << "the click switches pages";
    EXPECT_TRUE(P->GetPage(2)->GetVisible());
    EXPECT_FALSE(P->GetPage(0)->GetVisible());
    Pointer(F, TPoint{480, 150}, 0); // off the tabs, so no tab is hot
    EXPECT_TRUE(PumpUntil([&] {
        return P->GetHotIndex() == -1 && !P->GetPage(2)->GetFadeTimer() && Shown(F, Blank(P, 2)) == Face &&
               Shown(F, Blank(P, 0)) == Form;
    })) << "the new tab shows the face colour, the old one the form";
    // Pixels at the selected tab's edges: the page's joint under it.
    const TRect Tab = P->GetTabRect(2);
    EXPECT_EQ(Shown(F, TPoint{(Tab.Left + Tab.Right) / 2, P->GetPageRect().Top}), Face);

    // The wheel scrolls the tab row by one tab.
    const Integer Before = P->GetScroller()->GetPosition();
    Pointer(F, Blank(P, 1), 5);
    ASSERT_TRUE(PumpUntil([&] { return P->GetScroller()->GetPosition() == Before + 1; }))
        << "the wheel scrolls";
    EXPECT_EQ(P->GetTabRect(0).Left, -1);
    EXPECT_TRUE(PumpUntil([&] { return Shown(F, Blank(P, 2)) == Face; }))
        << "the scrolled tab row is painted";

    // The arrow key moves to the next page and keeps it in view.
    P->SetFocus();
    PumpUntil([&] { return P->Focused(); });
    Key(XK_Right);
    ASSERT_TRUE(PumpUntil([&] { return P->GetActivePageIndex() == 3; }))
        << "the right arrow selects the next page";
    Key(XK_Right);
    Key(XK_Right);
    Key(XK_Right);
    ASSERT_TRUE(PumpUntil([&] { return P->GetActivePageIndex() == 6; }));
    EXPECT_NE(P->GetTabRect(6).Left, -1) << "the last tab scrolled into view";
    EXPECT_TRUE(PumpUntil([&] { return Shown(F, Blank(P, 6)) == Face; }));

    // The first-scroll direction through the display's own button.
    const Integer Position = P->GetScroller()->GetPosition();
    TAdvGlowButton* Prev = P->GetPrevButton();
    ASSERT_TRUE(Prev->GetEnabled());
    Pointer(F, TPoint{Prev->GetLeft() + 9, Prev->GetTop() + 9}, 1);
    EXPECT_TRUE(PumpUntil([&] { return P->GetScroller()->GetPosition() == Position - 1; }))
        << "the previous button scrolls back";
    F->Free();
#endif
}

} // namespace
