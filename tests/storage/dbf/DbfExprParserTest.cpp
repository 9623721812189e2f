/*
 * Checks the expression parser through a small subclass that supplies the word list and binds
 * variable names to its own members. Set compiles a text; a typed reader such as IntResult then
 * runs it and copies the value out of the result buffer. Because variables are bound by address, a
 * test may change a member and run again. The buffer is raw bytes, so the reader has to fit the
 * result kind. Tables of cases cover values, result kinds, error texts and the limit on nesting.
 */
#include "storage/dbf/DbfExprParser.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// A parser over a few variables of its own: integers a, b, c, d, n; large
// integer big; float x; string s (and name), date dt, boolean flag.
class TTestParser : public TCustomExpressionParser {
public:
    // Init is called from this body and not earlier, so both flags and the variables already have
    // their values and this class's overrides are in force when it runs.
    explicit TTestParser(bool Patterns = false, bool IgnoreCase = true)
        : FPatterns(Patterns), FIgnoreCase(IgnoreCase) {
        Init();
    }

    // Rebuilds the word list from the shared tables, emptying it first so no word is entered
    // twice. Case handling picks both the comparison and the equality table; pattern matching
    // affects equality alone. InsertRange takes the last index inclusively, hence the count minus
    // one.
    void RegisterWords() override {
        FWordsList->FreeAll();
        FWordsList->InsertRange(CommonWords(), 0, CommonWords()->GetCount() - 1);
        TExpressList* Compares = FIgnoreCase ? CaseInsensitiveCompares() : CaseSensitiveCompares();
        TExpressList* Equals = FIgnoreCase
                                   ? (FPatterns ? CaseInsensitivePatternEquals() : CaseInsensitiveEquals())
                                   : (FPatterns ? CaseSensitivePatternEquals() : CaseSensitiveEquals());
        FWordsList->InsertRange(Compares, 0, Compares->GetCount() - 1);
        FWordsList->InsertRange(Equals, 0, Equals->GetCount() - 1);
    }

    // Called for a name the word list cannot supply. Matching ignores case, but the variable is
    // defined under the spelling used in the text. Operators that fit no operand end up here too,
    // which is why some expected errors read "no variable -".
    void ResolveUnknownName(const AnsiString& Name) override {
        AnsiString U = Name;
        for (char& C : U)
            C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
        // A single letter is turned into an index: "c" gives 2 and so Ints[2], which is 3.
        if (U.size() == 1 && U[0] >= 'A' && U[0] <= 'D') {
            DefineIntegerVariable(Name, &Ints[U[0] - 'A']);
        } else if (U == "N") {
            DefineIntegerVariable(Name, &N);
        } else if (U == "BIG") {
            DefineLargeIntVariable(Name, &Big);
        } else if (U == "X") {
            DefineFloatVariable(Name, &X);
        } else if (U == "S" || U == "NAME" || U == "STR") {
            // The three names share one buffer. The parser gets the address of the pointer, not of
            // the characters.
            DefineStringVariable(Name, &Text);
        } else if (U == "DT") {
            DefineDateTimeVariable(Name, &Dt);
        } else if (U == "FLAG") {
            DefineBooleanVariable(Name, &Flag);
        } else
            throw EParserException("no variable " + Name);
    }

    AnsiString GetText() override { return FText; }

    void Set(const AnsiString& Text) {
        // Needed because Compile leaves the previous expression in place when the text is empty;
        // clearing first makes Set start afresh.
        ClearCompiled();
        FText = Text;
        Compile(Text);
    }
    // Fits a vkInteger result: it runs the expression anew and copies four bytes. The copy avoids
    // reading an integer through a character pointer that may not be aligned for it.
    Integer IntResult() {
        Run();
        Integer V;
        std::memcpy(&V, GetResultBuffer(), 4);
        return V;
    }
    Int64 LargeResult() {
        Run();
        Int64 V;
        std::memcpy(&V, GetResultBuffer(), 8);
        return V;
    }
    double FloatResult() {
        Run();
        double V;
        std::memcpy(&V, GetResultBuffer(), 8);
        return V;
    }
    // The first byte of the buffer decides: zero is false, anything else true.
    bool BoolResult() {
        Run();
        return GetResultBuffer()[0] != 0;
    }
    AnsiString StrResult() {
        Run();
        return AnsiString(GetResultBuffer());
    }
    Integer EvalCount() const { return FEvalCount; }

