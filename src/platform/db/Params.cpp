/*
 * Holds named, typed parameter values and gives access to them one at a time or as a ";"-separated
 * group. A TParam keeps its value as a Variant beside a declared type; SetDataType converts the
 * stored value to fit a new type, while SetValue stores what it is given and infers the type only
 * when none is set. TParams finds items by name, and its group accessors go through ParamByName,
 * so an unknown name raises.
 */
#include "platform/db/Params.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/StrUtils.h"

#include <vector>

namespace {

// The mask strips the array and by-reference flags, leaving the element type. Null and empty
// values fall to ftUnknown, so a later value can still decide the type.
TFieldType TypeOfVariant(const Variant& V) {
    switch (VarType(V) & varTypeMask) {
    case varSmallint:
    case varShortInt:
    case varByte:
        return ftSmallint;
    case varWord:
        return ftWord;
    case varInteger:
    case varLongWord:
        return ftInteger;
    case varInt64:
        return ftLargeint;
    case varSingle:
    case varDouble:
        return ftFloat;
    case varCurrency:
        return ftCurrency;
    case varDate:
        return ftDateTime;
    case varBoolean:
        return ftBoolean;
    case varString:
        return ftString;
    case varOleStr:
        return ftWideString;
    default:
        return ftUnknown;
    }
}

// ExtractFieldName moves the 1-based Pos past each name and its separator, which is what ends the
// loop.
std::vector<AnsiString> SplitNames(const AnsiString& Names) {
    std::vector<AnsiString> Result;
    Integer Pos = 1;
    const Integer Len = static_cast<Integer>(Names.size());
    while (Pos <= Len)
        Result.push_back(ExtractFieldName(Names, Pos));
    return Result;
}

} // namespace

void TParam::SetName(const AnsiString& Value) {
    FName = Value;
    Changed(false);
}

void TParam::SetDataType(TFieldType Value) {
    // An unchanged type returns early, without converting the value or calling Changed.
    if (FDataType == Value) return;
    FDataType = Value;
    // A value of another type is converted when it can be, else dropped.
    if (!IsNull()) {
        try {
            switch (Value) {
            case ftString:
            case ftFixedChar:
            case ftMemo:
                FValue = Variant(VarToStr(FValue));
                break;
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftAutoInc:
                FValue = Variant(FValue.AsInteger());
                break;
            case ftFloat:
                FValue = Variant(FValue.AsDouble());
                break;
            case ftBoolean:
                FValue = Variant(FValue.AsBoolean());
                break;
            // Other types, ftDateTime and ftCurrency among them, keep the stored value
            // unconverted.
            default:
                break;
            }
        } catch (EVariantError&) {
            FValue = Null();
        }
    }
    Changed(false);
}

// Type and FBound stay as they were, so a bound parameter remains bound, now to null.
void TParam::Clear() {
    FValue = Null();
}

void TParam::SetValue(const Variant& Value) {
    // A type already set is kept and the value is not converted to it.
    if (FDataType == ftUnknown) FDataType = TypeOfVariant(Value);
    FValue = Value;
    // Null counts as a bound value; only an empty Variant unbinds the parameter.
    FBound = !VarIsEmpty(Value);
}

