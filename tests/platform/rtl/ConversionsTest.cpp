/*
 * Pins down the exact text that the number conversions write and the values they read back, for
 * integers, floating point numbers, Currency and booleans. The larger tests run a table of inputs
 * and expected results, and SCOPED_TRACE names the current row so that a failure can be traced to
 * it. Separators and currency layouts are global settings that the conversions read when they are
 * called, so the fixture resets them around each test. The parsing tables check one text through
 * the Try form, the form with a default and the throwing form, which must agree about what is
 * valid.
 */
#include "platform/rtl/Conversions.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// Resetting on both sides has two purposes: SetUp shields a test from settings left by code
// outside this fixture, and TearDown keeps changes such as DecimalSeparator = ',' from leaking
// into later tests. A test may therefore assign the globals and not restore them, even if a fatal
// assertion ends it early.
class ConversionsTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreDefaultFormatSettings(); }
    void TearDown() override { RestoreDefaultFormatSettings(); }
};

// Passes when Fn throws EConvertError with exactly this text. A call that returns is recorded as a
// failure, and an exception of another type leaves the helper and is reported by GoogleTest. Both
// checks are non-fatal, so a table loop goes on to its next row.
template <class F> void ExpectConvertError(F&& Fn, const AnsiString& Message) {
    try {
        Fn();
        ADD_FAILURE() << "no exception, expected: " << Message;
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.GetMessage(), Message);
    }
}

TEST_F(ConversionsTest, IntToStrAndHex) {
    EXPECT_EQ(IntToStr(0), "0");
    // The lowest 32-bit value is spelled as a subtraction because the literal 2147483648 does not
    // fit a 32-bit int; negating it would produce a wider type and could select another overload.
    EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToStr(Int64(9223372036854775807LL)), "9223372036854775807");
    // The argument has to stay unsigned: squeezed into a 32-bit int, 4000000000 would print as
    // -294967296.
    EXPECT_EQ(IntToStr(4000000000u), "4000000000");
    EXPECT_EQ(IntToStr(static_cast<Word>(65535)), "65535");
    // The second argument of IntToHex is a minimum width, not a limit: 255 is padded to four
    // digits, while 0xABCDEF keeps its six digits at width 2. Negative numbers show the two's
    // complement pattern of their own type, so -1 gives 8 digits as an Integer and 16 as an Int64.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(Int64(-1), 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(static_cast<Byte>(10), 2), "0A");
}

TEST_F(ConversionsTest, StrToIntTable) {
    struct TCase {
        const char* Text;
        bool Valid;
        Integer Value;
    };
    // Leading blanks are skipped but trailing ones make the text invalid. Hexadecimal takes the
    // prefixes $, 0x and x in either case and may fill all 32 bits, so $FFFFFFFF is -1, while
    // $100000000 needs a 33rd bit and fails. Decimal text has to fit the signed range, hence
    // 2147483648 fails although its bit pattern would fit.
    const std::vector<TCase> Cases = {
        {"0", true, 0},
        {"123", true, 123},
        {"-123", true, -123},
        {"+7", true, 7},
        {"   42", true, 42},
        {"42 ", false, 0},
        {"4 2", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"$FF", true, 255},
        {"$ff", true, 255},
        {"0x1A", true, 26},
        {"0X1a", true, 26},
        {"x10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"$100000000", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"12a", false, 0},
        {"1.0", false, 0},
        {"00012", true, 12},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        // No row expects -999, so finding it afterwards proves that a failed TryStrToInt wrote
        // nothing.
        Integer V = -999;
        EXPECT_EQ(TryStrToInt(C.Text, V), C.Valid);
        if (C.Valid) {
            EXPECT_EQ(V, C.Value);
            EXPECT_EQ(StrToInt(C.Text), C.Value);
        } else {
            EXPECT_EQ(V, -999); // untouched on failure
            EXPECT_EQ(StrToIntDef(C.Text, -5), -5);
            ExpectConvertError([&] { StrToInt(C.Text); },
                               AnsiString("'") + C.Text + "' is not a valid integer value");
        }
    }
}

TEST_F(ConversionsTest, StrToInt64AndVal) {
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<Int64>::min());
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<Int64>::max());
    // As with 32 bits, hexadecimal text may use the sign bit; the same magnitude written in
    // decimal would overflow.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
    ExpectConvertError([] { StrToInt64("1e3"); }, "'1e3' is not a valid integer value");

    Integer V, Code;
    // Val reports through Code instead of throwing: 0 for success, otherwise the 1-based position
    // of the first character it can't use. In 12x4 that is the x, at position 3.
    Val("12x4", V, Code);
    EXPECT_EQ(Code, 3);
    Val("  99", V, Code);
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(V, 99);
}

