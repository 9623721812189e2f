// The default-editor registries: which repository item shows a value when a
// column names no editor of its own. One is keyed by value type class, the
// other by data-set field (data type, lookup, currency). Entries are kept
// sorted by key, then priority, both descending; the items belong to their
// repository, and an item that goes leaves every list.
#pragma once

#include "ui/editframework/cxEditRepository.h"
#include "ui/foundation/cxClasses.h"

#include <climits>
#include <cstdint>
#include <vector>

class TField;
class TcxValueType;

struct TcxEditRegisteredRepositoryItemsEntry {
    // A value type class reference or a field data type; 0 in the default list.
    std::intptr_t Key;
    int Priority;
    TcxEditRepositoryItem* Item;
};
using TcxEditRegisteredRepositoryItemsList = std::vector<TcxEditRegisteredRepositoryItemsEntry>;

// The priority that matches any priority when searching.
constexpr int cxAnyPriority = INT_MAX;

class TcxEditRegisteredRepositoryItems : public TcxInterfacedPersistent, public IcxEditRepositoryItemListener {
    K_CLASS(TcxEditRegisteredRepositoryItems, TcxInterfacedPersistent)
public:
    TcxEditRegisteredRepositoryItems() = default;
    ~TcxEditRegisteredRepositoryItems() override;

    void ItemRemoved(TcxEditRepositoryItem* Sender) override;
    void ItemPropertiesChanged(TcxEditRepositoryItem* Sender) override { PropertiesChanged(Sender); }
    virtual void PropertiesChanged(TcxEditRepositoryItem* Sender) {
        (void)Sender;
        Changed();
    }
    // Inserts (Key, Priority) in its sorted place unless present; answers its index.
    virtual int InsertEntry(TcxEditRegisteredRepositoryItemsList& List, std::intptr_t Key,
                            TcxEditRepositoryItem* Item, int Priority);
    virtual void Changed() {}
    // The item of the first (highest-priority) default entry, or none.
    virtual TcxEditRepositoryItem* GetDefaultItem();
    // The item registered for a non-zero key, else the default item.
    virtual TcxEditRepositoryItem* GetItem(std::intptr_t Key);
    virtual void AddDefaultItem(TcxEditRepositoryItem* Item, int Priority);
    virtual void AddItem(std::intptr_t Key, TcxEditRepositoryItem* Item, int Priority);
    virtual void RemoveDefaultItem(int Priority);
    virtual void RemoveItem(std::intptr_t Key, int Priority);

    TcxEditRepositoryItem* GetItemByValueTypeClass(const TcxValueType* AValueTypeClass);
    void AddItemByValueTypeClass(const TcxValueType* AValueTypeClass, TcxEditRepositoryItem* Item, int Priority);
    void RemoveItemByValueTypeClass(const TcxValueType* AValueTypeClass, int Priority);

    // Binary search of a sorted list: whether (Key, Priority) is there, and
    // the index where it is or belongs.
    static bool Find(const TcxEditRegisteredRepositoryItemsList& List, std::intptr_t Key, int Priority,
                     int& Index);
    const TcxEditRegisteredRepositoryItemsList& GetDefaultItems() const { return FDefaultItems; }
    const TcxEditRegisteredRepositoryItemsList& GetItems() const { return FItems; }

protected:
    void RemoveEntry(TcxEditRegisteredRepositoryItemsList& List, std::intptr_t Key, int Priority);
    void RemoveItemFrom(TcxEditRegisteredRepositoryItemsList& List, TcxEditRepositoryItem* Item);
    void Clear(TcxEditRegisteredRepositoryItemsList& List);
    TcxEditRegisteredRepositoryItemsList FDefaultItems;
    TcxEditRegisteredRepositoryItemsList FItems;
    bool FDestroying = false;
};

// Keyed by value type class.
class TcxEditDataRegisteredRepositoryItems : public TcxEditRegisteredRepositoryItems {
    K_CLASS(TcxEditDataRegisteredRepositoryItems, TcxEditRegisteredRepositoryItems)
};

// Keyed by field data type (its low 7 bits), with lists for currency and
// lookup fields.
class TcxEditDBRegisteredRepositoryItems : public TcxEditRegisteredRepositoryItems {
    K_CLASS(TcxEditDBRegisteredRepositoryItems, TcxEditRegisteredRepositoryItems)
public:
    TcxEditDBRegisteredRepositoryItems() = default;
    ~TcxEditDBRegisteredRepositoryItems() override;
    void ItemRemoved(TcxEditRepositoryItem* Sender) override;

    TcxEditRepositoryItem* GetItemByField(TField* AField);
    TcxEditRepositoryItem* GetCurrencyItem();
    TcxEditRepositoryItem* GetLookupItem();
    void AddCurrencyItem(int Priority, TcxEditRepositoryItem* Item);
    void AddLookupItem(int Priority, TcxEditRepositoryItem* Item);
    TcxEditRepositoryItem* GetItemByFieldType(int ADataType);
    void AddItemByFieldType(int ADataType, int Priority, TcxEditRepositoryItem* Item);
    void RemoveItemByFieldType(int ADataType, int Priority);

private:
    TcxEditRegisteredRepositoryItemsList FCurrencyItems;
    TcxEditRegisteredRepositoryItemsList FLookupItems;
};

// The field's class publishes "currency" (any case) as a Boolean that is True.
bool IsCurrencyField(TField* AField);

// The value-type registry, made and filled on first use.
TcxEditDataRegisteredRepositoryItems* GetEditRepositoryItemsRegistry();
// The field registry, made and filled on first use.
TcxEditDBRegisteredRepositoryItems* GetDBEditRepositoryItemsRegistry();
