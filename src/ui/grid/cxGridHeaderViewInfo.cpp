/*
 * Lays out the column header panel and the group-by box of a table view, draws the lines between
 * grouped headers and measures a column across the parts that show it. Both panels extend
 * TcxGridColumnContainerViewInfo: they supply its columns, visibility, styles and item height, and
 * place their items in Calculate. In the header panel, automatic widths must be settled before the
 * items are placed, because CalculateItems reads each width and sets the headers edge to edge. The
 * free functions at the end find the panels by walking the part list of the view info.
 */
#include "ui/grid/cxGridHeaderViewInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"
#include "ui/foundation/cxAutoWidthObject.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

// --- the header panel ----------------------------------------------------------------

Integer TcxGridHeaderViewInfoSpecific::CalculateHeight() {
    return FContainer->GetItemHeight();
}

TcxGridHeaderViewInfo::TcxGridHeaderViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxGridColumnContainerViewInfo(AGridViewInfo) {
    FSpecific = new TcxGridHeaderViewInfoSpecific(this);
}

TcxGridHeaderViewInfo::~TcxGridHeaderViewInfo() {
    delete FSpecific;
}

// Goes through FSpecific, which returns the container's item height, so the panel is one header
// row high.
Integer TcxGridHeaderViewInfo::CalculateHeight() {
    return FSpecific->CalculateHeight();
}

Integer TcxGridHeaderViewInfo::CalculateWidth() {
    Integer W = 0;
    for (Integer I = 0; I < GetItemCount(); ++I)
        W += GetItem(I)->CalculateWidth();
    return W;
}

bool TcxGridHeaderViewInfo::GetVisible() {
    return GetTableView()->GetOptionsView()->GetHeader();
}

TcxCustomGridHitTestClass TcxGridHeaderViewInfo::GetHitTestClass() {
    return TcxGridHeaderHitTest::ClassRef();
}

TcxCustomGridCellPainterClass TcxGridHeaderViewInfo::GetPainterClass() {
    return TcxGridHeaderPainter::ClassRef();
}

// No column is passed, so the panel asks for header parameters that are not tied to one column.
void TcxGridHeaderViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetTableView()->GetStyles()->GetHeaderParams(nullptr, AParams);
}

TBitmap* TcxGridHeaderViewInfo::GetBackgroundBitmapOfPart() {
    TBitmap* B = GetTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbHeader);
    // A bitmap object without an image counts as none. DrawBackground then returns false to report
    // that it painted nothing.
    return B && !B->GetEmpty() ? B : nullptr;
}

bool TcxGridHeaderViewInfo::DrawBackground(TcxCanvas* ACanvas, const TRect& ARect) {
    TBitmap* B = GetBackgroundBitmapOfPart();
    if (!B) return false;
    ACanvas->FillRect(ARect, B);
    return true;
}

bool TcxGridHeaderViewInfo::GetAutoHeight() {
    return GetTableView()->GetOptionsView()->GetHeaderAutoHeight();
}

bool TcxGridHeaderViewInfo::GetHasFixedHeight() {
    // A header height of zero means not fixed; CalculateItemHeight applies the same test before it
    // measures.
    return GetTableView()->GetOptionsView()->GetHeaderHeight() != 0;
}

bool TcxGridHeaderViewInfo::GetIsAutoWidth() {
    return GetTableView()->GetOptionsView()->GetColumnAutoWidth();
}

TcxGridColumn* TcxGridHeaderViewInfo::GetColumn(Integer AIndex) {
    return GetTableView()->GetVisibleColumn(AIndex);
}

Integer TcxGridHeaderViewInfo::GetColumnCount() {
    return GetTableView()->GetVisibleColumnCount();
}

// With three visible columns, index 0 has a right neighbor, index 1 has both and index 2 has a
// left one. A negative index, or a single column, gives an empty set.
TcxNeighbors TcxGridHeaderViewInfo::GetColumnNeighbors(TcxGridColumn* AColumn) {
    TcxNeighbors Result;
    const Integer I = AColumn->GetVisibleIndex();
    if (I > 0) Result.Include(nLeft);
    if (I >= 0 && I < GetColumnCount() - 1) Result.Include(nRight);
    return Result;
}

