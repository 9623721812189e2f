#include "ui/grid/cxGridDataController.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxDataRelations.h"
#include "ui/data/cxDataSummary.h"
#include "ui/data/cxFilterValueList.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableItem.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGridLevel.h"

// --- TcxGridDataController ---------------------------------------------------

TcxGridDataController::TcxGridDataController(TComponent* AOwner) : TcxDataController(AOwner) {}

void TcxGridDataController::Published(TPublisher& P) {
    using C = TcxGridDataController;
    P.Prop("Filter", &C::GetFilter, nullptr);
    P.Prop("Options", &C::GetOptions, &C::SetOptions)
        .Default(TcxDataControllerOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding});
    P.Prop("Summary", &C::GetSummary, nullptr);
    P.Prop("OnCompare", &C::OnCompare, &C::OnCompare);
    P.Prop("OnDataChanged", &C::OnDataChanged, &C::OnDataChanged);
    P.Prop("OnGroupingChanged", &C::OnGroupingChanged, &C::OnGroupingChanged);
    P.Prop("OnRecordChanged", &C::OnRecordChanged, &C::OnRecordChanged);
    P.Prop("OnSortingChanged", &C::OnSortingChanged, &C::OnSortingChanged);
}

TcxCustomGridTableView* TcxGridDataController::GetTableView() const {
    return dynamic_cast<TcxCustomGridTableView*>(GetOwnerComponent());
}

TcxCustomGridView* TcxGridDataController::GetGridView() { return GetTableView(); }

TcxGridItemDataBindingClass TcxGridDataController::GetItemDataBindingClass() {
    return TcxGridItemDataBinding::ClassRef();
}

TcxInterfacedPersistentClass TcxGridDataController::GetItemDefaultValuesProviderClass() {
    return TcxGridDefaultValuesProvider::ClassRef();
}

bool TcxGridDataController::IsFirstRecordFocused() {
    TcxCustomGridTableView* View = GetTableView();
    return !View || View->GetController()->IsFirstRecordFocused();
}

bool TcxGridDataController::IsLastRecordFocused() {
    TcxCustomGridTableView* View = GetTableView();
    return !View || View->GetController()->IsLastRecordFocused();
}

bool TcxGridDataController::CanSelectRecord(Integer ARecordIndex) {
    TcxCustomGridTableView* View = GetTableView();
    return !View || View->DoCanSelectRecord(ARecordIndex);
}

Integer TcxGridDataController::GetDefaultActiveRelationIndex() {
    TcxCustomGridTableView* View = GetTableView();
    return View ? View->GetFirstDetailLevelIndex() : TcxDataController::GetDefaultActiveRelationIndex();
}

Integer TcxGridDataController::GetItemID(TObject* AItem) {
    auto* Item = dynamic_cast<TcxCustomGridTableItem*>(AItem);
    return Item ? Item->GetID() : -1;
}

TCollectionItemClass TcxGridDataController::GetSummaryItemClass() {
    TcxCustomGridTableView* View = GetTableView();
    TCollectionItemClass Result = View ? View->GetSummaryItemClass() : nullptr;
    return Result ? Result : TcxDataController::GetSummaryItemClass();
}

TCollectionItemClass TcxGridDataController::GetSummaryGroupItemLinkClass() {
    TcxCustomGridTableView* View = GetTableView();
    TCollectionItemClass Result = View ? View->GetSummaryGroupItemLinkClass() : nullptr;
    return Result ? Result : TcxDataController::GetSummaryGroupItemLinkClass();
}

void TcxGridDataController::DoValueTypeClassChanged(Integer AItemIndex) {
    TcxDataController::DoValueTypeClassChanged(AItemIndex);
    TcxCustomGridTableView* View = GetTableView();
    if (View && AItemIndex >= 0 && AItemIndex < View->GetItemCount())
        View->ItemPropertiesChanged(View->GetItem(AItemIndex));
}

TObject* TcxGridDataController::GetItem(Integer AIndex) {
    TcxCustomGridTableView* View = GetTableView();
    return View ? View->GetItem(AIndex) : nullptr;
}

