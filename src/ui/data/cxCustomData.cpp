// The controller's construction, items, records and values.
#include "ui/data/cxCustomData.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDataControllerGroups.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxDataKeys.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataRelations.h"
#include "ui/data/cxDataSearch.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxDataSummary.h"
#include "ui/data/cxGuards.h"

const TResStringRec cxSDataItemExistError = {0, "cxSDataItemExistError", "Item already exists"};
const TResStringRec cxSDataItemIndexError = {0, "cxSDataItemIndexError", "ItemIndex out of range"};
const TResStringRec cxSDataRecordIndexError = {0, "cxSDataRecordIndexError", "RecordIndex out of range"};
const TResStringRec cxSDataRowIndexError = {0, "cxSDataRowIndexError", "RowIndex out of range"};

class TcxDataControllerNotifier : public TComponent {
    K_CLASS(TcxDataControllerNotifier, TComponent)
public:
    explicit TcxDataControllerNotifier(TcxCustomDataController* ADataController)
        : TComponent(nullptr), FDataController(ADataController) {}

    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // The notifier's own removal while it is being destroyed is held back, since the
        // controller's destructor frees it after the summary and the filter are already gone.
        if (Operation == opRemove && !(AComponent == this && IsDestroying()))
            FDataController->RemoveNotification(AComponent);
    }

private:
    TcxCustomDataController* FDataController;
};

TcxCustomDataController::TcxCustomDataController(TComponent* AOwner) : FOwner(AOwner) {
    FDataStorage = std::make_unique<TcxDataStorage>();
    FFields = std::make_unique<TcxCustomDataFieldList>(this);
    FProvider = std::make_unique<TcxCustomDataProvider>(this);
    FDataControllerInfo = std::make_unique<TcxCustomDataControllerInfo>(this);
    FDataStorage->OnClearInternalRecords = [this](TObject*) { DataStorageCleared(); };
    FNotifier = std::make_unique<TcxDataControllerNotifier>(this);
    FFilter = std::make_unique<TcxDataFilterCriteria>(this);
}

void TcxCustomDataController::SetFilterCriteria(TcxDataFilterCriteria* AFilter) {
    FFilter.reset(AFilter);
}

// Frees the parts by hand, since member destruction would follow the reverse order of declaration
// instead of the dependences between them. The summary, filter, notifier and search go while the
// row engine, fields and storage still exist, and the provider outlasts the storage.
TcxCustomDataController::~TcxCustomDataController() {
    FDestroying = true;
    ForgetMasterLink();
    FSummary.reset();
    FFilter.reset();
    if (FNotifier) FNotifier.release()->Free();
    // The search reports its end; nobody is left to hear it.
    FSearch.reset();
    if (FMasterRelation && FMasterRelation->GetDetailDataController() == this)
        FMasterRelation->SetDetailDataController(nullptr);
    FDataControllerInfo.reset();
    // The records' detail objects (and the clones they hold) go before the
    // relations those clones refer to.
    FDataStorage->Clear(false);
    FRelations.reset();
    FFields.reset();
    FDataStorage.reset();
    FProvider.reset();
    // Tells operations still on the stack that the controller is gone: their
    // TcxDataControllerWatch then answers false from Alive, and they must not touch the controller
    // again.
    for (TcxDataListenerLink* L : FListenerLinks)
        L->Ref = nullptr;
    FListenerLinks.clear();
}

TComponent* TcxCustomDataController::GetNotifier() const {
    return FNotifier.get();
}

void TcxCustomDataController::SetDataProvider(TcxCustomDataProvider* AProvider) {
    FProvider.reset(AProvider);
}

// Raised here as well as in the destructor, because a descendant's destructor body runs before the
// base one and would otherwise find the flag still down.
void TcxCustomDataController::BeforeDestruction() {
    FDestroying = true;
}

// Copies the handlers named here and the summary; fields, records and options stay as they are. A
// source of another class is left to TPersistent.
void TcxCustomDataController::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomDataController*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    OnCompare = S->OnCompare;
    OnDataChanged = S->OnDataChanged;
    OnDetailCollapsing = S->OnDetailCollapsing;
    OnDetailCollapsed = S->OnDetailCollapsed;
    OnDetailExpanding = S->OnDetailExpanding;
    OnDetailExpanded = S->OnDetailExpanded;
    OnGroupingChanged = S->OnGroupingChanged;
    OnRecordChanged = S->OnRecordChanged;
    OnSortingChanged = S->OnSortingChanged;
    if (S->FSummary) GetSummary()->Assign(S->FSummary.get());
}

