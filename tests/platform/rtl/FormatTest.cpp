/*
 * Checks the Format family against tables of a format string, its arguments and the exact text
 * expected. Most tables run through RunCases, while the error table has a loop of its own that
 * compares exception messages. The results depend on the global format settings, so the fixture
 * resets them around a test and the tests that need other separators or currency forms set them
 * first. Results are compared byte for byte, which makes padding, rounding and sign placement part
 * of the contract.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreDefaultFormatSettings(); }
    void TearDown() override { RestoreDefaultFormatSettings(); }
};

struct TCase {
    const char* Fmt;
    std::vector<TVarRec> Args;
    const char* Expected;
};

void RunCases(const std::vector<TCase>& Cases) {
    for (const TCase& C : Cases) {
        // Adds the format string to a failure report, since the rows share one assertion.
        SCOPED_TRACE(C.Fmt);
        EXPECT_EQ(Format(C.Fmt, C.Args.data(), static_cast<int>(C.Args.size())), C.Expected);
    }
}

// Precision is a minimum count of digits and leaves the sign out, so -5 with %.3d gives -005.
// Width pads with blanks and does not cut: 12345 stays whole in %3d. With %u the argument's own
// size decides the wrap, so -1 becomes 4294967295 as an int and 18446744073709551615 as an Int64.
TEST_F(FormatTest, Integers) {
    RunCases({
        {"%d", {42}, "42"},
        {"%d", {-42}, "-42"},
        {"%d", {Int64(-9223372036854775807LL - 1)}, "-9223372036854775808"},
        {"%d", {Int64(1234567890123LL)}, "1234567890123"},
        {"%4.4d", {5}, "0005"},
        {"%.3d", {-5}, "-005"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%3d", {12345}, "12345"},
        {"%.0d", {0}, "0"},
        {"%u", {-1}, "4294967295"},
        {"%u", {Int64(-1)}, "18446744073709551615"},
        {"%u", {7}, "7"},
        {"%D", {7}, "7"},
    });
}

// Digits come out in upper case for both %x and %X, and precision only adds leading zeros: 0x1234
// with %.2x keeps its four digits. A star takes the precision from the argument before the value,
// so {8, 0xBEEF} gives 0000BEEF.
TEST_F(FormatTest, Hexadecimal) {
    RunCases({
        {"%x", {255}, "FF"},
        {"%X", {255}, "FF"},
        {"%.2x", {10}, "0A"},
        {"%.2x ", {0}, "00 "},
        {"W%.2x  ", {0xAB}, "WAB  "},
        {"%.2x", {0x1234}, "1234"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {Int64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%.8x", {0x1F}, "0000001F"},
        {"%4x|", {0x1F}, "  1F|"},
        {"$%.*x", {4, 0xBEEF}, "$BEEF"},
        {"$%.*x", {8, 0xBEEF}, "$0000BEEF"},
        {"{%.8x-%.4x-%.4x-%.2x%.2x}", {0x12AB, 0x3, 0xCDEF, 1, 0xFE}, "{000012AB-0003-CDEF-01FE}"},
    });
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The double for 1.005 lies slightly
// below it, yet 1.01 is expected, so rounding must work on the decimal digits and not on the exact
// binary value. A negative that rounds to zero loses its sign, and grouping follows rounding, so
// 999.96 with one decimal becomes 1,000.0.
TEST_F(FormatTest, FloatsFixedAndNumber) {
    RunCases({
        {"%f", {1.5}, "1.50"},
        {"%.0f", {2.5}, "3"},
        {"%.0f", {-2.5}, "-3"},
        {"%3.2f", {3.14159}, "3.14"},
        {"%8.2f|", {3.14159}, "    3.14|"},
        {"%-8.2f|", {3.14159}, "3.14    |"},
        {"%2.6f", {1.0}, "1.000000"},
        {"%2.6f", {-0.5}, "-0.500000"},
        {"%12.3f", {1234.5678}, "    1234.568"},
        {"%.2f", {1.005}, "1.01"},
        {"%.2f", {0.125}, "0.13"},
        {"%.2f", {-0.001}, "0.00"},
        {"%.2f", {1e17}, "100000000000000000.00"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {1234567.891}, "1,234,568"},
        {"%2.2n", {-1234.5}, "-1,234.50"},
        {"%.1n", {999.96}, "1,000.0"},
        {"%f", {Currency(12.345)}, "12.35"},
        {"%.4f", {Currency::FromRaw(123456)}, "12.3456"},
    });
}

// For %e the precision counts all significant digits, so three digits of 1234.5 are 1.23 and not
// 1.235. The %g form drops trailing zeros and turns to an exponent when the whole part needs more
// digits than the precision allows, as 1234.5 does with %.3g.
TEST_F(FormatTest, FloatsExponentAndGeneral) {
    RunCases({
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {1234.5}, "1.23E+003"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"%e", {0.0}, "0.00000000000000E+000"},
        {"%g", {1234.5}, "1234.5"},
        {"%g", {0.1}, "0.1"},
        {"%g", {1e20}, "1E20"},
        {"%g", {1.5e-7}, "1.5E-7"},
        {"%.3g", {1234.5}, "1.23E3"},
        {"%g", {100.0}, "100"},
    });
}

TEST_F(FormatTest, Money) {
    RunCases({
        {"%m", {1234.5}, "$1,234.50"},
        {"%m", {-1234.5}, "($1,234.50)"},
        {"%.0m", {1234.5}, "$1,235"},
        {"%2.2m", {0.5}, "$0.50"},
        {"%m", {Currency(-7)}, "($7.00)"},
    });
    // With these values the currency string follows the amount after a blank, and a negative
    // amount gets a leading minus instead of parentheses. CurrencyDecimals applies only where the
    // specifier has no precision, so %.3m still shows three decimals.
    CurrencyString = "EUR";
    CurrencyFormat = 3;
    NegCurrFormat = 8;
    CurrencyDecimals = 1;
    RunCases({
        {"%m", {1234.5}, "1,234.5 EUR"},
        {"%m", {-1234.5}, "-1,234.5 EUR"},
        {"%.3m", {2.0}, "2.000 EUR"},
    });
}

TEST_F(FormatTest, SeparatorsFromSettings) {
    DecimalSeparator = ',';
    ThousandSeparator = '.';
    RunCases({
        {"%3.2f", {3.14159}, "3,14"},
        {"%n", {1234567.891}, "1.234.567,89"},
        {"%e", {1.5}, "1,50000000000000E+000"},
    });
    // Settings passed explicitly win over the globals: the decimal point stays a dot here although
    // the global separator is now a comma.
    TFormatSettings Own = DefaultFormatSettings();
    EXPECT_EQ(Format("%3.2f", {3.14159}, Own), "3.14");
}

// Precision cuts the text before width pads it, so "abc" with %5.2s becomes "ab" behind three
// blanks. Wide text is converted to single bytes, the euro sign to 0x80, and a character with no
// counterpart there becomes a question mark. A null char pointer prints as empty text.
TEST_F(FormatTest, Strings) {
    const AnsiString Ansi = "abc";
    const WideString Wide = u"w\u00e9\u20ac\u4e2d";
    const char16_t* PWide = u"pw";
    RunCases({
        {"%s", {Ansi}, "abc"},
        {"[%5s]", {Ansi}, "[  abc]"},
        {"[%-5s]", {Ansi}, "[abc  ]"},
        {"[%.2s]", {Ansi}, "[ab]"},
        {"[%5.2s]", {Ansi}, "[   ab]"},
        {"%s", {"literal"}, "literal"},
        {"%s", {'c'}, "c"},
        {"%s", {Wide}, "w\xe9\x80?"},
        {"%s", {PWide}, "pw"},
        {"%s", {u'\u00fc'}, "\xfc"},
        {"%s", {static_cast<const char*>(nullptr)}, ""},
        {"%S", {Ansi}, "abc"},
        {"100%%", {}, "100%"},
        {"%c%c", {'o', 107}, "ok"},
        {"", {}, ""},
        {"no specifiers", {1}, "no specifiers"},
    });
}

// An explicit index also moves the position for the specifiers after it: in "%1:s %s" the second
// one takes argument 2. Stars use up arguments in order, so {8, 1, 3.14159} is width, precision
// and value. A negative star width aligns left, and "%*:s" reads the index itself from the
// arguments.
TEST_F(FormatTest, IndexAndStar) {
    RunCases({
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%0:s %s %s", {"a", "b", "c"}, "a b c"},
        {"%1:s %s", {"a", "b", "c"}, "b c"},
        {"%2:s %0:s %s", {"a", "b", "c"}, "c a b"},
        {"%0:-4s|", {"a"}, "a   |"},
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {5, 42}, "42   |"},
        {"%*d|", {-5, 42}, "42   |"},
        {"%.*f", {3, 3.14159}, "3.142"},
        {"%*.*f", {8, 1, 3.14159}, "     3.1"},
        {"%*:s", {1, "x", "y"}, "x"},
    });
}

TEST_F(FormatTest, Pointers) {
    int Target = 0;
    // Built with snprintf because the address differs from run to run. Eight digits are the
    // minimum, and a higher address takes more.
    const AnsiString Expected = [&] {
        char Buf[32];
        std::snprintf(Buf, sizeof(Buf), "%08llX",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&Target)));
        return AnsiString(Buf);
    }();
    EXPECT_EQ(Format("%p", {&Target}), Expected);
    EXPECT_EQ(Format("%p", {nullptr}), "00000000");
    EXPECT_EQ(Format("[%10p]", {nullptr}), "[  00000000]");
}

// Two messages are told apart: a specifier that is malformed or does not fit its argument, and one
// that finds no argument left. Types are not converted to fit, so %f rejects the integer 1. In
// "%*d" with {5} the star uses the only argument and the value is missing.
TEST_F(FormatTest, Errors) {
    struct TErr {
        const char* Fmt;
        std::vector<TVarRec> Args;
        const char* Message;
    };
    const std::vector<TErr> Cases = {
        {"%d", {"text"}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
        {"%s", {true}, "Format '%s' invalid or incompatible with argument"},
        {"%x", {Currency(1)}, "Format '%x' invalid or incompatible with argument"},
        {"%p", {1}, "Format '%p' invalid or incompatible with argument"},
        {"%z", {1}, "Format '%z' invalid or incompatible with argument"},
        {"abc %", {1}, "Format 'abc %' invalid or incompatible with argument"},
        {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
        {"%*d", {"w", 1}, "Format '%*d' invalid or incompatible with argument"},
        {"%99999999d", {1}, "Format '%99999999d' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%s", {}, "No argument for format '%s'"},
        {"%3:s", {"a", "b"}, "No argument for format '%3:s'"},
        {"%*d", {5}, "No argument for format '%*d'"},
    };
    for (const TErr& C : Cases) {
        SCOPED_TRACE(C.Fmt);
        try {
            Format(C.Fmt, C.Args.data(), static_cast<int>(C.Args.size()));
            // Without this a call that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
    }
}

TEST_F(FormatTest, RelativesAgree) {
    AnsiString R;
    FmtStr(R, "%s=%d", {"a", 1});
    EXPECT_EQ(R, "a=1");

    char Buf[8];
    const char* Fmt = "%s-%s";
    const TVarRec Args[] = {"abcd", "efgh"};
    // The full result "abcd-efgh" has nine characters and the buffer holds eight, so the text is
    // cut and 8 is returned. No room is left for a terminating zero, which is why the check below
    // passes the length.
    const Cardinal N = FormatBuf(Buf, sizeof(Buf), Fmt, 5, Args, 2);
    EXPECT_EQ(N, 8u);
    EXPECT_EQ(AnsiString(Buf, N), "abcd-efg");

    // The exception's formatted constructor goes through Format.
    EXPECT_STREQ(EConvertError("%s: %.2x", {"byte", 10}).what(), "byte: 0A");
}

// A Variant is formatted by the value it holds: 42 works with %s, %d and %x alike, and Null gives
// empty text. One holding "abc" has no number to offer, so %d raises the same error type as a
// plain mismatch.
TEST_F(FormatTest, VariantsThroughTheHook) {
    const Variant Text("abc"), Number(42), Real(2.5), Empty = Null();
    RunCases({
        {"%s", {Text}, "abc"},
        {"%s", {Number}, "42"},
        {"%d", {Number}, "42"},
        {"%.3d", {Number}, "042"},
        {"%x", {Number}, "2A"},
        {"%.2f", {Real}, "2.50"},
        {"%s", {Empty}, ""},
    });
    EXPECT_THROW(Format("%d", {Text}), EConvertError);
}

} // namespace
