/*
 * Feeds simulated mouse and key events to DoDragDetection and checks whether it reports a drag, no
 * drag or a cancel. The fixture puts a control on a form and sets the drag threshold to 5. A test
 * places the cursor, queues the events and then calls the detection, which has to find them still
 * waiting.
 */
#include "ui/foundation/cxDragAndDropObject.h"

#include "ControlTestSupport.h"

#include "platform/win/Windows.h"
#include "ui/foundation/cxControl.h"

namespace {

struct TcxDragDetectionTest : TControlTest {
    void SetUp() override {
        TControlTest::SetUp();
        Mouse->SetDragThreshold(5);
        Target = new TcxControl(Form);
        Target->SetParent(Form);
        Target->SetBounds(50, 50, 200, 100);
        Pump();
    }
    TcxControl* Target = nullptr;
};

TEST_F(TcxDragDetectionTest, TheBoxAroundThePressPoint) {
    struct Case {
        int DX, DY;
        TcxDragDetect Expected;
    };
    // The box spans twice the threshold; its right and bottom edges lie
    // outside it.
    const Case Cases[] = {{5, 0, ddDrag},  {4, 0, ddNone},  {0, 5, ddDrag},  {0, 4, ddNone},
                          {-5, 0, ddNone}, {-6, 0, ddDrag}, {0, -6, ddDrag}, {4, 4, ddNone}};
    for (const Case& C : Cases) {
        const TPoint Start = At(Target, 100, 50);
        TestMouseMove(Start.X, Start.Y);
        Pump();
        // No Pump follows these two calls, because the events must still be pending when the
        // detection runs. With a threshold of 5 the box holds offsets from -5 to 4, so 5 and -6
        // leave it.
        TestMouseMove(Start.X + C.DX, Start.Y + C.DY);
        TestMouseButton(0, false, Start.X + C.DX, Start.Y + C.DY);
        // The detection starts where the cursor was before the move.
        SetCursorPos(Start.X, Start.Y);
        EXPECT_EQ(DoDragDetection(Target->GetHandle()), C.Expected) << C.DX << "," << C.DY;
        EXPECT_NE(GetCapture(), Target->GetHandle()) << "the capture is released";
        Pump();
    }
}

TEST_F(TcxDragDetectionTest, EscCancelsAndTheKeyStillArrives) {
    int Keys = 0;
    Target->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == VK_ESCAPE) ++Keys;
    };
    Target->SetFocus();
    Pump();
    TestKey(VK_ESCAPE, true);
    TestKey(VK_ESCAPE, false);
    EXPECT_EQ(DoDragDetection(Target->GetHandle()), ddCancel);
    // Zero would mean that the detection swallowed Esc, two that it arrived twice.
    EXPECT_EQ(Keys, 1);
}

TEST_F(TcxDragDetectionTest, AnyButtonReleasedMeansNoDrag) {
    for (int Button : {0, 1, 2}) {
        const TPoint P = At(Target, 20, 20);
        SetCursorPos(P.X, P.Y);
        TestMouseButton(Button, false, P.X, P.Y);
        EXPECT_EQ(DoDragDetection(Target->GetHandle()), ddNone) << Button;
    }
}

} // namespace
