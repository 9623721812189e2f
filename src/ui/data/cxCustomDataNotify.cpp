// Loading records and reporting changes: locks, change flags, the merge of
// data changes and the order of dispatch.
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataSummary.h"

#include "ui/data/cxDataSearch.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataRelations.h"
#include "ui/data/cxDataSearch.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxGuards.h"

#include <algorithm>

// Loads records from the provider into the storage and turns changes into reports. Flags gather in
// FChanges, and data changes merge into the FDataChange fields, until CheckChanges finds the
// controller info unlocked and DispatchChanges sends them in a fixed order. BeginUpdate and
// EndUpdate hold that lock and must be paired. A full reload runs from Activate through ReloadStep
// and LoadData to ReadRecords. Since a handler may free the controller, DispatchChanges asks a
// TcxDataControllerWatch between reports whether it may go on.
void TcxCustomDataController::ActiveChanged(bool Active) {
    FActive = Active;
    Activate(FProvider->IsActive());
}

void TcxCustomDataController::ReloadData() {
    Activate(FProvider->IsActive());
}

void TcxCustomDataController::Activate(bool FieldsFlag) {
    // A request that arrives during an activation is dropped, which keeps loading from re-entering
    // itself.
    if (FInActivation) return;
    FInActivation = true;
    ScopeGuard Guard([this] { FInActivation = false; });
    // Under a lock this flag makes ReloadStep update the fields but skip LoadData. CheckChanges
    // takes it as the cue to call ReloadData after the unlock, once some change is flagged.
    if (FDataControllerInfo->IsLocked()) FReloadPending = true;
    if (IsDataLoadNeeded()) ReloadStep(FieldsFlag);
}

void TcxCustomDataController::ReloadStep(bool FieldsFlag) {
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    // Asked again here because DataChanged calls this method directly, without passing through
    // Activate.
    if (IsDataLoadNeeded()) {
        if ((FieldsFlag || FProvider->HasFields()) &&
            !(FProvider->IsGridModeUpdating() && (GetEditState() & dceInsert)))
            UpdateFields();
        if (!FReloadPending) LoadData();
    }
    FDataControllerInfo->Refresh();
    // Cleared before the guard runs EndUpdate at scope exit. That call can reach CheckChanges and
    // a pending reload, which Activate would drop if the flag were still set.
    FInActivation = false;
    FStorageReset = false;
}

bool TcxCustomDataController::IsDataLoadNeeded() {
    // Outside provider mode the records are copied into the storage, so loading is needed only
    // when FStorageReset is set, as ResetStorage does.
    return IsProviderMode() || FStorageReset;
}

bool TcxCustomDataController::IsReloadNeeded() {
    return IsGridMode() && FReloadPending;
}

bool TcxCustomDataController::IsLoading() {
    return FOwner && FOwner->IsLoading();
}

bool TcxCustomDataController::IsReading() {
    return FOwner && FOwner->IsReading();
}

bool TcxCustomDataController::IsDestroying() {
    // The owner can be going down before the controller's own destruction has begun, so both are
    // asked.
    return FDestroying || (FOwner && FOwner->IsDestroying());
}

void TcxCustomDataController::LoadData() {
    // When the provider appends a record in direct storage mode the storage must keep its content,
    // because ReadRecords is skipped in that mode and would not bring it back.
    if (!(IsDirectStorageMode() && FInAppendProviderRecord))
        FDataStorage->Clear(FProvider->GetDataChangedLock());
    if (FProvider->IsActive() && !IsDirectStorageMode()) {
        ReadRecords();
        FInCheckSelection = true;
        {
            ScopeGuard Guard([this] { FInCheckSelection = false; });
            // Selection, bookmark and then focus are checked after the records are in, because
            // they are judged against the new record list.
            FDataControllerInfo->CheckSelection();
            CheckBookmark(-1);
        }
        CheckFocusedRow();
    }
    Change(dccData);
    DoAfterLoadData();
}

