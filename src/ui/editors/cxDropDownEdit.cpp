#include "ui/editors/cxDropDownEdit.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"
#include "ui/data/cxVariants.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/foundation/cxContainerStyle.h"

namespace {

// Keys of several fields are arrays and a key may be of another type than
// the last one: telling them apart must not raise.
bool KeyMoved(const Variant& AOld, const Variant& ANew) {
    return VarIsNull(AOld) != VarIsNull(ANew) || !VariantsEqual(AOld, ANew);
}

TcxCustomEditPopupWindow* MakeEditPopupWindow(TControl* AOwnerControl) {
    return new TcxCustomEditPopupWindow(AOwnerControl);
}

TcxCustomEditData* MakeDropDownEditData(TcxCustomEdit* AEdit) {
    return new TcxCustomDropDownEditData(AEdit);
}

// The key types a character: space, digits, letters, the punctuation keys.
bool IsCharacterKey(Word Key) {
    return Key == VK_SPACE || (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z') ||
           (Key >= VK_NUMPAD0 && Key <= VK_DIVIDE) || (Key >= 0xBA && Key <= 0xE2);
}

// Pending show requests of a popup that is not to open any more.
void RemoveShowMessages(TcxCustomEditPopupWindow* W) {
    if (!W || !W->HandleAllocated()) return;
    MSG M{};
    while (PeekMessage(&M, W->GetHandle(), CM_SHOWPOPUPWINDOW, CM_SHOWPOPUPWINDOW, PM_REMOVE)) {
    }
}

} // namespace

// --- properties

TcxCustomDropDownEditProperties::TcxCustomDropDownEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner) {
    auto* B = static_cast<TcxEditButton*>(GetButtons()->Add());
    B->SetKind(bkDown);
}

void TcxCustomDropDownEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomDropDownEditProperties*>(Source);
    if (!S) {
        TcxCustomMaskEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomMaskEditProperties::Assign(Source);
    SetButtonGlyph(S->GetButtonGlyph());
    FImmediateDropDown = S->FImmediateDropDown;
    FImmediatePopup = S->FImmediatePopup;
    SetPopupAlignment(S->FPopupAlignment);
    FPopupAutoSize = S->FPopupAutoSize;
    SetPopupClientEdge(S->FPopupClientEdge);
    SetPopupMinHeight(S->FPopupMinHeight);
    SetPopupMinWidth(S->FPopupMinWidth);
    SetPopupHeight(S->FPopupHeight);
    SetPopupSizeable(S->FPopupSizeable);
    SetPopupSysPanelStyle(S->FPopupSysPanelStyle);
    SetPopupWidth(S->FPopupWidth);
    OnCloseQuery = S->OnCloseQuery;
    OnCloseUp = S->OnCloseUp;
    OnInitPopup = S->OnInitPopup;
    OnPopup = S->OnPopup;
}

TcxEditButton* TcxCustomDropDownEditProperties::GetGlyphButton() {
    // The buttons may have been cleared or cut down by the user of the editor.
    const int Index = GetGlyphButtonIndex();
    return Index >= 0 && Index < GetButtons()->GetCount() ? GetButtons()->GetItem(Index) : nullptr;
}

void TcxCustomDropDownEditProperties::CheckButtonKind() {
    TcxEditButton* B = GetGlyphButton();
    if (!B) return;
    const bool Usable = B->HasGlyph() && !B->GetGlyph()->GetEmpty();
    if (Usable && B->GetKind() != bkGlyph)
        B->SetKind(bkGlyph);
    else if (!Usable && B->GetKind() == bkGlyph)
        B->SetKind(bkDown);
}

void TcxCustomDropDownEditProperties::Changed() {
    if (!FChanging) {
        FChanging = true;
        ScopeGuard Clear([this] { FChanging = false; });
        CheckButtonKind();
    }
    TcxCustomMaskEditProperties::Changed();
}

const TComponentMeta* TcxCustomDropDownEditProperties::GetContainerClass() {
    return TcxCustomDropDownEdit::ClassRef();
}

