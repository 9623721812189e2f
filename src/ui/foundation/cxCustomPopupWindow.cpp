/*
 * Keeps one list of open popup windows and closes them in answer to what hooked messages report.
 * Popup() enters a window into the list before showing it, and ClosePopup() takes it out before
 * hiding it; the hooks come and go as the list fills and empties. The hook procedures turn
 * presses, hides, closes and activation changes into ClosePopup calls, and CloseOutsidePopups
 * decides which popups a press spares. Closing alters the list, so loops that close popups either
 * stop, start again after a close, or walk a copy.
 */
#include "ui/foundation/cxCustomPopupWindow.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxContainerStyle.h"

#include <algorithm>

namespace {

// Push order is opening order, so back() is the newest popup. The list does not own its entries;
// the destructor takes out a popup that is still in it.
std::vector<TcxCustomPopupWindow*> OpenPopups;
HHOOK CallWndProcHook = nullptr, GetMessageHook = nullptr, MouseHook = nullptr;
// True only while CloseOutsidePopups runs the ClosePopup of a click. By then the popup has left
// the list, so the WM_NCACTIVATE branch could no longer find its form by searching and relies on
// this flag instead.
bool ClosingByClick = false;
// The window whose procedure is replaced at the moment; it is set and cleared together with
// SavedWndProc.
HWND SkippedWindow = nullptr;
WNDPROC SavedWndProc = nullptr;

bool IsOpen(TcxCustomPopupWindow* P) {
    return std::find(OpenPopups.begin(), OpenPopups.end(), P) != OpenPopups.end();
}

// A null pointer counts as being destroyed, so a false result also means the pointer may be used.
bool IsBeingDestroyed(TComponent* C) {
    return !C || C->IsDestroying();
}

TCustomForm* OwnerForm(TcxCustomPopupWindow* P) {
    return P->GetOwnerControl() ? GetParentForm(P->GetOwnerControl()) : nullptr;
}

// Tests HandleAllocated first, because in the VCL asking for a handle creates the window.
HWND OwnerFormWindow(TcxCustomPopupWindow* P) {
    TCustomForm* F = OwnerForm(P);
    return F && F->HandleAllocated() ? F->GetHandle() : nullptr;
}

// Null for an owner without a window of its own, such as a graphic control; comparisons with a
// message's window then fail and the popup is left alone.
HWND OwnerWindow(TcxCustomPopupWindow* P) {
    auto* W = dynamic_cast<TWinControl*>(P->GetOwnerControl());
    return W && W->HandleAllocated() ? W->GetHandle() : nullptr;
}

LRESULT CallWndProcHookProc(int Code, WPARAM WParam, LPARAM LParam);
LRESULT GetMessageHookProc(int Code, WPARAM WParam, LPARAM LParam);
LRESULT MouseHookProc(int Code, WPARAM WParam, LPARAM LParam);

// The hooks watch only while a popup is open.
void UpdateHooks() {
    // The three hooks are set and cleared together, so MouseHook stands for all of them. A second
    // popup installs nothing, and only the closing of the last one unhooks.
    if (!OpenPopups.empty() && !MouseHook) {
        CallWndProcHook = SetWindowsHookEx(WH_CALLWNDPROC, CallWndProcHookProc, nullptr, 0);
        GetMessageHook = SetWindowsHookEx(WH_GETMESSAGE, GetMessageHookProc, nullptr, 0);
        MouseHook = SetWindowsHookEx(WH_MOUSE, MouseHookProc, nullptr, 0);
    } else if (OpenPopups.empty() && MouseHook) {
        UnhookWindowsHookEx(CallWndProcHook);
        UnhookWindowsHookEx(GetMessageHook);
        UnhookWindowsHookEx(MouseHook);
        CallWndProcHook = GetMessageHook = MouseHook = nullptr;
    }
}

// A popup is listed once at most, which lets a single RemoveOpen make IsOpen false.
void AddOpen(TcxCustomPopupWindow* P) {
    if (!IsOpen(P)) OpenPopups.push_back(P);
    UpdateHooks();
}

void RemoveOpen(TcxCustomPopupWindow* P) {
    OpenPopups.erase(std::remove(OpenPopups.begin(), OpenPopups.end(), P), OpenPopups.end());
    UpdateHooks();
}

// Stands in for a window's own procedure until one WM_NCACTIVATE(0) arrives, then puts the saved
// procedure back and forgets the window.
LRESULT SkipOneMessageWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    const WNDPROC Saved = SavedWndProc;
    if (Wnd != SkippedWindow || !Saved) return DefWindowProc(Wnd, Msg, WParam, LParam);
    // Only the caption's turn to the inactive look is swallowed; any other
    // message goes on to the window's own procedure.
    if (Msg != WM_NCACTIVATE || WParam != 0) return CallWindowProc(Saved, Wnd, Msg, WParam, LParam);
    SetWindowLongPtr(Wnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Saved));
    SavedWndProc = nullptr;
    SkippedWindow = nullptr;
    // A nonzero answer to WM_NCACTIVATE(0) lets the deactivation go on; zero would hold up the
    // change of activation.
    return 1;
}

