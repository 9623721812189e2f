// The editor base's life around its owner: the inner edit, in-place
// activation and the kept edit data, focus, size, the mouse outside the
// value cycle (double clicks, leaving, the wheel) and the clipboard messages.
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditUtils.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"

#include <memory>

// --- edit data ---

TcxCustomEditData::~TcxCustomEditData() {
    // Activate may have given the editor other data since, so its pointer is reset only while it
    // still refers to this object.
    if (FEdit && FEdit->FEditData == this) FEdit->FEditData = nullptr;
}

// With the editor attached, the reset happens at once and the flag drops back to false. Otherwise
// FCleared stays true and the next Activate does the reset, so a clear requested between
// activations is not lost.
void TcxCustomEditData::Clear() {
    FCleared = true;
    if (FEdit && FEdit->FEditData == this) {
        FEdit->ResetEditData();
        FCleared = false;
    }
}

// --- inner edit ---

IcxCustomInnerEdit* TcxCustomEdit::CreateInnerEdit() {
    const TComponentMeta* C = GetInnerEditClass();
    if (!C) return nullptr;
    // The editor becomes the owner, so a control that passes the interface check needs no delete
    // here.
    TComponent* Control = C->Create(this);
    void* Intf = nullptr;
    // A class that is no inner edit would never be reached again: free it now.
    if (!Control->GetInterface(IcxCustomInnerEdit::IID(), Intf) || !Intf) {
        delete Control;
        return nullptr;
    }
    // Not counted: the control is the editor's component and lives as long.
    return static_cast<IcxCustomInnerEdit*>(Intf);
}

bool TcxCustomEdit::IsInnerEditMissing() {
    // An editor whose GetInnerEditClass returns null is not missing anything: without an inner
    // edit it still yields false unless it is being destroyed.
    return GetIsContainerDestroying() || IsDestroying() || (GetInnerEditClass() && !FInnerEdit);
}

// FInnerEdit must already be set. From here on, changes in the inner control reach the virtual
// ChangeHandler through InnerEditChanged.
void TcxCustomEdit::InitializeInnerEdit() {
    FInnerEdit->SetParent(this);
    FInnerEdit->SetOnChange(TNotifyEvent(this, &TcxCustomEdit::InnerEditChanged));
    FInnerEdit->GetControl()->SetParentShowHint(false);
}

void TcxCustomEdit::ChangeHandler(TObject*) {
    // Focus is what tells typing from a change made by code: an unfocused editor still fires its
    // change, but is not marked as modified by the user.
    if (Focused()) SetUserModified(true);
    DoChange();
}

void TcxCustomEdit::AdjustInnerEditPosition(int) {
    if (!FInnerEdit) return;
    // This base version ignores the needed height and gives the inner control the whole client
    // rectangle; descendants that want it placed by height override the method.
    FInnerEdit->GetControl()->SetBoundsRect(GetViewInfo()->ClientRect);
    TRect R = GetClientRect();
    AlignControls(nullptr, R);
}

void TcxCustomEdit::HookInnerEditWndProc() {
    // A second hook would save InnerEditWndProc as the procedure to forward to, and the first
    // message would then recurse without end.
    if (!FInnerEdit || FInnerEditHooked) return;
    FSavedInnerEditWndProc = FInnerEdit->GetControl()->GetWindowProc();
    FInnerEdit->GetControl()->SetWindowProc(TWndMethod(this, &TcxCustomEdit::InnerEditWndProc));
    FInnerEditHooked = true;
}

void TcxCustomEdit::UnhookInnerEditWndProc() {
    if (!FInnerEditHooked) return;
    FInnerEditHooked = false;
    if (FInnerEdit) FInnerEdit->GetControl()->SetWindowProc(FSavedInnerEditWndProc);
}

void TcxCustomEdit::InnerEditWndProc(TMessage& Message) {
    if (FSavedInnerEditWndProc) FSavedInnerEditWndProc(Message);
}

void TcxCustomEdit::FocusInnerControl() {
    if (FInnerEdit && FInnerEdit->GetControl()->CanFocus())
        FInnerEdit->SafelySetFocus();
    else
        TcxContainer::FocusInnerControl();
}

