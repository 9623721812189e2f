// Type information of the published part of classes: type descriptors,
// property records in declaration order, published methods, and the get/set
// routines streaming, the settings store and the inspectors work through.
//
// A class publishes its properties and methods with a static function the
// metaclass finds (K_CLASS), listing only what the class itself adds:
//
//   class TFoo : public TComponent {
//       K_CLASS(TFoo, TComponent)
//   public:
//       static void Published(TPublisher& P) {
//           P.Prop("Caption", &TFoo::GetCaption, &TFoo::SetCaption);
//           P.Prop("Width", &TFoo::GetWidth, &TFoo::SetWidth).Default(100);
//           P.Prop("Align", &TFoo::GetAlign, &TFoo::SetAlign).Default(alNone).Stored(&TFoo::IsAlignStored);
//           P.Prop("Color", &TFoo::GetColor, &TFoo::SetColor).Type(ColorTypeInfo()).Default(clWindow);
//           P.Prop("OnClick", &TFoo::GetOnClick, &TFoo::SetOnClick);
//           P.Method("ButtonClick", &TFoo::ButtonClick);
//       }
//   };
//
// The list is built the first time the class's type information is asked
// for; properties of the ancestors come first, a name published again by a
// descendant keeps its place and takes the descendant's record. An
// enumeration gets its names with K_ENUM_INFO(TAlign, alNone, alTop, ...)
// at namespace scope next to its declaration (ordinals 0, 1, 2 ...).
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <memory>
#include <vector>

enum TTypeKind : Byte {
    tkUnknown = 0,
    tkInteger = 1,
    tkChar = 2,
    tkEnumeration = 3,
    tkFloat = 4,
    tkString = 5,
    tkSet = 6,
    tkClass = 7,
    tkMethod = 8,
    tkWChar = 9,
    tkLString = 10,
    tkWString = 11,
    tkVariant = 12,
    tkArray = 13,
    tkRecord = 14,
    tkInterface = 15,
    tkInt64 = 16,
    tkDynArray = 17
};
using TTypeKinds = TSet<TTypeKind, 18>;
constexpr TTypeKinds tkAny = TTypeKinds::FromInt(0x3FFFF);
constexpr TTypeKinds tkMethods = TTypeKinds::FromInt(1u << tkMethod);
// Every kind but unknown and method: 0x3FEFE.
constexpr TTypeKinds tkProperties = TTypeKinds::FromInt(0x3FEFE);

enum TOrdType : Byte { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType : Byte { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };
enum TMethodKind : Byte { mkProcedure, mkFunction };

struct TTypeInfo;
using PTypeInfo = const TTypeInfo*;

struct TTypeData {
    // Ordinals (integer, char, wide char, enumeration, set: the set's storage).
    TOrdType OrdType = otSLong;
    Integer MinValue = 0;
    Integer MaxValue = 0;
    // Enumerations: the base type (the type itself for a plain enumeration),
    // the names of MinValue .. MaxValue in order, and the unit name.
    PTypeInfo BaseType = nullptr;
    std::vector<AnsiString> NameList;
    // Sets: the element type.
    PTypeInfo CompType = nullptr;
    // Floats.
    TFloatType FloatType = ftDouble;
    // Short strings.
    Byte MaxLength = 255;
    // Classes.
    TClass ClassType = nullptr;
    // Int64.
    Int64 MinInt64Value = 0;
    Int64 MaxInt64Value = 0;
    // Methods.
    TMethodKind MethodKind = mkProcedure;
    AnsiString UnitName;
};

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    AnsiString Name;
    TTypeData Data;
};

inline const TTypeData* GetTypeData(PTypeInfo TypeInfo) {
    return TypeInfo ? &TypeInfo->Data : nullptr;
}

// How a property's value is read, written or its storage decided.
enum TPropAccessKind : Byte { akNone, akStaticMethod, akVirtualMethod, akField, akConstant };

constexpr Integer NoDefault = static_cast<Integer>(0x80000000u);
constexpr Integer NoIndex = static_cast<Integer>(0x80000000u);

class TPropAccessor;
struct TPublishedMethod;

