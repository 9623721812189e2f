// The filter control's editing: the focus moving between the parts of the
// rows by mouse and keys, the row menu, the three lists, the in-place value
// editors and adding and removing conditions, groups and values.
#include "ui/editors/cxFilterControl.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxInplaceEditList.h"
#include "ui/editframework/cxTextEditLookupData.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxFilterControlViewInfo.h"

#include <algorithm>
#include <cstdint>

// --- editing ---------------------------------------------------------------------------------

namespace {

// Carries a number in the object slot of a string list, where ObjectIndex reads it back: 3 becomes
// the pointer value 3 and then 3 again. Such a pointer must not be dereferenced or freed.
TObject* IndexObject(Integer I) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(I));
}

Integer ObjectIndex(TObject* O) {
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(O));
}

// These operators take a list of values whose length the user can change, so focus movement,
// AddValue and Remove treat them apart.
bool IsInList(TcxConditionOperator O) {
    return O == coInList || O == coNotInList;
}

// The parts whose rows HotPartChanged repaints when the mouse enters or leaves them. Moving
// between other parts repaints nothing.
bool IsHotTrackable(TcxFilterRowPart P) {
    return P == rpButton || P == rpValue || P == rpAddCondition || P == rpAddValue;
}

} // namespace

// Makes the helpers that all rows share: one style for the value editors, one combo box for the
// three lists and one row menu. FOpenState tells which of them is in use, and the focused row
// tells for whom. FDefaultProperties and FFontValue must be there already.
void TcxCustomFilterControl::CreateInternalControls() {
    FValueStyle.reset(FDefaultProperties->CreateStyle(nullptr, true));
    FValueStyle->SetFont(FFontValue);
    FValueStyle->SetButtonTransparency(ebtHideUnselected);
    FValueStyle->GetLookAndFeel()->Assign(GetLookAndFeel());

    FComboBox = TcxCustomEdit::CreateInplace<TcxComboBox>(this);
    // Stays hidden until DropDownCombo places it over a part.
    FComboBox->SetVisible(false);
    FComboBox->SetParent(this);
    FComboBox->SetParentColor(true);
    FComboBox->GetStyle()->GetLookAndFeel()->Assign(GetLookAndFeel());
    TcxComboBoxProperties* P = FComboBox->GetComboBoxProperties();
    P->SetDropDownListStyle(lsFixedList);
    // The list opens by code only.
    for (int I = 0; I < P->GetButtons()->GetCount(); ++I)
        P->GetButtons()->GetItem(I)->SetVisible(false);
    P->OnCloseUp = TNotifyEvent(this, &TcxCustomFilterControl::ComboCloseUp);
    P->OnPopup = TNotifyEvent(this, &TcxCustomFilterControl::ComboPopup);
    FComboBox->OnKeyDown = TKeyEvent(this, &TcxCustomFilterControl::ComboKeyDown);
    FComboBox->OnKeyPress = TKeyPressEvent(this, &TcxCustomFilterControl::ComboKeyPress);
    FComboBox->OnExit = TNotifyEvent(this, &TcxCustomFilterControl::ComboExit);

    FRowMenu = new TPopupMenu(this);
    static const TResStringRec* const Captions[4] = {&cxSFilterAddCondition, &cxSFilterAddGroup, nullptr,
                                                     &cxSFilterClearAll};
    // The tag is the action that MenuItemClick switches on, and ShowRowMenu reaches items 2 and 3
    // by position, so a change of order has to be made in all three places. The null caption at 2
    // becomes the separator.
    for (int I = 0; I < 4; ++I) {
        auto* Item = new TMenuItem(FRowMenu);
        Item->SetTag(I);
        Item->SetCaption(Captions[I] ? LoadResString(Captions[I]) : AnsiString("-"));
        Item->SetOnClick(TNotifyEvent(this, &TcxCustomFilterControl::MenuItemClick));
        FRowMenu->GetItems()->Add(Item);
    }
}

// Arrows and characters are asked for in any case, Tab only with FWantTabs; without it Tab is left
// to the form's usual focus movement.
void TcxCustomFilterControl::UpdateKeys() {
    TcxWantedKeys Keys{ckAllKeys, ckArrows, ckChars};
    if (FWantTabs) Keys.Include(ckTab);
    SetKeys(Keys);
}

void TcxCustomFilterControl::SetWantTabs(bool Value) {
    FWantTabs = Value;
    UpdateKeys();
}

void TcxCustomFilterControl::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) {
    TcxControl::LookAndFeelChanged(Sender, ChangedValues);
    // The checks allow a change to arrive before CreateInternalControls has made the style and the
    // combo box.
    if (FValueStyle) FValueStyle->GetLookAndFeel()->Assign(GetLookAndFeel());
    if (FComboBox) FComboBox->GetStyle()->GetLookAndFeel()->Assign(GetLookAndFeel());
    Changed();
}

// The combo box and the value editor are windows of their own, so Focused alone is false while the
// user works in them. A hidden combo box doesn't count.
bool TcxCustomFilterControl::HasFocusWithin() {
    if (Focused()) return true;
    if (FComboBox && FComboBox->GetVisible() && FComboBox->IsEditFocused()) return true;
    return FValueEditor && FValueEditor->IsEditFocused();
}

