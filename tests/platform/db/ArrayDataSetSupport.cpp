/*
 * Implements a data set that keeps its rows in a vector, together with a blob stream and recorders
 * that turn data set and link events into text. A row carries an Id that stays with it while its
 * index shifts; record buffers and bookmarks hold that Id, and IndexOfId maps it back to a
 * position. The base class moves by calling GetRecord, which steps FCursor and copies a row into a
 * buffer, and posting copies the buffer back. Field access goes through CurrentRec, which picks a
 * buffer by the data set's state, so code that needs a row outside the normal buffers fills
 * FFilterBuffer and switches to dsFilter for a while.
 */
#include "platform/db/ArrayDataSetSupport.h"

#include "platform/db/BlobField.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cstring>

// The base class sees a record buffer as an opaque pointer to one of these. It holds a vector and
// a map, so it has to be made with new and deleted as a TRecBuf, never handled as raw bytes.
struct TArrayDataSet::TRecBuf {
    // The row's Id, which is also the 4 bytes of its bookmark. On an inserted record it names the
    // neighbour the insert was placed on, until the post.
    Integer Id = 0;
    TBookmarkFlag Flag = bfCurrent;
    std::vector<TArrayCell> Cells;
    std::map<Integer, TArrayCell> Calc; // by the field's offset
};

TArrayDataSet::TArrayDataSet(TComponent* AOwner) : TDataSet(AOwner) {
    // Four bytes, the size of the Integer Id that is copied in and out of bookmarks.
    SetBookmarkSize(4);
}

TArrayDataSet::~TArrayDataSet() {
    // The base can no longer reach this class's buffers.
    if (GetActive()) Close();
}

void TArrayDataSet::AddRow(const std::vector<Variant>& Values) {
    // Goes through a scratch data set state: fill a buffer with field values.
    TArrayRow Row;
    Row.Id = FNextId++;
    Row.Cells.resize(static_cast<std::size_t>(GetFieldDefs()->GetCount()));
    // The row is added with unset cells first, because StoreValues works on the last row. Without
    // values on a closed set it simply stays that way.
    FRows.push_back(Row);
    auto StoreValues = [&] {
        const Integer Index = static_cast<Integer>(FRows.size()) - 1;
        // In dsFilter the field setters write to FFilterBuffer, may fill read-only fields and send
        // no field change event.
        const TDataSetState Saved = SetTempState(dsFilter);
        FillBuffer(FFilterBuffer, Index);
        // Values are matched to fields by position. Surplus values are ignored, and fields without
        // a value keep the cell they had.
        for (std::size_t I = 0; I < Values.size() && static_cast<Integer>(I) < GetFieldCount(); ++I)
            GetField(static_cast<Integer>(I))->SetValue(Values[I]);
        StoreBuffer(FFilterBuffer, FRows[static_cast<std::size_t>(Index)]);
        RestoreState(Saved);
    };
    if (GetActive()) {
        StoreValues();
    } else if (!Values.empty()) {
        // Values need fields to encode them; a closed set takes them at open.
        Open();
        StoreValues();
        Close();
    }
}

TRecordBuffer TArrayDataSet::AllocRecordBuffer() {
    auto* R = new TRecBuf;
    R->Cells.resize(static_cast<std::size_t>(GetFieldDefs()->GetCount()));
    return reinterpret_cast<TRecordBuffer>(R);
}

void TArrayDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
    delete Rec(Buffer);
    Buffer = nullptr;
}

// Resets the Id and the stored cells but leaves the flag and the calculated values, which have
// their own methods.
void TArrayDataSet::InternalInitRecord(TRecordBuffer Buffer) {
    TRecBuf* R = Rec(Buffer);
    R->Id = 0;
    for (TArrayCell& C : R->Cells)
        C = TArrayCell();
}

void TArrayDataSet::ClearCalcFields(TRecordBuffer Buffer) {
    Rec(Buffer)->Calc.clear();
}

