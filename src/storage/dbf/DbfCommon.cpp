/*
 * Holds the engine's message texts and the small conversions it shares: date-times to and from
 * millisecond counts, path completion, and the local date in the three-byte form a table header
 * stores. The path functions build on one another: a file name is split, its directory is
 * completed against a base, and a rooted directory is left where it points. The date functions
 * keep their last answer per thread, so repeated calls within one second skip the calendar
 * conversion.
 */
#include "storage/dbf/DbfCommon.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

#include <cctype>
#include <cmath>
#include <ctime>

const char* const STRING_FILE_NOT_FOUND = "Open: file not found: \"%s\".";
const char* const STRING_RECORD_LOCKED = "Record locked.";
const char* const STRING_WRITE_ERROR = "Error while writing occurred. (Disk full?)";
const char* const STRING_WRITE_INDEX_ERROR =
    "Error while writing occurred; indexes probably corrupted. (Disk full?)";
const char* const STRING_KEY_VIOLATION =
    "Key violation. (Key already present in file).\r\nIndex: %s\r\nRecord=%d Key='%s'.";
const char* const STRING_INVALID_DBF_FILE = "Invalid DBF file.";
const char* const STRING_INVALID_FIELD_TYPE =
    "Cannot create field \"%s\", VCL field type %x not supported by DBF.";
const char* const STRING_NEED_EXCLUSIVE_ACCESS = "Exclusive access is required for this operation.";
const char* const STRING_INDEX_NOT_EXIST = "Index \"%s\" does not exist.";
const char* const STRING_VALUE_TOO_WIDE = "Value %s does not fit field \"%s\" (%d characters).";
const char* const STRING_MEMO_BLOCK_LENGTH = "Memo file \"%s\" has no usable block length.";
const char* const STRING_HEADER_TOO_LARGE = "Cannot create table: header of %d bytes exceeds 65535.";
const char* const STRING_RECORD_TOO_LARGE = "Cannot create table: record of %d bytes exceeds 65535.";
const char* const STRING_READ_ERROR = "Error while reading occurred.";

double DateTimeToBDETimeStamp(TDateTime Value) {
    return static_cast<double>(TimeStampToMSecs(DateTimeToTimeStamp(Value)));
}

TDateTime BDETimeStampToDateTime(double Value) {
    const TTimeStamp TS = MSecsToTimeStamp(std::round(Value));
    // A count below one day, 86,400,000 milliseconds, has no day number, so it comes back as 0.0
    // instead of being converted.
    if (TS.Date <= 0) return 0.0;
    return TimeStampToDateTime(TS);
}

bool IsFullFilePath(const AnsiString& Path) {
    if (Path.size() >= 2 && std::isalpha(static_cast<unsigned char>(Path[0])) && Path[1] == ':') return true;
    if (Path.size() >= 2 && Path[0] == '\\' && Path[1] == '\\') return true;
    // Without drive letters on this system a rooted path is absolute too.
    return !Path.empty() && (Path[0] == '\\' || Path[0] == '/');
}

AnsiString GetCompletePath(const AnsiString& Base, const AnsiString& Path) {
    AnsiString Result;
    if (IsFullFilePath(Path))
        Result = Path;
    else if (Base.empty())
        Result = ExpandFileName(Path);
    else
        Result = ExpandFileName(IncludeTrailingPathDelimiter(Base) + Path);
    // GetCompleteFileName appends the file name directly to this result, so the delimiter has to
    // be there. An empty result stays empty and does not turn into a root path.
    if (!Result.empty()) Result = IncludeTrailingPathDelimiter(Result);
    return Result;
}

// With Base "C:\data", the name "sub\t.dbf" gives "C:\data\sub\t.dbf"; a name without a directory
// lands in Base itself.
AnsiString GetCompleteFileName(const AnsiString& Base, const AnsiString& FileName) {
    return GetCompletePath(Base, ExtractFilePath(FileName)) + ExtractFileName(FileName);
}

void LocalHeaderDate(std::int64_t Seconds, Byte* YearMonthDay) {
    struct TLast {
        std::int64_t Seconds = 0;
        bool Known = false;
        Byte Date[3] = {};
    };
    // One cache per thread keeps the date and its second consistent without a lock.
    thread_local TLast Last;
    if (!Last.Known || Last.Seconds != Seconds) {
        const time_t At = static_cast<time_t>(Seconds);
        std::tm Parts{};
        localtime_r(&At, &Parts);
        // tm_year already counts from 1900 and tm_mon from 0, so 5 March 2024 is stored as 124, 3,
        // 5.
        Last.Date[0] = static_cast<Byte>(Parts.tm_year);
        Last.Date[1] = static_cast<Byte>(Parts.tm_mon + 1);
        Last.Date[2] = static_cast<Byte>(Parts.tm_mday);
        Last.Seconds = Seconds;
        Last.Known = true;
    }
    std::memcpy(YearMonthDay, Last.Date, 3);
}

void LocalHeaderDateNow(Byte* YearMonthDay) {
    // A date needs no finer clock than the coarse one, which costs a memory
    // read instead of a clock read on every append.
    timespec Now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &Now);
    LocalHeaderDate(Now.tv_sec, YearMonthDay);
}
