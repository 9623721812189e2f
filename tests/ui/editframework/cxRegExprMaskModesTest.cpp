/*
 * Plays keystrokes, clicks and typed text into a fake mask editor and compares its text, caret and
 * validity with the expected ones. Under emkRegExpr the mode just drops what the expression
 * refuses; under emkRegExprEx it also inserts the literals the expression forces next and takes
 * them back with the character before them. The editor holds the visible text while the mode keeps
 * its own model of it, so tests that start over in mid-run reset both. Settings are changed
 * through E.Props between steps, and the last test swaps the sound sink to count beeps.
 */
#include "ui/editframework/cxRegExprMaskModes.h"

#include "MaskModeTestSupport.h"
#include "platform/os/Sound.h"
#include "platform/rtl/FormatSettings.h"
#include "ui/editframework/cxFormats.h"
#include "ui/editframework/cxRegExpr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

TEST(cxMaskEditRegExprMode, RefusedInputNeverEntersTheEditor) {
    TFakeMaskEditor E(emkRegExpr, "\\d\\d-\\d\\d");
    // The "a" is refused where the second digit is due and the "x" after the hyphen, which leaves
    // "12-3". That is a beginning the expression accepts but not a match, so it is not fully valid
    // until the "4" arrives. The "5" then finds no place left.
    E.Type("1a2-x3");
    EXPECT_EQ(E.Text, "12-3");
    EXPECT_FALSE(E.Mode->IsFullValid(E.Text));
    E.Type("4");
    EXPECT_EQ(E.Text, "12-34");
    EXPECT_TRUE(E.Mode->IsFullValid(E.Text));
    E.Type("5");
    EXPECT_EQ(E.Text, "12-34");
}

TEST(cxMaskEditRegExprMode, Validation) {
    TFakeMaskEditor E(emkRegExpr, "\\d\\d-\\d\\d");
    // IgnoreMaskBlank lets an unfinished text pass, such as "12-3", but not a wrong character
    // ("1x") or one too many ("12-345"). Empty text is valid even without it, although the
    // expression needs five characters.
    const struct {
        const char* Text;
        bool IgnoreMaskBlank;
        bool Valid;
    } Cases[] = {
        {"", false, true},     {"12-34", false, true}, {"12-3", false, false}, {"12-3", true, true},
        {"1x", true, false},   {"12-345", true, false},
    };
    for (const auto& C : Cases) {
        E.Props.IgnoreMaskBlank = C.IgnoreMaskBlank;
        EXPECT_EQ(E.Mode->IsFullValid(C.Text), C.Valid) << C.Text << " " << C.IgnoreMaskBlank;
    }
}

TEST(cxMaskEditRegExprMode, DeletingInTheMiddleDropsAnUnmatchableRest) {
    TFakeMaskEditor E(emkRegExpr, "\\d\\d-\\d\\d");
    E.Type("12-34");
    // With the caret after the "1", Delete takes the "2" and leaves "-34" to follow. The
    // expression wants a digit there, so the whole rest is dropped rather than just the hyphen.
    E.Click(1);
    E.KeyDown(VK_DELETE);
    EXPECT_EQ(E.Text, "1");
    // A deletion the rest survives keeps it.
    TFakeMaskEditor F(emkRegExpr, "\\d+-\\d");
    F.Type("123-4");
    F.Click(1);
    F.KeyDown(VK_DELETE);
    EXPECT_EQ(F.Text, "13-4");
}

TEST(cxMaskEditRegExprMode, TypingInTheMiddle) {
    TFakeMaskEditor E(emkRegExpr, "[a-c]+\\d");
    E.Type("ab1");
    E.Click(1);
    // The "c" goes between "a" and "b", and "b1" still fits after "ac" because [a-c]+ takes
    // further letters.
    E.Type("c");
    EXPECT_EQ(E.Text, "acb1");
    E.Type("9"); // "b1" cannot follow "ac9": the rest goes
    EXPECT_EQ(E.Text, "ac9");
    // Replacing a selection with a character after which the rest no longer fits.
    E.Click(1, 2);
    // A digit right after "a" completes the expression, so nothing may follow the "5".
    E.Type("5");
    EXPECT_EQ(E.Text, "a5");
}

