// Record storage: one buffer per record, laid out by a list of value
// definitions, plus internal records (negative indexes) laid out by a
// parallel list of internal definitions.
//
// Record buffer layout (offsets from the buffer start):
//   0        header byte (internal records: bit 0 = slot in use)
//   1..      each kept definition, in list order:
//              +0  null byte: 0 = Null, 1 = a value is present
//              +1  the value's cell (the value type's CellSize bytes)
//              +1+size  pointer to the display text (only when the
//                       definition keeps its text; nil when none)
// A definition that is not kept takes no bytes. Buffers are allocated
// zero-filled when a record is first written; a record without a buffer
// reads as all Null and sorts before every record that has one.
#pragma once

#include "platform/rtl/Object.h"
#include "ui/data/cxValueType.h"

#include <functional>
#include <memory>
#include <vector>

class Variant;
class TcxDataStorage;
class TcxValueDefs;
class TcxValueDefReader;

class TcxValueDef : public TObject {
    K_CLASS(TcxValueDef, TObject)
public:
    TcxValueDef(TcxValueDefs* AOwner, TcxValueTypeClass AValueType);
    // Leaves the owner list, taking its cells out of every buffer.
    ~TcxValueDef() override;

    virtual TObject* GetLink() const { return FLink; }
    // The link as stored (an internal definition's ordinary twin).
    TObject* GetLinkObject() const { return FLink; }
    virtual bool IsKept() const;
    virtual void SetLink(TObject* Value) { FLink = Value; }
    virtual void Assign(const TcxValueDef* Source);

    // The display text is kept beside a kept value.
    bool IsTextKept() const { return FKeepText && IsKept(); }
    bool GetKeepValue() const { return FKeepValue; }
    void SetKeepValue(bool Value);
    bool GetKeepText() const { return FKeepText; }
    void SetKeepText(bool Value);
    Integer GetOffset() const { return FOffset; }
    Integer GetCellSize() const { return FCellSize; }
    Integer GetValueSize() const { return FValueSize; }
    TcxValueTypeClass GetValueType() const { return FValueType; }
    TcxValueDefs* GetOwner() const { return FOwner; }

protected:
    friend class TcxValueDefs;
    // Invariant: FCellSize is 0 when not kept, else 1 + FValueSize (+ a
    // pointer when the text is kept).
    Integer FCellSize = 0;
    Integer FValueSize = 0;
    bool FKeepValue = true;
    TObject* FLink = nullptr;
    Integer FOffset = 0;
    bool FKeepText = false;
    TcxValueDefs* FOwner;
    TcxValueTypeClass FValueType;
};

// The internal twin of an ordinary definition: always kept, linked to the
// ordinary definition it mirrors.
class TcxInternalValueDef : public TcxValueDef {
    K_CLASS(TcxInternalValueDef, TcxValueDef)
public:
    using TcxValueDef::TcxValueDef;
    TObject* GetLink() const override;
    bool IsKept() const override { return true; }
};

class TcxValueDefs : public TObject {
    K_CLASS(TcxValueDefs, TObject)
public:
    explicit TcxValueDefs(TcxDataStorage* AStorage) : TcxValueDefs(AStorage, false) {}
    ~TcxValueDefs() override;

    virtual void Changed(TcxValueDef* Def, bool Relayout);
    virtual TcxValueDef* CreateValueDef(TcxValueTypeClass AValueType);
    virtual void Layout(Integer StartOffset);

