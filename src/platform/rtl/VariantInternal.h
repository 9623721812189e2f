// Internals shared by the variant sources (Variant.cpp, VariantArray.cpp,
// VariantArith.cpp); not for use outside them.
#pragma once

#include "platform/rtl/Variant.h"

#include <vector>

struct TVarArrayBound {
    Integer ElementCount;
    Integer LowBound;
};

// An array's elements, first index fastest. Scalar element types keep their
// raw values in Raw (ElementSize bytes each); varVariant and varOleStr keep
// Variant objects in Items (of the element type for varOleStr).
// Invariant: Raw.size() == count * ElementSize or Items.size() == count,
// where count is the product of the bounds' element counts.
struct TVarArrayData {
    TVarType ElementType = varVariant;
    std::vector<TVarArrayBound> Bounds;
    std::vector<Byte> Raw;
    std::vector<Variant> Items;
    Integer LockCount = 0;
};

struct TVariantAccess {
    static TVarArrayData* Array(const Variant& V) { return V.FArray; }
    static Variant MakeArray(TVarType ElementType, TVarArrayData* Data) {
        Variant V;
        V.FVType = static_cast<TVarType>(varArray | ElementType);
        V.FArray = Data;
        return V;
    }
    // A value of a type that carries no data (Null).
    static Variant MakeBare(TVarType T) {
        Variant V;
        V.FVType = T;
        return V;
    }
    static Integer Int(const Variant& V) { return V.FInteger; }
    static SmallInt Small(const Variant& V) { return V.FSmallInt; }
    static ShortInt Short(const Variant& V) { return V.FShortInt; }
    static Byte Byt(const Variant& V) { return V.FByte; }
    static Word Wrd(const Variant& V) { return V.FWord; }
    static LongWord LongW(const Variant& V) { return V.FLongWord; }
    static Int64 I64(const Variant& V) { return V.FInt64; }
    static Single Sgl(const Variant& V) { return V.FSingle; }
    static Double Dbl(const Variant& V) { return V.FDouble; }
    static bool Bool(const Variant& V) { return V.FBoolean; }
    static const AnsiString& Str(const Variant& V) { return *V.FString; }
    static const WideString& OleStr(const Variant& V) { return *V.FOleStr; }
};

// Size in bytes of one raw element, 0 for element types held as Items.
Integer VarArrayElementSize(TVarType ElementType);

// The integer value of an integer-width or Boolean variant (Boolean: -1/0).
// Requires: V's type is one of varSmallint, varInteger, varShortInt, varByte,
// varWord, varLongWord, varInt64, varBoolean.
Int64 VarOrdinalValue(const Variant& V);

// Conversions used by the operations: the value as Int64, Extended,
// Currency, Boolean or text with the conversion rules (Dest names the type in
// error messages).
Int64 VarToInt64Checked(const Variant& V, TVarType Dest, Int64 Lo, Int64 Hi);
Extended VarToExtended(const Variant& V, TVarType Dest);
bool VarToBooleanValue(const Variant& V);
// Text to date as variants read it: StrToDateTime, and failing that the
// date's numbers with any of the usual separators, or year-month-day.
bool TryVarTextToDate(const AnsiString& S, TDateTime& Value);
