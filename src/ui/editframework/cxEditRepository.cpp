/*
 * Implements shared editor settings: an item creates one properties object, and editors listen to
 * the item to hear of changes and of its end. A change travels from the properties object through
 * OnPropertiesChanged to NotifyListeners and on to the listeners. Membership is kept on both
 * sides, in the item's FRepository and the repository's FItems, and SetRepository is the place
 * that updates the two together.
 */
#include "ui/editframework/cxEditRepository.h"

#include "platform/rtl/Filer.h"
#include "ui/editframework/cxEditProperties.h"

#include <algorithm>
#include <memory>

const TcxCustomEditPropertiesMeta* TcxEditRepositoryItemMeta::GetPropertiesClass() const {
    return TcxCustomEditProperties::ClassRef();
}

// Static, so a descendant replaces it by declaring its own; the meta class's Impl picks up the
// nearest one through Self.
const TcxCustomEditPropertiesMeta* TcxEditRepositoryItem::PropertiesClass() {
    return TcxCustomEditProperties::ClassRef();
}

TcxEditRepositoryItem::TcxEditRepositoryItem(TComponent* AOwner) : TComponent(AOwner) {}

TcxEditRepositoryItem::~TcxEditRepositoryItem() {
    // Does nothing if BeforeDestruction has already announced the removal. Listeners must let go
    // before FProperties is deleted below.
    AnnounceRemoval();
    SetRepository(nullptr);
    delete FProperties;
}

void TcxEditRepositoryItem::Published(TPublisher& P) {
    P.Prop("Properties", &TcxEditRepositoryItem::GetProperties, &TcxEditRepositoryItem::SetProperties);
}

void TcxEditRepositoryItem::BeforeDestruction() {
    TComponent::BeforeDestruction();
    AnnounceRemoval();
}

void TcxEditRepositoryItem::AnnounceRemoval() {
    if (FRemoved) return;
    FRemoved = true;
    // Editors drop their links before the properties go, newest first.
    while (!FListeners.empty()) {
        // Taken off the list before the call, so a listener that calls RemoveListener from
        // ItemRemoved does not disturb the loop.
        IcxEditRepositoryItemListener* L = FListeners.back();
        FListeners.pop_back();
        L->ItemRemoved(this);
    }
}

TcxCustomEditProperties* TcxEditRepositoryItem::GetProperties() {
    // Created on first use: the class of the item decides which properties,
    // and a constructor cannot ask its own class yet.
    if (!FProperties) {
        FProperties =
            static_cast<TcxEditRepositoryItemClass>(ClassType())->GetPropertiesClass()->Create(this);
        // Connected after Create, so changes made while the properties are being constructed reach
        // no listener.
        FProperties->OnPropertiesChanged = TNotifyEvent(this, &TcxEditRepositoryItem::PropertiesChanged);
    }
    return FProperties;
}

void TcxEditRepositoryItem::SetProperties(TcxCustomEditProperties* Value) {
    // Assigns into the item's own object instead of swapping pointers, so editors that hold it
    // stay connected.
    GetProperties()->Assign(Value);
}

void TcxEditRepositoryItem::AddListener(IcxEditRepositoryItemListener* Listener) {
    if (std::find(FListeners.begin(), FListeners.end(), Listener) == FListeners.end())
        FListeners.push_back(Listener);
}

void TcxEditRepositoryItem::RemoveListener(IcxEditRepositoryItemListener* Listener) {
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), Listener), FListeners.end());
}

void TcxEditRepositoryItem::NotifyListeners() {
    // A listener may leave while it is told; walk a copy.
    const std::vector<IcxEditRepositoryItemListener*> Listeners = FListeners;
    for (auto It = Listeners.rbegin(); It != Listeners.rend(); ++It)
        (*It)->ItemPropertiesChanged(this);
}

void TcxEditRepositoryItem::SetRepository(TcxEditRepository* Value) {
    if (FRepository == Value) return;
    // RemoveItem and AddItem touch only the list, never FRepository, so this order keeps both
    // sides in step.
    if (FRepository) FRepository->RemoveItem(this);
    FRepository = Value;
    if (FRepository) FRepository->AddItem(this);
}

TComponent* TcxEditRepositoryItem::GetParentComponent() {
    return FRepository;
}

void TcxEditRepositoryItem::SetParentComponent(TComponent* Value) {
    // While loading, the parent comes from ReadState instead.
    if (IsLoading()) return;
    SetRepository(As<TcxEditRepository>(Value));
}

void TcxEditRepositoryItem::ReadState(TReader* Reader) {
    TComponent::ReadState(Reader);
    // A parent of another type casts to null and leaves the item without a repository.
    SetRepository(dynamic_cast<TcxEditRepository*>(Reader->GetParent()));
}

TcxEditRepository::~TcxEditRepository() {
    Clear();
}

void TcxEditRepository::Clear() {
    while (!FItems.empty()) {
        TcxEditRepositoryItem* Item = FItems.back();
        // The item's destructor calls SetRepository(nullptr), which takes it out of FItems; the
        // loop relies on this to end.
        Item->Free();
    }
}

TcxEditRepositoryItem* TcxEditRepository::CreateItem(TcxEditRepositoryItemClass ItemClass) {
    return CreateItemOwnedBy(ItemClass, this);
}

TcxEditRepositoryItem* TcxEditRepository::CreateItemOwnedBy(TcxEditRepositoryItemClass ItemClass,
                                                            TComponent* AOwner) {
    TcxEditRepositoryItem* Item = ItemClass->Create(AOwner);
    Item->SetRepository(this);
    return Item;
}

void TcxEditRepository::AddItem(TcxEditRepositoryItem* Item) {
    if (std::find(FItems.begin(), FItems.end(), Item) == FItems.end()) FItems.push_back(Item);
}

void TcxEditRepository::RemoveItem(TcxEditRepositoryItem* Item) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
}

void TcxEditRepository::GetChildren(TGetChildProc Proc, TComponent* Root) {
    // Ownership decides, not membership: an item from CreateItem belongs to the repository and is
    // skipped when Root is a form, while one from CreateItemOwnedBy with that form as owner is
    // passed on.
    for (TcxEditRepositoryItem* Item : FItems)
        if (Item->GetOwner() == Root) Proc(Item);
}

TcxEditRepository* GetDefaultEditRepository() {
    static std::unique_ptr<TcxEditRepository> Repository(new TcxEditRepository(nullptr));
    return Repository.get();
}