LRESULT CallWndProcHookProc(int Code, WPARAM WParam, LPARAM LParam) {
    // The other hooks run first and their result is returned whatever happens below; this
    // procedure acts only through the calls it makes.
    const LRESULT Next = CallNextHookEx(CallWndProcHook, Code, WParam, LParam);
    if (Code != HC_ACTION || OpenPopups.empty()) return Next;
    const CWPSTRUCT& M = *reinterpret_cast<const CWPSTRUCT*>(LParam);
    switch (M.message) {
    case WM_DESTROY:
        for (TcxCustomPopupWindow* P : OpenPopups)
            if (!IsBeingDestroyed(P) && P->HandleAllocated() && P->GetHandle() == M.hwnd) {
                // Close can change OpenPopups, so the loop is left at once instead of advancing
                // its iterator.
                P->Close();
                break;
            }
        break;
    case WM_CLOSE: {
        // A copy, because Close and ClosePopup below can take entries out of OpenPopups.
        const std::vector<TcxCustomPopupWindow*> Popups = OpenPopups;
        for (TcxCustomPopupWindow* P : Popups) {
            if (!IsOpen(P) || IsBeingDestroyed(P)) continue;
            if (P->HandleAllocated() && P->GetHandle() == M.hwnd) {
                P->Close();
                // A focus-taking popup that really closed hands the request on to its owner's
                // form, so closing it from the keyboard closes the form too. If the close was
                // refused, the popup is still listed and the form is not asked.
                if (!IsOpen(P) && P->GetCaptureFocus() && !IsBeingDestroyed(P->GetOwnerControl()))
                    if (HWND F = OwnerFormWindow(P)) SendMessage(F, WM_CLOSE, 0, 0);
                break;
            }
            if (P->GetCaptureFocus()) continue;
            if (IsBeingDestroyed(P->GetOwnerControl())) continue;
            // The first popup reached here settles the search: it closes if its form is the window
            // being closed or if it has no form window, and the loop ends either way.
            const HWND F = OwnerFormWindow(P);
            if (!F || F == M.hwnd) P->ClosePopup(false);
            break;
        }
        break;
    }
    case WM_SHOWWINDOW:
        // A zero wParam means that the window is being hidden.
        if (M.wParam != 0) break;
        // Runs from the newest entry to the oldest; testing before the decrement keeps the
        // unsigned index in range, so three popups give 2, 1, 0.
        for (std::size_t I = OpenPopups.size(); I-- > 0;) {
            TcxCustomPopupWindow* P = OpenPopups[I];
            if (IsBeingDestroyed(P) || IsBeingDestroyed(P->GetOwnerControl()) || OwnerWindow(P) != M.hwnd)
                continue;
            // This popup and every one opened after it.
            const std::vector<TcxCustomPopupWindow*> ToClose(OpenPopups.begin() + static_cast<long>(I),
                                                             OpenPopups.end());
            // Newest first: with A, B and C open and B's owner hidden, C closes, then B, and A
            // stays.
            for (auto It = ToClose.rbegin(); It != ToClose.rend(); ++It)
                (*It)->ClosePopup(false);
            break;
        }
        break;
    case WM_ACTIVATEAPP:
        if (M.wParam != 0) break;
        // Each close invalidates the iterator, so the walk begins again from the oldest popup
        // until a pass closes nothing.
        for (bool Closed = true; Closed;) {
            Closed = false;
            for (TcxCustomPopupWindow* P : OpenPopups) {
                // Posted, not sent: a WH_CALLWNDPROC hook sees only sent messages, so the
                // WM_NCACTIVATE branch below does not get to swallow this one and the caption can
                // turn inactive.
                if (HWND F = OwnerFormWindow(P)) PostMessage(F, WM_NCACTIVATE, 0, 0);
                // A focus-taking popup that is still the active form stays open while the user is
                // in another application.
                if (P->GetCaptureFocus() && Screen && Screen->GetActiveForm() == P) continue;
                P->ClosePopup(false);
                if (auto* Owner = dynamic_cast<TcxControl*>(P->GetOwnerControl())) Owner->FocusChanged();
                Closed = true;
                break;
            }
        }
        break;
    case WM_WINDOWPOSCHANGED:
        for (bool Closed = true; Closed;) {
            Closed = false;
            for (TcxCustomPopupWindow* P : OpenPopups) {
                if (IsBeingDestroyed(P) || !P->HandleAllocated() || IsBeingDestroyed(P->GetOwnerControl()))
                    continue;
                const HWND O = OwnerWindow(P);
                // The message comes after the change, so IsWindowVisible tells the new state: a
                // mere move or resize leaves the owner visible and the popup open.
                if (O && O == M.hwnd && !IsWindowVisible(O)) {
                    P->ClosePopup(false);
                    Closed = true;
                    break;
                }
            }
        }
        break;
    case WM_MOUSEACTIVATE: {
        // A press that activates another window is asked about here, before
        // the activation it brings closes a focus-taking popup as a mere
        // loss of the focus: the popup is closed as the press's own (the
        // owner learns that its anchor was clicked), as the mouse hook
        // would have when the message is taken later.
        const UINT Press = HIWORD(static_cast<DWORD>(M.lParam));
        // Only left-button presses count here, the same four messages that MouseHookProc reacts
        // to.
        if (Press != WM_LBUTTONDOWN && Press != WM_LBUTTONDBLCLK && Press != WM_NCLBUTTONDOWN &&
            Press != WM_NCLBUTTONDBLCLK)
            break;
        TPoint P{};
        // WM_MOUSEACTIVATE carries no position, so the cursor is read instead.
        GetCursorPos(&P);
        // The clicked window's own message, not its parents' that it passes
        // up: those would count the press as made outside the window.
        if (M.hwnd != WindowFromPoint(P)) break;
        // The result is not used, since this kind of hook cannot hold a message back; swallowing a
        // press is left to MouseHookProc.
        CloseOutsidePopups(M.hwnd, Press, P);
        break;
    }
    case WM_NCACTIVATE:
        if (M.wParam != 0) break;
        // During a click's close any window turning inactive keeps its caption; otherwise only a
        // form that owns an open popup does.
        if (ClosingByClick)
            SkipNextFrameActivation(M.hwnd);
        else
            for (TcxCustomPopupWindow* P : OpenPopups)
                if (!IsBeingDestroyed(P) && OwnerFormWindow(P) == M.hwnd) {
                    SkipNextFrameActivation(M.hwnd);
                    break;
                }
        break;
    default:
        break;
    }
    return Next;
}

