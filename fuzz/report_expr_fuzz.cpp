// Feeds arbitrary text to the expression evaluator with simple handlers:
// conversion and evaluation either give a value or raise an Exception (the
// evaluator's, a conversion's or a variant operation's), never crash, hang or
// run the machine stack out. The raw text is also evaluated as postfix text.
#include "report/engine/frFunctionSplitter.h"
#include "report/engine/frParser.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    AnsiString Text(reinterpret_cast<const char*>(Data), Size);
    TfrParser P;
    P.OnGetValue = [&](const AnsiString& Name, Variant& Value) {
        // Names that look like expressions are evaluated again, as the
        // report does with bracketed text.
        if (Name.size() > 1 && Name[0] == '(')
            Value = P.CalcExpression(Name);
        else
            Value = static_cast<int>(Name.size());
    };
    P.OnFunction = [&](const AnsiString& Name, const Variant& P1, const Variant&, const Variant&,
                       Variant& Val) {
        Val = Name == "AGAIN" ? P.CalcExpression(VarToStr(P1)) : Variant(VarToStr(P1));
    };
    try {
        (void)VarToStr(P.CalcExpression(Text));
    } catch (const Exception&) {
    }
    try {
        (void)P.CalcPostfix(Text);
    } catch (const Exception&) {
    }

    TStringList Match, Found;
    Match.Add("SUM");
    Match.Add("MAX");
    TfrVariables Vars;
    Vars.SetVariable("V", Text);
    TfrFunctionSplitter Splitter(&Match, &Found, &Vars);
    try {
        Splitter.Split(Text);
    } catch (const Exception&) {
    }
    return 0;
}
