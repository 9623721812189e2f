// The object model: TObject, class references and method pointers.
//
// A class reference (TClass) points to one metaclass object per class. The
// metaclass knows the class name and parent, can create an instance when the
// class has a matching constructor (a virtual constructor), and a family of
// classes may give its metaclass further virtual methods (class methods that
// are used without creating an instance). Every class declares itself with
// K_CLASS(Self, Parent) at the top of its body.
//
// A family with its own virtual constructor or class methods derives a
// metaclass from its parent's, declares `using MetaType = ...;` before
// K_CLASS, and gives the metaclass a member template
// `template <class Self, class Base> struct Impl` that implements the virtual
// methods for Self (see TMetaClass::Impl).
#pragma once

#include "platform/rtl/Forward.h"
#include "platform/rtl/Types.h"

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class TPublisher;

class TMetaClass {
public:
    TMetaClass(const char* AName, TClass AParent) : FName(AName), FParent(AParent) {}
    TMetaClass(const TMetaClass&) = delete;
    TMetaClass& operator=(const TMetaClass&) = delete;
    virtual ~TMetaClass() = default;

    AnsiString ClassName() const { return FName; }
    const char* ClassNameStr() const { return FName; }
    TClass ClassParent() const { return FParent; }
    bool InheritsFrom(TClass AClass) const;
    bool ClassNameIs(const AnsiString& AName) const;

    // The parameterless virtual constructor; null where the class has none
    // or is abstract.
    virtual TObject* NewInstance() const { return nullptr; }

    // Type information of the published part, built on first use by the
    // type-information unit (TypInfo.h) and owned by it.
    mutable const void* FTypeData = nullptr;

    // Lists the properties and methods the class itself publishes (not those
    // of its ancestors): calls the class's `static void Published(TPublisher&)`
    // when it declares one of its own (it must be public).
    virtual void Publish(TPublisher&) const {}

    template <class Self, class Base> struct Impl : Base {
        using Base::Base;
        TObject* NewInstance() const override;
        void Publish(TPublisher& P) const override;
    };

private:
    const char* FName;
    TClass FParent;
};

class TObject {
public:
    using MetaType = TMetaClass;

    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static TClass ClassRef();
    virtual TClass ClassType() const { return ClassRef(); }

    AnsiString ClassName() const { return ClassType()->ClassName(); }
    TClass ClassParent() const { return ClassType()->ClassParent(); }
    bool InheritsFrom(TClass AClass) const { return ClassType()->InheritsFrom(AClass); }
    bool ClassNameIs(const AnsiString& AName) const { return ClassType()->ClassNameIs(AName); }

    // Finds the interface IID among those the object implements and hands it
    // out counted (its _AddRef is called); false when it has none. The default
    // answers every interface the class derives from (see Interfaces.h).
    virtual bool GetInterface(const TGUID& IID, void*& Obj);

    // Runs just before the destructors, while the object is still whole
    // (components mark themselves as being destroyed here).
    virtual void BeforeDestruction() {}

    // Frees the object: BeforeDestruction, then the destructors. Prefer it
    // (or FreeAndNil) to a bare delete for anything that owns or notifies.
    void Free() {
        BeforeDestruction();
        delete this;
    }
};

template <class Self, class Base> TObject* TMetaClass::Impl<Self, Base>::NewInstance() const {
    if constexpr (std::is_default_constructible_v<Self> && !std::is_abstract_v<Self>)
        return new Self();
    else
        return Base::NewInstance();
}

template <class Self, class Base> void TMetaClass::Impl<Self, Base>::Publish(TPublisher& P) const {
    if constexpr (requires(TPublisher& Q) { Self::Published(Q); }) {
        // A class that declares no list of its own sees its parent's through
        // inheritance; that list belongs to the parent alone.
        if constexpr (requires(TPublisher& Q) { Self::inherited::Published(Q); }) {
            if (&Self::Published == &Self::inherited::Published) return;
        }
        Self::Published(P);
    }
}

