/*
 * Builds the grid that lists saved copies and marks its focused cell while the grid has the
 * keyboard focus. The base class stores the focused row and column from the grid's events, uses
 * the view's Tag as the "grid is entered" flag, and changes brush and font when that cell is
 * drawn. TSavedCopyView creates grid, level, view and columns, binds them to a data source, and
 * only then attaches the highlight. Later data changes repair a focus lost to a filter and report
 * the record count. Event handlers run through Guarded, so their errors end in the log.
 */
#include "core/SavedCopyView.h"

#include "core/EventLog.h"
#include "core/FocusedColumnStyle.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"
#include "ui/data/cxDataFilter.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridComponentMeta.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxNavigatorControlButtons.h"

const char* const SavedCopyColumnCaptions[3] = {" Date", " Name", " Description"};

// The log is borrowed and may be null; Guarded tests it before writing.
TFocusedCellHighlight::TFocusedCellHighlight(TComponent* AOwner, TEventLog* Log)
    : TComponent(AOwner), FLog(Log) {}

// Takes over these five events of grid and view, replacing handlers set earlier. Both pointers
// must be non-null. Tag starts at 0, so nothing is highlighted until the grid is entered.
void TFocusedCellHighlight::Attach(TcxGrid* Grid, TcxGridDBTableView* View) {
    FGrid = Grid;
    FView = View;
    // Told when either goes, whoever owns them.
    Grid->FreeNotification(this);
    View->FreeNotification(this);
    View->SetTag(0);
    Grid->SetOnEnter(TNotifyEvent(this, &TFocusedCellHighlight::GridEnter));
    Grid->SetOnExit(TNotifyEvent(this, &TFocusedCellHighlight::GridExit));
    View->OnFocusedItemChanged =
        TcxGridFocusedItemChangedEvent(this, &TFocusedCellHighlight::FocusedItemChanged);
    View->OnFocusedRecordChanged =
        TcxGridFocusedRecordChangedEvent(this, &TFocusedCellHighlight::FocusedRecordChanged);
    View->OnCustomDrawCell =
        TcxGridTableDataCellCustomDrawEvent(this, &TFocusedCellHighlight::CustomDrawCell);
}

// The grid, view and style can be destroyed before this object. Their pointers are cleared here,
// and the handlers test FView before using it.
void TFocusedCellHighlight::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove) {
        if (AComponent == FGrid) FGrid = nullptr;
        if (AComponent == FView) FView = nullptr;
        if (AComponent == FColumnStyle) FColumnStyle = nullptr;
    }
    TComponent::Notification(AComponent, Operation);
}

// Runs Body at once, on the caller's stack, so lambdas may capture by reference. Exceptions of the
// two types below stop here, with or without a log; anything else passes through. What names the
// event in the log line.
void TFocusedCellHighlight::Guarded(const char* What, const std::function<void()>& Body) {
    try {
        Body();
    } catch (const Exception& E) {
        // A grid handler's error would break the painting or the navigation
        // that raised the event; the log keeps it.
        if (FLog != nullptr)
            FLog->LogEvent(AnsiString(" GRID ERROR> ") +
                           (FView != nullptr ? FView->GetName() : AnsiString()) + " " + What + ": " +
                           E.GetMessage());
    } catch (const std::exception& E) {
        if (FLog != nullptr) FLog->LogEvent(AnsiString(" GRID ERROR> ") + What + ": " + E.what());
    }
}

void TFocusedCellHighlight::Refresh() {
    // Laid out again: a cell keeps the colours its last custom drawing gave
    // it until its view info is rebuilt.
    if (FView != nullptr) FView->InvalidateWithClones(true);
}

// Reads the focus from the controller because entering the grid need not raise a focus change.
// With no focused item or record the old index stays, unlike in the change handlers, which store
// -1.
void TFocusedCellHighlight::TakeFocus() {
    if (FView == nullptr) return;
    TcxCustomGridTableController* C = FView->GetController();
    if (TcxCustomGridTableItem* Item = C->GetFocusedItem()) FFocusedColumn = Item->GetIndex();
    if (TcxCustomGridRecord* Record = C->GetFocusedRecord()) FFocusedRow = Record->GetIndex();
}

void TFocusedCellHighlight::GridEnter(TObject*) {
    Guarded("enter", [this] {
        if (FView == nullptr) return;
        // The flag and the focus are set before Refresh, because the redraw it causes decides by
        // both of them.
        FView->SetTag(1);
        TakeFocus();
        Refresh();
    });
}

void TFocusedCellHighlight::GridExit(TObject*) {
    Guarded("exit", [this] {
        if (FView == nullptr) return;
        // Only the flag is cleared. The stored row and column stay, but CustomDrawCell stops at
        // Tag 0 and the cell returns to its normal look.
        FView->SetTag(0);
        Refresh();
    });
}

