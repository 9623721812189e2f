// The spin editor: steps at and beyond the bounds, the value type's
// rounding, keys with and without Ctrl, refused typing, validation of the
// empty text, the decimal separator, auto-repeat on the test clock, the
// wheel, the first click on a centred editor's text, and a bound editor that
// posts every step.
#include "ui/editors/cxSpinEdit.h"

#include "BoundEditTestSupport.h"
#include "TestThemeSupport.h"
#include "TextEditTestSupport.h"
#include "platform/os/Sound.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cctype>
#include <memory>

namespace {

// Drives a spin editor much as a user would, with typed characters, step keys, button presses and
// the wheel, and compares its value and text afterwards. The fixture's helpers send this input and
// call Pump, so a test can read the result directly; held buttons run on a clock that the test
// advances itself. This class stands in for the global sound sink where a refused character should
// beep: a test installs it, waits for the sound to go idle before reading the count, and puts the
// old sink back through a scope guard. The last tests bind the editor to a table and read the
// field itself.
class TBeepCounter : public TSoundSink {
public:
    void Play(const TSoundEvent& Event) override {
        if (Event.Kind == TSoundEvent::skMessageBeep) ++Beeps;
    }
    // Atomic, so the count stays correct even if sounds are delivered on a thread other than the
    // test's.
    std::atomic<int> Beeps{0};
};

struct SpinEditTest : TTextEditFixture<TcxSpinEdit> {
    TcxCustomSpinEditProperties* Props() { return Edit->GetProperties(); }
    // In an order that each setter takes, whatever the bounds were.
    void Bounds(double Min, double Max) {
        // Going from -3..3 to 5..10, the first Min of 5 lies above the old Max and may not take
        // effect as given. Once Max is 10, the second call can set it. Going down to -3..3, the
        // first call already makes room for the new Max.
        Props()->SetMinValue(Min);
        Props()->SetMaxValue(Max);
        Props()->SetMinValue(Min);
    }
    // Typed as the window system delivers it: a key down, then the character.
    void TypeKeys(const char* Text) {
        for (const char* C = Text; *C; ++C) {
            // For letters and digits the virtual key code is the upper-case character, hence
            // toupper. The cast to unsigned char is needed because toupper is undefined for
            // negative values other than EOF.
            SendMessage(Inner, WM_KEYDOWN, static_cast<WPARAM>(toupper(static_cast<unsigned char>(*C))), 0);
            SendMessage(Inner, WM_CHAR, static_cast<BYTE>(*C), 0);
            SendMessage(Inner, WM_KEYUP, static_cast<WPARAM>(toupper(static_cast<unsigned char>(*C))), 0);
        }
        Pump();
    }
    double Value() { return Edit->GetValue().AsDouble(); }
    void Step(Word K, TShiftState Shift = TShiftState()) {
        Word Key = K;
        Edit->DoEditKeyDown(Key, Shift);
        // Loads the key again, so that a change made to the variable by the key-down handler does
        // not carry over into the key-up.
        Key = K;
        Edit->DoEditKeyUp(Key, Shift);
        Pump();
    }
    // The centre of the button of the kind, in the editor's client.
    TPoint ButtonCentre(int Kind) {
        // Finds the button by its Index, which holds the kind, and not by its place in the list,
        // since the layout can order them differently. Bounds from 100 to 116 give 108 as the
        // centre.
        for (TcxEditButtonViewInfo* B : Edit->GetViewInfo()->ButtonsInfo)
            if (B->Index == Kind)
                return TPoint{(B->Bounds.Left + B->Bounds.Right) / 2, (B->Bounds.Top + B->Bounds.Bottom) / 2};
        // Marks the test as failed but lets it go on with the point (0, 0).
        ADD_FAILURE() << "no button " << Kind;
        return TPoint{};
    }
};

TEST(SpinEditProperties, RegisteredTwoButtonsAndFastPair) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxSpinEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "SpinEdit|Represents a spin editor");
    TcxSpinEditProperties P;
    EXPECT_EQ(P.GetButtons()->GetCount(), 2);
    // The fast buttons come and go as a pair on top of the two normal ones, so the count moves
    // between 2 and 4.
    P.GetSpinButtons()->SetShowFastButtons(true);
    EXPECT_EQ(P.GetButtons()->GetCount(), 4);
    P.GetSpinButtons()->SetShowFastButtons(false);
    EXPECT_EQ(P.GetButtons()->GetCount(), 2);
    EXPECT_EQ(P.GetValueType(), vtFloat) << "without a provider";
    EXPECT_FALSE(P.IsValueTypeStored());
    // Until a type is assigned, vtFloat is merely the fallback and is not written to a form; the
    // assignment is what makes it stored.
    P.SetValueType(vtInt);
    EXPECT_TRUE(P.IsValueTypeStored());
}

