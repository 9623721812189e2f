// String routines: trimming, case, comparison, quoting, search and replace.
// Positions are 1-based (Pos returns 0 when absent; Copy(S, Index, Count)).
//
// Three families of comparison:
//   CompareStr / CompareText / SameText / UpperCase / LowerCase: ordinal,
//     ASCII only ('a'..'z' <-> 'A'..'Z'); CompareText compares upper-cased.
//   AnsiCompareStr / AnsiCompareText / AnsiSame* / AnsiUpperCase /
//     AnsiLowerCase and the Wide* ones: the locale's collation, through one
//     replaceable hook (TStringCollation) that the OS layer installs at
//     start. Until then a built-in collation serves:
//       case mapping of Windows-1252: a..z, à..þ <-> À..Þ except × and ÷,
//         š/Š, œ/Œ, ž/Ž, ÿ/Ÿ (wide: Latin-1, Latin Extended-A, Greek and
//         Cyrillic pairs);
//       comparison: first the texts folded to lower case, compared by
//         character code (so "a" < "B" and "_" < "a"); when equal so, the
//         first position whose case differs decides, lower case before upper
//         ("a" < "A"); the case-insensitive compare stops after the first
//         step.
// All comparisons return < 0, 0 or > 0.
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>

// The locale's collation. Every member may be left null to keep the
// built-in behaviour for that operation.
struct TStringCollation {
    // 8-bit text in the ANSI code page.
    int (*CompareStr)(const char* S1, std::size_t Len1, const char* S2, std::size_t Len2) = nullptr;
    int (*CompareText)(const char* S1, std::size_t Len1, const char* S2, std::size_t Len2) = nullptr;
    AnsiString (*UpperCase)(const AnsiString& S) = nullptr;
    AnsiString (*LowerCase)(const AnsiString& S) = nullptr;
    // UTF-16 text.
    int (*WideCompareStr)(const WideChar* S1, std::size_t Len1, const WideChar* S2,
                          std::size_t Len2) = nullptr;
    int (*WideCompareText)(const WideChar* S1, std::size_t Len1, const WideChar* S2,
                           std::size_t Len2) = nullptr;
    WideString (*WideUpperCase)(const WideString& S) = nullptr;
    WideString (*WideLowerCase)(const WideString& S) = nullptr;
};

// Installs the collation (a copy is kept); SetStringCollation({}) brings the
// built-in one back.
void SetStringCollation(const TStringCollation& Collation);
const TStringCollation& GetStringCollation();

// The built-in collation's primitives, for callers that want them whatever
// is installed (and for the OS layer to fall back on).
char DefaultAnsiUpperChar(char C);
char DefaultAnsiLowerChar(char C);
WideChar DefaultWideUpperChar(WideChar C);
WideChar DefaultWideLowerChar(WideChar C);

// Trimming: characters <= ' ' (spaces and control characters).
AnsiString Trim(const AnsiString& S);
AnsiString TrimLeft(const AnsiString& S);
AnsiString TrimRight(const AnsiString& S);
WideString Trim(const WideString& S);
WideString TrimLeft(const WideString& S);
WideString TrimRight(const WideString& S);

// ASCII-only case and ordinal comparison.
AnsiString UpperCase(const AnsiString& S);
AnsiString LowerCase(const AnsiString& S);
int CompareStr(const AnsiString& S1, const AnsiString& S2);
int CompareText(const AnsiString& S1, const AnsiString& S2);
bool SameText(const AnsiString& S1, const AnsiString& S2);
bool SameStr(const AnsiString& S1, const AnsiString& S2);

// Locale case and comparison (through the collation hook).
AnsiString AnsiUpperCase(const AnsiString& S);
AnsiString AnsiLowerCase(const AnsiString& S);
int AnsiCompareStr(const AnsiString& S1, const AnsiString& S2);
int AnsiCompareText(const AnsiString& S1, const AnsiString& S2);
bool AnsiSameStr(const AnsiString& S1, const AnsiString& S2);
bool AnsiSameText(const AnsiString& S1, const AnsiString& S2);
// Null-terminated forms.
int AnsiStrComp(const char* S1, const char* S2);
int AnsiStrIComp(const char* S1, const char* S2);
WideString WideUpperCase(const WideString& S);
WideString WideLowerCase(const WideString& S);
int WideCompareStr(const WideString& S1, const WideString& S2);
int WideCompareText(const WideString& S1, const WideString& S2);
bool WideSameStr(const WideString& S1, const WideString& S2);
bool WideSameText(const WideString& S1, const WideString& S2);

