/*
 * Pins down how the platform layer's Windows-style string calls compare, change case, classify and
 * describe text. Literals in this source are UTF-8, so text for the ANSI calls mostly passes
 * through Utf8ToAnsi first, while the wide calls take UTF-16 literals as they stand. Many tests
 * walk a table of cases and put the current row into SCOPED_TRACE, so that a failure names the row
 * that broke. Where the reason of a failure matters, GetLastError is read straight after the
 * failing call, before another call can replace the code.
 */
#include "OsTestSupport.h"

#include "platform/os/Collation.h"
#include "platform/os/Kernel.h"
#include "platform/os/Locale.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The test's texts are UTF-8; the program's are ANSI.
std::vector<AnsiString> Ansi(std::initializer_list<const char*> Utf8) {
    std::vector<AnsiString> Result;
    for (const char* S : Utf8)
        Result.push_back(Utf8ToAnsi(S));
    return Result;
}

TEST(Collation, SortingWordsGivesTheDocumentedOrder) {
    // The word sort: letters first, then accents, then case (lower first),
    // hyphens and apostrophes last; symbols before digits before letters.
    const std::vector<AnsiString> Expected =
        Ansi({"!bang", "10th", "1st",   "9lives", "a",       "A",      "á",     "ab",   "aerie",
              "ærie",  "coop", "co-op", "Coop",   "cote",    "coté",   "côte",  "Côte", "dont",
              "don't", "Dont", "naive", "naïve",  "strasse", "Straße", "zebra", "Zebra"});
    std::vector<AnsiString> Words = Expected;
    // The scramble is fixed, so a failure repeats. Reversing 26 words and rotating by 7 starts the
    // list at "don't", runs down to "!bang", then goes on from "Zebra" down to "Dont".
    std::reverse(Words.begin(), Words.end());
    std::rotate(Words.begin(), Words.begin() + 7, Words.end());
    std::sort(Words.begin(), Words.end(),
              [](const AnsiString& A, const AnsiString& B) { return AnsiCompareStr(A, B) < 0; });
    // std::sort is not stable, so this exact match works only because no two of the words compare
    // equal; a new word that ties with another would make the result depend on the sort.
    EXPECT_EQ(Words, Expected);
    // Every pair compares the same both ways round.
    for (std::size_t I = 0; I < Expected.size(); ++I)
        for (std::size_t J = 0; J < Expected.size(); ++J) {
            // Sorting tries only some pairs. The full table also shows that the sign follows the
            // list position and that zero comes up only for a word against itself, so even "a" and
            // "A" must differ.
            int R = AnsiCompareStr(Expected[I], Expected[J]);
            EXPECT_EQ(R < 0, I < J) << Expected[I] << " / " << Expected[J];
            EXPECT_EQ(R == 0, I == J) << Expected[I] << " / " << Expected[J];
        }
}

// Only case is ignored here: an accent or a hyphen still decides, so "côte" comes after "COTE" and
// "co-op" after "COOP". Digits compare as characters, not as numbers, which puts "10" before "9".
// A control character carries no weight, so "a\x01" equals "a".
TEST(Collation, CaseBlindComparison) {
    struct TCase {
        const char* Left;
        const char* Right;
        int Sign;
    };
    const TCase Cases[] = {
        {"abc", "ABC", 0},     {"Straße", "STRASSE", 1}, {"co-op", "COOP", 1},
        {"côte", "COTE", 1},   {"a", "B", -1},           {"B", "a", 1},
        {"zebra", "Äpfel", 1}, {"10", "9", -1},          {"naïve", "NAÏVE", 0},
        {"", "a", -1},         {"a\x01", "a", 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Left);
        int R = AnsiCompareText(Utf8ToAnsi(C.Left), Utf8ToAnsi(C.Right));
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 first: for R = 5
        // this gives 1 - 0 = 1.
        EXPECT_EQ((R > 0) - (R < 0), C.Sign);
    }
    EXPECT_TRUE(AnsiSameText(Utf8ToAnsi("ÉCOLE"), Utf8ToAnsi("école")));
    EXPECT_FALSE(AnsiSameStr(Utf8ToAnsi("ÉCOLE"), Utf8ToAnsi("école")));
}

