// TkbmCommon: the record store behind one or more memory tables, its record
// layout, and the memory table's exception family.
//
// A record is one allocation: the header (TkbmRecord) followed by its data.
//
//   record data, in this order
//   fixed fields     per field: 1 indicator byte (0 null, 2 value), then the value bytes
//   calc area        the owner's CalcFieldsSize (calculated and lookup fields)
//   bookmark area    AttachMaxCount entries of 16 bytes: slot id (i32), unique id (u32),
//                    bookmark flag (1 byte), 7 bytes unused
//   var slots        per variable-length field: 1 indicator byte, then a value-block pointer
//                    (nil: the value lives in the stored record with the same slot id, or null)
//
//   value block      u32 length L, then L bytes (allocated L + 4, zero-filled)
//
// The layout is internal: nothing outside this process reads it.
#pragma once

#include "platform/db/DB.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/TypInfo.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TByteCollation;
class TkbmCustomMemTable;
class TFieldDef;

K_EXCEPTION(EMemTableError, EDatabaseError);
K_EXCEPTION(EMemTableFatalError, EMemTableError);
K_EXCEPTION(EMemTableInvalidRecord, EMemTableFatalError);
K_EXCEPTION(EMemTableDupKey, EMemTableError);
K_EXCEPTION(EMemTableFilterError, EMemTableError);
K_EXCEPTION(EMemTableLocaleError, EMemTableError);
K_EXCEPTION(EMemTableInvalidLocale, EMemTableLocaleError);

enum TkbmPerformance { mtpfFast, mtpfBalanced, mtpfSmall };
K_ENUM_INFO(TkbmPerformance, mtpfFast, mtpfBalanced, mtpfSmall)
enum TkbmVersioningMode { mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint };
K_ENUM_INFO(TkbmVersioningMode, mtvm1SinceCheckPoint, mtvmAllSinceCheckPoint)

constexpr Integer KBM_MAX_FIELDS = 256;
constexpr Integer kbmBookmarkEntrySize = 16;
constexpr Integer kbmVarSlotSize = 1 + static_cast<Integer>(sizeof(void*));

// Field flags of the store.
constexpr Byte kbmffIndirect = 0x01; // variable-length
constexpr Byte kbmffCompress = 0x02; // compressed
constexpr Byte kbmffModified = 0x04; // modified since the last post

struct TkbmRecord {
    Integer RecordNo;        // position hint
    Integer RecordID;        // slot id, -1 for a buffer not yet posted
    Cardinal UniqueRecordID; // never reused
    Byte Flag;               // bit 0: owned by the store (owns its previous versions)
    Byte UpdateStatus;       // TUpdateStatus
    Integer TransactionLevel;
    Integer Tag;
    TkbmRecord* PrevRecordVersion;
    char* Data;
};

constexpr Byte kbmrfInTable = 0x01;
// The record's memory comes from the store's record pool.
constexpr Byte kbmrfPooled = 0x02;

// Stored records of one size, carved from aligned blocks: one allocation
// per block instead of one per record, records posted one after another
// neighbours in memory, and a free costs a few stores. A block whose last
// record is freed is kept for the next records while the kept ones stay
// under a few megabytes (a table emptied and filled again, as a load does,
// reuses its memory); beyond that it goes back at once. Records too large
// for a block are not taken (Alloc answers nil).
class TkbmRecordPool {
public:
    explicit TkbmRecordPool(std::size_t ARecordSize);
    ~TkbmRecordPool();
    TkbmRecordPool(const TkbmRecordPool&) = delete;
    TkbmRecordPool& operator=(const TkbmRecordPool&) = delete;

    // Uninitialised room for one record, or nil when records of this size
    // are not pooled.
    void* Alloc();
    // Requires: Rec came from Alloc of some pool and is not yet freed.
    static void Free(void* Rec);
    // The pool a record came from.
    static TkbmRecordPool* PoolOf(const void* Rec);
    std::size_t GetRecordSize() const { return FRecordSize; }
    std::size_t GetLiveCount() const { return FLive; }
    std::size_t GetBlockCount() const { return FBlocks; }

private:
    struct TBlock;
    void Unlink(TBlock* B);
    void PushPartial(TBlock* B);
    std::size_t FRecordSize;
    std::size_t FSlotSize;
    std::size_t FSlotsPerBlock;
    // Blocks with a free slot, most recently freed into first.
    TBlock* FPartial = nullptr;
    // Empty blocks kept for reuse, linked through Next.
    TBlock* FSpare = nullptr;
    std::size_t FSpareCount = 0;
    std::size_t FLive = 0;
    std::size_t FBlocks = 0;
};

