/*
 * Converts between floating-point date-times, calendar fields, millisecond time stamps and text.
 * The whole part of a date-time counts days and the size of its fraction is the time of day, also
 * for negative values, so parts are joined by CombineDateTime and taken apart by SplitDateTime,
 * which rounds to the millisecond. Formatting walks a pattern and decodes fields on demand.
 * Parsing moves one 1-based position through the text, checks the fields by encoding them and
 * writes results only on success. The current time comes from the system clock or from a hook
 * guarded by a mutex.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <cmath>
#include <ctime>
#include <mutex>

// Row 0 is for common years and row 1 for leap years; the column is the month minus one.
const TDayTable MonthDays[2] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// The two encode messages have no placeholder. Those with '%s' take the refused text, and the time
// stamp message takes Date and then Time.
const char* const SDateEncodeError = "Invalid argument to date encode";
const char* const STimeEncodeError = "Invalid argument to time encode";
const char* const SInvalidDate = "'%s' is not a valid date";
const char* const SInvalidTime = "'%s' is not a valid time";
const char* const SInvalidDateTime = "'%s' is not a valid date and time";
const char* const SInvalidTimeStamp = "'%d.%d' is not a valid timestamp";

namespace {

// Day counts of whole cycles of the calendar.
constexpr Integer D1 = 365;
// Each cycle is built from the shorter one: 4 years are 1461 days, 100 years lose one leap day
// (36524) and 400 years get it back (146097).
constexpr Integer D4 = D1 * 4 + 1;
constexpr Integer D100 = D4 * 25 - 1;
constexpr Integer D400 = D100 * 4 + 1;

// The time stamp day of 9999-12-31.
constexpr Integer MaxTimeStampDate = MaxDateTimeDays + DateDelta;

// Splits a date-time into a time stamp; false for NaN and values whose day count does not fit. The time of
// day is rounded to the millisecond (half to even, as the floating-point unit rounds by default); a time
// that rounds up to 24:00 is midnight of the next calendar day, on either side of the epoch.
bool SplitDateTime(TDateTime DateTime, TTimeStamp& Result) {
    // Written as a negated comparison so that NaN fails too, and so that no value too large for
    // the casts below gets past this point.
    if (!(std::fabs(DateTime) < 2.0e9)) return false;
    // Truncating toward zero leaves the sign with the day: -1.25 is day -1 with a fraction of
    // 0.25, which means 06:00 on day -1, not 18:00 on day -2.
    const double Day = std::trunc(DateTime);
    Int64 Days = static_cast<Int64>(Day);
    Int64 TimeOfDay = static_cast<Int64>(std::nearbyint(std::fabs(DateTime - Day) * MSecsPerDay));
    // 1.9999999999 rounds to 86400000 ms and becomes day 2 at 0 ms; -1.9999999999 moves from day
    // -1 to day 0 in the same way.
    if (TimeOfDay >= MSecsPerDay) {
        TimeOfDay -= MSecsPerDay;
        ++Days;
    }
    Result.Date = static_cast<Integer>(DateDelta + Days);
    Result.Time = static_cast<Integer>(TimeOfDay);
    return true;
}

// Year, month and day of a time stamp day (1 = 0001-01-01); false outside years 1..9999.
bool DecodeDays(Integer Days, Word& Year, Word& Month, Word& Day) {
    if (Days <= 0 || Days > MaxTimeStampDate) {
        Year = Month = Day = 0;
        return false;
    }
    // Counting from 0 makes each division give the number of whole cycles passed. Day 146097
    // starts as T 146096, which divides into 4 centuries with rest 0; the correction makes that 3
    // centuries and 36524 days. Then come 24 four-year cycles with rest 1460, and the second
    // correction gives 3 years and 365 days: 31 December of year 400.
    Integer T = Days - 1;
    Integer Y = 1;
    Y += (T / D400) * 400;
    T %= D400;
    Integer I = T / D100;
    T %= D100;
    if (I == 4) { // the last day of a 400-year cycle
        I = 3;
        T += D100;
    }
    Y += I * 100;
    Y += (T / D4) * 4;
    T %= D4;
    I = T / D1;
    T %= D1;
    if (I == 4) { // the last day of a 4-year cycle
        I = 3;
        T += D1;
    }
    Y += I;
    const TDayTable& Table = MonthDays[IsLeapYear(static_cast<Word>(Y)) ? 1 : 0];
    Integer M = 0;
    // T is now the day within the year, counted from 0. It reaches 365 only through the four-year
    // correction above, which happens only in a leap year, so the loop ends before M can leave the
    // table.
    while (T >= Table[M]) {
        T -= Table[M];
        ++M;
    }
    Year = static_cast<Word>(Y);
    Month = static_cast<Word>(M + 1);
    Day = static_cast<Word>(T + 1);
    return true;
}

// Guards NowHookFunc, which SetNowHook writes and Now reads, possibly from different threads.
std::mutex NowHookLock;
TNowHook NowHookFunc;

// Takes the local fields and the milliseconds from a single clock reading, so that they belong to
// the same instant. D and T start at 0 because the encoders leave their output untouched when they
// refuse the fields.
TDateTime SystemNow() {
    timespec Ts{};
    clock_gettime(CLOCK_REALTIME, &Ts);
    std::tm Local{};
    const time_t Secs = Ts.tv_sec;
    localtime_r(&Secs, &Local);
    TDateTime D = 0, T = 0;
    TryEncodeDate(static_cast<Word>(Local.tm_year + 1900), static_cast<Word>(Local.tm_mon + 1),
                  static_cast<Word>(Local.tm_mday), D);
    // A leap second (tm_sec 60) is read as the last second of the minute.
    TryEncodeTime(static_cast<Word>(Local.tm_hour), static_cast<Word>(Local.tm_min),
                  static_cast<Word>(Local.tm_sec > 59 ? 59 : Local.tm_sec),
                  static_cast<Word>(Ts.tv_nsec / 1000000), T);
    return D + T;
}

// Adds a time of day to a date as the sign convention wants it.
TDateTime CombineDateTime(TDateTime Date, TDateTime Time) {
    // Day -2 at 06:00 must become -2.25, which SplitDateTime reads back as the same day and time.
    // Adding would give -1.75, that is day -1 at 18:00. Date is expected to be a whole number of
    // days.
    return Date >= 0 ? Date + Time : Date - Time;
}

} // namespace

// The Gregorian rule is applied to all years alike: 1900 is a common year, 2000 a leap year.
bool IsLeapYear(Word Year) {
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

// A month outside 1..12 gives 0 instead of an index outside the table. The year is not checked.
Word DaysInAMonth(Word Year, Word Month) {
    if (Month < 1 || Month > 12) return 0;
    return MonthDays[IsLeapYear(Year) ? 1 : 0][Month - 1];
}

// Date is written only on success, so a caller may preset it or pass a throwaway variable just to
// validate the fields.
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return false;
    const TDayTable& Table = MonthDays[IsLeapYear(Year) ? 1 : 0];
    if (Day < 1 || Day > Table[Month - 1]) return false;
    Integer Days = Day;
    for (int M = 0; M < Month - 1; ++M)
        Days += Table[M];
    const Integer I = Year - 1;
    Date = static_cast<TDateTime>(I * 365 + I / 4 - I / 100 + I / 400 + Days - DateDelta);
    return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
    TDateTime Result;
    if (!TryEncodeDate(Year, Month, Day, Result)) throw EConvertError(SDateEncodeError);
    return Result;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
    if (Hour >= HoursPerDay || Min >= 60 || Sec >= 60 || MSec >= 1000) return false;
    // The largest sum is 86399999 ms, one short of a full day, so the result stays below 1. 06:00
    // is 21600000 ms and gives 0.25.
    Time = static_cast<TDateTime>(Hour * 3600000 + Min * 60000 + Sec * 1000 + MSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
    TDateTime Result;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, Result)) throw EConvertError(STimeEncodeError);
    return Result;
}

bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec,
                       TDateTime& Value) {
    // Both halves are encoded into locals first, so Value stays unchanged when either one is
    // refused.
    TDateTime D, T;
    if (!TryEncodeDate(Year, Month, Day, D) || !TryEncodeTime(Hour, Min, Sec, MSec, T)) return false;
    Value = CombineDateTime(D, T);
    return true;
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec) {
    // The date is encoded first, so when both halves are invalid the exception is the one about
    // the date.
    const TDateTime D = EncodeDate(Year, Month, Day);
    return CombineDateTime(D, EncodeTime(Hour, Min, Sec, MSec));
}

// All four outputs become 0 on failure. DecodeDate ignores the result, so its callers recognise an
// undecodable date by those zeros, which no valid date has.
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW) {
    TTimeStamp Ts;
    if (!SplitDateTime(Date, Ts) || !DecodeDays(Ts.Date, Year, Month, Day)) {
        Year = Month = Day = DOW = 0;
        return false;
    }
    // DecodeDays has accepted the day, so it is positive and the remainder needs no correction.
    // Day 1, a Monday, gives 2 and day 7, a Sunday, gives 1.
    DOW = static_cast<Word>(Ts.Date % 7 + 1);
    return true;
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
    Word Dow;
    DecodeDateFully(Date, Year, Month, Day, Dow);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
    TTimeStamp Ts;
    // A value that cannot be split reads as midnight; the fields alone do not tell it from a real
    // midnight.
    if (!SplitDateTime(Time, Ts)) {
        Hour = Min = Sec = MSec = 0;
        return;
    }
    Integer T = Ts.Time;
    Hour = static_cast<Word>(T / 3600000);
    T %= 3600000;
    Min = static_cast<Word>(T / 60000);
    T %= 60000;
    Sec = static_cast<Word>(T / 1000);
    MSec = static_cast<Word>(T % 1000);
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min, Word& Sec,
                    Word& MSec) {
    // Both calls split the same full value. A time that rounds up to 24:00 therefore advances the
    // date in one call and gives 00:00 in the other, and the two results stay consistent.
    DecodeDate(Value, Year, Month, Day);
    DecodeTime(Value, Hour, Min, Sec, MSec);
}

// Encoding is the test, so the accepted range is that of TryEncodeDate, years 1..9999.
bool IsValidDate(Word Year, Word Month, Word Day) {
    TDateTime Unused;
    return TryEncodeDate(Year, Month, Day, Unused);
}

bool IsValidTime(Word Hour, Word Min, Word Sec, Word MSec) {
    TDateTime Unused;
    return TryEncodeTime(Hour, Min, Sec, MSec, Unused);
}

// The day is taken after rounding to the millisecond, so a value less than half a millisecond
// before midnight already counts as the next day. Only values that cannot be split are plainly
// truncated.
TDateTime DateOf(TDateTime Value) {
    TTimeStamp Ts;
    if (!SplitDateTime(Value, Ts)) return std::trunc(Value);
    return static_cast<TDateTime>(Ts.Date - DateDelta);
}

// The result is not negative, even for a date-time below zero, and is rounded to whole
// milliseconds.
TDateTime TimeOf(TDateTime Value) {
    TTimeStamp Ts;
    if (!SplitDateTime(Value, Ts)) return 0;
    return static_cast<TDateTime>(Ts.Time) / MSecsPerDay;
}

Int64 DateTimeToUnix(TDateTime Value) {
    const TTimeStamp Ts = DateTimeToTimeStamp(Value);
    // Milliseconds since the start of 1970, with the fields taken as they stand and no time zone
    // applied. Half a second before 1970 gives -500, and (500 + 999) / 1000 makes that second -1.
    const Int64 MSecs = (static_cast<Int64>(Ts.Date) - DateDelta - UnixDateDelta) * MSecsPerDay + Ts.Time;
    // Rounded down, also before 1970.
    return MSecs >= 0 ? MSecs / 1000 : -((-MSecs + 999) / 1000);
}

TDateTime UnixToDateTime(Int64 Value) {
    Int64 Days = Value / SecsPerDay;
    Int64 Secs = Value % SecsPerDay;
    // Division truncates toward zero, so a negative rest borrows one day: -1 gives day 0 and rest
    // -1, which becomes day -1 at second 86399, 23:59:59 on 31 December 1969.
    if (Secs < 0) {
        Secs += SecsPerDay;
        --Days;
    }
    Days += UnixDateDelta + DateDelta;
    // Checked while still 64 bits wide, because the cast to Integer below could turn a far-off day
    // into one that looks valid.
    if (Days <= 0 || Days > MaxTimeStampDate) throw EConvertError(SDateEncodeError);
    TTimeStamp Ts;
    Ts.Date = static_cast<Integer>(Days);
    Ts.Time = static_cast<Integer>(Secs * 1000);
    return TimeStampToDateTime(Ts);
}

Word DayOfWeek(TDateTime Date) {
    TTimeStamp Ts;
    if (!SplitDateTime(Date, Ts)) return 0;
    // Time stamp day 1 (0001-01-01) was a Monday.
    Integer R = Ts.Date % 7;
    // Days before 0001-01-01 are 0 or less, and their remainder can be negative. Day -1 gives -1,
    // then 6, and so 7 for Saturday.
    if (R < 0) R += 7;
    return static_cast<Word>(R + 1);
}

// An empty hook gives the time back to the system clock.
void SetNowHook(TNowHook Hook) {
    std::lock_guard<std::mutex> Guard(NowHookLock);
    NowHookFunc = std::move(Hook);
}

TDateTime Now() {
    TNowHook Hook;
    {
        // The hook is copied under the lock but called after its release, so it may itself call
        // SetNowHook without a deadlock and a slow hook holds up no other thread. A hook that has
        // just been replaced can therefore still finish a call.
        std::lock_guard<std::mutex> Guard(NowHookLock);
        Hook = NowHookFunc;
    }
    return Hook ? Hook() : SystemNow();
}

// Plain truncation without rounding to the millisecond, unlike DateOf.
TDateTime Date() {
    TDateTime Result = Now();
    return std::trunc(Result);
}

TDateTime Time() {
    const TDateTime N = Now();
    // The fraction of a date-time below zero is negative, so its size is the time of day.
    return std::fabs(N - std::trunc(N));
}

Word CurrentYear() {
    Word Y, M, D;
    DecodeDate(Now(), Y, M, D);
    return Y;
}

// Works on the fields in place. 31 January 2023 plus one month is Total 2023 * 12 + 0 + 1 = 24277,
// giving year 2023 with rest 1, so month 2, and the day drops to 28. A shortened day is not
// restored: one month back from there is 28 January.
void IncAMonth(Word& Year, Word& Month, Word& Day, Integer NumberOfMonths) {
    // Counted in months from year 0 so that both directions are one division.
    Int64 Total = static_cast<Int64>(Year) * 12 + (Month - 1) + NumberOfMonths;
    // Out of 1..9999 the date cannot be encoded; keep the year in that range plus one so it fails there.
    if (Total < 0) Total = 0;
    if (Total > 10000 * 12) Total = 10000 * 12;
    Year = static_cast<Word>(Total / 12);
    Month = static_cast<Word>(Total % 12 + 1);
    const Word Last = DaysInAMonth(Year, Month);
    if (Day > Last) Day = Last;
}

// The time of day is put back separately, so its sign comes out right when the step crosses day
// zero. An undecodable date arrives as zeros, and since day 0 survives the month step, EncodeDate
// throws for it.
TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths) {
    Word Y, M, D;
    DecodeDate(DateTime, Y, M, D);
    IncAMonth(Y, M, D, NumberOfMonths);
    TDateTime Result = EncodeDate(Y, M, D);
    ReplaceTime(Result, DateTime);
    return Result;
}

// Only the fraction of NewTime counts, and its sign is dropped: -3.25 supplies 06:00, which on day
// -2 gives -2.25.
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime) {
    const TDateTime Day = std::trunc(DateTime);
    const TDateTime TimeOfDay = std::fabs(NewTime - std::trunc(NewTime));
    DateTime = CombineDateTime(Day, TimeOfDay);
}

void ReplaceDate(TDateTime& DateTime, TDateTime NewDate) {
    // The time has to be read before DateTime is overwritten. Moving -1.25 to day 5 gives 5.25, as
    // the sign follows the new day.
    const TDateTime TimeOfDay = std::fabs(DateTime - std::trunc(DateTime));
    DateTime = CombineDateTime(std::trunc(NewDate), TimeOfDay);
}

// A value before 0001-01-01 still gives a stamp here, with Date at 0 or below; the functions that
// take a stamp then refuse it.
TTimeStamp DateTimeToTimeStamp(TDateTime DateTime) {
    TTimeStamp Result;
    if (!SplitDateTime(DateTime, Result)) throw EConvertError("Invalid date-time value");
    return Result;
}

namespace {
// Date has only a lower bound here, so a stamp beyond year 9999 passes and is first refused when
// its date is decoded.
void ValidateTimeStamp(const TTimeStamp& TimeStamp) {
    if (TimeStamp.Time < 0 || TimeStamp.Time >= MSecsPerDay || TimeStamp.Date <= 0)
        throw EConvertError(SInvalidTimeStamp, {TimeStamp.Date, TimeStamp.Time});
}
} // namespace

TDateTime TimeStampToDateTime(const TTimeStamp& TimeStamp) {
    ValidateTimeStamp(TimeStamp);
    const TDateTime Days = static_cast<TDateTime>(TimeStamp.Date - DateDelta);
    return CombineDateTime(Days, static_cast<TDateTime>(TimeStamp.Time) / MSecsPerDay);
}

Int64 TimeStampToMSecs(const TTimeStamp& TimeStamp) {
    ValidateTimeStamp(TimeStamp);
    // Widened before multiplying, because 25 days of milliseconds already exceed 32 bits.
    return static_cast<Int64>(TimeStamp.Date) * MSecsPerDay + TimeStamp.Time;
}

TTimeStamp MSecsToTimeStamp(double MSecs) {
    TTimeStamp Result;
    // Values no time stamp can hold (NaN, beyond the day range) give Date 0, which the converters reject.
    if (!(std::fabs(MSecs) < 1.8e17)) return Result;
    // Below the limit above, the day count is at most about 2083333333, which fits an Integer. A
    // negative input gives parts of 0 or less, which ValidateTimeStamp refuses.
    const Int64 Whole = static_cast<Int64>(std::nearbyint(MSecs));
    Result.Date = static_cast<Integer>(Whole / MSecsPerDay);
    Result.Time = static_cast<Integer>(Whole % MSecsPerDay);
    return Result;
}

// ---- Formatting ------------------------------------------------------------------------------------------

namespace {

// Changes only a..z, whatever the locale, so accented letters in localized names have to match
// exactly when ScanString compares them.
char UpperAscii(char C) {
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}

// Case-insensitive comparison of Pattern with the text at Format[Pos...].
bool MatchAt(const AnsiString& Format, size_t Pos, const char* Pattern) {
    for (size_t I = 0; Pattern[I]; ++I) {
        if (Pos + I >= Format.size()) return false;
        if (UpperAscii(Format[Pos + I]) != UpperAscii(Pattern[I])) return false;
    }
    return true;
}

// Expands formats for one value into FOut. Formats named inside a format go through the same
// Append and so add to the same output, and the decoded fields are kept, so several tokens share
// one decoding. The settings are held by reference and must outlive the object.
class TDateTimeFormatter {
public:
    TDateTimeFormatter(TDateTime Value, const TFormatSettings& Settings)
        : FValue(Value), FSettings(Settings) {}

    void Append(const AnsiString& Format);
    AnsiString& Result() { return FOut; }

private:
    // Digits is a minimum: 5 with two digits gives "05", while 12 with one digit stays "12".
    void AppendNumber(int Number, int Digits) {
        AnsiString S = std::to_string(Number);
        if (static_cast<int>(S.size()) < Digits) S.insert(0, Digits - S.size(), '0');
        FOut += S;
    }
    void GetDate() {
        if (FDateDecoded) return;
        DecodeDate(FValue, FYear, FMonth, FDay);
        FDateDecoded = true;
    }
    void GetTime() {
        if (FTimeDecoded) return;
        DecodeTime(FValue, FHour, FMin, FSec, FMSec);
        FTimeDecoded = true;
    }
    // Day of week index 0..6 (Sunday first) for the name tables; a date out of range gives Sunday.
    int DayIndex() const {
        const Word Dow = DayOfWeek(FValue);
        return Dow >= 1 ? Dow - 1 : 0;
    }
    // 1..12 into the month name tables; 0 (undecodable date) gives an empty name.
    AnsiString MonthName(bool Long) const {
        if (FMonth < 1 || FMonth > 12) return AnsiString();
        return Long ? FSettings.LongMonthNames[FMonth - 1] : FSettings.ShortMonthNames[FMonth - 1];
    }

    TDateTime FValue;
    const TFormatSettings& FSettings;
    AnsiString FOut;
    int FAppendLevel = 0;
    // The field groups below hold zeros until GetDate or GetTime has run, so each token calls the
    // matching one before it reads them. MonthName relies on its caller having done so.
    bool FDateDecoded = false;
    bool FTimeDecoded = false;
    Word FYear = 0, FMonth = 0, FDay = 0;
    Word FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
};

// The depth limit keeps a settings format that names itself from recursing without end: "c"
// expands ShortDateFormat at the second level, and a "ddddd" found in there adds nothing. The last
// letter and the 12-hour flag are local, so a nested format neither inherits nor changes them.
void TDateTimeFormatter::Append(const AnsiString& Format) {
    // One level of nesting: a format named inside a format is expanded, but not further.
    if (FAppendLevel >= 2) return;
    ++FAppendLevel;
    char LastToken = ' ';
    bool Use12HourClock = false;
    size_t P = 0;
    const size_t Len = Format.size();
    while (P < Len) {
        const char Starter = Format[P++];
        char Token = UpperAscii(Starter);
        const bool IsLetter = Token >= 'A' && Token <= 'Z';
        if (IsLetter) {
            // "m" right after an hour is the minute.
            if (Token == 'M' && LastToken == 'H') Token = 'N';
            // Only letters are remembered, so in "hh:mm" the colon does not hide the hour and "mm"
            // is read as minutes. N is then the last token, and a later "mm" is the month again.
            LastToken = Token;
        }
        // The run of the same letter (as written) starting at Starter.
        auto GetCount = [&]() {
            int Count = 1;
            while (P < Len && Format[P] == Starter) {
                ++P;
                ++Count;
            }
            return Count;
        };
        switch (Token) {
        case 'Y': {
            const int Count = GetCount();
            GetDate();
            // 2007 gives "07" for "y" and "yy", and "2007" for longer runs.
            if (Count <= 2)
                AppendNumber(FYear % 100, 2);
            else
                AppendNumber(FYear, 4);
            break;
        }
        case 'G': {
            GetCount();
            GetDate();
            FOut += "A.D.";
            break;
        }
        case 'E': {
            const int Count = GetCount();
            GetDate();
            // Unlike "y", a single "e" is not padded: 2007 gives "7".
            if (Count == 1)
                AppendNumber(FYear % 100, 1);
            else if (Count == 2)
                AppendNumber(FYear % 100, 2);
            else
                AppendNumber(FYear, 4);
            break;
        }
        case 'M': {
            const int Count = GetCount();
            GetDate();
            // March gives "3", "03", the short name for three letters and the long name from four
            // letters on.
            if (Count <= 2)
                AppendNumber(FMonth, Count);
            else
                FOut += MonthName(Count > 3);
            break;
        }
        case 'D': {
            const int Count = GetCount();
            // One or two letters give the day of the month, three or four the weekday name, and
            // five or more expand a whole date format from the settings.
            switch (Count) {
            case 1:
            case 2:
                GetDate();
                AppendNumber(FDay, Count);
                break;
            case 3:
                FOut += FSettings.ShortDayNames[DayIndex()];
                break;
            case 4:
                FOut += FSettings.LongDayNames[DayIndex()];
                break;
            case 5:
                Append(FSettings.ShortDateFormat);
                break;
            default:
                Append(FSettings.LongDateFormat);
                break;
            }
            break;
        }
        case 'H': {
            int Count = GetCount();
            GetTime();
            // Look ahead for an am/pm token before the next hour (quoted text does not count).
            bool BetweenQuotes = false;
            // The designator usually follows the hour but decides how the hour is written, so it
            // has to be found in advance. The first unquoted "a" ends the search, whether it
            // starts a designator or not, and so does the next "h".
            for (size_t Q = P; Q < Len; ++Q) {
                const char C = Format[Q];
                if ((C == 'A' || C == 'a') && !BetweenQuotes) {
                    if (MatchAt(Format, Q, "AM/PM") || MatchAt(Format, Q, "A/P") ||
                        MatchAt(Format, Q, "AMPM"))
                        Use12HourClock = true;
                    break;
                }
                if (C == 'H' || C == 'h') break;
                if (C == '\'' || C == '"') BetweenQuotes = !BetweenQuotes;
            }
            int H = FHour;
            if (Use12HourClock) {
                // Hour 0 is shown as 12, 12 stays and 13 becomes 1.
                if (H == 0)
                    H = 12;
                else if (H > 12)
                    H -= 12;
            }
            // AppendNumber would pad to the full run, so longer runs are cut to two digits;
            // minutes and seconds do the same.
            if (Count > 2) Count = 2;
            AppendNumber(H, Count);
            break;
        }
        case 'N': {
            int Count = GetCount();
            GetTime();
            if (Count > 2) Count = 2;
            AppendNumber(FMin, Count);
            break;
        }
        case 'S': {
            int Count = GetCount();
            GetTime();
            if (Count > 2) Count = 2;
            AppendNumber(FSec, Count);
            break;
        }
        case 'T': {
            const int Count = GetCount();
            Append(Count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat);
            break;
        }
        case 'Z': {
            int Count = GetCount();
            GetTime();
            // 5 ms gives "5" for one letter and "005" for three or more.
            if (Count > 3) Count = 3;
            AppendNumber(FMSec, Count);
            break;
        }
        case 'A': {
            GetTime();
            // P already stands behind the "a", so the patterns are matched from one position back.
            // "AAAA" is tried before "AAA", which would otherwise match its first three letters.
            const size_t Start = P - 1;
            if (MatchAt(Format, Start, "AM/PM")) {
                // The designator as written in the format ("am", "PM" ...).
                FOut += Format.substr(FHour >= 12 ? Start + 3 : Start, 2);
                P = Start + 5;
                // The flag stays set for the rest of this format, so an hour written after the
                // designator is on the 12-hour clock too.
                Use12HourClock = true;
            } else if (MatchAt(Format, Start, "A/P")) {
                FOut += Format.substr(FHour >= 12 ? Start + 2 : Start, 1);
                P = Start + 3;
                Use12HourClock = true;
            } else if (MatchAt(Format, Start, "AMPM")) {
                FOut += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
                P = Start + 4;
                Use12HourClock = true;
            } else if (MatchAt(Format, Start, "AAAA")) {
                FOut += FSettings.LongDayNames[DayIndex()];
                P = Start + 4;
            } else if (MatchAt(Format, Start, "AAA")) {
                FOut += FSettings.ShortDayNames[DayIndex()];
                P = Start + 3;
            } else {
                FOut += Starter;
            }
            break;
        }
        case 'C': {
            GetCount();
            Append(FSettings.ShortDateFormat);
            GetTime();
            // At midnight the date stands alone. Milliseconds do not count, so a time of
            // 00:00:00.500 is left out as well.
            if (FHour != 0 || FMin != 0 || FSec != 0) {
                FOut += ' ';
                Append(FSettings.LongTimeFormat);
            }
            break;
        }
        case '/':
            // A separator of '\0' means none, and nothing is written.
            if (FSettings.DateSeparator != '\0') FOut += FSettings.DateSeparator;
            break;
        case ':':
            if (FSettings.TimeSeparator != '\0') FOut += FSettings.TimeSeparator;
            break;
        case '\'':
        case '"': {
            // Literal up to the matching quote (or the end of the format).
            const size_t Close = Format.find(Starter, P);
            if (Close == AnsiString::npos) {
                FOut.append(Format, P, AnsiString::npos);
                P = Len;
            } else {
                FOut.append(Format, P, Close - P);
                P = Close + 1;
            }
            break;
        }
        default:
            FOut += Starter;
            break;
        }
    }
    --FAppendLevel;
}

} // namespace

// An empty format stands for "C", short date and long time. Result is assigned after the whole
// format has been read, so the same string may be passed as both.
void DateTimeToString(AnsiString& Result, const AnsiString& Format, TDateTime DateTime,
                      const TFormatSettings& Settings) {
    TDateTimeFormatter F(DateTime, Settings);
    F.Append(Format.empty() ? AnsiString("C") : Format);
    Result = std::move(F.Result());
}

void DateTimeToString(AnsiString& Result, const AnsiString& Format, TDateTime DateTime) {
    DateTimeToString(Result, Format, DateTime, FormatSettings);
}

AnsiString FormatDateTime(const AnsiString& Format, TDateTime DateTime, const TFormatSettings& Settings) {
    AnsiString Result;
    DateTimeToString(Result, Format, DateTime, Settings);
    return Result;
}

AnsiString FormatDateTime(const AnsiString& Format, TDateTime DateTime) {
    return FormatDateTime(Format, DateTime, FormatSettings);
}

// Five letters "d" expand to ShortDateFormat, which ScanDateText also uses to choose the field
// order when reading.
AnsiString DateToStr(TDateTime Date, const TFormatSettings& Settings) {
    return FormatDateTime("ddddd", Date, Settings);
}
AnsiString DateToStr(TDateTime Date) {
    return DateToStr(Date, FormatSettings);
}
// A run of two or more "t" selects LongTimeFormat; a single one would select the short form.
AnsiString TimeToStr(TDateTime Time, const TFormatSettings& Settings) {
    return FormatDateTime("tt", Time, Settings);
}
AnsiString TimeToStr(TDateTime Time) {
    return TimeToStr(Time, FormatSettings);
}
AnsiString DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings) {
    return FormatDateTime("c", DateTime, Settings);
}
AnsiString DateTimeToStr(TDateTime DateTime) {
    return DateTimeToStr(DateTime, FormatSettings);
}

// ---- Parsing ---------------------------------------------------------------------------------------------

namespace {

// Which number of a date means what when it is read. The separator does not come from the format
// but from DateSeparator.
enum class TDateOrder { MDY, DMY, YMD };

// The order of day, month and year: the first of them named in the format decides.
TDateOrder GetDateOrder(const AnsiString& Format) {
    for (char C : Format) {
        switch (UpperAscii(C)) {
        case 'E':
        case 'Y':
            return TDateOrder::YMD;
        case 'M':
            return TDateOrder::MDY;
        case 'D':
            return TDateOrder::DMY;
        default:
            break;
        }
    }
    // A format that names none of them, an empty one included, reads month first.
    return TDateOrder::MDY;
}

// Pos is 1-based throughout, as the callers see it.
bool AtEnd(const AnsiString& S, int Pos) {
    return Pos > static_cast<int>(S.size());
}

// Only the space character is skipped, not tabs. Pos ends one past the last character when nothing
// else is left.
void ScanBlanks(const AnsiString& S, int& Pos) {
    while (!AtEnd(S, Pos) && S[Pos - 1] == ' ')
        ++Pos;
}

// Up to four digits (a number stops growing at 1000 or above). A digit
// still following is a mistyped number, not the start of the next field:
// "1/1/99999" is no date at nine o'clock.
bool ScanNumber(const AnsiString& S, int& Pos, Word& Number, int& CharCount) {
    // Pos moves past the blanks even when no number follows. Number and CharCount are written only
    // on success.
    ScanBlanks(S, Pos);
    int I = Pos;
    int N = 0;
    while (!AtEnd(S, I) && S[I - 1] >= '0' && S[I - 1] <= '9' && N < 1000) {
        N = N * 10 + (S[I - 1] - '0');
        ++I;
    }
    if (I == Pos) return false;
    if (!AtEnd(S, I) && S[I - 1] >= '0' && S[I - 1] <= '9') return false;
    // Leading zeros count as characters, so ScanDateText keeps "0003" as year 3 but gives "03" a
    // century.
    CharCount = I - Pos;
    Pos = I;
    Number = static_cast<Word>(N);
    return true;
}

// A separator, blanks around it allowed. A blank separator is the run of blanks itself.
bool ScanChar(const AnsiString& S, int& Pos, char Ch) {
    // A failed match leaves Pos behind the blanks, so a caller that needs the old position has to
    // save it first.
    const int Start = Pos;
    ScanBlanks(S, Pos);
    if (Ch == ' ') return Pos > Start;
    if (!AtEnd(S, Pos) && S[Pos - 1] == Ch) {
        ++Pos;
        return true;
    }
    return false;
}

// A word, compared without case; blanks before it are skipped only when it matches.
bool ScanString(const AnsiString& S, int& Pos, const AnsiString& Symbol) {
    // An empty symbol would match anywhere, and with settings that have no AM text every time
    // would be read as a morning one.
    if (Symbol.empty()) return false;
    int P = Pos;
    ScanBlanks(S, P);
    // The length test comes first so that the comparison below cannot run past the end of S.
    if (static_cast<int>(S.size()) - (P - 1) < static_cast<int>(Symbol.size())) return false;
    for (size_t I = 0; I < Symbol.size(); ++I)
        if (UpperAscii(S[P - 1 + I]) != UpperAscii(Symbol[I])) return false;
    Pos = P + static_cast<int>(Symbol.size());
    return true;
}

} // namespace

// Reads two or three numbers in the order ShortDateFormat gives and ends behind any trailing
// blanks. The fields are written only on success, but Pos may have moved after a failure, so a
// caller that wants to try something else starts again from its own position.
bool ScanDateText(const AnsiString& S, int& Pos, Word& Year, Word& Month, Word& Day,
                  const TFormatSettings& Settings) {
    const AnsiString& Fmt = Settings.ShortDateFormat;
    const TDateOrder Order = GetDateOrder(Fmt);
    if (!Fmt.empty() && (Fmt[0] == 'g' || Fmt[0] == 'G')) {
        // An era name leads: skip to the first digit.
        while (!AtEnd(S, Pos) && !(S[Pos - 1] >= '0' && S[Pos - 1] <= '9'))
            ++Pos;
    }
    Word N1, N2, N3;
    int L1, L2, L3;
    if (!ScanNumber(S, Pos, N1, L1) || !ScanChar(S, Pos, Settings.DateSeparator) ||
        !ScanNumber(S, Pos, N2, L2))
        return false;
    Integer Y, M, D;
    // A second separator commits to a third number: with '/' as separator, "1/2" is a date in the
    // current year but "1/2/" is refused.
    if (ScanChar(S, Pos, Settings.DateSeparator)) {
        if (!ScanNumber(S, Pos, N3, L3)) return false;
        int YearLen;
        if (Order == TDateOrder::MDY) {
            Y = N3;
            YearLen = L3;
            M = N1;
            D = N2;
        } else if (Order == TDateOrder::DMY) {
            Y = N3;
            YearLen = L3;
            M = N2;
            D = N1;
        } else {
            Y = N1;
            YearLen = L1;
            M = N2;
            D = N3;
        }
        if (YearLen <= 2) {
            // With a window of 50 in 2024 the base is 1974: "80" becomes 1980, while "30" becomes
            // 1930, lies before the base and moves to 2030. A window of 0 keeps the century of the
            // current year.
            const Integer CenturyBase = CurrentYear() - Settings.TwoDigitYearCenturyWindow;
            Y += CenturyBase / 100 * 100;
            if (Settings.TwoDigitYearCenturyWindow > 0 && Y < CenturyBase) Y += 100;
        }
        // A trailing separator is allowed ("1/2/2003/").
        if (Settings.DateSeparator != ' ') {
            const int BeforeTrail = Pos;
            if (!ScanChar(S, Pos, Settings.DateSeparator)) Pos = BeforeTrail;
        }
    } else {
        // Day and month only: this year.
        Y = CurrentYear();
        // Without a year, a year-first format reads month and then day, just as a month-first one
        // does.
        if (Order == TDateOrder::DMY) {
            D = N1;
            M = N2;
        } else {
            M = N1;
            D = N2;
        }
    }
    ScanBlanks(S, Pos);
    // Encoding into Probe is the calendar check that refuses 30 February; the encoded value itself
    // is not used.
    TDateTime Probe;
    if (Y < 1 || Y > 9999 ||
        !TryEncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D), Probe))
        return false;
    Year = static_cast<Word>(Y);
    Month = static_cast<Word>(M);
    Day = static_cast<Word>(D);
    return true;
}

// The hour alone is enough: "9" is 09:00 and "9 PM" is 21:00. A designator may stand before or
// after the numbers, and the texts from the settings are tried along with plain "AM" and "PM". As
// with dates, the outputs change only on success, while Pos may move in any case.
bool ScanTimeText(const AnsiString& S, int& Pos, Word& Hour, Word& Min, Word& Sec, Word& MSec,
                  const TFormatSettings& Settings) {
    int BaseHour = -1;
    if (ScanString(S, Pos, Settings.TimeAMString) || ScanString(S, Pos, "AM"))
        BaseHour = 0;
    else if (ScanString(S, Pos, Settings.TimePMString) || ScanString(S, Pos, "PM"))
        BaseHour = 12;
    if (BaseHour >= 0) ScanBlanks(S, Pos);
    Word H = 0, N = 0, Sc = 0, Ms = 0;
    int Junk;
    if (!ScanNumber(S, Pos, H, Junk)) return false;
    if (ScanChar(S, Pos, Settings.TimeSeparator)) {
        if (!ScanNumber(S, Pos, N, Junk)) return false;
        if (ScanChar(S, Pos, Settings.TimeSeparator)) {
            if (!ScanNumber(S, Pos, Sc, Junk)) return false;
            const int BeforeFraction = Pos;
            if (ScanChar(S, Pos, Settings.DecimalSeparator)) {
                // The digits after the separator are a decimal fraction of the second: ".5" is 500 ms.
                // Digits beyond the millisecond are dropped.
                if (AtEnd(S, Pos) || S[Pos - 1] < '0' || S[Pos - 1] > '9') return false;
                int Digits = 0;
                int Value = 0;
                while (!AtEnd(S, Pos) && S[Pos - 1] >= '0' && S[Pos - 1] <= '9') {
                    if (Digits < 3) {
                        Value = Value * 10 + (S[Pos - 1] - '0');
                        ++Digits;
                    }
                    ++Pos;
                }
                // Short fractions are filled up to three digits: "5" gives 500 and "05" gives 50.
                // "1239" has already been cut to 123.
                while (Digits < 3) {
                    Value *= 10;
                    ++Digits;
                }
                Ms = static_cast<Word>(Value);
            } else {
                Pos = BeforeFraction;
            }
        }
    }
    // Looked for only when none came first. In "AM 9 PM" the "PM" stays unread, and ScanWhole then
    // refuses the text.
    if (BaseHour < 0) {
        if (ScanString(S, Pos, Settings.TimeAMString) || ScanString(S, Pos, "AM"))
            BaseHour = 0;
        else if (ScanString(S, Pos, Settings.TimePMString) || ScanString(S, Pos, "PM"))
            BaseHour = 12;
    }
    if (BaseHour >= 0) {
        // With a designator the hour must be 1..12. 12 counts as 0 before the base is added, so 12
        // AM is hour 0, 12 PM is 12 and 1 PM is 13.
        if (H == 0 || H > 12) return false;
        if (H == 12) H = 0;
        H = static_cast<Word>(H + BaseHour);
    }
    ScanBlanks(S, Pos);
    TDateTime Probe;
    // This refuses hour 24 and minute or second 60, which the number scan lets through.
    if (!TryEncodeTime(H, N, Sc, Ms, Probe)) return false;
    Hour = H;
    Min = N;
    Sec = Sc;
    MSec = Ms;
    return true;
}

namespace {

// Has the same signature as ScanTime so that ScanWhole can take either of them as its scanner.
bool ScanDate(const AnsiString& S, int& Pos, TDateTime& Value, const TFormatSettings& Settings) {
    Word Y, M, D;
    if (!ScanDateText(S, Pos, Y, M, D, Settings)) return false;
    return TryEncodeDate(Y, M, D, Value);
}

bool ScanTime(const AnsiString& S, int& Pos, TDateTime& Value, const TFormatSettings& Settings) {
    Word H, N, Sc, Ms;
    if (!ScanTimeText(S, Pos, H, N, Sc, Ms, Settings)) return false;
    return TryEncodeTime(H, N, Sc, Ms, Value);
}

using TScanner = bool (*)(const AnsiString&, int&, TDateTime&, const TFormatSettings&);

// The whole of S read by Scan; Value is left alone when it does not read.
bool ScanWhole(TScanner Scan, const AnsiString& S, TDateTime& Value, const TFormatSettings& Settings) {
    // Both scanners skip the blanks that follow their text, so trailing blanks pass the end test
    // and anything else makes the read fail.
    int Pos = 1;
    TDateTime Result;
    if (!Scan(S, Pos, Result, Settings) || !AtEnd(S, Pos)) return false;
    Value = Result;
    return true;
}

} // namespace

bool TryStrToDate(const AnsiString& S, TDateTime& Value, const TFormatSettings& Settings) {
    return ScanWhole(ScanDate, S, Value, Settings);
}
bool TryStrToDate(const AnsiString& S, TDateTime& Value) {
    return TryStrToDate(S, Value, FormatSettings);
}

TDateTime StrToDate(const AnsiString& S, const TFormatSettings& Settings) {
    TDateTime Result;
    // Result is set only when the read succeeds, so the test has to come before its use; the other
    // StrTo functions follow the same pattern.
    if (!TryStrToDate(S, Result, Settings)) throw EConvertError(SInvalidDate, {S});
    return Result;
}
TDateTime StrToDate(const AnsiString& S) {
    return StrToDate(S, FormatSettings);
}

TDateTime StrToDateDef(const AnsiString& S, TDateTime Default, const TFormatSettings& Settings) {
    TDateTime Result;
    return TryStrToDate(S, Result, Settings) ? Result : Default;
}
TDateTime StrToDateDef(const AnsiString& S, TDateTime Default) {
    return StrToDateDef(S, Default, FormatSettings);
}

bool TryStrToTime(const AnsiString& S, TDateTime& Value, const TFormatSettings& Settings) {
    return ScanWhole(ScanTime, S, Value, Settings);
}
bool TryStrToTime(const AnsiString& S, TDateTime& Value) {
    return TryStrToTime(S, Value, FormatSettings);
}

TDateTime StrToTime(const AnsiString& S, const TFormatSettings& Settings) {
    TDateTime Result;
    if (!TryStrToTime(S, Result, Settings)) throw EConvertError(SInvalidTime, {S});
    return Result;
}
TDateTime StrToTime(const AnsiString& S) {
    return StrToTime(S, FormatSettings);
}

TDateTime StrToTimeDef(const AnsiString& S, TDateTime Default, const TFormatSettings& Settings) {
    TDateTime Result;
    // Default is returned as given, without a check that it is a time of day.
    return TryStrToTime(S, Result, Settings) ? Result : Default;
}
TDateTime StrToTimeDef(const AnsiString& S, TDateTime Default) {
    return StrToTimeDef(S, Default, FormatSettings);
}

// Tries a date, alone or followed by a time, and otherwise reads the whole text as a time. The
// first attempt touches only locals, so the second starts again at the first character with Value
// unchanged. "10:30" fails as a date when the date separator is '/', and gives just the fraction
// for 10:30.
bool TryStrToDateTime(const AnsiString& S, TDateTime& Value, const TFormatSettings& Settings) {
    int Pos = 1;
    // T starts at 0 so that a date without a time means midnight.
    TDateTime D, T = 0;
    if (ScanDate(S, Pos, D, Settings)) {
        // Whatever follows the date must be a time, and nothing may follow that.
        if (AtEnd(S, Pos) || (ScanTime(S, Pos, T, Settings) && AtEnd(S, Pos))) {
            Value = CombineDateTime(D, T);
            return true;
        }
    }
    return TryStrToTime(S, Value, Settings);
}
bool TryStrToDateTime(const AnsiString& S, TDateTime& Value) {
    return TryStrToDateTime(S, Value, FormatSettings);
}

TDateTime StrToDateTime(const AnsiString& S, const TFormatSettings& Settings) {
    TDateTime Result;
    if (!TryStrToDateTime(S, Result, Settings)) throw EConvertError(SInvalidDateTime, {S});
    return Result;
}
TDateTime StrToDateTime(const AnsiString& S) {
    return StrToDateTime(S, FormatSettings);
}

// Unreadable text and fields out of range both give Default, and the caller cannot tell them
// apart; TryStrToDateTime reports the failure instead.
TDateTime StrToDateTimeDef(const AnsiString& S, TDateTime Default, const TFormatSettings& Settings) {
    TDateTime Result;
    return TryStrToDateTime(S, Result, Settings) ? Result : Default;
}
TDateTime StrToDateTimeDef(const AnsiString& S, TDateTime Default) {
    return StrToDateTimeDef(S, Default, FormatSettings);
}
