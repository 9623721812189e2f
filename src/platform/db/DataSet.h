// TDataSet: the abstract data set. It runs the state machine (inactive,
// browse, edit, insert ...), keeps the window of record buffers that its data
// links look at, fires the Before/After events and tells its data sources of
// every change; a descendant supplies the records through the protected
// virtual interface (record buffers, cursor, bookmarks, field data, editing).
//
// The buffer window: FBuffers holds BufferCount buffers plus one spare (the
// last) into which records are fetched. FRecordCount of them hold records,
// FActiveRecord is the current one, FCurrentRecord the one the descendant's
// cursor stands on (-1: unknown). BufferCount is the largest buffer count of
// the attached links (at least 1).
//
// Free closes an open data set while the object is whole; a descendant that
// may be destroyed by a plain delete closes in its own destructor (the base
// destructor can no longer reach the descendant's buffers).
//
// Descendants that override one form of GetFieldData/SetFieldData add
// `using TDataSet::GetFieldData;` (and SetFieldData) to keep the other.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Variant.h"

#include <vector>

using TDataSetNotifyEvent = TMethodPtr<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = TMethodPtr<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = TMethodPtr<void(TDataSet* DataSet, bool& Accept)>;

class TDataSet : public TComponent {
    K_CLASS(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* AOwner = nullptr);
    ~TDataSet() override;
    void BeforeDestruction() override;
    // Published: Active, AutoCalcFields, FieldDefs (stored when not empty),
    // Filter, Filtered, FilterOptions and the events.
    static void Published(TPublisher& P);
    // The persistent fields this root owns are streamed as children.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, Integer Order) override;
    bool IsFieldDefsStored() const;

    // --- opening and closing ---------------------------------------------
    bool GetActive() const { return FState != dsInactive; }
    // While the component is being read from a stream the value is kept and
    // applied in Loaded.
    virtual void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState GetState() const { return FState; }
    // When false, an Active of true read from a form stream is not applied
    // (default true; descendants that offer it publish it).
    bool GetDesignActivation() const { return FDesignActivation; }
    void SetDesignActivation(bool Value) { FDesignActivation = Value; }
    // "Cannot perform this operation on a closed dataset" / "... on an open dataset".
    void CheckActive();
    void CheckInactive();
    void CheckBiDirectional();

    // --- navigation -------------------------------------------------------
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by Distance records; returns how far it moved.
    Integer MoveBy(Integer Distance);
    bool GetBof() const { return FBOF; }
    bool GetEof() const { return FEOF; }
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    bool IsEmpty() const { return FActiveRecord >= FRecordCount; }
    virtual Integer GetRecNo() { return -1; }
    virtual void SetRecNo(Integer Value) { (void)Value; }
    // The number of records; -1 where the descendant cannot tell.
    virtual Integer GetRecordCount() { return -1; }
    virtual bool IsSequenced() { return true; }
    // The source of the master records a detail data set follows; none here.
    virtual TDataSource* GetDataSetMasterSource() const { return nullptr; }
    bool IsUniDirectional() const { return FIsUniDirectional; }
    void Refresh();
    // Re-reads the buffer window around the cursor's record.
    virtual void Resync(TResyncMode Mode);

    // --- editing ----------------------------------------------------------
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts (when modified) or cancels a pending edit or insert.
    void CheckBrowseMode();
    // Asks the links to write their pending values (deUpdateRecord).
    void UpdateRecord();
    bool GetModified() const { return FModified; }
    // Whether records may be changed; the base answers true.
    virtual bool GetCanModify() { return true; }
    bool CanModify() { return GetCanModify(); }
    void AppendRecord(const std::vector<Variant>& Values);
    void InsertRecord(const std::vector<Variant>& Values);
    void SetFields(const std::vector<Variant>& Values);
    virtual TUpdateStatus GetUpdateStatus() { return usUnmodified; }
    TUpdateStatus UpdateStatus() { return GetUpdateStatus(); }

