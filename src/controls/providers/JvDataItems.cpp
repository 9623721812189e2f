/*
 * Keeps a tree of items and lists: an item reaches its children through an extension that hands
 * out the child list's interfaces. Lookups, context notices and streaming go down by asking an
 * item for IJvDataItems, and go up from a list to its parent item and on to that item's list.
 * Object lists own their items and free them directly, so interface pointers to such items count
 * nothing and must be dropped before the item is freed. The management extension puts its changes
 * between a changing and a changed notice to the provider.
 */
#include "controls/providers/JvDataItems.h"

#include "controls/providers/JvNamePath.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"

#include <cstring>

// ---- items

TJvBaseDataItem::TJvBaseDataItem(IJvDataItems* AOwner) : FItems(AOwner) {
    // The counted reference is taken only for dynamic lists. Otherwise FItems is a plain pointer
    // and the list has to outlive the item, since even _Release reads FItems.
    if (FItems && FItems->ItemsAreDynamic()) FItemsIntf = FItems;
    InitID();
}

void TJvBaseDataItem::InitID() {
    TGUID Guid;
    CoCreateGuid(Guid);
    unsigned char Bytes[sizeof(TGUID)];
    std::memcpy(Bytes, &Guid, sizeof(TGUID));
    static const char Hex[] = "0123456789ABCDEF";
    FID.clear();
    for (int I = 0; I < 15; ++I) {
        // High half of the byte first: 0xA7 adds "A7".
        FID += Hex[Bytes[I] >> 4];
        FID += Hex[Bytes[I] & 0xF];
    }
}

// Returns -1, and counts nothing, without a list or in a list that is not dynamic. The guard is
// declared after Provider, so the null context is popped before the local provider reference is
// dropped, also when counting raises.
Integer TJvBaseDataItem::_AddRef() {
    TInterfacePtr<IJvDataProvider> Provider = FItems ? FItems->OwningProvider() : nullptr;
    if (Provider) Provider->PushContext(nullptr);
    ScopeGuard Pop([&] {
        if (Provider) Provider->PopContext();
    });
    if (FItems && FItems->ItemsAreDynamic()) return TExtensibleInterfacedPersistent::_AddRef();
    return -1;
}

Integer TJvBaseDataItem::_Release() {
    TInterfacePtr<IJvDataProvider> Provider = FItems ? FItems->OwningProvider() : nullptr;
    if (Provider) Provider->PushContext(nullptr);
    ScopeGuard Pop([&] {
        if (Provider) Provider->PopContext();
    });
    // Should this call destroy the item, the guard still works: it uses the local Provider and no
    // member of the item.
    if (FItems && FItems->ItemsAreDynamic()) return TExtensibleInterfacedPersistent::_Release();
    return -1;
}

// Compares interface pointers, not IDs, so items with equal IDs are told apart. Gives -1 without a
// list or when the list does not hold the item.
Integer TJvBaseDataItem::IndexInList() {
    if (!FItems) return -1;
    for (Integer I = FItems->ItemCount() - 1; I >= 0; --I)
        if (FItems->ItemAt(I).Get() == static_cast<IJvDataItem*>(this)) return I;
    return -1;
}

// Extensions hear of it first, then the child list, which passes it on to its own items; the
// notice so reaches the whole subtree. Extensions not derived from TJvDataItemAggregatedObject are
// skipped.
void TJvBaseDataItem::NotifyContextDestroying(IJvDataContext* Context) {
    for (Integer I = 0; I < ImplementerCount(); ++I)
        if (auto Ext = dynamic_cast<TJvDataItemAggregatedObject*>(ImplementerAt(I)))
            Ext->NotifyContextDestroying(Context);
    TInterfacePtr<IJvDataItems> Children;
    if (Supports(static_cast<IInterface*>(static_cast<IJvDataItem*>(this)), Children))
        Children->NotifyContextDestroying(Context);
}

