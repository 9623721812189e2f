// Report data sets: what bands walk. TfrDataset counts rows within a range;
// TdeVuviDataset is one without data (counted or driven by its events);
// TfrDBDataSet walks a platform data set, reached directly or through a data
// source. And the field and bookmark routines the objects share.
#pragma once

#include "report/engine/Forward.h"

#include "platform/db/DB.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/TypInfo.h"

#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TStrings;
class TPersistent;

K_EXCEPTION(EDSError, EDatabaseError);

enum TRangeBegin { rbFirst, rbCurrent };
K_ENUM_INFO(TRangeBegin, rbFirst, rbCurrent)
enum TRangeEnd { reLast, reCurrent, reCount };
K_ENUM_INFO(TRangeEnd, reLast, reCurrent, reCount)
using TCheckEOFEvent = TMethodPtr<void(TObject* Sender, bool& Eof)>;

class TfrDataset : public TComponent {
    K_CLASS(TfrDataset, TComponent)
public:
    explicit TfrDataset(TComponent* AOwner = nullptr);

    virtual void Init();
    virtual void Exit();
    virtual void First();
    virtual void Next();
    virtual void Prior();
    virtual bool Eof();

    TRangeBegin RangeBegin = rbFirst;
    TRangeEnd RangeEnd = reLast;
    Integer RangeEndCount = 0;
    Integer RecNo = 0;
    TCheckEOFEvent OnCheckEOF;
    TNotifyEvent OnFirst, OnNext, OnPrior;
};

class TdeVuviDataset : public TfrDataset {
    K_CLASS(TdeVuviDataset, TfrDataset)
public:
    using TfrDataset::TfrDataset;
    static void Published(TPublisher& P);
};

class TfrDBDataSet : public TfrDataset {
    K_CLASS(TfrDBDataSet, TfrDataset)
public:
    explicit TfrDBDataSet(TComponent* AOwner = nullptr);
    ~TfrDBDataSet() override;

    void Init() override;
    void Exit() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;
    static void Published(TPublisher& P);

    // The data source's data set, else DataSet; EDSError without either.
    TDataSet* GetDataSet();
    TDataSet* GetDataSetProp() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);

    bool CloseDataSource = false;
    bool OpenDataSource = true;
    TNotifyEvent OnOpen, OnClose;
    bool AtRangeEnd = false;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDataSet* FDataSet = nullptr;
    TDataSource* FDataSource = nullptr;
    TBookmark FBookmark;
    bool FHasBookmark = false;
};

// Blob, memo, graphic, formatted memo, the two OLE kinds, typed binary and
// the other server's blob; false for null.
bool IsBlobField(TField* Field);
// A stream target receives the content and is rewound; another persistent
// target takes the field by Assign.
void AssignBlobFieldTo(TField* Field, TObject* Target);
// Exceptions while listing are swallowed.
void GetDataSetFieldNames(TDataSet* DataSet, TStrings* List);
void GetDataSetFieldNames(TDataSet* DataSet, std::vector<AnsiString>& Names);
TBookmark GetDataSetBookmark(TDataSet* DataSet);
void GotoDataSetBookmark(TDataSet* DataSet, const TBookmark& Bookmark);
void FreeDataSetBookmark(TDataSet* DataSet, TBookmark& Bookmark);
bool BookmarksEqual(TDataSet* DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2);
