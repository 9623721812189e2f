/*
 * Measures, places, hit-tests and paints the rows of a table view: data rows with their cells and
 * preview band, the new-item row and group rows. A row's height is its base height, which holds
 * cells and preview, plus a non-base part below for group footers, separator and closing grid
 * line. CalculateHeight measures, Calculate then fixes the bounds, base class first since the
 * derived parts read them, and Offset moves the result when scrolling. Horizontal positions of
 * data cells come from the header items, which must therefore be up to date before rows are laid
 * out. The painters read the stored rectangles and pass most grid lines to the view painter.
 */
#include "ui/grid/cxGridTableRows.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableIndicator.h"
#include "ui/grid/cxGridTablePainters.h"
#include "ui/grid/cxGridTableRowFooters.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

namespace {

TcxGridTableOptionsView* OptionsOf(TcxGridTableView* AView) {
    return AView->GetOptionsView();
}

bool HorzGridLines(TcxGridTableView* AView) {
    const TcxGridLines L = OptionsOf(AView)->GetGridLines();
    return L == glBoth || L == glHorizontal;
}

// The view painter, which collects the grid lines of a paint.
TcxGridTablePainter* TablePainterOf(TcxGridTableView* AView) {
    // The cast is unchecked, so the view's painter must be a TcxGridTablePainter or derive from
    // it.
    return static_cast<TcxGridTablePainter*>(AView->GetPainter());
}

// The "Qq" height of AFont on the view's canvas.
Integer LineHeight(TcxGridTableViewInfo* AViewInfo, TFont* AFont) {
    return AViewInfo->GetFontHeight(AFont);
}

} // namespace

// --- row base ------------------------------------------------------------------------

TcxCustomGridRowViewInfo::TcxCustomGridRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                                   TcxCustomGridRecord* ARecord)
    : TcxCustomGridRecordViewInfo(ARecordsViewInfo, ARecord) {
    // Without an indicator view info the row has no indicator item, so later uses of
    // FIndicatorItem test it for null.
    if (TcxGridIndicatorViewInfo* Indicator = GetGridViewInfo()->GetIndicatorViewInfo())
        FIndicatorItem = Indicator->AddRowItem(this);
}

TcxCustomGridRowViewInfo::~TcxCustomGridRowViewInfo() {
    delete FFootersViewInfo;
    if (FIndicatorItem) {
        // The link back to the row is cleared before the item is deleted, so the item's own
        // teardown can't reach into a half-destroyed row. The row owns the item.
        FIndicatorItem->SetRowViewInfo(nullptr);
        delete FIndicatorItem;
    }
}

TcxGridRowFootersViewInfoClass TcxCustomGridRowViewInfo::GetFootersViewInfoClass() {
    return TcxGridRowFootersViewInfo::ClassRef();
}

TcxGridRowFootersViewInfo* TcxCustomGridRowViewInfo::GetFootersViewInfo() {
    // Created on first use and not in the row's constructor: making the footers calls the virtual
    // HasFooter, which during base construction would not reach an override such as that of the
    // group row.
    if (!FFootersViewInfo) FFootersViewInfo = GetFootersViewInfoClass()->Create(this);
    return FFootersViewInfo;
}

Integer TcxCustomGridRowViewInfo::GetFootersHeight() { return GetFootersViewInfo()->GetHeight(); }

void TcxCustomGridRowViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // The footers are made anew for this calculation.
    FreeAndNil(FFootersViewInfo);
    // Must come first after the old footers are freed, because it sets the bounds that the
    // indicator item and the new footers are placed from.
    TcxCustomGridRecordViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    const TRect& B = Bounds();
    // The indicator item takes its left edge and width from the indicator and its top and height
    // from the row, so the two stay level.
    TcxGridIndicatorViewInfo* Indicator = GetGridViewInfo()->GetIndicatorViewInfo();
    if (FIndicatorItem && Indicator && Indicator->GetVisible())
        FIndicatorItem->Calculate(Indicator->Bounds().Left, B.Top, Indicator->Bounds().Width(), B.Height());
    // Footers start where the base height ends. In a row 50 high with footers of 20 and a
    // separator of 5, the non-base height is 25: footers take 25 to 45 and the separator 45 to 50.
    GetFootersViewInfo()->Calculate(GetContentLeft(), B.Top + B.Height() - GetNonBaseHeight());
}

void TcxCustomGridRowViewInfo::Offset(Integer DX, Integer DY) {
    TcxCustomGridRecordViewInfo::Offset(DX, DY);
    if (FFootersViewInfo) FFootersViewInfo->Offset(DX, DY);
    // The indicator does not scroll sideways.
    if (FIndicatorItem && FIndicatorItem->GetCalculated()) FIndicatorItem->Offset(0, DY);
}

void TcxCustomGridRowViewInfo::BeforeRecalculation() {
    TcxCustomGridRecordViewInfo::BeforeRecalculation();
    if (FFootersViewInfo) FFootersViewInfo->BeforeRecalculation();
}

TcxGridTableView* TcxCustomGridRowViewInfo::GetGridView() const {
    return static_cast<TcxGridTableView*>(GetTableView());
}

TcxGridRowsViewInfo* TcxCustomGridRowViewInfo::GetRowsViewInfo() const {
    return static_cast<TcxGridRowsViewInfo*>(GetRecordsViewInfo());
}

TcxGridTableViewInfo* TcxCustomGridRowViewInfo::GetGridViewInfo() const {
    return static_cast<TcxGridTableViewInfo*>(GetRecordsViewInfo()->GetViewInfo());
}

Integer TcxCustomGridRowViewInfo::GetLevel() const {
    TcxCustomGridRecord* R = GetGridRecord();
    // A row without a record counts as level 0, so it gets no indents and, through the base
    // HasFooter, no footers.
    return R ? R->GetLevel() : 0;
}

Integer TcxCustomGridRowViewInfo::GetLevelIndent() const {
    return GetGridViewInfo()->GetLevelIndent();
}

bool TcxCustomGridRowViewInfo::HasHorzGridLines() {
    return HorzGridLines(GetGridView());
}

Integer TcxCustomGridRowViewInfo::CalculateWidth() {
    return GetRowsViewInfo()->GetRowWidth();
}

Integer TcxCustomGridRowViewInfo::GetContentLeft() {
    return Bounds().Left + GetLevel() * GetLevelIndent();
}

Integer TcxCustomGridRowViewInfo::GetContentWidth() {
    // Heights are measured before the row is placed, so until then the planned width stands in for
    // the bounds. A width of 500 at level 2 with an indent of 20 leaves 460.
    const Integer Width = GetIsCalculated() ? Bounds().Width() : CalculateWidth();
    return Width - GetLevel() * GetLevelIndent();
}

Integer TcxCustomGridRowViewInfo::GetSeparatorWidth() {
    return GetRowsViewInfo()->GetSeparatorWidth();
}

bool TcxCustomGridRowViewInfo::HasLastHorzGridLine() {
    TcxCustomGridRecord* R = GetGridRecord();
    // The closing line belongs to the last record alone, and the records view info still has its
    // say. When the answer is true, GetNonBaseHeight reserves one pixel for it.
    return R && R->GetIsLast() && GetRowsViewInfo()->HasLastHorzGridLine(this);
}

