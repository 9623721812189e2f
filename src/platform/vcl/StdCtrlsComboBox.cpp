// The combo box: its inner edit, its list (a popup for the drop-down
// styles) and the notifications between them.
#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/vcl/VclInternal.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>

namespace {

// Width in pixels kept for the drop-down button. EditRect and ButtonRect both subtract it, so they
// meet without overlapping: at a width of 145 the edit spans 2 to 126 and the button 126 to 143.
constexpr int ButtonWidth = 17;

} // namespace

// ------------------------------------------------------------------ inner edit
TComboBoxEdit::TComboBoxEdit(TCustomComboBox* Combo) : TCustomEdit(Combo), FCombo(Combo) {
    // The combo's Paint draws the sunken edge around the whole control, so the edit has no border
    // of its own.
    SetBorderStyle(bsNone);
}

void TComboBoxEdit::WndProc(TMessage& Message) {
    // The combo sees the edit's messages first. It takes the keys that open, close or move in the
    // list and hands the rest back through DefaultEditProc.
    FCombo->EditWndProc(Message);
}

void TComboBoxEdit::Change() {
    TCustomEdit::Change();
    FCombo->EditChanged();
}

// ------------------------------------------------------------------ list
TComboBoxList::TComboBoxList(TCustomComboBox* Combo) : TCustomListBox(Combo), FCombo(Combo) {
    // Owner drawing routes the items through DrawItem, and from there to the combo.
    SetStyle(lbOwnerDrawFixed);
}

void TComboBoxList::CreateParams(TCreateParams& Params) {
    TCustomListBox::CreateParams(Params);
    // In the simple style the list is an ordinary child window below the edit, so the inherited
    // parameters stand.
    if (FCombo->GetStyle() == csSimple) return;
    // Assigned, not added with |=, so that the inherited child style is gone: a child would be
    // clipped to the combo, while the open list has to reach beyond it.
    Params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
}

void TComboBoxList::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    // The combo draws its items, on the list's canvas. Owner-draw handlers
    // draw on the combo's canvas, as for the closed box: while an item of
    // the open list is drawn, that canvas draws on the list's item too.
    TCanvas* Own = GetCanvas();
    Own->SetFont(FCombo->GetFont());
    TCanvas* Combo = FCombo->GetCanvas();
    PaintOnCanvas(Combo, Own->GetHandle(), [&] {
        // The combo's canvas takes over the list canvas's font, brush and pen, so drawing starts
        // from the same settings on either canvas.
        Combo->SetFont(Own->GetFont());
        Combo->SetBrush(Own->GetBrush());
        Combo->SetPen(Own->GetPen());
        FCombo->DrawItem(Index, Rect, State);
    });
}

void TComboBoxList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TRect R = GetClientRect();
    // The open list holds the mouse capture (see SetDroppedDown), so presses anywhere on the
    // screen can arrive here, with coordinates outside the client area.
    if (FCombo->GetStyle() != csSimple && (X < R.Left || Y < R.Top || X >= R.Right || Y >= R.Bottom)) {
        // A click outside the open list closes it without a choice.
        FCombo->ListPicked(-1);
        return;
    }
    TCustomListBox::MouseDown(Button, Shift, X, Y);
}

void TComboBoxList::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomListBox::MouseMove(Shift, X, Y);
    if (FCombo->GetStyle() == csSimple) return;
    const Integer I = ItemAtPos(TPoint{X, Y}, true);
    // Only the list's highlight follows the mouse. The combo's FItemIndex stays as it is until
    // ListPicked, so closing without a choice has nothing to undo.
    if (I >= 0 && I != GetItemIndex()) SetItemIndex(I);
}

void TComboBoxList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomListBox::MouseUp(Button, Shift, X, Y);
    const Integer I = ItemAtPos(TPoint{X, Y}, true);
    if (FCombo->GetStyle() == csSimple) {
        if (I >= 0) FCombo->ListPicked(I);
        return;
    }
    // A release over no item leaves the list open. The release of the press that opened the list
    // comes here too, because the capture has moved to the list by then.
    if (I >= 0) FCombo->ListPicked(I);
}

