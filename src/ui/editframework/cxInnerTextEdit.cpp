#include "ui/editframework/cxInnerTextEdit.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditLookupData.h"

#include <algorithm>
#include <cstdlib>

// --- TcxCustomInnerTextEdit ---

TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    FHelper = new TcxCustomInnerTextEditHelper(this);
    SetTabStop(false);
    FControlStyle.Include(csDoubleClicks);
    SetBorderStyle(bsNone);
    SetParentColor(true);
    SetParentFont(false);
    SetPasswordChar(0);
    FCreating = false;
}

TcxCustomInnerTextEdit::~TcxCustomInnerTextEdit() {
    delete FHelper;
}

bool TcxCustomInnerTextEdit::GetInterface(const TGUID& IID, void*& Obj) {
    if (FHelper && FHelper->GetInterface(IID, Obj)) return true;
    return TCustomEdit::GetInterface(IID, Obj);
}

TcxCustomTextEdit* TcxCustomInnerTextEdit::GetContainer() const {
    return dynamic_cast<TcxCustomTextEdit*>(const_cast<TcxCustomInnerTextEdit*>(this)->GetOwner());
}

void TcxCustomInnerTextEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    static const DWORD AlignmentStyle[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    Params.Style |= AlignmentStyle[FAlignment] | ES_AUTOHSCROLL;
    Params.Style &= ~(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TcxCustomInnerTextEdit::CreateWnd() {
    if (TcxCustomTextEdit* C = GetContainer()) C->ResetInnerControlVisibleRect();
    TCustomEdit::CreateWnd();
    SetEditMargins();
}

void TcxCustomInnerTextEdit::SetEditMargins() {
    if (HandleAllocated())
        SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 1));
}

void TcxCustomInnerTextEdit::WMSize(TMessage& M) {
    TCustomEdit::WMSize(M);
    SetEditMargins();
}

void TcxCustomInnerTextEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FCreating || FBoundsLockCount > 0) return;
    TcxCustomTextEdit* C = GetContainer();
    if (C) C->LockAlignment(true);
    ScopeGuard Unlock([C] {
        if (C) C->LockAlignment(false);
    });
    TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TcxCustomInnerTextEdit::LockBounds(bool ALock) {
    if (ALock)
        ++FBoundsLockCount;
    else if (FBoundsLockCount > 0)
        --FBoundsLockCount;
}

void TcxCustomInnerTextEdit::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
}

void TcxCustomInnerTextEdit::SetEchoPassword(bool Value) {
    if (FEchoPassword == Value) return;
    FEchoPassword = Value;
    SetPasswordChar(Value ? '*' : 0);
}

bool TcxCustomInnerTextEdit::CanFocus() {
    TcxCustomTextEdit* C = GetContainer();
    return C ? C->CanFocusEx() : TCustomEdit::CanFocus();
}

void TcxCustomInnerTextEdit::DefaultHandler(TMessage& Message) {
    TcxCustomTextEdit* C = GetContainer();
    if (C && C->InnerControlDefaultHandler(Message)) return;
    TCustomEdit::DefaultHandler(Message);
}

TPopupMenu* TcxCustomInnerTextEdit::GetEffectivePopupMenu() {
    TcxCustomTextEdit* C = GetContainer();
    return C ? dynamic_cast<TPopupMenu*>(C->GetPopupMenu()) : TCustomEdit::GetEffectivePopupMenu();
}

bool TcxCustomInnerTextEdit::ExecuteAction(TBasicAction* Action) {
    if (TCustomEdit::ExecuteAction(Action)) return true;
    TcxCustomTextEdit* C = GetContainer();
    return C && C->GetDataBinding() && C->GetDataBinding()->ExecuteAction(Action);
}

bool TcxCustomInnerTextEdit::UpdateAction(TBasicAction* Action) {
    if (TCustomEdit::UpdateAction(Action)) return true;
    TcxCustomTextEdit* C = GetContainer();
    return C && C->GetDataBinding() && C->GetDataBinding()->UpdateAction(Action);
}

void TcxCustomInnerTextEdit::SaveState(TcxCustomInnerTextEditPrevState& AState) {
    AState.Text = GetText();
    AState.SelStart = GetSelStart();
    AState.SelLength = GetSelLength();
}

