/*
 * Builds the descriptors that describe types at run time and uses them to list, read, write and
 * convert the published properties and methods of a class. Descriptors are made on first request,
 * handed to one locked list that owns them, and passed around as plain pointers, so two types are
 * the same when their pointers are equal. The property table of a class is built on first use by
 * ClassData, which builds the parent's table first and then lets the class publish its own
 * entries. Access by name resolves the name to a property record, and the record's accessor does
 * the actual get or set. Text conversions for enumerations and sets rest on the name list and the
 * ordinal range in the descriptor.
 */
#include "platform/rtl/TypInfo.h"

#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// A strict decimal integer (optional sign); false on anything else.
bool ParseInteger(const AnsiString& S, Int64& Value) {
    // Blanks around the number are accepted, blanks inside it are not: " 12 " gives 12, "1 2"
    // fails. Value is written only on success.
    AnsiString T = Trim(S);
    if (T.empty()) return false;
    size_t I = 0;
    bool Neg = false;
    if (T[0] == '-' || T[0] == '+') {
        Neg = T[0] == '-';
        I = 1;
    }
    // A sign with no digit after it is not a number.
    if (I >= T.size()) return false;
    Int64 V = 0;
    for (; I < T.size(); ++I) {
        if (T[I] < '0' || T[I] > '9') return false;
        // Checked before the multiplication, so that V * 10 + 9 cannot overflow. V may be at most
        // 922337203685477579 here, which makes 9223372036854775799 the largest magnitude accepted.
        if (V > (INT64_MAX - 9) / 10) return false;
        V = V * 10 + (T[I] - '0');
    }
    Value = Neg ? -V : V;
    return true;
}

// Descriptors created at run time live until the end of the program.
std::mutex& TypesLock() {
    // A static inside a function is built on first call, so descriptors can be requested while
    // other static objects are still being initialised, whatever the order.
    static std::mutex M;
    return M;
}

// Holds pointers rather than the descriptors themselves: the vector may reallocate as it grows,
// but the address of a descriptor handed out earlier stays valid.
std::vector<std::unique_ptr<TTypeInfo>>& OwnedTypes() {
    static std::vector<std::unique_ptr<TTypeInfo>> V;
    return V;
}

// Takes ownership and returns the plain pointer that callers may hold on to. The lock covers both
// the push and back(), otherwise another thread's descriptor could be the last one by the time it
// is read.
PTypeInfo Keep(std::unique_ptr<TTypeInfo> Info) {
    std::lock_guard<std::mutex> L(TypesLock());
    OwnedTypes().push_back(std::move(Info));
    return OwnedTypes().back().get();
}

// The descriptor still belongs to the caller, who fills in Data and then passes it to Keep. After
// that other threads may read it, so it should no longer change.
std::unique_ptr<TTypeInfo> NewType(TTypeKind Kind, const AnsiString& Name) {
    auto T = std::make_unique<TTypeInfo>();
    T->Kind = Kind;
    T->Name = Name;
    return T;
}

// Makes a new descriptor on every call. The callers hold the result in a function static, which is
// what keeps it to one descriptor per type.
PTypeInfo MakeOrdinal(TTypeKind Kind, const char* Name, TOrdType Ord, Integer Min, Integer Max) {
    auto T = NewType(Kind, Name);
    T->Data.OrdType = Ord;
    T->Data.MinValue = Min;
    T->Data.MaxValue = Max;
    return Keep(std::move(T));
}

PTypeInfo MakeFloat(const char* Name, TFloatType F) {
    auto T = NewType(tkFloat, Name);
    T->Data.FloatType = F;
    return Keep(std::move(T));
}

PTypeInfo MakeInt64(const char* Name, Int64 Min, Int64 Max) {
    auto T = NewType(tkInt64, Name);
    T->Data.MinInt64Value = Min;
    T->Data.MaxInt64Value = Max;
    return Keep(std::move(T));
}

// Named descriptors made on request (enumerations, sets, integer types),
// one per kind and name.
PTypeInfo Interned(TTypeKind Kind, const AnsiString& Name,
                   const std::function<std::unique_ptr<TTypeInfo>()>& Make) {
    // Guards Map alone and is not held while Make runs or while Keep takes its own lock.
    static std::mutex M;
    static std::map<std::pair<int, AnsiString>, PTypeInfo> Map;
    {
        std::lock_guard<std::mutex> L(M);
        // The kind is part of the key, so an enumeration and a set may share a name. The first
        // definition stays: a later request with the same kind and name gets the existing
        // descriptor, even if it passes other names or bounds.
        auto It = Map.find({Kind, Name});
        if (It != Map.end()) return It->second;
    }
    // Two threads may both get here for the same key and each make a descriptor.
    PTypeInfo Made = Keep(Make());
    std::lock_guard<std::mutex> L(M);
    // emplace does not replace an entry, so the thread that comes second gets the first one's
    // descriptor back and all callers agree on one pointer. The extra descriptor just stays in the
    // owned list.
    auto [It, Inserted] = Map.emplace(std::make_pair(int(Kind), Name), Made);
    return It->second;
}

} // namespace

// --- basic descriptors ----------------------------------------------------

