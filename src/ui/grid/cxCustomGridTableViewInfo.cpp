/*
 * Lays out, hit-tests, scrolls and paints the records of a table view, together with the navigator
 * that shares the row of the horizontal scroll bar. The table view info creates the records view
 * info, the navigator site and the navigator, and its Calculate() runs the records first and the
 * navigator after. FItems holds one slot per record on screen, counted from GetFirstRecordIndex(),
 * and a slot may be empty. Scroll() shifts existing items where it can and otherwise recalculates
 * everything. Mouse input reaches the navigator through its site cell, and the navigator reads its
 * surroundings back through the navigator owner.
 */
#include "ui/grid/cxCustomGridTableViewInfo.h"

#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridSite.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

// --- records view info -----------------------------------------------------

TcxCustomGridRecordsViewInfo::~TcxCustomGridRecordsViewInfo() { ClearItems(); }

// The list owns its items. Empty slots left by OffsetRecords() are nullptr and pass through here
// as well.
void TcxCustomGridRecordsViewInfo::ClearItems() {
    for (TcxCustomGridRecordViewInfo*& Item : FItems) FreeAndNil(Item);
    FItems.clear();
}

TcxCustomGridTableView* TcxCustomGridRecordsViewInfo::GetGridView() const { return FViewInfo->GetTableView(); }

// Refreshes the cached background, then tells the controller that a layout begins. Measuring and
// internal passes leave the controller alone. The condition has to stay the same as in
// AfterCalculate(), or BeforeLayout() and AfterLayout() lose their pairing.
void TcxCustomGridRecordsViewInfo::BeforeCalculate() {
    FBackgroundBitmap = GetBackgroundBitmap();
    if (!FViewInfo->IsInternalUseInChain() && !FViewInfo->GetIsMeasuring())
        FViewInfo->GetTableView()->GetController()->BeforeLayout();
}

void TcxCustomGridRecordsViewInfo::AfterCalculate() {
    if (!FViewInfo->IsInternalUseInChain() && !FViewInfo->GetIsMeasuring())
        FViewInfo->GetTableView()->GetController()->AfterLayout();
}

void TcxCustomGridRecordsViewInfo::ResetForRecalculation() { ResetIncSearchCell(); }

void TcxCustomGridRecordsViewInfo::ResetIncSearchCell() {
    FIncSearchCell = nullptr;
    FIncSearchCellCalculated = false;
}

// Looks the cell up on demand and keeps the answer. While no search is running, nullptr counts as
// a final answer and stays cached, so ResetIncSearchCell() must be called before a newly started
// search can show its cell.
TcxCustomGridCellViewInfo* TcxCustomGridRecordsViewInfo::GetIncSearchCell() {
    if (!FIncSearchCellCalculated) {
        FIncSearchCell = FindIncSearchCell();
        // A nil answer while searching is asked again next time.
        FIncSearchCellCalculated = FIncSearchCell != nullptr || !GetGridView()->GetController()->GetIsIncSearching();
    }
    return FIncSearchCell;
}

// Goes from the focused record to its item on screen, then to the cell of the searched column. The
// result is nullptr when no search runs, no record has the focus, or the focused record lies
// outside the items on screen.
TcxCustomGridCellViewInfo* TcxCustomGridRecordsViewInfo::FindIncSearchCell() {
    TcxCustomGridTableController* C = GetGridView()->GetController();
    if (!C->GetIsIncSearching()) return nullptr;
    TcxCustomGridRecord* R = C->GetFocusedRecord();
    TcxCustomGridRecordViewInfo* VI = R ? GetRealItemByRecord(R, R->GetIndex()) : nullptr;
    return VI ? VI->GetCellViewInfoByItem(C->GetIncSearchingItem()) : nullptr;
}

void TcxCustomGridRecordsViewInfo::Calculate() { GetBounds(FBounds); }

void TcxCustomGridRecordsViewInfo::GetBounds(TRect& R) { FViewInfo->GetClientBounds(R); }

bool TcxCustomGridRecordsViewInfo::GetAutoDataCellHeight() {
    return GetGridView()->GetOptionsView()->GetCellAutoHeight();
}

