/*
 * Drives a table view of the grid: turns keys, mouse actions, drags and scroll requests into
 * changes of the focused record, the focused item, the selection, the top record and the in-place
 * editor. Focused row, selection and edit state live in the data controller; the class itself
 * holds the focused item, the top index, the timers and the state of a running mouse action. Keys
 * go through search, then the focused record, then the controller's own handling, and the
 * selection is brought into line last. Event handlers and data changes may free the view, so
 * longer paths hold a TViewWatch and test it before going on.
 */
#include "ui/grid/cxCustomGridTableController.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/data/cxDataSearch.h"
#include "ui/editframework/cxEdit.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridSite.h"

#include <memory>

// Title and question texts of the delete confirmation; DeleteRecords picks the question by whether
// the selection or the focused record is about to go.
const TResStringRec scxGridConfirmDelete = {0, "scxGridConfirmDelete", "Confirm"};
const TResStringRec scxGridDeletingFocusedConfirmationText = {0, "scxGridDeletingFocusedConfirmationText",
                                                              "Delete record?"};
const TResStringRec scxGridDeletingSelectedConfirmationText = {0, "scxGridDeletingSelectedConfirmationText",
                                                               "Delete all selected records?"};

namespace {

// Holds the view while code runs that may free it: Alive() turns False
// once the view is gone.
class TViewWatch {
public:
    explicit TViewWatch(TcxCustomGridView* AView) : FView(AView) {
        // The address of the FView member is what gets registered, so the view can clear it on
        // destruction and Alive() needs no call into the view.
        if (FView) FView->AddDestroyWatch(&FView);
    }
    ~TViewWatch() {
        // FView is null once the view has gone, and then there is nothing left to unregister from.
        if (FView) FView->RemoveDestroyWatch(&FView);
    }
    // A copy would hold an address that was not registered and would not be cleared with the view,
    // so copying is ruled out.
    TViewWatch(const TViewWatch&) = delete;
    TViewWatch& operator=(const TViewWatch&) = delete;
    bool Alive() const { return FView != nullptr; }

private:
    TcxCustomGridView* FView;
};

// Zero is left out on purpose of the code that uses these values: GetDragScrollDirection answers 0
// for no scrolling, and StopDragScroll resets the stored direction to 0.
constexpr Byte DirLeft = 1, DirRight = 2, DirUp = 3, DirDown = 4;

TcxScrollDirection ToScrollDirection(Byte ADirection) {
    switch (ADirection) {
    case DirLeft: return ssdLeft;
    case DirRight: return ssdRight;
    case DirUp: return ssdUp;
    case DirDown: return ssdDown;
    default: return ssdNone;
    }
}

// Compares Shift, Alt and Ctrl alone and masks out the rest, such as mouse button flags. A state
// of Ctrl plus left button therefore still equals exactly Ctrl, while Ctrl plus Shift does not.
bool IsExactly(TShiftState AShift, TShiftState AWanted) {
    return (AShift * TShiftState{ssShift, ssAlt, ssCtrl}) == AWanted;
}

// Walks Count indexes from FromIndex, wrapping with ACycle, and answers the
// first one the predicate accepts, -1 when none.
template <class TPredicate>
Integer WalkIndexes(Integer AFromIndex, Integer ACount, bool AForward, bool ACycle, bool& ACycled,
                    TPredicate APredicate) {
    // Set to True when the walk runs over an end and starts again at the other one. Callers use it
    // to tell a step within the row from a step past its end.
    ACycled = false;
    if (ACount <= 0) return -1;
    Integer Start;
    // An origin of -1 means that nothing is focused yet. Forward then starts at 0; backward starts
    // at the last index, but just when cycling is allowed, and this start does not count as a
    // wrap. With 5 indexes, backward and cycling, the first one tried is 4 and ACycled stays
    // False.
    if (AFromIndex == -1)
        Start = AForward ? 0 : (ACycle ? ACount - 1 : -1);
    else
        Start = AForward ? AFromIndex + 1 : AFromIndex - 1;
    // Covers two cases of a backward walk without cycling: no origin at all, and an origin of 0,
    // which has nothing before it.
    if (Start == -1 && !AForward && !ACycle) return -1;
    Integer I = Start;
    // The step limit ends the walk even when no index is accepted and the origin is -1, which the
    // index itself can't come back to.
    for (Integer Steps = 0; Steps <= ACount + 1; ++Steps) {
        if (AForward ? I > ACount - 1 : I < 0) {
            // One wrap is allowed. Reaching an end a second time means the whole range was tried
            // without success.
            if (!ACycle || ACycled) return -1;
            I = AForward ? 0 : ACount - 1;
            ACycled = true;
        }
        if (I == AFromIndex && !ACycled) return -1;
        // The predicate is asked before the origin test below, so after a wrap the origin itself
        // can be the answer. With a single acceptable index 0, going forward from 0 with cycling
        // starts at 1, wraps to 0 and returns 0 with ACycled set.
        if (APredicate(I)) return I;
        if (I == AFromIndex) return -1;
        I += AForward ? 1 : -1;
        if (I == Start) return -1;
    }
    return -1;
}

} // namespace

// --- drag opening ------------------------------------------------------------------

bool TcxGridDragOpenInfoExpand::SameTarget(TcxCustomGridDragOpenInfo* AOther) {
    // DragOver creates a fresh info object for each hit on an expand button, so two of them are
    // matched by their record and not by their own address.
    auto* Other = dynamic_cast<TcxGridDragOpenInfoExpand*>(AOther);
    return Other && Other->FGridRecord == FGridRecord;
}

void TcxGridDragOpenInfoExpand::Activate() {
    if (FGridRecord) FGridRecord->Expand(false);
}

// --- construction ------------------------------------------------------------------

TcxCustomGridTableController::TcxCustomGridTableController(TcxCustomGridView* AGridView)
    : TcxCustomGridController(AGridView) {}

// Created on first use and kept until the destructor frees it. The field is filled from a const
// method, hence the casts.
TcxGridEditingController* TcxCustomGridTableController::GetEditingController() const {
    if (!FEditingController)
        FEditingController = const_cast<TcxCustomGridTableController*>(this)->GetEditingControllerClass()->Create(
            const_cast<TcxCustomGridTableController*>(this));
    return FEditingController;
}

// The timers call back into this object, so they are stopped before the rest is taken apart.
TcxCustomGridTableController::~TcxCustomGridTableController() {
    StopGridModeBufferCheck();
    StopPullFocusing();
    StopDragScroll();
    FreeAndNil(FEditingController);
}

TcxCustomGridTableView* TcxCustomGridTableController::GetTableView() const {
    // An unchecked cast: the controller relies on being created for a table view and no other kind
    // of view.
    return static_cast<TcxCustomGridTableView*>(GetGridView());
}

TcxCustomDataController* TcxCustomGridTableController::GetTableDataController() const {
    return GetTableView()->GetDataController();
}

bool TcxCustomGridTableController::IsGridMode() const { return GetTableDataController()->IsGridMode(); }

// --- focused item ---------------------------------------------------------------------

void TcxCustomGridTableController::SetFocusedItem(TcxCustomGridTableItem* Value) {
    // An item that can't take the focus leaves everything as it is. Null is let through and means
    // that no item is focused.
    if (Value && !Value->CanFocus()) return;
    // Focusing the same item again still scrolls it into view, but raises no change event and
    // leaves the editor alone.
    if (FFocusedItem == Value) {
        MakeFocusedItemVisible();
        return;
    }
    // The open editor belongs to the old item, so its value is accepted first. If the editor stays
    // open, for example because it refuses its value, the focus does not move.
    if (FFocusedItem && !CloseEditor(true)) return;
    TcxCustomGridTableItem* Prev = FFocusedItem;
    FFocusedItem = Value;
    // FocusedItemChanged ends in an event of the view whose handler may free it, so the editor
    // check must not run blindly afterwards.
    TViewWatch Watch(GetTableView());
    FocusedItemChanged(Prev);
    if (Watch.Alive()) CheckEditor();
}

// This is the position among the visible items, as FindNextItem expects it, and not the item's
// index in the view. -1 stands for no focused item.
Integer TcxCustomGridTableController::GetFocusedItemIndex() const {
    return FFocusedItem ? FFocusedItem->GetVisibleIndex() : -1;
}

// Runs after FFocusedItem has already been switched, so the old item has to come in as the
// parameter. Both cells of the focused record are repainted, because one loses and the other gains
// the focus look.
void TcxCustomGridTableController::FocusedItemChanged(TcxCustomGridTableItem* APrevFocusedItem) {
    TcxCustomGridTableView* View = GetTableView();
    if (View->GetIsDestroying() || View->IsLoading()) return;
    // A running search belongs to the item it was started on, so it ends when the focus moves to
    // another one.
    CancelIncSearching();
    MakeFocusedItemVisible();
    if (TcxCustomGridRecord* Record = GetFocusedRecord()) {
        if (APrevFocusedItem) Record->Invalidate(APrevFocusedItem);
        if (FFocusedItem) Record->Invalidate(FFocusedItem);
    }
    // Navigators are refreshed just when the view passes between having a focused item and having
    // none; a move from one item to another does not need it.
    if (!APrevFocusedItem || !FFocusedItem) View->RefreshNavigators();
    View->DoFocusedItemChanged(APrevFocusedItem, FFocusedItem);
}

void TcxCustomGridTableController::MakeFocusedItemVisible() { MakeItemVisible(FFocusedItem); }

Integer TcxCustomGridTableController::FindNextItem(Integer AFromIndex, bool AGoForward, bool& ACycled, bool ACycle) {
    TcxCustomGridTableView* View = GetTableView();
    return WalkIndexes(AFromIndex, View->GetVisibleItemCount(), AGoForward, ACycle, ACycled,
                       [View](Integer I) { return View->GetVisibleItem(I)->CanFocus(); });
}

