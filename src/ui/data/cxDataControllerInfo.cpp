// The row engine's rebuild: record list, filter, sort, groups and rows.
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataFilter.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxDataSummary.h"
#include "ui/data/cxGuards.h"
#include "ui/data/cxValueType.h"
#include "ui/data/cxVariants.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The record at Position of the record list: a position past the list is a
// fault of the rows' arithmetic, stopped where it happens in the test build.
Integer RecordAt(const std::vector<Integer>& List, Integer Position) {
    KELDRO_ASSERT_INDEX(Position, List.size());
    // at() checks the range by itself: a negative Position, cast to a huge size, throws
    // std::out_of_range instead of reading outside the list.
    return List.at(static_cast<std::size_t>(Position));
}

#if defined(KELDRO_CHECKED)
// The record list maps row positions to records one to one: every entry
// names a record of the controller, and none is listed twice (filtering
// leaves a part of the records, sorting reorders them).
bool ListsEachRecordOnce(const std::vector<Integer>& List, Integer RecordCount) {
    // A list longer than the record count must repeat or misname a record. For a non-empty list,
    // passing this test also proves RecordCount positive, which the size cast below needs. With
    // {0, 2, 2} and three records, the second 2 finds its mark set and the answer is false.
    if (List.size() > static_cast<std::size_t>(std::max(RecordCount, 0))) return false;
    std::vector<char> Seen(List.size() == 0 ? 0 : static_cast<std::size_t>(RecordCount), 0);
    for (const Integer R : List) {
        if (R < 0 || R >= RecordCount || Seen[static_cast<std::size_t>(R)]) return false;
        Seen[static_cast<std::size_t>(R)] = 1;
    }
    return true;
}
#endif

} // namespace

TcxCustomDataControllerInfo::TcxCustomDataControllerInfo(TcxCustomDataController* ADataController)
    : FDataController(ADataController), FFocusingInfo(this), FPrevFocusingInfo(this) {
    // The lists only mark what became stale; the work waits for CheckUpdate. Grouping marks
    // sorting too, because the grouping fields lead the sort order and equal keys must lie
    // together before groups are built.
    FGroupingFieldList.OnChanged = [this] { FChanges |= dcicGrouping | dcicSorting | dcicSummary; };
    FSortingFieldList.OnChanged = [this] { FChanges |= dcicSorting; };
    FSelection.reset(new TcxDataSelection(ADataController));
    FSelection->OnChanged = [this] {
        FChanges |= dcicSelection;
        // A summary over the selected records goes stale whenever the selection changes.
        if (FDataController->HasSummary() &&
            FDataController->GetSummary()->GetOptions().Contains(soSelectedRecords))
            FChanges |= dcicSummary;
    };
}

TcxCustomDataControllerInfo::~TcxCustomDataControllerInfo() = default;

// Takes ownership of ASelection. The handler moves over before the old selection is destroyed, so
// the new one keeps marking changes here.
void TcxCustomDataControllerInfo::SetSelection(TcxDataSelection* ASelection) {
    ASelection->OnChanged = std::move(FSelection->OnChanged);
    FSelection.reset(ASelection);
}

// The single entry to Update. Under a lock, or inside a running update, the marks simply stay in
// FChanges and wait for a later call.
void TcxCustomDataControllerInfo::CheckUpdate() {
    if (FChanges != 0 && FLockCount == 0 && !FInUpdate) Update();
}

void TcxCustomDataControllerInfo::Refresh() {
    // Rebuilding the record list puts it back in plain record order, so active sorting and
    // grouping have to be marked along with it.
    FChanges |= dcicRecords | dcicSummary;
    if (FSortingFieldList.GetCount() > 0) FChanges |= dcicSorting;
    if (FGroupingFieldList.GetCount() > 0) FChanges |= dcicGrouping;
    CheckUpdate();
}

void TcxCustomDataControllerInfo::SummaryChanged(bool Redraw) {
    FChanges |= Redraw ? dcicLayout : dcicSummary;
    CheckUpdate();
}

// Rebuilds just what FChanges marks, in a fixed order: record list, filter, sort, groups, row
// numbers, then expanding and focus. Each step reads what the earlier ones left, for instance
// groups are cut from the sorted list. FInUpdate keeps CheckUpdate from starting a second rebuild
// in the middle.
void TcxCustomDataControllerInfo::Update() {
    FInUpdate = true;
    TcxCustomDataProvider* P = FDataController->GetProvider();
    const bool WasGridMode = P->IsGridMode();
    P->SetGrouped(FGroupingFieldList.GetCount() > 0);
    // Grouping can switch the provider's grid mode. The storage is then reset before any later
    // step reads the record count.
    if (P->IsGridMode() != WasGridMode) FDataController->ResetStorage();
    // Cleared here so that the closing steps see only expanding changes made during this update.
    FExpandingFlag = false;
    const bool SummaryMarked = (FChanges & dcicSummary) != 0;
    // The closing steps sit in a guard so that they also run when a rebuild step throws. They read
    // FChanges afresh, since the steps above can add marks.
    TcxCallOutGuard Finally([this, SummaryMarked] {
        const Word Marks = FChanges;
        if (FExpandingFlag || (Marks & (dcicRecords | dcicGrouping | dcicSorting)))
            UpdateSelectionRowIndexes();
        if (Marks & (dcicExpanding | dcicSorting)) FDataController->RefreshSelectionSnapshot();
        // Released before the summary and the notifications, so a change made by a handler can
        // start an update of its own.
        FInUpdate = false;
        if (SummaryMarked) UpdateSummary();
        NotifyControllerChanges();
    });
    const Word Marks = FChanges;
    // Has to come before the rebuild, while the old groups and record list can still tell what was
    // expanded.
    SaveExpandingForRebuild(Marks);
    if (Marks & dcicRecords) {
        ResetRecordList();
        ApplyFilter();
    }
    // Grouping needs sorted records even if sorting was not marked by itself.
    if (Marks & (dcicGrouping | dcicSorting)) ApplySorting();
    if (Marks & dcicGrouping) BuildGroups();
#if defined(KELDRO_CHECKED)
    if (Marks & (dcicRecords | dcicGrouping | dcicSorting))
        KELDRO_ASSERT(ListsEachRecordOnce(FRecordList, FDataController->GetRecordCount()));
#endif
    if (Marks & (dcicRecords | dcicGrouping | dcicSorting)) NumberRows();
    if (Marks & (dcicGrouping | dcicSorting)) FocusTopRowAfterSorting();
    {
        // The saved expanding state belongs to this rebuild alone; the guard drops it even when
        // restoring throws.
        ScopeGuard Clear([this] { FExpandingInfos.Clear(); });
        RestoreExpanding();
    }
    RestoreFocus();
    FDataController->CheckBookmark(-1);
}

void TcxCustomDataControllerInfo::UpdateSummary() {
    if (!FDataController->HasSummary() || FDataController->IsReading() || FDataController->IsDestroying())
        return;
    FDataController->GetSummary()->Calculate();
}