// Null when the focused row is a group or there is none; callers use that as their test for a
// condition.
TcxConditionViewInfo* TcxCustomFilterControl::FocusedCondition() const {
    return dynamic_cast<TcxConditionViewInfo*>(FocusedInfo.Row);
}

// A group stands for itself, a condition for its parent, and no row or no parent for the root.
// Adding on a group therefore goes inside it, and adding on a condition goes beside it.
TcxGroupViewInfo* TcxCustomFilterControl::GroupOf(TcxCustomRowViewInfo* ARow) const {
    if (auto* G = dynamic_cast<TcxGroupViewInfo*>(ARow)) return G;
    return ARow && ARow->GetParent() ? ARow->GetParent() : FRoot;
}

// Sets FocusedInfo.Row and FFocusedRow together. Menu and removal commands work on FFocusedRow,
// lists and editors on FocusedInfo, so the two must name the same row.
void TcxCustomFilterControl::SetFocusedPart(TcxCustomRowViewInfo* ARow, TcxFilterRowPart APart,
                                            Integer AValueIndex) {
    FocusedInfo.Row = ARow;
    FocusedInfo.Part = APart;
    FocusedInfo.ValueIndex = AValueIndex;
    FFocusedRow = ARow;
    MakeFocusedVisible();
}

void TcxCustomFilterControl::InvalidateRow(TcxCustomRowViewInfo* ARow) {
    if (!ARow || !HandleAllocated() || FLockCount > 0) return;
    // Brings the row's layout up to date before its rectangle is used for the repaint.
    FViewInfo->CalculateRow(ARow);
    InvalidateRect(ARow->RowBounds, false);
}

// Called after HotInfo has its new value, with the former one in AOld. It repaints as little as it
// can: going from a button in one row to item text in another repaints the first row alone, since
// item text has no hot look. Going from a value to the item text of the same row falls through to
// the last lines, which repaint that row.
void TcxCustomFilterControl::HotPartChanged(const TcxFilterRowPartInfo& AOld) {
    const TcxFilterRowPartInfo& New = HotInfo;
    const bool OldTrackable = IsHotTrackable(AOld.Part), NewTrackable = IsHotTrackable(New.Part);
    if (!OldTrackable && !NewTrackable) return;
    auto RefreshState = [this] {
        // The new-condition area lies outside the rows, so it is repainted separately, and just
        // when CalculateHotState reports a change.
        if (FViewInfo->CalculateHotState()) InvalidateRect(FViewInfo->NewConditionBounds, true);
    };
    if (AOld.Row != New.Row) {
        if (OldTrackable) InvalidateRow(AOld.Row);
        if (!NewTrackable) {
            RefreshState();
            return;
        }
    } else if (AOld.Part == New.Part && AOld.ValueIndex == New.ValueIndex) {
        // Movement within one part or one value changes nothing on screen.
        return;
    }
    InvalidateRow(New.Row);
    RefreshState();
}

void TcxCustomFilterControl::MouseMove(TShiftState Shift, int X, int Y) {
    TcxControl::MouseMove(Shift, X, Y);
    BeginMouseTracking(this, GetClientBounds(), this);
    // Copied before the hit test overwrites HotInfo; HotPartChanged needs both states.
    const TcxFilterRowPartInfo Old = HotInfo;
    HotInfo = FViewInfo->GetHitInfo(Shift, TPoint{X, Y});
    // The hand shows over every part that can be hit, a wider set than IsHotTrackable names.
    SetCursor(IsHotTrackActive() && HotInfo.Part != rpNone ? crHandPoint : crDefault);
    HotPartChanged(Old);
}

void TcxCustomFilterControl::MouseEnter(TControl* AControl) {
    TcxControl::MouseEnter(AControl);
    BeginMouseTracking(this, GetClientBounds(), this);
}

void TcxCustomFilterControl::MouseLeave(TControl* AControl) {
    TcxControl::MouseLeave(AControl);
    EndMouseTracking(this);
    // No part is hot once the mouse is outside; Changed then refreshes the control as a whole.
    HotInfo = TcxFilterRowPartInfo{};
    Changed();
}

void TcxCustomFilterControl::MouseLeave() {
    MouseLeave(nullptr);
}

void TcxCustomFilterControl::FocusChanged() {
    TcxControl::FocusChanged();
    if (!FViewInfo) return;
    // Focus can change without a mouse move, so the hot part is found anew from the cursor's
    // position. ScreenToClient needs a window, hence the handle check.
    if (HandleAllocated()) HotInfo = FViewInfo->GetHitInfo(TShiftState{}, ScreenToClient(GetMouseCursorPos()));
    Changed();
}

void TcxCustomFilterControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Taken before the base handling focuses the control, which closes an
    // open list: the click that closes it starts nothing.
    const bool WasOpen = FOpenState != fcsNone;
    TcxControl::MouseDown(Button, Shift, X, Y);
    if (!HasItems()) return;
    // Tested after the base handling, because closing a value editor there may have scrolled the
    // rows under the mouse.
    HotInfo = FViewInfo->GetHitInfo(Shift, TPoint{X, Y});
    if (HotInfo.Part == rpNone || WasOpen || FOpenState != fcsNone || Button != mbLeft) return;
    // Takes over the whole hit, including the Shift and MousePos that ShowValueEditor passes to
    // ActivateByMouse.
    FocusedInfo = HotInfo;
    FFocusedRow = HotInfo.Row;
    MakeFocusedVisible();
    ActOnFocusedPart(true);
}

