/*
 * Exercises the conversions between single-byte ANSI text, UTF-16 and UTF-8, on malformed input as
 * well as good. ANSI conversions go through an installed code page that is global state, and a
 * default-constructed TAnsiCodePage selects Windows-1252. Characters the code page lacks become a
 * default character, '?' unless another is given, while malformed UTF-8 and unpaired surrogates
 * become U+FFFD.
 */
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Resets the code page on both sides of a test. TearDown also runs after a failed assertion, so a
// code page installed by one test cannot reach the next.
class UnicodeTest : public ::testing::Test {
protected:
    void SetUp() override { SetAnsiCodePage(TAnsiCodePage()); }
    void TearDown() override { SetAnsiCodePage(TAnsiCodePage()); }
};

TEST_F(UnicodeTest, Cp1252TableHighHalf) {
    struct TCase {
        Byte B;
        WideChar C;
    };
    // Bytes such as 0x81 and 0x8D have no printable character and map to the control of the same
    // value, which keeps the mapping reversible.
    const std::vector<TCase> Cases = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x94, 0x201D}, {0x96, 0x2013}, {0x99, 0x2122},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}, {0x41, 0x0041},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.B));
        EXPECT_EQ(Cp1252ToWide(C.B), C.C);
        Byte Back = 0;
        EXPECT_TRUE(WideToCp1252(C.C, Back));
        EXPECT_EQ(Back, C.B);
    }
}

TEST_F(UnicodeTest, EveryByteSurvivesTheRoundTrip) {
    AnsiString All;
    // The counter is an int because a Byte could never reach 256 and the loop would not end.
    for (int B = 0; B < 256; ++B)
        All += static_cast<char>(B);
    const WideString Wide = AnsiToWide(All);
    ASSERT_EQ(Wide.size(), 256u);
    // Starts as true so that the check below proves the call wrote false.
    bool UsedDefault = true;
    EXPECT_EQ(WideToAnsi(Wide, '?', &UsedDefault), All);
    EXPECT_FALSE(UsedDefault);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(All)), All);
}

TEST_F(UnicodeTest, UnmappableBecomesQuestionMark) {
    // U+0080 cannot be kept, since byte 0x80 is the euro sign. The surrogate pair is two units but
    // one character, so it gives a single '?'.
    bool UsedDefault = false;
    // A C1 control that 1252 replaces, a CJK character and a surrogate pair.
    EXPECT_EQ(WideToAnsi(u"a\u0080b\u4e2dc\U0001F600d", '?', &UsedDefault), "a?b?c?d");
    EXPECT_TRUE(UsedDefault);
    EXPECT_EQ(WideToAnsi(u"\u20ac\u00e9"), "\x80\xe9");
    EXPECT_EQ(WideToAnsi(u"x\u0100", '#'), "x#");
    EXPECT_EQ(WideToAnsi(nullptr, 3, '?', nullptr), "");
}

