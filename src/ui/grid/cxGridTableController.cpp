/*
 * Drives a table view's response to input: horizontal scrolling, header clicks, column drags, the
 * new-item row, paging and keys. Methods settle the cases special to columns or to the new-item
 * row and leave the rest to TcxCustomGridTableController. The horizontal position FLeftPos changes
 * through SetLeftPos, which limits it and then scrolls or lays out the view. The pressed, sizing
 * and moving columns are plain pointers, so ColumnRemoved has to be called before a column goes.
 * Sorting, mouse release and key handling can end in the view's destruction and therefore watch
 * it.
 */
#include "ui/grid/cxGridTableController.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/grid/cxCustomGridHitTest.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxGridColumnHeaderViewInfo.h"
#include "ui/grid/cxGridCustomizationForm.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridDragAndDropObject.h"
#include "ui/grid/cxGridFilterPopup.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridMovingObject.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

namespace {

// Distance in pixels for one scroll-bar line, one arrow key and one tick of the drag timer.
constexpr Integer ColumnScrollStep = 10;
// Width of the bands along the left and right client edges in which a drag makes the columns
// scroll.
constexpr Integer DragScrollZone = 15;
// Zero stands for no scrolling wherever a direction is kept or returned.
constexpr Byte DirLeft = 1, DirRight = 2;

} // namespace

// --- dragging over a master row's detail tab ----------------------------------------------

bool TcxGridDragOpenInfoMasterDataRowTab::SameTarget(TcxCustomGridDragOpenInfo* AOther) {
    // Two master rows can show a tab for the same level, so a matching level is not enough and the
    // row has to match too. The cast relies on the base comparison having accepted the other
    // object first.
    return TcxGridDragOpenInfoTab::SameTarget(AOther) &&
           static_cast<TcxGridDragOpenInfoMasterDataRowTab*>(AOther)->FGridRow == FGridRow;
}

void TcxGridDragOpenInfoMasterDataRowTab::Activate() {
    if (FGridRow && GetTabLevel()) FGridRow->SetActiveDetailIndex(GetTabLevel()->GetIndex());
}

TcxCustomGridDragOpenInfo* TcxGridTableController::GetDragOpenInfo(TcxCustomGridHitTest* AHitTest) {
    // Only a tab that belongs to a master row and has a level gets the row-aware object; other
    // hits go to the base class.
    if (auto* Tab = dynamic_cast<TcxGridDetailsSiteTabHitTest*>(AHitTest))
        if (auto* Row = dynamic_cast<TcxGridMasterDataRow*>(Tab->Owner); Row && Tab->Level)
            return new TcxGridDragOpenInfoMasterDataRowTab(Tab->Level, Row);
    return TcxCustomGridTableController::GetDragOpenInfo(AHitTest);
}

TcxGridTableController::~TcxGridTableController() {
    // The customization form was created with this controller, so it is closed while the
    // controller's members still exist. The timer must go as well, since its handler points to
    // this object.
    SetCustomizing(false);
    StopColumnDragScrolling();
    delete std::exchange(FFilterPopup, nullptr);
}

const TComponentMeta* TcxGridTableController::GetFilterPopupClass() {
    return TcxGridFilterPopup::ClassRef();
}

TcxGridFilterPopup* TcxGridTableController::GetFilterPopup() {
    // Created at the first request and then kept until the destructor deletes it.
    if (!FFilterPopup) FFilterPopup = static_cast<TcxGridFilterPopupClass>(GetFilterPopupClass())->CreatePopup(GetGridView());
    return FFilterPopup;
}

TcxCustomGridDragAndDropObjectClass TcxGridTableController::GetColumnHeaderMovingObjectClass() {
    return TcxGridColumnHeaderMovingObject::ClassRef();
}

const TComponentMeta* TcxGridTableController::GetCustomizationFormClass() {
    return TcxGridTableCustomizationForm::ClassRef();
}

