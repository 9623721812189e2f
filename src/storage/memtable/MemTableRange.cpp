/*
 * Decides which records are visible, from the master record, a key range and the user's filter.
 * UpdateFilterFlag condenses these conditions into FIsFiltered, and AcceptRecord tests one record
 * against the master key, the range, the filter event and the filter expression, in that order,
 * until one rejects it. The master's values wait in work record 3 and the range bounds in
 * FRangeRecords. After a condition changes, the flag must be refreshed before records are tested
 * again.
 */
#include "storage/memtable/MemTable.h"

#include "platform/db/BlobField.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/StrUtils.h"
#include "storage/memtable/MemTableFilter.h"
#include "storage/memtable/MemTableFormat.h"

#include <algorithm>
#include <cstring>

// --- master-detail ----------------------------------------------------------------------------------

TDataSource* TkbmCustomMemTable::GetDataSource() {
    return FMasterLink ? FMasterLink->GetDataSource() : nullptr;
}

TDataSource* TkbmCustomMemTable::GetMasterSource() const {
    return FMasterLink->GetDataSource();
}

void TkbmCustomMemTable::SetMasterSource(TDataSource* Value) {
    // A source that leads back to this table would make it its own master, and changes would chase
    // each other in a circle.
    if (Value && IsLinkedTo(Value)) DatabaseError(SSelfRefMasterDetail, this);
    FMasterLink->SetDataSource(Value);
    // The notification tells this table when the source component is destroyed.
    if (Value) Value->FreeNotification(this);
    if (GetActive()) {
        // The field lists come first because UpdateFilterFlag looks at the number of detail
        // fields.
        BuildMasterFieldLists();
        UpdateFilterFlag();
    }
}

const AnsiString& TkbmCustomMemTable::GetMasterFields() const {
    return FMasterLink->GetFieldNames();
}

void TkbmCustomMemTable::SetMasterFields(const AnsiString& Value) {
    FMasterLink->SetFieldNames(Value);
    if (GetActive()) BuildMasterFieldLists();
}

void TkbmCustomMemTable::SetDetailFields(const AnsiString& Value) {
    FDetailFieldNames = Value;
    if (GetActive()) BuildMasterFieldLists();
}

// Both lists are cleared before their conditions are checked, so a closed master or a closed
// cursor leaves an empty list rather than stale fields. With no detail fields, MasterChanged and
// AcceptRecord use the current index's fields.
void TkbmCustomMemTable::BuildMasterFieldLists() {
    FMasterIndexList.Clear();
    TDataSource* Src = FMasterLink->GetDataSource();
    if (Src && Src->GetDataSet() && !FMasterLink->GetFieldNames().empty() && Src->GetDataSet()->GetActive()) {
        std::vector<TField*> Fields;
        Src->GetDataSet()->GetFieldList(Fields, FMasterLink->GetFieldNames());
        for (TField* F : Fields)
            FMasterIndexList.Add(F, 0);
    }
    FDetailIndexList.Clear();
    if (!FDetailFieldNames.empty() && FCursorOpen) FDetailIndexList.Build(this, FDetailFieldNames);
}

void TkbmCustomMemTable::MasterChanged(TObject*) {
    if (!GetActive()) return;
    UpdateFilterFlag();
    if (!FMasterLink->GetFields().empty()) {
        // AcceptRecord picks its list by the same rule. The two must agree, or the key would be
        // stored in one set of fields and compared in another.
        TkbmFieldList& List = FDetailIndexList.GetCount() > 0 ? FDetailIndexList : FCurIndex->GetFieldList();
        TkbmRecord* Key = WorkRecord(3);
        // Master and detail fields pair up by position, so two master fields fill the first two of
        // a three-field index and surplus master fields are ignored.
        const Integer N = std::min(static_cast<Integer>(FMasterLink->GetFields().size()), List.GetCount());
        for (Integer I = 0; I < N; ++I)
            SetRecordValue(Key, List[I].Field,
                           FMasterLink->GetFields()[static_cast<std::size_t>(I)]->GetAsVariant());
    }
    CheckBrowseMode();
    First();
}

