/*
 * Checks the string routines on byte and wide strings: trimming, case mapping, comparison,
 * quoting, replacement, searching, editing and line breaks. Plain comparison goes by byte value or
 * folds ASCII letters only, while the Ansi functions go through a collation that
 * SetStringCollation can replace. That collation is global, so the fixture installs an empty one
 * before and after each test to bring back the built-in behaviour. Character positions count from
 * 1, with 0 for "not found", but the cursor of AnsiExtractQuotedStr counts from 0.
 */
#include "platform/rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reduces a comparison result to -1, 0 or 1, so that the case tables can state a sign without
// fixing its magnitude.
int Sgn(int V) {
    return V < 0 ? -1 : (V > 0 ? 1 : 0);
}

class StrUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { SetStringCollation(TStringCollation()); }
    void TearDown() override { SetStringCollation(TStringCollation()); }
};

TEST_F(StrUtilsTest, Trimming) {
    // Control characters are trimmed along with spaces: \x01 and \x1f go just as the tab and line
    // breaks do.
    const AnsiString S = " \t\r\n abc def \x01\x1f ";
    EXPECT_EQ(Trim(S), "abc def");
    EXPECT_EQ(TrimLeft(S), "abc def \x01\x1f ");
    EXPECT_EQ(TrimRight(S), " \t\r\n abc def");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0"); // a no-break space is no blank
    EXPECT_EQ(Trim(WideString(u"  w\u00e9 ")), u"w\u00e9");
}

TEST_F(StrUtilsTest, AsciiCaseAndOrdinalCompare) {
    // These two map ASCII letters only, so the byte 0xE9 stays as it is. AnsiUpperCase, tested
    // below, turns it into 0xC9.
    EXPECT_EQ(UpperCase("abc\xe9z"), "ABC\xe9Z");
    EXPECT_EQ(LowerCase("ABC\xc9Z"), "abc\xc9z");
    EXPECT_EQ(CompareStr("a", "b"), 'a' - 'b');
    EXPECT_LT(CompareStr("B", "a"), 0); // ordinal: upper case first
    EXPECT_GT(CompareStr("ab", "a"), 0);
    EXPECT_EQ(CompareStr("abc", "abc"), 0);
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_GT(CompareText("_", "a"), 0);   // compared upper-cased: '_' > 'A'
    EXPECT_GT(CompareStr("\xe9", "z"), 0); // bytes compare unsigned
    EXPECT_TRUE(SameText("Hello", "hELLO"));
    EXPECT_FALSE(SameText("Hello", "Hell"));
    EXPECT_FALSE(SameText("\xe9", "\xc9")); // ASCII only
}

TEST_F(StrUtilsTest, AnsiCaseMapping1252) {
    // The letters of Windows-1252 and the ones that are not letters.
    EXPECT_EQ(AnsiUpperCase("a\xe0\xe9\xfe\x9a\x9c\x9e\xff"), "A\xc0\xc9\xde\x8a\x8c\x8e\x9f");
    // The distance between the cases varies: 0xE9 to 0xC9 is 0x20, 0x9A to 0x8A is 0x10 and 0xFF
    // to 0x9F is 0x60. A single fixed offset would not do.
    EXPECT_EQ(AnsiLowerCase("A\xc0\xc9\xde\x8a\x8c\x8e\x9f"), "a\xe0\xe9\xfe\x9a\x9c\x9e\xff");
    EXPECT_EQ(AnsiUpperCase("\xf7\xdf\xb5"), "\xf7\xdf\xb5"); // division sign, sharp s, micro
    EXPECT_EQ(AnsiLowerCase("\xd7"), "\xd7");                 // multiplication sign
    for (int B = 0; B < 256; ++B) {
        const char C = static_cast<char>(B);
        const char U = DefaultAnsiUpperChar(C);
        // Bytes without a capital map to themselves and are skipped. For the others, lowering the
        // capital must give the same byte back, which also rules out two letters sharing one
        // capital.
        if (U != C) {
            EXPECT_EQ(DefaultAnsiLowerChar(U), C) << B;
        }
    }
}

