/*
 * Turns mouse, focus, hint and drag events of a view's site into calls on the cells and
 * neighbouring views. The view info's hit test finds the cell for a point, but once a cell has
 * captured the mouse, moves and releases go to that cell. ShowHint starts mouse tracking with the
 * controller as caller, and MouseLeave, like the destructor, ends it through HideHint.
 */
#include "ui/grid/cxCustomGridController.h"

#include "platform/vcl/Forms.h"
#include "ui/foundation/cxPopupWindow.h"
#include "ui/grid/cxCustomGridCellViewInfo.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridSite.h"

#include <algorithm>

void TcxCustomGridDragAndDropObject::EndDragAndDrop(bool AAccepted) {
    // An accepted operation changes the form only at design time, which
    // this program has none of.
    TcxDragAndDropObject::EndDragAndDrop(AAccepted);
}

TcxCustomGridView* TcxCustomGridDragAndDropObject::GetGridView() const {
    auto* Site = dynamic_cast<TcxGridSite*>(GetControl());
    return Site ? Site->GetGridView() : nullptr;
}

// The tracking names this controller as its caller and the hint window was created without an
// owner, so both must end here.
TcxCustomGridController::~TcxCustomGridController() { HideHint(); }

void TcxCustomGridController::MouseLeave() { HideHint(); }

// Clears the flag that BeforePaint sets. During a drag the two have to enclose the painting as a
// pair.
void TcxCustomGridController::AfterPaint() {
    if (IsDragging()) GetDragAndDropObject()->SetDirty(false);
}

void TcxCustomGridController::BeforePaint() {
    if (IsDragging()) GetDragAndDropObject()->SetDirty(true);
}

// A hit test that belongs to no view counts as own; one of another view, such as a detail, does
// not.
bool TcxCustomGridController::IsOwnHitTest(TcxCustomGridHitTest* AHitTest) {
    auto* ViewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(AHitTest);
    return !ViewHitTest || ViewHitTest->GridView == GetGridView();
}

bool TcxCustomGridController::GetDesignHitTest(TcxCustomGridHitTest* AHitTest) {
    return AHitTest && AHitTest->GetDragAndDropObjectClass() != nullptr;
}

// The hook runs first, while the site still has its parent; a view that is no longer visible then
// has its site taken out of the window tree.
void TcxCustomGridController::ViewFocusLost() {
    BeforeViewFocusLost();
    GetGridView()->UpdateSiteTabStop(false);
    if (!GetGridView()->IsVisible() && GetSite()) GetSite()->SetParent(nullptr);
}

void TcxCustomGridController::ViewFocusGained() {
    TcxCustomGridView* View = GetGridView();
    View->UpdateSiteTabStop(true);
    GetViewInfo()->CheckSiteVisibility(true);
    // A site outside the window tree (its view not shown) cannot take it.
    if (GetControl() && GetControl()->GetIsFocused() && GetSite()->GetParent() && GetSite()->CanFocusEx())
        GetSite()->SetFocus();
    // The master hears of it even when the site could not take the window focus.
    if (View->IsDetail())
        if (TcxCustomGridView* Master = View->GetMasterGridView()) Master->GetController()->DetailFocused(View);
}

void TcxCustomGridController::ControlFocusChanged() { GetViewInfo()->ControlFocusChanged(); }

TCursor TcxCustomGridController::GetCursor(int X, int Y) {
    TcxCustomGridHitTest* HitTest = GetViewInfo()->GetHitTest(X, Y);
    return HitTest && IsOwnHitTest(HitTest) ? HitTest->GetCursor() : crDefault;
}

bool TcxCustomGridController::StartDragAndDrop(TPoint P) {
    TcxCustomGridHitTest* HitTest = GetViewInfo()->GetHitTest(P);
    if (!HitTest || !IsOwnHitTest(HitTest)) return false;
    TcxCustomGridDragAndDropObjectClass Class = HitTest->GetDragAndDropObjectClass();
    if (!Class) return false;
    // The class is set before the object is asked for, so that Init reaches the object of this
    // operation.
    SetDragAndDropObjectClass(Class);
    if (TcxCustomGridDragAndDropObject* Object = GetDragAndDropObject()) Object->Init(P, HitTest);
    return true;
}

const TComponentMeta* TcxCustomGridController::GetHintWindowClass() {
    return HintWindowClass ? HintWindowClass : THintWindow::ClassRef();
}

void TcxCustomGridController::MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y) {
    // Set before the cell sees the press, so that its handler can already ask GetIsDblClick.
    FIsDblClick = AShift.Contains(ssDouble);
    TcxCustomGridHitTest* HitTest = GetViewInfo()->GetHitTest(X, Y);
    if (HitTest && HitTest->ViewInfo) HitTest->ViewInfo->MouseDown(HitTest, AButton, AShift);
}

