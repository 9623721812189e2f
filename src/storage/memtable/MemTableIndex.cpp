/*
 * Keeps lists of record pointers in key order for a memory table, searches them and adjusts them
 * as records change. A field list turns names into record offsets and options, the comparison
 * functions define the order, and the faster sorts on ready-made keys must give that same order,
 * because searches rely on it. The pointers live in a chunked list with a tree of chunk sizes. The
 * collection owns the indexes; an index whose ordered flag is off has to be rebuilt before its
 * order can be used, and changes that are not applied to an index turn the flag off.
 */
#include "storage/memtable/MemTableIndex.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/os/ByteCollation.h"
#include "platform/os/Locale.h"
#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/RadixSort.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/StrUtils.h"
#include "storage/memtable/MemTable.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Carries over only what changes the comparison of a field. Uniqueness and non-maintenance have no
// counterpart per field and are asked of the index's own options.
TkbmifoOptions kbmIndexFieldOptions(TkbmMemTableCompareOptions Options) {
    TkbmifoOptions Result = 0;
    if (Options.Contains(mtcoDescending)) Result |= mtifoDescending;
    if (Options.Contains(mtcoCaseInsensitive)) Result |= mtifoCaseInsensitive;
    if (Options.Contains(mtcoPartialKey)) Result |= mtifoPartial;
    if (Options.Contains(mtcoIgnoreNullKey)) Result |= mtifoIgnoreNull;
    if (Options.Contains(mtcoIgnoreLocale)) Result |= mtifoIgnoreLocale;
    return Result;
}

// --- field lists -----------------------------------------------------------------

void TkbmFieldList::Add(TField* Field, TkbmifoOptions Options) {
    // Offset is not filled in here; Build does that for the whole list once the names are
    // resolved.
    TEntry E;
    E.Field = Field;
    E.FieldNo = Field->GetFieldNo();
    E.Options = Options;
    FEntries.push_back(E);
}

Integer TkbmFieldList::IndexOf(const TField* Field) const {
    // Compares field objects, not names, and answers the first match, or -1.
    for (std::size_t I = 0; I < FEntries.size(); ++I)
        if (FEntries[I].Field == Field) return static_cast<Integer>(I);
    return -1;
}

namespace {

// CompareFieldValues has no case for byte and blob fields and would call any two of them equal, so
// they are refused as keys.
bool IsIndexableType(TFieldType T) {
    return kbmIsSupportedType(T) && T != ftBytes && T != ftVarBytes && !IsBlobType(T);
}

// Splits "NAME:CD" into the name and its option letters.
void SplitNameOptions(const AnsiString& Item, AnsiString& Name, TkbmifoOptions& Options) {
    Options = 0;
    const std::size_t Colon = Item.find(':');
    if (Colon == AnsiString::npos) {
        Name = Item;
        return;
    }
    Name = Item.substr(0, Colon);
    // Letters count in either case and in any order, and unknown ones are passed over: "Price:dx"
    // gives descending only.
    for (char C : UpperCase(Item.substr(Colon + 1)))
        switch (C) {
        case 'C':
            Options |= mtifoCaseInsensitive;
            break;
        case 'D':
            Options |= mtifoDescending;
            break;
        case 'N':
            Options |= mtifoIgnoreNull;
            break;
        case 'P':
            Options |= mtifoPartial;
            break;
        case 'L':
            Options |= mtifoIgnoreLocale;
            break;
        default:
            break;
        }
}

} // namespace

void TkbmFieldList::Build(TkbmCustomMemTable* Table, const AnsiString& FieldNames) {
    Clear();
    // Positions are 1-based, and ExtractFieldName moves P past the item it returns.
    Integer P = 1;
    const Integer Len = static_cast<Integer>(FieldNames.size());
    while (P <= Len) {
        const AnsiString Item = ExtractFieldName(FieldNames, P);
        // Doubled separators, as in "A;;B", give an empty item, which is no error.
        if (Item.empty()) continue;
        AnsiString Name;
        TkbmifoOptions Options;
        SplitNameOptions(Item, Name, Options);
        TField* F = Table->FieldByName(Trim(Name));
        if (F->GetFieldKind() == fkAggregate || !IsIndexableType(F->GetDataType()))
            DatabaseErrorFmt(SCantIndexOnField, {F->GetDisplayName()});
        // Computed values have to be up to date before they are compared; Rebuild looks at this
        // flag and recalculates the records first.
        if (F->GetFieldKind() == fkCalculated || F->GetFieldKind() == fkLookup) Table->SetRecalcOnIndex(true);
        Add(F, Options);
    }
    TkbmCommon* C = Table->GetCommon();
    // Offsets lead to the value's null indicator in the record data. Stored fields, numbered from
    // 1 to the store's field count, take it from the store; the others lie behind the start of the
    // calculated area at their own offset.
    for (TEntry& E : FEntries) {
        if (E.Field->GetFieldNo() >= 1 && E.Field->GetFieldNo() <= C->GetFieldCount()) {
            E.FieldNo = E.Field->GetFieldNo();
            E.Offset = C->GetFieldOffset(E.FieldNo);
        } else {
            E.FieldNo = E.Field->GetFieldNo();
            E.Offset = C->GetStartCalculated() + E.Field->GetOffset();
        }
    }
}

void TkbmFieldList::MarkOptions(TkbmifoOptions Option, const AnsiString& FieldNames) {
    // Sets the option on the named fields and takes it off the others. With A and B both
    // descending, naming only B leaves A ascending.
    std::vector<AnsiString> Names;
    Integer P = 1;
    while (P <= static_cast<Integer>(FieldNames.size())) {
        AnsiString Name;
        TkbmifoOptions Dummy;
        // Option letters after a colon are split off and dropped, since only the names matter
        // here.
        SplitNameOptions(ExtractFieldName(FieldNames, P), Name, Dummy);
        Names.push_back(Trim(Name));
    }
    for (TEntry& E : FEntries) {
        bool Named = false;
        for (const AnsiString& N : Names)
            if (SameText(N, E.Field->GetFieldName())) Named = true;
        if (Named)
            E.Options |= Option;
        else
            E.Options = static_cast<TkbmifoOptions>(E.Options & ~Option);
    }
}

void TkbmFieldList::SetAllOptions(TkbmifoOptions Option) {
    for (TEntry& E : FEntries)
        E.Options |= Option;
}

void TkbmFieldList::MergeOptionsFrom(const TkbmFieldList& Other) {
    // Options are only added. A field that Other lacks keeps what it has.
    for (TEntry& E : FEntries) {
        const Integer I = Other.IndexOf(E.Field);
        if (I >= 0) E.Options |= Other[I].Options;
    }
}

bool TkbmFieldList::StartsWith(const TkbmFieldList& Keys) const {
    // Order counts and options do not: A;B;C starts with A;B but not with B;A. An empty key list
    // is refused rather than matching every index.
    if (Keys.GetCount() == 0 || Keys.GetCount() > GetCount()) return false;
    for (Integer I = 0; I < Keys.GetCount(); ++I)
        if (FEntries[static_cast<std::size_t>(I)].Field != Keys[I].Field) return false;
    return true;
}

// --- comparing values -----------------------------------------------------------------