    // The values of a, b, c and d that the expected results below are worked out from.
    Integer Ints[4] = {1, 2, 3, 10};
    Integer N = 0;
    Int64 Big = 0;
    double X = 0;
    char Buffer[64] = "abc";
    // Points into the object itself. Tests change the text by overwriting Buffer, which holds 63
    // characters and a terminator.
    char* Text = Buffer;
    double Dt = 0;
    Byte Flag = 0;

private:
    bool FPatterns, FIgnoreCase;
    AnsiString FText;
    Integer FEvalCount = 0;
};

struct TIntCase {
    const char* Text;
    Integer Expected;
};

TEST(DbfExprParserTest, ArithmeticBindsTimesTighterAndGroupsFromTheLeft) {
    // Picked so that a wrong grouping changes the value: "d - c - a" is (10 - 3) - 1 = 6, but 8 if
    // grouped from the right. "d * b / c" is 20 / 3 = 6, but 0 if the division came first. "$10"
    // is hexadecimal, so adding 1 gives 17.
    const std::vector<TIntCase> Cases = {
        {"a + b * c", 7},   {"b * c + a", 7}, {"d - c - a", 6}, {"d - (c - a)", 8},    {"d / b / b", 2},
        {"(a + b) * c", 9}, {"d - c + a", 8}, {"d * b / c", 6}, {"a + b * c - d", -3}, {"((a + b))", 3},
        {"(a) + (b)", 3},   {"d / c", 3},     {"$10 + a", 17},  {"a+b*c+d", 17},
    };
    TTestParser P;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        P.Set(C.Text);
        EXPECT_EQ(P.GetResultKind(), vkInteger);
        EXPECT_EQ(P.IntResult(), C.Expected);
    }
}

TEST(DbfExprParserTest, MixedKindsAndWrapping) {
    TTestParser P;
    P.X = 1.5;
    // One float operand makes the whole result float: 1.5 * 1 + 2 = 3.5. In the same way one large
    // integer widens the sum below it, so that 5000000001 fits.
    P.Set("x * a + b");
    EXPECT_EQ(P.GetResultKind(), vkFloat);
    EXPECT_DOUBLE_EQ(P.FloatResult(), 3.5);
    P.Set("b * x");
    EXPECT_DOUBLE_EQ(P.FloatResult(), 3.0);
    P.Big = 5000000000LL;
    P.Set("big + a");
    EXPECT_EQ(P.GetResultKind(), vkLargeInt);
    EXPECT_EQ(P.LargeResult(), 5000000001LL);
    P.Set("big / b");
    EXPECT_EQ(P.LargeResult(), 2500000000LL);
    // Integer addition wraps: the largest 32-bit value plus 1 becomes the smallest.
    P.N = 2147483647;
    P.Set("n + a");
    EXPECT_EQ(P.IntResult(), -2147483647 - 1);
    // Division cuts towards zero, so -7 / 2 is -3 and not -4.
    P.N = -7;
    P.Set("n / b");
    EXPECT_EQ(P.IntResult(), -3);
    // The smallest integer divided by -1 has no 32-bit result; it must wrap back to itself and not
    // trap. The value is spelled as a difference because 2147483648 does not fit an int literal.
    P.N = -2147483647 - 1;
    P.Set("n / (a - b)");
    EXPECT_EQ(P.IntResult(), -2147483647 - 1);
}

TEST(DbfExprParserTest, IntegerDivisionByZeroRaises) {
    TTestParser P;
    P.Ints[1] = 0;
    // Compiling succeeds, since b is a variable; the zero is met when the expression runs.
    P.Set("a / b");
    EXPECT_THROW(P.Run(), EDivByZero);
}