// Folds the internal marks into the controller's change flags; several marks can share a flag, as
// records and grouping both report dccData.
void TcxCustomDataControllerInfo::NotifyControllerChanges() {
    static const struct {
        Word Mark;
        Word Flag;
    } Map[] = {{dcicRecords, dccData},     {dcicGrouping, dccData},       {dcicSorting, dccLayout},
               {dcicFocusedRow, dccFocus}, {dcicLayout, dccLayout},       {dcicExpanding, dccData},
               {dcicFocusCheck, dccFocus}, {dcicSelection, dccSelection}, {dcicSummary, dccSummary},
               {dcicRecordCount, dccFocus}};
    Word Flags = 0;
    for (const auto& M : Map)
        if (FChanges & M.Mark) Flags |= M.Flag;
    if (FDataController->GetGroupingChanged()) Flags |= dccGrouping;
    if (FDataController->GetSortingChanged()) Flags |= dccSorting;
    // Cleared before the call, so that marks set by handlers during Change survive for the next
    // update.
    FChanges = 0;
    // A handler may destroy the controller. After Change nothing of it may be touched until the
    // watch confirms that it is still there.
    TcxDataControllerWatch Watch(FDataController);
    FDataController->Change(Flags);
    if (!Watch.Alive()) return;
    FDataController->SetGroupingChanged(false);
    FDataController->SetSortingChanged(false);
    FDataController->SetRecordsLoaded(false);
}

void TcxCustomDataControllerInfo::ResetRecordList() {
    const Integer Count = FDataController->GetRecordCount();
    FRecordList.resize(static_cast<std::size_t>(Count));
    for (Integer I = 0; I < Count; ++I)
        FRecordList[static_cast<std::size_t>(I)] = I;
    // Whoever changes FRecordList must drop the cached inverse, or record lookups would answer
    // with old positions.
    InvalidatePositions();
}

void TcxCustomDataControllerInfo::ApplyFilter() {
    const bool Incremental = FDataController->IsIncrementalFilterActive();
    TcxDataFilterCriteria* Criteria = FDataController->GetFilter();
    const bool ByCriteria = Criteria != nullptr && Criteria->IsFiltering();
    if (!Incremental && !ByCriteria) return;
    // The record being edited is kept whatever the filters say, so it does not vanish under the
    // user while its values change.
    const Integer Editing = FDataController->GetProvider()->GetEditingRecordIndex();
    // Ask from the last entry down, then compact in one pass.
    std::vector<char> Keep(FRecordList.size(), 1);
    bool Removed = false;
    for (std::size_t I = FRecordList.size(); I-- > 0;) {
        const Integer R = FRecordList[I];
        if (R != Editing && ((Incremental && !FDataController->DoIncrementalFilterRecord(R)) ||
                             (ByCriteria && !Criteria->AcceptsRecord(R)))) {
            Keep[I] = 0;
            Removed = true;
        }
    }
    if (!Removed) return;
    // Survivors move forward over the gaps and keep their order: with the list 0, 1, 2, 3 and
    // record 1 rejected, it becomes 0, 2, 3. J never passes I, so no unread entry is overwritten.
    std::size_t J = 0;
    for (std::size_t I = 0; I < FRecordList.size(); ++I)
        if (Keep[I]) FRecordList[J++] = FRecordList[I];
    FRecordList.resize(J);
    InvalidatePositions();
    // Reached only when a record was filtered out; otherwise the method has returned above and the
    // selection stays.
    FSelection->Clear();
}

namespace {

#if defined(KELDRO_CHECKED)
// What a reordering keeps: the count, sum and sum of squares of the entries.
struct TRecordListPrint {
    std::size_t Count = 0;
    std::uint64_t Sum = 0, Squares = 0;
    bool operator==(const TRecordListPrint&) const = default;
};

// The squares catch swaps the sum misses: {1, 4} and {2, 3} both add up to 5, but their squares
// give 17 and 13. The unsigned arithmetic may wrap, which is well defined and equal for both sides
// of the comparison.
TRecordListPrint RecordListPrint(const std::vector<Integer>& List) {
    TRecordListPrint P;
    P.Count = List.size();
    for (const Integer R : List) {
        const auto V = static_cast<std::uint64_t>(static_cast<std::int64_t>(R));
        P.Sum += V;
        P.Squares += V * V;
    }
    return P;
}
#endif

// Chooses how a type's stored bytes are turned into keys. Types without a kind of their own become
// fskCells, whose key is a pointer to the cell's value.
TcxFieldSortKeyKind KeyKindOf(TcxValueTypeClass T) {
    if (T == cxValueTypeClass<TcxSmallintValueType>() || T == cxValueTypeClass<TcxWordValueType>() ||
        T == cxValueTypeClass<TcxBooleanValueType>())
        return fskDifference;
    if (T == cxValueTypeClass<TcxIntegerValueType>() || T == cxValueTypeClass<TcxCurrencyValueType>() ||
        T == cxValueTypeClass<TcxLargeIntValueType>())
        return fskSignedInt;
    if (T == cxValueTypeClass<TcxFloatValueType>() || T == cxValueTypeClass<TcxDateTimeValueType>())
        return fskFloat;
    if (T == cxValueTypeClass<TcxStringValueType>()) return fskString;
    return fskCells;
}

template <class T> T LoadCell(const Byte* P) {
    T V;
    // A cell's value follows a one-byte flag and need not be aligned for T, so it is copied out
    // instead of being read through a cast pointer.
    std::memcpy(&V, P, sizeof(T));
    return V;
}

// The raw keys of a field: what the storage's record comparison reads, one
// record after the other.
void FillSortKeys(TcxCustomDataController* C, TcxCustomDataField* F) {
    TcxValueDef* Def = F->GetValueDef();
    TcxDataStorage* S = C->GetDataStorage();
    const Integer Count = S->GetRecordCount();
    // State orders the records before any value is looked at: 0 for no buffer, 1 for Null or a
    // field that is not kept, 2 for a value. The arrays are indexed by record, not by list
    // position, so sorting the record list does not disturb them.
    const TcxValueTypeClass T = Def->GetValueType();
    const TcxFieldSortKeyKind Kind = KeyKindOf(T);
    F->SortKeyKind = Kind;
    F->SortKeys.resize(static_cast<std::size_t>(Count));
    if (Kind == fskString) F->SortKeyHeld.assign(static_cast<std::size_t>(Count), nullptr);
    const Integer Offset = Def->GetOffset();
    const bool Kept = Def->IsKept();
    for (Integer R = 0; R < Count; ++R) {
        TcxFieldSortKey& K = F->SortKeys[static_cast<std::size_t>(R)];
        K.I = 0;
        const Byte* B = S->GetRecordBuffer(R);
        if (!B) {
            K.State = 0;
            continue;
        }
        // A cell is a flag byte followed by the value; a zero flag means Null.
        const Byte* Cell = B + Offset;
        if (!Kept || !Cell[0]) {
            K.State = 1;
            continue;
        }
        K.State = 2;
        const Byte* V = Cell + 1;
        if (T == cxValueTypeClass<TcxSmallintValueType>())
            K.I = LoadCell<SmallInt>(V);
        else if (T == cxValueTypeClass<TcxWordValueType>())
            K.I = LoadCell<Word>(V);
        else if (T == cxValueTypeClass<TcxBooleanValueType>())
            K.I = LoadCell<Byte>(V);
        else if (T == cxValueTypeClass<TcxIntegerValueType>())
            K.I = LoadCell<Integer>(V);
        else if (Kind == fskSignedInt)
            K.I = LoadCell<Int64>(V);
        else if (Kind == fskFloat)
            K.D = LoadCell<Double>(V);
        else if (Kind == fskString) {
            const AnsiString* Str = static_cast<const AnsiString*>(T->CellToHeld(V));
            F->SortKeyHeld[static_cast<std::size_t>(R)] = Str;
            // The first eight bytes are packed with the first one highest, so comparing the
            // numbers compares the text. "AB" becomes 0x4142000000000000. An absent string keeps
            // the zero set above.
            if (Str)
                for (std::size_t I = 0; I < 8; ++I)
                    K.Prefix = (K.Prefix << 8) | (I < Str->size() ? static_cast<Byte>((*Str)[I]) : 0);
        } else
            K.P = V;
    }
}

} // namespace

