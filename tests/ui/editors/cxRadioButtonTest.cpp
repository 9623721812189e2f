// The radio button: owner-drawn, checked and clicked once when tabbed into,
// hot and pressed with the mouse, the caption margins, the focus rectangle
// only around a caption, and the popup menu it keeps.
#include "ui/editors/cxRadioButton.h"

#include "ControlTestSupport.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCustomInnerListBox.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Reports itself as an in-place button, which selects the other set of caption margins in
// AdjustCaptionRect.
class TInplaceRadioButton : public TcxRadioButton {
public:
    using TcxRadioButton::TcxRadioButton;
    bool IsInplaceButton() override { return true; }
};

// Both buttons share one parent, so checking one unchecks the other, and the focus tests rely on
// this. Only Radio's clicks are counted. The form owns both and frees them.
struct RadioButtonTest : TControlTest {
    TcxRadioButton* Radio = nullptr;
    TcxRadioButton* Other = nullptr;
    int Clicks = 0;
    void SetUp() override {
        TControlTest::SetUp();
        Other = new TcxRadioButton(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 40, 120, 21);
        Other->SetCaption("&Or");
        Radio = new TcxRadioButton(Form);
        Radio->SetParent(Form);
        Radio->SetBounds(10, 10, 120, 21);
        Radio->SetCaption("&And");
        Radio->SetOnClick([this](TObject*) { ++Clicks; });
        Pump();
    }
};

TEST_F(RadioButtonTest, IsOwnerDrawnWithAMeasuredGlyph) {
    // The button type is a value in the low style bits, not a single flag, so it is masked out
    // before the comparison.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Radio->GetHandle(), GWL_STYLE)) & BS_TYPEMASK,
              static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_GT(RadioGlyphSize.cx, 4);
    EXPECT_GT(RadioGlyphSize.cy, 4);
    EXPECT_TRUE(Radio->GetParentBackground());
    EXPECT_TRUE(Radio->GetControlStyle().Contains(csDoubleClicks));
}

TEST_F(RadioButtonTest, FocusChecksAnUncheckedButtonAndClicksOnce) {
    Radio->SetFocus();
    Pump();
    EXPECT_TRUE(Radio->GetChecked());
    EXPECT_EQ(Clicks, 1);
    // Other checks itself on getting the focus, which unchecks Radio and makes the next entry a
    // fresh one.
    Other->SetFocus();
    Pump();
    Radio->SetFocus();
    Pump();
    EXPECT_EQ(Clicks, 2) << "unchecked again by the other button, so checked and clicked again";
    Other->SetFocus();
    // Checks the button while the focus is elsewhere. The count is read only afterwards, so a
    // click caused by SetChecked itself would not be blamed on the focus change.
    Radio->SetChecked(true);
    const int Before = Clicks;
    Radio->SetFocus();
    Pump();
    EXPECT_EQ(Clicks, Before) << "an already checked button is not clicked on entry";
}

// The loading flag stays set until the messages have been handled, since the focus change is what
// must see it.
TEST_F(RadioButtonTest, FocusWhileLoadingChecksWithoutAClick) {
    Radio->SetComponentStateFlag(csLoading, true);
    Radio->SetFocus();
    Pump();
    Radio->SetComponentStateFlag(csLoading, false);
    EXPECT_TRUE(Radio->GetChecked());
    EXPECT_EQ(Clicks, 0);
}

// The steps build on each other: the button is still held when the pointer moves to 300, 100,
// outside its 120 by 21 area, so the state falls from pressed to hot and not to normal.
TEST_F(RadioButtonTest, MouseStates) {
    MoveTo(Radio, 30, 10);
    Pump();
    EXPECT_EQ(Radio->GetButtonState(), 1) << "hot";
    Press(Radio, 30, 10);
    Pump();
    EXPECT_EQ(Radio->GetButtonState(), 3) << "pressed";
    MoveTo(Radio, 300, 100);
    Pump();
    EXPECT_EQ(Radio->GetButtonState(), 1) << "held outside: hot";
    Release(Radio, 300, 100);
    Pump();
    Radio->MouseLeave();
    EXPECT_EQ(Radio->GetButtonState(), 2) << "normal after leaving";
    Radio->SetEnabled(false);
    Pump();
    EXPECT_EQ(Radio->GetButtonState(), 0) << "disabled";
}

