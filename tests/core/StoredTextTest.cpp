// Text as a table of another code page gives it back: letters both pages
// hold come back as typed, others as a near letter or "?".
#include "core/StoredText.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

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

} // namespace
