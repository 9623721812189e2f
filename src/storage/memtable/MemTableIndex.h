// Key field lists, the comparison of stored values and records, and the
// indexes of a memory table: lists of stored records kept in an order.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/Set.h"
#include "storage/memtable/MemTableCommon.h"

#include <vector>

class TField;
class TIndexDef;
class TkbmCustomMemTable;

enum TkbmifoOption {
    mtifoDescending = 1,
    mtifoCaseInsensitive = 2,
    mtifoPartial = 4,
    mtifoIgnoreNull = 8,
    mtifoIgnoreLocale = 16
};
using TkbmifoOptions = Byte;

enum TkbmMemTableCompareOption {
    mtcoDescending,
    mtcoCaseInsensitive,
    mtcoPartialKey,
    mtcoIgnoreNullKey,
    mtcoIgnoreLocale,
    mtcoUnique,
    mtcoNonMaintained
};
K_ENUM_INFO(TkbmMemTableCompareOption, mtcoDescending, mtcoCaseInsensitive, mtcoPartialKey, mtcoIgnoreNullKey,
            mtcoIgnoreLocale, mtcoUnique, mtcoNonMaintained)
using TkbmMemTableCompareOptions = TSet<TkbmMemTableCompareOption, 7>;
K_SET_INFO(TkbmMemTableCompareOptions)

enum TkbmIndexType { mtitNonSorted, mtitSorted };

// The field options an index option gives every field it applies to.
TkbmifoOptions kbmIndexFieldOptions(TkbmMemTableCompareOptions Options);

class TkbmFieldList : public TObject {
    K_CLASS(TkbmFieldList, TObject)
public:
    struct TEntry {
        Integer Offset = 0; // of the indicator byte in the record data
        Integer FieldNo = 0;
        TField* Field = nullptr;
        TkbmifoOptions Options = 0;
    };
    virtual void Clear() { FEntries.clear(); }
    Integer GetCount() const { return static_cast<Integer>(FEntries.size()); }
    TEntry& operator[](Integer I) { return FEntries[static_cast<std::size_t>(I)]; }
    const TEntry& operator[](Integer I) const { return FEntries[static_cast<std::size_t>(I)]; }
    void Add(TField* Field, TkbmifoOptions Options);
    Integer IndexOf(const TField* Field) const;
    // Resolves ";"-separated names (each may carry ":" and the option letters
    // C, D, N, P, L) against Table. Raises "Can't index on field %s" for a
    // field that cannot be a key.
    void Build(TkbmCustomMemTable* Table, const AnsiString& FieldNames);
    // Sets Option on the fields named in FieldNames and clears it on the others.
    void MarkOptions(TkbmifoOptions Option, const AnsiString& FieldNames);
    void SetAllOptions(TkbmifoOptions Option);
    // Adds to each field the options that Other has for the same field.
    void MergeOptionsFrom(const TkbmFieldList& Other);
    void AssignFrom(const TkbmFieldList& Other) { FEntries = Other.FEntries; }
    // Whether the list begins with exactly the fields of Keys, in order.
    bool StartsWith(const TkbmFieldList& Keys) const;

private:
    std::vector<TEntry> FEntries;
};

// Compares two stored values (the bytes after the indicator).
Integer CompareFieldValues(const char* Key, const char* Value, TFieldType FieldType, Integer LocaleID,
                           TkbmifoOptions Options, bool& FullCompare);

// Compares two records on the fields of List (Mode 0: stop at the first
// difference; 1..4: stop at below, above, not above, not below).
Integer kbmCompareRecordFields(TkbmCustomMemTable* Table, TkbmFieldList& List, Integer MaxFields,
                               const TkbmRecord* KeyRecord, const TkbmRecord* Record, bool IgnoreNull,
                               bool Partial, Integer Mode);