// Searches from the front and gives -1 when the row is gone. With Ids 1, 2, 3 and row 2 deleted,
// Id 3 is found at index 1.
Integer TArrayDataSet::IndexOfId(Integer Id) const {
    for (std::size_t I = 0; I < FRows.size(); ++I)
        if (FRows[I].Id == Id) return static_cast<Integer>(I);
    return -1;
}

// Copies the row, so edits in the buffer stay out of FRows until StoreBuffer. Row must be a valid
// index; it is not checked here. Calculated values are not touched.
void TArrayDataSet::FillBuffer(TRecordBuffer Buffer, Integer Row) {
    TRecBuf* R = Rec(Buffer);
    const TArrayRow& Src = FRows[static_cast<std::size_t>(Row)];
    R->Id = Src.Id;
    R->Flag = bfCurrent;
    R->Cells = Src.Cells;
    // Keeps one cell per field definition even if the row was stored with a different number,
    // since CellFor checks its index against this size.
    R->Cells.resize(static_cast<std::size_t>(GetFieldDefs()->GetCount()));
}

// Asks the OnFilterRecord handler about the record in Buffer; without a handler, or with filtering
// off, each record passes. The filter text plays no part here.
bool TArrayDataSet::AcceptRecord(TRecordBuffer Buffer) {
    if (!GetFiltered() || !GetOnFilterRecord()) return true;
    const TRecordBuffer SavedBuffer = FFilterBuffer;
    // In dsFilter fields read from FFilterBuffer, so the candidate takes its place during the
    // handler. The old pointer and state are put back even if the handler raises; otherwise the
    // set would go on reading a buffer it does not own for this purpose.
    FFilterBuffer = Buffer;
    const TDataSetState Saved = SetTempState(dsFilter);
    bool Accept = true;
    try {
        GetOnFilterRecord()(this, Accept);
    } catch (...) {
        RestoreState(Saved);
        FFilterBuffer = SavedBuffer;
        throw;
    }
    RestoreState(Saved);
    FFilterBuffer = SavedBuffer;
    return Accept;
}

// FCursor runs from -1, before the first row, to Count, after the last. With 3 rows and the cursor
// on 2, gmNext moves to 3 and returns grEOF, and a following gmPrior comes back to row 2. Rows the
// filter rejects are skipped by going round the loop again in the same direction.
TGetResult TArrayDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
    (void)DoCheck;
    const Integer Count = static_cast<Integer>(FRows.size());
    for (;;) {
        switch (GetMode) {
        case gmNext:
            if (FCursor < Count) ++FCursor;
            if (FCursor >= Count) return grEOF;
            break;
        case gmPrior:
            if (FCursor >= 0) --FCursor;
            if (FCursor < 0) return grBOF;
            break;
        case gmCurrent:
            if (FCursor < 0 || FCursor >= Count) return grError;
            break;
        }
        FillBuffer(Buffer, FCursor);
        // Counts rows copied, including those the filter then rejects.
        ++FetchCount;
        // Runs before the filter, so a handler can read calculated fields of the record it judges.
        GetCalcFields(Buffer);
        if (AcceptRecord(Buffer)) return grOK;
        // gmCurrent has no direction to search in, so a rejected row is an error instead of a
        // reason to loop forever.
        if (GetMode == gmCurrent) return grError;
    }
}

// Counts the stored rows, whether or not the filter lets them through.
Integer TArrayDataSet::GetRecordCount() {
    CheckActive();
    return static_cast<Integer>(FRows.size());
}

void TArrayDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
    const Integer I = IndexOfId(Rec(Buffer)->Id);
    // If the row no longer exists, the cursor stays where it was.
    if (I >= 0) FCursor = I;
}

void TArrayDataSet::InternalOpen() {
    GetFieldDefs()->SetUpdated(true);
    if (GetDefaultFields()) CreateFields();
    // Binding comes after CreateFields, because default fields do not exist before it.
    BindFields(true);
    for (TArrayRow& R : FRows)
        R.Cells.resize(static_cast<std::size_t>(GetFieldDefs()->GetCount()));
    // This scratch buffer lives as long as the set is open; AddRow, MatchRow and Lookup rely on
    // it.
    FFilterBuffer = AllocRecordBuffer();
    // Before the first row, so the first gmNext lands on index 0.
    FCursor = -1;
    FOpen = true;
}