// Null and empty values read as an empty string here, and as 0, 0.0 or false in the other typed
// getters, without attempting a conversion.
AnsiString TParam::GetAsString() const {
    return IsNull() ? AnsiString() : VarToStr(FValue);
}
void TParam::SetAsString(const AnsiString& Value) {
    // The field is written directly because SetDataType would first convert the old value, which
    // is about to be replaced. Setting it before SetValue also keeps the type from being inferred.
    FDataType = ftString;
    SetValue(Variant(Value));
}
Integer TParam::GetAsInteger() const {
    return IsNull() ? 0 : FValue.AsInteger();
}
void TParam::SetAsInteger(Integer Value) {
    FDataType = ftInteger;
    SetValue(Variant(Value));
}
double TParam::GetAsFloat() const {
    return IsNull() ? 0.0 : FValue.AsDouble();
}
void TParam::SetAsFloat(double Value) {
    FDataType = ftFloat;
    SetValue(Variant(Value));
}
bool TParam::GetAsBoolean() const {
    return !IsNull() && FValue.AsBoolean();
}
void TParam::SetAsBoolean(bool Value) {
    FDataType = ftBoolean;
    SetValue(Variant(Value));
}
TDateTime TParam::GetAsDateTime() const {
    return IsNull() ? 0.0 : VarToDateTime(FValue);
}
void TParam::SetAsDateTime(TDateTime Value) {
    FDataType = ftDateTime;
    SetValue(Variant::MakeDate(Value));
}

void TParam::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TParam*>(Source);
    if (!S) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Fields are copied directly, so the value arrives unconverted and Changed runs once for the
    // whole copy.
    FName = S->FName;
    FDataType = S->FDataType;
    FParamType = S->FParamType;
    FValue = S->FValue;
    FBound = S->FBound;
    Changed(false);
}

TParams::TParams(TPersistent* AOwner) : TCollection(TParam::ClassRef()), FOwner(AOwner) {}

TParam* TParams::AddParam() {
    return static_cast<TParam*>(Add());
}

TParam* TParams::CreateParam(TFieldType FldType, const AnsiString& ParamName, TParamType ParamType) {
    TParam* P = AddParam();
    P->SetName(ParamName);
    // The new item has no value yet, so setting the type converts nothing.
    P->SetDataType(FldType);
    P->SetParamType(ParamType);
    return P;
}

// Searches in collection order, so the first of several equal names wins.
TParam* TParams::FindParam(const AnsiString& Value) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (AnsiSameText(GetParam(I)->GetName(), Value)) return GetParam(I);
    return nullptr;
}

TParam* TParams::ParamByName(const AnsiString& Value) const {
    TParam* P = FindParam(Value);
    // An owner that is not a TComponent, or is null, passes a null component to the error.
    if (!P) DatabaseErrorFmt(SParameterNotFound, {Value}, dynamic_cast<TComponent*>(FOwner));
    return P;
}

Variant TParams::GetParamValues(const AnsiString& ParamName) const {
    if (Pos(';', ParamName) == 0) return ParamByName(ParamName)->GetValue();
    const std::vector<AnsiString> Names = SplitNames(ParamName);
    // Bounds are inclusive: "A;B" gives an array from 0 to 1.
    Variant Result = VarArrayCreate({0, static_cast<Integer>(Names.size()) - 1}, varVariant);
    for (std::size_t I = 0; I < Names.size(); ++I)
        Result.PutElement(static_cast<Integer>(I), ParamByName(Names[I])->GetValue());
    return Result;
}

void TParams::SetParamValues(const AnsiString& ParamName, const Variant& Value) {
    if (Pos(';', ParamName) == 0) {
        ParamByName(ParamName)->SetValue(Value);
        return;
    }
    const std::vector<AnsiString> Names = SplitNames(ParamName);
    // A single value is given to every listed name.
    if (!VarIsArray(Value)) {
        for (const AnsiString& N : Names)
            ParamByName(N)->SetValue(Value);
        return;
    }
    const Integer Low = VarArrayLowBound(Value, 1);
    const Integer High = VarArrayHighBound(Value, 1);
    for (std::size_t I = 0; I < Names.size(); ++I) {
        const Integer Index = Low + static_cast<Integer>(I);
        // Elements are counted from the array's own low bound. Three names with an array bounded 1
        // to 2 take elements 1 and 2, then Null; surplus elements are ignored. Names are resolved
        // one by one, so an unknown name raises after earlier parameters have been set.
        ParamByName(Names[I])->SetValue(Index <= High ? Value.GetElement(Index) : Null());
    }
}