    TcxValueDef* Add(TcxValueTypeClass AValueType, bool AKeepValue, TObject* ALink, bool AKeepText);
    // Called by a definition being freed.
    void Remove(TcxValueDef* Def);
    // Frees the definitions, last first.
    void Clear();
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxValueDef* GetItem(Integer Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    Integer GetKeptCount() const;
    Integer GetRecordSize() const { return FRecordSize; }
    TcxDataStorage* GetStorage() const { return FStorage; }
    bool IsInternal() const { return FInternal; }

protected:
    TcxValueDefs(TcxDataStorage* AStorage, bool AInternal);
    TcxDataStorage* FStorage;
    bool FInternal;
    std::vector<TcxValueDef*> FItems;
    Integer FStartOffset = 0;
    Integer FRecordSize = 0;
};

class TcxInternalValueDefs : public TcxValueDefs {
    K_CLASS(TcxInternalValueDefs, TcxValueDefs)
public:
    explicit TcxInternalValueDefs(TcxDataStorage* AStorage) : TcxValueDefs(AStorage, true) {}
    TcxValueDef* CreateValueDef(TcxValueTypeClass AValueType) override;
    // The internal definition whose link is Def, searching from the last.
    TcxValueDef* FindByLink(const TcxValueDef* Def) const;
    void RemoveByLink(const TcxValueDef* Def);
};

// Where a record's values come from when it is loaded whole.
class TcxValueDefReader : public TObject {
    K_CLASS(TcxValueDefReader, TObject)
public:
    TcxValueDefReader() = default;
    virtual AnsiString GetDisplayText(TcxValueDef* Def);
    virtual Variant GetValue(TcxValueDef* Def);
    virtual bool SkipValueDef(TcxValueDef* Def);
    // Puts the value of Def into Cell, a cell of Def in a record buffer (its
    // null mark, then the value), as SetValue would, and says so; false
    // where the reader has no way quicker than GetValue.
    virtual bool ReadCell(TcxValueDef* Def, Byte* Cell) {
        (void)Def, (void)Cell;
        return false;
    }
    // For a read of every record, which asks for the same definitions in
    // every record: a number that takes ReadCellFrom to Def's source
    // without a search, or -1 where the reader keeps none.
    virtual Integer CellSourceOf(TcxValueDef* Def) {
        (void)Def;
        return -1;
    }
    // ReadCell through the number CellSourceOf gave for Def.
    virtual bool ReadCellFrom(Integer Source, TcxValueDef* Def, Byte* Cell) {
        (void)Source;
        return ReadCell(Def, Cell);
    }
    // A read of every record in one call a record. BeginRecordReads is
    // given the cells each record takes (Def's cell at Offset of a record
    // buffer; Source from CellSourceOf), once a read and again whenever the
    // definitions change, and sets Taken[i] for each cell it will fill
    // itself; ReadRecordCells then fills those cells of one record's buffer
    // as ReadCellFrom would, or writes nothing and says false where they
    // must be read one by one this time.
    struct TCellStep {
        TcxValueDef* Def;
        Integer Offset;
        Integer Source;
    };
    virtual void BeginRecordReads(const std::vector<TCellStep>& Steps, std::vector<char>& Taken) {
        (void)Steps, (void)Taken;
    }
    virtual bool ReadRecordCells(Byte* Buffer) {
        (void)Buffer;
        return false;
    }
};

// Record buffers, with cheap deletion at decreasing positions: a batch that
// deletes records from the highest index down moves each buffer once.
class TcxRecordBufferList {
public:
    Integer GetCount() const { return static_cast<Integer>(FItems.size() - (FGapEnd - FGapStart)); }
    Byte*& At(Integer Index) {
        std::size_t I = static_cast<std::size_t>(Index);
        return FItems[I < FGapStart ? I : I + (FGapEnd - FGapStart)];
    }
    void Insert(Integer Index, Byte* Buffer);
    void Delete(Integer Index);
    // Room for Count more entries at the end.
    void Reserve(std::size_t Count);
    void Clear();

private:
    void MoveGapTo(std::size_t Index);
    // Invariant: FGapStart <= FGapEnd <= FItems.size(); the slots in the gap
    // hold no buffer.
    std::vector<Byte*> FItems;
    std::size_t FGapStart = 0;
    std::size_t FGapEnd = 0;
};

// Ordinary record buffers, all of one size, carved from blocks: one
// allocation per block instead of one per record, neighbouring records
// neighbours in memory, freed buffers reused first. Every block goes back
// once the last buffer is freed.
class TcxRecordBufferPool {
public:
    TcxRecordBufferPool() = default;
    explicit TcxRecordBufferPool(Integer BufferSize);
    TcxRecordBufferPool(TcxRecordBufferPool&& Other) noexcept { Swap(Other); }
    TcxRecordBufferPool& operator=(TcxRecordBufferPool&& Other) noexcept;
    TcxRecordBufferPool(const TcxRecordBufferPool&) = delete;
    TcxRecordBufferPool& operator=(const TcxRecordBufferPool&) = delete;
    ~TcxRecordBufferPool() { ReleaseBlocks(); }

