/*
 * Implements the string routines over two kinds of text, 8-bit and wide, with the shared logic in
 * templates that thin wrappers instantiate for each kind. Case change and comparison in the Ansi
 * and Wide families go through one shared collation record: a hook that is set does the work, else
 * the built-in tables and FoldedCompare do. The plain routines such as CompareStr and UpperCase
 * ignore that record and work on bytes. Search and slice routines turn 1-based positions into
 * 0-based ones at their edges, with 0 meaning not found. Hooks are looked up on each call, so a
 * newly installed collation affects the next call.
 */
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// A function-local static is built on first use, so string calls made from static initialisers
// elsewhere still find a valid record with null hooks.
TStringCollation& Installed() {
    static TStringCollation Collation;
    return Collation;
}

// Plain char may be signed; without this, bytes from 0x80 up would turn negative and sort before
// ASCII.
inline unsigned char U8(char C) {
    return static_cast<unsigned char>(C);
}

// The two ASCII cases lie 32 apart: 'a' is 97 and 'A' is 65. Other bytes pass through unchanged.
char AsciiUpper(char C) {
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
}
char AsciiLower(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C;
}

// True only for letters that have a capital in the built-in table; 0xDF, which has none there,
// counts as not lower.
bool IsAnsiLowerLetter(char C) {
    return DefaultAnsiUpperChar(C) != C;
}

// The built-in comparison: folded to lower case first; on a tie the first
// difference in case decides, lower before upper.
template <class Ch, class Lower, class IsLower>
int FoldedCompare(const Ch* S1, std::size_t L1, const Ch* S2, std::size_t L2, bool CaseSensitive,
                  Lower ToLower, IsLower LowerTest) {
    using UCh = std::make_unsigned_t<Ch>;
    const std::size_t N = std::min(L1, L2);
    // First pass ignores case. "a" against "B" compares 97 with 98 and gives -1, although the raw
    // code of 'B' is the smaller one.
    for (std::size_t I = 0; I < N; ++I) {
        const unsigned A = static_cast<UCh>(ToLower(S1[I]));
        const unsigned B = static_cast<UCh>(ToLower(S2[I]));
        if (A != B) return A < B ? -1 : 1;
    }
    // A shorter text that is a prefix of the longer comes first, and this outranks any difference
    // in case.
    if (L1 != L2) return L1 < L2 ? -1 : 1;
    if (!CaseSensitive) return 0;
    // Lengths are equal here, so N covers both texts. For "ab" and "AB" the first position
    // decides: 'a' is lower case, so the answer is -1.
    for (std::size_t I = 0; I < N; ++I) {
        if (S1[I] == S2[I]) continue;
        // Same letter in different case (or two characters that fold alike).
        const bool L1Lower = LowerTest(S1[I]);
        const bool L2Lower = LowerTest(S2[I]);
        if (L1Lower != L2Lower) return L1Lower ? -1 : 1;
        // Keeps the answer non-zero for unequal characters that the case test can't separate, so a
        // case-sensitive 0 means identical texts.
        return static_cast<UCh>(S1[I]) < static_cast<UCh>(S2[I]) ? -1 : 1;
    }
    return 0;
}

int DefaultAnsiCompare(const char* S1, std::size_t L1, const char* S2, std::size_t L2, bool CaseSensitive) {
    return FoldedCompare(S1, L1, S2, L2, CaseSensitive, DefaultAnsiLowerChar, IsAnsiLowerLetter);
}

int DefaultWideCompare(const WideChar* S1, std::size_t L1, const WideChar* S2, std::size_t L2,
                       bool CaseSensitive) {
    return FoldedCompare(S1, L1, S2, L2, CaseSensitive, DefaultWideLowerChar,
                         [](WideChar C) { return DefaultWideUpperChar(C) != C; });
}

int Sign(int V) {
    return V < 0 ? -1 : (V > 0 ? 1 : 0);
}

// The installed collation's case change when there is one, else each
// character through Default.
template <class S, class Hook, class Map> S ChangeCase(const Hook& Changer, const S& Text, Map Default) {
    // The hook sees the whole text at once and may return one of another length; the built-in path
    // below maps character for character and keeps the length.
    if (Changer) return Changer(Text);
    S R = Text;
    for (auto& C : R)
        C = Default(C);
    return R;
}