void TkbmCustomMemTable::MasterDisabled(TObject*) {
    UpdateFilterFlag();
    if (GetActive()) First();
}

// --- filters --------------------------------------------------------------------------------------

void TkbmCustomMemTable::UpdateFilterFlag() {
    if (!FCommon) return;
    TkbmLockGuard Guard(FCommon);
    TDataSource* Src = FMasterLink ? FMasterLink->GetDataSource() : nullptr;
    const bool MasterDetail = FMasterLinkEnabled && Src && !FMasterLink->GetFieldNames().empty() &&
                              (FDetailIndexList.GetCount() > 0 || FCurIndex->GetFieldList().GetCount() > 0);
    // While this flag is false, AcceptRecord passes records untested unless forced, so each kind
    // of limit has to be counted here.
    FIsFiltered = FCommon->GetDeletedCount() > 0 || FRangeActive ||
                  (GetFiltered() && (FFilterParser || GetOnFilterRecord().Assigned())) || MasterDetail;
}

void TkbmCustomMemTable::CallFilterRecordEvent(TDataSet* DataSet, bool& Accept) {
    if (GetOnFilterRecord()) GetOnFilterRecord()(DataSet, Accept);
}

// Force runs the tests even when the flag is off, and applies the event and expression even when
// Filtered is false.
bool TkbmCustomMemTable::AcceptRecord(TkbmRecord* Record, bool Force) {
    if (!Force && !FIsFiltered) return true;
    const TDataSetState Saved = SetTempState(dsFilter);
    TkbmRecord* SavedFilter = FFilterRecord;
    // In the filter state, fields work on FFilterRecord. The previous values are saved and
    // restored by the guard, so nested calls and a throwing event handler leave the table as it
    // was.
    FFilterRecord = Record;
    bool Accept = true;
    ScopeGuard Restore([&] {
        FFilterRecord = SavedFilter;
        RestoreState(Saved);
    });
    {
        // Calculated fields the filter or the master key may read are
        // computed into the record under test.
        if (FRecalcOnIndex) RecalcFilterRecord(Record);
        TDataSource* Src = FMasterLink->GetDataSource();
        TkbmFieldList& List = FDetailIndexList.GetCount() > 0 ? FDetailIndexList : FCurIndex->GetFieldList();
        // Without work record 3 there is no master key to compare with, and the record passes this
        // test.
        if (FMasterLinkEnabled && Src && !FMasterLink->GetFieldNames().empty() && List.GetCount() > 0 &&
            FWorkRecords[3])
            Accept = kbmCompareRecordFields(this, List, static_cast<Integer>(FMasterLink->GetFields().size()),
                                            Record, FWorkRecords[3], false, false, 0) == 0;
        if (Accept && FRangeActive) Accept = InRange(Record);
        if (Accept && (Force || GetFiltered())) {
            CallFilterRecordEvent(this, Accept);
            if (Accept && FFilterParser) {
                TkbmRecord* SavedOverride = FOverrideActiveRecordBuffer;
                // The expression fetches its fields by name, so the override points those reads at
                // the record under test.
                FOverrideActiveRecordBuffer = Record;
                ScopeGuard Back([&] { FOverrideActiveRecordBuffer = SavedOverride; });
                Accept = kbmFilterAccepts(FFilterParser->GetFilterData(), [this](const AnsiString& Name) {
                    return FieldByName(Name)->GetAsVariant();
                });
            }
        }
    }
    return Accept;
}

void TkbmCustomMemTable::RecalcFilterRecord(TkbmRecord* Record) {
    if (GetCalcFieldsSize() <= 0) return;
    // Requires: the filter state with Record as the filter record, so that
    // the calculated values are written into Record.
    CalculateFields(reinterpret_cast<TRecordBuffer>(Record));
}