    // A zero-filled buffer of the pool's size.
    Byte* Alloc();
    // Requires: Buffer came from this pool's Alloc and is not yet freed.
    void Free(Byte* Buffer);
    // Room for Count more buffers, so that as many Alloc calls cannot fail.
    void Reserve(std::size_t Count);
    Integer GetBufferSize() const { return FBufferSize; }
    std::size_t GetLiveCount() const { return FLive; }
    std::size_t GetBlockCount() const { return FBlocks.size(); }
    // Buffers the blocks hold, live or free.
    std::size_t GetCapacity() const { return FCapacity; }

private:
    void Swap(TcxRecordBufferPool& Other) noexcept;
    void AddBlock(std::size_t Slots);
    void ReleaseBlocks();
    // Invariant: FSlotSize >= sizeof(Byte*) and a multiple of it (a free
    // slot holds the next free one); FLive + free slots + [FNext, FEnd)
    // slots == FCapacity.
    Integer FBufferSize = 0;
    std::size_t FSlotSize = sizeof(Byte*);
    std::vector<Byte*> FBlocks;
    Byte* FNext = nullptr;
    Byte* FEnd = nullptr;
    Byte* FFree = nullptr;
    std::size_t FFreeCount = 0;
    std::size_t FLive = 0;
    std::size_t FCapacity = 0;
};

// Room for the texts a load of every record places in a storage
// (cxPlaceCellText): slots for AnsiString objects carved in order from
// blocks, one allocation a block instead of one a text. A text ended in
// place leaves its slot unused; the blocks go back all at once.
class TcxTextRoom {
public:
    TcxTextRoom() = default;
    TcxTextRoom(const TcxTextRoom&) = delete;
    TcxTextRoom& operator=(const TcxTextRoom&) = delete;
    ~TcxTextRoom() { Release(); }

    // Room for one AnsiString.
    void* Alloc();
    // Requires: every text placed in the room has been ended.
    void Release();
    std::size_t GetBlockCount() const { return FBlocks.size(); }

private:
    struct alignas(AnsiString) TSlot {
        unsigned char Bytes[sizeof(AnsiString)];
    };
    std::vector<std::unique_ptr<TSlot[]>> FBlocks;
    TSlot* FNext = nullptr;
    TSlot* FEnd = nullptr;
    std::size_t FCapacity = 0;
};

class TcxDataStorage : public TObject {
    K_CLASS(TcxDataStorage, TObject)
public:
    TcxDataStorage();
    ~TcxDataStorage() override;

    virtual void DefsChanged(TcxValueDefs* Defs);
    virtual void ValueDefChanged(TcxValueDef* Def, bool Relayout);
    virtual TcxValueDefs* ValueDefsFor(Integer RecordIndex);

    Integer AppendRecord();
    void InsertRecord(Integer Index);
    void DeleteRecord(Integer Index);
    Integer GetRecordCount() const { return FRecordBuffers.GetCount(); }
    void SetRecordCount(Integer Count);
    Integer AddInternalRecord();
    void FreeInternalRecord(Integer Index);

    Variant GetValue(Integer RecordIndex, TcxValueDef* Def);
    void SetValue(Integer RecordIndex, TcxValueDef* Def, const Variant& Value);
    // The same, free to take what Value holds.
    void SetValue(Integer RecordIndex, TcxValueDef* Def, Variant&& Value);
    AnsiString GetDisplayText(Integer RecordIndex, TcxValueDef* Def);
    void SetDisplayText(Integer RecordIndex, TcxValueDef* Def, const AnsiString& Text);
    // True when the cell is Null (or the record has no buffer); otherwise
    // false with the address of the held value.
    bool GetValueAddress(Integer RecordIndex, TcxValueDef* Def, const void*& Address);
    // Def is used as given, for both records.
    int CompareRecords(Integer RecordIndex1, Integer RecordIndex2, TcxValueDef* Def);
    void LoadRecord(Integer RecordIndex, TcxValueDefReader* Reader, bool HonourSkip);
    using TForEachValueDefProc =
        std::function<void(TObject* DataController, TcxValueDef* Def, Integer RecordIndex,
                           TcxValueDefReader* Reader, void* Argument)>;
    void ForEachValueDef(Integer RecordIndex, const TForEachValueDefProc& Proc, TObject* DataController,
                         TcxValueDefReader* Reader, void* Argument);
    void Clear(bool KeepInternal);
    bool GetStoreFlaggedValuesOnly() const { return FStoreFlaggedValuesOnly; }
    void SetStoreFlaggedValuesOnly(bool Value);
    void BeginLoad() {}
    void EndLoad() {}
    // Brackets a load of every record through Reader: LoadRecord of an
    // ordinary record through it (honouring skips) then walks a list of
    // the kept, not skipped definitions made once, and places the texts it
    // reads in the storage's text room.
    void BeginReadAll(TcxValueDefReader* Reader);
    void EndReadAll();
    // Makes Text the text Held holds (the value of a string cell of Def, or
    // a display-text cell of Def): into the text there is one, else, during
    // a read of every record, placed in the text room for an ordinary
    // definition, else a new heap text.
    void SetCellText(TcxValueDef* Def, Byte* Held, AnsiString&& Text);
    // The text Held holds, made empty where there is none (placed as
    // SetCellText places a new one), for a reader to read a value into.
    AnsiString& CellTextForWrite(TcxValueDef* Def, Byte* Held);
    // Room for Count more ordinary records, so that a load of as many
    // appends and fills them without growing its lists on the way.
    void ReserveRecords(Integer Count);
    const TcxTextRoom& GetTextRoom() const { return FTextRoom; }

