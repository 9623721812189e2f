// Docks and tool bars: dock sizing by rows, dragging bars along and off
// their rows, floating and docking back, the controls of a bar, and the
// positions kept in the registry.
#include "report/engine/frDock.h"

#include "../../platform/vcl/VclInputSupport.h"
#include "ConfigHomeScope.h"
#include "report/engine/frTBButton.h"
#include "report/engine/frWindowPositions.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The fixture builds one 400 by 300 form with a top, a bottom and a left dock. Docks, bars and
// buttons are owned by Form, so a test deletes a bar only when its removal is part of the
// scenario; Form->Free takes whatever remains. The expected numbers rest on the sizes NewBar
// gives: a row is 26 thick, and a dock adds one pixel to its rows.
class Docks : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform and the application have to be up before the form is created. TearDown goes
        // the other way: form, application, then the window system.
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetName("DockForm");
        Form->SetBounds(0, 0, 400, 300);
        Top = NewDock("TopDock", alTop);
        Bottom = NewDock("BottomDock", alBottom);
        Left = NewDock("LeftDock", alLeft);
        Form->Show();
        // Handles the messages raised by showing the form, so that a test starts with none of them
        // waiting.
        TestPumpMessages();
    }
    void TearDown() override {
        Form->Free();
        DoneApplication();
        TestResetWindowSystem();
    }
    // Alignment is set before AdjustBounds because it decides which side is the dock's thickness:
    // an empty dock shrinks to 1 in height at the top or bottom, to 1 in width at the left.
    TfrDock* NewDock(const char* Name, TAlign Align) {
        auto* D = new TfrDock(Form);
        D->SetName(Name);
        D->SetParent(Form);
        D->SetAlign(Align);
        D->AdjustBounds();
        return D;
    }
    // A bar of N buttons docked on a new row of Dock.
    TfrToolBar* NewBar(const char* Name, TfrDock* Dock, int N = 2) {
        auto* B = new TfrToolBar(Form);
        B->SetName(Name);
        B->SetParent(Dock);
        for (int I = 0; I < N; ++I) {
            auto* Btn = new TfrTBButton(Form);
            Btn->SetParent(B);
            Btn->SetWidth(22);
            Btn->SetHeight(22);
            // The offsets 100, 130 and so on run along the bar and leave gaps between the 22-pixel
            // buttons. AdjustBounds packs them: two buttons give a bar 59 long, not one reaching
            // past 150.
            if (Dock->IsHorizontal())
                Btn->SetLeft(100 + I * 30);
            else
                Btn->SetTop(100 + I * 30);
        }
        if (Dock->IsHorizontal())
            B->SetBounds(0, 0, 100, 26);
        else
            B->SetBounds(0, 0, 26, 100);
        // The bar takes its length from its buttons first, so it enters the new row at its final
        // size.
        B->AdjustBounds();
        B->DockToNewRow(Dock);
        return B;
    }
    // A point on the caption of a float window (its client is the bar).
    static TPoint OnCaption(TfrFloatWindow* W) {
        // Measured from the client's corner because the caption lies outside the client area: with
        // the client at (200, 170) on screen the point is (208, 165), five pixels above it.
        const TPoint C = W->ClientToScreen(TPoint{0, 0});
        return TPoint{C.x + 8, C.y - 5};
    }
    static void MoveMouse(int X, int Y) {
        // The move is handled before the helper returns, so a check on the next line sees its
        // effect.
        TestMouseMove(X, Y);
        TestPumpMessages();
    }

    TForm* Form = nullptr;
    TfrDock* Top = nullptr;
    TfrDock* Bottom = nullptr;
    TfrDock* Left = nullptr;
    // Docks remember their places in the user's settings: here in a folder
    // of the test's own.
    TConfigHomeScope ConfigHome{"keldro-dock"};
};

} // namespace

