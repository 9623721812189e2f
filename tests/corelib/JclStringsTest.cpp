/*
 * Checks the text helpers by comparing their results with literal strings: replacing, splitting,
 * searching, trimming by prefix or length, case mapping, moving characters, bit sets and locale
 * comparison. Replacement and splitting run through tables of cases, one row per rule. Characters
 * are single bytes, so accented letters appear as code page 1252 escapes such as \xE4.
 */
#include "corelib/JclStrings.h"

#include "corelib/JclErrors.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

TEST(JclStrings, ReplaceInTextFlagCombinations) {
    struct Case {
        const char* S;
        const char* Search;
        const char* Replacement;
        TReplaceFlags Flags;
        const char* Expected;
    };
    // Scanning resumes behind the inserted text: in "aaa" the first "aa" becomes "aab" and the
    // single "a" left over no longer matches, giving "aaba". Looking again at inserted text would
    // find "aa" without end. An empty search is accepted when the text is empty too, and the
    // result is then the replacement. The last row is cut at its zero byte by the conversion from
    // a plain C string, so only "a" is searched.
    const Case Cases[] = {
        {"aXbXc", "x", "yy", rfReplaceAll | rfIgnoreCase, "ayybyyc"},
        {"aXbXc", "x", "yy", rfIgnoreCase, "ayybXc"},
        {"aXbXc", "x", "yy", rfReplaceAll, "aXbXc"},
        {"aXbXc", "X", "", rfReplaceAll, "abc"},
        {"aaaa", "aa", "b", rfReplaceAll, "bb"},
        {"aaa", "aa", "aab", rfReplaceAll, "aaba"},
        {"abc", "abcd", "x", rfReplaceAll, "abc"},
        {"", "x", "y", rfReplaceAll, ""},
        {"", "", "new", 0, "new"},
        {"a\0b", "b", "c", rfReplaceAll, "a"},
    };
    for (const Case& C : Cases) {
        AnsiString S = C.S;
        ReplaceInText(S, C.Search, C.Replacement, C.Flags);
        EXPECT_EQ(C.Expected, S) << C.S << " / " << C.Search << " / " << int(C.Flags);
    }
}

TEST(JclStrings, ReplaceInTextKeepsTextAfterAZero) {
    // The explicit length keeps the zero byte and what follows it in the string.
    AnsiString S("a\0bXb", 5);
    ReplaceInText(S, "x", "-", rfReplaceAll | rfIgnoreCase);
    EXPECT_EQ(AnsiString("a\0b-b", 5), S);
}

TEST(JclStrings, ReplaceInTextWithEmptySearchRaises) {
    AnsiString S = "text";
    EXPECT_THROW(ReplaceInText(S, "", "x", rfReplaceAll), EJclStringError);
    try {
        ReplaceInText(S, "", "x", 0);
    } catch (const EJclStringError& E) {
        EXPECT_EQ("Search string cannot be blank", E.GetMessage());
    }
}

TEST(JclStrings, SplitTextToList) {
    struct Case {
        const char* S;
        bool AllowEmpty;
        std::vector<AnsiString> Parts;
    };
    // A separator ends a part, so a trailing one adds no empty part after it: "," gives one empty
    // string, and empty text gives no parts at all.
    const Case Cases[] = {
        {",a,,b,", true, {"", "a", "", "b"}},
        {",a,,b,", false, {"a", "b"}},
        {"a", true, {"a"}},
        {"", true, {}},
        {",", true, {""}},
    };
    for (const Case& C : Cases) {
        TStringList L;
        // The leftover entry shows that the split empties the list before filling it.
        L.Add("stale");
        SplitTextToList(C.S, ",", &L, C.AllowEmpty);
        std::vector<AnsiString> Got;
        for (Integer I = 0; I < L.GetCount(); ++I)
            Got.push_back(L.GetStrings(I));
        EXPECT_EQ(C.Parts, Got) << C.S << " " << C.AllowEmpty;
        // A count of zero means that each begin of an update on the list was matched by an end.
        EXPECT_EQ(0, L.GetUpdateCount());
    }
}

TEST(JclStrings, SplitWithAMultiCharacterSeparator) {
    TStringList L;
    SplitTextToList("a::b::::c", "::", &L, true);
    ASSERT_EQ(4, L.GetCount());
    // The four colons are two separators side by side, with an empty part between them.
    EXPECT_EQ("", L.GetStrings(2));
    EXPECT_EQ("c", L.GetStrings(3));
}

