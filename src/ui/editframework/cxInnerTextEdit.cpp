/*
 * A windowed text edit that lives inside a container editor and passes on to it the keyboard,
 * mouse, focus, clipboard and drag events it receives. The container is looked up from the owner
 * at each use and may be absent, so each use tests for it. Keys go to the container first, which
 * consumes one by setting it to 0; mouse events pass through the base class first. The helper
 * wraps the edit for outside callers. FKeyHandled, the input-method byte count and the helper's
 * saved selection tie the message handlers and the helper together.
 */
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
    // Until this point SetBounds returns at once, so sizes set while the constructor runs are
    // dropped.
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
    // Indexed by TAlignment, whose order is left, right, centre; that is why ES_RIGHT comes
    // second.
    static const DWORD AlignmentStyle[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    Params.Style |= AlignmentStyle[FAlignment] | ES_AUTOHSCROLL;
    // The border styles come off after the base class has added its own. The frame belongs to the
    // container, and WndProc relies on there being none here when it skips WM_NCPAINT.
    Params.Style &= ~(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TcxCustomInnerTextEdit::CreateWnd() {
    if (TcxCustomTextEdit* C = GetContainer()) C->ResetInnerControlVisibleRect();
    TCustomEdit::CreateWnd();
    SetEditMargins();
}

void TcxCustomInnerTextEdit::SetEditMargins() {
    // The low word is the left margin and the high word the right: none on the left, one pixel on
    // the right.
    if (HandleAllocated())
        SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 1));
}

void TcxCustomInnerTextEdit::WMSize(TMessage& M) {
    TCustomEdit::WMSize(M);
    SetEditMargins();
}

void TcxCustomInnerTextEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Dropped, not postponed: bounds asked for under the lock have to be set again after it is
    // released.
    if (FCreating || FBoundsLockCount > 0) return;
    TcxCustomTextEdit* C = GetContainer();
    if (C) C->LockAlignment(true);
    ScopeGuard Unlock([C] {
        if (C) C->LockAlignment(false);
    });
    TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TcxCustomInnerTextEdit::LockBounds(bool ALock) {
    // Locks nest: two locks need two unlocks. A surplus unlock is ignored, so the count does not
    // fall below 0.
    if (ALock)
        ++FBoundsLockCount;
    else if (FBoundsLockCount > 0)
        --FBoundsLockCount;
}

void TcxCustomInnerTextEdit::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    // Alignment is a window style read in CreateParams, so the window has to be made anew.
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
    // With a container only its menu counts: if it has none, or one that is not a TPopupMenu, the
    // answer is null and not the edit's own menu.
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
    // A selection made leftwards has a negative length, so the sum is the caret in both
    // directions: start 2 with length 3 gives 5, start 5 with length -3 gives 2.
    return GetSelStart() + GetSelLength();
}

bool TcxCustomInnerTextEdit::IsStateChanged(const TcxCustomInnerTextEditPrevState& AState) {
    // Without a window there is nothing to compare. Counting that as a change keeps WMKeyDown from
    // calling DoPostKeyDown after a key that destroyed the window.
    if (!HandleAllocated()) return true;
    return GetSelStart() != AState.SelStart || GetSelLength() != AState.SelLength ||
           !AnsiSameText(GetText(), AState.Text);
}

// --- keys

void TcxCustomInnerTextEdit::KeyDown(Word& Key, TShiftState Shift) {
    // Reset for each event and set when the container consumes the key; WMKeyDown, WMChar and the
    // helper read it afterwards.
    FKeyHandled = false;
    if (TcxCustomTextEdit* C = GetContainer()) {
        C->KeyDown(Key, Shift);
        if (Key == 0) FKeyHandled = true;
    }
    if (Key != 0) TCustomEdit::KeyDown(Key, Shift);
}