    TcxValueDefs* GetValueDefs() const { return FValueDefs.get(); }
    TcxInternalValueDefs* GetInternalValueDefs() const { return FInternalValueDefs.get(); }
    Integer GetInternalRecordSlotCount() const { return static_cast<Integer>(FInternalRecordBuffers.size()); }
    bool IsDestroying() const { return FDestroying; }
    // The buffer of an ordinary record, nil when it has none (for readers
    // that walk many records, such as the sort's key cache).
    const Byte* GetRecordBuffer(Integer RecordIndex) { return Buffer(RecordIndex); }
    const TcxRecordBufferPool& GetRecordBufferPool() const { return FRecordBufferPool; }

    // Fired when Clear drops the internal records.
    TNotifyEvent OnClearInternalRecords;

private:
    friend class TcxValueDefs;
    Byte*& BufferSlot(Integer RecordIndex);
    Byte* Buffer(Integer RecordIndex);
    Byte* CheckBuffer(Integer RecordIndex);
    Byte* NewBuffer(TcxValueDefs* Defs);
    // Moves every ordinary buffer into a pool of NewSize: Copy(Old, New)
    // fills each new buffer from its old one.
    template <class F> void MoveRecordBuffers(Integer NewSize, F&& Copy);
    TcxValueDef* Resolve(Integer RecordIndex, TcxValueDef* Def);
    void FreeBuffer(Byte*& Buffer, TcxValueDefs* Defs);
    void FreeAllBuffers(TcxValueDefs* Defs);
    void InsertCells(TcxValueDefs* Defs, TcxValueDef* Def);
    void RemoveCells(TcxValueDefs* Defs, TcxValueDef* Def);
    template <class F> void ForEachBuffer(TcxValueDefs* Defs, F&& Fn);
    // LoadRecord inside a read of every record; false where the layout
    // changed while the record was read (it is read again the usual way).
    bool LoadRecordInReadAll(Integer RecordIndex);
    void ForgetReadAllSteps() { FReadAllStepsMade = false; }

    bool FDestroying = false;
    std::vector<Byte*> FInternalRecordBuffers; // slot i is record -(i + 1)
    std::unique_ptr<TcxInternalValueDefs> FInternalValueDefs;
    bool FStoreFlaggedValuesOnly = false;
    TcxRecordBufferList FRecordBuffers;
    // Every ordinary record's buffer comes from here; internal ones from
    // the heap (a few at a time).
    TcxRecordBufferPool FRecordBufferPool;
    std::unique_ptr<TcxValueDefs> FValueDefs;
    // Texts placed by loads of every record; given back when the last
    // ordinary buffer goes (only ordinary records hold placed texts).
    TcxTextRoom FTextRoom;
    // The read of every record in progress: its reader and, made on the
    // first record, what each record takes from it.
    struct TReadAllStep {
        TcxValueDef* Def;
        Integer Offset;
        Integer ValueSize;
        bool TextKept;
        // The reader's number for Def's source (CellSourceOf).
        Integer Source;
        // The reader fills the cell in its read of the whole record.
        bool Whole;
    };
    TcxValueDefReader* FReadAllReader = nullptr;
    std::vector<TReadAllStep> FReadAllSteps;
    // The steps left to take one by one after a read of the whole record
    // (the cells it leaves and the display texts).
    std::vector<TReadAllStep> FReadAllRest;
    bool FReadAllWhole = false;
    bool FReadAllStepsMade = false;
};