// Turns Alt key presses into WM_NULL while a popup is open, so that they do not reach menus behind
// it. They pass if the newest popup takes the focus and is modal, or if IsPopupKey accepts the
// key: Alt+F4 gets through, while Alt+X over a popup that leaves the focus alone does not.
LRESULT GetMessageHookProc(int Code, WPARAM WParam, LPARAM LParam) {
    // Messages that are only peeked at are left as they are; they come by again when removed.
    if (Code == HC_ACTION && WParam == PM_REMOVE && !OpenPopups.empty()) {
        MSG& M = *reinterpret_cast<MSG*>(LParam);
        TcxCustomPopupWindow* Top = OpenPopups.back();
        if (M.message == WM_SYSKEYDOWN && (!Top->GetCaptureFocus() || !Top->GetModalMode()) &&
            !Top->IsPopupKey(static_cast<Word>(M.wParam)))
            M.message = WM_NULL;
    }
    return CallNextHookEx(GetMessageHook, Code, WParam, LParam);
}

LRESULT MouseHookProc(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HC_ACTION && !OpenPopups.empty() &&
        (WParam == WM_NCLBUTTONDOWN || WParam == WM_NCLBUTTONDBLCLK || WParam == WM_LBUTTONDOWN ||
         WParam == WM_LBUTTONDBLCLK)) {
        const MOUSEHOOKSTRUCT& M = *reinterpret_cast<const MOUSEHOOKSTRUCT*>(LParam);
        // A nonzero return keeps the press from its window, and the remaining hooks are not
        // called.
        if (!CloseOutsidePopups(M.hwnd, static_cast<UINT>(WParam), M.pt)) return 1;
    }
    return CallNextHookEx(MouseHook, Code, WParam, LParam);
}

} // namespace

