/*
 * Lays out the footer under a table's columns as a variant of the header, with one cell class that
 * shows a column's summary. Visibility by column, left edges and widths are read from the header's
 * items, so the header must be calculated, or moved, before the footer. A cell finds its summary
 * through its column and takes both its visibility and its text from that. The painter's cell
 * offset is added to the row height and the best-fit width and taken off again from the cell's
 * bounds, so these places must stay in step.
 */
#include "ui/grid/cxGridTableFooter.h"

#include "ui/data/cxDataSummary.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridTablePainters.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

namespace {
TcxLookAndFeelPainterClass PainterOf(TcxCustomGridViewCellViewInfo* ACell) {
    return ACell->GetGridView()->LookAndFeelPainter();
}
} // namespace

// --- footer cell -------------------------------------------------------------------

TcxGridFooterViewInfo* TcxGridFooterCellViewInfo::GetFooterViewInfo() const {
    // The cast is unchecked: this cell class may only be created in a footer, as GetItemClass of
    // the footer does.
    return static_cast<TcxGridFooterViewInfo*>(GetContainer());
}

// Looks the summary item up by its link, the column; -1 means that the column has no footer
// summary, and the callers test for it.
Integer TcxGridFooterCellViewInfo::GetSummaryItemIndex() {
    return GetGridView()->GetDataController()->GetSummary()->GetFooterSummaryItems()->IndexOfItemLink(
        GetColumn());
}

// A column without a summary hides its cell but leaves its place empty, because the neighbours
// take their positions from the header and not from this cell.
bool TcxGridFooterCellViewInfo::GetVisible() {
    return GetSummaryItemIndex() != -1 && TcxGridColumnHeaderViewInfo::GetVisible();
}

// The text may be asked of a hidden cell as well, so a missing summary gives an empty text and -1
// is not passed on.
AnsiString TcxGridFooterCellViewInfo::GetText() {
    const Integer Index = GetSummaryItemIndex();
    return Index == -1 ? AnsiString()
                       : GetGridView()->GetDataController()->GetSummary()->GetFooterSummaryText(Index);
}

TAlignment TcxGridFooterCellViewInfo::GetAlignmentHorz() {
    return GetColumn()->GetFooterAlignmentHorz();
}

// The column has no vertical footer alignment of its own.
TcxAlignmentVert TcxGridFooterCellViewInfo::GetAlignmentVert() {
    return GetColumn()->GetHeaderAlignmentVert();
}

TBitmap* TcxGridFooterCellViewInfo::GetBackgroundBitmap() {
    return GetFooterViewInfo()->GetBackgroundBitmap();
}

Integer TcxGridFooterCellViewInfo::GetBorderWidth(TcxBorder) {
    return PainterOf(this)->GetFooterCellBorderSize();
}

void TcxGridFooterCellViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetColumn()->GetStyles()->GetFooterParams(nullptr, AParams);
}

// Uses the font's height and not the text's, so cells with the same font are equally high whatever
// they show. A font of 13 with borders of 1 gives 13 + 4 + 2 = 19; the offset around the cell is
// added by the footer's CalculateItemHeight.
Integer TcxGridFooterCellViewInfo::CalculateHeight() {
    CalculateParamsOnce();
    TcxCanvas* Canvas = GetCanvas();
    const Integer TextHeight =
        Canvas ? Canvas->FontHeight(Params().Font ? Params().Font : Canvas->GetFont()) : 0;
    return TextHeight + 4 + 2 * PainterOf(this)->GetFooterCellBorderSize();
}

// Shrinks the cell on all four sides after the base is done: with an offset of 1, a place of 100
// by 21 leaves a cell of 98 by 19.
void TcxGridFooterCellViewInfo::AfterCalculateBounds(TRect& ABounds) {
    TcxGridColumnHeaderViewInfo::AfterCalculateBounds(ABounds);
    const Integer Offset = PainterOf(this)->GetFooterCellOffset();
    InflateRect(&ABounds, -Offset, -Offset);
}

// Adds back what AfterCalculateBounds takes off: a cell that needs 60 asks for 62 at an offset of
// 1.
Integer TcxGridFooterCellViewInfo::CalculateBestFitWidth() {
    return TcxGridColumnHeaderViewInfo::CalculateBestFitWidth() + 2 * PainterOf(this)->GetFooterCellOffset();
}

bool TcxGridFooterCellViewInfo::HasCustomDraw() {
    return static_cast<bool>(GetColumn()->OnCustomDrawFooterCell) ||
           static_cast<bool>(GetColumn()->GetGridView()->OnCustomDrawFooterCell);
}

