/*
 * Parses a file mask once into a list of elements and then matches whole names against that list.
 * The TMask constructor does the syntax checking and upper-cases literals and sets, so Matches
 * only has to upper-case the name and walk the elements. MatchesMask builds a temporary TMask per
 * call; code testing many names against one mask avoids repeated parsing by keeping a TMask.
 */
#include "platform/db/Mask.h"

#include "platform/rtl/StrUtils.h"

const char* const SInvalidMask = "Invalid mask '%s' at position %d";

namespace {

// Index is zero-based, while the message and Position both carry Index + 1.
[[noreturn]] void InvalidMask(const AnsiString& Mask, std::size_t Index) {
    EMaskException E(SInvalidMask, {Mask, static_cast<Integer>(Index + 1)});
    E.Position = static_cast<Integer>(Index + 1);
    throw E;
}

// Falls back to the original character when its upper-case form is not exactly one char, because
// an element holds a single char.
char UpperChar(char C) {
    AnsiString U = AnsiUpperCase(AnsiString(1, C));
    return U.size() == 1 ? U[0] : C;
}

} // namespace

TMask::TMask(const AnsiString& MaskValue) {
    const std::size_t Len = MaskValue.size();
    // Literals come from the upper-cased mask in one call; a case mapping that
    // changed the length leaves them to one call each.
    const AnsiString Upper = AnsiUpperCase(MaskValue);
    const bool SameLength = Upper.size() == Len;
    std::size_t I = 0;
    while (I < Len) {
        char C = MaskValue[I];
        TMaskElement E;
        if (C == '*') {
            ++I;
            // Adjacent stars collapse, so "a**b" yields the same three elements as "a*b".
            if (!FElements.empty() && FElements.back().Kind == mkStar) continue;
            E.Kind = mkStar;
        } else if (C == '?') {
            ++I;
            E.Kind = mkAny;
        } else if (C == '[') {
            const std::size_t Open = I++;
            bool Negate = false;
            if (I < Len && MaskValue[I] == '!') {
                Negate = true;
                ++I;
            }
            AnsiString Members;
            bool Closed = false;
            while (I < Len) {
                unsigned char First = static_cast<unsigned char>(MaskValue[I]);
                if (First == ']') {
                    if (Members.empty()) InvalidMask(MaskValue, I);
                    Closed = true;
                    ++I;
                    break;
                }
                // "x-y" is a range unless the '-' closes the set.
                if (I + 2 < Len && MaskValue[I + 1] == '-' && MaskValue[I + 2] != ']') {
                    unsigned char Last = static_cast<unsigned char>(MaskValue[I + 2]);
                    if (Last < First) InvalidMask(MaskValue, I);
                    // V is wider than a char so that a range ending at code 255 terminates instead
                    // of wrapping to 0.
                    for (unsigned V = First; V <= Last; ++V)
                        Members += static_cast<char>(V);
                    I += 3;
                } else {
                    Members += static_cast<char>(First);
                    ++I;
                }
            }
            if (!Closed) InvalidMask(MaskValue, Open);
            E.Kind = mkSet;
            for (char M : AnsiUpperCase(Members))
                E.Set.set(static_cast<unsigned char>(M));
            // Flipping must come after upper-casing: "[!a]" sets the bit for 'A' and then clears
            // it, so both "a" and "A" are refused.
            if (Negate) E.Set.flip();
        } else {
            ++I;
            E.Kind = mkChar;
            E.Char = SameLength ? Upper[I - 1] : UpperChar(C);
        }
        FElements.push_back(E);
    }
}

bool TMask::Matches(const AnsiString& FileName) const {
    const AnsiString Name = AnsiUpperCase(FileName);
    const std::size_t N = Name.size(), M = FElements.size();
    // Greedy walk with one backtracking point: the latest star. Every other
    // element takes exactly one character, so retrying from the latest star
    // is enough and the walk stays O(N * M).
    std::size_t S = 0, E = 0;
    // StarE == M means no star has been passed yet, since a real element index is below M.
    std::size_t StarE = M, StarS = 0;
    while (S < N) {
        if (E < M) {
            const TMaskElement& El = FElements[E];
            if (El.Kind == mkStar) {
                StarE = E++;
                StarS = S;
                continue;
            }
            unsigned char Ch = static_cast<unsigned char>(Name[S]);
            bool Ok = El.Kind == mkAny || (El.Kind == mkChar && static_cast<unsigned char>(El.Char) == Ch) ||
                      (El.Kind == mkSet && El.Set.test(Ch));
            if (Ok) {
                ++E;
                ++S;
                continue;
            }
        }
        if (StarE == M) return false;
        // The star takes one more character and the elements after it start again. With "*ab" on
        // "aab", 'B' fails at the second character, StarS becomes 1, and "ab" then matches from
        // there.
        E = StarE + 1;
        S = ++StarS;
    }
    // The name is used up, so only a star, which accepts an empty run, may remain: "a*" matches
    // "a".
    while (E < M && FElements[E].Kind == mkStar)
        ++E;
    return E == M;
}

bool MatchesMask(const AnsiString& FileName, const AnsiString& Mask) {
    return TMask(Mask).Matches(FileName);
}
