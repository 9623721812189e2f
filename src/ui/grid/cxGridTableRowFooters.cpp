/*
 * Builds, places and fills the footers that close groups under a row. The container asks the row
 * which indexes K have a footer, makes one footer for each and stacks them from the innermost
 * group outwards. Each footer turns K into a group level and an indent, and its cells use that
 * level to find the summary item of their column and its text. Footers have to exist and be
 * calculated before they are painted, and they keep plain pointers to the container and its row,
 * which must outlive them.
 */
#include "ui/grid/cxGridTableRowFooters.h"

#include "ui/data/cxDataSummary.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

// --- one group footer -----------------------------------------------------------------

TcxGridRowFooterViewInfo::TcxGridRowFooterViewInfo(TcxGridRowFootersViewInfo* AContainer, Integer AIndex)
    : TcxGridFooterViewInfo(AContainer->GetRowViewInfo()->GetGridViewInfo()), FContainer(AContainer),
      FIndex(AIndex) {
    // The part base joined the view's parts before this class answered that
    // it is none.
    GetTableViewInfo()->RemovePart(this);
}

TcxCustomGridRowViewInfo* TcxGridRowFooterViewInfo::GetRowViewInfo() const {
    return FContainer->GetRowViewInfo();
}

// K counts outwards from the row, but from a different start in each mode, because HasFooter
// shifts K by one for gfAlwaysVisible. For a row of level 2, K = 1 gives level 1 with
// gfAlwaysVisible and level 0 with gfVisibleWhenExpanded.
Integer TcxGridRowFooterViewInfo::GetGroupLevel() const {
    Integer Result = GetRowViewInfo()->GetLevel() - FIndex;
    if (GetTableView()->GetOptionsView()->GetGroupFooters() == gfVisibleWhenExpanded) --Result;
    return Result;
}

Integer TcxGridRowFooterViewInfo::GetIndent() const {
    // Uses row level minus K in both modes and leaves out the decrement of GetGroupLevel, so it
    // matches the left edge set by the container's Calculate. With an indent of 20, level 2 and K
    // = 1, the footer is indented by 20.
    return GetTableViewInfo()->GetLevelIndent() * (GetRowViewInfo()->GetLevel() - FIndex);
}

Integer TcxGridRowFooterViewInfo::CalculateWidth() {
    return GetTableViewInfo()->GetDataWidth() - GetIndent();
}

void TcxGridRowFooterViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetTableView()->GetStyles()->GetFooterParams(GetRowViewInfo()->GetGridRecord(), nullptr, AParams);
}

Integer TcxGridRowFooterViewInfo::GetColumnWidth(TcxGridColumn* AColumn) {
    // The first column's cell gives up the indent, so the others stay under
    // their columns.
    Integer Result = TcxGridFooterViewInfo::GetColumnWidth(AColumn);
    // The cut equals the one in CalculateWidth, so the cell widths still add up to the footer's
    // width: with an indent of 40, a first column of 100 gets a cell of 60.
    if (AColumn->IsMostLeft()) Result -= GetIndent();
    return Result;
}

TcxCustomGridHitTestClass TcxGridRowFooterViewInfo::GetHitTestClass() {
    return TcxGridGroupFooterHitTest::ClassRef();
}

TcxGridColumnHeaderViewInfoClass TcxGridRowFooterViewInfo::GetItemClass() {
    return TcxGridRowFooterCellViewInfo::ClassRef();
}

// --- its cells ---------------------------------------------------------------------

TcxGridRowFooterViewInfo* TcxGridRowFooterCellViewInfo::GetRowFooterViewInfo() const {
    return static_cast<TcxGridRowFooterViewInfo*>(GetContainer());
}

Integer TcxGridRowFooterCellViewInfo::GetSummaryItemIndex() {
    return GetGridView()->GetDataController()->GetSummary()->IndexOfGroupFooterItem(
        GetRowFooterViewInfo()->GetGroupLevel(), GetColumn());
}

AnsiString TcxGridRowFooterCellViewInfo::GetText() {
    const Integer Index = GetSummaryItemIndex();
    // An index of -1 means that the column has no summary item at this group level, and the cell
    // stays blank.
    if (Index == -1) return AnsiString();
    TcxGridRowFooterViewInfo* Footer = GetRowFooterViewInfo();
    // The record is used without a null check: a row without a record counts as level 0, for which
    // the base HasFooter answers false.
    TcxCustomGridRecord* Record = Footer->GetRowViewInfo()->GetGridRecord();
    return GetGridView()->GetDataController()->GetSummary()->GetGroupFooterSummaryText(
        Record->GetIndex(), Footer->GetGroupLevel(), Index);
}

void TcxGridRowFooterCellViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetColumn()->GetStyles()->GetFooterParams(GetRowFooterViewInfo()->GetRowViewInfo()->GetGridRecord(),
                                              AParams);
}

TcxCustomGridHitTestClass TcxGridRowFooterCellViewInfo::GetHitTestClass() {
    return TcxGridGroupFooterCellHitTest::ClassRef();
}

// --- the row's footers ---------------------------------------------------------------

TcxGridRowFootersViewInfo::TcxGridRowFootersViewInfo(TcxCustomGridRowViewInfo* ARowViewInfo)
    : FRowViewInfo(ARowViewInfo) {
    CreateFooters();
}

TcxGridRowFootersViewInfo::~TcxGridRowFootersViewInfo() {
    // The container owns its footers; the row view info is only referenced.
    for (TcxGridRowFooterViewInfo* Item : FItems)
        delete Item;
}

TcxGridFooterViewInfoClass TcxGridRowFootersViewInfo::GetFooterViewInfoClass() {
    return TcxGridRowFooterViewInfo::ClassRef();
}

void TcxGridRowFootersViewInfo::CreateFooters() {
    // The upper bound is inclusive because gfAlwaysVisible uses K from 1 to the row's level, while
    // K = 0 serves gfVisibleWhenExpanded and collapsed group rows. HasFooter is virtual on the
    // row, so the row must be fully constructed by now.
    for (Integer K = 0; K <= FRowViewInfo->GetLevel(); ++K)
        if (FRowViewInfo->HasFooter(K)) FItems.push_back(new TcxGridRowFooterViewInfo(this, K));
}

Integer TcxGridRowFootersViewInfo::CalculateHeight() {
    Integer Result = 0;
    for (TcxGridRowFooterViewInfo* Item : FItems)
        Result += Item->CalculateHeight();
    return Result;
}

Integer TcxGridRowFootersViewInfo::GetHeight() {
    // The marker is -1 because 0 is a real result, that of a row without footers. The sum is not
    // refreshed later; a new calculation of the row starts with a new container.
    if (FHeight == -1) FHeight = CalculateHeight();
    return FHeight;
}

void TcxGridRowFootersViewInfo::Calculate(Integer ALeft, Integer ATop) {
    const Integer Indent = FRowViewInfo->GetLevelIndent();
    for (TcxGridRowFooterViewInfo* Item : FItems) {
        const Integer Height = Item->CalculateHeight();
        // ALeft is the row's content left, already indented by its full level, so each step of K
        // moves one indent back. With level 2, indent 20 and K = 1, the footer starts 20 from the
        // row's left edge.
        Item->Calculate(ALeft - Item->GetIndex() * Indent, ATop, Item->CalculateWidth(), Height);
        ATop += Height;
    }
}

void TcxGridRowFootersViewInfo::BeforeRecalculation() {
    for (TcxGridRowFooterViewInfo* Item : FItems)
        Item->BeforeRecalculation();
}

void TcxGridRowFootersViewInfo::Offset(Integer DX, Integer DY) {
    for (TcxGridRowFooterViewInfo* Item : FItems)
        Item->Offset(DX, DY);
}

TcxCustomGridHitTest* TcxGridRowFootersViewInfo::GetHitTest(TPoint P) {
    for (TcxGridRowFooterViewInfo* Item : FItems)
        if (TcxCustomGridHitTest* Result = Item->GetHitTest(P)) return Result;
    return nullptr;
}

Integer TcxGridRowFootersViewInfo::GetCellBestFitWidth(TcxGridColumn* AColumn) {
    Integer Result = 0;
    const Integer Index = AColumn->GetVisibleIndex();
    // A column with a negative visible index, or one beyond the footer's items, adds nothing, so
    // the result can be 0.
    for (TcxGridRowFooterViewInfo* Item : FItems)
        if (Index >= 0 && Index < Item->GetItemCount())
            Result = std::max(Result, Item->GetItem(Index)->CalculateBestFitWidth());
    return Result;
}

void TcxGridRowFootersViewInfo::Paint(TcxCanvas* ACanvas) {
    // A container created on demand during painting holds footers that were not yet placed; those
    // have no valid bounds and are skipped.
    for (TcxGridRowFooterViewInfo* Item : FItems)
        if (Item->GetCalculated()) Item->Paint(ACanvas);
}
