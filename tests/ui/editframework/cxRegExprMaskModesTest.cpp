#include "ui/editframework/cxRegExprMaskModes.h"

#include "MaskModeTestSupport.h"
#include "platform/rtl/FormatSettings.h"
#include "ui/editframework/cxFormats.h"
#include "ui/editframework/cxRegExpr.h"

#include <gtest/gtest.h>

namespace {

TEST(cxMaskEditRegExprMode, RefusedInputNeverEntersTheEditor) {
    TFakeMaskEditor E(emkRegExpr, "\\d\\d-\\d\\d");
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
    E.Type("c");
    EXPECT_EQ(E.Text, "acb1");
    E.Type("9"); // "b1" cannot follow "ac9": the rest goes
    EXPECT_EQ(E.Text, "ac9");
    // Replacing a selection with a character after which the rest no longer fits.
    E.Click(1, 2);
    E.Type("5");
    EXPECT_EQ(E.Text, "a5");
}

TEST(cxMaskEditRegExprMode, CaseFollowsTheExpression) {
    TFakeMaskEditor E(emkRegExpr, "'abc'");
    E.Type("AbC");
    EXPECT_EQ(E.Text, "abc");
    E.Props.CaseInsensitive = false;
    static_cast<TcxMaskEditRegExprMode*>(E.Mode.get())->UpdateCaseInsensitivity();
    E.SetText("");
    E.Mode->TakeText("");
    E.Type("A");
    EXPECT_EQ(E.Text, "");
}

TEST(cxMaskEditRegExprMode, FormattedTextKeepsTheAcceptedCharacters) {
    TFakeMaskEditor E(emkRegExpr, "\\d\\d-\\d\\d");
    EXPECT_EQ(E.Mode->GetFormattedText("1x2-3"), "12-3");
    EXPECT_EQ(E.Mode->GetEmptyString(), "");
    EXPECT_EQ(E.Mode->GetTextWithoutBlanks("ab"), "ab");
}

TEST(cxMaskEditRegExprMode, CompileErrorsListEveryError) {
    TFakeMaskEditor E(emkRegExpr, "");
    try {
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
    EXPECT_EQ(E.Mode->GetFormattedText("12"), "12-");
    EXPECT_EQ(E.Mode->GetFormattedText("1"), "1");
}

TEST(cxMaskEditRegExprExMode, CaretSkipsForcedLiterals) {
    TFakeMaskEditor E(emkRegExprEx, "\\d\\d-\\d\\d");
    E.Type("12-34");
    EXPECT_EQ(E.Text, "12-34");
    E.KeyDown(VK_HOME);
    E.KeyDown(VK_RIGHT);
    E.KeyDown(VK_RIGHT);
    EXPECT_EQ(E.Caret, 3); // past the hyphen that followed the "2"
    E.KeyDown(VK_LEFT);
    EXPECT_EQ(E.Caret, 1);
}

TEST(cxMaskEditRegExprExMode, DateMaskOfTheRegionalFormats) {
    TFakeMaskEditor E(emkRegExprEx, GetFormatController()->RegExprDateEditMask());
    E.Type("12");
    EXPECT_EQ(E.Text, "12/");
    E.Type("242009");
    EXPECT_EQ(E.Text, "12/24/2009");
    E.Props.IgnoreMaskBlank = false;
    EXPECT_TRUE(E.Mode->IsFullValid(E.Text));
    E.SetText("");
    E.Mode->TakeText("");
    E.Type("Dec");
    EXPECT_EQ(E.Text, "Dec/");
}

} // namespace