TcxCustomTextEditViewData* TcxCustomDropDownEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                          bool AIsInplace) {
    return new TcxCustomDropDownEditViewData(this, AStyle, AIsInplace);
}

TcxEditPopupWindowFactory TcxCustomDropDownEditProperties::GetPopupWindowClass() {
    return &MakeEditPopupWindow;
}

TBitmap* TcxCustomDropDownEditProperties::GetButtonGlyph() {
    TcxEditButton* B = GetGlyphButton();
    return B ? B->GetGlyph() : nullptr;
}

void TcxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* Value) {
    TcxEditButton* B = GetGlyphButton();
    if (!B) return;
    B->SetGlyph(Value);
    CheckButtonKind();
}

void TcxCustomDropDownEditProperties::SetPopupHeight(int Value) {
    FPopupHeight = std::max(Value, FPopupMinHeight);
}

void TcxCustomDropDownEditProperties::SetPopupMinHeight(int Value) {
    FPopupMinHeight = std::max(Value, 0);
    SetPopupHeight(FPopupHeight);
}

void TcxCustomDropDownEditProperties::SetPopupMinWidth(int Value) {
    FPopupMinWidth = std::max(Value, 0);
    SetPopupWidth(FPopupWidth);
}

void TcxCustomDropDownEditProperties::SetPopupWidth(int Value) {
    FPopupWidth = Value <= 0 ? 0 : std::max(Value, FPopupMinWidth);
}

// --- view data

bool TcxCustomDropDownEditViewData::CanPressButton(TcxCustomEditViewInfo* AViewInfo, int AButtonIndex) {
    // While the popup is open under the mouse, its own closing takes the click.
    auto* P = dynamic_cast<TcxCustomDropDownEditProperties*>(Properties);
    if (IsHotAndPopup && P && AButtonIndex == P->GetDropDownButtonIndex()) return false;
    return TcxCustomTextEditViewData::CanPressButton(AViewInfo, AButtonIndex);
}

void TcxCustomDropDownEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P,
                                              TMouseButton AButton, TShiftState AShift,
                                              TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TcxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* V = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
    if (!V) return;
    V->PopupOpen = IsPopupOpen;
    auto* TextEdit = dynamic_cast<TcxCustomTextEdit*>(Edit);
    const bool MatchShown = TextEdit && TextEdit->GetLookupMatchSelected() && GetProperties()->GetFixedListSelection();
    V->InvertedSelection = !IsInplace && GetProperties()->GetEditingStyle() == tesFixedList && Focused &&
                           !V->Transparent && !IsPopupOpen && !MatchShown;
}

// --- the popup's look-and-feel

TcxEditPopupControlLookAndFeel::TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* AEdit)
    : TcxLookAndFeel(AEdit), FEdit(AEdit) {}

TcxLookAndFeelKind TcxEditPopupControlLookAndFeel::GetActiveKind() {
    if (!FEdit) return TcxLookAndFeel::GetActiveKind();
    if (FEdit->GetIsInplace()) return FEdit->GetStyle()->GetLookAndFeel()->GetKind();
    TcxCustomEditViewInfo* V = FEdit->GetViewInfo();
    if (!V || V->GetButtonCount() == 0) return lfStandard;
    switch (V->GetButton(0)->Style) {
    case btsFlat:
    case btsSimple:
    case btsHotFlat:
        return lfFlat;
    case btsUltraFlat:
        return lfUltraFlat;
    default:
        return lfStandard;
    }
}

bool TcxEditPopupControlLookAndFeel::GetActiveNativeStyle() {
    if (!FEdit) return TcxLookAndFeel::GetActiveNativeStyle();
    TcxCustomEditViewInfo* V = FEdit->GetViewInfo();
    return V && V->NativeStyle;
}

void TcxEditPopupControlLookAndFeel::EditStyleChanged() {
    TcxLookAndFeelValues Values;
    if (GetActiveKind() != GetKind()) Values.Include(lfvKind);
    if (GetActiveNativeStyle() != GetNativeStyle()) Values.Include(lfvNativeStyle);
    Changed(Values);
}

