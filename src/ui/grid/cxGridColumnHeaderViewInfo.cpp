/*
 * Sizes, lays out, paints and answers the mouse for one column header and the small areas inside
 * it: sizing edge, filter button, sorting mark and glyph. CalculateParams comes first, since it
 * finds the borders the header draws itself and the sides its areas take, and the size
 * calculations rest on both. Calculate then sets the bounds and lets the areas cut their strips
 * from the text area in turn; what is left holds the caption. Painting and hit testing use these
 * stored rectangles, so a move has to shift them all together. The areas are built once, from the
 * column's state at first access.
 */
#include "ui/grid/cxGridColumnHeaderViewInfo.h"

#include "platform/vcl/Graphics.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridFilterPopup.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>
#include <limits>

namespace {

TcxLookAndFeelPainterClass PainterOf(TcxCustomGridViewCellViewInfo* ACell) {
    return ACell->GetGridView()->LookAndFeelPainter();
}

} // namespace

// --- the header cell -------------------------------------------------------------------

TcxGridColumnHeaderViewInfo::TcxGridColumnHeaderViewInfo(TcxGridColumnContainerViewInfo* AContainer,
                                                         TcxGridColumn* AColumn)
    : TcxCustomGridViewCellViewInfo(AContainer->GetGridViewInfo()), FContainer(AContainer), FColumn(AColumn) {
}

TcxGridColumnHeaderViewInfo::~TcxGridColumnHeaderViewInfo() {
    // The areas go while the header is still whole, because the filter button's destructor reaches
    // the controller through it.
    MarkDestroying();
    DestroyAreas();
}

TcxGridTableView* TcxGridColumnHeaderViewInfo::GetTableView() const {
    return static_cast<TcxGridTableView*>(GetGridView());
}

void TcxGridColumnHeaderViewInfo::EnumerateAreaClasses(
    const std::function<void(TcxGridColumnHeaderAreaViewInfoClass)>& AProc) {
    // The order counts. Areas that occupy space take their strips in this order, and hit tests ask
    // them in it too. If two right-justified areas 16 and 10 wide share a text area ending at 200,
    // the first gets 184..200 and the second 174..184.
    if (HasSizingEdge()) AProc(TcxGridColumnHeaderHorzSizingEdgeViewInfo::ClassRef());
    if (HasFilterButton()) AProc(TcxGridColumnHeaderFilterButtonViewInfo::ClassRef());
    if (HasSortingMark()) AProc(TcxGridColumnHeaderSortingMarkViewInfo::ClassRef());
    if (HasGlyph()) AProc(TcxGridColumnHeaderGlyphViewInfo::ClassRef());
}

void TcxGridColumnHeaderViewInfo::CreateAreas() {
    // Set before the areas are made, so a call to GetAreaCount during their creation does not
    // start a second round.
    FAreasCreated = true;
    EnumerateAreaClasses([this](TcxGridColumnHeaderAreaViewInfoClass AClass) {
        if (TcxGridColumnHeaderAreaViewInfo* Area = AClass->CreateArea(this)) FAreas.push_back(Area);
    });
}

void TcxGridColumnHeaderViewInfo::DestroyAreas() {
    for (TcxGridColumnHeaderAreaViewInfo* Area : FAreas)
        delete Area;
    // FAreasCreated stays set, so after this the count is 0 and the areas are not built again.
    FAreas.clear();
}

Integer TcxGridColumnHeaderViewInfo::GetAreaCount() {
    if (!FAreasCreated) CreateAreas();
    return static_cast<Integer>(FAreas.size());
}

TcxGridColumnHeaderAreaViewInfo* TcxGridColumnHeaderViewInfo::GetArea(Integer AIndex) {
    // GetAreaCount runs before the vector is indexed and fills it if needed. An index out of range
    // gives null.
    return AIndex >= 0 && AIndex < GetAreaCount() ? FAreas[static_cast<std::size_t>(AIndex)] : nullptr;
}

