// The tab control (rows of tabs over one client area, hit test, a click's
// change and its refusal), the status bar's panels and the help entry.
#include "VclTestSupport.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/win/Windows.h"

#include <string>
#include <vector>

namespace {

// The fixture shows a form with six tabs and writes both events into one Log, so a test can
// compare their order as a single list. AllowChange is read at the moment OnChanging fires, which
// lets a test flip it between two clicks.
struct TTabFixture : TVclFormTest {
    TTabControl* Tabs = nullptr;
    std::vector<std::string> Log;
    bool AllowChange = true;
    void SetUp() override {
        TVclFormTest::SetUp();
        Tabs = new TTabControl(Form);
        Tabs->SetBounds(10, 10, 300, 200);
        Tabs->SetParent(Form);
        for (const char* Caption : {"Page1", "Page2", "Page3", "Page4", "Page5", "Page6"})
            Tabs->GetTabs()->Add(Caption);
        Tabs->OnChanging = [this](TObject*, bool& Allow) {
            // The index still names the old tab here, because the question comes before the
            // change. OnChange below reads the same getter and gets the new one.
            Log.push_back("changing from " + std::to_string(Tabs->GetTabIndex()));
            Allow = AllowChange;
        };
        Tabs->OnChange = [this](TObject*) { Log.push_back("change to " + std::to_string(Tabs->GetTabIndex())); };
        Form->Show();
        Pump();
    }
    void ClickTab(Integer Index) {
        const TRect R = Tabs->TabRect(Index);
        // The middle of the tab is used so that the click does not depend on the exact edges.
        // TestClick is given screen coordinates, hence the conversion.
        const TPoint P = Tabs->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        TestClick(P.x, P.y);
        // Moving the test clock on keeps clicks made one after another well apart in test time.
        FClock->Advance(1000);
        Pump();
    }
};

} // namespace

TEST_F(TTabFixture, OneRowUntilMultiLineWrapsTheTabs) {
    EXPECT_EQ(Tabs->GetRowCount(), 1);
    Tabs->SetWidth(120);
    EXPECT_EQ(Tabs->GetRowCount(), 1) << "a single-line control runs past its edge";
    Tabs->SetMultiLine(true);
    const Integer Rows = Tabs->GetRowCount();
    // The exact number of rows depends on how wide the captions come out, so just the wrapping
    // itself is required.
    EXPECT_GT(Rows, 1);
    // Every tab lies inside the width, rows do not overlap, and the area
    // below starts under the last row.
    for (Integer I = 0; I < 6; ++I) {
        const TRect R = Tabs->TabRect(I);
        EXPECT_LE(R.Right, 120) << I;
        EXPECT_GT(R.Right, R.Left) << I;
        EXPECT_LE(R.Bottom, Tabs->GetDisplayRect().Top) << I;
    }
    for (Integer I = 0; I < 6; ++I)
        for (Integer J = I + 1; J < 6; ++J) {
            // IntersectRect reports an overlap only when the common area is not empty, so tabs
            // that merely share an edge pass.
            TRect A = Tabs->TabRect(I), B = Tabs->TabRect(J), Both{};
            EXPECT_FALSE(IntersectRect(&Both, &A, &B)) << I << " " << J;
        }
}

TEST_F(TTabFixture, TheSelectedRowMovesNextToTheClientArea) {
    Tabs->SetWidth(120);
    Tabs->SetMultiLine(true);
    Tabs->SetTabIndex(0);
    const Integer Bottom = Tabs->TabRect(0).Bottom;
    // Four pixels of frame lie between the selected row and the client area.
    EXPECT_EQ(Bottom, Tabs->GetDisplayRect().Top - 4);
    Tabs->SetTabIndex(5);
    // The position of a tab depends on the selection, so each rectangle is read again after
    // SetTabIndex. Tab 5 now sits exactly where tab 0 sat, and the row of tab 0 has moved up.
    EXPECT_EQ(Tabs->TabRect(5).Bottom, Bottom);
    EXPECT_LT(Tabs->TabRect(0).Bottom, Bottom);
}

TEST_F(TTabFixture, HitTestFindsTheTabUnderThePoint) {
    for (Integer I = 0; I < 6; ++I) {
        const TRect R = Tabs->TabRect(I);
        EXPECT_EQ(Tabs->IndexOfTabAt(R.Left, R.Top), I);
        // Right and Bottom are exclusive: the last pixel that belongs to a tab is one less on both
        // axes.
        EXPECT_EQ(Tabs->IndexOfTabAt(R.Right - 1, R.Bottom - 1), I);
    }
    const TRect Last = Tabs->TabRect(5);
    EXPECT_EQ(Tabs->IndexOfTabAt(Last.Right + 5, Last.Top + 2), -1) << "beside the last tab";
    EXPECT_EQ(Tabs->IndexOfTabAt(50, 150), -1) << "the client area";
}