void TcxCustomDataController::ReadRecords() {
    if (IsGridMode()) {
        FDataStorage->BeginLoad();
        ScopeGuard Guard([this] { FDataStorage->EndLoad(); });
        FProvider->LoadGridModeBuffer();
        return;
    }
    // Walking the data set below would otherwise send a notification for its moves while the
    // storage is half filled.
    FProvider->LockNotify();
    TcxCallOutGuard Unlock([this] { FProvider->UnlockNotify(); });
    // Reading to the end moves the data set's position; RestorePos puts it back once the storage
    // has finished loading.
    FProvider->SavePos();
    FProvider->First();
    // Tested after First and before BeginLoad, so that recreated fields are matched up before any
    // value is read through them.
    if (FProvider->GetFieldsRecreated()) UpdateFields();
    FDataStorage->BeginLoad();
    if (IsProviderMode()) {
        // Provider mode fetches record handles, whereas the other branch copies record by record.
        FProvider->Source()->LoadRecordHandles();
    } else {
        // The reader is declared before the two guards, so it outlives them: the storage ends its
        // read first, then the provider, and only then is the reader destroyed.
        std::unique_ptr<TcxValueDefReader> Reader(FProvider->CreateValueDefReader());
        FProvider->BeginReadAll();
        ScopeGuard EndRead([this] { FProvider->EndReadAll(); });
        FDataStorage->BeginReadAll(Reader.get());
        ScopeGuard EndStorageRead([this] { FDataStorage->EndReadAll(); });
        FDataStorage->ReserveRecords(FProvider->GetReadAllCountHint());
        while (!FProvider->IsEOF()) {
            const Integer R = FDataStorage->AppendRecord();
            FDataStorage->LoadRecord(R, Reader.get(), true);
            DoReadRecord(R);
            FProvider->Next();
        }
    }
    FDataStorage->EndLoad();
    FRecordsLoaded = true;
    FProvider->RestorePos();
}

void TcxCustomDataController::DoAfterLoadData() {
    // A clone that has loaded its rows lets its pattern check its focus.
    if (GetDetailMode() == 2) Change(dccMasterDetail);
    DoDataLoaded();
}

void TcxCustomDataController::UpdateFields() {
    for (Integer I = 0; I < FFields->GetCount(); ++I)
        FFields->GetField(I)->Updated = false;
    // A field may vanish while it is updated: start a fresh pass then.
    for (;;) {
        FFields->FieldDestroyed = false;
        bool All = true;
        for (Integer I = 0; I < FFields->GetCount(); ++I) {
            TcxCustomDataField* F = FFields->GetField(I);
            // The Updated marks survive a restart, so a new pass only does what is left. If a
            // field vanishes while the second of three is updated, the next pass skips the
            // finished ones and goes on with the rest.
            if (F->Updated) continue;
            UpdateField(F);
            if (FFields->FieldDestroyed) {
                // F itself may be the field that went.
                if (FFields->IndexOf(F) >= 0) F->Updated = true;
                All = false;
                break;
            }
            F->Updated = true;
        }
        if (All) break;
    }
}

void TcxCustomDataController::ResetStorage() {
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    // The edit is dropped before the storage is cleared, since it refers to a record that is about
    // to go.
    FProvider->ResetEditing();
    FDataStorage->Clear(false);
    InternalClearBookmark();
    FDataControllerInfo->CheckSelection();
    CheckBookmark(-1);
    FDataStorage->SetStoreFlaggedValuesOnly(IsProviderMode() || IsGridMode());
    if (!IsProviderMode()) {
        // The pointer is not reset here; FieldRemoved sets it to null when it is told that this
        // field goes.
        delete FRecordIdentifierField;
    } else if (!FRecordIdentifierField) {
        FRecordIdentifierField = AddInternalField();
        FRecordIdentifierField->SetValueTypeClass(cxValueTypeClass<TcxIntegerValueType>());
    }
    // Must be set before ReloadData: outside provider mode IsDataLoadNeeded would otherwise be
    // false and Activate would not reach ReloadStep.
    FStorageReset = true;
    ReloadData();
}