TcxGridColumnHeaderAreaViewInfo*
TcxGridColumnHeaderViewInfo::FindArea(TcxGridColumnHeaderAreaViewInfoClass AClass) {
    // A descendant of AClass matches as well, and the first match in creation order wins.
    for (Integer I = 0; I < GetAreaCount(); ++I)
        if (GetArea(I)->ClassType()->InheritsFrom(AClass)) return GetArea(I);
    return nullptr;
}

void TcxGridColumnHeaderViewInfo::CalculateParams() {
    FNeighbors = FContainer->GetColumnNeighbors(FColumn);
    FOwnBorders = PainterOf(this)->GetHeaderBorders(FNeighbors);
    // The flags must be settled before CalculateTextAreaBounds at the end, which leaves a gap
    // beside the areas on the sides they mark. Areas that merely lie over the header do not count.
    FHasLeftArea = FHasRightArea = false;
    for (Integer I = 0; I < GetAreaCount(); ++I) {
        TcxGridColumnHeaderAreaViewInfo* Area = GetArea(I);
        if (!Area->GetOccupiesSpace()) continue;
        const TAlignment A = Area->GetAlignmentHorz();
        if (A == taLeftJustify) FHasLeftArea = true;
        if (A == taRightJustify) FHasRightArea = true;
    }
    TcxCustomGridViewCellViewInfo::CalculateParams();
    CalculateTextAreaBounds();
}

Integer TcxGridColumnHeaderViewInfo::CalculateWidth() {
    // -1 means not asked yet. SetWidth writes the same field, so a width set there takes the place
    // of the column's.
    if (FWidth == -1) FWidth = FContainer->GetColumnWidth(FColumn);
    return FWidth;
}

Integer TcxGridColumnHeaderViewInfo::CalculateHeight() {
    CalculateParamsOnce();
    TcxCanvas* Canvas = GetCanvas();
    Integer TextHeight = 0;
    if (Canvas) {
        TFont* Font = Params().Font ? Params().Font : Canvas->GetFont();
        if (IsMultiLine()) {
            // The caption wraps inside the text area, already narrowed by the areas, so a wide
            // button or glyph can add a line. CalculateParamsOnce must have run to fill this
            // rectangle.
            TRect R = FTextAreaBounds;
            Canvas->SetFont(Font);
            Canvas->CalcTextRect(GetTextField(), R, GetTextFlags(false));
            TextHeight = R.Height();
        } else
            TextHeight = Canvas->FontHeight(Font);
    }
    return TextHeight + 4 + 2 * GetCellBorderWidth();
}

TAlignment TcxGridColumnHeaderViewInfo::GetAlignmentHorz() {
    return FColumn->GetHeaderAlignmentHorz();
}
TcxAlignmentVert TcxGridColumnHeaderViewInfo::GetAlignmentVert() {
    return FColumn->GetHeaderAlignmentVert();
}

TBitmap* TcxGridColumnHeaderViewInfo::GetBackgroundBitmap() {
    TBitmap* B = GetTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbHeader);
    // An empty bitmap counts as none, so the header keeps its plain background.
    return B && !B->GetEmpty() ? B : nullptr;
}

// Every header draws a whole frame; one without its own left or top side
// is moved over its neighbour's line instead (Calculate).
TcxBorders TcxGridColumnHeaderViewInfo::GetBorders() {
    return cxBordersAll;
}

Integer TcxGridColumnHeaderViewInfo::GetBorderWidth(TcxBorder) {
    return GetCellBorderWidth();
}

Integer TcxGridColumnHeaderViewInfo::GetCellBorderWidth() {
    return PainterOf(this)->GetHeaderBorderSize();
}

TcxCustomGridHitTestClass TcxGridColumnHeaderViewInfo::GetHitTestClass() {
    return TcxGridColumnHeaderHitTest::ClassRef();
}

bool TcxGridColumnHeaderViewInfo::GetHotTrack() {
    return PainterOf(this)->HasHeaderHotTracking();
}
bool TcxGridColumnHeaderViewInfo::GetHotTrackEnabled() {
    return GetHotTrack();
}

