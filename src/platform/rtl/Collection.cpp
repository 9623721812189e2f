/*
 * Implements an owning, ordered list whose items link themselves in and out. An item's constructor
 * and destructor call InsertItem and RemoveItem, which keep the list and the item's back pointer
 * in step, so creating or freeing an item is enough to change the collection. Changes end in
 * Update, which is held back while the update count is above zero.
 */
#include "platform/rtl/Collection.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>

namespace {
const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SInvalidProperty = "Invalid property value";
} // namespace

// ================================================================ TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection) {
    // The derived part of the item is not constructed yet, so SetItemName, Notify and Update run
    // by this insertion must not rely on it.
    if (Collection) Collection->InsertItem(this, false);
}

TCollectionItem::~TCollectionItem() {
    if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) return;
    // Checked before the item leaves its old collection, so a refused move changes nothing.
    if (Value && !InheritsFrom(Value->FItemClass)) throw EListError(SInvalidProperty);
    if (FCollection) FCollection->RemoveItem(this);
    if (Value) Value->InsertItem(this, true);
}

Integer TCollectionItem::GetIndex() const {
    if (!FCollection) return -1;
    const auto& L = FCollection->FItems;
    auto It = std::find(L.begin(), L.end(), this);
    return It == L.end() ? -1 : static_cast<Integer>(It - L.begin());
}

// Value is the position after the move: with A B C D, moving A to 2 gives B C A D.
void TCollectionItem::SetIndex(Integer Value) {
    Integer CurIndex = GetIndex();
    if (CurIndex < 0 || CurIndex == Value) return;
    auto& L = FCollection->FItems;
    if (Value < 0 || Value >= static_cast<Integer>(L.size())) throw EListError(SListIndexError, {Value});
    L.erase(L.begin() + CurIndex);
    L.insert(L.begin() + Value, this);
    Changed(true);
}

AnsiString TCollectionItem::GetDisplayName() {
    return ClassName();
}

void TCollectionItem::SetDisplayName(const AnsiString&) {
    Changed(false);
}

TPersistent* TCollectionItem::GetOwner() {
    return FCollection;
}

AnsiString TCollectionItem::GetNamePath() {
    if (!FCollection) return ClassName();
    return FCollection->GetNamePath() + "[" + std::to_string(GetIndex()) + "]";
}

void TCollectionItem::Changed(bool AllItems) {
    if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ================================================================ TCollection

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
    // No Update while the collection goes away.
    FUpdateCount = 1;
    // The count goes from 1 to 2 and back to 1 inside Clear, so it never reaches the zero that
    // would let Update run.
    Clear();
}

TCollectionItem* TCollection::Add() {
    // Nothing is appended here; the new item joins through its constructor, which receives this
    // collection.
    TCollectionItem* Result = FItemClass ? FItemClass->Create(this) : nullptr;
    if (!Result) throw EListError(SInvalidProperty);
    return Result;
}

TCollectionItem* TCollection::Insert(Integer Index) {
    // Checked first so that a bad index adds nothing.
    if (Index < 0 || Index > GetCount()) throw EListError(SListIndexError, {Index});
    TCollectionItem* Result = Add();
    Result->SetIndex(Index);
    return Result;
}

void TCollection::Delete(Integer Index) {
    TCollectionItem* Item = GetItem(Index);
    // Sent while the item is still whole and listed; freeing it then brings cnExtracting from
    // RemoveItem. Clear sends only the latter.
    Notify(Item, cnDeleting);
    Item->Free();
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    BeginUpdate();
    // The loop ends because each freed item removes itself from FItems; taking the last one avoids
    // shifting the rest.
    while (!FItems.empty())
        FItems.back()->Free();
    EndUpdate();
}

void TCollection::BeginUpdate() {
    ++FUpdateCount;
}

void TCollection::EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
    // With nested calls only the outermost one gets through to Update, so a batch reports once.
    Changed();
}

void TCollection::Assign(TPersistent* Source) {
    auto* Src = dynamic_cast<TCollection*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this, Clear would free the very items about to be copied.
    if (Src == this) return;
    BeginUpdate();
    // Brings the count back down even when creating or assigning an item throws.
    ScopeGuard Updated([this] { EndUpdate(); });
    Clear();
    for (TCollectionItem* Item : Src->FItems)
        Add()->Assign(Item);
}

TCollectionItem* TCollection::FindItemID(Integer ID) const {
    for (TCollectionItem* Item : FItems)
        if (Item->FID == ID) return Item;
    return nullptr;
}

TCollectionItem* TCollection::GetItem(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) throw EListError(SListIndexError, {Index});
    return FItems[static_cast<std::size_t>(Index)];
}

void TCollection::SetItem(Integer Index, TCollectionItem* Value) {
    GetItem(Index)->Assign(Value);
}

AnsiString TCollection::GetPropName() {
    if (TPersistent* Owner = GetOwner(); Owner && CollectionPropNameHook) {
        AnsiString Found = CollectionPropNameHook(Owner, this);
        if (!Found.empty()) return Found;
    }
    return FPropName;
}

// Gives the owner's path plus the property name, or just the class name when either is lacking. An
// item adds its index, as in Owner.Prop[2].
AnsiString TCollection::GetNamePath() {
    AnsiString Result = ClassName();
    TPersistent* Owner = GetOwner();
    if (!Owner) return Result;
    AnsiString S = Owner->GetNamePath();
    if (S.empty()) return Result;
    AnsiString P = GetPropName();
    if (P.empty()) return Result;
    return S + "." + P;
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* Item, bool Check) {
    if (Check && !Item->InheritsFrom(FItemClass)) throw EListError(SInvalidProperty);
    FItems.push_back(Item);
    Item->FCollection = this;
    // Numbers are not reused after removals, and an item moved to another collection gets a new
    // one there, so an ID is not an index.
    Item->FID = FNextID++;
    SetItemName(Item);
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    // Comes before the erase, so a handler can still read the item's index and collection.
    Notify(Item, cnExtracting);
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    if (It != FItems.end()) FItems.erase(It);
    Item->FCollection = nullptr;
    Changed();
}
