/*
 * Keeps lists of untyped pointers and reports additions and removals through a virtual hook,
 * Notify, on which the specialised lists build. Remove, Extract, Clear and a shrinking SetCount
 * all end in Delete, which erases the slot and then calls the hook. The object list frees an owned
 * pointer there; the component list also signs up for free notifications through a helper
 * component, so that a component destroyed elsewhere is extracted. The threaded list wraps a plain
 * one behind a recursive mutex.
 */
#include "platform/rtl/List.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstdint>

namespace {

// The largest count a list may hold: a 2 GB block of 16-byte slots.
constexpr Integer MaxListSize = 0x7FFFFFFF / 16;

const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SListCapacityError = "List capacity out of bounds (%d)";
const char* const SListCountError = "List count out of bounds (%d)";
const char* const SDuplicateItem = "List does not allow duplicates ($0%x)";

// Merge sort over [Lo, Hi) using Tmp; stays inside the bounds whatever the
// compare function answers.
void MergeSort(std::vector<Pointer>& A, std::vector<Pointer>& Tmp, std::size_t Lo, std::size_t Hi,
               TListSortCompare Compare) {
    if (Hi - Lo < 2) return;
    std::size_t Mid = Lo + (Hi - Lo) / 2;
    MergeSort(A, Tmp, Lo, Mid, Compare);
    MergeSort(A, Tmp, Mid, Hi, Compare);
    std::size_t I = Lo, J = Mid, K = Lo;
    // The right item goes first only when it sorts strictly before the left one, so equal items
    // keep their order. Merging 3 with 1, 2 gives 1, 2, 3.
    while (I < Mid && J < Hi)
        Tmp[K++] = Compare(A[J], A[I]) < 0 ? A[J++] : A[I++];
    while (I < Mid)
        Tmp[K++] = A[I++];
    while (J < Hi)
        Tmp[K++] = A[J++];
    std::copy(Tmp.begin() + static_cast<std::ptrdiff_t>(Lo), Tmp.begin() + static_cast<std::ptrdiff_t>(Hi),
              A.begin() + static_cast<std::ptrdiff_t>(Lo));
}

} // namespace

// ---------------------------------------------------------------- TList

TList::~TList() {
    TList::Clear();
}

void TList::Error(const AnsiString& Msg, Integer Data) {
    throw EListError(Msg, {Data});
}

void TList::Grow() {
    // Repeated growth from empty gives capacities 4, 8, 12, 28, 44, 60, 76 and 95; above 64 the
    // step is a quarter.
    Integer Delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    SetCapacity(FCapacity + Delta);
}

Integer TList::Add(Pointer Item) {
    Integer Result = GetCount();
    if (Result == FCapacity) Grow();
    KELDRO_ASSERT(Result < FCapacity);
    FList.push_back(Item);
    if (Item) Notify(Item, lnAdded);
    return Result;
}

void TList::Clear() {
    SetCount(0);
    SetCapacity(0);
}

void TList::Delete(Integer Index) {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    Pointer Temp = FList[static_cast<std::size_t>(Index)];
    // Erased before Notify runs, because TComponentList::Notify searches the list to learn whether
    // another copy of the pointer remains.
    FList.erase(FList.begin() + Index);
    if (Temp) Notify(Temp, lnDeleted);
}

void TList::Exchange(Integer Index1, Integer Index2) {
    if (Index1 < 0 || Index1 >= GetCount()) Error(SListIndexError, Index1);
    if (Index2 < 0 || Index2 >= GetCount()) Error(SListIndexError, Index2);
    std::swap(FList[static_cast<std::size_t>(Index1)], FList[static_cast<std::size_t>(Index2)]);
}

// Removes the first match only. Extracting nil drops the first nil entry without a notification,
// and its result looks the same as not found.
Pointer TList::Extract(Pointer Item) {
    Integer I = IndexOf(Item);
    if (I < 0) return nullptr;
    // Cleared first so that Delete does not announce it as deleted.
    FList[static_cast<std::size_t>(I)] = nullptr;
    Delete(I);
    if (Item) Notify(Item, lnExtracted);
    return Item;
}

Pointer TList::First() const {
    return Get(0);
}

Pointer TList::Last() const {
    return Get(GetCount() - 1);
}

Integer TList::IndexOf(Pointer Item) const {
    auto It = std::find(FList.begin(), FList.end(), Item);
    return It == FList.end() ? -1 : static_cast<Integer>(It - FList.begin());
}

void TList::Insert(Integer Index, Pointer Item) {
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    if (GetCount() == FCapacity) Grow();
    KELDRO_ASSERT(GetCount() < FCapacity);
    FList.insert(FList.begin() + Index, Item);
    if (Item) Notify(Item, lnAdded);
}

void TList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    if (NewIndex < 0 || NewIndex >= GetCount()) Error(SListIndexError, NewIndex);
    Pointer Item = Get(CurIndex);
    KELDRO_ASSERT(CurIndex >= 0 && CurIndex < GetCount());
    FList.erase(FList.begin() + CurIndex);
    // NewIndex is the position after the removal: moving index 0 to 2 in a, b, c, d leaves b, c, d
    // and then gives b, c, a, d. The last index also works, as it then equals the shortened size.
    FList.insert(FList.begin() + NewIndex, Item);
}

Integer TList::Remove(Pointer Item) {
    Integer Result = IndexOf(Item);
    if (Result >= 0) Delete(Result);
    return Result;
}

void TList::Pack() {
    FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end());
}

void TList::Sort(TListSortCompare Compare) {
    if (!Compare || FList.size() < 2) return;
    std::vector<Pointer> Tmp(FList.size());
    MergeSort(FList, Tmp, 0, FList.size(), Compare);
}

