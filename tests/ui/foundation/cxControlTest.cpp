/*
 * Exercises the base control with simulated input and a clock the tests move by hand: drag and
 * drop, context menus, its own scroll bars, middle-button scrolling, mouse tracking, framework
 * drags and look-and-feel changes. The main fixture puts a recording control on a form; its
 * overrides note scroll steps, their times and metrics messages, while the drag object that the
 * control creates writes its steps to a log shared by the file. Tests send input, pump the queue
 * and compare these records with the expected order. Two presses close together in time make a
 * double click, so loops that press repeatedly move the clock on between rounds. Global state such
 * as the screen cursor or the idle handler is put back by the test that changed it.
 */
#include "ui/foundation/cxControl.h"

#include "ControlTestSupport.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxDragAndDropObject.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxMouseTracking.h"
#include "ui/foundation/cxSettingsController.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Shared by the file because the control creates the drag object itself from a class reference, so
// a test has no instance to read from. SetUp empties it.
std::vector<std::string> Log;

// A drag-and-drop operation that records its steps.
class TRecordingDragObject : public TcxDragAndDropObject {
    K_CLASS(TRecordingDragObject, TcxDragAndDropObject)
public:
    using TcxDragAndDropObject::TcxDragAndDropObject;
    // Static for the same reason: the answer must be settled before the object exists. SetUp puts
    // it back to false, so that one test's choice does not reach the next.
    static bool Immediate;
    bool GetImmediateStart() override { return Immediate; }
    void BeginDragAndDrop() override {
        Log.push_back("begin");
        TcxDragAndDropObject::BeginDragAndDrop();
    }
    // Accepts the point before calling the base, so the base sees an accepted drag, and the test
    // finds the accepting cursor. Logging X is enough, as the moves that get here are horizontal.
    void DragAndDrop(TPoint P, bool& Accepted) override {
        Log.push_back("drag " + std::to_string(P.X));
        Accepted = true;
        TcxDragAndDropObject::DragAndDrop(P, Accepted);
    }
    // Logs the outcome alone and, unlike the two steps above, does not go on to the base.
    void EndDragAndDrop(bool Accepted) override { Log.push_back(Accepted ? "end accepted" : "end refused"); }
};
bool TRecordingDragObject::Immediate = false;

// A control whose content is Content pixels wide and high, scrolled by the
// bars; it records what scrolls it.
class TTestControl : public TcxControl {
    K_CLASS(TTestControl, TcxControl)
public:
    using TcxControl::TcxControl;
    // The answer to StartDragAndDrop. Off by default, so presses in the scrolling and focus tests
    // start no drag.
    bool DragAllowed = false;
    int ContentWidth = 0, ContentHeight = 0;
    // AllowHide is handed on with the bar's values, while Hideable answers the control's question
    // whether a bar may go. PagesBesideTheOtherBar makes both pages as small as if the two bars
    // were showing.
    bool AllowHide = true, Hideable = false, PagesBesideTheOtherBar = false;
    // Shows the vertical bar exactly while it is hidden (an alternating
    // descendant).
    bool Alternating = false;
    std::vector<std::string> Scrolls;
    std::vector<UInt64> ScrollTimes;
    // Called from inside a scroll step, so a test can send input while a scrolling mode is still
    // running within Pump.
    std::function<void()> AfterScroll;
    int MetricsChanges = 0;

    bool StartDragAndDrop(TPoint) override { return DragAllowed; }
    bool IsScrollBarHideable(TScrollBarKind) override { return Hideable; }
    void InitScrollBarsParameters() override {
        // While the bar is hidden the range is 0 .. 100 with a page of 10, which calls for a bar;
        // once it shows, the range is 0 .. 5, which the same page covers, so it should go again.
        // No number of passes settles this.
        if (Alternating) {
            SetScrollBarInfo(sbHorizontal, 0, 0, 1, 0, 0, false, true);
            SetScrollBarInfo(sbVertical, 0, GetVScrollBar()->GetVisible() ? 5 : 100, 1, 10, 0, true, true);
            return;
        }
        TRect R = GetClientBounds();
        // 16 is the thickness of a bar, so the 200 x 150 control gets pages of 184 and 134.
        if (PagesBesideTheOtherBar) R = TRect{0, 0, GetWidth() - 16, GetHeight() - 16};
        // Positions count from 0, so the last one is the content's size less 1: content 400 high
        // gives 0 .. 399.
        SetScrollBarInfo(sbHorizontal, 0, ContentWidth - 1, 1, R.Width(), 0, true, AllowHide);
        SetScrollBarInfo(sbVertical, 0, ContentHeight - 1, 1, R.Height(), 0, true, AllowHide);
    }
    // Logs a step as the bar's letter and a sign, + for a line down and - for any other code, so
    // one line down on the vertical bar is V+. The hook runs last and finds the present step
    // already counted, which lets it stop after an exact number of steps. Pos is left as it came.
    void Scroll(TScrollBarKind Kind, TScrollCode Code, Integer& Pos) override {
        Scrolls.push_back(std::string(Kind == sbVertical ? "V" : "H") + (Code == scLineDown ? "+" : "-"));
        ScrollTimes.push_back(GetTickCount64());
        (void)Pos;
        if (AfterScroll) AfterScroll();
    }
    void CMNCMetricsChanged(TMessage& M) override {
        ++MetricsChanges;
        TcxControl::CMNCMetricsChanged(M);
    }
};

struct TcxControlTest : TControlTest {
    // Log and Immediate outlive a test, so they are reset here. The drag threshold is fixed at 5,
    // because the distances in the tests are worked out from it and must not follow the system's
    // setting.
    void SetUp() override {
        TControlTest::SetUp();
        Log.clear();
        TRecordingDragObject::Immediate = false;
        Mouse->SetDragThreshold(5);
        Control = new TTestControl(Form);
        // A class is given and not an object; the control creates the operation when it needs one.
        Control->SetDragAndDropObjectClass(TRecordingDragObject::ClassRef());
        Control->SetParent(Form);
        Control->SetBounds(10, 10, 200, 150);
        Pump();
    }
    TTestControl* Control = nullptr;
};

TEST_F(TcxControlTest, WantedKeysAnswerDialogCodes) {
    struct Case {
        TcxWantedKeys Keys;
        LRESULT Code;
    };
    // The codes are bits that add up: arrows 1, Tab 2, all keys 4 and characters 128. The last row
    // has the four of them, 4 + 1 + 128 + 2 = 135, and an empty set answers 0.
    const Case Cases[] = {{{}, 0},
                          {{ckArrows}, 1},
                          {{ckTab}, 2},
                          {{ckArrows, ckTab}, 3},
                          {{ckAllKeys}, 4},
                          {{ckChars}, 128},
                          {{ckAllKeys, ckArrows, ckChars, ckTab}, 135}};
    for (const Case& C : Cases) {
        Control->SetKeys(C.Keys);
        EXPECT_EQ(SendMessage(Control->GetHandle(), WM_GETDLGCODE, 0, 0), C.Code);
    }
}

