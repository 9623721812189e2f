#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

namespace {

using namespace AdvOfficePagerTypes;

class AdvOfficePageTest : public PagerFixture {};

TEST_F(AdvOfficePageTest, TabVisibleKeepsTheClosedList) {
    TAdvOfficePager* P = MakePager(4);
    TStringList* Closed = P->GetClosedList();
    P->GetPage(2)->SetTabVisible(false);
    P->GetPage(1)->SetTabVisible(false);
    ASSERT_EQ(Closed->GetCount(), 2);
    EXPECT_EQ(Closed->GetStrings(0), "Page2");
    EXPECT_EQ(Closed->GetObject(1), P->GetPage(1));
    P->GetPage(2)->SetTabVisible(true);
    ASSERT_EQ(Closed->GetCount(), 1);
    EXPECT_EQ(Closed->GetStrings(0), "Page1");
    P->GetPage(1)->SetTabVisible(false); // unchanged: no second entry
    EXPECT_EQ(Closed->GetCount(), 1);
    EXPECT_EQ(P->GetTabRect(1).Left, -1) << "a hidden tab has no rectangle";
}

TEST_F(AdvOfficePageTest, AWideCaptionBehindACaptionLeavesTheTab) {
    TAdvOfficePager* P = MakePager(2);
    const TRect Before = P->GetTabRect(0);
    P->GetPage(0)->SetWideCaption(u"A much longer wide caption");
    EXPECT_EQ(P->GetTabRect(0), Before);
    P->GetPage(0)->SetCaption("");
    EXPECT_GT(P->GetTabRect(0).Right, Before.Right) << "without a caption the wide one shows";
}

TEST_F(AdvOfficePageTest, ParentingIntoAPageOfTheSamePagerMovesThePage) {
    TAdvOfficePager* P = MakePager(3);
    TAdvOfficePage* First = P->GetPage(0);
    First->SetParent(P->GetPage(2));
    EXPECT_EQ(P->GetPage(2), First);
    EXPECT_EQ(First->GetParent(), P) << "a page's parent is always its pager";
}

TEST_F(AdvOfficePageTest, ParentingIntoAnotherPagerMovesThePageThere) {
    TAdvOfficePager* A = MakePager(2);
    auto* B = new TAdvOfficePager(Form);
    B->SetParent(Form);
    TAdvOfficePage* Page = A->GetPage(1);
    Page->SetParent(B);
    EXPECT_EQ(A->GetPageCount(), 1);
    EXPECT_EQ(B->GetPageCount(), 1);
    EXPECT_EQ(Page->GetAdvOfficePager(), B);
    EXPECT_EQ(Page->GetParent(), B);
}

TEST_F(AdvOfficePageTest, OnlyTheActivePageDrawsTheJoint) {
    TAdvOfficePager* P = MakePager(3);
    auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
    Styler->SetStyle(psCustom);
    Styler->GetPageAppearance()->SetColor(0x00FF00);
    Styler->GetPageAppearance()->SetColorTo(0x00FF00);
    Styler->GetPageAppearance()->SetBorderColor(0x0000FF);
    P->SetAdvOfficePagerStyler(Styler);
    const TRect Tab = P->GetTabRect(0);
    const Integer X = Tab.Left - P->GetPageMargin() + 6;
    Pump();
    EXPECT_EQ(Pixel(P->GetPage(0), X, 0) & 0xFFFFFF, 0x00FF00u) << "the active page's top edge under its tab";
    // The second page, painted while the first is active.
    TAdvOfficePage* Other = P->GetPage(1);
    TBitmap Bmp;
    Bmp.SetWidth(Other->GetWidth());
    Bmp.SetHeight(Other->GetHeight());
    Other->PaintTo(Bmp.GetCanvas()->GetHandle(), 0, 0);
    EXPECT_NE(Bmp.GetCanvas()->GetPixel(X, 0) & 0xFFFFFF, TColor(0x00FF00)) << "no joint";
    EXPECT_EQ(Bmp.GetCanvas()->GetPixel(X, 40) & 0xFFFFFF, TColor(0x00FF00)) << "the page body itself";
}

TEST_F(AdvOfficePageTest, TheBorderIsLightenedByTheStyler) {
    TAdvOfficePager* P = MakePager(1);
    auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
    Styler->SetStyle(psCustom);
    Styler->GetPageAppearance()->SetBorderColor(0x000000);
    P->SetAdvOfficePagerStyler(Styler);
    Pump();
    TAdvOfficePage* Page = P->GetPage(0);
    // The left line at x 1: white mixed 50 % into black.
    EXPECT_EQ(Pixel(Page, 1, 60) & 0xFFFFFF, 0x808080u);
}

// The page's inner border leaves the side facing the tabs open and closes
// the other three: at both closed corners the lines join (diagonally, each
// stopping one pixel short), with no pixel of the page's own colour between
// them, whichever side the tabs are on and with square or round edges.
TEST_F(AdvOfficePageTest, TheInnerBorderJoinsAtBothClosedCorners) {
    // A pixel as (x, y) from the page's left and top edge; a negative one
    // counts from its right or bottom edge: (1, -3) is x 1, y height - 3.
    struct TCorner {
        Integer X, Y;
    };
    struct TCase {
        TTabPosition Position;
        // Each closed corner: the end of one line and the start of the other
        // next to it.
        TCorner Corners[2][2];
    };
    const TCase Cases[] = {
        {tpTop, {{{1, -3}, {2, -2}}, {{-2, -3}, {-3, -2}}}},
        {tpBottom, {{{1, 2}, {2, 1}}, {{-2, 2}, {-3, 1}}}},
        {tpLeft, {{{-3, 1}, {-2, 2}}, {{-3, -2}, {-2, -3}}}},
        {tpRight, {{{2, 1}, {1, 2}}, {{2, -2}, {1, -3}}}},
    };
    for (bool Round : {true, false})
        for (const TCase& C : Cases) {
            SCOPED_TRACE(testing::Message()
                         << "position " << int(C.Position) << (Round ? " round" : " square"));
            TAdvOfficePager* P = MakePager(1);
            P->SetTabPosition(C.Position);
            auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
            Styler->SetStyle(psCustom);
            Styler->SetRoundEdges(Round);
            Styler->GetPageAppearance()->SetColor(0x00FF00);
            Styler->GetPageAppearance()->SetColorTo(0x00FF00);
            Styler->GetPageAppearance()->SetColorMirror(0x00FF00);
            Styler->GetPageAppearance()->SetColorMirrorTo(0x00FF00);
            Styler->GetPageAppearance()->SetBorderColor(0x000000);
            P->SetAdvOfficePagerStyler(Styler);
            Pump();
            TAdvOfficePage* Page = P->GetPage(0);
            const Integer W = Page->GetWidth(), H = Page->GetHeight();
            ASSERT_GT(W, 20);
            ASSERT_GT(H, 20);
            auto At = [&](TCorner K) {
                const Integer X = K.X < 0 ? W + K.X : K.X, Y = K.Y < 0 ? H + K.Y : K.Y;
                return Pixel(Page, X, Y) & 0xFFFFFF;
            };
            for (const auto& Corner : C.Corners)
                for (const TCorner& K : Corner)
                    EXPECT_EQ(0x808080u, At(K)) << K.X << "," << K.Y;
            FreePager(P);
        }
}

} // namespace