void TcxGridTableController::SetCustomizing(bool Value) {
    if (FCustomizing == Value) return;
    // Set before the form is made or deleted, so that a nested call with the same value returns at
    // once.
    FCustomizing = Value;
    if (Value) {
        auto Class = static_cast<TcxGridCustomizationFormClass>(GetCustomizationFormClass());
        FCustomizationForm = Class->CreateForm(this);
        PlaceCustomizationForm();
        // Shown without activation, so the grid's window stays active.
        ShowWindow(FCustomizationForm->GetHandle(), SW_SHOWNOACTIVATE);
        FCustomizationForm->SetVisible(true);
    } else {
        // The field is emptied before the form is deleted. RefreshCustomizationForm or
        // ColumnRemoved, if called meanwhile, then find no form instead of one half destroyed.
        TcxGridTableCustomizationForm* Form = std::exchange(FCustomizationForm, nullptr);
        // A form that closes itself is already going.
        if (Form && !Form->GetIsBeingFreed() && !Form->IsDestroying()) delete Form;
    }
    if (!GetGridView()->IsDestroying()) GetGridView()->DoCustomization();
}

void TcxGridTableController::PlaceCustomizationForm() {
    constexpr Integer Width = 180, Height = 300;
    TcxGridSite* Site = GetSite();
    TRect R{0, 0, Width, Height};
    if (Site && Site->HandleAllocated()) {
        const TPoint BottomRight = Site->ClientToScreen(TPoint{Site->GetClientWidth(), Site->GetClientHeight()});
        // The form sits in the lower right corner of the client area: a corner at screen point
        // (900, 700) gives left 720 and top 400. Without a site window it stays at the screen
        // origin.
        R = TRect{BottomRight.X - Width, BottomRight.Y - Height, BottomRight.X, BottomRight.Y};
        TcxGridTableViewInfo* VI = GetGridViewInfo();
        if (VI && VI->GetHeaderViewInfo()) {
            const Integer HeaderBottom = Site->ClientToScreen(TPoint{0, VI->GetHeaderViewInfo()->Bounds().Bottom}).Y;
            // The column headers are kept uncovered, as columns are dragged between them and the
            // form. With the top at 400 and the headers ending at 450, the form moves down by 50
            // and keeps its size, even if it then reaches below the site.
            if (R.Top < HeaderBottom) OffsetRect(&R, 0, HeaderBottom - R.Top);
        }
    }
    FCustomizationForm->SetBoundsRect(R);
}

void TcxGridTableController::RefreshCustomizationForm() {
    if (FCustomizationForm) FCustomizationForm->RefreshData();
}

TcxGridTableView* TcxGridTableController::GetGridView() const {
    return static_cast<TcxGridTableView*>(GetTableView());
}

TcxGridTableViewInfo* TcxGridTableController::GetGridViewInfo() const {
    return dynamic_cast<TcxGridTableViewInfo*>(GetTableView()->GetViewInfo());
}

// The item being sized is the dragged column or the one a best fit sizes.
// When it is the last column the ones before it stay free: with every column
// fixed, automatic widths could not fill the view.
bool TcxGridTableController::IsColumnFixedDuringSizing(TcxGridColumn* AColumn) {
    TcxCustomGridTableItem* Sized = FSizingColumn ? FSizingColumn : GetItemBeingSized();
    if (!Sized || !AColumn) return false;
    if (AColumn == Sized) return true;
    auto* SizedColumn = dynamic_cast<TcxGridColumn*>(Sized);
    if (!SizedColumn) return false;
    const Integer Last = GetGridView()->GetVisibleColumnCount() - 1;
    const Integer SizingIndex = SizedColumn->GetVisibleIndex();
    // With five visible columns, sizing the one at index 2 fixes 0 and 1 and leaves 3 and 4 to
    // take up the difference. Sizing index 4, the last, fixes only that column. Columns with a
    // negative visible index are not fixed.
    return SizingIndex != Last && AColumn->GetVisibleIndex() >= 0 && AColumn->GetVisibleIndex() < SizingIndex;
}

void TcxGridTableController::LeftPosChangedWithoutScrolling() { GetGridView()->LayoutChanged(); }

// --- horizontal scrolling ------------------------------------------------------------

// The layout answers only when it is current: not while the view changes
// under a lock, is being assigned or laid out.
bool TcxGridTableController::IsLayoutCurrent() {
    TcxGridTableView* View = GetGridView();
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    return VI && !VI->GetIsCalculating() && !View->IsAssigning() && !View->GetIsDestroying() &&
           View->GetControl() && View->GetControl()->GetUpdateLockCount() == 0;
}

