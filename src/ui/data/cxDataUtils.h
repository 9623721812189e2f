// Small routines the data engine shares: the display format of currency
// summaries, the parts of a date-time, the start of the week and
// case-insensitive text matching for searches and lookups.
#pragma once

#include "platform/rtl/Types.h"

// The numeric display format of currency values under the regional
// settings: ",0." and a "0" per currency decimal, joined with the currency
// symbol (its "," and "." quoted) as the currency format places it.
void GetCurrencySummaryFormat(AnsiString& Format);

// Whole days, truncated toward zero, and the rest (negative for negative
// date-times).
Double TruncToDays(TDateTime DateTime);
Double DayFractionOf(TDateTime DateTime);

// The thread locale's first day of the week, 0 = Sunday .. 6 = Saturday.
Integer LocaleFirstWeekDay();
// The latest day, the given one included, that is a LocaleFirstWeekDay.
TDateTime WeekStartOf(TDateTime Date);

// Both texts upper-cased by the locale; equal, or with Partial the text
// begins with a non-empty pattern.
bool MatchTextCaseInsensitive(const AnsiString& Text, const AnsiString& Pattern, bool Partial);