PTypeInfo TypeInfoOf(const bool*) {
    static const PTypeInfo Info = [] {
        auto T = NewType(tkEnumeration, "Boolean");
        T->Data.OrdType = otUByte;
        T->Data.MinValue = 0;
        T->Data.MaxValue = 1;
        T->Data.NameList = {"False", "True"};
        T->Data.UnitName = "System";
        // The descriptor is its own base type. Moving the unique_ptr into Keep does not move the
        // object it points to, so this address remains right.
        TTypeInfo* Raw = T.get();
        Raw->Data.BaseType = Raw;
        return Keep(std::move(T));
    }();
    return Info;
}
PTypeInfo TypeInfoOf(const char*) {
    static const PTypeInfo Info = MakeOrdinal(tkChar, "Char", otUByte, 0, 255);
    return Info;
}
PTypeInfo TypeInfoOf(const char16_t*) {
    static const PTypeInfo Info = MakeOrdinal(tkWChar, "WideChar", otUWord, 0, 65535);
    return Info;
}
PTypeInfo TypeInfoOf(const signed char*) {
    static const PTypeInfo Info = MakeOrdinal(tkInteger, "ShortInt", otSByte, -128, 127);
    return Info;
}
PTypeInfo TypeInfoOf(const unsigned char*) {
    static const PTypeInfo Info = MakeOrdinal(tkInteger, "Byte", otUByte, 0, 255);
    return Info;
}
PTypeInfo TypeInfoOf(const short*) {
    static const PTypeInfo Info = MakeOrdinal(tkInteger, "SmallInt", otSWord, -32768, 32767);
    return Info;
}
PTypeInfo TypeInfoOf(const unsigned short*) {
    static const PTypeInfo Info = MakeOrdinal(tkInteger, "Word", otUWord, 0, 65535);
    return Info;
}
PTypeInfo TypeInfoOf(const int*) {
    static const PTypeInfo Info = MakeOrdinal(tkInteger, "Integer", otSLong, INT32_MIN, INT32_MAX);
    return Info;
}
PTypeInfo TypeInfoOf(const unsigned*) {
    // The maximum is stored in 32 bits: 0xFFFFFFFF reads as -1 (otULong).
    static const PTypeInfo Info = MakeOrdinal(tkInteger, "Cardinal", otULong, 0, -1);
    return Info;
}
PTypeInfo TypeInfoOf(const long*) {
    // Where long has 64 bits it gets an Int64 descriptor of its own; elsewhere it shares the one
    // of int.
    static const PTypeInfo Info = sizeof(long) == 8 ? MakeInt64("Int64", INT64_MIN, INT64_MAX)
                                                    : TypeInfoOf(static_cast<const int*>(nullptr));
    return Info;
}
PTypeInfo TypeInfoOf(const unsigned long*) {
    // The maximum is stored in a signed 64-bit field, so -1 stands for all 64 bits set, the
    // largest UInt64.
    static const PTypeInfo Info =
        sizeof(long) == 8 ? MakeInt64("UInt64", 0, -1) : TypeInfoOf(static_cast<const unsigned*>(nullptr));
    return Info;
}
// Int64 is long here or long long elsewhere: one descriptor either way.
PTypeInfo TypeInfoOf(const long long*) {
    // Asks the overload for long when both types have 64 bits, so the two give the same pointer.
    // The request goes in this direction only; if long asked back, the two static initialisers
    // would wait on each other.
    static const PTypeInfo Info = sizeof(long) == 8 ? TypeInfoOf(static_cast<const long*>(nullptr))
                                                    : MakeInt64("Int64", INT64_MIN, INT64_MAX);
    return Info;
}
PTypeInfo TypeInfoOf(const unsigned long long*) {
    static const PTypeInfo Info = sizeof(long) == 8 ? TypeInfoOf(static_cast<const unsigned long*>(nullptr))
                                                    : MakeInt64("UInt64", 0, -1);
    return Info;
}
PTypeInfo TypeInfoOf(const float*) {
    static const PTypeInfo Info = MakeFloat("Single", ftSingle);
    return Info;
}
PTypeInfo TypeInfoOf(const double*) {
    static const PTypeInfo Info = MakeFloat("Double", ftDouble);
    return Info;
}
PTypeInfo TypeInfoOf(const long double*) {
    static const PTypeInfo Info = MakeFloat("Extended", ftExtended);
    return Info;
}
PTypeInfo TypeInfoOf(const Currency*) {
    static const PTypeInfo Info = MakeFloat("Currency", ftCurr);
    return Info;
}
PTypeInfo TypeInfoOf(const AnsiString*) {
    static const PTypeInfo Info = Keep(NewType(tkLString, "String"));
    return Info;
}
PTypeInfo TypeInfoOf(const WideString*) {
    static const PTypeInfo Info = Keep(NewType(tkWString, "WideString"));
    return Info;
}
PTypeInfo TypeInfoOf(const Variant*) {
    static const PTypeInfo Info = Keep(NewType(tkVariant, "Variant"));
    return Info;
}
PTypeInfo TypeInfoOf(const TNotifyEvent*) {
    // Goes through the interned table, so MethodTypeInfo("TNotifyEvent") called from elsewhere
    // returns this same descriptor.
    static const PTypeInfo Info = MethodTypeInfo("TNotifyEvent");
    return Info;
}

// Stored like a Double, but with a descriptor of its own. Code that must tell dates and times from
// plain numbers can compare the pointer or the name; Kind and FloatType are the same.
PTypeInfo DateTimeTypeInfo() {
    static const PTypeInfo Info = MakeFloat("TDateTime", ftDouble);
    return Info;
}
PTypeInfo DateTypeInfo() {
    static const PTypeInfo Info = MakeFloat("TDate", ftDouble);
    return Info;
}
PTypeInfo TimeTypeInfo() {
    static const PTypeInfo Info = MakeFloat("TTime", ftDouble);
    return Info;
}

// One descriptor per class, keyed by the class reference and not by its name, so two classes with
// equal names stay apart. The lock is held from the lookup to the insertion, so no second
// descriptor can be made for a class. Null gives null.
PTypeInfo ClassTypeInfo(TClass AClass) {
    if (!AClass) return nullptr;
    static std::mutex M;
    static std::map<TClass, PTypeInfo> Map;
    std::lock_guard<std::mutex> L(M);
    auto It = Map.find(AClass);
    if (It != Map.end()) return It->second;
    auto T = NewType(tkClass, AClass->ClassName());
    T->Data.ClassType = AClass;
    PTypeInfo Info = Keep(std::move(T));
    Map.emplace(AClass, Info);
    return Info;
}

PTypeInfo IntegerTypeInfo(const AnsiString& Name, TOrdType OrdType, Integer MinValue, Integer MaxValue) {
    // The lambda may capture by reference because Interned runs it before returning, or not at all
    // when the name is known already.
    return Interned(tkInteger, Name, [&] {
        auto T = NewType(tkInteger, Name);
        T->Data.OrdType = OrdType;
        T->Data.MinValue = MinValue;
        T->Data.MaxValue = MaxValue;
        return T;
    });
}

// The position in Names is the ordinal, starting at 0. An empty list gives a maximum of -1, so
// that no value lies in range.
PTypeInfo EnumTypeInfo(const AnsiString& Name, const std::vector<AnsiString>& Names) {
    return Interned(tkEnumeration, Name, [&] {
        auto T = NewType(tkEnumeration, Name);
        Integer Count = static_cast<Integer>(Names.size());
        // The storage size follows from the number of names: 256 names have the ordinals 0 to 255
        // and fit one byte, 257 need two.
        T->Data.OrdType = Count <= 256 ? otUByte : Count <= 65536 ? otUWord : otULong;
        T->Data.MinValue = 0;
        T->Data.MaxValue = Count - 1;
        T->Data.NameList = Names;
        T->Data.BaseType = T.get();
        return T;
    });
}