// Climbs from Item through the parent of each owning list; an item does not count as its own
// ancestor. With A holding B and B holding C, A asked about C meets B first: DirectOnly ends there
// with false, otherwise the next step reaches A and gives true.
bool TJvBaseDataItem::IsAncestorOf(IJvDataItem* Item, bool DirectOnly) {
    if (!Item) return false;
    IJvDataItem* Self = this;
    TInterfacePtr<IJvDataItems> List = Item->OwnerList();
    TInterfacePtr<IJvDataItem> P = List ? List->ParentItem() : nullptr;
    if (P.Get() == Self) return true;
    if (DirectOnly) return false;
    while (P) {
        List = P->OwnerList();
        P = List ? List->ParentItem() : nullptr;
        if (P.Get() == Self) return true;
    }
    return false;
}

// For an item in a list the owner is the component behind the provider. The cast raises
// EIntfCastError for a provider that offers no component interface, which GetNamePath catches.
TPersistent* TJvBaseDataItem::GetOwner() {
    if (!FItems) return TExtensibleInterfacedPersistent::GetOwner();
    TInterfacePtr<IJvDataProviderComponent> Comp =
        InterfaceCast<IJvDataProviderComponent>(FItems->OwningProvider());
    return Comp ? Comp->ProviderComponent() : nullptr;
}

AnsiString TJvBaseDataItem::GetNamePath() {
    AnsiString Prefix = SDataItemNameUnknown;
    TPersistent* Owner = nullptr;
    try {
        Owner = GetOwner();
    } catch (const EIntfCastError&) {
        // A provider without a component behind it names no owner.
    }
    // An owner that is null or no component leaves the placeholder prefix. With a component named
    // Tree1 and the ID 0A the result is "Tree1: Item[0A]".
    if (auto Comp = dynamic_cast<TComponent*>(Owner)) Prefix = Comp->GetName();
    return Prefix + ": Item[" + FID + "]";
}

// Asks each extension through GetInterface, not QueryInterface, which could pass the question on
// to the item. The sub-items extension forwards to its child list, so a list that offers the
// interface is reverted too.
void TJvBaseDataItem::RevertContextValues() {
    for (Integer I = 0; I < ImplementerCount(); ++I) {
        TInterfacePtr<IJvDataContextSensitive> S;
        void* P = nullptr;
        if (ImplementerAt(I) && ImplementerAt(I)->GetInterface(IJvDataContextSensitive::IID(), P) && P) {
            // GetInterface has already added a reference for the caller; Adopt takes that one over
            // without adding a second, which would never be released.
            S = TInterfacePtr<IJvDataContextSensitive>::Adopt(static_cast<IJvDataContextSensitive*>(P));
            S->RevertToDefault();
        }
    }
}

// Stops at the first extension that reports a changed value. Extensions without the context
// interface do not count, so an item with none of them is at its defaults.
bool TJvBaseDataItem::ContextValuesAreDefault() {
    for (Integer I = 0; I < ImplementerCount(); ++I) {
        void* P = nullptr;
        if (ImplementerAt(I) && ImplementerAt(I)->GetInterface(IJvDataContextSensitive::IID(), P) && P) {
            auto S = TInterfacePtr<IJvDataContextSensitive>::Adopt(static_cast<IJvDataContextSensitive*>(P));
            if (!S->IsDefault()) return false;
        }
    }
    return true;
}

// ---- lists

TJvBaseDataItems::TJvBaseDataItems(IJvDataProvider* Provider) : FProvider(Provider) {}