// The installed collation's comparison (its answer cut to -1, 0 or 1) when
// there is one, else Default.
template <class S, class Hook, class Fallback>
int CompareVia(const Hook& Comparer, const S& S1, const S& S2, bool CaseSensitive, Fallback Default) {
    // The hook isn't told about CaseSensitive, so callers must pass the hook that matches the
    // flag. Pointer and length are handed over, so embedded null characters don't end the text.
    if (Comparer) return Sign(Comparer(S1.data(), S1.size(), S2.data(), S2.size()));
    return Default(S1.data(), S1.size(), S2.data(), S2.size(), CaseSensitive);
}

template <class S> S TrimImpl(const S& Text, bool Left, bool Right) {
    using UCh = std::make_unsigned_t<typename S::value_type>;
    // B and E bound the half-open range to keep. For " a " they end at 1 and 2, leaving "a"; for
    // an all-blank text B reaches E and the result is empty.
    std::size_t B = 0, E = Text.size();
    // The unsigned cast matters: as a signed char an accented letter would be negative, hence <= '
    // ', and would be trimmed away.
    if (Left)
        while (B < E && static_cast<UCh>(Text[B]) <= ' ')
            ++B;
    if (Right)
        while (E > B && static_cast<UCh>(Text[E - 1]) <= ' ')
            --E;
    return Text.substr(B, E - B);
}

} // namespace

void SetStringCollation(const TStringCollation& Collation) {
    Installed() = Collation;
}

// The reference is to the live record. A caller that wants to restore the present collation later
// must take a copy before calling SetStringCollation.
const TStringCollation& GetStringCollation() {
    return Installed();
}

char DefaultAnsiUpperChar(char C) {
    const unsigned char B = U8(C);
    if (B >= 'a' && B <= 'z') return static_cast<char>(B - 32);
    // Accented letters are 32 apart as well: 0xE9 becomes 0xC9. 0xF7 is the division sign and
    // would wrongly turn into the multiplication sign 0xD7.
    if (B >= 0xE0 && B <= 0xFE && B != 0xF7) return static_cast<char>(B - 32);
    switch (B) {
    case 0x9A:
        return static_cast<char>(0x8A); // s caron
    case 0x9C:
        return static_cast<char>(0x8C); // oe
    case 0x9E:
        return static_cast<char>(0x8E); // z caron
    // Subtracting 32 would give 0xDF, a different letter, so this one needs its own case.
    case 0xFF:
        return static_cast<char>(0x9F); // y diaeresis
    default:
        return C;
    }
}

char DefaultAnsiLowerChar(char C) {
    const unsigned char B = U8(C);
    if (B >= 'A' && B <= 'Z') return static_cast<char>(B + 32);
    // Mirror of the range in DefaultAnsiUpperChar. 0xD7 is a sign, and 0xDF is left out because it
    // is already lower case.
    if (B >= 0xC0 && B <= 0xDE && B != 0xD7) return static_cast<char>(B + 32);
    switch (B) {
    case 0x8A:
        return static_cast<char>(0x9A);
    case 0x8C:
        return static_cast<char>(0x9C);
    case 0x8E:
        return static_cast<char>(0x9E);
    case 0x9F:
        return static_cast<char>(0xFF);
    default:
        return C;
    }
}

WideChar DefaultWideUpperChar(WideChar C) {
    if (C < 0x80) return (C >= 'a' && C <= 'z') ? static_cast<WideChar>(C - 32) : C;
    if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return static_cast<WideChar>(C - 32);
    // The capital lies outside Latin-1, so the fixed distance of 32 doesn't apply;
    // DefaultWideLowerChar has the reverse step.
    if (C == 0xFF) return 0x178;
    // Latin Extended-A: pairs at (even upper, odd lower), except the runs
    // 0x139..0x148 and 0x179..0x17E which pair (odd upper, even lower).
    if ((C >= 0x100 && C <= 0x12F) || (C >= 0x132 && C <= 0x137) || (C >= 0x14A && C <= 0x177))
        return (C & 1) ? static_cast<WideChar>(C - 1) : C;
    // Here the even code is the lower case: 0x13A becomes 0x139. Codes between the runs, such as
    // 0x138 and 0x149, have no pair in this table and stay as they are.
    if ((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E))
        return (C & 1) ? C : static_cast<WideChar>(C - 1);
    // Greek and Cyrillic.
    if ((C >= 0x3B1 && C <= 0x3C1) || (C >= 0x3C3 && C <= 0x3C9)) return static_cast<WideChar>(C - 32);
    // Subtracting 32 would land on 0x3A2, which is no letter. Both small sigmas share the capital
    // 0x3A3, so upper-casing and then lower-casing turns 0x3C2 into 0x3C3.
    if (C == 0x3C2) return 0x3A3; // final sigma
    if (C >= 0x430 && C <= 0x44F) return static_cast<WideChar>(C - 32);
    // This Cyrillic block sits 80 from its capitals, not 32: 0x451 becomes 0x401.
    if (C >= 0x450 && C <= 0x45F) return static_cast<WideChar>(C - 80);
    return C;
}