// Splits a comma-separated list of enumerators, as written in source, into names. Explicit values
// are dropped and the position counts, so the enumerators must be numbered from 0 without gaps:
// "kA = 0, kB = 1" gives kA 0 and kB 1.
PTypeInfo EnumTypeInfoFromList(const char* Name, const char* CommaList) {
    std::vector<AnsiString> Names;
    AnsiString Part;
    for (const char* P = CommaList;; ++P) {
        // The terminating zero is handled like a comma, so the last name is stored too. An empty
        // list or a trailing comma therefore adds an empty name.
        if (*P == ',' || *P == 0) {
            AnsiString N = Trim(Part);
            // "alNone = 0" style lists keep only the name.
            size_t Eq = N.find('=');
            // The value is cut off before the qualifier is looked for. In "TKind::kA = TOther::kB"
            // the search for the last colon would otherwise find the one in the value and keep kB.
            if (Eq != AnsiString::npos) N = Trim(N.substr(0, Eq));
            // A qualified enumerator (TKind::kA) keeps its last part.
            size_t Colon = N.rfind(':');
            if (Colon != AnsiString::npos) N = N.substr(Colon + 1);
            Names.push_back(N);
            Part.clear();
            if (*P == 0) break;
        } else
            Part += *P;
    }
    return EnumTypeInfo(Name, Names);
}

PTypeInfo SetTypeInfo(const AnsiString& Name, PTypeInfo CompType) {
    return Interned(tkSet, Name, [&] {
        auto T = NewType(tkSet, Name);
        // Must be set before GetSetSize is called, which reads the element range from it.
        T->Data.CompType = CompType;
        Integer Size = GetSetSize(T.get());
        // Sets of three bytes and more are all marked otULong, so OrdType does not tell the size
        // of a larger set; GetSetSize does.
        T->Data.OrdType = Size <= 1 ? otUByte : Size <= 2 ? otUWord : otULong;
        return T;
    });
}

PTypeInfo MethodTypeInfo(const AnsiString& Name) {
    return Interned(tkMethod, Name, [&] { return NewType(tkMethod, Name); });
}

// --- enumerations, sets, identifier maps ------------------------------------

AnsiString GetEnumName(PTypeInfo TypeInfo, Integer Value) {
    // Without a descriptor, and for any value that has no name, the result is the number as text.
    // For Boolean, 1 gives "True" and 2 gives "2".
    if (!TypeInfo) return std::to_string(Value);
    if (TypeInfo->Kind == tkEnumeration) {
        // The names are taken from the base type when there is one, so a subrange need not carry a
        // list of its own. The index into the list counts from the base type's minimum.
        const TTypeData& D = TypeInfo->Data.BaseType ? TypeInfo->Data.BaseType->Data : TypeInfo->Data;
        if (Value >= D.MinValue && Value <= D.MaxValue &&
            static_cast<size_t>(Value - D.MinValue) < D.NameList.size())
            return D.NameList[static_cast<size_t>(Value - D.MinValue)];
    }
    return std::to_string(Value);
}

// Returns -1 when nothing matches. For an integer type the text "-1" gives the same result, so a
// caller that must tell the two apart has to look at the text, as StringToEnum does.
Integer GetEnumValue(PTypeInfo TypeInfo, const AnsiString& Name) {
    if (!TypeInfo) return -1;
    if (TypeInfo->Kind == tkInteger) {
        Int64 V;
        return ParseInteger(Name, V) ? static_cast<Integer>(V) : -1;
    }
    if (TypeInfo->Kind != tkEnumeration) return -1;
    const TTypeData& D = TypeInfo->Data.BaseType ? TypeInfo->Data.BaseType->Data : TypeInfo->Data;
    // From the highest ordinal down: where two names match, the later one wins.
    for (size_t I = D.NameList.size(); I-- > 0;)
        if (SameText(D.NameList[I], Name)) {
            Integer V = D.MinValue + static_cast<Integer>(I);
            // The names come from the base type, but the limits are those of the type asked for,
            // so a subrange refuses names outside it. After a refusal the search goes on with the
            // lower ordinals.
            if (V >= TypeInfo->Data.MinValue && V <= TypeInfo->Data.MaxValue) return V;
        }
    return -1;
}

Integer StringToEnum(PTypeInfo TypeInfo, const AnsiString& Name) {
    Integer V = GetEnumValue(TypeInfo, Name);
    // A negative result counts as a failure, except where an integer type was given the text "-1",
    // which is a real value and not the mark for "not found".
    if (V < 0 && !(TypeInfo && TypeInfo->Kind == tkInteger && Trim(Name) == "-1"))
        throw EPropertyConvertError("Invalid property element: %s", {Name});
    return V;
}

namespace {
// Gives the lowest and highest ordinal a set can hold. SetType may be the set or directly its
// element type; a missing type gives 0 to 0.
void OrdinalRange(PTypeInfo SetType, Integer& Low, Integer& High) {
    Low = 0;
    High = 0;
    if (!SetType) return;
    PTypeInfo Comp = SetType->Kind == tkSet ? SetType->Data.CompType : SetType;
    if (!Comp) return;
    Low = Comp->Data.MinValue;
    High = Comp->Data.MaxValue;
    // Sets hold ordinals 0 .. 255.
    Low = std::clamp(Low, 0, 255);
    // The lower bound is Low, so High cannot end up below it. An element type without names, with
    // a maximum of -1, gives 0 to 0, and Integer gives 0 to 255.
    High = std::clamp(High, Low, 255);
}
} // namespace

// Counts the bytes from the one that holds Low to the one that holds High. Ordinals 0 to 7 take 1
// byte, 0 to 8 take 2, and 6 to 9 also take 2, because they cross a byte boundary.
Integer GetSetSize(PTypeInfo SetType) {
    Integer Low, High;
    OrdinalRange(SetType, Low, High);
    return High / 8 - Low / 8 + 1;
}

// Storage starts at the byte that holds Low, not at Low itself, so bit numbers keep their place
// within the byte. With Low = 10, ordinal 10 is bit 2 and ordinal 12 is bit 4. Ordinal is not
// checked here; callers compare it with the range.
Integer GetSetBit(PTypeInfo SetType, Integer Ordinal) {
    Integer Low, High;
    OrdinalRange(SetType, Low, High);
    return Ordinal - Low + Low % 8;
}