// --- inner edit

void TcxCustomDropDownInnerEdit::KeyUp(Word& Key, TShiftState Shift) {
    const bool AltAlone = Key == VK_MENU && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl);
    TcxCustomInnerTextEdit::KeyUp(Key, Shift);
    if (!AltAlone || !HandleAllocated()) return;
    MSG M{};
    while (PeekMessage(&M, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {
    }
}

void TcxCustomDropDownInnerEdit::WndProc(TMessage& Message) {
    if (Message.Msg == CM_HINTSHOW) {
        auto* E = dynamic_cast<TcxCustomDropDownEdit*>(GetContainer());
        Message.Result = E && E->HasPopupWindow() ? 1 : 0;
        if (Message.Result) return;
    }
    TcxCustomInnerTextEdit::WndProc(Message);
}

// --- the editor

TcxCustomDropDownEdit::TcxCustomDropDownEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomMaskEdit(AOwner, APropertiesClass),
      FPopupControlsLookAndFeel(new TcxEditPopupControlLookAndFeel(this)) {
    FPopupControlsLookAndFeel->OnChanged = [this](TcxLookAndFeel*, TcxLookAndFeelValues) {
        PopupControlsLookAndFeelChanged();
    };
    if (!IsDesigning()) CreatePopupWindow();
}

TcxCustomDropDownEdit::~TcxCustomDropDownEdit() {
    FDestroying = true;
    DestroyPopupWindow();
    FPopupControlsLookAndFeel->OnChanged = nullptr;
    FPopupControlsLookAndFeel->EditDestroying();
    delete FPopupControlsLookAndFeel;
}

void TcxCustomDropDownEdit::DestroyPopupWindow() {
    if (!FPopupWindow) return;
    FPopupWindow->OnClosed = nullptr;
    FPopupWindow->OnShowed = nullptr;
    FPopupWindow->OnCloseQuery = nullptr;
    FPopupWindow->ClosePopup(false);
    delete FPopupWindow;
    FPopupWindow = nullptr;
}

void TcxCustomDropDownEdit::BeforeDestruction() {
    FDestroying = true;
    if (IcxTextEditLookupData* L = GetLookupDataIntf()) L->BeforeOwnerDestroy();
    TcxCustomMaskEdit::BeforeDestruction();
}

void TcxCustomDropDownEdit::CreateHandle() {
    TcxCustomMaskEdit::CreateHandle();
    if (FPopupWindow) PlaceLookupList();
}

void TcxCustomDropDownEdit::CreatePopupWindow() {
    FPopupWindow = GetDropDownProperties()->GetPopupWindowClass()(this);
    FPopupWindow->SetCaptureFocus(GetDropDownProperties()->PopupTakesFocus());
    FPopupWindow->SetTopMost(!GetIsInplace());
    FPopupWindow->SetBiDiMode(GetBiDiMode());
    FPopupWindow->OnCloseQuery = TCloseQueryEvent(this, &TcxCustomDropDownEdit::CloseQueryHandler);
    FPopupWindow->OnClosed = TNotifyEvent(this, &TcxCustomDropDownEdit::PopupWindowClosed);
    FPopupWindow->OnShowed = TNotifyEvent(this, &TcxCustomDropDownEdit::PopupWindowShowed);
}

bool TcxCustomDropDownEdit::HasPopupWindow() {
    return FPopupWindow && FPopupWindow->IsShown();
}

void TcxCustomDropDownEdit::SetDroppedDown(bool Value) {
    if (Value == HasPopupWindow()) return;
    if (Value)
        DropDown();
    else
        CloseUp(false);
}

bool TcxCustomDropDownEdit::DoCloseQuery() {
    bool CanClose = true;
    if (GetDropDownProperties()->OnCloseQuery) GetDropDownProperties()->OnCloseQuery(this, CanClose);
    return CanClose;
}

void TcxCustomDropDownEdit::DoInitPopup() {
    if (GetDropDownProperties()->OnInitPopup) GetDropDownProperties()->OnInitPopup(this);
}

void TcxCustomDropDownEdit::DoPopup() {
    if (GetDropDownProperties()->OnPopup) GetDropDownProperties()->OnPopup(this);
}

void TcxCustomDropDownEdit::GetPopupContentSize(TSize& ASize) {
    (void)ASize;
    throw EAbstractError("Abstract Error");
}

TWinControl* TcxCustomDropDownEdit::GetPopupFocusedControl() {
    IcxTextEditLookupData* L = GetLookupDataIntf();
    TcxCustomDropDownEditProperties* P = GetDropDownProperties();
    if (L && P->IsLookupListInPopup() && P->PopupTakesFocus())
        if (TWinControl* List = L->GetList()) return List;
    return GetInnerEditControl();
}

void TcxCustomDropDownEdit::PlaceLookupList() {
    IcxTextEditLookupData* L = GetLookupDataIntf();
    if (L && !IsDesigning() && GetDropDownProperties()->IsLookupListInPopup()) L->DropDown(FPopupWindow);
}

void TcxCustomDropDownEdit::PositionPopupContent(const TRect& AClientRect) {
    if (IcxTextEditLookupData* L = GetLookupDataIntf()) L->PositionList(AClientRect);
}

void TcxCustomDropDownEdit::SetupPopupWindowProperties() {
    TcxCustomDropDownEditProperties* P = GetDropDownProperties();
    TcxCustomEditPopupWindow* W = FPopupWindow;
    W->OwnerParent = GetParent();
    switch (P->GetPopupAlignment()) {
    case taCenter:
        W->AlignHorz = 1;
        break;
    case taRightJustify:
        W->AlignHorz = 2;
        break;
    default:
        W->AlignHorz = 0;
        break;
    }
    W->SetClientEdge(P->GetPopupClientEdge());
    W->MinHeight = P->GetPopupMinHeight();
    W->MinWidth = P->GetPopupMinWidth();
    W->PopupAutoSize = P->GetPopupAutoSize();
    W->SetSizeable(P->GetPopupSizeable());
    W->SetSysPanelStyle(P->GetPopupSysPanelStyle());
    auto* Data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
    if (GetIsInplace() && P->GetPopupSizeable() && Data) {
        W->PopupWidth = Data->Width;
        W->PopupHeight = Data->Height;
    } else {
        W->PopupWidth = P->GetPopupWidth();
        W->PopupHeight = P->GetPopupHeight();
    }
    W->SetBorderStyle(GetViewInfo()->PopupBorderStyle);
    W->SetNativeStyle(GetViewInfo()->NativeStyle);
    W->SetShadow(GetStyle()->GetShadow());
}

void TcxCustomDropDownEdit::SetupPopupWindow() {
    TcxCustomEditPopupWindow* W = FPopupWindow;
    W->SetCaptureFocus(GetDropDownProperties()->PopupTakesFocus());
    PlaceLookupList();
    SetupPopupWindowProperties();
    W->CalculateSize();
    TPoint Pos;
    W->CalculatePosition(Pos);
    W->SetBounds(Pos.X, Pos.Y, W->GetWidth(), W->GetHeight());
    W->CalculateViewInfo();
    PositionPopupContent(W->GetContentRect());
    W->DrawShadow();
    if (TCustomForm* F = GetParentForm(this)) {
        W->SetAlphaBlend(F->GetAlphaBlend());
        W->SetAlphaBlendValue(F->GetAlphaBlendValue());
        W->SetTransparentColor(F->GetTransparentColor());
        W->SetTransparentColorValue(F->GetTransparentColorValue());
    }
}

void TcxCustomDropDownEdit::DropDown() {
    // A closing click whose press never came here must not hold back a
    // later one.
    if (FPopupWindow) FPopupWindow->SetJustClosed(false);
    DoInitPopup();
    if (!CanDropDown() || !FPopupWindow) return;
    if (IcxTextEditLookupData* L = GetLookupDataIntf()) L->BeforeListShow();
    SetupPopupWindow();
    FPopupWindow->HandleNeeded();
    PostMessage(FPopupWindow->GetHandle(), CM_SHOWPOPUPWINDOW, reinterpret_cast<WPARAM>(GetPopupFocusedControl()), 0);
}

void TcxCustomDropDownEdit::CloseUp(bool AAccept) {
    if (!HasPopupWindow()) return;
    {
        LockChangeEvents(true);
        ScopeGuard Unlock([this] { LockChangeEvents(false, true); });
        if (AAccept) {
            if (IcxTextEditLookupData* L = GetLookupDataIntf()) {
                const Variant Old = L->GetCurrentKey();
                LockClickEvent(true);
                {
                    ScopeGuard UnlockClick([this] { LockClickEvent(false); });
                    L->SelectListItem();
                }
                if (GetModified() && KeyMoved(Old, L->GetCurrentKey())) ModifiedAndClick();
            }
            TcxCustomDropDownEditProperties* P = GetDropDownProperties();
            if (!P->PostsValueAfterPopupClosed() && P->ImmediatePost && GetModified() && !IsDesigning())
                WriteEditValue(true);
        }
    }
    FPopupWindow->ClosePopup(false);
}

void TcxCustomDropDownEdit::PopupWindowShowed(TObject*) {
    UpdateStateAtCursor(false);
    FPopupWindow->CalculateViewInfo();
    PositionPopupContent(FPopupWindow->GetContentRect());
    // The content was laid out while hidden: it paints anew now it shows.
    if (FPopupWindow->HandleAllocated())
        RedrawWindow(FPopupWindow->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
    DoPopup();
    UpdateDrawValue();
    IcxTextEditLookupData* L = GetLookupDataIntf();
    TcxCustomDropDownEditProperties* P = GetDropDownProperties();
    if (L && GetLookupMatchSelected() && P->GetImmediateDropDown() && P->PopupTakesFocus()) {
        AnsiString Text;
        GetDisplayText(Text);
        L->AfterListShow(Text.substr(0, static_cast<std::size_t>(std::clamp(GetSelStart(), 0, int(Text.size())))));
    }
}

void TcxCustomDropDownEdit::PopupWindowClosed(TObject*) {
    TcxCustomDropDownEditProperties* P = GetDropDownProperties();
    if (P->GetPopupSizeable() && FPopupSizeChanged) {
        auto* Data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
        if (GetIsInplace() && Data) {
            Data->PopupSizeChanged = true;
            Data->Width = FPopupWindow->GetWidth();
            Data->Height = FPopupWindow->GetHeight();
        } else {
            P->SetPopupWidth(FPopupWindow->GetWidth());
            P->SetPopupHeight(FPopupWindow->GetHeight());
        }
    }
    if (IcxTextEditLookupData* L = GetLookupDataIntf()) {
        L->SyncListToCurrentKey();
        if (P->GetEditingStyle() == tesFixedList) UpdateStateAtCursor(false);
    }
    if (P->OnCloseUp) P->OnCloseUp(this);
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false, true); });
    if (P->PostsValueAfterPopupClosed() && P->ImmediatePost && GetModified() && !IsDesigning() && ValidateEdit(true))
        WriteEditValue(false);
}

