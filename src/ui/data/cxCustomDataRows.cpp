// Rows, sorting, grouping, record comparison and the incremental filter as
// the controller offers them; the row engine does the work.
#include "ui/data/cxCustomData.h"

#include "platform/os/ByteCollation.h"
#include "platform/os/Locale.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataStorage.h"
#include "ui/data/cxDataUtils.h"
#include "ui/data/cxValueType.h"
#include "ui/data/cxVariants.h"

#include <algorithm>
#include <cstring>

Integer TcxCustomDataController::GetRowCount() {
    return FDataControllerInfo->GetRowCount();
}

TcxRowInfo TcxCustomDataController::GetRowInfo(Integer RowIndex) {
    return FDataControllerInfo->GetRowInfo(RowIndex);
}

Integer TcxCustomDataController::GetRowIndexByRecordIndex(Integer RecordIndex, bool MakeVisible) {
    // The range check comes before the row engine is asked, so the lookup is not reached with an
    // index that the check rejects.
    CheckRecordRange(RecordIndex);
    return FDataControllerInfo->GetRowIndexByRecordIndex(RecordIndex, MakeVisible);
}

namespace {

// On a group row the item shown is the one grouped at the row's level.
Integer RowItemIndex(TcxCustomDataController* C, const TcxRowInfo& RowInfo, Integer ItemIndex) {
    TcxGroupingFieldList& G = C->GetDataControllerInfo()->GetGroupingFieldList();
    // Levels below the number of grouping fields are group rows. With two grouping fields, levels
    // 0 and 1 show the item grouped at that level, while level 2 is a data row and keeps
    // ItemIndex. The new item record is tested as well, because it keeps the requested item
    // whatever its level says.
    if (RowInfo.Level < G.GetCount() && !C->IsNewItemRecord(RowInfo.RecordIndex))
        return G.GetItem(RowInfo.Level).Field->GetIndex();
    return ItemIndex;
}

} // namespace

Variant TcxCustomDataController::GetRowValue(const TcxRowInfo& RowInfo, Integer ItemIndex) {
    // A group row has no value of its own: it is read from the record its row info names, under
    // the item that RowItemIndex picks.
    return GetValue(RowInfo.RecordIndex, RowItemIndex(this, RowInfo, ItemIndex));
}

AnsiString TcxCustomDataController::GetRowDisplayText(const TcxRowInfo& RowInfo, Integer ItemIndex) {
    return GetDisplayText(RowInfo.RecordIndex, RowItemIndex(this, RowInfo, ItemIndex));
}

Integer TcxCustomDataController::GetFilteredRecordCount() {
    return FDataControllerInfo->GetRecordListCount();
}

Integer TcxCustomDataController::GetFilteredRecordIndex(Integer Index) {
    return FDataControllerInfo->GetRecordListItem(Index);
}

Integer TcxCustomDataController::GetFilteredIndexByRecordIndex(Integer RecordIndex) {
    return FDataControllerInfo->GetRecordListIndexByRecordIndex(RecordIndex);
}

// --- sorting and grouping --------------------------------------------------

void TcxCustomDataController::ChangeSorting(Integer ItemIndex, TcxDataSortOrder ASortOrder) {
    TcxCustomDataField* F = GetItemField(ItemIndex);
    // Only the sorting list is asked here, not the grouping list as in GetItemSortOrder. A field
    // that is grouped but not sorted therefore counts as soNone, and asking for soAscending goes
    // on to the engine.
    if (FDataControllerInfo->GetSortingFieldList().SortOrderByField(F) == ASortOrder) return;
    // The flag is raised before the engine call, so whatever runs inside that call already sees
    // that the sorting changed.
    FSortingChanged = true;
    FDataControllerInfo->ChangeSortOrder(F, ASortOrder);
}

void TcxCustomDataController::ChangeSortIndex(Integer ItemIndex, Integer ASortIndex) {
    TcxCustomDataField* F = GetItemField(ItemIndex);
    if (GetItemSortIndex(ItemIndex) == ASortIndex) return;
    FDataControllerInfo->ChangeSortIndex(F, ASortIndex);
}

