/*
 * Keeps the values of many records in packed byte buffers laid out by a list of definitions.
 * Ordinary records count up from 0 and take buffers from a pool; internal records have negative
 * numbers, heap buffers and a mirrored list of definitions. A read or write picks the list by the
 * sign of the record number, then finds the buffer and the cell at the definition's offset. When
 * definitions change, existing cells must be moved or freed while their old offsets are still
 * known. A bulk load runs between BeginReadAll and EndReadAll, so that LoadRecord can reuse one
 * prepared list of steps.
 */
#include "ui/data/cxDataStorage.h"

#include "platform/os/HeapPolicy.h"
#include "platform/rtl/AddressCheck.h"
#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Bit 0 of an internal record's header byte. AddInternalRecord sets it and takes a slot without it
// as free.
constexpr Byte InternalRecordInUse = 1;

// Gives a zeroed heap buffer, to be released with std::free. At least one byte is asked for,
// because calloc of size 0 may return null, which would be mistaken here for a lack of memory.
Byte* AllocBuffer(Integer Size) {
    Byte* B = static_cast<Byte*>(std::calloc(1, static_cast<std::size_t>(std::max(Size, 1))));
    if (!B) throw EOutOfMemory("Out of memory");
    return B;
}

void ListIndexError(Integer Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

} // namespace

// --- TcxValueDef -----------------------------------------------------------

TcxValueDef::TcxValueDef(TcxValueDefs* AOwner, TcxValueTypeClass AValueType)
    : FOwner(AOwner), FValueType(AValueType) {}

// Remove frees this definition's cells in every buffer, so the owner list and its storage must
// still be alive here. A definition already taken off its list has a null FOwner and skips the
// step.
TcxValueDef::~TcxValueDef() {
    if (FOwner) FOwner->Remove(this);
}

// A definition without the keep flag is still kept as long as the storage is not limited to
// flagged values. Flipping that storage setting can therefore change the answer for many
// definitions at once.
bool TcxValueDef::IsKept() const {
    return FKeepValue || !FOwner->GetStorage()->GetStoreFlaggedValuesOnly();
}

// Takes over what the source effectively keeps, not its raw flags: an unflagged source in a
// storage that keeps everything sets FKeepValue to true here.
void TcxValueDef::Assign(const TcxValueDef* Source) {
    FKeepValue = Source->IsKept();
    FKeepText = Source->IsTextKept();
}

// The flag changes before the owner is told, so IsKept already gives the new answer in
// ValueDefChanged, while offsets and cell sizes still describe the buffers as they stand.
void TcxValueDef::SetKeepValue(bool Value) {
    if (FKeepValue == Value) return;
    FKeepValue = Value;
    FOwner->Changed(this, false);
}

void TcxValueDef::SetKeepText(bool Value) {
    if (FKeepText == Value) return;
    FKeepText = Value;
    FOwner->Changed(this, true);
}

// The stored link of an internal definition is its ordinary twin, so the answer is fetched from
// there and follows later SetLink calls on the twin. A link that is not a definition gives nil.
TObject* TcxInternalValueDef::GetLink() const {
    const TcxValueDef* Ordinary = dynamic_cast<const TcxValueDef*>(FLink);
    return Ordinary ? Ordinary->GetLink() : nullptr;
}

// --- TcxValueDefs ----------------------------------------------------------

TcxValueDefs::TcxValueDefs(TcxDataStorage* AStorage, bool AInternal)
    : FStorage(AStorage), FInternal(AInternal) {
    // Lays out the empty list at once, so the record size is 1, the header byte, before any
    // definition is added. The storage may still be under construction, so DefsChanged must work
    // from the list it is handed.
    FStorage->DefsChanged(this);
}

TcxValueDefs::~TcxValueDefs() {
    Clear();
}

void TcxValueDefs::Changed(TcxValueDef* Def, bool Relayout) {
    FStorage->ValueDefChanged(Def, Relayout);
}

TcxValueDef* TcxValueDefs::CreateValueDef(TcxValueTypeClass AValueType) {
    return new TcxValueDef(this, AValueType);
}

// Gives each definition its offset in list order. From offset 1, two kept definitions with 4 and 8
// byte values and no texts stand at 1 and 6, and the record size is 15. Only the numbers change
// here; existing buffers have to be brought into line by the caller.
void TcxValueDefs::Layout(Integer StartOffset) {
    FStartOffset = StartOffset;
    Integer Offset = StartOffset;
    for (TcxValueDef* D : FItems) {
        D->FOffset = Offset;
        // Set for definitions that are not kept as well, since ValueDefChanged needs the value
        // size to tell whether an old cell had a text behind it.
        D->FValueSize = D->FValueType->CellSize();
        if (D->IsKept()) {
            D->FCellSize = 1 + D->FValueSize + (D->IsTextKept() ? Integer(sizeof(void*)) : 0);
            Offset += D->FCellSize;
        } else {
            // Takes no room, so the next kept definition gets the same offset. The offset of a
            // definition that is not kept must not be used to reach a cell.
            D->FCellSize = 0;
        }
    }
    FRecordSize = Offset;
}

// Existing records get a Null cell for the new definition at their end. The steps depend on their
// order: buffers grow while FRecordSize is still the old size, and only then does the definition
// join the list.
TcxValueDef* TcxValueDefs::Add(TcxValueTypeClass AValueType, bool AKeepValue, TObject* ALink,
                               bool AKeepText) {
    TcxValueDef* Def = CreateValueDef(AValueType);
    Def->FLink = ALink;
    Def->FKeepValue = AKeepValue;
    Def->FKeepText = AKeepText;
    // Adding to the ordinary list also adds a twin to the internal one, where IsInternal stops the
    // recursion. The twin is flagged as kept because in ~TcxValueDef the override of IsKept no
    // longer applies, and RemoveCells must still see a kept definition to free its cells.
    if (!IsInternal()) FStorage->GetInternalValueDefs()->Add(AValueType, true, Def, AKeepText);
    // Size it where it will stand: after the last definition.
    Def->FOffset = FRecordSize;
    Def->FValueSize = AValueType->CellSize();
    Def->FCellSize =
        Def->IsKept() ? 1 + Def->FValueSize + (Def->IsTextKept() ? Integer(sizeof(void*)) : 0) : 0;
    FStorage->InsertCells(this, Def);
    FItems.push_back(Def);
    FStorage->DefsChanged(this);
    return Def;
}

