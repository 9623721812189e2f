// Controls: the shared state and helper functions, size constraints, and the
// control itself (messages, parent, bounds, state, notifications).
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace VclDetail;

namespace VclDetail {
// SetCaptureControl sets this just for a control without a window. The window system then captures
// for the parent's window, and this remembers which child the capture is meant for.
TControl* CaptureControl = nullptr;
// The control last reported as under the mouse. UpdateMouseControl changes it, and a control being
// destroyed clears it so that no leave message goes to a freed object.
TControl* MouseControl = nullptr;
TWinControl* CreationControl = nullptr;
TDragObject* DragObject = nullptr;
TControl* DragControl = nullptr;
bool DragOwned = false;
TPoint DragStartPos{0, 0};
int DragThreshold = -1;
bool DragActive = false;
bool DragStarted = false;

// Never freed: a control freed at exit (a form a library keeps in a static
// made before the first window) still finds it.
// Hashed: a lookup runs for most messages, and a tree's path through
// hundreds of windows is as many cache misses.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
    static auto* M = new std::unordered_map<HWND, TWinControl*>;
    return *M;
}

// Packs both coordinates as signed 16-bit halves, so negative ones survive the trip back through
// SmallPointToPoint: (-5, 10) becomes 0x000AFFFB and reads back as (-5, 10). Values outside
// -32768..32767 wrap.
LPARAM PointToLParam(TPoint P) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(P.x)), static_cast<WORD>(static_cast<SHORT>(P.y)));
}
} // namespace VclDetail

// For "Open|Opens a file" the bar is at index 4, so the result is "Open". A text that starts with
// the bar gives an empty short hint.
AnsiString GetShortHint(const AnsiString& Hint) {
    std::size_t I = Hint.find('|');
    return I == AnsiString::npos ? Hint : Hint.substr(0, I);
}

// The split is at the first bar, so later ones stay in the text: "a|b|c" gives "b|c".
AnsiString GetLongHint(const AnsiString& Hint) {
    std::size_t I = Hint.find('|');
    return I == AnsiString::npos ? Hint : Hint.substr(I + 1);
}

// GET_X_LPARAM and GET_Y_LPARAM extend the sign. LOWORD and HIWORD would turn a captured mouse
// left of or above the window into a large positive position.
TPoint SmallPointToPoint(LPARAM LParam) {
    return TPoint{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
}

TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState S;
    if (Keys & MK_SHIFT) S.Include(ssShift);
    if (Keys & MK_CONTROL) S.Include(ssCtrl);
    if (Keys & MK_LBUTTON) S.Include(ssLeft);
    if (Keys & MK_RBUTTON) S.Include(ssRight);
    if (Keys & MK_MBUTTON) S.Include(ssMiddle);
    // A mouse message's key flags have no bit for Alt, so it is read from the keyboard state.
    if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
    return S;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
    // Bit 29 of a key message's data is the context code, set when Alt was down as the key was
    // pressed. It belongs to this very message, so it needs no look at the keyboard state.
    if (KeyData & 0x20000000) S.Include(ssAlt);
    return S;
}

// GetKeyState is negative while a key is down. It answers for the moment of the last message this
// thread took from its queue, so the result agrees with the message being handled.
TShiftState KeyboardStateToShiftState() {
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0) S.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) S.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) S.Include(ssMiddle);
    return S;
}

TWinControl* FindControl(HWND Handle) {
    // A find, not an index: indexing would add an empty entry for each foreign window asked about.
    auto It = HandleMap().find(Handle);
    return It == HandleMap().end() ? nullptr : It->second;
}

TControl* GetCaptureControl() {
    HWND W = GetCapture();
    TControl* Result = nullptr;
    if (W) {
        Result = CaptureControl;
        // The remembered child counts only while its parent's window is the one holding the
        // capture. Otherwise the capture has moved on, and the window's own control is the answer,
        // or null when the window belongs to no control.
        if (!Result || !Result->GetParent() || Result->GetParent()->GetHandle() != W) Result = FindControl(W);
    }
    // The capture can end without SetCaptureControl, so a remembered child is forgotten here once
    // no window of this thread has it.
    if (!W) CaptureControl = nullptr;
    return Result;
}

