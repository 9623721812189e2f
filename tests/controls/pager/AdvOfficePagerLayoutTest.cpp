/*
 * Checks the pixel geometry a tab pager works out: where its tabs, pages, check boxes and
 * end-of-strip buttons land. The tests build a pager through the shared fixture, change a few
 * settings and read the rectangles straight back without pumping messages, so the layout must be
 * current as soon as a getter is called. The fixed numbers belong to a pager 741 pixels wide and
 * 197 high. A tab that is hidden or scrolled out reports -1 for its left edge, which several tests
 * use to tell whether it shows.
 */
#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "platform/rtl/StringList.h"

using namespace AdvOfficePagerTypes;

namespace {

// Adds nothing to the fixture; it gives the layout tests a suite name of their own.
class PagerLayoutTest : public PagerFixture {};

TEST_F(PagerLayoutTest, TheMainWindowsStripEndsAt734) {
    TAdvOfficePager* P = MakeMainPager();
    EXPECT_FALSE(P->GetScroller()->GetVisible());
    // With no buttons shown the button area still has a left edge: 741 - 1 - 6 = 734, and the tab
    // strip ends there.
    EXPECT_EQ(P->GetButtonsRect().Left, 734);
    EXPECT_EQ(P->GetTabStripRect(), (TRect{5, 4, 734, 52}));
    EXPECT_EQ(P->GetTabRowRect(), (TRect{0, 0, 741, 48}));
    for (Integer I = 0; I < 7; ++I) {
        TRect R = P->GetTabRect(I);
        EXPECT_EQ(R.Top, 4) << I;
        EXPECT_EQ(R.Bottom, 52) << I;
        if (I > 0) {
            EXPECT_EQ(R.Left, P->GetTabRect(I - 1).Right + 4) << I;
        }
    }
    EXPECT_EQ(P->GetTabRect(0).Left, 5);
}

TEST_F(PagerLayoutTest, PageRectanglesPerTabPosition) {
    TAdvOfficePager* P = MakePager(2);
    struct TCase {
        TTabPosition Position;
        TRect Page, Row;
    };
    // The row takes 48 pixels on its side and the page gets the rest, less 1 pixel at the left and
    // right and 2 at the top and bottom where no tabs lie. For tpRight the row starts at 741 - 48
    // = 693, which is also where the page ends.
    const TCase Cases[] = {
        {tpTop, {1, 48, 740, 195}, {0, 0, 741, 48}},
        {tpBottom, {1, 2, 740, 149}, {0, 149, 741, 197}},
        {tpLeft, {48, 2, 740, 195}, {0, 0, 48, 197}},
        {tpRight, {1, 2, 693, 195}, {693, 0, 741, 197}},
    };
    for (const TCase& C : Cases) {
        P->SetTabPosition(C.Position);
        EXPECT_EQ(P->GetPageRect(), C.Page) << C.Position;
        // Page 1 is not the active page, so this shows that hidden pages are resized too.
        EXPECT_EQ(P->GetPage(1)->GetBoundsRect(), C.Page) << C.Position;
        EXPECT_EQ(P->GetTabRowRect(), C.Row) << C.Position;
    }
}

TEST_F(PagerLayoutTest, TabLengths) {
    TAdvOfficePager* Plain = MakePager(2, {"Audio", "Expert"});
    Plain->SetAntiAlias(aaNone);
    TCanvas* C = Plain->MeasureCanvas(0);
    const Integer Text = C->TextWidth("Audio");
    TRect R = Plain->GetTabRect(0);
    EXPECT_EQ(R.Right - R.Left, Text + 4 + 4 + 3) << "text box and margins";
    Plain->GetPage(0)->SetShowCheckBox(true);
    R = Plain->GetTabRect(0);
    EXPECT_EQ(R.Right - R.Left, Text + 4 + 4 + 3 + 20) << "a check box adds 20";
    // The check box is still on here, so 90 has to replace the whole computed length, not just the
    // text part.
    Plain->GetTabSettings()->SetWidth(90);
    R = Plain->GetTabRect(0);
    EXPECT_EQ(R.Right - R.Left, 90) << "a fixed width wins";
    FreePager(Plain);

    TAdvOfficePager* Main = MakeMainPager();
    TAdvOfficePager* NoImages = MakePager(
        7, {"User    ", "Discrim. ", "Sensitiv.", "Audio   ", "Expert  ", "Prefer. ", "Print       "});
    NoImages->SetAntiAlias(aaNone);
    for (Integer I = 0; I < 7; ++I) {
        TRect A = Main->GetTabRect(I), B = NoImages->GetTabRect(I);
        // Comparing tab by tab cancels the caption widths, so the extra 42 pixels must be the same
        // for short and long captions.
        EXPECT_EQ((A.Right - A.Left) - (B.Right - B.Left), 42) << I;
    }
}

TEST_F(PagerLayoutTest, AHiddenTabTakesNoSpace) {
    TAdvOfficePager* P = MakePager(3);
    const TRect First = P->GetTabRect(0), Second = P->GetTabRect(1);
    P->GetPage(1)->SetTabVisible(false);
    EXPECT_EQ(P->GetTabRect(1), (TRect{-1, -1, -1, -1}));
    // Indexes stay page indexes when a tab is hidden: tab 2 moves into the freed place but still
    // answers as 2.
    EXPECT_EQ(P->GetTabRect(2).Left, Second.Left);
    EXPECT_EQ(P->TabAtPos(Second.Left + 2, 10), 2);
    for (Integer X = First.Left; X < P->GetWidth(); ++X)
        ASSERT_NE(P->TabAtPos(X, 10), 1);
}

TEST_F(PagerLayoutTest, EveryTabFits) {
    TAdvOfficePager* P = MakePager(3);
    // Starts false so that the check below proves the call sets it.
    bool Fits = false;
    EXPECT_EQ(P->CalcScrollMax(Fits), 0);
    EXPECT_TRUE(Fits);
    P->UpdateScroller();
    EXPECT_FALSE(P->GetScroller()->GetVisible());
    EXPECT_EQ(P->GetPrevButton(), nullptr);
    EXPECT_EQ(P->GetNextButton(), nullptr);
}

TEST_F(PagerLayoutTest, TooManyTabsScroll) {
    std::vector<std::string> Captions;
    for (Integer I = 0; I < 20; ++I)
        Captions.push_back("Long caption number " + std::to_string(I));
    TAdvOfficePager* P = MakePager(20, Captions);
    TPagerTabScroller* S = P->GetScroller();
    ASSERT_TRUE(S->GetVisible());
    EXPECT_GT(S->GetMax(), 0);
    EXPECT_LT(S->GetMax(), 20);
    ASSERT_NE(P->GetNextButton(), nullptr);
    EXPECT_TRUE(P->GetNextButton()->GetEnabled());
    EXPECT_FALSE(P->GetPrevButton()->GetEnabled());
    // The two scroll buttons take 20 pixels each from the usual 734, which leaves 694.
    EXPECT_EQ(P->GetButtonsRect().Left, 741 - 1 - 6 - 2 * 20);
    // Every shown tab stays left of the buttons.
    for (Integer I = 0; I < 20; ++I) {
        TRect R = P->GetTabRect(I);
        if (R.Left != -1) {
            EXPECT_LE(R.Right, P->GetButtonsRect().Left) << I;
        }
    }
    const TRect First = P->GetTabRect(0);
    // The position counts tabs, not pixels: one step drops tab 0 and puts tab 1 exactly where tab
    // 0 began.
    P->ScrollNext();
    EXPECT_EQ(S->GetPosition(), 1);
    EXPECT_EQ(P->GetTabRect(0).Left, -1) << "scrolled out";
    EXPECT_EQ(P->GetTabRect(1).Left, First.Left);
    P->ScrollLast();
    EXPECT_EQ(S->GetPosition(), S->GetMax());
    EXPECT_NE(P->GetTabRect(19).Left, -1) << "the last tab shows at the last position";
    P->ScrollFirst();
    EXPECT_EQ(S->GetPosition(), 0);
    // Selecting a scrolled-out tab scrolls it into view.
    P->SetActivePage(P->GetPage(15));
    EXPECT_NE(P->GetTabRect(15).Left, -1);
}

TEST_F(PagerLayoutTest, FixedTabsStayWhileTheRestScrolls) {
    std::vector<std::string> Captions;
    for (Integer I = 0; I < 20; ++I)
        Captions.push_back("Long caption number " + std::to_string(I));
    TAdvOfficePager* P = MakePager(20, Captions);
    // Tabs below this count are left out of scrolling, so the two steps below push out tab 1 while
    // tab 0 stays.
    P->SetFixedTabs(1);
    P->ScrollNext();
    P->ScrollNext();
    EXPECT_EQ(P->GetTabRect(0).Left, 5) << "the fixed tab keeps its place";
    EXPECT_EQ(P->GetTabRect(1).Left, -1);
    EXPECT_NE(P->GetTabRect(3).Left, -1);
}

TEST_F(PagerLayoutTest, CheckBoxesAndHitTests) {
    TAdvOfficePager* P = MakePager(2);
    P->GetPage(1)->SetShowCheckBox(true);
    TRect T = P->GetTabRect(1);
    TRect Box = P->GetCheckBoxRect(1);
    EXPECT_EQ(Box.Left, T.Left + 5);
    // Centred with integer division: (48 - 15) / 2 is 16, so a tab starting at 4 has its box at
    // 20.
    EXPECT_EQ(Box.Top, T.Top + (48 - 15) / 2);
    EXPECT_TRUE(P->PtInCheckBox(1, Box.Left + 1, Box.Top + 1));
    EXPECT_FALSE(P->PtInCheckBox(0, Box.Left + 1, Box.Top + 1));
    EXPECT_EQ(P->TabAtPos(T.Left, T.Top), 1);
    // The right edge is exclusive, and the pixel there already belongs to the gap between tabs.
    EXPECT_EQ(P->TabAtPos(T.Right, T.Top), -1);
}

TEST_F(PagerLayoutTest, ShapesAndRamps) {
    TAdvOfficePager* P = MakePager(1);
    struct TCase {
        TAdvTabShape Shape;
        Integer Rounding;
        bool Plain;
        Integer Start, End;
    };
    // A ramp adds 5 + 2 * rounding on its own side: rounding 2 gives 9, 3 gives 11 and 1 gives 7.
    // A rectangle adds nothing, and counts as plain with rounding 1 but not with 2.
    const TCase Cases[] = {
        {tsRectangle, 1, true, 0, 0},   {tsRectangle, 2, false, 0, 0},     {tsLeftRamp, 2, false, 9, 0},
        {tsRightRamp, 3, false, 0, 11}, {tsLeftRightRamp, 1, false, 7, 7},
    };
    for (const TCase& C : Cases) {
        P->GetTabSettings()->SetShape(C.Shape);
        P->GetTabSettings()->SetRounding(C.Rounding);
        EXPECT_EQ(P->IsPlainTabShape(), C.Plain) << C.Shape << " " << C.Rounding;
        EXPECT_EQ(P->StartRampExtra(), C.Start) << C.Shape << " " << C.Rounding;
        EXPECT_EQ(P->EndRampExtra(), C.End) << C.Shape << " " << C.Rounding;
    }
}

// Each optional button at the strip's end takes 21 pixels from the tabs:
// the single close button (not with close buttons on the tabs), the page
// list, and the closed-pages list while a page is closed.
TEST_F(PagerLayoutTest, EachOptionalButtonTakes21Pixels) {
    struct Case {
        const char* What;
        bool Close, CloseOnTab, PageList, ClosedList, AClosedPage;
        Integer Left;
    } Cases[] = {
        {"none", false, false, false, false, false, 734},
        {"close", true, false, false, false, false, 713},
        {"close on the tabs", true, true, false, false, false, 734},
        {"page list", false, false, true, false, false, 713},
        {"closed list, nothing closed", false, false, false, true, false, 734},
        {"closed list with a closed page", false, false, false, true, true, 713},
        {"all three", true, false, true, true, true, 671},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // A new pager for each row keeps one row's settings and closed page out of the next.
        TAdvOfficePager* P = MakePager(3);
        TPageButtonSettings* S = P->GetButtonSettings();
        S->SetCloseButton(C.Close);
        P->SetCloseOnTab(C.CloseOnTab);
        S->SetPageListButton(C.PageList);
        S->SetClosedListButton(C.ClosedList);
        // Hiding a tab is what puts its page on the closed list.
        if (C.AClosedPage) P->GetPage(2)->SetTabVisible(false);
        ASSERT_EQ(P->GetClosedList()->GetCount() > 0, C.AClosedPage);
        // Visible scroll buttons would take their own 40 pixels and spoil the expected edge; with
        // all three buttons it is 734 - 3 * 21 = 671.
        ASSERT_FALSE(P->GetScroller()->GetVisible());
        EXPECT_EQ(P->GetButtonsRect().Left, C.Left);
        EXPECT_EQ(P->GetTabStripRect().Right, C.Left);
        FreePager(P);
    }
}

} // namespace
