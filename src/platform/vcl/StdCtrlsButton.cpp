// Push buttons, check boxes and radio buttons.
#include "platform/vcl/StdCtrls.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

// Runs the press-and-click cycle of push buttons, check boxes and radio buttons and paints them.
// The mouse and the space bar set FPressed, and releasing them leads to NotifyClicked, which
// BM_CLICK calls directly. That sends WM_COMMAND to the parent window, or performs CN_COMMAND on
// the control when there is no window to send to; CNCommand then calls ButtonClicked. What follows
// depends on the class: a check box toggles its state, a radio button checks itself and unchecks
// its siblings. Handlers change the state first and then call Invalidate, so the painting code
// reads the fields instead of being told what changed.
TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
    // Clicks come as BN_CLICKED (NotifyClicked), not from the mouse-up of
    // every control.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse};
    SetTabStop(true);
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
}

void TButtonControl::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // Key is tested after the inherited call, which gets it by reference: a handler that sets it
    // to 0 stops the press. Auto-repeat sets FPressed again without harm, since the click comes in
    // KeyUp.
    if (Key == VK_SPACE) {
        FPressed = true;
        Invalidate();
    }
}

void TButtonControl::KeyUp(Word& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    // Without a press there is no click, for instance when space went down in another control and
    // focus came here before its release.
    if (Key == VK_SPACE && FPressed) {
        // Cleared before NotifyClicked, so that code run by the click finds the button up again.
        FPressed = false;
        Invalidate();
        NotifyClicked();
    }
}

void TButtonControl::NotifyClicked(WORD Code) {
    // The control ID goes in the low word and the code in the high word, where CNCommand reads it.
    // Without a window both the ID and the handle are 0.
    WPARAM W = MAKEWPARAM(static_cast<WORD>(HandleAllocated() ? GetDlgCtrlID(FHandle) : 0), Code);
    LPARAM L = reinterpret_cast<LPARAM>(HandleAllocated() ? FHandle : nullptr);
    if (HandleAllocated() && FParent && FParent->HandleAllocated())
        SendMessageA(FParent->GetHandle(), WM_COMMAND, W, L);
    else
        Perform(CN_COMMAND, W, L);
}

void TButtonControl::PaintWindow(HDC DC) {
    if (!DrawOwnerDrawn(DC)) TCustomControl::PaintWindow(DC);
}

bool TButtonControl::DrawOwnerDrawn(HDC DC) {
    // The button types are numbers within BS_TYPEMASK, not separate flags, so the masked value is
    // compared whole. The style is read from the live window, not from the fields.
    if (!HandleAllocated() ||
        (static_cast<DWORD>(GetWindowLongA(FHandle, GWL_STYLE)) & BS_TYPEMASK) != BS_OWNERDRAW)
        return false;
    // True here means that painting is finished: with no parent window to ask, nothing is drawn,
    // not even the normal look.
    if (!FParent || !FParent->HandleAllocated()) return true;
    DRAWITEMSTRUCT D{};
    D.CtlType = ODT_BUTTON;
    D.CtlID = static_cast<UINT>(GetDlgCtrlID(FHandle));
    D.itemAction = ODA_DRAWENTIRE;
    // The states add up: a pressed button with focus gives ODS_SELECTED | ODS_FOCUS, 0x01 | 0x10 =
    // 0x11.
    if (FPressed) D.itemState |= ODS_SELECTED;
    if (Focused()) D.itemState |= ODS_FOCUS;
    if (!GetEnabled()) D.itemState |= ODS_DISABLED;
    if (GetChecked()) D.itemState |= ODS_CHECKED;
    D.hwndItem = FHandle;
    D.hDC = DC;
    D.rcItem = GetClientRect();
    // D lives on the stack, which works because SendMessageA returns only after the parent has
    // handled the message; a posted message would carry a dead pointer.
    SendMessageA(FParent->GetHandle(), WM_DRAWITEM, D.CtlID, reinterpret_cast<LPARAM>(&D));
    return true;
}

void TButtonControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case BM_CLICK:
        BMClick(M);
        return;
    case CN_COMMAND:
        CNCommand(M);
        return;
    case BM_GETSTATE:
        BMGetState(M);
        return;
    case BM_SETSTATE:
        BMSetState(M);
        return;
    case BM_GETCHECK:
        BMGetCheck(M);
        return;
    case BM_SETCHECK:
        BMSetCheck(M);
        return;
    }
    TCustomControl::Dispatch(M);
}