// Decides for each sorting field how it is compared and collects its keys in advance, so that a
// sort does not fetch the values again for every pair. Callers pair it with ResetCompareModes
// through a guard, because the keys describe the records as they are now.
void TcxCustomDataControllerInfo::PrepareCompareModes() {
    const bool Keys = !FDataController->IsProviderMode();
    for (Integer I = 0; I < FTotalSortingFieldList.GetCount(); ++I) {
        TcxCustomDataField* F = FTotalSortingFieldList.GetItem(I).Field;
        F->CompareMode = fcmNotPrepared;
        if (!FDataController->IsValueCompareNeeded(F))
            F->CompareMode = fcmRawValue;
        else if (FDataController->IsFieldSortByDisplayText(F))
            F->CompareMode = fcmDisplayText;
        else
            F->CompareMode = fcmValue;
        // In provider mode only the compare mode is set and no keys are collected.
        if (!Keys) continue;
        const bool ValueCompare =
            (FDataController->OnCompare && !F->IsInternal()) || F->CompareMode != fcmRawValue;
        // A field compared by value gets ready Variants, or collation keys made straight from its
        // cells. In the second case SortValues stays empty, which is how SortByPreparedKeys
        // recognises such keys.
        if (ValueCompare) {
            // The locale's text order straight from the stored strings.
            if (F->CompareMode == fcmValue && !FDataController->OnCompare &&
                FDataController->PrepareCellCollationKeys(F))
                continue;
            const Integer Count = FDataController->GetRecordCount();
            F->SortValues.resize(static_cast<std::size_t>(Count));
            for (Integer R = 0; R < Count; ++R)
                F->SortValues[static_cast<std::size_t>(R)] = FDataController->GetComparedValue(R, F);
            FDataController->PrepareCollationKeys(F);
        } else if (F->GetValueDef()) {
            FillSortKeys(FDataController, F);
        }
    }
}

// Assigning empty containers releases the memory. The keys must not outlive the sort: cell keys
// point into the record buffers and would dangle once those change.
void TcxCustomDataControllerInfo::ResetCompareModes() {
    for (Integer I = 0; I < FTotalSortingFieldList.GetCount(); ++I) {
        TcxCustomDataField* F = FTotalSortingFieldList.GetItem(I).Field;
        F->CompareMode = fcmNotPrepared;
        F->SortKeys = {};
        F->SortKeyHeld = {};
        F->SortKeyKind = fskNone;
        F->SortValues = {};
        F->CollationKeys = {};
        F->CollationKeyBytes = {};
    }
}

void TcxCustomDataControllerInfo::ApplySorting() {
    // Grouping fields go first, so that item L of this list is the field of group level L;
    // BuildGroups relies on that.
    FTotalSortingFieldList.Clear();
    FTotalSortingFieldList.AppendFieldList(FGroupingFieldList);
    FTotalSortingFieldList.AppendFieldList(FSortingFieldList);
    // In grid mode the records keep the order they were loaded in. The field list is still built
    // first, because others read it.
    if (FDataController->IsGridMode() || FRecordList.empty()) return;
    PrepareCompareModes();
    ScopeGuard Reset([this] { ResetCompareModes(); });
    SortRecordList();
    InvalidatePositions();
}

// Captures where the edited record has to stay. With no record in editing both neighbour flags
// keep their defaults, and CompareRecords applies no special place.
TcxCustomDataControllerInfo::TEditAnchor TcxCustomDataControllerInfo::ReadEditAnchor() const {
    TEditAnchor A;
    const TcxCustomDataProvider* P = FDataController->GetProvider();
    A.Editing = P->GetEditingRecordIndex();
    if (A.Editing == cxNoRecordIndex) return A;
    // A neighbour that no longer names a record counts as unset.
    const Integer Count = FDataController->GetRecordCount();
    auto Valid = [Count](Integer R) { return R != cxNoRecordIndex && R >= 0 && R < Count; };
    // Only the presence of the previous neighbour matters, since it puts the edited record last.
    // The next neighbour's index is needed for comparing.
    A.Prev = Valid(P->GetPrevNeighbour());
    A.Next = Valid(P->GetNextNeighbour());
    A.NextRecord = P->GetNextNeighbour();
    return A;
}

// The full comparison, used when prepared keys cannot do the job. It returns 0 only for the same
// record or when CompareEqualRecords does, after every sorting field has tied.
int TcxCustomDataControllerInfo::CompareRecords(Integer R1, Integer R2) {
    if (R1 == R2) return 0;
    // During a sort the anchor was read once by SortRecordList; other callers read it fresh.
    const TEditAnchor A = FSortAnchorValid ? FSortAnchor : ReadEditAnchor();
    if (A.Editing != cxNoRecordIndex && (A.Prev || A.Next)) {
        // The edited record keeps its row: last, or just before the record
        // that followed it.
        if (R1 == A.Editing) {
            if (A.Prev) return 1;
            if (R2 == A.NextRecord) return -1;
            // From here the following record stands in for the edited one. With 7 in editing and 4
            // after it, 7 against 9 is decided as 4 against 9, which keeps 7 directly before 4.
            R1 = A.NextRecord;
        } else if (R2 == A.Editing) {
            if (A.Prev) return -1;
            if (R1 == A.NextRecord) return 1;
            R2 = A.NextRecord;
        }
    }
    for (Integer I = 0; I < FTotalSortingFieldList.GetCount(); ++I) {
        const int C = FDataController->CompareBySortingField(R1, R2, FTotalSortingFieldList.GetItem(I));
        if (C != 0) return C;
    }
    return FDataController->CompareEqualRecords(R1, R2);
}

