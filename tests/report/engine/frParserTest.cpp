/*
 * Checks report expressions from text to value: conversion to postfix, evaluation, the token and
 * argument readers, and the limits on stack depth, nesting and text size. The parser tests share a
 * fixture that answers names from a map and logs the names and calls it is asked for, so a test
 * can check what the parser requested as well as the result. gtest builds a new fixture for each
 * test, but within one test the logs and the map keep their contents until changed. The last two
 * tests need no parser fixture: one splits function calls out of expressions, following variables
 * into their own text, and the other exercises the variable list behind it.
 */
#include "report/engine/frParser.h"

#include "report/engine/frFunctionSplitter.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A parser whose names come from a table and whose calls are recorded.
class ReportParser : public ::testing::Test {
protected:
    void SetUp() override {
        // A name is logged before the lookup, so unknown names show up in Names too. For those
        // Value is left untouched, and the parser's own default stands.
        P.OnGetValue = [this](const AnsiString& Name, Variant& Value) {
            Names.push_back(Name);
            auto It = Values.find(Name);
            if (It != Values.end()) Value = It->second;
        };
        // Any call that arrives here yields 42. A test that gets something else, such as "5" from
        // STR(5), thereby shows that the parser worked the function out itself.
        P.OnFunction = [this](const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                              Variant& Val) {
            // Arguments are logged as the raw text passed in, blanks and quotes included; one that
            // was not given leaves an empty field, as the last one in "GETARRAY|A| 2|".
            Calls.push_back(Name + "|" + VarToStr(P1) + "|" + VarToStr(P2) + "|" + VarToStr(P3));
            Val = 42;
        };
    }
    Variant Calc(const AnsiString& Text) { return P.CalcExpression(Text); }

    TfrParser P;
    // Keys must be spelled as the parser hands names over: bare names in upper case, bracketed
    // ones as written. An expression's a is therefore found under "A".
    std::map<AnsiString, Variant> Values;
    std::vector<AnsiString> Names;
    std::vector<AnsiString> Calls;
};

TEST_F(ReportParser, PostfixText) {
    // The blanks in the expected text count. In "2 - -3" the second minus has no left operand, so
    // it becomes the one-operand code \x09 right after 3, and the waiting binary minus follows: "2
    // 3 \x09-". When adding cases, remember that C++ reads as many hex digits as follow \x, so a
    // digit or a letter a to f directly after a code would be taken into it.
    const std::pair<const char*, const char*> Cases[] = {
        {"2 + 3 * 4", "2 3 4 *+"},
        {"(2 + 3) * 4", "2 3 +4 *"},
        {"10 - 4 - 3", "10 4 -3 -"},
        {"-x", "x \x09"},
        {"F(a, (b))", "F(a, (b))"},
        {"'it''s' + [A B]", "'it''s' [A B] +"},
        {"a ;b", "a "},
        {"1 )", "1 "}, // a ')' without '(' is ignored
        // A sign or NOT where an operand is due leaves the operator before it pending.
        {"%aField + %bF(x)", "%aField %bF(x)+"}, // the two-character prefix stays with the operand
        {"2 * -3", "2 3 \x09*"},
        {"2 - -3", "2 3 \x09-"},
        {"a AND NOT b", "a b \x0c\x05"},
    };
    for (const auto& [Text, Postfix] : Cases)
        EXPECT_EQ(P.ConvertToPostfix(Text), Postfix) << Text;
}