void TcxCustomDataController::ClearSorting(bool KeepGroupingFields) {
    FDataControllerInfo->ClearSorting(KeepGroupingFields);
}

TcxDataSortOrder TcxCustomDataController::GetItemSortOrder(Integer ItemIndex) {
    TcxCustomDataField* F = GetItemField(ItemIndex);
    TcxDataSortOrder Order = FDataControllerInfo->GetSortingFieldList().SortOrderByField(F);
    // A grouped field need not be in the sorting list, so the grouping list supplies its order
    // when the first look gives soNone.
    if (Order == soNone) Order = FDataControllerInfo->GetGroupingFieldList().SortOrderByField(F);
    return Order;
}

Integer TcxCustomDataController::GetItemSortIndex(Integer ItemIndex) {
    return FDataControllerInfo->GetSortingFieldList().FieldIndexOf(GetItemField(ItemIndex));
}

Integer TcxCustomDataController::GetItemGroupIndex(Integer ItemIndex) {
    return FDataControllerInfo->GetGroupingFieldList().FieldIndexOf(GetItemField(ItemIndex));
}

void TcxCustomDataController::ChangeGroupIndex(Integer ItemIndex, Integer AGroupIndex) {
    TcxCustomDataField* F = GetItemField(ItemIndex);
    // Regrouping at the same index ends here, before the flag is set and the engine is asked to do
    // any work.
    if (GetItemGroupIndex(ItemIndex) == AGroupIndex) return;
    FGroupingChanged = true;
    FDataControllerInfo->ChangeGroupIndex(F, AGroupIndex);
}

Integer TcxCustomDataController::GetGroupingItemCount() {
    return FDataControllerInfo->GetGroupingFieldList().GetCount();
}

Integer TcxCustomDataController::GetGroupingItemIndex(Integer Level) {
    return FDataControllerInfo->GetGroupingFieldList().GetItem(Level).Field->GetIndex();
}

void TcxCustomDataController::ChangeExpanding(Integer RowIndex, bool Expanded, bool Recursive) {
    FDataControllerInfo->ChangeExpanding(RowIndex, Expanded, Recursive);
}

void TcxCustomDataController::FullExpand() {
    FDataControllerInfo->FullExpand();
}

void TcxCustomDataController::FullCollapse() {
    FDataControllerInfo->FullCollapse();
}

// --- comparison ------------------------------------------------------------

namespace {

// Both records need a key for the keys to be usable. With three keys, records 0 and 2 qualify,
// while 3 or -1 sends the caller to another way of comparing. The sign is tested before the cast,
// since a negative index would turn into a huge unsigned one. A field without keys fails for every
// pair.
bool HasKey(const TcxCustomDataField* F, Integer R1, Integer R2) {
    const std::size_t N = F->SortKeys.size();
    return R1 >= 0 && R2 >= 0 && static_cast<std::size_t>(R1) < N && static_cast<std::size_t>(R2) < N;
}

} // namespace