// An empty bitmap is reported as nullptr, so callers such as CanScrollByCopy() need to test only
// the pointer.
TBitmap* TcxCustomGridRecordsViewInfo::GetBackgroundBitmap() {
    TcxCustomGridTableBackgroundBitmaps* B = GetGridView()->GetBackgroundBitmaps();
    TBitmap* Bitmap = B ? B->GetBitmap(TcxCustomGridTableBackgroundBitmaps::bbContent) : nullptr;
    return Bitmap && !Bitmap->GetEmpty() ? Bitmap : nullptr;
}

// Empty slots, and items whose record is gone, are passed over here and in VisibilityChanged().
void TcxCustomGridRecordsViewInfo::ControlFocusChanged() {
    for (TcxCustomGridRecordViewInfo* Item : FItems)
        if (Item && Item->GetGridRecord()) Item->ControlFocusChanged();
}

void TcxCustomGridRecordsViewInfo::VisibilityChanged(bool AVisible) {
    for (TcxCustomGridRecordViewInfo* Item : FItems)
        if (Item && Item->GetGridRecord()) Item->VisibilityChanged(AVisible);
}

// Shifting pays only if at least one item stays on screen: with 10 items a delta of 9 or -9 is
// accepted, 10 is not. An empty list can't be shifted.
bool TcxCustomGridRecordsViewInfo::CanOffset(Integer ADelta) {
    return !FItems.empty() && std::abs(ADelta) < GetCount();
}

TcxCustomGridHitTest* TcxCustomGridRecordsViewInfo::GetHitTest(TPoint P) {
    for (TcxCustomGridRecordViewInfo* Item : FItems) {
        // A record a refresh freed is not on screen any more.
        if (!Item || !Item->GetGridRecord() || !Item->GetIsCalculated()) continue;
        if (TcxCustomGridHitTest* H = Item->GetHitTest(P)) return H;
    }
    return nullptr;
}

// Turns a record index into a slot, the reverse of GetRecordIndexOfItem(). With the first record
// at 20, record 23 is slot 3 when calculating down; when calculating up, record 17 is slot 3 and
// record 23 gives -3, which is rejected.
TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::GetRealItemByRecord(TcxCustomGridRecord* ARecord,
                                                                              Integer ARecordIndex) {
    if (!ARecord) return nullptr;
    const Integer First = FViewInfo->GetFirstRecordIndex();
    const Integer Position = FViewInfo->GetCalculateDown() ? ARecordIndex - First : First - ARecordIndex;
    // Every negative position lies before the records on screen.
    if (Position < 0 || Position >= GetCount()) return nullptr;
    TcxCustomGridRecordViewInfo* Item = GetItemRaw(Position);
    // The slot may still show another record than the one asked for, so the record itself is
    // compared and not just its index.
    return Item && Item->GetGridRecord() == ARecord ? GetRealItem(Item) : nullptr;
}

// Returns nullptr for an index out of range, for an empty slot and for an item whose record is
// gone. Code that walks the slots must expect gaps before the end of the list.
TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::GetItemRaw(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= GetCount()) return nullptr;
    TcxCustomGridRecordViewInfo* Item = FItems[static_cast<std::size_t>(AIndex)];
    return Item && Item->GetGridRecord() ? Item : nullptr;
}