Integer TcxGridTableController::GetMaxLeftPos() {
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    if (!VI) return 0;
    TRect Client;
    VI->GetClientBounds(Client);
    // Data 1000 wide in a client area of 600 can scroll to 400; data that fits gives 0, never a
    // negative limit.
    return std::max(VI->GetDataWidth() - Client.Width(), 0);
}

void TcxGridTableController::SetLeftPos(Integer Value) {
    // Under a lock the value is clamped again after the next layout.
    Value = IsLayoutCurrent() ? std::clamp(Value, 0, GetMaxLeftPos()) : std::max(Value, 0);
    // RecheckTopRecordIndex passes the current position back in, and it stops here when that is
    // still in range, so no further layout starts.
    if (FLeftPos == Value) return;
    const Integer Prev = FLeftPos;
    FLeftPos = Value;
    TcxGridTableView* View = GetGridView();
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    // Existing contents are shifted only if the layout is current, a window exists and the view
    // allows it. Going from 0 to 10 passes a shift of -10. In other cases the whole view is laid
    // out again, using the FLeftPos stored above.
    if (IsLayoutCurrent() && VI->GetRecordsViewInfo() && View->GetSite() &&
        View->GetSite()->HandleAllocated() && View->CanOffsetHorz())
        View->ScrollRecords(0, Prev - Value, 0);
    else
        LeftPosChangedWithoutScrolling();
    View->DoLeftPosChanged();
}

bool TcxGridTableController::CanHideHorzScrollBar() { return !GetGridView()->GetOptionsView()->GetNavigator(); }

void TcxGridTableController::InitScrollBarsParameters() {
    TcxGridSite* Site = GetSite();
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    if (!Site || !VI) return;
    TRect Client;
    VI->GetClientBounds(Client);
    // The upper limit is inclusive, hence the minus one. With data 1000 wide and a page of 600 the
    // thumb stops at 999 - 600 + 1 = 400, the same limit as GetMaxLeftPos.
    Site->SetScrollBarInfo(sbHorizontal, 0, VI->GetDataWidth() - 1, ColumnScrollStep, Client.Width(), FLeftPos, true,
                           CanHideHorzScrollBar());
    // The vertical bar counts records, not pixels. Its page is at least 1 even when no row is
    // visible.
    Site->SetScrollBarInfo(sbVertical, 0, GetScrollBarRecordCount() - 1, 1,
                           std::max(VI->GetVisibleRecordCount(), 1), GetScrollBarPosition(), true, true);
}

void TcxGridTableController::Scroll(TScrollBarKind AKind, TScrollCode ACode, Integer& APos) {
    if (AKind == sbHorizontal) {
        TcxGridTableViewInfo* VI = GetGridViewInfo();
        // Starts empty, so that a page scroll without view info moves by zero.
        TRect Client{};
        if (VI) VI->GetClientBounds(Client);
        switch (ACode) {
        case scLineUp: SetLeftPos(FLeftPos - ColumnScrollStep); break;
        case scLineDown: SetLeftPos(FLeftPos + ColumnScrollStep); break;
        case scPageUp: SetLeftPos(FLeftPos - Client.Width()); break;
        case scPageDown: SetLeftPos(FLeftPos + Client.Width()); break;
        case scTrack: SetLeftPos(APos); break;
        default: break;
        }
        // The caller gets the limited position back: tracking to 450 with a maximum of 400 returns
        // 400, and the thumb follows the view.
        APos = FLeftPos;
        return;
    }
    // In grid mode the thumb takes effect when it is released (scPosition); otherwise the rows
    // follow it while it is dragged (scTrack). Each case ignores the other's code, so one drag is
    // not applied twice.
    const bool GridMode = GetTableDataController()->IsGridMode();
    switch (ACode) {
    case scLineUp: ScrollRecords(false, 1); break;
    case scLineDown: ScrollRecords(true, 1); break;
    case scPageUp: ScrollPage(false); break;
    case scPageDown: ScrollPage(true); break;
    case scPosition:
        if (GridMode) SetScrollBarPosition(APos);
        break;
    case scTrack:
        if (!GridMode) SetScrollBarPosition(APos);
        break;
    default: break;
    }
    APos = GetScrollBarPosition();
}

void TcxGridTableController::RecheckTopRecordIndex() {
    TcxCustomGridTableController::RecheckTopRecordIndex();
    // Limits the position again to the present column widths, which may have shrunk or may have
    // been unknown when it was set under a lock.
    SetLeftPos(FLeftPos);
}

