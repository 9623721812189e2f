// Field definitions (what the data set's records hold) and index definitions.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/Collection.h"

// The field class the data set creates for a field type (null for types
// without one); registered by the field classes' unit.
TClass GetDefaultFieldClass(TFieldType DataType);

class TFieldDef : public TCollectionItem {
    K_CLASS(TFieldDef, TCollectionItem)
public:
    explicit TFieldDef(TCollection* Collection = nullptr);
    ~TFieldDef() override;
    // Published: Name, Attributes, DataType, Precision, Size.
    static void Published(TPublisher& P);

    const AnsiString& GetName() const { return FName; }
    void SetName(const AnsiString& Value);
    AnsiString GetDisplayName() override { return FName; }
    TFieldType GetDataType() const { return FDataType; }
    void SetDataType(TFieldType Value);
    Integer GetSize() const { return FSize; }
    void SetSize(Integer Value);
    Integer GetPrecision() const { return FPrecision; }
    void SetPrecision(Integer Value);
    TFieldAttributes GetAttributes() const { return FAttributes; }
    void SetAttributes(TFieldAttributes Value);
    bool GetRequired() const { return FAttributes.Contains(faRequired); }
    void SetRequired(bool Value);
    bool GetInternalCalcField() const { return FInternalCalcField; }
    void SetInternalCalcField(bool Value);
    // The field number: as given, else the position + 1.
    Integer GetFieldNo() const { return FFieldNo > 0 ? FFieldNo : GetIndex() + 1; }
    void SetFieldNo(Integer Value) { FFieldNo = Value; }
    // Sub-definitions (ADT and array fields); created on first use.
    TFieldDefs* GetChildDefs();
    bool HasChildDefs() const;
    TFieldDefs* GetParentDefs() const;
    // The class of the field CreateField makes.
    TClass GetFieldClass() const;
    // Creates the field for this definition, owned by Owner and bound to the
    // definitions' data set. Raises "Field '%s' is of an unknown type".
    TField* CreateField(TComponent* Owner, const AnsiString& FieldName = AnsiString());
    void Assign(TPersistent* Source) override;

private:
    AnsiString FName;
    TFieldType FDataType = ftUnknown;
    Integer FSize = 0;
    Integer FPrecision = 0;
    TFieldAttributes FAttributes;
    bool FInternalCalcField = false;
    Integer FFieldNo = 0;
    TFieldDefs* FChildDefs = nullptr;
};

class TFieldDefs : public TOwnedCollection {
    K_CLASS(TFieldDefs, TOwnedCollection)
public:
    // AOwner is the data set, or the parent TFieldDef of child definitions.
    explicit TFieldDefs(TPersistent* AOwner);

    TDataSet* GetDataSet() const { return FDataSet; }
    TFieldDef* GetFieldDef(Integer Index) const { return static_cast<TFieldDef*>(GetItem(Index)); }
    TFieldDef* operator[](Integer Index) const { return GetFieldDef(Index); }
    void Add(const AnsiString& Name, TFieldType DataType, Integer Size = 0, bool Required = false);
    TFieldDef* AddFieldDef();
    // Case-insensitive; -1 / null when absent.
    Integer IndexOf(const AnsiString& Name) const;
    TFieldDef* FindDef(const AnsiString& Name) const;
    // Raises "Field '%s' not found".
    TFieldDef* Find(const AnsiString& Name) const;
    // Reads the definitions from the data set when they are out of date.
    void Update();
    bool GetUpdated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }
    bool GetHiddenFields() const { return FHiddenFields; }
    void SetHiddenFields(bool Value) { FHiddenFields = Value; }
    TFieldDef* GetParentDef() const { return FParentDef; }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TDataSet* FDataSet = nullptr;
    TFieldDef* FParentDef = nullptr;
    bool FUpdated = false;
    bool FHiddenFields = false;
};

enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
using TIndexOptions = TSet<TIndexOption, 6>;

class TIndexDef : public TCollectionItem {
    K_CLASS(TIndexDef, TCollectionItem)
public:
    explicit TIndexDef(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
    // Published: Name, CaseInsFields, DescFields, Fields, Options, Source.
    static void Published(TPublisher& P);

    const AnsiString& GetName() const { return FName; }
    void SetName(const AnsiString& Value);
    AnsiString GetDisplayName() override { return FName; }
    // ";"-separated field names (or the expression with ixExpression).
    const AnsiString& GetFields() const { return FFields; }
    void SetFields(const AnsiString& Value);
    const AnsiString& GetExpression() const { return FFields; }
    void SetExpression(const AnsiString& Value) { SetFields(Value); }
    const AnsiString& GetDescFields() const { return FDescFields; }
    void SetDescFields(const AnsiString& Value);
    const AnsiString& GetCaseInsFields() const { return FCaseInsFields; }
    void SetCaseInsFields(const AnsiString& Value);
    TIndexOptions GetOptions() const { return FOptions; }
    void SetOptions(TIndexOptions Value);
    const AnsiString& GetSource() const { return FSource; }
    void SetSource(const AnsiString& Value) { FSource = Value; }
    Integer GetGroupingLevel() const { return FGroupingLevel; }
    void SetGroupingLevel(Integer Value) { FGroupingLevel = Value; }
    void Assign(TPersistent* Source) override;

private:
    AnsiString FName;
    AnsiString FFields;
    AnsiString FDescFields;
    AnsiString FCaseInsFields;
    TIndexOptions FOptions;
    AnsiString FSource;
    Integer FGroupingLevel = 0;
};

class TIndexDefs : public TOwnedCollection {
    K_CLASS(TIndexDefs, TOwnedCollection)
public:
    explicit TIndexDefs(TDataSet* ADataSet);

    TDataSet* GetDataSet() const { return FDataSet; }
    TIndexDef* GetIndexDef(Integer Index) const { return static_cast<TIndexDef*>(GetItem(Index)); }
    TIndexDef* operator[](Integer Index) const { return GetIndexDef(Index); }
    void Add(const AnsiString& Name, const AnsiString& Fields, TIndexOptions Options);
    TIndexDef* AddIndexDef();
    // Case-insensitive; -1 / null when absent.
    Integer IndexOf(const AnsiString& Name) const;
    TIndexDef* FindDef(const AnsiString& Name) const;
    // Raises "Index '%s' not found".
    TIndexDef* Find(const AnsiString& Name) const;
    // The first non-expression index whose field list starts with Fields
    // (names compared case-insensitively; with CaseInsensitive only indexes
    // with ixCaseInsensitive count); null when none.
    TIndexDef* GetIndexForFields(const AnsiString& Fields, bool CaseInsensitive) const;
    // The same, raising "Index '%s' not found" when none.
    TIndexDef* FindIndexForFields(const AnsiString& Fields) const;
    // Asks the data set to refresh the definitions (UpdateIndexDefs).
    void Update();
    bool GetUpdated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TDataSet* FDataSet;
    bool FUpdated = false;
};