// Quoting. QuotedStr('it''s') style: the text between single quotes with
// every quote doubled.
AnsiString QuotedStr(const AnsiString& S);
AnsiString AnsiQuotedStr(const AnsiString& S, char Quote);
// Reads a quoted text starting at Src[Pos] (0-based; Pos must index the
// opening quote), undoubling inner quotes; Pos moves past the closing quote
// (or to the end when there is none). Returns "" and leaves Pos when Src[Pos]
// is not Quote.
AnsiString AnsiExtractQuotedStr(const AnsiString& Src, std::size_t& Pos, char Quote);
// The unquoted text when S is quoted with Quote, else S unchanged.
AnsiString AnsiDequotedStr(const AnsiString& S, char Quote);

// Replacement.
enum TReplaceFlag : Byte { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = Byte;
inline constexpr TReplaceFlags operator|(TReplaceFlag A, TReplaceFlag B) {
    return static_cast<TReplaceFlags>(static_cast<Byte>(A) | static_cast<Byte>(B));
}
// rfIgnoreCase compares the texts upper-cased with AnsiUpperCase.
AnsiString StringReplace(const AnsiString& S, const AnsiString& OldPattern, const AnsiString& NewPattern,
                         TReplaceFlags Flags = 0);

// A Pascal identifier: a letter or '_' first, then letters, digits or '_'
// (ASCII only); with AllowDots, dot-separated identifiers ("Unit.Name").
bool IsValidIdent(const AnsiString& Ident, bool AllowDots = false);

// Positions and pieces, 1-based.
Integer Pos(const AnsiString& SubStr, const AnsiString& S);
Integer Pos(char C, const AnsiString& S);
// Pos from Offset on (Offset 1 = the start); 0 for Offset < 1 or past the end.
Integer PosEx(const AnsiString& SubStr, const AnsiString& S, Integer Offset = 1);
Integer AnsiPos(const AnsiString& SubStr, const AnsiString& S);
Integer Pos(const WideString& SubStr, const WideString& S);
// Count characters from Index, clamped to the string: Index < 1 counts
// from 1, nothing past the end, Count <= 0 gives "".
AnsiString Copy(const AnsiString& S, Integer Index, Integer Count);
WideString Copy(const WideString& S, Integer Index, Integer Count);
// Removes Count characters from Index; nothing when Index is outside S.
void Delete(AnsiString& S, Integer Index, Integer Count);
void Delete(WideString& S, Integer Index, Integer Count);
// Inserts Source before Index (Index past the end appends, below 1 prepends).
void Insert(const AnsiString& Source, AnsiString& S, Integer Index);
void Insert(const WideString& Source, WideString& S, Integer Index);
AnsiString StringOfChar(char C, Integer Count);
WideString StringOfChar(WideChar C, Integer Count);

// Line breaks: CR, LF, CR LF and LF CR all become CR LF.
AnsiString AdjustLineBreaks(const AnsiString& S);

// Small helpers that many callers want.
inline bool IsDelimiter(const AnsiString& Delimiters, const AnsiString& S, Integer Index) {
    return Index >= 1 && static_cast<std::size_t>(Index) <= S.size() &&
           Delimiters.find(S[static_cast<std::size_t>(Index) - 1]) != AnsiString::npos;
}
Integer LastDelimiter(const AnsiString& Delimiters, const AnsiString& S);
bool StartsText(const AnsiString& SubText, const AnsiString& Text);
bool EndsText(const AnsiString& SubText, const AnsiString& Text);
bool StartsStr(const AnsiString& SubText, const AnsiString& Text);
bool EndsStr(const AnsiString& SubText, const AnsiString& Text);
bool ContainsText(const AnsiString& Text, const AnsiString& SubText);