// Value blocks.
char* kbmAllocValue(Integer Length);
inline Integer kbmValueLength(const char* Block) {
    std::uint32_t L;
    __builtin_memcpy(&L, Block, 4);
    return static_cast<Integer>(L);
}
inline char* kbmValueData(char* Block) {
    return Block + 4;
}
inline const char* kbmValueData(const char* Block) {
    return Block + 4;
}
void kbmFreeValue(char* Block);
char* kbmDupValue(const char* Block);

// Whether a field type can live in a memory table.
bool kbmIsSupportedType(TFieldType T);
// The bytes a fixed field of that definition takes (without the indicator).
Integer kbmFieldStorageSize(TFieldType T, Integer Size);

// Numeric keys as unsigned numbers of the same order, so that sorting
// compares plain integers.
bool kbmIsNumericKeyType(TFieldType T);
// Whether the ordered key of a type fits in 32 bits.
bool kbmIsNarrowKeyType(TFieldType T);
// False for a value the record comparison cannot order (NaN).
bool kbmOrderedNumericKey(const char* Value, TFieldType T, std::uint64_t& Key);

class TkbmCommon : public TObject {
    K_CLASS(TkbmCommon, TObject)
public:
    explicit TkbmCommon(TkbmCustomMemTable* AOwner);
    ~TkbmCommon() override;

    // --- lock --------------------------------------------------------------
    void Lock();
    void Unlock();
    bool GetStandalone() const { return FStandalone; }
    void SetStandalone(bool Value);

    // --- layout --------------------------------------------------------------
    TkbmCustomMemTable* GetOwner() const { return FOwner; }
    // Requires: the owner's FieldDefs are current.
    void BuildLayout();
    Integer GetFieldCount() const { return FFieldCount; }
    Integer GetFieldOffset(Integer FieldNo) const { return FFieldOfs[static_cast<std::size_t>(FieldNo - 1)]; }
    Byte GetFieldFlags(Integer FieldNo) const { return FFieldFlags[static_cast<std::size_t>(FieldNo - 1)]; }
    TFieldType GetFieldType(Integer FieldNo) const {
        return FFieldTypes[static_cast<std::size_t>(FieldNo - 1)];
    }
    Integer GetFieldSize(Integer FieldNo) const { return FFieldSizes[static_cast<std::size_t>(FieldNo - 1)]; }
    // The storage size of a field number (fixed) or its declared size bound (variable).
    Integer GetDataSize() const { return FDataSize; }
    Integer GetRecordSize() const { return FRecordSize; }
    // Where stored records of the current layout come from (nil before the first).
    const TkbmRecordPool* GetRecordPool() const { return FPool.get(); }
    Integer GetStartCalculated() const { return FStartCalculated; }
    Integer GetStartBookmarks() const { return FStartBookmarks; }
    Integer GetStartVarLength() const { return FStartVarLength; }
    Integer GetFixedSize() const { return FFixedRecordSize; }
    Integer GetVarLengthCount() const { return FVarLengthCount; }
    void SetFieldModified(Integer FieldNo) {
        FFieldFlags[static_cast<std::size_t>(FieldNo - 1)] |= kbmffModified;
    }
    bool GetFieldModified(Integer FieldNo) const {
        return (FFieldFlags[static_cast<std::size_t>(FieldNo - 1)] & kbmffModified) != 0;
    }
    void ResetModifiedFlags();