const std::vector<TcxCustomPopupWindow*>& GetOpenPopups() {
    return OpenPopups;
}

// ---------------------------------------------------------------- routines

bool IsChildWindowOfControl(TWinControl* Control, HWND Window) {
    // IsChild finds descendants at any depth but is false for the control's own window.
    return Control->HandleAllocated() && IsChild(Control->GetHandle(), Window);
}

// Searches the child controls recursively, then the popups whose owners sit on this popup. If a
// control on popup A opens popup B, a window in B counts as inside A, so a click in B leaves A
// open.
bool IsWindowInPopupTree(TWinControl* Control, HWND Window) {
    for (Integer I = 0; I < Control->GetControlCount(); ++I) {
        auto* Child = dynamic_cast<TWinControl*>(Control->GetControl(I));
        if (!Child) continue;
        // IsChildWindowOfControl also finds native child windows that no TWinControl stands for.
        if ((Child->HandleAllocated() && Child->GetHandle() == Window) ||
            IsWindowInPopupTree(Child, Window) || IsChildWindowOfControl(Child, Window))
            return true;
    }
    if (dynamic_cast<TcxCustomPopupWindow*>(Control))
        for (TcxCustomPopupWindow* P : OpenPopups)
            if (P != Control && P->GetOwnerControl() && GetParentForm(P->GetOwnerControl()) == Control)
                if ((P->HandleAllocated() && P->GetHandle() == Window) || IsWindowInPopupTree(P, Window))
                    return true;
    return false;
}

bool IsWindowInsidePopup(TWinControl* Control, HWND Window) {
    // A control's own window is not inside it, so callers compare the handle separately.
    if (!Control || !Window || (Control->HandleAllocated() && Control->GetHandle() == Window)) return false;
    return IsChildWindowOfControl(Control, Window) || IsWindowInPopupTree(Control, Window);
}

// True for the form holding the control, for what lies inside that form, and, for a form embedded
// in foreign windows, for the outermost of those and its children.
bool IsWindowOfControlForm(TControl* Control, HWND Window) {
    if (!Control) return false;
    TCustomForm* F = GetParentForm(Control);
    if (!F || !F->HandleAllocated()) return false;
    if (F->GetHandle() == Window || IsWindowInsidePopup(F, Window)) return true;
    if (F->GetParent()) return false;
    HWND A = F->GetHandle();
    // GetParent returns the owner for a top-level popup window, so IsChild is asked as well and
    // the climb stops where real parenthood ends.
    for (HWND P = GetParent(A); P && IsChild(P, A); P = GetParent(A))
        A = P;
    return A != F->GetHandle() && (Window == A || IsChild(A, Window));
}

bool IsWindowInMDIOwnerFamily(TcxCustomPopupWindow* Popup, HWND Window) {
    TCustomForm* F = OwnerForm(Popup);
    if (!F || F->GetFormStyle() != fsMDIChild || !F->HandleAllocated()) return false;
    // The parent window of an MDI child is the client area, which identifies the frame among the
    // screen's forms.
    const HWND Client = GetParent(F->GetHandle());
    if (!Client) return false;
    if (Window == Client) return true;
    for (Integer I = 0; Screen && I < Screen->GetFormCount(); ++I) {
        TCustomForm* Frame = Screen->GetForms(I);
        if (Frame->GetFormStyle() != fsMDIForm || Frame->GetClientHandle() != Client) continue;
        if ((Frame->HandleAllocated() && Window == Frame->GetHandle()) || IsWindowInsidePopup(Frame, Window))
            return true;
        for (Integer J = 0; J < Frame->GetMDIChildCount(); ++J) {
            TCustomForm* Child = Frame->GetMDIChildren(J);
            // The popup's own form is left out; CloseOutsidePopups has already dealt with it
            // through IsWindowOfControlForm.
            if (Child != F && ((Child->HandleAllocated() && Window == Child->GetHandle()) ||
                               IsWindowInsidePopup(Child, Window)))
                return true;
        }
        // The frame with this client has been found, so no other form can match.
        return false;
    }
    return false;
}