namespace {

// Copies the bytes because a value follows a one-byte indicator and need not be aligned for its
// type.
template <class T> T Load(const char* P) {
    T V;
    std::memcpy(&V, P, sizeof(T));
    return V;
}

// Uses only the less-than operator, so two values that are not ordered, such as a NaN and a
// number, count as equal.
template <class T> Integer Sign(T A, T B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

WideString LoadWide(const char* P) {
    // The value starts with its length in bytes, then come UTF-16 units. A length of 6 gives three
    // units, an odd 7 also three, and a negative one an empty string.
    Integer Bytes = Load<Integer>(P);
    if (Bytes < 0) Bytes = 0;
    WideString S(static_cast<std::size_t>(Bytes / 2), u'\0');
    std::memcpy(S.data(), P + 4, S.size() * 2);
    return S;
}

} // namespace

Integer CompareFieldValues(const char* Key, const char* Value, TFieldType FieldType, Integer LocaleID,
                           TkbmifoOptions Options, bool& FullCompare) {
    // The result tells how Key stands to Value: -1, 0 or 1, negated for descending. FullCompare
    // reports whether the whole value took part, which the caller needs to decide if later fields
    // may count.
    Integer Result = 0;
    switch (FieldType) {
    case ftString:
    case ftFixedChar:
    case ftGuid: {
        std::size_t KeyLen = std::strlen(Key);
        std::size_t ValueLen = std::strlen(Value);
        FullCompare = !(Options & mtifoPartial);
        // A partial key is compared with as much of the value as it is long: "AB" against "ABCD"
        // gives 0 with FullCompare false, against "AB" 0 with true.
        if (Options & mtifoPartial) {
            FullCompare = KeyLen == ValueLen;
            ValueLen = std::min(KeyLen, ValueLen);
        }
        if (Options & mtifoIgnoreLocale) {
            const AnsiString A(Key, KeyLen), B(Value, ValueLen);
            Result = (Options & mtifoCaseInsensitive) ? CompareText(A, B) : CompareStr(A, B);
        } else {
            const int R = CompareStringA(static_cast<LCID>(LocaleID),
                                         (Options & mtifoCaseInsensitive) ? NORM_IGNORECASE : 0, Key,
                                         static_cast<int>(KeyLen), Value, static_cast<int>(ValueLen));
            if (R == 0) throw EMemTableInvalidLocale("Invalid locale.");
            // CompareString answers 1, 2 or 3 for less, equal and greater, and 0 for failure, so
            // after the check subtracting 2 gives -1, 0 or 1.
            Result = R - 2;
        }
        break;
    }
    case ftWideString: {
        WideString A = LoadWide(Key), B = LoadWide(Value);
        FullCompare = !(Options & mtifoPartial);
        // The same cut as for narrow text, counted in UTF-16 units.
        if (Options & mtifoPartial) {
            FullCompare = A.size() == B.size();
            if (B.size() > A.size()) B.resize(A.size());
        }
        if (Options & mtifoIgnoreLocale)
            Result = (Options & mtifoCaseInsensitive) ? WideCompareText(A, B) : WideCompareStr(A, B);
        else {
            const int R = CompareStringW(static_cast<LCID>(LocaleID),
                                         (Options & mtifoCaseInsensitive) ? NORM_IGNORECASE : 0,
                                         reinterpret_cast<LPCWSTR>(A.c_str()), static_cast<int>(A.size()),
                                         reinterpret_cast<LPCWSTR>(B.c_str()), static_cast<int>(B.size()));
            if (R == 0) throw EMemTableInvalidLocale("Invalid locale.");
            Result = R - 2;
        }
        break;
    }
    case ftSmallint:
        Result = Sign(Load<std::int16_t>(Key), Load<std::int16_t>(Value));
        FullCompare = true;
        break;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
        Result = Sign(Load<std::int32_t>(Key), Load<std::int32_t>(Value));
        FullCompare = true;
        break;
    case ftWord:
        Result = Sign(Load<std::uint16_t>(Key), Load<std::uint16_t>(Value));
        FullCompare = true;
        break;
    case ftBoolean:
        // Reduced to zero or not zero first, so the words 1 and 65535 are both true and compare
        // equal.
        Result = Sign(Load<std::uint16_t>(Key) != 0, Load<std::uint16_t>(Value) != 0);
        FullCompare = true;
        break;
    case ftFloat:
    case ftCurrency:
        Result = Sign(Load<double>(Key), Load<double>(Value));
        FullCompare = true;
        break;
    case ftDateTime: {
        const double D = Load<double>(Key) - Load<double>(Value);
        Result = D < 0 ? -1 : (D > 0 ? 1 : 0);
        FullCompare = true;
        break;
    }
    case ftLargeint:
        Result = Sign(Load<std::int64_t>(Key), Load<std::int64_t>(Value));
        FullCompare = true;
        break;
    case ftTimeStamp: {
        const TSQLTimeStamp A = Load<TSQLTimeStamp>(Key), B = Load<TSQLTimeStamp>(Value);
        // From the largest unit down, the first part that differs decides.
        if (A.Year != B.Year)
            Result = Sign(A.Year, B.Year);
        else if (A.Month != B.Month)
            Result = Sign(A.Month, B.Month);
        else if (A.Day != B.Day)
            Result = Sign(A.Day, B.Day);
        else if (A.Hour != B.Hour)
            Result = Sign(A.Hour, B.Hour);
        else if (A.Minute != B.Minute)
            Result = Sign(A.Minute, B.Minute);
        else if (A.Second != B.Second)
            Result = Sign(A.Second, B.Second);
        else
            Result = Sign(A.Fractions, B.Fractions);
        FullCompare = true;
        break;
    }
    case ftBCD:
    case ftFMTBcd: {
        // Compared as Currency, which has four decimals, so 1.00001 and 1.00002 are the same key.
        Currency A, B;
        FullCompare = true;
        if (!BCDToCurr(Load<TBcd>(Key), A) || !BCDToCurr(Load<TBcd>(Value), B))
            Result = 0;
        else
            Result = A < B ? -1 : (B < A ? 1 : 0);
        break;
    }
    default:
        return 0;
    }
    // The text comparisons may answer with any magnitude. Brought to one step here, the result has
    // one form for all types before the direction is applied.
    Result = Result < 0 ? -1 : (Result > 0 ? 1 : 0);
    if (Options & mtifoDescending) Result = -Result;
    return Result;
}

// --- reference lists -------------------------------------------------------------------------

void TkbmRefList::ApplyNearPending() const {
    if (FNearPending == 0) return;
    for (std::size_t I = FNearChunk + 1; I < FSums.size(); I += I & (~I + 1))
        FSums[I] += FNearPending;
    FNearPending = 0;
}

void TkbmRefList::Locate(Integer Index, std::size_t& Chunk, std::size_t& Offset) const {
    // The tree lacks the size changes held back for the near chunk, so they go in before it is
    // read.
    ApplyNearPending();
    // Down the tree: the last chunk whose start is not past Index.
    std::size_t Pos = 0;
    // Index must lie below the record count. With chunks of 3, 4 and 2 records the nodes are 3, 7
    // and 2; Index 5 rejects the step to 7, takes the 3, and ends in chunk 1 at offset 2.
    Integer Before = 0;
    std::size_t Step = 1;
    // Finds the highest power of two that is still a node number, where the descent starts.
    while (Step * 2 < FSums.size())
        Step *= 2;
    for (; Step > 0; Step /= 2) {
        const std::size_t Next = Pos + Step;
        // Equality goes on to the next chunk, which also passes over chunks that have been emptied
        // but not yet dropped.
        if (Next < FSums.size() && Before + FSums[Next] <= Index) {
            Pos = Next;
            Before += FSums[Next];
        }
    }
    Chunk = Pos;
    Offset = static_cast<std::size_t>(Index - Before);
}

void TkbmRefList::LocateNear(Integer Index, std::size_t& Chunk, std::size_t& Offset) const {
    // Answers from the last chunk used when Index falls into it, without the tree. After
    // RebuildSums there is no near chunk, and the first test fails.
    if (FNearChunk < FChunks.size() && Index >= FNearStart &&
        Index - FNearStart < static_cast<Integer>(FChunks[FNearChunk].size())) {
        Chunk = FNearChunk;
        Offset = static_cast<std::size_t>(Index - FNearStart);
        return;
    }
    Locate(Index, Chunk, Offset);
    // Reads walk the list in order too: the next one starts here.
    FNearChunk = Chunk;
    // Moved only after Locate has put the pending change into the tree, as that change belongs to
    // the former near chunk.
    FNearStart = Index - static_cast<Integer>(Offset);
}

void TkbmRefList::LocateForChange(Integer Index, std::size_t& Chunk, std::size_t& Offset) {
    // Leaves the chunk about to change as the near one, so the Resize that follows only has to
    // note a difference.
    LocateNear(Index, Chunk, Offset);
    FNearChunk = Chunk;
    FNearStart = Index - static_cast<Integer>(Offset);
}

Integer TkbmRefList::StartOf(std::size_t Chunk) const {
    // The pending change concerns the near chunk's own size, which its start does not include, so
    // this answer needs no update of the tree.
    if (Chunk == FNearChunk) return FNearStart;
    ApplyNearPending();
    Integer Sum = 0;
    // Clearing the lowest set bit walks the nodes that make up the sum: chunk 6 adds node 6 and
    // then node 4.
    for (std::size_t I = Chunk; I > 0; I &= I - 1)
        Sum += FSums[I];
    return Sum;
}

void TkbmRefList::Resize(std::size_t Chunk, Integer By) {
    // A change in an earlier chunk shifts the start of the near one. With no near chunk there is
    // nothing to shift.
    if (FNearChunk != NoChunk && Chunk < FNearChunk) FNearStart += By;
    // A run of changes in one chunk (deleting from the front, say) leaves
    // the tree alone until a position past that chunk is asked.
    if (Chunk == FNearChunk) {
        FNearPending += By;
        return;
    }
    // Chunk numbers start at 0 and tree nodes at 1, hence the added one.
    for (std::size_t I = Chunk + 1; I < FSums.size(); I += I & (~I + 1))
        FSums[I] += By;
}

void TkbmRefList::RebuildSums() {
    // Chunks came or went: the near chunk is found again.
    FNearChunk = NoChunk;
    // Dropped, not applied: the sums are taken anew from the chunks, whose sizes already include
    // it.
    FNearPending = 0;
    FSums.assign(FChunks.size() + 1, 0);
    // One pass builds the tree, each node handing its finished sum to its parent: sizes 3, 4, 2, 5
    // give 3, 7, 2, 14.
    for (std::size_t I = 1; I < FSums.size(); ++I) {
        FSums[I] += static_cast<Integer>(FChunks[I - 1].size());
        const std::size_t Parent = I + (I & (~I + 1));
        if (Parent < FSums.size()) FSums[Parent] += FSums[I];
    }
}

void TkbmRefList::InsertChunk(std::size_t Chunk, std::vector<TkbmRecord*>&& Items) {
    // Slot hints name a chunk by this lasting id and not by its place. FChunkAt leads from id to
    // place and FChunkIds back, so moving chunks around leaves the hints valid.
    const auto Id = static_cast<Integer>(FChunkAt.size());
    FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(Chunk), TChunk{std::move(Items), 0});
    FChunkIds.insert(FChunkIds.begin() + static_cast<std::ptrdiff_t>(Chunk), Id);
    FChunkAt.push_back(static_cast<Integer>(Chunk));
    // The chunks behind the new one have moved up a place.
    for (std::size_t I = Chunk + 1; I < FChunkIds.size(); ++I)
        FChunkAt[static_cast<std::size_t>(FChunkIds[I])] = static_cast<Integer>(I);
    // Records split off from another chunk still have hints to it, so they are noted again.
    for (std::size_t O = 0; O < FChunks[Chunk].size(); ++O)
        Note(FChunks[Chunk][O], Chunk, O);
    // An insertion in the middle renumbers the tree nodes behind it, and the first chunk finds no
    // tree yet; both need a full rebuild.
    if (Chunk + 1 < FChunks.size() || FSums.size() != Chunk + 1) {
        RebuildSums();
        return;
    }
    // A chunk at the end: its node covers it and the chunks its range reaches back over.
    const std::size_t Node = Chunk + 1;
    // For the fourth chunk the node is 4 and its lowest bit 4, so the sum is this chunk's size
    // plus all records before it. For the fifth it is the chunk's size alone.
    const std::size_t Low = Node & (~Node + 1);
    FSums.push_back(static_cast<Integer>(FChunks[Chunk].size()) + StartOf(Chunk) - StartOf(Node - Low));
}

void TkbmRefList::TChunk::Insert(std::size_t At, TkbmRecord* Rec) {
    // Head counts free places before the first item. An insertion in the front half moves the
    // fewer items before it one place down into that gap. With Head 2 and At 1, one item moves,
    // Head becomes 1 and the record lands in place 2.
    if (Head > 0 && At < size() / 2) {
        const auto First = Items.begin() + static_cast<std::ptrdiff_t>(Head);
        std::move(First, First + static_cast<std::ptrdiff_t>(At), First - 1);
        --Head;
        Items[Head + At] = Rec;
        return;
    }
    Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(Head + At), Rec);
}

void TkbmRefList::TChunk::Erase(std::size_t At) {
    const auto First = Items.begin() + static_cast<std::ptrdiff_t>(Head);
    // The mirror of Insert: in the front half the items before the hole move up and the gap grows.
    // Deleting the first item moves nothing, so emptying a chunk from the front costs one step per
    // record.
    if (At < size() / 2) {
        std::move_backward(First, First + static_cast<std::ptrdiff_t>(At),
                           First + static_cast<std::ptrdiff_t>(At) + 1);
        ++Head;
    } else
        Items.erase(First + static_cast<std::ptrdiff_t>(At));
    // Drops the gap with the last item, so a refilled chunk starts at the front of its buffer
    // again.
    if (empty()) {
        Items.clear();
        Head = 0;
    }
}

void TkbmRefList::DropEmptyChunks() {
    std::size_t To = 0;
    for (std::size_t From = 0; From < FChunks.size(); ++From) {
        const auto Id = static_cast<std::size_t>(FChunkIds[From]);
        if (FChunks[From].empty()) {
            // Hints to a dropped chunk lead to -1, which Find takes as not in the list.
            FChunkAt[Id] = -1;
            continue;
        }
        // A chunk already in place must not be moved onto itself, which could lose its content.
        if (To != From) {
            FChunks[To] = std::move(FChunks[From]);
            FChunkIds[To] = FChunkIds[From];
        }
        FChunkAt[Id] = static_cast<Integer>(To);
        ++To;
    }
    FChunks.resize(To);
    FChunkIds.resize(To);
    FEmptyChunks = 0;
    RebuildSums();
}

void TkbmRefList::Note(const TkbmRecord* Rec, std::size_t Chunk, std::size_t Offset) {
    // A null entry can stand in the list but has no slot to note.
    if (Rec) NoteSlot(Rec->RecordID, Chunk, Offset);
}