// The one place where a click, Enter and Space turn into an action. AByMouse matters for values
// alone, where it decides how the editor is activated.
void TcxCustomFilterControl::ActOnFocusedPart(bool AByMouse) {
    switch (FocusedInfo.Part) {
    case rpButton:
        ShowRowMenu();
        break;
    case rpBoolOperator:
        ShowBoolOperatorList();
        break;
    case rpItem:
        ShowItemList();
        break;
    case rpOperator:
        ShowOperatorList();
        break;
    case rpValue:
        ShowValueEditor(AByMouse ? veaByMouse : veaPlain);
        break;
    case rpAddCondition:
        // No row means the end of the list: the condition joins the last row's group.
        AddConditionTo(nullptr);
        break;
    case rpAddValue:
        AddValue();
        break;
    default:
        break;
    }
}

// Tab and Shift+Tab walk through all parts and run on from row to row. The arrow keys pass false,
// so Left and Right stop at the ends of a row, and Up and Down land on the row's first text part.
void TcxCustomFilterControl::KeyDown(Word& Key, TShiftState Shift) {
    TcxControl::KeyDown(Key, Shift);
    if (Key == VK_TAB) {
        if (Shift.Contains(ssCtrl)) {
            // Ctrl+Tab leaves the control, since plain Tab is used up inside it; with Shift the
            // search goes backwards.
            if (TWinControl* P = GetParent()) P->SelectNext(this, !Shift.Contains(ssShift), true);
        } else if (Shift.Contains(ssShift)) {
            FocusPriorPart(true);
        } else {
            FocusNextPart(true);
        }
        // Marks Tab as handled, so that nothing after this moves the focus again.
        Key = 0;
        return;
    }
    switch (Key) {
    case VK_LEFT:
        FocusPriorPart(false);
        break;
    case VK_RIGHT:
        FocusNextPart(false);
        break;
    case VK_UP:
        FocusPriorRow(false);
        break;
    case VK_DOWN:
        FocusNextRow(false);
        break;
    case VK_INSERT:
        // Insert counts without any shift key, Delete below needs Ctrl.
        if (Shift.Empty()) AddConditionTo(FFocusedRow);
        break;
    case VK_DELETE:
        if (Shift.Contains(ssCtrl)) Remove();
        break;
    default:
        break;
    }
}

void TcxCustomFilterControl::KeyPress(char& Key) {
    TcxControl::KeyPress(Key);
    // Tab was consumed as a key already; its character opens nothing.
    if (!HasItems() || Key == 0 || Key == '\t') return;
    if (Key == '\r' || Key == ' ') {
        ActOnFocusedPart(false);
        Key = 0;
    } else if (Key != '\x1b' && FocusedInfo.Part == rpValue) {
        // The typed character opens the editor and is passed on to it, so the first keystroke
        // isn't lost. Escape is kept out, which lets the dialog close on it.
        ShowValueEditor(veaByKey, Key);
        Key = 0;
    }
}

// --- focus movement --------------------------------------------------------------------------

void TcxCustomFilterControl::FocusRow(TcxCustomRowViewInfo* ARow) {
    // A group's first text part is its operator, a condition's is its item. ValueIndex is carried
    // along unchanged.
    SetFocusedPart(ARow, ARow->IsGroup() ? rpBoolOperator : rpItem, FocusedInfo.ValueIndex);
}

// The order in a condition is button, item, operator, the values and, for list operators, the
// add-value part; in a group it is button and operator. With three list values the steps after the
// operator are value 0, 1, 2 and add value, and then, if AWrap is set, the next row's button.
// Without AWrap the focus stays on the last part.
void TcxCustomFilterControl::FocusNextPart(bool AWrap) {
    if (!HasItems()) return;
    TcxCustomRowViewInfo* Row = FocusedInfo.Row ? FocusedInfo.Row : FRoot;
    TcxConditionViewInfo* C = FocusedCondition();
    switch (FocusedInfo.Part) {
    case rpButton:
        SetFocusedPart(Row, Row->IsGroup() ? rpBoolOperator : rpItem, FocusedInfo.ValueIndex);
        break;
    case rpItem:
        SetFocusedPart(Row, rpOperator, FocusedInfo.ValueIndex);
        break;
    case rpOperator:
        // An operator without values is the end of its row and falls through to the step into the
        // next row.
        if (C && C->HasValues()) {
            SetFocusedPart(Row, rpValue, 0);
            break;
        }
        [[fallthrough]];
    case rpBoolOperator:
    case rpAddValue:
        if (AWrap) FocusNextRow(true);
        break;
    case rpValue:
        if (C && FocusedInfo.ValueIndex + 1 < C->GetValues()->GetCount())
            SetFocusedPart(Row, rpValue, FocusedInfo.ValueIndex + 1);
        else if (C && IsInList(C->Operator))
            SetFocusedPart(Row, rpAddValue, FocusedInfo.ValueIndex);
        else if (AWrap)
            FocusNextRow(true);
        break;
    case rpAddCondition:
        // Right goes back to the last row's first text part. Tab stays here, at the end of the
        // order.
        if (!AWrap) FocusRow(GetRow(GetRowCount() - 1));
        break;
    default:
        break;
    }
}