    // --- records -------------------------------------------------------------
    TkbmRecord* AllocRecord();
    void InitRecord(TkbmRecord* Rec);
    void CopyRecord(const TkbmRecord* Source, TkbmRecord* Dest);
    TkbmRecord* DuplicateRecord(const TkbmRecord* Source, bool WithValues);
    void MoveValues(TkbmRecord* Buffer, TkbmRecord* Stored);
    void FreeValues(TkbmRecord* Rec);
    void FreeRecord(TkbmRecord* Rec, bool FreeValuesToo, bool FreeVersions);
    // The indicator byte of a data field (FieldNo >= 1) in Rec.
    char* FieldData(TkbmRecord* Rec, Integer FieldNo) const;
    const char* FieldData(const TkbmRecord* Rec, Integer FieldNo) const;
    // The value-block pointer slot of a variable-length field.
    static char* GetVarBlock(const char* Indicator);
    static void SetVarBlock(char* Indicator, char* Block);
    // The stored value block of a variable-length field of Rec: its own, or
    // the stored record's with the same slot id; null when none.
    const char* ResolveVarBlock(const TkbmRecord* Rec, Integer FieldNo) const;

    void StoreRecord(TkbmRecord* Rec);
    void ReleaseRecordSlot(TkbmRecord* Rec);
    void RemoveAndFreeRecord(TkbmRecord* Rec);
    void Clear();
    // Every slot, free ones included (nil).
    Integer GetRecordCount() const { return static_cast<Integer>(FRecords.size()); }
    TkbmRecord* GetRecord(Integer SlotID) const {
        return SlotID >= 0 && SlotID < GetRecordCount() ? FRecords[static_cast<std::size_t>(SlotID)]
                                                        : nullptr;
    }
    Integer GetFreeSlotCount() const { return static_cast<Integer>(FFreeSlots.size()); }
    Cardinal GetDataID() const { return FDataID; }
    // Tests only: moves the unique id counter (to reach its limit).
    void SetUniqueIDCounter(Cardinal Value) { FUniqueRecordID = Value; }

    // --- attached tables ----------------------------------------------------
    void AttachDataSet(TkbmCustomMemTable* Table);
    void DetachDataSet(TkbmCustomMemTable* Table);
    Integer GetAttachMaxCount() const { return FAttachMaxCount; }
    void SetAttachMaxCount(Integer Value);
    TkbmCustomMemTable* GetAttachedTable(Integer Index) const;
    Integer GetAttachedCount() const { return static_cast<Integer>(FTables.size()); }
    bool IsAnyTableActive() const;
    void CloseTables(TkbmCustomMemTable* Except);
    void RefreshTables(TkbmCustomMemTable* Except);
    void EmptyStore();
    void RebuildIndexes();
    void MarkIndexesDirty();
    void UpdateIndexes();
    enum TkbmIndexUpdateOp { mtiuInsert, mtiuModify, mtiuDelete };
    void PropagateChange(TkbmIndexUpdateOp Op, TkbmCustomMemTable* Table, Integer Pos, TkbmRecord* NewRec,
                         TkbmRecord* OldRec);

    // --- settings -----------------------------------------------------------
    Integer GetLocaleID() const { return FLocaleID; }
    void SetLocaleID(Integer Value);
    Integer GetLanguageID() const { return FLanguageID; }
    void SetLanguageID(Integer Value);
    Integer GetSortID() const { return FSortID; }
    void SetSortID(Integer Value);
    Integer GetSubLanguageID() const { return FSubLanguageID; }
    void SetSubLanguageID(Integer Value);
    TkbmPerformance GetPerformance() const { return FPerformance; }
    void SetPerformance(TkbmPerformance Value) { FPerformance = Value; }
    TkbmVersioningMode GetVersioningMode() const { return FVersioningMode; }
    void SetVersioningMode(TkbmVersioningMode Value) { FVersioningMode = Value; }
    bool GetEnableVersioning() const { return FEnableVersioning; }
    void SetEnableVersioning(bool Value) { FEnableVersioning = Value; }
    bool GetContentsChanged() const { return FContentsChanged; }
    void SetContentsChanged(bool Value) { FContentsChanged = Value; }
    Integer GetAutoIncMin() const { return FAutoIncMin; }
    void SetAutoIncMin(Integer Value);
    Integer GetLastAutoIncValue() const { return FAutoIncMax; }
    void SetLastAutoIncValue(Integer Value) { FAutoIncMax = Value; }
    Integer GetTransactionLevel() const { return FTransactionLevel; }
    void IncTransactionLevel() { ++FTransactionLevel; }
    void DecTransactionLevel() {
        if (FTransactionLevel > 0) --FTransactionLevel;
    }
    Cardinal GetDeletedCount() const { return FDeletedCount; }
    void IncDeletedCount() { ++FDeletedCount; }
    bool GetIsTableLocked() const { return FIsTableLocked; }
    void SetIsTableLocked(bool Value) { FIsTableLocked = Value; }