TcxDataSummary* TcxCustomDataController::GetSummary() {
    if (!FSummary) FSummary = std::make_unique<TcxDataSummary>(this);
    return FSummary.get();
}

TCollectionItemClass TcxCustomDataController::GetSummaryItemClass() {
    return TcxDataSummaryItem::ClassRef();
}

TCollectionItemClass TcxCustomDataController::GetSummaryGroupItemLinkClass() {
    return TcxDataSummaryGroupItemLink::ClassRef();
}

TPersistent* TcxCustomDataController::GetOwner() {
    return FOwner;
}

// Delivers what was put off earlier, the data change ahead of the after-summary step. The summary
// flag is dropped even when no summary exists, so that it can't fire for one created later.
void TcxCustomDataController::Loaded() {
    if (FDataChangeDeferred) DoDataChanged();
    if (FAfterSummaryDeferred && FSummary) FSummary->DoAfterSummary();
    FAfterSummaryDeferred = false;
}

// --- items -----------------------------------------------------------------

TcxCustomDataField* TcxCustomDataController::CreateDataField() {
    return new TcxCustomDataField(FFields.get());
}

TcxCustomDataField* TcxCustomDataController::AddInternalField() {
    TcxCustomDataField* F = CreateDataField();
    F->SetInternal(true);
    FFields->Add(F);
    return F;
}

TcxCustomDataField* TcxCustomDataController::AddField() {
    TcxCustomDataField* F = CreateDataField();
    FFields->Add(F);
    return F;
}

// An item has at most one field: a second one is refused before any field is created, so a refused
// call leaves the list unchanged.
void TcxCustomDataController::AddItem(TObject* AItem) {
    if (FFields->FieldByItem(AItem))
        throw EcxInvalidDataControllerOperation(LoadResString(&cxSDataItemExistError));
    AddField()->SetItem(AItem);
}

void TcxCustomDataController::RemoveItem(TObject* AItem) {
    TcxCustomDataField* F = FFields->FieldByItem(AItem);
    if (!F) return;
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    // The row engine lets go of the field before the field is freed, or it could be left with a
    // dangling pointer.
    FDataControllerInfo->RemoveField(F);
    delete F;
}

void TcxCustomDataController::UpdateItemIndexes() {
    for (Integer I = 0; I < GetItemCount(); ++I) {
        TcxCustomDataField* F = FFields->FieldByItem(GetItem(I));
        if (F) FFields->Move(F->GetIndex(), I);
    }
    Change(dccLayout);
}

TObject* TcxCustomDataController::GetItem(Integer) {
    return nullptr;
}

Integer TcxCustomDataController::GetItemCount() {
    return FFields->GetItemCount();
}

TObject* TcxCustomDataController::FindItemByID(Integer ID) {
    for (Integer I = 0; I < GetItemCount(); ++I) {
        TObject* Item = GetItem(I);
        if (GetItemID(Item) == ID) return Item;
    }
    return nullptr;
}

// Goes by ID and not by pointer, so the result is this controller's own item with that ID, which
// need not be AItem itself.
TObject* TcxCustomDataController::FindItemByData(TObject* AItem) {
    return FindItemByID(GetItemID(AItem));
}

void TcxCustomDataController::CheckItemRange(Integer ItemIndex) {
    if (ItemIndex < 0 || ItemIndex >= GetItemCount())
        throw EcxInvalidDataControllerOperation(LoadResString(&cxSDataItemIndexError));
}

TcxCustomDataField* TcxCustomDataController::GetItemField(Integer ItemIndex) {
    CheckItemRange(ItemIndex);
    return FFields->GetField(ItemIndex);
}

bool TcxCustomDataController::GetItemTextStored(Integer ItemIndex) {
    return GetItemField(ItemIndex)->GetTextStored();
}

TcxValueTypeClass TcxCustomDataController::GetItemValueTypeClass(Integer ItemIndex) {
    return GetItemField(ItemIndex)->GetValueTypeClass();
}

