/*
 * Drives a graphic button through a simulated window system and checks its mouse states, events,
 * grouping, accelerator, fonts, drop-down menu and sizing. The fixture shows a form, NewButton
 * puts buttons on it, and the mouse helpers turn button coordinates into screen ones, feed the
 * input and pump the messages, so handlers have run before a check reads the state. The tables in
 * the mouse-state and group tests are one continuous run: each row starts from what the row before
 * it left, so their order matters. Handlers record into the probe or into locals, which the checks
 * then compare.
 */
#include "controls/JvButton.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/VclInputSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The base button, with its paint recorded.
class TButtonProbe : public TJvCustomGraphicButton {
public:
    using TJvCustomGraphicButton::DrawDropArrow;
    using TJvCustomGraphicButton::HandleSpecialKey;
    using TJvCustomGraphicButton::TJvCustomGraphicButton;
    std::vector<std::string> Events;
    // Copied inside the click handler, because by the time the mouse helper returns the button has
    // already dropped its pressed state.
    TJvButtonMouseState StateAtClick;

protected:
    // The base paints first and leaves its font colour on the canvas, so reading it afterwards
    // tells which font the face was drawn with. FaceFont stays clNone until the first paint.
    void PaintFace(TCanvas* Canvas) override {
        TJvCustomGraphicButton::PaintFace(Canvas);
        FaceFont = Canvas->GetFont()->GetColor();
    }

public:
    TColor FaceFont = clNone;
};

class JvButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
    }
    // The form goes first, taking the buttons it owns with it, while the window system they live
    // in still exists. The reset then keeps mouse and window state from reaching the next test.
    void TearDown() override {
        Form->Free();
        TestResetWindowSystem();
    }
    // The size of 40 by 30 is relied on elsewhere: the drop-down test takes (0, 30) as the
    // bottom-left corner and 40 and 20 as alignment offsets. Callers space Left by 50 so that the
    // buttons don't overlap. A GroupIndex of 0 means no group.
    TButtonProbe* NewButton(Integer Left, Integer GroupIndex = 0) {
        auto* B = new TButtonProbe(Form);
        B->SetParent(Form);
        B->SetBounds(Left, 10, 40, 30);
        B->SetGroupIndex(GroupIndex);
        return B;
    }
    // A point of the button in screen coordinates.
    static TPoint At(TControl* C, int X, int Y) { return C->ClientToScreen(TPoint{X, Y}); }
    // X and Y count from the button's own corner and may lie outside it, which is how the tests
    // leave the button: (100, 100) is beyond its 40 by 30 area.
    static void Move(TControl* C, int X, int Y) {
        const TPoint P = At(C, X, Y);
        TestMouseMove(P.x, P.y);
        TestPumpMessages();
    }
    static void Press(TControl* C, bool Down, int X, int Y) {
        const TPoint P = At(C, X, Y);
        TestMouseButton(true, Down, P.x, P.y);
        TestPumpMessages();
    }
    // The move comes first so that the button is hovered when the press arrives, as with a real
    // mouse.
    static void ClickOn(TControl* C) {
        Move(C, 5, 5);
        Press(C, true, 5, 5);
        Press(C, false, 5, 5);
    }

    TForm* Form = nullptr;
};

using S = TJvButtonMouseState;

} // namespace

TEST_F(JvButtonTest, ConstructionDefaults) {
    // It has neither owner nor parent, so the form won't free it and the test does so itself at
    // the end.
    auto* B = new TButtonProbe(nullptr);
    EXPECT_EQ(40, B->GetWidth());
    EXPECT_EQ(40, B->GetHeight());
    EXPECT_FALSE(B->GetControlStyle().Contains(csOpaque));
    EXPECT_FALSE(B->GetControlStyle().Contains(csDoubleClicks));
    EXPECT_EQ(69u, B->GetHotTrackFontOptions().ToInt());
    EXPECT_FALSE(B->GetDown());
    EXPECT_EQ(0, B->GetGroupIndex());
    EXPECT_TRUE(B->GetMouseStates().Empty());
    B->SetFlat(false);
    EXPECT_TRUE(B->GetControlStyle().Contains(csOpaque));
    B->SetFlat(true);
    EXPECT_FALSE(B->GetControlStyle().Contains(csOpaque));
    B->Free();
}