WideChar DefaultWideLowerChar(WideChar C) {
    if (C < 0x80) return (C >= 'A' && C <= 'Z') ? static_cast<WideChar>(C + 32) : C;
    if (C >= 0xC0 && C <= 0xDE && C != 0xD7) return static_cast<WideChar>(C + 32);
    if (C == 0x178) return 0xFF;
    // The same runs as in DefaultWideUpperChar, with the parity test turned round: 0x100 becomes
    // 0x101 and 0x101 stays. A change to the runs must be made in both functions.
    if ((C >= 0x100 && C <= 0x12F) || (C >= 0x132 && C <= 0x137) || (C >= 0x14A && C <= 0x177))
        return (C & 1) ? C : static_cast<WideChar>(C + 1);
    if ((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E))
        return (C & 1) ? static_cast<WideChar>(C + 1) : C;
    // The gap at 0x3A2 is skipped because no capital letter has that code.
    if ((C >= 0x391 && C <= 0x3A1) || (C >= 0x3A3 && C <= 0x3A9)) return static_cast<WideChar>(C + 32);
    if (C >= 0x410 && C <= 0x42F) return static_cast<WideChar>(C + 32);
    if (C >= 0x400 && C <= 0x40F) return static_cast<WideChar>(C + 80);
    return C;
}

AnsiString Trim(const AnsiString& S) {
    return TrimImpl(S, true, true);
}
AnsiString TrimLeft(const AnsiString& S) {
    return TrimImpl(S, true, false);
}
AnsiString TrimRight(const AnsiString& S) {
    return TrimImpl(S, false, true);
}
WideString Trim(const WideString& S) {
    return TrimImpl(S, true, true);
}
WideString TrimLeft(const WideString& S) {
    return TrimImpl(S, true, false);
}
WideString TrimRight(const WideString& S) {
    return TrimImpl(S, false, true);
}

// Bytes outside 'a'..'z' are untouched whatever collation is installed, which makes the result the
// same under every locale.
AnsiString UpperCase(const AnsiString& S) {
    AnsiString R = S;
    for (char& C : R)
        C = AsciiUpper(C);
    return R;
}

AnsiString LowerCase(const AnsiString& S) {
    AnsiString R = S;
    for (char& C : R)
        C = AsciiLower(C);
    return R;
}

// Returns the raw difference, not just -1, 0 or 1: "a" against "c" gives -2, and so does "ab"
// against "abcd" by length. Callers should test only the sign.
int CompareStr(const AnsiString& S1, const AnsiString& S2) {
    const std::size_t N = std::min(S1.size(), S2.size());
    for (std::size_t I = 0; I < N; ++I)
        if (S1[I] != S2[I]) return static_cast<int>(U8(S1[I])) - static_cast<int>(U8(S2[I]));
    return static_cast<int>(S1.size()) - static_cast<int>(S2.size());
}

// Folding to upper case puts '_' (95) after the letters: "_" against "a" gives 95 - 65 = 30. The
// built-in AnsiCompareText folds to lower case and orders that pair the other way.
int CompareText(const AnsiString& S1, const AnsiString& S2) {
    const std::size_t N = std::min(S1.size(), S2.size());
    for (std::size_t I = 0; I < N; ++I) {
        const int A = U8(AsciiUpper(S1[I]));
        const int B = U8(AsciiUpper(S2[I]));
        if (A != B) return A - B;
    }
    return static_cast<int>(S1.size()) - static_cast<int>(S2.size());
}

