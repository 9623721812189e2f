/*
 * Keeps the registries that choose a repository item, and with it an editor, for a value type or a
 * database field. Each list is sorted by descending key and priority, searched by bisection, and
 * changed through InsertEntry and RemoveEntry, which also attach and detach the registry as the
 * item's listener. Lookups that find no entry fall back to the default item. The two global
 * registries are built with their standard items on first use, and their getters return nullptr
 * once the registry has been torn down at program end.
 */
#include "ui/editors/cxEditRegisteredRepositoryItems.h"

#include "platform/db/FieldTypes.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/cxValueType.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/editors/cxEditRepositoryItems.h"

#include <memory>

namespace {

// Three-way: class references as keys span the whole address range, where
// a difference overflows and breaks the order.
template <class T> int Compare(T A, T B) {
    return A < B ? -1 : (A > B ? 1 : 0);
}

// The key decides first and the priority breaks ties. With cxAnyPriority the priority is ignored,
// so an entry with the right key matches whatever its priority is.
int CompareEntry(std::intptr_t Key, int Priority, const TcxEditRegisteredRepositoryItemsEntry& E) {
    if (Key != E.Key || Priority == cxAnyPriority) return Compare(Key, E.Key);
    return Compare(Priority, E.Priority);
}

// Adding, finding and removing by field type all apply this mask, so they agree on the cell: 0x81
// and 0x01 both give key 1.
constexpr int cxFieldTypeMask = 0x7F;

// Dates and time stamps are edited with the date editor, each value type
// with an item of its own: configuring one leaves the other as it was.
void RegisterDateItems(TcxEditDataRegisteredRepositoryItems* R) {
    for (TcxValueTypeClass Type :
         {cxValueTypeClass<TcxDateTimeValueType>(), cxValueTypeClass<TcxSQLTimeStampValueType>()})
        R->AddItemByValueTypeClass(
            Type, GetDefaultEditRepository()->CreateItem(TcxEditRepositoryDateItem::ClassRef()), -1);
}

// The field registry holds one cell per field data type, and each cell that
// names a class gets a new item: dates, date-times and time stamps are
// configured apart.
void RegisterDateFieldItems(TcxEditDBRegisteredRepositoryItems* R) {
    for (const int Type : {ftDate, ftDateTime, ftTimeStamp})
        R->AddItemByFieldType(Type, -1,
                              GetDefaultEditRepository()->CreateItem(TcxEditRepositoryDateItem::ClassRef()));
}

} // namespace

// --- the base registry

TcxEditRegisteredRepositoryItems::~TcxEditRegisteredRepositoryItems() {
    // Set before the lists are emptied, because RemoveEntry calls Changed for every entry it takes
    // out.
    FDestroying = true;
    Clear(FDefaultItems);
    Clear(FItems);
}

// Returns the matching position in Index, or on failure the place where the pair has to be
// inserted to keep the order. With keys 9, 7, 4 and a search for 5, the middle entry 7 sends it
// right, 4 sends it left, and Index ends as 2, between 7 and 4. An empty list gives 0.
bool TcxEditRegisteredRepositoryItems::Find(const TcxEditRegisteredRepositoryItemsList& List,
                                            std::intptr_t Key, int Priority, int& Index) {
    int L = 0, H = static_cast<int>(List.size()) - 1;
    while (L <= H) {
        const int M = L + (H - L) / 2;
        // Descending: a larger wanted pair lies before the entry.
        const int C = CompareEntry(Key, Priority, List[static_cast<std::size_t>(M)]);
        if (C == 0) {
            Index = M;
            return true;
        }
        if (C > 0)
            H = M - 1;
        else
            L = M + 1;
    }
    Index = L;
    return false;
}

int TcxEditRegisteredRepositoryItems::InsertEntry(TcxEditRegisteredRepositoryItemsList& List,
                                                  std::intptr_t Key, TcxEditRepositoryItem* Item,
                                                  int Priority) {
    int Index;
    // A key and priority already taken keep their old item: the new one is neither stored nor
    // listened to, and Changed is not called. To replace an item, remove its entry first.
    if (Find(List, Key, Priority, Index)) return Index;
    List.insert(List.begin() + Index, {Key, Priority, Item});
    // Each entry made attaches the registry once, and RemoveEntry detaches it once. The list holds
    // a plain pointer and never deletes the item.
    Item->AddListener(this);
    Changed();
    return Index;
}