// Returns a negative, zero or positive order from the first source that can give one: prepared raw
// keys, the provider's own record comparison, collation keys, then the compared values through
// OnCompare or the variant rules. A field that needs no value comparison skips the middle steps
// and is compared raw by the provider or the storage.
int TcxCustomDataController::CompareByField(Integer RecordIndex1, Integer RecordIndex2,
                                            TcxCustomDataField* Field) {
    // Keys exist only for a field a sort prepared for raw comparison: its
    // mode was decided once for the whole sort.
    if (HasKey(Field, RecordIndex1, RecordIndex2)) return Field->CompareSortKeys(RecordIndex1, RecordIndex2);
    if ((OnCompare && !Field->IsInternal()) || IsValueCompareNeeded(Field)) {
        // The record source may compare two loaded records itself, but not when a handler is
        // assigned, since the handler has to see the values, and not for negative indexes.
        if (IsProviderMode() && !OnCompare && FProvider->GetRecordSource()->IsRecordCompare() &&
            RecordIndex1 >= 0 && RecordIndex2 >= 0)
            return FProvider->CompareByRecordSource(RecordIndex1, RecordIndex2, Field);
        // Collation keys answer only if both records lie inside the key list and
        // CompareCollationKeys returns true. Otherwise the values below decide, as for an entry
        // marked NoCollationKey. PrepareCollationKeys makes no keys while OnCompare is set, so
        // keys prepared under a handler cannot bypass it.
        const std::size_t Keys = Field->CollationKeys.size();
        if (int C; RecordIndex1 >= 0 && RecordIndex2 >= 0 && static_cast<std::size_t>(RecordIndex1) < Keys &&
                   static_cast<std::size_t>(RecordIndex2) < Keys &&
                   Field->CompareCollationKeys(RecordIndex1, RecordIndex2, C))
            return C;
        // Values a sort prepared are read in place, others asked for.
        const std::size_t N = Field->SortValues.size();
        // The lambda returns references, so a value that has to be asked for needs a home that
        // outlives the call. Two variables are used because the second request would otherwise
        // overwrite the first value.
        Variant Asked1, Asked2;
        auto Compared = [&](Integer R, Variant& Asked) -> const Variant& {
            if (R >= 0 && static_cast<std::size_t>(R) < N)
                return Field->SortValues[static_cast<std::size_t>(R)];
            Asked = GetComparedValue(R, Field);
            return Asked;
        };
        const Variant& V1 = Compared(RecordIndex1, Asked1);
        const Variant& V2 = Compared(RecordIndex2, Asked2);
        if (OnCompare) {
            // Starting from 0 makes the records equal when the handler leaves Compare untouched.
            int Compare = 0;
            OnCompare(this, RecordIndex1, RecordIndex2, Field->GetIndex(), V1, V2, Compare);
            return Compare;
        }
        // The string options apply only when both values are strings. A Null against a string, for
        // instance, goes to the general variant comparison.
        if (VarIsStr(V1) && VarIsStr(V2)) return CompareStringValues(V1, V2);
        return CompareVariants(V1, V2);
    }
    // Without a value definition there is nothing stored to compare, so all records count as equal
    // for this field.
    if (!Field->GetValueDef()) return 0;
    if (IsProviderMode()) return FProvider->CompareRecordValues(RecordIndex1, RecordIndex2, Field);
    return FDataStorage->CompareRecords(RecordIndex1, RecordIndex2, Field->GetValueDef());
}

namespace {

// The locale's collation (the platform's word sort), -1, 0 or 1.
int LocaleCompare(const AnsiString& A, const AnsiString& B, bool CaseInsensitive) {
    // CompareStringA answers 1, 2 or 3 for less, equal or greater, and taking away CSTR_EQUAL,
    // which is 2, gives the sign. Passing the lengths explicitly lets texts with embedded zero
    // characters take part in full.
    return CompareStringA(LOCALE_USER_DEFAULT, CaseInsensitive ? NORM_IGNORECASE : 0, A.data(),
                          static_cast<int>(A.size()), B.data(), static_cast<int>(B.size())) -
           CSTR_EQUAL;
}

int LocaleCompare(const WideString& A, const WideString& B, bool CaseInsensitive) {
    return CompareStringW(LOCALE_USER_DEFAULT, CaseInsensitive ? NORM_IGNORECASE : 0,
                          reinterpret_cast<LPCWSTR>(A.data()), static_cast<int>(A.size()),
                          reinterpret_cast<LPCWSTR>(B.data()), static_cast<int>(B.size())) -
           CSTR_EQUAL;
}

// S is taken by value, so the conversion in place changes a copy and leaves the caller's string
// alone. The length is passed, so no terminator is relied on.
AnsiString LocaleUpperCase(AnsiString S) {
    if (!S.empty()) CharUpperBuffA(S.data(), static_cast<DWORD>(S.size()));
    return S;
}

} // namespace

