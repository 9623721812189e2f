/*
 * Ties a window control to the grid view that draws in it. Window events arrive through overrides
 * that combine the inherited TcxControl behaviour with a call to the view's controller, and which
 * of the two goes first depends on the event. View, controller and grid are looked up through
 * FViewInfo at each use, so the site holds no copies that could go stale. A change of client size
 * is measured against the last recorded size, then passed to the view at once or posted back to
 * the site as a message.
 */
#include "ui/grid/cxGridSite.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Windows.h"
#include "ui/data/cxCustomData.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxCustomGridPainter.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridLevel.h"

TcxGridSite::TcxGridSite(TcxCustomGridViewInfo* AViewInfo) : TcxControl(nullptr), FViewInfo(AViewInfo) {
    SetControlStyle(GetControlStyle() + csNoDesignVisible);
    SetKeys(TcxWantedKeys{ckArrows, ckChars});
    SetParentColor(false);
}

TcxGridSite::~TcxGridSite() = default;

TcxCustomGridView* TcxGridSite::GetGridView() const { return FViewInfo->GetGridView(); }
TcxCustomGridController* TcxGridSite::GetController() const { return GetGridView()->GetController(); }
TcxCustomGrid* TcxGridSite::GetContainer() const { return GetGridView()->GetControl(); }

// The inherited call comes last because the work before it needs the old parent, which GetParent()
// still returns until then.
void TcxGridSite::SetParent(TWinControl* AParent) {
    if (AParent != GetParent()) {
        TcxCustomGridView* View = GetGridView();
        TcxCustomGrid* Grid = GetContainer();
        if (AParent) {
            if (Grid) GetLookAndFeel()->SetMasterLookAndFeel(Grid->GetLookAndFeel());
            View->UpdateSiteTabStop(View->GetLevel() && View->GetLevel()->IsTopLevel());
        } else if (Grid && Grid->GetFocusedView() == View) {
            // When the site of the grid's focused view loses its parent, the focus is handed to
            // that parent first, so it does not vanish together with the site.
            TWinControl* Old = GetParent();
            // Only a control on a form that can take the focus now may get it
            // (a grid built on a hidden form, or on none, may not).
            auto* OldControl = dynamic_cast<TcxControl*>(Old);
            const bool CanFocus =
                Old && GetParentForm(Old) && (OldControl ? OldControl->CanFocusEx() : Old->CanFocus());
            if (CanFocus && !Old->IsDestroying()) Old->SetFocus();
        }
    }
    TcxControl::SetParent(AParent);
}

void TcxGridSite::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool SizeChanged = AWidth != GetWidth() || AHeight != GetHeight();
    TcxControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (SizeChanged) {
        // The client size is read after the inherited call, once the new bounds apply.
        // BoundsChanged later takes these two fields as the previous size.
        const TRect R = GetClientBounds();
        FLastClientWidth = R.Width();
        FLastClientHeight = R.Height();
    }
}

void TcxGridSite::SetFocus() {
    TcxCustomGrid* Grid = GetContainer();
    if (Grid && Grid->GetFocusedView() && Grid->GetFocusedView() != GetGridView()) {
        // BeforeViewFocusLost on the other view can end in this site being destroyed. The watch
        // then clears Self, and no member may be touched after that.
        TcxControl* Self = this;
        AddDestroyWatch(&Self);
        Grid->GetFocusedView()->GetController()->BeforeViewFocusLost();
        if (!Self) return;
        RemoveDestroyWatch(&Self);
    }
    TcxControl::SetFocus();
}

void TcxGridSite::WndProc(TMessage& Message) {
    // The controller sees the message before the inherited handler, and by reference, so a change
    // it makes is visible to the inherited call.
    if (GetGridView() && GetGridView()->GetController()) GetController()->WndProc(Message);
    TcxControl::WndProc(Message);
}

void TcxGridSite::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_GRIDSITESIZECHANGED) return CMGridSiteSizeChanged(Message);
    if (Message.Msg == CM_GRIDSITERELEASERECORDS) return CMGridSiteReleaseRecords(Message);
    TcxControl::Dispatch(Message);
}

void TcxGridSite::CMGridSiteSizeChanged(TMessage&) {
    MSG Msg;
    // Further copies of the message still in the queue are removed, so a burst of posts causes one
    // layout: of three posted, the first gets here and the loop drops the other two.
    while (HandleAllocated() && PeekMessage(&Msg, GetHandle(), CM_GRIDSITESIZECHANGED, CM_GRIDSITESIZECHANGED, PM_REMOVE)) {
    }
    GetGridView()->SiteSizeChanged(true, true);
}