TEST(cxMaskEditRegExprMode, CaseFollowsTheExpression) {
    TFakeMaskEditor E(emkRegExpr, "'abc'");
    // With case ignored, a typed letter takes the spelling the expression gives it, so "AbC" is
    // stored as "abc".
    E.Type("AbC");
    EXPECT_EQ(E.Text, "abc");
    E.Props.CaseInsensitive = false;
    // The mode is told of the changed property explicitly; the cast is needed because E.Mode is
    // held as a more general type.
    static_cast<TcxMaskEditRegExprMode*>(E.Mode.get())->UpdateCaseInsensitivity();
    E.SetText("");
    // Empties the mode's model along with the editor's text. Were it still at the finished "abc",
    // the "A" below would be refused for lack of room and say nothing about case.
    E.Mode->TakeText("");
    E.Type("A");
    EXPECT_EQ(E.Text, "");
}

TEST(cxMaskEditRegExprMode, FormattedTextKeepsTheAcceptedCharacters) {
    TFakeMaskEditor E(emkRegExpr, "\\d\\d-\\d\\d");
    // The characters are offered in turn and the refused ones left out: the "x" goes and "12-3"
    // remains. Nothing is completed in this mode, so the empty string has no literals in it.
    EXPECT_EQ(E.Mode->GetFormattedText("1x2-3"), "12-3");
    EXPECT_EQ(E.Mode->GetEmptyString(), "");
    EXPECT_EQ(E.Mode->GetTextWithoutBlanks("ab"), "ab");
}

TEST(cxMaskEditRegExprMode, CompileErrorsListEveryError) {
    TFakeMaskEditor E(emkRegExpr, "");
    try {
        // The editor above is built with an empty expression, outside the try, so that must not
        // raise. Here the compile goes on after the first error: the brace at character 3 cannot
        // follow "?", and the star at character 7 has nothing to repeat. Both end up in one
        // message, a line for each.
        E.Mode->CompileMask("x?{2}|*");
        FAIL() << "no exception";
    } catch (const EcxMaskEditError& Err) {
        EXPECT_EQ(Err.GetMessage(), "Regular expression errors:\r\n"
                                    "Line1, Char3: The parameter quantifier cannot be applied here\r\n"
                                    "Line1, Char7: Illegal quantifier '*'");
    }
}

TEST(cxMaskEditRegExprExMode, InsertsAndRemovesForcedLiterals) {
    TFakeMaskEditor E(emkRegExprEx, "\\d\\d-\\d\\d");
    E.Type("1");
    EXPECT_EQ(E.Text, "1");
    E.Type("2");
    EXPECT_EQ(E.Text, "12-");
    // Backspace takes the hyphen and the "2" together. Removing the hyphen alone would leave "12",
    // after which it is forced again, and the key would seem dead.
    E.Backspace();
    EXPECT_EQ(E.Text, "1");
    E.Type("234");
    EXPECT_EQ(E.Text, "12-34");
    EXPECT_TRUE(E.Mode->IsFullValid("12-34"));
    EXPECT_FALSE(E.Mode->IsFullValid("12-3"));
    E.Props.IgnoreMaskBlank = true;
    EXPECT_TRUE(E.Mode->IsFullValid("12-3"));
}

TEST(cxMaskEditRegExprExMode, ForcedStartIsTheEmptyStringAndStays) {
    TFakeMaskEditor E(emkRegExprEx, "'No.'\\d+");
    EXPECT_EQ(E.Mode->GetEmptyString(), "No.");
    // The forced start counts as an empty value, hence valid, although \d+ still lacks its digit.
    EXPECT_TRUE(E.Mode->IsFullValid("No."));
    E.SetText("No.");
    E.Click(3);
    E.Type("5");
    EXPECT_EQ(E.Text, "No.5");
    E.Backspace();
    EXPECT_EQ(E.Text, "No.");
    E.Backspace(); // the forced start cannot be removed
    EXPECT_EQ(E.Text, "No.");
    E.Type("7");
    EXPECT_EQ(E.Text, "No.7");
}

