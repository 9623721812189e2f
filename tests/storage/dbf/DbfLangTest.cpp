/*
 * Checks how language driver ids, driver names, code pages, locales and collations map onto one
 * another, and how text converts between code pages. Expected results are literals, except in the
 * last test, which compares the shortcut conversion with the full one. The defaults for opening
 * and creating tables live in the shared object behind DbfGlobals(), so a test that changes the
 * user's locale can affect the tests that expect 1252 and 0x37. Registered collations are shared
 * in the same way and stay after the test that added them.
 */
#include "storage/dbf/DbfLang.h"
#include "platform/os/CodePage.h"
#include "platform/os/PlatformOS.h"
#include "platform/os/UserLocale.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>

namespace {

TEST(DbfLang, LanguageIdFromName) {
    struct TCase {
        const char* Name;
        Integer Id;
    };
    for (const TCase& C : std::vector<TCase>{{"DBWINUS0", 0x57},
                                             {"DB437US0", 0x1B},
                                             {"FOXDEWIN", 0x61},
                                             {"DB850US0", 0x37},
                                             {"DBWINWE0", 0x58},
                                             {"DB866RU0", 0x26}}) {
        EXPECT_EQ(LanguageIdFromName(C.Name), C.Id) << C.Name;
    }
    // An unknown name raises an exception. It does not come back as id 0, which LangDriverEntry
    // accepts as an entry without a code page.
    EXPECT_THROW(LanguageIdFromName("DBXYZUS0"), EConvertError);
}

TEST(DbfLang, LanguageIdForCodePageAndLocale) {
    struct TCase {
        Integer CodePage;
        Cardinal Locale;
        Integer Id;
    };
    // The code page alone does not decide the id: 1252 gives 0x37 with locale 0x0409 but 0x61 with
    // 0x0407.
    for (const TCase& C :
         std::vector<TCase>{{1252, 0x0409, 0x37}, {1252, 0x0407, 0x61}, {1250, 0x0405, 0xC8}}) {
        EXPECT_EQ(LanguageIdFor(C.CodePage, C.Locale, false), C.Id) << C.CodePage << " " << C.Locale;
    }
    // The machine's choice for new tables: ANSI 1252, locale 0x0409.
    EXPECT_EQ(DbfGlobals()->GetDefaultCreateLangId(), 0x37);
    // The driver chosen for ANSI page 1252 has code page 850 itself, so the page passed in and the
    // page of the resulting driver must not be mixed up.
    EXPECT_EQ(LangDriverEntry(0x37).CodePage, 850);
}

// New tables take the driver the table engine picks for the user's ANSI
// code page and locale; tables without a driver open in the ANSI code page.
TEST(DbfLang, NewTablesFollowTheUsersLocale) {
    InitPlatformOS();
    struct TCase {
        LCID Locale;
        Integer OpenCodePage;
        Byte Driver;
        Integer DriverCodePage;
    };
    // Keep 0x0409 last. FollowUserLocale stores what it finds, and this case leaves 1252 and 0x37
    // behind, the values other tests here expect.
    const TCase Cases[] = {
        {0x0407, 1252, 0x61, 1252}, {0x0419, 1251, 0xC9, 1251}, {0x0415, 1250, 0x23, 852},
        {0x040C, 1252, 0x0E, 850},  {0x0809, 1252, 0x58, 1252}, {0x040A, 1252, 0x59, 1252},
        {0x0410, 1252, 0x12, 850},  {0x0405, 1250, 0xC8, 1250}, {0x0413, 1252, 0x0A, 850},
        {0x0416, 1252, 0x25, 850},  {0x041D, 1252, 0x16, 850},  {0x0409, 1252, 0x37, 850},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Locale);
        // This is an ASSERT because the checks below would measure the previous locale if the
        // switch were refused.
        ASSERT_TRUE(UseUserLocales(TUserLocales{C.Locale, C.Locale, C.Locale, C.Locale}));
        DbfGlobals()->FollowUserLocale();
        EXPECT_EQ(DbfGlobals()->GetDefaultOpenCodePage(), C.OpenCodePage);
        EXPECT_EQ(DbfGlobals()->GetDefaultCreateLangId(), C.Driver);
        // The driver's page can differ from the page for opening: 0x0415 opens in 1250, while its
        // driver 0x23 has 852.
        EXPECT_EQ(LangDriverEntry(C.Driver).CodePage, C.DriverCodePage);
    }
    RestoreDefaultFormatSettings();
}