void TcxCustomInnerTextEdit::KeyPress(char& Key) {
    FKeyHandled = false;
    // Tab does not enter the text. The container is still called, but with Key 0.
    if (Key == '\t') Key = 0;
    TcxCustomTextEdit* C = GetContainer();
    if (C) {
        C->KeyPress(Key);
        if (Key == 0) FKeyHandled = true;
        if (C->GetIsInplace() || C->GetPopupJustClosed()) {
            // Enter and Escape end here in an in-place editor or right after a popup closed.
            // FKeyHandled was settled above, so swallowing them here does not mark them as
            // handled.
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
    // GetKeyState is negative while the key is down: Tab is claimed for the edit, but Ctrl+Tab is
    // left to the dialog.
    if (GetKeyState(VK_CONTROL) >= 0) M.Result |= DLGC_WANTTAB;
    TcxCustomTextEdit* C = GetContainer();
    // Claiming all keys keeps a dialog from taking Enter and Escape while the editor is in place
    // or has a popup window.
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
            // The popup list sees navigation keys first. A result of 0 means it used the key, and
            // the edit then does nothing; otherwise normal handling goes on.
            if (SendMessage(List->GetHandle(), M.Msg, M.WParam, M.LParam) == 0) return;
        }
    }
    TcxCustomInnerTextEditPrevState Prev;
    SaveState(Prev);
    FKeyHandled = false;
    const TShiftState Shift = KeyDataToShiftState(M.LParam);
    TCustomEdit::WMKeyDown(M);
    Word Key = static_cast<Word>(M.WParam);
    // The follow-up is only for a key that nobody consumed and that had no effect. Left at
    // position 0 with nothing selected moves nothing and qualifies; Left at position 3 changes the
    // selection start and does not. This is why the state is saved before the base call.
    if (C && !FKeyHandled && !IsStateChanged(Prev) && Key != 0) C->DoPostKeyDown(Key, Shift);
}

void TcxCustomInnerTextEdit::WMChar(TMessage& M) {
    TcxCustomInnerTextEditPrevState Prev;
    SaveState(Prev);
    FKeyHandled = false;
    // During this call the input-method count still includes this byte, so the helper answers with
    // the saved selection. The count goes down only afterwards.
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
    // An unhandled character that changed the text or the selection ends the lookup match; a
    // handled one leaves it alone.
    if (!FKeyHandled && IsStateChanged(Prev)) C->SetLookupMatchSelected(false);
}

void TcxCustomInnerTextEdit::WMImeChar(TMessage& M) {
    const BYTE High = HIBYTE(LOWORD(M.WParam));
    const BYTE Low = LOBYTE(LOWORD(M.WParam));
    FImeLastChar = static_cast<char>(Low);
    // A double-byte character has its lead byte in the high half: under code page 932, 0x82A0
    // becomes two WM_CHAR messages, 0x82 and then 0xA0, while 0x0041 becomes one. The count must
    // be set before they are sent, because WMChar counts it down.
    FImeCharCount = High != 0 && IsDBCSLeadByte(High) ? 2 : 1;
    // Read from the edit itself: with the count above 0 the helper's getters would answer with the
    // previously saved values.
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
    // Read-only drops paste and clear here. Cut goes on and is turned into a plain copy below.
    if (ReadOnly && M.Msg != WM_CUT) return;
    const bool Saved = C->GetUserAction();
    // The container does the editing with its user-action flag set. The earlier value comes back
    // even on an exception, so nested calls leave the flag as they found it.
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
        // Claims the background as already erased, so Windows does not fill it before painting.
        Message.Result = 1;
        return;
    case WM_CONTEXTMENU:
        if (C && !C->NeedsInnerEdit()) return;
        break;
    default:
        // A press that begins an automatic drag is swallowed, so it moves neither the caret nor
        // the selection.
        if (TcxInnerEditEvents::AutoDragOnPress(C, Message.Msg)) return;
        break;
    }
    TCustomEdit::WndProc(Message);
}

void TcxCustomInnerTextEdit::WMSetFocus(TMessage& M) {
    TCustomEdit::WMSetFocus(M);
    TcxCustomTextEdit* C = GetContainer();
    if (!C || IsDestroying()) return;
    const HWND From = reinterpret_cast<HWND>(M.WParam);
    // WParam names the window that lost the focus. Focus coming from the container's own window is
    // a move inside the editor and is not reported.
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
    TcxInnerEditEvents::Click(GetContainer());
}

void TcxCustomInnerTextEdit::DblClick() {
    TCustomEdit::DblClick();
    TcxInnerEditEvents::DblClick(GetContainer());
}

void TcxCustomInnerTextEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomEdit::MouseDown(Button, Shift, X, Y);
    TcxInnerEditEvents::MouseDown(GetContainer(), this, Button, Shift, X, Y);
}

void TcxCustomInnerTextEdit::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomEdit::MouseMove(Shift, X, Y);
    TcxInnerEditEvents::MouseMove(GetContainer(), this, Shift, X, Y);
}

void TcxCustomInnerTextEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomEdit::MouseUp(Button, Shift, X, Y);
    TcxInnerEditEvents::MouseUp(GetContainer(), this, Button, Shift, X, Y);
}

bool TcxCustomInnerTextEdit::DoMouseWheel(TShiftState, int, TPoint) {
    // The container handles the wheel.
    return false;
}

void TcxCustomInnerTextEdit::CMMouseEnter(TMessage& M) {
    TCustomEdit::CMMouseEnter(M);
    TcxInnerEditEvents::MouseEnter(GetContainer(), this, M);
}

void TcxCustomInnerTextEdit::CMMouseLeave(TMessage& M) {
    TCustomEdit::CMMouseLeave(M);
    TcxInnerEditEvents::MouseLeave(GetContainer(), this, M);
}

void TcxCustomInnerTextEdit::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // The container's answer is final, also when it refuses the drop; the base class is asked only
    // when there is no container.
    if (!TcxInnerEditEvents::DragOver(GetContainer(), this, Source, X, Y, State, Accept))
        TCustomEdit::DragOver(Source, X, Y, State, Accept);
}

void TcxCustomInnerTextEdit::DragDrop(TObject* Source, int X, int Y) {
    if (!TcxInnerEditEvents::DragDrop(GetContainer(), this, Source, X, Y)) TCustomEdit::DragDrop(Source, X, Y);
}

void TcxCustomInnerTextEdit::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (TcxCustomTextEdit* C = GetContainer())
        TcxInnerEditEvents::ContextPopup(C, this, MousePos, Handled);
    else
        TCustomEdit::DoContextPopup(MousePos, Handled);
}

// --- TcxInnerEditEvents ---

void TcxInnerEditEvents::Click(TcxCustomTextEdit* C) {
    if (C) C->Click();
}

void TcxInnerEditEvents::DblClick(TcxCustomTextEdit* C) {
    if (C) C->DblClick();
}

void TcxInnerEditEvents::MouseDown(TcxCustomTextEdit* C, TControl* Inner, TMouseButton Button, TShiftState Shift,
                                   int X, int Y) {
    if (!C) return;
    // Set only while the press is passed on, so the container can tell it from a press of its own;
    // the guard clears it even when a handler throws.
    C->SetMouseDownForwarded(true);
    ScopeGuard Clear([C] { C->SetMouseDownForwarded(false); });
    // Points are relative to the inner edit and are shifted to the container's coordinates: with
    // the edit at (3, 2), a press at (10, 5) arrives as (13, 7). MouseMove, MouseUp and the drag
    // methods shift in the same way.
    C->MouseDown(Button, Shift, X + Inner->GetLeft(), Y + Inner->GetTop());
}

void TcxInnerEditEvents::MouseMove(TcxCustomTextEdit* C, TControl* Inner, TShiftState Shift, int X, int Y) {
    if (C) C->MouseMove(Shift, X + Inner->GetLeft(), Y + Inner->GetTop());
}

void TcxInnerEditEvents::MouseUp(TcxCustomTextEdit* C, TControl* Inner, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) {
    if (C) C->MouseUp(Button, Shift, X + Inner->GetLeft(), Y + Inner->GetTop());
}

void TcxInnerEditEvents::MouseEnter(TcxCustomTextEdit* C, TControl* Inner, TMessage& M) {
    if (C) C->MouseEnter(M.LParam ? reinterpret_cast<TControl*>(M.LParam) : Inner);
}

void TcxInnerEditEvents::MouseLeave(TcxCustomTextEdit* C, TControl* Inner, TMessage& M) {
    if (!C) return;
    C->MouseLeave(M.LParam ? reinterpret_cast<TControl*>(M.LParam) : Inner);
    // The pointer may have left the edit and still be over the container, so the container's state
    // is brought up to date at the cursor.
    C->UpdateStateAtCursor(true);
}

bool TcxInnerEditEvents::DragOver(TcxCustomTextEdit* C, TControl* Inner, TObject* Source, int X, int Y,
                                  TDragState State, bool& Accept) {
    if (!C) return false;
    C->DragOver(Source, X + Inner->GetLeft(), Y + Inner->GetTop(), State, Accept);
    return true;
}

bool TcxInnerEditEvents::DragDrop(TcxCustomTextEdit* C, TControl* Inner, TObject* Source, int X, int Y) {
    if (!C) return false;
    C->DragDrop(Source, X + Inner->GetLeft(), Y + Inner->GetTop());
    return true;
}