// Thickness is 1 + 26 per row: 1 when empty, then 27, 53 and 79 for one, two and three bars.
TEST_F(Docks, DockThicknessByRows) {
    EXPECT_EQ(1, Top->GetHeight()) << "an empty dock";
    EXPECT_EQ(1, Left->GetWidth());
    TfrToolBar* A = NewBar("A", Top);
    EXPECT_EQ(27, Top->GetHeight()) << "one row";
    EXPECT_EQ(0, A->GetTop());
    // Grip 11 + two buttons 22 + 4.
    EXPECT_EQ(11 + 44 + 4, A->GetWidth());
    TfrToolBar* B = NewBar("B", Top);
    EXPECT_EQ(26, B->GetTop());
    EXPECT_EQ(53, Top->GetHeight());
    NewBar("C", Top);
    EXPECT_EQ(79, Top->GetHeight());
}

TEST_F(Docks, RemovedRowClosesUp) {
    NewBar("A", Top);
    TfrToolBar* B = NewBar("B", Top);
    TfrToolBar* C = NewBar("C", Top);
    ASSERT_EQ(52, C->GetTop());
    // With the middle row gone C goes from 52 to 26 and the dock from 79 to 53. The dock is told
    // to adjust explicitly after the bar is deleted.
    delete B;
    Top->AdjustBounds();
    EXPECT_EQ(53, Top->GetHeight());
    EXPECT_EQ(26, C->GetTop()) << "the third row moved up into the second";
}

// In a bottom dock the spare pixel is on the inner, upper side, so the first row starts at 1 where
// a top dock's starts at 0. A new row goes in above the others and moves A from 1 to 27.
TEST_F(Docks, BottomDockGrowsUpwards) {
    TfrToolBar* A = NewBar("A", Bottom);
    EXPECT_EQ(27, Bottom->GetHeight());
    EXPECT_EQ(1, A->GetTop());
    // Taken with one row present, so the later comparisons show that growing to 53 and shrinking
    // back to 27 both move the upper edge alone.
    const int BottomEdge = Bottom->GetTop() + Bottom->GetHeight();
    TfrToolBar* B = NewBar("B", Bottom); // dropped before the dock's start
    EXPECT_EQ(53, Bottom->GetHeight());
    EXPECT_EQ(BottomEdge, Bottom->GetTop() + Bottom->GetHeight()) << "the outer edge stays";
    EXPECT_EQ(1, B->GetTop());
    EXPECT_EQ(27, A->GetTop()) << "every bar shifted";
    // Removing the outer row closes the dock up from its inner side.
    delete A;
    Bottom->AdjustBounds();
    EXPECT_EQ(27, Bottom->GetHeight());
    EXPECT_EQ(BottomEdge, Bottom->GetTop() + Bottom->GetHeight());
}

// A bar may be dragged up to 20 pixels before the row's start and is held at 0; at -21 it floats.
// Without permission to float it is held at 0 even from -60. MoveTo answers true for all four
// cases, whether the bar moved, was held or floated.
TEST_F(Docks, DraggedBeforeRowStart) {
    struct Case {
        int X;
        bool CanFloat;
        bool Floats;
        int Left;
    } Cases[] = {{-21, true, true, 0}, {-20, true, false, 0}, {-60, false, false, 0}, {30, true, false, 30}};
    for (const Case& C : Cases) {
        TfrToolBar* A = NewBar("A", Top);
        A->SetCanFloat(C.CanFloat);
        EXPECT_TRUE(A->MoveTo(C.X, 0)) << C.X;
        EXPECT_EQ(C.Floats, A->GetFloating()) << C.X;
        if (!C.Floats) {
            EXPECT_EQ(C.Left, A->GetLeft()) << C.X;
        }
        // The floated case gets a button release on its window before the bar is deleted, so that
        // no drag is carried into the next case.
        if (A->GetFloatWindow() != nullptr) A->GetFloatWindow()->Perform(WM_LBUTTONUP, 0, 0);
        delete A;
        TestPumpMessages();
    }
}