void TcxCustomEdit::CreateHandle() {
    TcxContainer::CreateHandle();
    // The editor may hold the focus itself by the time its window exists, so the focus is handed
    // on to the inner control here.
    if (FInnerEdit && Focused() && FInnerEdit->GetControl()->CanFocus()) FInnerEdit->SafelySetFocus();
}

bool TcxCustomEdit::IsActiveControl() {
    if (Focused()) return true;
    TCustomForm* F = GetParentForm(this);
    if (!F) return false;
    TWinControl* A = F->GetActiveControl();
    // A form remembers its active control even while another window has the focus, so this can be
    // true when Focused() is false.
    return A && (A == this || (FInnerEdit && A == FInnerEdit->GetControl()));
}

void TcxCustomEdit::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AFocused) {
    GetActiveProperties()->PrepareDisplayValue(AEditValue, DisplayValue, AFocused);
}

// --- size ---

void TcxCustomEdit::GetEditSizeProperties(TcxEditSizeProperties& P) {
    P.MaxLineCount = 1;
    P.Width = GetWidth();
}

bool TcxCustomEdit::GetNeededSize(TSize& Size, TRect& ClientExtent) {
    // Measuring needs a window. On false, Size and ClientExtent are left as the caller set them,
    // which is why callers must test the result.
    if (!HandleAllocated() || IsDestroying()) return false;
    std::unique_ptr<TcxCustomEditViewData> D(CreateViewData());
    InitializeViewData(D.get());
    D->GetClientExtent(GetViewInfo(), ClientExtent);
    TcxEditSizeProperties P;
    GetEditSizeProperties(P);
    D->GetEditSize(GetCanvas(), GetEditValue(), Size, P);
    return true;
}

void TcxCustomEdit::AdjustInnerControl() {
    // SetBounds below can bring control back here; the flag makes such a nested call return at
    // once, and the guard clears it even if an exception passes through.
    if (FAdjustingSize) return;
    TSize Size{};
    TRect Extent{};
    if (!GetNeededSize(Size, Extent)) return;
    FAdjustingSize = true;
    ScopeGuard Done([this] { FAdjustingSize = false; });
    if (GetAutoSize() && CanAutoSize() && !FIsInplace) {
        const int W = CanAutoWidth() ? Size.cx : GetWidth();
        if (W != GetWidth() || Size.cy != GetHeight()) SetBounds(GetLeft(), GetTop(), W, Size.cy);
    }
    // Extent holds border widths, not coordinates. A needed height of 21 with 3 above and 3 below
    // leaves 15 for the content.
    if (FInnerEdit) AdjustInnerEditPosition(Size.cy - Extent.Top - Extent.Bottom);
}

bool TcxCustomEdit::CanResize(int& NewWidth, int& NewHeight) {
    if (!TcxContainer::CanResize(NewWidth, NewHeight)) return false;
    // With auto height the requested height is replaced by the needed one, while the width stays
    // as asked. In-place editors and those still loading keep the size they are given.
    if (GetAutoSize() && !FIsInplace && !IsLoading() && CanAutoSize()) {
        TSize Size{};
        TRect Extent{};
        if (GetNeededSize(Size, Extent)) NewHeight = Size.cy;
    }
    return true;
}

void TcxCustomEdit::SetAutoSize(bool Value) {
    if (FIsInplace || Value == GetAutoSize()) return;
    // The inherited setter has to run first, since AdjustInnerControl resizes only when
    // GetAutoSize() already returns true.
    TcxContainer::SetAutoSize(Value);
    if (Value) {
        AdjustInnerControl();
        UpdateStateAtCursor(false);
    }
}

void TcxCustomEdit::CMShowingChanged(TMessage& M) {
    TcxContainer::CMShowingChanged(M);
    if (GetShowing()) AdjustInnerControl();
}

TRect TcxCustomEdit::GetVisibleBounds() {
    TRect R;
    GetEditVisibleBounds(GetViewInfo(), TRect{0, 0, GetWidth(), GetHeight()}, R);
    return R;
}

