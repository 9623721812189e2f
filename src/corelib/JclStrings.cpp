/*
 * Byte-wise helpers for ANSI text, with two comparisons for wide text. Case mapping and character
 * classes come from one set of tables, filled from the user's locale on first use and unchanged
 * afterwards. Because a mapping replaces one byte by one byte, lengths and positions stay the
 * same, and the searches rely on this. Positions are 1-based with 0 for "not found" in the search
 * functions, but 0-based in MoveTextChars.
 */
#include "corelib/JclStrings.h"

#include "corelib/JclErrors.h"
#include "corelib/JclResources.h"
#include "platform/os/CodePage.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"

#include <cstdlib>
#include <cstring>

namespace {

struct TCharTables {
    Word Types[256];
    // Three sections of 256 bytes for lower, upper and reversed case, each reached by its offset
    // constant plus the byte value.
    Byte Case[768];

    TCharTables() {
        for (int C = 0; C < 256; ++C) {
            char Ch = static_cast<char>(C);
            WORD Type = 0;
            // A character the system cannot classify gets no class bits, so each class test on it
            // answers false.
            if (!GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &Ch, 1, &Type)) Type = 0;
            Types[C] = Type;
            char Lo = Ch, Up = Ch;
            CharLowerBuffA(&Lo, 1);
            CharUpperBuffA(&Up, 1);
            Case[AnsiLoOffset + C] = static_cast<Byte>(Lo);
            Case[AnsiUpOffset + C] = static_cast<Byte>(Up);
        }
        for (int C = 0; C < 256; ++C) {
            // The reversed section turns upper case into lower and the other way round: 'A' gives
            // 'a', 'a' gives 'A', and '1' stays as it is.
            if (Types[C] & C1_UPPER)
                Case[AnsiReOffset + C] = Case[AnsiLoOffset + C];
            else if (Types[C] & C1_LOWER)
                Case[AnsiReOffset + C] = Case[AnsiUpOffset + C];
            else
                Case[AnsiReOffset + C] = static_cast<Byte>(C);
        }
    }
};

const TCharTables& Tables() {
    // A local static is built once even when several threads come first together.
    static const TCharTables T;
    return T;
}

Byte Upper(char C) {
    // The cast to Byte matters where char is signed: a character above 127 would otherwise give a
    // negative index.
    return Tables().Case[AnsiUpOffset + static_cast<Byte>(C)];
}

Word CharType(char C) {
    return Tables().Types[static_cast<Byte>(C)];
}

bool StartsWith(const AnsiString& Text, const AnsiString& Prefix) {
    // A Text shorter than Prefix compares unequal, and an empty Prefix matches any Text.
    return Text.compare(0, Prefix.size(), Prefix) == 0;
}

} // namespace

void MoveTextChars(const AnsiString& Source, Integer FromIndex, AnsiString& Dest, Integer ToIndex,
                   Integer Count) {
    // Tested before the asserts, so a zero or negative Count does nothing whatever the indexes
    // are. Otherwise both ranges must lie inside their strings: Dest is overwritten, never
    // extended.
    if (Count <= 0) return;
    KELDRO_ASSERT(FromIndex >= 0 && static_cast<std::size_t>(FromIndex) + Count <= Source.size());
    KELDRO_ASSERT(ToIndex >= 0 && static_cast<std::size_t>(ToIndex) + Count <= Dest.size());
    if (&Source == &Dest) {
        // Source and target may overlap within one string, which memmove allows: moving 4
        // characters of "abcdef" from 0 to 2 gives "ababcd".
        std::memmove(Dest.data() + ToIndex, Dest.data() + FromIndex, Count);
        return;
    }
    std::memmove(Dest.data() + ToIndex, Source.data() + FromIndex, Count);
}

AnsiString TextUpper(const AnsiString& S) {
    AnsiString R = S;
    MapTextCase(R, AnsiUpOffset);
    return R;
}

void TextUpperInPlace(AnsiString& S) {
    MapTextCase(S, AnsiUpOffset);
}

void MapTextCase(AnsiString& S, Integer Section) {
    // Section is added to the table's start, so any other value would read across two sections or
    // past the end.
    KELDRO_ASSERT(Section == AnsiLoOffset || Section == AnsiUpOffset || Section == AnsiReOffset);
    const Byte* Map = Tables().Case + Section;
    for (char& C : S)
        C = static_cast<char>(Map[static_cast<Byte>(C)]);
}