// The references of an index: stored-record pointers in order. Kept in
// chunks so that inserting and removing in the middle costs a chunk, not the
// whole list; the chunks' sizes are summed in a Fenwick tree, so that
// finding the chunk of a position and keeping the positions after a change
// cost a logarithm of the chunk count, not a pass over every chunk.
class TkbmRefList {
public:
    Integer GetCount() const { return FCount; }
    TkbmRecord* At(Integer Index) const;
    void Insert(Integer Index, TkbmRecord* Rec);
    void Add(TkbmRecord* Rec);
    void Delete(Integer Index);
    void Clear();
    // The whole list as one vector, and back.
    void ToVector(std::vector<TkbmRecord*>& Out) const;
    // Slots, when given, holds the slot id of each of In's records (read
    // from the records otherwise).
    void FromVector(std::vector<TkbmRecord*>&& In, const Integer* Slots = nullptr);
    // The position of Rec, looked up in the chunk it last went into; -1
    // when that chunk no longer holds it (a search by key finds it then).
    Integer Find(const TkbmRecord* Rec) const;
    // The most records a chunk is filled with. Small: a delete scans for its
    // record and moves part of the chunk, and in a large table each chunk it
    // touches comes from farther caches.
    static constexpr std::size_t ChunkMax = 128;

private:
    void Locate(Integer Index, std::size_t& Chunk, std::size_t& Offset) const;
    // The index of chunk Chunk's first element.
    Integer StartOf(std::size_t Chunk) const;
    // Chunk Chunk grew (or shrank) by By.
    void Resize(std::size_t Chunk, Integer By);
    // The tree anew from the chunks, after a chunk came or went.
    void RebuildSums();
    // A new chunk at Chunk (its id taken); the empty chunks gone.
    void InsertChunk(std::size_t Chunk, std::vector<TkbmRecord*>&& Items);
    void DropEmptyChunks();
    // Notes that Rec went into Chunk at Offset.
    void Note(const TkbmRecord* Rec, std::size_t Chunk, std::size_t Offset);
    void NoteSlot(Integer Slot, std::size_t Chunk, std::size_t Offset);
    // Invariant: at most half the chunks are empty (FEmptyChunks of them; a
    // position never falls in one); FSums is the Fenwick tree (1-based) of
    // the chunks' sizes; FChunkIds[i] is chunk i's id; FChunkAt[id] is the
    // chunk's index (-1: gone).
    // A chunk's records stand from Head on: a removal in the front half
    // moves the records before it up into the gap instead of those after it
    // down, and an insertion there takes the gap back.
    struct TChunk {
        std::vector<TkbmRecord*> Items;
        std::size_t Head = 0;
        std::size_t size() const { return Items.size() - Head; }
        bool empty() const { return Items.size() == Head; }
        TkbmRecord* const* begin() const { return Items.data() + Head; }
        TkbmRecord* const* end() const { return Items.data() + Items.size(); }
        TkbmRecord* operator[](std::size_t I) const { return Items[Head + I]; }
        void Insert(std::size_t At, TkbmRecord* Rec);
        void Erase(std::size_t At);
    };
    std::vector<TChunk> FChunks;
    // Mutable: FNearPending goes into it when a read needs it.
    mutable std::vector<Integer> FSums;
    std::vector<Integer> FChunkIds;
    std::vector<Integer> FChunkAt;
    // By slot id: the id of the chunk the record last went into (-1: none)
    // and its offset there. Only a hint: records move without it.
    struct TSlotHint {
        Integer Chunk = -1;
        Integer Offset = 0;
    };
    std::vector<TSlotHint> FSlotChunk;
    Integer FCount = 0;
    std::size_t FEmptyChunks = 0;
    // The chunk a change last went into and its first position: a walk or
    // a run of deletes stays in one chunk, so most steps need not descend
    // the tree. Kept by the changes and by Find; NoChunk while unknown.
    static constexpr std::size_t NoChunk = ~std::size_t(0);
    mutable std::size_t FNearChunk = NoChunk;
    mutable Integer FNearStart = 0;
    // How much the near chunk grew (or shrank) since the tree last heard.
    mutable Integer FNearPending = 0;
    // Puts FNearPending into the tree; before any read of it but the near
    // chunk's own start, and before the near chunk changes.
    void ApplyNearPending() const;
    // Locate, answered from the chunk near the last change when it holds Index.
    void LocateNear(Integer Index, std::size_t& Chunk, std::size_t& Offset) const;
    // Locate, remembering the chunk found.
    void LocateForChange(Integer Index, std::size_t& Chunk, std::size_t& Offset);
};

class TkbmIndex : public TObject {
    K_CLASS(TkbmIndex, TObject)
public:
    TkbmIndex(const AnsiString& Name, TkbmCustomMemTable* Table, const AnsiString& Fields,
              TkbmMemTableCompareOptions Options, TkbmIndexType IndexType, bool Internal);

