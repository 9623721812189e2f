/*
 * Lays out, paints and hit-tests a master row: the data row's own cells, a button column at their
 * left and, while the record is expanded, a detail view below. The row view info creates three
 * parts in its constructor, and they ask it back for heights, bounds and state. Measuring comes
 * first: CalculateHeight notes the height left for details and adds the site's height, which is
 * kept in the record's cache item where there is one. Calculate then places the button cell, and
 * the details start at that cell's right edge. A layout made just to count rows stops before the
 * details are placed, so a detail shown elsewhere is not disturbed.
 */
#include "ui/grid/cxGridMasterDataRowViewInfo.h"

#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

// --- expand-button cell -----------------------------------------------------------

TcxGridExpandButtonCellViewInfo::TcxGridExpandButtonCellViewInfo(TcxGridMasterDataRowViewInfo* ARowViewInfo)
    : TcxGridCellViewInfo(ARowViewInfo) {}

// The static cast holds because the constructor takes nothing but a master row.
TcxGridMasterDataRowViewInfo* TcxGridExpandButtonCellViewInfo::GetMasterRowViewInfo() const {
    return static_cast<TcxGridMasterDataRowViewInfo*>(GetRowViewInfo());
}

// The same indent by which GetDataLeft moves the data cells right, so the column fills exactly the
// gap left for it.
Integer TcxGridExpandButtonCellViewInfo::GetExpandButtonWidth() {
    return GetRowViewInfo()->GetLevelIndent();
}

TBitmap* TcxGridExpandButtonCellViewInfo::GetBackgroundBitmap() {
    return GetRowViewInfo()->GetBackgroundBitmap();
}

// The right side survives when the details are shown and the base also gives a bottom side. In the
// other cases the column runs into the cells without a line.
TcxBorders TcxGridExpandButtonCellViewInfo::GetBorders() {
    TcxBorders B = TcxGridCellViewInfo::GetBorders();
    // The right side runs only beside the details.
    if (!(GetMasterRowViewInfo()->GetDetailsSiteVisible() && B.Contains(bBottom))) B.Exclude(bRight);
    return B;
}

// The right side starts below the data cells and stops above the bottom line, so the two lines do
// not overlap. With the row's top at 100, a base height of 20, the cell's bottom at 200 and a
// bottom line of 1, it runs from 120 to 199.
void TcxGridExpandButtonCellViewInfo::GetBorderBounds(TcxBorder ASide, TRect& R) {
    TcxGridCellViewInfo::GetBorderBounds(ASide, R);
    if (ASide != bRight) return;
    TcxGridMasterDataRowViewInfo* Row = GetMasterRowViewInfo();
    R.Top = Row->Bounds().Top + Row->GetBaseHeight();
    R.Bottom = Bounds().Bottom - (GetBordersField().Contains(bBottom) ? GetBorderWidth(bBottom) : 0);
}

TcxCustomGridCellPainterClass TcxGridExpandButtonCellViewInfo::GetPainterClass() {
    return TcxGridExpandButtonCellPainter::ClassRef();
}

// The right border's bounds cover the part beside the details, so the strip above it would stay
// unpainted. The rectangle keeps their left and right but takes the data part's height: with the
// row's top at 100 and a base height of 20, the fill runs from 100 to 120.
void TcxGridExpandButtonCellPainter::DrawBorder(TcxBorder ASide) {
    TcxCustomGridCellPainter::DrawBorder(ASide);
    if (ASide != bRight) return;
    // Beside the row's cells the column is the cell's own colour.
    auto* Cell = static_cast<TcxGridExpandButtonCellViewInfo*>(GetViewInfo());
    TcxGridMasterDataRowViewInfo* Row = Cell->GetMasterRowViewInfo();
    TRect R;
    Cell->GetBorderBounds(bRight, R);
    R.Top = Cell->Bounds().Top;
    R.Bottom = Row->Bounds().Top + Row->GetBaseHeight();
    GetCanvas()->FillRect(R, Cell->Params().Color);
}