namespace {

TEST_F(AdvOfficePageTest, APageWithoutAPagerIsParentedAsAsked) {
    TAdvOfficePager* P = MakePager(1);
    auto* Loose = new TAdvOfficePage(Form);
    Loose->SetParent(P);
    EXPECT_EQ(Loose->GetParent(), P);
    EXPECT_EQ(Loose->GetAdvOfficePager(), nullptr) << "only SetAdvOfficePager or loading joins the list";
    EXPECT_EQ(P->GetPageCount(), 1);
    Loose->SetAdvOfficePager(P);
    EXPECT_EQ(P->GetPageCount(), 2);
}

TEST_F(AdvOfficePageTest, ParentingIntoAPageOfAnotherPagerTakesItsPlaceThere) {
    TAdvOfficePager* P = MakePager(2);
    auto* Other = new TAdvOfficePager(Form);
    Other->SetParent(Form);
    auto* Stranger = new TAdvOfficePage(Form);
    Stranger->SetAdvOfficePager(Other);
    TAdvOfficePage* Page = P->GetPage(0);
    // A page of another pager moves the page there (the target's pager wins).
    Page->SetParent(Stranger);
    EXPECT_EQ(Page->GetAdvOfficePager(), Other);
    EXPECT_EQ(Other->GetPage(0), Page) << "then it moves to the target page's index";
}

} // namespace
