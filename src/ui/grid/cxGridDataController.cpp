/*
 * Gives the unbound table controller its published properties and implements the binding between a
 * grid item and its column of values. A binding holds no values of the column: it goes from its
 * item to the view and on to the controller, and addresses the column there by the item's index.
 * Filter conditions are found by the item itself rather than by the index. The binding also
 * creates and owns the provider of editor defaults, whose class the controller chooses.
 */
#include "ui/grid/cxGridDataController.h"

#include "platform/rtl/ScopeGuard.h"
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
#include "ui/grid/cxGridDataControllerAnswers.h"
#include "ui/grid/cxGridLevel.h"

// --- TcxGridDataController ---------------------------------------------------

TcxGridDataController::TcxGridDataController(TComponent* AOwner) : TcxGridDataControllerAnswers(AOwner) {}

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

// Generates the shared answers for the unbound base.
template class TcxGridDataControllerAnswers<TcxDataController>;

// --- TcxGridItemDataBinding --------------------------------------------------

TcxGridItemDataBinding::TcxGridItemDataBinding(TcxCustomGridTableItem* AItem) : FItem(AItem) {
    // The item must already belong to a view with a controller when the binding is made. The
    // provider is created only here, so without a controller the binding stays without one for its
    // whole life.
    auto* Services = dynamic_cast<IcxGridDataControllerServices*>(GetDataController());
    if (TcxInterfacedPersistentClass C = Services ? Services->GetItemDefaultValuesProviderClass() : nullptr)
        FDefaultValuesProvider = dynamic_cast<TcxCustomEditDefaultValuesProvider*>(C->Create(this));
}

// The provider was created for this binding and goes with it; deleting null is harmless when none
// was made.
TcxGridItemDataBinding::~TcxGridItemDataBinding() { delete FDefaultValuesProvider; }

TcxCustomGridTableView* TcxGridItemDataBinding::GetGridView() const { return FItem ? FItem->GetGridView() : nullptr; }

TcxCustomDataController* TcxGridItemDataBinding::GetDataController() const {
    TcxCustomGridTableView* View = GetGridView();
    return View ? View->GetDataController() : nullptr;
}

void TcxGridItemDataBinding::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridItemDataBinding*>(Source)) {
        FData = S->FData;
        // Changes the value type of this item's column in the controller, so it has no effect
        // while the item has no index. The filter and the provider are not copied.
        SetValueTypeClass(S->GetValueTypeClass());
        return;
    }
    TPersistent::Assign(Source);
}

TcxEditRepositoryItem* TcxGridItemDataBinding::GetDefaultRepositoryItem() {
    // At program end the registry can go before the last grid.
    auto* Registry = GetEditRepositoryItemsRegistry();
    return Registry ? Registry->GetItemByValueTypeClass(GetValueTypeClass()) : nullptr;
}

TcxValueTypeClass TcxGridItemDataBinding::GetValueTypeClass() const {
    TcxCustomDataController* C = GetDataController();
    // A controller can only be found through an item, so once C is set FItem is not null and its
    // index can be read.
    if (!C || FItem->GetIndex() < 0) return nullptr;
    return C->GetItemValueTypeClass(FItem->GetIndex());
}

void TcxGridItemDataBinding::SetValueTypeClass(TcxValueTypeClass Value) {
    TcxCustomDataController* C = GetDataController();
    if (C && FItem->GetIndex() >= 0) C->ChangeValueTypeClass(FItem->GetIndex(), Value);
}

bool TcxGridItemDataBinding::GetFiltered() const {
    TcxCustomDataController* C = GetDataController();
    return C && C->GetFilter()->FindItemByItemLink(FItem) != nullptr;
}

// Can only remove a condition. True does nothing, because a new condition needs an operator and a
// value, which AddToFilter takes.
void TcxGridItemDataBinding::SetFiltered(bool Value) {
    TcxCustomDataController* C = GetDataController();
    if (!Value && C) C->GetFilter()->RemoveItemByItemLink(FItem);
}

TcxFilterCriteriaItem* TcxGridItemDataBinding::AddToFilter(TcxFilterCriteriaItemList* AParent,
                                                           TcxFilterOperatorKind AOperatorKind,
                                                           const Variant& AValue, AnsiString ADisplayText,
                                                           bool AReplaceExisting) {
    TcxCustomDataController* C = GetDataController();
    if (!C) return nullptr;
    // An empty text is filled from the value: 5 becomes "5", and null stays empty. The item may
    // then replace the text in the next call, whether it was given or derived.
    if (ADisplayText.empty()) ADisplayText = VarIsNull(AValue) ? AnsiString() : VarToStr(AValue);
    FItem->DoGetFilterDisplayText(AValue, ADisplayText);
    TcxDataFilterCriteria* Filter = C->GetFilter();
    Filter->BeginUpdate();
    TcxFilterCriteriaItem* Result = nullptr;
    // Ends the update on every way out, even if adding the condition throws; otherwise the filter
    // would stay locked.
    ScopeGuard EndUpdateOnExit([&] { Filter->EndUpdate(); });
    // Inside the update, so that removing the old condition and adding the new one count as a
    // single change.
    if (AReplaceExisting) Filter->RemoveItemByItemLink(FItem);
    Result = Filter->AddItem(AParent, FItem, AOperatorKind, AValue, ADisplayText);
    return Result;
}

// Loads the column's values, lets the item change the list, and then writes one string for each
// entry. The order matters: the strings are made from the list as the item left it.
void TcxGridItemDataBinding::GetFilterValues(TStrings* AStrings, TcxDataFilterValueList* AValueList) {
    AValueList->Load(FItem->GetIndex());
    FItem->DoGetFilterValues(AValueList);
    AStrings->BeginUpdate();
    ScopeGuard EndUpdateOnExit([&] { AStrings->EndUpdate(); });
    AStrings->Clear();
    for (Integer I = 0; I < AValueList->Count(); ++I) {
        const TcxFilterValueItem& Entry = AValueList->Items(I);
        // A copy, so the text the item supplies reaches the strings while the entry keeps its own.
        AnsiString Text = Entry.DisplayText;
        FItem->DoGetFilterDisplayText(Entry.Value, Text);
        // The string's object is the address of the entry in AValueList, not a real TObject. The
        // list must outlive the strings and must not be reloaded while they are in use.
        AStrings->AddObject(Text, reinterpret_cast<TObject*>(const_cast<TcxFilterValueItem*>(&Entry)));
    }
}

// --- TcxGridDefaultValuesProvider --------------------------------------------

bool TcxGridDefaultValuesProvider::HasDisplayFormat(bool) { return IsItemDisplayFormatDefined(GetDataBinding()); }

// Shared by the bound and unbound providers. A missing binding, item or controller, or an item
// without an index, counts as having no format.
bool TcxGridDefaultValuesProvider::IsItemDisplayFormatDefined(TcxGridItemDataBinding* Binding) {
    TcxCustomGridTableItem* Item = Binding ? Binding->GetItem() : nullptr;
    TcxCustomDataController* C = Binding ? Binding->GetDataController() : nullptr;
    if (!Item || !C || Item->GetIndex() < 0) return false;
    return C->GetItemTextStored(Item->GetIndex()) || static_cast<bool>(Item->OnGetDisplayText);
}