void TcxEditRegisteredRepositoryItems::RemoveEntry(TcxEditRegisteredRepositoryItemsList& List,
                                                   std::intptr_t Key, int Priority) {
    int Index;
    if (!Find(List, Key, Priority, Index)) return;
    List[static_cast<std::size_t>(Index)].Item->RemoveListener(this);
    List.erase(List.begin() + Index);
    Changed();
}

void TcxEditRegisteredRepositoryItems::RemoveItemFrom(TcxEditRegisteredRepositoryItemsList& List,
                                                      TcxEditRepositoryItem* Item) {
    // Runs backwards, so an erased entry shifts only those already visited. Key and priority are
    // passed by value, which matters because E refers into the list being erased from.
    for (int I = static_cast<int>(List.size()) - 1; I >= 0; --I) {
        const auto& E = List[static_cast<std::size_t>(I)];
        if (E.Item == Item) RemoveEntry(List, E.Key, E.Priority);
    }
}

void TcxEditRegisteredRepositoryItems::Clear(TcxEditRegisteredRepositoryItemsList& List) {
    // The pair of the last entry is always found while the list is in order, so each round removes
    // one entry and the loop ends.
    while (!List.empty())
        RemoveEntry(List, List.back().Key, List.back().Priority);
}

// Drops every entry that refers to the item, so no list keeps a pointer to it. A derived registry
// with further lists must extend this, as the field registry does.
void TcxEditRegisteredRepositoryItems::ItemRemoved(TcxEditRepositoryItem* Sender) {
    RemoveItemFrom(FDefaultItems, Sender);
    RemoveItemFrom(FItems, Sender);
}

TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::GetDefaultItem() {
    // All default entries share key 0, so the descending order puts the highest priority in front:
    // with priorities 2 and -1, the item added with 2 is returned. The result is nullptr when no
    // default is registered.
    return FDefaultItems.empty() ? nullptr : FDefaultItems.front().Item;
}

TcxEditRepositoryItem* TcxEditRegisteredRepositoryItems::GetItem(std::intptr_t Key) {
    int Index;
    // Key 0 is never looked up: a null value type class, or a field type whose masked bits are all
    // zero, goes straight to the default item.
    if (Key != 0 && Find(FItems, Key, cxAnyPriority, Index))
        return FItems[static_cast<std::size_t>(Index)].Item;
    return GetDefaultItem();
}

void TcxEditRegisteredRepositoryItems::AddDefaultItem(TcxEditRepositoryItem* Item, int Priority) {
    InsertEntry(FDefaultItems, 0, Item, Priority);
}

void TcxEditRegisteredRepositoryItems::AddItem(std::intptr_t Key, TcxEditRepositoryItem* Item, int Priority) {
    InsertEntry(FItems, Key, Item, Priority);
}

void TcxEditRegisteredRepositoryItems::RemoveDefaultItem(int Priority) {
    RemoveEntry(FDefaultItems, 0, Priority);
}

void TcxEditRegisteredRepositoryItems::RemoveItem(std::intptr_t Key, int Priority) {
    RemoveEntry(FItems, Key, Priority);
}

TcxEditRepositoryItem*
TcxEditRegisteredRepositoryItems::GetItemByValueTypeClass(const TcxValueType* AValueTypeClass) {
    // The address of the class reference serves as the key, so an entry matches this very class
    // only and not its descendants.
    return GetItem(reinterpret_cast<std::intptr_t>(AValueTypeClass));
}

void TcxEditRegisteredRepositoryItems::AddItemByValueTypeClass(const TcxValueType* AValueTypeClass,
                                                               TcxEditRepositoryItem* Item, int Priority) {
    AddItem(reinterpret_cast<std::intptr_t>(AValueTypeClass), Item, Priority);
}