TEST_F(ConversionsTest, FloatToStrGeneral) {
    struct TCase {
        Extended Value;
        const char* Expected;
    };
    // Values are written with at most 15 significant digits and without trailing zeros, so 2/3
    // ends in a rounded 7. The exponent form begins where 15 digits can't hold the integer part:
    // 123456789012345 is plain, 1E15 is not. On the small side 0.0001 is still plain and 0.00001
    // becomes 1E-5. Negative zero loses its sign.
    const std::vector<TCase> Cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-10, "1.5E-10"},
        {1e20, "1E20"},
        {-2.5e300, "-2.5E300"},
        {100.0, "100"},
        {1234.5678, "1234.5678"},
        {std::numeric_limits<Extended>::infinity(), "INF"},
        {-std::numeric_limits<Extended>::infinity(), "-INF"},
        {std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Expected);
        EXPECT_EQ(FloatToStr(C.Value), C.Expected);
    }
    // The decimal point in the output comes from the global setting at the time of the call.
    DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(1.25), "1,25");
}

TEST_F(ConversionsTest, FloatToStrFEveryFormat) {
    struct TCase {
        Extended Value;
        TFloatFormat Format;
        Integer Precision, Digits;
        const char* Expected;
    };
    // Rounding is in decimal and halves go away from zero, so 0.5 gives 1 and -0.5 gives -1. The
    // number is first cut to Precision significant digits and then to Digits decimals: the double
    // nearest 1.005 lies slightly below it, yet 15 digits restore 1.005, which rounds to 1.01.
    // With Precision 4, 1.23456789 becomes 1.235 and is then padded to 1.235000. A result that
    // rounds to zero drops its minus sign, and in currency format its parentheses too.
    const std::vector<TCase> Cases = {
        // General: Precision significant digits, Digits least exponent digits.
        {1234.5678, ffGeneral, 4, 0, "1235"},
        {1234.5678, ffGeneral, 2, 0, "1.2E3"},
        {1234.5678, ffGeneral, 2, 2, "1.2E03"},
        {0.125, ffGeneral, 2, 0, "0.13"},
        {2.5, ffGeneral, 2, 0, "2.5"},
        {12.345, ffGeneral, 4, 2, "12.35"},
        {1e-7, ffGeneral, 15, 3, "1E-007"},
        {0.0, ffGeneral, 15, 0, "0"},
        // Exponent: always Precision digits and a signed exponent.
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {1234.5, ffExponent, 4, 0, "1.235E+3"},
        {-0.00012345, ffExponent, 3, 4, "-1.23E-0004"},
        {0.0, ffExponent, 3, 2, "0.00E+00"},
        {1.0, ffExponent, 1, 3, "1E+000"},
        // Fixed.
        {1234.5678, ffFixed, 15, 2, "1234.57"},
        {1234.5678, ffFixed, 15, 0, "1235"},
        {0.5, ffFixed, 15, 0, "1"},
        {-0.5, ffFixed, 15, 0, "-1"},
        {1.005, ffFixed, 15, 2, "1.01"},
        {-0.004, ffFixed, 15, 2, "0.00"},
        {1.23456789, ffFixed, 4, 6, "1.235000"},
        {123456.0, ffFixed, 4, 2, "1.235E05"}, // too wide: general, Digits as exponent digits
        {0.0, ffFixed, 15, 3, "0.000"},
        {1e-20, ffFixed, 15, 2, "0.00"},
        {4.0, ffFixed, 4, 2, "4.00"},
        // Number: thousands separators.
        {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
        {-1234567.891, ffNumber, 15, 0, "-1,234,568"},
        {999.5, ffNumber, 15, 0, "1,000"},
        {123.0, ffNumber, 15, 1, "123.0"},
        {0.0, ffNumber, 15, 2, "0.00"},
        // Currency: symbol and formats from the settings.
        {1234.5, ffCurrency, 15, 2, "$1,234.50"},
        {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
        {0.0, ffCurrency, 15, 2, "$0.00"},
        {-0.001, ffCurrency, 15, 2, "$0.00"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Expected);
        EXPECT_EQ(FloatToStrF(C.Value, C.Format, C.Precision, C.Digits), C.Expected);
    }
}

TEST_F(ConversionsTest, CurrencyFormatsAllSixteenNegatives) {
    // The array index is the NegCurrFormat value itself, so the order of these strings is part of
    // what is tested. The setting places the symbol, the minus sign or parentheses, and the blank;
    // the digits stay 1.50 throughout.
    const char* Negatives[16] = {"($1.50)", "-$1.50",  "$-1.50",   "$1.50-",  "(1.50$)", "-1.50$",
                                 "1.50-$",  "1.50$-",  "-1.50 $",  "-$ 1.50", "1.50 $-", "$ 1.50-",
                                 "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
    for (int I = 0; I < 16; ++I) {
        SCOPED_TRACE(I);
        NegCurrFormat = static_cast<Byte>(I);
        EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2), Negatives[I]);
    }
    // Positive amounts have a separate setting with four layouts, again indexed by its value.
    const char* Positives[4] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(I);
        CurrencyFormat = static_cast<Byte>(I);
        EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2), Positives[I]);
    }
}

