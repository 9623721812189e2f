/*
 * Binds a control's data consumer to a provider and one of its contexts, and keeps the attached
 * sub-services in step with both. A provider or context change signals the change, lets services
 * detach, swaps the reference, drops services that do not survive, creates those the provider asks
 * for, and signals again. Provider notifications pass through the consumer to its services and end
 * in SignalChanged, which repaints the owning control. A context name or item ID that arrives
 * while the owner is loading is parked and applied later, by SetProvider or CompleteLoading.
 * Queries that depend on the current consumer run between a matched push and pop on the provider.
 */
#include "controls/providers/JvDataConsumer.h"

#include "controls/providers/JvDataConsumerViewList.h"
#include "controls/providers/JvDataContexts.h"
#include "controls/providers/JvDataItemExtensions.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Controls.h"

#include <algorithm>

namespace {

// Pushes the consumer, then the context. If the context push throws, the consumer is popped again,
// so the caller sees either both pushed or neither and must not pop after a failure.
void ProviderPushConsumer(IJvDataProvider* Provider, IJvDataConsumer* Consumer, IJvDataContext* Context) {
    Provider->PushConsumer(Consumer);
    try {
        Provider->PushContext(Context);
    } catch (...) {
        Provider->PopConsumer();
        throw;
    }
}

void ProviderPopConsumer(IJvDataProvider* Provider) {
    // Read before the pop, because afterwards CurrentConsumer no longer names the consumer that
    // has to be restored if PopContext throws.
    TInterfacePtr<IJvDataConsumer> Remembered = Provider->CurrentConsumer();
    Provider->PopConsumer();
    try {
        Provider->PopContext();
    } catch (...) {
        Provider->PushConsumer(Remembered.Get());
        throw;
    }
}

} // namespace

// ---- consumer

TJvDataConsumer::TJvDataConsumer(TComponent* AOwner, std::initializer_list<Integer> Attributes)
    : FOwner(AOwner) {
    // Duplicates are dropped: {3, 5, 3} is stored as 3, 5.
    for (Integer A : Attributes)
        if (!HasAttribute(A)) FAttributes.push_back(A);
}

// The handlers are cleared first so that the SetProvider call below, which signals changes and may
// rebuild services, cannot call out with a consumer that is being destroyed. SetProvider(nullptr)
// also removes this object from the provider's listeners; since references do not keep the
// consumer alive, a registration left behind would dangle.
TJvDataConsumer::~TJvDataConsumer() {
    OnBeforeChange = nullptr;
    OnAfterChange = nullptr;
    OnAfterServiceCreate = nullptr;
    OnBeforeServiceCreate = nullptr;
    OnBeforeProviderChange = nullptr;
    OnAfterProviderChange = nullptr;
    SetProvider(nullptr);
    FServers.clear();
}

bool TJvDataConsumer::OwnerLoading() const {
    return FOwner && FOwner->IsLoading();
}

bool TJvDataConsumer::HasAttribute(Integer Attribute) {
    return std::find(FAttributes.begin(), FAttributes.end(), Attribute) != FAttributes.end();
}

// Visits the implementers that are sub-services; other extensions are skipped by the cast.
template <class F> void TJvDataConsumer::ForEachService(F Fn) const {
    // Collected first: a service may add or free services.
    std::vector<TJvDataConsumerAggregatedObject*> Services;
    for (Integer I = 0; I < ImplementerCount(); ++I)
        if (auto S = dynamic_cast<TJvDataConsumerAggregatedObject*>(ImplementerAt(I))) Services.push_back(S);
    for (auto S : Services)
        Fn(S);
}

Integer TJvDataConsumer::ServiceCount() const {
    Integer N = 0;
    ForEachService([&](TJvDataConsumerAggregatedObject*) { ++N; });
    return N;
}

// The index counts sub-services, not implementers. With implementers X, S1, S2, where X is no
// service, ServiceAt(1) gives S2. An index out of range gives null.
TJvDataConsumerAggregatedObject* TJvDataConsumer::ServiceAt(Integer Index) const {
    TJvDataConsumerAggregatedObject* Result = nullptr;
    Integer N = 0;
    ForEachService([&](TJvDataConsumerAggregatedObject* S) {
        if (N++ == Index) Result = S;
    });
    return Result;
}

