/*
 * Runs a combo box as four cooperating parts: the editor, its settings, the lookup data that knows
 * the items, and a list box inside a popup window. For its size the popup asks the editor, the
 * editor asks the lookup data, and that measures the list's rows and texts. An item can change
 * through SetItemIndex or through edited text in ChangeHandler; both compare the item before and
 * after, so that a click follows from a real change. Editor and list share a lock that makes the
 * list ignore one mouse move after the popup opens under the pointer or the selection changes.
 */
#include "ui/editors/cxComboBox.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxScrollBar.h"

#include <algorithm>

namespace {

// The lambda runs while the program's statics are set up, so the classes are registered before an
// editor is created in normal code. The bool exists to give that call a place to run.
const bool ComboBoxRegistered = [] {
    RegisterEditProperties(TcxComboBoxProperties::ClassRef(), &scxSEditRepositoryComboBoxItem);
    RegisterClasses({TcxComboBox::ClassRef()});
    return true;
}();

// A plain function, so that GetPopupWindowClass can hand out its address as the factory.
TcxCustomEditPopupWindow* MakeComboBoxPopupWindow(TControl* AOwnerControl) {
    return new TcxComboBoxPopupWindow(AOwnerControl);
}

} // namespace

// --- popup window

void TcxComboBoxPopupWindow::CalculateSize() {
    // Works out the outer size in a fixed order of precedence: a size the user dragged, then the
    // automatic or configured size, then the minimums.
    TcxCustomEditPopupWindowViewInfo* V = GetPopupViewInfo();
    V->SizeGripCorner = sgcBottomRight;
    const TRect Owner = GetOwnerBounds();
    auto* Combo = dynamic_cast<TcxCustomComboBox*>(GetEdit());
    TRect E;
    V->GetClientExtent(E);
    const TSize Min = GetMinSize();
    const bool Resized = GetSizeable() && Combo && Combo->GetPopupSizeChanged();
    TSize Content{0, 0};
    // Measuring the items is skipped for a dragged popup, whose size does not depend on them.
    // Content then stays zero and is not read.
    if (!Resized && Combo) Combo->GetPopupContentSize(Content);
    const TRect Client = GetContentRect();
    int W;
    // The outer width is the content plus the left and right edges. With automatic sizing, a
    // content of 90, edges of 1 each and an owner 150 wide, the result is max(92, 150) = 150, so
    // the popup is not narrower than its editor.
    if (Resized)
        W = Client.Width() + E.Left + E.Right;
    else if (PopupAutoSize)
        W = std::max<int>(Content.cx + E.Left + E.Right, Owner.Width());
    else
        W = PopupWidth > 0 ? PopupWidth : Owner.Width();
    if (GetSizeable()) W = std::max(W, MinWidth);
    int H;
    // A configured height counts when the popup is sizeable or automatic sizing is off. A height
    // of 0 means none is configured, and the rows then decide.
    if (Resized)
        H = Client.Height() + E.Top + E.Bottom;
    else if (PopupHeight > 0 && (GetSizeable() || !PopupAutoSize))
        H = PopupHeight;
    else
        H = Content.cy + E.Top + E.Bottom;
    if (GetSizeable()) H = std::max(H, MinHeight);
    // The window's own minimum is applied last and so overrides the choices above.
    SetWidth(std::max<int>(W, Min.cx));
    SetHeight(std::max<int>(H, Min.cy));
}

// --- list box

TcxComboBoxListBox::TcxComboBoxListBox(TComponent* AOwner) : TcxCustomEditListBox(AOwner) {}

// Finds the editor by climbing from the list to the popup window around it. The result is null
// while the list has no such parent or the window serves another kind of editor, so callers test
// it.
TcxCustomComboBox* TcxComboBoxListBox::GetCombo() const {
    for (TControl* C = GetParent(); C; C = C->GetParent())
        if (auto* W = dynamic_cast<TcxCustomEditPopupWindow*>(C)) return dynamic_cast<TcxCustomComboBox*>(W->GetEdit());
    return nullptr;
}