Integer TcxCustomGridRowViewInfo::GetNonBaseHeight() {
    // This sum splits the row in two for layout and painting alike, so a new part below the cells
    // has to be added here, or it will overlap the footers or the base area.
    return GetFootersHeight() + (HasSeparator() ? GetSeparatorWidth() : 0) + (HasLastHorzGridLine() ? 1 : 0);
}

void TcxCustomGridRowViewInfo::CheckRowHeight(Integer& AValue) {
    // Only raises the requested height, to the size of the parts other than the cells; there is no
    // upper limit here.
    AValue = std::max(AValue, GetNonCellsHeight());
}

// True when no record of the group at ALevel follows. If the next record has level 1, the groups
// at level 1 and deeper end here, while the one at level 0 goes on.
bool TcxCustomGridRowViewInfo::GroupEndsHere(Integer ALevel) {
    TcxCustomGridRecord* R = GetGridRecord();
    if (!R) return true;
    TcxCustomGridTableViewData* Data = R->GetViewData();
    // A negative index marks a record outside the normal sequence, so no neighbour is looked up
    // and the group counts as ended.
    TcxCustomGridRecord* Next = R->GetIndex() >= 0 ? Data->GetRecordByIndex(R->GetIndex() + 1) : nullptr;
    return !Next || Next->GetLevel() <= ALevel;
}

bool TcxCustomGridRowViewInfo::HasFooter(Integer AIndex) {
    const TcxGridGroupFootersMode Mode = OptionsOf(GetGridView())->GetGroupFooters();
    if (Mode == gfInvisible) return false;
    const Integer L = GetLevel();
    // J counts the closed groups outwards from the row, starting at 0. gfAlwaysVisible numbers the
    // same footers one higher, which leaves K = 0 free for a collapsed group row.
    const Integer J = Mode == gfAlwaysVisible ? AIndex - 1 : AIndex;
    if (J < 0 || J >= L) return false;
    TcxCustomGridRecord* R = GetGridRecord();
    // Nothing follows the last record, so it closes the groups at each level above it.
    if (!R || R->GetIsLast()) return true;
    TcxCustomGridRecord* Next = R->GetViewData()->GetRecordByIndex(R->GetIndex() + 1);
    // For a row of level 2 followed by level 1, J = 0 passes since 1 < 2 and J = 1 fails since 1 <
    // 1 is false: one group closes, so there is one footer.
    return !Next || Next->GetLevel() < L - J;
}

// Starts at the content edge and moves left one indent for each group that ends here, stopping at
// the first that goes on. A level 2 row with indent 20, followed by a level 1 record, gets a
// separator starting at 20 instead of 40.
void TcxCustomGridRowViewInfo::GetSeparatorBounds(TRect& R) {
    R = Bounds();
    R.Top = R.Bottom - GetSeparatorWidth();
    R.Left = GetContentLeft();
    // The separator reaches under the indents of the groups that close here.
    for (Integer Level = GetLevel() - 1; Level >= 0 && GroupEndsHere(Level); --Level)
        R.Left -= GetLevelIndent();
}

TColor TcxCustomGridRowViewInfo::GetSeparatorColor() {
    return OptionsOf(GetGridView())->GetRowSeparatorColorEffective();
}

void TcxCustomGridRowViewInfo::GetLastHorzGridLineBounds(TRect& R) {
    R = Bounds();
    R.Top = R.Bottom - 1;
}

// The box leaves out the level indents on the left and the footers, separator and closing line
// below.
void TcxCustomGridRowViewInfo::GetContentBoundsOf(TRect& R) {
    R = Bounds();
    R.Left = GetContentLeft();
    R.Bottom = R.Top + GetBaseHeight();
}

void TcxCustomGridRowViewInfo::GetFocusRectBounds(TRect& R) {
    R = Bounds();
    R.Left = GetDataLeft();
    // The right edge gives way in each line mode but glNone, while the bottom gives way only when
    // horizontal lines are on, so the focus rectangle stays off the grid lines.
    if (OptionsOf(GetGridView())->GetGridLines() != glNone) --R.Right;
    R.Bottom = R.Top + GetBaseHeight() - (HasHorzGridLines() ? 1 : 0);
}

bool TcxCustomGridRowViewInfo::GetAutoHeight() {
    return GetRowsViewInfo()->GetAutoDataCellHeight();
}

void TcxCustomGridRowViewInfo::GetRepaintBounds(TRect& R) {
    R = Bounds();
    if (OptionsOf(GetGridView())->GetIndicator()) {
        TRect Client;
        GetGridViewInfo()->GetClientBounds(Client);
        // The indicator lies to the left of the client bounds, so the repaint area is widened by
        // its width; otherwise the row's indicator item would keep its old look.
        R.Left = Client.Left - GetGridViewInfo()->GetIndicatorWidth();
    }
}

void TcxCustomGridRowViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetGridView()->GetStyles()->GetDataCellParams(GetGridRecord(), nullptr, nullptr, false, AParams);
}

void TcxCustomGridRowViewInfo::GetLevelIndentBounds(Integer ALevel, TRect& R) {
    R = Bounds();
    R.Left += ALevel * GetLevelIndent();
    R.Right = R.Left + GetLevelIndent();
}

void TcxCustomGridRowViewInfo::GetLevelIndentBackgroundBounds(Integer ALevel, TRect& R) {
    // Three rectangles share one indent cell: the background computed here, the vertical line to
    // its right and the horizontal line below it. The line rectangles are derived from this one,
    // so a change here moves them too.
    GetLevelIndentBounds(ALevel, R);
    const bool Lines = HasHorzGridLines();
    if (Lines) --R.Right;
    // Where the group goes on, the background runs to the row's bottom and joins the next row.
    // Where it ends, a 30 pixel row with lines and a separator of 5 gets a background down to 24.
    if (GroupEndsHere(ALevel)) {
        if (Lines) --R.Bottom;
        R.Bottom -= HasSeparator() ? GetSeparatorWidth() : 0;
    }
}

void TcxCustomGridRowViewInfo::GetLevelIndentVertLineBounds(Integer ALevel, TRect& R) {
    TRect Cell, Back;
    GetLevelIndentBounds(ALevel, Cell);
    GetLevelIndentBackgroundBounds(ALevel, Back);
    // Spans what the background left free on the right: with an indent of 20 and lines on, x from
    // 19 to 20; without lines the width is 0.
    R = TRect{Back.Right, Cell.Top, Cell.Right, Back.Bottom};
}

void TcxCustomGridRowViewInfo::GetLevelIndentHorzLineBounds(Integer ALevel, TRect& R) {
    TRect Cell, Back;
    GetLevelIndentBounds(ALevel, Cell);
    GetLevelIndentBackgroundBounds(ALevel, Back);
    // The upper limit at the cell's bottom makes the line empty when the group goes on, since the
    // background already fills the cell's height. In the 30 pixel example it covers y from 24 to
    // 25, up to the cell's right edge, and so closes the corner under the vertical line.
    R = TRect{Back.Left, Back.Bottom, Cell.Right, std::min(Back.Bottom + 1, Cell.Bottom)};
}