// The mirror of FocusNextPart: from a row's button it goes on to the last part of the row above,
// if AWrap is set.
void TcxCustomFilterControl::FocusPriorPart(bool AWrap) {
    if (!HasItems()) return;
    TcxCustomRowViewInfo* Row = FocusedInfo.Row ? FocusedInfo.Row : FRoot;
    switch (FocusedInfo.Part) {
    case rpButton:
        if (AWrap) FocusPriorRow(true);
        break;
    case rpAddCondition:
        // FocusPriorRow takes this part as lying below the last row, so the step leads to the last
        // row and not to the one above it.
        FocusPriorRow(AWrap);
        break;
    case rpBoolOperator:
    case rpItem:
        SetFocusedPart(Row, rpButton, FocusedInfo.ValueIndex);
        break;
    case rpOperator:
        SetFocusedPart(Row, rpItem, FocusedInfo.ValueIndex);
        break;
    case rpValue:
        if (FocusedInfo.ValueIndex > 0)
            SetFocusedPart(Row, rpValue, FocusedInfo.ValueIndex - 1);
        else
            SetFocusedPart(Row, rpOperator, FocusedInfo.ValueIndex);
        break;
    case rpAddValue:
        // FocusNextPart and FocusPriorRow leave ValueIndex on the last value when they come to the
        // add part. With three values it is 2, and stepping back lands on value 2.
        SetFocusedPart(Row, rpValue, FocusedInfo.ValueIndex);
        break;
    default:
        break;
    }
}

void TcxCustomFilterControl::FocusNextRow(bool AWrap) {
    if (!HasItems()) return;
    const auto It = std::find(FRows.begin(), FRows.end(), FocusedInfo.Row);
    // A row that isn't in the list counts as the first one.
    const Integer Index = It == FRows.end() ? 0 : static_cast<Integer>(It - FRows.begin());
    // From the last row the focus goes to the add-condition part, which keeps the last row as its
    // Row. With four rows, index 2 leads to row 3, and index 3 to the add-condition part.
    if (FocusedInfo.Part == rpAddCondition || Index >= GetRowCount() - 1)
        SetFocusedPart(GetRow(GetRowCount() - 1), rpAddCondition, -1);
    else if (AWrap)
        SetFocusedPart(GetRow(Index + 1), rpButton, -1);
    else
        FocusRow(GetRow(Index + 1));
}

void TcxCustomFilterControl::FocusPriorRow(bool AWrap) {
    if (!HasItems()) return;
    TcxCustomRowViewInfo* Target;
    if (FocusedInfo.Part == rpAddCondition) {
        Target = GetRow(GetRowCount() - 1);
    } else {
        const auto It = std::find(FRows.begin(), FRows.end(), FocusedInfo.Row);
        // Nothing lies above the first row, and an unknown row has no neighbour; the focus stays.
        if (It == FRows.end() || It == FRows.begin()) return;
        Target = *(It - 1);
    }
    if (!AWrap) {
        FocusRow(Target);
        return;
    }
    // Backward wrapping enters a row at its end, so the last part must be worked out from the
    // operator: the operator itself without values, the add part for a list, else the last value.
    // With two values that is value 1.
    auto* C = dynamic_cast<TcxConditionViewInfo*>(Target);
    if (!C)
        SetFocusedPart(Target, rpBoolOperator, -1);
    else if (!C->HasValues())
        SetFocusedPart(Target, rpOperator, -1);
    else if (IsInList(C->Operator))
        SetFocusedPart(Target, rpAddValue, C->GetValues()->GetCount() - 1);
    else
        SetFocusedPart(Target, rpValue, C->GetValues()->GetCount() - 1);
}

