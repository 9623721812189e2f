/*
 * Exercises the decimal record TBcd: conversion from and to text, doubles, integers and Currency,
 * then comparison, arithmetic, resizing and formatting. Operands are mostly written as text, go
 * through StrToBcd, and come back through BcdToStr, so a fault in either of these shows up in many
 * tests. A record holds at most 64 digits: surplus decimals are rounded off, while surplus whole
 * digits raise EBcdOverflowException. TryStrToBcd, NormalizeBcd and the Currency conversions
 * return false instead of raising.
 */
#include "platform/rtl/Bcd.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Conversions without explicit settings use the shared defaults, so these are restored on both
// sides of a test to keep a changed separator from leaking in or out.
class BcdTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreDefaultFormatSettings(); }
    void TearDown() override { RestoreDefaultFormatSettings(); }
};

// Returns the message of an exception of type E thrown by Fn. Another type is not caught and fails
// the test, and a missing exception yields a text that matches no expected message.
template <class E, class F> AnsiString ErrorText(F&& Fn) {
    try {
        Fn();
    } catch (const E& Ex) {
        return Ex.GetMessage();
    }
    return "(no exception)";
}

TEST_F(BcdTest, RecordLayout) {
    // One byte of precision, one for sign and places, and 32 bytes that hold 64 digits, two to a
    // byte.
    static_assert(sizeof(TBcd) == 34);
    const TBcd B = StrToBcd("-12.345");
    EXPECT_EQ(B.Precision, 5);
    // The high bit marks a negative value and the low bits count the decimal places, 3 for
    // -12.345.
    EXPECT_EQ(B.SignSpecialPlaces, 0x83);
    EXPECT_EQ(B.Fraction[0], 0x12);
    EXPECT_EQ(B.Fraction[1], 0x34);
    // Digits are packed from the front, so the fifth one takes the high half of this byte and the
    // low half stays 0.
    EXPECT_EQ(B.Fraction[2], 0x50);
    for (int I = 3; I < 32; ++I)
        EXPECT_EQ(B.Fraction[I], 0) << I;

    const TBcd Zero = StrToBcd("-0.00");
    EXPECT_EQ(Zero.Precision, 2);
    EXPECT_EQ(Zero.SignSpecialPlaces, 0x02) << "no negative zero";
    EXPECT_EQ(NullBcd().Precision, 1);
    EXPECT_EQ(BcdToStr(NullBcd()), "0");
    EXPECT_EQ(BcdToStr(TBcd()), "0") << "a zeroed record reads as zero";

    const TBcd Leading = StrToBcd("007.50");
    // Leading zeros are dropped but trailing decimals are kept: 007.50 is stored as the digits 750
    // with two places.
    EXPECT_EQ(Leading.Precision, 3);
    EXPECT_EQ(BcdScale(Leading), 2);
    EXPECT_EQ(Leading.Fraction[0], 0x75);
}