TEST_F(ConversionsTest, FormatFloatTable) {
    struct TCase {
        const char* Format;
        Extended Value;
        const char* Expected;
    };
    // A 0 forces a digit and a # shows one only if it is needed, so #.## turns 0 into empty text.
    // A comma turns on grouping wherever it stands, and extra integer digits are never cut: 00.00
    // gives 123.46. Sections serve positive, negative and zero values, and an empty one falls back
    // to the first. The section follows the rounded value: -0.4 under 0;(0) rounds to zero and
    // prints 0, not (0). Quoted text is copied, so its dots, semicolons and # signs have no
    // effect. E+ writes the exponent's sign in both directions, E- just for negative exponents.
    const std::vector<TCase> Cases = {
        {"0", 0.0, "0"},
        {"0", 1.5, "2"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 1234.5, "1234.50"},
        {"#.##", 1.5, "1.5"},
        {"#.##", 0.0, ""},
        {"#", 0.0, ""},
        {"0.##", 1.0, "1"},
        {"0.#0", 1.0, "1.00"},
        {"0.", 1.0, "1"},
        {"#,##0", 1234567.0, "1,234,567"},
        {"#,##0", 0.0, "0"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"0,000", 5.0, "0,005"},
        {",0.", 1234.0, "1,234"},
        {"#,##0.###", 1234.56789, "1,234.568"},
        {"000", 7.0, "007"},
        {"##0.", 3.0, "3"},
        {"##0.###", 12.3456, "12.346"},
        {"00.00", 123.456, "123.46"},
        {".00", 0.5, ".50"},
        {".00", 12.5, "12.50"},
        // Sections.
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00)", 1.5, "1.50"},
        {"0.00;;'zero'", 0.0, "zero"},
        {"0.00;;'zero'", -2.0, "-2.00"},
        {"0;-0;\"nothing\"", 0.4, "nothing"},
        {"0;(0)", -0.4, "0"},
        {"0.0;-0.0;", 0.0, "0.0"},
        {"#,##0.00 'kg';'minus' #,##0.00 'kg'", -1234.5, "minus 1,234.50 kg"},
        // Summary and currency formats as the grid builds them.
        {"SUM=0.00;SUM=-0.00", 1234.5, "SUM=1234.50"},
        {"SUM=0.00;SUM=-0.00", -3.0, "SUM=-3.00"},
        {"0.00;-0.00", -0.001, "0.00"},
        {"COUNT=0", 17.0, "COUNT=17"},
        {"$,0.00;($,0.00)", 1234.5, "$1,234.50"},
        {"$,0.00;($,0.00)", -1234.5, "($1,234.50)"},
        {"'.',0.00", 2.0, ".2.00"},
        // Literals.
        {"'$'#,##0.00", 1234.5, "$1,234.50"},
        {"\"#0.\"0", 5.0, "#0.5"},
        {"0 %", 50.0, "50 %"},
        {"'semi;colon' 0", 3.0, "semi;colon 3"},
        // Scientific.
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"0.00E-00", 0.00012345, "1.23E-04"},
        {"0.00e+0", 1234.5, "1.23e+3"},
        {"0.###E+000", 1500.0, "1.5E+003"},
        {"00.0E+0", 1234.5, "12.3E+2"},
        {"0.00E+00", 0.0, "0.00E+00"},
        {"0.00E+00", -1234.5, "-1.23E+03"},
        // No format at all.
        {"", 1.25, "1.25"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Format);
        EXPECT_EQ(FormatFloat(C.Format, C.Value), C.Expected);
    }
}

