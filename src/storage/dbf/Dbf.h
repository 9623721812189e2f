// TDbf: the data set over one dBase table file.
//
// Record buffer (one per buffered row):
//   0  4  bookmark: the physical record number (-1 when no record)
//   4  1  bookmark flag
//   8  4  sequence number of the row
//   12    the record bytes as stored (deletion flag first)
//   then  calculated fields: a has-value byte and the value each
#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/TypInfo.h"
#include "storage/dbf/DbfCommon.h"
#include "storage/dbf/DbfLang.h"

#include <map>
#include <memory>

class TDataSource;
class TDbfFile;
class TDbfFieldDefs;
class TDbfFieldDef;
class TDbfIndexDefs;
class TDbfMasterLink;
class TDbfParser;
class TIndexFile;
class TVirtualCursor;

class TDbf;

enum TDbfOpenMode { omNormal, omAutoCreate, omTemporary };
enum TDbfStorage { stoMemory, stoFile };
enum TDbfLanguageAction { laReadOnly, laForceOEM, laForceANSI, laDefault };

using TBeforeAutoCreateEvent = TMethodPtr<void(TDbf* Dbf, bool& DoCreate)>;
using TLanguageWarningEvent = TMethodPtr<void(TDbf* Dbf, TDbfLanguageAction& Action)>;
// Replaces the built-in conversion; -1 answers "the length of Dest".
using TTranslateEvent = TMethodPtr<Integer(TDbf* Dbf, const char* Src, char* Dest, bool ToOem)>;
using TConvertFieldEvent = TMethodPtr<void(TDbf* Dbf, TField* DstField, TField* SrcField)>;
// The data set's forms of the table file's locale and missing-index
// questions (published under the names TDbfLocaleErrorEvent and
// TDbfIndexMissingEvent; the table file takes them as plain callables).
using TDbfLocaleErrorMethod = TMethodPtr<void(TLocaleError Error, TLocaleSolution& Solution)>;
using TDbfIndexMissingMethod = TMethodPtr<void(bool& DeleteLink)>;

class TDbf : public TDataSet {
    K_CLASS(TDbf, TDataSet)
public:
    explicit TDbf(TComponent* AOwner = nullptr);
    ~TDbf() override;
    static void Published(TPublisher& P);

    // Creates the table from FieldDefs (filled from the persistent fields
    // when empty); the data set must be closed.
    void CreateTable();
    void CreateTableWithDefs(TDbfFieldDefs* AFieldDefs);
    // Removes every record; the data set stays open.
    void EmptyTable();

    const AnsiString& GetFilePath() const { return FFilePath; }
    void SetFilePath(const AnsiString& Value);
    const AnsiString& GetFilePathFull() const { return FFilePathFull; }
    const AnsiString& GetTableName() const { return FTableName; }
    void SetTableName(const AnsiString& Value);
    AnsiString GetFullFileName() const { return FFilePathFull + FTableName; }
    Integer GetTableLevel() const { return FTableLevel; }
    // 3, 4, 7 or 25; other values are ignored; only while closed.
    void SetTableLevel(Integer Value);
    TDbfOpenMode GetOpenMode() const { return FOpenMode; }
    void SetOpenMode(TDbfOpenMode Value) { FOpenMode = Value; }
    bool GetExclusive() const { return FExclusive; }
    void SetExclusive(bool Value) { FExclusive = Value; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetShowDeleted() const { return FShowDeleted; }
    void SetShowDeleted(bool Value);
    TDateTimeHandling GetDateTimeHandling() const { return FDateTimeHandling; }
    void SetDateTimeHandling(TDateTimeHandling Value) { FDateTimeHandling = Value; }
    TDbfStorage GetStorage() const { return FStorage; }
    void SetStorage(TDbfStorage Value) { FStorage = Value; }
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString& Value) { (void)Value; }
    TDbfFile* GetDbfFile() const { return FDbfFile; }
    // The table's language driver: the open table's, kept after it closes,
    // and the one a table created by this data set gets (0: the engine's
    // driver for new tables, TDbfGlobals).
    Byte GetLanguageId() const { return FLanguageId; }
    void SetLanguageId(Byte Value) { FLanguageId = Value; }
    // FieldDefs is stored only when this is set and there are definitions;
    // a change of the definitions sets it.
    bool GetStoreDefs() const { return FStoreDefs; }
    void SetStoreDefs(bool Value) { FStoreDefs = Value; }
    bool IsFieldDefsStoredHere() const;
    // stoMemory: the stream that holds the table (null until it is created).
    TStream* GetMemoryStream() const { return FMemoryStream; }

