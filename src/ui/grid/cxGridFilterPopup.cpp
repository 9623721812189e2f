/*
 * Runs the drop-down list of filter choices under a column header's filter button. Popup records
 * the button and hands the list box to the window base; InitPopup refills the entries from the
 * column's data binding, sizes the list and selects the entry that matches the present filter.
 * FStrings and FValueList run in parallel, so a row number in the list box is also the index of
 * the filter value. Enter and a mouse release both end in ApplyChoice, which closes the window
 * before it changes the filter. The column is reached through FFilterButton, so a cleared button
 * leaves the popup without a column.
 */
#include "ui/grid/cxGridFilterPopup.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataFilter.h"
#include "ui/editors/cxListBox.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxContainerStyle.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridColumnHeaderViewInfo.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableView.h"

#include <algorithm>

namespace {

// Ties the hourglass cursor to a scope, so an exception while the values load still restores it.
// Copying is barred because a copy would hide the cursor a second time.
struct TScopedHourglass {
    TScopedHourglass() { ShowHourglassCursor(); }
    ~TScopedHourglass() { HideHourglassCursor(); }
    TScopedHourglass(const TScopedHourglass&) = delete;
    TScopedHourglass& operator=(const TScopedHourglass&) = delete;
};

} // namespace

TcxGridFilterPopup::TcxGridFilterPopup(TcxGridTableView* AGridView)
    : TcxCustomPopupWindow(AGridView->GetSite()), FGridView(AGridView), FStrings(new TStringList) {
    SetAnchorParent(AGridView->GetSite());
    // Opens below the button, its right edge at the header's right edge.
    SetHorzAlign(phaRight);
    SetCaptureFocus(true);
    SetTopMost(true);
    // The cast gives null for a value list of another class, which is why LoadValues,
    // CurrentFilterIndex and ApplyChoice test FValueList before they use it.
    FValueList = dynamic_cast<TcxDataFilterValueList*>(
        AGridView->GetDataController()->GetFilter()->CreateValueList());
    // A virtual call inside a constructor runs this class's CreateListBox, even when a descendant
    // overrides it.
    CreateListBox();
}

TcxGridFilterPopup::~TcxGridFilterPopup() {
    // With the button cleared first, GetColumn answers null during teardown. The list box is not
    // deleted here because this window is its owner.
    FFilterButton = nullptr;
    delete FStrings;
    delete FValueList;
}

TcxGridColumn* TcxGridFilterPopup::GetColumn() const {
    return FFilterButton ? FFilterButton->GetColumn() : nullptr;
}

void TcxGridFilterPopup::CreateListBox() {
    FListBox = new TcxListBox(this);
    if (TcxCustomGrid* Grid = FGridView->GetControl())
        FListBox->GetStyle()->GetLookAndFeel()->SetMasterLookAndFeel(Grid->GetLookAndFeel());
    // Owner drawing with a fixed height means that the rows share the one height set in
    // AdjustListSize and are painted by ListDrawItem.
    FListBox->SetListStyle(lbOwnerDrawFixed);
    FListBox->GetStyle()->SetBorderStyle(cbsNone);
    FListBox->GetStyle()->SetHotTrack(false);
    FListBox->GetStyle()->SetTransparentBorder(false);
    FListBox->SetParent(this);
    FListBox->OnDrawItem = TcxListBoxDrawItemEvent(this, &TcxGridFilterPopup::ListDrawItem);
    FListBox->OnKeyDown = TKeyEvent(this, &TcxGridFilterPopup::ListKeyDown);
    FListBox->OnMouseMove = TMouseMoveEvent(this, &TcxGridFilterPopup::ListMouseMove);
    FListBox->OnMouseUp = TMouseEvent(this, &TcxGridFilterPopup::ListMouseUp);
}

void TcxGridFilterPopup::Popup(TcxGridColumnHeaderFilterButtonViewInfo* AFilterButton) {
    // The button must be set before the base call, since GetOwnerBounds and GetColumn read it
    // while the window is being prepared.
    FFilterButton = AFilterButton;
    TcxCustomPopupWindow::Popup(FListBox);
}

void TcxGridFilterPopup::SetFilterButton(TcxGridColumnHeaderFilterButtonViewInfo* Value) {
    if (FFilterButton == Value) return;
    // The field changes before the close, so a VisibleChanged raised by closing finds no button
    // and does not touch the one going away.
    FFilterButton = Value;
    if (!Value && IsShown()) ClosePopup(false);
}