void TcxGridTableController::MakeItemVisible(TcxCustomGridTableItem* AItem) {
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    if (!AItem || !IsLayoutCurrent() || AItem->GetVisibleIndex() < 0) return;
    const Integer Index = AItem->GetVisibleIndex();
    if (Index >= VI->GetHeaderItemCount()) return;
    // The row is brought into view first, before the horizontal position is looked at. Items that
    // cannot scroll need no more than that.
    MakeFocusedRecordVisible();
    if (!AItem->CanScroll()) return;
    TRect H, C;
    VI->GetHeaderItemRealBounds(Index, H);
    VI->GetClientBounds(C);
    // A header that fits but runs past the right edge is moved just enough. In a client area from
    // 0 to 600, a header from 550 to 700 adds 100 to the position. Its bounds are read again
    // because the scroll has moved it.
    if (H.Width() < C.Width() && H.Right > C.Right) {
        SetLeftPos(FLeftPos + H.Right - C.Right);
        VI->GetHeaderItemRealBounds(Index, H);
    }
    // A header cut off at the left, or wider than the client area, is lined up with the left edge.
    // One starting at -30 lowers the position by 30; a wide one starting at 100 raises it by 100.
    if (H.Left < C.Left || H.Width() > C.Width()) SetLeftPos(FLeftPos - (C.Left - H.Left));
}

void TcxGridTableController::CheckColumnDragScrolling(TPoint P) {
    Byte Direction = 0;
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    if (VI) {
        const TRect Client = VI->GetClientBoundsField();
        // A point outside the client area leaves the direction at zero, which stops a running
        // scroll. With a client area from 0 to 600, x from 0 to 14 scrolls left and from 585 to
        // 599 scrolls right.
        if (PtInRect(&Client, P)) {
            if (P.X < Client.Left + DragScrollZone)
                Direction = DirLeft;
            else if (P.X >= Client.Right - DragScrollZone)
                Direction = DirRight;
        }
    }
    // Moves within the same zone keep the running timer; restarting it at each move would keep
    // putting off its tick.
    if (Direction == FColumnDragScrollDirection) return;
    // Has to come before the new direction is stored, because stopping also resets the direction
    // to zero.
    StopColumnDragScrolling();
    FColumnDragScrollDirection = Direction;
    if (Direction == 0) return;
    FColumnDragScrollTimer = new TTimer(nullptr);
    FColumnDragScrollTimer->SetInterval(35);
    FColumnDragScrollTimer->SetOnTimer(TNotifyEvent(this, &TcxGridTableController::ColumnDragScrollTimerHandler));
}

void TcxGridTableController::StopColumnDragScrolling() {
    FColumnDragScrollDirection = 0;
    FreeAndNil(FColumnDragScrollTimer);
}

void TcxGridTableController::ColumnDragScrollTimerHandler(TObject*) {
    // The target is limited here as well as in SetLeftPos, so that at either end the handler
    // returns before it takes the feedback off. From 395 with a maximum of 400 the next position
    // is 400, and after that nothing is redrawn.
    Integer Next = FLeftPos;
    if (FColumnDragScrollDirection == DirLeft)
        Next = std::max<Integer>(FLeftPos - ColumnScrollStep, 0);
    else if (FColumnDragScrollDirection == DirRight)
        Next = std::min(FLeftPos + ColumnScrollStep, GetMaxLeftPos());
    if (Next == FLeftPos) return;
    // The feedback comes off while the columns scroll under it and is
    // drawn again, with the move replayed, once they have been painted.
    auto* D = dynamic_cast<TcxGridDragAndDropObject*>(GetDragAndDropObject());
    if (D) D->HideFeedback();
    SetLeftPos(Next);
    TcxGridSite* Site = GetSite();
    // Paints at once what the scroll left invalid, so the feedback is drawn on finished pixels.
    if (Site) Site->Update();
    if (!D) return;
    D->ShowFeedback();
    if (Site) {
        bool Accepted = false;
        // The mouse may be still while the columns pass under it, so the move is repeated at the
        // current cursor position to find the new drop target.
        D->Move(Site->ScreenToClient(GetMouseCursorPos()), Accepted);
    }
}