void CutAtFirstNul(AnsiString& S) {
    std::size_t P = S.find('\0');
    if (P != AnsiString::npos) S.resize(P);
}

Integer PosIgnoreCase(const AnsiString& SubStr, const AnsiString& S) {
    if (SubStr.empty()) return 0;
    // Both sides are upper-cased, and the position in the mapped copy is also valid in S. "LO" in
    // "Hello" is found at 3 and returned as 4.
    std::size_t P = TextUpper(S).find(TextUpper(SubStr));
    return P == AnsiString::npos ? 0 : static_cast<Integer>(P) + 1;
}

Integer FindTextFrom(const AnsiString& SubStr, const AnsiString& S, Integer Index) {
    if (SubStr.empty() || S.empty()) return 0;
    if (Index < 1) Index = 1;
    if (static_cast<std::size_t>(Index) > S.size()) return 0;
    Integer P = PosIgnoreCase(SubStr, S.substr(Index - 1));
    // Turns the position within the rest back into one within S. For "ab" in "abcab" from Index 2,
    // the rest "bcab" gives 3, and 2 + 3 - 1 is 4.
    return P == 0 ? 0 : Index + P - 1;
}

AnsiString TextLeft(const AnsiString& S, Integer Count) {
    return Count <= 0 ? AnsiString() : S.substr(0, Count);
}

AnsiString TextRestFrom(const AnsiString& S, Integer N) {
    if (N < 1) N = 1;
    // The size test keeps substr from throwing on a start beyond the end. N = 3 turns "hello" into
    // "llo".
    return static_cast<std::size_t>(N) > S.size() ? AnsiString() : S.substr(N - 1);
}

AnsiString RemoveTextPrefix(const AnsiString& Prefix, const AnsiString& Text) {
    // Case matters, and the prefix is taken off once: "aab" without "a" is "ab".
    return StartsWith(Text, Prefix) ? Text.substr(Prefix.size()) : Text;
}

AnsiString EnsureTextPrefix(const AnsiString& Prefix, const AnsiString& Text) {
    return StartsWith(Text, Prefix) ? Text : Prefix + Text;
}

