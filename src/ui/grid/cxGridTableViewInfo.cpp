/*
 * Lays out a table view: bands stacked around a client area, an indicator strip at the left and
 * the rows inside. TcxGridTableViewInfo::Calculate places the parts first, then freezes the client
 * bounds they leave, then places the indicator and runs the inherited layout, so the rows can take
 * their origin and width from settled values. TcxGridRowsViewInfo turns that area into row
 * positions and a visible count, which painting, scrolling, measuring and hit testing read
 * afterwards. Column geometry comes from the header when there is one and is otherwise rebuilt
 * from the visible columns. The cache items at the end hold per-record values and pass a drop on
 * to the details shown under a master row.
 */
#include "ui/grid/cxGridTableViewInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridCustomizationForm.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableFilter.h"
#include "ui/grid/cxGridTableFooter.h"
#include "ui/grid/cxGridTableIndicator.h"
#include "ui/grid/cxGridTableRowFooters.h"
#include "ui/grid/cxGridTablePainters.h"
#include "ui/grid/cxGridTableView.h"

#include <algorithm>
#include <memory>

namespace {

TcxGridTableOptionsView* OptionsOf(TcxGridTableView* AView) {
    return AView->GetOptionsView();
}

bool HorzGridLines(TcxGridTableView* AView) {
    const TcxGridLines L = OptionsOf(AView)->GetGridLines();
    return L == glBoth || L == glHorizontal;
}

} // namespace

// --- rows view info ---------------------------------------------------------------------

TcxGridRowsViewInfo::TcxGridRowsViewInfo(TcxCustomGridTableViewInfo* AViewInfo)
    : TcxCustomGridRecordsViewInfo(AViewInfo) {
    // Runs inside the constructor, so CreateNewItemRow sees this class's
    // GetNewItemRowViewInfoClass; an override in a further derived class is not in effect yet.
    CreateNewItemRow();
}

TcxGridRowsViewInfo::~TcxGridRowsViewInfo() {
    ClearItems();
    FreeAndNil(FNewItemRowViewInfo);
}

// The cast is unchecked: this view info must be created only for a TcxGridTableView.
TcxGridTableView* TcxGridRowsViewInfo::GetGridView() const {
    return static_cast<TcxGridTableView*>(TcxCustomGridRecordsViewInfo::GetGridView());
}

TcxGridTableViewInfo* TcxGridRowsViewInfo::GetGridViewInfo() const {
    return static_cast<TcxGridTableViewInfo*>(GetViewInfo());
}

// Leaves FNewItemRowViewInfo alone when the option is off or there is no new item record, so users
// of the pointer test it for null first.
void TcxGridRowsViewInfo::CreateNewItemRow() {
    if (!GetShowNewItemRow()) return;
    TcxCustomGridRecord* Record = GetGridView()->GetViewData()->GetNewItemRecord();
    if (TcxCustomGridRecordViewInfoClass C = GetNewItemRowViewInfoClass())
        FNewItemRowViewInfo = static_cast<TcxGridNewItemRowViewInfo*>(C->Create(this, Record));
}

TcxCustomGridRecordViewInfoClass TcxGridRowsViewInfo::GetNewItemRowViewInfoClass() {
    return TcxGridNewItemRowViewInfo::ClassRef();
}

bool TcxGridRowsViewInfo::GetShowNewItemRow() {
    return OptionsOf(GetGridView())->GetNewItemRow() && GetGridView()->GetViewData()->GetNewItemRecord();
}

// A fixed data row height switches automatic cell height off, whatever the inherited setting says.
bool TcxGridRowsViewInfo::GetAutoDataCellHeight() {
    return TcxCustomGridRecordsViewInfo::GetAutoDataCellHeight() && !IsDataRowHeightAssigned();
}

bool TcxGridRowsViewInfo::IsDataRowHeightAssigned() {
    return OptionsOf(GetGridView())->GetDataRowHeight() != 0;
}

bool TcxGridRowsViewInfo::CanDataRowSize() {
    return GetGridView()->GetOptionsCustomize()->GetDataRowSizing();
}

Integer TcxGridRowsViewInfo::GetSeparatorWidth() {
    return OptionsOf(GetGridView())->GetRowSeparatorWidth();
}

// True only with vertical lines alone and no separator, the case where neither a horizontal line
// nor a gap ends a row. With a null ARow the separator width of the whole view decides instead of
// the row's own.
bool TcxGridRowsViewInfo::HasLastHorzGridLine(TcxCustomGridRowViewInfo* ARow) {
    return OptionsOf(GetGridView())->GetGridLines() == glVertical &&
           (ARow ? ARow->GetSeparatorWidth() : GetSeparatorWidth()) == 0;
}

bool TcxGridRowsViewInfo::IsHorizontallyScrolled() {
    return GetGridViewInfo()->GetLeftPos() != 0;
}

TBitmap* TcxGridRowsViewInfo::GetBackgroundBitmap() {
    return TcxCustomGridRecordsViewInfo::GetBackgroundBitmap();
}

// A bitmap object that exists but holds no image counts as none, so callers need only a null test.
TBitmap* TcxGridRowsViewInfo::GetGroupBackgroundBitmap() {
    TBitmap* B = GetGridView()->GetBackgroundBitmaps()->GetGroup();
    return B && !B->GetEmpty() ? B : nullptr;
}

// The expand button must fit as well as the text, hence the larger of the two plus 4 pixels. With
// a font height of 13 and a button of 9 the result is 17, or 18 when horizontal lines are drawn,
// since the line takes a pixel of the row itself.
Integer TcxGridRowsViewInfo::CalculateRowHeightForFont(TFont* AFont) {
    Integer H = std::max(GetViewInfo()->GetFontHeight(AFont), GetViewInfo()->GetExpandButtonSize()) + 4;
    if (HorzGridLines(GetGridView())) ++H;
    return H;
}

