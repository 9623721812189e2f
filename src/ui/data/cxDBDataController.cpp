/*
 * Connects the data controller to a data set: binds fields, follows the current record and finds
 * records by key. Field names become TcxDBDataField objects, with one subfield per name in a list,
 * and BindField attaches the data set's fields and derives value types and text storage. Focus
 * moves between rows and the data set through CanFocusRecord and CheckFocusedRow, by key where
 * there is one and by distance otherwise. Key searches share a hash index that must be invalidated
 * whenever records or key names change. In grid mode only a window of records is present, so
 * selection, anchor and bookmark work with data-set bookmarks in place of row numbers.
 */
#include "ui/data/cxDBDataController.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDBDataFilter.h"
#include "ui/data/cxDBDataProvider.h"
#include "ui/data/cxDBDataSelection.h"
#include "ui/data/cxDBDataUtils.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataLocate.h"
#include "ui/data/cxDataSearch.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxGuards.h"
#include "ui/data/cxVariants.h"

#include <cstdint>
#include <functional>

namespace {

// Covers binary, memo and nested types, whose content has no plain text form of its own.
// CanValueBeHeld then asks for an OnSetText handler, and KeepsText keeps a text only if the item
// asks for it.
bool IsBytesType(TFieldType T) {
    switch (T) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- TcxDBDataModeController ------------------------------------------------

void TcxDBDataModeController::Published(TPublisher& P) {
    using M = TcxDBDataModeController;
    P.Prop("DetailInSQLMode", &M::GetDetailInSQLMode, &M::SetDetailInSQLMode).Default(false);
    P.Prop("GridMode", &M::GetGridMode, &M::SetGridMode).Default(false);
    P.Prop("GridModeBufferCount", &M::GetGridModeBufferCount, &M::SetGridModeBufferCount).Default(0);
    P.Prop("SmartRefresh", &M::GetSmartRefresh, &M::SetSmartRefresh).Default(false);
    P.Prop("SyncMode", &M::GetSyncMode, &M::SetSyncMode).Default(true);
    P.Prop("OnDetailFirst", &M::OnDetailFirst, &M::OnDetailFirst);
    P.Prop("OnDetailIsCurrentQuery", &M::OnDetailIsCurrentQuery, &M::OnDetailIsCurrentQuery);
}

void TcxDBDataModeController::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxDBDataModeController*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    // Members without side effects are copied directly. The others go through their setters, so
    // that the storage, the window size and the current position follow the new values.
    FDetailInSQLMode = S->FDetailInSQLMode;
    FSyncDetails = S->FSyncDetails;
    SetGridMode(S->FGridMode);
    SetGridModeBufferCount(S->FGridModeBufferCount);
    SetSmartRefresh(S->FSmartRefresh);
    FSyncInsert = S->FSyncInsert;
    SetSyncMode(S->FSyncMode);
    OnDetailFirst = S->OnDetailFirst;
    OnDetailIsCurrentQuery = S->OnDetailIsCurrentQuery;
}

void TcxDBDataModeController::SetGridMode(bool Value) {
    if (FGridMode == Value) return;
    // The controller's own answer is compared before and after, since it need not follow this flag
    // alone. The storage is reset only if the mode in force really changed.
    const bool Was = FDataController->IsGridMode();
    FGridMode = Value;
    if (FDataController->IsGridMode() != Was) FDataController->ResetStorage();
}

void TcxDBDataModeController::SetGridModeBufferCount(Integer Value) {
    // Negative counts are taken as 0 before the comparison, so setting -5 over 0 changes nothing.
    if (Value < 0) Value = 0;
    if (FGridModeBufferCount == Value) return;
    FGridModeBufferCount = Value;
    FDataController->UpdateGridModeBufferCount();
}

void TcxDBDataModeController::SetSmartRefresh(bool Value) {
    if (FSmartRefresh == Value) return;
    FSmartRefresh = Value;
    TcxDBDataProvider* P = FDataController->GetDBProvider();
    // Outside grid mode the provider is told of a scroll by 0 records, which makes it look at the
    // current position again under the new setting.
    if (!P->IsGridMode()) P->DataScrolled(0);
}

void TcxDBDataModeController::SetSyncMode(bool Value) {
    if (FSyncMode == Value) return;
    FSyncMode = Value;
    TcxDBDataProvider* P = FDataController->GetDBProvider();
    if (P->IsActive()) P->DataScrolled(0);
}

// --- TcxDBDataField ---------------------------------------------------------

TcxDBDataField::~TcxDBDataField() {
    // Subfields go first, while this field is still whole. Then it leaves its parent's list, so
    // that the parent will not delete it a second time, and last it gives up the notification on
    // the data-set field.
    ClearSubFields();
    if (FParentField) {
        auto& Siblings = FParentField->FFields;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    }
    SetField(nullptr);
}

TcxDBDataController* TcxDBDataField::GetDBDataController() const {
    return static_cast<TcxDBDataController*>(GetDataController());
}

void TcxDBDataField::TakeOver(TcxCustomDataField* Source) {
    TcxCustomDataField::TakeOver(Source);
    auto* S = dynamic_cast<TcxDBDataField*>(Source);
    if (!S) return;
    TField* F = S->FField;
    // The source lets go before this field takes over. If both use the same notifier, the other
    // order would remove the registration just made.
    S->SetField(nullptr);
    SetField(F);
    FFields = std::move(S->FFields);
    S->FFields.clear();
    // The subfields moved here still name the source as parent, and their destructors would search
    // its list instead of this one.
    for (TcxDBDataField* Sub : FFields)
        Sub->FParentField = this;
}

void TcxDBDataField::RemoveNotification(TComponent* AComponent) {
    // A referring field holds no data-set field itself; the field it refers to deals with the
    // notification.
    if (GetReferenceField()) return;
    TcxCustomDataField::RemoveNotification(AComponent);
    if (AComponent != FField) return;
    TcxDBDataProvider* P = GetDBDataController()->GetDBProvider();
    TDataSet* DS = P->GetDataSet();
    // Fields freed while the data set is re-opened inside First (a detail
    // query): the load that follows binds the new ones.
    if (P->GetInFirst() && P->GetDataLink()->GetActive() && DS && !DS->GetActive())
        P->SetFieldsRecreated(true);
    // The pointer is cleared directly and not through SetField, which would call into a component
    // that is going away.
    FField = nullptr;
    // The reload is asked for only while the provider is not locked.
    if (P->GetLockCount() == 0) P->ReloadData(1);
}

bool TcxDBDataField::CanValueBeHeld(Integer ValueSource) {
    if (!TcxCustomDataField::CanValueBeHeld(ValueSource)) return false;
    TField* F = GetField();
    if (!F) return false;
    if (F->GetLookup()) {
        // A lookup shows a value that stems from its key fields, so it can hold one only for value
        // source 2, and only if each of those key fields can take a plain value.
        if (ValueSource != 2) return false;
        for (Integer I = 0; I < GetFieldCount(); ++I)
            if (!GetSubField(I)->CanValueBeHeld(0)) return false;
        return true;
    }
    if (!F->GetCanModify()) return false;
    if (ValueSource == 0) return true;
    // For any source other than 0 a text has to be turned into the value, which binary and nested
    // types can do only through an OnSetText handler.
    return !IsBytesType(F->GetDataType()) || static_cast<bool>(F->OnSetText);
}

bool TcxDBDataField::IsInternal() const {
    return GetField() == nullptr || GetDataController()->IsGridMode();
}

TField* TcxDBDataField::GetField() const {
    // A referring field answers with its holder's data-set field, so callers need not know which
    // of several fields with one name holds the data.
    if (auto* R = dynamic_cast<TcxDBDataField*>(GetReferenceField())) return R->GetField();
    return FField;
}

void TcxDBDataField::SetField(TField* Value) {
    if (FField == Value) return;
    TComponent* Notifier = GetDataController()->GetNotifier();
    // The old registration is removed before the new field is stored, so the notifier hears only
    // about the field now held. Setting the same field again returns above and does not register
    // twice.
    if (FField && Notifier) FField->RemoveFreeNotification(Notifier);
    // A field being destroyed counts as none.
    if (Value && Value->IsDestroying()) Value = nullptr;
    FField = Value;
    if (FField && Notifier) FField->FreeNotification(Notifier);
}

Integer TcxDBDataField::GetFieldCount() const {
    if (auto* R = dynamic_cast<TcxDBDataField*>(GetReferenceField())) return R->GetFieldCount();
    return static_cast<Integer>(FFields.size());
}

TcxDBDataField* TcxDBDataField::GetSubField(Integer Index) const {
    if (auto* R = dynamic_cast<TcxDBDataField*>(GetReferenceField())) return R->GetSubField(Index);
    return FFields.at(static_cast<std::size_t>(Index));
}

bool TcxDBDataField::IsLookup() const {
    TField* F = GetField();
    return F && F->GetLookup();
}

void TcxDBDataField::ClearSubFields() {
    // Each subfield is taken off the list and loses its parent before it is deleted. Its
    // destructor would otherwise erase itself from the list that is being emptied here.
    while (!FFields.empty()) {
        TcxDBDataField* F = FFields.back();
        FFields.pop_back();
        F->FParentField = nullptr;
        delete F;
    }
}

void TcxDBDataField::AddSubField(TcxDBDataField* Field) {
    // A subfield is deleted by its parent, so a second parent would delete it again.
    if (Field->FParentField) throw EcxInvalidDataControllerOperation("ADataField.FParentField <> nil");
    Field->FParentField = this;
    FFields.push_back(Field);
}

// Binds the field to one name or splits a list such as "A;B" into one internal subfield per name.
// A single name is either shared with a field that already holds it or held here, and the data is
// then marked as changed or reloaded.
void TcxDBDataField::SetFieldName(const AnsiString& Value, bool IsLookupKeys) {
    TcxDBDataController* C = GetDBDataController();
    ClearSubFields();
    // The names of a lookup's keys only make subfields; the lookup field keeps the name by which
    // it is found in the data set.
    if (!IsLookupKeys) FFieldName = Value;
    std::vector<AnsiString> Names;
    SplitFieldNames(Value, Names);
    if (IsLookupKeys || Names.size() > 1) {
        // The update lock spans the creation of all subfields, and the guard ends it on leaving
        // the block.
        C->BeginUpdate();
        TcxCallOutGuard Guard([C] { C->EndUpdate(); });
        for (const AnsiString& Name : Names) {
            auto* Sub = static_cast<TcxDBDataField*>(C->AddInternalField());
            AddSubField(Sub);
            // Each part is a single name, so this goes one level deep and looks for an existing
            // holder of that name too.
            Sub->SetFieldName(Name);
        }
        return;
    }
    // Another field bound to the same name holds the data for both.
    TcxDBDataField* Same = nullptr;
    // Fields that refer to another are passed over, so a reference leads to a field that holds its
    // data itself. Empty names are passed over too, or all unbound fields would share one holder.
    for (Integer I = 0; I < C->GetFields()->GetCount() && !Same; ++I) {
        auto* F = dynamic_cast<TcxDBDataField*>(C->GetFields()->GetField(I));
        if (F && F != this && !F->GetReferenceField() && !F->FFieldName.empty() &&
            SameText(F->FFieldName, FFieldName))
            Same = F;
    }
    TcxCustomDataField* Old = GetReferenceField();
    if (Same) {
        SetReferenceField(Same);
        // The reference may not have been accepted, so it is read back. If it does not name the
        // holder found, the field goes on as if no such holder existed.
        if (GetReferenceField() == Same) {
            C->Change(dccData);
        } else {
            Same = nullptr;
        }
    }
    if (!Same) {
        if (Old) {
            // Hold its own data again.
            TcxValueTypeClass T = Old->GetValueTypeClass();
            // The type is read from the old holder before the reference is dropped, and given to
            // this field so that it continues with the same one.
            SetReferenceField(nullptr);
            SetValueTypeClass(T);
        }
        C->ReloadData();
    }
    // The item is told only if the holder changed, and only for a field that belongs to an
    // existing item.
    if (Old != GetReferenceField() && !GetInternalFlag() && GetIndex() >= 0 && GetIndex() < C->GetItemCount())
        C->DoValueTypeClassChanged(GetIndex());
}

// --- TcxDBDataSummaryItem ----------------------------------------------------

TcxDBDataSummaryItem::~TcxDBDataSummaryItem() {
    TcxDBDataField* F = FDataField;
    // The member is cleared before the delete, so a ForgetField call made while the field is being
    // destroyed no longer finds it here.
    FDataField = nullptr;
    delete F;
}

void TcxDBDataSummaryItem::Published(TPublisher& P) {
    P.Prop("FieldName", &TcxDBDataSummaryItem::GetFieldName, &TcxDBDataSummaryItem::SetFieldName);
}

void TcxDBDataSummaryItem::Assign(TPersistent* Source) {
    TcxDataSummaryItem::Assign(Source);
    if (auto* S = dynamic_cast<TcxDBDataSummaryItem*>(Source)) SetFieldName(S->FFieldName);
}

TcxCustomDataField* TcxDBDataSummaryItem::GetDataField() {
    // A field made for this item's own FieldName takes precedence; without one the inherited
    // choice applies.
    return FDataField ? FDataField : TcxDataSummaryItem::GetDataField();
}

bool TcxDBDataSummaryItem::ForgetField(TcxCustomDataField* AField) {
    bool Forgot = TcxDataSummaryItem::ForgetField(AField);
    if (AField && AField == FDataField) {
        // The field is being dropped elsewhere, so the pointer is only cleared here. Deleting it
        // would free it twice.
        FDataField = nullptr;
        Forgot = true;
    }
    return Forgot;
}

void TcxDBDataSummaryItem::SetFieldName(const AnsiString& Value) {
    if (FFieldName == Value) return;
    FFieldName = Value;
    auto* C = dynamic_cast<TcxDBDataController*>(GetDataController());
    // Without a database controller the name is just remembered, and no field is made for it.
    if (!C) return;
    if (!Value.empty()) {
        // The internal field is made once and renamed afterwards, so changing from one name to
        // another keeps the same object.
        if (!FDataField) FDataField = static_cast<TcxDBDataField*>(C->AddInternalField());
        FDataField->SetFieldName(Value);
        C->UpdateField(FDataField);
    } else if (FDataField) {
        TcxDBDataField* F = FDataField;
        FDataField = nullptr;
        delete F;
        C->Change(dccData);
    }
    Changed(true);
}

// --- TcxDBDataController ----------------------------------------------------

TcxDBDataController::TcxDBDataController(TComponent* AOwner) : TcxCustomDataController(AOwner) {
    // The four objects replaced here fix the types that GetDBProvider, GetDBFilter and
    // GetDBSelection rely on: their casts are unchecked. The provider comes first, so it is
    // already there for the objects made after it.
    SetDataProvider(new TcxDBDataProvider(this));
    FDataModeController = std::make_unique<TcxDBDataModeController>(this);
    SetFilterCriteria(new TcxDBDataFilterCriteria(this));
    GetDataControllerInfo()->SetSelection(new TcxDBDataSelection(this));
}

// --- grid-mode selection ------------------------------------------------------

const TResStringRec cxSDBNotInGridMode = {0, "cxSDBNotInGridMode", "DataController not in GridMode"};

TcxDBDataSelection* TcxDBDataController::GetDBSelection() {
    return static_cast<TcxDBDataSelection*>(GetDataControllerInfo()->GetSelection());
}

Variant TcxDBDataController::GetRecordId(Integer RecordIndex) {
    if (!IsGridMode()) return TcxCustomDataController::GetRecordId(RecordIndex);
    // In grid mode a record index is only a place in the window and changes with scrolling, so the
    // bookmark serves as the record's identity.
    return Variant(GetDBSelection()->GetRowBookmark(RecordIndex));
}

Integer TcxDBDataController::GetSelectedRowIndex(Integer Index) {
    if (!IsGridMode() || IsSingleSelect()) return TcxCustomDataController::GetSelectedRowIndex(Index);
    TcxDBDataSelection* S = GetDBSelection();
    const TBookmarkStr& B = S->GetBookmark(Index);
    const Integer Rows = GetRowCount();
    // Without rows there is no first or last bookmark to compare with.
    if (Rows == 0) return -1;
    TcxDBDataProvider* P = GetDBProvider();
    // A selected record may lie outside the window. Comparing with the window's two ends settles
    // that before the rows are searched one by one.
    if (P->CompareBookmarks(B, S->GetRowBookmark(0)) < 0 ||
        P->CompareBookmarks(B, S->GetRowBookmark(Rows - 1)) > 0)
        return -1;
    for (Integer R = 0; R < Rows; ++R)
        if (S->GetRowBookmark(R) == B) return R;
    return -1;
}

Integer TcxDBDataController::GetSelectionAnchorRowIndex() {
    // The anchor is a bookmark in grid mode and may lie outside the window, so no row number is
    // given. Whether there is one must be asked of IsSelectionAnchorExist.
    return IsGridMode() ? -1 : TcxCustomDataController::GetSelectionAnchorRowIndex();
}

bool TcxDBDataController::IsSelectionAnchorExist() {
    if (!IsGridMode()) return TcxCustomDataController::IsSelectionAnchorExist();
    return !GetDBSelection()->GetAnchorBookmark().empty();
}

void TcxDBDataController::SelectAll() {
    if (!IsGridMode()) {
        TcxCustomDataController::SelectAll();
        return;
    }
    if (!IsSingleSelect()) GetDBSelection()->SelectAll();
}

void TcxDBDataController::SelectFromAnchor(Integer RowIndex, bool KeepSelection) {
    if (!IsGridMode()) {
        TcxCustomDataController::SelectFromAnchor(RowIndex, KeepSelection);
        return;
    }
    // The row is checked before its bookmark is read, since the bookmark is all that is handed on
    // from here.
    GetDataControllerInfo()->CheckRowIndex(RowIndex);
    if (IsSelectionAnchorExist())
        GetDBSelection()->SelectFromAnchor(GetDBSelection()->GetRowBookmark(RowIndex), KeepSelection);
}

void TcxDBDataController::SetSelectionAnchor(Integer RowIndex) {
    if (!IsGridMode()) {
        TcxCustomDataController::SetSelectionAnchor(RowIndex);
        return;
    }
    GetDataControllerInfo()->CheckRowIndex(RowIndex);
    GetDBSelection()->SetAnchorBookmark(GetDBSelection()->GetRowBookmark(RowIndex));
}

TBookmarkStr TcxDBDataController::GetSelectedBookmark(Integer Index) {
    if (!IsGridMode()) throw EcxInvalidDataControllerOperation(LoadResString(&cxSDBNotInGridMode));
    if (IsSingleSelect()) {
        const Integer Row = GetFocusedRowIndex();
        // With single selection the focused row is the selected one, so Index plays no part. No
        // focus gives an empty bookmark.
        return Row >= 0 ? GetDBSelection()->GetRowBookmark(Row) : TBookmarkStr();
    }
    return GetDBSelection()->GetBookmark(Index);
}

TBookmarkStr TcxDBDataController::GetAnchorBookmark() {
    if (!IsGridMode()) throw EcxInvalidDataControllerOperation(LoadResString(&cxSDBNotInGridMode));
    return GetDBSelection()->GetAnchorBookmark();
}

bool TcxDBDataController::ExecuteAction(TObject* Action) {
    // The data link gets the action only if the base controller did not take it.
    return TcxCustomDataController::ExecuteAction(Action) ||
           GetDBProvider()->GetDataLink()->ExecuteAction(Action);
}

bool TcxDBDataController::UpdateAction(TObject* Action) {
    return TcxCustomDataController::UpdateAction(Action) ||
           GetDBProvider()->GetDataLink()->UpdateAction(Action);
}

TcxDBDataFilterCriteria* TcxDBDataController::GetDBFilter() const {
    return static_cast<TcxDBDataFilterCriteria*>(GetFilter());
}

AnsiString TcxDBDataController::GetFilterItemFieldName(TObject* AItem) {
    auto* F = dynamic_cast<TcxDBDataField*>(GetFields()->FieldByItem(AItem));
    if (!F || !F->GetField()) return AnsiString();
    const bool IgnoreOrigin = GetDBFilter()->GetIgnoreOrigin();
    // A plain field gives one name. A lookup is filtered by its keys, so a lookup on keys A and B
    // gives "A;B", in the order in which GetFilterDataValue lists the values.
    if (!F->IsLookup()) return GetFilterFieldName(F->GetField(), IgnoreOrigin);
    AnsiString Names;
    for (Integer I = 0; I < F->GetFieldCount(); ++I) {
        if (I > 0) Names += ";";
        Names += GetFilterFieldName(F->GetSubField(I)->GetField(), IgnoreOrigin);
    }
    return Names;
}

Variant TcxDBDataController::GetFilterDataValue(Integer RecordIndex, TcxCustomDataField* Field) {
    auto* F = dynamic_cast<TcxDBDataField*>(Field);
    if (!F || !F->IsLookup()) return TcxCustomDataController::GetFilterDataValue(RecordIndex, Field);
    const Integer Count = F->GetFieldCount();
    // The shape follows the number of keys: Null for none, the bare value for one and an array for
    // several.
    if (Count == 0) return Null();
    if (Count == 1) return GetFieldValue(RecordIndex, F->GetSubField(0));
    std::vector<Variant> Values;
    for (Integer I = 0; I < Count; ++I)
        Values.push_back(GetFieldValue(RecordIndex, F->GetSubField(I)));
    return VarArrayOf(Values);
}

TcxDBDataController::~TcxDBDataController() {
    // The base destructor runs after this body, so the key field goes while the controller's base
    // part still exists.
    delete FKeyField;
    FKeyField = nullptr;
}

TcxCustomDataField* TcxDBDataController::CreateDataField() {
    return new TcxDBDataField(GetFields());
}

TcxDBDataProvider* TcxDBDataController::GetDBProvider() const {
    return static_cast<TcxDBDataProvider*>(GetProvider());
}

void TcxDBDataController::Assign(TPersistent* Source) {
    TcxCustomDataController::Assign(Source);
    auto* S = dynamic_cast<TcxDBDataController*>(Source);
    if (!S) return;
    // The modes are copied before the data source is set, so that connecting already happens under
    // the copied grid, sync and detail settings.
    FDataModeController->Assign(S->FDataModeController.get());
    SetDataSource(S->GetDataSource());
    SetKeyFieldNames(S->FKeyFieldNames);
    SetDetailKeyFieldNames(S->FDetailKeyFieldNames);
    SetMasterKeyFieldNames(S->FMasterKeyFieldNames);
    OnDetailHasChildren = S->OnDetailHasChildren;
}

TDataSource* TcxDBDataController::GetDataSource() const {
    return GetDBProvider()->GetDataLink()->GetDataSource();
}

void TcxDBDataController::SetDataSource(TDataSource* Value) {
    TcxDBDataLink* Link = GetDBProvider()->GetDataLink();
    // Setting the same source again must not count as a change, since DoDataSourceChanged would
    // otherwise run for nothing.
    if (Link->GetDataSource() == Value) return;
    Link->SetDataSource(Value);
    DoDataSourceChanged();
}

TDataSet* TcxDBDataController::GetDataSet() const {
    return GetDBProvider()->GetDataSet();
}

void TcxDBDataController::SetKeyFieldNames(const AnsiString& Value) {
    if (FKeyFieldNames == Value) return;
    FKeyFieldNames = Value;
    // The index holds hashes of the old key fields, so it is worthless once the names differ.
    InvalidateKeyIndex();
    if (!Value.empty()) {
        if (!FKeyField) FKeyField = static_cast<TcxDBDataField*>(AddInternalField());
        FKeyField->SetFieldName(Value);
        UpdateField(FKeyField);
        // UpdateField binds only the field it is given. For "A;B" the key field itself has no
        // data-set field, and its two subfields have to be bound one by one.
        for (Integer I = 0; I < FKeyField->GetFieldCount(); ++I)
            UpdateField(FKeyField->GetSubField(I));
    } else {
        delete FKeyField;
        FKeyField = nullptr;
        Change(dccData);
    }
}

TField* TcxDBDataController::GetItemDataSetField(Integer ItemIndex) {
    return static_cast<TcxDBDataField*>(GetItemField(ItemIndex))->GetField();
}

AnsiString TcxDBDataController::GetItemFieldName(Integer ItemIndex) {
    return static_cast<TcxDBDataField*>(GetItemField(ItemIndex))->GetFieldName();
}

void TcxDBDataController::ChangeFieldName(Integer ItemIndex, const AnsiString& FieldName) {
    auto* F = static_cast<TcxDBDataField*>(GetItemField(ItemIndex));
    if (F->GetFieldName() == FieldName) return;
    F->SetFieldName(FieldName);
    UpdateField(F);
}

Integer TcxDBDataController::GetDataSetRecordCount() {
    TDataSet* DS = GetDataSet();
    // A closed or missing data set counts as having no records, where GetDataSetRecNo gives -1 for
    // the position.
    return DS && DS->GetActive() ? DS->GetRecordCount() : 0;
}

Integer TcxDBDataController::GetDataSetRecNo() {
    TDataSet* DS = GetDataSet();
    return DS && DS->GetActive() ? DS->GetRecNo() : -1;
}

void TcxDBDataController::SetDataSetRecNo(Integer Value) {
    if (TDataSet* DS = GetDataSet(); DS && DS->GetActive()) DS->SetRecNo(Value);
}

bool TcxDBDataController::IsDataSetSequenced() {
    TDataSet* DS = GetDataSet();
    return DS && DS->IsSequenced();
}

void TcxDBDataController::GetKeyFields(std::vector<TcxCustomDataField*>& List) {
    // The list comes back flat: two subfields for "A;B", the key field itself for "A", and nothing
    // without a key. Callers take an empty list as a sign that records cannot be found by key.
    List.clear();
    if (!FKeyField) return;
    if (FKeyField->GetFieldCount() > 0) {
        for (Integer I = 0; I < FKeyField->GetFieldCount(); ++I)
            List.push_back(FKeyField->GetSubField(I));
    } else {
        List.push_back(FKeyField);
    }
}

Variant TcxDBDataController::GetRecordKeyValue(Integer RecordIndex) {
    std::vector<TcxCustomDataField*> Keys;
    GetKeyFields(Keys);
    // The values follow the order of the key names, as Locate and GetFieldValues expect when given
    // FKeyFieldNames.
    return GetFieldsValues(RecordIndex, Keys);
}

bool TcxDBDataController::IsKeyNavigation() {
    // In grid mode the window already moves with the data set, so keys are not used for following
    // the current record.
    return FKeyField != nullptr && !IsGridMode();
}

// --- key lookups -------------------------------------------------------------

bool TcxDBDataController::CanUseKeyIndex(const std::vector<TcxCustomDataField*>& Fields) {
    // Raw comparisons of one value type are equal exactly when the values
    // are: a hash of the values then finds every equal record.
    if (OnCompare || Fields.empty()) return false;
    // One unsuitable field rules the index out. If case is ignored, for example, "a" and "A" are
    // equal but hash differently, and the index would miss a match.
    for (TcxCustomDataField* F : Fields)
        if (!F->GetValueDef() || IsValueCompareNeeded(F)) return false;
    return true;
}

std::size_t TcxDBDataController::HashOfRecord(Integer RecordIndex,
                                              const std::vector<TcxCustomDataField*>& Fields) {
    std::size_t H = 0;
    for (TcxCustomDataField* F : Fields) {
        const Variant V = GetDataStorage()->GetValue(RecordIndex, F->GetValueDef());
        // One field holds one value type, so equal values take the same
        // branch; whole numbers need no text to be hashed.
        const std::size_t E = VarIsNull(V)       ? 0x9e3779b9u
                              : VarIsOrdinal(V) ? std::hash<Int64>()(V.AsInt64())
                                                : std::hash<AnsiString>()(VarToStr(V));
        // The place of a field counts: parts 2 and 3 give 2 * 31 + 3 = 65, while 3 and 2 give 95.
        // Both the build and the search must therefore pass the fields in the same order.
        H = H * 31 + E;
    }
    return H;
}

namespace {

// Keys often differ in their high bits only (whole numbers in steps): the
// hash is mixed before it picks a slot.
std::size_t KeySlot(std::size_t Hash, std::size_t Size) {
    // Size must be a power of two, because the mask then acts as a remainder: for 16 slots it
    // keeps the values 0 to 15. The shift takes these bits from higher up in the product, where
    // the mixing has reached.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(Hash) * 0x9E3779B97F4A7C15ull) >> 20) & (Size - 1);
}

} // namespace

Integer TcxDBDataController::FindByKeyIndex(Integer InternalRecord,
                                            const std::vector<TcxCustomDataField*>& Fields) {
    // InternalRecord holds the values sought. The answer is the lowest matching record or -1,
    // whether it comes from a walk over the records or from the hash index, so duplicates give the
    // same result either way.
    const Integer Count = GetRecordCount();
    if (!FKeyIndexValid || FKeyIndexRecordCount != Count) {
        // A different number of records means other data, so the allowance for walking starts
        // afresh.
        if (FKeyIndexRecordCount != Count) FKeyWalkSteps = 0;
        // With 100 records, a look that stops at record 30 costs 31 steps. After four such looks
        // the count is 124, so the fifth builds the index. A look that finds nothing uses up the
        // whole allowance at once. With no records this test fails, and an index of empty slots is
        // built.
        if (FKeyWalkSteps < Count) {
            // The looks after a load or a change (the data set's current
            // record, found as the load ends) walk from the first record and
            // stop at the first match while the records walked stay fewer
            // than the index would hash: the record sought is mostly near
            // the top, and a load need not hash every record.
            FKeyIndexValid = false;
            FKeyIndexRecordCount = Count;
            for (Integer R = 0; R < Count; ++R) {
                ++FKeyWalkSteps;
                bool Equal = true;
                for (TcxCustomDataField* F : Fields)
                    if (Equal && CompareByField(R, InternalRecord, F) != 0) Equal = false;
                if (Equal) return R;
            }
            return -1;
        }
        FKeyWalkSteps = 0;
        // The table gets at least twice as many slots as records: 100 records lead from 16 by
        // doubling to 256. Free slots must remain, because both loops that step from slot to slot
        // stop only at one.
        std::size_t Size = 16;
        while (Size < 2 * static_cast<std::size_t>(Count)) Size *= 2;
        // A record number of -1 marks a free slot.
        FKeyIndex.assign(Size, {0, -1});
        for (Integer R = 0; R < Count; ++R) {
            const std::size_t H = HashOfRecord(R, Fields);
            std::size_t I = KeySlot(H, Size);
            while (FKeyIndex[I].second >= 0) I = (I + 1) & (Size - 1);
            // The full hash is stored beside the record, so a search can pass over most other
            // entries in a run without comparing field values.
            FKeyIndex[I] = {H, R};
        }
        FKeyIndexValid = true;
        FKeyIndexRecordCount = Count;
    }
    Integer Best = -1;
    const std::size_t Mask = FKeyIndex.size() - 1;
    const std::size_t H = HashOfRecord(InternalRecord, Fields);
    // The search starts where the build would have put this hash and steps on as the build did,
    // wrapping at the end. The first free slot proves that no further entry can match.
    for (std::size_t I = KeySlot(H, FKeyIndex.size()); FKeyIndex[I].second >= 0; I = (I + 1) & Mask) {
        if (FKeyIndex[I].first != H) continue;
        const Integer R = FKeyIndex[I].second;
        // Once a match is known, higher records cannot improve it, so their fields need not be
        // compared.
        if (Best >= 0 && R > Best) continue;
        // Equal hashes do not prove equal keys, so the fields themselves decide. The range test
        // keeps a record number that is too high out of the comparison.
        bool Equal = R < Count;
        for (TcxCustomDataField* F : Fields)
            if (Equal && CompareByField(R, InternalRecord, F) != 0) Equal = false;
        if (Equal) Best = R;
    }
    return Best;
}

namespace {

// A key locate answered from the controller's key index when the key
// fields allow it, else by the ordinary search.
class TcxKeyIndexLocate : public TcxDataControllerKeyLocateObject {
public:
    TcxKeyIndexLocate(TcxCustomDataController* C, std::function<Integer(Integer)> Indexed)
        : TcxDataControllerKeyLocateObject(C), FIndexed(std::move(Indexed)) {}
    Integer FindRecordIndex() override {
        if (GetRecordIndex() == 0) return -1;
        // An empty function means that the key fields do not allow the index; the result is then
        // -1 and the ordinary search does the work.
        const Integer R = FIndexed ? FIndexed(GetRecordIndex()) : -1;
        // A miss is checked the long way: the index may predate a change
        // that did not reach it.
        return R >= 0 ? R : TcxDataControllerKeyLocateObject::FindRecordIndex();
    }

private:
    std::function<Integer(Integer)> FIndexed;
};

} // namespace

Integer TcxDBDataController::FindRecordIndexByKey(const Variant& KeyValue) {
    std::vector<TcxCustomDataField*> Keys;
    GetKeyFields(Keys);
    if (Keys.empty()) return -1;
    TcxValueDefUnboundReader Reader;
    if (Keys.size() == 1) {
        Reader.SetValue(Keys[0]->GetValueDef(), KeyValue);
    } else {
        // Several key fields need an array with one element per field, counted from 0 in key
        // order. A single value cannot match such a key.
        if (!VarIsArray(KeyValue)) return -1;
        for (std::size_t I = 0; I < Keys.size(); ++I)
            Reader.SetValue(Keys[I]->GetValueDef(), KeyValue[static_cast<Integer>(I)]);
    }
    std::function<Integer(Integer)> Indexed;
    // The list is captured by value, so the function does not depend on the life of the local one.
    if (CanUseKeyIndex(Keys))
        Indexed = [this, Keys](Integer Internal) { return FindByKeyIndex(Internal, Keys); };
    TcxKeyIndexLocate L(this, Indexed);
    L.KeyFields = Keys;
    // The values must be read before the search, which compares the loaded records with them.
    L.ReadValues(&Reader);
    return L.FindRecordIndex();
}

namespace {

// Reads the key fields only: a key locate compares nothing else, and every
// other field read would be a value made and thrown away at each scroll.
class TcxKeyValueDefDBReader : public TcxValueDefDBReader {
public:
    // Only a reference to the list is kept, so the list must outlive the reader.
    // FindRecordIndexByDataSetKey declares it first for that reason.
    explicit TcxKeyValueDefDBReader(const std::vector<TcxCustomDataField*>& Keys) : FKeys(Keys) {}
    bool SkipValueDef(TcxValueDef* Def) override {
        // A definition counts as a key if it is the field's own or is linked to it, so both forms
        // are passed on to the inherited test.
        const TObject* Ordinary = Def->GetLinkObject();
        for (TcxCustomDataField* K : FKeys)
            if (K->GetValueDef() == Def || K->GetValueDef() == Ordinary)
                return TcxValueDefDBReader::SkipValueDef(Def);
        return true;
    }

private:
    const std::vector<TcxCustomDataField*>& FKeys;
};

} // namespace

Integer TcxDBDataController::FindRecordIndexByDataSetKey() {
    std::vector<TcxCustomDataField*> Keys;
    GetKeyFields(Keys);
    TDataSet* DS = GetDataSet();
    // Without a key or an open data set there is no current key to look for, so the answer is -1.
    if (Keys.empty() || !DS || !DS->GetActive()) return -1;
    TcxKeyValueDefDBReader Reader(Keys);
    std::function<Integer(Integer)> Indexed;
    if (CanUseKeyIndex(Keys))
        Indexed = [this, Keys](Integer Internal) { return FindByKeyIndex(Internal, Keys); };
    TcxKeyIndexLocate L(this, Indexed);
    L.KeyFields = Keys;
    L.ReadValues(&Reader);
    return L.FindRecordIndex();
}

bool TcxDBDataController::LocateByKey(const Variant& KeyValue) {
    const Integer R = FindRecordIndexByKey(KeyValue);
    // In grid mode a miss only says that the record is not in the window, so the data set itself
    // is searched next.
    if (R < 0 && IsGridMode()) {
        TcxDBDataProvider* P = GetDBProvider();
        TDataSet* DS = GetDataSet();
        if (!DS) return false;
        P->BeginLocate();
        bool Found;
        {
            // EndLocate has to follow BeginLocate even when Locate throws, and it runs before the
            // focused record is selected below.
            ScopeGuard End([P] { P->EndLocate(); });
            Found = DS->Locate(FKeyFieldNames, KeyValue, {});
        }
        if (Found) SetFocusedSelected(true);
        return Found;
    }
    // The row is made visible, so a record inside a collapsed group can be reached. If the key is
    // not found the focus goes to -1.
    const Integer Row = R < 0 ? -1 : GetRowIndexByRecordIndex(R, true);
    ChangeFocusedRowIndex(Row);
    return Row != -1;
}

// --- overrides ---------------------------------------------------------------

namespace {

// Records load in the data set's order, so while that order holds a record
// sits at its own index and focusing it needs no search of the whole set.
// False leaves the cursor where it was.
bool MoveToLoadedPosition(TDataSet* DS, const AnsiString& KeyFieldNames, Integer RecordIndex, const Variant& Key) {
    if (!DS->IsSequenced()) return false;
    const Integer Back = DS->GetRecNo();
    // Record numbers start at 1 and record indexes at 0, so record 4 sits at number 5. If the data
    // set is already there, the caller's key comparison has failed at that very place and moving
    // cannot help.
    if (Back < 1 || Back == RecordIndex + 1) return false;
    DS->SetRecNo(RecordIndex + 1);
    // The key is checked on arrival, because the data set may have been reordered or changed since
    // loading.
    if (DS->GetRecNo() == RecordIndex + 1 && VariantsEqual(DS->GetFieldValues(KeyFieldNames), Key)) return true;
    if (DS->GetRecNo() != Back) DS->SetRecNo(Back);
    return false;
}

} // namespace

// Moves the data set to the record about to get the focus and tells whether that worked. Records
// being inserted and the new item row need no move, and without sync mode the base class decides.
bool TcxDBDataController::CanFocusRecord(Integer RecordIndex) {
    TcxDBDataProvider* P = GetDBProvider();
    if ((P->IsInserting() && RecordIndex == P->GetEditingRecordIndex()) ||
        (GetNewItemRowShown() && RecordIndex < 0)) {
        // Going to the new item row while nothing is being inserted posts the pending changes
        // first.
        if (!P->IsInserting() && RecordIndex < 0) Post();
        return true;
    }
    bool Result = true;
    P->BeginLocate();
    {
        ScopeGuard End([P] { P->EndLocate(); });
        TDataSet* DS = GetDataSet();
        const bool DetailSync = IsDetailMode() && GetDataModeController()->GetSyncDetails();
        // The detail query is brought up to date before any move, since moving in a data set that
        // belongs to another master would reach the wrong record.
        if (DetailSync && !FDetailClearing) RefreshDetailQuery();
        if ((DetailSync && FDetailClearing) || !P->IsSyncMode()) {
            Result = TcxCustomDataController::CanFocusRecord(RecordIndex);
        } else if (RecordIndex < 0) {
            Result = false;
        } else if (IsKeyNavigation()) {
            const Variant Key = GetRecordKeyValue(RecordIndex);
            // If the data set already stands on the key it is left alone. Otherwise the loaded
            // position is tried first, and Locate searches the whole set only if that fails.
            const Variant Current = DS->GetFieldValues(FKeyFieldNames);
            if (!VariantsEqual(Key, Current) && !MoveToLoadedPosition(DS, FKeyFieldNames, RecordIndex, Key))
                Result = DS->Locate(FKeyFieldNames, Key, {});
        } else {
            // Without a key only the distance is known: from record 3 to record 7 the data set
            // moves by 4. This counts on the provider's current index matching the data set's
            // position.
            DS->MoveBy(RecordIndex - P->GetCurrentRecordIndex());
            Result = true;
        }
    }
    // This comes after the block, so that the guard has already ended the locate.
    DoAfterLoadData();
    return Result;
}

void TcxDBDataController::CheckBrowseMode() {
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    FInCheckBrowseMode = true;
    // Posting may free this controller (an application handler of the data
    // set's events): the flag is reset only on a controller still there.
    TcxDataListenerLink Link(this);
    AddListenerLink(&Link);
    ScopeGuard Clear([this, &Link] {
        // Link.Ref is empty once the controller is gone. This must be tested before anything of
        // the controller is touched, including the removal of the link itself.
        if (!Link.Ref) return;
        RemoveListenerLink(&Link);
        FInCheckBrowseMode = false;
    });
    DS->CheckBrowseMode();
}

bool TcxDBDataController::LocateByTextInGridMode(const AnsiString& Text, bool Forward, bool Next) {
    return GetDBProvider()->LocateByTextInGridMode(GetSearch()->GetItemIndex(), Text, Forward, Next);
}

Integer TcxDBDataController::GetCurrentRecordIndex() {
    // In grid mode the data link's active record is the position inside the window, which is what
    // a record index means there.
    if (IsGridMode()) return GetDBProvider()->GetDataLink()->GetActiveRecord();
    return TcxCustomDataController::GetCurrentRecordIndex();
}

bool TcxDBDataController::IsProviderField(TcxCustomDataField* Field) {
    if (TcxCustomDataController::IsProviderField(Field)) return true;
    auto* F = dynamic_cast<TcxDBDataField*>(Field);
    return F && F->GetField();
}

void TcxDBDataController::LoadData() {
    {
        // Keyed selection and expanded details follow their keys, not their
        // positions, across the reload.
        BeginFullUpdate();
        TcxCallOutGuard End([this] { EndFullUpdate(); });
        // The index names records by position, and the load is about to replace them.
        InvalidateKeyIndex();
        TcxCustomDataController::LoadData();
    }
    GetDBProvider()->SetEditCancelled(false);
}

bool TcxDBDataController::IsReloadNeeded() {
    // UpdateGridModeBufferCount raises FBufferCountUpdating for the time of its call, so that a
    // change of the window's size counts as a reason to reload.
    return TcxCustomDataController::IsReloadNeeded() || FBufferCountUpdating ||
           (IsGridMode() && GetDetailMode() == 2 && IsDataSetOfOtherMaster());
}

void TcxDBDataController::DoDataLoaded() {
    GetDBProvider()->ReplayDeferred();
}

// The storage type follows the data-set field's type. A field not yet bound is treated as a
// string, and types not named here are kept as variants, so that a new one still loads without a
// change in this function.
TcxValueTypeClass TcxDBDataController::ValueTypeOf(TField* Field) {
    if (!Field) return cxValueTypeClass<TcxStringValueType>();
    switch (Field->GetDataType()) {
    case ftString:
        return cxValueTypeClass<TcxStringValueType>();
    case ftSmallint:
        return cxValueTypeClass<TcxSmallintValueType>();
    case ftInteger:
    case ftAutoInc:
        return cxValueTypeClass<TcxIntegerValueType>();
    case ftWord:
        return cxValueTypeClass<TcxWordValueType>();
    case ftBoolean:
        return cxValueTypeClass<TcxBooleanValueType>();
    case ftFloat:
        return cxValueTypeClass<TcxFloatValueType>();
    case ftCurrency:
    case ftBCD:
        return cxValueTypeClass<TcxCurrencyValueType>();
    case ftDate:
    case ftTime:
    case ftDateTime:
        return cxValueTypeClass<TcxDateTimeValueType>();
    case ftWideString:
        return cxValueTypeClass<TcxWideStringValueType>();
    case ftLargeint:
        return cxValueTypeClass<TcxLargeIntValueType>();
    case ftFMTBcd:
        return cxValueTypeClass<TcxFMTBcdValueType>();
    default:
        return cxValueTypeClass<TcxVariantValueType>();
    }
}

namespace {

// Whether the storage keeps the field's display text beside its value.
bool KeepsText(TcxCustomDataController* C, TcxDBDataField* Field, TField* F) {
    // A handler or an edit mask makes the text something that cannot be derived from the value
    // alone, whatever the type.
    if (F->OnGetText || !F->GetEditMask().empty()) return true;
    const TFieldType T = F->GetDataType();
    // An internal field belongs to no item, and -1 keeps it from asking for an item's value source
    // below.
    const Integer Item = Field->GetInternalFlag() ? -1 : Field->GetIndex();
    if (IsBytesType(T) || T == ftBoolean) return Item >= 0 && C->GetItemValueSource(Item) == 1;
    // A floating or BCD number needs its own text only if a display format, an edit format or the
    // currency setting shapes it. Other numeric types fall through to the end and keep none.
    if (auto* N = dynamic_cast<TNumericField*>(F); N && (T == ftFloat || T == ftBCD || T == ftFMTBcd)) {
        if (!N->GetDisplayFormat().empty() || !N->GetEditFormat().empty()) return true;
        if (auto* Fl = dynamic_cast<TFloatField*>(F); Fl && Fl->GetCurrency()) return true;
        if (auto* B = dynamic_cast<TBCDField*>(F); B && B->GetCurrency()) return true;
        if (auto* B = dynamic_cast<TFMTBCDField*>(F); B && B->GetCurrency()) return true;
        return false;
    }
    // Dates and timestamps follow the same rule: without a display format the value alone is
    // enough.
    if (auto* D = dynamic_cast<TDateTimeField*>(F)) return !D->GetDisplayFormat().empty();
    if (auto* S = dynamic_cast<TSQLTimeStampField*>(F)) return !S->GetDisplayFormat().empty();
    return false;
}

} // namespace

void TcxDBDataController::BindField(TcxDBDataField* Field) {
    // A referring field has nothing to bind, because its holder is bound in its own turn.
    if (Field->GetReferenceField()) return;
    TDataSet* DS = GetDataSet();
    if (!DS) return;
    // While ReleaseFields runs, the same pass that normally binds fields detaches them instead.
    if (FFieldRelease) {
        Field->SetField(nullptr);
        return;
    }
    // A name listing several fields has only subfields; a lookup field keeps
    // its own field beside the subfields of its keys.
    TField* F = GetFieldNameCount(Field->GetFieldName()) != 1 ? nullptr : DS->FindField(Field->GetFieldName());
    // The former field is remembered so that the lookup test at the end can tell a new binding
    // from a repeated one.
    TField* Before = Field->GetField();
    Field->SetField(F);
    if (!F) return;
    const TcxValueTypeClass Old = Field->GetValueTypeClass();
    Field->SetValueTypeClass(ValueTypeOf(F));
    Field->SetTextStored(KeepsText(this, Field, F));
    // Items that only refer to this field show its data, so they are told of the new type along
    // with the field's own item.
    if (Old != Field->GetValueTypeClass() && !Field->GetInternalFlag() && Field->GetIndex() >= 0) {
        const Integer Item = Field->GetIndex();
        DoValueTypeClassChanged(Item);
        for (Integer I = 0; I < GetItemCount(); ++I)
            if (GetItemField(I)->GetReferenceField() == Field) DoValueTypeClassChanged(I);
    }
    // The key subfields of a field bound before are kept: the lookup pass of
    // UpdateFields rebinds them.
    if (F->GetLookup() && !F->GetKeyFields().empty() && (F != Before || Field->GetFieldCount() == 0))
        Field->SetFieldName(F->GetKeyFields(), true);
}

void TcxDBDataController::UpdateField(TcxCustomDataField* Field) {
    TcxCustomDataController::UpdateField(Field);
    if (auto* F = dynamic_cast<TcxDBDataField*>(Field)) BindField(F);
}

void TcxDBDataController::UpdateFields() {
    // The inherited pass comes first, because binding a lookup may create its key subfields. The
    // loop then binds those subfields, including ones kept from an earlier binding.
    TcxCustomDataController::UpdateFields();
    for (Integer I = 0; I < GetFields()->GetCount(); ++I) {
        auto* F = dynamic_cast<TcxDBDataField*>(GetFields()->GetField(I));
        if (F && F->GetParentField() && F->GetParentField()->IsLookup()) BindField(F);
    }
}

void TcxDBDataController::ReleaseFields() {
    FFieldRelease = true;
    // The flag must go back to false even if the pass throws, or later binding would keep
    // detaching fields.
    ScopeGuard Clear([this] { FFieldRelease = false; });
    UpdateFields();
}

void TcxDBDataController::RemoveNotification(TComponent* AComponent) {
    TcxCustomDataController::RemoveNotification(AComponent);
}

void TcxDBDataController::ResetStorage() {
    // Outside grid mode records are read into the storage, so the data link needs no window and
    // its buffer goes back to one record.
    if (!IsGridMode()) GetDBProvider()->GetDataLink()->SetBufferCount(1);
    InvalidateKeyIndex();
    TcxCustomDataController::ResetStorage();
}

void TcxDBDataController::CheckFocusedRow() {
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    // The inherited check runs first with the position known so far; the key comparison below then
    // corrects that position if needed.
    TcxCustomDataController::CheckFocusedRow();
    TcxDBDataProvider* P = GetDBProvider();
    if (!P->IsSyncMode()) return;
    if (IsPattern() && !P->GetInActiveChange() && !P->IsDataSetWalked() && !FSyncingMasterPos && !IsEditing())
        SyncMasterPos();
    if (!IsKeyNavigation()) return;
    const Integer R = FindRecordIndexByDataSetKey();
    // The data set may have moved or been reordered, so its current key and not its old position
    // tells which record is focused. After a correction the inherited check has to run again to
    // bring the focus there.
    if (R != P->GetCurrentRecordIndex()) {
        P->SetCurrentRecordIndex(R);
        TcxCustomDataController::CheckFocusedRow();
    }
}

void TcxDBDataController::Loaded() {
    if (GetDBProvider()->HasFields()) ReloadData();
    TcxCustomDataController::Loaded();
}

void TcxDBDataController::ChangeValueTypeClass(Integer ItemIndex, TcxValueTypeClass AValueTypeClass) {
    // The data-set field's type decides.
    if (GetItemDataSetField(ItemIndex)) return;
    TcxCustomDataController::ChangeValueTypeClass(ItemIndex, AValueTypeClass);
}

void TcxDBDataController::RefreshExternalData() {
    if (TDataSet* DS = GetDataSet()) DS->Refresh();
}

void TcxDBDataController::DataChanged(Byte Kind, Integer ItemIndex, Integer RecordIndex) {
    // Under an update lock a reload waits for the outermost EndUpdate, so
    // that a series of posts reads the data set once. A full update reloads
    // at once: it finds its keys in the records read.
    if (Kind == dcTotal && GetDataControllerInfo()->IsLocked() && !IsFullUpdating() && !IsGridMode() &&
        GetDBProvider()->GetLockCount() == 0) {
        // The reload is only requested here; the inherited handling is skipped because the reload
        // will bring all the data anew.
        ReloadData();
        return;
    }
    // FKeepKeyIndex lets a caller report a change without losing the index. With it set, the key
    // values must not have changed.
    if (!FKeepKeyIndex) InvalidateKeyIndex();
    TcxCustomDataController::DataChanged(Kind, ItemIndex, RecordIndex);
}

void TcxDBDataController::DeleteRecordInStorage(Integer RecordIndex) {
    // Records after the deleted one move up by one, so the record numbers in the index would be
    // wrong. The provider is told while the storage still holds the record.
    InvalidateKeyIndex();
    GetDBProvider()->RecordDeleted(RecordIndex);
    TcxCustomDataController::DeleteRecordInStorage(RecordIndex);
}

void TcxDBDataController::UpdateGridModeBufferCount() {
    if (!IsGridMode()) return;
    FBufferCountUpdating = true;
    // IsReloadNeeded reads the flag during the call below, and the guard lowers it however that
    // call ends.
    ScopeGuard Clear([this] { FBufferCountUpdating = false; });
    GetDBProvider()->UpdateGridModeBuffer();
}

// --- grid-mode bookmark ------------------------------------------------------

bool TcxDBDataController::IsBookmarkAffected(Integer RecordIndex) {
    if (!IsGridMode()) return TcxCustomDataController::IsBookmarkAffected(RecordIndex);
    // The saved bookmark is affected when the data set can no longer find it, or when there is no
    // data set at all; the record index says nothing here.
    return !GetDataSet() || !GetDBProvider()->BookmarkValid(FGridModeBookmark);
}

void TcxDBDataController::InternalClearBookmark() {
    FGridModeBookmark.clear();
    TcxCustomDataController::InternalClearBookmark();
}

void TcxDBDataController::InternalGotoBookmark() {
    if (!IsGridMode()) {
        TcxCustomDataController::InternalGotoBookmark();
        return;
    }
    if (TDataSet* DS = GetDataSet()) DS->SetBookmarkStr(FGridModeBookmark);
    RefreshSelectionSnapshot();
}

bool TcxDBDataController::InternalSaveBookmark() {
    if (!IsGridMode()) return TcxCustomDataController::InternalSaveBookmark();
    TDataSet* DS = GetDataSet();
    const TBookmarkStr B = DS && DS->BookmarkAvailable() ? DS->GetBookmarkStr() : TBookmarkStr();
    // False tells the caller that the saved bookmark did not change. If the data set has no
    // bookmark to give, an empty one is compared, and so an older one is cleared.
    if (B == FGridModeBookmark) return false;
    FGridModeBookmark = B;
    return true;
}

bool TcxDBDataController::IsBookmarkAvailable() {
    if (!IsGridMode()) return TcxCustomDataController::IsBookmarkAvailable();
    return !FGridModeBookmark.empty();
}

bool TcxDBDataController::IsBookmarkRow(Integer RowIndex) {
    if (!IsGridMode()) return TcxCustomDataController::IsBookmarkRow(RowIndex);
    if (!IsBookmarkAvailable()) return false;
    TcxDBDataLink* Link = GetDBProvider()->GetDataLink();
    TDataSet* DS = GetDataSet();
    const Integer Record = GetRowInfo(RowIndex).RecordIndex;
    // The record must lie inside the link's window, because its bookmark can be read only by
    // making it the active record there.
    if (!DS || Record < 0 || Record >= Link->GetRecordCount()) return false;
    const Integer Saved = Link->GetActiveRecord();
    // The link's active record is moved just to read this row's bookmark. The guard puts it back,
    // or the row being asked about would stay current.
    Link->SetActiveRecord(Record);
    ScopeGuard Restore([Link, Saved] { Link->SetActiveRecord(Saved); });
    return DS->GetBookmarkStr() == FGridModeBookmark;
}

// --- grid mode and lookups -----------------------------------------------------

bool TcxDBDataController::CanChangeDetailExpanding(Integer RecordIndex, bool Expanded) {
    if (IsGridMode() && Expanded) {
        // The window's record stands for the data set's row only while it is
        // the current one.
        if (GetFocusedRecordIndex() != RecordIndex) ChangeFocusedRecordIndex(RecordIndex);
        // If the first change did not bring the focus to the record, it is tried once more. Should
        // that fail as well, the detail is not expanded.
        if (GetFocusedRecordIndex() != RecordIndex) ChangeFocusedRecordIndex(RecordIndex);
        if (GetFocusedRecordIndex() != RecordIndex) return false;
    }
    return TcxCustomDataController::CanChangeDetailExpanding(RecordIndex, Expanded);
}

Variant TcxDBDataController::GetGroupingValue(Integer RecordIndex, TcxCustomDataField* Field) {
    auto* F = dynamic_cast<TcxDBDataField*>(Field);
    if (!F || !F->IsLookup() || F->GetFieldCount() == 0)
        return TcxCustomDataController::GetGroupingValue(RecordIndex, Field);
    // A lookup is grouped by its keys and not by the text shown, so two different keys with the
    // same text form two groups. A single key gives its bare value and several give an array.
    if (F->GetFieldCount() == 1) return GetGroupingValue(RecordIndex, F->GetSubField(0));
    std::vector<Variant> Values;
    for (Integer I = 0; I < F->GetFieldCount(); ++I)
        Values.push_back(GetGroupingValue(RecordIndex, F->GetSubField(I)));
    return VarArrayOf(Values);
}

void TcxDBDataController::ForEachRow(bool SelectedRowsOnly, const TcxForEachRowProc& Proc) {
    TDataSet* DS = GetDataSet();
    if (!IsGridMode() || !DS) {
        TcxCustomDataController::ForEachRow(SelectedRowsOnly, Proc);
        return;
    }
    // The callback gets the focused row, so in grid mode each record is visited by moving the data
    // set and letting the focus follow. Positions without a focused row are left out.
    auto Focused = [&] {
        const Integer Row = GetFocusedRowIndex();
        if (Row >= 0) Proc(Row, GetRowInfo(Row));
    };
    // With single selection the focused row is the selection, so the data set need not move.
    if (SelectedRowsOnly && IsSingleSelect()) {
        Focused();
        return;
    }
    if (SelectedRowsOnly) {
        // The selected records may lie outside the window: each is visited
        // where its bookmark takes the data set.
        TcxDBDataSelection* S = GetDBSelection();
        for (Integer I = 0; I < S->GetBookmarkCount(); ++I) {
            DS->SetBookmarkStr(S->GetBookmark(I));
            Focused();
        }
        return;
    }
    // All records are wanted, and the window holds only some of them, so the data set itself is
    // walked from its first record to its end.
    DS->First();
    while (!DS->Eof()) {
        Focused();
        DS->Next();
    }
}
