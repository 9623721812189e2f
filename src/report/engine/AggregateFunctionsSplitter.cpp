/*
 * Fills the list given as SplitTo with aggregate calls. The constructor loads the names to match;
 * bracketed memo parts then go through the inherited Split, while scripts go to an interpreter
 * that searches their p-code.
 */
#include "report/engine/AggregateFunctionsSplitter.h"

#include "report/engine/frInterpretator.h"

TAggregateFunctionsSplitter::TAggregateFunctionsSplitter(TStrings* SplitTo, TfrVariables* Variables)
    : TfrFunctionSplitter(&FAggregates, SplitTo, Variables) {
    for (const char* Name : {"AVG", "COUNT", "MAX", "MIN", "SUM"})
        FAggregates.Add(Name);
}

void TAggregateFunctionsSplitter::SplitMemo(TStrings* Lines) {
    for (Integer L = 0; L < Lines->GetCount(); ++L) {
        AnsiString Line = Lines->Get(L);
        Integer I = 1;
        while (I <= Integer(Line.size())) {
            // Positions are 1-based. In "x[A]" the scan meets '[' at 2, the bracketed part ends at
            // 4, and scanning resumes at 5.
            if (Line[size_t(I - 1)] != '[') {
                ++I;
                continue;
            }
            Integer Start = I, End;
            ExtractBracketedExpression(Line, Start, End);
            Split(Line.substr(size_t(Start - 1), size_t(End - Start + 1)));
            I = End + 1;
        }
    }
}

void TAggregateFunctionsSplitter::SplitScript(TStrings* Script) {
    if (Script->GetCount() == 0) return;
    TfrInterpretator Interpreter;
    Interpreter.FindFunctionCalls(Script, FMatchFuncs, FVariables, FSplitTo);
}
