/*
 * Stands between a controller and its record source and runs the life of a record in edit. Reads
 * and writes turn record indexes and fields into the source's handles, after Source() has marked
 * this provider as the current one. Editing starts in StartEditing or DoInsert, which set
 * FEditingRecordIndex, and ends through Post or Cancel, both of which finish in ResetEditing. The
 * inserting, changing and modified flags decide whether a record is kept, dropped or put back from
 * its saved copy. Negative record indexes denote internal records of the storage, ordinary ones
 * count from 0.
 */
#include "ui/data/cxDataProvider.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxGuards.h"

#include <algorithm>

TcxCustomDataProvider::TcxCustomDataProvider(TcxCustomDataController* ADataController)
    : FDataController(ADataController) {}

// The source is not owned, so it is left alive and loses just the back pointers that name this
// provider; those of another provider sharing it stay.
TcxCustomDataProvider::~TcxCustomDataProvider() {
    FreeSavedRecord();
    if (FRecordSource) {
        if (FRecordSource->OwnerProvider == this) FRecordSource->OwnerProvider = nullptr;
        if (FRecordSource->CurrentProvider == this) FRecordSource->CurrentProvider = nullptr;
    }
}

// --- record source ---------------------------------------------------------

TcxRecordSource::~TcxRecordSource() {
    // Going through SetRecordSource also makes the owner's controller reset its storage, unless
    // that controller is being destroyed.
    if (OwnerProvider && OwnerProvider->GetRecordSource() == this) OwnerProvider->SetRecordSource(nullptr);
}

// By default the handle itself serves as the record's id, which is what GetRecordKey then returns.
Variant TcxRecordSource::GetRecordId(Integer Handle) {
    return Variant(static_cast<int>(Handle));
}

Variant TcxRecordSource::GetValue(Integer, Integer) {
    return Null();
}

TcxCustomDataController* TcxRecordSource::GetDataController() const {
    // A source can be shared, so the provider that last called Source() comes before the owner.
    TcxCustomDataProvider* P = CurrentProvider ? CurrentProvider : OwnerProvider;
    return P ? P->GetDataController() : nullptr;
}

Integer TcxRecordSource::AppendRecordHandle(Integer Handle) {
    TcxCustomDataController* C = GetDataController();
    return C ? C->AppendRecordWithHandle(Handle) : -1;
}

void TcxCustomDataProvider::SetRecordSource(TcxRecordSource* Value) {
    if (!IsRecordSourceSupported() || FRecordSource == Value) return;
    // The first provider to take a source becomes its owner; a later one uses it without changing
    // the owner. For that reason the old source's link is cleared only if it points here.
    if (FRecordSource && FRecordSource->OwnerProvider == this) FRecordSource->OwnerProvider = nullptr;
    FRecordSource = Value;
    if (FRecordSource && !FRecordSource->OwnerProvider) FRecordSource->OwnerProvider = this;
    if (!FDataController->IsDestroying()) FDataController->ResetStorage();
}

TcxRecordSource* TcxCustomDataProvider::Source() {
    // Callers test the result and then use FRecordSource directly, so this call has to come first:
    // it is what makes GetDataController answer for the right provider.
    if (FRecordSource) FRecordSource->CurrentProvider = this;
    return FRecordSource;
}

bool TcxCustomDataProvider::IsKeyedRecordSource() {
    return Source() && FRecordSource->IsKeyed();
}

Integer TcxCustomDataProvider::AppendRecord() {
    if (!Source()) return -1;
    // The source answers with a handle, while callers here work with record indexes.
    return FDataController->GetRecordIndexByHandle(FRecordSource->AppendRecord());
}

void TcxCustomDataProvider::DeleteRecord(Integer RecordIndex) {
    if (Source()) FRecordSource->DeleteRecord(FDataController->GetRecordHandle(RecordIndex));
}

bool TcxCustomDataProvider::GetDetailHasChildren(Integer RecordIndex, Integer RelationIndex) {
    return Source() && FRecordSource->GetDetailHasChildren(RecordIndex, RelationIndex);
}

