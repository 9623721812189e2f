// The layout store: a walker that visits an object tree (its stored name,
// property names and values, and children) and hands everything to a writer,
// or runs the same walk against a reader. The ini pair lives in
// cxIniFileReader.h; the routines here format and parse the texts that
// objects write for their own values:
//
//   Boolean  "True" / "False" (read without regard to case)
//   set      "[" name "," name ... "]" in ascending member order, "[]" when empty
//   bytes    "Hex:" followed by two upper-case hexadecimal digits per byte
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

#include <vector>

K_EXCEPTION(EcxHexStringConvertError, Exception);

enum TcxStorageChildOption { scoCreateMissing, scoDeleteUnlisted, scoObjectProperties };
using TcxStorageChildOptions = TSet<TcxStorageChildOption, 3>;

// An object that names and values its stored properties itself.
class IcxLayoutStorable : public virtual IInterface {
    K_INTERFACE(IcxLayoutStorable, "{79A05009-CAC3-47E8-B454-F6F3D91F495D}")
    virtual void GetStoredObjectName(AnsiString& AObjectName) = 0;
    // True: the list is complete; False: the published properties are added.
    virtual bool GetStoredProperties(TStrings* AProperties) = 0;
    virtual void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) = 0;
    virtual void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) = 0;
};

// An object whose stored children it lists, makes and removes itself.
class IcxLayoutStorableParent : public virtual IInterface {
    K_INTERFACE(IcxLayoutStorableParent, "{6AF48CD0-3A0B-4BEC-AC88-5D323432A686}")
    virtual TObject* CreateStoredChild(const AnsiString& AObjectName, const AnsiString& AClassName) = 0;
    virtual void DeleteStoredChild(const AnsiString& AObjectName, TObject* AObject) = 0;
    // Names with their objects; a name may be empty.
    virtual void GetStoredChildren(TStringList* AChildren) = 0;
};

class TcxCustomReader;
class TcxStorage;
class TComponent;
struct TcxCustomReaderMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual TcxCustomReader* Create(const AnsiString& AFileName) const {
        (void)AFileName;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxCustomReader* Create(const AnsiString& AFileName) const override {
            if constexpr (std::is_constructible_v<Self, const AnsiString&> && !std::is_abstract_v<Self>)
                return new Self(AFileName);
            else
                return Base::Create(AFileName);
        }
    };
};
using TcxCustomReaderClass = const TcxCustomReaderMeta*;

class TcxCustomReader : public TObject {
public:
    using MetaType = TcxCustomReaderMeta;
    K_CLASS(TcxCustomReader, TObject)
public:
    explicit TcxCustomReader(const AnsiString& AFileName) : FFileName(AFileName) {}
    const AnsiString& GetFileName() const { return FFileName; }
    virtual void ReadPropertyNames(const AnsiString& APath, const AnsiString& AClassName, TStrings* ANames) {
        (void)APath, (void)AClassName, (void)ANames;
    }
    virtual void ReadProperty(const AnsiString& APath, const AnsiString& AClassName, const AnsiString& AName,
                              Variant& AValue) {
        (void)APath, (void)AClassName, (void)AName;
        AValue = Null();
    }
    virtual void ReadChildren(const AnsiString& APath, const AnsiString& AClassName, TStrings* AClassNames,
                              TStrings* ANames) {
        (void)APath, (void)AClassName, (void)AClassNames, (void)ANames;
    }
    // The value exactly as stored, for a property that takes text as it is;
    // False when the reader keeps no text.
    virtual bool ReadPropertyText(const AnsiString& APath, const AnsiString& AClassName, const AnsiString& AName,
                                  AnsiString& AText) {
        (void)APath, (void)AClassName, (void)AName, (void)AText;
        return false;
    }

private:
    AnsiString FFileName;
};

class TcxCustomWriter;
struct TcxCustomWriterMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    virtual TcxCustomWriter* Create(const AnsiString& AFileName, bool AClearFile) const {
        (void)AFileName, (void)AClearFile;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxCustomWriter* Create(const AnsiString& AFileName, bool AClearFile) const override {
            if constexpr (std::is_constructible_v<Self, const AnsiString&, bool> && !std::is_abstract_v<Self>)
                return new Self(AFileName, AClearFile);
            else
                return Base::Create(AFileName, AClearFile);
        }
    };
};
using TcxCustomWriterClass = const TcxCustomWriterMeta*;

class TcxCustomWriter : public TObject {
public:
    using MetaType = TcxCustomWriterMeta;
    K_CLASS(TcxCustomWriter, TObject)
public:
    TcxCustomWriter(const AnsiString& AFileName, bool AClearFile) : FFileName(AFileName), FClearFile(AClearFile) {}
    const AnsiString& GetFileName() const { return FFileName; }
    bool GetClearFile() const { return FClearFile; }
    virtual void BeginObject(const AnsiString& APath, const AnsiString& AClassName) {
        (void)APath, (void)AClassName;
    }
    virtual void EndObject(const AnsiString& APath, const AnsiString& AClassName) {
        (void)APath, (void)AClassName;
    }
    virtual void WriteProperty(const AnsiString& APath, const AnsiString& AClassName, const AnsiString& AName,
                               const Variant& AValue) {
        (void)APath, (void)AClassName, (void)AName, (void)AValue;
    }
    // Puts what was written where it belongs (the file); run once, by the
    // walker, when the walk is over. It may raise, so it is never left to a
    // destructor.
    virtual void Flush() {}

private:
    AnsiString FFileName;
    bool FClearFile;
};

