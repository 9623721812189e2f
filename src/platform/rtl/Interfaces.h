// Interfaces identified by GUIDs: IInterface, reference-counted objects, the
// counted smart pointer and the interface list.
//
// An interface is an abstract class that derives *virtually* from IInterface
// (or from another interface) and names its GUID with K_INTERFACE:
//
//   class IFoo : public virtual IInterface {
//       K_INTERFACE(IFoo, "{6A1C0F50-22B1-4E0B-9E55-7D4C2B1A9F01}")
//       virtual void Bar() = 0;
//   };
//
// A class implements it by deriving from it beside a base that implements
// IInterface (TInterfacedObject, TInterfacedPersistent, ...). Virtual
// inheritance keeps one IInterface per object, so the base's QueryInterface,
// _AddRef and _Release serve every interface. QueryInterface finds any
// interface the object's class derives from; a class may override
// GetInterface or QueryInterface to answer differently (aggregation).
#pragma once

#include "platform/rtl/Object.h"

#include <atomic>
#include <mutex>
#include <vector>

using HRESULT = LongInt;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

struct TGUID {
    Cardinal D1 = 0;
    Word D2 = 0;
    Word D3 = 0;
    Byte D4[8] = {};

    bool operator==(const TGUID&) const = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
AnsiString GUIDToString(const TGUID& Guid);
// Parses the text form (braces required, either case); raises EConvertError
// "'%s' is not a valid GUID value" on anything else.
TGUID StringToGUID(const AnsiString& S);
bool TryStringToGUID(const AnsiString& S, TGUID& Guid);
// A new random (version 4) GUID; S_OK, or a failure code when no randomness
// source was available.
HRESULT CreateGUID(TGUID& Guid);
bool IsEqualGUID(const TGUID& A, const TGUID& B);
inline HRESULT CoCreateGuid(TGUID& Guid) {
    return CreateGUID(Guid);
}

class IInterface;

namespace InterfaceDetail {
using TObjectCaster = void* (*)(TObject*);
using TInterfaceCaster = void* (*)(IInterface*);
using TUnknownCaster = IInterface* (*)(void*);
// Records how to reach the interface from an object and back to its
// IInterface; returns the GUID parsed.
TGUID RegisterInterface(const char* GuidText, const char* Name, TObjectCaster FromObject,
                        TInterfaceCaster FromInterface, TUnknownCaster ToUnknown);
// The IInterface of an interface pointer of type IID (null when unknown).
IInterface* UnknownOf(const TGUID& IID, void* Intf);
bool CastObject(TObject* Obj, const TGUID& IID, void*& Result);
bool CastInterface(IInterface* Intf, const TGUID& IID, void*& Result);
} // namespace InterfaceDetail

#define K_INTERFACE(Self, GuidText)                                                                          \
public:                                                                                                      \
    static const TGUID& IID() {                                                                              \
        static const TGUID Guid = InterfaceDetail::RegisterInterface(                                        \
            GuidText, #Self, [](TObject* O) -> void* { return dynamic_cast<Self*>(O); },                     \
            [](IInterface* I) -> void* { return dynamic_cast<Self*>(I); },                                   \
            [](void* P) -> IInterface* { return static_cast<Self*>(P); });                                   \
        return Guid;                                                                                         \
    }                                                                                                        \
    static const char* InterfaceName() {                                                                     \
        return #Self;                                                                                        \
    }

// The root of all interfaces. Implementations answer QueryInterface with the
// interface pointer of the asked type (as void*), counted.
class IInterface {
    K_INTERFACE(IInterface, "{00000000-0000-0000-C000-000000000046}")
    virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
    virtual Integer _AddRef() = 0;
    virtual Integer _Release() = 0;

protected:
    virtual ~IInterface() = default;
};

using IUnknown = IInterface;

// An object whose owner governs its lifetime implements IInterface without
// counting: its _AddRef and _Release return -1, and its QueryInterface answers
// from GetInterface (see QueryInterfaceOf).
HRESULT QueryInterfaceOf(TObject* Obj, const TGUID& IID, void** Intf);

// A reference-counted object: it frees itself when its last reference goes.
// It starts with a count of 0; the first counted reference (TInterfacePtr)
// makes it 1. Code that hands `this` out during construction must hold a
// reference itself until it is done.
class TInterfacedObject : public TObject, public virtual IInterface {
    K_CLASS(TInterfacedObject, TObject)
public:
    TInterfacedObject() = default;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
    Integer _AddRef() override;
    Integer _Release() override;
    Integer GetRefCount() const { return FRefCount.load(); }
    // A counted object must not be freed while references exist.
    void BeforeDestruction() override;

private:
    std::atomic<Integer> FRefCount{0};
};

// An object aggregated into a controller: it implements interfaces for the
// controller, and its IInterface is the controller's (queries, counting and
// lifetime all go there). The controller is not counted by it.
class TAggregatedObject : public TObject, public virtual IInterface {
    K_CLASS(TAggregatedObject, TObject)
public:
    explicit TAggregatedObject(IInterface* Controller) : FController(Controller) {}
    IInterface* GetController() const { return FController; }
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
        return FController->QueryInterface(IID, Obj);
    }
    Integer _AddRef() override { return FController->_AddRef(); }
    Integer _Release() override { return FController->_Release(); }

private:
    IInterface* FController;
};

// An aggregated object that answers queries from its own interfaces first
// (counting still goes to the controller).
class TContainedObject : public TAggregatedObject {
    K_CLASS(TContainedObject, TAggregatedObject)
public:
    using TAggregatedObject::TAggregatedObject;
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
};

