// TcxCustomDataController: the record model behind every grid view and
// lookup editor. It keeps one data field per item of its owner, holds the
// records in its storage, turns them into rows through its row engine
// (filtered, sorted, grouped), keeps focus and selection, edits through its
// provider, and reports every change to its owner in one pass, as
// update-info objects, when no update lock is held.
//
// Record indexes: 0 and up for ordinary records, below 0 for the storage's
// internal records; cxNoRecordIndex (0x80000001) for none.
#pragma once

#include "platform/rtl/Assert.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Set.h"
#include "ui/data/cxDataUpdateInfo.h"
#include "ui/data/cxSortingFieldList.h"
#include "ui/data/cxValueType.h"

#include <functional>
#include <memory>
#include <vector>

#include "ui/data/Forward.h"

class TComponent;
class Variant;
struct TcxRowInfo;

K_EXCEPTION(EcxInvalidDataControllerOperation, Exception);

extern const TResStringRec cxSDataItemExistError;   // "Item already exists"
extern const TResStringRec cxSDataItemIndexError;   // "ItemIndex out of range"
extern const TResStringRec cxSDataRecordIndexError; // "RecordIndex out of range"
extern const TResStringRec cxSDataRowIndexError;    // "RowIndex out of range"

enum TcxDataControllerOption {
    dcoAnsiSort,
    dcoCaseInsensitive,
    dcoAssignGroupingValues,
    dcoAssignMasterDetailKeys,
    dcoSaveExpanding,
    dcoSortByDisplayText,
    dcoFocusTopRowAfterSorting,
    dcoGroupsAlwaysExpanded
};
using TcxDataControllerOptions = TSet<TcxDataControllerOption, 8>;

// Change flags of the controller (what is pending for the owner).
enum : Word {
    dccLayout = 1,
    dccData = 2,
    dccFocus = 4,
    dccSelection = 8,
    dccDetail = 16,
    dccSummary = 32,
    dccSearch = 64,
    dccSorting = 128,
    dccGrouping = 256,
    dccMasterDetail = 512,
    dccBookmark = 1024,
    dccUpdateRecord = 2048,
};

// Edit state and edit operations.
enum : Integer { dceInsert = 1, dceEdit = 2, dceChanging = 4, dceModified = 8 };
enum : Integer { dceopAppend = 1, dceopDelete = 2, dceopEdit = 4, dceopInsert = 8, dceopItemEdit = 16 };

using TcxDataControllerNotifyEvent = TMethodPtr<void(TcxCustomDataController* ADataController)>;
using TcxDataControllerRecordEvent =
    TMethodPtr<void(TcxCustomDataController* ADataController, Integer ARecordIndex)>;
using TcxDataControllerCompareEvent =
    TMethodPtr<void(TcxCustomDataController* ADataController, Integer ARecordIndex1, Integer ARecordIndex2,
                    Integer AItemIndex, const Variant& V1, const Variant& V2, int& Compare)>;
using TcxDataRecordChangedEvent =
    TMethodPtr<void(TcxCustomDataController* ADataController, Integer ARecordIndex, Integer AItemIndex)>;
using TcxDataControllerDetailExpandingEvent =
    TMethodPtr<void(TcxCustomDataController* ADataController, Integer ARecordIndex, bool& AAllow)>;
using TcxUpdateControlEvent = TMethodPtr<void(TcxUpdateControlInfo* AInfo)>;

// The component through which the controller's fields ask for free
// notifications of other components; a removal reaches the controller.
class TcxDataControllerNotifier;

// Lets an operation that calls out learn whether the controller survived.
class TcxDataListenerLink {
public:
    explicit TcxDataListenerLink(TcxCustomDataController* ADataController) : Ref(ADataController) {}
    TcxCustomDataController* Ref;
};