// The list takes its provider from the list the parent sits in, and has none when the parent has
// no list. The parent is held by a counted reference only if it is dynamic; otherwise FParent
// alone points to it and does not keep it alive.
TJvBaseDataItems::TJvBaseDataItems(IJvDataItem* Parent) {
    TInterfacePtr<IJvDataItems> ParentList = Parent->OwnerList();
    if (ParentList) {
        FProvider = ParentList->OwningProvider();
        if (ParentList->ItemsAreDynamic()) FParentIntf = Parent;
    }
    FParent = Parent;
    // A parent that is not extensible gets no sub-items extension: the list knows its parent, but
    // FSubItems stays null.
    if (auto Ext = dynamic_cast<TExtensibleInterfacedPersistent*>(Parent->Implementer())) {
        // Checked before the extension takes its reference to this list: a
        // failed attach would release the list while it is being built.
        if (Ext->IndexOfImplementerClass(TJvBaseDataItemSubItems::ClassRef()) >= 0)
            throw EJvException(SExtensionExists);
        FSubItems = CreateExtension<TJvBaseDataItemSubItems>(Ext, this);
    }
}

// If the extension went first, SubItemsGone has cleared FSubItems and there is nothing to detach.
// Otherwise the field is cleared before the detach, so the list no longer refers to an extension
// that is going away.
TJvBaseDataItems::~TJvBaseDataItems() {
    if (FSubItems) {
        TJvBaseDataItemSubItems* Ext = FSubItems;
        FSubItems = nullptr;
        Ext->Owner()->DetachImplementer(Ext);
    }
}

// The reader creates items from a class name, so the name has to lead to a registered class
// descending from TJvBaseDataItem. Items that fail this are left out by WriteItems.
bool TJvBaseDataItems::IsStreamableItem(IJvDataItem* Item) {
    TObject* Obj = Item->Implementer();
    TClass C = GetClass(Obj->ClassName());
    return C && C->InheritsFrom(TJvBaseDataItem::ClassRef());
}

// Takes one segment per turn, with Current as the list to search. From the children of A, the
// segments ".." and "B" go up to the list holding A and find its item B. Only items can be
// results, so a path ending in ".." gives null.
TInterfacePtr<IJvDataItem> TJvBaseDataItems::FindByIDPath(const AnsiString& Path) {
    TInterfacePtr<IJvDataItems> Current = static_cast<IJvDataItems*>(this);
    TInterfacePtr<IJvDataItem> Result;
    AnsiString Rest = Path;
    while (Current && !Result && !Rest.empty()) {
        TNamePathSplit Split = SplitNamePath(Rest);
        Rest = Split.Rest;
        if (Split.Segment == "..") {
            TInterfacePtr<IJvDataItem> Parent = Current->ParentItem();
            Current = Parent ? Parent->OwnerList() : nullptr;
            continue;
        }
        // An empty segment before a separator restarts at the provider's top list, but only from a
        // list that has a parent item.
        if (Split.Segment.empty() && Split.HasSeparator && Current->ParentItem()) {
            TInterfacePtr<IJvDataProvider> Provider = Current->OwningProvider();
            Current = Provider ? Provider->TopItems() : nullptr;
            continue;
        }
        TInterfacePtr<IJvDataItem> Found;
        // Runs from last to first and ignores case, so of several items with the same ID the last
        // one wins.
        for (Integer I = Current->ItemCount() - 1; I >= 0 && !Found; --I) {
            TInterfacePtr<IJvDataItem> Item = Current->ItemAt(I);
            if (SameText(Item->ItemID(), Split.Segment)) Found = Item;
        }
        if (!Found) continue;
        if (Rest.empty() && !Split.HasSeparator) {
            Result = Found;
        } else if (Rest.empty()) {
            // A trailing separator: the path ends with the found item.
            Result = Found;
        } else {
            // An item without children leaves this null, which ends the loop with no result
            // although segments remain.
            TInterfacePtr<IJvDataItems> Children;
            Supports(static_cast<IInterface*>(Found.Get()), Children);
            Current = Children;
        }
    }
    return Result;
}

