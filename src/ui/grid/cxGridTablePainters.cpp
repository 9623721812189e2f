/*
 * Draws the footer, the filter bar, the indicator and the table view as a whole. The part painters
 * take bounds, texts and states from their view infos and leave the look to the view's look and
 * feel painter, reached through PainterOf. The view painter paints the parts around the records
 * first and then hands over to the inherited painting. Grid lines reported while records are drawn
 * are collected and drawn together afterwards. Scrolling moves pixels already on the window and
 * invalidates the rectangle that the view info names for repainting.
 */
#include "ui/grid/cxGridTablePainters.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/data/cxDataFilter.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxRegion.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableFilter.h"
#include "ui/grid/cxGridTableFooter.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridTableIndicator.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

namespace {
// The cast is unchecked, so this may be called only by painters whose view info descends from
// TcxCustomGridViewCellViewInfo.
TcxLookAndFeelPainterClass PainterOf(TcxCustomGridCellPainter* APainter) {
    return static_cast<TcxCustomGridViewCellViewInfo*>(APainter->GetViewInfo())
        ->GetGridView()
        ->LookAndFeelPainter();
}
} // namespace

// --- the footer --------------------------------------------------------------------

TcxGridFooterViewInfo* TcxGridFooterPainter::GetFooterViewInfo() const {
    return static_cast<TcxGridFooterViewInfo*>(GetViewInfo());
}

bool TcxGridFooterPainter::DrawItemsFirst() { return PainterOf(this)->FooterDrawCellsFirst(); }

void TcxGridFooterPainter::DrawSeparator() {
    TRect R;
    GetFooterViewInfo()->GetSeparatorBounds(R);
    GetCanvas()->FillRect(R, GetFooterViewInfo()->GetSeparatorColor());
}

// The separator and the frame take separate areas: the frame goes round the content bounds, which
// begin beyond the strip.
void TcxGridFooterPainter::DrawBorders() {
    if (GetFooterViewInfo()->HasSeparator()) DrawSeparator();
    TRect R;
    GetFooterViewInfo()->GetContentBounds(R);
    PainterOf(this)->DrawFooterFrame(GetCanvas(), R);
}

// The look draws the whole cell in one call, so everything it needs is handed over, including a
// callback through which it can have the background drawn.
void TcxGridFooterCellPainter::DrawContent() {
    TcxCustomGridCellViewInfo* VI = GetViewInfo();
    const TcxViewParams& P = VI->Params();
    PainterOf(this)->DrawFooterCell(GetCanvas(), VI->Bounds(), VI->GetAlignmentHorzField(),
                                    VI->GetAlignmentVertField(), VI->IsMultiLinePainting(), VI->GetTextField(),
                                    P.Font, P.TextColor, P.Color,
                                    TcxDrawBackgroundEvent(this, &TcxGridFooterCellPainter::DrawHeaderBackground));
}

// --- the filter bar ---------------------------------------------------------------

TcxCustomGridFilterButtonViewInfo* TcxCustomGridFilterButtonPainter::GetButtonViewInfo() const {
    return static_cast<TcxCustomGridFilterButtonViewInfo*>(GetViewInfo());
}

void TcxGridFilterCloseButtonPainter::DrawContent() {
    PainterOf(this)->DrawFilterCloseButton(GetCanvas(), GetViewInfo()->Bounds(),
                                           GetButtonViewInfo()->GetButtonState());
}

void TcxGridFilterActivateButtonPainter::DrawContent() {
    auto* VI = static_cast<TcxGridFilterActivateButtonViewInfo*>(GetViewInfo());
    PainterOf(this)->DrawFilterActivateButton(GetCanvas(), VI->Bounds(), VI->GetButtonState(),
                                              VI->GetChecked());
}

// Replaces the whole of Paint, so none of the inherited painting steps run for this button.
// DrawButton is given no font and uses the canvas's, which is why the font is set first; without
// one in the params the canvas keeps its current font.
void TcxGridFilterCustomizeButtonPainter::Paint() {
    TcxCustomGridFilterButtonViewInfo* VI = GetButtonViewInfo();
    if (VI->Params().Font) GetCanvas()->SetFont(VI->Params().Font);
    PainterOf(this)->DrawButton(GetCanvas(), VI->Bounds(), VI->GetTextField(), VI->GetButtonState(), true,
                                clDefault, clDefault);
}