TEST(DbfLang, DriverNamesAndCodePages) {
    EXPECT_EQ(LanguageDriverName(1252, 0x0000, false), "DBWINUS0");
    EXPECT_EQ(LanguageDriverName(437, 0x0409, false), "DB437US0");
    EXPECT_EQ(LanguageDriverName(1252, 0x0407, true), "FOXDEWIN");
    EXPECT_EQ(LanguageDriverName(868, 0x0402, false), "BGDB868");
    struct TCase {
        const char* Name;
        Integer CodePage;
    };
    // The page can come from digits in the middle or at the end of the name, or from a known name
    // without digits. A name that gives no page yields 0 and no exception, unlike
    // LanguageIdFromName.
    for (const TCase& C : std::vector<TCase>{{"DBWINUS0", 1252},
                                             {"DB437US0", 437},
                                             {"DB1250CZ", 1250},
                                             {"dbHebrew", 1255},
                                             {"FOXDEWIN", 1252},
                                             {"FOXDE437", 437},
                                             {"XYZ", 0}}) {
        EXPECT_EQ(CodePageFromDriverName(C.Name), C.CodePage) << C.Name;
    }
    EXPECT_EQ(LangDriverEntry(0x57).CodePage, 1252);
    EXPECT_EQ(LangDriverEntry(0x02).CodePage, 850);
    EXPECT_EQ(LangDriverEntry(0x00).CodePage, 0);
}

TEST(DbfLang, ConversionWorksForAnyLength) {
    // 2000 characters between two pages that are not the ANSI and OEM pair.
    std::string Src(2000, 'a');
    Src[10] = '\xE4'; // a-umlaut in 1252
    std::vector<char> Dest(Src.size() + 1, 0);
    EXPECT_EQ(ConvertCodePage(1252, 437, Src.data(), Dest.data(), static_cast<Integer>(Src.size())), 2000);
    EXPECT_EQ(static_cast<Byte>(Dest[10]), 0x84); // a-umlaut in 437
    EXPECT_EQ(Dest[1999], 'a');
    // ANSI to OEM, in place.
    std::string Text(3000, 'b');
    Text[0] = '\xFC'; // u-umlaut
    // Source and destination may be the same buffer. Each character here is one byte in both
    // pages, so the text keeps its 3000 bytes.
    EXPECT_EQ(ConvertCodePage(1252, 850, Text.data(), Text.data(), static_cast<Integer>(Text.size())), 3000);
    EXPECT_EQ(static_cast<Byte>(Text[0]), 0x81);
    // A length of -1 means up to the terminating zero, which std::string supplies after its data.
    // The result, 3000, does not count that zero.
    EXPECT_EQ(ConvertCodePage(850, 1252, Text.data(), Text.data(), -1), 3000);
    EXPECT_EQ(static_cast<Byte>(Text[0]), 0xFC);
    // Equal pages copy.
    char Out[4] = {};
    // Only three bytes are converted. The zero that ends the string for the next check comes from
    // the initialisation of Out.
    EXPECT_EQ(ConvertCodePage(1252, 1252, "xyz", Out, 3), 3);
    EXPECT_STREQ(Out, "xyz");
}

