/*
 * Links a data controller to a data set: data-link events become record changes, scrolls or
 * reloads, and the controller's edits, deletes and moves become data-set calls. Providers sharing
 * a data set find each other through one global list, so that while one walks the rows the others
 * take its cursor moves as scrolls or wait for a replay; DataSetChanged makes that choice. In grid
 * mode the records are just the link's buffer window. Otherwise storage holds them, and smart
 * refresh can update single ones by key. The reader at the end copies field values straight into
 * storage cells where the types allow it.
 */
#include "ui/data/cxDBDataProvider.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDBDataRelations.h"
#include "ui/data/cxDBDataSelection.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxDataUtils.h"
#include "ui/data/cxGuards.h"
#include "ui/data/cxValueType.h"
#include "ui/data/cxVariants.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace {

// Never destroyed: providers of objects that live until the program's own
// statics go (repository items) still leave it at exit.
std::vector<TcxDBDataProvider*>& ProviderList() {
    static auto* List = new std::vector<TcxDBDataProvider*>;
    return *List;
}

bool IsEditState(TDataSet* DS) {
    if (!DS) return false;
    const TDataSetState S = DS->GetState();
    return S == dsEdit || S == dsInsert || S == dsSetKey;
}

} // namespace

// --- TcxDBDataLink -------------------------------------------------------------

TcxDBDataLink::TcxDBDataLink(TcxDBDataProvider* AProvider) : FProvider(AProvider) {
    SetVisualControl(true);
}

// The flag set here is spent by the provider's next DataSetChanged, which then reloads the layout
// instead of refreshing records. It is set after the base call, so a notification raised inside
// that call does not see it yet.
void TcxDBDataLink::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    if (FProvider->FDestroying) return;
    TDataLink::DataEvent(Event, Info);
    if (Event == deDisabledStateChange && Info == 0) LayoutChangePending = true;
}

void TcxDBDataLink::ActiveChanged() {
    if (FProvider->FDestroying) return;
    FProvider->FInActiveChange = true;
    ScopeGuard Clear([this] { FProvider->FInActiveChange = false; });
    FProvider->ActiveChanged(GetActive());
}

void TcxDBDataLink::DataSetChanged() {
    FProvider->DataSetChanged();
}

void TcxDBDataLink::DataSetScrolled(Integer Distance) {
    FProvider->DataScrolled(Distance);
}

void TcxDBDataLink::EditingChanged() {
    if (FProvider->FDestroying) return;
    FProvider->EditingChanged();
}

// The first non-internal item bound to the field decides; a field at or past the item count has no
// item to focus. Clearing *Field tells the caller that the request has been met, so that nobody
// else needs to look for a control.
void TcxDBDataLink::FocusControl(TField** Field) {
    if (!Field || !*Field) return;
    TcxCustomDataController* C = FProvider->GetDataController();
    TcxCustomDataFieldList* Fields = C->GetFields();
    for (Integer I = 0; I < Fields->GetCount(); ++I) {
        auto* F = dynamic_cast<TcxDBDataField*>(Fields->GetField(I));
        if (!F || F->GetInternalFlag() || F->GetField() != *Field) continue;
        if (I < C->GetItemCount()) {
            bool Done = false;
            C->FocusControl(I, Done);
            if (Done) *Field = nullptr;
        }
        return;
    }
}

// Also called from DataSetChanged while LayoutChangePending is set; clearing the flag after the
// reload ends that detour.
void TcxDBDataLink::LayoutChanged() {
    FProvider->ReloadData(3);
    LayoutChangePending = false;
}

void TcxDBDataLink::RecordChanged(TField* Field) {
    FProvider->RecordChanged(Field);
}

void TcxDBDataLink::UpdateData() {
    // Read before the controller's UpdateData runs: code called from there may reset the state,
    // and the decision below needs it as it was on entry.
    const bool Changing = FProvider->IsChanging();
    if (Changing) FProvider->GetDataController()->UpdateData();
    // The link hears no field change while it updates the record: the
    // record is taken from the data set here, so that a value an in-place
    // editor has just written shows in its cell (and, under smart refresh,
    // every record change does).
    if (Changing || FProvider->IsSmartRefresh()) FProvider->RecordChanged(nullptr);
    FProvider->ResetChanging();
}

// --- TcxDBDataProvider -----------------------------------------------------------

TcxDBDataProvider::TcxDBDataProvider(TcxCustomDataController* ADataController)
    : TcxCustomDataProvider(ADataController), FDataLink(std::make_unique<TcxDBDataLink>(this)) {
    ProviderList().push_back(this);
}

TcxDBDataProvider::~TcxDBDataProvider() {
    // The order matters: with the flag up, the ActiveChanged that clearing the data source raises
    // returns at once instead of calling into a half-destroyed provider. Leaving the global list
    // and the deferred lists keeps other providers from calling this one later.
    FDestroying = true;
    auto& L = ProviderList();
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    RemoveFromDeferredLists();
    FDataLink->SetDataSource(nullptr);
}

const std::vector<TcxDBDataProvider*>& TcxDBDataProvider::Providers() {
    return ProviderList();
}

void TcxDBDataProvider::RemoveFromDeferredLists() {
    for (TcxDBDataProvider* P : ProviderList()) {
        auto& D = P->FDeferredProviders;
        D.erase(std::remove(D.begin(), D.end(), this), D.end());
    }
}

TcxDBDataController* TcxDBDataProvider::GetDBDataController() const {
    return static_cast<TcxDBDataController*>(GetDataController());
}

bool TcxDBDataProvider::IsDataSetEditing() {
    return IsEditState(GetDataSet());
}

bool TcxDBDataProvider::IsKeyNavigation() {
    return GetDataController()->IsKeyNavigation();
}

// Grid mode holds just the link's window of records, so it is given up where that is not enough:
// grouping needs all rows, a one-way data set cannot scroll back, and a pattern shows no rows.
bool TcxDBDataProvider::IsGridMode() {
    TDataSet* DS = GetDataSet();
    return GetDBDataController()->GetDataModeController()->GetGridMode() && !(DS && DS->IsUniDirectional()) &&
           !GetGrouped() && !GetDataController()->IsPattern();
}

bool TcxDBDataProvider::IsDataSetActive() {
    TDataSet* DS = GetDataSet();
    return DS && DS->GetState() != dsInactive;
}

// True while another provider of the same data set is inside AppendOrInsert. DoInitNewRecord asks
// this, so that the new row is initialised through this view as well.
bool TcxDBDataProvider::IsOtherProviderInserting() {
    TDataSet* DS = GetDataSet();
    for (TcxDBDataProvider* P : ProviderList())
        if (P != this && DS && P->GetDataSet() == DS && P->FInAppend) return true;
    return false;
}

// Decides whether the focused record and the data set's cursor follow each other; CanModify
// depends on it. A master needs an active two-way data set plus grid mode or SyncMode. A detail
// needs SyncDetails as well, and then: with DetailInSQLMode it must own the data set's position,
// without key navigation it must be in grid mode, and with key navigation the base answer stands.
bool TcxDBDataProvider::IsSyncMode() {
    TDataSet* DS = GetDataSet();
    TcxDBDataController* C = GetDBDataController();
    const bool Base = DS && DS->GetActive() && (IsGridMode() || C->GetDataModeController()->GetSyncMode()) &&
                      !DS->IsUniDirectional();
    if (!C->IsDetailMode()) return Base;
    if (!C->GetDataModeController()->GetSyncDetails()) return false;
    if (C->GetDataModeController()->GetDetailInSQLMode()) return Base && IsDetailPositionOwner();
    if (!IsKeyNavigation()) return Base && IsGridMode();
    return Base;
}

