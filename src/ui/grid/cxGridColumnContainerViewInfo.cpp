/*
 * Gives the bands of a table view their height and place, and runs the band that holds one header
 * cell per column. A band enters the table view info's list when it is constructed and leaves it
 * when destroyed; in between, MainCalculate either sizes and places it or collapses it to nothing.
 * The column band makes its header cells lazily, owns them, and passes hit tests, offsets and
 * painting on to them. Its slots are counted once, on first access, so the columns must be known
 * by then.
 */
#include "ui/grid/cxGridColumnContainerViewInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxRegion.h"
#include "ui/grid/cxGridColumnHeaderViewInfo.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <memory>

// --- the part base -------------------------------------------------------------

TcxCustomGridPartViewInfo::TcxCustomGridPartViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridViewCellViewInfo(AGridViewInfo) {
    // FRegistered records that AddPart ran, so the destructor takes out only a part that was put
    // in.
    if (AGridViewInfo && GetIsPart()) {
        AGridViewInfo->AddPart(this);
        FRegistered = true;
    }
}

TcxCustomGridPartViewInfo::~TcxCustomGridPartViewInfo() {
    if (FRegistered) GetTableViewInfo()->RemovePart(this);
}

TcxGridTableViewInfo* TcxCustomGridPartViewInfo::GetTableViewInfo() const {
    return static_cast<TcxGridTableViewInfo*>(GetGridViewInfo());
}

TcxGridTableView* TcxCustomGridPartViewInfo::GetTableView() const {
    return static_cast<TcxGridTableView*>(GetGridView());
}

Integer TcxCustomGridPartViewInfo::GetHeight() {
    const TRect& R = Bounds();
    // Empty bounds mean the part is not placed, and the stored height answers instead; for a
    // collapsed part that is 0.
    return IsRectEmpty(&R) ? FHeight : R.Height();
}

bool TcxCustomGridPartViewInfo::HasCustomDrawBackground() {
    return GetTableView()->OnCustomDrawPartBackground.Assigned();
}

bool TcxCustomGridPartViewInfo::DoCustomDrawBackground(TcxCanvas* ACanvas) {
    bool Done = false;
    return GetTableView()->DoCustomDrawPartBackground(ACanvas, this, Done);
}

void TcxCustomGridPartViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
}

void TcxCustomGridPartViewInfo::GetPartBounds(TRect& R) {
    GetTableViewInfo()->CalculatePartBounds(this, R);
}

// Both are cleared because GetHeight looks at the bounds first: old bounds would go on giving a
// hidden part a height.
void TcxCustomGridPartViewInfo::CalculateInvisible() {
    FHeight = 0;
    Bounds() = TRect{};
}

void TcxCustomGridPartViewInfo::CalculateVisible() {
    // The height is stored before the bounds are asked for, so that a table view info reading
    // GetPartHeight while it places the part gets the new value.
    FHeight = CalculateHeight();
    TRect R;
    GetPartBounds(R);
    Calculate(R);
}

void TcxCustomGridPartViewInfo::MainCalculate() {
    if (GetVisible())
        CalculateVisible();
    else
        CalculateInvisible();
}

Integer TcxCustomGridPartViewInfo::GetIndex() {
    return GetTableViewInfo()->GetPartIndex(this);
}

// --- the column container --------------------------------------------------------

TcxGridColumnContainerViewInfo::TcxGridColumnContainerViewInfo(TcxGridTableViewInfo* AGridViewInfo)
    : TcxCustomGridPartViewInfo(AGridViewInfo) {}

TcxGridColumnContainerViewInfo::~TcxGridColumnContainerViewInfo() {
    // Slots whose header was never asked for are still null, which delete accepts.
    for (TcxGridColumnHeaderViewInfo* Item : FItems)
        delete Item;
}

void TcxGridColumnContainerViewInfo::CreateItems() {
    // The flag, not an empty vector, marks the slots as made, so a container without columns is
    // not counted anew at each access.
    FItemsCreated = true;
    FItems.assign(static_cast<std::size_t>(std::max(GetColumnCount(), 0)), nullptr);
}

Integer TcxGridColumnContainerViewInfo::GetItemCount() {
    if (!FItemsCreated) CreateItems();
    return static_cast<Integer>(FItems.size());
}

TcxGridColumnHeaderViewInfo* TcxGridColumnContainerViewInfo::GetItem(Integer AIndex) {
    if (AIndex < 0 || AIndex >= GetItemCount()) return nullptr;
    // A reference to the slot, so a new header is stored in place and later calls return the same
    // object.
    TcxGridColumnHeaderViewInfo*& Item = FItems[static_cast<std::size_t>(AIndex)];
    if (!Item) Item = GetItemClass()->CreateHeader(this, GetColumn(AIndex));
    return Item;
}

TcxGridColumnHeaderViewInfo* TcxGridColumnContainerViewInfo::FindItem(TcxGridColumn* AColumn) {
    // Columns are compared before GetItem is called, so a search creates no header but the one it
    // returns.
    for (Integer I = 0; I < GetItemCount(); ++I)
        if (GetColumn(I) == AColumn) return GetItem(I);
    return nullptr;
}

Integer TcxGridColumnContainerViewInfo::GetItemHeight() {
    // -1 stands for not computed yet. Nothing sets it back, so the height holds for the life of
    // the container.
    if (FItemHeight == -1) FItemHeight = CalculateItemHeight();
    return FItemHeight;
}