// Tells whether a controller outlived a call out to handlers that may free
// it together with its owner.
class TcxDataControllerWatch {
public:
    explicit TcxDataControllerWatch(TcxCustomDataController* ADataController);
    ~TcxDataControllerWatch();
    TcxDataControllerWatch(const TcxDataControllerWatch&) = delete;
    TcxDataControllerWatch& operator=(const TcxDataControllerWatch&) = delete;
    bool Alive() const { return FLink.Ref != nullptr; }

private:
    TcxDataListenerLink FLink;
};

// The basic interface without counting: the owner governs the lifetime.
class TcxCustomDataController : public TPersistent, public virtual IInterface {
    K_CLASS(TcxCustomDataController, TPersistent)
public:
    explicit TcxCustomDataController(TComponent* AOwner);
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    ~TcxCustomDataController() override;
    void BeforeDestruction() override;
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;
    TComponent* GetOwnerComponent() const { return FOwner; }
    virtual void Loaded();

    // --- items -------------------------------------------------------------
    // A new data field of the controller's own class, not yet listed.
    virtual TcxCustomDataField* CreateDataField();
    virtual TcxCustomDataField* AddInternalField();
    virtual TcxCustomDataField* AddField();
    virtual void AddItem(TObject* AItem);
    virtual void RemoveItem(TObject* AItem);
    virtual void UpdateItemIndexes();
    virtual TObject* GetItem(Integer Index);
    virtual Integer GetItemCount();
    virtual Integer GetItemID(TObject*) { return -1; }
    TObject* FindItemByID(Integer ID);
    TObject* FindItemByData(TObject* AItem);
    virtual bool GetItemTextStored(Integer ItemIndex);
    virtual bool GetItemValueCompareFlag(Integer) { return false; }
    TcxValueTypeClass GetItemValueTypeClass(Integer ItemIndex);
    virtual void ChangeItemTextStored(Integer ItemIndex, bool Value);
    virtual void ChangeItemValueCompareFlag(Integer ItemIndex, bool Value);
    virtual void ChangeValueTypeClass(Integer ItemIndex, TcxValueTypeClass AValueTypeClass);
    virtual void DoValueTypeClassChanged(Integer) {}
    void CheckItemRange(Integer ItemIndex);
    TcxCustomDataField* GetItemField(Integer ItemIndex);

    // --- records and values ------------------------------------------------
    virtual Integer GetRecordCount();
    virtual void SetRecordCount(Integer Value);
    Integer AppendRecord();
    Integer InsertRecord(Integer RecordIndex);
    void DeleteRecord(Integer RecordIndex);
    virtual void DeleteRecordInStorage(Integer RecordIndex);
    virtual bool IsDirectStorageMode() { return false; }
    virtual Integer AppendProviderRecord();
    virtual Integer AppendRecordFromReader(TcxValueDefReader* Reader);
    virtual void BeginReadRecords();
    virtual void EndReadRecords();
    virtual Variant GetValue(Integer RecordIndex, Integer ItemIndex);
    virtual AnsiString GetDisplayText(Integer RecordIndex, Integer ItemIndex);
    virtual void SetValue(Integer RecordIndex, Integer ItemIndex, const Variant& Value);
    virtual void SetDisplayText(Integer RecordIndex, Integer ItemIndex, const AnsiString& Text);
    virtual Variant GetFieldValue(Integer RecordIndex, TcxCustomDataField* Field);
    virtual AnsiString GetFieldDisplayText(Integer RecordIndex, TcxCustomDataField* Field);
    virtual bool IsProviderField(TcxCustomDataField* Field);
    virtual Variant GetGroupingValue(Integer RecordIndex, TcxCustomDataField* Field);
    // No field: the record key (Null outside provider mode); one field: its
    // value; several: an array 0..count-1 of their values.
    virtual Variant GetFieldsValues(Integer RecordIndex, const std::vector<TcxCustomDataField*>& Fields);
    virtual void GetKeyFields(std::vector<TcxCustomDataField*>&) {}
    virtual Variant GetFilterDataValue(Integer RecordIndex, TcxCustomDataField* Field);
    virtual AnsiString GetFilterValueListText(Integer RecordIndex, Integer ItemIndex);
    virtual AnsiString GetFilterItemFieldCaption(TObject*) { return AnsiString(); }
    virtual AnsiString GetFilterItemFieldName(TObject* AItem) { return GetFilterItemFieldCaption(AItem); }
    std::vector<Variant> GetGroupValues(Integer RecordIndex);
    void CheckRecordRange(Integer RecordIndex);
    void CheckRange(Integer RecordIndex, Integer ItemIndex);
    virtual void CopyRecordToProvider(Integer SourceIndex, Integer TargetIndex);
    virtual void CopyValueToProvider(TcxValueDef* ValueDef, Integer SourceIndex, Integer TargetIndex);
    // Provider mode: every record keeps its source handle in the internal
    // record-identifier field.
    void SetRecordSource(TcxRecordSource* Value);
    Integer GetRecordHandle(Integer RecordIndex);
    // The first record holding the handle, -1 when none does.
    Integer GetRecordIndexByHandle(Integer Handle);
    Integer AppendRecordWithHandle(Integer Handle);
    virtual void DoReadRecord(Integer RecordIndex);
    virtual bool ExecuteAction(TObject*) { return false; }
    virtual bool UpdateAction(TObject*) { return false; }