TEST(SpinEditProperties, TextToValue) {
    TcxSpinEditProperties P;
    P.SetValueType(vtInt);
    // "1x" is no number at all, while "1E30" is one but exceeds a 64-bit integer, which ends near
    // 9.2E18, so the two get different messages. Empty text is accepted, and the type check below
    // leaves it out.
    const struct {
        const char* Text;
        bool Ok;
        const char* Error;
    } Cases[] = {{"12", true, ""},
                 {"", true, ""},
                 {"1x", false, "Invalid numeric value"},
                 {"1E30", false, "Value out of bounds"},
                 {"-5", true, ""}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        Variant V;
        AnsiString Error;
        EXPECT_EQ(P.TextToValue(C.Text, V, Error), C.Ok);
        EXPECT_EQ(Error, C.Error);
        if (C.Ok && *C.Text) {
            EXPECT_EQ(VarType(V), varInt64);
        }
    }
}

TEST_F(SpinEditTest, TypedNumbersBeyondTheBoundsStayTypeableAsTheirOwnText) {
    Bounds(1, 30);
    // The bounds of 1 to 30 play no part in this check: "1E3" and "-4" pass although they lie
    // outside. The variant is rewritten in place, so "1E3" comes back as "1000", while the refused
    // "1x" is left as typed.
    const struct {
        const char* Text;
        bool Valid;
        const char* Shown;
    } Cases[] = {
        {"", true, ""}, {"12", true, "12"}, {"1E3", true, "1000"}, {"-4", true, "-4"}, {"1x", false, "1x"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        Variant D(AnsiString(C.Text));
        EXPECT_EQ(Props()->IsDisplayValueValid(D, true), C.Valid);
        EXPECT_EQ(VarToStr(D), C.Shown);
    }
}

TEST_F(SpinEditTest, NewBoundsPullAModifiedValueIn) {
    Focus();
    Step(VK_UP);
    Step(VK_UP);
    // Two steps up from 0 mark the editor as modified and leave it at 2. Bounds of 5 to 10 then
    // lift the value to 5, and bounds of -3 to 3 bring it down to 3.
    ASSERT_TRUE(Edit->GetModified());
    ASSERT_DOUBLE_EQ(Value(), 2);
    Bounds(5, 10);
    EXPECT_DOUBLE_EQ(Value(), 5);
    Bounds(-3, 3);
    EXPECT_DOUBLE_EQ(Value(), 3);
}

TEST_F(SpinEditTest, AnUnfocusedValueFromTheEditValue) {
    Bounds(1, 30);
    // Null counts as zero and is raised to the lower bound of 1, and the text "7" is read as a
    // number. The 40 stays as it is: a value that is set is not cut to the upper bound of 30.
    const struct {
        Variant EditValue;
        double Value;
    } Cases[] = {{Null(), 1}, {Variant(12), 12}, {Variant(AnsiString("7")), 7}, {Variant(40), 40}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(VarToStr(C.EditValue));
        Edit->SetEditValue(C.EditValue);
        ASSERT_FALSE(Edit->IsEditFocused());
        EXPECT_DOUBLE_EQ(Value(), C.Value);
    }
    Variant Empty;
    Props()->GetEmptyEditValue(Empty);
    EXPECT_EQ(VarToStr(Empty), "1") << "zero clamped into the bounds";
}

TEST_F(SpinEditTest, StepsAtAndBeyondTheBounds) {
    // Page Up and Page Down, VK_PRIOR and VK_NEXT, step by ten, so 25 would reach 35 and stops at
    // 30. Equal bounds of 0 and 0 mean no limit, so 0 goes down to -1 or -10. From outside, a step
    // towards the range lands on its nearest bound, -5 going up to 1 and 40 going down to 30,
    // while a step further away leaves -5 alone.
    const struct {
        double Min, Max, Start;
        Word Key;
        double Expected;
    } Cases[] = {
        {1, 30, 30, VK_UP, 30}, {1, 30, 1, VK_NEXT, 1},   {1, 30, 25, VK_PRIOR, 30},
        {1, 30, 5, VK_DOWN, 4}, {0, 0, 0, VK_DOWN, -1},   {0, 0, 0, VK_NEXT, -10},
        {1, 30, -5, VK_UP, 1},  {1, 30, -5, VK_DOWN, -5}, {1, 30, 40, VK_DOWN, 30},
        {-3, 3, 3, VK_UP, 3},   {-3, 3, -3, VK_DOWN, -3},
    };
    Focus();
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Min << ".." << C.Max << " from " << C.Start << " key " << C.Key);
        Bounds(C.Min, C.Max);
        Edit->SetValue(Variant(C.Start));
        Pump();
        // Confirms that a start outside the bounds was really taken, as the rows from -5 and 40
        // depend on it.
        ASSERT_DOUBLE_EQ(Value(), C.Start);
        Step(C.Key);
        EXPECT_DOUBLE_EQ(Value(), C.Expected);
    }
}