TEST(JclStrings, Search) {
    // Positions count from 1 and refer to the whole text, not to the starting point. Zero means
    // not found, which also covers an empty search, an empty text and a start past the end.
    EXPECT_EQ(3, FindTextFrom("ab", "xxAB", 3));
    EXPECT_EQ(0, FindTextFrom("ab", "xxAB", 4));
    EXPECT_EQ(3, FindTextFrom("ab", "xxAB", 1));
    EXPECT_EQ(0, FindTextFrom("", "xxAB", 1));
    EXPECT_EQ(0, FindTextFrom("a", "", 1));
    EXPECT_EQ(0, FindTextFrom("a", "xa", 9));
    EXPECT_EQ(2, PosIgnoreCase("\xC4", "a\xE4"));
    EXPECT_EQ(0, PosIgnoreCase("q", "abc"));
}

TEST(JclStrings, PrefixSuffixLeftRest) {
    EXPECT_EQ("Path", RemoveTextPrefix("\\", "\\Path"));
    // The prefix must match in case, so "/p" is not taken off "/Path".
    EXPECT_EQ("/Path", RemoveTextPrefix("/p", "/Path"));
    EXPECT_EQ(".ini", EnsureTextPrefix(".", "ini"));
    EXPECT_EQ(".ini", EnsureTextPrefix(".", ".ini"));
    EXPECT_EQ("ab\\", EnsureTextSuffix("\\", "ab"));
    EXPECT_EQ("ab\\", EnsureTextSuffix("\\", "ab\\"));
    EXPECT_EQ("a.ini", EnsureTextSuffix(".ini", "a"));
    EXPECT_EQ("x.ini", EnsureTextSuffix(".ini", "x"));
    EXPECT_EQ("ab", TextLeft("abc", 2));
    EXPECT_EQ("abc", TextLeft("abc", 9));
    EXPECT_EQ("", TextLeft("abc", -1));
    EXPECT_EQ("bc", TextRestFrom("abc", 2));
    EXPECT_EQ("", TextRestFrom("abc", 4));
}

TEST(JclStrings, CaseMapsAndClasses) {
    // The literals are split because a hex escape would otherwise swallow the hex digits "BC1"
    // that follow it.
    EXPECT_EQ("\xC4"
              "BC1",
              TextUpper("\xE4"
                        "bc1"));
    AnsiString S = "aB1\xE9";
    // This offset swaps the case of each letter and leaves the digit alone; the next steps work on
    // the result.
    MapTextCase(S, AnsiReOffset);
    EXPECT_EQ("Ab1\xC9", S);
    MapTextCase(S, AnsiLoOffset);
    EXPECT_EQ("ab1\xE9", S);
    TextUpperInPlace(S);
    EXPECT_EQ("AB1\xC9", S);
    AnsiString WithNul("ab\0cd", 5);
    CutAtFirstNul(WithNul);
    EXPECT_EQ("ab", WithNul);
    for (char C : AnsiString("09afAF"))
        EXPECT_TRUE(CharIsHexadecimalDigit(C)) << C;
    for (char C : AnsiString("gG -"))
        EXPECT_FALSE(CharIsHexadecimalDigit(C)) << C;
    EXPECT_TRUE(CharIsUpperCase('\xC9'));
    EXPECT_TRUE(CharIsLowerCase('\xE9'));
    EXPECT_FALSE(CharIsLowerCase('1'));
    EXPECT_EQ('\xC9', CharToUpperCase('\xE9'));
}

TEST(JclStrings, MoveTextCharsOverlapping) {
    AnsiString S = "abcdef";
    // Source and target overlap in two characters. A plain forward copy would read characters it
    // had just written and give "ababab".
    MoveTextChars(S, 0, S, 2, 4);
    EXPECT_EQ("ababcd", S);
    AnsiString D = "xxxx";
    MoveTextChars("12", 0, D, 1, 2);
    EXPECT_EQ("x12x", D);
}

TEST(JclStrings, BitsInWords) {
    Cardinal Words[3] = {};
    SetBitInWords(Words, 0);
    // Bit 33 is bit 1 of word 1, hence the value 2; bit 95 is bit 31 of word 2, the top one.
    SetBitInWords(Words, 33);
    SetBitInWords(Words, 95);
    EXPECT_EQ(1u, Words[0]);
    EXPECT_EQ(2u, Words[1]);
    EXPECT_EQ(0x80000000u, Words[2]);
    EXPECT_TRUE(TestBitInWords(Words, 33));
    EXPECT_FALSE(TestBitInWords(Words, 32));
}

TEST(JclStrings, LocaleComparisons) {
    EXPECT_EQ(1252u, LocaleAnsiCodePage(0x0409));
    EXPECT_EQ(0, CompareTextWide(u"abc", u"ABC", 0x0409));
    EXPECT_EQ(-1, CompareTextWide(u"abc", u"abd", 0x0409));
    EXPECT_EQ(1, CompareTextViaAnsi(u"b", u"A", 0x0409));
    EXPECT_EQ(0, CompareTextViaAnsi(u"\u00e9t\u00e9", u"\u00c9T\u00c9", 0x0409));
    EXPECT_EQ('?', AnsiReplacementCharacter());
}