// Unlike IsDataSetActive, this is false while the data set's controls are disabled.
bool TcxDBDataProvider::IsActive() {
    TDataSet* DS = GetDataSet();
    return DS && DS->GetActive() && !DS->ControlsDisabled();
}

// A closed data set still has usable fields when they are persistent (DefaultFields off); default
// fields exist just while it is open.
bool TcxDBDataProvider::HasFields() {
    TDataSet* DS = GetDataSet();
    return DS && DS->GetFieldCount() > 0 && (DS->GetActive() || !DS->GetDefaultFields());
}

bool TcxDBDataProvider::IsBOF() {
    TDataSet* DS = GetDataSet();
    return !DS || DS->Bof();
}

bool TcxDBDataProvider::IsEOF() {
    // During a walk the cursor stands still, so the end is told by the walk's last Next and not by
    // the data set.
    if (FWalk) return !FWalkOnRecord;
    TDataSet* DS = GetDataSet();
    if (!DS) return true;
    TcxDBDataController* C = GetDBDataController();
    if (!C->IsDetailMode() || IsGridMode()) return DS->Eof();
    // A detail's rows end where the detail keys leave its master's values:
    // the shared data set is ordered by them.
    if (VarIsEmpty(C->GetMasterKeyValues()) || DS->Eof()) return true;
    // While a row is being edited its keys may not be final yet, so a mismatch with the master
    // does not end the rows.
    return !IsDataSetEditing() && C->IsDataSetOfOtherMaster();
}

bool TcxDBDataProvider::IsEditing() {
    return IsDataSetEditing();
}

bool TcxDBDataProvider::IsInserting() {
    TDataSet* DS = GetDataSet();
    return DS && DS->GetState() == dsInsert;
}

bool TcxDBDataProvider::IsModified() {
    TDataSet* DS = GetDataSet();
    return DS && DS->GetModified();
}

// Finds which record index the data set's old current row has after a load, by comparing the row
// just read with the bookmark SavePos kept. If they match while record 7 is read,
// FCurrentRecordIndex becomes 7. Under key navigation the index is not tracked this way, and
// without a saved bookmark there is nothing to match.
void TcxDBDataProvider::DoReadRecord(Integer RecordIndex) {
    if (IsKeyNavigation() || FSavePosInfo.Bookmark.empty()) return;
    if (FWalk) {
        if (FWalkOnRecord && FWalk->GetBookmarkStr() == FSavePosInfo.Bookmark)
            FCurrentRecordIndex = RecordIndex;
        return;
    }
    TDataSet* DS = GetDataSet();
    if (DS->BookmarkAvailable() && DS->GetBookmarkStr() == FSavePosInfo.Bookmark)
        FCurrentRecordIndex = RecordIndex;
}

void TcxDBDataProvider::First() {
    FInFirst = true;
    ScopeGuard Clear([this] { FInFirst = false; });
    TcxCustomDataProvider::First();
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    TcxDBDataController* C = GetDBDataController();
    if (!C->IsDetailMode() || IsGridMode()) {
        DS->First();
        return;
    }
    // A detail starts at the first row with its master's keys, not at the data set's first row.
    // Empty master values leave the cursor alone, and IsEOF then reports the end at once, so no
    // rows are read. After a reopening the position is saved anew, because the earlier bookmark
    // belonged to the old result.
    if (!VarIsEmpty(C->GetMasterKeyValues())) {
        bool Reopened = false;
        C->GetDataModeController()->DoDetailFirst(C->GetDetailKeyFieldNamesForPositioning(),
                                                  C->GetMasterKeyValues(), Reopened);
        if (Reopened) SavePos();
    }
    if (C->GetDetailMode() == 2) C->MakeCurrentDetail();
}

void TcxDBDataProvider::Prior() {
    if (TDataSet* DS = GetDataSet()) DS->Prior();
}

void TcxDBDataProvider::Next() {
    if (FWalk) {
        FWalkOnRecord = FWalk->Next();
        return;
    }
    if (TDataSet* DS = GetDataSet()) DS->Next();
}

// A walk reads the records without moving the cursor, if the data set offers one; otherwise FWalk
// stays null and Next, IsEOF and DoReadRecord use the cursor. The Next below puts the walk on its
// first record, since a reading loop tests IsEOF and reads before it moves on. EndReadAll has to
// close what is opened here.
void TcxDBDataProvider::BeginReadAll() {
    TDataSet* DS = GetDataSet();
    // A detail's rows end at its master's keys, read through the cursor.
    if (!DS || GetDBDataController()->IsDetailMode() || IsGridMode() || DS->Eof()) return;
    if (auto* Source = dynamic_cast<IDataSetWalkSource*>(DS)) FWalk = Source->CreateWalk();
    if (FWalk) FWalkOnRecord = FWalk->Next();
}

// -1 stands for an unknown count.
Integer TcxDBDataProvider::GetReadAllCountHint() {
    return FWalk ? FWalk->GetCountHint() : -1;
}

void TcxDBDataProvider::EndReadAll() {
    if (!FWalk) return;
    FWalk.reset();
    FWalkOnRecord = false;
    // Read record by record, the cursor would stand past the last record;
    // a saved position takes it back, and without one it stays there.
    TDataSet* DS = GetDataSet();
    if (DS && FSavePosInfo.Bookmark.empty()) DS->Last();
}

void TcxDBDataProvider::Last() {
    if (TDataSet* DS = GetDataSet()) DS->Last();
}

void TcxDBDataProvider::MoveBy(Integer Distance) {
    if (TDataSet* DS = GetDataSet()) DS->MoveBy(Distance);
}

// Moves the window and not just the active row: the distance is lengthened by the rows between the
// active one and the edge. With 10 rows and row 3 active, scrolling by 2 gives 2 + 10 - 3 - 1 = 8,
// two rows past the bottom; scrolling by -2 gives -2 - 3 = -5, two rows above the top.
void TcxDBDataProvider::Scroll(Integer Distance) {
    if (!IsGridMode() || Distance == 0 || !IsActive()) return;
    const Integer Active = FDataLink->GetActiveRecord();
    if (Distance < 0)
        Distance -= Active;
    else
        Distance += FDataLink->GetRecordCount() - Active - 1;
    GetDataSet()->MoveBy(Distance);
    TcxCustomDataController* C = GetDataController();
    C->RefreshSelectionSnapshot();
    C->SetFocusedSelected(true);
}

// The active row and the two end flags are kept besides the bookmark, because a bookmark brings
// back the record but neither its row in the window nor the flags. An empty bookmark makes
// RestorePos and DoReadRecord do nothing.
void TcxDBDataProvider::SavePos() {
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    FSavePosInfo.Bookmark = DS->BookmarkAvailable() ? DS->GetBookmarkStr() : TBookmarkStr();
    FSavePosInfo.ActiveRecord = DS->GetActiveRecord();
    FSavePosInfo.BOF = DS->Bof();
    FSavePosInfo.EOF_ = DS->Eof();
}

void TcxDBDataProvider::RestorePos() {
    TDataSet* DS = GetDataSet();
    if (!DS || FSavePosInfo.Bookmark.empty() || !BookmarkValid(FSavePosInfo.Bookmark)) return;
    try {
        DS->SetBookmarkStr(FSavePosInfo.Bookmark);
        // Back to the same row of the buffer window.
        const Integer S = FSavePosInfo.ActiveRecord, A = DS->GetActiveRecord(), B = DS->GetBufferCount();
        // Two opposite moves scroll the window and end on the same record, given enough rows
        // around it. With B = 10, S = 3 and A = 7, +6 runs to the bottom row and scrolls by 4,
        // then -6 comes back to row 3. With S = 6 and A = 2, -6 and +6 do the same at the top.
        if (A > S) {
            DS->MoveBy(B - 1 - S);
            DS->MoveBy(S - B + 1);
        } else if (A < S) {
            DS->MoveBy(-S);
            DS->MoveBy(S);
        }
        // Going to a bookmark clears the end flags even on the first or last record. One more step
        // in that direction finds no row there and sets the flag again.
        if (FSavePosInfo.BOF && !DS->Bof()) DS->Prior();
        if (FSavePosInfo.EOF_ && !DS->Eof()) DS->Next();
    } catch (const EDatabaseError&) {
        // The data set stays where the bookmark left it.
    }
}

