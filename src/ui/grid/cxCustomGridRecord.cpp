/*
 * Keeps record objects for some of the data controller's rows, and lays out, hit tests, updates
 * and paints them. The view data makes a record at the first GetRecord for its row, and Refresh
 * frees them again, so a record pointer must not be kept across a refresh. A record and the view
 * info linked to it point at each other, and whichever is destroyed first clears the other's
 * pointer. Keys and mouse presses reach the record, which passes focus, selection and editing on
 * to the controllers. Invalidate hands the view a change object, whose Execute later recalculates
 * the row and reports the rectangle to redraw.
 */
#include "ui/grid/cxCustomGridRecord.h"

#include "platform/rtl/AssertIndex.h"
#include "ui/data/cxDataControllerGroups.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGrid.h"

#include <algorithm>
#include <memory>

// --- record ------------------------------------------------------------------

TcxCustomGridRecord::TcxCustomGridRecord(TcxCustomGridTableViewData* AViewData, Integer AIndex,
                                         const TcxRowInfo& ARecordInfo)
    : FIndex(AIndex), FRecordInfo(ARecordInfo), FViewData(AViewData) {}

TcxCustomGridRecord::~TcxCustomGridRecord() {
    // The view info can outlive the record; once told, it holds null and its methods take their
    // branch for no record.
    if (FViewInfo) FViewInfo->RecordDestroyed();
}

TcxCustomGridTableView* TcxCustomGridRecord::GetGridView() const { return FViewData->GetTableView(); }

TcxCustomDataController* TcxCustomGridRecord::GetDataController() const { return GetGridView()->GetDataController(); }

TcxCustomGridTableController* TcxCustomGridRecord::GetController() const { return GetGridView()->GetController(); }

bool TcxCustomGridRecord::GetDrawFocused() { return GetGridView()->DrawRecordFocused(this); }

bool TcxCustomGridRecord::GetDrawSelected() { return GetGridView()->DrawRecordSelected(this); }

// The new item record has index -1, so it counts as last just when the list is empty.
bool TcxCustomGridRecord::GetIsLast() { return FIndex + 1 == FViewData->GetRecordCount(); }

// Walks back to the nearest row of a lower level. With levels 0, 1, 2, 2 the last row passes its
// sibling in row 2 and answers row 1. GetRecord makes the record objects of the rows passed on the
// way. A row of level 0 has its parent in another view, the master record, if this view is a
// detail.
TcxCustomGridRecord* TcxCustomGridRecord::GetParentRecord() {
    if (GetLevel() == 0) return GetGridView()->IsDetail() ? GetGridView()->GetMasterRecord() : nullptr;
    for (Integer I = FIndex - 1; I >= 0; --I) {
        TcxCustomGridRecord* R = FViewData->GetRecord(I);
        if (R->GetLevel() < GetLevel()) return R;
    }
    return nullptr;
}

bool TcxCustomGridRecord::GetSelected() {
    // The new item row is not among the controller's rows, so its focus flag stands in for
    // selection.
    if (GetIsNewItemRecord()) return GetDataController()->GetNewItemRowFocused();
    return FIndex >= 0 && FIndex < GetDataController()->GetRowCount() && GetDataController()->IsRowSelected(FIndex);
}

void TcxCustomGridRecord::SetSelected(bool Value) {
    if (GetIsNewItemRecord()) {
        if (GetDataController()->GetNewItemRowFocused() != Value) GetDataController()->SetNewItemRowFocused(Value);
        return;
    }
    GetController()->ChangeRowSelection(FIndex, Value);
}

bool TcxCustomGridRecord::GetVisible() {
    if (GetIsNewItemRecord()) return true;
    if (!FViewInfo) return false;
    // The link serves to reach the records view info; the row itself is looked up there by record
    // and index, and may be absent.
    TcxCustomGridRecordViewInfo* VI = FViewInfo->GetRecordsViewInfo()->GetRealItemByRecord(this, FIndex);
    return VI && VI->GetVisible();
}

Integer TcxCustomGridRecord::GetRowIndexForData() { return FIndex; }

AnsiString TcxCustomGridRecord::GetDisplayText(Integer AItemIndex) {
    const Integer Item = MapItemIndex(AItemIndex);
    AnsiString Text;
    // The text stays empty for a negative mapped item or a record index out of range. The view's
    // DoGetDisplayText is called in either case, and with the item index as the caller gave it,
    // not the mapped one.
    if (Item >= 0 && GetHasValidRecordIndex()) Text = GetDataController()->GetDisplayText(GetRecordIndex(), Item);
    GetGridView()->DoGetDisplayText(this, AItemIndex, Text);
    return Text;
}