TEST(Collation, CaseMappingOfTheAnsiCodePage) {
    // ß and µ must come through unchanged, because the code page has no capital for either; ÿ does
    // have one, Ÿ.
    EXPECT_EQ(AnsiUpperCase(Utf8ToAnsi("äöü ß ÿ šœž µ é")), Utf8ToAnsi("ÄÖÜ ß Ÿ ŠŒŽ µ É"));
    EXPECT_EQ(AnsiLowerCase(Utf8ToAnsi("ÄÖÜ Ÿ ŠŒŽ É")), Utf8ToAnsi("äöü ÿ šœž é"));
    EXPECT_EQ(WideUpperCase(u"ёж ωμέγα"), u"ЁЖ ΩΜΈΓΑ");
    // An array, not a pointer to the literal, because the calls below write into the text.
    char Text[] = "mixed Case";
    // The count bounds the change: the five letters of "mixed" are raised, "Case" is left alone,
    // and the count comes back as the result.
    EXPECT_EQ(CharUpperBuffA(Text, 5), 5u);
    EXPECT_STREQ(Text, "MIXED Case");
    // This compares pointers, not text: the call works in place and returns the buffer it was
    // given.
    EXPECT_EQ(CharLowerA(Text), Text);
    EXPECT_STREQ(Text, "mixed case");
    // One character passed in the pointer.
    auto One = reinterpret_cast<std::uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(std::uintptr_t(0xE9))));
    EXPECT_EQ(One, 0xC9u);
}