// --- focus ---

void TcxCustomEdit::FocusChanged() {
    if (IsDestroying() || GetIsContainerDestroying() || FFocusingForError) return;
    // While WM_KILLFOCUS runs, the question is where the focus is going: a move into the editor's
    // own inner control counts as keeping it, so no focus change is reported.
    const bool HasFocus = FLosingFocus ? (FInnerEdit && FInnerEdit->GetControl()->HandleAllocated() &&
                                          FFocusTarget == FInnerEdit->GetControl()->GetHandle())
                                       : Focused();
    // An inactive application counts as unfocused, and the block below runs only on a real
    // transition, not on every call.
    const bool Now = HasFocus && Application && Application->GetActive();
    if (Now != FFocusedActive) {
        FFocusedActive = Now;
        TcxContainer::FocusChanged();
        UpdateDrawValue();
    }
    // A modal form that closes with a result keeps what the user typed last,
    // silently: its caller reads the value after the form is gone.
    TCustomForm* F = GetParentForm(this);
    if (F && F->GetFormState().Contains(fsModal) && !F->GetVisible() && F->GetModalResult() != mrNone &&
        F->GetModalResult() != mrCancel)
        ValidateEdit(false);
}

// --- in-place activation ---

void TcxCustomEdit::Activate(TcxCustomEditData*& AEditData) {
    // The data is handed back through the reference for the caller to keep and free. When
    // GetEditDataClass returns null, the editor works without any.
    if (!AEditData) {
        if (TcxCustomEditDataFactory Make = GetEditDataClass()) {
            AEditData = Make(this);
            AEditData->FCleared = true;
        }
    }
    // Going from one cell's data to another's, the old data must forget this editor, or clearing
    // it later would still point here.
    if (FEditData && FEditData != AEditData && FEditData->FEdit == this) FEditData->FEdit = nullptr;
    FEditData = AEditData;
    if (FEditData) {
        FEditData->FEdit = this;
        if (FEditData->FCleared) {
            ResetEditData();
            FEditData->FCleared = false;
        }
    }
    SetVisible(true);
    if (HandleAllocated() && CanFocus()) {
        SetFocus();
        if (GetActiveProperties()->GetAutoSelect()) SelectAll();
    }
    SynchronizeDisplayValue();
    // Cleared last, because ChangeHandler marks a focused editor as modified by the user, and
    // showing the value may raise such a change.
    SetModifiedFlag(false);
}

void TcxCustomEdit::ActivateByKey(char Key, TcxCustomEditData*& AEditData) {
    // Hooked before activation, so messages sent to the inner control during it already pass
    // through InnerEditWndProc; the guard unhooks on every way out.
    HookInnerEditWndProc();
    ScopeGuard Unhook([this] { UnhookInnerEditWndProc(); });
    Activate(AEditData);
    // The key that opened the cell is its first character; with an inner
    // edit that control has the focus and takes it.
    if (SendActivationKey(Key)) {
        TWinControl* Target = FInnerEdit ? FInnerEdit->GetControl() : this;
        // SendMessage returns only after the character is handled, so the hook is still in place.
        // The cast stops sign extension: character 0xE9 arrives as 233, not as a negative number.
        SendMessage(Target->GetHandle(), WM_CHAR, static_cast<unsigned char>(Key), 0);
    }
}

void TcxCustomEdit::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
    Activate(AEditData);
    TPoint P{X, Y};
    // X and Y come in the parent's client coordinates. For a borderless editor at 100, 40 in its
    // parent, the point 110, 45 becomes 10, 5.
    if (GetParent()) P = ScreenToClient(GetParent()->ClientToScreen(P));
    // Each coordinate is packed into 16 bits with its sign kept, so -3 travels as 0xFFFD.
    const LPARAM Pos =
        MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(P.X)), static_cast<WORD>(static_cast<SHORT>(P.Y)));
    if (Shift.Contains(ssLeft)) {
        // The press is replayed synchronously, so any mouse capture it takes is already in place
        // when the next statement checks for it.
        SendMessage(GetHandle(), WM_LBUTTONDOWN, ShiftStateToMouseKeys(Shift), Pos);
        // The press that opened the cell is over unless the button is still held.
        if (GetCapture() == GetHandle() && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) ReleaseCapture();
    } else
        SendMessage(GetHandle(), WM_LBUTTONUP, ShiftStateToMouseKeys(Shift), Pos);
    FDblClickTimer->SetEnabled(true);
}

