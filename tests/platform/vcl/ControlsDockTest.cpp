// Docking a windowed control into a site and floating it again: the
// messages the site hears, in order, and where the control ends up.
#include "VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"

#include <string>
#include <vector>

namespace {

// Writes down each docking message it gets, in the order of arrival, so that a test can compare
// the whole conversation. Refuse decides how it answers the question about undocking.
class TLoggingSite : public TPanel {
    K_CLASS(TLoggingSite, TPanel)
public:
    using TPanel::TPanel;
    std::vector<std::string> Log;
    bool Refuse = false;

protected:
    void CMDockClient(TMessage& M) override {
        auto* Info = reinterpret_cast<TDockClientInfo*>(M.LParam);
        Log.push_back("dock " + Info->Control->GetName());
        // The entry is written first and the inherited handler then does the docking, so the Log
        // shows the request even before the control has moved.
        TPanel::CMDockClient(M);
    }
    void CMUnDockClient(TMessage& M) override {
        Log.push_back("undock " + reinterpret_cast<TControl*>(M.LParam)->GetName());
        // A result other than 0 refuses the undock, and the control then stays in the site.
        M.Result = Refuse ? 1 : 0;
    }
    void CMDockNotification(TMessage& M) override {
        // A notification carries a second message in LParam: WParam names the docked control, and
        // the inner message tells what happened to it.
        auto* N = reinterpret_cast<TMessage*>(M.LParam);
        // The inner parameters are read by kind: for WM_SETTEXT LParam points to the new text, and
        // for CM_VISIBLECHANGED WParam is 0 or 1.
        std::string What = N->Msg == WM_SETTEXT
                               ? "text " + std::string(reinterpret_cast<const char*>(N->LParam))
                           : N->Msg == CM_VISIBLECHANGED ? "visible " + std::to_string(N->WParam)
                                                         : "other";
        Log.push_back(reinterpret_cast<TControl*>(M.WParam)->GetName() + " " + What);
    }
    // Called once a control has really left, so a refused undock gives "undock" without "removed".
    void DoRemoveDockClient(TControl* Client) override { Log.push_back("removed " + Client->GetName()); }
};

TEST_F(TVclFormTest, AControlDocksIntoASiteAndFloatsAgain) {
    auto* Site = new TLoggingSite(Form);
    Site->SetParent(Form);
    Site->SetBounds(10, 10, 200, 150);
    Site->SetDockSite(true);
    auto* Client = new TPanel(Form);
    Client->SetName("Client");
    Client->SetParent(Form);
    Client->SetBounds(250, 20, 60, 40);
    Form->Show();
    Pump();

    // The screen position is kept because docking changes the parent, and with it the meaning of
    // the control's own Left and Top.
    const TPoint Before = Client->ClientToScreen(TPoint{0, 0});
    EXPECT_TRUE(Client->ManualDock(Site));
    EXPECT_EQ(Client->GetParent(), Site);
    EXPECT_EQ(Client->GetHostDockSite(), Site);
    EXPECT_EQ(Client->ClientToScreen(TPoint{0, 0}), Before) << "placed where it was on the screen";
    EXPECT_EQ(Client->GetWidth(), 60);

    // Docking into the same site again succeeds and sends another "dock", but the site is not
    // asked to undock first.
    EXPECT_TRUE(Client->ManualDock(Site)) << "docked again into its own site";
    EXPECT_EQ(Client->GetParent(), Site);
    Client->SetCaption("Log");
    Client->SetVisible(false);
    // Both changes to the docked control reach the site as notifications, after the two dock
    // messages.
    EXPECT_EQ(Site->Log, (std::vector<std::string>{"dock Client", "dock Client", "Client text Log",
                                                   "Client visible 0"}));

    Site->Log.clear();
    Site->Refuse = true;
    // A null site means floating. The refusal comes back as false, with the host unchanged.
    EXPECT_FALSE(Client->ManualDock(nullptr));
    EXPECT_EQ(Client->GetHostDockSite(), Site) << "a refused undock keeps the control";
    Site->Refuse = false;
    EXPECT_TRUE(Client->ManualDock(nullptr));
    EXPECT_EQ(Client->GetParent(), nullptr);
    EXPECT_EQ(Client->GetHostDockSite(), nullptr);
    // The first entry is the refused attempt. The second attempt is accepted and is the one
    // followed by "removed".
    EXPECT_EQ(Site->Log, (std::vector<std::string>{"undock Client", "undock Client", "removed Client"}));
    Client->SetCaption("Gone");
    EXPECT_EQ(Site->Log.size(), 3u) << "a floating control notifies nobody";
    // The floating control has no parent any more, and the test frees it itself.
    Client->Free();
}

} // namespace