Integer TcxCustomGridRecord::GetValueCount() { return GetDataController()->GetItemCount(); }

Variant TcxCustomGridRecord::GetValue(Integer AItemIndex) {
    const Integer Item = MapItemIndex(AItemIndex);
    if (Item < 0 || !GetHasValidRecordIndex()) return Null();
    return GetDataController()->GetValue(GetRecordIndex(), Item);
}

// The index travels with the pointer so that Execute can find the row later. A null AItem stands
// for the whole record.
void TcxCustomGridRecord::Invalidate(TcxCustomGridTableItem* AItem) {
    GetGridView()->Changed(new TcxGridRecordChange(GetGridView(), this, FIndex, AItem));
}

bool TcxCustomGridRecord::GetFocused() { return GetController()->GetFocusedRecord() == this; }

// Taking the focus away acts only if this record has it, so a late SetFocused(false) cannot
// unfocus another record.
void TcxCustomGridRecord::SetFocused(bool Value) {
    if (Value)
        GetController()->SetFocusedRecord(this);
    else if (GetFocused())
        GetController()->SetFocusedRecord(nullptr);
}

bool TcxCustomGridRecord::GetIsNewItemRecord() { return FViewData->GetNewItemRecord() == this; }

bool TcxCustomGridRecord::GetIsEditing() { return FViewData->GetEditingRecord() == this; }

bool TcxCustomGridRecord::GetIsDragHighlighted() { return GetController()->GetDragHighlightedRecord() == this; }

// Tested against the controller's present count, since the stored record info may date from before
// records were removed.
bool TcxCustomGridRecord::GetHasValidRecordIndex() {
    return GetRecordIndex() >= 0 && GetRecordIndex() < GetDataController()->GetRecordCount();
}