bool TJvDataConsumer::AnyConfiguredWithoutProvider() const {
    bool Any = false;
    ForEachService([&](TJvDataConsumerAggregatedObject* S) { Any = Any || S->ConfiguredWithoutProvider; });
    return Any;
}

void TJvDataConsumer::FreeServices() {
    // Runs backwards because detaching shortens the list; the indexes still to be visited stay
    // valid.
    for (Integer I = ImplementerCount() - 1; I >= 0; --I)
        if (auto S = dynamic_cast<TJvDataConsumerAggregatedObject*>(ImplementerAt(I))) DetachImplementer(S);
}

// Replaces the provider, and with it the context and services; the same provider again is a no-op.
// The steps depend on their order: services detach while the old provider is still set, the new
// one is set before a context is chosen because ChooseContext checks the context against
// FProvider, and parked values are applied after the services have been synchronised.
void TJvDataConsumer::SetProvider(IJvDataProvider* Value) {
    if (Value == FProvider.Get()) return;
    SignalChanging(DCC_ProviderReplaced);
    if (FProvider) FProvider->RemoveChangeListener(this);
    DetachPhase(false);
    FProvider = Value;
    if (FProvider) FProvider->AddChangeListener(this);
    // The context: a name that waited for the provider, else the first one.
    if (FHasFixupContext && !OwnerLoading()) {
        TJvDataContextID Name = FFixupContext;
        // The flag must be down before the selection, since DetachPhase and AttachPhase skip their
        // service notifications while it is set. The name is copied first because the field is
        // cleared.
        FHasFixupContext = false;
        FFixupContext.clear();
        SelectContextByName(Name);
    } else {
        // Also taken while the owner is still loading with a name parked: the first context serves
        // until CompleteLoading selects the named one.
        TInterfacePtr<IJvDataContextList> Contexts;
        if (FProvider && Supports(FProvider, Contexts) && Contexts->ContextCount() >= 1)
            ChooseContext(Contexts->ContextAt(0).Get());
        else
            ChooseContext(nullptr);
    }
    AttachPhase(false);
    // A service configured without a provider gets its fixups as soon as a provider change comes,
    // even during loading. Services marked through FNeedFixups alone wait until loading ends.
    bool ServiceFixups = (FNeedFixups && !OwnerLoading()) || AnyConfiguredWithoutProvider();
    bool Fixups = ServiceFixups || (FHasFixupContext && !OwnerLoading());
    if (!Fixups) {
        // Iterates over a copy, so a server that attaches or detaches in response does not
        // invalidate the loop.
        auto Servers = FServers;
        for (auto& S : Servers)
            S->ClientProviderChanged(this);
    }
    if (ServiceFixups) {
        ForEachService([](TJvDataConsumerAggregatedObject* S) { S->ApplyFixups(); });
        FNeedFixups = false;
    }
    BroadcastViewChange(nullptr);
    SignalChanged(DCC_ProviderReplaced);
}

void TJvDataConsumer::DetachPhase(bool ForContext) {
    // While values are parked, services hear nothing of the detach; AttachPhase applies the same
    // test, which keeps the two notifications paired.
    if (FNeedFixups || FHasFixupContext) return;
    ForEachService([&](TJvDataConsumerAggregatedObject* S) {
        if (ForContext)
            S->ContextDetaching();
        else
            S->ProviderDetaching();
    });
}