void SetCaptureControl(TControl* Control) {
    // The old capture ends first in every case, so a call with null is the way to release it.
    ReleaseCapture();
    CaptureControl = nullptr;
    if (!Control) return;
    auto* Win = dynamic_cast<TWinControl*>(Control);
    if (!Win) {
        // A windowless control borrows its parent's window for the capture; without a parent there
        // is none to borrow.
        if (!Control->GetParent()) return;
        CaptureControl = Control;
        Win = Control->GetParent();
    }
    SetCapture(Win->GetHandle());
}

TCustomForm* GetParentForm(TControl* Control) {
    if (!Control) return nullptr;
    return Control->GetParentFormOf();
}

TWinControl* FindVCLWindow(TPoint Pos) {
    HWND W = WindowFromPoint(Pos);
    while (W) {
        if (TWinControl* C = FindControl(W)) return C;
        // The window under the point may be an inner one that no control owns, such as a part of a
        // system control, so the search climbs to the nearest window that has a control.
        W = GetParent(W);
    }
    return nullptr;
}

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    TWinControl* Win = FindVCLWindow(Pos);
    if (!Win) return nullptr;
    TControl* Result = Win;
    // ControlAtPos leaves out windowed children by default, as WindowFromPoint has already gone
    // down to the innermost window. What it can add is a windowless child, which is preferred to
    // the window it lies on.
    if (TControl* C = Win->ControlAtPos(Win->ScreenToClient(Pos), AllowDisabled)) Result = C;
    return Result;
}

TControl* GetMouseControl() {
    return MouseControl;
}

void UpdateMouseControl(TControl* Control) {
    if (Control == MouseControl) return;
    TControl* Capture = GetCaptureControl();
    TControl* Old = MouseControl;
    // The new control is stored before the messages go out, so a leave handler that asks
    // GetMouseControl gets the new one, and a nested call for the same control returns at once.
    MouseControl = Control;
    // While a control has the capture, only that control hears enter and leave. With A capturing,
    // a move from A to B tells A that the mouse left but tells B nothing.
    if (Old && (!Capture || Old == Capture)) Old->Perform(CM_MOUSELEAVE, 0, 0);
    // Tests MouseControl and not Control: if the leave handler frees the new control, its
    // destructor has set MouseControl to null and no message goes to the freed object.
    if (MouseControl && (!Capture || MouseControl == Capture)) MouseControl->Perform(CM_MOUSEENTER, 0, 0);
}

