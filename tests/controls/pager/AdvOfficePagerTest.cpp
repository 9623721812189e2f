/*
 * Tests how the pager manages its pages: placing them, switching with its events, removing, moving
 * and skipping pages, and saving a whole form to a stream and loading it again. The fixture builds
 * pagers whose page 0 is active, and its log turns events into text lines, so that both their
 * content and their order can be compared. The log is bound after the pager is built, which keeps
 * construction out of the expected lines. Several tests also try indexes or pages that do not
 * belong to the pager and expect nothing to change.
 */
#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"

namespace {

using Lines = std::vector<std::string>;

class AdvOfficePagerTest : public PagerFixture {};

TEST_F(AdvOfficePagerTest, TheMainWindowsPagerPlacesItsPages) {
    TAdvOfficePager* P = MakeMainPager();
    EXPECT_EQ(P->GetVersion(), "2.1.1.0");
    EXPECT_EQ(P->GetPageRect(), (TRect{1, 48, 740, 195}));
    // Hidden pages are given the same rectangle as the active one, so nothing has to be resized
    // when a page is shown.
    for (Integer I = 0; I < P->GetPageCount(); ++I)
        EXPECT_EQ(P->GetPage(I)->GetBoundsRect(), (TRect{1, 48, 740, 195})) << I;
    EXPECT_EQ(P->GetActivePageIndex(), 0);
    EXPECT_TRUE(P->GetPage(0)->GetVisible());
    EXPECT_FALSE(P->GetPage(1)->GetVisible());
}

TEST_F(AdvOfficePagerTest, AssigningTheActivePageAgain) {
    struct TCase {
        Integer Pages;
        Lines Expected;
    };
    // Assigning the active page again does nothing when there are several pages. With a single
    // page the full sequence runs, hiding and showing that same page.
    const TCase Cases[] = {
        {1, {"changing 0>0", "hide Page0", "show Page0", "change"}},
        {3, {}},
    };
    for (const TCase& C : Cases) {
        TAdvOfficePager* P = MakePager(C.Pages);
        // The log outlives each case, so lines left by the previous pager are removed before the
        // next one is bound.
        Log.Lines.clear();
        Log.Bind(P);
        P->SetActivePage(P->GetPage(0));
        EXPECT_EQ(Log.Lines, C.Expected) << C.Pages;
        EXPECT_EQ(P->GetActivePageIndex(), 0);
        FreePager(P);
    }
}

TEST_F(AdvOfficePagerTest, SwitchingFiresItsEventsInOrder) {
    TAdvOfficePager* P = MakePager(4);
    Log.Bind(P);
    P->SetActivePage(P->GetPage(2));
    // The old page is hidden before the new one is shown, and "change" comes last, when the switch
    // is complete.
    EXPECT_EQ(Log.Lines, (Lines{"changing 0>2", "hide Page0", "show Page2", "change"}));
    EXPECT_FALSE(P->GetPage(0)->GetVisible());
    EXPECT_TRUE(P->GetPage(2)->GetVisible());
}

TEST_F(AdvOfficePagerTest, AVetoChangesNothing) {
    TAdvOfficePager* P = MakePager(3);
    Log.Bind(P);
    Log.Allow = false;
    P->SetActivePage(P->GetPage(1));
    // After a refusal only the question itself is logged; no hide, show or change may follow it.
    EXPECT_EQ(Log.Lines, (Lines{"changing 0>1"}));
    EXPECT_EQ(P->GetActivePageIndex(), 0);
    EXPECT_TRUE(P->GetPage(0)->GetVisible());
    EXPECT_FALSE(P->GetPage(1)->GetVisible());
}

TEST_F(AdvOfficePagerTest, PagesOfAnotherPagerAreIgnored) {
    TAdvOfficePager* P = MakePager(2);
    auto* Stranger = new TAdvOfficePage(Form);
    // The page exists but was never attached to this pager. The two calls below use 7 and -1, both
    // outside the valid range of 0 to 1.
    P->SetActivePage(Stranger);
    P->SelectPageByIndex(7);
    P->SwitchToPageIndex(-1);
    EXPECT_EQ(P->GetActivePageIndex(), 0);
}

TEST_F(AdvOfficePagerTest, RemovingPages) {
    struct TCase {
        const char* Name;
        Integer Active, Removed;
        std::vector<bool> Enabled;
        std::string ActiveAfter;
    };
    // When the active page goes, its index is kept: removing page 1 of four lets Page2 slide into
    // index 1 and become active, even if its tab is disabled. Removing the last page, index 3,
    // leaves no page at that index, so the choice wraps to Page0. Removing another page leaves the
    // active page as it was, whatever its new index.
    const TCase Cases[] = {
        {"the active page: the next one", 1, 1, {true, true, true, true}, "Page2"},
        {"the active last page: wraps to the first", 3, 3, {true, true, true, true}, "Page0"},
        {"the active page: the remembered index wins over the next enabled tab",
         1,
         1,
         {true, true, false, true},
         "Page2"},
        {"a page before the active one", 2, 0, {true, true, true, true}, "Page2"},
        {"a page after the active one", 1, 3, {true, true, true, true}, "Page1"},
    };
    for (const TCase& C : Cases) {
        TAdvOfficePager* P = MakePager(4);
        for (Integer I = 0; I < 4; ++I)
            P->GetPage(I)->SetTabEnabled(C.Enabled[I]);
        P->SetActivePage(P->GetPage(C.Active));
        TAdvOfficePage* Removed = P->GetPage(C.Removed);
        P->RemovePage(Removed);
        EXPECT_EQ(P->GetPageCount(), 3) << C.Name;
        EXPECT_EQ(Removed->GetAdvOfficePager(), nullptr) << C.Name;
        ASSERT_NE(P->GetActivePage(), nullptr) << C.Name;
        const std::string Name = P->GetActivePage()->GetName();
        // Compares from "Page" onwards, so a prefix in front of it does not matter.
        EXPECT_EQ(Name.substr(Name.find("Page")), C.ActiveAfter) << C.Name;
        // RemovePage only detaches the page. The object still exists, so the test frees it.
        Removed->Free();
        FreePager(P);
    }
}

TEST_F(AdvOfficePagerTest, FreeingAPageTakesItOutOfThePager) {
    TAdvOfficePager* P = MakePager(3);
    P->GetPage(1)->Free();
    EXPECT_EQ(P->GetPageCount(), 2);
    // The page behind the freed one moves down from index 2 to index 1, leaving no gap.
    EXPECT_EQ(P->GetPage(1)->GetName(), "Page2");
}

TEST_F(AdvOfficePagerTest, MovingAPageKeepsTheActiveOne) {
    TAdvOfficePager* P = MakePager(4);
    std::vector<std::string> Moves;
    P->OnTabMoved = TTabMovedEvent([&](TObject*, Integer From, Integer To) {
        Moves.push_back(std::to_string(From) + ">" + std::to_string(To));
    });
    P->SetActivePage(P->GetPage(1));
    // The order becomes Page0, Page2, Page3, Page1. The active page is tracked as a page and not
    // as an index, so the active index goes from 1 to 3.
    P->MovePage(1, 3);
    EXPECT_EQ(P->GetPage(3)->GetName(), "Page1");
    EXPECT_EQ(P->GetActivePageIndex(), 3);
    // Index 9 does not exist, so nothing moves and no event fires; the list checked next still
    // holds one entry.
    P->MovePage(0, 9);
    EXPECT_EQ(Moves, (Lines{"1>3"}));
    // Setting the index moves the page as well: Page0, Page2, Page3, Page1 becomes Page2, Page3,
    // Page0, Page1.
    P->GetPage(0)->SetPageIndex(2);
    EXPECT_EQ(P->GetPage(2)->GetName(), "Page0");
}

TEST_F(AdvOfficePagerTest, APagerInAPagerIsRefused) {
    TAdvOfficePager* P = MakePager(1);
    auto* Inner = new TAdvOfficePager(Form);
    try {
        Inner->SetParent(P);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Invalid Parent");
    }
    // The refusal must come before the parent is stored, so the inner pager is left without one.
    EXPECT_EQ(Inner->GetParent(), nullptr);
}

TEST_F(AdvOfficePagerTest, FixedTabsAreClamped) {
    TAdvOfficePager* P = MakePager(3);
    struct TCase {
        Integer Value, Stored;
    };
    // With three pages the accepted values end at 2. Anything outside the range becomes 0 and not
    // the nearest limit, so 3 and 5 give 0 as well.
    for (const TCase& C : {TCase{-2, 0}, TCase{3, 0}, TCase{5, 0}, TCase{2, 2}}) {
        P->SetFixedTabs(C.Value);
        EXPECT_EQ(P->GetFixedTabs(), C.Stored) << C.Value;
    }
}

TEST_F(AdvOfficePagerTest, SelectNextPageWrapsAndSkips) {
    TAdvOfficePager* P = MakePager(5);
    P->GetPage(1)->SetTabVisible(false);
    P->GetPage(2)->SetTabEnabled(false);
    // From page 0 the step passes hidden page 1 and disabled page 2 and lands on 3. The next two
    // steps go to 4 and then round to 0, and one step back from 0 returns to 4.
    P->SelectNextPage(true);
    EXPECT_EQ(P->GetActivePageIndex(), 3);
    P->SelectNextPage(true);
    P->SelectNextPage(true);
    EXPECT_EQ(P->GetActivePageIndex(), 0) << "wraps past the end";
    P->SelectNextPage(false);
    EXPECT_EQ(P->GetActivePageIndex(), 4);
}

TEST_F(AdvOfficePagerTest, TheActivePageFollowsThePagersVisibility) {
    TAdvOfficePager* P = MakePager(2);
    P->SetVisible(false);
    EXPECT_FALSE(P->GetPage(0)->GetVisible());
    P->SetVisible(true);
    EXPECT_TRUE(P->GetPage(0)->GetVisible());
}

} // namespace