// Undoes the open but leaves FRows alone, so the same rows are there at the next open. The fields
// are unbound before default ones are destroyed.
void TArrayDataSet::InternalClose() {
    if (FFilterBuffer) FreeRecordBuffer(FFilterBuffer);
    BindFields(false);
    if (GetDefaultFields()) DestroyFields();
    FOpen = false;
}

void TArrayDataSet::StoreBuffer(TRecordBuffer Buffer, TArrayRow& Row) {
    // Copies the cells and nothing else: the row keeps its own Id, and calculated values are not
    // saved.
    Row.Cells = Rec(Buffer)->Cells;
}

void TArrayDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
    TArrayRow Row;
    Row.Id = FNextId++;
    StoreBuffer(Buffer, Row);
    // The clamp turns a cursor of -1 into 0 and allows the row count itself, which is the end
    // position.
    Integer At = Append ? static_cast<Integer>(FRows.size())
                        : std::clamp(FCursor, 0, static_cast<Integer>(FRows.size()));
    FRows.insert(FRows.begin() + At, Row);
    FCursor = At;
}

void TArrayDataSet::InternalPost() {
    // Runs first, so if it raises, FRows has not been touched.
    TDataSet::InternalPost();
    TRecBuf* R = Rec(ActiveBuffer());
    if (GetState() == dsEdit) {
        // The edited row is found by Id, not by FCursor, so the right row is written even if the
        // cursor has moved.
        const Integer I = IndexOfId(R->Id);
        if (I < 0) DatabaseError("Record not found", this);
        StoreBuffer(ActiveBuffer(), FRows[static_cast<std::size_t>(I)]);
        FCursor = I;
        return;
    }
    // Insert: before the record the insert was placed on, or at the end.
    Integer At = static_cast<Integer>(FRows.size());
    // For an insert the buffer's Id is that of the neighbour. With Ids 1, 2, 3 and an insert
    // placed on 2, At is 1 and the new row 4 gives 1, 4, 2, 3. If the neighbour is gone, the row
    // goes to the end.
    if (R->Flag == bfInserted) {
        const Integer Before = IndexOfId(R->Id);
        if (Before >= 0) At = Before;
    } else if (R->Flag == bfBOF)
        At = 0;
    TArrayRow Row;
    Row.Id = FNextId++;
    StoreBuffer(ActiveBuffer(), Row);
    FRows.insert(FRows.begin() + At, Row);
    FCursor = At;
}

// After the erase FCursor names the row that followed, or equals the row count when the last row
// was deleted.
void TArrayDataSet::InternalDelete() {
    if (FCursor < 0 || FCursor >= static_cast<Integer>(FRows.size())) DatabaseError("Record not found", this);
    FRows.erase(FRows.begin() + FCursor);
}

void TArrayDataSet::InternalGotoBookmark(const void* Bookmark) {
    Integer Id;
    std::memcpy(&Id, Bookmark, sizeof(Id));
    const Integer I = IndexOfId(Id);
    if (I < 0) DatabaseError("Record not found", this);
    FCursor = I;
}

void TArrayDataSet::GetBookmarkData(TRecordBuffer Buffer, void* Data) {
    std::memcpy(Data, &Rec(Buffer)->Id, 4);
}

// Overwrites the buffer's Id, which is how a buffer comes to refer to another row than the one it
// was filled from.
void TArrayDataSet::SetBookmarkData(TRecordBuffer Buffer, const void* Data) {
    std::memcpy(&Rec(Buffer)->Id, Data, 4);
}

TBookmarkFlag TArrayDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
    return Rec(Buffer)->Flag;
}

void TArrayDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
    Rec(Buffer)->Flag = Value;
}

// A bookmark is good while its row still exists; a wrong size is refused before the bytes are
// read.
bool TArrayDataSet::BookmarkValid(const TBookmark& Bookmark) {
    if (Bookmark.size() != 4) return false;
    Integer Id;
    std::memcpy(&Id, Bookmark.data(), 4);
    return IndexOfId(Id) >= 0;
}

