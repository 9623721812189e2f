/*
 * Holds the records that several attached tables share: it lays out their fields, allocates,
 * stores, copies and frees them, and keeps sort keys and transaction versions for them.
 * BuildLayout turns field definitions into offsets, and the record methods below read a record by
 * those offsets. A stored record is found by RecordID, its index in FRecords; freed indexes wait
 * in FFreeSlots. Short values lie inside the record, long ones and blobs in separate blocks owned
 * by one record at a time. Key columns run parallel to FRecords, so a change to a slot or its
 * record has to be noted for them. Methods that lock call one another, as EmptyStore calls Clear,
 * so the lock must let its owner take it again.
 */
#include "storage/memtable/MemTableCommon.h"

#include "platform/db/FieldDefs.h"
#include "platform/os/ByteCollation.h"
#include "platform/os/Locale.h"
#include "platform/rtl/AddressCheck.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Random.h"
#include "storage/memtable/MemTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Makes a value block: a 4-byte length in native byte order, then that many zeroed bytes. A length
// of 5 takes 9 bytes. A negative length counts as 0 and still gives a block, so an empty value
// differs from a nil pointer. The caller owns the block and gives it back through kbmFreeValue.
char* kbmAllocValue(Integer Length) {
    if (Length < 0) Length = 0;
    auto* Block = static_cast<char*>(std::calloc(static_cast<std::size_t>(Length) + 4, 1));
    if (!Block) throw EOutOfMemory("Out of memory");
    const std::uint32_t L = static_cast<std::uint32_t>(Length);
    std::memcpy(Block, &L, 4);
    return Block;
}

void kbmFreeValue(char* Block) {
    std::free(Block);
}

// Nil stays nil. Otherwise the copy is a block of its own, so each of the two records can free its
// value without regard to the other.
char* kbmDupValue(const char* Block) {
    if (!Block) return nullptr;
    const Integer L = kbmValueLength(Block);
    char* Copy = kbmAllocValue(L);
    std::memcpy(Copy + 4, Block + 4, static_cast<std::size_t>(L));
    return Copy;
}

// --- TkbmRecordPool ----------------------------------------------------------

namespace {

// Blocks are aligned to their size, so that a record finds its block (and
// the block its pool) from its own address.
constexpr std::size_t PoolBlockBytes = std::size_t(1) << 16;
constexpr std::size_t PoolSlotAlign = alignof(std::max_align_t);
// A block that holds fewer records than this is no saving: such records
// are allocated one by one.
constexpr std::size_t PoolMinSlotsPerBlock = 4;
// Empty blocks a pool keeps: 16 MiB.
constexpr std::size_t PoolMaxSpareBlocks = 256;

} // namespace

// The header at the start of each block. The alignment rounds its size up to a multiple of
// PoolSlotAlign, so the first slot, which follows it directly, is aligned as well. Next serves two
// lists: the blocks with room, and the singly linked spare blocks.
struct alignas(PoolSlotAlign) TkbmRecordPool::TBlock {
    TkbmRecordPool* Pool;
    TBlock* Prev; // in the pool's list of blocks with room
    TBlock* Next;
    char* FreeList;
    std::size_t Live;
    std::size_t Carved; // slots handed out from the start, live or freed since
    bool Listed;
};

// A slot must be able to hold a pointer, since a free slot stores the link to the next one. Sizes
// are rounded up to the alignment: where that is 16, a record of 100 bytes takes a slot of 112.
// When too few slots fit, FSlotsPerBlock becomes 0, which makes Alloc decline every request.
TkbmRecordPool::TkbmRecordPool(std::size_t ARecordSize) : FRecordSize(ARecordSize) {
    FSlotSize = (std::max(ARecordSize, sizeof(char*)) + PoolSlotAlign - 1) / PoolSlotAlign * PoolSlotAlign;
    FSlotsPerBlock = (PoolBlockBytes - sizeof(TBlock)) / FSlotSize;
    if (FSlotsPerBlock < PoolMinSlotsPerBlock) FSlotsPerBlock = 0;
}

TkbmRecordPool::~TkbmRecordPool() {
    // Only blocks with room are still known here: a pool goes once its
    // records have gone, when every block has been given back.
    while (FPartial) {
        TBlock* B = FPartial;
        Unlink(B);
        // The memory checker has to see the whole block as accessible again before it goes back to
        // the heap, which may hand it to unrelated code.
        UnpoisonMemory(B, PoolBlockBytes);
        std::free(B);
    }
    while (FSpare) {
        TBlock* B = FSpare;
        FSpare = B->Next;
        UnpoisonMemory(B, PoolBlockBytes);
        std::free(B);
    }
}

// Takes a block out of the list of blocks with room. The block must be in that list: with no Prev
// it is taken to be the head, and FPartial is overwritten.
void TkbmRecordPool::Unlink(TBlock* B) {
    if (B->Prev) B->Prev->Next = B->Next;
    else FPartial = B->Next;
    if (B->Next) B->Next->Prev = B->Prev;
    B->Prev = B->Next = nullptr;
    B->Listed = false;
}

void TkbmRecordPool::PushPartial(TBlock* B) {
    B->Prev = nullptr;
    B->Next = FPartial;
    if (FPartial) FPartial->Prev = B;
    FPartial = B;
    B->Listed = true;
}

// Returns uninitialised memory for one record, or nullptr when records are too large for pooling;
// running out of memory throws instead. A block comes from the list with room, then from the
// spares, then from the heap.
void* TkbmRecordPool::Alloc() {
    if (FSlotsPerBlock == 0) return nullptr;
    // Full blocks are unlinked below, so a block found here has a free slot and no search is
    // needed.
    TBlock* B = FPartial;
    if (!B) {
        void* Raw;
        if (FSpare) {
            Raw = FSpare;
            FSpare = FSpare->Next;
            --FSpareCount;
        } else {
            Raw = std::aligned_alloc(PoolBlockBytes, PoolBlockBytes);
            if (!Raw) throw EOutOfMemory("Out of memory");
        }
        // A spare block still carries the header of its former use; building a new one resets its
        // free list and counts, which is why Free need not tidy a block that becomes empty.
        B = new (Raw) TBlock{this, nullptr, nullptr, nullptr, 0, 0, false};
        PoisonMemory(reinterpret_cast<char*>(B) + sizeof(TBlock), PoolBlockBytes - sizeof(TBlock));
        PushPartial(B);
        ++FBlocks;
    }
    char* Slot;
    if (B->FreeList) {
        // Freed slots go out again before fresh ones are carved. The slot's first bytes hold the
        // link to the next free slot, so just those are unpoisoned to read it.
        Slot = B->FreeList;
        UnpoisonMemory(Slot, sizeof(char*));
        std::memcpy(&B->FreeList, Slot, sizeof(char*));
    } else {
        // An empty free list means that each carved slot is live. As the block is not full, Carved
        // is below FSlotsPerBlock and the new slot lies inside the block. Carving on demand avoids
        // threading all slots of a new block onto the free list.
        Slot = reinterpret_cast<char*>(B) + sizeof(TBlock) + B->Carved * FSlotSize;
        ++B->Carved;
    }
    UnpoisonMemory(Slot, FRecordSize);
    if (++B->Live == FSlotsPerBlock) Unlink(B);
    ++FLive;
    return Slot;
}

// Clears the low 16 bits of the address to reach the block header. This holds only for records
// that came from a pool; for one from malloc it would read unrelated memory, so the caller tests
// kbmrfPooled first.
TkbmRecordPool* TkbmRecordPool::PoolOf(const void* Rec) {
    const auto* B = reinterpret_cast<const TBlock*>(reinterpret_cast<std::uintptr_t>(Rec) & ~(PoolBlockBytes - 1));
    return B->Pool;
}

