/*
 * Wraps the platform's type records in reference-counted objects and converts set values to and
 * from text. JclTypeInfoFor picks the object by kind, and code that needs a narrower interface
 * asks for it through Supports. The set conversions go from the set type to its element type, then
 * to a TSetRange that maps ordinals to bits, and express elements as enumeration names or plain
 * numbers. Indexed property access starts with a class's own properties and climbs to the parent
 * for the rest.
 */
#include "corelib/JclRTTI.h"

#include "corelib/JclErrors.h"
#include "corelib/JclRTTIClasses.h"
#include "corelib/JclResources.h"
#include "corelib/JclStrings.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

#include <cstring>

namespace {

template <class I, class C> TInterfacePtr<I> Make(PTypeInfo TypeInfo) {
    return TInterfacePtr<I>(static_cast<I*>(new C(TypeInfo)));
}

// Bit n of a set value, byte by byte (a set may be 1 to 32 bytes long).
bool TestSetBit(const void* Value, Integer Bit) {
    return (static_cast<const Byte*>(Value)[Bit >> 3] >> (Bit & 7)) & 1;
}

void SetSetBit(void* Value, Integer Bit) {
    static_cast<Byte*>(Value)[Bit >> 3] |= static_cast<Byte>(1 << (Bit & 7));
}

// The element range of a set type: low and high ordinal, and the bit of the low one.
struct TSetRange {
    Int64 Low = 0;
    // High below Low describes an empty range. RangeOf returns it for an element type without
    // bounds; ElementsToList then visits no bit and ListToElements rejects every ordinal.
    Int64 High = -1;
    Integer FirstBit = 0;
    Integer Bytes = 0;
};

TSetRange RangeOf(IJclOrdinalTypeInfo* Element) {
    TSetRange R;
    TInterfacePtr<IJclOrdinalRangeTypeInfo> Range;
    if (!Supports(static_cast<IInterface*>(Element), Range)) return R;
    R.Low = Range->GetLowValue();
    R.High = Range->GetHighValue();
    // The low element keeps its position within a byte: for the range 10 to 20, FirstBit is 2 and
    // Bytes is (10 + 2) / 8 + 1 = 2. Adding 8 before the second modulo keeps the result
    // non-negative, so a low of -3 gives 5.
    R.FirstBit = static_cast<Integer>(((R.Low % 8) + 8) % 8);
    // Enough bytes for every bit from FirstBit to the high one.
    R.Bytes = static_cast<Integer>((R.High - R.Low + R.FirstBit) / 8 + 1);
    return R;
}

} // namespace

IJclTypeInfoPtr JclTypeInfoFor(PTypeInfo TypeInfo) {
    if (!TypeInfo) return nullptr;
    switch (TypeInfo->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
        return Make<IJclTypeInfo, TJclOrdinalRangeTypeInfo>(TypeInfo);
    case tkEnumeration:
        return Make<IJclTypeInfo, TJclEnumerationTypeInfo>(TypeInfo);
    case tkFloat:
        return Make<IJclTypeInfo, TJclFloatTypeInfo>(TypeInfo);
    case tkString:
        return Make<IJclTypeInfo, TJclStringTypeInfo>(TypeInfo);
    case tkSet:
        return Make<IJclTypeInfo, TJclSetTypeInfo>(TypeInfo);
    case tkClass:
        return Make<IJclTypeInfo, TJclClassTypeInfo>(TypeInfo);
    case tkMethod:
        return Make<IJclTypeInfo, TJclEventTypeInfo>(TypeInfo);
    case tkInt64:
        return Make<IJclTypeInfo, TJclInt64TypeInfo>(TypeInfo);
    default:
        return Make<IJclTypeInfo, TJclTypeInfo>(TypeInfo);
    }
}

// For otULong the stored bound is reinterpreted as unsigned before widening; a bound stored as -1
// reads as 4294967295. GetHighValue does the same.
Int64 TJclOrdinalRangeTypeInfo::GetLowValue() {
    return FTypeData->OrdType == otULong ? static_cast<Int64>(static_cast<Cardinal>(FTypeData->MinValue))
                                         : static_cast<Int64>(FTypeData->MinValue);
}

Int64 TJclOrdinalRangeTypeInfo::GetHighValue() {
    return FTypeData->OrdType == otULong ? static_cast<Int64>(static_cast<Cardinal>(FTypeData->MaxValue))
                                         : static_cast<Int64>(FTypeData->MaxValue);
}

