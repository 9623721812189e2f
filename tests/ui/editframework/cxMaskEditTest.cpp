#include "ui/editframework/cxMaskEdit.h"

#include "TextEditTestSupport.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editframework/cxRegExprMaskModes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct cxMaskEditTest : TTextEditFixture<TcxMaskEdit> {
    TcxCustomMaskEditProperties* Props() { return Edit->GetMaskProperties(); }
    void Mask(TcxEditMaskKind Kind, const char* M) {
        Props()->BeginUpdate();
        Props()->SetMaskKind(Kind);
        Props()->SetEditMask(M);
        Props()->EndUpdate();
    }
};

TEST_F(cxMaskEditTest, ABlankMaskLeavesAPlainTextEditor) {
    for (const char* Blank : {"", " ", "\t\r\n", "\f "}) {
        Props()->SetEditMask(Blank);
        EXPECT_FALSE(Props()->IsMasked()) << Blank;
    }
    Props()->SetMaxLength(4);
    EXPECT_EQ(Props()->GetMaxLength(), 4) << "no mask: a length is taken";
    Props()->GetLookupItems()->Add("banana");
    EXPECT_TRUE(Props()->UseLookupData());
    Focus();
    Type("b");
    EXPECT_EQ(Text(), "banana") << "completion: a set text is never cut to the length";
    Props()->SetEditMask("99");
    EXPECT_TRUE(Props()->IsMasked());
    EXPECT_FALSE(Props()->UseLookupData()) << "a mask switches the lookup items off";
    EXPECT_EQ(Props()->GetMaxLength(), 0) << "a mask decides the length";
    Props()->SetMaxLength(7);
    EXPECT_EQ(Props()->GetMaxLength(), 0);
}

TEST_F(cxMaskEditTest, StandardMaskTypingAndLiterals) {
    Props()->SetEditMask("!99/99/0000;1;_");
    Focus();
    EXPECT_EQ(Text(), "__/__/____");
    Type("2412");
    EXPECT_EQ(Text(), "24/12/____");
    EXPECT_EQ(Edit->GetSelStart(), 6);
    // Typing on a literal moves past it and types there.
    Edit->SetSelection(2, 0);
    Type("3");
    EXPECT_EQ(Text(), "24/32/____");
    EXPECT_EQ(Edit->GetSelStart(), 4);
    // A letter in a digit place changes nothing, and beeps when asked to.
    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    Props()->BeepOnError = true;
    Type("x");
    WaitForSoundIdle();
    EXPECT_EQ(Text(), "24/32/____");
    EXPECT_EQ(Edit->GetSelStart(), 4);
    EXPECT_EQ(Sink->GetEvents().size(), 1u);
    SetSoundSink(CreateSilentSoundSink());
}

TEST_F(cxMaskEditTest, RegularExpressionMaskTypingAndBackspace) {
    Mask(emkRegExprEx, "\\d\\d-\\d\\d");
    Focus();
    Type("1");
    EXPECT_EQ(Text(), "1");
    Type("2");
    EXPECT_EQ(Text(), "12-") << "the forced literal is inserted";
    Type("\b");
    EXPECT_EQ(Text(), "1") << "Backspace takes the literal with the digit";
    Type("234");
    EXPECT_EQ(Text(), "12-34");
    Type("5");
    EXPECT_EQ(Text(), "12-34") << "nothing more fits";
    EXPECT_TRUE(Edit->ValidateEdit(false));
    EXPECT_EQ(Edit->GetEditValue().AsString(), "12-34");
    // A plain expression mask leaves the literal to the user.
    Mask(emkRegExpr, "\\d\\d-\\d\\d");
    Edit->SetText("");
    Type("12");
    EXPECT_EQ(Text(), "12");
    Type("x-");
    EXPECT_EQ(Text(), "12-");
}