namespace {

// Items by Compare (< 0, 0, > 0) in the sort's direction; equal keys keep
// the records' order in both directions.
template <class TItem, class TCompare>
void SortItemsByKey(std::vector<TItem>& Items, bool Descending, const TCompare& Compare) {
    std::sort(Items.begin(), Items.end(), [&](const TItem& A, const TItem& B) {
        // Descending swaps the arguments and leaves the record tie-break alone. The tie-break also
        // leaves no two items equal, so the unstable std::sort gives one fixed result.
        const int C = Descending ? Compare(B, A) : Compare(A, B);
        return C != 0 ? C < 0 : A.Record < B.Record;
    });
}

// One sorting field read from the keys a sort prepared, without the
// controller's calls: the same answers as its comparison, pair for pair.
struct TPreparedKey {
    const TcxCustomDataField* Field;
    bool Collation;
    bool Descending;
};

// What the value comparison answers for Null against Null, Null against a
// string and a string against Null (they follow the variants' Null rules).
struct TNullOrder {
    int NullNull, NullText, TextNull;
};

int ComparePrepared(const TPreparedKey& K, const TNullOrder& Nulls, Integer R1, Integer R2) {
    if (!K.Collation) return K.Field->CompareSortKeys(R1, R2);
    int C;
    // The call gives no answer when a key is missing; the Null rules below decide then.
    if (K.Field->CompareCollationKeys(R1, R2, C)) return C;
    // Keys made straight from the cells: a record without one is Null.
    const bool N1 =
        K.Field->CollationKeys[static_cast<std::size_t>(R1)].second == TcxCustomDataField::NoCollationKey;
    const bool N2 =
        K.Field->CollationKeys[static_cast<std::size_t>(R2)].second == TcxCustomDataField::NoCollationKey;
    return N1 && N2 ? Nulls.NullNull : N1 ? Nulls.NullText : Nulls.TextNull;
}

// Eight bytes from From on as a big-endian word, zero-padded past Length:
// unequal words order as the bytes do.
UInt64 BigEndianWord(const char* Bytes, std::size_t Length, std::size_t From) {
    // The fast path loads eight whole bytes, the slow one pads with zeros. For "abcdefghij" from 8
    // the result is 0x696A000000000000. Equal words do not prove equal strings, as padding and
    // real zero bytes look alike.
    if (Length >= From + 8) {
        UInt64 W;
        std::memcpy(&W, Bytes + From, sizeof W);
        if constexpr (std::endian::native == std::endian::little) W = __builtin_bswap64(W);
        return W;
    }
    UInt64 W = 0;
    for (std::size_t I = From; I < From + 8; ++I)
        W = W << 8 | (I < Length ? static_cast<Byte>(Bytes[I]) : 0);
    return W;
}

// One integer column whose values span less than 2^32: each record's
// place (no buffer, Null, then the value) and its index packed in one word,
// so that a plain sort of the words gives the comparison's order with its
// record-index tie-break. False when the values span more.
bool SortByIntegerWords(std::vector<Integer>& List, const std::vector<TcxFieldSortKey>& Keys,
                        bool Descending) {
    // Min and Max cover only records that hold a value; with none, the places are just 0 and 1.
    Int64 Min = 0, Max = 0;
    bool Any = false;
    for (const Integer R : List) {
        const TcxFieldSortKey& K = Keys[static_cast<std::size_t>(R)];
        if (K.State != 2) continue;
        Min = Any ? std::min(Min, K.I) : K.I;
        Max = Any ? std::max(Max, K.I) : K.I;
        Any = true;
    }
    constexpr UInt64 Top = 0xFFFFFFFFull;
    // Places start at 2 for values, so the widest span allowed, 4294967293, gives the place
    // 4294967295 and still fits 32 bits. The subtraction is unsigned because the signed one could
    // overflow. List is untouched when this returns false.
    if (Any && static_cast<UInt64>(Max) - static_cast<UInt64>(Min) > Top - 2) return false;
    // The buffer is kept per thread, so repeated sorts reuse its memory.
    static thread_local std::vector<UInt64> Words;
    Words.resize(List.size());
    for (std::size_t I = 0; I < List.size(); ++I) {
        const TcxFieldSortKey& K = Keys[static_cast<std::size_t>(List[I])];
        // With 5 as the smallest value, 5 gets place 2, 9 gets 6, Null 1 and a missing buffer 0.
        // Descending subtracts from the top, so 9 comes before 5, and Null follows the values.
        UInt64 Place = K.State == 2 ? 2 + (static_cast<UInt64>(K.I) - static_cast<UInt64>(Min)) : K.State;
        if (Descending) Place = Top - Place;
        // The place fills the high half and decides first; the record index in the low half breaks
        // ties, upward in both directions because only the place is inverted.
        Words[I] = Place << 32 | static_cast<std::uint32_t>(List[I]);
    }
    std::sort(Words.begin(), Words.end());
    for (std::size_t I = 0; I < List.size(); ++I)
        List[I] = static_cast<Integer>(Words[I] & Top);
    return true;
}

// One column of collation keys, Null first (last when descending) with
// Nulls equal: each record with its key's first bytes in a word, so that
// most comparisons stop there; the record index decides ties, so a plain
// sort gives the comparison's order. False under other Null rules.
bool SortByTextKeys(std::vector<Integer>& List, const TcxCustomDataField* F, bool Descending,
                    const TNullOrder& Nulls) {
    // Nulls are set aside and written as one block, which is right only if they tie with each
    // other and come before text.
    if (Nulls.NullNull != 0 || Nulls.NullText >= 0 || Nulls.TextNull <= 0) return false;
    struct TItem {
        UInt64 Prefix;
        const char* Key;
        std::size_t Length;
        Integer Record;
    };
    static thread_local std::vector<TItem> Items;
    static thread_local std::vector<Integer> NullRecords;
    Items.clear();
    NullRecords.clear();
    Items.reserve(List.size());
    const char* Bytes = F->CollationKeyBytes.data();
    for (const Integer R : List) {
        const auto& [Offset, Length] = F->CollationKeys[static_cast<std::size_t>(R)];
        if (Length == TcxCustomDataField::NoCollationKey) {
            NullRecords.push_back(R);
            continue;
        }
        const char* Key = Bytes + Offset;
        Items.push_back({BigEndianWord(Key, Length, 0), Key, Length, R});
    }
    const auto KeyCompare = [](const TItem& A, const TItem& B) {
        // Differing prefixes settle the order at once. With equal ones the whole keys are
        // compared, and if one is the start of the other, the shorter comes first.
        if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix ? -1 : 1;
        const int C = std::memcmp(A.Key, B.Key, std::min(A.Length, B.Length));
        return C != 0 ? C : (A.Length > B.Length) - (A.Length < B.Length);
    };
    SortItemsByKey(Items, Descending, KeyCompare);
    // Nulls tie with one another, so they follow the record index in both directions.
    std::sort(NullRecords.begin(), NullRecords.end());
    std::size_t Out = 0;
    if (!Descending)
        for (const Integer R : NullRecords)
            List[Out++] = R;
    for (const TItem& Item : Items)
        List[Out++] = Item.Record;
    if (Descending)
        for (const Integer R : NullRecords)
            List[Out++] = R;
    return true;
}

// One string column in byte order: each record's place, the first sixteen
// bytes and the string itself side by side, so that comparisons read one
// array instead of calling through the field and seldom reach the string;
// the record index decides ties, so a plain sort gives the comparison's order.
void SortByStringKeys(std::vector<Integer>& List, const TcxCustomDataField* F, bool Descending) {
    struct TItem {
        UInt64 Prefix, Next;
        const AnsiString* Text;
        Integer Record;
        Byte State;
    };
    static thread_local std::vector<TItem> Items;
    Items.clear();
    Items.reserve(List.size());
    for (const Integer R : List) {
        const auto U = static_cast<std::size_t>(R);
        const TcxFieldSortKey& K = F->SortKeys[U];
        // Records without a value keep zero words and no text; their State alone places them.
        TItem Item{0, 0, nullptr, R, K.State};
        if (K.State == 2) {
            Item.Prefix = K.Prefix;
            Item.Text = static_cast<const AnsiString*>(F->SortKeyHeld[U]);
            // Shorter strings keep Next at zero, which matches the padding used for longer ones.
            if (Item.Text && Item.Text->size() > 8)
                Item.Next = BigEndianWord(Item.Text->data(), Item.Text->size(), 8);
        }
        Items.push_back(Item);
    }
    // As the string type compares: no buffer, Null, then the values; an
    // absent string before any other, then code-unit order.
    const auto KeyCompare = [](const TItem& A, const TItem& B) {
        if (A.State != B.State) return A.State < B.State ? -1 : 1;
        if (A.State != 2) return 0;
        if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix ? -1 : 1;
        if (A.Next != B.Next) return A.Next < B.Next ? -1 : 1;
        // Reached when the first sixteen bytes tie. An absent string has zero words, so it can tie
        // with an empty one and has to be told apart here.
        if (!A.Text || !B.Text) return int(A.Text != nullptr) - int(B.Text != nullptr);
        const int C = A.Text->compare(*B.Text);
        return (C > 0) - (C < 0);
    };
    SortItemsByKey(Items, Descending, KeyCompare);
    for (std::size_t I = 0; I < Items.size(); ++I)
        List[I] = Items[I].Record;
}

// A numeric key as a pair of unsigned words ordered as the field's
// comparison orders: the record's place (no buffer, Null, a value), then
// the value; both inverted when descending. False for a NaN, which the
// comparison does not order.
struct TOrderedWord {
    UInt64 Place, Value;
    bool operator<(const TOrderedWord& B) const {
        return Place != B.Place ? Place < B.Place : Value < B.Value;
    }
    bool operator!=(const TOrderedWord& B) const { return Place != B.Place || Value != B.Value; }
};

bool OrderedWordOf(const TcxFieldSortKey& K, TcxFieldSortKeyKind Kind, bool Descending, TOrderedWord& W) {
    constexpr UInt64 Top = UInt64(1) << 63;
    W = {K.State, 0};
    if (K.State == 2) {
        if (Kind == fskFloat) {
            // Tests for NaN, the one value that differs from itself.
            if (K.D != K.D) return false;
            const Double D = K.D == 0 ? 0.0 : K.D; // -0 and +0 compare equal
            UInt64 Bits;
            std::memcpy(&Bits, &D, sizeof Bits);
            // Plain IEEE bits order negative numbers backwards and above the positive ones.
            // Inverting the negatives and setting the top bit of the others repairs both: -2, -1
            // and 1 then give rising words.
            W.Value = (Bits & Top) ? ~Bits : Bits | Top;
        } else {
            // Flipping the sign bit makes signed order unsigned: -1 becomes 0x7FFFFFFFFFFFFFFF and
            // 0 becomes 0x8000000000000000.
            W.Value = static_cast<UInt64>(K.I) ^ Top;
        }
    }
    // Places 0, 1 and 2 become 2, 1 and 0, so values lead and records without a buffer come last.
    if (Descending) W = {2 - W.Place, ~W.Value};
    return true;
}

// Up to four numeric columns: each record's keys as ordered words in one
// row, compared in turn, the record index last; a plain sort of the rows
// gives the comparison's order. False when a value cannot be ordered so.
template <std::size_t Count>
bool SortByOrderedRows(std::vector<Integer>& List, const std::vector<TPreparedKey>& Keys) {
    struct TRow {
        TOrderedWord Words[Count];
        Integer Record;
    };
    std::vector<TRow> Rows(List.size());
    for (std::size_t I = 0; I < List.size(); ++I) {
        TRow& Row = Rows[I];
        Row.Record = List[I];
        for (std::size_t K = 0; K < Count; ++K) {
            const TcxCustomDataField* F = Keys[K].Field;
            // The keys are built in rows of their own and List is written only after the sort, so
            // giving up here leaves it as it was for the next method.
            if (!OrderedWordOf(F->SortKeys[static_cast<std::size_t>(Row.Record)], F->SortKeyKind,
                               Keys[K].Descending, Row.Words[K]))
                return false;
        }
    }
    // The first differing column decides; Descending is already worked into the words, so no
    // direction is needed here.
    std::sort(Rows.begin(), Rows.end(), [](const TRow& A, const TRow& B) {
        for (std::size_t K = 0; K < Count; ++K)
            if (A.Words[K] != B.Words[K]) return A.Words[K] < B.Words[K];
        return A.Record < B.Record;
    });
    for (std::size_t I = 0; I < Rows.size(); ++I)
        List[I] = Rows[I].Record;
    return true;
}

bool SortByOrderedWords(std::vector<Integer>& List, const std::vector<TPreparedKey>& Keys) {
    for (const TPreparedKey& K : Keys) {
        const TcxFieldSortKeyKind Kind = K.Field->SortKeyKind;
        if (K.Collation || (Kind != fskDifference && Kind != fskSignedInt && Kind != fskFloat)) return false;
    }
    // The column count is a template argument, which keeps a row's words inline. More than four
    // columns are left to the caller's general sort.
    switch (Keys.size()) {
    case 1:
        return SortByOrderedRows<1>(List, Keys);
    case 2:
        return SortByOrderedRows<2>(List, Keys);
    case 3:
        return SortByOrderedRows<3>(List, Keys);
    case 4:
        return SortByOrderedRows<4>(List, Keys);
    default:
        return false;
    }
}

} // namespace