// Needs no pool argument, as the block header names the pool. FBlocks counts blocks with live
// records, so a block leaves that count when it becomes spare. After this call the block may be
// gone, and nothing may be read through Rec.
void TkbmRecordPool::Free(void* Rec) {
    auto* B = reinterpret_cast<TBlock*>(reinterpret_cast<std::uintptr_t>(Rec) & ~(PoolBlockBytes - 1));
    TkbmRecordPool* P = B->Pool;
    --P->FLive;
    if (--B->Live == 0) {
        // Its last record: the block is kept for reuse or goes back.
        if (B->Listed) P->Unlink(B);
        --P->FBlocks;
        if (P->FSpareCount < PoolMaxSpareBlocks) {
            PoisonMemory(reinterpret_cast<char*>(B) + sizeof(TBlock), PoolBlockBytes - sizeof(TBlock));
            B->Next = P->FSpare;
            P->FSpare = B;
            ++P->FSpareCount;
            return;
        }
        UnpoisonMemory(B, PoolBlockBytes);
        std::free(B);
        return;
    }
    auto* Slot = static_cast<char*>(Rec);
    PoisonMemory(Slot, P->FRecordSize);
    UnpoisonMemory(Slot, sizeof(char*));
    // Links the slot in front of the block's free list. The link is written while its bytes are
    // unpoisoned, then hidden again, so that a stray use of the freed record can still be
    // reported.
    std::memcpy(Slot, &B->FreeList, sizeof(char*));
    PoisonMemory(Slot, sizeof(char*));
    B->FreeList = Slot;
    // A block that was full is in no list; now that it has a free slot, Alloc must be able to find
    // it.
    if (!B->Listed) P->PushPartial(B);
}

bool kbmIsSupportedType(TFieldType T) {
    switch (T) {
    case ftUnknown:
    case ftCursor:
    case ftReference:
    case ftDataSet:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
        return false;
    default:
        return T >= ftUnknown && T <= ftFMTBcd;
    }
}

// Gives the bytes of a value without the indicator byte that BuildLayout adds in front. Text types
// have room for a terminator, so a string of size 10 takes 11. Types not named here, blobs among
// them, give 0.
Integer kbmFieldStorageSize(TFieldType T, Integer Size) {
    Size = std::max(Size, 0);
    switch (T) {
    case ftString:
    case ftFixedChar:
        return Size + 1;
    case ftGuid:
        return 39;
    case ftBytes:
        return Size;
    case ftVarBytes:
        return Size + 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
        return 2;
    case ftInteger:
    case ftAutoInc:
        return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return 8;
    case ftTimeStamp:
        return 16;
    case ftBCD:
    case ftFMTBcd:
        return 34;
    case ftWideString:
        return Size * 2 + 4;
    default:
        return 0;
    }
}

namespace {

bool IsVarLengthCandidate(TFieldType T) {
    return T == ftString || T == ftBytes || T == ftVarBytes || T == ftFixedChar || T == ftWideString;
}

} // namespace

TkbmCommon::TkbmCommon(TkbmCustomMemTable* AOwner) : FOwner(AOwner) {
    FTables.assign(static_cast<std::size_t>(FAttachMaxCount), nullptr);
    NewDataID();
}

// Tables are closed before the records go, since closing may still use them. The loop works by
// index and reads the size anew each time, because a close handler may change the list. An entry
// is emptied before its table is told that the store is lost.
TkbmCommon::~TkbmCommon() {
    for (std::size_t I = 0; I < FTables.size(); ++I) {
        TkbmCustomMemTable* T = FTables[I];
        if (!T) continue;
        try {
            T->Close();
        } catch (...) {
            // The store goes whatever the table's close handlers say.
        }
        FTables[I] = nullptr;
        T->StoreLost(this);
    }
    Clear();
}

// A standalone store skips locking. Unlock reads the same setting, so it must not change between a
// Lock and its Unlock.
void TkbmCommon::Lock() {
    if (!FStandalone) FLock.lock();
}

void TkbmCommon::Unlock() {
    if (!FStandalone) FLock.unlock();
}

// With two or more attached tables the change is refused in either direction. It must not be
// called by a thread that already holds the lock: the later Unlock would see the new setting and
// leave the lock taken.
void TkbmCommon::SetStandalone(bool Value) {
    if (FStandalone == Value) return;
    Integer Count = 0;
    for (TkbmCustomMemTable* T : FTables)
        if (T) ++Count;
    if (Count > 1) throw EMemTableError("Children are attached to this table.");
    // The lock is taken as the store is before the change and released the same way.
    const bool WasStandalone = FStandalone;
    if (!WasStandalone) FLock.lock();
    FStandalone = Value;
    if (!WasStandalone) FLock.unlock();
}

// Draws until the number differs from the current one, so a stored copy of the previous id no
// longer matches. Ids further back may come up again.
void TkbmCommon::NewDataID() {
    Cardinal Id;
    do {
        // 0 .. 0x80000000, the generator taking at most a 31-bit range at a time.
        Id = static_cast<Cardinal>(Random(0x7FFFFFFF)) + static_cast<Cardinal>(Random(2));
    } while (Id == FDataID);
    FDataID = Id;
}

void TkbmCommon::ResetModifiedFlags() {
    for (Byte& F : FFieldFlags)
        F = static_cast<Byte>(F & ~kbmffModified);
}

