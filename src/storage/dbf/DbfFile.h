// TDbfFile: one ".dbf" table file at levels III, IV, VII and FoxPro.
//
//   offset size  content (numbers little-endian)
//   0      1     version byte: 03/83 (III), 03/8B (IV), 04/8C (VII), 02/F5/30/31 (FoxPro)
//   1      3     date of the last header write: year - 1900, month, day
//   4      4     record count
//   8      2     header size (everything before the first record)
//   10     2     record size: 1 (deletion flag) + the fields
//   28     1     production index flag
//   29     1     language driver id (0 at level III)
//   32     32    level VII: language driver name; header 68 bytes at level VII, else 32
//   then field descriptors, 32 bytes (48 at level VII), then 0D
//   (FoxPro: 263 zero bytes more inside the header size)
//
//   descriptor (32): 0 name (11, zero-padded); 11 type; 12 FoxPro offset (4);
//                    16 size; 17 decimals (FoxPro 'C': high byte of the size);
//                    18 FoxPro flags (02 = may be null)
//   descriptor (48): 0 name (32); 32 type; 33 size; 34 decimals; 42 next autoincrement value (4)
//
// Records follow at the header size: byte 0 ' ' (live) or '*' (deleted), then
// the fields at their running offsets. A byte 1A follows the last record.
#pragma once

#include "platform/db/DB.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Object.h"
#include "storage/dbf/DbfCommon.h"
#include "storage/dbf/DbfFieldDef.h"
#include "storage/dbf/DbfLang.h"
#include "storage/dbf/PagedFile.h"

#include <functional>
#include <memory>
#include <vector>

class TMemoFile;
class TIndexFile;
class TCollection;
class TStringList;

// What the table file asks of an attached index file; the index files
// implement it. Keys are taken from whole record buffers.
class TDbfIndexLink {
public:
    virtual ~TDbfIndexLink() = default;
    virtual AnsiString GetIndexName() = 0;
    // False when a unique index holds the key already (KeyText: the key).
    virtual bool Insert(Integer RecNo, const Byte* Buffer, AnsiString& KeyText) = 0;
    virtual void Delete(Integer RecNo, const Byte* Buffer) = 0;
    // False when the new key is refused; the index is unchanged then.
    virtual bool Update(Integer RecNo, const Byte* PrevBuffer, const Byte* NewBuffer,
                        AnsiString& KeyText) = 0;
    virtual void RecordDeleted(Integer RecNo, const Byte* Buffer) = 0;
    // Empties every selected tag (rebuilding feeds the records afterwards).
    virtual void Clear() = 0;
    virtual void Flush() = 0;
    virtual bool GetWriteError() = 0;
    virtual void ResetError() = 0;
    virtual void BeginExclusive() {}
    virtual void EndExclusive() {}
    // Raises the refusal the last Insert or Update noted, whose text names
    // the record that already holds the key; returns when none is pending.
    virtual void RaiseKeyViolation() {}
};

using TDbfIndexMissingEvent = std::function<void(bool& DeleteLink)>;

class TDbfFile : public TPagedFile {
    K_CLASS(TDbfFile, TPagedFile)
public:
    TDbfFile();
    ~TDbfFile() override;

    void Open();
    void Close();
    // Writes a new table into a file just opened in a create mode. Refuses
    // definitions whose header or record would not fit 16 bits before
    // anything is written.
    void CreateTable(TDbfFieldDefs* AFieldDefs, Integer MemoBlockSize = 512);

    // Requested types and what Dest / Src hold: ftString char[size + 1];
    // ftSmallint 16-bit; ftBoolean 16-bit (0 or 1); ftInteger, ftAutoInc
    // 32-bit; ftLargeint, ftBCD 64-bit; ftFloat, ftCurrency double; ftDate
    // the date-time double, or with NativeFormat the 32-bit day number of the
    // time stamp; ftDateTime the date-time double, or with NativeFormat the
    // time stamp's milliseconds as a double.
    bool DecodeField(TDbfFieldDef* Field, TFieldType RequestedType, bool NativeFormat, void* Dest,
                     const Byte* Src);
    // Src null stores the null form. A number too wide for a text field
    // raises EDbfError and leaves the record unchanged.
    void EncodeField(TDbfFieldDef* Field, TFieldType RequestedType, bool NativeFormat, Byte* Dest,
                     const void* Src);
    void InitRecord(Byte* DestBuf);
    void SetNullBit(Byte* Buffer, TDbfFieldDef* Field, bool Set);