// Compares pointers only, so an item whose record is gone is still found. Passing nullptr finds
// the first empty slot, if there is one.
Integer TcxCustomGridRecordsViewInfo::IndexOf(const TcxCustomGridRecordViewInfo* AItem) const {
    auto It = std::find(FItems.begin(), FItems.end(), AItem);
    return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

// Builds the item for a slot without storing it, so the caller must put it into FItems, which then
// owns it. The result is nullptr when no record belongs to the slot or the record names no view
// info class.
TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::CreateItem(Integer AIndex) {
    const Integer RecordIndex = GetRecordIndexOfItem(AIndex);
    TcxCustomGridRecord* Record = GetGridView()->GetViewData()->GetRecordByIndex(RecordIndex);
    if (!Record) return nullptr;
    TcxCustomGridRecordViewInfoClass C = Record->GetViewInfoClass();
    return C ? C->Create(this, Record) : nullptr;
}

// Grows the list by one item at a time. With 4 items, indexes 0 to 3 return what is there, 4
// creates and appends the next one, and 5 gives nullptr. Callers therefore have to ask in
// ascending order. When creation fails, nothing is appended.
TcxCustomGridRecordViewInfo* TcxCustomGridRecordsViewInfo::GetItem(Integer AIndex) {
    if (AIndex < 0 || AIndex > GetCount()) return nullptr;
    if (AIndex < GetCount()) return GetItemRaw(AIndex);
    if (AIndex >= GetMaxItemCount()) return nullptr;
    TcxCustomGridRecordViewInfo* Item = CreateItem(AIndex);
    if (Item) FItems.push_back(Item);
    return Item;
}

Integer TcxCustomGridRecordsViewInfo::GetRecordIndexOfItem(Integer AIndex) {
    const Integer First = FViewInfo->GetFirstRecordIndex();
    return FViewInfo->GetCalculateDown() ? First + AIndex : First - AIndex;
}

// Tells how many records exist from the first one onward in the direction of calculation. With 100
// records and the first at 93, that is 7 going down (93 to 99) and 94 going up (93 to 0). A first
// index past the end gives 0 instead of a negative count.
Integer TcxCustomGridRecordsViewInfo::GetMaxItemCount() {
    const Integer First = FViewInfo->GetFirstRecordIndex();
    const Integer Count = GetGridView()->GetViewData()->GetRecordCount();
    if (First == -1 || Count == 0) return 0;
    return std::max(FViewInfo->GetCalculateDown() ? Count - First : First + 1, 0);
}

void TcxCustomGridRecordsViewInfo::MainCalculate() {
    BeforeCalculate();
    Calculate();
    AfterCalculate();
}

// Shifts the slots by ADelta and creates items only for the slots that fall vacant.
// GetFirstRecordIndex() must already give the new first record, since CreateItem() and
// GetMaxItemCount() count from it. With 10 items and a delta of 3, items 0 to 2 are deleted, 3 to
// 9 move to slots 0 to 6, and slots 7 to 9 are filled anew. A delta of -3 deletes items 7 to 9 and
// fills slots 0 to 2.
void TcxCustomGridRecordsViewInfo::OffsetRecords(Integer ADelta) {
    FOffsetDistance = 0;
    if (ADelta == 0) return;
    const Integer Delta = std::abs(ADelta);
    const Integer Count = GetCount();
    const Integer Kept = std::max(Count - Delta, 0);
    // Measured while the leaving items are still in the list, because the loop below deletes them.
    if (ADelta > 0) FOffsetDistance = GetItemsOffset(ADelta);
    // The ones that leave the screen go; the rest move in the list.
    std::vector<TcxCustomGridRecordViewInfo*> Moved(static_cast<std::size_t>(Count), nullptr);
    for (Integer I = 0; I < Count; ++I) {
        TcxCustomGridRecordViewInfo* Item = FItems[static_cast<std::size_t>(I)];
        const Integer To = ADelta > 0 ? I - Delta : I + Delta;
        if (To < 0 || To >= Count)
            delete Item;
        else
            Moved[static_cast<std::size_t>(To)] = Item;
    }
    FItems = std::move(Moved);
    if (ADelta > 0)
        for (Integer I = 0; I < Kept; ++I)
            if (GetItemRaw(I)) OffsetItem(I, FOffsetDistance);
    // Near the end there may be fewer records than slots. Scrolling 10 slots from record 90 to 93
    // of 100 leaves 7 records, so slots 7 to 9 are cut off before the filling loop reaches them.
    const Integer Max = GetMaxItemCount();
    if (GetCount() > Max) {
        for (Integer I = Max; I < GetCount(); ++I) delete FItems[static_cast<std::size_t>(I)];
        FItems.resize(static_cast<std::size_t>(Max));
    }
    // For a delta larger than the list this goes negative. The loop then starts at 0 and still
    // ends at the old count, so every remaining slot is filled.
    const Integer FirstVacant = ADelta > 0 ? Count - Delta : 0;
    for (Integer I = std::max(FirstVacant, 0); I < FirstVacant + Delta && I < GetCount(); ++I) {
        if (FItems[static_cast<std::size_t>(I)]) continue;
        TcxCustomGridRecordViewInfo* Item = CreateItem(I);
        FItems[static_cast<std::size_t>(I)] = Item;
        if (Item) Item->Calculate(GetItemLeftBound(I), GetItemTopBound(I));
    }
    // Upward, the distance is taken only now: before the filling loop the first slots were empty.
    // The kept items, which start at slot Delta, are moved last.
    if (ADelta < 0) {
        FOffsetDistance = GetItemsOffset(ADelta);
        for (Integer I = Delta; I < Delta + Kept && I < GetCount(); ++I)
            if (GetItemRaw(I)) OffsetItem(I, FOffsetDistance);
    }
    CalculateVisibleCount();
    // Picks up items that moved along without having a calculated layout, since painting and hit
    // testing skip those.
    for (Integer I = 0; I < GetCount(); ++I) {
        TcxCustomGridRecordViewInfo* Item = GetItemRaw(I);
        if (Item && !Item->GetIsCalculated()) Item->Calculate(GetItemLeftBound(I), GetItemTopBound(I));
    }
}

// Moves only the bounds of the whole area; the items are not touched.
void TcxCustomGridRecordsViewInfo::Offset(Integer ADX, Integer ADY) { OffsetRect(&FBounds, ADX, ADY); }

TcxCustomGridRecordsPainterClass TcxCustomGridRecordsViewInfo::GetPainterClass() {
    return TcxCustomGridRecordsPainter::ClassRef();
}

// The painter lives for a single call and is freed on return.
void TcxCustomGridRecordsViewInfo::Paint(TcxCanvas* ACanvas) {
    std::unique_ptr<TcxCustomGridRecordsPainter> Painter(GetPainterClass()->Create(ACanvas, this));
    Painter->Paint();
}

void TcxCustomGridRecordsPainter::Paint() {
    for (Integer I = 0; I < FViewInfo->GetCount(); ++I) {
        TcxCustomGridRecordViewInfo* Item = FViewInfo->GetItemRaw(I);
        // Records a refresh freed are skipped until the queued relayout.
        if (Item && Item->GetGridRecord() && Item->GetIsCalculated()) Item->Paint(FCanvas);
    }
}

// --- table view info --------------------------------------------------------------

TcxCustomGridTableViewInfo::~TcxCustomGridTableViewInfo() {
    FreeAndNil(FRecordsViewInfo);
    FreeAndNil(FNavigatorSiteViewInfo);
}

TcxCustomGridTableView* TcxCustomGridTableViewInfo::GetTableView() const {
    return static_cast<TcxCustomGridTableView*>(GetGridView());
}

// The navigator may already exist here, because DestroyViewInfos() keeps it when the view infos
// are merely recreated. The site and the records view info are made anew each time.
void TcxCustomGridTableViewInfo::CreateViewInfos() {
    TcxCustomGridViewInfo::CreateViewInfos();
    FNavigatorSiteViewInfo = GetNavigatorSiteViewInfoClass()->Create(this);
    if (!FNavigatorViewInfo) FNavigatorViewInfo.reset(GetNavigatorViewInfoClass()->Create(&FNavigatorOwner));
    FRecordsViewInfo = GetRecordsViewInfoClass()->Create(this);
}

// Frees the parts of this class before the base class tears down its own. Only a final destruction
// drops the navigator.
void TcxCustomGridTableViewInfo::DestroyViewInfos(bool AIsRecreating) {
    FreeAndNil(FRecordsViewInfo);
    if (!AIsRecreating) FNavigatorViewInfo.reset();
    FreeAndNil(FNavigatorSiteViewInfo);
    TcxCustomGridViewInfo::DestroyViewInfos(AIsRecreating);
}

void TcxCustomGridTableViewInfo::BeforeCalculating() {
    TcxCustomGridViewInfo::BeforeCalculating();
    CalculateExpandButtonParams();
}

// The indent of a level is the button with a margin of 3 on both sides: a button of 9 gives 15.
// Without a painter the button counts as 0 and the indent is 6.
void TcxCustomGridTableViewInfo::CalculateExpandButtonParams() {
    FExpandButtonOffset = 3;
    FLevelIndent = GetExpandButtonSize() + 2 * FExpandButtonOffset;
}

Integer TcxCustomGridTableViewInfo::GetExpandButtonSize() {
    TcxLookAndFeelPainterClass P = GetLookAndFeelPainter();
    return P ? P->GetExpandButtonSize() : 0;
}

// The navigator takes two passes. With the width at 0, the site bounds supply only the height,
// taken from the scroll bar. CalculateSize() then fills in the width through its reference
// arguments, and the second GetNavigatorSiteBounds() call gives the final rectangle. Button states
// are updated once the site is in place.
void TcxCustomGridTableViewInfo::Calculate() {
    if (FRecordsViewInfo) FRecordsViewInfo->MainCalculate();
    TcxCustomGridViewInfo::Calculate();
    if (GetNavigatorVisible()) {
        TRect R{};
        FNavigatorSize.cx = 0;
        GetNavigatorSiteBounds(R);
        FNavigatorSize.cy = R.Height();
        if (FNavigatorViewInfo) FNavigatorViewInfo->CalculateSize(FNavigatorSize.cx, FNavigatorSize.cy);
        GetNavigatorSiteBounds(R);
        if (FNavigatorSiteViewInfo) FNavigatorSiteViewInfo->Calculate(R.Left, R.Top, R.Width(), R.Height());
        if (FNavigatorViewInfo) FNavigatorViewInfo->UpdateButtons();
    }
}

TcxNavigatorViewInfoClass TcxCustomGridTableViewInfo::GetNavigatorViewInfoClass() {
    return TcxNavigatorViewInfo::ClassRef();
}

TcxNavigatorSiteViewInfoClass TcxCustomGridTableViewInfo::GetNavigatorSiteViewInfoClass() {
    return TcxNavigatorSiteViewInfo::ClassRef();
}

void TcxCustomGridTableViewInfo::AfterCalculating() {
    TcxCustomGridViewInfo::AfterCalculating();
    TcxCustomGridTableController* C = GetTableView()->GetController();
    if (GetAllowControllerCheck()) C->RecheckTopRecordIndex();
}

// -1 means that no override is set. With an override, the view info lays out records from a
// position other than the controller's top record, so it counts as internal use.
bool TcxCustomGridTableViewInfo::IsInternalUse() {
    return TcxCustomGridViewInfo::IsInternalUse() || FFirstRecordIndexOverride != -1;
}

// An internal pass must not make AfterCalculating() recheck the controller's top record, as its
// layout may start from a different record.
bool TcxCustomGridTableViewInfo::GetAllowControllerCheck() {
    return FAllowControllerCheck && !IsInternalUseInChain();
}

Integer TcxCustomGridTableViewInfo::GetFirstRecordIndex() {
    return FFirstRecordIndexOverride != -1 ? FFirstRecordIndexOverride
                                           : GetTableView()->GetController()->GetTopRecordIndex();
}

Integer TcxCustomGridTableViewInfo::GetNavigatorOffset() {
    return GetTableView()->GetOptionsView()->GetNavigatorOffset();
}

bool TcxCustomGridTableViewInfo::GetNavigatorVisible() { return GetTableView()->GetOptionsView()->GetNavigator(); }

// The site ends where the scroll bar begins and takes its height. If AdjustHScrollBarBounds()
// moved the bar from 0 to 170, for an offset of 50 and a navigator 120 wide, the site spans 0 to
// 170 and GetNavigatorRect() gives 0 to 120. Without a site control or a visible navigator the
// rectangle is empty.
void TcxCustomGridTableViewInfo::GetNavigatorSiteBounds(TRect& R) {
    TcxGridSite* Site = GetSiteControl();
    R = TRect{};
    if (!Site || !GetNavigatorVisible()) return;
    const TRect Bar = Site->GetHScrollBarBounds();
    R.Top = Bar.Top;
    R.Bottom = Bar.Bottom;
    R.Right = Bar.Left;
    R.Left = R.Right - (GetNavigatorOffset() + FNavigatorSize.cx);
}

void TcxCustomGridTableViewInfo::GetNavigatorRect(TRect& R) {
    GetNavigatorSiteBounds(R);
    R.Right -= GetNavigatorOffset();
}

void TcxCustomGridTableViewInfo::AdjustHScrollBarBounds(TRect& R) {
    TcxCustomGridViewInfo::AdjustHScrollBarBounds(R);
    if (!GetNavigatorVisible()) return;
    // For a bar 17 high the limit is 51. Only Right is changed, so the Left edge that
    // GetNavigatorSiteBounds() relies on stays valid.
    R.Left += GetNavigatorOffset() + FNavigatorSize.cx;
    // What the navigator leaves of a narrow grid may be too little for the
    // bar's two arrows and a thumb: such a sliver is not shown at all.
    if (R.Width() < 3 * R.Height()) R.Right = R.Left;
}

void TcxCustomGridTableViewInfo::ResetIncSearchCell() {
    if (FRecordsViewInfo) FRecordsViewInfo->ResetIncSearchCell();
}

void TcxCustomGridTableViewInfo::OffsetRecords(Integer ADelta) { FRecordsViewInfo->OffsetRecords(ADelta); }

void TcxCustomGridTableViewInfo::OffsetView(Integer ADX, Integer ADY) { FRecordsViewInfo->Offset(ADX, ADY); }

bool TcxCustomGridTableViewInfo::CanOffsetRecords(Integer ADelta) {
    return FRecordsViewInfo && FRecordsViewInfo->CanOffset(ADelta);
}

// Falls back to a full recalculation when the view or the records can't be shifted. Otherwise it
// brackets the shift with the controller calls itself, as MainCalculate() is not run. A record
// delta takes precedence, and the pixel offsets are then not applied.
void TcxCustomGridTableViewInfo::Scroll(Integer ARecordDelta, Integer ADX, Integer ADY) {
    TcxCustomGridTableController* C = GetTableView()->GetController();
    if (!CanOffsetView(ARecordDelta, ADX, ADY) || (ARecordDelta != 0 && !CanOffsetRecords(ARecordDelta))) {
        Recalculate();
        return;
    }
    C->BeforeLayout();
    // The cached cell belongs to a record item that OffsetRecords() may delete, so it has to be
    // forgotten first.
    ResetIncSearchCell();
    if (ARecordDelta != 0)
        OffsetRecords(ARecordDelta);
    else
        OffsetView(ADX, ADY);
    C->AfterLayout();
}

// Records are asked only for points inside the client area, then the navigator site if it is
// visible and calculated. The base class answers for whatever remains.
TcxCustomGridHitTest* TcxCustomGridTableViewInfo::GetHitTest(TPoint P) {
    TRect Client{};
    GetClientBounds(Client);
    if (PtInRect(&Client, P) && FRecordsViewInfo)
        if (TcxCustomGridHitTest* H = FRecordsViewInfo->GetHitTest(P)) return H;
    if (FNavigatorSiteViewInfo && FNavigatorSiteViewInfo->GetVisible() && FNavigatorSiteViewInfo->GetCalculated())
        if (TcxCustomGridHitTest* H = FNavigatorSiteViewInfo->GetHitTest(P)) return H;
    return TcxCustomGridViewInfo::GetHitTest(P);
}

void TcxCustomGridTableViewInfo::ControlFocusChanged() {
    TcxCustomGridViewInfo::ControlFocusChanged();
    if (FRecordsViewInfo) FRecordsViewInfo->ControlFocusChanged();
}

void TcxCustomGridTableViewInfo::UpdateSiteVisibility(bool AVisible) {
    TcxCustomGridViewInfo::UpdateSiteVisibility(AVisible);
    if (FRecordsViewInfo) FRecordsViewInfo->VisibilityChanged(AVisible);
}

// Measures the navigator afresh, starting from width 0 as Calculate() does. An unchanged size
// needs only a repaint, a different one a new layout. The new size is not stored here; the
// layout's own Calculate() sets FNavigatorSize.
void TcxCustomGridTableViewInfo::UpdateNavigatorSize() {
    if (GetTableView()->IsPattern()) return;
    if (!FNavigatorViewInfo) {
        GetTableView()->LayoutChanged();
        return;
    }
    FNavigatorViewInfo->MakeDirty();
    const TSize Old = FNavigatorSize;
    Integer W = 0, H = FNavigatorSize.cy;
    FNavigatorViewInfo->CalculateSize(W, H);
    if (W == Old.cx && H == Old.cy)
        GetTableView()->ViewChanged();
    else
        GetTableView()->LayoutChanged();
}

HRESULT TcxCustomGridTableViewInfo::QueryInterface(const TGUID& IID, void** Obj) {
    if (IID == IcxNavigatorOwner::IID()) {
        *Obj = static_cast<IcxNavigatorOwner*>(&FNavigatorOwner);
        return S_OK;
    }
    return TcxCustomGridViewInfo::QueryInterface(IID, Obj);
}

// --- navigator site ------------------------------------------------------------------

TcxNavigatorSiteViewInfo::TcxNavigatorSiteViewInfo(TcxCustomGridTableViewInfo* AViewInfo)
    : TcxCustomGridViewCellViewInfo(AViewInfo) {}

TcxCustomGridTableViewInfo* TcxNavigatorSiteViewInfo::GetTableViewInfo() const {
    return static_cast<TcxCustomGridTableViewInfo*>(GetGridViewInfo());
}

// Includes the gap between navigator and scroll bar, matching the width that
// GetNavigatorSiteBounds() computes.
Integer TcxNavigatorSiteViewInfo::CalculateWidth() {
    return GetTableViewInfo()->GetNavigatorOffset() + GetTableViewInfo()->GetNavigatorSize().cx;
}

TcxCustomGridHitTestClass TcxNavigatorSiteViewInfo::GetHitTestClass() { return TcxGridNavigatorHitTest::ClassRef(); }

TcxCustomGridCellPainterClass TcxNavigatorSiteViewInfo::GetPainterClass() { return TcxNavigatorSitePainter::ClassRef(); }

bool TcxNavigatorSiteViewInfo::GetVisible() { return GetTableViewInfo()->GetNavigatorVisible(); }

// The left button is handed to the navigator and never reaches the base class. Capturing the mouse
// keeps the site receiving moves and the release when the pointer leaves it; MouseUp() ends the
// capture.
bool TcxNavigatorSiteViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) {
    TcxNavigatorViewInfo* N = GetTableViewInfo()->GetNavigatorViewInfo();
    if (!N || AButton != mbLeft) return TcxCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    SetMouseCapture(true);
    N->MouseDown(AHitTest->Pos.X, AHitTest->Pos.Y);
    return true;
}

