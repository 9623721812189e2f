/*
 * Keeps the relations of a master controller in step with the internal field whose cells hold the
 * detail objects. A relation enters the list in its constructor and leaves it through Remove in
 * its destructor, so deleting a relation is what takes it out. Additions and removals end in
 * Changed, which does nothing while the list is locked and otherwise creates, resets or deletes
 * the field.
 */
#include "ui/data/cxDataRelations.h"

#include "platform/rtl/Assert.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxGuards.h"

#include <algorithm>

// --- TcxCustomDataRelation ------------------------------------------------------

TcxCustomDataRelation::TcxCustomDataRelation(TcxCustomDataRelationList* ARelationList, TObject* AItem)
    : FRelationList(ARelationList), FItem(AItem) {
    FRelationList->FItems.push_back(this);
}

TcxCustomDataRelation::~TcxCustomDataRelation() {
    if (TcxCustomDataController* Pattern = FDetailDataController) {
        // Read before the master relation is cleared and written back after it, so the pattern
        // flag comes out of the detach as it went in.
        const bool WasPattern = Pattern->IsPattern();
        Pattern->BeginUpdate();
        TcxCallOutGuard Guard([Pattern] { Pattern->EndUpdate(); });
        Pattern->SetMasterRelation(nullptr, -1);
        Pattern->SetIsPatternFlag(WasPattern);
        FDetailDataController = nullptr;
    }
    FRelationList->Remove(this);
}

TcxCustomDataController* TcxCustomDataRelation::GetDataController() const {
    return FRelationList->GetDataController();
}

Integer TcxCustomDataRelation::GetIndex() const {
    return FRelationList->IndexOf(this);
}

// --- TcxCustomDataRelationList ------------------------------------------------------

TcxCustomDataRelationList::~TcxCustomDataRelationList() {
    // With the lock held, the Remove calls made by the dying relations stop at the top of Changed
    // and leave the field and the controller's structure alone.
    FLockCount = 1;
    // Each delete shrinks FItems through the relation's destructor, which is what ends this loop.
    while (!FItems.empty())
        delete FItems.back();
}

TcxCustomDataRelation* TcxCustomDataRelationList::Add(TObject* AItem) {
    TcxCustomDataRelation* R = FDataController->CreateRelation(this, AItem);
    Changed();
    return R;
}

void TcxCustomDataRelationList::Assign(TcxCustomDataRelationList* Source) {
    // The lock spans Clear and the additions: the count goes 1, 2 inside Clear, back to 1, then 0,
    // so Changed runs once, at the end.
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    Clear();
    for (TcxCustomDataRelation* R : Source->FItems)
        Add(R->GetItem())->Assign(R);
}

void TcxCustomDataRelationList::EndUpdate() {
    KELDRO_ASSERT(FLockCount > 0);
    if (--FLockCount == 0) Changed();
}

void TcxCustomDataRelationList::Clear() {
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    while (!FItems.empty())
        delete FItems.back();
}

TcxCustomDataRelation* TcxCustomDataRelationList::FindByItem(TObject* AItem) const {
    for (TcxCustomDataRelation* R : FItems)
        if (R->GetItem() == AItem) return R;
    return nullptr;
}

Integer TcxCustomDataRelationList::IndexOf(const TcxCustomDataRelation* Relation) const {
    auto It = std::find(FItems.begin(), FItems.end(), Relation);
    return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

void TcxCustomDataRelationList::Remove(TcxCustomDataRelation* Relation) {
    // Clones made for this relation lose their master relation.
    FDataController->ForEachDetailController(Relation, [Relation](TcxCustomDataController* Clone) {
        if (Clone->GetMasterRelation() == Relation) Clone->SetMasterRelation(nullptr, -1);
    });
    auto It = std::find(FItems.begin(), FItems.end(), Relation);
    if (It == FItems.end()) return;
    FItems.erase(It);
    Changed();
}

void TcxCustomDataRelationList::Changed() {
    if (FLockCount > 0) return;
    TcxCustomDataController* C = FDataController;
    if (C->IsDestroying()) return;
    C->BeginUpdate();
    TcxCallOutGuard Guard([C] { C->EndUpdate(); });
    if (FItems.empty()) {
        // The member is cleared before the delete, so GetDetailObjectField no longer gives out a
        // field that is being destroyed.
        TcxCustomDataField* F = FDetailObjectField;
        FDetailObjectField = nullptr;
        delete F;
    } else if (FDetailObjectField) {
        // Link objects sit in slots by relation index. After relation 0 of three is removed, old
        // slot 1 would answer for the wrong relation.
        C->ClearDetailLinkObjects();
    } else {
        FDetailObjectField = C->AddInternalField();
        FDetailObjectField->SetValueTypeClass(cxValueTypeClass<TcxObjectValueType>());
    }
    C->DoStructureChanged();
}

void TcxCustomDataRelationList::RemoveDataField(TcxCustomDataField* Field) {
    if (Field == FDetailObjectField) FDetailObjectField = nullptr;
    for (TcxCustomDataRelation* R : FItems)
        R->RemoveDataField(Field);
}

// --- detail objects ------------------------------------------------------------

TcxDetailInfoObject::~TcxDetailInfoObject() {
    TObject* L = LinkObject;
    LinkObject = nullptr;
    if (L) L->Free();
}

TcxDetailInfoObject* TcxDetailObject::GetInfo(Integer RelationIndex, bool Create) {
    // An index past the slots gives null even with Create set, since the slot vector is not grown
    // here.
    if (RelationIndex < 0 || RelationIndex >= static_cast<Integer>(LinkObjects.size())) return nullptr;
    auto& Slot = LinkObjects[static_cast<std::size_t>(RelationIndex)];
    if (!Slot && Create) Slot = std::make_unique<TcxDetailInfoObject>();
    return Slot.get();
}
