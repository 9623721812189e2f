// The controller of a view that shows records and items: the focused record
// and item, the top record, the selection with its anchor, incremental
// search, and what the keyboard, the mouse and drag and drop do to them.
// Every move goes through the data controller, so refusals (a record that
// cannot be left, a missing edit operation) leave the state as it was.
#pragma once

#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridEditingController.h"

class TTimer;
class TcxGridRecordHitTest;

// Opens (expands) a record while something is dragged over its expand
// button.
class TcxGridDragOpenInfoExpand : public TcxCustomGridDragOpenInfo {
    K_CLASS(TcxGridDragOpenInfoExpand, TcxCustomGridDragOpenInfo)
public:
    explicit TcxGridDragOpenInfoExpand(TcxCustomGridRecord* AGridRecord) : FGridRecord(AGridRecord) {}
    bool SameTarget(TcxCustomGridDragOpenInfo* AOther) override;
    void Activate() override;
    TcxCustomGridRecord* GetGridRecord() const { return FGridRecord; }

private:
    TcxCustomGridRecord* FGridRecord;
};

class TcxCustomGridTableController : public TcxCustomGridController {
    K_CLASS(TcxCustomGridTableController, TcxCustomGridController)
public:
    explicit TcxCustomGridTableController(TcxCustomGridView* AGridView);
    ~TcxCustomGridTableController() override;

    TcxCustomGridTableView* GetTableView() const;
    TcxCustomDataController* GetTableDataController() const;