int TcxCustomInnerTextEdit::GetCaretIndex() const {
    return GetSelStart() + GetSelLength();
}

bool TcxCustomInnerTextEdit::IsStateChanged(const TcxCustomInnerTextEditPrevState& AState) {
    if (!HandleAllocated()) return true;
    return GetSelStart() != AState.SelStart || GetSelLength() != AState.SelLength ||
           !AnsiSameText(GetText(), AState.Text);
}

// --- keys

void TcxCustomInnerTextEdit::KeyDown(Word& Key, TShiftState Shift) {
    FKeyHandled = false;
    if (TcxCustomTextEdit* C = GetContainer()) {
        C->KeyDown(Key, Shift);
        if (Key == 0) FKeyHandled = true;
    }
    if (Key != 0) TCustomEdit::KeyDown(Key, Shift);
}

void TcxCustomInnerTextEdit::KeyPress(char& Key) {
    FKeyHandled = false;
    if (Key == '\t') Key = 0;
    TcxCustomTextEdit* C = GetContainer();
    if (C) {
        C->KeyPress(Key);
        if (Key == 0) FKeyHandled = true;
        if (C->GetIsInplace() || C->GetPopupJustClosed()) {
            if (Key == '\r' || Key == 27) {
                Key = 0;
                C->SetPopupJustClosed(false);
            }
        } else if (!C->GetBeepOnEnter() && Key == '\r') {
            Key = 0;
            C->SetPopupJustClosed(false);
        }
    }
    if (Key != 0) TCustomEdit::KeyPress(Key);
}

void TcxCustomInnerTextEdit::KeyUp(Word& Key, TShiftState Shift) {
    FKeyHandled = false;
    if (Key == VK_TAB) Key = 0;
    if (TcxCustomTextEdit* C = GetContainer()) {
        C->KeyUp(Key, Shift);
        if (Key == 0) FKeyHandled = true;
    }
    if (Key != 0) TCustomEdit::KeyUp(Key, Shift);
}

void TcxCustomInnerTextEdit::WMGetDlgCode(TMessage& M) {
    TCustomEdit::WMGetDlgCode(M);
    M.Result |= DLGC_WANTCHARS;
    if (GetKeyState(VK_CONTROL) >= 0) M.Result |= DLGC_WANTTAB;
    TcxCustomTextEdit* C = GetContainer();
    if (C && (C->GetIsInplace() || C->HasPopupWindow())) M.Result |= DLGC_WANTALLKEYS;
}

void TcxCustomInnerTextEdit::WMKeyDown(TMessage& M) {
    TcxCustomTextEdit* C = GetContainer();
    if (C && C->HasPopupWindow()) {
        const Word Key = static_cast<Word>(M.WParam);
        IcxTextEditLookupData* L = C->GetLookupDataIntf();
        TWinControl* List = L ? L->GetList() : nullptr;
        if (List && List->HandleAllocated() &&
            C->GetProperties()->IsNavigationKey(Key, KeyDataToShiftState(M.LParam))) {
            if (SendMessage(List->GetHandle(), M.Msg, M.WParam, M.LParam) == 0) return;
        }
    }
    TcxCustomInnerTextEditPrevState Prev;
    SaveState(Prev);
    FKeyHandled = false;
    const TShiftState Shift = KeyDataToShiftState(M.LParam);
    TCustomEdit::WMKeyDown(M);
    Word Key = static_cast<Word>(M.WParam);
    if (C && !FKeyHandled && !IsStateChanged(Prev) && Key != 0) C->DoPostKeyDown(Key, Shift);
}

void TcxCustomInnerTextEdit::WMChar(TMessage& M) {
    TcxCustomInnerTextEditPrevState Prev;
    SaveState(Prev);
    FKeyHandled = false;
    TCustomEdit::WMChar(M);
    TcxCustomTextEdit* C = GetContainer();
    if (FImeCharCount > 0) {
        --FImeCharCount;
        // The composed character is complete: a completion keeps the
        // selection from before the composition.
        if (FImeCharCount == 0 && C && C->GetLookupMatchSelected()) {
            TCustomEdit::SetSelStart(FHelper->SavedSelStart);
            TCustomEdit::SetSelLength(FHelper->SavedSelLength);
        }
    }
    if (!C) return;
    C->SetLookupTextChangeLock(false);
    if (!FKeyHandled && IsStateChanged(Prev)) C->SetLookupMatchSelected(false);
}

