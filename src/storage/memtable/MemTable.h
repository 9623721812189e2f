// TkbmCustomMemTable / TkbmMemTable: the in-memory data set. Its records
// live in a record store (TkbmCommon) that attached tables share; it walks
// them through indexes (MemTableIndex.h), filters them with OnFilterRecord,
// master-detail and the compiled Filter text, copies from and to other data
// sets, and reads and writes streams through stream formats.
//
// Bookmark (12 bytes, this process only):
//   0  i32  slot id of the stored record
//   4  u32  unique id of the stored record (never reused: a freed slot
//           reused by a new record does not match)
//   8  u32  data id of the store (changes whenever the store is emptied)
#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/DataSetWalk.h"
#include "platform/db/ExprParser.h"
#include "platform/rtl/Stream.h"
#include "storage/memtable/MemTableCommon.h"
#include "storage/memtable/MemTableIndex.h"

#include <memory>

class TDataSource;
class TMasterDataLink;
class TIndexDefs;
class TkbmCustomStreamFormat;
class TkbmCustomDeltaHandler;
class TBlobField;

enum TkbmProgressCode {
    mtpcLoad,
    mtpcSave,
    mtpcEmpty,
    mtpcPack,
    mtpcCheckPoint,
    mtpcSearch,
    mtpcCopy,
    mtpcCompress,
    mtpcDeCompress,
    mtpcSort,
    mtpcUpdate
};
K_ENUM_INFO(TkbmProgressCode, mtpcLoad, mtpcSave, mtpcEmpty, mtpcPack, mtpcCheckPoint, mtpcSearch, mtpcCopy,
            mtpcCompress, mtpcDeCompress, mtpcSort, mtpcUpdate)
using TkbmProgressCodes = TSet<TkbmProgressCode, 11>;
K_SET_INFO(TkbmProgressCodes)
enum TkbmMemTableStorageType { mtstDataSet, mtstStream, mtstBinaryStream, mtstFile, mtstBinaryFile };

// Copy flags of LoadFromDataSet / SaveToDataSet.
using TkbmMemTableCopyTableOptions = Word;
constexpr Word mtcfStructure = 0x0001;
constexpr Word mtcfDefinedFieldsOnly = 0x0002;
constexpr Word mtcfProperties = 0x0004;
constexpr Word mtcfLookupFields = 0x0008;
constexpr Word mtcfCalculatedFields = 0x0010;
constexpr Word mtcfAppend = 0x0020;
constexpr Word mtcfKeepFieldPositions = 0x0040;
constexpr Word mtcfKeepIndexes = 0x0080;
constexpr Word mtcfIgnoreErrors = 0x0100;
constexpr Word mtcfStringsAsWide = 0x0200;
constexpr Word mtcfWideAsUtf8 = 0x0400;

using TkbmOnProgress = TMethodPtr<void(TDataSet* DataSet, Integer Percentage, TkbmProgressCode Code)>;
using TkbmOnLoadSave =
    TMethodPtr<void(TDataSet* DataSet, TkbmMemTableStorageType StorageType, TStream* Stream)>;
using TkbmOnRecordVeto = TMethodPtr<void(TDataSet* DataSet, bool& Accept)>;
using TkbmOnFieldCopy = TMethodPtr<void(TDataSet* DataSet, Integer FieldNo, TField* Field)>;
using TkbmOnCompress =
    TMethodPtr<void(TDataSet* DataSet, TStream* UnCompressedStream, TStream* CompressedStream)>;
using TkbmOnDeCompress =
    TMethodPtr<void(TDataSet* DataSet, TStream* CompressedStream, TStream* DeCompressedStream)>;
// Data and Size describe the value; the handler may replace both (the
// replacement must stay valid until the handler is called again).
using TkbmOnCompressField =
    TMethodPtr<void(TDataSet* DataSet, TField* Field, const char*& Data, Integer& Size)>;
