// Locales: the user's locale, locale information, the list of locales,
// string comparison under the collation (Collation.h), case mapping and
// character types of the ANSI code page.
//
// The user's locale is English (United States), 1033 (0x0409), until the
// program takes the user's regional settings (UserLocale.h), and stays so
// in tests and tools that never do. Known locales (EnumSystemLocalesA lists
// them): 0x0409 and the locales of the table engine's language drivers
// (0x0401, 0x0402, 0x0404, 0x0405, 0x0406, 0x0407, 0x0408, 0x040A, 0x040B,
// 0x040C, 0x040D, 0x040E, 0x040F, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414,
// 0x0415, 0x0416, 0x0419, 0x041B, 0x041D, 0x041E, 0x041F, 0x0804, 0x0809,
// 0x0C04, 0x0C0A, 0x0C0C, 0x1004); 0, LOCALE_USER_DEFAULT (1024) and
// LOCALE_SYSTEM_DEFAULT (2048) stand for the user's locale, LOCALE_INVARIANT
// (0x7F) for 1033. Only the low 16 bits of an id count (a sort id above them
// changes nothing, so the language drivers' 0x21004 is 0x1004). Each has its
// own ANSI and OEM code pages (the OEM one of 1033 is the machine's 850),
// first day of week and names. The number, currency, date and time formats
// and the month and day names are the locale's own for the locales of
// LocaleFormats.h, and the program's fixed ones (those of 1033: "." and ",",
// "$", "M/d/yyyy", "dddd, MMMM d, yyyy", "H:mm:ss", English month and day
// names) for the others. Texts come in the active ANSI code page.
//
// The user's locale answers, unless LOCALE_NOUSEROVERRIDE is given, each
// item with the user's locale of its kind: dates, times, their names and
// the first day of the week with the time locale, numbers with the numeric
// one, currency with the monetary one, everything else with the character
// locale (TUserLocales).
#pragma once

#include "platform/os/Forward.h"
#include "platform/os/WinError.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <vector>

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
// The user's locale of each kind of regional setting: the character
// locale is the user's and the system's locale (its code pages, collation,
// case and character types); the others give the formats of dates and
// times, of numbers and of currency.
struct TUserLocales {
    LCID CType = 0x0409;
    LCID Time = 0x0409;
    LCID Numeric = 0x0409;
    LCID Monetary = 0x0409;
    bool operator==(const TUserLocales&) const = default;
};
// Makes them the user's locales (and the default of every thread's locale),
// with the ANSI and OEM code pages of the character locale the active ones
// (CodePage.h). False, changing nothing, unless each is a known locale with
// formats of its own (LocaleFormats.h) whose code pages are single-byte.
bool SetUserLocales(const TUserLocales& Locales);
TUserLocales GetUserLocales();
LCID GetThreadLocale();
// Only known locales are accepted (else FALSE with ERROR_INVALID_PARAMETER).
BOOL SetThreadLocale(LCID Locale);
BOOL IsValidLocale(LCID Locale, DWORD Flags);
// The known locales (not the default aliases), ascending.
std::vector<LCID> GetKnownLocales();

// One item as text in the ANSI code page; with LOCALE_RETURN_NUMBER a
// number item as a DWORD in the buffer (DataLength counted in characters,
// 2 for the DWORD). Returns the characters written including the zero, the
// size needed when DataLength is 0, or 0 with ERROR_INSUFFICIENT_BUFFER,
// ERROR_INVALID_PARAMETER (unknown locale) or ERROR_INVALID_FLAGS (unknown
// item).
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR LCData, int DataLength);
inline int GetLocaleInfo(LCID Locale, LCTYPE LCType, LPSTR LCData, int DataLength) {
    return GetLocaleInfoA(Locale, LCType, LCData, DataLength);
}
// Calls Proc with each known locale as 8 hex digits ("00000409"), until it
// answers FALSE. Flags: LCID_INSTALLED or LCID_SUPPORTED.
BOOL EnumSystemLocalesA(LOCALE_ENUMPROCA Proc, DWORD Flags);

// CSTR_LESS_THAN (1), CSTR_EQUAL (2) or CSTR_GREATER_THAN (3); 0 with
// ERROR_INVALID_PARAMETER for an unknown locale or a null text, or
// ERROR_INVALID_FLAGS. Lengths -1 mean zero-terminated. The A form reads the
// texts in the locale's ANSI code page. Flags: NORM_IGNORECASE,
// NORM_IGNORENONSPACE, NORM_IGNORESYMBOLS, SORT_STRINGSORT (others listed in
// WinTypes.h are accepted and change nothing).
int CompareStringA(LCID Locale, DWORD CmpFlags, LPCSTR String1, int Count1, LPCSTR String2, int Count2);
int CompareStringW(LCID Locale, DWORD CmpFlags, LPCWSTR String1, int Count1, LPCWSTR String2, int Count2);
// The byte collation CompareStringA uses for a locale whose ANSI code page
// is single-byte: its sort keys order as CompareStringA does. nullptr for
// an unknown locale or a double-byte page.
const TByteCollation* ByteCollationOf(LCID Locale);
inline int CompareString(LCID Locale, DWORD CmpFlags, LPCSTR String1, int Count1, LPCSTR String2,
                         int Count2) {
    return CompareStringA(Locale, CmpFlags, String1, Count1, String2, Count2);
}

// Case mapping in place in the ANSI code page (a byte whose other case the
// page lacks stays); return the length.
DWORD CharUpperBuffA(LPSTR Text, DWORD Length);
DWORD CharLowerBuffA(LPSTR Text, DWORD Length);
DWORD CharUpperBuffW(LPWSTR Text, DWORD Length);
DWORD CharLowerBuffW(LPWSTR Text, DWORD Length);
// A zero-terminated text in place, or (when the pointer's high bits are 0)
// one character passed in the pointer's low byte and returned the same way.
LPSTR CharUpperA(LPSTR Text);
LPSTR CharLowerA(LPSTR Text);
BOOL IsCharAlphaA(CHAR Ch);
BOOL IsCharAlphaNumericA(CHAR Ch);
BOOL IsCharUpperA(CHAR Ch);
BOOL IsCharLowerA(CHAR Ch);

// CT_CTYPE1 types (C1_UPPER, C1_LOWER, C1_DIGIT, C1_SPACE, C1_PUNCT,
// C1_CNTRL, C1_BLANK, C1_XDIGIT, C1_ALPHA, C1_DEFINED) of each character;
// other info types fail with ERROR_INVALID_FLAGS. Count -1: zero-terminated
// (the zero gets a type too).
BOOL GetStringTypeExA(LCID Locale, DWORD InfoType, LPCSTR SrcStr, int Count, LPWORD CharType);
BOOL GetStringTypeExW(LCID Locale, DWORD InfoType, LPCWSTR SrcStr, int Count, LPWORD CharType);
BOOL GetStringTypeW(DWORD InfoType, LPCWSTR SrcStr, int Count, LPWORD CharType);
// The CT_CTYPE1 type of one UTF-16 character.
WORD CharType1(WideChar C);
