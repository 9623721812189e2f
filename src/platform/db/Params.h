// Parameters of a query or stored procedure: named, typed values.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Variant.h"

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam : public TCollectionItem {
    K_CLASS(TParam, TCollectionItem)
public:
    explicit TParam(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}

    const AnsiString& GetName() const { return FName; }
    void SetName(const AnsiString& Value);
    AnsiString GetDisplayName() override { return FName; }
    TFieldType GetDataType() const { return FDataType; }
    void SetDataType(TFieldType Value);
    TParamType GetParamType() const { return FParamType; }
    void SetParamType(TParamType Value) { FParamType = Value; }
    bool GetBound() const { return FBound; }
    void SetBound(bool Value) { FBound = Value; }
    bool IsNull() const { return VarIsNull(FValue) || VarIsEmpty(FValue); }
    void Clear();

    // Setting a value binds the parameter and, while its type is unknown,
    // takes the type from the value.
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& Value);
    AnsiString GetAsString() const;
    void SetAsString(const AnsiString& Value);
    Integer GetAsInteger() const;
    void SetAsInteger(Integer Value);
    double GetAsFloat() const;
    void SetAsFloat(double Value);
    bool GetAsBoolean() const;
    void SetAsBoolean(bool Value);
    TDateTime GetAsDateTime() const;
    void SetAsDateTime(TDateTime Value);
    void Assign(TPersistent* Source) override;

private:
    AnsiString FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    Variant FValue;
    bool FBound = false;
};

class TParams : public TCollection {
    K_CLASS(TParams, TCollection)
public:
    explicit TParams(TPersistent* AOwner = nullptr);

    TPersistent* GetOwner() override { return FOwner; }
    TParam* GetParam(Integer Index) const { return static_cast<TParam*>(GetItem(Index)); }
    TParam* operator[](Integer Index) const { return GetParam(Index); }
    TParam* CreateParam(TFieldType FldType, const AnsiString& ParamName, TParamType ParamType);
    TParam* AddParam();
    // Case-insensitive; null when absent.
    TParam* FindParam(const AnsiString& Value) const;
    // Raises "Parameter '%s' not found".
    TParam* ParamByName(const AnsiString& Value) const;
    // One name: that parameter's value; several (";"-separated): a variant
    // array of their values.
    Variant GetParamValues(const AnsiString& ParamName) const;
    // Several names take the elements of a variant array in order.
    void SetParamValues(const AnsiString& ParamName, const Variant& Value);

private:
    TPersistent* FOwner;
};