TEST_F(BcdTest, TextRoundTrips) {
    struct Case {
        const char* Text;
        const char* Expected;
    };
    // Trailing decimal zeros are dropped in the output, so 1.500 comes back as 1.5. The long
    // number has 40 whole digits and 24 decimals, exactly 64; a 25th decimal of 5 rounds the last
    // 4 up to 5. 1e-64 is less than half of the 63rd place and becomes 0.
    const std::vector<Case> Cases = {
        {"0", "0"},
        {"1", "1"},
        {"-1", "-1"},
        {"123.456", "123.456"},
        {"-0.001", "-0.001"},
        {"0.5", "0.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1.500", "1.5"},
        {" 42 ", "42"},
        {"+3", "3"},
        {"", "0"},
        {"1E3", "1000"},
        {"1.5e-3", "0.0015"},
        {"-2.5E+2", "-250"},
        {"0e5", "0"},
        {"1234567890123456789012345678901234567890.123456789012345678901234",
         "1234567890123456789012345678901234567890.123456789012345678901234"},
        {"9999999999999999999999999999999999999999999999999999999999999999",
         "9999999999999999999999999999999999999999999999999999999999999999"},
        // 65 digits: the last fraction digit is rounded off.
        {"1234567890123456789012345678901234567890.1234567890123456789012345",
         "1234567890123456789012345678901234567890.123456789012345678901235"},
        // Beyond 63 places the fraction is rounded.
        {"0.0000000000000000000000000000000000000000000000000000000000000015",
         "0.000000000000000000000000000000000000000000000000000000000000002"},
        {"1e-64", "0"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        TBcd B;
        ASSERT_TRUE(TryStrToBcd(C.Text, B));
        EXPECT_EQ(BcdToStr(B), C.Expected);
        EXPECT_EQ(BcdToStr(StrToBcd(C.Expected)), C.Expected);
        EXPECT_LE(B.Precision, 64);
        // Places never outnumber digits, so -0.001 has to be stored with at least three digits.
        EXPECT_LE(BcdScale(B), B.Precision);
    }
}

TEST_F(BcdTest, TextErrors) {
    for (const char* Text : {"abc", "1.2.3", "1e", "--1", "1 2", "1,5", "-", ".", "e5", "0x10", "1e+"}) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ErrorText<EBcdException>([&] { StrToBcd(Text); }),
                  AnsiString(Text) + " is not a valid BCD value");
        TBcd B = IntegerToBcd(7);
        EXPECT_FALSE(TryStrToBcd(Text, B));
        EXPECT_EQ(BcdToInteger(B), 7) << "a failed conversion leaves the value alone";
    }
    // One digit more than fits, and all of them stand before the point, so nothing can be rounded
    // off. 1e64 needs 65 digits as well.
    const AnsiString TooLong(65, '9');
    EXPECT_EQ(ErrorText<EBcdOverflowException>([&] { StrToBcd(TooLong); }), "BCD overflow");
    EXPECT_EQ(ErrorText<EBcdOverflowException>([&] { StrToBcd("1e64"); }), "BCD overflow");
    TBcd B;
    EXPECT_FALSE(TryStrToBcd(TooLong, B));
}

TEST_F(BcdTest, DecimalSeparatorOfTheSettings) {
    TFormatSettings S = DefaultFormatSettings();
    S.DecimalSeparator = ',';
    const TBcd B = StrToBcd("-1,25", S);
    // The separator belongs to the settings and not to the record, so the same value prints with
    // either one.
    EXPECT_EQ(BcdToStr(B, S), "-1,25");
    EXPECT_EQ(BcdToStr(B), "-1.25");
    EXPECT_EQ(BcdToStr(StrToBcd("2.5", S), S), "2,5") << "'.' is always read";
}

TEST_F(BcdTest, Compare) {
    struct Case {
        const char* A;
        const char* B;
        int Expected;
    };
    // The two 30-digit numbers differ only in their last digit, which a comparison by way of
    // double would miss.
    const std::vector<Case> Cases = {
        {"1.5", "1.50", 0},   {"-1", "1", -1},
        {"0", "-0", 0},       {"-2", "-1", -1},
        {"10", "9.99", 1},    {"0.001", "0.0009", 1},
        {"-0.5", "0", -1},    {"0", "0.000", 0},
        {"-10", "-9.99", -1}, {"123456789012345678901234567890", "123456789012345678901234567891", -1},
        {"5", "5", 0},        {"0.1", "0.09999999", 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.A << " vs " << C.B);
        EXPECT_EQ(BcdCompare(StrToBcd(C.A), StrToBcd(C.B)), C.Expected);
        // Swapping the operands has to flip the sign of the result, and equal values have to stay
        // at 0.
        EXPECT_EQ(BcdCompare(StrToBcd(C.B), StrToBcd(C.A)), -C.Expected);
        EXPECT_EQ(StrToBcd(C.A) == StrToBcd(C.B), C.Expected == 0);
    }
}

