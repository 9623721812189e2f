/*
 * Checks a button's caption wrapping, hover font, arrow drawing, size sharing and click order on a
 * shown form. The fixture makes the form first and the button second, since the button takes the
 * form as owner and parent, and each test starts with a new pair. Hover tests move the pointer in
 * screen coordinates and pump messages before they look at the button, so that the move has been
 * handled by then. Teardown frees the form and then resets the window system, so tests do not
 * share windows.
 */
#include "controls/JvCustomButton.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/VclInputSupport.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

namespace {

// Makes the base class's DrawDropArrow callable from the tests through a using-declaration,
// without changing what it does; the constructors are inherited the same way.
class TProbe : public TJvCustomButton {
public:
    using TJvCustomButton::DrawDropArrow;
    using TJvCustomButton::TJvCustomButton;
};

class JvCustomButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
        Button = new TProbe(Form);
        Button->SetParent(Form);
        Button->SetBounds(10, 10, 80, 30);
        TestPumpMessages();
    }
    void TearDown() override {
        // Frees the button as well, because a component frees what it owns.
        Form->Free();
        TestResetWindowSystem();
    }
    void MoveTo(TControl* C, int X, int Y) {
        const TPoint P = C->ClientToScreen(TPoint{X, Y});
        TestMouseMove(P.x, P.y);
        TestPumpMessages();
    }

    TForm* Form = nullptr;
    TProbe* Button = nullptr;
};

} // namespace

TEST_F(JvCustomButtonTest, BarsBreakLinesOnlyWithWordWrap) {
    Button->SetCaption("Down|load");
    EXPECT_TRUE(Button->GetWordWrap());
    EXPECT_EQ(Button->DrawnCaption(), "Down\nload");
    Button->SetWordWrap(false);
    EXPECT_EQ(Button->DrawnCaption(), "Down|load");
}

TEST_F(JvCustomButtonTest, HotTrackFontIsSwappedInWhileHovered) {
    Button->GetFont()->SetColor(clBlack);
    Button->SetHotTrack(true);
    Button->GetHotTrackFont()->SetColor(clRed);
    Button->GetHotTrackFont()->SetStyle(TFontStyles{fsUnderline});
    MoveTo(Button, 5, 5);
    EXPECT_TRUE(Button->GetMouseOver());
    EXPECT_EQ(Button->GetFont()->GetColor(), clRed);
    EXPECT_TRUE(Button->GetFont()->GetStyle().Contains(fsUnderline));
    // This point lies on the form but outside the button, which covers x 10 to 89 and y 10 to 39.
    MoveTo(Form, 250, 150);
    EXPECT_FALSE(Button->GetMouseOver());
    EXPECT_EQ(Button->GetFont()->GetColor(), clBlack);
    EXPECT_FALSE(Button->GetFont()->GetStyle().Contains(fsUnderline));
}

TEST_F(JvCustomButtonTest, WithoutHotTrackTheFontStays) {
    Button->GetFont()->SetColor(clBlack);
    Button->GetHotTrackFont()->SetColor(clRed);
    MoveTo(Button, 5, 5);
    EXPECT_EQ(Button->GetFont()->GetColor(), clBlack);
}

TEST_F(JvCustomButtonTest, TheWindowUsesTheMultiLineStyle) {
    EXPECT_NE(GetWindowLongA(Button->GetHandle(), GWL_STYLE) & 0x2000, 0);
}

TEST_F(JvCustomButtonTest, DropArrowIsATriangleOfItsHeight) {
    TBitmap B(20, 20);
    B.GetCanvas()->GetBrush()->SetColor(clWhite);
    B.GetCanvas()->FillRect(TRect{0, 0, 20, 20});
    // The rectangle is 7 wide and each row loses a pixel at both ends: row 0 covers x 2 to 8, row
    // 3 just x 5. So the arrow takes rows 2 to 5 of the bitmap.
    Button->DrawDropArrow(B.GetCanvas(), TRect{2, 2, 9, 9});
    const COLORREF Pen = ColorToRGB(clWindowText);
    // Row i runs from Left + i up to (not including) Right - i.
    for (int I = 0; I <= 3; ++I)
        for (int X = 0; X < 20; ++X)
            EXPECT_EQ(B.PixelAt(X, 2 + I) == Pen, X >= 2 + I && X < 9 - I) << I << "," << X;
    // Below the tip nothing is drawn.
    for (int Y = 6; Y < 10; ++Y)
        for (int X = 0; X < 20; ++X)
            EXPECT_NE(B.PixelAt(X, Y), Pen) << X << "," << Y;
}

TEST_F(JvCustomButtonTest, ForceSameSizeSpreadsToTheOtherButtons) {
    auto* Other = new TProbe(Form);
    Other->SetParent(Form);
    Other->SetBounds(100, 10, 50, 20);
    Button->SetForceSameSize(true);
    Button->SetBounds(10, 10, 90, 33);
    EXPECT_EQ(Other->GetWidth(), 90);
    EXPECT_EQ(Other->GetHeight(), 33);
    // Width and height spread, but Left must stay at 100: the size is shared, not the position.
    EXPECT_EQ(Other->GetLeft(), 100);
}

TEST_F(JvCustomButtonTest, ClickRunsOnClickThenTheMenuHandler) {
    int Order = 0, ClickAt = 0, MenuAt = 0;
    struct Handlers : TObject {
        int *Order, *ClickAt, *MenuAt;
        // Pre-increment hands out 1, then 2, so a handler that does not run leaves its 0 and fails
        // the check below.
        void Click(TObject*) { *ClickAt = ++*Order; }
        void Menu(TObject*, TPoint, bool& Handled) {
            *MenuAt = ++*Order;
            Handled = true;
        }
    } H;
    H.Order = &Order;
    H.ClickAt = &ClickAt;
    H.MenuAt = &MenuAt;
    auto* Menu = new TPopupMenu(Form);
    Button->SetDropDownMenu(Menu);
    Button->OnClick = TNotifyEvent(&H, &Handlers::Click);
    Button->SetOnDropDownMenu(TContextPopupEvent(&H, &Handlers::Menu));
    Button->Click();
    EXPECT_EQ(ClickAt, 1);
    EXPECT_EQ(MenuAt, 2);
    // The menu going away clears the reference.
    Menu->Free();
    EXPECT_EQ(Button->GetDropDownMenu(), nullptr);
}