Integer TcxGridRowsViewInfo::CalculateDataRowHeight() {
    TcxGridTableView* View = GetGridView();
    // A height set in the options is used exactly as given: no pixel is added for the grid line,
    // unlike the computed height below.
    if (const Integer Fixed = OptionsOf(View)->GetDataRowHeight(); Fixed != 0) return Fixed;
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    TcxCanvas* Canvas = VI->GetCanvas();
    Integer H = 0;
    const Integer Count = VI->GetHeaderItemCount();
    if (Count > 0) {
        for (Integer I = 0; I < Count; ++I) {
            TcxCustomGridTableItem* Column = VI->GetHeaderItemColumn(I);
            if (!Column) continue;
            TcxViewParams Params;
            // The style is asked for with a null record, so the height does not depend on any one
            // record. The tallest column wins: cells of 17 and 21 give 21, then 22 with horizontal
            // lines.
            Column->GetStyles()->GetContentParams(nullptr, Params);
            H = std::max(H, Column->GetCellHeight(Canvas, Params.Font));
        }
    } else {
        TcxViewParams Params;
        // Without columns there is no cell to measure, so the view's general content font gives
        // the height and the rows still get some.
        View->GetStyles()->GetContentParams(nullptr, nullptr, Params);
        H = VI->GetFontHeight(Params.Font) + 4;
    }
    if (HorzGridLines(View)) ++H;
    return H;
}

Integer TcxGridRowsViewInfo::CalculateGroupRowHeight() {
    TcxGridTableView* View = GetGridView();
    // As with data rows, a fixed height is returned unchanged, and the font and button size play
    // no part.
    if (const Integer Fixed = OptionsOf(View)->GetGroupRowHeight(); Fixed != 0) return Fixed;
    TcxViewParams Params;
    View->GetStyles()->GetGroupParams(nullptr, 0, Params);
    return CalculateRowHeightForFont(Params.Font);
}

// Must run before any row is placed or counted. FRowHeight is copied from FDataRowHeight, so that
// one has to be computed first.
void TcxGridRowsViewInfo::CalculateConstants() {
    FDataRowHeight = CalculateDataRowHeight();
    FRowHeight = FDataRowHeight;
    FGroupRowHeight = CalculateGroupRowHeight();
}

// Horizontal scrolling is done by moving the left edge, not by clipping, so the rectangle may
// start left of the client area and end beyond it. A client left of 12, a scroll position of 50
// and a data width of 400 give -38 to 362.
void TcxGridRowsViewInfo::GetBounds(TRect& R) {
    TcxGridTableViewInfo* VI = GetGridViewInfo();
    VI->GetClientBounds(R);
    R.Left -= VI->GetLeftPos();
    R.Right = R.Left + VI->GetDataWidth();
}

// Works in two passes: the first adds up row heights to find how many rows fit, the second gives
// the rows their positions. The constants come first because row heights depend on them.
void TcxGridRowsViewInfo::Calculate() {
    CalculateConstants();
    TcxCustomGridRecordsViewInfo::Calculate();
    const TRect& B = GetBoundsField();
    FRowsAreaBounds = B;
    // The new item row sits on top of the rows area and does not scroll with the records, so its
    // height is taken off before any record is counted.
    if (FNewItemRowViewInfo) FRowsAreaBounds.Top += FNewItemRowViewInfo->GetHeight();
    const bool Down = GetViewInfo()->GetCalculateDown();
    if (Down && FNewItemRowViewInfo) FNewItemRowViewInfo->Calculate(B.Left, B.Top);
    // Drops the rows of the previous layout; the loop below then obtains the rows again through
    // GetItem, starting at index 0.
    ClearItems();
    // Count first: a row's height is known before it is placed.
    Integer Visible = 0;
    // Counts the rows that show at all, including a last one that is cut off, while Visible counts
    // only whole rows. With an area of 100 and rows of 30, the tops run 30, 60, 90, 120: Visible
    // ends at 3 and FPartVisibleCount at 4.
    FPartVisibleCount = 0;
    Integer Top = FRowsAreaBounds.Top;
    for (Integer I = 0;; ++I) {
        TcxCustomGridRecordViewInfo* Item = GetItem(I);
        if (!Item) break;
        ++FPartVisibleCount;
        // The room left below the rows counted so far. It has to be set before GetRowHeight is
        // called, so that code computing the height can read it along with FCounting.
        FRestHeight = FRowsAreaBounds.Bottom - Top;
        {
            FCounting = true;
            // The guard clears the flag even if GetRowHeight throws; otherwise later height
            // requests would still look like part of the counting pass.
            ScopeGuard Done([this] { FCounting = false; });
            Top += static_cast<TcxCustomGridRowViewInfo*>(Item)->GetRowHeight();
        }
        if (Top > FRowsAreaBounds.Bottom) break;
        ++Visible;
        // A row that ends exactly at the bottom is whole but leaves no room, so the loop stops
        // before asking for another. Four rows of 25 in an area of 100 give 4 for both counts.
        if (Top == FRowsAreaBounds.Bottom) break;
    }
    // A single row taller than the area still counts as visible, so a view with records never
    // reports zero visible rows.
    if (Visible == 0 && FPartVisibleCount > 0) Visible = 1;
    SetVisibleCount(Visible);
    // Places rows in index order, which lets GetItemTopBound read the bottom of the row just
    // placed. A first record index of -1 means there is no record to start from, so nothing is
    // placed.
    if (Down && GetViewInfo()->GetFirstRecordIndex() != -1)
        for (Integer I = 0; I < GetCount(); ++I)
            if (TcxCustomGridRecordViewInfo* Item = GetItemRaw(I))
                Item->Calculate(GetItemLeftBound(I), GetItemTopBound(I));
}

// Recounts from the positions rows already have, without laying anything out, by the same rules as
// Calculate: a row that starts at or below the bottom is out, one that crosses it counts as partly
// visible only. The walk stops at the first missing or uncalculated row, so calculated rows must
// be contiguous from index 0.
void TcxGridRowsViewInfo::CalculateVisibleCount() {
    Integer Visible = 0, Part = 0;
    for (Integer I = 0; I < GetCount(); ++I) {
        TcxCustomGridRecordViewInfo* Item = GetItemRaw(I);
        if (!Item || !Item->GetIsCalculated()) break;
        if (Item->Bounds().Top >= FRowsAreaBounds.Bottom) break;
        ++Part;
        if (Item->Bounds().Bottom > FRowsAreaBounds.Bottom) break;
        ++Visible;
    }
    if (Visible == 0 && Part > 0) Visible = 1;
    FPartVisibleCount = Part;
    SetVisibleCount(Visible);
}

Integer TcxGridRowsViewInfo::GetItemLeftBound(Integer) {
    return FRowsAreaBounds.Left;
}