TEST_F(BcdTest, Doubles) {
    struct Case {
        double Value;
        const char* Text;
    };
    // A double is taken over with 15 significant digits, so 0.1 stays 0.1 without its binary tail,
    // and 1/3 stops after fifteen threes. 1e-70 lies below the smallest decimal place and becomes
    // 0.
    const std::vector<Case> Cases = {
        {1.5, "1.5"},
        {0.1, "0.1"},
        {-2.5e-5, "-0.000025"},
        {1e20, "100000000000000000000"},
        {1.0 / 3, "0.333333333333333"},
        {0, "0"},
        {-0.0, "0"},
        {123456789012345.0, "123456789012345"},
        {1e-70, "0"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(BcdToStr(DoubleToBcd(C.Value)), C.Text);
    }
    EXPECT_DOUBLE_EQ(BcdToDouble(StrToBcd("123.456")), 123.456);
    EXPECT_DOUBLE_EQ(BcdToDouble(StrToBcd("-0.000025")), -2.5e-5);
    EXPECT_EQ(BcdToDouble(StrToBcd("0")), 0.0);
    // 64 nines are 1e64 - 1, a difference far too small for a double to show.
    EXPECT_DOUBLE_EQ(BcdToDouble(StrToBcd(AnsiString(64, '9'))), 1e64);
    EXPECT_THROW(DoubleToBcd(std::nan("")), EBcdException);
    EXPECT_THROW(DoubleToBcd(HUGE_VAL), EBcdException);
}

TEST_F(BcdTest, Integers) {
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(BcdToStr(IntegerToBcd(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(BcdToStr(Int64ToBcd(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(BcdToInt64(Int64ToBcd(INT64_MIN)), INT64_MIN);
    EXPECT_EQ(BcdToInt64(Int64ToBcd(INT64_MAX)), INT64_MAX);
    struct Case {
        const char* Text;
        Integer Rounded, Truncated;
    };
    // Halves go away from zero here, 2.5 to 3 and 0.5 to 1, unlike Round, which gives 2 and 0.
    // Passing true as the second argument cuts the fraction off instead.
    const std::vector<Case> Cases = {
        {"2.5", 3, 2},
        {"-2.5", -3, -2},
        {"2.49", 2, 2},
        {"0.5", 1, 0},
        {"-0.4", 0, 0},
        {"7", 7, 7},
        {"2147483647.4", 2147483647, 2147483647},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(BcdToInteger(StrToBcd(C.Text)), C.Rounded);
        EXPECT_EQ(BcdToInteger(StrToBcd(C.Text), true), C.Truncated);
    }
    // The range is checked after rounding: 2147483647.4 still fits, but .5 rounds up to
    // 2147483648.
    EXPECT_EQ(ErrorText<EBcdOverflowException>([] { BcdToInteger(StrToBcd("2147483647.5")); }),
              "BCD overflow");
    EXPECT_EQ(ErrorText<EBcdOverflowException>([] { BcdToInt64(StrToBcd("9223372036854775808")); }),
              "BCD overflow");
}

TEST_F(BcdTest, Currency) {
    TBcd B;
    ASSERT_TRUE(CurrToBCD(Currency(1.5), B));
    // Without given sizes the record gets 32 digits, 4 of them decimals, with zeros in front. Byte
    // 13 holds the 27th and 28th digits, a zero and the 1.
    EXPECT_EQ(B.Precision, 32);
    EXPECT_EQ(BcdScale(B), 4);
    // 32 digits: 27 zeros, then 15000.
    EXPECT_EQ(B.Fraction[13], 0x01);
    EXPECT_EQ(B.Fraction[14], 0x50);
    EXPECT_EQ(B.Fraction[15], 0x00);
    EXPECT_EQ(BcdToStr(B), "1.5");

    // Raw values count ten-thousandths, so -12355 is -1.2355, which two decimals turn into -1.24.
    ASSERT_TRUE(CurrToBCD(Currency::FromRaw(-12355), B, 10, 2));
    EXPECT_EQ(BcdToStr(B), "-1.24") << "fewer decimals round half away from zero";
    // Four digits with two decimals leave room for two whole digits, and 12345 needs five. The
    // next call fails on its scale of 5, as the value 1 itself would fit.
    EXPECT_FALSE(CurrToBCD(Currency(12345), B, 4, 2));
    EXPECT_FALSE(CurrToBCD(Currency(1), B, 32, 5));
    ASSERT_TRUE(CurrToBCD(Currency::FromRaw(INT64_MIN), B));
    EXPECT_EQ(BcdToStr(B), "-922337203685477.5808");

    struct Case {
        const char* Text;
        Int64 Raw;
    };
    // Halves go to the even neighbour here, unlike in BcdToInteger: 1.23455 gives 12346, but
    // 1.23445 gives 12344. Anything past the half rounds up, so 1.234451 gives 12345.
    const std::vector<Case> Cases = {
        {"1.5", 15000},
        {"1.23455", 12346},
        {"1.23445", 12344},
        {"1.234451", 12345},
        {"-1.23455", -12346},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"0", 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        ::Currency Curr;
        ASSERT_TRUE(BCDToCurr(StrToBcd(C.Text), Curr));
        EXPECT_EQ(Curr.GetRaw(), C.Raw);
    }
    ::Currency Curr = 5;
    // One ten-thousandth more than the largest value a Currency can hold.
    EXPECT_FALSE(BCDToCurr(StrToBcd("922337203685477.5808"), Curr));
    EXPECT_FALSE(BCDToCurr(StrToBcd("1e15"), Curr));
    EXPECT_EQ(Curr, ::Currency(5)) << "a failed conversion leaves the value alone";
    TBcd Bad;
    Bad.Precision = 2;
    // The second digit is A, which is not decimal and lies within Precision, so the record is
    // refused.
    Bad.Fraction[0] = 0x1A;
    EXPECT_FALSE(BCDToCurr(Bad, Curr));
}

// Each record breaks one rule: more than 64 digits, a third digit that is not decimal, and three
// places with only two digits.
TEST_F(BcdTest, BadRecordsRaise) {
    TBcd TooPrecise;
    TooPrecise.Precision = 65;
    TBcd BadNibble;
    BadNibble.Precision = 3;
    BadNibble.Fraction[1] = 0xB0;
    TBcd BadPlaces;
    BadPlaces.Precision = 2;
    BadPlaces.SignSpecialPlaces = 3;
    for (const TBcd* B : {&TooPrecise, &BadNibble, &BadPlaces}) {
        EXPECT_THROW(BcdToStr(*B), EBcdException);
        EXPECT_THROW(BcdCompare(*B, NullBcd()), EBcdException);
        TBcd Out;
        // NormalizeBcd reports a bad record by returning false, where the calls above raise.
        EXPECT_FALSE(NormalizeBcd(*B, Out, 10, 2));
    }
    // A nibble past Precision is not read.
    TBcd Short;
    Short.Precision = 1;
    Short.Fraction[0] = 0x5F;
    EXPECT_EQ(BcdToStr(Short), "5");
}

TEST_F(BcdTest, NormalizePrecisionScale) {
    struct Case {
        const char* Text;
        int Prec, Scale;
        bool Ok;
        const char* Expected;
    };
    // The value is rounded to the scale first and must fit afterwards: 99.995 becomes 100.00,
    // which fails with 4 digits and passes with 5. The last two rows fail on the sizes themselves,
    // a precision of 0 and a scale above the precision.
    const std::vector<Case> Cases = {
        {"123.456", 6, 2, true, "123.46"},
        {"123.456", 4, 2, false, ""},
        {"-0.005", 3, 2, true, "-0.01"},
        {"1.5", 10, 4, true, "1.5"},
        {"99.995", 4, 2, false, ""},
        {"99.995", 5, 2, true, "100"},
        {"0", 1, 0, true, "0"},
        {"1", 0, 0, false, ""},
        {"1", 3, 4, false, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Text << " " << C.Prec << "," << C.Scale);
        TBcd Out;
        ASSERT_EQ(NormalizeBcd(StrToBcd(C.Text), Out, C.Prec, C.Scale), C.Ok);
        if (C.Ok) {
            EXPECT_EQ(BcdToStr(Out), C.Expected);
            // The record takes on exactly the requested sizes even for a shorter value: 1.5 is
            // stored with 10 digits and 4 places.
            EXPECT_EQ(Out.Precision, C.Prec);
            EXPECT_EQ(BcdScale(Out), C.Scale);
        }
    }
}

// BcdPrecision counts the digits before the point and not the Precision field: 123.45 gives 3
// where the field holds 5, and -0.5 gives 0.
TEST_F(BcdTest, PrecisionScaleSign) {
    struct Case {
        const char* Text;
        Word Precision, Scale;
        bool Negative, Zero;
    };
    const std::vector<Case> Cases = {
        {"123.45", 3, 2, false, false}, {"-0.5", 0, 1, true, false},  {"0.00", 0, 2, false, true},
        {"-7", 1, 0, true, false},      {"1000", 4, 0, false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        const TBcd B = StrToBcd(C.Text);
        EXPECT_EQ(BcdPrecision(B), C.Precision);
        EXPECT_EQ(BcdScale(B), C.Scale);
        EXPECT_EQ(IsBcdNegative(B), C.Negative);
        EXPECT_EQ(IsBcdZero(B), C.Zero);
    }
}

TEST_F(BcdTest, Arithmetic) {
    struct Case {
        char Op;
        const char* A;
        const char* B;
        const char* Expected;
    };
    // Quotients that do not end run to 63 decimals, the last one rounded, so 2/3 ends in 7. The
    // table keeps only c_str pointers, so both strings must live until the loop is done.
    const AnsiString Thirds = "0." + AnsiString(63, '3');
    const AnsiString TwoThirds = "0." + AnsiString(62, '6') + "7";
    const std::vector<Case> Cases = {
        {'+', "1.5", "2.25", "3.75"},
        {'+', "-1.5", "1.5", "0"},
        {'+', "-1.5", "-2", "-3.5"},
        {'+', "0.999", "0.001", "1"},
        {'-', "1", "1.0001", "-0.0001"},
        {'-', "-1", "-3", "2"},
        {'-', "0", "5", "-5"},
        {'*', "-2.5", "4", "-10"},
        {'*', "-2.5", "-0.2", "0.5"},
        {'*', "0", "-7", "0"},
        {'*', "123456789", "987654321", "121932631112635269"},
        {'/', "10", "4", "2.5"},
        {'/', "-7", "2", "-3.5"},
        {'/', "1", "3", Thirds.c_str()},
        {'/', "2", "3", TwoThirds.c_str()},
        {'/', "0", "3", "0"},
        {'/', "1", "0.001", "1000"},
        {'/', "121932631112635269", "987654321", "123456789"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.A << " " << C.Op << " " << C.B);
        TBcd Out;
        const TBcd A = StrToBcd(C.A), B = StrToBcd(C.B);
        switch (C.Op) {
        case '+':
            BcdAdd(A, B, Out);
            break;
        case '-':
            BcdSubtract(A, B, Out);
            break;
        case '*':
            BcdMultiply(A, B, Out);
            break;
        default:
            BcdDivide(A, B, Out);
            break;
        }
        EXPECT_EQ(BcdToStr(Out), C.Expected);
        EXPECT_LE(Out.Precision, 64);
    }
    TBcd Out;
    // A zero divisor is recognised by its value, whatever places it carries.
    EXPECT_THROW(BcdDivide(StrToBcd("1"), StrToBcd("0.00"), Out), EZeroDivide);
    // The largest whole number a record holds; adding 1 already needs a 65th digit.
    const TBcd Max = StrToBcd(AnsiString(64, '9'));
    EXPECT_EQ(ErrorText<EBcdOverflowException>([&] { BcdAdd(Max, StrToBcd("1"), Out); }), "BCD overflow");
    EXPECT_EQ(ErrorText<EBcdOverflowException>([&] { BcdMultiply(Max, Max, Out); }), "BCD overflow");
}

TEST_F(BcdTest, FormattedText) {
    struct Case {
        const char* Text;
        TFloatFormat Format;
        int Precision, Digits;
    };
    // Where a double holds the value, the exact digits format as the float routines format the double.
    const std::vector<Case> Cases = {
        {"1234.5678", ffFixed, 15, 2},   {"1234.5678", ffNumber, 15, 2},    {"1234.5678", ffGeneral, 15, 0},
        {"1234.5678", ffExponent, 8, 3}, {"-1234.5678", ffCurrency, 15, 2}, {"0.000012345", ffGeneral, 15, 0},
        {"-0.004", ffFixed, 15, 2},      {"1e20", ffGeneral, 15, 0},        {"2.5", ffFixed, 15, 0},
        {"123456", ffFixed, 4, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Text << " format " << int(C.Format));
        const TBcd B = StrToBcd(C.Text);
        // The float formatter serves as the reference, so this table may hold only values that a
        // double represents well enough for the requested digits.
        EXPECT_EQ(BcdToStrF(B, C.Format, C.Precision, C.Digits),
                  FloatToStrF(StrToFloat(C.Text), C.Format, C.Precision, C.Digits));
    }
    // Fixed texts catch a mistake that both formatters would share.
    EXPECT_EQ(BcdToStrF(StrToBcd("1234.5678"), ffFixed, 15, 2), "1234.57");
    EXPECT_EQ(BcdToStrF(StrToBcd("1234.5678"), ffNumber, 15, 2), "1,234.57");
    // Digits a double would lose.
    EXPECT_EQ(BcdToStrF(StrToBcd("12345678901234567.89"), ffFixed, 20, 2), "12345678901234567.89");
    // The cast makes a format value that BcdToStrF does not handle; it has to raise instead of
    // picking some layout.
    EXPECT_THROW(BcdToStrF(NullBcd(), static_cast<TFloatFormat>(9), 15, 2), EBcdException);
}

} // namespace
