// Dates and times as TDateTime: days since 1899-12-30 (day 0) with the time of day as the fraction.
//
// Before the epoch the integral part still counts days (-1 is 1899-12-29) and the time of day is the
// absolute value of the fraction: -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00. So -0.5 and 0.5 are the
// same moment (1899-12-30 12:00).
//
// A TTimeStamp counts days from 0001-01-01 (which is day 1) and milliseconds of the day separately.
//
// FormatDateTime patterns (letters in either case):
//   c        ShortDateFormat, then " " and LongTimeFormat unless the time is 00:00:00
//   d dd     day of month (dd: two digits)       ddd dddd   short / long day name
//   ddddd    ShortDateFormat                      dddddd     LongDateFormat
//   aaa aaaa short / long day name
//   m mm     month (mm: two digits); right after an h or hh (other letters between end that) the minute
//   mmm mmmm short / long month name
//   yy       two-digit year                       yyyy       four-digit year (y and yyy too)
//   e        era year, no leading zero (as yy)    ee         era year, two digits   eee+ four digits
//   g gg     era name ("A.D.")
//   h hh     hour (12-hour when an am/pm token follows before the next h)
//   n nn     minute       s ss  second           z zzz      milliseconds (zzz: three digits)
//   t tt     ShortTimeFormat / LongTimeFormat
//   am/pm    "am"/"pm" in the case written        a/p        "a"/"p" in the case written
//   ampm     TimeAMString / TimePMString
//   /        DateSeparator                        :          TimeSeparator
//   'x' "x"  literal text                         other      copied
// Formats nest one level deep (a c, ddddd or t inside ShortDateFormat etc. expands to nothing more).
//
// StrToDate reads numbers separated by DateSeparator in the order of ShortDateFormat (the first of d, m, y
// in it); two numbers are a day and month of the current year; a year of one or two digits falls into the
// TwoDigitYearCenturyWindow. StrToTime reads h[:n[:s[.z]]] with an optional TimeAMString/TimePMString
// ("AM"/"PM" always work) before or after it. Blanks between parts are skipped.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Types.h"

#include <functional>

constexpr Integer HoursPerDay = 24;
constexpr Integer MinsPerDay = HoursPerDay * 60;
constexpr Integer SecsPerDay = MinsPerDay * 60;
constexpr Integer MSecsPerDay = SecsPerDay * 1000;
// Days between 0001-01-01 (time stamp day 1, so 0000-12-31 is day 0) and 1899-12-30.
constexpr Integer DateDelta = 693594;
// Days between 1899-12-30 and 1970-01-01.
constexpr Integer UnixDateDelta = 25569;
// The largest valid date, 9999-12-31.
constexpr Integer MaxDateTimeDays = 2958465;
constexpr Integer MinDateTimeDays = -693593; // 0001-01-01

struct TTimeStamp {
    Integer Time = 0; // milliseconds since midnight
    Integer Date = 0; // one plus the days since 0001-01-01
    bool operator==(const TTimeStamp&) const = default;
};

// Days per month, [IsLeapYear][Month - 1].
using TDayTable = Word[12];
extern const TDayTable MonthDays[2];

// Messages of the conversion errors (EConvertError).
extern const char* const SDateEncodeError;  // "Invalid argument to date encode"
extern const char* const STimeEncodeError;  // "Invalid argument to time encode"
extern const char* const SInvalidDate;      // "'%s' is not a valid date"
extern const char* const SInvalidTime;      // "'%s' is not a valid time"
extern const char* const SInvalidDateTime;  // "'%s' is not a valid date and time"
extern const char* const SInvalidTimeStamp; // "'%d.%d' is not a valid timestamp"

bool IsLeapYear(Word Year);
// 0 for a month outside 1..12.
Word DaysInAMonth(Word Year, Word Month);

// Year 1..9999, Month 1..12, Day within the month; Hour < 24, Min < 60, Sec < 60, MSec < 1000. The Try
// forms answer false (and leave the output alone) where the others raise EConvertError.
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
TDateTime EncodeDate(Word Year, Word Month, Word Day);
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
// The date plus the time of day (minus it before the epoch, see above).
bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec,
                       TDateTime& Value);
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec);

// Dates outside 0001-01-01..9999-12-31 (and NaN) decode to 0, 0, 0 (DecodeDateFully answers false, the
// day of week 0). The time is rounded to the millisecond first, so 23:59:59.9996 is the next day.
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min, Word& Sec,
                    Word& MSec);

bool IsValidDate(Word Year, Word Month, Word Day);
bool IsValidTime(Word Hour, Word Min, Word Sec, Word MSec);
// The day (its midnight) and the time of day of a value, by the sign convention above.
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);

