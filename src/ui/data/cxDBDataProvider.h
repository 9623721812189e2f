// The provider of a data-set-bound controller and the data link through
// which it follows its data set.
//
// Outside grid mode every record of the data set is read into the
// controller's storage when the data set opens or changes; in grid mode the
// controller holds only the window of records the link buffers around the
// current record and reads their values from the data set's buffers.
//
// Several controllers may share one data set. All data-set providers are
// listed process-wide; a provider that walks the data set (loading, or
// locating a record) keeps the others from reloading meanwhile: their
// data-set change is deferred and replayed, as a scroll, once the walk ends.
//
// Note for integrators: locking a provider (every record load and position
// walk) cancels a pending edit or insert of the data set, also when another
// controller on the same data set is the one that loads. The unposted values
// are lost; the change that follows counts as a real change, not a walk.
#pragma once

#include "platform/db/DataSetWalk.h"
#include "platform/db/DataSource.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataStorage.h"

#include <vector>

class TcxDBDataController;
class TcxDBDataField;
class TcxDBDataProvider;

class TcxDBDataLink : public TDataLink {
    K_CLASS(TcxDBDataLink, TDataLink)
public:
    explicit TcxDBDataLink(TcxDBDataProvider* AProvider);
    void DataEvent(TDataEvent Event, TDataEventInfo Info) override;
    TcxDBDataProvider* GetProvider() const { return FProvider; }
    bool LayoutChangePending = false;

protected:
    friend class TcxDBDataProvider;
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(Integer Distance) override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    TcxDBDataProvider* FProvider;
};

struct TcxDBDataProviderSavePosInfo {
    TBookmarkStr Bookmark;
    bool BOF = false;
    bool EOF_ = false;
    // The row of the buffer window.
    Integer ActiveRecord = 0;
};

class TcxDBDataProvider : public TcxCustomDataProvider {
    K_CLASS(TcxDBDataProvider, TcxCustomDataProvider)
public:
    explicit TcxDBDataProvider(TcxCustomDataController* ADataController);
    ~TcxDBDataProvider() override;

    bool IsRecordSourceSupported() override { return false; }
    bool IsGridMode() override;
    bool IsDataSetActive() override;
    bool IsOtherProviderInserting() override;
    bool IsSyncMode() override;
    bool IsActive() override;
    bool HasFields() override;
    bool IsBOF() override;
    bool IsEOF() override;
    bool IsEditing() override;
    bool IsGridModeUpdating() override { return IsGridMode() && FInGridChange; }
    bool IsInserting() override;
    bool IsModified() override;
    void DoReadRecord(Integer RecordIndex) override;
    void First() override;
    void Prior() override;
    void Next() override;
    void BeginReadAll() override;
    void EndReadAll() override;
    Integer GetReadAllCountHint() override;
    // The walk a read of every record goes by, nil outside one or where the
    // data set offers none.
    TDataSetWalk* GetWalk() const { return FWalk.get(); }
    void Last() override;
    void MoveBy(Integer Distance) override;
    void Scroll(Integer Distance) override;
    void SavePos() override;
    void RestorePos() override;
    bool CanDelete() override;
    bool CanInitEditing(Integer RecordIndex) override;
    bool CanModify() override;
    void Append() override;
    void Insert() override;
    void Cancel() override;
    void Edit() override;
    void Post() override;
    void Delete() override;
    void DeleteRecords(const std::vector<Integer>& RecordIndexes) override;
    void DeleteSelection() override;
    Variant GetEditValue(Integer RecordIndex, TcxCustomDataField* Field, Integer ValueSource) override;
    void PostEditingData() override;
    bool SetEditValue(Integer RecordIndex, TcxCustomDataField* Field, const Variant& Value,
                      Integer ValueSource) override;
    void AssignFieldValue(Integer RecordIndex, TcxCustomDataField* Field, const Variant& Value) override;
    void DoInitNewRecord(Integer RecordIndex, const std::vector<Variant>& GroupValues) override;
    void BeginLocate() override;
    void LockNotify() override;
    void UnlockNotify() override;
    bool GetDetailHasChildren(Integer RecordIndex, Integer RelationIndex) override;
    AnsiString GetGridModeDisplayText(Integer RecordIndex, TcxCustomDataField* Field) override;
    Variant GetGridModeValue(Integer RecordIndex, TcxCustomDataField* Field) override;
    Integer GetDataSetRecordIndex() override;
    TcxValueDefReader* CreateValueDefReader() override;
    void LoadGridModeBuffer() override;
    void ActiveChanged(bool Active) override;
    void DataScrolled(Integer Distance) override;
    void ReloadData(Integer Kind = 0) override;