int TcxComboBoxListBox::GetItemHeight(int AIndex) {
    TcxCustomComboBox* Combo = GetCombo();
    TcxCustomComboBoxProperties* P = Combo ? Combo->GetComboProperties() : nullptr;
    // A configured height below 1 counts as not set, and the list's own row height is used.
    int H = P && P->GetItemHeight() >= 1 ? P->GetItemHeight() : TcxCustomEditListBox::GetItemHeight(AIndex);
    // A negative index asks for the general row height, so the event, which is about a particular
    // item, is not raised. The handler receives H already filled and may leave it.
    if (AIndex >= 0 && P && P->OnMeasureItem) {
        TcxCanvas C(GetCanvas());
        P->OnMeasureItem(Combo, AIndex, &C, H);
    }
    return H;
}

// Adds the rows one by one because a measure handler can give each its own height. A count of zero
// gives 0.
int TcxComboBoxListBox::GetHeight(int AItemCount) {
    int H = 0;
    for (int I = 0; I < AItemCount; ++I)
        H += GetItemHeight(I);
    return H;
}

void TcxComboBoxListBox::GetItem(Integer AIndex, AnsiString& AText) {
    TcxCustomComboBox* Combo = GetCombo();
    if (Combo && Combo->GetComboLookupData())
        Combo->GetComboLookupData()->GetItem(AIndex, AText);
    else
        TcxCustomEditListBox::GetItem(AIndex, AText);
}

void TcxComboBoxListBox::CreateWnd() {
    TcxCustomEditListBox::CreateWnd();
    // The parent finds the list by its id when it asks it to measure a row:
    // the list's scroll bars beside it must not answer in its place.
    static LONG_PTR NextId = 0x7000;
    // The counter is static, so each list that gets a number here has a different one. An id that
    // is already set is kept.
    if (GetDlgCtrlID(GetHandle()) == 0) SetWindowLongPtr(GetHandle(), GWL_ID, NextId++);
}

void TcxComboBoxListBox::MeasureItem(Integer Index, Integer& Height) {
    Height = GetItemHeight(Index);
}

bool TcxComboBoxListBox::DoDrawItem(Integer AIndex, const TRect& R, TOwnerDrawState AState) {
    TcxCustomComboBox* Combo = GetCombo();
    TcxCustomComboBoxProperties* P = Combo ? Combo->GetComboProperties() : nullptr;
    // False reports that nothing was drawn here, which leaves the row to the caller.
    if (!P || !P->OnDrawItem) return false;
    TcxCanvas C(GetCanvas());
    P->OnDrawItem(Combo, &C, AIndex, R, AState);
    return true;
}

// Windows asks for row heights when an owner-drawn list is created or filled, so new heights need
// a new window. With a measure handler that happens on each check, since its answers may differ
// every time. Without one, it takes a changed height or a handler that has since been removed.
void TcxComboBoxListBox::RecreateWindowIfNeeded() {
    TcxCustomComboBox* Combo = GetCombo();
    TcxCustomComboBoxProperties* P = Combo ? Combo->GetComboProperties() : nullptr;
    const bool Measured = P && static_cast<bool>(P->OnMeasureItem);
    const int H = P ? P->GetItemHeight() : 0;
    // The first check has nothing to compare with, so it counts as no change and just records the
    // current state.
    const bool Changed = !FFirstCheck && (Measured != FHadMeasureEvent || H != FCheckedItemHeight);
    if ((Measured || Changed) && HandleAllocated()) RecreateWindow();
    FFirstCheck = false;
    FHadMeasureEvent = Measured;
    FCheckedItemHeight = H;
}

void TcxComboBoxListBox::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomComboBox* Combo = GetCombo();
    // The lock is good for one move: it is cleared and that move is dropped, so the next one
    // selects as usual.
    if (Combo && Combo->GetMouseMoveLock()) {
        Combo->SetMouseMoveLock(false);
        return;
    }
    TcxCustomEditListBox::MouseMove(Shift, X, Y);
    // The move's own selection change is no reason to skip the next move.
    if (Combo) Combo->SetMouseMoveLock(false);
}

void TcxComboBoxListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomEditListBox::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const Integer I = ItemAtPos(TPoint{X, Y}, true);
    // A release below the last row or outside the list gives a negative index and leaves the popup
    // open.
    if (I < 0) return;
    // The capture is given up before the popup closes, so that a hidden list does not go on
    // receiving the mouse. Selecting comes before CloseUp(true), which accepts what is selected.
    if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
    SetItemIndex(I);
    if (TcxCustomComboBox* Combo = GetCombo()) Combo->CloseUp(true);
}