void TJvDataConsumer::AttachPhase(bool ForContext) {
    // Pruning is skipped while fixups are pending, because a parked item ID lives inside its
    // service and would be lost with it. SyncServices still runs.
    if (!FNeedFixups && !FHasFixupContext) {
        // The index advances only past entries that stay. With A, B, C and B dropped at index 1, C
        // moves to index 1 and is examined next.
        for (Integer I = 0; I < ImplementerCount();) {
            auto S = dynamic_cast<TJvDataConsumerAggregatedObject*>(ImplementerAt(I));
            if (!S) {
                ++I;
                continue;
            }
            // Configuration made before a provider existed outweighs the service's own answer, so
            // those settings are still there when fixups are applied.
            bool Keep = S->ConfiguredWithoutProvider ||
                        (ForContext ? S->SurvivesContextChange() : S->SurvivesProviderChange());
            if (Keep) {
                if (ForContext)
                    S->ContextAttached();
                else
                    S->ProviderAttached();
                ++I;
            } else {
                DetachImplementer(S);
            }
        }
    }
    SyncServices();
}

// Adds the services that are called for and not yet present. Without a provider it detaches the
// services altogether, including those AttachPhase has just kept.
void TJvDataConsumer::SyncServices() {
    if (!FProvider) {
        FreeServices();
        return;
    }
    TClassArray Classes;
    // The provider is asked with this consumer and context current, so its answer can depend on
    // them. The guard pops both before any service is created, also when the query throws.
    ProviderPushConsumer(FProvider.Get(), this, FContext.Get());
    {
        ScopeGuard Pop([&] { ProviderPopConsumer(FProvider.Get()); });
        Classes = FProvider->ConsumerServiceClasses();
    }
    for (TClass C : Classes) {
        if (!C || IndexOfImplementerClass(C) >= 0) continue;
        auto ServiceClass = dynamic_cast<TAggregatedPersistentExClass>(C);
        // The handler receives the class by reference: it can substitute another one, or set null
        // to prevent the creation.
        if (OnBeforeServiceCreate) OnBeforeServiceCreate(this, ServiceClass);
        if (!ServiceClass) continue;
        auto Service =
            dynamic_cast<TJvDataConsumerAggregatedObject*>(CreateExtensionOfClass(ServiceClass, this));
        if (Service && OnAfterServiceCreate) OnAfterServiceCreate(this, Service);
    }
    // Checked after the provider's classes, so a view list found under
    // TJvCustomDataConsumerViewList by then prevents a second one.
    if (HasAttribute(DPA_ConsumerDisplaysList) &&
        IndexOfImplementerClass(TJvCustomDataConsumerViewList::ClassRef()) < 0) {
        auto ServiceClass = static_cast<TAggregatedPersistentExClass>(TJvDataConsumerViewList::ClassRef());
        if (OnBeforeServiceCreate) OnBeforeServiceCreate(this, ServiceClass);
        if (!ServiceClass) return;
        if (auto Service =
                dynamic_cast<TJvDataConsumerAggregatedObject*>(CreateExtensionOfClass(ServiceClass, this)))
            ServiceCreated(Service);
    }
}

void TJvDataConsumer::ServiceCreated(TJvDataConsumerAggregatedObject* Service) {
    if (OnAfterServiceCreate) OnAfterServiceCreate(this, Service);
    if (auto ViewList = dynamic_cast<TJvCustomDataConsumerViewList*>(Service)) ViewList->RebuildRows();
}

TJvDataContextID TJvDataConsumer::GetContext() {
    return FContext ? FContext->ContextName() : TJvDataContextID();
}

void TJvDataConsumer::SetContext(const TJvDataContextID& Value) {
    // Compares with the selected context's name, not with a parked one. With no provider, setting
    // an empty name therefore returns quietly, while a non-empty name is parked during loading and
    // raises otherwise.
    if (Value == GetContext()) return;
    SelectContextByName(Value);
}

void TJvDataConsumer::SelectContextByName(const TJvDataContextID& Value) {
    if (!FProvider) {
        if (FOwner && FOwner->IsLoading()) {
            FFixupContext = Value;
            FHasFixupContext = true;
            return;
        }
        throw EJvDataConsumer(SConsumerNoProviderForContext);
    }
    // An empty name deselects the context and needs no context list from the provider.
    if (Value.empty()) {
        ChooseContext(nullptr);
        return;
    }
    TInterfacePtr<IJvDataContextList> Contexts;
    if (!Supports(FProvider, Contexts)) throw EJvDataConsumer(SProviderNoContexts);
    TInterfacePtr<IJvDataContext> Found = Contexts->FindContext(Value);
    if (!Found) throw EJvDataConsumer(SProviderNoSuchContext, {Value});
    ChooseContext(Found.Get());
}

