/*
 * Carries a data set's events and state to whatever shows or depends on its records. A data source
 * keeps a state of its own, dsInactive while it is disabled or has no data set, and passes events
 * to its links before it calls its own handlers. A link derives its active and editing flags from
 * that state, drops data events while inactive, and keeps a window of rows over the data set's
 * buffers. Two link kinds build on this: one drives a detail data set from master fields, the
 * other ties one field to a control. State must be stored before links are told, because they read
 * it back.
 */
#include "platform/db/DataSource.h"

#include "platform/db/DBTypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>

// --- TDataSource -------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    OnStateChange = nullptr;
    if (FDataSet) FDataSet->RemoveDataSource(this);
    // RemoveDataLink erases the link from the list, so back() is another link on the next pass and
    // the loop ends.
    while (!FDataLinks.empty())
        RemoveDataLink(FDataLinks.back());
}

// Detaches while the object is still whole. Both handlers are dropped first, so the fall to
// dsInactive calls neither.
void TDataSource::BeforeDestruction() {
    OnStateChange = nullptr;
    OnDataChange = nullptr;
    SetDataSet(nullptr);
    while (!FDataLinks.empty())
        RemoveDataLink(FDataLinks.back());
    TComponent::BeforeDestruction();
}

// FDataSet is not assigned here; the change goes through RemoveDataSource and AddDataSource. The
// circularity check comes before anything is detached, so its exception leaves the old data set
// connected.
void TDataSource::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet) return;
    if (IsLinkedTo(ADataSet)) DatabaseError(SCircularDataLink, this);
    if (FDataSet) {
        // RemoveDataSource may change FDataSet, so the old pointer is kept for the second call.
        TDataSet* Old = FDataSet;
        Old->RemoveDataSource(this);
        Old->RemoveFreeNotification(this);
    }
    if (ADataSet) {
        ADataSet->FreeNotification(this);
        ADataSet->AddDataSource(this);
    }
}

// Climbs from a data set to its master source, then to that source's data set, and so on. If
// detail D takes its master from this source, the first step already returns true, so D cannot
// become this source's data set. The guard ends a climb round a loop that does not contain this
// source.
bool TDataSource::IsLinkedTo(TDataSet* DataSet) {
    for (int Guard = 0; DataSet && Guard < 10000; ++Guard) {
        TDataSource* Source = DataSet->GetDataSource();
        if (!Source) break;
        if (Source == this) return true;
        DataSet = Source->GetDataSet();
    }
    return false;
}

void TDataSource::SetEnabled(bool Value) {
    FEnabled = Value;
    UpdateState();
}

