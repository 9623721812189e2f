// Requests to recalculate or repaint a view or the whole grid. A view hands
// its request to the grid; while the grid is locked the requests wait in its
// queue and are merged before they run (TcxCustomGrid::RunChanges).
#pragma once

#include "platform/rtl/Object.h"
#include "platform/win/DrawDefs.h"
#include "ui/grid/Forward.h"

class TcxCustomGridChange : public TObject {
    K_CLASS(TcxCustomGridChange, TObject)
public:
    TcxCustomGridChange() = default;
    virtual void Execute() = 0;
    // A later request makes this one unnecessary.
    virtual bool IsCoveredBy(TcxCustomGridChange* ALaterChange) {
        (void)ALaterChange;
        return false;
    }
    virtual bool CanMergeDuplicates() { return true; }
    virtual bool SameAs(TcxCustomGridChange* AChange) { return AChange->ClassType() == ClassType(); }
    // False: the change runs at once even while the grid is locked.
    virtual bool CanPostpone() { return true; }
    // False when no change of this class ever covers another, so that the
    // queue need not ask the earlier ones about it.
    virtual bool CanCoverOthers() { return true; }
    // Equal for any two changes that answer SameAs; the queue looks
    // duplicates up by it.
    virtual std::size_t GetMergeKey();

    // The grid that runs the change; set just before it runs, nil without one.
    TcxCustomGrid* GetControl() const { return FControl; }
    void SetControl(TcxCustomGrid* Value) { FControl = Value; }

private:
    TcxCustomGrid* FControl = nullptr;
};

class TcxCustomGridViewChange : public TcxCustomGridChange {
    K_CLASS(TcxCustomGridViewChange, TcxCustomGridChange)
public:
    // AGridView nil: the whole grid.
    explicit TcxCustomGridViewChange(TcxCustomGridView* AGridView) : FGridView(AGridView) {}
    bool SameAs(TcxCustomGridChange* AChange) override;
    std::size_t GetMergeKey() override;
    TcxCustomGridView* GetGridView() const { return FGridView; }

private:
    TcxCustomGridView* FGridView;
};

class TcxGridLayoutChange : public TcxCustomGridViewChange {
    K_CLASS(TcxGridLayoutChange, TcxCustomGridViewChange)
public:
    using TcxCustomGridViewChange::TcxCustomGridViewChange;
    void Execute() override;
    bool IsCoveredBy(TcxCustomGridChange* ALaterChange) override;
};

class TcxGridSizeChange : public TcxCustomGridViewChange {
    K_CLASS(TcxGridSizeChange, TcxCustomGridViewChange)
public:
    TcxGridSizeChange(TcxCustomGridView* AGridView, bool ALayoutViewAlone, bool APreserveMasterCache)
        : TcxCustomGridViewChange(AGridView), FLayoutViewAlone(ALayoutViewAlone),
          FPreserveMasterCache(APreserveMasterCache) {}
    void Execute() override;
    bool IsCoveredBy(TcxCustomGridChange* ALaterChange) override;
    bool SameAs(TcxCustomGridChange* AChange) override;
    bool GetLayoutViewAlone() const { return FLayoutViewAlone; }
    bool GetPreserveMasterCache() const { return FPreserveMasterCache; }

private:
    bool FLayoutViewAlone;
    bool FPreserveMasterCache;
};

class TcxGridViewChange : public TcxCustomGridViewChange {
    K_CLASS(TcxGridViewChange, TcxCustomGridViewChange)
public:
    // An empty AUpdateBounds repaints the whole view.
    TcxGridViewChange(TcxCustomGridView* AGridView, const TRect& AUpdateBounds)
        : TcxCustomGridViewChange(AGridView), FUpdateBounds(AUpdateBounds) {}
    void Execute() override;
    bool CanMergeDuplicates() override { return false; }
    bool CanCoverOthers() override { return false; }
    const TRect& GetUpdateBounds() const { return FUpdateBounds; }

private:
    TRect FUpdateBounds;
};

class TcxGridControlFocusChange : public TcxCustomGridViewChange {
    K_CLASS(TcxGridControlFocusChange, TcxCustomGridViewChange)
public:
    using TcxCustomGridViewChange::TcxCustomGridViewChange;
    void Execute() override;
    bool CanCoverOthers() override { return false; }
};

// The data of a view changed: runs at once, never waits (the records the
// waiting changes name may be gone). Its Execute is the data binding's.
class TcxGridDataChange : public TcxCustomGridViewChange {
    K_CLASS(TcxGridDataChange, TcxCustomGridViewChange)
public:
    using TcxCustomGridViewChange::TcxCustomGridViewChange;
    bool CanPostpone() override { return false; }
    // The table view's record count follows its data controller.
    void Execute() override;
};

// One record (one of its cells when an item is given) to repaint.
class TcxGridRecordChange : public TcxCustomGridViewChange {
    K_CLASS(TcxGridRecordChange, TcxCustomGridViewChange)
public:
    TcxGridRecordChange(TcxCustomGridView* AGridView, TcxCustomGridRecord* ARecord, Integer ARecordIndex,
                        TcxCustomGridTableItem* AItem = nullptr)
        : TcxCustomGridViewChange(AGridView), FRecord(ARecord), FRecordIndex(ARecordIndex), FItem(AItem) {}
    void Execute() override;
    bool SameAs(TcxCustomGridChange* AChange) override;
    std::size_t GetMergeKey() override;
    // A later relayout of this view repaints the record anyway.
    bool IsCoveredBy(TcxCustomGridChange* ALaterChange) override;
    TcxCustomGridRecord* GetRecord() const { return FRecord; }
    Integer GetRecordIndex() const { return FRecordIndex; }
    TcxCustomGridTableItem* GetItem() const { return FItem; }

private:
    TcxCustomGridRecord* FRecord;
    Integer FRecordIndex;
    TcxCustomGridTableItem* FItem;
};

// The focus moved from one record to another.
class TcxGridFocusedRecordChange : public TcxCustomGridViewChange {
    K_CLASS(TcxGridFocusedRecordChange, TcxCustomGridViewChange)
public:
    TcxGridFocusedRecordChange(TcxCustomGridView* AGridView, Integer APrevFocusedRecordIndex,
                               Integer AFocusedRecordIndex, bool ANewItemRecordFocusingChanged)
        : TcxCustomGridViewChange(AGridView), FPrevFocusedRecordIndex(APrevFocusedRecordIndex),
          FFocusedRecordIndex(AFocusedRecordIndex), FNewItemRecordFocusingChanged(ANewItemRecordFocusingChanged) {}
    void Execute() override;
    bool CanCoverOthers() override { return false; }
    Integer GetPrevFocusedRecordIndex() const { return FPrevFocusedRecordIndex; }
    Integer GetFocusedRecordIndex() const { return FFocusedRecordIndex; }
    bool GetNewItemRecordFocusingChanged() const { return FNewItemRecordFocusingChanged; }

private:
    Integer FPrevFocusedRecordIndex;
    Integer FFocusedRecordIndex;
    bool FNewItemRecordFocusingChanged;
};