    // --- index order, ranges and the master ---
    // Indexes and IndexDefs are one collection; the setter copies.
    TDbfIndexDefs* GetIndexDefs() const { return FIndexDefs; }
    void SetIndexDefs(TDbfIndexDefs* Value);
    TDbfIndexDefs* GetIndexes() const { return FIndexDefs; }
    // A tag of the production index file or an index file name; empty is
    // the physical order. The current record stays current.
    const AnsiString& GetIndexName() const { return FIndexName; }
    void SetIndexName(const AnsiString& Value);
    AnsiString GetIndexFieldNames() const;
    void SetIndexFieldNames(const AnsiString& Value);
    // The selected index file, or null in physical order.
    TIndexFile* GetIndexFile() const { return FIndexFile; }
    // Keys from Low to High of the selected index; the data set moves to
    // the first record of the range.
    void SetKeyRange(const Variant& Low, const Variant& High);
    void CancelKeyRange();
    TDataSource* GetMasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const AnsiString& GetMasterFields() const;
    void SetMasterFields(const AnsiString& Value);
    TDbfMasterLink* GetMasterLink() const { return FMasterLink; }
    TDataSource* GetDataSource() override { return GetMasterSource(); }

    // --- index files of the open table ---
    // Makes an index (a tag of the production file, or an index file when
    // the name has an extension) over Fields, filled from every record.
    void AddIndex(const AnsiString& IndexName, const AnsiString& Fields, TIndexOptions Options);
    // Drops a tag or deletes an index file; the physical order is selected
    // when it was the selected index.
    void DeleteIndex(const AnsiString& IndexName);
    // Attaches an existing index file (or tag) / lets it go again.
    void OpenIndexFile(const AnsiString& IndexName);
    void CloseIndexFile(const AnsiString& IndexName);
    // Rebuilds every attached index from the records.
    void RegenerateIndexes();

    // --- searching and filters ---
    bool FindRecord(bool Restart, bool GoForward) override;
    bool Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
    Variant Lookup(const AnsiString& KeyFields, const Variant& KeyValues,
                   const AnsiString& ResultFields) override;
    void SetFiltered(bool Value) override;
    void SetFilterText(const AnsiString& Value) override;
    void SetFilterOptions(TFilterOptions Value) override;
    void Resync(TResyncMode Mode) override;
    // The record a search located through an index (-1 when none).
    Integer GetLocatedRecNo() const { return FLocatedRecNo; }

    TBeforeAutoCreateEvent BeforeAutoCreate;
    TLanguageWarningEvent OnLanguageWarning;
    TDbfLocaleErrorMethod OnLocaleError;
    TDbfIndexMissingMethod OnIndexMissing;
    TTranslateEvent OnTranslate;
    TNotifyEvent OnCompareRecord;
    TConvertFieldEvent OnCopyDateTimeAsString;