// Combines two rectangles: a header from 100 to 180 across with a button from 2 to 18 down gives
// 100, 2, 180, 18. Without a button the result is an empty rectangle.
void TcxGridFilterPopup::GetOwnerBounds(TRect& ARect) {
    ARect = TRect{};
    if (!FFilterButton) return;
    const TRect Header = FFilterButton->GetHeader()->Bounds();
    const TRect Button = FFilterButton->Bounds();
    ARect = TRect{Header.Left, Button.Top, Header.Right, Button.Bottom};
}

// The order matters: the font must be set and the values loaded before AdjustListSize measures
// them, and the items must be in the list box before an index can be selected.
void TcxGridFilterPopup::InitPopup() {
    TScopedHourglass Hourglass;
    TcxCustomPopupWindow::InitPopup();
    SetFrameStyle(static_cast<TcxPopupFrameKind>(FGridView->LookAndFeelPainter()->GetPopupBorderStyle()));
    if (TcxCustomGrid* Grid = FGridView->GetControl()) GetFont()->Assign(Grid->GetFont());
    SetAnchorParent(FGridView->GetSite());
    TRect Owner;
    GetOwnerBounds(Owner);
    SetAnchorBounds(Owner);
    FListBox->GetFont()->Assign(GetFont());
    FListBox->GetInnerListBox()->GetCanvas()->SetFont(GetFont());
    LoadValues();
    AdjustListSize();
    FListBox->GetItems()->Assign(FStrings);
    FListBox->SetItemIndex(CurrentFilterIndex());
}

// Clearing comes first, so a missing column, binding or value list leaves no entries from the
// previous opening.
void TcxGridFilterPopup::LoadValues() {
    FStrings->Clear();
    if (TcxGridColumn* Column = GetColumn())
        if (TcxGridItemDataBinding* Binding = Column->GetDataBinding())
            if (FValueList) Binding->GetFilterValues(FStrings, FValueList);
}

// With 30 entries, 8 rows allowed and a text height of 13, the list is 104 high. If the widest
// text is 90, the width is 90 + 4 plus the scroll bar, and it grows further if the header is wider
// than that.
void TcxGridFilterPopup::AdjustListSize() {
    const Integer Count = FStrings->GetCount();
    TcxCustomGridTableFiltering* Filtering = FGridView->GetFiltering();
    const Integer Rows = Filtering->GetDropDownCount(Count);
    TCanvas* Canvas = FListBox->GetInnerListBox()->GetCanvas();
    Canvas->SetFont(FListBox->GetFont());
    const Integer ItemHeight = Canvas->TextHeight("Qq");
    FListBox->SetItemHeight(ItemHeight);
    Integer Width = Filtering->GetDropDownWidth();
    // A drop-down width of zero means that the width follows the longest entry. Two of the four
    // extra pixels are the left indent used by ListDrawItem.
    if (Width == 0) {
        for (Integer I = 0; I < Count; ++I) Width = std::max<Integer>(Width, Canvas->TextWidth(FStrings->Get(I)));
        Width += 4;
    }
    if (Rows < Count) Width += GetSystemMetrics(SM_CXVSCROLL);
    if (FFilterButton) {
        const Integer HeaderWidth = FFilterButton->GetHeader()->Bounds().Width();
        // The borders are taken off because the window adds them around the list, so the outer
        // width matches the header.
        Width = std::max(Width, HeaderWidth - GetHorzBordersWidth());
    }
    // The window base fits itself around the list and moves it inside its
    // borders: the list starts from the corner every time.
    FListBox->SetBounds(0, 0, Width, ItemHeight * Rows);
}

Integer TcxGridFilterPopup::CurrentFilterIndex() {
    TcxGridColumn* Column = GetColumn();
    if (!Column || !FValueList) return -1;
    TcxFilterCriteriaItem* Item = FGridView->GetDataController()->GetFilter()->FindItemByItemLink(Column);
    return Item ? FValueList->GetIndexByCriteriaItem(Item) : -1;
}