// ASCII folding never changes a length, so unequal sizes settle the answer without looking at the
// characters.
bool SameText(const AnsiString& S1, const AnsiString& S2) {
    return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

bool SameStr(const AnsiString& S1, const AnsiString& S2) {
    return S1 == S2;
}

AnsiString AnsiUpperCase(const AnsiString& S) {
    return ChangeCase(Installed().UpperCase, S, DefaultAnsiUpperChar);
}

AnsiString AnsiLowerCase(const AnsiString& S) {
    return ChangeCase(Installed().LowerCase, S, DefaultAnsiLowerChar);
}

// The hook and the flag must agree: CompareStr goes with true, CompareText with false.
int AnsiCompareStr(const AnsiString& S1, const AnsiString& S2) {
    return CompareVia(Installed().CompareStr, S1, S2, true, DefaultAnsiCompare);
}

int AnsiCompareText(const AnsiString& S1, const AnsiString& S2) {
    return CompareVia(Installed().CompareText, S1, S2, false, DefaultAnsiCompare);
}

// Equality is whatever the installed collation says, so with a hook two texts may count as same
// without being identical byte for byte.
bool AnsiSameStr(const AnsiString& S1, const AnsiString& S2) {
    return AnsiCompareStr(S1, S2) == 0;
}
bool AnsiSameText(const AnsiString& S1, const AnsiString& S2) {
    return AnsiCompareText(S1, S2) == 0;
}

// A null pointer counts as the empty text, so null and "" compare equal.
int AnsiStrComp(const char* S1, const char* S2) {
    return AnsiCompareStr(S1 ? S1 : "", S2 ? S2 : "");
}
int AnsiStrIComp(const char* S1, const char* S2) {
    return AnsiCompareText(S1 ? S1 : "", S2 ? S2 : "");
}

WideString WideUpperCase(const WideString& S) {
    return ChangeCase(Installed().WideUpperCase, S, DefaultWideUpperChar);
}

WideString WideLowerCase(const WideString& S) {
    return ChangeCase(Installed().WideLowerCase, S, DefaultWideLowerChar);
}

int WideCompareStr(const WideString& S1, const WideString& S2) {
    return CompareVia(Installed().WideCompareStr, S1, S2, true, DefaultWideCompare);
}

int WideCompareText(const WideString& S1, const WideString& S2) {
    return CompareVia(Installed().WideCompareText, S1, S2, false, DefaultWideCompare);
}

bool WideSameStr(const WideString& S1, const WideString& S2) {
    return WideCompareStr(S1, S2) == 0;
}
bool WideSameText(const WideString& S1, const WideString& S2) {
    return WideCompareText(S1, S2) == 0;
}

AnsiString QuotedStr(const AnsiString& S) {
    return AnsiQuotedStr(S, '\'');
}

// Doubling each inner quote is what lets AnsiExtractQuotedStr find the true end: it's with a
// single quote becomes 'it''s'.
AnsiString AnsiQuotedStr(const AnsiString& S, char Quote) {
    AnsiString R;
    R.reserve(S.size() + 2);
    R += Quote;
    for (char C : S) {
        if (C == Quote) R += Quote;
        R += C;
    }
    R += Quote;
    return R;
}

// An empty result may mean an empty quoted text or no quote at Pos; only a moved Pos tells the two
// apart.
AnsiString AnsiExtractQuotedStr(const AnsiString& Src, std::size_t& Pos, char Quote) {
    if (Pos >= Src.size() || Src[Pos] != Quote) return AnsiString();
    AnsiString R;
    std::size_t I = Pos + 1;
    while (I < Src.size()) {
        if (Src[I] == Quote) {
            // Two quotes in a row stand for one character. Reading 'it''s' from 0 collects it's
            // and leaves Pos at 7, just past the closing quote.
            if (I + 1 < Src.size() && Src[I + 1] == Quote) {
                R += Quote;
                I += 2;
                continue;
            }
            ++I; // the closing quote
            break;
        }
        R += Src[I++];
    }
    Pos = I;
    return R;
}

// An unterminated 'abc comes back whole, since extraction ran to the end and the last character is
// no quote. Text after a closing quote is dropped: 'a'b gives a.
AnsiString AnsiDequotedStr(const AnsiString& S, char Quote) {
    std::size_t Pos = 0;
    AnsiString R = AnsiExtractQuotedStr(S, Pos, Quote);
    // Not quoted at both ends and nothing (or everything) was taken: the
    // text stays as it is.
    if ((R.empty() || Pos >= S.size()) && !S.empty() && (S.front() != Quote || S.back() != Quote)) return S;
    return R;
}

AnsiString StringReplace(const AnsiString& S, const AnsiString& OldPattern, const AnsiString& NewPattern,
                         TReplaceFlags Flags) {
    // An empty pattern would match at the same place for ever under rfReplaceAll.
    if (OldPattern.empty() || S.empty()) return S;
    AnsiString SearchStr = S;
    AnsiString Pattern = OldPattern;
    // Matching runs on the upper-cased copies while output is cut from S, so the untouched parts
    // keep their case. That works only while positions in SearchStr and S correspond.
    if (Flags & rfIgnoreCase) {
        SearchStr = AnsiUpperCase(S);
        Pattern = AnsiUpperCase(OldPattern);
        // A collation that changes lengths would break the positions below.
        if (SearchStr.size() != S.size() || Pattern.size() != OldPattern.size()) {
            SearchStr = S;
            Pattern = OldPattern;
            for (char& C : SearchStr)
                C = DefaultAnsiUpperChar(C);
            for (char& C : Pattern)
                C = DefaultAnsiUpperChar(C);
        }
    }
    AnsiString Result;
    std::size_t From = 0;
    while (From <= SearchStr.size()) {
        const std::size_t Found = SearchStr.find(Pattern, From);
        if (Found == AnsiString::npos) break;
        Result.append(S, From, Found - From);
        Result += NewPattern;
        // Searching resumes after the match in the source text, so inserted text is not searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa" and ends.
        From = Found + Pattern.size();
        if (!(Flags & rfReplaceAll)) break;
    }
    if (From < S.size()) Result.append(S, From, AnsiString::npos);
    return Result;
}

bool IsValidIdent(const AnsiString& Ident, bool AllowDots) {
    auto IsAlpha = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; };
    auto IsAlnum = [&](char C) { return IsAlpha(C) || (C >= '0' && C <= '9'); };
    if (Ident.empty()) return false;
    // True at the start of each dot-separated part, where a digit or another dot is refused;
    // "A..B" fails at the second dot.
    bool AtStart = true;
    for (char C : Ident) {
        if (AtStart) {
            if (!IsAlpha(C)) return false;
            AtStart = false;
        } else if (C == '.' && AllowDots) {
            AtStart = true;
        } else if (!IsAlnum(C)) {
            return false;
        }
    }
    // Still at a start means the text ended in a dot, as in "Unit.".
    return !AtStart;
}