TEST_F(Docks, BarsPushEachOtherAlongARow) {
    TfrToolBar* A = NewBar("A", Top);
    TfrToolBar* B = NewBar("B", Top);
    // B leaves row 26 for row 0. A is 59 wide, so B ends 59 pixels to the right of A's left edge,
    // and the dock drops from 53 to 27.
    ASSERT_TRUE(B->MoveTo(0, 0)); // into A's row, onto A: pushed past it
    EXPECT_EQ(0, B->GetTop());
    EXPECT_EQ(A->GetLeft() + A->GetWidth(), B->GetLeft());
    EXPECT_EQ(27, Top->GetHeight()) << "the emptied second row closed";
}

TEST_F(Docks, DragOffByMouseFloatsAndDocksBack) {
    TfrToolBar* A = NewBar("A", Top);
    NewBar("B", Top); // a second bar keeps the first row from closing
    TfrDragBox* Grip = A->GetDragBox();
    // The screen point is kept from before the drag: the bar and its grip move afterwards, while
    // later pointer positions are all reckoned from this press.
    const TPoint P = Grip->ClientToScreen(TPoint{5, 5});
    MoveMouse(P.x, P.y);
    TestMouseButton(true, true, P.x, P.y);
    TestPumpMessages();
    EXPECT_TRUE(A->GetDragging());
    // The number of steps is not fixed, as the bar may pass through other rows first. The limit of
    // 150 ends the loop if it does not float, and the assertion below then reports it.
    for (int Y = 10; Y <= 150 && !A->GetFloating(); Y += 10)
        MoveMouse(P.x, P.y + Y); // down, row by row, off the dock
    ASSERT_TRUE(A->GetFloating());
    TfrFloatWindow* W = A->GetFloatWindow();
    ASSERT_NE(nullptr, W);
    EXPECT_TRUE(W->GetDragging()) << "the window drag goes on at once";
    // The window's client area is narrower than the bar by the grip's 11 pixels.
    EXPECT_EQ(A->GetWidth() - 11, W->GetClientWidth());
    MoveMouse(P.x + 40, P.y + 150);
    TestMouseButton(true, false, P.x + 40, P.y + 150);
    TestPumpMessages();
    EXPECT_FALSE(W->GetDragging());
    // The window's left edge follows the pointer's own x, without the offset of 5 at which the
    // grip was pressed.
    EXPECT_EQ(P.x + 40, W->GetLeft());
    // Dragging the window over the top dock docks the bar there.
    const TPoint WP = OnCaption(W);
    MoveMouse(WP.x, WP.y);
    TestMouseButton(true, true, WP.x, WP.y);
    TestPumpMessages();
    const TPoint D = Top->ClientToScreen(TPoint{150, 5});
    MoveMouse(D.x, D.y);
    // Docking happens on the move, while the button is still down. The release comes afterwards
    // and must end the drag for the bar, whose float window is gone by then.
    EXPECT_FALSE(A->GetFloating());
    EXPECT_EQ(Top, A->GetParent());
    EXPECT_EQ(nullptr, A->GetFloatWindow());
    TestMouseButton(true, false, D.x, D.y);
    TestPumpMessages();
    EXPECT_FALSE(A->GetDragging());
}