    Integer AppendRecord(Byte* Rec);
    // A run of appends: in a shared mode the header lock is held from Begin
    // to End, record numbers are claimed a run at a time (each number's own
    // lock held until its run is used up), and the header's count and date
    // are written as each run is used up and at End. Other writers wait for
    // the header lock as they would for one append. Nests; each Begin needs
    // its End. Nothing changes in an exclusive mode.
    void BeginAppends();
    void EndAppends();
    void LockForEdit(Integer RecNo, Byte* Buffer);
    void RewriteRecord(Integer RecNo, const Byte* Buffer);
    void NotifyIndexesDeleted(Integer RecNo, const Byte* Buffer);
    void DeleteAllRecords();

    // Index files. The table file owns those it opens (the production
    // ".mdx" named like the table, opened with the table when header byte 28
    // says so, and every file AttachIndex opens) and keeps the keys of every
    // attached link in step on append, rewrite, delete and emptying.
    //
    // Index names: a name with an extension is an index file of its own
    // (a relative path is taken from the table's directory); a name without
    // one is a tag of the production index file.
    //
    // Attaches an index by name. With Create the tag is made anew (an old tag
    // of that name is dropped first); without it a missing tag is made only
    // when an expression is given. A made tag is filled from every record; a
    // shared table is switched to exclusive access meanwhile (failing with
    // "Exclusive access is required for this operation." when another handle
    // keeps it open). On an error a file this call created is deleted again;
    // an existing production file only loses the tag that failed.
    void AttachIndex(const AnsiString& IndexName, const AnsiString& Expression, TIndexOptions Options,
                     bool Create);
    // Attaches an existing index; EDbfError "Index \"%s\" does not exist."
    // when there is no such tag or file.
    void OpenIndex(const AnsiString& IndexName);
    // Detaches and frees an index file attached by its name (a tag name
    // stands for the production file, which stays while the table is open).
    // False when nothing of that name is attached or it is the production file.
    bool CloseIndex(const AnsiString& IndexName);
    // Drops a tag of the production file, or deletes a single-index file;
    // needs exclusive access.
    void DeleteIndex(const AnsiString& IndexName);
    // The attached index file an index name belongs to, or null.
    TIndexFile* FindIndexFile(const AnsiString& IndexName) const;
    TIndexFile* GetMdxFile() const { return FMdxFile; }
    // Every attached index name (tags of multiple-index files, file names of
    // single-index files) with its index file as object.
    TStringList* GetIndexNames() const { return FIndexNames.get(); }
    // Adds one TDbfIndexDef per index name to Defs, a collection of
    // TDbfIndexDef items (IndexFile, SortField, Options; marked as read from
    // a file).
    void FillIndexDefs(TCollection* Defs);
    // Empties the tag (all tags when TagName is empty) and feeds it every
    // record; a distinct tag keeps the first record of a repeated key. The
    // file's selected tag is kept. An engine error while a tag is filled
    // drops that tag (a single-index file: the file) and propagates.
    void RebuildIndex(TIndexFile* Index, const AnsiString& TagName);
    void RebuildIndexes();
    // Links the caller owns (tests, other index holders).
    void AddIndexLink(TDbfIndexLink* Link) { FIndexLinks.push_back(Link); }
    void RemoveIndexLink(TDbfIndexLink* Link);
    const std::vector<TDbfIndexLink*>& GetIndexLinks() const { return FIndexLinks; }
    void SetOnLocaleError(TDbfLocaleErrorEvent Value) { FOnLocaleError = std::move(Value); }

    void SetRecordSize(Integer NewValue) override;
    void WriteHeader() override;
    void BeginExclusive() override;
    void EndExclusive() override;

