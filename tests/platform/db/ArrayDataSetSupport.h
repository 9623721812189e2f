// A small data set over an array of records, for the tests of the data-set
// layer, and recorders of everything a data set tells the world.
//
// TArrayDataSet keeps its rows across close and open (unlike a memory table);
// its bookmark is the row's 4-byte id, so bookmarks survive inserts and
// deletes of other rows. Field definitions are given by the test before
// opening (FieldDefs->Add).
#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Stream.h"

#include <map>
#include <string>
#include <vector>

struct TArrayCell {
    bool Null = true;
    AnsiString Bytes; // the native buffer (blob fields: the content)
};

struct TArrayRow {
    Integer Id = 0;
    std::vector<TArrayCell> Cells; // one per field definition
};

class TArrayDataSet : public TDataSet {
    K_CLASS(TArrayDataSet, TDataSet)
public:
    explicit TArrayDataSet(TComponent* AOwner = nullptr);
    ~TArrayDataSet() override;

    using TDataSet::GetFieldData;
    using TDataSet::SetFieldData;

    // Direct access for the tests.
    std::vector<TArrayRow>& Rows() { return FRows; }
    Integer GetCursor() const { return FCursor; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // Adds a row without the data-set machinery (closed or open; an open data
    // set should be refreshed after).
    void AddRow(const std::vector<Variant>& Values);

    bool GetFieldData(TField* Field, void* Buffer) override;
    void SetFieldData(TField* Field, const void* Buffer) override;
    TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
    void CloseBlob(TField* Field) override;
    bool BookmarkValid(const TBookmark& Bookmark) override;
    Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
    bool GetCanModify() override { return !FReadOnly; }
    Integer GetRecNo() override;
    Integer GetRecordCount() override;
    void SetRecNo(Integer Value) override;
    bool Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
    Variant Lookup(const AnsiString& KeyFields, const Variant& KeyValues,
                   const AnsiString& ResultFields) override;
    void SetFiltered(bool Value) override;
    void SetFilterText(const AnsiString& Value) override;

    // Calls of the overridable filter setters, for the plumbing tests.
    std::vector<std::string> FilterCalls;
    // Records fetched by GetRecord, and CloseBlob calls.
    Integer FetchCount = 0;
    Integer CloseBlobCalls = 0;

    // The active record of a blob stream (the buffer it writes to).
    TArrayCell& CellFor(TField* Field);

protected:
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& Buffer) override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
    void InternalFirst() override { FCursor = -1; }
    void InternalLast() override { FCursor = static_cast<Integer>(FRows.size()); }
    void InternalSetToRecord(TRecordBuffer Buffer) override;
    bool IsCursorOpen() override { return FOpen; }
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override {}
    void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalGotoBookmark(const void* Bookmark) override;
    void GetBookmarkData(TRecordBuffer Buffer, void* Data) override;
    void SetBookmarkData(TRecordBuffer Buffer, const void* Data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
    void ClearCalcFields(TRecordBuffer Buffer) override;

private:
    struct TRecBuf;
    static TRecBuf* Rec(TRecordBuffer Buffer) { return reinterpret_cast<TRecBuf*>(Buffer); }
    TRecBuf* CurrentRec();
    Integer IndexOfId(Integer Id) const;
    bool AcceptRecord(TRecordBuffer Buffer);
    void FillBuffer(TRecordBuffer Buffer, Integer Row);
    bool MatchRow(Integer Row, const std::vector<TField*>& Keys, const Variant& KeyValues,
                  TLocateOptions Options);
    Integer FindRow(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    void StoreBuffer(TRecordBuffer Buffer, TArrayRow& Row);

    std::vector<TArrayRow> FRows;
    Integer FNextId = 1;
    Integer FCursor = -1;
    bool FOpen = false;
    bool FReadOnly = false;
    TRecordBuffer FFilterBuffer = nullptr;
};

// A blob stream over one cell of the active record: read mode reads it;
// write mode starts empty; write and read-write store the content back when
// released, mark the field modified and send the field-change event.
class TArrayBlobStream : public TMemoryStream {
    K_CLASS(TArrayBlobStream, TMemoryStream)
public:
    TArrayBlobStream(TArrayDataSet* DataSet, TField* Field, TBlobStreamMode Mode);
    ~TArrayBlobStream() override;
    LongInt Write(const void* Buffer, LongInt Count) override;
    bool GetModified() const { return FModified; }

private:
    TArrayDataSet* FDataSet;
    TField* FField;
    TBlobStreamMode FMode;
    bool FModified = false;
};

// "deFieldChange", "deDataSetScroll" ...
const char* DataEventName(TDataEvent Event);

// A link that writes every event it receives into a shared log as
// "<name>:<event>[(info)]" and every notification as "<name>.<Virtual>[(arg)]".
class TRecordingLink : public TDataLink {
    K_CLASS(TRecordingLink, TDataLink)
public:
    TRecordingLink(std::vector<std::string>* Log, std::string Name);
    void DataEvent(TDataEvent Event, TDataEventInfo Info) override;
    bool LogNotifications = false;
    // Record indexes seen by DataSetScrolled.
    std::vector<Integer> Scrolls;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(Integer Distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;
    void CheckBrowseMode() override;

private:
    void Note(const std::string& Text);
    std::vector<std::string>* FLog;
    std::string FName;
};

// Assigns every Before/After event of DataSet to append "<Event>" to Log.
void RecordDataSetEvents(TDataSet* DataSet, std::vector<std::string>* Log);
