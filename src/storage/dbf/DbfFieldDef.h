// Field definitions of a dBase table: the native type character, the
// platform field type it reads as, size and decimals with their rules, the
// place in the record, and the default / minimum / maximum value buffers.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/Collection.h"
#include "storage/dbf/DbfCommon.h"

#include <vector>

class TFieldDef;

class TDbfFieldDef : public TCollectionItem {
    K_CLASS(TDbfFieldDef, TCollectionItem)
public:
    explicit TDbfFieldDef(TCollection* Collection = nullptr);

    void Assign(TPersistent* Source) override;
    void AssignTo(TPersistent* Dest) override;
    // From and to the platform's field definition.
    void AssignDb(TFieldDef* DbSource);
    void AssignToDb(TFieldDef* Dest);

    const AnsiString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const AnsiString& Value) { FFieldName = Value; }
    TFieldType GetFieldType() const { return FFieldType; }
    // Derives the native type and applies the default size; raises for types
    // without a dBase form.
    void SetFieldType(TFieldType Value);
    char GetNativeFieldType() const { return FNativeFieldType; }
    void SetNativeFieldType(char Value);
    Integer GetSize() const { return FSize; }
    void SetSize(Integer Value);
    Integer GetPrecision() const { return FPrecision; }
    void SetPrecision(Integer Value);
    bool GetRequired() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    Integer GetOffset() const { return FOffset; }
    void SetOffset(Integer Value) { FOffset = Value; }
    Integer GetAutoInc() const { return FAutoInc; }
    void SetAutoInc(Integer Value) { FAutoInc = Value; }
    Integer GetNullPosition() const { return FNullPosition; }
    void SetNullPosition(Integer Value) { FNullPosition = Value; }
    // Memo fields: 'M', 'G', and 'B' below the FoxPro level.
    bool IsBlob() const;
    // As read from a descriptor: the sizes stay exactly as the file has them.
    void SetFromFile(char NativeType, Integer Size, Integer Precision);
    TXBaseVersion GetDbfVersion() const;

    // Value buffers (Size bytes each) and their present flags.
    void AllocBuffers();
    std::vector<Byte>& GetDefaultBuf() { return FDefaultBuf; }
    std::vector<Byte>& GetMinBuf() { return FMinBuf; }
    std::vector<Byte>& GetMaxBuf() { return FMaxBuf; }
    bool GetHasDefault() const { return FHasDefault; }
    void SetHasDefault(bool Value) { FHasDefault = Value; }
    bool GetHasMin() const { return FHasMin; }
    void SetHasMin(bool Value) { FHasMin = Value; }
    bool GetHasMax() const { return FHasMax; }
    void SetHasMax(bool Value) { FHasMax = Value; }

private:
    void NativeToVCL();
    void VCLToNative();
    void SetDefaultSize();
    void CheckSizePrecision();

    AnsiString FFieldName;
    TFieldType FFieldType = ftUnknown;
    char FNativeFieldType = 0;
    Integer FSize = 0;
    Integer FPrecision = 0;
    Integer FOffset = 0;
    Integer FAutoInc = 0;
    Integer FNullPosition = -1;
    bool FRequired = false;
    std::vector<Byte> FDefaultBuf, FMinBuf, FMaxBuf;
    bool FHasDefault = false, FHasMin = false, FHasMax = false;
};

class TDbfFieldDefs : public TOwnedCollection {
    K_CLASS(TDbfFieldDefs, TOwnedCollection)
public:
    explicit TDbfFieldDefs(TPersistent* AOwner = nullptr);

    TDbfFieldDef* AddFieldDef();
    TDbfFieldDef* GetItem(Integer Index) const {
        return static_cast<TDbfFieldDef*>(TCollection::GetItem(Index));
    }
    // Adds a definition by platform type (size and precision <= 0: defaults).
    TDbfFieldDef* Add(const AnsiString& Name, TFieldType Type, Integer Size = 0, Integer Precision = 0,
                      bool Required = false);
    TXBaseVersion GetDbfVersion() const { return FDbfVersion; }
    void SetDbfVersion(TXBaseVersion Value) { FDbfVersion = Value; }

private:
    TXBaseVersion FDbfVersion = xBaseIV;
};