// The column's handler goes first, and the view's is asked only when the column's has not reported
// the cell as done.
bool TcxGridFooterCellViewInfo::DoCustomDraw(TcxCanvas* ACanvas) {
    bool Done = false;
    GetColumn()->DoCustomDrawFooterCell(ACanvas, this, Done);
    if (!Done) GetColumn()->GetGridView()->DoCustomDrawFooterCell(ACanvas, this, Done);
    return Done;
}

TcxCustomGridHitTestClass TcxGridFooterCellViewInfo::GetHitTestClass() {
    return TcxGridFooterCellHitTest::ClassRef();
}

TcxCustomGridCellPainterClass TcxGridFooterCellViewInfo::GetPainterClass() {
    return TcxGridFooterCellPainter::ClassRef();
}

// --- footer part -----------------------------------------------------------------

TcxGridFooterViewInfo::TcxGridFooterViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxGridHeaderViewInfo(AGridViewInfo) {}

bool TcxGridFooterViewInfo::GetVisible() {
    return GetTableView()->GetOptionsView()->GetFooter();
}

void TcxGridFooterViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetTableView()->GetStyles()->GetFooterParams(nullptr, nullptr, AParams);
}

TBitmap* TcxGridFooterViewInfo::GetBackgroundBitmapOfPart() {
    return GetTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbFooter);
}

TcxBorders TcxGridFooterViewInfo::GetBorders() {
    return PainterOf(this)->GetFooterBorders();
}

// One width for every side; which sides have a border at all is up to GetBorders, so callers check
// the side before they add this.
Integer TcxGridFooterViewInfo::GetBorderWidth(TcxBorder) {
    return PainterOf(this)->GetFooterBorderSize();
}

TcxCustomGridHitTestClass TcxGridFooterViewInfo::GetHitTestClass() {
    return TcxGridFooterHitTest::ClassRef();
}

TcxCustomGridCellPainterClass TcxGridFooterViewInfo::GetPainterClass() {
    return GetTableViewInfo()->GetFooterPainterClass();
}

TcxGridColumnHeaderViewInfoClass TcxGridFooterViewInfo::GetItemClass() {
    return TcxGridFooterCellViewInfo::ClassRef();
}

// Only the left and right edges are replaced; top and bottom stay as the base gave them.
void TcxGridFooterViewInfo::GetPartBounds(TRect& R) {
    TcxGridHeaderViewInfo::GetPartBounds(R);
    // The footer lines up with the header, also while the header is hidden.
    TRect Header;
    GetTableViewInfo()->GetHeaderViewInfo()->GetPartBounds(Header);
    R.Left = Header.Left;
    R.Right = Header.Right;
}

void TcxGridFooterViewInfo::GetContentBounds(TRect& R) {
    R = Bounds();
    if (HasSeparator()) R.Top += GetSeparatorWidth();
}

// The separator comes off first and the borders after it, so it lies above the bordered area.
// Bounds of (0, 200, 300, 225) with a separator of 2 and borders of 1 on all sides give (1, 203,
// 299, 224).
void TcxGridFooterViewInfo::CalculateContentBounds(TRect& R) {
    GetContentBounds(R);
    const TcxBorders Borders = GetBordersField();
    if (Borders.Contains(bLeft)) R.Left += GetBorderWidth(bLeft);
    if (Borders.Contains(bTop)) R.Top += GetBorderWidth(bTop);
    if (Borders.Contains(bRight)) R.Right -= GetBorderWidth(bRight);
    if (Borders.Contains(bBottom)) R.Bottom -= GetBorderWidth(bBottom);
}

void TcxGridFooterViewInfo::GetItemsAreaBounds(TRect& R) {
    CalculateContentBounds(R);
}

// Without a separator the result has no height, but its position is still set.
void TcxGridFooterViewInfo::GetSeparatorBounds(TRect& R) {
    R = Bounds();
    R.Bottom = R.Top + (HasSeparator() ? GetSeparatorWidth() : 0);
}

TColor TcxGridFooterViewInfo::GetSeparatorColor() {
    return GetTableView()->GetOptionsView()->GetGridLineColorEffective();
}

