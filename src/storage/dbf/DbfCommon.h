// Shared pieces of the dBase engine: its errors and their texts, the format
// levels, byte order, time stamps and paths.
#pragma once
#include "platform/rtl/ScopeGuard.h"

#include "platform/db/DB.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <cstring>

// The engine's errors; both are database errors of the data-access layer.
K_EXCEPTION(EDbfError, EDatabaseError);
// A write that did not reach the file whole; ErrorCode is the system's
// reason (ENOSPC for a full disk), 0 when none is known.
class EDbfWriteError : public EDbfError {
    K_CLASS(EDbfWriteError, EDbfError)
public:
    using EDbfError::EDbfError;
    EDbfWriteError(const AnsiString& Msg, Integer Code) : EDbfError(Msg), ErrorCode(Code) {}
    Integer ErrorCode = 0;
};

extern const char* const STRING_FILE_NOT_FOUND;        // "Open: file not found: \"%s\"."
extern const char* const STRING_RECORD_LOCKED;         // "Record locked."
extern const char* const STRING_WRITE_ERROR;           // "Error while writing occurred. (Disk full?)"
extern const char* const STRING_WRITE_INDEX_ERROR;     // "... indexes probably corrupted. (Disk full?)"
extern const char* const STRING_KEY_VIOLATION;         // "Key violation. ...Record=%d Key='%s'."
extern const char* const STRING_INVALID_DBF_FILE;      // "Invalid DBF file."
extern const char* const STRING_INVALID_FIELD_TYPE;    // "Cannot create field \"%s\", VCL field type %x ..."
extern const char* const STRING_NEED_EXCLUSIVE_ACCESS; // "Exclusive access is required for this operation."
extern const char* const STRING_INDEX_NOT_EXIST;       // "Index \"%s\" does not exist."
// Our own texts for faults the engine refuses instead of corrupting data.
extern const char* const STRING_VALUE_TOO_WIDE;    // "Value %s does not fit field \"%s\" (%d characters)."
extern const char* const STRING_MEMO_BLOCK_LENGTH; // "Memo file \"%s\" has no usable block length."
extern const char* const STRING_HEADER_TOO_LARGE;  // "Cannot create table: header of %d bytes exceeds 65535."
extern const char* const STRING_RECORD_TOO_LARGE;  // "Cannot create table: record of %d bytes exceeds 65535."
extern const char* const STRING_READ_ERROR;        // "Error while reading occurred."


// The format level of a table.
enum TXBaseVersion { xUnknown, xBaseIII, xBaseIV, xBaseVII, xFoxPro };

// How level-VII time stamps ('@') hold their value.
enum TDateTimeHandling { dtDateTime, dtBDETimeStamp };

// Byte order. Header numbers are little-endian; level-VII numbers and FoxPro
// memo headers big-endian.
inline Word GetWordLE(const void* P) {
    const Byte* B = static_cast<const Byte*>(P);
    return static_cast<Word>(B[0] | (B[1] << 8));
}
inline Cardinal GetDWordLE(const void* P) {
    const Byte* B = static_cast<const Byte*>(P);
    return Cardinal(B[0]) | (Cardinal(B[1]) << 8) | (Cardinal(B[2]) << 16) | (Cardinal(B[3]) << 24);
}
inline Word GetWordBE(const void* P) {
    const Byte* B = static_cast<const Byte*>(P);
    return static_cast<Word>((B[0] << 8) | B[1]);
}
inline Cardinal GetDWordBE(const void* P) {
    const Byte* B = static_cast<const Byte*>(P);
    return (Cardinal(B[0]) << 24) | (Cardinal(B[1]) << 16) | (Cardinal(B[2]) << 8) | Cardinal(B[3]);
}
inline uint64_t GetQWordBE(const void* P) {
    const Byte* B = static_cast<const Byte*>(P);
    return (uint64_t(GetDWordBE(B)) << 32) | GetDWordBE(B + 4);
}
inline uint64_t GetQWordLE(const void* P) {
    const Byte* B = static_cast<const Byte*>(P);
    return uint64_t(GetDWordLE(B)) | (uint64_t(GetDWordLE(B + 4)) << 32);
}
inline void PutWordLE(void* P, Word V) {
    Byte* B = static_cast<Byte*>(P);
    B[0] = Byte(V);
    B[1] = Byte(V >> 8);
}
inline void PutDWordLE(void* P, Cardinal V) {
    Byte* B = static_cast<Byte*>(P);
    for (int I = 0; I < 4; ++I)
        B[I] = Byte(V >> (8 * I));
}
inline void PutWordBE(void* P, Word V) {
    Byte* B = static_cast<Byte*>(P);
    B[0] = Byte(V >> 8);
    B[1] = Byte(V);
}
inline void PutDWordBE(void* P, Cardinal V) {
    Byte* B = static_cast<Byte*>(P);
    for (int I = 0; I < 4; ++I)
        B[I] = Byte(V >> (24 - 8 * I));
}
inline void PutQWordBE(void* P, uint64_t V) {
    PutDWordBE(P, Cardinal(V >> 32));
    PutDWordBE(static_cast<Byte*>(P) + 4, Cardinal(V));
}
inline void PutQWordLE(void* P, uint64_t V) {
    PutDWordLE(P, Cardinal(V));
    PutDWordLE(static_cast<Byte*>(P) + 4, Cardinal(V >> 32));
}

// A date-time as the milliseconds of its time stamp (day 1 = 0001-01-01),
// and back (rounded to whole milliseconds first).
// The local date at a moment (seconds since 1970) as a header stores it:
// years since 1900, month, day. Appends ask it once a record, so the last
// answer is kept for its second.
void LocalHeaderDate(std::int64_t Seconds, Byte* YearMonthDay);
// The same for now.
void LocalHeaderDateNow(Byte* YearMonthDay);

double DateTimeToBDETimeStamp(TDateTime Value);
TDateTime BDETimeStampToDateTime(double Value);

// True for "X:..." and "\\..." paths.
bool IsFullFilePath(const AnsiString& Path);
// Path resolved against Base ("" = the current directory), with a trailing
// backslash when not empty.
AnsiString GetCompletePath(const AnsiString& Base, const AnsiString& Path);
// File name whose directory part is resolved against Base.
AnsiString GetCompleteFileName(const AnsiString& Base, const AnsiString& FileName);