Byte TcxGridTableController::GetDragScrollDirection(int X, int Y) {
    Byte Result = TcxCustomGridTableController::GetDragScrollDirection(X, Y);
    // A direction from the base class wins. The side bands count only between the top and bottom
    // of the client area, and where both overlap in a very narrow one, left is chosen.
    if (Result != 0) return Result;
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    if (!VI) return 0;
    const TRect Client = VI->GetClientBoundsField();
    if (Y < Client.Top || Y >= Client.Bottom) return 0;
    if (X >= Client.Left && X < Client.Left + DragScrollZone) return DirLeft;
    if (X < Client.Right && X >= Client.Right - DragScrollZone) return DirRight;
    return 0;
}

// Returns true only when an update of the buffer count was pending, after having the view info
// take it.
bool TcxGridTableController::TakeGridModeBufferRequest() {
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    if (!VI || !VI->GetIsGridModeBufferCountUpdatePending()) return false;
    VI->TakeGridModeBufferCountUpdate();
    return true;
}

// --- the pressed column and header-click sorting ---------------------------------------------

void TcxGridTableController::SetPressedColumn(TcxGridColumn* Value) {
    if (FPressedColumn == Value) return;
    TcxGridColumn* Prev = FPressedColumn;
    // Stored before the headers are invalidated, so that the repaint of both the old and the new
    // one sees the new state.
    FPressedColumn = Value;
    InvalidateHeader(Prev);
    InvalidateHeader(Value);
}

void TcxGridTableController::ColumnRemoved(TcxGridColumn* AColumn) {
    // A drag of the column ends unaccepted before the column goes.
    if ((FMovingColumn == AColumn || FSizingColumn == AColumn) && GetSite())
        GetSite()->FinishDragAndDrop(false);
    if (FCustomizationForm)
        if (TcxGridTableColumnsListBox* List = FCustomizationForm->GetItemsListBox()) {
            // A column that is not in the form's list gives a negative index and leaves the list
            // alone.
            const Integer Index = List->IndexOfColumn(AColumn);
            if (Index >= 0) List->GetItems()->Delete(Index);
        }
    // Cleared directly instead of through SetPressedColumn, which would look up and invalidate the
    // header of a column about to go.
    if (FPressedColumn == AColumn) FPressedColumn = nullptr;
    if (FSizingColumn == AColumn) FSizingColumn = nullptr;
    if (FMovingColumn == AColumn) FMovingColumn = nullptr;
}

// Only the column's header cells are repainted, in every part that shows one.
void TcxGridTableController::InvalidateHeader(TcxGridColumn* AColumn) {
    if (!AColumn) return;
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    // Without view info there are no header cells to find, so the whole view is marked as changed.
    if (!VI) return GetGridView()->ViewChanged();
    for (Integer I = 0; I < VI->GetPartCount(); ++I)
        if (auto* Container = dynamic_cast<TcxGridColumnContainerViewInfo*>(VI->GetPart(I)))
            if (TcxGridColumnHeaderViewInfo* Item = Container->FindItem(AColumn)) Item->Invalidate();
}

void TcxGridTableController::SortByHeaderClick(TcxGridColumn* AColumn, TShiftState AShift) {
    if (!AColumn || !AColumn->CanSort()) return;
    TcxGridTableView* View = GetGridView();
    const TCursor PrevCursor = Screen ? Screen->GetCursor() : crDefault;
    if (Screen) Screen->SetCursor(crHourGlass);
    // The lock joins clearing the old sorting and setting the new one into a single refresh.
    View->BeginUpdate();
    TcxCustomGridView* Watched = View;
    View->AddDestroyWatch(&Watched);
    // Runs on every way out, including the early return for Ctrl. If sorting has destroyed the
    // view, the lock, the focused record and the site are left alone, and only the cursor is
    // restored.
    ScopeGuard Done([&] {
        if (Watched) {
            View->RemoveDestroyWatch(&Watched);
            View->EndUpdate();
            MakeFocusedRecordVisible();
            if (GetSite()) GetSite()->Update();
        }
        if (Screen) Screen->SetCursor(PrevCursor);
    });
    if (AShift.Contains(ssCtrl)) {
        AColumn->SetSortOrder(soNone);
        return;
    }
    // Read before the sorting is cleared. Afterwards an ascending column could look unsorted, and
    // a second click would give ascending again instead of descending.
    const TcxDataSortOrder Order = AColumn->GetSortOrder();
    // A plain click replaces the sorting of the other columns. With Shift the column is added to
    // it, and a click on a grouped column also keeps what is there.
    if (!AShift.Contains(ssShift) && AColumn->GetGroupIndex() == -1) GetTableDataController()->ClearSorting(true);
    AColumn->SetSortOrder(Order == soAscending ? soDescending : soAscending);
}