bool TcxDBDataProvider::CanDelete() {
    TDataSet* DS = GetDataSet();
    return CanModify() && DS && !DS->IsEmpty();
}

// On an empty data set Edit turns into an insert, and its notifications run before it returns. The
// flag lets DoInitNewRecord treat such a record as the controller's own, and keeps
// RefreshEditedRecord from reporting a change while editing is still being started.
bool TcxDBDataProvider::CanInitEditing(Integer) {
    FInCanInitEditing = true;
    ScopeGuard Clear([this] { FInCanInitEditing = false; });
    const bool Result = FDataLink->Edit();
    if (Result) SetChanging();
    return Result;
}

bool TcxDBDataProvider::CanModify() {
    TDataSet* DS = GetDataSet();
    return DS && DS->GetActive() && DS->CanModify() && IsSyncMode();
}

void TcxDBDataProvider::Append() {
    AppendOrInsert(true);
}

void TcxDBDataProvider::Insert() {
    AppendOrInsert(false);
}

void TcxDBDataProvider::AppendOrInsert(bool IsAppend) {
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    SetInAppend(true);
    ScopeGuard Clear([this] { SetInAppend(false); });
    auto Run = [DS, IsAppend] {
        if (IsAppend)
            DS->Append();
        else
            DS->Insert();
    };
    if (!IsDataSetEditing()) {
        Run();
        return;
    }
    // A pending edit has to end before the insert. Outside smart refresh CheckBrowseMode does this
    // with controls still enabled, so the usual notifications arrive. Under smart refresh the edit
    // is posted or cancelled with controls disabled, and SmartRefreshUpdate is called by hand in
    // place of the notification held back.
    const bool Smart = IsSmartRefresh();
    if (!Smart) DS->CheckBrowseMode();
    DS->DisableControls();
    ScopeGuard Enable([DS] { DS->EnableControls(); });
    if (Smart && IsDataSetEditing()) {
        FDataLink->UpdateRecord();
        if (DS->GetModified())
            DS->Post();
        else
            DS->Cancel();
        SmartRefreshUpdate();
        ClearSmartRefresh();
    }
    Run();
}

// The controller hears of both the start and the end of an insert, but of no repeats.
void TcxDBDataProvider::SetInAppend(bool Value) {
    if (FInAppend == Value) return;
    FInAppend = Value;
    GetDBDataController()->DoInsertOperationChanged();
}

void TcxDBDataProvider::Cancel() {
    if (TDataSet* DS = GetDataSet()) DS->Cancel();
}

void TcxDBDataProvider::Edit() {
    if (TDataSet* DS = GetDataSet()) DS->Edit();
}

void TcxDBDataProvider::Post() {
    if (TDataSet* DS = GetDataSet()) DS->Post();
}

void TcxDBDataProvider::Delete() {
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    if (!IsSmartRefresh()) {
        DS->Delete();
        return;
    }
    TcxCustomDataController* C = GetDataController();
    // Remembered so that the record leaves the controller once. If the notifications of the delete
    // have already led to its removal, RecordDeleted has put this index back to -1 and the block
    // after Delete is passed over; otherwise that block removes the record itself.
    FDeletedRecordIndex = C->GetFocusedRecordIndex();
    if (FDeletedRecordIndex < 0) return;
    DS->Delete();
    if (IsSmartRefresh() && FDeletedRecordIndex >= 0 && FDeletedRecordIndex < C->GetRecordCount()) {
        const Integer R = FDeletedRecordIndex;
        FDeletedRecordIndex = -1;
        C->DeleteRecord(R);
        C->CheckFocusedRow();
    }
    FDeletedRecordIndex = -1;
}

void TcxDBDataProvider::DeleteRecords(const std::vector<Integer>& RecordIndexes) {
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    // Ascending and without duplicates whatever the caller gave.
    std::vector<Integer> List = RecordIndexes;
    if (!std::is_sorted(List.begin(), List.end())) std::sort(List.begin(), List.end());
    List.erase(std::unique(List.begin(), List.end()), List.end());
    if (List.empty()) return;
    TcxDBDataController* C = GetDBDataController();
    DS->DisableControls();
    ScopeGuard Enable([DS] { DS->EnableControls(); });
    if (IsKeyNavigation()) {
        // Keys are gathered before the first delete, because a removal shifts the indexes of the
        // records after it: with record 2 gone, the old record 5 is number 4.
        std::vector<Variant> Keys;
        for (Integer R : List)
            Keys.push_back(C->GetRecordKeyValue(R));
        const bool Smart = IsSmartRefresh();
        for (auto It = Keys.rbegin(); It != Keys.rend(); ++It) {
            // A row the data set no longer has is passed over, and the others are still deleted.
            if (!DS->Locate(C->GetKeyFieldNames(), *It, {})) continue;
            if (!Smart) {
                DS->Delete();
                continue;
            }
            // Looked up while the cursor is still on the row: after Delete it stands on a
            // neighbour, whose key would name another record.
            const Integer R = C->FindRecordIndexByDataSetKey();
            if (R < 0) continue;
            DS->Delete();
            C->DeleteRecord(R);
        }
        if (Smart) C->CheckFocusedRow();
        return;
    }
    // Positional: relative moves from the highest record down.
    if (!C->CanFocusRecord(List.back())) return;
    // The loop makes no move before its first delete, so the cursor has to stand on the highest
    // record by now.
    const Integer StartCount = C->GetRecordCount();
    Integer Previous = -1, Deleted = 0;
    for (auto It = List.rbegin(); It != List.rend(); ++It) {
        // After a delete the cursor stands on the row that moved into the gap, at the same index.
        // With 6 records and 1 and 3 to delete: 3 goes, the cursor is still at 3, and 1 - 3 = -2
        // leads to 1. With 4 and 5 to delete: 5 was the last, the cursor fell back to 4, and 4 - 5
        // + 1 = 0 keeps it there.
        if (Previous >= 0) {
            Integer Distance = *It - Previous;
            // The previous record was the data set's last one: the cursor
            // already stands one record before it.
            if (Previous == StartCount - (Deleted - 1) - 1) Distance += 1;
            DS->MoveBy(Distance);
        }
        DS->Delete();
        Previous = *It;
        ++Deleted;
    }
}

void TcxDBDataProvider::DeleteSelection() {
    TDataSet* DS = GetDataSet();
    if (!IsGridMode() || !DS) {
        TcxCustomDataProvider::DeleteSelection();
        return;
    }
    TcxDBDataSelection* S = GetDBDataController()->GetDBSelection();
    DS->DisableControls();
    ScopeGuard Enable([DS] { DS->EnableControls(); });
    // Runs backwards, since removing one bookmark shifts those after it.
    for (Integer I = S->GetBookmarkCount() - 1; I >= 0; --I) {
        DS->SetBookmarkStr(S->GetBookmark(I));
        DS->Delete();
        S->Delete(I);
    }
}

