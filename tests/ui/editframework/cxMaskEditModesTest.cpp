/*
 * Runs the mask modes against a fake editor that holds the text, the selection and the properties,
 * mostly for the standard kind. Keys and characters go in through the fake, the mode decides what
 * becomes of them, and the tests read back text and caret. Text positions count from 0 and include
 * literals, so a caret may jump by more than one. Pasting has a fixed order: BeforePaste, the
 * replacement of the selection, then AfterPaste.
 */
#include "ui/editframework/cxMaskEditModes.h"

#include "MaskModeTestSupport.h"
#include "platform/rtl/FormatSettings.h"
#include "ui/editframework/cxRegExprMaskModes.h"
#include "ui/editframework/cxStandardMask.h"

#include <gtest/gtest.h>

namespace {

// A standard-mode editor that shows the blank template with the caret on the
// first place, as a focused editor does.
struct TStandardEditor : TFakeMaskEditor {
    explicit TStandardEditor(const AnsiString& Mask) : TFakeMaskEditor(emkStandard, Mask) {
        // Mode must exist already, so this runs after the base constructor; an empty value formats
        // to the bare template, such as "__/__/____".
        SetInnerEditDisplayValue(Variant(Mode->GetFormattedText("")));
        SetSelStart(0);
    }
};

TEST(cxMaskEditModes, BlankMasksAndTheFactory) {
    EXPECT_TRUE(cxIsEditMaskBlank(""));
    // The null character is added by count, because a string literal would end at it.
    EXPECT_TRUE(cxIsEditMaskBlank(AnsiString(" \t\r\n\f") + AnsiString(1, '\0')));
    EXPECT_FALSE(cxIsEditMaskBlank(" 0"));
    TFakeMaskProperties P;
    const struct {
        TcxEditMaskKind Kind;
        TClass Class;
    } Cases[] = {{emkStandard, TcxMaskEditStandardMode::ClassRef()},
                 {emkRegExpr, TcxMaskEditRegExprMode::ClassRef()},
                 {emkRegExprEx, TcxMaskEditRegExprExMode::ClassRef()}};
    for (const auto& C : Cases) {
        // The factory returns a raw pointer that the test has to free, and it works here with no
        // editor, from the properties alone.
        std::unique_ptr<TcxMaskEditCustomMode> M(cxCreateMaskEditMode(C.Kind, nullptr, &P));
        EXPECT_EQ(M->ClassType(), C.Class);
        EXPECT_EQ(M->GetMaskKind(), C.Kind);
    }
}

TEST(cxMaskEditStandardMode, TypingFillsPlacesAndSkipsLiterals) {
    TStandardEditor E("!99/99/0000;1;_");
    EXPECT_EQ(E.Text, "__/__/____");
    EXPECT_EQ(E.GetSelLength(), 1); // the overwrite cursor
    E.Type("2412");
    EXPECT_EQ(E.Text, "24/12/____");
    // Digits fill places 0, 1, 3 and 4; the slash at 5 is stepped over, which leaves the caret on
    // 6.
    EXPECT_EQ(E.GetSelStart(), 6);
    E.Type("2009");
    EXPECT_EQ(E.Text, "24/12/2009");
    EXPECT_EQ(E.GetSelStart(), 10);
    EXPECT_TRUE(E.Mode->IsFullValid(E.Text));
    EXPECT_EQ(E.Mode->GetTextWithoutBlanks(E.Text), "24/12/2009");
    // The end is reached: more input is refused.
    E.Type("1");
    EXPECT_EQ(E.Text, "24/12/2009");
}

TEST(cxMaskEditStandardMode, TypingOnALiteralRetriesPastIt) {
    TStandardEditor E("!99/99/0000;1;_");
    E.Click(2);
    EXPECT_EQ(E.GetSelLength(), 1);
    E.Type("7");
    // Position 2 is a slash, so the 7 lands on 3 and the caret moves to 4.
    EXPECT_EQ(E.Text, "__/7_/____");
    EXPECT_EQ(E.GetSelStart(), 4);
}

TEST(cxMaskEditStandardMode, RefusedCharacterChangesNothing) {
    TStandardEditor E("!99/99/0000;1;_");
    E.Props.BeepOnError = true;
    E.Type("1");
    E.Type("x");
    EXPECT_EQ(E.Text, "1_/__/____");
    EXPECT_EQ(E.GetSelStart(), 1);
    EXPECT_EQ(E.GetSelLength(), 1);
}

TEST(cxMaskEditStandardMode, CaseRules) {
    TStandardEditor E(">LL<LL");
    E.Type("abCD");
    // ">" raises the letters after it and "<" lowers them, whichever case was typed.
    EXPECT_EQ(E.Text, "ABcd");
}

TEST(cxMaskEditStandardMode, CaretMovesOverLiterals) {
    TStandardEditor E("!(999)000-0000;1;_");
    EXPECT_EQ(E.Text, "(___)___-____");
    E.KeyDown(VK_HOME);
    EXPECT_EQ(E.GetSelStart(), 1); // the leading literal is skipped
    E.Click(3);
    E.KeyDown(VK_RIGHT);
    // The parenthesis at 4 is no place to type, so Right goes from 3 to 5 and Left comes back the
    // same way.
    EXPECT_EQ(E.GetSelStart(), 5);
    E.KeyDown(VK_LEFT);
    EXPECT_EQ(E.GetSelStart(), 3);
    E.Click(1);
    E.KeyDown(VK_LEFT); // nothing editable further left
    EXPECT_EQ(E.GetSelStart(), 1);
    E.KeyDown(VK_END);
    // The text is 13 characters long, so End puts the caret behind the last place, not on it.
    EXPECT_EQ(E.GetSelStart(), 13);
    EXPECT_TRUE(E.Mode->IsCursorEnd());
    E.KeyDown(VK_HOME);
    EXPECT_TRUE(E.Mode->IsCursorBegin());
}

TEST(cxMaskEditStandardMode, DeleteAndBackspaceBlankPlaces) {
    TStandardEditor E("!99/99/0000;1;_");
    E.Type("241220");
    E.Backspace();
    EXPECT_EQ(E.Text, "24/12/2___");
    // Six digits leave the caret on 8; Backspace blanks place 7 and stays there.
    EXPECT_EQ(E.GetSelStart(), 7);
    E.Click(0, 5); // "24/12" selected
    E.KeyDown(VK_DELETE);
    // The slash inside the selection survives and the year does not move left: the text keeps its
    // length.
    EXPECT_EQ(E.Text, "__/__/2___");
    EXPECT_EQ(E.GetSelStart(), 0);
}

TEST(cxMaskEditStandardMode, ValidationAndIgnoreMaskBlank) {
    TStandardEditor E("!99/99/0000;1;_");
    EXPECT_FALSE(E.Mode->IsFullValid("__/__/____"));
    EXPECT_FALSE(E.Mode->IsFullValid("1_/__/____"));
    // A "9" place may stay blank while a "0" place must be filled, so only the year is required.
    EXPECT_TRUE(E.Mode->IsFullValid("1_/2_/2009"));
    E.Props.IgnoreMaskBlank = true;
    EXPECT_TRUE(E.Mode->IsFullValid("__/__/____"));
    // IgnoreMaskBlank accepts a wholly blank text only; a partly filled one still needs its
    // required places.
    EXPECT_FALSE(E.Mode->IsFullValid("1_/__/____"));
}

TEST(cxMaskEditStandardMode, TextWithoutBlanks) {
    TStandardEditor E("!(999);0;_");
    // The middle field 0 drops the literals, and the unfilled place comes back as a space to keep
    // the positions.
    EXPECT_EQ(E.Mode->GetTextWithoutBlanks("(12_)"), "12 ");
    EXPECT_EQ(E.Mode->GetEmptyString(), "   ");
    E.Props.CharCase = ecUpperCase;
    TStandardEditor U(">LL");
    U.Props.CharCase = ecUpperCase;
    // While CharCase sets a conversion, the mask's own ">" is not applied here; with ecNormal it
    // is.
    EXPECT_EQ(U.Mode->GetTextWithoutBlanks("ab"), "ab");
    U.Props.CharCase = ecNormal;
    EXPECT_EQ(U.Mode->GetTextWithoutBlanks("ab"), "AB");
    TStandardEditor None(" ");
    // A blank mask leaves the text untouched.
    EXPECT_EQ(None.Mode->GetTextWithoutBlanks("free text"), "free text");
}

TEST(cxMaskEditStandardMode, PasteOverwritesAsManyPlaces) {
    TStandardEditor E("!99/99/0000;1;_");
    E.Click(0);
    E.Mode->PendingPaste = 2;
    // Selects as many places as the paste will bring, so that the replacement keeps the text at
    // its full length.
    E.Mode->BeforePaste();
    EXPECT_EQ(E.GetSelLength(), 2);
    // The inner edit replaces the selection with the pasted text.
    E.Text.replace(0, 2, "31");
    E.Mode->AfterPaste();
    EXPECT_EQ(E.Text, "31/__/____");
    EXPECT_EQ(E.GetSelStart(), 3); // past the literal
    EXPECT_EQ(E.Mode->PendingPaste, 0);
}

// An editor whose inner edit is not there yet: the value waits until the
// editor commits it.
struct TEditorWithoutInner : TFakeMaskEditor {
    using TFakeMaskEditor::TFakeMaskEditor;
    bool IsInnerEditMissing() override { return Missing; }
    bool Missing = true;
};

TEST(cxMaskEditStandardMode, PendingValueIsCommitted) {
    TEditorWithoutInner E(emkStandard, "");
    // Compiled while the inner edit is missing, so the new value is held back until
    // CommitPendingValue.
    E.Mode->CompileMask("!(999);1;_");
    E.Missing = false;
    E.Mode->CommitPendingValue();
    // Field 1 keeps the literals, and the three empty places are stored as spaces.
    EXPECT_EQ(VarToStr(E.EditValue), "(   )");
    // A different value shows whether a second commit would overwrite it.
    E.EditValue = Variant(AnsiString("x"));
    E.Mode->CommitPendingValue(); // once only
    EXPECT_EQ(VarToStr(E.EditValue), "x");
}

TEST(cxMaskEditStandardMode, SyncEditorDisplay) {
    TStandardEditor E("!99/99/0000;1;_");
    E.EditValue = Variant(AnsiString("01/02/2003"));
    // With Modified unset the display is taken from the edit value.
    E.Mode->SyncEditorDisplay();
    EXPECT_EQ(E.Text, "01/02/2003");
    EXPECT_EQ(E.GetSelLength(), 1);
    E.Modified = true;
    E.Text = "0102";
    // Once modified, the typed text wins: "0102" is put through the mask and the stored year does
    // not return.
    E.Mode->SyncEditorDisplay();
    EXPECT_EQ(E.Text, "01/02/____");
}

} // namespace
