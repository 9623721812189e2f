// The classes behind the type-information interfaces of JclRTTI.h, shared by
// the objects (JclRTTI.cpp) and their writers (JclRTTIWriter.cpp).
#pragma once

#include "corelib/JclRTTI.h"

// Wraps one type-information record. Both pointers refer to data the object does not own, so the
// record must be non-null and outlive it. Derived classes add accessors over FTypeData and extend
// the two writer methods. Interfaces are inherited virtually, so one that is a virtual base on
// several paths is present once.
class TJclTypeInfo : public TInterfacedObject, public virtual IJclTypeInfo {
    K_CLASS(TJclTypeInfo, TInterfacedObject)
public:
    // The leading :: is needed: inside the class the plain name finds the member GetTypeData,
    // which takes no argument and hides the global function.
    explicit TJclTypeInfo(PTypeInfo ATypeInfo) : FTypeInfo(ATypeInfo), FTypeData(::GetTypeData(ATypeInfo)) {}
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    AnsiString GetTypeName() override { return FTypeInfo->Name; }
    const TTypeData* GetTypeData() override { return FTypeData; }
    PTypeInfo GetTypeInfoRecord() override { return FTypeInfo; }
    TTypeKind GetKind() override { return FTypeInfo->Kind; }

protected:
    PTypeInfo FTypeInfo;
    const TTypeData* FTypeData;
};

// Adds the storage kind. Sets derive from this class directly, as they have a storage kind but no
// low and high bound. DeclareTo is not overridden here, so the fallback of TJclTypeInfo applies
// unless a derived class replaces it.
class TJclOrdinalTypeInfo : public TJclTypeInfo, public virtual IJclOrdinalTypeInfo {
    K_CLASS(TJclOrdinalTypeInfo, TJclTypeInfo)
public:
    using TJclTypeInfo::TJclTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    TOrdType GetOrdKind() override { return FTypeData->OrdType; }
};

class TJclOrdinalRangeTypeInfo : public TJclOrdinalTypeInfo, public virtual IJclOrdinalRangeTypeInfo {
    K_CLASS(TJclOrdinalRangeTypeInfo, TJclOrdinalTypeInfo)
public:
    using TJclOrdinalTypeInfo::TJclOrdinalTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    // The bounds are Int64 although ordinals are written as Integer elsewhere: an unsigned 32-bit
    // bound such as 4294967295 fits, and a loop counter can step past the highest value without
    // wrapping.
    Int64 GetLowValue() override;
    Int64 GetHighValue() override;
};

// The writers list the names by walking GetLowValue to GetHighValue and asking GetValueName for
// each ordinal, so these three methods must agree on the range.
class TJclEnumerationTypeInfo : public TJclOrdinalRangeTypeInfo, public virtual IJclEnumerationTypeInfo {
    K_CLASS(TJclEnumerationTypeInfo, TJclOrdinalRangeTypeInfo)
public:
    using TJclOrdinalRangeTypeInfo::TJclOrdinalRangeTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    TInterfacePtr<IJclEnumerationTypeInfo> GetBaseEnum() override;
    AnsiString GetValueName(Integer Ordinal) override;
    AnsiString GetEnumUnitName() override;
    Integer FindValueName(const AnsiString& Name) override;
};

class TJclSetTypeInfo : public TJclOrdinalTypeInfo, public virtual IJclSetInfo {
    K_CLASS(TJclSetTypeInfo, TJclOrdinalTypeInfo)
public:
    using TJclOrdinalTypeInfo::TJclOrdinalTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    // The result can be null, and both writer methods of this class test it before use.
    TInterfacePtr<IJclOrdinalTypeInfo> GetElementType() override;
    void ElementsToList(const void* Value, bool WantRanges, TStrings* Strings) override;
    void ListToElements(void* Value, TStrings* Strings) override;
};

class TJclFloatTypeInfo : public TJclTypeInfo, public virtual IJclFloatInfo {
    K_CLASS(TJclFloatTypeInfo, TJclTypeInfo)
public:
    using TJclTypeInfo::TJclTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    TFloatType GetFloatKind() override { return FTypeData->FloatType; }
};

class TJclStringTypeInfo : public TJclTypeInfo, public virtual IJclStringInfo {
    K_CLASS(TJclStringTypeInfo, TJclTypeInfo)
public:
    using TJclTypeInfo::TJclTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    // A Byte, so 255 is the largest length that can be reported.
    Byte GetMaxLength() override { return FTypeData->MaxLength; }
};