TcxGridFilterViewInfo* TcxGridFilterPainter::GetFilterViewInfo() const {
    return static_cast<TcxGridFilterViewInfo*>(GetViewInfo());
}

void TcxGridFilterPainter::DrawButtons() {
    TcxGridFilterButtonsViewInfo* Buttons = GetFilterViewInfo()->GetButtonsViewInfo();
    for (Integer I = 0; I < Buttons->GetCount(); ++I) {
        TcxCustomGridFilterButtonViewInfo* Button = Buttons->GetItem(I);
        if (Button->GetVisible() && Button->GetCalculated()) Button->Paint(GetCanvas());
    }
}

// The buttons lie on top of the bar, so they are drawn after it; in the other order the bar's
// background could cover them.
void TcxGridFilterPainter::Paint() {
    TcxCustomGridPartPainter::Paint();
    DrawButtons();
}

// --- the indicator ----------------------------------------------------------------

bool TcxCustomGridIndicatorItemPainter::DrawBackgroundHandler(TcxCanvas* ACanvas, const TRect& ABounds) {
    return DrawBackgroundBitmap(ACanvas, ABounds);
}

// The text is empty, so a null font and clNone as text colour are enough. The item has no
// neighbours and asks for all borders, which makes it a closed header cell of its own.
void TcxGridIndicatorHeaderItemPainter::DrawContent() {
    TcxCustomGridCellViewInfo* VI = GetViewInfo();
    PainterOf(this)->DrawHeader(
        GetCanvas(), VI->Bounds(), VI->Bounds(), TcxNeighbors{}, cxBordersAll, cxbsNormal, taLeftJustify,
        vaTop, false, false, "", nullptr, clNone, VI->Params().Color,
        TcxDrawBackgroundEvent(this, &TcxGridIndicatorHeaderItemPainter::DrawBackgroundHandler));
}

// The glyph is worked out anew at each painting and not stored, so after a change of the record's
// state a repaint of the item is enough.
void TcxGridIndicatorRowItemPainter::DrawContent() {
    auto* VI = static_cast<TcxGridIndicatorRowItemViewInfo*>(GetViewInfo());
    PainterOf(this)->DrawIndicatorItem(
        GetCanvas(), VI->Bounds(), VI->GetIndicatorKind(), VI->Params().Color,
        TcxDrawBackgroundEvent(this, &TcxGridIndicatorRowItemPainter::DrawBackgroundHandler));
}

// Fills only the part below the separator strip; the strip itself gets its colour in DrawBorders.
void TcxGridIndicatorFooterItemPainter::DrawContent() {
    // The footer's own background colour and bitmap fill the item.
    auto* VI = static_cast<TcxGridIndicatorFooterItemViewInfo*>(GetViewInfo());
    TRect R;
    VI->GetFooterBounds(R);
    if (!DrawBackgroundBitmap(GetCanvas(), R)) GetCanvas()->FillRect(R, VI->Params().Color);
}

// Splits the item in the same way as the footer does, so that strip and frame run on in one line
// with it. For an item from 480 to 500 with a separator of 1, the strip is 480 to 481 and the
// frame surrounds 481 to 500.
void TcxGridIndicatorFooterItemPainter::DrawBorders() {
    auto* VI = static_cast<TcxGridIndicatorFooterItemViewInfo*>(GetViewInfo());
    if (VI->GetHasSeparator()) {
        TRect Separator;
        VI->GetFooterSeparatorBounds(Separator);
        GetCanvas()->FillRect(Separator, VI->GetSeparatorColor());
    }
    TRect R;
    VI->GetFooterBounds(R);
    PainterOf(this)->DrawFooterFrame(GetCanvas(), R);
}

TcxGridIndicatorViewInfo* TcxGridIndicatorPainter::GetIndicatorViewInfo() const {
    return static_cast<TcxGridIndicatorViewInfo*>(GetViewInfo());
}

bool TcxGridIndicatorPainter::DrawItemsFirst() {
    return PainterOf(this)->IndicatorDrawItemsFirst();
}