void TDataSource::Edit() {
    // A disabled source has state dsInactive, so it starts no edit; a data set already in dsEdit
    // or dsInsert is left alone.
    if (FAutoEdit && FState == dsBrowse && FDataSet) FDataSet->Edit();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

void TDataSource::AddDataLink(TDataLink* DataLink) {
    FDataLinks.push_back(DataLink);
    DataLink->FDataSource = this;
    // The buffer count is settled before UpdateState, because activating the link fits its window
    // to the data set's buffers.
    if (FDataSet) FDataSet->UpdateBufferCount();
    DataLink->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* DataLink) {
    // With the source cleared, the UpdateState below turns the link inactive and ends its editing.
    DataLink->FDataSource = nullptr;
    FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), DataLink), FDataLinks.end());
    DataLink->UpdateState();
    if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::NotifyDataLinks(TDataEvent Event, TDataEventInfo Info) {
    // A link may leave (or free another) while it is told; walk a copy and
    // skip those gone.
    const std::vector<TDataLink*> Links = FDataLinks;
    for (TDataLink* Link : Links)
        if (std::find(FDataLinks.begin(), FDataLinks.end(), Link) != FDataLinks.end())
            Link->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    // Handled before the dsInactive test, or an inactive source could never become active again.
    // SetState tells the links itself, and only on a real change.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive) return;
    NotifyDataLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
        if (OnDataChange) OnDataChange(this, InfoField(Info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        // A null field tells the handler that more than a single field may have changed.
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::UpdateState() {
    if (FEnabled && FDataSet)
        SetState(FDataSet->GetState());
    else
        SetState(dsInactive);
}

void TDataSource::SetState(TDataSetState Value) {
    if (FState == Value) return;
    const TDataSetState PriorState = FState;
    FState = Value;
    NotifyDataLinks(deUpdateState, 0);
    if (IsDestroying()) return;
    if (OnStateChange) OnStateChange(this);
    // Leaving dsInactive makes the whole record new to the handler: dsInactive to dsBrowse fires
    // both events, dsBrowse to dsEdit only OnStateChange.
    if (PriorState == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

// --- TDataLink ---------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
    // No notifications to a half-destroyed descendant.
    FActive = false;
    // RemoveDataLink calls UpdateState with the source already null, which computes false for both
    // flags; as they are false here, nothing is seen to change.
    FEditing = false;
    if (FDataSource) FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* ADataSource) {
    if (ADataSource == FDataSource) return;
    if (ADataSource) {
        // A detail link whose master would be its own detail data set.
        TDataSet* Detail = GetDetailDataSet();
        // Raised before the link leaves its present source, so a refused change alters nothing.
        if (Detail && Detail->IsLinkedTo(ADataSource)) DatabaseError(SCircularDataLink, Detail);
    }
    if (FDataSource) FDataSource->RemoveDataLink(this);
    if (ADataSource) ADataSource->AddDataLink(this);
}

TDataSet* TDataLink::GetDataSet() const {
    return FDataSource ? FDataSource->GetDataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool Value) {
    if (FReadOnly == Value) return;
    FReadOnly = Value;
    // Editing depends on FReadOnly, so setting it during an edit ends the link's editing while the
    // data set stays in its state.
    UpdateState();
}

void TDataLink::UpdateState() {
    SetActive(FDataSource && FDataSource->GetState() != dsInactive);
    SetEditing(FDataSource && IsEditMode(FDataSource->GetState()) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
    if (FActive == Value) return;
    FActive = Value;
    // The window is settled before ActiveChanged, so an override finds valid row numbers.
    if (Value)
        UpdateRange();
    else
        FFirstRecord = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
    if (FEditing == Value) return;
    FEditing = Value;
    EditingChanged();
}

// Moves the window as little as needed to hold the active record. With 10 buffers, 10 records,
// active record 7 and a 5-row link, Min is 3 and Max is 5: a first row of 0 becomes 3, and 6
// becomes 5. With 8 records Fill lowers Max to 3. Min is applied last, so showing the active
// record wins over the other limits.
void TDataLink::UpdateRange() {
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    Integer Min = DS->FActiveRecord - FBufferCount + 1;
    if (Min < 0) Min = 0;
    Integer Max = DS->FBufferCount - FBufferCount;
    if (Max > DS->FActiveRecord) Max = DS->FActiveRecord;
    if (Max < 0) Max = 0;
    // No empty rows at the bottom while rows above it hold records.
    Integer Fill = DS->FRecordCount - FBufferCount;
    if (Fill < 0) Fill = 0;
    if (Max > Fill) Max = Fill;
    if (FFirstRecord > Max) FFirstRecord = Max;
    if (FFirstRecord < Min) FFirstRecord = Min;
}

// The row within the window: active record 7 with first row 3 gives 4. In dsSetKey the link shows
// a single row, 0.
Integer TDataLink::GetActiveRecord() const {
    TDataSet* DS = GetDataSet();
    if (!DS || FDataSource->GetState() == dsSetKey) return 0;
    return DS->FActiveRecord - FFirstRecord;
}

// Writes the data set's active record directly and sends no event, so a caller that steps through
// rows this way must put the old value back. A row outside the window's records is ignored.
void TDataLink::SetActiveRecord(Integer Value) {
    TDataSet* DS = GetDataSet();
    if (!DS || FDataSource->GetState() == dsSetKey) return;
    if (Value < 0 || Value >= GetRecordCount()) return;
    DS->FActiveRecord = Value + FFirstRecord;
}

Integer TDataLink::GetRecordCount() const {
    TDataSet* DS = GetDataSet();
    if (!DS || !FActive) return 0;
    if (FDataSource->GetState() == dsSetKey) return 1;
    const Integer Result = DS->FRecordCount - FFirstRecord;
    // The upper bound must not fall below 0; SetBufferCount keeps it at 1 or more.
    return std::clamp(Result, 0, FBufferCount);
}

void TDataLink::SetBufferCount(Integer Value) {
    if (Value < 1) Value = 1;
    if (FBufferCount == Value) return;
    FBufferCount = Value;
    TDataSet* DS = GetDataSet();
    if (FActive && DS) {
        // Fitted once for the new size before the data set updates its buffers, and again because
        // that update may move the active record or change the counts.
        UpdateRange();
        DS->UpdateBufferCount();
        UpdateRange();
    }
}

bool TDataLink::GetBOF() const {
    TDataSet* DS = GetDataSet();
    return DS ? DS->Bof() : true;
}

bool TDataLink::GetEOF() const {
    TDataSet* DS = GetDataSet();
    return DS ? DS->Eof() : true;
}

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    // The source's state change reaches this link through UpdateState before Edit returns, so the
    // flag tells whether editing really began.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    // While set, DataEvent holds back field and record changes, so a value being written does not
    // make the link reload halfway through. The guard resets it on an exception too.
    FUpdating = true;
    ScopeGuard Done([this] { FUpdating = false; });
    UpdateData();
}

bool TDataLink::ExecuteAction(TObject* Action) {
    (void)Action;
    return false;
}

bool TDataLink::UpdateAction(TObject* Action) {
    (void)Action;
    return false;
}

// Scroll and layout changes end here by default, so a descendant that overrides just RecordChanged
// hears of them as a null field.
void TDataLink::DataSetChanged() {
    RecordChanged(nullptr);
}

void TDataLink::DataSetScrolled(Integer Distance) {
    (void)Distance;
    DataSetChanged();
}

void TDataLink::LayoutChanged() {
    DataSetChanged();
}

void TDataLink::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) RecordChanged(InfoField(Info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        Integer Distance = 0;
        if (FDataSource->GetState() != dsSetKey) {
            // The window follows its rows when the data set's buffers
            // shifted (Info rows), then is pulled back to hold the active
            // record; the distance is how far it moved over the data.
            const Integer Shifted =
                FFirstRecord + (Event == deDataSetScroll ? static_cast<Integer>(Info) : 0);
            FFirstRecord = Shifted;
            UpdateRange();
            // With 5 rows over 10 full buffers and first row 5, moving past the last buffer gives
            // Info -1 and active record 9: Shifted is 4, UpdateRange returns it to 5, and Distance
            // is 1.
            Distance = FFirstRecord - Shifted;
        }
        if (Event == deDataSetChange)
            DataSetChanged();
        else if (Event == deDataSetScroll)
            DataSetScrolled(Distance);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField**>(Info));
        break;
    default:
        break;
    }
}

// --- TMasterDataLink ---------------------------------------------------------------

TMasterDataLink::TMasterDataLink(TDataSet* ADataSet) : FDataSet(ADataSet) {}

TMasterDataLink::~TMasterDataLink() = default;

void TMasterDataLink::SetFieldNames(const AnsiString& Value) {
    if (FFieldNames == Value) return;
    FFieldNames = Value;
    ActiveChanged();
}

// Looks the master fields up again, then starts or stops the detail. An active master with no
// field names counts as disabled. A closed or dying detail data set is not told.
void TMasterDataLink::ActiveChanged() {
    FFields.clear();
    if (GetActive()) {
        // A failed lookup must not leave a partial list, which RecordChanged would take for a
        // complete one.
        ScopeFailGuard Cleared([this] { FFields.clear(); });
        GetDataSet()->GetFieldList(FFields, FFieldNames);
    }
    if (FDataSet && FDataSet->GetActive() && !FDataSet->IsDestroying()) {
        if (GetActive() && !FFields.empty()) {
            if (OnMasterChange) OnMasterChange(this);
        } else if (OnMasterDisable)
            OnMasterDisable(this);
    }
}

void TMasterDataLink::CheckBrowseMode() {
    if (FDataSet && FDataSet->GetActive()) FDataSet->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() {
    ActiveChanged();
}

void TMasterDataLink::RecordChanged(TField* Field) {
    if (GetDataSource()->GetState() == dsSetKey || !FDataSet || !FDataSet->GetActive() || FFields.empty())
        return;
    // A change to a field outside the master fields does not disturb the detail; a null field
    // counts as a change to them.
    if (Field && std::find(FFields.begin(), FFields.end(), Field) == FFields.end()) return;
    if (OnMasterChange) OnMasterChange(this);
}

// --- TFieldDataLink ---------------------------------------------------------------

TFieldDataLink::TFieldDataLink() {
    SetVisualControl(true);
}

void TFieldDataLink::SetFieldName(const AnsiString& Value) {
    if (FFieldName == Value) return;
    FFieldName = Value;
    UpdateField();
}

void TFieldDataLink::UpdateField() {
    if (GetActive() && !FFieldName.empty()) {
        // Cleared first so that SetField sees a change and refreshes even when the lookup returns
        // the same pointer, and so that a failed lookup leaves no stale field.
        FField = nullptr;
        SetField(LinkedField(GetDataSet(), FControl, FFieldName));
    } else
        SetField(nullptr);
}

void TFieldDataLink::SetField(TField* Value) {
    if (FField == Value) return;
    FField = Value;
    // Whether editing is possible depends on the field, so this is worked out before the value is
    // shown.
    EditingChanged();
    RecordChanged(nullptr);
}

bool TFieldDataLink::GetCanModify() const {
    return !GetReadOnly() && FField && FField->GetCanModify();
}

bool TFieldDataLink::Edit() {
    if (GetCanModify()) TDataLink::Edit();
    return FEditing;
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

void TFieldDataLink::SetEditing(bool Value) {
    if (FEditing == Value) return;
    FEditing = Value;
    FModified = false;
    if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
    // Both must hold: the link is editing and the field can be modified. A read-only field thus
    // stays out of editing while its data set is in dsEdit.
    SetEditing(TDataLink::GetEditing() && GetCanModify());
}

void TFieldDataLink::FocusControl(TField** Field) {
    // Focusing belongs to the control behind the link; the control layer
    // overrides this. Here the request is only recognised.
    (void)Field;
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* Field) {
    if (Field && Field != FField) return;
    if (OnDataChange) OnDataChange(this);
    // Reset after the handler, since loading a value into a control may mark the link modified.
    FModified = false;
}

void TFieldDataLink::UpdateData() {
    if (!FModified) return;
    if (FField && OnUpdateData) OnUpdateData(this);
    // Reached only if the handler returns, so a value it rejects by an exception stays marked as
    // modified.
    FModified = false;
}

TField* GetFieldProperty(TDataSet* DataSet, TComponent* Control, const AnsiString& FieldName) {
    TField* Result = DataSet ? DataSet->FindField(FieldName) : nullptr;
    if (!Result) DatabaseErrorFmt(SFieldNotFound, {FieldName}, Control);
    return Result;
}

// Without a Control, DataSet must not be null; with one, a null data set is reported as a missing
// field.
TField* LinkedField(TDataSet* DataSet, TComponent* Control, const AnsiString& FieldName) {
    return Control ? GetFieldProperty(DataSet, Control, FieldName) : DataSet->FieldByName(FieldName);
}

void TDataSource::Published(TPublisher& P) {
    P.Prop("AutoEdit", &TDataSource::GetAutoEdit, &TDataSource::SetAutoEdit).Default(true);
    P.Prop("DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet);
    P.Prop("Enabled", &TDataSource::GetEnabled, &TDataSource::SetEnabled).Default(true);
    P.Prop("OnStateChange", &TDataSource::OnStateChange, &TDataSource::OnStateChange);
    P.Prop("OnDataChange", &TDataSource::OnDataChange, &TDataSource::OnDataChange);
    P.Prop("OnUpdateData", &TDataSource::OnUpdateData, &TDataSource::OnUpdateData);
}

// Mirrors just the left-justified case, or no field at all; a field aligned right or centred keeps
// its own alignment.
bool DBUseRightToLeftAlignment(bool AControlUsesRightToLeftAlignment, TField* AField) {
    if (!AControlUsesRightToLeftAlignment) return false;
    return !AField || AField->GetAlignment() == taLeftJustify;
}