TEST_F(ReportParser, Values) {
    // With A = 3 and B = 2, "a = 1 OR b = 2" compares 3 with (1 OR 2), which gives the byte 0 or
    // 1; neither equals 2, so the result is 0. With parentheses it is 0 OR 1, an integer 1.
    Values = {{"A", 3}, {"B", 2}};
    struct TCase {
        const char* Text;
        Variant Expected;
        TVarType Type;
    };
    // Rules worth knowing here: division by zero yields the integer 0 instead of raising; ROUND
    // takes halves to the even neighbour (2.5 to 2, 3.5 to 4); INT cuts towards zero, yet a value
    // a hair below a whole number counts as that number, so FRAC(1.99999999999) is 0.
    const TCase Cases[] = {
        {"", 0, varInteger},
        {"2 + 3 * 4", 14.0, varDouble},
        {"(2 + 3) * 4", 20.0, varDouble},
        {"10 - 4 - 3", 3.0, varDouble},
        {"5 > 3", (unsigned char)1, varByte}, // the byte 1, not True
        {"5 < 3", (unsigned char)0, varByte},
        {"5 >= 5", (unsigned char)1, varByte},
        {"5 <> 5", (unsigned char)0, varByte},
        {"NOT 0", (unsigned char)1, varByte},
        {"NOT 5", (unsigned char)0, varByte},
        {"1 / 0", 0, varInteger},
        {"6 / 4", 1.5, varDouble},
        {"7 MOD 3", 1, varInteger},
        {"ROUND(2.5)", 2.0, varDouble},
        {"ROUND(3.5)", 4.0, varDouble},
        {"INT(-2.7)", -2.0, varDouble},
        {"INT(2.99999999999)", 3.0, varDouble},
        {"FRAC(-2.75)", -0.75, varDouble},
        {"FRAC(1.99999999999)", 0.0, varDouble},
        {"-2 * 3", -6.0, varDouble},
        {"2 * -3", -6.0, varDouble},
        {"2 - -3", 5.0, varDouble},
        {"1 + -2 * 3", -5.0, varDouble},
        {"6 / +2", 3.0, varDouble},
        {"- -3", 3.0, varDouble},
        {"1 = NOT 0", (unsigned char)1, varByte},
        {"'It''s'", "It's", varString},
        {"'a''''b'", "a''b", varString},
        {"'ab' + 'cd'", "abcd", varString},
        {"STR(5)", "5", varString},
        {"COPY('abcdef', 2, 3)", "bcd", varString},
        {"a = 1 OR b = 2", (unsigned char)0, varByte}, // (a = (1 OR b)) = 2
        {"(a = 1) OR (b = 2)", 1, varInteger},
        {"true", true, varBoolean},
        {"FALSE", false, varBoolean},
    };
    for (const TCase& C : Cases) {
        Variant V = Calc(C.Text);
        // Checked apart from the value, so that a result that compares equal but has another type
        // still fails.
        EXPECT_EQ(VarType(V), C.Type) << C.Text;
        EXPECT_TRUE(V == C.Expected) << C.Text << " gave " << VarToStr(V);
    }
}

TEST_F(ReportParser, IfEvaluatesOnlyTheBranchItTakes) {
    EXPECT_TRUE(Calc("IF(1 > 2, 'yes', 'no')") == Variant("no"));
    // Drops whatever the first expression logged, so the list compared below belongs to the second
    // alone.
    Names.clear();
    Values = {{"X", "x"}, {"Y", "y"}};
    EXPECT_TRUE(Calc("IF(1 > 2, X, Y)") == Variant("y"));
    // X has a value in the map as well, so its absence from the log proves that the branch not
    // taken was not evaluated.
    EXPECT_EQ(Names, std::vector<AnsiString>{"Y"});
    EXPECT_THROW(Calc("IF('maybe', 1, 2)"), EConvertError);
}

TEST_F(ReportParser, DatesAndTimesFromText) {
    Variant Time = Calc("STRTOTIME('10:30:00')");
    EXPECT_EQ(VarType(Time), varDate);
    // A time is a fraction of a day: 10:30 is 10.5 hours, 10.5 / 24 = 0.4375.
    EXPECT_DOUBLE_EQ(Time.AsDouble(), 10.5 / 24);
    // The text comes from DateToStr, so it fits whatever date format is in force. The AnsiString
    // around the quote is needed because two plain literals cannot be added.
    Variant Date = Calc("STRTODATE(" + AnsiString("'") + DateToStr(37816) + "')");
    EXPECT_EQ(VarType(Date), varDate);
    EXPECT_DOUBLE_EQ(Date.AsDouble(), 37816); // 2003-07-14
}

