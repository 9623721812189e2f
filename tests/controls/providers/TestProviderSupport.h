// A small provider for the framework's tests: a root item list (an object
// list with management and a text renderer), a root context list, the
// consumer and context stacks, and a record of every notification.
#pragma once

#include "controls/providers/JvDataContexts.h"
#include "controls/providers/JvDataItemExtensions.h"

#include <string>
#include <vector>

class TTestProvider : public TInterfacedObject, public IJvDataProvider {
    K_CLASS(TTestProvider, TInterfacedObject)
public:
    TTestProvider();
    // Breaks the provider <-> list cycles; call before the last release.
    void Shutdown();

    bool GetInterface(const TGUID& IID, void*& Obj) override;

    void AddChangeListener(IJvDataProviderNotify* Listener) override;
    void RemoveChangeListener(IJvDataProviderNotify* Listener) override;
    TInterfacePtr<IJvDataItems> TopItems() override { return static_cast<IJvDataItems*>(Items); }
    void NotifyChanging(TDataProviderChangeReason Reason, IInterface* Source) override;
    void NotifyChanged(TDataProviderChangeReason Reason, IInterface* Source) override;
    TClassArray ConsumerServiceClasses() override { return ServiceClasses; }
    void PushConsumer(IJvDataConsumer* Consumer) override { Consumers.emplace_back(Consumer); }
    TInterfacePtr<IJvDataConsumer> CurrentConsumer() override;
    void PopConsumer() override { Consumers.pop_back(); }
    void PushContext(IJvDataContext* Context) override { Contexts.emplace_back(Context); }
    TInterfacePtr<IJvDataContext> CurrentContext() override;
    void PopContext() override { Contexts.pop_back(); }
    TObject* ProviderImplementer() override { return this; }
    Integer ListenerCount() override { return static_cast<Integer>(Listeners.size()); }
    TInterfacePtr<IJvDataProviderNotify> ListenerAt(Integer Index) override { return Listeners[Index]; }
    Integer ConsumerStackDepth() override { return static_cast<Integer>(Consumers.size()); }
    Integer ContextStackDepth() override { return static_cast<Integer>(Contexts.size()); }
    bool AllowProviderDesigner() override { return false; }
    bool AllowContextManager() override { return false; }

    // Adds an item with a text extension (and, for a parent, a child list).
    TJvBaseDataItem* AddItem(const AnsiString& ID, const AnsiString& Text, TJvDataItemsList* List = nullptr);
    TJvDataItemsList* AddChildList(TJvBaseDataItem* Parent);
    TJvDataContext* AddContext(const AnsiString& Name, TJvDataContexts* List = nullptr);
    // Sends reason 4 to every listener.
    void AnnounceDestroy();

    TJvDataItemsList* Items = nullptr;
    TJvDataContexts* RootContexts = nullptr;
    bool AnswerContexts = true;
    TClassArray ServiceClasses;
    // "before 0", "after 0", ... in the order they were sent.
    std::vector<std::string> Log;
    std::vector<IJvDataProviderNotify*> Listeners;
    std::vector<TInterfacePtr<IJvDataConsumer>> Consumers;
    std::vector<TInterfacePtr<IJvDataContext>> Contexts;

private:
    TInterfacePtr<IJvDataItems> FItemsRef;
    TInterfacePtr<IJvDataContextList> FContextsRef;
};