    const AnsiString& GetName() const { return FName; }
    const AnsiString& GetIndexFields() const { return FIndexFields; }
    TkbmFieldList& GetFieldList() { return FFieldList; }
    TkbmMemTableCompareOptions GetOptions() const { return FOptions; }
    TkbmIndexType GetIndexType() const { return FIndexType; }
    bool GetIsRowOrder() const { return FRowOrder; }
    bool GetIsInternal() const { return FInternal; }
    bool GetIsOrdered() const { return FIsOrdered; }
    void SetIsOrdered(bool Value) { FIsOrdered = Value; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    TkbmRefList& GetReferences() { return FReferences; }
    Integer GetCount() const { return FReferences.GetCount(); }
    TkbmRecord* At(Integer I) const { return FReferences.At(I); }

    // Compares KeyRecord with Record on List (key below: < 0).
    Integer CompareIndexRecords(TkbmFieldList& List, const TkbmRecord* KeyRecord, bool Partial, bool TieBreak,
                                const TkbmRecord* Record);
    void Clear() { FReferences.Clear(); }
    void FillIndex();
    // The stored records this index holds, in slot order; with Hinted, the
    // records with a position hint go there instead.
    void CollectRecords(std::vector<TkbmRecord*>& Refs, std::vector<TkbmRecord*>* Hinted = nullptr);
    void SortReferences();
    // Sorts the records of Refs and Hinted (as CollectRecords splits them)
    // and makes them the references.
    void SortVector(std::vector<TkbmRecord*>& Refs, const std::vector<TkbmRecord*>& Hinted);
    void Rebuild();
    // Finds KeyRecord's key; Position is the first equal reference, or the
    // insertion point when there is none.
    void SearchKey(TkbmFieldList& List, const TkbmRecord* KeyRecord, bool& Found, Integer& Position,
                   bool RespectFilter, bool Nearest);
    bool LocateStoredRecord(const TkbmRecord* Record, Integer& Position);
    bool LocateSlotID(Integer SlotID, Integer& Position);
    void CheckUnique(const TkbmRecord* Record, const TkbmRecord* Existing);

private:
    friend class TkbmIndexes;
    void SearchKeyIn(TkbmFieldList& List, const TkbmRecord* KeyRecord, bool& Found, Integer& Position,
                     bool RespectFilter, bool Nearest);
    // Joins the records without and with a position hint (each in slot
    // order) in the order the tie-break gives equal keys.
    void JoinTieOrder(std::vector<TkbmRecord*>& Plain, const std::vector<TkbmRecord*>& Hinted) const;
    // Sorts on one numeric fixed field by keys taken out once; false when
    // the key is not such a field (the general sort then runs).
    bool SortNumericKeys(std::vector<TkbmRecord*>& Refs);
    // Rebuilds a sorted index on one numeric fixed field from the store's
    // key column, without visiting the records; false when that does not
    // apply (the records are collected and sorted then).
    bool SortFromKeyColumn();
    bool TakeColumnOrder(std::vector<TkbmRecord*>& Refs, bool Duplicate);
    // The same for one fixed text field, from the store's collation keys,
    // or for several fixed text and numeric fields, from their joined keys.
    bool SortFromTextKeyColumn();
    // Sorts on one fixed text field by the locale collation's sort keys,
    // made once a record; false when the key is not such a field.
    bool SortTextKeys(std::vector<TkbmRecord*>& Refs);
    AnsiString FName;
    TkbmRefList FReferences;
    std::vector<TkbmRecord*> FHintedScratch;
    // Filled by a sort that read them anyway: the slot ids of the sorted records.
    std::vector<Integer> FSortedSlots;
    TkbmCustomMemTable* FTable;
    AnsiString FIndexFields;
    TkbmFieldList FFieldList;
    TkbmMemTableCompareOptions FOptions;
    bool FIsOrdered = false;
    TkbmIndexType FIndexType;
    bool FRowOrder = false;
    bool FInternal;
    bool FEnabled = true;
};

class TkbmIndexes : public TObject {
    K_CLASS(TkbmIndexes, TObject)
public:
    explicit TkbmIndexes(TkbmCustomMemTable* Table);
    ~TkbmIndexes() override;

    TkbmIndex* GetRowOrderIndex() const { return FRowOrder; }
    Integer GetCount() const { return static_cast<Integer>(FIndexes.size()); }
    TkbmIndex* GetIndex(Integer I) const { return FIndexes[static_cast<std::size_t>(I)]; }
    TkbmIndex* IndexByName(const AnsiString& Name) const;
    TkbmIndex* IndexByFields(const AnsiString& FieldNames) const;
    void Add(TkbmIndex* Index);
    TkbmIndex* AddFromDefinition(TIndexDef* Def);
    void Delete(TkbmIndex* Index);
    // Frees every index but the row-order one.
    void Clear();
    void EmptyAll();
    void RebuildAll();
    void MarkAllDirty();
    void UpdateAll();
    void CheckUniqueIndexes(const TkbmRecord* Record, const TkbmRecord* Existing);
    void MaintainIndexes(TkbmCommon::TkbmIndexUpdateOp Op, bool ChangingTable, Integer Pos,
                         TkbmRecord* NewRec, TkbmRecord* OldRec);

private:
    TkbmCustomMemTable* FTable;
    TkbmIndex* FRowOrder;
    std::vector<TkbmIndex*> FIndexes; // the row-order index first
};