bool TcxGridColumnHeaderViewInfo::GetMultiLine() {
    return FContainer->GetAutoHeight();
}

bool TcxGridColumnHeaderViewInfo::GetMultiLinePainting() {
    // The container can ask for wrapped drawing alone; the height is then still that of a single
    // line.
    return GetMultiLine() || FContainer->GetItemMultiLinePainting();
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderViewInfo::GetPainterClass() {
    return TcxGridColumnHeaderPainter::ClassRef();
}

bool TcxGridColumnHeaderViewInfo::GetShowEndEllipsis() {
    return GetTableView()->GetOptionsView()->GetHeaderEndEllipsis();
}

AnsiString TcxGridColumnHeaderViewInfo::GetText() {
    return FColumn->GetCaption();
}

void TcxGridColumnHeaderViewInfo::GetViewParams(TcxViewParams& AParams) {
    FColumn->GetStyles()->GetHeaderParams(AParams);
}

Integer TcxGridColumnHeaderViewInfo::GetWidth() {
    // The strip laid over the left neighbour's line is not part of the width. A header placed at
    // 100 with width 80 and a border of 1 that lacks its own left side has bounds 99..180 and a
    // shift of 1, so this gives 80.
    return Bounds().Width() - FLeftBorderShift;
}

void TcxGridColumnHeaderViewInfo::SetWidth(Integer AValue) {
    FWidth = AValue;
    // The reverse of GetWidth: from Left 99 and a shift of 1, a width of 80 puts Right at 180.
    // Only the right edge moves; the text area and the areas keep their places until they are
    // calculated again.
    Bounds().Right = Bounds().Left + FLeftBorderShift + AValue;
}

Integer TcxGridColumnHeaderViewInfo::GetDataWidth() {
    // Before the layout the bounds hold no width, so the planned one is used. The level indents
    // come off again: a first header of 120 with indents of 20 leaves 100 for the data.
    const Integer W = GetCalculated() ? GetWidth() : CalculateWidth();
    return W - FContainer->GetColumnAdditionalWidth(FColumn);
}

TRect TcxGridColumnHeaderViewInfo::GetRealBounds() {
    TRect R = Bounds();
    // Only the left side is corrected; a top moved over the line above stays in the result.
    R.Left += FLeftBorderShift;
    return R;
}

bool TcxGridColumnHeaderViewInfo::HasCustomDraw() {
    return FColumn->HasCustomDrawHeader();
}

bool TcxGridColumnHeaderViewInfo::DoCustomDraw(TcxCanvas* ACanvas) {
    bool Done = false;
    FColumn->DoCustomDrawHeader(ACanvas, this, Done);
    // The column's handler goes first, and the view's is asked only if the column's left the
    // drawing undone.
    if (!Done) GetTableView()->DoCustomDrawColumnHeader(ACanvas, this, Done);
    return Done;
}

void TcxGridColumnHeaderViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    if (auto* H = dynamic_cast<TcxCustomGridColumnHitTest*>(AHitTest)) {
        H->Column = FColumn;
        // One column can have headers in several containers, and the kind tells their hit tests
        // apart.
        H->ColumnContainerKind = FContainer->GetKind();
    }
}

bool TcxGridColumnHeaderViewInfo::IsHitTestOfClass(TcxCustomGridHitTest* AHitTest) {
    if (!TcxCustomGridViewCellViewInfo::IsHitTestOfClass(AHitTest)) return false;
    auto* H = dynamic_cast<TcxCustomGridColumnHitTest*>(AHitTest);
    // A hit test that carries no column is accepted on the base's word alone. One that does must
    // match both the column and the container kind.
    return !H || (H->Column == FColumn && H->ColumnContainerKind == FContainer->GetKind());
}

