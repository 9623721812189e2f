// Data of the collation (CollationData.cpp).
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <cstdint>

struct TDecomposition {
    char16_t Code;
    char16_t Base;
    std::uint16_t Accent;
};

extern const TDecomposition Decompositions[];
extern const std::size_t DecompositionCount;

// One sort element: primary weight (group << 24 | value), accent, case.
struct TCollationElement {
    std::uint32_t Primary;
    std::uint32_t Secondary;
    std::uint8_t Tertiary;
};

// What one character adds to a text's sort elements, before the flags.
// Marks (hyphens, apostrophes) keep their symbol element for SORT_STRINGSORT.
struct TCharWeights {
    enum TKind : std::uint8_t { Ignored, Mark, Space, Symbol, Weighted };
    TKind Kind;
    std::uint8_t Count; // elements in E (0..2)
    WideChar Char;
    TCollationElement E[2];
};

TCharWeights WeighChar(WideChar C);

// How many of W's elements count under the flags (marks counted apart).
inline unsigned CountedElements(const TCharWeights& W, DWORD Flags) {
    switch (W.Kind) {
    case TCharWeights::Ignored:
        return 0;
    case TCharWeights::Mark:
        return (Flags & SORT_STRINGSORT) && !(Flags & NORM_IGNORESYMBOLS) ? 1 : 0;
    case TCharWeights::Space:
    case TCharWeights::Symbol:
        return Flags & NORM_IGNORESYMBOLS ? 0 : 1;
    default:
        return W.Count;
    }
}

// Whether W is a mark kept apart, compared after the three levels.
inline bool IsSeparateMark(const TCharWeights& W, DWORD Flags) {
    return W.Kind == TCharWeights::Mark && !(Flags & (SORT_STRINGSORT | NORM_IGNORESYMBOLS));
}