void SkipNextFrameActivation(HWND Window) {
    const WNDPROC Current = reinterpret_cast<WNDPROC>(GetWindowLongPtr(Window, GWL_WNDPROC));
    // Already replaced: saving our own procedure as the one to restore would make it forward
    // messages to itself without end.
    if (Current == SkipOneMessageWndProc) return;
    SavedWndProc = Current;
    SkippedWindow = Window;
    SetWindowLongPtr(Window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SkipOneMessageWndProc));
}

// Looks for a popup the press lies outside of, closes it and starts over, because the close has
// changed the list. A press on the popup or inside its tree spares it, and so does one on a window
// unrelated to the owner's form or MDI frame.
bool CloseOutsidePopups(HWND Window, UINT Message, TPoint P) {
    bool Result = true;
    for (bool Restart = true; Restart;) {
        Restart = false;
        for (TcxCustomPopupWindow* Popup : OpenPopups) {
            // A focus-taking popup is considered only while it is the active form.
            if (Popup->GetCaptureFocus() && !(Screen && Screen->GetActiveForm() == Popup)) continue;
            if (Popup->HandleAllocated() && Popup->GetHandle() == Window) continue;
            if (IsWindowInsidePopup(Popup, Window)) continue;
            TControl* Owner = Popup->GetOwnerControl();
            if (IsWindowOfControlForm(Owner, Window)) {
                bool AnchorClick = false;
                auto* OwnerWin = dynamic_cast<TWinControl*>(Owner);
                // Only a left press in a client area can be an anchor click, and it must land on
                // the owner or inside it.
                if (OwnerWin &&
                    ((OwnerWin->HandleAllocated() && OwnerWin->GetHandle() == Window) ||
                     IsWindowInsidePopup(OwnerWin, Window)) &&
                    (Message == WM_LBUTTONDOWN || Message == WM_LBUTTONDBLCLK)) {
                    TRect B = Popup->GetAnchorBounds();
                    if (TControl* AP = Popup->GetAnchorParent()) {
                        // With an anchor parent the bounds are in its client coordinates, while P
                        // is on the screen. If the parent's origin is at (100,200), bounds
                        // (0,0)-(80,20) become (100,200)-(180,220); PtInRect leaves out the right
                        // and bottom edges, so x = 180 misses.
                        const TPoint TL = AP->ClientToScreen(B.TopLeft()),
                                     BR = AP->ClientToScreen(B.BottomRight());
                        B = TRect{TL.X, TL.Y, BR.X, BR.Y};
                    }
                    if (PtInRect(&B, P)) {
                        // Set before the close, so the closing handlers can already tell that the
                        // anchor was clicked.
                        Popup->SetJustClosed(true);
                        AnchorClick = true;
                    }
                }
                ClosingByClick = true;
                // Hiding the popup can shift the activation; the lock keeps its Deactivate from
                // closing further popups in the middle of this close.
                Popup->SetDeactivateLock(true);
                {
                    // Both flags are reset even if a closing handler throws.
                    ScopeGuard Clear([Popup] {
                        ClosingByClick = false;
                        Popup->SetDeactivateLock(false);
                    });
                    Popup->ClosePopup(false);
                }
                // The closing handlers may have hidden the owner or begun to destroy it; the press
                // on its anchor is then withheld. The False survives the restarts.
                if (AnchorClick && (IsBeingDestroyed(Owner) || !Owner->GetVisible())) Result = false;
                Restart = true;
                break;
            }
            // A click elsewhere in the MDI frame of the owner's form.
            if (IsWindowInMDIOwnerFamily(Popup, Window)) {
                Popup->ClosePopup(false);
                Restart = true;
                break;
            }
        }
    }
    return Result;
}

// ------------------------------------------------------------------ popup

TcxCustomPopupWindow::TcxCustomPopupWindow(TControl* AOwnerControl)
    : TcxPopupWindow(nullptr), FOwnerControl(AOwnerControl) {
    SetFormStyle(fsNormal);
    SetVisible(false);
    // Style and view info belong to the popup and are deleted in its destructor, while the owner
    // control is only referred to.
    FStyle = new TcxContainerStyle(this, false);
    FStyle->OnChanged = [this](TObject*) { StyleChanged(); };
    FViewInfo = new TcxContainerViewInfo;
    // With key preview the form sees keys before the focused control does, which lets KeyDown
    // catch Escape.
    SetKeyPreview(true);
}