struct TPropInfo {
    PTypeInfo PropType = nullptr;
    AnsiString Name;
    Integer Index = NoIndex;
    Integer Default = NoDefault;
    // Position in the class's whole list (ancestors first).
    SmallInt NameIndex = 0;
    // The class whose list declares the record.
    TClass Owner = nullptr;
    TPropAccessKind GetKind = akNone;
    TPropAccessKind SetKind = akNone;
    TPropAccessKind StoredKind = akConstant;
    bool StoredConstant = true;
    std::shared_ptr<const TPropAccessor> Access;
    std::function<bool(TObject*)> StoredFunc;
};
using PPropInfo = const TPropInfo*;
using TPropList = std::vector<PPropInfo>;

// --- descriptors of the basic types --------------------------------------
// TypeInfo<T>() gives the descriptor of a C++ type used as a property.
PTypeInfo TypeInfoOf(const bool*);
PTypeInfo TypeInfoOf(const char*);
PTypeInfo TypeInfoOf(const char16_t*);
PTypeInfo TypeInfoOf(const signed char*);
PTypeInfo TypeInfoOf(const unsigned char*);
PTypeInfo TypeInfoOf(const short*);
PTypeInfo TypeInfoOf(const unsigned short*);
PTypeInfo TypeInfoOf(const int*);
PTypeInfo TypeInfoOf(const unsigned*);
PTypeInfo TypeInfoOf(const long*);
PTypeInfo TypeInfoOf(const unsigned long*);
PTypeInfo TypeInfoOf(const long long*);
PTypeInfo TypeInfoOf(const unsigned long long*);
PTypeInfo TypeInfoOf(const float*);
PTypeInfo TypeInfoOf(const double*);
PTypeInfo TypeInfoOf(const long double*);
PTypeInfo TypeInfoOf(const Currency*);
PTypeInfo TypeInfoOf(const AnsiString*);
PTypeInfo TypeInfoOf(const WideString*);
PTypeInfo TypeInfoOf(const Variant*);
PTypeInfo TypeInfoOf(const TNotifyEvent*);

// The date-time identities: floats of kind ftDouble with their own names
// ("TDateTime", "TDate", "TTime") so that streaming and inspectors can tell
// dates (a property gives one with .Type(...)).
PTypeInfo DateTimeTypeInfo();
PTypeInfo DateTypeInfo();
PTypeInfo TimeTypeInfo();

// The descriptor of a class (kind tkClass).
PTypeInfo ClassTypeInfo(TClass AClass);

// A named integer type (TColor, TCursor ...): one descriptor per name.
PTypeInfo IntegerTypeInfo(const AnsiString& Name, TOrdType OrdType, Integer MinValue, Integer MaxValue);

// An enumeration from its names (ordinals 0 .. Count-1); one per name.
PTypeInfo EnumTypeInfo(const AnsiString& Name, const std::vector<AnsiString>& Names);
// The same from the text "a, b, c" (K_ENUM_INFO).
PTypeInfo EnumTypeInfoFromList(const char* Name, const char* CommaList);
// A set of the ordinal type CompType (an enumeration or a small integer range).
PTypeInfo SetTypeInfo(const AnsiString& Name, PTypeInfo CompType);
// An event type.
PTypeInfo MethodTypeInfo(const AnsiString& Name);

template <class E> constexpr bool EnumOrdinalsFromZero(std::initializer_list<E> Values) {
    int I = 0;
    for (E V : Values)
        if (static_cast<int>(V) != I++) return false;
    return true;
}

