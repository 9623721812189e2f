// The windowed control: its window procedure, handle, bounds and showing.
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/vcl/Forms.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace VclDetail;

// Windows sends messages before CreateWindowExA returns, when the handle is not yet in the map.
// The first such message ties the window to CreationControl, which is cleared at once so that a
// window created from inside a handler is not tied to the same control.
LRESULT ControlWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* Control = FindControl(Wnd);
    if (!Control && CreationControl) {
        Control = CreationControl;
        CreationControl = nullptr;
        Control->FHandle = Wnd;
        HandleMap()[Wnd] = Control;
    }
    if (!Control) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    TMessage M;
    M.Msg = Msg;
    M.WParam = WParam;
    M.LParam = LParam;
    M.Result = 0;
    Control->MainWndProc(M);
    // WM_NCDESTROY is the last message of a window. From here on just Wnd is used, not Control, so
    // the clean-up works even if handling the message freed the control.
    if (Msg == WM_NCDESTROY) {
        HandleMap().erase(Wnd);
        FreeWindowCanvases(Wnd);
    }
    return M.Result;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(new TBrush) {
    FBrush->SetColor(FColor);
}

// The new control has no owner and no parent control, just the foreign window to sit in. Its own
// window is made later, when the handle is first needed.
TWinControl* TWinControl::CreateParented(HWND ParentWindow) {
    auto* C = new TWinControl(nullptr);
    C->FParentWindow = ParentWindow;
    return C;
}

// Both loops take the last child until the list is empty, so SetParent(nullptr) and Free must each
// remove the child from the list. Children go first, then the control leaves its parent, then its
// window is destroyed.
TWinControl::~TWinControl() {
    // Children without owner go with their parent.
    while (!FControls.empty()) {
        TControl* C = FControls.back();
        if (C->Owner())
            C->SetParent(nullptr);
        else
            C->Free();
    }
    while (!FWinControls.empty()) {
        TWinControl* C = FWinControls.back();
        if (C->Owner())
            C->SetParent(nullptr);
        else
            C->Free();
    }
    if (FParent) FParent->RemoveControl(this);
    DestroyHandle();
    // The screen keeps the control that last had the focus; one freed while
    // nothing takes the focus on (the application inactive, or no loop left
    // to run) must not be read there later.
    if (Screen && Screen->FActiveControl == this) Screen->FActiveControl = nullptr;
    // The brush goes last, because messages sent while the window is being destroyed can still ask
    // for the background.
    delete FBrush;
}

void TWinControl::Published(TPublisher& P) {
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(false);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Prop("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    P.Prop("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
}

// Entry point for each window message. A procedure set in FWindowProc replaces WndProc and has to
// call it itself to keep the normal handling. Exceptions are caught here so that they do not
// unwind through the system's message dispatch; without an application handler they are thrown on.
void TWinControl::MainWndProc(TMessage& Message) {
    try {
        if (FWindowProc)
            FWindowProc(Message);
        else
            WndProc(Message);
    } catch (...) {
        if (!ApplicationHandleException) throw;
        ApplicationHandleException(this);
    }
}

// Sees messages before Dispatch does. A plain return swallows the message, a break lets it go on
// to TControl::WndProc.
void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* Form = GetParentForm(this);
        // When the form turns down the focus change, the control does not get to see the message.
        if (Form && !Form->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        if (FControlState.Contains(csFocusing)) return;
        break;
    case WM_NCHITTEST:
        TControl::WndProc(Message);
        return;
    default:
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
            if (Message.Msg == WM_MOUSEMOVE && !DragActive) {
                // The control under the mouse changes: leave the old, enter the new.
                TPoint P = SmallPointToPoint(Message.LParam);
                // A control that holds the mouse capture counts as the one under the mouse,
                // wherever the pointer is. With no child at the point, the window itself is taken.
                TControl* Under = GetCaptureControl() ? GetCaptureControl() : ControlAtPos(P, false);
                UpdateMouseControl(Under ? Under : this);
                TRACKMOUSEEVENT T{};
                T.cbSize = sizeof(T);
                T.dwFlags = TME_LEAVE;
                T.hwndTrack = FHandle;
                // Windows reports a leave once per request, so the request is renewed with each
                // move.
                TrackMouseEvent(&T);
            }
            if (!DragActive && IsControlMouseMsg(Message)) {
                // The child's handler may have destroyed this window, hence the check for a handle
                // before the default procedure is called.
                if (Message.Result == 0 && HandleAllocated())
                    DefWindowProcA(FHandle, Message.Msg, Message.WParam, Message.LParam);
                return;
            }
        }
        break;
    }
    // A docked control's site follows its text and visibility. The site is
    // taken first: some messages free the control they reach.
    TWinControl* Site =
        (Message.Msg == WM_SETTEXT || Message.Msg == CM_VISIBLECHANGED) ? FHostDockSite : nullptr;
    TControl::WndProc(Message);
    if (Site)
        Site->Perform(CM_DOCKNOTIFICATION, reinterpret_cast<WPARAM>(this),
                      reinterpret_cast<LPARAM>(&Message));
}