void TkbmRefList::NoteSlot(Integer Slot, std::size_t Chunk, std::size_t Offset) {
    if (Slot < 0) return;
    const auto At = static_cast<std::size_t>(Slot);
    // At least doubled, so noting rising slot numbers does not reallocate each time.
    if (At >= FSlotChunk.size()) FSlotChunk.resize(std::max(At + 1, FSlotChunk.size() * 2), TSlotHint{});
    // The offset is where the record went in. Later changes in the chunk do not correct it; Find
    // searches from there.
    FSlotChunk[At] = {FChunkIds[Chunk], static_cast<Integer>(Offset)};
}

Integer TkbmRefList::Find(const TkbmRecord* Rec) const {
    // Answers -1 for a record that the list does not hold, also for one whose slot was never
    // noted.
    if (!Rec || Rec->RecordID < 0 || static_cast<std::size_t>(Rec->RecordID) >= FSlotChunk.size()) return -1;
    const TSlotHint Hint = FSlotChunk[static_cast<std::size_t>(Rec->RecordID)];
    if (Hint.Chunk < 0) return -1;
    const Integer Chunk = FChunkAt[static_cast<std::size_t>(Hint.Chunk)];
    if (Chunk < 0) return -1;
    const TChunk& Items = FChunks[static_cast<std::size_t>(Chunk)];
    if (Items.empty()) return -1;
    // Removals before the record move it down from where it went in,
    // insertions up: down from there first, then up; the whole chunk either way.
    TkbmRecord* const* From =
        Items.begin() + std::min(static_cast<std::size_t>(Hint.Offset), Items.size() - 1) + 1;
    // Searches from the hinted place down to the chunk's first item. A record noted at offset 5 is
    // met at 3 after two removals before it.
    TkbmRecord* const* It =
        std::find(std::make_reverse_iterator(From), std::make_reverse_iterator(Items.begin()), Rec).base();
    // The base of a reverse iterator lies one past the item found, so a step back reaches it; at
    // the beginning nothing was found below, and the rest of the chunk is searched.
    if (It != Items.begin())
        --It;
    else {
        It = std::find(From, Items.end(), Rec);
        if (It == Items.end()) return -1;
    }
    // A find is mostly followed by a read or a removal there: both then skip the tree.
    const Integer Start = StartOf(static_cast<std::size_t>(Chunk));
    // Set after StartOf, which has applied the pending change whenever this chunk is not the near
    // one.
    FNearChunk = static_cast<std::size_t>(Chunk);
    FNearStart = Start;
    return Start + static_cast<Integer>(It - Items.begin());
}

TkbmRecord* TkbmRefList::At(Integer Index) const {
    KELDRO_ASSERT_INDEX(Index, FCount);
    // An index outside the list answers null instead of reaching into a chunk.
    if (Index < 0 || Index >= FCount) return nullptr;
    std::size_t C, O;
    LocateNear(Index, C, O);
    return FChunks[C][O];
}

void TkbmRefList::Add(TkbmRecord* Rec) {
    // Appending fills a chunk to ChunkMax and no further, which leaves room for later insertions
    // before it reaches the size at which Insert splits it.
    if (FChunks.empty() || FChunks.back().size() >= ChunkMax) {
        std::vector<TkbmRecord*> Items;
        Items.reserve(ChunkMax);
        // The new chunk is empty only until the push below, so it is not counted among the empty
        // ones.
        InsertChunk(FChunks.size(), std::move(Items));
    } else if (FChunks.back().empty())
        --FEmptyChunks;
    FChunks.back().Items.push_back(Rec);
    Note(Rec, FChunks.size() - 1, FChunks.back().size() - 1);
    Resize(FChunks.size() - 1, 1);
    ++FCount;
}

void TkbmRefList::Insert(Integer Index, TkbmRecord* Rec) {
    // Positions past the end append and negative ones go to the front, so no position is refused.
    if (Index >= FCount) {
        Add(Rec);
        return;
    }
    if (Index < 0) Index = 0;
    std::size_t C, O;
    LocateForChange(Index, C, O);
    auto& Chunk = FChunks[C];
    Chunk.Insert(O, Rec);
    Note(Rec, C, O);
    ++FCount;
    Resize(C, 1);
    // At twice ChunkMax the second half moves to a chunk of its own, which bounds the items that
    // an insertion has to shift.
    if (Chunk.size() >= 2 * ChunkMax) {
        std::vector<TkbmRecord*> Tail(Chunk.begin() + ChunkMax, Chunk.end());
        // Head is added because the free places in front are part of the buffer's length.
        Chunk.Items.resize(Chunk.Head + ChunkMax);
        // The tail has to leave the sums first: InsertChunk computes the node for a last chunk
        // from them. Chunk must not be used after that call, which may move the chunk array.
        Resize(C, -static_cast<Integer>(Tail.size()));
        InsertChunk(C + 1, std::move(Tail));
    }
}

void TkbmRefList::Delete(Integer Index) {
    KELDRO_ASSERT_INDEX(Index, FCount);
    if (Index < 0 || Index >= FCount) return;
    std::size_t C, O;
    LocateForChange(Index, C, O);
    auto& Chunk = FChunks[C];
    // The record's hint stays behind; Find compares pointers, so it does not mistake another
    // record for the removed one.
    Chunk.Erase(O);
    --FCount;
    Resize(C, -1);
    // Dropping each chunk as it empties would cost a pass over all chunks
    // every ChunkMax deletes; they go together once half are empty.
    if (Chunk.empty() && ++FEmptyChunks * 2 > FChunks.size()) DropEmptyChunks();
}

void TkbmRefList::Clear() {
    // Chunk ids start again from 0 after this, so the hints that name them are cleared in the same
    // step.
    FNearChunk = NoChunk;
    FNearPending = 0;
    FChunks.clear();
    FSums.clear();
    FChunkIds.clear();
    FChunkAt.clear();
    FSlotChunk.clear();
    FCount = 0;
    FEmptyChunks = 0;
}

void TkbmRefList::ToVector(std::vector<TkbmRecord*>& Out) const {
    Out.clear();
    Out.reserve(static_cast<std::size_t>(FCount));
    for (const auto& C : FChunks)
        Out.insert(Out.end(), C.begin(), C.end());
}

void TkbmRefList::FromVector(std::vector<TkbmRecord*>&& In, const Integer* Slots) {
    // The chunks' buffers are kept: a sort refills about as many as it had.
    const std::size_t Count = (In.size() + ChunkMax - 1) / ChunkMax;
    // The count is rounded up: one record more than ChunkMax takes two chunks. Slots, when given,
    // holds the slot id of each record in the same order and saves a visit to the records.
    FChunks.resize(Count);
    FChunkIds.resize(Count);
    FChunkAt.resize(Count);
    // Chunk ids are dealt out anew here, so older hints would point to the wrong chunks, and
    // records that left the list must lose theirs.
    std::fill(FSlotChunk.begin(), FSlotChunk.end(), TSlotHint{});
    for (std::size_t C = 0; C < Count; ++C) {
        FChunkIds[C] = FChunkAt[C] = static_cast<Integer>(C);
        const std::size_t Begin = C * ChunkMax, End = std::min(In.size(), Begin + ChunkMax);
        FChunks[C].Head = 0;
        FChunks[C].Items.assign(In.begin() + static_cast<std::ptrdiff_t>(Begin),
                                In.begin() + static_cast<std::ptrdiff_t>(End));
        if (Slots) {
            for (std::size_t I = Begin; I < End; ++I)
                NoteSlot(Slots[I], C, I - Begin);
            continue;
        }
        // The records lie anywhere: their slots are asked ahead of use.
        for (std::size_t I = Begin; I < End; ++I) {
            if (I + 16 < In.size()) __builtin_prefetch(In[I + 16]);
            Note(In[I], C, I - Begin);
        }
    }
    // Comes after the chunks are filled, as the sums are read from their sizes.
    RebuildSums();
    FCount = static_cast<Integer>(In.size());
    FEmptyChunks = 0;
}

// --- comparing records -----------------------------------------------------------------------

namespace {

// The value bytes of a list entry in Rec (null when the value is null).
const char* EntryValue(TkbmCustomMemTable* Table, const TkbmFieldList::TEntry& E, const TkbmRecord* Rec,
                       std::vector<char>& Scratch) {
    TkbmCommon* C = Table->GetCommon();
    // The byte at the offset is 0 for null, and the value itself starts one byte behind it.
    const char* Ind = Rec->Data + E.Offset;
    if (*Ind == 0) return nullptr;
    // An indirect field keeps its value in a separate block, so the record bytes alone do not give
    // it.
    if (E.FieldNo >= 1 && E.FieldNo <= C->GetFieldCount() && (C->GetFieldFlags(E.FieldNo) & kbmffIndirect)) {
        const char* Block = C->ResolveVarBlock(Rec, E.FieldNo);
        if (!Block) return nullptr;
        const char* Data = kbmValueData(Block);
        Integer Size = kbmValueLength(Block);
        if ((C->GetFieldFlags(E.FieldNo) & kbmffCompress) && Table->OnDecompressField) {
            // The handler replaces the pointer and the size. The result is copied to Scratch and
            // lasts until the next call with the same buffer, which is why the two sides of a
            // comparison need one each.
            Table->OnDecompressField(Table, E.Field, Data, Size);
            // Zero-terminate for the text comparisons.
            Scratch.assign(Data, Data + std::max(Size, 0));
            // Two zero bytes end both single-byte and UTF-16 text.
            Scratch.push_back('\0');
            Scratch.push_back('\0');
            return Scratch.data();
        }
        return Data;
    }
    return Ind + 1;
}

} // namespace

Integer kbmCompareRecordFields(TkbmCustomMemTable* Table, TkbmFieldList& List, Integer MaxFields,
                               const TkbmRecord* KeyRecord, const TkbmRecord* Record, bool IgnoreNull,
                               bool Partial, Integer Mode) {
    bool FullCompare = true;
    Integer Count = List.GetCount();
    // A MaxFields of 0 means the whole list.
    if (MaxFields > 0 && MaxFields < Count) Count = MaxFields;
    Integer Result = 0;
    std::vector<char> ScratchA, ScratchB;
    const Integer LocaleID = Table->GetCommon()->GetLocaleID();
    for (Integer I = 0; I < Count; ++I) {
        const TkbmFieldList::TEntry& E = List[I];
        TkbmifoOptions Options = E.Options;
        // Modes other than 0 ask about the values themselves, so the sort direction must not turn
        // the answer round.
        if (Mode != 0) Options = static_cast<TkbmifoOptions>(Options & ~mtifoDescending);
        if (Partial) Options |= mtifoPartial;
        const char* K = EntryValue(Table, E, KeyRecord, ScratchA);
        // An ignored null in the key matches any value. If every field is passed over this way,
        // the result stays 0.
        if (!K && (IgnoreNull || (Options & mtifoIgnoreNull))) continue;
        const char* V = EntryValue(Table, E, Record, ScratchB);
        if (K && V) {
            if (Table->OnCompareFields) {
                // Reset so that a handler that sets nothing leaves the fields equal, not with the
                // result of the field before.
                Result = 0;
                Table->OnCompareFields(Table, E.Field, K, V, E.Field->GetDataType(), Options, FullCompare,
                                       Result);
            } else
                Result = CompareFieldValues(K, V, E.Field->GetDataType(), LocaleID, Options, FullCompare);
        } else if (K)
            Result = (Options & mtifoDescending) ? -1 : 1;
        else if (V)
            Result = (Options & mtifoDescending) ? 1 : -1;
        else
            Result = 0;
        // Mode 0 stops at the first field that decides, and also after a partial match, as later
        // fields mean nothing then. Modes 1 to 4 demand of each field that the key be at least, at
        // most, above or below the record's value, and stop at the first that fails.
        switch (Mode) {
        case 0:
            if (Result != 0 || !FullCompare) return Result;
            break;
        case 1:
            if (Result < 0) return Result;
            break;
        case 2:
            if (Result > 0) return Result;
            break;
        case 3:
            if (Result <= 0) return Result;
            break;
        case 4:
            if (Result >= 0) return Result;
            break;
        default:
            break;
        }
    }
    // Reached when no field stopped the loop; this is the result of the last field compared, or 0
    // for an empty list.
    return Result;
}

