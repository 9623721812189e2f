/*
 * Pins down how the number routines round, clamp, compare and fail. Two rounding rules exist side
 * by side and must not be swapped: MulDiv takes a half away from zero, while Round takes it to the
 * even neighbour. MulDiv signals failure by returning -1, whereas the conversions and Power raise
 * EInvalidOp.
 */
#include "platform/rtl/Arith.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(ArithTest, MulDivRoundsHalfAwayFromZero) {
    struct TCase {
        Integer Number, Numerator, Denominator, Expected;
    };
    // A result of -1 is ambiguous: -1*1/2 gives it as a true value, a zero divisor or an overflow
    // as the error value. 46341*46341 is 2147488281, just above the 32-bit limit of 2147483647.
    const std::vector<TCase> Cases = {
        {60, 101, 100, 61}, // 60.6
        {30, 101, 100, 30}, // 30.3
        {1, 1, 2, 1},       // 0.5 up
        {-1, 1, 2, -1},     // -0.5 away from zero
        {3, 1, 2, 2},
        {-3, 1, 2, -2},
        {3, -1, 2, -2},
        {-3, -1, 2, 2},
        {5, 1, -2, -3},
        {10, 1, 3, 3}, // 3.33
        {20, 1, 3, 7}, // 6.67
        {-20, 1, 3, -7},
        {0, 5, 7, 0},
        {2000000000, 2000000000, 2000000000, 2000000000}, // 64-bit intermediate
        {46341, 46341, 1, -1},                            // result does not fit
        {5, 3, 0, -1},                                    // zero divisor
        {0, 0, 0, -1},
        {255, 128, 256, 128}, // 127.5 up
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << C.Number << "*" << C.Numerator << "/" << C.Denominator);
        EXPECT_EQ(MulDiv(C.Number, C.Numerator, C.Denominator), C.Expected);
    }
}

TEST(ArithTest, RoundIsBankers) {
    struct TCase {
        Extended Value;
        Int64 Expected;
    };
    // The large halves need an Extended with more precision than a 53-bit double.
    // 4611686018427387903.5 is 2^62 - 0.5 and goes up to the even 2^62, while the half one below
    // it goes down to the even ...902.
    const std::vector<TCase> Cases = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4, 2},
        {2.6, 3},
        {-2.6, -3},
        {0.0, 0},
        {1e15 + 0.5, 1000000000000000LL},
        {4503599627370497.0, 4503599627370497LL},
        {2.5000001, 3},
        {-3.5, -4},
        {-7.25, -7},
        {-7.75, -8},
        {1e18L + 0.5L, 1000000000000000000LL},
        {1e18L + 1.5L, 1000000000000000002LL},
        // Either side of 2^62.
        {4611686018427387903.5L, 4611686018427387904LL},
        {4611686018427387902.5L, 4611686018427387902LL},
        {-4611686018427387903.5L, -4611686018427387904LL},
        {4611686018427387905.0L, 4611686018427387905LL},
        {-4611686018427387905.0L, -4611686018427387905LL},
        {9223372036854775806.5L, 9223372036854775806LL},
    };
    for (const TCase& C : Cases) {
        // The cast affects only the label, where the large halves appear rounded; the check uses
        // the full value.
        SCOPED_TRACE(static_cast<double>(C.Value));
        EXPECT_EQ(Round(C.Value), C.Expected);
    }
    EXPECT_THROW(Round(std::numeric_limits<Extended>::quiet_NaN()), EInvalidOp);
    // 1e19 lies beyond the Int64 limit of about 9.22e18.
    EXPECT_THROW(Round(1e19L), EInvalidOp);
    EXPECT_THROW(Trunc(-1e19L), EInvalidOp);
}

TEST(ArithTest, TruncFracIntCeilFloor) {
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    // Frac keeps the sign, so Int and Frac add up to the value: -2 and -0.75 make -2.75.
    EXPECT_NEAR(static_cast<double>(Frac(2.75)), 0.75, 1e-15);
    EXPECT_NEAR(static_cast<double>(Frac(-2.75)), -0.75, 1e-15);
    EXPECT_EQ(Int(-2.75), -2.0L);
    EXPECT_EQ(Ceil(2.1), 3);
    EXPECT_EQ(Ceil(-2.1), -2);
    EXPECT_EQ(Floor(2.9), 2);
    EXPECT_EQ(Floor(-2.1), -3);
    EXPECT_EQ(Ceil(3.0), 3);
    // Round takes values of 1e18, but Ceil already raises at 1e10, which exceeds a 32-bit result.
    EXPECT_THROW(Ceil(1e10), EInvalidOp);
}

TEST(ArithTest, RangesAndExtremes) {
    EXPECT_EQ(Max(3, 5), 5);
    EXPECT_EQ(Min(3, 5), 3);
    EXPECT_EQ(Max(2.5, -1.0), 2.5);
    EXPECT_EQ(Min(Int64(-7), Int64(4)), -7);
    // Both bounds belong to the range.
    EXPECT_TRUE(InRange(5, 1, 5));
    EXPECT_FALSE(InRange(6, 1, 5));
    EXPECT_EQ(EnsureRange(10, 0, 5), 5);
    EXPECT_EQ(EnsureRange(-1, 0, 5), 0);
    EXPECT_EQ(EnsureRange(3, 0, 5), 3);
    EXPECT_EQ(EnsureRange(0.5, 1.0, 2.0), 1.0);
}

TEST(ArithTest, Powers) {
    EXPECT_EQ(IntPower(2, 10), 1024.0L);
    EXPECT_EQ(IntPower(2, -2), 0.25L);
    EXPECT_EQ(IntPower(-3, 3), -27.0L);
    EXPECT_EQ(Power(0, 0), 1.0L);
    EXPECT_EQ(Power(0, 2), 0.0L);
    // A negative base works with a whole exponent only; with 0.5 the result would not be real, and
    // Power raises.
    EXPECT_EQ(Power(-2, 3), -8.0L);
    EXPECT_NEAR(static_cast<double>(Power(2, 0.5)), std::sqrt(2.0), 1e-15);
    EXPECT_THROW(Power(-2, 0.5), EInvalidOp);
}

TEST(ArithTest, Classification) {
    EXPECT_TRUE(IsNan(std::numeric_limits<Extended>::quiet_NaN()));
    EXPECT_FALSE(IsNan(1.0));
    EXPECT_TRUE(IsInfinite(-std::numeric_limits<Extended>::infinity()));
    EXPECT_FALSE(IsInfinite(1e300));
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    EXPECT_TRUE(SameValue(1.0, 1.0001, 0.001));
    // Without a given tolerance the allowed difference grows with the values: 1e5 is ignored next
    // to 1e20, while 0.0001 counts next to 1.
    EXPECT_TRUE(SameValue(1e20, 1e20 + 1e5));
    EXPECT_TRUE(IsZero(1e-13));
    EXPECT_FALSE(IsZero(1e-11));
    EXPECT_EQ(Sign(-3.0), -1);
    EXPECT_EQ(Sign(0.0), 0);
}

} // namespace
