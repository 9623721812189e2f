/*
 * Checks how Variant values combine and compare: which type a result takes, which inputs raise,
 * and how Null, Empty, NaN, arrays and error values behave. The larger tests walk a local table of
 * operands and expectations; the arithmetic ones run through Attempt, which hands back a TOutcome
 * holding a value or the class and message of an error, and then check type and value separately.
 * Comparison rows give one relation number, which CheckRelation turns into the six operators and a
 * reversed check. The rules for Null are shared variables, so the fixture sets them back to loose
 * after a test, and it restores the format settings before one.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include "RtlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// The format settings and the two Null rules live outside the fixture, so a change made by one
// test would leak into the next. googletest runs TearDown after a failed ASSERT too, which a reset
// at the end of a test body would miss.
class VariantArithTest : public ::testing::Test {
protected:
    // The text rows need the defaults: "1.5" must read with a point as decimal separator, and
    // "12/24/2009" with the month first.
    void SetUp() override { RestoreDefaultFormatSettings(); }
    void TearDown() override {
        // NullRules ends with both variables at ncrError. Without the reset a later Null
        // comparison would raise instead of following the loose rules that Comparisons and OrderOf
        // count on.
        NullEqualityRule = ncrLoose;
        NullMagnitudeRule = ncrLoose;
    }
};

// Indexed by the numeric value of the operation, so the order of the names must follow the
// enumeration. The caller must pass one of these eleven binary codes; opNegate, opNot and
// opCompare have no name here.
const char* OpName(TVarOp Op) {
    static const char* const Names[] = {"+", "-", "*", "/", "div", "mod", "shl", "shr", "and", "or", "xor"};
    return Names[Op];
}

// A row passes when VarBinaryOp gives both the expected value and the expected type code, or
// raises the named error. The type matters as much as the value: Byte 200 plus Byte 100 must be
// the Integer 300, not a Byte wrapped to 44.
TEST_F(VariantArithTest, BinaryOperationsPromote) {
    // A whole number of days, so D + 1 is December 25 and D - 0.5 is noon on December 23.
    const TDateTime D = EncodeDate(2009, 12, 24);
    // Integer can widen to Int64, but Int64 has no wider integer type above it. Adding 1 or
    // doubling must therefore raise, not wrap round or slip into Double.
    const Int64 Int64Max = std::numeric_limits<Int64>::max();
    struct TCase {
        Variant L;
        TVarOp Op;
        Variant R;
        Variant Expected; // type and value; ignored when Error is set
        // Rows that succeed leave both pointers out and get null. The loop picks its branch by
        // Error alone, so a raising row has to fill in Error together with ErrorClass.
        const char* ErrorClass = nullptr;
        const char* Error = nullptr;
    };
    // Some rows traced: 5u + 1 is Int64 although 6 would fit an Integer, because a LongWord
    // operand widens by itself. Currency 1 / 3 is raw 3333, that is 0.3333, with four decimals
    // kept. 7.5 div 2 first rounds 7.5 to 8 and gives 4. Division drops the fraction towards zero,
    // so -7 div 2 is -3, and -7 mod 3 keeps the sign of the dividend, -1. -1 shr 28 fills with
    // zeros and leaves the top four bits, 15. Byte 12 or True is -1, since True counts as all bits
    // set.
    const TCase Cases[] = {
        // Integer widths widen to Integer, to Int64 when needed.
        {Variant(2), opAdd, Variant(3), Variant(5)},
        {Variant(Byte(200)), opAdd, Variant(Byte(100)), Variant(300)},
        {Variant(SmallInt(30000)), opMultiply, Variant(SmallInt(3)), Variant(90000)},
        {Variant(ShortInt(-5)), opSubtract, Variant(Word(5)), Variant(-10)},
        {Variant(2147483647), opAdd, Variant(1), Variant(Int64(2147483648LL))},
        {Variant(Int64(5)), opAdd, Variant(1), Variant(Int64(6))},
        {Variant(5u), opAdd, Variant(1), Variant(Int64(6))},
        {Variant(Int64Max), opAdd, Variant(1), {}, "EVariantOverflowError", "Variant overflow"},
        {Variant(Int64Max), opMultiply, Variant(2), {}, "EVariantOverflowError", "Variant overflow"},
        // Any float makes a Double.
        {Variant(1), opAdd, Variant(0.5), Variant(1.5)},
        {Variant(0.5f), opAdd, Variant(0.25f), Variant(0.75)},
        {Variant(5), opDivide, Variant(2), Variant(2.5)},
        {Variant(Int64(10)), opDivide, Variant(4), Variant(2.5)},
        {Variant(1), opDivide, Variant(0), {}, "EZeroDivide", "Floating point division by zero"},
        {Variant(0.0), opDivide, Variant(0), {}, "EInvalidOp", "Invalid floating point operation"},
        {Variant(1e308), opMultiply, Variant(10.0), {}, "EOverflow", "Floating point overflow"},
        // Currency stays Currency with integers and Currency.
        {Variant(Currency(1.5)), opAdd, Variant(2), Variant(Currency(3.5))},
        {Variant(Currency(1.5)), opMultiply, Variant(3), Variant(Currency(4.5))},
        {Variant(Currency(10)), opDivide, Variant(4), Variant(Currency(2.5))},
        {Variant(Currency(1)), opDivide, Variant(3), Variant(Currency::FromRaw(3333))},
        {Variant(Currency(1.5)), opAdd, Variant(Currency(0.25)), Variant(Currency(1.75))},
        {Variant(Currency(1.5)), opAdd, Variant(0.5), Variant(2.0)},
        {Variant(Currency(1)), opDivide, Variant(0), {}, "EZeroDivide", "Floating point division by zero"},
        // Dates: moved by numbers stay dates.
        {VarFromDateTime(D), opAdd, Variant(1), VarFromDateTime(D + 1)},
        {Variant(1), opAdd, VarFromDateTime(D), VarFromDateTime(D + 1)},
        {VarFromDateTime(D), opSubtract, Variant(0.5), VarFromDateTime(D - 0.5)},
        {VarFromDateTime(D), opSubtract, VarFromDateTime(D - 2), Variant(2.0)},
        {VarFromDateTime(D), opDivide, Variant(2), Variant(D / 2)},
        {VarFromDateTime(D), opAdd, Variant(Currency(1)), VarFromDateTime(D + 1)},
        // Texts: two texts concatenate on +, a text meets a number as a Double.
        {Variant("ab"), opAdd, Variant("cd"), Variant("abcd")},
        {Variant(u"ab"), opAdd, Variant("cd"), Variant(u"abcd")},
        {Variant("3"), opAdd, Variant(4), Variant(7.0)},
        {Variant(4), opAdd, Variant("3"), Variant(7.0)},
        {Variant("3"), opMultiply, Variant("4"), Variant(12.0)},
        {Variant("10"), opSubtract, Variant("4"), Variant(6.0)},
        {Variant("1.5"), opAdd, Variant(Currency(1)), Variant(2.5)},
        {Variant("abc"),
         opAdd,
         Variant(1),
         {},
         "EVariantTypeCastError",
         "Could not convert variant of type (String) into type (Double)"},
        // Null in, Null out.
        {Null(), opAdd, Variant(1), Null()},
        {Variant(1), opMultiply, Null(), Null()},
        {Variant("a"), opAdd, Null(), Null()},
        {Null(), opIntDivide, Variant(0), Null()},
        {Null(), opAnd, Variant(true), Null()},
        // Empty is the zero of the other side.
        {Variant(), opAdd, Variant(5), Variant(5)},
        {Variant(5), opSubtract, Variant(), Variant(5)},
        {Variant(), opAdd, Variant("x"), Variant("x")},
        {Variant(), opAdd, Variant(), Variant(0)},
        {Variant(), opAdd, Variant(Currency(2)), Variant(Currency(2))},
        {Variant(), opAdd, VarFromDateTime(D), VarFromDateTime(D)},
        {VarFromDateTime(D), opSubtract, Variant(), VarFromDateTime(D)},
        {Variant(), opMultiply, Variant("3"), Variant(0.0)},
        {Variant(), opAdd, Variant(2.5), Variant(2.5)},
        // Booleans count as -1 and 0.
        {Variant(true), opAdd, Variant(1), Variant(0)},
        {Variant(true), opAdd, Variant(true), Variant(-2)},
        // div and mod work on integers (floats rounded half to even).
        {Variant(7), opIntDivide, Variant(2), Variant(3)},
        {Variant(-7), opIntDivide, Variant(2), Variant(-3)},
        {Variant(7.5), opIntDivide, Variant(2), Variant(4)},
        {Variant(Int64(1) << 40), opIntDivide, Variant(2), Variant(Int64(1) << 39)},
        {Variant(1), opIntDivide, Variant(0), {}, "EDivByZero", "Division by zero"},
        {Variant(7), opModulus, Variant(3), Variant(1)},
        {Variant(7.0), opModulus, Variant(3.0), Variant(1)},
        {Variant(-7), opModulus, Variant(3), Variant(-1)},
        {Variant("7"), opModulus, Variant(4), Variant(3)},
        {Variant(7), opModulus, Variant(0), {}, "EDivByZero", "Division by zero"},
        {Variant(std::numeric_limits<Int64>::min()),
         opIntDivide,
         Variant(-1),
         {},
         "EVariantOverflowError",
         "Variant overflow"},
        // Bits of integers; logic of Booleans.
        {Variant(12), opAnd, Variant(10), Variant(8)},
        {Variant(12), opOr, Variant(3), Variant(15)},
        {Variant(12), opXor, Variant(10), Variant(6)},
        {Variant(Int64(12)), opAnd, Variant(10), Variant(Int64(8))},
        {Variant(Byte(12)), opOr, Variant(true), Variant(-1)},
        {Variant(true), opAnd, Variant(false), Variant(false)},
        {Variant(true), opOr, Variant(false), Variant(true)},
        {Variant(true), opXor, Variant(true), Variant(false)},
        {Variant(true), opAnd, Variant("True"), Variant(true)},
        {Variant(false), opOr, Variant(), Variant(false)},
        {Variant(1), opShiftLeft, Variant(4), Variant(16)},
        {Variant(-1), opShiftRight, Variant(28), Variant(15)},
        {Variant(Int64(1)), opShiftLeft, Variant(40), Variant(Int64(1) << 40)},
        // Arrays and error values take part in nothing.
        {VarArrayOf({1}), opAdd, Variant(1), {}, "EVariantInvalidOpError", "Invalid variant operation"},
        {Variant(1), opMultiply, VarArrayOf({1}), {}, "EVariantInvalidOpError", "Invalid variant operation"},
        {EmptyParam, opAdd, Variant(1), {}, "EVariantInvalidOpError", "Invalid variant operation"},
    };
    for (const TCase& C : Cases) {
        // Rows have no name, so the trace is built from the operand types and the operator.
        // Several rows can share one, as 2 + 3 and 2147483647 + 1 both show "Integer + Integer";
        // for wrong values, the texts printed by the last check tell them apart.
        SCOPED_TRACE(VarTypeAsText(VarType(C.L)) + " " + OpName(C.Op) + " " + VarTypeAsText(VarType(C.R)));
        TOutcome R = Attempt([&] { return VarBinaryOp(C.L, C.R, C.Op); });
        if (C.Error) {
            // A failed ASSERT leaves the whole test function, so the rows after it are not run.
            // Going on would compare the class and message of an error that did not happen.
            ASSERT_TRUE(R.Raised);
            EXPECT_EQ(R.ErrorClass, C.ErrorClass);
            EXPECT_EQ(R.Message, C.Error);
            // Expected is just an Empty Variant in a raising row, so the value checks below must
            // not see it.
            continue;
        }
        ASSERT_FALSE(R.Raised) << R.ErrorClass << ": " << R.Message;
        // Needed beside the value check, because VarSameValue takes 1 and 1.0 as the same value.
        // Comparing the names instead of the codes makes a failure readable.
        EXPECT_EQ(VarTypeAsText(VarType(R.Value)), VarTypeAsText(VarType(C.Expected)));
        // VarSameValue also takes two Nulls as the same, which the rows for Null rely on. The
        // streamed texts are built only when the check fails.
        EXPECT_TRUE(VarSameValue(R.Value, C.Expected)) << VarToStr(R.Value) << " vs " << VarToStr(C.Expected);
    }
}

// The operators and the named functions run on the same operands, so the two spellings cannot
// drift apart. 7 is 111 and 2 is 010 in binary: and gives 010, or gives 111, xor gives 101, and
// the complement of 7 is -8. VarIntDiv stands without an operator beside it, since / on two
// Integers gives the Double 3.5.
TEST_F(VariantArithTest, OperatorsMatchTheOperationCodes) {
    Variant A(7), B(2);
    EXPECT_EQ((A + B).AsInteger(), 9);
    EXPECT_EQ((A - B).AsInteger(), 5);
    EXPECT_EQ((A * B).AsInteger(), 14);
    EXPECT_DOUBLE_EQ((A / B).AsDouble(), 3.5);
    EXPECT_EQ((A % B).AsInteger(), 1);
    EXPECT_EQ(VarMod(A, B).AsInteger(), 1);
    EXPECT_EQ(VarIntDiv(A, B).AsInteger(), 3);
    EXPECT_EQ((A & B).AsInteger(), 2);
    EXPECT_EQ(VarAnd(A, B).AsInteger(), 2);
    EXPECT_EQ((A | B).AsInteger(), 7);
    EXPECT_EQ(VarOr(A, B).AsInteger(), 7);
    EXPECT_EQ((A ^ B).AsInteger(), 5);
    EXPECT_EQ(VarXor(A, B).AsInteger(), 5);
    EXPECT_EQ((~A).AsInteger(), -8);
    EXPECT_EQ(VarNot(A).AsInteger(), -8);
    EXPECT_EQ((-A).AsInteger(), -7);
    EXPECT_EQ(VarNeg(A).AsInteger(), -7);
    // The running value is 1, 3, 12 and then 10, and it stays an Integer up to that point.
    Variant S = 1;
    S += 2;
    S *= 4;
    S -= 2;
    EXPECT_EQ(VarType(S), varInteger);
    EXPECT_EQ(S.AsInteger(), 10);
    // Compound assignment may change the type of its left side: 10 / 4 is the Double 2.5, and S
    // holds that from here on.
    S /= 4;
    EXPECT_EQ(VarType(S), varDouble);
    EXPECT_DOUBLE_EQ(S.AsDouble(), 2.5);
    Variant T = "a";
    T += "b";
    EXPECT_EQ(VarToStr(T), "ab");
    // opCompare is a valid TVarOp but not an arithmetic one, so VarBinaryOp must refuse it even
    // for operands that would compare well.
    EXPECT_THROW(VarBinaryOp(A, B, opCompare), EVariantInvalidOpError);
}

// The table holds just the rows that succeed; the inputs that raise follow after the loop.
TEST_F(VariantArithTest, UnaryOperations) {
    const TDateTime D = EncodeDate(2009, 12, 24);
    struct TCase {
        const char* Name;
        Variant V;
        TVarOp Op;
        Variant Expected;
    };
    // Negating Byte 5 widens to Integer, as a Byte cannot hold -5, and the smallest Integer widens
    // to Int64 to hold 2147483648. Single, Currency and Date keep their types. With not, integers
    // flip their bits, so 5 becomes -6, while a Boolean turns into its opposite. A text is taken
    // by its content: "True" acts as a Boolean, "5" as an integer. 2.0 becomes the integer 2 first
    // and gives -3.
    const TCase Cases[] = {
        {"-Integer", Variant(5), opNegate, Variant(-5)},
        {"-Byte", Variant(Byte(5)), opNegate, Variant(-5)},
        {"-Integer min", Variant(std::numeric_limits<Integer>::min()), opNegate,
         Variant(Int64(2147483648LL))},
        {"-Int64", Variant(Int64(5)), opNegate, Variant(Int64(-5))},
        {"-Single", Variant(1.5f), opNegate, Variant(-1.5f)},
        {"-Double", Variant(1.5), opNegate, Variant(-1.5)},
        {"-Currency", Variant(Currency(1.5)), opNegate, Variant(Currency(-1.5))},
        {"-Date", VarFromDateTime(D), opNegate, VarFromDateTime(-D)},
        {"-text", Variant("3"), opNegate, Variant(-3.0)},
        {"-Null", Null(), opNegate, Null()},
        {"-Empty", Variant(), opNegate, Variant(0)},
        {"not 0", Variant(0), opNot, Variant(-1)},
        {"not 5", Variant(5), opNot, Variant(-6)},
        {"not Int64", Variant(Int64(0)), opNot, Variant(Int64(-1))},
        {"not True", Variant(true), opNot, Variant(false)},
        {"not 'True'", Variant("True"), opNot, Variant(false)},
        {"not '5'", Variant("5"), opNot, Variant(-6)},
        {"not Null", Null(), opNot, Null()},
        {"not Empty", Variant(), opNot, Variant(-1)},
        {"not 2.0", Variant(2.0), opNot, Variant(-3)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TOutcome R = Attempt([&] { return VarUnaryOp(C.V, C.Op); });
        ASSERT_FALSE(R.Raised) << R.ErrorClass << ": " << R.Message;
        EXPECT_EQ(VarTypeAsText(VarType(R.Value)), VarTypeAsText(VarType(C.Expected)));
        EXPECT_TRUE(VarSameValue(R.Value, C.Expected)) << VarToStr(R.Value);
    }
    // The smallest Int64 has no positive counterpart in 64 bits, and unlike the smallest Integer
    // it has no wider type to move to.
    EXPECT_THROW(-Variant(std::numeric_limits<Int64>::min()), EVariantOverflowError);
    // The text reads neither as a Boolean nor as a number, so there is nothing to apply not to.
    EXPECT_THROW(~Variant("maybe"), EVariantTypeCastError);
    EXPECT_THROW(-VarArrayOf({1}), EVariantInvalidOpError);
    // A binary code handed to the unary entry point is refused, not ignored.
    EXPECT_THROW(VarUnaryOp(Variant(1), opAdd), EVariantInvalidOpError);
}

// The expected relation of two values: -1, 0, 1, or 2 for "raises".
struct TCompareCase {
    const char* Name;
    Variant L, R;
    int Expected;
};

// Derives the result of the six operators from the one number: for -1 the operators <, <= and !=
// must hold, and ==, > and >= must not. This needs the loose Null rules. NaN cannot be put in such
// a row, because there != holds while neither < nor > does.
void CheckRelation(const TCompareCase& C) {
    SCOPED_TRACE(C.Name);
    if (C.Expected == 2) {
        // The base class is enough here, as rows raise for different reasons: a text that is no
        // number, or an operand type that cannot be compared.
        EXPECT_THROW((void)(C.L == C.R), EVariantError);
        EXPECT_THROW((void)(C.L < C.R), EVariantError);
        // The operators below would raise as well, this time outside an expectation.
        return;
    }
    EXPECT_EQ(C.L == C.R, C.Expected == 0);
    EXPECT_EQ(C.L != C.R, C.Expected != 0);
    EXPECT_EQ(C.L < C.R, C.Expected < 0);
    EXPECT_EQ(C.L <= C.R, C.Expected <= 0);
    EXPECT_EQ(C.L > C.R, C.Expected > 0);
    EXPECT_EQ(C.L >= C.R, C.Expected >= 0);
    // And the other way round.
    EXPECT_EQ(C.R<C.L, C.Expected> 0);
    // The rule chosen for a mixed pair must not depend on the side: "10" against 9 compares as
    // numbers from either end.
    EXPECT_EQ(C.R == C.L, C.Expected == 0);
}

TEST_F(VariantArithTest, Comparisons) {
    const TDateTime D = EncodeDate(2009, 12, 24);
    // The row with 2^53 + 1 shows that two Int64 values compare as integers; as Doubles both sides
    // would round to the same number. Raw Currency 10001 is 1.0001, just above 1. LongWord
    // 4000000000 must not be seen as a negative 32-bit value when it meets -1. Byte order puts "a"
    // (97) after "B" (66), and bytes count as unsigned, so 0xE9 comes after "z".
    const TCompareCase Cases[] = {
        // Numbers by value across widths.
        {"1 = 1.0", Variant(1), Variant(1.0), 0},
        {"Byte = Int64", Variant(Byte(5)), Variant(Int64(5)), 0},
        {"Smallint > Double", Variant(SmallInt(3)), Variant(2.5), 1},
        {"Currency = Double", Variant(Currency(1.5)), Variant(1.5), 0},
        {"Currency = Integer", Variant(Currency(1)), Variant(1), 0},
        {"Currency > Integer", Variant(Currency::FromRaw(10001)), Variant(1), 1},
        {"Int64 exact", Variant((Int64(1) << 53) + 1), Variant(Int64(1) << 53), 1},
        {"LongWord > Integer", Variant(4000000000u), Variant(-1), 1},
        {"Single = Double", Variant(0.5f), Variant(0.5), 0},
        // Texts by byte order.
        {"'a' > 'B'", Variant("a"), Variant("B"), 1},
        {"'abc' < 'abd'", Variant("abc"), Variant("abd"), -1},
        {"'' < 'a'", Variant(""), Variant("a"), -1},
        {"'ab' < 'abc'", Variant("ab"), Variant("abc"), -1},
        {"high byte after ASCII", Variant("\xe9"), Variant("z"), 1},
        {"OleStr = String", Variant(u"abc"), Variant("abc"), 0},
        {"OleStr < String", Variant(u"a"), Variant("b"), -1},
        // A text against a number is a number.
        {"'10' > 9", Variant("10"), Variant(9), 1},
        {"'1.5' = 1.5", Variant("1.5"), Variant(1.5), 0},
        {"'abc' vs 5", Variant("abc"), Variant(5), 2},
        // A text against a Boolean, a date or a currency takes that type.
        {"True = 'True'", Variant(true), Variant("True"), 0},
        {"False < 'True'", Variant(false), Variant("true"), -1},
        {"date = date text", VarFromDateTime(D), Variant("12/24/2009"), 0},
        {"currency = text", Variant(Currency(1.25)), Variant("1.25"), 0},
        // Booleans: False before True; against numbers True is -1.
        {"False < True", Variant(false), Variant(true), -1},
        {"True = -1", Variant(true), Variant(-1), 0},
        {"True < 1", Variant(true), Variant(1), -1},
        // Dates by value.
        {"date = double", VarFromDateTime(D), Variant(D), 0},
        {"date < date", VarFromDateTime(D), VarFromDateTime(D + 0.5), -1},
        // Empty is 0, "" or False.
        {"Empty = 0", Variant(), Variant(0), 0},
        {"Empty = ''", Variant(), Variant(""), 0},
        {"Empty < 'a'", Variant(), Variant("a"), -1},
        {"Empty = Empty", Variant(), Variant(), 0},
        {"Empty < 1.5", Variant(), Variant(1.5), -1},
        {"Empty = False", Variant(), Variant(false), 0},
        // Null (loose rules): equal only to Null, before everything else.
        {"Null = Null", Null(), Null(), 0},
        {"Null < 0", Null(), Variant(0), -1},
        {"Null < ''", Null(), Variant(""), -1},
        {"Null < Empty", Null(), Variant(), -1},
        // Arrays and error values compare with nothing.
        {"array", VarArrayOf({1}), VarArrayOf({1}), 2},
        {"error value", EmptyParam, Variant(1), 2},
    };
    for (const TCompareCase& C : Cases)
        CheckRelation(C);
}

// Both variables are switched together, so equality and ordering are tried first under the strict
// rule and then under the raising one. The fixture puts them back.
TEST_F(VariantArithTest, NullRules) {
    NullEqualityRule = ncrStrict;
    NullMagnitudeRule = ncrStrict;
    EXPECT_FALSE(Null() == Null());
    // Under the strict rule != is not the opposite of ==: both are false once Null takes part, so
    // !(A == B) and A != B may differ.
    EXPECT_FALSE(Null() != Variant(1));
    EXPECT_FALSE(Null() < Variant(1));
    EXPECT_FALSE(Variant(1) >= Null());

    NullEqualityRule = ncrError;
    NullMagnitudeRule = ncrError;
    // The bool is wrapped in a Variant to give Attempt a value to hold should nothing raise.
    TOutcome R = Attempt([] { return Variant(Null() == Variant(1)); });
    ASSERT_TRUE(R.Raised);
    EXPECT_EQ(R.ErrorClass, "EVariantInvalidNullOpError");
    EXPECT_EQ(R.Message, "Invalid NULL variant operation");
    // EXPECT_THROW also accepts derived classes, so this pins the family of the error, while the
    // check above pins the exact class name.
    EXPECT_THROW((void)(Variant(1) < Null()), EVariantInvalidOpError);
    // Values that are not Null are untouched by the rules.
    EXPECT_TRUE(Variant(1) < Variant(2));
}

// Unlike a strict Null, NaN makes != true. With neither less nor greater to report,
// VarCompareValue answers vrNotEqual.
TEST_F(VariantArithTest, NaNIsUnordered) {
    Variant N(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(N == N);
    EXPECT_TRUE(N != Variant(1));
    EXPECT_FALSE(N < Variant(1));
    EXPECT_FALSE(N > Variant(1));
    EXPECT_EQ(VarCompareValue(N, Variant(1)), vrNotEqual);
}

// These two functions keep Null and Empty apart from ordinary values, where the operators do not:
// Empty == 0 holds in Comparisons, yet here the pair is neither the same nor ordered. Ordinary
// values still match across types, as 1 and 1.0 do.
TEST_F(VariantArithTest, SameValueAndCompareValue) {
    struct TCase {
        const char* Name;
        Variant A, B;
        bool Same;
        TVariantRelationship Relation;
    };
    const TCase Cases[] = {
        {"Empty, Empty", Variant(), Variant(), true, vrEqual},
        {"Null, Null", Null(), Null(), true, vrEqual},
        {"Empty, Null", Variant(), Null(), false, vrNotEqual},
        {"Null, 0", Null(), Variant(0), false, vrNotEqual},
        {"Empty, 0", Variant(), Variant(0), false, vrNotEqual},
        {"1, 1.0", Variant(1), Variant(1.0), true, vrEqual},
        {"1, 2", Variant(1), Variant(2), false, vrLessThan},
        {"'b', 'a'", Variant("b"), Variant("a"), false, vrGreaterThan},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(VarSameValue(C.A, C.B), C.Same);
        EXPECT_EQ(VarCompareValue(C.A, C.B), C.Relation);
    }
}

// The data engine's ordering is built on the layer's equality and less-than
// with conversion errors taken as "less"; its documented results follow.
int OrderOf(const Variant& V1, const Variant& V2) {
    // The order of the steps matters. Equality comes first, so two Nulls give 0 before either test
    // for a single Null. For "abc" and 5 the first == already raises, and the handler answers -1,
    // whichever side the text is on.
    try {
        if (V1 == V2) return 0;
        if (VarIsNull(V1)) return -1;
        if (VarIsNull(V2)) return 1;
        // Reached when the values differ and neither is Null, so "not less" is reported as
        // greater.
        return V1 < V2 ? -1 : 1;
    } catch (const EVariantError&) {
        return -1;
    }
}

// Depends on the loose Null rules: under the strict rule Null == Null would be false, and OrderOf
// would return -1 for two Nulls.
TEST_F(VariantArithTest, OrderingForTheDataEngine) {
    struct TCase {
        const char* Name;
        Variant A, B;
        int Expected;
    };
    const TCase Cases[] = {
        {"Null, Null", Null(), Null(), 0},       {"Null, 0", Null(), Variant(0), -1},
        {"0, Null", Variant(0), Null(), 1},      {"1, 1.0", Variant(1), Variant(1.0), 0},
        {"a, B", Variant("a"), Variant("B"), 1}, {"abc, 5", Variant("abc"), Variant(5), -1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(OrderOf(C.A, C.B), C.Expected);
    }
    // Equality that lets a Boolean match its text goes through VarToStr.
    EXPECT_EQ(VarToStr(Variant(true)), "True");
    // Against a number True counts as -1, so it differs from 1.
    EXPECT_FALSE(Variant(true) == Variant(1));
}

TEST_F(VariantArithTest, ReportEvaluatorArithmetic) {
    // Numeric literals are Doubles; MOD of Doubles is an integer; + of texts
    // concatenates; comparison results (bytes 0/1) take part in arithmetic.
    EXPECT_DOUBLE_EQ((Variant(2.0) + Variant(3.0) * Variant(4.0)).AsDouble(), 14.0);
    // Both Doubles are brought to integers first, so 7 mod 3 leaves the Integer 1.
    EXPECT_EQ(VarMod(Variant(7.0), Variant(3.0)).AsInteger(), 1);
    EXPECT_EQ(VarToStr(Variant("Total: ") + Variant("5")), "Total: 5");
    // Stands for a comparison result. Two Bytes add up as an Integer, so summing such flags does
    // not wrap at 255.
    Variant One = Variant(Byte(1));
    EXPECT_EQ(VarType(One + One), varInteger);
    EXPECT_TRUE(One == Variant(1.0));
    EXPECT_EQ(VarToStr(VarFromDateTime(EncodeDate(2009, 12, 24)) + Variant(1.0)), "12/25/2009");
}

} // namespace