// --- keys

void TcxCustomDropDownEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    const bool Alt = Shift.Contains(ssAlt);
    if (((Key == VK_UP || Key == VK_DOWN) && Alt) || (Key == VK_F4 && !Alt)) {
        if (HasPopupWindow())
            CloseUp(true);
        else
            DropDown();
        Key = 0;
        return;
    }
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && !Alt && HasPopupWindow()) {
        const bool Esc = Key == VK_ESCAPE;
        SetPopupJustClosed(true);
        const bool SavedUserAction = GetUserAction();
        SetUserAction(true);
        {
            ScopeGuard Restore([&] { SetUserAction(SavedUserAction); });
            CloseUp(Key == VK_RETURN && DoEditing());
        }
        if (!HasPopupWindow()) {
            if (IcxTextEditLookupData* L = GetLookupDataIntf()) {
                AnsiString Text;
                GetDisplayText(Text);
                if (L->HasItemText(Text)) Key = 0;
            } else
                Key = 0;
            if (Esc && GetCapture()) ReleaseCapture();
        }
        if (Key == 0) {
            if (IcxInnerTextEdit* Inner = GetInnerTextEdit()) Inner->SetKeyHandled(true);
            return;
        }
    }
    TcxCustomMaskEdit::DoEditKeyDown(Key, Shift);
}

