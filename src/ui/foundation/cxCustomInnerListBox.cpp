/*
 * Keeps two substitute scroll bars in step with a list box's native ones and shares the list's
 * input with its container. WndProc lets TListBox handle a message first; after those that may
 * change the native bars, UpdateScrollBars copies their place, range and state. In the other
 * direction, a bar's scroll event goes through ScrollByBar to the list as a native scroll message,
 * and the resulting position is read back. FScrollBarsLockCount and FScrollBarsCalculating keep
 * these updates from starting one another. Keys and the wheel reach the container before the list,
 * while mouse buttons, moves and clicks reach it afterwards.
 */
#include "ui/foundation/cxCustomInnerListBox.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxScrollBar.h"

TcxCustomInnerListBox::TcxCustomInnerListBox(TComponent* AOwner)
    : TListBox(AOwner), FcxCanvas(new TcxCanvas(TListBox::GetCanvas())) {
    // The bars must exist before the look-and-feel is linked to them below. Although the method is
    // virtual, a call from the constructor runs this class's version, not a descendant's.
    CreateScrollBars();
    FLookAndFeel = new TcxLookAndFeel(this);
    FLookAndFeel->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) { LookAndFeelChanged(); };
    FHScrollBar->GetLookAndFeel()->SetMasterLookAndFeel(FLookAndFeel);
    FVScrollBar->GetLookAndFeel()->SetMasterLookAndFeel(FLookAndFeel);
    SetBorderStyle(bsNone);
    FControlStyle.Include(csDoubleClicks);
    SetParentColor(false);
    SetParentFont(true);
}

TcxCustomInnerListBox::~TcxCustomInnerListBox() {
    // A bar laid over the window's own bars lives in the parent; the parent
    // or the ownership frees it.
    if (FHScrollBar && !FHScrollBar->GetParent()) delete FHScrollBar;
    if (FVScrollBar && !FVScrollBar->GetParent()) delete FVScrollBar;
    delete FLookAndFeel;
    delete FcxCanvas;
}

void TcxCustomInnerListBox::CreateScrollBars() {
    auto Make = [this](TScrollBarKind Kind,
                       void (TcxCustomInnerListBox::*Handler)(TObject*, TScrollCode, Integer&)) {
        auto* Bar = new TcxScrollBar(this);
        // The list asks to be told when a bar is freed elsewhere, so that Notification can clear
        // its pointer.
        Bar->FreeNotification(this);
        Bar->SetKind(Kind);
        Bar->OnScroll = TScrollEvent(this, Handler);
        Bar->SetSmallChange(1);
        // A bar stays hidden until UpdateScrollBar finds a visible native bar to cover.
        Bar->SetVisible(false);
        return Bar;
    };
    FHScrollBar = Make(sbHorizontal, &TcxCustomInnerListBox::HScrollHandler);
    FVScrollBar = Make(sbVertical, &TcxCustomInnerListBox::VScrollHandler);
}

void TcxCustomInnerListBox::Notification(TComponent* AComponent, TOperation Operation) {
    TListBox::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // A bar may be freed before the list. The null pointer then makes the updates, the corner
    // painting and the destructor pass over it.
    if (AComponent == FHScrollBar) FHScrollBar = nullptr;
    if (AComponent == FVScrollBar) FVScrollBar = nullptr;
}

void TcxCustomInnerListBox::LookAndFeelChanged() {
    // Without a window there is nothing to repaint, and the test avoids creating one.
    if (HandleAllocated()) Invalidate();
}

// The look-and-feel bar drives the window's own bar through the list box's
// own scrolling, then takes the position that scrolling arrived at.
void TcxCustomInnerListBox::ScrollByBar(TcxScrollBar* Bar, UINT Msg, int Kind, TScrollCode ScrollCode,
                                        Integer& ScrollPos) {
    if (!Bar || !Bar->HandleAllocated()) return;
    TMessage M{};
    M.Msg = Msg;
    M.WParam = MAKEWPARAM(static_cast<WORD>(ScrollCode), static_cast<WORD>(ScrollPos));
    M.LParam = reinterpret_cast<LPARAM>(Bar->GetHandle());
    // The qualified call passes over this class's WndProc, so this scroll message does not itself
    // trigger UpdateScrollBars while the bar is still handling its event.
    TListBox::WndProc(M);
    // The list decides how far it really scrolls, so the bar takes the native position and not the
    // one it asked for. The window is tested again because handling the message may have cost the
    // list its handle.
    if (HandleAllocated()) ScrollPos = GetScrollPos(FHandle, Kind);
}