// Both ACycle and AUnconditional let the search wrap, but they differ in what a wrap means. With
// ACycle it also moves to the neighbouring record; with AUnconditional alone it stays in the same
// one. With three focusable items and the focus on index 2, going forward yields index 0, on the
// next record in the first case and on the current record in the second.
bool TcxCustomGridTableController::FocusNextItem(Integer AFromIndex, bool AGoForward, bool ACycle,
                                                 bool AUnconditional) {
    bool Cycled = false;
    const Integer Index = FindNextItem(AFromIndex, AGoForward, Cycled, ACycle || AUnconditional);
    if (Index == -1) return false;
    TcxCustomGridTableItem* Item = GetTableView()->GetVisibleItem(Index);
    if (!ACycle || !Cycled) {
        SetFocusedItem(Item);
        return true;
    }
    TcxCustomDataController* D = GetTableDataController();
    TcxCustomGridRecord* Record = GetFocusedRecord();
    // Wrapping in the new item record means that the entry is complete: it is posted and the focus
    // goes to the found item, without a step to another record.
    if (Record && Record->GetIsNewItemRecord()) {
        D->Post();
        SetFocusedItem(Item);
        return true;
    }
    TViewWatch Watch(GetTableView());
    // The item is focused after the record move and just when the new record has cells. If there
    // is no record to go to, the focused item stays where it was.
    if (FocusNextRecord(GetFocusedRecordIndex(), AGoForward, false, false) && Watch.Alive()) {
        TcxCustomGridRecord* NewRecord = GetFocusedRecord();
        if (NewRecord && NewRecord->GetHasCells()) SetFocusedItem(Item);
    }
    // True even when no record move was possible: an item to go to was found, and that is what the
    // result reports.
    return true;
}

void TcxCustomGridTableController::FocusFirstItem() {
    // Starting at -1 without cycling gives the first item that can take the focus. If there is
    // none, the focused item is cleared.
    if (!FocusNextItem(-1, true, false, false)) SetFocusedItem(nullptr);
}

// Moves by cell where the focused record has cells and cell selection is on; otherwise it moves by
// record, and that needs the cycle option and a caller that allows record moves. Tab and Enter
// both end up here.
bool TcxCustomGridTableController::FocusNextCell(bool AGoForward, bool ANoRecordMove) {
    TcxCustomGridTableView* View = GetTableView();
    TcxCustomGridRecord* Record = GetFocusedRecord();
    const bool CellSelect = View->GetOptionsSelection()->GetCellSelect();
    const bool OnCycle = View->GetOptionsBehavior()->GetFocusCellOnCycle();
    if (Record && Record->GetHasCells() && CellSelect)
        return FocusNextItem(GetFocusedItemIndex(), AGoForward, OnCycle, false);
    if (ANoRecordMove || !OnCycle) return false;
    TViewWatch Watch(View);
    const bool Result = FocusNextRecord(GetFocusedRecordIndex(), AGoForward, false, false);
    if (!Watch.Alive()) return Result;
    Record = GetFocusedRecord();
    // The item search starts from -1, which gives the first item going forward and the last one
    // going backward. Backward from -1 finds nothing unless wrapping is allowed, which is why
    // AUnconditional is True here.
    if (Record && Record->GetHasCells() && CellSelect) FocusNextItem(-1, AGoForward, false, true);
    return Result;
}

// --- focused record ---------------------------------------------------------------------

TcxCustomGridRecord* TcxCustomGridTableController::RecordOfRow(Integer ARowIndex) const {
    TcxCustomGridTableViewData* V = GetTableView()->GetViewData();
    // A negative row does not have to mean that there is no focus: the new item row has no row
    // index and is told apart by its own flag in the data controller.
    if (ARowIndex < 0) return GetTableDataController()->GetNewItemRowFocused() ? V->GetNewItemRecord() : nullptr;
    return V->GetRecordByIndex(ARowIndex);
}

TcxCustomGridRecord* TcxCustomGridTableController::GetFocusedRecord() {
    return RecordOfRow(GetTableDataController()->GetFocusedRowIndex());
}

Integer TcxCustomGridTableController::GetFocusedRecordIndex() const {
    return GetTableDataController()->GetFocusedRowIndex();
}

// The new item record has no usable row index, so it is focused through its own flag; the other
// records go by index, and null becomes -1.
void TcxCustomGridTableController::SetFocusedRecord(TcxCustomGridRecord* Value) {
    TcxCustomDataController* D = GetTableDataController();
    if (Value && Value->GetIsNewItemRecord())
        D->SetNewItemRowFocused(true);
    else
        SetFocusedRecordIndex(Value ? Value->GetIndex() : -1);
}

// Asks the data controller to move the focused row and then makes this view the focused one in the
// grid. False does not prove that the row stayed put, since it is also returned when the follow-up
// is switched off; FocusRecord therefore compares the index itself.
bool TcxCustomGridTableController::SetFocusedRecordIndex(Integer Value) {
    TcxCustomGridTableView* View = GetTableView();
    TcxCustomGridTableViewData* V = View->GetViewData();
    // The check is skipped for an index outside the records, so -1 gets through and can clear the
    // focus.
    if (V->IsRecordIndexValid(Value) && !V->GetRecord(Value)->CanFocus()) return false;
    TcxCustomDataController* D = GetTableDataController();
    const Integer Prev = D->GetFocusedRowIndex();
    TViewWatch Watch(View);
    // With FProcessFocusChange off, the row has been moved already but the steps below are left
    // out. DetailFocused needs this: otherwise the master view would take the focus away from the
    // detail that has just received it.
    if (!D->ChangeFocusedRowIndex(Value) || !Watch.Alive() || !FProcessFocusChange) return false;
    // The focused row may have been scrolled out of sight, so focusing it again brings it back.
    if (Value == Prev) MakeFocusedRecordVisible();
    if (GetFocusedRecord() && View->GetControl()) View->GetControl()->SetFocusedView(View);
    return true;
}

bool TcxCustomGridTableController::FocusRecord(Integer AIndex, bool ASyncSelection) {
    TViewWatch Watch(GetTableView());
    SetFocusedRecordIndex(AIndex);
    if (!Watch.Alive()) return false;
    // Success is judged by where the focus ended up, since SetFocusedRecordIndex may answer False
    // after a move that did happen.
    const bool Result = GetFocusedRecordIndex() == AIndex;
    if (Result && ASyncSelection && IsMultiSelecting(true)) SyncSelection(true);
    return Result;
}

Integer TcxCustomGridTableController::FindNextRecord(Integer AFromIndex, bool AGoForward, bool& ACycled,
                                                     bool ACycle) {
    TcxCustomDataController* D = GetTableDataController();
    TcxCustomGridTableViewData* V = GetTableView()->GetViewData();
    // In grid mode the loaded records are a window on the data. At the edge of the window the
    // search first scrolls the data by one record, so a call can shift what the record indexes
    // stand for.
    if (IsGridMode()) {
        const Integer Count = V->GetRecordCount();
        if (AGoForward && AFromIndex == Count - 1 && !D->IsEOF()) {
            D->Scroll(1);
            // After the window has moved on by one, the origin sits one place lower. With 10
            // loaded records and origin 9 it becomes 8, and the walk starts at 9, where the newly
            // loaded record now is.
            if (!D->IsEOF()) --AFromIndex;
        } else if (!AGoForward && AFromIndex == 0 && !D->IsBOF()) {
            D->Scroll(-1);
            // The mirror case: a record was loaded in front, so the origin moves from 0 to 1 and
            // the walk starts at 0.
            if (!D->IsBOF()) ++AFromIndex;
        }
    }
    return WalkIndexes(AFromIndex, V->GetRecordCount(), AGoForward, ACycle, ACycled,
                       [V](Integer I) { return V->GetRecord(I)->CanFocus(); });
}

// Works in a fixed order: settle the record being edited, handle the jumps to the ends in grid
// mode, enter an open detail, look for a neighbour in this view, and finally append a record or
// leave the detail. The focus may land in another view, so the ways out that follow a move go
// through Finish, which puts the selection of both views in order.
bool TcxCustomGridTableController::FocusNextRecord(Integer AFromIndex, bool AGoForward, bool AIntoDetail,
                                                   bool ACycle) {
    TcxCustomGridTableView* View = GetTableView();
    TViewWatch Watch(View);
    TcxCustomDataController* D = GetTableDataController();
    TcxCustomGrid* Grid = View->GetControl();
    TcxCustomGridRecord* PrevRecord = GetFocusedRecord();
    const bool WasFocusedView = View->IsFocusedView();
    auto Finish = [&](bool AResult) {
        if (!Watch.Alive()) return AResult;
        // When the focus has left this view, the record focused before the move may lose its
        // selection here, and the view that received the focus selects its own focused record.
        if (View->IsFocusedView() != WasFocusedView && WasFocusedView) {
            UnselectFocusedRecordOnExit(PrevRecord);
            if (Grid && Grid->GetFocusedView())
                if (auto* Other = dynamic_cast<TcxCustomGridTableView*>(Grid->GetFocusedView()))
                    Other->GetController()->SyncSelection(true);
        }
        return AResult;
    };
    // Leaving the record: a changed one is posted, an untouched new one is
    // dropped when the move leaves it on the side it was added. What the open
    // editor holds counts as a change, so it is written first.
    if (D->IsEditing()) {
        // Must come before the edit state is read, because writing the editor's value can turn an
        // untouched record into a modified one.
        FEditingController->WriteEditorValue();
        if (!Watch.Alive()) return false;
        // An exact comparison: the insert flag and no other, which means a new record without
        // changes.
        if (D->GetEditState() == dceInsert) {
            // A new record counts as standing at the end when the data is at its end or the origin
            // is the last index. Going back from there, or forward from a record inserted further
            // up, cancels it. The call then ends with True and looks for no further target.
            const bool AtEnd = D->IsEOF() || AFromIndex == View->GetViewData()->GetRecordCount() - 1;
            if (AtEnd != AGoForward) {
                D->Cancel();
                return Finish(true);
            }
        }
        if (D->GetEditState() & dceModified) {
            D->Post();
            if (!Watch.Alive()) return false;
        }
        // Writing and posting may have shifted the rows, so the index passed in by the caller is
        // replaced by the current one.
        AFromIndex = D->GetFocusedRowIndex();
    }
    Integer Target = -1;
    // The first and last loaded records need not be the first and last of the data in grid mode,
    // so a move without an origin goes through the data controller.
    if (IsGridMode() && AFromIndex == -1) {
        if (AGoForward) {
            D->GotoFirst();
            return Finish(Watch.Alive());
        }
        if (ACycle) {
            D->GotoLast();
            return Finish(Watch.Alive());
        }
    }
    TcxCustomGridTableViewData* Data = View->GetViewData();
    // Forward from an open master row goes into its detail.
    if (AGoForward && AIntoDetail && Data->IsRecordIndexValid(AFromIndex))
        if (TcxCustomGridRecord* Child = Data->GetRecord(AFromIndex)->GetFirstFocusableChild()) {
            Child->SetFocused(true);
            return Finish(Watch.Alive());
        }
    bool Cycled = false;
    Target = FindNextRecord(AFromIndex, AGoForward, Cycled, ACycle);
    if (!Watch.Alive()) return false;
    if (Target == -1) {
        // Going forward past the last record adds a new one if the options and the data allow it.
        // CanAppend is False while a record is being inserted, so a second step does not stack up
        // another new record.
        if (AGoForward && View->GetOptionsData()->GetAppending() && CanAppend()) {
            CreateNewRecord(true);
            return Finish(true);
        }
        return Finish(View->IsDetail() && FocusBeyondDetail(AGoForward, AIntoDetail) && Watch.Alive());
    }
    // Backward onto an open master row goes to the end of its detail.
    if (!AGoForward && AIntoDetail)
        if (TcxCustomGridRecord* Child = Data->GetRecord(Target)->GetLastFocusableChild(true)) {
            Child->SetFocused(true);
            return Finish(Watch.Alive());
        }
    // The selection is left alone; callers that want it to follow use FocusNextRecordAndSelect.
    FocusRecord(Target, false);
    return Finish(true);
}