void TcxGridColumnHeaderViewInfo::Offset(Integer DX, Integer DY) {
    TcxCustomGridViewCellViewInfo::Offset(DX, DY);
    // The text area and the areas are stored in the same coordinates as the bounds; left behind,
    // they would be painted and hit at the old place.
    OffsetRect(&FTextAreaBounds, DX, DY);
    for (Integer I = 0; I < GetAreaCount(); ++I)
        GetArea(I)->Offset(DX, DY);
}

void TcxGridColumnHeaderViewInfo::BeforeRecalculation() {
    TcxCustomGridViewCellViewInfo::BeforeRecalculation();
    for (Integer I = 0; I < GetAreaCount(); ++I)
        GetArea(I)->BeforeRecalculation();
}

void TcxGridColumnHeaderViewInfo::CalculateVisible(Integer ALeft, Integer AWidth) {
    TRect Client;
    GetGridViewInfo()->GetClientBounds(Client);
    // Both comparisons are strict, so a header that only touches the client edge is hidden: with a
    // client starting at 0, one at -80 with width 80 ends at 0 and is not shown. The container's
    // painter skips hidden headers.
    SetVisible(ALeft < Client.Right && Client.Left < ALeft + AWidth);
}

void TcxGridColumnHeaderViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    CalculateParamsOnce();
    FLeftBorderShift = 0;
    // -1 asks for the header's own size.
    if (AWidth == -1) AWidth = CalculateWidth();
    if (AHeight == -1) AHeight = CalculateHeight();
    // Tested with the true position, before the left edge is moved over the neighbour's line.
    CalculateVisible(ALeft, AWidth);
    const Integer B = GetCellBorderWidth();
    // A missing side is the neighbour's line. Moving the origin back by B and adding B to the size
    // keeps the far edge where it was, and the frames overlap by one border.
    if (!FOwnBorders.Contains(bLeft)) {
        ALeft -= B;
        AWidth += B;
        FLeftBorderShift += B;
    }
    if (!FOwnBorders.Contains(bTop)) {
        ATop -= B;
        AHeight += B;
    }
    TcxCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // Done again here because the text area computed with the parameters did not know these
    // bounds.
    CalculateTextAreaBounds();
}

void TcxGridColumnHeaderViewInfo::CalculateTextAreaBounds() {
    // Starts from the full text area each time, so repeated calls do not shrink it further.
    TcxCustomGridViewCellViewInfo::GetTextAreaBounds(FTextAreaBounds);
    for (Integer I = 0; I < GetAreaCount(); ++I)
        GetArea(I)->Calculate(Bounds(), FTextAreaBounds);
    // A gap of 2 between the areas and the caption, added once per side however many areas stand
    // there.
    if (FHasLeftArea) FTextAreaBounds.Left += 2;
    if (FHasRightArea) FTextAreaBounds.Right -= 2;
}

TcxCustomGridHitTest* TcxGridColumnHeaderViewInfo::GetHitTest(TPoint P) {
    // The areas come first, or the header would answer for them. As the container asks its headers
    // from the first on, the half of a sizing edge that lies over the next header still belongs to
    // the column before it.
    for (Integer I = 0; I < GetAreaCount(); ++I)
        if (TcxCustomGridHitTest* H = GetArea(I)->GetHitTest(P)) return H;
    return TcxCustomGridViewCellViewInfo::GetHitTest(P);
}

bool TcxGridColumnHeaderViewInfo::HasFilterButton() {
    return FColumn->CanFilter();
}

bool TcxGridColumnHeaderViewInfo::HasSizingEdge() {
    // The view, the column and the kind must all agree, so a header in the group-by box has no
    // sizing edge.
    return GetTableView()->GetOptionsCustomize()->GetColumnHorzSizing() &&
           FColumn->GetOptions()->GetHorzSizing() && FContainer->GetKind() == ckHeader;
}

bool TcxGridColumnHeaderViewInfo::HasSortingMark() {
    return FColumn->GetSortOrder() != soNone;
}

bool TcxGridColumnHeaderViewInfo::HasGlyph() {
    TBitmap* Glyph = FColumn->GetHeaderGlyph();
    return Glyph && !Glyph->GetEmpty();
}