void TcxCustomInnerListBox::HScrollHandler(TObject*, TScrollCode ScrollCode, Integer& ScrollPos) {
    ScrollByBar(FHScrollBar, WM_HSCROLL, SB_HORZ, ScrollCode, ScrollPos);
}

void TcxCustomInnerListBox::VScrollHandler(TObject*, TScrollCode ScrollCode, Integer& ScrollPos) {
    ScrollByBar(FVScrollBar, WM_VSCROLL, SB_VERT, ScrollCode, ScrollPos);
}

TRect TcxCustomInnerListBox::GetSizeGripRect() {
    if (!FHScrollBar || !FVScrollBar || !FHScrollBar->GetVisible() || !FVScrollBar->GetVisible() ||
        !FParent || !HandleAllocated())
        return TRect{};
    // The bars are children of the parent, so this rectangle starts out in the parent's client
    // coordinates.
    TRect R{FVScrollBar->GetLeft(), FHScrollBar->GetTop(), FVScrollBar->GetLeft() + FVScrollBar->GetWidth(),
            FHScrollBar->GetTop() + FHScrollBar->GetHeight()};
    const TPoint Origin = FParent->ClientToScreen(TPoint{0, 0});
    TRect W;
    GetWindowRect(FHandle, &W);
    // Goes through screen coordinates to the list's window corner. With the parent's client origin
    // at 100, the list's window at 110 and a bar at 193, the left edge becomes 193 + 100 - 110 =
    // 183.
    OffsetRect(&R, Origin.X - W.Left, Origin.Y - W.Top);
    return R;
}

// Copies one native bar to its substitute: first visibility, enabled state and place, then range,
// page and position. Without a parent, a window or a visible native bar, the substitute is hidden.
void TcxCustomInnerListBox::UpdateScrollBar(TcxScrollBar* Bar, bool Horizontal) {
    bool Show = false;
    if (FParent && HandleAllocated()) {
        SCROLLBARINFO Info{};
        Info.cbSize = 60;
        if (GetScrollBarInfo(FHandle, Horizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &Info) &&
            !(Info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN))) {
            Show = true;
            // A native bar that is shown but has nothing to scroll is reported as unavailable, and
            // its substitute is disabled to match.
            Bar->SetEnabled(!(Info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE));
            TRect R = Info.rcScrollBar;
            // The native rectangle is in screen coordinates, while the substitute is placed in the
            // parent's client area.
            const TPoint TopLeft = FParent->ScreenToClient(R.TopLeft());
            OffsetRect(&R, TopLeft.X - R.Left, TopLeft.Y - R.Top);
            // A rectangle that starts left of or above the parent's client area, or is larger than
            // the list, is not used, and the bar is hidden.
            if (R.Left < 0 || R.Top < 0 || R.Width() > FWidth || R.Height() > FHeight)
                Show = false;
            else
                Bar->SetBoundsRect(R);
        }
    }
    if (Show) {
        // Parenting the bar realigns the parent, which comes back here.
        ++FScrollBarsLockCount;
        ScopeGuard Unlock([this] { --FScrollBarsLockCount; });
        Bar->SetParent(FParent);
        Bar->SetCtl3D(false);
        Bar->BringToFront();
    } else
        Bar->SetBounds(0, 0, 0, 0);
    Bar->SetVisible(Show);
    if (!Show) return;
    SCROLLINFO SI{};
    SI.cbSize = 28;
    SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(FHandle, Horizontal ? SB_HORZ : SB_VERT, &SI);
    // The page is held within the maximum before it goes to the bar: a range of 0 to 5 with a page
    // of 8 is passed on with a page of 5.
    if (SI.nMax < static_cast<int>(SI.nPage)) SI.nPage = static_cast<UINT>(SI.nMax);
    Bar->SetScrollParams(SI.nMin, SI.nMax, SI.nPos, static_cast<Integer>(SI.nPage), true);
}