void TcxComboBoxListBox::Resize() {
    TcxCustomEditListBox::Resize();
    // A list reopened with fewer rows may no longer need its bar.
    UpdateScrollBars();
    TcxCustomComboBox* Combo = GetCombo();
    if (Combo && Combo->HasPopupWindow() && GetHScrollBar() && GetVScrollBar() && GetHScrollBar()->GetVisible() &&
        GetVScrollBar()->GetVisible())
        Invalidate();
}

// --- lookup data

const TComponentMeta* TcxComboBoxLookupData::GetListBoxClass() {
    return TcxComboBoxListBox::ClassRef();
}

// Null when there is no list yet or it is of another class, so callers test the result.
TcxComboBoxListBox* TcxComboBoxLookupData::GetComboList() const {
    return dynamic_cast<TcxComboBoxListBox*>(GetListBox());
}

void TcxComboBoxLookupData::HandleListSelectionChange(TObject* Sender) {
    TcxCustomTextEditLookupData::HandleListSelectionChange(Sender);
    // A selection the keys moved must not give way to the mouse at once.
    if (auto* Combo = dynamic_cast<TcxCustomComboBox*>(GetEdit())) Combo->SetMouseMoveLock(true);
}

void TcxComboBoxLookupData::DropDown(TWinControl* AParent) {
    TcxCustomTextEditLookupData::DropDown(AParent);
    auto* Combo = dynamic_cast<TcxCustomComboBox*>(GetEdit());
    // Done after the inherited call and on each opening, so a change of the editor's look reaches
    // the list the next time it drops down.
    if (TcxComboBoxListBox* L = GetComboList(); L && Combo)
        L->GetLookAndFeel()->SetMasterLookAndFeel(Combo->GetPopupControlsLookAndFeel());
}

// Take 20 items of height 16, 8 visible rows, a widest text of 100 and scroll bars of 17. The
// height is 128 and the width 104, plus 17 for the vertical bar, which makes 121. A width limit of
// 110 is below that, so 17 is added for a horizontal bar and the result is 121 by 145. The limit
// affects the height and does not cut the width.
void TcxComboBoxLookupData::GetListSize(int ARoom, int AWidthLimit, TSize& ASize) {
    (void)ARoom;
    TcxComboBoxListBox* L = GetComboList();
    ASize = TSize{0, 0};
    if (!L) return;
    const int Count = GetItemCount();
    TcxCustomTextEditProperties* P = GetProperties();
    const int MaxRows = P ? P->GetDropDownRows() : 8;
    const int Rows = std::min(Count, MaxRows);
    int H = L->GetHeight(Rows);
    TCanvas* C = L->GetCanvas();
    // TextWidth measures with the canvas font, so the list's font has to be assigned before the
    // loop.
    C->GetFont()->Assign(L->GetFont());
    int W = 0;
    AnsiString S;
    // All items are measured, not just the visible rows, so that scrolling does not bring up a
    // text wider than the list.
    for (int I = 0; I < Count; ++I) {
        GetItem(I, S);
        W = std::max(W, C->TextWidth(S));
    }
    W += 4;
    L->SetScrollWidth(0);
    // The scroll width is the text width without the bar added below. AdjustListSize reads it back
    // to decide whether a horizontal bar is needed.
    L->SetScrollWidth(W);
    if (Count > MaxRows) W += GetSystemMetrics(SM_CXVSCROLL);
    if (AWidthLimit > 0 && AWidthLimit < W) H += GetSystemMetrics(SM_CYHSCROLL);
    ASize = TSize{W, H};
}

