// The bodies of the answers both grid data controllers give: included by the
// two sources that make them, once for each engine base.
#pragma once

#include "platform/rtl/Unicode.h"
#include "ui/data/cxDataRelations.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableItem.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridLevel.h"

// Answers the data controller base's questions out of the table view that owns the controller.
// GetTableView finds that view by casting the owner component, so an owner of another kind counts
// as no view, and the methods that need one then fall back to the base's answer or a fixed one.
// Item indexes and item objects are turned into the view's items, whose edit properties decide on
// display text, value source and sorting. For master-detail, CreateDetailLinkObject makes the
// detail view and GetDetailDataControllerByLinkObject leads from such an object to its controller.
template <class TBase> TcxCustomGridTableView* TcxGridDataControllerAnswers<TBase>::GetTableView() const {
    return dynamic_cast<TcxCustomGridTableView*>(this->GetOwnerComponent());
}

template <class TBase> TcxCustomGridView* TcxGridDataControllerAnswers<TBase>::GetGridView() { return GetTableView(); }

template <class TBase> TcxGridItemDataBindingClass TcxGridDataControllerAnswers<TBase>::GetItemDataBindingClass() {
    return TcxGridItemDataBinding::ClassRef();
}

template <class TBase> TcxInterfacedPersistentClass TcxGridDataControllerAnswers<TBase>::GetItemDefaultValuesProviderClass() {
    return TcxGridDefaultValuesProvider::ClassRef();
}

// Without a view the answer is true, here and in IsLastRecordFocused alike, so such a controller
// stands at both ends at once.
template <class TBase> bool TcxGridDataControllerAnswers<TBase>::IsFirstRecordFocused() {
    TcxCustomGridTableView* View = GetTableView();
    return !View || View->GetController()->IsFirstRecordFocused();
}

template <class TBase> bool TcxGridDataControllerAnswers<TBase>::IsLastRecordFocused() {
    TcxCustomGridTableView* View = GetTableView();
    return !View || View->GetController()->IsLastRecordFocused();
}

template <class TBase> bool TcxGridDataControllerAnswers<TBase>::CanSelectRecord(Integer ARecordIndex) {
    TcxCustomGridTableView* View = GetTableView();
    return !View || View->DoCanSelectRecord(ARecordIndex);
}

template <class TBase> Integer TcxGridDataControllerAnswers<TBase>::GetDefaultActiveRelationIndex() {
    TcxCustomGridTableView* View = GetTableView();
    return View ? View->GetFirstDetailLevelIndex() : TBase::GetDefaultActiveRelationIndex();
}

// An object that is not a table item gives -1, and so does null, because the cast of null is null.
template <class TBase> Integer TcxGridDataControllerAnswers<TBase>::GetItemID(TObject* AItem) {
    auto* Item = dynamic_cast<TcxCustomGridTableItem*>(AItem);
    return Item ? Item->GetID() : -1;
}

// Falls back in two cases: there is no view, or the view names no class of its own.
// GetSummaryGroupItemLinkClass works the same way.
template <class TBase> TCollectionItemClass TcxGridDataControllerAnswers<TBase>::GetSummaryItemClass() {
    TcxCustomGridTableView* View = GetTableView();
    TCollectionItemClass Result = View ? View->GetSummaryItemClass() : nullptr;
    return Result ? Result : TBase::GetSummaryItemClass();
}

template <class TBase> TCollectionItemClass TcxGridDataControllerAnswers<TBase>::GetSummaryGroupItemLinkClass() {
    TcxCustomGridTableView* View = GetTableView();
    TCollectionItemClass Result = View ? View->GetSummaryGroupItemLinkClass() : nullptr;
    return Result ? Result : TBase::GetSummaryGroupItemLinkClass();
}

// The base finishes its own handling first, then the view is told about the item. An index outside
// the view's items still reaches the base but goes no further.
template <class TBase> void TcxGridDataControllerAnswers<TBase>::DoValueTypeClassChanged(Integer AItemIndex) {
    TBase::DoValueTypeClassChanged(AItemIndex);
    TcxCustomGridTableView* View = GetTableView();
    if (View && AItemIndex >= 0 && AItemIndex < View->GetItemCount())
        View->ItemPropertiesChanged(View->GetItem(AItemIndex));
}