// Sets the data area's order: inline fields, calculated fields, bookmarks for FAttachMaxCount
// tables, then one slot per out-of-record value. Existing records are not converted, and freeing
// their values relies on the offsets they were made with, so the store has to be empty of records
// before the layout changes.
void TkbmCommon::BuildLayout() {
    TkbmLockGuard Guard(this);
    TFieldDefs* Defs = FOwner->GetFieldDefs();
    if (Defs->GetCount() <= 0) throw EMemTableError("There must be at least one field");
    FBookmarkArraySize = FAttachMaxCount * kbmBookmarkEntrySize;
    Integer FixedSize = 0;
    std::vector<TFieldDef*> Flat;
    std::vector<TFieldDef*> Stack;
    // Lists definitions depth first, a parent before its children, and an array's children once
    // per element. A field number is the position in this list plus one, so an array of size 3
    // with one child takes 4 numbers: one for itself and 3 for the elements. The cap on K stops a
    // huge array size from filling memory before the total is checked.
    auto Walk = [&Flat](auto& Self, TFieldDefs* D) -> void {
        for (Integer I = 0; I < D->GetCount(); ++I) {
            TFieldDef* Def = D->GetFieldDef(I);
            Flat.push_back(Def);
            if (Def->HasChildDefs()) {
                const Integer Times = Def->GetDataType() == ftArray ? std::max(Def->GetSize(), 1) : 1;
                for (Integer K = 0; K < Times && K < KBM_MAX_FIELDS; ++K)
                    Self(Self, Def->GetChildDefs());
            }
        }
    };
    Walk(Walk, Defs);
    if (static_cast<Integer>(Flat.size()) > KBM_MAX_FIELDS)
        throw EMemTableError("Too many fielddefs. Please raise KBM_MAX_FIELDS value.");
    FFieldCount = static_cast<Integer>(Flat.size());
    FFieldOfs.assign(static_cast<std::size_t>(KBM_MAX_FIELDS), 0);
    FFieldFlags.assign(static_cast<std::size_t>(KBM_MAX_FIELDS), 0);
    FFieldTypes.assign(static_cast<std::size_t>(KBM_MAX_FIELDS), ftUnknown);
    FFieldSizes.assign(static_cast<std::size_t>(KBM_MAX_FIELDS), 0);
    FVarLengthCount = 0;
    for (std::size_t I = 0; I < Flat.size(); ++I) {
        TFieldDef* Def = Flat[I];
        const TFieldType T = Def->GetDataType();
        if (!kbmIsSupportedType(T))
            throw EMemTableError("Fielddef " + Def->GetName() + " (" + Def->GetDisplayName() + ")" +
                                 Format(" Datatype %d not supported.", {static_cast<Integer>(T)}));
        FFieldTypes[I] = T;
        FFieldSizes[I] = kbmFieldStorageSize(T, Def->GetSize());
        Byte Flags = 0;
        // Blobs go outside the record whatever the performance setting. Text and byte fields do so
        // only above size 12 and outside mtpfFast: a string of size 12 stays inline, one of size
        // 13 gets a value block.
        if ((IsVarLengthCandidate(T) && Def->GetSize() > 12 && FPerformance != mtpfFast) || IsBlobType(T))
            Flags |= kbmffIndirect;
        if ((Flags & kbmffIndirect) && !IsBlobType(T))
            FOwner->DoSetupField(static_cast<Integer>(I) + 1, Flags);
        FFieldFlags[I] = Flags;
        if (Flags & kbmffIndirect) {
            // A placeholder: where the slots for outside values begin is known only once all
            // inline fields have been added up. The loop further down fills in the real offset.
            FFieldOfs[I] = -1;
            ++FVarLengthCount;
        } else {
            FFieldOfs[I] = FixedSize;
            // One more byte than the value, for the indicator that is 0 when the field is Null. An
            // integer followed by a string of size 10 gets offsets 0 and 5, and the inline part
            // ends at 5 + 12 = 17.
            FixedSize += 1 + FFieldSizes[I];
        }
    }
    FStartCalculated = FixedSize;
    FCalcRecordSize = FOwner->GetCalcFieldsSize();
    FStartBookmarks = FStartCalculated + FCalcRecordSize;
    FStartVarLength = FStartBookmarks + FBookmarkArraySize;
    Integer Rank = 0;
    for (Integer I = 0; I < FFieldCount; ++I) {
        if (!(FFieldFlags[static_cast<std::size_t>(I)] & kbmffIndirect)) continue;
        if (FPerformance == mtpfSmall) FFieldFlags[static_cast<std::size_t>(I)] |= kbmffCompress;
        // Rank counts only outside values, so their slots lie side by side in field order, however
        // many inline fields stand between them.
        FFieldOfs[static_cast<std::size_t>(I)] = FStartVarLength + kbmVarSlotSize * Rank++;
    }
    FFixedRecordSize = FStartVarLength;
    FDataSize = FFixedRecordSize + kbmVarSlotSize * FVarLengthCount;
    FRecordSize = static_cast<Integer>(sizeof(TkbmRecord)) + FDataSize;
    // Offsets and types may have changed: columns are made again on request.
    DropColumns();
    FContentsChanged = false;
    ResetModifiedFlags();
}

// Allocates a single blank record outside the pools. Its flag has no kbmrfPooled, which tells
// ReleaseRecordMemory to use free. Data points into the same allocation, so header and data are
// released together.
TkbmRecord* TkbmCommon::AllocRecord() {
    auto* Rec = static_cast<TkbmRecord*>(
        std::malloc(static_cast<std::size_t>(std::max(FRecordSize, 0)) + sizeof(TkbmRecord)));
    if (!Rec) throw EOutOfMemory("Out of memory");
    Rec->Data = reinterpret_cast<char*>(Rec) + sizeof(TkbmRecord);
    InitRecord(Rec);
    return Rec;
}

// Data must be set before this call and is kept. RecordID -1 marks a record that has no slot.
// Zeroing the data makes every field Null and every value pointer nil; pointers already there are
// not freed, so a used record needs FreeValues first.
void TkbmCommon::InitRecord(TkbmRecord* Rec) {
    Rec->RecordNo = -1;
    Rec->RecordID = -1;
    Rec->UniqueRecordID = 0xFFFFFFFFu;
    Rec->Flag = 0;
    Rec->UpdateStatus = usUnmodified;
    Rec->TransactionLevel = -1;
    Rec->Tag = 0;
    Rec->PrevRecordVersion = nullptr;
    std::memset(Rec->Data, 0, static_cast<std::size_t>(std::max(FDataSize, 0)));
}

// Copies header and data but leaves Dest's Flag, Data pointer and value blocks alone: Flag says
// how Dest itself was allocated, and a shared block would be freed twice. PrevRecordVersion is
// copied as a plain pointer, so both records then name the same older version. The comparison of
// text keys has to come first, while Dest still holds its old bytes.
void TkbmCommon::CopyRecord(const TkbmRecord* Source, TkbmRecord* Dest) {
    // A post copies every field: the text keys of those it leaves as they
    // were are not made again.
    const std::uint64_t Unchanged = FTextKeyColumns.empty() ? 0 : SameTextKeys(Source, Dest);
    Dest->RecordNo = Source->RecordNo;
    Dest->RecordID = Source->RecordID;
    Dest->UniqueRecordID = Source->UniqueRecordID;
    Dest->UpdateStatus = Source->UpdateStatus;
    Dest->PrevRecordVersion = Source->PrevRecordVersion;
    Dest->TransactionLevel = Source->TransactionLevel;
    Dest->Tag = Source->Tag;
    std::memcpy(Dest->Data, Source->Data, static_cast<std::size_t>(FFixedRecordSize));
    for (Integer I = 0; I < FFieldCount; ++I)
        if (FFieldFlags[static_cast<std::size_t>(I)] & kbmffIndirect) {
            const Integer Ofs = FFieldOfs[static_cast<std::size_t>(I)];
            // Only the indicator byte is taken over. A set indicator beside a nil pointer
            // therefore means that the value is to be looked up in the stored record, as
            // ResolveVarBlock does.
            Dest->Data[Ofs] = Source->Data[Ofs];
        }
    if (HasColumns()) NoteStoredRecord(Dest, true, Unchanged);
}

// Gives a record for the store, pooled if its size allows. Without Blank, most of the header and
// the whole fixed part hold leftover bytes, and the caller must overwrite them before anything
// reads them. A record too large for the pool comes from AllocRecord, blank in either case.
TkbmRecord* TkbmCommon::AllocStoreRecord(bool Blank) {
    const auto Size = static_cast<std::size_t>(std::max(FRecordSize, 0));
    // One pool serves one record size. Layouts that differ only in their field order can go on
    // using the same pool.
    if (!FPool || FPool->GetRecordSize() != Size) {
        // A new layout: the old pool stays while records of it live.
        if (FPool && FPool->GetLiveCount() > 0) FRetiredPools.push_back(std::move(FPool));
        FPool = std::make_unique<TkbmRecordPool>(Size);
    }
    void* Raw = FPool->Alloc();
    if (!Raw) return AllocRecord();
    auto* Rec = static_cast<TkbmRecord*>(Raw);
    Rec->Data = reinterpret_cast<char*>(Rec) + sizeof(TkbmRecord);
    if (Blank) {
        InitRecord(Rec);
    } else {
        // The caller copies the header and the fixed part over at once;
        // the value pointers must start out nil.
        Rec->PrevRecordVersion = nullptr;
        std::memset(Rec->Data + FFixedRecordSize, 0, static_cast<std::size_t>(std::max(FDataSize - FFixedRecordSize, 0)));
    }
    // Set last, because InitRecord clears the flag. Without it the record would later be passed to
    // free, although it lies in the middle of a block.
    Rec->Flag = kbmrfPooled;
    return Rec;
}