// ---------------------------------------------------------- size constraints
void TSizeConstraints::Published(TPublisher& P) {
    P.Prop("MaxHeight", &TSizeConstraints::GetMaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    P.Prop("MaxWidth", &TSizeConstraints::GetMaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    P.Prop("MinHeight", &TSizeConstraints::GetMinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    P.Prop("MinWidth", &TSizeConstraints::GetMinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
        // The fields are copied directly and not through the setters, so the control is resized
        // once against the complete set of limits and not after each value.
        FMaxHeight = S->FMaxHeight, FMaxWidth = S->FMaxWidth, FMinHeight = S->FMinHeight,
        FMinWidth = S->FMinWidth;
        if (FControl)
            FControl->SetBounds(FControl->GetLeft(), FControl->GetTop(), FControl->GetWidth(),
                                FControl->GetHeight());
        return;
    }
    inherited::Assign(Source);
}

void TSizeConstraints::Set(Integer& Field, Integer V) {
    // Zero stands for "no limit", and negative values are stored as zero.
    if (V < 0) V = 0;
    if (Field == V) return;
    Field = V;
    // Setting the bounds to what they are runs them through CheckNewSize again. A control 300 wide
    // whose MaxWidth becomes 200 comes out 200 wide; one already within the limits stops early in
    // SetBounds. While loading, the size is not final yet, so nothing is enforced here.
    if (FControl && !FControl->IsLoading())
        FControl->SetBounds(FControl->GetLeft(), FControl->GetTop(), FControl->GetWidth(),
                            FControl->GetHeight());
    if (OnChange) OnChange(this);
}

// ------------------------------------------------------------------ TControl
TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(new TFont), FConstraints(new TSizeConstraints(this)) {
    ColorTypeInfo();
    // WndProc is virtual, so this pointer reaches the override of the derived class once the
    // object is built. SetWindowProc can put another procedure in its place.
    FWindowProc = TWndMethod(this, &TControl::WndProc);
    // Changes made inside the font object, not just through SetFont, have to reach the control, so
    // it listens to the font itself.
    FFont->SetOnChange(TNotifyEvent(this, &TControl::FontChanged));
}

// First the shared pointers to this control are cleared and a drag is cancelled, then it leaves
// its parent, and last the objects it owns are freed. Freeing those earlier would leave them
// dangling while the other steps can still call into the control.
TControl::~TControl() {
    if (MouseControl == this) MouseControl = nullptr;
    if (Application && Application->GetHintControl() == this) Application->CancelHint();
    if (CaptureControl == this) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight away. Code run by
        // that message must not find a half-destroyed control here.
        CaptureControl = nullptr;
        ReleaseCapture();
    }
    if (DragControl == this) CancelDrag();
    if (FParent) FParent->RemoveControl(this);
    if (TControlActionLink* L = FActionLink) {
        // The field is emptied before the link is freed, so a call back into the control during
        // Free, such as Notification, finds no link to use.
        FActionLink = nullptr;
        L->Free();
    }
    delete FFont;
    delete FConstraints;
}

void TControl::BeforeDestruction() {
    inherited::BeforeDestruction();
    // The destructor does this too, but by the time it runs the derived parts of the object are
    // gone. Here the control is still whole.
    if (MouseControl == this) MouseControl = nullptr;
    if (Application && Application->GetHintControl() == this) Application->CancelHint();
}

void TControl::Published(TPublisher& P) {
    P.Prop("Left", &TControl::GetLeft, &TControl::SetLeft);
    P.Prop("Top", &TControl::GetTop, &TControl::SetTop);
    P.Prop("Width", &TControl::GetWidth, &TControl::SetWidth);
    P.Prop("Height", &TControl::GetHeight, &TControl::SetHeight);
    // The defaults given here match the initial values of the fields in the class, so change both
    // together. For Anchors, 0x3 is akLeft (bit 0) plus akTop (bit 1).
    P.Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("Color", &TControl::GetColor, &TControl::SetColor).Type(ColorTypeInfo()).Stored(false);
    P.Prop("Cursor", &TControl::GetCursor, &TControl::SetCursor).Default(crDefault);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("Hint", &TControl::GetHint, &TControl::SetHint);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(true);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    P.Prop("OnResize", &TControl::GetOnResize, &TControl::SetOnResize);
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage M;
    M.Msg = Msg;
    M.WParam = WParam;
    M.LParam = LParam;
    M.Result = 0;
    // Going through the replaceable procedure lets code that hooked the control see these messages
    // as well. If the procedure was set to null, WndProc takes over. The result stays 0 unless a
    // handler sets it.
    if (FWindowProc)
        FWindowProc(M);
    else
        WndProc(M);
    return M.Result;
}

void TControl::WndProc(TMessage& Message) {
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        // Without csDoubleClicks the second press of a quick pair is turned into an ordinary
        // press, so two fast clicks count as two clicks. This comes before the switch below, which
        // then sees the changed message.
        if (!FControlStyle.Contains(csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK:
                Message.Msg = WM_LBUTTONDOWN;
                break;
            case WM_RBUTTONDBLCLK:
                Message.Msg = WM_RBUTTONDOWN;
                break;
            case WM_MBUTTONDBLCLK:
                Message.Msg = WM_MBUTTONDOWN;
                break;
            }
        }
        switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // With automatic dragging the press goes to the drag code and stops here: Dispatch is
            // not reached, so WMLButtonDown does not run from this message.
            if (FDragMode == dmAutomatic) {
                BeginAutoDrag();
                return;
            }
            FControlState.Include(csLButtonDown);
            break;
        case WM_LBUTTONUP:
            FControlState.Exclude(csLButtonDown);
            break;
        case WM_MOUSEMOVE:
            // The hint code hears of the move first, because a drag in progress returns below
            // without dispatching it.
            if (Application && Application->GetShowHint()) Application->HintMouseMessage(this, Message);
            if (DragActive && DragControl) {
                // A drag follows the mouse until the button comes up.
                TPoint P = ClientToScreen(SmallPointToPoint(Message.LParam));
                DragTo(P);
                return;
            }
            break;
        }
        // The release that ends a drag is a drop and not a click, so it does not reach
        // WMLButtonUp. The pressed state was already cleared in the switch above.
        if (DragActive && DragControl && Message.Msg == WM_LBUTTONUP) {
            DragDone(true);
            return;
        }
    }
    Dispatch(Message);
}