namespace {

TEST_F(TVclFormTest, ADockDragDocksIntoTheSiteThatAcceptsTheDrop) {
    auto* Site = new TPanel(Form);
    Site->SetParent(Form);
    Site->SetBounds(10, 10, 200, 150);
    Site->SetDockSite(true);
    std::vector<std::string> Overs;
    Site->OnDockOver =
        TDockOverEvent([&](TObject*, TDragDockObject* Source, int, int, TDragState State, bool&) {
            Overs.push_back(State == dsDragEnter ? "enter" : State == dsDragMove ? "move" : "leave");
            // The site proposes its own rectangle on each call, 50 by 30. The drop uses it in
            // place of the tool's size, so the width goes from 60 to 50.
            Source->SetDockRect(TRect{0, 0, 50, 30});
        });
    auto* Tool = new TPanel(Form);
    Tool->SetParent(Form);
    Tool->SetBounds(250, 20, 60, 40);
    Tool->SetDragKind(dkDock);
    Form->Show();
    Pump();

    const TPoint Start = Tool->ClientToScreen(TPoint{5, 5});
    TestMouseMove(Start.x, Start.y);
    Pump();
    // With false the drag waits for the mouse to move past the threshold of 4, yet the drag object
    // is already there, as the next line requires.
    Tool->BeginDrag(false, 4);
    // The cast gives null both when no drag is running and when it is an ordinary one, so one
    // check covers both.
    ASSERT_NE(dynamic_cast<TDragDockObject*>(GetDragObject()), nullptr) << "a dock drag";
    const TPoint Over = Site->ClientToScreen(TPoint{50, 50});
    TestMouseMove(Over.x, Over.y);
    Pump();
    // The site has become the target through the mouse move. Pumping the messages first lets the
    // drag take notice of it.
    EXPECT_EQ(GetDragObject()->GetDragTarget(), Site);
    Tool->EndDrag(true);
    EXPECT_EQ(Tool->GetHostDockSite(), Site);
    EXPECT_EQ(Tool->GetParent(), Site);
    EXPECT_EQ(Tool->GetWidth(), 50) << "the rectangle the site chose";
    EXPECT_EQ(Overs.front(), "enter");
    EXPECT_EQ(Overs.back(), "move") << "the drop asks once more";
}

// The site hears the drop once its control is docked; the site a docked
// control leaves is asked first and may keep it.
TEST_F(TVclFormTest, ADockDropIsToldAndAnUndockAsked) {
    auto* Site = new TPanel(Form);
    Site->SetParent(Form);
    Site->SetBounds(10, 10, 200, 150);
    Site->SetDockSite(true);
    auto* Tool = new TPanel(Form);
    Tool->SetParent(Form);
    Tool->SetBounds(250, 20, 60, 40);
    Tool->SetDragKind(dkDock);
    std::vector<std::string> Heard;
    // The expectations inside the handler check the order: when the drop is told, the tool already
    // has this site as its host.
    Site->OnDockDrop = TDockDropEvent([&](TObject* Sender, TDragDockObject* Source, int X, int Y) {
        EXPECT_EQ(Sender, Site);
        EXPECT_EQ(Source->GetControl(), Tool);
        EXPECT_EQ(Tool->GetHostDockSite(), Site) << "told once docked";
        // X and Y are in the site's client coordinates: the pointer is placed at 50,40 of the
        // site, and the same numbers arrive here.
        Heard.push_back("drop " + std::to_string(X) + "," + std::to_string(Y));
    });
    bool Allow = false;
    Site->OnUnDock = TUnDockEvent([&](TObject*, TControl* Client, TWinControl* NewTarget, bool& A) {
        Heard.push_back(std::string("undock ") + (Client == Tool ? "tool" : "?") +
                        (NewTarget ? " to a site" : ""));
        // The answer is read from Allow at each call, so the test can refuse the first undock and
        // permit the second.
        A = Allow;
    });
    Form->Show();
    Pump();
    // With true the drag begins at once, without waiting for a movement.
    Tool->BeginDrag(true);
    const TPoint Over = Site->ClientToScreen(TPoint{50, 40});
    TestMouseMove(Over.x, Over.y);
    Pump();
    Tool->EndDrag(true);
    ASSERT_EQ(Tool->GetHostDockSite(), Site);
    EXPECT_EQ(Heard, (std::vector<std::string>{"drop 50,40"}));
    Heard.clear();
    EXPECT_FALSE(Tool->ManualDock(nullptr));
    EXPECT_EQ(Tool->GetHostDockSite(), Site) << "kept";
    Allow = true;
    EXPECT_TRUE(Tool->ManualDock(nullptr));
    EXPECT_EQ(Tool->GetHostDockSite(), nullptr);
    // Both attempts ask the site, the refused one included. Neither entry ends in "to a site",
    // because floating has no new target.
    EXPECT_EQ(Heard, (std::vector<std::string>{"undock tool", "undock tool"}));
    // A refused drop tells nothing.
    Heard.clear();
    Site->OnDockOver = TDockOverEvent(
        [](TObject*, TDragDockObject*, int, int, TDragState, bool& Accept) { Accept = false; });
    // Floating has left the tool without a parent, so it goes back onto the form before it is
    // dragged again.
    Tool->SetParent(Form);
    Tool->BeginDrag(true);
    TestMouseMove(Over.x, Over.y);
    Pump();
    Tool->EndDrag(true);
    // This covers both handlers: no drop is told, and no undock is asked, as the tool was not
    // docked.
    EXPECT_TRUE(Heard.empty());
}

TEST_F(TVclFormTest, ADockDragThatNobodyAcceptsLeavesTheControl) {
    auto* Site = new TPanel(Form);
    Site->SetParent(Form);
    Site->SetBounds(10, 10, 200, 150);
    Site->SetDockSite(true);
    Site->OnDockOver = TDockOverEvent(
        [](TObject*, TDragDockObject*, int, int, TDragState, bool& Accept) { Accept = false; });
    auto* Tool = new TPanel(Form);
    Tool->SetParent(Form);
    Tool->SetBounds(250, 20, 60, 40);
    Tool->SetDragKind(dkDock);
    Form->Show();
    Pump();
    Tool->BeginDrag(true);
    const TPoint Over = Site->ClientToScreen(TPoint{50, 50});
    TestMouseMove(Over.x, Over.y);
    Pump();
    // True asks for a drop, but since the site has turned the drag down there is no place to dock,
    // and the tool keeps its parent.
    Tool->EndDrag(true);
    EXPECT_EQ(Tool->GetHostDockSite(), nullptr);
    EXPECT_EQ(Tool->GetParent(), Form);
}

} // namespace