TInterfacePtr<IJclEnumerationTypeInfo> TJclEnumerationTypeInfo::GetBaseEnum() {
    PTypeInfo Base = FTypeData->BaseType;
    // A type that is its own base answers with a reference to this same object; only a type with a
    // different base gets a new one.
    if (!Base || Base == FTypeInfo) return TInterfacePtr<IJclEnumerationTypeInfo>(this);
    return Make<IJclEnumerationTypeInfo, TJclEnumerationTypeInfo>(Base);
}

AnsiString TJclEnumerationTypeInfo::GetValueName(Integer Ordinal) {
    PTypeInfo Base = FTypeData->BaseType ? FTypeData->BaseType : FTypeInfo;
    const TTypeData& D = Base->Data;
    // The name list belongs to the base type and starts at its MinValue, so the index is relative
    // to that. With MinValue 0 and three names, ordinal 3 gives index 3 and an empty result. The
    // 64-bit subtraction cannot overflow.
    Int64 I = static_cast<Int64>(Ordinal) - D.MinValue;
    if (I < 0 || I >= static_cast<Int64>(D.NameList.size())) return AnsiString();
    return D.NameList[static_cast<std::size_t>(I)];
}

AnsiString TJclEnumerationTypeInfo::GetEnumUnitName() {
    PTypeInfo Base = FTypeData->BaseType ? FTypeData->BaseType : FTypeInfo;
    return Base->Data.UnitName;
}

// The search covers this type's own bounds, not the base's, so a subrange does not find base names
// outside it. When two names differ only in case, the higher ordinal wins.
Integer TJclEnumerationTypeInfo::FindValueName(const AnsiString& Name) {
    for (Int64 V = GetHighValue(); V >= GetLowValue(); --V)
        if (AnsiSameText(GetValueName(static_cast<Integer>(V)), Name)) return static_cast<Integer>(V);
    return -1;
}

TInterfacePtr<IJclOrdinalTypeInfo> TJclSetTypeInfo::GetElementType() {
    // JclTypeInfoFor returns null for a missing element type, and the query leaves Ordinal null
    // for one that is not ordinal; callers must check the result.
    IJclTypeInfoPtr Element = JclTypeInfoFor(FTypeData->CompType);
    TInterfacePtr<IJclOrdinalTypeInfo> Ordinal;
    if (Element) Supports(static_cast<IInterface*>(Element.Get()), Ordinal);
    return Ordinal;
}

// Scans the bits once and joins neighbouring set bits into runs. With a low of 0 and bits 1, 2, 3
// and 5 set, WantRanges gives one line for 1 to 3 and one for 5; otherwise there are four lines.
// The lines are added to whatever the list already holds.
void TJclSetTypeInfo::ElementsToList(const void* Value, bool WantRanges, TStrings* Strings) {
    TInterfacePtr<IJclOrdinalTypeInfo> Element = GetElementType();
    if (!Element) return;
    const TSetRange R = RangeOf(Element.Get());
    TInterfacePtr<IJclEnumerationTypeInfo> Enum;
    if (Element->GetKind() == tkEnumeration) Supports(static_cast<IInterface*>(Element.Get()), Enum);
    auto NameOf = [&](Int64 Ordinal) {
        return Enum ? Enum->GetValueName(static_cast<Integer>(Ordinal)) : IntToStr(Ordinal);
    };
    auto AddRun = [&](Int64 First, Int64 Last) {
        // Two neighbouring elements already count as a range; only a run of one is written as a
        // single name.
        if (WantRanges && First != Last)
            Strings->Add(NameOf(First) + " .. " + NameOf(Last));
        else
            for (Int64 O = First; O <= Last; ++O)
                Strings->Add(NameOf(O));
    };
    Strings->BeginUpdate();
    ScopeGuard Done([&] { Strings->EndUpdate(); });
    const Integer LastBit = static_cast<Integer>(R.High - R.Low) + R.FirstBit;
    Integer RunStart = -1;
    for (Integer Bit = R.FirstBit; Bit <= LastBit; ++Bit) {
        bool On = TestSetBit(Value, Bit);
        if (On && RunStart < 0) RunStart = Bit;
        if (!On && RunStart >= 0) {
            // Bits turn back into ordinals here: with a low of 10, FirstBit is 2 and bit 5 stands
            // for ordinal 13.
            AddRun(RunStart - R.FirstBit + R.Low, Bit - 1 - R.FirstBit + R.Low);
            RunStart = -1;
        }
    }
    // A run that reaches the high element meets no clear bit to end it, so it is written after the
    // loop.
    if (RunStart >= 0) AddRun(RunStart - R.FirstBit + R.Low, LastBit - R.FirstBit + R.Low);
}