    // --- overridden from the view controller -------------------------------
    void AfterPaint() override;
    void BeforeViewFocusLost() override;
    void BeforePaint() override;
    void DetailFocused(TcxCustomGridView* ADetailView) override;
    void SiteEnter() override;
    void SiteExit() override;
    bool MayFocus() override;
    void ViewFocusLost() override;
    void ViewFocusGained() override;
    void ControlFocusChanged() override;
    void ReleaseMouseCapture() override;
    bool HasFocusedControls() override;
    bool AllRecordsVisible() override;
    void BeginDragAndDrop() override;
    void EndDragAndDrop(bool AAccepted) override;
    void BeforeStartDrag() override;
    bool CanDrag(int X, int Y) override;
    void DragDrop(TObject* ASource, int X, int Y) override;
    void DragOver(TObject* ASource, int X, int Y, TDragState AState, bool& AAccept) override;
    void EndDrag(TObject* ATarget, int X, int Y) override;
    void StartDrag(TDragObject*& ADragObject) override;
    void KeyDown(Word& AKey, TShiftState AShift) override;
    void DoKeyDown(Word& AKey, TShiftState AShift) override;
    // Characters go to the incremental search, then to the focused record
    // unless its key-down already acted on this key.
    void KeyPress(char& AKey) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y) override;
    void MouseMove(TShiftState AShift, int X, int Y) override;
    void MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y) override;

    // --- introduced, in slot order ------------------------------------------
    virtual void AfterLayout();
    virtual void BeforeLayout();
    virtual bool CanAppend();
    virtual bool CanDelete(bool ACheckOptions);
    virtual bool CanEditFocusedItem();
    virtual bool CanHideHorzScrollBar() { return true; }
    virtual bool CanInsert(bool ACheckOptions);
    virtual void CheckEditor();
    virtual void RecheckTopRecordIndex();
    virtual void CheckTopRecordIndex(Integer& AIndex);
    virtual void FocusedItemChanged(TcxCustomGridTableItem* APrevFocusedItem);
    virtual bool MustCancelOnExit();
    virtual TcxCustomGridRecord* GetFocusedRecord();
    virtual bool IsRecordsHorizontal() { return false; }
    virtual Integer GetMaxTopRecordIndex();
    virtual Integer GetScrollBarOffsetBegin();
    virtual Integer GetScrollBarOffsetEnd();
    virtual Integer GetScrollBarPosition();
    virtual Integer GetScrollBarRecordCount();
    virtual Integer GetVisibleRecordCount(Integer AFirstRecordIndex, bool ACalculateDown = true);
    virtual void SetFocusedRecord(TcxCustomGridRecord* Value);
    virtual void SetScrollBarPosition(Integer Value);
    virtual bool IsMultiSelecting(bool ACheckFocused = true);
    virtual bool IsSelectionHitTest(TcxCustomGridHitTest* AHitTest);
    virtual bool MustSelectOnKey(Word AKey, TShiftState AShift, bool AFocusedRecordChanged);
    virtual void CancelPendingSelection();
    virtual void InvalidateFocusedRecord();
    virtual void InvalidateSelection();
    virtual bool IsSelectionKey(Word AKey, TShiftState AShift, bool AFocusedRecordChanged);
    virtual void SelectOnKey(Word AKey, TShiftState AShift);
    virtual void SelectOnMouseDown(TcxGridRecordHitTest* AHitTest, TShiftState AShift);
    virtual void SelectOnMouseUp(TcxGridRecordHitTest* AHitTest, TShiftState AShift);
    virtual void FocusNextPage(bool ASyncSelection = true);
    virtual void FocusPrevPage(bool ASyncSelection = true);
    // Which keys an open in-place editor passes on to the grid.
    virtual bool IsKeyForController(Word AKey, TShiftState AShift);
    virtual void ScrollPage(bool AForward);
    virtual void ScrollRecords(bool AForward, Integer ACount);
    virtual void ScrollPageDown();
    virtual void ScrollPageUp();
    // False when the point gives no direction.
    virtual bool GetPullFocusingDirection(int X, int Y, bool& AForward);
    // 0 none, else a content scrolling direction (1 left, 2 right, 3 up, 4 down).
    virtual Byte GetDragScrollDirection(int X, int Y);
    // A new object the caller owns, or nil.
    virtual TcxCustomGridDragOpenInfo* GetDragOpenInfo(TcxCustomGridHitTest* AHitTest);
    virtual TcxCustomGridTableItem* GetIncSearchItem();
    virtual void IncSearchKeyDown(Word& AKey, TShiftState AShift);
    virtual TcxGridEditingControllerClass GetEditingControllerClass() { return TcxGridEditingController::ClassRef(); }
    virtual Integer FindNextItem(Integer AFromIndex, bool AGoForward, bool& ACycled, bool ACycle);
    virtual void CreateNewRecord(bool AAppend);
    virtual void DeleteRecords();
    virtual void MakeItemVisible(TcxCustomGridTableItem* AItem) { (void)AItem; }
    virtual void MakeRecordVisible(TcxCustomGridRecord* ARecord);

    // --- focus --------------------------------------------------------------
    TcxCustomGridTableItem* GetFocusedItem() const { return FFocusedItem; }
    // An item that cannot take the focus is ignored.
    virtual void SetFocusedItem(TcxCustomGridTableItem* Value);
    Integer GetFocusedItemIndex() const;
    Integer GetFocusedRecordIndex() const;
    // False when the record cannot be focused or the data controller refuses.
    bool SetFocusedRecordIndex(Integer Value);
    bool FocusRecord(Integer AIndex, bool ASyncSelection);
    // The next item after AFromIndex (a visible index) that can take the
    // focus; with ACycle, a wrap moves to the next or previous record.
    virtual bool FocusNextItem(Integer AFromIndex, bool AGoForward, bool ACycle = false,
                               bool AUnconditional = false);
    virtual void FocusFirstItem();
    bool FocusNextCell(bool AGoForward, bool ANoRecordMove = false);
    bool FocusNextRecord(Integer AFromIndex, bool AGoForward, bool AIntoDetail, bool ACycle);
    void FocusNextRecordAndSelect(Integer AFromIndex, bool AGoForward, bool ASyncSelection, bool AIntoDetail,
                                  bool ACycle);
    // The next record from AFromIndex that can take the focus, -1 when none.
    Integer FindNextRecord(Integer AFromIndex, bool AGoForward, bool& ACycled, bool ACycle);
    // Whether a record that can take the focus lies before (after) the
    // focused one.
    bool IsFirstRecordFocused();
    bool IsLastRecordFocused();
    void MakeFocusedItemVisible();
    void MakeFocusedRecordVisible();

    // --- record navigation (keys and the record navigator) -----------------
    void GoToFirst();
    void GoToLast(bool AIntoDetail = false);
    void GoToNext(bool AIntoDetail = false, bool ASyncSelection = true);
    void GoToPrev(bool AIntoDetail = false, bool ASyncSelection = true);

    // --- top record and scrolling -------------------------------------------
    Integer GetTopRecordIndex() const { return FTopRecordIndex; }
    // Checked: kept inside the records (and the data set, in grid mode).
    void SetTopRecordIndex(Integer Value);
    void InternalSetTopRecordIndex(Integer Value);

    // --- selection ------------------------------------------------------------
    bool GetMultiSelect() const;
    Integer GetSelectedRecordCount() const;
    TcxCustomGridRecord* GetSelectedRecords(Integer AIndex) const;
    virtual void ChangeRowSelection(Integer ARowIndex, bool ASelected);
    virtual void SetSelectionAnchor(Integer ARowIndex);
    void SelectFromAnchor(bool AUnselect);
    void ToggleFocusedRecordSelection();
    void SelectFocusedRecordOnly();
    void SyncSelection(bool ASelectOnly);
    void ClearSelection();
    void UnselectFocusedRecordOnExit(TcxCustomGridRecord* ARecord);

    // --- incremental search --------------------------------------------------
    bool GetIsIncSearching() const;
    TcxCustomGridTableItem* GetIncSearchingItem() const;
    AnsiString GetIncSearchText() const;
    AnsiString GetIncSearchingText() const { return GetIncSearchText(); }
    void SetIncSearchingText(const AnsiString& Value);
    virtual void CancelIncSearching();

    // --- in-place editing ------------------------------------------------------
    // Made on first use: the constructor cannot reach a descendant's class getter.
    TcxGridEditingController* GetEditingController() const;
    bool IsEditing() const { return GetEditingController()->IsEditorOpen(); }
    // Closes the open editor; False when its value does not validate.
    bool CloseEditor(bool AAccept);
    void OpenEditor();

    // --- state the records and the layout read -------------------------------
    TcxCustomGridRecord* GetDragHighlightedRecord() const { return FDragHighlightedRecord; }
    // Repaints the old and the new record.
    void SetDragHighlightedRecord(TcxCustomGridRecord* Value);
    TcxCustomGridTableItem* GetItemBeingSized() const { return FItemBeingSized; }
    void SetItemBeingSized(TcxCustomGridTableItem* Value) { FItemBeingSized = Value; }
    bool GetAllowCheckEditor() const { return FAllowCheckEditor; }
    void SetAllowCheckEditor(bool Value) { FAllowCheckEditor = Value; }
    bool GetKeyFromEditor() const { return FKeyFromEditor; }
    void SetKeyFromEditor(bool Value) { FKeyFromEditor = Value; }
    bool GetIsPullFocusing() const { return FPullFocusing; }
    bool GetIsGridModeBufferCheckPending() const { return FGridModeBufferCheckTimer != nullptr; }
    TTimer* GetDragScrollTimer() const { return FDragScrollTimer; }
    TTimer* GetPullFocusingTimer() const { return FPullFocusingTimer; }
    // An editor opening or closing makes a pending reopen after the paint moot.
    void ClearCheckEditorPending() { FCheckEditorPending = false; }
    // The record whose Index is the row; the new-item record for -1 when shown.
    TcxCustomGridRecord* RecordOfRow(Integer ARowIndex) const;

