// The data controller whose records come from a data set: items bound to the
// data set's fields by name, optional key fields that identify records, the
// loading mode (all records, or the grid-mode window of buffered records),
// and a data set that moves with the focused record and moves it.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataSummary.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TcxDBDataController;
class TcxDBDataModeController;
class TcxDBDataProvider;
class TcxDBDataFilterCriteria;
class TcxDBDataSelection;
class TcxDBProviderDetailFilterAdapter;

using TcxDBDataModeControllerDetailFirstEvent = TMethodPtr<void(
    TcxDBDataModeController* Sender, TDataSet* ADataSet, const AnsiString& AMasterDetailKeyFieldNames,
    const Variant& AMasterDetailKeyValues, bool& AReopened)>;
using TcxDBDataModeControllerDetailIsCurrentQueryEvent =
    TMethodPtr<bool(TcxDBDataModeController* Sender, TDataSet* ADataSet,
                    const AnsiString& AMasterDetailKeyFieldNames, const Variant& AMasterDetailKeyValues)>;
using TcxDBDataDetailHasChildrenEvent = TMethodPtr<void(
    TcxDBDataController* Sender, Integer ARecordIndex, Integer ARelationIndex,
    const AnsiString& AMasterDetailKeyFieldNames, const Variant& AMasterDetailKeyValues, bool& HasChildren)>;

class TcxDBDataModeController : public TPersistent {
    K_CLASS(TcxDBDataModeController, TPersistent)
public:
    explicit TcxDBDataModeController(TcxDBDataController* ADataController)
        : FDataController(ADataController) {}
    // The detail-sync and insert-follow switches are set by code only.
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    bool GetDetailInSQLMode() const { return FDetailInSQLMode; }
    void SetDetailInSQLMode(bool Value) { FDetailInSQLMode = Value; }
    bool GetSyncDetails() const { return FSyncDetails; }
    void SetSyncDetails(bool Value) { FSyncDetails = Value; }
    bool GetGridMode() const { return FGridMode; }
    void SetGridMode(bool Value);
    Integer GetGridModeBufferCount() const { return FGridModeBufferCount; }
    void SetGridModeBufferCount(Integer Value);
    bool GetSmartRefresh() const { return FSmartRefresh; }
    void SetSmartRefresh(bool Value);
    bool GetSyncInsert() const { return FSyncInsert; }
    void SetSyncInsert(bool Value) { FSyncInsert = Value; }
    bool GetSyncMode() const { return FSyncMode; }
    void SetSyncMode(bool Value);
    // Positions (or re-opens) the detail data set on the master key values.
    virtual void DoDetailFirst(const AnsiString& ANames, const Variant& AValues, bool& AReopened);
    virtual bool DoDetailIsCurrentQuery(const AnsiString& ANames, const Variant& AValues);

    TcxDBDataModeControllerDetailFirstEvent OnDetailFirst;
    TcxDBDataModeControllerDetailIsCurrentQueryEvent OnDetailIsCurrentQuery;

private:
    TcxDBDataController* FDataController;
    bool FDetailInSQLMode = false;
    // Not published: whether details follow their master.
    bool FSyncDetails = true;
    bool FGridMode = false;
    Integer FGridModeBufferCount = 0;
    bool FSmartRefresh = false;
    // Not published: whether an insert started in the data set is followed.
    bool FSyncInsert = true;
    bool FSyncMode = true;
};

// A data field bound to a field of the data set by name. A name listing
// several fields (separated by ";") owns one internal subfield per name.
class TcxDBDataField : public TcxCustomDataField {
    K_CLASS(TcxDBDataField, TcxCustomDataField)
public:
    using TcxCustomDataField::TcxCustomDataField;
    ~TcxDBDataField() override;

    void TakeOver(TcxCustomDataField* Source) override;
    void RemoveNotification(TComponent* AComponent) override;
    bool CanValueBeHeld(Integer ValueSource) override;
    // Without a bound field, or in grid mode, the data-set reader skips it.
    bool IsInternal() const override;

    // The bound field (the referred field's for a reference field).
    TField* GetField() const;
    void SetField(TField* Value);
    const AnsiString& GetFieldName() const { return FFieldName; }
    // Binds the field to a name (or to the key fields of a lookup).
    void SetFieldName(const AnsiString& Value, bool IsLookupKeys = false);
    Integer GetFieldCount() const;
    TcxDBDataField* GetSubField(Integer Index) const;
    TcxDBDataField* GetParentField() const { return FParentField; }
    bool IsLookup() const;
    TcxDBDataController* GetDBDataController() const;

private:
    void ClearSubFields();
    void AddSubField(TcxDBDataField* Field);

    TField* FField = nullptr;
    AnsiString FFieldName;
    std::vector<TcxDBDataField*> FFields;
    TcxDBDataField* FParentField = nullptr;
};

// The summary item of data-set controllers: besides an item it may name a
// field of the data set, bound to an internal data field of its own.
class TcxDBDataSummaryItem : public TcxDataSummaryItem {
    K_CLASS(TcxDBDataSummaryItem, TcxDataSummaryItem)
public:
    explicit TcxDBDataSummaryItem(TCollection* Collection = nullptr) : TcxDataSummaryItem(Collection) {}
    ~TcxDBDataSummaryItem() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TcxCustomDataField* GetDataField() override;
    bool ForgetField(TcxCustomDataField* AField) override;