// Frees only the memory of the record. Its value blocks and older versions are unreachable
// afterwards, so FreeRecord deals with them first.
void TkbmCommon::ReleaseRecordMemory(TkbmRecord* Rec) {
    if (!(Rec->Flag & kbmrfPooled)) {
        std::free(Rec);
        return;
    }
    // The pool is looked up before the record is freed, as the block that names it may go with its
    // last record. A retired pool is destroyed as soon as its last record has gone; the current
    // pool stays even when empty.
    TkbmRecordPool* P = TkbmRecordPool::PoolOf(Rec);
    TkbmRecordPool::Free(Rec);
    if (P != FPool.get() && P->GetLiveCount() == 0)
        for (std::size_t I = 0; I < FRetiredPools.size(); ++I)
            if (FRetiredPools[I].get() == P) {
                FRetiredPools.erase(FRetiredPools.begin() + static_cast<std::ptrdiff_t>(I));
                break;
            }
}

// Without WithValues the copy has its indicators set but no value blocks. The copy keeps the
// source's RecordID and yet is not in the store: its flag lacks kbmrfInTable, so FreeRecord will
// not follow its version pointer.
TkbmRecord* TkbmCommon::DuplicateRecord(const TkbmRecord* Source, bool WithValues) {
    // Duplicates become stored records or versions of them.
    // The copy compares text keys with what the target held: it must hold
    // a blank record then.
    TkbmRecord* Rec = AllocStoreRecord(!FTextKeyColumns.empty());
    const Byte Pooled = Rec->Flag & kbmrfPooled;
    CopyRecord(Source, Rec);
    Rec->Flag = Pooled;
    if (WithValues)
        for (Integer I = 0; I < FFieldCount; ++I)
            if (FFieldFlags[static_cast<std::size_t>(I)] & kbmffIndirect) {
                const Integer Ofs = FFieldOfs[static_cast<std::size_t>(I)];
                SetVarBlock(Rec->Data + Ofs, kbmDupValue(GetVarBlock(Source->Data + Ofs)));
            }
    return Rec;
}

// The pointer follows the one-byte indicator and so may be misaligned; it has to be read and
// written by memcpy rather than through a cast.
char* TkbmCommon::GetVarBlock(const char* Indicator) {
    char* Block;
    std::memcpy(&Block, Indicator + 1, sizeof(Block));
    return Block;
}

void TkbmCommon::SetVarBlock(char* Indicator, char* Block) {
    std::memcpy(Indicator + 1, &Block, sizeof(Block));
}

// Hands the buffer's value blocks to the stored record without copying them. Each outside field
// has one of three cases: the buffer owns a block, which replaces the stored one; the field is
// Null, and the stored block is freed; or the indicator is set without a block, which means
// unchanged, and the stored block stays.
void TkbmCommon::MoveValues(TkbmRecord* Buffer, TkbmRecord* Stored) {
    for (Integer I = 0; I < FFieldCount; ++I) {
        if (!(FFieldFlags[static_cast<std::size_t>(I)] & kbmffIndirect)) continue;
        const Integer Ofs = FFieldOfs[static_cast<std::size_t>(I)];
        char* Own = GetVarBlock(Buffer->Data + Ofs);
        if (Own) {
            kbmFreeValue(GetVarBlock(Stored->Data + Ofs));
            SetVarBlock(Stored->Data + Ofs, Own);
            // From here the stored record is the sole owner, so freeing the buffer's values later
            // does not touch the block.
            SetVarBlock(Buffer->Data + Ofs, nullptr);
        } else if (Buffer->Data[Ofs] == 0) {
            kbmFreeValue(GetVarBlock(Stored->Data + Ofs));
            SetVarBlock(Stored->Data + Ofs, nullptr);
        }
    }
    // Comes last and completes the move with the header, the inline fields and the indicators. The
    // buffer's PrevRecordVersion overwrites the stored one, so it must already name the version
    // that is to be kept.
    CopyRecord(Buffer, Stored);
}

// Pointers are set to nil after freeing, so a second call does nothing. The indicators keep their
// values.
void TkbmCommon::FreeValues(TkbmRecord* Rec) {
    if (!Rec) return;
    for (Integer I = 0; I < FFieldCount; ++I)
        if (FFieldFlags[static_cast<std::size_t>(I)] & kbmffIndirect) {
            const Integer Ofs = FFieldOfs[static_cast<std::size_t>(I)];
            kbmFreeValue(GetVarBlock(Rec->Data + Ofs));
            SetVarBlock(Rec->Data + Ofs, nullptr);
        }
}

// Walks from a record to its older versions if asked to, and only from a record marked
// kbmrfInTable: an edit buffer holds a copied version pointer that it does not own. A record in
// the store must lose its slot as well, as RemoveAndFreeRecord arranges, or FRecords keeps a
// dangling pointer.
void TkbmCommon::FreeRecord(TkbmRecord* Rec, bool FreeValuesToo, bool FreeVersions) {
    while (Rec) {
        if (FreeValuesToo) FreeValues(Rec);
        TkbmRecord* Prev = (FreeVersions && (Rec->Flag & kbmrfInTable)) ? Rec->PrevRecordVersion : nullptr;
        ReleaseRecordMemory(Rec);
        // Versions belong to the store too: freed with their values.
        Rec = Prev;
        FreeValuesToo = true;
        // Older versions may lack the mark; setting it lets the next round go on down the chain.
        if (Rec) Rec->Flag |= kbmrfInTable;
    }
}

// FieldNo counts from 1. The result points at the indicator byte, with the value or the block
// pointer one byte further on. A nil record or a number out of range gives nullptr.
char* TkbmCommon::FieldData(TkbmRecord* Rec, Integer FieldNo) const {
    if (!Rec || FieldNo < 1 || FieldNo > FFieldCount) return nullptr;
    return Rec->Data + FFieldOfs[static_cast<std::size_t>(FieldNo - 1)];
}

const char* TkbmCommon::FieldData(const TkbmRecord* Rec, Integer FieldNo) const {
    if (!Rec || FieldNo < 1 || FieldNo > FFieldCount) return nullptr;
    return Rec->Data + FFieldOfs[static_cast<std::size_t>(FieldNo - 1)];
}

// Finds the value of an outside field for an edit buffer: its own block if it has one, otherwise
// that of the stored record with the same RecordID. It must not be used on an inline field, whose
// bytes would be taken for a pointer. The block still belongs to the record it was found in.
const char* TkbmCommon::ResolveVarBlock(const TkbmRecord* Rec, Integer FieldNo) const {
    const char* P = FieldData(Rec, FieldNo);
    if (!P) return nullptr;
    const char* Block = GetVarBlock(P);
    if (Block) return Block;
    if (Rec->RecordID < 0) throw EMemTableInvalidRecord("Invalid record ");
    const TkbmRecord* Stored = GetRecord(Rec->RecordID);
    if (!Stored || Stored == Rec) return nullptr;
    return GetVarBlock(FieldData(Stored, FieldNo));
}

// The store takes over the record. The slot freed last is reused first; otherwise the list grows,
// and FRecordID stays equal to the length of the list. A RecordID can thus come to name another
// record, while UniqueRecordID counts on and starts again only in Clear.
void TkbmCommon::StoreRecord(TkbmRecord* Rec) {
    TkbmLockGuard Guard(this);
    if (!FFreeSlots.empty()) {
        Rec->RecordID = FFreeSlots.back();
        FFreeSlots.pop_back();
        Rec->UniqueRecordID = FUniqueRecordID++;
        FRecords[static_cast<std::size_t>(Rec->RecordID)] = Rec;
    } else {
        Rec->RecordID = FRecordID++;
        Rec->UniqueRecordID = FUniqueRecordID++;
        FRecords.push_back(Rec);
    }
    Rec->Flag |= kbmrfInTable;
    if (FEnableVersioning) Rec->UpdateStatus = usInserted;
    NoteSlot(static_cast<std::size_t>(Rec->RecordID));
    if (FUniqueRecordID > 0x7FFFFFCFu)
        throw EMemTableFatalError("Bookmark counter is out of range. Please close and reopen table.");
}

