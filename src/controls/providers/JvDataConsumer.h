// The consumer a control owns to show data of a provider: it attaches to
// the provider, selects one of its contexts, relays the provider's change
// notifications to its control, and hosts sub-services (item selection, the
// view list) that the provider or the control's attributes call for.
#pragma once

#include "controls/providers/JvDataProviderIntf.h"
#include "controls/providers/JvExtensible.h"

class TJvDataConsumerAggregatedObject;

using TJvDataConsumerChangeEvent = TMethodPtr<void(TObject* Sender, Integer Reason)>;
using TJvDataServiceCreateEvent = TMethodPtr<void(TObject* Sender, TJvDataConsumerAggregatedObject* Service)>;
using TJvDataServiceBeforeCreateEvent =
    TMethodPtr<void(TObject* Sender, TAggregatedPersistentExClass& ServiceClass)>;
using TJvDataProviderChangeEvent =
    TMethodPtr<void(IJvDataProvider* Provider, TDataProviderChangeReason Reason, IInterface* Source)>;

class TJvDataConsumer : public TExtensibleInterfacedPersistent,
                        public IJvDataConsumerClientLink,
                        public IJvDataConsumerProvider,
                        public IJvDataProviderNotify,
                        public IJvDataConsumer {
    K_CLASS(TJvDataConsumer, TExtensibleInterfacedPersistent)
public:
    TJvDataConsumer(TComponent* AOwner, std::initializer_list<Integer> Attributes);
    ~TJvDataConsumer() override;

    // Freed by its owner, never by references.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    TInterfacePtr<IJvDataProvider> GetProvider() const { return FProvider; }
    void SetProvider(IJvDataProvider* Value);
    // The selected context's name, or empty.
    TJvDataContextID GetContext();
    // Raises EJvDataConsumer when there is no provider (outside loading), the
    // provider has no contexts, or none has the name.
    void SetContext(const TJvDataContextID& Value);
    TInterfacePtr<IJvDataContext> SelectedContext() const { return FContext; }
    // Raises EJvDataConsumer for a context of another provider.
    virtual void ChooseContext(IJvDataContext* Context);
    bool ShouldStoreContext();
    // Context (stored only when ShouldStoreContext holds); the provider is
    // a reference the owning form sets.
    static void Published(TPublisher& P);

    // Makes this consumer and its context the provider's current ones.
    void BeginAccess();
    void EndAccess();
    Integer ServiceCount() const;
    TJvDataConsumerAggregatedObject* ServiceAt(Integer Index) const;
    // Applies what arrived while the owner was loading.
    virtual void CompleteLoading();
    void BroadcastViewChange(TJvDataConsumerAggregatedObject* Origin);
    bool ServiceFixupsPending() const { return FNeedFixups; }
    void MarkServiceFixups() { FNeedFixups = true; }
    bool OwnerLoading() const;

    // IJvDataConsumer
    TComponent* OwnerComponent() override { return FOwner; }
    bool HasAttribute(Integer Attribute) override;
    // IJvDataConsumerProvider
    TInterfacePtr<IJvDataProvider> AttachedProvider() override { return FProvider; }
    // IJvDataProviderNotify
    void BeforeProviderChange(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                              IInterface* Source) override;
    void AfterProviderChange(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                             IInterface* Source) override;
    TInterfacePtr<IJvDataConsumer> ListeningConsumer() override {
        return static_cast<IJvDataConsumer*>(this);
    }
    // IJvDataConsumerClientLink
    void LinkedItemChanged(IJvDataConsumerServerLink* Server, IJvDataItem* Item) override;
    void AttachServer(IJvDataConsumerServerLink* Server) override;
    void DetachServer(IJvDataConsumerServerLink* Server) override;

    virtual void SignalChanging(Integer Reason);
    virtual void SignalChanged(Integer Reason);

    TJvDataConsumerChangeEvent OnBeforeChange, OnAfterChange;
    TJvDataServiceCreateEvent OnAfterServiceCreate;
    TJvDataServiceBeforeCreateEvent OnBeforeServiceCreate;
    TJvDataProviderChangeEvent OnBeforeProviderChange, OnAfterProviderChange;

protected:
    virtual void ServiceCreated(TJvDataConsumerAggregatedObject* Service);
    virtual void SyncServices();

private:
    void SelectContextByName(const TJvDataContextID& Value);
    void DetachPhase(bool ForContext);
    void AttachPhase(bool ForContext);
    bool AnyConfiguredWithoutProvider() const;
    void FreeServices();
    template <class F> void ForEachService(F Fn) const;

    TComponent* FOwner;
    std::vector<Integer> FAttributes;
    TInterfacePtr<IJvDataProvider> FProvider;
    TInterfacePtr<IJvDataContext> FContext;
    bool FNeedFixups = false;
    TJvDataContextID FFixupContext;
    bool FHasFixupContext = false;
    std::vector<TInterfacePtr<IJvDataConsumerServerLink>> FServers;
};

// Base of the consumer's sub-services.
class TJvDataConsumerAggregatedObject : public TAggregatedPersistentEx {
    K_CLASS(TJvDataConsumerAggregatedObject, TAggregatedPersistentEx)
public:
    using TAggregatedPersistentEx::TAggregatedPersistentEx;

    virtual void ProviderChangePending(IJvDataProvider*, TDataProviderChangeReason, IInterface*) {}
    virtual void ProviderChangeDone(IJvDataProvider*, TDataProviderChangeReason, IInterface*) {}
    virtual void ApplyFixups() {}
    virtual bool SurvivesProviderChange() { return false; }
    virtual bool SurvivesContextChange() { return true; }
    virtual void ViewUpdated(TJvDataConsumerAggregatedObject* Origin) { (void)Origin; }
    virtual void ItemChosen(IJvDataItem*) {}
    virtual void LinkedItemChanged(IJvDataConsumerServerLink*, IJvDataItem*) {}
    virtual void ProviderDetaching() {}
    virtual void ProviderAttached() {}
    virtual void ContextDetaching() {}
    virtual void ContextAttached() {}

    TInterfacePtr<IJvDataConsumer> OwnerConsumer();
    // Raises EInvalidCast when the owner is no consumer.
    TJvDataConsumer* OwnerConsumerObject();
    void ServiceChanged(Integer Reason);
    void RequestViewUpdate();
    void MarkFixupPending();
    // The selected item's children, or else the provider's items.
    TInterfacePtr<IJvDataItems> ViewRoot();

    bool ConfiguredWithoutProvider = false;
};

// The one item a simple control presents.
class TJvDataConsumerItemSelect : public TJvDataConsumerAggregatedObject, public IJvDataConsumerItemSelect {
    K_CLASS(TJvDataConsumerItemSelect, TJvDataConsumerAggregatedObject)
public:
    using TJvDataConsumerAggregatedObject::TJvDataConsumerAggregatedObject;

    TInterfacePtr<IJvDataItem> SelectedItem() override { return FItem; }
    void SelectItem(IJvDataItem* Item) override;
    TJvDataItemID GetItem();
    // Raises EJvDataConsumer without a provider (outside loading) or when the
    // provider's items hold no such ID.
    void SetItem(const TJvDataItemID& Value);
    void ApplyFixups() override;
    static void Published(TPublisher& P);
    void ProviderChangePending(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                               IInterface* Source) override;

private:
    TInterfacePtr<IJvDataItem> FItem;
    TJvDataItemID FPendingID;
};

// Registers the framework's streamable classes with the class registry.
void RegisterDataProviderClasses();
