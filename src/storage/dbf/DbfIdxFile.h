// TIndexFile: the index files of a table, a multiple-index ".mdx" file
// (up to 47 tags at dBase IV, 31 at dBase VII) or a single-index file
// (any other extension, one tag). All numbers little-endian.
//
//   .mdx: 2048-byte header, 1024-byte pages numbered in 512-byte blocks
//     header 0 version (2 IV, 3 VII); 1 date (y-1900, m, d); 4 data file name (16);
//            20 blocks per page (2); 22 page size (1024); 24 production flag (1);
//            25 tag table entries; 26 tag entry length (32 IV, 48 VII); 28 tag count (2);
//            31 language driver byte; 32 next free block (4); 44 rebuild date (3)
//     tag table at 512, entry i+1 for tag i:
//            0 header block (4); 4 name (11 IV / 33 VII); then key format, three
//            threads, the byte 2, key type
//     page:  0 entry count (4); 8 entries of [number (4), key], number = record
//            in leaves, child block in inner pages
//   single: 512-byte header = tag header, 512-byte pages numbered by page
//     page:  0 entry count (4); 4 entries of [child (4), record (4), key]
//
//   tag header: 0 root page; 4 next free page (single) / page counter (.mdx);
//     8 options (08 descending, 10 character, 40 unique, 60 distinct); 9 key type;
//     10 0x5800 (single); 12 key length; 14 max entries; 16 numeric flag;
//     18 entry length; 20 2; 23 21 distinct / 01 unique; 24 expression (220)
//
// Inner pages carry one entry more than their count: the last one points at
// the rightmost subtree. The key of every other inner entry is the largest
// key of the subtree it points to.
//
// Numeric keys: single-index an 8-byte double; .mdx 12 bytes: 0x34 + e,
// sign 0x80 | digit bytes * 8 + 1, packed digits of 0.d1d2... * 10^e.
//
// The "being changed" mark: .mdx header byte 47 (the first of the zero bytes
// after the rebuild date), single-index header byte 245 (a zero byte before
// the constant 1 at 246); 1 while the file's trees may not match the table
// or one another, 0 otherwise. Other readers leave both bytes alone. It is
// set before the first key of an operation changes, and cleared once every
// page of the change is written: at Flush or close when the file is held
// alone, after each record change of the table when shared. A file that
// opens with the mark set was cut off by a crash: the table rebuilds its
// tags. A file held alone syncs at its marks (the mark before the first
// page; the table, its memos and the pages before the mark goes), so that a
// power cut is caught too; a shared file relies on the order of its writes,
// which a crash of the program keeps.
//
// Pages reach the file from the leaves up (within a level, new pages before
// changed ones), then the tag headers with their roots.
#pragma once

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Assert.h"
#include "platform/rtl/Collection.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfLang.h"
#include "storage/dbf/ExprWords.h"
#include "storage/dbf/PagedFile.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class TDbfIndexParser;
class TStrings;

enum TIndexForm { ifSingle, ifMdx4, ifMdx7 };

constexpr Integer MaxIndexKeyLen = 100;

// The numeric key forms.
void EncodeMdxNumber(double Value, Byte* Dest);
void EncodeMdxInteger(Int64 Value, Byte* Dest);
Integer CompareMdxNumbers(const Byte* Key1, const Byte* Key2);

// A view on one entry of the tag table in the .mdx header.
class TIndexTag : public TObject {
    K_CLASS(TIndexTag, TObject)
public:
    void SetEntry(Byte* AEntry) { FEntry = AEntry; }
    virtual Integer GetHeaderPageNo() { return static_cast<Integer>(GetDWordLE(FEntry)); }
    virtual AnsiString GetTagName();
    virtual Byte GetKeyFormat() { return FEntry[NameSize() + 4]; }
    virtual Byte GetForwardTag1() { return FEntry[NameSize() + 5]; }
    virtual Byte GetForwardTag2() { return FEntry[NameSize() + 6]; }
    virtual Byte GetBackwardTag() { return FEntry[NameSize() + 7]; }
    virtual Byte GetReserved() { return FEntry[NameSize() + 8]; }
    virtual char GetKeyType() { return static_cast<char>(FEntry[NameSize() + 9]); }
    virtual void SetHeaderPageNo(Integer Value) { PutDWordLE(FEntry, static_cast<Cardinal>(Value)); }
    virtual void SetTagName(const AnsiString& Value);
    virtual void SetKeyFormat(Byte Value) { FEntry[NameSize() + 4] = Value; }
    virtual void SetForwardTag1(Byte Value) { FEntry[NameSize() + 5] = Value; }
    virtual void SetForwardTag2(Byte Value) { FEntry[NameSize() + 6] = Value; }
    virtual void SetBackwardTag(Byte Value) { FEntry[NameSize() + 7] = Value; }
    virtual void SetReserved(Byte Value) { FEntry[NameSize() + 8] = Value; }
    virtual void SetKeyType(char Value) { FEntry[NameSize() + 9] = static_cast<Byte>(Value); }
    // Bytes of the name including its zero.
    virtual Integer NameSize() const = 0;

protected:
    Byte* FEntry = nullptr;
};