void TcxCustomDropDownEdit::DoEditKeyPress(char& Key) {
    TcxCustomDropDownEditProperties* P = GetDropDownProperties();
    if (static_cast<unsigned char>(Key) >= 32) {
        if (P->GetImmediateDropDown() && !HasPopupWindow() && HandleAllocated())
            SendMessage(GetHandle(), CM_DROPDOWNBYPASTE, 0, 0);
        if (P->PopupTakesFocus() && Key != 13 && CanDropDown() && GetPopupFocusedControl() && FPopupWindow &&
            FPopupWindow->HandleAllocated()) {
            PostMessage(FPopupWindow->GetHandle(), CM_POPUPWINDOWSENDCHAR, static_cast<unsigned char>(Key), 0);
            Key = 0;
            return;
        }
    }
    TcxCustomMaskEdit::DoEditKeyPress(Key);
}

bool TcxCustomDropDownEdit::IsClickKey(Word Key, TShiftState Shift) {
    if (TcxCustomMaskEdit::IsClickKey(Key, Shift)) return true;
    return GetIsInplace() && HasPopupWindow() &&
           (Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) || !IsCharacterKey(Key));
}

// --- mouse

void TcxCustomDropDownEdit::DoButtonDown(int AButtonIndex) {
    TcxCustomMaskEdit::DoButtonDown(AButtonIndex);
    if (AButtonIndex == GetDropDownProperties()->GetDropDownButtonIndex() && !HasPopupWindow()) DropDown();
}

void TcxCustomDropDownEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The press that closed the popup, made on the editor while it was open,
    // is the popup's own closing: it counts as made over the open popup, so
    // it neither presses the drop-down button nor drops the popup down
    // again. The popup may have closed before a move over the editor told
    // that the popup was open (a press that activates the editor's form
    // closes a focus-taking popup as it comes in).
    const bool ClosedByThisPress =
        Button == mbLeft && FPopupWindow && FPopupWindow->GetJustClosed() && !HasPopupWindow();
    if (ClosedByThisPress) {
        FPopupWindow->SetJustClosed(false);
        FIsHotAndPopup = true;
    }
    TcxCustomMaskEdit::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && GetDropDownProperties()->IsDropDownOnClick() && !HasPopupWindow() && !FIsHotAndPopup &&
        !ClosedByThisPress && Focused() && !FIsActivatingByMouse && GetButtonAt(TPoint{X, Y}) < 0)
        DropDown();
}

bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TcxCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    IcxTextEditLookupData* L = GetLookupDataIntf();
    if (!CanScrollLookupItems(1) || !HasPopupWindow() || !L || L->IsEmpty()) return false;
    TWinControl* List = L->GetList();
    if (!List || !List->HandleAllocated()) return false;
    SendMessage(List->GetHandle(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(WheelDelta)) << 16,
                static_cast<LPARAM>((MousePos.Y & 0xFFFF) << 16 | (MousePos.X & 0xFFFF)));
    return true;
}

bool TcxCustomDropDownEdit::CanScrollLookupItems(int AReason) {
    if (FDestroying || !GetInnerEditControl()) return false;
    return !GetIsInplace() || AReason == 1 || HasPopupWindow();
}