// A detail view's first or last record was left: the move goes on in the
// master view, or back to the master row itself.
bool TcxCustomGridTableController::FocusBeyondDetail(bool AGoForward, bool AIntoDetail) {
    TcxCustomGridTableView* View = GetTableView();
    auto* Master = dynamic_cast<TcxCustomGridTableView*>(View->GetMasterGridView());
    TcxCustomGridRecord* MasterRecord = View->GetMasterRecord();
    if (!Master || !MasterRecord) return false;
    // The master row stands in front of its detail, so it is the next stop going back. If it can't
    // take the focus, the search goes on from it in the master view, which may in turn be a detail
    // and pass the move further up.
    if (!AGoForward && MasterRecord->CanFocus()) {
        MasterRecord->SetFocused(true);
        return true;
    }
    // Forward, entering the detail again would come straight back here.
    return Master->GetController()->FocusNextRecord(MasterRecord->GetIndex(), AGoForward,
                                                    AIntoDetail && !AGoForward, false);
}

// The selection is synchronized after the move and just while this view is the focused one; if the
// move went into a detail, that view's controller has taken care of its own selection.
void TcxCustomGridTableController::FocusNextRecordAndSelect(Integer AFromIndex, bool AGoForward, bool ASyncSelection,
                                                            bool AIntoDetail, bool ACycle) {
    TViewWatch Watch(GetTableView());
    if (FocusNextRecord(AFromIndex, AGoForward, AIntoDetail, ACycle) && Watch.Alive() && ASyncSelection &&
        IsMultiSelecting(true))
        SyncSelection(true);
}

// Also True when no record is focused, because a backward search from -1 without cycling finds
// nothing.
bool TcxCustomGridTableController::IsFirstRecordFocused() {
    bool Cycled = false;
    return FindNextRecord(GetFocusedRecordIndex(), false, Cycled, false) == -1;
}

// Without a focused record the search starts at the first one, so the answer is True just when no
// record can take the focus.
bool TcxCustomGridTableController::IsLastRecordFocused() {
    bool Cycled = false;
    return FindNextRecord(GetFocusedRecordIndex(), true, Cycled, false) == -1;
}

void TcxCustomGridTableController::MakeFocusedRecordVisible() {
    if (TcxCustomGridRecord* R = GetFocusedRecord()) MakeRecordVisible(R);
}

void TcxCustomGridTableController::MakeRecordVisible(TcxCustomGridRecord* ARecord) {
    TcxCustomGridTableView* View = GetTableView();
    if (!ARecord || !View->GetControl()) return;
    // A detail that is moving its own focus shows its master row itself.
    if (auto* Focused = dynamic_cast<TcxCustomGridTableView*>(View->GetControl()->GetFocusedView());
        Focused && Focused != View && Focused->GetMasterGridView() == View &&
        Focused->GetDataController()->IsFocusing())
        return;
    // The new item record is not among the scrolled records, so there is no top index to adjust
    // for it.
    if (ARecord->GetIsNewItemRecord()) {
        View->MakeMasterRecordVisible();
        return;
    }
    const Integer Index = ARecord->GetIndex();
    if (Index < 0) return;
    // A record above the top simply becomes the top. What follows deals with a record below the
    // visible part.
    if (Index < FTopRecordIndex) SetTopRecordIndex(Index);
    Integer Top = FTopRecordIndex;
    // Each pass counts how many records fit below the current top and, if the wanted one is not
    // among them, how many fit upward from it. With top 0, ten records per page and index 12, the
    // new top is 12 - 10 + 1 = 3, and the second pass confirms that 12 lies below 3 + 10. Records
    // of different heights may need another pass; the limit of four keeps it from going on.
    for (Integer Guard = 0; Guard < 4; ++Guard) {
        const Integer Visible = GetVisibleRecordCount(Top, true);
        if (Visible <= 0) {
            if (Top > Index) Top = Index;
            break;
        }
        if (Index < Top + Visible) break;
        const Integer Fit = GetVisibleRecordCount(Index, false);
        // A record too large to fit counts as one, which makes the record itself the top.
        const Integer NewTop = Index - std::max(Fit, 1) + 1;
        if (NewTop == Top) break;
        Top = NewTop;
    }
    if (Top != FTopRecordIndex) SetTopRecordIndex(Top);
    // In a detail view, being visible here is not enough: the master record has to be in view as
    // well.
    View->MakeMasterRecordVisible();
}

// --- record navigation -----------------------------------------------------------------

void TcxCustomGridTableController::GoToFirst() {
    // In grid mode the first record may not be loaded, so the data controller does the jump.
    // Otherwise the search runs forward from -1, which starts at index 0.
    if (IsGridMode())
        GetTableDataController()->GotoFirst();
    else
        FocusNextRecordAndSelect(-1, true, true, false, false);
}

void TcxCustomGridTableController::GoToLast(bool AIntoDetail) {
    // Outside grid mode cycling is switched on, because a backward search from -1 starts at the
    // last record just when cycling is allowed.
    if (IsGridMode())
        GetTableDataController()->GotoLast();
    else
        FocusNextRecordAndSelect(-1, false, true, AIntoDetail, true);
}

void TcxCustomGridTableController::GoToNext(bool AIntoDetail, bool ASyncSelection) {
    FocusNextRecordAndSelect(GetFocusedRecordIndex(), true, ASyncSelection, AIntoDetail, false);
}

void TcxCustomGridTableController::GoToPrev(bool AIntoDetail, bool ASyncSelection) {
    FocusNextRecordAndSelect(GetFocusedRecordIndex(), false, ASyncSelection, AIntoDetail, false);
}

// The first press goes to the last visible record, and a page is scrolled when the focus is there
// already. With top 0, ten records per page and focus on 3, the focus goes to 9. The next press
// sets the top to 10 and the focus to 19; with 15 records the top stops at 5 and the focus lands
// on 14.
void TcxCustomGridTableController::FocusNextPage(bool ASyncSelection) {
    // The calculation below is relative to the top record, so the focused record must be on the
    // page before it starts.
    MakeFocusedRecordVisible();
    const Integer Visible = std::max(GetVisibleRecordCount(FTopRecordIndex, true), 1);
    if (GetFocusedRecordIndex() == FTopRecordIndex + Visible - 1) ScrollPageDown();
    // Counted again after scrolling, since the new page may hold a different number of records.
    const Integer NewVisible = std::max(GetVisibleRecordCount(FTopRecordIndex, true), 1);
    FocusRecord(FTopRecordIndex + NewVisible - 1, ASyncSelection);
}

// The mirror of FocusNextPage: first to the top record, and a page up when the focus is there
// already. At the very top the scroll is clamped and the focus stays on the first record.
void TcxCustomGridTableController::FocusPrevPage(bool ASyncSelection) {
    MakeFocusedRecordVisible();
    if (GetFocusedRecordIndex() == FTopRecordIndex) ScrollPageUp();
    FocusRecord(FTopRecordIndex, ASyncSelection);
}

// --- new and deleted records ------------------------------------------------------------

bool TcxCustomGridTableController::CanAppend() {
    TcxCustomDataController* D = GetTableDataController();
    // Both the permission of the data and the current state count: a second record can't be
    // appended while one is being inserted.
    return (D->GetEditOperations() & dceopAppend) != 0 && (D->GetEditState() & dceInsert) == 0;
}

// With ACheckOptions False just the data controller's permission is asked. The Delete key passes
// True, so that the view's option can lock out the user while code may still call DeleteRecords.
bool TcxCustomGridTableController::CanDelete(bool ACheckOptions) {
    return (GetTableDataController()->GetEditOperations() & dceopDelete) != 0 &&
           (!ACheckOptions || GetTableView()->GetOptionsData()->GetDeleting());
}

bool TcxCustomGridTableController::CanInsert(bool ACheckOptions) {
    return (GetTableDataController()->GetEditOperations() & dceopInsert) != 0 &&
           (!ACheckOptions || GetTableView()->GetOptionsData()->GetInserting());
}

bool TcxCustomGridTableController::CanEditFocusedItem() {
    const Integer Ops = GetTableDataController()->GetEditOperations();
    return FFocusedItem && GetTableView()->GetOptionsData()->GetEditing() && (Ops & dceopEdit) != 0 &&
           (Ops & dceopItemEdit) != 0;
}