// FieldFlags: the store's flags of the field (kbmffIndirect, kbmffCompress).
using TkbmOnSetupField = TMethodPtr<void(TDataSet* DataSet, TField* Field, Byte& FieldFlags)>;
using TkbmOnSetupFieldProperties = TMethodPtr<void(TDataSet* DataSet, TField* Field)>;
using TkbmOnCompareFields =
    TMethodPtr<void(TDataSet* DataSet, TField* Field, const char* KeyValue, const char* RecordValue,
                    TFieldType FieldType, TkbmifoOptions Options, bool& FullCompare, Integer& Result)>;
using TkbmOnFilterIndex = TMethodPtr<void(TDataSet* DataSet, TkbmIndex* Index, bool& Accept)>;

class TkbmCustomMemTable : public TDataSet, public IDataSetWalkSource {
    K_CLASS(TkbmCustomMemTable, TDataSet)
public:
    explicit TkbmCustomMemTable(TComponent* AOwner = nullptr);
    ~TkbmCustomMemTable() override;
    void BeforeDestruction() override;

    using TDataSet::GetFieldData;
    using TDataSet::SetFieldData;

    // --- store ---------------------------------------------------------------
    TkbmCommon* GetCommon() const { return FCommon; }
    Integer GetAttachIndex() const { return FAttachIndex; }
    void SetAttachIndex(Integer Value) { FAttachIndex = Value; }
    // The store went away (it is being destroyed): build an own one.
    void StoreLost(TkbmCommon* Store);
    TkbmCustomMemTable* GetAttachedTo() const { return FAttachedTo; }
    void SetAttachedTo(TkbmCustomMemTable* Value);
    bool GetAttachedAutoRefresh() const { return FAttachedAutoRefresh; }
    void SetAttachedAutoRefresh(bool Value) { FAttachedAutoRefresh = Value; }
    Integer GetAttachMaxCount() const { return FCommon->GetAttachMaxCount(); }
    void SetAttachMaxCount(Integer Value) { FCommon->SetAttachMaxCount(Value); }
    Integer GetAutoIncMinValue() const { return FCommon->GetAutoIncMin(); }
    void SetAutoIncMinValue(Integer Value) { FCommon->SetAutoIncMin(Value); }
    TkbmPerformance GetPerformance() const { return FCommon->GetPerformance(); }
    void SetPerformance(TkbmPerformance Value) { FCommon->SetPerformance(Value); }
    bool GetStandalone() const { return FCommon->GetStandalone(); }
    void SetStandalone(bool Value);
    bool GetEnableVersioning() const { return FCommon->GetEnableVersioning(); }
    void SetEnableVersioning(bool Value) { FCommon->SetEnableVersioning(Value); }
    TkbmVersioningMode GetVersioningMode() const { return FCommon->GetVersioningMode(); }
    void SetVersioningMode(TkbmVersioningMode Value) { FCommon->SetVersioningMode(Value); }
    Integer GetLocaleID() const { return FCommon->GetLocaleID(); }
    void SetLocaleID(Integer Value) { FCommon->SetLocaleID(Value); }
    Integer GetLanguageID() const { return FCommon->GetLanguageID(); }
    void SetLanguageID(Integer Value) { FCommon->SetLanguageID(Value); }
    Integer GetSortID() const { return FCommon->GetSortID(); }
    void SetSortID(Integer Value) { FCommon->SetSortID(Value); }
    Integer GetSubLanguageID() const { return FCommon->GetSubLanguageID(); }
    void SetSubLanguageID(Integer Value) { FCommon->SetSubLanguageID(Value); }
    AnsiString GetVersion() const { return "4.08b"; }
    void SetVersion(const AnsiString&) {}