TEST_F(RadioButtonTest, CaptionMargins) {
    // Needs no parent, because AdjustCaptionRect only does arithmetic on the rectangle.
    auto* Inplace = new TInplaceRadioButton(Form);
    const struct {
        TcxRadioButton* Button;
        bool Themed;
        TAlignment Alignment;
        bool WordWrap;
        // How far each side moves inwards; a negative number moves it outwards. With {2, -1, 6, 0}
        // the rectangle {10, 10, 100, 30} becomes {12, 9, 94, 30}.
        TRect Margins;
    } Cases[] = {
        {Inplace, false, taRightJustify, false, {5, 0, 1, 0}},
        {Inplace, true, taRightJustify, false, {3, 0, 0, 0}},
        {Radio, false, taLeftJustify, false, {2, -1, 1, 0}},
        {Radio, false, taRightJustify, false, {5, -1, 0, 0}},
        {Radio, false, taLeftJustify, true, {2, -1, 6, 0}},
        {Radio, false, taRightJustify, true, {5, -1, 2, 0}},
        {Radio, true, taLeftJustify, false, {0, -1, 1, 0}},
        {Radio, true, taRightJustify, false, {3, -1, 0, 0}},
        {Radio, true, taLeftJustify, true, {0, -1, 3, 0}},
        {Radio, true, taRightJustify, true, {3, -1, 0, 0}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Themed << C.Alignment << C.WordWrap);
        C.Button->SetAlignment(C.Alignment);
        C.Button->SetWordWrap(C.WordWrap);
        // Made anew for each case, as AdjustCaptionRect changes it in place.
        TRect R{10, 10, 100, 30};
        C.Button->AdjustCaptionRect(R, C.Themed);
        EXPECT_EQ(R, (TRect{10 + C.Margins.Left, 10 + C.Margins.Top, 100 - C.Margins.Right,
                            30 - C.Margins.Bottom}));
    }
    EXPECT_EQ(cxRadioCaptionFlags | cxRadioSingleLineFlags, 0x261);
    EXPECT_EQ(cxRadioCaptionFlags | cxRadioWordWrapFlags, 0x6A1);
}

// The focus is set first and kept, so the caption is the only thing that differs between the two
// checks.
TEST_F(RadioButtonTest, NoFocusRectangleWithoutACaption) {
    Radio->SetFocus();
    Pump();
    EXPECT_TRUE(Radio->DrawsFocusRect());
    Radio->SetCaption("");
    EXPECT_FALSE(Radio->DrawsFocusRect());
}

TEST_F(RadioButtonTest, PopupMenuIsAMenuOrNothing) {
    auto* Menu = new TPopupMenu(Form);
    Radio->SetPopupMenu(Menu);
    EXPECT_EQ(Radio->GetPopupMenu(), Menu);
    // The button must drop its reference when the menu is destroyed, or it would return a dangling
    // pointer.
    delete Menu;
    EXPECT_EQ(Radio->GetPopupMenu(), nullptr) << "a freed menu is forgotten";
    // SetPopupMenu accepts any component, so the getter has to check the type and return null for
    // one that is not a menu.
    auto* NotAMenu = new TComponent(Form);
    Radio->SetPopupMenu(NotAMenu);
    EXPECT_EQ(Radio->GetPopupMenu(), nullptr);
}

TEST_F(RadioButtonTest, TheCheckedDotIsDrawn) {
    // Counts dark pixels inside the glyph, leaving out three pixels on each side so that the ring
    // does not count. The low byte of a COLORREF is red, which is enough to tell the dark dot from
    // a light background.
    auto Dark = [&] {
        const TRect& G = Radio->GetGlyphRectDrawn();
        int N = 0;
        for (int Y = G.Top + 3; Y < G.Bottom - 3; ++Y)
            for (int X = G.Left + 3; X < G.Right - 3; ++X)
                N += (TestWindowPixel(Radio->GetHandle(), X, Y) & 0xFF) < 0x40;
        return N;
    };
    Radio->Invalidate();
    Pump();
    // The empty glyph is the yardstick, so a few dark pixels that are there anyway do not pass for
    // a dot.
    const int Unchecked = Dark();
    Radio->SetChecked(true);
    Radio->Invalidate();
    Pump();
    EXPECT_GT(Dark(), Unchecked + 2) << "the dot";
}