Integer TArrayDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    const bool Has1 = BookmarkValid(Bookmark1);
    const bool Has2 = BookmarkValid(Bookmark2);
    // Two invalid bookmarks count as equal, and a valid one sorts before an invalid one.
    if (!Has1 || !Has2) return Has1 == Has2 ? 0 : (Has1 ? -1 : 1);
    Integer Id1, Id2;
    std::memcpy(&Id1, Bookmark1.data(), 4);
    std::memcpy(&Id2, Bookmark2.data(), 4);
    // Ids follow creation, not position, so the order is taken from the row indexes: after an
    // insert gives 1, 4, 2, the bookmark of 4 comes before that of 2.
    const Integer P1 = IndexOfId(Id1);
    const Integer P2 = IndexOfId(Id2);
    return P1 < P2 ? -1 : (P1 > P2 ? 1 : 0);
}

// Picks the buffer that field access works on. Calculation and filtering have their own buffers;
// other open states use the active one, and a null result means there is no record to read.
TArrayDataSet::TRecBuf* TArrayDataSet::CurrentRec() {
    switch (GetState()) {
    case dsCalcFields:
        return Rec(GetCalcBuffer());
    case dsFilter:
        return Rec(FFilterBuffer);
    case dsInactive:
        return nullptr;
    default:
        if (IsEmpty()) return nullptr;
        return Rec(ActiveBuffer());
    }
}

TArrayCell& TArrayDataSet::CellFor(TField* Field) {
    TRecBuf* R = CurrentRec();
    if (!R) DatabaseError("No current record", this);
    if (Field->GetFieldKind() == fkCalculated || Field->GetFieldKind() == fkLookup)
        return R->Calc[Field->GetOffset()];
    // Field numbers start at 1, cells at 0. Calculated and lookup fields were handled above by
    // offset; looking one up that has no value yet adds a default cell.
    const Integer Index = Field->GetFieldNo() - 1;
    if (Index < 0 || Index >= static_cast<Integer>(R->Cells.size())) DatabaseError("Field not bound", this);
    return R->Cells[static_cast<std::size_t>(Index)];
}

// False means null or no record. A null Buffer asks just that question, without copying.
bool TArrayDataSet::GetFieldData(TField* Field, void* Buffer) {
    TRecBuf* R = CurrentRec();
    if (!R) return false;
    const TArrayCell& Cell = CellFor(Field);
    if (Cell.Null) return false;
    if (Buffer && !Field->IsBlob()) {
        const std::size_t Size = static_cast<std::size_t>(Field->GetDataSize());
        // Clears the target first, so a cell shorter than the field leaves zeros behind it: 3
        // stored bytes in a 10-byte field are followed by 7 zeros.
        std::memset(Buffer, 0, Size);
        std::memcpy(Buffer, Cell.Bytes.data(), std::min(Size, Cell.Bytes.size()));
    }
    return true;
}

void TArrayDataSet::SetFieldData(TField* Field, const void* Buffer) {
    const TDataSetState State = GetState();
    if (!IsWriteMode(State)) DatabaseError(SNotEditing, this);
    if (Field->GetReadOnly() && Field->GetFieldKind() == fkData && State != dsSetKey && State != dsFilter)
        DatabaseErrorFmt(SFieldReadOnly, {Field->GetDisplayName()}, this);
    // Validation comes before the cell is looked up, so a value that raises here leaves the old
    // one in place.
    if (Field->GetFieldKind() != fkLookup) Field->Validate(Buffer);
    TArrayCell& Cell = CellFor(Field);
    if (!Buffer) {
        Cell = TArrayCell();
    } else {
        Cell.Null = false;
        // Copies the field's full data size, so Buffer must hold at least that many bytes.
        Cell.Bytes.assign(static_cast<const char*>(Buffer), static_cast<std::size_t>(Field->GetDataSize()));
    }
    // In these three states a value is being computed or tested, not edited by a user, so linked
    // controls are not told.
    if (State != dsCalcFields && State != dsFilter && State != dsNewValue)
        DataEvent(deFieldChange, FieldInfo(Field));
}