    void CommitPass();
    void RollbackPass();

    // --- key columns -----------------------------------------------------------
    // The ordered keys of a fixed numeric field, one entry a slot, kept with
    // the records from the first request on: a sort on the field reads them
    // here in slot order instead of visiting every record.
    enum TKeyKind : Byte { kkNull, kkValue, kkUnordered };
    struct TKeyColumn {
        Integer FieldNo = 0;
        TFieldType Type = ftUnknown;
        std::vector<std::uint64_t> Keys; // by slot
        std::vector<Byte> Kinds;         // by slot: TKeyKind
        Integer Unordered = 0;           // slots whose value has no order (NaN)
    };
    // What a slot holds, as an index collects it: nothing (free, or a deleted
    // version), a record, or a record with a position hint.
    enum TSlotState : Byte { ssNone, ssPlain, ssHinted };
    // The column of a field (made on the first request); nil when the field
    // is not a fixed numeric data field.
    const TKeyColumn* KeyColumn(Integer FieldNo);
    // Byte keys by slot, memcmp-ordered: the locale collation's sort key of
    // a fixed text field under one set of comparison flags, or, for an index
    // on several fixed text and numeric fields, each field's value made
    // prefix-free (its bytes inverted when it sorts descending) and joined.
    // Laid end to end in one buffer; made once a record, remade when its
    // value changes, dropped with the locale.
    struct TKeyPart {
        Integer FieldNo = 0;
        DWORD Flags = 0;         // text: the comparison flags
        bool Descending = false; // joined keys only
        bool operator==(const TKeyPart&) const = default;
    };
    struct TTextKeyColumn {
        static constexpr std::uint32_t NullKey = 0xFFFFFFFFu;
        std::vector<TKeyPart> Parts;
        const TByteCollation* Collation = nullptr; // nil without text parts
        std::string Bytes;                         // the keys
        std::vector<std::uint32_t> Offsets;        // by slot, into Bytes
        // By slot; NullKey for Null (one field), for a value without order
        // (joined: their count in Unordered).
        std::vector<std::uint32_t> Lengths;
        Integer Unordered = 0;
        std::size_t Unused = 0; // bytes of replaced keys, until packed
        bool Joined() const { return Parts.size() > 1; }
    };
    // The column of one text field under those flags, or of joined parts
    // (made on the first request); nil when a part is not a fixed data
    // field of a text (or, joined, numeric) type, or text has no byte
    // collation in the locale.
    const TTextKeyColumn* TextKeyColumn(Integer FieldNo, DWORD Flags) {
        return JoinedKeyColumn({TKeyPart{FieldNo, Flags, false}});
    }
    const TTextKeyColumn* JoinedKeyColumn(const std::vector<TKeyPart>& Parts);
    // By slot, while any column is kept.
    const std::vector<Byte>& GetSlotStates() const { return FSlotStates; }
    // Whatever changed in Rec (values, status, position hint) reaches the
    // columns when Rec is the stored record of its slot.
    void NoteRecordChanged(const TkbmRecord* Rec) {
        if (HasColumns()) NoteStoredRecord(Rec, true);
    }
    // The same when only its status or position hint changed.
    void NoteRecordStateChanged(const TkbmRecord* Rec) {
        if (HasColumns()) NoteStoredRecord(Rec, false);
    }
    // Tests: whether every column and slot state matches the records.
    bool KeyColumnsAgree() const;

private:
    void NewDataID();
    bool HasColumns() const { return !FKeyColumns.empty() || !FTextKeyColumns.empty(); }
    // Without columns (the common case) a change costs one test.
    void NoteSlot(std::size_t Slot) {
        if (HasColumns()) UpdateSlot(Slot, true);
    }
    // Unchanged: a bit for each of the first 64 text key columns whose key
    // the change leaves as it was.
    void UpdateSlot(std::size_t Slot, bool Values, std::uint64_t Unchanged = 0);
    void NoteStoredRecord(const TkbmRecord* Rec, bool Values, std::uint64_t Unchanged = 0);
    // The text key columns whose fields hold the same bytes in both records.
    std::uint64_t SameTextKeys(const TkbmRecord* A, const TkbmRecord* B) const;
    void DropColumns();
    // The state of every slot, made when the first column is.
    void MakeSlotStates(std::size_t Slots);
    // The state of a slot and the key of a column there, read from the record.
    Byte SlotStateOf(std::size_t Slot) const;
    void KeyAt(std::size_t Slot, const TKeyColumn& Column, Byte& Kind, std::uint64_t& Key) const;
    // The byte key of a slot into Key: a TKeyKind.
    Byte TextKeyAt(std::size_t Slot, const TTextKeyColumn& Column, std::string& Key) const;
    // False when the column's buffer can take no more keys.
    bool SetTextKey(std::size_t Slot, TTextKeyColumn& Column);
    std::vector<std::unique_ptr<TKeyColumn>> FKeyColumns;
    std::vector<std::unique_ptr<TTextKeyColumn>> FTextKeyColumns;
    std::vector<Byte> FSlotStates;
    std::string FKeyScratch;
    mutable std::string FKeyScratchPart;