TEST_F(JvButtonTest, StatesFollowTheMouse) {
    TButtonProbe* B = NewButton(20);
    B->SetOnClick(TNotifyEvent([B](TObject*) {
        B->Events.push_back("click");
        B->StateAtClick = B->GetMouseStates();
    }));
    // The steps cross the button's edge four times, but the two crossings made with the mouse
    // button held must add no event. That is why the expected list holds a single enter and a
    // single leave.
    B->SetOnMouseEnter(TNotifyEvent([B](TObject*) { B->Events.push_back("enter"); }));
    B->SetOnMouseLeave(TNotifyEvent([B](TObject*) { B->Events.push_back("leave"); }));
    struct Step {
        const char* Name;
        int Action; // 0 move, 1 press, 2 release
        int X, Y;
        S Expected;
    };
    const Step Steps[] = {
        {"hover", 0, 5, 5, S{bsMouseInside}},
        {"pressed", 1, 5, 5, S{bsMouseInside, bsMouseDown}},
        {"pressed-outside", 0, 100, 100, S{bsMouseDown}},
        {"pressed again", 0, 6, 6, S{bsMouseInside, bsMouseDown}},
        {"released over it", 2, 6, 6, S{bsMouseInside}},
        {"up", 0, 200, 150, S{}},
    };
    for (const Step& St : Steps) {
        SCOPED_TRACE(St.Name);
        if (St.Action == 0)
            Move(B, St.X, St.Y);
        else
            Press(B, St.Action == 1, St.X, St.Y);
        EXPECT_EQ(St.Expected, B->GetMouseStates());
    }
    // The click runs while the button still shows pressed.
    EXPECT_EQ((std::vector<std::string>{"enter", "click", "leave"}), B->Events);
    EXPECT_EQ((S{bsMouseInside, bsMouseDown}), B->StateAtClick);
}

TEST_F(JvButtonTest, ReleasedOutsideDoesNotClick) {
    TButtonProbe* B = NewButton(20);
    int Clicks = 0;
    B->SetOnClick(TNotifyEvent([&](TObject*) { ++Clicks; }));
    Move(B, 5, 5);
    Press(B, true, 5, 5);
    // X = 120 is past the button's width of 40, so the release arrives outside while the press
    // began inside.
    Move(B, 120, 5);
    Press(B, false, 120, 5);
    EXPECT_EQ(0, Clicks);
    EXPECT_FALSE(B->GetMouseStates().Contains(bsMouseDown));
}

TEST_F(JvButtonTest, DisabledButtonIgnoresTheMouse) {
    TButtonProbe* B = NewButton(20);
    int Downs = 0, Enters = 0;
    B->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; });
    B->SetOnMouseEnter(TNotifyEvent([&](TObject*) { ++Enters; }));
    // Hovering before the button is disabled gives it a state to lose; otherwise the check for an
    // empty state would pass without disabling having done anything.
    Move(B, 5, 5);
    EXPECT_EQ(1, Enters);
    B->SetEnabled(false);
    EXPECT_TRUE(B->GetMouseStates().Empty()); // disabling empties the state
    // Going away and coming back makes a fresh entry, which an enabled button would report as a
    // second enter.
    Move(B, 100, 100);
    Move(B, 5, 5);
    Press(B, true, 5, 5);
    Press(B, false, 5, 5);
    EXPECT_EQ(0, Downs);
    EXPECT_EQ(1, Enters);
    // And a direct enter message does nothing either.
    B->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(1, Enters);
}

// The same SetDown(true) is tried before and after a group is given: with index 0 it is ignored,
// with index 3 it takes effect. AllowAllUp is not set here, so lowering the group's down button by
// code is refused as well.
TEST_F(JvButtonTest, DownNeedsAGroup) {
    TButtonProbe* B = NewButton(20);
    B->SetDown(true);
    EXPECT_FALSE(B->GetDown());
    B->SetGroupIndex(3);
    B->SetDown(true);
    EXPECT_TRUE(B->GetDown());
    B->SetDown(false); // only another member raises it
    EXPECT_TRUE(B->GetDown());
}