void TcxCustomDataController::ChangeItemTextStored(Integer ItemIndex, bool Value) {
    if (GetItemTextStored(ItemIndex) == Value) return;
    TcxCustomDataField* F = GetItemField(ItemIndex);
    F->SetTextStored(Value);
    FDataControllerInfo->FieldChanged(F);
}

void TcxCustomDataController::ChangeItemValueCompareFlag(Integer ItemIndex, bool Value) {
    if (GetItemValueCompareFlag(ItemIndex) == Value) return;
    TcxCustomDataField* F = GetItemField(ItemIndex);
    F->ValueCompareFlag = Value;
    FDataControllerInfo->FieldChanged(F);
}

void TcxCustomDataController::ChangeValueTypeClass(Integer ItemIndex, TcxValueTypeClass AValueTypeClass) {
    TcxCustomDataField* F = GetItemField(ItemIndex);
    if (F->GetValueTypeClass() == AValueTypeClass) return;
    F->SetValueTypeClass(AValueTypeClass);
    if (IsProviderMode()) ResetStorage();
    FDataControllerInfo->FieldChanged(F);
    DoValueTypeClassChanged(ItemIndex);
}

// --- records ---------------------------------------------------------------

void TcxCustomDataController::CheckRecordRange(Integer RecordIndex) {
    // Valid are 0 to count - 1 and, below zero, the new item's record. 0 in FNewItemRecordIndex
    // means none, as internal records have negative indexes. With 5 records 4 passes and 5 throws;
    // -3 passes only while FNewItemRecordIndex is -3.
    if ((RecordIndex < 0 || RecordIndex >= GetRecordCount()) &&
        !(FNewItemRecordIndex != 0 && RecordIndex == FNewItemRecordIndex))
        throw EcxInvalidDataControllerOperation(LoadResString(&cxSDataRecordIndexError));
}

void TcxCustomDataController::CheckRange(Integer RecordIndex, Integer ItemIndex) {
    CheckRecordRange(RecordIndex);
    CheckItemRange(ItemIndex);
}

Integer TcxCustomDataController::GetRecordCount() {
    return FDataStorage->GetRecordCount();
}

// Grid mode ignores the call and a negative count becomes 0. In provider mode the provider takes
// over and none of the later steps run here.
void TcxCustomDataController::SetRecordCount(Integer Value) {
    if (IsGridMode()) return;
    if (Value < 0) Value = 0;
    const Integer Old = GetRecordCount();
    if (Value == Old) return;
    if (IsProviderMode()) {
        FProvider->SetRecordCount(Value);
        return;
    }
    FDataStorage->SetRecordCount(Value);
    // Selection, bookmark and editing index are checked against the new count before the change is
    // announced, so listeners don't meet stale ones. Going from 5 to 8 reports dcNew, from 8 to 3
    // dcDeleted.
    FDataControllerInfo->CheckSelection();
    CheckBookmark(-1);
    UpdateEditingRecordIndex(-1);
    DataChanged(Value > Old ? dcNew : dcDeleted, -1, -1);
}

Integer TcxCustomDataController::AppendRecord() {
    // Direct storage mode is asked first and so wins when a provider source is set as well.
    if (IsDirectStorageMode()) return AppendProviderRecord();
    if (IsProviderMode()) return FProvider->AppendRecord();
    const Integer R = FDataStorage->AppendRecord();
    DataChanged(dcNew, -1, -1);
    return R;
}

Integer TcxCustomDataController::InsertRecord(Integer RecordIndex) {
    if (RecordIndex < 0 || RecordIndex > GetRecordCount())
        throw EcxInvalidDataControllerOperation(LoadResString(&cxSDataRecordIndexError));
    // The position is ignored in this mode: the record goes to the end, so callers must use the
    // returned index and not the one they passed.
    if (IsDirectStorageMode()) return AppendProviderRecord();
    if (IsProviderMode()) return FProvider->InsertRecord(RecordIndex);
    FDataStorage->InsertRecord(RecordIndex);
    // Inserting at 2 turns the old record 2 into 3, so indexes kept outside the storage have to
    // follow before the change is reported.
    FProvider->RecordIndexesShifted(RecordIndex, 1);
    RecordInserted(RecordIndex);
    DataChanged(dcNew, -1, -1);
    return RecordIndex;
}

