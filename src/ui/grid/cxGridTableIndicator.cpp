/*
 * Lays out the strip beside a table view's rows and answers what lies under a point in it. Items
 * enter the container's list in their constructor and leave it in their destructor, and that list
 * drives hit testing, the lookup of a record's bounds and the final clean-up. Calculate makes the
 * header and footer items from the heights of those parts, while row items come through AddRowItem
 * and are placed by separate calls. Colours, bitmaps and the footer's measures are asked from the
 * view and its other parts on each call, so no copies are kept here.
 */
#include "ui/grid/cxGridTableIndicator.h"

#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridTableFooter.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridTablePainters.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>

// --- items -----------------------------------------------------------------------

// The class's parameterless construction (by class reference) passes no
// container: such an item belongs to no list until it is given one.
TcxCustomGridIndicatorItemViewInfo::TcxCustomGridIndicatorItemViewInfo(TcxGridIndicatorViewInfo* AContainer)
    : TcxCustomGridViewCellViewInfo(AContainer ? AContainer->GetGridViewInfo() : nullptr),
      FContainer(AContainer) {
    // Only the address may be used at this point: the derived part of the item is not built yet,
    // so AddItem must not call the item's virtual methods.
    if (FContainer) FContainer->AddItem(this);
}

TcxCustomGridIndicatorItemViewInfo::~TcxCustomGridIndicatorItemViewInfo() {
    if (FContainer) FContainer->RemoveItem(this);
}

// Needs a container. An item built without one cannot answer this, nor the calls that go through
// it, such as GetViewParams and HasCustomDraw.
TcxGridTableView* TcxCustomGridIndicatorItemViewInfo::GetTableView() const {
    return FContainer->GetTableView();
}

TcxCustomGridHitTestClass TcxCustomGridIndicatorItemViewInfo::GetHitTestClass() {
    return TcxGridIndicatorHitTest::ClassRef();
}

void TcxCustomGridIndicatorItemViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetTableView()->GetStyles()->GetViewParams(TcxGridTableViewStyles::vsIndicator, nullptr, nullptr,
                                               AParams);
}

bool TcxCustomGridIndicatorItemViewInfo::HasCustomDraw() {
    return static_cast<bool>(GetTableView()->OnCustomDrawIndicatorCell);
}

// Done starts as false, so a handler that leaves it alone reports the cell as not drawn.
bool TcxCustomGridIndicatorItemViewInfo::DoCustomDraw(TcxCanvas* ACanvas) {
    bool Done = false;
    GetTableView()->DoCustomDrawIndicatorCell(ACanvas, this, Done);
    return Done;
}

TcxCustomGridCellPainterClass TcxGridIndicatorHeaderItemViewInfo::GetPainterClass() {
    return TcxGridIndicatorHeaderItemPainter::ClassRef();
}

// The footer item borrows the footer's frame and separator.
TBitmap* TcxGridIndicatorFooterItemViewInfo::GetBackgroundBitmap() {
    return GetTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbFooter);
}

TcxBorders TcxGridIndicatorFooterItemViewInfo::GetBorders() {
    return GetContainer()->GetTableViewInfo()->GetLookAndFeelPainter()->GetFooterBorders();
}

// The top side also carries the separator strip. With a frame size of 1 and a separator of 1, the
// top is 2 and the other sides stay 1. The footer view info is used without a null check, which
// holds because Calculate makes this item only when the footer exists.
Integer TcxGridIndicatorFooterItemViewInfo::GetBorderWidth(TcxBorder ASide) {
    Integer Result = GetContainer()->GetTableViewInfo()->GetLookAndFeelPainter()->GetFooterBorderSize();
    if (ASide == bTop && GetHasSeparator())
        Result += GetContainer()->GetTableViewInfo()->GetFooterViewInfo()->GetSeparatorWidth();
    return Result;
}

bool TcxGridIndicatorFooterItemViewInfo::GetHasSeparator() {
    return GetContainer()->GetTableViewInfo()->GetFooterViewInfo()->HasSeparator();
}

TColor TcxGridIndicatorFooterItemViewInfo::GetSeparatorColor() {
    return GetContainer()->GetTableViewInfo()->GetFooterViewInfo()->GetSeparatorColor();
}

// Without a separator the strip has no height, its bottom equal to its top, so GetFooterBounds
// then starts at the item's own top. With a separator of 1 and an item top at 480, the strip is
// 480 to 481 and the footer part begins at 481.
void TcxGridIndicatorFooterItemViewInfo::GetFooterSeparatorBounds(TRect& R) {
    R = Bounds();
    R.Bottom = R.Top + (GetHasSeparator()
                            ? GetContainer()->GetTableViewInfo()->GetFooterViewInfo()->GetSeparatorWidth()
                            : 0);
}

