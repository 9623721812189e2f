// Locale-aware 8-bit string and character routines, and bit arrays.
//
// Classification and case mapping are table lookups; the tables are built
// once, on first use, from the platform's ANSI locale (one character at a
// time through GetStringTypeExA, CharLowerBuffA and CharUpperBuffA).
#pragma once

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Types.h"

class TStrings;

// Sections of the case-map table for MapTextCase.
constexpr Integer AnsiLoOffset = 0;
constexpr Integer AnsiUpOffset = 256;
constexpr Integer AnsiReOffset = 512; // swapped case

// Requires: FromIndex + Count <= Length(Source), ToIndex + Count <= Length(Dest).
void MoveTextChars(const AnsiString& Source, Integer FromIndex, AnsiString& Dest, Integer ToIndex,
                   Integer Count);
AnsiString TextUpper(const AnsiString& S);
void TextUpperInPlace(AnsiString& S);
// Requires: Section is AnsiLoOffset, AnsiUpOffset or AnsiReOffset.
void MapTextCase(AnsiString& S, Integer Section);
void CutAtFirstNul(AnsiString& S);
// 1-based positions; 0 when absent.
Integer PosIgnoreCase(const AnsiString& SubStr, const AnsiString& S);
Integer FindTextFrom(const AnsiString& SubStr, const AnsiString& S, Integer Index);
AnsiString TextLeft(const AnsiString& S, Integer Count);
AnsiString TextRestFrom(const AnsiString& S, Integer N);
AnsiString RemoveTextPrefix(const AnsiString& Prefix, const AnsiString& Text);
AnsiString EnsureTextPrefix(const AnsiString& Prefix, const AnsiString& Text);
AnsiString EnsureTextSuffix(const AnsiString& Suffix, const AnsiString& Text);
// Clears List and adds the parts of S between Separators; empty parts only
// with AllowEmpty, and never a trailing empty part.
void SplitTextToList(const AnsiString& S, const AnsiString& Separator, TStrings* List, bool AllowEmpty);
// Raises EJclStringError "Search string cannot be blank" for an empty Search
// in a non-empty S (an empty S becomes Replacement).
void ReplaceInText(AnsiString& S, const AnsiString& Search, const AnsiString& Replacement,
                   TReplaceFlags Flags);

bool CharIsDecimalDigit(char C);
bool CharIsHexadecimalDigit(char C);
bool CharIsUpperCase(char C);
bool CharIsLowerCase(char C);
char CharToUpperCase(char C);

// Bit (Bit and 31) of word (Bit shr 5).
void SetBitInWords(Cardinal* Words, Integer Bit);
bool TestBitInWords(const Cardinal* Words, Integer Bit);

// The ANSI code page of a locale (the system's when the locale names none).
Cardinal LocaleAnsiCodePage(Cardinal Locale);
// Case-insensitive comparisons in a locale: -1, 0 or 1.
Integer CompareTextViaAnsi(const WideString& W1, const WideString& W2, Cardinal Locale);
Integer CompareTextWide(const WideString& W1, const WideString& W2, Cardinal Locale);

// The default character of the system's ANSI code page; EJclInternalError
// "Failed to get ANSI replacement character" when it cannot be read.
char AnsiReplacementCharacter();