bool TcxNavigatorSiteViewInfo::MouseMove(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
    const bool Result = TcxCustomGridViewCellViewInfo::MouseMove(AHitTest, AShift);
    if (TcxNavigatorViewInfo* N = GetTableViewInfo()->GetNavigatorViewInfo()) N->MouseMove(AHitTest->Pos.X, AHitTest->Pos.Y);
    return Result;
}

bool TcxNavigatorSiteViewInfo::MouseUp(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) {
    (void)AHitTest, (void)AShift;
    TcxNavigatorViewInfo* N = GetTableViewInfo()->GetNavigatorViewInfo();
    if (!N || AButton != mbLeft) return false;
    // The capture is released before the navigator reacts, so whatever the button triggers runs
    // without it.
    SetMouseCapture(false);
    N->MouseUp();
    return true;
}

// During a press the navigator keeps its state, because the captured mouse still reports to this
// cell. Otherwise (-1, -1) stands for a pointer that is over no button.
void TcxNavigatorSiteViewInfo::MouseLeave() {
    TcxCustomGridViewCellViewInfo::MouseLeave();
    if (HasMouseCapture()) return;
    if (TcxNavigatorViewInfo* N = GetTableViewInfo()->GetNavigatorViewInfo()) N->MouseMove(-1, -1);
}