// --- details area -------------------------------------------------------------------

TcxGridDetailsAreaViewInfo::TcxGridDetailsAreaViewInfo(TcxGridMasterDataRowViewInfo* ARowViewInfo)
    : TcxGridCellViewInfo(ARowViewInfo) {}

TcxGridMasterDataRowViewInfo* TcxGridDetailsAreaViewInfo::GetMasterRowViewInfo() const {
    return static_cast<TcxGridMasterDataRowViewInfo*>(GetRowViewInfo());
}

// The area has no size of its own: height and width come from the site, so the two rectangles
// agree when both are placed at the same corner.
Integer TcxGridDetailsAreaViewInfo::CalculateHeight() {
    return GetMasterRowViewInfo()->GetDetailsSiteViewInfo()->GetHeight();
}

Integer TcxGridDetailsAreaViewInfo::CalculateWidth() {
    return GetMasterRowViewInfo()->GetDetailsSiteViewInfo()->GetWidth();
}

TcxBorders TcxGridDetailsAreaViewInfo::GetBorders() {
    return GetMasterRowViewInfo()->HasHorzGridLines() ? TcxBorders{bBottom} : TcxBorders{};
}

// --- details site ---------------------------------------------------------------------

TcxGridDetailsSiteViewInfo::TcxGridDetailsSiteViewInfo(TcxGridMasterDataRowViewInfo* AMasterDataRow)
    : TcxCustomGridDetailsSiteViewInfo(AMasterDataRow->GetGridView()->GetLevel()),
      FMasterDataRow(AMasterDataRow) {}

// Null when the row has no cache item or one of another class. The size methods below then
// calculate afresh at each call instead of failing.
TcxGridMasterTableViewInfoCacheItem* TcxGridDetailsSiteViewInfo::GetCacheItem() {
    return dynamic_cast<TcxGridMasterTableViewInfoCacheItem*>(FMasterDataRow->GetCacheItem());
}

TcxCanvas* TcxGridDetailsSiteViewInfo::GetCanvas() {
    return FMasterDataRow->GetGridViewInfo()->GetCanvas();
}

TcxLookAndFeelPainterClass TcxGridDetailsSiteViewInfo::GetLookAndFeelPainter() {
    return FMasterDataRow->GetGridViewInfo()->GetLookAndFeelPainter();
}

TcxControl* TcxGridDetailsSiteViewInfo::GetContainer() {
    return FMasterDataRow->GetGridView()->GetSite();
}

// Takes off one indent for each level of the row and one more for the button column. A client
// width of 500, level 1 and an indent of 20 leave 500 - 20 - 20 = 460.
Integer TcxGridDetailsSiteViewInfo::GetMaxWidth() {
    TRect Client;
    FMasterDataRow->GetGridViewInfo()->GetClientBounds(Client);
    const Integer Indent = FMasterDataRow->GetLevelIndent();
    return Client.Width() - FMasterDataRow->GetLevel() * Indent - Indent;
}

// Starts from the room the data part leaves in the tallest allowed row, then lets the level adjust
// it.
Integer TcxGridDetailsSiteViewInfo::GetMaxHeight() {
    Integer Result = FMasterDataRow->GetDetailsMaxHeight();
    GetLevel()->CheckDetailHeight(Result);
    return Result;
}

Integer TcxGridDetailsSiteViewInfo::GetMaxNormalHeight() {
    Integer Result = TcxCustomGridDetailsSiteViewInfo::GetMaxNormalHeight();
    GetLevel()->CheckDetailHeight(Result);
    return Result;
}

