// Pointer lists: TList, TObjectList (frees what it owns), TComponentList
// (forgets components that are freed elsewhere) and TThreadList (a TList
// behind a lock).
//
// TList tells descendants of every pointer that enters or leaves it through
// Notify (lnAdded, lnExtracted, lnDeleted); nil entries are not announced.
// Note for descendants: the TList destructor clears the list but, being a
// destructor, reaches only TList's own Notify and Clear; a descendant that
// must see the final removals (as TObjectList does) clears in its own
// destructor.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Object.h"

#include <mutex>
#include <vector>

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
enum TDuplicates { dupIgnore, dupAccept, dupError };

// < 0, 0, > 0 as Item1 sorts before, with or after Item2.
using TListSortCompare = int (*)(Pointer Item1, Pointer Item2);

class TList : public TObject {
    K_CLASS(TList, TObject)
public:
    TList() = default;
    ~TList() override;

    Integer Add(Pointer Item);
    virtual void Clear();
    // Requires: 0 <= Index < Count (else EListError "List index out of bounds (%d)").
    void Delete(Integer Index);
    void Exchange(Integer Index1, Integer Index2);
    // Removes Item without deleting it (lnExtracted); returns it, or nil when absent.
    Pointer Extract(Pointer Item);
    Pointer First() const;
    Pointer Last() const;
    Integer IndexOf(Pointer Item) const;
    // Requires: 0 <= Index <= Count.
    void Insert(Integer Index, Pointer Item);
    // Moves an item; no notifications.
    void Move(Integer CurIndex, Integer NewIndex);
    // Removes the first occurrence; returns its former index or -1.
    Integer Remove(Pointer Item);
    // Drops every nil entry.
    void Pack();
    // Stable, and safe with any compare function (an inconsistent one gives
    // some order, never a crash).
    void Sort(TListSortCompare Compare);
    void Assign(TList* Source);
    TList* Expand();

    Pointer Get(Integer Index) const;
    void Put(Integer Index, Pointer Item);
    Pointer GetItem(Integer Index) const { return Get(Index); }
    void SetItem(Integer Index, Pointer Item) { Put(Index, Item); }
    Integer GetCount() const { return static_cast<Integer>(FList.size()); }
    // Growing fills with nil; shrinking deletes from the end (lnDeleted).
    void SetCount(Integer NewCount);
    Integer GetCapacity() const { return FCapacity; }
    void SetCapacity(Integer NewCapacity);
    // The items themselves, valid until the list changes.
    Pointer* List() { return FList.data(); }

    // Raises EListError with Msg formatted with Data.
    [[noreturn]] static void Error(const AnsiString& Msg, Integer Data);

protected:
    virtual void Notify(Pointer Ptr, TListNotification Action);
    void Grow();

private:
    std::vector<Pointer> FList;
    // The capacity as the caller sees it (at least Count).
    Integer FCapacity = 0;
};

// A list of objects that, while OwnsObjects, frees every object deleted
// from it (Delete, Remove, Clear, shrinking Count, its own destruction).
// Extract takes an object out without freeing it.
class TObjectList : public TList {
    K_CLASS(TObjectList, TList)
public:
    TObjectList() = default;
    explicit TObjectList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
    ~TObjectList() override;

    Integer Add(TObject* AObject) { return TList::Add(AObject); }
    void Insert(Integer Index, TObject* AObject) { TList::Insert(Index, AObject); }
    Integer IndexOf(TObject* AObject) const { return TList::IndexOf(AObject); }
    Integer Remove(TObject* AObject) { return TList::Remove(AObject); }
    TObject* Extract(TObject* Item) { return static_cast<TObject*>(TList::Extract(Item)); }
    TObject* First() const { return static_cast<TObject*>(TList::First()); }
    TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
    TObject* GetItem(Integer Index) const { return static_cast<TObject*>(Get(Index)); }
    void SetItem(Integer Index, TObject* AObject) { Put(Index, AObject); }
    // The index of the first object of class AClass (or of a descendant
    // unless AExact) from AStartAt on; -1 when there is none.
    Integer FindInstanceOf(TClass AClass, bool AExact = true, Integer AStartAt = 0) const;

    bool GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

protected:
    void Notify(Pointer Ptr, TListNotification Action) override;

private:
    bool FOwnsObjects = true;
};

// A list of components that drops a component freed elsewhere.
class TComponentList : public TObjectList {
    K_CLASS(TComponentList, TObjectList)
public:
    TComponentList();
    explicit TComponentList(bool AOwnsObjects);
    ~TComponentList() override;

    Integer Add(TComponent* AComponent) { return TList::Add(AComponent); }
    void Insert(Integer Index, TComponent* AComponent) { TList::Insert(Index, AComponent); }
    Integer IndexOf(TComponent* AComponent) const { return TList::IndexOf(AComponent); }
    Integer Remove(TComponent* AComponent) { return TList::Remove(AComponent); }
    TComponent* Extract(TComponent* Item) { return static_cast<TComponent*>(TList::Extract(Item)); }
    TComponent* First() const { return static_cast<TComponent*>(TList::First()); }
    TComponent* Last() const { return static_cast<TComponent*>(TList::Last()); }
    TComponent* GetItem(Integer Index) const { return static_cast<TComponent*>(Get(Index)); }
    void SetItem(Integer Index, TComponent* AComponent) { Put(Index, AComponent); }

protected:
    void Notify(Pointer Ptr, TListNotification Action) override;

private:
    class TNexus;
    void HandleFreeNotify(TComponent* AComponent);
    TNexus* FNexus = nullptr;
};

// A TList shared between threads. LockList returns the list with the lock
// held (re-entrant on one thread) until UnlockList.
class TThreadList : public TObject {
    K_CLASS(TThreadList, TObject)
public:
    TThreadList() = default;
    ~TThreadList() override;

    // With dupIgnore (the default) an item already present is not added
    // again; dupError raises EListError "List does not allow duplicates ($0%x)".
    void Add(Pointer Item);
    void Clear();
    void Remove(Pointer Item);
    TList* LockList();
    void UnlockList();

    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

private:
    TList FList;
    std::recursive_mutex FLock;
    TDuplicates FDuplicates = dupIgnore;
};
