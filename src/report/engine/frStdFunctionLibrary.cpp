/*
 * Carries out the standard functions of report expressions. The constructor registers the callable
 * names, whose positions are the numbers DoFunction switches on, and hands localized texts for a
 * wider set of names to DescribeFunction. DoFunction gets its arguments as expression text, so
 * Calc and CalcText run them through the parser before the real work is done. The aggregates are
 * the exception: Aggregate passes their band, expression and flag on as plain text to
 * AggregateHandler, and the result is what that handler leaves in Val.
 */
#include "report/engine/frStdFunctionLibrary.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frParser.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/MaskUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

namespace {

// The order matters: a name's index here is the number of its case in DoFunction, so POS, the 17th
// entry, is number 16. A new name needs its enumerator at the same position in the enum below,
// otherwise the functions after it run the wrong case.
const char* const StdNames[] = {
    "AVG",       "COUNT", "DAYOF",  "FORMATDATETIME", "FORMATFLOAT", "FORMATTEXT", "INPUT",   "LENGTH",
    "LOWERCASE", "MAX",   "MAXNUM", "MESSAGEBOX",     "MIN",         "MINNUM",     "MONTHOF", "NAMECASE",
    "POS",       "SUM",   "TRIM",   "UPPERCASE",      "YEAROF"};

enum {
    fnAvg,
    fnCount,
    fnDayOf,
    fnFormatDateTime,
    fnFormatFloat,
    fnFormatText,
    fnInput,
    fnLength,
    fnLowerCase,
    fnMax,
    fnMaxNum,
    fnMessageBox,
    fnMin,
    fnMinNum,
    fnMonthOf,
    fnNameCase,
    fnPos,
    fnSum,
    fnTrim,
    fnUpperCase,
    fnYearOf
};

// Categories and descriptions: (name, category text id, description text id).
struct TDescription {
    const char* Name;
    Integer Category;
    Integer Description;
};

// These are text ids, not indexes: the constructor loads them with LoadReportString in the same
// way as the description ids.
constexpr Integer catAggregate = 55349, catDateTime = 55350, catString = 55351, catOther = 55352,
                  catMath = 55353, catBoolean = 55354, catInterpreter = 55355, catReportInfo = 55622;

// A row carries its own name, so the order need not follow StdNames. More names are described here
// than DoFunction can run: IF, COPY and PAGE#, for instance, are not in StdNames.
const TDescription Descriptions[] = {
    {"AVG", catAggregate, 55360},
    {"COUNT", catAggregate, 55361},
    {"DAYOF", catDateTime, 55362},
    {"FORMATDATETIME", catString, 55363},
    {"FORMATFLOAT", catString, 55364},
    {"FORMATTEXT", catString, 55416},
    {"INPUT", catOther, 55365},
    {"LENGTH", catString, 55366},
    {"LOWERCASE", catString, 55367},
    {"MAX", catAggregate, 55368},
    {"MIN", catAggregate, 55369},
    {"MONTHOF", catDateTime, 55370},
    {"NAMECASE", catString, 55371},
    {"STRTODATE", catDateTime, 55372},
    {"STRTOTIME", catDateTime, 55373},
    {"SUM", catAggregate, 55374},
    {"TRIM", catString, 55375},
    {"UPPERCASE", catString, 55376},
    {"YEAROF", catDateTime, 55377},
    {"MAXNUM", catMath, 55412},
    {"MINNUM", catMath, 55413},
    {"POS", catString, 55414},
    {"MESSAGEBOX", catOther, 55415},
    {"IF", catOther, 55378},
    {"COPY", catString, 55379},
    {"MOD", catMath, 55380},
    {"STR", catString, 55381},
    {"NOT", catBoolean, 55382},
    {"AND", catBoolean, 55383},
    {"OR", catBoolean, 55384},
    {"ROUND", catMath, 55385},
    {"FRAC", catMath, 55386},
    {"INT", catMath, 55387},
    {"TRUE", catBoolean, 55388},
    {"FALSE", catBoolean, 55389},
    // Report variables and interpreter names, answered by the report.
    {"PAGE#", catOther, 55390},
    {"DATE", catDateTime, 55391},
    {"TIME", catDateTime, 55392},
    {"LINE#", catOther, 55393},
    {"LINETHROUGH#", catOther, 55394},
    {"COLUMN#", catOther, 55395},
    {"TOTALPAGES", catOther, 55396},
    {"REPORTCOMMENT", catReportInfo, 55623},
    {"REPORTNAME", catReportInfo, 55624},
    {"REPORTAUTOR", catReportInfo, 55625},
    {"VMAJOR", catReportInfo, 55626},
    {"VMINOR", catReportInfo, 55627},
    {"VRELEASE", catReportInfo, 55628},
    {"VBUILD", catReportInfo, 55629},
    {"REPORTDATE", catReportInfo, 55630},
    {"REPORTLASTCHANGE", catReportInfo, 55631},
    {"MROK", catInterpreter, 55397},
    {"MRCANCEL", catInterpreter, 55398},
    {"CURY", catInterpreter, 55399},
    {"FREESPACE", catInterpreter, 55400},
    {"FINALPASS", catInterpreter, 55401},
    {"PAGEHEIGHT", catInterpreter, 55402},
    {"PAGEWIDTH", catInterpreter, 55403},
    {"PROGRESS", catInterpreter, 55404},
    {"MODALRESULT", catInterpreter, 55405},
    {"STOPREPORT", catInterpreter, 55406},
    {"NEWPAGE", catInterpreter, 55407},
    {"NEWCOLUMN", catInterpreter, 55408},
    {"SHOWBAND", catInterpreter, 55409},
    {"INC", catInterpreter, 55410},
    {"DEC", catInterpreter, 55411},
};

// Evaluates one argument and returns the parser's Variant as it is, so that callers such as MAXNUM
// can compare values without going through text first.
Variant Calc(const Variant& Argument) {
    return frParser()->CalcExpression(VarToStr(Argument));
}

AnsiString CalcText(const Variant& Argument) {
    return VarToStr(Calc(Argument));
}

// A date's part, formatted and read back as the library always has.
Integer DatePart(const char* Format, const Variant& Argument) {
    // The format must yield bare digits, or StrToInt fails: for the 5th of March "d" gives 5 and
    // "m" gives 3, both without a leading zero.
    return StrToInt(FormatDateTime(Format, VarToDateTime(Calc(Argument))));
}

void Aggregate(Integer Kind, const Variant& Expression, const Variant& BandName, const Variant& Flag,
               Variant& Val) {
    // The arguments skip Calc on purpose: their text is what tells one aggregate call from another
    // in an AggregateKey. Without a handler Val keeps the "0" that DoFunction put there.
    if (AggregateHandler)
        AggregateHandler(Kind, VarToStr(BandName), VarToStr(Expression), VarToStr(Flag), Val);
}

} // namespace