    // --- loading and notification ------------------------------------------
    virtual void ActiveChanged(bool Active);
    virtual void ReloadData();
    virtual bool IsDataLoadNeeded();
    virtual bool IsReloadNeeded();
    virtual bool IsLoading();
    virtual bool IsDestroying();
    bool IsReading();
    bool IsProviderMode();
    bool IsGridMode();
    virtual void LoadData();
    virtual void DoAfterLoadData();
    virtual void UpdateFields();
    virtual void ResetStorage();
    virtual void DoDataLoaded() {}
    virtual void UpdateField(TcxCustomDataField*) {}
    virtual void DataStorageCleared();
    virtual void FieldRemoved(TcxCustomDataField* Field);
    virtual void RemoveNotification(TComponent* AComponent);
    virtual void DataScrolled(Integer Distance);
    virtual void DoStructureChanged();
    virtual void FilterChanged();
    virtual void SummaryChanged(bool Redraw);
    virtual void Refresh();
    virtual void DataChanged(Byte Kind, Integer ItemIndex, Integer RecordIndex);
    virtual void DoDataChanged();
    virtual void UpdateControl(TcxUpdateControlInfo* Info);
    virtual void DoBeginUpdate();
    virtual void DoEndUpdate();
    void BeginUpdate();
    void EndUpdate();
    void Change(Word Changes);
    void CheckChanges();
    void NotifyDataChanged();
    void AddDataChangedListener(const TNotifyEvent& Event);
    void RemoveDataChangedListener(const TNotifyEvent& Event);
    void BeginLocate();
    void EndLocate();
    void BeginExternalLock() { ++FExternalLockCount; }
    void EndExternalLock() {
        KELDRO_ASSERT(FExternalLockCount > 0);
        --FExternalLockCount;
    }
    bool IsExternallyLocked() const { return FExternalLockCount > 0; }
    bool GetActive() const { return FActive; }