// Seconds since 1970-01-01 00:00, no time zone applied (rounded down to the second); UnixToDateTime raises
// EConvertError outside years 1..9999.
Int64 DateTimeToUnix(TDateTime Value);
TDateTime UnixToDateTime(Int64 Value);

// 1 = Sunday ... 7 = Saturday.
Word DayOfWeek(TDateTime Date);

// The local date and time. The clock can be replaced (tests, replays): a set hook answers Now, and Date and
// Time are derived from it; an empty hook restores the system clock.
using TNowHook = std::function<TDateTime()>;
void SetNowHook(TNowHook Hook);
TDateTime Now();
TDateTime Date();
TDateTime Time();
Word CurrentYear();

// Moves by whole months; the day is cut to the last day of the target month; the time is kept.
TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths = 1);
void IncAMonth(Word& Year, Word& Month, Word& Day, Integer NumberOfMonths = 1);
// Keeps the date of DateTime and takes the time of day of NewTime (and the other way round).
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime);
void ReplaceDate(TDateTime& DateTime, TDateTime NewDate);

// Raises EConvertError for NaN or a value whose day count does not fit.
TTimeStamp DateTimeToTimeStamp(TDateTime DateTime);
// These two raise EConvertError with SInvalidTimeStamp when Date <= 0 or Time is outside 0..MSecsPerDay-1.
TDateTime TimeStampToDateTime(const TTimeStamp& TimeStamp);
Int64 TimeStampToMSecs(const TTimeStamp& TimeStamp);
// MSecs is rounded to whole milliseconds first (it often comes from a stored double). A negative, NaN or
// huge value gives a time stamp the converters above reject (Date <= 0 or Time < 0).
TTimeStamp MSecsToTimeStamp(double MSecs);

AnsiString FormatDateTime(const AnsiString& Format, TDateTime DateTime);
AnsiString FormatDateTime(const AnsiString& Format, TDateTime DateTime, const TFormatSettings& Settings);
// An empty Format means "c".
void DateTimeToString(AnsiString& Result, const AnsiString& Format, TDateTime DateTime);
void DateTimeToString(AnsiString& Result, const AnsiString& Format, TDateTime DateTime,
                      const TFormatSettings& Settings);

// "ddddd", "tt" and "c".
AnsiString DateToStr(TDateTime Date);
AnsiString DateToStr(TDateTime Date, const TFormatSettings& Settings);
AnsiString TimeToStr(TDateTime Time);
AnsiString TimeToStr(TDateTime Time, const TFormatSettings& Settings);
AnsiString DateTimeToStr(TDateTime DateTime);
AnsiString DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings);

TDateTime StrToDate(const AnsiString& S);
TDateTime StrToDate(const AnsiString& S, const TFormatSettings& Settings);
TDateTime StrToDateDef(const AnsiString& S, TDateTime Default);
TDateTime StrToDateDef(const AnsiString& S, TDateTime Default, const TFormatSettings& Settings);
bool TryStrToDate(const AnsiString& S, TDateTime& Value);
bool TryStrToDate(const AnsiString& S, TDateTime& Value, const TFormatSettings& Settings);

TDateTime StrToTime(const AnsiString& S);
TDateTime StrToTime(const AnsiString& S, const TFormatSettings& Settings);
TDateTime StrToTimeDef(const AnsiString& S, TDateTime Default);
TDateTime StrToTimeDef(const AnsiString& S, TDateTime Default, const TFormatSettings& Settings);
bool TryStrToTime(const AnsiString& S, TDateTime& Value);
bool TryStrToTime(const AnsiString& S, TDateTime& Value, const TFormatSettings& Settings);

// A date, optionally followed by a time; or a time alone.
TDateTime StrToDateTime(const AnsiString& S);
TDateTime StrToDateTime(const AnsiString& S, const TFormatSettings& Settings);
TDateTime StrToDateTimeDef(const AnsiString& S, TDateTime Default);
TDateTime StrToDateTimeDef(const AnsiString& S, TDateTime Default, const TFormatSettings& Settings);
bool TryStrToDateTime(const AnsiString& S, TDateTime& Value);
bool TryStrToDateTime(const AnsiString& S, TDateTime& Value, const TFormatSettings& Settings);

// The parts of StrToDateTime, for readers that need more than a TDateTime holds (the SQL time stamp keeps
// the milliseconds apart). Each answers false on text it cannot read; Pos is 1-based and advanced.
bool ScanDateText(const AnsiString& S, int& Pos, Word& Year, Word& Month, Word& Day,
                  const TFormatSettings& Settings);
bool ScanTimeText(const AnsiString& S, int& Pos, Word& Hour, Word& Min, Word& Sec, Word& MSec,
                  const TFormatSettings& Settings);
