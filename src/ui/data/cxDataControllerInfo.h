// The row engine of a data controller: it lists the records that pass the
// filters, sorts them by the grouping and then the sorting fields, builds
// the group tree, numbers the rows, and carries the focus and the selection
// across every rebuild. Changes only set marks; one Update rebuilds when the
// controller's update lock is free, and the marks become the controller's
// change flags.
#pragma once

#include "platform/rtl/Assert.h"
#include "platform/rtl/Object.h"
#include "ui/data/cxDataExpandingInfos.h"
#include "ui/data/cxDataGroups.h"
#include "ui/data/cxDataUpdateInfo.h"
#include "ui/data/cxSortingFieldList.h"

#include <memory>
#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;
class TcxDataSelection;
class TcxCustomDataControllerInfo;

// Change marks of the row engine.
enum : Word {
    dcicRecords = 1,
    dcicGrouping = 2,
    dcicSorting = 4,
    dcicFocusedRow = 8,
    dcicLayout = 16,
    dcicExpanding = 32,
    dcicFocusCheck = 64,
    dcicSelection = 128,
    dcicSummary = 256,
    dcicRecordCount = 512,
};

struct TcxRowInfo {
    bool Expanded = false;
    Integer Level = 0;
    Integer RecordIndex = -1;
    // The group of a group row, -1 for a data row.
    Integer GroupIndex = -1;
};

class TcxDataFocusingInfo {
public:
    explicit TcxDataFocusingInfo(TcxCustomDataControllerInfo* AInfo) : FDataControllerInfo(AInfo) {}
    void Assign(const TcxDataFocusingInfo& Source);
    bool IsEqual(const TcxDataFocusingInfo& Other) const;
    void Clear();

    bool Changed = false;
    Integer Level = -1;
    bool PrevNewItemRowFocused = false;
    Integer RowRecordIndex = -1;
    Integer RecordIndex = -1;
    Integer RowIndex = -1;

private:
    TcxCustomDataControllerInfo* FDataControllerInfo;
};

class TcxCustomDataControllerInfo : public TObject {
    K_CLASS(TcxCustomDataControllerInfo, TObject)
public:
    explicit TcxCustomDataControllerInfo(TcxCustomDataController* ADataController);
    ~TcxCustomDataControllerInfo() override;

    virtual void CheckSelection();
    virtual void Update();

    // --- marks and rebuild -------------------------------------------------
    void BeginUpdate() { ++FLockCount; }
    void EndUpdate() {
        KELDRO_ASSERT(FLockCount > 0);
        --FLockCount;
    }
    bool IsLocked() const { return FLockCount > 0; }
    Integer GetLockCount() const { return FLockCount; }
    void CheckUpdate();
    void Refresh();
    void SummaryChanged(bool Redraw);
    void RecordCountChanged() { FChanges |= dcicRecordCount; }
    void ExpandingChanged();
    void NewItemRowFocusingChanged();
    Word GetChanges() const { return FChanges; }
    // The order of two records in the rows: grouping and sorting fields,
    // then the record index; the edited record keeps its place.
    int CompareRecords(Integer RecordIndex1, Integer RecordIndex2);

    // --- sorting and grouping ----------------------------------------------
    void ChangeSortOrder(TcxCustomDataField* Field, TcxDataSortOrder SortOrder);
    void ChangeSortIndex(TcxCustomDataField* Field, Integer SortIndex);
    void ClearSorting(bool KeepGroupingFields);
    void ChangeGroupIndex(TcxCustomDataField* Field, Integer GroupIndex);
    void RemoveField(TcxCustomDataField* Field);
    void FieldChanged(TcxCustomDataField* Field);
    TcxSortingFieldList& GetSortingFieldList() { return FSortingFieldList; }
    TcxGroupingFieldList& GetGroupingFieldList() { return FGroupingFieldList; }
    const TcxSortingFieldList& GetTotalSortingFieldList() const { return FTotalSortingFieldList; }
    TcxDataGroups& GetDataGroups() { return FDataGroups; }

