/*
 * Implements the data set base: a window of record buffers that slides over the cursor of a
 * descendant. Descendants supply the cursor through GetRecord and the Internal methods; this code
 * opens it, fills the window, moves the active row and runs the edit states. FRecordCount,
 * FActiveRecord and FCurrentRecord describe the window, and one spare buffer beyond it receives
 * each new row. Changes reach data sources through DataEvent, which holds events back while
 * controls are disabled. Methods that move or edit call CheckBrowseMode first, so pending changes
 * are posted or cancelled before the window changes.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DBTypeInfo.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Assert.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/List.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Types whose field classes use another buffer form than the data set.
bool NeedsConversion(TFieldType DataType) {
    // For these types GetFieldData and SetFieldData go through DataConvert unless the caller asks
    // for the native form. Other types pass straight through.
    switch (DataType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBCD:
    case ftWideString:
        return true;
    default:
        return false;
    }
}

// Whether a field of type FieldType may stand for a definition of type
// DefType: the same storage family (a word field over a small-integer column,
// fixed text over text ...).
int TypeFamily(TFieldType T) {
    // BindFields compares only the returned numbers. All blob types share 6, while a type outside
    // the families gets 100 plus its ordinal and so matches nothing but itself: ftBoolean, ordinal
    // 5, gives 105.
    switch (T) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
        return 1;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return 2;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return 3;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return 4;
    case ftBytes:
    case ftVarBytes:
        return 5;
    default:
        return IsBlobType(T) ? 6 : 100 + static_cast<int>(T);
    }
}

} // namespace

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {
    FFields = new TFields(this);
    FAggFields = new TFields(this);
    FFieldDefs = new TFieldDefs(this);
}

TDataSet::~TDataSet() {
    // Free closes while the object is whole (BeforeDestruction); here only
    // what needs no descendant is undone.
    while (!FDataSources.empty())
        RemoveDataSource(FDataSources.back());
    // The sources are detached above before the field lists go, because RemoveDataSource still
    // notifies each source and recounts the buffers.
    delete FFields;
    FFields = nullptr;
    delete FAggFields;
    FAggFields = nullptr;
    delete FFieldDefs;
    FFieldDefs = nullptr;
}

void TDataSet::BeforeDestruction() {
    // Marks the object as being destroyed before it closes, because SetActive tests IsDestroying
    // to leave out BeforeClose and AfterClose. Closing here rather than in the destructor lets
    // virtual calls such as InternalClose still reach the descendant.
    Destroying();
    SetActive(false);
    while (!FDataSources.empty())
        RemoveDataSource(FDataSources.back());
    TComponent::BeforeDestruction();
}

// --- opening and closing ------------------------------------------------

void TDataSet::SetActive(bool Value) {
    // While properties are being read, the fields and other settings may not be there yet. The
    // wish to be open is only stored, and Loaded carries it out.
    if (IsReading() || IsLoading()) {
        FStreamedActive = Value;
        return;
    }
    if (GetActive() == Value) return;
    if (Value) {
        DoBeforeOpen();
        {
            // When OpenCursor throws, the state goes back to inactive and CloseCursor releases
            // whatever was set up. The exception goes on to the caller, and neither dsBrowse nor
            // AfterOpen is reached.
            ScopeFailGuard Closed([this] {
                SetState(dsInactive);
                CloseCursor();
            });
            OpenCursor();
        }
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty()) DoAfterScroll();
    } else {
        if (!IsDestroying()) DoBeforeClose();
        // Sources hear of the inactive state first, while the record buffers still exist;
        // CloseCursor then frees them.
        SetState(dsInactive);
        CloseCursor();
        if (!IsDestroying()) DoAfterClose();
    }
}

void TDataSet::OpenCursor() {
    // Must be noted before InternalOpen, which may create fields: it records whether the data set
    // started without any of its own.
    FDefaultFields = GetFieldCount() == 0;
    InternalOpen();
    FInternalOpenComplete = true;
    UpdateBufferCount();
    // Set last, because filling the window in UpdateBufferCount runs ActivateBuffers, which clears
    // FBOF.
    FBOF = true;
}

void TDataSet::CloseCursor() {
    FBlockReadSize = 0;
    FInternalOpenComplete = false;
    // Order matters: fields let go of their blobs while the record buffers still exist, then the
    // buffers are freed, and only then does the descendant close its cursor.
    FreeFieldBuffers();
    ClearBuffers();
    SetBufListSize(0);
    InternalClose();
    // Must return to 0. SetBufferCount does nothing when the count is unchanged, so a stale value
    // would leave the next opening without buffers.
    FBufferCount = 0;
    FDefaultFields = false;
    FCalcBuffer = nullptr;
}

void TDataSet::InternalHandleException() {
    if (ApplicationHandleException) {
        ApplicationHandleException(this);
        return;
    }
    // Rethrows the exception being handled to learn its type. This works only when called from
    // within a catch block; elsewhere a bare throw ends the program.
    try {
        throw;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s: %s\n", GetName().c_str(), E.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown exception\n", GetName().c_str());
    }
}

void TDataSet::Loaded() {
    // The base call comes first, since SetActive merely stores the value again for as long as
    // IsLoading holds.
    TComponent::Loaded();
    try {
        if (FStreamedActive && FDesignActivation) SetActive(true);
    } catch (...) {
        // In the designer a data set that cannot open is reported and loading goes on; at run time
        // the exception reaches the loader.
        if (IsDesigning())
            InternalHandleException();
        else
            throw;
    }
}

void TDataSet::CheckActive() {
    if (FState == dsInactive) DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive() {
    if (FState != dsInactive) DatabaseError(SDataSetOpen, this);
}

void TDataSet::CheckBiDirectional() {
    if (FIsUniDirectional) DatabaseError(SDataSetUnidirectional, this);
}

void TDataSet::SetState(TDataSetState Value) {
    if (FState == Value) return;
    FState = Value;
    // Every real change of state starts unmodified, and the flag is cleared before the sources are
    // told.
    FModified = false;
    DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState Value) {
    // Swaps the state without an event and raises the disable count, so field changes made
    // meanwhile do not reach the sources. Each call needs a matching RestoreState with the
    // returned value; GetCalcFields secures this with a guard.
    const TDataSetState Result = FState;
    FState = Value;
    ++FDisableCount;
    return Result;
}

void TDataSet::RestoreState(TDataSetState Value) {
    FState = Value;
    if (FDisableCount > 0) --FDisableCount;
}

// --- data sources ------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* DataSource) {
    FDataSources.push_back(DataSource);
    DataSource->FDataSet = this;
    // The window is enlarged for the new source's links before the source learns the state, so its
    // links find enough rows.
    UpdateBufferCount();
    DataSource->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* DataSource) {
    DataSource->FDataSet = nullptr;
    // The source must leave the list before UpdateBufferCount runs, or its links would still
    // count. The loops in the destructor and BeforeDestruction also rely on this removal to end.
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), DataSource), FDataSources.end());
    DataSource->UpdateState();
    UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* DataSource) {
    // Bounded, so that a cycle not passing through this data set ends too.
    for (int Guard = 0; DataSource && Guard < 10000; ++Guard) {
        // Walks from source to data set to that set's own source, up the master chain. If B takes
        // its master from A, asking A about a source of B visits B, then A, and answers true.
        TDataSet* DS = DataSource->GetDataSet();
        if (!DS) break;
        if (DS == this) return true;
        DataSource = DS->GetDataSource();
    }
    return false;
}

void TDataSet::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    bool NotifyDataSources = !(ControlsDisabled() || FState == dsBlockRead);
    switch (Event) {
    case deFieldChange: {
        TField* Field = InfoField(Info);
        // A null field skips the bookkeeping below, but the event is still passed on to the
        // sources.
        if (!Field) break;
        if (Field->GetFieldKind() == fkData || Field->GetFieldKind() == fkInternalCalc) SetModified(true);
        // Values typed as a search key are not record data: calculated fields are left alone and
        // the field's change handling does not run.
        if (FState != dsSetKey) {
            if (FCalcFieldsSize != 0 && FAutoCalcFields && Field->GetFieldKind() == fkData)
                GetCalcFields(ActiveBuffer());
            Field->Change();
        }
        break;
    }
    case deLayoutChange:
        // The event is not lost: EnableControls sends it in place of the usual deDataSetChange.
        if (ControlsDisabled()) FEnableEvent = deLayoutChange;
        break;
    case deUpdateState:
        if (ControlsDisabled()) {
            // State changes get through even while controls are disabled, but under another event
            // with an open or closed flag. FDisableState follows, so EnableControls knows whether
            // the data set was closed in the meantime.
            Event = deDisabledStateChange;
            Info = FState != dsInactive ? 1 : 0;
            NotifyDataSources = true;
            FDisableState = FState;
        }
        break;
    default:
        break;
    }
    if (!NotifyDataSources) return;
    // A handler may detach a source; walk a copy.
    const std::vector<TDataSource*> Sources = FDataSources;
    for (TDataSource* Source : Sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), Source) != FDataSources.end())
            Source->DataEvent(Event, Info);
}

void TDataSet::DisableControls() {
    // Only the outermost call records the state and resets the pending event; nested calls just
    // count.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    // A surplus call is ignored. Otherwise nothing happens until the count returns to 0, so each
    // DisableControls needs its own EnableControls.
    if (FDisableCount == 0) return;
    if (--FDisableCount != 0) return;
    // The sources compare with their own state, so this is silent unless
    // the state moved while the controls were off.
    DataEvent(deUpdateState, 0);
    if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

// --- buffer window -------------------------------------------------------

TRecordBuffer TDataSet::ActiveBuffer() const {
    // Null without buffers, as on a closed data set, so callers must allow for it. With buffers,
    // an index outside the list is a programming error and asserts.
    if (FBuffers.empty()) return nullptr;
    KELDRO_ASSERT(FActiveRecord >= 0 && static_cast<std::size_t>(FActiveRecord) < FBuffers.size());
    return FBuffers[static_cast<std::size_t>(FActiveRecord)];
}

TRecordBuffer TDataSet::GetBuffer(Integer Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FBuffers.size()) return nullptr;
    return FBuffers[static_cast<std::size_t>(Index)];
}

void TDataSet::UpdateBufferCount() {
    // Does nothing until the cursor is open, so sources may be attached to a closed data set;
    // OpenCursor calls this again.
    if (!IsCursorOpen()) return;
    // One row is the minimum even without links; otherwise the greediest link decides. Links
    // wanting 1 and 10 rows give a window of 10.
    Integer MaxBufferCount = 1;
    for (TDataSource* Source : FDataSources)
        for (TDataLink* Link : Source->FDataLinks)
            MaxBufferCount = std::max(MaxBufferCount, Link->FBufferCount);
    SetBufferCount(MaxBufferCount);
}

void TDataSet::AdjustFirstRecords(Integer Delta) {
    // Delta is positive when rows were added in front of the window and negative when rows were
    // dropped there, so each link keeps showing the same records.
    if (Delta == 0) return;
    for (TDataSource* Source : FDataSources)
        for (TDataLink* Link : Source->FDataLinks)
            Link->FFirstRecord += Delta;
}

void TDataSet::SetBufferCount(Integer Value) {
    if (FBufferCount == Value) return;
    if (FBufferCount > Value && FRecordCount > 0) {
        // Keep the rows the remaining links look at: drop rows from the
        // front only up to the first row any link shows.
        Integer Delta = FActiveRecord;
        for (TDataSource* Source : FDataSources)
            for (TDataLink* Link : Source->FDataLinks)
                if (Link->FActive) Delta = std::min(Delta, Link->FFirstRecord);
        Delta = std::max(Delta, 0);
        // Shifts the kept rows to the front. Shrinking from 10 to 4 with active row 7 and a link
        // starting at row 5 gives Delta 5: rows 5 to 8 become 0 to 3, the active row becomes 2 and
        // the link starts at 0.
        for (Integer I = 0; I < Value && I + Delta <= FBufferCount; ++I)
            MoveBuffer(I + Delta, I);
        FActiveRecord -= Delta;
        if (FCurrentRecord != -1) FCurrentRecord -= Delta;
        FRecordCount = std::min(FRecordCount - Delta, Value);
        if (FActiveRecord >= Value) FActiveRecord = Value - 1;
        if (FCurrentRecord < 0 || FCurrentRecord >= FRecordCount) FCurrentRecord = -1;
        AdjustFirstRecords(-Delta);
    }
    // One buffer more than the window: GetRecord reads into the spare at index FRecordCount, so a
    // failed read leaves the visible rows untouched.
    SetBufListSize(Value + 1);
    FBufferCount = Value;
    if (!IsDestroying()) {
        // New space is filled downwards first and then upwards. On the last record, growing from 1
        // to 5 rows can add up to 4 rows in front, and the links' first rows move by that number.
        GetNextRecords();
        AdjustFirstRecords(GetPriorRecords());
    }
    // Every window must fit the new buffers again, not only the one of the
    // link that asked for the change.
    for (TDataSource* Source : FDataSources)
        for (TDataLink* Link : Source->FDataLinks)
            if (Link->FActive) Link->UpdateRange();
}

void TDataSet::SetBufListSize(Integer Value) {
    const std::size_t NewSize = static_cast<std::size_t>(std::max(Value, 0));
    while (FBuffers.size() > NewSize) {
        // The pointer leaves the list before it is freed, so the list never holds a released
        // buffer.
        TRecordBuffer Buffer = FBuffers.back();
        FBuffers.pop_back();
        FreeRecordBuffer(Buffer);
    }
    while (FBuffers.size() < NewSize)
        FBuffers.push_back(AllocRecordBuffer());
}

void TDataSet::MoveBuffer(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    KELDRO_ASSERT(CurIndex >= 0 && NewIndex >= 0);
    const auto Cur = static_cast<std::size_t>(CurIndex);
    const auto New = static_cast<std::size_t>(NewIndex);
    KELDRO_ASSERT(Cur < FBuffers.size() && New < FBuffers.size());
    // Only pointers move, not record contents. With rows A, B, C and spare S, moving 0 to 3 gives
    // B, C, S, A: S has become the last row and A the new spare.
    TRecordBuffer Buffer = FBuffers[Cur];
    FBuffers.erase(FBuffers.begin() + static_cast<std::ptrdiff_t>(Cur));
    FBuffers.insert(FBuffers.begin() + static_cast<std::ptrdiff_t>(New), Buffer);
}

void TDataSet::CheckBufferWindow() const {
    // States the window's invariants: the list is one longer than the window, and the active row
    // lies inside it once there are rows. FCurrentRecord is the row the cursor stands on, with -1
    // for not known.
    KELDRO_ASSERT(FRecordCount >= 0 && FRecordCount <= FBufferCount);
    KELDRO_ASSERT(FBuffers.size() == static_cast<std::size_t>(FBufferCount) + 1);
    KELDRO_ASSERT(FRecordCount == 0 || (FActiveRecord >= 0 && FActiveRecord < FRecordCount));
    KELDRO_ASSERT(FCurrentRecord >= -1 && FCurrentRecord < std::max(FRecordCount, 1));
}

void TDataSet::ActivateBuffers() {
    // Turns the row at index 0 into a window of one. Callers must have put a filled buffer there
    // first.
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = false;
    FEOF = false;
}

void TDataSet::ClearBuffers() {
    // Only the counters are reset; the buffers stay allocated for reuse. Both end flags set
    // together mark an empty window.
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = true;
    FEOF = true;
}

void TDataSet::SetCurrentRecord(Integer Index) {
    // Moving the descendant's cursor can be costly, so nothing is done when it already stands on
    // this row.
    if (FCurrentRecord == Index) return;
    if (!FIsUniDirectional) {
        KELDRO_ASSERT(Index >= 0 && Index < FRecordCount);
        TRecordBuffer Buffer = FBuffers[static_cast<std::size_t>(Index)];
        // The flag tells how to find the row again. Ordinary and inserted rows are found through
        // their bookmark. A row inserted into an empty data set or appended has no neighbour to
        // name, so the cursor goes to the first or last position.
        switch (GetBookmarkFlag(Buffer)) {
        case bfCurrent:
        case bfInserted:
            InternalSetToRecord(Buffer);
            break;
        case bfBOF:
            InternalFirst();
            break;
        case bfEOF:
            InternalLast();
            break;
        }
    }
    FCurrentRecord = Index;
}

bool TDataSet::GetNextRecord() {
    if (FBuffers.size() <= static_cast<std::size_t>(FRecordCount)) return false;
    TGetMode GetMode = gmNext;
    if (FRecordCount > 0) {
        // The cursor must stand on the last row of the window, or gmNext would continue from
        // somewhere else.
        SetCurrentRecord(FRecordCount - 1);
        // The record an insert was placed before stands on the cursor and
        // is not in the window yet when the insert is the last row.
        if (FState == dsInsert && FCurrentRecord == FActiveRecord &&
            GetBookmarkFlag(ActiveBuffer()) == bfInserted)
            GetMode = gmCurrent;
    }
    const bool Result = GetRecord(FBuffers[static_cast<std::size_t>(FRecordCount)], GetMode, true) == grOK;
    if (Result) {
        // An empty window becomes one row, and one with room grows by one. A full window drops its
        // first row into the spare slot; FActiveRecord is not adjusted then, which is left to
        // MoveBy.
        if (FRecordCount == 0)
            ActivateBuffers();
        else if (FRecordCount < FBufferCount)
            ++FRecordCount;
        else
            MoveBuffer(0, FRecordCount);
        FCurrentRecord = FRecordCount - 1;
        CheckBufferWindow();
    } else
        CursorPosChanged();
    return Result;
}

bool TDataSet::GetPriorRecord() {
    CheckBiDirectional();
    if (FBuffers.size() <= static_cast<std::size_t>(FRecordCount)) return false;
    if (FRecordCount > 0) SetCurrentRecord(0);
    const bool Result = GetRecord(FBuffers[static_cast<std::size_t>(FRecordCount)], gmPrior, true) == grOK;
    if (Result) {
        if (FRecordCount == 0)
            ActivateBuffers();
        else {
            // The spare goes to the front. With room left, the active index grows by 1 to stay on
            // the same record. In a full window the last row becomes the spare, and the active
            // index now names the record before.
            MoveBuffer(FRecordCount, 0);
            if (FRecordCount < FBufferCount) {
                ++FRecordCount;
                ++FActiveRecord;
            }
        }
        FCurrentRecord = 0;
        CheckBufferWindow();
    } else
        CursorPosChanged();
    return Result;
}

Integer TDataSet::GetNextRecords() {
    Integer Result = 0;
    // Stops when the window is full, so this adds rows but never scrolls any out.
    while (FRecordCount < FBufferCount && GetNextRecord())
        ++Result;
    return Result;
}

Integer TDataSet::GetPriorRecords() {
    Integer Result = 0;
    while (FRecordCount < FBufferCount && GetPriorRecord())
        ++Result;
    return Result;
}

void TDataSet::UpdateCursorPos() {
    // Brings the descendant's cursor back to the active row; filling the window leaves it on the
    // first or last row read.
    if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

void TDataSet::Resync(TResyncMode Mode) {
    // Needs a spare buffer to read into; a forward-only cursor cannot go back to rebuild its rows.
    if (FIsUniDirectional || FBuffers.size() <= static_cast<std::size_t>(FRecordCount)) return;
    TRecordBuffer Spare = FBuffers[static_cast<std::size_t>(FRecordCount)];
    if (Mode.Contains(rmExact)) {
        // Exact mode accepts nothing but the record under the cursor and raises an error when it
        // is gone. The other mode below settles for the next or the prior record, and empties the
        // window when there is none.
        CursorPosChanged();
        if (GetRecord(Spare, gmCurrent, true) != grOK) DatabaseError(SRecordNotFound, this);
    } else if (GetRecord(Spare, gmCurrent, false) != grOK && GetRecord(Spare, gmNext, false) != grOK &&
               GetRecord(Spare, gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    // The number of rows wanted above the active one, taken before ActivateBuffers resets
    // FActiveRecord. A window of 10 centred gives (10 - 1) / 2 = 4; otherwise the record stays on
    // its old row if enough records precede it.
    Integer Count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    MoveBuffer(FRecordCount, 0);
    ActivateBuffers();
    // Sources are told even if refilling throws, since the old window is already gone.
    ScopeGuard Changed([this] { DataEvent(deDataSetChange, 0); });
    while (Count > 0 && GetPriorRecord())
        --Count;
    // Fills the rows below, then uses any space left at the end of the data for more rows above.
    GetNextRecords();
    GetPriorRecords();
}

void TDataSet::FreeFieldBuffers() {
    for (Integer I = 0; I < FFields->GetCount(); ++I)
        FFields->GetField(I)->FreeBuffers();
}

// --- navigation ----------------------------------------------------------

void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    {
        // Runs after the rows are read, because the first successful read clears FBOF again. It
        // also runs when reading fails.
        ScopeGuard Changed([this] {
            FBOF = true;
            DataEvent(deDataSetChange, 0);
        });
        InternalFirst();
        GetNextRecord();
        GetNextRecords();
    }
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBiDirectional();
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    {
        ScopeGuard Changed([this] {
            FEOF = true;
            DataEvent(deDataSetChange, 0);
        });
        InternalLast();
        // Each further row read upwards raises the active index. With 3 records and a window of
        // 10, the active row ends at 2, the last record.
        GetPriorRecord();
        GetPriorRecords();
    }
    DoAfterScroll();
}

Integer TDataSet::MoveBy(Integer Distance) {
    CheckBrowseMode();
    Integer Result = 0;
    DoBeforeScroll();
    if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
        FBOF = false;
        FEOF = false;
        Integer ScrollSize = 0;
        {
            // Links learn how far the rows slid, not how far the active row moved. The guard
            // reports it even when a read throws halfway.
            ScopeGuard Scrolled([&] { DataEvent(deDataSetScroll, ScrollSize); });
            while (Distance > 0) {
                if (FActiveRecord < FRecordCount - 1)
                    ++FActiveRecord;
                else {
                    // Taken before the read, which may raise FRecordCount. Only a full window
                    // slides; one still growing adds a row and nothing scrolls.
                    const Integer Shift = FRecordCount < FBufferCount ? 0 : 1;
                    if (GetNextRecord()) {
                        ScrollSize -= Shift;
                        FActiveRecord = FRecordCount - 1;
                    } else {
                        // Running out of records is no error. On the last row of a full window
                        // with one record left, MoveBy(2) slides once, sets FEOF and returns 1.
                        FEOF = true;
                        break;
                    }
                }
                --Distance;
                ++Result;
            }
            while (Distance < 0) {
                if (FActiveRecord > 0)
                    --FActiveRecord;
                else {
                    const Integer Shift = FRecordCount < FBufferCount ? 0 : 1;
                    if (GetPriorRecord()) {
                        // Moving up counts positive and moving down negative, as deDataSetScroll
                        // expects.
                        ScrollSize += Shift;
                        FActiveRecord = 0;
                    } else {
                        FBOF = true;
                        break;
                    }
                }
                ++Distance;
                --Result;
            }
        }
        DoAfterScroll();
    }
    return Result;
}

void TDataSet::Refresh() {
    DoBeforeRefresh();
    CheckBrowseMode();
    // The cursor is put on the active record before the refresh, so that Resync afterwards
    // rebuilds the window around it, or around a neighbour if the record has gone.
    UpdateCursorPos();
    InternalRefresh();
    Resync({});
    DoAfterRefresh();
}

void TDataSet::SetBlockReadSize(Integer Value) {
    if (Value > 0) {
        CheckActive();
        // In this state DataEvent does not notify the sources, so records can be read without
        // updating controls. A size of 0 or less returns to browsing.
        SetState(dsBlockRead);
    } else if (FState == dsBlockRead)
        SetState(dsBrowse);
    FBlockReadSize = std::max(Value, 0);
}

// --- editing ---------------------------------------------------------------

template <class F> void TDataSet::CheckOperation(F Operation, const TDataSetErrorEvent& ErrorEvent) {
    for (;;) {
        try {
            // Repeated on each attempt, because the failed operation or the handler may have moved
            // the cursor.
            UpdateCursorPos();
            Operation();
            return;
        } catch (EDatabaseError& E) {
            // Without a handler, or when it leaves the action alone, the original exception goes
            // on. daRetry falls through to another round, so a handler that always retries loops
            // until the operation succeeds.
            TDataAction Action = daFail;
            if (ErrorEvent) ErrorEvent(this, E, Action);
            if (Action == daFail) throw;
            if (Action == daAbort) Abort();
        }
    }
}

void TDataSet::CheckCanModify() {
    if (!CanModify()) DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::InitRecord(TRecordBuffer Buffer) {
    InternalInitRecord(Buffer);
    ClearCalcFields(Buffer);
    // Insert and Append may replace this flag afterwards, so they must call InitRecord first.
    SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
}

void TDataSet::EndInsertAppend() {
    // The state changes before OnNewRecord runs, so that its handler may write default values.
    SetState(dsInsert);
    {
        // If the handler throws, the new row is given up and the window is rebuilt in browse
        // state.
        ScopeFailGuard Cancelled([this] {
            UpdateCursorPos();
            FreeFieldBuffers();
            SetState(dsBrowse);
            Resync({});
        });
        DoOnNewRecord();
    }
    // Defaults set in OnNewRecord do not count as user input. CheckBrowseMode therefore cancels an
    // untouched insert instead of posting it.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
}

void TDataSet::Insert() {
    BeginInsertAppend();
    // Must be read before the buffers move: it names the record the new row goes in front of.
    const TBookmarkStr OldCurrent = GetBookmarkStr();
    if (FBuffers.size() <= static_cast<std::size_t>(FRecordCount)) DatabaseError(SDataSetClosed, this);
    // The spare becomes the new row and pushes the old one down. With A, B, C, spare S and active
    // row 1, the list becomes A, S, B, C; in a full window of 3, C drops into the spare slot.
    MoveBuffer(FRecordCount, FActiveRecord);
    TRecordBuffer Buffer = ActiveBuffer();
    InitRecord(Buffer);
    if (FRecordCount == 0)
        SetBookmarkFlag(Buffer, bfBOF);
    else if (!OldCurrent.empty())
        SetBookmarkData(Buffer, OldCurrent.data());
    if (FRecordCount < FBufferCount) ++FRecordCount;
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append() {
    BeginInsertAppend();
    if (FBuffers.empty()) DatabaseError(SDataSetClosed, this);
    ClearBuffers();
    TRecordBuffer Buffer = FBuffers[0];
    InitRecord(Buffer);
    // With this flag SetCurrentRecord goes to the last position, so GetPriorRecords below fills
    // the window with the records before the new row. FEOF stays set from ClearBuffers.
    SetBookmarkFlag(Buffer, bfEOF);
    FRecordCount = 1;
    FBOF = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert) return;
    // There is no record to edit, so editing an empty data set starts a new one.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    GetCalcFields(ActiveBuffer());
    // The state changes only after InternalEdit has succeeded; a refused edit leaves the data set
    // browsing.
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::UpdateRecord() {
    if (!IsWriteMode(FState)) DatabaseError(SNotEditing, this);
    // Asks the links to write input still held in their controls into the fields.
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::Post() {
    // Comes first so that pending input is part of the record. It raises an error in states where
    // fields may not be written, such as browsing.
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    CheckOperation([this] { InternalPost(); }, OnPostError);
    // Blob changes are released only after InternalPost has succeeded; when it fails, the edit
    // state and the values remain and the user can correct them.
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync({});
    DoAfterPost();
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    // Read before the state changes. Cancelling an insert moves to another record, so it counts as
    // a scroll; cancelling an edit stays on the same one.
    const bool DoScrollEvents = FState == dsInsert;
    if (DoScrollEvents) DoBeforeScroll();
    UpdateCursorPos();
    InternalCancel();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync({});
    DoAfterCancel();
    if (DoScrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
    CheckActive();
    // A row still being inserted has not been stored, so dropping it means cancelling.
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (FRecordCount == 0) DatabaseError(SDataSetEmpty, this);
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    FreeFieldBuffers();
    SetState(dsBrowse);
    // Looks for a record at the cursor, then the next, then the prior one, so deleting the last
    // record lands on the one before it.
    Resync({});
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    switch (FState) {
    case dsEdit:
    case dsInsert:
        // Runs before FModified is tested, because input waiting in a control may only now mark
        // the record as changed.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
    (void)Buffer;
    (void)Append;
}

void TDataSet::InternalPost() {
    // The base does no storing, only this check. A descendant that overrides it must call it, or
    // required fields go unchecked.
    CheckRequiredFields();
}

void TDataSet::CheckRequiredFields() {
    for (Integer I = 0; I < FFields->GetCount(); ++I) {
        TField* F = FFields->GetField(I);
        if (F->GetRequired() && !F->GetReadOnly() && F->GetFieldKind() == fkData && F->IsNull()) {
            // The focus moves before the error is raised, so the user lands on the empty field.
            F->FocusControl();
            DatabaseErrorFmt(SFieldRequired, {F->GetDisplayName()});
        }
    }
}

void TDataSet::SetFields(const std::vector<Variant>& Values) {
    // Surplus values are ignored, and fields beyond the last value keep what they have.
    const Integer Count = std::min(static_cast<Integer>(Values.size()), GetFieldCount());
    for (Integer I = 0; I < Count; ++I)
        GetField(I)->SetValue(Values[static_cast<std::size_t>(I)]);
}

void TDataSet::AppendRecord(const std::vector<Variant>& Values) {
    // If a value is refused or the post fails, the data set stays in dsInsert, and the caller has
    // to cancel or correct the row.
    Append();
    SetFields(Values);
    Post();
}

void TDataSet::InsertRecord(const std::vector<Variant>& Values) {
    Insert();
    SetFields(Values);
    Post();
}

// --- bookmarks ---------------------------------------------------------------

bool TDataSet::BookmarkAvailable() {
    // The emptiness test must precede the buffer access. Only bfCurrent qualifies, because a new
    // row carries a borrowed bookmark or none.
    return (FState == dsBrowse || FState == dsEdit || FState == dsInsert) && !IsEmpty() &&
           GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmarkStr TDataSet::GetBookmarkStr() {
    if (!BookmarkAvailable() || FBookmarkSize <= 0) return TBookmarkStr();
    // Sized up front because GetBookmarkData writes straight into the string; the bytes may
    // include zeros.
    TBookmarkStr Result(static_cast<std::size_t>(FBookmarkSize), '\0');
    GetBookmarkData(ActiveBuffer(), Result.data());
    return Result;
}

void TDataSet::SetBookmarkStr(const TBookmarkStr& Value) {
    GotoBookmark(Value);
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    if (Bookmark.empty()) return;
    CheckBrowseMode();
    // A bookmark of another size cannot name a record of this data set; the
    // descendant would read past it.
    if (static_cast<Integer>(Bookmark.size()) != FBookmarkSize) DatabaseError(SRecordNotFound, this);
    DoBeforeScroll();
    InternalGotoBookmark(Bookmark.data());
    // The exact mode raises an error if the bookmarked record no longer exists, rather than
    // landing on a neighbour.
    Resync({rmExact, rmCenter});
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) {
    (void)Bookmark;
    // The base does not know the form of a bookmark, so it confirms none; a descendant with
    // bookmarks has to override this and CompareBookmarks.
    return false;
}

Integer TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    (void)Bookmark1;
    (void)Bookmark2;
    return 0;
}

// --- fields ------------------------------------------------------------------

void TDataSet::SetFieldDefs(TFieldDefs* Value) {
    FFieldDefs->Assign(Value);
}

Integer TDataSet::GetFieldCount() const {
    return FFields->GetCount();
}

TField* TDataSet::GetField(Integer Index) const {
    return FFields->GetField(Index);
}

TField* TDataSet::FindField(const AnsiString& FieldName) const {
    return FFields->FindField(FieldName);
}

TField* TDataSet::FieldByName(const AnsiString& FieldName) const {
    return FFields->FieldByName(FieldName);
}

TField* TDataSet::FieldByNumber(Integer FieldNo) const {
    return FFields->FieldByNumber(FieldNo);
}

void TDataSet::GetFieldList(std::vector<TField*>& List, const AnsiString& FieldNames) {
    Integer Pos = 1;
    const Integer Len = static_cast<Integer>(FieldNames.size());
    // Appends to List without clearing it. A trailing semicolon adds no empty name, since Pos is
    // then already past the end.
    while (Pos <= Len)
        List.push_back(FieldByName(ExtractFieldName(FieldNames, Pos)));
}

void TDataSet::GetFieldList(TList* List, const AnsiString& FieldNames) {
    std::vector<TField*> Fields;
    GetFieldList(Fields, FieldNames);
    for (TField* F : Fields)
        List->Add(F);
}

void TDataSet::GetFieldNames(std::vector<AnsiString>& List) {
    // Without field objects the names come from the definitions, brought up to date first, so this
    // can work before the fields exist.
    if (FFields->GetCount() > 0) {
        FFields->GetFieldNames(List);
        return;
    }
    List.clear();
    FFieldDefs->Update();
    List.reserve(static_cast<std::size_t>(FFieldDefs->GetCount()));
    for (Integer I = 0; I < FFieldDefs->GetCount(); ++I)
        List.push_back(FFieldDefs->GetFieldDef(I)->GetName());
}

void TDataSet::GetFieldNames(TStrings* List) {
    std::vector<AnsiString> Names;
    GetFieldNames(Names);
    List->BeginUpdate();
    // Ends the update block even if adding a name throws; otherwise the list would stay locked
    // against notifications.
    ScopeGuard Updated([List] { List->EndUpdate(); });
    List->Clear();
    // Room for all at once: a list grown name by name copies itself over
    // and over into fresh memory.
    List->SetCapacity(static_cast<Integer>(Names.size()));
    for (const AnsiString& N : Names)
        List->Add(N);
}

Variant TDataSet::GetFieldValues(const AnsiString& FieldNames) {
    if (Pos(';', FieldNames) == 0) return FieldByName(FieldNames)->GetValue();
    std::vector<TField*> Fields;
    GetFieldList(Fields, FieldNames);
    // Several names give an array indexed from 0, so "ID;Name" yields elements 0 and 1. A single
    // name yields the plain value above.
    Variant Result = VarArrayCreate({0, static_cast<Integer>(Fields.size()) - 1}, varVariant);
    for (std::size_t I = 0; I < Fields.size(); ++I)
        Result.PutElement(static_cast<Integer>(I), Fields[I]->GetValue());
    return Result;
}

void TDataSet::SetFieldValues(const AnsiString& FieldNames, const Variant& Value) {
    if (Pos(';', FieldNames) == 0) {
        FieldByName(FieldNames)->SetValue(Value);
        return;
    }
    std::vector<TField*> Fields;
    GetFieldList(Fields, FieldNames);
    // One plain value for several names is written to each of them.
    if (!VarIsArray(Value)) {
        for (TField* F : Fields)
            F->SetValue(Value);
        return;
    }
    const Integer Low = VarArrayLowBound(Value, 1);
    const Integer High = VarArrayHighBound(Value, 1);
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        const Integer Index = Low + static_cast<Integer>(I);
        // Counts from the array's own lower bound, and fields beyond its end become null. An array
        // with bounds 1 to 2 for three fields sets the third to null.
        Fields[I]->SetValue(Index <= High ? Value.GetElement(Index) : Null());
    }
}

void TDataSet::InitFieldDefs() {
    InternalInitFieldDefs();
}

void TDataSet::CreateFields() {
    FFieldDefs->Update();
    for (Integer I = 0; I < FFieldDefs->GetCount(); ++I) {
        TFieldDef* Def = FFieldDefs->GetFieldDef(I);
        if (Def->GetDataType() == ftUnknown) continue;
        // Hidden columns get a field only when the definitions ask for them.
        if (!FFieldDefs->GetHiddenFields() && Def->GetAttributes().Contains(faHiddenCol)) continue;
        Def->CreateField(this);
    }
}

void TDataSet::BindFields(bool Binding) {
    FCalcFieldsSize = 0;
    FBlobFieldCount = 0;
    FInternalCalcFields = false;
    for (Integer I = 0; I < FFields->GetCount(); ++I) {
        TField* F = FFields->GetField(I);
        if (!Binding) {
            // Number 0 means unbound; binding gives data fields their definition's number and
            // calculated, lookup and aggregate fields -1.
            F->SetFieldNo(0);
            continue;
        }
        switch (F->GetFieldKind()) {
        case fkCalculated:
        case fkLookup:
            if (F->GetFieldKind() == fkLookup &&
                (!F->GetLookupDataSet() || F->GetKeyFields().empty() || F->GetLookupKeyFields().empty() ||
                 F->GetLookupResultField().empty()))
                DatabaseErrorFmt(SLookupInfoError, {F->GetDisplayName()}, this);
            F->SetFieldNo(-1);
            F->SetOffset(FCalcFieldsSize);
            // Calculated values lie one after another, each with one byte beyond its data size.
            // Sizes 4 and 8 give offsets 0 and 5 and a total of 14.
            FCalcFieldsSize += F->GetDataSize() + 1;
            break;
        case fkAggregate:
            F->SetFieldNo(-1);
            break;
        case fkData:
        case fkInternalCalc: {
            TFieldDef* Def = FFieldDefs->FindDef(F->GetFieldName());
            if (!Def) DatabaseErrorFmt(SFieldNotFound, {F->GetDisplayName()}, this);
            // Types need not be equal, only of one family: a word field may sit on a small-integer
            // column, but not on a text column.
            if (TypeFamily(F->GetDataType()) != TypeFamily(Def->GetDataType()))
                DatabaseErrorFmt(SFieldTypeMismatch,
                                 {F->GetDisplayName(), AnsiString(FieldTypeNames[F->GetDataType()]),
                                  AnsiString(FieldTypeNames[Def->GetDataType()])},
                                 this);
            F->SetFieldNo(Def->GetFieldNo());
            if (F->GetFieldKind() == fkInternalCalc) FInternalCalcFields = true;
            if (F->IsBlob()) {
                F->FSize = Def->GetSize();
                // For blobs the offset is a running index, 0, 1, 2, and not a byte position.
                F->SetOffset(FBlobFieldCount++);
            }
            break;
        }
        }
    }
}

void TDataSet::DestroyFields() {
    FFields->Clear();
}

bool TDataSet::GetFieldData(TField* Field, void* Buffer) {
    (void)Field;
    (void)Buffer;
    return false;
}

bool TDataSet::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
    // A null Buffer is passed on as it is, since there is nowhere to convert to.
    if (NativeFormat || !Buffer || !NeedsConversion(Field->GetDataType())) return GetFieldData(Field, Buffer);
    // At least one byte, so the pointer handed over is usable even for a field of size 0. When the
    // read reports no value, the caller's buffer stays untouched.
    std::vector<char> Temp(static_cast<std::size_t>(std::max(Field->GetDataSize(), 1)), '\0');
    const bool Result = GetFieldData(Field, Temp.data());
    if (Result) DataConvert(Field, Temp.data(), Buffer, false);
    return Result;
}

void TDataSet::SetFieldData(TField* Field, const void* Buffer) {
    (void)Field;
    (void)Buffer;
}

void TDataSet::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
    if (NativeFormat || !Buffer || !NeedsConversion(Field->GetDataType())) {
        SetFieldData(Field, Buffer);
        return;
    }
    std::vector<char> Temp(static_cast<std::size_t>(std::max(Field->GetDataSize(), 1)), '\0');
    // The converted value goes into a temporary buffer, so the caller's source is never altered.
    DataConvert(Field, Buffer, Temp.data(), true);
    SetFieldData(Field, Temp.data());
}

void TDataSet::DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative) {
    switch (Field->GetDataType()) {
    case ftDate: {
        if (ToNative) {
            // The native date is a whole day number, so the time of day is dropped. Native values
            // are copied with memcpy because a record buffer need not be aligned for them.
            const Integer Day = DateTimeToTimeStamp(*static_cast<const TDateTime*>(Source)).Date;
            std::memcpy(Dest, &Day, sizeof(Day));
        } else {
            Integer Day;
            std::memcpy(&Day, Source, sizeof(Day));
            *static_cast<TDateTime*>(Dest) = static_cast<TDateTime>(Day) - DateDelta;
        }
        break;
    }
    case ftTime: {
        if (ToNative) {
            // The native time is milliseconds since midnight: 06:00 is 0.25 of a day and is stored
            // as 21600000.
            const Integer MSecs = DateTimeToTimeStamp(*static_cast<const TDateTime*>(Source)).Time;
            std::memcpy(Dest, &MSecs, sizeof(MSecs));
        } else {
            Integer MSecs;
            std::memcpy(&MSecs, Source, sizeof(MSecs));
            *static_cast<TDateTime*>(Dest) = static_cast<TDateTime>(MSecs) / MSecsPerDay;
        }
        break;
    }
    case ftDateTime: {
        if (ToNative) {
            const double MSecs = static_cast<double>(
                TimeStampToMSecs(DateTimeToTimeStamp(*static_cast<const TDateTime*>(Source))));
            std::memcpy(Dest, &MSecs, sizeof(MSecs));
        } else {
            double MSecs;
            std::memcpy(&MSecs, Source, sizeof(MSecs));
            // A blank value (0 ms) is no valid time stamp; it reads as day 0.
            const TTimeStamp TS = MSecsToTimeStamp(MSecs);
            *static_cast<TDateTime*>(Dest) = TS.Date > 0 ? TimeStampToDateTime(TS) : 0.0;
        }
        break;
    }
    case ftBCD: {
        if (ToNative) {
            TBcd Bcd;
            // Currency carries four decimals, so a larger field size is cut to 4 and a negative
            // one raised to 0.
            const Integer Decimals = std::clamp(Field->GetSize(), 0, 4);
            if (!CurrToBCD(*static_cast<const Currency*>(Source), Bcd, 32, Decimals))
                DatabaseErrorFmt(SFieldValueError, {Field->GetDisplayName()});
            std::memcpy(Dest, &Bcd, sizeof(Bcd));
        } else {
            TBcd Bcd;
            std::memcpy(&Bcd, Source, sizeof(Bcd));
            Currency C;
            if (!BCDToCurr(Bcd, C)) DatabaseErrorFmt(SFieldValueError, {Field->GetDisplayName()});
            *static_cast<Currency*>(Dest) = C;
        }
        break;
    }
    case ftWideString: {
        // Native: a 32-bit byte count, then the UTF-16 text, within DataSize.
        Integer Capacity = std::max(Field->GetDataSize() - 4, 0) / 2;
        // The tighter of the two limits wins. A data size of 44 leaves (44 - 4) / 2 = 20
        // characters, and a field size of 10 lowers that to 10. Longer text is cut when written.
        if (Field->GetSize() > 0) Capacity = std::min(Capacity, Field->GetSize());
        if (ToNative) {
            const WideString& S = *static_cast<const WideString*>(Source);
            const Integer Chars = std::min(static_cast<Integer>(S.size()), Capacity);
            const Integer Bytes = Chars * 2;
            std::memcpy(Dest, &Bytes, sizeof(Bytes));
            std::memcpy(static_cast<char*>(Dest) + 4, S.data(), static_cast<std::size_t>(Bytes));
        } else {
            Integer Bytes;
            std::memcpy(&Bytes, Source, sizeof(Bytes));
            // The stored count is limited as well, so a negative or oversized one cannot read
            // beyond the field's bytes.
            const Integer Chars = std::clamp(Bytes / 2, 0, Capacity);
            WideString& S = *static_cast<WideString*>(Dest);
            S.resize(static_cast<std::size_t>(Chars));
            std::memcpy(S.data(), static_cast<const char*>(Source) + 4, static_cast<std::size_t>(Chars) * 2);
        }
        break;
    }
    default:
        std::memcpy(Dest, Source, static_cast<std::size_t>(std::max(Field->GetDataSize(), 0)));
        break;
    }
}

TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    (void)Field;
    (void)Mode;
    // DatabaseError does not return, so no result is needed. Blob fields work only with a
    // descendant that overrides this.
    DatabaseError(SBlobNotSupported, this);
}

Integer TDataSet::Translate(const char* Src, char* Dest, bool ToOem) {
    (void)ToOem;
    if (!Src || !Dest) return 0;
    const std::size_t Len = std::strlen(Src);
    // The regions may overlap, hence memmove; the extra byte carries the terminator, which the
    // returned length leaves out. The base converts nothing in either direction.
    if (Src != Dest) std::memmove(Dest, Src, Len + 1);
    return static_cast<Integer>(Len);
}

TGetResult TDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
    (void)Buffer;
    (void)GetMode;
    (void)DoCheck;
    // The base has no records, so the window stays empty until a descendant supplies them.
    return grError;
}

// --- calculated fields -------------------------------------------------------

void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
    if (FCalcFieldsSize <= 0 && !FInternalCalcFields) return;
    // The temporary state allows writing to the fields and silences their events. The guard
    // restores it even if a handler throws.
    const TDataSetState Saved = SetTempState(dsCalcFields);
    ScopeGuard Restore([&] { RestoreState(Saved); });
    FCalcBuffer = Buffer;
    CalculateFields(Buffer);
}

void TDataSet::CalculateFields(TRecordBuffer Buffer) {
    FCalcBuffer = Buffer;
    if (FState != dsInternalCalc) {
        // Old results are cleared first, then lookups are filled, so an OnCalcFields handler can
        // already use them. In dsInternalCalc both steps are left out and only the handler runs.
        ClearCalcFields(Buffer);
        for (Integer I = 0; I < FFields->GetCount(); ++I) {
            TField* F = FFields->GetField(I);
            if (F->GetFieldKind() == fkLookup) F->CalcLookupValue();
        }
    }
    DoOnCalcFields();
}

// --- filters and searching -------------------------------------------------------

void TDataSet::SetFiltered(bool Value) {
    // A pending edit is settled before the filter changes, while its record is still in view.
    if (GetActive()) CheckBrowseMode();
    FFiltered = Value;
}

void TDataSet::SetFilterText(const AnsiString& Value) {
    // The text has no effect while filtering is off, so a pending edit may then stay open.
    if (GetActive() && FFiltered) CheckBrowseMode();
    FFilterText = Value;
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    if (GetActive()) CheckBrowseMode();
    FFilterOptions = Value;
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
    if (GetActive()) CheckBrowseMode();
    FOnFilterRecord = Value;
}

bool TDataSet::Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    (void)KeyFields;
    (void)KeyValues;
    (void)Options;
    // The base searches nothing. Locate and FindRecord report no match and Lookup gives null until
    // a descendant overrides them.
    return false;
}

Variant TDataSet::Lookup(const AnsiString& KeyFields, const Variant& KeyValues,
                         const AnsiString& ResultFields) {
    (void)KeyFields;
    (void)KeyValues;
    (void)ResultFields;
    return Null();
}

bool TDataSet::FindRecord(bool Restart, bool GoForward) {
    (void)Restart;
    (void)GoForward;
    return false;
}

// --- event hooks -------------------------------------------------------------------

void TDataSet::DoBeforeOpen() {
    // The hooks share this shape: an event without a handler is skipped. Descendants can add work
    // around the handler by overriding a hook and calling it.
    if (BeforeOpen) BeforeOpen(this);
}
void TDataSet::DoAfterOpen() {
    if (AfterOpen) AfterOpen(this);
}
void TDataSet::DoBeforeClose() {
    if (BeforeClose) BeforeClose(this);
}
void TDataSet::DoAfterClose() {
    if (AfterClose) AfterClose(this);
}
void TDataSet::DoBeforeInsert() {
    if (BeforeInsert) BeforeInsert(this);
}
void TDataSet::DoAfterInsert() {
    if (AfterInsert) AfterInsert(this);
}
void TDataSet::DoBeforeEdit() {
    if (BeforeEdit) BeforeEdit(this);
}
void TDataSet::DoAfterEdit() {
    if (AfterEdit) AfterEdit(this);
}
void TDataSet::DoBeforePost() {
    if (BeforePost) BeforePost(this);
}
void TDataSet::DoAfterPost() {
    if (AfterPost) AfterPost(this);
}
void TDataSet::DoBeforeCancel() {
    if (BeforeCancel) BeforeCancel(this);
}
void TDataSet::DoAfterCancel() {
    if (AfterCancel) AfterCancel(this);
}
void TDataSet::DoBeforeDelete() {
    if (BeforeDelete) BeforeDelete(this);
}
void TDataSet::DoAfterDelete() {
    if (AfterDelete) AfterDelete(this);
}
void TDataSet::DoBeforeScroll() {
    if (BeforeScroll) BeforeScroll(this);
}
void TDataSet::DoAfterScroll() {
    if (AfterScroll) AfterScroll(this);
}
void TDataSet::DoBeforeRefresh() {
    if (BeforeRefresh) BeforeRefresh(this);
}
void TDataSet::DoAfterRefresh() {
    if (AfterRefresh) AfterRefresh(this);
}
void TDataSet::DoOnCalcFields() {
    if (OnCalcFields) OnCalcFields(this);
}
void TDataSet::DoOnNewRecord() {
    if (OnNewRecord) OnNewRecord(this);
}

// --- streaming -------------------------------------------------------------------

void TDataSet::Published(TPublisher& P) {
    // During loading this setter only stores the value, so the data set opens in Loaded, whatever
    // the order of the properties.
    P.Prop("Active", &TDataSet::GetActive, &TDataSet::SetActive).Default(false);
    P.Prop("AutoCalcFields", &TDataSet::GetAutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
    // Definitions are written only when there are some, as IsFieldDefsStored decides.
    P.Prop("FieldDefs", &TDataSet::GetFieldDefs, &TDataSet::SetFieldDefs)
        .Stored(&TDataSet::IsFieldDefsStored);
    P.Prop("Filter", &TDataSet::GetFilter, &TDataSet::SetFilter);
    P.Prop("Filtered", &TDataSet::GetFiltered, &TDataSet::SetFiltered).Default(false);
    P.Prop("FilterOptions", &TDataSet::GetFilterOptions, &TDataSet::SetFilterOptions)
        .Default(TFilterOptions());
    P.Prop("BeforeOpen", &TDataSet::BeforeOpen, &TDataSet::BeforeOpen);
    P.Prop("AfterOpen", &TDataSet::AfterOpen, &TDataSet::AfterOpen);
    P.Prop("BeforeClose", &TDataSet::BeforeClose, &TDataSet::BeforeClose);
    P.Prop("AfterClose", &TDataSet::AfterClose, &TDataSet::AfterClose);
    P.Prop("BeforeInsert", &TDataSet::BeforeInsert, &TDataSet::BeforeInsert);
    P.Prop("AfterInsert", &TDataSet::AfterInsert, &TDataSet::AfterInsert);
    P.Prop("BeforeEdit", &TDataSet::BeforeEdit, &TDataSet::BeforeEdit);
    P.Prop("AfterEdit", &TDataSet::AfterEdit, &TDataSet::AfterEdit);
    P.Prop("BeforePost", &TDataSet::BeforePost, &TDataSet::BeforePost);
    P.Prop("AfterPost", &TDataSet::AfterPost, &TDataSet::AfterPost);
    P.Prop("BeforeCancel", &TDataSet::BeforeCancel, &TDataSet::BeforeCancel);
    P.Prop("AfterCancel", &TDataSet::AfterCancel, &TDataSet::AfterCancel);
    P.Prop("BeforeDelete", &TDataSet::BeforeDelete, &TDataSet::BeforeDelete);
    P.Prop("AfterDelete", &TDataSet::AfterDelete, &TDataSet::AfterDelete);
    P.Prop("BeforeScroll", &TDataSet::BeforeScroll, &TDataSet::BeforeScroll);
    P.Prop("AfterScroll", &TDataSet::AfterScroll, &TDataSet::AfterScroll);
    P.Prop("BeforeRefresh", &TDataSet::BeforeRefresh, &TDataSet::BeforeRefresh);
    P.Prop("AfterRefresh", &TDataSet::AfterRefresh, &TDataSet::AfterRefresh);
    P.Prop("OnCalcFields", &TDataSet::OnCalcFields, &TDataSet::OnCalcFields);
    P.Prop("OnDeleteError", &TDataSet::OnDeleteError, &TDataSet::OnDeleteError);
    P.Prop("OnEditError", &TDataSet::OnEditError, &TDataSet::OnEditError);
    // Goes through the setter, unlike the other events, so that changing the filter handler on an
    // open data set settles a pending edit first.
    P.Prop("OnFilterRecord", &TDataSet::GetOnFilterRecord, &TDataSet::SetOnFilterRecord);
    P.Prop("OnNewRecord", &TDataSet::OnNewRecord, &TDataSet::OnNewRecord);
    P.Prop("OnPostError", &TDataSet::OnPostError, &TDataSet::OnPostError);
}

bool TDataSet::IsFieldDefsStored() const {
    return FFieldDefs && FFieldDefs->GetCount() > 0;
}

void TDataSet::GetChildren(TGetChildProc Proc, TComponent* Root) {
    for (Integer I = 0; I < FFields->GetCount(); ++I) {
        TField* F = FFields->GetField(I);
        // Only fields owned by Root are passed on; fields with another owner are not written as
        // part of the form.
        if (F->Owner() == Root) Proc(F);
    }
}

void TDataSet::SetChildOrder(TComponent* Child, Integer Order) {
    // A child that is no field, or belongs to another data set, is ignored.
    if (auto* F = dynamic_cast<TField*>(Child); F && F->GetDataSet() == this) F->SetIndex(Order);
}