void TComboBoxList::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        // With nothing highlighted the index is -1, which closes the list just as Escape does.
        FCombo->ListPicked(GetItemIndex());
        return;
    }
    if (Key == VK_ESCAPE) {
        FCombo->ListPicked(-1);
        return;
    }
    TCustomListBox::KeyDown(Key, Shift);
}

// ------------------------------------------------------------------ combo box
TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TStringList()) {
    SetBounds(GetLeft(), GetTop(), 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
    // FItems is created as a TStringList, which the casts here, in the destructor and in SetSorted
    // rely on. It is the master list; ItemsChanged copies it to the inner list on every change.
    static_cast<TStringList*>(FItems)->SetOnChange(TNotifyEvent(this, &TCustomComboBox::ItemsChanged));
}

TCustomComboBox::~TCustomComboBox() {
    // The inner windows call back into the combo: they go while it is whole.
    if (FDroppedDown && FList != nullptr && FList->HandleAllocated() && GetCapture() == FList->GetHandle())
        ReleaseCapture();
    delete FEdit;
    // Nulled at once, because the methods that can be called while the rest is torn down test
    // these pointers before using them.
    FEdit = nullptr;
    delete FList;
    FList = nullptr;
    // Unhooked before the delete, so that a change reported while the list goes can't call
    // ItemsChanged on a combo being destroyed.
    static_cast<TStringList*>(FItems)->SetOnChange(TNotifyEvent());
    delete FItems;
}

void TCustomComboBox::Published(TPublisher& P) {
    using T = TCustomComboBox;
    P.Prop("Style", &T::GetStyle, &T::SetStyle).Default(csDropDown);
    P.Prop("DropDownCount", &T::GetDropDownCount, &T::SetDropDownCount).Default(8);
    P.Prop("ItemHeight", &T::GetItemHeight, &T::SetItemHeight);
    P.Prop("MaxLength", &T::GetMaxLength, &T::SetMaxLength).Default(0);
    P.Prop("Sorted", &T::GetSorted, &T::SetSorted).Default(false);
    P.Prop("Items", &T::GetItems, &T::SetItems);
    // Listed after Items: SetItemIndex turns an index beyond the present items into -1, so the
    // strings have to be there first.
    P.Prop("ItemIndex", &T::GetItemIndex, &T::SetItemIndex).Default(-1);
    P.Prop("Text", &T::GetComboText, &T::SetComboText);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Indexed by FStyle, so the entries must keep the order of TComboBoxStyle.
    static constexpr DWORD Types[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST,
                                      CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                      CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
    // WS_CLIPCHILDREN keeps the combo's own painting from covering the inner edit.
    Params.Style |= Types[FStyle] | WS_CLIPCHILDREN;
}

void TCustomComboBox::CreateWnd() {
    {
        // The type bits of the window decide whether there is an edit.
        TCreateParams Params;
        CreateParams(Params);
        // The low two bits hold the type: 1 is simple, 2 drop-down, 3 drop-down list.
        // CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED is 0x13, and 0x13 & 3 = 3, so there is no edit.
        FHasEdit = (Params.Style & 3) != CBS_DROPDOWNLIST;
    }
    TCustomControl::CreateWnd();
    if (FHasEdit && FEdit == nullptr) {
        FEdit = new TComboBoxEdit(this);
        FEdit->SetMaxLength(FMaxLength);
        // FText carries the text from before the window existed, or from the window that
        // DestroyWnd took down.
        FEdit->SetText(FText);
    }
    if (FEdit != nullptr) {
        FEdit->SetParent(this);
        FEdit->HandleNeeded();
    }
    if (FList == nullptr) {
        FList = new TComboBoxList(this);
        FList->GetItems()->Assign(FItems);
        FList->SetItemHeight(FItemHeight);
    }
    if (FStyle == csSimple) {
        FList->SetParent(this);
    } else {
        // The popup gets no parent control, so it stays hidden and its window is made right away;
        // SetDroppedDown only has to position and show it.
        FList->SetVisible(false);
        FList->HandleNeeded();
        // Announced like a child window, so that it can be subclassed.
        SendMessageA(GetHandle(), WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0),
                     reinterpret_cast<LPARAM>(FList->GetHandle()));
    }
    PlaceInner();
}

void TCustomComboBox::DestroyWnd() {
    if (FDroppedDown) {
        // The flag is cleared directly instead of through SetDroppedDown, so no CBN_CLOSEUP is
        // sent from a window on its way out.
        FDroppedDown = false;
        if (FList != nullptr && FList->HandleAllocated()) ShowWindow(FList->GetHandle(), SW_HIDE);
    }
    // Saved before the edit is deleted, so that the text survives RecreateWnd: CreateWnd puts it
    // into the new edit.
    if (FEdit != nullptr) FText = FEdit->GetText();
    delete FEdit;
    FEdit = nullptr;
    delete FList;
    FList = nullptr;
    TCustomControl::DestroyWnd();
}

HWND TCustomComboBox::GetEditHandle() {
    return FEdit != nullptr && FEdit->HandleAllocated() ? FEdit->GetHandle() : nullptr;
}

HWND TCustomComboBox::GetListHandle() {
    return FList != nullptr && FList->HandleAllocated() ? FList->GetHandle() : nullptr;
}

Integer TCustomComboBox::EditHeight() {
    // The simple style shares its height between edit and list: with items of 16 pixels in a
    // height of 100, the edit takes 22 and the list 78. The minimum keeps the edit within a very
    // low control.
    return FStyle == csSimple ? std::min(GetHeight(), FItemHeight + 6) : GetHeight();
}

TRect TCustomComboBox::EditRect() {
    const int Right = FStyle == csSimple ? GetWidth() - 2 : GetWidth() - 2 - ButtonWidth;
    // Inset by the 2 pixels of the edge. The maximum stops the rectangle from turning inside out:
    // at a width of 10 the right side would be 10 - 2 - 17 = -9 and becomes 2, an empty rectangle.
    return TRect{2, 2, std::max(2, Right), std::max(2, EditHeight() - 2)};
}

TRect TCustomComboBox::ButtonRect() {
    if (FStyle == csSimple) return TRect{GetWidth(), 0, GetWidth(), 0};
    return TRect{GetWidth() - 2 - ButtonWidth, 2, GetWidth() - 2, GetHeight() - 2};
}

void TCustomComboBox::PlaceInner() {
    if (FEdit != nullptr && FEdit->GetParent() == this) FEdit->SetBoundsRect(EditRect());
    // Only a list that is a child is placed here; the popup gets its bounds each time it opens.
    if (FStyle == csSimple && FList != nullptr && FList->GetParent() == this) {
        const int Top = EditHeight();
        FList->SetBounds(0, Top, GetWidth(), std::max(0, GetHeight() - Top));
    }
}

void TCustomComboBox::Resize() {
    TCustomControl::Resize();
    PlaceInner();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    // Rebuilding replaces the edit and the list too, as the style decides whether there is an edit
    // and which kind of list. Without a window the new style takes effect when one is created.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomComboBox::SetItems(TStrings* Value) {
    // Copies the strings and keeps the FItems object, and with it the change hook.
    FItems->Assign(Value);
}

void TCustomComboBox::ItemsChanged(TObject*) {
    if (FList != nullptr) FList->GetItems()->Assign(FItems);
    // The index is dropped only when the list has become too short for it; otherwise it stays,
    // even if another string now stands at that position.
    if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
    Invalidate();
}

void TCustomComboBox::SetItemIndex(Integer Value) {
    // With 3 items, 0 to 2 are valid, and 3 or -2 become -1, no selection. No CBN_SELCHANGE is
    // sent from here; ListPicked and KeyDown send it for choices made by the user.
    if (Value < -1 || Value >= FItems->GetCount()) Value = -1;
    FItemIndex = Value;
    if (FList != nullptr) FList->SetItemIndex(Value);
    const AnsiString T = Value >= 0 ? FItems->Get(Value) : AnsiString();
    if (FEdit != nullptr)
        FEdit->SetText(T);
    else
        FText = T;
    Invalidate();
}

void TCustomComboBox::SetItemHeight(Integer Value) {
    if (Value <= 0) return;
    FItemHeight = Value;
    if (FList != nullptr) FList->SetItemHeight(Value);
    PlaceInner();
    Invalidate();
}

void TCustomComboBox::SetMaxLength(Integer Value) {
    FMaxLength = std::max(0, Value);
    if (FEdit != nullptr) FEdit->SetMaxLength(FMaxLength);
}

void TCustomComboBox::SetSorted(bool Value) {
    FSorted = Value;
    static_cast<TStringList*>(FItems)->SetSorted(Value);
}

AnsiString TCustomComboBox::GetComboText() {
    // While there is an edit it holds the current text; FText serves the styles without one and
    // the time before the window exists.
    if (FEdit != nullptr) return FEdit->GetText();
    return FText;
}

void TCustomComboBox::SetComboText(const AnsiString& Value) {
    if (FEdit != nullptr) {
        FEdit->SetText(Value);
    } else {
        FText = Value;
        const Integer I = FItems->IndexOf(Value);
        // A list style can show only its own items, so a text that isn't among them clears both
        // the selection and the text.
        if (FStyle == csDropDownList || FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) {
            FItemIndex = I;
            FText = I >= 0 ? Value : AnsiString();
        }
    }
    Invalidate();
}

void TCustomComboBox::Clear() {
    // Emptying the items first lets ItemsChanged reset the index to -1 before the text goes.
    FItems->Clear();
    SetComboText("");
}

void TCustomComboBox::EditWndProc(TMessage& Message) {
    if (Message.Msg == WM_KEYDOWN && FStyle != csSimple) {
        const Word Key = static_cast<Word>(Message.WParam);
        // The raw message carries no shift state, so Alt is read from the keyboard; the high bit
        // means that it is down.
        const bool Alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        if (Key == VK_F4 || ((Key == VK_DOWN || Key == VK_UP) && Alt)) {
            SetDroppedDown(!FDroppedDown);
            return;
        }
        // While the list is open its keys move and pick in it.
        if (FDroppedDown && FList != nullptr) {
            if (Key == VK_RETURN || Key == VK_ESCAPE) {
                ListPicked(Key == VK_RETURN ? FList->GetItemIndex() : -1);
                return;
            }
            if (Key == VK_UP || Key == VK_DOWN) {
                const Integer N = FItems->GetCount();
                // An empty list is skipped because std::clamp needs bounds in order, and N - 1
                // would be -1. From -1 both Down and Up land on item 0. Only the highlight moves;
                // Enter makes it the choice.
                if (N > 0)
                    FList->SetItemIndex(
                        std::clamp(FList->GetItemIndex() + (Key == VK_DOWN ? 1 : -1), 0, N - 1));
                return;
            }
        }
    }
    // Keys handled above have returned already, so the edit never acts on them.
    FEdit->DefaultEditProc(Message);
}

void TCustomComboBox::EditChanged() {
    FText = FEdit != nullptr ? FEdit->GetText() : FText;
    Notify(CBN_EDITCHANGE);
}

void TCustomComboBox::Notify(WORD Code) {
    if (!HandleAllocated()) return;
    const HWND Parent =
        GetParent() != nullptr && GetParent()->HandleAllocated() ? GetParent()->GetHandle() : nullptr;
    // Same form as a native combo's notification: ID in the low word, code in the high word.
    // Without a parent window the combo performs CN_COMMAND on itself, so its events still run.
    const WPARAM W = MAKEWPARAM(static_cast<WORD>(GetWindowLongPtr(GetHandle(), GWL_ID)), Code);
    if (Parent != nullptr)
        SendMessageA(Parent, WM_COMMAND, W, reinterpret_cast<LPARAM>(GetHandle()));
    else
        Perform(CN_COMMAND, W, reinterpret_cast<LPARAM>(GetHandle()));
}

void TCustomComboBox::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        CNCommand(Message);
        return;
    case WM_GETDLGCODE:
        // The arrows pick in the list, not move the dialog's focus; while
        // the list is open, Enter and Escape are the list's too.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FDroppedDown ? DLGC_WANTALLKEYS : 0);
        return;
    case CB_SHOWDROPDOWN:
        SetDroppedDown(Message.WParam != 0);
        Message.Result = 1;
        return;
    case CB_GETDROPPEDSTATE:
        Message.Result = FDroppedDown ? 1 : 0;
        return;
    case CB_GETCURSEL:
        // No selection is -1, which is also CB_ERR, the answer callers of this message expect.
        Message.Result = FItemIndex;
        return;
    case CB_SETCURSEL:
        SetItemIndex(static_cast<Integer>(Message.WParam));
        // Returns the index that took effect, so a caller passing one out of range gets -1 back.
        Message.Result = FItemIndex;
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}

