/*
 * Implements a provider that tests can fill with items and contexts and then watch. The
 * constructor builds a root item list and a root context list that refer back to the provider, so
 * the two sides keep each other alive until Shutdown lets go. Interface queries that the provider
 * cannot answer itself are passed to those lists. Notifications are logged first and then sent to
 * the listeners, while the Add methods build the data a test works on.
 */
#include "controls/providers/TestProviderSupport.h"

#include <algorithm>

TTestProvider::TTestProvider() {
    _AddRef(); // held while the lists are made: they count the provider
    Items = new TJvDataItemsList(static_cast<IJvDataProvider*>(this));
    // The counted reference keeps the list alive; Items is only a plain pointer for reaching the
    // class's own methods.
    FItemsRef = static_cast<IJvDataItems*>(Items);
    CreateExtension<TJvBaseDataItemsListManagement>(Items);
    CreateExtension<TJvCustomDataItemsTextRenderer>(Items);
    RootContexts = new TJvDataContexts(this, nullptr);
    FContextsRef = static_cast<IJvDataContextList*>(RootContexts);
}

// Drops the references to both lists before giving up the one taken in the constructor, which
// comes last because it may free the provider. Call it once, as a second call would release a
// reference that is no longer held.
void TTestProvider::Shutdown() {
    FItemsRef = nullptr;
    FContextsRef = nullptr;
    Items = nullptr;
    RootContexts = nullptr;
    _Release();
}

bool TTestProvider::GetInterface(const TGUID& IID, void*& Obj) {
    if (TInterfacedObject::GetInterface(IID, Obj)) return true;
    // For these two interfaces the list's answer is final; after Shutdown the reference is null
    // and the query fails.
    if (IID == IJvDataItems::IID() || IID == IJvDataItemIDLookup::IID())
        return FItemsRef && FItemsRef->QueryInterface(IID, &Obj) == S_OK;
    // With AnswerContexts off, the query falls through to the end and fails, so a test can have a
    // provider without contexts.
    if (IID == IJvDataContextList::IID() && AnswerContexts)
        return FContextsRef && FContextsRef->QueryInterface(IID, &Obj) == S_OK;
    Obj = nullptr;
    return false;
}

void TTestProvider::AddChangeListener(IJvDataProviderNotify* Listener) {
    Listeners.push_back(Listener);
}

void TTestProvider::RemoveChangeListener(IJvDataProviderNotify* Listener) {
    // Removes every entry for this listener, even if it was added twice, and does nothing if it is
    // not there.
    Listeners.erase(std::remove(Listeners.begin(), Listeners.end(), Listener), Listeners.end());
}

// The loop runs over a copy of the list, so a listener may add or remove listeners while being
// called; one removed midway is still called in this round. Logging comes first, so notifications
// sent from inside a listener appear after this one.
void TTestProvider::NotifyChanging(TDataProviderChangeReason Reason, IInterface* Source) {
    Log.push_back("before " + std::to_string(Reason));
    for (auto L : std::vector<IJvDataProviderNotify*>(Listeners))
        L->BeforeProviderChange(this, Reason, Source);
}

void TTestProvider::NotifyChanged(TDataProviderChangeReason Reason, IInterface* Source) {
    Log.push_back("after " + std::to_string(Reason));
    for (auto L : std::vector<IJvDataProviderNotify*>(Listeners))
        L->AfterProviderChange(this, Reason, Source);
}

TInterfacePtr<IJvDataConsumer> TTestProvider::CurrentConsumer() {
    return Consumers.empty() ? nullptr : Consumers.back();
}

TInterfacePtr<IJvDataContext> TTestProvider::CurrentContext() {
    return Contexts.empty() ? nullptr : Contexts.back();
}

// Without a list the item goes to the root. It gets its ID and text before InternalAdd, so the
// list never receives a half-made item.
TJvBaseDataItem* TTestProvider::AddItem(const AnsiString& ID, const AnsiString& Text,
                                        TJvDataItemsList* List) {
    if (!List) List = Items;
    auto Item = new TJvBaseDataItem(static_cast<IJvDataItems*>(List));
    Item->SetID(ID);
    auto TextImpl = CreateExtension<TJvDataItemTextImpl>(Item);
    TextImpl->WriteText(Text);
    List->InternalAdd(Item);
    return Item;
}

// The list is made with the parent item as its owner and gets management only, without the text
// renderer the root list has.
TJvDataItemsList* TTestProvider::AddChildList(TJvBaseDataItem* Parent) {
    auto List = new TJvDataItemsList(static_cast<IJvDataItem*>(Parent));
    CreateExtension<TJvBaseDataItemsListManagement>(List);
    return List;
}

TJvDataContext* TTestProvider::AddContext(const AnsiString& Name, TJvDataContexts* List) {
    if (!List) List = RootContexts;
    auto Context = new TJvDataContext(List, Name);
    List->AppendContext(Context);
    return Context;
}

// Only announces: both halves are sent with the provider as source, adding "before 4" and "after
// 4" to the log, and the provider lives on.
void TTestProvider::AnnounceDestroy() {
    NotifyChanging(pcrDestroy, this);
    NotifyChanged(pcrDestroy, this);
}