    // --- properties ------------------------------------------------------------
    bool GetEnableIndexes() const { return FEnableIndexes; }
    void SetEnableIndexes(bool Value) { FEnableIndexes = Value; }
    bool GetAutoAddIndexes() const { return FAutoAddIndexes; }
    void SetAutoAddIndexes(bool Value) { FAutoAddIndexes = Value; }
    bool GetAutoReposition() const { return FAutoReposition; }
    void SetAutoReposition(bool Value) { FAutoReposition = Value; }
    bool GetRecalcOnIndex() const { return FRecalcOnIndex; }
    void SetRecalcOnIndex(bool Value) { FRecalcOnIndex = Value; }
    bool GetRecalcOnFetch() const { return FRecalcOnFetch; }
    void SetRecalcOnFetch(bool Value) { FRecalcOnFetch = Value; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    const AnsiString& GetSortFields() const { return FSortFields; }
    void SetSortFields(const AnsiString& Value) { FSortFields = Value; }
    TkbmMemTableCompareOptions GetSortOptions() const { return FSortOptions; }
    void SetSortOptions(TkbmMemTableCompareOptions Value) { FSortOptions = Value; }
    bool GetRangeIgnoreNullKeyValues() const { return FRangeIgnoreNullKeyValues; }
    void SetRangeIgnoreNullKeyValues(bool Value) { FRangeIgnoreNullKeyValues = Value; }
    TkbmProgressCodes GetProgressFlags() const { return FProgressFlags; }
    void SetProgressFlags(TkbmProgressCodes Value) { FProgressFlags = Value; }
    Integer GetLoadLimit() const { return FLoadLimit; }
    void SetLoadLimit(Integer Value) { FLoadLimit = Value; }
    Integer GetSaveLimit() const { return FSaveLimit; }
    void SetSaveLimit(Integer Value) { FSaveLimit = Value; }
    Integer GetLoadCount() const { return FLoadCount; }
    Integer GetSaveCount() const { return FSaveCount; }
    bool GetLoadedCompletely() const { return FLoadedCompletely; }
    bool GetSavedCompletely() const { return FSavedCompletely; }
    bool GetIsLoading() const { return FLoadingData; }

    // Persistence and stream formats (MemTableFormat.h).
    bool GetPersistent() const { return FPersistent; }
    void SetPersistent(bool Value) { FPersistent = Value; }
    const AnsiString& GetPersistentFile() const { return FPersistentFile; }
    void SetPersistentFile(const AnsiString& Value) { FPersistentFile = Value; }
    bool GetPersistentBackup() const { return FPersistentBackup; }
    void SetPersistentBackup(bool Value) { FPersistentBackup = Value; }
    const AnsiString& GetPersistentBackupExt() const { return FPersistentBackupExt; }
    void SetPersistentBackupExt(const AnsiString& Value) { FPersistentBackupExt = Value; }
    bool GetStoreDataOnForm() const { return FStoreDataOnForm; }
    void SetStoreDataOnForm(bool Value) { FStoreDataOnForm = Value; }
    TkbmCustomStreamFormat* GetDefaultFormat() const { return FDefaultFormat; }
    void SetDefaultFormat(TkbmCustomStreamFormat* Value) { SetFormatRef(FDefaultFormat, Value); }
    TkbmCustomStreamFormat* GetCommaTextFormat() const { return FCommaTextFormat; }
    void SetCommaTextFormat(TkbmCustomStreamFormat* Value) { SetFormatRef(FCommaTextFormat, Value); }
    TkbmCustomStreamFormat* GetPersistentFormat() const { return FPersistentFormat; }
    void SetPersistentFormat(TkbmCustomStreamFormat* Value) { SetFormatRef(FPersistentFormat, Value); }
    TkbmCustomStreamFormat* GetAllDataFormat() const { return FAllDataFormat; }
    void SetAllDataFormat(TkbmCustomStreamFormat* Value) { SetFormatRef(FAllDataFormat, Value); }
    TkbmCustomStreamFormat* GetFormFormat() const { return FFormFormat; }
    void SetFormFormat(TkbmCustomStreamFormat* Value) { SetFormatRef(FFormFormat, Value); }
    TkbmCustomDeltaHandler* GetDeltaHandler() const { return FDeltaHandler; }
    void SetDeltaHandler(TkbmCustomDeltaHandler* Value);

    // --- indexes -----------------------------------------------------------------
    TIndexDefs* GetIndexDefs() const { return FIndexDefs; }
    void SetIndexDefs(TIndexDefs* Value);
    const AnsiString& GetIndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const AnsiString& Value);
    const AnsiString& GetIndexName() const { return FIndexName; }
    void SetIndexName(const AnsiString& Value);
    TkbmIndexes* GetIndexes() const { return FIndexes; }
    TkbmIndex* GetCurrentIndex() const { return FCurIndex; }
    void SelectIndex(TkbmIndex* Index);
    void SyncIndexes();
    void DefineIndex(const AnsiString& Name, const AnsiString& FieldNames,
                     TkbmMemTableCompareOptions Options);
    void DropIndex(const AnsiString& Name);

