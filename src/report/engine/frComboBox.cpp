/*
 * Draws a flat combo by hand and takes over its drop-down list window. While the window is being
 * created, WndProc notes child window handles from WM_PARENTNOTIFY; CreateWnd then subclasses the
 * list, and ListProc passes its messages to the owning combo, where ListMessage sets the list's
 * size and edge. Mouse, focus, close-up and enabled changes just invalidate, and Paint works out
 * the look from the current state. Unsubclass finds the list by FListHandle, so it has to run
 * before that handle is cleared.
 */
#include "report/engine/frComboBox.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <map>

namespace {

// The combos whose list windows are subclassed, by list window.
std::map<HWND, TfrCustomComboBox*>& SubclassedLists() {
    static std::map<HWND, TfrCustomComboBox*> Lists;
    return Lists;
}

// DrawButton takes the look as an int and draws whatever is neither flat nor raised as pressed.
enum TButtonLook { blFlat, blRaised, blPressed };

} // namespace

TfrCustomComboBox::TfrCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
    TControlStyle S = GetControlStyle();
    S.Include(csReplicatable);
    SetControlStyle(S);
    // During construction this virtual call reaches the FontItemHeight of this class, not an
    // override in a descendant.
    SetItemHeight(FontItemHeight());
    SetWidth(100);
}

TfrCustomComboBox::~TfrCustomComboBox() {
    Unsubclass();
}

// Measures on a screen DC, so no window of the control is needed. The old font goes back before
// the DC is released, and 13 is used when no height was obtained.
Integer TfrCustomComboBox::FontItemHeight() {
    const HDC DC = GetDC(nullptr);
    const HGDIOBJ Old = SelectObject(DC, GetFont()->GetHandle());
    TEXTMETRICA TM{};
    GetTextMetricsA(DC, &TM);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    return TM.tmHeight > 0 ? TM.tmHeight : 13;
}

Integer TfrCustomComboBox::ListHeight() {
    // With 8 rows allowed, 3 items and an item height of 13 the list is 13 * 3 + 4 = 43 high; an
    // empty list still gets one row, 17.
    const Integer Count = std::min(GetDropDownCount(), GetItems()->GetCount());
    if (Count <= 0) return GetItemHeight() + 4;
    return GetItemHeight() * Count + 4;
}

void TfrCustomComboBox::CreateParams(TCreateParams& Params) {
    TCustomComboBox::CreateParams(Params);
    // The combo kind sits in the low two bits, so they are cleared before CBS_DROPDOWN goes in;
    // otherwise the base's kind would mix with it.
    Params.Style = (Params.Style & ~DWORD(0x0003 | CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) |
                   CBS_DROPDOWN | CBS_OWNERDRAWFIXED;
}

void TfrCustomComboBox::CreateWnd() {
    TCustomComboBox::CreateWnd();
    // A new edit window knows nothing of FReadOnly, so the flag is sent again after each creation.
    if (const HWND Edit = GetEditHandle()) SendMessageA(Edit, EM_SETREADONLY, FReadOnly ? 1 : 0, 0);
    if (FListHandle != nullptr) {
        Subclass(FListHandle);
        SetWindowLongPtr(FListHandle, GWL_EXSTYLE,
                         GetWindowLongPtr(FListHandle, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        SetWindowLongPtr(FListHandle, GWL_STYLE,
                         GetWindowLongPtr(FListHandle, GWL_STYLE) & ~LONG_PTR(WS_BORDER));
    }
}

void TfrCustomComboBox::DestroyWnd() {
    // Must come first: it needs FListHandle and a list window that still exists. Clearing both
    // handles then lets WndProc record the next window's children afresh.
    Unsubclass();
    FListHandle = FChildHandle = nullptr;
    TCustomComboBox::DestroyWnd();
}

void TfrCustomComboBox::Subclass(HWND List) {
    // FListProc doubles as the mark that the list is subclassed; a second pass would store
    // ListProc as its own original and recurse without end.
    if (FListProc != nullptr) return;
    SubclassedLists()[List] = this;
    FListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(List, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TfrCustomComboBox::ListProc)));
}

void TfrCustomComboBox::Unsubclass() {
    if (FListProc == nullptr) return;
    // The list window may already be gone; the map entry is removed either way, so no dead combo
    // can be found through it.
    if (IsWindow(FListHandle))
        SetWindowLongPtr(FListHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FListProc));
    SubclassedLists().erase(FListHandle);
    FListProc = nullptr;
}

LRESULT TfrCustomComboBox::ListProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto It = SubclassedLists().find(Wnd);
    if (It == SubclassedLists().end()) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    return It->second->ListMessage(Msg, WParam, LParam);
}