// A height found in the cache skips CalculateHeight, so the fully-visible state has to be restored
// with it: the row's GetRowHeight reads that state to decide whether the row fits.
Integer TcxGridDetailsSiteViewInfo::GetHeight() {
    TcxGridMasterTableViewInfoCacheItem* Item = GetCacheItem();
    if (Item && Item->GetIsDetailsSiteHeightAssigned()) {
        SetFullyVisible(Item->GetDetailsSiteFullyVisible());
        return Item->GetDetailsSiteHeight();
    }
    const Integer Result = CalculateHeight();
    if (Item) {
        Item->SetDetailsSiteHeight(Result);
        // The base method is named outright because the override would look in the very cache item
        // that is being filled here.
        Item->SetDetailsSiteFullHeight(TcxCustomGridDetailsSiteViewInfo::GetNormalHeight());
        Item->SetDetailsSiteFullyVisible(GetFullyVisible());
    }
    return Result;
}

// Asks the cache first, as GetHeight does, but stores nothing itself: the full height is written
// by GetHeight together with the other two values.
Integer TcxGridDetailsSiteViewInfo::GetNormalHeight() {
    TcxGridMasterTableViewInfoCacheItem* Item = GetCacheItem();
    if (Item && Item->GetIsDetailsSiteFullHeightAssigned()) return Item->GetDetailsSiteFullHeight();
    return TcxCustomGridDetailsSiteViewInfo::GetNormalHeight();
}

Integer TcxGridDetailsSiteViewInfo::GetWidth() {
    TcxGridMasterTableViewInfoCacheItem* Item = GetCacheItem();
    if (Item && Item->GetIsDetailsSiteWidthAssigned()) return Item->GetDetailsSiteWidth();
    const Integer Result = CalculateWidth();
    if (Item) Item->SetDetailsSiteWidth(Result);
    return Result;
}

// Null when the record is no master row, this site is being destroyed, no detail is active (index
// -1) or the detail view is itself going away. Callers have to expect null even for an expanded
// row.
TcxCustomGridView* TcxGridDetailsSiteViewInfo::FindActiveGridView() {
    TcxGridMasterDataRow* Row = FMasterDataRow->GetMasterRow();
    if (!Row || IsDestroying() || Row->GetActiveDetailIndex() == -1) return nullptr;
    TcxCustomGridView* View = Row->GetActiveDetailGridView();
    return View && !View->GetIsDestroying() ? View : nullptr;
}

// A master laid out only to count its rows leaves the detail's site where
// it is and shown: the detail is only measured with it.
TcxCustomGridView* TcxGridDetailsSiteViewInfo::GetActiveGridView() {
    TcxCustomGridView* View = TcxCustomGridDetailsSiteViewInfo::GetActiveGridView();
    // The flag makes the mark a one-time act of this site and records who set it, so
    // BeforeDestruction takes back no mark that another set.
    if (View && !FMarkedTemporary && FMasterDataRow->GetGridViewInfo()->IsInternalUseInChain()) {
        View->GetViewInfo()->SetIsInternalUse(true);
        FMarkedTemporary = true;
    }
    return View;
}

void TcxGridDetailsSiteViewInfo::BeforeDestruction() {
    TcxCustomGridDetailsSiteViewInfo::BeforeDestruction();
    if (FMarkedTemporary && HasActiveGridView())
        TcxCustomGridDetailsSiteViewInfo::GetActiveGridView()->GetViewInfo()->SetIsInternalUse(false);
}

// Uses the base GetActiveGridView, since the override could mark the detail as internal merely
// because focus moved.
void TcxGridDetailsSiteViewInfo::NotifyDetailView() {
    if (!HasActiveGridView()) return;
    if (TcxCustomGridController* C = TcxCustomGridDetailsSiteViewInfo::GetActiveGridView()->GetController())
        C->ControlFocusChanged();
}

// A record that is no master row has no active level, hence null.
TcxGridLevel* TcxGridDetailsSiteViewInfo::GetActiveLevel() {
    TcxGridMasterDataRow* Row = FMasterDataRow->GetMasterRow();
    return Row ? Row->GetActiveDetailLevel() : nullptr;
}

bool TcxGridDetailsSiteViewInfo::GetVisible() {
    return FMasterDataRow->GetDetailsSiteVisible();
}

// The hit test is given the record, not this site, which can be replaced when the rows are laid
// out anew. The owner is null if the record is no master row.
void TcxGridDetailsSiteViewInfo::InitTabHitTest(TcxGridDetailsSiteTabHitTest* AHitTest) {
    AHitTest->Owner = FMasterDataRow->GetMasterRow();
}

