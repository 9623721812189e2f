// Named contexts of a provider: context lists (a tree of lists, each below
// an ancestor context), the contexts in them, and the lookup by name path.
#pragma once

#include "controls/providers/JvDataProviderIntf.h"
#include "controls/providers/JvExtensible.h"

class TJvBaseDataContexts : public TExtensibleInterfacedPersistent, public IJvDataContextList {
    K_CLASS(TJvBaseDataContexts, TExtensibleInterfacedPersistent)
public:
    // With an extension class, an extension of it is attached to the list.
    TJvBaseDataContexts(IJvDataProvider* Provider, IJvDataContext* Ancestor, TClass ExtensionClass = nullptr);

    virtual void AppendContext(IJvDataContext* Context) = 0;
    virtual void DeleteContextAt(Integer Index) = 0;
    virtual void DropContext(IJvDataContext* Context) = 0;
    virtual void RemoveAllContexts() = 0;

    TInterfacePtr<IJvDataProvider> OwningProvider() override { return FProvider; }
    TInterfacePtr<IJvDataContext> AncestorContext() override { return FAncestor; }
    TInterfacePtr<IJvDataContext> FindContext(const AnsiString& NamePath) override;
    Integer IndexOfContext(IJvDataContext* Context) override;

private:
    TInterfacePtr<IJvDataProvider> FProvider;
    TInterfacePtr<IJvDataContext> FAncestor;
};

class TJvDataContexts : public TJvBaseDataContexts {
    K_CLASS(TJvDataContexts, TJvBaseDataContexts)
public:
    using TJvBaseDataContexts::TJvBaseDataContexts;

    void AppendContext(IJvDataContext* Context) override;
    void DeleteContextAt(Integer Index) override;
    void DropContext(IJvDataContext* Context) override;
    void RemoveAllContexts() override;
    Integer ContextCount() override { return static_cast<Integer>(FContexts.size()); }
    // Raises EListError for an index out of range.
    TInterfacePtr<IJvDataContext> ContextAt(Integer Index) override;

private:
    std::vector<TInterfacePtr<IJvDataContext>> FContexts;
};

class TJvBaseDataContext : public TExtensibleInterfacedPersistent, public IJvDataContext {
    K_CLASS(TJvBaseDataContext, TExtensibleInterfacedPersistent)
public:
    // Raises EJvDataContexts without a list. The context is not added to it.
    TJvBaseDataContext(TJvBaseDataContexts* Contexts, const AnsiString& Name);

    // Raises EJvDataContexts when another context of the list has the name.
    virtual void Rename(const TJvDataContextID& Name);
    TObject* Implementer() override { return this; }
    TInterfacePtr<IJvDataContextList> OwnerList() override;
    bool CanDelete() override { return true; }
    bool IsStreamable() { return !CanDelete(); }
    TJvBaseDataContexts* Contexts() const { return FContexts; }

protected:
    virtual void StoreName(const TJvDataContextID& Name) = 0;

private:
    TJvBaseDataContexts* FContexts;
};

class TJvDataContext : public TJvBaseDataContext {
    K_CLASS(TJvDataContext, TJvBaseDataContext)
public:
    TJvDataContext(TJvBaseDataContexts* Contexts, const AnsiString& Name);
    TJvDataContextID ContextName() override { return FName; }

protected:
    void StoreName(const TJvDataContextID& Name) override { FName = Name; }

private:
    TJvDataContextID FName;
};

class TJvManagedDataContext : public TJvDataContext, public IJvDataManagedContext {
    K_CLASS(TJvManagedDataContext, TJvDataContext)
public:
    using TJvDataContext::TJvDataContext;
    void Rename(const TJvDataContextID& Value) override { TJvDataContext::Rename(Value); }
};

class TJvFixedDataContext : public TJvDataContext {
    K_CLASS(TJvFixedDataContext, TJvDataContext)
public:
    using TJvDataContext::TJvDataContext;
    bool CanDelete() override { return false; }
};
