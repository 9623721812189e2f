/*
 * Evaluates report expressions through the fixture's Calc and compares the results of the function
 * libraries with fixed values. Variables come from Names, aggregate calls go out through
 * AggregateHandler, and FIELDISNULL reads the data set that DefaultDataSet returns. Both hooks
 * outlive a single test, so a test that sets one to a lambda over its own locals clears it again
 * with a ScopeGuard. The remaining tests check the catalogue of function descriptions and the
 * splitter that collects aggregate calls from memo text and from prepared scripts.
 */
#include "ReportGlobalsSupport.h"

#include "report/engine/AggregateFunctionsSplitter.h"
#include "report/engine/DatabaseFunctionLibrary.h"
#include "report/engine/Interpretator.h"
#include "report/engine/frFunctionLibrary.h"
#include "report/engine/frLocale.h"
#include "report/engine/frStdFunctionLibrary.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace {

// Copies the list into a vector, so that one EXPECT_EQ compares length, content and order and
// prints both sides when they differ.
std::vector<AnsiString> Lines(TStrings& L) {
    std::vector<AnsiString> R;
    for (Integer I = 0; I < L.GetCount(); ++I)
        R.push_back(L.Get(I));
    return R;
}

TEST_F(ReportGlobals, StandardFunctions) {
    // The D of the expressions below: 14 July 2003 must give 14, 7 and 2003 from the three date
    // part functions.
    Names["D"] = Variant::MakeDate(EncodeDate(2003, 7, 14));
    struct TCase {
        const char* Text;
        Variant Expected;
        // Checked apart from the value, because the result type is part of the contract: MAXNUM(3,
        // '3') hands back the string, MINNUM('3', 3) the number as a double.
        TVarType Type;
    };
    const TCase Cases[] = {
        {"DAYOF(D)", 14, varInteger},
        {"MONTHOF(D)", 7, varInteger},
        {"YEAROF(D)", 2003, varInteger},
        {"NAMECASE('hELLO wORLD')", "Hello world", varString},
        {"NAMECASE('')", "", varString},
        {"POS('b', 'abc')", 2, varInteger},
        {"POS('x', 'abc')", 0, varInteger},
        {"MAXNUM(3, '3')", "3", varString}, // equal: the second argument
        {"MINNUM('3', 3)", 3.0, varDouble},
        {"MAXNUM(2, 5)", 5.0, varDouble},
        {"MINNUM(2, 5)", 2.0, varDouble},
        {"LENGTH('abcd')", 4, varInteger},
        {"LOWERCASE('AbC')", "abc", varString},
        {"UPPERCASE('AbC')", "ABC", varString},
        {"TRIM('  x y  ')", "x y", varString},
        {"FORMATFLOAT('0.00', 1.5)", "1.50", varString},
        {"FORMATDATETIME('yyyy-mm-dd', D)", "2003-07-14", varString},
        {"FORMATTEXT('000-000', '123456')", "123-456", varString},
        {"UNKNOWNFUNC(1)", "0", varString}, // no library lists it
    };
    for (const TCase& C : Cases) {
        Variant V = Calc(C.Text);
        EXPECT_EQ(VarType(V), C.Type) << C.Text;
        EXPECT_TRUE(V == C.Expected) << C.Text << " gave " << VarToStr(V);
    }
    // Text that is no date raises an error; it does not fall back to a default such as 0.
    EXPECT_THROW(Calc("DAYOF('no date')"), EVariantError);

    // Val goes in preset, so the test sees both that the call returns false and that it leaves the
    // value as it was.
    Variant Val = "0";
    EXPECT_FALSE(frCallFunctionLibraries("UNKNOWNFUNC", "", "", "", Val));
    EXPECT_TRUE(Val == Variant("0"));
}

TEST_F(ReportGlobals, AggregateCallsGoToTheBandEngine) {
    // Band, kind, expression and flag are each closed by the byte 1. The literal is split before
    // the last "1" because a hex escape takes all hex digits that follow: "\x011" would be read as
    // one character.
    EXPECT_EQ(AggregateKey("MasterData1", akSum, "[x]", "1"), AnsiString("MasterData1\x01\x0B\x01[x]\x01"
                                                                         "1\x01"));

    std::vector<AnsiString> Seen;
    AggregateHandler = [&](Integer Kind, const AnsiString& Band, const AnsiString& Expr,
                           const AnsiString& Flag, Variant& Val) {
        Seen.push_back(AggregateKey(Band, Kind, Expr, Flag));
        // Only the average gets a value. SUM therefore shows what an expression yields when the
        // handler leaves Val alone: the string "0".
        if (Kind == akAvg) Val = 2.5;
    };
    // The handler holds a reference to Seen. Declared after it, the guard runs first and removes
    // the handler while Seen still exists.
    ScopeGuard Restore([] { AggregateHandler = nullptr; });
    EXPECT_TRUE(Calc("SUM([x], MasterData1, 1)") == Variant("0"));
    EXPECT_TRUE(Calc("AVG(y)") == Variant(2.5));
    Calc("COUNT(Band1)");
    Calc("MIN(a, b)");
    Calc("MAX(c)");
    // Arguments arrive as written, with the blank after the comma: " MasterData1" and " 1". The
    // second argument names the band. COUNT passes its single argument both as band and as
    // expression.
    EXPECT_EQ(Seen, (std::vector<AnsiString>{
                        AggregateKey(" MasterData1", akSum, "[x]", " 1"), AggregateKey("", akAvg, "y", ""),
                        AggregateKey("Band1", akCount, "Band1", ""), AggregateKey(" b", akMin, "a", ""),
                        AggregateKey("", akMax, "c", "")}));
}

