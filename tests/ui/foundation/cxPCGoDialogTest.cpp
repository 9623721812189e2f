/*
 * Drives the pop-up list from which a user picks a tab, and checks its size, its contents and the
 * ways it closes. Some tests only fill the list through FillList and measure it. Others open it
 * with ShowGoDialog, which runs its own loop until the list closes, so the action that closes it
 * must be placed in OnShowed beforehand. List positions and tab indexes are different numbers once
 * tabs are hidden, disabled or sorted, and several tests check the translation between them.
 */
#include "ui/foundation/cxPCGoDialog.h"

#include "ControlTestSupport.h"

#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxPC.h"
#include "ui/foundation/cxPCPainters.h"
#include "ui/foundation/cxPCTabs.h"

#include <string>
#include <vector>

namespace {

struct TcxPCGoDialogTest : TControlTest {
    // Builds a control 200 wide with tabs 50 wide, so more than four tabs cannot all fit. The form
    // is both owner and parent, and the caller may still delete the control earlier.
    TcxTabControl* Make(int Count) {
        auto* C = new TcxTabControl(Form);
        C->SetParent(Form);
        C->SetBounds(0, 0, 200, 120);
        C->SetStyle(cxPCTabsStyle);
        C->SetTabWidth(50);
        C->SetOptions({pcoGoDialog});
        for (int I = 0; I < Count; ++I)
            C->GetTabs()->Add("Tab" + std::to_string(I));
        Pump();
        return C;
    }
    // Returns the captions in list order, which need not be the order of the tabs.
    static std::vector<std::string> Items(TcxPCGoDialog* D) {
        std::vector<std::string> R;
        for (Integer I = 0; I < D->GetListBox()->GetItems()->GetCount(); ++I)
            R.push_back(D->GetListBox()->GetItems()->Get(I));
        return R;
    }
};

TEST_F(TcxPCGoDialogTest, SizeByItemCount) {
    struct Case {
        int Tabs;
        int Rows;
        bool VScroll;
    };
    // The list grows with the tabs up to seven rows. Ten tabs still give a height of seven rows,
    // and the vertical bar appears for the rest.
    const Case Cases[] = {{3, 3, false}, {7, 7, false}, {10, 7, true}};
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(K.Tabs);
        TcxPCGoDialog* D = C->GetGoDialog();
        ASSERT_NE(D, nullptr);
        D->FillList(0);
        const int ItemH = D->GetListBox()->GetItemHeight();
        EXPECT_EQ(D->GetListBox()->GetHeight(), K.Rows * ItemH) << K.Tabs;
        // The list is 125 wide and the frame takes 2 on each side, hence the 4 added to both width
        // and height.
        EXPECT_EQ(D->GetWidth(), 125 + 4);
        EXPECT_EQ(D->GetHeight(), K.Rows * ItemH + 4);
        EXPECT_EQ(D->GetListBox()->GetItems()->GetCount(), K.Tabs);
        // The window style can only be read from an existing window, so the handle is created
        // first.
        D->GetListBox()->HandleNeeded();
        const DWORD Style = static_cast<DWORD>(GetWindowLongA(D->GetListBox()->GetHandle(), GWL_STYLE));
        EXPECT_EQ((Style & WS_VSCROLL) != 0, K.VScroll) << K.Tabs;
        delete C;
    }
}

// A caption wider than the list gives it a horizontal bar and makes the
// dialog taller by the bar's height.
TEST_F(TcxPCGoDialogTest, AWideCaptionAddsAHorizontalBar) {
    TcxTabControl* C = Make(2);
    C->GetTabs()->Add(std::string(40, 'W'));
    TcxPCGoDialog* D = C->GetGoDialog();
    D->FillList(0);
    const int ItemH = D->GetListBox()->GetItemHeight();
    // Two tabs from Make and the wide one give three rows. The bar's height is added on top, so it
    // does not cover the last row.
    EXPECT_EQ(D->GetHeight(), 3 * ItemH + GetSystemMetrics(SM_CYHSCROLL) + 4);
    D->GetListBox()->HandleNeeded();
    const DWORD Style = static_cast<DWORD>(GetWindowLongA(D->GetListBox()->GetHandle(), GWL_STYLE));
    EXPECT_NE(Style & WS_HSCROLL, 0u);
}

