/*
 * Checks the two stored forms of a pattern grid of 50 columns by 35 rows, packed bytes and text,
 * along with the rejected-area and slot captions. Both forms run down one column before starting
 * the next, and the packed one spends five bytes on a column, lowest bit first. Expected bytes and
 * characters pin the layout itself, while the round trips only show that the two directions agree.
 */
#include "core/PatternGrid.h"

#include <gtest/gtest.h>

#include <random>

TEST(PatternGrid, PackingOfSingleCells) {
    struct Case {
        int C, R;
        int Byte_;
        Byte Value;
    };
    // Columns and rows count from 1. The byte is 5 * (C - 1) + (R - 1) / 8 and the bit (R - 1) %
    // 8: cell 50,35 gives 245 + 4 = 249 and bit 2, hence 0x04.
    const Case Cases[] = {{1, 1, 0, 0x01},  {1, 8, 0, 0x80},     {1, 9, 1, 0x01}, {1, 33, 4, 0x01},
                          {1, 35, 4, 0x04}, {50, 35, 249, 0x04}, {2, 1, 5, 0x01}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.C << "," << C.R);
        TPatternGrid P;
        P.Set(C.C, C.R, 1);
        const TPackedPattern Packed = PackPattern(P);
        for (int I = 0; I < PackedPatternSize; ++I)
            EXPECT_EQ(I == C.Byte_ ? C.Value : 0, Packed[I]) << I;
        EXPECT_EQ(P, UnpackPattern(Packed.data()));
    }
}

TEST(PatternGrid, AllRejectAndIgnoredHighBits) {
    TPatternGrid All;
    for (int C = 1; C <= PatternColumns; ++C)
        for (int R = 1; R <= PatternRows; ++R)
            All.Set(C, R, 1);
    const TPackedPattern Packed = PackPattern(All);
    for (int C = 0; C < PatternColumns; ++C) {
        EXPECT_EQ(0xFF, Packed[5 * C]);
        EXPECT_EQ(0xFF, Packed[5 * C + 3]);
        EXPECT_EQ(0x07, Packed[5 * C + 4]);
    }
    // A column's 35 rows leave five spare bits in its last byte. Unpacking must drop them, or this
    // grid would differ from All.
    TPackedPattern Full;
    Full.fill(0xFF);
    EXPECT_EQ(All, UnpackPattern(Full.data()));
    EXPECT_EQ("Rejected area: 100.00%", RejectedAreaText(All));
}

TEST(PatternGrid, RoundTripsOfRandomPatterns) {
    // The fixed seed gives the same grids on each run, so a failure can be repeated.
    std::mt19937 Gen(7);
    for (int Run = 0; Run < 50; ++Run) {
        TPatternGrid P;
        for (int C = 1; C <= PatternColumns; ++C)
            for (int R = 1; R <= PatternRows; ++R)
                P.Set(C, R, static_cast<Integer>(Gen() & 1));
        EXPECT_EQ(P, UnpackPattern(PackPattern(P).data()));
        EXPECT_EQ(P, PatternFromText(PatternToText(P)));
    }
}

TEST(PatternGrid, TextForm) {
    TPatternGrid P;
    EXPECT_EQ(AnsiString(1750, '0'), PatternToText(P));
    P.Set(2, 1, 1);
    const AnsiString Text = PatternToText(P);
    EXPECT_EQ('1', Text[35]); // character 36
    EXPECT_EQ(TPatternGrid(), PatternFromText(""));
    // Text shorter than 1750 characters is accepted; the cells it does not reach stay 0.
    const TPatternGrid FirstColumn = PatternFromText(AnsiString(35, '1'));
    for (int R = 1; R <= PatternRows; ++R)
        EXPECT_EQ(1, FirstColumn.Get(1, R));
    EXPECT_EQ(35, RejectedCells(FirstColumn));
}

TEST(PatternGrid, StoredTextMapsOnlyOneToReject) {
    // Digits other than "1" would otherwise make cells outside 0/1.
    const TPatternGrid P = PatternFromText("0123456789x1");
    for (int R = 1; R <= 12; ++R)
        EXPECT_EQ(R == 2 || R == 12 ? 1 : 0, P.Get(1, R)) << R;
}

TEST(PatternGrid, RejectedAreaFigure) {
    struct Case {
        int Cells;
        const char* Text;
    };
    // One cell of 1750 is 0.057%, shown rounded as 0.06%.
    for (const Case& C : {Case{0, "Rejected area: 0.00%"}, Case{1, "Rejected area: 0.06%"},
                          Case{875, "Rejected area: 50.00%"}, Case{1749, "Rejected area: 99.94%"}}) {
        TPatternGrid P;
        for (int I = 0; I < C.Cells; ++I)
            P.Set(I / PatternRows + 1, I % PatternRows + 1, 1);
        EXPECT_EQ(C.Text, RejectedAreaText(P));
    }
}

TEST(PatternGrid, SlotTexts) {
    EXPECT_STREQ("SmartFind", PatternSlotText(1));
    EXPECT_STREQ("My Mode 4", PatternSlotText(12));
    EXPECT_STREQ("", PatternSlotText(0));
}