TEST_F(cxMaskEditTest, ChangingTheKindAloneClearsTheMask) {
    Props()->SetEditMask("99");
    Props()->SetMaskKind(emkRegExpr);
    EXPECT_EQ(Props()->GetEditMask(), "") << "a standard mask means nothing to an expression";
    EXPECT_EQ(Edit->GetMaskMode()->GetMaskKind(), emkRegExpr);
    Mask(emkRegExprEx, "\\d+");
    EXPECT_EQ(Props()->GetEditMask(), "\\d+");
    Props()->SetMaskKind(emkRegExpr);
    EXPECT_EQ(Props()->GetEditMask(), "\\d+") << "between the expression kinds the mask stays";
    // Kind and mask in one update: both survive.
    Mask(emkStandard, "00");
    EXPECT_EQ(Props()->GetEditMask(), "00");
    EXPECT_EQ(Edit->GetMaskMode()->GetMaskKind(), emkStandard);
    EXPECT_EQ(Edit->GetMaskMode()->GetMaskText(), "00");
}

TEST_F(cxMaskEditTest, AMaskThatDoesNotCompileIsRefused) {
    Mask(emkRegExpr, "\\d+");
    EXPECT_THROW(Props()->SetEditMask("x?{2}"), EcxMaskEditError);
    EXPECT_EQ(Props()->GetEditMask(), "\\d+");
}

TEST_F(cxMaskEditTest, TheFieldsOwnMaskIsStoredWithoutAChange) {
    struct TMaskProvider : TcxCustomEditDefaultValuesProvider {
        TMaskProvider() : TcxCustomEditDefaultValuesProvider(nullptr) {}
        void GetDefaultEditMask(AnsiString& Text) override { Text = "999"; }
    } Provider;
    TcxMaskEditProperties P;
    P.SetDefaultValuesProvider(&Provider);
    EXPECT_EQ(P.GetEditMask(), "999");
    EXPECT_TRUE(P.IsMasked());
    int Changes = 0;
    P.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    P.SetEditMask("999");
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(P.IsEditMaskStored());
    P.SetEditMask("00");
    EXPECT_EQ(Changes, 1);
    P.SetDefaultValuesProvider(nullptr);
}