// Snaps a dragged height to whole rows. With many rows of 16 and no horizontal bar, dragging a
// list from 128 to 150 stops at 160, which is too tall, and steps back to 144. Dragging it from
// 160 down to 150 keeps 160. If all rows fit, the height shrinks to their total, so 3 rows give 48
// even when 200 was asked for.
bool TcxComboBoxLookupData::AdjustListSize(TSize& ASize) {
    TcxComboBoxListBox* L = GetComboList();
    if (!L || (ASize.cx == L->GetWidth() && ASize.cy == L->TControl::GetHeight())) return true;
    const int V = GetSystemMetrics(SM_CXVSCROLL), HS = GetSystemMetrics(SM_CYHSCROLL);
    const int Count = GetItemCount();
    const int ScrollWidth = L->GetScrollWidth();
    int Total = 0, Candidate = 0;
    bool More = false, HCounted = false;
    // The height to compare is the rows so far plus a horizontal bar if one is needed. Rows still
    // hidden cause a vertical bar, which narrows the room for text and can itself make the
    // horizontal bar necessary.
    auto Measure = [&] {
        Candidate = Total;
        HCounted = ASize.cx - (More ? V : 0) < ScrollWidth;
        if (HCounted) Candidate += HS;
    };
    for (int I = 0; I < Count; ++I) {
        const int IH = L->GetItemHeight(I);
        Total += IH;
        More = I < Count - 1;
        Measure();
        if (Candidate == ASize.cy) break;
        if (Candidate > ASize.cy) {
            // Growing rounds down to whole rows, shrinking rounds up.
            if (ASize.cy >= L->TControl::GetHeight()) {
                // With this row taken back at least one row is hidden again, so the need for both
                // bars has to be worked out anew.
                Total -= IH;
                More = true;
                Measure();
            }
            break;
        }
    }
    ASize.cy = Candidate;
    // Hidden rows need room for the vertical bar, and twice that width when a horizontal bar is
    // present too.
    const int MinWidth = (More ? V : 0) + (More && HCounted ? V : 0);
    ASize.cx = std::max<int>(ASize.cx, MinWidth);
    return true;
}

// --- properties

TcxCustomComboBoxProperties::TcxCustomComboBoxProperties(TPersistent* AOwner)
    : TcxCustomDropDownEditProperties(AOwner) {}

void TcxCustomComboBoxProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomComboBoxProperties*>(Source);
    if (!S) {
        TcxCustomDropDownEditProperties::Assign(Source);
        return;
    }
    // The bracket holds several settings together as one update. The guard ends it even if a
    // setter throws.
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    TcxCustomDropDownEditProperties::Assign(Source);
    SetDropDownListStyle(S->FDropDownListStyle);
    SetDropDownRows(S->FDropDownRows);
    SetItemHeight(S->FItemHeight);
    FRevertable = S->FRevertable;
    OnDrawItem = S->OnDrawItem;
    OnMeasureItem = S->OnMeasureItem;
}

TcxCustomTextEditViewData* TcxCustomComboBoxProperties::CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) {
    return new TcxCustomComboBoxViewData(this, AStyle, AIsInplace);
}

const TComponentMeta* TcxCustomComboBoxProperties::GetContainerClass() {
    return TcxComboBox::ClassRef();
}

TcxTextEditingStyle TcxCustomComboBoxProperties::GetEditingStyle() {
    switch (FDropDownListStyle) {
    case lsEditFixedList:
        return tesEditList;
    case lsFixedList:
        return tesFixedList;
    default:
        return tesEdit;
    }
}

TcxCustomTextEditLookupDataClass TcxCustomComboBoxProperties::GetLookupDataClass() {
    return TcxComboBoxLookupData::ClassRef();
}

TcxEditPopupWindowFactory TcxCustomComboBoxProperties::GetPopupWindowClass() {
    return &MakeComboBoxPopupWindow;
}

void TcxCustomComboBoxProperties::SetDropDownRows(int Value) {
    // Zero and negative values are ignored and the earlier count stays, so the list keeps at least
    // one row.
    if (Value > 0) Set(FDropDownRows, Value);
}

void TcxComboBoxProperties::Published(TPublisher& P) {
    using C = TcxCustomComboBoxProperties;
    PublishTextEditProperties(
        P,
        tpAlignment | tpAutoSelect | tpBeepOnError | tpButtonGlyph | tpMaskCase | tpCharCase |
            tpDropDownSize | tpComboList | tpDropDownRows | tpHideSelection | tpImmediateDropDown |
            tpImmediatePost | tpImmediateUpdateText | tpMaskKind | tpMaxLength | tpOEMConvert |
            tpPopupAlignment | tpRevertable | tpUseLeftAlignment | tpPopupEvents | tpNewLookupDisplayText,
        true, [](TPublisher& P) {
            P.Prop("Items", &C::GetItems, &C::SetItems);
            P.Prop("Sorted", &C::GetSorted, &C::SetSorted).Default(false);
        });
}

// --- inner edit

namespace {

// A release of the left button is no Click of the control that gets it.
void ForgetClick(TControl* C, const TMessage& Message) {
    // Clearing csClicked before the inherited handler sees the button release keeps that handler
    // from raising Click. Both window procedures therefore call this first.
    if (Message.Msg != WM_LBUTTONUP) return;
    TControlState S = C->GetControlState();
    S.Exclude(csClicked);
    C->SetControlState(S);
}

} // namespace