void TcxCustomFilterControl::MakeFocusedVisible() {
    if (!FViewInfo || !HandleAllocated()) return;
    // The layout is calculated again after each kind of scrolling, because the bounds read below
    // depend on FTopRow and FLeftPos.
    FViewInfo->Calculate();
    const TRect Client = GetClientBounds();
    const auto It = std::find(FRows.begin(), FRows.end(), FocusedInfo.Row);
    const Integer Index = It == FRows.end() ? 0 : static_cast<Integer>(It - FRows.begin());
    TcxCustomRowViewInfo* Row = It == FRows.end() ? FRoot : *It;
    // A row above the visible ones becomes the top row. For one below, the loop scrolls a row at a
    // time until the bottom edge fits: with a client bottom of 100, a row bottom of 145 and a step
    // of 20, it goes 125, 105, 85 and FTopRow grows by 3.
    if (Index < FTopRow) {
        FTopRow = Index;
    } else if (FViewInfo->RowStep > 0) {
        Integer B = FocusedInfo.Part == rpAddCondition ? FViewInfo->NewConditionBounds.Bottom : Row->RowBounds.Bottom;
        while (B > Client.Bottom && FTopRow < GetRowCount()) {
            ++FTopRow;
            B -= FViewInfo->RowStep;
        }
    }
    FViewInfo->Calculate();
    TRect R{};
    auto* C = dynamic_cast<TcxConditionViewInfo*>(Row);
    switch (FocusedInfo.Part) {
    case rpButton:
        R = Row->ButtonBounds;
        // Takes in 4 pixels to the left of the root's button, so that scrolling back to it shows
        // this margin too.
        if (Row == FRoot) R.Left -= 4;
        break;
    case rpAddCondition:
        R = FViewInfo->NewConditionBounds;
        break;
    case rpAddValue:
        if (C) R = C->GetValues()->PlusBounds;
        break;
    // The part itself, not its focus rectangle, which is a pixel larger.
    case rpBoolOperator:
        if (auto* G = dynamic_cast<TcxGroupViewInfo*>(Row)) R = G->BoolOperatorBounds;
        break;
    case rpItem:
        if (C) R = C->ItemBounds;
        break;
    case rpOperator:
        if (C) R = C->OperatorBounds;
        break;
    case rpValue:
        if (C && FocusedInfo.ValueIndex >= 0 && FocusedInfo.ValueIndex < C->GetValues()->GetCount())
            R = C->GetValues()->GetValue(FocusedInfo.ValueIndex)->ValueBounds;
        break;
    case rpNone:
        break;
    }
    // R stays empty when the part doesn't fit the row's type or the value index is out of range;
    // there is then no sideways scrolling.
    if (R.Right > R.Left) {
        const Integer OldLeft = R.Left;
        if (R.Right >= Client.Right) {
            // Moves the part until it ends 2 pixels inside the client area. With a client right of
            // 300, a part from 280 to 340 moves by 42 to 238 and 298, and FLeftPos grows by 42.
            const Integer D = R.Right - (Client.Right - 2);
            R.Left -= D;
            R.Right -= D;
        }
        // Comes after the right edge so that it wins: a part wider than the client area shows its
        // beginning.
        if (R.Left < Client.Left) {
            const Integer D = Client.Left - R.Left;
            R.Left += D;
            R.Right += D;
        }
        FLeftPos = std::max<Integer>(FLeftPos + (OldLeft - R.Left), 0);
        FViewInfo->Calculate();
    }
    UpdateScrollBars();
    Invalidate();
}

// --- the row menu and the lists --------------------------------------------------------------

void TcxCustomFilterControl::ShowRowMenu() {
    if (!HasItems() || !FocusedInfo.Row) return;
    TcxCustomRowViewInfo* Row = FocusedInfo.Row;
    TMenuItem* Items = FRowMenu->GetItems();
    const bool Root = Row == FRoot;
    // The last item clears everything on the root and removes the row elsewhere, the same choice
    // MenuItemClick makes for tag 3.
    Items->GetItem(3)->SetCaption(LoadResString(Root ? &cxSFilterClearAll : &cxSFilterRemoveRow));
    // On an empty root there is nothing to clear, so the separator and the last item are hidden
    // together.
    const bool Extra = !Root || FRoot->GetRowCount() > 0;
    Items->GetItem(2)->SetVisible(Extra);
    Items->GetItem(3)->SetVisible(Extra);
    FOpenState = fcsRowMenu;
    // Ends the menu state however Popup returns, with a choice, without one or by an exception.
    ScopeGuard Close([this] { FOpenState = fcsNone; });
    const TPoint P = ClientToScreen(TPoint{Row->ButtonBounds.Left, Row->ButtonBounds.Bottom});
    FRowMenu->Popup(P.x, P.y);
}

void TcxCustomFilterControl::MenuItemClick(TObject* Sender) {
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    if (!Item) return;
    // Cleared before the action runs, so that the action doesn't work under an open-menu state.
    FOpenState = fcsNone;
    switch (Item->GetTag()) {
    case 0:
        AddConditionTo(FFocusedRow);
        break;
    case 1:
        AddGroupToFocused();
        break;
    case 3:
        // Works on FFocusedRow, the row that had the focus when the menu opened.
        if (FFocusedRow == FRoot)
            Clear();
        else
            RemoveRow(FFocusedRow);
        break;
    default:
        break;
    }
}

// The caller sets FOpenState and fills the combo box's items first, since ComboCloseUp depends on
// both. The box then covers ABounds in the part's own font.
void TcxCustomFilterControl::DropDownCombo(TStrings* AItems, TFont* AFont, const TRect& ABounds,
                                           const AnsiString& AText) {
    TcxComboBoxProperties* P = FComboBox->GetComboBoxProperties();
    // Between 1 and 12 rows: an empty list still gets 1, and 30 items get 12 with scrolling.
    P->SetDropDownRows(std::min<Integer>(12, std::max<Integer>(AItems->GetCount(), 1)));
    FComboBox->GetStyle()->SetFont(AFont);
    FComboBox->SetBounds(ABounds.Left, ABounds.Top, ABounds.Right - ABounds.Left, ABounds.Bottom - ABounds.Top);
    // A text that isn't in the list gives -1, so nothing is selected; if it stays so, ComboCloseUp
    // changes nothing.
    FComboBox->SetItemIndex(P->GetItems()->IndexOf(AText));
    // Has to be visible before the focus test, as a hidden control can't take the focus.
    FComboBox->SetVisible(true);
    if (FComboBox->CanFocus()) FComboBox->SetFocus();
    FComboBox->SetDroppedDown(true);
}

