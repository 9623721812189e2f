// The database function library: FIELDISNULL(<FieldName>).
#pragma once

#include "report/engine/frFunctionLibrary.h"

class TDatabaseFunctionLibrary : public TfrFunctionLibrary {
    K_CLASS(TDatabaseFunctionLibrary, TfrFunctionLibrary)
public:
    TDatabaseFunctionLibrary();
    void DoFunction(Integer FNo, const Variant& P1, const Variant& P2, const Variant& P3,
                    Variant& Val) override;
};

// True when the reference resolves to no data set; otherwise whether the
// field's value is Null (a missing field raises the field-not-found error).
bool IsFieldNull(const AnsiString& Reference);
