// TfrFunctionSplitter: finds the calls of given functions inside an
// expression (the aggregates of memo texts and scripts). Nested calls are
// found inside out: SUM(MAX([A])) gives MAX([A]), then SUM(MAX([A])).
// Names of variables are replaced by their values and searched too; a chain
// deeper than TfrParser::MaxNesting raises EParserError.
#pragma once

#include "report/engine/frParser.h"

class TStrings;
class TfrVariables;

class TfrFunctionSplitter : public TObject {
    K_CLASS(TfrFunctionSplitter, TObject)
public:
    // Requires: MatchFuncs and SplitTo outlive the splitter; Variables may be
    // null.
    TfrFunctionSplitter(TStrings* MatchFuncs, TStrings* SplitTo, TfrVariables* Variables);
    void Split(const AnsiString& Text);

protected:
    TStrings* FMatchFuncs;
    TStrings* FSplitTo;
    TfrVariables* FVariables;
    TfrParser FParser;

private:
    void SplitNested(const AnsiString& Text, int Depth);
    bool VariableText(const AnsiString& Name, AnsiString& Value) const;
};
