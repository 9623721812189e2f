/*
 * Implements a dataset whose records live in memory, in a store (FCommon) that one table owns and
 * attached tables share. Reading goes from the current index at FCurPos into a record buffer, and
 * fields then work on whichever record GetActiveRecord picks for the dataset's state. Posting and
 * deleting go the other way: the store passes the change to the indexes of its tables, while the
 * record is stored, overwritten, marked deleted or freed under the store's lock. Opening has to
 * settle fields and store layout before indexes are built, and the owner's closing empties the
 * store.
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
#include <optional>

namespace {

// Three parts of 4 bytes: the record's slot number at 0, its unique id at 4 and the store's data
// id at 8.
constexpr Integer BookmarkSize = 12;
// Inside a record buffer the bookmark entry has the flag at byte 8, where a bookmark handed out
// has the data id. The two layouts agree only in their first 8 bytes.
constexpr Integer EntryFlagOffset = 8;

} // namespace

// --- construction ---------------------------------------------------------------------

TkbmCustomMemTable::TkbmCustomMemTable(TComponent* AOwner) : TDataSet(AOwner) {
    CreateOwnStore();
    FIndexes = new TkbmIndexes(this);
    // Row order is the index to fall back on, so FCurIndex points at an index even before the
    // first open.
    FCurIndex = FIndexes->GetRowOrderIndex();
    FIndexDefs = new TIndexDefs(this);
    FMasterLink = new TMasterDataLink(this);
    FMasterLink->OnMasterChange = TNotifyEvent(this, &TkbmCustomMemTable::MasterChanged);
    FMasterLink->OnMasterDisable = TNotifyEvent(this, &TkbmCustomMemTable::MasterDisabled);
    SetBookmarkSize(BookmarkSize);
}

void TkbmCustomMemTable::BeforeDestruction() {
    TDataSet::BeforeDestruction();
}

// Tears down in order of dependence: work and range records go back while FCommon is still set,
// and the table detaches before the store can be deleted. An attached table only borrows its
// master's store, so it leaves the store alive.
TkbmCustomMemTable::~TkbmCustomMemTable() {
    // A plain delete (no Free) still closes while the table is whole.
    if (GetActive()) {
        try {
            Destroying();
            SetActive(false);
        } catch (...) {
            // A destructor must not throw; the store is freed whole below.
        }
    }
    // The handler can outlive the table, so its back pointer is cleared to keep it from pointing
    // at freed memory.
    if (FDeltaHandler) FDeltaHandler->FTable = nullptr;
    delete FMasterLink;
    FMasterLink = nullptr;
    for (TkbmRecord*& W : FWorkRecords)
        if (W) {
            FCommon->FreeRecord(W, true, false);
            W = nullptr;
        }
    if (FFilterRecord) FFilterRecord = nullptr;
    FreeRangeRecords();
    TkbmCommon* Common = FCommon;
    // With FCommon null, a StoreLost call for this store returns at once, instead of giving a
    // dying table a new store.
    FCommon = nullptr;
    if (Common) {
        Common->DetachDataSet(this);
        if (!FAttachedTo) delete Common;
    }
    FAttachedTo = nullptr;
    delete FIndexDefs;
    FIndexDefs = nullptr;
    delete FIndexes;
    FIndexes = nullptr;
}

// Makes this table the store's owner, which InternalOpen and InternalClose test to decide who lays
// out and empties the store. FCommon is overwritten without being freed, so the caller must have
// dealt with the old store first.
void TkbmCustomMemTable::CreateOwnStore() {
    FCommon = new TkbmCommon(this);
    FCommon->AttachDataSet(this);
}

// Falls back to an empty store of the table's own when the shared one goes away. A call about a
// store the table no longer uses is ignored. The index entries pointed into the lost store, so
// they are emptied as well.
void TkbmCustomMemTable::StoreLost(TkbmCommon* Store) {
    if (FCommon != Store) return;
    FAttachedTo = nullptr;
    CreateOwnStore();
    if (FIndexes) {
        FIndexes->EmptyAll();
        FCurIndex = FIndexes->GetRowOrderIndex();
    }
}

// The setting belongs to the store, so an attached table may not change it for its master.
void TkbmCustomMemTable::SetStandalone(bool Value) {
    if (GetActive()) throw EMemTableError("Table must be closed for this operation.");
    if (FAttachedTo) throw EMemTableError("Table is attached to another table.");
    FCommon->SetStandalone(Value);
}

// Moves the table to another table's store, or back to one of its own when Value is null. The
// table is closed and any old attachment undone before the new one is tried, so a refused
// attachment leaves it closed, detached and with its own store. Attachments do not chain: the
// master must own its store.
void TkbmCustomMemTable::SetAttachedTo(TkbmCustomMemTable* Value) {
    if (Value == FAttachedTo) return;
    if (Value == this) throw EMemTableError("Cant attach memorytable to it self.");
    Close();
    if (FAttachedTo) {
        FCommon->DetachDataSet(this);
        FAttachedTo->RemoveFreeNotification(this);
        FAttachedTo = nullptr;
        CreateOwnStore();
    }
    if (Value) {
        if (Value->FAttachedTo)
            throw EMemTableError("Cant attach to another table which itself is an attachment.");
        TkbmCommon* Own = FCommon;
        Own->DetachDataSet(this);
        {
            // If the master's store refuses the table, the table goes back to its own store. That
            // store is deleted only after FCommon has been switched, so there is a usable store at
            // each step.
            ScopeFailGuard Back(Quietly([&] { Own->AttachDataSet(this); }));
            Value->FCommon->AttachDataSet(this);
        }
        FCommon = Value->FCommon;
        delete Own;
        FAttachedTo = Value;
        // Asks for a call to Notification when the master is destroyed, so this table can close in
        // time.
        Value->FreeNotification(this);
        GetFieldDefs()->Assign(Value->GetFieldDefs());
        // The master's calculated, lookup and persistent fields appear here too.
        if (!IsDesigning())
            for (Integer I = 0; I < Value->GetFieldCount(); ++I) {
                TField* F = Value->GetField(I);
                // A field the table already has under the same name is kept with its own settings.
                if (FindField(F->GetFieldName())) continue;
                if (TField* Clone = CloneField(F, this)) CopyOneFieldProperties(F, Clone, true);
            }
    }
    // Whatever the indexes held referred to records of the previous store.
    FIndexes->EmptyAll();
    FCurIndex = FIndexes->GetRowOrderIndex();
}

// Keeps the link the same from both ends: the old handler loses its table, and a handler taken
// over from another table leaves that table without one.
void TkbmCustomMemTable::SetDeltaHandler(TkbmCustomDeltaHandler* Value) {
    if (FDeltaHandler == Value) return;
    if (FDeltaHandler) FDeltaHandler->FTable = nullptr;
    FDeltaHandler = Value;
    if (Value) {
        if (Value->FTable && Value->FTable != this) Value->FTable->FDeltaHandler = nullptr;
        Value->FTable = this;
        Value->FreeNotification(this);
    }
}

// Ref is one of the table's format members. The free notification lets Notification clear it when
// the format is destroyed.
void TkbmCustomMemTable::SetFormatRef(TkbmCustomStreamFormat*& Ref, TkbmCustomStreamFormat* Value) {
    Ref = Value;
    if (Value) Value->FreeNotification(this);
}

// Drops the table's references to a component that is being destroyed. The format loop does not
// stop at a match, because one format may be set in several of the members.
void TkbmCustomMemTable::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == this) return;
    if (FMasterLink && FMasterLink->GetDataSource() == AComponent) FMasterLink->SetDataSource(nullptr);
    if (AComponent == FDeltaHandler) {
        FDeltaHandler->FTable = nullptr;
        FDeltaHandler = nullptr;
    }
    if (AComponent == FAttachedTo) {
        // The master goes; its store goes with it (StoreLost).
        if (GetActive()) Close();
    }
    for (TkbmCustomStreamFormat** F :
         {&FDefaultFormat, &FCommaTextFormat, &FPersistentFormat, &FAllDataFormat, &FFormFormat})
        if (*F == AComponent) *F = nullptr;
}

// --- opening and closing --------------------------------------------------------------------

void TkbmCustomMemTable::SetActive(bool Value) {
    // While the form is being read in, a change of the active state is dropped if the table was
    // told to ignore it.
    if (FIgnoreStreamedActive && (IsLoading() || IsReading())) return;
    // Saving has to come before the base class closes the table, because InternalClose empties an
    // owner's store.
    if (!Value && GetActive() && FPersistent && !IsDesigning() && !IsLoading()) PersistentSave();
    TDataSet::SetActive(Value);
}

void TkbmCustomMemTable::Loaded() {
    TDataSet::Loaded();
}

// Takes the field definitions from one of three places: the master's for an attached table, the
// persistent fields if there are some, and otherwise the definitions already set, which stay as
// they are.
void TkbmCustomMemTable::LoadFieldDefs() {
    if (FAttachedTo) {
        GetFieldDefs()->Assign(FAttachedTo->GetFieldDefs());
        FAutoIncField = nullptr;
    } else if (!GetDefaultFields()) {
        TFieldDefs* Defs = GetFieldDefs();
        Defs->BeginUpdate();
        {
            // Ends the update if the block fails. The normal path ends it explicitly afterwards,
            // so it ends once either way.
            ScopeFailGuard End(Quietly([&] { Defs->EndUpdate(); }));
            Defs->Clear();
            for (Integer I = 0; I < GetFieldCount(); ++I) {
                TField* F = GetField(I);
                // Calculated and lookup fields get no definition, as their values are not stored
                // with the record's data. Internally calculated ones do, and are marked as such.
                if (F->GetFieldKind() != fkData && F->GetFieldKind() != fkInternalCalc) continue;
                Integer Size = F->GetSize();
                Defs->Add(F->GetFieldName(), F->GetDataType(), Size, F->GetRequired());
                if (F->GetFieldKind() == fkInternalCalc)
                    Defs->GetFieldDef(Defs->GetCount() - 1)->SetInternalCalcField(true);
            }
        }
        Defs->EndUpdate();
    }
    GetFieldDefs()->SetUpdated(true);
}

// Opens in an order that matters: definitions, fields, the store's layout, then the indexes. Only
// the owner lays out the store and resets its counter. An attached table does neither, since the
// store may already be in use.
void TkbmCustomMemTable::InternalOpen() {
    // The master must be open first, because the layout this table is about to use is built by the
    // master's own open.
    if (FAttachedTo && !FAttachedTo->GetActive()) FAttachedTo->Open();
    TkbmLockGuard Guard(FCommon);
    LoadFieldDefs();
    const bool Owner = FCommon->GetOwner() == this;
    if (GetDefaultFields()) {
        if (GetFieldDefs()->GetCount() == 0) throw EMemTableError("There must be at least one field");
        CreateFields();
    }
    SetBookmarkSize(BookmarkSize);
    BindFields(true);
    FAutoIncField = nullptr;
    // The first auto-increment data field found is the one the table numbers. The search stops
    // there.
    for (Integer I = 0; I < GetFieldCount(); ++I)
        if (GetField(I)->GetDataType() == ftAutoInc && GetField(I)->GetFieldKind() == fkData) {
            FAutoIncField = GetField(I);
            break;
        }
    if (Owner) {
        FCommon->BuildLayout();
        // Set one below the minimum because PopulateAutoInc proposes the last value plus one: a
        // minimum of 100 sets 99 here, and the first record gets 100.
        FCommon->SetLastAutoIncValue(FCommon->GetAutoIncMin() - 1);
    }
    FCursorOpen = true;
    // Position -1 lies before the first record, so the first CursorNext on a table with records
    // lands on 0.
    FCurPos = -1;
    FReposRecNo = -1;
    FIndexes->Clear();
    FIndexes->GetRowOrderIndex()->Clear();
    FCurIndex = FIndexes->GetRowOrderIndex();
    {
        // Runs if an index or a master field list cannot be built. The half-open table loses its
        // cursor, its indexes and its field bindings, and fields that were created from the
        // definitions are destroyed again.
        ScopeFailGuard Undo(Quietly([&] {
            FCursorOpen = false;
            FIndexes->Clear();
            BindFields(false);
            if (GetDefaultFields()) DestroyFields();
        }));
        for (Integer I = 0; I < FIndexDefs->GetCount(); ++I)
            FIndexes->AddFromDefinition(FIndexDefs->GetIndexDef(I));
        // An attached table may open on a store that already holds records, so its indexes are
        // brought up to date now and not left empty.
        FIndexes->MarkAllDirty();
        FIndexes->UpdateAll();
        BuildMasterFieldLists();
    }
    FIndexList.Clear();
    FBeforeCloseCalled = false;
    FPersistentSaved = false;
}

// Finishes the open with the steps that need a working cursor: choosing the index, loading data
// streamed with the form, loading the persistent file and setting the filter. The flag stops
// re-entry: if a step leads back here, only the base class part runs again.
void TkbmCustomMemTable::DoAfterOpen() {
    if (!FDuringAfterOpen) {
        FDuringAfterOpen = true;
        {
            ScopeGuard Done([&] { FDuringAfterOpen = false; });
            FIndexes->MarkAllDirty();
            FIndexes->UpdateAll();
            if (!FIndexFieldNames.empty())
                SetIndexFieldNames(FIndexFieldNames);
            else if (!FIndexName.empty())
                SetIndexName(FIndexName);
            if (FStoreDataOnForm && FFormData) {
                FFormData->SetPosition(0);
                if (FFormFormat) LoadFromStreamViaFormat(FFormData.get(), FFormFormat);
            }
            // The streamed copy is dropped after the first open, used or not, so a later reopen
            // does not load it again.
            FFormData.reset();
            PersistentLoad();
            // The filter is compiled after both loads, when the fields and the data are in place.
            // InternalClose throws the parser away, so this happens at each open.
            CompileFilter(GetFilter(), GetFilterOptions());
            UpdateFilterFlag();
        }
    }
    TDataSet::DoAfterOpen();
}

// A pending edit or insert is cancelled, not posted. The flag keeps the base class event from
// firing twice in one close, since InternalClose calls this too if it has not run. If an event
// handler throws, the flag stays unset and the next attempt fires the event again.
void TkbmCustomMemTable::DoBeforeClose() {
    if (GetState() == dsEdit || GetState() == dsInsert) Cancel();
    if (!FBeforeCloseCalled) TDataSet::DoBeforeClose();
    FBeforeCloseCalled = true;
}

// The owner empties the store and has the tables on it closed. An attached table lets go of its
// own cursor and indexes and leaves the shared records alone.
void TkbmCustomMemTable::InternalClose() {
    if (!FBeforeCloseCalled) DoBeforeClose();
    {
        TkbmLockGuard Guard(FCommon);
        if (FCommon->GetOwner() == this) {
            FCommon->EmptyStore();
            FCommon->CloseTables(this);
        }
        FCurPos = -1;
        FIndexes->Clear();
        FIndexes->GetRowOrderIndex()->Clear();
        FCurIndex = FIndexes->GetRowOrderIndex();
        FCursorOpen = false;
        FFilterParser.reset();
        FIsFiltered = false;
    }
    BindFields(false);
    // Work records were allocated for the present layout, and the next open may build another.
    // WorkRecord allocates them anew when they are needed.
    for (TkbmRecord*& W : FWorkRecords)
        if (W) {
            FCommon->FreeRecord(W, true, false);
            W = nullptr;
        }
    FreeRangeRecords();
    FMasterIndexList.Clear();
    FDetailIndexList.Clear();
    FIndexList.Clear();
    // Comes last because the field lists cleared above hold pointers to these fields.
    if (GetDefaultFields()) DestroyFields();
}

// Allocates the record on first use and then hands out the same one until the table closes. It is
// not cleared between uses, so a caller may find what the last one left. Index is not checked
// against the size of the array.
TkbmRecord* TkbmCustomMemTable::WorkRecord(Integer Index) {
    TkbmRecord*& W = FWorkRecords[Index];
    if (!W) W = FCommon->AllocRecord();
    return W;
}

// --- record buffers --------------------------------------------------------------------------

TRecordBuffer TkbmCustomMemTable::AllocRecordBuffer() {
    // A dataset buffer is itself a TkbmRecord, cast both ways, so the store's helpers work on
    // buffers and stored records alike.
    return reinterpret_cast<TRecordBuffer>(FCommon->AllocRecord());
}

// The value blocks hanging off the record are freed before the record that points to them. The
// caller's pointer is nulled, so a second call does nothing.
void TkbmCustomMemTable::FreeRecordBuffer(TRecordBuffer& Buffer) {
    if (!Buffer) return;
    TkbmRecord* Rec = BufferRecord(Buffer);
    FCommon->FreeValues(Rec);
    FCommon->FreeRecord(Rec, false, false);
    Buffer = nullptr;
}

// Value blocks left from the buffer's last use are freed first, because resetting the record would
// lose the pointers to them.
void TkbmCustomMemTable::InternalInitRecord(TRecordBuffer Buffer) {
    TkbmRecord* Rec = BufferRecord(Buffer);
    FCommon->FreeValues(Rec);
    FCommon->InitRecord(Rec);
}

// Each table on a store has an entry of its own in the record, chosen by FAttachIndex, so tables
// do not overwrite one another's bookmarks. For index 2 the entry starts two entry sizes after the
// start of the bookmark area.
char* TkbmCustomMemTable::BookmarkEntry(TkbmRecord* Rec) const {
    return Rec->Data + FCommon->GetStartBookmarks() + FAttachIndex * kbmBookmarkEntrySize;
}

// The calculated area runs from its start to the start of the bookmarks. Zeroing it makes the
// fields in it null, because the byte ahead of each value is its null flag.
void TkbmCustomMemTable::ClearCalcFields(TRecordBuffer Buffer) {
    if (!Buffer) return;
    TkbmRecord* Rec = BufferRecord(Buffer);
    std::memset(Rec->Data + FCommon->GetStartCalculated(), 0,
                static_cast<std::size_t>(FCommon->GetStartBookmarks() - FCommon->GetStartCalculated()));
}

// Fills a buffer with a copy of a stored record and adds what ties it to its place: index
// position, ids and this table's bookmark entry. FCurPos must already stand on Stored, as its
// value becomes the buffer's position.
void TkbmCustomMemTable::FetchInto(TkbmRecord* Buffer, TkbmRecord* Stored) {
    FCommon->FreeValues(Buffer);
    FCommon->InitRecord(Buffer);
    FCommon->CopyRecord(Stored, Buffer);
    // Zero-based position in the current index. GetRecNo adds one to it, while InternalSetToRecord
    // and CreateWalk use it to find the way back.
    Buffer->RecordNo = FCurPos;
    Buffer->RecordID = Stored->RecordID;
    Buffer->UniqueRecordID = Stored->UniqueRecordID;
    char* Entry = BookmarkEntry(Buffer);
    std::memset(Entry, 0, kbmBookmarkEntrySize);
    std::memcpy(Entry, &Stored->RecordID, 4);
    std::memcpy(Entry + 4, &Stored->UniqueRecordID, 4);
    Entry[EntryFlagOffset] = static_cast<char>(bfCurrent);
    // The flag marks records that are in the store, and this copy is not one of them.
    Buffer->Flag = static_cast<Byte>(Buffer->Flag & ~kbmrfInTable);
    // Calculated last, because the calculations read the fields just copied into the buffer.
    if (FRecalcOnFetch && GetCalcFieldsSize() > 0) GetCalcFields(reinterpret_cast<TRecordBuffer>(Buffer));
}

TGetResult TkbmCustomMemTable::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
    (void)DoCheck;
    // The lock covers both the move and the copy, so the record at FCurPos cannot change between
    // them.
    TkbmLockGuard Guard(FCommon);
    TGetResult Result = grOK;
    const Integer Count = FCurIndex->GetCount();
    switch (GetMode) {
    case gmNext:
        if (!CursorNext(false)) Result = grEOF;
        break;
    case gmPrior:
        if (!CursorPrior(false)) Result = grBOF;
        break;
    case gmCurrent:
        if (FCurPos >= Count)
            Result = grEOF;
        else if (FCurPos < 0)
            Result = grBOF;
        else if (FIsFiltered && !AcceptRecord(FCurIndex->At(FCurPos), false))
            Result = grEOF;
        // For gmCurrent a position off either end or a record the filter refuses is reported as
        // grError. The grEOF and grBOF results reach the caller only from gmNext and gmPrior.
        if (Result != grOK) Result = grError;
        break;
    }
    if (Result == grOK) FetchInto(BufferRecord(Buffer), FCurIndex->At(FCurPos));
    return Result;
}

// One past the last record, so that CursorPrior starts with the last one: with 5 records this is
// 5, and the step back gives 4.
void TkbmCustomMemTable::CursorToEnd() {
    FCurPos = FCurIndex->GetCount();
}

// Force makes the search test records even when no filter is on, as FindRecord needs. When nothing
// follows, the two paths end differently: with 3 records and the cursor on 2, the plain path
// leaves it on 2, while the testing path moves it to 3.
bool TkbmCustomMemTable::CursorNext(bool Force) {
    const Integer Count = FCurIndex->GetCount();
    if (Force || FIsFiltered) {
        while (FCurPos < Count - 1) {
            ++FCurPos;
            if (AcceptRecord(FCurIndex->At(FCurPos), Force)) return true;
        }
        FCurPos = Count;
        return false;
    }
    if (FCurPos < Count - 1) {
        ++FCurPos;
        return true;
    }
    return false;
}

// The mirror of CursorNext. At the front the plain path stays on position 0, while the testing
// path ends at -1, before the first record.
bool TkbmCustomMemTable::CursorPrior(bool Force) {
    const Integer Count = FCurIndex->GetCount();
    // The index may have shrunk since the position was set, so it is pulled back before a step
    // down reads the index.
    if (FCurPos > Count) FCurPos = Count;
    if (Force || FIsFiltered) {
        while (FCurPos > 0) {
            --FCurPos;
            if (AcceptRecord(FCurIndex->At(FCurPos), Force)) return true;
        }
        FCurPos = -1;
        return false;
    }
    if (FCurPos > 0) {
        --FCurPos;
        return true;
    }
    return false;
}

// Puts the cursor where the buffer was fetched from. A record number of -1 means that place is
// unknown, and the bookmark is used instead. It is tested first because InternalGotoBookmark
// throws for a record that is gone, whereas here the cursor then just stays.
void TkbmCustomMemTable::InternalSetToRecord(TRecordBuffer Buffer) {
    TkbmRecord* Rec = BufferRecord(Buffer);
    if (Rec->RecordNo == -1) {
        char Bookmark[BookmarkSize];
        GetBookmarkData(Buffer, Bookmark);
        if (BookmarkRecord(Bookmark)) InternalGotoBookmark(Bookmark);
    } else
        FCurPos = Rec->RecordNo;
}

// --- bookmarks -----------------------------------------------------------------------------------

void TkbmCustomMemTable::GetBookmarkData(TRecordBuffer Buffer, void* Data) {
    // Slot and unique id come from the buffer's entry, but the data id is the store's at the time
    // of asking. Once the store has another data id, BookmarkRecord turns the bookmark down.
    char* Entry = BookmarkEntry(BufferRecord(Buffer));
    auto* Out = static_cast<char*>(Data);
    std::memcpy(Out, Entry, 8);
    const Cardinal DataID = FCommon->GetDataID();
    std::memcpy(Out + 8, &DataID, 4);
}

// Copies 8 bytes and not 12: the data id would otherwise land on the flag at byte 8 of the entry.
// The flag is set separately.
void TkbmCustomMemTable::SetBookmarkData(TRecordBuffer Buffer, const void* Data) {
    char* Entry = BookmarkEntry(BufferRecord(Buffer));
    std::memcpy(Entry, Data, 8);
}

TBookmarkFlag TkbmCustomMemTable::GetBookmarkFlag(TRecordBuffer Buffer) {
    return static_cast<TBookmarkFlag>(BookmarkEntry(BufferRecord(Buffer))[EntryFlagOffset]);
}

void TkbmCustomMemTable::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
    BookmarkEntry(BufferRecord(Buffer))[EntryFlagOffset] = static_cast<char>(Value);
}

// Finds the stored record a bookmark names, or returns null. The data id must match the store, the
// slot must hold a record with the same unique id, and the record must not be marked deleted. The
// parts are copied out with memcpy because the bytes may not be aligned for an integer.
TkbmRecord* TkbmCustomMemTable::BookmarkRecord(const void* Bookmark) const {
    if (!Bookmark || !FCommon) return nullptr;
    Integer Slot;
    Cardinal Unique, DataID;
    std::memcpy(&Slot, Bookmark, 4);
    std::memcpy(&Unique, static_cast<const char*>(Bookmark) + 4, 4);
    std::memcpy(&DataID, static_cast<const char*>(Bookmark) + 8, 4);
    if (DataID != FCommon->GetDataID()) return nullptr;
    TkbmRecord* Rec = FCommon->GetRecord(Slot);
    // A freed slot taken by a new record has another unique id.
    if (!Rec || Rec->UniqueRecordID != Unique || Rec->UpdateStatus == usDeleted) return nullptr;
    return Rec;
}

bool TkbmCustomMemTable::BookmarkValid(const TBookmark& Bookmark) {
    // BookmarkRecord reads 12 bytes without knowing the length, so the length is checked before
    // the call.
    if (static_cast<Integer>(Bookmark.size()) != BookmarkSize) return false;
    TkbmLockGuard Guard(FCommon);
    return BookmarkRecord(Bookmark.data()) != nullptr;
}

// Orders two bookmarks as the current index orders their records. If either is invalid the result
// is 0, the same as for equal ones, so a caller that must tell these apart has to call
// BookmarkValid itself.
Integer TkbmCustomMemTable::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    if (!BookmarkValid(Bookmark1) || !BookmarkValid(Bookmark2)) return 0;
    TkbmLockGuard Guard(FCommon);
    TkbmRecord* A = BookmarkRecord(Bookmark1.data());
    TkbmRecord* B = BookmarkRecord(Bookmark2.data());
    Integer Result;
    if (FCurIndex->GetIsRowOrder())
        Result = A->RecordID - B->RecordID;
    else {
        // Records with equal keys are told apart by record number and then by slot, so two
        // different records do not compare as equal.
        Result = FCurIndex->CompareIndexRecords(FCurIndex->GetFieldList(), A, false, true, B);
        if (Result == 0) Result = A->RecordNo - B->RecordNo;
        if (Result == 0) Result = A->RecordID - B->RecordID;
    }
    // Reduces the difference to its sign: in row order, slots 7 and 3 give 4, which is returned as
    // 1.
    return Result < 0 ? -1 : (Result > 0 ? 1 : 0);
}

// A null bookmark or one whose record is gone throws. A record that exists but is absent from the
// current index, or is refused by the filter, leaves the cursor where it was without an error.
void TkbmCustomMemTable::InternalGotoBookmark(const void* Bookmark) {
    if (!Bookmark) throw EMemTableError("Bookmark %d not found.", {-200});
    TkbmLockGuard Guard(FCommon);
    TkbmRecord* Rec = BookmarkRecord(Bookmark);
    // A bookmark of a record that no longer exists names nothing to go to.
    if (!Rec) DatabaseError(SRecordNotFound, this);
    Integer Pos = -1;
    if (!FCurIndex->LocateStoredRecord(Rec, Pos) || Pos < 0) return;
    if (FIsFiltered && !AcceptRecord(Rec, false)) return;
    FCurPos = Pos;
}

// --- walking the stored records ---------------------------------------------------------------

namespace {

// Stands on the stored records of the table's current index in turn, as the
// cursor would reach them (the same acceptance), by pointing the table's
// active record at each. The store stays locked from start to end, so that
// the records stand still and each field read needs no lock of its own.
class TkbmWalk : public TDataSetWalk {
public:
    // No record is current until the first Next. The flag tells GetFieldData that the lock is
    // already held, so it does not take it for each field.
    TkbmWalk(TkbmCustomMemTable* Table, Integer Start) : FTable(Table), FPos(Start) {
        FTable->GetCommon()->Lock();
        FTable->SetWalkHoldsLock(true);
    }
    // The override is cleared before the lock is released, so no field read can follow a stored
    // record once other threads may change it.
    ~TkbmWalk() override {
        FTable->SetRecordOverride(nullptr);
        FTable->SetWalkHoldsLock(false);
        FTable->GetCommon()->Unlock();
    }
    // The first call stands on the start position without testing it, as that is the record the
    // dataset was already showing. Later calls step on and pass over what the filter refuses.
    bool Next() override {
        TkbmIndex* Index = FTable->GetCurrentIndex();
        const Integer Count = Index->GetCount();
        if (FStarted) {
            // The override is let go first: acceptance reads the record under test.
            FTable->SetRecordOverride(nullptr);
            ++FPos;
            while (FPos < Count && FTable->GetFilterActive() && !FTable->AcceptRecord(Index->At(FPos), false))
                ++FPos;
        }
        FStarted = true;
        if (FPos >= Count) {
            // Brought back to the count so that repeated calls at the end do not run the position
            // further up, and the hint stays at 0.
            FPos = Count;
            FTable->SetRecordOverride(nullptr);
            return false;
        }
        FTable->SetRecordOverride(Index->At(FPos));
        return true;
    }
    Integer GetCountHint() override {
        // A filter may leave records out: then no count comes cheaply.
        if (FTable->GetFilterActive()) return -1;
        // Counts from the present position to the end, that record included: with 10 records and
        // position 4 the answer is 6.
        return std::max(FTable->GetCurrentIndex()->GetCount() - FPos, 0);
    }
    TSlot SlotOf(TField* Field) override {
        // A value kept in a block of its own, or a field of another data
        // set or outside the store, is read through the field.
        TkbmCommon* C = FTable->GetCommon();
        if (!Field || Field->GetDataSet() != FTable || !IsDataFieldOfStore(C, Field) ||
            (C->GetFieldFlags(Field->GetFieldNo()) & kbmffIndirect))
            return {};
        // The length is the smaller of the stored size and the field's size, as in GetFieldData.
        // The upper bound is held at zero or more because std::clamp needs its bounds in order.
        const Integer Size = Field->GetDataSize();
        return {C->GetFieldOffset(Field->GetFieldNo()),
                std::clamp(std::min(C->GetFieldSize(Field->GetFieldNo()), Size), 0, std::max(Size, 0))};
    }
    const char* GetRecordBytes() override {
        // As GetFieldData reads the record the walk stands on.
        if (!FTable->GetCursorOpen()) return nullptr;
        TkbmRecord* Rec = FTable->GetRecordOverride();
        return Rec ? Rec->Data : nullptr;
    }
    // Builds the same 12 bytes as GetBookmarkData, but takes the ids from the record itself. The
    // walk stands on stored records, and it is buffers whose bookmark entries FetchInto fills.
    TBookmarkStr GetBookmarkStr() override {
        TkbmRecord* Rec = FTable->GetRecordOverride();
        if (!Rec) return TBookmarkStr();
        TBookmarkStr Result(static_cast<std::size_t>(BookmarkSize), '\0');
        const Cardinal DataID = FTable->GetCommon()->GetDataID();
        std::memcpy(Result.data(), &Rec->RecordID, 4);
        std::memcpy(Result.data() + 4, &Rec->UniqueRecordID, 4);
        std::memcpy(Result.data() + 8, &DataID, 4);
        return Result;
    }

private:
    TkbmCustomMemTable* FTable;
    Integer FPos;
    bool FStarted = false;
};

} // namespace

// Offers a fast pass over the records from the active one onwards, or null if a plain pass could
// differ from moving the cursor. The caller must be ready for null.
std::unique_ptr<TDataSetWalk> TkbmCustomMemTable::CreateWalk() {
    // Moving the cursor would fire these or compute these: the caller moves it then.
    if (GetState() != dsBrowse || IsEmpty() || !FCurIndex || FOverrideActiveRecordBuffer || BeforeScroll ||
        AfterScroll || GetCalcFieldsSize() > 0)
        return nullptr;
    // Calculated and lookup values are worked out for fetched buffers, and a walk fetches none, so
    // a single such field rules it out.
    for (Integer I = 0; I < GetFieldCount(); ++I)
        if (GetField(I)->GetFieldKind() != fkData) return nullptr;
    // The walk's constructor locks again while this guard still holds, so the store's lock must be
    // one that the same thread can take twice.
    TkbmLockGuard Guard(FCommon);
    // The active buffer was fetched from this position; a buffer the index
    // has moved away from since is not walked from.
    const TkbmRecord* Active = BufferRecord(ActiveBuffer());
    // The start comes from the active buffer and not from FCurPos, since the dataset may have
    // moved the cursor on to fill other buffers. Comparing the record ids then shows whether the
    // index still has that record there.
    const Integer Start = Active ? Active->RecordNo : -1;
    if (Start < 0 || Start >= FCurIndex->GetCount() || FCurIndex->At(Start)->RecordID != Active->RecordID)
        return nullptr;
    return std::make_unique<TkbmWalk>(this, Start);
}

// --- the active record and field values -------------------------------------------------------------

TkbmRecord* TkbmCustomMemTable::GetActiveRecord() {
    // An override goes before the dataset's state. GetRecordFieldValue and the walk set it to have
    // fields read a record of their choice.
    if (FOverrideActiveRecordBuffer) return FOverrideActiveRecordBuffer;
    switch (GetState()) {
    case dsBrowse:
        return IsEmpty() ? nullptr : BufferRecord(ActiveBuffer());
    case dsSetKey:
        // While a key is being entered, fields write into the range record of the bound being set,
        // or into work record 0 when there is no such bound.
        return FKeyBound >= 0 ? FRangeRecords[FKeyBound] : WorkRecord(0);
    case dsCalcFields:
        return BufferRecord(CalcBuffer());
    case dsFilter:
        return FFilterRecord;
    // The old value is the oldest version kept. The chain is followed to its end: a stored record
    // with versions V2 and then V1 behind it gives V1. Without earlier versions the stored record
    // itself is the answer.
    case dsOldValue: {
        TkbmRecord* Buf = BufferRecord(ActiveBuffer());
        if (!Buf) return nullptr;
        TkbmRecord* Rec = FCommon->GetRecord(Buf->RecordID);
        while (Rec && Rec->PrevRecordVersion)
            Rec = Rec->PrevRecordVersion;
        return Rec;
    }
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsCurValue:
    case dsBlockRead:
        return BufferRecord(ActiveBuffer());
    default:
        return nullptr;
    }
}

// Tells whether the field has a value and, if Buffer is given, copies it there. The byte at P is
// the null flag, 0 for null. After it comes either the value itself or, for an indirect field, the
// pointer to a block that holds it.
bool TkbmCustomMemTable::GetFieldData(TField* Field, void* Buffer) {
    if (!FCursorOpen) return false;
    // A fixed field of one of the table's own buffers is read without the
    // store: its lock is taken only where the store's records or value
    // blocks are reached.
    const bool Data = IsDataFieldOfStore(FCommon, Field);
    bool OwnBuffer = !FOverrideActiveRecordBuffer &&
                     !(Data && (FCommon->GetFieldFlags(Field->GetFieldNo()) & kbmffIndirect));
    switch (GetState()) {
    case dsBrowse:
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsCurValue:
    case dsBlockRead:
    case dsCalcFields:
        break;
    default:
        // States not listed, such as dsOldValue, can lead GetActiveRecord to records of the store,
        // so for them the lock is taken.
        OwnBuffer = false;
    }
    std::optional<TkbmLockGuard> Guard;
    if (!OwnBuffer && !FWalkHoldsLock) Guard.emplace(FCommon);
    TkbmRecord* Rec = GetActiveRecord();
    if (!Rec) return false;
    const char* P = Data ? FCommon->FieldData(Rec, Field->GetFieldNo())
                         : Rec->Data + FCommon->GetStartCalculated() + Field->GetOffset();
    if (!P) return false;
    // A calculated field must fit into the area with its flag byte: in an area of 20 bytes, offset
    // 12 and size 8 need 21, and the field reads as null.
    if (!Data && Field->GetOffset() + 1 + Field->GetDataSize() >
                     FCommon->GetStartBookmarks() - FCommon->GetStartCalculated())
        return false;
    const bool Result = *P != 0;
    if (!Result || !Buffer) return Result;
    const Integer Size = Field->GetDataSize();
    if (Data && (FCommon->GetFieldFlags(Field->GetFieldNo()) & kbmffIndirect)) {
        // Blob contents are not copied here. The caller learns only that there is a value.
        if (Field->IsBlob()) return Result;
        const char* Block = TkbmCommon::GetVarBlock(P);
        // A record may lack the block itself, and the store is then asked to find it. A record
        // with a negative id has no slot in the store to look in, which is an error.
        if (!Block) {
            if (Rec->RecordID < 0) throw EMemTableInvalidRecord("Invalid record ");
            Block = FCommon->ResolveVarBlock(Rec, Field->GetFieldNo());
        }
        if (!Block) return false;
        const char* Value = kbmValueData(Block);
        Integer Len = kbmValueLength(Block);
        if ((FCommon->GetFieldFlags(Field->GetFieldNo()) & kbmffCompress) && OnDecompressField)
            OnDecompressField(this, Field, Value, Len);
        // The whole target is zeroed before at most Size bytes are copied, so a value of 5 bytes
        // in a field of 21 is followed by 16 zeros and not by old data.
        std::memset(Buffer, 0, static_cast<std::size_t>(std::max(Size, 0)));
        std::memcpy(Buffer, Value, static_cast<std::size_t>(std::clamp(Len, 0, std::max(Size, 0))));
        return Result;
    }
    const Integer Stored = Data ? FCommon->GetFieldSize(Field->GetFieldNo()) : Size;
    std::memcpy(Buffer, P + 1, static_cast<std::size_t>(std::clamp(std::min(Stored, Size), 0, Size)));
    return Result;
}

// Writes one field of the active record and tells the dataset. A closed cursor is ignored, but a
// state that allows no writing throws. A null Buffer sets the field to null.
void TkbmCustomMemTable::SetFieldData(TField* Field, const void* Buffer) {
    TkbmLockGuard Guard(FCommon);
    if (!FCursorOpen) return;
    const TDataSetState State = GetState();
    switch (State) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
        break;
    default:
        DatabaseError(SNotEditingMemTable, this);
    }
    // Calculated values are written by the table itself, whatever ReadOnly says.
    const bool Computing = State == dsCalcFields || State == dsInternalCalc || State == dsFilter;
    // Loading may fill read-only fields, and a search key may be entered in them, because neither
    // is an edit by the user.
    if (!FLoadingData && !Computing && State != dsSetKey && (FReadOnly || Field->GetReadOnly()))
        DatabaseErrorFmt(SFieldIsReadOnly, {Field->GetDisplayName()}, this);
    TkbmRecord* Rec = GetActiveRecord();
    if (!Rec) return;
    const bool Data = IsDataFieldOfStore(FCommon, Field);
    char* P = Data ? FCommon->FieldData(Rec, Field->GetFieldNo())
                   : Rec->Data + FCommon->GetStartCalculated() + Field->GetOffset();
    if (!P) return;
    if (!Data && Field->GetOffset() + 1 + Field->GetDataSize() >
                     FCommon->GetStartBookmarks() - FCommon->GetStartCalculated())
        return;
    // A stored record written in place (a handler writing through the
    // record it is shown) keeps the store's key columns with it.
    ScopeGuard NoteStored([&] {
        if (Data) FCommon->NoteRecordChanged(Rec);
    });
    // Validation comes before the first byte is changed, so a value that is refused leaves the
    // record as it was.
    if (Field->GetFieldKind() == fkData || Field->GetFieldKind() == fkCalculated ||
        Field->GetFieldKind() == fkInternalCalc)
        Field->Validate(Buffer);
    *P = Buffer ? 2 : 0;
    if (Data && (FCommon->GetFieldFlags(Field->GetFieldNo()) & kbmffIndirect)) {
        // The old block belongs to this record and is freed before the new one is attached. The
        // pointer is nulled at once, so it does not point at freed memory if a later step throws.
        kbmFreeValue(TkbmCommon::GetVarBlock(P));
        TkbmCommon::SetVarBlock(P, nullptr);
        if (Buffer) {
            const char* Value = static_cast<const char*>(Buffer);
            const TFieldType T = Field->GetDataType();
            const Integer Declared = FCommon->GetFieldSize(Field->GetFieldNo());
            Integer Len;
            // Text takes only the room it needs: the length stops at the first zero byte or at the
            // declared size less one, plus one for the closing zero. With a declared size of 21,
            // "abc" takes 4 bytes.
            if (T == ftString || T == ftFixedChar) {
                std::size_t L = 0;
                while (L + 1 < static_cast<std::size_t>(std::max(Declared, 1)) && Value[L] != 0)
                    ++L;
                Len = static_cast<Integer>(L) + 1;
            } else if (T == ftWideString) {
                // A wide string begins with its length in bytes, held in 4 bytes. A declared size
                // of 44 therefore leaves room for 40 bytes of text, and a length beyond that is
                // cut to 40 before the 4 are added.
                Integer Bytes;
                std::memcpy(&Bytes, Value, 4);
                Len = std::clamp(Bytes, 0, std::max(Declared - 4, 0)) + 4;
            } else
                Len = Declared;
            if ((FCommon->GetFieldFlags(Field->GetFieldNo()) & kbmffCompress) && OnCompressField)
                OnCompressField(this, Field, Value, Len);
            char* Block = kbmAllocValue(Len);
            std::memcpy(kbmValueData(Block), Value, static_cast<std::size_t>(std::max(Len, 0)));
            if (T == ftString || T == ftFixedChar) kbmValueData(Block)[Len - 1] = 0;
            TkbmCommon::SetVarBlock(P, Block);
        }
    } else {
        const Integer Size = Data ? FCommon->GetFieldSize(Field->GetFieldNo()) : Field->GetDataSize();
        if (Buffer)
            std::memcpy(P + 1, Buffer,
                        static_cast<std::size_t>(std::max(std::min(Size, Field->GetDataSize()), 0)));
        else
            std::memset(P + 1, 0, static_cast<std::size_t>(std::max(Size, 0)));
        // The value starts at P + 1, so P[Size] is its last byte. Setting it to zero ends the text
        // even when it fills the whole field.
        if (Buffer && (Field->GetDataType() == ftString || Field->GetDataType() == ftFixedChar) && Size > 0)
            P[Size] = 0;
    }
    if (Data) FCommon->SetFieldModified(Field->GetFieldNo());
    // No field event is sent for calculations, for filter evaluation or in the new-value state. In
    // the other states it tells attached controls to show the change.
    if (State != dsCalcFields && State != dsFilter && State != dsNewValue)
        DataEvent(deFieldChange, FieldInfo(Field));
}

// Stores a variant in the given record, whatever the dataset's state. Unlike SetFieldData it makes
// no read-only check, runs no validation and sends no field event, so the caller answers for all
// three.
void TkbmCustomMemTable::SetRecordValue(TkbmRecord* Record, TField* Field, const Variant& Value) {
    TkbmLockGuard Guard(FCommon);
    const bool Data = IsDataFieldOfStore(FCommon, Field);
    char* P = Data ? FCommon->FieldData(Record, Field->GetFieldNo())
                   : Record->Data + FCommon->GetStartCalculated() + Field->GetOffset();
    if (!P) return;
    ScopeGuard NoteStored([&] {
        if (Data) FCommon->NoteRecordChanged(Record);
    });
    const bool Indirect = Data && (FCommon->GetFieldFlags(Field->GetFieldNo()) & kbmffIndirect);
    const Integer Size = Data ? FCommon->GetFieldSize(Field->GetFieldNo()) : Field->GetDataSize();
    // The old block is freed before the null check, so setting a field to null releases its memory
    // too.
    if (Indirect) {
        kbmFreeValue(TkbmCommon::GetVarBlock(P));
        TkbmCommon::SetVarBlock(P, nullptr);
    }
    if (VarIsNull(Value) || VarIsEmpty(Value)) {
        *P = 0;
        if (!Indirect) std::memset(P + 1, 0, static_cast<std::size_t>(std::max(Size, 0)));
        if (Data) FCommon->SetFieldModified(Field->GetFieldNo());
        return;
    }
    // The 8 spare bytes let the largest number handled below be written whole, even if the
    // declared size is smaller.
    std::vector<char> Native(static_cast<std::size_t>(std::max(Size, 0)) + 8, '\0');
    Integer Len = Size;
    switch (Field->GetDataType()) {
    case ftString:
    case ftFixedChar:
    case ftGuid: {
        const AnsiString S = Value.AsString();
        // One byte is kept for the closing zero: a size of 21 takes at most 20 characters, and
        // longer text is cut.
        const std::size_t N = std::min(S.size(), static_cast<std::size_t>(std::max(Size - 1, 0)));
        std::memcpy(Native.data(), S.data(), N);
        Native[N] = 0;
        if (Indirect) Len = static_cast<Integer>(N) + 1;
        break;
    }
    case ftSmallint:
    case ftWord: {
        // A negative number keeps its 16 bits through the cast, so -1 is stored as 0xFFFF and
        // reads back as -1 in a signed field.
        const Word V =
            Field->GetDataType() == ftSmallint ? static_cast<Word>(Value.AsSmallInt()) : Value.AsWord();
        std::memcpy(Native.data(), &V, 2);
        break;
    }
    case ftInteger:
    case ftAutoInc: {
        const Integer V = Value.AsInteger();
        std::memcpy(Native.data(), &V, 4);
        break;
    }
    case ftLargeint: {
        // Directly: a double would lose the digits beyond 2^53.
        const Int64 V = Value.AsInt64();
        std::memcpy(Native.data(), &V, 8);
        break;
    }
    case ftBoolean: {
        // A Boolean field's native form is two bytes wide, so a one-byte bool would leave half of
        // it unset.
        const Word V = Value.AsBoolean() ? 1 : 0;
        std::memcpy(Native.data(), &V, 2);
        break;
    }
    case ftFloat:
    case ftCurrency: {
        const double V = Value.AsDouble();
        std::memcpy(Native.data(), &V, 8);
        break;
    }
    case ftBCD: {
        // Going through Currency limits the value to four decimals before it is converted to the
        // field's native form.
        const Currency C = Value.AsCurrency();
        DataConvert(Field, &C, Native.data(), true);
        break;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // Text is parsed and other values are converted to a TDateTime. DataConvert then turns
        // that into the form the field type stores, which differs between date, time and both
        // together.
        TDateTime DT = VarIsStr(Value) ? StrToDateTime(Value.AsString()) : VarToDateTime(Value);
        DataConvert(Field, &DT, Native.data(), true);
        break;
    }
    case ftTimeStamp: {
        const TSQLTimeStamp TS = DateTimeToSQLTimeStamp(VarToDateTime(Value));
        std::memcpy(Native.data(), &TS, std::min<std::size_t>(sizeof(TS), Native.size()));
        break;
    }
    case ftWideString: {
        const WideString W = Value.AsWideString();
        // The first 4 bytes hold the length and each character takes 2: a size of 44 allows 20
        // characters, stored as a length of 40 followed by the text.
        const Integer Chars = std::min(static_cast<Integer>(W.size()), std::max(Size - 4, 0) / 2);
        const Integer Bytes = Chars * 2;
        std::memcpy(Native.data(), &Bytes, 4);
        std::memcpy(Native.data() + 4, W.data(), static_cast<std::size_t>(Bytes));
        if (Indirect) Len = Bytes + 4;
        break;
    }
    default:
        // A blob is not bound to a declared size, so its block is exactly as long as the value. It
        // returns here, before the field compression that the other indirect types go through.
        if (IsBlobType(Field->GetDataType()) && Indirect) {
            const AnsiString S = Value.AsString();
            char* Block = kbmAllocValue(static_cast<Integer>(S.size()));
            std::memcpy(kbmValueData(Block), S.data(), S.size());
            TkbmCommon::SetVarBlock(P, Block);
            *P = 2;
            FCommon->SetFieldModified(Field->GetFieldNo());
            return;
        }
        break;
    }
    *P = 2;
    if (Indirect) {
        const char* V = Native.data();
        if ((FCommon->GetFieldFlags(Field->GetFieldNo()) & kbmffCompress) && OnCompressField)
            OnCompressField(this, Field, V, Len);
        char* Block = kbmAllocValue(Len);
        std::memcpy(kbmValueData(Block), V, static_cast<std::size_t>(std::max(Len, 0)));
        TkbmCommon::SetVarBlock(P, Block);
    } else
        std::memcpy(P + 1, Native.data(), static_cast<std::size_t>(std::max(Size, 0)));
    if (Data) FCommon->SetFieldModified(Field->GetFieldNo());
}

// Sets several fields from one variant. A single value goes with a single field, and an array
// needs at least as many elements as there are fields. Extra elements are ignored: with 2 fields
// and 3 values the third is not used.
void TkbmCustomMemTable::SetRecordValues(TkbmRecord* Record, const AnsiString& FieldNames,
                                         const Variant& Values) {
    std::vector<TField*> Fields;
    GetFieldList(Fields, FieldNames);
    if (VarArrayDimCount(Values) > 1)
        throw EMemTableError("Values variant array has invalid dimension count");
    if (Fields.empty()) throw EMemTableError("There must be at least one field");
    if (!VarIsArray(Values)) {
        if (Fields.size() > 1) throw EMemTableError("More fields than values");
        SetRecordValue(Record, Fields[0], Values);
        return;
    }
    const Integer Low = VarArrayLowBound(Values, 1);
    const Integer High = VarArrayHighBound(Values, 1);
    if (static_cast<Integer>(Fields.size()) > High - Low + 1) throw EMemTableError("More fields than values");
    // Elements are counted from the array's own lower bound, which need not be 0.
    for (std::size_t I = 0; I < Fields.size(); ++I)
        SetRecordValue(Record, Fields[I], Values.GetElement(Low + static_cast<Integer>(I)));
}

// Reads a field from any record by making it the active one for the length of the call, so the
// field's own conversions apply. The previous override is saved and put back even if the read
// throws, which lets calls nest inside a walk or each other.
Variant TkbmCustomMemTable::GetRecordFieldValue(TkbmRecord* Record, TField* Field) {
    TkbmRecord* Saved = FOverrideActiveRecordBuffer;
    FOverrideActiveRecordBuffer = Record;
    ScopeGuard Restore([&] { FOverrideActiveRecordBuffer = Saved; });
    return Field->GetAsVariant();
}

TUpdateStatus TkbmCustomMemTable::GetUpdateStatus() {
    if (FCursorOpen)
        if (TkbmRecord* Rec = GetActiveRecord()) return static_cast<TUpdateStatus>(Rec->UpdateStatus);
    return TDataSet::GetUpdateStatus();
}

// The store knows fields by number while the handler expects the field object, hence the search.
// Without a handler, or a data field of that number, Flags stays unchanged.
void TkbmCustomMemTable::DoSetupField(Integer FieldNo, Byte& Flags) {
    if (!OnSetupField) return;
    for (Integer I = 0; I < GetFieldCount(); ++I)
        if (GetField(I)->GetFieldNo() == FieldNo && GetField(I)->GetFieldKind() == fkData) {
            OnSetupField(this, GetField(I), Flags);
            return;
        }
}

// --- inserting, posting, deleting ---------------------------------------------------------------

void TkbmCustomMemTable::DoBeforeInsert() {
    // Taken before the base class goes on with the insert, while the active record is still the
    // one the insert was asked for at. InternalPost works out the new record's place from it.
    FInsertRecNo = GetRecNo();
    TDataSet::DoBeforeInsert();
}

// Proposes the next number without raising the counter, which DoBeforePost does. A cancelled
// insert thus uses up no number: with a last value of 7, this insert and the next one are both
// offered 8.
void TkbmCustomMemTable::PopulateAutoInc(TkbmRecord* Record) {
    if (!FAutoIncField) return;
    SetRecordValue(Record, FAutoIncField, Variant(FCommon->GetLastAutoIncValue() + 1));
}

// Fills a new record in layers, each of which can overwrite the one before: master values, default
// expressions, the event of the base class and last the auto-increment number.
void TkbmCustomMemTable::DoOnNewRecord() {
    if (FMasterLink->GetActive() && !FMasterLink->GetFields().empty()) {
        // Master and detail fields are paired by position, and the shorter list sets the number of
        // pairs. Without detail fields the current index's fields take their place.
        TkbmFieldList& List = FDetailIndexList.GetCount() > 0 ? FDetailIndexList : FCurIndex->GetFieldList();
        const Integer N = std::min(static_cast<Integer>(FMasterLink->GetFields().size()), List.GetCount());
        for (Integer I = 0; I < N; ++I)
            List[I].Field->SetAsVariant(
                FMasterLink->GetFields()[static_cast<std::size_t>(I)]->GetAsVariant());
    }
    for (Integer I = 0; I < GetFieldCount(); ++I) {
        TField* F = GetField(I);
        if (F->GetDataType() != ftLargeint && !F->GetDefaultExpression().empty())
            F->SetAsString(F->GetDefaultExpression());
    }
    TDataSet::DoOnNewRecord();
    // Coming after the event, this replaces a number that a handler may have put in the
    // auto-increment field, unless population is switched off.
    if (!FIgnoreAutoIncPopulation && ActiveBuffer()) PopulateAutoInc(BufferRecord(ActiveBuffer()));
}

// Lifts the counter to the highest number posted, including those entered by hand: if the last
// value is 7 and 20 is posted, the next proposal is 21. It runs after the base class, whose event
// may still change the number.
void TkbmCustomMemTable::DoBeforePost() {
    TDataSet::DoBeforePost();
    if (FAutoIncField && !FAutoIncField->IsNull()) {
        TkbmLockGuard Guard(FCommon);
        const Integer V = FAutoIncField->GetAsInteger();
        if (V > FCommon->GetLastAutoIncValue()) FCommon->SetLastAutoIncValue(V);
    }
}

// Carries the active buffer over to the store. An edit overwrites the stored record in place, so
// pointers to it stay good, while an insert stores a copy, and the buffer stays with the dataset.
void TkbmCustomMemTable::InternalPost() {
    TDataSet::InternalPost();
    TkbmLockGuard Guard(FCommon);
    TkbmRecord* Buffer = BufferRecord(ActiveBuffer());
    if (GetState() == dsEdit) {
        TkbmRecord* Stored = FCommon->GetRecord(Buffer->RecordID);
        if (!Stored) DatabaseError(SRecordNotFound, this);
        // Checked before anything is changed, so a duplicate key leaves store and indexes as they
        // were.
        FIndexes->CheckUniqueIndexes(Buffer, Stored);
        if (GetModified()) {
            Buffer->UpdateStatus = usModified;
            // In mtvmAllSinceCheckPoint each changed post adds a version. In the other mode one is
            // added only if there is none yet, so after three edits the version from before the
            // first edit is still the one kept.
            if (FCommon->GetEnableVersioning() &&
                (FCommon->GetVersioningMode() == mtvmAllSinceCheckPoint || !Buffer->PrevRecordVersion)) {
                TkbmRecord* Prev = FCommon->DuplicateRecord(Stored, true);
                Prev->Flag |= kbmrfInTable;
                Buffer->PrevRecordVersion = Prev;
            }
            FCommon->SetContentsChanged(true);
        }
        // The cursor's position is passed on only if the index still has this record there.
        // Otherwise -1 says that the position is unknown.
        Integer Pos = FCurPos;
        if (Pos < 0 || Pos >= FCurIndex->GetCount() || FCurIndex->At(Pos) != Stored) Pos = -1;
        // The indexes are told while the old values are still in Stored and the new ones in
        // Buffer, since they need both to move an entry. Swapping this with the next step would
        // lose the old key.
        FCommon->PropagateChange(TkbmCommon::mtiuModify, this, Pos, Buffer, Stored);
        FCommon->MoveValues(Buffer, Stored);
        Stored->Flag |= kbmrfInTable;
        Stored->TransactionLevel = FCommon->GetTransactionLevel();
    } else if (GetState() == dsInsert) {
        FIndexes->CheckUniqueIndexes(Buffer, nullptr);
        TkbmRecord* Copy = FCommon->DuplicateRecord(Buffer, true);
        FCommon->FreeValues(Buffer);
        try {
            FCommon->StoreRecord(Copy);
        } catch (EMemTableFatalError&) {
            // Stored, but the counter is spent: keep it out of sight.
            FCommon->RemoveAndFreeRecord(Copy);
            throw;
        }
        Copy->TransactionLevel = FCommon->GetTransactionLevel();
        Copy->Flag |= kbmrfInTable;
        // A buffer flagged bfEOF was opened by an append. In that case -1 is passed as the
        // position.
        const bool Append = GetBookmarkFlag(ActiveBuffer()) == bfEOF;
        // FInsertRecNo counts from one and is -1 when there was no active record: 4 becomes
        // position 3, and -1 becomes 0.
        const Integer Pos = Append ? -1 : std::max(FInsertRecNo - 1, 0);
        {
            // Roll the insert back on failure: out of every index and out of the store.
            ScopeFailGuard Undo(Quietly([&] {
                // The change may have reached some tables before it failed, so the indexes of each
                // open table on the store are searched for the new record.
                for (Integer T = 0; T < FCommon->GetAttachedCount(); ++T)
                    if (TkbmCustomMemTable* Table = FCommon->GetAttachedTable(T); Table && Table->FCursorOpen)
                        for (Integer I = 0; I < Table->FIndexes->GetCount(); ++I) {
                            TkbmIndex* Index = Table->FIndexes->GetIndex(I);
                            Integer At;
                            if (Index->LocateStoredRecord(Copy, At) && At >= 0)
                                Index->GetReferences().Delete(At);
                        }
                // Freed only after its index entries are gone, as they would otherwise point at
                // freed memory.
                FCommon->RemoveAndFreeRecord(Copy);
            }));
            FCommon->PropagateChange(TkbmCommon::mtiuInsert, this, Pos, Copy, nullptr);
        }
        FCommon->SetContentsChanged(true);
    }
    FCommon->ResetModifiedFlags();
}

// Stores a copy of the given buffer as in the insert branch of InternalPost, but places it by the
// cursor's position. For an append, -1 is passed.
void TkbmCustomMemTable::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
    TkbmLockGuard Guard(FCommon);
    TkbmRecord* Rec = BufferRecord(Buffer);
    FIndexes->CheckUniqueIndexes(Rec, nullptr);
    TkbmRecord* Copy = FCommon->DuplicateRecord(Rec, true);
    FCommon->StoreRecord(Copy);
    Copy->TransactionLevel = FCommon->GetTransactionLevel();
    Copy->Flag |= kbmrfInTable;
    FCommon->PropagateChange(TkbmCommon::mtiuInsert, this, Append ? -1 : std::max(FCurPos, 0), Copy, nullptr);
    FCommon->SetContentsChanged(true);
}

// Edits are made in the buffer, so the stored record needs no undoing. The buffer's value blocks
// are freed, while the buffer itself stays with the dataset.
void TkbmCustomMemTable::InternalCancel() {
    TkbmRecord* Buffer = BufferRecord(ActiveBuffer());
    if (Buffer) FCommon->FreeValues(Buffer);
    FCommon->ResetModifiedFlags();
}

// The indexes are told first, while the record is still whole. With versioning the record then
// stays in the store, marked as deleted and with its former state behind it, so that it can be
// brought back. Without versioning it is freed at once.
void TkbmCustomMemTable::InternalDelete() {
    TkbmLockGuard Guard(FCommon);
    if (FCurPos < 0 || FCurPos >= FCurIndex->GetCount()) DatabaseError(SRecordNotFound, this);
    TkbmRecord* Stored = FCurIndex->At(FCurPos);
    FCommon->PropagateChange(TkbmCommon::mtiuDelete, this, FCurPos, nullptr, Stored);
    if (FCommon->GetEnableVersioning()) {
        // Duplicated before the status changes, so the earlier version keeps the status the record
        // had before the deletion.
        TkbmRecord* Prev = FCommon->DuplicateRecord(Stored, true);
        Prev->Flag |= kbmrfInTable;
        Stored->PrevRecordVersion = Prev;
        Stored->UpdateStatus = usDeleted;
        Stored->TransactionLevel = FCommon->GetTransactionLevel();
        FCommon->IncDeletedCount();
        FCommon->NoteRecordStateChanged(Stored);
    } else
        FCommon->RemoveAndFreeRecord(Stored);
    FCommon->SetContentsChanged(true);
    UpdateFilterFlag();
}

void TkbmCustomMemTable::DoAfterPost() {
    if (FAttachedAutoRefresh) FCommon->RefreshTables(this);
    // A position left in FReposRecNo is used once and then cleared. The move comes before the base
    // class call, so an after-post handler already sees the table at that position.
    if (FAutoReposition && FReposRecNo >= 0) {
        FCurPos = FReposRecNo;
        FReposRecNo = -1;
        Resync({});
    }
    TDataSet::DoAfterPost();
}

void TkbmCustomMemTable::DoAfterDelete() {
    if (FAttachedAutoRefresh) FCommon->RefreshTables(this);
    // A position kept from before the deletion may no longer name the same record, so it is
    // dropped.
    FReposRecNo = -1;
    TDataSet::DoAfterDelete();
}

// --- cursor queries ------------------------------------------------------------------------------

Integer TkbmCustomMemTable::GetRecordCount() {
    if (!GetActive()) DatabaseError(SDataSetClosed, this);
    TkbmLockGuard Guard(FCommon);
    if (!FIsFiltered) return FCurIndex->GetCount();
    // Counting by acceptance walks the index once; no record is fetched.
    Integer Count = 0;
    const Integer N = FCurIndex->GetCount();
    for (Integer I = 0; I < N; ++I)
        if (AcceptRecord(FCurIndex->At(I), false)) ++Count;
    return Count;
}

// Counts from one and reads the active buffer, not the cursor, which may stand elsewhere. Records
// the filter hides still take up positions, so the numbers of the visible ones can have gaps.
// Without a record the result is -1.
Integer TkbmCustomMemTable::GetRecNo() {
    if (GetState() == dsInactive || IsEmpty()) return -1;
    TRecordBuffer Buffer = ActiveBuffer();
    if (!Buffer) return -1;
    const TkbmRecord* Rec = BufferRecord(Buffer);
    return Rec->RecordNo < 0 ? -1 : Rec->RecordNo + 1;
}

// A number below 1, above the index's count or equal to the present one is ignored without an
// error. Without a filter the cursor is set directly, one below Value because positions start at
// 0, and Resync refills the buffers from there.
void TkbmCustomMemTable::SetRecNo(Integer Value) {
    CheckActive();
    const Integer Current = GetRecNo();
    if (Value == Current || Value < 1 || Value > FCurIndex->GetCount()) return;
    if (FIsFiltered) {
        MoveBy(Value - Current);
        return;
    }
    CheckBrowseMode();
    DoBeforeScroll();
    FCurPos = Value - 1;
    Resync({});
    DoAfterScroll();
    CursorPosChanged();
}

// Moves to the next record that passes the filter, even when filtering is switched off, by forcing
// the test in CursorNext and CursorPrior. If none is found the buffers are not refilled, so the
// dataset goes on showing the same record.
bool TkbmCustomMemTable::FindRecord(bool Restart, bool GoForward) {
    CheckBrowseMode();
    DoBeforeScroll();
    SetFound(false);
    // Puts the cursor on the active record, so a search without Restart goes on from what the user
    // sees.
    UpdateCursorPos();
    CursorPosChanged();
    bool Found;
    if (GoForward) {
        if (Restart) CursorToStart();
        Found = CursorNext(true);
    } else {
        if (Restart) CursorToEnd();
        Found = CursorPrior(true);
    }
    if (Found) {
        Resync({rmExact, rmCenter});
        SetFound(true);
        DoAfterScroll();
    }
    return Found;
}

bool TkbmCustomMemTable::GetIsIndexField(TField* Field) {
    return FCurIndex && FCurIndex->GetFieldList().IndexOf(Field) >= 0;
}

// While the table is locked by LockTable, events are dropped and not kept for later. Controls
// learn of changes made in that time only from a later event or refresh.
void TkbmCustomMemTable::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    if (FCommon && FCommon->GetIsTableLocked()) return;
    TDataSet::DataEvent(Event, Info);
}

// Both 0 and -1 end block reading. The buffers are then resynchronised with the cursor, which has
// moved on during the block reads.
void TkbmCustomMemTable::SetBlockReadSize(Integer Value) {
    if (Value == GetBlockReadSize()) return;
    if (Value > 0 || Value < -1) {
        TDataSet::SetBlockReadSize(Value);
        return;
    }
    TDataSet::SetBlockReadSize(0);
    if (GetActive()) {
        CursorPosChanged();
        Resync({});
    }
}

// --- store-wide operations -------------------------------------------------------------------------

void TkbmCustomMemTable::PrepareForEmpty() {
    if (GetState() == dsEdit || GetState() == dsInsert) Cancel();
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    // Index entries point at stored records, so they must not outlive them when the store is
    // emptied.
    FIndexes->EmptyAll();
    FCurPos = -1;
}

void TkbmCustomMemTable::RebuildAllIndexes() {
    FIndexes->RebuildAll();
}

// Rebuilds the indexes and keeps the table on the same record. The record is remembered and not
// its position, because sorting can move it: if it goes from 2 to 5, the cursor follows to 5. If
// it cannot be located, the position stays as it was.
void TkbmCustomMemTable::ResortIndexes() {
    // An edit in progress finds its place when posted.
    const bool Browsing = GetState() == dsBrowse;
    TkbmRecord* Active = nullptr;
    if (Browsing) {
        UpdateCursorPos();
        if (FCurPos >= 0 && FCurPos < FCurIndex->GetCount()) Active = FCurIndex->At(FCurPos);
    }
    FIndexes->RebuildAll();
    if (!Browsing) return;
    Integer Pos = -1;
    if (Active && FCurIndex->LocateStoredRecord(Active, Pos)) FCurPos = Pos;
    Resync({});
}

void TkbmCustomMemTable::MarkAllIndexesDirty() {
    FIndexes->MarkAllDirty();
}

void TkbmCustomMemTable::UpdateAllIndexes() {
    FIndexes->UpdateAll();
}

void TkbmCustomMemTable::MaintainIndexes(TkbmCommon::TkbmIndexUpdateOp Op, bool ChangingTable, Integer Pos,
                                         TkbmRecord* NewRec, TkbmRecord* OldRec) {
    FIndexes->MaintainIndexes(Op, ChangingTable, Pos, NewRec, OldRec);
}

void TkbmCustomMemTable::EmptyTable() {
    Progress(0, mtpcEmpty);
    DisableControls();
    const auto Done = [&] {
        EnableControls();
        Progress(100, mtpcEmpty);
    };
    // The closing steps run once on either path. On an exception the guard runs them, so controls
    // do not stay disabled. On success it is dismissed and they are called directly.
    ScopeGuard OnFailure(Quietly(Done));
    FCommon->EmptyStore();
    OnFailure.Dismiss();
    Done();
}

// A report needs both a handler and its code in the flags. With the published default of load,
// save and copy, the calls from EmptyTable report nothing.
void TkbmCustomMemTable::Progress(Integer Percentage, TkbmProgressCode Code) {
    if (OnProgress && FProgressFlags.Contains(Code)) OnProgress(this, Percentage, Code);
}

// Keeps the store locked after returning, until UnlockTable is called, so each call needs its
// counterpart. The flag also silences DataEvent for the tables on the same store.
void TkbmCustomMemTable::LockTable() {
    FCommon->Lock();
    FCommon->SetIsTableLocked(true);
}

void TkbmCustomMemTable::UnlockTable() {
    // Cleared while the lock is still held, so another thread that gets the lock does not find the
    // flag set.
    FCommon->SetIsTableLocked(false);
    FCommon->Unlock();
}

// Raises the level that posts and deletions stamp on the records they touch. Rolling back level by
// level needs the versions in between, hence the demand for the mode that keeps them all. On a
// closed table nothing happens.
void TkbmCustomMemTable::StartTransaction() {
    if (!GetActive()) return;
    if (!FCommon->GetEnableVersioning() || FCommon->GetVersioningMode() != mtvmAllSinceCheckPoint)
        throw EMemTableError("Transactioning requires multiversion versioning.");
    FCommon->IncTransactionLevel();
}

// The pass runs before the level is lowered, so it works at the level being committed. The indexes
// are rebuilt afterwards because it may change what the store holds. Without an open transaction
// the call does nothing.
void TkbmCustomMemTable::CommitTransaction() {
    TkbmLockGuard Guard(FCommon);
    if (!GetActive() || FCommon->GetTransactionLevel() <= 0) return;
    FCommon->CommitPass();
    FCommon->DecTransactionLevel();
    FCommon->RebuildIndexes();
    Refresh();
}

void TkbmCustomMemTable::RollbackTransaction() {
    TkbmLockGuard Guard(FCommon);
    if (!GetActive() || FCommon->GetTransactionLevel() <= 0) return;
    // Brings the cursor to the active record, so the position kept across the rollback is the one
    // the user was on.
    UpdateCursorPos();
    FCommon->RollbackPass();
    // Deleted versions that came back no longer count.
    FCommon->DecTransactionLevel();
    FCommon->RebuildIndexes();
    CursorPosChanged();
    UpdateFilterFlag();
    // Records added in the transaction may be gone, so a position past the end moves to the last
    // record. An empty index gives -1, the place before the first record.
    if (FCurPos >= FCurIndex->GetCount()) FCurPos = FCurIndex->GetCount() - 1;
    Refresh();
}

// --- streaming --------------------------------------------------------------------------------------------

void TkbmCustomMemTable::DefineProperties(TFiler* Filer) {
    TDataSet::DefineProperties(Filer);
    // The last argument decides whether the data is written: storing must be switched on, the
    // table open and a form format set. Reading goes through ReadFormData.
    Filer->DefineBinaryProperty("Data", TStreamProc(this, &TkbmCustomMemTable::ReadFormData),
                                TStreamProc(this, &TkbmCustomMemTable::WriteFormData),
                                FStoreDataOnForm && GetActive() && FFormFormat);
}

// The bytes are only kept here, because the table may not be open while its form is still loading.
// DoAfterOpen loads them into records. A count of 0 makes CopyFrom take the whole stream.
void TkbmCustomMemTable::ReadFormData(TStream* Stream) {
    FFormData = std::make_unique<TMemoryStream>();
    FFormData->CopyFrom(Stream, 0);
}

void TkbmCustomMemTable::WriteFormData(TStream* Stream) {
    if (FFormFormat) SaveToStreamViaFormat(Stream, FFormFormat);
}

// Lists the properties open to streaming and design tools. A default names the value that need not
// be written to the form. It does not set that value, so it has to agree with what a new table
// starts with.
void TkbmMemTable::Published(TPublisher& P) {
    P.Prop("DesignActivation", &TkbmMemTable::GetDesignActivation, &TkbmMemTable::SetDesignActivation)
        .Default(true);
    P.Prop("AttachedTo", &TkbmMemTable::GetAttachedTo, &TkbmMemTable::SetAttachedTo);
    P.Prop("AttachedAutoRefresh", &TkbmMemTable::GetAttachedAutoRefresh,
           &TkbmMemTable::SetAttachedAutoRefresh)
        .Default(true);
    P.Prop("AttachMaxCount", &TkbmMemTable::GetAttachMaxCount, &TkbmMemTable::SetAttachMaxCount).Default(1);
    P.Prop("AutoIncMinValue", &TkbmMemTable::GetAutoIncMinValue, &TkbmMemTable::SetAutoIncMinValue)
        .Default(0);
    P.Prop("EnableIndexes", &TkbmMemTable::GetEnableIndexes, &TkbmMemTable::SetEnableIndexes).Default(true);
    P.Prop("AutoAddIndexes", &TkbmMemTable::GetAutoAddIndexes, &TkbmMemTable::SetAutoAddIndexes)
        .Default(false);
    P.Prop("AutoReposition", &TkbmMemTable::GetAutoReposition, &TkbmMemTable::SetAutoReposition)
        .Default(false);
    P.Prop("IndexFieldNames", &TkbmMemTable::GetIndexFieldNames, &TkbmMemTable::SetIndexFieldNames);
    P.Prop("IndexName", &TkbmMemTable::GetIndexName, &TkbmMemTable::SetIndexName);
    P.Prop("RecalcOnIndex", &TkbmMemTable::GetRecalcOnIndex, &TkbmMemTable::SetRecalcOnIndex).Default(false);
    P.Prop("RecalcOnFetch", &TkbmMemTable::GetRecalcOnFetch, &TkbmMemTable::SetRecalcOnFetch).Default(true);
    P.Prop("SortFields", &TkbmMemTable::GetSortFields, &TkbmMemTable::SetSortFields);
    P.Prop("ReadOnly", &TkbmMemTable::GetReadOnly, &TkbmMemTable::SetReadOnly).Default(false);
    P.Prop("Standalone", &TkbmMemTable::GetStandalone, &TkbmMemTable::SetStandalone).Default(false);
    P.Prop("PersistentFile", &TkbmMemTable::GetPersistentFile, &TkbmMemTable::SetPersistentFile);
    P.Prop("StoreDataOnForm", &TkbmMemTable::GetStoreDataOnForm, &TkbmMemTable::SetStoreDataOnForm)
        .Default(false);
    P.Prop("Persistent", &TkbmMemTable::GetPersistent, &TkbmMemTable::SetPersistent).Default(false);
    P.Prop("PersistentBackup", &TkbmMemTable::GetPersistentBackup, &TkbmMemTable::SetPersistentBackup)
        .Default(false);
    P.Prop("PersistentBackupExt", &TkbmMemTable::GetPersistentBackupExt,
           &TkbmMemTable::SetPersistentBackupExt);
    P.Prop("LoadLimit", &TkbmMemTable::GetLoadLimit, &TkbmMemTable::SetLoadLimit).Default(-1);
    P.Prop("SaveLimit", &TkbmMemTable::GetSaveLimit, &TkbmMemTable::SetSaveLimit).Default(-1);
    P.Prop("EnableVersioning", &TkbmMemTable::GetEnableVersioning, &TkbmMemTable::SetEnableVersioning)
        .Default(false);
    P.Prop("MasterFields", &TkbmMemTable::GetMasterFields, &TkbmMemTable::SetMasterFields);
    P.Prop("DetailFields", &TkbmMemTable::GetDetailFields, &TkbmMemTable::SetDetailFields);
    P.Prop("MasterSource", &TkbmMemTable::GetMasterSource, &TkbmMemTable::SetMasterSource);
    P.Prop("Version", &TkbmMemTable::GetVersion, &TkbmMemTable::SetVersion);
    P.Prop("LanguageID", &TkbmMemTable::GetLanguageID, &TkbmMemTable::SetLanguageID).Default(0);
    P.Prop("SortID", &TkbmMemTable::GetSortID, &TkbmMemTable::SetSortID).Default(0);
    P.Prop("SubLanguageID", &TkbmMemTable::GetSubLanguageID, &TkbmMemTable::SetSubLanguageID).Default(1);
    P.Prop("LocaleID", &TkbmMemTable::GetLocaleID, &TkbmMemTable::SetLocaleID).Default(1024);
    P.Prop("RangeIgnoreNullKeyValues", &TkbmMemTable::GetRangeIgnoreNullKeyValues,
           &TkbmMemTable::SetRangeIgnoreNullKeyValues)
        .Default(true);
    P.Prop("DeltaHandler", &TkbmMemTable::GetDeltaHandler, &TkbmMemTable::SetDeltaHandler);
    P.Prop("IndexDefs", &TkbmMemTable::GetIndexDefs, &TkbmMemTable::SetIndexDefs);
    P.Prop("SortOptions", &TkbmMemTable::GetSortOptions, &TkbmMemTable::SetSortOptions)
        .Default(TkbmMemTableCompareOptions());
    P.Prop("Performance", &TkbmMemTable::GetPerformance, &TkbmMemTable::SetPerformance).Default(mtpfFast);
    P.Prop("ProgressFlags", &TkbmMemTable::GetProgressFlags, &TkbmMemTable::SetProgressFlags)
        .Default(TkbmProgressCodes{mtpcLoad, mtpcSave, mtpcCopy});
    // Without a setter these two are read-only: they report how the last load and save ended.
    P.Prop("LoadedCompletely", &TkbmMemTable::GetLoadedCompletely, nullptr);
    P.Prop("SavedCompletely", &TkbmMemTable::GetSavedCompletely, nullptr);
    P.Prop("VersioningMode", &TkbmMemTable::GetVersioningMode, &TkbmMemTable::SetVersioningMode)
        .Default(mtvm1SinceCheckPoint);
    // The five formats are references to other components. Notification clears them when such a
    // component is destroyed.
    P.Prop("DefaultFormat", &TkbmMemTable::GetDefaultFormat, &TkbmMemTable::SetDefaultFormat);
    P.Prop("CommaTextFormat", &TkbmMemTable::GetCommaTextFormat, &TkbmMemTable::SetCommaTextFormat);
    P.Prop("PersistentFormat", &TkbmMemTable::GetPersistentFormat, &TkbmMemTable::SetPersistentFormat);
    P.Prop("AllDataFormat", &TkbmMemTable::GetAllDataFormat, &TkbmMemTable::SetAllDataFormat);
    P.Prop("FormFormat", &TkbmMemTable::GetFormFormat, &TkbmMemTable::SetFormFormat);
    // Events are plain members, so the same member pointer serves for both reading and writing.
    P.Prop("OnProgress", &TkbmMemTable::OnProgress, &TkbmMemTable::OnProgress);
    P.Prop("OnLoadRecord", &TkbmMemTable::OnLoadRecord, &TkbmMemTable::OnLoadRecord);
    P.Prop("OnLoadField", &TkbmMemTable::OnLoadField, &TkbmMemTable::OnLoadField);
    P.Prop("OnSaveRecord", &TkbmMemTable::OnSaveRecord, &TkbmMemTable::OnSaveRecord);
    P.Prop("OnSaveField", &TkbmMemTable::OnSaveField, &TkbmMemTable::OnSaveField);
    P.Prop("OnSave", &TkbmMemTable::OnSave, &TkbmMemTable::OnSave);
    P.Prop("OnLoad", &TkbmMemTable::OnLoad, &TkbmMemTable::OnLoad);
    P.Prop("OnCompressBlobStream", &TkbmMemTable::OnCompressBlobStream, &TkbmMemTable::OnCompressBlobStream);
    P.Prop("OnDecompressBlobStream", &TkbmMemTable::OnDecompressBlobStream,
           &TkbmMemTable::OnDecompressBlobStream);
    P.Prop("OnCompressField", &TkbmMemTable::OnCompressField, &TkbmMemTable::OnCompressField);
    P.Prop("OnDecompressField", &TkbmMemTable::OnDecompressField, &TkbmMemTable::OnDecompressField);
    P.Prop("OnSetupField", &TkbmMemTable::OnSetupField, &TkbmMemTable::OnSetupField);
    P.Prop("OnSetupFieldProperties", &TkbmMemTable::OnSetupFieldProperties,
           &TkbmMemTable::OnSetupFieldProperties);
    P.Prop("OnCompareFields", &TkbmMemTable::OnCompareFields, &TkbmMemTable::OnCompareFields);
    P.Prop("OnFilterIndex", &TkbmMemTable::OnFilterIndex, &TkbmMemTable::OnFilterIndex);
}