    virtual bool BookmarkValid(const TBookmarkStr& Bookmark);
    virtual Integer CompareBookmarks(const TBookmarkStr& Bookmark1, const TBookmarkStr& Bookmark2);
    virtual void RecordChanged(TField* Field);

    TcxDBDataLink* GetDataLink() const { return FDataLink.get(); }
    TDataSet* GetDataSet() const { return FDataLink->GetDataSet(); }
    TcxDBDataController* GetDBDataController() const;
    Integer GetCurrentRecordIndex() const { return FCurrentRecordIndex; }
    void SetCurrentRecordIndex(Integer Value) { FCurrentRecordIndex = Value; }
    bool GetEditCancelled() const { return FEditCancelled; }
    void SetEditCancelled(bool Value) { FEditCancelled = Value; }
    bool GetInAppend() const { return FInAppend; }
    bool GetInCanInitEditing() const { return FInCanInitEditing; }
    bool GetReplaying() const { return FReplaying; }
    bool GetInFirst() const { return FInFirst; }
    // The buffer count the link keeps in grid mode.
    Integer GetGridModeBufferCount();
    // Rebuilds the grid-mode window after a change of the data set or of
    // the buffer count.
    void UpdateGridModeBuffer();
    // The change of the data set, as the link reports it.
    void DataSetChanged();
    // The data set's edit state changed.
    void EditingChanged();
    // Grid mode: the data set is walked for a record whose text of the
    // item starts with the text (case ignored); the current record is tried
    // first unless the next match is wanted. A search for the next match
    // stops at the end; any other wraps and gives up at its start.
    bool LocateByTextInGridMode(Integer ItemIndex, const AnsiString& Text, bool Forward, bool Next);
    // Tells the providers deferred while this one walked the data set.
    void ReplayDeferred();
    // Key fields, outside grid mode, with the mode controller's switch on:
    // a post or cancel updates the one record refreshed instead of
    // reloading.
    bool IsSmartRefresh();
    // The one-record update after the data set posted or cancelled.
    void SmartRefreshUpdate();
    void ClearSmartRefresh();
    // The controller deleted a record by other means.
    void RecordDeleted(Integer RecordIndex);
    // The shared detail data set shows this clone's rows.
    bool GetIsCurrentDetail() const { return FIsCurrentDetail; }
    void SetIsCurrentDetail(bool Value) { FIsCurrentDetail = Value; }
    // A detail owns the data set's position (its moves are real).
    bool IsDetailPositionOwner();
    bool GetInActiveChange() const { return FInActiveChange; }
    // Some provider of the data set (this one too) walks it: locked,
    // replaying, or locating.
    bool IsDataSetWalked();

    // The providers of every data set, in creation order.
    static const std::vector<TcxDBDataProvider*>& Providers();

private:
    friend class TcxDBDataLink;
    bool IsDataSetEditing();
    bool IsKeyNavigation();
    bool IsOtherProviderWalking(TcxDBDataProvider*& Walker);
    void SetEditCancelledOnAll();
    void FollowInsert();
    void AppendOrInsert(bool IsAppend);
    void SetInAppend(bool Value);
    void RefreshEditedRecord();
    void RemoveFromDeferredLists();
    void DeleteOne();