// ValueSource picks the form: 1 gives the field's text, 2 the key values behind a lookup field,
// anything else the field's value. A lookup field without key fields falls through to its value,
// and an item bound to no field gives Null.
Variant TcxDBDataProvider::GetEditValue(Integer, TcxCustomDataField* Field, Integer ValueSource) {
    auto* F = dynamic_cast<TcxDBDataField*>(Field);
    TField* DF = F ? F->GetField() : nullptr;
    if (!DF) return Null();
    if (ValueSource == 1) return Variant(DF->GetText());
    if (ValueSource == 2 && DF->GetLookup() && !DF->GetKeyFields().empty())
        return GetDataSet()->GetFieldValues(DF->GetKeyFields());
    return DF->IsNull() ? Null() : DF->GetValue();
}

void TcxDBDataProvider::PostEditingData() {
    FDataLink->UpdateRecord();
}

bool TcxDBDataProvider::SetEditValue(Integer, TcxCustomDataField* Field, const Variant& Value,
                                     Integer ValueSource) {
    auto* F = dynamic_cast<TcxDBDataField*>(Field);
    TField* DF = F ? F->GetField() : nullptr;
    if (!DF) return false;
    // A field with an OnSetText handler takes text for any ValueSource, as the handler would be
    // bypassed otherwise. Null goes in as an empty text.
    if (ValueSource == 1 || DF->OnSetText)
        DF->SetText(VarIsNull(Value) ? AnsiString() : VarToStr(Value));
    else if (ValueSource == 2 && !DF->GetKeyFields().empty())
        GetDataSet()->SetFieldValues(DF->GetKeyFields(), Value);
    else
        DF->SetValue(Value);
    return true;
}

void TcxDBDataProvider::AssignFieldValue(Integer, TcxCustomDataField* Field, const Variant& Value) {
    auto* F = dynamic_cast<TcxDBDataField*>(Field);
    TField* DF = F ? F->GetField() : nullptr;
    if (!DF) return;
    // A lookup field is written through its key fields: Value is then the key, not the looked-up
    // result.
    if (DF->GetLookup() && !DF->GetKeyFields().empty())
        GetDataSet()->SetFieldValues(DF->GetKeyFields(), Value);
    else
        DF->SetValue(Value);
}

void TcxDBDataProvider::DoInitNewRecord(Integer RecordIndex, const std::vector<Variant>& GroupValues) {
    // Initial values and master keys go in just for an insert that this or another provider began.
    // A record the application inserts itself keeps what the application gave it and is merely
    // read.
    if (FInAppend || FInCanInitEditing || IsOtherProviderInserting()) {
        TcxCustomDataProvider::DoInitNewRecord(RecordIndex, GroupValues);
        TcxDBDataController* C = GetDBDataController();
        const AnsiString Names = C->GetDetailKeyFieldNamesForPositioning();
        // Without these keys the new row would not belong to the master under which the detail is
        // shown.
        if (C->GetOptions().Contains(dcoAssignMasterDetailKeys) && C->IsDetailMode() && !Names.empty() &&
            !VarIsEmpty(C->GetMasterKeyValues()))
            GetDataSet()->SetFieldValues(Names, C->GetMasterKeyValues());
        C->DoNewRecordInitialized(RecordIndex);
    }
    RefreshEditedRecord();
}

// The mark keeps a provider's next DataSetChanged from passing for a mere scroll: after a cancel
// the contents of the rows may have changed, not just the current one. SmartRefreshUpdate takes
// the mark away again.
void TcxDBDataProvider::SetEditCancelledOnAll() {
    TDataSet* DS = GetDataSet();
    // A pattern shows no rows: the change reaches its clones.
    for (TcxDBDataProvider* P : ProviderList())
        if (P->GetDataSet() == DS && !P->GetDataController()->IsPattern()) P->FEditCancelled = true;
}

void TcxDBDataProvider::BeginLocate() {
    TcxCustomDataProvider::BeginLocate();
    if (IsDataSetEditing()) SetEditCancelledOnAll();
}

// Both the disabling of controls and the mark come before Cancel, so that the providers already
// know of the lost edit when a notification reaches them. UnlockNotify has to follow, as it
// enables the controls again.
void TcxDBDataProvider::LockNotify() {
    TcxCustomDataProvider::LockNotify();
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    DS->DisableControls();
    if (DS->GetActive() && IsDataSetEditing()) {
        SetEditCancelledOnAll();
        DS->Cancel();
    }
}

void TcxDBDataProvider::UnlockNotify() {
    if (TDataSet* DS = GetDataSet()) DS->EnableControls();
    TcxCustomDataProvider::UnlockNotify();
}

bool TcxDBDataProvider::GetDetailHasChildren(Integer RecordIndex, Integer RelationIndex) {
    TcxDBDataController* C = GetDBDataController();
    auto* R = dynamic_cast<TcxDBDataRelation*>(C->GetRelations()->GetItem(RelationIndex));
    auto* Detail = R ? dynamic_cast<TcxDBDataController*>(R->GetDetailDataController()) : nullptr;
    if (!Detail) return TcxCustomDataProvider::GetDetailHasChildren(RecordIndex, RelationIndex);
    const Variant Values = R->GetMasterKeyValue(RecordIndex);
    const AnsiString Names = Detail->GetDetailKeyFieldNamesForPositioning();
    if (C->OnDetailHasChildren) {
        bool HasChildren = true;
        C->OnDetailHasChildren(C, RecordIndex, RelationIndex, Names, Values, HasChildren);
        return HasChildren;
    }
    // With the detail keys in the SQL the data set holds one master's rows, so a Locate for
    // another master would tell nothing. Such details, and those in grid mode, leave the answer to
    // the base.
    if (Detail->IsGridMode() || Detail->GetDataModeController()->GetDetailInSQLMode())
        return TcxCustomDataProvider::GetDetailHasChildren(RecordIndex, RelationIndex);
    TDataSet* DS = Detail->GetDataSet();
    if (!DS || !DS->GetActive()) return false;
    // Without key names or a master key no detail rows can be told apart:
    // a clone would show none.
    if (Names.empty() || VarIsEmpty(Values)) return false;
    TcxDBDataProvider* P = Detail->GetDBProvider();
    // The probe moves a cursor that other views share, so it runs locked and puts the position
    // back. The guards run in reverse order: the position is restored while controls are still
    // disabled, and after that the lock is released.
    P->LockNotify();
    ScopeGuard Unlock([P] { P->UnlockNotify(); });
    P->SavePos();
    ScopeGuard Restore([P] { P->RestorePos(); });
    return DS->Locate(Names, Values, {});
}

Integer TcxDBDataProvider::GetGridModeBufferCount() {
    TcxDBDataController* C = GetDBDataController();
    const Integer N = C->GetDataModeController()->GetGridModeBufferCount();
    return N > 0 ? N : C->GetDefaultGridModeBufferCount();
}

// A record index is a row of the link's window here: the link's active record is pointed at it for
// one read and then put back. Outside the window the current record's text is given just while
// inserting or during a text search (FReadingCurrentRecord); otherwise the text is empty.
AnsiString TcxDBDataProvider::GetGridModeDisplayText(Integer RecordIndex, TcxCustomDataField* Field) {
    auto* F = dynamic_cast<TcxDBDataField*>(Field);
    TField* DF = F ? F->GetField() : nullptr;
    if (!DF) return AnsiString();
    if (RecordIndex >= 0 && RecordIndex < FDataLink->GetRecordCount()) {
        const Integer Saved = FDataLink->GetActiveRecord();
        FDataLink->SetActiveRecord(RecordIndex);
        ScopeGuard Restore([this, Saved] { FDataLink->SetActiveRecord(Saved); });
        return DF->GetDisplayText();
    }
    if (IsInserting() || FReadingCurrentRecord) return DF->GetDisplayText();
    return AnsiString();
}

