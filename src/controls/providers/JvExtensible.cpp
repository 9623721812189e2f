/*
 * Implements a counted object whose interfaces come from itself and from attached extensions, and
 * streams those extensions along with it. Extensions send outside queries and reference counts
 * back to their owner, so the whole group lives on one count. An extension can be freed through
 * its owner or directly, and in both cases its entry must leave the owner's list. Reading reuses
 * an attached extension of the stored class and creates one otherwise.
 */
#include "controls/providers/JvExtensible.h"

#include "controls/providers/JvDataProviderIntf.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"

TExtensibleInterfacedPersistent::~TExtensibleInterfacedPersistent() {
    // Must run while the list still exists, because each extension calls back into it when freed.
    ClearImplementers();
}

void TExtensibleInterfacedPersistent::BeforeDestruction() {
    if (FRefCount.load() != 0) throw EInvalidPointer("Invalid pointer operation");
    TPersistent::BeforeDestruction();
}

HRESULT TExtensibleInterfacedPersistent::QueryInterface(const TGUID& IID, void** Obj) {
    void* P = nullptr;
    if (GetInterface(IID, P)) {
        *Obj = P;
        return S_OK;
    }
    *Obj = nullptr;
    return E_NOINTERFACE;
}

Integer TExtensibleInterfacedPersistent::_AddRef() {
    return ++FRefCount;
}

Integer TExtensibleInterfacedPersistent::_Release() {
    // The decremented value is kept in a local: just one release can see 0, and the object may be
    // gone by the return.
    Integer Result = --FRefCount;
    // A release with no reference held leaves the count out of balance: a
    // later reference's release would free the object under its holder.
    KELDRO_ASSERT(Result >= 0);
    if (Result == 0) Free();
    return Result;
}

bool TExtensibleInterfacedPersistent::GetInterface(const TGUID& IID, void*& Obj) {
    if (TPersistent::GetInterface(IID, Obj)) return true;
    for (auto I = FImplementers.rbegin(); I != FImplementers.rend(); ++I) {
        TAggregatedPersistentEx* Ext = *I;
        // Asks for the extension's own interfaces. Its QueryInterface would go to the owner and
        // come back here without end.
        if (Ext && !Ext->IsHidden() && Ext->GetInterface(IID, Obj)) return true;
    }
    Obj = nullptr;
    return false;
}

void TExtensibleInterfacedPersistent::AttachImplementer(TAggregatedPersistentEx* Extension) {
    // The test runs one way: with a derived extension attached, its base class is refused, but a
    // derived one may join an attached base.
    for (TAggregatedPersistentEx* E : FImplementers)
        if (E && E->InheritsFrom(Extension->ClassType())) throw EJvException(SExtensionExists);
    FImplementers.push_back(Extension);
}

void TExtensibleInterfacedPersistent::DetachImplementer(TAggregatedPersistentEx* Extension) {
    for (auto& E : FImplementers) {
        if (E == Extension) {
            // Emptied before the free, so that queries made meanwhile skip the dying extension.
            E = nullptr;
            Extension->Free();
            RemoveImplementerEntry(nullptr);
            return;
        }
    }
}

void TExtensibleInterfacedPersistent::RemoveImplementerEntry(TAggregatedPersistentEx* Extension) {
    for (auto I = FImplementers.begin(); I != FImplementers.end(); ++I) {
        if (*I == Extension) {
            FImplementers.erase(I);
            return;
        }
    }
}

Integer TExtensibleInterfacedPersistent::IndexOfImplementerClass(TClass AClass) const {
    for (Integer I = ImplementerCount() - 1; I >= 0; --I)
        if (FImplementers[I] && FImplementers[I]->InheritsFrom(AClass)) return I;
    return -1;
}

void TExtensibleInterfacedPersistent::ClearImplementers() {
    while (!FImplementers.empty()) {
        TAggregatedPersistentEx* Ext = FImplementers.back();
        FImplementers.back() = nullptr;
        if (Ext) Ext->Free();
        // The extension's own removal found its entry empty; drop it here.
        if (!FImplementers.empty() && FImplementers.back() == nullptr) FImplementers.pop_back();
    }
}

bool TExtensibleInterfacedPersistent::IsStreamableExtension(TAggregatedPersistentEx* Extension) {
    // Reading resolves the stored name with FindClass, which raises for an unregistered class, so
    // such extensions are left out of the stream.
    return GetClass(Extension->ClassName()) != nullptr;
}