// --- indexes -----------------------------------------------------------------------------------

TkbmIndex::TkbmIndex(const AnsiString& Name, TkbmCustomMemTable* Table, const AnsiString& Fields,
                     TkbmMemTableCompareOptions Options, TkbmIndexType IndexType, bool Internal)
    : FName(Name), FTable(Table), FIndexFields(Fields), FOptions(Options), FIndexType(IndexType),
      FInternal(Internal) {
    // Offsets exist only for an open table, so with a closed one the field list stays empty.
    if (!Fields.empty() && Table->IsCursorOpenPublic()) {
        FFieldList.Build(Table, Fields);
        // Index-wide options are added to the ones given per field by letters, and do not replace
        // them.
        const TkbmifoOptions All = kbmIndexFieldOptions(Options);
        for (Integer I = 0; I < FFieldList.GetCount(); ++I)
            FFieldList[I].Options |= All;
    }
}

Integer TkbmIndex::CompareIndexRecords(TkbmFieldList& List, const TkbmRecord* KeyRecord, bool Partial,
                                       bool TieBreak, const TkbmRecord* Record) {
    Integer Result = kbmCompareRecordFields(FTable, List, 0, KeyRecord, Record, false, Partial, 0);
    if (Result == 0 && TieBreak) {
        // Equal keys: records without a position hint in slot order, before
        // the hinted ones, which compare equal among themselves.
        const bool KeyHinted = KeyRecord->RecordNo >= 0, Hinted = Record->RecordNo >= 0;
        // Among equal keys slots 4 and 7 without hints give -1. If only the record in slot 4 has a
        // hint, it comes after slot 7 and the result is 1.
        if (!KeyHinted && !Hinted)
            Result = Sign(KeyRecord->RecordID, Record->RecordID);
        else
            Result = KeyHinted == Hinted ? 0 : (KeyHinted ? 1 : -1);
        if (List.GetCount() > 0 && (List[0].Options & mtifoDescending)) Result = -Result;
    }
    return Result;
}

void TkbmIndex::FillIndex() {
    // Fills the list in slot order without sorting, and leaves the ordered flag as it is.
    std::vector<TkbmRecord*> Refs;
    CollectRecords(Refs);
    FReferences.FromVector(std::move(Refs));
}

void TkbmIndex::CollectRecords(std::vector<TkbmRecord*>& Refs, std::vector<TkbmRecord*>* Hinted) {
    TkbmCommon* C = FTable->GetCommon();
    Refs.clear();
    if (Hinted) Hinted->clear();
    Refs.reserve(static_cast<std::size_t>(C->GetRecordCount()));
    for (Integer I = 0; I < C->GetRecordCount(); ++I) {
        // The records lie anywhere: each asked for ahead of use (past the
        // end the table answers nil, which asks for nothing).
        __builtin_prefetch(C->GetRecord(I + 16));
        TkbmRecord* Rec = C->GetRecord(I);
        // Deleted records can stay in the store, but an index does not list them.
        if (!Rec || Rec->UpdateStatus == usDeleted) continue;
        if (FTable->OnFilterIndex) {
            bool Accept = true;
            TkbmRecord* Saved = FTable->GetRecordOverride();
            // The handler sees the record under test through the table's fields. The previous
            // override is put back even if the handler raises, so nested use works.
            FTable->SetRecordOverride(Rec);
            {
                ScopeGuard Restore([&] { FTable->SetRecordOverride(Saved); });
                FTable->OnFilterIndex(FTable, this, Accept);
            }
            if (!Accept) continue;
        }
        // Without a second list hinted records stay among the others, and the result is plain slot
        // order.
        if (Hinted && Rec->RecordNo >= 0)
            Hinted->push_back(Rec);
        else
            Refs.push_back(Rec);
    }
}

void TkbmIndex::JoinTieOrder(std::vector<TkbmRecord*>& Plain, const std::vector<TkbmRecord*>& Hinted) const {
    // Equal keys: records without a position hint stand in slot order before
    // the hinted ones, which compare equal among themselves and so keep slot
    // order; a descending first field reverses the tie-break (hinted first,
    // then the others in reverse slot order).
    if (FFieldList.GetCount() > 0 && (FFieldList[0].Options & mtifoDescending)) {
        // Plain slots 1, 3, 5 with hinted 2, 4 give 2, 4, 5, 3, 1 here, and 1, 3, 5, 2, 4 in the
        // ascending case.
        std::reverse(Plain.begin(), Plain.end());
        Plain.insert(Plain.begin(), Hinted.begin(), Hinted.end());
    } else
        Plain.insert(Plain.end(), Hinted.begin(), Hinted.end());
}

bool TkbmIndex::SortNumericKeys(std::vector<TkbmRecord*>& Refs) {
    TkbmCommon* C = FTable->GetCommon();
    // Sorts on numbers derived from the values, and answers false with Refs unchanged when that
    // cannot stand for the record comparison. A compare handler may define any order, and one
    // number holds one field only.
    if (FTable->OnCompareFields || FFieldList.GetCount() != 1) return false;
    const TkbmFieldList::TEntry& E = FFieldList[0];
    const TFieldType Type = E.Field->GetDataType();
    if (E.FieldNo < 1 || E.FieldNo > C->GetFieldCount() || !kbmIsNumericKeyType(Type) ||
        (C->GetFieldFlags(E.FieldNo) & kbmffIndirect) || (E.Options & mtifoIgnoreNull))
        return false;
    const bool Descending = (E.Options & mtifoDescending) != 0;
    const bool Unique = FOptions.Contains(mtcoUnique);
    // Refs are in tie order already, so a stable sort on the value alone
    // gives the order of the record comparison with its tie-break. Scratch
    // buffers are kept between sorts: fresh large ones cost their page faults.
    static thread_local std::vector<TkbmRecord*> Source, Nulls;
    // A copy, because the sorted order is written over Refs.
    Source.assign(Refs.begin(), Refs.end());
    Nulls.clear();
    bool Duplicate = false;
    std::size_t Out = 0;
    auto PutNulls = [&] {
        // Null equals null in the record comparison, so a unique index takes one null key at most.
        Duplicate = Duplicate || (Unique && Nulls.size() > 1);
        for (TkbmRecord* Rec : Nulls) {
            // Slot ids are recorded by the narrow branch only. The wide one leaves the list empty,
            // and SortVector then passes no slots on.
            if (!FSortedSlots.empty()) FSortedSlots[Out] = Rec->RecordID;
            Refs[Out++] = Rec;
        }
    };
    if (kbmIsNarrowKeyType(Type)) {
        // Key and position in one word: half the bytes to move.
        static thread_local std::vector<std::uint64_t> Items, Work;
        // The slot ids are read beside the data here, in the records' order,
        // rather than from each record again in the sorted order.
        static thread_local std::vector<Integer> SlotOf;
        SlotOf.resize(Source.size());
        // Sized before PutNulls runs, which takes a list that is not empty as the sign to fill it.
        FSortedSlots.resize(Source.size());
        Items.clear();
        Items.reserve(Source.size());
        for (std::size_t I = 0; I < Source.size(); ++I) {
            // Record, then its data: each asked for ahead of use.
            if (I + 16 < Source.size()) __builtin_prefetch(Source[I + 16]);
            if (I + 8 < Source.size()) __builtin_prefetch(Source[I + 8]->Data + E.Offset);
            SlotOf[I] = Source[I]->RecordID;
            const char* Ind = Source[I]->Data + E.Offset;
            if (*Ind == 0) {
                Nulls.push_back(Source[I]);
                continue;
            }
            std::uint64_t Key = 0;
            kbmOrderedNumericKey(Ind + 1, Type, Key);
            // Inverted within 32 bits, so larger values sort first while the position below still
            // rises: key 5 becomes FFFFFFFA in hexadecimal.
            if (Descending) Key = ~Key & 0xFFFFFFFFu;
            // Key 5 at position 3 becomes 0000000500000003 in hexadecimal, and comparing whole
            // words compares keys first and positions second.
            Items.push_back(Key << 32 | I);
        }
        // Positions rise in tie order, so the words' own order is the
        // stable order of their keys: few are simply sorted whole.
        if (Items.size() < 4096)
            std::sort(Items.begin(), Items.end());
        else
            RadixSort(Items, Work, [](std::uint64_t V) { return V >> 32; });
        // Null sorts before any value, after every value when descending.
        if (!Descending) PutNulls();
        for (std::size_t I = 0; I < Items.size(); ++I) {
            // Equal keys are neighbours after the sort, so one look back finds each duplicate.
            if (Unique && I > 0 && (Items[I] >> 32) == (Items[I - 1] >> 32)) Duplicate = true;
            // The low half is the position in Source, and so also in SlotOf.
            const std::size_t From = Items[I] & 0xFFFFFFFFu;
            FSortedSlots[Out] = SlotOf[From];
            Refs[Out++] = Source[From];
        }
        if (Descending) PutNulls();
    } else {
        struct TWide {
            std::uint64_t Key;
            TkbmRecord* Rec;
        };
        static thread_local std::vector<TWide> Items, Work;
        Items.clear();
        Items.reserve(Source.size());
        for (TkbmRecord* Rec : Source) {
            const char* Ind = Rec->Data + E.Offset;
            if (*Ind == 0) {
                Nulls.push_back(Rec);
                continue;
            }
            std::uint64_t Key;
            // A value without an ordered key sends the whole sort to the record comparison. Refs
            // has not been written yet, so it is still in tie order.
            if (!kbmOrderedNumericKey(Ind + 1, Type, Key)) return false;
            Items.push_back({Descending ? ~Key : Key, Rec});
        }
        // Relies on a stable sort, since a full 64-bit key leaves no room for the position.
        RadixSort(Items, Work, [](const TWide& W) { return W.Key; });
        if (!Descending) PutNulls();
        for (std::size_t I = 0; I < Items.size(); ++I) {
            if (Unique && I > 0 && Items[I].Key == Items[I - 1].Key) Duplicate = true;
            Refs[Out++] = Items[I].Rec;
        }
        if (Descending) PutNulls();
    }
    if (Duplicate) {
        // The references are stored before the error, so the index still lists each of its
        // records.
        FReferences.FromVector(std::move(Refs));
        throw EMemTableDupKey("Duplicate index value. Operation aborted.");
    }
    return true;
}