TcxCustomPopupWindow::~TcxCustomPopupWindow() {
    // Leaves the list first, so that the hooks do not come upon a half-destroyed popup. The
    // closing events are not raised here.
    if (IsOpen(this)) RemoveOpen(this);
    delete FViewInfo;
    // Detached before the delete, so a last change notice cannot call into the popup.
    FStyle->OnChanged = nullptr;
    delete FStyle;
}

// Takes ownership of AStyle, which must not be null. The old style is deleted, so pointers got
// earlier from GetStyle are no longer valid.
void TcxCustomPopupWindow::ReplaceStyle(TcxContainerStyle* AStyle) {
    FStyle->OnChanged = nullptr;
    delete FStyle;
    FStyle = AStyle;
    FStyle->OnChanged = [this](TObject*) { StyleChanged(); };
}

void TcxCustomPopupWindow::ReplaceViewInfo(TcxContainerViewInfo* AViewInfo) {
    delete FViewInfo;
    FViewInfo = AViewInfo;
}

// Tells whether the popup is listed, not whether it is visible: it is already true before the
// window appears and during CreateHandle.
bool TcxCustomPopupWindow::IsShown() {
    return IsOpen(this);
}

bool TcxCustomPopupWindow::HasMouseCapture() {
    return HandleAllocated() && GetCapture() == FHandle;
}

// A popup that leaves the focus with its owner is not reported as focused, even when the focus is
// in one of its child windows.
bool TcxCustomPopupWindow::Focused() {
    if (!IsShown() || !FCaptureFocus) return false;
    const HWND Focus = GetFocus();
    return (HandleAllocated() && Focus == FHandle) || IsWindowInsidePopup(this, Focus);
}

bool TcxCustomPopupWindow::IsPopupKey(Word Key) {
    // The codes from VK_PRIOR to VK_DOWN are contiguous: Page Up, Page Down, End, Home and the
    // four arrows.
    return (Key >= VK_PRIOR && Key <= VK_DOWN) || Key == VK_F4;
}

void TcxCustomPopupWindow::DoClosed() {
    if (OnClosed) OnClosed(this);
}
void TcxCustomPopupWindow::DoClosing() {
    if (OnClosing) OnClosing(this);
}
void TcxCustomPopupWindow::DoShowed() {
    if (OnShowed) OnShowed(this);
}
void TcxCustomPopupWindow::DoShowing() {
    if (OnShowing) OnShowing(this);
}

// Takes the given control if it can have the focus and is a tab stop, otherwise the first tab stop
// on the popup, otherwise the popup itself. Null goes straight to the popup.
TWinControl* TcxCustomPopupWindow::GetFirstFocusableControl(TWinControl* Control) {
    if (!Control) return this;
    if (Control->CanFocus() && Control->GetTabStop()) return Control;
    TWinControl* First = FindNextControl(nullptr, true, true, false);
    return First ? First : this;
}