// A fixed height wins over measuring. Otherwise the tallest header sets the height for the row:
// 17, 30 and 17 give 30. Without items there is nothing to measure and the base class decides.
Integer TcxGridHeaderViewInfo::CalculateItemHeight() {
    if (const Integer Fixed = GetTableView()->GetOptionsView()->GetHeaderHeight(); Fixed != 0) return Fixed;
    if (GetItemCount() == 0) return TcxGridColumnContainerViewInfo::CalculateItemHeight();
    Integer Result = 0;
    for (Integer I = 0; I < GetItemCount(); ++I)
        Result = std::max(Result, GetItem(I)->CalculateHeight());
    return Result;
}

void TcxGridHeaderViewInfo::CalculateAutoWidths() {
    TcxAutoWidthObject Widths(GetItemCount());
    for (Integer I = 0; I < GetItemCount(); ++I) {
        TcxGridColumnHeaderViewInfo* Item = GetItem(I);
        TcxAutoWidthItem* W = Widths.AppendItem();
        W->MinWidth = Item->GetMinWidth();
        W->Width = Item->CalculateWidth();
        // The column being sized is entered as fixed, the others as adjustable.
        W->Fixed = Item->GetColumn()->IsBeingSized();
    }
    TRect Client;
    GetTableViewInfo()->GetClientBounds(Client);
    // The columns are fitted to the client width of the table view info, not to the sum of their
    // own widths.
    Widths.AvailableWidth = Client.Width();
    Widths.Calculate();
    for (Integer I = 0; I < GetItemCount(); ++I)
        GetItem(I)->SetWidth(Widths.GetItemAt(I)->AutoWidth);
}

void TcxGridHeaderViewInfo::CheckAutoWidths() {
    if (GetIsAutoWidth()) CalculateAutoWidths();
}

void TcxGridHeaderViewInfo::CalculateVisible() {
    // The widths must be fitted before the base class lays out the panel, or the headers would be
    // placed with their old widths.
    CheckAutoWidths();
    TcxGridColumnContainerViewInfo::CalculateVisible();
}

// The rows take their cells' places from the headers, so they are laid
// out also while the panel is not shown.
void TcxGridHeaderViewInfo::CalculateInvisible() {
    if (GetCalculateWhenInvisible()) CalculateVisible();
    TcxGridColumnContainerViewInfo::CalculateInvisible();
}

void TcxGridHeaderViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TcxGridColumnContainerViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    CalculateItems();
}

// Each header starts where the one before it ends: from a left edge of 0, widths of 80, 120 and 60
// put the headers at 0, 80 and 200. They share the top edge and the item height.
void TcxGridHeaderViewInfo::CalculateItems() {
    TRect Area;
    GetItemsAreaBounds(Area);
    Integer Left = Area.Left;
    for (Integer I = 0; I < GetItemCount(); ++I) {
        TcxGridColumnHeaderViewInfo* Item = GetItem(I);
        const Integer W = Item->CalculateWidth();
        Item->Calculate(Left, Area.Top, W, GetItemHeight());
        Left += W;
    }
}

void TcxGridHeaderViewInfo::Offset(Integer DX, Integer DY) {
    TcxGridColumnContainerViewInfo::Offset(DX, DY);
    for (Integer I = 0; I < GetItemCount(); ++I) {
        TcxGridColumnHeaderViewInfo* Item = GetItem(I);
        // The visible part of a header depends on where it stands, so it is worked out again from
        // the real left edge after the base class has applied the shift.
        Item->CalculateVisible(Item->GetRealBounds().Left, Item->GetWidth());
    }
}

// Extends the area 15 pixels above and below the panel's own: a range from 20 to 40 becomes 5 to
// 55. The sides stay as the base class set them.
void TcxGridHeaderViewInfo::GetZonesAreaBounds(TRect& R) {
    TcxGridColumnContainerViewInfo::GetZonesAreaBounds(R);
    R.Top -= 15;
    R.Bottom += 15;
}

// Copies the laid-out widths into the columns. The update lock keeps a layout from running between
// two SetWidth calls and changing widths still to be read, and the guard releases it even after an
// exception.
void TcxGridHeaderViewInfo::StoreWidths() {
    TcxGridTableView* View = GetTableView();
    View->BeginUpdate();
    ScopeGuard End([&] { View->EndUpdate(); });
    for (Integer I = 0; I < GetItemCount(); ++I)
        GetItem(I)->GetColumn()->SetWidth(GetItem(I)->GetDataWidth());
}

bool TcxGridHeaderPainter::DrawItemsFirst() {
    return GetContainer()->GetGridView()->LookAndFeelPainter()->HeaderDrawCellsFirst();
}

// --- the group-by box ---------------------------------------------------------------