// Uses the previous row's bottom if that row is placed; otherwise it recurses back to a placed row
// or to index 0, adding heights on the way. With an area top of 40 and two unplaced rows of 20 and
// 30, index 2 gives 40 + 20 + 30 = 90.
Integer TcxGridRowsViewInfo::GetItemTopBound(Integer AIndex) {
    if (AIndex <= 0) return FRowsAreaBounds.Top;
    TcxCustomGridRecordViewInfo* Prev = GetItemRaw(AIndex - 1);
    if (!Prev) return FRowsAreaBounds.Top;
    if (Prev->GetIsCalculated()) return Prev->Bounds().Bottom;
    return GetItemTopBound(AIndex - 1) + Prev->GetHeight();
}

Integer TcxGridRowsViewInfo::GetItemsOffset(Integer ADelta) {
    // Forward: the rows that leave at the top; backward: the rows that come
    // in at the top, which are made before the kept ones move.
    Integer Distance = 0;
    // Sums the heights of the first |ADelta| rows, limited to the rows that exist. With heights 20
    // and 30 at the front, a delta of 2 returns -50 (rows move up) and a delta of -1 returns 20
    // (rows move down).
    for (Integer I = 0; I < std::abs(ADelta) && I < GetCount(); ++I)
        if (TcxCustomGridRecordViewInfo* Item = GetItemRaw(I)) Distance += Item->GetHeight();
    return ADelta > 0 ? -Distance : Distance;
}

void TcxGridRowsViewInfo::OffsetItem(Integer AIndex, Integer ADistance) {
    if (TcxCustomGridRecordViewInfo* Item = GetItemRaw(AIndex)) Item->Offset(0, ADistance);
}

// Moves everything positioned by Calculate together, so the rows area stays in step with its rows.
// Rows not yet calculated are skipped because they take their position from their neighbours when
// they are placed.
void TcxGridRowsViewInfo::Offset(Integer ADX, Integer ADY) {
    TcxCustomGridRecordsViewInfo::Offset(ADX, ADY);
    OffsetRect(&FRowsAreaBounds, ADX, ADY);
    if (FNewItemRowViewInfo && FNewItemRowViewInfo->GetIsCalculated()) FNewItemRowViewInfo->Offset(ADX, ADY);
    for (Integer I = 0; I < GetCount(); ++I)
        if (TcxCustomGridRecordViewInfo* Item = GetItemRaw(I); Item && Item->GetIsCalculated())
            Item->Offset(ADX, ADY);
}

// The new item row is not among the indexed items, so it is asked separately once the inherited
// test finds nothing.
TcxCustomGridHitTest* TcxGridRowsViewInfo::GetHitTest(TPoint P) {
    if (TcxCustomGridHitTest* H = TcxCustomGridRecordsViewInfo::GetHitTest(P)) return H;
    if (FNewItemRowViewInfo && FNewItemRowViewInfo->GetIsCalculated())
        return FNewItemRowViewInfo->GetHitTest(P);
    return nullptr;
}

// The new item record maps to its own row object here, because a lookup by record index would not
// reach a row kept outside the list.
TcxCustomGridRecordViewInfo* TcxGridRowsViewInfo::GetRealItemByRecord(TcxCustomGridRecord* ARecord,
                                                                      Integer ARecordIndex) {
    if (ARecord && FNewItemRowViewInfo && ARecord == GetGridView()->GetViewData()->GetNewItemRecord())
        return FNewItemRowViewInfo;
    return TcxCustomGridRecordsViewInfo::GetRealItemByRecord(ARecord, ARecordIndex);
}

TcxCustomGridRecordsPainterClass TcxGridRowsViewInfo::GetPainterClass() {
    return TcxGridRowsPainter::ClassRef();
}

// Considers only rows that are laid out at the moment, so the result depends on the scroll
// position; it is 0 when no such row has a footer cell wider than that.
Integer TcxGridRowsViewInfo::GetFooterCellBestFitWidth(TcxGridColumn* AColumn) {
    Integer Result = 0;
    for (Integer I = 0; I < GetCount(); ++I)
        if (auto* Row = dynamic_cast<TcxCustomGridRowViewInfo*>(GetItemRaw(I)); Row && Row->GetIsCalculated())
            Result = std::max(Result, Row->GetFootersViewInfo()->GetCellBestFitWidth(AColumn));
    return Result;
}

void TcxGridRowsPainter::Paint() {
    auto* Rows = static_cast<TcxGridRowsViewInfo*>(GetViewInfo());
    // The new item row is held apart from the indexed rows, so neither the inherited painting of
    // items nor the loop below covers it.
    if (TcxGridNewItemRowViewInfo* Row = Rows->GetNewItemRowViewInfo(); Row && Row->GetIsCalculated())
        Row->Paint(GetCanvas());
    TcxCustomGridRecordsPainter::Paint();
    // The row the rows area cuts off is drawn too, though it does not count
    // as visible (which would keep it from being scrolled fully into view).
    for (Integer I = Rows->GetVisibleCount(); I < Rows->GetCount(); ++I) {
        TcxCustomGridRecordViewInfo* Item = Rows->GetItemRaw(I);
        // Rows already flagged visible are left out so that they are not painted twice; what
        // remains is the calculated but cut-off row. The painter lives only until the end of its
        // statement.
        if (!Item || !Item->GetGridRecord() || !Item->GetIsCalculated() || Item->GetVisible()) continue;
        if (TcxCustomGridCellPainterClass Class = Item->GetPainterClass())
            std::unique_ptr<TcxCustomGridCellPainter>(Class->CreatePainter(GetCanvas(), Item))->MainPaint();
    }
}

// --- table view info -------------------------------------------------------------------

TcxGridTableViewInfo::TcxGridTableViewInfo(TcxCustomGridView* AGridView)
    : TcxCustomGridTableViewInfo(AGridView) {}

// The parts leave the list as they go: free them while it exists.
TcxGridTableViewInfo::~TcxGridTableViewInfo() { DestroyParts(); }

TcxGridTableView* TcxGridTableViewInfo::GetGridView() const {
    return static_cast<TcxGridTableView*>(TcxCustomGridTableViewInfo::GetGridView());
}

TcxGridTableController* TcxGridTableViewInfo::GetController() const {
    return GetGridView()->GetController();
}

TcxCustomGridRecordsViewInfoClass TcxGridTableViewInfo::GetRecordsViewInfoClass() {
    return TcxGridRowsViewInfo::ClassRef();
}