// Compares by identity, so two contexts with equal names still count as a change. Null is accepted
// whatever the provider; another context must trace back through its list to FProvider. That check
// comes before the first signal, so a rejected context leaves the state untouched.
void TJvDataConsumer::ChooseContext(IJvDataContext* Context) {
    if (Context == FContext.Get()) return;
    if (Context) {
        TInterfacePtr<IJvDataContextList> List = Context->OwnerList();
        TInterfacePtr<IJvDataProvider> Owning = List ? List->OwningProvider() : nullptr;
        if (Owning.Get() != FProvider.Get()) throw EJvDataConsumer(SContextNotSameProvider);
    }
    SignalChanging(DCC_ContextChanged);
    DetachPhase(true);
    FContext = Context;
    AttachPhase(true);
    SignalChanged(DCC_ContextChanged);
}

bool TJvDataConsumer::ShouldStoreContext() {
    TInterfacePtr<IJvDataContextList> Contexts;
    if (!FProvider || !Supports(FProvider, Contexts) || Contexts->ContextCount() < 1) return false;
    // The first context is what SetProvider picks by itself, so storing it would add nothing. With
    // contexts A and B, A selected gives false and B gives true.
    return Contexts->ContextAt(0).Get() != FContext.Get();
}

// Needs an attached provider, and must be matched by EndAccess on the same provider, exceptions
// included; callers here use a ScopeGuard for that.
void TJvDataConsumer::BeginAccess() {
    ProviderPushConsumer(FProvider.Get(), this, FContext.Get());
}

void TJvDataConsumer::EndAccess() {
    ProviderPopConsumer(FProvider.Get());
}

void TJvDataConsumer::CompleteLoading() {
    // The context goes first because item lookups in ApplyFixups run with the selected context
    // pushed. FNeedFixups is still set during this selection, so AttachPhase does not drop a
    // service that holds a parked ID.
    if (FHasFixupContext) {
        TJvDataContextID Name = FFixupContext;
        FHasFixupContext = false;
        FFixupContext.clear();
        SelectContextByName(Name);
    }
    if (FNeedFixups) {
        ForEachService([](TJvDataConsumerAggregatedObject* S) { S->ApplyFixups(); });
        FNeedFixups = false;
    }
}

void TJvDataConsumer::BroadcastViewChange(TJvDataConsumerAggregatedObject* Origin) {
    // The guard signals after the services have been told, even if one of them throws. Origin is
    // left out of the round so that a service does not react to its own change; null tells them
    // all.
    ScopeGuard Changed([&] { SignalChanged(DCC_ViewChanged); });
    ForEachService([&](TJvDataConsumerAggregatedObject* S) {
        if (S != Origin) S->ViewUpdated(Origin);
    });
}

void TJvDataConsumer::SignalChanging(Integer Reason) {
    if (OnBeforeChange) OnBeforeChange(this, Reason);
}

void TJvDataConsumer::SignalChanged(Integer Reason) {
    if (auto Control = dynamic_cast<TControl*>(FOwner)) Control->Invalidate();
    if (OnAfterChange) OnAfterChange(this, Reason);
}

void TJvDataConsumer::BeforeProviderChange(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                                           IInterface* Source) {
    if (OnBeforeProviderChange) OnBeforeProviderChange(Provider, Reason, Source);
    ForEachService(
        [&](TJvDataConsumerAggregatedObject* S) { S->ProviderChangePending(Provider, Reason, Source); });
    // Comes last, so handlers and services hear of the destruction while the provider is still
    // attached. The reference and the listener registration are then given up.
    if (Reason == pcrDestroy) SetProvider(nullptr);
}