// Each number is an index one level further down: {2, 0} is the first child of the third item. An
// empty path or an item without a child list gives null; an index out of range raises whatever
// that list's ItemAt raises.
TInterfacePtr<IJvDataItem> TJvBaseDataItems::FindByIndexPath(const std::vector<Integer>& Path) {
    if (Path.empty()) return nullptr;
    TInterfacePtr<IJvDataItem> Item = ItemAt(Path[0]);
    for (size_t I = 1; I < Path.size() && Item; ++I) {
        TInterfacePtr<IJvDataItems> Children;
        if (!Supports(static_cast<IInterface*>(Item.Get()), Children)) return nullptr;
        Item = Children->ItemAt(Path[I]);
    }
    return Item;
}

// Tries this list first, where ID may also be a path, then goes depth first into the items from
// last to first until one has a match. An item answers the lookup interface through its child
// list, so childless items are normally passed over.
TInterfacePtr<IJvDataItem> TJvBaseDataItems::LocateByID(const AnsiString& ID, bool Recursive) {
    TInterfacePtr<IJvDataItem> Result = FindByIDPath(ID);
    for (Integer I = ItemCount() - 1; !Result && Recursive && I >= 0; --I) {
        TInterfacePtr<IJvDataItemIDLookup> Lookup;
        if (Supports(static_cast<IInterface*>(ItemAt(I).Get()), Lookup))
            Result = Lookup->LocateByID(ID, true);
    }
    return Result;
}

// Extensions of the list come first, then the items, each of which goes on to its own child list.
void TJvBaseDataItems::NotifyContextDestroying(IJvDataContext* Context) {
    for (Integer I = 0; I < ImplementerCount(); ++I)
        if (auto Ext = dynamic_cast<TJvDataItemsAggregatedObject*>(ImplementerAt(I)))
            Ext->NotifyContextDestroying(Context);
    for (Integer I = 0; I < ItemCount(); ++I)
        ItemAt(I)->NotifyContextDestroying(Context);
}

TJvDataItemsList::~TJvDataItemsList() {
    while (!FList.empty())
        InternalDelete(static_cast<Integer>(FList.size()) - 1);
}

// The list owns the item from here on. The class is checked before anything is stored, so after an
// exception the list is unchanged and the caller still has to free the item.
void TJvDataItemsList::InternalAdd(IJvDataItem* Item) {
    auto Obj = dynamic_cast<TJvBaseDataItem*>(Item->Implementer());
    if (!Obj) RaiseInvalidCast();
    FList.push_back(Obj);
}

void TJvDataItemsList::InternalDelete(Integer Index) {
    if (Index < 0 || Index >= ItemCount()) throw EListError("List index out of bounds (%d)", {Index});
    TJvBaseDataItem* Obj = FList[Index];
    // Taken out before it is freed, so that code running during its destruction does not find a
    // dying item in the list.
    FList.erase(FList.begin() + Index);
    Obj->Free();
}

void TJvDataItemsList::InternalMove(Integer OldIndex, Integer NewIndex) {
    if (OldIndex < 0 || OldIndex >= ItemCount())
        throw EListError("List index out of bounds (%d)", {OldIndex});
    if (NewIndex < 0 || NewIndex >= ItemCount())
        throw EListError("List index out of bounds (%d)", {NewIndex});
    TJvBaseDataItem* Obj = FList[OldIndex];
    FList.erase(FList.begin() + OldIndex);
    // NewIndex is the position after removal: in A, B, C moving 0 to 2 gives B, C, A, and moving 2
    // to 0 gives C, A, B. The last index equals the shortened size here, which inserts at the end.
    FList.insert(FList.begin() + NewIndex, Obj);
}

TInterfacePtr<IJvDataItem> TJvDataItemsList::ItemAt(Integer Index) {
    if (Index < 0 || Index >= ItemCount()) throw EListError("List index out of bounds (%d)", {Index});
    return static_cast<IJvDataItem*>(FList[Index]);
}