// Passes a mouse message to the graphic child it belongs to, since such a child has no window to
// receive it. Returns false when the window should handle the message itself.
bool TWinControl::IsControlMouseMsg(TMessage& M) {
    TControl* Control = nullptr;
    TPoint P = SmallPointToPoint(M.LParam);
    // The wheel message carries screen coordinates, unlike the other mouse messages, so it cannot
    // be matched against the children here.
    if (M.Msg == WM_MOUSEWHEEL) return false;
    // While this window has the capture, the child that asked for it gets the message even when
    // the pointer is outside it. If CaptureControl is not a graphic child of this window, the
    // window keeps the message.
    if (GetCapture() == FHandle) {
        TControl* C = CaptureControl;
        if (C && C->GetParent() == this) Control = C;
    } else
        Control = ControlAtPos(P, false);
    if (!Control) return false;
    // The child gets the point relative to itself: a click at 25,18 on a child at Left 20, Top 10
    // arrives as 5,8.
    TPoint Local{P.x - Control->GetLeft(), P.y - Control->GetTop()};
    M.Result = Control->Perform(M.Msg, M.WParam, PointToLParam(Local));
    return true;
}

// Maps message numbers to handler methods. A message without a case goes to TControl::Dispatch, so
// a new handler does nothing until it has a case here or in a derived class.
void TWinControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT:
        WMPaint(M);
        break;
    case WM_ERASEBKGND:
        WMEraseBkgnd(M);
        break;
    case WM_SIZE:
        WMSize(M);
        break;
    case WM_MOVE:
        WMMove(M);
        break;
    case WM_SETFOCUS:
        WMSetFocus(M);
        break;
    case WM_KILLFOCUS:
        WMKillFocus(M);
        break;
    case WM_KEYDOWN:
        WMKeyDown(M);
        break;
    case WM_KEYUP:
        WMKeyUp(M);
        break;
    case WM_CHAR:
        WMChar(M);
        break;
    case WM_SYSKEYDOWN:
        WMSysKeyDown(M);
        break;
    case WM_GETDLGCODE:
        WMGetDlgCode(M);
        break;
    case WM_SETCURSOR:
        WMSetCursor(M);
        break;
    // Windows sends these to the parent of the control they concern, so they share one handler.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        WMCommand(M);
        break;
    case WM_NCDESTROY:
        WMNCDestroy(M);
        break;
    case WM_NCCALCSIZE:
        WMNCCalcSize(M);
        break;
    case WM_NCPAINT:
        WMNCPaint(M);
        break;
    case WM_MOUSELEAVE:
        WMMouseLeave(M);
        break;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        CNKeyDown(M);
        break;
    case CN_KEYUP:
        CNKeyUp(M);
        break;
    case CN_CHAR:
        CNChar(M);
        break;
    case CN_SYSCHAR:
        CNSysChar(M);
        break;
    case CM_ENTER:
        CMEnter(M);
        break;
    case CM_EXIT:
        CMExit(M);
        break;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(M);
        break;
    case CM_DIALOGKEY:
        CMDialogKey(M);
        break;
    case CM_DIALOGCHAR:
        CMDialogChar(M);
        break;
    case CM_FOCUSCHANGED:
        CMFocusChanged(M);
        break;
    case CM_RECREATEWND:
        CMRecreateWnd(M);
        break;
    case CM_CHILDKEY:
        CMChildKey(M);
        break;
    case CM_SHOWHINTCHANGED:
        CMShowHintChanged(M);
        break;
    case CM_DOCKCLIENT:
        CMDockClient(M);
        break;
    case CM_UNDOCKCLIENT:
        CMUnDockClient(M);
        break;
    case CM_DOCKNOTIFICATION:
        CMDockNotification(M);
        break;
    case WM_SYSCOLORCHANGE:
        WMSysColorChange(M);
        break;
    case WM_WININICHANGE:
        WMWinIniChange(M);
        break;
    case CM_SYSCOLORCHANGE:
        CMSysColorChange(M);
        break;
    case CM_WININICHANGE:
        CMWinIniChange(M);
        break;
    case CM_BIDIMODECHANGED:
        CMBiDiModeChanged(M);
        break;
    case CM_CTL3DCHANGED:
        CMCtl3DChanged(M);
        break;
    default:
        TControl::Dispatch(M);
        break;
    }
}