TEST(CompareString, LocalesFlagsAndResults) {
    struct TCase {
        LCID Locale;
        DWORD Flags;
        const char* Left;
        const char* Right;
        // One of the CSTR_ values, not a negative, zero or positive number. Zero is kept for
        // failure, as the error checks at the end of the test show.
        int Result;
    };
    const TCase Cases[] = {
        {1024, NORM_IGNORECASE, "abc", "ABC", CSTR_EQUAL},
        {1024, 0, "abc", "ABC", CSTR_LESS_THAN},
        {1033, 0, "b", "a", CSTR_GREATER_THAN},
        {0x0407, 0, "Müller", "Mueller", CSTR_GREATER_THAN}, // ü is u with an accent, not ue
        {0, NORM_IGNORECASE, "x", "X", CSTR_EQUAL},
        {2048, NORM_IGNORENONSPACE, "côte", "cote", CSTR_EQUAL},
        {1033, NORM_IGNORESYMBOLS, "a-b!c", "abc", CSTR_EQUAL},
        {1033, SORT_STRINGSORT, "co-op", "coop", CSTR_LESS_THAN},
        {1033, 0, "co-op", "coop", CSTR_GREATER_THAN},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Left);
        AnsiString L = Utf8ToAnsi(C.Left), R = Utf8ToAnsi(C.Right);
        // The left text is passed with -1, meaning up to its terminator, and the right one with
        // its real length, so each row runs both ways of giving a length.
        EXPECT_EQ(CompareStringA(C.Locale, C.Flags, L.c_str(), -1, R.c_str(), static_cast<int>(R.size())),
                  C.Result);
    }
    // The A form reads the locale's own code page: Cyrillic in 1251.
    const char Apple[] = "\xFF\xE1\xEB\xEE\xEA\xEE"; // яблоко
    const char Melon[] = "\xE0\xF0\xE1\xF3\xE7";     // арбуз
    // я ends the Russian alphabet and а begins it, so the first letter already settles this.
    EXPECT_EQ(CompareStringA(0x0419, 0, Apple, -1, Melon, -1), CSTR_GREATER_THAN);
    // ё counts as е with an accent, and an accent matters only when the letters tie. "ёж"
    // therefore follows "еж", yet stays before "ез", where ж against з decides first.
    EXPECT_EQ(CompareStringW(0x0419, 0, u"ёж", -1, u"еж", -1), CSTR_GREATER_THAN);
    EXPECT_EQ(CompareStringW(0x0419, 0, u"ёж", -1, u"ез", -1), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringW(1033, 0, u"zz", -1, u"αα", -1), CSTR_LESS_THAN); // Latin before Greek
    EXPECT_EQ(CompareStringW(1033, 0, u"ωω", -1, u"аа", -1), CSTR_LESS_THAN); // Greek before Cyrillic
    // Errors: 0 and the reason.
    EXPECT_EQ(CompareStringA(0x1234, 0, "a", -1, "b", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CompareStringA(1033, 0x80000000u, "a", -1, "b", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_EQ(CompareStringA(1033, 0, nullptr, -1, "b", -1), 0);
}

// A base letter is what remains once the marks are taken off: ǻ loses both of its marks, and ё
// becomes е. й is a letter of its own and stays, as do characters without marks.
TEST(Collation, BaseLetters) {
    struct TCase {
        WideChar In, Out;
    };
    for (const TCase& C : {TCase{u'Ā', u'A'}, TCase{u'ł', u'l'}, TCase{u'Ł', u'L'}, TCase{u'ǻ', u'a'},
                           TCase{u'ё', u'е'}, TCase{u'й', u'й'}, TCase{u'x', u'x'}, TCase{u'€', u'€'}}) {
        SCOPED_TRACE(static_cast<int>(C.In));
        EXPECT_EQ(BaseLetterOf(C.In), C.Out);
    }
}

TEST(Locale, TheMachinesLocaleAndItsItems) {
    EXPECT_EQ(GetUserDefaultLCID(), 1033u);
    EXPECT_EQ(GetThreadLocale(), 1033u);
    struct TCase {
        LCID Locale;
        LCTYPE Type;
        const char* Text;
    };
    // Days are counted from Monday as 0, so "6" is Sunday and "0" Monday. The name items count the
    // same way from their first one: + 6 is "Sun" and + 11 is "December".
    const TCase Cases[] = {
        {LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, "6"},
        {0x0407, LOCALE_IFIRSTDAYOFWEEK, "0"},
        {1033, LOCALE_IDEFAULTANSICODEPAGE, "1252"},
        {1033, LOCALE_IDEFAULTCODEPAGE, "850"},
        {0x0419, LOCALE_IDEFAULTANSICODEPAGE, "1251"},
        {0x0419 | LOCALE_NOUSEROVERRIDE, LOCALE_IDEFAULTCODEPAGE, "866"},
        {1033, LOCALE_ILANGUAGE, "0409"},
        {1033, LOCALE_SDECIMAL, "."},
        {1033, LOCALE_STHOUSAND, ","},
        {1033, LOCALE_SSHORTDATE, "M/d/yyyy"},
        {1033, LOCALE_SLONGDATE, "dddd, MMMM d, yyyy"},
        {1033, LOCALE_STIMEFORMAT, "H:mm:ss"},
        {1033, LOCALE_SCURRENCY, "$"},
        {1033, LOCALE_SMONTHNAME1 + 11, "December"},
        {1033, LOCALE_SABBREVDAYNAME1 + 6, "Sun"},
        {0x0C0C, LOCALE_SNAME, "fr-CA"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        char Buffer[64] = {};
        // With no buffer the call only reports the size needed, terminator included: 5 for "1252".
        // The real call below must return the same number.
        int Needed = GetLocaleInfoA(C.Locale, C.Type, nullptr, 0);
        EXPECT_EQ(Needed, static_cast<int>(std::strlen(C.Text) + 1));
        EXPECT_EQ(GetLocaleInfoA(C.Locale, C.Type, Buffer, sizeof(Buffer)), Needed);
        EXPECT_STREQ(Buffer, C.Text);
    }
    // With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD instead of the text "6", and
    // the result is its size, 4 bytes.
    DWORD Number = 0;
    EXPECT_EQ(GetLocaleInfoA(1033, LOCALE_IFIRSTDAYOFWEEK | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPSTR>(&Number), sizeof(Number)),
              4);
    EXPECT_EQ(Number, 6u);
    // Two bytes hold one character and the terminator: too little for a day name, but enough for
    // ".", so the next failure can come only from the unknown locale.
    char Small[2];
    EXPECT_EQ(GetLocaleInfoA(1033, LOCALE_SDAYNAME1, Small, sizeof(Small)), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfoA(0x4242, LOCALE_SDECIMAL, Small, sizeof(Small)), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoA(1033, 0x7777, Small, sizeof(Small)), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(Locale, EveryLanguageDriversLocaleIsListed) {
    // Static, because the callback is passed as a plain function pointer and so cannot capture a
    // local. Clearing it keeps a repeated run in one process from adding to the old list.
    static std::vector<LCID> Listed;
    Listed.clear();
    ASSERT_TRUE(EnumSystemLocalesA(
        [](LPSTR Text) {
            EXPECT_EQ(std::strlen(Text), 8u);
            // Each locale arrives as eight hexadecimal digits without a prefix, hence base 16.
            // Returning TRUE asks for the next one.
            Listed.push_back(static_cast<LCID>(std::strtoul(Text, nullptr, 16)));
            return TRUE;
        },
        LCID_SUPPORTED));
    for (LCID Needed :
         {0x0409u, 0x0809u, 0x0406u, 0x0413u, 0x040Bu, 0x040Cu, 0x0407u, 0x0410u, 0x0411u, 0x040Au, 0x041Du,
          0x0414u, 0x0C0Cu, 0x0405u, 0x040Eu, 0x0415u, 0x0416u, 0x0419u, 0x0408u, 0x041Fu, 0x0C04u, 0x0412u,
          0x1004u, 0x041Eu, 0x040Du, 0x0401u, 0x040Fu, 0x041Bu, 0x0402u, 0x0804u, 0x0404u}) {
        SCOPED_TRACE(Needed);
        EXPECT_NE(std::find(Listed.begin(), Listed.end(), Needed), Listed.end());
        EXPECT_TRUE(IsValidLocale(Needed, LCID_INSTALLED));
    }
    // Vectors compare element by element, so the order must agree as well as the set.
    EXPECT_EQ(Listed, GetKnownLocales());
}

TEST(Locale, CharacterTypes) {
    const AnsiString Text = Utf8ToAnsi("Aa1 é!\tÉßµ\x7F");
    std::vector<WORD> Types(Text.size());
    ASSERT_TRUE(GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, Text.data(), static_cast<int>(Text.size()),
                                 Types.data()));
    const WORD Alpha = C1_ALPHA | C1_DEFINED;
    // One entry for each of the text's 11 bytes, in order. A and a are hexadecimal digits too, é
    // is not; ß and µ count as lower case although upper-casing leaves them as they are.
    const std::vector<WORD> Expected = {static_cast<WORD>(Alpha | C1_UPPER | C1_XDIGIT),
                                        static_cast<WORD>(Alpha | C1_LOWER | C1_XDIGIT),
                                        static_cast<WORD>(C1_DIGIT | C1_XDIGIT | C1_DEFINED),
                                        static_cast<WORD>(C1_SPACE | C1_BLANK | C1_DEFINED),
                                        static_cast<WORD>(Alpha | C1_LOWER),
                                        static_cast<WORD>(C1_PUNCT | C1_DEFINED),
                                        static_cast<WORD>(C1_CNTRL | C1_SPACE | C1_BLANK | C1_DEFINED),
                                        static_cast<WORD>(Alpha | C1_UPPER),
                                        static_cast<WORD>(Alpha | C1_LOWER),
                                        static_cast<WORD>(Alpha | C1_LOWER),
                                        static_cast<WORD>(C1_CNTRL | C1_DEFINED)};
    EXPECT_EQ(Types, Expected);
    EXPECT_FALSE(GetStringTypeExA(1033, CT_CTYPE2, "a", 1, Types.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // Where char is signed, '\xE9' is -23, so the call has to treat it as the byte 0xE9 to find é.
    EXPECT_TRUE(IsCharAlphaA('\xE9'));
    EXPECT_TRUE(IsCharUpperA('\xC9'));
    EXPECT_FALSE(IsCharAlphaNumericA('!'));
}

} // namespace
