// Text as a table of another code page gives it back: letters both pages
// hold come back as typed, others as a near letter or "?".
#include "core/StoredText.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StoredText, TextComesBackAsTheTablesCodePageHoldsIt) {
    struct TCase {
        const char* What;
        UINT User, UserOem;
        Integer Table;
        const char* Typed;
        const char* Stored;
    };
    const TCase Cases[] = {
        {"plain letters", 1251, 866, 1252, "Anna", "Anna"},
        {"quotes both pages hold", 1251, 866, 1252,
         "\xAB"
         "Anna\xBB",
         "\xAB"
         "Anna\xBB"},
        {"Cyrillic into a Western table", 1251, 866, 1252, "\xCF\xF0\xE8\xE2\xE5\xF2", "??????"},
        {"an umlaut into a Cyrillic table", 1252, 850, 1251, "Zo\xEB", "Zoe"},
        {"the user's own page", 1252, 850, 1252, "Zo\xEB", "Zo\xEB"},
        {"an umlaut into a table of the OEM page", 1252, 850, 850, "Zo\xEB", "Zo\xEB"},
        {"nothing", 1251, 866, 1252, "", ""},
    };
    ScopeGuard Back([] { SetActiveCodePages(1252, 850); });
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        ASSERT_TRUE(SetActiveCodePages(C.User, C.UserOem));
        EXPECT_EQ(AnsiString(C.Stored), TextAsStored(C.Table, C.Typed));
    }
}

// The letters a key typed that the user's code page lacks are counted as
// the user sees them: a pair of surrogates (a letter beyond the BMP) is one
// letter.
TEST(StoredText, TheLackingLettersAreCountedAsLetters) {
    struct TCase {
        const char* What;
        std::u16string Lacking;
        bool One;
    };
    const TCase Cases[] = {
        {"one letter", u"\u0416", true},
        {"two letters", u"\u0416\u042F", false},
        {"one letter beyond the BMP", u"\U0001F600", true},
        {"two letters beyond the BMP", u"\U0001F600\U0001F601", false},
        {"one of each", u"\U0001F600\u0416", false},
    };
    ScopeGuard Back([] { SetActiveCodePages(1252, 850); });
    ASSERT_TRUE(SetActiveCodePages(1252, 850));
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        const AnsiString Text = LackingLettersMessage(WideString(C.Lacking));
        const char* const Said =
            C.One ? "which lacks this letter, and types \"?\" in its place. To type it,"
                  : "which lacks these letters, and types \"?\" in their place. To type them,";
        EXPECT_NE(AnsiString::npos, Text.find(Said)) << Text;
    }
}

} // namespace
