#include "ui/grid/cxGridTableController.h"

#include "ui/grid/cxGridColumnHeaderViewInfo.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

TcxGridTableView* TcxGridTableController::GetGridView() const {
    return static_cast<TcxGridTableView*>(GetTableView());
}

bool TcxGridTableController::IsColumnFixedDuringSizing(TcxGridColumn* AColumn) {
    if (!FSizingColumn || !AColumn) return false;
    if (AColumn == FSizingColumn) return true;
    TcxGridTableView* View = GetGridView();
    const Integer Last = View->GetVisibleColumnCount() - 1;
    const Integer SizingIndex = FSizingColumn->GetVisibleIndex();
    return SizingIndex != Last && AColumn->GetVisibleIndex() >= 0 && AColumn->GetVisibleIndex() < SizingIndex;
}

void TcxGridTableController::LeftPosChangedWithoutScrolling() {
    GetGridView()->LayoutChanged();
}

void TcxGridTableController::SetLeftPos(Integer Value) {
    Value = std::max(Value, 0);
    if (FLeftPos == Value) return;
    FLeftPos = Value;
    LeftPosChangedWithoutScrolling();
    GetGridView()->DoLeftPosChanged();
}

void TcxGridTableController::SetPressedColumn(TcxGridColumn* Value) {
    if (FPressedColumn == Value) return;
    TcxGridColumn* Prev = FPressedColumn;
    FPressedColumn = Value;
    InvalidateHeader(Prev);
    InvalidateHeader(Value);
}

void TcxGridTableController::ColumnRemoved(TcxGridColumn* AColumn) {
    if (FPressedColumn == AColumn) FPressedColumn = nullptr;
    if (FSizingColumn == AColumn) FSizingColumn = nullptr;
    if (FMovingColumn == AColumn) FMovingColumn = nullptr;
}

// Only the column's header cells are repainted, in every part that shows one.
void TcxGridTableController::InvalidateHeader(TcxGridColumn* AColumn) {
    if (!AColumn) return;
    auto* VI = dynamic_cast<TcxGridTableViewInfo*>(GetGridView()->TcxCustomGridTableView::GetViewInfo());
    if (!VI) return GetGridView()->ViewChanged();
    for (Integer I = 0; I < VI->GetPartCount(); ++I)
        if (auto* Container = dynamic_cast<TcxGridColumnContainerViewInfo*>(VI->GetPart(I)))
            if (TcxGridColumnHeaderViewInfo* Item = Container->FindItem(AColumn)) Item->Invalidate();
}