TEST_F(cxMaskEditTest, ValidationOfTheStandardMask) {
    const struct {
        bool IgnoreMaskBlank;
        const char* Typed;
        bool Valid;
    } Cases[] = {{false, "", false}, {true, "", true}, {true, "1", false}, {false, "12", true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        Props()->SetEditMask("");
        Props()->SetEditMask("!00;1;_");
        Props()->SetIgnoreMaskBlank(C.IgnoreMaskBlank);
        Focus();
        Edit->SetSelection(0, 0);
        Type(C.Typed);
        Variant V(Text());
        AnsiString ErrorText;
        bool Error = false;
        Props()->ValidateDisplayValue(V, ErrorText, Error, Edit);
        EXPECT_EQ(Error, !C.Valid);
        if (Error) {
            EXPECT_EQ(ErrorText, "The edit value is invalid");
        }
    }
}

TEST_F(cxMaskEditTest, UnfocusedStandardMaskShowsTheValueWithoutBlanks) {
    Props()->SetEditMask("!99/99;0;_");
    const struct {
        bool Focused, Always;
        const char* Shown;
    } Cases[] = {{false, false, "1   "}, {true, false, "1_/__"}, {false, true, "1_/__"}};
    for (const auto& C : Cases) {
        Props()->SetAlwaysShowBlanksAndLiterals(C.Always);
        Variant D;
        Props()->PrepareDisplayValue(Variant(AnsiString("1")), D, C.Focused);
        EXPECT_EQ(VarToStr(D), C.Shown) << C.Focused << C.Always;
    }
}

TEST_F(cxMaskEditTest, KeysInAMaskedEditor) {
    Props()->SetEditMask("!99/99;1;_");
    Focus();
    Type("12");
    ASSERT_EQ(Edit->GetSelStart(), 3);
    // Up and Down do nothing without a popup.
    AfterKeys.clear();
    Key(VK_UP);
    Key(VK_DOWN);
    EXPECT_EQ(AfterKeys, (std::vector<Word>{VK_UP, VK_DOWN}));
    EXPECT_EQ(Edit->GetSelStart(), 3);
    // Ctrl+Left to the start, Ctrl+Right to the end.
    TestKey(VK_CONTROL, true);
    Pump();
    Key(VK_LEFT);
    EXPECT_EQ(Edit->GetSelStart(), 0);
    Key(VK_RIGHT);
    EXPECT_EQ(Edit->GetSelStart(), 5);
    TestKey(VK_CONTROL, false);
    Pump();
    // Left steps over the literal.
    Edit->SetSelection(3, 0);
    Key(VK_LEFT);
    EXPECT_EQ(Edit->GetSelStart(), 1);
    // Delete blanks the place instead of closing up the text.
    Key(VK_DELETE);
    EXPECT_EQ(Text(), "1_/__");
}

TEST_F(cxMaskEditTest, PastingOverwritesAsManyPlacesAsItBrings) {
    Props()->SetEditMask("!9999;1;_");
    Focus();
    Edit->SetSelection(0, 0);
    Clipboard()->SetAsText("12");
    SendMessage(Inner, WM_PASTE, 0, 0);
    Pump();
    EXPECT_EQ(Text(), "12__");
    EXPECT_EQ(Edit->GetSelStart(), 2);
}

TEST_F(cxMaskEditTest, TheMaskEditorKindIsRegistered) {
    EXPECT_EQ(Props()->GetContainerClass(), TcxMaskEdit::ClassRef());
    EXPECT_TRUE(Props()->ValidateOnEnter);
    EXPECT_TRUE(Props()->GetCaseInsensitive());
    Props()->SetCaseInsensitive(false);
    EXPECT_FALSE(Props()->GetCaseInsensitive());
    Props()->SetCharCase(ecUpperCase);
    EXPECT_TRUE(Props()->GetCaseInsensitive()) << "a case conversion matches either case";
    Props()->SetCaseInsensitive(false);
    EXPECT_TRUE(Props()->GetCaseInsensitive());
}

} // namespace