// The definition stays in the list, with its old offset, until its cells are gone: RemoveCells
// counts it among the kept ones and relies on that offset. One that is not in the list is ignored.
void TcxValueDefs::Remove(TcxValueDef* Def) {
    auto It = std::find(FItems.begin(), FItems.end(), Def);
    if (It == FItems.end()) return;
    // The twin is found by the address of Def, so it has to go while Def still exists.
    if (!IsInternal()) FStorage->GetInternalValueDefs()->RemoveByLink(Def);
    FStorage->RemoveCells(this, Def);
    FItems.erase(std::find(FItems.begin(), FItems.end(), Def));
    // Keeps the destructor from coming back here if the definition was removed without being
    // deleted.
    Def->FOwner = nullptr;
    FStorage->DefsChanged(this);
}

// Each delete makes the definition erase itself from FItems through Remove, which is what ends the
// loop.
void TcxValueDefs::Clear() {
    while (!FItems.empty())
        delete FItems.back();
}

Integer TcxValueDefs::GetKeptCount() const {
    return static_cast<Integer>(
        std::count_if(FItems.begin(), FItems.end(), [](TcxValueDef* D) { return D->IsKept(); }));
}

TcxValueDef* TcxInternalValueDefs::CreateValueDef(TcxValueTypeClass AValueType) {
    return new TcxInternalValueDef(this, AValueType);
}

TcxValueDef* TcxInternalValueDefs::FindByLink(const TcxValueDef* Def) const {
    // Twins are appended in the order of their ordinary definitions, and Clear deletes from the
    // back, so searching from the end normally finds the twin at once during a clear.
    for (auto It = FItems.rbegin(); It != FItems.rend(); ++It)
        if ((*It)->GetLinkObject() == Def) return *It;
    return nullptr;
}

// Deleting the twin runs its own Remove on the internal list. Where there is no twin, this deletes
// a null pointer, which does nothing.
void TcxInternalValueDefs::RemoveByLink(const TcxValueDef* Def) {
    delete FindByLink(Def);
}

// --- TcxValueDefReader -----------------------------------------------------

AnsiString TcxValueDefReader::GetDisplayText(TcxValueDef*) {
    // The base reader answers with empty text, Null and no skipping, so a derived reader overrides
    // just what it can supply.
    return AnsiString();
}
Variant TcxValueDefReader::GetValue(TcxValueDef*) {
    return Null();
}
bool TcxValueDefReader::SkipValueDef(TcxValueDef*) {
    return false;
}

// --- TcxRecordBufferList ---------------------------------------------------

void TcxRecordBufferList::MoveGapTo(std::size_t Index) {
    if (Index < FGapStart) {
        const std::size_t N = FGapStart - Index;
        std::memmove(&FItems[FGapEnd - N], &FItems[Index], N * sizeof(Byte*));
        FGapStart -= N;
        FGapEnd -= N;
    } else if (Index > FGapStart) {
        const std::size_t N = Index - FGapStart;
        std::memmove(&FItems[FGapStart], &FItems[FGapEnd], N * sizeof(Byte*));
        FGapStart += N;
        FGapEnd += N;
    }
}

void TcxRecordBufferList::Insert(Integer Index, Byte* Buffer) {
    // At most one past the last: a record goes between records or after them.
    KELDRO_ASSERT_INDEX(Index, GetCount() + 1);
    // An empty gap means there is no spare slot. The array then grows by half its size, or by 16
    // if that is more: 100 full slots gain 50.
    if (FGapStart == FGapEnd) {
        // Open a gap at the end; appends then cost nothing more.
        MoveGapTo(FItems.size());
        const std::size_t Grow = std::max<std::size_t>(16, FItems.size() / 2);
        FItems.resize(FItems.size() + Grow, nullptr);
        FGapStart = FItems.size() - Grow;
        FGapEnd = FItems.size();
    }
    MoveGapTo(static_cast<std::size_t>(Index));
    FItems[FGapStart++] = Buffer;
}

void TcxRecordBufferList::Reserve(std::size_t Count) {
    const std::size_t Gap = FGapEnd - FGapStart;
    // Spare room counts only if it lies at the end, where appended records go; a gap left in the
    // middle by a deletion is moved there first.
    if (Gap >= Count && FGapEnd == FItems.size()) return;
    // The gap moves to the end and grows to Count at once.
    MoveGapTo(FItems.size() - Gap);
    if (Gap < Count) FItems.resize(FItems.size() + Count - Gap, nullptr);
    FGapEnd = FItems.size();
}

// Drops the entry by widening the gap over it. The list does not own buffers, so the caller frees
// the buffer first. After Delete(9), Delete(8) has a single entry to shift.
void TcxRecordBufferList::Delete(Integer Index) {
    KELDRO_ASSERT_INDEX(Index, GetCount());
    MoveGapTo(static_cast<std::size_t>(Index));
    FItems[FGapEnd++] = nullptr;
}

void TcxRecordBufferList::Clear() {
    FItems.clear();
    FGapStart = FGapEnd = 0;
}

// --- TcxRecordBufferPool ---------------------------------------------------

namespace {

// Blocks double up to this many bytes, then stay there: few allocations for
// large sets without holding much unused room for small ones.
constexpr std::size_t FirstBlockSlots = 64;
constexpr std::size_t MaxBlockBytes = std::size_t(1) << 20;

} // namespace