TEST_F(JvButtonTest, GroupKeepsOneButtonDown) {
    TButtonProbe* A = NewButton(10, 1);
    TButtonProbe* B = NewButton(60, 1);
    TButtonProbe* C = NewButton(110, 1);
    TButtonProbe* Other = NewButton(160, 2);
    Other->SetDown(true);
    struct Step {
        const char* Name;
        TButtonProbe* Clicked;
        // Each row sets this anew, so the first three clicks run with it off and the rest with it
        // on. With it off a click on the down button leaves it down; with it on the same click
        // raises it.
        bool AllowAllUp; // set on the clicked button before the click
        bool A, B, C;
    };
    const Step Steps[] = {
        {"first goes down", A, false, true, false, false},
        {"second takes over", B, false, false, true, false},
        {"clicking the down one keeps it", B, false, false, true, false},
        {"all-up toggles it", B, true, false, false, false},
        {"all-up passed to the group", C, true, false, false, true},
        {"and toggles the other", C, true, false, false, false},
    };
    for (const Step& St : Steps) {
        SCOPED_TRACE(St.Name);
        St.Clicked->SetAllowAllUp(St.AllowAllUp);
        ClickOn(St.Clicked);
        EXPECT_EQ(St.A, A->GetDown());
        EXPECT_EQ(St.B, B->GetDown());
        EXPECT_EQ(St.C, C->GetDown());
        EXPECT_TRUE(Other->GetDown()); // another group is left alone
    }
    // Setting AllowAllUp on one member hands it to the others.
    A->SetAllowAllUp(false);
    // The last rows of the table had switched the flag on for B and C, so a false here can only
    // have come through A.
    EXPECT_FALSE(B->GetAllowAllUp());
    EXPECT_FALSE(C->GetAllowAllUp());
}

TEST_F(JvButtonTest, RaisingClickLeavesTheButtonUp) {
    TButtonProbe* B = NewButton(20);
    B->SetOnClick(TNotifyEvent([](TObject*) { throw std::runtime_error("boom"); }));
    Move(B, 5, 5);
    Press(B, true, 5, 5);
    EXPECT_TRUE(B->GetMouseStates().Contains(bsMouseDown));
    // Click is called directly instead of releasing the mouse, so the exception goes straight to
    // the check without passing through the message pump. The mouse button is still held, so it is
    // the failing Click that has to clear the pressed state.
    EXPECT_THROW(B->Click(), std::runtime_error);
    EXPECT_FALSE(B->GetMouseStates().Contains(bsMouseDown));
}

TEST_F(JvButtonTest, AcceleratorClicksOnlyWithAltAlone) {
    TButtonProbe* B = NewButton(20);
    B->SetCaption("&Keep");
    int Clicks = 0;
    B->SetOnClick(TNotifyEvent([&](TObject*) { ++Clicks; }));
    struct Case {
        const char* Name;
        WPARAM Key;
        // The Alt rows set bit 29 (0x20000000), the bit in which Windows key messages report that
        // Alt is held. Without it the matching letter must not click.
        LPARAM KeyData;
        int Clicks;
    };
    const Case Cases[] = {
        {"Alt+K", 'K', 0x20000000, 1},
        {"K alone", 'K', 0, 0},
        {"Alt+L", 'L', 0x20000000, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Clicks = 0;
        const LRESULT R = B->Perform(CM_DIALOGCHAR, C.Key, C.KeyData);
        EXPECT_EQ(C.Clicks, Clicks);
        // The result is checked just for the row that clicks, where 1 reports the key as handled.
        if (C.Clicks) {
            EXPECT_EQ(1, R);
        }
    }
    // The operation itself wants Alt without Ctrl or Shift.
    Clicks = 0;
    EXPECT_TRUE(B->HandleSpecialKey('K', TShiftState{ssAlt}, u"K"));
    B->HandleSpecialKey('K', TShiftState{ssAlt, ssCtrl}, u"K");
    B->HandleSpecialKey('K', TShiftState{ssAlt, ssShift}, u"K");
    EXPECT_EQ(1, Clicks);
    // The count must stay at the 1 reached by the plain Alt call, since a disabled button ignores
    // its accelerator.
    B->SetEnabled(false);
    B->HandleSpecialKey('K', TShiftState{ssAlt}, u"K");
    EXPECT_EQ(1, Clicks);
}

TEST_F(JvButtonTest, HotTrackFontWhileHovered) {
    TButtonProbe* B = NewButton(20);
    B->GetFont()->SetColor(clNavy);
    B->GetHotTrackFont()->SetColor(clRed);
    B->SetHotTrack(true);
    B->GetFont()->SetHeight(-20); // followed by the hot-track font
    EXPECT_EQ(-20, B->GetHotTrackFont()->GetHeight());
    EXPECT_EQ(clRed, B->GetHotTrackFont()->GetColor()); // its own colour is kept
    // FaceFont changes only when the button paints, so waiting paints have to run before it is
    // read. The later checks need no extra pump because Move does one.
    TestPumpMessages();
    EXPECT_EQ(clNavy, B->FaceFont);
    Move(B, 5, 5);
    EXPECT_EQ(clRed, B->FaceFont);
    Move(B, 150, 150);
    EXPECT_EQ(clNavy, B->FaceFont);
}

TEST_F(JvButtonTest, DropDownMenuPopsUpBelowTheButton) {
    TButtonProbe* B = NewButton(20);
    auto* Menu = new TPopupMenu(Form);
    B->SetDropDownMenu(Menu);
    struct Case {
        const char* Name;
        TPopupAlignment Alignment;
        bool Handled;
        // The anchor follows the alignment across the button's width of 40: 0 for left, 40 for
        // right and 40 / 2 = 20 for centred.
        int DX; // from the bottom-left corner
        int Popups;
    };
    const Case Cases[] = {
        {"left aligned", paLeft, false, 0, 1},
        {"right aligned", paRight, false, 40, 1},
        {"centred", paCenter, false, 20, 1},
        {"the handler takes it", paLeft, true, 0, 0},
    };
    const TPoint Corner = B->ClientToScreen(TPoint{0, 30});
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Menu->SetAlignment(C.Alignment);
        int Popups = 0, Closed = 0;
        TPoint AskedAt{-1, -1}, ShownAt{-1, -1};
        // Stands in for showing the menu and returns null, meaning that no item was chosen. It
        // captures locals of this pass by reference, so the old runner is put back before the pass
        // ends.
        TPopupMenuRunner Old = SetPopupMenuRunner([&](TPopupMenu* M, TPoint P) -> TMenuItem* {
            EXPECT_EQ(Menu, M);
            ShownAt = P;
            ++Popups;
            return nullptr;
        });
        B->SetOnDropDownMenu(TContextPopupEvent([&](TObject*, TPoint P, bool& Handled) {
            AskedAt = P;
            Handled = C.Handled;
        }));
        B->SetOnDropDownClose(TNotifyEvent([&](TObject*) { ++Closed; }));
        Move(B, 5, 5);
        Press(B, true, 5, 5);
        // The position is checked in every row, as the handler is asked before the menu would
        // open. When it reports the request as handled, neither a popup nor a close may follow.
        EXPECT_EQ(Corner.x + C.DX, AskedAt.x);
        EXPECT_EQ(Corner.y, AskedAt.y);
        EXPECT_EQ(C.Popups, Popups);
        EXPECT_EQ(C.Popups, Closed);
        if (C.Popups) {
            EXPECT_EQ(Corner.x + C.DX, ShownAt.x);
            EXPECT_EQ(B, Menu->GetPopupComponent());
            EXPECT_FALSE(B->GetMouseStates().Contains(bsMouseDown)); // released by the menu
        }
        // Ends the press, so that the next row starts with the mouse button up.
        Press(B, false, 5, 5);
        SetPopupMenuRunner(Old);
    }
    Menu->Free(); // the button hears of it
    EXPECT_EQ(nullptr, B->GetDropDownMenu());
}