// Follows the same path as GetGridModeDisplayText, with Null in place of the empty text.
Variant TcxDBDataProvider::GetGridModeValue(Integer RecordIndex, TcxCustomDataField* Field) {
    auto* F = dynamic_cast<TcxDBDataField*>(Field);
    TField* DF = F ? F->GetField() : nullptr;
    if (!DF) return Null();
    auto Read = [DF] { return DF->IsNull() ? Null() : DF->GetValue(); };
    if (RecordIndex >= 0 && RecordIndex < FDataLink->GetRecordCount()) {
        const Integer Saved = FDataLink->GetActiveRecord();
        FDataLink->SetActiveRecord(RecordIndex);
        ScopeGuard Restore([this, Saved] { FDataLink->SetActiveRecord(Saved); });
        return Read();
    }
    if (IsInserting() || FReadingCurrentRecord) return Read();
    return Null();
}

// While inserting, the data set's row belongs to the record being edited, not to the one the
// cursor stood on before. During a grid-mode refresh the new-item row answers if it has the focus,
// and otherwise the window's active record does.
Integer TcxDBDataProvider::GetDataSetRecordIndex() {
    TcxCustomDataController* C = GetDataController();
    if (IsInserting()) {
        if (!FInGridChange) return GetEditingRecordIndex();
        if (C->GetNewItemRowFocused()) return C->GetNewItemRecordIndex();
    }
    return FCurrentRecordIndex;
}

TcxValueDefReader* TcxDBDataProvider::CreateValueDefReader() {
    return new TcxValueDefDBReader(this);
}

// Grid mode appends one storage record per row of the window; the values come from the link
// through GetGridModeValue. Outside grid mode a buffer of one row is enough. The buffer count is
// set first, because the link's record count depends on it.
void TcxDBDataProvider::LoadGridModeBuffer() {
    if (!FDataLink->GetActive() || !IsGridMode()) {
        FDataLink->SetBufferCount(1);
        return;
    }
    FDataLink->SetBufferCount(GetGridModeBufferCount());
    TcxCustomDataController* C = GetDataController();
    C->GetDataStorage()->Clear(false);
    for (Integer I = 0; I < FDataLink->GetRecordCount(); ++I)
        C->GetDataStorage()->AppendRecord();
    FCurrentRecordIndex = FDataLink->GetActiveRecord();
}

void TcxDBDataProvider::UpdateGridModeBuffer() {
    if (!IsGridMode()) return;
    TcxCustomDataController* C = GetDataController();
    FDataLink->SetBufferCount(GetGridModeBufferCount());
    FCurrentRecordIndex = FDataLink->GetActiveRecord();
    // With the same number of rows the records stay and just their contents are refreshed; another
    // number means a total change.
    if (C->GetRecordCount() == FDataLink->GetRecordCount()) {
        DataChanged(dcRecord, -1, -1);
        C->CheckFocusedRow();
    } else {
        DataChanged(dcTotal, -1, -1);
    }
}

void TcxDBDataProvider::ActiveChanged(bool Active) {
    TcxCustomDataProvider::ActiveChanged(Active);
    TDataSet* DS = GetDataSet();
    // Default fields are destroyed when their data set closes, so the controller lets go of its
    // pointers to them here.
    if (DS && !DS->GetActive() && DS->GetDefaultFields()) GetDBDataController()->ReleaseFields();
}

// Outside grid mode the distance is added: at record 4 a scroll by 2 gives 6, while
// DataScrolled(0) reports a scroll and leaves the index alone. In grid mode the index is read from
// the link's window instead.
void TcxDBDataProvider::DataScrolled(Integer Distance) {
    TcxDBDataController* C = GetDBDataController();
    if (IsGridMode()) {
        FCurrentRecordIndex = FDataLink->GetActiveRecord();
        if (Distance != 0) C->DoGridModeDataScrolled();
        // The window's records now stand for other rows.
        if (C->HasDetailControllers()) C->ClearDetailObjects();
    } else {
        FCurrentRecordIndex += Distance;
    }
    TcxCustomDataProvider::DataScrolled(Distance);
    if (IsGridMode() && GetDataSet() && GetDataSet()->IsSequenced()) C->DoGridModeScrolled();
}

void TcxDBDataProvider::ReloadData(Integer Kind) {
    // While a provider of the data set walks it, a detail only rebinds its
    // fields: the walk would be lost to a load in the middle of it.
    TcxDBDataController* C = GetDBDataController();
    if (C->IsDetailMode()) {
        TDataSet* DS = GetDataSet();
        for (TcxDBDataProvider* P : ProviderList())
            if (P->GetDataSet() == DS && P->GetLockCount() > 0) {
                if (IsActive()) C->UpdateFields();
                return;
            }
    }
    TcxCustomDataProvider::ReloadData(Kind);
}

bool TcxDBDataProvider::BookmarkValid(const TBookmarkStr& Bookmark) {
    TDataSet* DS = GetDataSet();
    return DS && DS->BookmarkValid(Bookmark);
}

// An inactive link answers -1, which reads as not equal, without asking the data set.
Integer TcxDBDataProvider::CompareBookmarks(const TBookmarkStr& Bookmark1, const TBookmarkStr& Bookmark2) {
    if (!FDataLink->GetActive()) return -1;
    return GetDataSet()->CompareBookmarks(Bookmark1, Bookmark2);
}

// Reads the row under edit into its record, and notes in FRefreshRecordIndex and FRefreshWasInsert
// what was touched; SmartRefreshUpdate needs both once the edit has ended. Grid mode is left out,
// as its values come from the link.
void TcxDBDataProvider::RefreshEditedRecord() {
    if (!IsEditing()) return;
    TcxCustomDataController* C = GetDataController();
    const Integer R = GetEditingRecordIndex();
    if (R == cxNoRecordIndex || IsGridMode()) return;
    FRefreshRecordIndex = R;
    FRefreshWasInsert = IsInserting();
    TcxDBDataController* DC = GetDBDataController();
    // A negative index, as the new-item row has, is left out of the key comparison. For other
    // records a changed key makes the key index stale: a record whose key went from 12 to 15 would
    // still be found under 12.
    const Variant KeyBefore = R >= 0 ? DC->GetRecordKeyValue(R) : Variant();
    TcxValueDefDBReader Reader;
    C->GetDataStorage()->LoadRecord(R, &Reader, true);
    C->DoReadRecord(R);
    if (R >= 0 && !VariantsEqual(KeyBefore, DC->GetRecordKeyValue(R))) DC->InvalidateKeyIndex();
    if (!FInCanInitEditing) C->Change(dccUpdateRecord);
}

void TcxDBDataProvider::RecordChanged(TField*) {
    // Of the clones sharing a detail data set only the one whose rows it
    // shows takes its record.
    TcxDBDataController* C = GetDBDataController();
    const bool OtherDetail =
        C->IsDetailMode() && C->GetDataModeController()->GetSyncDetails() && !IsDetailPositionOwner();
    if (!OtherDetail) RefreshEditedRecord();
    ResetChanging();
}

bool TcxDBDataProvider::IsDataSetWalked() {
    TDataSet* DS = GetDataSet();
    for (TcxDBDataProvider* P : ProviderList())
        if (P->GetDataSet() == DS && (P->GetLockCount() > 0 || P->FReplaying || P->GetLocateCount() > 0))
            return true;
    return false;
}

// A lock on another provider counts for whoever asks; a mere locate counts just if this provider
// uses key navigation. Walker is set when the result is true and left alone otherwise.
bool TcxDBDataProvider::IsOtherProviderWalking(TcxDBDataProvider*& Walker) {
    TDataSet* DS = GetDataSet();
    for (TcxDBDataProvider* P : ProviderList()) {
        if (P == this || P->GetDataSet() != DS) continue;
        if (P->GetLockCount() > 0 || (IsKeyNavigation() && P->GetLocateCount() > 0)) {
            Walker = P;
            return true;
        }
    }
    return false;
}