void TcxCustomDataController::DataStorageCleared() {
    // Record indexes kept outside the storage lose their meaning once it is cleared. The provider
    // is tested because the storage may be cleared while there is none.
    if (FProvider) FProvider->ClearSavedRecordIndex();
    FNewItemRecordIndex = 0;
}

void TcxCustomDataController::FieldRemoved(TcxCustomDataField* Field) {
    // Each holder of a pointer to the field lets go of it here, so that none is left dangling.
    // Search, relations and summary are tested because they may not exist.
    if (Field == FRecordIdentifierField) FRecordIdentifierField = nullptr;
    if (Field == FIncrementalFilterField) ResetIncrementalFilter();
    if (FSearch) FSearch->FieldRemoved(Field);
    if (FRelations) FRelations->RemoveDataField(Field);
    if (FSummary) FSummary->RemoveField(Field);
}

void TcxCustomDataController::RemoveNotification(TComponent* AComponent) {
    FFields->RemoveNotification(AComponent);
}

void TcxCustomDataController::DataScrolled(Integer) {
    CheckFocusedRow();
}

void TcxCustomDataController::DoStructureChanged() {
    if (!IsDestroying()) Change(dccData);
}

void TcxCustomDataController::FilterChanged() {
    // The order matters: the edit is cancelled while its row still exists, the refresh rebuilds
    // the rows, and only then can the bookmark and the selection snapshot be checked against the
    // new list.
    Cancel();
    Refresh();
    CheckBookmark(-1);
    RefreshSelectionSnapshot();
}

void TcxCustomDataController::SummaryChanged(bool Redraw) {
    FDataControllerInfo->SummaryChanged(Redraw);
}

void TcxCustomDataController::Refresh() {
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    FDataControllerInfo->Refresh();
}

void TcxCustomDataController::DataChanged(Byte Kind, Integer ItemIndex, Integer RecordIndex) {
    // Merging: a change of another record makes the report "everything";
    // within one record a second item makes it "the record". A report never
    // drops below what was already merged since the last one.
    const bool Recorded = FDataChangeRecorded;
    // Items 2 and 5 of record 7 merge into dcRecord with item -1; a change of record 8 after that
    // turns the report into dcTotal.
    if (Recorded && FDataChangeRecordIndex != RecordIndex) {
        FDataChangeKind = dcTotal;
    } else if (!Recorded) {
        FDataChangeKind = Kind;
    } else if (Kind != dcField) {
        if (FDataChangeKind == dcField || FDataChangeKind == dcRecord)
            FDataChangeKind = std::max(Kind, FDataChangeKind);
        else if (FDataChangeKind != Kind)
            FDataChangeKind = dcTotal;
    } else if (FDataChangeKind == dcField && FDataChangeItemIndex != ItemIndex) {
        FDataChangeKind = dcRecord;
        ItemIndex = -1;
    } else if (FDataChangeKind == dcRecord) {
        ItemIndex = -1;
    }
    FDataChangeItemIndex = ItemIndex;
    FDataChangeRecordIndex = RecordIndex;
    FDataChangeRecorded = true;
    // A total change reloads, and ReloadStep refreshes on its own. The other kinds refresh below,
    // after RecordCountChanged has taken account of a new or deleted record.
    if (Kind == dcTotal) ReloadStep(false);
    if (Kind == dcNew || Kind == dcDeleted) FDataControllerInfo->RecordCountChanged();
    if (Kind != dcTotal) FDataControllerInfo->Refresh();
}