// Every bar is built in the top dock and given its orientation there, even the vertical-only one,
// then floated. The limit is thus tested at the moment the window is dragged over the left dock.
TEST_F(Docks, OrientationLimitsDocks) {
    struct Case {
        TfrOrientation Orientation;
        bool DocksLeft;
    } Cases[] = {{toHorzOnly, false}, {toAny, true}, {toVertOnly, true}};
    for (const Case& C : Cases) {
        TfrToolBar* A = NewBar("A", Top);
        A->SetOrientation(C.Orientation);
        A->FloatAt(200, 150);
        TfrFloatWindow* W = A->GetFloatWindow();
        ASSERT_NE(nullptr, W);
        const TPoint WP = OnCaption(W);
        MoveMouse(WP.x, WP.y);
        TestMouseButton(true, true, WP.x, WP.y);
        TestPumpMessages();
        // An empty left dock is 1 pixel wide, so x = 0 is the one column of it that the pointer
        // can hit.
        const TPoint L = Left->ClientToScreen(TPoint{0, 100});
        MoveMouse(L.x, L.y);
        EXPECT_EQ(C.DocksLeft, A->GetParent() == Left) << C.Orientation;
        TestMouseButton(true, false, L.x, L.y);
        TestPumpMessages();
        if (C.DocksLeft) {
            EXPECT_FALSE(A->IsHorizontal());
            EXPECT_GT(A->GetHeight(), A->GetWidth()) << "turned top to bottom";
            EXPECT_EQ(27, Left->GetWidth());
        }
        delete A;
        TestPumpMessages();
        // Brings the dock back to its empty width of 1, so the next case starts from the same
        // geometry.
        Left->AdjustBounds();
    }
}

TEST_F(Docks, VerticalOnlyBarRefusesATopDock) {
    TfrToolBar* A = NewBar("A", Left);
    A->SetOrientation(toVertOnly);
    A->FloatAt(200, 150);
    TfrFloatWindow* W = A->GetFloatWindow();
    ASSERT_NE(nullptr, W);
    const TPoint WP = OnCaption(W);
    MoveMouse(WP.x, WP.y);
    TestMouseButton(true, true, WP.x, WP.y);
    TestPumpMessages();
    // The bar came from the left dock, so the top dock is empty and 1 pixel high: y = 0 is its
    // single line.
    const TPoint T = Top->ClientToScreen(TPoint{150, 0});
    MoveMouse(T.x, T.y);
    EXPECT_TRUE(A->GetFloating());
    // The refused bar keeps the very window it had, rather than getting a new one.
    EXPECT_EQ(W, A->GetFloatWindow());
    TestMouseButton(true, false, T.x, T.y);
    TestPumpMessages();
    EXPECT_EQ(1, Top->GetHeight());
}

TEST_F(Docks, FloatingBarShowsAndHidesItsWindow) {
    TfrToolBar* A = NewBar("A", Top);
    A->FloatAt(150, 120);
    TfrFloatWindow* W = A->GetFloatWindow();
    ASSERT_NE(nullptr, W);
    EXPECT_EQ(1, Top->GetHeight()) << "the dock it left closed";
    // While the bar floats, its visible state is that of its window: GetVisibleState turns false
    // although the bar's own GetVisible stays true.
    A->SetVisibleState(false);
    EXPECT_FALSE(W->GetVisible());
    EXPECT_TRUE(A->GetVisible()) << "the bar itself stays shown in its window";
    EXPECT_FALSE(A->GetVisibleState());
    A->SetVisibleState(true);
    EXPECT_TRUE(W->GetVisible());
    // Docking into a new row of the left dock turns the bar and frees its window.
    A->DockToNewRow(Left);
    EXPECT_EQ(Left, A->GetParent());
    // W points to a destroyed window from here on, so the bar itself is asked for its window.
    EXPECT_EQ(nullptr, A->GetFloatWindow());
    EXPECT_FALSE(A->IsHorizontal());
    EXPECT_EQ(27, Left->GetWidth());
    // A floating bar destroyed takes its window with it.
    A->FloatAt(150, 120);
    ASSERT_NE(nullptr, A->GetFloatWindow());
    delete A;
    TestPumpMessages();
    EXPECT_EQ(1, Left->GetWidth());
}