    const AnsiString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const AnsiString& Value);

private:
    AnsiString FFieldName;
    TcxDBDataField* FDataField = nullptr;
};

class TcxDBDataController : public TcxCustomDataController {
    K_CLASS(TcxDBDataController, TcxCustomDataController)
public:
    explicit TcxDBDataController(TComponent* AOwner);
    ~TcxDBDataController() override;

    TcxCustomDataField* CreateDataField() override;
    void Assign(TPersistent* Source) override;
    TCollectionItemClass GetSummaryItemClass() override { return TcxDBDataSummaryItem::ClassRef(); }

    TcxDBDataProvider* GetDBProvider() const;
    TcxDBDataModeController* GetDataModeController() const { return FDataModeController.get(); }
    void SetDataModeController(TcxDBDataModeController* Value) { FDataModeController->Assign(Value); }
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    TDataSet* GetDataSet() const;
    const AnsiString& GetKeyFieldNames() const { return FKeyFieldNames; }
    void SetKeyFieldNames(const AnsiString& Value);
    const AnsiString& GetDetailKeyFieldNames() const { return FDetailKeyFieldNames; }
    void SetDetailKeyFieldNames(const AnsiString& Value);
    const AnsiString& GetMasterKeyFieldNames() const { return FMasterKeyFieldNames; }
    void SetMasterKeyFieldNames(const AnsiString& Value);

    // --- master-detail over data sets (cxDBDataControllerDetails.cpp) ----------
    // The names the detail data set is positioned on: DetailKeyFieldNames
    // when MasterKeyFieldNames is set, else none.
    AnsiString GetDetailKeyFieldNamesForPositioning() const;
    // The master record's key values of a clone; unassigned when unknown.
    const Variant& GetMasterKeyValues() const { return FMasterKeyValues; }
    // The detail data set's current values of the detail key fields.
    Variant GetDataSetDetailKeyValues();
    // The detail data set's current record belongs to another master.
    bool IsDataSetOfOtherMaster();
    bool GetDetailClearing() const { return FDetailClearing; }
    bool GetDetailFirst() const { return FDetailFirst; }
    TcxDBProviderDetailFilterAdapter* GetDetailFilterAdapter();
    TcxCustomDataRelation* CreateRelation(TcxCustomDataRelationList* AList, TObject* AItem) override;
    void SetMasterRelation(TcxCustomDataRelation* Relation, Integer MasterRecordIndex) override;
    bool CanFocusOtherRecord() override;
    void DoStructureChanged() override;
    // Every clone of this detail's relation loses the current-detail mark
    // and its focus; this one takes the mark.
    void MakeCurrentDetail();
    // Refreshes the detail query in SQL mode.
    void SyncDetailToMaster() override;
    void RefreshDetailQuery();
    // The detail data set moved by other means: the master rows follow.
    // The detail controller of the master's focused record, or this one.
    TcxDBDataController* SyncMasterPos();
    // The provider in sync mode, key navigation, not editing, up the chain.
    bool CanMasterFollow();

    TcxDBDataDetailHasChildrenEvent OnDetailHasChildren;
    TcxDBDataField* GetKeyField() const { return FKeyField; }

    // The data set's field of an item (named so beside the item's data
    // field, GetItemField).
    TField* GetItemDataSetField(Integer ItemIndex);
    AnsiString GetItemFieldName(Integer ItemIndex);
    void ChangeFieldName(Integer ItemIndex, const AnsiString& FieldName);

    Integer GetDataSetRecordCount();
    Integer GetDataSetRecNo();
    void SetDataSetRecNo(Integer Value);
    bool IsDataSetSequenced();
    // One value, or an array for several key fields.
    Variant GetRecordKeyValue(Integer RecordIndex);
    // -1 when no record has the key; several key fields need an array.
    Integer FindRecordIndexByKey(const Variant& KeyValue);
    bool LocateByKey(const Variant& KeyValue);
    void UpdateGridModeBufferCount();
    // The records' keys changed: the key lookup index is built again.
    void InvalidateKeyIndex() {
        FKeyIndexValid = false;
        FKeyWalkSteps = 0;
    }
    // Set around a data change that leaves every key as it was.
    void SetKeepKeyIndex(bool Value) { FKeepKeyIndex = Value; }
    bool GetInCheckBrowseMode() const { return FInCheckBrowseMode; }
    bool GetBufferCountUpdating() const { return FBufferCountUpdating; }
    bool GetFieldRelease() const { return FFieldRelease; }
    // Every data field drops its data-set field (the data set closed and its
    // fields go with it).
    void ReleaseFields();