    // --- rows and records --------------------------------------------------
    Integer GetRowCount() const;
    TcxRowInfo GetRowInfo(Integer RowIndex);
    Integer GetRowIndexByRecordIndex(Integer RecordIndex, bool MakeVisible);
    Integer GetRecordListCount() const { return static_cast<Integer>(FRecordList.size()); }
    Integer GetRecordListItem(Integer Index) const { return FRecordList.at(static_cast<std::size_t>(Index)); }
    // The position of a record in the record list, -1 when absent.
    Integer GetRecordListIndexByRecordIndex(Integer RecordIndex) const;
    // Every record under a group row, in row order.
    void LoadRecordIndexes(Integer GroupIndex, std::vector<Integer>& RecordIndexes) const;
    // The comparison modes of the total sorting fields as a sort sets them,
    // and their reset (locates compare records the way a sort does).
    void PrepareCompareModes();
    void ResetCompareModes();
    // Expands or collapses a group row (and its descendants when recursive).
    void ChangeExpanding(Integer RowIndex, bool Expanded, bool Recursive);
    void FullExpand();
    void FullCollapse();

    // --- focus -------------------------------------------------------------
    void ChangeFocusedRowIndex(Integer RowIndex, bool Forced);
    void CheckFocusing();
    void ResetFocusing();
    bool IsFocusing() const { return FFocusingFlag; }
    TcxDataFocusingInfo& GetFocusingInfo() { return FFocusingInfo; }
    TcxDataFocusingInfo& GetPrevFocusingInfo() { return FPrevFocusingInfo; }
    Integer GetFocusedRowIndex() const { return FFocusingInfo.RowIndex; }
    Integer GetFocusedRecordIndex();
    // The focus step of the notification: the infos to report, then the
    // reported copy takes the focus.
    void NotifyFocusChanges();

    // --- selection ---------------------------------------------------------
    TcxDataSelection* GetSelection() const { return FSelection.get(); }
    // A controller with its own selection class installs it (owned); the
    // change hook moves over.
    void SetSelection(TcxDataSelection* ASelection);
    void ChangeRowSelection(Integer RowIndex, bool Selection);
    void UpdateSelectionRowIndexes();
    void CheckRowIndex(Integer RowIndex) const;

    // --- saved expansion -----------------------------------------------------
    TcxDataExpandingInfos& GetExpandingInfos() { return FExpandingInfos; }
    // Saves the expanded and selected groups whatever the options say (the
    // selected keys of a full update).
    void SaveExpanding(Byte States);

private:
    friend class TcxDataFocusingInfo;
    // The first and the restore step of a rebuild.
    void SaveExpandingForRebuild(Word Marks);
    void RestoreExpanding();
    void SaveGroups(Byte States);
    bool IsGroupRowSelected(Integer GroupIndex) const;
    void ResetRecordList();
    void ApplyFilter();
    void ApplySorting();
    void SortRecordList();
    // The sort read from the prepared keys alone; false when some field or
    // the edited record needs the full comparison.
    bool SortByPreparedKeys();
    void BuildGroups();
    void NumberRows();
    void FocusTopRowAfterSorting();
    void RestoreFocus();
    Integer FindFocusRow(bool MakeVisible);
    void NotifyControllerChanges();
    // Recalculates the summary unless the owner is reading or going.
    void UpdateSummary();
    void InvalidatePositions() { FPositionsValid = false; }
    Integer GroupRecordIndex(Integer GroupIndex) const;
    void MakeGroupVisible(Integer GroupIndex, bool IncludingSelf);
    void KeepFocusVisibleAfterCollapse();

    Word FChanges = 0;
    TcxCustomDataController* FDataController;
    TcxDataExpandingInfos FExpandingInfos;
    TcxDataGroups FDataGroups;
    bool FExpandingFlag = false;
    bool FFocusingFlag = false;
    TcxDataFocusingInfo FFocusingInfo;
    TcxGroupingFieldList FGroupingFieldList;
    Integer FLockCount = 0;
    TcxDataFocusingInfo FPrevFocusingInfo;
    std::vector<Integer> FRecordList;
    std::unique_ptr<TcxDataSelection> FSelection;
    TcxSortingFieldList FSortingFieldList;
    TcxSortingFieldList FTotalSortingFieldList;
    Integer FRowCount = 0;
    bool FInUpdate = false;
    // The edited record and its valid neighbours, read once per sort.
    struct TEditAnchor {
        Integer Editing = cxNoRecordIndex;
        bool Prev = false, Next = false;
        Integer NextRecord = cxNoRecordIndex;
    };
    TEditAnchor ReadEditAnchor() const;
    TEditAnchor FSortAnchor;
    bool FSortAnchorValid = false;
    // Record -> record-list position, rebuilt on demand after the list
    // changes (-1 for records not listed).
    mutable std::vector<Integer> FPositions;
    mutable bool FPositionsValid = false;
};