namespace {

// With Shift held the keys that move the cursor of a masked editor extend
// the selection as in any edit instead of moving the one-place cursor;
// every key starts from the cursor on the first digit of the year.
TEST_F(cxMaskEditTest, ShiftExtendsTheSelectionInsteadOfMovingTheCursor) {
    Props()->SetEditMask("!99/99/0000;1;_");
    Focus();
    Type("24122009");
    ASSERT_EQ(Text(), "24/12/2009");
    struct TCase {
        const char* Name;
        bool Ctrl;
        std::vector<Word> Keys;
        Integer Start, Length;
    };
    const TCase Cases[] = {
        {"Shift+Right takes the next place in", false, {VK_RIGHT}, 6, 2},
        {"Shift+Right twice", false, {VK_RIGHT, VK_RIGHT}, 6, 3},
        {"Shift+Left takes the place before in", false, {VK_LEFT}, 5, 2},
        {"Shift+Left, then Shift+Right twice: back past the cursor",
         false,
         {VK_LEFT, VK_RIGHT, VK_RIGHT},
         6,
         2},
        {"Shift+Home selects to the start", false, {VK_HOME}, 0, 6},
        {"Shift+End selects to the end", false, {VK_END}, 6, 4},
        {"Ctrl+Shift+Left selects to the start", true, {VK_LEFT}, 0, 6},
        {"Ctrl+Shift+Right selects to the end", true, {VK_RIGHT}, 6, 4},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Edit->SetSelection(6, 0);
        ASSERT_EQ(Edit->GetSelStart(), 6);
        ASSERT_EQ(Edit->GetSelLength(), 1) << "the one-place cursor";
        TestKey(VK_SHIFT, true);
        if (K.Ctrl) TestKey(VK_CONTROL, true);
        Pump();
        for (Word Each : K.Keys)
            Key(Each);
        if (K.Ctrl) TestKey(VK_CONTROL, false);
        TestKey(VK_SHIFT, false);
        Pump();
        EXPECT_EQ(Edit->GetSelStart(), K.Start);
        EXPECT_EQ(Edit->GetSelLength(), K.Length);
        EXPECT_EQ(Text(), "24/12/2009") << "moving changes no text";
    }
    // Without Shift the same keys move the cursor again.
    Edit->SetSelection(6, 0);
    Key(VK_LEFT);
    EXPECT_EQ(Edit->GetSelStart(), 4) << "over the literal";
    EXPECT_EQ(Edit->GetSelLength(), 1);
}

// Shift+Delete cuts a selection (the places are blanked, the text copied);
// with nothing selected it never closes the text up.
TEST_F(cxMaskEditTest, ShiftDeleteCutsTheSelectionAndNeverClosesTheTextUp) {
    Props()->SetEditMask("!99/99/0000;1;_");
    Focus();
    Type("24122009");
    Clipboard()->SetAsText("before");
    Edit->SetSelection(0, 5);
    TestKey(VK_SHIFT, true);
    Pump();
    Key(VK_DELETE);
    EXPECT_EQ(Clipboard()->GetAsText(), "24/12") << "the selection was cut";
    EXPECT_EQ(Text(), "__/__/2009");
    // The caret placed by a click, nothing selected.
    SendMessage(Inner, EM_SETSEL, 8, 8);
    ASSERT_EQ(Edit->GetSelLength(), 0);
    Key(VK_DELETE);
    TestKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(Text(), "__/__/2009") << "no place taken out";
    EXPECT_EQ(Clipboard()->GetAsText(), "24/12");
}

// Shift held for a capital letter, or for Shift+Insert, is not a selection:
// the cursor moves on after the letter, and over a literal it lands on.
TEST_F(cxMaskEditTest, ShiftForACapitalOrAPasteStillMovesTheCursorOn) {
    Props()->SetEditMask("LL-LL;1;_");
    Focus();
    auto Capital = [&](char C) {
        TestKey(VK_SHIFT, true);
        Pump();
        SendMessage(Inner, WM_KEYDOWN, static_cast<WPARAM>(C), 0);
        SendMessage(Inner, WM_CHAR, static_cast<BYTE>(C), 0);
        SendMessage(Inner, WM_KEYUP, static_cast<WPARAM>(C), 0);
        TestKey(VK_SHIFT, false);
        Pump();
    };
    Edit->SetSelection(0, 0);
    Capital('A');
    Capital('B');
    EXPECT_EQ(Text(), "AB-__");
    EXPECT_EQ(Edit->GetSelStart(), 3) << "on past the literal";
    // The cursor on the literal: the letter goes to the place after it.
    Edit->SetSelection(2, 0);
    Capital('C');
    EXPECT_EQ(Text(), "AB-C_");
    EXPECT_EQ(Edit->GetSelStart(), 4);
    // A paste that ends on a literal leaves the cursor past it.
    Props()->SetEditMask("!99/99;1;_");
    Edit->SetSelection(0, 0);
    Clipboard()->SetAsText("12");
    TestKey(VK_SHIFT, true);
    Pump();
    Key(VK_INSERT);
    TestKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(Text(), "12/__");
    EXPECT_EQ(Edit->GetSelStart(), 3);
    EXPECT_EQ(Edit->GetSelLength(), 1);
}

} // namespace