Integer TcxGridGroupByBoxColumnHeaderViewInfo::CalculateHeight() {
    // The headers in the box share one height, so this returns the container's. A header's own
    // measure is CalculateNaturalHeight.
    return GetContainer()->GetItemHeight();
}

TcxGridGroupByBoxViewInfo::TcxGridGroupByBoxViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxGridColumnContainerViewInfo(AGridViewInfo) {}

bool TcxGridGroupByBoxViewInfo::GetVisible() {
    return GetTableView()->GetOptionsView()->GetGroupByBox();
}

void TcxGridGroupByBoxViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetTableView()->GetStyles()->GetViewParams(TcxGridTableViewStyles::vsGroupByBox, nullptr, nullptr,
                                               AParams);
}

TBitmap* TcxGridGroupByBoxViewInfo::GetBackgroundBitmap() {
    TBitmap* B =
        GetTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbGroupByBox);
    return B && !B->GetEmpty() ? B : nullptr;
}

TcxCustomGridHitTestClass TcxGridGroupByBoxViewInfo::GetHitTestClass() {
    return TcxGridGroupByBoxHitTest::ClassRef();
}

TcxCustomGridCellPainterClass TcxGridGroupByBoxViewInfo::GetPainterClass() {
    return TcxGridGroupByBoxPainter::ClassRef();
}

AnsiString TcxGridGroupByBoxViewInfo::GetText() {
    // The caption shows while no column is grouped; after that the headers take its place.
    return GetColumnCount() == 0 ? LoadResString(&scxGridGroupByBoxCaption) : AnsiString();
}

void TcxGridGroupByBoxViewInfo::GetTextAreaBounds(TRect& R) {
    TcxGridColumnContainerViewInfo::GetTextAreaBounds(R);
    R.Left += 6;
}

Integer TcxGridGroupByBoxViewInfo::CalculateWidth() {
    // The box spans the client width however few headers it holds.
    return GetGridViewInfo()->GetClientBoundsField().Width();
}

TcxGridColumn* TcxGridGroupByBoxViewInfo::GetColumn(Integer AIndex) {
    return GetTableView()->GetGroupedColumn(AIndex);
}

Integer TcxGridGroupByBoxViewInfo::GetColumnCount() {
    return GetTableView()->GetGroupedColumnCount();
}

// A grouped column has its best-fit width in the box, independent of its width in the table. A
// column without a header here gives 0.
Integer TcxGridGroupByBoxViewInfo::GetColumnWidth(TcxGridColumn* AColumn) {
    TcxGridColumnHeaderViewInfo* Item = FindItem(AColumn);
    return Item ? Item->CalculateBestFitWidth() : 0;
}

TcxGridColumnHeaderViewInfoClass TcxGridGroupByBoxViewInfo::GetItemClass() {
    return TcxGridGroupByBoxColumnHeaderViewInfo::ClassRef();
}

// Measures with CalculateNaturalHeight, because a box header's CalculateHeight would ask the
// container for the very height being computed here.
Integer TcxGridGroupByBoxViewInfo::CalculateItemHeight() {
    if (GetItemCount() == 0) return TcxGridColumnContainerViewInfo::CalculateItemHeight();
    Integer Result = 0;
    for (Integer I = 0; I < GetItemCount(); ++I)
        Result = std::max(
            Result,
            static_cast<TcxGridGroupByBoxColumnHeaderViewInfo*>(GetItem(I))->CalculateNaturalHeight());
    return Result;
}

// The headers form a staircase, each half a header lower than the last. With a height of 21, one
// header gives 10 * 2 + 1 + 16 = 37 and three give 10 * 4 + 1 + 16 = 57. The remainder term
// restores the pixel lost by halving an odd height, and the 16 is the margin of 8 above and below.
Integer TcxGridGroupByBoxViewInfo::CalculateHeight() {
    const Integer N = GetItemCount();
    if (N == 0) {
        // The parameters must be calculated before Params().Font is read. A text height of 13
        // gives a box 35 high; without a canvas the text counts as 0 and the box is 22 high.
        CalculateParamsOnce();
        TcxCanvas* Canvas = GetCanvas();
        const Integer TextHeight =
            Canvas ? Canvas->FontHeight(Params().Font ? Params().Font : Canvas->GetFont()) : 0;
        return TextHeight + 4 + 2 + 16;
    }
    const Integer H = GetItemHeight();
    return H / 2 * (N + 1) + H % 2 + 16;
}