Integer TJvDataItemsList::IndexOfObject(TObject* Item) const {
    for (Integer I = 0; I < static_cast<Integer>(FList.size()); ++I)
        if (FList[I] == Item) return I;
    return -1;
}

// ---- extension bases

HRESULT TJvDataItemAggregatedObject::QueryInterface(const TGUID& IID, void** Obj) {
    void* P = nullptr;
    if (GetInterface(IID, P)) {
        *Obj = P;
        return S_OK;
    }
    if (IsServiceOnlyInterface(IID)) {
        *Obj = nullptr;
        return E_NOINTERFACE;
    }
    return TAggregatedPersistentEx::QueryInterface(IID, Obj);
}

TInterfacePtr<IJvDataItem> TJvDataItemAggregatedObject::OwnerItem() {
    return InterfaceCast<IJvDataItem>(static_cast<TObject*>(Owner()));
}

TInterfacePtr<IJvDataItems> TJvDataItemsAggregatedObject::OwnerItems() {
    return InterfaceCast<IJvDataItems>(static_cast<TObject*>(Owner()));
}

TJvBaseDataItems* TJvDataItemsAggregatedObject::OwnerItemsObject() {
    return As<TJvBaseDataItems>(Owner());
}

// Keeps the list twice: FItems is the reference that holds it for the item, FItemsObject gives
// access to the object behind it.
TJvBaseDataItemSubItems::TJvBaseDataItemSubItems(TExtensibleInterfacedPersistent* AOwner,
                                                 TJvBaseDataItems* Items)
    : TJvDataItemAggregatedObject(AOwner), FItems(static_cast<IJvDataItems*>(Items)), FItemsObject(Items) {}

TJvBaseDataItemSubItems::~TJvBaseDataItemSubItems() {
    // Must come before FItems is cleared. Dropping that reference may destroy the list, whose
    // destructor would otherwise try to detach this extension while it is already being destroyed.
    FItemsObject->SubItemsGone();
    FItems = nullptr;
}

// The extension answers IInterface as itself and leaves the rest to the list. On success the
// caller owns one reference, which the list's QueryInterface adds in the last case; on failure Obj
// is null.
bool TJvBaseDataItemSubItems::GetInterface(const TGUID& IID, void*& Obj) {
    if (IID == IInterface::IID()) return TJvDataItemAggregatedObject::GetInterface(IID, Obj);
    if (IID == IJvDataItems::IID()) {
        FItems->_AddRef();
        Obj = static_cast<IJvDataItems*>(FItems.Get());
        return true;
    }
    Obj = nullptr;
    return FItems->QueryInterface(IID, &Obj) == S_OK;
}

// ---- management

TJvDataItemsList* TJvBaseDataItemsListManagement::List() {
    return As<TJvDataItemsList>(Owner());
}

TInterfacePtr<IJvDataItem> TJvBaseDataItemsListManagement::AppendItem(IJvDataItem* Item) {
    TJvDataItemsList* L = List();
    TInterfacePtr<IJvDataProvider> Provider = L->OwningProvider();
    // The item is not in the list yet, so the first notice names the list and the second the item.
    if (Provider) Provider->NotifyChanging(pcrAdd, static_cast<IJvDataItems*>(L));
    L->InternalAdd(Item);
    if (Provider) Provider->NotifyChanged(pcrAdd, Item);
    return Item;
}

TInterfacePtr<IJvDataItem> TJvBaseDataItemsListManagement::NewItem(TClass) {
    throw EAbstractError("Abstract Error");
}

// One pair of notices covers the whole list, instead of a pair for each item.
void TJvBaseDataItemsListManagement::RemoveAll() {
    TJvDataItemsList* L = List();
    TInterfacePtr<IJvDataProvider> Provider = L->OwningProvider();
    if (Provider) Provider->NotifyChanging(pcrUpdateItems, static_cast<IJvDataItems*>(L));
    while (L->ItemCount() > 0)
        L->InternalDelete(L->ItemCount() - 1);
    if (Provider) Provider->NotifyChanged(pcrUpdateItems, static_cast<IJvDataItems*>(L));
}

