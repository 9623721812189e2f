/*
 * Manages the fields of a data controller, the value definitions they hold in the data storage,
 * and the comparison of records by prepared keys. A field either has its own value definition or
 * refers to another field and uses that field's data. Changing the type or text storage drops the
 * definition in BeginRecreateData and adds a new one in EndRecreateData, so nested changes rebuild
 * it once. When a field is destroyed, its data passes to a field that referred to it before the
 * list lets go of it. The key comparisons read arrays indexed by record, which must be filled
 * beforehand.
 */
#include "ui/data/cxDataField.h"

#include "platform/rtl/Assert.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataStorage.h"

#include <algorithm>
#include <cstring>

TcxCustomDataField::TcxCustomDataField(TcxCustomDataFieldList* AFieldList) : FFieldList(AFieldList) {}

TcxCustomDataField::~TcxCustomDataField() {
    // Set before FieldRemoved, so the controller already sees the mark; the field is still in the
    // list and still has its data at that point.
    FFieldList->FieldDestroyed = true;
    GetDataController()->FieldRemoved(this);
    // Fields that shared this field's data keep it: the first takes it over,
    // the others refer to the first.
    TcxCustomDataField* Heir = nullptr;
    for (Integer I = 0; I < FFieldList->GetCount(); ++I) {
        TcxCustomDataField* F = FFieldList->GetField(I);
        if (F == this || F->FReferenceField != this) continue;
        if (!Heir) {
            Heir = F;
            // With referrers B and C, B receives the definition and C is then pointed at B.
            F->TakeOver(this);
        } else
            F->FReferenceField = Heir;
    }
    FFieldList->Remove(this);
    // After a takeover FValueDef is null and the delete does nothing. A field that refers to
    // another does not own the data and leaves it alone.
    if (!FReferenceField) delete FValueDef;
}

void TcxCustomDataField::TakeOver(TcxCustomDataField* Source) {
    FReferenceField = nullptr;
    delete FValueDef;
    FValueDef = Source->FValueDef;
    FValueTypeClass = Source->FValueTypeClass;
    FTextStored = Source->FTextStored;
    // The definition still names the old field as its link, which is about to go.
    if (FValueDef) FValueDef->SetLink(this);
    // Emptied so that the destructor of Source does not delete the definition that now belongs
    // here.
    Source->FValueDef = nullptr;
    Source->FValueTypeClass = nullptr;
}

void TcxCustomDataField::SetReferenceField(TcxCustomDataField* Value) {
    if (FReferenceField == Value) return;
    // Follows the chain to its end: if B refers to A, setting C to B makes C refer to A directly.
    TcxCustomDataField* End = Value;
    while (End && End->FReferenceField)
        End = End->FReferenceField;
    // The chain leads back to this field, and following such a loop would never end, so the
    // request is ignored.
    if (End == this) return;
    // Gives up the field's own data. This has to precede the assignment below, because
    // SetValueTypeClass ignores a field that refers to another.
    if (!FReferenceField) SetValueTypeClass(nullptr);
    FReferenceField = End;
}

bool TcxCustomDataField::IsReferenced() const {
    for (Integer I = 0; I < FFieldList->GetCount(); ++I)
        if (FFieldList->GetField(I)->FReferenceField == this) return true;
    return false;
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
    // Only the outermost call deletes the definition, and only if the field owns it.
    if (FRecreateLockCount++ == 0 && !FReferenceField) {
        delete FValueDef;
        FValueDef = nullptr;
    }
}

void TcxCustomDataField::EndRecreateData() {
    KELDRO_ASSERT(FRecreateLockCount > 0);
    // A null type class leaves the field without a definition, which is how SetReferenceField
    // drops its data.
    if (--FRecreateLockCount == 0 && !FReferenceField && FValueTypeClass)
        FValueDef = GetDataController()->GetDataStorage()->GetValueDefs()->Add(FValueTypeClass, FInternal,
                                                                               this, FTextStored);
}

void TcxCustomDataField::SetValueTypeClass(TcxValueTypeClass Value) {
    if (FReferenceField || FValueTypeClass == Value) return;
    BeginRecreateData();
    FValueTypeClass = Value;
    EndRecreateData();
}

void TcxCustomDataField::SetTextStored(bool Value) {
    if (FReferenceField || FTextStored == Value) return;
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
    if (Field->GetInternalFlag())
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

// NewIndex is the place after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D.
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
    // Without this, a null item would match the first field that has no item.
    if (!Item) return nullptr;
    for (TcxCustomDataField* F : FItems)
        if (F->GetItem() == Item) return F;
    return nullptr;
}

void TcxCustomDataFieldList::Clear() {
    // The field's destructor takes it out of FItems through Remove, which is what ends the loop.
    while (!FItems.empty())
        delete FItems.back();
}

void TcxCustomDataFieldList::RecountInternal() {
    FInternalCount = static_cast<Integer>(std::count_if(
        FItems.begin(), FItems.end(), [](TcxCustomDataField* F) { return F->GetInternalFlag(); }));
}

// --- sort keys ---------------------------------------------------------------

int TcxCustomDataField::CompareSortKeys(Integer R1, Integer R2) const {
    const TcxFieldSortKey& A = SortKeys[static_cast<std::size_t>(R1)];
    const TcxFieldSortKey& B = SortKeys[static_cast<std::size_t>(R2)];
    // Only two keys in state 2 are compared by value. Otherwise the states decide: 0 against 2
    // gives -1, and 1 against 1 gives 0.
    if (A.State != 2 || B.State != 2) return (A.State > B.State) - (A.State < B.State);
    switch (SortKeyKind) {
    case fskDifference:
        // Needs keys whose difference fits an int; fskSignedInt compares without subtracting and
        // has no such limit.
        return static_cast<int>(A.I - B.I);
    case fskSignedInt:
        return (A.I > B.I) - (A.I < B.I);
    case fskFloat:
        return (A.D > B.D) - (A.D < B.D);
    case fskString:
        // Byte order: unequal prefixes decide as the whole strings would.
        if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix ? -1 : 1;
        // Equal prefixes settle nothing, so the held strings are compared in full.
        return GetValueDef()->GetValueType()->CompareHeld(SortKeyHeld[static_cast<std::size_t>(R1)],
                                                          SortKeyHeld[static_cast<std::size_t>(R2)]);
    default:
        return GetValueDef()->GetValueType()->CompareCells(A.P, B.P);
    }
}

// Returns false, with Result untouched, when either record has no collation key; the caller then
// has to compare another way.
bool TcxCustomDataField::CompareCollationKeys(Integer R1, Integer R2, int& Result) const {
    const auto& [O1, L1] = CollationKeys[static_cast<std::size_t>(R1)];
    const auto& [O2, L2] = CollationKeys[static_cast<std::size_t>(R2)];
    if (L1 == NoCollationKey || L2 == NoCollationKey) return false;
    const char* Bytes = CollationKeyBytes.data();
    const int C = std::memcmp(Bytes + O1, Bytes + O2, std::min(L1, L2));
    // Reduces the memcmp result to -1, 0 or 1. When the common part is equal the shorter key comes
    // first: lengths 2 and 3 give -1.
    Result = C != 0 ? (C > 0) - (C < 0) : (L1 > L2) - (L1 < L2);
    return true;
}