    // --- rows, sorting and grouping ----------------------------------------
    Integer GetRowCount();
    TcxRowInfo GetRowInfo(Integer RowIndex);
    Integer GetRowIndexByRecordIndex(Integer RecordIndex, bool MakeVisible);
    Variant GetRowValue(const TcxRowInfo& RowInfo, Integer ItemIndex);
    AnsiString GetRowDisplayText(const TcxRowInfo& RowInfo, Integer ItemIndex);
    Integer GetFilteredRecordCount();
    Integer GetFilteredRecordIndex(Integer Index);
    Integer GetFilteredIndexByRecordIndex(Integer RecordIndex);
    void ChangeSorting(Integer ItemIndex, TcxDataSortOrder ASortOrder);
    void ChangeSortIndex(Integer ItemIndex, Integer ASortIndex);
    void ClearSorting(bool KeepGroupingFields);
    TcxDataSortOrder GetItemSortOrder(Integer ItemIndex);
    Integer GetItemSortIndex(Integer ItemIndex);
    // Grouping: the level of an item (-1 when not grouped), its change, and
    // the expansion of group rows.
    Integer GetItemGroupIndex(Integer ItemIndex);
    void ChangeGroupIndex(Integer ItemIndex, Integer AGroupIndex);
    Integer GetGroupingItemCount();
    Integer GetGroupingItemIndex(Integer Level);
    void ChangeExpanding(Integer RowIndex, bool Expanded, bool Recursive);
    TcxDataControllerGroups* GetGroups();
    // A series of changes after which the selection is found again by the
    // records' keys (with key navigation).
    void BeginFullUpdate();
    void EndFullUpdate();
    bool IsFullUpdating() const { return FFullUpdateCount > 0; }
    void FullExpand();
    void FullCollapse();
    virtual int CompareByField(Integer RecordIndex1, Integer RecordIndex2, TcxCustomDataField* Field);
    virtual int CompareEqualRecords(Integer RecordIndex1, Integer RecordIndex2);
    virtual int CompareBySortingField(Integer RecordIndex1, Integer RecordIndex2,
                                      const TcxDataSortInfo& Info);
    virtual Variant GetComparedValue(Integer RecordIndex, TcxCustomDataField* Field);
    virtual bool IsValueCompareNeeded(TcxCustomDataField* Field);
    virtual bool IsItemAnsiCompare(Integer ItemIndex);
    virtual bool IsFieldStringCompare(TcxCustomDataField* Field);
    virtual bool IsFieldSortByDisplayText(TcxCustomDataField* Field);
    virtual bool GetItemSortByDisplayText(Integer, bool) { return false; }
    int CompareStringValues(const Variant& V1, const Variant& V2);
    // Makes the locale collation's sort keys of a field's prepared values
    // (SortValues) where CompareStringValues would compare them so; a sort
    // then compares those keys as bytes.
    void PrepareCollationKeys(TcxCustomDataField* Field);
    // The same keys made straight from the stored strings of a string
    // field (no value copies; a record without a string has none, and its
    // value is Null). False, with no keys, where the values must be asked.
    bool PrepareCellCollationKeys(TcxCustomDataField* Field);

    // --- incremental filter ------------------------------------------------
    Integer SetIncrementalFilter(Integer ItemIndex, const AnsiString& Text);
    bool SetIncrementalFilterText(const AnsiString& Text);
    void ResetIncrementalFilter();
    bool IsIncrementalFilterActive();
    AnsiString GetIncrementalFilterText() const { return FIncrementalFilterText; }
    virtual bool DoIncrementalFilterRecord(Integer RecordIndex);

    // --- incremental search and text search --------------------------------
    TcxDataControllerSearch* GetSearch();
    // The text the incremental search compares (record -1 in grid mode:
    // the data set's current record).
    virtual AnsiString GetIncrementalSearchText(Integer RecordIndex, Integer ItemIndex);
    // A grid-mode controller searches its data set; nothing found here.
    virtual bool LocateByTextInGridMode(const AnsiString&, bool, bool) { return false; }
    // Positions are those of the filtered records in row order; the record
    // at the matching position, -1 when none matches.
    Integer FindRecordIndexByText(Integer StartPosition, Integer ItemIndex, const AnsiString& Text,
                                  bool Partial, bool Wrap, bool Forward);
    // Whether the rows stand in the ascending case-insensitive order of the
    // field's display texts, so that a text search may bisect them.
    bool AreRowsInTextOrderOf(TcxCustomDataField* Field);
    // The focused record changed: the search is over.
    void FocusedRecordChanged();