// Rounds each slot up to whole pointers, so that a free slot can hold the link to the next one: 13
// bytes take a 16 byte slot where pointers have 8. The buffer size itself stays unrounded, as
// NewBuffer compares it with the record size.
TcxRecordBufferPool::TcxRecordBufferPool(Integer BufferSize) : FBufferSize(std::max(BufferSize, 1)) {
    const std::size_t Word = sizeof(Byte*);
    FSlotSize = (static_cast<std::size_t>(FBufferSize) + Word - 1) / Word * Word;
}

TcxRecordBufferPool& TcxRecordBufferPool::operator=(TcxRecordBufferPool&& Other) noexcept {
    if (this != &Other) {
        // Gives back raw memory without looking into the buffers. What their cells own must have
        // been freed or carried over to other buffers before.
        ReleaseBlocks();
        Swap(Other);
    }
    return *this;
}

void TcxRecordBufferPool::Swap(TcxRecordBufferPool& Other) noexcept {
    std::swap(FBufferSize, Other.FBufferSize);
    std::swap(FSlotSize, Other.FSlotSize);
    FBlocks.swap(Other.FBlocks);
    std::swap(FNext, Other.FNext);
    std::swap(FEnd, Other.FEnd);
    std::swap(FFree, Other.FFree);
    std::swap(FFreeCount, Other.FFreeCount);
    std::swap(FLive, Other.FLive);
    std::swap(FCapacity, Other.FCapacity);
}

// FNext and FEnd describe a single block, so the unused slots of the current one would be lost
// unless they went onto the free list. If the allocation below then fails, those slots are still
// counted and usable.
void TcxRecordBufferPool::AddBlock(std::size_t Slots) {
    // What is left of the current block joins the free list first.
    while (FNext != FEnd) {
        UnpoisonMemory(FNext, sizeof FFree);
        std::memcpy(FNext, &FFree, sizeof FFree);
        FFree = FNext;
        ++FFreeCount;
        FNext += FSlotSize;
    }
    // Makes room for the pointer before the block is allocated, so push_back cannot throw and leak
    // the block.
    FBlocks.reserve(FBlocks.size() + 1);
    Byte* Block = static_cast<Byte*>(std::malloc(Slots * FSlotSize));
    if (!Block) throw EOutOfMemory("Out of memory");
    FBlocks.push_back(Block);
    PoisonMemory(Block, Slots * FSlotSize);
    FNext = Block;
    FEnd = Block + Slots * FSlotSize;
    FCapacity += Slots;
}

void TcxRecordBufferPool::ReleaseBlocks() {
    for (Byte* Block : FBlocks)
        std::free(Block);
    FBlocks.clear();
    FNext = FEnd = FFree = nullptr;
    // The buffer and slot sizes are left alone, so the pool can hand out buffers of the same size
    // again.
    FFreeCount = FLive = FCapacity = 0;
}

void TcxRecordBufferPool::Reserve(std::size_t Count) {
    const std::size_t Room = FFreeCount + static_cast<std::size_t>(FEnd - FNext) / FSlotSize;
    // Only the shortfall is allocated. With 10 slots free and 25 wanted, a block of 15 is added,
    // and the 10 stay usable through the free list.
    if (Room < Count) AddBlock(Count - Room);
}

// Freed slots go first, then the current block, then a new one. Each new block is as large as all
// the blocks so far, which gives 64, 64, 128, 256 slots and so on up to the byte limit, but at
// least one slot however large the record.
Byte* TcxRecordBufferPool::Alloc() {
    Byte* B;
    if (FFree) {
        B = FFree;
        // The link can be read before the slot is unpoisoned, because Free and AddBlock leave the
        // link bytes of a free slot accessible.
        std::memcpy(&FFree, B, sizeof FFree);
        --FFreeCount;
    } else {
        if (FNext == FEnd)
            AddBlock(std::max<std::size_t>(
                1, std::min(std::max(FCapacity, FirstBlockSlots), MaxBlockBytes / FSlotSize)));
        B = FNext;
        FNext += FSlotSize;
    }
    ++FLive;
    UnpoisonMemory(B, static_cast<std::size_t>(FBufferSize));
    PoisonMemory(B + FBufferSize, FSlotSize - static_cast<std::size_t>(FBufferSize));
    // Reused slots still hold old bytes and new blocks come from malloc. Zeroing turns every null
    // byte to Null and every text pointer to nil.
    std::memset(B, 0, static_cast<std::size_t>(FBufferSize));
    return B;
}

// Freeing the last live buffer releases every block, so no pointer into the pool may be used
// afterwards. The cells must have been freed already, because the link overwrites the start of the
// buffer.
void TcxRecordBufferPool::Free(Byte* Buffer) {
    if (--FLive == 0) {
        ReleaseBlocks();
        return;
    }
    UnpoisonMemory(Buffer, sizeof FFree);
    std::memcpy(Buffer, &FFree, sizeof FFree);
    PoisonMemory(Buffer + sizeof FFree, FSlotSize - sizeof FFree);
    FFree = Buffer;
    ++FFreeCount;
}

// --- TcxTextRoom ------------------------------------------------------------

namespace {

// Blocks double from this many slots up to the largest, as the record pool's.
constexpr std::size_t FirstTextSlots = 64;
constexpr std::size_t MaxTextSlots = 16384;

} // namespace

// Slots are handed out strictly in order and never taken back singly. Blocks have 64, 64, 128, 256
// slots and so on, up to the limit.
void* TcxTextRoom::Alloc() {
    if (FNext == FEnd) {
        const std::size_t Slots = std::min(MaxTextSlots, std::max(FirstTextSlots, FCapacity));
        FBlocks.reserve(FBlocks.size() + 1);
        // Not zeroed: a slot is written when a text is placed in it.
        FBlocks.push_back(std::unique_ptr<TSlot[]>(new TSlot[Slots]));
        FNext = FBlocks.back().get();
        FEnd = FNext + Slots;
        FCapacity += Slots;
    }
    return FNext++;
}

void TcxTextRoom::Release() {
    // The slots are plain bytes, so no AnsiString destructor runs here.
    FBlocks.clear();
    FNext = FEnd = nullptr;
    FCapacity = 0;
}