// The library's cursors are asked of the screen a control is made on, not
// remembered by the screen's address: a screen that lacks them (as a new one
// made in a freed one's memory does) gets them from the next control.
TEST_F(TcxControlTest, AScreenWithoutTheLibrarysCursorsGetsThemFromTheNextControl) {
    ASSERT_NE(Screen->GetCursors(crDragCopy), Screen->GetCursors(crDefault)) << "the first control's";
    // Clears the fourteen places that the library fills. An index without a cursor answers with
    // the default one, which the assertion after the loop confirms before the new control is made.
    for (TCursor C = crDragCopy; C < crDragCopy + 14; ++C)
        Screen->SetCursors(C, nullptr);
    ASSERT_EQ(Screen->GetCursors(crDragCopy), Screen->GetCursors(crDefault));
    auto* Next = new TTestControl(Form);
    for (TCursor C = crDragCopy; C < crDragCopy + 14; ++C)
        EXPECT_NE(Screen->GetCursors(C), Screen->GetCursors(crDefault)) << C;
    Next->Free();
}

TEST_F(TcxControlTest, APressReleasedWithinTheThresholdNeverDrags) {
    Control->DragAllowed = true;
    Press(Control, 50, 50);
    EXPECT_EQ(Control->GetDragAndDropState(), dpStarting);
    // 54 - 50 = 4, one short of the threshold of 5, so the press stays a possible start. The
    // release then drops it with nothing logged, as the operation never began.
    MoveTo(Control, 54, 50);
    EXPECT_EQ(Control->GetDragAndDropState(), dpStarting);
    Release(Control, 54, 50);
    EXPECT_EQ(Control->GetDragAndDropState(), dpNone);
    EXPECT_TRUE(Log.empty());
}

// The operation starts once the pointer is the threshold (5) or more away
// from the press along either axis.
TEST_F(TcxControlTest, TheOperationStartsExactlyAtTheThreshold) {
    struct Case {
        int DX, DY;
        TcxDragDropPhase State;
    };
    // The row -4,4 is about 5.7 away in a straight line and still does not start, which shows that
    // each axis is measured alone.
    const Case Cases[] = {{4, 0, dpStarting}, {5, 0, dpDragging}, {-4, 4, dpStarting},
                          {0, -5, dpDragging}, {-5, 0, dpDragging}, {0, 4, dpStarting}};
    for (const Case& K : Cases) {
        Control->DragAllowed = true;
        Press(Control, 50, 50);
        MoveTo(Control, 50 + K.DX, 50 + K.DY);
        EXPECT_EQ(Control->GetDragAndDropState(), K.State) << K.DX << "," << K.DY;
        // Ends either outcome, a mere start or a running drag, so that the next row begins from
        // dpNone.
        Release(Control, 50 + K.DX, 50 + K.DY);
        EXPECT_EQ(Control->GetDragAndDropState(), dpNone);
        Log.clear();
        // The next press is no double click.
        Advance(GetDoubleClickTime() + 1);
    }
}

TEST_F(TcxControlTest, DragPhasesEndAcceptedOnRelease) {
    Control->DragAllowed = true;
    // A cursor other than the default, so the check at the end can tell that the former one came
    // back from a mere reset.
    Screen->SetCursor(crHandPoint);
    Press(Control, 50, 50);
    MoveTo(Control, 60, 50);
    EXPECT_EQ(Control->GetDragAndDropState(), dpDragging);
    MoveTo(Control, 70, 50);
    EXPECT_EQ(Screen->GetCursor(), crDrag) << "the operation's cursor while it accepts";
    Release(Control, 70, 50);
    EXPECT_EQ(Control->GetDragAndDropState(), dpNone);
    // The move to 60 begins the operation but logs no drag step; the first one comes with the next
    // move, to 70. The release at the same place adds none.
    EXPECT_EQ(Log, (std::vector<std::string>{"begin", "drag 70", "end accepted"}));
    EXPECT_EQ(Screen->GetCursor(), crHandPoint);
    Screen->SetCursor(crDefault);
}

TEST_F(TcxControlTest, EscAndCancelModeEndTheDragRefused) {
    // Both ways of ending run the same checks: Esc arrives through the keyboard queue, the cancel
    // message directly at the window.
    for (bool ByEsc : {true, false}) {
        Log.clear();
        Control->DragAllowed = true;
        Screen->SetCursor(crHandPoint);
        Press(Control, 50, 50);
        MoveTo(Control, 60, 50);
        ASSERT_EQ(Control->GetDragAndDropState(), dpDragging);
        if (ByEsc) {
            // Key input goes to the focused window, so Esc could not reach the control if the
            // press had not focused it.
            EXPECT_EQ(GetFocus(), Control->GetHandle()) << "the press focused the control";
            TestKey(VK_ESCAPE, true);
            TestKey(VK_ESCAPE, false);
            Pump();
        } else
            SendMessage(Control->GetHandle(), WM_CANCELMODE, 0, 0);
        EXPECT_EQ(Control->GetDragAndDropState(), dpNone);
        // Calling back() on an empty vector is undefined, so this check has to stop the test
        // first.
        ASSERT_FALSE(Log.empty());
        EXPECT_EQ(Log.back(), "end refused");
        EXPECT_EQ(Screen->GetCursor(), crHandPoint) << "the screen cursor comes back";
        EXPECT_NE(GetCapture(), Control->GetHandle());
        // The drag is over but the simulated button is still down. Letting it go, and moving past
        // the double-click time, gives the second round a fresh press.
        Release(Control, 60, 50);
        Advance(GetDoubleClickTime() + 1);
    }
    Screen->SetCursor(crDefault);
}

TEST_F(TcxControlTest, AnImmediateOperationStartsAtThePress) {
    Control->DragAllowed = true;
    TRecordingDragObject::Immediate = true;
    Press(Control, 50, 50);
    // There has been no move yet, so the threshold plays no part here.
    EXPECT_EQ(Control->GetDragAndDropState(), dpDragging);
    Release(Control, 50, 50);
    EXPECT_EQ(Log.front(), "begin");
}

// The handler's state lives outside the control it frees.
TTestControl* ToFree = nullptr;
bool Freed = false;

TEST_F(TcxControlTest, AControlFreedInItsOwnMouseDown) {
    ToFree = Control;
    Freed = false;
    // The handler captures nothing on purpose. Deleting the control destroys its OnMouseDown, and
    // captured state with it, while the handler is still running, so the two variables outside are
    // used instead.
    Control->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        delete ToFree;
        ToFree = nullptr;
        Freed = true;
    };
    // Worked out before the press, as the control cannot be asked for a position once it is gone.
    const TPoint P = At(Control, 50, 50);
    TestMouseMove(P.X, P.Y);
    TestMouseButton(0, true, P.X, P.Y);
    // The release is queued while the control still exists and arrives after it has been freed,
    // which must do no harm either.
    TestMouseButton(0, false, P.X, P.Y);
    Pump();
    EXPECT_TRUE(Freed);
}

class TMenuSource : public TComponent, public IcxPopupMenuSource {
    K_CLASS(TMenuSource, TComponent)
public:
    using TComponent::TComponent;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // Nothing is counted here. The object's life is that of a component, ended by its owner or by
    // delete, and not by the last interface reference.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void Popup(int X, int Y) override { Points.push_back(TPoint{X, Y}); }
    std::vector<TPoint> Points;
};

