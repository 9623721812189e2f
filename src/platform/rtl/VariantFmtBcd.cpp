/*
 * Lets a variant hold a TBcd decimal by way of a custom variant type, with conversions to and from
 * the standard types. Mixed operands are first brought to a common type chosen by RightPromotion;
 * the four basic operations and comparisons then run on the decimals themselves, while integer and
 * bitwise operations run on Int64 values. The type object is created on the first call of
 * VarFMTBcd, so the creation functions go through it before they build a value. BCD overflows
 * surface as variant errors or BCD exceptions, depending on the entry point.
 */
#include "platform/rtl/VariantFmtBcd.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/VariantInternal.h"

#include <limits>

namespace {

class TFMTBcdVariantType : public TValueVariantType<TBcd> {
    K_CLASS(TFMTBcdVariantType, TValueVariantType<TBcd>)
public:
    TFMTBcdVariantType() : TValueVariantType(varFMTBcdType) {}

    AnsiString GetTypeName() const override { return "FMTBcd"; }
    bool RightPromotion(const Variant& V, TVarOp Op, TVarType& RequiredVarType) const override;
    Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const override;
    Variant UnaryOp(const Variant& V, TVarOp Op) const override;
    TVarCompareResult Compare(const Variant& Left, const Variant& Right) const override;

protected:
    Variant DoCast(const Variant& Source) const override;
    Variant DoCastTo(const Variant& Source, TVarType AVarType) const override;
    void TranslateError(const Exception& E, TVarType From, TVarType To) const override {
        // Overflow becomes the variant overflow error and other BCD failures become a cast error
        // naming both types. For any other exception the function simply returns.
        if (Is<EBcdOverflowException>(&E)) VarOverflowError();
        if (Is<EBcdException>(&E)) RaiseCastError(From, To);
    }
};

// Reads the stored pointer without checking the type, so V must already be an FMTBcd variant. The
// reference is good only as long as V keeps its value.
const TBcd& BcdOf(const Variant& V) {
    return *static_cast<const TBcd*>(V.GetVPointer());
}

// Places a copy of B on the heap for the variant, so the caller's TBcd may go out of scope. It
// does not create the type object; VarFMTBcdCreate sees to that.
Variant Make(const TBcd& B) {
    return Variant::MakeCustom(varFMTBcdType, new TBcd(B));
}

// Replaces the BCD library's overflow exception with the variant one, so integer operations on
// decimals fail like those on other variants.
Int64 BcdInt64(const TBcd& B) {
    try {
        return BcdToInt64(B);
    } catch (const EBcdOverflowException&) {
        VarOverflowError();
    }
}

Variant TFMTBcdVariantType::DoCast(const Variant& Source) const {
    TVarType T = VarType(Source);
    switch (T) {
    case varEmpty:
        return Make(NullBcd());
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean:
        return Make(Int64ToBcd(VarOrdinalValue(Source)));
    case varSingle:
    case varDouble:
    case varDate:
        return Make(DoubleToBcd(Source.AsDouble()));
    case varCurrency: {
        TBcd B;
        // Hands over the raw count of ten-thousandths, so a Currency becomes a decimal without
        // passing through floating point.
        if (!CurrValueToBCD(Source.GetVInt64Raw(), B)) VarOverflowError();
        return Make(B);
    }
    case varString:
    case varOleStr: {
        TBcd B;
        if (!TryStrToBcd(Source.AsString(), B)) RaiseCastError(T, GetVarType());
        return Make(B);
    }
    default:
        RaiseCastError(T, GetVarType());
    }
}

Variant TFMTBcdVariantType::DoCastTo(const Variant& Source, TVarType AVarType) const {
    const TBcd& B = BcdOf(Source);
    switch (AVarType) {
    case varString:
        return Variant(BcdToStr(B));
    case varOleStr:
        return Variant(AnsiToWide(BcdToStr(B)));
    case varSingle:
    case varDouble:
    case varDate:
        // Goes through a Double variant first and lets VarAsType produce the Single or date from
        // it.
        return VarAsType(Variant(BcdToDouble(B)), AVarType);
    case varCurrency: {
        Int64 Scaled;
        if (!BCDToCurrValue(B, Scaled)) VarOverflowError();
        return Variant::MakeCurrencyRaw(Scaled);
    }
    case varBoolean:
        return Variant(!IsBcdZero(B));
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        // The value must fit Int64 first; VarAsType then brings it to the smaller type.
        return VarAsType(Variant(BcdInt64(B)), AVarType);
    default:
        RaiseCastError(GetVarType(), AVarType);
    }
}

bool TFMTBcdVariantType::RightPromotion(const Variant& V, TVarOp Op, TVarType& RequiredVarType) const {
    switch (VarType(V)) {
    case varDate:
        // Asks for both operands as dates, so a decimal added to a date follows the built-in date
        // rules and yields a date.
        RequiredVarType = varDate;
        return true;
    case varEmpty:
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varString:
    case varOleStr:
        // Integer operations work on the integer value; the rest exactly.
        RequiredVarType = (Op >= opIntDivide && Op <= opXor) ? varInt64 : GetVarType();
        return true;
    default:
        return false;
    }
}

Variant TFMTBcdVariantType::BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const {
    TBcd Out;
    switch (Op) {
    case opAdd:
        BcdAdd(BcdOf(Left), BcdOf(Right), Out);
        break;
    case opSubtract:
        BcdSubtract(BcdOf(Left), BcdOf(Right), Out);
        break;
    case opMultiply:
        BcdMultiply(BcdOf(Left), BcdOf(Right), Out);
        break;
    case opDivide:
        BcdDivide(BcdOf(Left), BcdOf(Right), Out);
        break;
    default:
        // Two decimals skip promotion, so the integer operators must convert here. The result is
        // an Int64 variant, not a decimal.
        return VarBinaryOp(Variant(BcdInt64(BcdOf(Left))), Variant(BcdInt64(BcdOf(Right))), Op);
    }
    return Make(Out);
}

Variant TFMTBcdVariantType::UnaryOp(const Variant& V, TVarOp Op) const {
    // Bitwise not works on the integer value and returns an Int64: not 5 gives -6.
    if (Op != opNegate) return VarUnaryOp(Variant(BcdInt64(BcdOf(V))), Op);
    TBcd B = BcdOf(V);
    // Negation flips the sign bit in the copy. Zero is left alone so that no negative zero arises.
    if (!IsBcdZero(B)) B.SignSpecialPlaces ^= BcdSignBit;
    return Make(B);
}

TVarCompareResult TFMTBcdVariantType::Compare(const Variant& Left, const Variant& Right) const {
    return CompareResult(BcdCompare(BcdOf(Left), BcdOf(Right)));
}

} // namespace

