// TSQLTimeStamp: a date and time kept as separate fields, as databases hand them over.
//
// Layout (16 bytes, little-endian, no padding):
//
//   offset  size  field      range when valid
//   0       2     Year       signed; 1..9999
//   2       2     Month      1..12
//   4       2     Day        1..days of that month
//   6       2     Hour       0..23
//   8       2     Minute     0..59
//   10      2     Second     0..59
//   12      4     Fractions  milliseconds, 0..999
//
// All zero is the blank (null) time stamp. A date part of all zero with a time, or a time of all zero
// with a date, is valid.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Types.h"

struct TSQLTimeStamp {
    SmallInt Year = 0;
    Word Month = 0;
    Word Day = 0;
    Word Hour = 0;
    Word Minute = 0;
    Word Second = 0;
    LongWord Fractions = 0;
    bool operator==(const TSQLTimeStamp&) const = default;
};
static_assert(sizeof(TSQLTimeStamp) == 16, "TSQLTimeStamp is a 16-byte record");

extern const TSQLTimeStamp NullSQLTimeStamp;

// "Invalid SQL date/time values" (EConvertError).
extern const char* const SInvalidSQLTimeStamp;
// "Could not parse SQL TimeStamp string" (EConvertError).
extern const char* const SCouldNotParseTimeStamp;

bool IsSQLTimeStampBlank(const TSQLTimeStamp& TimeStamp);
// Raises EConvertError with SInvalidSQLTimeStamp when a field is out of range (see the table above).
void CheckSqlTimeStamp(const TSQLTimeStamp& TimeStamp);
bool IsValidSQLTimeStamp(const TSQLTimeStamp& TimeStamp);

// A blank time stamp converts to 0; an invalid one raises EConvertError. A time stamp with a blank date
// is a time of day (day 0).
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& TimeStamp);
// Raises EConvertError for a date-time outside years 1..9999.
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime DateTime);

// Formats as FormatDateTime does ("" gives the date and, when not midnight, the long time).
AnsiString SQLTimeStampToStr(const AnsiString& Format, const TSQLTimeStamp& TimeStamp);
AnsiString SQLTimeStampToStr(const AnsiString& Format, const TSQLTimeStamp& TimeStamp,
                             const TFormatSettings& Settings);
// Reads a date, a time or both as StrToDateTime does, keeping the milliseconds ("1/2/2003 4:05:06.789");
// raises EConvertError with SCouldNotParseTimeStamp.
TSQLTimeStamp StrToSQLTimeStamp(const AnsiString& S);
TSQLTimeStamp StrToSQLTimeStamp(const AnsiString& S, const TFormatSettings& Settings);
bool TryStrToSQLTimeStamp(const AnsiString& S, TSQLTimeStamp& TimeStamp);
bool TryStrToSQLTimeStamp(const AnsiString& S, TSQLTimeStamp& TimeStamp, const TFormatSettings& Settings);

// -1, 0 or 1, field by field in layout order.
int CompareSQLTimeStamps(const TSQLTimeStamp& A, const TSQLTimeStamp& B);
