/*
 * Checks the pager's close, scroll and list buttons together with their settings, menus and
 * events. A test builds a pager through the fixture, switches a button on in the button settings
 * and only then asks the pager for it. Clicks are made by calling the pager's click handlers
 * directly with the button or menu item as sender. The outcome is read from the active page, the
 * closed list, the menu items and the values that the event handlers record.
 */
#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "controls/GDIPicture.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/SysColors.h"
#include "platform/win/WindowDefs.h"

using namespace AdvOfficePagerTypes;

namespace {

class PagerButtonsTest : public PagerFixture {};

TEST_F(PagerButtonsTest, SettingsDefaults) {
    TPageButtonSettings S;
    EXPECT_EQ(S.GetCloseButtonHint(), "Close");
    EXPECT_EQ(S.GetPageListButtonHint(), "Page List");
    EXPECT_EQ(S.GetClosedListButtonHint(), "Closed Pages");
    EXPECT_EQ(S.GetScrollButtonPrevHint(), "Previous");
    EXPECT_EQ(S.GetScrollButtonNextHint(), "Next");
    EXPECT_EQ(S.GetScrollButtonFirstHint(), "First");
    EXPECT_EQ(S.GetScrollButtonLastHint(), "Last");
    struct TCase {
        TGDIPPicture* Picture;
        Integer W, H;
    };
    // Sizes are width by height: the pictures for first and last are 16 by 9 when they lie along a
    // row and 9 by 16 when they stand upright.
    const TCase Cases[] = {{S.GetCloseButtonPicture(), 9, 9},
                           {S.GetScrollButtonNextPicture(), 9, 9},
                           {S.GetScrollButtonFirstPicture(), 16, 9},
                           {S.GetScrollButtonDownLastPicture(), 9, 16},
                           {S.GetScrollButtonUpFirstPicture(), 9, 16}};
    for (const TCase& C : Cases) {
        EXPECT_EQ(C.Picture->GetWidth(), C.W);
        EXPECT_EQ(C.Picture->GetHeight(), C.H);
    }
    EXPECT_FALSE(S.GetNextPictureChanged()) << "loading the defaults sets no flag";
    TGDIPPicture Other;
    // The close picture serves as a handy loaded image. Setting it as the next picture must raise
    // the flag of that one picture and leave the flag of its neighbour down.
    Other.Assign(S.GetCloseButtonPicture());
    S.SetScrollButtonNextPicture(&Other);
    EXPECT_TRUE(S.GetNextPictureChanged());
    EXPECT_FALSE(S.GetPrevPictureChanged());
}

// The button pictures are the module's bitmap resources, byte for byte.
TEST_F(PagerButtonsTest, ButtonPicturesAreTheResourcesBytes) {
    TPageButtonSettings S;
    struct TCase {
        TGDIPPicture* Picture;
        const char* Resource;
    };
    const TCase Cases[] = {
        {S.GetCloseButtonPicture(), "PGRAOCLOSE"},       {S.GetPageListButtonPicture(), "PGRAOLIST"},
        {S.GetScrollButtonPrevPicture(), "PGRAOPREV"},   {S.GetScrollButtonNextPicture(), "PGRAONEXT"},
        {S.GetScrollButtonFirstPicture(), "PGRAOFIRST"}, {S.GetScrollButtonLastPicture(), "PGRAOLAST"},
        {S.GetClosedListButtonPicture(), "PGRAOLIST"}};
    for (const TCase& C : Cases) {
        TResourceStream Resource(HInstance, C.Resource, RT_RCDATA);
        TMemoryStream Held;
        C.Picture->SaveToStream(&Held);
        // Two empty streams would compare as equal, so the resource must first be shown to hold
        // data.
        ASSERT_GT(Resource.GetSize(), 0) << C.Resource;
        // The strings are built with an explicit length, so zero bytes inside the picture data do
        // not cut the comparison short.
        EXPECT_EQ(
            std::string(static_cast<const char*>(Held.GetMemory()), static_cast<std::size_t>(Held.GetSize())),
            std::string(static_cast<const char*>(Resource.GetMemory()),
                        static_cast<std::size_t>(Resource.GetSize())))
            << C.Resource;
    }
}

TEST_F(PagerButtonsTest, APerTabCloseButtonFollowsTheActiveTab) {
    TAdvOfficePager* P = MakePager(3);
    P->SetCloseOnTab(true);
    P->GetButtonSettings()->SetCloseButton(true);
    // A missing button, a hidden one and one without width all count as not shown, so the test
    // does not depend on how the pager keeps an inactive tab free of its button.
    auto Shown = [&](Integer I) {
        TAdvGlowButton* B = P->GetPage(I)->GetCloseButton();
        return B && B->GetVisible() && B->GetWidth() > 0;
    };
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    P->SetActivePage(P->GetPage(2));
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(2));
    TRect Close = P->GetPage(2)->GetCloseButton()->GetBoundsRect();
    TRect Tab = P->GetTabRect(2);
    // The sum leaves the button's right edge 4 pixels inside the tab: on a tab ending at 100 the
    // button ends at 96.
    EXPECT_EQ(Close.Right, Tab.Right - 22 + 18);
    EXPECT_EQ(Close.Top, Tab.Bottom - 23);
    // With the close button on the tabs, the pager has no common one besides.
    EXPECT_EQ(P->GetCloseButtonGlobal(), nullptr);
}

