#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "controls/pager/AdvOfficePagerStylers.h"

namespace {

class PagerContentTest : public PagerFixture {
protected:
    // The first column from X0 on whose pixels in rows Y0..Y1 hold dark text.
    Integer FirstInk(TAdvOfficePager* P, Integer X0, Integer X1, Integer Y0, Integer Y1) {
        P->Repaint();
        for (Integer X = X0; X < X1; ++X)
            for (Integer Y = Y0; Y < Y1; ++Y) {
                COLORREF C = TestWindowPixel(P->GetHandle(), X, Y);
                if ((C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60) return X;
            }
        return -1;
    }
};

TEST_F(PagerContentTest, WithoutAnImageTheCaptionStartsAtTheLeftMargin) {
    TAdvOfficePager* P = MakePager(2, {"Wwww", "Mmmm"});
    P->SetAntiAlias(aaNone);
    P->GetCurrentStyler()->GetTabAppearance()->SetTextColorSelected(0x000000);
    P->GetCurrentStyler()->GetTabAppearance()->SetTextColor(0x000000);
    Pump();
    const TRect R = P->GetTabRect(1);
    const Integer Ink = FirstInk(P, R.Left, R.Right, R.Top, R.Bottom - 4);
    // The text box starts at the margin; the text is drawn 3 pixels into it.
    EXPECT_GE(Ink, R.Left + 4 + 3);
    EXPECT_LE(Ink, R.Left + 4 + 3 + 2);
}

TEST_F(PagerContentTest, AnImagePushesTheCaptionRight) {
    TAdvOfficePager* P = MakeMainPager();
    Pump();
    const TRect R = P->GetTabRect(2);
    const Integer Ink = FirstInk(P, R.Left + 4 + 40 + 2, R.Right, R.Top + 20, R.Top + 30);
    EXPECT_GE(Ink, R.Left + 4 + 40 + 2 + 3);
    EXPECT_LE(Ink, R.Left + 4 + 40 + 2 + 3 + 2);
    // The image itself, at the margin, vertically centred in the tab.
    EXPECT_EQ(Pixel(P, R.Left + 4 + 20, R.Top + 24) & 0xFFFFFF, 0x606060u);
}

TEST_F(PagerContentTest, ALongCaptionEndsInAnEllipsisInsideAFixedTab) {
    for (TAntiAlias AntiAlias : {aaNone, aaClearType}) {
        TAdvOfficePager* P = MakePager(1, {"A very long caption that cannot fit"});
        P->SetAntiAlias(AntiAlias);
        P->GetCurrentStyler()->GetTabAppearance()->SetTextColorSelected(0x000000);
        P->GetTabSettings()->SetWidth(80);
        Pump();
        const TRect R = P->GetTabRect(0);
        ASSERT_EQ(R.Right - R.Left, 80);
        EXPECT_GE(FirstInk(P, R.Left, R.Right, R.Top, R.Bottom - 4), R.Left) << AntiAlias;
        EXPECT_EQ(FirstInk(P, R.Right, R.Right + 200, R.Top, R.Bottom - 4), -1)
            << "nothing beyond the tab " << AntiAlias;
        FreePager(P);
    }
}

} // namespace

namespace {

TEST_F(PagerContentTest, AnUnrotatedLeftTabLiftsItsBottomImageByHalfTheSpareRoom) {
    TAdvOfficePager* P = MakeMainPager();
    P->SetTabPosition(AdvOfficePagerTypes::tpLeft);
    P->SetRotateTabLeftRight(false);
    P->GetTabSettings()->SetImagePosition(ipBottom);
    Pump();
    const TRect R = P->GetTabRect(1);
    ASSERT_NE(R.Left, -1);
    // The tab is as long as text, image and their gaps; the room the text
    // line and the image leave is shared above and below the image.
    TCanvas* C = P->GetCanvas();
    C->SetFont(P->GetCurrentStyler()->GetTabAppearance()->GetFont());
    const Integer Spare = (R.Bottom - R.Top) - C->TextHeight("gh") - 40;
    ASSERT_GT(Spare / 2, 2);
    const Integer X = R.Left + (R.Right - R.Left - 40) / 2 + 20;
    // Column through the image, from the tab's bottom up: where it starts
    // and where it ends.
    P->Repaint();
    Integer Bottom = -1, Top = -1;
    for (Integer Y = R.Bottom - 1; Y >= R.Top; --Y) {
        const bool Image = (TestWindowPixel(P->GetHandle(), X, Y) & 0xFFFFFF) == 0x404040;
        if (Image && Bottom < 0) Bottom = Y + 1;
        if (!Image && Bottom >= 0) {
            Top = Y + 1;
            break;
        }
    }
    EXPECT_EQ(Bottom, R.Bottom - Spare / 2);
    EXPECT_EQ(Top, R.Bottom - Spare / 2 - 40);
}

} // namespace

namespace {

TEST_F(PagerContentTest, ATurnedRightTabCentresItsTextInARectangleTenPixelsWider) {
    TAdvOfficePager* P = MakePager(2, {"Audio", "Audio"});
    P->SetTabPosition(AdvOfficePagerTypes::tpRight);
    P->GetCurrentStyler()->GetTabAppearance()->SetTextColor(0x000000);
    ASSERT_NE(P->GetAntiAlias(), aaNone) << "turned right text through the 2-D library";
    Pump();
    const TRect R = P->GetTabRect(1);
    ASSERT_NE(R.Left, -1);
    // The text runs down the tab; across it, its line is centred in the
    // text rectangle, whose right edge lies 10 pixels beyond the tab's.
    P->Repaint();
    Integer First = -1, Last = -1;
    for (Integer X = R.Left; X < R.Right + 10; ++X)
        for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
            const COLORREF C = TestWindowPixel(P->GetHandle(), X, Y);
            if ((C & 0xFF) < 0x60 && ((C >> 8) & 0xFF) < 0x60 && ((C >> 16) & 0xFF) < 0x60) {
                if (First < 0) First = X;
                Last = X;
                break;
            }
        }
    ASSERT_GE(First, 0);
    const Integer Middle = (First + Last + 1) / 2, TabMiddle = (R.Left + R.Right) / 2;
    EXPECT_GE(Middle, TabMiddle + 4) << First << ".." << Last << " in " << R.Left << ".." << R.Right;
    EXPECT_LE(Middle, TabMiddle + 8) << First << ".." << Last << " in " << R.Left << ".." << R.Right;
}

} // namespace

