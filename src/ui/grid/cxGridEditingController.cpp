/*
 * Opens, places, feeds and closes the in-place editor of a table view, one item at a time. The
 * OpenEditor methods go through PrepareEditor, which makes the item the edited one, takes a
 * control from the edit list and has InitEditor load and hook it. CloseEditor goes the other way:
 * it posts or drops the value, gives the focus back to the site and detaches the control.
 * FEditedItem and FEdit hold the state, and the flags for preparing, closing and setting the item
 * stop these methods from re-entering each other through the events they raise. During layout the
 * editor is moved with its cell or parked out of view.
 */
#include "ui/grid/cxGridEditingController.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/WindowDefs.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/data/cxCustomData.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxInplaceEditList.h"
#include "ui/foundation/cxControl.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableItem.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"

// The edit list is owned and deleted in the destructor; the controller is only referred to and
// must outlive this object.
TcxGridEditingController::TcxGridEditingController(TcxCustomGridTableController* AController)
    : FController(AController), FEditList(new TcxInplaceEditList) {}

// The timer and the editor's events point at this object, so both are let go first. The list goes
// last, because UnhookEditor still uses a control that came from it.
TcxGridEditingController::~TcxGridEditingController() {
    StopOpenTimer();
    UnhookEditor();
    delete FEditList;
}

TcxCustomGridTableView* TcxGridEditingController::GetGridView() const { return FController->GetTableView(); }

TcxGridTableDataCellViewInfo* TcxGridEditingController::GetEditCellViewInfo() {
    return FEditedItem ? FEditedItem->GetFocusedCellViewInfo() : nullptr;
}

// --- queries ------------------------------------------------------------------------------

TcxCustomEditProperties* TcxGridEditingController::GetEditorProperties() {
    if (!FEditedItem) return nullptr;
    // Asked for the focused record, since an item may have different properties from one record to
    // the next.
    return FEditedItem->GetPropertiesForRecord(FController->GetFocusedRecord());
}

// The site is refused the focus only while an open editor holds it. CloseEditor sets FIsClosing
// before it focuses the site, which lets that move through.
bool TcxGridEditingController::CanSiteTakeFocus() {
    if (!IsEditorOpen()) return true;
    return !(FEdit && FEdit->IsEditFocused() && !FIsClosing);
}

// An editor that is always shown can stay open across records only if nothing about it depends on
// the record. Per-record properties, edit buttons, hot tracking and the view's OnEditing or
// OnInitEdit handlers each force a close, so that the next opening works them out again. With no
// edited item there is nothing to close.
bool TcxGridEditingController::MustCloseOnRecordChange() {
    TcxCustomGridTableView* View = GetGridView();
    if (!View->GetOptionsBehavior()->GetAlwaysShowEditor()) return true;
    if (!FEditedItem) return false;
    if (FEditedItem->GetOnGetProperties()) return true;
    if (FEditedItem->ShowEditButtons(false)) return true;
    if (TcxCustomEditProperties* P = GetEditorProperties(); P && (P->GetSpecialFeatures() & esfHotTrack) != 0)
        return true;
    return View->OnEditing || View->OnInitEdit;
}

// --- opening ---------------------------------------------------------------------------------

void TcxGridEditingController::OpenEditor(TcxCustomGridTableItem* AItem) {
    // Null stands for the focused item, in all three ways of opening. The editor is activated only
    // when PrepareEditor returns true.
    if (!AItem) AItem = FController->GetFocusedItem();
    if (PrepareEditor(AItem, false)) FEdit->Activate(AItem->GetEditDataRef());
}

void TcxGridEditingController::OpenEditorByKey(TcxCustomGridTableItem* AItem, char AKey) {
    if (!AItem) AItem = FController->GetFocusedItem();
    if (PrepareEditor(AItem, false)) FEdit->ActivateByKey(AKey, AItem->GetEditDataRef());
}

void TcxGridEditingController::OpenEditorByMouse(TcxCustomGridTableItem* AItem, TShiftState AShift, int X, int Y) {
    if (!AItem) AItem = FController->GetFocusedItem();
    if (PrepareEditor(AItem, true)) FEdit->ActivateByMouse(AShift, X, Y, AItem->GetEditDataRef());
}