class TMdx4Tag : public TIndexTag {
    K_CLASS(TMdx4Tag, TIndexTag)
public:
    Integer NameSize() const override { return 11; }
};

class TMdx7Tag : public TIndexTag {
    K_CLASS(TMdx7Tag, TIndexTag)
public:
    Integer NameSize() const override { return 33; }
};

// One page of a tag in memory, in either layout.
class TIndexPage : public TObject {
    K_CLASS(TIndexPage, TObject)
public:
    TIndexPage(Integer APageNo, Integer ASize) : FPageNo(APageNo), FData(static_cast<std::size_t>(ASize)) {}
    virtual Byte* EntryAt(Integer I) = 0;
    virtual Integer GetLowerPage(Integer I) = 0;
    virtual Byte* KeyAt(Integer I) = 0;
    virtual Integer GetRecordNumber(Integer I) = 0;
    virtual void SetEntryAt(Integer I, Integer RecNo, Integer LowerPage) = 0;
    Integer GetEntryCount() const { return static_cast<Integer>(GetWordLE(FData.data())); }
    void SetEntryCount(Integer N) {
        PutDWordLE(FData.data(), static_cast<Cardinal>(N));
        FModified = true;
    }
    Integer GetPageNo() const { return FPageNo; }
    Byte* GetData() { return FData.data(); }
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    Integer EntryLen = 0;
    Integer KeyLen = 0;
    Integer MaxEntries = 0;
    // The page's level in the tree when it last changed (0: the root).
    Integer Depth = 0;

protected:
    Integer FPageNo;
    std::vector<Byte> FData;
    bool FModified = false;
};

class TMdxPage : public TIndexPage {
    K_CLASS(TMdxPage, TIndexPage)
public:
    using TIndexPage::TIndexPage;
    Byte* EntryAt(Integer I) override {
        // Up to the pointer entry of a full page, which the buffer's slack holds.
        KELDRO_ASSERT(I >= 0 && I <= MaxEntries && 8 + (I + 1) * EntryLen <= Integer(FData.size()));
        return FData.data() + 8 + I * EntryLen;
    }
    Integer GetLowerPage(Integer I) override { return static_cast<Integer>(GetDWordLE(EntryAt(I))); }
    Byte* KeyAt(Integer I) override { return EntryAt(I) + 4; }
    Integer GetRecordNumber(Integer I) override { return static_cast<Integer>(GetDWordLE(EntryAt(I))); }
    void SetEntryAt(Integer I, Integer RecNo, Integer LowerPage) override {
        PutDWordLE(EntryAt(I), static_cast<Cardinal>(LowerPage ? LowerPage : RecNo));
        FModified = true;
    }
};

class TNdxPage : public TIndexPage {
    K_CLASS(TNdxPage, TIndexPage)
public:
    using TIndexPage::TIndexPage;
    Byte* EntryAt(Integer I) override {
        KELDRO_ASSERT(I >= 0 && I <= MaxEntries && 4 + (I + 1) * EntryLen <= Integer(FData.size()));
        return FData.data() + 4 + I * EntryLen;
    }
    Integer GetLowerPage(Integer I) override { return static_cast<Integer>(GetDWordLE(EntryAt(I))); }
    Byte* KeyAt(Integer I) override { return EntryAt(I) + 8; }
    Integer GetRecordNumber(Integer I) override { return static_cast<Integer>(GetDWordLE(EntryAt(I) + 4)); }
    void SetEntryAt(Integer I, Integer RecNo, Integer LowerPage) override {
        PutDWordLE(EntryAt(I), static_cast<Cardinal>(LowerPage));
        PutDWordLE(EntryAt(I) + 4, static_cast<Cardinal>(RecNo));
        FModified = true;
    }
};