AnsiString TcxCustomDataProvider::GetDisplayText(Integer RecordIndex, TcxCustomDataField* Field) {
    if (!Source()) return AnsiString();
    return FRecordSource->GetDisplayText(FDataController->GetRecordHandle(RecordIndex),
                                         FRecordSource->GetItemHandle(Field->GetIndex()));
}

Integer TcxCustomDataProvider::InsertRecord(Integer RecordIndex) {
    if (!Source()) return -1;
    // A source that cannot insert gets the record appended instead, so the returned index may
    // differ from the one asked for.
    const Integer Handle = FRecordSource->IsInsertable()
                               ? FRecordSource->InsertRecord(FDataController->GetRecordHandle(RecordIndex))
                               : FRecordSource->AppendRecord();
    return FDataController->GetRecordIndexByHandle(Handle);
}

int TcxCustomDataProvider::CompareByRecordSource(Integer RecordIndex1, Integer RecordIndex2,
                                                 TcxCustomDataField* Field) {
    // Without a source the records count as equal.
    if (!Source()) return 0;
    return FRecordSource->CompareHandles(FDataController->GetRecordHandle(RecordIndex1),
                                         FDataController->GetRecordHandle(RecordIndex2),
                                         FRecordSource->GetItemHandle(Field->GetIndex()));
}

void TcxCustomDataProvider::SetRecordCount(Integer Count) {
    if (Source()) FRecordSource->SetRecordCount(Count);
}

void TcxCustomDataProvider::SetValue(Integer RecordIndex, TcxCustomDataField* Field, const Variant& Value) {
    if (Source())
        FRecordSource->SetValue(FDataController->GetRecordHandle(RecordIndex),
                                FRecordSource->GetItemHandle(Field->GetIndex()), Value);
}

bool TcxCustomDataProvider::CanDelete() {
    return FDataController->GetRecordCount() > 0;
}

bool TcxCustomDataProvider::CanInitEditing(Integer RecordIndex) {
    FDataController->CheckRecordRange(RecordIndex);
    if (!IsEditing()) EditRecord();
    // Editing is tested again because the request above need not have led to it; the changing mark
    // is set only when it did.
    if (IsEditing()) SetChanging();
    return true;
}

void TcxCustomDataProvider::StartEditing() {
    TcxCustomDataController* C = FDataController;
    // Editing the new item row means inserting, so Insert takes over and sets the editing state
    // itself.
    if (C->GetNewItemRowShown() && C->GetNewItemRowFocused() && !IsInserting()) {
        Insert();
        return;
    }
    FEditingRecordIndex = C->GetActiveRecordIndex();
    if (FEditingRecordIndex >= 0) {
        // Remembers one neighbour of the focused row: the next row's record, or the previous one's
        // when the focus is on the last row. With 5 rows, focus on row 2 notes row 3 in
        // FEditingRecordIndex2, and focus on row 4 notes row 3 in FEditingRecordIndex1. A single
        // row notes itself.
        FEditingRecordIndex1 = FEditingRecordIndex2 = cxNoRecordIndex;
        const Integer Row = C->GetFocusedRowIndex();
        if (Row >= 0) {
            if (Row < C->GetRowCount() - 1)
                FEditingRecordIndex2 = C->GetRowInfo(Row + 1).RecordIndex;
            else
                FEditingRecordIndex1 = C->GetRowInfo(Row > 0 ? Row - 1 : Row).RecordIndex;
        }
    }
    if (IsEditing()) {
        // Cancel writes this copy back. An insertion needs none, since cancelling removes the
        // record.
        if (!IsDataSetActive() && !IsInserting()) SaveRecord();
        C->Change(dccUpdateRecord);
    }
}

void TcxCustomDataProvider::SaveRecord() {
    TcxDataStorage* S = FDataController->GetDataStorage();
    // The internal record is reused while one is held; 0 means there is none.
    if (FSavedRecordIndex == 0) FSavedRecordIndex = S->AddInternalRecord();
    FDataController->CopyRecordToProvider(FEditingRecordIndex, FSavedRecordIndex);
}

void TcxCustomDataProvider::FreeSavedRecord() {
    // The storage is tested because the destructor also comes through here.
    if (FSavedRecordIndex < 0 && FDataController->GetDataStorage())
        FDataController->GetDataStorage()->FreeInternalRecord(FSavedRecordIndex);
    FSavedRecordIndex = 0;
}