// The state must be the insert flag alone. A new record that has been modified no longer matches
// and is posted by SiteExit instead of being dropped.
bool TcxCustomGridTableController::MustCancelOnExit() {
    return GetTableView()->GetOptionsData()->GetCancelOnExit() && GetTableDataController()->GetEditState() == dceInsert;
}

void TcxCustomGridTableController::CreateNewRecord(bool AAppend) {
    TcxCustomDataController* D = GetTableDataController();
    // Remembered up front, because adding a record can close the open editor.
    const bool WasEditing = IsEditing();
    if (AAppend && CanAppend()) {
        D->Append();
    } else if (!AAppend && CanInsert(false)) {
        D->Insert();
        // An inserted row is added to the selection in multiselect mode, provided it has received
        // a row index.
        if (GetMultiSelect() && D->GetFocusedRowIndex() >= 0) D->ChangeRowSelection(D->GetFocusedRowIndex(), true);
    }
    // Asks the resulting state and not whether a call was made, so nothing is focused when the
    // data refused the new record.
    if ((D->GetEditState() & dceInsert) != 0 && GetTableView()->GetOptionsBehavior()->GetFocusFirstCellOnNewRecord()) {
        FocusFirstItem();
        if (WasEditing) OpenEditor();
    }
}

// Does nothing when the data does not allow deleting. The view's deleting option is not looked at
// here; the key handler has checked it before.
void TcxCustomGridTableController::DeleteRecords() {
    if (!CanDelete(false)) return;
    TcxCustomDataController* D = GetTableDataController();
    const Integer Selected = D->GetSelectedCount();
    // A single selected row counts as a selection just when it is not the focused one. With row 4
    // selected and focused, the focused record is deleted; with row 4 selected and row 7 focused,
    // the selection is, so row 4 goes and row 7 stays.
    const bool DeleteSelection =
        GetMultiSelect() && (Selected > 1 || (Selected == 1 && D->GetSelectedRowIndex(0) != D->GetFocusedRowIndex()));
    if (GetTableView()->GetOptionsData()->GetDeletingConfirmation()) {
        const AnsiString Text = LoadResString(DeleteSelection ? &scxGridDeletingSelectedConfirmationText
                                                              : &scxGridDeletingFocusedConfirmationText);
        // Any answer but OK leaves the records untouched.
        if (MessageBoxText(Text, LoadResString(&scxGridConfirmDelete), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    }
    if (DeleteSelection)
        D->DeleteSelection();
    else
        D->DeleteFocused();
}

// --- top record and scrolling ----------------------------------------------------------------

void TcxCustomGridTableController::SetTopRecordIndex(Integer Value) {
    // Corrects the value in place, so what is stored below may differ from what was asked for. In
    // grid mode this can load records too.
    CheckTopRecordIndex(Value);
    InternalSetTopRecordIndex(Value);
}

// Stores the index as given and brings the view up to date. -1 means that there is no top record;
// changing to it raises the event but asks for no layout here.
void TcxCustomGridTableController::InternalSetTopRecordIndex(Integer Value) {
    if (FTopRecordIndex == Value) return;
    const Integer Prev = FTopRecordIndex;
    FTopRecordIndex = Value;
    TcxCustomGridTableView* View = GetTableView();
    if (Value != -1 && Prev != -1) {
        TcxCustomGridTableViewInfo* VI = View->GetViewInfo();
        const bool Calculated = VI && VI->GetRecordsViewInfo() && View->GetSite() && View->GetSite()->HandleAllocated();
        // Existing cells are shifted by the difference when a layout is there to shift: from 10 to
        // 13 is a scroll by 3, from 13 to 10 one by -3. Otherwise the view is laid out anew.
        if (Calculated && View->CanViewInfoAccept())
            View->ScrollRecords(Value - Prev, 0, 0);
        else
            View->LayoutChanged();
        // Rows scrolled out need their record objects no more.
        if (TcxGridSite* Site = View->GetSite(); Site && Site->HandleAllocated())
            PostMessage(Site->GetHandle(), CM_GRIDSITERELEASERECORDS, 0, 0);
    } else if (Value != -1) {
        View->LayoutChanged();
    }
    View->DoTopRecordIndexChanged();
}

// Brings AIndex into the range from 0 to the highest top that still fills the page, or to -1 when
// there are no records. In grid mode an index beyond the loaded window first scrolls the data, and
// the index is then clamped to what is loaded.
void TcxCustomGridTableController::CheckTopRecordIndex(Integer& AIndex) {
    // Scrolling the data can lead back here. The nested call leaves its index unchanged and the
    // outer one finishes the correction.
    if (FCheckingTopIndex) return;
    FCheckingTopIndex = true;
    ScopeGuard Done([this] { FCheckingTopIndex = false; });
    TcxCustomDataController* D = GetTableDataController();
    const bool GridMode = IsGridMode();
    if (AIndex < 0) {
        // A negative index is the number of records wanted in front of the window: -3 scrolls the
        // data back by three, and the top becomes 0.
        if (GridMode && !D->IsBOF()) D->Scroll(AIndex);
        AIndex = 0;
    }
    const Integer Count = GetTableView()->GetViewData()->GetRecordCount();
    if (AIndex > Count - 1) {
        // With 20 loaded records and a wanted top of 25, the data is scrolled by 25 - 20 + 1 = 6
        // and the index falls back to 19. With no records it becomes -1.
        if (GridMode && !D->IsEOF()) D->Scroll(AIndex - Count + 1);
        AIndex = Count - 1;
    }
    Integer Max = GetMaxTopRecordIndex();
    if (AIndex > Max) {
        // No records are fetched during a mere recheck or while a record is being inserted; the
        // index is then just cut down to the limit.
        if (GridMode && !FNoFetch && !D->IsEOF() && (D->GetEditState() & dceInsert) == 0) {
            D->Scroll(AIndex - Max);
            // Scrolling can change the number of loaded records, so the limit is worked out again
            // before it is applied.
            Max = GetMaxTopRecordIndex();
        }
        AIndex = Max;
    }
}

// Corrects the current top after a change of size or contents. FNoFetch keeps a top that has
// become too high from loading further data; it is just pulled back.
void TcxCustomGridTableController::RecheckTopRecordIndex() {
    FNoFetch = true;
    ScopeGuard Done([this] { FNoFetch = false; });
    SetTopRecordIndex(FTopRecordIndex);
}

Integer TcxCustomGridTableController::GetMaxTopRecordIndex() {
    const Integer Count = GetTableView()->GetViewData()->GetRecordCount();
    if (Count == 0) return -1;
    // Counts how many records fit upward from the last one. With 50 records and room for 12 the
    // highest top is 38; a last record too large to fit counts as one and gives 49.
    return Count - std::max(GetVisibleRecordCount(Count - 1, false), 1);
}

// Tells how many records fit, starting at the given one and going down or up from it. Without a
// site, a client area or a valid index the answer is 0, so callers that divide the page by it
// raise it to at least 1.
Integer TcxCustomGridTableController::GetVisibleRecordCount(Integer AFirstRecordIndex, bool ACalculateDown) {
    TcxCustomGridTableView* View = GetTableView();
    TcxCustomGridTableViewInfo* VI = View->GetViewInfo();
    if (!VI || !VI->GetSiteControl() || AFirstRecordIndex < 0) return 0;
    const TRect Client = VI->GetClientBoundsField();
    if (Client.Width() <= 0 || Client.Height() <= 0) return 0;
    const Integer Count = View->GetViewData()->GetRecordCount();
    if (AFirstRecordIndex >= Count) return 0;
    // Records of one height: as many fit from any record as from the top one.
    const Integer PerPage = VI->GetEstimatedVisibleRecordCount();
    // A negative estimate means there is no common count, and the trial layout below has to find
    // out. Otherwise the page is limited by the records left in that direction: with 10 per page
    // and 25 records, going down from 20 gives 5, going up from 3 gives 4.
    if (PerPage >= 0) return std::min(PerPage, ACalculateDown ? Count - AFirstRecordIndex : AFirstRecordIndex + 1);
    // A trial layout of the view's own class inside the current client area.
    std::unique_ptr<TcxCustomGridTableViewInfo> Trial(
        static_cast<TcxCustomGridTableViewInfo*>(View->GetViewInfoClass()->CreateHandler(View)));
    if (!Trial) return 0;
    // The settings have to be in place before MainCalculate, which lays out from them. The trial
    // object is separate from the view's own layout and is freed on return, so the displayed cells
    // stay as they are.
    Trial->SetIsInternalUse(true);
    Trial->SetFirstRecordIndexOverride(AFirstRecordIndex);
    Trial->SetCalculateDown(ACalculateDown);
    Trial->AfterCreation();
    Trial->MainCalculate(VI->GetSiteControl()->GetBoundsRect());
    return Trial->GetVisibleRecordCount();
}

bool TcxCustomGridTableController::AllRecordsVisible() {
    // Counting starts at the top record, so the answer is False as soon as something is scrolled
    // out above.
    return GetVisibleRecordCount(FTopRecordIndex, true) == GetTableView()->GetViewData()->GetRecordCount();
}

void TcxCustomGridTableController::ScrollPage(bool AForward) {
    // The data controller services get the first say and can do the scrolling themselves; the top
    // index is changed just when they decline.
    if (GetTableView()->GetDataControllerServices()->ScrollByPage(AForward)) return;
    if (AForward)
        ScrollPageDown();
    else
        ScrollPageUp();
}

void TcxCustomGridTableController::ScrollRecords(bool AForward, Integer ACount) {
    if (GetTableView()->GetDataControllerServices()->ScrollByRecord(AForward)) return;
    SetTopRecordIndex(FTopRecordIndex + (AForward ? ACount : -ACount));
}

void TcxCustomGridTableController::ScrollPageDown() {
    // Stepping past the end is allowed here, since SetTopRecordIndex cuts the value down or, in
    // grid mode, loads more records.
    SetTopRecordIndex(FTopRecordIndex + GetVisibleRecordCount(FTopRecordIndex, true));
}

void TcxCustomGridTableController::ScrollPageUp() {
    // The step is the size of the current page, counted down from the top. With top 5 and 10
    // visible records the wanted top is -5, which is clamped to 0 or, in grid mode, scrolls the
    // data back first.
    SetTopRecordIndex(FTopRecordIndex - GetVisibleRecordCount(FTopRecordIndex, true));
}

// In grid mode the scroll bar has one extra position in front while the data goes on before the
// window. With 30 loaded records and more on both sides the bar has 32 positions, and top 0 stands
// at position 1. Moving to position 0 asks for top -1, which makes CheckTopRecordIndex load an
// earlier record.
Integer TcxCustomGridTableController::GetScrollBarOffsetBegin() {
    return IsGridMode() && !GetTableDataController()->IsBOF() ? 1 : 0;
}

Integer TcxCustomGridTableController::GetScrollBarOffsetEnd() {
    return IsGridMode() && !GetTableDataController()->IsEOF() ? 1 : 0;
}

Integer TcxCustomGridTableController::GetScrollBarPosition() {
    // -1 means that the services have no position of their own and the one derived from the top
    // index holds.
    const Integer Position = GetTableView()->GetDataControllerServices()->GetScrollPosition();
    return Position != -1 ? Position : GetScrollBarOffsetBegin() + FTopRecordIndex;
}

Integer TcxCustomGridTableController::GetScrollBarRecordCount() {
    const Integer Count = GetTableView()->GetDataControllerServices()->GetScrollRecordCount();
    // Has to use the same offsets as GetScrollBarPosition, or the thumb and the length of the bar
    // would not match.
    return Count != -1 ? Count
                       : GetScrollBarOffsetBegin() + GetTableView()->GetViewData()->GetRecordCount() +
                             GetScrollBarOffsetEnd();
}

// The reverse of GetScrollBarPosition. Outside grid mode the value goes in without
// CheckTopRecordIndex, so the caller has to pass one within the range.
void TcxCustomGridTableController::SetScrollBarPosition(Integer Value) {
    if (GetTableView()->GetDataControllerServices()->SetScrollPosition(Value)) return;
    if (IsGridMode())
        SetTopRecordIndex(Value - GetScrollBarOffsetBegin());
    else
        InternalSetTopRecordIndex(Value);
}

// --- selection -------------------------------------------------------------------------------

bool TcxCustomGridTableController::GetMultiSelect() const {
    return GetTableView()->GetOptionsSelection()->GetMultiSelect();
}

Integer TcxCustomGridTableController::GetSelectedRecordCount() const {
    return GetTableDataController()->GetSelectedCount();
}

TcxCustomGridRecord* TcxCustomGridTableController::GetSelectedRecords(Integer AIndex) const {
    TcxCustomDataController* D = GetTableDataController();
    // An index outside the selection gives null, so loops must allow for a missing record.
    if (AIndex < 0 || AIndex >= D->GetSelectedCount()) return nullptr;
    return GetTableView()->GetViewData()->GetRecordByIndex(D->GetSelectedRowIndex(AIndex));
}

bool TcxCustomGridTableController::IsMultiSelecting(bool ACheckFocused) {
    // With ACheckFocused the view must also be the focused one, which keeps a move that ended in
    // another view from changing the selection here.
    return GetMultiSelect() && (!ACheckFocused || GetTableView()->IsFocusedView());
}

void TcxCustomGridTableController::ChangeRowSelection(Integer ARowIndex, bool ASelected) {
    GetTableDataController()->ChangeRowSelection(ARowIndex, ASelected);
}

void TcxCustomGridTableController::SetSelectionAnchor(Integer ARowIndex) {
    // Without a valid row the previous anchor stays in force.
    if (ARowIndex != -1) GetTableDataController()->SetSelectionAnchor(ARowIndex);
}

// Selects the range between the anchor and the focused row. It is skipped without a focused row
// and while a record is being inserted.
void TcxCustomGridTableController::SelectFromAnchor(bool AUnselect) {
    TcxCustomDataController* D = GetTableDataController();
    const Integer Row = D->GetFocusedRowIndex();
    if (Row != -1 && (D->GetEditState() & dceInsert) == 0) D->SelectFromAnchor(Row, !AUnselect);
}

void TcxCustomGridTableController::ToggleFocusedRecordSelection() {
    if (TcxCustomGridRecord* R = GetFocusedRecord()) R->SetSelected(!R->GetSelected());
}

void TcxCustomGridTableController::SelectFocusedRecordOnly() {
    TcxCustomGridRecord* R = GetFocusedRecord();
    TcxCustomDataController* D = GetTableDataController();
    // The selection is already what is asked for, so the update and the repaint are saved.
    if (R && D->GetSelectedCount() == 1 && R->GetSelected()) return;
    TcxCustomGridTableView* View = GetTableView();
    View->BeginUpdate();
    // Clearing and selecting are bracketed as one update; the guard closes it on leaving the
    // method, even by an exception.
    ScopeGuard Done([View] { View->EndUpdate(); });
    ClearSelection();
    if (R) R->SetSelected(true);
}

// Moves the anchor to the focused record in either case; the selection itself is replaced just
// with ASelectOnly. Ctrl with a navigation key uses the other form: the focus and the anchor move,
// the selection stays.
void TcxCustomGridTableController::SyncSelection(bool ASelectOnly) {
    SetSelectionAnchor(GetFocusedRecordIndex());
    if (ASelectOnly) SelectFocusedRecordOnly();
}

void TcxCustomGridTableController::ClearSelection() { GetTableDataController()->ClearSelection(); }

void TcxCustomGridTableController::UnselectFocusedRecordOnExit(TcxCustomGridRecord* ARecord) {
    // Applies just when the record is the whole selection. Several selected records are left as
    // they are.
    if (GetTableView()->GetOptionsSelection()->GetUnselectFocusedRecordOnExit() && GetMultiSelect() && ARecord &&
        GetSelectedRecordCount() == 1 && ARecord->GetSelected())
        ARecord->SetSelected(false);
}

bool TcxCustomGridTableController::IsSelectionKey(Word AKey, TShiftState AShift, bool AFocusedRecordChanged) {
    (void)AShift;
    // Space and the page keys count even when the focus did not move, as with Page Up on the first
    // record; other keys count when they changed the focused record.
    return AKey == VK_SPACE || AKey == VK_PRIOR || AKey == VK_NEXT || AFocusedRecordChanged;
}

bool TcxCustomGridTableController::MustSelectOnKey(Word AKey, TShiftState AShift, bool AFocusedRecordChanged) {
    return IsMultiSelecting(true) && IsSelectionKey(AKey, AShift, AFocusedRecordChanged);
}

// Ctrl+Space toggles the focused record, Shift extends from the anchor, Ctrl alone moves the
// anchor, and the rest selects the focused record only. A key of 0 stands for one that was already
// consumed.
void TcxCustomGridTableController::SelectOnKey(Word AKey, TShiftState AShift) {
    if (IsExactly(AShift, TShiftState{ssCtrl}) && AKey == VK_SPACE) {
        ToggleFocusedRecordSelection();
        // The key press is followed by a character message for the same space. KeyPress drops it,
        // so that it doesn't reach the search or the record.
        FSwallowNextSpace = true;
        return;
    }
    // A consumed key does not extend the range. Shift+Tab that moves to the previous record
    // arrives here as 0, so just that record gets selected although Shift is down.
    if (AShift.Contains(ssShift) && AKey != 0) {
        SelectFromAnchor(true);
        return;
    }
    SyncSelection(!IsExactly(AShift, TShiftState{ssCtrl}));
}

bool TcxCustomGridTableController::IsSelectionHitTest(TcxCustomGridHitTest* AHitTest) {
    auto* RecordHitTest = dynamic_cast<TcxGridRecordHitTest*>(AHitTest);
    if (!GetMultiSelect() || !RecordHitTest || !RecordHitTest->CanClick()) return false;
    TcxCustomGridRecord* Record = RecordHitTest->GetGridRecord();
    // The record under the mouse must be the focused one, so a press on a record that did not take
    // the focus changes no selection.
    return Record && Record == GetFocusedRecord();
}

// Decides on the press what can be decided and puts off the rest until the button is released.
// Expects the record hit to be focused already, which IsSelectionHitTest has checked.
void TcxCustomGridTableController::SelectOnMouseDown(TcxGridRecordHitTest* AHitTest, TShiftState AShift) {
    AShift = AShift * TShiftState{ssShift, ssAlt, ssCtrl};
    const bool DblClick = GetIsDblClick();
    TcxCustomGridRecord* Record = AHitTest->GetGridRecord();
    const Integer Row = Record ? Record->GetIndex() : -1;
    const bool Plain = AShift.Empty();
    const bool CtrlOnly = AShift == TShiftState{ssCtrl};
    // Shift needs the old anchor as the other end of its range, so just a plain or a Ctrl click
    // sets a new one.
    if (Plain || CtrlOnly) SetSelectionAnchor(Row);
    const bool Selected = Record && Record->GetSelected();
    if (CtrlOnly) {
        // The record is already selected and the press may be the start of a drag. Changing the
        // selection now would take records out of it before the drag begins, so the row is noted
        // for SelectOnMouseUp.
        if (Selected && !DblClick) {
            FMouseSelectionPending = true;
            FMouseSelectionRowIndex = Row;
        } else {
            ToggleFocusedRecordSelection();
        }
    } else if (AShift.Contains(ssShift) && !AShift.Contains(ssAlt)) {
        // Shift alone and Ctrl+Shift both select from the anchor and differ in the flag: AUnselect
        // is True without Ctrl and False with it.
        SelectFromAnchor(!AShift.Contains(ssCtrl));
    } else if (Selected && !DblClick) {
        // With rows 2, 3 and 4 selected, a plain press on row 3 keeps all three. They can be
        // dragged together, and a release without a drag then leaves row 3 as the only one.
        FMouseSelectionPending = true;
        FMouseSelectionRowIndex = Row;
    } else {
        SelectFocusedRecordOnly();
    }
}

// Completes a selection put off by SelectOnMouseDown, and does so just when the release is over
// the same row. The shift state of the release decides between toggling and selecting.
void TcxCustomGridTableController::SelectOnMouseUp(TcxGridRecordHitTest* AHitTest, TShiftState AShift) {
    TcxCustomGridRecord* Record = AHitTest->GetGridRecord();
    if (!FMouseSelectionPending || !Record || Record->GetIndex() != FMouseSelectionRowIndex) return;
    CancelPendingSelection();
    if (IsExactly(AShift, TShiftState{ssCtrl}))
        ToggleFocusedRecordSelection();
    else
        SelectFocusedRecordOnly();
}

void TcxCustomGridTableController::CancelPendingSelection() {
    FMouseSelectionPending = false;
    FMouseSelectionRowIndex = -1;
}

void TcxCustomGridTableController::InvalidateFocusedRecord() {
    if (TcxCustomGridRecord* R = GetFocusedRecord()) R->Invalidate();
}

void TcxCustomGridTableController::InvalidateSelection() {
    for (Integer I = 0; I < GetSelectedRecordCount(); ++I)
        if (TcxCustomGridRecord* R = GetSelectedRecords(I)) R->Invalidate();
    // The focused record need not be part of the selection, so it is repainted on its own.
    InvalidateFocusedRecord();
}

// --- incremental search -------------------------------------------------------------------------

bool TcxCustomGridTableController::GetIsIncSearching() const {
    TcxDataControllerSearch* S = GetTableDataController()->GetSearch();
    return S && S->GetSearching();
}

TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchingItem() const {
    // A search item is reported just while a search runs; the index is checked against the view's
    // items, as it comes from the data side.
    if (!GetIsIncSearching()) return nullptr;
    const Integer Index = GetTableDataController()->GetSearch()->GetItemIndex();
    TcxCustomGridTableView* View = GetTableView();
    return Index >= 0 && Index < View->GetItemCount() ? View->GetItem(Index) : nullptr;
}

AnsiString TcxCustomGridTableController::GetIncSearchText() const {
    return GetIsIncSearching() ? GetTableDataController()->GetSearch()->GetSearchText() : AnsiString();
}

// Chooses where a new search starts: the focused item when cells can be selected, which may be
// null, otherwise the item set in the options, otherwise the first visible one.
TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchItem() {
    TcxCustomGridTableView* View = GetTableView();
    if (View->GetOptionsSelection()->GetCellSelect()) return FFocusedItem;
    if (TcxCustomGridTableItem* Item = View->GetOptionsBehavior()->GetIncSearchItem()) return Item;
    return View->GetVisibleItemCount() > 0 ? View->GetVisibleItem(0) : nullptr;
}

void TcxCustomGridTableController::SetIncSearchingText(const AnsiString& Value) {
    if (Value == GetIncSearchText()) return;
    // A running search stays on the item it was started on; a new one takes the item from
    // GetIncSearchItem.
    TcxCustomGridTableItem* Item = GetIsIncSearching() ? GetIncSearchingItem() : GetIncSearchItem();
    if (!Item) return;
    // Empty text ends the search instead of looking for it, which is also how deleting the last
    // character stops it.
    if (Value.empty())
        CancelIncSearching();
    else
        GetTableDataController()->GetSearch()->Locate(Item->GetIndex(), Value);
}

void TcxCustomGridTableController::CancelIncSearching() {
    if (TcxDataControllerSearch* S = GetTableDataController()->GetSearch()) S->Cancel();
}

// Called while a search is running, so the search object exists. Keys set to 0 are used up; the
// others go on to the normal key handling.
void TcxCustomGridTableController::IncSearchKeyDown(Word& AKey, TShiftState AShift) {
    switch (AKey) {
    case VK_BACK: {
        AnsiString Text = GetIncSearchText();
        // The text is shortened by its last character. From "a" it becomes empty, and
        // SetIncSearchingText then cancels the search.
        if (!Text.empty()) Text.pop_back();
        SetIncSearchingText(Text);
        AKey = 0;
        break;
    }
    case VK_ESCAPE:
        CancelIncSearching();
        // Consumed here, so the first Escape ends the search and does not reach the code that
        // cancels editing.
        AKey = 0;
        break;
    case VK_UP:
    case VK_DOWN:
        // With Ctrl the arrows go to the next or previous match. Without it they stay ordinary
        // navigation keys.
        if (IsExactly(AShift, TShiftState{ssCtrl})) {
            GetTableDataController()->GetSearch()->LocateNext(AKey == VK_DOWN);
            AKey = 0;
        }
        break;
    default: break;
    }
}

// --- in-place editing ---------------------------------------------------------------------------

bool TcxCustomGridTableController::CloseEditor(bool AAccept) {
    // The result tells whether no editor is open any more, not whether one was closed. The state
    // is asked again after closing, because an editor can refuse and stay open.
    if (!GetEditingController()->IsEditorOpen()) return true;
    GetEditingController()->CloseEditor(AAccept);
    return !GetEditingController()->IsEditorOpen();
}

void TcxCustomGridTableController::OpenEditor() { GetEditingController()->OpenEditor(nullptr); }

// Keeps the editor in step with the option to show it all the time: opens it when none is open and
// closes it, without accepting its value, when the focused record has no cells.
void TcxCustomGridTableController::CheckEditor() {
    FCheckEditorPending = false;
    if (!FAllowCheckEditor || !GetTableView()->GetOptionsBehavior()->GetAlwaysShowEditor()) return;
    TcxCustomGridRecord* Record = GetFocusedRecord();
    if (IsEditing() && !(Record && Record->GetHasCells())) {
        CloseEditor(false);
        return;
    }
    if (!IsEditing()) OpenEditor();
}

// --- focus and painting ---------------------------------------------------------------------------

void TcxCustomGridTableController::SiteEnter() { CheckEditor(); }

void TcxCustomGridTableController::SiteExit() {
    TcxCustomDataController* D = GetTableDataController();
    // An untouched new record is dropped if the options say so; otherwise what was entered is
    // posted.
    if (MustCancelOnExit())
        D->Cancel();
    else
        D->PostEditingData();
}

void TcxCustomGridTableController::BeforeViewFocusLost() {
    const bool Destroying = GetTableView()->GetIsDestroying();
    // The editor is closed first so that its value is in the record before Post runs. While the
    // view is being destroyed the value is discarded and nothing is posted.
    CloseEditor(!Destroying);
    if (!Destroying && GetTableDataController()->IsEditing()) GetTableDataController()->Post();
}

void TcxCustomGridTableController::ViewFocusLost() {
    TcxCustomDataController* D = GetTableDataController();
    // The new item row does not keep its focus when the view loses it, so GetFocusedRecord below
    // no longer answers with that row's record.
    if (D->GetNewItemRowFocused()) D->SetNewItemRowFocused(false);
    TcxCustomGridController::ViewFocusLost();
    UnselectFocusedRecordOnExit(GetFocusedRecord());
    InvalidateFocusedRecord();
}

void TcxCustomGridTableController::ViewFocusGained() {
    if (!GetEditingController()->CanSiteTakeFocus()) return;
    TcxCustomGridController::ViewFocusGained();
    InvalidateFocusedRecord();
    // The editor is not opened at once but after the next paint, where AfterPaint looks at this
    // flag.
    if (FAllowCheckEditor) FCheckEditorPending = true;
}

void TcxCustomGridTableController::ControlFocusChanged() {
    TcxCustomGridController::ControlFocusChanged();
    InvalidateSelection();
}

bool TcxCustomGridTableController::HasFocusedControls() {
    if (TcxCustomGridController::HasFocusedControls()) return true;
    // An in-place editor has the focus in its own control, so the grid counts as focused while the
    // user types there.
    TcxCustomEdit* Edit = GetEditingController()->IsEditorOpen() ? GetEditingController()->GetEdit() : nullptr;
    return Edit && Edit->IsEditFocused();
}

bool TcxCustomGridTableController::MayFocus() {
    if (!TcxCustomGridController::MayFocus()) return false;
    TcxGridSite* Site = GetSite();
    TcxCustomEdit* Edit = GetEditingController()->IsEditorOpen() ? GetEditingController()->GetEdit() : nullptr;
    // The editor matters just when the site has the focus and an editor is open; otherwise the
    // base class has decided.
    if (!Site || !Site->Focused() || !Edit) return true;
    // Leaving an editor with an invalid value raises here, so the focus stays.
    return !GetTableView()->GetOptionsBehavior()->GetAlwaysShowEditor() && Edit->ValidateEdit(true);
}

void TcxCustomGridTableController::DetailFocused(TcxCustomGridView* ADetailView) {
    auto* Detail = dynamic_cast<TcxCustomGridTableView*>(ADetailView);
    if (!Detail) return;
    const Integer MasterRow = Detail->GetMasterRowIndex();
    if (MasterRow == -1) return;
    // The master's focused row follows the detail without the master view becoming the focused
    // one. The guard switches normal handling on again on leaving the method.
    FProcessFocusChange = false;
    ScopeGuard Done([this] { FProcessFocusChange = true; });
    SetFocusedRecordIndex(MasterRow);
}

void TcxCustomGridTableController::ReleaseMouseCapture() {
    StopPullFocusing();
    CancelPendingSelection();
}

void TcxCustomGridTableController::BeforeLayout() { GetEditingController()->BeforeLayout(); }

void TcxCustomGridTableController::AfterLayout() {
    // Scrolling offsets the cells without calculating them again.
    GetEditingController()->PlaceEditor();
    GetEditingController()->AfterLayout();
    // The layout may call for a different number of loaded records. The check is put off to a
    // timer so that the buffer does not change in the middle of the layout.
    if (IsGridMode()) StartGridModeBufferCheck();
}

void TcxCustomGridTableController::BeforePaint() {
    TcxCustomGridController::BeforePaint();
    GetEditingController()->UpdateEditorBoundsIfNeeded();
}

void TcxCustomGridTableController::AfterPaint() {
    TcxCustomGridController::AfterPaint();
    if (FCheckEditorPending) CheckEditor();
}

// --- grid-mode buffer check -----------------------------------------------------------------------

void TcxCustomGridTableController::StartGridModeBufferCheck() {
    // One timer serves several layouts in a row, so they lead to a single check.
    if (FGridModeBufferCheckTimer) return;
    FGridModeBufferCheckTimer = new TTimer(nullptr);
    FGridModeBufferCheckTimer->SetInterval(1);
    FGridModeBufferCheckTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::GridModeBufferCheckTimerHandler));
}