// Describes one tag to the data set's users.
class TDbfIndexDef : public TCollectionItem {
    K_CLASS(TDbfIndexDef, TCollectionItem)
public:
    explicit TDbfIndexDef(TCollection* ACollection = nullptr) : TCollectionItem(ACollection) {}
    // Published: IndexFile, SortField, Options.
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    const AnsiString& GetIndexFile() const { return FIndexName; }
    void SetIndexFile(const AnsiString& Value);
    const AnsiString& GetSortField() const { return FExpression; }
    void SetSortField(const AnsiString& Value);
    TIndexOptions GetOptions() const { return FOptions; }
    void SetOptions(TIndexOptions Value) { FOptions = Value; }
    bool GetTemporary() const { return FTemporary; }
    void SetTemporary(bool Value) { FTemporary = Value; }

private:
    AnsiString FIndexName;
    AnsiString FExpression;
    TIndexOptions FOptions;
    bool FTemporary = false; // read from a file
};

class TIndexFile : public TPagedFile, public TDbfIndexLink {
    K_CLASS(TIndexFile, TPagedFile)
public:
    explicit TIndexFile(TDbfFile* ADbfFile);
    ~TIndexFile() override;

    void OpenIndex();
    void CloseIndex();
    void CreateTag(const AnsiString& Expression, const AnsiString& TagName, TIndexOptions Options);
    void DeleteTag(const AnsiString& TagName);
    void SelectTag(Integer Index);
    // False when no tag has that name.
    bool SelectTagByName(const AnsiString& TagName);
    void GetTagNames(TStrings* List);
    void FillIndexDef(const AnsiString& TagName, TDbfIndexDef* Def);

    bool InsertKey(Integer RecNo, const Byte* Buffer);
    void DeleteKey(Integer RecNo, const Byte* Buffer);
    bool UpdateKey(Integer RecNo, const Byte* PrevBuffer, const Byte* NewBuffer);
    void DropDeletedKey(Integer RecNo, const Byte* Buffer);
    void SetUpdateCurrentOnly(bool Value);
    void ClearTag();
    void ClearAllTags();
    // Filling the selected tag at once: BeginBuild empties it; until
    // EndBuild, inserting a record only takes its key for that tag; EndBuild
    // sorts the keys once and lays out the tree from the leaves up, holding
    // what inserting them in turn would. CancelBuild drops the keys taken.
    // Expected: the records to come, if known.
    void BeginBuild(Integer Expected = 0);
    void EndBuild();
    void CancelBuild();
    // Inserts Count records lying one after another (RecordSize bytes each,
    // the first numbered FirstRecNo) as Insert would one by one.
    void TakeBuildKeys(Integer FirstRecNo, const Byte* Records, Integer Count, Integer RecordSize);
    void InitHeader();
    // The "being changed" mark as this handle last read or wrote it.
    bool GetChangeMark() const;
    // Reads the mark from the file again (shared files: another handle may
    // have finished meanwhile).
    bool ReadChangeMark();
    void RaiseKeyViolation() override;
    const AnsiString& GetKeyViolation() const { return FKeyViolation; }

    // The current tag's key of a record (key length bytes).
    std::vector<Byte> ExtractKey(const Byte* Buffer);
    // A numeric value in the tag's numeric key form.
    std::vector<Byte> PrepareKey(const void* Value, TValueKind Kind);
    // A search key from text (cut or blank-padded) or a number, by key type.
    std::vector<Byte> KeyFromText(const AnsiString& Text);
    std::vector<Byte> KeyFromNumber(double Value);
    // 0: equal key; 1: equal or greater; 2: greater (after all equal keys).
    bool SearchKey(const Byte* Key, Integer Mode);
    Integer CompareCurrentKey(const Byte* Key);
    // Partial comparison: only the first Length bytes of character keys.
    Integer CompareCurrentKeyPartial(const Byte* Key, Integer Length);
    void SetRange(const Byte* LowKey, const Byte* HighKey);
    void CancelRange();
    bool GetRangeActive() const { return FRangeActive; }