LRESULT TfrCustomComboBox::ListMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_WINDOWPOSCHANGING: {
        auto* Pos = reinterpret_cast<WINDOWPOS*>(LParam);
        if (Pos == nullptr) return 0;
        // The size asked for is overwritten, and the message ends here without reaching the
        // original procedure.
        Pos->cx = GetWidth() - 1;
        Pos->cy = ListHeight();
        // With an item height of 13 and 8 rows the tested point lies 13 + 108 + 6 = 127 below the
        // control's top. On a screen 768 high, a control at 650 gives 777, so the list counts as
        // dropping up.
        const TPoint Bottom = ClientToScreen(TPoint{GetWidth(), FontItemHeight() + ListHeight() + 6});
        if (Bottom.y > GetSystemMetrics(SM_CYSCREEN)) {
            Pos->y -= 2;
            FDropsUp = true;
        } else {
            FDropsUp = false;
        }
        return 0;
    }
    case WM_NCPAINT: {
        // The original paints first, so that the raised edge ends up on top of its border.
        const LRESULT Result = CallWindowProcA(FListProc, FListHandle, Msg, WParam, LParam);
        RECT R{};
        GetWindowRect(FListHandle, &R);
        // A window DC starts at the window's own corner, so the screen rectangle is reduced to its
        // size.
        RECT Edge{0, 0, R.right - R.left, R.bottom - R.top};
        if (const HDC DC = GetWindowDC(FListHandle)) {
            DrawEdge(DC, &Edge, EDGE_RAISED, BF_RECT);
            ReleaseDC(FListHandle, DC);
        }
        return Result;
    }
    case LB_SETTOPINDEX:
        // With a drop-down count of 8, a selected index of 5 leaves the list unscrolled, while 12
        // lets the request through.
        if (GetItemIndex() <= GetDropDownCount()) return 0;
        break;
    default:
        break;
    }
    return CallWindowProcA(FListProc, FListHandle, Msg, WParam, LParam);
}

void TfrCustomComboBox::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PARENTNOTIFY:
        if (LOWORD(Message.WParam) == WM_CREATE) {
            const HWND Child = reinterpret_cast<HWND>(Message.LParam);
            // The first child created goes to FChildHandle and a later one to FListHandle. A child
            // arriving while a list is subclassed starts the sequence again.
            if (FListProc != nullptr) {
                // A new window: the old list's own procedure goes back.
                Unsubclass();
                FListHandle = nullptr;
                FChildHandle = Child;
            } else if (FChildHandle == nullptr) {
                FChildHandle = Child;
            } else {
                FListHandle = Child;
            }
        }
        TCustomComboBox::WndProc(Message);
        return;
    case WM_SETTEXT:
        TCustomComboBox::WndProc(Message);
        Invalidate();
        return;
    case CN_COMMAND:
        TCustomComboBox::WndProc(Message);
        // Closing the list can end the highlight, so the button and frame are drawn again.
        if (HIWORD(Message.WParam) == CBN_CLOSEUP) Invalidate();
        return;
    default:
        TCustomComboBox::WndProc(Message);
    }
}

void TfrCustomComboBox::EditWndProc(TMessage& Message) {
    TCustomComboBox::EditWndProc(Message);
    // Runs after the base has handled the message, because Highlighted depends on where the focus
    // is.
    if (Message.Msg == WM_SETFOCUS || Message.Msg == WM_KILLFOCUS) Invalidate();
}

void TfrCustomComboBox::PlaceInner() {
    // At width 100 with the 11-wide button and no offset, the edit starts at 3 and is 100 - 11 - 7
    // = 82 wide. Very small controls give 0, not a negative size.
    if (FEdit != nullptr && FEdit->GetParent() == this)
        FEdit->SetBounds(FEditOffset + 3, 3, std::max(0, GetWidth() - FButtonWidth - FEditOffset - 7),
                         std::max(0, GetHeight() - 6));
}

void TfrCustomComboBox::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (const HWND Edit = GetEditHandle()) SendMessageA(Edit, EM_SETREADONLY, Value ? 1 : 0, 0);
}

bool TfrCustomComboBox::Highlighted() {
    // HandleAllocated is asked first because GetHandle would create the edit's window just to
    // compare it.
    const bool EditFocused = FEdit != nullptr && FEdit->HandleAllocated() && GetFocus() == FEdit->GetHandle();
    return IsDesigning() || GetDroppedDown() || EditFocused || FMouseIn;
}