void TJclSetTypeInfo::ListToElements(void* Value, TStrings* Strings) {
    TInterfacePtr<IJclOrdinalTypeInfo> Element = GetElementType();
    if (!Element) return;
    const TSetRange R = RangeOf(Element.Get());
    // Clearing comes before parsing, so when a later line raises, the value keeps just the
    // elements of the lines before it.
    std::memset(Value, 0, static_cast<std::size_t>(R.Bytes));
    TInterfacePtr<IJclEnumerationTypeInfo> Enum;
    if (Element->GetKind() == tkEnumeration) Supports(static_cast<IInterface*>(Element.Get()), Enum);
    auto OrdinalOf = [&](const AnsiString& Text) -> Int64 {
        Int64 V;
        if (Enum) {
            V = Enum->FindValueName(Text);
            if (V == -1) throw EJclRTTIError(Format(RsRTTIUnknownIdentifier, {Text}));
        } else {
            V = StrToInt64(Text);
        }
        // An ordinal outside the set would set a bit outside its bytes.
        if (V < R.Low || V > R.High)
            throw EConvertError(Format(RsRTTIValueOutOfRange, {AnsiString(RsRTTIOrdinal) + IntToStr(V)}));
        return V;
    };
    Strings->BeginUpdate();
    // OrdinalOf can raise in the loop below; the guard still pairs BeginUpdate with EndUpdate.
    ScopeGuard Done([&] { Strings->EndUpdate(); });
    for (Integer I = 0; I < Strings->GetCount(); ++I) {
        AnsiString Line = Trim(Strings->Get(I));
        if (Line.empty()) continue;
        std::size_t Dots = Line.find("..");
        AnsiString FirstText = Dots == AnsiString::npos ? Line : Trim(Line.substr(0, Dots));
        AnsiString LastText = Dots == AnsiString::npos ? Line : Trim(Line.substr(Dots + 2));
        Int64 First = OrdinalOf(FirstText);
        Int64 Last = OrdinalOf(LastText);
        // Both ends have passed the range check, so every ordinal between them has a bit inside
        // the value. A single element has First equal to Last, and a reversed range sets nothing.
        for (Int64 O = First; O <= Last; ++O)
            SetSetBit(Value, static_cast<Integer>(O - R.Low) + R.FirstBit);
    }
}

// The reader and the writer share one Access object, so a property that has both reports the same
// address for each. It identifies the accessor object and is not a code address to call.
std::uintptr_t TJclPropInfo::GetReaderAddress() {
    return FPropInfo->GetKind == akNone ? 0 : reinterpret_cast<std::uintptr_t>(FPropInfo->Access.get());
}

std::uintptr_t TJclPropInfo::GetWriterAddress() {
    return FPropInfo->SetKind == akNone ? 0 : reinterpret_cast<std::uintptr_t>(FPropInfo->Access.get());
}

std::uintptr_t TJclPropInfo::GetStoredAddress() {
    switch (FPropInfo->StoredKind) {
    case akNone:
        return 0;
    case akConstant:
        return FPropInfo->StoredConstant ? 1 : 0;
    default:
        // This is the address of the StoredFunc member inside the property record, so it differs
        // between records even if their functions do the same.
        return reinterpret_cast<std::uintptr_t>(&FPropInfo->StoredFunc);
    }
}

TInterfacePtr<IJclClassInfo> TJclClassTypeInfo::GetParentClassInfo() {
    TClass Parent = GetClassRef() ? GetClassRef()->ClassParent() : nullptr;
    if (!Parent || !Parent->InheritsFrom(TPersistent::ClassRef())) return nullptr;
    return Make<IJclClassInfo, TJclClassTypeInfo>(ClassTypeInfo(Parent));
}

// Filters the class's property list by owner, keeping its order. The list is rebuilt on each call,
// so looping over GetProperty repeats this work for every index.
TPropList TJclClassTypeInfo::OwnProperties() {
    TPropList Own;
    for (PPropInfo P : GetPropList(GetClassRef()))
        if (P->Owner == GetClassRef()) Own.push_back(P);
    return Own;
}

Integer TJclClassTypeInfo::GetTotalPropertyCount() {
    return GetPropCount(GetClassRef());
}