// Sorts FRecordList from the prepared keys alone, taking the cheapest method that fits the
// columns. False means that some field has no usable keys, or that the full comparison is needed,
// and the list is then still unsorted. Each method has to give the same order, with the record
// index as the last tie-break.
bool TcxCustomDataControllerInfo::SortByPreparedKeys() {
    // The edited record's place and a handler's answers need the full
    // comparison.
    if (FSortAnchor.Editing != cxNoRecordIndex && (FSortAnchor.Prev || FSortAnchor.Next)) return false;
    if (FDataController->OnCompare) return false;
    std::vector<TPreparedKey> Keys;
    Integer MaxRecord = -1;
    // Record indexes subscript the key arrays directly, so a negative one rules this path out and
    // the largest one tells how long the arrays must be.
    for (const Integer R : FRecordList) {
        if (R < 0) return false;
        MaxRecord = std::max(MaxRecord, R);
    }
    const auto Covers = [MaxRecord](std::size_t Size) { return static_cast<std::size_t>(MaxRecord) < Size; };
    for (Integer I = 0; I < FTotalSortingFieldList.GetCount(); ++I) {
        const TcxDataSortInfo& Info = FTotalSortingFieldList.GetItem(I);
        const TcxCustomDataField* F = Info.Field;
        TPreparedKey K{F, false, Info.SortOrder == soDescending};
        if (!F->SortKeys.empty() && Covers(F->SortKeys.size())) {
            // Strings and other cells are compared by the field's type.
            if ((F->SortKeyKind == fskString || F->SortKeyKind == fskCells) && !F->GetValueDef())
                return false;
        } else if (F->SortValues.empty() && Covers(F->CollationKeys.size())) {
            // Keys made straight from the cells: a record without one is Null.
            K.Collation = true;
        } else {
            return false;
        }
        Keys.push_back(K);
    }
    // The Null rules are asked from the Variant comparison once per sort instead of being assumed
    // here.
    const TNullOrder Nulls{CompareVariants(Null(), Null()), CompareVariants(Null(), Variant(AnsiString())),
                           CompareVariants(Variant(AnsiString()), Null())};
    const auto Before = [&Keys, &Nulls](Integer A, Integer B) {
        for (const TPreparedKey& K : Keys)
            if (const int C = ComparePrepared(K, Nulls, A, B); C != 0) return (K.Descending ? -C : C) < 0;
        // Negating C turns the direction, while the record tie-break stays ascending.
        return A < B;
    };
    if (Keys.empty()) {
        // Record order alone: a total order, so any sort gives it.
        std::sort(FRecordList.begin(), FRecordList.end());
        return true;
    }
    // This method refuses a wide column, for instance one holding both 0 and 5000000000, and
    // leaves the list unchanged. Such a column then goes on to SortByOrderedWords.
    if (Keys.size() == 1 && !Keys[0].Collation &&
        (Keys[0].Field->SortKeyKind == fskSignedInt || Keys[0].Field->SortKeyKind == fskDifference) &&
        SortByIntegerWords(FRecordList, Keys[0].Field->SortKeys, Keys[0].Descending))
        return true;
    if (Keys.size() == 1 && Keys[0].Collation &&
        SortByTextKeys(FRecordList, Keys[0].Field, Keys[0].Descending, Nulls))
        return true;
    if (Keys.size() == 1 && !Keys[0].Collation && Keys[0].Field->SortKeyKind == fskString) {
        SortByStringKeys(FRecordList, Keys[0].Field, Keys[0].Descending);
        return true;
    }
    if (SortByOrderedWords(FRecordList, Keys)) return true;
    // The general case: mixed column kinds, more than four numeric columns, or a NaN among the
    // values.
    std::stable_sort(FRecordList.begin(), FRecordList.end(), Before);
    return true;
}