void TcxCustomInnerTextEdit::WMImeChar(TMessage& M) {
    const BYTE High = HIBYTE(LOWORD(M.WParam));
    const BYTE Low = LOBYTE(LOWORD(M.WParam));
    FImeLastChar = static_cast<char>(Low);
    FImeCharCount = High != 0 && IsDBCSLeadByte(High) ? 2 : 1;
    FHelper->SavedSelStart = GetSelStart();
    FHelper->SavedSelLength = GetSelLength();
    // The window system has no input method: the composed character arrives
    // as its bytes, lead byte first.
    if (FImeCharCount == 2) Perform(WM_CHAR, High, M.LParam);
    Perform(WM_CHAR, Low, M.LParam);
    M.Result = 0;
}

void TcxCustomInnerTextEdit::ClipboardMessage(TMessage& M) {
    TcxCustomTextEdit* C = GetContainer();
    if (!C) {
        TCustomEdit::WndProc(M);
        return;
    }
    const bool ReadOnly = GetReadOnly();
    if (M.Msg == WM_COPY) {
        TCustomEdit::WndProc(M);
        return;
    }
    if (ReadOnly && M.Msg != WM_CUT) return;
    const bool Saved = C->GetUserAction();
    C->SetUserAction(true);
    ScopeGuard Restore([C, Saved] { C->SetUserAction(Saved); });
    switch (M.Msg) {
    case WM_CUT:
        if (ReadOnly)
            C->CopyToClipboard();
        else
            C->CutToClipboard();
        break;
    case WM_PASTE:
        C->PasteFromClipboard();
        break;
    case WM_CLEAR:
        C->DeleteSelection();
        break;
    default:
        break;
    }
}

void TcxCustomInnerTextEdit::WndProc(TMessage& Message) {
    TcxCustomTextEdit* C = GetContainer();
    switch (Message.Msg) {
    case WM_IME_CHAR:
        WMImeChar(Message);
        return;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        ClipboardMessage(Message);
        return;
    case WM_NCPAINT:
        Message.Result = 0;
        return;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_CONTEXTMENU:
        if (C && !C->NeedsInnerEdit()) return;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (C && C->GetDragMode() == dmAutomatic && !C->IsDesigning()) {
            C->BeginDrag(false);
            return;
        }
        break;
    default:
        break;
    }
    TCustomEdit::WndProc(Message);
}

void TcxCustomInnerTextEdit::WMSetFocus(TMessage& M) {
    TCustomEdit::WMSetFocus(M);
    TcxCustomTextEdit* C = GetContainer();
    if (!C || IsDestroying()) return;
    const HWND From = reinterpret_cast<HWND>(M.WParam);
    if (!C->HandleAllocated() || From != C->GetHandle()) C->FocusChanged();
}

void TcxCustomInnerTextEdit::WMKillFocus(TMessage& M) {
    TCustomEdit::WMKillFocus(M);
    TcxCustomTextEdit* C = GetContainer();
    if (C && !IsDestroying()) C->FocusChanged();
}

// --- mouse and drag

void TcxCustomInnerTextEdit::Click() {
    TCustomEdit::Click();
    if (TcxCustomTextEdit* C = GetContainer()) C->Click();
}

void TcxCustomInnerTextEdit::DblClick() {
    TCustomEdit::DblClick();
    if (TcxCustomTextEdit* C = GetContainer()) C->DblClick();
}

void TcxCustomInnerTextEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomEdit::MouseDown(Button, Shift, X, Y);
    TcxCustomTextEdit* C = GetContainer();
    if (!C) return;
    C->SetMouseDownForwarded(true);
    ScopeGuard Clear([C] { C->SetMouseDownForwarded(false); });
    C->MouseDown(Button, Shift, X + GetLeft(), Y + GetTop());
}