// The metaclass of a family whose virtual constructor takes one argument
// (the owner, the collection): Create(Arg) makes Self where Self has such a
// constructor and is not abstract, else leaves it to the parent class's
// metaclass; the parameterless constructor passes null.
template <class Product, class Arg> struct TCreateMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual Product* Create(Arg A) const {
        (void)A;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        Product* Create(Arg A) const override {
            if constexpr (std::is_constructible_v<Self, Arg> && !std::is_abstract_v<Self>)
                return new Self(A);
            else
                return Base::Create(A);
        }
        TObject* NewInstance() const override { return this->Create(nullptr); }
    };
};

#define K_CLASS(Self, Parent)                                                                              \
public:                                                                                                    \
    using inherited = Parent;                                                                              \
    static const MetaType* ClassRef() {                                                                    \
        static const typename MetaType::template Impl<Self, MetaType> Meta(#Self, Parent::ClassRef());    \
        return &Meta;                                                                                      \
    }                                                                                                      \
    TClass ClassType() const override { return ClassRef(); }                                               \
                                                                                                           \
private:

// Frees the object and clears the variable, as the ownership rule wants.
template <class T> void FreeAndNil(T*& Obj) {
    T* Temp = Obj;
    Obj = nullptr;
    if (Temp) Temp->Free();
}

// "Obj is T" and "Obj as T"; As raises EInvalidCast on a wrong class.
template <class T> bool Is(const TObject* Obj) { return dynamic_cast<const T*>(Obj) != nullptr; }
[[noreturn]] void RaiseInvalidCast();
template <class T> T* As(TObject* Obj) {
    if (!Obj) return nullptr;
    T* Result = dynamic_cast<T*>(Obj);
    if (!Result) RaiseInvalidCast();
    return Result;
}

// A method pointer in its raw form: the code and the object it is bound to.
struct TMethod {
    const void* Code = nullptr;
    void* Data = nullptr;
    bool operator==(const TMethod&) const = default;
};

// An event: an (object, method) pair called only when assigned. Two events
// are equal when they bind the same method of the same object. A plain
// callable may be bound too (tests, adapters); it equals only its copies.
template <class Sig> class TMethodPtr;

template <class R, class... A> class TMethodPtr<R(A...)> {
public:
    TMethodPtr() = default;
    TMethodPtr(std::nullptr_t) {}

    template <class C, class M> TMethodPtr(C* Obj, R (M::*Fn)(A...)) {
        static_assert(std::is_base_of_v<M, C>);
        static_assert(sizeof(Fn) <= sizeof(FCode));
        std::memcpy(FCode, &Fn, sizeof(Fn));
        FData = static_cast<M*>(Obj);
        FInvoke = [](void* Data, const unsigned char* Code, A... Args) -> R {
            R (M::*F)(A...);
            std::memcpy(&F, Code, sizeof(F));
            return (static_cast<M*>(Data)->*F)(std::forward<A>(Args)...);
        };
    }

    template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                                !std::is_same_v<std::decay_t<F>, TMethodPtr>>>
    TMethodPtr(F&& Fn) {
        auto Holder = std::make_shared<std::function<R(A...)>>(std::forward<F>(Fn));
        FData = Holder.get();
        FHolder = std::move(Holder);
        FInvoke = [](void* Data, const unsigned char*, A... Args) -> R {
            return (*static_cast<std::function<R(A...)>*>(Data))(std::forward<A>(Args)...);
        };
    }

    bool Assigned() const { return FInvoke != nullptr; }
    explicit operator bool() const { return Assigned(); }

    R operator()(A... Args) const { return FInvoke(FData, FCode, std::forward<A>(Args)...); }

    bool operator==(const TMethodPtr& Other) const {
        return FInvoke == Other.FInvoke && FData == Other.FData &&
               std::memcmp(FCode, Other.FCode, sizeof(FCode)) == 0;
    }
    bool operator==(std::nullptr_t) const { return !Assigned(); }

    // The bound object (null for an unassigned event or a plain callable).
    void* GetData() const { return FHolder ? nullptr : FData; }

private:
    using Invoker = R (*)(void*, const unsigned char*, A...);
    alignas(void*) unsigned char FCode[2 * sizeof(void*)] = {};
    void* FData = nullptr;
    Invoker FInvoke = nullptr;
    std::shared_ptr<void> FHolder;
};

using TNotifyEvent = TMethodPtr<void(TObject* Sender)>;