TcxCustomGridHitTest* TcxCustomGridRowViewInfo::GetHitTest(TPoint P) {
    // Footers lie within the row's bounds, so they are asked first; otherwise the record's own hit
    // would hide them.
    if (FFootersViewInfo)
        if (TcxCustomGridHitTest* Footer = FFootersViewInfo->GetHitTest(P)) return Footer;
    TcxCustomGridHitTest* H = TcxCustomGridRecordViewInfo::GetHitTest(P);
    // A plain record hit left of the content becomes a level indent hit. Expand button hits keep
    // their own class, so clicks on the button still toggle the row.
    if (H && P.X >= Bounds().Left && P.X < GetContentLeft() && Is<TcxGridRecordHitTest>(H) &&
        !Is<TcxGridExpandButtonHitTest>(H)) {
        auto* Indent = cxGridHitTest<TcxGridRowLevelIndentHitTest>(P);
        InitHitTest(Indent);
        return Indent;
    }
    return H;
}

bool TcxCustomGridRowViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                         TShiftState AShift) {
    // The button toggles the row by itself, and the layout that follows may
    // free this view info: nothing of it is read afterwards.
    if (Is<TcxGridExpandButtonHitTest>(AHitTest))
        return TcxCustomGridRecordViewInfo::MouseDown(AHitTest, AButton, AShift);
    // Kept for comparison after the base call, and dereferenced only once GetGridRecord still
    // answers the same pointer.
    TcxCustomGridRecord* R = GetGridRecord();
    const bool Handled = TcxCustomGridRecordViewInfo::MouseDown(AHitTest, AButton, AShift);
    // The record may be gone after focusing: ask the view data again.
    if (Handled && AShift.Contains(ssDouble) && R && GetGridRecord() == R)
        if (auto* Row = dynamic_cast<TcxCustomGridRow*>(R); Row && Row->GetExpandOnDblClick())
            Row->SetExpanded(!Row->GetExpanded());
    // Returns a local, so nothing of this view info is read after SetExpanded, whose layout may
    // have freed it.
    return Handled;
}

// --- cells ---------------------------------------------------------------------------

TcxGridCellViewInfo::TcxGridCellViewInfo(TcxCustomGridRowViewInfo* ARowViewInfo)
    : TcxGridTableCellViewInfo(ARowViewInfo) {}

TColor TcxGridCellViewInfo::GetBorderColor(TcxBorder) {
    return GetRowViewInfo()->GetGridViewInfo()->GetGridLineColor();
}

Integer TcxGridCellViewInfo::GetBorderWidth(TcxBorder) {
    return GetRowViewInfo()->GetGridViewInfo()->GetGridLineWidth();
}

TcxBorders TcxGridCellViewInfo::GetBorders() {
    return GetRowViewInfo()->GetGridViewInfo()->GetCellBorders(GetIsRightmost(), true);
}

void TcxGridCellViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetGridView()->GetStyles()->GetDataCellParams(GetGridRecord(), nullptr, this, true, AParams);
}

TcxGridDataCellViewInfo::TcxGridDataCellViewInfo(TcxCustomGridRecordViewInfo* ARecordViewInfo,
                                                 TcxCustomGridTableItem* AItem)
    : TcxGridTableDataCellViewInfo(ARecordViewInfo, AItem) {}

TcxGridDataRowViewInfo* TcxGridDataCellViewInfo::GetDataRowViewInfo() const {
    return static_cast<TcxGridDataRowViewInfo*>(GetRecordViewInfo());
}

TColor TcxGridDataCellViewInfo::GetBorderColor(TcxBorder) {
    return GetDataRowViewInfo()->GetGridViewInfo()->GetGridLineColor();
}

bool TcxGridDataCellViewInfo::GetIsRightmost() {
    TcxCustomGridTableItem* Item = GetItem();
    TcxCustomGridTableView* View = GetTableView();
    // Visible indexes start at 0, so with four visible items the rightmost has index 3. A cell
    // without an item is not rightmost.
    return Item && Item->GetVisibleIndex() == View->GetVisibleItemCount() - 1;
}

TcxBorders TcxGridDataCellViewInfo::GetBorders() {
    return GetDataRowViewInfo()->GetCellBorders(GetIsRightmost());
}

bool TcxGridDataCellViewInfo::GetMultiLine() {
    return GetDataRowViewInfo()->GetAutoHeight();
}

void TcxGridDataCellViewInfo::BeforeRecalculation() {
    GetDataRowViewInfo()->CellBeforeRecalculation(this);
    TcxGridTableDataCellViewInfo::BeforeRecalculation();
}

TcxCustomGridCellPainterClass TcxGridDataCellViewInfo::GetPainterClass() {
    return TcxGridDataCellPainter::ClassRef();
}

TcxGridDataRowCellsAreaViewInfo::TcxGridDataRowCellsAreaViewInfo(TcxCustomGridRowViewInfo* ARowViewInfo)
    : TcxGridCellViewInfo(ARowViewInfo), FVisible(CalculateVisible()) {}

bool TcxGridDataRowCellsAreaViewInfo::CalculateVisible() {
    // The area takes the place of the cells when there are no header items to make cells for. The
    // answer is stored at construction, so the row has to be rebuilt when it changes.
    return GetRowViewInfo()->GetGridViewInfo()->GetHeaderItemCount() == 0;
}

bool TcxGridDataRowCellsAreaViewInfo::HasBottomBorder() {
    auto* Row = static_cast<TcxGridDataRowViewInfo*>(GetRowViewInfo());
    TcxGridPreviewCellViewInfo* Preview = Row->GetPreviewViewInfo();
    const bool PreviewBelow =
        Preview && Row->GetPreviewHeight() > 0 && GetGridView()->GetPreview()->GetPlace() == ppBottom;
    // With a preview band of some height directly below, the area drops its bottom border, and no
    // line separates the two.
    return !PreviewBelow;
}

TcxBorders TcxGridDataRowCellsAreaViewInfo::GetBorders() {
    TcxBorders B = TcxGridCellViewInfo::GetBorders();
    if (!HasBottomBorder()) B.Exclude(bBottom);
    return B;
}

// --- preview band ----------------------------------------------------------------------

Integer TcxGridPreviewCellViewInfo::GetBandHeight() {
    TcxCustomGridTableViewInfoCacheItem* Base = GetRecordViewInfo()->GetCacheItem();
    auto* Item = dynamic_cast<TcxGridTableViewInfoCacheItem*>(Base);
    // The height is kept in the record's cache item, so measuring the text is not repeated each
    // time the row asks. Without a cache item of the table's own type, it is calculated on every
    // call.
    if (Item && Item->GetIsPreviewHeightAssigned()) return Item->GetPreviewHeight();
    const Integer H = CalculateHeight();
    if (Item) Item->SetPreviewHeight(H);
    return H;
}

