// The mouse: capture, clicks, the wheel, the context menu, and the TMouse object.
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/vcl/Menus.h"

#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace VclDetail;

// Turns mouse messages into the events of a control and wraps the system mouse in one TMouse
// object. Most button and move handlers call DefaultHandler first and then the overridable event
// methods, which csNoStdEvents switches off. A left click spans two messages: the press sets
// csClicked, and the release clears it and calls Click if it falls inside the control. Wheel
// messages climb the parents until one handles them.
void TControl::SendCancelMode(TControl* Sender) {
    TControl* C = this;
    while (C) {
        if (C->GetParent() == nullptr) break;
        C = C->GetParent();
    }
    if (C) C->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

bool TControl::GetMouseCapture() {
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
    // Turning capture off in a control that does not hold it changes nothing, so another control's
    // capture is not lost.
    if (GetMouseCapture() == Value) return;
    SetCaptureControl(Value ? this : nullptr);
}

void TControl::DoMouseDown(TMessage& M, TMouseButton Button, TShiftState Shift) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TPoint P = SmallPointToPoint(M.LParam);
    // Shift adds what the message's key flags do not tell, such as ssDouble from a double click.
    MouseDown(Button, KeysToShiftState(M.WParam) + Shift, P.x, P.y);
}

void TControl::DoMouseUp(TMessage& M, TMouseButton Button) {
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TPoint P = SmallPointToPoint(M.LParam);
    MouseUp(Button, KeysToShiftState(M.WParam), P.x, P.y);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    // A handler of its own (not the action's) wins; else the action runs
    // through the link; without an action OnClick runs.
    TBasicAction* A = GetAction();
    // An OnClick that is just the action's own OnExecute fails this test, and the link runs the
    // action instead. While designing, the link is passed over and such an OnClick is called
    // directly.
    if (OnClick && A && !(OnClick == A->GetOnExecute()))
        OnClick(this);
    else if (!IsDesigning() && FActionLink)
        FActionLink->Execute(this);
    else if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::WMLButtonDown(TMessage& M) {
    SendCancelMode(this);
    DefaultHandler(M);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // Remembers that the press began on this control; without it a release here is no click.
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    DoMouseDown(M, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& M) {
    SendCancelMode(this);
    DefaultHandler(M);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // csClicked is not set here, so the release after a double click does not click again. The
    // whole sequence gives one Click and one DblClick.
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    DoMouseDown(M, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& M) {
    DefaultHandler(M);
    // Capture is given up before Click, so a handler that opens another window does not run with
    // it.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (FControlState.Contains(csClicked)) {
        // Cleared before the call, so a release that comes in while the handler runs cannot click
        // a second time.
        FControlState.Exclude(csClicked);
        TPoint P = SmallPointToPoint(M.LParam);
        TRect R = GetClientRect();
        // Right and bottom are outside: in a client area of 75 by 25, x counts from 0 to 74, and a
        // release at 75 gives no click. MouseUp follows either way.
        if (P.x >= R.Left && P.y >= R.Top && P.x < R.Right && P.y < R.Bottom) Click();
    }
    DoMouseUp(M, mbLeft);
}

void TControl::WMRButtonDown(TMessage& M) {
    DefaultHandler(M);
    DoMouseDown(M, mbRight, {});
}

void TControl::WMRButtonUp(TMessage& M) {
    DefaultHandler(M);
    DoMouseUp(M, mbRight);
}

void TControl::WMMButtonDown(TMessage& M) {
    DefaultHandler(M);
    DoMouseDown(M, mbMiddle, {});
}

void TControl::WMMButtonUp(TMessage& M) {
    DefaultHandler(M);
    DoMouseUp(M, mbMiddle);
}

void TControl::WMMouseMove(TMessage& M) {
    DefaultHandler(M);
    if (FControlStyle.Contains(csNoStdEvents)) return;
    TPoint P = SmallPointToPoint(M.LParam);
    MouseMove(KeysToShiftState(M.WParam), P.x, P.y);
}

void TControl::WMMouseWheel(TMessage& M) {
    // Windowed controls see the wheel first; what they leave goes to the
    // parents as CM_MOUSEWHEEL.
    M.Result = Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
    if (M.Result == 0) DefaultHandler(M);
}

void TControl::CMMouseWheel(TMessage& M) {
    TShiftState Shift = KeysToShiftState(LOWORD(M.WParam));
    // The high word is signed, so 0xFF88 means -120, a turn towards the user.
    int Delta = static_cast<SHORT>(HIWORD(M.WParam));
    if (DoMouseWheel(Shift, Delta, SmallPointToPoint(M.LParam)))
        M.Result = 1;
    else if (FParent)
        M.Result = FParent->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    // The events for one direction run only if the general one left the wheel unhandled; a delta
    // of 0 reaches neither.
    if (!Handled) {
        if (WheelDelta < 0)
            Handled = DoMouseWheelDown(Shift, MousePos);
        else if (WheelDelta > 0)
            Handled = DoMouseWheelUp(Shift, MousePos);
    }
    return Handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, Handled);
    return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool Handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, Handled);
    return Handled;
}

void TControl::WMContextMenu(TMessage& M) {
    if (M.Result != 0) return;
    TPoint Pt = SmallPointToPoint(M.LParam);
    // The point -1, -1 marks a request from the keyboard. It is passed on unconverted so that a
    // handler can recognise it.
    TPoint Local = Pt.x == -1 && Pt.y == -1 ? TPoint{-1, -1} : ScreenToClient(Pt);
    bool Handled = false;
    DoContextPopup(Local, Handled);
    M.Result = Handled;
    if (Handled) return;
    TPopupMenu* Menu = GetEffectivePopupMenu();
    if (Menu && Menu->GetAutoPopup()) {
        SendCancelMode(nullptr);
        // Set before the menu opens, so its handlers can tell which control it was opened for.
        Menu->SetPopupComponent(this);
        // A keyboard request has no mouse position, so the menu opens at the control's top left
        // corner.
        if (Pt.x == -1 && Pt.y == -1) Pt = ClientToScreen(TPoint{0, 0});
        Menu->Popup(Pt.x, Pt.y);
        M.Result = 1;
        return;
    }
    DefaultHandler(M);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMCancelMode(TMessage& M) {
    if (GetMouseCapture()) {
        SetMouseCapture(false);
        // Plays the missing release at a point outside the client area, so that WMLButtonUp clears
        // csClicked without calling Click.
        if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, PointToLParam(TPoint{-1, -1}));
    }
    DefaultHandler(M);
}

// ------------------------------------------------------------------ mouse
namespace {
TMouse MouseInstance;
}
// Points to a static object, so it must not be deleted.
TMouse* Mouse = &MouseInstance;

TPoint TMouse::GetCursorPos() const {
    TPoint P{0, 0};
    ::GetCursorPos(&P);
    return P;
}

void TMouse::SetCursorPos(TPoint P) {
    ::SetCursorPos(P.x, P.y);
}

Integer TMouse::GetWheelScrollLines() const {
    // The 3 remains if the system call fails. The setting for scrolling by whole pages is the
    // largest UINT and comes out as -1.
    UINT Lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
    return static_cast<Integer>(Lines);
}

bool TMouse::IsDragging() const {
    return DragActive;
}

HWND TMouse::GetCapture() const {
    return ::GetCapture();
}

void TMouse::SetCapture(HWND Value) {
    // A null handle releases the capture instead of setting it.
    if (Value)
        ::SetCapture(Value);
    else
        ::ReleaseCapture();
}