// The row is as high as its tallest visible cell plus the offset above and below: 19 becomes 21 at
// an offset of 1. When no cell is visible the base's height is used, so that the row does not
// shrink to the offsets alone.
Integer TcxGridFooterViewInfo::CalculateItemHeight() {
    Integer Result = 0;
    bool Any = false;
    for (Integer I = 0; I < GetItemCount(); ++I) {
        TcxGridFooterCellViewInfo* Cell = GetFooterItem(I);
        if (!Cell->GetVisible()) continue;
        Any = true;
        Result = std::max(Result, Cell->CalculateHeight());
    }
    if (!Any) Result = TcxGridColumnContainerViewInfo::CalculateItemHeight();
    return Result + 2 * PainterOf(this)->GetFooterCellOffset();
}

// Must match what CalculateContentBounds takes off: a row of 21, two borders of 1 and a separator
// of 2 give 25.
Integer TcxGridFooterViewInfo::CalculateHeight() {
    CalculateParamsOnce();
    const TcxBorders Borders = GetBordersField();
    Integer Result = GetItemHeight();
    if (Borders.Contains(bTop)) Result += GetBorderWidth(bTop);
    if (Borders.Contains(bBottom)) Result += GetBorderWidth(bBottom);
    if (HasSeparator()) Result += GetSeparatorWidth();
    return Result;
}

// The outermost columns give up the width of the footer's border, which lies inside the header's
// width: a first column of 100 gets 99 with a border of 1. The column must be a visible one, since
// its visible index selects the header item.
Integer TcxGridFooterViewInfo::GetColumnWidth(TcxGridColumn* AColumn) {
    TcxGridHeaderViewInfo* Header = GetTableViewInfo()->GetHeaderViewInfo();
    Integer Result = Header->GetItem(AColumn->GetVisibleIndex())->GetWidth();
    const TcxBorders Borders = GetBordersField();
    if (AColumn->IsMostLeft() && Borders.Contains(bLeft)) Result -= GetBorderWidth(bLeft);
    if (AColumn->IsMostRight() && Borders.Contains(bRight)) Result -= GetBorderWidth(bRight);
    return Result;
}

// Asks the header's item and not the footer's cell, so a cell without a summary is laid out too.
bool TcxGridFooterViewInfo::IsItemVisible(Integer AIndex) {
    return GetTableViewInfo()->GetHeaderViewInfo()->GetItem(AIndex)->GetVisible();
}

// The first cell starts inside the left border, the others at their header item's left edge. With
// GetColumnWidth taking the same border off the width, the first cell still ends where the second
// begins.
Integer TcxGridFooterViewInfo::GetItemLeftBound(Integer AIndex) {
    if (AIndex == 0) {
        TRect Area;
        GetItemsAreaBounds(Area);
        return Area.Left;
    }
    return GetTableViewInfo()->GetHeaderViewInfo()->GetItem(AIndex)->GetRealBounds().Left;
}

// The table view info decides how far down the row the item starts; GetItemHeight asks it with the
// same row height, so the two agree.
Integer TcxGridFooterViewInfo::GetItemTopBound(Integer AIndex) {
    TRect Area;
    GetItemsAreaBounds(Area);
    return Area.Top + GetTableViewInfo()->GetCellTopOffset(AIndex, GetItemHeight());
}

Integer TcxGridFooterViewInfo::GetItemHeight(Integer AIndex) {
    return GetTableViewInfo()->GetCellHeight(AIndex, GetItemHeight());
}

// Only position and height are fixed here; the -1 is Calculate's own default and leaves the width
// to the cell.
void TcxGridFooterViewInfo::CalculateItem(Integer AIndex) {
    GetFooterItem(AIndex)->Calculate(GetItemLeftBound(AIndex), GetItemTopBound(AIndex), -1,
                                     GetItemHeight(AIndex));
}

void TcxGridFooterViewInfo::CalculateItems() {
    for (Integer I = 0; I < GetItemCount(); ++I)
        if (IsItemVisible(I)) CalculateItem(I);
}

void TcxGridFooterViewInfo::Offset(Integer DX, Integer DY) {
    TcxGridHeaderViewInfo::Offset(DX, DY);
    // A purely vertical move brings no column into view or out of it, so the base's work is
    // enough.
    if (DX == 0) return;
    // Cells of columns that scroll into view are calculated now; those
    // that leave it are not painted.
    for (Integer I = 0; I < GetItemCount(); ++I) {
        // Resetting a cell that leaves the view makes it get a new place when it returns, instead
        // of showing up at its old one. A visible cell that is already calculated is left to the
        // base call above.
        TcxGridFooterCellViewInfo* Cell = GetFooterItem(I);
        if (!IsItemVisible(I))
            Cell->ResetCalculated();
        else if (!Cell->GetCalculated())
            CalculateItem(I);
    }
}