// FDataWidth of 0 means "not computed yet", so clearing it here makes GetDataWidth measure again
// for the new parts. The parts are made before the inherited view infos, since the rows ask for
// header columns and part heights.
void TcxGridTableViewInfo::CreateViewInfos() {
    FDataWidth = 0;
    FClientBoundsCalculated = false;
    CreateParts();
    TcxCustomGridTableViewInfo::CreateViewInfos();
}

// The reverse of CreateViewInfos: the inherited view infos go first, while the parts they refer to
// still exist.
void TcxGridTableViewInfo::DestroyViewInfos(bool AIsRecreating) {
    TcxCustomGridTableViewInfo::DestroyViewInfos(AIsRecreating);
    DestroyParts();
    FClientBoundsCalculated = false;
}

TcxGridTablePartViewInfoClass TcxGridTableViewInfo::GetGroupByBoxViewInfoClass() {
    return &cxGridCreatePart<TcxGridGroupByBoxViewInfo>;
}

TcxGridTablePartViewInfoClass TcxGridTableViewInfo::GetHeaderViewInfoClass() {
    return &cxGridCreatePart<TcxGridHeaderViewInfo>;
}

TcxGridTablePartViewInfoClass TcxGridTableViewInfo::GetFilterViewInfoClass() {
    return &cxGridCreatePart<TcxGridFilterViewInfo>;
}

TcxGridTablePartViewInfoClass TcxGridTableViewInfo::GetFooterViewInfoClass() {
    return &cxGridCreatePart<TcxGridFooterViewInfo>;
}

TcxGridTableCellViewInfoClass TcxGridTableViewInfo::GetIndicatorViewInfoClass() {
    return &cxGridCreateTableCell<TcxGridIndicatorViewInfo>;
}

TcxCustomGridCellPainterClass TcxGridTableViewInfo::GetFooterPainterClass() {
    return TcxGridFooterPainter::ClassRef();
}

TcxGridFilterViewInfo* TcxGridTableViewInfo::GetFilterViewInfo() const {
    return static_cast<TcxGridFilterViewInfo*>(FFilterViewInfo);
}

TcxGridFooterViewInfo* TcxGridTableViewInfo::GetFooterViewInfo() const {
    return static_cast<TcxGridFooterViewInfo*>(FFooterViewInfo);
}

TcxGridIndicatorViewInfo* TcxGridTableViewInfo::GetIndicatorViewInfo() const {
    return static_cast<TcxGridIndicatorViewInfo*>(FIndicatorViewInfo);
}

// The parts join the list as they are made: group-by box, header, filter
// bar, footer.
void TcxGridTableViewInfo::CreateParts() {
    // The class values are factory functions, and a null one means the view goes without that
    // part. The pointer then stays null, which is why the accessors for heights, columns and hit
    // tests check it.
    auto Make = [this](TcxGridTablePartViewInfoClass AClass) { return AClass ? AClass(this) : nullptr; };
    FGroupByBoxViewInfo = static_cast<TcxGridGroupByBoxViewInfo*>(Make(GetGroupByBoxViewInfoClass()));
    FHeaderViewInfo = static_cast<TcxGridHeaderViewInfo*>(Make(GetHeaderViewInfoClass()));
    FFilterViewInfo = Make(GetFilterViewInfoClass());
    FFooterViewInfo = Make(GetFooterViewInfoClass());
    // The indicator is a cell, not a stacked part, so it is calculated and hit-tested by separate
    // steps rather than by the walks over FParts.
    if (TcxGridTableCellViewInfoClass C = GetIndicatorViewInfoClass()) FIndicatorViewInfo = C(this);
}

// Deletes in the reverse order of creation and sets each pointer to null, so a second call, such
// as the destructor's after DestroyViewInfos, does nothing.
void TcxGridTableViewInfo::DestroyParts() {
    FreeAndNil(FIndicatorViewInfo);
    FreeAndNil(FFooterViewInfo);
    FreeAndNil(FFilterViewInfo);
    FreeAndNil(FHeaderViewInfo);
    FreeAndNil(FGroupByBoxViewInfo);
}

void TcxGridTableViewInfo::CalculateParts() {
    // A part may not leave the list while it is walked: take a copy.
    const std::vector<TcxCustomGridPartViewInfo*> Parts = FParts;
    for (TcxCustomGridPartViewInfo* Part : Parts)
        Part->MainCalculate();
}

void TcxGridTableViewInfo::CalculateIndicator() {
    if (!FIndicatorViewInfo) return;
    TRect Client;
    GetClientBounds(Client);
    const TRect& Site = GetClientBoundsField();
    // The strip runs alongside header, rows and footer but not the other bands. With a client area
    // from 40 to 240, a header of 20 and a footer of 18, it starts at 20 and is 20 + 200 + 18 =
    // 238 high. This relies on header and footer touching the client area.
    FIndicatorViewInfo->Calculate(Site.Left, Client.Top - GetHeaderHeight(), GetIndicatorWidth(),
                                  GetHeaderHeight() + Client.Height() + GetFooterHeight());
}

void TcxGridTableViewInfo::AddPart(TcxCustomGridPartViewInfo* APart) {
    FParts.push_back(APart);
}

void TcxGridTableViewInfo::RemovePart(TcxCustomGridPartViewInfo* APart) {
    FParts.erase(std::remove(FParts.begin(), FParts.end(), APart), FParts.end());
}

Integer TcxGridTableViewInfo::GetPartIndex(const TcxCustomGridPartViewInfo* APart) const {
    auto It = std::find(FParts.begin(), FParts.end(), APart);
    return It == FParts.end() ? -1 : static_cast<Integer>(It - FParts.begin());
}

Integer TcxGridTableViewInfo::GetLeftPos() {
    TcxGridTableController* C = GetController();
    return C ? C->GetLeftPos() : 0;
}

Integer TcxGridTableViewInfo::GetIndicatorWidth() {
    TcxGridTableOptionsView* O = OptionsOf(GetGridView());
    return O->GetIndicator() ? O->GetIndicatorWidth() : 0;
}

// Visibility is not tested, so a part that should take no room has to report a height of 0. The
// same goes for the bottom parts.
Integer TcxGridTableViewInfo::GetTopPartsHeight() {
    Integer H = 0;
    for (TcxCustomGridPartViewInfo* Part : FParts)
        if (Part->GetAlignment() == gpaTop) H += Part->GetPartHeight();
    return H;
}