    TXBaseVersion GetDbfVersion() const { return FDbfVersion; }
    void SetDbfVersion(TXBaseVersion Value) { FDbfVersion = Value; }
    TDbfFieldDefs* GetFieldDefs() const { return FFieldDefs; }
    TMemoFile* GetMemoFile() const { return FMemoFile; }
    // Memory modes: the stream the memo file works on, held by the caller and
    // not freed here, so that memos outlive the file object as the table's own
    // stream does; none: the memo file makes a stream of its own. Only while closed.
    TStream* GetMemoStream() const { return FMemoStream; }
    void SetMemoStream(TStream* Value) {
        if (!FOpened) FMemoStream = Value;
    }
    Integer GetFileCodePage() const { return FFileCodePage; }
    Integer GetUseCodePage() const { return FUseCodePage; }
    void SetUseCodePage(Integer Value) { FUseCodePage = Value; }
    Byte GetFileLangId() const { return FFileLangId; }
    void SetFileLangId(Byte Value) { FFileLangId = Value; }
    bool GetHeaderUnusable() const { return FHeaderUnusable; }
    TDateTimeHandling GetDateTimeHandling() const { return FDateTimeHandling; }
    void SetDateTimeHandling(TDateTimeHandling Value) { FDateTimeHandling = Value; }
    void SetOnIndexMissing(TDbfIndexMissingEvent Value) { FOnIndexMissing = std::move(Value); }
    TDbfFieldDef* GetLockField() const { return FLockField; }
    TDbfFieldDef* GetNullField() const { return FNullField; }
    // The field of that name (case-blind), or null.
    TDbfFieldDef* FindField(const AnsiString& Name) const;
    const std::vector<Byte>& GetPrevBuffer() const { return FPrevBuffer; }

private:
    void ReadFieldDefs();
    // Part of a record past the last whole one, where the end mark belongs.
    bool HasTornTail();
    void ReadFieldProperties(Integer Position);
    void OpenMemoFile(bool Create, Integer MemoBlockSize);
    void UpdateLockField(Byte* Buffer);
    void ApplyAutoIncToBuffer(Byte* Buffer);
    void StampHeaderDate();
    void RemoveKeys(Integer RecNo, const Byte* Buffer, std::size_t Count);
    // Adds the record's key to every attached index; on a refusal or a
    // write error takes the keys out again and raises.
    void InsertKeys(Integer RecNo, Byte* Rec);
    Integer AppendInRun(Byte* Rec);
    Integer ClaimRunRecord();
    // Writes the header's count and date and lets go of the claimed numbers.
    void ReleaseRun();
    void CloseIndexFiles();
    AnsiString IndexFileName(const AnsiString& IndexName) const;
    AnsiString MdxFileName() const;
    // Opens (Create: makes) an index file and makes it one of the table's.
    TIndexFile* AddIndexFile(const AnsiString& FileName, bool Create);
    void DropIndexFile(TIndexFile* Index, bool DeleteFile);
    // Rebuilds an index file that a crash left marked as being changed.
    void RepairCutOffIndex(TIndexFile* Index);
    // After a record write: shared index files write their pages and clear
    // their marks.
    void EndIndexChanges();
    // Deletes the selected tag of Index (a single-index file: the file).
    void DropPartialTag(TIndexFile* Index);
    void RefreshIndexNames();
    TIndexFile* FindIndexFileByPath(const AnsiString& FileName) const;
    void MakeTag(TIndexFile* Index, const AnsiString& Expression, const AnsiString& TagName,
                 TIndexOptions Options, bool FileCreated);
    Integer HeaderStart() const { return FDbfVersion == xBaseVII ? 68 : 32; }
    Integer DescriptorSize() const { return FDbfVersion == xBaseVII ? 48 : 32; }

    TXBaseVersion FDbfVersion = xBaseIV;
    TDbfFieldDefs* FFieldDefs;
    TMemoFile* FMemoFile = nullptr;
    TStream* FMemoStream = nullptr;
    std::vector<TDbfIndexLink*> FIndexLinks;
    Integer FFileCodePage = 0;
    Integer FUseCodePage = 0;
    Byte FFileLangId = 0;
    TDbfFieldDef* FLockField = nullptr;
    Integer FLockUserLen = 0;
    TDbfFieldDef* FNullField = nullptr;
    std::vector<Byte> FPrevBuffer;
    std::vector<Byte> FDefaultBuffer;
    std::vector<Byte> FAppendBuffer;
    Integer FAppendsDepth = 0;
    bool FAppendsHeaderHeld = false;
    bool FRunHeaderChanged = false;
    // Numbers claimed and not used yet: FRunNext .. FRunLast.
    Integer FRunFirst = 0;
    Integer FRunNext = 1;
    Integer FRunLast = 0;
    bool FAutoIncPresent = false;
    bool FHeaderUnusable = false;
    bool FOpened = false;
    TDateTimeHandling FDateTimeHandling = dtBDETimeStamp;
    TDbfIndexMissingEvent FOnIndexMissing;
    TDbfLocaleErrorEvent FOnLocaleError;
    std::vector<std::unique_ptr<TIndexFile>> FIndexFiles;
    TIndexFile* FMdxFile = nullptr;
    std::unique_ptr<TStringList> FIndexNames;
};