#define K_ENUM_INFO(Enum, ...)                                                                               \
    static_assert(EnumOrdinalsFromZero<Enum>({__VA_ARGS__}), "K_ENUM_INFO lists the enumerators in order");  \
    inline PTypeInfo TypeInfoOf(const Enum*) {                                                               \
        static const PTypeInfo Info = EnumTypeInfoFromList(#Enum, #__VA_ARGS__);                             \
        return Info;                                                                                         \
    }

// Names a set type (otherwise it is called "set of <element>").
#define K_SET_INFO(SetType)                                                                                  \
    inline PTypeInfo TypeInfoOf(const SetType*) {                                                            \
        static const PTypeInfo Info = SetTypeInfo(#SetType, TypeInfo<typename SetType::ElementType>());      \
        return Info;                                                                                         \
    }

// Names an event type (otherwise "TMethod").
#define K_EVENT_INFO(EventType)                                                                              \
    inline PTypeInfo TypeInfoOf(const EventType*) {                                                          \
        static const PTypeInfo Info = MethodTypeInfo(#EventType);                                            \
        return Info;                                                                                         \
    }

template <class E, int Max> PTypeInfo TypeInfoOf(const TSet<E, Max>*);
// An enumeration without K_ENUM_INFO (a named integer such as a colour
// type) is an integer of its size; give it a named type with .Type(...).
template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0> PTypeInfo TypeInfoOf(const E*) {
    using U = std::underlying_type_t<E>;
    return TypeInfoOf(static_cast<const U*>(nullptr));
}
template <class Sig> PTypeInfo TypeInfoOf(const TMethodPtr<Sig>*) {
    static const PTypeInfo Info = MethodTypeInfo("TMethod");
    return Info;
}
template <class C, class = std::enable_if_t<std::is_base_of_v<TObject, C>>> PTypeInfo TypeInfoOf(C* const*) {
    return ClassTypeInfo(C::ClassRef());
}

template <class T> PTypeInfo TypeInfo() {
    return TypeInfoOf(static_cast<const T*>(nullptr));
}

template <class E, int Max> PTypeInfo TypeInfoOf(const TSet<E, Max>*) {
    static const PTypeInfo Info = SetTypeInfo("set of " + TypeInfo<E>()->Name, TypeInfo<E>());
    return Info;
}

// --- enumerations, sets, identifier maps -----------------------------------

// The name of the ordinal Value; for an integer type the decimal text; the
// decimal text too for a value outside the enumeration.
AnsiString GetEnumName(PTypeInfo TypeInfo, Integer Value);
// The ordinal of Name (case-insensitive); -1 when none. For an integer
// type the value of the decimal text.
Integer GetEnumValue(PTypeInfo TypeInfo, const AnsiString& Name);
// As GetEnumValue, raising EPropertyConvertError "Invalid property element: %s"
// for an unknown name.
Integer StringToEnum(PTypeInfo TypeInfo, const AnsiString& Name);

// Memory layout of a set value: bit (ordinal - low + low mod 8) of a block of
// GetSetSize bytes (1 .. 32). Up to 64 elements travel as an integer mask
// with the same bit numbering (the low bytes of the block).
Integer GetSetSize(PTypeInfo SetType);
Integer GetSetBit(PTypeInfo SetType, Integer Ordinal);

// "[a, b]" (without brackets "a, b"): element names in ordinal order.
AnsiString SetToString(PTypeInfo SetType, Int64 Value, bool Brackets = false);
AnsiString SetToString(PPropInfo PropInfo, Int64 Value, bool Brackets = false);
// Parses the names (brackets optional, blanks ignored, empty text = empty
// set); EPropertyConvertError "Invalid property element: %s" for an unknown
// name.
Int64 StringToSet(PTypeInfo SetType, const AnsiString& Value);
Int64 StringToSet(PPropInfo PropInfo, const AnsiString& Value);

// Identifier maps of integer types ("clRed" <-> 0x0000FF).
using TIdentToInt = std::function<bool(const AnsiString& Ident, Integer& Int)>;
using TIntToIdent = std::function<bool(Integer Int, AnsiString& Ident)>;
struct TIdentMapEntry {
    Integer Value;
    const char* Name;
};
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
TIdentToInt FindIdentToInt(PTypeInfo IntegerType);
TIntToIdent FindIntToIdent(PTypeInfo IntegerType);
// Lookups in a table (identifiers case-insensitive).
bool IdentToInt(const AnsiString& Ident, Integer& Int, const TIdentMapEntry* Map, Integer Count);
bool IntToIdent(Integer Int, AnsiString& Ident, const TIdentMapEntry* Map, Integer Count);

// --- classes: property lists -----------------------------------------------

// All published properties in declaration order, ancestors first.
TPropList GetPropList(TClass AClass);
TPropList GetPropList(const TObject* Instance);
// The properties of the given kinds, sorted by name unless SortList is false.
TPropList GetPropList(PTypeInfo ClassInfo, TTypeKinds Kinds, bool SortList = true);
TPropList GetPropList(TClass AClass, TTypeKinds Kinds, bool SortList = true);
Integer GetPropCount(TClass AClass);
// The properties the class itself declares (not the ancestors').
Integer GetOwnPropCount(TClass AClass);
// By name (case-insensitive); null when absent or of another kind.
PPropInfo GetPropInfo(TClass AClass, const AnsiString& PropName, TTypeKinds Kinds = tkAny);
PPropInfo GetPropInfo(const TObject* Instance, const AnsiString& PropName, TTypeKinds Kinds = tkAny);
PPropInfo GetPropInfo(PTypeInfo ClassInfo, const AnsiString& PropName);
// As GetPropInfo, raising EPropertyError "Property %s does not exist" when absent.
PPropInfo FindPropInfo(const TObject* Instance, const AnsiString& PropName);

bool IsPublishedProp(const TObject* Instance, const AnsiString& PropName);
bool IsPublishedProp(TClass AClass, const AnsiString& PropName);
// The stored rule of the property for this instance.
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo);
bool IsStoredProp(TObject* Instance, const AnsiString& PropName);
bool PropIsType(const TObject* Instance, const AnsiString& PropName, TTypeKind TypeKind);
bool PropIsType(TClass AClass, const AnsiString& PropName, TTypeKind TypeKind);
TTypeKind PropType(const TObject* Instance, const AnsiString& PropName);
TTypeKind PropType(TClass AClass, const AnsiString& PropName);
// True when the property's value equals its default (the writer leaves it out).
bool IsDefaultPropValue(TObject* Instance, PPropInfo PropInfo);

// --- get and set ------------------------------------------------------------
// Each raises EPropertyError "Invalid property type: %s" for a property of a
// kind it does not serve, EPropReadOnly "Property %s is read-only" on a
// property without writer.

Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo);
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value);
Int64 GetOrdProp(TObject* Instance, const AnsiString& PropName);
void SetOrdProp(TObject* Instance, const AnsiString& PropName, Int64 Value);

