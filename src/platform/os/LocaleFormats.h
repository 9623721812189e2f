// The regional formats of the locales that a user's locale can be: numbers,
// currency, dates, times and the month and day names, as each locale's
// desktop writes them (the first day of the week is in the table of all
// locales, Locale.cpp). Texts are UTF-8 here; the locale items (Locale.h)
// hand them out in the ANSI code page.
//
// Formats are written as the locale items give them: "dd.MM.yyyy" with the
// locale's own date separator, "HH:mm:ss" with H for the 24-hour clock.
// en-US carries the program's own fixed formats (FormatSettings.h), so a
// user without a locale of these sees exactly what the program always showed.
#pragma once

#include "platform/os/WinTypes.h"

struct TLocaleFormats {
    LCID Id;
    const char* Decimal;
    const char* Thousand;
    const char* Grouping; // "3;0": groups of three
    const char* List;
    int Measure; // 0 metric, 1 U.S.
    const char* Currency;
    const char* IntlSymbol;
    // The positive (0..3) and negative (0..15) currency patterns of
    // FormatSettings.h, and the digits after the decimal separator.
    int CurrencyFormat, NegCurrFormat, CurrencyDigits;
    const char* ShortDate;
    const char* LongDate;
    const char* ShortTime;
    const char* LongTime;
    const char* AM;
    const char* PM;
    // Twelve names each, "|" between them; days from Monday to Sunday.
    const char* LongMonths;
    const char* ShortMonths;
    const char* LongDays;
    const char* ShortDays;
};

// The formats of a known locale (only the low 16 bits of the id count);
// nullptr for a locale that has none of its own.
const TLocaleFormats* LocaleFormatsOf(LCID Locale);
// The locales that have formats, ascending by id.
const TLocaleFormats* LocaleFormatsBegin();
const TLocaleFormats* LocaleFormatsEnd();