Integer TcxGridPreviewCellViewInfo::CalculateHeight() {
    TcxGridTableView* View = static_cast<TcxGridTableView*>(GetTableView());
    TcxGridPreview* Preview = View->GetPreview();
    Integer H;
    if (Preview->GetAutoHeight()) {
        // Measured within the band's own width: the row's data width.
        // A line count of 0 sets no limit here, as for the cells; only an
        // empty text gives no band.
        if (IsRectEmpty(&Bounds())) Bounds() = TRect{0, 0, CalculateWidth(), 0};
        H = TcxGridDataCellViewInfo::CalculateHeight();
    } else {
        // The font comes from the view params, so these must be filled in before the line height
        // is taken.
        CalculateParamsOnce();
        // The 4 pixels match the margin of 2 above and 2 below in GetTextAreaBounds. Two lines of
        // 13 give 30, and a horizontal grid line makes it 31.
        H = LineHeight(GetDataRowViewInfo()->GetGridViewInfo(), Params().Font) * Preview->GetMaxLineCount() +
            4;
        if (Preview->GetMaxLineCount() == 0) H = 0;
    }
    // A band of height 0 gets no line pixel either; a height of 1 would count as a visible preview
    // in the row's layout.
    if (H != 0 && HorzGridLines(View)) ++H;
    return H;
}

Integer TcxGridPreviewCellViewInfo::CalculateWidth() {
    return GetDataRowViewInfo()->GetDataWidth();
}

Integer TcxGridPreviewCellViewInfo::GetMaxLineCount() {
    return static_cast<TcxGridTableView*>(GetTableView())->GetPreview()->GetMaxLineCount();
}

TBitmap* TcxGridPreviewCellViewInfo::GetBackgroundBitmap() {
    TBitmap* B = static_cast<TcxGridTableView*>(GetTableView())->GetBackgroundBitmaps()->GetPreview();
    // A bitmap object without a picture counts as no bitmap, so the background falls back to the
    // colour.
    return B && !B->GetEmpty() ? B : nullptr;
}

void TcxGridPreviewCellViewInfo::GetTextAreaBounds(TRect& R) {
    TcxGridPreview* Preview = static_cast<TcxGridTableView*>(GetTableView())->GetPreview();
    R = GetContentBounds();
    R.Top += 2;
    R.Bottom -= 2;
    R.Left += Preview->GetLeftIndent();
    R.Right -= Preview->GetRightIndent();
}

void TcxGridPreviewCellViewInfo::GetEditViewDataContentOffsets(TRect& AOffsets) {
    TcxGridPreview* Preview = static_cast<TcxGridTableView*>(GetTableView())->GetPreview();
    // The rectangle carries four separate offsets, one for each side, and not a position.
    AOffsets = TRect{Preview->GetLeftIndent(), 1, Preview->GetRightIndent(), 1};
}

void TcxGridPreviewCellViewInfo::GetViewParams(TcxViewParams& AParams) {
    // A selected band takes the data cell parameters, so it looks like the selected cells of its
    // row; the preview style applies otherwise.
    auto* View = static_cast<TcxGridTableView*>(GetTableView());
    if (GetSelected())
        TcxGridDataCellViewInfo::GetViewParams(AParams);
    else
        View->GetStyles()->GetPreviewParams(GetGridRecord(), GetItem(), AParams);
}

// --- group cell ------------------------------------------------------------------------

AnsiString TcxGridGroupCellViewInfo::GetText() {
    auto* Row = dynamic_cast<TcxGridGroupRow*>(GetGridRecord());
    // A record that is not a group row gives an empty text instead of a failed cast.
    return Row ? Row->GetGroupText() : AnsiString();
}

TBitmap* TcxGridGroupCellViewInfo::GetBackgroundBitmap() {
    TBitmap* B = GetGridView()->GetBackgroundBitmaps()->GetGroup();
    return B && !B->GetEmpty() ? B : nullptr;
}

void TcxGridGroupCellViewInfo::GetViewParams(TcxViewParams& AParams) {
    if (GetSelected())
        TcxGridCellViewInfo::GetViewParams(AParams);
    else
        GetGridView()->GetStyles()->GetGroupParams(GetGridRecord(), GetRowViewInfo()->GetLevel(), AParams);
}

void TcxGridGroupCellViewInfo::GetTextAreaBounds(TRect& R) {
    R = GetContentBounds();
    InflateRect(&R, -2, -2);
    // The text starts after a column one indent wide, which holds the expand button. Content from
    // 0 to 200 with an indent of 20 gives text from 22 to 198.
    R.Left += GetRowViewInfo()->GetLevelIndent();
}

void TcxGridGroupCellViewInfo::GetExpandedBottomPartBounds(TRect& R) {
    R = TRect{};
    // Stays empty unless the row is expanded and has a bottom border, which lets the painter skip
    // it with one test.
    if (!GetRowViewInfo()->GetExpanded() || !GetBordersField().Contains(bBottom)) return;
    R = Bounds();
    R.Top = R.Bottom - GetBorderWidth(bBottom);
    // Ends exactly where GetBorderBounds starts the shortened border. With an indent of 20 and
    // horizontal lines, this part covers 0 to 19 and the border begins at 19, so the strip has
    // neither gap nor overlap.
    R.Right = R.Left + GetRowViewInfo()->GetLevelIndent() - (GetRowViewInfo()->HasHorzGridLines() ? 1 : 0);
}

void TcxGridGroupCellViewInfo::GetBorderBounds(TcxBorder ASide, TRect& R) {
    TcxGridCellViewInfo::GetBorderBounds(ASide, R);
    if (ASide != bBottom || !GetRowViewInfo()->GetExpanded()) return;
    // The children's indent column continues under the expand button.
    R.Left =
        Bounds().Left + GetRowViewInfo()->GetLevelIndent() - (GetRowViewInfo()->HasHorzGridLines() ? 1 : 0);
}

bool TcxGridGroupCellViewInfo::HasCustomDraw() {
    return bool(GetGridView()->OnCustomDrawGroupCell);
}

bool TcxGridGroupCellViewInfo::DoCustomDraw(TcxCanvas* ACanvas) {
    bool Done = false;
    GetGridView()->DoCustomDrawGroupCell(ACanvas, this, Done);
    return Done;
}

TcxCustomGridCellPainterClass TcxGridGroupCellViewInfo::GetPainterClass() {
    return TcxGridGroupCellPainter::ClassRef();
}

// --- data row ----------------------------------------------------------------------------

TcxGridDataRowViewInfo::TcxGridDataRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                               TcxCustomGridRecord* ARecord)
    : TcxCustomGridRowViewInfo(ARecordsViewInfo, ARecord) {
    // One empty slot for each header item; the cells themselves are made when first needed. Slot
    // indexes are header item indexes.
    FCellViewInfos.assign(static_cast<std::size_t>(GetGridViewInfo()->GetHeaderItemCount()), nullptr);
    FCellsAreaViewInfo = new TcxGridDataRowCellsAreaViewInfo(this);
    // A preview cell needs both the option and a column to take its text from, so the pointer can
    // be null and is tested wherever it is used.
    TcxGridPreview* Preview = GetGridView()->GetPreview();
    if (Preview->GetVisible() && Preview->GetColumn())
        FPreviewViewInfo = CreatePreviewViewInfo(Preview->GetColumn());
}

TcxGridDataRowViewInfo::~TcxGridDataRowViewInfo() {
    // The row owns its cells, the preview cell and the cells area; empty slots are normal here.
    for (TcxGridDataCellViewInfo*& Cell : FCellViewInfos)
        FreeAndNil(Cell);
    FreeAndNil(FPreviewViewInfo);
    FreeAndNil(FCellsAreaViewInfo);
}