void TcxGridEditingController::SetEditedItem(TcxCustomGridTableItem* Value) {
    // Focusing the item or closing the old editor can lead back here; the flag makes such inner
    // calls do nothing.
    if (Value == FEditedItem || FIsSettingEditingItem) return;
    FIsSettingEditingItem = true;
    ScopeGuard Done([this] { FIsSettingEditingItem = false; });
    if (Value) {
        // Both checks come before the old editor is closed, so a refused item leaves the current
        // one open.
        if (!Value->CanEdit() || !GetGridView()->DoEditing(Value)) return;
        Value->SetFocused(true);
    }
    // Whatever is still open closes without posting. A caller that wants the value kept must have
    // accepted it before.
    CloseEditor(false);
    FEditedItem = Value;
    if (!Value) return;
    try {
        OpenEditor(Value);
    } catch (...) {
        FEditedItem = nullptr;
        throw;
    }
    // PrepareEditor asked for the item and goes on to get the control itself.
    if (FIsPreparing) return;
    // No control was obtained, for instance because the site lacks the focus, so the item must not
    // go on counting as edited.
    if (!FEdit) FEditedItem = nullptr;
}

bool TcxGridEditingController::PrepareEditor(TcxCustomGridTableItem* AItem, bool AByMouse) {
    FController->ClearCheckEditorPending();
    // Refuses while another opening or closing is under way, which ends the loop between this
    // method and SetEditedItem.
    if (FIsPreparing || FIsClosing || !AItem) return false;
    TcxGridSite* Site = GetGridView()->GetSite();
    const bool SiteFocused = Site && Site->Focused();
    // The item already has its editor, so the only question is whether to activate it: the site
    // must have the focus, and unless the mouse asks, the editor must not have it already. A call
    // from SetEditedItem passes by, because there the item is set but its control is not yet
    // fetched.
    if (AItem == FEditedItem && !FIsSettingEditingItem) {
        if (!FEdit) return false;
        return SiteFocused && (AByMouse || !FEdit->IsEditFocused());
    }
    bool Result = false;
    {
        FIsPreparing = true;
        ScopeGuard Done([this] { FIsPreparing = false; });
        if (!SiteFocused) return false;
        // This leads to SetEditedItem, where the item or the view may refuse. The comparison on
        // the next line tells whether the item was taken.
        AItem->SetEditing(true);
        if (AItem != FEditedItem) return false;
        try {
            FEdit = FEditList->GetEdit(GetEditorProperties());
        } catch (...) {
            // With no control to show, the item is taken out of editing before the error goes on.
            AItem->SetEditing(false);
            throw;
        }
        // Brings the cell up to date first, because InitEditor places the control by the cell's
        // bounds.
        if (TcxGridTableDataCellViewInfo* Cell = GetEditCellViewInfo()) Cell->Recalculate(false);
        // A handler that refuses the opening leaves no editor half open.
        try {
            InitEditor();
        } catch (...) {
            CloseEditor(false);
            throw;
        }
        // Read only now, since a handler run by InitEditor may have closed the editor again.
        Result = FEdit != nullptr;
    }
    // The site gives up its tab stop while an editor is open; CloseEditor returns it.
    if (Result) GetGridView()->UpdateSiteTabStop(false);
    return Result;
}

void TcxGridEditingController::SaveEditorHandlers() {
    // The object itself is remembered, so UnhookEditor restores the handlers on the same
    // properties even if the editor's active ones change meanwhile.
    FHookedProperties = FEdit->GetActiveProperties();
    FSavedOnChange = FHookedProperties->OnChange;
    FSavedOnEditValueChanged = FHookedProperties->OnEditValueChanged;
    // Loading the cell's value is no change of the user's.
    FHookedProperties->OnChange = nullptr;
    FHookedProperties->OnEditValueChanged = nullptr;
}

// Needs SaveEditorHandlers first, which sets FHookedProperties and keeps the handlers that are
// replaced here. EditorChanged and EditorEditValueChanged pass their events on to those.
void TcxGridEditingController::HookEditor() {
    FHookedProperties->OnChange = TNotifyEvent(this, &TcxGridEditingController::EditorChanged);
    FHookedProperties->OnEditValueChanged = TNotifyEvent(this, &TcxGridEditingController::EditorEditValueChanged);
    FEdit->OnAfterKeyDown = TcxEditAfterKeyDownEvent(this, &TcxGridEditingController::EditorAfterKeyDown);
    FEdit->OnEditing = TcxEditEditingEvent(this, &TcxGridEditingController::EditorEditing);
    FEdit->OnPostEditValue = TNotifyEvent(this, &TcxGridEditingController::EditorPostValue);
    FEdit->SetOnExit(TNotifyEvent(this, &TcxGridEditingController::EditorExit));
    FEdit->SetOnFocusChanged(TNotifyEvent(this, &TcxGridEditingController::EditorFocusChanged));
    FEdit->OnKeyDown = TKeyEvent(this, &TcxGridEditingController::EditorKeyDown);
}