    // --- focus and navigation ----------------------------------------------
    Integer GetFocusedRowIndex();
    Integer GetFocusedRecordIndex();
    virtual Integer GetCurrentRecordIndex() { return GetFocusedRecordIndex(); }
    // False only when the record being edited cannot be left (a data set in
    // sync mode that refuses); true also when the row engine kept the focus
    // where it was, so a caller that needs the new row reads it back.
    bool ChangeFocusedRowIndex(Integer RowIndex);
    bool ChangeFocusedRecordIndex(Integer RecordIndex);
    virtual void CheckFocusedRow();
    virtual Integer GetActiveRecordIndexForSearch();
    virtual bool CanFocusRecord(Integer RecordIndex);
    virtual bool CanFocusOtherRecord() { return true; }
    virtual void DoFocusedRowChanging(Integer) {}
    bool IsFocusing();
    void GotoFirst();
    void GotoLast();
    void GotoNext();
    void GotoPrev();
    void MoveBy(Integer Distance);
    void Scroll(Integer Distance);
    bool IsBOF();
    bool IsEOF();

    // --- bookmark ----------------------------------------------------------
    void SaveBookmark();
    void ClearBookmark();
    void GotoBookmark();
    virtual bool IsBookmarkAvailable() { return FBookmarkRecordIndex != -1; }
    virtual bool IsBookmarkRow(Integer RowIndex);
    virtual void CheckBookmark(Integer RecordIndex);
    virtual bool IsBookmarkAffected(Integer RecordIndex);
    virtual void InternalClearBookmark() { FBookmarkRecordIndex = -1; }
    virtual void InternalGotoBookmark() { ChangeFocusedRecordIndex(FBookmarkRecordIndex); }
    virtual bool InternalSaveBookmark();

    // --- selection ---------------------------------------------------------
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    virtual bool IsSingleSelect() { return !FMultiSelect; }
    void SetFocusedSelected(bool Value);
    Integer GetSelectedCount();
    virtual Integer GetSelectedRowIndex(Integer Index);
    bool IsRowSelected(Integer RowIndex);
    virtual void ChangeRowSelection(Integer RowIndex, bool Select);
    virtual bool CanSelectRecord(Integer) { return true; }
    void ClearSelection();
    virtual void SelectAll();
    void SelectRows(Integer FirstRowIndex, Integer LastRowIndex);
    virtual void SetSelectionAnchor(Integer RowIndex);
    virtual void ClearSelectionAnchor();
    virtual Integer GetSelectionAnchorRowIndex();
    virtual bool IsSelectionAnchorExist();
    virtual void SelectFromAnchor(Integer RowIndex, bool KeepSelection);
    virtual void SyncSelected();
    virtual Variant GetRecordId(Integer RecordIndex);
    using TcxForEachRowProc = std::function<void(Integer RowIndex, const TcxRowInfo& RowInfo)>;
    virtual void ForEachRow(bool SelectedRowsOnly, const TcxForEachRowProc& Proc);
    virtual bool IsKeyNavigation() { return false; }
    // The snapshot for the selection notification.
    void RefreshSelectionSnapshot();

    // --- editing -----------------------------------------------------------
    virtual void Append();
    virtual void Insert();
    virtual void Edit();
    virtual void Post();
    virtual void Cancel();
    virtual void PostEditingData();
    virtual void DeleteFocused();
    virtual void DeleteSelection();
    virtual bool CanInitEditing(Integer ItemIndex);
    virtual Variant GetEditValue(Integer ItemIndex, Integer ValueSource);
    virtual bool SetEditValue(Integer ItemIndex, const Variant& Value, Integer ValueSource);
    virtual Integer GetItemValueSource(Integer) { return 1; }
    virtual void UpdateData() {}
    virtual void FocusControl(Integer, bool& Done) { Done = false; }
    virtual void RefreshExternalData() {}
    virtual void CheckBrowseMode() {}
    virtual Integer GetEditingRecordIndex();
    virtual Integer GetActiveRecordIndex();
    virtual Integer GetNewItemRecordIndex();
    virtual void UpdateEditingRecordIndex(Integer RecordIndex);
    // Bits: 1 append, 2 delete, 4 modify, 8 insert, and 16 when an item may
    // be edited in place: the provider is not on an active data set or
    // follows it in sync mode. Views test the bits only.
    virtual Integer GetEditOperations();
    virtual Integer GetEditState();
    bool IsEditing();
    bool GetNewItemRowShown() const { return FNewItemRowShown; }
    // Cancels a pending edit, clears the selection and raises a data change
    // (the rows change), not only a layout change.
    void SetNewItemRow(bool Value);
    bool GetNewItemRowFocused();
    void SetNewItemRowFocused(bool Value);
    bool IsNewItemRecord(Integer RecordIndex);
    virtual void DoAfterCancel();
    virtual void DoAfterDelete();
    virtual void DoAfterInsert();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoBeforeDelete(Integer RecordIndex);
    virtual void DoBeforeInsert();
    virtual void DoBeforePost();
    virtual void DoNewRecord(Integer RecordIndex);