Integer TcxGridTableViewInfo::GetBottomPartsHeight() {
    Integer H = 0;
    for (TcxCustomGridPartViewInfo* Part : FParts)
        if (Part->GetAlignment() == gpaBottom) H += Part->GetPartHeight();
    return H;
}

Integer TcxGridTableViewInfo::GetHeaderHeight() {
    return FHeaderViewInfo ? FHeaderViewInfo->GetPartHeight() : 0;
}

Integer TcxGridTableViewInfo::GetFooterHeight() {
    return FFooterViewInfo ? FFooterViewInfo->GetPartHeight() : 0;
}

// Starts from the client area and walks outwards. The list order therefore matters: adding,
// removing or reordering parts changes where each one lands.
void TcxGridTableViewInfo::CalculatePartBounds(TcxCustomGridPartViewInfo* APart, TRect& R) {
    GetClientBounds(R);
    const TRect& Site = GetClientBoundsField();
    // Only scrollable parts follow the horizontal scroll position; a full-width part then
    // overrides both edges with those of the site, so it also covers the indicator column.
    if (APart->GetIsScrollable()) R.Left -= GetLeftPos();
    if (APart->GetIsFullWidth()) {
        R.Left = Site.Left;
        R.Right = Site.Right;
    } else
        R.Right = R.Left + APart->CalculateWidth();
    // Top parts stack down from the site's top in list order, bottom parts
    // up from its bottom.
    const Integer Index = GetPartIndex(APart);
    // Adds the heights of this part and of those after it, so later parts lie closer to the client
    // area. With a client top of 50 and top parts of 30 and then 20, the second gets 30 to 50 and
    // the first 0 to 30. The test for I >= 0 keeps the walk in range when the part is not in the
    // list and the index is -1.
    for (Integer I = GetPartCount() - 1; I >= Index && I >= 0; --I) {
        TcxCustomGridPartViewInfo* Part = GetPart(I);
        if (Part->GetAlignment() == gpaTop)
            R.Top -= Part->GetPartHeight();
        else
            R.Bottom += Part->GetPartHeight();
    }
    if (APart->GetAlignment() == gpaTop)
        R.Bottom = R.Top + APart->GetPartHeight();
    else
        R.Top = R.Bottom - APart->GetPartHeight();
}

// Recomputed on every call until Calculate sets the flag, then served from FClientBounds. After
// that, a change in part heights or indicator width has no effect here until the flag is cleared
// again.
void TcxGridTableViewInfo::GetClientBounds(TRect& R) {
    if (!FClientBoundsCalculated) {
        FClientBounds = TcxCustomGridTableViewInfo::GetClientBoundsField();
        FClientBounds.Left += GetIndicatorWidth();
        FClientBounds.Top += GetTopPartsHeight();
        FClientBounds.Bottom -= GetBottomPartsHeight();
        // Bands taller than the site would turn the rectangle inside out. A site of 50 with 40
        // above and 30 below gives top 40 and bottom 20, which becomes 40, an empty area.
        if (FClientBounds.Bottom < FClientBounds.Top) FClientBounds.Bottom = FClientBounds.Top;
        if (FClientBounds.Right < FClientBounds.Left) FClientBounds.Right = FClientBounds.Left;
    }
    R = FClientBounds;
}

// Ends at the last column or at the client edge, whichever comes first, so the blank space right
// of narrow columns is left out.
void TcxGridTableViewInfo::GetDataAreaBounds(TRect& R) {
    GetClientBounds(R);
    R.Right = std::min(R.Right, R.Left - GetLeftPos() + GetDataWidth());
}

void TcxGridTableViewInfo::BeforeCalculating() {
    TcxCustomGridTableViewInfo::BeforeCalculating();
    // Remembers the row height before the layout so that AfterCalculating can tell whether it
    // changed.
    if (GetRowsViewInfo()) FPrevDataRowHeight = GetRowsViewInfo()->GetDataRowHeight();
}

void TcxGridTableViewInfo::Calculate() {
    // Comes first because it may replace the parts and rows that the following steps work on.
    Recreate();
    // The client bounds follow the parts' heights while the parts are
    // calculated, and are kept from then on.
    FClientBoundsCalculated = false;
    CalculateParts();
    TRect Client;
    GetClientBounds(Client);
    FClientBoundsCalculated = true;
    CalculateIndicator();
    TcxCustomGridTableViewInfo::Calculate();
}

void TcxGridTableViewInfo::AfterCalculating() {
    TcxCustomGridTableViewInfo::AfterCalculating();
    // The grid mode buffer size is derived from the row height, so a changed height calls for a
    // new size. A temporary view info must not trigger this, as its layout is not the one shown.
    if (!GetIsTemporary() && GetRowsViewInfo() && GetRowsViewInfo()->GetDataRowHeight() != FPrevDataRowHeight)
        RequestGridModeBufferCountUpdate();
}

void TcxGridTableViewInfo::RequestGridModeBufferCountUpdate() {
    TcxCustomDataController* D = GetGridView()->GetDataController();
    // Only raises a flag; the buffer is not resized in the middle of a layout. Outside grid mode
    // the request is dropped.
    if (D && D->IsGridMode()) FGridModeBufferCountUpdatePending = true;
}

// One indent for each grouped column and one more for a master view: two groups, a master and an
// indent of 18 give 54.
Integer TcxGridTableViewInfo::GetLevelIndentsWidth() {
    TcxGridTableView* View = GetGridView();
    return (View->GetGroupedColumnCount() + (View->IsMaster() ? 1 : 0)) * GetLevelIndent();
}

TColor TcxGridTableViewInfo::GetGridLineColor() {
    return OptionsOf(GetGridView())->GetGridLineColorEffective();
}

TcxBorders TcxGridTableViewInfo::GetCellBorders(bool AIsRightmost, bool AIsBottom) {
    (void)AIsBottom;
    switch (OptionsOf(GetGridView())->GetGridLines()) {
    case glBoth:
        return TcxBorders{bRight, bBottom};
    case glVertical:
        return TcxBorders{bRight};
    case glHorizontal:
        // With horizontal lines only, the last cell also gets a right border, which closes the
        // grid at its right edge.
        return AIsRightmost ? TcxBorders{bRight, bBottom} : TcxBorders{bBottom};
    default:
        return TcxBorders{};
    }
}

