// TAggregateFunctionsSplitter: collects the aggregate calls (AVG, COUNT, MAX,
// MIN, SUM) of memo texts and scripts, such as SUM([Amount]).
#pragma once

#include "report/engine/frFunctionSplitter.h"

#include "platform/rtl/StringList.h"

class TAggregateFunctionsSplitter : public TfrFunctionSplitter {
    K_CLASS(TAggregateFunctionsSplitter, TfrFunctionSplitter)
public:
    // Variables: the current report's dictionary variables (may be null).
    explicit TAggregateFunctionsSplitter(TStrings* SplitTo, TfrVariables* Variables = nullptr);
    // Every top-level bracketed part of every line, brackets included.
    void SplitMemo(TStrings* Lines);
    // The p-code of a compiled script.
    void SplitScript(TStrings* Script);

private:
    TStringList FAggregates;
};