// A counted reference to an interface of type I.
template <class I> class TInterfacePtr {
public:
    TInterfacePtr() = default;
    TInterfacePtr(std::nullptr_t) {}
    TInterfacePtr(I* P) : FPtr(P) {
        if (FPtr) FPtr->_AddRef();
    }
    TInterfacePtr(const TInterfacePtr& Other) : TInterfacePtr(Other.FPtr) {}
    TInterfacePtr(TInterfacePtr&& Other) noexcept : FPtr(Other.FPtr) { Other.FPtr = nullptr; }
    template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*>>>
    TInterfacePtr(const TInterfacePtr<J>& Other) : TInterfacePtr(static_cast<I*>(Other.Get())) {}
    ~TInterfacePtr() { Reset(); }

    TInterfacePtr& operator=(const TInterfacePtr& Other) {
        TInterfacePtr(Other).Swap(*this);
        return *this;
    }
    TInterfacePtr& operator=(TInterfacePtr&& Other) noexcept {
        TInterfacePtr(std::move(Other)).Swap(*this);
        return *this;
    }
    TInterfacePtr& operator=(I* P) {
        TInterfacePtr(P).Swap(*this);
        return *this;
    }
    TInterfacePtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Takes a reference that is already counted (from QueryInterface).
    static TInterfacePtr Adopt(I* P) {
        TInterfacePtr R;
        R.FPtr = P;
        return R;
    }

    void Reset() {
        I* P = FPtr;
        FPtr = nullptr;
        if (P) P->_Release();
    }
    void Swap(TInterfacePtr& Other) noexcept { std::swap(FPtr, Other.FPtr); }
    I* Get() const { return FPtr; }
    I* operator->() const { return FPtr; }
    I& operator*() const { return *FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    bool operator==(const TInterfacePtr& Other) const { return FPtr == Other.FPtr; }
    bool operator==(std::nullptr_t) const { return FPtr == nullptr; }

private:
    I* FPtr = nullptr;
};

// Supports: does the instance offer the interface? The forms with an out
// reference hand it out counted; the others leave the count as it was.
bool Supports(IInterface* Instance, const TGUID& IID);
bool Supports(TObject* Instance, const TGUID& IID);

template <class I> bool Supports(IInterface* Instance, TInterfacePtr<I>& Intf) {
    Intf = nullptr;
    if (!Instance) return false;
    void* P = nullptr;
    if (Instance->QueryInterface(I::IID(), &P) != S_OK || !P) return false;
    Intf = TInterfacePtr<I>::Adopt(static_cast<I*>(P));
    return true;
}

template <class J, class I> bool Supports(const TInterfacePtr<J>& Instance, TInterfacePtr<I>& Intf) {
    return Supports(static_cast<IInterface*>(Instance.Get()), Intf);
}

template <class I> bool Supports(TObject* Instance, TInterfacePtr<I>& Intf) {
    Intf = nullptr;
    if (!Instance) return false;
    void* P = nullptr;
    // Through the object's IInterface first, so an overridden QueryInterface
    // has its say, then its own interface table.
    void* Unk = nullptr;
    if (Instance->GetInterface(IInterface::IID(), Unk) && Unk) {
        TInterfacePtr<IInterface> U = TInterfacePtr<IInterface>::Adopt(static_cast<IInterface*>(Unk));
        if (Supports(U.Get(), Intf)) return true;
    }
    if (Instance->GetInterface(I::IID(), P) && P) {
        Intf = TInterfacePtr<I>::Adopt(static_cast<I*>(P));
        return true;
    }
    return false;
}

// "Intf as I": raises EIntfCastError "Interface not supported" when absent.
[[noreturn]] void RaiseIntfCastError();
template <class I, class J> TInterfacePtr<I> InterfaceCast(const TInterfacePtr<J>& Intf) {
    if (!Intf) return nullptr;
    TInterfacePtr<I> R;
    if (!Supports(static_cast<IInterface*>(Intf.Get()), R)) RaiseIntfCastError();
    return R;
}
template <class I> TInterfacePtr<I> InterfaceCast(TObject* Obj) {
    if (!Obj) return nullptr;
    TInterfacePtr<I> R;
    if (!Supports(Obj, R)) RaiseIntfCastError();
    return R;
}

// A thread-safe list of counted interface references.
class TInterfaceList : public TInterfacedObject {
    K_CLASS(TInterfaceList, TInterfacedObject)
public:
    TInterfaceList() = default;
    ~TInterfaceList() override;

    Integer Add(const TInterfacePtr<IInterface>& Item);
    void Clear();
    void Delete(Integer Index);
    void Exchange(Integer Index1, Integer Index2);
    TInterfacePtr<IInterface> First();
    TInterfacePtr<IInterface> Last();
    Integer IndexOf(const TInterfacePtr<IInterface>& Item);
    void Insert(Integer Index, const TInterfacePtr<IInterface>& Item);
    Integer Remove(const TInterfacePtr<IInterface>& Item);
    void Lock();
    void Unlock();

    Integer GetCount();
    void SetCount(Integer Value);
    Integer GetCapacity();
    void SetCapacity(Integer Value);
    TInterfacePtr<IInterface> GetItem(Integer Index);
    void SetItem(Integer Index, const TInterfacePtr<IInterface>& Item);

private:
    void CheckIndex(Integer Index) const;
    std::recursive_mutex FLock;
    std::vector<TInterfacePtr<IInterface>> FList;
};