void TcxCustomDataProvider::DoInsert(bool IsAppend) {
    TcxCustomDataController* C = FDataController;
    // The record being inserted is still untouched, so a second insert keeps it rather than adding
    // another.
    if (!IsDataSetActive() && IsInserting() && !IsChanging() && !IsModified()) return;
    // Unfinished edits are posted before the new record exists, because FEditingRecordIndex can
    // hold one record at a time.
    if (IsEditing() && (IsChanging() || IsModified()) && !IsDataSetActive()) {
        if (IsChanging()) PostEditingData();
        Post();
    }
    C->DoBeforeInsert();
    {
        C->BeginUpdate();
        TcxCallOutGuard Guard([C] { C->EndUpdate(); });
        std::vector<Variant> GroupValues;
        if (C->GetNewItemRowShown()) {
            const Integer Focused = C->GetFocusedRecordIndex();
            if (Focused >= 0)
                GroupValues = C->GetGroupValues(Focused);
            else if (C->GetRowCount() > 0)
                GroupValues = C->GetGroupValues(C->GetRowInfo(0).RecordIndex);
            // Focus first: focusing posts a record in edit, which must not
            // be the new one.
            C->SetNewItemRowFocused(true);
            // This is an internal record; Post recognises it by its negative index and appends an
            // ordinary one for it.
            FEditingRecordIndex = C->GetNewItemRecordIndex();
        } else {
            if (!IsAppend) C->ClearSelection();
            if (IsGridMode()) {
                GroupValues = C->GetGroupValues(C->GetCurrentRecordIndex());
                // In grid mode no record is added to the controller here; the current one becomes
                // the record in edit.
                FEditingRecordIndex = C->GetCurrentRecordIndex();
            } else if (IsAppend) {
                // The last row and its group values are read before the append, while that row is
                // still the last one.
                const Integer Rows = C->GetRowCount();
                const Integer LastRecord = Rows > 0 ? C->GetRowInfo(Rows - 1).RecordIndex : -1;
                if (LastRecord >= 0) GroupValues = C->GetGroupValues(LastRecord);
                FEditingRecordIndex = C->AppendRecord();
                FEditingRecordIndex1 = LastRecord >= 0 ? LastRecord : cxNoRecordIndex;
                FEditingRecordIndex2 = cxNoRecordIndex;
            } else {
                const Integer Focused = C->GetFocusedRecordIndex();
                const Integer At = Focused >= 0 ? Focused : 0;
                GroupValues = C->GetGroupValues(At);
                FEditingRecordIndex = C->InsertRecord(At);
                FEditingRecordIndex1 = cxNoRecordIndex;
                // The record that stood at At has moved up by one: inserting at 4 makes the new
                // record 4 and its following neighbour 5.
                FEditingRecordIndex2 = At + 1;
            }
        }
        DoInitNewRecord(FEditingRecordIndex, GroupValues);
        // The values filled in by DoInitNewRecord are not to count as a change in progress.
        ResetChanging();
        FInserting = true;
    }
    // The guard has closed the update by now, and FInserting is already set, so the focus change
    // finds the insertion in place.
    C->ChangeFocusedRecordIndex(FEditingRecordIndex);
    C->DoAfterInsert();
}

void TcxCustomDataProvider::DoInitNewRecord(Integer RecordIndex, const std::vector<Variant>& GroupValues) {
    TcxCustomDataController* C = FDataController;
    TcxGroupingFieldList& G = C->GetDataControllerInfo()->GetGroupingFieldList();
    // Places the new record in the group it was started from: group values "A" and 5 go to the
    // first and second grouping fields. A shorter list leaves the remaining fields unassigned.
    // DoNewRecord follows, so it finds these values already there.
    if (G.GetCount() > 0 && C->GetOptions().Contains(dcoAssignGroupingValues))
        for (Integer L = 0; L < G.GetCount() && L < static_cast<Integer>(GroupValues.size()); ++L)
            AssignFieldValue(RecordIndex, G.GetItem(L).Field, GroupValues[static_cast<std::size_t>(L)]);
    C->DoNewRecord(RecordIndex);
}

