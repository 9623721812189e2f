/*
 * Switches the order in which the table shows its records and finds records by key values.
 * SelectIndex makes an index current; SyncIndexes keeps the live indexes in step with the
 * definitions that DefineIndex and DropIndex edit. Locate and Lookup share FindKeyPosition, which
 * fills a key record and lets ChooseIndexAndSearch compare it with the stored ones. A position is
 * valid only within the index it came from, so moving between orders goes through the record
 * pointer.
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
#include "storage/memtable/MemTableInternal.h"

#include <algorithm>
#include <cstring>

// --- indexes ------------------------------------------------------------------------------------------

void TkbmCustomMemTable::SetIndexDefs(TIndexDefs* Value) {
    FIndexDefs->Assign(Value);
}

// Null selects row order. The current record is remembered by pointer, because the same position
// number can mean another record in the new order.
void TkbmCustomMemTable::SelectIndex(TkbmIndex* Index) {
    if (!Index) Index = FIndexes->GetRowOrderIndex();
    if (Index == FCurIndex) return;
    // A table that cannot show itself in the new order closes.
    ScopeFailGuard Close(Quietly([&] { SetActive(false); }));
    {
        TkbmRecord* Active = nullptr;
        if (GetActive()) {
            // A pending edit is settled before the cursor is read, since posting it may move the
            // record within the index.
            CheckBrowseMode();
            UpdateCursorPos();
            if (FCurPos >= 0 && FCurPos < FCurIndex->GetCount()) Active = FCurIndex->At(FCurPos);
        }
        if (!Index->GetIsOrdered()) Index->Rebuild();
        if (Index->GetIsInternal()) {
            FIndexFieldNames.clear();
            FIndexName.clear();
        } else {
            FIndexFieldNames = Index->GetIndexFields();
            FIndexName = Index->GetName();
        }
        FCurIndex = Index;
        FIndexList.AssignFrom(Index->GetFieldList());
        // The new index may hold fewer records: position 5 becomes 2 in an index of three, and -1
        // in an empty one.
        if (FCurPos >= FCurIndex->GetCount()) FCurPos = FCurIndex->GetCount() - 1;
        if (GetActive()) {
            Integer Pos = -1;
            // The range and detail tests can depend on the current index's fields, so a record
            // visible before the switch may now be rejected; the cursor then goes to the first
            // record.
            if (Active && FCurIndex->LocateStoredRecord(Active, Pos) &&
                (!FIsFiltered || AcceptRecord(Active, false))) {
                FCurPos = Pos;
                Resync({});
            } else
                First();
        }
    }
}

void TkbmCustomMemTable::SetIndexFieldNames(const AnsiString& Value) {
    FIndexFieldNames = Value;
    if (!GetActive()) return;
    if (Value.empty()) {
        SelectIndex(nullptr);
        return;
    }
    TkbmIndex* Index = FIndexes->IndexByFields(Value);
    if (!Index) {
        // A field list names its sort order: build the index it asks for.
        Index = new TkbmIndex(Value, this, Value, {}, mtitSorted, false);
        // The index is named after its field list. It has no definition, so SyncIndexes spares it
        // only while FIndexFieldNames equals that name.
        FIndexes->Add(Index);
    }
    SelectIndex(Index);
    // SelectIndex overwrote the property with the index's own field list, so the requested text is
    // put back.
    FIndexFieldNames = Value;
}

void TkbmCustomMemTable::SetIndexName(const AnsiString& Value) {
    FIndexName = Value;
    if (!GetActive()) return;
    if (Value.empty()) {
        SelectIndex(nullptr);
        return;
    }
    // A name with no matching index leaves the current order unchanged.
    if (TkbmIndex* Index = FIndexes->IndexByName(Value)) SelectIndex(Index);
}

void TkbmCustomMemTable::SyncIndexes() {
    TkbmIndex* OldCurrent = FCurIndex;
    bool Rebuilt = false;
    // Counting down keeps the remaining positions valid while entries are deleted; stopping at 1
    // exempts index 0.
    for (Integer I = FIndexes->GetCount() - 1; I >= 1; --I) {
        TkbmIndex* Index = FIndexes->GetIndex(I);
        if (FIndexDefs->IndexOf(Index->GetName()) >= 0 || Index->GetName() == FIndexFieldNames) continue;
        // The current index is replaced before its deletion, otherwise FCurIndex would point at an
        // index that has left the list.
        if (Index == FCurIndex) {
            FCurIndex = FIndexes->GetRowOrderIndex();
            FIndexFieldNames.clear();
        }
        FIndexes->Delete(Index);
    }
    if (FCursorOpen) {
        for (Integer I = 0; I < FIndexDefs->GetCount(); ++I) {
            TIndexDef* Def = FIndexDefs->GetIndexDef(I);
            if (!FIndexes->IndexByName(Def->GetName())) FIndexes->AddFromDefinition(Def);
        }
        for (Integer I = 0; I < FIndexes->GetCount(); ++I)
            if (!FIndexes->GetIndex(I)->GetIsOrdered()) {
                FIndexes->GetIndex(I)->Rebuild();
                if (FIndexes->GetIndex(I) == FCurIndex) Rebuilt = true;
            }
    }
    // OldCurrent may already be deleted here, so it is only compared, not dereferenced. A rebuild
    // of the current index also needs a refresh, although the pointer is the same.
    if ((FCurIndex != OldCurrent || Rebuilt) && GetActive()) {
        FIndexList.AssignFrom(FCurIndex->GetFieldList());
        Refresh();
    }
}

void TkbmCustomMemTable::DefineIndex(const AnsiString& Name, const AnsiString& FieldNames,
                                     TkbmMemTableCompareOptions Options) {
    TIndexOptions O;
    if (Options.Contains(mtcoDescending)) O.Include(ixDescending);
    if (Options.Contains(mtcoCaseInsensitive)) O.Include(ixCaseInsensitive);
    if (Options.Contains(mtcoUnique)) O.Include(ixUnique);
    if (Options.Contains(mtcoNonMaintained)) O.Include(ixNonMaintained);
    // The definition must exist before SyncIndexes runs, which would otherwise delete the new
    // index as undefined.
    FIndexDefs->Add(Name, FieldNames, O);
    // If creating or building the index throws, removing the definition and syncing again takes
    // the index away too.
    ScopeFailGuard Undo(Quietly([&] {
        const Integer I = FIndexDefs->IndexOf(Name);
        if (I >= 0) FIndexDefs->Delete(I);
        SyncIndexes();
    }));
    // The index receives Options directly, as the definition carries only the four flags mapped
    // above.
    if (FCursorOpen) {
        auto* Index = new TkbmIndex(Name, this, FieldNames, Options, mtitSorted, false);
        FIndexes->Add(Index);
    }
    SyncIndexes();
}

void TkbmCustomMemTable::DropIndex(const AnsiString& Name) {
    const Integer I = FIndexDefs->IndexOf(Name);
    if (I >= 0) FIndexDefs->Delete(I);
    // Syncing deletes the index itself and falls back to row order if it was the current one.
    SyncIndexes();
}

// --- locate and lookup ------------------------------------------------------------------------------------

Integer TkbmCustomMemTable::ChooseIndexAndSearch(TkbmFieldList& Keys, TkbmRecord* KeyRecord,
                                                 bool CaseInsensitive, bool Partial) {
    TkbmLockGuard Guard(FCommon);
    // With 20 records or fewer, or for a partial key, the plain scan at the end does the work.
    if (FCurIndex->GetIsOrdered() && FCurIndex->GetCount() > 20 && !Partial) {
        // An index serves only when it orders the keys as the request compares
        // them: same case rule, no partial, null or ordinal-only fields.
        auto Fits = [&](TkbmIndex* Index) {
            if (!Index->GetIsOrdered() || Index->GetIndexType() != mtitSorted) return false;
            TkbmFieldList& L = Index->GetFieldList();
            // Equal values stand together only for an index's leading fields: key A can use an
            // index on A;B, but not one on B;A.
            if (!L.StartsWith(Keys)) return false;
            for (Integer I = 0; I < Keys.GetCount(); ++I) {
                const TkbmifoOptions O = L[I].Options;
                if (((O & mtifoCaseInsensitive) != 0) != CaseInsensitive) return false;
                if (O & (mtifoPartial | mtifoIgnoreNull | mtifoIgnoreLocale)) return false;
            }
            return true;
        };
        TkbmIndex* Use = nullptr;
        for (Integer I = FIndexes->GetCount() - 1; I >= 0 && !Use; --I)
            if (Fits(FIndexes->GetIndex(I))) Use = FIndexes->GetIndex(I);
        if (!Use && FAutoAddIndexes) {
            AnsiString Names;
            for (Integer I = 0; I < Keys.GetCount(); ++I) {
                if (I > 0) Names += ";";
                Names += Keys[I].Field->GetFieldName();
            }
            TkbmMemTableCompareOptions O;
            if (CaseInsensitive) O.Include(mtcoCaseInsensitive);
            DefineIndex("__MT__AUTO_" + Names, Names, O);
            Use = FIndexes->IndexByName("__MT__AUTO_" + Names);
            // An index that does not meet the request is dropped, and the scan answers instead.
            if (Use && !Fits(Use)) Use = nullptr;
        }
        if (Use) {
            Keys.MergeOptionsFrom(Use->GetFieldList());
            bool Found;
            Integer Pos;
            Use->SearchKey(Keys, KeyRecord, Found, Pos, true, false);
            if (!Found) return -1;
            if (Use == FCurIndex) return Pos >= 0 && Pos < FCurIndex->GetCount() ? Pos : -1;
            // Of the equal records, the one the current order shows first, so
            // that the answer does not depend on which index served.
            Integer Best = -1;
            // Equal keys are adjacent in Use, so the first mismatch ends the run. If the matches
            // at 4, 5 and 6 stand at 30, 12 and 18 in the current order, the result is 12.
            for (Integer P = Pos; P < Use->GetCount(); ++P) {
                TkbmRecord* Rec = Use->At(P);
                if (kbmCompareRecordFields(this, Keys, 0, KeyRecord, Rec, false, false, 0) != 0) break;
                if (FIsFiltered && !AcceptRecord(Rec, false)) continue;
                Integer At;
                if (FCurIndex->LocateStoredRecord(Rec, At) && At >= 0 && (Best < 0 || At < Best)) Best = At;
            }
            return Best;
        }
    }
    const Integer Count = FCurIndex->GetCount();
    for (Integer P = 0; P < Count; ++P) {
        TkbmRecord* Rec = FCurIndex->At(P);
        // Calculated key fields must be up to date before they are compared.
        if (FRecalcOnIndex) RecalcRecord(Rec);
        if (kbmCompareRecordFields(this, Keys, 0, KeyRecord, Rec, false, false, 0) == 0 &&
            (!FIsFiltered || AcceptRecord(Rec, false)))
            return P;
    }
    return -1;
}

Integer TkbmCustomMemTable::FindKeyPosition(const AnsiString& KeyFields, const Variant& KeyValues,
                                            TLocateOptions Options) {
    // A plain value has no dimensions and an array of values has one; more cannot be matched to
    // the key fields.
    if (VarArrayDimCount(KeyValues) > 1)
        throw EMemTableError("Values variant array has invalid dimension count");
    CheckBrowseMode();
    CursorPosChanged();
    TkbmFieldList Keys;
    Keys.Build(this, KeyFields);
    const bool CaseIns = Options.Contains(loCaseInsensitive);
    const bool Partial = Options.Contains(loPartialKey);
    if (CaseIns) Keys.SetAllOptions(mtifoCaseInsensitive);
    if (Partial) Keys.SetAllOptions(mtifoPartial);
    TkbmRecord* Key = WorkRecord(0);
    // Work record 0 is reused, so the values of the previous key are released before it is
    // initialised again.
    FCommon->FreeValues(Key);
    FCommon->InitRecord(Key);
    SetRecordValues(Key, KeyFields, KeyValues);
    return ChooseIndexAndSearch(Keys, Key, CaseIns, Partial);
}

bool TkbmCustomMemTable::Locate(const AnsiString& KeyFields, const Variant& KeyValues,
                                TLocateOptions Options) {
    CheckActive();
    DoBeforeScroll();
    const Integer Pos = FindKeyPosition(KeyFields, KeyValues, Options);
    // On a miss the cursor stays where it was and AfterScroll does not fire, although BeforeScroll
    // already has.
    SetFound(Pos >= 0);
    if (Pos >= 0) {
        FCurPos = Pos;
        Resync({rmExact, rmCenter});
        DoAfterScroll();
    }
    return Pos >= 0;
}

// Reads fields of the matching record without moving the cursor, and gives Null when there is no
// match. The search is exact and case-sensitive, as it passes no options.
Variant TkbmCustomMemTable::Lookup(const AnsiString& KeyFields, const Variant& KeyValues,
                                   const AnsiString& ResultFields) {
    CheckActive();
    Variant Result = Null();
    const Integer Pos = FindKeyPosition(KeyFields, KeyValues, {});
    SetFound(Pos >= 0);
    if (Pos < 0) return Result;
    TkbmRecord* Rec = FCurIndex->At(Pos);
    TkbmRecord* Work = Rec;
    if (GetCalcFieldsSize() > 0) {
        // Calculated values are produced in work record 1, not in the stored record. FCurPos
        // points at the match only while FetchInto runs.
        Work = WorkRecord(1);
        const Integer SavedPos = FCurPos;
        FCurPos = Pos;
        FetchInto(Work, Rec);
        FCurPos = SavedPos;
        GetCalcFields(reinterpret_cast<TRecordBuffer>(Work));
    }
    TkbmRecord* Saved = FOverrideActiveRecordBuffer;
    // The override makes field reads come from the found record; the guard removes it even if
    // reading a field throws.
    FOverrideActiveRecordBuffer = Work;
    ScopeGuard Restore([&] { FOverrideActiveRecordBuffer = Saved; });
    Result = GetFieldValues(ResultFields);
    return Result;
}
