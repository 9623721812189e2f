/*
 * Tests a page control whose sheets each carry a tab: page order, the active page, layout,
 * painting style, and removal of pages. The fixture builds four sheets and has the show, hide,
 * changing and change handlers write into one Log, so that the order of events can be compared as
 * a list. Changes made by the user go through OnChanging and OnChange, while setting the active
 * page from code gives just show and hide. Page indexes count every sheet but tab indexes count
 * those whose tab is visible, so the two differ once a tab is hidden. Sheets keeps plain pointers
 * in the order of creation, and a test that deletes a sheet must drop its pointer too.
 */
#include "VclTestSupport.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/win/Windows.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"

#include <functional>
#include <string>
#include <vector>

namespace {
struct TPageFixture : TVclFormTest {
    TPageControl* Pages = nullptr;
    std::vector<TTabSheet*> Sheets;
    std::vector<std::string> Log;
    void SetUp() override {
        TVclFormTest::SetUp();
        Pages = new TPageControl(Form);
        Pages->SetBounds(10, 10, 300, 200);
        Pages->SetParent(Form);
        for (const char* Caption : {"One", "Two", "Three", "Four"}) {
            auto* S = new TTabSheet(Form);
            S->SetCaption(Caption);
            S->SetPageControl(Pages);
            std::string Name = Caption;
            // The handlers are attached after the sheet has joined the control, so nothing that
            // joining sets off reaches the Log. Name is captured by value because it ends with
            // each turn of the loop.
            S->OnShow = [this, Name](TObject*) { Log.push_back("show " + Name); };
            S->OnHide = [this, Name](TObject*) { Log.push_back("hide " + Name); };
            Sheets.push_back(S);
        }
        Pages->OnChanging = [this](TObject*, bool& Allow) {
            // Both handlers use the active page without a null test, so they rely on a change that
            // starts and ends on a page.
            Log.push_back("changing from " + Pages->GetActivePage()->GetCaption());
            Allow = AllowChange;
        };
        Pages->OnChange = [this](TObject*) {
            Log.push_back("change to " + Pages->GetActivePage()->GetCaption());
        };
    }
    bool AllowChange = true;
    void ClickTab(Integer Index) {
        TRect R = Pages->TabRect(Index);
        TPoint P = Pages->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        TestClick(P.x, P.y);
        FClock->Advance(1000);
        Pump();
    }
    // Gives one character for each sheet in the order of Sheets, not in page order: "..v." means
    // that just the third sheet created is visible.
    std::string Visible() {
        std::string S;
        for (auto* Sheet : Sheets)
            S += Sheet->GetVisible() ? 'v' : '.';
        return S;
    }
};
} // namespace