void TcxInnerEditEvents::ContextPopup(TcxCustomTextEdit* C, TControl* Inner, TPoint MousePos, bool& Handled) {
    // The point (-1, -1) marks a request from the keyboard and must arrive unshifted: with the
    // edit at (3, 2) it would turn into (2, 1), an ordinary mouse position.
    const bool FromKeyboard = MousePos.X == -1 && MousePos.Y == -1;
    const TPoint P = FromKeyboard ? MousePos : TPoint{MousePos.X + Inner->GetLeft(), MousePos.Y + Inner->GetTop()};
    C->DoContextPopup(P, Handled);
    // Set whatever the container answered, so that the edit brings up no menu of its own
    // afterwards.
    Handled = true;
}

bool TcxInnerEditEvents::AutoDragOnPress(TcxCustomTextEdit* C, UINT Msg) {
    if ((Msg != WM_LBUTTONDOWN && Msg != WM_LBUTTONDBLCLK) || !C || C->GetDragMode() != dmAutomatic ||
        C->IsDesigning())
        return false;
    // Passing false lets the drag wait until the mouse has moved, so a plain click starts none.
    C->BeginDrag(false);
    return true;
}

// --- TcxInnerEditHelperBase ---

TWinControl* TcxInnerEditHelperBase::GetControl() {
    return FControl;
}

Variant TcxInnerEditHelperBase::GetEditValue() {
    return Variant(FControl->GetText());
}

TNotifyEvent TcxInnerEditHelperBase::GetOnChange() {
    return FControl->OnChange;
}

bool TcxInnerEditHelperBase::GetReadOnly() {
    return FControl->GetReadOnly();
}

void TcxInnerEditHelperBase::SafelySetFocus() {
    const bool Saved = FControl->GetAutoSelect();
    // AutoSelect would select the whole text on gaining focus and lose the present selection, so
    // it is off for this one call.
    FControl->SetAutoSelect(false);
    ScopeGuard Restore([this, Saved] { FControl->SetAutoSelect(Saved); });
    FControl->SetFocus();
}

void TcxInnerEditHelperBase::SetParent(TWinControl* Value) {
    FControl->SetParent(Value);
}

void TcxInnerEditHelperBase::SetOnChange(const TNotifyEvent& Value) {
    FControl->OnChange = Value;
}

void TcxInnerEditHelperBase::SetReadOnly(bool Value) {
    FControl->SetReadOnly(Value);
}

void TcxInnerEditHelperBase::CopyToClipboard() {
    FControl->CopyToClipboard();
}

bool TcxInnerEditHelperBase::GetAutoSelect() {
    return FControl->GetAutoSelect();
}

TEditCharCase TcxInnerEditHelperBase::GetCharCase() {
    return FControl->GetCharCase();
}

bool TcxInnerEditHelperBase::GetHideSelection() {
    return FControl->GetHideSelection();
}

int TcxInnerEditHelperBase::GetMaxLength() {
    return FControl->GetMaxLength();
}

bool TcxInnerEditHelperBase::GetOEMConvert() {
    return FControl->GetOEMConvert();
}

int TcxInnerEditHelperBase::GetSelLength() {
    return std::abs(FControl->GetSelLength());
}

int TcxInnerEditHelperBase::GetSelStart() {
    // The lower end, whichever way the selection was made: start 5 with length -3 gives 2, and
    // GetSelLength answers 3.
    return std::min(FControl->GetSelStart(), FControl->GetSelStart() + FControl->GetSelLength());
}

AnsiString TcxInnerEditHelperBase::GetSelText() {
    return FControl->GetSelText();
}

void TcxInnerEditHelperBase::SelectAll() {
    if (FControl->HandleAllocated()) FControl->SelectAll();
}

void TcxInnerEditHelperBase::SetAutoSelect(bool Value) {
    FControl->SetAutoSelect(Value);
}

void TcxInnerEditHelperBase::SetCharCase(TEditCharCase Value) {
    FControl->SetCharCase(Value);
}

void TcxInnerEditHelperBase::SetHideSelection(bool Value) {
    FControl->SetHideSelection(Value);
}

void TcxInnerEditHelperBase::SetMaxLength(int Value) {
    FControl->SetMaxLength(Value);
}