void TcxCustomDataProvider::AssignFieldValue(Integer RecordIndex, TcxCustomDataField* Field,
                                             const Variant& Value) {
    // Goes straight to the controller and not through SetEditValue, which would call SetModified;
    // Post tells an untouched insertion by that mark.
    FDataController->SetValue(RecordIndex, Field->GetIndex(), Value);
}

void TcxCustomDataProvider::Post() {
    TcxCustomDataController* C = FDataController;
    // Pending input is taken in first, since it can decide whether the record counts as modified
    // below.
    if (IsChanging()) C->UpdateData();
    // An insertion nobody filled in is cancelled instead of stored, without the before and after
    // post calls.
    if (IsInserting() && !IsModified()) {
        Cancel();
        C->DataChanged(dcRecord, -1, -1);
        return;
    }
    C->DoBeforePost();
    Integer R = FEditingRecordIndex;
    if (IsInserting() && C->GetNewItemRowShown() && IsEditing() && R < 0) {
        // With a source, appending can come back as a DataChanged call. Under this lock
        // DataChanged resets only the changing state; a full ResetEditing would free internal
        // record R before its values are copied below.
        FDataChangedLock = FRecordSource != nullptr;
        Integer Appended;
        {
            ScopeGuard Unlock([this] { FDataChangedLock = false; });
            Appended = C->AppendRecord();
        }
        FInsertedRecordIndex = Appended;
        C->CopyRecordToProvider(R, Appended);
        R = Appended;
    }
    // Comes after the copy because it frees the new item record. R keeps the index for the
    // notification, as FEditingRecordIndex is cleared here.
    ResetEditing();
    C->DataChanged(dcRecord, -1, R);
    C->DoAfterPost();
}

void TcxCustomDataProvider::Cancel() {
    TcxCustomDataController* C = FDataController;
    C->DoBeforeCancel();
    {
        C->BeginUpdate();
        TcxCallOutGuard Guard([C] { C->EndUpdate(); });
        const Integer R = FEditingRecordIndex;
        // The record must still exist: either an ordinary index within the count or the new item's
        // internal record.
        if (IsEditing() && ((R >= 0 && R < C->GetRecordCount()) || (R < 0 && R == C->FNewItemRecordIndex))) {
            if (IsInserting()) {
                const Integer Focused = C->GetFocusedRecordIndex();
                // An inserted ordinary record is deleted. The new item's record has a negative
                // index and is left to ResetEditing, which frees it.
                if (R >= 0) {
                    const bool Saved = C->FInAppendProviderRecord;
                    // The flag is raised for this deletion in direct storage mode, and the guard
                    // puts the earlier value back even if the deletion throws.
                    C->FInAppendProviderRecord = C->IsDirectStorageMode();
                    ScopeGuard Restore([C, Saved] { C->FInAppendProviderRecord = Saved; });
                    C->DeleteRecord(R);
                }
                // If the focus was on index 9 of 10 records, the deletion leaves 9 and index 9 is
                // past the end, so the focus moves to 8.
                if (Focused >= C->GetRecordCount()) C->ChangeFocusedRecordIndex(Focused - 1);
            } else if (FSavedRecordIndex < 0) {
                // The reverse of SaveRecord. It has to run before ResetEditing, which frees the
                // saved copy.
                C->CopyRecordToProvider(FSavedRecordIndex, R);
            }
        }
        ResetEditing();
    }
    C->DoAfterCancel();
}

void TcxCustomDataProvider::ResetEditing() {
    TcxCustomDataController* C = FDataController;
    // Tested before the indexes are cleared, as the internal record of the new item can be
    // recognised only while it is still the one in edit. A second call finds cxNoRecordIndex and
    // frees nothing.
    if (FEditingRecordIndex < 0 && FEditingRecordIndex != cxNoRecordIndex &&
        C->FNewItemRecordIndex == FEditingRecordIndex) {
        C->GetDataStorage()->FreeInternalRecord(FEditingRecordIndex);
        C->FNewItemRecordIndex = 0;
    }
    FEditingRecordIndex = FEditingRecordIndex1 = FEditingRecordIndex2 = cxNoRecordIndex;
    FInserting = false;
    FChanging = false;
    FModified = false;
    FreeSavedRecord();
}

