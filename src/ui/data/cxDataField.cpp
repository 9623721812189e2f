#include "ui/data/cxDataField.h"

#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataStorage.h"

#include <algorithm>

TcxCustomDataField::TcxCustomDataField(TcxCustomDataFieldList* AFieldList) : FFieldList(AFieldList) {}

TcxCustomDataField::~TcxCustomDataField() {
    FFieldList->FieldDestroyed = true;
    GetDataController()->FieldRemoved(this);
    FFieldList->Remove(this);
    delete FValueDef;
}

bool TcxCustomDataField::CanValueBeHeld(Integer) {
    return FValueDef != nullptr || GetDataController()->IsProviderMode();
}

void TcxCustomDataField::SetInternal(bool Value) {
    if (FInternal == Value) return;
    FInternal = Value;
    FFieldList->RecountInternal();
}

Integer TcxCustomDataField::GetIndex() const {
    return FFieldList->IndexOf(this);
}

TcxCustomDataController* TcxCustomDataField::GetDataController() const {
    return FFieldList->GetDataController();
}

void TcxCustomDataField::BeginRecreateData() {
    if (FRecreateLockCount++ == 0) {
        delete FValueDef;
        FValueDef = nullptr;
    }
}

void TcxCustomDataField::EndRecreateData() {
    if (--FRecreateLockCount == 0 && FValueTypeClass)
        FValueDef = GetDataController()->GetDataStorage()->GetValueDefs()->Add(FValueTypeClass, FInternal,
                                                                               this, FTextStored);
}

void TcxCustomDataField::SetValueTypeClass(TcxValueTypeClass Value) {
    if (FValueTypeClass == Value) return;
    BeginRecreateData();
    FValueTypeClass = Value;
    EndRecreateData();
}

void TcxCustomDataField::SetTextStored(bool Value) {
    if (FTextStored == Value) return;
    BeginRecreateData();
    FTextStored = Value;
    EndRecreateData();
}

TcxCustomDataFieldList::~TcxCustomDataFieldList() {
    Clear();
}

void TcxCustomDataFieldList::RemoveNotification(TComponent* AComponent) {
    for (TcxCustomDataField* F : FItems)
        F->RemoveNotification(AComponent);
}

void TcxCustomDataFieldList::Add(TcxCustomDataField* Field) {
    if (Field->IsInternal())
        FItems.push_back(Field);
    else
        FItems.insert(FItems.begin() + GetItemCount(), Field);
    RecountInternal();
}

void TcxCustomDataFieldList::Remove(TcxCustomDataField* Field) {
    auto It = std::find(FItems.begin(), FItems.end(), Field);
    if (It == FItems.end()) return;
    FItems.erase(It);
    FieldDestroyed = true;
    RecountInternal();
}

void TcxCustomDataFieldList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    TcxCustomDataField* F = FItems.at(static_cast<std::size_t>(CurIndex));
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, F);
}

Integer TcxCustomDataFieldList::IndexOf(const TcxCustomDataField* Field) const {
    auto It = std::find(FItems.begin(), FItems.end(), Field);
    return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

TcxCustomDataField* TcxCustomDataFieldList::FieldByItem(const TObject* Item) const {
    if (!Item) return nullptr;
    for (TcxCustomDataField* F : FItems)
        if (F->GetItem() == Item) return F;
    return nullptr;
}

void TcxCustomDataFieldList::Clear() {
    while (!FItems.empty())
        delete FItems.back();
}

void TcxCustomDataFieldList::RecountInternal() {
    FInternalCount = static_cast<Integer>(
        std::count_if(FItems.begin(), FItems.end(), [](TcxCustomDataField* F) { return F->IsInternal(); }));
}