TEST_F(StrUtilsTest, AnsiCompareDefaultCollation) {
    struct TCase {
        const char* A;
        const char* B;
        int Str;  // AnsiCompareStr sign
        int Text; // AnsiCompareText sign
    };
    // Letters are compared without regard to case first, and case only breaks a tie, lower before
    // upper. So "a" comes before "B" although its byte value is higher, and "aB" before "Ab"
    // because of the first letter. The Text column has no tie-break and gives 0 for such pairs.
    const std::vector<TCase> Cases = {
        {"a", "B", -1, -1},
        {"B", "a", 1, 1},
        {"a", "A", -1, 0},
        {"A", "a", 1, 0},
        {"abc", "ABC", -1, 0},
        {"aB", "Ab", -1, 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
        {"", "a", -1, -1},
        {"\xe9t\xe9", "\xc9T\xc9", -1, 0},
        {"_", "a", -1, -1},
        {"z", "\xe0", -1, -1},
        {"same", "same", 0, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << C.A << " vs " << C.B);
        EXPECT_EQ(Sgn(AnsiCompareStr(C.A, C.B)), C.Str);
        EXPECT_EQ(Sgn(AnsiCompareText(C.A, C.B)), C.Text);
        EXPECT_EQ(AnsiSameStr(C.A, C.B), C.Str == 0);
        EXPECT_EQ(AnsiSameText(C.A, C.B), C.Text == 0);
        EXPECT_EQ(Sgn(AnsiStrComp(C.A, C.B)), C.Str);
        EXPECT_EQ(Sgn(AnsiStrIComp(C.A, C.B)), C.Text);
    }
    EXPECT_EQ(AnsiStrIComp(nullptr, ""), 0);
}

TEST_F(StrUtilsTest, CollationHookReplacesTheDefault) {
    TStringCollation Reversed;
    // The texts arrive as pointer and length, so they are built from both and not from a
    // terminator. The minus sign turns the order round, which makes "a" sort after "b".
    Reversed.CompareText = [](const char* S1, std::size_t L1, const char* S2, std::size_t L2) {
        // A collation that orders everything backwards.
        return -AnsiString(S1, L1).compare(AnsiString(S2, L2));
    };
    Reversed.UpperCase = [](const AnsiString& S) { return "<" + S + ">"; };
    SetStringCollation(Reversed);
    EXPECT_GT(AnsiCompareText("a", "b"), 0);
    EXPECT_EQ(AnsiUpperCase("x"), "<x>");
    // Members left null keep the built-in behaviour.
    EXPECT_LT(AnsiCompareStr("a", "b"), 0);
    EXPECT_EQ(AnsiLowerCase("X"), "x");
    // An empty collation clears both hooks in one call; TearDown relies on the same step.
    SetStringCollation(TStringCollation());
    EXPECT_LT(AnsiCompareText("a", "b"), 0);
    EXPECT_EQ(AnsiUpperCase("x"), "X");
}

TEST_F(StrUtilsTest, WideCaseAndCompare) {
    // The final sigma U+03C2 shares the capital U+03A3 with the ordinary sigma, so upper-casing
    // cannot be undone for it. The lower-case check below therefore has no sigma to map back.
    EXPECT_EQ(WideUpperCase(u"abc\u00e9\u00ff\u0101\u017e\u03b1\u03c2\u0436\u0451"),
              u"ABC\u00c9\u0178\u0100\u017d\u0391\u03a3\u0416\u0401");
    EXPECT_EQ(WideLowerCase(u"ABC\u00c9\u0178\u0100\u017d\u0391\u0416\u0401"),
              u"abc\u00e9\u00ff\u0101\u017e\u03b1\u0436\u0451");
    // Characters without a one-to-one capital stay as they are. The sharp s is not expanded to
    // "SS", so the length does not change.
    EXPECT_EQ(WideUpperCase(u"\u00f7\u00df\u4e2d"), u"\u00f7\u00df\u4e2d");
    EXPECT_EQ(WideCompareText(u"\u0416\u0401", u"\u0436\u0451"), 0);
    EXPECT_LT(WideCompareStr(u"\u0436", u"\u0416"), 0); // lower before upper
    EXPECT_LT(WideCompareStr(u"a", u"B"), 0);
    EXPECT_GT(WideCompareText(u"b", u"A"), 0);
    EXPECT_TRUE(WideSameText(u"Stra\u00dfe", u"STRA\u00dfE"));
}

TEST_F(StrUtilsTest, Quoting) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");

    std::size_t Pos = 0;
    EXPECT_EQ(AnsiExtractQuotedStr("'it''s' rest", Pos, '\''), "it's");
    // The cursor stops just past the closing quote: the quoted part takes seven characters, with
    // the doubled quote counting as two.
    EXPECT_EQ(Pos, 7u);
    Pos = 0;
    EXPECT_EQ(AnsiExtractQuotedStr("plain", Pos, '\''), "");
    EXPECT_EQ(Pos, 0u);
    Pos = 0;
    EXPECT_EQ(AnsiExtractQuotedStr("'open", Pos, '\''), "open");
    // With no closing quote the rest of the text is taken and the cursor ends up at its length.
    EXPECT_EQ(Pos, 5u);

    struct TCase {
        const char* In;
        const char* Out;
    };
    // An unclosed "'abc" comes back unchanged, quote included, whereas AnsiExtractQuotedStr above
    // strips the quote. Text after the closing quote is dropped, so "'ab'cd" gives "ab".
    const std::vector<TCase> Cases = {
        {"'abc'", "abc"}, {"'it''s'", "it's"}, {"abc", "abc"}, {"''", ""},
        {"'abc", "'abc"}, {"'ab'cd", "ab"},    {"", ""},       {"'", ""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.In);
        EXPECT_EQ(AnsiDequotedStr(C.In, '\''), C.Out);
    }
}