TEST_F(PagerButtonsTest, ClosingTheLastVisibleTabAndReopeningIt) {
    TAdvOfficePager* P = MakePager(2);
    P->GetButtonSettings()->SetCloseButton(true);
    ASSERT_NE(P->GetCloseButtonGlobal(), nullptr);
    std::vector<Integer> Closed;
    P->OnClosedPage = TOnClosedPage([&](TObject*, Integer I) { Closed.push_back(I); });
    // Each click closes the page that is active at that moment. The first closes page 0 and makes
    // page 1 active, the second closes page 1, which gives the recorded order 0, 1.
    P->CloseButtonClick(P->GetCloseButtonGlobal());
    EXPECT_EQ(P->GetActivePageIndex(), 1);
    P->CloseButtonClick(P->GetCloseButtonGlobal());
    EXPECT_EQ(Closed, (std::vector<Integer>{0, 1}));
    EXPECT_EQ(P->GetActivePage(), nullptr) << "no visible tab is left";
    EXPECT_EQ(P->GetClosedList()->GetCount(), 2);
    EXPECT_FALSE(P->GetPage(1)->GetVisible());
    // With no page left to close, the common button still exists but is disabled.
    EXPECT_FALSE(P->GetCloseButtonGlobal()->GetEnabled());
    // The closed-pages menu reopens it.
    P->GetButtonSettings()->SetClosedListButton(true);
    ASSERT_NE(P->GetClosedListButton(), nullptr);
    EXPECT_TRUE(P->GetClosedListButton()->GetVisible());
    auto* Menu = new TPopupMenu(Form);
    P->SetClosedListMenu(Menu);
    P->OnClosedListClick = TClosedListClick([](TObject*, Integer, Integer) {});
    P->ClosedListButtonClick(P->GetClosedListButton());
    // Entries follow the order of closing, so item 1 stands for the page closed second, page 1.
    ASSERT_EQ(Menu->GetItems()->GetCount(), 2);
    EXPECT_EQ(Menu->GetItems()->GetItem(1)->GetCaption(), "Tab 1");
    // The handler finds the page through the item passed as sender. Reopening takes page 1 off the
    // closed list, where page 0 stays as the single entry.
    P->ClosedListItemClick(Menu->GetItems()->GetItem(1));
    EXPECT_TRUE(P->GetPage(1)->GetTabVisible());
    EXPECT_EQ(P->GetActivePageIndex(), 1) << "the only visible tab becomes active";
    EXPECT_EQ(P->GetClosedList()->GetCount(), 1);
}

TEST_F(PagerButtonsTest, AVetoedCloseChangesNothing) {
    TAdvOfficePager* P = MakePager(2);
    P->GetButtonSettings()->SetCloseButton(true);
    // Allow is passed by reference: the handler's false comes back to the pager, which then must
    // neither hide the page, nor list it as closed, nor move on to another one.
    P->OnClosePage = TOnClosePage([](TObject*, Integer, bool& Allow) { Allow = false; });
    P->CloseButtonClick(P->GetCloseButtonGlobal());
    EXPECT_EQ(P->GetActivePageIndex(), 0);
    EXPECT_TRUE(P->GetPage(0)->GetTabVisible());
    EXPECT_EQ(P->GetClosedList()->GetCount(), 0);
}

TEST_F(PagerButtonsTest, FreeOnCloseFreesThePage) {
    TAdvOfficePager* P = MakePager(3);
    P->GetButtonSettings()->SetCloseButton(true);
    P->SetFreeOnClose(true);
    P->CloseButtonClick(P->GetCloseButtonGlobal());
    EXPECT_EQ(P->GetPageCount(), 2);
    ASSERT_NE(P->GetActivePage(), nullptr);
    // The name identifies the page here because indexes shift: once the first page is freed, Page1
    // has moved from index 1 to 0.
    EXPECT_EQ(P->GetActivePage()->GetName(), "Page1");
}

TEST_F(PagerButtonsTest, ScrollButtonsAlwaysShowDisabledWhenEverythingFits) {
    TAdvOfficePager* P = MakePager(3);
    P->GetButtonSettings()->SetScrollButtonsAlways(true);
    EXPECT_TRUE(P->GetScroller()->GetVisible());
    ASSERT_NE(P->GetPrevButton(), nullptr);
    ASSERT_NE(P->GetNextButton(), nullptr);
    EXPECT_FALSE(P->GetPrevButton()->GetEnabled());
    EXPECT_FALSE(P->GetNextButton()->GetEnabled());
    // A scroll button that is switched off still exists as an object; its zero width is what keeps
    // it out of sight.
    EXPECT_EQ(P->GetFirstButton()->GetWidth(), 0) << "First is off";
    EXPECT_EQ(P->GetPrevButton()->GetBoundsRect(), P->GetPrevButtonRect());
    // Next starts 2 pixels after Prev: if Prev ends at 50, Next begins at 52.
    EXPECT_EQ(P->GetNextButtonRect().Left, P->GetPrevButtonRect().Right + 2);
}

