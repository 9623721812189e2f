/*
 * Finds a controller's record by comparing values. A reader supplies the values, ReadValues loads
 * them into an internal record of the storage, and FindRecordIndex compares that record with the
 * controller's own, so without a prior ReadValues the answer is -1. The key search scans from
 * record 0; the group search halves the filtered list, unless a grouping field sorts by display
 * text. The internal record is kept between searches until ReleaseRecord returns it to the
 * storage.
 */
#include "ui/data/cxDataLocate.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"

#include <algorithm>

namespace {

// The ordinary definition an internal one mirrors.
TcxValueDef* Ordinary(TcxValueDef* Def) {
    if (Def && Def->GetOwner()->IsInternal()) return static_cast<TcxValueDef*>(Def->GetLinkObject());
    return Def;
}

TcxCustomDataField* FieldOf(TcxValueDef* Def) {
    return Def ? dynamic_cast<TcxCustomDataField*>(Def->GetLink()) : nullptr;
}

} // namespace

// --- TcxValueDefUnboundReader -----------------------------------------------

Variant TcxValueDefUnboundReader::GetValue(TcxValueDef* Def) {
    // SetValue stores under the definition it is given, without this mapping, so values have to be
    // set by ordinary definitions to be found when an internal one asks.
    Def = Ordinary(Def);
    auto It = std::find(FValueDefs.begin(), FValueDefs.end(), Def);
    if (It == FValueDefs.end()) return Null();
    const std::size_t I = static_cast<std::size_t>(It - FValueDefs.begin());
    return I < FValues.size() ? FValues[I] : Null();
}

// A definition with no field behind it is still read here, whereas the record reader skips it.
bool TcxValueDefUnboundReader::SkipValueDef(TcxValueDef* Def) {
    TcxCustomDataField* F = FieldOf(Def);
    return F && F->IsInternal();
}

void TcxValueDefUnboundReader::SetValue(TcxValueDef* Def, const Variant& Value) {
    auto It = std::find(FValueDefs.begin(), FValueDefs.end(), Def);
    // For a new definition the search ends at the old size, which is the place push_back then
    // gives it; the position is taken first because push_back may invalidate the iterator. After
    // Truncate(1), setting the third definition grows FValues from 1 to 3 and leaves the second
    // Null.
    std::size_t I = static_cast<std::size_t>(It - FValueDefs.begin());
    if (It == FValueDefs.end()) FValueDefs.push_back(Def);
    if (FValues.size() < I + 1) FValues.resize(I + 1, Null());
    FValues[I] = Value;
}

void TcxValueDefUnboundReader::Truncate(Integer Count) {
    if (Count < 0) Count = 0;
    if (static_cast<std::size_t>(Count) < FValues.size()) FValues.resize(static_cast<std::size_t>(Count));
}

// --- TcxValueDefRecordReader ------------------------------------------------

AnsiString TcxValueDefRecordReader::GetDisplayText(TcxValueDef* Def) {
    TcxCustomDataField* F = FieldOf(Def);
    if (!F || F->IsInternal()) return AnsiString();
    return FDataController->GetFieldDisplayText(FRecordIndex, F);
}

Variant TcxValueDefRecordReader::GetValue(TcxValueDef* Def) {
    TcxCustomDataField* F = FieldOf(Def);
    return F ? FDataController->GetFieldValue(FRecordIndex, F) : Null();
}

bool TcxValueDefRecordReader::SkipValueDef(TcxValueDef* Def) {
    TcxCustomDataField* F = FieldOf(Def);
    return !F || F->IsInternal();
}

// --- TcxDataControllerLocateObject ------------------------------------------

TcxDataControllerLocateObject::~TcxDataControllerLocateObject() {
    // The controller and its storage must still exist here while a record is held.
    ReleaseRecord();
}

void TcxDataControllerLocateObject::ReleaseRecord() {
    if (FRecordIndex == 0) return;
    FDataController->GetDataStorage()->FreeInternalRecord(FRecordIndex);
    FRecordIndex = 0;
}

void TcxDataControllerLocateObject::ReadValues(TcxValueDefReader* Reader) {
    TcxDataStorage* S = FDataController->GetDataStorage();
    // A repeated call loads into the same internal record; 0 means none has been made yet.
    if (FRecordIndex == 0) FRecordIndex = S->AddInternalRecord();
    S->LoadRecord(FRecordIndex, Reader, true);
}