void TJvBaseDataItemsListManagement::DeleteAt(Integer Index) {
    TJvDataItemsList* L = List();
    // An index out of range raises here, and a refused deletion just below, both before the
    // provider has been told anything.
    TInterfacePtr<IJvDataItem> Item = L->ItemAt(Index);
    if (!Item) return;
    if (!Item->CanDelete()) throw EJvDataItems(SItemCannotBeDeleted);
    TInterfacePtr<IJvDataProvider> Provider = L->OwningProvider();
    if (Provider) Provider->NotifyChanging(pcrDelete, Item.Get());
    // Has to be dropped before InternalDelete frees the object: the pointer would otherwise call
    // _Release on freed memory when it goes out of scope.
    Item = nullptr;
    L->InternalDelete(Index);
    // The item is gone by now, so the notice carries null.
    if (Provider) Provider->NotifyChanged(pcrDelete, nullptr);
}

// Clears the caller's pointer as part of the deletion. A refusal raises before that, so the caller
// then keeps its reference.
void TJvBaseDataItemsListManagement::DeleteItem(TInterfacePtr<IJvDataItem>& Item) {
    if (!Item) return;
    if (!Item->CanDelete()) throw EJvDataItems(SItemCannotBeDeleted);
    TJvDataItemsList* L = List();
    TObject* Obj = Item->Implementer();
    IJvDataItem* Raw = Item.Get();
    Item = nullptr;
    auto Ext = dynamic_cast<TExtensibleInterfacedPersistent*>(Obj);
    // References held elsewhere stop the deletion without an exception; the caller's pointer is
    // already null by then. Items of object lists are not counted and pass.
    if (!Ext || Ext->RefCount() != 0) return;
    TInterfacePtr<IJvDataProvider> Provider = L->OwningProvider();
    // Receivers of the notice may take and drop references to the item. With counting suspended,
    // dropping the last one does not destroy it before the list deletes it.
    Ext->SuspendRefCount();
    {
        ScopeGuard Resume([&] { Ext->ResumeRefCount(); });
        if (Provider) Provider->NotifyChanging(pcrDelete, Raw);
    }
    // Looked up after the notice, since a receiver may have moved items. It compares object
    // pointers and needs no reference to the item.
    Integer Index = L->IndexOfObject(Obj);
    if (Index >= 0) L->InternalDelete(Index);
    if (Provider) Provider->NotifyChanged(pcrDelete, nullptr);
}

// ---- streaming

void TJvBaseDataItem::Published(TPublisher& P) {
    // Being published, the ID is streamed, and reading it replaces the one generated at
    // construction.
    P.Prop("ID", &TJvBaseDataItem::GetID, &TJvBaseDataItem::SetID);
}

void TJvBaseDataItem::DefineProperties(TFiler* Filer) {
    TExtensibleInterfacedPersistent::DefineProperties(Filer);
    TInterfacePtr<IJvDataItems> Children;
    bool HasData = Supports(static_cast<IInterface*>(static_cast<IJvDataItem*>(this)), Children);
    Filer->DefineProperty("SubItems", TReaderProc(this, &TJvBaseDataItem::ReadSubItems),
                          TWriterProc(this, &TJvBaseDataItem::WriteSubItems), HasData);
}

void TJvBaseDataItem::WriteSubItems(TWriter* Writer) {
    TInterfacePtr<IJvDataItems> Children;
    if (!Supports(static_cast<IInterface*>(static_cast<IJvDataItem*>(this)), Children)) return;
    Writer->WriteValue(vaCollection);
    AnsiString SavedPath = Writer->GetPropPath();
    // The nested entry starts with an empty property path, so its properties are not named below
    // the outer one. The guard puts the old path back even when writing raises.
    Writer->SetPropPath("");
    ScopeGuard Restore([&] { Writer->SetPropPath(SavedPath); });
    WriteClassEntry(Writer, As<TPersistent>(Children->Implementer()));
    Writer->WriteListEnd();
}