template <class TBase> TObject* TcxGridDataControllerAnswers<TBase>::GetItem(Integer AIndex) {
    TcxCustomGridTableView* View = GetTableView();
    return View ? View->GetItem(AIndex) : nullptr;
}

template <class TBase> AnsiString TcxGridDataControllerAnswers<TBase>::GetDisplayText(Integer ARecordIndex, Integer AItemIndex) {
    TcxCustomGridTableView* View = GetTableView();
    TcxCustomGridTableItem* Item = View && AItemIndex >= 0 && AItemIndex < View->GetItemCount()
                                       ? View->GetItem(AItemIndex)
                                       : nullptr;
    TcxCustomEditProperties* Properties = Item ? Item->GetProperties() : nullptr;
    // The properties format the text only when the item has them and their value source is 0;
    // otherwise the base does. An index out of range leaves Item null and so ends at the base too.
    if (!Properties || Properties->GetEditValueSource(false) != 0)
        return TBase::GetDisplayText(ARecordIndex, AItemIndex);
    WideString Text;
    Properties->GetDisplayText(this->GetValue(ARecordIndex, AItemIndex), Text, false);
    return WideToAnsi(Text);
}

// With a view, its result replaces whatever the base put in ADone; without one the base's result
// stands.
template <class TBase> void TcxGridDataControllerAnswers<TBase>::FocusControl(Integer AItemIndex, bool& ADone) {
    TBase::FocusControl(AItemIndex, ADone);
    if (TcxCustomGridTableView* View = GetTableView()) ADone = View->MakeItemCurrent(AItemIndex);
}

// The answer is 1 for no view, for an index out of range and for an item without properties. With
// three items, index 2 asks its properties and index 3 gives 1.
template <class TBase> Integer TcxGridDataControllerAnswers<TBase>::GetItemValueSource(Integer AItemIndex) {
    TcxCustomGridTableView* View = GetTableView();
    if (!View || AItemIndex < 0 || AItemIndex >= View->GetItemCount()) return 1;
    TcxCustomEditProperties* Properties = View->GetItem(AItemIndex)->GetProperties();
    return Properties ? Properties->GetEditValueSource(true) : 1;
}

template <class TBase> void TcxGridDataControllerAnswers<TBase>::UpdateData() {
    TBase::UpdateData();
    if (TcxCustomGridTableView* View = GetTableView()) View->UpdateEditValue();
}

// Only a relation whose item is a grid level can make a detail view. A null relation or another
// kind of item gives null, which means no detail.
template <class TBase> TObject* TcxGridDataControllerAnswers<TBase>::CreateDetailLinkObject(TcxCustomDataRelation* ARelation, Integer ARecordIndex) {
    auto* Level = dynamic_cast<TcxGridLevel*>(ARelation ? ARelation->GetItem() : nullptr);
    return Level ? Level->CreateDetailView(ARelation, ARecordIndex) : nullptr;
}

// Casts to the general view class rather than the table view, so a detail view of another kind
// yields its controller as well.
template <class TBase> TcxCustomDataController* TcxGridDataControllerAnswers<TBase>::GetDetailDataControllerByLinkObject(TObject* ALinkObject) {
    auto* View = dynamic_cast<TcxCustomGridView*>(ALinkObject);
    return View ? View->GetDataController() : nullptr;
}

template <class TBase> AnsiString TcxGridDataControllerAnswers<TBase>::GetFilterItemFieldCaption(TObject* AItem) {
    auto* Item = dynamic_cast<TcxCustomGridTableItem*>(AItem);
    return Item ? Item->GetCaption() : AnsiString();
}

// ADefault counts only when no item can be found. For an item that exists, the answer is true if
// its properties ask for it, or if it has an OnGetDisplayText handler, since the text shown may
// then differ from the stored value.
template <class TBase> bool TcxGridDataControllerAnswers<TBase>::GetItemSortByDisplayText(Integer AItemIndex, bool ADefault) {
    TcxCustomGridTableView* View = GetTableView();
    if (!View || AItemIndex < 0 || AItemIndex >= View->GetItemCount()) return ADefault;
    TcxCustomGridTableItem* Item = View->GetItem(AItemIndex);
    TcxCustomEditProperties* Properties = Item->GetProperties();
    return (Properties && (Properties->GetSpecialFeatures() & esfSortByDisplayText) != 0) || static_cast<bool>(Item->OnGetDisplayText);
}