void TcxCustomDataController::DeleteRecord(Integer RecordIndex) {
    CheckRecordRange(RecordIndex);
    // A deletion while AppendProviderRecord is still reading skips the selection, bookmark and
    // change steps, which are meant for records already announced.
    if (IsDirectStorageMode() && FInAppendProviderRecord) {
        DeleteRecordInStorage(RecordIndex);
        return;
    }
    // Editing ends before the record goes, so the provider is not left with an index that now
    // means the next record.
    if (FProvider->GetEditingRecordIndex() == RecordIndex) FProvider->SetEditingRecordIndex(cxNoRecordIndex);
    if (IsProviderMode() && RecordIndex >= 0) {
        FProvider->DeleteRecord(RecordIndex);
        return;
    }
    FDataStorage->DeleteRecord(RecordIndex);
    // Internal records have negative indexes of their own; removing one shifts no ordinary record.
    if (RecordIndex >= 0) {
        RecordDeleted(RecordIndex);
        FProvider->RecordIndexesShifted(RecordIndex, -1);
    }
    FDataControllerInfo->CheckSelection();
    CheckBookmark(RecordIndex);
    if (FNewItemRecordIndex == RecordIndex) FNewItemRecordIndex = 0;
    DataChanged(dcDeleted, -1, -1);
}

void TcxCustomDataController::DeleteRecordInStorage(Integer RecordIndex) {
    if (IsProviderMode()) FProvider->DeleteRecord(RecordIndex);
    FDataStorage->DeleteRecord(RecordIndex);
}

Integer TcxCustomDataController::AppendProviderRecord() {
    Integer R;
    {
        FInAppendProviderRecord = true;
        // Lowers the flag on an exception too. The inner block ends before DataChanged, so a
        // handler that deletes a record there takes the ordinary path in DeleteRecord and not the
        // short one.
        ScopeGuard Guard([this] { FInAppendProviderRecord = false; });
        std::unique_ptr<TcxValueDefReader> Reader(FProvider->CreateValueDefReader());
        R = AppendRecordFromReader(Reader.get());
    }
    if (!IsProviderMode()) DataChanged(dcNew, -1, -1);
    return R;
}

Integer TcxCustomDataController::AppendRecordFromReader(TcxValueDefReader* Reader) {
    const Integer R = FDataStorage->AppendRecord();
    FDataStorage->LoadRecord(R, Reader, true);
    DoReadRecord(R);
    return R;
}

void TcxCustomDataController::DoReadRecord(Integer RecordIndex) {
    FProvider->DoReadRecord(RecordIndex);
}

void TcxCustomDataController::BeginReadRecords() {
    FProvider->LockNotify();
    FProvider->SavePos();
    FDataStorage->BeginLoad();
}

void TcxCustomDataController::EndReadRecords() {
    FDataStorage->EndLoad();
    // The position returns while notifications are still locked, so this move goes unheard. Focus
    // and rows are put right only after the unlock.
    FProvider->RestorePos();
    FProvider->UnlockNotify();
    CheckFocusedRow();
    FDataControllerInfo->Refresh();
}

// --- values ----------------------------------------------------------------

Variant TcxCustomDataController::GetValue(Integer RecordIndex, Integer ItemIndex) {
    // GetFieldValue makes no range check of its own, so whoever calls it directly must pass a
    // valid record index.
    CheckRange(RecordIndex, ItemIndex);
    return GetFieldValue(RecordIndex, FFields->GetField(ItemIndex));
}

AnsiString TcxCustomDataController::GetDisplayText(Integer RecordIndex, Integer ItemIndex) {
    CheckRange(RecordIndex, ItemIndex);
    return GetFieldDisplayText(RecordIndex, FFields->GetField(ItemIndex));
}

Variant TcxCustomDataController::GetFieldValue(Integer RecordIndex, TcxCustomDataField* Field) {
    // The source depends on mode, index and field. In provider mode record 4 of an ordinary field
    // comes from the provider, while an internal field, or record -2 outside grid mode, comes from
    // the storage. Grid mode passes on negative indexes too. A field without a value definition
    // has nothing stored and gives Null.
    if (RecordIndex >= 0 && IsProviderMode() && IsProviderField(Field))
        return FProvider->GetValue(RecordIndex, Field);
    if (IsGridMode() && IsProviderField(Field)) return FProvider->GetGridModeValue(RecordIndex, Field);
    if (!Field->GetValueDef()) return Null();
    return FDataStorage->GetValue(RecordIndex, Field->GetValueDef());
}