void TcxGridFilterPopup::ApplyChoice(Integer AIndex) {
    // The column is fetched before the close, because GetColumn depends on a button that may be
    // cleared by then. The index must lie within both parallel lists.
    TcxGridColumn* Column = GetColumn();
    const bool Valid = Column && FValueList && AIndex >= 0 && AIndex < FStrings->GetCount() &&
                       AIndex < FValueList->Count();
    // Taken before the list closes: closing repaints the grid.
    const TcxFilterValueItem Entry = Valid ? FValueList->Items(AIndex) : TcxFilterValueItem{fviAll, Null(), ""};
    ClosePopup(false);
    if (!Valid) return;
    TcxDataFilterCriteria* Filter = FGridView->GetDataController()->GetFilter();
    TcxGridItemDataBinding* Binding = Column->GetDataBinding();
    Filter->BeginUpdate();
    ScopeGuard End([Filter] { Filter->EndUpdate(); });
    // This depends on the order of the kinds in their enum: a kind added after fviBlanks would
    // switch the filter on as well.
    if (Entry.Kind >= fviBlanks) Filter->SetActive(true);
    switch (Entry.Kind) {
    case fviAll:
        if (Binding->GetFiltered()) Binding->SetFiltered(false);
        break;
    case fviCustom:
        FGridView->GetFiltering()->RunCustomizeDialog(Column);
        break;
    // Blanks and non-blanks pass their entry's value with the same fixed text and differ in the
    // operator, equal against not equal.
    case fviBlanks:
        Binding->AddToFilter(nullptr, foEqual, Entry.Value, "blank", true);
        break;
    case fviNonBlanks:
        Binding->AddToFilter(nullptr, foNotEqual, Entry.Value, "blank", true);
        break;
    case fviUser:
        Column->DoUserFiltering(Entry.Value, Entry.DisplayText);
        break;
    case fviValue:
        Binding->AddToFilter(nullptr, foEqual, Entry.Value, Entry.DisplayText, true);
        break;
    default:
        break;
    }
}

void TcxGridFilterPopup::ClosePopup(bool Query) {
    // The state is compared before and after the base call, so the clean-up runs once per real
    // close and is skipped when the window was already hidden or stays open.
    const bool WasShown = IsShown();
    TcxCustomPopupWindow::ClosePopup(Query);
    if (!WasShown || IsShown()) return;
    FListBox->Clear();
    if (TcxGridSite* Site = FGridView->GetSite()) Site->FocusChanged();
}

void TcxGridFilterPopup::VisibleChanged() {
    TcxCustomPopupWindow::VisibleChanged();
    // The button stays drawn pressed while its list is open.
    if (!GetVisible() && FFilterButton) FFilterButton->SetState(gcsNone);
}

void TcxGridFilterPopup::Paint() {
    DrawFrame();
}

void TcxGridFilterPopup::ListDrawItem(TcxListBox*, TcxCanvas* ACanvas, Integer AIndex, TRect ARect,
                                      TOwnerDrawState AState) {
    ACanvas->FillRect(ARect);
    TRect Text = ARect;
    Text.Left += 2;
    // An index outside the items, as with an empty list, paints just the background.
    if (AIndex >= 0 && AIndex < FListBox->GetItems()->GetCount())
        ACanvas->DrawText(FListBox->GetItems()->Get(AIndex), Text, ctfAlignLeft | ctfAlignTop | ctfSingleLine);
    if (AState.Contains(odFocused)) ACanvas->DrawFocusRect(ARect);
}

void TcxGridFilterPopup::ListKeyDown(TObject*, Word& Key, TShiftState) {
    switch (Key) {
    case VK_RETURN:
        // A zeroed key counts as handled, so the list box does not process it further.
        Key = 0;
        ApplyChoice(FListBox->GetItemIndex());
        break;
    case VK_ESCAPE:
        Key = 0;
        ClosePopup(false);
        break;
    default:
        break;
    }
}

void TcxGridFilterPopup::ListMouseMove(TObject*, TShiftState, int X, int Y) {
    const Integer I = FListBox->ItemAtPos(TPoint{X, Y}, true);
    // The selection follows the mouse. Over an empty area the index is -1 and the last selection
    // stays, so Enter still has an entry to apply.
    if (I != -1 && I != FListBox->GetItemIndex()) FListBox->SetItemIndex(I);
}

void TcxGridFilterPopup::ListMouseUp(TObject*, TMouseButton, TShiftState, int X, int Y) {
    // A release outside the entries gives -1, which closes the list and leaves the filter as it
    // is.
    ApplyChoice(FListBox->ItemAtPos(TPoint{X, Y}, true));
}