void TcxGridDetailsSiteViewInfo::ActivateLevel(TcxGridLevel* ALevel) {
    // The rows are made anew by the change: this site may be gone after it.
    if (TcxGridMasterDataRow* Row = FMasterDataRow->GetMasterRow())
        Row->SetActiveDetailIndex(ALevel->GetIndex());
}

// --- master row -------------------------------------------------------------------------

TcxGridMasterDataRowViewInfo::TcxGridMasterDataRowViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                                           TcxCustomGridRecord* ARecord)
    : TcxGridDataRowViewInfo(ARecordsViewInfo, ARecord) {
    // The parts receive a row that is still being built. The site's constructor already asks it
    // for its grid view, which works because the data row base is complete by now; a part's
    // constructor must not rely on the other parts.
    FDetailsAreaViewInfo = GetDetailsAreaViewInfoClass()(this);
    FDetailsSiteViewInfo = GetDetailsSiteViewInfoClass()(this);
    FExpandButtonCellViewInfo = GetExpandButtonCellViewInfoClass()(this);
}

TcxGridMasterDataRowViewInfo::~TcxGridMasterDataRowViewInfo() {
    // Freed in reverse order of creation and in the destructor's body, while the data row base
    // still stands, because the parts hold a plain pointer to this row.
    FreeAndNil(FExpandButtonCellViewInfo);
    FreeAndNil(FDetailsSiteViewInfo);
    FreeAndNil(FDetailsAreaViewInfo);
}

// A pointer to a creating function plays the role of a class value: calling it with the row makes
// the part, which the row then owns.
TcxGridDetailsAreaViewInfoClass TcxGridMasterDataRowViewInfo::GetDetailsAreaViewInfoClass() {
    return &cxGridCreateMasterRowPart<TcxGridDetailsAreaViewInfo>;
}

TcxGridDetailsSiteViewInfoClass TcxGridMasterDataRowViewInfo::GetDetailsSiteViewInfoClass() {
    return &cxGridCreateMasterRowPart<TcxGridDetailsSiteViewInfo>;
}

TcxGridExpandButtonCellViewInfoClass TcxGridMasterDataRowViewInfo::GetExpandButtonCellViewInfoClass() {
    return &cxGridCreateMasterRowPart<TcxGridExpandButtonCellViewInfo>;
}

TcxGridMasterDataRow* TcxGridMasterDataRowViewInfo::GetMasterRow() const {
    return dynamic_cast<TcxGridMasterDataRow*>(GetGridRecord());
}

// A row without a record counts as collapsed, so callers need no check of their own.
bool TcxGridMasterDataRowViewInfo::GetDetailsSiteVisible() {
    TcxCustomGridRecord* R = GetGridRecord();
    return R && R->GetExpanded();
}

// With a largest row height of 400 and data cells 22 high, 378 is left for the details.
void TcxGridMasterDataRowViewInfo::CalculateDetailsMaxHeight(Integer ADataHeight) {
    FDetailsMaxHeight = GetRowsViewInfo()->GetMaxRowHeight() - ADataHeight;
    FDetailsMaxHeightNoted = true;
}

Integer TcxGridMasterDataRowViewInfo::GetDetailsMaxHeight() {
    // Someone may ask before the row's height was calculated. The data row's CalculateHeight is
    // called by name because this class's own adds the details, which would then be taken off
    // their own room.
    if (!FDetailsMaxHeightNoted) CalculateDetailsMaxHeight(TcxGridDataRowViewInfo::CalculateHeight());
    return FDetailsMaxHeight;
}

Integer TcxGridMasterDataRowViewInfo::CalculateHeight() {
    Integer Result = TcxGridDataRowViewInfo::CalculateHeight();
    if (GetDetailsSiteVisible()) {
        // Has to precede GetHeight on the site, whose GetMaxHeight reads the number noted here.
        CalculateDetailsMaxHeight(Result);
        Result += FDetailsSiteViewInfo->GetHeight();
    }
    return Result;
}