Integer Pos(const AnsiString& SubStr, const AnsiString& S) {
    // A standard find would report an empty pattern at index 0, hence position 1; here it counts
    // as absent.
    if (SubStr.empty()) return 0;
    const std::size_t P = S.find(SubStr);
    return P == AnsiString::npos ? 0 : static_cast<Integer>(P) + 1;
}

Integer Pos(char C, const AnsiString& S) {
    const std::size_t P = S.find(C);
    return P == AnsiString::npos ? 0 : static_cast<Integer>(P) + 1;
}

// The result counts from the start of S, not from Offset: PosEx("l", "hello", 4) gives 4. Passing
// the last result plus 1 finds the next match.
Integer PosEx(const AnsiString& SubStr, const AnsiString& S, Integer Offset) {
    if (SubStr.empty() || Offset < 1 || static_cast<std::size_t>(Offset) > S.size()) return 0;
    const std::size_t P = S.find(SubStr, static_cast<std::size_t>(Offset) - 1);
    return P == AnsiString::npos ? 0 : static_cast<Integer>(P) + 1;
}

// Despite the prefix this is a byte search that doesn't consult the collation.
Integer AnsiPos(const AnsiString& SubStr, const AnsiString& S) {
    return Pos(SubStr, S);
}

Integer Pos(const WideString& SubStr, const WideString& S) {
    if (SubStr.empty()) return 0;
    const std::size_t P = S.find(SubStr);
    return P == WideString::npos ? 0 : static_cast<Integer>(P) + 1;
}