// --- TcxDataStorage --------------------------------------------------------

TcxDataStorage::TcxDataStorage() {
    // The internal list comes first because adding an ordinary definition reaches into it at once.
    FInternalValueDefs = std::make_unique<TcxInternalValueDefs>(this);
    FValueDefs = std::make_unique<TcxValueDefs>(this);
}

TcxDataStorage::~TcxDataStorage() {
    // Set before anything is torn down, so code called from here on, such as the
    // OnClearInternalRecords handler, can ask IsDestroying.
    FDestroying = true;
    Clear(false);
    // Each ordinary definition deletes its twin on the way out, so the internal list has to
    // outlive the ordinary one.
    FValueDefs.reset();
    FInternalValueDefs.reset();
}

// Recomputes offsets and drops the prepared load steps, which hold copies of the old offsets.
// Callers deal with the cells in existing buffers themselves.
void TcxDataStorage::DefsChanged(TcxValueDefs* Defs) {
    ForgetReadAllSteps();
    Defs->Layout(1);
}

// Rebuilds every buffer of the list after a keep flag changed. Old offsets and sizes are noted
// first, then the new layout is made, then cells are carried over or freed. Turning on the text of
// a 4 byte value with 8 byte pointers grows its cell from 5 to 13 bytes and moves the later cells
// back by 8.
void TcxDataStorage::ValueDefChanged(TcxValueDef* Def, bool) {
    ForgetReadAllSteps();
    TcxValueDefs* Defs = Def->GetOwner();
    if (!Defs) return;
    // A definition keeping its value or text or no longer doing so changes
    // its cell at once: a record must never be read or freed through cells
    // it was not laid out with.
    struct THeld {
        Integer Offset, CellSize;
    };
    std::vector<THeld> Held;
    for (Integer I = 0; I < Defs->GetCount(); ++I)
        Held.push_back({Defs->GetItem(I)->GetOffset(), Defs->GetItem(I)->GetCellSize()});
    const Integer HeldSize = Defs->GetRecordSize();
    DefsChanged(Defs);
    const Integer NewSize = Defs->GetRecordSize();
    auto Move = [&](Byte* Old, Byte* New) {
        std::memset(New, 0, static_cast<std::size_t>(std::max(NewSize, 1)));
        // What stands before the first cell is the record's own.
        const Integer Lead = std::min(HeldSize, NewSize) > 0 ? 1 : 0;
        std::memcpy(New, Old, static_cast<std::size_t>(Lead));
        for (Integer I = 0; I < Defs->GetCount(); ++I) {
            TcxValueDef* D = Defs->GetItem(I);
            const THeld& H = Held[static_cast<std::size_t>(I)];
            const Integer Value = D->GetValueSize();
            // IsKept already speaks for the new state, so the old one is read from the noted size:
            // 0 means not kept, and more than the null byte plus the value means there was a text
            // pointer.
            const bool WasKept = H.CellSize != 0, WasText = H.CellSize > 1 + Value;
            Byte* Cell = Old + H.Offset;
            Byte* Into = New + D->GetOffset();
            // A bitwise copy hands what the cell owns to the new buffer, so the old cell must not
            // be freed as well. Only cells with no place in the new layout are freed.
            if (WasKept) {
                if (D->IsKept())
                    std::memcpy(Into, Cell, static_cast<std::size_t>(1 + Value));
                else if (Cell[0])
                    D->GetValueType()->FreeCell(Cell + 1);
            }
            if (WasText) {
                if (D->IsKept() && D->IsTextKept())
                    std::memcpy(Into + 1 + Value, Cell + 1 + Value, sizeof(void*));
                else
                    D->GetValueType()->FreeTextCell(Cell + 1 + Value);
            }
        }
    };
    // With no live buffer there is nothing to carry over, and NewBuffer sets up a pool of the
    // right size on the next write.
    if (!Defs->IsInternal()) {
        if (FRecordBufferPool.GetLiveCount() > 0) MoveRecordBuffers(NewSize, Move);
        return;
    }
    // All the room first: once cells start moving, nothing may fail.
    std::vector<Byte*> Fresh;
    ForEachBuffer(Defs, [&](Byte*&) { Fresh.push_back(nullptr); });
    try {
        for (Byte*& B : Fresh)
            B = AllocBuffer(NewSize);
    } catch (...) {
        for (Byte* B : Fresh)
            std::free(B);
        throw;
    }
    // Fresh was filled by walking the same buffers in the same order, so counting along pairs each
    // old buffer with its new one.
    std::size_t Next = 0;
    ForEachBuffer(Defs, [&](Byte*& B) {
        Byte* N = Fresh[Next++];
        Move(B, N);
        std::free(B);
        B = N;
    });
}

TcxValueDefs* TcxDataStorage::ValueDefsFor(Integer RecordIndex) {
    return RecordIndex < 0 ? static_cast<TcxValueDefs*>(FInternalValueDefs.get()) : FValueDefs.get();
}

// Maps a record number to its pointer: -1 is internal slot 0 and -3 is slot 2. Numbers out of
// range raise EListError. The reference is good only until the list grows or its gap moves.
Byte*& TcxDataStorage::BufferSlot(Integer RecordIndex) {
    if (RecordIndex < 0) {
        const std::size_t Slot = static_cast<std::size_t>(-(static_cast<Int64>(RecordIndex) + 1));
        if (Slot >= FInternalRecordBuffers.size()) ListIndexError(RecordIndex);
        return FInternalRecordBuffers[Slot];
    }
    if (RecordIndex >= FRecordBuffers.GetCount()) ListIndexError(RecordIndex);
    return FRecordBuffers.At(RecordIndex);
}

Byte* TcxDataStorage::Buffer(Integer RecordIndex) {
    return BufferSlot(RecordIndex);
}

