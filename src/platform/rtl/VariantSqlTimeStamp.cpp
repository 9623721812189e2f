/*
 * Plugs the SQL time stamp into the variant system as a custom type whose data is a heap copy of a
 * TSQLTimeStamp. Converting in tries the time-stamp reader first for texts and otherwise goes
 * through a date, while converting out gives text directly and numbers by way of a date.
 * Arithmetic is handed to the Date variant, but comparing two stamps stays on the stamps
 * themselves. The type object has to exist before a variant carries its code, so the creating
 * functions and VarToSQLTimeStamp's conversion go through VarSQLTimeStamp.
 */
#include "platform/rtl/VariantSqlTimeStamp.h"

#include "platform/rtl/Unicode.h"
#include "platform/rtl/VariantInternal.h"

namespace {

class TSQLTimeStampVariantType : public TValueVariantType<TSQLTimeStamp> {
    K_CLASS(TSQLTimeStampVariantType, TValueVariantType<TSQLTimeStamp>)
public:
    TSQLTimeStampVariantType() : TValueVariantType(varSQLTimeStampType) {}

    AnsiString GetTypeName() const override { return "SQLTimeStamp"; }
    bool IsClear(const Variant& V) const override;
    bool RightPromotion(const Variant& V, TVarOp Op, TVarType& RequiredVarType) const override;
    Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const override;
    Variant UnaryOp(const Variant& V, TVarOp Op) const override;
    TVarCompareResult Compare(const Variant& Left, const Variant& Right) const override;

protected:
    Variant DoCast(const Variant& Source) const override;
    Variant DoCastTo(const Variant& Source, TVarType AVarType) const override;
    void TranslateError(const Exception& E, TVarType From, TVarType To) const override {
        // Other exceptions just return from here, and the base class's Cast or CastTo then
        // rethrows them unchanged.
        if (Is<EConvertError>(&E)) RaiseCastError(From, To);
    }
};

// Requires a variant of this type, since the data pointer is cast unchecked. The reference points
// into V's own data, so it must not outlive V.
const TSQLTimeStamp& StampOf(const Variant& V) {
    return *static_cast<const TSQLTimeStamp*>(V.GetVPointer());
}

Variant Make(const TSQLTimeStamp& S) {
    return Variant::MakeCustom(varSQLTimeStampType, new TSQLTimeStamp(S));
}

Variant AsDate(const Variant& V) {
    return VarFromDateTime(SQLTimeStampToDateTime(StampOf(V)));
}

bool TSQLTimeStampVariantType::IsClear(const Variant& V) const {
    return IsSQLTimeStampBlank(StampOf(V));
}

// Empty gives the blank stamp, not a date of zero. Types without a case, Null and Boolean among
// them, end in the cast error.
Variant TSQLTimeStampVariantType::DoCast(const Variant& Source) const {
    TVarType T = VarType(Source);
    switch (T) {
    case varEmpty:
        return Make(NullSQLTimeStamp);
    case varString:
    case varOleStr:
        // The time stamp reader keeps milliseconds; other date texts (and
        // numbers, by their text) are read as variants read dates.
        if (TSQLTimeStamp S; TryStrToSQLTimeStamp(Source.AsString(), S)) return Make(S);
        [[fallthrough]];
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
        TDateTime D;
        // D is used only after a successful read. RaiseCastError has to throw, because nothing
        // after it returns a value.
        if (!TryVarTextToDate(Source.AsString(), D)) RaiseCastError(T, GetVarType());
        return Make(DateTimeToSQLTimeStamp(D));
    default:
        RaiseCastError(T, GetVarType());
    }
}

Variant TSQLTimeStampVariantType::DoCastTo(const Variant& Source, TVarType AVarType) const {
    switch (AVarType) {
    case varString:
        return Variant(SQLTimeStampToStr("", StampOf(Source)));
    case varOleStr:
        return Variant(AnsiToWide(SQLTimeStampToStr("", StampOf(Source))));
    case varDate:
        return AsDate(Source);
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varBoolean:
        return VarAsType(AsDate(Source), AVarType);
    default:
        RaiseCastError(GetVarType(), AVarType);
    }
}

// Asks for varDate whatever the operation is, so the mixed pair meets as dates. False refuses the
// pairing for arrays, Null, custom types and the object and error types.
bool TSQLTimeStampVariantType::RightPromotion(const Variant& V, TVarOp, TVarType& RequiredVarType) const {
    if (VarIsArray(V) || VarIsNull(V) || VarIsCustom(V)) return false;
    switch (VarType(V)) {
    case varDispatch:
    case varUnknown:
    case varError:
        return false;
    default:
        RequiredVarType = varDate;
        return true;
    }
}

// Both sides must already be time stamps, as AsDate reads each through StampOf. The result has the
// type that the operation gives for two dates.
Variant TSQLTimeStampVariantType::BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const {
    return VarBinaryOp(AsDate(Left), AsDate(Right), Op);
}

Variant TSQLTimeStampVariantType::UnaryOp(const Variant& V, TVarOp Op) const {
    return VarUnaryOp(AsDate(V), Op);
}

TVarCompareResult TSQLTimeStampVariantType::Compare(const Variant& Left, const Variant& Right) const {
    return CompareResult(CompareSQLTimeStamps(StampOf(Left), StampOf(Right)));
}

} // namespace

TVarType VarSQLTimeStamp() {
    // Never freed: variants in globals may outlive any exit order.
    static TSQLTimeStampVariantType* Type = new TSQLTimeStampVariantType;
    return Type->GetVarType();
}

bool VarIsSQLTimeStamp(const Variant& AValue) {
    return VarType(AValue) == varSQLTimeStampType;
}

Variant VarSQLTimeStampCreate() {
    return VarSQLTimeStampCreate(NullSQLTimeStamp);
}

Variant VarSQLTimeStampCreate(const TSQLTimeStamp& ASQLTimeStamp) {
    // Called for its effect: the first call builds the type object that the new variant's type
    // code refers to.
    VarSQLTimeStamp();
    return Make(ASQLTimeStamp);
}

void VarSQLTimeStampCreate(Variant& ADest, const TSQLTimeStamp& ASQLTimeStamp) {
    ADest = VarSQLTimeStampCreate(ASQLTimeStamp);
}

Variant VarSQLTimeStampCreate(const AnsiString& AValue) {
    return VarSQLTimeStampCreate(StrToSQLTimeStamp(AValue));
}

Variant VarSQLTimeStampCreate(TDateTime AValue) {
    return VarSQLTimeStampCreate(DateTimeToSQLTimeStamp(AValue));
}

TSQLTimeStamp VarToSQLTimeStamp(const Variant& AValue) {
    if (VarIsSQLTimeStamp(AValue)) return StampOf(AValue);
    // StampOf refers into the temporary variant, which lives until the stamp has been copied into
    // the return value.
    return StampOf(VarAsType(AValue, VarSQLTimeStamp()));
}