TEST_F(SpinEditTest, IntegerIncrementsRoundHalfToEven) {
    Props()->SetValueType(vtInt);
    // Halves go to the even neighbour: 0.5 becomes 0, and 1.5 and 2.5 both become 2. It is the
    // increment that is rounded, so with 0.5 the key leaves the value at 10.
    const struct { double Increment, Step; } Cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {1.0, 1}};
    Focus();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Increment);
        Props()->SetIncrement(C.Increment);
        EXPECT_DOUBLE_EQ(Edit->GetIncrement(cxSpinUp), C.Step);
        EXPECT_DOUBLE_EQ(Edit->GetIncrement(cxSpinDown), -C.Step);
        Edit->SetValue(Variant(10));
        Step(VK_UP);
        EXPECT_DOUBLE_EQ(Value(), 10 + C.Step);
    }
}

TEST_F(SpinEditTest, UseCtrlIncrementStepsOnlyWithCtrl) {
    Props()->SetUseCtrlIncrement(true);
    Focus();
    // Without Ctrl the key must do nothing, so the value is still 0. With Ctrl, one step up and
    // two down then give 1, 0 and -1.
    Step(VK_UP);
    EXPECT_DOUBLE_EQ(Value(), 0);
    Step(VK_UP, TShiftState{ssCtrl});
    EXPECT_DOUBLE_EQ(Value(), 1);
    Step(VK_DOWN, TShiftState{ssCtrl});
    Step(VK_DOWN, TShiftState{ssCtrl});
    EXPECT_DOUBLE_EQ(Value(), -1);
}

TEST_F(SpinEditTest, CanEditFalseBeepsOnTypingButSteps) {
    auto Counter = std::make_shared<TBeepCounter>();
    const std::shared_ptr<TSoundSink> Saved = GetSoundSink();
    SetSoundSink(Counter);
    // The sink is global, so it is put back when the scope ends, even if a check ends the test
    // early.
    ScopeGuard Restore([&] { SetSoundSink(Saved); });
    Props()->SetCanEdit(false);
    Focus();
    Type("5");
    WaitForSoundIdle();
    EXPECT_EQ(Counter->Beeps.load(), 1);
    EXPECT_EQ(Text(), "0");
    // CanEdit stops typing but not stepping, so the same editor that refused "5" still goes from 0
    // to 1.
    Step(VK_UP);
    EXPECT_EQ(Text(), "1");
}

TEST_F(SpinEditTest, CanEditFalseTakesNoPasteOrCut) {
    Props()->SetCanEdit(false);
    Focus();
    Edit->SetValue(Variant(12));
    Pump();
    Clipboard()->SetAsText("34");
    // With the whole text selected, an accepted paste would replace it completely, so an unchanged
    // "12" can only mean a refusal.
    Edit->SelectAll();
    SendMessage(Inner, WM_PASTE, 0, 0);
    Pump();
    EXPECT_EQ(Text(), "12");
    Edit->SelectAll();
    SendMessage(Inner, WM_CUT, 0, 0);
    Pump();
    EXPECT_EQ(Text(), "12");
    // Repeats the same paste with editing allowed. It shows that the clipboard did hold "34" and
    // that CanEdit was what stopped the first attempt.
    Props()->SetCanEdit(true);
    Edit->SelectAll();
    SendMessage(Inner, WM_PASTE, 0, 0);
    Pump();
    EXPECT_EQ(Text(), "34") << "an editable one takes it";
}