void TJvDataConsumer::AfterProviderChange(IJvDataProvider* Provider, TDataProviderChangeReason Reason,
                                          IInterface* Source) {
    if (OnAfterProviderChange) OnAfterProviderChange(Provider, Reason, Source);
    ForEachService(
        [&](TJvDataConsumerAggregatedObject* S) { S->ProviderChangeDone(Provider, Reason, Source); });
    // A full refresh makes the services update their views, and BroadcastViewChange signals
    // DCC_ViewChanged itself. Other reasons signal once with DCC_ProviderData.
    if (Reason == pcrFullRefresh)
        BroadcastViewChange(nullptr);
    else
        SignalChanged(DCC_ProviderData);
}

void TJvDataConsumer::LinkedItemChanged(IJvDataConsumerServerLink* Server, IJvDataItem* Item) {
    ForEachService([&](TJvDataConsumerAggregatedObject* S) { S->LinkedItemChanged(Server, Item); });
}

void TJvDataConsumer::AttachServer(IJvDataConsumerServerLink* Server) {
    FServers.emplace_back(Server);
}

// Removes one matching entry, so a server attached twice must be detached twice. An unknown server
// is ignored.
void TJvDataConsumer::DetachServer(IJvDataConsumerServerLink* Server) {
    for (auto I = FServers.begin(); I != FServers.end(); ++I) {
        if (I->Get() == Server) {
            FServers.erase(I);
            return;
        }
    }
}

// ---- sub-services

TInterfacePtr<IJvDataConsumer> TJvDataConsumerAggregatedObject::OwnerConsumer() {
    return static_cast<IJvDataConsumer*>(OwnerConsumerObject());
}

TJvDataConsumer* TJvDataConsumerAggregatedObject::OwnerConsumerObject() {
    return As<TJvDataConsumer>(Owner());
}

void TJvDataConsumerAggregatedObject::ServiceChanged(Integer Reason) {
    TJvDataConsumer* Consumer = OwnerConsumerObject();
    // Recomputed on each call: a change made without a provider protects the service in
    // AttachPhase and requests ApplyFixups from SetProvider; a later change with a provider
    // attached clears the mark.
    ConfiguredWithoutProvider = !Consumer->AttachedProvider();
    Consumer->SignalChanged(Reason);
}

void TJvDataConsumerAggregatedObject::RequestViewUpdate() {
    OwnerConsumerObject()->BroadcastViewChange(this);
}

// Sets two marks. The consumer's flag suspends detaching and pruning until the fixups have run,
// and the service's own flag lets SetProvider apply them once a provider arrives.
void TJvDataConsumerAggregatedObject::MarkFixupPending() {
    OwnerConsumerObject()->MarkServiceFixups();
    ConfiguredWithoutProvider = true;
}

TInterfacePtr<IJvDataItems> TJvDataConsumerAggregatedObject::ViewRoot() {
    TJvDataConsumer* Consumer = OwnerConsumerObject();
    TInterfacePtr<IJvDataConsumerItemSelect> Select;
    void* P = nullptr;
    if (Consumer->GetInterface(IJvDataConsumerItemSelect::IID(), P) && P) {
        // GetInterface has already counted this reference, so Adopt takes it over without adding
        // another.
        Select = TInterfacePtr<IJvDataConsumerItemSelect>::Adopt(static_cast<IJvDataConsumerItemSelect*>(P));
        if (TInterfacePtr<IJvDataItem> Item = Select->SelectedItem()) {
            TInterfacePtr<IJvDataItems> Children;
            Supports(static_cast<IInterface*>(Item.Get()), Children);
            // A selected item without children yields null here; it does not fall back to the
            // provider's items.
            return Children;
        }
    }
    TInterfacePtr<IJvDataItems> Items;
    Supports(Consumer->AttachedProvider(), Items);
    return Items;
}

// ---- item selection

void TJvDataConsumerItemSelect::SelectItem(IJvDataItem* Item) {
    if (Item == FItem.Get()) return;
    FItem = Item;
    // The other services are told, not this one, and the consumer then signals the view change.
    RequestViewUpdate();
}