// --- navigator owner ---------------------------------------------------------------

TcxGridTableNavigatorOwner::TcxGridTableNavigatorOwner(TcxCustomGridTableViewInfo* AViewInfo)
    : TAggregatedObject(AViewInfo), FViewInfo(AViewInfo) {}

void TcxGridTableNavigatorOwner::GetBounds(TRect& R) { FViewInfo->GetNavigatorRect(R); }

TcxNavigatorControlButtons* TcxGridTableNavigatorOwner::GetButtons() {
    return FViewInfo->GetTableView()->GetNavigatorButtons();
}

TCanvas* TcxGridTableNavigatorOwner::GetCanvas() {
    TcxGridSite* Site = FViewInfo->GetSiteControl();
    return Site ? Site->GetCanvas()->GetCanvas() : nullptr;
}

TWinControl* TcxGridTableNavigatorOwner::GetControl() { return FViewInfo->GetSiteControl(); }

TcxLookAndFeel* TcxGridTableNavigatorOwner::GetLookAndFeel() {
    TcxCustomGrid* Grid = FViewInfo->GetTableView()->GetControl();
    return Grid ? Grid->GetLookAndFeel() : nullptr;
}

TComponent* TcxGridTableNavigatorOwner::GetOwnerComponent() { return FViewInfo->GetTableView(); }

