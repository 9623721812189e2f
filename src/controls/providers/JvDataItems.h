// Items and item lists of a provider's tree: an item has an ID and belongs
// to one list; it gets children through a list of its own, which it then
// answers for. The list kept in an object list, its management extension
// and the lookups by ID, ID path and index path.
#pragma once

#include "controls/providers/JvDataProviderIntf.h"
#include "controls/providers/JvExtensible.h"

class TJvBaseDataItemSubItems;

class TJvBaseDataItem : public TExtensibleInterfacedPersistent, public IJvDataItem {
public:
    // The virtual constructor: Create(List).
    using MetaType = TCreateMeta<TJvBaseDataItem, IJvDataItems*>;
    K_CLASS(TJvBaseDataItem, TExtensibleInterfacedPersistent)
public:
    explicit TJvBaseDataItem(IJvDataItems* AOwner);

    // Counted only in dynamic lists; every reference briefly clears the
    // provider's current context.
    Integer _AddRef() override;
    Integer _Release() override;

    TInterfacePtr<IJvDataItems> OwnerList() override { return FItems; }
    Integer IndexInList() override;
    TObject* Implementer() override { return this; }
    TJvDataItemID ItemID() override { return FID; }
    void NotifyContextDestroying(IJvDataContext* Context) override;
    bool IsAncestorOf(IJvDataItem* Item, bool DirectOnly) override;
    bool CanDelete() override { return true; }

    const TJvDataItemID& GetID() const { return FID; }
    void SetID(const TJvDataItemID& Value) { FID = Value; }
    TPersistent* GetOwner() override;
    AnsiString GetNamePath() override;
    void RevertContextValues();
    bool ContextValuesAreDefault();
    // SubItems: the child list as one collection entry, when there is one.
    void DefineProperties(TFiler* Filer) override;
    static void Published(TPublisher& P);

protected:
    // 30 upper-case hexadecimal digits: the first 15 bytes of a new GUID.
    virtual void InitID();

private:
    void ReadSubItems(TReader* Reader);
    void WriteSubItems(TWriter* Writer);
    IJvDataItems* FItems;
    TInterfacePtr<IJvDataItems> FItemsIntf;
    TJvDataItemID FID;
};

class TJvBaseDataItems : public TExtensibleInterfacedPersistent,
                         public IJvDataItemIDLookup,
                         public IJvDataItems {
public:
    // The virtual constructor: Create(Parent).
    using MetaType = TCreateMeta<TJvBaseDataItems, IJvDataItem*>;
    K_CLASS(TJvBaseDataItems, TExtensibleInterfacedPersistent)
public:
    TJvBaseDataItems() = default;
    explicit TJvBaseDataItems(IJvDataProvider* Provider);
    explicit TJvBaseDataItems(IJvDataItem* Parent);
    ~TJvBaseDataItems() override;

    virtual void InternalAdd(IJvDataItem* Item) = 0;
    virtual void InternalDelete(Integer Index) = 0;
    virtual void InternalMove(Integer OldIndex, Integer NewIndex) = 0;
    virtual bool IsStreamableItem(IJvDataItem* Item);

    TInterfacePtr<IJvDataItem> FindByIDPath(const AnsiString& Path) override;
    TInterfacePtr<IJvDataItem> FindByIndexPath(const std::vector<Integer>& Path) override;
    TInterfacePtr<IJvDataItem> ParentItem() override { return FParent; }
    TInterfacePtr<IJvDataProvider> OwningProvider() override { return FProvider; }
    TObject* Implementer() override { return this; }
    bool ItemsAreDynamic() override { return true; }
    void NotifyContextDestroying(IJvDataContext* Context) override;
    TInterfacePtr<IJvDataItem> LocateByID(const AnsiString& ID, bool Recursive) override;

    // The sub-items extension forgets itself here when it goes first.
    void SubItemsGone() { FSubItems = nullptr; }
    // Items: one collection entry per streamable item, always written.
    // Reading adds the items without notifying the provider.
    void DefineProperties(TFiler* Filer) override;

private:
    void ReadItems(TReader* Reader);
    void WriteItems(TWriter* Writer);
    IJvDataItem* FParent = nullptr;
    TInterfacePtr<IJvDataItem> FParentIntf;
    TInterfacePtr<IJvDataProvider> FProvider;
    TJvBaseDataItemSubItems* FSubItems = nullptr;
};