AnsiString EnsureTextSuffix(const AnsiString& Suffix, const AnsiString& Text) {
    bool Has =
        Text.size() >= Suffix.size() && Text.compare(Text.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
    return Has ? Text : Text + Suffix;
}

void SplitTextToList(const AnsiString& S, const AnsiString& Separator, TStrings* List, bool AllowEmpty) {
    List->BeginUpdate();
    // Ends the update also when adding a line throws, so the list is not left in its updating
    // state.
    ScopeGuard Done([&] { List->EndUpdate(); });
    List->Clear();
    std::size_t Start = 0;
    if (!Separator.empty()) {
        for (std::size_t P; (P = S.find(Separator, Start)) != AnsiString::npos;
             Start = P + Separator.size()) {
            // "a,,b" gives "a" and "b", or with AllowEmpty also an empty line between them.
            if (P > Start || AllowEmpty) List->Add(S.substr(Start, P - Start));
        }
    }
    // Adds what follows the last separator. A separator at the very end adds no empty line, even
    // with AllowEmpty. With an empty Separator the whole of S becomes one line.
    if (Start < S.size()) List->Add(S.substr(Start));
}

void ReplaceInText(AnsiString& S, const AnsiString& Search, const AnsiString& Replacement,
                   TReplaceFlags Flags) {
    // An empty Search is accepted only for an empty S, which then becomes Replacement.
    if (Search.empty()) {
        if (!S.empty()) throw EJclStringError(RsBlankSearchString);
        S = Replacement;
        return;
    }
    if (S.empty()) return;
    const bool IgnoreCase = (Flags & rfIgnoreCase) != 0;
    // The pattern is upper-cased once and the source characters as they are compared. Text outside
    // the matches is copied from S and so keeps its case.
    const AnsiString Pattern = IgnoreCase ? TextUpper(Search) : Search;
    auto Same = [&](char Source, char P) {
        return (IgnoreCase ? static_cast<char>(Upper(Source)) : Source) == P;
    };
    AnsiString Result;
    Result.reserve(S.size());
    std::size_t I = 0;
    bool Replaced = false;
    while (I < S.size()) {
        // Without rfReplaceAll the search stops after the first hit and the rest is copied. The
        // size test keeps S[I + K] inside the string.
        if (!(Replaced && !(Flags & rfReplaceAll)) && S.size() - I >= Pattern.size()) {
            std::size_t K = 0;
            while (K < Pattern.size() && Same(S[I + K], Pattern[K]))
                ++K;
            if (K == Pattern.size()) {
                Result += Replacement;
                // Goes on behind the match, so replaced text is not searched again: "aaa" with
                // "aa" replaced by "b" gives "ba".
                I += Pattern.size();
                Replaced = true;
                continue;
            }
        }
        Result += S[I++];
    }
    S = std::move(Result);
}

bool CharIsDecimalDigit(char C) {
    return (CharType(C) & C1_DIGIT) != 0;
}

bool CharIsHexadecimalDigit(char C) {
    // The letters are fixed ranges, while the digits follow the locale table.
    return (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f') || CharIsDecimalDigit(C);
}

bool CharIsUpperCase(char C) {
    return (CharType(C) & C1_UPPER) != 0;
}

bool CharIsLowerCase(char C) {
    return (CharType(C) & C1_LOWER) != 0;
}

char CharToUpperCase(char C) {
    return static_cast<char>(Upper(C));
}

void SetBitInWords(Cardinal* Words, Integer Bit) {
    // Bit 37 falls into word 1 (37 >> 5) at position 5 (37 & 31). Bit must not be negative, and
    // the caller provides enough words.
    Words[static_cast<Cardinal>(Bit) >> 5] |= 1u << (Bit & 31);
}

bool TestBitInWords(const Cardinal* Words, Integer Bit) {
    return (Words[static_cast<Cardinal>(Bit) >> 5] & (1u << (Bit & 31))) != 0;
}

Cardinal LocaleAnsiCodePage(Cardinal Locale) {
    char Buffer[6] = {};
    GetLocaleInfoA(Locale, LOCALE_IDEFAULTANSICODEPAGE, Buffer, sizeof Buffer);
    char* End = nullptr;
    long Value = std::strtol(Buffer, &End, 10);
    // The buffer starts zeroed, so a failed query leaves no digits and the system code page is
    // used. A value of 0 passes through; Windows reads it as CP_ACP.
    if (End == Buffer || *End != '\0' || Value < 0) return GetACP();
    return static_cast<Cardinal>(Value);
}

Integer CompareTextViaAnsi(const WideString& W1, const WideString& W2, Cardinal Locale) {
    UINT CodePage = LocaleAnsiCodePage(Locale);
    auto ToAnsi = [&](const WideString& W) {
        AnsiString A(W.size(), '\0');
        if (!W.empty())
            WideCharToMultiByte(CodePage, 0, W.data(), static_cast<int>(W.size()), A.data(),
                                static_cast<int>(A.size()), nullptr, nullptr);
        return A;
    };
    AnsiString A1 = ToAnsi(W1), A2 = ToAnsi(W2);
    // CompareStringA answers 1, 2 or 3, so subtracting 2 gives -1, 0 or 1. Its failure value 0
    // becomes -2.
    return CompareStringA(Locale, NORM_IGNORECASE, A1.data(), static_cast<int>(A1.size()), A2.data(),
                          static_cast<int>(A2.size())) -
           2;
}

Integer CompareTextWide(const WideString& W1, const WideString& W2, Cardinal Locale) {
    // Compares the wide text directly, with explicit lengths and the same shift of the result by
    // 2.
    return CompareStringW(Locale, NORM_IGNORECASE, W1.data(), static_cast<int>(W1.size()), W2.data(),
                          static_cast<int>(W2.size())) -
           2;
}

char AnsiReplacementCharacter() {
    CPINFO Info = {};
    if (!GetCPInfo(CP_ACP, &Info)) throw EJclInternalError(RsANSIReplacementCharacter);
    // Takes the first byte of the default character of the system's ANSI code page.
    return static_cast<char>(Info.DefaultChar[0]);
}
