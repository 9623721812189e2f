/*
 * Builds the currency format from the regional settings, splits date-times, finds the start of a
 * week and compares texts without regard to case; the functions keep no state of their own.
 */
#include "ui/data/cxDataUtils.h"

#include "platform/os/Locale.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

#include <cmath>

void GetCurrencySummaryFormat(AnsiString& Format) {
    Format = ",0." + AnsiString(CurrencyDecimals, '0');
    if (CurrencyString.empty()) return;
    // The symbol must stay literal inside a number format.
    AnsiString Symbol;
    for (char C : CurrencyString) {
        if (C == ',' || C == '.')
            Symbol += AnsiString("'") + C + "'";
        else
            Symbol += C;
    }
    switch (CurrencyFormat) {
    case 0:
        Format = Symbol + Format;
        break;
    case 1:
        Format = Format + Symbol;
        break;
    case 2:
        Format = Symbol + " " + Format;
        break;
    case 3:
        Format = Format + " " + Symbol;
        break;
    default:
        break;
    }
}

Double TruncToDays(TDateTime DateTime) {
    return std::trunc(DateTime);
}

Double DayFractionOf(TDateTime DateTime) {
    return DateTime - std::trunc(DateTime);
}

Integer LocaleFirstWeekDay() {
    char Buffer[8] = "0";
    if (GetLocaleInfoA(GetThreadLocale(), LOCALE_IFIRSTDAYOFWEEK, Buffer, sizeof Buffer) <= 0) {
        Buffer[0] = '0';
        Buffer[1] = '\0';
    }
    // Windows counts from 0 = Monday to 6 = Sunday, so adding 1 and turning 7 into 0 gives 0 =
    // Sunday.
    Integer Day = StrToIntDef(Buffer, 0) + 1;
    return Day == 7 ? 0 : Day;
}

TDateTime WeekStartOf(TDateTime Date) {
    const Integer D = DayOfWeek(Date) - 1; // 0 = Sunday
    const Integer F = LocaleFirstWeekDay();
    // With Monday first (F = 1), a Wednesday (D = 3) goes back 2 days and a Sunday (D = 0) goes
    // back 7 - 1 = 6.
    return D >= F ? TruncToDays(Date) - (D - F) : TruncToDays(Date) - 7 + (F - D);
}

bool MatchTextCaseInsensitive(const AnsiString& Text, const AnsiString& Pattern, bool Partial) {
    const AnsiString T = AnsiUpperCase(Text), P = AnsiUpperCase(Pattern);
    // An empty pattern matches only an empty text, even with Partial.
    if (!Partial || P.empty()) return T == P;
    return T.compare(0, P.size(), P) == 0;
}