void TcxCustomEdit::DblClickTimerTick(TObject*) {
    // Switching itself off makes the timer fire once per mouse activation.
    FDblClickTimer->SetEnabled(false);
}

// --- mouse ---

void TcxCustomEdit::DblClick() {
    const TPoint P = ScreenToClient(GetMouseCursorPos());
    if (GetButtonAt(P) >= 0) {
        // A quick second press on an edit button is another press, not a
        // double click of the editor.
        TShiftState Shift = GetCurrentShiftState();
        // The left button may already be up when the live state is read, so it is added to make
        // this look like a real press.
        Shift.Include(ssLeft);
        MouseDown(mbLeft, Shift, P.X, P.Y);
        Click();
        return;
    }
    TcxContainer::DblClick();
}

void TcxCustomEdit::MouseLeave(TControl* AControl) {
    TcxContainer::MouseLeave(AControl);
    TcxCustomEditViewInfo* V = GetViewInfo();
    for (int I = 0; I < V->GetButtonCount(); ++I) {
        TcxEditButtonViewInfo* B = V->GetButton(I);
        // Only hot buttons go back to normal; a pressed or disabled one keeps its state. Just the
        // changed button's rectangle is repainted.
        if (B->State != ebsHotState) continue;
        B->State = ebsNormalState;
        if (HandleAllocated()) ::InvalidateRect(GetHandle(), &B->VisibleBounds, FALSE);
    }
    V->HotButton = -1;
}

void TcxCustomEdit::UpdateHotTrack() {
    if (!HandleAllocated() || IsDestroying()) return;
    // Replays the current cursor position as a mouse event with no button, so hot states can be
    // updated without the mouse moving.
    RefreshContainer(ScreenToClient(GetMouseCursorPos()), 0, GetCurrentShiftState(), true);
}

bool TcxCustomEdit::CanHandleMouseWheel(TShiftState Shift) {
    // In place, the wheel is refused unless the properties ask for it or Ctrl is held; a
    // stand-alone editor accepts it regardless.
    return !FIsInplace || GetActiveProperties()->GetWheelFlag() || Shift.Contains(ssCtrl);
}

// --- actions ---

bool TcxCustomEdit::ExecuteAction(TBasicAction* Action) {
    // The data binding is asked only when the container did not handle the action.
    return TcxContainer::ExecuteAction(Action) || (FDataBinding && FDataBinding->ExecuteAction(Action));
}

bool TcxCustomEdit::UpdateAction(TBasicAction* Action) {
    return TcxContainer::UpdateAction(Action) || (FDataBinding && FDataBinding->UpdateAction(Action));
}

// --- clipboard ---

void TcxCustomEdit::ClipboardMessage(TMessage& Message) {
    const bool ReadOnly = GetActiveProperties()->GetReadOnly();
    switch (Message.Msg) {
    case WM_CUT: {
        // The previous value is restored rather than false, so a cut made inside another user
        // action does not end that action's flag.
        const bool Saved = std::exchange(FUserAction, true);
        ScopeGuard Restore([&] { FUserAction = Saved; });
        // A read-only editor still puts the text on the clipboard but removes nothing, whereas a
        // paste is dropped altogether.
        if (ReadOnly)
            CopyToClipboard();
        else
            CutToClipboard();
        break;
    }
    case WM_COPY:
        CopyToClipboard();
        break;
    case WM_PASTE:
        if (!ReadOnly) {
            const bool Saved = std::exchange(FUserAction, true);
            ScopeGuard Restore([&] { FUserAction = Saved; });
            PasteFromClipboard();
        }
        break;
    default:
        break;
    }
    Message.Result = 0;
}
