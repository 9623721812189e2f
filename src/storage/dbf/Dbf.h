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
#include "storage/dbf/DbfCommon.h"

#include <map>
#include <memory>

class TDbfFile;
class TDbfFieldDefs;
class TDbfFieldDef;
class TVirtualCursor;

class TDbf;

enum TDbfOpenMode { omNormal, omAutoCreate, omTemporary };
enum TDbfStorage { stoMemory, stoFile };
enum TDbfLanguageAction { laReadOnly, laForceOEM, laForceANSI, laDefault };

using TBeforeAutoCreateEvent = TMethodPtr<void(TDbf* Dbf, bool& DoCreate)>;
using TLanguageWarningEvent = TMethodPtr<void(TDbf* Dbf, TDbfLanguageAction& Action)>;

class TDbf : public TDataSet {
    K_CLASS(TDbf, TDataSet)
public:
    explicit TDbf(TComponent* AOwner = nullptr);
    ~TDbf() override;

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
    TDbfFile* GetDbfFile() const { return FDbfFile; }

    TBeforeAutoCreateEvent BeforeAutoCreate;
    TLanguageWarningEvent OnLanguageWarning;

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

private:
    friend class TDbfBlobStream;
    Byte* CurrentRecordBytes();
    TDbfFieldDef* DbfFieldOf(TField* Field) const;
    bool IsTranslated(TField* Field) const;
    void WritePendingBlobs(Byte* Record);
    void ClassifyCodePage();
    void BlobReleased(TField* Field, const AnsiString& Content);
    TXBaseVersion LevelVersion() const;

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
    // Blob contents written during the current edit or insert (ANSI side),
    // by field number, with the size of the memo as read.
    struct TPendingBlob {
        AnsiString Content;
        Integer ReadSize = 0;
    };
    std::map<Integer, TPendingBlob> FPendingBlobs;
};