void TcxCustomGridTableController::StopGridModeBufferCheck() { FreeAndNil(FGridModeBufferCheckTimer); }

void TcxCustomGridTableController::GridModeBufferCheckTimerHandler(TObject*) {
    TcxCustomGridTableViewInfo* VI = GetTableView()->GetViewInfo();
    // The timer is kept running during a calculation and simply tries again at the next tick.
    if (VI && VI->GetIsCalculating()) return;
    // Stopped before the update, so that a layout caused by the new buffer size can start a check
    // of its own.
    StopGridModeBufferCheck();
    if (TakeGridModeBufferRequest()) GetTableView()->GetDataControllerServices()->UpdateGridModeBufferCount();
}

// --- keyboard ---------------------------------------------------------------------------------------

bool TcxCustomGridTableController::IsKeyForController(Word AKey, TShiftState AShift) {
    (void)AShift;
    switch (AKey) {
    case VK_TAB:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT: return true;
    // The horizontal arrows are claimed just when the editor is shown all the time.
    case VK_LEFT:
    case VK_RIGHT: return GetTableView()->GetOptionsBehavior()->GetAlwaysShowEditor();
    default: return false;
    }
}

// Runs the stages in order: search, then record and controller, then selection. An event in one of
// them may free the view; the key is then set to 0, so the caller does not process it further, and
// nothing here is touched again.
void TcxCustomGridTableController::KeyDown(Word& AKey, TShiftState AShift) {
    TcxCustomGridTableView* View = GetTableView();
    const Integer PrevTop = FTopRecordIndex;
    TViewWatch Watch(View);
    if (GetIsIncSearching()) IncSearchKeyDown(AKey, AShift);
    if (!Watch.Alive()) {
        AKey = 0;
        return;
    }
    // Read after the search stage, so a row change made by the search does not count as navigation
    // by this key.
    const Integer PrevFocused = GetFocusedRecordIndex();
    // Kept because DoKeyDown sets AKey to 0 for keys it uses, while the selection still has to
    // know which key it was.
    const Word Key = AKey;
    DoKeyDown(AKey, AShift);
    if (!Watch.Alive()) {
        AKey = 0;
        return;
    }
    if (Key != 0 && MustSelectOnKey(Key, AShift, GetFocusedRecordIndex() != PrevFocused)) {
        // A consumed key is passed on as 0 so that Shift does not extend a range for it. Space is
        // the exception: it keeps its code even when the record has used it, since it selects.
        SelectOnKey(AKey == 0 && Key != VK_SPACE ? 0 : Key, AShift);
        if (!Watch.Alive()) {
            AKey = 0;
            return;
        }
    }
    // Painted at once after scrolling, so that a held key shows each step and not just the last
    // one.
    if (FTopRecordIndex != PrevTop && View->GetSite()) View->GetSite()->Update();
}