TEST_F(StrUtilsTest, StringReplace) {
    struct TCase {
        const char* S;
        const char* Old;
        const char* New;
        TReplaceFlags Flags;
        const char* Expected;
    };
    // Flags of 0 replace the first match only and respect case. The search goes on after each
    // match and does not look at inserted text again: "aaa" holds one "aa" plus a leftover "a",
    // giving "ba", and "abab" grows to eight characters and stops. Ignoring case reaches beyond
    // ASCII, as 0xC9 matches 0xE9.
    const std::vector<TCase> Cases = {
        {"a-b-c", "-", "+", 0, "a+b-c"},
        {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
        {"aXbxc", "x", "_", rfReplaceAll, "aXb_c"},
        {"aXbxc", "x", "_", rfReplaceAll | rfIgnoreCase, "a_b_c"},
        {"aXbxc", "x", "_", rfIgnoreCase, "a_bxc"},
        {"\xc9t\xe9", "\xe9", "e", rfReplaceAll | rfIgnoreCase, "ete"},
        {"aaa", "aa", "b", rfReplaceAll, "ba"},
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"", "a", "x", rfReplaceAll, ""},
        {"abc", "abc", "", rfReplaceAll, ""},
        {"abab", "ab", "abab", rfReplaceAll, "abababab"},
        {"line1\r\nline2", "\r\n", " ", rfReplaceAll, "line1 line2"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.S);
        EXPECT_EQ(StringReplace(C.S, C.Old, C.New, C.Flags), C.Expected);
    }
}

TEST_F(StrUtilsTest, IsValidIdent) {
    EXPECT_TRUE(IsValidIdent("Name"));
    EXPECT_TRUE(IsValidIdent("_x1"));
    EXPECT_FALSE(IsValidIdent("1x"));
    EXPECT_FALSE(IsValidIdent(""));
    EXPECT_FALSE(IsValidIdent("a b"));
    EXPECT_FALSE(IsValidIdent("a.b"));
    EXPECT_FALSE(IsValidIdent("\xe9t\xe9"));
    // The second argument permits dots, but each part between them must be an identifier itself.
    // An empty part fails at the start, in the middle or at the end.
    EXPECT_TRUE(IsValidIdent("a.b", true));
    EXPECT_FALSE(IsValidIdent("a..b", true));
    EXPECT_FALSE(IsValidIdent("a.", true));
    EXPECT_FALSE(IsValidIdent(".a", true));
}