TEST_F(TcxControlTest, KeyboardContextMenuPopsUpAtTheClientOrigin) {
    auto* Menu = new TMenuSource(Form);
    Control->SetPopupMenu(Menu);
    ASSERT_EQ(Control->GetPopupMenu(), Menu);
    // A point of -1,-1 is how Windows marks a context menu asked for from the keyboard. There is
    // no mouse position to use then, so the control offers its client origin in screen
    // coordinates.
    SendMessage(Control->GetHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Control->GetHandle()),
                PointToLParam(-1, -1));
    ASSERT_EQ(Menu->Points.size(), 1u);
    EXPECT_EQ(Menu->Points[0], Control->ClientToScreen(TPoint{0, 0}));
    // A mouse point is taken where it is.
    const TPoint P = At(Control, 30, 40);
    // The message carries screen coordinates, and the menu is expected to get them unchanged.
    SendMessage(Control->GetHandle(), WM_CONTEXTMENU, 0, PointToLParam(P.X, P.Y));
    ASSERT_EQ(Menu->Points.size(), 2u);
    EXPECT_EQ(Menu->Points[1], P);
    delete Menu;
    EXPECT_EQ(Control->GetPopupMenu(), nullptr) << "a freed menu clears the property";
}

TEST_F(TcxControlTest, AComponentThatIsNoMenuIsIgnored) {
    // A plain component offers no popup menu interface, so the property stays empty and no error
    // is raised.
    auto* Other = new TComponent(Form);
    Control->SetPopupMenu(Other);
    EXPECT_EQ(Control->GetPopupMenu(), nullptr);
}

// --- scroll bars

TEST_F(TcxControlTest, ScrollBarVisibility) {
    struct Case {
        // More than a label: the loop looks for the words "each other" in it to decide how the
        // pages are computed, so rewording a row can change what it tests.
        const char* Name;
        TScrollStyle Style;
        int Width, Height;
        bool AllowHide, Hideable;
        bool H, V, HEnabled, VEnabled;
    };
    // The control is 200 x 150; the bars are 16 thick.
    const Case Cases[] = {
        {"content fits", ssBoth, 150, 100, true, false, false, false, true, true},
        {"taller", ssBoth, 150, 400, true, false, false, true, true, true},
        {"wider and taller", ssBoth, 400, 400, true, false, true, true, true, true},
        {"vertical only allowed", ssVertical, 400, 400, true, false, false, true, true, true},
        {"none allowed", ssNone, 400, 400, true, false, false, false, true, true},
        {"a page covering the range stays disabled", ssBoth, 150, 100, false, false, true, true, false,
         false},
        {"both only because of each other", ssBoth, 195, 145, true, true, false, false, true, true},
        {"both only because of each other, not hideable", ssBoth, 195, 145, true, false, true, true, true,
         true},
        {"a bar its content needs stays", ssBoth, 195, 160, true, true, true, true, true, true},
    };
    // 195 x 145 fits the 200 x 150 control, but not pages of 184 x 134, so there each bar exists
    // only because of the other, and hideable bars both go. At 195 x 160 the height really exceeds
    // 150; the vertical bar then leaves 184 for a width of 195, so the horizontal one stays too.
    for (const Case& C : Cases) {
        Control->ContentWidth = C.Width;
        Control->ContentHeight = C.Height;
        Control->AllowHide = C.AllowHide;
        Control->Hideable = C.Hideable;
        // Pages computed as if the other bar were there: each bar shows
        // only because of the other.
        Control->PagesBesideTheOtherBar = std::string(C.Name).find("each other") != std::string::npos;
        Control->SetScrollBars(C.Style);
        Control->UpdateScrollBars();
        EXPECT_EQ(Control->GetHScrollBarVisible(), C.H) << C.Name;
        EXPECT_EQ(Control->GetVScrollBarVisible(), C.V) << C.Name;
        // A hidden bar's enabled state is not checked, so the table's value for it has no effect.
        if (C.H) {
            EXPECT_EQ(Control->GetHScrollBar()->GetEnabled(), C.HEnabled) << C.Name;
        }
        if (C.V) {
            EXPECT_EQ(Control->GetVScrollBar()->GetEnabled(), C.VEnabled) << C.Name;
        }
        // The grip fills the corner between the two bars, which exists only when both show.
        EXPECT_EQ(Control->GetSizeGrip()->GetVisible(), C.H && C.V) << C.Name;
    }
}

TEST_F(TcxControlTest, BarsLieAlongTheClientBounds) {
    Control->ContentWidth = 400;
    Control->ContentHeight = 400;
    Control->UpdateScrollBars();
    // The bars take 16 each: 200 - 16 = 184 and 150 - 16 = 134. Both stop short of the corner,
    // which is left to the grip.
    EXPECT_EQ(Control->GetClientBounds(), (TRect{0, 0, 184, 134}));
    EXPECT_EQ(Control->GetHScrollBar()->GetBoundsRect(), (TRect{0, 134, 184, 150}));
    EXPECT_EQ(Control->GetVScrollBar()->GetBoundsRect(), (TRect{184, 0, 200, 134}));
    EXPECT_EQ(Control->GetSizeGrip()->GetBoundsRect(), (TRect{184, 134, 200, 150}));
    EXPECT_EQ(Control->GetVScrollBar()->GetPageSize(), 134);
    EXPECT_EQ(Control->GetVScrollBar()->GetMax(), 399);
}

TEST_F(TcxControlTest, AnAlternatingUpdateLocksWithTheChangedBarDisabled) {
    Control->Alternating = true;
    // Showing the bar makes it unneeded and hiding it makes it needed again, so the update cannot
    // settle and has to break off. It keeps the bar in view but disabled.
    Control->UpdateScrollBars();
    EXPECT_TRUE(Control->GetVScrollBar()->GetVisible());
    EXPECT_FALSE(Control->GetVScrollBar()->GetEnabled());
    EXPECT_FALSE(Control->IsScrollBarsLocked()) << "the lock lasts for the outermost update only";
}

TEST_F(TcxControlTest, APageLargerThanTheMaximumIsNeverApplied) {
    // Min 5 .. Max 10 with a page of 6 fits the range but not the bar's rule
    // that the page stays within Max.
    Control->SetScrollBarInfo(sbVertical, 5, 10, 1, 11, 5, true, true);
    EXPECT_FALSE(Control->GetVScrollBar()->Pending.Visible) << "the page covers the range";
    // The range -20 .. 3 has 24 positions, so a page of 5 does not cover it. The page is still
    // above the maximum of 3, and that alone makes the bar count as having nothing to scroll.
    Control->SetScrollBarInfo(sbVertical, -20, 3, 1, 5, 0, true, true);
    EXPECT_FALSE(Control->GetVScrollBar()->Pending.Visible) << "a page above Max";
    // The same values without leave to hide: the bar stays in view and is disabled instead.
    Control->SetScrollBarInfo(sbVertical, -20, 3, 1, 5, 0, true, false);
    EXPECT_TRUE(Control->GetVScrollBar()->Pending.Visible);
    EXPECT_FALSE(Control->GetVScrollBar()->Pending.Enabled);
    // SetScrollBarInfo fills Pending, and ApplyPending hands it to the bar. The oversize page must
    // not raise the bar's own range error on the way.
    EXPECT_NO_THROW(Control->GetVScrollBar()->ApplyPending());
    // A page equal to the maximum is the largest that is still taken as it is.
    Control->SetScrollBarInfo(sbVertical, -20, 3, 1, 3, 0, true, true);
    EXPECT_TRUE(Control->GetVScrollBar()->Pending.Visible);
    EXPECT_NO_THROW(Control->GetVScrollBar()->ApplyPending());
    EXPECT_EQ(Control->GetVScrollBar()->GetPageSize(), 3);
}

