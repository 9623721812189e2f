// Dragging: a drag begun with Immediate false waits until the mouse has
// moved the threshold's distance before it reaches any target.
#include "VclTestSupport.h"

#include "platform/win/Windows.h"

#include <string>
#include <vector>

namespace {
// Checks when a drag starts to reach targets and which drag object it uses. TSpot fills its form
// and accepts what is dragged over it, so it is source and target at once, and Overs rises as soon
// as the drag is live. Tests compare Overs before and after small and large moves, with and
// without Immediate. TSupplyingSpot covers the start itself, handing over its own drag object or
// cancelling from inside DoStartDrag.
class TSpot : public TCustomControl {
    K_CLASS(TSpot, TCustomControl)
public:
    explicit TSpot(TComponent* AOwner) : TCustomControl(AOwner) {
        OnDragOver = [this](TObject*, TObject*, int, int, TDragState, bool& Accept) {
            ++Overs;
            Accept = true;
        };
    }
    int Overs = 0;
};

struct TThresholdCase {
    const char* Name;
    // A value of -1 falls back to MouseDefault.
    Integer Threshold;    // passed to BeginDrag
    Integer MouseDefault; // Mouse's DragThreshold meanwhile
    TPoint SmallMove;     // offset that must not start the drag
    TPoint LargeMove;     // offset that starts it
};
} // namespace

TEST_F(TVclTest, ANonImmediateDragStartsOnlyBeyondTheThreshold) {
    // The distance is taken per axis, and reaching it is enough. With threshold 10, (9, -9) does
    // not start the drag although it is about 12.7 pixels in a straight line, while (0, 10) does.
    // With -1 and a default of 5, (4, 4) waits and (-5, 0) starts, so direction does not matter.
    const std::vector<TThresholdCase> Cases = {
        {"explicit threshold", 10, 5, TPoint{9, -9}, TPoint{0, 10}},
        {"mouse default", -1, 5, TPoint{4, 4}, TPoint{-5, 0}},
        {"larger mouse default", -1, 20, TPoint{-19, 12}, TPoint{25, 0}},
    };
    for (const TThresholdCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Mouse is shared with other tests, so its threshold is put back at the end of each case.
        Integer Saved = Mouse->GetDragThreshold();
        Mouse->SetDragThreshold(C.MouseDefault);
        auto* F = NewForm(200, 200);
        auto* Spot = new TSpot(F);
        Spot->SetBounds(0, 0, 200, 200);
        Spot->SetParent(F);
        F->Show();
        Pump();

        const TPoint Start{200, 200};
        TestMouseMove(Start.x, Start.y);
        Pump();
        Spot->BeginDrag(false, C.Threshold);
        // The drag counts as begun while it still waits for the threshold; it just has no target
        // yet.
        EXPECT_TRUE(Spot->Dragging());
        TestMouseMove(Start.x + C.SmallMove.x, Start.y + C.SmallMove.y);
        Pump();
        EXPECT_EQ(Spot->Overs, 0) << "a move within the threshold reached a target";
        EXPECT_EQ(GetDragObject()->GetDragTarget(), nullptr);
        TestMouseMove(Start.x + C.LargeMove.x, Start.y + C.LargeMove.y);
        Pump();
        EXPECT_GT(Spot->Overs, 0) << "a move beyond the threshold did not start the drag";
        EXPECT_EQ(GetDragObject()->GetDragTarget(), Spot);
        // Once started, even a move back to the start goes on dragging.
        int Before = Spot->Overs;
        TestMouseMove(Start.x, Start.y);
        Pump();
        EXPECT_GT(Spot->Overs, Before);
        Spot->EndDrag(false);
        EXPECT_FALSE(Spot->Dragging());
        Mouse->SetDragThreshold(Saved);
        delete F;
    }
}