TEST(DbfLang, Collations) {
    // CollateCompare answers 1 for less, 2 for equal and 3 for greater, so its result cannot be
    // tested by sign as with strcmp.
    auto Cmp = [](Integer Id, const char* A, const char* B) {
        return CollateCompare(CollationFor(Id), A, static_cast<Integer>(std::strlen(A)), B,
                              static_cast<Integer>(std::strlen(B)));
    };
    // With each of these ids, 0x00 included, a string that is a prefix of another sorts before it.
    for (Integer Id : {0x00, 0x57, 0x58, 0x37, 0x61, 0x26}) {
        EXPECT_EQ(Cmp(Id, "ab", "abc"), 1) << Id;
        EXPECT_EQ(Cmp(Id, "abc", "ab"), 3) << Id;
        EXPECT_EQ(Cmp(Id, "abc", "abc"), 2) << Id;
    }
    // DBWINWE0: a < A < b, accents after the plain pair.
    EXPECT_EQ(Cmp(0x58, "a", "A"), 1);
    EXPECT_EQ(Cmp(0x58, "A", "b"), 1);
    EXPECT_EQ(Cmp(0x58, "\xE1", "b"), 1); // a-acute before b
    EXPECT_EQ(Cmp(0x58, "A", "\xE1"), 1); // after the plain pair
    EXPECT_EQ(Cmp(0x58, " ", "0"), 1);
    EXPECT_EQ(Cmp(0x58, "9", "a"), 1);
    // FOXDEWIN is case-blind; DBWINUS0 compares codes.
    EXPECT_EQ(Cmp(0x61, "a", "A"), 2);
    EXPECT_EQ(Cmp(0x57, "B", "a"), 1);
    EXPECT_EQ(std::string(CollationFor(0x58)->Name), "DBWINWE0");
    // The pointers are compared, not the contents: both ids share one weight table.
    EXPECT_EQ(CollationFor(0x59)->Weights, CollationFor(0x58)->Weights);
    EXPECT_EQ(CollationFor(256), nullptr);
    // The dBase tables are permutations.
    const Byte* W = CollationFor(0x1B)->Weights;
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W[static_cast<unsigned char>('A')], 'A');
    std::vector<bool> Seen(256);
    const Byte* WE = CollationFor(0x58)->Weights;
    for (int B = 0; B < 256; ++B)
        Seen[WE[B]] = true;
    // 256 bytes that reach 256 different weights cannot share one, so in this table no two
    // different characters rank equal. FOXDEWIN differs: there "a" and "A" compare as 2.
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), true), 256);
    // Static storage keeps the weights valid after the test has ended, when the entry for 0xF0 is
    // still registered.
    static const Byte Custom[256] = {};
    // Ids must fit in a byte. 300 is refused with false and not with an exception.
    EXPECT_FALSE(RegisterCollation(300, Custom, "X"));
    EXPECT_TRUE(RegisterCollation(0xF0, Custom, "LONGNAME123"));
    // Names are cut to eight characters, so LONGNAME123 becomes LONGNAME.
    EXPECT_EQ(std::string(CollationFor(0xF0)->Name), "LONGNAME");
}

TEST(DbfLang, EveryConvertibleCodePageCountsAsInstalled) {
    EXPECT_TRUE(DbfGlobals()->CodePageInstalled(850));
    EXPECT_TRUE(DbfGlobals()->CodePageInstalled(1251));
    EXPECT_FALSE(DbfGlobals()->CodePageInstalled(620));
    EXPECT_EQ(DbfGlobals()->GetDefaultOpenCodePage(), 1252);
}

TEST(DbfLang, InstalledCodePagesAgreeWithTheListedOnes) {
    const std::vector<Integer>& Listed = DbfGlobals()->GetCodePages();
    ASSERT_FALSE(Listed.empty());
    for (Integer CP : Listed)
        EXPECT_TRUE(DbfGlobals()->CodePageInstalled(CP)) << CP;
    for (Integer CP : {0, -1, 620, 867, 895, 10006, 12345})
        EXPECT_FALSE(DbfGlobals()->CodePageInstalled(CP)) << CP;
    // A page used by several drivers is still listed once.
    EXPECT_EQ(std::count(Listed.begin(), Listed.end(), 850), 1);
}