    // --- master-detail ------------------------------------------------------
    TcxCustomDataRelationList* GetRelations();
    virtual TcxCustomDataRelation* CreateRelation(TcxCustomDataRelationList* AList, TObject* AItem);
    // Master side: per-record detail state (record indexes are checked).
    TcxDetailObject* GetDetailObject(Integer RecordIndex);
    bool GetDetailExpanding(Integer RecordIndex);
    bool ChangeDetailExpanding(Integer RecordIndex, bool Expanded);
    virtual bool CanChangeDetailExpanding(Integer RecordIndex, bool Expanded);
    virtual Integer GetDefaultActiveRelationIndex() { return 0; }
    Integer GetDetailActiveRelationIndex(Integer RecordIndex);
    void ChangeDetailActiveRelationIndex(Integer RecordIndex, Integer RelationIndex);
    TObject* GetDetailLinkObject(Integer RecordIndex, Integer RelationIndex);
    bool IsDetailLinkObjectExist(Integer RecordIndex, Integer RelationIndex);
    TcxCustomDataController* GetDetailDataController(Integer RecordIndex, Integer RelationIndex);
    bool GetDetailHasChildren(Integer RecordIndex, Integer RelationIndex);
    // Frees the link objects of one record and relation (-1: all relations).
    void ClearDetailLinkObject(Integer RecordIndex, Integer RelationIndex);
    void ClearDetailLinkObjects();
    void ForgetMasterLink();
    void CollapseDetails();
    void ClearDetails(TObject* AItem);
    // A detail's data changed: the has-children answers are forgotten.
    void ResetRelationDetailFlags();
    // Every detail clone of a relation, from the topmost master down.
    void ForEachDetailController(TcxCustomDataRelation* Relation,
                                 const std::function<void(TcxCustomDataController*)>& Proc);
    virtual void RecordInserted(Integer RecordIndex);
    virtual void RecordDeleted(Integer RecordIndex);
    virtual void DoDetailExpanding(Integer RecordIndex, bool& Allow);
    virtual void DoDetailCollapsing(Integer RecordIndex, bool& Allow);
    virtual void DoDetailExpanded(Integer RecordIndex);
    virtual void DoDetailCollapsed(Integer RecordIndex);
    // Detail side.
    virtual void SetMasterRelation(TcxCustomDataRelation* Relation, Integer MasterRecordIndex);
    void SetMasterMode(TcxCustomDataRelation* Relation, bool IsPattern);
    void SetIsPatternFlag(bool Value);
    TcxCustomDataController* GetMasterDataController();
    Integer GetMasterRecordIndex() const { return FMasterRecordIndex; }
    TcxCustomDataRelation* GetMasterRelation() const { return FMasterRelation; }
    bool IsDetailMode() const { return FMasterRelation != nullptr; }
    // 0 normal, 1 pattern, 2 clone.
    Integer GetDetailMode() const;
    bool IsPattern() const { return GetDetailMode() == 1; }
    TcxCustomDataController* GetPatternDataController();
    virtual TObject* CreateDetailLinkObject(TcxCustomDataRelation*, Integer) { return nullptr; }
    virtual TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject*) { return nullptr; }
    virtual void SyncDetailToMaster() {}
    bool GetInDetailLink() const { return FInDetailLink; }
    // Detail controllers exist for the relations of the pattern.
    bool HasDetailControllers() { return HasPatternDetailControllers(); }
    // Every record's detail state (expansion, clones) goes.
    void ClearDetailObjects();

    // --- parts and state ---------------------------------------------------
    TcxDataStorage* GetDataStorage() const { return FDataStorage.get(); }
    TcxCustomDataProvider* GetProvider() const { return FProvider.get(); }
    TComponent* GetNotifier() const;
    TcxCustomDataControllerInfo* GetDataControllerInfo() const { return FDataControllerInfo.get(); }
    TcxCustomDataFieldList* GetFields() const { return FFields.get(); }
    // The filter criteria; a descendant installs its own kind (owned).
    TcxDataFilterCriteria* GetFilter() const { return FFilter.get(); }
    void SetFilterCriteria(TcxDataFilterCriteria* AFilter);
    TcxDataSelection* GetSelection();
    // Created on first use, of the controller's own summary item classes.
    TcxDataSummary* GetSummary();
    bool HasSummary() const { return FSummary != nullptr; }
    virtual TCollectionItemClass GetSummaryItemClass();
    virtual TCollectionItemClass GetSummaryGroupItemLinkClass();
    void SetAfterSummaryDeferred(bool Value) { FAfterSummaryDeferred = Value; }
    TcxDataControllerOptions GetOptions() const { return FOptions; }
    void SetOptions(const TcxDataControllerOptions& Value);
    bool GetFocusedSelected() const { return FFocusedSelected; }
    bool GetSortingChanged() const { return FSortingChanged; }
    void SetSortingChanged(bool Value) { FSortingChanged = Value; }
    bool GetGroupingChanged() const { return FGroupingChanged; }
    void SetGroupingChanged(bool Value) { FGroupingChanged = Value; }
    bool GetRecordsLoaded() const { return FRecordsLoaded; }
    void SetRecordsLoaded(bool Value) { FRecordsLoaded = Value; }
    bool GetLoadingFlag() const { return FInCheckSelection; }
    bool GetNoDisplayTextSort() const { return FNoDisplayTextSort; }
    void SetNoDisplayTextSort(bool Value) { FNoDisplayTextSort = Value; }
    TcxCustomDataField* GetRecordIdentifierField() const { return FRecordIdentifierField; }
    Integer GetBookmarkRecordIndex() const { return FBookmarkRecordIndex; }
    Word GetPendingChanges() const { return FChanges; }

    // Events.
    TcxDataControllerNotifyEvent OnAfterCancel;
    TcxDataControllerNotifyEvent OnAfterDelete;
    TcxDataControllerNotifyEvent OnAfterInsert;
    TcxDataControllerNotifyEvent OnAfterPost;
    TcxDataControllerNotifyEvent OnBeforeCancel;
    TcxDataControllerRecordEvent OnBeforeDelete;
    TcxDataControllerNotifyEvent OnBeforeInsert;
    TcxDataControllerNotifyEvent OnBeforePost;
    TcxDataControllerRecordEvent OnNewRecord;
    TcxDataControllerCompareEvent OnCompare;
    TcxDataControllerNotifyEvent OnDataChanged;
    TcxDataControllerDetailExpandingEvent OnDetailCollapsing;
    TcxDataControllerRecordEvent OnDetailCollapsed;
    TcxDataControllerDetailExpandingEvent OnDetailExpanding;
    TcxDataControllerRecordEvent OnDetailExpanded;
    TcxDataControllerNotifyEvent OnGroupingChanged;
    TcxDataRecordChangedEvent OnRecordChanged;
    TcxDataControllerNotifyEvent OnSortingChanged;
    // The owner's receiver of update-info objects.
    TcxUpdateControlEvent OnUpdateControl;

    // The link's Ref becomes nil when the controller is freed meanwhile.
    void AddListenerLink(TcxDataListenerLink* Link);
    void RemoveListenerLink(TcxDataListenerLink* Link);

