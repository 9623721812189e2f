// Data of the collation (CollationData.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

struct TDecomposition {
    char16_t Code;
    char16_t Base;
    std::uint16_t Accent;
};

extern const TDecomposition Decompositions[];
extern const std::size_t DecompositionCount;