void TcxCustomGridRecord::SetExpanded(bool Value) {
    if (Value == GetExpanded()) return;
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

void TcxCustomGridRecord::Expand(bool ARecurse) {
    if (GetExpandable()) DoExpand(ARecurse);
}

void TcxCustomGridRecord::Collapse(bool ARecurse) {
    if (GetExpandable()) DoCollapse(ARecurse);
}

// Looks at the next row alone. For a record of level 2 and offset 0, a next row of level 1 ends
// the level and one of level 2 does not; with offset 1 the next row must be of level 0. The last
// row ends every level.
bool TcxCustomGridRecord::IsLastInLevel(Integer ALevelOffset) {
    if (GetIsLast()) return true;
    return FViewData->GetRecord(FIndex + 1)->GetLevel() < GetLevel() - ALevelOffset;
}

// Takes the row info from the controller again while the object and its index stay. The new item
// record has no row to ask, so its info is built by hand at level 0. A record whose index is past
// the controller's row count keeps its old info.
void TcxCustomGridRecord::RefreshRecordInfo() {
    if (GetIsNewItemRecord() || FIndex < 0) {
        FRecordInfo = TcxRowInfo{};
        FRecordInfo.Expanded = false;
        FRecordInfo.Level = 0;
        FRecordInfo.RecordIndex = GetDataController()->GetNewItemRecordIndex();
        return;
    }
    if (FIndex < GetDataController()->GetRowCount()) FRecordInfo = GetDataController()->GetRowInfo(FIndex);
}

void TcxCustomGridRecord::MakeVisible() { GetController()->MakeRecordVisible(this); }

// Setting AKey to 0 tells the caller that the key was used; a key left as it is can still be acted
// on elsewhere, such as the left arrow on a record that is already collapsed.
void TcxCustomGridRecord::KeyDown(Word& AKey, TShiftState AShift) {
    const bool IsDestroyed = GetIsDestroyedByExpanding();
    switch (AKey) {
    case cxKeyEnter:
    case cxKeyF2:
    case cxKeyProcess: {
        TcxCustomGridTableItem* Item = GetController()->GetFocusedItem();
        const bool ShiftAlone = AShift == TShiftState{ssShift};
        // F2 and cxKeyProcess open the editor without modifiers only; Enter does so with Shift
        // alone as well.
        if (GetHasCells() && Item && (AShift.Empty() || (AKey == cxKeyEnter && ShiftAlone))) {
            Item->SetEditing(true);
            // The item may refuse to edit, and then the key stays unused. cxKeyProcess is passed
            // on even when the editor has opened.
            if (Item->GetEditing() && AKey != cxKeyProcess) AKey = 0;
        }
        return;
    }
    case cxKeyLeft:
        if (GetExpandable() && GetExpanded()) {
            SetExpanded(false);
            // AKey belongs to the caller, so it can still be written if collapsing has freed this
            // record.
            AKey = 0;
        }
        return;
    case cxKeyRight:
        if (GetExpandable() && !GetExpanded()) {
            SetExpanded(true);
            AKey = 0;
        }
        return;
    case cxKeyMultiply:
    case cxKeyAdd:
    case cxKeySubtract: {
        if (!GetExpandable()) return;
        // The key is copied and used up before the expansion, and is used up even if the record is
        // already in the state asked for.
        const Word Key = AKey;
        AKey = 0;
        // A record that expanding frees must not be touched afterwards.
        if (!IsDestroyed) FKeyHandled = true;
        // Multiply opens the record with all below it by asking for recursion; the other two go
        // through SetExpanded, which does nothing when the state is already right.
        if (Key == cxKeyMultiply)
            Expand(true);
        else
            SetExpanded(Key == cxKeyAdd);
        return;
    }
    default:
        return;
    }
}

void TcxCustomGridRecord::KeyPress(char& AKey) {
    // Where char is signed, a byte such as 0xE9 would read as -23 and be dropped as a control
    // code; as unsigned it is 233 and passes.
    const auto C = static_cast<unsigned char>(AKey);
    // Codes below 32 open no editor, except 8, 22 and 24.
    if (C != 8 && C != 22 && C != 24 && C < 32) return;
    if (!GetHasCells() || !GetController()->GetFocusedItem()) return;
    GetController()->GetEditingController()->OpenEditorByKey(nullptr, AKey);
    AKey = '\0';
}

// --- view data -----------------------------------------------------------------------

TcxCustomGridTableViewData::~TcxCustomGridTableViewData() {
    // This leaves the new item record alone, as it is kept outside FRecords, so it is freed
    // separately.
    ClearRecords();
    FreeAndNil(FNewItemRecord);
}

TcxCustomGridTableView* TcxCustomGridTableViewData::GetTableView() const {
    return static_cast<TcxCustomGridTableView*>(GetGridView());
}

// Walks FCreated, which names exactly the rows that have an entry in FRecords. The two are emptied
// together, since the methods here count on them to agree.
void TcxCustomGridTableViewData::ClearRecords() {
    for (Integer I : FCreated)
        FreeAndNil(FRecords[I]);
    FRecords.clear();
    FCreated.clear();
}

void TcxCustomGridTableViewData::ReleaseOutOfViewRecords() {
    TcxCustomGridTableView* View = GetTableView();
    // Queued changes and a drag in progress hold records by address.
    TcxCustomGrid* Grid = View->GetControl();
    if (!Grid || Grid->GetUpdateLockCount() > 0 || Grid->GetChangeCount() > 0 ||
        Grid->GetController()->GetDragOpenInfo() || View->GetController()->GetDragHighlightedRecord() ||
        View->GetController()->IsDragging())
        return;
    // The focused row keeps its record even when it is scrolled out of view.
    const Integer Focused = View->GetDataController()->GetFocusedRowIndex();
    // Every record a laid-out row points at stays, its own link or a shared one.
    std::vector<TcxCustomGridRecord*> Shown;
    if (TcxCustomGridTableViewInfo* VI = View->GetViewInfo(); VI && VI->GetRecordsViewInfo()) {
        TcxCustomGridRecordsViewInfo* Records = VI->GetRecordsViewInfo();
        for (Integer I = 0; I < Records->GetCount(); ++I)
            if (TcxCustomGridRecordViewInfo* Row = Records->GetItemRaw(I)) Shown.push_back(Row->GetGridRecord());
    }
    std::vector<Integer> Kept;
    for (Integer I : FCreated) {
        const auto It = FRecords.find(I);
        TcxCustomGridRecord* R = It->second;
        // A view info that shares a record is not the one the record links to, so GetViewInfo
        // alone would miss it; the search in Shown catches that case. CanReleaseRecord answers
        // false unless a derived class overrides it.
        if (R == FEditingRecord || R->GetViewInfo() || I == Focused || !CanReleaseRecord(R) ||
            std::find(Shown.begin(), Shown.end(), R) != Shown.end()) {
            Kept.push_back(I);
        } else {
            // The entry goes before the object, so the map does not hold the address of a freed
            // record. The loop runs over FCreated, which the erase leaves unchanged.
            FRecords.erase(It);
            delete R;
        }
    }
    // Kept was filled in order, so the rows left stay in the order they were made.
    FCreated.swap(Kept);
}

// The steps depend on their order. The old records go before the new count is set, and
// FindEditingRecord comes after both, because it may make the edited row's record through
// GetRecord, which checks the index against the count. A negative count is taken as 0.
void TcxCustomGridTableViewData::Refresh(Integer ARecordCount) {
    CheckNewItemRecord();
    ClearRecords();
    FRecordCount = std::max(ARecordCount, 0);
    FEditingRecord = FindEditingRecord();
    GetTableView()->SizeChanged();
}

TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecord(Integer AIndex) {
    KELDRO_ASSERT_INDEX(AIndex, FRecordCount);
    if (const auto It = FRecords.find(AIndex); It != FRecords.end()) return It->second;
    const TcxRowInfo Info = GetTableView()->GetDataController()->GetRowInfo(AIndex);
    std::unique_ptr<TcxCustomGridRecord> Made(GetRecordClass(Info)->Create(this, AIndex, Info));
    // Room is made first, so that push_back cannot throw after the map has its entry; otherwise
    // the map could hold a row that FCreated lacks, and ClearRecords would never free it. Until
    // release the unique_ptr owns the record, so it is freed if emplace throws.
    FCreated.reserve(FCreated.size() + 1);
    FRecords.emplace(AIndex, Made.get());
    FCreated.push_back(AIndex);
    return Made.release();
}

// The tolerant form of GetRecord: an index outside the list, such as -1 for no row, gives null.
TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecordByIndex(Integer AIndex) {
    return IsRecordIndexValid(AIndex) ? GetRecord(AIndex) : nullptr;
}

TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecordByRecordIndex(Integer ARecordIndex) {
    TcxCustomDataController* D = GetTableView()->GetDataController();
    // Tested before the range, so the new item's record index need not lie within the controller's
    // count.
    if (FNewItemRecord && ARecordIndex == D->GetNewItemRecordIndex()) return FNewItemRecord;
    if (ARecordIndex < 0 || ARecordIndex >= D->GetRecordCount()) return nullptr;
    // A record index counts the controller's records and a row index the view's list, so it is
    // translated first. A row index outside the list gives null.
    return GetRecordByIndex(D->GetRowIndexByRecordIndex(ARecordIndex, false));
}

TcxCustomGridRecord* TcxCustomGridTableViewData::FindEditingRecord() {
    TcxCustomDataController* D = GetTableView()->GetDataController();
    if (!D->IsEditing()) return nullptr;
    return GetRecordByRecordIndex(D->GetEditingRecordIndex());
}

// Updates the records in place, so pointers to them stay good, unlike Refresh, which makes them
// anew. Rows without a record object are not visited, and the record count is left as it is.
void TcxCustomGridTableViewData::RefreshRecords() {
    if (FNewItemRecord) FNewItemRecord->RefreshRecordInfo();
    for (std::size_t I = 0; I < FCreated.size(); ++I)
        FRecords.at(FCreated[I])->RefreshRecordInfo();
    FEditingRecord = FindEditingRecord();
}

// Drops the old record first, so a view that no longer wants a new item row ends with null. The
// new one gets index -1, which keeps it apart from the rows, and its level and record index come
// from RefreshRecordInfo.
void TcxCustomGridTableViewData::CheckNewItemRecord() {
    FreeAndNil(FNewItemRecord);
    if (!GetHasNewItemRecord()) return;
    FNewItemRecord = GetNewItemRecordClass()->Create(this, -1, TcxRowInfo{});
    FNewItemRecord->RefreshRecordInfo();
}

void TcxCustomGridTableViewData::CollapseAll(bool ARecurse) {
    for (Integer I = GetRecordCount() - 1; I >= 0; --I)
        if (I < GetRecordCount()) GetRecord(I)->Collapse(ARecurse);
}

void TcxCustomGridTableViewData::ExpandAll(bool ARecurse) {
    // The count is read again on every turn, so rows an expansion brings in are visited too: 3
    // rows whose first opens 2 children make 5 turns.
    for (Integer I = 0; I < GetRecordCount(); ++I) GetRecord(I)->Expand(ARecurse);
}

// --- hit tests -----------------------------------------------------------------------

TcxCustomGridRecord* TcxGridRecordHitTest::GetGridRecord() const {
    // The hit test stores an index, not a pointer, so the record is looked up, and made if need
    // be, at each call. An index that has left the list gives null; after a refresh it answers the
    // record now in that row.
    if (!FViewData) return nullptr;
    if (FIsNewItemRecord) return FViewData->GetNewItemRecord();
    return FViewData->GetRecordByIndex(FGridRecordIndex);
}

// Null resets all three fields. The flag is needed because the new item record has index -1, the
// same as no record.
void TcxGridRecordHitTest::SetGridRecord(TcxCustomGridRecord* Value) {
    FViewData = Value ? Value->GetViewData() : nullptr;
    FGridRecordIndex = Value ? Value->GetIndex() : -1;
    FIsNewItemRecord = Value && Value->GetIsNewItemRecord();
}

// --- record view info ---------------------------------------------------------------

TcxCustomGridRecordViewInfo::TcxCustomGridRecordViewInfo(TcxCustomGridRecordsViewInfo* ARecordsViewInfo,
                                                         TcxCustomGridRecord* ARecord)
    : TcxCustomGridViewCellViewInfo(ARecordsViewInfo->GetViewInfo()), FRecordsViewInfo(ARecordsViewInfo),
      FRecord(ARecord) {
    // A record links to one view info, the first made for it. A further one for the same record
    // notes that it shares and leaves the link as it is.
    if (FRecord && FRecord->GetViewInfo())
        FSharesRecordLink = true;
    else if (FRecord)
        FRecord->SetViewInfo(this);
}

TcxCustomGridRecordViewInfo::~TcxCustomGridRecordViewInfo() {
    // A sharing view info must not clear a link that is not its own, and the comparison covers a
    // link that has since been set to another view info.
    if (FRecord && !FSharesRecordLink && FRecord->GetViewInfo() == this) FRecord->SetViewInfo(nullptr);
}

TcxCustomGridTableView* TcxCustomGridRecordViewInfo::GetTableView() const { return FRecordsViewInfo->GetGridView(); }

TcxCanvas* TcxCustomGridRecordViewInfo::GetCanvas() { return FRecordsViewInfo->GetViewInfo()->GetCanvas(); }

TcxCustomGridHitTestClass TcxCustomGridRecordViewInfo::GetHitTestClass() { return TcxGridRecordHitTest::ClassRef(); }

TBitmap* TcxCustomGridRecordViewInfo::GetBackgroundBitmap() { return FRecordsViewInfo->GetBackgroundBitmapField(); }

bool TcxCustomGridRecordViewInfo::GetCellTransparent(TcxCustomGridCellViewInfo*) { return HasBackgroundBitmap(); }

Integer TcxCustomGridRecordViewInfo::GetIndex() const { return FRecordsViewInfo->IndexOf(this); }

bool TcxCustomGridRecordViewInfo::GetVisible() {
    const Integer I = GetIndex();
    // A view info that is not in the list, with a negative index, is not visible.
    return I >= 0 && I < FRecordsViewInfo->GetVisibleCount();
}

bool TcxCustomGridRecordViewInfo::GetFocused() { return FRecord && GetTableView()->DrawRecordFocused(FRecord); }

bool TcxCustomGridRecordViewInfo::GetSelected() {
    // Asked of the view once and kept until the next Calculate, so a change of selection shows
    // after a recalculation.
    if (!FSelectedCalculated) {
        FSelected = FRecord && GetTableView()->DrawRecordSelected(FRecord);
        FSelectedCalculated = true;
    }
    return FSelected;
}

bool TcxCustomGridRecordViewInfo::GetExpanded() {
    // The first answer is kept for the life of this view info; Calculate does not reset it.
    if (!FExpandedCalculated) {
        FExpanded = FRecord && FRecord->GetExpanded();
        FExpandedCalculated = true;
    }
    return FExpanded;
}

TcxCustomGridCellPainterClass TcxCustomGridRecordViewInfo::GetPainterClass() {
    return TcxCustomGridRecordPainter::ClassRef();
}

bool TcxCustomGridRecordViewInfo::GetHideFocusRect() { return GetTableView()->GetOptionsSelection()->GetHideFocusRect(); }

bool TcxCustomGridRecordViewInfo::GetShowFocusRect() { return GetTableView()->GetOptionsSelection()->GetInvertSelect(); }

bool TcxCustomGridRecordViewInfo::CanFocusByHitTest(TcxCustomGridHitTest* AHitTest) {
    return Is<TcxGridRecordHitTest>(AHitTest);
}

TcxCustomGridTableViewInfoCacheItem* TcxCustomGridRecordViewInfo::GetCacheItem() {
    // The cache is indexed by row, so the new item record with its -1 has no item in it.
    if (!FRecord || FRecord->GetIndex() < 0) return nullptr;
    return static_cast<TcxCustomGridTableViewInfoCacheItem*>(GetTableView()->GetViewInfoCache()->GetItem(FRecord->GetIndex()));
}

// The height is calculated once per cache item and then read from it, so laying a row out again
// does not measure it again. Without a cache item it is calculated on every call.
Integer TcxCustomGridRecordViewInfo::GetHeight() {
    TcxCustomGridTableViewInfoCacheItem* Item = GetCacheItem();
    if (!Item) return CalculateHeight();
    if (!Item->GetIsHeightAssigned()) Item->SetHeight(CalculateHeight());
    return Item->GetHeight();
}

// Takes the button's area in ABounds and turns it into the square of the button, centred in
// height. With Left 0, Top 10, Bottom 30, offset 4 and size 9, Left is 4, Right 13, Top (40 - 9) /
// 2 = 15 and Bottom 24.
void TcxCustomGridRecordViewInfo::CalculateExpandButtonBounds(TRect& ABounds) {
    if (IsRectEmpty(&Bounds())) {
        ABounds = TRect{};
        return;
    }
    const Integer Size = FRecordsViewInfo->GetViewInfo()->GetExpandButtonSize();
    ABounds.Left += FRecordsViewInfo->GetViewInfo()->GetExpandButtonOffset();
    ABounds.Right = ABounds.Left + Size;
    ABounds.Top = (ABounds.Top + ABounds.Bottom - Size) / 2;
    ABounds.Bottom = ABounds.Top + Size;
}

void TcxCustomGridRecordViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    FSelectedCalculated = false;
    // The base sets the bounds first, since the expand button is placed from them further down. A
    // negative height asks for the row's own.
    TcxCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight < 0 ? GetHeight() : AHeight);
    FCalculated = true;
    if (FRecord && FRecord->GetExpandable()) {
        GetExpandButtonAreaBounds(FExpandButtonBounds);
        CalculateExpandButtonBounds(FExpandButtonBounds);
    } else {
        FExpandButtonBounds = TRect{};
    }
}

