/*
 * Walks the rows a report band prints, within a range that may start or end at the current record.
 * The base class counts rows in RecNo and fires the events; the database version moves the cursor
 * of a platform data set first and then runs the base step. A walk goes Init, First, Eof and Next
 * in turn, then Exit. Init bookmarks the current record when either end of the range needs it, and
 * First, Next and Exit work from that bookmark.
 */
#include "report/engine/frDataset.h"

#include "platform/db/BlobField.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

TfrDataset::TfrDataset(TComponent* AOwner) : TComponent(AOwner) {}

void TfrDataset::Init() {}
void TfrDataset::Exit() {}

void TfrDataset::First() {
    RecNo = 0;
    if (OnFirst) OnFirst(this);
}

// The step that reaches the count fires no OnNext: with RangeEndCount 3 the event runs for RecNo 1
// and 2, and at 3 Eof answers true.
void TfrDataset::Next() {
    ++RecNo;
    if (!(RangeEnd == reCount && RecNo >= RangeEndCount) && OnNext) OnNext(this);
}

void TfrDataset::Prior() {
    --RecNo;
    if (OnPrior) OnPrior(this);
}

bool TfrDataset::Eof() {
    bool Result = RangeEnd == reCount && RecNo >= RangeEndCount;
    // The handler gets the count's answer and may turn it either way.
    if (OnCheckEOF) OnCheckEOF(this, Result);
    return Result;
}

namespace {

// A template, so that the member pointers belong to the class being published. The defaults equal
// the initial values in the header; change both together.
template <class C> void PublishRange(TPublisher& P) {
    P.Prop("RangeBegin", &C::RangeBegin, &C::RangeBegin).Default(rbFirst);
    P.Prop("RangeEnd", &C::RangeEnd, &C::RangeEnd).Default(reLast);
    P.Prop("RangeEndCount", &C::RangeEndCount, &C::RangeEndCount).Default(0);
    P.Prop("OnCheckEOF", &C::OnCheckEOF, &C::OnCheckEOF);
    P.Prop("OnFirst", &C::OnFirst, &C::OnFirst);
    P.Prop("OnNext", &C::OnNext, &C::OnNext);
    P.Prop("OnPrior", &C::OnPrior, &C::OnPrior);
}

} // namespace

void TdeVuviDataset::Published(TPublisher& P) {
    PublishRange<TdeVuviDataset>(P);
}

void TfrDBDataSet::Published(TPublisher& P) {
    P.Prop("CloseDataSource", &TfrDBDataSet::CloseDataSource, &TfrDBDataSet::CloseDataSource).Default(false);
    P.Prop("DataSet", &TfrDBDataSet::GetDataSetProp, &TfrDBDataSet::SetDataSet);
    P.Prop("DataSource", &TfrDBDataSet::GetDataSource, &TfrDBDataSet::SetDataSource);
    P.Prop("OpenDataSource", &TfrDBDataSet::OpenDataSource, &TfrDBDataSet::OpenDataSource).Default(true);
    PublishRange<TfrDBDataSet>(P);
    P.Prop("OnOpen", &TfrDBDataSet::OnOpen, &TfrDBDataSet::OnOpen);
    P.Prop("OnClose", &TfrDBDataSet::OnClose, &TfrDBDataSet::OnClose);
}

TfrDBDataSet::TfrDBDataSet(TComponent* AOwner) : TfrDataset(AOwner) {}
TfrDBDataSet::~TfrDBDataSet() = default;

TDataSet* TfrDBDataSet::GetDataSet() {
    if (FDataSource && FDataSource->GetDataSet()) return FDataSource->GetDataSet();
    if (FDataSet) return FDataSet;
    throw EDSError("Unable to open dataset " + GetName());
}

// Setting a data set drops the data source, even with null, because GetDataSet prefers the source.
// The data set is not owned: FreeNotification brings its removal to Notification, which clears the
// pointer.
void TfrDBDataSet::SetDataSet(TDataSet* Value) {
    FDataSet = Value;
    FDataSource = nullptr;
    if (Value) Value->FreeNotification(this);
}

// A null source leaves FDataSet in place, so clearing one property does not lose the other.
void TfrDBDataSet::SetDataSource(TDataSource* Value) {
    FDataSource = Value;
    if (Value) {
        FDataSet = nullptr;
        Value->FreeNotification(this);
    }
}

void TfrDBDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FDataSource) FDataSource = nullptr;
    if (AComponent == FDataSet) FDataSet = nullptr;
}

void TfrDBDataSet::Init() {
    TDataSet* D = GetDataSet();
    if (OpenDataSource) D->Open();
    // OnOpen runs before the bookmark is taken, so a record the handler moves to becomes the
    // range's current record.
    if (OnOpen) OnOpen(this);
    FHasBookmark = RangeBegin == rbCurrent || RangeEnd == reCurrent;
    FBookmark = FHasBookmark ? GetDataSetBookmark(D) : TBookmark();
    AtRangeEnd = false;
}

void TfrDBDataSet::Exit() {
    // The cursor goes back and the bookmark is freed while the data set is still open; OnClose and
    // Close come after.
    if (FHasBookmark) {
        TDataSet* D = GetDataSet();
        GotoDataSetBookmark(D, FBookmark);
        FreeDataSetBookmark(D, FBookmark);
    }
    FHasBookmark = false;
    FBookmark.clear();
    if (OnClose) OnClose(this);
    if (CloseDataSource) GetDataSet()->Close();
}

void TfrDBDataSet::First() {
    TDataSet* D = GetDataSet();
    if (RangeBegin == rbFirst)
        D->First();
    else if (FHasBookmark)
        GotoDataSetBookmark(D, FBookmark);
    AtRangeEnd = false;
    inherited::First();
}

// With records 1 to 5, the bookmark on 3 and a range from the first record, Next goes to 2 and 3;
// on 3 it only sets AtRangeEnd, leaving cursor and RecNo alone, and Eof then ends the walk.
void TfrDBDataSet::Next() {
    TDataSet* D = GetDataSet();
    AtRangeEnd = false;
    if (RangeEnd == reCurrent) {
        bool OnMark = FHasBookmark && BookmarksEqual(D, GetDataSetBookmark(D), FBookmark);
        // From the first record the range runs up to the bookmarked one;
        // standing still there would repeat the first record for ever.
        if (RangeBegin == rbCurrent || OnMark) {
            AtRangeEnd = OnMark;
            return;
        }
    }
    D->Next();
    inherited::Next();
}

void TfrDBDataSet::Prior() {
    GetDataSet()->Prior();
    inherited::Prior();
}

bool TfrDBDataSet::Eof() {
    // Called first so that OnCheckEOF runs even at the end of the data; a handler's false cannot
    // undo the other two conditions.
    bool Base = inherited::Eof();
    return Base || GetDataSet()->GetEof() || AtRangeEnd;
}

bool IsBlobField(TField* Field) {
    if (!Field) return false;
    TFieldType T = Field->GetDataType();
    // Relies on the order of TFieldType: the range test takes in whatever stands between the two
    // ends.
    return (T >= ftBlob && T <= ftTypedBinary) || T == ftOraBlob;
}

void AssignBlobFieldTo(TField* Field, TObject* Target) {
    if (auto* Stream = dynamic_cast<TStream*>(Target)) {
        if (auto* Blob = dynamic_cast<TBlobField*>(Field)) Blob->SaveToStream(Stream);
        Stream->SetPosition(0);
    } else if (auto* P = dynamic_cast<TPersistent*>(Target)) {
        P->Assign(Field);
    }
}

void GetDataSetFieldNames(TDataSet* DataSet, TStrings* List) {
    try {
        DataSet->GetFieldNames(List);
    } catch (...) {
        // A data set that cannot list its fields offers none.
    }
}

// Names listed before the failure are dropped here, while the TStrings version keeps them.
void GetDataSetFieldNames(TDataSet* DataSet, std::vector<AnsiString>& Names) {
    try {
        DataSet->GetFieldNames(Names);
    } catch (...) {
        // A data set that cannot list its fields offers none.
        Names.clear();
    }
}

TBookmark GetDataSetBookmark(TDataSet* DataSet) {
    return DataSet->GetBookmark();
}
void GotoDataSetBookmark(TDataSet* DataSet, const TBookmark& Bookmark) {
    DataSet->GotoBookmark(Bookmark);
}
void FreeDataSetBookmark(TDataSet* DataSet, TBookmark& Bookmark) {
    DataSet->FreeBookmark(Bookmark);
}
bool BookmarksEqual(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    return DataSet->CompareBookmarks(Bookmark1, Bookmark2) == 0;
}