// May be called again or with no editor: the properties are restored once and then forgotten, and
// the saved handlers are cleared.
void TcxGridEditingController::UnhookEditor() {
    if (FHookedProperties) {
        FHookedProperties->OnChange = FSavedOnChange;
        FHookedProperties->OnEditValueChanged = FSavedOnEditValueChanged;
        FHookedProperties = nullptr;
    }
    FSavedOnChange = nullptr;
    FSavedOnEditValueChanged = nullptr;
    if (!FEdit) return;
    FEdit->OnAfterKeyDown = nullptr;
    FEdit->OnEditing = nullptr;
    FEdit->OnPostEditValue = nullptr;
    FEdit->SetOnExit(nullptr);
    FEdit->SetOnFocusChanged(nullptr);
    FEdit->OnKeyDown = nullptr;
}

// The order matters: the value is loaded between saving the handlers and hooking the editor, so
// loading raises no change events. The view's own handler comes last and receives an editor that
// is parented, placed and filled.
void TcxGridEditingController::InitEditor() {
    if (!FEdit) return;
    SaveEditorHandlers();
    FEdit->SetParent(GetGridView()->GetSite());
    PlaceEditor();
    ReloadEditorValue();
    HookEditor();
    GetGridView()->DoInitEdit(FEditedItem, FEdit);
}

// --- closing and values ------------------------------------------------------------------

void TcxGridEditingController::CloseEditor(bool AAccept) {
    // These three steps run even when no editor is open, so a close also cancels a pending check,
    // a pending move and a delayed opening.
    FController->ClearCheckEditorPending();
    FEditingBoundsStale = false;
    StopOpenTimer();
    if (FIsClosing || !IsEditorOpen()) return;
    FIsClosing = true;
    ScopeGuard Done([this] { FIsClosing = false; });
    TcxCustomGridTableView* View = GetGridView();
    if (AAccept) {
        if (FEdit) {
            // An editor that will not let go of its value stops the close. Abort raises a silent
            // exception, the guard resets FIsClosing, and the item and control stay as they were.
            if (!FEdit->Deactivate()) Abort();
            View->GetDataController()->PostEditingData();
            // The editor works on a copy of the properties, so what it gathered at run time is
            // copied back to the item's own. This needs FEditedItem, which is cleared only
            // afterwards.
            if (TcxCustomEditProperties* P = FEditedItem ? FEditedItem->GetPropertiesForRecord(
                                                              FController->GetFocusedRecord())
                                                        : nullptr)
                FEdit->GetActiveProperties()->CopyRuntimeDataTo(P);
        }
    }
    TcxCustomEdit* Edit = FEdit;
    // SetEditedItem would close again: the edited item goes here directly.
    FEditedItem = nullptr;
    if (View->IsFocusedView()) View->UpdateSiteTabStop(true);
    if (Edit) {
        // The focus moves to the site only if the editor has it and this view is the focused one;
        // otherwise the focused record is just repainted.
        if (Edit->IsEditFocused() && View->IsFocusedView()) {
            // Clearing the flag and the focus handler first keeps the coming focus change from
            // being treated as an edit to post or reported through EditorFocusChanged.
            Edit->SetModifiedFlag(false);
            Edit->SetOnFocusChanged(nullptr);
            TcxGridSite* Site = View->GetSite();
            const bool Allow = FController->GetAllowCheckEditor();
            // Keeps the site from opening an editor again as it receives the focus. The former
            // setting is restored, not simply true, so an outer caller that switched it off keeps
            // it off.
            FController->SetAllowCheckEditor(false);
            ScopeGuard Restore([&] { FController->SetAllowCheckEditor(Allow); });
            if (Site && Site->CanFocus()) Site->SetFocus();
        } else if (TcxCustomGridRecord* R = FController->GetFocusedRecord())
            R->Invalidate();
        // Must come before FEdit is cleared, as it works through FEdit. The control is detached
        // but not deleted here.
        UnhookEditor();
        Edit->SetParent(nullptr);
        FEdit = nullptr;
    }
    FEditErrorOnExit = false;
}

