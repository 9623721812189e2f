/*
 * Converts between lists of fields and single Variant values, and between name lists and their
 * parts. The two value routines mirror each other: several fields travel as one array, in field
 * order. The name counting routines both rest on SplitFieldNames, so they agree on what counts as
 * a name.
 */
#include "ui/data/cxDBDataUtils.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxFilterUtils.h"

void GetFieldValues(TDataSet*, const std::vector<TField*>& AFields, Variant& AValue) {
    if (AFields.empty()) {
        AValue = Null();
    } else if (AFields.size() == 1) {
        AValue = AFields[0]->GetValue();
    } else {
        std::vector<Variant> Values;
        Values.reserve(AFields.size());
        for (TField* F : AFields)
            Values.push_back(F->GetValue());
        AValue = VarArrayOf(Values);
    }
}

void SetFieldValues(TDataSet*, const std::vector<TField*>& AFields, const Variant& AValue) {
    if (AFields.empty()) return;
    if (AFields.size() == 1) {
        AFields[0]->SetValue(AValue);
        return;
    }
    // Elements are taken from the array's own lower bound, so arrays that do not start at 0 work
    // as well.
    const Integer Low = VarArrayLowBound(AValue, 1);
    for (std::size_t I = 0; I < AFields.size(); ++I)
        AFields[I]->SetValue(AValue[Low + static_cast<Integer>(I)]);
}

void SplitFieldNames(const AnsiString& ANames, std::vector<AnsiString>& AList) {
    AList.clear();
    // The scan position is 1-based. "A;;B" gives two names, because the empty token in the middle
    // is skipped.
    Integer Pos = 1;
    AnsiString Name;
    while (GetNextSemicolonToken(ANames, Pos, Name))
        if (!Name.empty()) AList.push_back(Name);
}

Integer GetFieldNameCount(const AnsiString& ANames) {
    std::vector<AnsiString> List;
    SplitFieldNames(ANames, List);
    return static_cast<Integer>(List.size());
}

bool HasMultipleFieldNames(const AnsiString& ANames) {
    return GetFieldNameCount(ANames) > 1;
}

bool LookupKeyFieldsCanModify(TField* AField) {
    TDataSet* DataSet = AField ? AField->GetDataSet() : nullptr;
    if (!DataSet) return false;
    std::vector<TField*> Keys;
    DataSet->GetFieldList(Keys, AField->GetKeyFields());
    // Without this test an empty key list would pass the loop below and count as modifiable.
    if (Keys.empty()) return false;
    for (TField* F : Keys)
        if (!F->GetCanModify()) return false;
    return true;
}

bool IsEqualFieldNames(const AnsiString& AName1, const AnsiString& AName2) {
    return AnsiUpperCase(AName1) == AnsiUpperCase(AName2);
}

AnsiString GetFilterFieldName(TField* AField, bool AIgnoreOrigin) {
    if (!AField) return AnsiString();
    AnsiString Name = AIgnoreOrigin ? AnsiString() : AField->GetOrigin();
    // An Origin is used exactly as it stands; the bracketing applies to the FieldName alone, so
    // Unit Price becomes [Unit Price].
    if (Name.empty()) {
        Name = AField->GetFieldName();
        if (!IsValidIdent(Name)) Name = "[" + Name + "]";
    }
    return Name;
}