TEST_F(TPageFixture, PagesKeepTheirOrderAndIndex) {
    ASSERT_EQ(Pages->GetPageCount(), 4);
    for (Integer I = 0; I < 4; ++I) {
        EXPECT_EQ(Pages->GetPage(I), Sheets[static_cast<std::size_t>(I)]);
        EXPECT_EQ(Sheets[static_cast<std::size_t>(I)]->GetPageIndex(), I);
    }
    // The first page inserted became the active one; the others are hidden.
    EXPECT_EQ(Pages->GetActivePage(), Sheets[0]);
    EXPECT_EQ(Visible(), "v...");
    // Moving a page moves its tab.
    Sheets[3]->SetPageIndex(1);
    // Moving Four from 3 to 1 gives One, Four, Two, Three, so Two is now at index 2.
    EXPECT_EQ(Pages->GetPage(1), Sheets[3]);
    EXPECT_EQ(Pages->GetPage(2), Sheets[1]);
    EXPECT_EQ(Sheets[3]->GetTabIndex(), 1);
    try {
        Sheets[0]->SetPageIndex(4);
        ADD_FAILURE() << "no exception";
    } catch (const EListError& E) {
        // The index must name an existing place: with four pages, 4 is already one too many. The
        // message is compared whole, including its two spaces.
        EXPECT_EQ(E.GetMessage(), "4 is an invalid PageIndex value.  PageIndex must be between 0 and 3");
    }
    EXPECT_THROW(Pages->GetPage(4), EListError);
    // Puts the pages back in the order of Sheets, so that page indexes and Sheets indexes agree
    // again below.
    Sheets[3]->SetPageIndex(3);
    // Setting the active page from code: no OnChanging, no OnChange.
    Form->Show();
    Pump();
    // Showing the form may have written entries of its own, so the Log starts afresh.
    Log.clear();
    Pages->SetActivePageIndex(2);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);
    EXPECT_EQ(Visible(), "..v.");
    // The new page is shown before the old one is hidden.
    EXPECT_EQ(Log, (std::vector<std::string>{"show Three", "hide One"}));
    // An index out of range leaves no page active and hides them all, without an exception, unlike
    // GetPage and SetPageIndex.
    Pages->SetActivePageIndex(9);
    EXPECT_EQ(Pages->GetActivePage(), nullptr);
    EXPECT_EQ(Pages->GetActivePageIndex(), -1);
    EXPECT_EQ(Visible(), "....");
    // A page of another control is ignored.
    auto* Other = new TPageControl(Form);
    auto* Foreign = new TTabSheet(Form);
    Foreign->SetPageControl(Other);
    Pages->SetActivePage(Foreign);
    EXPECT_EQ(Pages->GetActivePage(), nullptr);
}

TEST_F(TPageFixture, PaintingLeavesThePagesAlone) {
    Form->Show();
    Pump();
    ASSERT_TRUE(Pages->HandleAllocated());
    // With WS_CLIPCHILDREN, Windows leaves the area of the child windows out when the parent
    // paints, so the control does not draw over its pages.
    EXPECT_NE(GetWindowLongPtr(Pages->GetHandle(), GWL_STYLE) & WS_CLIPCHILDREN, 0);
}

TEST_F(TPageFixture, UserChangesAskFirstAndTellAfter) {
    Form->Show();
    Pump();
    // The steps run on one control and depend on their order: the page a step ends on, Active, is
    // where the next one starts.
    struct TStep {
        const char* What;
        bool Allow;
        std::function<void()> Do;
        std::vector<std::string> Log;
        Integer Active;
    };
    std::vector<TStep> Steps = {
        {"a click on a tab",
         true,
         [&] { ClickTab(2); },
         {"changing from One", "show Three", "hide One", "change to Three"},
         2},
        {"a click on the active tab does nothing", true, [&] { ClickTab(2); }, {}, 2},
        {"a refused change", false, [&] { ClickTab(0); }, {"changing from Three"}, 2},
        {"Ctrl+Tab turns to the next page",
         true,
         [&] {
             // Ctrl has to be down while Tab is pressed and is released afterwards, so that it
             // does not affect later steps.
             TestKey(VK_CONTROL, true);
             TestKeyPress(VK_TAB);
             TestKey(VK_CONTROL, false);
             Pump();
         },
         {"changing from Three", "show Four", "hide Three", "change to Four"},
         3},
        {"Ctrl+Shift+Tab back, and wraps round",
         true,
         [&] {
             Pages->SetActivePageIndex(0);
             // Setting the active page from code has just logged a show and a hide, which are not
             // part of what the keys do. Going back from One, the first page, then wraps to Four.
             Log.clear();
             TestKey(VK_CONTROL, true);
             TestKey(VK_SHIFT, true);
             TestKeyPress(VK_TAB);
             TestKey(VK_SHIFT, false);
             TestKey(VK_CONTROL, false);
             Pump();
         },
         {"changing from One", "show Four", "hide One", "change to Four"},
         3},
        {"the left arrow on the focused control",
         true,
         [&] {
             // The key reaches the control because it has the focus, which is checked again after
             // the loop.
             TestKeyPress(VK_LEFT);
             Pump();
         },
         {"changing from Four", "show Three", "hide Four", "change to Three"},
         2},
        {"SelectNextPage skips hidden tabs",
         true,
         [&] {
             // Three is active and Four has lost its tab, so the next page wraps round to One.
             // Although called from code, SelectNextPage asks and tells as a user's change does.
             Sheets[3]->SetTabVisible(false);
             Pages->SelectNextPage(true);
         },
         {"changing from Three", "show One", "hide Three", "change to One"},
         0},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.What);
        Log.clear();
        AllowChange = S.Allow;
        S.Do();
        EXPECT_EQ(Log, S.Log);
        EXPECT_EQ(Pages->GetActivePageIndex(), S.Active);
    }
    EXPECT_TRUE(Pages->Focused());
}