AnsiString GetEnumProp(TObject* Instance, PPropInfo PropInfo);
void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const AnsiString& Value);
AnsiString GetEnumProp(TObject* Instance, const AnsiString& PropName);
void SetEnumProp(TObject* Instance, const AnsiString& PropName, const AnsiString& Value);

AnsiString GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets = false);
void SetSetProp(TObject* Instance, PPropInfo PropInfo, const AnsiString& Value);
AnsiString GetSetProp(TObject* Instance, const AnsiString& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, const AnsiString& PropName, const AnsiString& Value);

Extended GetFloatProp(TObject* Instance, PPropInfo PropInfo);
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, Extended Value);
Extended GetFloatProp(TObject* Instance, const AnsiString& PropName);
void SetFloatProp(TObject* Instance, const AnsiString& PropName, Extended Value);

// Strings: 8-bit and wide properties both serve, converted through the
// ANSI code page.
AnsiString GetStrProp(TObject* Instance, PPropInfo PropInfo);
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const AnsiString& Value);
AnsiString GetStrProp(TObject* Instance, const AnsiString& PropName);
void SetStrProp(TObject* Instance, const AnsiString& PropName, const AnsiString& Value);
WideString GetWideStrProp(TObject* Instance, PPropInfo PropInfo);
void SetWideStrProp(TObject* Instance, PPropInfo PropInfo, const WideString& Value);

Variant GetVariantProp(TObject* Instance, PPropInfo PropInfo);
void SetVariantProp(TObject* Instance, PPropInfo PropInfo, const Variant& Value);
Variant GetVariantProp(TObject* Instance, const AnsiString& PropName);
void SetVariantProp(TObject* Instance, const AnsiString& PropName, const Variant& Value);

Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo);
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value);