TEST_F(SpinEditTest, EmptyTextValidatesToTheLowerBound) {
    Bounds(1, 30);
    Focus();
    Edit->SetValue(Variant(5));
    Edit->SelectAll();
    Key(VK_DELETE);
    ASSERT_EQ(Text(), "");
    // Validation succeeds and fills the gap itself: the empty text counts as zero, which the
    // bounds of 1 to 30 raise to 1, in the text as well as in the value.
    EXPECT_TRUE(Edit->ValidateEdit(false));
    EXPECT_EQ(Text(), "1");
    EXPECT_DOUBLE_EQ(Value(), 1);
}

TEST_F(SpinEditTest, TypedNonNumberFailsValidation) {
    Focus();
    Edit->SelectAll();
    // Both characters can be typed because they may be the start of a number such as "1e5". Only
    // the check of the whole text finds that "1e" is not one.
    TypeKeys("1e");
    EXPECT_EQ(Text(), "1e");
    EXPECT_TRUE(Edit->GetTypedText());
    Variant D(AnsiString("1e"));
    AnsiString Error;
    bool Failed = false;
    // The failure is reported through Failed and Error, so the test can examine both without an
    // exception or a message.
    Props()->ValidateDisplayValue(D, Error, Failed, Edit);
    EXPECT_TRUE(Failed);
    EXPECT_EQ(Error, "Invalid numeric value");
}

TEST_F(SpinEditTest, DecimalSeparatorTyping) {
    auto Counter = std::make_shared<TBeepCounter>();
    const std::shared_ptr<TSoundSink> Saved = GetSoundSink();
    SetSoundSink(Counter);
    const char SavedSeparator = DecimalSeparator;
    ScopeGuard Restore([&] {
        SetSoundSink(Saved);
        DecimalSeparator = SavedSeparator;
    });
    DecimalSeparator = ',';
    Props()->SetValueType(vtFloat);
    Focus();
    Edit->SelectAll();
    // The typed point is turned into the current separator, so "1.5" appears as "1,5".
    Type("1.5");
    EXPECT_EQ(Text(), "1,5");
    Props()->SetValueType(vtInt);
    Edit->SelectAll();
    // An integer editor has no use for a separator and refuses it with a beep. The count of 1
    // covers both halves of the test, so the float editor took its point silently.
    Type("2.");
    WaitForSoundIdle();
    EXPECT_EQ(Text(), "2");
    EXPECT_EQ(Counter->Beeps.load(), 1);
}

TEST_F(SpinEditTest, HeldButtonRepeatsAfter400ThenEvery100) {
    Focus();
    const TPoint Up = ButtonCentre(cxSpinUp);
    // The press steps at once, from 0 to 1. The next step comes after 400 milliseconds, checked
    // from both sides as 399 and then 1 more, and the later ones follow at intervals of 100.
    Press(Edit, Up.X, Up.Y);
    EXPECT_DOUBLE_EQ(Value(), 1) << "one step at once";
    Advance(399);
    EXPECT_DOUBLE_EQ(Value(), 1);
    Advance(1);
    EXPECT_DOUBLE_EQ(Value(), 2);
    Advance(99);
    EXPECT_DOUBLE_EQ(Value(), 2);
    Advance(1);
    EXPECT_DOUBLE_EQ(Value(), 3);
    // One tick per period: the timer does not catch up on a late one.
    Advance(100);
    Advance(100);
    EXPECT_DOUBLE_EQ(Value(), 5);
    Release(Edit, Up.X, Up.Y);
    // The timer exists only while the button is held. With it gone, even a full second on the
    // clock adds no step.
    EXPECT_EQ(Edit->GetTimer(), nullptr);
    Advance(1000);
    EXPECT_DOUBLE_EQ(Value(), 5);
    const TPoint Down = ButtonCentre(cxSpinDown);
    Click(Edit, Down.X, Down.Y);
    EXPECT_DOUBLE_EQ(Value(), 4);
}