void TcxCustomDataProvider::PostEditingData() {
    // Takes in the pending input but leaves the record in edit, unlike Post, which ends the
    // editing.
    if (IsChanging()) FDataController->UpdateData();
    ResetChanging();
}

Variant TcxCustomDataProvider::GetEditValue(Integer RecordIndex, TcxCustomDataField* Field, Integer) {
    if (RecordIndex == cxNoRecordIndex)
        throw EcxInvalidDataControllerOperation(LoadResString(&cxSDataRecordIndexError));
    return FDataController->GetFieldValue(RecordIndex, Field);
}

bool TcxCustomDataProvider::SetEditValue(Integer RecordIndex, TcxCustomDataField* Field, const Variant& Value,
                                         Integer ValueSource) {
    // With value source 1 an empty text is stored as Null, so "" clears the field while "0" stays
    // a value. With other sources "" is stored as given.
    if (ValueSource == 1 && VarToStr(Value).empty())
        FDataController->SetValue(RecordIndex, Field->GetIndex(), Null());
    else
        FDataController->SetValue(RecordIndex, Field->GetIndex(), Value);
    // This mark makes Post keep an inserted record instead of cancelling it.
    SetModified();
    return true;
}

void TcxCustomDataProvider::Delete() {
    TcxCustomDataController* C = FDataController;
    const Integer R = C->GetFocusedRecordIndex();
    if (R < 0) return;
    C->DoBeforeDelete(R);
    C->DeleteRecord(R);
    // If the deletion left no row focused, the last remaining row takes the focus.
    if (C->GetFocusedRowIndex() < 0 && C->GetRowCount() > 0)
        C->ChangeFocusedRecordIndex(C->GetRowInfo(C->GetRowCount() - 1).RecordIndex);
    C->DoAfterDelete();
}

void TcxCustomDataProvider::DeleteRecords(const std::vector<Integer>& RecordIndexes) {
    TcxCustomDataController* C = FDataController;
    // Ascending and without duplicates whatever the caller gave, so that
    // deleting from the highest index down removes exactly these records.
    std::vector<Integer> List = RecordIndexes;
    if (!std::is_sorted(List.begin(), List.end())) std::sort(List.begin(), List.end());
    List.erase(std::unique(List.begin(), List.end()), List.end());
    {
        C->DoBeginUpdate();
        TcxCallOutGuard Guard([C] { C->DoEndUpdate(); });
        // From 5, 2, 5 the list has become 2, 5, and 5 goes first. Deleting 2 first would turn the
        // old record 5 into 4.
        for (auto It = List.rbegin(); It != List.rend(); ++It) {
            C->DoBeforeDelete(*It);
            C->DeleteRecord(*It);
            C->DoAfterDelete();
        }
    }
    // Tested after the guard has run DoEndUpdate. If the controller info is still locked, the
    // focus is left as it is.
    if (!C->GetDataControllerInfo()->IsLocked() && C->GetFocusedRowIndex() < 0 && C->GetRowCount() > 0)
        C->ChangeFocusedRecordIndex(C->GetRowInfo(C->GetRowCount() - 1).RecordIndex);
}

void TcxCustomDataProvider::DeleteSelection() {
    TcxCustomDataController* C = FDataController;
    TcxCustomDataControllerInfo* Info = C->GetDataControllerInfo();
    std::vector<Integer> Records;
    // From the selection's own items: a selected row inside a collapsed
    // group has no row number, but still names its record.
    TcxDataSelection* S = Info->GetSelection();
    for (Integer I = 0; I < S->GetCount(); ++I) {
        const TcxDataSelectionInfo& Item = S->GetItem(I);
        // At level -1 RecordIndex is the index of a data group, not of a record, so the group's
        // records are collected, provided the group still exists. A record selected both by itself
        // and through its group ends up in the list twice; DeleteRecords drops the repeat.
        if (Item.Level == -1) {
            if (Item.RecordIndex < Info->GetDataGroups().GetCount())
                Info->LoadRecordIndexes(Item.RecordIndex, Records);
        } else {
            Records.push_back(Item.RecordIndex);
        }
    }
    // The list is complete before the first deletion, so changes to the selection during the
    // deletions cannot affect it.
    DeleteRecords(Records);
    C->ClearSelection();
}