TcxGridDataCellViewInfo* TcxGridDataRowViewInfo::CreateCellViewInfo(TcxCustomGridTableItem* AItem) {
    return new TcxGridDataCellViewInfo(this, AItem);
}

TcxGridPreviewCellViewInfo* TcxGridDataRowViewInfo::CreatePreviewViewInfo(TcxCustomGridTableItem* AItem) {
    return new TcxGridPreviewCellViewInfo(this, AItem);
}

TcxCustomGridTableItem* TcxGridDataRowViewInfo::GetColumnOf(Integer AIndex) {
    return GetGridViewInfo()->GetHeaderItemColumn(AIndex);
}

// Looks up without creating, for painting, offsetting and queries that must not bring cells into
// being. Null means a bad index or a cell not yet made.
TcxGridDataCellViewInfo* TcxGridDataRowViewInfo::GetInternalCellViewInfo(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= GetCellViewInfoCount()) return nullptr;
    return FCellViewInfos[static_cast<std::size_t>(AIndex)];
}

TcxGridDataCellViewInfo* TcxGridDataRowViewInfo::GetCellViewInfo(Integer AIndex) {
    if (AIndex < 0 || AIndex >= GetCellViewInfoCount()) return nullptr;
    TcxGridDataCellViewInfo*& Cell = FCellViewInfos[static_cast<std::size_t>(AIndex)];
    // If the header item has no column, the slot stays null and the next call tries again.
    if (!Cell)
        if (TcxCustomGridTableItem* Column = GetColumnOf(AIndex)) Cell = CreateCellViewInfo(Column);
    return Cell;
}

void TcxGridDataRowViewInfo::FreeCell(Integer AIndex) {
    if (AIndex < 0 || AIndex >= GetCellViewInfoCount()) return;
    FreeAndNil(FCellViewInfos[static_cast<std::size_t>(AIndex)]);
}

Integer TcxGridDataRowViewInfo::GetPreviewHeight() {
    return FPreviewViewInfo && HasPreview() ? FPreviewViewInfo->GetBandHeight() : 0;
}

Integer TcxGridDataRowViewInfo::CalculateCellsHeight() {
    Integer H = 0;
    // Visits every column, including those scrolled out of sight, and creates missing cells on the
    // way. The height therefore does not change when other columns scroll into view.
    for (Integer I = 0; I < GetCellViewInfoCount(); ++I)
        if (TcxGridDataCellViewInfo* Cell = GetCellViewInfo(I)) {
            // Measured in its own width, as it will be placed.
            if (IsRectEmpty(&Cell->Bounds())) Cell->Bounds() = TRect{0, 0, GetCellWidth(I), 0};
            H = std::max(H, Cell->CalculateHeight());
        }
    return H;
}

Integer TcxGridDataRowViewInfo::CalculateHeight() {
    Integer H;
    TcxGridRowsViewInfo* Rows = GetRowsViewInfo();
    if (GetAutoHeight()) {
        // With a tallest cell of 32, lines on and a row height of 20, the result is 33; a preview
        // of 31 makes it 64 and a separator of 5 makes it 69. The row height acts as a minimum
        // here.
        H = CalculateCellsHeight();
        if (HasHorzGridLines()) ++H;
        H = std::max(H, Rows->GetDataRowHeight());
    } else
        H = Rows->GetDataRowHeight();
    if (HasPreview()) H += GetPreviewHeight();
    return H + GetNonBaseHeight();
}

Integer TcxGridDataRowViewInfo::GetCellsHeight() {
    return GetBaseHeight() - (HasPreview() ? GetPreviewHeight() : 0);
}

Integer TcxGridDataRowViewInfo::GetCellHeight(Integer AIndex) {
    // Relies on FCellHeight, which Calculate sets before it places the first cell.
    return GetGridViewInfo()->GetCellHeight(AIndex, FCellHeight);
}

Integer TcxGridDataRowViewInfo::GetCellTopBound(Integer AIndex) {
    return FDataBounds.Top + GetGridViewInfo()->GetCellTopOffset(AIndex, FCellHeight);
}

Integer TcxGridDataRowViewInfo::GetCellWidth(Integer AIndex) {
    return GetGridViewInfo()->GetHeaderItemDataWidth(AIndex);
}

Integer TcxGridDataRowViewInfo::GetCellLeftBound(Integer AIndex) {
    // Cells are aligned to the right edge of their header. Where the data width is smaller than
    // the header, the difference falls on the left: a header from 0 to 100 with a data width of 60
    // puts the cell at 40.
    return GetGridViewInfo()->GetHeaderItemRight(AIndex) - GetCellWidth(AIndex);
}

bool TcxGridDataRowViewInfo::IsCellVisible(Integer AIndex) {
    return GetGridViewInfo()->GetHeaderItemVisible(AIndex);
}

TcxBorders TcxGridDataRowViewInfo::GetCellBorders(bool AIsRightmost) {
    return GetGridViewInfo()->GetCellBorders(AIsRightmost, true);
}

void TcxGridDataRowViewInfo::CalculateCell(Integer AIndex) {
    if (TcxGridDataCellViewInfo* Cell = GetCellViewInfo(AIndex))
        Cell->Calculate(GetCellLeftBound(AIndex), GetCellTopBound(AIndex), GetCellWidth(AIndex),
                        GetCellHeight(AIndex));
}

void TcxGridDataRowViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // The base call fixes the bounds and renews the footers, on which the base height read below
    // depends.
    TcxCustomGridRowViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    const Integer PreviewHeight = HasPreview() ? GetPreviewHeight() : 0;
    FDataBounds =
        TRect{GetDataLeft(), Bounds().Top, GetDataLeft() + GetDataWidth(), Bounds().Top + GetBaseHeight()};
    const bool PreviewOnTop = GetGridView()->GetPreview()->GetPlace() == ppTop;
    // The preview takes its slice out of the data bounds. With a base height of 64 and a preview
    // of 31, the cells get 0 to 33 with the preview below, or 31 to 64 with the preview on top.
    if (PreviewHeight > 0) {
        if (PreviewOnTop)
            FDataBounds.Top += PreviewHeight;
        else
            FDataBounds.Bottom -= PreviewHeight;
    }
    if (FPreviewViewInfo && HasPreview())
        FPreviewViewInfo->Calculate(FDataBounds.Left, PreviewOnTop ? Bounds().Top : FDataBounds.Bottom,
                                    GetDataWidth(), PreviewHeight);
    // Set before the loop because each cell's top and height are worked out from it.
    FCellHeight = GetAutoHeight() ? GetBaseHeight() - PreviewHeight : GetRowsViewInfo()->GetDataRowHeight();
    // Columns out of sight are not placed; Offset places them when they scroll into view.
    for (Integer I = 0; I < GetCellViewInfoCount(); ++I)
        if (IsCellVisible(I)) CalculateCell(I);
    if (FCellsAreaViewInfo->GetVisible())
        FCellsAreaViewInfo->Calculate(FDataBounds.Left, FDataBounds.Top, FDataBounds.Width(),
                                      FDataBounds.Height());
}