// With dcoAnsiSort the locale decides the order, and case is ignored there by a flag. Without it
// the order is that of the plain characters, after upper-casing both texts if dcoCaseInsensitive
// is set.
int TcxCustomDataController::CompareStringValues(const Variant& V1, const Variant& V2) {
    const bool CaseInsensitive = FOptions.Contains(dcoCaseInsensitive);
    if (FOptions.Contains(dcoAnsiSort)) {
        // One wide string is enough to compare both as wide. Converting it to ANSI instead could
        // lose characters that the code page does not have.
        if (V1.GetVType() == varOleStr || V2.GetVType() == varOleStr)
            return LocaleCompare(V1.AsWideString(), V2.AsWideString(), CaseInsensitive);
        if (V1.GetVType() == varString && V2.GetVType() == varString)
            return LocaleCompare(V1.GetVStringRaw(), V2.GetVStringRaw(), CaseInsensitive);
        return LocaleCompare(V1.AsString(), V2.AsString(), CaseInsensitive);
    }
    if (!CaseInsensitive) return CompareVariants(V1, V2);
    // "abc" and "ABD" become "ABC" and "ABD" and compare as less. The raw result may be any
    // negative or positive number, so the next line reduces it to -1, 0 or 1, as LocaleCompare
    // gives.
    const int C = LocaleUpperCase(V1.AsString()).compare(LocaleUpperCase(V2.AsString()));
    return (C > 0) - (C < 0);
}

void TcxCustomDataController::PrepareCollationKeys(TcxCustomDataField* Field) {
    // Old keys go first, so that each early return below leaves the field without keys and
    // CompareByField falls back to the values.
    Field->CollationKeys.clear();
    Field->CollationKeyBytes.clear();
    // A handler decides the order itself; without the locale's order no
    // collation is asked.
    if (OnCompare || !FOptions.Contains(dcoAnsiSort)) return;
    const TByteCollation* Collation = ByteCollationOf(LOCALE_USER_DEFAULT);
    // No byte collation for the user's locale means no keys, and the strings are then compared one
    // pair at a time by CompareStringValues.
    if (!Collation) return;
    const DWORD Flags = FOptions.Contains(dcoCaseInsensitive) ? NORM_IGNORECASE : 0;
    Field->CollationKeys.reserve(Field->SortValues.size());
    for (const Variant& V : Field->SortValues) {
        // Only two ANSI strings compare through the code page's collation.
        if (V.GetVType() != varString) {
            // The placeholder keeps entry i in step with SortValues[i], because CompareByField
            // looks keys up by record index.
            Field->CollationKeys.emplace_back(0, TcxCustomDataField::NoCollationKey);
            continue;
        }
        const AnsiString& S = V.GetVStringRaw();
        // A key is recorded as offset and length, not as a pointer, because the byte buffer may
        // move as it grows. If the first key takes 7 bytes its entry is (0, 7), and the next one
        // starts at 7.
        const std::size_t Offset = Field->CollationKeyBytes.size();
        Collation->AppendSortKey(S.data(), S.size(), Flags, Field->CollationKeyBytes);
        Field->CollationKeys.emplace_back(Offset, Field->CollationKeyBytes.size() - Offset);
    }
}