    // Hooks, in order.
    virtual void DoCurrentDetailChanged(bool) {}
    virtual void DoDataSourceChanged() {}
    // The provider began or ended its own append or insert of a record.
    virtual void DoInsertOperationChanged() {}
    virtual void DoNewRecordInitialized(Integer) {}
    virtual Integer GetDefaultGridModeBufferCount() { return 100; }
    virtual void DoGridModeDataScrolled() { Change(dccLayout); }
    virtual Integer FindRecordIndexByDataSetKey();
    virtual void DoGridModeScrolled() {}

    // Overrides of the base controller.
    bool CanFocusRecord(Integer RecordIndex) override;
    void CheckBrowseMode() override;
    bool LocateByTextInGridMode(const AnsiString& Text, bool Forward, bool Next) override;
    Integer GetCurrentRecordIndex() override;
    void GetKeyFields(std::vector<TcxCustomDataField*>& List) override;
    bool IsProviderField(TcxCustomDataField* Field) override;
    bool IsKeyNavigation() override;
    // Filter expressions name the data set's fields; a lookup is filtered by
    // its key fields.
    AnsiString GetFilterItemFieldName(TObject* AItem) override;
    Variant GetFilterDataValue(Integer RecordIndex, TcxCustomDataField* Field) override;
    TcxDBDataFilterCriteria* GetDBFilter() const;
    void LoadData() override;
    bool IsDataLoadNeeded() override { return true; }
    bool IsReloadNeeded() override;
    void DoDataLoaded() override;
    void UpdateField(TcxCustomDataField* Field) override;
    void RemoveNotification(TComponent* AComponent) override;
    void ResetStorage() override;
    void UpdateFields() override;
    void CheckFocusedRow() override;
    void Loaded() override;
    void ChangeValueTypeClass(Integer ItemIndex, TcxValueTypeClass AValueTypeClass) override;
    void RefreshExternalData() override;
    // Actions the controller does not take go to the data link.
    bool ExecuteAction(TObject* Action) override;
    bool UpdateAction(TObject* Action) override;
    void DataChanged(Byte Kind, Integer ItemIndex, Integer RecordIndex) override;
    void DeleteRecordInStorage(Integer RecordIndex) override;
    bool CanChangeDetailExpanding(Integer RecordIndex, bool Expanded) override;
    Variant GetGroupingValue(Integer RecordIndex, TcxCustomDataField* Field) override;
    void ForEachRow(bool SelectedRowsOnly, const TcxForEachRowProc& Proc) override;
    // Grid mode selects by bookmarks (cxDBDataSelection.h).
    Variant GetRecordId(Integer RecordIndex) override;
    Integer GetSelectedRowIndex(Integer Index) override;
    Integer GetSelectionAnchorRowIndex() override;
    bool IsSelectionAnchorExist() override;
    void SelectAll() override;
    void SelectFromAnchor(Integer RowIndex, bool KeepSelection) override;
    void SetSelectionAnchor(Integer RowIndex) override;
    TcxDBDataSelection* GetDBSelection();
    // Raise outside grid mode.
    TBookmarkStr GetSelectedBookmark(Integer Index);
    TBookmarkStr GetAnchorBookmark();
    // In grid mode the bookmark is the data set's.
    bool IsBookmarkAffected(Integer RecordIndex) override;
    void InternalClearBookmark() override;
    void InternalGotoBookmark() override;
    bool InternalSaveBookmark() override;
    bool IsBookmarkAvailable() override;
    bool IsBookmarkRow(Integer RowIndex) override;
    const AnsiString& GetGridModeBookmark() const { return FGridModeBookmark; }

private:
    friend class TcxDBDataField;
    // The value type of a data-set field's type.
    static TcxValueTypeClass ValueTypeOf(TField* Field);
    void BindField(TcxDBDataField* Field);
    // Key lookups: the records of each key's hash, ascending; rebuilt on
    // first use after a change of the records.
    Integer FindByKeyIndex(Integer InternalRecord, const std::vector<TcxCustomDataField*>& Fields);
    std::size_t HashOfRecord(Integer RecordIndex, const std::vector<TcxCustomDataField*>& Fields);
    bool CanUseKeyIndex(const std::vector<TcxCustomDataField*>& Fields);

    AnsiString FGridModeBookmark;
    std::unique_ptr<TcxDBDataModeController> FDataModeController;
    bool FInCheckBrowseMode = false;
    TcxDBDataField* FKeyField = nullptr;
    AnsiString FKeyFieldNames;
    AnsiString FDetailKeyFieldNames;
    AnsiString FMasterKeyFieldNames;
    bool FBufferCountUpdating = false;
    bool FFieldRelease = false;
    // Open addressing, linear probing: (hash, record) pairs, a record of -1
    // an empty slot; a power of two in size, at most half full. Built
    // without an allocation per record.
    std::vector<std::pair<std::size_t, Integer>> FKeyIndex;
    bool FKeyIndexValid = false;
    // Records the looks since the index went stale walked instead of
    // building it.
    Integer FKeyWalkSteps = 0;
    bool FKeepKeyIndex = false;
    Integer FKeyIndexRecordCount = -1;
    Variant FMasterKeyValues;
    bool FDetailClearing = false;
    bool FDetailFirst = false;
    bool FInMasterSync = false;
    bool FSyncingMasterPos = false;
    void UpdateRelationKeyFields();
};