// Empties the slot without freeing the record. The list keeps its length, so the RecordIDs of
// other records stay valid. The check that the slot really holds Rec keeps a buffer with a copied
// RecordID from emptying the stored record's slot, and a second call from listing the slot twice.
void TkbmCommon::ReleaseRecordSlot(TkbmRecord* Rec) {
    TkbmLockGuard Guard(this);
    if (!Rec || Rec->RecordID < 0 || Rec->RecordID >= GetRecordCount()) return;
    if (FRecords[static_cast<std::size_t>(Rec->RecordID)] != Rec) return;
    FFreeSlots.push_back(Rec->RecordID);
    FRecords[static_cast<std::size_t>(Rec->RecordID)] = nullptr;
    NoteSlot(static_cast<std::size_t>(Rec->RecordID));
}

void TkbmCommon::RemoveAndFreeRecord(TkbmRecord* Rec) {
    ReleaseRecordSlot(Rec);
    FreeRecord(Rec, true, true);
}

// Frees every record with its versions and starts all counters again. The key columns are emptied
// but not destroyed, so pointers handed out by KeyColumn stay valid and the columns fill again as
// records arrive.
void TkbmCommon::Clear() {
    TkbmLockGuard Guard(this);
    for (TkbmRecord* Rec : FRecords)
        if (Rec) FreeRecord(Rec, true, true);
    FRecords.clear();
    FFreeSlots.clear();
    FSlotStates.clear();
    for (const auto& C : FKeyColumns) {
        C->Keys.clear();
        C->Kinds.clear();
        C->Unordered = 0;
    }
    for (const auto& C : FTextKeyColumns) {
        C->Bytes.clear();
        C->Offsets.clear();
        C->Lengths.clear();
        C->Unordered = 0;
        C->Unused = 0;
    }
    FRecordID = 0;
    FUniqueRecordID = 0;
    FDeletedCount = 0;
    NewDataID();
}

// --- key columns ------------------------------------------------------------------

namespace {

// Field values start right after an indicator byte and may be misaligned, so they are read by
// copying.
template <class T> T Load(const char* P) {
    T V;
    std::memcpy(&V, P, sizeof V);
    return V;
}

} // namespace

bool kbmIsNumericKeyType(TFieldType T) {
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
    case ftWord:
    case ftBoolean:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
        return true;
    default:
        return false;
    }
}

// Turns a value into an unsigned number that sorts like the value, so sorts can compare plain
// integers. Keys of two different types are not comparable with each other. False means a NaN,
// which has no place in the order; Key is then not set.
bool kbmOrderedNumericKey(const char* P, TFieldType T, std::uint64_t& Key) {
    constexpr std::uint64_t Top = std::uint64_t(1) << 63;
    switch (T) {
    case ftSmallint:
        // Flipping the sign bit moves negatives below positives: -1 is 0xFFFF and becomes 0x7FFF,
        // 0 becomes 0x8000 and 1 becomes 0x8001. The wider integer types work the same way.
        Key = static_cast<std::uint16_t>(Load<std::uint16_t>(P) ^ 0x8000u);
        return true;
    case ftWord:
        Key = Load<std::uint16_t>(P);
        return true;
    case ftBoolean:
        Key = Load<std::uint16_t>(P) != 0;
        return true;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
        Key = Load<std::uint32_t>(P) ^ 0x80000000u;
        return true;
    case ftLargeint:
        Key = Load<std::uint64_t>(P) ^ Top;
        return true;
    default: {
        double D = Load<double>(P);
        if (D != D) return false;
        if (D == 0) D = 0; // -0 and +0 compare equal
        std::uint64_t Bits;
        std::memcpy(&Bits, &D, 8);
        // Positive doubles already sort by their bits and only need to lie above the negatives.
        // Negative ones sort backwards, so all their bits are inverted: -2.0 gives 0x3FFF..., -1.0
        // gives 0x400F... and 1.0 gives 0xBFF0..., in rising order.
        Key = (Bits & Top) ? ~Bits : Bits | Top;
        return true;
    }
    }
}

// Tells whether a key fits in 32 bits. It is meaningful only for types that kbmIsNumericKeyType
// accepts; any other type, text included, gives true here as well.
bool kbmIsNarrowKeyType(TFieldType T) {
    return T != ftLargeint && T != ftFloat && T != ftCurrency && T != ftDateTime;
}

// Builds the column on first request and finds it again later. It returns nullptr for a bad field
// number, a type without numeric keys or a value kept outside the record. The store owns the
// column; the pointer survives the making of further columns but not DropColumns.
const TkbmCommon::TKeyColumn* TkbmCommon::KeyColumn(Integer FieldNo) {
    TkbmLockGuard Guard(this);
    if (FieldNo < 1 || FieldNo > FFieldCount) return nullptr;
    const auto F = static_cast<std::size_t>(FieldNo - 1);
    if (!kbmIsNumericKeyType(FFieldTypes[F]) || (FFieldFlags[F] & kbmffIndirect)) return nullptr;
    for (const auto& C : FKeyColumns)
        if (C->FieldNo == FieldNo) return C.get();
    auto Column = std::make_unique<TKeyColumn>();
    Column->FieldNo = FieldNo;
    Column->Type = FFieldTypes[F];
    const std::size_t Slots = FRecords.size();
    Column->Keys.resize(Slots);
    Column->Kinds.resize(Slots);
    for (std::size_t S = 0; S < Slots; ++S) {
        KeyAt(S, *Column, Column->Kinds[S], Column->Keys[S]);
        if (Column->Kinds[S] == kkUnordered) ++Column->Unordered;
    }
    // Slot states exist exactly while there is at least one column. They are made before the
    // column is added, since HasColumns would be true afterwards.
    if (!HasColumns()) MakeSlotStates(Slots);
    FKeyColumns.push_back(std::move(Column));
    return FKeyColumns.back().get();
}

void TkbmCommon::MakeSlotStates(std::size_t Slots) {
    FSlotStates.resize(Slots);
    for (std::size_t S = 0; S < Slots; ++S)
        FSlotStates[S] = SlotStateOf(S);
}

// The state depends on UpdateStatus and RecordNo, so code that changes either in a stored record
// has to note the slot, even if no field value changed.
Byte TkbmCommon::SlotStateOf(std::size_t Slot) const {
    const TkbmRecord* Rec = FRecords[Slot];
    if (!Rec || Rec->UpdateStatus == usDeleted) return ssNone;
    return Rec->RecordNo >= 0 ? ssHinted : ssPlain;
}

// An empty slot and a Null field both give kkNull; the slot state tells them apart. The key is 0
// whenever there is no ordered value, so KeyColumnsAgree can compare keys without looking at the
// kind first.
void TkbmCommon::KeyAt(std::size_t Slot, const TKeyColumn& Column, Byte& Kind, std::uint64_t& Key) const {
    const TkbmRecord* Rec = FRecords[Slot];
    Kind = kkNull;
    Key = 0;
    if (!Rec) return;
    const char* P = Rec->Data + FFieldOfs[static_cast<std::size_t>(Column.FieldNo - 1)];
    if (*P == 0) return;
    Kind = kbmOrderedNumericKey(P + 1, Column.Type, Key) ? kkValue : kkUnordered;
    if (Kind == kkUnordered) Key = 0;
}

void TkbmCommon::DropColumns() {
    FKeyColumns.clear();
    FTextKeyColumns.clear();
    FSlotStates.clear();
}

namespace {

bool IsTextKeyType(TFieldType T) {
    return T == ftString || T == ftFixedChar || T == ftGuid;
}

} // namespace