TVarType VarFMTBcd() {
    // Never freed: variants in globals may outlive any exit order.
    static TFMTBcdVariantType* Type = new TFMTBcdVariantType;
    return Type->GetVarType();
}

bool VarIsFMTBcd(const Variant& AValue) {
    return VarType(AValue) == varFMTBcdType;
}

Variant VarFMTBcdCreate() {
    return VarFMTBcdCreate(NullBcd());
}

Variant VarFMTBcdCreate(const TBcd& ABcd) {
    // Called for its effect, not its result: the type object has to exist before a variant of the
    // type is made.
    VarFMTBcd();
    return Make(ABcd);
}

void VarFMTBcdCreate(Variant& ADest, const TBcd& ABcd) {
    ADest = VarFMTBcdCreate(ABcd);
}

namespace {

// Fits B to the given precision and scale, and raises when NormalizeBcd reports failure instead of
// storing a decimal that was not adjusted properly.
Variant Rescaled(const TBcd& B, Word Precision, Word Scale) {
    TBcd Out;
    if (!NormalizeBcd(B, Out, Precision, Scale)) throw EBcdOverflowException(SBcdOverflow);
    return VarFMTBcdCreate(Out);
}

} // namespace

Variant VarFMTBcdCreate(const AnsiString& AValue, Word Precision, Word Scale) {
    return Rescaled(StrToBcd(AValue), Precision, Scale);
}

Variant VarFMTBcdCreate(double AValue, Word Precision, Word Scale) {
    return Rescaled(DoubleToBcd(AValue), Precision, Scale);
}

TBcd VarToBcd(const Variant& AValue) {
    if (VarIsFMTBcd(AValue)) return BcdOf(AValue);
    // The converted variant is a temporary, but the TBcd is returned by value and so copied before
    // the temporary goes away. Calling VarFMTBcd also makes sure the target type exists before the
    // cast.
    return BcdOf(VarAsType(AValue, VarFMTBcd()));
}
