// The lookup editor over a data set: the list is the record set of a list
// data source, a record's key is the value of its key field or fields, and
// the list columns are bound to fields. In grid mode only a window of
// records is loaded and the texts of keys are looked up in the data set and
// kept in a cache. An editor bound to a lookup field takes its list settings
// from the field's definition, and they can no longer be set by hand.
#pragma once

#include "ui/editors/cxLookupEdit.h"

#include <memory>

class TDataSet;
class TDataSource;
class TField;
class TcxDBDataController;
class TcxLookupList;

class TcxCustomDBLookupEditLookupData : public TcxCustomLookupEditLookupData {
    K_CLASS(TcxCustomDBLookupEditLookupData, TcxCustomLookupEditLookupData)
public:
    explicit TcxCustomDBLookupEditLookupData(TPersistent* AOwner = nullptr)
        : TcxCustomLookupEditLookupData(AOwner) {}
    void SetCurrentKeyFromRecord(int ARecordIndex) override;
    void SyncFocusedRecord() override;
};

class TcxCustomDBLookupEditProperties : public TcxCustomLookupEditProperties {
    K_CLASS(TcxCustomDBLookupEditProperties, TcxCustomLookupEditProperties)
public:
    explicit TcxCustomDBLookupEditProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomDBLookupEditProperties() override;

    // --- virtual operations, in slot order
    virtual void BeginListColumnsUpdate() {}
    virtual void AddListColumn(const AnsiString& AFieldName) { (void)AFieldName; }
    virtual void SetListColumnFieldNames(const AnsiString& ANames) { (void)ANames; }
    virtual void EndListColumnsUpdate() {}
    virtual TField* GetListColumnField(int AIndex) {
        (void)AIndex;
        return nullptr;
    }
    virtual void GetListColumnFieldName(int AIndex, AnsiString& AName) {
        (void)AIndex;
        AName.clear();
    }
    virtual int FindListColumnIndex(const AnsiString& AFieldName) {
        (void)AFieldName;
        return -1;
    }
    virtual TcxDBDataController* GetDBDataController() { return nullptr; }
    virtual void ApplyLookupFieldDefinition();
    virtual void AddLookupResultColumn();

    // --- overrides
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;
    TcxCustomTextEditLookupDataClass GetLookupDataClass() override;
    int GetEditValueSource(bool Focused) override;
    void Changed() override;
    TAlignment GetDefaultHorzAlignment() override;
    int GetDefaultMaxLength() override;
    bool HasLookupField() override { return GetLookupField() != nullptr; }
    bool IsListFieldKey() override;
    bool IsIncrementalFiltering() override;
    void GetNullKey(Variant& AKey) override;
    int GetListFieldIndex() override;
    void SetListFieldIndex(int Value) override;
    void LockDataController() override;
    void UnlockDataController() override;
    int FindRecordByText(int AItemIndex, const AnsiString& AText, bool APartial) override;
    void GetKeyDisplayText(const Variant& AKey, AnsiString& AText) override;

    // --- properties
    AnsiString GetKeyFieldNames();
    void SetKeyFieldNames(const AnsiString& Value);
    AnsiString GetListFieldNames();
    void SetListFieldNames(const AnsiString& Value);
    bool GetGridMode() const { return FLookupCache != nullptr; }
    void SetGridMode(bool Value);

    // The field the editor is bound to (through a data-set provider), or nil.
    TField* GetBoundField();
    // The bound field when it is a lookup field.
    TField* GetLookupField();
    TField* GetListField();
    AnsiString GetLookupResultFieldName();
    TcxLookupList* GetLookupCache() const { return FLookupCache.get(); }
    bool GetApplying() const { return FApplying; }

protected:
    // Raises "Circular datalinks are not allowed" when ADataSet is the bound
    // field's data set or one it depends on through master sources.
    void CheckCircularLink(TDataSet* AListDataSet);
    // Raises "Property already defined by lookup field" unless applying.
    void CheckDefinedByLookup();

private:
    void ApplyLookupField(TField* AField);
    int KeyFieldCount();

    int FLocateCount = 0;
    TField* FAppliedLookupField = nullptr;
    std::unique_ptr<TcxLookupList> FLookupCache;
    std::unique_ptr<TDataSource> FLookupDataSource;
    bool FApplying = false;
};

class TcxCustomDBLookupEdit : public TcxCustomLookupEdit {
    K_CLASS(TcxCustomDBLookupEdit, TcxCustomLookupEdit)
public:
    explicit TcxCustomDBLookupEdit(TComponent* AOwner = nullptr);
    TcxCustomDBLookupEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    TcxCustomDBLookupEditProperties* GetDBLookupProperties() {
        return static_cast<TcxCustomDBLookupEditProperties*>(GetActiveProperties());
    }
    bool IsValidChar(char Key) override;
};