// Lists the elements in ordinal order. For the names A, B, C the value 5 (bits 0 and 2) gives "A,
// C", or "[A, C]" with Brackets. StringToSet reads both forms.
AnsiString SetToString(PTypeInfo SetType, Int64 Value, bool Brackets) {
    AnsiString Result;
    PTypeInfo Comp = SetType && SetType->Kind == tkSet ? SetType->Data.CompType : SetType;
    Integer Low, High;
    OrdinalRange(SetType, Low, High);
    for (Integer Ord = Low; Ord <= High; ++Ord) {
        Integer Bit = GetSetBit(SetType, Ord);
        // Value has 64 bits; elements beyond that cannot be present in it, and shifting by 64 or
        // more would be undefined.
        if (Bit < 0 || Bit >= 64) continue;
        if ((static_cast<UInt64>(Value) >> Bit) & 1) {
            if (!Result.empty()) Result += ", ";
            Result += GetEnumName(Comp, Ord);
        }
    }
    return Brackets ? "[" + Result + "]" : Result;
}

AnsiString SetToString(PPropInfo PropInfo, Int64 Value, bool Brackets) {
    return SetToString(PropInfo ? PropInfo->PropType : nullptr, Value, Brackets);
}

// Turns a list of names into the bit value, with or without brackets and in any order; a name
// given twice sets the same bit. Any unknown name raises, so no partial set is returned.
Int64 StringToSet(PTypeInfo SetType, const AnsiString& Value) {
    PTypeInfo Comp = SetType && SetType->Kind == tkSet ? SetType->Data.CompType : SetType;
    AnsiString Text = Trim(Value);
    if (!Text.empty() && Text.front() == '[') {
        // A lone "[" fails here too, since its last character is not "]". The substr below can
        // thus rely on at least two characters.
        if (Text.back() != ']') throw EPropertyConvertError("Invalid property element: %s", {Value});
        Text = Text.substr(1, Text.size() - 2);
    }
    UInt64 Result = 0;
    Integer Low, High;
    OrdinalRange(SetType, Low, High);
    size_t Start = 0;
    // Start may equal the size, which gives one last, empty part. That is why an empty text yields
    // 0 and why "A," is accepted, while the empty part in "A,,B" is followed by a comma and
    // raises.
    while (Start <= Text.size()) {
        size_t Comma = Text.find(',', Start);
        if (Comma == AnsiString::npos) Comma = Text.size();
        AnsiString Name = Trim(Text.substr(Start, Comma - Start));
        if (!Name.empty()) {
            Integer Ord = GetEnumValue(Comp, Name);
            // The range is tested before GetSetBit is called, because that function computes a bit
            // for any ordinal, even one outside the set.
            Integer Bit = Ord < Low || Ord > High ? -1 : GetSetBit(SetType, Ord);
            if (Ord < 0 || Bit < 0 || Bit >= 64)
                throw EPropertyConvertError("Invalid property element: %s", {Name});
            // Shifts an unsigned 64-bit one: a plain int could not reach bits above 31.
            Result |= UInt64(1) << Bit;
        } else if (Comma < Text.size())
            throw EPropertyConvertError("Invalid property element: %s", {Name});
        Start = Comma + 1;
    }
    return static_cast<Int64>(Result);
}

Int64 StringToSet(PPropInfo PropInfo, const AnsiString& Value) {
    return StringToSet(PropInfo ? PropInfo->PropType : nullptr, Value);
}

namespace {
struct TIdentMaps {
    TIdentToInt ToInt;
    TIntToIdent ToIdent;
};
std::mutex& MapsLock() {
    static std::mutex M;
    return M;
}
std::map<PTypeInfo, TIdentMaps>& Maps() {
    static std::map<PTypeInfo, TIdentMaps> M;
    return M;
}
} // namespace

// A second registration for the same type replaces the first. The key is the descriptor pointer,
// so IntegerType must be the same descriptor the property refers to.
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
    std::lock_guard<std::mutex> L(MapsLock());
    Maps()[IntegerType] = {std::move(IdentToIntFn), std::move(IntToIdentFn)};
}

// Returns the function by value, so the caller runs it after the lock has been released. The
// result is empty when nothing is registered; test it before calling.
TIdentToInt FindIdentToInt(PTypeInfo IntegerType) {
    std::lock_guard<std::mutex> L(MapsLock());
    auto It = Maps().find(IntegerType);
    return It == Maps().end() ? TIdentToInt() : It->second.ToInt;
}

TIntToIdent FindIntToIdent(PTypeInfo IntegerType) {
    std::lock_guard<std::mutex> L(MapsLock());
    auto It = Maps().find(IntegerType);
    return It == Maps().end() ? TIntToIdent() : It->second.ToIdent;
}

// Ignores case and takes the first match in table order. Int is left unchanged when the result is
// false.
bool IdentToInt(const AnsiString& Ident, Integer& Int, const TIdentMapEntry* Map, Integer Count) {
    for (Integer I = 0; I < Count; ++I)
        if (SameText(Map[I].Name, Ident)) {
            Int = Map[I].Value;
            return true;
        }
    return false;
}

// Where several names share a value, the first one in the table is returned, so the preferred
// spelling belongs first.
bool IntToIdent(Integer Int, AnsiString& Ident, const TIdentMapEntry* Map, Integer Count) {
    for (Integer I = 0; I < Count; ++I)
        if (Map[I].Value == Int) {
            Ident = Map[I].Name;
            return true;
        }
    return false;
}

// --- class lists -------------------------------------------------------------