// A separator takes its alignment when it is given a parent: alTop in a bar of the left dock,
// alLeft in one of the top dock. The bars are therefore docked before their separators are added.
TEST_F(Docks, SeparatorFollowsItsBar) {
    TfrToolBar* Side = NewBar("Side", Left, 1);
    auto* Sep = new TfrTBSeparator(Form);
    Sep->SetParent(Side);
    EXPECT_EQ(alTop, Sep->GetAlign());
    TfrToolBar* Across = NewBar("Across", Top, 1);
    auto* Sep2 = new TfrTBSeparator(Form);
    Sep2->SetParent(Across);
    EXPECT_EQ(alLeft, Sep2->GetAlign());
    Sep->SetHeight(8);
    Side->AdjustBounds();
    Left->AdjustBounds();
    ASSERT_EQ(8, Sep->GetHeight());
    EXPECT_EQ(11 + 22 + 8 + 4, Side->GetHeight()) << "grip, button and separator down the bar";
    // The etched line runs across the top-aligned separator: shadow at
    // Height div 2 - 1, highlight below it.
    Side->Repaint();
    TestPumpMessages();
    // For the height of 8 the shadow lies at 8 / 2 - 1 = 3, the highlight at 4, and at 5 the bar's
    // face shows again, which proves each line one pixel thick. The middle column keeps clear of
    // the line's ends.
    const int X = Sep->GetLeft() + Sep->GetWidth() / 2, Y = Sep->GetTop() + 3;
    // The mask leaves the three colour bytes, so a difference in the top byte does not count.
    EXPECT_EQ(ColorToRGB(clBtnShadow) & 0xFFFFFF, TestWindowPixel(Side->GetHandle(), X, Y) & 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clBtnHighlight) & 0xFFFFFF, TestWindowPixel(Side->GetHandle(), X, Y + 1) & 0xFFFFFF);
    EXPECT_EQ(ColorToRGB(clBtnFace) & 0xFFFFFF, TestWindowPixel(Side->GetHandle(), X, Y + 2) & 0xFFFFFF);
}

TEST_F(Docks, PositionsSurviveARestart) {
    TfrToolBar* A = NewBar("A", Top);
    TfrToolBar* B = NewBar("B", Top);
    // With a height of 26 the row asked for is 1 - 26 = -25, just before the dock's start, which
    // for a bottom dock means a new row on its inner side.
    B->DockTo(Bottom, 0, 1 - B->GetHeight());
    A->FloatAt(120, 90);
    SaveToolBarPosition(A);
    SaveToolBarPosition(B);
    {
        TRegIniFile Ini(ReportRegistryKey);
        EXPECT_EQ("BottomDock", Ini.ReadString("ToolBar\\B", "DockName", ""));
        // The defaults passed here, false and 0, differ from the expected values, so a missing
        // entry fails the check.
        EXPECT_TRUE(Ini.ReadBool("ToolBar\\A", "isFloat", false));
        EXPECT_EQ(120, Ini.ReadInteger("ToolBar\\A", "XPosition", 0));
    }
    // The same bars of a new run start in the top dock.
    delete A;
    delete B;
    // The names must repeat those saved, since a bar's entry is found under ToolBar and its name.
    TfrToolBar* A2 = NewBar("A", Top);
    TfrToolBar* B2 = NewBar("B", Top);
    RestoreToolBarPosition(A2);
    RestoreToolBarPosition(B2);
    EXPECT_TRUE(A2->GetFloating());
    ASSERT_NE(nullptr, A2->GetFloatWindow());
    EXPECT_EQ(120, A2->GetFloatWindow()->GetLeft());
    EXPECT_EQ(Bottom, B2->GetParent());
    EXPECT_TRUE(B2->GetVisible());
    EXPECT_EQ(1, Top->GetHeight()) << "the top dock emptied";
}