void TcxCustomInnerListBox::UpdateScrollBars() {
    // During destruction, or while a bar is being given its parent, the call returns without
    // touching either bar.
    if (IsDestroying() || FScrollBarsLockCount > 0) return;
    // This flag holds back only the update that WM_NCCALCSIZE would start; the lock count stops
    // every nested update.
    FScrollBarsCalculating = true;
    ScopeGuard Clear([this] { FScrollBarsCalculating = false; });
    if (FHScrollBar) UpdateScrollBar(FHScrollBar, true);
    if (FVScrollBar) UpdateScrollBar(FVScrollBar, false);
}

// The inherited handling comes first because UpdateScrollBars reads the native bars, which have
// their new state only afterwards.
void TcxCustomInnerListBox::WndProc(TMessage& Message) {
    if (Message.Msg == WM_LBUTTONDOWN && FContainer && FContainer->GetDragMode() == dmAutomatic &&
        GetDragMode() == dmAutomatic && !FContainer->GetIsDesigning()) {
        // The drag mode it shares with its container would start a drag of
        // the list itself here; the press handler starts the container's.
        SetDragMode(dmManual);
        ScopeGuard Restore([this] { SetDragMode(dmAutomatic); });
        TListBox::WndProc(Message);
    } else
        TListBox::WndProc(Message);
    switch (Message.Msg) {
    case WM_SETREDRAW:
        // A zero WParam turns redrawing off. The bars wait until it is turned on again, so a batch
        // of changes ends in one update here.
        if (Message.WParam != 0) UpdateScrollBars();
        break;
    case WM_NCCALCSIZE:
        if (!FScrollBarsCalculating) UpdateScrollBars();
        break;
    case WM_NCPAINT:
        // The list redraws its own bars whenever their parameters change,
        // also when its items change without a list-box message.
        UpdateScrollBars();
        // The corner is filled after the update, when the bars already have the positions it is
        // measured from.
        WMNCPaint(Message);
        break;
    case WM_WINDOWPOSCHANGED:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_SELITEMRANGEEX:
    case LB_SETCURSEL:
    case LB_SETHORIZONTALEXTENT:
    case LB_SETTOPINDEX:
    case LB_SETCARETINDEX:
    case WM_MOUSEWHEEL:
    case CM_WININICHANGE:
        UpdateScrollBars();
        break;
    default:
        break;
    }
}

// The corner between the two bars is the window's own; it is filled so
// that nothing of the list shows there.
void TcxCustomInnerListBox::WMNCPaint(TMessage&) {
    if (!HandleAllocated() || !FHScrollBar || !FVScrollBar || !FHScrollBar->GetVisible() ||
        !FVScrollBar->GetVisible())
        return;
    const TRect R = GetSizeGripRect();
    // A window DC has its origin at the window's corner, matching the coordinates GetSizeGripRect
    // returns, and lets the code draw outside the client area.
    HDC DC = GetWindowDC(FHandle);
    if (!DC) return;
    HBRUSH Brush = CreateSolidBrush(ColorToRGB(clBtnFace));
    FillRect(DC, &R, Brush);
    DeleteObject(Brush);
    ReleaseDC(FHandle, DC);
}

void TcxCustomInnerListBox::WMWindowPosChanged(TMessage& M) {
    TListBox::WMWindowPosChanged(M);
    if (IsDestroying() || !HandleAllocated() || !FHScrollBar || !FVScrollBar || !FHScrollBar->GetVisible() ||
        !FVScrollBar->GetVisible())
        return;
    const TRect R = GetSizeGripRect();
    HRGN Rgn = CreateRectRgnIndirect(&R);
    // The message comes back through WndProc, which lays out the bars and fills the corner at the
    // list's new place. SendMessage returns only after that, so the region can be deleted next.
    SendMessage(FHandle, WM_NCPAINT, reinterpret_cast<WPARAM>(Rgn), 0);
    DeleteObject(Rgn);
}