// Derived classes override this to add messages and pass the rest on to it. A new message needs a
// case here or in an override; without one it goes to DefaultHandler.
void TControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN:
        WMLButtonDown(M);
        break;
    case WM_LBUTTONDBLCLK:
        WMLButtonDblClk(M);
        break;
    case WM_LBUTTONUP:
        WMLButtonUp(M);
        break;
    // A right or middle double click is handled as one more press; only the left button has a
    // double-click handler.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        WMRButtonDown(M);
        break;
    case WM_RBUTTONUP:
        WMRButtonUp(M);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        WMMButtonDown(M);
        break;
    case WM_MBUTTONUP:
        WMMButtonUp(M);
        break;
    case WM_MOUSEMOVE:
        WMMouseMove(M);
        break;
    case WM_MOUSEWHEEL:
        WMMouseWheel(M);
        break;
    case WM_CONTEXTMENU:
        WMContextMenu(M);
        break;
    case WM_CANCELMODE:
        WMCancelMode(M);
        break;
    case WM_WINDOWPOSCHANGED:
        WMWindowPosChanged(M);
        break;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(M);
        break;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(M);
        break;
    case CM_COLORCHANGED:
        CMColorChanged(M);
        break;
    case CM_FONTCHANGED:
        CMFontChanged(M);
        break;
    case CM_TEXTCHANGED:
        CMTextChanged(M);
        break;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(M);
        break;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(M);
        break;
    case CM_PARENTSHOWHINTCHANGED:
        CMParentShowHintChanged(M);
        break;
    case CM_PARENTCTL3DCHANGED:
        CMParentCtl3DChanged(M);
        break;
    case CM_PARENTBIDIMODECHANGED:
        CMParentBiDiModeChanged(M);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(M);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(M);
        break;
    case CM_HITTEST:
        CMHitTest(M);
        break;
    case CM_MOUSEWHEEL:
        CMMouseWheel(M);
        break;
    case CM_HINTSHOW:
        CMHintShow(M);
        break;
    case CM_CURSORCHANGED:
        CMCursorChanged(M);
        break;
    default:
        DefaultHandler(M);
        break;
    }
}

void TControl::DefaultHandler(TMessage& M) {
    switch (M.Msg) {
    // A control without a window keeps its text in FText and answers the standard text messages
    // itself, so GetText and SetText work the same way for both kinds of control.
    case WM_GETTEXT: {
        auto* Buffer = reinterpret_cast<char*>(M.LParam);
        std::size_t Max = M.WParam;
        if (!Buffer || Max == 0) {
            M.Result = 0;
            break;
        }
        // WParam is the buffer size with the terminator included. For "Hello" and a size of 4,
        // three characters and the zero are written and the result is 3.
        std::size_t N = std::min(FText.size(), Max - 1);
        std::copy(FText.begin(), FText.begin() + static_cast<std::ptrdiff_t>(N), Buffer);
        Buffer[N] = 0;
        M.Result = static_cast<LRESULT>(N);
        break;
    }
    case WM_GETTEXTLENGTH:
        M.Result = static_cast<LRESULT>(FText.size());
        break;
    case WM_SETTEXT:
        // A null pointer sets an empty text.
        FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        M.Result = 1;
        break;
    default:
        break;
    }
}