AnsiString AggregateKey(const AnsiString& BandName, Integer Kind, const AnsiString& Expression,
                        const AnsiString& Flag) {
    const char Sep = '\1';
    // The separators keep neighbouring fields apart: expression "AB" with flag "C" and expression
    // "A" with flag "BC" give different keys. Kind goes in as a character code, so akSum is the
    // single character 11 and not the digits "11"; a new kind must fit a char and differ from Sep.
    return BandName + Sep + static_cast<char>(Kind) + Sep + Expression + Sep + Flag + Sep;
}

TfrStdFunctionLibrary::TfrStdFunctionLibrary() {
    for (const char* Name : StdNames)
        List->Add(Name);
    for (const TDescription& D : Descriptions)
        DescribeFunction(D.Name, LoadReportString(D.Category), LoadReportString(D.Description));
}

void TfrStdFunctionLibrary::DoFunction(Integer FNo, const Variant& P1, const Variant& P2, const Variant& P3,
                                       Variant& Val) {
    // Set first so that an unknown number, or an aggregate without a handler, still returns a
    // value.
    Val = "0";
    switch (FNo) {
    case fnAvg:
        Aggregate(akAvg, P1, P2, P3, Val);
        break;
    case fnCount:
        // COUNT takes band and flag, with no expression; the band name fills the expression place
        // too. The other aggregates take expression, band and flag in that order.
        Aggregate(akCount, P1, P1, P2, Val);
        break;
    case fnDayOf:
        Val = DatePart("d", P1);
        break;
    case fnFormatDateTime:
        Val = FormatDateTime(CalcText(P1), VarToDateTime(Calc(P2)));
        break;
    case fnFormatFloat:
        Val = FormatFloat(CalcText(P1), Calc(P2).AsDouble());
        break;
    case fnFormatText:
        // Completes the mask with its two optional fields: 0 means that the mask's literal
        // characters are not part of the value, and the blank stands for missing characters. P1
        // should therefore hold the bare mask.
        Val = FormatMaskText(CalcText(P1) + ";0; ", CalcText(P2));
        break;
    case fnInput:
        Val = InputBox("", CalcText(P1), CalcText(P2));
        break;
    case fnLength:
        Val = Integer(CalcText(P1).size());
        break;
    case fnLowerCase:
        Val = AnsiLowerCase(CalcText(P1));
        break;
    case fnMax:
        Aggregate(akMax, P1, P2, P3, Val);
        break;
    case fnMaxNum:
    // One body serves both; FNo picks the comparison. Equal values yield B.
    case fnMinNum: {
        Variant A = Calc(P1), B = Calc(P2);
        bool TakeA = FNo == fnMaxNum ? A > B : A < B;
        Val = TakeA ? A : B;
        break;
    }
    case fnMessageBox: {
        AnsiString Text = CalcText(P1), Title = CalcText(P2);
        Integer Buttons = Calc(P3).AsInteger();
        // Without an Application no box is shown and the result is 0. Otherwise it is the code of
        // the button pressed.
        Val = Application ? Application->MessageBox(Text, Title, UINT(Buttons)) : 0;
        break;
    }
    case fnMin:
        Aggregate(akMin, P1, P2, P3, Val);
        break;
    case fnMonthOf:
        Val = DatePart("m", P1);
        break;
    case fnNameCase: {
        AnsiString S = AnsiLowerCase(CalcText(P1));
        // Raises the first character of the whole text, not of each word: "hELLO wORLD" becomes
        // "Hello world". The test is needed because substr(1) would start past the end of an empty
        // string.
        if (!S.empty()) S = AnsiUpperCase(S.substr(0, 1)) + S.substr(1);
        Val = S;
        break;
    }
    case fnPos:
        // The text to look for comes first, the text to search second; the result counts from 1
        // and is 0 when there is no match.
        Val = Pos(CalcText(P1), CalcText(P2));
        break;
    case fnSum:
        Aggregate(akSum, P1, P2, P3, Val);
        break;
    case fnTrim:
        Val = Trim(CalcText(P1));
        break;
    case fnUpperCase:
        Val = AnsiUpperCase(CalcText(P1));
        break;
    case fnYearOf:
        Val = DatePart("yyyy", P1);
        break;
    default:
        break;
    }
}