// Draws one item, or just the background when there is none. The list's font and brush are
// assigned anew for each item, because a selected item changes the canvas colours.
void TcxCustomInnerListBox::CNDrawItem(TMessage& M) {
    auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
    if (!D) return;
    const TOwnerDrawState State = OwnerDrawStateOf(D->itemState);
    TCanvas* Canvas = FcxCanvas->GetCanvas();
    auto Draw = [&] {
        Canvas->SetFont(GetFont());
        Canvas->SetBrush(GetBrush());
        // Windows sends an item number of -1 for an empty list box that has the focus. As a signed
        // value it is negative, so the background is filled and DrawItem is not called.
        const Integer Id = static_cast<Integer>(D->itemID);
        if (Id >= 0 && State.Contains(odSelected)) {
            Canvas->GetBrush()->SetColor(clHighlight);
            Canvas->GetFont()->SetColor(clHighlightText);
        }
        if (Id < 0)
            Canvas->FillRect(D->rcItem);
        else
            DrawItem(Id, D->rcItem, State);
        // A handler that draws the items draws their focus too.
        if (State.Contains(odFocused) && !HasItemDrawHandler()) DrawFocusRect(D->hDC, &D->rcItem);
    };
    // Within the list's own painting the canvas already holds the item's DC:
    // lending it again would take it from the rows still to come.
    if (Canvas->HandleAllocated() && Canvas->GetHandle() == D->hDC)
        Draw();
    else
        PaintOnCanvas(Canvas, D->hDC, Draw);
    // Tells the sender that the item has been drawn.
    M.Result = 1;
}

// ------------------------------------------------------------ forwarding

void TcxCustomInnerListBox::KeyDown(Word& Key, TShiftState Shift) {
    // The container sees the key first and may set it to 0, which keeps it from the list. KeyUp
    // and KeyPress follow the same rule.
    if (FContainer) FContainer->KeyDown(Key, Shift);
    if (Key != 0) TListBox::KeyDown(Key, Shift);
}

// Only inside a container are Tab and Enter the container's business; a
// list box standing alone handles them as any list box does.
void TcxCustomInnerListBox::KeyPress(char& Key) {
    if (FContainer) {
        // Tab is cleared before the container's KeyPress runs, so that call receives a null
        // character. Enter is cleared after it, so the container sees Enter but the list does not.
        if (Key == '\t') Key = '\0';
        FContainer->KeyPress(Key);
        if (Key == '\r') Key = '\0';
    }
    if (Key != '\0') TListBox::KeyPress(Key);
}

void TcxCustomInnerListBox::KeyUp(Word& Key, TShiftState Shift) {
    if (FContainer) {
        // The release of Tab is cleared up front; the container is still called, but with key 0.
        if (Key == VK_TAB) Key = 0;
        FContainer->KeyUp(Key, Shift);
    }
    if (Key != 0) TListBox::KeyUp(Key, Shift);
}

// The container's popup menu is the list's own, shortcut keys included.
TPopupMenu* TcxCustomInnerListBox::GetEffectivePopupMenu() {
    // A container without a popup menu yields null here; the list's own menu does not step in.
    if (FContainer) return dynamic_cast<TPopupMenu*>(FContainer->GetPopupMenu());
    return TListBox::GetEffectivePopupMenu();
}

void TcxCustomInnerListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TListBox::MouseDown(Button, Shift, X, Y);
    if (!FContainer) return;
    TcxContainer* Container = FContainer;
    // The flag is set only while the container handles this press, so it can tell a forwarded
    // press from one of its own. The guard clears it on an exception too, and uses the local
    // pointer in case FContainer changes meanwhile.
    Container->SetMouseDownForwarded(true);
    ScopeGuard Clear([Container] { Container->SetMouseDownForwarded(false); });
    // The list's coordinates become the container's by adding the list's position: a press at 5 in
    // a list placed at 2 arrives as 7.
    Container->MouseDown(Button, Shift, X + FLeft, Y + FTop);
}

void TcxCustomInnerListBox::MouseMove(TShiftState Shift, int X, int Y) {
    TListBox::MouseMove(Shift, X, Y);
    if (FContainer) FContainer->MouseMove(Shift, X + FLeft, Y + FTop);
}

void TcxCustomInnerListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TListBox::MouseUp(Button, Shift, X, Y);
    if (FContainer) FContainer->MouseUp(Button, Shift, X + FLeft, Y + FTop);
}

void TcxCustomInnerListBox::Click() {
    TListBox::Click();
    // A click can scroll the list, so the vertical bar is moved to the item now at the top.
    if (FVScrollBar) FVScrollBar->SetPosition(GetTopIndex());
    if (FContainer) FContainer->Click();
}

void TcxCustomInnerListBox::DblClick() {
    TListBox::DblClick();
    if (FContainer) FContainer->DblClick();
}