// The order a key column gave becomes the index's; a duplicate in a unique
// index is refused only once the references are whole again.
bool TkbmIndex::TakeColumnOrder(std::vector<TkbmRecord*>& Refs, bool Duplicate) {
    // FSortedSlots runs parallel to Refs and holds the slot of each record.
    FReferences.FromVector(std::move(Refs), FSortedSlots.data());
    FSortedSlots.clear();
    if (Duplicate) throw EMemTableDupKey("Duplicate index value. Operation aborted.");
    // Set only past the duplicate check, so a refused order is not marked as usable.
    FIsOrdered = true;
    FTable->Progress(100, mtpcSort);
    return true;
}

bool TkbmIndex::SortFromKeyColumn() {
    TkbmCommon* C = FTable->GetCommon();
    // Sorts from the store's key column for the field without visiting the records; false sends
    // Rebuild to the next method. A filter handler has to see each record, and a compare handler
    // may order values differently from the column.
    if (FIndexType != mtitSorted || FTable->OnFilterIndex || FTable->OnCompareFields ||
        FFieldList.GetCount() != 1)
        return false;
    const TkbmFieldList::TEntry& E = FFieldList[0];
    // The entry must describe the field as the store does. Calculated and lookup fields fall out
    // here, as they have no stored field number.
    if (E.FieldNo < 1 || E.FieldNo > C->GetFieldCount() || E.Offset != C->GetFieldOffset(E.FieldNo) ||
        E.Field->GetDataType() != C->GetFieldType(E.FieldNo) || (E.Options & mtifoIgnoreNull))
        return false;
    // Held to the end, because the column, its keys and the slot states are used by pointer and
    // reference throughout.
    TkbmLockGuard Guard(C);
    const TkbmCommon::TKeyColumn* Column = C->KeyColumn(E.FieldNo);
    if (!Column || Column->Unordered > 0) return false;
    // The progress handler may sort other indexes on this thread, which
    // share the lists below, or change the store: it is told before
    // anything is gathered, and the column is asked for again after it.
    FTable->Progress(0, mtpcSort);
    Column = C->KeyColumn(E.FieldNo);
    if (!Column || Column->Unordered > 0) return false;
    const std::vector<Byte>& States = C->GetSlotStates();
    const std::size_t Slots = States.size();
    const bool Descending = (E.Options & mtifoDescending) != 0;
    const bool Unique = FOptions.Contains(mtcoUnique);
    const bool Narrow = kbmIsNarrowKeyType(Column->Type);
    // Each item carries a rank that rises in the tie order of equal keys:
    // records without a position hint in slot order, then the hinted ones
    // (descending: the hinted ones, then the others in reverse slot order).
    // Items are gathered in that order, so a stable sort on the key alone
    // gives the record comparison's order with its tie-break.
    auto RankOf = [&](std::size_t Slot, bool Hinted) -> std::uint32_t {
        // With 10 slots and ascending order, slot 3 gets rank 3 without a hint and 13 with one.
        // Descending, hinted slot 3 gets 3, while slots 5 and 3 without hints get 14 and 16, which
        // reverses them.
        const bool Early = Hinted == Descending;
        if (Early) return static_cast<std::uint32_t>(Slot);
        return static_cast<std::uint32_t>(Descending ? 2 * Slots - 1 - Slot : Slots + Slot);
    };
    auto SlotOf = [&](std::uint32_t Rank) -> std::size_t {
        // The inverse of RankOf: ranks below the slot count are slots themselves, and 13 or a
        // descending 16 lead back to slot 3 of 10.
        if (Rank < Slots) return Rank;
        return Descending ? 2 * Slots - 1 - Rank : Rank - Slots;
    };
    struct TWide {
        std::uint64_t Key;
        std::uint32_t Rank;
    };
    static thread_local std::vector<std::uint64_t> Narrows, NarrowLater, NarrowWork;
    static thread_local std::vector<TWide> Wides, WideLater, WideWork;
    static thread_local std::vector<std::uint32_t> Nulls, NullsLater;
    // The buffers outlive the call, so the lists of the sort before have to go first.
    Narrows.clear();
    NarrowLater.clear();
    Wides.clear();
    WideLater.clear();
    Nulls.clear();
    NullsLater.clear();
    const std::uint64_t* Keys = Column->Keys.data();
    const Byte* Kinds = Column->Kinds.data();
    for (std::size_t S = 0; S < Slots; ++S) {
        // A slot in this state has no record to list, and its entry in the column is not read.
        if (States[S] == TkbmCommon::ssNone) continue;
        const bool Hinted = States[S] == TkbmCommon::ssHinted;
        // Early items are those whose rank equals their slot; gathered in slot order they are
        // already in rank order.
        const bool Early = Hinted == Descending;
        const std::uint32_t Rank = RankOf(S, Hinted);
        if (Kinds[S] == TkbmCommon::kkNull) {
            (Early ? Nulls : NullsLater).push_back(Rank);
            continue;
        }
        // Inverting every bit reverses the order of the keys while the ranks go on rising, so ties
        // keep their own order.
        std::uint64_t Key = Descending ? ~Keys[S] : Keys[S];
        if (Narrow)
            (Early ? Narrows : NarrowLater).push_back((Key & 0xFFFFFFFFu) << 32 | Rank);
        else
            (Early ? Wides : WideLater).push_back({Key, Rank});
    }
    // The later group was gathered in slot order; descending wants it reversed.
    auto Join = [&](auto& Items, auto& Later) {
        if (Descending) std::reverse(Later.begin(), Later.end());
        Items.insert(Items.end(), Later.begin(), Later.end());
    };
    // Only the lists of the column's own width are filled; joining the empty pair changes nothing.
    Join(Narrows, NarrowLater);
    Join(Wides, WideLater);
    Join(Nulls, NullsLater);
    const std::size_t Total = Narrows.size() + Wides.size() + Nulls.size();
    // Nothing to sort counts as done. Rebuild sets the ordered flag afterwards.
    if (Total == 0) {
        FReferences.Clear();
        FTable->Progress(100, mtpcSort);
        return true;
    }
    if (Narrow) {
        // Ranks rise in tie order, so the words' own order is the order wanted.
        if (Narrows.size() < 4096)
            std::sort(Narrows.begin(), Narrows.end());
        else
            RadixSort(Narrows, NarrowWork, [](std::uint64_t V) { return V >> 32; });
    } else
        RadixSort(Wides, WideWork, [](const TWide& W) { return W.Key; });
    std::vector<TkbmRecord*> Refs(Total);
    FSortedSlots.resize(Total);
    std::size_t Out = 0;
    bool Duplicate = Unique && Nulls.size() > 1;
    // Only here is a record pointer fetched, by slot, with no look into the record itself.
    auto Put = [&](std::uint32_t Rank) {
        const std::size_t Slot = SlotOf(Rank);
        FSortedSlots[Out] = static_cast<Integer>(Slot);
        Refs[Out++] = C->GetRecord(static_cast<Integer>(Slot));
    };
    // Null sorts before any value, after every value when descending.
    if (!Descending)
        for (std::uint32_t Rank : Nulls)
            Put(Rank);
    for (std::size_t I = 0; I < Narrows.size(); ++I) {
        if (Unique && I > 0 && (Narrows[I] >> 32) == (Narrows[I - 1] >> 32)) Duplicate = true;
        // The cast keeps the low half of the word, which is the rank.
        Put(static_cast<std::uint32_t>(Narrows[I]));
    }
    for (std::size_t I = 0; I < Wides.size(); ++I) {
        if (Unique && I > 0 && Wides[I].Key == Wides[I - 1].Key) Duplicate = true;
        Put(Wides[I].Rank);
    }
    if (Descending)
        for (std::uint32_t Rank : Nulls)
            Put(Rank);
    return TakeColumnOrder(Refs, Duplicate);
}

namespace {

// Sort keys laid end to end, put in the order memcmp gives them (a key that
// begins another first), equal keys by a tie rank. Sorted eight bytes at a
// time: each item carries the next eight bytes of its key as one number, so
// most comparisons touch no key at all, and the keys' shared start is
// passed over whole.
struct TTextItem {
    std::uint64_t Prefix; // the key's eight bytes at the depth being sorted
    std::uint32_t Tie;    // rises in tie order; no two alike
    std::uint32_t Id;     // into the offsets and lengths
};

class TTextKeySorter {
public:
    // Keeps pointers and copies nothing, so the key bytes, offsets and lengths must outlive the
    // sorter and stay in place while it works.
    TTextKeySorter(const char* Bytes, const std::uint32_t* Offsets, const std::uint32_t* Lengths,
                   bool Descending)
        : FBytes(Bytes), FOffsets(Offsets), FLengths(Lengths), FDescending(Descending) {}

    // < 0, 0 or > 0 as memcmp, then the shorter first; the first Depth
    // bytes are known to be alike.
    int Compare(std::uint32_t A, std::uint32_t B, std::size_t Depth = 0) const {
        const std::size_t La = FLengths[A], Lb = FLengths[B];
        // A key can be shorter than the depth reached, since missing bytes count as zero there;
        // the limit keeps the length to compare from going below zero.
        const std::size_t Shorter = std::min(La, Lb), From = std::min(Depth, Shorter);
        const int R = std::memcmp(FBytes + FOffsets[A] + From, FBytes + FOffsets[B] + From, Shorter - From);
        // If the shared part is alike the shorter key comes first: a two-byte key that begins a
        // three-byte one gives -1.
        return R != 0 ? R : (La > Lb) - (La < Lb);
    }