// --- parent
void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    // A canvas over a windowless control draws on the parent's device context, so it has to let go
    // of it before the parent changes.
    VclDetail::FreeControlCanvases(this);
    // Leaving the old parent comes first, so the control is not in the child lists of two parents
    // at once.
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() {
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
    // A component that is not a windowed control cannot be a parent, and the call is then ignored.
    if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

// Climbs to the topmost parent. A form without a parent answers itself, and the result is null
// when the top is not a form, as for a control that has not been placed yet.
TCustomForm* TControl::GetParentFormOf() {
    TControl* C = this;
    while (C->FParent)
        C = C->FParent;
    return dynamic_cast<TCustomForm*>(C);
}

// --- bounds
bool TControl::CanResize(int& NewWidth, int& NewHeight) {
    bool Result = true;
    // The handler gets the sizes by reference, so it may change them as well as refuse. The limits
    // are applied afterwards and can override its choice.
    if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, Result);
    return Result;
}

// Leaves the size as it is and agrees. An override that measures its content writes the wanted
// size into the two arguments, which DoAutoSize then applies.
bool TControl::CanAutoSize(int&, int&) {
    return true;
}

// A hook for derived classes to change the limits for one check, without touching the stored
// constraints.
void TControl::ConstrainedResize(int&, int&, int&, int&) {}

bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
    // Works on copies, so a refused resize leaves the caller's values as they were.
    int W = NewWidth, H = NewHeight;
    if (!CanResize(W, H)) return false;
    int MinW = FConstraints->GetMinWidth(), MinH = FConstraints->GetMinHeight();
    int MaxW = FConstraints->GetMaxWidth(), MaxH = FConstraints->GetMaxHeight();
    ConstrainedResize(MinW, MinH, MaxW, MaxH);
    // The maximum is applied before the minimum, so the minimum wins when they conflict: with a
    // minimum of 100 and a maximum of 80, a width of 90 becomes 80 and then 100.
    if (MaxW > 0 && W > MaxW) W = MaxW;
    if (MinW > 0 && W < MinW) W = MinW;
    if (MaxH > 0 && H > MaxH) H = MaxH;
    if (MinH > 0 && H < MinH) H = MinH;
    NewWidth = W;
    NewHeight = H;
    return true;
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // The size is passed by reference, so from here on AWidth and AHeight hold the constrained
    // values.
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // Marks the old rectangle for painting while the fields still hold it. It is passed as not
    // opaque because the control may no longer cover that area and the background has to be
    // erased.
    InvalidateControl(FVisible, false);
    bool Sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateAnchorRules();
    // The window system sends no position message for a windowless control, so one is made up
    // here. Resizing then takes the same path through WMWindowPosChanged for both kinds of
    // control. The structure lives on the stack and is valid just for this call.
    WINDOWPOS WP{};
    WP.x = FLeft, WP.y = FTop, WP.cx = FWidth, WP.cy = FHeight;
    WP.flags = Sized ? 0 : SWP_NOSIZE;
    Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&WP));
    RequestAlign();
    if (!IsLoading()) Invalidate();
}