TEST_F(TcxPCGoDialogTest, HiddenAndDisabledTabsLeftOut) {
    TcxTabControl* C = Make(5);
    C->GetTabs()->GetTab(0)->SetVisible(false);
    C->GetTabs()->GetTab(2)->SetEnabled(false);
    C->SetTabIndex(3);
    TcxPCGoDialog* D = C->GetGoDialog();
    const Integer Main = C->GetMainTabVisibleIndex();
    D->FillList(Main);
    EXPECT_EQ(Items(D), (std::vector<std::string>{"Tab1", "Tab3", "Tab4"}));
    // Tab0 is hidden and Tab2 disabled, so the selected tab 3 is found at list position 1.
    EXPECT_EQ(D->GetListBox()->GetItemIndex(), 1) << "the selected tab is current";
    // Choosing an item selects exactly its tab (the pop-up runs its own loop).
    D->OnShowed = [&](TObject*) { D->Choose(2); };
    C->ShowGoDialog();
    Pump();
    EXPECT_FALSE(C->IsGoDialogShown());
    // Item 2 of the list is "Tab4", so the tab index becomes 4. Using the list position directly
    // would have selected the disabled tab 2.
    EXPECT_EQ(C->GetTabIndex(), 4);
}

TEST_F(TcxPCGoDialogTest, EscapeKeepsSelection) {
    TcxTabControl* C = Make(6);
    C->SetTabIndex(2);
    bool WasShown = false;
    TcxPCGoDialog* D = C->GetGoDialog();
    // Must be set before ShowGoDialog, which does not return until the list is closed. WasShown is
    // recorded here because the list is already gone when control comes back to the test.
    D->OnShowed = [&](TObject*) {
        WasShown = C->IsGoDialogShown();
        D->GetListBox()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    };
    C->ShowGoDialog();
    Pump();
    EXPECT_TRUE(WasShown);
    EXPECT_FALSE(C->IsGoDialogShown());
    EXPECT_EQ(C->GetTabIndex(), 2);
    EXPECT_EQ(C->GetNavigatorButtonState(nbGoDialog), nbsNormal);
}

// The real key and mouse paths choose; the dialog keeps its size, frame
// included, however often it is shown.
TEST_F(TcxPCGoDialogTest, EnterAndALeftReleaseChooseAndTheSizeHolds) {
    TcxTabControl* C = Make(6);
    C->SetTabIndex(1);
    TcxPCGoDialog* D = C->GetGoDialog();
    const int ItemH = D->GetListBox()->GetItemHeight();
    struct Case {
        bool ByMouse;
        Integer Row;
        Integer Chosen;
    };
    // The rows build on each other, since each starts from the tab chosen before it. From tab 1,
    // Down and Enter choose 2; a click on row 4 chooses 4; Down and Enter move on to 5; a click on
    // row 0 chooses 0. Row has no effect on the keyboard rows.
    const Case Cases[] = {{false, 0, 2}, {true, 4, 4}, {false, 0, 5}, {true, 0, 0}};
    for (const Case& K : Cases) {
        std::vector<TPoint> Sizes;
        D->OnShowed = [&](TObject*) {
            // Sizes is new for each row, so the comparison below also proves that OnShowed ran
            // exactly once per opening.
            Sizes.push_back(TPoint{D->GetWidth(), D->GetHeight()});
            TcxPCGoDialogListBox* L = D->GetListBox();
            if (K.ByMouse) {
                const TRect Item = L->ItemRect(K.Row);
                Press(L, 5, Item.Top + 2);
                Release(L, 5, Item.Top + 2);
            } else {
                TestKey(VK_DOWN, true);
                TestKey(VK_DOWN, false);
                TestKey(VK_RETURN, true);
                TestKey(VK_RETURN, false);
            }
        };
        C->ShowGoDialog();
        Pump();
        EXPECT_FALSE(C->IsGoDialogShown());
        EXPECT_EQ(C->GetTabIndex(), K.Chosen) << "mouse " << K.ByMouse << " row " << K.Row;
        EXPECT_EQ(Sizes, (std::vector<TPoint>{TPoint{125 + 4, 6 * ItemH + 4}}));
        EXPECT_EQ(D->GetListBox()->GetBoundsRect(), (TRect{2, 2, 2 + 125, 2 + 6 * ItemH}));
    }
}