// Sets up the filter state that RecalcFilterRecord requires, for callers outside AcceptRecord such
// as the scan in ChooseIndexAndSearch.
void TkbmCustomMemTable::RecalcRecord(TkbmRecord* Record) {
    if (GetCalcFieldsSize() <= 0) return;
    const TDataSetState Saved = SetTempState(dsFilter);
    TkbmRecord* SavedFilter = FFilterRecord;
    FFilterRecord = Record;
    ScopeGuard Restore([&] {
        FFilterRecord = SavedFilter;
        RestoreState(Saved);
    });
    RecalcFilterRecord(Record);
}

void TkbmCustomMemTable::CompileFilter(const AnsiString& Text, TFilterOptions Options) {
    // The old parser goes first, so blank text, or text that fails to parse, leaves no expression
    // and AcceptRecord skips that test.
    FFilterParser.reset();
    const AnsiString Trimmed = Trim(Text);
    if (Trimmed.empty()) return;
    FFilterParser = std::make_unique<TExprParser>(this, Trimmed, Options, TParserOptions{poExtSyntax},
                                                  kbmFilterFieldMap());
}

void TkbmCustomMemTable::SetFiltered(bool Value) {
    if (Value == GetFiltered()) return;
    TDataSet::SetFiltered(Value);
    if (!GetActive()) return;
    // SetFilterText compiles nothing while the table is closed, so the expression may still have
    // to be built here.
    if (Value && !GetFilter().empty() && !FFilterParser) CompileFilter(GetFilter(), GetFilterOptions());
    UpdateFilterFlag();
    First();
}

void TkbmCustomMemTable::SetFilterText(const AnsiString& Value) {
    TDataSet::SetFilterText(Value);
    // This happens even on a closed table, so that an expression for the old text cannot outlive
    // it.
    FFilterParser.reset();
    if (!GetActive()) return;
    CompileFilter(Value, GetFilterOptions());
    UpdateFilterFlag();
    // With filtering off, new text changes nothing visible and the cursor can stay.
    if (GetFiltered()) First();
}

void TkbmCustomMemTable::SetFilterOptions(TFilterOptions Value) {
    if (Value == GetFilterOptions()) return;
    TDataSet::SetFilterOptions(Value);
    // With nothing compiled, storing the options is enough, because a later CompileFilter call is
    // given them.
    if (!GetActive() || !FFilterParser) return;
    CompileFilter(GetFilter(), Value);
    UpdateFilterFlag();
    if (GetFiltered()) First();
}

void TkbmCustomMemTable::SetOnFilterRecord(const TFilterRecordEvent& Value) {
    TDataSet::SetOnFilterRecord(Value);
    UpdateFilterFlag();
}

// --- ranges -------------------------------------------------------------------------------------------

void TkbmCustomMemTable::FreeRangeRecords() {
    // The loop variable is a reference, so the null reaches the array itself. EnterSetKey and
    // InRange take null to mean a bound that was never set.
    for (TkbmRecord*& R : FRangeRecords)
        if (R) {
            if (FCommon) FCommon->FreeRecord(R, true, false);
            R = nullptr;
        }
    FRangeActive = false;
    FKeyBound = -1;
}

// Opens one bound for editing, 0 for the start and 1 for the end, and keeps the table in the
// set-key state until ApplyRange or CancelRange.
void TkbmCustomMemTable::EnterSetKey(Integer Bound, bool Clear) {
    CheckBrowseMode();
    if (GetState() == dsSetKey) SetState(dsBrowse);
    TkbmRecord*& R = FRangeRecords[Bound];
    if (!R) {
        R = FCommon->AllocRecord();
        // A newly allocated record has no earlier key to keep, so it is initialised even when the
        // caller asked to edit.
        Clear = true;
    }
    if (Clear) {
        FCommon->FreeValues(R);
        FCommon->InitRecord(R);
        FRangeExclusive[Bound] = false;
    }
    FKeyBound = Bound;
    SetState(dsSetKey);
    // Attached controls reload, as the fields now stand for the key being entered.
    DataEvent(deDataSetChange, 0);
}

void TkbmCustomMemTable::SetRangeStart() {
    CheckActive();
    EnterSetKey(0, true);
}