void TFocusedCellHighlight::FocusedItemChanged(TcxCustomGridTableView*, TcxCustomGridTableItem*,
                                               TcxCustomGridTableItem* AFocusedItem) {
    Guarded("focused column", [&] {
        // -1 stands for no focused column. No cell has that index, so nothing is highlighted until
        // a column gets the focus again.
        FFocusedColumn = AFocusedItem != nullptr ? AFocusedItem->GetIndex() : -1;
        SetFocusedColumnStyle(FView, AFocusedItem, FColumnStyle);
        Refresh();
    });
}

void TFocusedCellHighlight::FocusedRecordChanged(TcxCustomGridTableView*, TcxCustomGridRecord*,
                                                 TcxCustomGridRecord* AFocusedRecord, bool) {
    Guarded("focused record", [&] {
        FFocusedRow = AFocusedRecord != nullptr ? AFocusedRecord->GetIndex() : -1;
        Refresh();
    });
}

// The last parameter is left untouched, so the grid goes on to paint the cell itself with the
// changed brush and font. With focus at row 2, column 1, only the cell whose record index is 2 and
// item index is 1 passes the tests.
void TFocusedCellHighlight::CustomDrawCell(TcxCustomGridTableView* Sender, TcxCanvas* ACanvas,
                                           TcxGridTableDataCellViewInfo* AViewInfo, bool&) {
    Guarded("draw", [&] {
        if (Sender == nullptr || Sender->GetTag() <= 0 || AViewInfo == nullptr) return;
        TcxCustomGridRecord* Record = AViewInfo->GetGridRecord();
        TcxCustomGridTableItem* Item = AViewInfo->GetItem();
        if (Record == nullptr || Item == nullptr) return;
        // A sort moves the focused record to another row without a change
        // of focus: its row is taken as it is now.
        if (TcxCustomGridRecord* Focused = Sender->GetController()->GetFocusedRecord())
            FFocusedRow = Focused->GetIndex();
        if (Record->GetIndex() != FFocusedRow || Item->GetIndex() != FFocusedColumn) return;
        // The cell's own painting fills and writes with what is set here.
        ACanvas->SetBrushColor(FocusedCellColor);
        ACanvas->GetFont()->SetStyle(TFontStyles{fsBold});
    });
}

namespace {

// Used when a definition brings no columns of its own. Suffix is appended to the view's name to
// form the column's name, and a null field stands for the definition's NameField, as the tables
// differ in which field holds the name.
const TSavedCopyColumn Columns[3] = {{"date", "DATE", SavedCopyColumnCaptions[0], 80},
                                     {"name", nullptr, SavedCopyColumnCaptions[1], 150},
                                     {"descript", "DESCRIPT", SavedCopyColumnCaptions[2], 150}};

} // namespace

// The grid parts belong to AOwner, not to this object. The order matters: the level joins the grid
// before it receives the view, columns get their fields before the data source is set, and Attach
// comes last, when grid and view both exist.
TSavedCopyView::TSavedCopyView(TComponent* AOwner, TEventLog* Log, const TSavedCopyViewDef& Def,
                               TDataSource* Source)
    : TFocusedCellHighlight(AOwner, Log) {
    SetName(AnsiString(Def.ViewName) + "Highlight");
    FGrid = cxCreateGridComponent<TcxGrid>(AOwner);
    FGrid->SetName(Def.GridName);
    if (Def.Editing) {
        FGrid->SetHint(SavedCopyHint);
        FGrid->SetShowHint(true);
    }
    FGrid->SetTabStop(true);
    FLevel = new TcxGridLevel(AOwner);
    FLevel->SetName(AnsiString(Def.GridName) + "Level");
    FGrid->GetRootLevel()->AddChild(FLevel);
    FView = cxCreateGridComponent<TcxGridDBTableView>(AOwner);
    FView->SetName(Def.ViewName);
    FLevel->SetGridView(FView);
    // Attach asks for notice about the grid and the view only, so the level needs its own request
    // for Notification to clear FLevel.
    FLevel->FreeNotification(this);

    TcxGridDBDataController* D = FView->GetDataController();
    // Records are told apart by their IDX value, so the source's dataset must have that field with
    // a different number in every record.
    D->SetKeyFieldNames("IDX");
    const std::span<const TSavedCopyColumn> Shown = Def.Columns.empty() ? std::span(Columns) : Def.Columns;
    for (const TSavedCopyColumn& C : Shown) {
        auto* Column = static_cast<TcxGridDBColumn*>(FView->CreateColumn());
        Column->SetName(AnsiString(Def.ViewName) + C.Suffix);
        Column->GetDataBinding()->SetFieldName(C.Field != nullptr ? C.Field : Def.NameField);
        Column->SetCaption(C.Caption);
        Column->SetWidth(C.Width);
        // The null test comes first so that no string is built from a null pointer. The comparison
        // is case-sensitive: a column naming the field "descript" would not get the memo editor.
        if (C.Field == nullptr || AnsiString(C.Field) != "DESCRIPT") continue;
        SetDescriptionColumn(Column);
    }
    // Bound once the columns have their fields (they then show the records).
    D->SetDataSource(Source);

    SetArchiveListOptions(FView, Def.Editing);
    D->OnDataChanged = TcxDataControllerNotifyEvent(this, &TSavedCopyView::DataControllerDataChanged);

    Attach(FGrid, FView);
}