void TcxCustomDataControllerInfo::SortRecordList() {
    // The anchor is read once, so that every comparison of this sort works with the same one. The
    // guard turns it off again, and later calls of CompareRecords read the current state.
    FSortAnchor = ReadEditAnchor();
    FSortAnchorValid = true;
    ScopeGuard Reset([this] { FSortAnchorValid = false; });
#if defined(KELDRO_CHECKED)
    // Sorting reorders the records and nothing else: a record lost or
    // doubled by one of the key sorts would surface far away, as a wrong row.
    const TRecordListPrint Was = RecordListPrint(FRecordList);
#endif
    if (!SortByPreparedKeys()) {
        // A merge sort: safe (and still total) with any comparison an OnCompare
        // handler gives, and the record-index tie-break makes the order unique.
        std::stable_sort(FRecordList.begin(), FRecordList.end(),
                         [this](Integer A, Integer B) { return CompareRecords(A, B) < 0; });
    }
#if defined(KELDRO_CHECKED)
    KELDRO_ASSERT(RecordListPrint(FRecordList) == Was);
#endif
}

// Cuts the sorted record list into a tree of groups, stored parents first, in one pass. It needs
// the records already sorted by FTotalSortingFieldList, whose first items are the group levels.
// Take two levels and the keys A1, A1, A2, B1: this gives groups A, 1, 2, B, 1, and the deepest
// ones cover the positions 0-1, 2-2 and 3-3.
void TcxCustomDataControllerInfo::BuildGroups() {
    FDataGroups.Clear();
    for (Integer I = 0; I < FGroupingFieldList.GetCount(); ++I)
        FDataGroups.AddField(FGroupingFieldList.GetItem(I).Field);
    // Selected group rows name groups of the old tree.
    for (Integer I = FSelection->GetCount() - 1; I >= 0; --I)
        if (FSelection->GetItem(I).Level == -1) FSelection->InternalDelete(I);
    const Integer Levels = FDataGroups.GetLevelCount();
    const Integer N = static_cast<Integer>(FRecordList.size());
    if (N == 0 || Levels == 0) return;
    const bool Expanded = FDataController->GetOptions().Contains(dcoGroupsAlwaysExpanded);
    // Cur holds the open group of each level, and Key the record that opened it and stands for its
    // value.
    std::vector<Integer> Cur(static_cast<std::size_t>(Levels)), Key(static_cast<std::size_t>(Levels));
    auto Open = [&](Integer Level, Integer Position) {
        const Integer G = FDataGroups.Add();
        TcxDataGroupInfo& Info = FDataGroups.GetItem(G);
        Info.Expanded = Expanded;
        Info.Level = Level;
        // The deepest level starts at a record position. An outer group starts at the next group
        // index, because its first child is added right after it.
        Info.FirstRecordListIndex = Level < Levels - 1 ? G + 1 : Position;
        Cur[static_cast<std::size_t>(Level)] = G;
        Key[static_cast<std::size_t>(Level)] = FRecordList[static_cast<std::size_t>(Position)];
    };
    for (Integer L = 0; L < Levels; ++L)
        Open(L, 0);
    // The keys from ApplySorting were released when it returned, so the comparisons below prepare
    // them again.
    PrepareCompareModes();
    ScopeGuard Reset([this] { ResetCompareModes(); });
    for (Integer P = 1; P < N; ++P) {
        const Integer R = FRecordList[static_cast<std::size_t>(P)];
        Integer L = 0;
        // Finds the outermost level whose value changed. If L reaches Levels, the record belongs
        // to the groups already open.
        while (L < Levels && FDataController->CompareBySortingField(Key[static_cast<std::size_t>(L)], R,
                                                                    FTotalSortingFieldList.GetItem(L)) == 0)
            ++L;
        // A change at one level also ends the groups below it, even if their own values are equal:
        // 1 under A and 1 under B are two groups. Each old group is closed before Open replaces
        // its entry in Cur.
        for (Integer K = L; K < Levels; ++K) {
            TcxDataGroupInfo& Old = FDataGroups.GetItem(Cur[static_cast<std::size_t>(K)]);
            Old.LastRecordListIndex = K < Levels - 1 ? FDataGroups.GetCount() - 1 : P - 1;
            Open(K, P);
        }
    }
    // No further record closes the groups that are still open, so their ends are set here.
    for (Integer K = Levels - 1; K >= 0; --K) {
        TcxDataGroupInfo& G = FDataGroups.GetItem(Cur[static_cast<std::size_t>(K)]);
        if (K == Levels - 1)
            G.LastRecordListIndex = N - 1;
        else if (K == Levels - 2)
            G.LastRecordListIndex = FDataGroups.GetCount() - 1;
        else
            G.LastRecordListIndex =
                FDataGroups.GetItem(Cur[static_cast<std::size_t>(K) + 1]).FirstRecordListIndex - 1;
    }
}