void TcxGridColumnHeaderViewInfo::CheckWidth(Integer& AWidth) {
    // The maximum is applied last, yet the result cannot fall below the minimum, because
    // GetMaxWidth never returns less than GetMinWidth.
    AWidth = std::max(AWidth, GetMinWidth());
    AWidth = std::min(AWidth, GetMaxWidth());
}

Integer TcxGridColumnHeaderViewInfo::GetMinWidth() {
    return FContainer->GetColumnMinWidth(FColumn);
}

Integer TcxGridColumnHeaderViewInfo::GetMaxWidth() {
    // Without automatic widths the columns need not fit the client, so there is no upper limit.
    if (!GetTableView()->GetOptionsView()->GetColumnAutoWidth()) return std::numeric_limits<Integer>::max();
    TRect Client;
    GetGridViewInfo()->GetClientBounds(Client);
    Integer Result = Client.Width();
    const Integer Count = FContainer->GetItemCount();
    Integer Own = -1;
    for (Integer I = 0; I < Count; ++I)
        if (FContainer->GetItem(I) == this) Own = I;
    const bool Last = Own == Count - 1;
    for (Integer I = 0; I < Count; ++I) {
        if (I == Own) continue;
        TcxGridColumnHeaderViewInfo* Item = FContainer->GetItem(I);
        // Headers to the left keep their present width and those to the right can shrink to their
        // minimum. For the last header all the others can shrink. With a client of 500 and four
        // headers 100 wide with a minimum of 20, the second may reach 500 - 100 - 20 - 20 = 360
        // and the last 500 - 3 * 20 = 440.
        if (!Last && I < Own)
            Result -= Item->GetCalculated() ? Item->GetWidth() : Item->CalculateWidth();
        else
            Result -= Item->GetMinWidth();
    }
    // The others may use up more than the client has; the header's own minimum is the floor then.
    return std::max(Result, GetMinWidth());
}

bool TcxGridColumnHeaderViewInfo::GetIsPressed() {
    if (GetState() == gcsPressed) return true;
    TcxGridTableController* C = GetTableView()->GetController();
    // The controller remembers the column and not the header, so a header made anew for that
    // column still shows as pressed.
    return C && C->GetPressedColumn() == FColumn;
}

Integer TcxGridColumnHeaderViewInfo::CalculateBestFitWidth() {
    // The borders and area flags read below are set there.
    CalculateParamsOnce();
    const Integer B = GetCellBorderWidth();
    Integer Result = 0;
    if (TcxCanvas* Canvas = GetCanvas()) {
        if (Params().Font) Canvas->SetFont(Params().Font);
        Result = Canvas->TextWidth(GetTextField());
    }
    Result += 4;
    // A side the header does not draw itself is its neighbour's line.
    if (FOwnBorders.Contains(bLeft)) Result += B;
    if (FOwnBorders.Contains(bRight)) Result += B;
    // The same gaps CalculateTextAreaBounds takes away. A caption 60 wide with both borders of 1
    // and a right-justified mark of 10 needs 60 + 4 + 1 + 1 + 2 + 10 = 78.
    if (FHasLeftArea) Result += 2;
    if (FHasRightArea) Result += 2;
    for (Integer I = 0; I < GetAreaCount(); ++I)
        if (GetArea(I)->GetOccupiesSpace()) Result += GetArea(I)->CalculateWidth();
    return Result;
}

bool TcxGridColumnHeaderViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                            TShiftState AShift) {
    const bool Handled = TcxCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    // Only a plain left press on a header that can be pressed counts as a click; a double one ends
    // with the base's answer.
    if (AButton != mbLeft || AShift.Contains(ssDouble) || !CanPress()) return Handled;
    if (TcxGridTableController* C = GetTableView()->GetController()) C->SetPressedColumn(FColumn);
    // The handlers may change anything: nothing of this header is used after.
    FColumn->DoHeaderClick();
    return true;
}