void TcxGridIndicatorFooterItemViewInfo::GetFooterBounds(TRect& R) {
    TRect Separator;
    GetFooterSeparatorBounds(Separator);
    R = Bounds();
    R.Top = Separator.Bottom;
}

TcxCustomGridCellPainterClass TcxGridIndicatorFooterItemViewInfo::GetPainterClass() {
    return TcxGridIndicatorFooterItemPainter::ClassRef();
}

// --- row item --------------------------------------------------------------------

TcxGridIndicatorRowItemViewInfo::~TcxGridIndicatorRowItemViewInfo() {
    if (FRowViewInfo) FRowViewInfo->IndicatorItemDestroyed();
}

TBitmap* TcxGridIndicatorRowItemViewInfo::GetBackgroundBitmap() {
    return GetTableView()->GetBackgroundBitmaps()->GetBitmap(TcxGridTableBackgroundBitmaps::bbIndicator);
}

TcxCustomGridHitTestClass TcxGridIndicatorRowItemViewInfo::GetHitTestClass() {
    return TcxGridRowIndicatorHitTest::ClassRef();
}

TcxCustomGridCellPainterClass TcxGridIndicatorRowItemViewInfo::GetPainterClass() {
    return TcxGridIndicatorRowItemPainter::ClassRef();
}

// The order of the tests is the priority of the glyphs: new item record, then editing, then focus,
// then selection. A focused and selected record under multi-select gives ikMultiArrow, but ikEdit
// as soon as it is being edited.
TcxIndicatorKind TcxGridIndicatorRowItemViewInfo::GetIndicatorKind() {
    TcxCustomGridRecord* Record = FRowViewInfo ? FRowViewInfo->GetGridRecord() : nullptr;
    if (!Record) return ikNone;
    if (Record->GetIsNewItemRecord()) return ikInsert;
    // The edit state is a set of flags, so the insert flag is masked out rather than compared. A
    // record that is being inserted keeps the insert glyph while it is edited.
    if (Record->GetIsEditing())
        return (Record->GetDataController()->GetEditState() & dceInsert) ? ikInsert : ikEdit;
    // Selection counts only under multi-select. Without it a selected record that lacks the focus
    // shows no glyph.
    const bool MultiSelected =
        GetTableView()->GetOptionsSelection()->GetMultiSelect() && Record->GetSelected();
    if (Record->GetFocused()) return MultiSelected ? ikMultiArrow : ikArrow;
    return MultiSelected ? ikMultiDot : ikNone;
}

// The band reaches 4 pixels to either side of the row's bottom edge. For a bottom of 120 it is 116
// to 124, and as PtInRect leaves out the bottom, y from 116 to 123 hits. The lower half lies
// outside this item's own bounds.
void TcxGridIndicatorRowItemViewInfo::GetRowSizingEdgeBounds(TRect& R) {
    R = Bounds();
    R.Top = R.Bottom - 4;
    R.Bottom += 4;
}

// The sizing band is tested before the item itself, because its upper half overlaps the item and
// would otherwise never be found.
TcxCustomGridHitTest* TcxGridIndicatorRowItemViewInfo::GetHitTest(TPoint P) {
    if (FRowViewInfo && FRowViewInfo->CanSize()) {
        TRect Edge;
        GetRowSizingEdgeBounds(Edge);
        if (PtInRect(&Edge, P)) {
            TcxCustomGridHitTest* Result = cxGridHitTest<TcxGridRowSizingEdgeHitTest>(P);
            // This path bypasses the inherited GetHitTest, so the result has to be filled in here.
            InitHitTest(Result);
            return Result;
        }
    }
    return TcxCustomGridIndicatorItemViewInfo::GetHitTest(P);
}

void TcxGridIndicatorRowItemViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridIndicatorItemViewInfo::InitHitTest(AHitTest);
    // The sizing edge hit test derives from the row indicator one, so this cast fits both and each
    // gets its record and row.
    if (auto* H = dynamic_cast<TcxGridRowIndicatorHitTest*>(AHitTest)) {
        H->SetGridRecord(FRowViewInfo ? FRowViewInfo->GetGridRecord() : nullptr);
        H->RowViewInfo = FRowViewInfo;
    }
}

bool TcxGridIndicatorRowItemViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                                TShiftState AShift) {
    // A double click on the sizing edge returns the rows to their automatic height.
    if (Is<TcxGridRowSizingEdgeHitTest>(AHitTest) && AButton == mbLeft && AShift.Contains(ssDouble) &&
        FRowViewInfo) {
        FRowViewInfo->SetRowHeight(0);
        return true;
    }
    return TcxCustomGridIndicatorItemViewInfo::MouseDown(AHitTest, AButton, AShift);
}

// --- the indicator ------------------------------------------------------------------