void TcxEditRegisteredRepositoryItems::RemoveItemByValueTypeClass(const TcxValueType* AValueTypeClass,
                                                                  int Priority) {
    RemoveItem(reinterpret_cast<std::intptr_t>(AValueTypeClass), Priority);
}

// --- the field registry

TcxEditDBRegisteredRepositoryItems::~TcxEditDBRegisteredRepositoryItems() {
    // These two lists must be emptied here: they are gone by the time the base destructor runs,
    // and their items would keep a destroyed listener.
    FDestroying = true;
    Clear(FCurrencyItems);
    Clear(FLookupItems);
}

void TcxEditDBRegisteredRepositoryItems::ItemRemoved(TcxEditRepositoryItem* Sender) {
    TcxEditRegisteredRepositoryItems::ItemRemoved(Sender);
    RemoveItemFrom(FCurrencyItems, Sender);
    RemoveItemFrom(FLookupItems, Sender);
}

// The order of the tests sets the precedence: a lookup field gets the lookup item whatever its
// data type, and a numeric currency field gets the currency item ahead of the one for its type.
TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetItemByField(TField* AField) {
    if (!AField) return GetDefaultItem();
    if (AField->GetFieldKind() == fkLookup) return GetLookupItem();
    if (dynamic_cast<TNumericField*>(AField) && IsCurrencyField(AField)) return GetCurrencyItem();
    return GetItemByFieldType(AField->GetDataType());
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetCurrencyItem() {
    return FCurrencyItems.empty() ? GetDefaultItem() : FCurrencyItems.front().Item;
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetLookupItem() {
    return FLookupItems.empty() ? GetDefaultItem() : FLookupItems.front().Item;
}

void TcxEditDBRegisteredRepositoryItems::AddCurrencyItem(int Priority, TcxEditRepositoryItem* Item) {
    InsertEntry(FCurrencyItems, 0, Item, Priority);
}

void TcxEditDBRegisteredRepositoryItems::AddLookupItem(int Priority, TcxEditRepositoryItem* Item) {
    InsertEntry(FLookupItems, 0, Item, Priority);
}

TcxEditRepositoryItem* TcxEditDBRegisteredRepositoryItems::GetItemByFieldType(int ADataType) {
    return GetItem(ADataType & cxFieldTypeMask);
}

void TcxEditDBRegisteredRepositoryItems::AddItemByFieldType(int ADataType, int Priority,
                                                            TcxEditRepositoryItem* Item) {
    AddItem(ADataType & cxFieldTypeMask, Item, Priority);
}

void TcxEditDBRegisteredRepositoryItems::RemoveItemByFieldType(int ADataType, int Priority) {
    RemoveItem(ADataType & cxFieldTypeMask, Priority);
}

bool IsCurrencyField(TField* AField) {
    // The property must exist before its value is read, as not every field class publishes it.
    if (!AField || !GetPropInfo(AField, "currency")) return false;
    const Variant V = GetPropValue(AField, "currency", false);
    // A value that does not arrive as a Boolean counts as not currency.
    return VarType(V) == varBoolean && V.AsBoolean();
}

// --- the two registries and their default entries

namespace {

void AddTimeFieldItem(TcxEditDBRegisteredRepositoryItems* R) {
    R->AddItemByFieldType(ftTime, -1,
                          GetDefaultEditRepository()->CreateItem(TcxEditRepositoryTimeItem::ClassRef()));
}

// Lookup fields of any data type: the lookup combo box as a plain list
// under the cell.
void AddLookupEntries(TcxEditDBRegisteredRepositoryItems* R) {
    // The cast holds because the item is created from that very class reference. The properties
    // are set before AddLookupItem attaches the registry as a listener.
    auto* Item = static_cast<TcxEditRepositoryLookupComboBoxItem*>(
        GetDefaultEditRepository()->CreateItem(TcxEditRepositoryLookupComboBoxItem::ClassRef()));
    TcxLookupComboBoxProperties* P = Item->GetProperties();
    P->GetListOptions()->SetGridLines(glNone);
    P->GetListOptions()->SetShowHeader(false);
    P->SetDropDownListStyle(lsEditFixedList);
    R->AddLookupItem(-1, Item);
}

// Graphic fields edit in the image editor; the other binary fields in the
// blob editor, each data type with an item of its own.
void RegisterPictureFieldItems(TcxEditDBRegisteredRepositoryItems* R) {
    R->AddItemByFieldType(ftGraphic, -1,
                          GetDefaultEditRepository()->CreateItem(TcxEditRepositoryImageItem::ClassRef()));
    for (int Type : {ftBytes, ftVarBytes, ftBlob, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary})
        R->AddItemByFieldType(Type, -1,
                              GetDefaultEditRepository()->CreateItem(TcxEditRepositoryBlobItem::ClassRef()));
}

// The registries go at program end before the default repository, whose
// items then tell the editors and columns still alive: those must learn the
// registry is gone (nullptr) rather than read a destroyed one.
template <class T> struct TRegistryHolder {
    std::unique_ptr<T> Registry;
    bool* Gone;
    // The flag goes up first, so a getter called while the registry is being destroyed already
    // returns nullptr.
    ~TRegistryHolder() {
        *Gone = true;
        Registry.reset();
    }
};

// Plain flags with no destructor, so they can still be read after the holders are gone.
bool DataRegistryGone = false;
bool DBRegistryGone = false;

} // namespace

TcxEditDataRegisteredRepositoryItems* GetEditRepositoryItemsRegistry() {
    if (DataRegistryGone) return nullptr;
    // The holder is initialised in place, with no temporary whose destructor would raise the flag
    // early. The helpers take the new registry as a parameter and must not call this getter:
    // entering it again during the initialisation is undefined behaviour.
    static TRegistryHolder<TcxEditDataRegisteredRepositoryItems> Holder{[] {
        auto R = std::make_unique<TcxEditDataRegisteredRepositoryItems>();
        R->AddDefaultItem(GetDefaultEditRepository()->CreateItem(TcxEditRepositoryTextItem::ClassRef()), -1);
        R->AddItemByValueTypeClass(cxValueTypeClass<TcxBooleanValueType>(),
                                   GetDefaultEditRepository()->CreateItem(TcxEditRepositoryCheckBoxItem::ClassRef()),
                                   -1);
        // Currency and BCD values: the currency edit.
        for (TcxValueTypeClass Type :
             {cxValueTypeClass<TcxCurrencyValueType>(), cxValueTypeClass<TcxFMTBcdValueType>()})
            R->AddItemByValueTypeClass(
                Type, GetDefaultEditRepository()->CreateItem(TcxEditRepositoryCurrencyItem::ClassRef()), -1);
        RegisterDateItems(R.get());
        return R;
    }(), &DataRegistryGone};
    return Holder.Registry.get();
}

TcxEditDBRegisteredRepositoryItems* GetDBEditRepositoryItemsRegistry() {
    if (DBRegistryGone) return nullptr;
    static TRegistryHolder<TcxEditDBRegisteredRepositoryItems> Holder{[] {
        auto R = std::make_unique<TcxEditDBRegisteredRepositoryItems>();
        // Standard entries use priority -1, so a default, currency or lookup item added later with
        // a higher priority goes in front and is chosen instead.
        R->AddDefaultItem(GetDefaultEditRepository()->CreateItem(TcxEditRepositoryMaskItem::ClassRef()), -1);
        R->AddItemByFieldType(
            ftBoolean, -1, GetDefaultEditRepository()->CreateItem(TcxEditRepositoryCheckBoxItem::ClassRef()));
        R->AddItemByFieldType(ftMemo, -1,
                              GetDefaultEditRepository()->CreateItem(TcxEditRepositoryMemoItem::ClassRef()));
        AddTimeFieldItem(R.get());
        AddLookupEntries(R.get());
        R->AddCurrencyItem(-1, GetDefaultEditRepository()->CreateItem(TcxEditRepositoryCurrencyItem::ClassRef()));
        RegisterDateFieldItems(R.get());
        RegisterPictureFieldItems(R.get());
        return R;
    }(), &DBRegistryGone};
    return Holder.Registry.get();
}