namespace {

// The clipboard characters reach the edit's clipboard handling through the
// mask: a paste overwrites as many places as it brings, wherever it lands,
// a cut blanks the places it takes, a copy changes nothing.
TEST_F(cxMaskEditTest, ClipboardCharactersWorkThroughTheMask) {
    struct TCase {
        const char* Name;
        char Character;
        Integer Start, Length;
        const char* Clipboard;
        const char* Text;
        const char* ClipboardAfter;
        Integer CaretAfter;
    };
    const TCase Cases[] = {
        {"Ctrl+V at place 1", 22, 1, 0, "99", "1994", "99", 3},
        {"Ctrl+V at place 0", 22, 0, 0, "9", "9234", "9", 1},
        {"Ctrl+C", 3, 0, 2, "x", "1234", "12", 0},
        {"Ctrl+X", 24, 1, 2, "x", "1__4", "23", 1},
    };
    Props()->SetEditMask("!9999;1;_");
    Focus();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Edit->SetSelection(0, 0);
        Type("1234");
        ASSERT_EQ(Text(), "1234");
        Clipboard()->SetAsText(C.Clipboard);
        Edit->SetSelection(C.Start, C.Length);
        SendMessage(Inner, WM_CHAR, static_cast<BYTE>(C.Character), 0);
        Pump();
        EXPECT_EQ(Text(), C.Text);
        EXPECT_EQ(Clipboard()->GetAsText(), C.ClipboardAfter);
        EXPECT_EQ(Edit->GetSelStart(), C.CaretAfter);
    }
    // The same paste through the edit's own message.
    Edit->SetSelection(0, 0);
    Type("1234");
    Clipboard()->SetAsText("99");
    Edit->SetSelection(1, 0);
    SendMessage(Inner, WM_PASTE, 0, 0);
    Pump();
    EXPECT_EQ(Text(), "1994");
}

// Tab, Esc and Enter are no characters of the value even where the mask
// takes any character.
TEST_F(cxMaskEditTest, TabEscAndEnterTypeNothingIntoAnyCharacterPlace) {
    Props()->SetEditMask("!ccc;1;_");
    Focus();
    for (const char Key : {'\t', '\x1b', '\r'}) {
        SCOPED_TRACE(static_cast<int>(Key));
        Edit->SetSelection(0, 0);
        SendMessage(Inner, WM_CHAR, static_cast<BYTE>(Key), 0);
        Pump();
        EXPECT_EQ(Text(), "___");
    }
    Edit->SetSelection(0, 0);
    Type("a");
    EXPECT_EQ(Text(), "a__") << "the place takes an ordinary character";
}

// Home goes to the first place that takes a character, past leading
// literals; End to the end of the text.
TEST_F(cxMaskEditTest, HomeAndEndInAMaskedEditor) {
    Props()->SetEditMask("!(999)000;1;_");
    Focus();
    Edit->SetSelection(0, 0);
    Type("12345");
    ASSERT_EQ(Text(), "(123)45_");
    struct TCase {
        Word Key;
        Integer Start, Length;
    };
    for (const TCase& C : {TCase{VK_HOME, 1, 1}, TCase{VK_END, 8, 0}}) {
        SCOPED_TRACE(C.Key);
        Edit->SetSelection(6, 0);
        Key(C.Key);
        EXPECT_EQ(Edit->GetSelStart(), C.Start);
        EXPECT_EQ(Edit->GetSelLength(), C.Length);
    }
}

// A value set by code is shown through the mask (with blanks and literals
// while focused, without blanks otherwise); the text shown turns back into the value the mask keeps.
TEST_F(cxMaskEditTest, AValueSetByCodeIsShownThroughTheMaskAndReadBackWithoutLiterals) {
    Props()->SetEditMask("!99/99;0;_");
    struct TCase {
        bool Focused;
        const char* Shown;
    };
    for (const TCase& C : {TCase{false, "1234"}, TCase{true, "12/34"}}) {
        SCOPED_TRACE(C.Focused);
        if (C.Focused) Focus();
        Edit->SetEditValue(Variant(AnsiString("1234")));
        Pump();
        EXPECT_EQ(Text(), C.Shown);
    }
    // Typed: "98/76" on the screen is stored as "9876".
    Edit->SetSelection(0, 0);
    Type("9876");
    ASSERT_EQ(Text(), "98/76");
    ASSERT_TRUE(Edit->ValidateEdit(false));
    EXPECT_EQ(VarToStr(Edit->GetEditValue()), "9876");
    Variant Stored;
    Edit->ConvertDisplayToEditValue(Variant(AnsiString("98/76")), Stored, true);
    EXPECT_EQ(VarToStr(Stored), "9876");
}