Integer TcxDataControllerLocateObject::FindByFields(const std::vector<TcxCustomDataField*>& Fields) {
    if (FRecordIndex == 0 || Fields.empty()) return -1;
    TcxCustomDataControllerInfo* Info = FDataController->GetDataControllerInfo();
    // Records compare the way a sort compares them; a key field that neither
    // sorts nor groups keeps its mode unprepared.
    Info->PrepareCompareModes();
    // The guard resets the modes on an early return and on an exception too.
    ScopeGuard Reset([Info] { Info->ResetCompareModes(); });
    const Integer Count = FDataController->GetRecordCount();
    for (Integer R = 0; R < Count; ++R) {
        bool Equal = true;
        for (TcxCustomDataField* F : Fields)
            if (FDataController->CompareByField(R, FRecordIndex, F) != 0) {
                Equal = false;
                break;
            }
        if (Equal) return R;
    }
    return -1;
}

Integer TcxDataControllerKeyLocateObject::FindRecordIndex() {
    return FindByFields(KeyFields);
}

// --- TcxDataControllerGroupLocateObject -------------------------------------

TcxDataControllerGroupLocateObject::TcxDataControllerGroupLocateObject(
    TcxCustomDataController* ADataController)
    : TcxDataControllerLocateObject(ADataController) {
    TcxCustomDataControllerInfo* Info = ADataController->GetDataControllerInfo();
    for (Integer L = 0; L < ADataController->GetGroupingItemCount(); ++L) {
        TcxCustomDataField* F = Info->GetTotalSortingFieldList().GetItem(L).Field;
        FGroupingFields.push_back(F);
        if (ADataController->IsFieldSortByDisplayText(F)) FBinarySearch = false;
    }
    // SetLevel returns early for the starting level 0, so the compare list of that level has to be
    // made here.
    if (!FBinarySearch && !FGroupingFields.empty()) FCompareFields.push_back(FGroupingFields.front());
}

void TcxDataControllerGroupLocateObject::SetLevel(Integer Value) {
    if (FLevel == Value) return;
    FLevel = Value;
    FCompareFields.clear();
    if (FBinarySearch) return;
    // A group is told apart by its own field and those of the levels above it: with fields A, B
    // and C, level 1 compares A and B.
    for (Integer L = 0; L <= Value && L < static_cast<Integer>(FGroupingFields.size()); ++L)
        FCompareFields.push_back(FGroupingFields[static_cast<std::size_t>(L)]);
}

Integer TcxDataControllerGroupLocateObject::FindRecordIndex() {
    if (GetRecordIndex() == 0) return -1;
    TcxCustomDataController* C = GetDataController();
    if (!FBinarySearch) {
        const bool Saved = C->GetNoDisplayTextSort();
        C->SetNoDisplayTextSort(true);
        ScopeGuard Restore([C, Saved] { C->SetNoDisplayTextSort(Saved); });
        return FindByFields(FCompareFields);
    }
    TcxCustomDataControllerInfo* Info = C->GetDataControllerInfo();
    const TcxSortingFieldList& Fields = Info->GetTotalSortingFieldList();
    // Halving relies on the filtered records being in the order of the sorting fields. With 7 of
    // them Mid starts at 3; a record that sorts before the wanted one moves Lo to 4 and Mid to 5.
    // The hit can be any member of the group, not necessarily its first, and the result is a
    // record index, not a filtered position.
    Integer Lo = 0, Hi = C->GetFilteredRecordCount() - 1;
    while (Lo <= Hi) {
        const Integer Mid = (Lo + Hi) / 2;
        const Integer R = C->GetFilteredRecordIndex(Mid);
        int Cmp = 0;
        for (Integer L = 0; L <= FLevel && L < Fields.GetCount() && Cmp == 0; ++L)
            Cmp = C->CompareBySortingField(R, GetRecordIndex(), Fields.GetItem(L));
        if (Cmp == 0) return R;
        if (Cmp < 0)
            Lo = Mid + 1;
        else
            Hi = Mid - 1;
    }
    return -1;
}