// Builds the same kind of keys as PrepareCollationKeys, but straight from the storage's record
// buffers, without making a Variant per record. It returns false, with the old keys already
// cleared, when the field or the mode does not allow this.
bool TcxCustomDataController::PrepareCellCollationKeys(TcxCustomDataField* Field) {
    Field->CollationKeys.clear();
    Field->CollationKeyBytes.clear();
    if (OnCompare || !FOptions.Contains(dcoAnsiSort) || IsProviderMode() || IsGridMode()) return false;
    TcxValueDef* Def = Field->GetValueDef();
    // The cell is found by adding the definition's offset to a record buffer, which holds only for
    // a string definition that belongs to this storage's own list.
    if (!Def || Def->GetValueType() != cxValueTypeClass<TcxStringValueType>() ||
        Def->GetOwner() != FDataStorage->GetValueDefs())
        return false;
    const TByteCollation* Collation = ByteCollationOf(LOCALE_USER_DEFAULT);
    if (!Collation) return false;
    const DWORD Flags = FOptions.Contains(dcoCaseInsensitive) ? NORM_IGNORECASE : 0;
    const TcxValueType* Type = Def->GetValueType();
    const Integer Offset = Def->GetOffset();
    const bool Kept = Def->IsKept();
    const Integer Count = GetRecordCount();
    // What the storage's value would be: Null without a buffer, a kept cell
    // or a string.
    static thread_local std::vector<const AnsiString*> Texts;
    // The vector is kept between calls on a thread so that its memory is reused. Assigning resets
    // every entry to null, so no pointer from an earlier field can remain.
    Texts.assign(static_cast<std::size_t>(Count), nullptr);
    std::size_t Characters = 0, Longest = 0;
    for (Integer R = 0; R < Count; ++R) {
        const Byte* B = FDataStorage->GetRecordBuffer(R);
        const Byte* Cell = B && Kept ? B + Offset : nullptr;
        // The cell's first byte tells whether a value is present, and the held string follows it.
        // A zero byte leaves the entry null, like a missing buffer.
        const auto* S =
            Cell && Cell[0] ? static_cast<const AnsiString*>(Type->CellToHeld(Cell + 1)) : nullptr;
        Texts[static_cast<std::size_t>(R)] = S;
        if (S) {
            Characters += S->size();
            Longest = std::max(Longest, S->size());
        }
    }
    Field->CollationKeys.reserve(static_cast<std::size_t>(Count));
    // The keys are written straight into one buffer sized for the usual key
    // (a byte per character and level) with room for the longest text's
    // largest key after it, grown only when texts of marks or expanding
    // letters have used that up, then cut to what was written.
    std::string& Bytes = Field->CollationKeyBytes;
    const std::size_t Levels = Flags & NORM_IGNORECASE ? 2 : 3;
    // Ten records with 100 characters in total, case ignored, get 100 * 2 + 10 bytes plus the
    // largest key of the longest text.
    Bytes.resize(Characters * Levels + static_cast<std::size_t>(Count) +
                 Collation->MaxSortKeyLength(Longest));
    std::size_t Used = 0;
    for (const AnsiString* S : Texts) {
        // Records without a text still get an entry, so that key positions and record indexes
        // agree.
        if (!S) {
            Field->CollationKeys.emplace_back(0, TcxCustomDataField::NoCollationKey);
            continue;
        }
        const std::size_t Room = Collation->MaxSortKeyLength(S->size());
        // WriteSortKey is given no buffer size, so the room for the largest possible key must
        // exist before the call. Doubling keeps the number of reallocations low, and Used + Room
        // covers a text for which doubling is not enough. Earlier entries stay valid because they
        // are offsets.
        if (Bytes.size() - Used < Room) Bytes.resize(std::max(Bytes.size() * 2, Used + Room));
        const char* End = Collation->WriteSortKey(S->data(), S->size(), Flags, Bytes.data() + Used);
        const auto Length = static_cast<std::size_t>(End - (Bytes.data() + Used));
        Field->CollationKeys.emplace_back(Used, Length);
        Used += Length;
    }
    Bytes.resize(Used);
    return true;
}

int TcxCustomDataController::CompareEqualRecords(Integer RecordIndex1, Integer RecordIndex2) {
    // Ties keep record order: records 2 and 5 give -3, so 2 comes first. No sort order is passed
    // in, so the result is the same whether the fields ascend or descend.
    return RecordIndex1 - RecordIndex2;
}

int TcxCustomDataController::CompareBySortingField(Integer RecordIndex1, Integer RecordIndex2,
                                                   const TcxDataSortInfo& Info) {
    const int R = CompareByField(RecordIndex1, RecordIndex2, Info.Field);
    // A descending order only swaps the sign, so records equal in this field stay equal and the
    // next criterion can decide.
    return Info.SortOrder == soDescending ? -R : R;
}

Variant TcxCustomDataController::GetComparedValue(Integer RecordIndex, TcxCustomDataField* Field) {
    // The display text is used only once the mode has been settled as fcmDisplayText. A mode not
    // yet prepared gives the field's value.
    if (Field->CompareMode == fcmDisplayText) return Variant(GetFieldDisplayText(RecordIndex, Field));
    return GetFieldValue(RecordIndex, Field);
}

