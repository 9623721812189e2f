/*
 * Lets the user drag a column's right edge or a row's bottom edge, and writes the new size when
 * the drag is accepted. Init takes the column or record from the hit test, BeginDragAndDrop notes
 * the starting size, and DragAndDrop moves the destination point. The current size is the starting
 * size plus the distance from the source point, passed through the item's own limits. DirtyChanged
 * draws and erases the mark from that size, so the item itself keeps its size until
 * EndDragAndDrop.
 */
#include "ui/grid/cxGridDragAndDropObject.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableIndicator.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

TcxCustomGridDragAndDropObjectClass TcxGridColumnHeaderHorzSizingEdgeHitTest::HitTestDragAndDropObjectClass() {
    return TcxGridColumnHorzSizingObject::ClassRef();
}

TcxCustomGridDragAndDropObjectClass TcxGridRowSizingEdgeHitTest::HitTestDragAndDropObjectClass() {
    return TcxGridRowSizingObject::ClassRef();
}

// --- the base -------------------------------------------------------------------------------------

TcxGridTableController* TcxGridDragAndDropObject::GetGridController() const {
    // Gives null when the controller is of another kind, as do the two getters below for the view
    // and its view info.
    return dynamic_cast<TcxGridTableController*>(GetTableController());
}

TcxGridTableView* TcxGridDragAndDropObject::GetGridTableView() const {
    return dynamic_cast<TcxGridTableView*>(GetTableView());
}

TcxGridTableViewInfo* TcxGridDragAndDropObject::GetGridViewInfo() const {
    return dynamic_cast<TcxGridTableViewInfo*>(GetTableViewInfo());
}

// --- sizing -----------------------------------------------------------------------------------------

void TcxCustomGridSizingObject::DirtyChanged() {
    TcxCanvas* Canvas = GetCanvas();
    // Without a canvas or a window handle nothing can be drawn or erased, and FMarkShown stays as
    // it was.
    if (!Canvas || !GetControl()->HandleAllocated()) return;
    // Inverting twice erases: the mark comes off where it was drawn.
    if (!IsRectEmpty(&FMarkShown)) Canvas->InvertRect(FMarkShown);
    FMarkShown = TRect{0, 0, 0, 0};
    // While the object is dirty the old mark is only taken off. Once it is clean the mark is drawn
    // at its new place, and that rectangle is kept so that the next call can erase exactly it.
    if (!GetDirty()) {
        GetSizingMarkBounds(FMarkShown);
        if (!IsRectEmpty(&FMarkShown)) Canvas->InvertRect(FMarkShown);
    }
    // Shown now, not when the canvas is next freed.
    if (auto* C = dynamic_cast<TControlCanvas*>(Canvas->GetCanvas())) C->FreeHandle();
}

TCursor TcxCustomGridSizingObject::GetDragAndDropCursor(bool) {
    return IsHorizontalSizing() ? crcxGridHorzSize : crcxGridVertSize;
}

// A press at X 200 dragged to 230 gives 30, and dragged to 180 gives -20. Row sizing measures Y in
// the same way.
Integer TcxCustomGridSizingObject::GetDeltaSize() {
    return IsHorizontalSizing() ? FDestPoint.X - GetSourcePoint().X : FDestPoint.Y - GetSourcePoint().Y;
}

void TcxCustomGridSizingObject::GetSizingMarkBounds(TRect& R) {
    if (IsHorizontalSizing())
        GetHorzSizingMarkBounds(R);
    else
        GetVertSizingMarkBounds(R);
}

// The mark's right side lies where the item's right edge would be. A header at Left 100 with a
// starting width of 80, dragged 25 to the right within its limits, gives Right 205 and, for a mark
// one pixel wide, Left 204. It runs from the header's top down to the view's bottom parts.
void TcxCustomGridSizingObject::GetHorzSizingMarkBounds(TRect& R) {
    TRect Item;
    GetSizingItemBounds(Item);
    R.Right = Item.Left + GetCurrentSize();
    R.Left = R.Right - GetSizingMarkWidth();
    R.Top = Item.Top;
    R.Bottom = GetControl()->GetClientRect().Bottom;
    if (TcxGridTableViewInfo* VI = GetGridViewInfo()) R.Bottom -= VI->GetBottomPartsHeight();
}