void TcxGridEditingController::WriteEditorValue() {
    // Changed since it was loaded, not only since the focus last came back:
    // a value the field refused when the grid lost the focus is still to be
    // written, and refused again, when the next press tries to leave.
    if (!IsEditorOpen() || !FEdit || !FEdit->GetModified()) return;
    // If validation raises an exception, nothing is written and the editor stays modified.
    FEdit->ValidateEdit(true);
    const Variant Value = FEdit->GetEditValue();
    TcxCustomEdit* Edit = FEdit;
    FEditedItem->SetEditValue(Value);
    // Writing the value can run handlers that close or replace the editor, so the flag is reset
    // only if the same control is still in use.
    if (FEdit == Edit && FEdit) FEdit->SetUserModified(false);
}

void TcxGridEditingController::ReloadEditorValue() {
    // Loading is skipped while closing, while editing is being started and while the editor posts,
    // since it would replace the user's input with the stored value.
    if (!IsEditorOpen() || !FEdit || FIsClosing || FInitiatingEditing || FEdit->GetPosting()) return;
    Variant Value;
    FEditedItem->GetEditValue(Value);
    FEdit->SetEditValue(Value);
    FEdit->SelectAll();
}

void TcxGridEditingController::PropertiesRemoved(TcxCustomEditProperties* AProperties) {
    // The editor holds a copy of the properties: the list knows which control is theirs.
    if (FEdit && FEditList->FindEdit(AProperties) == FEdit) SetEditedItem(nullptr);
    // Comes after the close above, so FEdit no longer refers to the control whose properties are
    // being removed.
    FEditList->RemoveEdit(AProperties);
}

// --- editor events -------------------------------------------------------------------------

void TcxGridEditingController::EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    (void)Sender;
    FController->MakeFocusedItemVisible();
    switch (Key) {
    case VK_RETURN:
        // A value that is refused raises an exception here, so the focus does not move on and the
        // editor stays open.
        CloseEditor(true);
        if (GetGridView()->GetOptionsBehavior()->GetGoToNextCellOnEnter()) {
            {
                // The record would open the editor itself on this Enter.
                const bool Was = FController->GetKeyFromEditor();
                FController->SetKeyFromEditor(true);
                ScopeGuard Restore([&] { FController->SetKeyFromEditor(Was); });
                // A separate copy, so that whatever the controller does to its key leaves the
                // editor's Key to be cleared below.
                Word Enter = VK_RETURN;
                FController->KeyDown(Enter, Shift);
            }
            // Opens on the item that has the focus after the move.
            OpenEditor(nullptr);
        } else
            FController->CheckEditor();
        Key = 0;
        break;
    case VK_ESCAPE: {
        // An unmodified editor lets Esc on to the grid, which cancels the record.
        const bool Modified = FEdit && FEdit->GetModified();
        CloseEditor(false);
        FController->CheckEditor();
        if (Modified) Key = 0;
        break;
    }
    case VK_DELETE:
        // Only Ctrl+Delete goes on to the grid; Delete alone stays with the editor's text.
        if (Shift == TShiftState{ssCtrl}) FController->KeyDown(Key, Shift);
        break;
    default: break;
    }
}

void TcxGridEditingController::EditorAfterKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    (void)Sender;
    // A zero key has been used up already; the rest go on only if the controller claims them.
    if (Key != 0 && FController->IsKeyForController(Key, Shift)) FController->KeyDown(Key, Shift);
}

void TcxGridEditingController::EditorEditing(TObject* Sender, bool& CanEdit) {
    (void)Sender;
    // Starting the edit can make the data report changes. While the flag is set, ReloadEditorValue
    // and PlaceEditor leave the editor's value and bounds alone.
    FInitiatingEditing = true;
    ScopeGuard Done([this] { FInitiatingEditing = false; });
    CanEdit = FEditedItem && FEditedItem->CanInitEditing();
}

void TcxGridEditingController::EditorPostValue(TObject* Sender) {
    (void)Sender;
    WriteEditorValue();
}

void TcxGridEditingController::EditorChanged(TObject* Sender) {
    // The handler that was on the properties runs first. It may close the editor, so FEditedItem
    // is tested only after it.
    if (FSavedOnChange) FSavedOnChange(Sender);
    if (FEditedItem) GetGridView()->DoEditChanged(FEditedItem);
}

void TcxGridEditingController::EditorEditValueChanged(TObject* Sender) {
    if (FSavedOnEditValueChanged) FSavedOnEditValueChanged(Sender);
    if (FEditedItem) GetGridView()->DoEditValueChanged(FEditedItem);
}

