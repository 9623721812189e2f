// The drop-down editors' popup window: where its grip goes, which edges
// size it, the sizing frame drawn on the screen, its minimum width and the
// close button.
#include "ComboTestSupport.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "ui/editors/cxEditPopupWindow.h"

#include <gtest/gtest.h>

namespace {

// The tests open the combo's popup through the fixture and compare where it lies on the screen
// with what its view info says about grip, close button and borders. The path is the same each
// time: set the properties, place the form, pump the messages, drop down, then measure. Sizing
// state such as the direction, the drag frame and whether a drag is running is asked of the popup
// class and not of one popup, so a test reads it while its own popup is open. Pixels are read from
// the screen too, because the sizing frame is drawn there and not in a window.
struct TcxEditPopupWindowTest : TComboFixture {
    TcxCustomEditPopupWindow* Popup() { return Combo->GetPopupWindow(); }
    // Adds twenty rows, "row a" to "row t", on each call while five are shown, so a test that
    // opens several times with one list calls it once and then drops down by hand. It must return
    // void, since ASSERT_TRUE leaves by a plain return.
    void OpenSizeable() {
        Props()->SetPopupSizeable(true);
        Props()->SetDropDownRows(5);
        for (int I = 0; I < 20; ++I)
            Props()->GetItems()->Add(AnsiString("row ") + AnsiString(1, char('a' + I)));
        Focus();
        Combo->DropDown();
        Pump();
        ASSERT_TRUE(Open());
    }
    // Takes the client area's origin but the whole width and height, so the result is the window's
    // rectangle where the client area starts at the window's top left corner. Right and Bottom are
    // exclusive.
    TRect ScreenRectOf(TControl* C) {
        const TPoint P = C->ClientToScreen(TPoint{0, 0});
        return TRect{P.X, P.Y, P.X + C->GetWidth(), P.Y + C->GetHeight()};
    }
    // A null window gives the device context of the whole screen, so this reads what is visible
    // there, including what was drawn over the windows.
    static COLORREF ScreenPixel(int X, int Y) {
        HDC DC = GetDC(nullptr);
        const COLORREF C = GetPixel(DC, X, Y);
        ReleaseDC(nullptr, DC);
        return C;
    }
};

TEST(EditPopupWindow, CursorsByDirection) {
    // Each component is -1, 0 or 1 and Y grows downward, so {1, 1} is the bottom right corner.
    // Equal signs lie on the NW-SE diagonal and opposite signs on the NE-SW one.
    const struct {
        TPoint Direction;
        TCursor Cursor;
    } Cases[] = {{{0, 0}, crDefault},    {{-1, -1}, crSizeNWSE}, {{1, 1}, crSizeNWSE}, {{-1, 1}, crSizeNESW},
                 {{1, -1}, crSizeNESW},  {{1, 0}, crSizeWE},     {{-1, 0}, crSizeWE},  {{0, 1}, crSizeNS},
                 {{0, -1}, crSizeNS}};
    for (const auto& C : Cases)
        EXPECT_EQ(TcxCustomEditPopupWindow::CursorOfDirection(C.Direction), C.Cursor)
            << C.Direction.X << "," << C.Direction.Y;
}

TEST_F(TcxEditPopupWindowTest, TheGripSitsAwayFromTheEditorAndOnlyItsEdgesSize) {
    const TRect Work = GetMonitorWorkArea(TPoint{0, 0});
    const struct {
        int FormTop;
        // With the form 40 pixels above the work area's bottom there is no room for the rows below
        // the editor, so the popup goes above it.
        bool Above;
    } Cases[] = {{100, false}, {Work.Bottom - 40, true}};
    for (const auto& C : Cases) {
        Form->SetTop(C.FormTop);
        Pump();
        OpenSizeable();
        TcxCustomEditPopupWindow* P = Popup();
        const TRect PR = ScreenRectOf(P), ER = ScreenRectOf(Combo);
        EXPECT_EQ(PR.Bottom <= ER.Top, C.Above) << C.FormTop;
        const TcxPopupSizeGripCorner Corner = P->GetPopupViewInfo()->SizeGripCorner;
        EXPECT_EQ(Corner, C.Above ? sgcTopRight : sgcBottomRight) << C.FormTop;
        const TRect G = P->GetPopupViewInfo()->SizeGripRect;
        EXPECT_EQ(G.Top < P->GetHeight() / 2, C.Above);
        // The probes use the middle of each edge, away from the corners. The last pixels inside
        // are W - 1 and H - 1, because W and H already lie outside.
        const int W = P->GetClientWidth(), H = P->GetClientHeight();
        EXPECT_EQ(P->IsSizingPlace(W / 2, 0), C.Above) << "top edge";
        EXPECT_EQ(P->IsSizingPlace(W / 2, H - 1), !C.Above) << "bottom edge";
        EXPECT_TRUE(P->IsSizingPlace(W - 1, H / 2)) << "right edge, the grip's side";
        EXPECT_FALSE(P->IsSizingPlace(0, H / 2)) << "left edge";
        EXPECT_FALSE(P->IsSizingPlace(W / 2, H / 2)) << "content";
        EXPECT_TRUE(P->IsSizingPlace((G.Left + G.Right) / 2, (G.Top + G.Bottom) / 2));
        // Read straight after the probe at the grip's centre. A corner has both components: right
        // is 1, and the vertical one points away from the editor, -1 when the popup is above.
        EXPECT_EQ(TcxCustomEditPopupWindow::GetSizingDirection(), (TPoint{1, C.Above ? -1 : 1}));
        Combo->CloseUp(false);
    }
}

TEST_F(TcxEditPopupWindowTest, DraggingTheGripTowardTheEditorStopsAtOnePixelOfOverlap) {
    const TRect Work = GetMonitorWorkArea(TPoint{0, 0});
    // The editor ends 100 pixels before the work area's right edge; its
    // 300-pixel popup is pushed left, so the grip goes on its left.
    Form->SetLeft(Work.Right - 230);
    Pump();
    // With automatic sizing off the width of 300 holds. Both are set before the popup opens.
    Props()->SetPopupAutoSize(false);
    Props()->SetPopupWidth(300);
    OpenSizeable();
    TcxCustomEditPopupWindow* P = Popup();
    const TRect ER = ScreenRectOf(Combo);
    // These two are preconditions: the arithmetic of the drag below holds only for a popup that
    // touches the work area's right edge and has its grip on the left.
    ASSERT_EQ(ScreenRectOf(P).Right, Work.Right);
    ASSERT_EQ(P->GetPopupViewInfo()->SizeGripCorner, sgcBottomLeft);
    const TRect G = P->GetPopupViewInfo()->SizeGripRect;
    Press(P, (G.Left + G.Right) / 2, (G.Top + G.Bottom) / 2);
    ASSERT_TRUE(TcxCustomEditPopupWindow::IsSizing());
    EXPECT_EQ(P->GetShownCursor(), crSizeNESW);
    // The popup's left edge starts at Work.Right - 300, so 250 pixels to the right would put it at
    // Work.Right - 50, past the editor's end at Work.Right - 100. The frame has to stop at
    // Work.Right - 101, which leaves it 101 wide.
    const TPoint Target = At(P, (G.Left + G.Right) / 2 + 250, (G.Top + G.Bottom) / 2);
    TestMouseMove(Target.X, Target.Y);
    Pump();
    const TRect F = TcxCustomEditPopupWindow::GetDragFrame();
    EXPECT_EQ(F.Left, ER.Right - 1);
    EXPECT_EQ(F.Right, Work.Right);
    // The frame is on the screen: its left edge inverts what lay there.
    const int MidY = (F.Top + F.Bottom) / 2;
    HDC DC = GetDC(nullptr);
    // The pixel just outside the frame stands for what lies under it. Both are read before the
    // button is released, while the frame is still drawn.
    const COLORREF Under = GetPixel(DC, F.Left - 1, MidY);
    const COLORREF OnFrame = GetPixel(DC, F.Left, MidY);
    ReleaseDC(nullptr, DC);
    EXPECT_NE(OnFrame, Under);
    TestMouseButton(0, false, Target.X, Target.Y);
    Pump();
    EXPECT_FALSE(TcxCustomEditPopupWindow::IsSizing());
    EXPECT_EQ(ScreenRectOf(P).Left, ER.Right - 1);
    // Erased again: the screen shows there what the resized popup itself
    // painted, with nothing drawn over it.
    const TRect PR = ScreenRectOf(P);
    // The window's own device context counts from the window's top left corner, hence the
    // subtraction of PR below. A frame left on the screen would make the two pixels differ.
    HDC Own = GetWindowDC(P->GetHandle());
    const COLORREF Painted = GetPixel(Own, F.Left - PR.Left, MidY - PR.Top);
    ReleaseDC(P->GetHandle(), Own);
    EXPECT_EQ(ScreenPixel(F.Left, MidY), Painted);
    EXPECT_TRUE(Combo->GetPopupSizeChanged());
    // The next opening keeps the user's size.
    const int Sized = P->GetWidth();
    Combo->CloseUp(false);
    // Closing has replaced the 300 set above with the dragged width, although the popup was closed
    // without accepting a value.
    EXPECT_EQ(Props()->GetPopupWidth(), Sized);
    Combo->DropDown();
    Pump();
    EXPECT_EQ(Popup()->GetWidth(), Sized);
}

TEST_F(TcxEditPopupWindowTest, ASystemPanelPopupIsNoNarrowerThanCloseButtonGripAndTen) {
    OpenSizeable();
    TcxCustomEditPopupWindow* P = Popup();
    TcxCustomEditPopupWindowViewInfo* V = P->GetPopupViewInfo();
    ASSERT_TRUE(V->SysPanelStyle);
    TRect E;
    V->GetClientExtent(E);
    // E holds border thicknesses, not coordinates, so its left and right are added and not
    // subtracted.
    const int Expected = E.Left + E.Right + V->CloseButtonRect.Width() + V->SizeGripRect.Width() + 10;
    EXPECT_EQ(P->GetMinSize().cx, Expected);
    // CanResize corrects its arguments in place: the width of 1 has to come back as the minimum.
    // The height is 7 more than now, and only the width is checked.
    int W = 1, H = P->GetHeight() + 7;
    P->CanResize(W, H);
    EXPECT_EQ(W, Expected);
}

TEST_F(TcxEditPopupWindowTest, TheCloseButtonReleasedOutsideLeavesThePopupOpen) {
    OpenSizeable();
    TcxCustomEditPopupWindow* P = Popup();
    TcxCustomEditPopupWindowViewInfo* V = P->GetPopupViewInfo();
    ASSERT_TRUE(V->CloseButton);
    const TRect C = V->CloseButtonRect;
    // An empty rectangle would put the press on a corner point instead of inside a button.
    ASSERT_GT(C.Width(), 0);
    const TPoint Mid{(C.Left + C.Right) / 2, (C.Top + C.Bottom) / 2};
    Press(P, Mid.X, Mid.Y);
    EXPECT_EQ(V->CloseButtonState, cxPopupCloseButtonPressed);
    // The pointer is moved off before the release, so press and release fall on different places.
    // The button must then fall back to its normal state, from which the second press starts.
    MoveTo(P, P->GetClientWidth() / 2, P->GetClientHeight() / 2);
    Release(P, P->GetClientWidth() / 2, P->GetClientHeight() / 2);
    EXPECT_TRUE(Open());
    EXPECT_EQ(V->CloseButtonState, cxPopupCloseButtonNormal);
    // Released on the button it closes the popup.
    MoveTo(P, Mid.X, Mid.Y);
    Press(P, Mid.X, Mid.Y);
    Release(P, Mid.X, Mid.Y);
    EXPECT_FALSE(Open());
}

TEST_F(TcxEditPopupWindowTest, TypedCharactersReachTheFocusedWindow) {
    OpenSizeable();
    TcxCustomEditPopupWindow* P = Popup();
    auto* Probe = new TcxComboBox(P);
    // Called by hand, since a plain new does not run this step of the component's life cycle.
    Probe->AfterConstruction();
    Probe->SetParent(P);
    Probe->SetFocus();
    Pump();
    // The message goes to the popup's handle but the text is expected in the focused child.
    // SendMessage returns only after the message is handled, so the text can be read at once.
    SendMessage(P->GetHandle(), CM_POPUPWINDOWSENDCHAR, 'x', 0);
    AnsiString S;
    Probe->GetDisplayText(S);
    EXPECT_EQ(S, "x");
}

TEST_F(TcxEditPopupWindowTest, AShadowedPopupAboveTheEditorSitsThreePixelsLower) {
    const TRect Work = GetMonitorWorkArea(TPoint{0, 0});
    Items({"a", "b", "c"});
    for (const int FormTop : {100, Work.Bottom - 40}) {
        Form->SetTop(FormTop);
        Pump();
        for (const bool Shadow : {false, true}) {
            Combo->GetStyle()->SetShadow(Shadow);
            Focus();
            Combo->DropDown();
            Pump();
            ASSERT_TRUE(Open());
            const TRect P = ScreenRectOf(Popup()), E = ScreenRectOf(Combo);
            // The branch follows the measured place. With an editor top of 700 a popup above ends
            // at 700 without a shadow and at 703 with one; below, it touches the editor either
            // way.
            if (P.Top >= E.Bottom)
                EXPECT_EQ(P.Top, E.Bottom) << "below, shadow " << Shadow;
            else
                EXPECT_EQ(P.Bottom, E.Top + (Shadow ? 3 : 0)) << "above, shadow " << Shadow;
            // Keeps the branch above honest: a popup on the wrong side would otherwise pass with
            // the other side's rule.
            EXPECT_EQ(P.Top < E.Top, FormTop != 100);
            Combo->CloseUp(false);
        }
    }
}

TEST_F(TcxEditPopupWindowTest, TheGripSideFollowsTheAlignment) {
    const TRect Work = GetMonitorWorkArea(TPoint{0, 0});
    Props()->SetPopupAutoSize(false);
    Props()->SetPopupWidth(300);
    // Left and right alignment are tried at one place each, while centred is tried at two, because
    // its grip side depends on where the form stands. The form's top stays at 100, so the grip is
    // at the bottom in each case.
    const struct {
        TAlignment Align;
        int FormLeft;
        TcxPopupSizeGripCorner Corner;
    } Cases[] = {{taLeftJustify, 100, sgcBottomRight},
                 {taRightJustify, 400, sgcBottomLeft},
                 {taCenter, 100, sgcBottomRight},
                 {taCenter, Work.Right - 300, sgcBottomLeft}};
    bool First = true;
    for (const auto& C : Cases) {
        Form->SetTop(100);
        Form->SetLeft(C.FormLeft);
        Pump();
        Props()->SetPopupAlignment(C.Align);
        // Only the first round fills the list; the later ones drop down again with the same rows
        // and the same sizeable setting.
        if (First)
            OpenSizeable();
        else {
            Focus();
            Combo->DropDown();
            Pump();
        }
        First = false;
        ASSERT_TRUE(Open());
        const TRect P = ScreenRectOf(Popup()), E = ScreenRectOf(Combo);
        if (C.Align == taRightJustify) {
            EXPECT_EQ(P.Right, E.Right);
        }
        if (C.Align == taLeftJustify) {
            EXPECT_EQ(P.Left, E.Left);
        }
        EXPECT_EQ(Popup()->GetPopupViewInfo()->SizeGripCorner, C.Corner) << C.Align << " at " << C.FormLeft;
        Combo->CloseUp(false);
    }
}

} // namespace