protected:
    // A descendant whose records come from elsewhere installs its provider
    // from its constructor (a base constructor cannot reach the descendant's
    // class): the default provider is freed. Takes ownership.
    void SetDataProvider(TcxCustomDataProvider* AProvider);

private:
    friend class TcxCustomDataControllerInfo;
    friend class TcxCustomDataProvider;
    void Activate(bool FieldsFlag);
    void ReloadStep(bool FieldsFlag);
    void ReadRecords();
    void DispatchChanges();
    void CheckSelectionAfterLoad();
    void NotifySelectionChanges();

    bool FActive = false;
    bool FAfterSummaryDeferred = false;
    Integer FBookmarkRecordIndex = -1;
    bool FDataChangeDeferred = false;
    Integer FExternalLockCount = 0;
    Word FChanges = 0;
    std::vector<TNotifyEvent> FDataChangedListeners;
    std::unique_ptr<TcxCustomDataControllerInfo> FDataControllerInfo;
    std::unique_ptr<TcxDataStorage> FDataStorage;
    bool FDestroying = false;
    bool FGroupingChanged = false;
    bool FRecordsLoaded = false;
    std::unique_ptr<TcxCustomDataFieldList> FFields;
    std::unique_ptr<TcxDataFilterCriteria> FFilter;
    std::unique_ptr<TcxDataSummary> FSummary;
    bool FFocusedSelected = true;
    TcxCustomDataField* FIncrementalFilterField = nullptr;
    AnsiString FIncrementalFilterText;
    bool FInCheckSelection = false;
    bool FInSortingEvent = false;
    bool FNoDisplayTextSort = false;
    bool FInAppendProviderRecord = false;
    std::vector<TcxDataListenerLink*> FListenerLinks;
    Integer FLocateCount = 0;
    Integer FNewItemRecordIndex = 0;
    bool FNewItemRowFocused = false;
    bool FMultiSelect = false;
    TcxDataControllerOptions FOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding};
    TComponent* FOwner;
    Integer FPrevSelectedCount = 0;
    // -1 rather than row 0, so that the first report lists no row that
    // never was selected.
    Integer FPrevSelectedRowIndex = -1;
    std::unique_ptr<TcxCustomDataProvider> FProvider;
    std::unique_ptr<TcxDataControllerSearch> FSearch;
    std::unique_ptr<TcxDataControllerGroups> FGroups;
    std::unique_ptr<TcxCustomDataRelationList> FRelations;
    TcxCustomDataRelation* FMasterRelation = nullptr;
    Integer FMasterRecordIndex = -1;
    bool FIsPatternFlag = false;
    bool FInDetailLink = false;
    bool FInDetailLinkRetry = false;
    friend class TcxCustomDataRelationList;
    friend class TcxCustomDataRelation;
    bool HasPatternDetailControllers();
    void SetDetailObject(Integer RecordIndex, TcxDetailObject* Value);
    TcxDetailObject* CheckDetailObject(Integer RecordIndex);
    Integer FFullUpdateCount = 0;
    std::unique_ptr<TcxSaveObject> FSaveObject;
    std::unique_ptr<TcxDataControllerNotifier> FNotifier;
    TcxCustomDataField* FRecordIdentifierField = nullptr;
    Integer FSelectedCount = 0;
    Integer FSelectedRowIndex = -1;
    bool FSortingChanged = false;
    bool FReloadPending = false;
    bool FStorageReset = false;
    bool FInActivation = false;
    bool FNewItemRowShown = false;
    // The merged description of the data changes since the last report.
    bool FDataChangeRecorded = false;
    Byte FDataChangeKind = dcTotal;
    Integer FDataChangeItemIndex = -1;
    Integer FDataChangeRecordIndex = -1;
};