    Integer GetRecordCount() override;
    Integer GetRecNo() override;
    void SetRecNo(Integer Value) override;
    bool GetCanModify() override;
    using TDataSet::GetFieldData;
    using TDataSet::SetFieldData;
    bool GetFieldData(TField* Field, void* Buffer) override;
    void SetFieldData(TField* Field, const void* Buffer) override;
    TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
    Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
    bool BookmarkValid(const TBookmark& Bookmark) override;
    Integer Translate(const char* Src, char* Dest, bool ToOem) override;

protected:
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& Buffer) override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
    Integer GetRecordSize() override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalSetToRecord(TRecordBuffer Buffer) override;
    bool IsCursorOpen() override { return FCursor != nullptr; }
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
    void InternalPost() override;
    void InternalEdit() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalGotoBookmark(const void* Bookmark) override;
    void GetBookmarkData(TRecordBuffer Buffer, void* Data) override;
    void SetBookmarkData(TRecordBuffer Buffer, const void* Data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
    void ClearCalcFields(TRecordBuffer Buffer) override;
    void DefChanged(TObject* Sender) override;
    void UpdateIndexDefs() override;

private:
    friend class TDbfBlobStream;
    Byte* CurrentRecordBytes();
    TDbfFieldDef* DbfFieldOf(TField* Field) const;
    bool IsTranslated(TField* Field) const;
    void WritePendingBlobs(Byte* Record);
    void ClassifyCodePage();
    void BlobReleased(TField* Field, const AnsiString& Content);
    TXBaseVersion LevelVersion() const;
    void HandEventsTo(TDbfFile* File);
    // A whole record of the table into a buffer of this data set.
    bool FetchRecord(TRecordBuffer Buffer, Integer RecNo);
    // The filter's verdict on Buffer (filter state, the buffer judged).
    bool FilterAccepts(TRecordBuffer Buffer);
    void CompileFilter(const AnsiString& Text);
    AnsiString ResolveIndexName(const AnsiString& Name) const;
    void SelectIndex(const AnsiString& Name);
    void AttachIndexDefs(TDbfFile* File, bool Create);
    void SetKeyRangeKeys(const std::vector<Byte>& Low, const std::vector<Byte>& High);
    void MasterChanged();
    void MasterDisabled();
    void ApplyMasterRange();
    // Searches for Locate and Lookup; the found record ends in FSearchBuffer.
    bool SearchRecord(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    bool IndexSearch(TIndexFile* Index, const Variant& KeyValues, TLocateOptions Options);
    bool SequentialSearch(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    // Where the cursor stands, to come back after a search that failed.
    struct TCursorMark {
        Integer PhysicalRecNo = 0;
        Integer SequentialRecNo = 0;
    };
    TCursorMark MarkCursor();
    void ReturnToMark(const TCursorMark& Mark);

    TDbfFile* FDbfFile = nullptr;
    TVirtualCursor* FCursor = nullptr;
    AnsiString FFilePath, FFilePathFull, FTableName;
    Integer FTableLevel = 4;
    TDbfOpenMode FOpenMode = omNormal;
    TDbfStorage FStorage = stoFile;
    bool FExclusive = false;
    bool FReadOnly = false;
    bool FShowDeleted = false;
    TDateTimeHandling FDateTimeHandling = dtBDETimeStamp;
    Integer FEditingRecNo = -1;
    Byte FLanguageId = 0;
    Integer FCodePageKind = 0;        // 0 unknown, 1 ANSI, 2 OEM, 3 another installed page
    TStream* FMemoryStream = nullptr; // stoMemory: the table's bytes
    TStream* FMemoStream = nullptr;   // stoMemory: the memo file's bytes
    // Blob contents written during the current edit or insert (ANSI side),
    // by field number.
    struct TPendingBlob {
        AnsiString Content;
    };
    std::map<Integer, TPendingBlob> FPendingBlobs;

    TDbfIndexDefs* FIndexDefs;
    TIndexFile* FIndexFile = nullptr; // selected; owned by the table file
    AnsiString FIndexName;
    TDbfMasterLink* FMasterLink;
    std::unique_ptr<TDbfParser> FParser; // the compiled filter
    Integer FLocatedRecNo = -1;
    TRecordBuffer FSearchBuffer = nullptr;
    TRecordBuffer FFilterBuffer = nullptr;
    bool FPosted = false;
    bool FFindFlag = false;
    bool FMasterEmpty = false; // the master has no record: no detail rows
    bool FStoreDefs = false;
    bool FReadingDefs = false; // definitions filled from the file, not changed by the user
};

K_ENUM_INFO(TDbfOpenMode, omNormal, omAutoCreate, omTemporary)
K_ENUM_INFO(TDbfStorage, stoMemory, stoFile)
K_ENUM_INFO(TDbfLanguageAction, laReadOnly, laForceOEM, laForceANSI, laDefault)
K_ENUM_INFO(TDateTimeHandling, dtDateTime, dtBDETimeStamp)