void TcxCustomGridTableController::DoKeyDown(Word& AKey, TShiftState AShift) {
    TcxCustomGridTableView* View = GetTableView();
    TViewWatch Watch(View);
    // The focused record gets the key first and can use it up. Keys that come from the in-place
    // editor skip this step.
    if (!FKeyFromEditor)
        if (TcxCustomGridRecord* Record = GetFocusedRecord()) Record->KeyDown(AKey, AShift);
    if (!Watch.Alive() || AKey == 0) return;
    TcxCustomDataController* D = GetTableDataController();
    const bool NoShift = IsExactly(AShift, TShiftState{});
    const bool ShiftOnly = IsExactly(AShift, TShiftState{ssShift});
    switch (AKey) {
    case VK_INSERT:
        if (NoShift && CanInsert(true)) CreateNewRecord(false);
        break;
    case VK_DELETE:
        if ((NoShift || IsExactly(AShift, TShiftState{ssCtrl})) && CanDelete(true)) {
            DeleteRecords();
            AKey = 0;
        }
        break;
    case 'A':
        if (IsExactly(AShift, TShiftState{ssCtrl})) D->SelectAll();
        break;
    case VK_TAB:
        if ((NoShift || ShiftOnly) && View->GetOptionsBehavior()->GetFocusCellOnTab()) {
            // Shift turns the direction round. The key is used up even if there was no cell to go
            // to.
            FocusNextCell(!ShiftOnly, false);
            AKey = 0;
        }
        break;
    case VK_RETURN:
        if ((NoShift || ShiftOnly) && View->GetOptionsBehavior()->GetGoToNextCellOnEnter()) {
            FocusNextCell(!ShiftOnly, false);
            AKey = 0;
        }
        break;
    case VK_ESCAPE:
        if (D->IsEditing()) {
            D->Cancel();
            if (!Watch.Alive()) return;
            // Cancelling may have changed the selection, so the focused record is selected again
            // in multiselect mode.
            if (!D->IsEditing() && GetMultiSelect())
                if (TcxCustomGridRecord* R = GetFocusedRecord()) R->SetSelected(true);
        }
        break;
    // The page keys pass False because KeyDown adjusts the selection itself afterwards, depending
    // on Shift and Ctrl.
    case VK_PRIOR: FocusPrevPage(false); break;
    case VK_NEXT: FocusNextPage(false); break;
    default: break;
    }
}