void TcxGridTableController::MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y) {
    TcxCustomGridView* Watched = GetGridView();
    Watched->AddDestroyWatch(&Watched);
    ScopeGuard Done([&] {
        if (Watched) Watched->RemoveDestroyWatch(&Watched);
    });
    // The base handler can destroy the view, so the pressed column is read only after the check
    // that follows.
    TcxCustomGridTableController::MouseUp(AButton, AShift, X, Y);
    if (!Watched) return;
    TcxGridSite* Site = GetSite();
    TcxGridColumn* Column = FPressedColumn;
    // A click is a left-button release within the pressed area. Released elsewhere or with another
    // button, the press is dropped without sorting.
    if (Column && AButton == mbLeft && Site && Site->IsMouseInPressedArea(X, Y)) {
        SortByHeaderClick(Column, AShift);
        if (!Watched) return;
    }
    SetPressedColumn(nullptr);
}

void TcxGridTableController::ReleaseMouseCapture() {
    TcxCustomGridTableController::ReleaseMouseCapture();
    SetPressedColumn(nullptr);
}

void TcxGridTableController::EndDragAndDrop(bool AAccepted) {
    TcxCustomGridTableController::EndDragAndDrop(AAccepted);
    // With the pressed column cleared, a mouse release handled after the drag has ended finds
    // nothing to sort.
    SetPressedColumn(nullptr);
    StopColumnDragScrolling();
}

// --- the new-item row ----------------------------------------------------------------------------

bool TcxGridTableController::IsNewItemRowShown() { return GetGridView()->GetViewData()->GetNewItemRecord() != nullptr; }

bool TcxGridTableController::IsNewItemRowFocused() {
    // The data controller's flag counts only while the view has such a row.
    return IsNewItemRowShown() && GetTableDataController()->GetNewItemRowFocused();
}

TcxCustomGridRecord* TcxGridTableController::GetFocusedRecord() {
    TcxCustomGridRecord* Result = TcxCustomGridTableController::GetFocusedRecord();
    // The base class gives no record while the new-item row has the focus, so that row's record is
    // supplied here.
    if (!Result && IsNewItemRowFocused()) Result = GetGridView()->GetViewData()->GetNewItemRecord();
    return Result;
}

void TcxGridTableController::SetFocusedRecord(TcxCustomGridRecord* Value) {
    TcxCustomDataController* D = GetTableDataController();
    if (IsNewItemRowFocused() && (!Value || !Value->GetIsNewItemRecord())) {
        // Leaving the new-item row posts or drops its record, which rebuilds
        // the rows: the target is found again by its data record.
        const Integer TargetRecordIndex = Value ? Value->GetRecordIndex() : -1;
        // Value must not be used past this call until it has been looked up again, since the row
        // objects may have been replaced.
        D->SetNewItemRowFocused(false);
        Value = TargetRecordIndex == -1 ? nullptr
                                        : GetGridView()->GetViewData()->GetRecordByRecordIndex(TargetRecordIndex);
        // Without a target, or with one that has no data record or is gone after the rebuild,
        // leaving the new-item row is all that happens.
        if (!Value) return;
    }
    TcxCustomGridTableController::SetFocusedRecord(Value);
}

void TcxGridTableController::ViewFocusLost() {
    // The new-item row is left first, so its record is dealt with before the base class handles
    // the loss of focus.
    if (IsNewItemRowFocused()) GetTableDataController()->SetNewItemRowFocused(false);
    TcxCustomGridTableController::ViewFocusLost();
}

bool TcxGridTableController::CanAppend() { return TcxCustomGridTableController::CanAppend() && !IsNewItemRowShown(); }

bool TcxGridTableController::CanDelete(bool ACheckOptions) {
    return TcxCustomGridTableController::CanDelete(ACheckOptions) && !IsNewItemRowFocused();
}

void TcxGridTableController::MakeRecordVisible(TcxCustomGridRecord* ARecord) {
    if (ARecord && ARecord->GetIsNewItemRecord()) {
        // No top record is chosen for the new-item row; only the master record of a detail view is
        // brought into view.
        GetGridView()->MakeMasterRecordVisible();
        return;
    }
    TcxCustomGridTableController::MakeRecordVisible(ARecord);
}