// Items that have not been calculated have no valid bounds yet and are left out.
void TcxGridIndicatorPainter::DrawItems() {
    TcxGridIndicatorViewInfo* VI = GetIndicatorViewInfo();
    for (Integer I = 0; I < VI->GetCount(); ++I) {
        TcxCustomGridIndicatorItemViewInfo* Item = VI->GetItem(I);
        if (Item->GetCalculated()) Item->Paint(GetCanvas());
    }
}

// The look chooses the order. Both branches draw the same two things, so a step added to one
// belongs in the other too.
void TcxGridIndicatorPainter::DrawContent() {
    if (DrawItemsFirst()) {
        DrawItems();
        TcxCustomGridCellPainter::DrawContent();
    } else {
        TcxCustomGridCellPainter::DrawContent();
        DrawItems();
    }
}

// --- the view painter ---------------------------------------------------------------

TcxGridTablePainter::~TcxGridTablePainter() = default;

TcxGridTableView* TcxGridTablePainter::GetTableView() const {
    return static_cast<TcxGridTableView*>(GetGridView());
}

TcxGridTableViewInfo* TcxGridTablePainter::GetTableViewInfo() const {
    return static_cast<TcxGridTableViewInfo*>(GetViewInfo());
}

namespace {
// A part may be absent, hidden or not yet placed; in each case nothing is drawn, so the callers
// below need no checks of their own.
void PaintPart(TcxCustomGridCellViewInfo* APart, TcxCanvas* ACanvas) {
    if (APart && APart->GetVisible() && APart->GetCalculated()) APart->Paint(ACanvas);
}
} // namespace

void TcxGridTablePainter::DrawFilterBar() {
    PaintPart(GetTableViewInfo()->GetFilterViewInfo(), GetCanvas());
}
void TcxGridTablePainter::DrawFooter() {
    PaintPart(GetTableViewInfo()->GetFooterViewInfo(), GetCanvas());
}
void TcxGridTablePainter::DrawGroupByBox() {
    PaintPart(GetTableViewInfo()->GetGroupByBoxViewInfo(), GetCanvas());
}
void TcxGridTablePainter::DrawHeaderPanel() {
    PaintPart(GetTableViewInfo()->GetHeaderViewInfo(), GetCanvas());
}
void TcxGridTablePainter::DrawIndicator() {
    PaintPart(GetTableViewInfo()->GetIndicatorViewInfo(), GetCanvas());
}

void TcxGridTablePainter::PaintContent() {
    DrawGroupByBox();
    DrawFilterBar();
    DrawIndicator();
    DrawHeaderPanel();
    DrawFooter();
    TcxCustomGridTablePainter::PaintContent();
}

// While DrawRecords runs the line is only noted, and at other times it is filled at once. Empty
// rectangles must be dropped here: one of width 0 and height 20 would otherwise become a visible
// line in DrawGridLines, which looks only at the edges.
void TcxGridTablePainter::AddGridLine(const TRect& R) {
    if (IsRectEmpty(&R)) return;
    if (FGridLines)
        FGridLines->push_back(std::make_unique<TRect>(R));
    else
        GetCanvas()->FillRect(R, GetTableView()->GetOptionsView()->GetGridLineColorEffective());
}

// Lines is declared before the guard and so outlives it: when drawing throws, FGridLines is reset
// before the list it points to is gone. In that case the collected lines are not drawn.
void TcxGridTablePainter::DrawRecords() {
    std::vector<std::unique_ptr<TRect>> Lines;
    FGridLines = &Lines;
    // The list lives only while the records are drawn, also when drawing fails.
    ScopeGuard Forget([this] { FGridLines = nullptr; });
    TcxCustomGridTablePainter::DrawRecords();
    // From here on AddGridLine fills directly again, and the list no longer changes while it is
    // drawn.
    FGridLines = nullptr;
    DrawGridLines(Lines);
}