namespace {

// Raising Index to 1 doesn't shorten Count: for "hello", Index -1 and Count 2 give "he". An Index
// past the end is caught first because substr would throw; an overlong Count is cut by substr.
template <class S> S CopyImpl(const S& Text, Integer Index, Integer Count) {
    if (Index < 1) Index = 1;
    if (Count <= 0 || static_cast<std::size_t>(Index) > Text.size()) return S();
    return Text.substr(static_cast<std::size_t>(Index) - 1, static_cast<std::size_t>(Count));
}

template <class S> void DeleteImpl(S& Text, Integer Index, Integer Count) {
    // Unlike CopyImpl, an Index below 1 is not clamped but makes the call do nothing.
    if (Index < 1 || Count <= 0 || static_cast<std::size_t>(Index) > Text.size()) return;
    Text.erase(static_cast<std::size_t>(Index) - 1, static_cast<std::size_t>(Count));
}

template <class S> void InsertImpl(const S& Source, S& Text, Integer Index) {
    if (Index < 1) Index = 1;
    // The limit keeps insert from throwing: Index 9 in a text of 3 characters gives min(8, 3) = 3,
    // the end.
    const std::size_t At = std::min(static_cast<std::size_t>(Index) - 1, Text.size());
    Text.insert(At, Source);
}

} // namespace

AnsiString Copy(const AnsiString& S, Integer Index, Integer Count) {
    return CopyImpl(S, Index, Count);
}
WideString Copy(const WideString& S, Integer Index, Integer Count) {
    return CopyImpl(S, Index, Count);
}
void Delete(AnsiString& S, Integer Index, Integer Count) {
    DeleteImpl(S, Index, Count);
}
void Delete(WideString& S, Integer Index, Integer Count) {
    DeleteImpl(S, Index, Count);
}
void Insert(const AnsiString& Source, AnsiString& S, Integer Index) {
    InsertImpl(Source, S, Index);
}
void Insert(const WideString& Source, WideString& S, Integer Index) {
    InsertImpl(Source, S, Index);
}

// The test also stops a negative Count from becoming a huge unsigned length.
AnsiString StringOfChar(char C, Integer Count) {
    return Count > 0 ? AnsiString(static_cast<std::size_t>(Count), C) : AnsiString();
}

WideString StringOfChar(WideChar C, Integer Count) {
    return Count > 0 ? WideString(static_cast<std::size_t>(Count), C) : WideString();
}

AnsiString AdjustLineBreaks(const AnsiString& S) {
    AnsiString R;
    R.reserve(S.size() + S.size() / 8);
    for (std::size_t I = 0; I < S.size(); ++I) {
        const char C = S[I];
        if (C == '\r' || C == '\n') {
            // A pair of different break characters is one break.
            if (I + 1 < S.size() && (S[I + 1] == '\r' || S[I + 1] == '\n') && S[I + 1] != C) ++I;
            R += "\r\n";
        } else {
            R += C;
        }
    }
    return R;
}

// Every character of Delimiters is a delimiter by itself: "./" in "a/b.c" gives 4, the dot.
Integer LastDelimiter(const AnsiString& Delimiters, const AnsiString& S) {
    const std::size_t P = S.find_last_of(Delimiters);
    return P == AnsiString::npos ? 0 : static_cast<Integer>(P) + 1;
}

bool StartsText(const AnsiString& SubText, const AnsiString& Text) {
    return SubText.size() <= Text.size() && AnsiSameText(Text.substr(0, SubText.size()), SubText);
}

// The size test must come first, as the unsigned subtraction would otherwise wrap round.
bool EndsText(const AnsiString& SubText, const AnsiString& Text) {
    return SubText.size() <= Text.size() && AnsiSameText(Text.substr(Text.size() - SubText.size()), SubText);
}

bool StartsStr(const AnsiString& SubText, const AnsiString& Text) {
    return Text.compare(0, SubText.size(), SubText) == 0 && SubText.size() <= Text.size();
}

bool EndsStr(const AnsiString& SubText, const AnsiString& Text) {
    return SubText.size() <= Text.size() &&
           Text.compare(Text.size() - SubText.size(), SubText.size(), SubText) == 0;
}

// Only presence matters here, so a collation that changes lengths does no harm. An empty SubText
// is found in any text.
bool ContainsText(const AnsiString& Text, const AnsiString& SubText) {
    return AnsiUpperCase(Text).find(AnsiUpperCase(SubText)) != AnsiString::npos;
}