TEST(cxMaskEditRegExprExMode, FormattedTextEndsWithTheForcedLiterals) {
    TFakeMaskEditor E(emkRegExprEx, "\\d\\d-\\d\\d");
    // After two digits nothing but the hyphen can follow, so it is added. After "1" a digit is
    // due, which could be one of ten, so nothing is forced.
    EXPECT_EQ(E.Mode->GetFormattedText("12"), "12-");
    EXPECT_EQ(E.Mode->GetFormattedText("1"), "1");
}

TEST(cxMaskEditRegExprExMode, CaretSkipsForcedLiterals) {
    TFakeMaskEditor E(emkRegExprEx, "\\d\\d-\\d\\d");
    E.Type("12-34");
    EXPECT_EQ(E.Text, "12-34");
    E.KeyDown(VK_HOME);
    E.KeyDown(VK_RIGHT);
    // From 1 this passes the "2" and its hyphen at once and lands on 3. Left goes back over both
    // to 1, so position 2 between them is not a stop.
    E.KeyDown(VK_RIGHT);
    EXPECT_EQ(E.Caret, 3); // past the hyphen that followed the "2"
    E.KeyDown(VK_LEFT);
    EXPECT_EQ(E.Caret, 1);
}

TEST(cxMaskEditRegExprExMode, DateMaskOfTheRegionalFormats) {
    TFakeMaskEditor E(emkRegExprEx, GetFormatController()->RegExprDateEditMask());
    // No month goes on after "12", so the separator is forced at once. The expected texts contain
    // "/", so the test depends on that being the regional date separator while it runs.
    E.Type("12");
    EXPECT_EQ(E.Text, "12/");
    E.Type("242009");
    EXPECT_EQ(E.Text, "12/24/2009");
    E.Props.IgnoreMaskBlank = false;
    EXPECT_TRUE(E.Mode->IsFullValid(E.Text));
    E.SetText("");
    // Starts over in text and model alike, so that "Dec" is read as the month at the start.
    E.Mode->TakeText("");
    E.Type("Dec");
    EXPECT_EQ(E.Text, "Dec/");
}

// Selecting over the fixed start and typing: only the fixed part stays, the
// rest of the selection is replaced and what followed it is kept in the model.
TEST(cxMaskEditRegExprExMode, TypingOverASelectionThatCoversTheForcedStart) {
    TFakeMaskEditor E(emkRegExprEx, "'No.'\\d\\d");
    E.SetText("No.");
    E.Click(3);
    E.Type("57");
    ASSERT_EQ(E.Text, "No.57");
    // Covers "No." and the "5". The literals survive, the "9" takes the place of the "5", and the
    // "7" still fits behind it, giving "No.97" with the caret just after the "9".
    E.Click(0, 4);
    E.Type("9");
    EXPECT_EQ(E.Text, "No.97");
    EXPECT_EQ(E.Caret, 4);
    // The model holds the 7 after the caret: the mask is full, a further
    // digit at the end is refused at once.
    E.KeyDown(VK_END);
    E.Type("1");
    EXPECT_EQ(E.Text, "No.97");
    EXPECT_TRUE(E.Mode->IsFullValid(E.Text));
    // Over the whole text: the fixed start stays, the digits go.
    E.Click(0, 5);
    E.Type("3");
    EXPECT_EQ(E.Text, "No.3");
}