TEST_F(ReportParser, DecimalCommaOrPointUnderEitherSeparator) {
    char Saved = DecimalSeparator;
    // The separator is global to the program; the guard puts it back even if an evaluation throws,
    // or later tests would read numbers differently.
    ScopeGuard Restore([&] { DecimalSeparator = Saved; });
    for (char Separator : {'.', ','}) {
        DecimalSeparator = Separator;
        EXPECT_EQ(Calc("1,5").AsDouble(), 1.5);
        EXPECT_EQ(Calc("1.5").AsDouble(), 1.5);
    }
}

TEST_F(ReportParser, NamesAndCallsGoToTheHandlers) {
    Calc("total + [Total Sum] + frmMain.tbBm.\"SMANLVL\"");
    EXPECT_EQ(Names, (std::vector<AnsiString>{"TOTAL", "Total Sum", "FRMMAIN.TBBM.\"SMANLVL\""}));
    EXPECT_TRUE(Calc("myfunc(1, 'a,b', (2))") == Variant(42));
    EXPECT_TRUE(Calc("A[2]") == Variant(42));
    // The comma inside 'a,b' does not split the argument, and indexing arrives as a call to
    // GETARRAY with the array's name and the index text.
    EXPECT_EQ(Calls, (std::vector<AnsiString>{"MYFUNC|1| 'a,b'| (2)", "GETARRAY|A| 2|"}));

    TfrParser Bare; // no handlers: a name leaves the entry as it was
    EXPECT_TRUE(Bare.CalcExpression("x") == Variant(0));
    EXPECT_TRUE(Bare.CalcExpression("f(1)") == Variant(0));
}

TEST_F(ReportParser, TokenReaders) {
    struct TToken {
        const char* Text;
        Integer Start;
        const char* Token;
        Integer End;
    };
    // Positions count from 1, and End is the first character after the token. In "  abc+1" the two
    // blanks are skipped, abc fills 3 to 5, and reading stops at 6 on the plus sign. Within double
    // quotes a minus or a blank does not end a name.
    const TToken Tokens[] = {
        {"  abc+1", 1, "abc", 6},
        {"frmMain.tbBm.\"A-B C\"*2", 1, "frmMain.tbBm.\"A-B C\"", 21},
        {"1,5)", 1, "1,5", 4},
        {"x[1]", 1, "x", 2},
    };
    for (const TToken& C : Tokens) {
        Integer Pos = C.Start;
        EXPECT_EQ(P.ReadToken(C.Text, Pos), C.Token) << C.Text;
        EXPECT_EQ(Pos, C.End) << C.Text;
    }

    // Starts on the opening quote at 3. The doubled quote at 5 and 6 stays in the literal, the
    // closing one is at 8, so the position ends at 9.
    Integer Pos = 3;
    EXPECT_EQ(P.ReadQuotedLiteral("x 'a''b' y", Pos), "'a''b'");
    EXPECT_EQ(Pos, 9);

    AnsiString P1, P2, P3;
    // Starts on the opening parenthesis. Commas and parentheses inside g(b, c) and the quoted text
    // do not count; the fourth argument d is passed over without being returned, and the position
    // ends at 24, just after the closing parenthesis at 23.
    Pos = 2;
    P.ReadArguments("F(a, g(b, c), 'x,)', d)+", Pos, P1, P2, P3);
    EXPECT_EQ(P1, "a");
    EXPECT_EQ(P2, " g(b, c)");
    EXPECT_EQ(P3, " 'x,)'");
    EXPECT_EQ(Pos, 24);
    // The one closing parenthesis here ends the inner pair, so the argument list itself stays open
    // and is refused.
    Pos = 2;
    EXPECT_THROW(P.ReadArguments("F(a, (b)", Pos, P1, P2, P3), EParserError);

    // Brackets nest, and those within either kind of quotes are ignored. Unlike the readers above,
    // End is left on the closing bracket itself, at 19, not after it.
    Integer Start = 2, End = 0;
    EXPECT_EQ(ExtractBracketedExpression("x[a[1] + ']' + \"[\"]y", Start, End), "a[1] + ']' + \"[\"");
    EXPECT_EQ(End, 19);
}

