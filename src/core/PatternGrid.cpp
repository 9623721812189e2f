/*
 * Converts a pattern between grid, text and packed bytes, and derives its rejected share and its
 * picture from the grid. Text and packed forms both run column by column, rows within a column, so
 * writer and reader must keep the same loop order. PackPattern and UnpackPattern mirror each other
 * through a string of 35 bits per column, in row order; a change to one needs the same change in
 * the other.
 */
#include "core/PatternGrid.h"

#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>

AnsiString PatternToText(const TPatternGrid& Pattern) {
    AnsiString S;
    S.reserve(PatternTextLength);
    for (int C = 1; C <= PatternColumns; ++C)
        for (int R = 1; R <= PatternRows; ++R)
            S += Format("%d", {Pattern.Get(C, R)});
    return S;
}

TPatternGrid PatternFromText(const AnsiString& Text) {
    // Only "1" rejects: a stored text with other digits must not make cells
    // outside 0/1, which the packing and drawing would treat inconsistently.
    TPatternGrid P;
    for (int C = 1; C <= PatternColumns; ++C)
        for (int R = 1; R <= PatternRows; ++R) {
            // Cell (2, 1) is at 35 * 1 + 1 = 36, read as Text[35]; the length test comes before
            // that read.
            const std::size_t Pos = static_cast<std::size_t>(PatternRows * (C - 1) + R);
            P.Set(C, R, Pos <= Text.size() && Text[Pos - 1] == '1' ? 1 : 0);
        }
    return P;
}

TPackedPattern PackPattern(const TPatternGrid& Pattern) {
    TPackedPattern Packed{};
    for (int C = 1; C <= PatternColumns; ++C) {
        AnsiString Column;
        for (int R = 1; R <= PatternRows; ++R)
            Column += Pattern.Get(C, R) == 1 ? '1' : '0';
        const int Starts[5] = {1, 9, 17, 25, 33};
        for (int K = 0; K < 5; ++K) {
            AnsiString Group = CopySubstring(Column, Starts[K], 8);
            // Row order puts the lowest bit first, while a bit string is read highest bit first.
            // With only row 1 rejected, "10000000" becomes "00000001", so the byte is 1. The fifth
            // group has just three characters, which leaves bits 3..7 zero.
            std::reverse(Group.begin(), Group.end());
            Packed[5 * (C - 1) + K] = static_cast<Byte>(BitStringToInt(Group));
        }
    }
    return Packed;
}

TPatternGrid UnpackPattern(const Byte* Data) {
    TPatternGrid P;
    for (int C = 1; C <= PatternColumns; ++C) {
        AnsiString Column;
        for (int K = 0; K < 4; ++K) {
            AnsiString Bits = ByteToBitString(Data[5 * (C - 1) + K]);
            std::reverse(Bits.begin(), Bits.end());
            Column += Bits;
        }
        // Characters 6..8 are bits 2, 1 and 0; reversed, they are rows 33, 34 and 35. A byte of
        // 0x04 gives "100", then "001": row 35 is rejected.
        AnsiString Last = CopySubstring(ByteToBitString(Data[5 * (C - 1) + 4]), 6, 3);
        std::reverse(Last.begin(), Last.end());
        Column += Last;
        for (int R = 1; R <= PatternRows; ++R)
            P.Set(C, R, Column[R - 1] == '1' ? 1 : 0);
    }
    return P;
}

// Adds up cell values instead of comparing them, so the result is a count only while each cell is
// 0 or 1.
Integer RejectedCells(const TPatternGrid& Pattern) {
    Integer N = 0;
    for (const auto& Column : Pattern.Cells)
        for (Integer Cell : Column)
            N += Cell;
    return N;
}

AnsiString RejectedAreaText(const TPatternGrid& Pattern) {
    // Rounds to hundredths of a percent: 100 cells give 571.43, rounded to 571, hence 5.71.
    const double P = std::round(RejectedCells(Pattern) / 1750.0 * 100.0 * 100.0) / 100.0;
    return Format("Rejected area: %3.2f%%", {P});
}

const char* PatternSlotText(Integer Slot) {
    if (Slot < 1 || Slot > PatternSlotCount) return "";
    return PatternSlotSelectors()[Slot - 1].Text;
}

void RenderPatternBitmap(const TPatternGrid& Pattern, TCanvas* Canvas) {
    for (int C = 1; C <= PatternColumns; ++C)
        for (int R = 1; R <= PatternRows; ++R) {
            const Integer Cell = Pattern.Get(C, R);
            if (Cell == 0)
                Canvas->SetPixel(C - 1, R - 1, PatternAcceptColor);
            else if (Cell == 1)
                Canvas->SetPixel(C - 1, R - 1, PatternRejectColor);
        }
}
