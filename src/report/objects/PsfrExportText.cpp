/*
 * Gives the export filters their rounding, searching and text fitting, and prepares text for RTF
 * output. The routines keep no state between calls. SpliceRichText is the one with effects outside
 * its result: it adds a rich text's fonts and colours to the caller's shared lists, appends to the
 * caller's font table, and uses RenumberControlWords to make the text refer to the new numbers.
 * EscapeRTFText does the simpler job for plain text.
 */
#include "report/objects/PsfrExportText.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Renumbers every control word "\" + Word + digits of S by Map (numbers not
// in it stay), one pass, so a new number is never renumbered again and
// "\f1" never touches "\f12"; an escaped backslash starts no control word.
AnsiString RenumberControlWords(const AnsiString& S, const char* Word, const std::map<Int64, Integer>& Map) {
    const size_t WordLen = std::strlen(Word);
    AnsiString Result;
    Result.reserve(S.size());
    size_t I = 0;
    while (I < S.size()) {
        if (S[I] != '\\') {
            Result += S[I++];
            continue;
        }
        // A backslash before a non-letter is copied together with that character, so the second
        // half of an escaped backslash is not taken for the start of a control word.
        if (I + 1 < S.size() && !std::isalpha(Byte(S[I + 1]))) {
            Result.append(S, I, 2);
            I += 2;
            continue;
        }
        size_t End = I + 1;
        while (End < S.size() && std::isalpha(Byte(S[End]))) ++End;
        // At most nine digits are read, which keeps the number within stoll's range; a longer one
        // is copied unchanged.
        size_t DigitsEnd = End;
        while (DigitsEnd < S.size() && std::isdigit(Byte(S[DigitsEnd])) && DigitsEnd - End < 9) ++DigitsEnd;
        // The whole word must match, not just its beginning. With Word "f" and 1 mapped to 5,
        // "\f1\fs20" becomes "\f5\fs20".
        const bool Matches = End - I - 1 == WordLen && S.compare(I + 1, WordLen, Word) == 0 && DigitsEnd > End &&
                             (DigitsEnd == S.size() || !std::isdigit(Byte(S[DigitsEnd])));
        if (Matches) {
            const auto Found = Map.find(std::stoll(S.substr(End, DigitsEnd - End)));
            if (Found != Map.end()) {
                Result += "\\";
                Result += Word;
                Result += IntToStr(Found->second);
                I = DigitsEnd;
                continue;
            }
        }
        Result.append(S, I, DigitsEnd - I);
        I = DigitsEnd;
    }
    return Result;
}

} // namespace

// Ties go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. NaN and infinities
// give 0, and larger magnitudes are held at 9.2e18, just inside the Int64 range.
Int64 PsRound(Extended Value) {
    if (!std::isfinite(Value)) return 0;
    constexpr Extended Limit = 9.2e18L;
    Value = std::clamp(Value, -Limit, Limit);
    // Ties to even, as the default rounding mode rounds; the run-time
    // library's Round does so without the long-double call for the usual
    // magnitudes.
    if (Value > -4.6e18L && Value < 4.6e18L) return Round(Value);
    return Int64(std::nearbyint(Value));
}

// Positions count from 1 and 0 means not found: looking for "b" in "abcb" from 3 gives 4. An empty
// Sub or a From outside S also gives 0.
Integer PosFrom(const AnsiString& Sub, const AnsiString& S, Integer From) {
    if (Sub.empty() || From < 1 || size_t(From) > S.size()) return 0;
    const size_t At = S.find(Sub, size_t(From - 1));
    return At == AnsiString::npos ? 0 : Integer(At + 1);
}

// Ignores case by searching upper-cased copies, while the kept text comes from S itself. This
// relies on AnsiUpperCase not changing the length, as positions in Upper are used in S. Inserted
// text is not searched again.
AnsiString ReplaceAllText(const AnsiString& S, const AnsiString& Old, const AnsiString& New) {
    if (Old.empty()) return S;
    const AnsiString Upper = AnsiUpperCase(S), UpperOld = AnsiUpperCase(Old);
    AnsiString Result;
    size_t From = 0;
    for (;;) {
        const size_t At = Upper.find(UpperOld, From);
        if (At == AnsiString::npos) break;
        Result.append(S, From, At - From);
        Result += New;
        From = At + Old.size();
    }
    Result.append(S, From, AnsiString::npos);
    return Result;
}

// TextWidth is the width of the whole of S, and the cut keeps a proportional share of its
// characters without measuring them. Ten characters 200 wide with room for 90 give 4.5, which
// rounds to 4. Text that fits, or has no positive width, comes back whole.
AnsiString FitTextToWidth(const AnsiString& S, Integer MaxWidth, Integer TextWidth) {
    if (MaxWidth >= TextWidth || TextWidth <= 0) return S;
    const Int64 Count = PsRound(Extended(std::max(MaxWidth, 0)) * Extended(S.size()) / TextWidth);
    return S.substr(0, size_t(std::clamp<Int64>(Count, 0, Int64(S.size()))));
}