    // --- bookmarks --------------------------------------------------------
    bool BookmarkAvailable();
    TBookmarkStr GetBookmarkStr();
    void SetBookmarkStr(const TBookmarkStr& Value);
    TBookmark GetBookmark() { return GetBookmarkStr(); }
    void GotoBookmark(const TBookmark& Bookmark);
    void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }
    virtual bool BookmarkValid(const TBookmark& Bookmark);
    // -1, 0 or 1; the base answers 0.
    virtual Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2);
    Integer GetBookmarkSize() const { return FBookmarkSize; }

    // --- fields -----------------------------------------------------------
    TFieldDefs* GetFieldDefs() const { return FFieldDefs; }
    void SetFieldDefs(TFieldDefs* Value);
    TFields* GetFields() const { return FFields; }
    // Aggregate fields: kept apart from Fields. No aggregate field class
    // exists yet, so the list stays empty unless a descendant fills it.
    TFields* GetAggFields() const { return FAggFields; }
    Integer GetFieldCount() const;
    TField* GetField(Integer Index) const;
    // Case-insensitive; null when absent.
    TField* FindField(const AnsiString& FieldName) const;
    // Raises "<name>: Field '%s' not found".
    TField* FieldByName(const AnsiString& FieldName) const;
    TField* FieldByNumber(Integer FieldNo) const;
    // The fields named in a ";"-separated list, in order (each must exist).
    void GetFieldList(TList* List, const AnsiString& FieldNames);
    void GetFieldList(std::vector<TField*>& List, const AnsiString& FieldNames);
    // The fields' names, or the definitions' names while there are no fields.
    void GetFieldNames(std::vector<AnsiString>& List);
    void GetFieldNames(TStrings* List);
    // One name: the field's value; several: a variant array of them.
    Variant GetFieldValues(const AnsiString& FieldNames);
    void SetFieldValues(const AnsiString& FieldNames, const Variant& Value);
    // True while the fields were created by the data set at open.
    bool GetDefaultFields() const { return FDefaultFields; }
    Integer GetCalcFieldsSize() const { return FCalcFieldsSize; }
    Integer GetBlobFieldCount() const { return FBlobFieldCount; }
    bool GetAutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }
    // Field data: the native form, and the non-native form that field
    // classes use (see Field.h). The base answers false and writes nothing.
    virtual bool GetFieldData(TField* Field, void* Buffer);
    virtual bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat);
    virtual void SetFieldData(TField* Field, const void* Buffer);
    virtual void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat);
    // Converts between the native and the non-native form of a field type.
    virtual void DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative);
    // A stream over a blob field of the active record; the caller frees it.
    // The base raises "Blob streams are not supported by this dataset".
    virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);
    // Copies Src into Dest converting the text's code page (to the OEM side
    // when ToOem); returns the length. The base copies.
    virtual Integer Translate(const char* Src, char* Dest, bool ToOem);
    // Frees what a blob field of the active record holds after post/cancel.
    virtual void CloseBlob(TField* Field) { (void)Field; }
    virtual bool GetIsIndexField(TField* Field) {
        (void)Field;
        return false;
    }

    // --- controls ---------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount != 0; }
    // Tells every data source (and through them every link) of Event.
    virtual void DataEvent(TDataEvent Event, TDataEventInfo Info);
    // The master source, for descendants with one; null here.
    virtual TDataSource* GetDataSource() { return nullptr; }
    TDataSource* GetDataSourceProp() { return GetDataSource(); }
    // True when DataSource (through masters) leads back to this data set.
    bool IsLinkedTo(TDataSource* DataSource);
    Integer GetDataSourceCount() const { return static_cast<Integer>(FDataSources.size()); }
    // The data sources that show this data set (each carries its links).
    TDataSource* GetDataSourceAt(Integer Index) const {
        return FDataSources[static_cast<std::size_t>(Index)];
    }

    // --- filters and searching ---------------------------------------------
    const AnsiString& GetFilter() const { return FFilterText; }
    void SetFilter(const AnsiString& Value) { SetFilterText(Value); }
    bool GetFiltered() const { return FFiltered; }
    TFilterOptions GetFilterOptions() const { return FFilterOptions; }
    virtual void SetFilterOptions(TFilterOptions Value);
    const TFilterRecordEvent& GetOnFilterRecord() const { return FOnFilterRecord; }
    virtual void SetFiltered(bool Value);
    virtual void SetFilterText(const AnsiString& Value);
    virtual void SetOnFilterRecord(const TFilterRecordEvent& Value);
    // The base finds nothing (false / Null).
    virtual bool Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    virtual Variant Lookup(const AnsiString& KeyFields, const Variant& KeyValues,
                           const AnsiString& ResultFields);
    virtual bool FindRecord(bool Restart, bool GoForward);
    bool FindFirst() { return FindRecord(true, true); }
    bool FindLast() { return FindRecord(true, false); }
    bool FindNext() { return FindRecord(false, true); }
    bool FindPrior() { return FindRecord(false, false); }
    bool GetFound() const { return FFound; }

    // --- buffer window (for links and descendants) -------------------------
    Integer GetBufferCount() const { return FBufferCount; }
    Integer GetActiveRecord() const { return FActiveRecord; }
    Integer GetBufferRecordCount() const { return FRecordCount; }
    TRecordBuffer ActiveBuffer() const;
    TRecordBuffer GetActiveBuffer() const { return ActiveBuffer(); }
    TRecordBuffer GetCalcBuffer() const { return FCalcBuffer; }
    TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
    Integer GetBlockReadSize() const { return FBlockReadSize; }
    virtual void SetBlockReadSize(Integer Value);
    // Moves the descendant's cursor to the active record.
    void UpdateCursorPos();
    // Marks the cursor position as unknown.
    void CursorPosChanged() { FCurrentRecord = -1; }
    // Computes the calculated and lookup fields of Buffer (in the
    // calculated-fields state).
    void GetCalcFields(TRecordBuffer Buffer);
    // Sets a temporary state (links are not told); returns the old one.
    TDataSetState SetTempState(TDataSetState Value);
    void RestoreState(TDataSetState Value);

    // --- events -----------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

    void Loaded() override;

