/*
 * Checks the pager as a dock site: a control docked into it gets its own page, which follows the
 * control's caption and visibility and goes when the control is undocked. Docking happens through
 * ManualDock or a simulated drag, undocking through ManualDock(nullptr) or a double click on the
 * tab. Each test sets DockSite before it docks anything, and a new page lands behind the existing
 * ones, so its index equals the earlier page count.
 */
#include "controls/pager/AdvOfficePager.h"

#include "PagerTestSupport.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/win/WindowDefs.h"

namespace {

class PagerDockTest : public PagerFixture {};

TEST_F(PagerDockTest, ADockedControlGetsAPageOfItsOwn) {
    TAdvOfficePager* P = MakePager(2);
    P->SetDockSite(true);
    auto* Tool = new TForm(Form);
    Tool->SetCaption("Tools");
    Tool->SetBounds(500, 300, 120, 80);
    Tool->Show();
    ASSERT_TRUE(Tool->ManualDock(P));
    ASSERT_EQ(P->GetPageCount(), 3);
    TAdvOfficePage* Page = P->GetPage(2);
    EXPECT_EQ(Tool->GetParent(), Page);
    EXPECT_EQ(Tool->GetHostDockSite(), P);
    EXPECT_EQ(Tool->GetAlign(), alClient);
    EXPECT_EQ(Page->GetCaption(), "Tools");
    EXPECT_EQ(P->GetActivePage(), Page) << "a visible control's page becomes active";

    Tool->SetCaption("Tool box");
    EXPECT_EQ(Page->GetCaption(), "Tool box");
    Tool->SetVisible(false);
    EXPECT_FALSE(Page->GetTabVisible());
    Tool->SetVisible(true);
    EXPECT_TRUE(Page->GetTabVisible());

    // A double click on its tab floats it again; its page goes.
    TRect R = P->GetTabRect(2);
    // A mouse message packs its point into one value, y in the high word and x in the low word: a
    // tab at Left 100, Top 4 gives (14 << 16) | 110.
    const LPARAM At = static_cast<LPARAM>(((R.Top + 10) << 16) | (R.Left + 10));
    P->Perform(WM_LBUTTONDBLCLK, 0, At);
    EXPECT_EQ(Tool->GetHostDockSite(), nullptr);
    EXPECT_EQ(Tool->GetParent(), nullptr);
    EXPECT_EQ(P->GetPageCount(), 2);
    EXPECT_EQ(P->GetActivePageIndex(), 0);
}

TEST_F(PagerDockTest, APanelsPageTakesTheFirstLineOfItsText) {
    TAdvOfficePager* P = MakePager(1);
    P->SetDockSite(true);
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    ASSERT_TRUE(Panel->ManualDock(P));
    TAdvOfficePage* Page = P->GetPage(1);
    // Set after docking, so the text has to reach a page that already exists.
    Panel->SetCaption("Events\r\nand more");
    EXPECT_EQ(Page->GetCaption(), "Events");
    // Docked again while on its page: the page moves to the end.
    P->MovePage(1, 0);
    // Without the move the page would already be last, and docking again would show no change.
    ASSERT_EQ(P->GetPage(0), Page);
    EXPECT_TRUE(Panel->ManualDock(P));
    EXPECT_EQ(P->GetPageCount(), 2);
    EXPECT_EQ(P->GetPage(1), Page);
    Panel->ManualDock(nullptr);
    EXPECT_EQ(P->GetPageCount(), 1);
}

} // namespace

namespace {

// The pager's published undock event may keep a docked control on its page.
TEST_F(PagerDockTest, OnUnDockMayKeepTheControl) {
    TAdvOfficePager* P = MakePager(1);
    P->SetDockSite(true);
    auto* Tool = new TPanel(Form);
    Tool->SetParent(Form);
    Tool->SetBounds(600, 240, 60, 40);
    ASSERT_TRUE(Tool->ManualDock(P));
    ASSERT_EQ(P->GetPageCount(), 2);
    int Asked = 0;
    bool Allow = false;
    // Allow is captured by reference and read at each call, so flipping it later lets the second
    // attempt through with the same handler.
    P->OnUnDock = TUnDockEvent([&](TObject*, TControl* Client, TWinControl*, bool& A) {
        EXPECT_EQ(Client, Tool);
        ++Asked;
        A = Allow;
    });
    EXPECT_FALSE(Tool->ManualDock(nullptr));
    EXPECT_EQ(P->GetPageCount(), 2) << "its page stays";
    EXPECT_EQ(Tool->GetParent(), P->GetPage(1));
    Allow = true;
    EXPECT_TRUE(Tool->ManualDock(nullptr));
    EXPECT_EQ(P->GetPageCount(), 1) << "its page goes with it";
    EXPECT_EQ(Asked, 2);
    Tool->Free();
}

TEST_F(PagerDockTest, DraggingAControlOntoThePagerDocksIt) {
    TAdvOfficePager* P = MakePager(1);
    P->SetDockSite(true);
    TRect Shown{};
    P->OnDockOver = TDockOverEvent([&](TObject*, TDragDockObject* Source, int, int, TDragState, bool&) {
        // Only records the rectangle while the drag runs; the checks follow once the mouse move
        // has been pumped.
        Shown = Source->GetDockRect();
    });
    auto* Tool = new TPanel(Form);
    Tool->SetParent(Form);
    Tool->SetBounds(600, 240, 60, 40);
    Tool->SetDragKind(dkDock);
    Tool->SetDragMode(dmAutomatic);
    Pump();
    Tool->BeginDrag(true);
    const TPoint Over = P->ClientToScreen(TPoint{300, 120});
    TestMouseMove(Over.X, Over.Y);
    Pump();
    // The dock rectangle is in screen coordinates, so the pager's origin is converted before the
    // two are compared.
    const TPoint Corner = P->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(Shown.Left, Corner.X) << "the drop shows over the whole pager";
    EXPECT_EQ(Shown.Right - Shown.Left, P->GetWidth());
    Tool->EndDrag(true);
    ASSERT_EQ(P->GetPageCount(), 2);
    EXPECT_EQ(Tool->GetParent(), P->GetPage(1));
    EXPECT_EQ(Tool->GetHostDockSite(), P);
    // A press on its tab starts a dock drag of the docked control.
    const TRect Tab = P->GetTabRect(1);
    P->Perform(WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>(((Tab.Top + 5) << 16) | (Tab.Left + 5)));
    EXPECT_TRUE(Tool->Dragging());
    // Cancels the drag so that none is still running when the test ends.
    Tool->EndDrag(false);
}

} // namespace