// Lays the record out again at its present corner, with the default width and height, after the
// cached layout has been reset.
void TcxCustomGridRecordViewInfo::Recalculate() {
    BeforeRecalculation();
    Calculate(Bounds().Left, Bounds().Top);
}

void TcxCustomGridRecordViewInfo::BeforeRecalculation() {
    TcxCustomGridViewCellViewInfo::BeforeRecalculation();
    FRecordsViewInfo->ResetForRecalculation();
}

void TcxCustomGridRecordViewInfo::Offset(Integer DX, Integer DY) {
    TcxCustomGridViewCellViewInfo::Offset(DX, DY);
    // The button's bounds are stored in the same coordinates as the record's, so scrolling must
    // move them as well.
    OffsetRect(&FExpandButtonBounds, DX, DY);
}

void TcxCustomGridRecordViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    if (auto* H = dynamic_cast<TcxGridRecordHitTest*>(AHitTest)) H->SetGridRecord(FRecord);
}

TcxCustomGridHitTest* TcxCustomGridRecordViewInfo::GetHitTest(TPoint P) {
    if (FRecord && FRecord->GetExpandable()) {
        TRect Area{};
        GetExpandButtonAreaBounds(Area);
        // Tested ahead of the base, so the button wins over the record. The whole area counts, not
        // just the square that is drawn, so a press beside the button still hits it.
        if (PtInRect(&Area, P)) {
            auto* H = cxGridHitTest<TcxGridExpandButtonHitTest>(P);
            InitHitTest(H);
            return H;
        }
    }
    return TcxCustomGridViewCellViewInfo::GetHitTest(P);
}

