// Extensible interfaced objects: a counted persistent object whose set of
// interfaces grows by attaching extensions, and the extensions themselves,
// which answer some interfaces and pass every other query and every
// reference count to the object they are attached to.
#pragma once

#include "platform/rtl/Assert.h"
#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"

#include <atomic>
#include <utility>
#include <vector>

class TAggregatedPersistentEx;

class TExtensibleInterfacedPersistent : public TPersistent, public virtual IInterface {
    K_CLASS(TExtensibleInterfacedPersistent, TPersistent)
public:
    TExtensibleInterfacedPersistent() = default;
    ~TExtensibleInterfacedPersistent() override;
    // Freeing an object that is still referenced raises EInvalidPointer.
    void BeforeDestruction() override;

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override;
    Integer _Release() override;
    // Own interfaces first, then the extensions, last attached first.
    bool GetInterface(const TGUID& IID, void*& Obj) override;

    // Raises EJvException when an extension of the class (or a descendant)
    // is already attached.
    void AttachImplementer(TAggregatedPersistentEx* Extension);
    // Frees the extension when it is attached; ignores it otherwise.
    void DetachImplementer(TAggregatedPersistentEx* Extension);
    // The highest index whose extension is of AClass or a descendant; -1.
    Integer IndexOfImplementerClass(TClass AClass) const;
    Integer ImplementerCount() const { return static_cast<Integer>(FImplementers.size()); }
    TAggregatedPersistentEx* ImplementerAt(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FImplementers.size());
        return FImplementers[Index];
    }
    void ClearImplementers();
    void SuspendRefCount() { ++FRefCount; }
    void ResumeRefCount() {
        // Resumed more often than suspended, the count would free the object
        // under a holder of a reference.
        KELDRO_ASSERT(FRefCount.load() > 0);
        --FRefCount;
    }
    Integer RefCount() const { return FRefCount.load(); }
    virtual bool IsStreamableExtension(TAggregatedPersistentEx* Extension);
    // Extensions: a collection of entries "ClassName" = the class, then the
    // extension's published properties; present when any is streamable.
    void DefineProperties(TFiler* Filer) override;

    // Removes the extension's entry without freeing it (its destruction).
    void RemoveImplementerEntry(TAggregatedPersistentEx* Extension);

protected:
    virtual void InitImplementers() {}

private:
    void ReadExtensions(TReader* Reader);
    void WriteExtensions(TWriter* Writer);
    // Entries are null while their extension is being freed.
    std::vector<TAggregatedPersistentEx*> FImplementers;
    std::atomic<Integer> FRefCount{0};
};

// An object aggregated into a controller: queries and counts go to the
// controller, which it does not count.
class TAggregatedPersistent : public TPersistent, public virtual IInterface {
    K_CLASS(TAggregatedPersistent, TPersistent)
public:
    explicit TAggregatedPersistent(IInterface* Controller) : FController(Controller) {}
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
        return FController->QueryInterface(IID, Obj);
    }
    Integer _AddRef() override { return FController->_AddRef(); }
    Integer _Release() override { return FController->_Release(); }
    TInterfacePtr<IInterface> Controller() const { return FController; }
    // The class's own interfaces only.
    bool GetInterface(const TGUID& IID, void*& Obj) override { return TPersistent::GetInterface(IID, Obj); }

private:
    IInterface* FController;
};

// An extension attached to an extensible object, which owns it. It is
// attached once it is whole (CreateExtension), and leaves the owner's list
// when it is freed.
class TAggregatedPersistentEx : public TAggregatedPersistent {
public:
    // The virtual constructor: Create(Owner).
    using MetaType = TCreateMeta<TAggregatedPersistentEx, TExtensibleInterfacedPersistent*>;
    K_CLASS(TAggregatedPersistentEx, TAggregatedPersistent)
public:
    // Raises EInvalidPointer without an owner.
    explicit TAggregatedPersistentEx(TExtensibleInterfacedPersistent* AOwner);
    void BeforeDestruction() override;
    // A hidden extension is skipped by queries through its owner.
    virtual bool IsHidden() { return false; }
    TExtensibleInterfacedPersistent* Owner() const { return FOwner; }
    TPersistent* GetOwner() override { return FOwner; }

private:
    TExtensibleInterfacedPersistent* FOwner;
};

using TAggregatedPersistentExClass = const TAggregatedPersistentEx::MetaType*;

// Writes Instance's published properties as one collection entry headed by
// "ClassName", with the writer's property path cleared meanwhile; reads the
// "ClassName" head of an entry (EReadError when missing) and resolves the
// class (EClassNotFound when unregistered).
void WriteClassEntry(TWriter* Writer, TPersistent* Instance);
TClass ReadClassEntryHead(TReader* Reader);
// Requires the collection marker next (EReadError "Expected collection").
void ReadCollectionMarker(TReader* Reader);

// Makes an extension and attaches it to Owner; when an extension of its
// class is already there, it is freed again and EJvException raised.
void AttachNewExtension(TExtensibleInterfacedPersistent* Owner, TAggregatedPersistentEx* Extension);
template <class T, class... A> T* CreateExtension(TExtensibleInterfacedPersistent* Owner, A&&... Args) {
    T* Extension = new T(Owner, std::forward<A>(Args)...);
    AttachNewExtension(Owner, Extension);
    return Extension;
}
// The same through the class's virtual constructor.
TAggregatedPersistentEx* CreateExtensionOfClass(TAggregatedPersistentExClass AClass,
                                                TExtensibleInterfacedPersistent* Owner);