// --- pages ------------------------------------------------------------------------------------------

bool TcxGridTableController::AllRecordsVisible() {
    return !IsLastMasterRowPartlyShown(true) && TcxCustomGridTableController::AllRecordsVisible();
}

bool TcxGridTableController::IsLastMasterRowPartlyShown(bool ACheckCount) {
    TcxCustomGridTableViewData* Data = GetTableView()->GetViewData();
    const Integer Count = Data->GetRecordCount();
    // A row laid out has its record made already; none is made here.
    if (Count == 0 || !Data->IsRecordCreated(Count - 1)) return false;
    auto* Row = dynamic_cast<TcxGridMasterDataRow*>(Data->GetRecord(Count - 1));
    // Only an expanded last row that is laid out and already has its detail view can be cut off in
    // this sense.
    if (!Row || !Row->GetExpanded() || !Row->GetViewInfo() || !Row->GetActiveDetailGridViewExists())
        return false;
    // With ACheckCount the answer stays false until the rows have reached their normal last
    // position. The base maximum is called by name because the override below already includes the
    // extra step.
    if (ACheckCount && GetTopRecordIndex() < TcxCustomGridTableController::GetMaxTopRecordIndex())
        return false;
    TcxCustomGridView* Detail = Row->GetActiveDetailGridView();
    return Detail && Detail->GetController() && !Detail->GetController()->AllRecordsVisible();
}

// The detail of a last master row cut off at the bottom gets one more step,
// so that it can be scrolled into view.
Integer TcxGridTableController::GetMaxTopRecordIndex() {
    // If the base maximum is 90, it becomes 91 while the last row's detail does not show all its
    // records.
    return TcxCustomGridTableController::GetMaxTopRecordIndex() + (IsLastMasterRowPartlyShown(false) ? 1 : 0);
}

Integer TcxGridTableController::GetScrollBarRecordCount() {
    return TcxCustomGridTableController::GetScrollBarRecordCount() +
           (IsLastMasterRowPartlyShown(true) ? 1 : 0);
}

void TcxGridTableController::ScrollPageDown() {
    const Integer Top = GetTopRecordIndex();
    if (Top < 0) return;
    const Integer Visible = GetVisibleRecordCount(Top, true);
    // The last row fully shown becomes the first: from 20 with 10 visible, the new top is 29. When
    // one tall row fills the view, the step is a single row, so that paging still advances.
    SetTopRecordIndex(Visible <= 1 ? Top + 1 : Top + Visible - 1);
}

void TcxGridTableController::ScrollPageUp() {
    const Integer Top = GetTopRecordIndex();
    const bool GridMode = GetTableDataController()->IsGridMode();
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    const Integer VisibleRows = VI ? VI->GetVisibleRecordCount() : 0;
    Integer Count;
    if (Top > 0) {
        Count = GetVisibleRecordCount(Top, false);
        // A count of Top + 1 means that the rows above ran out at index 0. Grid mode then still
        // asks for a full page: top 3 with 10 visible rows gives 3 - 10 + 1 = -6.
        if (GridMode && Count == Top + 1 && Count < VisibleRows) Count = VisibleRows;
    } else if (Top == 0 && GridMode) {
        Count = VisibleRows;
    } else {
        return;
    }
    // The count includes the top row itself, so the old top becomes the last row of the new page:
    // from 20 with 10 rows, the new top is 11.
    const Integer NewTop = Count <= 1 ? Top - 1 : Top - Count + 1;
    // In grid mode a negative index is passed on as it is; otherwise the new top is held at 0.
    if (GridMode)
        SetTopRecordIndex(NewTop);
    else
        InternalSetTopRecordIndex(std::max(NewTop, 0));
}

// --- keyboard ------------------------------------------------------------------------------------------

bool TcxGridTableController::IsSelectionKey(Word AKey, TShiftState AShift, bool AFocusedRecordChanged) {
    if (TcxCustomGridTableController::IsSelectionKey(AKey, AShift, AFocusedRecordChanged)) return true;
    if (AKey == VK_UP || AKey == VK_DOWN) return true;
    if (AKey == VK_HOME || AKey == VK_END) {
        TcxCustomGridRecord* Record = GetFocusedRecord();
        // Home and End move between cells when cells can be selected and the focused record has
        // some. Only in the other cases do they change the record and count as selection keys.
        return !GetGridView()->GetOptionsSelection()->GetCellSelect() || !Record || !Record->GetHasCells();
    }
    return false;
}