TEST_F(TPageFixture, TabsAreLaidOutAndHitTested) {
    Form->Show();
    Pump();
    ASSERT_EQ(Pages->GetTabCount(), 4);
    TRect T0 = Pages->TabRect(0), T1 = Pages->TabRect(1);
    EXPECT_EQ(T0.Left, 2);
    EXPECT_EQ(T0.Top, 2);
    // Tabs touch without a gap, so the pixel at T0.Right already belongs to the second tab, as the
    // hit test cases below check.
    EXPECT_EQ(T1.Left, T0.Right);
    EXPECT_EQ(T1.Top, T0.Top);
    EXPECT_GT(T0.Width(), 12);
    // An index past the last tab gives an empty rectangle rather than an exception.
    EXPECT_EQ(Pages->TabRect(4), (TRect{0, 0, 0, 0}));
    struct TCase {
        int X, Y;
        Integer Tab;
    };
    // Left and top edges belong to a tab, right and bottom ones do not. The cases go one pixel
    // past the first tab on its left, top and bottom, and just past the last tab on its right.
    std::vector<TCase> Cases = {
        {T0.Left, T0.Top, 0},
        {T0.Right - 1, T0.Bottom - 1, 0},
        {T1.Left, T0.Top, 1},
        {T0.Left - 1, T0.Top, -1},
        {T0.Left, T0.Top - 1, -1},
        {T0.Left, T0.Bottom, -1},
        {Pages->TabRect(3).Right, T0.Top, -1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.X) + "," + std::to_string(C.Y));
        EXPECT_EQ(Pages->IndexOfTabAt(C.X, C.Y), C.Tab);
    }
    // The pages fill the frame below the tabs.
    TRect D = Pages->GetDisplayRect();
    // The control is 300 by 200. A frame of 4 pixels gives 4 on the left, 296 on the right and 196
    // at the bottom, and the top lies 4 below the tab row.
    EXPECT_EQ(D, (TRect{4, T0.Bottom + 4, 296, 196}));
    EXPECT_EQ(Sheets[0]->GetBoundsRect(), D);
    // The selected tab stands 2 pixels higher than the others: the white of
    // its raised frame begins 2 rows above theirs.
    HWND H = Pages->GetHandle();
    // Scans one column from the top down to the bottom of the tab row and gives the first row in
    // the highlight colour, or -1 when there is none.
    auto FirstWhite = [&](int X) {
        for (int Y = 0; Y < T0.Bottom; ++Y)
            if (TestWindowPixel(H, X, Y) == GetSysColor(COLOR_BTNHIGHLIGHT)) return Y;
        return -1;
    };
    // The first page is active, so the middle of the first tab gives the selected height and the
    // second tab the normal one.
    int Selected = FirstWhite((T0.Left + T0.Right) / 2), Other = FirstWhite((T1.Left + T1.Right) / 2);
    EXPECT_GE(Selected, 0);
    EXPECT_LE(Selected, 1);
    EXPECT_EQ(Other, Selected + 2);
    // A hidden tab leaves the row; the tabs after it move left.
    Sheets[1]->SetTabVisible(false);
    EXPECT_EQ(Pages->GetTabCount(), 3);
    EXPECT_EQ(Sheets[1]->GetTabIndex(), -1);
    EXPECT_EQ(Sheets[2]->GetTabIndex(), 1);
    EXPECT_EQ(Pages->TabRect(1).Left, T0.Right);
    // The point lies where the tab of Two was. Three has moved into that place and has tab index
    // 1.
    EXPECT_EQ(Pages->IndexOfTabAt(T1.Left + 1, T1.Top + 1), 1);
    ClickTab(1);
    // The click on tab 1 opens the page with index 2: tab indexes have to be translated into page
    // indexes.
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);
}