void TcxDBDataProvider::DataSetChanged() {
    if (FDataLink->LayoutChangePending) {
        FDataLink->LayoutChanged();
        return;
    }
    TcxCustomDataController* C = GetDataController();
    TDataSet* DS = GetDataSet();
    // A move the other provider makes while it locates (focusing a record
    // of its own) reaches this one when that provider replays after the
    // locate, so that every view of the data set shows its current record.
    if (TcxDBDataProvider* Walker = nullptr; IsOtherProviderWalking(Walker)) {
        auto& D = Walker->FDeferredProviders;
        // Queued once however many changes arrive, since one call at replay is enough to see the
        // final state. A provider that is itself locating is not queued.
        if (GetLocateCount() == 0 && std::find(D.begin(), D.end(), this) == D.end()) D.push_back(this);
        return;
    }
    // Some provider walks the data set (this one too): a scroll, unless an
    // edit was cancelled on the way.
    for (TcxDBDataProvider* P : ProviderList()) {
        if (P->GetDataSet() != DS) continue;
        const bool Walking = P->GetLockCount() > 0 || P->FReplaying ||
                             ((P->IsKeyNavigation() || P->IsGridMode()) && P->GetLocateCount() > 0);
        if (!Walking) continue;
        // The mark asked for is this provider's own, not P's: after a cancelled edit its records
        // may be stale, so the change takes the full path below. A grid-mode provider in the
        // middle of its own locate goes there too, unless P is replaying. The first walking
        // provider found decides for the whole loop.
        const bool AsScroll =
            P->FReplaying ? !FEditCancelled : !(FEditCancelled || (IsGridMode() && GetLocateCount() > 0));
        if (AsScroll) {
            DataScrolled(0);
            return;
        }
        break;
    }
    // A detail passes over changes that concern another master's rows, because reacting would
    // bring those rows into its own view.
    if (C->IsDetailMode() && C->GetDetailMode() == 2) {
        TcxDBDataController* D = GetDBDataController();
        if (D->GetDataModeController()->GetDetailInSQLMode() &&
            (!D->GetDataModeController()->GetSyncDetails() ||
             (!IsDetailPositionOwner() && D->IsDataSetOfOtherMaster())))
            return;
        if (IsGridMode() && D->IsDataSetOfOtherMaster()) return;
    }
    if (IsGridMode()) {
        // The flag changes what GetDataSetRecordIndex answers for an insert while the buffer is
        // rebuilt, and the update lock joins the steps below into one update.
        FInGridChange = true;
        ScopeGuard Clear([this] { FInGridChange = false; });
        C->BeginUpdate();
        TcxCallOutGuard Guard([C] { C->EndUpdate(); });
        UpdateGridModeBuffer();
        if (!C->IsSingleSelect())
            static_cast<TcxDBDataController*>(C)->GetDBSelection()->RemoveInvalidBookmarks();
        C->CheckBookmark(-1);
        if (IsInserting()) FollowInsert();
        return;
    }
    // The order counts in the smart branch: SmartRefreshUpdate needs the indexes that
    // ClearSmartRefresh wipes. Without smart refresh they are dropped before the total change,
    // after which they could stand for other records.
    if (!IsDataSetEditing()) {
        if (IsSmartRefresh()) {
            SmartRefreshUpdate();
            ClearSmartRefresh();
            DataScrolled(0);
        } else {
            ClearSmartRefresh();
            DataChanged(dcTotal, -1, -1);
        }
        return;
    }
    // A detail follows only an insert among its own rows; a pattern shows no
    // rows at all.
    TcxDBDataController* D = GetDBDataController();
    if (IsInserting() && (!D->IsDetailMode() || IsDetailPositionOwner()) && !D->IsPattern() &&
        D->GetDataModeController()->GetSyncInsert() && !GetDataSetInsert())
        FollowInsert();
}

// The flag stops the way back: an insert in the controller can raise data-set changes that would
// lead here again. At Eof the new record is taken as appended, elsewhere as inserted.
void TcxDBDataProvider::FollowInsert() {
    SetDataSetInsert(true);
    ScopeGuard Clear([this] { SetDataSetInsert(false); });
    TDataSet* DS = GetDataSet();
    DoInsert(DS && DS->Eof());
}

// An insert is followed from here in grid mode alone, and just when neither AppendOrInsert nor
// FollowInsert is under way, so that one insert is not taken twice. Below the first block the data
// set has left its edit states, and the controller's editing ends with it.
void TcxDBDataProvider::EditingChanged() {
    TDataSet* DS = GetDataSet();
    if (FDataLink->GetActive() && IsEditState(DS)) {
        if (DS->GetState() == dsEdit)
            StartEditing();
        else if (DS->GetState() == dsInsert && IsGridMode() && !FInAppend && !GetDataSetInsert())
            FollowInsert();
        return;
    }
    TcxCustomDataController* C = GetDataController();
    const Integer Edited = GetEditingRecordIndex();
    // A negative index alone is not enough: FRefreshWasInsert tells that the row was last read as
    // an insert. The index of the appended record is kept for SmartRefreshUpdate, which falls back
    // on it when no record is focused.
    if (Edited != cxNoRecordIndex && Edited < 0 && C->IsNewItemRecord(Edited) && FRefreshWasInsert) {
        // The new record leaves the new-item row for the records.
        FAppendedRecordIndex = C->AppendRecord();
        C->CopyRecordToProvider(Edited, FAppendedRecordIndex);
    }
    ResetEditing();
}

// The list is swapped out first, so that a provider deferred during the replay lands in a fresh
// list and does not disturb the loop. FReplaying makes the replayed changes count as scrolls in
// DataSetChanged unless an edit was cancelled.
void TcxDBDataProvider::ReplayDeferred() {
    if (FReplaying || FDeferredProviders.empty()) return;
    FReplaying = true;
    ScopeGuard Clear([this] { FReplaying = false; });
    std::vector<TcxDBDataProvider*> List;
    List.swap(FDeferredProviders);
    // A call in this loop may destroy a provider further on. Its destructor cleans
    // FDeferredProviders but not this local copy, so the pointer is looked up among the live
    // providers before it is used.
    for (TcxDBDataProvider* P : List)
        if (std::find(ProviderList().begin(), ProviderList().end(), P) != ProviderList().end())
            P->FDataLink->DataSetChanged();
}

// --- grid-mode text search -----------------------------------------------------

bool TcxDBDataProvider::LocateByTextInGridMode(Integer ItemIndex, const AnsiString& Text, bool Forward,
                                               bool Next) {
    // Tests row by row from the cursor and leaves it on the match, or puts it back. Without Next
    // the search wraps once: on row 3 of 5, going forward, it tests 3, 4, 5, then 1 and 2, and
    // stops on meeting 3 again. With Next it starts at the neighbouring row and gives up at the
    // end of the data.
    TDataSet* DS = GetDataSet();
    TcxCustomDataController* C = GetDataController();
    if (IsEditing() || !DS || !DS->GetActive() || DS->IsEmpty() || ItemIndex < 0) return false;
    auto Matches = [&] {
        // Lets GetGridModeDisplayText read the data set's current record for index -1, which lies
        // outside the window.
        FReadingCurrentRecord = true;
        ScopeGuard Clear([this] { FReadingCurrentRecord = false; });
        return MatchTextCaseInsensitive(C->GetIncrementalSearchText(-1, ItemIndex), Text, true);
    };
    if (!Next && Matches()) {
        C->CheckFocusedRow();
        return true;
    }
    bool Found = false;
    {
        LockNotify();
        TcxCallOutGuard Unlock([this] { UnlockNotify(); });
        SavePos();
        auto Step = [&] {
            if (Forward)
                DS->Next();
            else
                DS->Prior();
        };
        if (Next) Step();
        bool Wrapped = false;
        for (;;) {
            if (Forward ? DS->Eof() : DS->Bof()) {
                if (Next || Wrapped) break;
                Wrapped = true;
                if (Forward)
                    DS->First();
                else
                    DS->Last();
            }
            if (Wrapped && DS->GetBookmarkStr() == FSavePosInfo.Bookmark) break;
            if (Matches()) {
                Found = true;
                break;
            }
            Step();
        }
        // Done inside the lock, so that controls see just the final position.
        if (!Found) RestorePos();
    }
    if (Found) {
        C->RefreshSelectionSnapshot();
        C->Change(dccLayout);
    }
    return Found;
}