namespace {

// What is known about one class. OwnProps and OwnMethods own the records the class publishes
// itself; AllProps holds plain pointers, many of them into the OwnProps of ancestors. The data of
// an ancestor must therefore outlive that of its descendants.
struct TClassData {
    TClass Class = nullptr;
    // Null for the root class. Method lookups follow this chain, since inherited methods, unlike
    // properties, are not copied into each class.
    const TClassData* Parent = nullptr;
    std::vector<std::unique_ptr<TPropInfo>> OwnProps;
    TPropList AllProps;
    std::vector<std::unique_ptr<TPublishedMethod>> OwnMethods;
};

// Recursive because ClassData calls itself for the parent class while it holds the lock.
std::recursive_mutex& ClassLock() {
    static std::recursive_mutex M;
    return M;
}

// The published methods of all classes whose data has been built so far. MethodName checks a
// pointer against this list.
std::vector<const TPublishedMethod*>& MethodIndex() {
    static std::vector<const TPublishedMethod*> V;
    return V;
}

// The name of Owner's published property that holds Collection.
AnsiString CollectionPropName(TPersistent* Owner, TCollection* Collection);

// Returns the table of a class and builds it on first use. The lock is held for the whole build,
// so other threads wait and then find the finished table. Publish must not ask for the properties
// of its own class: the table is not registered yet at that point, and the call would recurse
// without end.
const TClassData* ClassData(TClass AClass) {
    if (!AClass) return nullptr;
    std::lock_guard<std::recursive_mutex> L(ClassLock());
    // Lets a collection find the name of the property that holds it. A hook that is already set is
    // left alone.
    if (!TCollection::CollectionPropNameHook) TCollection::CollectionPropNameHook = &CollectionPropName;
    if (AClass->FTypeData) return static_cast<const TClassData*>(AClass->FTypeData);
    // The parent comes first, because its property list is the start of this one.
    const TClassData* Parent = ClassData(AClass->ClassParent());
    TPublisher P(AClass);
    AClass->Publish(P);
    auto* D = new TClassData; // lives as long as the class
    D->Class = AClass;
    D->Parent = Parent;
    if (Parent) D->AllProps = Parent->AllProps;
    for (auto& Prop : P.FProps) {
        // Publishing a property again does not alter the parent's table: this class has its own
        // copy of the pointer list, and only the entry in that copy is redirected.
        Prop->Owner = AClass;
        auto Same = std::find_if(D->AllProps.begin(), D->AllProps.end(),
                                 [&](PPropInfo Q) { return SameText(Q->Name, Prop->Name); });
        if (Same != D->AllProps.end()) {
            // Published again: the descendant's record takes the place.
            Prop->NameIndex = (*Same)->NameIndex;
            *Same = Prop.get();
        } else {
            // The index is the position in AllProps. If the parent has 3 properties, a new one
            // gets index 3, while one that redeclares the parent's second property keeps index 1.
            Prop->NameIndex = static_cast<SmallInt>(D->AllProps.size());
            D->AllProps.push_back(Prop.get());
        }
        // Moves the ownership only; the record stays where it is, so the pointer already stored in
        // AllProps remains valid.
        D->OwnProps.push_back(std::move(Prop));
    }
    for (auto& M : P.FMethods) {
        M->Owner = AClass;
        MethodIndex().push_back(M.get());
        D->OwnMethods.push_back(std::move(M));
    }
    // Set last, when the table is complete, since a non-null FTypeData makes ClassData return at
    // once.
    AClass->FTypeData = D;
    return D;
}

// Reads the class-typed properties of Owner one after another until one returns this collection,
// so getters run as a side effect. Gives an empty string when there is no owner or no such
// property.
AnsiString CollectionPropName(TPersistent* Owner, TCollection* Collection) {
    if (!Owner) return AnsiString();
    for (PPropInfo P : GetPropList(Owner))
        if (P->PropType->Kind == tkClass && GetObjectProp(Owner, P) == Collection) return P->Name;
    return AnsiString();
}

TClass ClassOfInfo(PTypeInfo Info) {
    return Info && Info->Kind == tkClass ? Info->Data.ClassType : nullptr;
}

// The way to the accessor for all the get and set functions below: a missing record or accessor
// raises EPropertyError here instead of being dereferenced.
const TPropAccessor& Access(PPropInfo PropInfo) {
    if (!PropInfo || !PropInfo->Access) throw EPropertyError("Invalid property type: %s", {AnsiString("")});
    return *PropInfo->Access;
}

// Raises for an unknown name, so the overloads that take a name need no null check of their own.
PPropInfo NamedProp(const TObject* Instance, const AnsiString& PropName) {
    return FindPropInfo(Instance, PropName);
}

} // namespace

// Returns a copy made under the lock. Classes that no one has asked about yet are not in it.
std::vector<const TPublishedMethod*> TypInfoDetail::AllPublishedMethods() {
    std::lock_guard<std::recursive_mutex> L(ClassLock());
    return MethodIndex();
}

void TypInfoDetail::RaiseInvalidPropValue() {
    throw EPropertyError("Invalid property value");
}
AnsiString TypInfoDetail::WideToAnsiText(const WideString& S) {
    return WideToAnsi(S);
}
WideString TypInfoDetail::AnsiToWideText(const AnsiString& S) {
    return AnsiToWide(S);
}

// Returns a copy that the caller may reorder. Inherited properties come first, and each entry's
// position equals its NameIndex.
TPropList GetPropList(TClass AClass) {
    const TClassData* D = ClassData(AClass);
    return D ? D->AllProps : TPropList();
}

TPropList GetPropList(const TObject* Instance) {
    return Instance ? GetPropList(Instance->ClassType()) : TPropList();
}

TPropList GetPropList(TClass AClass, TTypeKinds Kinds, bool SortList) {
    TPropList Result;
    for (PPropInfo P : GetPropList(AClass))
        if (P->PropType && Kinds.ContainsOrd(P->PropType->Kind)) Result.push_back(P);
    // Compares in upper case, in line with the lookup by name, which ignores case too. Without
    // SortList the order of publication is kept.
    if (SortList)
        std::stable_sort(Result.begin(), Result.end(),
                         [](PPropInfo A, PPropInfo B) { return UpperCase(A->Name) < UpperCase(B->Name); });
    return Result;
}

TPropList GetPropList(PTypeInfo ClassInfo, TTypeKinds Kinds, bool SortList) {
    return GetPropList(ClassOfInfo(ClassInfo), Kinds, SortList);
}

Integer GetPropCount(TClass AClass) {
    return static_cast<Integer>(GetPropList(AClass).size());
}

// Counts redeclared properties as well. If the parent has 3 and the class redeclares one and adds
// one, this returns 2 and GetPropCount returns 4.
Integer GetOwnPropCount(TClass AClass) {
    const TClassData* D = ClassData(AClass);
    return D ? static_cast<Integer>(D->OwnProps.size()) : 0;
}

PPropInfo GetPropInfo(TClass AClass, const AnsiString& PropName, TTypeKinds Kinds) {
    const TClassData* D = ClassData(AClass);
    if (!D) return nullptr;
    // A name occurs once in AllProps as far as ClassData merges it with inherited ones, so the
    // first match decides: if its kind is not in Kinds the result is null and the search does not
    // go on.
    for (PPropInfo P : D->AllProps)
        if (SameText(P->Name, PropName))
            return P->PropType && Kinds.ContainsOrd(P->PropType->Kind) ? P : nullptr;
    return nullptr;
}

PPropInfo GetPropInfo(const TObject* Instance, const AnsiString& PropName, TTypeKinds Kinds) {
    return Instance ? GetPropInfo(Instance->ClassType(), PropName, Kinds) : nullptr;
}

PPropInfo GetPropInfo(PTypeInfo ClassInfo, const AnsiString& PropName) {
    return GetPropInfo(ClassOfInfo(ClassInfo), PropName);
}

// The raising form of GetPropInfo. A null Instance has no properties and raises as well.
PPropInfo FindPropInfo(const TObject* Instance, const AnsiString& PropName) {
    PPropInfo P = GetPropInfo(Instance, PropName);
    if (!P) throw EPropertyError("Property %s does not exist", {PropName});
    return P;
}