// Owns its items, which are not reference counted.
class TJvDataItemsList : public TJvBaseDataItems {
    K_CLASS(TJvDataItemsList, TJvBaseDataItems)
public:
    using TJvBaseDataItems::TJvBaseDataItems;
    ~TJvDataItemsList() override;

    void InternalAdd(IJvDataItem* Item) override;
    void InternalDelete(Integer Index) override;
    void InternalMove(Integer OldIndex, Integer NewIndex) override;
    Integer ItemCount() override { return static_cast<Integer>(FList.size()); }
    // Raises EListError for an index out of range.
    TInterfacePtr<IJvDataItem> ItemAt(Integer Index) override;
    bool ItemsAreDynamic() override { return false; }
    Integer IndexOfObject(TObject* Item) const;

private:
    std::vector<TJvBaseDataItem*> FList;
};

// Base of item extensions: answers from itself first; a service-only
// interface it lacks is refused rather than passed to the item.
class TJvDataItemAggregatedObject : public TAggregatedPersistentEx {
    K_CLASS(TJvDataItemAggregatedObject, TAggregatedPersistentEx)
public:
    using TAggregatedPersistentEx::TAggregatedPersistentEx;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    virtual void NotifyContextDestroying(IJvDataContext* Context) { (void)Context; }
    TInterfacePtr<IJvDataItem> OwnerItem();
};

// Base of list extensions.
class TJvDataItemsAggregatedObject : public TAggregatedPersistentEx {
    K_CLASS(TJvDataItemsAggregatedObject, TAggregatedPersistentEx)
public:
    using TAggregatedPersistentEx::TAggregatedPersistentEx;
    virtual void NotifyContextDestroying(IJvDataContext* Context) { (void)Context; }
    TInterfacePtr<IJvDataItems> OwnerItems();
    // Raises EInvalidCast when the owner is no item list.
    TJvBaseDataItems* OwnerItemsObject();
};

// Links an item to its child list: the item answers IJvDataItems with the
// list, and every other interface the list offers.
class TJvBaseDataItemSubItems : public TJvDataItemAggregatedObject {
    K_CLASS(TJvBaseDataItemSubItems, TJvDataItemAggregatedObject)
public:
    TJvBaseDataItemSubItems(TExtensibleInterfacedPersistent* AOwner, TJvBaseDataItems* Items);
    ~TJvBaseDataItemSubItems() override;
    bool GetInterface(const TGUID& IID, void*& Obj) override;
    TJvBaseDataItems* ItemsObject() const { return FItemsObject; }

private:
    TInterfacePtr<IJvDataItems> FItems;
    TJvBaseDataItems* FItemsObject;
};

class TJvBaseDataItemsManagement : public TJvDataItemsAggregatedObject, public IJvDataItemsManagement {
    K_CLASS(TJvBaseDataItemsManagement, TJvDataItemsAggregatedObject)
public:
    using TJvDataItemsAggregatedObject::TJvDataItemsAggregatedObject;
};

class TJvBaseDataItemsListManagement : public TJvBaseDataItemsManagement {
    K_CLASS(TJvBaseDataItemsListManagement, TJvBaseDataItemsManagement)
public:
    using TJvBaseDataItemsManagement::TJvBaseDataItemsManagement;
    TInterfacePtr<IJvDataItem> AppendItem(IJvDataItem* Item) override;
    // Not offered by object lists: raises EAbstractError.
    TInterfacePtr<IJvDataItem> NewItem(TClass ItemClass) override;
    void RemoveAll() override;
    // Raises EJvDataItems for an item that cannot be deleted.
    void DeleteAt(Integer Index) override;
    void DeleteItem(TInterfacePtr<IJvDataItem>& Item) override;

private:
    TJvDataItemsList* List();
};
