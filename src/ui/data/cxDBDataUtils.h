// Small field routines the data-set controller, its provider and the
// data-aware editors share: field values by lists of fields, ";"-separated
// field name lists, and the names fields take in filter expressions.
#pragma once

#include "platform/rtl/Types.h"

#include <vector>

class TDataSet;
class TField;
class Variant;

// No field: Null; one field: its value; several: an array of their values.
void GetFieldValues(TDataSet* ADataSet, const std::vector<TField*>& AFields, Variant& AValue);
// One field takes the whole value; several take its elements in order.
void SetFieldValues(TDataSet* ADataSet, const std::vector<TField*>& AFields, const Variant& AValue);

// The names of a ";" list, trimmed, empty ones skipped.
void SplitFieldNames(const AnsiString& ANames, std::vector<AnsiString>& AList);
Integer GetFieldNameCount(const AnsiString& ANames);
bool HasMultipleFieldNames(const AnsiString& ANames);

// False without a data set; otherwise whether the lookup field's key fields
// exist and can all be modified.
bool LookupKeyFieldsCanModify(TField* AField);
// Both names upper-cased by the locale, then compared.
bool IsEqualFieldNames(const AnsiString& AName1, const AnsiString& AName2);
// The name of a field in a filter expression: its Origin unless ignored or
// empty, else its FieldName, bracketed when it is not an identifier.
AnsiString GetFilterFieldName(TField* AField, bool AIgnoreOrigin);