TEST_F(TcxPCGoDialogTest, SortedCaptions) {
    TcxTabControl* C = Make(0);
    for (const char* S : {"pear", "apple", "fig"})
        C->GetTabs()->Add(S);
    C->SetOptions({pcoGoDialog, pcoSort});
    TcxPCGoDialog* D = C->GetGoDialog();
    D->FillList(-1);
    // The tabs were added as pear 0, apple 1 and fig 2. Sorting affects only the list, so choosing
    // item 0, "apple", must select tab 1.
    EXPECT_EQ(Items(D), (std::vector<std::string>{"apple", "fig", "pear"}));
    D->OnShowed = [&](TObject*) { D->Choose(0); };
    C->ShowGoDialog();
    Pump();
    EXPECT_EQ(C->GetTabIndex(), 1);
}

// The press that closed the list (it landed on the list button) is
// swallowed; the next press on the button opens the list again.
TEST_F(TcxPCGoDialogTest, ThePressThatClosedTheListDoesNotReopenIt) {
    TcxTabControl* C = Make(8);
    // Eight tabs of 50 need 400 in a control 200 wide. The press below needs this button on
    // screen, so the test stops here if it is absent.
    ASSERT_TRUE(C->GetNavigatorButtons().Contains(nbGoDialog));
    TcxPCGoDialog* D = C->GetGoDialog();
    int Shown = 0;
    D->OnShowed = [&](TObject*) {
        ++Shown;
        D->GetListBox()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    };
    const TRect B = C->GetPainter()->GetListButtonBounds();
    struct Case {
        bool JustClosed;
        int ShownAfter;
    };
    for (const Case K : {Case{true, 0}, Case{false, 1}}) {
        Shown = 0;
        // Sets the flag by hand to reproduce the moment after a press has closed the list. The
        // first press uses up the flag and opens nothing; the second case starts with it clear and
        // opens the list once.
        D->SetJustClosed(K.JustClosed);
        Press(C, B.Left + 3, B.Top + 3);
        Release(C, B.Left + 3, B.Top + 3);
        Pump();
        EXPECT_EQ(Shown, K.ShownAfter) << K.JustClosed;
        EXPECT_FALSE(D->GetJustClosed());
        EXPECT_EQ(C->GetNavigatorButtonState(nbGoDialog), nbsNormal);
    }
}

} // namespace

#include "ui/foundation/cxLookAndFeel.h"

namespace {

// The list's look-and-feel follows the tab control's.
TEST_F(TcxPCGoDialogTest, TheListFollowsTheControlsLookAndFeel) {
    TcxTabControl* C = Make(3);
    // From the second kind on, the dialog has already been requested once, so its list has to
    // follow later changes and not just take over the kind at creation.
    for (TcxLookAndFeelKind Kind : {lfFlat, lfUltraFlat, lfStandard}) {
        C->GetLookAndFeel()->SetKind(Kind);
        EXPECT_EQ(C->GetGoDialog()->GetListBox()->GetLookAndFeel()->GetKind(), Kind);
    }
}

} // namespace