void TJvBaseDataItem::ReadSubItems(TReader* Reader) {
    // Building and filling the child list takes and drops references to this item, which must not
    // end it halfway through reading.
    SuspendRefCount();
    ScopeGuard Resume([&] { ResumeRefCount(); });
    ReadCollectionMarker(Reader);
    TClass C = ReadClassEntryHead(Reader);
    auto ListClass = dynamic_cast<const TJvBaseDataItems::MetaType*>(C);
    if (!ListClass || !C->InheritsFrom(TJvBaseDataItems::ClassRef())) throw EReadError(SInvalidClassType);
    Integer Index = IndexOfImplementerClass(TJvBaseDataItemSubItems::ClassRef());
    TJvBaseDataItems* List = nullptr;
    if (Index >= 0) {
        auto Ext = static_cast<TJvBaseDataItemSubItems*>(ImplementerAt(Index));
        // A list of the same class is filled further. One of another class has to be detached
        // first, because the constructor of the new list raises when the item already has a
        // sub-items extension.
        if (Ext->ItemsObject()->ClassType() != C)
            DetachImplementer(Ext);
        else
            List = Ext->ItemsObject();
    }
    if (!List) {
        // The new list's sub-items extension holds it for this item.
        List = ListClass->Create(static_cast<IJvDataItem*>(this));
        if (!List) throw EReadError(SInvalidClassType);
    }
    while (!Reader->EndOfList())
        Reader->ReadProperty(List);
    // The first end closes the properties of the list entry, the second the collection around it.
    Reader->ReadListEnd();
    Reader->ReadListEnd();
}

void TJvBaseDataItems::DefineProperties(TFiler* Filer) {
    TExtensibleInterfacedPersistent::DefineProperties(Filer);
    Filer->DefineProperty("Items", TReaderProc(this, &TJvBaseDataItems::ReadItems),
                          TWriterProc(this, &TJvBaseDataItems::WriteItems), true);
}

void TJvBaseDataItems::WriteItems(TWriter* Writer) {
    Writer->WriteValue(vaCollection);
    AnsiString SavedPath = Writer->GetPropPath();
    Writer->SetPropPath("");
    ScopeGuard Restore([&] { Writer->SetPropPath(SavedPath); });
    for (Integer I = 0; I < ItemCount(); ++I) {
        TInterfacePtr<IJvDataItem> Item = ItemAt(I);
        if (IsStreamableItem(Item.Get())) WriteClassEntry(Writer, As<TPersistent>(Item->Implementer()));
    }
    Writer->WriteListEnd();
}

void TJvBaseDataItems::ReadItems(TReader* Reader) {
    ReadCollectionMarker(Reader);
    while (!Reader->EndOfList()) {
        TClass C = ReadClassEntryHead(Reader);
        auto ItemClass = dynamic_cast<const TJvBaseDataItem::MetaType*>(C);
        if (!ItemClass || !C->InheritsFrom(TJvBaseDataItem::ClassRef())) throw EReadError(SInvalidClassType);
        TJvBaseDataItem* Item = ItemClass->Create(static_cast<IJvDataItems*>(this));
        if (!Item) throw EReadError(SInvalidClassType);
        // The item is added before its properties are read, so a later read error leaves it owned
        // by the list. Only when the add itself fails does nobody own it, and it is freed here.
        try {
            InternalAdd(Item);
        } catch (...) {
            Item->Free();
            throw;
        }
        while (!Reader->EndOfList())
            Reader->ReadProperty(Item);
        // Closes the properties of one item; the end read after the loop closes the collection.
        Reader->ReadListEnd();
    }
    Reader->ReadListEnd();
}
