// The controller of a table view as its records and items need it: the
// focused item, the focused record (the data controller's focused row), the
// top record, the incremental search and the drag-highlighted record, and
// the record movements the navigator asks for. The keyboard, mouse and
// editing behaviour build on it.
#pragma once

#include "ui/grid/cxCustomGridController.h"

class TcxCustomGridTableController : public TcxCustomGridController {
    K_CLASS(TcxCustomGridTableController, TcxCustomGridController)
public:
    explicit TcxCustomGridTableController(TcxCustomGridView* AGridView) : TcxCustomGridController(AGridView) {}

    TcxCustomGridTableView* GetTableView() const;
    TcxCustomDataController* GetTableDataController() const;

    // --- focus ----------------------------------------------------------------
    TcxCustomGridTableItem* GetFocusedItem() const { return FFocusedItem; }
    // An item that cannot take the focus is ignored.
    virtual void SetFocusedItem(TcxCustomGridTableItem* Value);
    // The next item after AFromVisibleIndex that can take the focus
    // (backward with AGoForward False), without cycling; False when none.
    virtual bool FocusNextItem(Integer AFromVisibleIndex, bool AGoForward);
    virtual void FocusFirstItem();
    TcxCustomGridRecord* GetFocusedRecord() const;
    virtual void SetFocusedRecord(TcxCustomGridRecord* Value);
    Integer GetFocusedRecordIndex() const;
    virtual void ChangeRowSelection(Integer ARowIndex, bool ASelected);
    virtual void SetSelectionAnchor(Integer ARowIndex);
    // Whether a record that can take the focus lies before (after) the
    // focused one.
    bool IsFirstRecordFocused();
    bool IsLastRecordFocused();
    virtual void MakeRecordVisible(TcxCustomGridRecord* ARecord) { (void)ARecord; }
    virtual void MakeFocusedRecordVisible();

    // --- navigation -------------------------------------------------------------
    virtual void GoToFirst();
    virtual void GoToLast();
    virtual void GoToNext();
    virtual void GoToPrev();
    virtual void FocusNextPage();
    virtual void FocusPrevPage();
    virtual void CreateNewRecord(bool AAtEnd);
    virtual void DeleteRecords();
    virtual bool CanDelete(bool ACheckOptions);
    virtual bool CanInsert(bool ACheckOptions);
    virtual bool CanEditFocusedItem();

    // --- state the records and the layout read -------------------------------
    Integer GetTopRecordIndex() const { return FTopRecordIndex; }
    virtual void SetTopRecordIndex(Integer Value);
    bool GetIsIncSearching() const { return FIncSearchItem != nullptr; }
    TcxCustomGridTableItem* GetIncSearchingItem() const { return FIncSearchItem; }
    const AnsiString& GetIncSearchText() const { return FIncSearchText; }
    virtual void CancelIncSearching();
    TcxCustomGridRecord* GetDragHighlightedRecord() const { return FDragHighlightedRecord; }
    void SetDragHighlightedRecord(TcxCustomGridRecord* Value) { FDragHighlightedRecord = Value; }
    TcxCustomGridTableItem* GetItemBeingSized() const { return FItemBeingSized; }
    void SetItemBeingSized(TcxCustomGridTableItem* Value) { FItemBeingSized = Value; }
    bool GetAllowCheckEditor() const { return FAllowCheckEditor; }
    void SetAllowCheckEditor(bool Value) { FAllowCheckEditor = Value; }
    // The item whose cell is edited in place; the in-place editing builds
    // on these.
    TcxCustomGridTableItem* GetEditingItem() const { return FEditingItem; }
    virtual void SetEditingItem(TcxCustomGridTableItem* Value);
    virtual void OpenEditorByKey(char AKey) { (void)AKey; }
    // The mouse opens the focused cell's editor at P (client coordinates).
    virtual void OpenEditorByMouse(TShiftState AShift, TPoint P) { (void)AShift, (void)P; }
    // A second click on a focused cell opens its editor after the double-click time.
    virtual void StartEditorOpenTimer(TcxCustomGridTableItem* AItem) { (void)AItem; }
    // The open editor moves to its cell's edit bounds.
    virtual void PlaceEditor() {}
    // Characters go to the incremental search, then to the focused record
    // unless its key-down already acted on this key.
    void KeyPress(char& AKey) override;
    virtual void CheckEditor() {}
    virtual void BeforeLayout() {}
    virtual void AfterLayout() {}
    virtual void RecheckTopRecordIndex() {}
    // The record whose Index is the row; the new-item record for -1 when shown.
    TcxCustomGridRecord* RecordOfRow(Integer ARowIndex) const;

private:
    TcxCustomGridTableItem* FFocusedItem = nullptr;
    Integer FTopRecordIndex = 0;
    TcxCustomGridTableItem* FIncSearchItem = nullptr;
    AnsiString FIncSearchText;
    TcxCustomGridRecord* FDragHighlightedRecord = nullptr;
    TcxCustomGridTableItem* FItemBeingSized = nullptr;
    TcxCustomGridTableItem* FEditingItem = nullptr;
    bool FAllowCheckEditor = true;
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
