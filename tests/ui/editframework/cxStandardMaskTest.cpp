/*
 * Compiles edit masks into places that are either literal or editable, then formats, unformats and
 * validates text against them. Compile comes first; Format, Unformat and IsFullValid then work on
 * the caller's string in place. The separators are process-wide settings, so the fixture restores
 * them after each test.
 */
#include "ui/editframework/cxStandardMask.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

class cxStandardMaskTest : public ::testing::Test {
protected:
    void TearDown() override { RestoreDefaultFormatSettings(); }
    // One character per place: L for a literal, E for an editable place.
    static AnsiString Shape(const TcxStandardMask& M) {
        AnsiString S;
        for (Integer I = 0; I < M.Count(); ++I) S += M.IsLiteral(I) ? 'L' : 'E';
        return S;
    }
};

TEST_F(cxStandardMaskTest, Parse) {
    // After the mask proper may come ";0" or ";1", which sets KeepLiterals, and then the blank
    // character: "00;0;*" gives "**". A field that does not fit this form stays part of the mask,
    // so "LL;1;" has five places. A backslash makes the next character a literal, and the case
    // marks in "><<>Cc#" take no place.
    const struct {
        const char* Mask;
        const char* Shape;
        const char* Template;
        bool Keep;
        char Blank;
    } Cases[] = {
        {"!99/99/00", "EELEELEE", "__/__/__", true, '_'},
        {"(999)000-0000;1;_", "LEEELEEELEEEE", "(___)___-____", true, '_'},
        {"(999);0", "LEEEL", "(___)", false, '_'},
        {"\\LL;1", "LE", "L_", true, '_'},
        {"LL;1", "EE", "__", true, '_'},
        {"LL;1;", "EELLL", "__;1;", true, '_'},
        {"00;0;*", "EE", "**", false, '*'},
        {"a;b", "ELL", "_;b", true, '_'},
        {"><<>Cc#", "EEE", "___", true, '_'},
        {"99\\", "EE", "__", true, '_'},
        {"", "", "", true, '_'},
        {"!", "", "", true, '_'},
        {"hh:mm", "LLLLL", "hh:mm", true, '_'},
    };
    for (const auto& C : Cases) {
        TcxStandardMask M;
        M.Compile(C.Mask);
        EXPECT_EQ(Shape(M), C.Shape) << C.Mask;
        EXPECT_EQ(M.GetBlankTemplate(), C.Template) << C.Mask;
        EXPECT_EQ(M.KeepLiterals, C.Keep) << C.Mask;
        EXPECT_EQ(M.BlankChar, C.Blank) << C.Mask;
        EXPECT_EQ(M.MaskText(), C.Mask);
    }
}

TEST_F(cxStandardMaskTest, RegionalSeparatorsAtCompileTime) {
    // Set before Compile, which puts the current separators into the mask as literals.
    DateSeparator = '.';
    TimeSeparator = '-';
    TcxStandardMask M;
    M.Compile("!99/99/00 90:00");
    EXPECT_EQ(M.GetBlankTemplate(), "__.__.__ __-__");
}

TEST_F(cxStandardMaskTest, FormatUnformatAndEmptyValue) {
    // Format drops what does not fit and fills up with blanks: "1a" in "00" becomes "1_", and
    // Unformat turns that into "1 ". Literals may be present in the text or not, so "123" and
    // "(123)" both give "(123)". With ";0" Unformat leaves them out, and "(12_)" becomes "12 ".
    const struct {
        const char* Mask;
        const char* Text;
        bool ConvertCase;
        const char* Formatted;
        const char* Unformatted;
    } Cases[] = {
        {"(999)", "123", true, "(123)", "(123)"},
        {"(999)", "(123)", true, "(123)", "(123)"},
        {"(999);0", "12", true, "(12_)", "12 "},
        {"00", "1a", true, "1_", "1 "},
        {"!99/99/0000", "24122009", true, "24/12/2009", "24/12/2009"},
        {"!99/99/0000", "24/12/2009", true, "24/12/2009", "24/12/2009"},
        {"!99/99/0000", "2_/12", true, "2_/12/____", "2 /12/    "},
        {">LL", "ab", true, "AB", "AB"},
        {">LL", "ab", false, "ab", "ab"},
        {"<LL", "aB", true, "ab", "ab"},
        {"<LL<>L", "ABC", true, "abC", "abC"},
        {"99", "123", true, "12", "12"},
        {"#9", "-5", true, "-5", "-5"},
    };
    for (const auto& C : Cases) {
        TcxStandardMask M;
        M.Compile(C.Mask);
        AnsiString T = C.Text;
        M.Format(T, C.ConvertCase);
        EXPECT_EQ(T, C.Formatted) << C.Mask << " " << C.Text;
        // Takes the result of Format, not the original text, so the last column builds on the
        // third.
        M.Unformat(T);
        EXPECT_EQ(T, C.Unformatted) << C.Mask << " " << C.Text;
    }
    TcxStandardMask M;
    M.Compile("(999);0");
    // An empty value has a space for each editable place; the parentheses appear just when
    // literals are kept.
    EXPECT_EQ(M.GetEmptyValue(), "   ");
    M.Compile("(999)");
    EXPECT_EQ(M.GetEmptyValue(), "(   )");
}

TEST_F(cxStandardMaskTest, IsFullValid) {
    // A "0" place must be filled while a "9" may stay blank, so "1_" passes "09" and fails "00".
    // The check can also rewrite the text: under ">L0", "a1" comes back as "A1".
    const struct {
        const char* Mask;
        const char* Text;
        bool Valid;
        const char* After;
    } Cases[] = {
        {"09", "1_", true, "1_"},
        {"00", "1_", false, nullptr},
        {"09", "1 ", true, "1 "},
        {"00", "12", true, "12"},
        {"00", "123", false, nullptr},
        {">L0", "a1", true, "A1"},
        {"(000)", "(123)", true, "(123)"},
        {"(000)", "[123]", false, nullptr},
        {"#", "+", true, "+"},
        {"", "", true, ""},
    };
    for (const auto& C : Cases) {
        TcxStandardMask M;
        M.Compile(C.Mask);
        AnsiString T = C.Text;
        EXPECT_EQ(M.IsFullValid(T), C.Valid) << C.Mask << " " << C.Text;
        // A null After marks the rejected texts, whose content afterwards is not checked.
        if (C.After) {
            EXPECT_EQ(T, C.After) << C.Mask;
        }
    }
}

} // namespace