void TcxCustomInnerTextEdit::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomEdit::MouseMove(Shift, X, Y);
    if (TcxCustomTextEdit* C = GetContainer()) C->MouseMove(Shift, X + GetLeft(), Y + GetTop());
}

void TcxCustomInnerTextEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomEdit::MouseUp(Button, Shift, X, Y);
    if (TcxCustomTextEdit* C = GetContainer()) C->MouseUp(Button, Shift, X + GetLeft(), Y + GetTop());
}

bool TcxCustomInnerTextEdit::DoMouseWheel(TShiftState, int, TPoint) {
    // The container handles the wheel.
    return false;
}

void TcxCustomInnerTextEdit::CMMouseEnter(TMessage& M) {
    TCustomEdit::CMMouseEnter(M);
    TControl* Control = M.LParam ? reinterpret_cast<TControl*>(M.LParam) : this;
    if (TcxCustomTextEdit* C = GetContainer()) C->MouseEnter(Control);
}

void TcxCustomInnerTextEdit::CMMouseLeave(TMessage& M) {
    TCustomEdit::CMMouseLeave(M);
    TControl* Control = M.LParam ? reinterpret_cast<TControl*>(M.LParam) : this;
    if (TcxCustomTextEdit* C = GetContainer()) {
        C->MouseLeave(Control);
        C->UpdateStateAtCursor(true);
    }
}

void TcxCustomInnerTextEdit::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    if (TcxCustomTextEdit* C = GetContainer())
        C->DragOver(Source, X + GetLeft(), Y + GetTop(), State, Accept);
    else
        TCustomEdit::DragOver(Source, X, Y, State, Accept);
}

void TcxCustomInnerTextEdit::DragDrop(TObject* Source, int X, int Y) {
    if (TcxCustomTextEdit* C = GetContainer())
        C->DragDrop(Source, X + GetLeft(), Y + GetTop());
    else
        TCustomEdit::DragDrop(Source, X, Y);
}

void TcxCustomInnerTextEdit::DoContextPopup(TPoint MousePos, bool& Handled) {
    TcxCustomTextEdit* C = GetContainer();
    if (!C) {
        TCustomEdit::DoContextPopup(MousePos, Handled);
        return;
    }
    const bool FromKeyboard = MousePos.X == -1 && MousePos.Y == -1;
    const TPoint P = FromKeyboard ? MousePos : TPoint{MousePos.X + GetLeft(), MousePos.Y + GetTop()};
    C->DoContextPopup(P, Handled);
    Handled = true;
}

// --- TcxCustomInnerTextEditHelper ---

TWinControl* TcxCustomInnerTextEditHelper::GetControl() {
    return FEdit;
}

TcxContainer* TcxCustomInnerTextEditHelper::GetControlContainer() {
    return FEdit->GetContainer();
}

Variant TcxCustomInnerTextEditHelper::GetEditValue() {
    return Variant(FEdit->GetText());
}

TNotifyEvent TcxCustomInnerTextEditHelper::GetOnChange() {
    return FEdit->OnChange;
}

bool TcxCustomInnerTextEditHelper::GetReadOnly() {
    return FEdit->GetReadOnly();
}

void TcxCustomInnerTextEditHelper::LockBounds(bool ALock) {
    FEdit->LockBounds(ALock);
}

void TcxCustomInnerTextEditHelper::SafelySetFocus() {
    const bool Saved = FEdit->GetAutoSelect();
    FEdit->SetAutoSelect(false);
    ScopeGuard Restore([this, Saved] { FEdit->SetAutoSelect(Saved); });
    FEdit->SetFocus();
}

void TcxCustomInnerTextEditHelper::SetEditValue(const Variant& Value) {
    const AnsiString Text = VarToStr(Value);
    const bool Changed = FEdit->GetText() != Text;
    FEdit->SetText(Text);
    if (Changed && FEdit->IsDesigning()) FEdit->Change();
}

void TcxCustomInnerTextEditHelper::SetParent(TWinControl* Value) {
    FEdit->SetParent(Value);
}

void TcxCustomInnerTextEditHelper::SetOnChange(const TNotifyEvent& Value) {
    FEdit->OnChange = Value;
}