    // --- master-detail ------------------------------------------------------------
    TDataSource* GetMasterSource() const;
    TDataSource* GetDataSetMasterSource() const override { return GetMasterSource(); }
    void SetMasterSource(TDataSource* Value);
    const AnsiString& GetMasterFields() const;
    void SetMasterFields(const AnsiString& Value);
    const AnsiString& GetDetailFields() const { return FDetailFieldNames; }
    void SetDetailFields(const AnsiString& Value);
    TMasterDataLink* GetMasterLink() const { return FMasterLink; }

    // --- data set overrides (public part) ------------------------------------------
    void SetActive(bool Value) override;
    // A load fills a read-only table too.
    bool GetCanModify() override { return !FReadOnly || FLoadingData; }
    TDataSource* GetDataSource() override;
    bool GetIsIndexField(TField* Field) override;
    Integer GetRecordCount() override;
    Integer GetRecNo() override;
    void SetRecNo(Integer Value) override;
    bool IsSequenced() override { return !GetFiltered(); }
    bool GetFieldData(TField* Field, void* Buffer) override;
    void SetFieldData(TField* Field, const void* Buffer) override;
    // The stored records from the active one on, read in place: offered in
    // browse state over plain data fields with no scroll event assigned.
    std::unique_ptr<TDataSetWalk> CreateWalk() override;
    // Texts are kept as they are given, and a walk's whole-record read
    // hands them on as stored: no table of this kind may translate them.
    Integer Translate(const char* Src, char* Dest, bool ToOem) final {
        return TDataSet::Translate(Src, Dest, ToOem);
    }
    bool GetCursorOpen() const { return FCursorOpen; }
    TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
    void CloseBlob(TField* Field) override;
    bool BookmarkValid(const TBookmark& Bookmark) override;
    Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
    bool Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
    Variant Lookup(const AnsiString& KeyFields, const Variant& KeyValues,
                   const AnsiString& ResultFields) override;
    bool FindRecord(bool Restart, bool GoForward) override;
    void SetFiltered(bool Value) override;
    void SetFilterText(const AnsiString& Value) override;
    // The filter is compiled with its options: a change compiles it again.
    void SetFilterOptions(TFilterOptions Value) override;
    void SetOnFilterRecord(const TFilterRecordEvent& Value) override;
    TUpdateStatus GetUpdateStatus() override;
    void DataEvent(TDataEvent Event, TDataEventInfo Info) override;
    void SetBlockReadSize(Integer Value) override;
    void Loaded() override;