TEST_F(TcxControlTest, WheelScrollsOnlyWithTheVerticalBar) {
    Control->ContentWidth = 400;
    // 100 fits the height and 400 exceeds the width, so only the horizontal bar shows, and the
    // wheel must not fall back on it.
    Control->ContentHeight = 100;
    Control->UpdateScrollBars();
    ASSERT_TRUE(Control->GetHScrollBarVisible());
    ASSERT_FALSE(Control->GetVScrollBarVisible());
    // The distance sits in the high word as a signed value, hence the cast. -120 is one notch
    // towards the user, which scrolls down.
    SendMessage(Control->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                PointToLParam(150, 150));
    EXPECT_TRUE(Control->Scrolls.empty());
    Control->ContentHeight = 400;
    Control->UpdateScrollBars();
    SendMessage(Control->GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                PointToLParam(150, 150));
    // One notch gives as many line steps as the wheel setting says, so the expected list is built
    // from that setting and not from a fixed 3.
    EXPECT_EQ(Control->Scrolls, std::vector<std::string>(Mouse->GetWheelScrollLines(), "V+"));
}

TEST_F(TcxControlTest, MiddleButtonScrollsByDistance) {
    Control->ContentWidth = 400;
    Control->ContentHeight = 400;
    Control->UpdateScrollBars();
    const TPoint Anchor = At(Control, 80, 60);
    // 50 below the anchor: speed (50 - 14) / 5 + 1 = 8, a step every 5 ticks of 20 ms.
    Control->AfterScroll = [&] {
        // Letting the button go from within the third step ends the mode there, so exactly three
        // steps are logged. The pointer is 50 away from the press, which makes this release an end
        // and not a click in place.
        if (Control->Scrolls.size() == 3) TestMouseButton(2, false, Anchor.X, Anchor.Y + 50);
    };
    TestMouseMove(Anchor.X, Anchor.Y);
    TestMouseButton(2, true, Anchor.X, Anchor.Y);
    TestMouseMove(Anchor.X, Anchor.Y + 50);
    Pump();
    EXPECT_EQ(Control->Scrolls, (std::vector<std::string>{"V+", "V+", "V+"}));
    ASSERT_EQ(Control->ScrollTimes.size(), 3u);
    EXPECT_EQ(Control->ScrollTimes[1] - Control->ScrollTimes[0], 100u);
    EXPECT_EQ(Control->ScrollTimes[2] - Control->ScrollTimes[1], 100u);
    EXPECT_FALSE(Control->IsMiddleScrolling());
    // The mode holds the mouse while it runs and has to give it back.
    EXPECT_NE(GetCapture(), Control->GetHandle());
}

TEST_F(TcxControlTest, AMiddleClickWithoutMovingKeepsTheModeUntilALeftClick) {
    Control->ContentWidth = 400;
    Control->ContentHeight = 400;
    Control->UpdateScrollBars();
    int LeftDowns = 0;
    Control->OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, int, int) {
        if (Button == mbLeft) ++LeftDowns;
    };
    const TPoint P = At(Control, 80, 60);
    TestMouseMove(P.X, P.Y);
    TestMouseButton(2, true, P.X, P.Y);
    // Released where it was pressed, so the mode goes on without the button and needs another
    // event to end it.
    TestMouseButton(2, false, P.X, P.Y);
    TestMouseButton(0, true, P.X, P.Y);
    TestMouseButton(0, false, P.X, P.Y);
    Pump();
    EXPECT_EQ(LeftDowns, 0) << "the left click ends the mode and is not delivered";
    EXPECT_FALSE(Control->IsMiddleScrolling());
    EXPECT_TRUE(Control->Scrolls.empty()) << "no direction within the neutral zone";
}