TStream* TArrayDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    if (Mode != bmRead && GetState() != dsEdit && GetState() != dsInsert) DatabaseError(SNotEditing, this);
    // The caller owns the stream and must delete it while the record is still being edited,
    // because the destructor is what writes the data back.
    return new TArrayBlobStream(this, Field, Mode);
}

void TArrayDataSet::CloseBlob(TField* Field) {
    (void)Field;
    ++CloseBlobCalls;
}

// Counts from 1 in the stored order, without regard to the filter; 0 means no record or a row that
// is not stored.
Integer TArrayDataSet::GetRecNo() {
    TRecBuf* R =
        GetState() == dsCalcFields ? Rec(GetCalcBuffer()) : (IsEmpty() ? nullptr : Rec(ActiveBuffer()));
    if (!R) return 0;
    return IndexOfId(R->Id) + 1;
}

void TArrayDataSet::SetRecNo(Integer Value) {
    CheckBrowseMode();
    // Numbers out of range and the current number are ignored without an error or scroll events.
    if (Value < 1 || Value > static_cast<Integer>(FRows.size()) || Value == GetRecNo()) return;
    DoBeforeScroll();
    FCursor = Value - 1;
    // Tells the base class that the cursor was moved behind its back, before Resync refills the
    // buffers from the new position.
    CursorPosChanged();
    Resync({});
    DoAfterScroll();
}

// Loads the row into FFilterBuffer and compares it key by key, stopping at the first difference.
// FFilterBuffer is overwritten, and the state is restored even if a conversion raises.
bool TArrayDataSet::MatchRow(Integer Row, const std::vector<TField*>& Keys, const Variant& KeyValues,
                             TLocateOptions Options) {
    FillBuffer(FFilterBuffer, Row);
    const TDataSetState Saved = SetTempState(dsFilter);
    bool Match = true;
    try {
        for (std::size_t I = 0; I < Keys.size() && Match; ++I) {
            // A single key may come as a plain value; otherwise the elements are taken in key
            // order from the array's low bound, which need not be 0.
            const Variant Key =
                Keys.size() == 1 && !VarIsArray(KeyValues)
                    ? KeyValues
                    : KeyValues.GetElement(VarArrayLowBound(KeyValues, 1) + static_cast<Integer>(I));
            const Variant Value = Keys[I]->GetValue();
            // Null matches null and nothing else, and it is settled before the conversion to text.
            if (VarIsNull(Key) || VarIsNull(Value)) {
                Match = VarIsNull(Key) && VarIsNull(Value);
                continue;
            }
            if (Options.Contains(loCaseInsensitive) || Options.Contains(loPartialKey)) {
                AnsiString K = VarToStr(Key), V = VarToStr(Value);
                if (Options.Contains(loCaseInsensitive)) {
                    K = AnsiUpperCase(K);
                    V = AnsiUpperCase(V);
                }
                // A partial key must be a prefix: "Sm" matches "Smith", but "Smith" does not match
                // "Sm". With either option the values are compared as text, without them as
                // variants.
                Match = Options.Contains(loPartialKey) ? V.compare(0, K.size(), K) == 0 : V == K;
            } else
                Match = VarSameValue(Key, Value);
        }
    } catch (...) {
        RestoreState(Saved);
        throw;
    }
    RestoreState(Saved);
    return Match;
}

Integer TArrayDataSet::FindRow(const AnsiString& KeyFields, const Variant& KeyValues,
                               TLocateOptions Options) {
    std::vector<TField*> Keys;
    GetFieldList(Keys, KeyFields);
    for (Integer I = 0; I < static_cast<Integer>(FRows.size()); ++I)
        if (MatchRow(I, Keys, KeyValues, Options)) return I;
    return -1;
}

