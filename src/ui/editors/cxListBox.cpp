/*
 * Wraps an inner list box in a container and ties its selection to a data binding. Reads and
 * writes of items and selection go straight to the inner list, which holds them; the container
 * adds the border, style, integral height and binding. A change in the bound value comes in
 * through DataChange, which selects the matching text, and the selected text goes back through
 * UpdateData. Clicks, presses and keys that could move the selection first ask the binding's
 * Modify. Resizing passes through CanResize and AdjustInnerControl, which share the rounding in
 * AdjustToIntegralHeight.
 */
#include "ui/editors/cxListBox.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/StdCtrlsMessages.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxContainerStyle.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxScrollBar.h"

#include <algorithm>
#include <limits>

namespace {

// Set during static initialisation, so that the class can be found by name when a form is read
// from a stream.
const bool ListBoxRegistered = [] {
    RegisterClasses({TcxListBox::ClassRef()});
    return true;
}();

// Messages in this range, both ends included, that reach the container are passed to the inner
// list by WndProc.
constexpr UINT cxFirstListBoxMessage = 0x180, cxLastListBoxMessage = 0x1B0;
// Compared with the high word of WM_COMMAND's WParam, which carries the notification code.
constexpr WORD cxSelectionChanged = 1;

} // namespace

// --- the inner list box

TcxListBox* TcxInnerListBox::ListBox() {
    return dynamic_cast<TcxListBox*>(GetContainer());
}

// With no list box around it, or before the constructor has made the binding, the answer is yes;
// otherwise the binding decides.
bool TcxInnerListBox::CanModify() {
    TcxListBox* L = ListBox();
    return !L || !L->GetDataBinding() || L->GetDataBinding()->Modify();
}

bool TcxInnerListBox::CanFocus() {
    TcxListBox* L = ListBox();
    return L ? L->CanFocusEx() : TcxCustomInnerListBox::CanFocus();
}

bool TcxInnerListBox::ExecuteAction(TBasicAction* Action) {
    // The first to accept the action ends the search: the list itself, then the list box's
    // binding.
    if (TcxCustomInnerListBox::ExecuteAction(Action)) return true;
    TcxListBox* L = ListBox();
    return L && L->GetDataBinding() && L->GetDataBinding()->ExecuteAction(Action);
}

bool TcxInnerListBox::UpdateAction(TBasicAction* Action) {
    if (TcxCustomInnerListBox::UpdateAction(Action)) return true;
    TcxListBox* L = ListBox();
    return L && L->GetDataBinding() && L->GetDataBinding()->UpdateAction(Action);
}

void TcxInnerListBox::CreateWindowHandle(const TCreateParams& Params) {
    TcxCustomInnerListBox::CreateWindowHandle(Params);
    // The scroll bars are brought up to date here because a window, new or recreated, has just
    // been made.
    UpdateScrollBars();
}

void TcxInnerListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    TcxListBox* L = ListBox();
    // The list box's event comes first; the standard drawing runs if there is no list box or it
    // reports that no handler is set.
    if (!L || !L->DrawItem(GetcxCanvas(), Index, Rect, State))
        TcxCustomInnerListBox::DrawItem(Index, Rect, State);
}

bool TcxInnerListBox::HasItemDrawHandler() {
    if (TcxCustomInnerListBox::HasItemDrawHandler()) return true;
    TcxListBox* L = ListBox();
    return L && L->OnDrawItem;
}

void TcxInnerListBox::Click() {
    if (CanModify()) TcxCustomInnerListBox::Click();
}

// The base handling, which would select the item, is skipped when the binding refuses the change,
// so the selection stays as it was while focus and OnMouseDown still work.
void TcxInnerListBox::WMLButtonDown(TMessage& M) {
    if (CanModify()) {
        TcxCustomInnerListBox::WMLButtonDown(M);
        return;
    }
    // A value that may not change: the press only focuses.
    if (CanFocus()) SetFocus();
    // The list's own press handling selects; only the event is told.
    const TPoint P = SmallPointToPoint(M.LParam);
    // LParam packs the client position as two signed 16-bit values, and WParam holds the key flags
    // that become the shift state.
    if (OnMouseDown) OnMouseDown(this, mbLeft, KeysToShiftState(M.WParam) + ssLeft, P.x, P.y);
}

// --- the list box