void TcxGridColumnHeaderViewInfo::StateChanged() {
    TcxCustomGridViewCellViewInfo::StateChanged();
    // The capture is taken on the press and given up when the state returns to none. Other states
    // leave it as it is.
    if (GetState() == gcsPressed)
        SetMouseCapture(true);
    else if (GetState() == gcsNone)
        SetMouseCapture(false);
}

// --- areas ------------------------------------------------------------------------------

TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo(TcxGridColumnHeaderViewInfo* AHeader)
    : TcxCustomGridViewCellViewInfo(AHeader->GetGridViewInfo()), FHeader(AHeader) {}

void TcxGridColumnHeaderAreaViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    // The header fills in the column and the container kind. The base comes second, so whatever
    // both of them set ends up describing the area.
    FHeader->InitHitTest(AHitTest);
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
}

bool TcxGridColumnHeaderAreaViewInfo::IsHitTestOfClass(TcxCustomGridHitTest* AHitTest) {
    if (!TcxCustomGridViewCellViewInfo::IsHitTestOfClass(AHitTest)) return false;
    auto* H = dynamic_cast<TcxCustomGridColumnHitTest*>(AHitTest);
    // Stricter than the header's own test: a hit test that carries no column never belongs to an
    // area.
    return H && H->Column == FHeader->GetColumn() &&
           H->ColumnContainerKind == FHeader->GetContainer()->GetKind();
}

void TcxGridColumnHeaderAreaViewInfo::Calculate(const TRect& AHeaderBounds, TRect& ATextAreaBounds) {
    CalculateParamsOnce();
    const bool Occupies = GetOccupiesSpace();
    // An area that occupies space is cut from what earlier areas left of the text area. One that
    // does not is placed over the whole header and leaves the text area alone.
    TRect R = Occupies ? ATextAreaBounds : AHeaderBounds;
    const Integer W = CalculateWidth();
    const Integer H = CalculateHeight();
    // A width of 0 keeps the full width of R. With a text area of 10..190, a right-justified area
    // 16 wide gets 174..190 and the text area then ends at 174.
    if (W != 0) switch (GetAlignmentHorz()) {
        case taLeftJustify:
            R.Right = R.Left + W;
            if (Occupies) ATextAreaBounds.Left = R.Right;
            break;
        case taRightJustify:
            R.Left = R.Right - W;
            if (Occupies) ATextAreaBounds.Right = R.Left;
            break;
        case taCenter:
            // Left moves first, while Width still gives the full width: for 10..190 and W = 16 it
            // becomes 10 + 82 = 92, and Right 108. A centred area takes nothing from the text
            // area, even if it occupies space.
            R.Left += (R.Width() - W) / 2;
            R.Right = R.Left + W;
            break;
        }
    // A height of 0 fills R from top to bottom. The text area is never cut vertically.
    if (H != 0) switch (GetAlignmentVert()) {
        case vaTop:
            R.Bottom = R.Top + H;
            break;
        case vaBottom:
            R.Top = R.Bottom - H;
            break;
        case vaCenter:
            R.Top += (R.Height() - H) / 2;
            R.Bottom = R.Top + H;
            break;
        }
    TcxCustomGridViewCellViewInfo::Calculate(R.Left, R.Top, R.Width(), R.Height());
}

TcxCustomGridHitTestClass TcxGridColumnHeaderHorzSizingEdgeViewInfo::GetHitTestClass() {
    return TcxGridColumnHeaderHorzSizingEdgeHitTest::ClassRef();
}

void TcxGridColumnHeaderHorzSizingEdgeViewInfo::Calculate(const TRect& AHeaderBounds,
                                                          TRect& ATextAreaBounds) {
    TcxGridColumnHeaderAreaViewInfo::Calculate(AHeaderBounds, ATextAreaBounds);
    // It straddles the header's right edge.
    Offset(CalculateWidth() / 2, 0);
}