// Takes the details off again to give the data part alone: a height of 222 with a site of 200
// gives 22. The details, the button area and the right border are all placed from this value.
Integer TcxGridMasterDataRowViewInfo::GetBaseHeight() {
    Integer Result = TcxGridDataRowViewInfo::GetBaseHeight();
    if (GetDetailsSiteVisible()) Result -= FDetailsSiteViewInfo->GetHeight();
    return Result;
}

// While the rows are counted: the row as it would be with its details at
// their full height; counted upward, details that do not fit keep any row
// but the first out.
Integer TcxGridMasterDataRowViewInfo::GetRowHeight() {
    const Integer Height = GetHeight();
    if (!GetDetailsSiteVisible()) return Height;
    // The row at index 0 is exempt, so it gets a real height even if its details are cut off.
    if (!GetGridViewInfo()->GetCalculateDown() && !FDetailsSiteViewInfo->GetFullyVisible() && GetIndex() > 0)
        return 1073741823;
    // Swaps the shown height of the details for the full one: 122 with a site of 100 and a full
    // height of 250 becomes 272.
    return Height - FDetailsSiteViewInfo->GetHeight() + FDetailsSiteViewInfo->GetNormalHeight();
}

// Ends at the data part's height, so the strip beside the details does not belong to the button.
void TcxGridMasterDataRowViewInfo::GetExpandButtonAreaBounds(TRect& R) {
    R = TRect{GetContentLeft(), Bounds().Top, GetDataLeft(), Bounds().Top + GetBaseHeight()};
}

void TcxGridMasterDataRowViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TcxGridDataRowViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    const bool Shown = GetDetailsSiteVisible();
    // Widened by the columns' scroll offset, the cell ends where the details
    // begin however far the columns are scrolled.
    const Integer Width = FExpandButtonCellViewInfo->GetExpandButtonWidth() + GetGridViewInfo()->GetLeftPos();
    const Integer Height = GetBaseHeight() + (Shown ? FDetailsAreaViewInfo->CalculateHeight() : 0);
    FExpandButtonCellViewInfo->Calculate(GetContentLeft(), Bounds().Top, Width, Height);
    if (!Shown) return;
    // Returning before GetActiveGridView also keeps a row that is only being measured from marking
    // the detail here.
    if (GetGridViewInfo()->IsInternalUseInChain()) return;
    TcxCustomGridView* Detail = FDetailsSiteViewInfo->GetActiveGridView();
    const bool Parked = Detail && Detail->GetSite() && Detail->GetSite()->IsParked();
    // Outside a calculation of the whole view the details stay where they are, except when the
    // detail's site is parked and so still has to be put in place.
    if (GetGridViewInfo()->GetIsCalculating() || Parked) CalculateDetails();
}

// Reads the button cell's right edge, so that cell must be calculated first. Site and area get the
// same corner.
void TcxGridMasterDataRowViewInfo::CalculateDetails() {
    const Integer Left = FExpandButtonCellViewInfo->Bounds().Right;
    const Integer Top = Bounds().Top + GetBaseHeight();
    FDetailsSiteViewInfo->Calculate(Left, Top);
    FDetailsAreaViewInfo->Calculate(Left, Top);
}

void TcxGridMasterDataRowViewInfo::Offset(Integer DX, Integer DY) {
    TcxGridDataRowViewInfo::Offset(DX, DY);
    if (FExpandButtonCellViewInfo->GetCalculated()) {
        // Its right edge stays: the details do not scroll sideways.
        const TRect B = FExpandButtonCellViewInfo->Bounds();
        // Width gives way by what the left edge moves: from left -30 and width 50, a DX of -10
        // gives left -40 and width 60, and the right edge stays at 20.
        FExpandButtonCellViewInfo->Calculate(B.Left + DX, B.Top + DY, B.Width() - DX, B.Height());
    }
    // A sideways move leaves the details alone. This comes after the button cell's update because
    // CalculateDetails starts from its bounds.
    if (DY != 0 && GetDetailsSiteVisible() && FDetailsAreaViewInfo->GetCalculated()) CalculateDetails();
}