TcxListBox::TcxListBox(TComponent* AOwner) : TcxListBox(AOwner, &TcxListBox::DefaultDataBinding) {}

// The inner list must exist before the binding, since the binding's events end in calls on the
// list. ADataBindingClass receives an object whose descendant parts are not yet constructed, so it
// must not rely on them.
TcxListBox::TcxListBox(TComponent* AOwner, TcxListBoxDataBindingClass ADataBindingClass)
    : TcxContainer(AOwner) {
    (void)ListBoxRegistered;
    FInnerListBox = new TcxInnerListBox(this);
    // The container supplies the border; one on the list as well would show twice.
    FInnerListBox->SetBorderStyle(bsNone);
    FInnerListBox->SetParent(this);
    FInnerListBox->SetContainer(this);
    SetInnerControl(FInnerListBox);
    // Tab stops at the container, so the list must not be a second stop.
    FInnerListBox->SetTabStop(false);
    FInnerListBox->GetLookAndFeel()->SetMasterLookAndFeel(GetStyle()->GetLookAndFeel());
    FDataBinding = ADataBindingClass(this);
    FDataBinding->OnDataChange = [this](TObject*) { DataChange(); };
    FDataBinding->OnDataSetChange = [this](TObject*) { DataSetChange(); };
    FDataBinding->OnUpdateData = [this](TObject*) { UpdateData(); };
    // Comes last because sizing reaches overrides that work on the inner list.
    SetBounds(GetLeft(), GetTop(), 121, 97);
}

TcxListBox::~TcxListBox() {
    // Detached first, so that the container does not keep a pointer to a deleted list. The fields
    // are then set to null because several overrides test FInnerListBox.
    SetInnerControl(nullptr);
    delete FInnerListBox;
    FInnerListBox = nullptr;
    delete FDataBinding;
    FDataBinding = nullptr;
}

// The list box that receives the binding owns it and deletes it in its destructor.
TcxDataBinding* TcxListBox::DefaultDataBinding(TcxListBox* AListBox) {
    return new TcxDataBinding(AListBox, AListBox);
}

bool TcxListBox::DrawItem(TcxCanvas* ACanvas, Integer AIndex, const TRect& ARect, TOwnerDrawState AState) {
    if (OnDrawItem) OnDrawItem(this, ACanvas, AIndex, ARect, AState);
    // Tells the inner list whether drawing was taken over. It is read after the call, so a handler
    // that removes itself gets the standard drawing on top of its own.
    return static_cast<bool>(OnDrawItem);
}

void TcxListBox::Clear() {
    FInnerListBox->Clear();
}

Integer TcxListBox::GetItemIndex() const {
    return FInnerListBox->GetItemIndex();
}

void TcxListBox::SetItemIndex(Integer Value) {
    FInnerListBox->SetItemIndex(Value);
}

Integer TcxListBox::GetCount() const {
    return FInnerListBox->GetItems()->GetCount();
}

Integer TcxListBox::ItemAtPos(TPoint Pos, bool Existing) {
    // Pos is relative to the container, while the list expects its own coordinates: with the list
    // at (2, 2), the point (10, 15) becomes (8, 13).
    return FInnerListBox->ItemAtPos(TPoint{Pos.x - FInnerListBox->GetLeft(), Pos.y - FInnerListBox->GetTop()},
                                    Existing);
}

void TcxListBox::SetColumns(Integer Value) {
    FInnerListBox->SetColumns(Value);
    // Columns change the direction in which the list scrolls, so the bars are worked out again.
    FInnerListBox->UpdateScrollBars();
}

void TcxListBox::SetIntegralHeight(bool Value) {
    if (Value == FIntegralHeight) return;
    FIntegralHeight = Value;
    // Switching on rounds the height at once, unless loading or the alignment prevents it.
    // Switching off does not bring back the earlier height.
    AdjustInnerControl();
}

void TcxListBox::SetItems(TStrings* Value) {
    FInnerListBox->GetItems()->Assign(Value);
    // The index found in the old items may now stand for another text, so the binding is told to
    // look again.
    FDataBinding->DataChanged();
}

// The inner handler is set just while an outer one exists, because ItemHeightOf takes its presence
// as the sign that rows can be measured. InnerMeasureItem then passes this list box as the sender
// in place of the inner list.
void TcxListBox::SetOnMeasureItem(TcxListBoxMeasureItemEvent Value) {
    FOnMeasureItem = Value;
    FInnerListBox->OnMeasureItem =
        Value ? TMeasureItemEvent(this, &TcxListBox::InnerMeasureItem) : TMeasureItemEvent();
}

