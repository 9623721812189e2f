/*
 * Registers one function and answers it by resolving a field reference and testing the field's
 * value. The position of a name in List is the FNo that DoFunction receives, so the two must stay
 * in step.
 */
#include "report/engine/DatabaseFunctionLibrary.h"

#include "report/engine/ReportUtils.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frParser.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {
constexpr Integer catDatabase = 55620, descFieldIsNull = 55621;
}

bool IsFieldNull(const AnsiString& Reference) {
    TDataSet* DataSet = DefaultDataSet ? DefaultDataSet() : nullptr;
    AnsiString FieldName;
    ResolveDataSetField(Reference, DataSet, FieldName);
    if (!DataSet) return true;
    return DataSet->FieldByName(FieldName)->IsNull();
}

TDatabaseFunctionLibrary::TDatabaseFunctionLibrary() {
    List->Add("FIELDISNULL");
    DescribeFunction("FIELDISNULL", LoadReportString(catDatabase), LoadReportString(descFieldIsNull));
}

void TDatabaseFunctionLibrary::DoFunction(Integer FNo, const Variant& P1, const Variant&, const Variant&,
                                          Variant& Val) {
    Val = 0;
    // P1 is itself an expression: it is calculated first, and its result is the reference to test.
    if (FNo == 0) Val = IsFieldNull(VarToStr(frParser()->CalcExpression(VarToStr(P1))));
}