TEST_F(ConversionsTest, FormatFloatUsesSettings) {
    DecimalSeparator = ',';
    ThousandSeparator = '.';
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
    // DefaultFormatSettings returns the defaults even though the globals were changed above, so
    // the overload with explicit settings has to ignore the globals.
    TFormatSettings Point = DefaultFormatSettings();
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, Point), "1,234.50");
    // A null separator switches grouping off; no null character reaches the text.
    ThousandSeparator = '\0';
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1234,50");
}

TEST_F(ConversionsTest, FormatCurrExact) {
    // This amount has 19 significant digits, more than a double can carry, so the test fails if
    // FormatCurr goes through one. The next two rows round at the second decimal: -0.0015 becomes
    // 0.00 without a sign, and -0.0050 goes away from zero to -0.01.
    EXPECT_EQ(FormatCurr("#,##0.0000", Currency::FromRaw(9223372036854775807LL)), "922,337,203,685,477.5807");
    EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(-15)), "0.00");
    EXPECT_EQ(FormatCurr("0.00", Currency::FromRaw(-50)), "-0.01");
    EXPECT_EQ(FormatCurr("", Currency(2.5)), "2.5");
}

TEST_F(ConversionsTest, StrToFloatTable) {
    struct TCase {
        const char* Text;
        bool Valid;
        Extended Value;
    };
    // Unlike the integer parser, this one accepts blanks on both sides. Digits may be absent
    // before or after the point but not on both sides, and an exponent needs at least one digit.
    // Thousands separators are refused, as are INF and NAN, although FloatToStr writes those two.
    // A value too large for the type is invalid, not infinite.
    const std::vector<TCase> Cases = {
        {"0", true, 0},
        {"1.5", true, 1.5},
        {"-1.5", true, -1.5},
        {"+2", true, 2},
        {"  3.25  ", true, 3.25},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"1e3", true, 1000},
        {"1E+3", true, 1000},
        {"2.5e-2", true, 0.025},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"1,5", false, 0},
        {"1,000.5", false, 0},
        {"1.5.2", false, 0},
        {"abc", false, 0},
        {"1.5x", false, 0},
        {"INF", false, 0},
        {"NAN", false, 0},
        {"1e99999", false, 0},
        {"0.000000000000000000000000000000000000000000000000001", true, 1e-51L},
        {"123456789012345678901234567890123456789012345678901234567890", true, 1.2345678901234567890e59L},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        Extended V = -999;
        EXPECT_EQ(TryStrToFloat(C.Text, V), C.Valid);
        if (C.Valid) {
            // The tolerance is relative, about 15 digits, so that 1e-51 and 1e59 are held to the
            // same precision. For an expected 0 it becomes 0 and the match must be exact.
            EXPECT_NEAR(static_cast<double>(V), static_cast<double>(C.Value),
                        std::fabs(static_cast<double>(C.Value)) * 1e-15);
            EXPECT_EQ(StrToFloatDef(C.Text, 7), V);
        } else {
            EXPECT_EQ(StrToFloatDef(C.Text, 7), 7);
            ExpectConvertError([&] { StrToFloat(C.Text); },
                               AnsiString("'") + C.Text + "' is not a valid floating point value");
        }
    }
}