void TList::Assign(TList* Source) {
    if (!Source || Source == this) return;
    // Assigning a list to itself has to return before this point, since clearing would empty the
    // source.
    Clear();
    SetCapacity(Source->GetCapacity());
    for (Pointer P : Source->FList)
        Add(P);
}

TList* TList::Expand() {
    if (GetCount() == FCapacity) Grow();
    return this;
}

Pointer TList::Get(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    return FList[static_cast<std::size_t>(Index)];
}

void TList::Put(Integer Index, Pointer Item) {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    Pointer Temp = FList[static_cast<std::size_t>(Index)];
    // Storing the same pointer again must do nothing; otherwise an owning list would free an
    // object that is still in its slot.
    if (Item == Temp) return;
    FList[static_cast<std::size_t>(Index)] = Item;
    if (Temp) Notify(Temp, lnDeleted);
    if (Item) Notify(Item, lnAdded);
}

// Shrinking deletes from the end, one item at a time, so each non-nil pointer is announced.
// Growing adds nil entries and announces nothing.
void TList::SetCount(Integer NewCount) {
    if (NewCount < 0 || NewCount > MaxListSize) Error(SListCountError, NewCount);
    if (NewCount > FCapacity) SetCapacity(NewCount);
    if (NewCount > GetCount())
        FList.resize(static_cast<std::size_t>(NewCount), nullptr);
    else
        for (Integer I = GetCount() - 1; I >= NewCount; --I)
            // A Notify that changed the list may have shortened it already.
            if (I < GetCount()) Delete(I);
}

// Lowering the capacity to a value other than 0 changes only the reported number; the vector keeps
// its block. Zero gets past the first check only when the list is empty, so the swap discards no
// items.
void TList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < GetCount() || NewCapacity > MaxListSize) Error(SListCapacityError, NewCapacity);
    if (NewCapacity == FCapacity) return;
    if (NewCapacity == 0)
        std::vector<Pointer>().swap(FList);
    else if (static_cast<std::size_t>(NewCapacity) > FList.capacity())
        FList.reserve(static_cast<std::size_t>(NewCapacity));
    FCapacity = NewCapacity;
}

void TList::Notify(Pointer, TListNotification) {}

// ---------------------------------------------------------------- TObjectList

TObjectList::~TObjectList() {
    Clear();
}

void TObjectList::Notify(Pointer Ptr, TListNotification Action) {
    // Extraction arrives as lnExtracted and so does not free. Put reports the replaced object as
    // lnDeleted, which frees it when owned.
    if (FOwnsObjects && Action == lnDeleted) static_cast<TObject*>(Ptr)->Free();
    TList::Notify(Ptr, Action);
}

Integer TObjectList::FindInstanceOf(TClass AClass, bool AExact, Integer AStartAt) const {
    for (Integer I = std::max(AStartAt, 0); I < GetCount(); ++I) {
        TObject* O = GetItem(I);
        if (!O) continue;
        if (AExact ? O->ClassType() == AClass : O->InheritsFrom(AClass)) return I;
    }
    return -1;
}

// ---------------------------------------------------------------- TComponentList

// Receives the free notifications of the listed components.
class TComponentList::TNexus : public TComponent {
public:
    explicit TNexus(TComponentList* AList) : TComponent(nullptr), FList(AList) {}
    void Notification(TComponent* AComponent, TOperation Operation) override {
        if (Operation == opRemove && FList) FList->HandleFreeNotify(AComponent);
        TComponent::Notification(AComponent, Operation);
    }
    TComponentList* FList;
};

TComponentList::TComponentList() : FNexus(new TNexus(this)) {}

TComponentList::TComponentList(bool AOwnsObjects) : TObjectList(AOwnsObjects), FNexus(new TNexus(this)) {}

TComponentList::~TComponentList() {
    Clear();
    // Clear must come first, while the helper is still there to be unregistered from the
    // components. Cutting the link then keeps a late notification from reaching a list that is
    // being destroyed.
    FNexus->FList = nullptr;
    FNexus->Free();
}

void TComponentList::HandleFreeNotify(TComponent* AComponent) {
    // The component is going away by itself: drop it without freeing it.
    while (IndexOf(AComponent) >= 0)
        TList::Extract(AComponent);
}

// The free notification is cancelled only when the last copy of the component has left, as the
// same one may be listed twice. The base call comes last because it may free the component, and C
// must not be used afterwards.
void TComponentList::Notify(Pointer Ptr, TListNotification Action) {
    auto* C = static_cast<TComponent*>(Ptr);
    if (FNexus) {
        if (Action == lnAdded)
            C->FreeNotification(FNexus);
        else if (IndexOf(C) < 0)
            C->RemoveFreeNotification(FNexus);
    }
    TObjectList::Notify(Ptr, Action);
}

// ---------------------------------------------------------------- TThreadList

TThreadList::~TThreadList() {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    FList.Clear();
}

// With dupIgnore a repeated item falls through both branches and is dropped silently. dupAccept
// skips the linear search.
void TThreadList::Add(Pointer Item) {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (FDuplicates == dupAccept || FList.IndexOf(Item) < 0)
        FList.Add(Item);
    else if (FDuplicates == dupError)
        throw EListError(SDuplicateItem, {static_cast<UInt64>(reinterpret_cast<std::uintptr_t>(Item))});
}

void TThreadList::Clear() {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    FList.Clear();
}

void TThreadList::Remove(Pointer Item) {
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    FList.Remove(Item);
}

// Each call needs its own UnlockList on the same thread, and the returned pointer should not be
// used after that. The other methods may be called meanwhile, as the mutex is recursive.
TList* TThreadList::LockList() {
    FLock.lock();
    return &FList;
}

void TThreadList::UnlockList() {
    FLock.unlock();
}