void TcxListBox::InnerMeasureItem(TWinControl*, Integer Index, Integer& Height) {
    if (FOnMeasureItem) FOnMeasureItem(this, Index, Height);
}

// Text styles go by the font, whatever ItemHeight says. Variable rows start from ItemHeight, which
// the handler may change; an index past the last item keeps it. Sizing calls this row by row, so a
// measure handler runs outside painting too and should be quick.
Integer TcxListBox::ItemHeightOf(Integer Index) {
    Integer H = GetItemHeight();
    switch (GetListStyle()) {
    case lbStandard:
    case lbVirtual:
        H = FInnerListBox->GetcxCanvas()->FontHeight(GetFont());
        break;
    case lbOwnerDrawVariable:
        if (Index < GetCount() && FInnerListBox->OnMeasureItem)
            FInnerListBox->OnMeasureItem(FInnerListBox, Index, H);
        break;
    default:
        break;
    }
    return H;
}

// Adds rows until the height asked for is reached, then takes back the row that went over. With
// borders of 2 and 2, three rows of 13 and no scroll width, 50 is tried against 17, 30, 43 and 56
// and becomes 43. The result exceeds the request just when not even one row fits.
void TcxListBox::AdjustToIntegralHeight(int& NewHeight) {
    const TRect E = GetBorderExtent();
    const int VW = GetSystemMetrics(SM_CXVSCROLL), HH = GetSystemMetrics(SM_CYHSCROLL);
    // A scroll width of 100 needs 104. In a control 121 wide with borders of 2 and 2, 117 is
    // enough, but beside a vertical bar of 17 only 100 remain, so the horizontal bar's height is
    // added.
    const int SW = GetScrollWidth() > 0 ? GetScrollWidth() + 4 : 0;
    const Integer Count = GetCount();
    // The height with Shown items: the horizontal bar shows when the width
    // left beside a vertical bar is below the scroll width. Worked out wide:
    // a stored height may be anything.
    auto Candidate = [&](Int64 Total, bool VerticalBar) -> Int64 {
        const int W = GetWidth() - E.Left - E.Right - (VerticalBar ? VW : 0);
        return W < SW ? Total + HH : Total;
    };
    const Int64 Asked = NewHeight;
    Int64 Total = E.Top + E.Bottom, A = 0, Result = 0;
    Integer I = 0;
    for (;; ++I) {
        // A zero height would never reach the height asked for.
        A = std::max<Integer>(1, ItemHeightOf(I));
        if (I >= Count) {
            // Past the items every row has this height: the row that reaches
            // the height asked for is counted, not walked to.
            const Int64 Bar = Candidate(0, false);
            // Division rounded up. Asked for 100 with a total of 43 and rows of 13, (100 - 43 +
            // 12) / 13 gives 5 rows and a total of 108; taking one back below leaves 95.
            const Int64 Rows = std::max<Int64>(1, (Asked - Bar - Total + A - 1) / A);
            // Capped so that the index cannot overflow; afterwards it is just compared with 0 and
            // Count.
            I += static_cast<Integer>(std::min<Int64>(Rows - 1, std::numeric_limits<Integer>::max() - I));
            Total += Rows * A;
            Result = Candidate(Total, false);
            if (Asked == Result) return;
            break;
        }
        Total += A;
        // While items remain below this one, the vertical bar shows and narrows the room for the
        // text.
        Result = Candidate(Total, I + 1 < Count);
        if (Asked == Result) return;
        if (Asked < Result) break;
    }
    if (I > 0) {
        Total -= A;
        Result = Candidate(Total, I < Count);
    }
    NewHeight = static_cast<int>(std::min<Int64>(Result, std::numeric_limits<int>::max()));
}

// With alLeft, alRight and alClient the parent dictates the height, so rounding would work against
// the alignment. While loading, items and font may not have been read yet.
bool TcxListBox::IntegralHeightApplies() {
    const TAlign A = GetAlign();
    return FIntegralHeight && !IsLoading() && A != alLeft && A != alRight && A != alClient;
}