AnsiString TcxGridDataController::GetDisplayText(Integer ARecordIndex, Integer AItemIndex) {
    TcxCustomGridTableView* View = GetTableView();
    TcxCustomGridTableItem* Item = View && AItemIndex >= 0 && AItemIndex < View->GetItemCount()
                                       ? View->GetItem(AItemIndex)
                                       : nullptr;
    TcxCustomEditProperties* Properties = Item ? Item->GetProperties() : nullptr;
    if (!Properties || Properties->GetEditValueSource(false) != 0)
        return TcxDataController::GetDisplayText(ARecordIndex, AItemIndex);
    WideString Text;
    Properties->GetDisplayText(GetValue(ARecordIndex, AItemIndex), Text, false);
    return WideToAnsi(Text);
}

void TcxGridDataController::FocusControl(Integer AItemIndex, bool& ADone) {
    TcxDataController::FocusControl(AItemIndex, ADone);
    if (TcxCustomGridTableView* View = GetTableView()) ADone = View->MakeItemCurrent(AItemIndex);
}

Integer TcxGridDataController::GetItemValueSource(Integer AItemIndex) {
    TcxCustomGridTableView* View = GetTableView();
    if (!View || AItemIndex < 0 || AItemIndex >= View->GetItemCount()) return 1;
    TcxCustomEditProperties* Properties = View->GetItem(AItemIndex)->GetProperties();
    return Properties ? Properties->GetEditValueSource(true) : 1;
}

void TcxGridDataController::UpdateData() {
    TcxDataController::UpdateData();
    if (TcxCustomGridTableView* View = GetTableView()) View->UpdateEditValue();
}

TObject* TcxGridDataController::CreateDetailLinkObject(TcxCustomDataRelation* ARelation, Integer ARecordIndex) {
    auto* Level = dynamic_cast<TcxGridLevel*>(ARelation ? ARelation->GetItem() : nullptr);
    return Level ? Level->CreateDetailView(ARelation, ARecordIndex) : nullptr;
}

TcxCustomDataController* TcxGridDataController::GetDetailDataControllerByLinkObject(TObject* ALinkObject) {
    auto* View = dynamic_cast<TcxCustomGridView*>(ALinkObject);
    return View ? View->GetDataController() : nullptr;
}

AnsiString TcxGridDataController::GetFilterItemFieldCaption(TObject* AItem) {
    auto* Item = dynamic_cast<TcxCustomGridTableItem*>(AItem);
    return Item ? Item->GetCaption() : AnsiString();
}

bool TcxGridDataController::GetItemSortByDisplayText(Integer AItemIndex, bool ADefault) {
    TcxCustomGridTableView* View = GetTableView();
    if (!View || AItemIndex < 0 || AItemIndex >= View->GetItemCount()) return ADefault;
    TcxCustomGridTableItem* Item = View->GetItem(AItemIndex);
    TcxCustomEditProperties* Properties = Item->GetProperties();
    return (Properties && (Properties->GetSpecialFeatures() & esfSortByDisplayText) != 0) || static_cast<bool>(Item->OnGetDisplayText);
}

// --- TcxGridItemDataBinding --------------------------------------------------

TcxGridItemDataBinding::TcxGridItemDataBinding(TcxCustomGridTableItem* AItem) : FItem(AItem) {
    TcxGridDataController* Controller = GetDataController();
    if (TcxInterfacedPersistentClass C = Controller ? Controller->GetItemDefaultValuesProviderClass() : nullptr)
        FDefaultValuesProvider = dynamic_cast<TcxCustomEditDefaultValuesProvider*>(C->Create(this));
}

TcxGridItemDataBinding::~TcxGridItemDataBinding() { delete FDefaultValuesProvider; }

TcxCustomGridTableView* TcxGridItemDataBinding::GetGridView() const { return FItem ? FItem->GetGridView() : nullptr; }

