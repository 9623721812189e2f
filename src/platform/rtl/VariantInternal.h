// Internals shared by the variant sources (Variant.cpp, VariantArray.cpp,
// VariantArith.cpp, the custom types); not for use outside them.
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

// A custom variant type whose data is one heap copy of a T. Casts run
// DoCast/DoCastTo; an error they raise goes through TranslateError, so that
// the errors of T's own routines (a value out of range, a damaged record)
// become variant errors. An operation takes the same promotion with this
// type on either side.
template <class T> class TValueVariantType : public TCustomVariantType {
public:
    using TCustomVariantType::TCustomVariantType;

    void FreeData(void* Data) const noexcept override { delete static_cast<T*>(Data); }
    void* CopyData(const void* Data) const override { return new T(*static_cast<const T*>(Data)); }
    Variant Cast(const Variant& Source) const override {
        TVarType From = VarType(Source);
        try {
            return DoCast(Source);
        } catch (const Exception& E) {
            TranslateError(E, From, GetVarType());
            throw;
        }
    }
    Variant CastTo(const Variant& Source, TVarType AVarType) const override {
        try {
            return DoCastTo(Source, AVarType);
        } catch (const Exception& E) {
            TranslateError(E, GetVarType(), AVarType);
            throw;
        }
    }
    bool LeftPromotion(const Variant& V, TVarOp Op, TVarType& RequiredVarType) const override {
        return RightPromotion(V, Op, RequiredVarType);
    }

protected:
    virtual Variant DoCast(const Variant& Source) const = 0;
    virtual Variant DoCastTo(const Variant& Source, TVarType AVarType) const = 0;
    // Raises the variant error that stands for E, or returns to let E pass.
    virtual void TranslateError(const Exception& E, TVarType From, TVarType To) const = 0;
    // Compare's answer from a three-way comparison (<0, 0, >0).
    static TVarCompareResult CompareResult(int C) {
        return C < 0 ? crLessThan : (C == 0 ? crEqual : crGreaterThan);
    }
};
