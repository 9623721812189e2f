// TCollection: an ordered, owned list of TCollectionItem objects of one
// item class (button groups, columns, stored values ...).
//
// An item joins its collection when it is created with it and leaves when
// it is freed; the collection frees the items it still holds. Every change
// ends in Update(Item) (Item null: the whole collection), except inside a
// BeginUpdate / EndUpdate bracket, which ends in one Update(null).
// Notify(Item, cnAdded / cnExtracting / cnDeleting) tells descendants of
// every item that arrives or goes. An item joins (cnAdded, Update) from
// TCollectionItem's constructor, before its own class is built: Add()
// returns it complete.
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Persistent.h"

#include <vector>

// The metaclass of the item family: the virtual constructor. Create(Collection)
// makes an item in Collection; null where the class is abstract or has no
// constructor taking the collection.
struct TCollectionItemMeta : TCreateMeta<TCollectionItem, TCollection*> {
    using TCreateMeta::TCreateMeta;
};
using TCollectionItemClass = const TCollectionItemMeta*;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
public:
    using MetaType = TCollectionItemMeta;
    K_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* Collection = nullptr);
    ~TCollectionItem() override;

    TCollection* GetCollection() const { return FCollection; }
    // Moves the item from its collection into Value (null: out of any).
    virtual void SetCollection(TCollection* Value);
    Integer GetID() const { return FID; }
    // The position in the collection; -1 outside one.
    Integer GetIndex() const;
    // Moves the item to Value within its collection.
    virtual void SetIndex(Integer Value);
    // The text designers show; the class name unless a descendant knows better.
    virtual AnsiString GetDisplayName();
    virtual void SetDisplayName(const AnsiString& Value);

    TPersistent* GetOwner() override;
    // "<collection path>[<index>]".
    AnsiString GetNamePath() override;

protected:
    // Tells the collection that this item (AllItems: every item) changed.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    Integer FID = 0;
};

class TCollection : public TPersistent {
    K_CLASS(TCollection, TPersistent)
public:
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;

    TCollectionItem* Add();
    // A new item at Index.
    TCollectionItem* Insert(Integer Index);
    // Frees the item at Index (cnDeleting first).
    void Delete(Integer Index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    // Replaces the items with copies of Source's (each item's Assign).
    void Assign(TPersistent* Source) override;
    // The item with that ID; null when there is none.
    TCollectionItem* FindItemID(Integer ID) const;

    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    // Requires: 0 <= Index < Count (else EListError "List index out of bounds (%d)").
    TCollectionItem* GetItem(Integer Index) const;
    // Assigns Value to the item at Index.
    void SetItem(Integer Index, TCollectionItem* Value);
    TCollectionItemClass GetItemClass() const { return FItemClass; }
    Integer GetUpdateCount() const { return FUpdateCount; }
    // The collection's owner (GetOwner).
    TPersistent* Owner() { return GetOwner(); }

    // "<owner path>.<property name>", or the class name when either is
    // unknown. The property name is set by the owner (SetPropName) or found
    // through CollectionPropNameHook.
    AnsiString GetNamePath() override;
    AnsiString GetPropName();
    void SetPropName(const AnsiString& Value) { FPropName = Value; }

    // Reacts to a change of Item (null: the whole collection). Nothing here.
    virtual void Update(TCollectionItem* Item);

    // Installed by the type-information layer: the name of Owner's published
    // property that holds Collection ("" when none does).
    static inline AnsiString (*CollectionPropNameHook)(TPersistent* Owner, TCollection* Collection) = nullptr;

protected:
    // Update(null) unless updates are held back.
    void Changed();
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
    // Gives a new item its name, for collections whose items have one.
    virtual void SetItemName(TCollectionItem* Item);

private:
    friend class TCollectionItem;
    // Check: refuse an item that is not of the item class (impossible to
    // tell while the item is still being constructed).
    void InsertItem(TCollectionItem* Item, bool Check);
    void RemoveItem(TCollectionItem* Item);

    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    Integer FUpdateCount = 0;
    Integer FNextID = 0;
    AnsiString FPropName;
};

// A collection that knows its owner (for name paths and streaming).
class TOwnedCollection : public TCollection {
    K_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
        : TCollection(ItemClass), FOwner(AOwner) {}
    TPersistent* GetOwner() override { return FOwner; }

private:
    TPersistent* FOwner;
};