// Object properties: component references and owned sub-objects. Setting a
// value of a class the property does not take raises EPropertyError
// "Invalid property value".
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo, TClass MinClass = nullptr);
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value);
TObject* GetObjectProp(TObject* Instance, const AnsiString& PropName, TClass MinClass = nullptr);
void SetObjectProp(TObject* Instance, const AnsiString& PropName, TObject* Value);
TClass GetObjectPropClass(PPropInfo PropInfo);

// Events: Code is the published method bound (a value of MethodAddress, or
// null for none), Data the object it belongs to, as a TObject*. An event
// bound to something that is not a published method reads as {null, object}.
TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo);
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value);
TMethod GetMethodProp(TObject* Instance, const AnsiString& PropName);
void SetMethodProp(TObject* Instance, const AnsiString& PropName, const TMethod& Value);
// True when the event is assigned (to anything, published or not).
bool IsMethodPropAssigned(TObject* Instance, PPropInfo PropInfo);

// The value as a variant / from a variant, by kind (the inspectors' way).
Variant GetPropValue(TObject* Instance, const AnsiString& PropName, bool PreferStrings = true);
void SetPropValue(TObject* Instance, const AnsiString& PropName, const Variant& Value);

// --- published methods -----------------------------------------------------

// The published method Name of the class or an ancestor (case-insensitive);
// null when none. The result is the Code of a TMethod.
const void* MethodAddress(TClass AClass, const AnsiString& Name);
const void* MethodAddress(const TObject* Instance, const AnsiString& Name);
// The name of a published method (empty for null or an unknown code).
AnsiString MethodName(const void* Code);
// All published methods of the class and its ancestors.
std::vector<const TPublishedMethod*> GetMethodList(TClass AClass);

// ============================================================================
// Implementation details of the registration
// ============================================================================

// Reads and writes a property's value on an instance; each kind uses its
// own pair. The defaults raise "Invalid property type".
class TPropAccessor {
public:
    virtual ~TPropAccessor() = default;
    const TPropInfo* Info = nullptr;
    bool CanWrite = true;
    virtual Int64 GetOrd(TObject* Instance) const;
    virtual void SetOrd(TObject* Instance, Int64 Value) const;
    virtual Extended GetFloat(TObject* Instance) const;
    virtual void SetFloat(TObject* Instance, Extended Value) const;
    virtual AnsiString GetStr(TObject* Instance) const;
    virtual void SetStr(TObject* Instance, const AnsiString& Value) const;
    virtual WideString GetWideStr(TObject* Instance) const;
    virtual void SetWideStr(TObject* Instance, const WideString& Value) const;
    virtual Variant GetVariant(TObject* Instance) const;
    virtual void SetVariant(TObject* Instance, const Variant& Value) const;
    virtual TObject* GetObject(TObject* Instance) const;
    virtual void SetObject(TObject* Instance, TObject* Value) const;
    virtual TMethod GetMethod(TObject* Instance) const;
    virtual void SetMethod(TObject* Instance, const TMethod& Value) const;
    virtual bool MethodAssigned(TObject* Instance) const;
    [[noreturn]] void WrongKind() const;
    [[noreturn]] void ReadOnly() const;
};

// A published method: Binder knows its signature and member function.
class TMethodBinder {
public:
    virtual ~TMethodBinder() = default;
};
template <class Sig> class TMethodBinderFor;
template <class R, class... A> class TMethodBinderFor<R(A...)> : public TMethodBinder {
public:
    virtual TMethodPtr<R(A...)> Bind(TObject* Instance) const = 0;
    // True when Event is this method bound to an object; gives the object.
    virtual bool Matches(const TMethodPtr<R(A...)>& Event, TObject*& Instance) const = 0;
};

struct TPublishedMethod {
    AnsiString Name;
    TClass Owner = nullptr;
    std::unique_ptr<TMethodBinder> Binder;
};