void TcxCustomInnerTextEditHelper::SetReadOnly(bool Value) {
    FEdit->SetReadOnly(Value);
}

void TcxCustomInnerTextEditHelper::CopyToClipboard() {
    FEdit->CopyToClipboard();
}

TAlignment TcxCustomInnerTextEditHelper::GetAlignment() {
    return FEdit->GetAlignment();
}

bool TcxCustomInnerTextEditHelper::GetAutoSelect() {
    return FEdit->GetAutoSelect();
}

TEditCharCase TcxCustomInnerTextEditHelper::GetCharCase() {
    return FEdit->GetCharCase();
}

bool TcxCustomInnerTextEditHelper::GetEchoMode() {
    return FEdit->GetEchoPassword();
}

bool TcxCustomInnerTextEditHelper::GetHideSelection() {
    return FEdit->GetHideSelection();
}

char TcxCustomInnerTextEditHelper::GetImeLastChar() {
    return FEdit->GetImeCharCount() == 2 ? FEdit->GetImeLastChar() : '\0';
}

bool TcxCustomInnerTextEditHelper::GetKeyHandled() {
    return FEdit->GetKeyHandled();
}

int TcxCustomInnerTextEditHelper::GetMaxLength() {
    return FEdit->GetMaxLength();
}

bool TcxCustomInnerTextEditHelper::GetOEMConvert() {
    return FEdit->GetOEMConvert();
}

// The edit keeps a selection made leftwards with a negative length; the
// editor reads it as start and length.
int TcxCustomInnerTextEditHelper::GetSelLength() {
    if (FEdit->GetImeCharCount() > 0) return SavedSelLength;
    return std::abs(FEdit->GetSelLength());
}

int TcxCustomInnerTextEditHelper::GetSelStart() {
    if (FEdit->GetImeCharCount() > 0) return SavedSelStart;
    return std::min(FEdit->GetSelStart(), FEdit->GetSelStart() + FEdit->GetSelLength());
}

AnsiString TcxCustomInnerTextEditHelper::GetSelText() {
    return FEdit->GetSelText();
}

void TcxCustomInnerTextEditHelper::SelectAll() {
    if (FEdit->HandleAllocated()) FEdit->SelectAll();
}

void TcxCustomInnerTextEditHelper::SetAlignment(TAlignment Value) {
    TcxCustomTextEdit* C = FEdit->GetContainer();
    if (C && C->GetActiveProperties()->GetUseLeftAlignmentOnEditing()) Value = taLeftJustify;
    FEdit->SetAlignment(Value);
}

void TcxCustomInnerTextEditHelper::SetAutoSelect(bool Value) {
    FEdit->SetAutoSelect(Value);
}

void TcxCustomInnerTextEditHelper::SetCharCase(TEditCharCase Value) {
    FEdit->SetCharCase(Value);
}

void TcxCustomInnerTextEditHelper::SetEchoMode(bool Value) {
    FEdit->SetEchoPassword(Value);
}

void TcxCustomInnerTextEditHelper::SetHideSelection(bool Value) {
    FEdit->SetHideSelection(Value);
}

void TcxCustomInnerTextEditHelper::SetKeyHandled(bool Value) {
    FEdit->SetKeyHandled(Value);
}

void TcxCustomInnerTextEditHelper::SetMaxLength(int Value) {
    FEdit->SetMaxLength(Value);
}

void TcxCustomInnerTextEditHelper::SetOEMConvert(bool Value) {
    FEdit->SetOEMConvert(Value);
}

void TcxCustomInnerTextEditHelper::SetSelLength(int Value) {
    if (!FEdit->HandleAllocated()) return;
    if (FEdit->GetImeCharCount() > 0)
        SavedSelLength = Value;
    else
        FEdit->SetSelLength(Value);
}

void TcxCustomInnerTextEditHelper::SetSelStart(int Value) {
    if (!FEdit->HandleAllocated()) return;
    if (FEdit->GetImeCharCount() > 0)
        SavedSelStart = Value;
    else
        FEdit->SetSelStart(Value);
}

void TcxCustomInnerTextEditHelper::SetSelText(const AnsiString& Value) {
    FEdit->SetSelText(Value);
}
