// Editing through the controller: each operation asks the provider what it
// allows and forwards to it.
#include "ui/data/cxCustomData.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxGuards.h"

#include <algorithm>

// Turns edit requests on the controller into provider calls, after asking the provider what it can
// do or whether an edit is open. Values are read and written against one record index, looked up
// in a fixed order: the provider's editing record, the internal record of the new-item row, then
// the focused record. The new-item row counts as focused only through its two flags and a focused
// row index below zero taken together, so the order in which flags and focus change matters. The
// event methods at the end call a handler if one is set.
void TcxCustomDataController::Append() {
    if (FProvider->CanAppend()) FProvider->Append();
}

void TcxCustomDataController::Insert() {
    if (FProvider->CanInsert()) FProvider->Insert();
}

void TcxCustomDataController::Edit() {
    if (FProvider->CanModify()) FProvider->Edit();
}

void TcxCustomDataController::Post() {
    // The post runs events that may free this controller: the link tells.
    TcxDataListenerLink Link(this);
    AddListenerLink(&Link);
    ScopeGuard Finally([&] {
        // Link.Ref is empty once the controller has been freed; FProvider is then gone as well, so
        // nothing is touched. Otherwise the inserted record index is reset even if no post took
        // place.
        if (Link.Ref) {
            FProvider->SetInsertedRecordIndex(-1);
            RemoveListenerLink(&Link);
        }
    });
    if (FProvider->IsEditing()) FProvider->Post();
}

void TcxCustomDataController::Cancel() {
    // The row is read before the cancel because dropping an inserted record can shrink the row
    // count. With row 5 focused and 5 rows left, min(5, 4) focuses row 4; with no rows left the
    // result is -1, no focus.
    const Integer Row = GetFocusedRowIndex();
    if (FProvider->IsEditing()) FProvider->Cancel();
    ChangeFocusedRowIndex(std::min(Row, GetRowCount() - 1));
}

void TcxCustomDataController::PostEditingData() {
    FProvider->PostEditingData();
}

void TcxCustomDataController::DeleteFocused() {
    const Integer Row = GetFocusedRowIndex();
    if (Row < 0 || !FProvider->CanDelete()) return;
    const TcxRowInfo Info = GetRowInfo(Row);
    // A group index below zero marks a plain data row, which is deleted by itself. A group row
    // stands for all records LoadRecordIndexes finds under it.
    if (Info.GroupIndex < 0) {
        FProvider->Delete();
        return;
    }
    std::vector<Integer> Records;
    FDataControllerInfo->LoadRecordIndexes(Info.GroupIndex, Records);
    std::sort(Records.begin(), Records.end());
    FProvider->DeleteRecords(Records);
}

void TcxCustomDataController::DeleteSelection() {
    if (GetSelectedCount() == 0 || !FProvider->CanDelete()) return;
    // In single select the selection is the focused row, so the plain Delete covers it.
    if (IsSingleSelect())
        FProvider->Delete();
    else
        FProvider->DeleteSelection();
}

bool TcxCustomDataController::CanInitEditing(Integer ItemIndex) {
    TcxCustomDataField* F = GetItemField(ItemIndex);
    if (!FProvider->CanModify()) return false;
    if (!F->CanValueBeHeld(GetItemValueSource(ItemIndex))) return false;
    return FProvider->CanInitEditing(GetEditingRecordIndex());
}

Variant TcxCustomDataController::GetEditValue(Integer ItemIndex, Integer ValueSource) {
    TcxCustomDataField* F = GetItemField(ItemIndex);
    // Until an edit or insert starts, the focused new-item row reads as Null and its internal
    // record is not asked for.
    if (GetNewItemRowFocused() && !FProvider->IsEditing()) return Null();
    return FProvider->GetEditValue(GetEditingRecordIndex(), F, ValueSource);
}

bool TcxCustomDataController::SetEditValue(Integer ItemIndex, const Variant& Value, Integer ValueSource) {
    if (!CanInitEditing(ItemIndex)) return false;
    return FProvider->SetEditValue(GetEditingRecordIndex(), GetItemField(ItemIndex), Value, ValueSource);
}

Integer TcxCustomDataController::GetEditingRecordIndex() {
    const Integer R = FProvider->GetEditingRecordIndex();
    // The fallback lets CanInitEditing ask about a record before an edit has begun on it. The
    // result is still cxNoRecordIndex when nothing is focused.
    return R != cxNoRecordIndex ? R : GetActiveRecordIndex();
}

Integer TcxCustomDataController::GetActiveRecordIndex() {
    if (GetNewItemRowFocused()) return GetNewItemRecordIndex();
    const Integer R = GetFocusedRecordIndex();
    return R < 0 ? cxNoRecordIndex : R;
}