void TcxGridDataRowViewInfo::Offset(Integer DX, Integer DY) {
    TcxCustomGridRowViewInfo::Offset(DX, DY);
    // Must move before the cell loop, since CalculateCell reads the top from these bounds.
    OffsetRect(&FDataBounds, DX, DY);
    if (FCellsAreaViewInfo->GetCalculated()) FCellsAreaViewInfo->Offset(DX, DY);
    if (FPreviewViewInfo && HasPreview() && FPreviewViewInfo->GetCalculated())
        FPreviewViewInfo->Offset(DX, DY);
    for (Integer I = 0; I < GetCellViewInfoCount(); ++I) {
        TcxGridDataCellViewInfo* Cell = GetInternalCellViewInfo(I);
        // A cell that was already placed just moves; one that has come into view is calculated
        // afresh from the header items, which therefore have to be at their scrolled positions by
        // now. Cells out of view are freed on a sideways move, so wide tables do not pile them up.
        if (IsCellVisible(I)) {
            if (Cell && Cell->GetCalculated())
                Cell->Offset(DX, DY);
            else
                CalculateCell(I);
        } else if (DX != 0)
            FreeCell(I);
    }
}

void TcxGridDataRowViewInfo::BeforeRecalculation() {
    TcxCustomGridRowViewInfo::BeforeRecalculation();
    FCellsAreaViewInfo->BeforeRecalculation();
    for (TcxGridDataCellViewInfo* Cell : FCellViewInfos)
        if (Cell) Cell->BeforeRecalculation();
    if (FPreviewViewInfo) FPreviewViewInfo->BeforeRecalculation();
}

TcxCustomGridHitTest* TcxGridDataRowViewInfo::GetHitTest(TPoint P) {
    TcxCustomGridHitTest* H = TcxCustomGridRowViewInfo::GetHitTest(P);
    // Only an exact record hit is refined further. Footer, indent and expand button hits, which
    // are more specific, pass through unchanged.
    if (!H || H->ClassType() != TcxGridRecordHitTest::ClassRef()) return H;
    for (TcxGridDataCellViewInfo* Cell : FCellViewInfos)
        if (Cell && Cell->GetCalculated())
            if (TcxCustomGridHitTest* CellHit = Cell->GetHitTest(P)) return CellHit;
    if (FPreviewViewInfo && HasPreview() && FPreviewViewInfo->GetCalculated())
        if (TcxCustomGridHitTest* PreviewHit = FPreviewViewInfo->GetHitTest(P)) return PreviewHit;
    return H;
}

void TcxGridDataRowViewInfo::GetBackgroundBitmapBounds(TRect& R) {
    GetContentBoundsOf(R);
    // A preview with a bitmap of its own covers its band itself, so the row's bitmap is confined
    // to the cells' part.
    if (FPreviewViewInfo && FPreviewViewInfo->HasBackgroundBitmap()) {
        R.Top = FDataBounds.Top;
        R.Bottom = FDataBounds.Bottom;
    }
}

TcxCustomGridCellViewInfo* TcxGridDataRowViewInfo::GetCellViewInfoByItem(TcxCustomGridTableItem* AItem) {
    if (!AItem) return nullptr;
    // The preview cell is answered before the lock test, and so also during an update lock.
    if (FPreviewViewInfo && FPreviewViewInfo->GetItem() == AItem) return FPreviewViewInfo;
    TcxCustomGridView* View = GetGridView();
    // During an update lock no data cell is handed out, and callers must expect null. Outside it
    // the lookup still doesn't create cells, so null also means a column out of sight.
    if (View->GetControl() && View->GetControl()->GetUpdateLockCount() > 0) return nullptr;
    for (Integer I = 0; I < GetCellViewInfoCount(); ++I)
        if (GetColumnOf(I) == AItem) return IsCellVisible(I) ? GetInternalCellViewInfo(I) : nullptr;
    return nullptr;
}

void TcxGridDataRowViewInfo::GetCellBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R) {
    TcxCustomGridCellViewInfo* Cell = GetCellViewInfoByItem(AItem);
    R = Cell ? Cell->Bounds() : TRect{};
}

TcxCustomGridCellPainterClass TcxGridDataRowViewInfo::GetPainterClass() {
    return TcxGridDataRowPainter::ClassRef();
}

bool TcxGridDataRowViewInfo::CanSize() {
    return GetRowsViewInfo()->CanDataRowSize();
}

void TcxGridDataRowViewInfo::SetRowHeight(Integer Value) {
    // An unchanged height leaves the option alone, so a click without a drag doesn't turn an
    // automatic height into a fixed one. The option holds the cells' height only: in a row of 64
    // with cells of 33, a request for 70 stores 70 - 31 = 39.
    if (Value == Bounds().Height()) return;
    // The option itself turns a negative height into 0: automatic height.
    OptionsOf(GetGridView())->SetDataRowHeight(Value - (Bounds().Height() - GetCellsHeight()));
}

// --- new-item row --------------------------------------------------------------------------

Integer TcxGridNewItemRowViewInfo::GetHeight() {
    // Here 0 means not yet calculated, so a height that comes out as 0 is calculated again on each
    // call.
    if (FHeight == 0) FHeight = CalculateHeight();
    return FHeight;
}

Integer TcxGridNewItemRowViewInfo::CalculateHeight() {
    // Takes the plain data row height and the separator; neither automatic cell heights nor a
    // preview enter into it.
    return GetRowsViewInfo()->GetDataRowHeight() + GetNonBaseHeight();
}

Integer TcxGridNewItemRowViewInfo::GetSeparatorWidth() {
    return OptionsOf(GetGridView())->GetNewItemRowSeparatorWidth();
}

Integer TcxGridNewItemRowViewInfo::GetNonBaseHeight() {
    // Leaves out the footers and the closing line of the base version, so the separator is all
    // that lies below the cells.
    return GetSeparatorWidth();
}

void TcxGridNewItemRowViewInfo::GetSeparatorBounds(TRect& R) {
    R = Bounds();
    R.Top = R.Bottom - GetSeparatorWidth();
}

TColor TcxGridNewItemRowViewInfo::GetSeparatorColor() {
    return OptionsOf(GetGridView())->GetNewItemRowSeparatorColorEffective();
}

Integer TcxGridNewItemRowViewInfo::GetCellLeftBound(Integer AIndex) {
    TRect R;
    // Uses the header's real bounds instead of the data width, so the cells of this row line up
    // with the full headers even where data cells give way to group indents.
    GetGridViewInfo()->GetHeaderItemRealBounds(AIndex, R);
    return R.Left;
}

Integer TcxGridNewItemRowViewInfo::GetCellWidth(Integer AIndex) {
    TRect R;
    GetGridViewInfo()->GetHeaderItemRealBounds(AIndex, R);
    return R.Width();
}

bool TcxGridNewItemRowViewInfo::GetShowInfoText() {
    TcxCustomGridRecord* R = GetGridRecord();
    // The text gives way to the cells as soon as the row's record is drawn focused; without a
    // record it is shown.
    return !R || !GetGridView()->DrawRecordFocused(R);
}

AnsiString TcxGridNewItemRowViewInfo::GetInfoText() {
    return OptionsOf(GetGridView())->GetNewItemRowInfoText();
}