TJvDataItemID TJvDataConsumerItemSelect::GetItem() {
    return FItem ? FItem->ItemID() : TJvDataItemID();
}

// Resolves an ID to an item of the attached provider. An ID equal to the current one changes
// nothing, and an empty one deselects without needing a provider. During loading without a
// provider the ID is parked for ApplyFixups.
void TJvDataConsumerItemSelect::SetItem(const TJvDataItemID& Value) {
    if (Value == GetItem()) return;
    if (Value.empty()) {
        SelectItem(nullptr);
        return;
    }
    TJvDataConsumer* Consumer = OwnerConsumerObject();
    TInterfacePtr<IJvDataProvider> Provider = Consumer->AttachedProvider();
    if (!Provider) {
        if (Consumer->OwnerLoading()) {
            FPendingID = Value;
            MarkFixupPending();
            return;
        }
        throw EJvDataConsumer(SConsumerNoProviderForItem);
    }
    TInterfacePtr<IJvDataItem> Found;
    Consumer->BeginAccess();
    {
        // Access ends with this block, before SelectItem notifies other services, so they do not
        // run with this consumer's push still in place.
        ScopeGuard End([&] { Consumer->EndAccess(); });
        TInterfacePtr<IJvDataItemIDLookup> Lookup = InterfaceCast<IJvDataItemIDLookup>(Provider);
        Found = Lookup->LocateByID(Value, true);
    }
    if (!Found) throw EJvDataConsumer(SItemNotInContext);
    SelectItem(Found.Get());
}

void TJvDataConsumerItemSelect::ApplyFixups() {
    // Copied and cleared first, because SetItem may park the ID again if there is still no
    // provider during loading.
    TJvDataItemID Pending = FPendingID;
    FPendingID.clear();
    SetItem(Pending);
}

// Drops the selection before the provider deletes it, while ancestry can still be queried. If the
// selected item is a leaf under a branch, deleting either the leaf or the branch clears it. FItem
// is reset directly, without a view update; the repaint follows from AfterProviderChange.
void TJvDataConsumerItemSelect::ProviderChangePending(IJvDataProvider*, TDataProviderChangeReason Reason,
                                                      IInterface* Source) {
    if (Reason != pcrDelete || !Source || !FItem) return;
    TJvDataConsumer* Consumer = OwnerConsumerObject();
    Consumer->BeginAccess();
    ScopeGuard End([&] { Consumer->EndAccess(); });
    TInterfacePtr<IJvDataItem> Deleted;
    if (!Supports(Source, Deleted)) return;
    if (Deleted.Get() == FItem.Get() || Deleted->IsAncestorOf(FItem.Get(), false)) FItem = nullptr;
}

void RegisterDataProviderClasses() {
    RegisterClasses(
        {TJvDataItemsList::ClassRef(), TJvCustomDataItemsImages::ClassRef(),
         TJvCustomDataItemsTextRenderer::ClassRef(), TJvBaseDataItemsListManagement::ClassRef(),
         TJvBaseDataItem::ClassRef(), TJvDataItemTextImpl::ClassRef(), TJvDataItemImageImpl::ClassRef(),
         TJvDataItemContextTextImpl::ClassRef(), TJvDataItemBlockableTextImpl::ClassRef(),
         TJvDataConsumer::ClassRef(), TJvDataConsumerItemSelect::ClassRef(), TJvDataContexts::ClassRef(),
         TJvDataContext::ClassRef(), TJvManagedDataContext::ClassRef(), TJvFixedDataContext::ClassRef()});
}

void TJvDataConsumer::Published(TPublisher& P) {
    // Streaming goes through SetContext, so a name read before the provider is set ends up parked
    // rather than raising.
    P.Prop("Context", &TJvDataConsumer::GetContext, &TJvDataConsumer::SetContext)
        .Stored(&TJvDataConsumer::ShouldStoreContext);
}

void TJvDataConsumerItemSelect::Published(TPublisher& P) {
    P.Prop("Item", &TJvDataConsumerItemSelect::GetItem, &TJvDataConsumerItemSelect::SetItem);
}