bool TcxCustomDataController::IsValueCompareNeeded(TcxCustomDataField* Field) {
    // A mode settled beforehand answers at once. Only fcmNotPrepared goes through the options
    // below, which would be repeated work for every pair in a sort.
    if (Field->CompareMode != fcmNotPrepared) return Field->CompareMode != fcmRawValue;
    if (Field->ValueCompareFlag || IsFieldStringCompare(Field) || IsFieldSortByDisplayText(Field))
        return true;
    // In provider mode a raw comparison is possible only if the record source says it compares
    // natively, so otherwise the values have to be read.
    return IsProviderMode() && !FProvider->GetRecordSource()->IsNativeCompare();
}

bool TcxCustomDataController::IsItemAnsiCompare(Integer ItemIndex) {
    // The default passed here is true, whereas IsFieldSortByDisplayText passes the
    // dcoSortByDisplayText option, so the two can differ for one item.
    if (GetItemSortByDisplayText(ItemIndex, true)) return true;
    TcxValueTypeClass T = GetItemField(ItemIndex)->GetValueTypeClass();
    return FOptions.Contains(dcoAnsiSort) && T && T->IsStringType();
}

bool TcxCustomDataController::IsFieldStringCompare(TcxCustomDataField* Field) {
    TcxValueTypeClass T = Field->GetValueTypeClass();
    // Ignoring case is enough to need the values as strings, even without the locale's order. The
    // type is tested for null because a field may have no value type.
    return (FOptions.Contains(dcoAnsiSort) || FOptions.Contains(dcoCaseInsensitive)) && T &&
           T->IsStringType();
}

bool TcxCustomDataController::IsFieldSortByDisplayText(TcxCustomDataField* Field) {
    // An internal field is not asked about as an item, so this test has to come before its index
    // is used.
    if (FNoDisplayTextSort || Field->IsInternal()) return false;
    return GetItemSortByDisplayText(Field->GetIndex(), FOptions.Contains(dcoSortByDisplayText));
}

// --- incremental filter ----------------------------------------------------

Integer TcxCustomDataController::SetIncrementalFilter(Integer ItemIndex, const AnsiString& Text) {
    // Field and text are both stored before Refresh, because DoIncrementalFilterRecord reads them
    // for the records it is asked about.
    FIncrementalFilterField = GetItemField(ItemIndex);
    FIncrementalFilterText = Text;
    Refresh();
    // The result is the first record left by the filter, or -1 when none matched.
    return GetFilteredRecordCount() > 0 ? GetFilteredRecordIndex(0) : -1;
}

bool TcxCustomDataController::SetIncrementalFilterText(const AnsiString& Text) {
    // False means that nothing was done: either no filter field was set earlier or the text is the
    // same. Only the text changes here, and the field chosen by SetIncrementalFilter stays.
    if (!FIncrementalFilterField || Text == FIncrementalFilterText) return false;
    SetIncrementalFilter(FIncrementalFilterField->GetIndex(), Text);
    return true;
}

void TcxCustomDataController::ResetIncrementalFilter() {
    // The state is read before the members are cleared, since afterwards the filter would look
    // inactive and the rows it had hidden would not be refreshed.
    const bool WasActive = IsIncrementalFilterActive();
    FIncrementalFilterField = nullptr;
    FIncrementalFilterText.clear();
    if (WasActive && !IsDestroying()) Refresh();
}

bool TcxCustomDataController::IsIncrementalFilterActive() {
    // An empty text counts as no filter even while a field is still remembered, so
    // SetIncrementalFilterText can take it up again.
    return FIncrementalFilterField && !FIncrementalFilterText.empty();
}

bool TcxCustomDataController::DoIncrementalFilterRecord(Integer RecordIndex) {
    // The field is used without a test, so this must be called only while a filter field is set.
    // The match is made on the display text, not on the stored value.
    return MatchTextCaseInsensitive(GetFieldDisplayText(RecordIndex, FIncrementalFilterField),
                                    FIncrementalFilterText, true);
}