TcxGridDataController* TcxGridItemDataBinding::GetDataController() const {
    TcxCustomGridTableView* View = GetGridView();
    return View ? View->GetDataController() : nullptr;
}

void TcxGridItemDataBinding::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridItemDataBinding*>(Source)) {
        FData = S->FData;
        SetValueTypeClass(S->GetValueTypeClass());
        return;
    }
    TPersistent::Assign(Source);
}

TcxEditRepositoryItem* TcxGridItemDataBinding::GetDefaultRepositoryItem() {
    return GetEditRepositoryItemsRegistry()->GetItemByValueTypeClass(GetValueTypeClass());
}

TcxValueTypeClass TcxGridItemDataBinding::GetValueTypeClass() const {
    TcxGridDataController* C = GetDataController();
    if (!C || FItem->GetIndex() < 0) return nullptr;
    return C->GetItemValueTypeClass(FItem->GetIndex());
}

void TcxGridItemDataBinding::SetValueTypeClass(TcxValueTypeClass Value) {
    TcxGridDataController* C = GetDataController();
    if (C && FItem->GetIndex() >= 0) C->ChangeValueTypeClass(FItem->GetIndex(), Value);
}

bool TcxGridItemDataBinding::GetFiltered() const {
    TcxGridDataController* C = GetDataController();
    return C && C->GetFilter()->FindItemByItemLink(FItem) != nullptr;
}

void TcxGridItemDataBinding::SetFiltered(bool Value) {
    TcxGridDataController* C = GetDataController();
    if (!Value && C) C->GetFilter()->RemoveItemByItemLink(FItem);
}

TcxFilterCriteriaItem* TcxGridItemDataBinding::AddToFilter(TcxFilterCriteriaItemList* AParent,
                                                           TcxFilterOperatorKind AOperatorKind,
                                                           const Variant& AValue, AnsiString ADisplayText,
                                                           bool AReplaceExisting) {
    TcxGridDataController* C = GetDataController();
    if (!C) return nullptr;
    if (ADisplayText.empty()) ADisplayText = VarIsNull(AValue) ? AnsiString() : VarToStr(AValue);
    FItem->DoGetFilterDisplayText(AValue, ADisplayText);
    TcxDataFilterCriteria* Filter = C->GetFilter();
    Filter->BeginUpdate();
    TcxFilterCriteriaItem* Result = nullptr;
    try {
        if (AReplaceExisting) Filter->RemoveItemByItemLink(FItem);
        Result = Filter->AddItem(AParent, FItem, AOperatorKind, AValue, ADisplayText);
    } catch (...) {
        Filter->EndUpdate();
        throw;
    }
    Filter->EndUpdate();
    return Result;
}

void TcxGridItemDataBinding::GetFilterValues(TStrings* AStrings, TcxDataFilterValueList* AValueList) {
    AValueList->Load(FItem->GetIndex());
    FItem->DoGetFilterValues(AValueList);
    AStrings->BeginUpdate();
    try {
        AStrings->Clear();
        for (Integer I = 0; I < AValueList->Count(); ++I) {
            const TcxFilterValueItem& Entry = AValueList->Items(I);
            AnsiString Text = Entry.DisplayText;
            FItem->DoGetFilterDisplayText(Entry.Value, Text);
            AStrings->AddObject(Text, reinterpret_cast<TObject*>(const_cast<TcxFilterValueItem*>(&Entry)));
        }
    } catch (...) {
        AStrings->EndUpdate();
        throw;
    }
    AStrings->EndUpdate();
}

// --- TcxGridDefaultValuesProvider --------------------------------------------

bool TcxGridDefaultValuesProvider::HasDisplayFormat(bool) {
    TcxGridItemDataBinding* Binding = GetDataBinding();
    TcxCustomGridTableItem* Item = Binding ? Binding->GetItem() : nullptr;
    TcxGridDataController* C = Binding ? Binding->GetDataController() : nullptr;
    if (!Item || !C || Item->GetIndex() < 0) return false;
    return C->GetItemTextStored(Item->GetIndex()) || static_cast<bool>(Item->OnGetDisplayText);
}