TEST_F(ConversionsTest, StrToFloatFollowsDecimalSeparator) {
    DecimalSeparator = ',';
    EXPECT_EQ(StrToFloat("1,5"), 1.5L);
    // The point loses its meaning once the comma is the decimal separator; it is not kept as an
    // alternative.
    ExpectConvertError([] { StrToFloat("1.5"); }, "'1.5' is not a valid floating point value");
    Extended V;
    EXPECT_TRUE(TextToFloat("2,25", &V, fvExtended));
    EXPECT_EQ(V, 2.25L);
    TFormatSettings Point = DefaultFormatSettings();
    EXPECT_EQ(StrToFloat("1.5", Point), 1.5L);
}

TEST_F(ConversionsTest, FloatTextRoundTrip) {
    const double Values[] = {0.1, 1.0 / 3.0, 123456.789, -9.87654321e-5, 6.02214076e23, 1234567890.12345};
    for (double D : Values) {
        SCOPED_TRACE(D);
        // FloatToStr keeps 15 significant digits while a double can need 17, so the value that
        // comes back may differ in its last bits. The bound of 1e-14 allows for that.
        const Extended Back = StrToFloat(FloatToStr(D));
        EXPECT_NEAR(static_cast<double>(Back), D, std::fabs(D) * 1e-14);
    }
    double Small;
    EXPECT_FALSE(TryStrToFloat("1e400", Small)); // outside the double's range
    EXPECT_TRUE(TryStrToFloat("1e300", Small));
}

TEST_F(ConversionsTest, CurrencyText) {
    EXPECT_EQ(CurrToStr(Currency(1.5)), "1.5");
    EXPECT_EQ(CurrToStr(Currency(0)), "0");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), "-0.0001");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(9223372036854775807LL)), "922337203685477.5807");
    EXPECT_EQ(CurrToStrF(Currency(1234.5), ffCurrency, 2), "$1,234.50");
    EXPECT_EQ(CurrToStrF(Currency(1234.5), ffNumber, 1), "1,234.5");
    // CurrToStrF rounds halves away from zero: 1.2355 becomes 1.236 at three decimals, while
    // 1.2345 at two lies below the half and becomes 1.23.
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345), ffFixed, 2), "1.23");
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(12355), ffFixed, 3), "1.236");

    struct TCase {
        const char* Text;
        bool Valid;
        Int64 Raw;
    };
    // Raw counts ten-thousandths. The text is rounded by its own decimal digits, without passing
    // through a double, so 0.00005 is an exact half and goes to 0. Amounts too small to show are
    // valid and give 0, even with an exponent of -900000; amounts beyond the 64-bit raw range are
    // invalid. The limits differ by one: .5808 fits only on the negative side.
    const std::vector<TCase> Cases = {
        {"1.5", true, 15000},
        {"-0.0001", true, -1},
        {"  12 ", true, 120000},
        {"0.00005", true, 0},  // half to even
        {"0.00015", true, 2},  // half to even
        {"0.000051", true, 1}, // above half
        {"922337203685477.5807", true, 9223372036854775807LL},
        {"-922337203685477.5808", true, std::numeric_limits<Int64>::min()},
        {"922337203685477.5808", false, 0},
        {"1e3", true, 10000000},
        {"0.000000001", true, 0},
        {"1e-900000", true, 0},
        {"1e20", false, 0},
        {"abc", false, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        Currency V;
        EXPECT_EQ(TryStrToCurr(C.Text, V), C.Valid);
        if (C.Valid) {
            EXPECT_EQ(V.GetRaw(), C.Raw);
        } else {
            // A refused amount is reported with the floating point message; there is no separate
            // text for currency.
            EXPECT_EQ(StrToCurrDef(C.Text, Currency(9)), Currency(9));
            ExpectConvertError([&] { StrToCurr(C.Text); },
                               AnsiString("'") + C.Text + "' is not a valid floating point value");
        }
    }
}

