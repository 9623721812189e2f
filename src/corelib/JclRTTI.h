// Reference-counted objects that answer questions about the platform's type
// information (TypInfo.h): names and kinds, ordinal ranges, enumeration
// names, set elements, the published properties of classes, method kinds;
// the conversions between set values and text; and the writers that
// describe or declare a type into a text sink (JclRTTIWriter.cpp).
//
// The platform keeps no records for interface and dynamic-array types, no
// parameter lists of method types and no dynamic-method tables; those types
// get the plain type object and a method type has no parameters. A class's
// parent has type information when it descends from TPersistent (TObject
// and classes outside the persistent family publish nothing).
//
// A set value is GetSetSize bytes; element e is bit (e - low + low mod 8).
#pragma once

#include "platform/rtl/Interfaces.h"
#include "platform/rtl/TypInfo.h"

#include <cstdint>

class TStrings;
class IJclInfoOutput;
class IJclTypeInfo;
class IJclOrdinalTypeInfo;
class IJclPropertyInfo;

using IJclTypeInfoPtr = TInterfacePtr<IJclTypeInfo>;

// The text sink of the writers.
class IJclInfoOutput : public virtual IInterface {
    K_INTERFACE(IJclInfoOutput, "{7DAD522D-46EA-11D5-B0C0-4854E825F345}")
    // Appends to the current line.
    virtual void Write(const AnsiString& Text) = 0;
    // Appends and ends the line.
    virtual void Writeln(const AnsiString& Text = AnsiString()) = 0;
    virtual void Indent() = 0;
    virtual void Outdent() = 0;
};

class IJclTypeInfo : public virtual IInterface {
    K_INTERFACE(IJclTypeInfo, "{7DAD5220-46EA-11D5-B0C0-4854E825F345}")
    virtual void DescribeTo(IJclInfoOutput* Output) = 0;
    virtual void DeclareTo(IJclInfoOutput* Output) = 0;
    virtual AnsiString GetTypeName() = 0;
    virtual const TTypeData* GetTypeData() = 0;
    virtual PTypeInfo GetTypeInfoRecord() = 0;
    virtual TTypeKind GetKind() = 0;
};

class IJclOrdinalTypeInfo : public virtual IJclTypeInfo {
    K_INTERFACE(IJclOrdinalTypeInfo, "{7DAD5221-46EA-11D5-B0C0-4854E825F345}")
    virtual TOrdType GetOrdKind() = 0;
};

class IJclOrdinalRangeTypeInfo : public virtual IJclOrdinalTypeInfo {
    K_INTERFACE(IJclOrdinalRangeTypeInfo, "{7DAD5222-46EA-11D5-B0C0-4854E825F345}")
    virtual Int64 GetLowValue() = 0;
    virtual Int64 GetHighValue() = 0;
};

class IJclEnumerationTypeInfo : public virtual IJclOrdinalRangeTypeInfo {
    K_INTERFACE(IJclEnumerationTypeInfo, "{7DAD5223-46EA-11D5-B0C0-4854E825F345}")
    virtual TInterfacePtr<IJclEnumerationTypeInfo> GetBaseEnum() = 0;
    // The name of an ordinal of the base enumeration; empty outside it.
    virtual AnsiString GetValueName(Integer Ordinal) = 0;
    virtual AnsiString GetEnumUnitName() = 0;
    // The ordinal of Name (any case), searched from the high value down; -1 when none.
    virtual Integer FindValueName(const AnsiString& Name) = 0;
};

class IJclSetInfo : public virtual IJclOrdinalTypeInfo {
    K_INTERFACE(IJclSetInfo, "{7DAD5224-46EA-11D5-B0C0-4854E825F345}")
    virtual TInterfacePtr<IJclOrdinalTypeInfo> GetElementType() = 0;
    // One line per element, or per run "first .. last" with WantRanges.
    virtual void ElementsToList(const void* Value, bool WantRanges, TStrings* Strings) = 0;
    // Clears the value (GetSetSize bytes), then sets the elements of the
    // lines. Raises EJclRTTIError "Unknown identifier '%s'." for an unknown
    // name and EConvertError for a number that is no number or lies outside
    // the element range.
    virtual void ListToElements(void* Value, TStrings* Strings) = 0;
};