void TButtonControl::Press() {
    // Focus moves before FPressed is set, so focus handlers don't yet see this press.
    if (CanFocus() && !Focused()) SetFocus();
    FPressed = true;
    Invalidate();
}

void TButtonControl::WMLButtonDown(TMessage& M) {
    Press();
    TCustomControl::WMLButtonDown(M);
}

// Windows sends the second press of a double click as this message in place of WM_LBUTTONDOWN, so
// it must press too, or the second release would not click.
void TButtonControl::WMLButtonDblClk(TMessage& M) {
    Press();
    TCustomControl::WMLButtonDblClk(M);
}

void TButtonControl::WMLButtonUp(TMessage& M) {
    // Released over the button: a click.
    bool Was = FPressed;
    // Was keeps the old value, as the flag must be down before the inherited handler and the click
    // run.
    FPressed = false;
    Invalidate();
    TCustomControl::WMLButtonUp(M);
    TPoint P = SmallPointToPoint(M.LParam);
    TRect R = GetClientRect();
    // Right and bottom are exclusive: on a button 75 wide, a release at x = 74 clicks and one at x
    // = 75 doesn't. Dragging off the button before letting go thus cancels the click.
    if (Was && P.x >= R.Left && P.y >= R.Top && P.x < R.Right && P.y < R.Bottom) NotifyClicked();
}

void TButtonControl::BMClick(TMessage&) {
    NotifyClicked();
}

void TButtonControl::CNCommand(TMessage& M) {
    if (HIWORD(M.WParam) == BN_CLICKED) ButtonClicked();
    if (HIWORD(M.WParam) == BN_DOUBLECLICKED) DblClick();
}

void TButtonControl::BMGetState(TMessage& M) {
    // The flags combine: checked, pushed and focused give 1 | 4 | 8 = 13.
    M.Result = (GetChecked() ? BST_CHECKED : BST_UNCHECKED) | (FPressed ? BST_PUSHED : 0) |
               (Focused() ? BST_FOCUS : 0);
}

void TButtonControl::BMSetState(TMessage& M) {
    // Changes the look without clicking, but it counts as a press: a later release of space or of
    // the mouse over the button clicks.
    FPressed = M.WParam != 0;
    Invalidate();
}

void TButtonControl::BMGetCheck(TMessage& M) {
    M.Result = GetChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void TButtonControl::BMSetCheck(TMessage& M) {
    SetChecked(M.WParam == BST_CHECKED);
}

void TButtonControl::CMTextChanged(TMessage& M) {
    // The caption is painted by the control itself, so a new text shows only after a repaint.
    Invalidate();
    TCustomControl::CMTextChanged(M);
}

void TButtonControl::CMEnabledChanged(TMessage& M) {
    Invalidate();
    TCustomControl::CMEnabledChanged(M);
}

void TButtonControl::CMFocusChanged(TMessage& M) {
    Invalidate();
    TCustomControl::CMFocusChanged(M);
}

void TButtonControl::DrawCaption(const TRect& R, UINT Flags) {
    AnsiString Text = GetCaption();
    FCanvas->SetFont(FFont);
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    // A clear brush keeps the text from painting a box over the face or background that the caller
    // has already drawn. It stays clear after the call.
    FCanvas->GetBrush()->SetStyle(bsClear);
    // DrawTextA takes a writable rectangle, so it gets a copy of the caller's.
    TRect T = R;
    DrawTextA(FCanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &T,
              DrawTextBiDiModeFlags(Flags));
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
}

void TButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TButton::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    // BS_MULTILINE is set in CreateParams, so the window has to be built again to get it.
    RecreateWnd();
}

void TButton::SetDefault(bool Value) {
    FDefault = Value;
    Invalidate();
}