    // --- own operations ---------------------------------------------------------------
    virtual void CursorToStart() { FCurPos = -1; }
    virtual void CursorToEnd();
    virtual bool CursorNext(bool Force);
    virtual bool CursorPrior(bool Force);
    virtual void UpdateFilterFlag();
    virtual void CallFilterRecordEvent(TDataSet* DataSet, bool& Accept);
    virtual void MasterChanged(TObject* Sender);
    virtual void MasterDisabled(TObject* Sender);
    virtual void SaveToStreamViaFormat(TStream* Stream, TkbmCustomStreamFormat* Format);
    virtual void LoadFromStreamViaFormat(TStream* Stream, TkbmCustomStreamFormat* Format);
    virtual void Progress(Integer Percentage, TkbmProgressCode Code);
    virtual Integer CopyRecords(TDataSet* Source, TDataSet* Destination, Integer Limit, bool IgnoreErrors,
                                bool WideAsUtf8);
    virtual void LockTable();
    virtual void UnlockTable();
    virtual void StartTransaction();
    virtual void CommitTransaction();
    virtual void RollbackTransaction();
    virtual void LoadFromDataSet(TDataSet* Source, TkbmMemTableCopyTableOptions Flags);
    virtual void SaveToDataSet(TDataSet* Destination, TkbmMemTableCopyTableOptions Flags);
    virtual void UpdateToDataSet(TDataSet* Destination, const AnsiString& KeyFieldNames, Byte Flags);
    virtual void UpdateToDataSetDefault(TDataSet* Destination, const AnsiString& KeyFieldNames);
    void EmptyTable();
    void CopyStructure(TDataSet* Source, TkbmMemTableCopyTableOptions Flags);
    void CopyFieldProperties(TDataSet* Source, TDataSet* Destination);
    // The display properties of S given to D (OnSetupFieldProperties when Notify).
    void CopyOneFieldProperties(TField* S, TField* D, bool Notify);
    // A field of Source's class in this table (owned by AOwner) with Source's
    // size, kind, name and lookup settings; nil for an unsupported type.
    // Requires: this table is closed.
    TField* CloneField(TField* Source, TComponent* AOwner);
    void SaveToFileViaFormat(const AnsiString& FileName, TkbmCustomStreamFormat* Format);
    void LoadFromFileViaFormat(const AnsiString& FileName, TkbmCustomStreamFormat* Format);
    void LoadFromMemoryStreamViaFormat(TMemoryStream* Stream, TkbmCustomStreamFormat* Format);

    // --- ranges -------------------------------------------------------------------------
    // The set-key state edits the range's start or end record through the
    // fields of the current index; ApplyRange lets through only the records
    // between them (RangeIgnoreNullKeyValues: null key values bound nothing).
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    // Start and end values for the current index's fields, in order.
    void SetRange(const std::vector<Variant>& StartValues, const std::vector<Variant>& EndValues);
    // Whether the bound being edited in the set-key state excludes its key.
    bool GetKeyExclusive() const;
    void SetKeyExclusive(bool Value);

    // Writes a value into a work record (key records, auto-increment).
    void SetRecordValue(TkbmRecord* Record, TField* Field, const Variant& Value);
    void SetRecordValues(TkbmRecord* Record, const AnsiString& FieldNames, const Variant& Values);
    // The value of Field in a stored record.
    Variant GetRecordFieldValue(TkbmRecord* Record, TField* Field);

    // --- for the store, the indexes and the formats -----------------------------------------
    bool IsCursorOpenPublic() { return IsCursorOpen(); }
    void DoSetupField(Integer FieldNo, Byte& Flags);
    void PrepareForEmpty();
    void RebuildAllIndexes();
    // Every index sorted again (another locale), the cursor kept on its
    // record while browsing.
    void ResortIndexes();
    void MarkAllIndexesDirty();
    void UpdateAllIndexes();
    void MaintainIndexes(TkbmCommon::TkbmIndexUpdateOp Op, bool ChangingTable, Integer Pos,
                         TkbmRecord* NewRec, TkbmRecord* OldRec);
    bool AcceptRecord(TkbmRecord* Record, bool Force);
    // Computes the calculated fields of a stored record into it.
    void RecalcRecord(TkbmRecord* Record);
    bool GetFilterActive() const { return FIsFiltered; }
    Integer GetCurrentPosition() const { return FCurPos; }
    void SetRepositionPos(Integer Value) { FReposRecNo = Value; }
    TkbmRecord* GetRecordOverride() const { return FOverrideActiveRecordBuffer; }
    void SetRecordOverride(TkbmRecord* Value) { FOverrideActiveRecordBuffer = Value; }
    void SetWalkHoldsLock(bool Value) { FWalkHoldsLock = Value; }
    void SetLoadingFlags(bool Loading, bool NoAutoInc) {
        FLoadingData = Loading;
        FIgnoreAutoIncPopulation = NoAutoInc;
    }
    const TExprData* GetCompiledFilter() const {
        return FFilterParser ? &FFilterParser->GetFilterData() : nullptr;
    }
    void CompileFilter(const AnsiString& Text, TFilterOptions Options);
    void ClearTableBuffers() { ClearBuffers(); }
    bool GetMasterLinkEnabled() const { return FMasterLinkEnabled; }
    void SetMasterLinkEnabled(bool Value) { FMasterLinkEnabled = Value; }
    bool GetRangeActive() const { return FRangeActive; }
    void SetRangeActive(bool Value) { FRangeActive = Value; }
    // Whether Record lies within the active range.
    bool InRange(const TkbmRecord* Record);