void TcxCustomComboBoxInnerEdit::WndProc(TMessage& Message) {
    ForgetClick(this, Message);
    TcxCustomDropDownInnerEdit::WndProc(Message);
}

// --- the editor

TcxCustomComboBox::TcxCustomComboBox(TComponent* AOwner)
    : TcxCustomComboBox(AOwner, TcxComboBoxProperties::ClassRef()) {}

// Descendants pass their own properties class here, so the editor is created with settings of the
// right type from the start.
TcxCustomComboBox::TcxCustomComboBox(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass)
    : TcxCustomDropDownEdit(AOwner, APropertiesClass) {
    (void)ComboBoxRegistered;
    Initialize();
}

void TcxCustomComboBox::Initialize() {
    // Click comes only from a change of the item.
    TControlStyle S = GetControlStyle();
    S.Exclude(csClickEvents);
    SetControlStyle(S);
}

TcxComboBoxLookupData* TcxCustomComboBox::GetComboLookupData() const {
    return dynamic_cast<TcxComboBoxLookupData*>(GetLookupData());
}

int TcxCustomComboBox::GetItemIndex() {
    TcxComboBoxLookupData* L = GetComboLookupData();
    return L ? L->GetCurrentKeyIndex() : -1;
}

void TcxCustomComboBox::SetItemIndex(int Value) {
    TcxComboBoxLookupData* L = GetComboLookupData();
    if (!L) return;
    const int Old = L->GetCurrentKeyIndex();
    // Selecting an item can set off change handling that would click by itself. The lock silences
    // that, and the inner block ends it before the single click below.
    LockClickEvent(true);
    {
        ScopeGuard Unlock([this] { LockClickEvent(false); });
        L->SelectItem(Variant(Value));
    }
    if (L->GetCurrentKeyIndex() != Old) ModifiedAndClick();
}

void TcxCustomComboBox::ResetPopupHeight() {
    auto* Data = dynamic_cast<TcxCustomDropDownEditData*>(GetEditData());
    // An in-place editor with a sizeable popup keeps the height in its edit data, so that is reset
    // and the properties it works with are left alone.
    if (GetIsInplace() && GetComboProperties()->GetPopupSizeable() && Data)
        Data->Height = 0;
    else
        GetComboProperties()->SetPopupHeight(0);
}

bool TcxCustomComboBox::CanDropDown() {
    IcxTextEditLookupData* L = GetLookupDataIntf();
    // Refuses to open for a list known to be empty. Without lookup data there is nothing to ask,
    // and opening is allowed.
    return !L || !L->IsEmpty();
}

void TcxCustomComboBox::GetPopupContentSize(TSize& ASize) {
    ASize = TSize{0, 0};
    IcxTextEditLookupData* L = GetLookupDataIntf();
    TcxCustomEditPopupWindow* W = GetPopupWindow();
    if (!L || !W) return;
    TRect E;
    W->GetPopupViewInfo()->GetClientExtent(E);
    const TRect EditR = W->GetOwnerScreenBounds();
    const TRect Work = GetMonitorWorkArea(EditR.TopLeft());
    const int Above = EditR.Top - Work.Top + (W->GetShadow() ? 3 : 0);
    // The room is the larger of the spaces above and below the editor, less the popup's edges. In
    // a work area from 0 to 1040, an editor from 900 to 921 has 900 above and 119 below, so 900
    // counts.
    const int Room = std::max(Above, Work.Bottom - EditR.Bottom) - E.Top - E.Bottom;
    TcxCustomComboBoxProperties* P = GetComboProperties();
    int Limit = 0;
    // A limit of 0 tells GetListSize that the width is free. A popup of fixed width sets a real
    // limit, taken from the editor when no width is configured.
    if (!P->GetPopupSizeable() && !P->GetPopupAutoSize())
        Limit = (P->GetPopupWidth() < 1 ? GetWidth() : P->GetPopupWidth()) - E.Left - E.Right;
    L->GetListSize(Room, Limit, ASize);
}

void TcxCustomComboBox::SetupPopupWindowProperties() {
    TcxCustomDropDownEdit::SetupPopupWindowProperties();
    GetPopupWindow()->SetSysPanelStyle(GetComboProperties()->GetPopupSizeable());
}