    void First();
    void Last();
    bool Next();
    bool Prev();
    void GotoPhysical(Integer RecNo);
    Integer SequentialNumber();
    void GotoSequential(Integer N);
    Integer CurrentRecord();
    Integer EstimatedCount();
    // The key at the current position, or empty.
    std::vector<Byte> CurrentKey();

    // Paged-file operations.
    void WriteHeader() override;
    void Flush() override;
    void BeginExclusive() override;
    void EndExclusive() override;

    // TDbfIndexLink.
    AnsiString GetIndexName() override;
    bool Insert(Integer RecNo, const Byte* Buffer, AnsiString& KeyText) override;
    void Delete(Integer RecNo, const Byte* Buffer) override;
    bool Update(Integer RecNo, const Byte* PrevBuffer, const Byte* NewBuffer, AnsiString& KeyText) override;
    void RecordDeleted(Integer RecNo, const Byte* Buffer) override;
    void Clear() override;
    bool GetWriteError() override { return TPagedFile::GetWriteError(); }
    void ResetError() override { TPagedFile::ResetError(); }

    TIndexForm GetIndexForm() const { return FForm; }
    Integer GetTagCount() const;
    Integer GetCurrentTag() const { return FSelectedIndex; }
    AnsiString GetTagName(Integer Index);
    AnsiString GetIndexExpression();
    Integer GetKeyLen() const { return FKeyLen; }
    char GetKeyType() const { return FKeyType; }
    bool GetDescending() const { return FDescending; }
    Integer GetUniqueMode() const { return FUniqueMode; }
    TDbfIndexParser* GetParser() {
        return FSelectedIndex >= 0 ? FSlots[static_cast<std::size_t>(FSelectedIndex)].Parser.get() : nullptr;
    }
    Byte* GetTagHeader();
    bool GetOpened() const { return FOpened; }
    bool GetNotOpenedByChoice() const { return FForceClose; }
    bool GetEditable() const { return !FForceReadOnly; }
    void SetOnLocaleError(TDbfLocaleErrorEvent Value) { FOnLocaleError = std::move(Value); }
    void SetCodePage(Integer Value) { FCodePage = Value; }
    const TCollation* GetCollation() const { return FCollation; }

private:
    struct TTagSlot {
        std::unique_ptr<TDbfIndexParser> Parser;
        std::vector<Byte> Header;
        Integer HeaderPage = 0;
        bool Dirty = false;
    };
    struct TPathItem {
        Integer Page;
        Integer Index;
    };
    enum TPosState { psBOF, psOn, psEOF };