TEST_F(ReportParser, Errors) {
    // Broken structure raises EParserError, whereas text that cannot become the needed number,
    // date or time raises EConvertError. "1.2.3" belongs to the second kind.
    EXPECT_THROW(Calc("F(1"), EParserError);
    EXPECT_THROW(Calc("1.2.3"), EConvertError);
    EXPECT_THROW(Calc("COPY('abc', 'x', 1)"), EConvertError);
    EXPECT_THROW(Calc("STRTODATE('not a date')"), EConvertError);
    EXPECT_THROW(Calc("STRTOTIME('25:99')"), EConvertError);
}

TEST_F(ReportParser, TheValueStackIsChecked) {
    // n ones nested to the right keep n values pending at once.
    auto Nested = [](int N) {
        AnsiString S;
        // Starts at 1 because the innermost 1 opens no parenthesis: N = 3 gives "1+(1+(1))", whose
        // three values are all stacked before the first addition.
        for (int I = 1; I < N; ++I)
            S += "1+(";
        S += "1";
        S += AnsiString(size_t(N - 1), ')');
        return S;
    };
    // Exactly StackSize values must still fit, and their sum is StackSize; one more must raise
    // instead of writing past the stack.
    EXPECT_TRUE(Calc(Nested(TfrParser::StackSize)) == Variant(double(TfrParser::StackSize)));
    EXPECT_THROW(Calc(Nested(TfrParser::StackSize + 1)), EParserError);

    // Passed straight to CalcPostfix to test its own check for missing operands. In "1 2 **" the
    // first operator leaves a single value, so the second lacks one.
    const char* Malformed[] = {"+", "1 +", "\x06", "1 2 **"};
    for (const char* Postfix : Malformed)
        EXPECT_THROW(P.CalcPostfix(Postfix), EParserError) << Postfix;
}

TEST_F(ReportParser, NestingIsBounded) {
    auto NestedIf = [](int N) {
        AnsiString S;
        // NestedIf(2) builds "IF(1, IF(1, 7, 0), 0)": the condition holds at each level, so
        // evaluation descends to the 7.
        for (int I = 0; I < N; ++I)
            S += "IF(1, ";
        S += "7";
        for (int I = 0; I < N; ++I)
            S += ", 0)";
        return S;
    };
    EXPECT_TRUE(Calc(NestedIf(30)) == Variant(7.0));
    EXPECT_THROW(Calc(NestedIf(TfrParser::MaxNesting + 1)), EParserError);
    // A handler that evaluates its name again counts too.
    P.OnGetValue = [this](const AnsiString&, Variant& V) { V = P.CalcExpression("[again]"); };
    // The handler asks for the same name again without end, so the nesting limit is what stops it.
    // The depth must also fall back as the exception unwinds, or the sum below would be refused.
    EXPECT_THROW(Calc("[again]"), EParserError);
    EXPECT_TRUE(Calc("1 + 1") == Variant(2.0)); // the parser is usable afterwards
}

// A sum of texts is refused past MaxTextSize characters, before the memory
// is taken; up to it, and sums that are no texts, work as before.
TEST_F(ReportParser, TextsJoinedPastTheLimitAreRefused) {
    const size_t Max = TfrParser::MaxTextSize;
    // The limit applies to the joined length and is inclusive: 2097152 + 2097152 = 4194304 passes,
    // one character more does not, and neither does adding one to a text already at the limit.
    struct TCase {
        size_t Left, Right;
        bool Refused;
    } Cases[] = {{Max / 2, Max / 2, false}, {Max / 2, Max / 2 + 1, true}, {Max, 0, false}, {Max, 1, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Left) + " + " + std::to_string(C.Right));
        Values["L"] = AnsiString(C.Left, 'a');
        Values["R"] = AnsiString(C.Right, 'b');
        if (C.Refused) {
            // Caught by hand rather than with EXPECT_THROW because the message is compared too.
            try {
                Calc("[L] + [R]");
                ADD_FAILURE() << "not refused";
            } catch (const EParserError& E) {
                EXPECT_EQ(E.GetMessage(), "Text too long: a value may hold at most 4194304 characters");
            }
        } else {
            EXPECT_EQ(VarToStr(Calc("[L] + [R]")).size(), C.Left + C.Right);
        }
    }
    Values["N"] = 2.5;
    EXPECT_EQ(Calc("[N] + [N]").AsDouble(), 5.0);
    EXPECT_GE(Max, size_t(1) << 20) << "far above any card's text";
}