bool TcxCustomDropDownEdit::RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) {
    const bool Result = TcxCustomMaskEdit::RefreshContainer(P, Button, Shift, IsMouseEvent);
    // A press that began on a button and was dragged off it gives the popup
    // up, unless it is dragged into the popup, whose list takes the press.
    if (HasPopupWindow() && GetPressedButtonIndex() >= 0 && GetViewInfo()->PressedButton < 0 &&
        !IsCursorOverPopup())
        CloseUp(false);
    // A drag with the left button held (a move, no button of its own) keeps
    // the state it began with.
    const bool LeftDrag = Button == 0 && Shift.Contains(ssLeft);
    if (IsMouseEvent && !LeftDrag) {
        const bool Over = P.X >= 0 && P.Y >= 0 && P.X < GetWidth() && P.Y < GetHeight();
        FIsHotAndPopup = HasPopupWindow() && Over;
    }
    if (!FDestroying) FPopupControlsLookAndFeel->EditStyleChanged();
    return Result;
}

bool TcxCustomDropDownEdit::IsCursorOverPopup() {
    if (!FPopupWindow || !FPopupWindow->HandleAllocated()) return false;
    TPoint P{};
    GetCursorPos(&P);
    RECT R{};
    GetWindowRect(FPopupWindow->GetHandle(), &R);
    return P.X >= R.left && P.X < R.right && P.Y >= R.top && P.Y < R.bottom;
}

TcxCustomEditViewData* TcxCustomDropDownEdit::CreateViewData() {
    TcxCustomEditViewData* V = TcxCustomMaskEdit::CreateViewData();
    if (auto* D = dynamic_cast<TcxCustomDropDownEditViewData*>(V)) {
        D->IsPopupOpen = HasPopupWindow();
        D->IsHotAndPopup = FIsHotAndPopup;
    }
    return V;
}

bool TcxCustomDropDownEdit::Focused() {
    return TcxCustomMaskEdit::Focused() || HasPopupWindow();
}

void TcxCustomDropDownEdit::ContainerStyleChanged(TObject* Sender) {
    if (!FDestroying) FPopupControlsLookAndFeel->EditStyleChanged();
    TcxCustomMaskEdit::ContainerStyleChanged(Sender);
}

void TcxCustomDropDownEdit::DoExit() {
    CloseUp(false);
    TcxCustomMaskEdit::DoExit();
}

void TcxCustomDropDownEdit::DoStartDrag(TDragObject*& DragObject) {
    // A dock drag takes the editor away from under its popup.
    if (GetDragKind() == dkDock) CloseUp(false);
    TcxCustomMaskEdit::DoStartDrag(DragObject);
}

// --- activation in a cell

const TComponentMeta* TcxCustomDropDownEdit::GetInnerEditClass() {
    return TcxCustomDropDownInnerEdit::ClassRef();
}

TcxCustomEditDataFactory TcxCustomDropDownEdit::GetEditDataClass() {
    return &MakeDropDownEditData;
}

void TcxCustomDropDownEdit::ResetEditData() {
    auto* Data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
    if (!Data) return;
    Data->PopupSizeChanged = false;
    Data->Width = GetDropDownProperties()->GetPopupWidth();
    Data->Height = GetDropDownProperties()->GetPopupHeight();
}

bool TcxCustomDropDownEdit::SendActivationKey(char Key) {
    TcxCustomDropDownEditProperties* P = GetDropDownProperties();
    return !(P->GetImmediateDropDown() && P->PopupTakesFocus() && Key != 13);
}

void TcxCustomDropDownEdit::Activate(TcxCustomEditData*& AEditData) {
    TcxCustomMaskEdit::Activate(AEditData);
    auto* Data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
    if (GetDropDownProperties()->GetPopupSizeable() && Data) FPopupSizeChanged = Data->PopupSizeChanged;
    if (GetDropDownProperties()->GetImmediatePopup()) DropDown();
}

