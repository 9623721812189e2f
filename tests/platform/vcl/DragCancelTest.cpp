// A drag that ends without a drop (Esc, no target, a target that refuses)
// tells its source through DragCanceled; a list box that drags on its own
// then acts on the press the drag took as a click.
#include "VclTestSupport.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <string>
#include <vector>

namespace {
// Runs whole drags with simulated mouse and keyboard input and checks what source, target and list
// box end up with. TDragSpot plays both roles: its handlers count drops and keys and append each
// ending to Log, so a test can compare the order of calls as well as their number. The first test
// runs a table of endings over two neighbouring spots, the second sends Esc with no drag, and the
// last drives a list box. Input is followed by Pump so that it is handled before the checks.
class TDragSpot : public TCustomControl {
    K_CLASS(TDragSpot, TCustomControl)
public:
    explicit TDragSpot(TComponent* AOwner) : TCustomControl(AOwner) {
        // Reads Accepts on each call, so a test may change it after construction.
        OnDragOver = [this](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = Accepts; };
        OnDragDrop = [this](TObject*, TObject*, int, int) { ++Drops; };
        OnEndDrag = [this](TObject*, TObject* Target, int, int) {
            Log.push_back(Target ? "end on target" : "end without target");
        };
        OnKeyDown = [this](TObject*, Word&, TShiftState) { ++Keys; };
        SetTabStop(true);
    }
    void DragCanceled() override { Log.push_back("canceled"); }
    bool Accepts = true;
    int Drops = 0;
    int Keys = 0;
    std::vector<std::string> Log;
};

struct TDragEnd {
    const char* Name;
    bool TargetAccepts;
    bool ByEscape; // else the button comes up over the target
    // Drops and Log are the expected results: Drops counted on the target, Log recorded by the
    // source, in order.
    int Drops;
    std::vector<std::string> Log;
};
} // namespace

TEST_F(TVclTest, ADragEndingWithoutADropTellsItsSourceBeforeTheEnd) {
    const std::vector<TDragEnd> Cases = {
        {"dropped on a target that takes it", true, false, 1, {"end on target"}},
        {"dropped on a target that refuses it", false, false, 0, {"canceled", "end without target"}},
        {"Esc while over a target that would take it", true, true, 0, {"canceled", "end without target"}},
    };
    for (const TDragEnd& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto* F = NewForm(200, 100);
        auto* Source = new TDragSpot(F);
        Source->SetBounds(0, 0, 100, 100);
        Source->SetParent(F);
        auto* Target = new TDragSpot(F);
        Target->SetBounds(100, 0, 100, 100);
        Target->SetParent(F);
        Target->Accepts = C.TargetAccepts;
        F->Show();
        // With the focus here, an Esc that the drag let through would show up in the source's
        // Keys.
        Source->SetFocus();
        Pump();

        TestMouseMove(150, 150);
        Pump();
        Source->BeginDrag(true);
        TestMouseMove(250, 150);
        Pump();
        // The drag must have reached the target before it ends; otherwise an empty drop count
        // would prove nothing about refusal or Esc.
        ASSERT_EQ(GetDragObject()->GetDragTarget(), Target);
        if (C.ByEscape)
            TestKeyPress(VK_ESCAPE);
        else
            TestMouseButton(true, false, 250, 150);
        Pump();
        EXPECT_FALSE(Source->Dragging());
        EXPECT_EQ(GetDragObject(), nullptr);
        EXPECT_EQ(Target->Drops, C.Drops);
        EXPECT_EQ(Source->Log, C.Log);
        // Both notices belong to the source, even when the drop succeeds.
        EXPECT_TRUE(Target->Log.empty());
        // The Esc that ends a drag is the drag's alone.
        EXPECT_EQ(Source->Keys, 0);
        delete F;
    }
}

TEST_F(TVclTest, EscapeWithoutADragReachesTheFocusedControl) {
    auto* F = NewForm(100, 100);
    auto* Spot = new TDragSpot(F);
    Spot->SetBounds(0, 0, 100, 100);
    Spot->SetParent(F);
    F->Show();
    Spot->SetFocus();
    Pump();
    TestKeyPress(VK_ESCAPE);
    Pump();
    EXPECT_EQ(Spot->Keys, 1);
    EXPECT_TRUE(Spot->Log.empty());
}

TEST_F(TVclTest, AnAutomaticDragListBoxSelectsTheItemAClickWithoutAMoveWasOn) {
    auto* F = NewForm(120, 200);
    auto* List = new TListBox(F);
    List->SetBounds(0, 0, 120, 200);
    List->SetParent(F);
    for (const char* S : {"one", "two", "three", "four"})
        List->GetItems()->Add(S);
    List->SetDragMode(dmAutomatic);
    int Clicks = 0;
    List->OnClick = [&](TObject*) { ++Clicks; };
    F->Show();
    Pump();

    const TRect R = List->ItemRect(2);
    // Item 2 is "three"; the point lies 5 pixels in from its left edge and halfway down it.
    const TPoint P = List->ClientToScreen(TPoint{R.Left + 5, (R.Top + R.Bottom) / 2});
    TestMouseMove(P.x, P.y);
    Pump();
    TestMouseButton(true, true, P.x, P.y);
    Pump();
    // The press alone starts the drag, with no movement needed.
    ASSERT_TRUE(List->Dragging());
    EXPECT_EQ(List->GetItemIndex(), -1) << "the press went to the drag";
    TestMouseButton(true, false, P.x, P.y);
    Pump();
    EXPECT_FALSE(List->Dragging());
    // The release at the same point selects the item, and OnClick fires once for the press and
    // release together.
    EXPECT_EQ(List->GetItemIndex(), 2);
    EXPECT_EQ(Clicks, 1);

    // Esc over no item: the cancelled drag selects nothing new.
    const TPoint Below = List->ClientToScreen(TPoint{5, 190});
    TestMouseMove(Below.x, Below.y);
    Pump();
    List->BeginDrag(true);
    TestKeyPress(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(List->Dragging());
    EXPECT_EQ(List->GetItemIndex(), 2);
    // Still 1, the count left by the earlier click.
    EXPECT_EQ(Clicks, 1);
}