void TcxCustomGridTableController::KeyPress(char& AKey) {
    if (FSwallowNextSpace) {
        // Cleared by the next character whatever it is, so the flag can't swallow a later space.
        FSwallowNextSpace = false;
        if (AKey == ' ') {
            AKey = '\0';
            return;
        }
    }
    // A plain char can be signed: the byte 0xE9 would then be -23 and fail the test for printable
    // characters below.
    const auto C = static_cast<unsigned char>(AKey);
    if (C == 8 || C > 31) {
        TcxCustomGridTableItem* Item = GetIncSearchItem();
        if (Item && Item->CanIncSearch() && !GetTableDataController()->IsEditing()) {
            // Backspace has already shortened the text in IncSearchKeyDown, so here it is used up
            // and not added to the text.
            if (C != 8) SetIncSearchingText(GetIncSearchText() + AKey);
            AKey = '\0';
        }
    }
    TcxCustomGridRecord* Record = GetFocusedRecord();
    if (!Record || AKey == '\0') return;
    // The record has dealt with this key at the key down stage. The mark holds for one character
    // and is then taken back.
    if (Record->GetKeyHandled()) {
        Record->SetKeyHandled(false);
        return;
    }
    Record->KeyPress(AKey);
}

// --- mouse ------------------------------------------------------------------------------------------

TcxCustomGridRecord* TcxCustomGridTableController::GetRecordAt(int X, int Y) {
    auto* HitTest = dynamic_cast<TcxGridRecordHitTest*>(GetViewInfo()->GetHitTest(X, Y));
    return HitTest ? HitTest->GetGridRecord() : nullptr;
}

void TcxCustomGridTableController::MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y) {
    TcxCustomGridTableView* View = GetTableView();
    // A new press calls off an editor opening that is still waiting on its timer from an earlier
    // click.
    GetEditingController()->StopOpenTimer();
    // The editor refused to give up the focus (its value is invalid and the
    // user was told): the press that tried to take it goes no further.
    if (GetEditingController()->GetEditErrorOnExit() || !GetEditingController()->CanSiteTakeFocus()) return;
    TViewWatch Watch(View);
    TcxCustomGridController::MouseDown(AButton, AShift, X, Y);
    if (!Watch.Alive()) return;
    TcxCustomGridHitTest* HitTest = GetViewInfo()->GetHitTest(X, Y);
    // Comes after the base class handling, which can move the focus, because the selection test
    // compares with the focused record.
    if (IsSelectionHitTest(HitTest)) SelectOnMouseDown(static_cast<TcxGridRecordHitTest*>(HitTest), AShift);
    if (!Watch.Alive()) return;
    // Asked again, since focusing and selecting may have scrolled or rebuilt the cells and the
    // first result may no longer fit.
    HitTest = GetViewInfo()->GetHitTest(X, Y);
    if (dynamic_cast<TcxGridRecordHitTest*>(HitTest) && View->GetOptionsBehavior()->GetPullFocusing() &&
        View->GetSite() && View->GetSite()->GetMouseCapture()) {
        FPullFocusing = true;
        FPullFocusingLastPoint = TPoint{X, Y};
    }
}

void TcxCustomGridTableController::MouseMove(TShiftState AShift, int X, int Y) {
    TcxCustomGridController::MouseMove(AShift, X, Y);
    if (!FPullFocusing) return;
    const TPoint P{X, Y};
    if (TcxCustomGridRecord* Record = GetRecordAt(X, Y)) {
        // Mouse move messages can arrive without a real move, for instance after scrolling under
        // the pointer. Without this test they would shift the focus by themselves.
        if (P != FPullFocusingLastPoint) {
            FreeAndNil(FPullFocusingTimer);
            Record->SetFocused(true);
            if (GetSite()) GetSite()->Update();
        }
    } else {
        bool Forward = false;
        if (GetPullFocusingDirection(X, Y, Forward)) {
            // Updated even while the timer runs, so going out at the other side turns the
            // direction without a new timer.
            FPullFocusingForward = Forward;
            if (!FPullFocusingTimer) {
                FPullFocusingTimer = new TTimer(nullptr);
                FPullFocusingTimer->SetInterval(10);
                FPullFocusingTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::PullFocusingTimerHandler));
            }
        } else {
            // Inside the records area but over no record, there is nothing to focus and no
            // direction to scroll in.
            FreeAndNil(FPullFocusingTimer);
        }
    }
    FPullFocusingLastPoint = P;
}