bool IsPublishedProp(const TObject* Instance, const AnsiString& PropName) {
    return GetPropInfo(Instance, PropName) != nullptr;
}
bool IsPublishedProp(TClass AClass, const AnsiString& PropName) {
    return GetPropInfo(AClass, PropName) != nullptr;
}

// A function, when set, takes precedence over the constant and is asked anew for each instance. A
// null record counts as not stored.
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo) {
    if (!PropInfo) return false;
    if (PropInfo->StoredFunc) return PropInfo->StoredFunc(Instance);
    return PropInfo->StoredConstant;
}
bool IsStoredProp(TObject* Instance, const AnsiString& PropName) {
    return IsStoredProp(Instance, NamedProp(Instance, PropName));
}

bool PropIsType(const TObject* Instance, const AnsiString& PropName, TTypeKind TypeKind) {
    return PropType(Instance, PropName) == TypeKind;
}
bool PropIsType(TClass AClass, const AnsiString& PropName, TTypeKind TypeKind) {
    return PropType(AClass, PropName) == TypeKind;
}
TTypeKind PropType(const TObject* Instance, const AnsiString& PropName) {
    return NamedProp(Instance, PropName)->PropType->Kind;
}
TTypeKind PropType(TClass AClass, const AnsiString& PropName) {
    PPropInfo P = GetPropInfo(AClass, PropName);
    if (!P) throw EPropertyError("Property %s does not exist", {PropName});
    return P->PropType->Kind;
}

// Tells whether the current value is the one a property has without being set. Only the ordinal
// kinds up to 32 bits use the declared default; the other kinds compare with zero, empty or null.
// The value is read through the getter.
bool IsDefaultPropValue(TObject* Instance, PPropInfo PropInfo) {
    switch (PropInfo->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
        // With NoDefault the property has no default, so even the value 0 is reported as
        // different.
        return PropInfo->Default != NoDefault && GetOrdProp(Instance, PropInfo) == PropInfo->Default;
    case tkInt64:
        return GetInt64Prop(Instance, PropInfo) == 0;
    case tkFloat:
        return GetFloatProp(Instance, PropInfo) == 0;
    case tkString:
    case tkLString:
        return GetStrProp(Instance, PropInfo).empty();
    case tkWString:
        return GetWideStrProp(Instance, PropInfo).empty();
    case tkVariant:
        return VarIsEmpty(GetVariantProp(Instance, PropInfo));
    case tkClass:
        return GetObjectProp(Instance, PropInfo) == nullptr;
    case tkMethod:
        // Only the code part counts; a data pointer without code is still an unassigned event.
        return GetMethodProp(Instance, PropInfo).Code == nullptr;
    default:
        return false;
    }
}

// --- get and set ----------------------------------------------------------------

void TPropAccessor::WrongKind() const {
    // Always throws, which is why the functions below need no return value after calling it. Info
    // may be null for an accessor not yet tied to a property.
    throw EPropertyError("Invalid property type: %s",
                         {Info && Info->PropType ? Info->PropType->Name : AnsiString()});
}
void TPropAccessor::ReadOnly() const {
    throw EPropReadOnly("Property %s is read-only", {Info ? Info->Name : AnsiString()});
}
// The base versions of the getters and setters all raise. An accessor overrides the ones that fit
// its type, so using a property as the wrong kind ends in an exception that names its type.
Int64 TPropAccessor::GetOrd(TObject*) const {
    WrongKind();
}
void TPropAccessor::SetOrd(TObject*, Int64) const {
    WrongKind();
}
Extended TPropAccessor::GetFloat(TObject*) const {
    WrongKind();
}
void TPropAccessor::SetFloat(TObject*, Extended) const {
    WrongKind();
}
AnsiString TPropAccessor::GetStr(TObject*) const {
    WrongKind();
}
void TPropAccessor::SetStr(TObject*, const AnsiString&) const {
    WrongKind();
}
WideString TPropAccessor::GetWideStr(TObject*) const {
    WrongKind();
}
void TPropAccessor::SetWideStr(TObject*, const WideString&) const {
    WrongKind();
}
Variant TPropAccessor::GetVariant(TObject*) const {
    WrongKind();
}
void TPropAccessor::SetVariant(TObject*, const Variant&) const {
    WrongKind();
}
TObject* TPropAccessor::GetObject(TObject*) const {
    WrongKind();
}
void TPropAccessor::SetObject(TObject*, TObject*) const {
    WrongKind();
}
TMethod TPropAccessor::GetMethod(TObject*) const {
    WrongKind();
}
void TPropAccessor::SetMethod(TObject*, const TMethod&) const {
    WrongKind();
}
bool TPropAccessor::MethodAssigned(TObject*) const {
    WrongKind();
}

namespace {
// Called by the setters before the accessor's own Set function, so a read-only property raises
// EPropReadOnly and nothing is written.
void CheckWritable(PPropInfo PropInfo) {
    if (!Access(PropInfo).CanWrite) Access(PropInfo).ReadOnly();
}
// The kinds whose value travels as an Int64 through GetOrd and SetOrd.
bool IsOrdinalKind(TTypeKind K) {
    return K == tkInteger || K == tkChar || K == tkWChar || K == tkEnumeration || K == tkSet || K == tkInt64;
}
} // namespace

Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo) {
    // For a class-typed property the ordinal value is the address of the object. This holds for
    // reading; to assign an object use SetObjectProp.
    if (PropInfo && PropInfo->PropType->Kind == tkClass)
        return static_cast<Int64>(reinterpret_cast<intptr_t>(GetObjectProp(Instance, PropInfo)));
    return Access(PropInfo).GetOrd(Instance);
}
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value) {
    CheckWritable(PropInfo);
    Access(PropInfo).SetOrd(Instance, Value);
}
Int64 GetOrdProp(TObject* Instance, const AnsiString& PropName) {
    return GetOrdProp(Instance, NamedProp(Instance, PropName));
}
void SetOrdProp(TObject* Instance, const AnsiString& PropName, Int64 Value) {
    SetOrdProp(Instance, NamedProp(Instance, PropName), Value);
}

