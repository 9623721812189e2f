// Focus and the keyboard of windowed controls.
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace VclDetail;

// Keeps the tab order of windowed controls, moves the focus between them and routes their key
// messages. Tab order is a control's place in its parent's FTabList; FindNextControl flattens
// these lists into one and searches it in a circle. The CN_ key handlers offer a key to menus,
// parents and the form and report a claim in Result, while the WM_ handlers run the key events and
// pass to DefaultHandler only what those leave. WMCommand works in the other direction and hands a
// notification back to the control that sent it.
void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    // Without a window only the field changes. With one, just the WS_TABSTOP bit is touched and
    // the other style bits are kept.
    if (FHandle) {
        LONG_PTR S = GetWindowLongPtr(FHandle, GWL_STYLE);
        SetWindowLongPtr(FHandle, GWL_STYLE,
                         Value ? (S | WS_TABSTOP) : (S & ~static_cast<LONG_PTR>(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// The order is not stored but looked up, so it shifts when a sibling is moved. -1 means no parent,
// or not in the parent's list.
Integer TWinControl::GetTabOrder() const {
    if (!FParent) return -1;
    auto It = std::find(FParent->FTabList.begin(), FParent->FTabList.end(), this);
    return It == FParent->FTabList.end() ? -1 : static_cast<Integer>(It - FParent->FTabList.begin());
}

void TWinControl::SetTabOrder(Integer Value) {
    if (!FParent) return;
    auto& L = FParent->FTabList;
    auto It = std::find(L.begin(), L.end(), this);
    if (It == L.end()) return;
    L.erase(It);
    // The range is checked after the erase. With four controls three are left in the list, so 0 to
    // 3 are valid and 3 means last; -1 or 7 also become 3.
    if (Value < 0 || Value >= static_cast<Integer>(L.size()) + 1) Value = static_cast<Integer>(L.size());
    L.insert(L.begin() + Value, this);
}

// Appends depth first, each control directly before its own descendants: A holding A1, followed by
// B, gives A, A1, B. List is not cleared here.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    for (TWinControl* C : FTabList) {
        List.push_back(C);
        C->GetTabOrderList(List);
    }
}

bool TWinControl::CanFocus() {
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return FVisible && GetEnabled();
    TControl* C = this;
    // One hidden or disabled parent is enough to refuse the focus. The walk stops short of the
    // form, so the form's own state is not looked at.
    while (C && C != Form) {
        if (!(C->GetVisible() && C->GetEnabled())) return false;
        C = C->GetParent();
    }
    return true;
}

bool TWinControl::Focused() {
    return FHandle && GetFocus() == FHandle;
}

void TWinControl::SetFocus() {
    TCustomForm* Form = GetParentForm(this);
    if (Form)
        Form->FocusControl(this);
    else if (FParentWindow)
        ::SetFocus(GetHandle());
    else
        ::SetFocus(GetHandle());
}

// Returns the next control in tab order that passes the checks, wrapping at the ends, or null when
// there is none.
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    if (List.empty()) return nullptr;
    int N = static_cast<int>(List.size());
    auto It = std::find(List.begin(), List.end(), CurControl);
    // An unknown or null CurControl starts one step outside the wanted end. With five entries,
    // forward starts at 4 and wraps to 0 on the first step; backward starts at 0 and wraps to 4.
    int Start = It == List.end() ? (GoForward ? N - 1 : 0) : static_cast<int>(It - List.begin());
    int I = Start;
    do {
        if (GoForward) {
            if (++I == N) I = 0;
        } else {
            // The wrap comes before the decrement, so that the index never drops below 0.
            if (I == 0) I = N;
            --I;
        }
        TWinControl* C = List[static_cast<std::size_t>(I)];
        // The list holds all descendants, so CheckParent is what narrows the search to direct
        // children. Start is the last entry tried, which lets an unknown CurControl still reach
        // every entry, while a known one is never returned itself.
        if (C != CurControl && C->CanFocus() && (!CheckTabStop || C->GetTabStop()) &&
            (!CheckParent || C->GetParent() == this))
            return C;
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // A search by tab stops covers all descendants; a search without them stays among the direct
    // children.
    TWinControl* C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
    if (C) C->SetFocus();
}

void TWinControl::SelectFirst() {
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return;
    TWinControl* C = FindNextControl(nullptr, true, true, false);
    // When no tab stop can take the focus, any control that can take it will do.
    if (!C) C = FindNextControl(nullptr, true, false, false);
    if (C) C->SetFocus();
}

void TWinControl::RemoveFocus(bool Removing) {
    TCustomForm* Form = GetParentForm(this);
    if (Form) Form->DefocusControl(this, Removing);
}

void TWinControl::WMSetFocus(TMessage& M) {
    DefaultHandler(M);
}
void TWinControl::WMKillFocus(TMessage& M) {
    DefaultHandler(M);
}

void TWinControl::CMEnter(TMessage&) {
    DoEnter();
}
void TWinControl::CMExit(TMessage&) {
    DoExit();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::CMFocusChanged(TMessage& M) {
    Broadcast(M);
}

// --- keyboard
bool TWinControl::IsMenuKey(TMessage& M) {
    if (IsDesigning()) return false;
    // The virtual key is in WParam; the shift state is worked out from the key data in LParam.
    Word Key = static_cast<Word>(M.WParam);
    TShiftState Shift = KeyDataToShiftState(M.LParam);
    // The pop-up menus of the control and its parents, then the form.
    for (TControl* C = this; C; C = C->GetParent())
        if (TPopupMenu* P = C->GetEffectivePopupMenu())
            if (P->IsShortCut(Key, Shift)) return true;
    TCustomForm* Form = GetParentForm(this);
    return Form && Form->IsShortCut(M);
}

void TWinControl::CNKeyDown(TMessage& M) {
    // Result starts as claimed, so each early return below reports the key as used. Only the last
    // line takes that back.
    M.Result = 1;
    if (IsMenuKey(M)) return;
    if (!IsDesigning()) {
        if (Perform(CM_CHILDKEY, M.WParam, reinterpret_cast<LPARAM>(this)) != 0) return;
        // Mask is the dialog code bit by which a control asks to keep the key. It stays 0 for
        // ordinary keys, which are therefore not offered to the form as dialog keys.
        LRESULT Mask = 0;
        switch (M.WParam) {
        case VK_TAB:
            Mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            Mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case 0x2B: // execute
        case VK_ESCAPE:
        case VK_CANCEL:
            Mask = DLGC_WANTALLKEYS;
            break;
        }
        // The form gets the key only if the control refuses it in both ways. For Tab, a nonzero
        // answer to CM_WANTSPECIALKEY or a dialog code with DLGC_WANTTAB keeps it in the control.
        if (Mask != 0 && Perform(CM_WANTSPECIALKEY, M.WParam, 0) == 0 &&
            (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0) {
            TCustomForm* Form = GetParentForm(this);
            if (Form && Form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0) return;
        }
    }
    M.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& M) {
    M.Result = 0;
}

void TWinControl::CNChar(TMessage& M) {
    M.Result = 0;
    if (!IsDesigning()) {
        // A control that asks for characters keeps them; for others the form may use the character
        // as an accelerator.
        if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
            TCustomForm* Form = GetParentForm(this);
            if (Form && Form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0) M.Result = 1;
        }
    }
}

void TWinControl::CNSysChar(TMessage& M) {
    // Alt+letter: the accelerators of the form's controls, also when the
    // focused control takes characters itself.
    M.Result = 0;
    // Alt+Space stays unclaimed, because Windows opens the window's system menu with it.
    if (IsDesigning() || M.WParam == VK_SPACE) return;
    if (TCustomForm* Form = GetParentForm(this)) M.Result = Form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam);
}

void TWinControl::CMDialogKey(TMessage& M) {
    Broadcast(M);
}
void TWinControl::CMDialogChar(TMessage& M) {
    Broadcast(M);
}

// Shared by DoKeyDown and DoKeyUp: a previewing form sees the key first (FormHandler), then Handler
// may change it or consume it by setting it to 0.
bool TWinControl::DoKeyEvent(TMessage& M, bool (TWinControl::*FormHandler)(TMessage&),
                             void (TWinControl::*Handler)(Word&, TShiftState)) {
    TCustomForm* Form = GetParentForm(this);
    // The test against this ends the recursion: the form runs the same method on itself and must
    // not preview its own key again.
    if (Form && Form != this && Form->GetKeyPreview() && (Form->*FormHandler)(M)) return true;
    // Read after the form's turn, so a key the form has changed arrives here changed.
    Word Key = static_cast<Word>(M.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        (this->*Handler)(Key, KeyDataToShiftState(M.LParam));
        // Written back so that DefaultHandler works with the replaced key.
        M.WParam = Key;
        if (Key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyDown(TMessage& M) {
    return DoKeyEvent(M, &TWinControl::DoKeyDown, &TWinControl::KeyDown);
}

bool TWinControl::DoKeyUp(TMessage& M) {
    return DoKeyEvent(M, &TWinControl::DoKeyUp, &TWinControl::KeyUp);
}

// Same order as DoKeyEvent, but for a character and without a shift state.
bool TWinControl::DoKeyPress(TMessage& M) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form != this && Form->GetKeyPreview() && Form->DoKeyPress(M)) return true;
    char Ch = static_cast<char>(M.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyPress(Ch);
        // The cast to Byte prevents sign extension: where char is signed, 0xE9 is -23 and would
        // otherwise fill the upper bits of WParam instead of giving 233.
        M.WParam = static_cast<Byte>(Ch);
        if (Ch == 0) return true;
    }
    return false;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::WMKeyDown(TMessage& M) {
    if (!DoKeyDown(M)) DefaultHandler(M);
}

// Keys pressed with Alt arrive as system keys and share KeyDown with the ordinary ones.
void TWinControl::WMSysKeyDown(TMessage& M) {
    if (!DoKeyDown(M)) DefaultHandler(M);
}

void TWinControl::WMKeyUp(TMessage& M) {
    if (!DoKeyUp(M)) DefaultHandler(M);
}

void TWinControl::WMChar(TMessage& M) {
    if (!DoKeyPress(M)) DefaultHandler(M);
}

void TWinControl::WMGetDlgCode(TMessage& M) {
    DefaultHandler(M);
}

void TWinControl::WMSetCursor(TMessage& M) {
    // In the client area the screen's cursor wins, then the cursor of the
    // graphic child under the mouse, then the control's own.
    if (reinterpret_cast<HWND>(M.WParam) == FHandle && static_cast<SHORT>(LOWORD(M.LParam)) == HTCLIENT &&
        Screen) {
        // crDefault counts as no choice and passes the question to the next candidate. If all of
        // them leave it, DefaultHandler decides.
        TCursor Cursor = Screen->GetCursor();
        if (Cursor == crDefault) {
            TPoint P{0, 0};
            ::GetCursorPos(&P);
            if (TControl* C = ControlAtPos(ScreenToClient(P), false)) Cursor = C->GetCursor();
            if (Cursor == crDefault) Cursor = GetCursor();
        }
        if (Cursor != crDefault) {
            ::SetCursor(Screen->GetCursors(Cursor));
            M.Result = 1;
            return;
        }
    }
    DefaultHandler(M);
}

void TWinControl::WMCommand(TMessage& M) {
    // Notifications go back to the control that sent them (CN_*).
    HWND From = nullptr;
    switch (M.Msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Menu commands carry no window here, so From stays null and they end in DefaultHandler.
        From = reinterpret_cast<HWND>(M.LParam);
        break;
    case WM_NOTIFY:
        // The notification header begins with the sender's window handle, so it can be read
        // through a plain HWND pointer.
        From = M.LParam ? *reinterpret_cast<HWND*>(M.LParam) : nullptr;
        break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        // A drawn item names its window: children are made without ids, so
        // an id is no way to tell two of them apart. A measured item has
        // only its id.
        TWinControl* Child = nullptr;
        const HWND Item = M.Msg == WM_DRAWITEM && M.LParam
                              ? reinterpret_cast<const DRAWITEMSTRUCT*>(M.LParam)->hwndItem
                              : nullptr;
        for (TWinControl* C : FWinControls)
            if (C->FHandle && Item == C->FHandle) Child = C;
        // Fallback by id, for measured items and for drawn ones whose window is not a direct
        // child.
        if (!Child)
            for (TWinControl* C : FWinControls)
                if (C->FHandle && static_cast<WPARAM>(GetDlgCtrlID(C->FHandle)) == M.WParam) Child = C;
        if (Child) {
            M.Result = Child->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
            return;
        }
        break;
    }
    default:
        From = reinterpret_cast<HWND>(M.LParam);
        break;
    }
    if (TWinControl* C = From ? FindControl(From) : nullptr) {
        // A message that names this very window is not sent back to itself but handled by default.
        if (C != this) {
            M.Result = C->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
            return;
        }
    }
    DefaultHandler(M);
}

void TWinControl::WMNotifyReflect(TMessage& M) {
    WMCommand(M);
}

void TWinControl::WMMouseLeave(TMessage& M) {
    // MouseControl is cleared only if it lies in this window; by now the mouse may already have
    // entered another control, whose entry must stay.
    if (MouseControl && (MouseControl == this || ContainsControl(MouseControl))) UpdateMouseControl(nullptr);
    DefaultHandler(M);
}