// A centred spin editor shows its text itself until it is focused: the
// first press on the text focuses it, keeps the mouse and its release is
// the editor's click; a press on a button spins and lets the mouse go.
TEST_F(SpinEditTest, TheFirstClickOnTheTextIsTheEditorsClick) {
    // Centring is what makes the editor paint its text itself while unfocused, so the press lands
    // on the editor and not on its inner edit window.
    Props()->GetAlignment()->SetHorz(taCenter);
    Pump();
    ASSERT_FALSE(Edit->Focused());
    int Clicks = 0;
    Edit->SetOnClick(TNotifyEvent([&](TObject*) { ++Clicks; }));
    const TRect Client = Edit->GetViewInfo()->ClientRect;
    const TPoint Text{(Client.Left + Client.Right) / 2, (Client.Top + Client.Bottom) / 2};
    Press(Edit, Text.X, Text.Y);
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Edit->GetHandle(), GetCapture()) << "the release comes back to the editor";
    Release(Edit, Text.X, Text.Y);
    EXPECT_EQ(1, Clicks);
    // The click on the text took the focus and raised OnClick, but must not have stepped the
    // value.
    EXPECT_DOUBLE_EQ(Value(), 0);

    const TPoint Up = ButtonCentre(cxSpinUp);
    Press(Edit, Up.X, Up.Y);
    EXPECT_DOUBLE_EQ(Value(), 1);
    Release(Edit, Up.X, Up.Y);
    // Releasing a spin button must free both the mouse capture and the repeat timer.
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(Edit->GetTimer(), nullptr);
}

