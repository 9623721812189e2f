/*
 * Exercises TSet, a set of enum ordinals stored as bits, on a four-value enum and on one whose
 * ordinals run up to 199. The tests change and query members, apply the algebra operators, convert
 * to and from an integer mask and build a set at compile time. Ordinals outside the declared size
 * are expected to be ignored, not reported as errors.
 */
#include "platform/rtl/Set.h"

#include <gtest/gtest.h>

namespace {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 4>;

// The ordinals may have gaps: the size given to TSet is the highest ordinal plus one, 199 + 1, not
// the number of enumerators.
enum class TWide { First = 0, Middle = 100, Last = 199 };
using TWideSet = TSet<TWide, 200>;

} // namespace

TEST(SetTest, IncludeExcludeContains) {
    TFontStyles S;
    EXPECT_TRUE(S.Empty());
    // Include has to return the set itself. If it returned a copy, fsUnderline would be added to
    // that copy and the count below would be 1.
    S.Include(fsBold).Include(fsUnderline);
    EXPECT_TRUE(S.Contains(fsBold));
    EXPECT_FALSE(S.Contains(fsItalic));
    EXPECT_TRUE(S.Contains(fsUnderline));
    EXPECT_EQ(S.Count(), 2);
    S.Exclude(fsBold);
    EXPECT_FALSE(S.Contains(fsBold));
    S.Exclude(fsBold); // absent: no change
    EXPECT_EQ(S.Count(), 1);
    S.Clear();
    EXPECT_TRUE(S.Empty());
}

TEST(SetTest, OperatorsFollowSetAlgebra) {
    const TFontStyles A{fsBold, fsItalic}, B{fsItalic, fsUnderline};
    struct Case {
        const char* Name;
        TFontStyles Got, Want;
    };
    const Case Cases[] = {
        {"union", A + B, TFontStyles{fsBold, fsItalic, fsUnderline}},
        {"difference", A - B, TFontStyles{fsBold}},
        {"intersection", A * B, TFontStyles{fsItalic}},
        {"add element", A + fsStrikeOut, TFontStyles{fsBold, fsItalic, fsStrikeOut}},
        {"remove element", A - fsBold, TFontStyles{fsItalic}},
        {"empty intersection", TFontStyles{fsBold} * TFontStyles{fsUnderline}, TFontStyles{}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_TRUE(C.Got == C.Want);
    }
    EXPECT_TRUE(TFontStyles{fsItalic} <= A);
    EXPECT_FALSE(B <= A);
    EXPECT_TRUE(A >= TFontStyles{fsBold});
    EXPECT_TRUE(A != B);
    TFontStyles C = A;
    C += B;
    C -= TFontStyles{fsItalic};
    // A + B holds bold, italic and underline, and the line above took italic out. The intersection
    // removes nothing more and does not bring in fsStrikeOut, which C never held.
    C *= TFontStyles{fsBold, fsUnderline, fsStrikeOut};
    EXPECT_EQ(C, (TFontStyles{fsBold, fsUnderline}));
}

TEST(SetTest, BitMaskFormAndBounds) {
    TFontStyles S{fsBold, fsUnderline};
    // Bit n stands for ordinal n: fsBold is bit 0 and fsUnderline bit 2, which gives 1 + 4 = 5.
    EXPECT_EQ(S.ToInt(), 0b0101u);
    EXPECT_EQ(TFontStyles::FromInt(0b1010), (TFontStyles{fsItalic, fsStrikeOut}));
    // Bits beyond the set's ordinals are dropped, and so are ordinals out of range.
    EXPECT_EQ(TFontStyles::FromInt(0xFFF0).ToInt(), 0u);
    S.IncludeOrd(4).IncludeOrd(-1).IncludeOrd(1000);
    EXPECT_EQ(S.ToInt(), 0b0101u);
    EXPECT_FALSE(S.ContainsOrd(-1));
    EXPECT_FALSE(S.ContainsOrd(64));
}

TEST(SetTest, LargeSetsSpanSeveralWords) {
    TWideSet S{TWide::First, TWide::Middle, TWide::Last};
    EXPECT_EQ(S.Count(), 3);
    EXPECT_TRUE(S.Contains(TWide::Last));
    EXPECT_TRUE(S.ContainsOrd(100));
    EXPECT_FALSE(S.ContainsOrd(101));
    EXPECT_EQ(S.ToInt(), 1u); // only ordinal 0 lies in the low word
    S.Exclude(TWide::Middle);
    EXPECT_FALSE(S.Contains(TWide::Middle));
    EXPECT_EQ((S - TWideSet{TWide::First, TWide::Last}), TWideSet{});
}

TEST(SetTest, UsableInConstantExpressions) {
    constexpr TFontStyles S = TFontStyles{fsBold} + fsItalic;
    static_assert(S.Contains(fsItalic));
    static_assert(S.ToInt() == 3);
    SUCCEED();
}