// Gives a column of byte strings that sort by plain comparison, for one text field or for several
// fields joined. It returns nullptr if a part is kept outside the record, a type does not fit, the
// locale has no byte collation, or the keys outgrow their 32-bit offsets. A single numeric field
// is refused, as KeyColumn handles it.
const TkbmCommon::TTextKeyColumn* TkbmCommon::JoinedKeyColumn(const std::vector<TKeyPart>& Parts) {
    TkbmLockGuard Guard(this);
    if (Parts.empty()) return nullptr;
    bool Text = false;
    for (const TKeyPart& P : Parts) {
        if (P.FieldNo < 1 || P.FieldNo > FFieldCount) return nullptr;
        const auto F = static_cast<std::size_t>(P.FieldNo - 1);
        const TFieldType Type = FFieldTypes[F];
        if (FFieldFlags[F] & kbmffIndirect) return nullptr;
        if (IsTextKeyType(Type))
            Text = true;
        else if (Parts.size() == 1 || !kbmIsNumericKeyType(Type))
            return nullptr;
    }
    const TByteCollation* Collation = Text ? ByteCollationOf(static_cast<LCID>(FLocaleID)) : nullptr;
    if (Text && !Collation) return nullptr;
    for (const auto& C : FTextKeyColumns)
        if (C->Parts == Parts && C->Collation == Collation) return C.get();
    auto Column = std::make_unique<TTextKeyColumn>();
    Column->Parts = Parts;
    Column->Collation = Collation;
    const std::size_t Slots = FRecords.size();
    Column->Offsets.assign(Slots, 0);
    // NullKey means different things: Null or an empty slot in a plain column, an unordered value
    // in a joined one. SetTextKey lowers Unordered when it replaces a NullKey in a joined column,
    // so starting such a column with NullKey would take the count below zero.
    Column->Lengths.assign(Slots, Column->Joined() ? 0 : TTextKeyColumn::NullKey);
    for (std::size_t S = 0; S < Slots; ++S)
        if (!SetTextKey(S, *Column)) return nullptr;
    // Keys appended one by one leave the buffer up to twice their size: it
    // keeps them and an eighth more for edits.
    std::string Trimmed;
    Trimmed.reserve(Column->Bytes.size() + Column->Bytes.size() / 8);
    Trimmed = Column->Bytes;
    Column->Bytes.swap(Trimmed);
    if (!HasColumns()) MakeSlotStates(Slots);
    FTextKeyColumns.push_back(std::move(Column));
    return FTextKeyColumns.back().get();
}

// Makes the key for one slot. A plain column gives kkNull or kkValue, a joined one kkValue or
// kkUnordered, as a Null is written into a joined key. Although const, it overwrites
// FKeyScratchPart, so two threads must not run it on one store at once, and Key must not be that
// buffer.
Byte TkbmCommon::TextKeyAt(std::size_t Slot, const TTextKeyColumn& Column, std::string& Key) const {
    Key.clear();
    const TkbmRecord* Rec = FRecords[Slot];
    if (!Column.Joined()) {
        if (!Rec) return kkNull;
        const char* P = Rec->Data + FFieldOfs[static_cast<std::size_t>(Column.Parts[0].FieldNo - 1)];
        if (*P == 0) return kkNull;
        Column.Collation->AppendSortKey(P + 1, std::strlen(P + 1), Column.Parts[0].Flags, Key);
        return kkValue;
    }
    if (!Rec) return kkValue; // an empty key: the slot is not sorted
    // Each part: 0 for Null, or 1 and the value: a numeric key as eight
    // bytes, most significant first; a text key with each 0 byte written as
    // 0 FF, ended by 0 0 (so that no key begins another, and a key that ends
    // sorts first). A descending part's bytes are inverted.
    for (const TKeyPart& Part : Column.Parts) {
        const auto F = static_cast<std::size_t>(Part.FieldNo - 1);
        const char* P = Rec->Data + FFieldOfs[F];
        const std::size_t Start = Key.size();
        if (*P == 0)
            Key += '\0';
        else if (IsTextKeyType(FFieldTypes[F])) {
            Key += '\1';
            FKeyScratchPart.clear();
            Column.Collation->AppendSortKey(P + 1, std::strlen(P + 1), Part.Flags, FKeyScratchPart);
            // The sort key bytes 41 00 42 are written as 41 00 FF 42 and then closed by 00 00. A
            // zero byte inside the text can therefore not be taken for the end.
            for (char B : FKeyScratchPart) {
                Key += B;
                if (B == 0) Key += '\xFF';
            }
            Key.append(2, '\0');
        } else {
            std::uint64_t V;
            if (!kbmOrderedNumericKey(P + 1, FFieldTypes[F], V)) {
                Key.clear();
                return kkUnordered;
            }
            // An integer 5 has the ordered key 0x80000005 and is written as 01 00 00 00 00 80 00
            // 00 05. With the most significant byte first, comparing bytes gives the numeric
            // order.
            Key += '\1';
            for (int Shift = 56; Shift >= 0; Shift -= 8)
                Key += static_cast<char>((V >> Shift) & 0xFF);
        }
        // Only the bytes of this part are inverted, from Start on. The marker is inverted too:
        // Null turns from 00 into FF, a value's 01 into FE, so Nulls come last in a descending
        // part.
        if (Part.Descending)
            for (std::size_t I = Start; I < Key.size(); ++I)
                Key[I] = static_cast<char>(~Key[I]);
    }
    return kkValue;
}

// Remakes one slot's key and keeps Unused, the bytes in the buffer that no key refers to, up to
// date. False means the buffer is full; the column's counts are then no longer reliable and the
// caller has to discard it.
bool TkbmCommon::SetTextKey(std::size_t Slot, TTextKeyColumn& C) {
    std::uint32_t& Length = C.Lengths[Slot];
    std::uint32_t& Offset = C.Offsets[Slot];
    const std::uint32_t Was = Length;
    if (Was == TTextKeyColumn::NullKey && C.Joined()) --C.Unordered;
    const Byte Kind = TextKeyAt(Slot, C, FKeyScratch);
    if (Kind != kkValue) {
        if (Was != TTextKeyColumn::NullKey) C.Unused += Was;
        if (Kind == kkUnordered) ++C.Unordered;
        Length = TTextKeyColumn::NullKey;
        Offset = 0;
        return true;
    }
    const std::size_t Size = FKeyScratch.size();
    if (Was != TTextKeyColumn::NullKey && Size <= Was) {
        // Most edits leave the key as it was, or no longer: it stays in place.
        char* At = C.Bytes.data() + Offset;
        if (Size == Was && std::memcmp(At, FKeyScratch.data(), Size) == 0) return true;
        // A shorter key overwrites the start of the old one: going from 10 bytes to 6 keeps the
        // offset and adds 4 to Unused.
        std::memcpy(At, FKeyScratch.data(), Size);
        C.Unused += Was - Size;
        Length = static_cast<std::uint32_t>(Size);
        return true;
    }
    if (Was != TTextKeyColumn::NullKey) C.Unused += Was;
    // Packing waits for more than 4096 unused bytes that are also over half the buffer, so small
    // columns are not packed again and again. A buffer of 10000 bytes is packed once 5001 are
    // unused.
    if (C.Unused > 4096 && C.Unused > C.Bytes.size() / 2) {
        // Replaced keys are half the buffer: pack the live ones in slot order.
        std::string Packed;
        Packed.reserve(C.Bytes.size() - C.Unused + Size);
        for (std::size_t S = 0; S < C.Lengths.size(); ++S) {
            // The current slot's old key has already been counted as unused, and its new key is
            // appended after the packing.
            if (S == Slot || C.Lengths[S] == TTextKeyColumn::NullKey) continue;
            const std::size_t At = Packed.size();
            Packed.append(C.Bytes, C.Offsets[S], C.Lengths[S]);
            C.Offsets[S] = static_cast<std::uint32_t>(At);
        }
        C.Bytes.swap(Packed);
        C.Unused = 0;
    }
    // Offsets and lengths are 32 bits, NullKey kept apart.
    if (C.Bytes.size() + Size >= TTextKeyColumn::NullKey) {
        Length = TTextKeyColumn::NullKey;
        return false;
    }
    Offset = static_cast<std::uint32_t>(C.Bytes.size());
    Length = static_cast<std::uint32_t>(Size);
    C.Bytes += FKeyScratch;
    return true;
}

