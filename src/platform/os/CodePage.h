// Code pages: the active ANSI and OEM code pages, conversion between 8-bit
// text and UTF-16, and the list of code pages the converter supports.
//
// The active pages are those of the user's locale (UserLocale.h): ANSI 1252
// (Windows Latin 1) and OEM 850 (multilingual Latin 1) until the program
// takes the user's locale, and for every user whose locale has no pages of
// its own (C, POSIX, unknown), so tests and tools that never ask for the
// user's locale always see 1252 and 850. The ANSI code page is the one of
// every 8-bit text of the program: typed characters, texts shown, names,
// and the tables' text after conversion. The table engine converts its
// tables' text from their own code page: byte by byte through
// OemToCharBuffA/CharToOemBuffA when it is the OEM page, through UTF-16
// otherwise, of any length either way.
//
// Supported code pages (EnumSystemCodePagesA lists them all, installed and
// supported alike): the single-byte ones 437, 737, 775, 850, 852, 855, 857,
// 858, 860, 861, 862, 863, 864, 865, 866, 868, 869, 874, 1250-1258, 10000,
// 10007, 10029, 20127, 20866, 21866, 28591-28599, 28605; the double-byte
// ones 932, 936, 949, 950; UTF-8 (65001). Single-byte pages convert through
// tables built from the system's converter (glibc iconv) at the page's
// first use, one page at a time;
// a byte that the code page leaves undefined maps to U+0080..U+00FF of the
// same value when that character is not otherwise used, else to
// U+F700 + byte (private use), and back, so every byte survives a round
// trip. Double-byte pages convert through iconv directly. Code pages the
// language drivers name that the converter lacks (620, 867, 895, 10006) are
// not supported.
//
// A UTF-16 character that a code page cannot show becomes, unless
// WC_NO_BEST_FIT_CHARS is given, its base letter when the page has that
// (Ā -> A), a line character for box drawings (+ - |), else the default
// character ('?' or the one given).
#pragma once

#include "platform/os/WinError.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <vector>

// The active ANSI and OEM code pages.
UINT GetACP();
UINT GetOEMCP();
// Makes two code pages the active ones; false (nothing changes) unless both
// are single-byte pages the converter has: the program's 8-bit text holds
// one character per byte. The user's locale calls it (UserLocale.h).
bool SetActiveCodePages(UINT Ansi, UINT Oem);

// Source length -1: up to and including the terminating zero. Destination
// length 0: returns the length needed. Returns the characters written, or 0
// with ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER (unknown code page,
// bad lengths), ERROR_INVALID_FLAGS or, with MB_ERR_INVALID_CHARS on a
// malformed UTF-8 or double-byte text, ERROR_NO_UNICODE_TRANSLATION.
// MB_PRECOMPOSED, MB_COMPOSITE and MB_USEGLYPHCHARS change nothing: the
// code pages here have no combining characters and control codes stay
// control codes.
int MultiByteToWideChar(UINT CodePage, DWORD Flags, LPCSTR MultiByteStr, int MultiByteLength,
                        LPWSTR WideCharStr, int WideCharLength);
// The same rules the other way; DefaultChar (one byte) replaces characters
// the code page lacks and *UsedDefaultChar tells whether that happened
// (both must be null for UTF-8).
int WideCharToMultiByte(UINT CodePage, DWORD Flags, LPCWSTR WideCharStr, int WideCharLength,
                        LPSTR MultiByteStr, int MultiByteLength, LPCSTR DefaultChar, LPBOOL UsedDefaultChar);

// OEM <-> ANSI, Length bytes (source and destination may be the same
// buffer). Each byte goes through UTF-16 with best fit, so the result matches
// the two code pages' tables.
BOOL OemToCharBuffA(LPCSTR Source, LPSTR Destination, DWORD Length);
BOOL CharToOemBuffA(LPCSTR Source, LPSTR Destination, DWORD Length);
BOOL OemToCharA(LPCSTR Source, LPSTR Destination);
BOOL CharToOemA(LPCSTR Source, LPSTR Destination);

BOOL GetCPInfo(UINT CodePage, LPCPINFO CPInfo);
BOOL IsValidCodePage(UINT CodePage);
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
BOOL IsDBCSLeadByte(BYTE TestChar);
// The code page whose characters a font of that character set shows: the
// ANSI code page for the default set, the OEM one for the OEM set, 0 for a
// set without a code page (symbols, unknown sets).
UINT CharsetCodePage(BYTE Charset);
// The character set whose fonts show a code page's characters: 0 for 1252,
// 204 for 1251 and so on; 1 (the default set) for a page no set stands for.
BYTE CodePageCharset(UINT CodePage);
// Calls Proc with each supported code page's number as decimal text, in
// ascending order, until it answers FALSE. Flags: CP_INSTALLED or
// CP_SUPPORTED (else ERROR_INVALID_FLAGS).
BOOL EnumSystemCodePagesA(CODEPAGE_ENUMPROCA Proc, DWORD Flags);

// The supported code pages, ascending; and whether one is single-byte.
std::vector<UINT> GetSupportedCodePages();
bool IsSingleByteCodePage(UINT CodePage);
// Whether the conversion table of a single-byte code page exists yet: each
// is built the first time a conversion needs it, never ahead.
bool IsCodePageTableBuilt(UINT CodePage);
// One byte of a single-byte code page to UTF-16 and back (false: no byte).
// Requires: IsSingleByteCodePage(CodePage).
WideChar SingleByteToWide(UINT CodePage, Byte B);
bool WideToSingleByte(UINT CodePage, WideChar C, Byte& B);