void TControl::WMWindowPosChanged(TMessage& M) {
    DefaultHandler(M);
    auto* WP = reinterpret_cast<WINDOWPOS*>(M.LParam);
    // A pure move carries SWP_NOSIZE and does not run OnResize. A message without a structure
    // counts as a size change.
    if (!IsLoading() && (!WP || !(WP->flags & SWP_NOSIZE))) Resize();
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

TRect TControl::GetClientRect() {
    return TRect{0, 0, FWidth, FHeight};
}

void TControl::SetClientWidth(Integer Value) {
    // Keeps whatever the control has around its client area: with a width of 200 and a client
    // width of 180, asking for 100 gives 200 - 180 + 100 = 120.
    SetBounds(FLeft, FTop, FWidth - GetClientWidth() + Value, FHeight);
}

void TControl::SetClientHeight(Integer Value) {
    SetBounds(FLeft, FTop, FWidth, FHeight - GetClientHeight() + Value);
}

// Adds up the offsets of the parents until a windowed one answers from its own override. At (10,
// 5) in a parent whose client area starts at (100, 200) on the screen, the result is (110, 205). A
// control without a parent has no place on the screen, hence the exception, which ClientToScreen
// and ScreenToClient pass on.
TPoint TControl::GetClientOrigin() {
    if (!FParent) throw EInvalidOperation("Control '%s' has no parent window", {GetName()});
    TPoint P = FParent->GetClientOrigin();
    return TPoint{P.x + FLeft, P.y + FTop};
}

TPoint TControl::ClientToScreen(TPoint P) {
    TPoint O = GetClientOrigin();
    return TPoint{P.x + O.x, P.y + O.y};
}

TPoint TControl::ScreenToClient(TPoint P) {
    TPoint O = GetClientOrigin();
    return TPoint{P.x - O.x, P.y - O.y};
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    TAlign Old = FAlign;
    FAlign = Value;
    // The anchors follow the alignment's edges.
    switch (Value) {
    case alTop:
        FAnchors = TAnchors{akLeft, akTop, akRight};
        break;
    case alBottom:
        FAnchors = TAnchors{akLeft, akRight, akBottom};
        break;
    case alLeft:
        FAnchors = TAnchors{akLeft, akTop, akBottom};
        break;
    case alRight:
        FAnchors = TAnchors{akRight, akTop, akBottom};
        break;
    case alClient:
        FAnchors = TAnchors{akLeft, akTop, akRight, akBottom};
        break;
    default:
        // Leaving an alignment drops the anchors that came with it. Going from alNone to alCustom
        // keeps the anchors the control was given.
        if (Old != alNone) FAnchors = TAnchors{akLeft, akTop};
        break;
    }
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (FAnchors == Value) return;
    FAnchors = Value;
    // While loading, the bounds are not final yet, so Loaded takes the reference values instead.
    if (!IsLoading()) UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
    // While FAnchorMove is set the reference values must stand still: taking them again from
    // bounds the anchoring itself produced would let rounding errors add up.
    if (FAnchorMove || IsLoading()) return;
    // A control anchored to the left and top stays where it is when the parent is resized, so it
    // needs no reference values.
    if (FAnchors == TAnchors{akLeft, akTop}) {
        FOriginalParentSize = TPoint{0, 0};
        return;
    }
    // Keeps the value a parent's resize is measured from. For Left 10 and Width 50: anchored on
    // both sides it is the width, 50; on the right alone it is the left edge, 10; without akRight
    // it is the centre, 10 + 25 = 35. The vertical rule works the same way.
    if (FAnchors.Contains(akRight))
        FAnchorRules.x = FAnchors.Contains(akLeft) ? FWidth : FLeft;
    else
        FAnchorRules.x = FLeft + FWidth / 2;
    if (FAnchors.Contains(akBottom))
        FAnchorRules.y = FAnchors.Contains(akTop) ? FHeight : FTop;
    else
        FAnchorRules.y = FTop + FHeight / 2;
    if (FParent) {
        TRect R = FParent->GetClientRect();
        FOriginalParentSize = TPoint{R.Right, R.Bottom};
    }
}

void TControl::RequestAlign() {
    if (FParent) FParent->AlignControl(this);
}

void TControl::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    if (Value) AdjustSize();
}