    // --- events ------------------------------------------------------------------------
    TkbmOnProgress OnProgress;
    TkbmOnLoadSave OnLoad, OnSave;
    TkbmOnRecordVeto OnLoadRecord, OnSaveRecord;
    TkbmOnFieldCopy OnLoadField, OnSaveField;
    TkbmOnCompress OnCompressBlobStream;
    TkbmOnDeCompress OnDecompressBlobStream;
    TkbmOnCompressField OnCompressField, OnDecompressField;
    TkbmOnSetupField OnSetupField;
    TkbmOnSetupFieldProperties OnSetupFieldProperties;
    TkbmOnCompareFields OnCompareFields;
    TkbmOnFilterIndex OnFilterIndex;

protected:
    friend class TkbmIndex;
    friend class TkbmIndexes;
    friend class TkbmBlobStream;
    friend class TkbmCustomStreamFormat;
    friend class TkbmCustomDeltaHandler;

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;

    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& Buffer) override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
    Integer GetRecordSize() override { return FCommon->GetRecordSize(); }
    void InternalFirst() override { CursorToStart(); }
    void InternalLast() override { CursorToEnd(); }
    void InternalSetToRecord(TRecordBuffer Buffer) override;
    bool IsCursorOpen() override { return FCursorOpen; }
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override {}
    void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalCancel() override;
    void InternalGotoBookmark(const void* Bookmark) override;
    void GetBookmarkData(TRecordBuffer Buffer, void* Data) override;
    void SetBookmarkData(TRecordBuffer Buffer, const void* Data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
    void ClearCalcFields(TRecordBuffer Buffer) override;
    void DoBeforeInsert() override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoAfterDelete() override;
    void DoOnNewRecord() override;

    // The record field reads and writes go to (see the active record rules).
    TkbmRecord* GetActiveRecord();
    TkbmRecord* BufferRecord(TRecordBuffer Buffer) const { return reinterpret_cast<TkbmRecord*>(Buffer); }
    char* BookmarkEntry(TkbmRecord* Rec) const;
    void LoadFieldDefs();
    void CreateOwnStore();
    void SetFormatRef(TkbmCustomStreamFormat*& Ref, TkbmCustomStreamFormat* Value);
    // The stored record a bookmark names, or null when it no longer exists.
    TkbmRecord* BookmarkRecord(const void* Bookmark) const;
    void FetchInto(TkbmRecord* Buffer, TkbmRecord* Stored);
    void BuildMasterFieldLists();
    void PopulateAutoInc(TkbmRecord* Record);
    // Index search for Locate / Lookup; -1 when not found.
    Integer FindKeyPosition(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    Integer ChooseIndexAndSearch(TkbmFieldList& Keys, TkbmRecord* KeyRecord, bool CaseInsensitive,
                                 bool Partial);
    TkbmRecord* WorkRecord(Integer Index);
    void PersistentSave();
    void PersistentLoad();
    void ReadFormData(TStream* Stream);
    void RecalcFilterRecord(TkbmRecord* Record);
    void EnterSetKey(Integer Bound, bool Clear);
    void FreeRangeRecords();
    void WriteFormData(TStream* Stream);

    Integer FAttachIndex = 0;
    TkbmCommon* FCommon = nullptr;
    TkbmIndexes* FIndexes = nullptr;
    TkbmCustomStreamFormat* FDefaultFormat = nullptr;
    TkbmCustomStreamFormat* FCommaTextFormat = nullptr;
    TkbmCustomStreamFormat* FPersistentFormat = nullptr;
    TkbmCustomStreamFormat* FAllDataFormat = nullptr;
    TkbmCustomStreamFormat* FFormFormat = nullptr;
    TkbmRecord* FFilterRecord = nullptr;
    TkbmRecord* FWorkRecords[4] = {nullptr, nullptr, nullptr, nullptr}; // the last: master key record
    bool FLoadingData = false;
    bool FIgnoreAutoIncPopulation = false;
    TIndexDefs* FIndexDefs = nullptr;
    TkbmIndex* FCurIndex = nullptr;
    bool FEnableIndexes = true;
    bool FAutoAddIndexes = false;
    bool FIgnoreStreamedActive = false;
    std::unique_ptr<TExprParser> FFilterParser;
    TMasterDataLink* FMasterLink = nullptr;
    bool FMasterLinkEnabled = true;
    bool FCursorOpen = false;
    Integer FCurPos = -1;
    Integer FReposRecNo = -1;
    Integer FInsertRecNo = -1;
    bool FBeforeCloseCalled = false;
    bool FDuringAfterOpen = false;
    Integer FLoadLimit = -1;
    Integer FLoadCount = -1;
    bool FLoadedCompletely = false;
    Integer FSaveLimit = -1;
    Integer FSaveCount = -1;
    bool FSavedCompletely = false;
    TkbmCustomDeltaHandler* FDeltaHandler = nullptr;
    TkbmRecord* FOverrideActiveRecordBuffer = nullptr;
    // Set while a walk holds the store's lock: its field reads take it no more.
    bool FWalkHoldsLock = false;
    TkbmCustomMemTable* FAttachedTo = nullptr;
    bool FAttachedAutoRefresh = true;
    TField* FAutoIncField = nullptr;
    bool FRecalcOnFetch = true;
    bool FReadOnly = false;
    bool FPersistent = false;
    AnsiString FPersistentFile;
    bool FPersistentSaved = false;
    bool FPersistentBackup = false;
    AnsiString FPersistentBackupExt;
    bool FStoreDataOnForm = false;
    std::unique_ptr<TMemoryStream> FFormData;
    TkbmFieldList FMasterIndexList;
    TkbmFieldList FDetailIndexList;
    TkbmFieldList FIndexList;
    bool FRecalcOnIndex = false;
    AnsiString FIndexFieldNames;
    AnsiString FDetailFieldNames;
    AnsiString FIndexName;
    AnsiString FSortFields;
    TkbmMemTableCompareOptions FSortOptions;
    bool FAutoReposition = false;
    bool FRangeActive = false;
    bool FRangeIgnoreNullKeyValues = true;
    // The range's start and end records, their exclusive flags, and which
    // of the two the set-key state edits (-1: none).
    TkbmRecord* FRangeRecords[2] = {nullptr, nullptr};
    bool FRangeExclusive[2] = {false, false};
    Integer FKeyBound = -1;
    TkbmProgressCodes FProgressFlags{mtpcLoad, mtpcSave, mtpcCopy};
    bool FIsFiltered = false;
};

// The published table.
class TkbmMemTable : public TkbmCustomMemTable {
    K_CLASS(TkbmMemTable, TkbmCustomMemTable)
public:
    explicit TkbmMemTable(TComponent* AOwner = nullptr) : TkbmCustomMemTable(AOwner) {}
    static void Published(TPublisher& P);
};

// The stream over a blob field of the active record; storing happens when it
// is destroyed.
class TkbmBlobStream : public TMemoryStream {
    K_CLASS(TkbmBlobStream, TMemoryStream)
public:
    TkbmBlobStream(TBlobField* Field, TBlobStreamMode Mode);
    ~TkbmBlobStream() override;
    LongInt Write(const void* Buffer, LongInt Count) override;

private:
    void Commit();
    TkbmRecord* FWorkBuffer = nullptr;
    TBlobField* FField;
    TkbmCustomMemTable* FDataSet;
    TBlobStreamMode FMode;
    Integer FFieldNo;
    bool FModified = false;
};