void TcxCustomDataControllerInfo::NumberRows() {
    FRowCount =
        FDataGroups.GetCount() > 0 ? FDataGroups.NumberRows() : static_cast<Integer>(FRecordList.size());
}

Integer TcxCustomDataControllerInfo::GetRowCount() const {
    // Without groups the list itself is counted, so the answer is right even before NumberRows has
    // run.
    return FDataGroups.GetCount() > 0 ? FRowCount : static_cast<Integer>(FRecordList.size());
}

void TcxCustomDataControllerInfo::CheckRowIndex(Integer RowIndex) const {
    if (RowIndex < 0 || RowIndex >= GetRowCount())
        throw EcxInvalidDataControllerOperation(LoadResString(&cxSDataRowIndexError));
}

// A group row has no record of its own and is represented by the first record under it.
Integer TcxCustomDataControllerInfo::GroupRecordIndex(Integer GroupIndex) const {
    return RecordAt(FRecordList, FDataGroups.FirstRecordListIndexOf(GroupIndex));
}

// Tells what a row shows. A group row carries its group index, expanded state and level; a data
// row in a grouped list gets the level count as its level, one deeper than the last group level.
TcxRowInfo TcxCustomDataControllerInfo::GetRowInfo(Integer RowIndex) {
    CheckRowIndex(RowIndex);
    TcxRowInfo Info;
    if (FDataGroups.GetCount() == 0) {
        Info.RecordIndex = RecordAt(FRecordList, RowIndex);
        return Info;
    }
    const Integer G = FDataGroups.GroupIndexByRowIndex(RowIndex);
    const TcxDataGroupInfo& Group = FDataGroups.GetItem(G);
    if (Group.RowIndex == RowIndex) {
        Info.Expanded = Group.Expanded;
        Info.Level = Group.Level;
        Info.RecordIndex = GroupRecordIndex(G);
        Info.GroupIndex = G;
    } else {
        Info.Level = FDataGroups.GetLevelCount();
        // The first data row sits one below its group row. For a group at row 4 whose records
        // start at position 10, row 5 gives 5 - 4 + 10 - 1 = 10.
        Info.RecordIndex = RecordAt(FRecordList, RowIndex - Group.RowIndex + Group.FirstRecordListIndex - 1);
    }
    return Info;
}

// Looks the record up in an inverse of the record list, built on first use and kept until the list
// changes. The list {3, 0, 2} gives the positions {1, -1, 2, 0}, where -1 marks record 1 as
// filtered out.
Integer TcxCustomDataControllerInfo::GetRecordListIndexByRecordIndex(Integer RecordIndex) const {
    if (!FPositionsValid) {
        Integer Max = -1;
        for (Integer R : FRecordList)
            Max = std::max(Max, R);
        FPositions.assign(static_cast<std::size_t>(Max + 1), -1);
        for (std::size_t I = 0; I < FRecordList.size(); ++I)
            if (FRecordList[I] >= 0) {
                // The inverse of a one-to-one list: no position is overwritten.
                KELDRO_ASSERT(FPositions[static_cast<std::size_t>(FRecordList[I])] == -1);
                FPositions[static_cast<std::size_t>(FRecordList[I])] = static_cast<Integer>(I);
            }
        FPositionsValid = true;
    }
    // Records above the highest listed one have no entry, so they are answered as not listed.
    if (RecordIndex < 0 || static_cast<std::size_t>(RecordIndex) >= FPositions.size()) return -1;
    return FPositions[static_cast<std::size_t>(RecordIndex)];
}

// Expands the parents so that the group's row shows, and with IncludingSelf also the group, so
// that its records show. It marks the change but does not run the update; the caller has to call
// CheckUpdate.
void TcxCustomDataControllerInfo::MakeGroupVisible(Integer GroupIndex, bool IncludingSelf) {
    bool Changed = false;
    if (IncludingSelf && !FDataGroups.GetItem(GroupIndex).Expanded) {
        FDataGroups.GetItem(GroupIndex).Expanded = true;
        Changed = true;
    }
    for (Integer P = FDataGroups.ParentIndex(GroupIndex); P >= 0; P = FDataGroups.ParentIndex(P))
        if (!FDataGroups.GetItem(P).Expanded) {
            FDataGroups.GetItem(P).Expanded = true;
            Changed = true;
        }
    if (Changed) ExpandingChanged();
}

// Returns -1 for a record that is filtered out, and for one under a collapsed group unless
// MakeVisible is set. In that case the groups are expanded, which renumbers rows and can notify
// the controller.
Integer TcxCustomDataControllerInfo::GetRowIndexByRecordIndex(Integer RecordIndex, bool MakeVisible) {
    const Integer Pos = GetRecordListIndexByRecordIndex(RecordIndex);
    if (Pos < 0) return -1;
    if (FDataGroups.GetCount() == 0) return Pos;
    const Integer G = FDataGroups.GroupIndexByRecordListIndex(Pos);
    if (G < 0) return -1;
    if (!FDataGroups.GetItem(G).Expanded || !FDataGroups.IsVisible(G)) {
        if (!MakeVisible) return -1;
        MakeGroupVisible(G, true);
        CheckUpdate();
    }
    // Read after the expanding, because the group's row index may have moved. Position 10, in a
    // group at row 4 that starts at position 10, gives row 5, the reverse of GetRowInfo.
    const TcxDataGroupInfo& Group = FDataGroups.GetItem(G);
    return Pos + Group.RowIndex - Group.FirstRecordListIndex + 1;
}

// Appends the group's records without clearing the target, including those of the groups nested in
// its range.
void TcxCustomDataControllerInfo::LoadRecordIndexes(Integer GroupIndex,
                                                    std::vector<Integer>& RecordIndexes) const {
    Integer First, Last;
    FDataGroups.RecordListRange(GroupIndex, First, Last);
    for (Integer I = First; I <= Last; ++I)
        RecordIndexes.push_back(RecordAt(FRecordList, I));
}

// Renumbers the rows at once instead of waiting for Update, so row indexes computed right after
// this call are already the new ones.
void TcxCustomDataControllerInfo::ExpandingChanged() {
    FRowCount = FDataGroups.NumberRows();
    FChanges |= dcicExpanding;
    FExpandingFlag = true;
}

void TcxCustomDataControllerInfo::ChangeExpanding(Integer RowIndex, bool Expanded, bool Recursive) {
    CheckRowIndex(RowIndex);
    const TcxRowInfo Info = GetRowInfo(RowIndex);
    // A data row has nothing to expand.
    if (Info.GroupIndex < 0) return;
    // Groups that must stay expanded refuse to collapse, while expanding is still let through.
    if (!Expanded && FDataController->GetOptions().Contains(dcoGroupsAlwaysExpanded)) return;
    bool Changed = false;
    const Integer Level = FDataGroups.GetItem(Info.GroupIndex).Level;
    // Descendants directly follow their group, so the walk ends at the first group of the same or
    // an outer level. With levels 0, 1, 1, 0, a recursive change on the first group reaches the
    // first three. Without Recursive it stops after the group itself.
    for (Integer G = Info.GroupIndex; G < FDataGroups.GetCount(); ++G) {
        TcxDataGroupInfo& Group = FDataGroups.GetItem(G);
        if (G > Info.GroupIndex && (!Recursive || Group.Level <= Level)) break;
        if (Group.Expanded != Expanded) {
            Group.Expanded = Expanded;
            Changed = true;
        }
    }
    if (!Changed) return;
    ExpandingChanged();
    // Collapsing can hide the focused row. The focus is settled after the renumbering and before
    // CheckUpdate tells the controller.
    if (!Expanded) KeepFocusVisibleAfterCollapse();
    CheckUpdate();
}