// Must keep step with CalculateHeight. In a box at 0, 0 with headers 80 wide and 21 high, the
// first stands at 6, 8 and the second at 6 + 80 + 4 = 90 and 8 + 10 = 18.
void TcxGridGroupByBoxViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TcxGridColumnContainerViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    Integer Left = Bounds().Left + 6;
    Integer Top = Bounds().Top + 8;
    for (Integer I = 0; I < GetItemCount(); ++I) {
        TcxGridColumnHeaderViewInfo* Item = GetItem(I);
        Item->Calculate(Left, Top);
        Left += Item->GetWidth() + 4;
        Top += GetItemHeight() / 2;
    }
}

// An elbow one pixel thick from under a header to the next one. For a header ending at 86, 29, the
// vertical part covers x 78 to 79 and y 29 to 33, and the horizontal part covers x 78 to 90 and y
// 32 to 33. It ends at 90, the next header's left edge, so the 4 must match the gap used in
// Calculate.
void TcxGridGroupByBoxViewInfo::GetConnectorBounds(Integer AIndex, TRect& AVertical, TRect& AHorizontal) {
    const TRect& B = GetItem(AIndex)->Bounds();
    AVertical = TRect{B.Right - 8, B.Bottom, B.Right - 7, B.Bottom + 4};
    AHorizontal = TRect{B.Right - 8, B.Bottom + 3, B.Right + 4, B.Bottom + 4};
}

void TcxGridGroupByBoxPainter::DrawContent() {
    TcxGridColumnContainerPainter::DrawContent();
    auto* Box = static_cast<TcxGridGroupByBoxViewInfo*>(GetContainer());
    // The last header has no successor, so there is one connector fewer than headers, and none for
    // an empty box.
    for (Integer I = 0; I + 1 < Box->GetItemCount(); ++I) {
        TRect Vertical, Horizontal;
        Box->GetConnectorBounds(I, Vertical, Horizontal);
        GetCanvas()->FillRect(Vertical, clBtnText);
        GetCanvas()->FillRect(Horizontal, clBtnText);
    }
}

// --- the column's cells in the parts ------------------------------------------------------

namespace {

// The qualified call takes the base view's GetViewInfo, and the cast turns it into the table type.
// The result is null without a view or when the view info is of another class, so callers must
// test it.
TcxGridTableViewInfo* LaidOutViewInfo(TcxGridTableView* AView) {
    return AView ? dynamic_cast<TcxGridTableViewInfo*>(AView->TcxCustomGridTableView::GetViewInfo())
                 : nullptr;
}

} // namespace

// Takes the widest need of the column in the header, the footer and the footer cells of the rows:
// 70, 95 and 80 give 95. A header or footer switched off in the options does not count, nor do
// other kinds of container. Without a view info the result is 0.
Integer cxGridColumnPartsBestFitWidth(TcxGridColumn* AColumn) {
    TcxGridTableView* View = AColumn->GetGridView();
    TcxGridTableViewInfo* VI = LaidOutViewInfo(View);
    if (!VI) return 0;
    TcxGridTableOptionsView* O = View->GetOptionsView();
    Integer Result = 0;
    for (Integer I = 0; I < VI->GetPartCount(); ++I) {
        auto* Container = dynamic_cast<TcxGridColumnContainerViewInfo*>(VI->GetPart(I));
        if (!Container) continue;
        const TcxGridColumnContainerKind Kind = Container->GetKind();
        if (!(Kind == ckHeader && O->GetHeader()) && !(Kind == ckFooter && O->GetFooter())) continue;
        if (TcxGridColumnHeaderViewInfo* Item = Container->FindItem(AColumn))
            Result = std::max(Result, Item->CalculateBestFitWidth());
    }
    if (TcxGridRowsViewInfo* Rows = VI->GetRowsViewInfo())
        Result = std::max(Result, Rows->GetFooterCellBestFitWidth(AColumn));
    return Result;
}

// Stores the widths of the first header panel among the parts and stops there. Without a view info
// or such a panel, the column widths stay unchanged.
void cxGridStoreHeaderWidths(TcxGridTableView* AView) {
    TcxGridTableViewInfo* VI = LaidOutViewInfo(AView);
    if (!VI) return;
    for (Integer I = 0; I < VI->GetPartCount(); ++I) {
        auto* Header = dynamic_cast<TcxGridHeaderViewInfo*>(VI->GetPart(I));
        if (Header && Header->GetKind() == ckHeader) return Header->StoreWidths();
    }
}
