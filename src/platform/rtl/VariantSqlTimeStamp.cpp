#include "platform/rtl/VariantSqlTimeStamp.h"

#include "platform/rtl/Unicode.h"
#include "platform/rtl/VariantInternal.h"

namespace {

class TSQLTimeStampVariantType : public TCustomVariantType {
    K_CLASS(TSQLTimeStampVariantType, TCustomVariantType)
public:
    TSQLTimeStampVariantType() : TCustomVariantType(varSQLTimeStampType) {}

    AnsiString GetTypeName() const override { return "SQLTimeStamp"; }
    void FreeData(void* Data) const noexcept override { delete static_cast<TSQLTimeStamp*>(Data); }
    void* CopyData(const void* Data) const override {
        return new TSQLTimeStamp(*static_cast<const TSQLTimeStamp*>(Data));
    }
    bool IsClear(const Variant& V) const override;

    // Conversions; the errors of the value's own routines (a value out of
    // range, a damaged record) become variant errors.
    Variant Cast(const Variant& Source) const override {
        return Guarded(VarType(Source), GetVarType(), [&] { return DoCast(Source); });
    }
    Variant CastTo(const Variant& Source, TVarType AVarType) const override {
        return Guarded(GetVarType(), AVarType, [&] { return DoCastTo(Source, AVarType); });
    }
    bool RightPromotion(const Variant& V, TVarOp Op, TVarType& RequiredVarType) const override;
    bool LeftPromotion(const Variant& V, TVarOp Op, TVarType& RequiredVarType) const override {
        return RightPromotion(V, Op, RequiredVarType);
    }
    Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const override;
    Variant UnaryOp(const Variant& V, TVarOp Op) const override;
    TVarCompareResult Compare(const Variant& Left, const Variant& Right) const override;

private:
    Variant DoCast(const Variant& Source) const;
    Variant DoCastTo(const Variant& Source, TVarType AVarType) const;
    template <class Fn> Variant Guarded(TVarType From, TVarType To, Fn F) const {
        try {
            return F();
        } catch (const EConvertError&) {
            RaiseCastError(From, To);
        }
    }
};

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

Variant TSQLTimeStampVariantType::DoCast(const Variant& Source) const {
    TVarType T = VarType(Source);
    switch (T) {
    case varEmpty:
        return Make(NullSQLTimeStamp);
    case varString:
    case varOleStr: {
        // The time stamp reader keeps milliseconds; other date texts are
        // read as variants read dates.
        TSQLTimeStamp S;
        if (TryStrToSQLTimeStamp(Source.AsString(), S)) return Make(S);
        TDateTime D;
        if (!TryVarTextToDate(Source.AsString(), D)) RaiseCastError(T, GetVarType());
        return Make(DateTimeToSQLTimeStamp(D));
    }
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

Variant TSQLTimeStampVariantType::BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const {
    return VarBinaryOp(AsDate(Left), AsDate(Right), Op);
}

Variant TSQLTimeStampVariantType::UnaryOp(const Variant& V, TVarOp Op) const {
    return VarUnaryOp(AsDate(V), Op);
}

TVarCompareResult TSQLTimeStampVariantType::Compare(const Variant& Left, const Variant& Right) const {
    int C = CompareSQLTimeStamps(StampOf(Left), StampOf(Right));
    return C < 0 ? crLessThan : (C == 0 ? crEqual : crGreaterThan);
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
    return StampOf(VarAsType(AValue, VarSQLTimeStamp()));
}