void TcxGridNewItemRowViewInfo::GetInfoTextBounds(TRect& R) {
    GetContentBoundsOf(R);
    TRect Data;
    GetGridViewInfo()->GetDataAreaBounds(Data);
    // Both sides are bound to the data area, so the centred text stays in view when the columns
    // are scrolled or wider than the view.
    R.Left = Data.Left;
    R.Right = std::min(R.Right, Data.Right);
}

void TcxGridNewItemRowViewInfo::GetInfoTextParams(TcxViewParams& AParams) {
    GetGridView()->GetStyles()->GetViewParams(TcxGridTableViewStyles::vsNewItemRowInfoText, GetGridRecord(),
                                              nullptr, AParams);
}

TcxCustomGridCellPainterClass TcxGridNewItemRowViewInfo::GetPainterClass() {
    return TcxGridNewItemRowPainter::ClassRef();
}

// --- group row --------------------------------------------------------------------------------

TcxGridGroupRowViewInfo::TcxGridGroupRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                                 TcxCustomGridRecord* ARecord)
    : TcxCustomGridRowViewInfo(ARecordsViewInfo, ARecord), FCellViewInfo(new TcxGridGroupCellViewInfo(this)) {
}

TcxGridGroupRowViewInfo::~TcxGridGroupRowViewInfo() {
    delete FCellViewInfo;
}

Integer TcxGridGroupRowViewInfo::CalculateHeight() {
    Integer H;
    // Automatic height needs the group row height option to be 0; a set height wins even when data
    // rows size themselves.
    if (GetAutoHeight() && OptionsOf(GetGridView())->GetGroupRowHeight() == 0) {
        FCellViewInfo->CalculateParamsOnce();
        // The taller of text line and expand button decides, plus the 2 pixel margins that
        // GetTextAreaBounds takes off. A line of 13 and a button of 9 give 17, or 18 with
        // horizontal lines.
        H = std::max(LineHeight(GetGridViewInfo(), FCellViewInfo->Params().Font),
                     GetGridViewInfo()->GetExpandButtonSize()) +
            4;
        if (HasHorzGridLines()) ++H;
    } else
        H = GetRowsViewInfo()->GetGroupRowHeight();
    return H + GetNonBaseHeight();
}

void TcxGridGroupRowViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TcxCustomGridRowViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // The cell runs from the row's content edge to its right edge and stops above the footers and
    // separator.
    FCellViewInfo->Calculate(GetContentLeft(), Bounds().Top, Bounds().Right - GetContentLeft(),
                             GetBaseHeight());
}

void TcxGridGroupRowViewInfo::Offset(Integer DX, Integer DY) {
    TcxCustomGridRowViewInfo::Offset(DX, DY);
    FCellViewInfo->Offset(DX, DY);
}

void TcxGridGroupRowViewInfo::BeforeRecalculation() {
    TcxCustomGridRowViewInfo::BeforeRecalculation();
    FCellViewInfo->BeforeRecalculation();
}

void TcxGridGroupRowViewInfo::GetExpandButtonAreaBounds(TRect& R) {
    R = Bounds();
    R.Left = GetContentLeft();
    R.Right = R.Left + GetLevelIndent();
    R.Bottom = R.Top + GetBaseHeight();
}

TcxCustomGridHitTest* TcxGridGroupRowViewInfo::GetHitTest(TPoint P) {
    TcxCustomGridHitTest* H = TcxCustomGridRowViewInfo::GetHitTest(P);
    // The group cell is the record itself for the mouse.
    return H;
}

TcxCustomGridCellPainterClass TcxGridGroupRowViewInfo::GetPainterClass() {
    return TcxGridGroupRowPainter::ClassRef();
}

bool TcxGridGroupRowViewInfo::CanSize() {
    return GetGridView()->GetOptionsCustomize()->GetGroupRowSizing();
}

bool TcxGridGroupRowViewInfo::HasFooter(Integer AIndex) {
    // A collapsed group has no rows showing that could carry its footer, so the group row carries
    // it itself under K = 0. GetGroupLevel then yields the row's own level.
    if (AIndex == 0 && OptionsOf(GetGridView())->GetGroupFooters() == gfAlwaysVisible && !GetExpanded())
        return true;
    return TcxCustomGridRowViewInfo::HasFooter(AIndex);
}

void TcxGridGroupRowViewInfo::GetSeparatorBounds(TRect& R) {
    TcxCustomGridRowViewInfo::GetSeparatorBounds(R);
    // An expanded row leaves one more indent column free for its children;
    // GetIndentSeparatorBounds covers that piece. At level 1 with indent 20, the separator starts
    // at 40 and the indent piece spans 20 to 40.
    if (GetExpanded()) R.Left = GetContentLeft() + GetLevelIndent();
}

void TcxGridGroupRowViewInfo::GetIndentSeparatorBounds(TRect& R) {
    TcxCustomGridRowViewInfo::GetSeparatorBounds(R);
    // For a collapsed row both sides coincide and the rectangle is empty, which the painter tests
    // for.
    R.Right = GetExpanded() ? GetContentLeft() + GetLevelIndent() : R.Left;
}

void TcxGridGroupRowViewInfo::SetRowHeight(Integer Value) {
    if (Value == Bounds().Height()) return;
    // Takes off footers, separator and other parts around the cell, because the option stores the
    // height of the group cell alone.
    OptionsOf(GetGridView())->SetGroupRowHeight(Value - (Bounds().Height() - GetCellsHeight()));
}

// --- painters --------------------------------------------------------------------------------

void TcxCustomGridRowPainter::Paint() {
    DrawFooters();
    DrawIndent();
    // The conditions here and in the next line are the ones GetNonBaseHeight uses to reserve
    // space; they have to stay the same, or a part would be drawn over its neighbours.
    if (GetRowViewInfo()->HasLastHorzGridLine()) DrawLastHorzGridLine();
    if (GetRowViewInfo()->HasSeparator()) DrawSeparator();
    TcxCustomGridRecordPainter::Paint();
}

void TcxCustomGridRowPainter::DrawFooters() { GetRowViewInfo()->GetFootersViewInfo()->Paint(GetCanvas()); }

void TcxCustomGridRowPainter::DrawIndent() {
    TcxCustomGridRowViewInfo* Row = GetRowViewInfo();
    for (Integer Level = 0; Level < Row->GetLevelIndentCount(); ++Level) {
        TRect R;
        Row->GetLevelIndentBounds(Level, R);
        DrawIndentPart(Level, R);
    }
}

void TcxCustomGridRowPainter::DrawIndentPart(Integer ALevel, const TRect& ABounds) {
    (void)ABounds;
    TcxCustomGridRowViewInfo* Row = GetRowViewInfo();
    TcxGridTableViewInfo* VI = Row->GetGridViewInfo();
    TRect Back, Vert, Horz;
    Row->GetLevelIndentBackgroundBounds(ALevel, Back);
    Row->GetLevelIndentVertLineBounds(ALevel, Vert);
    Row->GetLevelIndentHorzLineBounds(ALevel, Horz);
    // The group bitmap takes precedence over the colour of the group style at this level. No
    // record is passed for the style, since the indent belongs to the enclosing group and not to
    // this row.
    if (TBitmap* Bitmap = Row->GetRowsViewInfo()->GetGroupBackgroundBitmap())
        GetCanvas()->FillRect(Back, Bitmap);
    else {
        TcxViewParams Params;
        Row->GetGridView()->GetStyles()->GetGroupParams(nullptr, ALevel, Params);
        GetCanvas()->FillRect(Back, Params.Color);
    }
    (void)VI;
    TcxGridTablePainter* Painter = TablePainterOf(Row->GetGridView());
    Painter->AddGridLine(Vert);
    Painter->AddGridLine(Horz);
}