bool TcxListBox::CanResize(int& NewWidth, int& NewHeight) {
    const bool Result = TcxContainer::CanResize(NewWidth, NewHeight);
    // The base may refuse the resize or change the size first; rounding applies to what it leaves
    // in NewHeight.
    if (Result && IntegralHeightApplies() && FInnerListBox) AdjustToIntegralHeight(NewHeight);
    return Result;
}

void TcxListBox::AdjustInnerControl() {
    if (IsLoading() || !FInnerListBox) return;
    // Taken before any resizing, so that the comparison below notices a move from either step.
    const TRect Old = FInnerListBox->GetBoundsRect();
    if (IntegralHeightApplies()) {
        int H = GetHeight();
        // Rounding starts from the present height, not from one asked for earlier, so a height
        // lost to rounding is not regained here.
        AdjustToIntegralHeight(H);
        if (H != GetHeight()) SetHeight(H);
    }
    TcxContainer::AdjustInnerControl();
    if (FInnerListBox->GetBoundsRect() != Old && FInnerListBox->HandleAllocated()) {
        // Moves queued for the old place would land on the wrong item.
        MSG Msg{};
        while (PeekMessage(&Msg, FInnerListBox->GetHandle(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
        }
    }
}

void TcxListBox::WndProc(TMessage& Message) {
    if (FInnerListBox && Message.Msg >= cxFirstListBoxMessage && Message.Msg <= cxLastListBoxMessage) {
        // The caller gets the inner list's own result, and the container's handling never sees the
        // message.
        Message.Result = SendMessage(FInnerListBox->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    TcxContainer::WndProc(Message);
    // The list notifies its parent window, which is this container. The bars are refreshed after
    // the base has dealt with the change, since a new selection can scroll the list.
    if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == cxSelectionChanged && FInnerListBox)
        FInnerListBox->UpdateScrollBars();
}

void TcxListBox::UpdateInnerControlStyle() {
    if (!FInnerListBox) return;
    FInnerListBox->SetColor(GetViewInfo()->BackgroundColor);
    FInnerListBox->GetFont()->Assign(GetFont());
    // Has to follow Assign, which copies the colour along with the rest of the font and would undo
    // the disabled colour.
    FInnerListBox->GetFont()->SetColor(GetEnabled() ? GetFont()->GetColor() : clBtnShadow);
    // Text rows are as high as the font, as the integral height counts them.
    const TListBoxStyle S = GetListStyle();
    if (S == lbStandard || S == lbVirtual) FInnerListBox->SetItemHeight(ItemHeightOf(0));
}

bool TcxListBox::IsInternalControl(TControl* AControl) {
    // Without an inner list there is nothing to compare with, so every control counts as internal.
    if (!FInnerListBox) return true;
    if (AControl == FInnerListBox->GetHScrollBar() || AControl == FInnerListBox->GetVScrollBar()) return true;
    return TcxContainer::IsInternalControl(AControl);
}

void TcxListBox::DataChange() {
    // A text that is not among the items gives -1, which clears the selection just as missing data
    // does.
    if (FDataBinding->IsDataAvailable())
        SetItemIndex(GetItems()->IndexOf(VarToStr(FDataBinding->GetStoredValue())));
    else
        SetItemIndex(-1);
}

void TcxListBox::UpdateData() {
    const Integer I = GetItemIndex();
    // The text is stored, not the index, and no selection stores an empty text. If two items share
    // a text, DataChange later selects the first of them.
    FDataBinding->SetStoredValue(Variant(I >= 0 ? GetItems()->Get(I) : AnsiString()));
}

bool TcxListBox::ExecuteAction(TBasicAction* Action) {
    return TcxContainer::ExecuteAction(Action) || FDataBinding->ExecuteAction(Action);
}

bool TcxListBox::UpdateAction(TBasicAction* Action) {
    return TcxContainer::UpdateAction(Action) || FDataBinding->UpdateAction(Action);
}

// The press that began the container's drag went to the list; the list
// acts on it once the drag ends without a drop.
void TcxListBox::DragCanceled() {
    TcxContainer::DragCanceled();
    if (FInnerListBox) FInnerListBox->DragCanceled();
}

// Stores the value before the base's exit handling runs. If storing throws, the focus returns
// here, the base's part is skipped and the exception goes on to the caller. The flag turns away a
// nested exit caused by either step, and the guard clears it on both paths.
void TcxListBox::DoExit() {
    if (GetIsContainerDestroying() || IsDestroying() || FIsExitProcessing) return;
    FIsExitProcessing = true;
    ScopeGuard Done([this] { FIsExitProcessing = false; });
    try {
        FDataBinding->UpdateDataOnExit();
    } catch (...) {
        SetFocus();
        throw;
    }
    TcxContainer::DoExit();
}

void TcxListBox::FontChanged() {
    TcxContainer::FontChanged();
    // Text rows are as high as the font, so a new font changes which heights show whole rows.
    AdjustInnerControl();
}

void TcxListBox::KeyDown(Word& Key, TShiftState Shift) {
    TcxContainer::KeyDown(Key, Shift);
    // The range covers Page Up, Page Down, End, Home and the four arrows, the keys that move the
    // selection. Setting Key to 0 swallows it. Modify is asked for these keys alone, after the
    // base has had its chance to change Key.
    if (Key >= VK_PRIOR && Key <= VK_DOWN && !FDataBinding->Modify()) Key = 0;
}

void TcxListBox::KeyPress(char& Key) {
    TcxContainer::KeyPress(Key);
    if (Key == VK_ESCAPE)
        FDataBinding->Reset();
    else if (static_cast<unsigned char>(Key) >= 32 && !FDataBinding->Modify())
        Key = 0;
}

// Each Default must equal the value a new list box really starts with, since a property at its
// default is not written to the form and would otherwise come back different.
void TcxListBox::Published(TPublisher& P) {
    using L = TcxListBox;
    P.Prop("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone);
    P.Prop("Anchors", &TControl::GetAnchors, &TControl::SetAnchors).Default(0x3);
    P.Prop("AutoComplete", &L::GetAutoComplete, &L::SetAutoComplete).Default(true);
    P.Prop("BiDiMode", &TControl::GetBiDiMode, &TControl::SetBiDiMode).Default(bdLeftToRight);
    P.Prop("Columns", &L::GetColumns, &L::SetColumns).Default(0);
    // The setter copies into the existing constraints, so the caller keeps the object it passes.
    P.Prop("Constraints", &TControl::GetConstraints, &L::SetConstraints);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    P.Prop("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true);
    P.Prop("ExtendedSelect", &L::GetExtendedSelect, &L::SetExtendedSelect).Default(true);
    P.Prop("ImeMode", &TWinControl::GetImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Prop("ImeName", &TWinControl::GetImeName, &TWinControl::SetImeName);
    P.Prop("IntegralHeight", &L::GetIntegralHeight, &L::SetIntegralHeight).Default(false);
    P.Prop("ItemHeight", &L::GetItemHeight, &L::SetItemHeight);
    P.Prop("Items", &L::GetItems, &L::SetItems);
    P.Prop("ListStyle", &L::GetListStyle, &L::SetListStyle).Default(lbStandard);
    P.Prop("MultiSelect", &L::GetMultiSelect, &L::SetMultiSelect).Default(false);
    P.Prop("ParentBiDiMode", &TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Prop("ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    P.Prop("ParentFont", &TControl::GetParentFont, &TControl::SetParentFont).Default(true);
    P.Prop("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Prop("PopupMenu", &TcxControl::GetPopupMenu, &TcxControl::SetPopupMenu);
    P.Prop("ScrollWidth", &L::GetScrollWidth, &L::SetScrollWidth).Default(0);
    P.Prop("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false);
    P.Prop("Sorted", &L::GetSorted, &L::SetSorted).Default(false);
    P.Prop("Style", &TcxContainer::GetStyle, &TcxContainer::SetStyle);
    P.Prop("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder).Default(-1);
    // Belongs to the container; the inner list's own tab stop is switched off in the constructor.
    P.Prop("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop).Default(true);
    P.Prop("TabWidth", &L::GetTabWidth, &L::SetTabWidth).Default(0);
    P.Prop("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true);
    P.Prop("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnData", &L::GetOnData, &L::SetOnData);
    P.Prop("OnDataFind", &L::GetOnDataFind, &L::SetOnDataFind);
    P.Prop("OnDataObject", &L::GetOnDataObject, &L::SetOnDataObject);
    P.Prop("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnDrawItem", &L::OnDrawItem, &L::OnDrawItem);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    P.Prop("OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    P.Prop("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    P.Prop("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    P.Prop("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    P.Prop("OnMeasureItem", &L::GetOnMeasureItem, &L::SetOnMeasureItem);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
}