void TWinControl::DefaultHandler(TMessage& M) {
    if (FHandle) {
        // FText follows a text change that passes through here; a null pointer counts as empty
        // text.
        if (M.Msg == WM_SETTEXT) FText = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        // FDefWndProc is the procedure that CreateWnd took from the class description. Calling it,
        // and not ControlWndProc, keeps the message from coming round again.
        M.Result =
            CallWindowProcA(FDefWndProc ? FDefWndProc : DefWindowProcA, FHandle, M.Msg, M.WParam, M.LParam);
        return;
    }
    TControl::DefaultHandler(M);
}

// --- handle
void TWinControl::CreateParams(TCreateParams& Params) {
    // Starts from a blank description, so nothing set before the call survives. A derived class
    // has to call this first and then change what it needs.
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FControlStyle.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    if (!GetEnabled()) Params.Style |= WS_DISABLED;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    // GetHandle creates the parent's window when there is none yet, so making a child can bring a
    // whole chain of parents into being.
    if (FParent)
        Params.WndParent = FParent->GetHandle();
    else
        Params.WndParent = FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // This is the procedure for default handling, not the one that gets registered. CreateWnd puts
    // it in FDefWndProc and registers ControlWndProc in its place.
    Params.WindowClass.lpfnWndProc = DefWindowProcA;
    Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Params.WinClassName = ClassName();
}

// ControlWndProc has normally set FHandle already, during the first message. The result is the
// same handle, or null when creation failed.
void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    FHandle = CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                              Params.Style, Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent,
                              nullptr, nullptr, Params.Param);
}

// Builds the window from CreateParams: check the parent, register the class, create, then read
// back the real bounds and send the font. Throws EInvalidOperation for a child without a parent
// window and EOutOfResources when Windows makes none.
void TWinControl::CreateWnd() {
    TCreateParams Params;
    CreateParams(Params);
    if (!Params.WndParent && (Params.Style & WS_CHILD) && !IsDesigning())
        throw EInvalidOperation("Control '%s' has no parent window", {GetName()});
    FDefWndProc = Params.WindowClass.lpfnWndProc;
    WNDCLASSA Existing{};
    // Registers the class when the name is unknown, or when it exists with some other window
    // procedure. Existing starts zeroed, so a null procedure below means that there is nothing to
    // unregister.
    if (!GetClassInfoA(nullptr, Params.WinClassName.c_str(), &Existing) ||
        Existing.lpfnWndProc != ControlWndProc) {
        WNDCLASSA C = Params.WindowClass;
        C.lpfnWndProc = ControlWndProc;
        C.lpszClassName = Params.WinClassName.c_str();
        if (Existing.lpfnWndProc) UnregisterClassA(Params.WinClassName.c_str(), nullptr);
        RegisterClassA(&C);
    }
    CreationControl = this;
    {
        // Cleared on failure too, or the first message of some later window would be tied to this
        // control.
        ScopeGuard Done([] { CreationControl = nullptr; });
        CreateWindowHandle(Params);
    }
    if (!FHandle) throw EOutOfResources("Error creating window");
    HandleMap()[FHandle] = this;
    UpdateBounds();
    if (!FFont->GetName().empty())
        SendMessageA(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->GetHandle()), 1);
    if (GetAutoSize()) DoAutoSize();
}

void TWinControl::CreateHandle() {
    if (FHandle) return;
    CreateWnd();
    if (FParent) {
        // The window's place among its siblings follows the control list.
        auto It = std::find(FParent->FWinControls.begin(), FParent->FWinControls.end(), this);
        HWND After = HWND_TOP;
        for (auto J = It; J != FParent->FWinControls.begin();) {
            --J;
            if ((*J)->HandleAllocated()) {
                After = (*J)->FHandle;
                break;
            }
        }
        (void)After;
    }
    for (TControl* C : FControls)
        C->UpdateAnchorRules();
    for (TWinControl* C : FWinControls)
        C->UpdateAnchorRules();
}

// Works from the top down: parents get their windows first, because a child window needs its
// parent's handle at creation. The walk stops at the first control that already has one.
void TWinControl::HandleNeeded() {
    if (FHandle) return;
    if (FParent) FParent->HandleNeeded();
    CreateHandle();
}

HWND TWinControl::GetHandle() {
    HandleNeeded();
    return FHandle;
}