bool TcxCustomInnerListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    // The list scrolls only if the container leaves the wheel unhandled.
    if (FContainer && FContainer->DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    return TListBox::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TcxCustomInnerListBox::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // Unlike the mouse events, a drag goes to one side only: the container decides on acceptance,
    // and the list's own handling is left out. DragDrop makes the same choice.
    if (FContainer)
        FContainer->DragOver(Source, X + FLeft, Y + FTop, State, Accept);
    else
        TListBox::DragOver(Source, X, Y, State, Accept);
}

void TcxCustomInnerListBox::DragDrop(TObject* Source, int X, int Y) {
    if (FContainer)
        FContainer->DragDrop(Source, X + FLeft, Y + FTop);
    else
        TListBox::DragDrop(Source, X, Y);
}

void TcxCustomInnerListBox::CMMouseLeave(TMessage& M) {
    TListBox::CMMouseLeave(M);
    if (FContainer) FContainer->ShortRefresh(true);
}

// Inside a container the container's popup menu is the one shown.
void TcxCustomInnerListBox::WMContextMenu(TMessage& M) {
    if (!FContainer || M.Result != 0) {
        TListBox::WMContextMenu(M);
        return;
    }
    // If the container has no window, no message is sent and the result stays 0.
    if (FContainer->HandleAllocated())
        M.Result = SendMessage(FContainer->GetHandle(), WM_CONTEXTMENU,
                               reinterpret_cast<WPARAM>(FContainer->GetHandle()), M.LParam);
}

// Tab is wanted too (unless Ctrl is held), so that the container sees it
// before the dialog keys move the focus.
void TcxCustomInnerListBox::WMGetDlgCode(TMessage& M) {
    TListBox::WMGetDlgCode(M);
    M.Result |= DLGC_WANTCHARS;
    // GetKeyState is negative while a key is held down, so this adds Tab only when Ctrl is up.
    if (GetKeyState(VK_CONTROL) >= 0) M.Result |= DLGC_WANTTAB;
}

void TcxCustomInnerListBox::WMSetFocus(TMessage& M) {
    TListBox::WMSetFocus(M);
    if (!FContainer || IsContainerDestroying(FContainer) || IsDestroying()) return;
    const HWND From = reinterpret_cast<HWND>(M.WParam);
    // Focus arriving from the container's own window has not left the container as a whole, so it
    // is not reported as a change.
    if (!(FContainer->HandleAllocated() && From == FContainer->GetHandle())) FContainer->FocusChanged();
}

void TcxCustomInnerListBox::WMKillFocus(TMessage& M) {
    TListBox::WMKillFocus(M);
    // Here the window receiving the focus is not examined: every loss is reported unless the
    // container is being destroyed.
    if (FContainer && !IsContainerDestroying(FContainer)) FContainer->FocusChanged();
}

// A container that drags automatically starts its drag from a press on the
// list; a press on an item of a multiple selection must not collapse it.
void TcxCustomInnerListBox::WMLButtonDown(TMessage& M) {
    if (!FContainer || FContainer->GetDragMode() != dmAutomatic || FContainer->GetIsDesigning()) {
        TListBox::WMLButtonDown(M);
        return;
    }
    TcxContainer* Container = FContainer;
    const TDragMode SavedDragMode = GetDragMode();
    SetDragMode(dmManual);
    // The saved mode is put back, not a fixed one, because WndProc may already have switched the
    // list to manual for this press. In that case WndProc restores the automatic mode itself.
    ScopeGuard Restore([this, SavedDragMode] { SetDragMode(SavedDragMode); });
    const TShiftState Shift = KeysToShiftState(M.WParam);
    const bool ShiftOnly = Shift.Contains(ssShift) && !Shift.Contains(ssCtrl);
    // A press on a selected item starts the drag without reaching TListBox, so the selection stays
    // whole. Shift alone is left out because it extends the selection; with Ctrl held, the press
    // still counts as a drag.
    if (GetMultiSelect() && !ShiftOnly) {
        const Integer Index = ItemAtPos(SmallPointToPoint(M.LParam), true);
        if (Index >= 0 && GetSelected(Index)) {
            Container->BeginDrag(false);
            return;
        }
    }
    TListBox::WMLButtonDown(M);
    // Otherwise the list selects first and the drag starts from the new selection. In a
    // multiple-selection list, a press with Ctrl or Shift that gets here only changes the
    // selection.
    if (!(GetMultiSelect() && (Shift.Contains(ssCtrl) || Shift.Contains(ssShift))))
        Container->BeginDrag(false);
}
