// The export filters' text routines: rounding, searching and replacing,
// cutting a text to a width, and the RTF filter's escaping and rich-text
// splice. Plain text work only, so that the fuzz target takes them alone.
#pragma once

#include "platform/rtl/Types.h"

#include <array>

class TStringList;

// Nearest integer, ties to even; 0 for what is no number.
Int64 PsRound(Extended Value);
// 1-based position of the first Sub in S at or after From; 0 when none.
Integer PosFrom(const AnsiString& Sub, const AnsiString& S, Integer From);
// Every Old in S replaced by New, left to right, without rescanning what was
// put in; the comparison ignores case. An empty Old leaves S as it is.
AnsiString ReplaceAllText(const AnsiString& S, const AnsiString& Old, const AnsiString& New);
// The first Round(MaxWidth x Length(S) / TextWidth) characters of S when
// MaxWidth < TextWidth; S otherwise.
AnsiString FitTextToWidth(const AnsiString& S, Integer MaxWidth, Integer TextWidth);

// The rich-text box's splice: the rich text S taken from its record, its
// font and colour tables merged into the document's (renumbered by whole
// control words), the result the text written between "{" and "}}}}".
AnsiString SpliceRichText(AnsiString S, TStringList* FontList, TStringList* ColorList, AnsiString& RichFontTable);
// The characters 0x80..0xFF of a single-byte code page, as UTF-16.
using TRTFUpperHalf = std::array<WideChar, 128>;
// Text as RTF: a final line break dropped, "\", "{", "}" escaped, code 1
// dropped, line breaks as "\par ". A byte above 127 becomes "\'xx", and
// with Upper given "\uN\'xx" (N the letter's UTF-16 value as a signed
// 16-bit number): readers take the letter itself, older ones skip to the
// byte, read in the code page of the font's character set.
AnsiString EscapeRTFText(AnsiString S, const TRTFUpperHalf* Upper = nullptr);
// A value as RTF number text: rounded half to even.
AnsiString RoundToText(Extended Value);
// The placeholder a font taken over from a rich text holds in the
// document's font list.
constexpr const char* RTFDummyFont = "RTFDummyFont";