    // Items come in tie order.
    void Sort(std::vector<TTextItem>& Items) {
        // A range of items, Last excluded, whose keys agree in their first Depth bytes.
        struct TRun {
            std::size_t First, Last, Depth;
        };
        static thread_local std::vector<TRun> Runs;
        static thread_local std::vector<TTextItem> Part, Work;
        // A list of open ranges replaces recursion, so long shared beginnings do not deepen the
        // call stack.
        Runs.assign(1, {0, Items.size(), 0});
        while (!Runs.empty()) {
            // Plain variables: clang before 16 cannot capture structured
            // bindings in the lambda below, and the fuzz build uses clang.
            std::size_t First = Runs.back().First, Last = Runs.back().Last, Depth = Runs.back().Depth;
            Runs.pop_back();
            for (;;) {
                TTextItem* P = Items.data() + First;
                const std::size_t N = Last - First;
                // The direction turns the keys round but not the ties, which always rise. It reads
                // the current Depth, so bytes known to be alike are not compared again.
                auto Before = [&](const TTextItem& A, const TTextItem& B) {
                    const int R = Compare(A.Id, B.Id, Depth);
                    return (FDescending ? R > 0 : R < 0) || (R == 0 && A.Tie < B.Tie);
                };
                // A short range is finished at once by insertion with full comparisons, cheaper
                // than another round of prefixes.
                if (N <= 16) {
                    for (std::size_t I = 1; I < N; ++I) {
                        const TTextItem Item = P[I];
                        std::size_t J = I;
                        for (; J > 0 && Before(Item, P[J - 1]); --J)
                            P[J] = P[J - 1];
                        P[J] = Item;
                    }
                    break;
                }
                std::size_t Longest = 0;
                for (std::size_t I = 0; I < N; ++I) {
                    P[I].Prefix = PrefixOf(P[I].Id, Depth);
                    Longest = std::max<std::size_t>(Longest, FLengths[P[I].Id]);
                }
                // Has to end here: past the longest key each prefix would be the same padding, and
                // the loop would go deeper without ever splitting the range.
                if (Longest <= Depth) {
                    // Every key ended alike: only their lengths and ties differ.
                    std::sort(P, P + N, Before);
                    break;
                }
                auto PrefixOfItem = [](const TTextItem& I) { return I.Prefix; };
                // Reached again for the whole set only while all prefixes were equal, and a stable
                // sort has then left the tie order intact.
                if (N == Items.size())
                    RadixSort(Items, Work, PrefixOfItem); // stable, and the items are in tie order
                else if (N >= 2048) {
                    // The radix sort works on a whole vector, so a part of the items is copied out
                    // and back.
                    Part.assign(P, P + N);
                    RadixSort(Part, Work, PrefixOfItem);
                    std::copy(Part.begin(), Part.end(), P);
                } else
                    std::sort(P, P + N, [](const TTextItem& A, const TTextItem& B) {
                        return A.Prefix < B.Prefix || (A.Prefix == B.Prefix && A.Tie < B.Tie);
                    });
                std::size_t Start = 0;
                for (std::size_t I = 1; I < N; ++I)
                    if (P[I].Prefix != P[Start].Prefix) {
                        // A range with one prefix still needs its next eight bytes; a single item
                        // is already in place. Keys that begin with the bytes PRODUCT-1 and
                        // PRODUCT-2 agree in the first eight and are told apart at depth 8.
                        if (I - Start > 1) Runs.push_back({First + Start, First + I, Depth + 8});
                        Start = I;
                    }
                if (Start == 0) {
                    // One run: the next eight bytes, without another entry.
                    Depth += 8;
                    continue;
                }
                // The loop closes a range only when a new prefix begins, so the last one is added
                // here.
                if (N - Start > 1) Runs.push_back({First + Start, Last, Depth + 8});
                break;
            }
        }
    }

private:
    std::uint64_t PrefixOf(std::uint32_t Id, std::size_t Depth) const {
        const std::size_t Length = FLengths[Id];
        std::uint64_t V = 0;
        if (Length > Depth) {
            // Bytes past the key read as 0: ties with a key that goes on with
            // zero bytes are settled deeper.
            std::memcpy(&V, FBytes + FOffsets[Id] + Depth, std::min<std::size_t>(Length - Depth, 8));
            // The first byte has to be the most significant one for numbers to order as memcmp
            // does: the bytes 41 42 become 4142000000000000 in hexadecimal.
            if constexpr (std::endian::native == std::endian::little) V = __builtin_bswap64(V);
        }
        // Inverting the padding as well makes a shorter key follow the longer ones it begins when
        // descending, as Compare demands.
        return FDescending ? ~V : V;
    }

    // The key with a given Id starts at FBytes plus FOffsets[Id] and has FLengths[Id] bytes.
    const char* FBytes;
    const std::uint32_t* FOffsets;
    const std::uint32_t* FLengths;
    bool FDescending;
};

} // namespace

bool TkbmIndex::SortFromTextKeyColumn() {
    TkbmCommon* C = FTable->GetCommon();
    // The counterpart of SortFromKeyColumn for sort keys of bytes, which can also join several
    // fields into one key. It refuses on the same grounds and then leaves the index to the next
    // method.
    if (FIndexType != mtitSorted || FTable->OnFilterIndex || FTable->OnCompareFields ||
        FFieldList.GetCount() < 1)
        return false;
    std::vector<TkbmCommon::TKeyPart> Parts;
    const bool Joined = FFieldList.GetCount() > 1;
    for (Integer I = 0; I < FFieldList.GetCount(); ++I) {
        const TkbmFieldList::TEntry& E = FFieldList[I];
        const TFieldType Type = E.Field->GetDataType();
        // Keys prepared under a locale cannot express partial matching, ignored nulls or a
        // comparison without locale, so such fields go to the record comparison.
        if (E.FieldNo < 1 || E.FieldNo > C->GetFieldCount() || E.Offset != C->GetFieldOffset(E.FieldNo) ||
            Type != C->GetFieldType(E.FieldNo) ||
            (E.Options & (mtifoIgnoreNull | mtifoIgnoreLocale | mtifoPartial)))
            return false;
        // The column refuses other types.
        Parts.push_back({E.FieldNo, (E.Options & mtifoCaseInsensitive) ? DWORD(NORM_IGNORECASE) : DWORD(0),
                         Joined && (E.Options & mtifoDescending)});
    }
    TkbmLockGuard Guard(C);
    const TkbmCommon::TTextKeyColumn* Column = C->JoinedKeyColumn(Parts);
    if (!Column || (Joined && Column->Unordered > 0)) return false;
    // As in SortFromKeyColumn: the handler first, then the column again.
    FTable->Progress(0, mtpcSort);
    Column = C->JoinedKeyColumn(Parts);
    if (!Column || (Joined && Column->Unordered > 0)) return false;
    const std::vector<Byte>& States = C->GetSlotStates();
    const std::size_t Slots = States.size();
    // The first field's direction orders the ties; joined keys carry each
    // field's own.
    const bool Descending = (FFieldList[0].Options & mtifoDescending) != 0;
    // Ranks rise in the tie order of equal keys, as in SortFromKeyColumn.
    auto SlotOf = [&](std::uint32_t Rank) -> std::size_t {
        if (Rank < Slots) return Rank;
        return Descending ? 2 * Slots - 1 - Rank : Rank - Slots;
    };
    static thread_local std::vector<TTextItem> Items, Later;
    static thread_local std::vector<std::uint32_t> Nulls, NullsLater;
    Items.clear();
    Later.clear();
    Nulls.clear();
    NullsLater.clear();
    const std::uint32_t* Lengths = Column->Lengths.data();
    for (std::size_t S = 0; S < Slots; ++S) {
        if (States[S] == TkbmCommon::ssNone) continue;
        const bool Hinted = States[S] == TkbmCommon::ssHinted;
        const bool Early = Hinted == Descending;
        const auto Rank =
            static_cast<std::uint32_t>(Early ? S : (Descending ? 2 * Slots - 1 - S : Slots + S));
        // A reserved length marks a null key, so nulls never reach the sorter.
        if (Lengths[S] == TkbmCommon::TTextKeyColumn::NullKey)
            (Early ? Nulls : NullsLater).push_back(Rank);
        else
            (Early ? Items : Later).push_back({0, Rank, static_cast<std::uint32_t>(S)});
    }
    // The later group was gathered in slot order; descending wants it reversed.
    if (Descending) {
        std::reverse(Later.begin(), Later.end());
        std::reverse(NullsLater.begin(), NullsLater.end());
    }
    Items.insert(Items.end(), Later.begin(), Later.end());
    Nulls.insert(Nulls.end(), NullsLater.begin(), NullsLater.end());
    const std::size_t Total = Items.size() + Nulls.size();
    if (Total == 0) {
        FReferences.Clear();
        FTable->Progress(100, mtpcSort);
        return true;
    }
    // Joined keys already contain the directions, so turning them again in the sorter would undo
    // them. Descending is still needed above for the ties.
    TTextKeySorter Sorter(Column->Bytes.data(), Column->Offsets.data(), Lengths, Descending && !Joined);
    Sorter.Sort(Items);
    std::vector<TkbmRecord*> Refs(Total);
    FSortedSlots.resize(Total);
    std::size_t Out = 0;
    const bool Unique = FOptions.Contains(mtcoUnique);
    bool Duplicate = Unique && Nulls.size() > 1;
    auto Put = [&](std::size_t Slot) {
        FSortedSlots[Out] = static_cast<Integer>(Slot);
        Refs[Out++] = C->GetRecord(static_cast<Integer>(Slot));
    };
    // Null sorts before any value, after every value when descending.
    if (!Descending)
        for (std::uint32_t Rank : Nulls)
            Put(SlotOf(Rank));
    for (std::size_t I = 0; I < Items.size(); ++I) {
        // Compares whole keys, since the prefix left in an item covers eight bytes at most.
        if (Unique && I > 0 && Sorter.Compare(Items[I - 1].Id, Items[I].Id) == 0) Duplicate = true;
        Put(Items[I].Id);
    }
    if (Descending)
        for (std::uint32_t Rank : Nulls)
            Put(SlotOf(Rank));
    return TakeColumnOrder(Refs, Duplicate);
}

bool TkbmIndex::SortTextKeys(std::vector<TkbmRecord*>& Refs) {
    TkbmCommon* C = FTable->GetCommon();
    // Builds the sort keys itself from collected records, for a single text field held in the
    // record. Each refusal comes before Refs is written, so the caller can go on with it.
    if (FTable->OnCompareFields || FFieldList.GetCount() != 1) return false;
    const TkbmFieldList::TEntry& E = FFieldList[0];
    const TFieldType Type = E.Field->GetDataType();
    if (E.FieldNo < 1 || E.FieldNo > C->GetFieldCount() ||
        (Type != ftString && Type != ftFixedChar && Type != ftGuid) ||
        (C->GetFieldFlags(E.FieldNo) & kbmffIndirect) ||
        (E.Options & (mtifoIgnoreNull | mtifoIgnoreLocale | mtifoPartial)))
        return false;
    // An unknown locale is left to the record comparison, which reports it.
    const TByteCollation* Collation = ByteCollationOf(static_cast<LCID>(C->GetLocaleID()));
    if (!Collation) return false;
    const DWORD Flags = (E.Options & mtifoCaseInsensitive) ? NORM_IGNORECASE : 0;
    const bool Descending = (E.Options & mtifoDescending) != 0;
    static thread_local std::string Keys;
    static thread_local std::vector<std::uint32_t> Offsets, Lengths;
    static thread_local std::vector<TkbmRecord*> Records, Nulls;
    static thread_local std::vector<TTextItem> Items;
    Keys.clear();
    Offsets.clear();
    Lengths.clear();
    Records.clear();
    Nulls.clear();
    Items.clear();
    for (TkbmRecord* Rec : Refs) {
        const char* Ind = Rec->Data + E.Offset;
        if (*Ind == 0) {
            Nulls.push_back(Rec);
            continue;
        }
        const std::size_t Offset = Keys.size();
        // Keys are laid end to end in one string; the growth of the string is the length of the
        // key just added.
        Collation->AppendSortKey(Ind + 1, std::strlen(Ind + 1), Flags, Keys);
        // The sorter's offsets are 32 bits: more keys than that go to the records.
        if (Keys.size() >= TkbmCommon::TTextKeyColumn::NullKey) return false;
        const auto Id = static_cast<std::uint32_t>(Records.size());
        Offsets.push_back(static_cast<std::uint32_t>(Offset));
        Lengths.push_back(static_cast<std::uint32_t>(Keys.size() - Offset));
        Records.push_back(Rec);
        // Refs come in tie order, so the running number serves both as the tie rank and as the way
        // back to the record.
        Items.push_back({0, Id, Id});
    }
    // Refs are in tie order already: sorting on the key with that rank as
    // the tie-break gives the record comparison's order.
    TTextKeySorter Sorter(Keys.data(), Offsets.data(), Lengths.data(), Descending);
    Sorter.Sort(Items);
    const bool Unique = FOptions.Contains(mtcoUnique);
    bool Duplicate = Unique && Nulls.size() > 1;
    std::size_t Out = 0;
    // Null sorts before any value, after every value when descending.
    if (!Descending)
        for (TkbmRecord* Rec : Nulls)
            Refs[Out++] = Rec;
    for (std::size_t I = 0; I < Items.size(); ++I) {
        if (Unique && I > 0 && Sorter.Compare(Items[I - 1].Id, Items[I].Id) == 0) Duplicate = true;
        Refs[Out++] = Records[Items[I].Id];
    }
    if (Descending)
        for (TkbmRecord* Rec : Nulls)
            Refs[Out++] = Rec;
    if (Duplicate) {
        // Stored before the error, as in SortNumericKeys, so that no record drops out of the
        // index.
        FReferences.FromVector(std::move(Refs));
        throw EMemTableDupKey("Duplicate index value. Operation aborted.");
    }
    return true;
}