TEST_F(TVclTest, AnImmediateDragIgnoresTheThreshold) {
    auto* F = NewForm(200, 200);
    auto* Spot = new TSpot(F);
    Spot->SetBounds(0, 0, 200, 200);
    Spot->SetParent(F);
    F->Show();
    Pump();
    TestMouseMove(200, 200);
    Pump();
    Spot->BeginDrag(true, 50);
    // No Pump comes before this check: BeginDrag itself offers the drag to the control under the
    // mouse.
    EXPECT_GT(Spot->Overs, 0);
    int Before = Spot->Overs;
    // One pixel is enough, although a threshold of 50 was passed.
    TestMouseMove(201, 200);
    Pump();
    EXPECT_GT(Spot->Overs, Before);
    Spot->EndDrag(false);
    delete F;
}

TEST_F(TVclTest, ReleasingBeforeTheThresholdDropsNothing) {
    auto* F = NewForm(200, 200);
    auto* Spot = new TSpot(F);
    Spot->SetBounds(0, 0, 200, 200);
    Spot->SetParent(F);
    bool Dropped = false;
    Spot->OnDragDrop = [&](TObject*, TObject*, int, int) { Dropped = true; };
    bool Ended = false;
    // Starts as Spot, so the null found later must have come from the handler.
    TObject* EndTarget = Spot;
    Spot->OnEndDrag = [&](TObject*, TObject* Target, int, int) {
        Ended = true;
        EndTarget = Target;
    };
    F->Show();
    Pump();
    TestMouseMove(200, 200);
    Pump();
    Spot->BeginDrag(false, 8);
    // Offsets of 3 and -2 stay under the threshold of 8, so the drag is still waiting when the
    // button comes up. It ends with OnEndDrag but no target and no drop.
    TestMouseMove(203, 198);
    Pump();
    TestMouseButton(true, false, 203, 198);
    Pump();
    EXPECT_FALSE(Spot->Dragging());
    EXPECT_FALSE(Dropped);
    EXPECT_TRUE(Ended);
    EXPECT_EQ(EndTarget, nullptr);
    EXPECT_EQ(Spot->Overs, 0);
    delete F;
}

namespace {
class TSupplyingSpot : public TCustomControl {
    K_CLASS(TSupplyingSpot, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    bool Refuse = false;
    // Kept only for comparison; the pointer is stale once the drag has ended.
    TDragObject* Supplied = nullptr;

protected:
    // Runs during BeginDrag. Cancelling here leaves DragObject unset, and BeginDrag then returns
    // with no drag under way.
    void DoStartDrag(TDragObject*& DragObject) override {
        if (Refuse) {
            CancelDrag();
            return;
        }
        DragObject = Supplied = new TDragControlObject(this);
    }
};
} // namespace

// A control may supply its own drag object, which the drag frees when it
// ends, or refuse the drag as it starts.
TEST_F(TVclTest, AStartingDragTakesTheControlsObjectOrIsRefused) {
    auto* F = NewForm(200, 200);
    auto* Spot = new TSupplyingSpot(F);
    Spot->SetBounds(0, 0, 200, 200);
    Spot->SetParent(F);
    F->Show();
    Pump();
    Spot->BeginDrag(true);
    EXPECT_TRUE(Spot->Dragging());
    EXPECT_EQ(GetDragObject(), Spot->Supplied);
    Spot->EndDrag(false); // the leak checker sees the supplied object go
    EXPECT_EQ(GetDragObject(), nullptr);

    Spot->Refuse = true;
    Spot->BeginDrag(true);
    EXPECT_FALSE(Spot->Dragging());
    EXPECT_EQ(GetDragObject(), nullptr);
    // A capture left behind would keep sending mouse input to the control whose drag was refused.
    EXPECT_EQ(GetCapture(), nullptr) << "nothing holds the mouse";
    Spot->Refuse = false;
    // The same control must be able to drag again after a refusal, this time with a newly supplied
    // object.
    Spot->BeginDrag(true);
    EXPECT_TRUE(Spot->Dragging()) << "a refused start leaves no drag behind";
    Spot->EndDrag(false);
    delete F;
}