void TcxCustomFilterControl::ShowBoolOperatorList() {
    auto* G = dynamic_cast<TcxGroupViewInfo*>(FocusedInfo.Row);
    if (!HasItems() || !G) return;
    FOpenState = fcsBoolOperatorList;
    TStrings* Items = FComboBox->GetComboBoxProperties()->GetItems();
    Items->BeginUpdate();
    Items->Clear();
    // Runs over the enumeration by number, so the kinds from fboAnd to fboNotOr must stay
    // consecutive. The number goes with each text, and ComboCloseUp casts it back.
    for (int K = fboAnd; K <= fboNotOr; ++K)
        Items->AddObject(GetFilterBoolOperatorText(static_cast<TcxFilterBoolOperatorKind>(K)), IndexObject(K));
    Items->EndUpdate();
    DropDownCombo(Items, FFontBoolOperator, G->BoolOperatorBounds, G->BoolOperatorCaption);
}

void TcxCustomFilterControl::ShowOperatorList() {
    TcxConditionViewInfo* C = FocusedCondition();
    if (!HasItems() || !C) return;
    FOpenState = fcsOperatorList;
    TStrings* Items = FComboBox->GetComboBoxProperties()->GetItems();
    Items->Clear();
    // The object of each item has to carry the operator's number, because ComboCloseUp reads the
    // choice from there and not from the text.
    FillOperatorList(Items);
    DropDownCombo(Items, FFontCondition, C->OperatorBounds, C->GetOperatorText());
}

void TcxCustomFilterControl::ShowItemList() {
    TcxConditionViewInfo* C = FocusedCondition();
    if (!HasItems() || !C) return;
    FOpenState = fcsItemList;
    TStrings* Items = FComboBox->GetComboBoxProperties()->GetItems();
    FillItemList(Items);
    DropDownCombo(Items, FFontItem, C->ItemBounds, C->ItemTitle);
}

// Finishes all three lists: it turns the chosen item into a change of the focused row, moves the
// focus to the part that is filled in next, hides the box and takes the keyboard focus back.
void TcxCustomFilterControl::ComboCloseUp(TObject*) {
    if (FOpenState != fcsItemList && FOpenState != fcsBoolOperatorList && FOpenState != fcsOperatorList) return;
    const TcxFilterControlState State = FOpenState;
    // Cleared first, with the old state kept in State: hiding the box and moving the focus can
    // raise further events, and a second call then returns at once.
    FOpenState = fcsNone;
    const Integer Index = FComboBox->GetItemIndex();
    TStrings* Items = FComboBox->GetComboBoxProperties()->GetItems();
    // Without a selection the row stays as it was, but the box is still closed below.
    if (Index >= 0 && Index < Items->GetCount()) {
        const Integer Chosen = ObjectIndex(Items->GetObjects(Index));
        TcxConditionViewInfo* C = FocusedCondition();
        if (State == fcsItemList && C) {
            C->SetItemIndex(Chosen);
            FocusedInfo.Part = rpOperator;
            // After an item is picked, a string type that offers coLike starts with that operator,
            // and the focus is already on the operator for another choice.
            if (C->OfferedOperators.Contains(coLike) && C->ValueType && C->ValueType->IsString())
                C->Operator = coLike;
        } else if (State == fcsBoolOperatorList) {
            if (auto* G = dynamic_cast<TcxGroupViewInfo*>(FocusedInfo.Row))
                G->BoolOperator = static_cast<TcxFilterBoolOperatorKind>(Chosen);
        } else if (State == fcsOperatorList && C) {
            C->SetOperator(static_cast<TcxConditionOperator>(Chosen));
            // Asked after SetOperator, since the new operator decides whether there are values.
            // The focus then goes to the first one, ready for typing.
            if (C->HasValues()) {
                FocusedInfo.Part = rpValue;
                FocusedInfo.ValueIndex = 0;
            }
        }
    }
    FComboBox->SetVisible(false);
    MakeFocusedVisible();
    if (CanFocus()) SetFocus();
}

void TcxCustomFilterControl::ComboKeyDown(TObject*, Word& Key, TShiftState) {
    // Space chooses the highlighted item as Enter does; ComboKeyPress drops the character that
    // follows.
    if (Key == VK_SPACE) Key = VK_RETURN;
}

void TcxCustomFilterControl::ComboKeyPress(TObject*, char& Key) {
    if (Key == ' ') Key = 0;
}

void TcxCustomFilterControl::ComboExit(TObject*) {
    FComboBox->SetVisible(false);
    // Keeps the state when a value editor is open, because that state belongs to the editor and
    // EndEdit clears it.
    if (FOpenState != fcsValueEditor) FOpenState = fcsNone;
}