TEST(DbfExprParserTest, ComparisonsAndLogic) {
    struct TCase {
        const char* Text;
        bool Expected;
    };
    // Arithmetic binds tighter than comparison, and comparison tighter than NOT and AND: "NOT a =
    // 1" negates the whole comparison. Text comparison ignores case here, so 'ABC' equals the
    // "abc" held in s.
    const std::vector<TCase> Cases = {
        {"a = 1 AND b = 2", true}, {"a = 1 AND b = 3", false}, {"a = 2 OR b = 2", true},
        {"NOT a = 1", false},      {"NOT NOT a = 1", true},    {"a < b", true},
        {"a >= b", false},         {"d <> 10", false},         {"x <= a", true},
        {"s = 'ABC'", true},       {"s < 'abd'", true},        {"s <> 'abc'", false},
        {"flag OR a = 1", true},   {"NOT flag", true},         {"s + 'd' = 'abcd'", true},
        {"a + b * c = 7", true},
    };
    TTestParser P;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        P.Set(C.Text);
        EXPECT_EQ(P.GetResultKind(), vkBoolean);
        EXPECT_EQ(P.BoolResult(), C.Expected);
    }
}

TEST(DbfExprParserTest, CaseSensitiveTables) {
    // The second argument switches case-insensitive comparison off, and then 'ABC' no longer
    // equals "abc".
    TTestParser P(false, false);
    P.Set("s = 'ABC'");
    EXPECT_FALSE(P.BoolResult());
    P.Set("s = 'abc'");
    EXPECT_TRUE(P.BoolResult());
}

TEST(DbfExprParserTest, FunctionsGiveTheirTexts) {
    struct TCase {
        const char* Text;
        const char* Expected;
    };
    // SUBSTR counts from 1, and positions before that use up length: start 0 with length 2 covers
    // positions 0 and 1 and gives "a". Negative arguments are written as "a - 6" because a leading
    // minus does not compile. When the width is too small, an integer keeps its last digits
    // ("567") and a float its first ("123").
    const std::vector<TCase> Cases = {
        {"STR(5)", "5"},
        {"STR(n)", "-5"},
        {"STR(5, 4)", "   5"},
        {"STR(5, 4, 2)", "   5.00"},
        {"STR(1.5, 6, 2)", "  1.50"},
        {"STR(1234567, 3)", "567"},
        {"STR(1234567.0, 3)", "123"},
        {"STR(x)", "2"},
        {"SUBSTR('abcdef', 3, 2)", "cd"},
        {"SUBSTR('abcdef', 5, 9)", "ef"},
        {"SUBS('abc', 1, 1)", "a"},
        {"SUBSTR('abc', 0, 2)", "a"},
        {"SUBSTR('abc', a - 6, 2)", ""},
        {"SUBSTR('abc', a - 2, 3)", "a"},
        {"SUBSTR('abc', 4, 2)", ""},
        {"SUBSTR('abc', 9, 2)", ""},
        {"SUBSTR('abc', 2, a - 2)", ""},
        {"SUBSTR(s, 2, 2147483647)", "bc"},
        {"UPPER(s + 'z')", "ABCZ"},
        {"LOWER('AbC')", "abc"},
        {"upper(s)", "ABC"},
        {"DTOS(dt)", "20090704"},
        {"'ab' + 'cd'", "abcd"},
        {"\"x'y\"", "x'y"},
    };
    TTestParser P;
    P.N = -5;
    P.X = 2.0;
    P.Dt = EncodeDate(2009, 7, 4);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        P.Set(C.Text);
        EXPECT_EQ(P.GetResultKind(), vkString);
        EXPECT_EQ(P.StrResult(), C.Expected);
    }
}

TEST(DbfExprParserTest, StrPicksTheOverloadByKind) {
    TTestParser P;
    // Both variables hold 7, so the difference in the results comes from their kinds and not from
    // their values.
    P.N = 7;
    P.X = 7.0;
    P.Set("STR(n, 3)");
    EXPECT_EQ(P.StrResult(), "  7");
    P.Set("STR(x, 5, 1)");
    EXPECT_EQ(P.StrResult(), "  7.0");
}