// Pixels of the caption area (right of the glyph) in a colour.
int CaptionPixels(TcxRadioButton* B, COLORREF Colour) {
    // The colour must match exactly, so blended edge pixels are not counted. The area starts two
    // columns after the glyph as last drawn, so the button must have been painted before the call.
    int N = 0;
    for (int Y = 0; Y < B->GetHeight(); ++Y)
        for (int X = B->GetGlyphRectDrawn().Right + 2; X < B->GetWidth(); ++X)
            N += TestWindowPixel(B->GetHandle(), X, Y) == Colour;
    return N;
}

// The longest run of dark pixels in one row of the caption area.
int LongestDarkRun(TcxRadioButton* B) {
    int Best = 0;
    for (int Y = 0; Y < B->GetHeight(); ++Y) {
        int Run = 0;
        for (int X = B->GetGlyphRectDrawn().Right + 2; X < B->GetWidth(); ++X) {
            // A light pixel ends the run, and each row starts again from 0, so dark pixels in
            // neighbouring rows do not add up.
            Run = (TestWindowPixel(B->GetHandle(), X, Y) & 0xFF) < 0x40 ? Run + 1 : 0;
            Best = std::max(Best, Run);
        }
    }
    return Best;
}

// A button that also offers the inner-control interface, which is what makes it look like part of
// a group to the drawing code.
class TGroupLikeRadioButton : public TcxRadioButton, public IcxContainerInnerControl {
public:
    using TcxRadioButton::TcxRadioButton;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // -1 stands for no reference counting: the form owns the button, and releasing an interface
    // must not free it.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    TWinControl* GetInnerWinControl() override { return this; }
    TcxContainer* GetOwnerContainer() override { return nullptr; }
};

TEST_F(RadioButtonTest, ADisabledCaptionIsEmbossedUnlessInAGroup) {
    auto* InGroup = new TGroupLikeRadioButton(Form);
    InGroup->SetParent(Form);
    InGroup->SetBounds(10, 70, 120, 21);
    InGroup->SetCaption("Group");
    Radio->SetCaption("Alone");
    // Both buttons get the same treatment, so the interface is the only relevant difference. The
    // cast gives the list a single element type.
    for (TcxRadioButton* B : {Radio, static_cast<TcxRadioButton*>(InGroup)}) {
        B->SetColor(clBtnFace);
        B->SetEnabled(false);
        B->Invalidate();
    }
    Pump();
    // System colours are indexes and must be resolved to real RGB values before they can be
    // compared with pixels.
    const COLORREF Highlight = ColorToRGB(clBtnHighlight), Shadow = ColorToRGB(clBtnShadow);
    EXPECT_GT(CaptionPixels(Radio, Highlight), 3) << "embossed: a highlight copy beneath";
    EXPECT_GT(CaptionPixels(Radio, Shadow), 3);
    EXPECT_EQ(CaptionPixels(InGroup, Highlight), 0) << "flat in a group";
    EXPECT_GT(CaptionPixels(InGroup, Shadow), 3);
}

// Both captions draw the same letter, as the ampersand only marks the accelerator, so a longer
// dark run can come only from the line beneath it.
TEST_F(RadioButtonTest, TheAcceleratorIsUnderlined) {
    Radio->SetCaption("A");
    Radio->Invalidate();
    Pump();
    const int Plain = LongestDarkRun(Radio);
    Radio->SetCaption("&A");
    Radio->Invalidate();
    Pump();
    EXPECT_GT(LongestDarkRun(Radio), Plain) << "the underline is longer than any stroke of A";
}

} // namespace