void TcxCustomGridRecordViewInfo::GetBoundsForItem(TcxCustomGridTableItem* AItem, TRect& R) {
    if (AItem)
        GetCellBoundsForItem(AItem, R);
    else
        R = Bounds();
}

// Setting the focus can lead to the view being destroyed, and this object with it. The watch sets
// the local View to null in that case, so afterwards only the local is used, no member. The watch
// holds the address of a local variable and must therefore be removed on the exception path too.
bool TcxCustomGridRecordViewInfo::FocusRecord(TcxCustomGridHitTest*, TMouseButton, TShiftState) {
    TcxCustomGridView* View = GetTableView();
    View->AddDestroyWatch(&View);
    try {
        if (FRecord) FRecord->SetFocused(true);
    } catch (...) {
        if (View) View->RemoveDestroyWatch(&View);
        throw;
    }
    if (!View) return false;
    View->RemoveDestroyWatch(&View);
    return true;
}

bool TcxCustomGridRecordViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                            TShiftState AShift) {
    bool Handled = TcxCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    if (!Handled && AButton == mbLeft && Is<TcxGridExpandButtonHitTest>(AHitTest) && FRecord) {
        // Expanding may free the record and this view info, so the method returns at once without
        // reading a member.
        FRecord->SetExpanded(!FRecord->GetExpanded());
        return true;
    }
    // A press the base has handled, the middle button, and hits that are not on a record do not
    // move the focus.
    if (Handled || AButton == mbMiddle || !CanFocusByHitTest(AHitTest)) return Handled;
    if (GetTableView()->GetSite() && GetTableView()->GetSite()->CanFocus())
        return FocusRecord(AHitTest, AButton, AShift);
    return Handled;
}