// Has no effect on a control with a parent control. The window is moved when both the old and the
// new parent exist, otherwise it is destroyed, and UpdateControlState makes a new one if the
// control is to show.
void TWinControl::SetParentWindow(HWND Value) {
    if (FParent || FParentWindow == Value) return;
    // Held DCs describe the old place in the old window, so they go before the move.
    FreeControlCanvases(this);
    if (FHandle && FParentWindow && Value)
        ::SetParent(FHandle, Value);
    else
        DestroyHandle();
    FParentWindow = Value;
    UpdateControlState();
}

void TWinControl::DestroyWindowHandle() {
    FControlState.Include(csDestroyingHandle);
    HWND H = FHandle;
    if (H) DestroyWindow(H);
    FControlState.Exclude(csDestroyingHandle);
    // WMNCDestroy has normally cleared FHandle by now. This covers the case where the message did
    // not get there, so that no dead handle stays behind.
    if (FHandle == H) {
        HandleMap().erase(H);
        FHandle = nullptr;
    }
}

void TWinControl::DestroyWnd() {
    // The text lives in the window: keep it for the next one.
    if (FHandle) {
        int Len = GetWindowTextLengthA(FHandle);
        // One more than the length, for the terminating zero: "abc" needs 4 bytes and Got is 3.
        // The string is then cut to what was really copied, which can be less than the length
        // reported.
        AnsiString S(static_cast<std::size_t>(Len) + 1, '\0');
        int Got = GetWindowTextA(FHandle, S.data(), Len + 1);
        S.resize(static_cast<std::size_t>(std::clamp(Got, 0, Len)));
        FText = S;
    }
    DestroyWindowHandle();
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    // Destroying the parent window would take the child windows with it. Going through the
    // children first lets each one save its text in DestroyWnd.
    for (TWinControl* C : FWinControls)
        C->DestroyHandle();
    DestroyWnd();
}

