// A discrimination pattern in its three forms.
//
// PatternGrid: 50 columns (c = 1..50) by 35 rows (r = 1..35), 0 accept, 1 reject.
// PatternText: 1750 characters "0"/"1", column by column; position
//   35(c-1) + r (1-based) is cell (c, r).
// PackedPattern: 250 bytes, five per column, columns in order; column c at
//   5(c-1)..5(c-1)+4:
//     byte 0  bit k = row 1+k      (rows 1..8)
//     byte 1  bit k = row 9+k      (rows 9..16)
//     byte 2  bit k = row 17+k     (rows 17..24)
//     byte 3  bit k = row 25+k     (rows 25..32)
//     byte 4  bits 0..2 = rows 33..35, bits 3..7 zero (ignored when read)
//   a set bit is reject.
#pragma once

#include "platform/rtl/Types.h"

#include <array>
#include <cstddef>

constexpr int PatternColumns = 50;
constexpr int PatternRows = 35;
constexpr int PatternTextLength = PatternColumns * PatternRows; // 1750
constexpr int PackedPatternSize = 250;

struct TPatternGrid {
    // Invariant for grids this code builds: every cell is 0 or 1. Cells set
    // from outside may hold anything; packing treats non-1 as accept.
    std::array<std::array<Integer, PatternRows>, PatternColumns> Cells{};

    // 1-based, as everywhere else the pattern is addressed.
    Integer Get(int C, int R) const { return Cells[C - 1][R - 1]; }
    void Set(int C, int R, Integer Value) { Cells[C - 1][R - 1] = Value; }
    void Clear() { *this = TPatternGrid(); }
    bool operator==(const TPatternGrid&) const = default;
};

using TPackedPattern = std::array<Byte, PackedPatternSize>;

class TCanvas;

AnsiString PatternToText(const TPatternGrid& Pattern);
// "1" is reject, every other character (and a position past the end of a
// shorter text) accept.
TPatternGrid PatternFromText(const AnsiString& Text);
TPackedPattern PackPattern(const TPatternGrid& Pattern);
// Reads 250 bytes; bits 3..7 of each column's fifth byte are ignored.
TPatternGrid UnpackPattern(const Byte* Data);
// The reject cells.
Integer RejectedCells(const TPatternGrid& Pattern);
// "Rejected area: " with the rejected share in percent, two decimals, "%".
AnsiString RejectedAreaText(const TPatternGrid& Pattern);

// The colours of the small grids and the backup picture.
constexpr Integer PatternAcceptColor = 0xC0DCC0; // clMoneyGreen
constexpr Integer PatternRejectColor = 0x646464;
// Sets pixel (c-1, r-1) of Canvas to the accept or reject colour of cell
// (c, r); a cell holding anything else leaves its pixel as it was.
void RenderPatternBitmap(const TPatternGrid& Pattern, TCanvas* Canvas);

// The pattern slots 1..12 and their texts (0: none selected).
constexpr int PatternSlotCount = 12;
const char* PatternSlotText(Integer Slot);