class IJclFloatInfo : public virtual IJclTypeInfo {
    K_INTERFACE(IJclFloatInfo, "{7DAD5225-46EA-11D5-B0C0-4854E825F345}")
    virtual TFloatType GetFloatKind() = 0;
};

class IJclStringInfo : public virtual IJclTypeInfo {
    K_INTERFACE(IJclStringInfo, "{7DAD5226-46EA-11D5-B0C0-4854E825F345}")
    virtual Byte GetMaxLength() = 0;
};

class IJclPropertyInfo : public virtual IInterface {
    K_INTERFACE(IJclPropertyInfo, "{7DAD5227-46EA-11D5-B0C0-4854E825F345}")
    virtual PPropInfo GetPropInfoRecord() = 0;
    virtual IJclTypeInfoPtr GetPropType() = 0;
    virtual Integer GetIndex() = 0;
    virtual Integer GetDefault() = 0;
    virtual Integer GetNameIndex() = 0;
    virtual AnsiString GetPropName() = 0;
    virtual TPropAccessKind GetReaderKind() = 0;
    virtual TPropAccessKind GetWriterKind() = 0;
    virtual TPropAccessKind GetStoredKind() = 0;
    // The identities of the reader, writer and stored function (the
    // platform's accessor objects); the stored constant's value (1 or 0)
    // for a constant; 0 for none.
    virtual std::uintptr_t GetReaderAddress() = 0;
    virtual std::uintptr_t GetWriterAddress() = 0;
    virtual std::uintptr_t GetStoredAddress() = 0;
    virtual bool IsStored(TObject* Instance) = 0;
    virtual bool HasDefault() = 0;
    virtual bool HasIndex() = 0;
};

class IJclClassInfo : public virtual IJclTypeInfo {
    K_INTERFACE(IJclClassInfo, "{7DAD5228-46EA-11D5-B0C0-4854E825F345}")
    virtual TClass GetClassRef() = 0;
    // Null for a class whose parent has no type information.
    virtual TInterfacePtr<IJclClassInfo> GetParentClassInfo() = 0;
    virtual Integer GetTotalPropertyCount() = 0;
    virtual Integer GetOwnPropertyCount() = 0;
    // Own properties first, in declaration order, then the parent's.
    virtual TInterfacePtr<IJclPropertyInfo> GetProperty(Integer Index) = 0;
    // Null when absent.
    virtual TInterfacePtr<IJclPropertyInfo> FindProperty(const AnsiString& Name) = 0;
    virtual AnsiString GetClassUnitName() = 0;
};

class IJclEventInfo : public virtual IJclTypeInfo {
    K_INTERFACE(IJclEventInfo, "{7DAD522A-46EA-11D5-B0C0-4854E825F345}")
    virtual TMethodKind GetMethodKind() = 0;
    virtual Integer GetParamCount() = 0;
    virtual AnsiString GetResultTypeName() = 0;
};

class IJclInt64Info : public virtual IJclTypeInfo {
    K_INTERFACE(IJclInt64Info, "{7DAD522C-46EA-11D5-B0C0-4854E825F345}")
    virtual Int64 GetLowInt64() = 0;
    virtual Int64 GetHighInt64() = 0;
};

// The object for a type, by kind: integer and character types an ordinal
// range, enumerations, floats, short strings, sets, classes, method types,
// Int64; every other kind a plain type object. Null for null.
IJclTypeInfoPtr JclTypeInfoFor(PTypeInfo TypeInfo);

// "[a, b]" (WantBrackets) or "a, b"; "a .. c" for runs with WantRanges.
void SetValueToText(PTypeInfo TypeInfo, const void* Value, bool WantBrackets, AnsiString& Text,
                    bool WantRanges = false);
// The elements of "[a .. c, d]" (brackets optional) into Value; raises as ListToElements.
void TextToSetValue(PTypeInfo TypeInfo, void* Value, const AnsiString& Text);
// The name of an enumeration value read at Value with the width of the
// type's ordinal kind; "Value out of range (ordinal=N)." outside its range.
AnsiString OrdinalValueText(PTypeInfo TypeInfo, const void* Value);