namespace {

TEST_F(AdvOfficePagerTest, AFormStreamKeepsThePagesTheirOrderAndTheActivePage) {
    TMemoryStream Stream;
    {
        auto* Root = new TForm(nullptr);
        Root->SetName("StreamForm");
        auto* Styler = new TAdvOfficePagerOfficeStyler(Root);
        Styler->SetName("Styler");
        auto* P = new TAdvOfficePager(Root);
        P->SetName("Pager");
        P->SetParent(Root);
        P->SetBounds(4, 30, 741, 197);
        P->SetAdvOfficePagerStyler(Styler);
        P->GetTabSettings()->SetHeight(48);
        P->SetAntiAlias(aaNone);
        for (const char* Name : {"First", "Second", "Third"}) {
            auto* Page = new TAdvOfficePage(Root);
            Page->SetName(Name);
            Page->SetCaption(Name);
            Page->SetAdvOfficePager(P);
        }
        // Gives Third, First, Second. The page order now differs from the creation order, so the
        // checks after loading show that the page order itself was stored.
        P->MovePage(2, 0);
        P->SetActivePage(P->GetPage(1));
        P->SetNextPictureChanged(false);
        // The two picture flags get opposite values, so mixing them up or losing one would show
        // after loading.
        P->SetPrevPictureChanged(true);
        WriteComponentToStream(&Stream, Root);
        Root->Free();
    }
    // Writing leaves the position at the end of the stream; reading has to start from the
    // beginning.
    Stream.SetPosition(0);
    auto* Root = new TForm(nullptr);
    ReadComponentFromStream(&Stream, Root);
    auto* P = dynamic_cast<TAdvOfficePager*>(Root->FindComponent("Pager"));
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(P->IsReady()) << "loading ends with the pager ready";
    ASSERT_EQ(P->GetPageCount(), 3);
    EXPECT_EQ(P->GetPage(0)->GetName(), "Third");
    EXPECT_EQ(P->GetPage(1)->GetName(), "First");
    EXPECT_EQ(P->GetActivePageIndex(), 1);
    // The reference must lead to the styler of the newly loaded form, as the first form and its
    // styler have been freed.
    EXPECT_EQ(P->GetAdvOfficePagerStyler(), Root->FindComponent("Styler"));
    EXPECT_EQ(P->GetTabSettings()->GetHeight(), 48);
    EXPECT_EQ(P->GetAntiAlias(), aaNone);
    EXPECT_FALSE(P->GetNextPictureChanged());
    EXPECT_TRUE(P->GetPrevPictureChanged());
    // For a pager of 741 by 197 with a tab row of 48, the page runs from 1 to 740 across and from
    // 48 to 195 down.
    EXPECT_EQ(P->GetPage(2)->GetBoundsRect(), (TRect{1, 48, 740, 195}));
    Root->Free();
}

} // namespace
