/*
 * Compares UTF-16 texts by turning each character into weighted elements and then comparing the
 * two element lists level by level. WeighChar classifies a character and looks up its accent or
 * expansion, Elements applies the flags to that result and moves hyphens and apostrophes to a
 * second list, and WordSortCompare runs its passes over both. The tables are read-only and no
 * result is kept between calls.
 */
#include "platform/os/Collation.h"

#include "platform/os/CollationData.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <vector>

namespace {

// The group fills the top byte of a primary weight, so the numeric order here is the sort order:
// the digit 9 is 0x03000009 and stays below the letter a, 0x04000061.
enum TGroup : std::uint32_t { gSpace = 1, gSymbol = 2, gDigit = 3, gLetter = 4 };

using TElement = TCollationElement;

struct TMark {
    std::size_t Position; // elements before it
    WideChar Char;
};

// Binary search, so Decompositions must stay sorted by Code in ascending order; null means the
// character has no entry.
const TDecomposition* FindDecomposition(WideChar C) {
    const TDecomposition* End = Decompositions + DecompositionCount;
    const TDecomposition* It = std::lower_bound(
        Decompositions, End, C, [](const TDecomposition& D, WideChar Code) { return D.Code < Code; });
    return It != End && It->Code == C ? It : nullptr;
}

bool IsMark(WideChar C) {
    return C == u'-' || C == 0x00AD || C == 0x2010 || C == 0x2011 || C == u'\'' || C == 0x2019;
}

bool IsIgnorableControl(WideChar C) {
    return (C < 0x20 && C != u'\t' && C != u'\n' && C != u'\r' && C != 0x0B && C != 0x0C) ||
           (C >= 0x7F && C <= 0x9F) || C == 0x200B || C == 0xFEFF;
}

bool IsSpace(WideChar C) {
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == 0x0B || C == 0x0C || C == 0x00A0 ||
           (C >= 0x2000 && C <= 0x200A) || C == 0x3000;
}

// The tests run upwards through the codes and rely on the earlier ones having returned. Codes
// 0x2B0 to 0x36F match none of them and fail the last line, so modifier letters and combining
// marks sort as symbols.
bool IsLetterCode(WideChar C) {
    if ((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z')) return true;
    if (C < 0xC0) return C == 0xAA || C == 0xB5 || C == 0xBA;
    if (C == 0xD7 || C == 0xF7) return false;
    if (C < 0x2B0) return true; // Latin-1 letters, Latin Extended-A/B, IPA
    if (C >= 0x370 && C < 0x2000)
        return C != 0x37E && C != 0x387 && C != 0x3F6; // Greek .. Latin Ext Additional
    if (C >= 0x2000 && C < 0x3000) return false;       // punctuation, symbols, arrows, box drawing ...
    if (C >= 0xD800 && C < 0xF900) return false;       // surrogates and private use
    if (C >= 0xFE30 && C < 0xFE70) return false;
    if (C >= 0xFF00 && C < 0xFF10) return false;
    return C >= 0x3000 && C != 0x3000 && !(C >= 0x3001 && C <= 0x303F);
}

// Letters that are variants of another letter without a canonical
// decomposition.
WideChar VariantBase(WideChar Lower) {
    switch (Lower) {
    case 0x00F8:
        return u'o'; // ø
    case 0x0111:
        return u'd'; // đ
    case 0x00F0:
        return u'd'; // ð
    case 0x0142:
        return u'l'; // ł
    case 0x0140:
        return u'l'; // ŀ
    case 0x0127:
        return u'h'; // ħ
    case 0x0167:
        return u't'; // ŧ
    case 0x0131:
        return u'i'; // ı
    case 0x0138:
        return u'k'; // ĸ
    case 0x017F:
        return u's'; // ſ
    case 0x0192:
        return u'f'; // ƒ
    case 0x0149:
        return u'n'; // ŉ
    case 0x00AA:
        return u'a'; // ª
    case 0x00BA:
        return u'o'; // º
    case 0x00B5:
        return 0x03BC; // µ is mu
    case 0x03C2:
        return 0x03C3; // final sigma
    default:
        return 0;
    }
}

// An expansion may have at most two letters, the size of TCharWeights::E, and they must be
// lower-case ASCII because WeighChar uses them directly as primary values.
const char* Expansion(WideChar Lower) {
    switch (Lower) {
    case 0x00E6:
        return "ae";
    case 0x0153:
        return "oe";
    case 0x00DF:
        return "ss";
    case 0x00FE:
        return "th";
    case 0x0133:
        return "ij";
    default:
        return nullptr;
    }
}

// Accent numbers: decompositions use 1..2^16; the variants and the expanded
// letters weigh more than any of them.
constexpr std::uint32_t VariantAccent = 0x10000;
constexpr std::uint32_t ExpansionAccent = 0x20000;

void Elements(const WideChar* S, std::size_t Length, DWORD Flags, std::vector<TElement>& Out,
              std::vector<TMark>& Marks) {
    for (std::size_t I = 0; I < Length; ++I) {
        const TCharWeights W = WeighChar(S[I]);
        // Out.size() is read before this character adds anything: "co-op" gives four elements and
        // one mark with Position 2. CountedElements returns 0 for the same mark, so it does not
        // land in both lists.
        if (IsSeparateMark(W, Flags)) Marks.push_back({Out.size(), W.Char});
        const unsigned Count = CountedElements(W, Flags);
        for (unsigned K = 0; K < Count; ++K)
            Out.push_back(W.E[K]);
    }
}

// Length decides only when the common part is equal. After a primary result of 0 both lists have
// the same length, so in the later passes only the keys decide.
template <class F> int CompareBy(const std::vector<TElement>& A, const std::vector<TElement>& B, F Key) {
    std::size_t N = std::min(A.size(), B.size());
    for (std::size_t I = 0; I < N; ++I) {
        auto KA = Key(A[I]), KB = Key(B[I]);
        if (KA != KB) return KA < KB ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : A.size() < B.size() ? -1 : 1;
}

// Greek capitals with tonos or dialytika and their small letters.
const WideChar GreekAccented[][2] = {{0x0386, 0x03AC}, {0x0388, 0x03AD}, {0x0389, 0x03AE},
                                     {0x038A, 0x03AF}, {0x038C, 0x03CC}, {0x038E, 0x03CD},
                                     {0x038F, 0x03CE}, {0x03AA, 0x03CA}, {0x03AB, 0x03CB}};

} // namespace

TCharWeights WeighChar(WideChar C) {
    TCharWeights W{TCharWeights::Weighted, 1, C, {}};
    auto One = [&W](TCharWeights::TKind Kind, TElement E) {
        W.Kind = Kind;
        W.E[0] = E;
        return W;
    };
    if (IsIgnorableControl(C)) {
        W.Count = 0;
        return One(TCharWeights::Ignored, {});
    }
    // A mark keeps the symbol element it has under SORT_STRINGSORT.
    if (IsMark(C)) return One(TCharWeights::Mark, {(gSymbol << 24) | C, 0, 0});
    if (IsSpace(C)) return One(TCharWeights::Space, {(gSpace << 24) | C, 0, 0});
    if (C >= u'0' && C <= u'9') return One(TCharWeights::Weighted, {(gDigit << 24) | (C - u'0'), 0, 0});
    if (C == 0xB9 || C == 0xB2 || C == 0xB3) {
        std::uint32_t Digit = C == 0xB9 ? 1 : C == 0xB2 ? 2 : 3;
        return One(TCharWeights::Weighted, {(gDigit << 24) | Digit, VariantAccent, 0});
    }
    if (!IsLetterCode(C)) return One(TCharWeights::Symbol, {(gSymbol << 24) | C, 0, 0});
    const WideChar Lower = WideLowerChar(C);
    const std::uint8_t Upper = Lower != C ? 1 : 0;
    if (const char* Ex = Expansion(Lower)) {
        W.Count = 0;
        for (const char* P = Ex; *P; ++P)
            W.E[W.Count++] = {(gLetter << 24) | static_cast<std::uint32_t>(*P), ExpansionAccent, Upper};
        return W;
    }
    std::uint32_t Accent = 0;
    WideChar Base = Lower;
    // The table is searched with the original character, so a capital may yield a capital base,
    // which has to be lowered to share the primary weight of the small letter.
    if (const TDecomposition* D = FindDecomposition(C)) {
        Base = WideLowerChar(D->Base);
        Accent = D->Accent;
    } else if (WideChar V = VariantBase(Lower)) {
        Base = V;
        // Adding the code keeps variants of one base apart: ð gets 0x100F0 and đ 0x10111, so ð
        // sorts first.
        Accent = VariantAccent + Lower;
    }
    return One(TCharWeights::Weighted, {(gLetter << 24) | Base, Accent, Upper});
}

WideChar WideUpperChar(WideChar C) {
    for (const auto& Pair : GreekAccented)
        if (Pair[1] == C) return Pair[0];
    return DefaultWideUpperChar(C);
}

WideChar WideLowerChar(WideChar C) {
    for (const auto& Pair : GreekAccented)
        if (Pair[0] == C) return Pair[1];
    return DefaultWideLowerChar(C);
}

int WordSortCompare(const WideChar* S1, std::size_t Length1, const WideChar* S2, std::size_t Length2,
                    DWORD Flags) {
    std::vector<TElement> E1, E2;
    std::vector<TMark> M1, M2;
    E1.reserve(Length1);
    E2.reserve(Length2);
    Elements(S1, Length1, Flags, E1, M1);
    Elements(S2, Length2, Flags, E2, M2);
    // Each pass covers the whole text before the next begins, so "áb" against "ac" is settled by b
    // and c and the accent is not looked at.
    if (int R = CompareBy(E1, E2, [](const TElement& E) { return E.Primary; })) return R;
    if (!(Flags & NORM_IGNORENONSPACE))
        if (int R = CompareBy(E1, E2, [](const TElement& E) { return E.Secondary; })) return R;
    if (!(Flags & NORM_IGNORECASE))
        if (int R = CompareBy(E1, E2, [](const TElement& E) { return E.Tertiary; })) return R;
    std::size_t N = std::min(M1.size(), M2.size());
    for (std::size_t I = 0; I < N; ++I) {
        // A mark further right sorts first: "co-op" has Position 2 and "c-oop" Position 1, so
        // "co-op" is the smaller.
        if (M1[I].Position != M2[I].Position) return M1[I].Position > M2[I].Position ? -1 : 1;
        if (M1[I].Char != M2[I].Char) return M1[I].Char < M2[I].Char ? -1 : 1;
    }
    if (M1.size() != M2.size()) return M1.size() < M2.size() ? -1 : 1;
    // Equal does not mean identical: ignored characters leave no trace, so texts that differ only
    // in U+200B end here.
    return 0;
}

WideChar BaseLetterOf(WideChar C) {
    if (const TDecomposition* D = FindDecomposition(C)) return D->Base;
    WideChar Lower = WideLowerChar(C);
    // Limits the result to ASCII bases, so the Greek answers of VariantBase are not used here. Ø
    // differs from its lower case ø, so its base o is raised to O.
    if (WideChar V = VariantBase(Lower); V && V < 0x80) return Lower == C ? V : WideUpperChar(V);
    return C;
}

bool IsLetterChar(WideChar C) {
    return IsLetterCode(C);
}