void TControl::AdjustSize() {
    // The bounds do not change here, but SetBounds puts them through CheckNewSize again, where a
    // derived class or the constraints may settle on another size.
    if (!IsLoading()) SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::DoAutoSize() {
    int W = FWidth, H = FHeight;
    if (FAutoSize && CanAutoSize(W, H)) SetBounds(FLeft, FTop, W, H);
}

void TControl::Loaded() {
    inherited::Loaded();
    // Catches up on what was skipped while loading: the anchor reference values and the notices
    // that copy the parent's colour and font. It comes after the inherited call, which ends the
    // loading state.
    UpdateAnchorRules();
    if (FParentColor && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (FParentFont && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
    RequestAlign();
}

namespace {

// Moves a control to the top (end) or bottom (front) of its sibling list.
template <class T> void MoveInZOrder(std::vector<T*>& List, T* Item, bool ToTop) {
    auto It = std::find(List.begin(), List.end(), Item);
    if (It == List.end()) return;
    List.erase(It);
    if (ToTop)
        List.push_back(Item);
    else
        List.insert(List.begin(), Item);
}

} // namespace

void TControl::BringToFront() {
    if (!FParent) return;
    auto* Win = dynamic_cast<TWinControl*>(this);
    // Windowless and windowed children are kept in separate lists, so a control moves only among
    // its own kind. A windowless one is drawn on the parent's window and cannot come in front of a
    // windowed sibling.
    if (Win)
        MoveInZOrder(FParent->FWinControls, Win, true);
    else
        MoveInZOrder(FParent->FControls, this, true);
    // The window follows the list only if it exists already; asking for the handle would create
    // it. SWP_NOACTIVATE keeps the focus where it is.
    if (Win && Win->HandleAllocated())
        SetWindowPos(Win->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent) return;
    auto* Win = dynamic_cast<TWinControl*>(this);
    if (Win)
        MoveInZOrder(FParent->FWinControls, Win, false);
    else
        MoveInZOrder(FParent->FControls, this, false);
    if (Win && Win->HandleAllocated())
        SetWindowPos(Win->GetHandle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

// --- state and appearance
void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    // Runs while FVisible still has the old value, so an override that throws here leaves the
    // control unchanged.
    VisibleChanging();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value, 0);
    RequestAlign();
}

bool TControl::GetShowing() const {
    return FVisible && (!FParent || FParent->GetShowing());
}

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    // A colour of its own ends following the parent. CMParentColorChanged relies on this order: it
    // calls SetColor and then sets the flag again.
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

// Shared by the ParentXxx setters: no notice without a parent or while loading.
void TControl::SetParentFlag(bool& Field, bool Value, UINT Msg) {
    if (Field == Value) return;
    // Stored before the message goes out, because the handlers test the flag. Switching it on
    // takes the parent's value at once; switching it off sends the message too, but the handler
    // then returns without a change.
    Field = Value;
    if (FParent && !IsLoading()) Perform(Msg, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    SetParentFlag(FParentColor, Value, CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject*) {
    // Runs for a font copied from the parent as well, which is why CMParentFontChanged sets the
    // flag again afterwards.
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    SetParentFlag(FParentFont, Value, CM_PARENTFONTCHANGED);
}

void TControl::SetCtl3D(bool Value) {
    if (FCtl3D == Value) return;
    FCtl3D = Value;
    FParentCtl3D = false;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
    if (FCursor == Value) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    SetParentFlag(FParentShowHint, Value, CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetParentCtl3D(bool Value) {
    SetParentFlag(FParentCtl3D, Value, CM_PARENTCTL3DCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    FPopupMenu = Value;
    // Asks the menu to announce its destruction, so that Notification can clear the pointer.
    if (Value) FreeNotification(Value);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (FPopupMenu == AComponent) FPopupMenu = nullptr;
    if (FActionLink && AComponent == GetAction()) SetAction(nullptr);
}

void TControl::SetParentBiDiMode(bool Value) {
    SetParentFlag(FParentBiDiMode, Value, CM_PARENTBIDIMODECHANGED);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    if (FBiDiMode == Value) return;
    FBiDiMode = Value;
    FParentBiDiMode = false;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

UINT TControl::DrawTextBiDiModeFlags(UINT Flags) const {
    if (UseRightToLeftAlignment()) {
        // DT_LEFT is 0, so neither flag set means left-aligned, which becomes right. Right-aligned
        // text loses DT_RIGHT and so becomes left, and centred text stays as it is.
        if ((Flags & (DT_CENTER | DT_RIGHT)) == 0)
            Flags |= DT_RIGHT;
        else if (Flags & DT_RIGHT)
            Flags &= ~DT_RIGHT;
    }
    if (UseRightToLeftReading()) Flags |= DT_RTLREADING;
    return Flags;
}

void TControl::SetParentBackground(bool Value) {
    if (Value)
        FControlStyle.Include(csParentBackground);
    else
        FControlStyle.Exclude(csParentBackground);
    Invalidate();
}

AnsiString TControl::GetText() {
    // Asks by message and not from FText, so a windowed control can answer with the text its
    // window holds.
    LRESULT Len = Perform(WM_GETTEXTLENGTH, 0, 0);
    if (Len <= 0) return "";
    // One extra character for the terminator: "Edit" gives a length of 4, a buffer of 5, and is
    // cut back to 4 below.
    AnsiString S(static_cast<std::size_t>(Len) + 1, '\0');
    LRESULT Got = Perform(WM_GETTEXT, static_cast<WPARAM>(Len + 1), reinterpret_cast<LPARAM>(S.data()));
    // The length and the text come from two messages, and a handler may answer them differently.
    // The clamp keeps the result inside the buffer and turns a negative answer into an empty text.
    S.resize(static_cast<std::size_t>(std::clamp<LRESULT>(Got, 0, Len)));
    return S;
}

void TControl::SetText(const AnsiString& Value) {
    // Setting the same text again sends no CM_TEXTCHANGED and causes no repaint.
    if (GetText() == Value) return;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
    Perform(CM_TEXTCHANGED, 0, 0);
}

// --- painting
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    // The area belongs to the parent's window, so it is invalidated there. Without a window there
    // is nothing to repaint yet. In the designer hidden controls are shown too.
    if ((IsVisible || IsDesigning()) && FParent && FParent->HandleAllocated()) {
        TRect R = GetBoundsRect();
        // The last argument asks for the background to be erased. An opaque control covers it
        // anyway, and a double-buffered parent would only flicker.
        InvalidateRect(FParent->GetHandle(), &R, !(IsOpaque || FParent->GetDoubleBuffered()));
    }
}

void TControl::Invalidate() {
    InvalidateControl(FVisible, FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Changed() {
    Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
}

// --- notifications
void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}
void TControl::CMVisibleChanged(TMessage&) {
    // FVisible already has its new value here, so true is passed to make hiding repaint the area
    // as well. A control just hidden counts as not opaque, since what lay behind it must be drawn.
    InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
}
void TControl::CMColorChanged(TMessage&) {
    Invalidate();
}
void TControl::CMFontChanged(TMessage&) {
    Invalidate();
}
void TControl::CMTextChanged(TMessage&) {
    Invalidate();
}

void TControl::CMParentColorChanged(TMessage& M) {
    if (!FParentColor) return;
    // With a non-zero WParam the sender supplies the colour in LParam; otherwise it is read from
    // the parent.
    TColor C = M.WParam ? static_cast<TColor>(M.LParam) : (FParent ? FParent->GetColor() : FColor);
    SetColor(C);
    // SetColor cleared the flag when the colour changed, so it is set again to keep following the
    // parent. The handlers below do the same for their properties.
    FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& M) {
    if (!FParentFont) return;
    TFont* F = M.WParam ? reinterpret_cast<TFont*>(M.LParam) : (FParent ? FParent->GetFont() : nullptr);
    if (F) SetFont(F);
    FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!FParentShowHint || !FParent) return;
    SetShowHint(FParent->GetShowHint());
    FParentShowHint = true;
}

void TControl::CMParentCtl3DChanged(TMessage&) {
    if (!FParentCtl3D || !FParent) return;
    SetCtl3D(FParent->GetCtl3D());
    FParentCtl3D = true;
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
    if (!FParentBiDiMode || !FParent) return;
    SetBiDiMode(FParent->GetBiDiMode());
    FParentBiDiMode = true;
}

void TControl::CMMouseEnter(TMessage& M) {
    // Set before the event, so that IsMouseInside already answers true inside the handler.
    FMouseInside = true;
    if (OnMouseEnter) OnMouseEnter(this);
    DefaultHandler(M);
}

void TControl::CMMouseLeave(TMessage& M) {
    FMouseInside = false;
    if (OnMouseLeave) OnMouseLeave(this);
    DefaultHandler(M);
}

void TControl::CMHitTest(TMessage& M) {
    // The whole rectangle counts as part of the control. An override can answer differently for
    // areas the mouse should pass through.
    M.Result = HTCLIENT;
}