TEST(DbfExprParserTest, FoldingMakesOneConstant) {
    TTestParser P;
    P.Set("'ab' + 'cd'");
    EXPECT_EQ(P.StrResult(), "abcd");
    // A lone literal is one plain node; a variable-free call folds into one too.
    P.Set("'x'");
    EXPECT_EQ(P.StrResult(), "x");
    // The call has no variable and can be folded, while s must still be read at run time; the two
    // parts then join to "Qabc".
    P.Set("UPPER('q') + s");
    EXPECT_EQ(P.StrResult(), "Qabc");
    P.Set("1 + 2 * 3");
    EXPECT_EQ(P.IntResult(), 7);
    P.Set("1.5 * 2");
    EXPECT_DOUBLE_EQ(P.FloatResult(), 3.0);
}

TEST(DbfExprParserTest, PatternEquals) {
    struct TCase {
        const char* Value;
        const char* Pattern;
        bool Patterns;
        bool Expected;
    };
    // With patterns on, a star at either end stands for any run of characters, an empty one
    // included, so "*" matches "". With patterns off it is an ordinary character, and "ab*" equals
    // nothing but itself.
    const std::vector<TCase> Cases = {
        {"abc", "ab*", true, true},  {"a", "ab*", true, false},    {"abc", "*bc", true, true},
        {"abc", "*b*", true, true},  {"xyz", "*b*", true, false},  {"ABC", "ab*", true, true},
        {"abc", "*", true, true},    {"", "*", true, true},        {"abc", "**", true, true},
        {"ab*", "ab*", false, true}, {"abc", "ab*", false, false}, {"b", "*bc", true, false},
        {"abc", "abc", true, true},  {"abc", "", true, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Value) + " = " + C.Pattern);
        TTestParser P(C.Patterns);
        // Overwrites the characters that the name variable reads; the pointer handed to the parser
        // stays the same.
        std::strcpy(P.Buffer, C.Value);
        P.Set(AnsiString("name = '") + C.Pattern + "'");
        EXPECT_EQ(P.BoolResult(), C.Expected);
    }
}