// Editing in the middle: a rest that still fits stays, one that no longer
// fits goes (the date editor's separators go with the digit they followed).
TEST(cxMaskEditRegExprExMode, MiddleEditsAndDelete) {
    // One action, with the text and caret expected right after it. Steps share one editor, so each
    // starts from what the one before left.
    struct Step {
        std::function<void(TFakeMaskEditor&)> Do;
        const char* Text;
        Integer Caret;
    };
    struct Case {
        const char* Mask;
        const char* Typed;
        std::vector<Step> Steps;
    };
    // In the first mask the digit groups have fixed lengths, so the hyphens come by themselves and
    // a removed digit makes the rest misfit. In the second, \d+ may go on after any digit: no
    // hyphen is forced, the typed text has to contain it, and the rest outlives most deletions, as
    // when "12-34" becomes "1-34".
    const Case Cases[] = {
        {"\\d\\d-\\d\\d-\\d\\d",
         "123456",
         {
             {[](TFakeMaskEditor& E) { E.Click(3); }, "12-34-56", 3},
             {[](TFakeMaskEditor& E) { E.KeyDown(VK_DELETE); }, "12-", 3}, // "4-56" cannot follow "12-"
             {[](TFakeMaskEditor& E) { E.Type("9"); }, "12-9", 4},
             {[](TFakeMaskEditor& E) { E.Type("8"); }, "12-98-", 6},
             {[](TFakeMaskEditor& E) { E.Click(1); }, "12-98-", 1},
             {[](TFakeMaskEditor& E) { E.Backspace(); }, "", 0}, // nor "2-98-" the start
         }},
        {"\\d+-\\d\\d",
         "12-34",
         {
             {[](TFakeMaskEditor& E) { E.Click(1); }, "12-34", 1},
             {[](TFakeMaskEditor& E) { E.KeyDown(VK_DELETE); }, "1-34", 1},
             {[](TFakeMaskEditor& E) { E.Type("5"); }, "15-34", 2},
             {[](TFakeMaskEditor& E) { E.Backspace(); }, "1-34", 1},
             {[](TFakeMaskEditor& E) { E.Click(2); }, "1-34", 2},
             {[](TFakeMaskEditor& E) { E.KeyDown(VK_DELETE); }, "1-4", 2},
             {[](TFakeMaskEditor& E) { E.Type("9"); }, "1-94", 3},
             {[](TFakeMaskEditor& E) { E.KeyDown(VK_END); }, "1-94", 4},
             {[](TFakeMaskEditor& E) { E.KeyDown(VK_DELETE); }, "1-94", 4},
             {[](TFakeMaskEditor& E) { E.Click(0, 4); }, "1-94", 4},
             {[](TFakeMaskEditor& E) { E.KeyDown(VK_DELETE); }, "", 0},
         }},
    };
    for (const Case& C : Cases) {
        TFakeMaskEditor E(emkRegExprEx, C.Mask);
        E.Type(C.Typed);
        // Checked before any step runs, so the first step of a case must leave the text as typed,
        // as the Click does in both.
        ASSERT_EQ(E.Text, C.Steps.front().Text) << C.Mask;
        int N = 0;
        for (const Step& S : C.Steps) {
            S.Do(E);
            EXPECT_EQ(E.Text, S.Text) << C.Mask << " step " << N;
            EXPECT_EQ(E.Caret, S.Caret) << C.Mask << " step " << N;
            ++N;
        }
    }
}

// Counts the message beeps that reach the sound system.
class TBeepCounter : public TSoundSink {
public:
    void Play(const TSoundEvent& Event) override {
        if (Event.Kind == TSoundEvent::skMessageBeep) ++Beeps;
    }
    // Atomic so that Play may count on a thread other than the one reading the total.
    std::atomic<int> Beeps{0};
};

// Backspace at the start and Delete at the end do nothing, and say nothing;
// a refused character beeps.
TEST(cxMaskEditRegExprExMode, KeysWithNothingToDoAreQuiet) {
    auto Counter = std::make_shared<TBeepCounter>();
    // The sink is shared by the whole process, so it is put back at the end. The checks in between
    // are EXPECTs, which do not leave the test early and skip that.
    const std::shared_ptr<TSoundSink> Saved = GetSoundSink();
    SetSoundSink(Counter);
    TFakeMaskEditor E(emkRegExprEx, "\\d\\d-\\d\\d");
    E.Props.BeepOnError = true;
    E.Backspace();
    E.KeyDown(VK_DELETE);
    E.Type("12");
    E.KeyDown(VK_END);
    E.KeyDown(VK_DELETE);
    E.KeyDown(VK_HOME);
    E.Backspace();
    // Waits until pending sounds have been delivered; a late beep would otherwise slip past this
    // check and spoil the count of one below.
    WaitForSoundIdle();
    EXPECT_EQ(Counter->Beeps.load(), 0);
    EXPECT_EQ(E.Text, "12-");
    E.KeyDown(VK_END);
    E.Type("x");
    WaitForSoundIdle();
    EXPECT_EQ(Counter->Beeps.load(), 1) << "a refused character beeps";
    SetSoundSink(Saved);
}

} // namespace