// Direction, speed and cursor of middle-button scrolling by where the
// pointer goes from the anchor (the anchor picture is 28 wide: a neutral
// square of 14 on each side; a step every 13 - speed ticks of 20 ms).
TEST_F(TcxControlTest, MiddleButtonDirectionSpeedAndCursor) {
    struct Case {
        const char* Name;
        int Width, Height; // content: 400 shows a bar
        int DX, DY;
        const char* Scroll; // "" for none
        UInt64 Interval;
        TCursor Cursor;
    };
    // The speed is (distance - 14) / 5 + 1 in whole numbers, at most 12. For 30 it is 16 / 5 + 1 =
    // 4, so (13 - 4) * 20 = 180 ms; for 80 it would be 14, is held at 12 and gives 20 ms; for 40
    // it is 6 and gives 140 ms. The vertical direction wins if both distances leave the neutral
    // square, and a direction without a bar is ignored.
    const Case Cases[] = {
        {"down", 400, 400, 0, 50, "V+", 100, crDownScroll}, // speed 8
        {"up at most speed 12", 400, 400, 0, -80, "V-", 20, crUpScroll},
        {"right", 400, 400, 30, 10, "H+", 180, crRightScroll}, // speed 4
        {"a diagonal goes vertical", 400, 400, -20, -20, "V-", 220, crUpScroll},
        {"left with the horizontal bar only", 400, 100, -40, 90, "H-", 140, crLeftScroll},
        {"the horizontal bar alone ignores vertical moves", 400, 100, 5, 90, "", 0, crHorScroll},
        {"down with the vertical bar only", 150, 400, 90, 20, "V+", 220, crDownScroll},
        {"the vertical bar alone ignores horizontal moves", 150, 400, 90, 5, "", 0, crVerScroll},
        {"within the neutral square", 400, 400, 5, -5, "", 0, crFullScroll},
    };
    // Esc has to reach the control, as it ends the mode in these cases.
    Control->SetFocus();
    for (const Case& C : Cases) {
        Control->ContentWidth = C.Width;
        Control->ContentHeight = C.Height;
        Control->UpdateScrollBars();
        Control->Scrolls.clear();
        Control->ScrollTimes.clear();
        // Apart in time, so that no press makes a double click.
        Advance(1000);
        const TPoint Anchor = At(Control, 100, 100);
        // These belong to one case. The two handlers capture them by reference and are set anew
        // each time round, before any input of the case is sent.
        HCURSOR Cursor = nullptr;
        HWND AnchorWindow = nullptr;
        TRect AnchorRect{};
        bool AnchorHasRegion = false;
        // Esc ends the mode after it is dispatched: the cursor then is the
        // one the mode shows.
        Control->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
            if (Key == VK_ESCAPE && Control->IsMiddleScrolling()) Cursor = GetCursor();
        };
        Control->AfterScroll = [&] {
            // The callback is a plain function and cannot capture, so the address of the result
            // travels in its parameter. The anchor is recognised by its styles: a visible,
            // top-most popup.
            EnumWindows(
                [](HWND Wnd, LPARAM Param) -> BOOL {
                    if ((GetWindowLongPtr(Wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
                        (GetWindowLongPtr(Wnd, GWL_STYLE) & WS_POPUP) && IsWindowVisible(Wnd))
                        *reinterpret_cast<HWND*>(Param) = Wnd;
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&AnchorWindow));
            if (AnchorWindow) {
                GetWindowRect(AnchorWindow, &AnchorRect);
                HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
                AnchorHasRegion = GetWindowRgn(AnchorWindow, Rgn) != ERROR;
                DeleteObject(Rgn);
            }
            // Two steps are enough to measure one interval.
            if (Control->Scrolls.size() == 2) TestKey(VK_ESCAPE, true);
        };
        TestMouseMove(Anchor.X, Anchor.Y);
        Pump();
        TestMouseButton(2, true, Anchor.X, Anchor.Y);
        TestMouseMove(Anchor.X + C.DX, Anchor.Y + C.DY);
        // A case without scrolling never gets to AfterScroll, so Esc must already be in the queue
        // or nothing would end the mode.
        if (!*C.Scroll) TestKey(VK_ESCAPE, true);
        Pump();
        EXPECT_FALSE(Control->IsMiddleScrolling()) << C.Name;
        // Esc has ended the mode with the key and the middle button still down; both go up before
        // the next case.
        TestKey(VK_ESCAPE, false);
        TestMouseButton(2, false, Anchor.X + C.DX, Anchor.Y + C.DY);
        Pump();
        EXPECT_EQ(Cursor, Screen->GetCursors(C.Cursor)) << C.Name;
        if (!*C.Scroll) {
            EXPECT_TRUE(Control->Scrolls.empty()) << C.Name;
            continue;
        }
        EXPECT_EQ(Control->Scrolls, (std::vector<std::string>{C.Scroll, C.Scroll})) << C.Name;
        ASSERT_EQ(Control->ScrollTimes.size(), 2u) << C.Name;
        EXPECT_EQ(Control->ScrollTimes[1] - Control->ScrollTimes[0], C.Interval) << C.Name;
        // The anchor: a top-most popup of the picture's size centred on the
        // press, with an elliptic region, gone when the mode ends.
        ASSERT_NE(AnchorWindow, nullptr) << C.Name;
        EXPECT_EQ(AnchorRect, (TRect{Anchor.X - 14, Anchor.Y - 14, Anchor.X + 14, Anchor.Y + 14})) << C.Name;
        EXPECT_TRUE(AnchorHasRegion) << C.Name;
        // The handle was noted while the mode was running, so this shows that the window was
        // destroyed and not merely hidden.
        EXPECT_FALSE(IsWindow(AnchorWindow)) << C.Name;
    }
}

TEST_F(TcxControlTest, MiddleButtonScrollingEndsOnAWheelOrAnotherButtonWithoutDeliveringIt) {
    Control->ContentWidth = 400;
    Control->ContentHeight = 400;
    Control->UpdateScrollBars();
    int RightDowns = 0;
    Control->OnMouseDown = [&](TObject*, TMouseButton Button, TShiftState, int, int) {
        if (Button == mbRight) ++RightDowns;
    };
    const TPoint P = At(Control, 80, 60);
    // The middle click in place leaves the mode on in both rounds, so what follows it, a wheel
    // turn and then a right click, is what ends it.
    for (int Ending = 0; Ending < 2; ++Ending) {
        Advance(1000);
        TestMouseMove(P.X, P.Y);
        TestMouseButton(2, true, P.X, P.Y);
        TestMouseButton(2, false, P.X, P.Y);
        if (Ending == 0) {
            // Turned by the user, so it waits behind the buttons pressed before it.
            TestMouseWheel(-120, P.X, P.Y);
        } else {
            TestMouseButton(1, true, P.X, P.Y);
            TestMouseButton(1, false, P.X, P.Y);
        }
        Pump();
        EXPECT_FALSE(Control->IsMiddleScrolling()) << Ending;
        EXPECT_TRUE(Control->Scrolls.empty()) << "the wheel message is not delivered";
    }
    // The right press was used up by ending the mode, so the control's handler did not see it.
    EXPECT_EQ(RightDowns, 0);
}

TEST_F(TcxControlTest, TheOwnScrollBarsAndGrip) {
    TcxControlScrollBar* Bars[] = {Control->GetHScrollBar(), Control->GetVScrollBar()};
    ASSERT_NE(Bars[0], nullptr);
    EXPECT_EQ(Bars[0]->GetKind(), sbHorizontal);
    EXPECT_EQ(Bars[1]->GetKind(), sbVertical);
    for (TcxControlScrollBar* Bar : Bars) {
        EXPECT_EQ(Bar->GetOwner(), Control);
        EXPECT_EQ(Bar->GetParent(), Control);
        EXPECT_TRUE(Control->IsInternalControl(Bar));
        EXPECT_EQ(Bar->GetColor(), clBtnFace);
        EXPECT_FALSE(Bar->GetControlStyle().Contains(csFramed));
        EXPECT_TRUE(Bar->GetControlStyle().Contains(csNoDesignVisible));
        EXPECT_FALSE(Bar->GetTabStop());
        // The bars exist as soon as the window does, but stay hidden until an update finds
        // something to scroll.
        EXPECT_FALSE(Bar->GetVisible());
        // Each bar has a look-and-feel object of its own, linked to the control's as its master
        // instead of sharing it.
        EXPECT_EQ(Bar->GetLookAndFeel()->GetMasterLookAndFeel(), Control->GetLookAndFeel());
        EXPECT_EQ(Bar->Perform(CM_DESIGNHITTEST, 0, 0), 1) << "it takes the mouse in the designer";
    }
    TcxSizeGrip* Grip = Control->GetSizeGrip();
    EXPECT_TRUE(Control->IsInternalControl(Grip));
    EXPECT_EQ(Grip->GetColor(), clBtnFace);
    EXPECT_TRUE(Grip->GetControlStyle().Contains(csNoDesignVisible));
    EXPECT_FALSE(Control->IsInternalControl(Form));
}

TEST_F(TcxControlTest, BarsOfAReplicatableControlAreReplicatable) {
    for (bool Replicatable : {false, true}) {
        auto* C = new TTestControl(Form);
        if (Replicatable) {
            TControlStyle Style = C->GetControlStyle();
            Style.Include(csReplicatable);
            // Set before the parent and the window: the bars and the grip come into being with the
            // window and take the flag over then.
            C->SetControlStyle(Style);
        }
        C->SetParent(Form);
        // Forces the window, and with it the bars, to be created now.
        C->HandleNeeded();
        ASSERT_NE(C->GetHScrollBar(), nullptr);
        TControl* Parts[] = {C->GetHScrollBar(), C->GetVScrollBar(), C->GetSizeGrip()};
        for (TControl* Part : Parts)
            EXPECT_EQ(Part->GetControlStyle().Contains(csReplicatable), Replicatable);
        delete C;
    }
}

TEST_F(TcxControlTest, ClickingAScrollBarFocusesTheControl) {
    Control->ContentWidth = 400;
    Control->ContentHeight = 400;
    Control->UpdateScrollBars();
    auto* Other = new TTestControl(Form);
    Other->SetParent(Form);
    Other->SetBounds(250, 10, 100, 100);
    Pump();
    // The focus is put elsewhere first, otherwise the check after the click would hold without the
    // click doing anything.
    Other->SetFocus();
    ASSERT_FALSE(Control->Focused());
    TcxControlScrollBar* Bar = Control->GetVScrollBar();
    // Half of the 16 pixel thickness across and 8 from the lower end is the middle of the down
    // arrow, so the press moves the position one line, from 0 to 1.
    Click(Bar, 8, Bar->GetHeight() - 8);
    EXPECT_TRUE(Control->Focused());
    EXPECT_EQ(Bar->GetPosition(), 1) << "and the press scrolls as usual";
}

// Bars whose thickness differs from the system's take it again, and the
// control lays them out anew; every frame calculation asks for this check.
TEST_F(TcxControlTest, BarsTakeTheSystemThicknessAgain) {
    Control->ContentWidth = 400;
    Control->ContentHeight = 400;
    Control->UpdateScrollBars();
    // Makes both bars thinner than the system's, so the message below has something to put right.
    Control->GetHScrollBar()->SetHeight(10);
    Control->GetVScrollBar()->SetWidth(10);
    SendMessage(Control->GetHandle(), CXM_NCMETRICSCHANGED, 0, 0);
    EXPECT_EQ(Control->GetHScrollBar()->GetHeight(), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(Control->GetVScrollBar()->GetWidth(), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(Control->GetHScrollBar()->GetBoundsRect(), (TRect{0, 134, 184, 150}));
    EXPECT_EQ(Control->GetVScrollBar()->GetBoundsRect(), (TRect{184, 0, 200, 134}));
    Control->MetricsChanges = 0;
    // Nothing is moved or resized; the call only makes Windows calculate the frame again. The
    // single message counted afterwards therefore comes from that calculation.
    SetWindowPos(Control->GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(Control->MetricsChanges, 1);
}

TEST_F(TcxControlTest, SettingsChangeOfScrollBarSizesReachesRegisteredControls) {
    HWND Window = GetSettingsController()->GetWindow();
    ASSERT_NE(Window, nullptr);
    Control->MetricsChanges = 0;
    // Sent to the settings controller's window and not to the control, so a count of 1 means that
    // the controller passed it on.
    SendMessage(Window, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    EXPECT_EQ(Control->MetricsChanges, 1);
    SendMessage(Window, WM_SETTINGCHANGE, SPI_GETWORKAREA + 1, 0);
    EXPECT_EQ(Control->MetricsChanges, 1) << "another setting reaches no control";
    // A freed component leaves its owner's list, so Form will not free it a second time. The
    // fixture's pointer must not be used after this.
    delete Control;
    EXPECT_EQ(GetSettingsController()->GetWindow(), nullptr) << "the last control frees the window";
}

// --- mouse tracking

class THotControl : public TcxControl, public IcxMouseTrackingCaller {
    K_CLASS(THotControl, TcxControl)
public:
    using TcxControl::TcxControl;
    // The tracker keeps a pointer to its caller. Left registered, it would call MouseLeave on a
    // destroyed object at a later tick.
    ~THotControl() override { EndMouseTracking(this); }
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    void MouseLeave() override { Hot = false; }
    bool Hot = false;

protected:
    // Turns hot and asks for tracking on a move; MouseLeave, called by the tracker, is the way
    // back. The control is both what is tracked, over its client rectangle, and the caller to
    // tell.
    void MouseMove(TShiftState Shift, int X, int Y) override {
        TcxControl::MouseMove(Shift, X, Y);
        Hot = true;
        BeginMouseTracking(this, GetClientRect(), this);
    }
};

TEST_F(TcxControlTest, LeavingEndsTracking) {
    auto* Hot = new THotControl(Form);
    Hot->SetParent(Form);
    Hot->SetBounds(250, 10, 60, 30);
    Pump();
    MoveTo(Hot, 10, 10);
    EXPECT_TRUE(Hot->Hot);
    EXPECT_EQ(GetMouseTrackingCount(), 1);
    MoveTo(Form, 5, 200);
    // The move alone changes nothing yet; the tick that runs now finds the pointer outside, calls
    // MouseLeave and drops the entry.
    Advance(10);
    EXPECT_FALSE(Hot->Hot);
    EXPECT_EQ(GetMouseTrackingCount(), 0);
}

// The loop's clock in the test below: each wait moves it on by what was
// asked; at the wait numbered LeaveAt the pointer leaves the window, and at
// the wait numbered StopAt a message ends the waiting.
class TWaitCountingClock : public TManualTickClock {
public:
    using TManualTickClock::TManualTickClock;
    // Moves the time on before counting, and acts on the count last, so the pointer's leaving
    // falls at the end of the chosen wait. WM_NULL asks for nothing and merely gives the loop a
    // message to return for.
    void Sleep(Cardinal Milliseconds) override {
        Advance(Milliseconds);
        ++Waits;
        if (Waits == LeaveAt) TestMouseMove(20, 20);
        if (Waits == StopAt) PostMessageA(Application->GetHandle(), WM_NULL, 0, 0);
    }
    int Waits = 0;
    // The count starts at 0 and rises, so -1 is not met and the action stays off until a test sets
    // a number.
    int LeaveAt = -1;
    int StopAt = -1;
};

// With the pointer resting on a tracked control, the tracking's ticks run
// inside the loop's wait: the loop goes idle once, not once per tick, and
// the tracking goes on. When the pointer leaves, the next tick ends the
// tracking and wakes the loop.
TEST_F(TcxControlTest, ATrackingTickCostsNoIdlePass) {
    auto* Hot = new THotControl(Form);
    Hot->SetParent(Form);
    Hot->SetBounds(250, 10, 60, 30);
    Pump();
    MoveTo(Hot, 10, 10);
    ASSERT_TRUE(Hot->Hot);
    ASSERT_EQ(GetMouseTrackingCount(), 1);
    // Starts at the fixture clock's time, so the change of clocks makes no jump for timers already
    // set.
    TWaitCountingClock Clock(FClock->Now());
    // Declared after the clock and so ended before it, which puts the former clock back while this
    // one still exists.
    TTickClockScope Scope(&Clock);
    int IdlePasses = 0;
    Application->OnIdle = [&](TObject*, bool&) { ++IdlePasses; };
    Clock.StopAt = 30;
    while (Clock.Waits < Clock.StopAt)
        Application->HandleMessage();
    EXPECT_GE(Clock.Waits, 30);
    // One idle pass for each of the 30 waits would give about 30. Two leaves room for a pass at
    // the start and one at the end.
    EXPECT_LE(IdlePasses, 2) << "one idle pass per tick";
    EXPECT_TRUE(Hot->Hot);
    EXPECT_EQ(GetMouseTrackingCount(), 1);

    Clock.Waits = 0;
    Clock.StopAt = 100;
    Clock.LeaveAt = 5;
    // The limit of 100 ends the loop if tracking does not, and StopAt has the same value, so that
    // the last wait comes back with a message.
    while (GetMouseTrackingCount() > 0 && Clock.Waits < 100)
        Application->HandleMessage();
    // The pointer leaves during the fifth wait. No sixth is counted, so the tick that noticed it
    // also woke the loop.
    EXPECT_EQ(Clock.Waits, 5) << "the tick after the pointer left ended the tracking";
    EXPECT_FALSE(Hot->Hot);
    EXPECT_EQ(GetMouseTrackingCount(), 0);
    // The handler refers to the local IdlePasses and must not outlive it.
    Application->OnIdle = nullptr;
}

TEST_F(TcxControlTest, AHotControlOnADialogClosedByItsOwnClick) {
    TForm* Dialog = new TForm(Application);
    Dialog->SetBorderStyle(bsNone);
    Dialog->SetBounds(500, 100, 200, 100);
    auto* Hot = new THotControl(Dialog);
    Hot->SetParent(Dialog);
    Hot->SetBounds(10, 10, 60, 30);
    // The click closes and frees the dialog once the click is handled.
    Hot->OnClick = [Dialog](TObject*) { Dialog->Release(); };
    Dialog->Show();
    Pump();
    Click(Hot, 10, 10);
    EXPECT_EQ(GetMouseTrackingCount(), 0) << "the control's destruction ended its tracking";
    // Gives later ticks a chance to run with the control and its dialog gone.
    Advance(50);
}

TEST_F(TcxControlTest, ATrackedControlFreedWithoutEndingIsForgotten) {
    // A plain control does not end its tracking when it is destroyed, so the tracker itself has to
    // notice.
    TcxControl* Plain = new TcxControl(Form);
    // The caller is separate from the control and outlives it, so a wrong call to MouseLeave after
    // the control's end would be counted and not lost.
    struct TCaller : IcxMouseTrackingCaller {
        HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
        Integer _AddRef() override { return -1; }
        Integer _Release() override { return -1; }
        void MouseLeave() override { ++Leaves; }
        int Leaves = 0;
    } Caller;
    BeginMouseTracking(Plain, TRect{0, 0, 10, 10}, &Caller);
    EXPECT_EQ(GetMouseTrackingCount(), 1);
    delete Plain;
    EXPECT_EQ(GetMouseTrackingCount(), 0);
    Advance(50);
    EXPECT_EQ(Caller.Leaves, 0);
    // A caller left at the end is freed quietly.
    BeginMouseTracking(nullptr, TRect{0, 0, 10, 10}, &Caller);
    // Here an entry is still registered, this time without a control, and finalizing has to remove
    // it.
    EXPECT_NO_THROW(FinalizeMouseTracking());
    EXPECT_EQ(GetMouseTrackingCount(), 0);
}

// A control that shows an 8 x 8 red image while the framework drags it and
// paints itself in PaintColor.
class TImageDragControl : public TcxControl {
    K_CLASS(TImageDragControl, TcxControl)
public:
    using TcxControl::TcxControl;
    TColor PaintColor = clBlue;
    int Drawn = 0;
    bool Refuse = false;
    bool HasDragImages() override { return true; }
    TSize GetDragImagesSize() override { return TSize{8, 8}; }
    // Drawn counts how often the image is made, which tells a fresh image for a new drag from one
    // that is reused.
    void DrawDragImage(TcxCanvas* ACanvas, const TRect& R) override {
        ACanvas->FillRect(R, clRed);
        ++Drawn;
    }
    bool StartDrag(TDragObject*) override { return !Refuse; }
    // Whether the drag image was on the screen while the control painted.
    std::vector<bool> ImageShownWhilePainting;

protected:
    void Paint() override {
        // Looks at the image before painting anything. The list is known only while a test sets
        // the pointer, so other paints leave no entry.
        if (FDragImagesForTest) ImageShownWhilePainting.push_back(FDragImagesForTest->GetDragImageShown());
        GetCanvas()->FillRect(GetClientRect(), PaintColor);
    }

public:
    TDragImageList* FDragImagesForTest = nullptr;
};

TEST_F(TcxControlTest, AFrameworkDragShowsTheControlsImageAndPaintsUnderIt) {
    auto* Dragged = new TImageDragControl(Form);
    Dragged->SetParent(Form);
    Dragged->SetBounds(10, 170, 200, 100);
    Pump();
    EXPECT_TRUE(Dragged->GetControlStyle().Contains(csDisplayDragImage));
    MoveTo(Dragged, 50, 50);
    // The argument starts the drag at once, without waiting for the pointer to move.
    Dragged->BeginDrag(true);
    ASSERT_TRUE(Dragged->Dragging());
    EXPECT_NE(dynamic_cast<TcxDragControlObject*>(GetDragObject()), nullptr) << "the library's drag object";
    auto* Images = dynamic_cast<TcxDragImageList*>(Dragged->GetDragImages());
    ASSERT_NE(Images, nullptr);
    EXPECT_EQ(Images->GetCount(), 1);
    EXPECT_EQ(Images->GetWidth(), 8);
    EXPECT_EQ(Dragged->Drawn, 1);
    MoveTo(Dragged, 60, 60);
    EXPECT_TRUE(Images->GetDragImageShown()) << "over a control that shows drag images";

    // The image is off the screen while the control paints under it.
    Dragged->FDragImagesForTest = Images;
    Dragged->Invalidate();
    // Paints now and not at some later message, so exactly one entry is expected in the list.
    UpdateWindow(Dragged->GetHandle());
    EXPECT_EQ(Dragged->ImageShownWhilePainting, std::vector<bool>{false});
    EXPECT_TRUE(Images->GetDragImageShown()) << "shown again after the paint";
    // Cleared before the drag ends, so that later paints do not look at this list again.
    Dragged->FDragImagesForTest = nullptr;
    Dragged->EndDrag(false);

    // The images are drawn afresh for the next drag; a refused start
    // leaves no drag.
    Dragged->BeginDrag(true);
    ASSERT_NE(Dragged->GetDragImages(), nullptr);
    // 1 from the first drag and 1 from this one: starting again draws again.
    EXPECT_EQ(Dragged->Drawn, 2);
    Dragged->EndDrag(false);
    Dragged->Refuse = true;
    Dragged->BeginDrag(true);
    EXPECT_FALSE(Dragged->Dragging());
    // A refusal has to leave the framework without a drag object, beyond the control not being
    // dragged.
    EXPECT_EQ(GetDragObject(), nullptr);
}

} // namespace

#include "platform/vcl/ExtCtrls.h"

namespace {

// The look-and-feel tells the control what changed.
class TLookAndFeelListener : public TcxControl {
    K_CLASS(TLookAndFeelListener, TcxControl)
public:
    using TcxControl::TcxControl;
    std::vector<TcxLookAndFeelValues> Changes;

protected:
    // Records the set of changes as it arrives, one entry per call, so the test can see both how
    // many notices came and what each one named.
    void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) override {
        TcxControl::LookAndFeelChanged(Sender, ChangedValues);
        Changes.push_back(ChangedValues);
    }
};

TEST_F(TcxControlTest, ALookAndFeelChangeNamesWhatChanged) {
    auto* C = new TLookAndFeelListener(Form);
    // Picks a kind other than the present one, whatever that is, so the assignment is a real
    // change. The next line does the same by turning the native style round.
    C->GetLookAndFeel()->SetKind(C->GetLookAndFeel()->GetKind() == lfFlat ? lfStandard : lfFlat);
    C->GetLookAndFeel()->SetNativeStyle(!C->GetLookAndFeel()->GetNativeStyle());
    EXPECT_EQ(C->Changes, (std::vector<TcxLookAndFeelValues>{TcxLookAndFeelValues{lfvKind},
                                                              TcxLookAndFeelValues{lfvNativeStyle}}));
}

// Before its window exists a control has no bars of its own yet; asking
// where they would lie must not fail.
TEST_F(TcxControlTest, BarBoundsBeforeTheWindowExists) {
    // Made without an owner, so the test has to delete it.
    auto* C = new TTestControl(nullptr);
    C->SetBounds(0, 0, 120, 90);
    ASSERT_FALSE(C->HandleAllocated());
    // With no bars to ask, the thickness has to come from the system.
    const int H = GetSystemMetrics(SM_CYHSCROLL), V = GetSystemMetrics(SM_CXVSCROLL);
    const TRect Client = C->GetClientBounds();
    // With no bars to take room from the client, the places are worked out just outside it: the
    // horizontal bar below, the vertical one to the right and the grip at the corner between them.
    EXPECT_EQ(C->GetHScrollBarBounds(), (TRect{Client.Left, Client.Bottom, Client.Right, Client.Bottom + H}));
    EXPECT_EQ(C->GetVScrollBarBounds(), (TRect{Client.Right, Client.Top, Client.Right + V, Client.Bottom}));
    EXPECT_EQ(C->GetSizeGripBounds(), (TRect{Client.Right, Client.Bottom, Client.Right + V, Client.Bottom + H}));
    delete C;
}

// Fixture for automatic dragging, where the framework looks for a drag while it is still handling
// the press. A test sets Move and ReleaseAfterMove before pressing, and the mouse-down handler
// queues the input they describe.
struct TcxControlAutoDragTest : TcxControlTest {
    void SetUp() override {
        TcxControlTest::SetUp();
        Control->SetDragMode(dmAutomatic);
        Control->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
            Downs.push_back(TPoint{X, Y});
            // The mouse moves on while the press is being handled; the
            // detection measures from where the pointer is when it begins,
            // so the pointer goes back to the press after the queued input
            // (injecting input moves it).
            const TPoint P = At(Control, X, Y);
            if (Move.X != 0 || Move.Y != 0) TestMouseMove(P.X + Move.X, P.Y + Move.Y);
            // A move that starts no drag is followed by the release, which
            // ends the detection.
            if (ReleaseAfterMove) TestMouseButton(0, false, P.X + Move.X, P.Y + Move.Y);
            SetCursorPos(P.X, P.Y);
        };
        Control->OnStartDrag = [this](TObject*) { ++Starts; };
        Control->OnEndDrag = [this](TObject*, TObject*, int, int) { ++Ends; };
    }
    // Where the pointer goes after the press, relative to it; 0,0 queues no move.
    TPoint Move{0, 0};
    bool ReleaseAfterMove = true;
    std::vector<TPoint> Downs;
    int Starts = 0, Ends = 0;
};

TEST_F(TcxControlAutoDragTest, APressThatMovesPastTheThresholdStartsTheDrag) {
    struct Case {
        TPoint Move;
        bool Drags;
    };
    // The detection box is twice the threshold (5) wide around the press,
    // its left and top edges inside it, its right and bottom edges outside.
    const Case Cases[] = {{{4, 0}, false},  {{5, 0}, true},  {{0, 4}, false},   {{0, 5}, true},
                          {{-5, 0}, false}, {{0, -5}, false}, {{-5, -5}, false}, {{-6, 0}, true},
                          {{0, -6}, true},  {{0, 0}, false}};
    // With the press at 50 the box runs from 45 up to but not including 55. A move of -5 lands on
    // 45, still inside, while +5 lands on 55, outside, and -6 on 44, outside as well.
    for (const Case& K : Cases) {
        Downs.clear();
        Starts = Ends = 0;
        Move = K.Move;
        // A row that drags keeps the button down, as the release would end the drag before it
        // could be checked. The other rows need the release, or the detection would have nothing
        // to end it.
        ReleaseAfterMove = !K.Drags;
        Press(Control, 50, 50);
        EXPECT_EQ(Downs, (std::vector<TPoint>{TPoint{50, 50}})) << "the press reaches the control";
        EXPECT_EQ(Control->Dragging(), K.Drags) << K.Move.X << "," << K.Move.Y;
        EXPECT_EQ(Starts, K.Drags ? 1 : 0) << K.Move.X << "," << K.Move.Y;
        if (K.Drags) {
            Release(Control, 50 + K.Move.X, 50 + K.Move.Y);
            EXPECT_FALSE(Control->Dragging());
            EXPECT_EQ(Ends, 1);
        }
        Pump();
        Advance(GetDoubleClickTime() + 1);
        // Whichever way the detection ended, it must leave no window holding the mouse.
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(TcxControlAutoDragTest, APressOverAGraphicChildIsTheChilds) {
    // A paint box has no window of its own, so the press arrives at the control's window, and the
    // control has to pass it to the child under the pointer.
    auto* Child = new TPaintBox(Form);
    Child->SetParent(Control);
    Child->SetBounds(20, 30, 40, 40);
    std::vector<TPoint> ChildDowns;
    Child->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        ChildDowns.push_back(TPoint{X, Y});
    };
    Pump();
    // Press and release queued together: the release ends the detection
    // that the press starts.
    const TPoint P = At(Control, 25, 40);
    TestMouseMove(P.X, P.Y);
    TestMouseButton(0, true, P.X, P.Y);
    TestMouseButton(0, false, P.X, P.Y);
    Pump();
    // The child gets the point in its own coordinates: 25 - 20 = 5 and 40 - 30 = 10.
    EXPECT_EQ(ChildDowns, (std::vector<TPoint>{TPoint{5, 10}}));
    EXPECT_TRUE(Downs.empty()) << "the control's own handler does not see it";
    EXPECT_FALSE(Control->Dragging());
    // Beside the child the press is the control's again.
    Advance(GetDoubleClickTime() + 1);
    // No move is queued this time. ReleaseAfterMove is still true, so the handler queues the
    // release that ends the detection.
    Move = TPoint{0, 0};
    Press(Control, 100, 100);
    EXPECT_EQ(Downs, (std::vector<TPoint>{TPoint{100, 100}}));
    Pump();
}

} // namespace