// --- smart refresh ----------------------------------------------------------------

bool TcxDBDataProvider::IsSmartRefresh() {
    // Refreshing single records needs a key to find them again and a storage that holds their
    // values, which grid mode does not have.
    TcxDBDataController* C = GetDBDataController();
    return C->GetKeyField() != nullptr && !IsGridMode() && C->GetDataModeController()->GetSmartRefresh();
}

void TcxDBDataProvider::ClearSmartRefresh() {
    FRefreshRecordIndex = cxNoRecordIndex;
    FRefreshWasInsert = false;
    FAppendedRecordIndex = -1;
}

// Keeps the remembered indexes from pointing at a removed record. Delete relies on the first line
// to learn that the record is already gone.
void TcxDBDataProvider::RecordDeleted(Integer RecordIndex) {
    if (RecordIndex == FDeletedRecordIndex) FDeletedRecordIndex = -1;
    if (RecordIndex == FRefreshRecordIndex || RecordIndex == FAppendedRecordIndex) ClearSmartRefresh();
}

// Brings one record up to date after an edit instead of reloading them all. With no record
// remembered that part is skipped, while filter and summary are still renewed. Callers run
// ClearSmartRefresh afterwards, not before.
void TcxDBDataProvider::SmartRefreshUpdate() {
    TcxDBDataController* C = GetDBDataController();
    TDataSet* DS = GetDataSet();
    if (FRefreshRecordIndex != cxNoRecordIndex && DS && DS->GetActive()) {
        Integer R = C->GetFocusedRecordIndex();
        if (R < 0 && FAppendedRecordIndex >= 0) R = FAppendedRecordIndex;
        // The data set's row is matched just with the record that was edited or appended; any
        // other focused record keeps its stored values.
        const bool Refreshed = R >= 0 && (R == FRefreshRecordIndex || R == FAppendedRecordIndex);
        if (Refreshed) {
            auto Reload = [&](Integer Record) {
                TcxValueDefDBReader Reader;
                C->GetDataStorage()->LoadRecord(Record, &Reader, true);
                C->DoReadRecord(Record);
            };
            const Variant Stored = C->GetRecordKeyValue(R);
            const Variant Current = DS->GetFieldValues(C->GetKeyFieldNames());
            std::vector<TcxCustomDataField*> Keys;
            C->GetKeyFields(Keys);
            auto* Key = Keys.size() == 1 ? dynamic_cast<TcxDBDataField*>(Keys[0]) : nullptr;
            // There are three outcomes. With the key unchanged, say 12 and 12, the record is
            // reloaded. An inserted record whose auto-increment key was Null, while the data set
            // now shows 57 and no record holds 57, has just been given its key: it is reloaded and
            // the key index renewed. Otherwise the cursor is on another row, and the record is
            // removed unless a different record is found under its stored key.
            if (VariantsEqual(Stored, Current)) {
                Reload(R);
            } else if (FRefreshWasInsert && VarIsNull(Stored) && Key && Key->GetField() &&
                       Key->GetField()->GetDataType() == ftAutoInc && C->FindRecordIndexByKey(Current) < 0) {
                Reload(R);
                C->InvalidateKeyIndex();
            } else {
                const Integer Found = C->FindRecordIndexByKey(Stored);
                if (Found < 0 || Found == R) {
                    C->DeleteRecord(R);
                    C->CheckFocusedRow();
                    R = -1;
                }
            }
        }
        if (R != -1) {
            // The record's key is what the data set holds: the key index stands.
            C->SetKeepKeyIndex(true);
            ScopeGuard Keep([C] { C->SetKeepKeyIndex(false); });
            C->DataChanged(dcRecord, -1, R);
        }
    }
    C->FilterChanged();
    C->SummaryChanged(false);
    FEditCancelled = false;
}

// --- TcxValueDefDBReader ---------------------------------------------------------

const TcxValueDefDBReader::TSource& TcxValueDefDBReader::SourceOf(TcxValueDef* Def) {
    // Keeps per definition what would be costly to work out for every cell: field, kind of read
    // and skip flag. The returned reference points into FSources and holds until a later call adds
    // a definition, as the vector may move its entries then.
    TObject* Link = Def ? Def->GetLink() : nullptr;
    // The definitions come round in the same order for every record, each
    // asked for a few times in a row: the last one, then the next one.
    const std::size_t Count = FSources.size();
    for (std::size_t K = 0; K < Count; ++K) {
        // Starts at the last hit and wraps around: with 5 sources and FLast at 3 the order is 3,
        // 4, 0, 1, 2.
        const std::size_t I = FLast + K < Count ? FLast + K : FLast + K - Count;
        TSource& S = FSources[I];
        if (S.Def != Def) continue;
        FLast = I;
        // A definition that now links to another field has its entry refilled in place, so its
        // index stays the same.
        if (S.Link != Link) {
            S.Link = Link;
            S.Field = Link ? dynamic_cast<TcxDBDataField*>(Link) : nullptr;
            S.DataSetField = S.Field ? S.Field->GetField() : nullptr;
            S.Read = CellReadOf(Def, S.DataSetField);
            S.Skip = !S.Field || !S.DataSetField || S.Field->GetDataController()->IsGridMode();
        }
        return S;
    }
    auto* F = Link ? dynamic_cast<TcxDBDataField*>(Link) : nullptr;
    TField* DF = F ? F->GetField() : nullptr;
    FSources.push_back(
        {Def, Link, F, DF, CellReadOf(Def, DF), !F || !DF || F->GetDataController()->IsGridMode()});
    FLast = Count;
    return FSources.back();
}

// The class is compared exactly, because a derived field class may change how its value is read
// and then has to go through a variant. Field and value type must agree, since a typed read writes
// the cell in the value type's own layout. ftInteger is asked for besides the class, which can
// serve other integer data types too.
TcxValueDefDBReader::TCellRead TcxValueDefDBReader::CellReadOf(TcxValueDef* Def, TField* Field) {
    if (!Def || !Field) return crVariant;
    const TcxValueTypeClass T = Def->GetValueType();
    const std::type_info& Class = typeid(*Field);
    if (Class == typeid(TStringField) && T == cxValueTypeClass<TcxStringValueType>()) return crText;
    if (Class == typeid(TIntegerField) && Field->GetDataType() == ftInteger &&
        T == cxValueTypeClass<TcxIntegerValueType>())
        return crInteger;
    if (Class == typeid(TFloatField) && T == cxValueTypeClass<TcxFloatValueType>()) return crFloat;
    if (Class == typeid(TBooleanField) && T == cxValueTypeClass<TcxBooleanValueType>()) return crBoolean;
    return crVariant;
}

bool TcxValueDefDBReader::ReadCell(TcxValueDef* Def, Byte* Cell) {
    return ReadCellFromSource(SourceOf(Def), Def, Cell);
}

// SourceOf leaves the entry's index in FLast, whether it found the entry or added it. ReadCellFrom
// takes that index for later records and saves the search.
Integer TcxValueDefDBReader::CellSourceOf(TcxValueDef* Def) {
    SourceOf(Def);
    return static_cast<Integer>(FLast);
}