// Mask properties assigned from mask properties take the mask settings
// along; from other properties only what those have.
TEST_F(cxMaskEditTest, AssignTakesTheMaskSettingsAlong) {
    TcxMaskEditProperties From;
    From.SetMaskKind(emkRegExprEx);
    From.SetEditMask("\\d+");
    From.SetCaseInsensitive(false);
    From.SetIgnoreMaskBlank(true);
    From.SetAlwaysShowBlanksAndLiterals(true);
    From.SetMaxLength(0);
    TcxMaskEditProperties To;
    To.Assign(&From);
    EXPECT_EQ(To.GetMaskKind(), emkRegExprEx);
    EXPECT_EQ(To.GetEditMask(), "\\d+");
    EXPECT_FALSE(To.GetCaseInsensitive());
    EXPECT_TRUE(To.GetIgnoreMaskBlank());
    EXPECT_TRUE(To.GetAlwaysShowBlanksAndLiterals());
    // Plain text properties bring no mask settings.
    TcxTextEditProperties Plain;
    Plain.SetMaxLength(5);
    To.Assign(&Plain);
    EXPECT_EQ(To.GetMaskKind(), emkRegExprEx);
    EXPECT_EQ(To.GetEditMask(), "\\d+");
    EXPECT_TRUE(To.GetIgnoreMaskBlank());
}

// A press of the left button in a masked editor with nothing selected
// leaves the one-place cursor under the pointer.
TEST_F(cxMaskEditTest, APressLeavesTheOnePlaceCursor) {
    Props()->SetEditMask("!9999;1;_");
    Focus();
    Edit->SetSelection(0, 0);
    Type("1234");
    SendMessage(Inner, EM_SETSEL, 2, 2);
    ASSERT_EQ(Edit->GetSelLength(), 0);
    SendMessage(Inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
    SendMessage(Inner, WM_LBUTTONUP, 0, MAKELPARAM(1, 5));
    Pump();
    EXPECT_EQ(Edit->GetSelStart(), 0);
    EXPECT_EQ(Edit->GetSelLength(), 1);
}

} // namespace

namespace {

// End in an expression mask carries the expression on over the rest of the
// text: what is typed there is judged after the whole text, not after the
// place the caret left.
TEST_F(cxMaskEditTest, EndCarriesTheExpressionToTheEndOfTheText) {
    Mask(emkRegExpr, "\\d*[a-z]*");
    Focus();
    struct TCase {
        const char* Typed;
        const char* Text;
    };
    for (const TCase& C : {TCase{"5", "12ab"}, TCase{"c", "12abc"}}) {
        SCOPED_TRACE(C.Typed);
        Edit->SetText("");
        Type("12ab");
        Key(VK_HOME);
        ASSERT_EQ(Edit->GetSelStart(), 0);
        Key(VK_END);
        ASSERT_EQ(Edit->GetSelStart(), 4);
        Type(C.Typed);
        EXPECT_EQ(Text(), C.Text);
    }
}

// A display value set by code goes through the mask: what the mask does not
// take is not shown.
TEST_F(cxMaskEditTest, ADisplayValueSetByCodeIsPutThroughTheMask) {
    Mask(emkRegExpr, "\\d*[a-z]*");
    Edit->SetInternalDisplayValue(Variant(AnsiString("34y5")));
    Pump();
    EXPECT_EQ(Text(), "34y");
    Focus();
    Edit->SetInternalDisplayValue(Variant(AnsiString("7q8")));
    Pump();
    EXPECT_EQ(Text(), "7q");
}

} // namespace