// --- the column headers the rows follow --------------------------------------------------

TcxGridColumnHeaderViewInfo* TcxGridTableViewInfo::GetHeaderItem(Integer AIndex) {
    if (!FHeaderViewInfo || AIndex < 0 || AIndex >= FHeaderViewInfo->GetItemCount()) return nullptr;
    return FHeaderViewInfo->GetItem(AIndex);
}

Integer TcxGridTableViewInfo::GetHeaderItemCount() {
    return FHeaderViewInfo ? FHeaderViewInfo->GetItemCount() : GetGridView()->GetVisibleColumnCount();
}

TcxCustomGridTableItem* TcxGridTableViewInfo::GetHeaderItemColumn(Integer AIndex) {
    if (AIndex < 0 || AIndex >= GetHeaderItemCount()) return nullptr;
    if (TcxGridColumnHeaderViewInfo* Item = GetHeaderItem(AIndex)) return Item->GetColumn();
    return GetGridView()->GetVisibleColumn(AIndex);
}

Integer TcxGridTableViewInfo::GetHeaderItemWidth(Integer AIndex) {
    if (TcxGridColumnHeaderViewInfo* Item = GetHeaderItem(AIndex)) return Item->GetWidth();
    TcxCustomGridTableItem* Column = GetHeaderItemColumn(AIndex);
    if (!Column) return 0;
    // The first column carries the level indents, so the sum of the item widths is the full row
    // width. GetHeaderItemDataWidth leaves the indents out.
    return (AIndex == 0 ? GetLevelIndentsWidth() : 0) + Column->GetWidth();
}

Integer TcxGridTableViewInfo::GetHeaderItemDataWidth(Integer AIndex) {
    if (TcxGridColumnHeaderViewInfo* Item = GetHeaderItem(AIndex)) return Item->GetDataWidth();
    TcxCustomGridTableItem* Column = GetHeaderItemColumn(AIndex);
    return Column ? Column->GetWidth() : 0;
}

Integer TcxGridTableViewInfo::GetHeaderItemRight(Integer AIndex) {
    if (TcxGridColumnHeaderViewInfo* Item = GetHeaderItem(AIndex)) return Item->Bounds().Right;
    TRect Client;
    GetClientBounds(Client);
    Integer Right = Client.Left - GetLeftPos();
    // Without a header the edge is found by adding widths from the scrolled left side: a client
    // left of 12, a scroll position of 20 and widths of 80 and 60 put the right edge of index 1 at
    // 132. An index past the end stops at the last column.
    for (Integer I = 0; I <= AIndex && I < GetHeaderItemCount(); ++I)
        Right += GetHeaderItemWidth(I);
    return Right;
}

void TcxGridTableViewInfo::GetHeaderItemRealBounds(Integer AIndex, TRect& R) {
    if (TcxGridColumnHeaderViewInfo* Item = GetHeaderItem(AIndex)) {
        R = Item->GetRealBounds();
        return;
    }
    TRect Client;
    GetClientBounds(Client);
    R.Right = GetHeaderItemRight(AIndex);
    R.Left = R.Right - GetHeaderItemWidth(AIndex);
    R.Top = Client.Top - GetHeaderHeight();
    R.Bottom = Client.Top;
}

bool TcxGridTableViewInfo::GetHeaderItemVisible(Integer AIndex) {
    if (TcxGridColumnHeaderViewInfo* Item = GetHeaderItem(AIndex)) return Item->GetVisible();
    TRect Client;
    GetClientBounds(Client);
    const Integer Right = GetHeaderItemRight(AIndex);
    const Integer Left = Right - GetHeaderItemWidth(AIndex);
    // A column that only touches a client edge does not count as visible; at least one pixel has
    // to overlap.
    return Left < Client.Right && Client.Left < Right;
}

Integer TcxGridTableViewInfo::GetHeaderWidth() {
    if (FHeaderViewInfo) return FHeaderViewInfo->CalculateWidth();
    Integer W = 0;
    for (Integer I = 0; I < GetHeaderItemCount(); ++I)
        W += GetHeaderItemWidth(I);
    return W;
}

// --- widths and heights -------------------------------------------------------------------

Integer TcxGridTableViewInfo::CalculateDataWidth() {
    Integer W = GetHeaderWidth();
    // With automatic column width but no columns, the client width stands in, so the rows are
    // still as wide as the view.
    if (W == 0 && OptionsOf(GetGridView())->GetColumnAutoWidth()) {
        TRect Client;
        GetClientBounds(Client);
        W = Client.Width();
    }
    return W;
}

Integer TcxGridTableViewInfo::GetDataWidth() {
    // A width that really is 0 looks the same as "not computed" and is measured again at each
    // call, which costs time but gives the same answer.
    if (FDataWidth == 0) FDataWidth = CalculateDataWidth();
    return FDataWidth;
}

Integer TcxGridTableViewInfo::GetNonRecordsAreaHeight(bool ACheckScrollBar) {
    Integer H = GetTopPartsHeight() + GetBottomPartsHeight();
    if (TcxGridRowsViewInfo* Rows = GetRowsViewInfo())
        if (TcxGridNewItemRowViewInfo* Row = Rows->GetNewItemRowViewInfo()) H += Row->GetHeight();
    if (ACheckScrollBar)
        if (TcxGridSite* Site = GetSiteControl(); Site && Site->GetHScrollBarVisible())
            H += Site->GetHScrollBar()->GetHeight();
    return H;
}

Integer TcxGridTableViewInfo::GetEstimatedVisibleRecordCount() {
    TcxGridRowsViewInfo* Rows = GetRowsViewInfo();
    TcxGridTableView* View = GetGridView();
    // Returns -1 when one row height cannot stand for all rows: automatic heights, previews,
    // master rows or grouping. Callers must tell this apart from 0, which means the area is empty.
    // Otherwise an area of 100 with a step of 30 gives 3.
    if (!Rows || Rows->GetDataRowHeight() <= 0 || Rows->GetAutoDataCellHeight() || View->GetPreview()->GetActive() ||
        View->IsMaster() || View->GetDataController()->GetGroupingItemCount() > 0)
        return -1;
    TRect Area;
    Rows->GetRowsAreaBounds(Area);
    if (Area.Height() <= 0 || Area.Width() <= 0) return 0;
    // A row the area cuts off still counts when it is the only one.
    return std::max(Area.Height() / std::max(Rows->GetRowStep(), 1), 1);
}