    std::recursive_mutex FLock;
    bool FStandalone = false;
    // Stored records and their versions; pools of an earlier layout stay
    // while records of theirs live.
    std::unique_ptr<TkbmRecordPool> FPool;
    std::vector<std::unique_ptr<TkbmRecordPool>> FRetiredPools;
    // Blank: initialised as a new record; otherwise only the value pointers
    // are (the header and the fixed part are the caller's to fill).
    TkbmRecord* AllocStoreRecord(bool Blank);
    void ReleaseRecordMemory(TkbmRecord* Rec);
    std::vector<TkbmRecord*> FRecords;
    TkbmCustomMemTable* FOwner;
    Integer FFieldCount = 0;
    std::vector<Integer> FFieldOfs;
    std::vector<Byte> FFieldFlags;
    std::vector<TFieldType> FFieldTypes;
    std::vector<Integer> FFieldSizes;
    Integer FLanguageID = 0;
    Integer FSubLanguageID = 1;
    Integer FSortID = 0;
    void LocaleChanged(Integer Was);

    Integer FLocaleID = 1024;
    Cardinal FDataID = 0;
    Integer FBookmarkArraySize = 0;
    Integer FFixedRecordSize = 0;
    Integer FRecordSize = 0;
    Integer FStartCalculated = 0;
    Integer FCalcRecordSize = 0;
    Integer FStartBookmarks = 0;
    Integer FStartVarLength = 0;
    Integer FDataSize = 0;
    Integer FVarLengthCount = 0;
    bool FContentsChanged = false;
    Integer FAutoIncMin = 0;
    Integer FAutoIncMax = 0;
    Cardinal FDeletedCount = 0;
    Cardinal FUniqueRecordID = 0;
    Integer FRecordID = 0;
    TkbmPerformance FPerformance = mtpfFast;
    Integer FAttachMaxCount = 1;
    std::vector<TkbmCustomMemTable*> FTables;
    std::vector<Integer> FFreeSlots;
    TkbmVersioningMode FVersioningMode = mtvm1SinceCheckPoint;
    bool FEnableVersioning = false;
    Integer FTransactionLevel = 0;
    bool FIsTableLocked = false;
};

// Takes the store's lock for a scope.
class TkbmLockGuard {
public:
    explicit TkbmLockGuard(TkbmCommon* Common) : FCommon(Common) { FCommon->Lock(); }
    ~TkbmLockGuard() { FCommon->Unlock(); }
    TkbmLockGuard(const TkbmLockGuard&) = delete;
    TkbmLockGuard& operator=(const TkbmLockGuard&) = delete;

private:
    TkbmCommon* FCommon;
};
