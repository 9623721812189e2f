// The controller of the row-and-column table view: how far the columns are
// scrolled (LeftPos), the row keys of a row-and-column layout, the new-item
// row above the rows, sorting by a click on a column header, and scrolling
// the columns while a column is dragged near a side. The customization form
// and the filter drop-down attach to it from their own units.
#pragma once

#include "ui/grid/cxCustomGridTableController.h"

class TcxGridColumn;
class TcxGridFilterPopup;
class TcxGridMasterDataRow;
class TcxGridTableCustomizationForm;
class TcxGridTableView;
class TcxGridTableViewInfo;

// Makes a level's detail the active detail of a master row while something
// is dragged over that row's tab of the level.
class TcxGridDragOpenInfoMasterDataRowTab : public TcxGridDragOpenInfoTab {
    K_CLASS(TcxGridDragOpenInfoMasterDataRowTab, TcxGridDragOpenInfoTab)
public:
    TcxGridDragOpenInfoMasterDataRowTab(TcxGridLevel* ALevel, TcxGridMasterDataRow* AGridRow)
        : TcxGridDragOpenInfoTab(ALevel), FGridRow(AGridRow) {}
    bool SameTarget(TcxCustomGridDragOpenInfo* AOther) override;
    void Activate() override;
    TcxGridMasterDataRow* GetGridRow() const { return FGridRow; }

private:
    TcxGridMasterDataRow* FGridRow;
};

class TcxGridTableController : public TcxCustomGridTableController {
    K_CLASS(TcxGridTableController, TcxCustomGridTableController)
public:
    explicit TcxGridTableController(TcxCustomGridView* AGridView) : TcxCustomGridTableController(AGridView) {}
    ~TcxGridTableController() override;

    // --- overridden ------------------------------------------------------------
    TcxWheelScrollKind GetMouseWheelScrollingKind() override { return wskVertical; }
    bool IsScrollBarHideable(TScrollBarKind AKind) override { return AKind == sbHorizontal; }
    void ViewFocusLost() override;
    void ReleaseMouseCapture() override;
    void InitScrollBarsParameters() override;
    bool AllRecordsVisible() override;
    void Scroll(TScrollBarKind AKind, TScrollCode ACode, Integer& APos) override;
    void EndDragAndDrop(bool AAccepted) override;
    void DoKeyDown(Word& AKey, TShiftState AShift) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y) override;
    bool CanAppend() override;
    bool CanDelete(bool ACheckOptions) override;
    bool CanHideHorzScrollBar() override;
    void RecheckTopRecordIndex() override;
    TcxCustomGridRecord* GetFocusedRecord() override;
    bool IsRecordsHorizontal() override { return false; }
    void SetFocusedRecord(TcxCustomGridRecord* Value) override;
    bool IsSelectionKey(Word AKey, TShiftState AShift, bool AFocusedRecordChanged) override;
    void ScrollPageDown() override;
    void ScrollPageUp() override;
    Integer GetMaxTopRecordIndex() override;
    Integer GetScrollBarRecordCount() override;
    Byte GetDragScrollDirection(int X, int Y) override;
    TcxCustomGridDragOpenInfo* GetDragOpenInfo(TcxCustomGridHitTest* AHitTest) override;
    void MakeItemVisible(TcxCustomGridTableItem* AItem) override;
    void MakeRecordVisible(TcxCustomGridRecord* ARecord) override;

    // --- introduced, in slot order ----------------------------------------------
    virtual const TComponentMeta* GetFilterPopupClass();
    // Whether AColumn keeps its width while the sizing column is dragged:
    // the sizing column itself and, unless it is the last visible column,
    // the columns to its left.
    virtual bool IsColumnFixedDuringSizing(TcxGridColumn* AColumn);
    virtual void LeftPosChangedWithoutScrolling();
    // Whether the last row is an expanded master row, laid out, whose detail
    // view does not show all of its records; with ACheckCount also whether
    // the view is scrolled to its end.
    virtual bool IsLastMasterRowPartlyShown(bool ACheckCount);
    virtual TcxCustomGridDragAndDropObjectClass GetColumnHeaderMovingObjectClass();
    virtual const TComponentMeta* GetCustomizationFormClass();

    TcxGridTableView* GetGridView() const;
    TcxGridTableViewInfo* GetGridViewInfo() const;
    Integer GetLeftPos() const { return FLeftPos; }
    // Kept within 0 .. data width - client width.
    void SetLeftPos(Integer Value);
    TcxGridColumn* GetPressedColumn() const { return FPressedColumn; }
    // Repaints the old and the new pressed column's headers.
    void SetPressedColumn(TcxGridColumn* Value);
    TcxGridColumn* GetSizingColumn() const { return FSizingColumn; }
    void SetSizingColumn(TcxGridColumn* Value) { FSizingColumn = Value; }
    TcxGridColumn* GetMovingColumn() const { return FMovingColumn; }
    void SetMovingColumn(TcxGridColumn* Value) { FMovingColumn = Value; }
    bool GetCustomizing() const { return FCustomizing; }
    // True opens the customization form at the site's bottom-right corner,
    // False frees it; either way the view's OnCustomization fires.
    void SetCustomizing(bool Value);
    TcxGridTableCustomizationForm* GetCustomizationForm() const { return FCustomizationForm; }
    // The filter drop-down, made on first use.
    TcxGridFilterPopup* GetFilterPopup();
    TcxGridFilterPopup* GetFilterPopupIfMade() const { return FFilterPopup; }
    // The form lists the hidden columns again.
    void RefreshCustomizationForm();
    // Forgets a column that goes away.
    void ColumnRemoved(TcxGridColumn* AColumn);
    // A dragged column at P (client coordinates) scrolls the columns while
    // it is within 15 pixels of a side.
    void CheckColumnDragScrolling(TPoint P);
    Byte GetColumnDragScrollDirection() const { return FColumnDragScrollDirection; }
    TTimer* GetColumnDragScrollTimer() const { return FColumnDragScrollTimer; }
    // Sorts by the column as a header click does (Ctrl removes its sort,
    // Shift adds it to the others).
    void SortByHeaderClick(TcxGridColumn* AColumn, TShiftState AShift);
    // Whether the new-item row is shown and focused.
    bool IsNewItemRowShown();
    bool IsNewItemRowFocused();

protected:
    bool TakeGridModeBufferRequest() override;

private:
    void InvalidateHeader(TcxGridColumn* AColumn);
    void ColumnDragScrollTimerHandler(TObject* Sender);
    void StopColumnDragScrolling();
    Integer GetMaxLeftPos();
    bool IsLayoutCurrent();

    void PlaceCustomizationForm();

    bool FCustomizing = false;
    TcxGridTableCustomizationForm* FCustomizationForm = nullptr;
    TcxGridFilterPopup* FFilterPopup = nullptr;
    Integer FLeftPos = 0;
    TcxGridColumn* FPressedColumn = nullptr;
    TcxGridColumn* FSizingColumn = nullptr;
    TcxGridColumn* FMovingColumn = nullptr;
    Byte FColumnDragScrollDirection = 0;
    TTimer* FColumnDragScrollTimer = nullptr;
};