TEST(ReportFunctionSplitter, FindsCallsInsideOut) {
    // The splitter is given the addresses of both lists and of the variables, so they are declared
    // before it and outlive it.
    TStringList Match, Result;
    for (const char* Name : {"SUM", "MAX"})
        Match.Add(Name);
    TfrVariables Vars;
    Vars.SetVariable("Total", "SUM([Amount])");
    // Refers to itself, so following it would never end; the last check expects an error instead.
    Vars.SetVariable("Loop", "[Loop]");
    TfrFunctionSplitter Splitter(&Match, &Result, &Vars);

    struct TCase {
        const char* Text;
        std::vector<AnsiString> Found;
    };
    // Inner calls come before the calls around them, and the found text keeps its spelling: sum(2)
    // matches SUM in any case. MIN is not in the match list, and quoted text is not searched.
    const TCase Cases[] = {
        {"[SUM([A]) + MAX(B)]", {"SUM([A])", "MAX(B)"}},
        {"SUM(MAX([A]))", {"MAX([A])", "SUM(MAX([A]))"}},
        {"[Total] * 2", {"SUM([Amount])"}},
        {"'SUM(1)'", {}},
        {"(SUM(x))", {"SUM(x)"}},
        {"MIN(1) + sum(2)", {"sum(2)"}},
        {"[X + [SUM([A])]]", {"SUM([A])"}}, // a bracket after a blank is searched too
        {"1 * [MAX(B)] + [Total]", {"MAX(B)", "SUM([Amount])"}},
    };
    for (const TCase& C : Cases) {
        Result.Clear();
        Splitter.Split(C.Text);
        std::vector<AnsiString> Got;
        for (Integer I = 0; I < Result.GetCount(); ++I)
            Got.push_back(Result.Get(I));
        EXPECT_EQ(Got, C.Found) << C.Text;
    }
    EXPECT_THROW(Splitter.Split("[Loop]"), EParserError);
}

TEST(ReportVariables, ListOperations) {
    TfrVariables V;
    V.SetVariable("b", 2);
    V.SetVariable("A", 1);
    V.SetVariable("B", 3); // same name, any case
    EXPECT_EQ(V.GetCount(), 2);
    EXPECT_TRUE(V.GetVariable("b") == Variant(3));
    // A missing name gives Null, while an index out of range gives 0, so callers can tell an
    // absent variable only by name.
    EXPECT_TRUE(VarIsNull(V.GetVariable("none")));
    EXPECT_EQ(V.IndexOf("a"), 1);
    EXPECT_TRUE(V.GetValueByIndex(7) == Variant(0));
    V.SetValueByIndex(7, 9); // ignored
    V.Insert(0, "first");
    EXPECT_EQ(V.GetName(0), "first");
    EXPECT_TRUE(V.GetValueByIndex(0) == Variant(0));
    // Sorting ignores case and reorders the entries to A, b, first; each value has to move with
    // its name, which the later lookup of A in the copy confirms.
    V.SetSorted(true);
    EXPECT_EQ(V.GetName(0), "A");
    EXPECT_EQ(V.GetName(2), "first");
    V.Insert(0, "FIRST"); // a sorted list keeps the first entry of a name
    EXPECT_EQ(V.GetCount(), 3);

    TfrVariables Copy;
    // The copy must own its entries: deleting A from the source afterwards leaves its three in
    // place.
    Copy.Assign(&V);
    V.Delete(0);
    EXPECT_EQ(Copy.GetCount(), 3);
    EXPECT_TRUE(Copy.GetVariable("A") == Variant(1));
    V.Clear();
    EXPECT_EQ(V.GetCount(), 0);
}

} // namespace