TEST(DbfLang, LocalesOfTheSystemAndAvailableCollations) {
    TLCIDList* List = DbfLCIDList();
    EXPECT_TRUE(List->Contains(0x0409));
    EXPECT_TRUE(List->Contains(0x0407));
    // 0x21004 masked with 0xFFFF is 0x1004, and that locale is the one looked up.
    EXPECT_TRUE(List->Contains(0x21004)); // only the low 16 bits count
    EXPECT_FALSE(List->Contains(0x7777));
    struct TCase {
        Integer LangId;
        bool Available;
    };
    for (const TCase& C :
         std::vector<TCase>{{0x57, true}, {0x58, true}, {0x13, true}, {0x26, true}, {256, false}})
        EXPECT_EQ(CollationAvailable(C.LangId), C.Available) << C.LangId;
}

// Plain ASCII text is copied where the full conversion would give it back
// unchanged: every pair of the engine's code pages (and one that is not
// installed) converts random texts, plain and not, alike both ways, in
// place and into another buffer, with the pairs taken in turn.
TEST(DbfLang, PlainTextCopiedAgreesWithTheFullConversion) {
    // The set drops pages that several drivers share and fixes the order of the pairs. With the
    // constant seed below, a failing case comes up again on the next run.
    std::set<Integer> Pages = {static_cast<Integer>(GetACP()), static_cast<Integer>(GetOEMCP()), 12345};
    for (Integer Id = 0; Id < 256; ++Id)
        if (LangDriverEntry(static_cast<Byte>(Id)).CodePage > 0)
            Pages.insert(LangDriverEntry(static_cast<Byte>(Id)).CodePage);
    ASSERT_GE(Pages.size(), 6u);
    std::mt19937 Random(37);
    std::uniform_int_distribution<int> Length(0, 24), Plain(0x20, 0x7E), Any(1, 255), Kind(0, 3);
    Integer Copied = 0;
    for (int Round = 0; Round < 3; ++Round) {
        for (Integer From : Pages) {
            for (Integer To : Pages) {
                std::string Text(static_cast<std::size_t>(Length(Random)), ' ');
                // Mostly plain text; else one byte outside it, or any bytes.
                const int K = Kind(Random);
                for (char& C : Text)
                    C = static_cast<char>(K == 3 ? Any(Random) : Plain(Random));
                if (K == 2 && !Text.empty()) Text[Text.size() / 2] = static_cast<char>(Any(Random) | 0x80);
                // The remainder runs from 0 to 31, so the byte runs from 1 to 32: 64 gives 0x01,
                // and 255 gives 0x20, which is a plain blank again.
                if (K == 1 && !Text.empty()) Text.back() = static_cast<char>(Any(Random) % 0x20 + 1);
                const auto N = static_cast<Integer>(Text.size());
                std::string Full(Text.size() + 1, '\0'), Fast(Text.size() + 1, '\0');
                const Integer FullN = ConvertCodePageFully(From, To, Text.data(), Full.data(), N);
                const Integer FastN = ConvertCodePage(From, To, Text.data(), Fast.data(), N);
                SCOPED_TRACE(testing::Message() << From << " -> " << To << " \"" << Text << "\"");
                ASSERT_EQ(FastN, FullN);
                EXPECT_EQ(Fast.substr(0, static_cast<std::size_t>(FastN)),
                          Full.substr(0, static_cast<std::size_t>(FullN)));
                // The conversion overwrites its buffer, so it works on a copy; the count below
                // still needs the original Text.
                std::string InPlace = Text;
                EXPECT_EQ(ConvertCodePage(From, To, InPlace.data(), InPlace.data(), N), FullN);
                EXPECT_EQ(InPlace.substr(0, static_cast<std::size_t>(FullN)),
                          Full.substr(0, static_cast<std::size_t>(FullN)));
                // Pairs of equal pages are left out, since they copy anyway and would not show
                // that the shortcut between different pages was reached.
                if (K == 0 && From != To && FullN == N && Full.substr(0, Text.size()) == Text) ++Copied;
            }
        }
    }
    // Plain texts that convert to themselves were among the cases.
    EXPECT_GT(Copied, 0);
}

} // namespace