bool TArrayDataSet::Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    // Leaves edit mode before the rows are searched, so the search does not run beside an open
    // edit.
    CheckBrowseMode();
    const Integer Row = FindRow(KeyFields, KeyValues, Options);
    SetFound(Row >= 0);
    // A failed search returns before the cursor is moved and without scroll events.
    if (Row < 0) return false;
    DoBeforeScroll();
    FCursor = Row;
    Resync({rmExact, rmCenter});
    DoAfterScroll();
    return true;
}

Variant TArrayDataSet::Lookup(const AnsiString& KeyFields, const Variant& KeyValues,
                              const AnsiString& ResultFields) {
    if (!GetActive()) return Null();
    const Integer Row = FindRow(KeyFields, KeyValues, {});
    if (Row < 0) return Null();
    FillBuffer(FFilterBuffer, Row);
    // Reads the result fields from the scratch buffer, so the cursor, the active record and the
    // linked controls are left alone.
    const TDataSetState Saved = SetTempState(dsFilter);
    Variant Result;
    try {
        Result = GetFieldValues(ResultFields);
    } catch (...) {
        RestoreState(Saved);
        throw;
    }
    RestoreState(Saved);
    return Result;
}

void TArrayDataSet::SetFiltered(bool Value) {
    FilterCalls.push_back(Value ? "SetFiltered(true)" : "SetFiltered(false)");
    // Compared before the base class stores the new value; afterwards the two would be equal. A
    // real change on an open set goes back to the first row, while the call is logged either way.
    const bool Changed = Value != GetFiltered();
    TDataSet::SetFiltered(Value);
    if (Changed && GetActive()) First();
}

void TArrayDataSet::SetFilterText(const AnsiString& Value) {
    FilterCalls.push_back("SetFilterText(" + Value + ")");
    TDataSet::SetFilterText(Value);
}

// --- TArrayBlobStream ---------------------------------------------------------------------

TArrayBlobStream::TArrayBlobStream(TArrayDataSet* DataSet, TField* Field, TBlobStreamMode Mode)
    : FDataSet(DataSet), FField(Field), FMode(Mode) {
    if (Mode == bmWrite) {
        // Write mode starts empty and counts as changed at once, so opening and deleting the
        // stream without writing sets the field to null.
        FModified = true;
        return;
    }
    const TArrayCell& Cell = FDataSet->CellFor(FField);
    if (!Cell.Null && !Cell.Bytes.empty()) {
        // Calls the base Write directly, because the override refuses read mode and would mark the
        // stream as modified.
        TMemoryStream::Write(Cell.Bytes.data(), static_cast<LongInt>(Cell.Bytes.size()));
        SetPosition(0);
    }
}

LongInt TArrayBlobStream::Write(const void* Buffer, LongInt Count) {
    if (FMode == bmRead) return 0;
    FModified = true;
    return TMemoryStream::Write(Buffer, Count);
}

TArrayBlobStream::~TArrayBlobStream() {
    if (!FModified) return;
    try {
        // The cell is looked up again here, so the data goes to whichever record is current when
        // the stream is deleted.
        TArrayCell& Cell = FDataSet->CellFor(FField);
        const Int64 Size = GetSize();
        Cell.Null = Size == 0;
        Cell.Bytes.assign(static_cast<const char*>(GetMemory()), static_cast<std::size_t>(Size));
        if (auto* Blob = dynamic_cast<TBlobField*>(FField)) Blob->SetModified(true);
        const TDataSetState State = FDataSet->GetState();
        if (State != dsCalcFields && State != dsFilter && State != dsNewValue)
            FDataSet->DataEvent(deFieldChange, FieldInfo(FField));
    } catch (...) {
        // Releasing a stream never throws; the change is lost with the record.
    }
}

// --- recorders ----------------------------------------------------------------------------

const char* DataEventName(TDataEvent Event) {
    // The order must follow the values of TDataEvent, since the event is used as the index; values
    // outside the 15 names give "?".
    static const char* const Names[] = {
        "deFieldChange",  "deRecordChange", "deDataSetChange",   "deDataSetScroll",  "deLayoutChange",
        "deUpdateRecord", "deUpdateState",  "deCheckBrowseMode", "dePropertyChange", "deFieldListChange",
        "deFocusControl", "deParentScroll", "deConnectChange",   "deReconcileError", "deDisabledStateChange"};
    const int I = static_cast<int>(Event);
    return I >= 0 && I < 15 ? Names[I] : "?";
}