void TButton::Click() {
    // The modal result is set before the inherited Click, so a handler run from there can still
    // replace it.
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::CMDialogKey(TMessage& M) {
    // Return presses the default button, Escape the cancel button.
    if (((M.WParam == VK_RETURN && FDefault) || (M.WParam == VK_ESCAPE && FCancel)) && GetShowing() &&
        GetEnabled() && (GetKeyState(VK_MENU) >= 0)) {
        // Clicks directly, without WM_COMMAND or a pressed look. GetKeyState is negative while Alt
        // is down, so Alt+Return and Alt+Escape don't get here.
        Click();
        M.Result = 1;
        return;
    }
    TButtonControl::CMDialogKey(M);
}

void TButton::Paint() {
    TRect R = GetClientRect();
    HDC DC = FCanvas->GetHandle();
    if (FDefault || Focused()) {
        FCanvas->GetBrush()->SetColor(clWindowFrame);
        FCanvas->FrameRect(R);
        // The push frame is drawn inside the dark outline: 75 by 25 shrinks from (0, 0, 75, 25) to
        // (1, 1, 74, 24).
        R.Left += 1, R.Top += 1, R.Right -= 1, R.Bottom -= 1;
    }
    DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (FPressed ? DFCS_PUSHED : 0));
    // Moved only after the frame is drawn, so the caption and focus rectangle shift by a pixel
    // while the frame stays put.
    if (FPressed) R.Left += 1, R.Top += 1, R.Right += 1, R.Bottom += 1;
    if (FWordWrap) {
        // The wrapped lines centred as a block.
        TRect Calc{R.Left + 4, 0, R.Right - 4, 0};
        AnsiString Text = GetCaption();
        FCanvas->SetFont(FFont);
        DrawTextA(FCanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &Calc,
                  DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
        // DT_VCENTER works for single lines only, so the block is measured with DT_CALCRECT and
        // centred by hand: 26 pixels of text in a height of 60 starts at (60 - 26) / 2 = 17.
        int Top = R.Top + (R.Height() - Calc.Height()) / 2;
        DrawCaption(TRect{R.Left + 4, Top, R.Right - 4, Top + Calc.Height()}, DT_CENTER | DT_WORDBREAK);
    } else
        DrawCaption(R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        TRect F{R.Left + 3, R.Top + 3, R.Right - 3, R.Bottom - 3};
        FCanvas->DrawFocusRect(F);
    }
    TButtonControl::Paint();
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 97;
    FHeight = 17;
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value) return;
    FState = Value;
    Invalidate();
    // Names the base Click on purpose: this class's own Click toggles, which would come back here.
    // Assigning the state from code runs a click too, unless FClicksDisabled is set.
    if (!FClicksDisabled) TButtonControl::Click();
}

void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        // With FAllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the
        // grayed step is skipped, but a box already grayed still goes to checked.
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TCustomCheckBox::Click() {
    // The inherited Click isn't called here, as SetState calls it once the new state is stored.
    Toggle();
}

void TCustomCheckBox::Paint() {
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    int Box = 13;
    // Centres the box: at a height of 17 its top is (17 - 13) / 2 = 2 and its bottom 15.
    TRect B{0, (R.Bottom - Box) / 2, Box, (R.Bottom - Box) / 2 + Box};
    UINT State = DFCS_BUTTONCHECK;
    if (FState == cbChecked) State |= DFCS_CHECKED;
    if (FState == cbGrayed) State |= DFCS_CHECKED | DFCS_INACTIVE;
    if (!GetEnabled()) State |= DFCS_INACTIVE;
    DrawFrameControl(FCanvas->GetHandle(), &B, DFC_BUTTON, State);
    TRect T{Box + 4, 0, R.Right, R.Bottom};
    DrawCaption(T, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        TRect F = T;
        F.Left -= 1;
        FCanvas->DrawFocusRect(F);
    }
    TButtonControl::Paint();
}

// ------------------------------------------------------------------ radio button
TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    // A click checks the button (ButtonClicked), which runs OnClick itself.
    FControlStyle.Exclude(csClickEvents);
    FWidth = 113;
    FHeight = 17;
    // A new radio button is unchecked, and SetChecked moves the tab stop along with the check, so
    // Tab enters a group at its checked button.
    SetTabStop(false);
}

void TRadioButton::Published(TPublisher& P) {
    P.Prop("Alignment", &TRadioButton::GetAlignment, &TRadioButton::SetAlignment).Default(taRightJustify);
    P.Prop("Checked", &TRadioButton::GetCheckedValue, &TRadioButton::SetChecked).Default(false);
    P.Prop("WordWrap", &TRadioButton::GetWordWrap, &TRadioButton::SetWordWrap).Default(false);
}

void TRadioButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= BS_RADIOBUTTON;
    if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
    if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    SetTabStop(Value);
    Invalidate();
    // Switching off ends here. The loop below relies on it: a sibling set to false neither clicks
    // nor walks the group again.
    if (!Value) return;
    // The other radio buttons of the parent go off.
    if (FParent)
        for (Integer I = 0; I < FParent->GetControlCount(); ++I)
            if (auto* Sibling = dynamic_cast<TRadioButton*>(FParent->GetControl(I));
                Sibling && Sibling != this)
                Sibling->SetChecked(false);
    // Comes after the siblings are off, so a click handler sees the group in its final state.
    // Loading a form runs no click.
    if (!FClicksDisabled && !IsLoading()) Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
}