Variant TcxCustomDataProvider::GetGridModeValue(Integer, TcxCustomDataField*) {
    return Null();
}

Variant TcxCustomDataProvider::GetRecordKey(Integer RecordIndex) {
    if (!Source()) return Null();
    return FRecordSource->GetRecordId(FDataController->GetRecordHandle(RecordIndex));
}

Variant TcxCustomDataProvider::GetValue(Integer RecordIndex, TcxCustomDataField* Field) {
    if (!Source()) return Null();
    return FRecordSource->GetValue(FDataController->GetRecordHandle(RecordIndex),
                                   FRecordSource->GetItemHandle(Field->GetIndex()));
}

TcxValueDefReader* TcxCustomDataProvider::CreateValueDefReader() {
    // The provider keeps no pointer to the reader, so deleting it is up to the caller.
    return new TcxValueDefReader();
}

int TcxCustomDataProvider::CompareRecordValues(Integer RecordIndex1, Integer RecordIndex2,
                                               TcxCustomDataField* Field) {
    TcxDataStorage* S = FDataController->GetDataStorage();
    TcxValueDef* Def = Field->GetValueDef();
    // Two internal records, or a provider without a source, are compared wholly within the
    // storage.
    if ((RecordIndex1 < 0 && RecordIndex2 < 0) || !Source())
        return S->CompareRecords(RecordIndex1, RecordIndex2, Def);
    // Each side from where it lives: internal records in the storage,
    // ordinary ones in the source (absent counts as Null).
    auto Side = [&](Integer R, const void*& Address) {
        // Side returns true for Null. The storage's result already means that, while the source
        // returns true when it has a value, hence the negation.
        if (R < 0) return S->GetValueAddress(R, Def, Address);
        return !FRecordSource->GetValueAddress(FDataController->GetRecordHandle(R),
                                               FRecordSource->GetItemHandle(Field->GetIndex()), Address);
    };
    const void* A1;
    const void* A2;
    const bool Null1 = Side(RecordIndex1, A1), Null2 = Side(RecordIndex2, A2);
    // Null sorts before a value: Null against a value gives 0 - 1 = -1, the reverse gives 1, and
    // two Nulls give 0. The addresses are used only when both sides have a value.
    if (Null1 || Null2) return (Null1 ? 0 : 1) - (Null2 ? 0 : 1);
    return Def->GetValueType()->CompareHeld(A1, A2);
}

void TcxCustomDataProvider::ActiveChanged(bool Active) {
    FDataController->ActiveChanged(Active);
    ResetChanging();
}

void TcxCustomDataProvider::DataChanged(Byte Kind, Integer ItemIndex, Integer RecordIndex) {
    // The lock count holds back the notification alone; the editing state below is reset either
    // way.
    if (FLockCount <= 0) FDataController->DataChanged(Kind, ItemIndex, RecordIndex);
    if (FDataChangedLock)
        ResetChanging();
    else
        ResetEditing();
}

void TcxCustomDataProvider::DataScrolled(Integer Distance) {
    FDataController->DataScrolled(Distance);
    // Scrolling drops the changing state but leaves the record in edit.
    ResetChanging();
}

void TcxCustomDataProvider::ReloadData(Integer) {
    FDataController->ReloadData();
}

void TcxCustomDataProvider::RecordIndexesShifted(Integer RecordIndex, Integer Delta) {
    auto Shift = [&](Integer& R, bool ClearWhenDeleted) {
        // Internal records have negative indexes and do not move when ordinary ones are inserted
        // or deleted.
        if (R == cxNoRecordIndex || R < 0) return;
        if (Delta < 0 && R == RecordIndex) {
            // Deleting record 3 with Delta -1 turns a neighbour index of 5 into 4, clears one of 3
            // and leaves 2 alone. Inserting at 3 with Delta 1 turns 3 into 4.
            if (ClearWhenDeleted) R = cxNoRecordIndex;
        } else if (R >= RecordIndex) {
            R += Delta;
        }
    };
    Shift(FEditingRecordIndex1, true);
    Shift(FEditingRecordIndex2, true);
    // The record in edit follows insertions only; on a deletion its index stays, and ResetEditing
    // clears it when the editing ends.
    if (Delta > 0) Shift(FEditingRecordIndex, false);
}