void TcxCustomFilterControl::ComboPopup(TObject*) {
    // The part fonts' underline is not wanted in the list.
    if (auto* Data = dynamic_cast<TcxCustomTextEditLookupData*>(FComboBox->GetComboLookupData()))
        if (TWinControl* List = Data->GetList()) List->GetFont()->SetStyle(TFontStyles{});
}

// --- the value editor ------------------------------------------------------------------------

void TcxCustomFilterControl::AdjustEditorWildcards() {
    TcxConditionViewInfo* C = FocusedCondition();
    if (FValueEditor && C) AdjustFilterEditWildcards(FValueEditor, FCriteria, C->Operator);
}

// Opens an editor over the focused value. It goes through MakeFocusedVisible first, because the
// editor is placed by ValueBounds, and these shift when the control scrolls. EndEdit is the
// counterpart that takes the value back and puts the editor away.
void TcxCustomFilterControl::ShowValueEditor(TcxValueEditorActivation AActivation, char AKey) {
    TcxConditionViewInfo* C = FocusedCondition();
    if (!HasItems() || !C || FocusedInfo.Part != rpValue) return;
    const Integer Index = FocusedInfo.ValueIndex;
    if (Index < 0 || Index >= C->GetValues()->GetCount()) return;
    MakeFocusedVisible();
    FOpenState = fcsValueEditor;
    FValueEditor = C->Helper->CreateEdit(C->GetItemProperties(), FInplaceEditList);
    C->Helper->WriteValue(FValueEditor, C->GetItemProperties(), C->GetValues()->GetValue(Index)->Value);
    AdjustEditorWildcards();
    FValueEditor->SetParent(this);
    FValueEditor->GetStyle()->Assign(FValueStyle.get());
    FValueEditor->GetStyle()->SetColor(clWindow);
    const TRect& B = C->GetValues()->GetValue(Index)->ValueBounds;
    // A short or empty value would give an editor too narrow to type in, so the width is at least
    // ValueMinWidth.
    FValueEditor->SetBounds(B.Left, B.Top, std::max<Integer>(B.Right - B.Left, FViewInfo->ValueMinWidth),
                            B.Bottom - B.Top);
    FValueEditor->SendToBack();
    // The handlers are attached before activation, so that keys and a loss of focus are caught
    // from the start.
    FValueEditor->OnKeyDown = TKeyEvent(this, &TcxCustomFilterControl::EditorKeyDown);
    FValueEditor->OnExit = TNotifyEvent(this, &TcxCustomFilterControl::EditorExit);
    switch (AActivation) {
    case veaByKey:
        FValueEditor->ActivateByKey(AKey, C->GetEditData());
        break;
    case veaByMouse:
        FValueEditor->ActivateByMouse(FocusedInfo.Shift, FocusedInfo.MousePos.x, FocusedInfo.MousePos.y,
                                      C->GetEditData());
        break;
    default:
        FValueEditor->Activate(C->GetEditData());
        break;
    }
}

// Closes the value editor, storing its value if AAccept is set. The editor can stay open in two
// ways: Deactivate refuses and the method just returns, or the check throws and the exception goes
// on to the caller. In both cases the state goes back to fcsValueEditor.
void TcxCustomFilterControl::EndEdit(bool AAccept) {
    FOpenState = fcsNone;
    TcxCustomEdit* E = FValueEditor;
    if (!E) return;
    TcxConditionViewInfo* C = FocusedCondition();
    if (AAccept && C) {
        if (!E->Deactivate()) {
            FOpenState = fcsValueEditor;
            return;
        }
        Variant Value = Null();
        AnsiString Text;
        C->Helper->ReadValue(E, C->GetItemProperties(), Value, Text);
        const Integer Index = FocusedInfo.ValueIndex;
        // Shared by the good and the failing path. The index is tested here because the row's
        // values are reached through it.
        auto Store = [&] {
            if (Index < 0 || Index >= C->GetValues()->GetCount()) return;
            TcxValueInfo* V = C->GetValues()->GetValue(Index);
            V->Value = Value;
            V->ValueCaption = Text;
        };
        try {
            CheckFilterValue(E, Value, C->Operator, C->ValueType, C->Helper);
        } catch (const Exception&) {
            // The row keeps what was typed; the editor stays open.
            Store();
            FOpenState = fcsValueEditor;
            throw;
        }
        // Reached when the check has passed; value and caption are stored together so that the row
        // shows what it holds.
        Store();
    }
    // An editor that still has the focus would react to losing it when its parent is taken away
    // below; the modified flag and the handler are cleared beforehand.
    if (E->IsEditFocused()) {
        E->SetModifiedFlag(false);
        E->SetOnFocusChanged(TNotifyEvent());
    }
    E->OnKeyDown = TKeyEvent();
    // Without this, removing the editor could call EditorExit and from there EndEdit a second
    // time.
    E->OnExit = TNotifyEvent();
    // Set to null before the parent is taken away, so that events raised meanwhile find no open
    // editor. E still holds it for the last step.
    FValueEditor = nullptr;
    E->SetParent(nullptr);
    MakeFocusedVisible();
}

