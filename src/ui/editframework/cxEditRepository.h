// The edit repository: named items, each owning one properties object that
// any number of editors can share. An item tells its editors when its
// properties change and when it goes away.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Component.h"

#include <vector>

class TcxCustomEditProperties;
class TcxEditRepository;
class TcxEditRepositoryItem;
struct TcxCustomEditPropertiesMeta;

// What an editor that uses a repository item hears from it.
class IcxEditRepositoryItemListener {
public:
    virtual void ItemRemoved(TcxEditRepositoryItem* Sender) = 0;
    virtual void ItemPropertiesChanged(TcxEditRepositoryItem* Sender) = 0;

protected:
    ~IcxEditRepositoryItemListener() = default;
};

struct TcxEditRepositoryItemMeta : TCreateMeta<TcxEditRepositoryItem, TComponent*> {
    using TCreateMeta::TCreateMeta;
    // The properties class the item creates: the class's own static
    // PropertiesClass(), inherited from the parent class unless it names one.
    virtual const TcxCustomEditPropertiesMeta* GetPropertiesClass() const;
    template <class Self, class Base> struct Impl : TCreateMeta::Impl<Self, Base> {
        using TCreateMeta::Impl<Self, Base>::Impl;
        const TcxCustomEditPropertiesMeta* GetPropertiesClass() const override { return Self::PropertiesClass(); }
    };
};
using TcxEditRepositoryItemClass = const TcxEditRepositoryItemMeta*;

class TcxEditRepositoryItem : public TComponent {
public:
    using MetaType = TcxEditRepositoryItemMeta;
    K_CLASS(TcxEditRepositoryItem, TComponent)
public:
    explicit TcxEditRepositoryItem(TComponent* AOwner = nullptr);
    ~TcxEditRepositoryItem() override;
    static void Published(TPublisher& P);
    void BeforeDestruction() override;
    static const TcxCustomEditPropertiesMeta* PropertiesClass();

    void AddListener(IcxEditRepositoryItemListener* Listener);
    void RemoveListener(IcxEditRepositoryItemListener* Listener);
    virtual void NotifyListeners();
    int GetListenerCount() const { return static_cast<int>(FListeners.size()); }

    TcxCustomEditProperties* GetProperties();
    void SetProperties(TcxCustomEditProperties* Value);
    TcxEditRepository* GetRepository() const { return FRepository; }
    void SetRepository(TcxEditRepository* Value);

    TComponent* GetParentComponent() override;
    bool HasParent() override { return FRepository != nullptr; }
    void SetParentComponent(TComponent* Value) override;
    void ReadState(TReader* Reader) override;

    TNotifyEvent PropertiesEvents;

private:
    void PropertiesChanged(TObject*) { NotifyListeners(); }
    // Tells every listener, newest first, that the item goes; once.
    void AnnounceRemoval();

    TcxCustomEditProperties* FProperties = nullptr;
    TcxEditRepository* FRepository = nullptr;
    std::vector<IcxEditRepositoryItemListener*> FListeners;
    bool FRemoved = false;
};

class TcxEditRepository : public TComponent {
    K_CLASS(TcxEditRepository, TComponent)
public:
    explicit TcxEditRepository(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    ~TcxEditRepository() override;

    // Frees the items, last first.
    void Clear();
    virtual TcxEditRepositoryItem* CreateItem(TcxEditRepositoryItemClass ItemClass);
    virtual TcxEditRepositoryItem* CreateItemOwnedBy(TcxEditRepositoryItemClass ItemClass,
                                                     TComponent* AOwner);
    void AddItem(TcxEditRepositoryItem* Item);
    void RemoveItem(TcxEditRepositoryItem* Item);
    int GetCount() const { return static_cast<int>(FItems.size()); }
    TcxEditRepositoryItem* GetItem(int Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[Index];
    }
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

private:
    std::vector<TcxEditRepositoryItem*> FItems;
};

// The shared repository of the default editors per data type.
TcxEditRepository* GetDefaultEditRepository();