// The pool can be replaced only while it has no live buffers. With live ones its size already
// fits, because layout changes move them all into a pool of the new size.
Byte* TcxDataStorage::NewBuffer(TcxValueDefs* Defs) {
    if (Defs->IsInternal()) return AllocBuffer(Defs->GetRecordSize());
    if (FRecordBufferPool.GetBufferSize() != std::max(Defs->GetRecordSize(), 1) &&
        FRecordBufferPool.GetLiveCount() == 0)
        FRecordBufferPool = TcxRecordBufferPool(Defs->GetRecordSize());
    return FRecordBufferPool.Alloc();
}

// For writing: a record gets its buffer here on first use. Reads go through Buffer instead, so
// that looking at an empty record allocates nothing.
Byte* TcxDataStorage::CheckBuffer(Integer RecordIndex) {
    Byte*& B = BufferSlot(RecordIndex);
    if (!B) B = NewBuffer(ValueDefsFor(RecordIndex));
    return B;
}

// Finds the definition whose offsets fit the record. Internal records accept an internal
// definition or an ordinary one, which is swapped for its twin; ordinary records accept only their
// own, and nil comes back for anything else.
TcxValueDef* TcxDataStorage::Resolve(Integer RecordIndex, TcxValueDef* Def) {
    if (!Def) return nullptr;
    if (RecordIndex < 0) {
        if (Def->GetOwner() == FInternalValueDefs.get()) return Def;
        return FInternalValueDefs->FindByLink(Def);
    }
    return Def->GetOwner() == FValueDefs.get() ? Def : nullptr;
}

// Frees what the cells own, then the buffer. The current offsets and keep flags guide the walk, so
// this must run before a layout change takes effect. The record itself remains, without a buffer.
void TcxDataStorage::FreeBuffer(Byte*& B, TcxValueDefs* Defs) {
    Byte* Buf = B;
    B = nullptr;
    if (!Buf) return;
    for (Integer I = 0; I < Defs->GetCount(); ++I) {
        TcxValueDef* D = Defs->GetItem(I);
        if (!D->IsKept()) continue;
        Byte* Cell = Buf + D->GetOffset();
        // A value is freed only where the null byte says there is one. The text has no such mark
        // and can exist beside a Null value, so its cell is handled separately.
        if (Cell[0]) D->GetValueType()->FreeCell(Cell + 1);
        if (D->IsTextKept()) D->GetValueType()->FreeTextCell(Cell + 1 + D->GetValueSize());
    }
    if (Defs->IsInternal()) {
        std::free(Buf);
        return;
    }
    FRecordBufferPool.Free(Buf);
    // The last buffer held the last placed text.
    if (FRecordBufferPool.GetLiveCount() == 0) FTextRoom.Release();
}

// Copy takes over or frees everything the old buffer's cells own, since the old buffers are not
// freed one by one. Records without a buffer stay without one.
template <class F> void TcxDataStorage::MoveRecordBuffers(Integer NewSize, F&& Copy) {
    TcxRecordBufferPool Next(NewSize);
    // All the room first: once buffers start moving, nothing may fail.
    Next.Reserve(FRecordBufferPool.GetLiveCount());
    for (Integer I = 0; I < FRecordBuffers.GetCount(); ++I) {
        Byte*& B = FRecordBuffers.At(I);
        if (!B) continue;
        Byte* N = Next.Alloc();
        Copy(B, N);
        B = N;
    }
    // The assignment gives back all the old blocks in one go. By now every record points into the
    // new pool.
    FRecordBufferPool = std::move(Next);
}

// Fn gets the pointer by reference, so it may replace the buffer or set it to nil. Records without
// a buffer are passed over.
template <class F> void TcxDataStorage::ForEachBuffer(TcxValueDefs* Defs, F&& Fn) {
    if (Defs->IsInternal()) {
        for (Byte*& B : FInternalRecordBuffers)
            if (B) Fn(B);
    } else {
        for (Integer I = 0; I < FRecordBuffers.GetCount(); ++I) {
            Byte*& B = FRecordBuffers.At(I);
            if (B) Fn(B);
        }
    }
}

void TcxDataStorage::FreeAllBuffers(TcxValueDefs* Defs) {
    ForEachBuffer(Defs, [&](Byte*& B) { FreeBuffer(B, Defs); });
}

// Runs before Def joins the list, so GetRecordSize is still the old size and the new cell goes
// right behind it. Zero bytes there mean Null and no text; the pool supplies them, while realloc
// leaves them to be set.
void TcxDataStorage::InsertCells(TcxValueDefs* Defs, TcxValueDef* Def) {
    const Integer Grow = Def->GetCellSize();
    if (Grow == 0) return;
    const Integer OldSize = Defs->GetRecordSize();
    if (!Defs->IsInternal()) {
        MoveRecordBuffers(OldSize + Grow, [&](const Byte* Old, Byte* New) {
            std::memcpy(New, Old, static_cast<std::size_t>(OldSize));
        });
        return;
    }
    ForEachBuffer(Defs, [&](Byte*& B) {
        Byte* N = static_cast<Byte*>(std::realloc(B, static_cast<std::size_t>(OldSize + Grow)));
        if (!N) throw EOutOfMemory("Out of memory");
        std::memset(N + OldSize, 0, static_cast<std::size_t>(Grow));
        B = N;
    });
}

