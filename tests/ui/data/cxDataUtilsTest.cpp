/*
 * Checks helpers that build currency formats, split date serials, find week starts and match text,
 * each against fixed expected results. The currency and week tests change settings the helpers
 * read instead of taking as arguments. They therefore save the old value first and let a scope
 * guard put it back on exit.
 */
#include "ui/data/cxDataUtils.h"

#include "platform/os/Locale.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

TEST(CurrencySummaryFormatTest, SymbolPlacement) {
    const TFormatSettings Saved = FormatSettings;
    auto Restore = ScopeGuard([&] { FormatSettings = Saved; });
    struct TCase {
        const char* Symbol;
        Byte Format;
        Byte Decimals;
        const char* Expected;
    };
    // Format 0 puts the symbol in front, 1 behind, and 2 and 3 do the same with a space. A dot or
    // comma inside the symbol is quoted so it isn't taken as a separator, and an empty symbol
    // drops the space too.
    const TCase Cases[] = {
        {"$", 0, 2, "$,0.00"},  {"$", 1, 2, ",0.00$"},        {"$", 2, 2, "$ ,0.00"},
        {"$", 3, 2, ",0.00 $"}, {"kr.", 3, 2, ",0.00 kr'.'"}, {"a,b", 0, 1, "a','b,0.0"},
        {"$", 0, 0, "$,0."},    {"", 2, 2, ",0.00"},
    };
    for (const TCase& C : Cases) {
        CurrencyString = C.Symbol;
        CurrencyFormat = C.Format;
        CurrencyDecimals = C.Decimals;
        AnsiString F;
        GetCurrencySummaryFormat(F);
        EXPECT_EQ(F, C.Expected) << C.Symbol << " " << int(C.Format);
    }
}

TEST(DatePartsTest, TruncAndFraction) {
    // Truncation goes toward zero and the fraction keeps the sign, so -1 and -0.25 add up to -1.25
    // again.
    EXPECT_EQ(TruncToDays(-1.25), -1);
    EXPECT_EQ(DayFractionOf(-1.25), -0.25);
    EXPECT_EQ(TruncToDays(45000.75), 45000);
    EXPECT_EQ(DayFractionOf(45000.75), 0.75);
}

TEST(WeekStartTest, FollowsTheThreadLocale) {
    const LCID Saved = GetThreadLocale();
    auto Restore = ScopeGuard([&] { SetThreadLocale(Saved); });
    const TDateTime Sunday = EncodeDate(2024, 6, 9), Monday = EncodeDate(2024, 6, 10);
    ASSERT_EQ(DayOfWeek(Sunday), 1);
    SetThreadLocale(0x0407); // week starts on Monday
    EXPECT_EQ(LocaleFirstWeekDay(), 1);
    // Noon on Sunday 9 June belongs to the week begun on Monday 3 June, and the time of day is
    // dropped.
    EXPECT_EQ(WeekStartOf(Sunday + 0.5), Monday - 7);
    EXPECT_EQ(WeekStartOf(Monday + 0.5), Monday);
    SetThreadLocale(0x0409); // week starts on Sunday
    EXPECT_EQ(LocaleFirstWeekDay(), 0);
    EXPECT_EQ(WeekStartOf(Sunday), Sunday);
    EXPECT_EQ(WeekStartOf(Monday), Sunday);
}

TEST(MatchTextTest, Table) {
    struct TCase {
        const char* Text;
        const char* Pattern;
        bool Partial;
        bool Expected;
    };
    // An empty pattern matches only empty text, even in partial mode, and folding covers accented
    // letters as well as ASCII.
    const TCase Cases[] = {
        {"Abcd", "ab", true, true}, {"Abcd", "ab", false, false},       {"", "", true, true},
        {"", "", false, true},      {"Abcd", "", true, false},          {"abcd", "ABCD", false, true},
        {"ab", "abc", true, false}, {"\xE9t\xE9", "\xC9T", true, true},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(MatchTextCaseInsensitive(C.Text, C.Pattern, C.Partial), C.Expected)
            << C.Text << "/" << C.Pattern << "/" << C.Partial;
}