Integer TcxGridTableViewInfo::GetRowsThatFit() {
    TcxGridRowsViewInfo* Rows = GetRowsViewInfo();
    const Integer Step = Rows ? Rows->GetDataRowHeight() + Rows->GetSeparatorWidth() : 0;
    if (Step <= 0) return 0;
    // Counts whole rows only and may return 0. With a site height of 300, 60 taken by other areas
    // and a step of 20 + 2, the result is 240 / 22 = 10.
    return std::max(GetClientBoundsField().Height() - GetNonRecordsAreaHeight(false), 0) / Step;
}

Integer TcxGridTableViewInfo::GetPopupHeight(Integer ARowCount) {
    TcxGridRowsViewInfo* Rows = GetRowsViewInfo();
    return GetNonRecordsAreaHeight(true) + ARowCount * (Rows ? Rows->GetDataRowHeight() : 0);
}

// Snaps a height to whole rows. For 215 with 40 of other areas and rows of 20, 175 / 20 gives 8
// rows and a height of 200. With only 5 records the count drops to 5, or 6 with the additional
// one. The lower limit of 1 is applied last, so an empty view still gets room for a row.
Integer TcxGridTableViewInfo::GetNearestPopupHeight(Integer AHeight, bool AAdditionalRecord) {
    TcxGridRowsViewInfo* Rows = GetRowsViewInfo();
    const Integer RowHeight = Rows ? Rows->GetDataRowHeight() : 0;
    Integer N = RowHeight > 0 ? (AHeight - GetNonRecordsAreaHeight(true)) / RowHeight : 1;
    const Integer Max = GetGridView()->GetViewData()->GetRecordCount() + (AAdditionalRecord ? 1 : 0);
    N = std::max(std::min(N, Max), 1);
    return GetPopupHeight(N);
}

Integer TcxGridTableViewInfo::GetGridModeBufferSize() {
    TcxGridRowsViewInfo* Rows = GetRowsViewInfo();
    const Integer RowHeight = Rows ? Rows->GetDataRowHeight() : 0;
    if (RowHeight <= 0) {
        // No row height is known before the first layout, so the request is left pending and 0 is
        // returned for now.
        RequestGridModeBufferCountUpdate();
        return 0;
    }
    // The buffer covers a full screen of rows whatever the size of the grid, with two to spare:
    // 1080 / 20 + 2 = 56.
    return Screen->GetHeight() / RowHeight + 2;
}

void TcxGridTableViewInfo::MeasureWidth(Integer& AMaxWidth, Integer& AWidth) {
    AWidth = OptionsOf(GetGridView())->GetColumnAutoWidth() ? GetClientBoundsField().Width()
                                                            : GetIndicatorWidth() + GetDataWidth();
    TcxCustomGridTableViewInfo::MeasureWidth(AMaxWidth, AWidth);
}

void TcxGridTableViewInfo::MeasureHeight(Integer AMaxSize, Integer& AHeight, bool& AFullyVisible) {
    // Laid out off-screen in the height offered; a details site places the
    // view afterwards. A master that only counts its rows measures the
    // detail as it is laid out.
    if (TcxGridSite* Site = GetSiteControl(); Site && !IsInternalUseInChain()) {
        const Integer Width = GetMeasureWidth() > 0 ? GetMeasureWidth() : Site->GetWidth();
        MainCalculate(TRect{cxGridSiteParkingLeft, 0, cxGridSiteParkingLeft + Width, std::max(0, AMaxSize)});
    }
    TcxGridRowsViewInfo* Rows = GetRowsViewInfo();
    const Integer Visible = Rows ? Rows->GetVisibleCount() : 0;
    TcxCustomGridRecordViewInfo* Last = Visible > 0 ? Rows->GetItemRaw(Visible - 1) : nullptr;
    // The last visible row's bottom already includes the top parts and the new item row, so only
    // the bottom parts are added: a row ending at 160 below a site top of 0, with 18 at the
    // bottom, gives 178. Without a placed row, room for one data row is assumed.
    if (Last && Last->GetIsCalculated())
        AHeight = Last->Bounds().Bottom - GetClientBoundsField().Top + GetBottomPartsHeight();
    else
        AHeight = GetNonRecordsAreaHeight(false) + (Rows ? Rows->GetDataRowHeight() : 0);
    const Integer First = GetFirstRecordIndex();
    const Integer Count = GetGridView()->GetViewData()->GetRecordCount();
    // Everything shows only if the view starts at its first record and the visible rows cover the
    // record count. With no visible rows nothing can be cut off, so that counts as fully visible
    // too.
    AFullyVisible = Visible == 0 || (First <= 0 && Visible >= Count - std::max(First, 0));
    TcxCustomGridTableViewInfo::MeasureHeight(AMaxSize, AHeight, AFullyVisible);
}

// --- scrolling ------------------------------------------------------------------------------

void TcxGridTableViewInfo::GetRecordsScrollBounds(TRect& R) {
    GetClientBounds(R);
    R.Left -= GetIndicatorWidth();
    if (TcxGridRowsViewInfo* Rows = GetRowsViewInfo()) {
        TRect Area;
        Rows->GetRowsAreaBounds(Area);
        R.Top = Area.Top;
    }
}

// Header and footer scroll sideways with the columns, so they are included; the indicator lies
// left of the client area and stays out.
void TcxGridTableViewInfo::GetHorzScrollBounds(TRect& R) {
    GetClientBounds(R);
    R.Top -= GetHeaderHeight();
    R.Bottom += GetFooterHeight();
}

void TcxGridTableViewInfo::OffsetView(Integer ADX, Integer ADY) {
    // Parts move only sideways: a vertical scroll shifts the records while the bands keep their
    // place.
    for (TcxCustomGridPartViewInfo* Part : FParts)
        if (Part->GetIsScrollable()) Part->Offset(ADX, 0);
    TcxCustomGridTableViewInfo::OffsetView(ADX, ADY);
}