TcxGridIndicatorViewInfo::TcxGridIndicatorViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridViewCellViewInfo(AGridViewInfo) {}

// Deleting an item calls RemoveItem, which shortens the list, so the loop asks for the last item
// afresh instead of holding an iterator that the erase would invalidate.
TcxGridIndicatorViewInfo::~TcxGridIndicatorViewInfo() {
    // Each item leaves the list as it goes.
    while (!FItems.empty())
        delete FItems.back();
}

// Erasing keeps the order of the remaining items, on which GetHitTest depends. An item that is not
// in the list is ignored.
void TcxGridIndicatorViewInfo::RemoveItem(TcxCustomGridIndicatorItemViewInfo* AItem) {
    auto It = std::find(FItems.begin(), FItems.end(), AItem);
    if (It != FItems.end()) FItems.erase(It);
}

TcxGridTableViewInfo* TcxGridIndicatorViewInfo::GetTableViewInfo() const {
    return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo());
}

TcxGridTableView* TcxGridIndicatorViewInfo::GetTableView() const {
    return static_cast<TcxGridTableView*>(GetGridViewInfo()->GetGridView());
}

bool TcxGridIndicatorViewInfo::GetVisible() {
    return GetTableView()->GetOptionsView()->GetIndicator();
}

Integer TcxGridIndicatorViewInfo::CalculateWidth() {
    return GetVisible() ? GetTableView()->GetOptionsView()->GetIndicatorWidth() : 0;
}

TBitmap* TcxGridIndicatorViewInfo::GetBackgroundBitmap() {
    return GetGridViewInfo()->GetBackgroundBitmap();
}

void TcxGridIndicatorViewInfo::GetViewParams(TcxViewParams& AParams) {
    GetTableView()->GetStyles()->GetViewParams(TcxCustomGridViewStyles::vsBackground, nullptr, nullptr,
                                               AParams);
}

TcxCustomGridHitTestClass TcxGridIndicatorViewInfo::GetHitTestClass() {
    return TcxGridIndicatorHitTest::ClassRef();
}

TcxCustomGridCellPainterClass TcxGridIndicatorViewInfo::GetPainterClass() {
    return TcxGridIndicatorPainter::ClassRef();
}

// The inherited call comes first because the items are placed from the bounds it sets. The new
// items need no owner here: their constructor puts them in the list, and the destructor frees what
// is still there.
void TcxGridIndicatorViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TcxCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    TcxGridTableViewInfo* VI = GetTableViewInfo();
    const TRect& B = Bounds();
    if (TcxGridHeaderViewInfo* Header = VI->GetHeaderViewInfo(); Header && Header->GetVisible()) {
        auto* Item = new TcxGridIndicatorHeaderItemViewInfo(this);
        Item->Calculate(B.Left, B.Top, B.Width(), Header->GetHeight());
    }
    if (TcxGridFooterViewInfo* Footer = VI->GetFooterViewInfo(); Footer && Footer->GetVisible()) {
        auto* Item = new TcxGridIndicatorFooterItemViewInfo(this);
        // The footer item is measured up from the bottom edge: with a bottom of 500 and a footer
        // height of 20 it starts at 480.
        Item->Calculate(B.Left, B.Bottom - Footer->GetHeight(), B.Width(), Footer->GetHeight());
    }
}

// The item comes back without bounds. Hit testing and painting pass over it until it has been
// calculated.
TcxGridIndicatorRowItemViewInfo*
TcxGridIndicatorViewInfo::AddRowItem(TcxCustomGridRowViewInfo* ARowViewInfo) {
    auto* Item = new TcxGridIndicatorRowItemViewInfo(this);
    Item->SetRowViewInfo(ARowViewInfo);
    return Item;
}

TRect TcxGridIndicatorViewInfo::GetRowItemBounds(TcxCustomGridRecord* ARecord) {
    for (TcxCustomGridIndicatorItemViewInfo* Item : FItems)
        if (auto* Row = dynamic_cast<TcxGridIndicatorRowItemViewInfo*>(Item))
            if (Row->GetRowViewInfo() && Row->GetRowViewInfo()->GetGridRecord() == ARecord)
                return Row->Bounds();
    return TRect{};
}

// The items go before the indicator itself, which answers only for points that no item claims.
TcxCustomGridHitTest* TcxGridIndicatorViewInfo::GetHitTest(TPoint P) {
    if (!GetVisible()) return nullptr;
    // Items in the order they were made: a point just below a row's bottom
    // edge sizes that row, not the next one.
    for (TcxCustomGridIndicatorItemViewInfo* Item : FItems)
        if (Item->GetCalculated())
            if (TcxCustomGridHitTest* Result = Item->GetHitTest(P)) return Result;
    return TcxCustomGridViewCellViewInfo::GetHitTest(P);
}