// A row at Top 40 with a height of 20, dragged down by 10, gives Bottom 70 and Top 69. The mark
// spans the full client width.
void TcxCustomGridSizingObject::GetVertSizingMarkBounds(TRect& R) {
    TRect Item;
    GetSizingItemBounds(Item);
    R.Bottom = Item.Top + GetCurrentSize();
    R.Top = R.Bottom - GetSizingMarkWidth();
    const TRect Client = GetControl()->GetClientRect();
    R.Left = Client.Left;
    R.Right = Client.Right;
}

// Moving the mouse straight up or down leaves X unchanged, so the object is not marked dirty for
// it.
void TcxCustomGridSizingObject::SetDestPointX(Integer Value) {
    if (FDestPoint.X == Value) return;
    SetDirty(true);
    FDestPoint.X = Value;
}

void TcxCustomGridSizingObject::SetDestPointY(Integer Value) {
    if (FDestPoint.Y == Value) return;
    SetDirty(true);
    FDestPoint.Y = Value;
}

void TcxCustomGridSizingObject::DragAndDrop(TPoint P, bool& Accepted) {
    TcxGridDragAndDropObject::DragAndDrop(P, Accepted);
}

// --- column sizing ----------------------------------------------------------------------------------

void TcxCustomGridColumnSizingObject::Init(TPoint P, TcxCustomGridHitTest* AHitTest) {
    TcxGridDragAndDropObject::Init(P, AHitTest);
    auto* H = dynamic_cast<TcxCustomGridColumnHitTest*>(AHitTest);
    // Another kind of hit test leaves no column. GetHeaderCell then finds no cell, and
    // EndDragAndDrop writes no width.
    FColumn = H ? H->Column : nullptr;
    // Starts at the pressed point; from the initial 0,0 GetDeltaSize would report a move before
    // the mouse has made one.
    InitDestPoint(P);
}

// Looked up on each call instead of being kept, so a header laid out again during the drag leaves
// no old cell behind here.
TcxGridColumnHeaderViewInfo* TcxCustomGridColumnSizingObject::GetHeaderCell() const {
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    TcxGridHeaderViewInfo* Header = VI ? VI->GetHeaderViewInfo() : nullptr;
    return Header && FColumn ? Header->FindItem(FColumn) : nullptr;
}

void TcxCustomGridColumnSizingObject::GetSizingItemBounds(TRect& R) {
    TcxGridColumnHeaderViewInfo* Cell = GetHeaderCell();
    R = Cell ? Cell->Bounds() : TRect{0, 0, 0, 0};
}

// The starting size and the controller's sizing column are set before the base begins the drag, so
// both are in place for whatever the base does.
void TcxGridColumnHorzSizingObject::BeginDragAndDrop() {
    TcxGridColumnHeaderViewInfo* Cell = GetHeaderCell();
    SetStartingSize(Cell ? Cell->Bounds().Width() : 0);
    if (TcxGridTableController* C = GetGridController()) C->SetSizingColumn(GetColumn());
    TcxCustomGridColumnSizingObject::BeginDragAndDrop();
}

Integer TcxGridColumnHorzSizingObject::GetCurrentSize() {
    Integer Size = TcxCustomGridColumnSizingObject::GetCurrentSize();
    // CheckWidth adjusts Size in place. The mark and the final width both come through here, so
    // the mark shows the width that will be applied.
    if (TcxGridColumnHeaderViewInfo* Cell = GetHeaderCell()) Cell->CheckWidth(Size);
    return Size;
}

void TcxGridColumnHorzSizingObject::DragAndDrop(TPoint P, bool& Accepted) {
    // The point moves before the base is called, so the base already works with the new size.
    SetDestPointX(P.X);
    Accepted = true;
    TcxCustomGridColumnSizingObject::DragAndDrop(P, Accepted);
}