namespace TypInfoDetail {
template <class M> struct MemberClass;
template <class C, class T> struct MemberClass<T C::*> { using Type = C; };
template <class M> using MemberClassT = typename MemberClass<std::remove_cv_t<M>>::Type;
template <class S, class Fallback> struct SetterClass { using Type = MemberClassT<S>; };
template <class Fallback> struct SetterClass<std::nullptr_t, Fallback> { using Type = Fallback; };

template <class T> struct IsMethodPtr : std::false_type {};
template <class Sig> struct IsMethodPtr<TMethodPtr<Sig>> : std::true_type {};
template <class T> struct MethodSig;
template <class Sig> struct MethodSig<TMethodPtr<Sig>> { using Type = Sig; };
template <class T> struct IsSet : std::false_type {};
template <class E, int Max> struct IsSet<TSet<E, Max>> : std::true_type {};
template <class T>
constexpr bool IsObjectPtr =
    std::is_pointer_v<T>&& std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Every published method of the classes whose lists have been built.
std::vector<const TPublishedMethod*> AllPublishedMethods();
[[noreturn]] void RaiseInvalidPropValue();
AnsiString WideToAnsiText(const WideString& S);
WideString AnsiToWideText(const AnsiString& S);

template <class C, class T> class TAccessor : public TPropAccessor {
public:
    std::function<T(C*)> Get;
    std::function<void(C*, const T&)> Set;

    C* Self(TObject* Instance) const { return static_cast<C*>(Instance); }
    void Put(TObject* Instance, const T& Value) const {
        if (!Set) ReadOnly();
        Set(Self(Instance), Value);
    }

    Int64 GetOrd(TObject* Instance) const override {
        if constexpr (IsSet<T>::value)
            return static_cast<Int64>(Get(Self(Instance)).ToInt());
        else if constexpr (std::is_enum_v<T>)
            return static_cast<Int64>(static_cast<std::underlying_type_t<T>>(Get(Self(Instance))));
        else if constexpr (std::is_integral_v<T>)
            return static_cast<Int64>(Get(Self(Instance)));
        else
            WrongKind();
    }
    void SetOrd(TObject* Instance, Int64 Value) const override {
        if constexpr (IsSet<T>::value)
            Put(Instance, T::FromInt(static_cast<UInt64>(Value)));
        else if constexpr (std::is_enum_v<T>)
            Put(Instance, static_cast<T>(static_cast<std::underlying_type_t<T>>(Value)));
        else if constexpr (std::is_same_v<T, bool>)
            Put(Instance, Value != 0);
        else if constexpr (std::is_integral_v<T>)
            Put(Instance, static_cast<T>(Value));
        else
            WrongKind();
    }
    Extended GetFloat(TObject* Instance) const override {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<Extended>(Get(Self(Instance)));
        else if constexpr (std::is_same_v<T, Currency>)
            return Get(Self(Instance)).ToExtended();
        else
            WrongKind();
    }
    void SetFloat(TObject* Instance, Extended Value) const override {
        if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, Currency>)
            Put(Instance, static_cast<T>(Value));
        else
            WrongKind();
    }
    AnsiString GetStr(TObject* Instance) const override {
        if constexpr (std::is_same_v<T, AnsiString>)
            return Get(Self(Instance));
        else if constexpr (std::is_same_v<T, WideString>)
            return WideToAnsiText(Get(Self(Instance)));
        else
            WrongKind();
    }
    void SetStr(TObject* Instance, const AnsiString& Value) const override {
        if constexpr (std::is_same_v<T, AnsiString>)
            Put(Instance, Value);
        else if constexpr (std::is_same_v<T, WideString>)
            Put(Instance, AnsiToWideText(Value));
        else
            WrongKind();
    }
    WideString GetWideStr(TObject* Instance) const override {
        if constexpr (std::is_same_v<T, WideString>)
            return Get(Self(Instance));
        else if constexpr (std::is_same_v<T, AnsiString>)
            return AnsiToWideText(Get(Self(Instance)));
        else
            WrongKind();
    }
    void SetWideStr(TObject* Instance, const WideString& Value) const override {
        if constexpr (std::is_same_v<T, WideString>)
            Put(Instance, Value);
        else if constexpr (std::is_same_v<T, AnsiString>)
            Put(Instance, WideToAnsiText(Value));
        else
            WrongKind();
    }
    Variant GetVariant(TObject* Instance) const override {
        if constexpr (std::is_same_v<T, Variant>)
            return Get(Self(Instance));
        else
            WrongKind();
    }
    void SetVariant(TObject* Instance, const Variant& Value) const override {
        if constexpr (std::is_same_v<T, Variant>)
            Put(Instance, Value);
        else
            WrongKind();
    }
    TObject* GetObject(TObject* Instance) const override {
        if constexpr (IsObjectPtr<T>)
            return const_cast<TObject*>(static_cast<const TObject*>(Get(Self(Instance))));
        else
            WrongKind();
    }
    void SetObject(TObject* Instance, TObject* Value) const override {
        if constexpr (IsObjectPtr<T>) {
            using Target = std::remove_pointer_t<T>;
            Target* V = nullptr;
            if (Value) {
                V = dynamic_cast<Target*>(Value);
                if (!V) RaiseInvalidPropValue();
            }
            Put(Instance, V);
        } else
            WrongKind();
    }
    TMethod GetMethod(TObject* Instance) const override {
        if constexpr (IsMethodPtr<T>::value) {
            using B = TMethodBinderFor<typename MethodSig<T>::Type>;
            T Event = Get(Self(Instance));
            if (!Event.Assigned()) return {};
            for (const TPublishedMethod* M : AllPublishedMethods()) {
                auto* Binder = dynamic_cast<const B*>(M->Binder.get());
                TObject* Bound = nullptr;
                if (Binder && Binder->Matches(Event, Bound)) return {M, Bound};
            }
            return {nullptr, Event.GetData()};
        } else
            WrongKind();
    }
    void SetMethod(TObject* Instance, const TMethod& Value) const override {
        if constexpr (IsMethodPtr<T>::value) {
            using B = TMethodBinderFor<typename MethodSig<T>::Type>;
            if (!Value.Code) {
                Put(Instance, T());
                return;
            }
            const auto* M = static_cast<const TPublishedMethod*>(Value.Code);
            auto* Binder = dynamic_cast<const B*>(M->Binder.get());
            TObject* Target = static_cast<TObject*>(Value.Data);
            if (!Binder || !Target || !Target->InheritsFrom(M->Owner)) RaiseInvalidPropValue();
            Put(Instance, Binder->Bind(Target));
        } else
            WrongKind();
    }
    bool MethodAssigned(TObject* Instance) const override {
        if constexpr (IsMethodPtr<T>::value)
            return Get(Self(Instance)).Assigned();
        else
            WrongKind();
    }
};