TEST_F(ReportGlobals, FieldIsNull) {
    EXPECT_TRUE(Calc("FIELDISNULL('SMANLVL')") == Variant(true)); // no data set: true

    TArrayDataSet Data;
    Data.GetFieldDefs()->Add("SMANLVL", ftInteger);
    Data.GetFieldDefs()->Add("NOTE", ftString, 10);
    // One row that covers both outcomes: SMANLVL holds 5, NOTE is null.
    Data.AddRow({5, Null()});
    Data.Open();
    DefaultDataSet = [&] { return static_cast<TDataSet*>(&Data); };
    ScopeGuard Restore([] { DefaultDataSet = nullptr; });
    EXPECT_TRUE(Calc("FIELDISNULL('SMANLVL')") == Variant(false));
    // The field name may stand in double quotes inside the string; "NOTE" in quotes still finds
    // the field NOTE.
    EXPECT_TRUE(Calc("FIELDISNULL('\"NOTE\"')") == Variant(true));
    // An unknown field raises an error and is not taken for a null one.
    EXPECT_THROW(Calc("FIELDISNULL('MISSING')"), Exception);
}

TEST_F(ReportGlobals, FunctionCatalogue) {
    TfrInstalledFunctions* F = frInstalledFunctions();
    // The lookup ignores case: "avg" finds the description of AVG.
    EXPECT_EQ(F->GetFunctionDescription("avg"), LoadReportString(55360));
    EXPECT_EQ(F->GetFunctionDescription("FIELDISNULL"),
              "FIELDISNULL(<FieldName>)/Returns 'true' if DB-field is null");
    EXPECT_EQ(F->GetFunctionDescription("CURY"), "CURY/Returns 'Y' position (in pixels) where current band "
                                                 "will be shown. You can also assign value to CurY.");

    // Described in order: the report variables, the report information, then
    // the interpreter's names; the database library's last.
    auto IndexOf = [F](const char* Name) {
        for (Integer I = 0; I < F->GetCount(); ++I)
            if (F->GetItem(I).FunName == Name) return I;
        // With -1 for a missing name, two missing neighbours fail the checks below, since -1 is
        // not -1 + 1.
        return Integer(-1);
    };
    EXPECT_EQ(IndexOf("REPORTCOMMENT"), IndexOf("TOTALPAGES") + 1);
    EXPECT_EQ(IndexOf("MROK"), IndexOf("REPORTLASTCHANGE") + 1);
    EXPECT_EQ(IndexOf("FIELDISNULL"), F->GetCount() - 1);

    // The first description of a name stays; one without a category is ignored.
    F->Add(frFunctionLibrary(0), "AVG", "Other", "another");
    F->Add(frFunctionLibrary(0), "NEWNAME", "", "no category");
    EXPECT_EQ(F->GetFunctionDescription("AVG"), LoadReportString(55360));
    EXPECT_EQ(F->GetFunctionDescription("NEWNAME"), "");

    TStringList All, Empty, Math, Categories;
    F->GetFunctionList("All functions", &All);
    F->GetFunctionList("", &Empty);
    // Still 67 after the two calls of Add above: the repeated AVG and the name without a category
    // add no entry.
    EXPECT_EQ(All.GetCount(), 35 + 31 + 1);
    EXPECT_EQ(Lines(All), Lines(Empty));
    // Strictly less, so this proves both the sorting and that no name appears twice.
    for (Integer I = 1; I < All.GetCount(); ++I)
        EXPECT_LT(CompareText(All.Get(I - 1), All.Get(I)), 0);
    F->GetFunctionList("math", &Math);
    EXPECT_EQ(Lines(Math), (std::vector<AnsiString>{"FRAC", "INT", "MAXNUM", "MINNUM", "MOD", "ROUND"}));
    F->GetCategoryList(&Categories);
    EXPECT_EQ(Lines(Categories),
              (std::vector<AnsiString>{"Aggregate", "Boolean", "Database", "Date and time", "Interpreter",
                                       "Math", "Other", "Report info", "String"}));
}

TEST_F(ReportGlobals, UnregisteringRemovesTheDescriptions) {
    frUnregisterFunctionLibrary(TDatabaseFunctionLibrary::ClassRef());
    EXPECT_EQ(frInstalledFunctions()->GetFunctionDescription("FIELDISNULL"), "");
    EXPECT_NE(frInstalledFunctions()->GetFunctionDescription("SUM"), "");
    // Without its library the call ends like that of an unknown function, with "0".
    EXPECT_TRUE(Calc("FIELDISNULL('x')") == Variant("0"));
}

TEST_F(ReportGlobals, AggregateSplitter) {
    TStringList Found, Memo, Script, PCode, Errors;
    TAggregateFunctionsSplitter Splitter(&Found);
    FillStrings(&Memo,
                {"Total: [SUM([Amount])] of [Count]", "[x] and [MAX([y], Band1)]", "no brackets SUM(1)"});
    // Only aggregate calls inside brackets are collected: [Count] and [x] are no such calls, and
    // the SUM(1) of the last line has no brackets around it.
    Splitter.SplitMemo(&Memo);
    EXPECT_EQ(Lines(Found), (std::vector<AnsiString>{"SUM([Amount])", "MAX([y], Band1)"}));

    // The splitter goes on writing to the same list, so the memo's finds must go first.
    Found.Clear();
    FillStrings(&Script, {"begin if COUNT(Band1) > 0 then a := AVG([z]) end"});
    // SplitScript gets the interpreter's prepared form, not the source text, so PrepareScript has
    // to run before it.
    frInterpreter()->PrepareScript(&Script, &PCode, &Errors);
    Splitter.SplitScript(&PCode);
    EXPECT_EQ(Lines(Found), (std::vector<AnsiString>{"COUNT(Band1)", "AVG([z])"}));
}

} // namespace