protected:
    // --- the descendant's part ------------------------------------------
    virtual TRecordBuffer AllocRecordBuffer() { return nullptr; }
    virtual void FreeRecordBuffer(TRecordBuffer& Buffer) { Buffer = nullptr; }
    virtual void InternalInitRecord(TRecordBuffer Buffer) { (void)Buffer; }
    // Fetches the record at (gmCurrent), after (gmNext) or before (gmPrior)
    // the cursor into Buffer, moving the cursor.
    virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck);
    virtual Integer GetRecordSize() { return 0; }
    virtual void InternalFirst() {}
    virtual void InternalLast() {}
    virtual void InternalSetToRecord(TRecordBuffer Buffer) { (void)Buffer; }
    virtual bool IsCursorOpen() { return false; }
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    virtual void InternalInitFieldDefs() {}
    // Takes the exception being handled (called inside a catch block): the
    // application's handling (ApplicationHandleException), or, without an
    // application, its message on standard error.
    virtual void InternalHandleException();
    virtual void InternalAddRecord(TRecordBuffer Buffer, bool Append);
    virtual void InternalPost();
    virtual void InternalEdit() {}
    virtual void InternalCancel() {}
    virtual void InternalDelete() {}
    virtual void InternalInsert() {}
    virtual void InternalRefresh() {}
    virtual void InternalGotoBookmark(const void* Bookmark) { (void)Bookmark; }
    virtual void GetBookmarkData(TRecordBuffer Buffer, void* Data) { (void)Buffer, (void)Data; }
    virtual void SetBookmarkData(TRecordBuffer Buffer, const void* Data) { (void)Buffer, (void)Data; }
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) {
        (void)Buffer;
        return bfCurrent;
    }
    virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { (void)Buffer, (void)Value; }
    virtual void ClearCalcFields(TRecordBuffer Buffer) { (void)Buffer; }
    virtual void CalculateFields(TRecordBuffer Buffer);
    // The definitions of the field definitions collection changed.
    virtual void DefChanged(TObject* Sender) { (void)Sender; }
    virtual void UpdateIndexDefs() {}
    virtual void InitRecord(TRecordBuffer Buffer);
    // Reads the field definitions (InternalInitFieldDefs) when they are out of date.
    virtual void InitFieldDefs();

    // Hooks around the events; descendants call the inherited.
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnCalcFields();
    virtual void DoOnNewRecord();

    // Fields: create one per field definition; bind them to their
    // definitions (raises "Field '%s' not found" for a data field without
    // one, and the type-mismatch error); free the default ones.
    virtual void CreateFields();
    virtual void BindFields(bool Binding);
    virtual void DestroyFields();
    void SetDefaultFields(bool Value) { FDefaultFields = Value; }
    // Raises "Field '%s' must have a value" for a required data field left null.
    void CheckRequiredFields();
    void CheckCanModify();
    void SetModified(bool Value) { FModified = Value; }
    void SetState(TDataSetState Value);
    void SetBookmarkSize(Integer Value) { FBookmarkSize = Value; }
    void SetUniDirectional(bool Value) { FIsUniDirectional = Value; }
    void SetFound(bool Value) { FFound = Value; }
    // The record count of the window, buffers by index (0 .. BufferCount).
    TRecordBuffer GetBuffer(Integer Index) const;
    void ClearBuffers();
    Integer GetNextRecords();
    Integer GetPriorRecords();
    bool GetNextRecord();
    bool GetPriorRecord();
    void SetCurrentRecord(Integer Index);
    void FreeFieldBuffers();
    // Active as read from a form stream, applied by Loaded.
    bool GetStreamedActive() const { return FStreamedActive; }
    void SetStreamedActive(bool Value) { FStreamedActive = Value; }
    void OpenCursor();
    void CloseCursor();