void TcxGridTableController::DoKeyDown(Word& AKey, TShiftState AShift) {
    TcxGridTableView* View = GetGridView();
    // Moving the focus can post a record and run handlers that destroy the view, so Watched is
    // tested before members are used again.
    TcxCustomGridView* Watched = View;
    View->AddDestroyWatch(&Watched);
    ScopeGuard Done([&] {
        if (Watched) Watched->RemoveDestroyWatch(&Watched);
    });
    TcxCustomGridTableViewData* V = View->GetViewData();
    TcxCustomDataController* D = GetTableDataController();
    const bool GridMode = D->IsGridMode();
    // Keys that must be settled before the base class sees them. Setting AKey to zero marks a key
    // as handled and ends the processing.
    switch (AKey) {
    case VK_PRIOR:
        if (IsNewItemRowFocused()) {
            AKey = 0;
            return;
        }
        // In grid mode the first row held need not be the first of the data, so the data
        // controller must also report its beginning.
        if (IsNewItemRowShown() && (GridMode ? D->IsBOF() && GetFocusedRecordIndex() <= 0 : IsFirstRecordFocused())) {
            SetFocusedRecord(V->GetNewItemRecord());
            AKey = 0;
            return;
        }
        break;
    case VK_NEXT:
        // Page Down from the new-item row goes to the first row in view. If that row cannot take
        // the focus, the key goes on to the base class.
        if (IsNewItemRowFocused() && GetTopRecordIndex() >= 0 && V->IsRecordIndexValid(GetTopRecordIndex())) {
            if (FocusRecord(GetTopRecordIndex(), false)) {
                AKey = 0;
                return;
            }
            if (!Watched) return;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // The arrows try to move to another cell first. Only if that fails, and the base class
        // leaves the key alone, do they scroll the columns further down.
        if (FocusNextCell(AKey == VK_RIGHT, true)) {
            AKey = 0;
            return;
        }
        if (!Watched) return;
        break;
    default: break;
    }
    TcxCustomGridTableController::DoKeyDown(AKey, AShift);
    if (!Watched || AKey == 0) return;
    TcxCustomGridRecord* Record = GetFocusedRecord();
    const bool CellFocusing = Record && Record->GetHasCells() && View->GetOptionsSelection()->GetCellSelect();
    const bool Ctrl = AShift.Contains(ssCtrl);
    // Defaults for keys that the base class has not consumed.
    switch (AKey) {
    case VK_HOME:
        // Home goes to a cell within the row when cells take the focus and Ctrl is not held;
        // otherwise it goes to the first record. Grid mode leaves that to the data controller,
        // since the rows held may be only part of the data. End works the same way in the other
        // direction.
        if (!Ctrl && CellFocusing)
            FocusNextItem(-1, true, false, false);
        else if (GridMode)
            D->GotoFirst();
        else
            FocusNextRecord(-1, true, false, false);
        break;
    case VK_END:
        if (!Ctrl && CellFocusing)
            FocusNextItem(-1, false, false, true);
        else if (GridMode)
            D->GotoLast();
        else
            FocusNextRecord(-1, false, false, true);
        break;
    case VK_LEFT: SetLeftPos(FLeftPos - ColumnScrollStep); break;
    case VK_RIGHT: SetLeftPos(FLeftPos + ColumnScrollStep); break;
    case VK_UP:
        // The new-item row comes before the first record, so Up from that record enters it.
        if (IsNewItemRowShown() && !IsNewItemRowFocused() && IsFirstRecordFocused())
            SetFocusedRecord(V->GetNewItemRecord());
        else
            FocusNextRecord(GetFocusedRecordIndex(), false, true, false);
        break;
    case VK_DOWN:
        if (IsNewItemRowFocused()) {
            // Down from the new-item row goes to the first row in view, not to record 0, so a
            // scrolled view stays where it is.
            if (V->IsRecordIndexValid(GetTopRecordIndex())) FocusRecord(GetTopRecordIndex(), false);
        } else {
            FocusNextRecord(GetFocusedRecordIndex(), true, true, false);
        }
        break;
    default: break;
    }
}