void TkbmIndex::SortReferences() {
    // Sorts the records the index already holds, without collecting from the store or asking the
    // filter handler again.
    std::vector<TkbmRecord*> Refs;
    FReferences.ToVector(Refs);
    // Back to slot order first: the old order may be anything, and the sorts count on records that
    // come in tie order.
    std::sort(Refs.begin(), Refs.end(),
              [](const TkbmRecord* A, const TkbmRecord* B) { return A->RecordID < B->RecordID; });
    std::vector<TkbmRecord*> Hinted;
    // Splits off the records with a position hint; being stable, it keeps both groups in slot
    // order.
    auto Mid =
        std::stable_partition(Refs.begin(), Refs.end(), [](const TkbmRecord* R) { return R->RecordNo < 0; });
    Hinted.assign(Mid, Refs.end());
    Refs.erase(Mid, Refs.end());
    SortVector(Refs, Hinted);
}

void TkbmIndex::SortVector(std::vector<TkbmRecord*>& Refs, const std::vector<TkbmRecord*>& Hinted) {
    // Refs and Hinted each come in slot order. An index that is not sorted by key just merges them
    // back into one slot order.
    if (FIndexType != mtitSorted) {
        if (!Hinted.empty()) {
            Refs.insert(Refs.end(), Hinted.begin(), Hinted.end());
            std::sort(Refs.begin(), Refs.end(),
                      [](const TkbmRecord* A, const TkbmRecord* B) { return A->RecordID < B->RecordID; });
        }
        FReferences.FromVector(std::move(Refs));
        if (FRowOrder) FIsOrdered = true;
        return;
    }
    TkbmLockGuard Guard(FTable->GetCommon());
    FTable->Progress(0, mtpcSort);
    // Must precede the sorts, which leave equal keys in the order in which they come.
    JoinTieOrder(Refs, Hinted);
    // Emptied because its size tells below whether the sort has filled it.
    FSortedSlots.clear();
    // From the fastest method to the most general: numbers, then text keys, then comparing the
    // records themselves.
    if (!SortNumericKeys(Refs) && !SortTextKeys(Refs)) {
        FSortedSlots.clear();
        std::stable_sort(Refs.begin(), Refs.end(), [this](const TkbmRecord* A, const TkbmRecord* B) {
            // No tie-break is asked for, as the stable sort keeps the tie order made by
            // JoinTieOrder.
            return CompareIndexRecords(FFieldList, A, false, false, B) < 0;
        });
        if (FOptions.Contains(mtcoUnique))
            for (std::size_t I = 1; I < Refs.size(); ++I)
                if (CompareIndexRecords(FFieldList, Refs[I - 1], false, false, Refs[I]) == 0) {
                    FReferences.FromVector(std::move(Refs));
                    throw EMemTableDupKey("Duplicate index value. Operation aborted.");
                }
    }
    // Only a list as long as the references can be parallel to them; otherwise the slots are read
    // from the records.
    const Integer* Slots = FSortedSlots.size() == Refs.size() ? FSortedSlots.data() : nullptr;
    FReferences.FromVector(std::move(Refs), Slots);
    FSortedSlots.clear();
    FIsOrdered = true;
    FTable->Progress(100, mtpcSort);
}

void TkbmIndex::Rebuild() {
    // The column sorts do the whole job when they answer true, so records are collected only after
    // both refuse. With a closed table nothing is gathered and only the flag is set.
    if (FTable->IsCursorOpenPublic() && !SortFromKeyColumn() && !SortFromTextKeyColumn()) {
        std::vector<TkbmRecord*> Refs;
        // Kept with the index (OnFilterIndex may rebuild other indexes meanwhile).
        std::vector<TkbmRecord*>& Hinted = FHintedScratch;
        // Only a sorted index needs the hinted records apart; the others want plain slot order.
        CollectRecords(Refs, FIndexType == mtitSorted ? &Hinted : nullptr);
        if (FIndexType != mtitSorted) Hinted.clear();
        // Calculated key fields are computed once per record before it is compared.
        bool CalcKeys = false;
        for (Integer F = 0; F < FFieldList.GetCount(); ++F)
            CalcKeys = CalcKeys || FFieldList[F].Field->GetFieldKind() == fkCalculated ||
                       FFieldList[F].Field->GetFieldKind() == fkLookup;
        // Both lists are recalculated, since the comparison reads the computed values from the
        // record data.
        if (CalcKeys && FTable->GetRecalcOnIndex()) {
            for (TkbmRecord* Rec : Refs)
                FTable->RecalcRecord(Rec);
            for (TkbmRecord* Rec : Hinted)
                FTable->RecalcRecord(Rec);
        }
        if (Refs.empty() && Hinted.empty())
            FReferences.Clear();
        else
            SortVector(Refs, Hinted);
        Hinted.clear();
    }
    FIsOrdered = true;
    // The list may have become shorter: position 5 with 3 records left becomes 2, and with none
    // left -1.
    if (FTable->GetCurrentIndex() == this && FTable->FCurPos >= FReferences.GetCount())
        FTable->FCurPos = FReferences.GetCount() - 1 < 0 ? -1 : FReferences.GetCount() - 1;
}

void TkbmIndex::SearchKey(TkbmFieldList& List, const TkbmRecord* KeyRecord, bool& Found, Integer& Position,
                          bool RespectFilter, bool Nearest) {
    // Adds only the progress reports. LocateStoredRecord calls the inner search directly and so
    // reports none.
    FTable->Progress(0, mtpcSearch);
    SearchKeyIn(List, KeyRecord, Found, Position, RespectFilter, Nearest);
    FTable->Progress(100, mtpcSearch);
}

void TkbmIndex::SearchKeyIn(TkbmFieldList& List, const TkbmRecord* KeyRecord, bool& Found, Integer& Position,
                            bool RespectFilter, bool Nearest) {
    TkbmLockGuard Guard(FTable->GetCommon());
    Found = false;
    // On return Position is the match, or without one the place where the key belongs; an empty
    // list gives 0.
    Position = 0;
    const Integer Count = FReferences.GetCount();
    if (Count == 0) return;
    const bool Filter = RespectFilter && FTable->GetFilterActive();
    // Halving needs references that are sorted by the fields of List, so List should be the
    // index's own fields or its leading ones. Row order and short lists are searched from the
    // front.
    if (FIsOrdered && !FRowOrder && Count > 20) {
        Integer Lo = 0, Hi = Count;
        while (Lo < Hi) {
            const Integer Mid = Lo + (Hi - Lo) / 2;
            // Narrows down to the first record that is not below the key, so among equal keys the
            // first one is found.
            if (CompareIndexRecords(List, KeyRecord, false, false, FReferences.At(Mid)) > 0)
                Lo = Mid + 1;
            else
                Hi = Mid;
        }
        Position = Lo;
        // Nearest also allows a partial match. The loop above compares in full, so a key "AB"
        // stops before "ABC", which is then accepted here.
        Found = Lo < Count && CompareIndexRecords(List, KeyRecord, Nearest, false, FReferences.At(Lo)) == 0;
        if (Found && Filter) {
            Found = false;
            // The filter may hide the first match, so the following equal records are tried until
            // the key changes.
            for (Integer P = Lo; P < Count; ++P) {
                TkbmRecord* Rec = FReferences.At(P);
                if (CompareIndexRecords(List, KeyRecord, Nearest, false, Rec) != 0) break;
                if (FTable->AcceptRecord(Rec, false)) {
                    Position = P;
                    Found = true;
                    break;
                }
            }
        }
        return;
    }
    for (Integer P = 0; P < Count; ++P) {
        // Reported every 100 records: record 100 of 400 gives 25 percent.
        if (P > 0 && P % 100 == 0)
            FTable->Progress(static_cast<Integer>(static_cast<double>(P) / Count * 100), mtpcSearch);
        TkbmRecord* Rec = FReferences.At(P);
        const Integer R = CompareIndexRecords(List, KeyRecord, Nearest, false, Rec);
        if (R == 0 && (!Filter || FTable->AcceptRecord(Rec, false))) {
            Position = P;
            Found = true;
            return;
        }
        // The first record above the key marks the place to insert, so going on is pointless. Only
        // a nearest search stops here.
        if (Nearest && R < 0) {
            Position = P;
            return;
        }
    }
    Position = Count;
}

bool TkbmIndex::LocateSlotID(Integer SlotID, Integer& Position) {
    const Integer Count = FReferences.GetCount();
    // Row order normally rises by slot id, so it can be halved. A miss goes on to the scan below,
    // because MaintainIndexes can insert a record at a given position, out of slot order.
    if (FRowOrder && FIsOrdered && Count > 5) {
        Integer Lo = 0, Hi = Count - 1;
        while (Lo <= Hi) {
            const Integer Mid = Lo + (Hi - Lo) / 2;
            const Integer Id = FReferences.At(Mid)->RecordID;
            if (Id == SlotID) {
                Position = Mid;
                return true;
            }
            if (Id < SlotID)
                Lo = Mid + 1;
            else
                Hi = Mid - 1;
        }
    }
    for (Integer P = 0; P < Count; ++P)
        if (FReferences.At(P)->RecordID == SlotID) {
            Position = P;
            return true;
        }
    // Both outcomes set Position, with -1 for a slot that is not listed.
    Position = -1;
    return false;
}