TEST(DbfExprParserTest, ErrorsCarryTheirTexts) {
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // Texts starting with "no variable" come from ResolveUnknownName above, the others from the
    // parser. A minus without a left operand, or a plus between text and number, fits no operator
    // and is looked up as a name.
    const std::vector<TCase> Cases = {
        {"a b", "Missing operator between 'a' and 'b'"},
        {"(a", "Unequal brackets"},
        {"a(", "Unequal brackets"},
        {"a + (", "Unequal brackets"},
        {"UPPER(s, s)", "Function or operand has too many arguments"},
        {"SUBSTR(s, 1)", "Function or operand has too few arguments"},
        {"UPPER(1)", "Argument type mismatch"},
        {"a(1)", "Missing operator between constant/variable and ("},
        {"(a)(b)", "Missing operator between )("},
        {"(a) b", "Missing operator between ) and constant/variable"},
        {"UPPER(s) UPPER(s)", "Operator/function missing"},
        {"STR(1, 2, 3, 4, 5, 6, 7)", "Function or operand has too many arguments"},
        {"STR(1,2,3,4,5,6,7,8,9,10,11,12,13,14)", "Function or operand has too many arguments"},
        {",", "Operator/function missing"},
        {"zz", "no variable zz"},
        {"-5", "no variable -"},
        {"a * -1", "no variable *"},
        {"s + 1", "no variable +"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        TTestParser P;
        try {
            P.Set(C.Text);
            ADD_FAILURE() << "compiled";
        } catch (const Exception& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
        EXPECT_FALSE(P.IsCompiled());
        // The parser compiles again after an error.
        P.Set("a + b");
        EXPECT_EQ(P.IntResult(), 3);
    }
}

TEST(DbfExprParserTest, VariableWithBracketsIsRefused) {
    // x(1) where x names a variable that is also a function-less word.
    TTestParser P;
    // ResolveUnknownName does not know v, so it is defined by hand; otherwise the error would be
    // "no variable v" and not the one about the bracket.
    P.DefineIntegerVariable("v", &P.N);
    try {
        P.Set("UPPER(s) + v(1)");
        ADD_FAILURE();
    } catch (const EParserException& E) {
        EXPECT_EQ(E.GetMessage(), "Missing operator between constant/variable and (");
    }
}

TEST(DbfExprParserTest, NameOfAFunctionWithoutBracketsIsAVariable) {
    TTestParser P;
    // STR is both a function and one of the names bound to Text. Without a bracket after it the
    // variable is meant, so "abc" + 'x' results.
    P.Set("STR + 'x'");
    EXPECT_EQ(P.StrResult(), "abcx");
}

TEST(DbfExprParserTest, MalformedNumbersRaiseConversionErrors) {
    // The first exceeds 32 bits, the second has an exponent, and the third has nine hexadecimal
    // digits. All three fail while compiling, before anything runs.
    for (const char* Text : {"99999999999", "12e5", "$123456789"}) {
        SCOPED_TRACE(Text);
        TTestParser P;
        EXPECT_THROW(P.Set(Text), EConvertError);
    }
}

TEST(DbfExprParserTest, EmptyTextKeepsThePreviousCompile) {
    TTestParser P;
    P.Set("a + b");
    // Calls Compile directly, because Set would clear the earlier expression first.
    P.Compile("");
    EXPECT_EQ(P.IntResult(), 3);
    EXPECT_EQ(P.GetResultKind(), vkInteger);
}

} // namespace

namespace {

// Joins Count copies: "+1" twice gives "+1+1", and a Count of 0 gives an empty text. Space is
// reserved once, so the very long texts below are built without repeated copying.
AnsiString Repeat(const AnsiString& Part, int Count) {
    AnsiString Out;
    Out.reserve(Part.size() * static_cast<std::size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Out += Part;
    return Out;
}

} // namespace

// Filters come from users and files without a length cap: a long chain of
// one operator is built in a loop, and nesting stops at a clear error
// instead of running out of stack.
TEST(DbfExprParserTest, LongExpressionsCompileInTimeOrStopAtTheirDepth) {
    // An empty Message means the text must compile and give Expected; otherwise Expected is
    // ignored and the error text is compared.
    struct TCase {
        const char* What;
        AnsiString Text;
        Integer Expected; // the value, when Message is empty
        const char* Message;
    };
    const char* TooDeep = "Expression nested too deeply";
    // Length alone is no obstacle, but depth is: 50,000 terms in a row compile, while 50,000
    // nested sums must stop with the error. The chain of two levels subtracts 1 * 1 from 10 five
    // thousand times, giving -4990. Thirty nested sums add up 31 copies of a, which is 1.
    const std::vector<TCase> Cases = {
        {"50,000 constant terms", "1" + Repeat("+1", 49999), 50000, ""},
        {"20,000 terms after a variable", "a" + Repeat("+1", 19999), 20000, ""},
        {"a chain of two levels", "d" + Repeat("-1*1", 5000), 10 - 5000, ""},
        {"a chain in brackets", "((" + Repeat("1+", 5000) + "1))", 5001, ""},
        {"100,000 minus signs", Repeat("-", 100000) + "1", 0, "no variable -"},
        {"100,000 minus signs between terms", "a" + Repeat("-", 100000) + "1", 0, "no variable -"},
        {"200 brackets around one term", Repeat("(", 200) + "a" + Repeat(")", 200), 1, ""},
        {"100,000 brackets around one term", Repeat("(", 100000) + "a" + Repeat(")", 100000), 0, TooDeep},
        {"30 nested sums", Repeat("a+(", 30) + "a" + Repeat(")", 30), 31, ""},
        {"50,000 nested sums", Repeat("a+(", 50000) + "a" + Repeat(")", 50000), 0, TooDeep},
        {"50,000 NOTs", Repeat("NOT ", 50000) + "flag", 0, TooDeep},
        {"nested calls", Repeat("UPPER(", 5000) + "s" + Repeat(")", 5000), 0, TooDeep},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestParser P;
        if (*C.Message) {
            try {
                P.Set(C.Text);
                ADD_FAILURE() << "compiled";
            } catch (const Exception& E) {
                EXPECT_EQ(E.GetMessage(), C.Message);
            }
            EXPECT_FALSE(P.IsCompiled());
            // After a refused text the same parser must still compile and run an ordinary one.
            P.Set("a + b");
            EXPECT_EQ(P.IntResult(), 3);
            continue;
        }
        P.Set(C.Text);
        EXPECT_EQ(P.GetResultKind(), vkInteger);
        EXPECT_EQ(P.IntResult(), C.Expected);
    }
}