// The header cell rule for the "Qq" height of the container's font.
Integer TcxGridColumnContainerViewInfo::CalculateItemHeight() {
    CalculateParamsOnce();
    TcxCanvas* Canvas = GetCanvas();
    // Without a canvas the text counts as 0. With text 13 high and borders of 2 the result is 13 +
    // 4 + 2 * 2 = 21.
    const Integer TextHeight =
        Canvas ? Canvas->FontHeight(Params().Font ? Params().Font : Canvas->GetFont()) : 0;
    return TextHeight + 4 + 2 * GetTableView()->LookAndFeelPainter()->GetHeaderBorderSize();
}

Integer TcxGridColumnContainerViewInfo::GetColumnAdditionalWidth(TcxGridColumn* AColumn) {
    // With level indents of 20, a first visible column 100 wide gets a header of 120, and the
    // others keep their own width.
    if (!AColumn || AColumn->GetVisibleIndex() != 0) return 0;
    return GetTableViewInfo()->GetLevelIndentsWidth();
}

Integer TcxGridColumnContainerViewInfo::GetColumnMinWidth(TcxGridColumn* AColumn) {
    return GetColumnAdditionalWidth(AColumn) + AColumn->GetMinWidth();
}

Integer TcxGridColumnContainerViewInfo::GetColumnWidth(TcxGridColumn* AColumn) {
    return GetColumnAdditionalWidth(AColumn) + AColumn->GetWidth();
}

TcxGridColumnHeaderViewInfoClass TcxGridColumnContainerViewInfo::GetItemClass() {
    return TcxGridColumnHeaderViewInfo::ClassRef();
}

void TcxGridColumnContainerViewInfo::GetZonesAreaBounds(TRect& R) {
    R = Bounds();
    // Stretched to the client's right edge, so a drop beyond the last header still finds a zone.
    R.Right = GetTableViewInfo()->GetClientBoundsField().Right;
}

TcxGridColumnContainerZone* TcxGridColumnContainerViewInfo::GetZone(TPoint P) {
    if (!GetVisible()) return nullptr;
    TRect Area;
    GetZonesAreaBounds(Area);
    if (!PtInRect(&Area, P)) return nullptr;
    Integer Left = Area.Left;
    const Integer Count = GetItemCount();
    // There is one zone more than there are headers, and they meet at the headers' middles. With
    // headers at 0..100 and 100..200, X = 30 gives zone 0, 120 gives zone 1 and 170 gives zone 2,
    // which runs to the right end of the area.
    for (Integer I = 0; I <= Count; ++I) {
        Integer Right = Area.Right;
        if (I < Count) {
            const TRect& B = GetItem(I)->Bounds();
            Right = (B.Left + B.Right) / 2;
        }
        if (P.X >= Left && P.X < Right) return new TcxGridColumnContainerZone(I);
        Left = Right;
    }
    return new TcxGridColumnContainerZone(Count);
}

TcxCustomGridHitTest* TcxGridColumnContainerViewInfo::GetHitTest(TPoint P) {
    // The headers lie inside the container's bounds, so they must be asked before the container
    // itself.
    for (Integer I = 0; I < GetItemCount(); ++I)
        if (TcxCustomGridHitTest* H = GetItem(I)->GetHitTest(P)) return H;
    return TcxCustomGridPartViewInfo::GetHitTest(P);
}

void TcxGridColumnContainerViewInfo::Offset(Integer DX, Integer DY) {
    TcxCustomGridPartViewInfo::Offset(DX, DY);
    for (Integer I = 0; I < GetItemCount(); ++I)
        GetItem(I)->OffsetAndRelease(DX, DY);
}

void TcxGridColumnContainerViewInfo::BeforeRecalculation() {
    TcxCustomGridPartViewInfo::BeforeRecalculation();
    // Walks the slots directly: headers not made yet have nothing to reset and are not created for
    // this.
    for (TcxGridColumnHeaderViewInfo* Item : FItems)
        if (Item) Item->BeforeRecalculation();
}

TcxCustomGridCellPainterClass TcxGridColumnContainerViewInfo::GetPainterClass() {
    return TcxGridColumnContainerPainter::ClassRef();
}

// --- its painter -------------------------------------------------------------------

void TcxGridColumnContainerPainter::DrawItems() {
    TcxGridColumnContainerViewInfo* C = GetContainer();
    for (Integer I = 0; I < C->GetItemCount(); ++I) {
        TcxGridColumnHeaderViewInfo* Item = C->GetItem(I);
        if (Item->GetVisible()) Item->Paint(GetCanvas());
    }
}

void TcxGridColumnContainerPainter::DrawContent() {
    TcxCanvas* Canvas = GetCanvas();
    std::unique_ptr<TcxRegion> Saved(Canvas->GetClipRegion());
    // Declared after Saved, so it runs first on leaving, also by an exception, and hands the old
    // region over while Saved still owns it.
    ScopeGuard Restore([&] { Canvas->SetClipRegion(Saved.release(), rcmCopy); });
    Canvas->IntersectClip(GetContainer()->Bounds());
    if (DrawItemsFirst()) {
        DrawItems();
        TcxGridColumnContainerPainter::inherited::DrawContent();
    } else {
        TcxGridColumnContainerPainter::inherited::DrawContent();
        DrawItems();
    }
}