// --- record changes ---------------------------------------------------------------

bool TcxGridRecordChange::SameAs(TcxCustomGridChange* AChange) {
    if (!TcxCustomGridViewChange::SameAs(AChange)) return false;
    // The cast comes after the base comparison has succeeded.
    auto* C = static_cast<TcxGridRecordChange*>(AChange);
    return C->FRecord == FRecord && C->FRecordIndex == FRecordIndex && C->FItem == FItem;
}

std::size_t TcxGridRecordChange::GetMergeKey() {
    // Changes that are the same by SameAs get the same key, as it is built from parts SameAs
    // compares. The item is left out, so two cells of one row share a key and SameAs tells them
    // apart. A row of -1 wraps round, which unsigned arithmetic allows.
    return TcxCustomGridViewChange::GetMergeKey() * 31 + static_cast<std::size_t>(FRecordIndex);
}

bool TcxGridRecordChange::IsCoveredBy(TcxCustomGridChange* ALaterChange) {
    if (!Is<TcxGridLayoutChange>(ALaterChange) && !Is<TcxGridSizeChange>(ALaterChange) &&
        !Is<TcxGridDataChange>(ALaterChange))
        return false;
    // A relayout of the whole grid names no view and does not cover it.
    return static_cast<TcxCustomGridViewChange*>(ALaterChange)->GetGridView() == GetGridView() && GetGridView();
}