void TcxCustomFilterControl::EditorKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // Stores the value and gives the focus back to the control. On a rejected value the editor
    // gets the focus again, and the exception skips the rest of the key's handling, so the focused
    // part doesn't move.
    auto Accept = [this] {
        try {
            EndEdit(true);
        } catch (const Exception&) {
            if (FValueEditor && FValueEditor->CanFocus()) FValueEditor->SetFocus();
            throw;
        }
        if (CanFocus()) SetFocus();
    };
    switch (Key) {
    case VK_UP:
    case VK_DOWN: {
        Accept();
        // Key is cleared so that the editor doesn't use the arrow too; the copy goes to the
        // control's KeyDown, which moves to the next or prior row.
        Word K = Key;
        Key = 0;
        KeyDown(K, Shift);
        break;
    }
    case VK_TAB:
        // Without FWantTabs the key passes on untouched, in line with UpdateKeys.
        if (!FWantTabs) break;
        Accept();
        Key = 0;
        if (Shift.Contains(ssShift))
            FocusPriorPart(true);
        else
            FocusNextPart(true);
        break;
    case VK_RETURN:
        Accept();
        Key = 0;
        break;
    case VK_ESCAPE:
        // Closes without reading the editor, so the row keeps its former value.
        EndEdit(false);
        if (CanFocus()) SetFocus();
        break;
    case VK_DELETE:
        // Needs Ctrl alone; plain Delete stays with the editor for its text. The edit is dropped
        // before Remove, which deletes the value or row the editor stands on.
        if (Shift == TShiftState{ssCtrl}) {
            EndEdit(false);
            if (CanFocus()) SetFocus();
            Key = 0;
            Remove();
        }
        break;
    default:
        break;
    }
}

void TcxCustomFilterControl::EditorExit(TObject*) {
    if (!FValueEditor) return;
    try {
        // Leaving the editor counts as accepting. If the value is rejected, the focus returns to
        // the editor before the exception goes on.
        EndEdit(true);
    } catch (const Exception&) {
        if (FValueEditor && FValueEditor->CanFocus()) FValueEditor->SetFocus();
        throw;
    }
}

// --- adding and removing ---------------------------------------------------------------------

void TcxCustomFilterControl::AddConditionTo(TcxCustomRowViewInfo* ARow) {
    if (!HasItems()) return;
    // Null stands for the end of the list. If the last row is a condition in a nested group, the
    // new one joins that group and not the root.
    if (!ARow) ARow = GetRow(GetRowCount() - 1);
    TcxConditionViewInfo* C = AddCondition(GroupOf(ARow));
    // Focuses the add-condition part for the moment, so that MakeFocusedVisible scrolls down to
    // the line under the last row. The real focus, the item of the new condition, is set after the
    // scrolling.
    FocusedInfo = TcxFilterRowPartInfo{rpAddCondition, {}, {}, C, -1};
    FFocusedRow = C;
    MakeFocusedVisible();
    FocusedInfo.Part = rpItem;
    FViewInfo->Calculate();
    Invalidate();
}

void TcxCustomFilterControl::AddGroupToFocused() {
    if (!HasItems()) return;
    // The new group lies in the focused group, or beside the focused condition. It gets a first
    // condition at once, and that condition takes the focus.
    auto* Group = new TcxGroupViewInfo(this, GroupOf(FFocusedRow), fboAnd);
    // Brings the flat row list, which focus movement and scrolling search, up to date with the new
    // group.
    RebuildRowList();
    AddConditionTo(Group);
}

void TcxCustomFilterControl::AddValue() {
    TcxConditionViewInfo* C = FocusedCondition();
    if (!HasItems() || !C || !IsInList(C->Operator)) return;
    C->GetValues()->AddValue();
    FocusedInfo.Part = rpValue;
    // The focus goes to the value just added, the last one.
    FocusedInfo.ValueIndex = C->GetValues()->GetCount() - 1;
    FViewInfo->Calculate();
    // Scrolls so that the widest row ends 2 pixels inside the client area. With a client right of
    // 300, a width of 500 gives 202, while 250 gives -48 and so 0. WidestRow is current because
    // Calculate ran just before.
    FLeftPos = std::max<Integer>(FViewInfo->WidestRow - GetClientBounds().Right + 2, 0);
    Changed();
}

void TcxCustomFilterControl::Remove() {
    TcxConditionViewInfo* C = FocusedCondition();
    // Removes a single value just while another one remains. With three values the focused one
    // goes; with one left, or with any other part focused, the whole row goes.
    if (C && FocusedInfo.Part == rpValue && IsInList(C->Operator) && C->GetValues()->GetCount() > 1)
        RemoveValue();
    else
        RemoveRow(FFocusedRow);
}

void TcxCustomFilterControl::RemoveValue() {
    TcxConditionViewInfo* C = FocusedCondition();
    if (!HasItems() || !C) return;
    const Integer Index = FocusedInfo.ValueIndex;
    if (Index < 0 || Index >= C->GetValues()->GetCount()) return;
    C->GetValues()->Delete(Index);
    // Moves to the value before the deleted one: after deleting value 2 the focus is on 1. After
    // deleting value 0 the index stays and names the value that moved up.
    if (Index > 0) FocusedInfo.ValueIndex = Index - 1;
    MakeFocusedVisible();
}