bool TcxGridColumnHeaderHorzSizingEdgeViewInfo::MouseDown(TcxCustomGridHitTest*, TMouseButton AButton,
                                                          TShiftState AShift) {
    // A single press is reported as not handled; only a left double one fits the column to its
    // content.
    if (AButton != mbLeft || !AShift.Contains(ssDouble)) return false;
    GetColumn()->BestFit();
    return true;
}

TcxGridColumnHeaderFilterButtonViewInfo::~TcxGridColumnHeaderFilterButtonViewInfo() {
    // The popup keeps a pointer to the button it was opened from, which must not outlive the
    // button. It is cleared only if it is this one, and GetFilterPopupIfMade is used so that no
    // popup is created just for this.
    if (TcxGridTableController* C = GetHeader()->GetTableView()->GetController())
        if (TcxGridFilterPopup* Popup = C->GetFilterPopupIfMade())
            if (Popup->GetFilterButton() == this) Popup->SetFilterButton(nullptr);
}

void TcxGridColumnHeaderFilterButtonViewInfo::BeforeStateChange() {
    TcxGridColumnHeaderAreaViewInfo::BeforeStateChange();
    // The state is still the old one here, so the list closes when the button leaves the pressed
    // state.
    if (GetState() == gcsPressed) CloseUp();
}

void TcxGridColumnHeaderFilterButtonViewInfo::StateChanged() {
    TcxGridColumnHeaderAreaViewInfo::StateChanged();
    // The list may run its own message loop: nothing of this button is used
    // after it, a choice can lay the view out anew.
    if (GetState() == gcsPressed) DropDown();
}

void TcxGridColumnHeaderFilterButtonViewInfo::DropDown() {
    if (TcxGridTableController* C = GetHeader()->GetTableView()->GetController()) C->GetFilterPopup()->Popup(this);
}

Integer TcxGridColumnHeaderFilterButtonViewInfo::CalculateWidth() {
    return PainterOf(this)->GetFilterDropDownButtonSize().cx;
}

Integer TcxGridColumnHeaderFilterButtonViewInfo::CalculateHeight() {
    return PainterOf(this)->GetFilterDropDownButtonSize().cy;
}