bool TkbmIndex::LocateStoredRecord(const TkbmRecord* Record, Integer& Position) {
    const Integer Count = FReferences.GetCount();
    // The row order index has no key fields to search by, so the slot id leads to the place.
    if (FRowOrder) return LocateSlotID(Record->RecordID, Position);
    // A record appears once: where the list last put it answers without a search.
    Position = FReferences.Find(Record);
    if (Position >= 0) return true;
    Integer Start = 0;
    // The key search only gives a starting point at the first equal key; the record itself is then
    // looked for by pointer.
    if (FIsOrdered && Count > 5 && FIndexType == mtitSorted) {
        bool Found;
        SearchKeyIn(FFieldList, Record, Found, Start, false, false);
        if (!Found) Start = 0;
    }
    for (Integer P = Start; P < Count; ++P)
        if (FReferences.At(P) == Record) {
            Position = P;
            return true;
        }
    // The part before the starting point is searched too, since the record may stand outside the
    // place its key suggests.
    for (Integer P = 0; P < Start && P < Count; ++P)
        if (FReferences.At(P) == Record) {
            Position = P;
            return true;
        }
    Position = -1;
    return false;
}

void TkbmIndex::CheckUnique(const TkbmRecord* Record, const TkbmRecord* Existing) {
    bool Found;
    Integer Pos;
    SearchKey(FFieldList, Record, Found, Pos, false, false);
    // With no equal key in the index there is no conflict.
    if (!Found) return;
    for (Integer P = Pos; P < GetCount(); ++P) {
        TkbmRecord* Rec = FReferences.At(P);
        if (CompareIndexRecords(FFieldList, Record, false, false, Rec) != 0) break;
        // Existing is the stored record under change and may share the key with its own new
        // version. Any other record with that key is a duplicate, so the whole group of equal keys
        // is walked.
        if (Rec != Existing) throw EMemTableDupKey("Duplicate index value. Operation aborted.");
    }
}

// --- the collection -----------------------------------------------------------------------------

TkbmIndexes::TkbmIndexes(TkbmCustomMemTable* Table) : FTable(Table) {
    // The row order index is made with the collection and stays its first entry for life; Delete
    // and Clear leave it alone.
    FRowOrder = new TkbmIndex("__MT__ROWORDER", Table, "", {}, mtitNonSorted, true);
    FRowOrder->FRowOrder = true;
    FIndexes.push_back(FRowOrder);
}

TkbmIndexes::~TkbmIndexes() {
    // The collection owns its indexes, the row order one included.
    for (TkbmIndex* I : FIndexes)
        delete I;
}

TkbmIndex* TkbmIndexes::IndexByName(const AnsiString& Name) const {
    for (TkbmIndex* I : FIndexes)
        if (SameText(I->GetName(), Name)) return I;
    return nullptr;
}

TkbmIndex* TkbmIndexes::IndexByFields(const AnsiString& FieldNames) const {
    // The row order index has an empty field list, so an empty FieldNames would otherwise find it.
    for (TkbmIndex* I : FIndexes)
        if (!I->GetIsRowOrder() && SameText(I->GetIndexFields(), FieldNames)) return I;
    return nullptr;
}

void TkbmIndexes::Add(TkbmIndex* Index) {
    // Takes ownership: the index is deleted by Delete, Clear or the destructor.
    FIndexes.push_back(Index);
}

TkbmIndex* TkbmIndexes::AddFromDefinition(TIndexDef* Def) {
    if (Def->GetFields().empty()) throw EMemTableError("Missing Name or FieldNames in IndexDef!");
    TkbmMemTableCompareOptions Options;
    const TIndexOptions O = Def->GetOptions();
    if (O.Contains(ixDescending)) Options.Include(mtcoDescending);
    if (O.Contains(ixCaseInsensitive)) Options.Include(mtcoCaseInsensitive);
    if (O.Contains(ixUnique)) Options.Include(mtcoUnique);
    if (O.Contains(ixNonMaintained)) Options.Include(mtcoNonMaintained);
    // The constructor gives its options to each field, so the two that may apply to some fields
    // only are held back and set one by one below.
    auto* Index = new TkbmIndex(Def->GetName(), FTable, Def->GetFields(),
                                Options - TkbmMemTableCompareOptions{mtcoDescending, mtcoCaseInsensitive},
                                mtitSorted, false);
    // The index itself still gets the full set, including the two held back.
    Index->FOptions = Options;
    // Descending and case-insensitive apply to the fields the definition
    // names for them, or to every field when it names none.
    TkbmFieldList& L = Index->GetFieldList();
    if (O.Contains(ixDescending)) {
        if (Def->GetDescFields().empty())
            L.SetAllOptions(mtifoDescending);
        else
            L.MarkOptions(mtifoDescending, Def->GetDescFields());
    }
    // Named fields are enough on their own, even when the definition lacks the general option.
    if (O.Contains(ixCaseInsensitive) || !Def->GetCaseInsFields().empty()) {
        if (Def->GetCaseInsFields().empty())
            L.SetAllOptions(mtifoCaseInsensitive);
        else
            L.MarkOptions(mtifoCaseInsensitive, Def->GetCaseInsFields());
    }
    // The same for descending fields named without the general option; with it, they were handled
    // above.
    if (!O.Contains(ixDescending) && !Def->GetDescFields().empty())
        L.MarkOptions(mtifoDescending, Def->GetDescFields());
    Add(Index);
    return Index;
}

void TkbmIndexes::Delete(TkbmIndex* Index) {
    // The row order index is refused, since other methods count on its being there.
    if (!Index || Index == FRowOrder) return;
    // Taken out of the list before it is deleted, so that the list never holds a dangling pointer.
    FIndexes.erase(std::remove(FIndexes.begin(), FIndexes.end(), Index), FIndexes.end());
    delete Index;
}

void TkbmIndexes::Clear() {
    for (TkbmIndex* I : FIndexes)
        if (I != FRowOrder) delete I;
    FIndexes.assign(1, FRowOrder);
}

void TkbmIndexes::EmptyAll() {
    // Empties the reference lists and keeps the indexes with their definitions.
    for (TkbmIndex* I : FIndexes)
        I->Clear();
}

void TkbmIndexes::RebuildAll() {
    for (TkbmIndex* I : FIndexes)
        I->Rebuild();
}

void TkbmIndexes::MarkAllDirty() {
    // Only turns the flags off; the work is left to the next UpdateAll, so several changes can
    // share one rebuild.
    for (TkbmIndex* I : FIndexes)
        I->SetIsOrdered(false);
}

void TkbmIndexes::UpdateAll() {
    for (TkbmIndex* I : FIndexes)
        if (!I->GetIsOrdered()) I->Rebuild();
}

void TkbmIndexes::CheckUniqueIndexes(const TkbmRecord* Record, const TkbmRecord* Existing) {
    // With indexes off nothing is checked here. Duplicates then surface when a unique index is
    // rebuilt.
    if (!FTable->GetEnableIndexes()) return;
    for (TkbmIndex* I : FIndexes)
        if (I->GetEnabled() && !I->GetOptions().Contains(mtcoNonMaintained) &&
            I->GetOptions().Contains(mtcoUnique))
            I->CheckUnique(Record, Existing);
}

void TkbmIndexes::MaintainIndexes(TkbmCommon::TkbmIndexUpdateOp Op, bool ChangingTable, Integer Pos,
                                  TkbmRecord* NewRec, TkbmRecord* OldRec) {
    for (TkbmIndex* I : FIndexes) {
        const bool Current = FTable->GetCurrentIndex() == I;
        // Row order always takes part. An index that is switched off but current still has to lose
        // a deleted record, because the cursor walks its list.
        const bool TakesPart = !I->GetOptions().Contains(mtcoNonMaintained) &&
                               ((FTable->GetEnableIndexes() && I->GetEnabled()) || I->GetIsRowOrder() ||
                                (Op == TkbmCommon::mtiuDelete && Current));
        if (!TakesPart || !I->GetIsOrdered()) {
            // An index that is left out, or already out of order, is only marked for a rebuild. A
            // modification does not touch row order, which depends on no value.
            if (!(I->GetIsRowOrder() && Op == TkbmCommon::mtiuModify)) I->SetIsOrdered(false);
            continue;
        }
        TkbmRefList& Refs = I->GetReferences();
        switch (Op) {
        case TkbmCommon::mtiuInsert: {
            Integer At = Refs.GetCount();
            if (I->GetIsRowOrder()) {
                // A new record goes where the cursor stands only if row order is the current
                // index; otherwise it goes to the end.
                if (ChangingTable && Current && Pos >= 0) At = std::min(Pos, Refs.GetCount());
            } else {
                bool Found;
                // The search leaves At at the first record not below the new key, and the
                // insertion happens there.
                I->SearchKey(I->GetFieldList(), NewRec, Found, At, false, true);
            }
            Refs.Insert(At, NewRec);
            if (Current) {
                FTable->SetRepositionPos(At);
                // A load keeps indexes off: its records carry no hint, so a
                // rebuild puts equal keys in slot order.
                if (FTable->GetEnableIndexes() || !I->GetIsRowOrder()) {
                    NewRec->RecordNo = At;
                    // The store is told of the new hint because the column sorts read it from the
                    // slot states, not from the record.
                    FTable->GetCommon()->NoteRecordStateChanged(NewRec);
                }
            }
            break;
        }
        case TkbmCommon::mtiuModify: {
            if (I->GetIsRowOrder()) {
                if (Current) FTable->SetRepositionPos(ChangingTable ? Pos : -1);
                break;
            }
            Integer Old = -1;
            // The cursor position often is the record's own place, which saves the search. The
            // pointer is compared before that is believed.
            if (ChangingTable && Current && Pos >= 0 && Pos < Refs.GetCount() && Refs.At(Pos) == OldRec)
                Old = Pos;
            else
                I->LocateStoredRecord(OldRec, Old);
            // OldRec is the stored record that stays in the list, and NewRec only supplies the new
            // values. With equal keys the place remains right and nothing moves.
            if (I->CompareIndexRecords(I->GetFieldList(), NewRec, false, false, OldRec) == 0 && Old >= 0) {
                if (Current) FTable->SetRepositionPos(Old);
                break;
            }
            // Removed before the search, so that the entry standing under its old key neither
            // misleads the halving nor counts in the new position.
            if (Old >= 0) Refs.Delete(Old);
            bool Found;
            Integer At;
            // Equal keys keep slot order: search with the stored record's slot id.
            const Integer SavedId = NewRec->RecordID;
            NewRec->RecordID = OldRec->RecordID;
            I->SearchKey(I->GetFieldList(), NewRec, Found, At, false, true);
            NewRec->RecordID = SavedId;
            // The stored record goes back in, not the one that carried the new key.
            Refs.Insert(At, OldRec);
            if (Current) {
                FTable->SetRepositionPos(At);
                OldRec->RecordNo = At;
                FTable->GetCommon()->NoteRecordStateChanged(OldRec);
            }
            break;
        }
        case TkbmCommon::mtiuDelete: {
            Integer Old = -1;
            if (ChangingTable && Current && Pos >= 0 && Pos < Refs.GetCount() && Refs.At(Pos) == OldRec)
                Old = Pos;
            else if (I->GetIsRowOrder())
                I->LocateSlotID(OldRec->RecordID, Old);
            else
                I->LocateStoredRecord(OldRec, Old);
            // The pointer is checked once more, since a search by slot id compares only the
            // number.
            if (Old >= 0 && Refs.At(Old) == OldRec) Refs.Delete(Old);
            // Old may be -1 here, which says that this index did not hold the record.
            if (Current && ChangingTable) FTable->SetRepositionPos(Old);
            break;
        }
        }
    }
}