TEST_F(UnicodeTest, Utf8EncodeDecode) {
    const WideString W = u"A\u00e9\u20ac\U0001F600z";
    const UTF8String U = UTF8Encode(W);
    EXPECT_EQ(U, "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z");
    EXPECT_EQ(UTF8Decode(U), W);
    EXPECT_TRUE(IsValidUtf8(U.data(), U.size()));
    EXPECT_EQ(AnsiToUtf8("caf\xe9 \x80"), "caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(Utf8ToAnsi("caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad"), "caf\xe9 \x80 ?");
    // Unpaired surrogates encode as U+FFFD.
    EXPECT_EQ(UTF8Encode(WideString(u"a") + static_cast<WideChar>(0xD800) + u"b"), "a\xef\xbf\xbd"
                                                                                   "b");
    EXPECT_EQ(UTF8Encode(WideString(1, static_cast<WideChar>(0xDC00))), "\xef\xbf\xbd");
}

TEST_F(UnicodeTest, InvalidUtf8IsReplacedNeverCrashes) {
    struct TCase {
        const char* Name;
        AnsiString In;
        WideString Out;
    };
    // A sequence cut short is replaced as one unit: E2 82 before "z" gives one U+FFFD. In E0 80 AF
    // the 80 may not follow E0, so each byte is replaced by itself. The literal "\xc3" is split
    // from "A" because A is a hex digit and would join the escape.
    const std::vector<TCase> Cases = {
        {"stray continuation", "a\x80z", u"a\ufffdz"},
        {"lone lead at end", "a\xc3", u"a\ufffd"},
        {"truncated 3-byte", "\xe2\x82z", u"\ufffdz"},
        {"truncated 4-byte at end", "\xf0\x9f\x98", u"\ufffd"},
        {"overlong slash", "\xc0\xaf", u"\ufffd\ufffd"},
        {"overlong 3-byte", "\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},
        {"surrogate", "\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
        {"byte FF", "\xff", u"\ufffd"},
        {"lead then ASCII",
         "\xc3"
         "A",
         u"\ufffdA"},
        {"embedded NUL", AnsiString("a\0b", 3), WideString(u"a\0b", 3)},
        {"max code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"empty", "", u""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(UTF8Decode(C.In), C.Out);
        // Works only while no case holds a properly encoded U+FFFD, which is valid input and is
        // checked separately below.
        const bool Clean = C.Out.find(u'\ufffd') == WideString::npos;
        EXPECT_EQ(IsValidUtf8(C.In.data(), C.In.size()), Clean);
    }
    EXPECT_TRUE(IsValidUtf8("\xef\xbf\xbd", 3)); // U+FFFD itself is fine
    EXPECT_EQ(Utf8ToWide(nullptr, 4), u"");
}

TEST_F(UnicodeTest, AllByteValuesDecodeWithoutFault) {
    // Every two-byte combination: decoding stays within bounds and yields
    // at most one character per byte.
    for (int A = 0; A < 256; ++A)
        for (int B = 0; B < 256; ++B) {
            const char In[2] = {static_cast<char>(A), static_cast<char>(B)};
            const WideString W = Utf8ToWide(In, 2);
            // C3 A9 joins into one character, while 41 42 gives two.
            ASSERT_LE(W.size(), 2u);
            ASSERT_GE(W.size(), 1u);
        }
}

TEST_F(UnicodeTest, InstalledCodePage) {
    // A code page where every byte is the Cyrillic block's offset.
    TAnsiCodePage Cp;
    Cp.CodePage = 1251;
    // Bytes from 0xC0 up shift into the Cyrillic block: 0xFF gives 0x410 + 0x3F = 0x44F.
    Cp.ToWide = [](Byte B) -> WideChar { return B < 0xC0 ? B : static_cast<WideChar>(0x410 + (B - 0xC0)); };
    // Must be the inverse of ToWide. Returning false makes the caller use the default character,
    // as for U+00E9, which lies between the two ranges.
    Cp.FromWide = [](WideChar C, Byte& B) {
        if (C < 0xC0) {
            B = static_cast<Byte>(C);
            return true;
        }
        if (C >= 0x410 && C <= 0x44F) {
            B = static_cast<Byte>(0xC0 + (C - 0x410));
            return true;
        }
        return false;
    };
    SetAnsiCodePage(Cp);
    EXPECT_EQ(GetACPValue(), 1251);
    EXPECT_EQ(AnsiToWide("\xc0\xff"), u"\u0410\u044f");
    EXPECT_EQ(WideToAnsi(u"\u0410\u00e9"), "\xc0?");
    // Windows-1252 stays reachable on its own.
    EXPECT_EQ(Cp1252ToWide(0x80), 0x20AC);
    SetAnsiCodePage(TAnsiCodePage());
    EXPECT_EQ(GetACPValue(), 1252);
    EXPECT_EQ(AnsiToWide("\x80"), u"\u20ac");
}

} // namespace