TRecordingLink::TRecordingLink(std::vector<std::string>* Log, std::string Name)
    : FLog(Log), FName(std::move(Name)) {}

void TRecordingLink::Note(const std::string& Text) {
    // The log belongs to the test, and a link without one stays silent.
    if (FLog) FLog->push_back(Text);
}

// Writes the entry before passing the event on, so an event stands in the log ahead of the
// notifications it sets off. Info is printed as a number for scrolls and disabled state changes,
// and as a field name for field changes.
void TRecordingLink::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    std::string Text = FName + ":" + DataEventName(Event);
    if (Event == deDataSetScroll || Event == deDisabledStateChange) Text += "(" + std::to_string(Info) + ")";
    if (Event == deFieldChange && Info) Text += "(" + InfoField(Info)->GetFieldName() + ")";
    Note(Text);
    TDataLink::DataEvent(Event, Info);
}

void TRecordingLink::ActiveChanged() {
    if (LogNotifications) Note(FName + ".ActiveChanged(" + (GetActive() ? "true" : "false") + ")");
}
void TRecordingLink::DataSetChanged() {
    if (LogNotifications) Note(FName + ".DataSetChanged");
    TDataLink::DataSetChanged();
}
void TRecordingLink::DataSetScrolled(Integer Distance) {
    // Distances are kept even when LogNotifications is off, so a test can check scrolling without
    // the text log.
    Scrolls.push_back(Distance);
    if (LogNotifications) Note(FName + ".DataSetScrolled(" + std::to_string(Distance) + ")");
    TDataLink::DataSetScrolled(Distance);
}
void TRecordingLink::EditingChanged() {
    if (LogNotifications) Note(FName + ".EditingChanged(" + (GetEditing() ? "true" : "false") + ")");
}
void TRecordingLink::LayoutChanged() {
    if (LogNotifications) Note(FName + ".LayoutChanged");
    TDataLink::LayoutChanged();
}
void TRecordingLink::RecordChanged(TField* Field) {
    if (LogNotifications)
        Note(FName + ".RecordChanged(" + (Field ? Field->GetFieldName() : std::string("nil")) + ")");
}
void TRecordingLink::UpdateData() {
    if (LogNotifications) Note(FName + ".UpdateData");
}
void TRecordingLink::CheckBrowseMode() {
    if (LogNotifications) Note(FName + ".CheckBrowseMode");
}

// Replaces the handlers already set on the data set. They keep the Log pointer, so the vector must
// outlive them; the names are string literals and can be held as plain pointers.
void RecordDataSetEvents(TDataSet* DataSet, std::vector<std::string>* Log) {
    auto Rec = [Log](const char* Name) {
        return TDataSetNotifyEvent([Log, Name](TDataSet*) { Log->push_back(Name); });
    };
    DataSet->BeforeOpen = Rec("BeforeOpen");
    DataSet->AfterOpen = Rec("AfterOpen");
    DataSet->BeforeClose = Rec("BeforeClose");
    DataSet->AfterClose = Rec("AfterClose");
    DataSet->BeforeInsert = Rec("BeforeInsert");
    DataSet->AfterInsert = Rec("AfterInsert");
    DataSet->BeforeEdit = Rec("BeforeEdit");
    DataSet->AfterEdit = Rec("AfterEdit");
    DataSet->BeforePost = Rec("BeforePost");
    DataSet->AfterPost = Rec("AfterPost");
    DataSet->BeforeCancel = Rec("BeforeCancel");
    DataSet->AfterCancel = Rec("AfterCancel");
    DataSet->BeforeDelete = Rec("BeforeDelete");
    DataSet->AfterDelete = Rec("AfterDelete");
    DataSet->BeforeScroll = Rec("BeforeScroll");
    DataSet->AfterScroll = Rec("AfterScroll");
    DataSet->OnNewRecord = Rec("OnNewRecord");
}