void TcxGridColumnHorzSizingObject::EndDragAndDrop(bool Accepted) {
    TcxGridTableController* C = GetGridController();
    // Clears the sizing column on every way out, a refused drag or an exception included. Being
    // declared first, it runs after the base's EndDragAndDrop.
    ScopeGuard Clear([C] {
        if (C) C->SetSizingColumn(nullptr);
    });
    TcxGridColumnHeaderViewInfo* Cell = GetHeaderCell();
    TcxGridColumn* Column = GetColumn();
    TcxGridTableView* View = GetGridTableView();
    // Releasing at the starting size writes nothing, so a mere press on the edge does not fix the
    // column's width.
    if (Accepted && Cell && Column && View && GetCurrentSize() != GetStartingSize()) {
        // The header cell can be wider than the column's own width. A cell sized to 120 with an
        // additional width of 20 stores 100.
        const Integer Width = GetCurrentSize() - Cell->GetContainer()->GetColumnAdditionalWidth(Column);
        // Automatic widths keep the columns before it at the widths they
        // show, not at the widths they were given: those are written back
        // first, as a best fit does.
        Column->StoreAutoWidths();
        // Marked as being sized, so that automatic widths keep it and the
        // columns before it.
        C->SetItemBeingSized(Column);
        {
            ScopeGuard Unmark([C] { C->SetItemBeingSized(nullptr); });
            Column->SetWidth(Width);
            View->SizeChanged();
        }
        // Called after the inner scope has ended, so handlers run with the column no longer marked
        // as being sized.
        View->DoColumnSizeChanged(Column);
    }
    TcxCustomGridColumnSizingObject::EndDragAndDrop(Accepted);
}

// --- row sizing ---------------------------------------------------------------------------------------

void TcxGridRowSizingObject::Init(TPoint P, TcxCustomGridHitTest* AHitTest) {
    TcxGridDragAndDropObject::Init(P, AHitTest);
    auto* H = dynamic_cast<TcxGridRecordHitTest*>(AHitTest);
    // With no record under the mouse the index is -1, for which GetRowViewInfo gives null and the
    // drag changes nothing.
    FRecordIndex = H ? H->GetGridRecordIndex() : -1;
    InitDestPoint(P);
}

TcxCustomGridRowViewInfo* TcxGridRowSizingObject::GetRowViewInfo() const {
    TcxGridTableView* View = GetGridTableView();
    if (!View || FRecordIndex < 0) return nullptr;
    TcxCustomGridRecord* Record = View->GetViewData()->GetRecordByIndex(FRecordIndex);
    return Record ? dynamic_cast<TcxCustomGridRowViewInfo*>(Record->GetViewInfo()) : nullptr;
}

void TcxGridRowSizingObject::GetSizingItemBounds(TRect& R) {
    TcxCustomGridRowViewInfo* Row = GetRowViewInfo();
    R = Row ? Row->Bounds() : TRect{0, 0, 0, 0};
}

void TcxGridRowSizingObject::BeginDragAndDrop() {
    TcxCustomGridRowViewInfo* Row = GetRowViewInfo();
    // Uses the row's own height measure, not the height of its bounds, because CheckRowHeight and
    // SetRowHeight work on that same value.
    SetStartingSize(Row ? Row->GetRowHeight() : 0);
    TcxCustomGridSizingObject::BeginDragAndDrop();
}

Integer TcxGridRowSizingObject::GetCurrentSize() {
    Integer Size = TcxCustomGridSizingObject::GetCurrentSize();
    if (TcxCustomGridRowViewInfo* Row = GetRowViewInfo()) Row->CheckRowHeight(Size);
    return Size;
}

void TcxGridRowSizingObject::DragAndDrop(TPoint P, bool& Accepted) {
    SetDestPointY(P.Y);
    Accepted = true;
    TcxCustomGridSizingObject::DragAndDrop(P, Accepted);
}

void TcxGridRowSizingObject::EndDragAndDrop(bool Accepted) {
    // The row is looked up again at release. If it is no longer laid out, the height is left
    // alone.
    if (Accepted)
        if (TcxCustomGridRowViewInfo* Row = GetRowViewInfo()) Row->SetRowHeight(GetCurrentSize());
    TcxCustomGridSizingObject::EndDragAndDrop(Accepted);
}