void TcxGridEditingController::EditorExit(TObject* Sender) {
    (void)Sender;
    if (!CanCloseOnExit()) return;
    try {
        // Losing the focus accepts the value unless the controller says it must be cancelled.
        CloseEditor(!FController->MustCancelOnExit());
    } catch (...) {
        // The invalid value keeps the focus; a press on a cell must not take it.
        if (FEdit && FEdit->CanFocus()) FEdit->SetFocus();
        // Stays set until a later close runs to its end, where CloseEditor clears it.
        FEditErrorOnExit = true;
        throw;
    }
}

void TcxGridEditingController::EditorFocusChanged(TObject* Sender) {
    (void)Sender;
    if (TcxGridSite* Site = GetGridView()->GetSite()) Site->FocusChanged();
}

// --- placement -------------------------------------------------------------------------------

namespace {
// A cell that is missing or has no width or height gives the editor no place to go.
bool HasBounds(TcxGridTableDataCellViewInfo* ACell) {
    return ACell && ACell->Bounds().Width() > 0 && ACell->Bounds().Height() > 0;
}
}  // namespace

void TcxGridEditingController::PlaceEditor() {
    if (!FEdit) return;
    TcxGridTableDataCellViewInfo* Cell = GetEditCellViewInfo();
    if (!HasBounds(Cell)) return;
    // An editor being opened is placed at once. Later calls only mark the bounds stale, and
    // UpdateEditorBoundsIfNeeded applies them, so several layouts in a row cost one move.
    if (!FInitiatingEditing) {
        if (FIsPreparing)
            UpdateEditorBounds();
        else
            FEditingBoundsStale = true;
    }
    FEditPlaced = true;
}

void TcxGridEditingController::UpdateEditorBounds() {
    FEditingBoundsStale = false;
    TcxGridTableDataCellViewInfo* Cell = GetEditCellViewInfo();
    if (!FEdit || !HasBounds(Cell)) return;
    // A cell scrolled partly out of view keeps its editor parked; only the
    // editor being opened is put over the part that shows.
    if (!FIsPreparing && FEditedItem->IsFocusedCellPartlyHidden()) {
        FEdit->SetLeft(30000);
        return;
    }
    TRect R;
    Cell->GetEditBounds(R);
    FEdit->SetBoundsRect(R);
    Cell->InitStyle();
    if (Cell->GetStyle()) FEdit->SetEditStyle(Cell->GetStyle());
}

void TcxGridEditingController::UpdateEditorBoundsIfNeeded() {
    if (FEditingBoundsStale) UpdateEditorBounds();
}

// Layout runs between this call and AfterLayout. PlaceEditor sets the flag again if the edited
// cell gets bounds, so a flag still clear at the end means the cell is not on view.
void TcxGridEditingController::BeforeLayout() { FEditPlaced = false; }

void TcxGridEditingController::AfterLayout() {
    if (!IsEditorOpen() || !FEdit) return;
    if (FEditPlaced && !FEditedItem->IsFocusedCellPartlyHidden()) return;
    // Drops a pending move, which would otherwise bring the parked editor back.
    FEditingBoundsStale = false;
    // Parked off screen: scrolling the cell back brings the user's input back.
    if (!FIsPreparing) FEdit->SetLeft(30000);
}

// --- the delayed open ------------------------------------------------------------------------

void TcxGridEditingController::StartOpenTimer(TcxCustomGridTableItem* AItem) {
    // Only one opening can be pending; a new request replaces the earlier one. Waiting for the
    // double-click interval leaves time for a second click to arrive first.
    StopOpenTimer();
    FOpenTimerItem = AItem;
    FOpenTimer = new TTimer(nullptr);
    FOpenTimer->SetInterval(GetDoubleClickInterval());
    FOpenTimer->SetOnTimer(TNotifyEvent(this, &TcxGridEditingController::OpenTimerHandler));
}

void TcxGridEditingController::StopOpenTimer() {
    // Both fields are cleared before the timer is deleted, so neither refers to a finished
    // request.
    FOpenTimerItem = nullptr;
    TTimer* Timer = FOpenTimer;
    FOpenTimer = nullptr;
    delete Timer;
}

void TcxGridEditingController::OpenTimerHandler(TObject* Sender) {
    (void)Sender;
    // Taken before StopOpenTimer clears the field. Stopping first makes the timer fire once only
    // and leaves nothing pending while the item opens.
    TcxCustomGridTableItem* Item = FOpenTimerItem;
    StopOpenTimer();
    if (Item) Item->SetEditing(true);
}