void TcxCustomDropDownEdit::ActivateByKey(char Key, TcxCustomEditData*& AEditData) {
    TcxCustomMaskEdit::ActivateByKey(Key, AEditData);
    TcxCustomDropDownEditProperties* P = GetDropDownProperties();
    const bool Sent = SendActivationKey(Key);
    if (static_cast<unsigned char>(Key) >= 32 && P->GetImmediateDropDown() && !P->GetImmediatePopup() && !Sent)
        DropDown();
    if (!Sent && CanDropDown() && GetPopupFocusedControl() && FPopupWindow && FPopupWindow->HandleAllocated())
        PostMessage(FPopupWindow->GetHandle(), CM_POPUPWINDOWSENDCHAR, static_cast<unsigned char>(Key), 0);
}

void TcxCustomDropDownEdit::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
    FIsActivatingByMouse = true;
    ScopeGuard Clear([this] { FIsActivatingByMouse = false; });
    TcxCustomMaskEdit::ActivateByMouse(Shift, X, Y, AEditData);
}

bool TcxCustomDropDownEdit::Deactivate() {
    CloseUp(false);
    if (auto* Data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData())) Data->PopupSizeChanged = FPopupSizeChanged;
    const bool Result = TcxCustomMaskEdit::Deactivate();
    RemoveShowMessages(FPopupWindow);
    return Result;
}

void TcxCustomDropDownEdit::PropertiesChanged(TObject* Sender) {
    if (!GetDropDownProperties()->GetPopupSizeable()) FPopupSizeChanged = false;
    if (HasPopupWindow()) SetupPopupWindow();
    TcxCustomMaskEdit::PropertiesChanged(Sender);
}

// --- clipboard and private messages

void TcxCustomDropDownEdit::PasteFromClipboard() {
    AnsiString Before, After;
    GetDisplayText(Before);
    const bool SavedUserAction = GetUserAction();
    SetUserAction(true);
    {
        ScopeGuard Restore([&] { SetUserAction(SavedUserAction); });
        TcxCustomMaskEdit::PasteFromClipboard();
    }
    GetDisplayText(After);
    if (After == Before || !HandleAllocated()) return;
    if (GetDropDownProperties()->GetImmediateDropDown() && !HasPopupWindow())
        SendMessage(GetHandle(), CM_DROPDOWNBYPASTE, 0, 0);
    if (GetLookupDataIntf()) PostMessage(GetHandle(), CM_EDITLOOKUPAFTERPASTE, 0, 0);
}

void TcxCustomDropDownEdit::AfterPaste() {
    IcxTextEditLookupData* L = GetLookupDataIntf();
    if (!L) return;
    const Variant Old = L->GetCurrentKey();
    LockClickEvent(true);
    {
        ScopeGuard Unlock([this] { LockClickEvent(false); });
        L->SyncWithEditText();
    }
    if (KeyMoved(Old, L->GetCurrentKey())) ModifiedAndClick();
    switch (GetProperties()->GetEditingStyle()) {
    case tesEdit: {
        AnsiString Text;
        GetDisplayText(Text);
        SetLookupMatchSelected(GetSelStart() + GetSelLength() >= static_cast<int>(Text.size()) &&
                               L->HasItemText(Text));
        break;
    }
    case tesFixedList:
        SetLookupMatchSelected(true);
        break;
    default:
        break;
    }
}

void TcxCustomDropDownEdit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DROPDOWNBYPASTE:
        DropDown();
        // At once: the show request just posted is run here.
        if (!HasPopupWindow() && CanDropDown() && FPopupWindow && FPopupWindow->HandleAllocated()) {
            RemoveShowMessages(FPopupWindow);
            FPopupWindow->Popup(GetPopupFocusedControl());
        }
        return;
    case CM_EDITLOOKUPAFTERPASTE:
        AfterPaste();
        return;
    case CM_BIDIMODECHANGED:
        TcxCustomMaskEdit::WndProc(Message);
        if (FPopupWindow) FPopupWindow->SetBiDiMode(GetBiDiMode());
        return;
    case CM_HINTSHOW:
        // No hint over the editor while its popup is open.
        if (HasPopupWindow()) {
            Message.Result = 1;
            return;
        }
        TcxCustomMaskEdit::WndProc(Message);
        return;
    default:
        TcxCustomMaskEdit::WndProc(Message);
    }
}