AnsiString GetEnumProp(TObject* Instance, PPropInfo PropInfo) {
    return GetEnumName(PropInfo->PropType, static_cast<Integer>(GetOrdProp(Instance, PropInfo)));
}
void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const AnsiString& Value) {
    // The name is converted before anything is written, so an unknown name leaves the property
    // unchanged.
    Integer V = GetEnumValue(PropInfo->PropType, Value);
    if (V < 0) throw EPropertyConvertError("Invalid property element: %s", {Value});
    SetOrdProp(Instance, PropInfo, V);
}
AnsiString GetEnumProp(TObject* Instance, const AnsiString& PropName) {
    return GetEnumProp(Instance, NamedProp(Instance, PropName));
}
void SetEnumProp(TObject* Instance, const AnsiString& PropName, const AnsiString& Value) {
    SetEnumProp(Instance, NamedProp(Instance, PropName), Value);
}

AnsiString GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets) {
    return SetToString(PropInfo, GetOrdProp(Instance, PropInfo), Brackets);
}
void SetSetProp(TObject* Instance, PPropInfo PropInfo, const AnsiString& Value) {
    // Replaces the whole set; elements missing from Value are removed. A bad name raises before
    // the setter runs.
    SetOrdProp(Instance, PropInfo, StringToSet(PropInfo, Value));
}
AnsiString GetSetProp(TObject* Instance, const AnsiString& PropName, bool Brackets) {
    return GetSetProp(Instance, NamedProp(Instance, PropName), Brackets);
}
void SetSetProp(TObject* Instance, const AnsiString& PropName, const AnsiString& Value) {
    SetSetProp(Instance, NamedProp(Instance, PropName), Value);
}

Extended GetFloatProp(TObject* Instance, PPropInfo PropInfo) {
    return Access(PropInfo).GetFloat(Instance);
}
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, Extended Value) {
    CheckWritable(PropInfo);
    Access(PropInfo).SetFloat(Instance, Value);
}
Extended GetFloatProp(TObject* Instance, const AnsiString& PropName) {
    return GetFloatProp(Instance, NamedProp(Instance, PropName));
}
void SetFloatProp(TObject* Instance, const AnsiString& PropName, Extended Value) {
    SetFloatProp(Instance, NamedProp(Instance, PropName), Value);
}

AnsiString GetStrProp(TObject* Instance, PPropInfo PropInfo) {
    return Access(PropInfo).GetStr(Instance);
}
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const AnsiString& Value) {
    CheckWritable(PropInfo);
    Access(PropInfo).SetStr(Instance, Value);
}
AnsiString GetStrProp(TObject* Instance, const AnsiString& PropName) {
    return GetStrProp(Instance, NamedProp(Instance, PropName));
}
void SetStrProp(TObject* Instance, const AnsiString& PropName, const AnsiString& Value) {
    SetStrProp(Instance, NamedProp(Instance, PropName), Value);
}
WideString GetWideStrProp(TObject* Instance, PPropInfo PropInfo) {
    return Access(PropInfo).GetWideStr(Instance);
}
void SetWideStrProp(TObject* Instance, PPropInfo PropInfo, const WideString& Value) {
    CheckWritable(PropInfo);
    Access(PropInfo).SetWideStr(Instance, Value);
}

Variant GetVariantProp(TObject* Instance, PPropInfo PropInfo) {
    return Access(PropInfo).GetVariant(Instance);
}
void SetVariantProp(TObject* Instance, PPropInfo PropInfo, const Variant& Value) {
    CheckWritable(PropInfo);
    Access(PropInfo).SetVariant(Instance, Value);
}
Variant GetVariantProp(TObject* Instance, const AnsiString& PropName) {
    return GetVariantProp(Instance, NamedProp(Instance, PropName));
}
void SetVariantProp(TObject* Instance, const AnsiString& PropName, const Variant& Value) {
    SetVariantProp(Instance, NamedProp(Instance, PropName), Value);
}

Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo) {
    // Uses the same accessor function as the smaller ordinals, but without the special case for
    // class-typed properties.
    return Access(PropInfo).GetOrd(Instance);
}
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value) {
    CheckWritable(PropInfo);
    Access(PropInfo).SetOrd(Instance, Value);
}

TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo, TClass MinClass) {
    TObject* Obj = Access(PropInfo).GetObject(Instance);
    // An object of another class is reported as null, not as an error. Without MinClass any object
    // is returned.
    if (Obj && MinClass && !Obj->InheritsFrom(MinClass)) return nullptr;
    return Obj;
}
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value) {
    CheckWritable(PropInfo);
    Access(PropInfo).SetObject(Instance, Value);
}
TObject* GetObjectProp(TObject* Instance, const AnsiString& PropName, TClass MinClass) {
    return GetObjectProp(Instance, NamedProp(Instance, PropName), MinClass);
}
void SetObjectProp(TObject* Instance, const AnsiString& PropName, TObject* Value) {
    SetObjectProp(Instance, NamedProp(Instance, PropName), Value);
}
// The class the property was declared with, whatever object it holds at the moment; null if it is
// not class-typed.
TClass GetObjectPropClass(PPropInfo PropInfo) {
    return PropInfo ? ClassOfInfo(PropInfo->PropType) : nullptr;
}

TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo) {
    return Access(PropInfo).GetMethod(Instance);
}
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value) {
    CheckWritable(PropInfo);
    Access(PropInfo).SetMethod(Instance, Value);
}
TMethod GetMethodProp(TObject* Instance, const AnsiString& PropName) {
    return GetMethodProp(Instance, NamedProp(Instance, PropName));
}
void SetMethodProp(TObject* Instance, const AnsiString& PropName, const TMethod& Value) {
    SetMethodProp(Instance, NamedProp(Instance, PropName), Value);
}
bool IsMethodPropAssigned(TObject* Instance, PPropInfo PropInfo) {
    return Access(PropInfo).MethodAssigned(Instance);
}

// Packs the value into the Variant type that suits its kind. PreferStrings affects enumerations
// and sets only, which then come back as names. Class and method properties have no Variant form
// and raise.
Variant GetPropValue(TObject* Instance, const AnsiString& PropName, bool PreferStrings) {
    PPropInfo P = NamedProp(Instance, PropName);
    switch (P->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
        return Variant(static_cast<Integer>(GetOrdProp(Instance, P)));
    case tkEnumeration:
        if (PreferStrings) return Variant(GetEnumProp(Instance, P));
        // Boolean is recognised by its descriptor pointer, which works because there is a single
        // descriptor for bool. Other enumerations come back as their ordinal.
        if (P->PropType == TypeInfo<bool>()) return Variant(GetOrdProp(Instance, P) != 0);
        return Variant(static_cast<Integer>(GetOrdProp(Instance, P)));
    case tkSet:
        if (PreferStrings) return Variant(GetSetProp(Instance, P));
        return Variant(static_cast<Integer>(GetOrdProp(Instance, P)));
    case tkInt64:
        return Variant(static_cast<long long>(GetInt64Prop(Instance, P)));
    case tkFloat:
        // Currency is kept as its own Variant type; the other float types are returned as double.
        if (P->PropType->Data.FloatType == ftCurr) return Variant(Currency(GetFloatProp(Instance, P)));
        return Variant(static_cast<double>(GetFloatProp(Instance, P)));
    case tkString:
    case tkLString:
        return Variant(GetStrProp(Instance, P));
    case tkWString:
        return Variant(GetWideStrProp(Instance, P));
    case tkVariant:
        return GetVariantProp(Instance, P);
    default:
        throw EPropertyError("Invalid property type: %s", {P->PropType->Name});
    }
}

