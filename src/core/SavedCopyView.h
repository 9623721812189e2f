// The list of saved copies a page shows (preferences, universal settings,
// modes): a grid with one data-set-bound table view over a memory mirror,
// columns " Date", " Name" and " Description" (the description a memo
// edited in a drop-down), key IDX, the navigator with delete and without
// confirmation, no inserting, incremental search and in-grid editing.
//
// The focused-cell highlight every grid view of the main window shares
// lives here too (TFocusedCellHighlight): entering the grid sets the view's
// Tag to 1 and leaving it 0; while the Tag is above 0 the focused cell is
// drawn bold on 0xE3F0E3 by the view's custom-draw event, and the focused
// column takes the window's column style for its content while the others
// have theirs cleared (FocusedColumnStyle.h). The focused cell is compared by the record's row
// index, not by its position among the rows on screen, so a scrolled grid
// marks the right row; the row is the focused record's as it is drawn, so
// a sorted grid marks the row it shows selected. An error raised inside these handlers (or inside the
// page's data-changed hook) must not escape into the grid's painting or
// navigation: it is swallowed and written to the event log.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/DrawDefs.h"

#include <functional>
#include <span>

class TDataSource;
class TEventLog;
class TWinControl;
class TcxCanvas;
class TcxCustomDataController;
class TcxCustomGridRecord;
class TcxCustomGridTableItem;
class TcxCustomGridTableView;
class TcxCustomStyle;
class TcxGrid;
class TcxGridColumn;
class TcxGridDBColumn;
class TcxGridDBTableView;
class TcxGridLevel;
class TcxGridTableDataCellViewInfo;

// The highlight's colour (a pale green) behind the focused cell.
constexpr TColor FocusedCellColor = 0xE3F0E3;

// Wires the highlight onto a grid and its view. A component owned by the
// window, created before the grid so that it outlives it: the grid's
// events may fire while the grid is being freed.
class TFocusedCellHighlight : public TComponent {
    K_CLASS(TFocusedCellHighlight, TComponent)
public:
    // Log: where swallowed errors go (may be null).
    TFocusedCellHighlight(TComponent* AOwner, TEventLog* Log);

    // Takes over the grid's OnEnter and OnExit and the view's focus and
    // custom-draw events. Requires: the view belongs to the grid.
    void Attach(TcxGrid* Grid, TcxGridDBTableView* View);

    Integer GetFocusedColumnIndex() const { return FFocusedColumn; }
    // The content style the focused column takes (null: none); a style of
    // the window's style repository, forgotten when it goes.
    TcxCustomStyle* GetColumnStyle() const { return FColumnStyle; }
    void SetColumnStyle(TcxCustomStyle* Style);
    Integer GetFocusedRowIndex() const { return FFocusedRow; }

    // The handlers (the grid and view events call these).
    void GridEnter(TObject* Sender);
    void GridExit(TObject* Sender);
    void FocusedItemChanged(TcxCustomGridTableView* Sender, TcxCustomGridTableItem* APrevFocusedItem,
                            TcxCustomGridTableItem* AFocusedItem);
    void FocusedRecordChanged(TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrevFocusedRecord,
                              TcxCustomGridRecord* AFocusedRecord, bool ANewItemRecordFocusingChanged);
    void CustomDrawCell(TcxCustomGridTableView* Sender, TcxCanvas* ACanvas,
                        TcxGridTableDataCellViewInfo* AViewInfo, bool& ADone);

    // Runs Body; an error it raises is logged under the view's name and
    // dropped. Also for the pages' own grid hooks.
    void Guarded(const char* What, const std::function<void()>& Body);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TcxGrid* FGrid = nullptr;
    TcxGridDBTableView* FView = nullptr;

private:
    void Refresh();
    // The view's current focus, for a grid entered without a focus change.
    void TakeFocus();

    TEventLog* FLog;
    TcxCustomStyle* FColumnStyle = nullptr;
    Integer FFocusedColumn = -1;
    Integer FFocusedRow = -1;
};

// One column of a list: its name after the view's, its field (null: the
// list's name field), caption and width. A "DESCRIPT" column is a memo.
struct TSavedCopyColumn {
    const char* Suffix;
    const char* Field;
    const char* Caption;
    Integer Width;
};

// What one list is called in the window and which field names its copies.
struct TSavedCopyViewDef {
    const char* GridName;  // "gridPreferences"
    const char* ViewName;  // "ViewPreferences"
    const char* NameField; // "ID" (preferences, universal settings) or "NAME"
    // Empty: " Date", " Name", " Description".
    std::span<const TSavedCopyColumn> Columns = {};
    // Edited in the grid (ENTER edits, as the hint says), or only listed.
    bool Editing = true;
};

// The column captions, left to right (their blanks are the window's own).
extern const char* const SavedCopyColumnCaptions[3];
constexpr const char* SavedCopyHint = "press ENTER to edit selected value";

class TSavedCopyView : public TFocusedCellHighlight {
    K_CLASS(TSavedCopyView, TFocusedCellHighlight)
public:
    // Creates the grid (named Def.GridName), its level and view (Def.ViewName)
    // and the view's three columns, all owned by AOwner, bound to Source.
    // The caller places the grid (a page table's Custom item: the builder
    // names, parents and lays it out); it is placed only once built, since
    // laying out a grid on a hidden window would move the keyboard focus.
    TSavedCopyView(TComponent* AOwner, TEventLog* Log, const TSavedCopyViewDef& Def, TDataSource* Source);

    TcxGrid* GetGrid() const { return FGrid; }
    TcxGridDBTableView* GetView() const { return FView; }
    TcxGridLevel* GetLevel() const { return FLevel; }
    // The records the view holds (the pages enable Load and Save by it).
    Integer GetRecordCount() const;

    // Runs after every change of the view's data with its record count; the
    // page's Load (and Save) buttons follow it. Called once when set.
    void SetOnRecordCountChanged(std::function<void(Integer RecordCount)> Handler);

    void DataControllerDataChanged(TcxCustomDataController* Sender);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TcxGridLevel* FLevel = nullptr;
    std::function<void(Integer)> FOnRecordCountChanged;
    bool FRefocusing = false;
};

// The options every list of the window's archives shares: no group-by box,
// the navigator without its insert button, automatic column widths,
// incremental search, no inserting, deleting without confirmation, and
// in-grid editing when Editing.
void SetArchiveListOptions(TcxGridDBTableView* View, bool Editing);

// A description memo's column: its text shown, edited in a drop-down memo
// whose accepted text is posted at once.
void SetDescriptionColumn(TcxGridColumn* Column);