// Cuts one cell out of every buffer. With a record size of 14 and a 5 byte cell at offset 6, the 3
// bytes behind it move from 11 to 6 and 9 bytes remain.
void TcxDataStorage::RemoveCells(TcxValueDefs* Defs, TcxValueDef* Def) {
    if (!Def->IsKept()) return;
    // Def is still counted here, so fewer than two means it is the last kept definition. The
    // buffers would hold no values without it and are dropped altogether.
    if (Defs->GetKeptCount() < 2) {
        FreeAllBuffers(Defs);
        return;
    }
    const Integer Offset = Def->GetOffset(), Size = Def->GetCellSize();
    const Integer RecordSize = Defs->GetRecordSize();
    if (!Defs->IsInternal()) {
        MoveRecordBuffers(RecordSize - Size, [&](Byte* Old, Byte* New) {
            Byte* Cell = Old + Offset;
            if (Cell[0]) Def->GetValueType()->FreeCell(Cell + 1);
            if (Def->IsTextKept()) Def->GetValueType()->FreeTextCell(Cell + 1 + Def->GetValueSize());
            std::memcpy(New, Old, static_cast<std::size_t>(Offset));
            std::memcpy(New + Offset, Cell + Size, static_cast<std::size_t>(RecordSize - Offset - Size));
        });
        return;
    }
    ForEachBuffer(Defs, [&](Byte*& B) {
        Byte* Cell = B + Offset;
        if (Cell[0]) Def->GetValueType()->FreeCell(Cell + 1);
        if (Def->IsTextKept()) Def->GetValueType()->FreeTextCell(Cell + 1 + Def->GetValueSize());
        std::memmove(Cell, Cell + Size, static_cast<std::size_t>(RecordSize - Offset - Size));
        // Shrinking in place cannot fail in practice; keep the old block if
        // it does.
        if (Byte* N = static_cast<Byte*>(std::realloc(B, static_cast<std::size_t>(RecordSize - Size)))) B = N;
    });
}

// The new record has no buffer and reads as Null until something is written to it.
Integer TcxDataStorage::AppendRecord() {
    FRecordBuffers.Insert(FRecordBuffers.GetCount(), nullptr);
    return FRecordBuffers.GetCount() - 1;
}

void TcxDataStorage::InsertRecord(Integer Index) {
    if (Index < 0 || Index > FRecordBuffers.GetCount()) ListIndexError(Index);
    FRecordBuffers.Insert(Index, nullptr);
}

void TcxDataStorage::DeleteRecord(Integer Index) {
    // An internal record only gives up its buffer. Its slot stays, so the numbers of the other
    // internal records do not shift, and AddInternalRecord can use the slot again.
    if (Index < 0) {
        FreeBuffer(BufferSlot(Index), FInternalValueDefs.get());
        return;
    }
    FreeBuffer(BufferSlot(Index), FValueDefs.get());
    FRecordBuffers.Delete(Index);
}

// A negative count is taken as 0. Surplus records go from the end, which needs no entries shifted
// once the gap is there.
void TcxDataStorage::SetRecordCount(Integer Count) {
    Count = std::max(Count, 0);
    while (FRecordBuffers.GetCount() < Count)
        AppendRecord();
    while (FRecordBuffers.GetCount() > Count)
        DeleteRecord(FRecordBuffers.GetCount() - 1);
}

// Takes the first slot with no buffer or without the in-use bit, and adds one if there is none.
// With slots 0 and 2 in use, slot 1 is taken and the result is -2.
Integer TcxDataStorage::AddInternalRecord() {
    std::size_t Slot = 0;
    while (Slot < FInternalRecordBuffers.size() && FInternalRecordBuffers[Slot] &&
           (FInternalRecordBuffers[Slot][0] & InternalRecordInUse))
        ++Slot;
    if (Slot == FInternalRecordBuffers.size()) FInternalRecordBuffers.push_back(nullptr);
    const Integer Index = -static_cast<Integer>(Slot) - 1;
    CheckBuffer(Index)[0] |= InternalRecordInUse;
    return Index;
}

// Ordinary record numbers are ignored, but a negative number beyond the slots raises EListError.
void TcxDataStorage::FreeInternalRecord(Integer Index) {
    if (Index >= 0) return;
    FreeBuffer(BufferSlot(Index), FInternalValueDefs.get());
}

// Null stands for several cases: no buffer, a definition that does not fit the record or is not
// kept, or a cell that holds Null. A bad record number raises instead.
Variant TcxDataStorage::GetValue(Integer RecordIndex, TcxValueDef* Def) {
    Byte* B = Buffer(RecordIndex);
    TcxValueDef* D = B ? Resolve(RecordIndex, Def) : nullptr;
    if (!D || !D->IsKept()) return Null();
    const Byte* Cell = B + D->GetOffset();
    if (!Cell[0]) return Null();
    Variant V;
    D->GetValueType()->CellToVariant(Cell + 1, V);
    return V;
}

// A value for a definition that is not kept is dropped without notice. Storing Null still gives
// the record a buffer, and CompareRecords then places it after records that have none.
void TcxDataStorage::SetValue(Integer RecordIndex, TcxValueDef* Def, const Variant& Value) {
    TcxValueDef* D = Resolve(RecordIndex, Def);
    if (!D || !D->IsKept()) return;
    Byte* Cell = CheckBuffer(RecordIndex) + D->GetOffset();
    TcxValueTypeClass T = D->GetValueType();
    if (VarIsNull(Value)) {
        if (Cell[0]) T->FreeCell(Cell + 1);
        // Clears the value bytes too, so that nothing left in a Null cell can later be taken for
        // an owned value.
        std::memset(Cell + 1, 0, static_cast<std::size_t>(D->GetValueSize()));
        Cell[0] = 0;
    } else {
        T->VariantToCell(Cell + 1, Value);
        Cell[0] = 1;
    }
}

void TcxDataStorage::SetValue(Integer RecordIndex, TcxValueDef* Def, Variant&& Value) {
    TcxValueDef* D = Resolve(RecordIndex, Def);
    if (!D || !D->IsKept()) return;
    Byte* Cell = CheckBuffer(RecordIndex) + D->GetOffset();
    TcxValueTypeClass T = D->GetValueType();
    if (VarIsNull(Value)) {
        if (Cell[0]) T->FreeCell(Cell + 1);
        std::memset(Cell + 1, 0, static_cast<std::size_t>(D->GetValueSize()));
        Cell[0] = 0;
    } else {
        // The one difference from the copying overload: the value type may take over the contents
        // of Value, so callers should not count on them afterwards.
        T->VariantToCellMove(Cell + 1, std::move(Value));
        Cell[0] = 1;
    }
}