TEST_F(ConversionsTest, Booleans) {
    // True is written as -1 by default, and words need the second argument. Reading is wider:
    // words in either case are accepted, and any of the nonzero numbers tried here counts as true.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
    EXPECT_EQ(BoolToStr(true, true), "True");
    EXPECT_EQ(BoolToStr(false, true), "False");
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool("FALSE"));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_TRUE(StrToBool("2"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_TRUE(StrToBoolDef("maybe", true));
    ExpectConvertError([] { StrToBool("maybe"); }, "'maybe' is not a valid boolean value");
}

TEST_F(ConversionsTest, FloatToDecimalParts) {
    TFloatRec Rec;
    // Digits are read as a fraction with the point in front, scaled by Exponent: 0.12345 times 10
    // to the 4th is 1234.5. The last two arguments limit the significant digits and the decimals.
    // Rounding can carry into a new digit: 9.99 at 0 decimals becomes 10, stored as 1 with
    // Exponent 2. When nothing is left, Digits is empty and the sign is cleared.
    FloatToDecimal(Rec, -1234.5, 15, 9999);
    EXPECT_STREQ(Rec.Digits, "12345");
    EXPECT_EQ(Rec.Exponent, 4);
    EXPECT_TRUE(Rec.Negative);
    FloatToDecimal(Rec, 0.000999, 2, 3);
    EXPECT_STREQ(Rec.Digits, "1");
    EXPECT_EQ(Rec.Exponent, -2);
    FloatToDecimal(Rec, 9.99, 15, 0);
    EXPECT_STREQ(Rec.Digits, "1");
    EXPECT_EQ(Rec.Exponent, 2);
    FloatToDecimal(Rec, -0.0004, 15, 3);
    EXPECT_STREQ(Rec.Digits, "");
    EXPECT_FALSE(Rec.Negative);
}

TEST_F(ConversionsTest, FormatFloatPlaceholdersAfterExponent) {
    // Placeholders after the exponent have no digits left; they used to
    // index before the digits.
    EXPECT_EQ(FormatFloat("#e-###########%###/\x18###@'", 1e300), "1e300%/\x18@");
    // The first exponent uses up the number. The second 0 and the digits of the second exponent
    // then write nothing, which leaves just the literal E+.
    EXPECT_EQ(FormatFloat("0.0E+0 0E+0", 1234.0), "1.2E+3 E+");
    EXPECT_EQ(FormatFloat("0E+0.00", 5.0), "5E+0");
}

// Inputs the number-text fuzzer once crashed on: the first byte picks the
// value, the rest is a format or a number text.
TEST_F(ConversionsTest, FuzzFindingsStayFixed) {
#ifdef KELDRO_FIXTURES
    // This body is compiled only when the build defines the fixture directory; otherwise the test
    // is empty and passes.
    const std::filesystem::path Dir = std::filesystem::path(KELDRO_FIXTURES) / "numbers";
    int Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
        SCOPED_TRACE(Entry.path().string());
        std::ifstream In(Entry.path(), std::ios::binary);
        const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        // This has to be fatal: substr(1) on an empty string throws std::out_of_range. A file of
        // one byte is fine and tests the empty text.
        ASSERT_FALSE(Bytes.empty());
        const Extended Values[] = {0.0L, 1.5L, -1234.5678L, 1e300L, -1e-300L, 0.125L};
        const AnsiString Text = Bytes.substr(1);
        for (Extended V : Values) {
            // The results are dropped on purpose. The test asks only that the calls return, for
            // each value, whatever the bytes of the format are.
            FormatFloat(Text, V);
            // 1e300 can't be held by Currency, whose constructor would throw EOverflow before
            // FormatCurr ran, so large magnitudes are replaced by 0.
            FormatCurr(Text, Currency(V > 1e10L || V < -1e10L ? 0.0L : V));
        }
        Extended E;
        TryStrToFloat(Text, E);
        Currency C;
        TryStrToCurr(Text, C);
        ++Count;
    }
    // Without this, an empty directory would pass while testing nothing.
    EXPECT_GT(Count, 0);
#endif
}

} // namespace