std::uint64_t TkbmCommon::SameTextKeys(const TkbmRecord* A, const TkbmRecord* B) const {
    std::uint64_t Same = 0;
    for (std::size_t I = 0; I < FTextKeyColumns.size() && I < 64; ++I) {
        bool Equal = true;
        for (const TKeyPart& Part : FTextKeyColumns[I]->Parts) {
            const auto F = static_cast<std::size_t>(Part.FieldNo - 1);
            const Integer Ofs = FFieldOfs[F];
            Equal = Equal && std::memcmp(A->Data + Ofs, B->Data + Ofs,
                                         1 + static_cast<std::size_t>(FFieldSizes[F])) == 0;
        }
        if (Equal) Same |= std::uint64_t(1) << I;
    }
    return Same;
}

// Brings all columns up to date for one slot after the record or the slot has changed. Slot must
// be a valid index in FRecords. With Values false only the state is renewed, which is enough when
// no field changed. A bit in Unchanged vouches that the column already holds the right key.
void TkbmCommon::UpdateSlot(std::size_t Slot, bool Values, std::uint64_t Unchanged) {
    if (Slot >= FSlotStates.size()) {
        // A new slot: every column grows with it (amortised, as the list does).
        const std::size_t Slots = FRecords.size();
        FSlotStates.resize(Slots, ssNone);
        for (const auto& C : FKeyColumns) {
            C->Keys.resize(Slots, 0);
            C->Kinds.resize(Slots, kkNull);
        }
        for (const auto& C : FTextKeyColumns) {
            C->Offsets.resize(Slots, 0);
            C->Lengths.resize(Slots, C->Joined() ? 0 : TTextKeyColumn::NullKey);
        }
    }
    FSlotStates[Slot] = SlotStateOf(Slot);
    if (!Values) return;
    for (const auto& C : FKeyColumns) {
        if (C->Kinds[Slot] == kkUnordered) --C->Unordered;
        KeyAt(Slot, *C, C->Kinds[Slot], C->Keys[Slot]);
        if (C->Kinds[Slot] == kkUnordered) ++C->Unordered;
    }
    for (std::size_t I = 0; I < FTextKeyColumns.size(); Unchanged >>= 1)
        if ((Unchanged & 1) || SetTextKey(Slot, *FTextKeyColumns[I]))
            ++I;
        else // full: its sorts read the records again
            FTextKeyColumns.erase(FTextKeyColumns.begin() + static_cast<std::ptrdiff_t>(I));
    if (!HasColumns()) FSlotStates.clear();
}

// Ignores buffers and duplicates: they may carry a valid RecordID, but the slot holds another
// record, whose keys must not be replaced by theirs.
void TkbmCommon::NoteStoredRecord(const TkbmRecord* Rec, bool Values, std::uint64_t Unchanged) {
    if (!Rec || Rec->RecordID < 0) return;
    const auto Slot = static_cast<std::size_t>(Rec->RecordID);
    if (Slot < FRecords.size() && FRecords[Slot] == Rec) UpdateSlot(Slot, Values, Unchanged);
}

// A consistency check that makes every key again from the records and compares it with the
// columns, along with the states and the unordered counts. Its cost grows with records times
// columns. It uses a key buffer of its own, as FKeyScratch belongs to SetTextKey.
bool TkbmCommon::KeyColumnsAgree() const {
    if (!HasColumns()) return FSlotStates.empty();
    if (FSlotStates.size() != FRecords.size()) return false;
    for (const auto& C : FTextKeyColumns)
        if (C->Collation && C->Collation != ByteCollationOf(static_cast<LCID>(FLocaleID))) return false;
    std::string Key;
    for (std::size_t S = 0; S < FRecords.size(); ++S) {
        if (FSlotStates[S] != SlotStateOf(S)) return false;
        for (const auto& C : FKeyColumns) {
            Byte Kind;
            std::uint64_t Key;
            KeyAt(S, *C, Kind, Key);
            if (C->Kinds.size() != FRecords.size() || C->Kinds[S] != Kind || C->Keys[S] != Key) return false;
        }
        for (const auto& C : FTextKeyColumns) {
            if (C->Lengths.size() != FRecords.size() || C->Offsets.size() != FRecords.size()) return false;
            if (TextKeyAt(S, *C, Key) != kkValue) {
                if (C->Lengths[S] != TTextKeyColumn::NullKey) return false;
                continue;
            }
            if (C->Lengths[S] != Key.size() || C->Offsets[S] + Key.size() > C->Bytes.size() ||
                C->Bytes.compare(C->Offsets[S], Key.size(), Key) != 0)
                return false;
        }
    }
    for (const auto& C : FKeyColumns)
        if (C->Unordered != std::count(C->Kinds.begin(), C->Kinds.end(), Byte(kkUnordered))) return false;
    for (const auto& C : FTextKeyColumns)
        if (C->Joined() &&
            C->Unordered != std::count(C->Lengths.begin(), C->Lengths.end(), TTextKeyColumn::NullKey))
            return false;
    return true;
}

// --- attached tables --------------------------------------------------------------

void TkbmCommon::AttachDataSet(TkbmCustomMemTable* Table) {
    TkbmLockGuard Guard(this);
    for (std::size_t I = 0; I < FTables.size(); ++I)
        if (!FTables[I]) {
            FTables[I] = Table;
            Table->SetAttachIndex(static_cast<Integer>(I));
            return;
        }
    // Filling a free entry needs no closed tables, but a longer list does: FAttachMaxCount sets
    // the size of the bookmark area in each record, so records of open tables would no longer
    // match it.
    if (IsAnyTableActive()) throw EMemTableError("Table must be closed for this operation.");
    FTables.push_back(Table);
    Table->SetAttachIndex(static_cast<Integer>(FTables.size()) - 1);
    FAttachMaxCount = static_cast<Integer>(FTables.size());
}

// The entry is emptied, not removed, because the other tables' attach indexes are positions in
// this list. The free entry goes to the next table that attaches.
void TkbmCommon::DetachDataSet(TkbmCustomMemTable* Table) {
    TkbmLockGuard Guard(this);
    for (TkbmCustomMemTable*& T : FTables)
        if (T == Table) T = nullptr;
}

// Allowed only while no table is active, since the next BuildLayout sizes the bookmark area by
// this count. Shrinking is refused if an entry to be cut off is in use, even when there are free
// entries before it.
void TkbmCommon::SetAttachMaxCount(Integer Value) {
    TkbmLockGuard Guard(this);
    if (Value == FAttachMaxCount) return;
    if (Value < 1) throw ERangeError("Invalid argument.");
    if (IsAnyTableActive()) throw EMemTableError("Table must be closed for this operation.");
    // Entries beyond the new count lose their tables' places.
    for (std::size_t I = static_cast<std::size_t>(Value); I < FTables.size(); ++I)
        if (FTables[I]) throw EMemTableError("Children are attached to this table.");
    FTables.resize(static_cast<std::size_t>(Value), nullptr);
    FAttachMaxCount = Value;
}

TkbmCustomMemTable* TkbmCommon::GetAttachedTable(Integer Index) const {
    if (Index < 0 || Index >= GetAttachedCount()) return nullptr;
    return FTables[static_cast<std::size_t>(Index)];
}

bool TkbmCommon::IsAnyTableActive() const {
    for (TkbmCustomMemTable* T : FTables)
        if (T && T->GetActive()) return true;
    return false;
}