AnsiString TcxDataStorage::GetDisplayText(Integer RecordIndex, TcxValueDef* Def) {
    Byte* B = Buffer(RecordIndex);
    TcxValueDef* D = B ? Resolve(RecordIndex, Def) : nullptr;
    AnsiString Text;
    if (!D || !D->IsKept()) return Text;
    const Byte* Cell = B + D->GetOffset();
    // A kept text is returned as stored, even if empty or beside a Null value. Only a definition
    // that keeps no text has it derived from the value.
    if (D->IsTextKept())
        D->GetValueType()->TextCellToText(Cell + 1 + D->GetValueSize(), Text);
    else if (Cell[0])
        D->GetValueType()->CellToText(Cell + 1, Text);
    return Text;
}

// Does nothing unless the text is kept. The value and its null byte are left alone, so text and
// value are set independently.
void TcxDataStorage::SetDisplayText(Integer RecordIndex, TcxValueDef* Def, const AnsiString& Text) {
    TcxValueDef* D = Resolve(RecordIndex, Def);
    if (!D || !D->IsTextKept()) return;
    Byte* Cell = CheckBuffer(RecordIndex) + D->GetOffset();
    D->GetValueType()->TextToTextCell(Cell + 1 + D->GetValueSize(), Text);
}

bool TcxDataStorage::GetValueAddress(Integer RecordIndex, TcxValueDef* Def, const void*& Address) {
    Address = nullptr;
    Byte* B = Buffer(RecordIndex);
    TcxValueDef* D = B ? Resolve(RecordIndex, Def) : nullptr;
    if (!D || !D->IsKept()) return true;
    const Byte* Cell = B + D->GetOffset();
    if (!Cell[0]) return true;
    Address = D->GetValueType()->CellToHeld(Cell + 1);
    return false;
}

// Records without a buffer come first, then Null cells, then values in the value type's order; two
// missing buffers or two Nulls are equal. The offsets of Def must fit both records, so internal
// records need the internal definition, not its ordinary twin.
int TcxDataStorage::CompareRecords(Integer RecordIndex1, Integer RecordIndex2, TcxValueDef* Def) {
    const Byte* B1 = Buffer(RecordIndex1);
    const Byte* B2 = Buffer(RecordIndex2);
    if (!B1 || !B2) return (B1 != nullptr) - (B2 != nullptr);
    if (!Def->IsKept()) return 0;
    const Byte* C1 = B1 + Def->GetOffset();
    const Byte* C2 = B2 + Def->GetOffset();
    if (!C1[0] || !C2[0]) return C1[0] - C2[0];
    return Def->GetValueType()->CompareCells(C1 + 1, C2 + 1);
}

void TcxDataStorage::BeginReadAll(TcxValueDefReader* Reader) {
    // A load of every record takes its record buffers, texts and lists in
    // blocks the next load would otherwise fault in again page by page (at
    // 10^5 records three parts in four of the load).
    KeepFreedHeap();
    // LoadRecord takes the prepared path only for this very reader, so the reader must stay alive
    // until EndReadAll.
    FReadAllReader = Reader;
    ForgetReadAllSteps();
}

void TcxDataStorage::EndReadAll() {
    FReadAllReader = nullptr;
    ForgetReadAllSteps();
}

// An existing text is assigned in place, wherever it lives. Internal definitions are kept out of
// the text room because the room is released with the last ordinary buffer, which internal records
// may outlive.
void TcxDataStorage::SetCellText(TcxValueDef* Def, Byte* Held, AnsiString&& Text) {
    if (AnsiString* P = cxCellText(Held)) {
        *P = std::move(Text);
        return;
    }
    // Only a read of every record places texts: a slot whose text ends
    // stays unused until the room goes, which a load ends soon enough but
    // a record written again and again would not.
    if (FReadAllReader && Def->GetOwner() == FValueDefs.get()) {
        cxPlaceCellText(Held, FTextRoom.Alloc(), std::move(Text));
        return;
    }
    auto* P = new AnsiString(std::move(Text));
    // Cells follow one another without alignment, so the pointer is copied as bytes rather than
    // stored through a typed pointer.
    std::memcpy(Held, &P, sizeof P);
}

AnsiString& TcxDataStorage::CellTextForWrite(TcxValueDef* Def, Byte* Held) {
    if (AnsiString* P = cxCellText(Held)) return *P;
    if (FReadAllReader && Def->GetOwner() == FValueDefs.get()) {
        cxPlaceCellText(Held, FTextRoom.Alloc(), AnsiString());
        // Asks the cell again, because the placed text is reached through what cxPlaceCellText
        // wrote there.
        return *cxCellText(Held);
    }
    auto* P = new AnsiString();
    std::memcpy(Held, &P, sizeof P);
    return *P;
}

void TcxDataStorage::ReserveRecords(Integer Count) {
    // The buffers themselves come in the pool's blocks as they are filled:
    // one block for them all would be new memory from the system on every
    // load, where blocks of the pool's size are taken again from the heap.
    if (Count > 0) FRecordBuffers.Reserve(static_cast<std::size_t>(Count));
}