void TcxCustomGridTableController::MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y) {
    TViewWatch Watch(GetTableView());
    TcxCustomGridController::MouseUp(AButton, AShift, X, Y);
    if (!Watch.Alive()) return;
    StopPullFocusing();
    if (AButton == mbLeft) {
        TcxCustomGridHitTest* HitTest = GetViewInfo()->GetHitTest(X, Y);
        if (IsSelectionHitTest(HitTest)) SelectOnMouseUp(static_cast<TcxGridRecordHitTest*>(HitTest), AShift);
    }
    // Also drops a pending selection when the release was over another row or with another button,
    // so it can't take effect on a later click.
    CancelPendingSelection();
}

bool TcxCustomGridTableController::GetPullFocusingDirection(int X, int Y, bool& AForward) {
    TcxCustomGridTableViewInfo* VI = GetTableView()->GetViewInfo();
    TRect R;
    VI->GetRecordsAreaBounds(R);
    // Left and top belong to the area, right and bottom do not. With a top of 20 and a bottom of
    // 200, Y = 19 goes back, 199 gives no direction and 200 goes forward.
    if (IsRecordsHorizontal()) {
        if (X < R.Left) {
            AForward = false;
            return true;
        }
        if (X >= R.Right) {
            AForward = true;
            return true;
        }
        return false;
    }
    if (Y < R.Top) {
        AForward = false;
        return true;
    }
    if (Y >= R.Bottom) {
        AForward = true;
        return true;
    }
    return false;
}

void TcxCustomGridTableController::PullFocusingTimerHandler(TObject*) {
    TViewWatch Watch(GetTableView());
    // Moves on by one record a tick without cycling, so it stops at the first or last record and
    // does not jump to the other end.
    FocusNextRecord(GetFocusedRecordIndex(), FPullFocusingForward, false, false);
    if (Watch.Alive() && GetSite()) GetSite()->Update();
}

void TcxCustomGridTableController::StopPullFocusing() {
    FPullFocusing = false;
    FreeAndNil(FPullFocusingTimer);
}

// --- drag and drop ------------------------------------------------------------------------------------

bool TcxCustomGridTableController::CanDrag(int X, int Y) {
    return TcxCustomGridController::CanDrag(X, Y) && GetRecordAt(X, Y) != nullptr;
}

void TcxCustomGridTableController::BeforeStartDrag() {
    TcxCustomDataController* D = GetTableDataController();
    if (!D->IsEditing()) return;
    // Changes made so far are kept by posting. An edit without changes is cancelled, which also
    // removes an untouched new record.
    if (D->GetEditState() & dceModified)
        D->Post();
    else
        D->Cancel();
}

void TcxCustomGridTableController::StartDrag(TDragObject*& ADragObject) {
    (void)ADragObject;
    if (GetSite()) GetSite()->SetDragCursor(GetSelectedRecordCount() <= 1 ? crcxDrag : crcxMultiDrag);
}

// Scrolling starts over the first and last visible records. With top 5 and 10 visible records,
// record 5 scrolls back, record 14 forward, and 6 to 13 give 0. The first record counts just when
// something lies before it, so no timer runs at the very top.
Byte TcxCustomGridTableController::GetDragScrollDirection(int X, int Y) {
    TcxCustomGridTableViewInfo* VI = GetTableView()->GetViewInfo();
    auto* HitTest = dynamic_cast<TcxGridRecordHitTest*>(VI->GetHitTest(TPoint{X, Y}));
    TcxCustomGridRecord* Record = HitTest ? HitTest->GetGridRecord() : nullptr;
    if (!Record || Record->GetIndex() < 0) return 0;
    const Integer Visible = VI->GetVisibleRecordCount();
    if (Record->GetIndex() == FTopRecordIndex && FTopRecordIndex > 0) return IsRecordsHorizontal() ? DirLeft : DirUp;
    if (Visible > 0 && Record->GetIndex() == FTopRecordIndex + Visible - 1) return IsRecordsHorizontal() ? DirRight : DirDown;
    return 0;
}

TcxCustomGridDragOpenInfo* TcxCustomGridTableController::GetDragOpenInfo(TcxCustomGridHitTest* AHitTest) {
    // Just an expand button opens anything during a drag. The result is a new object on each call,
    // which the caller has to hand on.
    if (auto* Expand = dynamic_cast<TcxGridExpandButtonHitTest*>(AHitTest))
        if (TcxCustomGridRecord* Record = Expand->GetGridRecord()) return new TcxGridDragOpenInfoExpand(Record);
    return nullptr;
}

void TcxCustomGridTableController::DragOver(TObject* ASource, int X, int Y, TDragState AState, bool& AAccept) {
    TcxCustomGridController::DragOver(ASource, X, Y, AState, AAccept);
    TcxCustomGridTableView* View = GetTableView();
    TcxCustomGridTableOptionsBehavior* B = View->GetOptionsBehavior();
    const bool Leaving = AState == dsDragLeave;
    if (B->GetDragScrolling()) {
        const Byte Direction = Leaving ? 0 : GetDragScrollDirection(X, Y);
        // Stopping on a change of direction restarts the waiting time. StopDragScroll also clears
        // the direction, so the new one must be stored after it.
        if (Direction != FDragScrollDirection) StopDragScroll();
        FDragScrollDirection = Direction;
        if (Direction != 0 && !FDragScrollTimer) {
            FDragScrollTimer = new TTimer(nullptr);
            FDragScrollTimer->SetInterval(20);
            FDragScrollTimer->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::DragScrollTimerHandler));
        }
    }
    auto* Grid = dynamic_cast<TcxGrid*>(View->GetControl());
    auto* GridController = View->GetControl() ? View->GetControl()->GetController() : nullptr;
    (void)Grid;
    if (B->GetDragOpening() && GridController) {
        // Leaving the view counts as being over no button, so a pending opening is called off
        // below.
        TcxCustomGridDragOpenInfo* Info = Leaving ? nullptr : GetDragOpenInfo(GetViewInfo()->GetHitTest(X, Y));
        if (Info)
            GridController->StartDragOpen(Info);
        else
            GridController->StopDragOpen();
    }
    if (B->GetDragHighlighting()) SetDragHighlightedRecord(Leaving ? nullptr : GetRecordAt(X, Y));
    if (B->GetDragFocusing() == dfDragOver && !Leaving) DoFocusRecordOnDrag(X, Y);
}

void TcxCustomGridTableController::DragDrop(TObject* ASource, int X, int Y) {
    TcxCustomGridController::DragDrop(ASource, X, Y);
    if (GetTableView()->GetOptionsBehavior()->GetDragFocusing() == dfDragDrop) DoFocusRecordOnDrag(X, Y);
}

void TcxCustomGridTableController::DoFocusRecordOnDrag(int X, int Y) {
    TcxCustomGridHitTest* HitTest = GetViewInfo()->GetHitTest(X, Y);
    auto* ViewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(HitTest);
    TcxCustomGridView* Target = ViewHitTest ? ViewHitTest->GridView : nullptr;
    // The point may lie in another view, such as a detail shown inside this one. That view is then
    // focused as a whole, and its records are left alone.
    if (Target && Target != GetGridView()) {
        Target->SetFocused(true);
        return;
    }
    if (auto* RecordHitTest = dynamic_cast<TcxGridRecordHitTest*>(HitTest))
        if (TcxCustomGridRecord* Record = RecordHitTest->GetGridRecord()) Record->SetFocused(true);
}

void TcxCustomGridTableController::EndDrag(TObject* ATarget, int X, int Y) {
    // Clears what DragOver has set up: the highlight, a pending opening and the scroll timer.
    TcxCustomGridController::EndDrag(ATarget, X, Y);
    SetDragHighlightedRecord(nullptr);
    if (TcxCustomGrid* Grid = GetTableView()->GetControl())
        if (Grid->GetController()) Grid->GetController()->StopDragOpen();
    StopDragScroll();
}

void TcxCustomGridTableController::SetDragHighlightedRecord(TcxCustomGridRecord* Value) {
    if (FDragHighlightedRecord == Value) return;
    TcxCustomGridRecord* Prev = FDragHighlightedRecord;
    // Stored before the repaint requests, so that painting already finds the new record
    // highlighted and the old one not.
    FDragHighlightedRecord = Value;
    TcxCustomGridTableViewData* V = GetTableView()->GetViewData();
    // The previous record may be gone with a data change.
    if (Prev && V->IsRecordCreated(Prev->GetIndex()) && V->GetRecord(Prev->GetIndex()) == Prev) Prev->Invalidate();
    if (Value) Value->Invalidate();
}

void TcxCustomGridTableController::DragScrollTimerHandler(TObject*) {
    TcxGridSite* Site = GetSite();
    // The direction may have been cleared since the timer was set.
    if (!Site || FDragScrollDirection == 0) return;
    Site->ScrollContent(ToScrollDirection(FDragScrollDirection));
    Site->Update();
}

void TcxCustomGridTableController::StopDragScroll() {
    FDragScrollDirection = 0;
    FreeAndNil(FDragScrollTimer);
}

// The editor's value is accepted before the operation starts; EndDragAndDrop lets CheckEditor show
// the editor again if the options ask for it.
void TcxCustomGridTableController::BeginDragAndDrop() { CloseEditor(true); }

void TcxCustomGridTableController::EndDragAndDrop(bool AAccepted) {
    TcxCustomGridController::EndDragAndDrop(AAccepted);
    CheckEditor();
}

// --- drag and drop objects -----------------------------------------------------------------------------

TcxCustomGridTableView* TcxCustomGridTableDragAndDropObject::GetTableView() const {
    // A checked cast, unlike the one in the controller: for a view of another kind the result is
    // null, and the two methods below pass that null on.
    return dynamic_cast<TcxCustomGridTableView*>(GetGridView());
}

TcxCustomGridTableController* TcxCustomGridTableDragAndDropObject::GetTableController() const {
    TcxCustomGridTableView* View = GetTableView();
    return View ? View->GetController() : nullptr;
}

TcxCustomGridTableViewInfo* TcxCustomGridTableDragAndDropObject::GetTableViewInfo() const {
    TcxCustomGridTableView* View = GetTableView();
    return View ? View->GetViewInfo() : nullptr;
}