void TCustomComboBox::CNCommand(TMessage& M) {
    switch (HIWORD(M.WParam)) {
    case CBN_DROPDOWN:
        DropDown();
        break;
    case CBN_CLOSEUP:
        CloseUp();
        break;
    case CBN_SELCHANGE:
        // One pick runs both events, Change before Select.
        Change();
        Select();
        break;
    case CBN_EDITCHANGE:
        Change();
        break;
    default:
        break;
    }
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
    // A handler for OnSelect replaces Click; it doesn't run in addition to it.
    if (OnSelect)
        OnSelect(this);
    else
        Click();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::SetDroppedDown(bool Value) {
    // Asking for the present state does nothing, so no notification is sent twice. The simple list
    // is always visible and never drops.
    if (Value == FDroppedDown || FStyle == csSimple) return;
    HandleNeeded();
    if (Value) {
        // Sent before the items are counted, so a handler can fill the list just in time. It could
        // also make the window go, hence the test of FList that follows.
        Notify(CBN_DROPDOWN);
        if (FList == nullptr) return;
        FList->SetItemIndex(FItemIndex);
        const int Count = std::min(FDropDownCount, FItems->GetCount());
        // Up to FDropDownCount rows plus a pixel of border above and below: 3 items of 16 pixels
        // give 3 * 16 + 2 = 50, and 12 items with a limit of 8 give 130. An empty list still gets
        // one row.
        const int H = (Count > 0 ? Count : 1) * FItemHeight + 2;
        TPoint P = ClientToScreen(TPoint{0, GetHeight()});
        // Without room below the list opens above the control.
        if (P.y + H > GetSystemMetrics(SM_CYSCREEN)) P.y = ClientToScreen(TPoint{0, 0}).y - H;
        FDroppedDown = true;
        // SWP_NOACTIVATE leaves the focus in the combo or its edit, which is why their key
        // handlers steer the open list.
        SetWindowPos(FList->GetHandle(), HWND_TOPMOST, P.x, P.y, GetWidth(), H,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
        FList->SetVisible(true);
        // The capture brings presses outside the list to TComboBoxList::MouseDown, which closes
        // it.
        SetCapture(FList->GetHandle());
        Invalidate();
    } else {
        // Cleared before the capture is released and the list hidden, so that calls arriving
        // meanwhile find the combo closed and return.
        FDroppedDown = false;
        if (FList != nullptr && FList->HandleAllocated()) {
            if (GetCapture() == FList->GetHandle()) ReleaseCapture();
            FList->SetVisible(false);
            ShowWindow(FList->GetHandle(), SW_HIDE);
        }
        Invalidate();
        Notify(CBN_CLOSEUP);
    }
}

void TCustomComboBox::ListPicked(Integer Index) {
    // Compared before SetItemIndex overwrites FItemIndex. Picking the current item again closes
    // the list without CBN_SELCHANGE, and -1 closes it and leaves the selection alone.
    const bool Changed = Index >= 0 && Index != FItemIndex;
    if (Index >= 0) SetItemIndex(Index);
    SetDroppedDown(false);
    // Sent last, so that handlers find the new index in place and the list closed; CBN_CLOSEUP
    // therefore comes before CBN_SELCHANGE.
    if (Changed) Notify(CBN_SELCHANGE);
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || FStyle == csSimple) return;
    const TRect B = ButtonRect();
    // Without an edit the whole field opens the list; with one, only the button does.
    if (!HasEdit() || (X >= B.Left && X < B.Right && Y >= B.Top && Y < B.Bottom)) {
        if (CanFocus()) SetFocus();
        SetDroppedDown(!FDroppedDown);
    }
}

void TCustomComboBox::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (FStyle == csSimple) return;
    // Serves the combo when it has the focus itself; keys typed in the inner edit are handled in
    // EditWndProc. Key is set to 0 in the branches that use it up.
    if (FDroppedDown && FList != nullptr && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        ListPicked(Key == VK_RETURN ? FList->GetItemIndex() : -1);
        Key = 0;
    } else if (Key == VK_F4 || ((Key == VK_DOWN || Key == VK_UP) && Shift.Contains(ssAlt))) {
        SetDroppedDown(!FDroppedDown);
        Key = 0;
    } else if (!FDroppedDown && (Key == VK_DOWN || Key == VK_UP) && FItems->GetCount() > 0) {
        // With the list closed the arrows choose at once. Of 3 items, Down from 2 is clamped back
        // to 2, so no notification is sent, but the key is still used up.
        const Integer I = std::clamp(FItemIndex + (Key == VK_DOWN ? 1 : -1), 0, FItems->GetCount() - 1);
        if (I != FItemIndex) {
            SetItemIndex(I);
            Notify(CBN_SELCHANGE);
        }
        Key = 0;
    }
}

void TCustomComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    // A handler takes over the whole item, background included.
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    // odComboBoxEdit marks the closed field, which Paint draws on the combo's own canvas; other
    // items belong to the list's canvas.
    TCanvas* C = FList != nullptr && FList->HandleAllocated() && !State.Contains(odComboBoxEdit)
                     ? FList->GetCanvas()
                     : GetCanvas();
    const bool Selected = State.Contains(odSelected);
    C->GetBrush()->SetColor(Selected ? clHighlight : GetColor());
    C->FillRect(Rect);
    C->GetFont()->SetColor(Selected ? clHighlightText : GetFont()->GetColor());
    // With no selection the index is -1 and only the background is filled. The text is centred by
    // the height of "Wg", so rows line up whatever letters they hold: 13 pixels of text in a row
    // of 16 starts 1 pixel down.
    if (Index >= 0 && Index < FItems->GetCount())
        C->TextRect(Rect, Rect.Left + 2, Rect.Top + (Rect.Bottom - Rect.Top - C->TextHeight("Wg")) / 2,
                    FItems->Get(Index));
}

void TCustomComboBox::Paint() {
    TCanvas* C = GetCanvas();
    const TRect R = GetClientRect();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(R);
    TRect Frame = R;
    DrawEdge(C->GetHandle(), &Frame, EDGE_SUNKEN, BF_RECT);
    // Without an inner edit the combo draws the chosen item itself, highlighted while it has the
    // focus.
    if (!HasEdit()) {
        TOwnerDrawState State{odComboBoxEdit};
        if (Focused()) State.Include(odSelected);
        DrawItem(FItemIndex, EditRect(), State);
    }
    if (FStyle != csSimple) {
        TRect B = ButtonRect();
        DrawFrameControl(C->GetHandle(), &B, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (FDroppedDown ? DFCS_PUSHED : 0));
    }
}
