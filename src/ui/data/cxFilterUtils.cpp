#include "ui/data/cxFilterUtils.h"

#include "platform/rtl/StrUtils.h"

#include <vector>

namespace {

enum class TLikeTokenKind { Literal, One, AnyRun };

struct TLikeToken {
    TLikeTokenKind Kind;
    char Ch;
};

// Whether the run of non-AnyRun tokens [First, Last) matches Text at Pos.
bool SegmentMatchesAt(const std::vector<TLikeToken>& Tokens, size_t First, size_t Last, const char* Text,
                      size_t Pos) {
    for (size_t I = First; I < Last; ++I, ++Pos)
        if (Tokens[I].Kind == TLikeTokenKind::Literal && Tokens[I].Ch != Text[Pos]) return false;
    return true;
}

} // namespace

bool MatchLikePattern(const AnsiString& Text, const AnsiString& Pattern, char AnyRun, char OneChar,
                      char EscapeChar) {
    std::vector<TLikeToken> Tokens;
    Tokens.reserve(Pattern.size());
    const char* P = Pattern.c_str();
    const size_t PLen = Pattern.size();
    for (size_t I = 0; I < PLen; ++I) {
        char C = P[I];
        if (EscapeChar != '\0' && C == EscapeChar) {
            if (I + 1 < PLen) Tokens.push_back({TLikeTokenKind::Literal, P[++I]});
            // A trailing escape escapes nothing: the pattern ends there.
            continue;
        }
        if (C == AnyRun)
            Tokens.push_back({TLikeTokenKind::AnyRun, C});
        else if (C == OneChar)
            Tokens.push_back({TLikeTokenKind::One, C});
        else
            Tokens.push_back({TLikeTokenKind::Literal, C});
    }

    const char* T = Text.c_str();
    const size_t TLen = Text.size();
    const size_t Count = Tokens.size();

    // Segments are the runs between AnyRun tokens.
    size_t I = 0;
    size_t Pos = 0;
    // The leading segment is anchored at the start.
    while (I < Count && Tokens[I].Kind != TLikeTokenKind::AnyRun)
        ++I;
    if (I == Count) // no wildcard run at all
        return Count == TLen && SegmentMatchesAt(Tokens, 0, Count, T, 0);
    if (I > TLen || !SegmentMatchesAt(Tokens, 0, I, T, 0)) return false;
    Pos = I;

    // The trailing segment (after the last run) is anchored at the end.
    size_t LastRunEnd = Count;
    while (LastRunEnd > 0 && Tokens[LastRunEnd - 1].Kind != TLikeTokenKind::AnyRun)
        --LastRunEnd;
    const size_t TailLen = Count - LastRunEnd;

    while (true) {
        // I points at an AnyRun token; measure the run.
        size_t RunStart = I;
        while (I < Count && Tokens[I].Kind == TLikeTokenKind::AnyRun)
            ++I;
        size_t RunLen = I - RunStart;
        if (I == Count) {
            // A single final wildcard takes whatever remains; a longer final run
            // starts with a wildcard that is not the last, which needs a character.
            return RunLen == 1 || Pos < TLen;
        }
        if (Pos >= TLen) return false; // a non-final wildcard with no text left
        if (I == LastRunEnd) {
            // Only the anchored tail remains.
            if (TLen - Pos < TailLen) return false;
            return SegmentMatchesAt(Tokens, I, Count, T, TLen - TailLen);
        }
        // A middle segment: its leftmost occurrence leaves the most text for the rest.
        size_t SegEnd = I;
        while (Tokens[SegEnd].Kind != TLikeTokenKind::AnyRun)
            ++SegEnd;
        size_t SegLen = SegEnd - I;
        bool Found = false;
        for (size_t Start = Pos; Start + SegLen <= TLen; ++Start)
            if (SegmentMatchesAt(Tokens, I, SegEnd, T, Start)) {
                Pos = Start + SegLen;
                Found = true;
                break;
            }
        if (!Found) return false;
        I = SegEnd;
    }
}

bool GetNextSemicolonToken(const AnsiString& S, Integer& Pos, AnsiString& Token) {
    const Integer Len = static_cast<Integer>(S.size());
    if (Pos > Len) return false;
    Integer Start = Pos < 1 ? 1 : Pos;
    Integer End = Start;
    while (End <= Len && S[End - 1] != ';')
        ++End;
    Token = Trim(S.substr(Start - 1, End - Start));
    Pos = End + 1;
    return true;
}