    // Set while the provider is freed: the link's last notifications go
    // nowhere.
    bool FDestroying = false;
    bool FInActiveChange = false;
    bool FIsCurrentDetail = false;
    std::unique_ptr<TcxDBDataLink> FDataLink;
    bool FInCanInitEditing = false;
    bool FReadingCurrentRecord = false;
    bool FInFirst = false;
    bool FInAppend = false;
    bool FInGridChange = false;
    bool FReplaying = false;
    std::vector<TcxDBDataProvider*> FDeferredProviders;
    bool FEditCancelled = false;
    Integer FCurrentRecordIndex = 0;
    TcxDBDataProviderSavePosInfo FSavePosInfo;
    // The data set's walk during a read of every record, and whether it
    // stands on one.
    std::unique_ptr<TDataSetWalk> FWalk;
    bool FWalkOnRecord = false;
    // Smart-refresh bookkeeping.
    Integer FDeletedRecordIndex = -1;
    Integer FRefreshRecordIndex = cxNoRecordIndex;
    bool FRefreshWasInsert = false;
    Integer FAppendedRecordIndex = -1;
};

// Reads the data set's current record into a controller record.
// A load asks for every definition of every record in the same order: the
// data set field behind each definition is found once per reader and kept
// while the definition keeps its link.
class TcxValueDefDBReader : public TcxValueDefReader {
    K_CLASS(TcxValueDefDBReader, TcxValueDefReader)
public:
    // With a provider, a read of every record reads whole records from its
    // walk where the data set offers them as bytes.
    explicit TcxValueDefDBReader(TcxDBDataProvider* AProvider = nullptr) : FProvider(AProvider) {}
    AnsiString GetDisplayText(TcxValueDef* Def) override;
    Variant GetValue(TcxValueDef* Def) override;
    bool SkipValueDef(TcxValueDef* Def) override;
    bool ReadCell(TcxValueDef* Def, Byte* Cell) override;
    Integer CellSourceOf(TcxValueDef* Def) override;
    bool ReadCellFrom(Integer Source, TcxValueDef* Def, Byte* Cell) override;
    void BeginRecordReads(const std::vector<TCellStep>& Steps, std::vector<char>& Taken) override;
    bool ReadRecordCells(Byte* Buffer) override;

private:
    // How a field's value reaches a cell of its definition's value type
    // without a variant: the field's own typed read, where its class is
    // exactly one of these and the value type the one the field maps to.
    enum TCellRead : Byte { crVariant, crText, crInteger, crFloat, crBoolean };
    struct TSource {
        TcxValueDef* Def;
        TObject* Link;
        TcxDBDataField* Field;
        TField* DataSetField;
        TCellRead Read;
        // Whether the field's controller is in grid mode, asked once: a
        // reader serves one read, which no mode change interrupts.
        bool Skip;
    };
    static TCellRead CellReadOf(TcxValueDef* Def, TField* Field);
    const TSource& SourceOf(TcxValueDef* Def);
    bool ReadCellFromSource(const TSource& S, TcxValueDef* Def, Byte* Cell);
    std::vector<TSource> FSources;
    std::size_t FLast = 0;
    // A cell read from the walk's record bytes: Size bytes after the mark
    // at From, into the cell at Offset of a record buffer.
    struct TWholeCell {
        TcxValueDef* Def;
        // The definition's link when planned: another link, another field.
        TObject* Link;
        Integer Offset;
        Integer From;
        Integer Size;
        Integer ValueSize;
        TCellRead Read;
    };
    TcxDBDataProvider* FProvider;
    TDataSetWalk* FWholeWalk = nullptr;
    TcxDataStorage* FWholeStorage = nullptr;
    std::vector<TWholeCell> FWhole;
};