    TIndexTag* EntryView(Integer Tag, TIndexTag* View);
    Integer TagTableEntries() const;
    Integer MaxTags() const;
    void ReadTagHeader(Integer Tag);
    void WriteTagHeader(Integer Tag);
    void LoadTags();
    void ApplyTagSettings();
    void RepairHeader(std::vector<Byte>& Header);
    void FillTagHeader(Byte* Header, const AnsiString& Expression, TIndexOptions Options, char KeyType,
                       Integer KeyLen);
    void SettleCollation();
    Integer AllocPage(bool TreePage = true);
    // Takes Count pages in a row from the free counter; the caller writes them.
    Integer AllocPageRun(Integer Count);
    // Count: pages in a row that must all be free.
    Integer ClampFreePage(Integer Counter, Integer Lowest, Integer Count = 1);
    TIndexPage* GetPage(Integer PageNo);
    TIndexPage* NewPageObject(Integer PageNo);
    void WritePage(TIndexPage* Page);
    // The page of Path at Level, noted as lying at that level.
    TIndexPage* PageAt(std::vector<TPathItem>& Path, Integer Level);
    void FlushPages();
    void WriteDirtyTagHeaders();
    void DropPageCache();
    Integer ChangeMarkOffset() const;
    // Sets the mark on the disk before a change; clears it after one.
    void MarkChanging();
    void ClearChanging();
    // WithTable: the table file and its memo file too.
    void SyncToDisk(bool WithTable);
    void Refresh();
    // Shared: whether the file is as it was when the selected tag was last
    // read afresh (see Refresh), so that its pages may be kept.
    bool TreeUnchanged();
    bool IsInner(TIndexPage* Page);
    Integer LastIndex(TIndexPage* Page);
    bool ValidPage(Integer PageNo);
    bool InFile(Int64 Offset);
    Integer RootPage();
    void SetRootPage(Integer PageNo);
    Integer CompareKeys(const Byte* SearchKey, const Byte* EntryKey);
    // Key-length bytes of the key of a record, or of a number, into Dest.
    bool ExtractKeyInto(const Byte* Buffer, Byte* Dest);
    // The one number field of a tag whose keys are packed from its text as
    // stored: where it lies, and how it decodes (Width as
    // MdxKeyFromFieldText takes it; -1 for a tag of another kind).
    struct TNumberText {
        Integer Offset = 0, Size = 0, Width = -1;
    };
    TNumberText NumberTextOf();
    // The one text field of a character tag whose keys are that field's
    // bytes as stored (the expression hands out the field in place): where it
    // lies and how many of its bytes a key takes, spaces after them (Copied
    // -1 for a tag of another kind).
    struct TTextField {
        Integer Offset = 0, Copied = -1;
    };
    TTextField TextFieldOf();
    // The key of a record through the expression alone (ExtractKeyInto
    // takes a plain field's key straight from the record's bytes).
    void EvaluateKeyInto(const Byte* Buffer, Byte* Dest);
    void PrepareKeyInto(const void* Value, TValueKind Kind, Byte* Dest);
    // The built number keys in a form whose byte order (memcmp) is the tag's
    // order; answers the length of one, 0 where only CompareKeys can order them.
    // Forms: the first form, in Form.
    std::size_t SortForm(std::vector<Byte>& Form, const Byte*& Forms);
    // The built character keys into Order, in the tag's order (equal keys as
    // taken; a unique or distinct tag keeps the first of them).
    void SortTextKeys(std::vector<Integer>& Order);
    // A record's key taken for the tag being built.
    void TakeBuildKey(Integer RecNo, const Byte* Buffer);
    // Writes the levels of a new tree over the built keys in Order, from
    // FirstPage on; answers the root.
    Integer WriteSortedTree(const std::vector<Integer>& Order, Integer FirstPage);
    Integer RawCompare(const Byte* Key1, const Byte* Key2);
    // Position of the first entry whose key is > Key (Upper) or >= Key.
    Integer SearchPage(TIndexPage* Page, const Byte* Key, bool Upper);
    // Current: where the entry being inserted goes in the page.
    void SplitPage(std::vector<TPathItem>& Path, Integer Level, Integer Current);
    void UpdateParentKeys(std::vector<TPathItem>& Path, Integer Level, const Byte* Key);
    bool InsertTagKey(const Byte* Key, Integer RecNo);
    bool FindEntry(const Byte* Key, Integer RecNo, std::vector<TPathItem>& Path);
    bool DeleteTagKey(const Byte* Key, Integer RecNo);
    // Takes the record's key out of tags First..Last (DistinctOnly: of the
    // distinct ones only); the selected tag is kept, the position dropped.
    void RemoveFromTags(Integer RecNo, const Byte* Buffer, Integer First, Integer Last, bool DistinctOnly);
    void RemoveEntry(std::vector<TPathItem>& Path, Integer Level);
    // Asked for every record of a build: kept beside the class.
    bool TagEditable() { return !FForceReadOnly && FKeyLen > 0 && GetParser() != nullptr; }
    bool HasKey(const Byte* Buffer) { return !(FUniqueMode == 2 && RecordDeletedFlag(Buffer)); }
    bool RecordDeletedFlag(const Byte* Buffer) const { return Buffer && Buffer[0] == '*'; }
    AnsiString KeyText(const Byte* Key);
    // Positioning.
    void DescendLeftmost(Integer PageNo);
    void DescendRightmost(Integer PageNo);
    bool StepNext();
    bool StepPrev();
    bool InRangeLow();
    bool InRangeHigh();
    bool AtEntry();
    bool SeekFirstEqual(const Byte* Key, bool Upper);
    void ForgetViolation();
    bool CurrentOnly() const;
    void LockHeader();
    void UnlockHeader();