TEST_F(StrUtilsTest, PositionsAndPieces) {
    EXPECT_EQ(Pos("b", "abcb"), 2);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos('c', "abc"), 3);
    // The result counts from the start of the whole string, not from the offset: a search from 3
    // finds the last "b" at 4.
    EXPECT_EQ(PosEx("b", "abcb", 3), 4);
    EXPECT_EQ(PosEx("b", "abcb", 1), 2);
    // A start outside 1 to 4 finds nothing; it is not moved into range.
    EXPECT_EQ(PosEx("b", "abcb", 0), 0);
    EXPECT_EQ(PosEx("b", "abcb", 5), 0);
    // A search that starts on the last character still finds a match there.
    EXPECT_EQ(PosEx("b", "abcb", 4), 4);
    EXPECT_EQ(PosEx("c", "abcb", 4), 0);
    EXPECT_EQ(Pos(WideString(u"\u00e9"), WideString(u"t\u00e9")), 2);

    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
    // A start below 1 is moved up to 1 and the count is kept whole, so the result is "ab" and not
    // "a".
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
    EXPECT_EQ(Copy("abcdef", 2, -1), "");
    EXPECT_EQ(Copy(WideString(u"abc"), 2, 1), u"b");

    AnsiString S = "abcdef";
    Delete(S, 2, 2);
    EXPECT_EQ(S, "adef");
    Delete(S, 3, 100);
    EXPECT_EQ(S, "ad");
    // Unlike Copy, Delete does not move its start into range. S has two characters now, so starts
    // of 0 and 3 both leave it alone.
    Delete(S, 0, 1);
    Delete(S, 3, 1);
    EXPECT_EQ(S, "ad");

    Insert("XY", S, 2);
    EXPECT_EQ(S, "aXYd");
    // Insert does move its position into range: 0 means the front and 100 the end.
    Insert("<", S, 0);
    Insert(">", S, 100);
    EXPECT_EQ(S, "<aXYd>");

    EXPECT_EQ(StringOfChar('-', 3), "---");
    EXPECT_EQ(StringOfChar('-', -1), "");
    EXPECT_EQ(StringOfChar(u'\u00e9', 2), u"\u00e9\u00e9");
    // The first argument is a set of single characters, not a substring. The backslashes stand at
    // 3 and 7 and the dot at 12, so the dot is the last.
    EXPECT_EQ(LastDelimiter("\\.", "C:\\dir\\file.txt"), 12);
    EXPECT_EQ(LastDelimiter(";", "abc"), 0);
    EXPECT_TRUE(IsDelimiter(",;", "a;b", 2));
    EXPECT_FALSE(IsDelimiter(",;", "a;b", 4));
    EXPECT_TRUE(StartsText("AB", "abc"));
    EXPECT_TRUE(EndsText("BC", "abc"));
    EXPECT_FALSE(StartsStr("AB", "abc"));
    EXPECT_TRUE(EndsStr("bc", "abc"));
    EXPECT_FALSE(EndsStr("abcd", "abc"));
    EXPECT_TRUE(ContainsText("Hello World", "WORLD"));
}

TEST_F(StrUtilsTest, AdjustLineBreaks) {
    // CR, LF, CR LF and LF CR each count as one break and become CR LF, so the "\n\r" after "d"
    // gives a single break.
    EXPECT_EQ(AdjustLineBreaks("a\nb\rc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\ne");
    EXPECT_EQ(AdjustLineBreaks("a\n\nb"), "a\r\n\r\nb");
    // The first CR stands alone and the second pairs with the LF, which makes two breaks, not
    // three.
    EXPECT_EQ(AdjustLineBreaks("a\r\r\nb"), "a\r\n\r\nb");
    EXPECT_EQ(AdjustLineBreaks(""), "");
}

} // namespace