TEST_F(TTabFixture, AClickChangesTheTabUnlessRefused) {
    Tabs->SetTabIndex(0);
    ClickTab(2);
    EXPECT_EQ(Tabs->GetTabIndex(), 2);
    AllowChange = false;
    ClickTab(4);
    EXPECT_EQ(Tabs->GetTabIndex(), 2);
    ClickTab(2);
    // The first click gives the first two entries. The refused click on tab 4 asks, adding
    // "changing from 2", but has no "change to" after it. The last click adds nothing, although
    // AllowChange is still false.
    EXPECT_EQ(Log, (std::vector<std::string>{"changing from 0", "change to 2", "changing from 2"}))
        << "a click on the selected tab asks nothing";
}

TEST_F(TTabFixture, IndexFollowsTheTabs) {
    Tabs->SetTabIndex(5);
    Tabs->GetTabs()->Delete(5);
    // Deleting the selected last tab selects the one before it: of six tabs, 5 goes and 4 is the
    // new last index.
    EXPECT_EQ(Tabs->GetTabIndex(), 4);
    Tabs->SetTabIndex(9);
    // Five tabs are left, so 9 is out of range and clears the selection instead of being clamped
    // to 4.
    EXPECT_EQ(Tabs->GetTabIndex(), -1);
    Tabs->GetTabs()->Clear();
    EXPECT_EQ(Tabs->GetRowCount(), 0);
    // With no tabs, asking for a rectangle is still allowed and gives an empty one.
    EXPECT_EQ(Tabs->TabRect(0).Right, 0);
}

TEST_F(TVclFormTest, StatusBarPanelsLieSideBySideAndTheLastTakesTheRest) {
    auto* Bar = new TStatusBar(Form);
    Bar->SetParent(Form);
    for (Integer W : {75, 230, 50})
        Bar->AddPanel(W);
    Form->Show();
    Pump();
    EXPECT_EQ(Bar->GetAlign(), alBottom);
    EXPECT_EQ(Bar->GetWidth(), 400);
    EXPECT_EQ(Bar->PanelRect(0).Left, 0);
    EXPECT_EQ(Bar->PanelRect(0).Right, 75);
    EXPECT_EQ(Bar->PanelRect(1).Left, 75);
    // The second panel starts at 75 and is 230 wide, so it ends at 305. The third asked for 50,
    // which would end at 355, but it is stretched to the bar's width of 400.
    EXPECT_EQ(Bar->PanelRect(1).Right, 305);
    EXPECT_EQ(Bar->PanelRect(2).Right, 400);
    // An index past the last panel gives an empty rectangle, and setting a text there, as below
    // with 7, changes nothing.
    EXPECT_EQ(Bar->PanelRect(3).Right, 0);
    Bar->SetPanelText(0, "Pixels");
    Bar->SetPanelText(7, "ignored");
    EXPECT_EQ(Bar->GetPanel(0).Text, "Pixels");
}

// A help request is recorded, and the user is told in one message naming
// the help file that it cannot be shown: there is no viewer, so a file of
// that name being there changes nothing.
TEST_F(TVclTest, HelpRequestsAreRecordedAndEachSaysNoHelpCanBeShown) {
    std::vector<AnsiString> Shown;
    // The responder holds a reference to Shown, so the previous one has to be put back before this
    // test returns.
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Shown.push_back(R.Title + "|" + R.Text);
        A.Result = IDOK;
        return true;
    });
    const AnsiString Present = AnsiString(::testing::TempDir()) + "present.hlp";
    {
        // The inner block ends the stream's life, so the file is closed before the cases run.
        TFileStream F(Present, fmCreate);
        F.WriteBuffer("?", 1);
    }
    const struct {
        AnsiString HelpFile;
        const char* Message;
    } Cases[] = {
        {"program.hlp", "Help|Cannot show the help file program.hlp: there is no help viewer."},
        {"C:\\Missing\\Folder\\program.hlp",
         "Help|Cannot show the help file program.hlp: there is no help viewer."},
        {"", "Help|There is no help file."},
        {Present, "Help|Cannot show the help file present.hlp: there is no help viewer."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.HelpFile);
        Shown.clear();
        // The count goes on from earlier requests, so each case compares with the value just
        // before its own call.
        const Integer Before = LastHelpRequest().Count;
        Application->SetHelpFile(C.HelpFile);
        EXPECT_FALSE(HelpCommand(HELP_CONTEXTPOPUP, 455));
        EXPECT_EQ(LastHelpRequest().Command, HELP_CONTEXTPOPUP);
        EXPECT_EQ(LastHelpRequest().Data, 455);
        // The request keeps the path as it was set, while the message shows the bare file name:
        // the "Missing" case records the full path and reports program.hlp.
        EXPECT_EQ(LastHelpRequest().HelpFile, C.HelpFile);
        EXPECT_EQ(LastHelpRequest().Count, Before + 1);
        EXPECT_EQ(Shown, std::vector<AnsiString>{C.Message});
    }
    // The application object and the responder outlive this test, so both are reset for the tests
    // that follow.
    Application->SetHelpFile("");
    DeleteFile(Present);
    SetDialogResponder(Previous);
}