TEST_F(JvButtonTest, ForceSameSizeSpreadsToTheSiblings) {
    TButtonProbe* A = NewButton(10);
    TButtonProbe* B = NewButton(60);
    auto* Plain = new TControl(Form);
    Plain->SetParent(Form);
    Plain->SetBounds(200, 10, 12, 12);
    // Set on A alone, and before the resize, so that the new bounds are passed on. Siblings take
    // the width and height but keep their place: B stays at 60.
    A->SetForceSameSize(true);
    A->SetBounds(10, 10, 55, 25);
    EXPECT_EQ(55, B->GetWidth());
    EXPECT_EQ(25, B->GetHeight());
    EXPECT_EQ(60, B->GetLeft());
    EXPECT_EQ(12, Plain->GetWidth()); // not a graphic button
    B->SetBounds(60, 10, 70, 70);     // B does not force: A keeps its size
    EXPECT_EQ(55, A->GetWidth());
}

TEST_F(JvButtonTest, DropArrowIsATriangle) {
    auto* Bmp = new TBitmap(40, 40);
    TButtonProbe* B = NewButton(20);
    TCanvas* C = Bmp->GetCanvas();
    // The white ground lets any other colour count as ink.
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(TRect{0, 0, 40, 40});
    B->DrawDropArrow(C, TRect{10, 10, 17, 19});
    struct Case {
        int X, Y;
        bool Ink;
    };
    // The 7-pixel-wide rectangle gives a triangle pointing down that narrows on both sides: row 10
    // is inked at 10 and 16, row 11 at 11 and 15, row 13 at the single pixel 13, and row 14 not at
    // all.
    const Case Cases[] = {{10, 10, true},  {16, 10, true}, {17, 10, false}, {11, 11, true}, {15, 11, true},
                          {10, 11, false}, {13, 13, true}, {12, 13, false}, {13, 14, false}};
    for (const Case& K : Cases)
        EXPECT_EQ(K.Ink, Bmp->PixelAt(K.X, K.Y) != 0xFFFFFF) << K.X << "," << K.Y;
    Bmp->Free();
}