namespace {

// A selection dragged with the button held is taken up by the expression
// before the next character: the drag ends between a digit and the literal
// that follows it, the typed digit replaces the digits and their literal,
// and the rest of the text still fits after it and is kept.
TEST_F(cxMaskEditTest, ADraggedSelectionIsTakenUpBeforeTheNextCharacter) {
    Mask(emkRegExprEx, "\\d\\d-\\d\\d");
    Focus();
    Type("123");
    ASSERT_EQ(Text(), "12-3");
    // The place of the pointer that puts the caret after the second digit.
    int AfterSecond = -1;
    for (int X = 1; X < 60 && AfterSecond < 0; ++X) {
        SendMessage(Inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, 5));
        SendMessage(Inner, WM_LBUTTONUP, 0, MAKELPARAM(X, 5));
        if (Edit->GetSelStart() == 2) AfterSecond = X;
    }
    ASSERT_GT(AfterSecond, 0);
    // Pressed at the start, Home while held, then dragged.
    SendMessage(Inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
    Key(VK_HOME);
    SendMessage(Inner, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(AfterSecond, 5));
    SendMessage(Inner, WM_LBUTTONUP, 0, MAKELPARAM(AfterSecond, 5));
    Pump();
    ASSERT_EQ(Edit->GetSelStart(), 0);
    ASSERT_EQ(Edit->GetSelLength(), 2);
    Type("9");
    EXPECT_EQ(Text(), "93-");
}

} // namespace

namespace {

// An editor read from its form's resource: the reader marks it loading,
// sets what was stored (the text, then the mask with the properties) and
// tells it when all is read.
struct TReadMaskEdit : TcxMaskEdit {
    using TcxMaskEdit::TcxMaskEdit;
    using TcxCustomMaskEdit::Loaded;
};

// Once loaded, the text read before the mask is taken through the mask:
// the value is the one the mask keeps of the shown text (an expression
// takes the text only as far as it fits), and the loading itself tells no
// change.
TEST_F(cxMaskEditTest, ATextReadBeforeItsMaskIsTakenThroughTheMaskOnceLoaded) {
    struct TCase {
        TcxEditMaskKind Kind;
        const char* Mask;
        const char* Shown;
        const char* Value;
    };
    for (const TCase& C : {TCase{emkStandard, "!99/99;1;_", "12/34", "12/34"},
                           TCase{emkRegExprEx, "\\d\\d-\\d\\d", "12-", "12-"}}) {
        SCOPED_TRACE(C.Mask);
        // Owned by a root of its own, which frees it after the case.
        TComponent Root(nullptr);
        auto* Read = new TReadMaskEdit(&Root);
        Read->AfterConstruction();
        Read->SetParent(Form);
        Read->SetBounds(10, 40, 120, 21);
        TcxCustomMaskEditProperties* P = Read->GetMaskProperties();
        int Changes = 0, ValueChanges = 0;
        P->OnChange = [&](TObject*) { ++Changes; };
        P->OnEditValueChanged = [&](TObject*) { ++ValueChanges; };
        Read->SetComponentStateFlag(csLoading, true);
        Read->SetText("1234");
        P->BeginUpdate();
        P->SetMaskKind(C.Kind);
        P->SetEditMask(C.Mask);
        P->EndUpdate();
        ASSERT_EQ(VarToStr(Read->GetEditValue()), "1234") << "read as it was stored";
        Read->SetComponentStateFlag(csLoading, false);
        Read->Loaded();
        Pump();
        AnsiString Shown;
        Read->GetDisplayText(Shown);
        EXPECT_EQ(Shown, C.Shown);
        EXPECT_EQ(VarToStr(Read->GetEditValue()), C.Value);
        EXPECT_EQ(Changes, 0);
        EXPECT_EQ(ValueChanges, 0);
    }
}

} // namespace