protected:
    // Whether the layout asked for the grid-mode buffer to be fitted again;
    // answering takes the request.
    virtual bool TakeGridModeBufferRequest() { return true; }
    bool IsGridMode() const;
    // The record under a client point, nil when none.
    TcxCustomGridRecord* GetRecordAt(int X, int Y);

private:
    void StopPullFocusing();
    void StopDragScroll();
    void DragScrollTimerHandler(TObject* Sender);
    void PullFocusingTimerHandler(TObject* Sender);
    void GridModeBufferCheckTimerHandler(TObject* Sender);
    void StartGridModeBufferCheck();
    void StopGridModeBufferCheck();
    void DoFocusRecordOnDrag(int X, int Y);
    bool FocusBeyondDetail(bool AGoForward, bool AIntoDetail);

    bool FAllowCheckEditor = true;
    bool FKeyFromEditor = false;
    bool FCheckEditorPending = false;
    bool FCheckingTopIndex = false;
    TPoint FPullFocusingLastPoint{-1, -1};
    Byte FDragScrollDirection = 0;
    TTimer* FDragScrollTimer = nullptr;
    TTimer* FPullFocusingTimer = nullptr;
    TcxCustomGridRecord* FDragHighlightedRecord = nullptr;
    bool FSwallowNextSpace = false;
    mutable TcxGridEditingController* FEditingController = nullptr;
    TcxCustomGridTableItem* FFocusedItem = nullptr;
    bool FProcessFocusChange = true;
    TcxCustomGridTableItem* FItemBeingSized = nullptr;
    TTimer* FGridModeBufferCheckTimer = nullptr;
    bool FNoFetch = false;
    bool FPullFocusing = false;
    bool FPullFocusingForward = false;
    bool FMouseSelectionPending = false;
    Integer FMouseSelectionRowIndex = -1;
    Integer FTopRecordIndex = -1;
};

// The drag-and-drop objects of a table view reach its controller, the view
// and its view info through these.
class TcxCustomGridTableDragAndDropObject : public TcxCustomGridDragAndDropObject {
    K_CLASS(TcxCustomGridTableDragAndDropObject, TcxCustomGridDragAndDropObject)
public:
    using TcxCustomGridDragAndDropObject::TcxCustomGridDragAndDropObject;
    // Nil when the control is not a table view's site.
    TcxCustomGridTableView* GetTableView() const;
    TcxCustomGridTableController* GetTableController() const;
    TcxCustomGridTableViewInfo* GetTableViewInfo() const;
};