TEST_F(Docks, TwoRowsOfADockSurviveARestart) {
    TfrToolBar* A = NewBar("A", Top);
    TfrToolBar* B = NewBar("B", Top);
    ASSERT_EQ(26, B->GetTop());
    SaveToolBarPosition(A);
    SaveToolBarPosition(B);
    delete A;
    delete B;
    Top->AdjustBounds();
    // A new run builds them in the other order; each takes its stored row.
    TfrToolBar* B2 = NewBar("B", Top);
    // Built in this order B2 starts at 0 and A2 at 26, the reverse of what was stored.
    TfrToolBar* A2 = NewBar("A", Top);
    // A2 goes back to row 0 while B2 still stands there, and B2 then to 26. The two must end in
    // separate rows, with the dock at 53.
    RestoreToolBarPosition(A2);
    RestoreToolBarPosition(B2);
    EXPECT_EQ(0, A2->GetTop());
    EXPECT_EQ(26, B2->GetTop());
    EXPECT_EQ(53, Top->GetHeight()) << "both rows inside the dock";
    EXPECT_TRUE(A2->GetVisible());
    EXPECT_TRUE(B2->GetVisible());
}

TEST_F(Docks, DockNameThatIsNoDockIsIgnored) {
    TfrToolBar* A = NewBar("A", Top);
    {
        TRegIniFile Ini(ReportRegistryKey);
        Ini.WriteString("ToolBar\\A", "DockName", "DockForm"); // not a dock
        Ini.WriteString("ToolBar\\B", "DockName", "Nothing");
    }
    // The owner's component of that name: a plain panel.
    auto* P = new TPanel(Form);
    // The panel is owned by the form but is no dock, so the stored name leads to a component of
    // the wrong type. The bar must then stay in its dock, shown.
    P->SetName("Plain");
    {
        TRegIniFile Ini(ReportRegistryKey);
        Ini.WriteString("ToolBar\\A", "DockName", "Plain");
    }
    EXPECT_NO_THROW(RestoreToolBarPosition(A));
    EXPECT_EQ(Top, A->GetParent());
    EXPECT_TRUE(A->GetVisible());
}

// A stored Maximized flag decides the window state in either direction; with nothing stored the
// form keeps the state it had.
TEST_F(Docks, FormPlacement) {
    struct Case {
        bool Stored;
        bool Maximized;
        TWindowState After;
    } Cases[] = {{true, false, wsNormal}, {false, false, wsMaximized}, {true, true, wsMaximized}};
    for (const Case& C : Cases) {
        {
            TRegistry R;
            R.SetRootKey(HKEY_CURRENT_USER);
            // Clears what an earlier case wrote, without which the case with nothing stored would
            // read the first one's values. The leading backslash makes the path start at the root
            // key.
            R.DeleteKey("\\" + ReportRegistryKey);
        }
        auto* F = new TForm(nullptr);
        F->SetBounds(10, 20, 300, 200);
        if (C.Stored) {
            TRegIniFile Ini(ReportRegistryKey);
            // The entry goes by the form's class, TForm, as these forms have no name.
            Ini.WriteBool("Form\\TForm", "Maximized", C.Maximized);
            // Y and height are left out on purpose: the form must take 33 and 250 from the
            // registry and keep its own top of 20.
            Ini.WriteInteger("Form\\TForm", "XPosition", 33);
            Ini.WriteInteger("Form\\TForm", "Width", 250);
        }
        // Maximized beforehand, so that wsNormal in the first case can come only from the stored
        // flag.
        F->SetWindowState(wsMaximized);
        RestoreFormPosition(F);
        EXPECT_EQ(C.After, F->GetWindowState()) << C.Stored << C.Maximized;
        if (C.Stored && !C.Maximized) {
            EXPECT_EQ(33, F->GetLeft());
            EXPECT_EQ(20, F->GetTop());
            EXPECT_EQ(250, F->GetWidth());
        }
        if (!C.Stored) {
            // Back to normal state to read the bounds underneath the maximized window.
            F->SetWindowState(wsNormal);
            EXPECT_EQ(10, F->GetLeft()) << "no stored values keep the bounds";
            EXPECT_EQ(300, F->GetWidth());
        }
        F->Free();
    }
    // Saved and read back.
    auto* F = new TForm(nullptr);
    F->SetBounds(40, 50, 320, 240);
    SaveFormPosition(F);
    // Different bounds in between, so the checks pass only if the saved ones are really read back.
    F->SetBounds(0, 0, 100, 100);
    RestoreFormPosition(F);
    EXPECT_EQ(40, F->GetLeft());
    EXPECT_EQ(50, F->GetTop());
    EXPECT_EQ(320, F->GetWidth());
    EXPECT_EQ(240, F->GetHeight());
    TRegIniFile Ini(ReportRegistryKey);
    // The default is true, so false can come only from the value that was saved.
    EXPECT_FALSE(Ini.ReadBool("Form\\TForm", "Maximized", true));
    F->Free();
}

