/*
 * Checks where a popup window puts itself around an anchor, how its frame and spacing fit it round
 * its children, and what closes it. The placement table goes through a helper that turns a screen
 * anchor into a form-relative one, sets the popup's size and asks for the resulting point without
 * showing the window. The closing tests really show the popup, so they pump messages after each
 * step before they look at its state. The fixture uses a small screen, so that the cases can run
 * into its edges with small numbers.
 */
#include "ui/foundation/cxPopupWindow.h"

#include "ControlTestSupport.h"

#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxControl.h"

namespace {

struct TcxPopupWindowTest : TControlTest {
    void SetUp() override {
        // The base set-up has to come first, because the popup is created on Form and anchored to
        // it.
        TControlTest::SetUp();
        // A work area of 800 x 570 (the task bar takes the rest).
        SetScreenSize(800, 600);
        Popup = new TcxPopupWindow(Form);
        Popup->SetAnchorParent(Form);
    }
    void TearDown() override {
        // Puts the screen at 1024 x 768 again, so that the small screen does not reach the tests
        // that run afterwards.
        SetScreenSize(1024, 768);
        TControlTest::TearDown();
    }
    // Anchor given in screen coordinates (the form's client origin is 100,100).
    TPoint Place(TRect ScreenAnchor, int W, int H) {
        // Anchor bounds are relative to the anchor parent, while the result of CalculatePosition
        // is in screen coordinates. An anchor of {100, 200, 200, 220} is therefore passed on as
        // {0, 100, 100, 120}.
        OffsetRect(&ScreenAnchor, -100, -100);
        Popup->SetAnchorBounds(ScreenAnchor);
        Popup->SetBounds(0, 0, W, H);
        TPoint P;
        Popup->CalculatePosition(P);
        return P;
    }
    TcxPopupWindow* Popup = nullptr;
};

TEST_F(TcxPopupWindowTest, Defaults) {
    EXPECT_TRUE(Popup->GetAutoFit());
    EXPECT_EQ(Popup->GetHorzAlign(), phaLeft);
    EXPECT_EQ(Popup->GetVertAlign(), pvaBottom);
    EXPECT_EQ(Popup->GetFrameStyle(), pfkNone);
    EXPECT_EQ(Popup->GetPopupDirection(), pdkVertical);
    EXPECT_EQ(Popup->GetOutlineColor(), clWindowText);
    EXPECT_EQ(Popup->GetFormStyle(), fsStayOnTop);
    EXPECT_EQ(Popup->GetBorderStyle(), bsNone);
}

TEST_F(TcxPopupWindowTest, MonitorWorkArea) {
    EXPECT_EQ(GetMonitorWorkArea(TPoint{10, 10}), (TRect{0, 0, 800, 570}));
}

TEST_F(TcxPopupWindowTest, CalculatePosition) {
    struct Case {
        const char* Name;
        TcxPopupDirectionKind Direction;
        TcxPopupHorzAlign Horz;
        TcxPopupVertAlign Vert;
        TRect Anchor;
        int W, H;
        TPoint Expected;
    };
    // Flipping above: 560 + 50 = 610 passes the work area's bottom of 570, so the top becomes 540
    // - 50 = 490. Staying below: 280 + 300 = 580 does not fit either, but there are 290 pixels
    // below and only 260 above; across, 750 + 100 passes 800, so the left becomes 700. A popup
    // wider than the work area starts at its left edge, 0. Beside the anchor, the vertical
    // alignment lines up edges instead: pvaBottom gives 220 - 50 = 170.
    const Case Cases[] = {
        {"below", pdkVertical, phaLeft, pvaBottom, {100, 200, 200, 220}, 100, 50, {100, 220}},
        {"above", pdkVertical, phaLeft, pvaTop, {100, 200, 200, 220}, 100, 50, {100, 150}},
        {"right-aligned", pdkVertical, phaRight, pvaBottom, {100, 200, 200, 220}, 60, 50, {140, 220}},
        {"flips above at the bottom",
         pdkVertical,
         phaLeft,
         pvaBottom,
         {100, 540, 200, 560},
         100,
         50,
         {100, 490}},
        {"stays below with less room above, clamped across",
         pdkVertical,
         phaLeft,
         pvaBottom,
         {750, 260, 790, 280},
         100,
         300,
         {700, 280}},
        {"flips below at the top", pdkVertical, phaLeft, pvaTop, {100, 20, 200, 40}, 100, 50, {100, 40}},
        {"centred larger than the work area",
         pdkVertical,
         phaCenter,
         pvaBottom,
         {100, 200, 200, 220},
         1000,
         50,
         {0, 220}},
        {"beside, to the right", pdkHorizontal, phaRight, pvaTop, {100, 200, 200, 220}, 100, 50, {200, 200}},
        {"beside, to the left", pdkHorizontal, phaLeft, pvaBottom, {300, 200, 400, 220}, 100, 50, {200, 170}},
        {"beside, flips left at the right edge",
         pdkHorizontal,
         phaRight,
         pvaTop,
         {700, 200, 780, 220},
         100,
         50,
         {600, 200}},
        {"beside, clamped along the edge",
         pdkHorizontal,
         phaRight,
         pvaTop,
         {100, 550, 200, 560},
         100,
         50,
         {200, 520}},
    };
    for (const Case& C : Cases) {
        Popup->SetPopupDirection(C.Direction);
        Popup->SetHorzAlign(C.Horz);
        Popup->SetVertAlign(C.Vert);
        const TPoint P = Place(C.Anchor, C.W, C.H);
        EXPECT_EQ(P.X, C.Expected.X) << C.Name;
        EXPECT_EQ(P.Y, C.Expected.Y) << C.Name;
        // A flip shows only in the returned point. If it were written back to the alignment, the
        // next placement would start from the flipped side.
        EXPECT_EQ(Popup->GetHorzAlign(), C.Horz) << "the fields never change";
        EXPECT_EQ(Popup->GetVertAlign(), C.Vert);
    }
}

TEST_F(TcxPopupWindowTest, FrameWidthsAndAutoFit) {
    struct Case {
        TcxPopupFrameKind Kind;
        int Frame;
    };
    // The border on a side is the frame plus the spacing, so pfkFrame3D gives 2 + 1 = 3 a side and
    // 6 across.
    for (const Case C : {Case{pfkNone, 0}, Case{pfkSingle, 1}, Case{pfkRaised, 1}, Case{pfkFrame3D, 2}}) {
        Popup->SetFrameStyle(C.Kind);
        Popup->SetFrameSpacing(1);
        for (TcxBorder Side : {bLeft, bTop, bRight, bBottom}) {
            EXPECT_EQ(Popup->GetFrameWidth(Side), C.Frame);
            EXPECT_EQ(Popup->GetBorderWidth(Side), C.Frame + 1);
        }
        EXPECT_EQ(Popup->GetHorzBordersWidth(), 2 * (C.Frame + 1));
    }
    Popup->SetFrameSpacing(1);
    auto* First = new TcxControl(Popup);
    First->SetParent(Popup);
    First->SetBounds(0, 0, 50, 20);
    auto* Second = new TcxControl(Popup);
    Second->SetParent(Popup);
    Second->SetBounds(10, 30, 50, 30);
    // The loop above ends with pfkFrame3D, so the border is still 3 here. The children move as a
    // group, from 0 to 3 and from 10 to 13, keeping their distance. Their far edges, 10 + 50 and
    // 30 + 30, make the inner size 60 x 60.
    Popup->CalculateSize();
    EXPECT_EQ(First->GetLeft(), 3);
    EXPECT_EQ(First->GetTop(), 3);
    EXPECT_EQ(Second->GetLeft(), 13);
    EXPECT_EQ(Popup->GetWidth(), 3 + 60 + 3);
    EXPECT_EQ(Popup->GetHeight(), 3 + 60 + 3);
}

TEST_F(TcxPopupWindowTest, ChangingTheFrameBackLeavesTheChildrenWhereTheyWere) {
    auto* Child = new TcxControl(Popup);
    Child->SetParent(Popup);
    Child->SetBounds(5, 7, 50, 20);
    Popup->SetFrameStyle(pfkFrame3D);
    Popup->CalculateSize();
    EXPECT_EQ(Child->GetLeft(), 7);
    Popup->SetFrameStyle(pfkNone);
    // Children move by the difference between the new border and the one applied before: 5 + 2 =
    // 7, then 7 - 2 = 5. Adding the full border at each call would make them drift.
    Popup->CalculateSize();
    EXPECT_EQ(Child->GetLeft(), 5);
    EXPECT_EQ(Child->GetTop(), 7);
}

TEST_F(TcxPopupWindowTest, DeactivationClosesThePopup) {
    Popup->SetAnchorBounds(TRect{10, 10, 110, 30});
    Popup->SetBounds(0, 0, 100, 60);
    Popup->SetAutoFit(false);
    Popup->Popup();
    Pump();
    ASSERT_TRUE(Popup->GetVisible());
    // The form's client origin of 100, 100 plus the anchor's left of 10 and bottom of 30 gives
    // 110, 130.
    EXPECT_EQ(Popup->GetLeft(), 110);
    EXPECT_EQ(Popup->GetTop(), 130);
    auto* Other = new TcxControl(Form);
    Other->SetParent(Form);
    Other->SetBounds(200, 200, 20, 20);
    Pump();
    SetActiveWindow(Form->GetHandle());
    Pump();
    EXPECT_FALSE(Popup->GetVisible());
}

TEST_F(TcxPopupWindowTest, LosingTheApplicationClosesThePopup) {
    Popup->SetAnchorBounds(TRect{10, 10, 110, 30});
    Popup->SetBounds(0, 0, 100, 60);
    Popup->Popup();
    Pump();
    ASSERT_TRUE(Popup->GetVisible());
    TestAppFocus(false);
    Pump();
    EXPECT_FALSE(Popup->GetVisible());
    // Gives the application its focus back, so that later tests do not start without it.
    TestAppFocus(true);
    Pump();
}

} // namespace