void TcxGridMasterDataRowViewInfo::BeforeRecalculation() {
    TcxGridDataRowViewInfo::BeforeRecalculation();
    FDetailsAreaViewInfo->BeforeRecalculation();
    FExpandButtonCellViewInfo->BeforeRecalculation();
}

void TcxGridMasterDataRowViewInfo::ControlFocusChanged() {
    TcxGridDataRowViewInfo::ControlFocusChanged();
    FDetailsSiteViewInfo->NotifyDetailView();
}

// The site is told as well, so that the detail can follow the row in and out of view.
void TcxGridMasterDataRowViewInfo::VisibilityChanged(bool AVisible) {
    TcxGridDataRowViewInfo::VisibilityChanged(AVisible);
    FDetailsSiteViewInfo->VisibilityChanged(AVisible);
}

// The order of the tests matters: a collapsed row or a null view ends the check before
// GetActiveGridView, which can mark the detail.
bool TcxGridMasterDataRowViewInfo::IsDetailVisible(TcxCustomGridView* AGridView) {
    return GetDetailsSiteVisible() && AGridView && FDetailsSiteViewInfo->GetActiveGridView() == AGridView;
}

TcxCustomGridHitTest* TcxGridMasterDataRowViewInfo::GetHitTest(TPoint P) {
    // The details are asked before the cells. CalculateDetails places site and area together, so
    // the area's calculated state tells whether the site's bounds can be used too.
    if (GetDetailsSiteVisible() && FDetailsAreaViewInfo->GetCalculated()) {
        const TRect& Site = FDetailsSiteViewInfo->GetBounds();
        if (PtInRect(&Site, P)) return FDetailsSiteViewInfo->GetHitTest(P);
    }
    return TcxGridDataRowViewInfo::GetHitTest(P);
}

TcxCustomGridCellPainterClass TcxGridMasterDataRowViewInfo::GetPainterClass() {
    return TcxGridMasterDataRowPainter::ClassRef();
}

// --- painter ------------------------------------------------------------------------------

bool TcxGridMasterDataRowPainter::IsVisibleOnCanvas() {
    // The details count as well: a row whose cells are outside the area being painted may still
    // have details inside it, and they would be skipped otherwise.
    TcxGridMasterDataRowViewInfo* Row = GetMasterRowViewInfo();
    if (TcxGridDataRowPainter::IsVisibleOnCanvas()) return true;
    return Row->GetDetailsSiteVisible() &&
           GetCanvas()->RectVisible(Row->GetDetailsSiteViewInfo()->GetBounds());
}

// The parts are painted first and the data row last, so whatever the base draws lies on top.
void TcxGridMasterDataRowPainter::Paint() {
    DrawExpandButtonCell();
    if (GetMasterRowViewInfo()->GetDetailsSiteVisible()) {
        DrawDetailsSite();
        DrawDetailsArea();
    }
    TcxGridDataRowPainter::Paint();
}

void TcxGridMasterDataRowPainter::DrawDetailsSite() {
    GetMasterRowViewInfo()->GetDetailsSiteViewInfo()->Paint(GetCanvas());
}

void TcxGridMasterDataRowPainter::DrawDetailsArea() {
    TcxGridDetailsAreaViewInfo* Area = GetMasterRowViewInfo()->GetDetailsAreaViewInfo();
    // Calculate can leave the details unplaced, and an area without calculated bounds has nowhere
    // to be painted.
    if (Area->GetCalculated()) Area->Paint(GetCanvas());
}

void TcxGridMasterDataRowPainter::DrawExpandButtonCell() {
    TcxGridExpandButtonCellViewInfo* Cell = GetMasterRowViewInfo()->GetExpandButtonCellViewInfo();
    if (Cell->GetCalculated()) Cell->Paint(GetCanvas());
}