// The stored placement can be anything: the window is held to the screen's
// work area, whole, and to a least size.
TEST_F(Docks, StoredFormPlacementIsHeldToTheWorkArea) {
    // The values are strings so that a row can hold what is no integer at all. The rows cover a
    // window larger than the area, one past its far corner, one before its start, the 32-bit
    // limits, where left + width would overflow, sizes of zero or less, and unreadable text.
    struct TCase {
        const char* X;
        const char* Y;
        const char* Width;
        const char* Height;
    } Cases[] = {
        {"0", "0", "16000", "16000"},
        {"100000", "100000", "300", "200"},
        {"-100000", "-5", "100000", "300"},
        {"2147483647", "-2147483648", "2147483647", "-2147483648"},
        {"10", "20", "0", "-7"},
        {"abc", "1e9", "x", ""},
    };
    const TRect Area = Screen->GetWorkAreaRect();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.X) + "," + C.Y + " " + C.Width + "x" + C.Height);
        {
            TRegIniFile Ini(ReportRegistryKey);
            // Stored as not maximized, so that the stored bounds are what is put to use.
            Ini.WriteBool("Form\\TForm", "Maximized", false);
            Ini.WriteString("Form\\TForm", "XPosition", C.X);
            Ini.WriteString("Form\\TForm", "YPosition", C.Y);
            Ini.WriteString("Form\\TForm", "Width", C.Width);
            Ini.WriteString("Form\\TForm", "Height", C.Height);
        }
        auto* F = new TForm(nullptr);
        F->SetBounds(10, 20, 300, 200);
        RestoreFormPosition(F);
        EXPECT_GE(F->GetLeft(), Area.Left);
        EXPECT_GE(F->GetTop(), Area.Top);
        // Both edges are checked, so moving the window is not enough when it is too large. One
        // stored at X 100000 and restored 300 wide has its left at Area.Right - 300 or less.
        EXPECT_LE(F->GetLeft() + F->GetWidth(), Area.Right);
        EXPECT_LE(F->GetTop() + F->GetHeight(), Area.Bottom);
        // The least size is 100 each way, which the stored 0 and -7 must be raised to.
        EXPECT_GE(F->GetWidth(), 100);
        EXPECT_GE(F->GetHeight(), 100);
        F->Free();
    }
}

TEST_F(Docks, RegistryKeyDefault) {
    // Saved bar and form positions lie under this key, so another default would leave those
    // already stored unread.
    EXPECT_EQ("Software\\RariDudore", ReportRegistryKey);
}

TEST_F(Docks, BarAboveATopDockStaysInIt) {
    // Moved a row above the first, the lone bar would leave the dock
    // collapsed with the bar outside it: the move is refused instead.
    TfrToolBar* A = NewBar("A", Top);
    // -26 is one full row above the first. The refusal is a false result with nothing changed: the
    // bar stays at 0 and the dock at 27.
    EXPECT_FALSE(A->MoveTo(0, -26));
    EXPECT_EQ(0, A->GetTop());
    EXPECT_EQ(Top, A->GetParent());
    EXPECT_EQ(27, Top->GetHeight());
}