bool TcxGridTableNavigatorOwner::GetShowHint() {
    return FViewInfo->GetTableView()->GetOptionsBehavior()->GetNavigatorHints();
}

// Changes that can affect the size go through here and may cause a new layout;
// RefreshButtonStates() updates only which buttons are enabled.
void TcxGridTableNavigatorOwner::RefreshLayout() { FViewInfo->UpdateNavigatorSize(); }

void TcxGridTableNavigatorOwner::RefreshButtonStates() {
    if (TcxNavigatorViewInfo* N = FViewInfo->GetNavigatorViewInfo()) N->UpdateButtonsEnabled();
}

// --- cache -----------------------------------------------------------------------------

void TcxCustomGridTableViewInfoCacheItem::DropValues(bool APreserveMasterValues) {
    TcxCustomGridViewInfoCacheItem::DropValues(APreserveMasterValues);
    Unassign();
}

// The flag, not the value, marks the height as known, so 0 can be stored too.
void TcxCustomGridTableViewInfoCacheItem::SetHeight(Integer Value) {
    FHeight = Value;
    FIsHeightAssigned = true;
}

// --- painter -----------------------------------------------------------------------------

TcxCustomGridTableViewInfo* TcxCustomGridTablePainter::GetTableViewInfo() const {
    return static_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
}