bool TcxValueDefDBReader::ReadCellFrom(Integer Source, TcxValueDef* Def, Byte* Cell) {
    const auto I = static_cast<std::size_t>(Source);
    // The source stands while the definition keeps its link; otherwise
    // (or for an internal definition, whose stored link is its twin) the
    // source is looked up again.
    if (I < FSources.size()) {
        const TSource& S = FSources[I];
        if (S.Def == Def && S.Link == Def->GetLinkObject()) return ReadCellFromSource(S, Def, Cell);
    }
    return ReadCell(Def, Cell);
}

// A cell is one presence byte followed by the value. False means that the cell was not touched and
// the value has to come another way; true covers Null as well, with the presence byte at 0.
bool TcxValueDefDBReader::ReadCellFromSource(const TSource& S, TcxValueDef* Def, Byte* Cell) {
    if (S.Read == crVariant || !Cell) return false;
    Byte* Value = Cell + 1;
    bool Present = false;
    switch (S.Read) {
    case crText:
        // Straight into the cell's own text, made where the storage keeps
        // a load's texts when the cell has none: no variant, no copy.
        Present = static_cast<TStringField*>(S.DataSetField)
                      ->GetValue(Def->GetOwner()->GetStorage()->CellTextForWrite(Def, Value));
        break;
    case crInteger: {
        Integer V = 0;
        Present = static_cast<TIntegerField*>(S.DataSetField)->GetValue(V);
        // Copied bytewise, as a value that begins one byte into its cell may not be aligned.
        if (Present) std::memcpy(Value, &V, sizeof V);
        break;
    }
    case crFloat: {
        double V = 0;
        Present = S.DataSetField->GetData(&V);
        if (Present) std::memcpy(Value, &V, sizeof V);
        break;
    }
    case crBoolean: {
        // The field delivers two bytes and the cell keeps one: a nonzero word such as 0xFFFF is
        // stored as 1.
        Word V = 0;
        Present = S.DataSetField->GetData(&V);
        if (Present) Value[0] = V != 0 ? 1 : 0;
        break;
    }
    case crVariant:
        break;
    }
    if (!Present) {
        // Null, as SetValue leaves it: the value freed and cleared (a text
        // made for the read too).
        if (Cell[0] || S.Read == crText) Def->GetValueType()->FreeCell(Value);
        std::memset(Value, 0, static_cast<std::size_t>(Def->GetValueSize()));
    }
    Cell[0] = Present ? 1 : 0;
    return true;
}

// Prepares ReadRecordCells: steps whose bytes can be copied from the walk's raw record go into
// FWhole and are marked in Taken, and the rest stay with the cell-by-cell reads. Without a walk
// nothing is taken. One storage is kept for all of them, so the steps have to come from the same
// one.
void TcxValueDefDBReader::BeginRecordReads(const std::vector<TCellStep>& Steps, std::vector<char>& Taken) {
    FWhole.clear();
    FWholeWalk = FProvider ? FProvider->GetWalk() : nullptr;
    if (!FWholeWalk) return;
    for (std::size_t K = 0; K < Steps.size(); ++K) {
        const TCellStep& Step = Steps[K];
        const TSource& S = SourceOf(Step.Def);
        if (S.Skip || S.Read == crVariant) continue;
        // Fixed-width texts are trimmed by their field: read through it.
        if (S.Read == crText && static_cast<TStringField*>(S.DataSetField)->GetFixedChar()) continue;
        const TDataSetWalk::TSlot Slot = FWholeWalk->SlotOf(S.DataSetField);
        // A negative offset means that the walk has no bytes to offer for this field.
        if (Slot.Offset < 0) continue;
        // No more bytes than the typed read takes.
        const Integer Most = S.Read == crInteger   ? 4
                             : S.Read == crFloat   ? 8
                             : S.Read == crBoolean ? 2
                                                   : Slot.Size;
        // A wider slot would not fit the target: 8 bytes for an integer field are left to the
        // field's own read, while 2 bytes pass and are widened by CopyValue.
        if (Slot.Size > Most) continue;
        FWholeStorage = Step.Def->GetOwner()->GetStorage();
        FWhole.push_back(
            {Step.Def, S.Link, Step.Offset, Slot.Offset, Slot.Size, Step.Def->GetValueSize(), S.Read});
        Taken[K] = 1;
    }
}

namespace {

// A value of type T from Size stored bytes (the rest zero), as the field's
// typed read gives it; the full width copied at a fixed size.
template <class T> void CopyValue(Byte* Value, const char* From, std::size_t Size) {
    // BeginRecordReads lets no slot wider than T through, so Size stays within V.
    T V = 0;
    if (Size == sizeof V)
        std::memcpy(&V, From, sizeof V);
    else
        std::memcpy(&V, From, Size);
    std::memcpy(Value, &V, sizeof V);
}

} // namespace

// Fills the taken cells of one record, all or none: the checks come before the first write, so
// false leaves Buffer as it was and the cells can still be read one by one. The walk has to be the
// one BeginRecordReads took the offsets from.
bool TcxValueDefDBReader::ReadRecordCells(Byte* Buffer) {
    if (FWhole.empty() || !FProvider || FProvider->GetWalk() != FWholeWalk) return false;
    const char* Record = FWholeWalk->GetRecordBytes();
    if (!Record) return false;
    // A definition given another link reads another field: every cell is
    // then read one by one, as ReadCellFrom finds its source again.
    for (const TWholeCell& W : FWhole)
        if (W.Def->GetLinkObject() != W.Link) return false;
    for (const TWholeCell& W : FWhole) {
        Byte* Cell = Buffer + W.Offset;
        Byte* Value = Cell + 1;
        const char* From = Record + W.From;
        // A slot begins with a presence byte of its own, and the value follows it.
        const bool Present = From[0] != 0;
        if (Present) {
            ++From;
            // Also bounds the search for a text's zero byte: a text of 5 characters in a slot of 5
            // has none, and the read must not run into the next field.
            const auto Size = static_cast<std::size_t>(W.Size);
            switch (W.Read) {
            case crText:
                // As the field reads it: up to the first zero byte.
                FWholeStorage->CellTextForWrite(W.Def, Value).assign(From, strnlen(From, Size));
                break;
            case crInteger:
                CopyValue<Integer>(Value, From, Size);
                break;
            case crFloat:
                CopyValue<double>(Value, From, Size);
                break;
            case crBoolean: {
                Word V = 0;
                std::memcpy(&V, From, Size == sizeof V ? sizeof V : Size);
                Value[0] = V != 0 ? 1 : 0;
                break;
            }
            case crVariant:
                break;
            }
        } else {
            // Null, as ReadCellFromSource leaves it.
            if (Cell[0] || W.Read == crText) W.Def->GetValueType()->FreeCell(Value);
            std::memset(Value, 0, static_cast<std::size_t>(W.ValueSize));
        }
        Cell[0] = Present ? 1 : 0;
    }
    return true;
}

// The text comes from the field, so the field's own formatting applies; a definition without a
// data-set field is left to the base.
AnsiString TcxValueDefDBReader::GetDisplayText(TcxValueDef* Def) {
    TField* DF = SourceOf(Def).DataSetField;
    if (!DF) return TcxValueDefReader::GetDisplayText(Def);
    return DF->GetDisplayText();
}

Variant TcxValueDefDBReader::GetValue(TcxValueDef* Def) {
    TField* DF = SourceOf(Def).DataSetField;
    if (!DF) return TcxValueDefReader::GetValue(Def);
    // A field's value is Null when the field is: one read of the record.
    return DF->GetValue();
}

// True for definitions without a data-set field and for those of a grid-mode controller, whose
// values are read from the link on demand.
bool TcxValueDefDBReader::SkipValueDef(TcxValueDef* Def) {
    return SourceOf(Def).Skip;
}
