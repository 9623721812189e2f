/*
 * Links script execution to the report through handlers looked up at each call, so a handler
 * replaced between calls takes effect at once. Without a parser or a handler, GetValue and
 * DoFunction leave the caller's value as it was. Assignments try the value list first, then the
 * report's hook.
 */
#include "report/engine/Interpretator.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frVariables.h"

void TInterpretator::GetValue(const AnsiString& Name, Variant& Value) {
    TfrParser* Parser = frParser();
    if (Parser && Parser->OnGetValue) Parser->OnGetValue(Name, Value);
}

void TInterpretator::SetValue(const AnsiString& Name, const Variant& Value) {
    TfrVariables* Values = frLibraryValues();
    if (Values && Values->IndexOf(Name) >= 0) {
        Values->SetVariable(Name, Value);
        return;
    }
    if (ReportAssignValue && ReportAssignValue(Name, Value)) return;
    if (Values) Values->SetVariable(Name, Value);
}

void TInterpretator::DoFunction(const AnsiString& Name, const Variant& P1, const Variant& P2,
                                const Variant& P3, Variant& Value) {
    TfrParser* Parser = frParser();
    if (Parser && Parser->OnFunction) Parser->OnFunction(Name, P1, P2, P3, Value);
}