// Loads one record from steps prepared on the first one. Any layout change clears
// FReadAllStepsMade. If that happens during a callback, the offsets and the buffer pointer may be
// stale, so the method returns false and LoadRecord starts the record over.
bool TcxDataStorage::LoadRecordInReadAll(Integer RecordIndex) {
    TcxValueDefReader* Reader = FReadAllReader;
    if (!FReadAllStepsMade) {
        FReadAllSteps.clear();
        FReadAllRest.clear();
        std::vector<TcxValueDefReader::TCellStep> Cells;
        for (Integer I = 0; I < FValueDefs->GetCount(); ++I) {
            TcxValueDef* D = FValueDefs->GetItem(I);
            if (!D->IsKept() || Reader->SkipValueDef(D)) continue;
            FReadAllSteps.push_back(
                {D, D->GetOffset(), D->GetValueSize(), D->IsTextKept(), Reader->CellSourceOf(D), false});
            // Cells and FReadAllSteps grow together, so the same index means the same definition
            // in both, and in Taken.
            Cells.push_back({D, D->GetOffset(), FReadAllSteps.back().Source});
        }
        std::vector<char> Taken(Cells.size(), 0);
        Reader->BeginRecordReads(Cells, Taken);
        // Values are read in the definitions' order, each before its
        // display text, and a read the long way or a display text may call
        // out to a handler that looks at this record's other cells: only
        // the cells taken whole before the first such step are read ahead.
        std::size_t Ahead = 0;
        while (Ahead < Cells.size() && Taken[Ahead] && !FReadAllSteps[Ahead].TextKept)
            ++Ahead;
        if (Ahead < Cells.size() && Taken[Ahead]) ++Ahead; // its text comes after its value
        // Taken cells beyond the prefix would be filled too early, so the reader is asked again
        // with the prefix alone. If it takes 1, 1, 0, 1 of four cells without texts, Ahead is 2
        // and the fourth goes back to being read in its turn.
        if (std::find(Taken.begin() + std::ptrdiff_t(Ahead), Taken.end(), 1) != Taken.end()) {
            Cells.resize(Ahead);
            Taken.assign(Ahead, 0);
            Reader->BeginRecordReads(Cells, Taken);
            Taken.resize(FReadAllSteps.size(), 0);
        }
        FReadAllWhole = false;
        for (std::size_t K = 0; K < FReadAllSteps.size(); ++K) {
            TReadAllStep& S = FReadAllSteps[K];
            S.Whole = Taken[K] != 0;
            FReadAllWhole = FReadAllWhole || S.Whole;
            // A cell read whole still needs a step of its own if it keeps a text. The rest of the
            // whole cells need nothing more.
            if (!S.Whole || S.TextKept) FReadAllRest.push_back(S);
        }
        // Set last, so that an exception while the steps are being made leaves them to be built
        // anew for the next record.
        FReadAllStepsMade = true;
    }
    Byte* B = CheckBuffer(RecordIndex);
    // The cells the reader takes whole come first: it reads them without
    // calling out, and no step before them calls out either.
    const bool Whole = FReadAllWhole && Reader->ReadRecordCells(B);
    // If the reader declines the whole read for this record, every step is taken one by one,
    // including those marked Whole.
    for (const TReadAllStep& S : Whole ? FReadAllRest : FReadAllSteps) {
        Byte* Cell = B + S.Offset;
        if (!(Whole && S.Whole) &&
            !(S.Source >= 0 ? Reader->ReadCellFrom(S.Source, S.Def, Cell) : Reader->ReadCell(S.Def, Cell))) {
            SetValue(RecordIndex, S.Def, Reader->GetValue(S.Def));
            // A value read the long way may have had the fields rebuilt.
            if (!FReadAllStepsMade) return false;
        }
        if (S.TextKept) {
            AnsiString Text = Reader->GetDisplayText(S.Def);
            // Checked before the text is stored: Cell would point into a buffer that a layout
            // change may already have replaced.
            if (!FReadAllStepsMade) return false;
            SetCellText(S.Def, Cell + 1 + S.ValueSize, std::move(Text));
        }
    }
    return true;
}

// Tries the prepared path first and falls back to asking for each definition in turn, which is
// also the way for internal records and for loads that ignore skips.
void TcxDataStorage::LoadRecord(Integer RecordIndex, TcxValueDefReader* Reader, bool HonourSkip) {
    if (RecordIndex >= 0 && HonourSkip && Reader == FReadAllReader && LoadRecordInReadAll(RecordIndex))
        return;
    // Gives the record a buffer even if nothing ends up being read into it, so that it counts as
    // written in comparisons.
    CheckBuffer(RecordIndex);
    TcxValueDefs* Defs = ValueDefsFor(RecordIndex);
    for (Integer I = 0; I < Defs->GetCount(); ++I) {
        TcxValueDef* D = Defs->GetItem(I);
        if (!D->IsKept()) continue; // nothing to hold it
        if (HonourSkip && Reader->SkipValueDef(D)) continue;
        // The buffer is looked up again for each definition, since a call to the reader may have
        // changed the layout and moved it.
        if (!Reader->ReadCell(D, CheckBuffer(RecordIndex) + D->GetOffset()))
            SetValue(RecordIndex, D, Reader->GetValue(D));
        if (D->IsTextKept()) SetDisplayText(RecordIndex, D, Reader->GetDisplayText(D));
    }
}

void TcxDataStorage::ForEachValueDef(Integer RecordIndex, const TForEachValueDefProc& Proc,
                                     TObject* DataController, TcxValueDefReader* Reader, void* Argument) {
    // Visits definitions that are not kept too. For a negative record number Proc receives the
    // internal definitions, not their ordinary twins.
    TcxValueDefs* Defs = ValueDefsFor(RecordIndex);
    for (Integer I = 0; I < Defs->GetCount(); ++I)
        Proc(DataController, Defs->GetItem(I), RecordIndex, Reader, Argument);
}

void TcxDataStorage::Clear(bool KeepInternal) {
    if (!KeepInternal) {
        FreeAllBuffers(FInternalValueDefs.get());
        FInternalRecordBuffers.clear();
        // The handler runs when the internal slots are already gone but the ordinary records still
        // stand.
        if (OnClearInternalRecords) OnClearInternalRecords(this);
    }
    FreeAllBuffers(FValueDefs.get());
    FRecordBuffers.Clear();
}

void TcxDataStorage::SetStoreFlaggedValuesOnly(bool Value) {
    if (FStoreFlaggedValuesOnly == Value) return;
    // Must come before the flag changes: FreeBuffer asks IsKept which cells exist, and the new
    // answer would not match the old buffers. The records stay in the list but lose their values.
    // Internal records are untouched, as their definitions are kept either way.
    FreeAllBuffers(FValueDefs.get());
    FStoreFlaggedValuesOnly = Value;
    DefsChanged(FValueDefs.get());
}
