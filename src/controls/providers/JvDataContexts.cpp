/*
 * Keeps the named contexts of a provider in lists and finds them by name path. A list hangs below
 * an ancestor context, or below none at the root, and ".." in a path climbs through that link.
 * Adding and deleting are framed by provider notifications, and names are checked for duplicates
 * before a context is added or renamed. A context is created for a list but joins it only through
 * AppendContext.
 */
#include "controls/providers/JvDataContexts.h"

#include "controls/providers/JvNamePath.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

TJvBaseDataContexts::TJvBaseDataContexts(IJvDataProvider* Provider, IJvDataContext* Ancestor,
                                         TClass ExtensionClass)
    : FProvider(Provider), FAncestor(Ancestor) {
    if (ExtensionClass) {
        // A class that is not an aggregated extension class gives null here and is passed over
        // without an error.
        auto Meta = dynamic_cast<TAggregatedPersistentExClass>(ExtensionClass);
        if (Meta) CreateExtensionOfClass(Meta, this);
    }
}

TInterfacePtr<IJvDataContext> TJvBaseDataContexts::FindContext(const AnsiString& NamePath) {
    TNamePathSplit Split = SplitNamePath(NamePath);
    if (Split.Segment == "..") {
        if (!FAncestor) return nullptr;
        // The ancestor's own list takes over the rest of the path, so ".." moves up one list.
        return FAncestor->OwnerList()->FindContext(Split.Rest);
    }
    if (Split.Segment.empty() && Split.HasSeparator && FAncestor) {
        TInterfacePtr<IJvDataContextList> Root = InterfaceCast<IJvDataContextList>(FProvider);
        return Root->FindContext(Split.Rest);
    }
    for (Integer I = ContextCount() - 1; I >= 0; --I) {
        TInterfacePtr<IJvDataContext> Context = ContextAt(I);
        if (SameText(Context->ContextName(), Split.Segment)) {
            if (!Split.HasSeparator) return Context;
            return Context->OwnerList()->FindContext(Split.Rest);
        }
    }
    return nullptr;
}

Integer TJvBaseDataContexts::IndexOfContext(IJvDataContext* Context) {
    for (Integer I = ContextCount() - 1; I >= 0; --I)
        if (ContextAt(I).Get() == Context) return I;
    return -1;
}

void TJvDataContexts::AppendContext(IJvDataContext* Context) {
    // Holds a reference through the lookup and the notifications, until the list has its own.
    TInterfacePtr<IJvDataContext> Keep(Context);
    TInterfacePtr<IJvDataContext> Found = FindContext(Context->ContextName());
    if (Found.Get() == Context) return;
    if (Found) throw EJvDataContexts(SContextNameExists);
    TInterfacePtr<IJvDataContext> Ancestor = AncestorContext();
    TInterfacePtr<IJvDataProvider> Provider = OwningProvider();
    // The new context is not in the list yet, so its ancestor is announced beforehand and the
    // context itself afterwards. DeleteContextAt does the reverse.
    if (Provider) Provider->NotifyChanging(pcrContextAdd, Ancestor.Get());
    FContexts.push_back(Keep);
    if (Provider) Provider->NotifyChanged(pcrContextAdd, Context);
}

void TJvDataContexts::DeleteContextAt(Integer Index) {
    if (Index < 0 || Index >= ContextCount()) return;
    TInterfacePtr<IJvDataContext> Context = FContexts[Index];
    if (!Context || !Context->CanDelete()) return;
    TInterfacePtr<IJvDataContext> Ancestor = Context->OwnerList()->AncestorContext();
    TInterfacePtr<IJvDataProvider> Provider = OwningProvider();
    if (Provider) Provider->NotifyChanging(pcrContextDelete, Context.Get());
    // Gives up the local reference so that the erase releases the last one held here. The ancestor
    // was fetched earlier because the context may be gone by the second notification.
    Context = nullptr;
    FContexts.erase(FContexts.begin() + Index);
    if (Provider) Provider->NotifyChanged(pcrContextDelete, Ancestor.Get());
}

void TJvDataContexts::DropContext(IJvDataContext* Context) {
    Integer Index = IndexOfContext(Context);
    if (Index >= 0) DeleteContextAt(Index);
}

void TJvDataContexts::RemoveAllContexts() {
    FContexts.clear();
}

TInterfacePtr<IJvDataContext> TJvDataContexts::ContextAt(Integer Index) {
    if (Index < 0 || Index >= ContextCount()) throw EListError("List index out of bounds (%d)", {Index});
    return FContexts[Index];
}

TJvBaseDataContext::TJvBaseDataContext(TJvBaseDataContexts* Contexts, const AnsiString& Name)
    : FContexts(Contexts) {
    if (!Contexts) throw EJvDataContexts(SNoContextListOwner);
    (void)Name; // named by the concrete class, whose name field exists only then
}

void TJvBaseDataContext::Rename(const TJvDataContextID& Name) {
    if (Name == ContextName()) return;
    TInterfacePtr<IJvDataContext> Found = FContexts->FindContext(Name);
    // Lookup ignores case but the test above does not, so changing "Main" to "main" finds this
    // same context and is allowed.
    if (Found && Found.Get() != static_cast<IJvDataContext*>(this)) throw EJvDataContexts(SContextNameExists);
    StoreName(Name);
}

TInterfacePtr<IJvDataContextList> TJvBaseDataContext::OwnerList() {
    return static_cast<IJvDataContextList*>(FContexts);
}

TJvDataContext::TJvDataContext(TJvBaseDataContexts* Contexts, const AnsiString& Name)
    : TJvBaseDataContext(Contexts, Name) {
    // Naming has to wait until here, since StoreName is pure in the base class. A name already
    // taken in the list makes the construction fail.
    Rename(Name);
}
