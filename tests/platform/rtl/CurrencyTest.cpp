/*
 * Checks Currency as a 64-bit count of ten-thousandths, mostly through GetRaw, so that rounding
 * shows exactly. Values come in from doubles, integers or the raw count, go through arithmetic,
 * and leave as a double or a whole number. Results between two steps go to the nearer one and
 * exact halves to the even one. A result outside the raw range throws instead of wrapping, and the
 * target keeps its old value.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// In units of the type this is 922337203685477.5807; the lower limit reaches one ten-thousandth
// further from zero.
constexpr Int64 MaxRaw = std::numeric_limits<Int64>::max();
constexpr Int64 MinRaw = std::numeric_limits<Int64>::min();

TEST(CurrencyTest, FromDoubleRoundsHalfToEven) {
    struct TCase {
        double Value;
        Int64 Raw;
    };
    // Rounding works on the double's real value, not on the decimal text in the source. That makes
    // 0.00005 give 1 here, whereas the same digits parsed as text are an exact half and give 0.
    // True ties need binary fractions such as 1/32, which is 312.5 steps and goes to the even 312.
    const std::vector<TCase> Cases = {
        {0.0, 0},         {1.5, 15000},       {-1.5, -15000},
        {0.00005, 1},                                         // the double lies just above 0.00005
        {0.00015, 1},                                         // ... and just below 0.00015
        {1.23456, 12346}, {-1.23454, -12345}, {0.03125, 312}, // exactly 312.5 ten-thousandths: to even
        {0.09375, 938},                                       // exactly 937.5: to even
        {-0.03125, -312}, {-0.09375, -938},   {922337203685477.0, 9223372036854770000LL},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Value);
        EXPECT_EQ(Currency(C.Value).GetRaw(), C.Raw);
    }
}

TEST(CurrencyTest, FromIntegersAndRaw) {
    EXPECT_EQ(Currency(3).GetRaw(), 30000);
    EXPECT_EQ(Currency(-3LL).GetRaw(), -30000);
    EXPECT_EQ(Currency(7u).GetRaw(), 70000);
    EXPECT_EQ(Currency::FromRaw(12345).GetRaw(), 12345);
    Currency C;
    C.SetRaw(-5);
    EXPECT_EQ(C.GetRaw(), -5);
    EXPECT_EQ(Currency(922337203685477LL).GetRaw(), 9223372036854770000LL);
    // One whole unit above the largest that fits: times 10000 it is 9223372036854780000, past the
    // 64-bit limit.
    EXPECT_THROW(Currency(922337203685478LL), EOverflow);
    // The largest unsigned value must be seen as too big, not reinterpreted as -1.
    EXPECT_THROW(Currency(static_cast<unsigned long long>(-1)), EOverflow);
    EXPECT_THROW(Currency(1e16), EOverflow);
    EXPECT_THROW(Currency(-1e16), EOverflow);
    // NaN has no order, so a range check alone would not catch it; it gets its own exception type,
    // while infinity counts as overflow.
    EXPECT_THROW((void)Currency(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW((void)Currency(std::numeric_limits<double>::infinity()), EOverflow);
}

TEST(CurrencyTest, Conversions) {
    EXPECT_DOUBLE_EQ(Currency(1.25).ToDouble(), 1.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(Currency::FromRaw(-1)), -0.0001);
    EXPECT_EQ(Currency(2.5).ToInt64(), 2); // half to even
    EXPECT_EQ(Currency(3.5).ToInt64(), 4);
    EXPECT_EQ(Currency(-2.5).ToInt64(), -2);
    EXPECT_EQ(Currency(2.5001).ToInt64(), 3);
    EXPECT_EQ(Currency(-7.9).Trunc(), -7);
    // The fraction .5807 rounds up to a whole number that Currency itself can't hold, which is
    // fine because the result is an Int64.
    EXPECT_EQ(Currency::FromRaw(MaxRaw).ToInt64(), 922337203685478LL);
}

TEST(CurrencyTest, Arithmetic) {
    const Currency A(10.5), B(2.25);
    EXPECT_EQ((A + B).GetRaw(), 127500);
    EXPECT_EQ((A - B).GetRaw(), 82500);
    EXPECT_EQ((A * B).GetRaw(), 236250);
    EXPECT_EQ((A / B).GetRaw(), 46667); // 4.666666.. rounded
    EXPECT_EQ((-A).GetRaw(), -105000);
    // The raw product carries the scale twice and is divided by 10000 once: 1 * 5000 / 10000 is
    // 0.5 and goes to 0, and 3 * 5000 / 10000 is 1.5 and goes to 2.
    EXPECT_EQ((Currency::FromRaw(1) * Currency::FromRaw(5000)).GetRaw(), 0); // 0.00005: to even
    EXPECT_EQ((Currency::FromRaw(3) * Currency::FromRaw(5000)).GetRaw(), 2); // 0.00015: to even
    EXPECT_EQ((Currency(1) / Currency(3)).GetRaw(), 3333);
    EXPECT_EQ((Currency(-2) / Currency(3)).GetRaw(), -6667);
    Currency C(1);
    C += Currency(2);
    C *= Currency(3);
    C -= Currency(1);
    C /= Currency(4);
    // The steps are 1 + 2 = 3, times 3 = 9, minus 1 = 8, divided by 4 = 2.
    EXPECT_EQ(C.GetRaw(), 20000);
    // Mixed with plain numbers through the converting constructors.
    EXPECT_EQ((A + 1).GetRaw(), 115000);
    EXPECT_EQ((A * 0.5).GetRaw(), 52500);
}

TEST(CurrencyTest, OverflowAndDivisionByZero) {
    const Currency Max = Currency::FromRaw(MaxRaw);
    const Currency Min = Currency::FromRaw(MinRaw);
    EXPECT_THROW(Max + Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(Min - Currency::FromRaw(1), EOverflow);
    // The lowest raw value has no positive counterpart in two's complement, so even a negation can
    // overflow.
    EXPECT_THROW(-Min, EOverflow);
    EXPECT_THROW(Max * Currency(2), EOverflow);
    // Dividing by 0.5 doubles the amount, so a division needs the range check as well.
    EXPECT_THROW(Max / Currency::FromRaw(5000), EOverflow);
    EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
    try {
        Max + Max;
        ADD_FAILURE();
    } catch (const EOverflow& E) {
        EXPECT_EQ(E.GetMessage(), "Floating point overflow");
    }
    // A failed operation leaves the target unchanged.
    Currency C = Max;
    EXPECT_THROW(C += Currency(1), EOverflow);
    EXPECT_EQ(C.GetRaw(), MaxRaw);
}

TEST(CurrencyTest, Comparison) {
    // 1.0001 is one raw step above 1, the smallest difference the type can tell apart.
    EXPECT_TRUE(Currency(1) < Currency(1.0001));
    EXPECT_TRUE(Currency(-1) < Currency(0));
    EXPECT_TRUE(Currency(2) == Currency(2.0));
    EXPECT_TRUE(Currency(2) != Currency(2.0001));
    EXPECT_TRUE(Currency(3) >= Currency(3));
    EXPECT_TRUE(Currency(1.5) > 1);
}

} // namespace