using TcxFindComponentEvent = TMethodPtr<TComponent*(TcxStorage* Sender, const AnsiString& AName)>;
using TcxAcceptObjectPropertyEvent =
    TMethodPtr<bool(TcxStorage* Sender, const AnsiString& APropName, TObject* AObject)>;
using TcxQueryChildOptionsEvent = TMethodPtr<TcxStorageChildOptions(TcxStorage* Sender)>;
using TcxQueryInterfaceOnlyEvent = TMethodPtr<bool(TcxStorage* Sender)>;

// A name with the object it stands for.
struct TcxStoredChild {
    AnsiString Name;
    TObject* Object;
};
using TcxStoredChildren = std::vector<TcxStoredChild>;

class TcxStorage : public TObject {
    K_CLASS(TcxStorage, TObject)
public:
    explicit TcxStorage(const AnsiString& AFileName) : FFileName(AFileName) {}

    void RestoreFromIni(TObject* AObject);
    void StoreToIni(TObject* AObject);

    virtual void Restore(TcxCustomReader* AReader, const AnsiString& AName);
    virtual void Store(TcxCustomWriter* AWriter, const AnsiString& AName);
    virtual void RestoreWithReader(TObject* AObject, TcxCustomReaderClass AReaderClass);
    virtual void RestoreFromReader(TObject* AObject, TcxCustomReader* AReader);
    virtual void StoreWithWriter(TObject* AObject, TcxCustomWriterClass AWriterClass);
    virtual void StoreToWriter(TObject* AObject, TcxCustomWriter* AWriter);

    AnsiString GetObjectName(TObject* AObject);
    void GetPropertyNames(TStrings* ANames);
    Variant GetPropertyValue(const AnsiString& AName);
    void SetPropertyValue(const AnsiString& AName, const Variant& AValue);
    void GetChildren(TcxStoredChildren& AChildren);
    void NameUnnamedChildren(TcxStoredChildren& AChildren);
    TObject* CreateChild(const AnsiString& AObjectName, const AnsiString& AClassName);
    void DeleteChild(const AnsiString& AObjectName, TObject* AObject);
    void GetObjectPropertyNames(TStrings* ANames);
    void GetPlainPropertyNames(TStrings* ANames);
    // 0-15 for a hexadecimal digit (either case); EcxHexStringConvertError
    // for anything else. (The platform's routine of that name answers -1.)
    static Integer HexDigitValue(char ADigit);

    const AnsiString& GetFileName() const { return FFileName; }
    bool GetClearFile() const { return FClearFile; }
    void SetClearFile(bool Value) { FClearFile = Value; }
    TObject* GetTarget() const { return FTarget; }
    void SetTarget(TObject* Value) { FTarget = Value; }
    const AnsiString& GetOwnerPrefix() const { return FOwnerPrefix; }
    void SetOwnerPrefix(const AnsiString& Value) { FOwnerPrefix = Value; }
    const AnsiString& GetParentPath() const { return FParentPath; }
    TcxStorageChildOptions GetChildOptions() const { return FChildOptions; }
    void SetChildOptions(TcxStorageChildOptions Value) { FChildOptions = Value; }
    bool GetComponentRefsByName() const { return FComponentRefsByName; }
    void SetComponentRefsByName(bool Value) { FComponentRefsByName = Value; }
    bool GetInterfaceOnly() const { return FInterfaceOnly; }
    void SetInterfaceOnly(bool Value) { FInterfaceOnly = Value; }

    TcxFindComponentEvent OnFindComponent;
    TcxAcceptObjectPropertyEvent OnAcceptObjectProperty;
    TcxQueryChildOptionsEvent OnQueryChildOptions;
    TcxQueryInterfaceOnlyEvent OnQueryInterfaceOnly;

private:
    void InitChild(TcxStorage& AChild, TObject* AObject, const AnsiString& APath) const;
    AnsiString CalculatePath(const AnsiString& AName, AnsiString& AObjectName);
    TcxStorageChildOptions ActualChildOptions();
    bool ActualInterfaceOnly();
    bool IsTextProperty(const AnsiString& AName) const;

    AnsiString FFileName;
    bool FClearFile = true;
    TObject* FTarget = nullptr;
    AnsiString FOwnerPrefix;
    AnsiString FParentPath;
    TcxStorageChildOptions FChildOptions;
    bool FComponentRefsByName = false;
    bool FInterfaceOnly = false;
};

// Two upper-case digits per byte of AText.
AnsiString BinaryToHexText(const AnsiString& AText);
// Pairs of digits from the first; an odd last digit is ignored.
AnsiString HexTextToBinary(const AnsiString& AText);
bool StoredTextToBool(const AnsiString& AText);
// ASet's members (at most 32, within ASize bytes) by name.
AnsiString SetToStoredText(UInt64 ASet, Integer ASize, const std::vector<AnsiString>& ANames);
UInt64 StoredTextToSet(const AnsiString& AText, const std::vector<AnsiString>& ANames, Integer ASize);
Integer IndexOfNameNoCase(const std::vector<AnsiString>& ANames, const AnsiString& AName);
void IncludeNamedSetElement(UInt64& ASet, Integer AIndex);
// A date-time (invariant form first, then the user's) or the text itself.
Variant StoredTextToVariant(const AnsiString& AText);
// A Boolean becomes "True" or "False"; anything else stays.
Variant BoolVariantToStoredText(const Variant& AValue);
// The one written form of floats and dates, whatever the user's locale.
AnsiString FloatToStoredText(Double AValue);
AnsiString DateTimeToStoredText(TDateTime AValue);
bool StoredTextToFloat(const AnsiString& AText, Double& AValue);
bool StoredTextToDateTime(const AnsiString& AText, TDateTime& AValue);