Integer TcxCustomDataController::GetNewItemRecordIndex() {
    // Zero means "not created yet". DataStorageCleared sets it back to 0, so the next call adds a
    // fresh internal record.
    if (FNewItemRecordIndex == 0) FNewItemRecordIndex = FDataStorage->AddInternalRecord();
    return FNewItemRecordIndex;
}

void TcxCustomDataController::UpdateEditingRecordIndex(Integer RecordIndex) {
    const Integer E = FProvider->GetEditingRecordIndex();
    if (E == cxNoRecordIndex) return;
    // An internal record (the new-item row) is not moved by ordinary
    // deletions.
    if (E < 0) return;
    // A change at or before the edited record moves or removes it. With E = 5, a RecordIndex of 2
    // or 5 resets the edit; 7 does so only if 5 or fewer records remain.
    if ((RecordIndex >= 0 && RecordIndex <= E) || E >= GetRecordCount()) FProvider->ResetEditing();
}

Integer TcxCustomDataController::GetEditOperations() {
    Integer R = 0;
    if (FProvider->CanAppend()) R |= dceopAppend;
    if (FProvider->CanDelete()) R |= dceopDelete;
    if (FProvider->CanModify()) R |= dceopEdit;
    if (FProvider->CanInsert()) R |= dceopInsert;
    if (!FProvider->IsDataSetActive() || FProvider->IsSyncMode()) R |= dceopItemEdit;
    return R;
}

Integer TcxCustomDataController::GetEditState() {
    Integer R = 0;
    // Inserting is tested first, so a provider that reports both states yields dceInsert.
    if (FProvider->IsInserting())
        R = dceInsert;
    else if (FProvider->IsEditing())
        R = dceEdit;
    if (R != 0) {
        if (FProvider->IsChanging()) R |= dceChanging;
        if (FProvider->IsModified()) R |= dceModified;
    }
    return R;
}

bool TcxCustomDataController::IsEditing() {
    return (GetEditState() & (dceInsert | dceEdit)) && FProvider->GetEditingRecordIndex() != cxNoRecordIndex;
}

void TcxCustomDataController::SetNewItemRow(bool Value) {
    if (FNewItemRowShown == Value) return;
    // Cancel and ClearSelection run while the flag still has its old value, so
    // GetNewItemRowFocused answers for the old layout during both.
    Cancel();
    ClearSelection();
    FNewItemRowShown = Value;
    Change(dccData);
}

bool TcxCustomDataController::GetNewItemRowFocused() {
    return FNewItemRowFocused && FNewItemRowShown && GetFocusedRowIndex() < 0;
}

void TcxCustomDataController::SetNewItemRowFocused(bool Value) {
    if (FNewItemRowFocused == Value) return;
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    // Leaving the new-item row posts what was entered, except during destruction.
    // FNewItemRowFocused changes last, so the focus move and the post still see the old flag.
    if (Value)
        ChangeFocusedRowIndex(-1);
    else if (!IsDestroying())
        Post();
    FDataControllerInfo->NewItemRowFocusingChanged();
    FNewItemRowFocused = Value;
}

bool TcxCustomDataController::IsNewItemRecord(Integer RecordIndex) {
    // The zero test keeps record 0 from passing as the new-item record while none has been
    // created.
    return FNewItemRowShown && FNewItemRecordIndex != 0 && RecordIndex == FNewItemRecordIndex;
}

void TcxCustomDataController::DoAfterCancel() {
    if (OnAfterCancel) OnAfterCancel(this);
}
void TcxCustomDataController::DoAfterDelete() {
    if (OnAfterDelete) OnAfterDelete(this);
}
void TcxCustomDataController::DoAfterInsert() {
    if (OnAfterInsert) OnAfterInsert(this);
}
void TcxCustomDataController::DoAfterPost() {
    if (OnAfterPost) OnAfterPost(this);
}
void TcxCustomDataController::DoBeforeCancel() {
    if (OnBeforeCancel) OnBeforeCancel(this);
}
void TcxCustomDataController::DoBeforeDelete(Integer RecordIndex) {
    if (OnBeforeDelete) OnBeforeDelete(this, RecordIndex);
}
void TcxCustomDataController::DoBeforeInsert() {
    if (OnBeforeInsert) OnBeforeInsert(this);
}
void TcxCustomDataController::DoBeforePost() {
    if (OnBeforePost) OnBeforePost(this);
}
void TcxCustomDataController::DoNewRecord(Integer RecordIndex) {
    if (OnNewRecord) OnNewRecord(this, RecordIndex);
}