template <class C, class Sig> class TBinder;
template <class C, class R, class... A> class TBinder<C, R(A...)> : public TMethodBinderFor<R(A...)> {
public:
    explicit TBinder(R (C::*Fn)(A...)) : FFn(Fn) {}
    TMethodPtr<R(A...)> Bind(TObject* Instance) const override {
        return TMethodPtr<R(A...)>(static_cast<C*>(Instance), FFn);
    }
    bool Matches(const TMethodPtr<R(A...)>& Event, TObject*& Instance) const override {
        C* Obj = static_cast<C*>(Event.GetData());
        if (!Obj) return false;
        if (!(TMethodPtr<R(A...)>(Obj, FFn) == Event)) return false;
        Instance = Obj;
        return true;
    }

private:
    R (C::*FFn)(A...);
};
} // namespace TypInfoDetail

// Chained options of a property being published.
class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo* Info) : FInfo(Info) {}
    // The default value of an ordinal property (enumeration, integer,
    // Boolean, set): equal values are not written.
    template <class V> TPropBuilder& Default(const V& Value) {
        if constexpr (TypInfoDetail::IsSet<V>::value)
            FInfo->Default = static_cast<Integer>(Value.ToInt());
        else if constexpr (std::is_enum_v<V>)
            FInfo->Default = static_cast<Integer>(static_cast<std::underlying_type_t<V>>(Value));
        else
            FInfo->Default = static_cast<Integer>(Value);
        return *this;
    }
    TPropBuilder& NoDefault() {
        FInfo->Default = ::NoDefault;
        return *this;
    }
    TPropBuilder& Stored(bool Value);
    template <class C> TPropBuilder& Stored(bool (C::*Fn)() const) {
        return StoredFn([Fn](TObject* O) { return (static_cast<C*>(O)->*Fn)(); });
    }
    template <class C> TPropBuilder& Stored(bool (C::*Fn)()) {
        return StoredFn([Fn](TObject* O) { return (static_cast<C*>(O)->*Fn)(); });
    }
    // Gives the property a named type of the same kind (TColor, TDateTime ...).
    TPropBuilder& Type(PTypeInfo TypeInfo);