void TcxCustomGridController::MouseMove(TShiftState AShift, int X, int Y) {
    TcxCustomGridHitTest* HitTest = GetViewInfo()->GetHitTest(X, Y);
    // The capturing cell gets the hit test of whatever lies under the pointer, which may be
    // another cell.
    if (TcxCustomGridCellViewInfo* Capture = GetMouseCaptureViewInfo())
        Capture->MouseMove(HitTest, AShift);
    else if (HitTest && HitTest->ViewInfo)
        HitTest->ViewInfo->MouseMove(HitTest, AShift);
}

void TcxCustomGridController::MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y) {
    TcxCustomGridHitTest* HitTest = GetViewInfo()->GetHitTest(X, Y);
    if (TcxCustomGridCellViewInfo* Capture = GetMouseCaptureViewInfo())
        Capture->MouseUp(HitTest, AButton, AShift);
    else if (HitTest && HitTest->ViewInfo)
        HitTest->ViewInfo->MouseUp(HitTest, AButton, AShift);
}

// Shows the text over a cell whose text does not need to be its own window. Both rectangles are in
// site coordinates; only the hint's rectangle is turned into screen coordinates.
void TcxCustomGridController::ShowHint(const TRect& AMouseBounds, const TRect& ATextBounds, TFont* AFont,
                                       bool AMultiLine, const AnsiString& AText) {
    if (!FHintWindow) {
        FHintWindow = static_cast<THintWindow*>(GetHintWindowClass()->Create(nullptr));
        FHintWindow->SetColor(Application ? Application->GetHintColor() : clInfoBk);
    } else {
        // The same text at the same place keeps its window and its tracking, so repeated mouse
        // moves do not rebuild the hint.
        if (FHintWindow->GetCaption() == AText && FHintTextBounds == ATextBounds) return;
        EndMouseTracking(this);
    }
    FHintTextBounds = ATextBounds;
    FHintWindow->GetCanvas()->SetFont(AFont);
    // Multi-line text wraps at the width of the text bounds; single-line text gets a width too
    // large to wrap at.
    TRect R = FHintWindow->CalcHintRect(AMultiLine ? ATextBounds.Width() : 107374182, AText, nullptr);
    R.Right -= 6;
    R.Bottom -= 2;
    const TPoint Origin = GetSite()->ClientToScreen(ATextBounds.TopLeft());
    OffsetRect(&R, Origin.X, Origin.Y);
    // The border is the window's own: measured on its window, which the
    // first hint has not made yet.
    FHintWindow->HandleNeeded();
    const TPoint ClientOrigin = FHintWindow->ClientToScreen(TPoint{0, 0});
    const TRect WindowRect = FHintWindow->GetBoundsRect();
    // With the window's left edge at 100 and its client area starting at 101 the border is 1, so
    // the rectangle grows by 3 on the left and right.
    const int BorderX = ClientOrigin.X - WindowRect.Left;
    const int BorderY = ClientOrigin.Y - WindowRect.Top;
    InflateRect(&R, BorderX + 2, BorderY + 2);
    const TRect WorkArea = GetMonitorWorkArea(R.TopLeft());
    // Right and bottom are corrected before left and top, so an oversized hint keeps its top left
    // corner visible. In a work area from 0 to 1000, a hint 1200 wide is first moved to -200 and
    // then back to 0.
    if (R.Right > WorkArea.Right) OffsetRect(&R, WorkArea.Right - R.Right, 0);
    if (R.Bottom > WorkArea.Bottom) OffsetRect(&R, 0, WorkArea.Bottom - R.Bottom);
    if (R.Left < WorkArea.Left) OffsetRect(&R, WorkArea.Left - R.Left, 0);
    if (R.Top < WorkArea.Top) OffsetRect(&R, 0, WorkArea.Top - R.Top);
    // The VCL's ActivateHint adds 4 to the bottom of the rectangle it gets, so that is taken off
    // beforehand.
    R.Bottom -= 4;
    FHintWindow->ActivateHint(R, AText);
    BeginMouseTracking(GetSite(), AMouseBounds, this);
}

// May be called with no hint showing. Clearing the pointer makes the next ShowHint create a new
// window.
void TcxCustomGridController::HideHint() {
    EndMouseTracking(this);
    FreeAndNil(FHintWindow);
}

// Nil without a site, and also when the site's current operation is not one of the grid's.
TcxCustomGridDragAndDropObject* TcxCustomGridController::GetDragAndDropObject() const {
    return GetSite() ? dynamic_cast<TcxCustomGridDragAndDropObject*>(GetSite()->GetDragAndDropObject()) : nullptr;
}

bool TcxCustomGridController::IsDragging() const {
    return GetSite() && GetSite()->GetDragAndDropState() == dpDragging;
}

TcxCustomGridCellViewInfo* TcxCustomGridController::GetMouseCaptureViewInfo() const {
    return GetSite() ? dynamic_cast<TcxCustomGridCellViewInfo*>(GetSite()->GetMouseCaptureObject()) : nullptr;
}

void TcxCustomGridController::SetDragAndDropObjectClass(TcxCustomGridDragAndDropObjectClass AClass) {
    if (GetSite()) GetSite()->SetDragAndDropObjectClass(AClass);
}