// Keep the choice of source in step with GetFieldValue, or a record's text and its value would
// come from different places.
AnsiString TcxCustomDataController::GetFieldDisplayText(Integer RecordIndex, TcxCustomDataField* Field) {
    if (RecordIndex >= 0 && IsProviderMode() && IsProviderField(Field))
        return FProvider->GetDisplayText(RecordIndex, Field);
    if (IsGridMode() && IsProviderField(Field)) return FProvider->GetGridModeDisplayText(RecordIndex, Field);
    if (!Field->GetValueDef()) return AnsiString();
    return FDataStorage->GetDisplayText(RecordIndex, Field->GetValueDef());
}

bool TcxCustomDataController::IsProviderField(TcxCustomDataField* Field) {
    return !Field->IsInternal();
}

void TcxCustomDataController::SetValue(Integer RecordIndex, Integer ItemIndex, const Variant& Value) {
    if (IsGridMode()) return;
    CheckRange(RecordIndex, ItemIndex);
    TcxCustomDataField* F = FFields->GetField(ItemIndex);
    // Records below zero, such as the new item's, are written to the storage even in provider
    // mode, which matches where GetFieldValue reads them.
    if (IsProviderMode() && RecordIndex >= 0)
        FProvider->SetValue(RecordIndex, F, Value);
    else if (F->GetValueDef())
        FDataStorage->SetValue(RecordIndex, F->GetValueDef(), Value);
    DataChanged(dcField, ItemIndex, RecordIndex);
}

void TcxCustomDataController::SetDisplayText(Integer RecordIndex, Integer ItemIndex, const AnsiString& Text) {
    if (IsGridMode()) return;
    CheckRange(RecordIndex, ItemIndex);
    TcxCustomDataField* F = FFields->GetField(ItemIndex);
    if (IsProviderMode() && RecordIndex >= 0)
        FProvider->SetDisplayText(RecordIndex, F, Text);
    else if (F->GetValueDef())
        FDataStorage->SetDisplayText(RecordIndex, F->GetValueDef(), Text);
    DataChanged(dcField, ItemIndex, RecordIndex);
}

Variant TcxCustomDataController::GetGroupingValue(Integer RecordIndex, TcxCustomDataField* Field) {
    return GetFieldValue(RecordIndex, Field);
}

std::vector<Variant> TcxCustomDataController::GetGroupValues(Integer RecordIndex) {
    TcxGroupingFieldList& G = FDataControllerInfo->GetGroupingFieldList();
    // Filled with Null first, so a record out of range still gets one entry per grouping level:
    // with two levels, record -1 gives Null, Null.
    std::vector<Variant> Values(static_cast<std::size_t>(G.GetCount()), Null());
    if (RecordIndex >= 0 && RecordIndex < GetRecordCount())
        for (Integer I = 0; I < G.GetCount(); ++I)
            Values[static_cast<std::size_t>(I)] = GetGroupingValue(RecordIndex, G.GetItem(I).Field);
    return Values;
}

Variant TcxCustomDataController::GetFieldsValues(Integer RecordIndex,
                                                 const std::vector<TcxCustomDataField*>& Fields) {
    if (Fields.empty()) return IsProviderMode() ? FProvider->GetRecordKey(RecordIndex) : Null();
    // One field gives its bare value and not an array of one, so keys can be compared only when
    // they were built from the same list of fields.
    if (Fields.size() == 1) return GetFieldValue(RecordIndex, Fields[0]);
    std::vector<Variant> Values;
    for (TcxCustomDataField* F : Fields)
        Values.push_back(GetFieldValue(RecordIndex, F));
    return VarArrayOf(Values);
}

Variant TcxCustomDataController::GetFilterDataValue(Integer RecordIndex, TcxCustomDataField* Field) {
    return GetFieldValue(RecordIndex, Field);
}

AnsiString TcxCustomDataController::GetFilterValueListText(Integer RecordIndex, Integer ItemIndex) {
    return GetDisplayText(RecordIndex, ItemIndex);
}

