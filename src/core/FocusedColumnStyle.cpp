#include "core/FocusedColumnStyle.h"

#include "core/SavedCopyView.h"
#include "ui/foundation/cxStyle.h"
#include "ui/grid/cxCustomGridTableItem.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridTableController.h"

void SetFocusedColumnStyle(TcxCustomGridTableView* View, TcxCustomGridTableItem* Focused,
                           TcxCustomStyle* Style) {
    // A view being freed drops its columns one by one: nothing to style.
    if (View == nullptr || View->IsDestroying()) return;
    for (Integer I = 0; I < View->GetItemCount(); ++I) {
        TcxCustomGridTableItem* Item = View->GetItem(I);
        Item->GetStyles()->SetContent(Item == Focused ? Style : nullptr);
    }
}

void TFocusedCellHighlight::SetColumnStyle(TcxCustomStyle* Style) {
    if (FColumnStyle != nullptr) FColumnStyle->RemoveFreeNotification(this);
    FColumnStyle = Style;
    if (Style != nullptr) Style->FreeNotification(this);
    // A list focuses its first column while it is built, before the window
    // hands out its styles: that column takes the style now, or it would
    // lack it until the focus moved to another column and back.
    if (FView != nullptr) SetFocusedColumnStyle(FView, FView->GetController()->GetFocusedItem(), Style);
}