Integer TJclClassTypeInfo::GetOwnPropertyCount() {
    return static_cast<Integer>(OwnProperties().size());
}

TInterfacePtr<IJclPropertyInfo> TJclClassTypeInfo::GetProperty(Integer Index) {
    TPropList Own = OwnProperties();
    if (Index >= 0 && Index < static_cast<Integer>(Own.size()))
        return TInterfacePtr<IJclPropertyInfo>(new TJclPropInfo(Own[static_cast<std::size_t>(Index)]));
    TInterfacePtr<IJclClassInfo> Parent = GetParentClassInfo();
    if (Index < 0 || !Parent) return nullptr;
    // The index is rebased for the parent: index 5 in a class with three own properties becomes 2
    // there. The recursion ends with null at a class whose parent has no type information.
    return Parent->GetProperty(Index - static_cast<Integer>(Own.size()));
}

TInterfacePtr<IJclPropertyInfo> TJclClassTypeInfo::FindProperty(const AnsiString& Name) {
    PPropInfo P = GetPropInfo(GetClassRef(), Name);
    if (!P) return nullptr;
    return TInterfacePtr<IJclPropertyInfo>(new TJclPropInfo(P));
}

void SetValueToText(PTypeInfo TypeInfo, const void* Value, bool WantBrackets, AnsiString& Text,
                    bool WantRanges) {
    IJclTypeInfoPtr Info = JclTypeInfoFor(TypeInfo);
    TInterfacePtr<IJclSetInfo> Set;
    TStringList Lines;
    // For a type that is not a set, Lines stays empty and the text becomes "[]" or an empty
    // string.
    if (Info && Supports(static_cast<IInterface*>(Info.Get()), Set))
        Set->ElementsToList(Value, WantRanges, &Lines);
    Text.clear();
    for (Integer I = 0; I < Lines.GetCount(); ++I)
        Text += (I > 0 ? ", " : "") + Lines.Get(I);
    if (WantBrackets) Text = "[" + Text + "]";
}

void TextToSetValue(PTypeInfo TypeInfo, void* Value, const AnsiString& Text) {
    IJclTypeInfoPtr Info = JclTypeInfoFor(TypeInfo);
    TInterfacePtr<IJclSetInfo> Set;
    // For a type that is not a set, the value is left untouched.
    if (!Info || !Supports(static_cast<IInterface*>(Info.Get()), Set)) return;
    TStringList Lines;
    SplitTextToList(Text, ",", &Lines, true);
    if (Lines.GetCount() > 0 && !Lines.Get(0).empty() && Lines.Get(0)[0] == '[') {
        Lines.Put(0, Lines.Get(0).substr(1));
        Integer Last = Lines.GetCount() - 1;
        // The last line is read only after the opening bracket has been removed, because it may
        // also be the first: "[a]" becomes "a]" and then "a".
        AnsiString L = Lines.Get(Last);
        if (!L.empty()) L.pop_back();
        Lines.Put(Last, L);
    }
    // Called even when there are no elements, since this call is what clears the value; blank
    // lines such as the one left from "[]" are skipped, giving the empty set.
    Set->ListToElements(Value, &Lines);
}

AnsiString OrdinalValueText(PTypeInfo TypeInfo, const void* Value) {
    const TTypeData* D = GetTypeData(TypeInfo);
    Int64 V = 0;
    // The ordinal kind decides both width and sign: a byte of 0xFF reads as -1 for otSByte and as
    // 255 for otUByte. The wider kinds are copied with memcpy, so Value need not be aligned.
    switch (D->OrdType) {
    case otSByte:
        V = *static_cast<const std::int8_t*>(Value);
        break;
    case otUByte:
        V = *static_cast<const std::uint8_t*>(Value);
        break;
    case otSWord: {
        std::int16_t X;
        std::memcpy(&X, Value, 2);
        V = X;
        break;
    }
    case otUWord: {
        std::uint16_t X;
        std::memcpy(&X, Value, 2);
        V = X;
        break;
    }
    case otSLong: {
        std::int32_t X;
        std::memcpy(&X, Value, 4);
        V = X;
        break;
    }
    case otULong: {
        std::uint32_t X;
        std::memcpy(&X, Value, 4);
        V = X;
        break;
    }
    }
    if (V >= D->MinValue && V <= D->MaxValue) return GetEnumName(TypeInfo, static_cast<Integer>(V));
    return Format(RsRTTIValueOutOfRange, {AnsiString(RsRTTIOrdinal) + IntToStr(V)});
}