void TcxGridRecordChange::Execute() {
    auto* View = dynamic_cast<TcxCustomGridTableView*>(GetGridView());
    // By now the view may have no layout or the row may have scrolled away; then there is nothing
    // to redraw, and the row is laid out when it next comes into view.
    if (!View || !View->GetViewInfo()) return;
    TcxCustomGridRecordsViewInfo* Records = View->GetViewInfo()->GetRecordsViewInfo();
    TcxCustomGridRecordViewInfo* ViewInfo = Records ? Records->GetRealItemByRecord(FRecord, FRecordIndex) : nullptr;
    if (!ViewInfo) return;
    if (FItem && (FItem->GetVisibleIndex() < 0 || !FItem->IsVisibleForFocus())) return;
    if (!View->HasVisibleSite()) return;
    // Must come before the bounds are read, which would otherwise be those of the old layout.
    ViewInfo->Recalculate();
    TRect R{};
    ViewInfo->GetBoundsForItem(FItem, R);
    View->ViewChanged(R);
}

void TcxGridFocusedRecordChange::Execute() {
    auto* View = dynamic_cast<TcxCustomGridTableView*>(GetGridView());
    if (!View || !View->HasVisibleSite()) return;
    // Scrolls first, so the rows are invalidated in the layout that the new focus has brought
    // about.
    View->GetController()->MakeFocusedRecordVisible();
    TcxCustomGridTableViewData* Data = View->GetViewData();
    // The row that loses the focus and the one that gets it are both redrawn. An index of -1 gives
    // no record and is passed over.
    for (Integer Index : {FPrevFocusedRecordIndex, FFocusedRecordIndex})
        if (TcxCustomGridRecord* R = Data->GetRecordByIndex(Index)) R->Invalidate();
    // The new item record cannot be reached by a row index, so a flag reports its change of focus.
    if (FNewItemRecordFocusingChanged && Data->GetNewItemRecord()) Data->GetNewItemRecord()->Invalidate();
}