void TcxCustomDataController::DoDataChanged() {
    if (IsDestroying()) return;
    if (!OnDataChanged && !OnRecordChanged && FDataChangedListeners.empty()) return;
    // While the owner is loading no handler is called; the flag records that a report is still
    // owed.
    if (IsLoading()) {
        FDataChangeDeferred = true;
        return;
    }
    FDataChangeDeferred = false;
    NotifyDataChanged();
}

void TcxCustomDataController::NotifyDataChanged() {
    // The record event needs a record to name. An index of -1 means none, unless it happens to be
    // the index of the new-item record.
    if ((FDataChangeKind == dcField || FDataChangeKind == dcRecord) &&
        (FDataChangeRecordIndex != -1 || IsNewItemRecord(FDataChangeRecordIndex)) && OnRecordChanged)
        OnRecordChanged(this, FDataChangeRecordIndex, FDataChangeItemIndex);
    if (OnDataChanged) OnDataChanged(this);
    if (IsGridMode() && FProvider->GetLocateCount() > 0) return;
    // A listener may remove itself (or others) while it runs.
    const std::vector<TNotifyEvent> Listeners = FDataChangedListeners;
    for (const TNotifyEvent& E : Listeners)
        E(this);
}

void TcxCustomDataController::UpdateControl(TcxUpdateControlInfo* Info) {
    if (OnUpdateControl) OnUpdateControl(Info);
}

void TcxCustomDataController::DoBeginUpdate() {
    BeginUpdate();
}

void TcxCustomDataController::DoEndUpdate() {
    EndUpdate();
}

void TcxCustomDataController::BeginUpdate() {
    FDataControllerInfo->BeginUpdate();
}

void TcxCustomDataController::EndUpdate() {
    FDataControllerInfo->EndUpdate();
    // With nested locks only the outermost call gets in here. CheckUpdate can reach handlers that
    // free the controller, so the watch decides whether CheckChanges may still run; for inner
    // calls CheckChanges returns at once.
    if (!FDataControllerInfo->IsLocked()) {
        TcxDataControllerWatch Watch(this);
        FDataControllerInfo->CheckUpdate();
        if (!Watch.Alive()) return;
    }
    CheckChanges();
}

void TcxCustomDataController::Change(Word Changes) {
    FChanges |= Changes;
    CheckChanges();
}

void TcxCustomDataController::CheckChanges() {
    if (FChanges == 0 || FDataControllerInfo->IsLocked()) return;
    if (FReloadPending) {
        // Cleared before the reload because ReloadStep skips LoadData while it is set. The
        // reload's own EndUpdate may already dispatch the changes, and the DispatchChanges below
        // then finds no flags left.
        FReloadPending = false;
        ReloadData();
    }
    DispatchChanges();
}