void TRadioButton::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

void TRadioButton::ButtonClicked() {
    // On a button already checked, SetChecked returns at once, so clicking it again runs no Click.
    SetChecked(true);
}

TRect TRadioButton::GlyphRect() {
    TRect R = GetClientRect();
    const int Box = 13;
    int Top = (R.Bottom - Box) / 2;
    // The circle sits at the right end for taLeftJustify: at 113 by 17 it is (100, 2, 113, 15).
    // Paint places the caption relative to this rectangle.
    int Left = FAlignment == taLeftJustify ? R.Right - Box : 0;
    return TRect{Left, Top, Left + Box, Top + Box};
}

void TRadioButton::Paint() {
    TRect R = GetClientRect();
    // DrawCaption left the brush clear at the last paint, so it is made solid again before the
    // fill.
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    TRect B = GlyphRect();
    UINT State = DFCS_BUTTONRADIO;
    if (FChecked) State |= DFCS_CHECKED;
    if (FPressed) State |= DFCS_PUSHED;
    if (!GetEnabled()) State |= DFCS_INACTIVE;
    DrawFrameControl(FCanvas->GetHandle(), &B, DFC_BUTTON, State);
    TRect T = FAlignment == taLeftJustify ? TRect{0, 0, B.Left - 4, R.Bottom}
                                          : TRect{B.Right + 4, 0, R.Right, R.Bottom};
    DrawCaption(T, (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_VCENTER |
                       (FAlignment == taLeftJustify ? DT_RIGHT : DT_LEFT));
    if (Focused()) {
        TRect F = T;
        F.Left -= 1;
        FCanvas->DrawFocusRect(F);
    }
    TButtonControl::Paint();
}

void TRadioButton::WMGetDlgCode(TMessage& M) {
    // DLGC_WANTARROWS keeps the dialog from using the arrows for its own navigation, so that they
    // reach KeyDown.
    M.Result = DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS;
}

void TRadioButton::KeyDown(Word& Key, TShiftState Shift) {
    TButtonControl::KeyDown(Key, Shift);
    if (!FParent || (Key != VK_UP && Key != VK_DOWN && Key != VK_LEFT && Key != VK_RIGHT)) return;
    // The arrows move to the previous or next radio button of the group
    // and check it.
    bool Forward = Key == VK_DOWN || Key == VK_RIGHT;
    std::vector<TRadioButton*> Group;
    for (Integer I = 0; I < FParent->GetControlCount(); ++I)
        if (auto* B = dynamic_cast<TRadioButton*>(FParent->GetControl(I)); B && B->CanFocus())
            Group.push_back(B);
    // The parent's control order need not be the tab order, so the group is sorted before looking
    // for the neighbour.
    std::sort(Group.begin(), Group.end(),
              [](TRadioButton* A, TRadioButton* B) { return A->GetTabOrder() < B->GetTabOrder(); });
    auto It = std::find(Group.begin(), Group.end(), this);
    if (It == Group.end() || Group.size() < 2) return;
    std::size_t I = static_cast<std::size_t>(It - Group.begin());
    // Stepping back adds size - 1, since the index is unsigned and can't go below 0. In a group of
    // 3, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
    TRadioButton* Next = Group[(I + (Forward ? 1 : Group.size() - 1)) % Group.size()];
    Next->SetFocus();
    // Goes through the notification instead of SetChecked, so the parent window hears of it as it
    // does of a mouse click.
    Next->NotifyClicked();
    Key = 0;
}

void TRadioButton::WMLButtonDblClk(TMessage& M) {
    TButtonControl::WMLButtonDblClk(M);
    NotifyClicked(BN_DOUBLECLICKED);
}

void TRadioButton::BMSetCheck(TMessage& M) {
    // The state alone, as the window's own check does: no siblings, no click.
    if ((M.WParam == BST_CHECKED) == FChecked) return;
    FChecked = M.WParam == BST_CHECKED;
    Invalidate();
}

void TRadioButton::CMDialogChar(TMessage& M) {
    // The caption's accelerator focuses and checks the button.
    if (!IsAccel(static_cast<Word>(M.WParam), GetCaption())) {
        TButtonControl::CMDialogChar(M);
        return;
    }
    if (!CanFocus()) return;
    SetFocus();
    // Focus handlers may have sent the focus elsewhere, in which case the button isn't clicked,
    // though the key still counts as handled.
    if (Focused()) NotifyClicked();
    M.Result = 1;
}