TcxCustomGridHitTestClass TcxGridColumnHeaderFilterButtonViewInfo::GetHitTestClass() {
    return TcxGridColumnHeaderFilterButtonHitTest::ClassRef();
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderFilterButtonViewInfo::GetPainterClass() {
    return TcxGridColumnHeaderFilterButtonPainter::ClassRef();
}

bool TcxGridColumnHeaderFilterButtonViewInfo::GetActive() {
    TcxGridItemDataBinding* B = GetColumn()->GetDataBinding();
    // A column without a data binding counts as not filtered.
    return B && B->GetFiltered();
}

Integer TcxGridColumnHeaderSortingMarkViewInfo::CalculateWidth() {
    return PainterOf(this)->GetSortOrderMarkAreaSize().cx;
}

Integer TcxGridColumnHeaderSortingMarkViewInfo::CalculateHeight() {
    return PainterOf(this)->GetSortOrderMarkAreaSize().cy;
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderSortingMarkViewInfo::GetPainterClass() {
    return TcxGridColumnHeaderSortingMarkPainter::ClassRef();
}

bool TcxGridColumnHeaderSortingMarkViewInfo::GetSortOrderAscending() {
    return GetColumn()->GetSortOrder() == soAscending;
}

Integer TcxGridColumnHeaderGlyphViewInfo::CalculateWidth() {
    // The glyph is read without a null check here and in the methods below. The area is made only
    // when HasGlyph found a non-empty one, so the column must keep its glyph while the area is in
    // use.
    return GetColumn()->GetHeaderGlyph()->GetWidth();
}
Integer TcxGridColumnHeaderGlyphViewInfo::CalculateHeight() {
    return GetColumn()->GetHeaderGlyph()->GetHeight();
}
TAlignment TcxGridColumnHeaderGlyphViewInfo::GetAlignmentHorz() {
    return GetColumn()->GetHeaderGlyphAlignmentHorz();
}
TcxAlignmentVert TcxGridColumnHeaderGlyphViewInfo::GetAlignmentVert() {
    return GetColumn()->GetHeaderGlyphAlignmentVert();
}

TcxCustomGridCellPainterClass TcxGridColumnHeaderGlyphViewInfo::GetPainterClass() {
    return TcxGridColumnHeaderGlyphPainter::ClassRef();
}

// --- painters ------------------------------------------------------------------------------

bool TcxGridColumnHeaderPainter::IsMainCanvas() {
    return GetCanvas() == GetHeader()->GetCanvas();
}

TcxButtonState TcxGridColumnHeaderPainter::GetButtonState() {
    // On a canvas other than the header's own, the header is drawn at rest, whatever the mouse is
    // doing.
    if (!IsMainCanvas()) return cxbsNormal;
    TcxGridColumnHeaderViewInfo* H = GetHeader();
    // Asked before the state, because the controller can hold the column as pressed while this
    // header's state says otherwise.
    if (H->GetIsPressed()) return cxbsPressed;
    return GridCellStateToButtonState(H->GetState());
}

bool TcxGridColumnHeaderPainter::DrawHeaderBackground(TcxCanvas* ACanvas, const TRect& R) {
    return DrawBackgroundBitmap(ACanvas, R);
}

void TcxGridColumnHeaderPainter::DrawContent() {
    TcxGridColumnHeaderViewInfo* H = GetHeader();
    // Stays unassigned without a bitmap, and DrawHeader then has only the colour to go by.
    TcxDrawBackgroundEvent OnBackground;
    if (H->HasBackgroundBitmap())
        OnBackground = TcxDrawBackgroundEvent(this, &TcxGridColumnHeaderPainter::DrawHeaderBackground);
    PainterOf(H)->DrawHeader(GetCanvas(), H->Bounds(), H->GetTextAreaBoundsField(), H->GetNeighbors(),
                             H->GetBordersField(), GetButtonState(), H->GetAlignmentHorzField(),
                             H->GetAlignmentVertField(), H->IsMultiLinePainting(), H->GetShowEndEllipsis(),
                             H->GetTextField(), H->Params().Font, H->Params().TextColor, H->Params().Color,
                             OnBackground);
    // The areas lie over the header's background, so they are painted after it.
    for (Integer I = 0; I < H->GetAreaCount(); ++I)
        H->GetArea(I)->Paint(GetCanvas());
}

void TcxGridColumnHeaderPainter::Paint() {
    TcxCustomGridCellPainter::Paint();
    // The pressed look is laid over the finished header, and only on its own canvas, as in
    // GetButtonState.
    if (GetHeader()->GetIsPressed() && IsMainCanvas()) DrawPressed();
}

void TcxGridColumnHeaderPainter::DrawPressed() {
    PainterOf(GetHeader())->DrawHeaderPressed(GetCanvas(), GetHeader()->Bounds());
}

void TcxGridColumnHeaderSortingMarkPainter::Paint() {
    // The cast relies on GetPainterClass: only the sorting mark area names this painter.
    auto* Area = static_cast<TcxGridColumnHeaderSortingMarkViewInfo*>(GetArea());
    PainterOf(Area)->DrawSortOrderMark(GetCanvas(), Area->Bounds(), Area->GetSortOrderAscending());
}

void TcxGridColumnHeaderFilterButtonPainter::Paint() {
    auto* Area = static_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(GetArea());
    PainterOf(Area)->DrawFilterDropDownButton(
        GetCanvas(), Area->Bounds(), GridCellStateToButtonState(Area->GetState()), Area->GetActive());
}

void TcxGridColumnHeaderGlyphPainter::Paint() {
    TcxGridColumnHeaderAreaViewInfo* Area = GetArea();
    // Only the corner is passed on, since the area's width and height were taken from the glyph
    // itself.
    GetCanvas()->DrawGlyph(Area->Bounds().Left, Area->Bounds().Top, Area->GetColumn()->GetHeaderGlyph(), true,
                           clNone);
}