void TcxCustomDataController::DispatchChanges() {
    // The flags are taken over and cleared before any handler runs, so changes made by a handler
    // gather afresh and are not wiped out afterwards.
    const Word C = FChanges;
    FChanges = 0;
    // Every report may reach a handler that frees this controller with its
    // owner: nothing of it is touched after that.
    TcxDataControllerWatch Watch(this);
    // Only the widest of these three reports is sent: a data change covers layout and record
    // flags, and a layout change covers a record update. The flags tested after this chain are
    // handled independently of it.
    if (C & dccData) {
        // The merge starts over after the report, also on the early return below. If a handler
        // freed the controller, the fields are left alone.
        ScopeGuard Reset([this, &Watch] {
            if (!Watch.Alive()) return;
            FDataChangeRecorded = false;
            FDataChangeKind = dcTotal;
            FDataChangeItemIndex = -1;
            FDataChangeRecordIndex = -1;
        });
        Byte Kind = FDataChangeKind;
        // The kind is widened to what the indexes support: a field change without an item becomes
        // a record change, and either one without a record becomes dcTotal.
        if (Kind == dcField && FDataChangeItemIndex == -1) Kind = dcRecord;
        if ((Kind == dcField || Kind == dcRecord) && FDataChangeRecordIndex == -1 && !IsNewItemRecord(-1))
            Kind = dcTotal;
        FDataChangeKind = Kind;
        {
            TcxDataChangedInfo Info(Kind, FDataChangeItemIndex, FDataChangeRecordIndex);
            UpdateControl(&Info);
        }
        if (!Watch.Alive()) return;
        DoDataChanged();
    } else if (C & (dccLayout | dccDetail | dccSummary)) {
        TcxLayoutChangedInfo Info;
        UpdateControl(&Info);
    } else if (C & dccUpdateRecord) {
        TcxUpdateRecordInfo Info(GetFocusedRecordIndex());
        UpdateControl(&Info);
    }
    if (!Watch.Alive()) return;
    if (C & dccFocus) FDataControllerInfo->NotifyFocusChanges();
    if (!Watch.Alive()) return;
    if (C & dccSelection) NotifySelectionChanges();
    if (!Watch.Alive()) return;
    if (C & dccSearch) {
        TcxSearchChangedInfo Info;
        UpdateControl(&Info);
    }
    if (!Watch.Alive()) return;
    if (C & dccBookmark) {
        TcxBookmarkChangedInfo Info;
        UpdateControl(&Info);
    }
    if (!Watch.Alive()) return;
    if ((C & dccGrouping) && !IsReading() && OnGroupingChanged) OnGroupingChanged(this);
    if (!Watch.Alive()) return;
    // FInSortingEvent keeps a sort made inside the handler from raising the event again within
    // itself.
    if ((C & dccSorting) && !IsReading() && !FInSortingEvent && OnSortingChanged) {
        FInSortingEvent = true;
        ScopeGuard Guard([this, &Watch] {
            if (Watch.Alive()) FInSortingEvent = false;
        });
        OnSortingChanged(this);
    }
    if (!Watch.Alive()) return;
    if ((C & dccMasterDetail) && GetDetailMode() == 2) {
        TcxCustomDataController* Pattern = GetPatternDataController();
        if (Pattern && Pattern != this) Pattern->CheckFocusedRow();
    }
}

void TcxCustomDataController::AddDataChangedListener(const TNotifyEvent& Event) {
    FDataChangedListeners.push_back(Event);
}

void TcxCustomDataController::RemoveDataChangedListener(const TNotifyEvent& Event) {
    auto It = std::find(FDataChangedListeners.begin(), FDataChangedListeners.end(), Event);
    // One entry is removed per call, so a listener added twice must be removed twice; an unknown
    // one is ignored.
    if (It != FDataChangedListeners.end()) FDataChangedListeners.erase(It);
}

void TcxCustomDataController::BeginLocate() {
    ++FLocateCount;
    FProvider->BeginLocate();
}

void TcxCustomDataController::EndLocate() {
    FProvider->EndLocate();
    // Locates may nest, and each EndLocate must match an earlier BeginLocate; the assertion
    // catches a surplus call before the count drops below zero.
    KELDRO_ASSERT(FLocateCount > 0);
    --FLocateCount;
}

TcxDataControllerWatch::TcxDataControllerWatch(TcxCustomDataController* ADataController) : FLink(ADataController) {
    // The list keeps the address of FLink, so the watch must stay where it was built until its
    // destructor takes the link out. A null controller registers nothing.
    if (ADataController) ADataController->AddListenerLink(&FLink);
}

TcxDataControllerWatch::~TcxDataControllerWatch() {
    // An empty Ref means the controller has gone together with its list, and there is nothing to
    // leave.
    if (FLink.Ref) FLink.Ref->RemoveListenerLink(&FLink);
}

void TcxCustomDataController::AddListenerLink(TcxDataListenerLink* Link) {
    FListenerLinks.push_back(Link);
}

void TcxCustomDataController::RemoveListenerLink(TcxDataListenerLink* Link) {
    FListenerLinks.erase(std::remove(FListenerLinks.begin(), FListenerLinks.end(), Link),
                         FListenerLinks.end());
}