void TkbmCommon::CloseTables(TkbmCustomMemTable* Except) {
    TkbmLockGuard Guard(this);
    // The loop runs over a copy, because closing a table may attach or detach tables and so change
    // FTables under the iterator.
    for (TkbmCustomMemTable* T : std::vector<TkbmCustomMemTable*>(FTables))
        if (T && T != Except && T->GetActive()) T->Close();
}

void TkbmCommon::RefreshTables(TkbmCustomMemTable* Except) {
    TkbmLockGuard Guard(this);
    // Only tables that are browsing are refreshed; one that is being edited or inserted into is
    // left as it is.
    for (TkbmCustomMemTable* T : std::vector<TkbmCustomMemTable*>(FTables))
        if (T && T != Except && T->GetActive() && T->GetState() == dsBrowse) T->Refresh();
}

// Each open table is prepared while the records still exist, and only then are they freed.
void TkbmCommon::EmptyStore() {
    TkbmLockGuard Guard(this);
    for (TkbmCustomMemTable* T : std::vector<TkbmCustomMemTable*>(FTables))
        if (T && T->GetActive()) T->PrepareForEmpty();
    Clear();
}

void TkbmCommon::RebuildIndexes() {
    for (TkbmCustomMemTable* T : std::vector<TkbmCustomMemTable*>(FTables))
        if (T && T->GetActive()) T->RebuildAllIndexes();
}

// Unlike its neighbours it walks FTables itself, so the called method must not attach a table: the
// list could grow and invalidate the iterator.
void TkbmCommon::MarkIndexesDirty() {
    for (TkbmCustomMemTable* T : FTables)
        if (T && T->GetActive()) T->MarkAllIndexesDirty();
}

void TkbmCommon::UpdateIndexes() {
    for (TkbmCustomMemTable* T : std::vector<TkbmCustomMemTable*>(FTables))
        if (T && T->GetActive()) T->UpdateAllIndexes();
}

// Passes a record change to every table with an open cursor, the one that made it included. Pos is
// a position in that table's own order and means nothing to the others, which get -1.
void TkbmCommon::PropagateChange(TkbmIndexUpdateOp Op, TkbmCustomMemTable* Table, Integer Pos,
                                 TkbmRecord* NewRec, TkbmRecord* OldRec) {
    TkbmLockGuard Guard(this);
    for (TkbmCustomMemTable* T : FTables)
        if (T && T->IsCursorOpenPublic())
            T->MaintainIndexes(Op, T == Table, T == Table ? Pos : -1, NewRec, OldRec);
}

// --- settings ---------------------------------------------------------------

void TkbmCommon::SetLocaleID(Integer Value) {
    TkbmLockGuard Guard(this);
    const Integer Was = FLocaleID;
    FLocaleID = Value;
    // The locale number is split by bits: 0x10407 gives sort 1, language 0x07 and sublanguage
    // 0x0407 >> 10 = 1. The other setters join it again as (1 << 16) | (1 << 10) | 7.
    FSortID = (Value >> 16) & 0xF;
    FLanguageID = Value & 0xFF;
    FSubLanguageID = ((Value & 0xFFFF) >> 10) & 0xFF;
    LocaleChanged(Was);
}

void TkbmCommon::SetLanguageID(Integer Value) {
    TkbmLockGuard Guard(this);
    // The old number must be kept before the new one is put together, as LocaleChanged does
    // nothing when the two are equal.
    const Integer Was = FLocaleID;
    FLanguageID = Value;
    FLocaleID = (FSortID << 16) | (((FSubLanguageID << 10) | FLanguageID) & 0xFFFF);
    LocaleChanged(Was);
}

void TkbmCommon::SetSortID(Integer Value) {
    TkbmLockGuard Guard(this);
    const Integer Was = FLocaleID;
    FSortID = Value;
    FLocaleID = (FSortID << 16) | (((FSubLanguageID << 10) | FLanguageID) & 0xFFFF);
    LocaleChanged(Was);
}

void TkbmCommon::SetSubLanguageID(Integer Value) {
    TkbmLockGuard Guard(this);
    const Integer Was = FLocaleID;
    FSubLanguageID = Value;
    FLocaleID = (FSortID << 16) | (((FSubLanguageID << 10) | FLanguageID) & 0xFFFF);
    LocaleChanged(Was);
}

void TkbmCommon::LocaleChanged(Integer Was) {
    // Text indexes follow the locale's collation, and searches expect the
    // order they are in: another locale sorts them again.
    if (FLocaleID == Was) return;
    // The text keys were made by the old collation.
    FTextKeyColumns.clear();
    if (!HasColumns()) FSlotStates.clear();
    for (TkbmCustomMemTable* T : std::vector<TkbmCustomMemTable*>(FTables))
        if (T && T->GetActive()) T->ResortIndexes();
}

void TkbmCommon::SetAutoIncMin(Integer Value) {
    TkbmLockGuard Guard(this);
    FAutoIncMin = Value;
    // Keeps the maximum no lower than one below the minimum: setting a minimum of 100 while the
    // maximum is 0 makes it 99. A maximum already at or above the new minimum is not changed.
    if (FAutoIncMax < Value) FAutoIncMax = Value - 1;
}

// --- versions ------------------------------------------------------------------

void TkbmCommon::CommitPass() {
    // Makes the changes of the current level part of the level below: the older version is dropped
    // and the record's level lowered by one. Records of other levels are skipped.
    // FTransactionLevel itself is not changed here.
    TkbmLockGuard Guard(this);
    for (TkbmRecord* Rec : FRecords) {
        if (!Rec || Rec->TransactionLevel != FTransactionLevel) continue;
        if (Rec->PrevRecordVersion) {
            FreeRecord(Rec->PrevRecordVersion, true, true);
            Rec->PrevRecordVersion = nullptr;
        }
        --Rec->TransactionLevel;
    }
}

// Undoes the changes made at the current level, slot by slot, and works out FContentsChanged anew
// from what remains. The tables' indexes are not adjusted here.
void TkbmCommon::RollbackPass() {
    TkbmLockGuard Guard(this);
    FContentsChanged = false;
    for (std::size_t I = 0; I < FRecords.size(); ++I) {
        // A record may have been changed several times at this level. If two versions of level 1
        // lie above one of level 0, two rounds bring back the version of level 0, and the loop
        // ends as its level differs.
        while (FRecords[I] && FRecords[I]->TransactionLevel == FTransactionLevel) {
            TkbmRecord* Rec = FRecords[I];
            if (Rec->UpdateStatus == usUnmodified) break;
            if (Rec->UpdateStatus == usModified || Rec->UpdateStatus == usDeleted) {
                TkbmRecord* Prev = Rec->PrevRecordVersion;
                if (Rec->UpdateStatus == usDeleted && FDeletedCount > 0) --FDeletedCount;
                if (Prev) {
                    // The older version now becomes the stored record, so it needs the mark and
                    // the index of its slot; ReleaseRecordSlot and FreeRecord depend on them.
                    Prev->Flag |= kbmrfInTable;
                    Prev->RecordID = static_cast<Integer>(I);
                }
                FRecords[I] = Prev;
                // The versions are not freed along with it, since the previous one has just taken
                // the slot.
                FreeRecord(Rec, true, false);
                if (!Prev) {
                    FFreeSlots.push_back(static_cast<Integer>(I));
                    break;
                }
                continue;
            }
            // Inserted at this level: the slot becomes free again.
            FreeRecord(Rec, true, true);
            FFreeSlots.push_back(static_cast<Integer>(I));
            FRecords[I] = nullptr;
            break;
        }
        if (FRecords[I] && FRecords[I]->UpdateStatus != usUnmodified) FContentsChanged = true;
        // Noted once, after the slot has reached its final content, so the keys are made from the
        // record that stays.
        NoteSlot(I);
    }
}