TEST_F(SpinEditTest, WheelSteps) {
    Focus();
    // The wheel distance is in the high word of WPARAM, and 120 is one notch. For the other
    // direction -120 first becomes the 16-bit value 0xFF88, so that its sign does not spread into
    // the higher bits when it is shifted.
    SendMessage(Edit->GetHandle(), WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
    Pump();
    EXPECT_DOUBLE_EQ(Value(), 1);
    SendMessage(Edit->GetHandle(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(-120)) << 16, 0);
    SendMessage(Edit->GetHandle(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(-120)) << 16, 0);
    Pump();
    EXPECT_DOUBLE_EQ(Value(), -1);
}

TEST_F(SpinEditTest, HorizontalLeftRightPutsDownOnTheLeft) {
    Props()->GetSpinButtons()->SetPosition(sbpHorzLeftRight);
    Pump();
    const TPoint Down = ButtonCentre(cxSpinDown), Up = ButtonCentre(cxSpinUp);
    // The two buttons stand on opposite sides of the middle, and the text area has to begin to the
    // right of the down button.
    EXPECT_LT(Down.X, Edit->GetWidth() / 2);
    EXPECT_GT(Up.X, Edit->GetWidth() / 2);
    const TRect Client = Edit->GetViewInfo()->ClientRect;
    EXPECT_GT(Client.Left, 0) << "the text starts after the down button";
}

TEST_F(SpinEditTest, ClassicButtonWidthsFollowTheArrowAndTheFastPairIsHalfAgainWider) {
    Props()->GetSpinButtons()->SetShowFastButtons(true);
    for (TcxSpinEditButtonsPosition Position : {sbpVert, sbpHorzRight}) {
        SCOPED_TRACE(static_cast<int>(Position));
        Props()->GetSpinButtons()->SetPosition(Position);
        Pump();
        TRect ByKind[4] = {};
        for (TcxEditButtonViewInfo* B : Edit->GetViewInfo()->ButtonsInfo) {
            // The Index is used to address an array of four, so a value outside it ends the test
            // before anything is written.
            ASSERT_GE(B->Index, 0);
            ASSERT_LT(B->Index, 4);
            ByKind[B->Index] = B->Bounds;
        }
        const int V = GetEditButtonWidth(Edit->GetViewInfo()->ButtonsInfo.back());
        TSize Arrow{};
        GetArrowSizeInRect(TSize{V + 2, RectHeight(ByKind[cxSpinFastUp]) / 2 + 2}, adUp, Arrow);
        // The width follows the height of the arrow: an arrow 4 pixels high gives 4 * 4 - 3 = 13.
        // The fast buttons are half again as wide, rounded up, which makes (3 * 13 + 1) / 2 = 20.
        const int W = 4 * Arrow.cy - 3;
        ASSERT_GT(W, 0);
        EXPECT_EQ(RectWidth(ByKind[cxSpinFastUp]), (3 * W + 1) / 2);
        EXPECT_EQ(RectWidth(ByKind[cxSpinFastDown]), (3 * W + 1) / 2);
        if (Position == sbpVert) {
            // In the vertical layout the up button takes the width V and lies directly on the down
            // button; side by side, both take W and share an edge.
            EXPECT_EQ(RectWidth(ByKind[cxSpinUp]), V);
            EXPECT_EQ(ByKind[cxSpinUp].Bottom, ByKind[cxSpinDown].Top) << "classic: no gap";
        } else {
            EXPECT_EQ(RectWidth(ByKind[cxSpinUp]), W);
            EXPECT_EQ(RectWidth(ByKind[cxSpinDown]), W);
            EXPECT_EQ(ByKind[cxSpinDown].Right, ByKind[cxSpinUp].Left);
        }
    }
}

TEST_F(SpinEditTest, ThemedButtonsAreHalfTheTextHeightWideWithAOnePixelGap) {
    TTestThemeLibrary Themes;
    Edit->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    // Declared after Themes and therefore run before it is destroyed, so the editor leaves the
    // native style while the test theme library still exists.
    ScopeGuard Classic([&] { Edit->GetStyle()->GetLookAndFeel()->SetNativeStyle(false); });
    Props()->GetSpinButtons()->SetShowFastButtons(true);
    auto Buttons = [&](TcxSpinEditButtonsPosition Position, std::array<TRect, 4>& ByKind) {
        Props()->GetSpinButtons()->SetPosition(Position);
        Edit->SetBounds(10, 10, 160, 40);
        Pump();
        // An ASSERT inside a lambda leaves just the lambda, and the test itself goes on. It also
        // requires the lambda to return void, so the bounds are handed back through ByKind.
        ASSERT_TRUE(Edit->GetViewInfo()->NativeStyle);
        for (TcxEditButtonViewInfo* B : Edit->GetViewInfo()->ButtonsInfo)
            ByKind[B->Index] = B->Bounds;
    };
    std::array<TRect, 4> K{};
    Buttons(sbpHorzRight, K);
    const int W = RectWidth(K[cxSpinUp]);
    EXPECT_EQ(RectWidth(K[cxSpinDown]), W);
    EXPECT_EQ(RectWidth(K[cxSpinFastUp]), (3 * W + 1) / 2);
    EXPECT_EQ(RectWidth(K[cxSpinFastDown]), (3 * W + 1) / 2);
    EXPECT_EQ(K[cxSpinUp].Left - K[cxSpinDown].Right, 1) << "one pixel left free";
    Buttons(sbpVert, K);
    EXPECT_EQ(K[cxSpinDown].Top - K[cxSpinUp].Bottom, 1);
    // Half the text height: a font twice as high makes the buttons about as
    // much wider as half the height grew, whatever the editor's height.
    Props()->GetSpinButtons()->SetPosition(sbpHorzRight);
    TcxCanvas* Canvas = Edit->GetCanvas();
    Canvas->GetFont()->Assign(Edit->GetStyle()->GetFont());
    const int H1 = Canvas->TextHeight("Zg");
    Edit->GetStyle()->GetFont()->SetSize(Edit->GetStyle()->GetFont()->GetSize() * 2);
    Canvas->GetFont()->Assign(Edit->GetStyle()->GetFont());
    const int H2 = Canvas->TextHeight("Zg");
    ASSERT_GT(H2, H1);
    Buttons(sbpHorzRight, K);
    const int W2 = RectWidth(K[cxSpinUp]);
    // Measured as a difference, so fixed margins cancel out: if the text grew from 13 to 26
    // pixels, the button should be 6.5 wider, give or take one for rounding. The editor's height
    // stays at 40 throughout.
    EXPECT_NEAR(W2 - W, (H2 - H1) / 2.0, 1.0);
}

TEST_F(SpinEditTest, IntegerValuesBeyondSixtyFourBitsAreRefused) {
    Props()->SetValueType(vtInt);
    Edit->SetValue(Variant(7));
    // 1e30 is far beyond a 64-bit integer and is refused in either sign, as a number and as text.
    // 1e15 fits, although it arrives as a floating-point value.
    const struct {
        Variant Value;
        bool Valid;
    } Cases[] = {{Variant(1e30), false},
                 {Variant(-1e30), false},
                 {Variant(AnsiString("1E30")), false},
                 {Variant(1e15), true},
                 {Variant(AnsiString("-12")), true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(VarToStr(C.Value));
        // Works on a copy, because the case is const and the check takes a variant it may change.
        Variant V = C.Value;
        EXPECT_EQ(Props()->IsEditValueValid(V, false), C.Valid);
    }
    // Setting the value raises no error: the editor simply keeps its 7. The same value is accepted
    // once the type is vtFloat, so the limit belongs to the integer type.
    Edit->SetValue(Variant(1e30));
    EXPECT_DOUBLE_EQ(Value(), 7) << "an out-of-range value is ignored";
    Props()->SetValueType(vtFloat);
    Edit->SetValue(Variant(1e30));
    EXPECT_DOUBLE_EQ(Value(), 1e30) << "a float editor takes it";
}

TEST_F(SpinEditTest, AdditionalValidCharactersAreTypeable) {
    auto Counter = std::make_shared<TBeepCounter>();
    const std::shared_ptr<TSoundSink> Saved = GetSoundSink();
    SetSoundSink(Counter);
    ScopeGuard Restore([&] { SetSoundSink(Saved); });
    Focus();
    Edit->SelectAll();
    Type("x");
    WaitForSoundIdle();
    EXPECT_EQ(Counter->Beeps.load(), 1) << "refused without being listed";
    EXPECT_EQ(Text(), "0");
    // GetValidChars gives access to the properties' own set, so this changes the editor's rules
    // directly. The beep count then stays at 1, which shows that the second "x" was accepted.
    Props()->GetValidChars().set('x');
    Edit->SelectAll();
    Type("x");
    WaitForSoundIdle();
    EXPECT_EQ(Counter->Beeps.load(), 1);
    EXPECT_EQ(Text(), "x");
    Props()->SetCanEdit(false);
    EXPECT_FALSE(Edit->IsValidChar('x')) << "a spin edit that cannot be typed into refuses them too";
}

struct DBSpinEditTest : TTextEditFixture<TcxDBSpinEdit> {
    // Supplies the COUNT and RATE fields. A test that needs them connects the editor itself, the
    // data source first and then the field.
    TBoundTable Data;
};

TEST_F(DBSpinEditTest, TheBoundEditorPublishesItsBindingAndNoValue) {
    EXPECT_TRUE(GetPropInfo(Edit, "DataBinding"));
    EXPECT_TRUE(GetPropInfo(Edit, "Properties"));
    EXPECT_TRUE(GetPropInfo(Edit, "AutoSize"));
    // GetPropInfo sees published properties only, so Value can be missing here although the code
    // may still call GetValue. The plain editor is the counter-check that the name is right.
    EXPECT_FALSE(GetPropInfo(Edit, "Value")) << "the field holds the value";
    TcxSpinEdit Plain(nullptr);
    EXPECT_TRUE(GetPropInfo(&Plain, "Value"));
}

TEST_F(DBSpinEditTest, TheValueTypeFollowsTheFieldUnlessAssigned) {
    Edit->GetDataBinding()->SetDataSource(&Data.Source);
    const struct {
        const char* Field;
        TcxSpinEditValueType Type;
    } Cases[] = {{"COUNT", vtInt}, {"RATE", vtFloat}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Field);
        Edit->GetDataBinding()->SetDataField(C.Field);
        EXPECT_EQ(Edit->GetProperties()->GetValueType(), C.Type);
    }
    // The editor is still bound to RATE, which asks for vtFloat, so reading vtInt back shows that
    // the assigned type wins over the field.
    Edit->GetProperties()->SetValueType(vtInt);
    EXPECT_EQ(Edit->GetProperties()->GetValueType(), vtInt) << "an assigned type holds";
}

TEST_F(DBSpinEditTest, ImmediatePostWritesEveryStep) {
    Edit->GetProperties()->ImmediatePost = true;
    Edit->GetDataBinding()->SetDataSource(&Data.Source);
    Edit->GetDataBinding()->SetDataField("COUNT");
    Focus();
    EXPECT_DOUBLE_EQ(Edit->GetValue().AsDouble(), 5);
    for (int Expected : {6, 7}) {
        Word Key = VK_UP;
        Edit->DoEditKeyDown(Key, TShiftState());
        Pump();
        // Reads the field and not the editor, so each step must already have been written. COUNT
        // starts at 5, and the two key presses make it 6 and then 7, with no change of focus in
        // between.
        EXPECT_EQ(Data.F("COUNT")->GetAsInteger(), Expected);
    }
}

} // namespace