void TkbmCustomMemTable::SetRangeEnd() {
    CheckActive();
    EnterSetKey(1, true);
}

// Keeps the values and the exclusive flag entered before, where SetRangeStart begins with an
// empty, inclusive key.
void TkbmCustomMemTable::EditRangeStart() {
    CheckActive();
    EnterSetKey(0, false);
}

void TkbmCustomMemTable::EditRangeEnd() {
    CheckActive();
    EnterSetKey(1, false);
}

bool TkbmCustomMemTable::GetKeyExclusive() const {
    // The flag belongs to the bound being edited, so there is nothing to read outside the set-key
    // state.
    if (GetState() != dsSetKey || FKeyBound < 0)
        DatabaseError(SNotEditing, const_cast<TkbmCustomMemTable*>(this));
    return FRangeExclusive[FKeyBound];
}

void TkbmCustomMemTable::SetKeyExclusive(bool Value) {
    if (GetState() != dsSetKey || FKeyBound < 0) DatabaseError(SNotEditing, this);
    FRangeExclusive[FKeyBound] = Value;
}

void TkbmCustomMemTable::ApplyRange() {
    CheckActive();
    // The table must be back in browse state before First() moves the cursor.
    if (GetState() == dsSetKey) SetState(dsBrowse);
    FKeyBound = -1;
    // A bound never set lets everything through on its side.
    FRangeActive = true;
    UpdateFilterFlag();
    First();
}

void TkbmCustomMemTable::CancelRange() {
    CheckActive();
    if (GetState() == dsSetKey) SetState(dsBrowse);
    FKeyBound = -1;
    // If no range was applied, only the key editing ends and the cursor stays. The bound records
    // are kept in either case, so ApplyRange can bring the same range back.
    if (!FRangeActive) return;
    FRangeActive = false;
    UpdateFilterFlag();
    First();
}

void TkbmCustomMemTable::SetRange(const std::vector<Variant>& StartValues,
                                  const std::vector<Variant>& EndValues) {
    CheckActive();
    TkbmFieldList& List = FCurIndex->GetFieldList();
    const std::vector<Variant>* Values[2] = {&StartValues, &EndValues};
    for (Integer Bound = 0; Bound < 2; ++Bound) {
        EnterSetKey(Bound, true);
        // Values beyond the index's fields are ignored: three values on a two-field index use two.
        // With fewer values, the remaining key fields stay as InitRecord left them.
        const Integer N = std::min(static_cast<Integer>(Values[Bound]->size()), List.GetCount());
        for (Integer I = 0; I < N; ++I)
            List[I].Field->SetAsVariant((*Values[Bound])[static_cast<std::size_t>(I)]);
    }
    // Both bounds were cleared on entry, so the range includes records equal to either end.
    ApplyRange();
}

bool TkbmCustomMemTable::InRange(const TkbmRecord* Record) {
    TkbmFieldList& List = FCurIndex->GetFieldList();
    // An index without fields, such as plain row order, gives nothing to compare, so the range
    // lets everything through.
    if (List.GetCount() == 0) return true;
    if (const TkbmRecord* Start = FRangeRecords[0]) {
        // Negative: the start key lies before the record in index order.
        const Integer R =
            kbmCompareRecordFields(this, List, 0, Start, Record, FRangeIgnoreNullKeyValues, false, 0);
        // With start 10 ascending, record 7 gives a positive result and is out; record 10 gives
        // zero and is out only if the bound is exclusive.
        if (R > 0 || (R == 0 && FRangeExclusive[0])) return false;
    }
    if (const TkbmRecord* End = FRangeRecords[1]) {
        const Integer R =
            kbmCompareRecordFields(this, List, 0, End, Record, FRangeIgnoreNullKeyValues, false, 0);
        // The signs are mirrored here: with end 20 ascending, record 25 gives a negative result
        // and is out, while record 20 stays unless the bound is exclusive.
        if (R < 0 || (R == 0 && FRangeExclusive[1])) return false;
    }
    return true;
}