TEST_F(TPageFixture, TabsHiddenEntirelyLeaveThePagesToTheProgram) {
    for (auto* S : Sheets)
        S->SetTabVisible(false);
    Form->Show();
    Pump();
    EXPECT_EQ(Pages->GetTabCount(), 0);
    // No tab row: the frame takes the whole control.
    EXPECT_EQ(Pages->GetDisplayRect(), (TRect{4, 4, 296, 196}));
    EXPECT_EQ(Sheets[0]->GetBoundsRect(), (TRect{4, 4, 296, 196}));
    // This point would lie at the height of the tab row, which otherwise starts at 2.
    EXPECT_EQ(Pages->IndexOfTabAt(10, 5), -1);
    // The active page stays, without a tab.
    EXPECT_EQ(Pages->GetActivePage(), Sheets[0]);
    EXPECT_EQ(Pages->GetTabIndex(), -1);
    Pages->SetActivePage(Sheets[2]);
    EXPECT_EQ(Visible(), "..v.");
    // A sheet made active while no tab is visible still gets the full area.
    EXPECT_EQ(Sheets[2]->GetBoundsRect(), (TRect{4, 4, 296, 196}));
    // Ctrl+Tab finds no tab to go to.
    Log.clear();
    Pages->SelectNextPage(true);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[2]);
    EXPECT_TRUE(Log.empty());
    // A tab shown again comes back into the row.
    Sheets[2]->SetTabVisible(true);
    // Three is the sole sheet with a tab, so its tab index is 0 while its page index is 2.
    EXPECT_EQ(Pages->GetTabIndex(), 0);
    EXPECT_GT(Pages->GetDisplayRect().Top, 4);
}

TEST_F(TPageFixture, RemovingPagesMovesTheSelectionOnlyFromTheActiveOne) {
    Form->Show();
    Pump();
    Pages->SetActivePageIndex(1);
    // A page that is not active goes: the active one stays.
    delete Sheets[3];
    // Deleting a sheet takes it out of the control but not out of this vector, so the pointer has
    // to be dropped before Sheets is used again.
    Sheets.pop_back();
    EXPECT_EQ(Pages->GetPageCount(), 3);
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    // The active page goes: the next one takes over.
    delete Sheets[1];
    Sheets.erase(Sheets.begin() + 1);
    // One and Three are left after the erase, so Sheets[1] is now Three, the page that followed
    // the deleted one.
    EXPECT_EQ(Pages->GetActivePage(), Sheets[1]);
    EXPECT_EQ(Sheets[1]->GetCaption(), "Three");
    EXPECT_TRUE(Sheets[1]->GetVisible());
    // A sheet moved to another control leaves this one.
    auto* Other = new TPageControl(Form);
    Other->SetParent(Form);
    Sheets[0]->SetPageControl(Other);
    EXPECT_EQ(Pages->GetPageCount(), 1);
    // The first sheet to join a control becomes its active page, also when it comes from another
    // control.
    EXPECT_EQ(Other->GetActivePage(), Sheets[0]);
    EXPECT_EQ(Sheets[0]->GetParent(), Other);
    // Controls on a page go with it: an edit on the active page has the focus
    // until the page changes.
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Sheets[1]);
    Edit->SetFocus();
    Pump();
    EXPECT_TRUE(Edit->Focused());
    auto* Fresh = new TTabSheet(Form);
    Fresh->SetPageControl(Pages);
    Pages->SetActivePage(Fresh);
    Pump();
    // Activating the new sheet hides the one that holds the edit, and a control on a hidden page
    // cannot keep the focus.
    EXPECT_FALSE(Edit->Focused());
    EXPECT_FALSE(Sheets[1]->GetVisible());
}