    TDbfFile* FDbfFile;
    TIndexForm FForm = ifSingle;
    Integer FEntryHeader = 8;
    Integer FPageHeader = 4;
    Integer FBlockSize = 512;
    Integer FPageBytes = 512;
    Integer FUnitsPerPage = 1;
    std::vector<TTagSlot> FSlots;
    Integer FSelectedIndex = -1;
    std::unique_ptr<TIndexTag> FTagView, FTagView2;
    // Settings of the selected tag.
    Integer FKeyLen = 0, FEntryLen = 0, FMaxEntries = 0;
    char FKeyType = 'C';
    bool FDescending = false;
    Integer FUniqueMode = 0; // 0 none, 1 unique, 2 distinct
    std::map<Integer, std::unique_ptr<TIndexPage>> FPages;
    // Current position in the selected tag.
    std::vector<TPathItem> FPath;
    TPosState FPosState = psBOF;
    bool FRangeActive = false;
    std::vector<Byte> FLowKey, FHighKey;
    // Ranges of tags left while active, restored on return.
    std::map<Integer, std::pair<std::vector<Byte>, std::vector<Byte>>> FSuspendedRanges;
    bool FUpdateCurrentOnly = false;
    AnsiString FKeyViolation;
    AnsiString FViolationName, FViolationKey;
    std::vector<Byte> FSplitSeparator;
    Integer FSplitRight = 0;
    Integer FLastAllocated = 0;
    // Pages taken since the last write of the pages: written first.
    std::set<Integer> FNewPages;
    bool FChanging = false; // this handle set the mark
    Int64 FKnownEnd = 0;    // the file's size as last seen
    // Shared: the file's size and modification time (nanoseconds) when the
    // tag FStampTag was last read afresh, and the time of that look. Tag -1: none.
    Int64 FStampSize = -1;
    Int64 FStampModified = 0;
    Int64 FStampTaken = 0;
    Integer FStampTag = -1;
    // Shared: the local write count at that read, and when the stamp was last
    // found unchanged (ticks).
    UInt64 FStampWrites = 0;
    UInt64 FStampLooked = 0;
    const TCollation* FCollation = nullptr;
    Integer FCodePage = 0;
    TDbfLocaleErrorEvent FOnLocaleError;
    bool FOpened = false;
    bool FForceClose = false;
    bool FForceReadOnly = false;
    Integer FExclusiveDepth = 0;
    Integer FLockDepth = 0;
    // Between BeginBuild and EndBuild: the keys taken, in the order taken, and their records.
    bool FBuilding = false;
    std::vector<Byte> FBuildKeys;
    std::size_t FBuildKeyBytes = 0; // of FBuildKeys, those taken so far
    std::vector<Integer> FBuildRecNos;
    TNumberText FBuildText;
    TTextField FBuildField;
};

// A tag presented as a record cursor.
class TIndexCursor : public TVirtualCursor {
    K_CLASS(TIndexCursor, TVirtualCursor)
public:
    explicit TIndexCursor(TIndexFile* AIndexFile) : TVirtualCursor(AIndexFile), FIndexFile(AIndexFile) {}
    Integer GetPhysicalRecNo() override { return FIndexFile->CurrentRecord(); }
    Integer GetSequentialRecNo() override { return FIndexFile->SequentialNumber(); }
    Integer GetSequentialRecordCount() override { return FIndexFile->EstimatedCount(); }
    void SetPhysicalRecNo(Integer RecNo) override { FIndexFile->GotoPhysical(RecNo); }
    void SetSequentialRecNo(Integer RecNo) override { FIndexFile->GotoSequential(RecNo); }
    bool Next() override { return FIndexFile->Next(); }
    bool Prev() override { return FIndexFile->Prev(); }
    void First() override { FIndexFile->First(); }
    void Last() override { FIndexFile->Last(); }
    TIndexFile* GetIndexFile() const { return FIndexFile; }

private:
    TIndexFile* FIndexFile;
};

// The mode an index file of Table opens in: memory modes give memory create;
// otherwise exclusive, shared or read-only like the table, creating the file
// when Create.
TPagedFileMode IndexFileMode(TPagedFileMode TableMode, bool Create);

// Opens (Create: makes) an index file of Table as the table attaches one,
// with the table's code page and the locale event. Null when the locale
// event left it unopened (the table then goes on without it).
std::unique_ptr<TIndexFile> DbfOpenIndexFile(TDbfFile* Table, const AnsiString& FileName, bool Create,
                                             const TDbfLocaleErrorEvent& OnLocaleError = nullptr);