void TcxInnerEditHelperBase::SetOEMConvert(bool Value) {
    FControl->SetOEMConvert(Value);
}

void TcxInnerEditHelperBase::SetSelLength(int Value) {
    if (!FControl->HandleAllocated()) return;
    // Counted from the start the editor reads, the selection's lower end:
    // a selection made leftwards is anchored at its other end.
    const int Start = GetSelStart();
    if (FControl->GetSelStart() != Start) FControl->SetSelStart(Start);
    FControl->SetSelLength(Value);
}

void TcxInnerEditHelperBase::SetSelStart(int Value) {
    if (FControl->HandleAllocated()) FControl->SetSelStart(Value);
}

void TcxInnerEditHelperBase::SetSelText(const AnsiString& Value) {
    FControl->SetSelText(Value);
}

// --- TcxCustomInnerTextEditHelper ---

TcxCustomInnerTextEditHelper::TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* AEdit)
    : TcxInnerEditHelperBase(AEdit), FEdit(AEdit) {}

TcxContainer* TcxCustomInnerTextEditHelper::GetControlContainer() {
    return FEdit->GetContainer();
}

void TcxCustomInnerTextEditHelper::LockBounds(bool ALock) {
    FEdit->LockBounds(ALock);
}

void TcxCustomInnerTextEditHelper::SetEditValue(const Variant& Value) {
    const AnsiString Text = VarToStr(Value);
    // Compared before SetText replaces the text. At design time a real change is reported by
    // calling Change here; at run time this method adds no such call.
    const bool Changed = FEdit->GetText() != Text;
    FEdit->SetText(Text);
    if (Changed && FEdit->IsDesigning()) FEdit->Change();
}

TAlignment TcxCustomInnerTextEditHelper::GetAlignment() {
    return FEdit->GetAlignment();
}

bool TcxCustomInnerTextEditHelper::GetEchoMode() {
    return FEdit->GetEchoPassword();
}

char TcxCustomInnerTextEditHelper::GetImeLastChar() {
    // The trail byte is offered only while two bytes are still due, that is during the handling of
    // the lead byte. For 0x82A0 the first WM_CHAR sees 0xA0 here and the second, with the count at
    // 1, sees 0.
    return FEdit->GetImeCharCount() == 2 ? FEdit->GetImeLastChar() : '\0';
}

bool TcxCustomInnerTextEditHelper::GetKeyHandled() {
    return FEdit->GetKeyHandled();
}

int TcxCustomInnerTextEditHelper::GetSelLength() {
    // While a composed character is arriving byte by byte, callers get the selection from before
    // the composition and not the edit's passing state.
    return FEdit->GetImeCharCount() > 0 ? SavedSelLength : TcxInnerEditHelperBase::GetSelLength();
}

int TcxCustomInnerTextEditHelper::GetSelStart() {
    return FEdit->GetImeCharCount() > 0 ? SavedSelStart : TcxInnerEditHelperBase::GetSelStart();
}

void TcxCustomInnerTextEditHelper::SetAlignment(TAlignment Value) {
    TcxCustomTextEdit* C = FEdit->GetContainer();
    // Left alignment while editing overrides the requested value; without a container the value is
    // used as given.
    if (C && C->GetActiveProperties()->GetUseLeftAlignmentOnEditing()) Value = taLeftJustify;
    FEdit->SetAlignment(Value);
}

void TcxCustomInnerTextEditHelper::SetEchoMode(bool Value) {
    FEdit->SetEchoPassword(Value);
}

void TcxCustomInnerTextEditHelper::SetKeyHandled(bool Value) {
    FEdit->SetKeyHandled(Value);
}

void TcxCustomInnerTextEditHelper::SetSelLength(int Value) {
    // During a composition the value is only stored. WMChar applies it after the last byte, and
    // only when a lookup match is selected.
    if (FEdit->HandleAllocated() && FEdit->GetImeCharCount() > 0)
        SavedSelLength = Value;
    else
        TcxInnerEditHelperBase::SetSelLength(Value);
}

void TcxCustomInnerTextEditHelper::SetSelStart(int Value) {
    // Held back like the length. A caller that sets both should set the start first, since setting
    // it on the edit collapses the selection.
    if (FEdit->HandleAllocated() && FEdit->GetImeCharCount() > 0)
        SavedSelStart = Value;
    else
        TcxInnerEditHelperBase::SetSelStart(Value);
}
