/*
 * Checks, converts, parses, formats and compares timestamps held as separate year-to-fraction
 * fields. A date of all zeros means that there is no date, so a time alone is a valid value, and
 * this rule runs through validation and conversion. Formatting goes through TDateTime and so
 * applies the same check as the conversion. Parsing fills a local value and hands it over only on
 * success; the throwing forms wrap the Try forms. The overloads without settings use the global
 * FormatSettings.
 */
#include "platform/rtl/SqlTimeStamp.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

const TSQLTimeStamp NullSQLTimeStamp{};

const char* const SInvalidSQLTimeStamp = "Invalid SQL date/time values";
const char* const SCouldNotParseTimeStamp = "Could not parse SQL TimeStamp string";

namespace {

bool DateBlank(const TSQLTimeStamp& T) {
    return T.Year == 0 && T.Month == 0 && T.Day == 0;
}
bool TimeBlank(const TSQLTimeStamp& T) {
    return T.Hour == 0 && T.Minute == 0 && T.Second == 0 && T.Fractions == 0;
}

} // namespace

bool IsSQLTimeStampBlank(const TSQLTimeStamp& TimeStamp) {
    return DateBlank(TimeStamp) && TimeBlank(TimeStamp);
}

bool IsValidSQLTimeStamp(const TSQLTimeStamp& T) {
    // Only a date with all three fields zero skips the date check; year 0 with month 5 is
    // rejected. The month is tested before DaysInAMonth is called, so that call gets only months 1
    // to 12. February 29 of 2023 fails because that month has 28 days.
    if (!DateBlank(T)) {
        if (T.Year < 1 || T.Year > 9999 || T.Month < 1 || T.Month > 12 || T.Day < 1 ||
            T.Day > DaysInAMonth(static_cast<Word>(T.Year), T.Month))
            return false;
    }
    return T.Hour <= 23 && T.Minute <= 59 && T.Second <= 59 && T.Fractions <= 999;
}

void CheckSqlTimeStamp(const TSQLTimeStamp& TimeStamp) {
    if (!IsValidSQLTimeStamp(TimeStamp)) throw EConvertError(SInvalidSQLTimeStamp);
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& T) {
    if (IsSQLTimeStampBlank(T)) return 0;
    CheckSqlTimeStamp(T);
    // Fractions holds milliseconds, and the check above has limited it to 999, so the narrowing
    // cast loses nothing.
    const TDateTime Time = EncodeTime(T.Hour, T.Minute, T.Second, static_cast<Word>(T.Fractions));
    if (DateBlank(T)) return Time;
    const TDateTime Date = EncodeDate(static_cast<Word>(T.Year), T.Month, T.Day);
    // In a TDateTime the fraction counts away from zero, also for days before day 0. For Date -2
    // and 06:00 (0.25) the result must be -2.25; adding would give -1.75, which lies on another
    // day.
    return Date >= 0 ? Date + Time : Date - Time;
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime DateTime) {
    Word Y, M, D, Dow, H, N, S, Ms;
    if (!DecodeDateFully(DateTime, Y, M, D, Dow)) throw EConvertError(SInvalidSQLTimeStamp);
    DecodeTime(DateTime, H, N, S, Ms);
    TSQLTimeStamp Result;
    Result.Year = static_cast<SmallInt>(Y);
    Result.Month = M;
    Result.Day = D;
    Result.Hour = H;
    Result.Minute = N;
    Result.Second = S;
    Result.Fractions = Ms;
    return Result;
}

// An invalid timestamp raises EConvertError from the conversion before any formatting. A blank one
// is formatted as the value 0.
AnsiString SQLTimeStampToStr(const AnsiString& Format, const TSQLTimeStamp& TimeStamp,
                             const TFormatSettings& Settings) {
    return FormatDateTime(Format, SQLTimeStampToDateTime(TimeStamp), Settings);
}

AnsiString SQLTimeStampToStr(const AnsiString& Format, const TSQLTimeStamp& TimeStamp) {
    return SQLTimeStampToStr(Format, TimeStamp, FormatSettings);
}

// Accepts a date, a date followed by a time, or a time alone. TimeStamp is left untouched when the
// text is refused.
bool TryStrToSQLTimeStamp(const AnsiString& S, TSQLTimeStamp& TimeStamp, const TFormatSettings& Settings) {
    TSQLTimeStamp Result;
    int Pos = 1;
    Word Y, M, D;
    // Positions count from 1, so End is one past the last character: 4 for a text of three.
    const int End = static_cast<int>(S.size()) + 1;
    // A time from Pos that ends the text.
    auto ReadTime = [&] {
        Word H, N, Sc, Ms;
        // Pos must have reached End, so text left over after the time makes the whole parse fail.
        if (!ScanTimeText(S, Pos, H, N, Sc, Ms, Settings) || Pos < End) return false;
        Result.Hour = H;
        Result.Minute = N;
        Result.Second = Sc;
        Result.Fractions = Ms;
        return true;
    };
    if (ScanDateText(S, Pos, Y, M, D, Settings)) {
        Result.Year = static_cast<SmallInt>(Y);
        Result.Month = M;
        Result.Day = D;
        if (Pos < End && !ReadTime()) return false;
    } else {
        // A time alone.
        Pos = 1;
        if (!ReadTime()) return false;
    }
    TimeStamp = Result;
    return true;
}

bool TryStrToSQLTimeStamp(const AnsiString& S, TSQLTimeStamp& TimeStamp) {
    return TryStrToSQLTimeStamp(S, TimeStamp, FormatSettings);
}

TSQLTimeStamp StrToSQLTimeStamp(const AnsiString& S, const TFormatSettings& Settings) {
    TSQLTimeStamp Result;
    if (!TryStrToSQLTimeStamp(S, Result, Settings)) throw EConvertError(SCouldNotParseTimeStamp);
    return Result;
}

TSQLTimeStamp StrToSQLTimeStamp(const AnsiString& S) {
    return StrToSQLTimeStamp(S, FormatSettings);
}

// Compares from the year down to the fractions, and the first field that differs decides. No
// validation or conversion takes place, so it never raises, and a time without a date sorts before
// the same time in year 1 or later.
int CompareSQLTimeStamps(const TSQLTimeStamp& A, const TSQLTimeStamp& B) {
    auto Cmp = [](auto X, auto Y) { return X < Y ? -1 : (X > Y ? 1 : 0); };
    if (int C = Cmp(A.Year, B.Year)) return C;
    if (int C = Cmp(A.Month, B.Month)) return C;
    if (int C = Cmp(A.Day, B.Day)) return C;
    if (int C = Cmp(A.Hour, B.Hour)) return C;
    if (int C = Cmp(A.Minute, B.Minute)) return C;
    if (int C = Cmp(A.Second, B.Second)) return C;
    return Cmp(A.Fractions, B.Fractions);
}
