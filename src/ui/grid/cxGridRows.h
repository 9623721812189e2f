// The rows of a table view: data rows, the new-item row, master rows that
// expand into detail views and group rows that expand through the data
// controller's groups; and the view data that picks a row kind per row.
#pragma once

#include "ui/grid/cxCustomGridRecord.h"

class TcxGridLevel;

class TcxCustomGridRow : public TcxCustomGridRecord {
    K_CLASS(TcxCustomGridRow, TcxCustomGridRecord)
public:
    using TcxCustomGridRecord::TcxCustomGridRecord;
    virtual bool GetExpandOnDblClick() { return GetExpandable(); }
};

class TcxGridDataRow : public TcxCustomGridRow {
    K_CLASS(TcxGridDataRow, TcxCustomGridRow)
public:
    using TcxCustomGridRow::TcxCustomGridRow;
    void DoCollapse(bool) override {}
    void DoExpand(bool) override {}
    bool GetHasCells() override { return true; }
    TcxCustomGridRecordViewInfoClass GetViewInfoClass() override;

    // Detail access.
    Integer GetActiveDetailIndex();
    void SetActiveDetailIndex(Integer Value);
    TcxGridLevel* GetActiveDetailLevel();
    TcxCustomGridView* GetActiveDetailGridView();
    bool GetActiveDetailGridViewExists();
    Integer GetDetailCount();
};

class TcxGridNewItemRow : public TcxGridDataRow {
    K_CLASS(TcxGridNewItemRow, TcxGridDataRow)
public:
    using TcxGridDataRow::TcxGridDataRow;
};

class TcxGridMasterDataRow : public TcxGridDataRow {
    K_CLASS(TcxGridMasterDataRow, TcxGridDataRow)
public:
    using TcxGridDataRow::TcxGridDataRow;
    void DoCollapse(bool ARecurse) override;
    void DoExpand(bool ARecurse) override;
    bool GetExpandable() override;
    bool GetExpanded() override;
    bool GetExpandOnDblClick() override;
    TcxCustomGridRecord* GetFirstFocusableChild() override;
    TcxCustomGridRecord* GetLastFocusableChild(bool ARecursive) override;
    TcxCustomGridRecordViewInfoClass GetViewInfoClass() override;
    virtual bool GetHasChildren();
};

class TcxGridGroupRow : public TcxCustomGridRow {
    K_CLASS(TcxGridGroupRow, TcxCustomGridRow)
public:
    using TcxCustomGridRow::TcxCustomGridRow;
    void DoCollapse(bool ARecurse) override;
    void DoExpand(bool ARecurse) override;
    bool GetIsDestroyedByExpanding() override { return true; }
    bool GetExpandable() override { return true; }
    bool GetExpanded() override { return GetRecordInfo().Expanded; }
    bool GetIsData() override { return false; }
    bool GetIsParent() override;
    TcxCustomGridRecordViewInfoClass GetViewInfoClass() override;
    // "caption : value", then the group summary text after a blank.
    AnsiString GetGroupText();
    TcxCustomGridTableItem* GetGroupedItem();

protected:
    Integer MapItemIndex(Integer AItemIndex) override;
};

class TcxGridViewData : public TcxCustomGridTableViewData {
    K_CLASS(TcxGridViewData, TcxCustomGridTableViewData)
public:
    using TcxCustomGridTableViewData::TcxCustomGridTableViewData;
    TcxCustomGridRecordClass GetRecordClass(const TcxRowInfo& ARecordInfo) override;
    TcxCustomGridRecordClass GetNewItemRecordClass() override;
    bool GetHasNewItemRecord() override;

protected:
    bool CanReleaseRecord(TcxCustomGridRecord* ARecord) override;

public:
    // The view infos of the row kinds: the row layouts.
    virtual TcxCustomGridRecordViewInfoClass GetDataRowViewInfoClass();
    virtual TcxCustomGridRecordViewInfoClass GetMasterRowViewInfoClass();
    virtual TcxCustomGridRecordViewInfoClass GetGroupRowViewInfoClass();
    // The table view's NewItemRow option (its column view publishes it).
    bool GetNewItemRow() const { return FNewItemRow; }
    void SetNewItemRow(bool Value);
    // The table view's ExpandButtonsForEmptyDetails and
    // ExpandMasterRowOnDblClick options.
    bool GetExpandButtonsForEmptyDetails() const { return FExpandButtonsForEmptyDetails; }
    void SetExpandButtonsForEmptyDetails(bool Value) { FExpandButtonsForEmptyDetails = Value; }
    bool GetExpandMasterRowOnDblClick() const { return FExpandMasterRowOnDblClick; }
    void SetExpandMasterRowOnDblClick(bool Value) { FExpandMasterRowOnDblClick = Value; }

private:
    bool FNewItemRow = false;
    bool FExpandButtonsForEmptyDetails = true;
    bool FExpandMasterRowOnDblClick = true;
};