void TcxGridSite::CMGridSiteReleaseRecords(TMessage&) {
    MSG Msg;
    // As with size changes, queued duplicates are dropped so that one release pass serves them
    // all.
    while (HandleAllocated() &&
           PeekMessage(&Msg, GetHandle(), CM_GRIDSITERELEASERECORDS, CM_GRIDSITERELEASERECORDS, PM_REMOVE)) {
    }
    if (auto* View = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) View->GetViewData()->ReleaseOutOfViewRecords();
}

void TcxGridSite::Paint() {
    // During a calculation the layout is only partly up to date and must not be drawn. A parked
    // site is out of sight, so drawing it would be wasted.
    if (FViewInfo->GetIsCalculating() || IsParked()) return;
    GetGridView()->GetPainter()->Paint();
}

void TcxGridSite::BeforeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (HandleAllocated()) GetController()->MouseDown(Button, Shift, X, Y);
}

bool TcxGridSite::FocusWhenChildIsClicked(TControl* Child) {
    // A click on a child moves the focus to the site only if the grid does not have it already;
    // otherwise the focus would be pulled from where it is inside the grid.
    return TcxControl::FocusWhenChildIsClicked(Child) && !(GetContainer() && GetContainer()->GetIsFocused());
}

TCursor TcxGridSite::GetCursorAt(int X, int Y) {
    // A result of crDefault means that the controller has no cursor of its own for this point, and
    // the inherited choice applies.
    const TCursor Result = GetController()->GetCursor(X, Y);
    return Result == crDefault ? TcxControl::GetCursorAt(X, Y) : Result;
}

bool TcxGridSite::GetIsDesigning() { return GetContainer() ? GetContainer()->GetIsDesigning() : false; }

// Focus in a control that the controller reports, not only in the site's own window, counts as
// focus here. FocusChanged relies on this to keep the view focused.
bool TcxGridSite::GetIsFocused() { return TcxControl::GetIsFocused() || GetController()->HasFocusedControls(); }

TcxWheelScrollKind TcxGridSite::GetMouseWheelScrollingKind() { return GetController()->GetMouseWheelScrollingKind(); }

bool TcxGridSite::IsScrollBarHideable(TScrollBarKind Kind) { return GetController()->IsScrollBarHideable(Kind); }

void TcxGridSite::InitScrollBarsParameters() { GetController()->InitScrollBarsParameters(); }

void TcxGridSite::Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) {
    GetController()->Scroll(Kind, ScrollCode, ScrollPos);
}

TRect TcxGridSite::GetHScrollBarBounds() {
    TRect R = TcxControl::GetHScrollBarBounds();
    FViewInfo->AdjustHScrollBarBounds(R);
    return R;
}

void TcxGridSite::UpdateScrollBars() {
    if (FViewInfo->GetIsCalculating()) return;
    // BoundsChanged reads this flag to recognise a resize caused by the scroll bars themselves.
    // The guard resets it even if the inherited update throws.
    FUpdatingScrollBars = true;
    ScopeGuard Done([this] { FUpdatingScrollBars = false; });
    TcxControl::UpdateScrollBars();
}

void TcxGridSite::BoundsChanged() {
    const Integer PrevWidth = FLastClientWidth, PrevHeight = FLastClientHeight;
    const TRect R = GetClientBounds();
    FLastClientWidth = R.Width();
    FLastClientHeight = R.Height();
    // A previous size of 0 by 0 means that no size was recorded yet, so the first one is only
    // stored. Going from 0x0 to 300x200 reports nothing; going on to 283x200 does.
    if ((PrevWidth != 0 || PrevHeight != 0) && (PrevWidth != FLastClientWidth || PrevHeight != FLastClientHeight)) {
        // The view is told directly if a calculation can run now. If not, and the scroll bars are
        // being updated, the change is posted and handled after that update has returned.
        if (FViewInfo->CanCalculateInChain())
            GetGridView()->SiteSizeChanged(true, false);
        else if (FUpdatingScrollBars && HandleAllocated())
            PostMessage(GetHandle(), CM_GRIDSITESIZECHANGED, 0, 0);
    }
    TcxControl::BoundsChanged();
}

bool TcxGridSite::CanDrag(int X, int Y) { return TcxControl::CanDrag(X, Y) && GetController()->CanDrag(X, Y); }

void TcxGridSite::ReleaseMouseCaptureObject() {
    TcxControl::ReleaseMouseCaptureObject();
    GetController()->ReleaseMouseCapture();
}

void TcxGridSite::DoEnter() {
    TcxControl::DoEnter();
    GetController()->SiteEnter();
}

void TcxGridSite::DoExit() {
    // The controller leaves before the inherited exit, the mirror of DoEnter, where it enters
    // after the inherited call.
    GetController()->SiteExit();
    TcxControl::DoExit();
}