void SetPropValue(TObject* Instance, const AnsiString& PropName, const Variant& Value) {
    PPropInfo P = NamedProp(Instance, PropName);
    TTypeKind K = P->PropType->Kind;
    // Tested first so that the Variant is handed over as it is, without conversion to some other
    // type.
    if (K == tkVariant) return SetVariantProp(Instance, P, Value);
    // Text is read as an element name here and as a list of names for sets below. A number in the
    // Variant falls through to the ordinal case and is set without a check against the type's
    // range.
    if (K == tkEnumeration && (VarType(Value) == varString || VarType(Value) == varOleStr))
        return SetEnumProp(Instance, P, Value.AsString());
    if (K == tkSet && (VarType(Value) == varString || VarType(Value) == varOleStr))
        return SetSetProp(Instance, P, Value.AsString());
    if (IsOrdinalKind(K)) return SetOrdProp(Instance, P, Value.AsInt64());
    if (K == tkFloat) return SetFloatProp(Instance, P, Value.AsDouble());
    if (K == tkLString || K == tkString) return SetStrProp(Instance, P, Value.AsString());
    if (K == tkWString) return SetWideStrProp(Instance, P, Value.AsWideString());
    throw EPropertyError("Invalid property type: %s", {P->PropType->Name});
}

// --- published methods -----------------------------------------------------------

const void* MethodAddress(TClass AClass, const AnsiString& Name) {
    // The result is the address of the method's record and serves as its identity; it is not
    // executable code. The search goes from the class up to the root, so a method published again
    // in a descendant is found before the inherited one.
    for (const TClassData* D = ClassData(AClass); D; D = D->Parent)
        for (const auto& M : D->OwnMethods)
            if (SameText(M->Name, Name)) return M.get();
    return nullptr;
}

const void* MethodAddress(const TObject* Instance, const AnsiString& Name) {
    return Instance ? MethodAddress(Instance->ClassType(), Name) : nullptr;
}

// The reverse of MethodAddress. Code is compared with known records and not dereferenced, so an
// unrelated pointer simply gives an empty string.
AnsiString MethodName(const void* Code) {
    if (!Code) return AnsiString();
    std::lock_guard<std::recursive_mutex> L(ClassLock());
    for (const TPublishedMethod* M : MethodIndex())
        if (M == Code) return M->Name;
    return AnsiString();
}

std::vector<const TPublishedMethod*> GetMethodList(TClass AClass) {
    std::vector<const TClassData*> Chain;
    // Each ancestor is put in front, so the chain runs from the root down and inherited methods
    // come first in the result. A method published again in a descendant is listed for both
    // classes.
    for (const TClassData* D = ClassData(AClass); D; D = D->Parent)
        Chain.insert(Chain.begin(), D);
    std::vector<const TPublishedMethod*> Result;
    for (const TClassData* D : Chain)
        for (const auto& M : D->OwnMethods)
            Result.push_back(M.get());
    return Result;
}

// --- registration --------------------------------------------------------------------

TPropBuilder& TPropBuilder::Stored(bool Value) {
    FInfo->StoredKind = akConstant;
    FInfo->StoredConstant = Value;
    // The function must be cleared, because IsStoredProp would prefer it to the constant. Of
    // Stored and StoredFn, the later call thus decides.
    FInfo->StoredFunc = nullptr;
    return *this;
}

// Leaves StoredConstant as it was; that value is used again if Fn is empty.
TPropBuilder& TPropBuilder::StoredFn(std::function<bool(TObject*)> Fn) {
    FInfo->StoredKind = akStaticMethod;
    FInfo->StoredFunc = std::move(Fn);
    return *this;
}

// Gives a property a more specific descriptor than its C++ type does, for example a named integer
// type or an enumeration for an int. The accessor has been chosen already, so the new type must
// travel the same way: the same kind, or another ordinal kind. Int64 does not mix with the smaller
// ordinals, in either direction.
TPropBuilder& TPropBuilder::Type(PTypeInfo TypeInfo) {
    TTypeKind Was = FInfo->PropType ? FInfo->PropType->Kind : tkUnknown;
    bool Compatible =
        TypeInfo && (TypeInfo->Kind == Was || (IsOrdinalKind(Was) && IsOrdinalKind(TypeInfo->Kind) &&
                                               Was != tkInt64 && TypeInfo->Kind != tkInt64));
    if (!Compatible)
        throw EPropertyError("Invalid property type: %s", {TypeInfo ? TypeInfo->Name : AnsiString("nil")});
    FInfo->PropType = TypeInfo;
    return *this;
}

// Creates the record for one property and returns a builder to refine it. ClassData takes the
// collected records over once Publish has returned.
TPropBuilder TPublisher::Add(const char* Name, PTypeInfo Type, std::shared_ptr<TPropAccessor> Access,
                             TPropAccessKind GetKind, TPropAccessKind SetKind, Integer Index) {
    auto Info = std::make_unique<TPropInfo>();
    Info->Name = Name;
    Info->PropType = Type;
    Info->Index = Index;
    Info->GetKind = GetKind;
    Info->SetKind = SetKind;
    Info->Owner = FClass;
    // The accessor uses this link to name the property or its type in error messages. It holds a
    // single record, so each property needs an accessor object of its own.
    Access->Info = Info.get();
    Info->Access = std::move(Access);
    // Taken before the record is moved into the list. The record itself stays in place, so the
    // builder goes on changing the right one even when later properties make the list grow.
    TPropInfo* Raw = Info.get();
    FProps.push_back(std::move(Info));
    return TPropBuilder(Raw);
}

// The binder belongs to the record from here on. Names are not checked for duplicates;
// MethodAddress returns the first of two equal names in a class.
void TPublisher::AddMethod(const char* Name, std::unique_ptr<TMethodBinder> Binder) {
    auto M = std::make_unique<TPublishedMethod>();
    M->Name = Name;
    M->Owner = FClass;
    M->Binder = std::move(Binder);
    FMethods.push_back(std::move(M));
}