TAggregatedPersistentEx::TAggregatedPersistentEx(TExtensibleInterfacedPersistent* AOwner)
    : TAggregatedPersistent(static_cast<IInterface*>(AOwner)), FOwner(AOwner) {
    if (!FOwner) throw EInvalidPointer("Invalid pointer operation");
}

void AttachNewExtension(TExtensibleInterfacedPersistent* Owner, TAggregatedPersistentEx* Extension) {
    try {
        Owner->AttachImplementer(Extension);
    } catch (...) {
        Extension->Free();
        throw;
    }
}

TAggregatedPersistentEx* CreateExtensionOfClass(TAggregatedPersistentExClass AClass,
                                                TExtensibleInterfacedPersistent* Owner) {
    TAggregatedPersistentEx* Extension = AClass ? AClass->Create(Owner) : nullptr;
    if (Extension) AttachNewExtension(Owner, Extension);
    return Extension;
}

void TAggregatedPersistentEx::BeforeDestruction() {
    // An entry already emptied by the owner is dropped by the owner.
    FOwner->RemoveImplementerEntry(this);
    TAggregatedPersistent::BeforeDestruction();
}

void WriteClassEntry(TWriter* Writer, TPersistent* Instance) {
    Writer->WriteListBegin();
    // The class name must come first: the reader needs the class before it has an object to read
    // properties into.
    Writer->WritePropName("ClassName");
    Writer->WriteString(Instance->ClassName());
    Writer->WriteProperties(Instance);
    Writer->WriteListEnd();
}

void ReadCollectionMarker(TReader* Reader) {
    if (Reader->ReadValue() != vaCollection) throw EReadError(SExpectedCollection);
}

TClass ReadClassEntryHead(TReader* Reader) {
    Reader->ReadListBegin();
    if (!SameText(Reader->ReadStr(), "ClassName")) throw EReadError(SMissingClassName);
    return FindClass(Reader->ReadString());
}

void TExtensibleInterfacedPersistent::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    bool HasData = false;
    for (TAggregatedPersistentEx* E : FImplementers)
        if (E && IsStreamableExtension(E)) HasData = true;
    Filer->DefineProperty("Extensions", TReaderProc(this, &TExtensibleInterfacedPersistent::ReadExtensions),
                          TWriterProc(this, &TExtensibleInterfacedPersistent::WriteExtensions), HasData);
}

void TExtensibleInterfacedPersistent::WriteExtensions(TWriter* Writer) {
    Writer->WriteValue(vaCollection);
    AnsiString SavedPath = Writer->GetPropPath();
    Writer->SetPropPath("");
    ScopeGuard Restore([&] { Writer->SetPropPath(SavedPath); });
    // Walks a copy, so an extension attached during writing does not invalidate the loop.
    for (TAggregatedPersistentEx* E : std::vector<TAggregatedPersistentEx*>(FImplementers))
        if (E && IsStreamableExtension(E)) WriteClassEntry(Writer, E);
    Writer->WriteListEnd();
}

void TExtensibleInterfacedPersistent::ReadExtensions(TReader* Reader) {
    // Holds the count above zero during reading. From 0, a temporary reference would go to 1 and
    // back to 0, freeing the object; held, it goes 1, 2, 1, and resuming lowers it without
    // freeing.
    SuspendRefCount();
    ScopeGuard Resume([&] { ResumeRefCount(); });
    ReadCollectionMarker(Reader);
    while (!Reader->EndOfList()) {
        TClass C = ReadClassEntryHead(Reader);
        auto ExtClass = dynamic_cast<TAggregatedPersistentExClass>(C);
        // The name comes from the stream and may belong to any registered class, so its kind is
        // checked before anything is created.
        if (!ExtClass || !C->InheritsFrom(TAggregatedPersistentEx::ClassRef()))
            throw EReadError(SInvalidClassType);
        // The same inheritance test makes AttachImplementer raise, so a match is filled in place;
        // it may be a descendant of the stored class.
        Integer Index = IndexOfImplementerClass(C);
        TAggregatedPersistentEx* Extension =
            Index >= 0 ? FImplementers[Index] : CreateExtensionOfClass(ExtClass, this);
        if (!Extension) throw EReadError(SInvalidClassType);
        while (!Reader->EndOfList())
            Reader->ReadProperty(Extension);
        // Closes this entry; the call after the loop closes the collection.
        Reader->ReadListEnd();
    }
    Reader->ReadListEnd();
}