void TSavedCopyView::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent == FLevel) FLevel = nullptr;
    TFocusedCellHighlight::Notification(AComponent, Operation);
}

// Gives 0 once the view has been destroyed, so callers need no test of their own.
Integer TSavedCopyView::GetRecordCount() const {
    return FView != nullptr ? FView->GetDataController()->GetRecordCount() : 0;
}

// Calls the new handler straight away through the data-changed path, so buttons that depend on the
// count are right before the first change. An empty handler switches the reports off.
void TSavedCopyView::SetOnRecordCountChanged(std::function<void(Integer RecordCount)> Handler) {
    FOnRecordCountChanged = std::move(Handler);
    DataControllerDataChanged(nullptr);
}

void TSavedCopyView::DataControllerDataChanged(TcxCustomDataController*) {
    // The buttons it enables may already be gone while the window closes.
    if (Owner() != nullptr && Owner()->IsDestroying()) return;
    if (FView == nullptr) return;
    Guarded("data changed", [this] {
        // A filter that leaves out the focused record leaves the list with no
        // focused row while the table stays on the hidden record (the preview
        // and the navigator would go on with it): the first row shown takes
        // the focus, and the table follows it.
        TcxCustomDataController* D = FView->GetDataController();
        // Focus moves only when no edit is under way, a filter is active, rows are shown and none
        // has the focus. For example, four rows with focused index -1 lead to row 0; with no rows
        // there is nothing to focus. FRefocusing stops a data change raised by the move itself
        // from starting another, and the guard resets it even after an exception.
        if (!FRefocusing && D->GetEditState() == 0 && D->GetFilter()->GetActive() && D->GetRowCount() > 0 &&
            D->GetFocusedRowIndex() < 0) {
            FRefocusing = true;
            ScopeGuard Done([this] { FRefocusing = false; });
            D->ChangeFocusedRowIndex(0);
        }
        // Reported on every pass, even when the count is unchanged, so the handler must tolerate
        // repeats. Its exceptions are logged by Guarded.
        if (FOnRecordCountChanged) FOnRecordCountChanged(GetRecordCount());
    });
}

// Editing governs changes to cells only. With either value records can be deleted, but not
// inserted or appended.
void SetArchiveListOptions(TcxGridDBTableView* View, bool Editing) {
    TcxGridTableOptionsView* O = View->GetOptionsView();
    O->SetGroupByBox(false);
    O->SetNavigator(true);
    O->SetColumnAutoWidth(true);
    View->GetOptionsBehavior()->SetIncSearch(true);
    View->GetOptionsData()->SetInserting(false);
    View->GetOptionsData()->SetAppending(false);
    View->GetOptionsData()->SetDeleting(true);
    // The grid itself asks nothing before deleting, so a question to the user has to come from
    // elsewhere.
    View->GetOptionsData()->SetDeletingConfirmation(false);
    View->GetOptionsData()->SetEditing(Editing);
    View->GetNavigatorButtons()->GetInsert()->SetVisible(false);
    View->GetOptionsBehavior()->SetNavigatorHints(true);
    View->GetOptionsBehavior()->SetPullFocusing(true);
    O->SetHeaderEndEllipsis(true);
    O->SetGridLineColor(clGray);
    O->SetNewItemRowSeparatorColor(clGray);
    O->SetRowSeparatorColor(clGray);
    // The list sits flush in its page or panel.
    if (TcxCustomGrid* Grid = View->GetControl()) {
        Grid->SetBorderStyle(cxcbsNone);
        Grid->SetBevelInner(bvNone);
        Grid->SetBevelOuter(bvNone);
    }
}

// The class must be set first: it makes GetProperties return blob properties, which the unchecked
// cast below relies on. The text is then shown in the cell itself and edited as a memo.
void SetDescriptionColumn(TcxGridColumn* Column) {
    Column->SetPropertiesClass(TcxBlobEditProperties::ClassRef());
    auto* P = static_cast<TcxBlobEditProperties*>(Column->GetProperties());
    P->SetBlobEditKind(bekMemo);
    P->SetBlobPaintStyle(bpsText);
    P->ImmediatePost = true;
}