// Anything before "{\rtf1" is dropped. Without that mark the result is empty and the lists stay
// untouched, because the later searches find nothing.
AnsiString SpliceRichText(AnsiString S, TStringList* FontList, TStringList* ColorList, AnsiString& RichFontTable) {
    const size_t Start = S.find("{\\rtf1");
    S = Start == AnsiString::npos ? AnsiString() : S.substr(Start);
    const size_t F0 = S.find("{\\f0");
    const size_t FontsEnd = F0 == AnsiString::npos ? AnsiString::npos : S.find(";}}", F0);
    if (FontsEnd != AnsiString::npos) {
        AnsiString T = S.substr(F0, FontsEnd + 2 - F0);
        std::map<Int64, Integer> Map;
        for (size_t At = T.find("{\\f"); At != AnsiString::npos; At = T.find("{\\f", At + 3)) {
            size_t End = At + 3;
            while (End < T.size() && std::isdigit(Byte(T[End])) && End - At - 3 < 9) ++End;
            if (End == At + 3) continue;
            const Int64 N = std::stoll(T.substr(At + 3, End - At - 3));
            if (Map.count(N)) continue;
            // Each distinct font number takes a new place in the shared list, and that place
            // becomes its number: with three fonts already listed, \f0 and \f1 become 3 and 4. A
            // repeated number is skipped above, so it takes no second place.
            Map[N] = FontList->Add(RTFDummyFont);
        }
        T = RenumberControlWords(T, "f", Map);
        // The copied table and the text must go through the same map, or the text would point at
        // the wrong fonts.
        S = RenumberControlWords(S, "f", Map);
        RichFontTable += T;
    }
    const size_t Table = S.find("\\colortbl");
    const size_t TableEnd = Table == AnsiString::npos ? AnsiString::npos : S.find('}', Table);
    if (TableEnd != AnsiString::npos) {
        const AnsiString C = S.substr(Table, TableEnd - Table);
        // Removes everything from after the opening brace to the end of the colour table, header
        // and font table included. The first brace stays, so the closing one at the end still has
        // its partner.
        S = S.substr(0, 1) + S.substr(TableEnd + 1);
        std::map<Int64, Integer> Map;
        Int64 M = 0;
        for (size_t At = C.find("\\red"); At != AnsiString::npos; At = C.find("\\red", At + 4)) {
            const size_t Semicolon = C.find(';', At);
            const AnsiString Entry = C.substr(At, Semicolon == AnsiString::npos ? AnsiString::npos : Semicolon + 1 - At);
            // Colour numbers start at 1, as entry 0 is the default colour before the first
            // semicolon. With two colours already in ColorList, the first one added lands at index
            // 2 and becomes \cf3; \cf0 is not in the map and stays.
            Map[++M] = ColorList->Add(Entry) + 1;
            if (Semicolon == AnsiString::npos) break;
        }
        S = RenumberControlWords(S, "cf", Map);
    }
    S = ReplaceAllText(S, "\\lang1049\\", "\\");
    S = ReplaceAllText(S, "\\viewkind4", "\\viewkind1");
    return S;
}

AnsiString EscapeRTFText(AnsiString S, const TRTFUpperHalf* Upper) {
    static const char Digits[] = "0123456789abcdef";
    // Drops one trailing line break, which would otherwise add an empty paragraph.
    if (S.size() >= 2 && S.compare(S.size() - 2, 2, "\r\n") == 0) S.resize(S.size() - 2);
    AnsiString Result;
    Result.reserve(S.size() + S.size() / 8);
    for (size_t I = 0; I < S.size(); ++I) {
        const char Ch = S[I];
        if (Ch == '\\' || Ch == '{' || Ch == '}') {
            Result += '\\';
            Result += Ch;
        } else if (Ch == '\x01') {
        } else if (Ch == '\r' && I + 1 < S.size() && S[I + 1] == '\n') {
            Result += "\r\n\\par ";
            ++I;
        } else if (Byte(Ch) > 127) {
            if (Upper) {
                Result += "\\u";
                Result += IntToStr(Integer(std::int16_t((*Upper)[Byte(Ch) - 128])));
            }
            Result += "\\'";
            Result += Digits[Byte(Ch) >> 4];
            Result += Digits[Byte(Ch) & 15];
        } else {
            Result += Ch;
        }
    }
    return Result;
}

AnsiString RoundToText(Extended Value) {
    return IntToStr(PsRound(Value));
}