private:
    friend class TDataSource;
    friend class TDataLink;
    friend class TFieldDefs;
    friend class TIndexDefs;

    void AddDataSource(TDataSource* DataSource);
    void RemoveDataSource(TDataSource* DataSource);
    void UpdateBufferCount();
    void SetBufferCount(Integer Value);
    void SetBufListSize(Integer Value);
    void MoveBuffer(Integer CurIndex, Integer NewIndex);
    void ActivateBuffers();
    // The buffer window invariant (see the top of this file), checked in the
    // test build after every fetch.
    void CheckBufferWindow() const;
    void BeginInsertAppend();
    void EndInsertAppend();
    void AdjustFirstRecords(Integer Delta);
    template <class F> void CheckOperation(F Operation, const TDataSetErrorEvent& ErrorEvent);

    TDataSetState FState = dsInactive;
    TFields* FFields;
    TFields* FAggFields;
    TFieldDefs* FFieldDefs;
    std::vector<TDataSource*> FDataSources;
    std::vector<TRecordBuffer> FBuffers;
    Integer FBufferCount = 0;
    Integer FRecordCount = 0;
    Integer FActiveRecord = 0;
    Integer FCurrentRecord = -1;
    TRecordBuffer FCalcBuffer = nullptr;
    Integer FCalcFieldsSize = 0;
    Integer FBlobFieldCount = 0;
    Integer FBookmarkSize = 0;
    Integer FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    Integer FBlockReadSize = 0;
    bool FBOF = true;
    bool FEOF = true;
    bool FModified = false;
    bool FStreamedActive = false;
    bool FDesignActivation = true;
    bool FDefaultFields = false;
    bool FAutoCalcFields = true;
    bool FInternalCalcFields = false;
    bool FIsUniDirectional = false;
    bool FInternalOpenComplete = false;
    bool FFound = false;
    bool FFiltered = false;
    AnsiString FFilterText;
    TFilterOptions FFilterOptions;
    TFilterRecordEvent FOnFilterRecord;
};