// Sizes, places and shows the popup. With focus capture and modal mode it does not return until
// the popup has closed; otherwise it returns once the popup is shown. A call on a popup already
// shown does nothing.
void TcxCustomPopupWindow::Popup(TWinControl* FocusedControl) {
    if (IsShown()) return;
    InitPopup();
    CalculateSize();
    TPoint Pos;
    CalculatePosition(Pos);
    SetBounds(Pos.X, Pos.Y, GetWidth(), GetHeight());
    // Listed before it is shown, so that the hooks are in place for the messages that showing
    // brings.
    AddOpen(this);
    if (FCaptureFocus) FocusedControl = GetFirstFocusableControl(FocusedControl);
    FFocusedControl = FocusedControl;
    DoShowing();
    if (FCaptureFocus)
        Show();
    else
        SetVisible(true);
    if (FCaptureFocus) {
        if (FFocusedControl && FFocusedControl != this && FFocusedControl->CanFocus())
            FFocusedControl->SetFocus();
        else if (HandleAllocated())
            ::SetFocus(FHandle);
    } else {
        if (FFocusedControl && FFocusedControl->CanFocus()) FFocusedControl->SetFocus();
        TCustomForm* F = OwnerForm(this);
        // Goes into the topmost band only if the owner's form is there or there is no form;
        // otherwise a topmost form would cover it.
        const bool Topmost =
            !F || (F->HandleAllocated() && (GetWindowLongPtr(F->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST));
        SetWindowPos(FHandle, Topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // A result left from the last showing would make the loop below close the popup at once.
    SetModalResult(0);
    DoShowed();
    if (!FCaptureFocus || !FModalMode) return;
    while (GetVisible() && IsShown() && !(Application && Application->GetTerminated())) {
        MSG Msg{};
        // Drops waiting Alt+Enter, Alt and Alt+Space presses. It peeks without removing first, so
        // another Alt key at the head stays queued and ends the loop.
        while (PeekMessage(&Msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
               (Msg.wParam == VK_RETURN || Msg.wParam == VK_MENU || Msg.wParam == VK_SPACE))
            PeekMessage(&Msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
        // With Query set, CloseQuery may refuse; ClosePopup then zeroes the result and the loop
        // goes on.
        if (GetModalResult() != 0) ClosePopup(true);
        // Checked before HandleMessage, which can wait for the next message even though the popup
        // is already gone.
        if (!GetVisible() || !IsShown()) break;
        Application->HandleMessage();
    }
}

// Leaves the list before any event is raised, so a nested ClosePopup from a handler returns at
// once. The popup must outlive OnClosed, since the mouse capture is checked after it.
void TcxCustomPopupWindow::ClosePopup(bool Query) {
    if (!IsShown()) return;
    if (Query && !CloseQuery()) {
        SetModalResult(0);
        return;
    }
    RemoveOpen(this);
    DoClosing();
    if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
    Hide();
    DoClosed();
    if (HasMouseCapture()) ReleaseCapture();
}

// Closes popups from the newest down to the one whose window has become active: with A, B and C
// open and A activated, C and B close and A stays. The loop passes over disabled windows.
void TcxCustomPopupWindow::Deactivate() {
    if (FDeactivateLock || OpenPopups.empty()) return;
    const HWND Active = GetActiveWindow();
    const std::vector<TcxCustomPopupWindow*> Popups = OpenPopups;
    bool Stopped = false;
    for (auto It = Popups.rbegin(); It != Popups.rend(); ++It) {
        TcxCustomPopupWindow* P = *It;
        if (P->HandleAllocated() && P->GetHandle() == Active) {
            Stopped = true;
            break;
        }
        if (P->HandleAllocated() && IsWindowEnabled(P->GetHandle())) P->ClosePopup(false);
    }
    // The activation went to a window that is no popup, so this one closes too if others kept the
    // list from emptying.
    if (!Stopped && !OpenPopups.empty()) ClosePopup(false);
}

void TcxCustomPopupWindow::CreateParams(TCreateParams& Params) {
    TcxPopupWindow::CreateParams(Params);
    if (FCaptureFocus) {
        // As the window's owner, the form keeps the popup above itself.
        if (HWND F = OwnerFormWindow(this)) Params.WndParent = F;
        Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
        TCustomForm* F = OwnerForm(this);
        if (FTopMost &&
            (!F || (F->HandleAllocated() && (GetWindowLongPtr(F->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST))))
            Params.ExStyle |= WS_EX_TOPMOST;
    } else {
        Params.Style = WS_CHILD;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        // A WS_CHILD window cannot be created without a parent, so the owner's window serves until
        // CreateWnd detaches the popup.
        if (!Params.WndParent)
            if (HWND O = OwnerWindow(this)) Params.WndParent = O;
    }
    Params.Style |= WS_CLIPCHILDREN;
}

void TcxCustomPopupWindow::CreateHandle() {
    // While its window is made the popup counts as open, so that the hooks
    // treat the messages of the creation as the popup's own.
    const bool WasOpen = IsOpen(this);
    if (!WasOpen) AddOpen(this);
    // Undoes only an entry made here, even if the creation throws; a popup listed by Popup() stays
    // listed.
    ScopeGuard Leave([this, WasOpen] {
        if (!WasOpen) RemoveOpen(this);
    });
    TcxPopupWindow::CreateHandle();
}

void TcxCustomPopupWindow::CMMouseEnter(TMessage& M) {
    TcxPopupWindow::CMMouseEnter(M);
    MouseEnterHook(M.LParam ? reinterpret_cast<TControl*>(M.LParam) : this);
}

void TcxCustomPopupWindow::CMMouseLeave(TMessage& M) {
    TcxPopupWindow::CMMouseLeave(M);
    MouseLeaveHook(M.LParam ? reinterpret_cast<TControl*>(M.LParam) : this);
}

void TcxCustomPopupWindow::CreateWnd() {
    TcxPopupWindow::CreateWnd();
    // A popup that leaves the focus with its owner floats free of it.
    if (!FCaptureFocus) ::SetParent(FHandle, nullptr);
}

// Hiding, and showing a popup that takes the focus, go to the base class; the remaining case is
// done by hand and so has to call DoShow itself.
void TcxCustomPopupWindow::CMShowingChanged(TMessage& M) {
    if (FCaptureFocus || !FShowing) {
        TcxPopupWindow::CMShowingChanged(M);
        return;
    }
    // The focus stays with the owner: shown without activation.
    DoShow();
    ShowWindow(FHandle, SW_SHOWNOACTIVATE);
}

// Focus capture and topmost are built into the window by CreateParams, so a change needs a new
// window. An open popup is closed and shown again, with its events raised anew; if modal, this
// call lasts until that second showing ends.
void TcxCustomPopupWindow::RecreatePopup() {
    if (HandleAllocated()) RecreateWnd();
    if (IsShown()) {
        ClosePopup(false);
        Popup(FFocusedControl);
    }
}

void TcxCustomPopupWindow::SetCaptureFocus(bool Value) {
    if (FCaptureFocus == Value) return;
    FCaptureFocus = Value;
    RecreatePopup();
}

void TcxCustomPopupWindow::SetTopMost(bool Value) {
    if (FTopMost == Value) return;
    FTopMost = Value;
    RecreatePopup();
}

// Posting lets the message now being handled finish before the popup closes. Without a window
// nothing is posted.
void TcxCustomPopupWindow::PostClosePopup() {
    if (HandleAllocated()) PostMessage(FHandle, CM_CLOSEPOPUPWINDOW, 0, 0);
}

void TcxCustomPopupWindow::AdjustClientRect(TRect& Rect) {
    Rect = FViewInfo->ClientRect;
}

void TcxCustomPopupWindow::Paint() {
    FViewInfo->PaintContent(GetcxCanvas());
}

void TcxCustomPopupWindow::KeyDown(Word& Key, TShiftState Shift) {
    // Escape during a mouse capture ends only the capture; the key is used up and the popup stays
    // open.
    if (Key == VK_ESCAPE && IsShown() && HasMouseCapture()) {
        SetCaptureControl(nullptr);
        Key = 0;
        return;
    }
    TWinControl::KeyDown(Key, Shift);
}

void TcxCustomPopupWindow::WMActivateApp(TMessage& M) {
    // The hooks decide; the form only keeps its own bookkeeping.
    TForm::Dispatch(M);
}

void TcxCustomPopupWindow::VisibleChanged() {
    TcxPopupWindow::VisibleChanged();
    auto* Owner = dynamic_cast<TWinControl*>(FOwnerControl);
    TCustomForm* F = OwnerForm(this);
    // When hiding the popup has left the focus on the owner's bare form, it is passed to the owner
    // control. A focus that went anywhere else is not touched.
    if (HandleAllocated() && !GetVisible() && F && F->HandleAllocated() && GetFocus() == F->GetHandle() &&
        Owner && Owner->CanFocus() && !F->IsDesigning())
        Owner->SetFocus();
}

void TcxCustomPopupWindow::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_CLOSEPOPUPWINDOW: {
        // Hiding can change the activation; the lock keeps Deactivate from closing other popups
        // meanwhile.
        FDeactivateLock = true;
        {
            ScopeGuard Clear([this] { FDeactivateLock = false; });
            ClosePopup(false);
        }
        // Sent as a message, not through SetFocus, so the owner's handler runs even if it already
        // has the focus.
        if (HWND O = OwnerWindow(this)) SendMessage(O, WM_SETFOCUS, 0, 0);
        return;
    }
    case CM_SHOWPOPUPWINDOW:
        Popup(reinterpret_cast<TWinControl*>(M.WParam));
        return;
    case WM_ERASEBKGND:
        if (!NeedsBackgroundErase()) {
            // Reports the background as erased, so Windows does not clear it before Paint and the
            // popup does not flicker.
            M.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TcxPopupWindow::Dispatch(M);
}