namespace {

// Reads the values of one storage record, for copying it into another.
class TcxStorageRecordReader : public TcxValueDefReader {
public:
    TcxStorageRecordReader(TcxDataStorage* AStorage, Integer ARecordIndex)
        : FStorage(AStorage), FRecordIndex(ARecordIndex) {}
    AnsiString GetDisplayText(TcxValueDef* Def) override {
        return FStorage->GetDisplayText(FRecordIndex, Source(Def));
    }
    Variant GetValue(TcxValueDef* Def) override { return FStorage->GetValue(FRecordIndex, Source(Def)); }

private:
    // An internal definition stands for its ordinary twin when the source is
    // an ordinary record.
    TcxValueDef* Source(TcxValueDef* Def) const {
        // Only ordinary source records need the swap; for a record below zero the internal
        // definition is the right one. The cast relies on an internal definition's link object
        // being its twin definition.
        if (FRecordIndex >= 0 && Def->GetOwner()->IsInternal())
            return static_cast<TcxValueDef*>(Def->GetLinkObject());
        return Def;
    }
    TcxDataStorage* FStorage;
    Integer FRecordIndex;
};

} // namespace

void TcxCustomDataController::CopyRecordToProvider(Integer SourceIndex, Integer TargetIndex) {
    if (IsProviderMode() && TargetIndex >= 0) {
        TcxValueDefs* Defs = FDataStorage->ValueDefsFor(SourceIndex);
        for (Integer I = 0; I < Defs->GetCount(); ++I)
            CopyValueToProvider(Defs->GetItem(I), SourceIndex, TargetIndex);
    } else {
        TcxStorageRecordReader Reader(FDataStorage.get(), SourceIndex);
        FDataStorage->LoadRecord(TargetIndex, &Reader, true);
    }
    // Copying into an internal record, such as target -2, changes no ordinary record and isn't
    // reported.
    if (TargetIndex >= 0) DataChanged(dcRecord, -1, -1);
}

void TcxCustomDataController::CopyValueToProvider(TcxValueDef* ValueDef, Integer SourceIndex,
                                                  Integer TargetIndex) {
    auto* Field = dynamic_cast<TcxCustomDataField*>(ValueDef->GetLink());
    // A definition may be linked to something other than a field, and an internal field is not
    // passed on to the provider.
    if (!Field || Field->IsInternal()) return;
    FProvider->SetValue(TargetIndex, Field, FDataStorage->GetValue(SourceIndex, ValueDef));
    // Only some definitions keep a text beside the value; it is written after the value, so that
    // setting the value can't overwrite it.
    if (ValueDef->IsTextKept())
        FProvider->SetDisplayText(TargetIndex, Field, FDataStorage->GetDisplayText(SourceIndex, ValueDef));
}

void TcxCustomDataController::SetRecordSource(TcxRecordSource* Value) {
    FProvider->SetRecordSource(Value);
}

Integer TcxCustomDataController::GetRecordHandle(Integer RecordIndex) {
    // -1 means no handle, either because no identifier field exists or because the record holds
    // Null, so -1 can't serve as a real handle.
    if (!FRecordIdentifierField || !FRecordIdentifierField->GetValueDef()) return -1;
    const Variant V = FDataStorage->GetValue(RecordIndex, FRecordIdentifierField->GetValueDef());
    return VarIsNull(V) ? -1 : V.AsInteger();
}

Integer TcxCustomDataController::GetRecordIndexByHandle(Integer Handle) {
    for (Integer R = 0; R < FDataStorage->GetRecordCount(); ++R)
        if (GetRecordHandle(R) == Handle) return R;
    return -1;
}

Integer TcxCustomDataController::AppendRecordWithHandle(Integer Handle) {
    if (!IsProviderMode() || !FRecordIdentifierField) return -1;
    // Goes to the storage alone: no change is reported here, so the caller has to announce the new
    // record.
    const Integer R = FDataStorage->AppendRecord();
    FDataStorage->SetValue(R, FRecordIdentifierField->GetValueDef(), Variant(static_cast<int>(Handle)));
    return R;
}

TcxDataSelection* TcxCustomDataController::GetSelection() {
    return FDataControllerInfo->GetSelection();
}

void TcxCustomDataController::SetOptions(const TcxDataControllerOptions& Value) {
    if (FOptions == Value) return;
    FOptions = Value;
    Refresh();
}

bool TcxCustomDataController::IsProviderMode() {
    // FProvider is null while the constructor builds the earlier parts and again at the end of the
    // destructor, so it is tested first.
    return FProvider && FProvider->GetRecordSource() != nullptr;
}

bool TcxCustomDataController::IsGridMode() {
    return FProvider && FProvider->IsGridMode();
}