TEST_F(PagerButtonsTest, ThePageListMenuListsVisibleTabs) {
    TAdvOfficePager* P = MakePager(4);
    P->GetPage(2)->SetTabVisible(false);
    P->SetActivePage(P->GetPage(1));
    P->GetButtonSettings()->SetPageListButton(true);
    ASSERT_NE(P->GetPageListButton(), nullptr);
    auto* Menu = new TPopupMenu(Form);
    P->SetPageListMenu(Menu);
    // No button can yield this start value by chance in the comparison below, so an event that
    // never fires shows up as a failure.
    TPoint At{-1, -1};
    P->OnPageListClick = TOnPageListClick([&](TObject*, Integer X, Integer Y) { At = {X, Y}; });
    P->PageListButtonClick(P->GetPageListButton());
    ASSERT_EQ(Menu->GetItems()->GetCount(), 3);
    EXPECT_TRUE(Menu->GetItems()->GetItem(1)->GetChecked());
    EXPECT_FALSE(Menu->GetItems()->GetItem(0)->GetChecked());
    // The tag holds the page index, not the menu position. With page 2 hidden the items stand for
    // pages 0, 1 and 3, so item 2 carries tag 3, and clicking it must activate page 3.
    EXPECT_EQ(Menu->GetItems()->GetItem(2)->GetTag(), 3);
    // The event gets screen coordinates, here those of the button's bottom left corner.
    EXPECT_EQ(At,
              P->ClientToScreen(TPoint{P->GetPageListButtonRect().Left, P->GetPageListButtonRect().Bottom}));
    P->PageListItemClick(Menu->GetItems()->GetItem(2));
    EXPECT_EQ(P->GetActivePageIndex(), 3);
}

TEST_F(PagerButtonsTest, ScrollClicksFireTheirEvents) {
    std::vector<std::string> Captions;
    // Twenty long captions need more room than the pager has, so there is something to scroll.
    for (Integer I = 0; I < 20; ++I)
        Captions.push_back("Long caption number " + std::to_string(I));
    TAdvOfficePager* P = MakePager(20, Captions);
    std::vector<std::string> Events;
    // The position is read inside the handler: "next 1" after the first click proves that the
    // scroller has moved before the event fires. The suffix records that the sender is the button
    // itself.
    P->OnNextClick = TNotifyEvent([&](TObject* S) {
        Events.push_back("next " + std::to_string(P->GetScroller()->GetPosition()) +
                         (S == P->GetNextButton() ? " button" : ""));
    });
    P->OnPrevClick = TNotifyEvent([&](TObject*) { Events.push_back("prev"); });
    P->NextButtonClick(P->GetNextButton());
    P->NextButtonClick(P->GetNextButton());
    P->PrevButtonClick(P->GetPrevButton());
    EXPECT_EQ(Events, (std::vector<std::string>{"next 1 button", "next 2 button", "prev"}));
    // Two steps forward and one back leave the scroller off its start, so Prev stays usable.
    EXPECT_TRUE(P->GetPrevButton()->GetEnabled());
}

} // namespace

namespace {

TEST_F(PagerButtonsTest, AMenuBelowBottomTabsOpensAboveWhenTheScreenEnds) {
    TAdvOfficePager* P = MakePager(3);
    P->SetTabPosition(tpBottom);
    P->GetButtonSettings()->SetPageListButton(true);
    auto* Menu = new TPopupMenu(Form);
    P->SetPageListMenu(Menu);
    TPoint At{};
    P->OnPageListClick = TOnPageListClick([&](TObject*, Integer X, Integer Y) { At = {X, Y}; });
    // The rectangle is in client coordinates, so it stays valid while the form moves; only its
    // screen position has to be worked out again in each pass.
    const TRect B = P->GetPageListButtonRect();
    struct TCase {
        Integer FormTop;
        bool Above;
    };
    // The first form stands at the top of the screen with room for the menu below the button. The
    // second starts 240 pixels above the screen's bottom, too low for the menu to open downwards.
    for (const TCase& C : {TCase{0, false}, TCase{GetSystemMetrics(SM_CYSCREEN) - 240, true}}) {
        Form->SetTop(C.FormTop);
        P->PageListButtonClick(P->GetPageListButton());
        const TPoint Below = P->ClientToScreen(TPoint{B.Left, B.Bottom});
        // The menu moves up by one menu line for each of the three pages plus 22 pixels: with
        // lines of 20 that is 60 + 22 = 82 above the button's bottom edge.
        if (C.Above)
            EXPECT_EQ(At.Y, Below.Y - (GetSystemMetrics(SM_CYMENU) * 3 + 18 + 4)) << C.FormTop;
        else
            EXPECT_EQ(At, Below) << C.FormTop;
    }
}

} // namespace
