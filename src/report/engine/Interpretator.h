// TInterpretator: the process-wide script interpreter, tied to the report:
// names and calls go to the library parser's handlers (the report's), and
// assignments to the library value list or the report.
#pragma once

#include "report/engine/frInterpretator.h"

class TInterpretator : public TfrInterpretator {
    K_CLASS(TInterpretator, TfrInterpretator)
public:
    void GetValue(const AnsiString& Name, Variant& Value) override;
    // A name the library value list holds gets the value there; otherwise
    // the report's ReportAssignValue hook may take it; what is left is added
    // to the library value list.
    void SetValue(const AnsiString& Name, const Variant& Value) override;
    void DoFunction(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                    Variant& Value) override;
};