// Splits the records area into pixels that can be moved and a strip to repaint. Rows at the edge
// where content enters are kept out of the moved block, since their pixels may have been cut off.
void TcxGridTableViewInfo::CalculateVertScrollRects(Integer ADY, TRect& AScrollRect, TRect& AUpdateRect) {
    GetRecordsScrollBounds(AScrollRect);
    AUpdateRect = AScrollRect;
    TcxGridRowsViewInfo* Rows = GetRowsViewInfo();
    const Integer Visible = Rows ? Rows->GetVisibleCount() : 0;
    if (ADY < 0) {
        // With an area of 0 to 100, ADY of -30 and the row at Visible - 2 ending at 60, the block
        // 30 to 60 moves to 0 to 30 and the repaint covers 30 to 100, starting just where the
        // moved block ends.
        AScrollRect.Top -= ADY;
        if (Visible > 1)
            if (TcxCustomGridRecordViewInfo* Row = Rows->GetItemRaw(Visible - 2))
                AScrollRect.Bottom = Row->Bounds().Bottom;
        AUpdateRect.Top = AScrollRect.Bottom + ADY;
    } else {
        // The mirror case: with ADY of 30 and row 1 starting at 30, the block 30 to 70 moves to 60
        // to 100 and 0 to 60 is repainted.
        AScrollRect.Bottom -= ADY;
        if (Visible > 1)
            if (TcxCustomGridRecordViewInfo* Row = Rows->GetItemRaw(1)) AScrollRect.Top = Row->Bounds().Top;
        AUpdateRect.Bottom = AScrollRect.Top + ADY;
    }
}

void TcxGridTableViewInfo::CalculateHorzScrollRects(Integer ADX, TRect& AScrollRect, TRect& AUpdateRect) {
    GetHorzScrollBounds(AScrollRect);
    AUpdateRect = AScrollRect;
    if (ADX < 0) {
        // For bounds of 12 to 412 and ADX of -50, the pixels from 62 to 412 move left and the
        // strip from 362 to 412 is repainted.
        AScrollRect.Left -= ADX;
        AUpdateRect.Left = AUpdateRect.Right + ADX;
    } else {
        AScrollRect.Right -= ADX;
        AUpdateRect.Right = AUpdateRect.Left + ADX;
    }
}

// The order sets the priority: the customization form may float above the grid and so comes first,
// then the indicator and the parts, and only then the inherited test. The form is tested before
// the site check because it may lie outside the site.
TcxCustomGridHitTest* TcxGridTableViewInfo::GetHitTest(TPoint P) {
    if (TcxCustomGridHitTest* H = GetCustomizationFormHitTest(P)) return H;
    const TRect& Site = GetClientBoundsField();
    if (PtInRect(&Site, P)) {
        if (FIndicatorViewInfo && FIndicatorViewInfo->GetCalculated())
            if (TcxCustomGridHitTest* H = FIndicatorViewInfo->GetHitTest(P)) return H;
        for (TcxCustomGridPartViewInfo* Part : FParts)
            if (Part->GetVisible() && Part->GetCalculated())
                if (TcxCustomGridHitTest* H = Part->GetHitTest(P)) return H;
    }
    return TcxCustomGridTableViewInfo::GetHitTest(P);
}

TcxCustomGridHitTest* TcxGridTableViewInfo::GetCustomizationFormHitTest(TPoint P) {
    TcxGridTableController* C = GetController();
    TcxGridTableCustomizationForm* Form = C ? C->GetCustomizationForm() : nullptr;
    TcxGridSite* Site = GetSiteControl();
    if (!Form || !Form->HandleAllocated() || !IsWindowVisible(Form->GetHandle()) || !Site || !Site->HandleAllocated())
        return nullptr;
    RECT Bounds;
    GetWindowRect(Form->GetHandle(), &Bounds);
    // GetWindowRect reports screen coordinates, so the point has to be converted before the
    // comparison; the hit test itself keeps the original point in site coordinates.
    const TPoint Screen = Site->ClientToScreen(P);
    if (!PtInRect(&Bounds, Screen)) return nullptr;
    auto* H = cxGridHitTest<TcxGridCustomozationFormHitTest>(P);
    H->ViewInfo = nullptr;
    H->GridView = GetGridView();
    return H;
}

// --- cache ------------------------------------------------------------------------------------

void TcxGridTableViewInfoCacheItem::DropValues(bool APreserveMasterValues) {
    TcxCustomGridTableViewInfoCacheItem::DropValues(APreserveMasterValues);
    FIsPreviewHeightAssigned = false;
}

void TcxGridMasterTableViewInfoCacheItem::DropValues(bool APreserveMasterValues) {
    // Dropping a detail's cache can lead back to this item, and the flag ends such a loop. The
    // guard resets it on the early returns below as well.
    if (FDropping) return;
    FDropping = true;
    ScopeGuard Done([this] { FDropping = false; });
    TcxGridTableViewInfoCacheItem::DropValues(APreserveMasterValues);
    if (APreserveMasterValues) return;
#define K_UNASSIGN(Name) FIs##Name##Assigned = false;
    // Expands to one reset for each name in the list, so a value added there needs a matching
    // FIs...Assigned field and is then cleared here without further changes.
    K_MASTER_CACHE_VALUES(K_UNASSIGN)
#undef K_UNASSIGN
    // The details shown under the row were laid out for the old values.
    TcxCustomGridView* View = GetOwner()->GetGridView();
    auto* Table = dynamic_cast<TcxCustomGridTableView*>(View);
    // A record that has not been created has no detail on show, so it is not fetched just to drop
    // values.
    if (!Table || !Table->GetViewData()->IsRecordCreated(GetIndex())) return;
    auto* Row = dynamic_cast<TcxGridDataRow*>(Table->GetViewData()->GetRecord(GetIndex()));
    if (Row && Row->GetActiveDetailGridViewExists())
        if (TcxCustomGridView* Detail = Row->GetActiveDetailGridView())
            if (TcxCustomGridViewInfoCache* Cache = Detail->GetViewInfoCache()) Cache->DropCachedValues(true);
}

TcxCustomGridViewInfoCacheItem* TcxGridTableViewInfoCache::CreateItem(Integer AIndex) {
    auto* View = dynamic_cast<TcxGridTableView*>(GetGridView());
    // The choice is made once per item: an item created while the view is not a master stays a
    // plain one, so the items have to be made anew when that changes.
    if (View && View->IsMaster()) return new TcxGridMasterTableViewInfoCacheItem(this, AIndex);
    return new TcxGridTableViewInfoCacheItem(this, AIndex);
}