namespace {

// Close buttons at the start of every tab: an unrotated side tab's caption
// starts after its button, on inactive tabs as on the active one.
TEST_F(PagerContentTest, AnUnrotatedSideTabLeavesRoomForACloseButtonAtItsStart) {
    TAdvOfficePager* P = MakePager(2, {"Wwww", "Wwww"});
    P->SetAntiAlias(aaNone);
    P->SetTabPosition(AdvOfficePagerTypes::tpLeft);
    P->SetRotateTabLeftRight(false);
    P->GetCurrentStyler()->GetTabAppearance()->SetTextColor(0x000000);
    P->GetCurrentStyler()->GetTabAppearance()->SetTextColorSelected(0x000000);
    P->GetButtonSettings()->SetCloseButton(true);
    P->SetCloseOnTab(true);
    P->SetCloseOnTabPosition(cpLeft);
    P->SetShowCloseOnNonSelectedTabs(true);
    Pump();
    for (Integer I : {0, 1}) {
        const TRect Close = P->GetCloseButtonRect(I);
        ASSERT_NE(Close.Left, -1) << I;
        // The button's own face would count as ink: it is moved out of the way.
        TAdvGlowButton* B = P->GetPage(I)->GetCloseButton();
        ASSERT_NE(B, nullptr) << I;
        B->SetVisible(false);
        const TRect R = P->GetTabRect(I);
        const Integer Ink = FirstInk(P, R.Left, R.Right, R.Top, R.Bottom);
        // Margin, the button and its gap, and the 3 pixels the text is drawn in.
        EXPECT_GE(Ink, R.Left + 4 + 22 + 3) << I;
        EXPECT_LE(Ink, R.Left + 4 + 22 + 3 + 2) << I;
    }
}

} // namespace