// --- table cell view info -------------------------------------------------------------

TcxGridTableCellViewInfo::TcxGridTableCellViewInfo(TcxCustomGridRecordViewInfo* ARecordViewInfo)
    : TcxCustomGridViewCellViewInfo(ARecordViewInfo->GetRecordsViewInfo()->GetViewInfo()),
      FRecordViewInfo(ARecordViewInfo) {}

TcxCustomGridRecord* TcxGridTableCellViewInfo::GetGridRecord() const { return FRecordViewInfo->GetGridRecord(); }

TcxCanvas* TcxGridTableCellViewInfo::GetCanvas() { return FRecordViewInfo->GetCanvas(); }

// The record decides whether this cell lets its bitmap show through; a cell that does not gets a
// null bitmap below.
bool TcxGridTableCellViewInfo::HasBackgroundBitmap() { return FRecordViewInfo->GetCellTransparent(this); }

TBitmap* TcxGridTableCellViewInfo::GetBackgroundBitmap() {
    return HasBackgroundBitmap() ? FRecordViewInfo->GetBackgroundBitmap() : nullptr;
}

TcxCustomGridHitTestClass TcxGridTableCellViewInfo::GetHitTestClass() { return TcxGridRecordHitTest::ClassRef(); }

void TcxGridTableCellViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    if (auto* H = dynamic_cast<TcxGridRecordHitTest*>(AHitTest)) H->SetGridRecord(GetGridRecord());
}

void TcxGridTableCellViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // Cleared before the base runs, so nothing it asks can get the selection of the last layout.
    FSelectedCalculated = false;
    TcxCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
}

bool TcxGridTableCellViewInfo::GetSelected() {
    if (!FSelectedCalculated) {
        // Asks for the single cell, not the record, so cells of one record can differ. The item is
        // null for a cell of the whole record.
        FSelected = FRecordViewInfo->GetTableView()->DrawSelected(GetGridRecord(), GetCellItem(), this, true);
        FSelectedCalculated = true;
    }
    return FSelected;
}

// --- record painter -------------------------------------------------------------------

void TcxCustomGridRecordPainter::BeforePaint() {
    TcxCustomGridRecordViewInfo* VI = GetRecordViewInfo();
    if (VI->GetGridRecord() && VI->GetGridRecord()->GetExpandable()) DrawExpandButton();
    DrawBackground();
}

void TcxCustomGridRecordPainter::DrawBackground() {
    TcxCustomGridRecordViewInfo* VI = GetRecordViewInfo();
    // Without a bitmap the record draws no background of its own.
    if (!VI->HasBackgroundBitmap()) return;
    TRect R{};
    VI->GetBackgroundBitmapBounds(R);
    DrawBackgroundBitmap(GetCanvas(), R);
}

void TcxCustomGridRecordPainter::DrawExpandButton() {
    TcxCustomGridRecordViewInfo* VI = GetRecordViewInfo();
    TcxLookAndFeelPainterClass P = VI->GetRecordsViewInfo()->GetViewInfo()->GetLookAndFeelPainter();
    // Without a look and feel painter no button is drawn.
    if (P) P->DrawTreeExpandButton(GetCanvas(), VI->GetExpandButtonBounds(), VI->GetExpanded(), clDefault);
}

void TcxCustomGridRecordPainter::DrawFocusRect() {
    TcxCustomGridRecordViewInfo* VI = GetRecordViewInfo();
    // Both must hold: the record is drawn focused and the view's options call for the rectangle.
    if (!VI->GetFocused() || !VI->GetShowFocusRect()) return;
    TRect R{};
    VI->GetFocusRectBounds(R);
    VI->GetTableView()->GetPainter()->DrawFocusRect(R, VI->GetHideFocusRect());
}

void TcxCustomGridRecordPainter::AfterPaint() {
    DrawFocusRect();
    // The view's background is not painted under the record.
    GetRecordViewInfo()->GetTableView()->GetPainter()->ExcludeFromBackground(GetViewInfo()->Bounds());
}