void TcxGridSite::FocusChanged() {
    // Both the inherited call and SetFocused can destroy the site, so Self is tested after each of
    // them, before the view or the grid is used again.
    TcxControl* Self = this;
    AddDestroyWatch(&Self);
    TcxControl::FocusChanged();
    if (!Self) return;
    TcxCustomGridView* View = GetGridView();
    if (GetIsFocused()) View->SetFocused(true);
    if (!Self) return;
    RemoveDestroyWatch(&Self);
    if (TcxCustomGrid* Grid = GetContainer()) Grid->SiteFocusChanged(View->IsFocused());
}

bool TcxGridSite::GetDesignHitTest(int X, int Y, TShiftState Shift) {
    if (TcxControl::GetDesignHitTest(X, Y, Shift)) return true;
    return Shift.Contains(ssLeft) && GetController()->GetDesignHitTest(FViewInfo->GetHitTest(X, Y));
}

void TcxGridSite::KeyDown(Word& Key, TShiftState Shift) {
    // Key goes by reference through both handlers, so the controller works with whatever the
    // inherited one left in it.
    TcxControl::KeyDown(Key, Shift);
    GetController()->KeyDown(Key, Shift);
}

void TcxGridSite::KeyPress(char& Key) {
    TcxControl::KeyPress(Key);
    GetController()->KeyPress(Key);
}

void TcxGridSite::KeyUp(Word& Key, TShiftState Shift) {
    TcxControl::KeyUp(Key, Shift);
    GetController()->KeyUp(Key, Shift);
}

bool TcxGridSite::MayFocus() { return TcxControl::MayFocus() && GetController()->MayFocus(); }

void TcxGridSite::MouseMove(TShiftState Shift, int X, int Y) {
    TcxControl::MouseMove(Shift, X, Y);
    // While a drag is being prepared or is running, moves belong to the drag and the controller
    // does not get them here.
    if (GetDragAndDropState() == dpNone) GetController()->MouseMove(Shift, X, Y);
}

void TcxGridSite::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The state is read before either call, because handling the release may end the drag. In a
    // drag the inherited handler goes first; otherwise the controller does.
    if (GetDragAndDropState() != dpNone) {
        TcxControl::MouseUp(Button, Shift, X, Y);
        GetController()->MouseUp(Button, Shift, X, Y);
    } else {
        GetController()->MouseUp(Button, Shift, X, Y);
        TcxControl::MouseUp(Button, Shift, X, Y);
    }
}

void TcxGridSite::DoEndDrag(TObject* Target, int X, int Y) {
    GetController()->EndDrag(Target, X, Y);
    TcxControl::DoEndDrag(Target, X, Y);
}

void TcxGridSite::DoStartDrag(TDragObject*& DragObject) {
    // The controller is called on both sides of the inherited start: first to prepare, then with
    // DragObject as the inherited code left it, which it may still replace.
    GetController()->BeforeStartDrag();
    TcxControl::DoStartDrag(DragObject);
    GetController()->StartDrag(DragObject);
}

void TcxGridSite::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    TcxControl::DragOver(Source, X, Y, State, Accept);
    GetController()->DragOver(Source, X, Y, State, Accept);
}

void TcxGridSite::DragDrop(TObject* Source, int X, int Y) {
    GetController()->DragDrop(Source, X, Y);
    TcxControl::DragDrop(Source, X, Y);
}

void TcxGridSite::DragAndDrop(TPoint P, bool& Accepted) {
    TcxControl::DragAndDrop(P, Accepted);
    GetController()->DragAndDrop(P, Accepted);
}

void TcxGridSite::EndDragAndDrop(bool Accepted) {
    GetController()->EndDragAndDrop(Accepted);
    TcxControl::EndDragAndDrop(Accepted);
}

// Whether a drag begins is the controller's decision alone; the inherited method is not asked.
bool TcxGridSite::StartDragAndDrop(TPoint P) { return GetController()->StartDragAndDrop(P); }

void TcxGridSite::BeginDragAndDrop() {
    GetController()->BeginDragAndDrop();
    TcxControl::BeginDragAndDrop();
}

bool TcxGridSite::ExecuteAction(TBasicAction* Action) {
    if (TcxControl::ExecuteAction(Action)) return true;
    // An action reaches the data controller only from the focused view, so that of several sites
    // in a grid just that one responds. UpdateAction tests the same condition, which keeps an
    // action's state in step with what it will do.
    return GetGridView()->IsFocusedView() && GetGridView()->GetDataController()->ExecuteAction(Action);
}

bool TcxGridSite::UpdateAction(TBasicAction* Action) {
    if (TcxControl::UpdateAction(Action)) return true;
    return GetGridView()->IsFocusedView() && GetGridView()->GetDataController()->UpdateAction(Action);
}