void TWinControl::RecreateWnd() {
    if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

// The focus is noted first, because it is lost with the window. UpdateControlState makes a new
// window only if the control is to show, so FHandle can still be null before the focus is put
// back.
void TWinControl::CMRecreateWnd(TMessage&) {
    bool WasFocused = Focused();
    FRecreating = true;
    DestroyHandle();
    FRecreating = false;
    UpdateControlState();
    if (WasFocused && FHandle) ::SetFocus(FHandle);
}

void TWinControl::WMNCDestroy(TMessage& M) {
    // The default handling comes first, since it needs FHandle. Clearing FShowing makes
    // UpdateShowing announce the next window as newly shown.
    DefaultHandler(M);
    HandleMap().erase(FHandle);
    FHandle = nullptr;
    FShowing = false;
}

// Takes position and size from the window itself, so the fields match what Windows made of the
// request.
void TWinControl::UpdateBounds() {
    if (!FHandle) return;
    TRect R;
    GetWindowRect(FHandle, &R);
    if (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD) {
        HWND P = ::GetParent(FHandle);
        // GetWindowRect answers in screen coordinates, while a child keeps its place relative to
        // its parent. With the parent's client area at 100,50, a window at 120,80 gets Left 20 and
        // Top 30. The 2 stands for the rectangle's two corners.
        if (P) MapWindowPoints(nullptr, P, reinterpret_cast<TPoint*>(&R), 2);
    }
    bool Sized = FWidth != R.Right - R.Left || FHeight != R.Bottom - R.Top;
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Right - R.Left;
    FHeight = R.Bottom - R.Top;
    (void)Sized;
    UpdateAnchorRules();
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (!CheckNewSize(AWidth, AHeight)) return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // With a window, Windows sends WM_SIZE and WMSize does the realigning. Without one, or while
    // loading, just the fields change, and the branch below realigns by itself once loading is
    // over.
    if (FHandle && !IsLoading()) {
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        // The window may refuse (minimum sizes): what it became is the truth.
        UpdateBounds();
    } else {
        bool Sized = AWidth != FWidth || AHeight != FHeight;
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
        UpdateAnchorRules();
        if (Sized && !IsLoading()) {
            Realign();
            Resize();
        }
    }
    RequestAlign();
}

void TWinControl::WMWindowPosChanged(TMessage& M) {
    if (!FControlState.Contains(csDestroyingHandle)) UpdateBounds();
    DefaultHandler(M);
}

// The bounds are refreshed before the children are realigned, so that they are laid out to the new
// size.
void TWinControl::WMSize(TMessage& M) {
    UpdateBounds();
    DefaultHandler(M);
    Realign();
    if (!IsLoading()) Resize();
}

void TWinControl::WMMove(TMessage& M) {
    UpdateBounds();
    DefaultHandler(M);
}

TRect TWinControl::GetClientRect() {
    if (FHandle) {
        TRect R;
        ::GetClientRect(FHandle, &R);
        return R;
    }
    return TControl::GetClientRect();
}

TPoint TWinControl::GetClientOrigin() {
    if (!FParent && FHandle) {
        TPoint P{0, 0};
        ::ClientToScreen(FHandle, &P);
        return P;
    }
    if (FHandle) {
        TPoint P{0, 0};
        ::ClientToScreen(FHandle, &P);
        return P;
    }
    if (!FParent) return TPoint{FLeft, FTop};
    return TControl::GetClientOrigin();
}

// --- showing
void TWinControl::UpdateShowing() {
    // Brings the window in line with whether the control should show. The handle is created first,
    // then the children are updated, and the window itself is shown last, with its children
    // already in place.
    bool ShowControl = (FVisible || (IsDesigning() && !FControlStyle.Contains(csNoDesignVisible))) &&
                       !FControlState.Contains(csReadingState);
    if (ShowControl) {
        if (!FHandle) CreateHandle();
        // A copy, because showing a child can run code that changes the list.
        std::vector<TWinControl*> Children = FWinControls;
        for (TWinControl* C : Children)
            C->UpdateShowing();
    }
    // CM_SHOWINGCHANGED goes out just on a real change. FShowing is switched before it, as
    // CMShowingChanged reads it; if a handler throws, the guard switches it back.
    if (FHandle && FShowing != ShowControl) {
        FShowing = ShowControl;
        NoteShowingChanged();
        ScopeFailGuard Undo([&] {
            FShowing = !ShowControl;
            NoteShowingChanged();
        });
        Perform(CM_SHOWINGCHANGED, 0, 0);
    }
}

// Climbs to the topmost parent and gives up at the first one that is not showing. The top has to
// be a form or sit in a foreign window, otherwise the control belongs to no window tree yet and
// stays without a handle.
void TWinControl::UpdateControlState() {
    TWinControl* Control = this;
    while (Control->FParent) {
        Control = Control->FParent;
        if (!Control->GetShowing()) return;
    }
    if (dynamic_cast<TCustomForm*>(Control) || Control->FParentWindow) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
    // Zero position and size are ignored because of the flags; just the visibility changes.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& M) {
    // The focus is moved away before the window is hidden, so it does not stay on a control that
    // cannot be seen.
    if (!FVisible && FParent) RemoveFocus(false);
    if (!IsDesigning()) UpdateControlState();
    (void)M;
}

void TWinControl::CMEnabledChanged(TMessage& M) {
    if (!GetEnabled() && FParent) RemoveFocus(false);
    if (FHandle && !IsDesigning()) EnableWindow(FHandle, GetEnabled());
    TControl::CMEnabledChanged(M);
}

void TWinControl::CMColorChanged(TMessage& M) {
    TControl::CMColorChanged(M);
    // WMEraseBkgnd fills with this brush, so it has to follow the colour. The children are told
    // last, when the new colour is in place.
    FBrush->SetColor(FColor);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& M) {
    TControl::CMFontChanged(M);
    // The native window keeps its own font handle and has to be told. Without a window nothing is
    // sent, since CreateWnd passes the font on later.
    if (FHandle) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(FFont->GetHandle()), 0);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage& M) {
    // A change reaches the children through CM_CTL3DCHANGED.
    TControl::CMParentCtl3DChanged(M);
}

void TWinControl::CMShowHintChanged(TMessage&) {
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMBiDiModeChanged(TMessage&) {
    NotifyControls(CM_PARENTBIDIMODECHANGED);
    Invalidate();
}

void TWinControl::CMCtl3DChanged(TMessage&) {
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::WMSysColorChange(TMessage& M) {
    // The system message is turned into a CM_ message, which CMSysColorChange then passes to
    // Broadcast.
    Perform(CM_SYSCOLORCHANGE, 0, 0);
    DefaultHandler(M);
}

void TWinControl::WMWinIniChange(TMessage& M) {
    DefaultHandler(M);
    Perform(CM_WININICHANGE, M.WParam, M.LParam);
}

void TWinControl::CMSysColorChange(TMessage& M) {
    Broadcast(M);
}

void TWinControl::CMWinIniChange(TMessage& M) {
    Broadcast(M);
}

void TWinControl::SetParentBackground(bool Value) {
    TControl::SetParentBackground(Value);
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}