void TcxCustomGridRowPainter::DrawLastHorzGridLine() {
    TRect R;
    GetRowViewInfo()->GetLastHorzGridLineBounds(R);
    TablePainterOf(GetRowViewInfo()->GetGridView())->AddGridLine(R);
}

void TcxGridDataCellPainter::DrawBorder(TcxBorder ASide) {
    TRect R;
    // The edge goes to the view painter instead of being filled here, so the borders of the cells
    // join the lines that are drawn together after collection.
    GetViewInfo()->GetBorderBounds(ASide, R);
    TablePainterOf(static_cast<TcxGridDataCellViewInfo*>(GetViewInfo())->GetDataRowViewInfo()->GetGridView())
        ->AddGridLine(R);
}

void TcxCustomGridRowPainter::DrawSeparator() {
    TRect R;
    GetRowViewInfo()->GetSeparatorBounds(R);
    GetCanvas()->FillRect(R, GetRowViewInfo()->GetSeparatorColor());
}

void TcxGridDataRowPainter::PaintCells() {
    TcxGridDataRowViewInfo* Row = GetDataRowViewInfo();
    // Uses the lookup that doesn't create, so painting leaves the set of cells as layout made it.
    // Cells that exist but are not placed or not in view are skipped.
    for (Integer I = 0; I < Row->GetCellViewInfoCount(); ++I)
        if (TcxGridDataCellViewInfo* Cell = Row->GetInternalCellViewInfo(I))
            if (Cell->GetCalculated() && Row->IsCellVisible(I)) Cell->Paint(GetCanvas());
    if (Row->GetCellsAreaViewInfo()->GetVisible() && Row->GetCellsAreaViewInfo()->GetCalculated())
        Row->GetCellsAreaViewInfo()->Paint(GetCanvas());
}

void TcxGridDataRowPainter::Paint() {
    TcxGridDataRowViewInfo* Row = GetDataRowViewInfo();
    {
        // Painting cells can narrow the clip region, so it is saved here and put back when the
        // block ends, also on an exception. The base Paint below then draws footers, indents and
        // separator with the full region.
        TcxRegion* Saved = GetCanvas()->GetClipRegion();
        ScopeGuard Restore([&] { GetCanvas()->SetClipRegion(Saved, rcmCopy); });
        if (DrawCells()) PaintCells();
        if (Row->GetPreviewViewInfo() && Row->GetPreviewHeight() != 0)
            Row->GetPreviewViewInfo()->Paint(GetCanvas());
    }
    TcxCustomGridRowPainter::Paint();
}

bool TcxGridNewItemRowPainter::DrawCells() {
    // Cells and info text exclude each other: while the text is shown, PaintCells is not called.
    return !GetNewItemRowViewInfo()->GetShowInfoText();
}

void TcxGridNewItemRowPainter::DrawBackground() {
    TcxGridNewItemRowViewInfo* Row = GetNewItemRowViewInfo();
    if (!Row->GetShowInfoText()) {
        TcxGridDataRowPainter::DrawBackground();
        return;
    }
    TRect R;
    Row->GetContentBoundsOf(R);
    // With the info text shown there are no cells to fill the row, so its whole content box gets
    // the bitmap or, failing that, the row's colour.
    if (!DrawBackgroundBitmap(GetCanvas(), R)) {
        Row->CalculateParamsOnce();
        GetCanvas()->FillRect(R, Row->Params().Color);
    }
}

void TcxGridNewItemRowPainter::DrawInfoText() {
    TcxGridNewItemRowViewInfo* Row = GetNewItemRowViewInfo();
    TRect R;
    Row->GetInfoTextBounds(R);
    TcxViewParams Params;
    Row->GetInfoTextParams(Params);
    if (Params.Font) GetCanvas()->SetFont(Params.Font);
    // Set after the font, so that the style's text colour wins over the one the font brings along.
    GetCanvas()->GetFont()->SetColor(Params.TextColor);
    // A clear brush lets the text go over the background without a filled box behind it. The solid
    // style is restored below because later drawing uses the same canvas.
    GetCanvas()->GetBrush()->SetStyle(bsClear);
    GetCanvas()->DrawText(Row->GetInfoText(), R, ctfAlignHCenter | ctfAlignVCenter | ctfSingleLine);
    GetCanvas()->GetBrush()->SetStyle(bsSolid);
}

void TcxGridNewItemRowPainter::DrawSeparator() {
    TcxGridNewItemRowViewInfo* Row = GetNewItemRowViewInfo();
    TcxLookAndFeelPainterClass P = Row->GetGridViewInfo()->GetLookAndFeelPainter();
    // The band is drawn in the style of a header by the look-and-feel painter; without one, no
    // separator appears.
    if (!P) return;
    TRect R;
    Row->GetSeparatorBounds(R);
    P->DrawHeader(GetCanvas(), R, R, TcxNeighbors{}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false,
                  false, "", nullptr, P->GetDefaultHeaderTextColor(), Row->GetSeparatorColor());
}

void TcxGridNewItemRowPainter::Paint() {
    TcxGridDataRowPainter::Paint();
    // Comes after the base paint, which fills the background that the text stands on.
    if (GetNewItemRowViewInfo()->GetShowInfoText()) DrawInfoText();
}

void TcxGridGroupCellPainter::DrawBorder(TcxBorder ASide) {
    // Draws the bottom border shortened for an expanded row; the rest of the method fills the gap
    // left under the expand button with the cell's own background, so the button's column runs on
    // into the children's indent.
    TcxCustomGridCellPainter::DrawBorder(ASide);
    if (ASide != bBottom) return;
    auto* Cell = static_cast<TcxGridGroupCellViewInfo*>(GetViewInfo());
    TRect R;
    Cell->GetExpandedBottomPartBounds(R);
    if (IsRectEmpty(&R)) return;
    if (!DrawBackgroundBitmap(GetCanvas(), R)) GetCanvas()->FillRect(R, Cell->Params().Color);
}

void TcxGridGroupRowPainter::DrawSeparator() {
    auto* Row = static_cast<TcxGridGroupRowViewInfo*>(GetRowViewInfo());
    TRect Indent;
    Row->GetIndentSeparatorBounds(Indent);
    if (!IsRectEmpty(&Indent)) {
        TRect Cell = Indent;
        Cell.Right = Cell.Left + Row->GetLevelIndent();
        // The row's own level is the right column here, because children sit one level deeper: for
        // a group row of level 1, indent column 1 is the one in front of its children. It gets the
        // look of an indent instead of the separator's colour.
        DrawIndentPart(Row->GetLevel(), Cell);
    }
    TcxCustomGridRowPainter::DrawSeparator();
}

void TcxGridGroupRowPainter::Paint() {
    auto* Row = static_cast<TcxGridGroupRowViewInfo*>(GetRowViewInfo());
    Row->GetCellViewInfo()->Paint(GetCanvas());
    TcxCustomGridRowPainter::Paint();
}
