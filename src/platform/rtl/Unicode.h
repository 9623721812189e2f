// Text encodings: the ANSI code page (Windows-1252 unless the OS layer
// installs another), UTF-16 and UTF-8.
//
// Windows-1252: 0x00..0x7F and 0xA0..0xFF are Latin-1; 0x80..0x9F carry the
// typographic characters (0x80 euro, 0x85 ellipsis, 0x91..0x94 quotes ...);
// the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 controls U+0081, U+008D, U+008F, U+0090, U+009D and
// back, so every byte survives a round trip through UTF-16.
// A UTF-16 character the code page cannot show becomes '?'.
//
// UTF-8 decoding never fails: a malformed sequence (stray continuation byte,
// truncated sequence, overlong form, surrogate, value above U+10FFFF)
// becomes U+FFFD, one for each maximal ill-formed part (the longest start of
// a valid sequence, or a single byte), and decoding resumes right after it. UTF-16 with an unpaired surrogate
// encodes that surrogate as U+FFFD.
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>

using UTF8String = AnsiString;

// A code page for 8-bit text. ToWide maps every byte; FromWide returns false
// for a character without a byte (the caller puts the default character).
struct TAnsiCodePage {
    Word CodePage = 1252;
    WideChar (*ToWide)(Byte B) = nullptr;
    bool (*FromWide)(WideChar C, Byte& B) = nullptr;
};

// Installs the ANSI code page (the OS layer does so at start); a copy is
// kept. SetAnsiCodePage({}) restores Windows-1252.
void SetAnsiCodePage(const TAnsiCodePage& CodePage);
const TAnsiCodePage& GetAnsiCodePage();
// The ANSI code page's number (1252 by default).
Word GetACPValue();

// Windows-1252 alone, whatever is installed.
WideChar Cp1252ToWide(Byte B);
bool WideToCp1252(WideChar C, Byte& B);

WideString AnsiToWide(const AnsiString& S);
WideString AnsiToWide(const char* S, std::size_t Length);
// DefaultChar replaces unmappable characters; UsedDefault (optional) tells
// whether that happened. The buffer form takes every argument, so that a
// default character is never mistaken for a length.
AnsiString WideToAnsi(const WideString& S, char DefaultChar = '?', bool* UsedDefault = nullptr);
AnsiString WideToAnsi(const WideChar* S, std::size_t Length, char DefaultChar, bool* UsedDefault);

// UTF-16 <-> UTF-8.
UTF8String WideToUtf8(const WideString& S);
WideString Utf8ToWide(const UTF8String& S);
WideString Utf8ToWide(const char* S, std::size_t Length);
// The classic names: UTF8Encode takes UTF-16 to UTF-8, UTF8Decode back.
UTF8String UTF8Encode(const WideString& S);
WideString UTF8Decode(const UTF8String& S);
// ANSI <-> UTF-8 through UTF-16.
UTF8String AnsiToUtf8(const AnsiString& S);
AnsiString Utf8ToAnsi(const UTF8String& S);
// True when S is well-formed UTF-8.
bool IsValidUtf8(const char* S, std::size_t Length);
// A null-terminated UTF-16 text (null pointer: empty).
WideString WideFromPWideChar(const WideChar* S);