void TcxCustomDataControllerInfo::FullExpand() {
    bool Changed = false;
    for (Integer G = 0; G < FDataGroups.GetCount(); ++G)
        if (!FDataGroups.GetItem(G).Expanded) {
            FDataGroups.GetItem(G).Expanded = true;
            Changed = true;
        }
    // Rows are renumbered once after the loop, not for each group, and not at all when everything
    // was expanded already.
    if (Changed) ExpandingChanged();
    CheckUpdate();
}

void TcxCustomDataControllerInfo::FullCollapse() {
    if (FDataController->GetOptions().Contains(dcoGroupsAlwaysExpanded)) return;
    bool Changed = false;
    for (Integer G = 0; G < FDataGroups.GetCount(); ++G)
        if (FDataGroups.GetItem(G).Expanded) {
            FDataGroups.GetItem(G).Expanded = false;
            Changed = true;
        }
    if (Changed) {
        // The rows have to be renumbered first, so that the focus is placed by the collapsed
        // layout.
        ExpandingChanged();
        KeepFocusVisibleAfterCollapse();
    }
    CheckUpdate();
}

// --- sorting and grouping changes ------------------------------------------

void TcxCustomDataControllerInfo::ChangeSortOrder(TcxCustomDataField* Field, TcxDataSortOrder SortOrder) {
    FSortingFieldList.ChangeSorting(Field, SortOrder);
    // The grouping list is brought into line with the sorting list before the update, so that both
    // enter the total sort order in agreement.
    FGroupingFieldList.SyncSorting(FSortingFieldList);
    CheckUpdate();
}

void TcxCustomDataControllerInfo::ChangeSortIndex(TcxCustomDataField* Field, Integer SortIndex) {
    const Integer Count = FSortingFieldList.GetCount();
    const Integer Cur = FSortingFieldList.FieldIndexOf(Field);
    // Only a sorting field can move; anything else is ignored.
    if (Count == 0 || Cur < 0) return;
    // A target outside the list moves the field to the nearest end. With three sorting fields, an
    // index of 9 becomes 2.
    SortIndex = std::clamp(SortIndex, 0, Count - 1);
    if (SortIndex != Cur) {
        FSortingFieldList.Move(Cur, SortIndex);
        // Set only for a real move, so that dccSorting is not reported when the order stays the
        // same.
        FDataController->SetSortingChanged(true);
    }
    CheckUpdate();
}

void TcxCustomDataControllerInfo::ClearSorting(bool KeepGroupingFields) {
    const Integer Before = FSortingFieldList.GetCount();
    if (KeepGroupingFields) {
        // Goes from the end, because Delete shifts the later entries. Fields that also group keep
        // their sorting here.
        for (Integer I = FSortingFieldList.GetCount() - 1; I >= 0; --I)
            if (FGroupingFieldList.FieldIndexOf(FSortingFieldList.GetItem(I).Field) < 0)
                FSortingFieldList.Delete(I);
    } else {
        FSortingFieldList.Clear();
        FGroupingFieldList.SyncSorting(FSortingFieldList);
    }
    if (FSortingFieldList.GetCount() != Before) FDataController->SetSortingChanged(true);
    CheckUpdate();
}

// Moves the field within the grouping; RemoveField uses -1 to take it out. The grouping fields are
// then synchronised with the sorting list before the rows are rebuilt.
void TcxCustomDataControllerInfo::ChangeGroupIndex(TcxCustomDataField* Field, Integer GroupIndex) {
    FGroupingFieldList.MoveField(Field, GroupIndex);
    FGroupingFieldList.SyncSorting(FSortingFieldList);
    CheckUpdate();
}

// Takes the field out of every list that holds its pointer before CheckUpdate can run, since a
// rebuild would otherwise still compare by it.
void TcxCustomDataControllerInfo::RemoveField(TcxCustomDataField* Field) {
    FExpandingInfos.FieldRemoved(Field);
    FSortingFieldList.ChangeSorting(Field, soNone);
    if (FGroupingFieldList.FieldIndexOf(Field) >= 0) {
        // Removing a grouping field changes the group rows, so the selection is dropped before the
        // grouping is altered.
        FSelection->ClearAll();
        FGroupingFieldList.MoveField(Field, -1);
        FGroupingFieldList.SyncSorting(FSortingFieldList);
    }
    // ApplySorting would refill this list, but comparisons can run before that, so the field's
    // entry goes now.
    const Integer T = FTotalSortingFieldList.FieldIndexOf(Field);
    if (T >= 0) FTotalSortingFieldList.Delete(T);
    for (Integer L = 0; L < FDataGroups.GetLevelCount(); ++L)
        if (FDataGroups.GetField(L) == Field) {
            // The tree was built on this field; it is rebuilt without it.
            FDataGroups.Clear();
            FChanges |= dcicGrouping;
            break;
        }
    CheckUpdate();
}

void TcxCustomDataControllerInfo::FieldChanged(TcxCustomDataField* Field) {
    // Expanding state saved under the field's old values could not be matched with the new ones,
    // so it is forgotten.
    FExpandingInfos.FieldRemoved(Field);
    FChanges |= dcicLayout;
    FSortingFieldList.CheckField(Field);
    FGroupingFieldList.CheckField(Field);
    // Only a change to a grouping field clears the selection; for other fields the layout is
    // marked and the selection stays.
    if (FGroupingFieldList.FieldIndexOf(Field) >= 0) FSelection->ClearAll();
    CheckUpdate();
}

// Brings the selection back into range after the number of records has changed. With no records
// left, the items and the anchor are both cleared.
void TcxCustomDataControllerInfo::CheckSelection() {
    if (FDataController->GetRecordCount() == 0) {
        if (FSelection->GetCount() > 0 || FSelection->GetAnchorRowIndex() != -1) FSelection->ClearAll();
        return;
    }
    // Checked only while records are being loaded, and not during key navigation.
    if (!FDataController->GetLoadingFlag() || FDataController->IsKeyNavigation()) return;
    // Grid mode selects by bookmarks, beyond the window's records.
    if (FDataController->IsGridMode()) return;
    const Integer Count = FDataController->GetRecordCount();
    // Works from the end so that Delete does not shift entries still to be checked. Items of level
    // -1 are group rows and are passed over. With five records left, an item for record 5 goes and
    // one for record 4 stays.
    for (Integer I = FSelection->GetCount() - 1; I >= 0; --I)
        if (FSelection->GetItem(I).Level != -1 && FSelection->GetItem(I).RecordIndex >= Count)
            FSelection->Delete(I);
}