void TfrCustomComboBox::CMMouseEnter(TMessage& M) {
    TCustomComboBox::CMMouseEnter(M);
    FMouseIn = true;
    // The flag is kept for a disabled control too, but its look does not depend on the mouse, so
    // no repaint is needed.
    if (GetEnabled()) Invalidate();
}

void TfrCustomComboBox::CMMouseLeave(TMessage& M) {
    TCustomComboBox::CMMouseLeave(M);
    FMouseIn = false;
    if (GetEnabled()) Invalidate();
}

void TfrCustomComboBox::CMEnabledChanged(TMessage& M) {
    TCustomComboBox::CMEnabledChanged(M);
    Invalidate();
}

void TfrCustomComboBox::CMFontChanged(TMessage& M) {
    TCustomComboBox::CMFontChanged(M);
    SetItemHeight(FontItemHeight());
    // The window is built again so that the owner-drawn list takes up the new item height;
    // CreateWnd then subclasses the new list.
    if (HandleAllocated()) RecreateWnd();
}

void TfrCustomComboBox::PaintPicture(TCanvas* Canvas, const TRect& R) {
    if (FEditOffset <= 0) return;
    Canvas->GetBrush()->SetColor(clWindow);
    Canvas->FillRect(R);
}

void TfrCustomComboBox::DrawButton(TCanvas* C, int Look) {
    const int W = GetWidth(), H = GetHeight();
    TRect R{W - FButtonWidth - 2, 2, W - 2, H - 2};
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(R);
    TPen* Pen = C->GetPen();
    Pen->SetStyle(psSolid);
    Pen->SetWidth(1);
    switch (Look) {
    case blFlat:
        C->GetBrush()->SetColor(clWindow);
        C->FrameRect(R);
        Pen->SetColor(clWindow);
        break;
    case blRaised:
        DrawEdge(C->GetHandle(), &R, BDR_RAISEDINNER, BF_RECT);
        Pen->SetColor(clBtnFace);
        break;
    default:
        DrawEdge(C->GetHandle(), &R, BDR_SUNKENOUTER, BF_RECT);
        Pen->SetColor(clBtnFace);
        break;
    }
    // The separator takes the column left of the button: at width 100 the button spans 87 to 98
    // and the line stands at 86.
    C->Polyline({TPoint{R.Left - 1, R.Top}, TPoint{R.Left - 1, R.Bottom}});
    // For width 100 and height 21 the arrow starts at X = 5 + 100 - 11 - 4 = 90, Y = 9. GDI leaves
    // out a line's last pixel, so the three rows are 5, 3 and 1 pixels wide. The pressed look
    // shifts it by one.
    int X = FButtonWidth / 2 + W - FButtonWidth - 4;
    int Y = (H - 4) / 2 + 1;
    if (Look == blPressed) {
        ++X;
        ++Y;
    }
    Pen->SetColor(clBlack);
    for (int I = 0; I < 3; ++I)
        C->Polyline({TPoint{X + I, Y + I}, TPoint{X - I + 5, Y + I}});
}

void TfrCustomComboBox::Paint() {
    TCanvas* C = GetCanvas();
    const int W = GetWidth(), H = GetHeight();
    const TRect R{0, 0, W, H};
    if (!GetEnabled()) {
        C->GetBrush()->SetColor(clBtnFace);
        C->FillRect(R);
        C->GetBrush()->SetColor(clWindow);
        C->FrameRect(TRect{2, 2, W - 2, H - 2});
        DrawButton(C, blFlat);
        return;
    }
    C->GetBrush()->SetColor(clWindow);
    C->FillRect(TRect{2, 2, W - 2, H - 2});
    PaintPicture(C, TRect{3, 3, FEditOffset + 3, H - 3});
    const bool Hl = Highlighted();
    C->GetBrush()->SetColor(clBtnFace);
    C->FrameRect(TRect{1, 1, W - 1, H - 1});
    C->GetBrush()->SetColor(clWindow);
    // The inner frame stops before the separator column, leaving that and the button to
    // DrawButton.
    C->FrameRect(TRect{2, 2, W - 2 - FButtonWidth - 1, H - 2});
    TRect Full = R;
    if (Hl) {
        DrawEdge(C->GetHandle(), &Full, BDR_SUNKENOUTER, BF_RECT);
    } else {
        C->GetBrush()->SetColor(clBtnFace);
        C->FrameRect(R);
    }
    // An open list also makes Highlighted true, so the pressed look is reached whenever the list
    // is down.
    DrawButton(C, Hl ? (GetDroppedDown() ? blPressed : blRaised) : blFlat);
}

void TfrComboBox::Published(TPublisher& P) {
    P.Prop("ReadOnly", &TfrComboBox::GetReadOnly, &TfrComboBox::SetReadOnly).Default(false);
}