private:
    TPropBuilder& StoredFn(std::function<bool(TObject*)> Fn);
    TPropInfo* FInfo;
};

// What a class's Published function receives.
class TPublisher {
public:
    explicit TPublisher(TClass AClass) : FClass(AClass) {}
    TClass GetClass() const { return FClass; }

    // Getter: a member function returning the value (const or not) or a data
    // member; setter: a member function taking it, a data member, or nullptr
    // for a read-only property.
    template <class G, class S> TPropBuilder Prop(const char* Name, G Getter, S Setter) {
        using CG = TypInfoDetail::MemberClassT<G>;
        using CS = typename TypInfoDetail::SetterClass<S, CG>::Type;
        // The getter and setter may come from different levels of the class.
        using C = std::conditional_t<std::is_base_of_v<CG, CS>, CS, CG>;
        using T = std::remove_cvref_t<std::invoke_result_t<G, C&>>;
        auto A = std::make_shared<TypInfoDetail::TAccessor<C, T>>();
        A->Get = [Getter](C* O) -> T { return std::invoke(Getter, *O); };
        TPropAccessKind SetKind = akNone;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            if constexpr (std::is_member_object_pointer_v<S>) {
                A->Set = [Setter](C* O, const T& V) { O->*Setter = V; };
                SetKind = akField;
            } else {
                A->Set = [Setter](C* O, const T& V) { std::invoke(Setter, *O, V); };
                SetKind = akStaticMethod;
            }
        }
        A->CanWrite = SetKind != akNone;
        return Add(Name, TypeInfo<T>(), std::move(A),
                   std::is_member_object_pointer_v<G> ? akField : akStaticMethod, SetKind, NoIndex);
    }

    // An indexed property: the getter takes the index, the setter the index
    // and the value (one pair serving several properties).
    template <class C, class T, class S>
    TPropBuilder Prop(const char* Name, Integer Index, T (C::*Getter)(Integer) const, S Setter) {
        using V = std::remove_cvref_t<T>;
        auto A = std::make_shared<TypInfoDetail::TAccessor<C, V>>();
        A->Get = [Getter, Index](C* O) -> V { return (O->*Getter)(Index); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
            A->Set = [Setter, Index](C* O, const V& Val) { (O->*Setter)(Index, Val); };
        constexpr bool Writable = !std::is_same_v<S, std::nullptr_t>;
        A->CanWrite = Writable;
        return Add(Name, TypeInfo<V>(), std::move(A), akStaticMethod, Writable ? akStaticMethod : akNone,
                   Index);
    }

    // A published method: events of the same signature can be bound to it by
    // name (streaming looks it up on the root component).
    template <class C, class R, class... A> void Method(const char* Name, R (C::*Fn)(A...)) {
        AddMethod(Name, std::make_unique<TypInfoDetail::TBinder<C, R(A...)>>(Fn));
    }

    // Internal: the records collected.
    std::vector<std::unique_ptr<TPropInfo>> FProps;
    std::vector<std::unique_ptr<TPublishedMethod>> FMethods;

private:
    TPropBuilder Add(const char* Name, PTypeInfo Type, std::shared_ptr<TPropAccessor> Access,
                     TPropAccessKind GetKind, TPropAccessKind SetKind, Integer Index);
    void AddMethod(const char* Name, std::unique_ptr<TMethodBinder> Binder);
    TClass FClass;
};