namespace {

TEST_F(TVclFormTest, ADragTellsItsStartAndEndByItsKind) {
    auto* Site = new TPanel(Form);
    Site->SetParent(Form);
    Site->SetBounds(10, 10, 200, 150);
    Site->SetDockSite(true);
    Site->OnDragOver =
        TDragOverEvent([](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; });
    auto* Tool = new TPanel(Form);
    Tool->SetParent(Form);
    Tool->SetBounds(250, 20, 60, 40);
    std::vector<std::string> Log;
    // All four handlers write into one Log, so an event of the wrong kind would show up as an
    // extra entry.
    Tool->OnStartDrag = [&Log](TObject*) { Log.push_back("start drag"); };
    Tool->OnEndDrag = [&Log](TObject*, TObject*, int, int) { Log.push_back("end drag"); };
    Tool->OnStartDock = [&Log](TObject*) { Log.push_back("start dock"); };
    Tool->OnEndDock = [&Log](TObject*, TObject*, int, int) { Log.push_back("end dock"); };
    // The cursor is crDrag until one is set. A different one is chosen so that the check below can
    // tell it from the default.
    EXPECT_EQ(Tool->GetDragCursor(), crDrag);
    Tool->SetDragCursor(crHandPoint);
    Form->Show();
    Pump();
    const struct {
        TDragKind Kind;
        std::vector<std::string> Heard;
    } Cases[] = {{dkDrag, {"start drag", "end drag"}}, {dkDock, {"start dock", "end dock"}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Kind);
        Log.clear();
        Tool->SetDragKind(C.Kind);
        Tool->BeginDrag(true);
        // The cursor is checked for the ordinary drag alone: the first argument says whether the
        // place accepts, and a refusal shows crNoDrop whatever cursor the control has.
        if (C.Kind == dkDrag) {
            // Over a place that takes it the drag shows the control's own cursor.
            EXPECT_EQ(GetDragObject()->GetDragCursor(true, 0, 0), crHandPoint);
            EXPECT_EQ(GetDragObject()->GetDragCursor(false, 0, 0), crNoDrop);
        }
        // False cancels the drag, and the end event is still told, so each start has its matching
        // end.
        Tool->EndDrag(false);
        EXPECT_EQ(Log, C.Heard);
    }
}

} // namespace