// Wraps one property record, which must be non-null and outlive the object. It stands outside the
// TJclTypeInfo family: a property has a type but is not one.
class TJclPropInfo : public TInterfacedObject, public virtual IJclPropertyInfo {
    K_CLASS(TJclPropInfo, TInterfacedObject)
public:
    explicit TJclPropInfo(PPropInfo APropInfo) : FPropInfo(APropInfo) {}
    PPropInfo GetPropInfoRecord() override { return FPropInfo; }
    // Asks JclTypeInfoFor on each call. The class writers need just the name of the type and read
    // it from the record instead.
    IJclTypeInfoPtr GetPropType() override { return JclTypeInfoFor(FPropInfo->PropType); }
    Integer GetIndex() override { return FPropInfo->Index; }
    Integer GetDefault() override { return FPropInfo->Default; }
    Integer GetNameIndex() override { return FPropInfo->NameIndex; }
    AnsiString GetPropName() override { return FPropInfo->Name; }
    TPropAccessKind GetReaderKind() override { return FPropInfo->GetKind; }
    TPropAccessKind GetWriterKind() override { return FPropInfo->SetKind; }
    TPropAccessKind GetStoredKind() override { return FPropInfo->StoredKind; }
    std::uintptr_t GetReaderAddress() override;
    std::uintptr_t GetWriterAddress() override;
    // The meaning depends on GetStoredKind: for akConstant the value is a truth value, zero for
    // False, and not an address.
    std::uintptr_t GetStoredAddress() override;
    bool IsStored(TObject* Instance) override { return IsStoredProp(Instance, FPropInfo); }
    // NoDefault is a marker inside the value range, so a property whose real default equals it
    // counts as having none. HasIndex works the same way with NoIndex.
    bool HasDefault() override { return FPropInfo->Default != NoDefault; }
    bool HasIndex() override { return FPropInfo->Index != NoIndex; }

private:
    PPropInfo FPropInfo;
};

class TJclClassTypeInfo : public TJclTypeInfo, public virtual IJclClassInfo {
    K_CLASS(TJclClassTypeInfo, TJclTypeInfo)
public:
    using TJclTypeInfo::TJclTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    // May be null; DescribeTo tests it before asking for the class name.
    TClass GetClassRef() override { return FTypeData->ClassType; }
    TInterfacePtr<IJclClassInfo> GetParentClassInfo() override;
    Integer GetTotalPropertyCount() override;
    Integer GetOwnPropertyCount() override;
    // The writers pass indexes from 0 to GetOwnPropertyCount() - 1, so the numbering here has to
    // cover the class's own properties first.
    TInterfacePtr<IJclPropertyInfo> GetProperty(Integer Index) override;
    TInterfacePtr<IJclPropertyInfo> FindProperty(const AnsiString& Name) override;
    AnsiString GetClassUnitName() override { return FTypeData->UnitName; }

private:
    TPropList OwnProperties();
};

class TJclEventTypeInfo : public TJclTypeInfo, public virtual IJclEventInfo {
    K_CLASS(TJclEventTypeInfo, TJclTypeInfo)
public:
    using TJclTypeInfo::TJclTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    TMethodKind GetMethodKind() override { return FTypeData->MethodKind; }
    // A constant, as is the empty result type name below: neither is read from FTypeData, so the
    // writers show the same values for every event type.
    Integer GetParamCount() override { return 0; }
    AnsiString GetResultTypeName() override { return AnsiString(); }
};

// Derives from TJclTypeInfo and not from the ordinal classes: the bounds come from their own
// 64-bit fields, and no ordinal storage kind is reported.
class TJclInt64TypeInfo : public TJclTypeInfo, public virtual IJclInt64Info {
    K_CLASS(TJclInt64TypeInfo, TJclTypeInfo)
public:
    using TJclTypeInfo::TJclTypeInfo;
    void DescribeTo(IJclInfoOutput* Output) override;
    void DeclareTo(IJclInfoOutput* Output) override;
    Int64 GetLowInt64() override { return FTypeData->MinInt64Value; }
    Int64 GetHighInt64() override { return FTypeData->MaxInt64Value; }
};

// Names of the platform's type-information enumerations.
AnsiString TypeKindName(TTypeKind Kind);
AnsiString OrdTypeName(TOrdType Kind);
// Gives the full identifier with its "ft" prefix; the float declaration relies on that prefix
// being two characters long.
AnsiString FloatTypeName(TFloatType Kind);
AnsiString MethodKindName(TMethodKind Kind);