const TComponentMeta* TcxCustomComboBox::GetInnerEditClass() {
    return TcxCustomComboBoxInnerEdit::ClassRef();
}

void TcxCustomComboBox::WndProc(TMessage& Message) {
    ForgetClick(this, Message);
    TcxCustomDropDownEdit::WndProc(Message);
}

void TcxCustomComboBox::Activate(TcxCustomEditData*& AEditData) {
    TcxCustomDropDownEdit::Activate(AEditData);
    if (IcxTextEditLookupData* L = GetLookupDataIntf()) L->SyncWithEditText();
}

void TcxCustomComboBox::ChangeHandler(TObject* Sender) {
    TcxComboBoxLookupData* L = GetComboLookupData();
    const int Old = L ? L->GetCurrentKeyIndex() : -1;
    LockClickEvent(true);
    {
        ScopeGuard Unlock([this] { LockClickEvent(false); });
        TcxCustomDropDownEdit::ChangeHandler(Sender);
        const TcxTextEditingStyle S = GetProperties()->GetEditingStyle();
        // The list follows the text while it is open or when the editing style ties the text to
        // the items. With free text and a closed list it is left alone, and so it is while the
        // text change itself comes from the lookup.
        if (L && !GetLookupTextChangeLock() && (HasPopupWindow() || S == tesEditList || S == tesFixedList))
            L->SyncWithEditText();
    }
    if (L && L->GetCurrentKeyIndex() != Old) ModifiedAndClick();
}

void TcxCustomComboBox::DblClick() {
    TcxCustomDropDownEdit::DblClick();
    TcxComboBoxLookupData* L = GetComboLookupData();
    // Stepping by double click needs the Revertable setting, a closed popup and at least one item.
    if (!GetComboProperties()->GetRevertable() || HasPopupWindow() || !L || L->IsEmpty()) return;
    LockChangeEvents(true);
    ScopeGuard Unlock([this] { LockChangeEvents(false, true); });
    const int Old = L->GetCurrentKeyIndex();
    L->Go(egdNext, true);
    // ValidateEdit stands last because it may have effects of its own: it runs when the item has
    // moved, the editor is modified, and immediate posting is on outside the designer.
    if (L->GetCurrentKeyIndex() != Old && GetModified() && !IsDesigning() &&
        GetComboProperties()->ImmediatePost && ValidateEdit(true)) {
        // A stepped value, not a chosen one: a most-recently-used list keeps
        // its order.
        SetLookupItemsScrolling(true);
        ScopeGuard Clear([this] { SetLookupItemsScrolling(false); });
        WriteEditValue(false);
    }
}

void TcxCustomComboBox::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomDropDownEdit::MouseMove(Shift, X, Y);
    TcxComboBoxLookupData* L = GetComboLookupData();
    TcxComboBoxListBox* List = L ? L->GetComboList() : nullptr;
    // Applies to a drag that began in the editor, which shows in the editor still holding the
    // mouse capture while the popup is open.
    if (!List || !HasPopupWindow() || !HandleAllocated() || GetCapture() != GetHandle()) return;
    const TPoint S = ClientToScreen(TPoint{X, Y});
    if (!L->IsMouseOverList(S)) return;
    // Pressed in the editor and dragged into the list: the list takes the press.
    ReleaseCapture();
    // The point is translated from screen to list coordinates, because a button message carries
    // positions relative to its window.
    const TPoint C = List->ScreenToClient(S);
    // The position is packed with x in the low word and y in the high word, so x 5 and y 20 become
    // 0x00140005. The masks keep a negative coordinate from spilling into the other half.
    SendMessage(List->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON,
                static_cast<LPARAM>((C.Y & 0xFFFF) << 16 | (C.X & 0xFFFF)));
}

void TcxCustomComboBox::PopupWindowShowed(TObject* Sender) {
    TcxCustomDropDownEdit::PopupWindowShowed(Sender);
    TcxComboBoxLookupData* L = GetComboLookupData();
    TPoint P{};
    GetCursorPos(&P);
    // Windows can send a mouse move when a window appears under a resting pointer. Without the
    // lock, that move would shift the selection away from the current item.
    if (L && L->IsMouseOverList(P)) FMouseMoveLock = true;
}

void TcxComboBox::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxComboBox::GetComboBoxProperties, &TcxComboBox::SetComboBoxProperties);
    });
}
