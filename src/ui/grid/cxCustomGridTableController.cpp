#include "ui/grid/cxCustomGridTableController.h"

#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxCustomGridTableView.h"

TcxCustomGridTableView* TcxCustomGridTableController::GetTableView() const {
    return static_cast<TcxCustomGridTableView*>(GetGridView());
}

TcxCustomDataController* TcxCustomGridTableController::GetTableDataController() const {
    return GetTableView()->GetDataController();
}

void TcxCustomGridTableController::SetFocusedItem(TcxCustomGridTableItem* Value) {
    if (FFocusedItem == Value) return;
    if (Value && !Value->CanFocus()) return;
    TcxCustomGridTableItem* Prev = FFocusedItem;
    FFocusedItem = Value;
    GetTableView()->DoFocusedItemChanged(Prev, Value);
}

bool TcxCustomGridTableController::FocusNextItem(Integer AFromVisibleIndex, bool AGoForward) {
    TcxCustomGridTableView* View = GetTableView();
    for (Integer I = AFromVisibleIndex + (AGoForward ? 1 : -1); I >= 0 && I < View->GetVisibleItemCount();
         I += AGoForward ? 1 : -1) {
        TcxCustomGridTableItem* Item = View->GetVisibleItem(I);
        if (Item->CanFocus()) {
            SetFocusedItem(Item);
            return true;
        }
    }
    return false;
}

void TcxCustomGridTableController::FocusFirstItem() {
    if (!FocusNextItem(-1, true)) SetFocusedItem(nullptr);
}

TcxCustomGridRecord* TcxCustomGridTableController::RecordOfRow(Integer ARowIndex) const {
    TcxCustomGridTableViewData* V = GetTableView()->GetViewData();
    if (ARowIndex < 0) return GetTableDataController()->GetNewItemRowFocused() ? V->GetNewItemRecord() : nullptr;
    return V->GetRecordByIndex(ARowIndex);
}

TcxCustomGridRecord* TcxCustomGridTableController::GetFocusedRecord() const {
    return RecordOfRow(GetTableDataController()->GetFocusedRowIndex());
}

Integer TcxCustomGridTableController::GetFocusedRecordIndex() const {
    return GetTableDataController()->GetFocusedRowIndex();
}

void TcxCustomGridTableController::SetFocusedRecord(TcxCustomGridRecord* Value) {
    TcxCustomDataController* D = GetTableDataController();
    if (Value && Value->GetIsNewItemRecord())
        D->SetNewItemRowFocused(true);
    else
        D->ChangeFocusedRowIndex(Value ? Value->GetIndex() : -1);
}

void TcxCustomGridTableController::ChangeRowSelection(Integer ARowIndex, bool ASelected) {
    GetTableDataController()->ChangeRowSelection(ARowIndex, ASelected);
}

void TcxCustomGridTableController::SetSelectionAnchor(Integer ARowIndex) {
    GetTableDataController()->SetSelectionAnchor(ARowIndex);
}

bool TcxCustomGridTableController::IsFirstRecordFocused() {
    const Integer Focused = GetFocusedRecordIndex();
    TcxCustomGridTableViewData* V = GetTableView()->GetViewData();
    for (Integer I = Focused - 1; I >= 0; --I)
        if (V->GetRecord(I)->CanFocus()) return false;
    return true;
}

bool TcxCustomGridTableController::IsLastRecordFocused() {
    const Integer Focused = GetFocusedRecordIndex();
    TcxCustomGridTableViewData* V = GetTableView()->GetViewData();
    for (Integer I = Focused + 1; I < V->GetRecordCount(); ++I)
        if (V->GetRecord(I)->CanFocus()) return false;
    return true;
}

void TcxCustomGridTableController::MakeFocusedRecordVisible() {
    if (TcxCustomGridRecord* R = GetFocusedRecord()) MakeRecordVisible(R);
}

void TcxCustomGridTableController::GoToFirst() { GetTableDataController()->GotoFirst(); }
void TcxCustomGridTableController::GoToLast() { GetTableDataController()->GotoLast(); }
void TcxCustomGridTableController::GoToNext() { GetTableDataController()->GotoNext(); }
void TcxCustomGridTableController::GoToPrev() { GetTableDataController()->GotoPrev(); }
void TcxCustomGridTableController::FocusNextPage() { GoToNext(); }
void TcxCustomGridTableController::FocusPrevPage() { GoToPrev(); }

void TcxCustomGridTableController::CreateNewRecord(bool AAtEnd) {
    if (AAtEnd)
        GetTableDataController()->Append();
    else
        GetTableDataController()->Insert();
}

void TcxCustomGridTableController::DeleteRecords() {
    if (GetTableDataController()->GetSelectedCount() > 0)
        GetTableDataController()->DeleteSelection();
    else
        GetTableDataController()->DeleteFocused();
}

bool TcxCustomGridTableController::CanDelete(bool ACheckOptions) {
    return (GetTableDataController()->GetEditOperations() & dceopDelete) != 0 &&
           (!ACheckOptions || GetTableView()->GetOptionsData()->GetDeleting());
}

bool TcxCustomGridTableController::CanInsert(bool ACheckOptions) {
    return (GetTableDataController()->GetEditOperations() & dceopInsert) != 0 &&
           (!ACheckOptions || GetTableView()->GetOptionsData()->GetInserting());
}

bool TcxCustomGridTableController::CanEditFocusedItem() {
    const Integer Ops = GetTableDataController()->GetEditOperations();
    return FFocusedItem && GetTableView()->GetOptionsData()->GetEditing() && (Ops & dceopEdit) != 0 &&
           (Ops & dceopItemEdit) != 0;
}

void TcxCustomGridTableController::SetTopRecordIndex(Integer Value) {
    if (Value < 0) Value = 0;
    if (FTopRecordIndex == Value) return;
    FTopRecordIndex = Value;
    GetTableView()->DoTopRecordIndexChanged();
}

void TcxCustomGridTableController::CancelIncSearching() {
    FIncSearchItem = nullptr;
    FIncSearchText.clear();
}

void TcxCustomGridTableController::SetEditingItem(TcxCustomGridTableItem* Value) {
    if (Value && (!Value->CanEdit() || !GetTableView()->DoEditing(Value))) Value = nullptr;
    FEditingItem = Value;
}

void TcxCustomGridTableController::KeyPress(char& AKey) {
    TcxCustomGridRecord* Record = GetFocusedRecord();
    if (!Record) return;
    if (Record->GetKeyHandled()) {
        Record->SetKeyHandled(false);
        return;
    }
    Record->KeyPress(AKey);
}

// --- drag and drop -----------------------------------------------------------------

TcxCustomGridTableView* TcxCustomGridTableDragAndDropObject::GetTableView() const {
    return dynamic_cast<TcxCustomGridTableView*>(GetGridView());
}

TcxCustomGridTableController* TcxCustomGridTableDragAndDropObject::GetTableController() const {
    TcxCustomGridTableView* View = GetTableView();
    return View ? View->GetController() : nullptr;
}

TcxCustomGridTableViewInfo* TcxCustomGridTableDragAndDropObject::GetTableViewInfo() const {
    TcxCustomGridTableView* View = GetTableView();
    return View ? View->GetViewInfo() : nullptr;
}