// Turns each rectangle into a polyline of two points and draws them all with one GDI call. The
// rectangle (10, 40, 200, 41) gives (10, 40) to (200, 40), and (60, 20, 61, 40) gives (60, 20) to
// (60, 40). GDI leaves out the end point, which matches the exclusive right and bottom of a
// rectangle.
void TcxGridTablePainter::DrawGridLines(const std::vector<std::unique_ptr<TRect>>& ALines) {
    if (ALines.empty()) return;
    std::vector<TPoint> Points;
    // One entry for each line, always 2, as PolyPolyline wants the number of points of every
    // polyline.
    std::vector<DWORD> Counts(ALines.size(), 2);
    Points.reserve(ALines.size() * 2);
    for (const std::unique_ptr<TRect>& R : ALines) {
        Points.push_back(TPoint{R->Left, R->Top});
        // A line one pixel high runs across; any other runs down.
        if (R->Height() == 1)
            Points.push_back(TPoint{R->Right, R->Top});
        else
            Points.push_back(TPoint{R->Left, R->Bottom});
    }
    TcxCanvas* Canvas = GetCanvas();
    TPen* Pen = Canvas->GetPen();
    Pen->SetStyle(psSolid);
    Pen->SetWidth(1);
    Pen->SetColor(GetTableView()->GetOptionsView()->GetGridLineColorEffective());
    PolyPolyline(Canvas->GetHandle(), Points.data(), Counts.data(), static_cast<DWORD>(Counts.size()));
    ++FGridLineCallCount;
    // The points may be moved away only after PolyPolyline has read them.
    FLastGridLinePoints = std::move(Points);
}

// Moved pixels take their background with them, so a bitmap behind the rows or the footer would no
// longer line up with newly painted areas. The inherited answer can only be narrowed here, never
// widened.
bool TcxGridTablePainter::CanScrollByCopy(Integer ARecordDelta) {
    if (!TcxCustomGridTablePainter::CanScrollByCopy(ARecordDelta)) return false;
    TcxGridTableView* View = GetTableView();
    TcxGridTableBackgroundBitmaps* Bitmaps = View->GetBackgroundBitmaps();
    if (GetTableViewInfo()->GetRowsViewInfo()->GetBackgroundBitmap() ||
        Bitmaps->GetBitmap(TcxGridTableBackgroundBitmaps::bbFooter))
        return false;
    // A delta of 0 means that no records pass by, and further conditions apply to such a move: a
    // master view, a header bitmap or an info text in the new item row each rule out copying.
    if (ARecordDelta == 0) {
        TcxGridTableOptionsView* Options = View->GetOptionsView();
        // The info text is centred in the visible width: moved pixels would be wrong.
        if (View->IsMaster() || Bitmaps->GetBitmap(TcxGridTableBackgroundBitmaps::bbHeader) ||
            (Options->GetNewItemRow() && !Options->GetNewItemRowInfoText().empty()))
            return false;
    }
    return true;
}

namespace {
// The view info names the pixels to move; the window scrolls only inside the
// rectangle it is given, so it gets where they come from and where they go.
void MovePixels(TcxGridSite* ASite, const TRect& ASource, Integer ADX, Integer ADY) {
    // For a source from 100 to 300 and ADY of -20 the target is 80 to 280, so the area given to
    // the window is 80 to 300.
    TRect Target = ASource, Area;
    OffsetRect(&Target, ADX, ADY);
    UnionRect(&Area, &ASource, &Target);
    // The flags make the window invalidate and erase what the move uncovers, so no update region
    // is asked for.
    ScrollWindowEx(ASite->GetHandle(), ADX, ADY, &Area, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}
} // namespace

// ADistance is in pixels and goes straight to the window as the vertical shift, so a negative
// value moves the rows up. The view info works out both rectangles before anything moves.
void TcxGridTablePainter::ScrollRecords(Integer ADistance) {
    TcxGridSite* Site = GetGridView()->GetSite();
    TRect ScrollRect, UpdateRect;
    GetTableViewInfo()->CalculateVertScrollRects(ADistance, ScrollRect, UpdateRect);
    MovePixels(Site, ScrollRect, 0, ADistance);
    Site->InvalidateRect(UpdateRect, true);
    // The focus look may depend on the record's place.
    if (TcxCustomGridRecord* Focused = GetTableView()->GetController()->GetFocusedRecord())
        Focused->Invalidate();
}

void TcxGridTablePainter::ScrollView(Integer ADX, Integer ADY) {
    TcxGridSite* Site = GetGridView()->GetSite();
    TRect ScrollRect, UpdateRect;
    GetTableViewInfo()->CalculateHorzScrollRects(ADX, ScrollRect, UpdateRect);
    MovePixels(Site, ScrollRect, ADX, ADY);
    Site->InvalidateRect(UpdateRect, true);
    // Comes last so that the areas invalidated above are painted at once and do not wait for the
    // next paint message.
    Site->Update();
}
