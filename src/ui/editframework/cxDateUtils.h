// Date routines of the calendar and the date editor: month and day
// arithmetic, typed dates with smart words ("today", "next Friday", "eom",
// "today + 3"), display texts and the null date.
//
// Dates are the platform's date-times: days since 1899-12-30, the time of day
// as the fraction.
#pragma once

#include "platform/rtl/Resources.h"
#include "platform/rtl/Types.h"

#include <functional>

// The date-time that stands for "no date": shown as an empty text, returned
// by failed parses.
constexpr TDateTime NullDate = -700000;

// The smart-input words, in the order FindSmartInputWord answers them.
enum TcxSmartInputWord {
    siwToday, siwYesterday, siwTomorrow,
    siwSunday, siwMonday, siwTuesday, siwWednesday, siwThursday, siwFriday, siwSaturday,
    siwFirst, siwSecond, siwThird, siwFourth, siwFifth, siwSixth, siwSeventh,
    siwBOM, siwEOM, siwNow
};
constexpr Integer cxSmartInputWordCount = 20;
// The words' resource strings, in that order.
extern const TResStringRec cxSDateToday, cxSDateYesterday, cxSDateTomorrow, cxSDateSunday, cxSDateMonday,
    cxSDateTuesday, cxSDateWednesday, cxSDateThursday, cxSDateFriday, cxSDateSaturday, cxSDateFirst,
    cxSDateSecond, cxSDateThird, cxSDateFourth, cxSDateFifth, cxSDateSixth, cxSDateSeventh, cxSDateBOM,
    cxSDateEOM, cxSDateNow;

// (Re)loads the twenty words through the library's resource-string loader.
void LoadSmartInputWords();
// The word of Index as last loaded (loading them on first use).
AnsiString GetSmartInputWord(Integer Index);
// True with the index of the word that begins Text (the longest match wins).
bool FindSmartInputWord(const AnsiString& Text, Integer& Index);

// An application may read texts of its own as dates: it answers true and
// sets Date for a text it understood. Empty unless one is installed.
using TcxSmartInputHook = std::function<bool(const AnsiString& Text, TDateTime& Date)>;
void SetSmartInputHook(TcxSmartInputHook Hook);

// True when Text begins with a smart word (optionally followed by "+n" or
// "-n" days), or when the installed hook understood it.
bool ParseSmartDateInput(const AnsiString& Text, TDateTime& Date);
// A typed date, smart or in the regional order. Never raises: a failure gives
// false and NullDate (an empty text gives false and leaves Date alone).
bool TryParseDateText(const AnsiString& Text, TDateTime& Date);
// The platform's variant conversion of a text; a conversion error gives
// NullDate and false.
bool TryStrToDateTimeConverted(const AnsiString& Text, TDateTime& Date);

// The short date form, plus the time when there is one; empty for NullDate.
void DateToLocaleText(TDateTime Date, AnsiString& Text);
// In mask mode the date in the edit date format for masks, else
// DateToLocaleText.
void DateToDisplayText(bool MaskMode, AnsiString& Text, TDateTime Date);

void DecrementYearMonth(Word& Year, Word& Month);
void IncrementYearMonth(Word& Year, Word& Month);
void AddMonthsToYearMonth(Word& Year, Word& Month, Integer Delta);
// Kind 0: year, 1: month, any other: day.
Word GetDatePart(Integer Kind, TDateTime Date);
bool IsGregorianLeapYear(Integer Year);
Integer GetDaysInMonth(Integer Year, Integer Month);
Integer ClampDayToMonth(Integer Year, Integer Month, Integer Day);
// Whole days, a value a hair below a whole day counting as that day.
TDateTime TruncDateTime(TDateTime DateTime);
// The time of day, to the millisecond.
TDateTime GetTimePart(TDateTime DateTime);