// Copying pixels would drag a background bitmap along with the records, so a bitmap on either the
// view or the records rules it out.
bool TcxCustomGridTablePainter::CanScrollByCopy(Integer) {
    TcxCustomGridTableViewInfo* VI = GetTableViewInfo();
    return !VI->GetBackgroundBitmap() &&
           !(VI->GetRecordsViewInfo() && VI->GetRecordsViewInfo()->GetBackgroundBitmap());
}

void TcxCustomGridTablePainter::BeforePaint() {
    TcxCustomGridPainter::BeforePaint();
    DrawNavigator();
}

// The navigator paints before its site cell, and neither paints until the site has been
// calculated.
void TcxCustomGridTablePainter::DrawNavigator() {
    TcxNavigatorSiteViewInfo* Site = GetTableViewInfo()->GetNavigatorSiteViewInfo();
    if (!Site || !Site->GetVisible() || !Site->GetCalculated()) return;
    if (TcxNavigatorViewInfo* N = GetTableViewInfo()->GetNavigatorViewInfo()) N->PaintNavigator();
    Site->Paint(GetCanvas());
}

void TcxCustomGridTablePainter::DrawRecords() {
    if (TcxCustomGridRecordsViewInfo* R = GetTableViewInfo()->GetRecordsViewInfo()) R->Paint(GetCanvas());
}

// Repaints the whole view instead of copying pixels, and so does ScrollView().
void TcxCustomGridTablePainter::ScrollRecords(Integer) { InvalidateView(); }

void TcxCustomGridTablePainter::ScrollView(Integer, Integer) { InvalidateView(); }

// Without a window handle there is nothing on screen to update. The distance matters to the copy
// check only when scrolling by records; pixel scrolling passes 0.
void TcxCustomGridTablePainter::ScrollPixels(Integer ADistance, Integer ADX, Integer ADY, bool AByRecords) {
    TcxGridSite* Site = GetGridView()->GetSite();
    if (!Site || !Site->HandleAllocated()) return;
    if (!CanScrollByCopy(AByRecords ? ADistance : 0)) {
        InvalidateView();
    } else if (AByRecords) {
        ScrollRecords(ADistance);
    } else {
        ScrollView(ADX, ADY);
    }
}
