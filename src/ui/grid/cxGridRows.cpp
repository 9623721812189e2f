/*
 * Implements the rows of a table view and the view data that chooses a class for each row from its
 * grouping level and from whether the view is a master. Rows hold little state here: expansion,
 * active detail and grouping are asked of the data controller by record index or row index, and
 * changes are sent back to it. Such a change can rebuild the rows and free the one running the
 * method, so the controller, view and indexes are copied to locals first. Layout classes and
 * expand options come from the view data, which a row reaches by a cast.
 */
#include "ui/grid/cxGridRows.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxDataControllerGroups.h"
#include "ui/data/cxDataRelations.h"
#include "ui/data/cxDataSummary.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridMasterDataRowViewInfo.h"
#include "ui/grid/cxGridTableRows.h"

namespace {

// The cast is unchecked, so these row classes may only be created by view data that is a
// TcxGridViewData.
TcxGridViewData* RowsOf(TcxCustomGridRecord* ARecord) { return static_cast<TcxGridViewData*>(ARecord->GetViewData()); }

// Gives null both for a null view and for a view of another kind, so callers need only one test.
TcxCustomGridTableView* AsTableView(TcxCustomGridView* AView) { return dynamic_cast<TcxCustomGridTableView*>(AView); }

} // namespace

// --- data row ---------------------------------------------------------------

TcxCustomGridRecordViewInfoClass TcxGridDataRow::GetViewInfoClass() { return RowsOf(this)->GetDataRowViewInfoClass(); }

// A getter that can write: if the stored index points to a hidden level, it stores a replacement
// in the controller before returning. Callers must therefore treat it as a possible rebuild of the
// rows. The result is -1 for a row without a valid record index.
Integer TcxGridDataRow::GetActiveDetailIndex() {
    TcxCustomDataController* D = GetDataController();
    if (!GetHasValidRecordIndex()) return -1;
    const Integer RecordIndex = GetRecordIndex();
    TcxCustomGridTableView* View = GetGridView();
    Integer Result = D->GetDetailActiveRelationIndex(RecordIndex);
    TcxGridLevel* Level = View->GetLevel();
    if (Result != -1 && Level && Result < Level->GetCount() && !Level->GetItem(Result)->GetVisible() &&
        !View->GetIsDestroying()) {
        // A hidden level cannot be the active one: the first visible takes
        // over. The change may rebuild the rows, this one included.
        View->BeginUpdate();
        // The guard ends the update when the block is left, even by an exception. It works through
        // the local View, and afterwards only the local Result is read, so nothing touches this
        // row once it may be gone.
        ScopeGuard EndUpdateOnExit([&] { View->EndUpdate(); });
        Result = View->GetFirstDetailLevelIndex();
        D->ChangeDetailActiveRelationIndex(RecordIndex, Result);
    }
    return Result;
}

void TcxGridDataRow::SetActiveDetailIndex(Integer Value) {
    if (!GetHasValidRecordIndex() || GetActiveDetailIndex() == Value) return;
    TcxCustomGridTableView* View = GetGridView();
    TcxGridLevel* Level = View->GetLevel();
    GetDataController()->ChangeDetailActiveRelationIndex(GetRecordIndex(), Value);
    // Value may lie outside the level's items, for instance -1; the grid is then told of a null
    // level.
    if (TcxCustomGrid* Grid = View->GetControl())
        Grid->DoActiveTabChanged(Level && Value >= 0 && Value < Level->GetCount() ? Level->GetItem(Value) : nullptr);
}

// Reading the active detail index may rebuild the rows: what the rest
// needs is taken before.
TcxGridLevel* TcxGridDataRow::GetActiveDetailLevel() {
    TcxGridLevel* Level = GetGridView()->GetLevel();
    const Integer Index = GetActiveDetailIndex();
    return Level && Index >= 0 && Index < Level->GetCount() ? Level->GetItem(Index) : nullptr;
}

TcxCustomGridView* TcxGridDataRow::GetActiveDetailGridView() {
    if (!GetHasValidRecordIndex()) return nullptr;
    TcxCustomDataController* D = GetDataController();
    const Integer RecordIndex = GetRecordIndex();
    const Integer Index = GetActiveDetailIndex();
    if (Index == -1) return nullptr;
    // A link object that is not a grid view comes back as null, just like having no active detail.
    return dynamic_cast<TcxCustomGridView*>(D->GetDetailLinkObject(RecordIndex, Index));
}

bool TcxGridDataRow::GetActiveDetailGridViewExists() {
    if (!GetHasValidRecordIndex()) return false;
    TcxCustomDataController* D = GetDataController();
    const Integer RecordIndex = GetRecordIndex();
    const Integer Index = GetActiveDetailIndex();
    return Index != -1 && D->IsDetailLinkObjectExist(RecordIndex, Index);
}

Integer TcxGridDataRow::GetDetailCount() { return GetDataController()->GetRelations()->GetCount(); }

// --- master row ----------------------------------------------------------------

TcxCustomGridRecordViewInfoClass TcxGridMasterDataRow::GetViewInfoClass() {
    return RowsOf(this)->GetMasterRowViewInfoClass();
}

// Each level is matched to its relation through the level object, since the two lists are searched
// separately; a level without a relation gives a negative index and is skipped. The search stops
// at the first relation that has children.
bool TcxGridMasterDataRow::GetHasChildren() {
    TcxGridLevel* Level = GetGridView()->GetLevel();
    if (!Level || !GetHasValidRecordIndex()) return false;
    TcxCustomDataRelationList* Relations = GetDataController()->GetRelations();
    for (Integer I = 0; I < Level->GetCount(); ++I) {
        const Integer R = Relations->IndexOf(Relations->FindByItem(Level->GetItem(I)));
        if (R >= 0 && GetDataController()->GetDetailHasChildren(GetRecordIndex(), R)) return true;
    }
    return false;
}

// With the empty-details option on, as it is by default, the details are not queried at all. The
// last test keeps an expanded row expandable when its details are empty, so that it can still be
// collapsed.
bool TcxGridMasterDataRow::GetExpandable() {
    return RowsOf(this)->GetExpandButtonsForEmptyDetails() || GetHasChildren() || GetExpanded();
}

bool TcxGridMasterDataRow::GetExpanded() {
    return GetHasValidRecordIndex() && GetDataController()->GetDetailExpanding(GetRecordIndex());
}

bool TcxGridMasterDataRow::GetExpandOnDblClick() {
    return GetExpandable() && RowsOf(this)->GetExpandMasterRowOnDblClick();
}

namespace {

// Every shown table detail view of a master record.
template <typename F> void ForEachDetailTableView(TcxCustomDataController* D, Integer ARecordIndex, F AProc) {
    for (Integer I = 0; I < D->GetRelations()->GetCount(); ++I) {
        // Existence is tested first, so a link object is requested only for relations that already
        // have one for this record.
        if (!D->IsDetailLinkObjectExist(ARecordIndex, I)) continue;
        if (auto* Detail = AsTableView(dynamic_cast<TcxCustomGridView*>(D->GetDetailLinkObject(ARecordIndex, I))))
            AProc(Detail);
    }
}

} // namespace

// Changing the expansion rebuilds the rows and frees this one: what goes on
// after it uses only the controller and the record index taken before.
void TcxGridMasterDataRow::DoExpand(bool ARecurse) {
    TcxCustomDataController* D = GetDataController();
    const Integer RecordIndex = GetRecordIndex();
    if (!D->ChangeDetailExpanding(RecordIndex, true)) return;
    // The state is read again after the change, and the details are expanded only if the record
    // really ended up expanded.
    if (!ARecurse || !D->GetDetailExpanding(RecordIndex)) return;
    ForEachDetailTableView(D, RecordIndex, [](TcxCustomGridTableView* V) { V->GetViewData()->ExpandAll(true); });
}

void TcxGridMasterDataRow::DoCollapse(bool ARecurse) {
    TcxCustomDataController* D = GetDataController();
    const Integer RecordIndex = GetRecordIndex();
    // The order is the reverse of DoExpand: nested rows collapse while this one is still expanded,
    // and its own change comes last. If it is already collapsed, its details are left as they are.
    if (ARecurse && D->GetDetailExpanding(RecordIndex))
        ForEachDetailTableView(D, RecordIndex, [](TcxCustomGridTableView* V) { V->GetViewData()->CollapseAll(true); });
    D->ChangeDetailExpanding(RecordIndex, false);
}

namespace {

TcxCustomGridRecord* FirstFocusable(TcxCustomGridTableViewData* V) {
    for (Integer I = 0; I < V->GetRecordCount(); ++I)
        if (V->GetRecord(I)->CanFocus()) return V->GetRecord(I);
    return nullptr;
}

TcxCustomGridRecord* LastFocusable(TcxCustomGridTableViewData* V) {
    for (Integer I = V->GetRecordCount() - 1; I >= 0; --I)
        if (V->GetRecord(I)->CanFocus()) return V->GetRecord(I);
    return nullptr;
}

} // namespace

// The detail's new-item row comes before its ordinary records and is returned without a CanFocus
// test. A collapsed row, or an active detail that is not a table view, gives null.
TcxCustomGridRecord* TcxGridMasterDataRow::GetFirstFocusableChild() {
    if (!GetExpanded()) return nullptr;
    auto* Detail = AsTableView(GetActiveDetailGridView());
    if (!Detail) return nullptr;
    if (TcxCustomGridRecord* NewItem = Detail->GetViewData()->GetNewItemRecord()) return NewItem;
    return FirstFocusable(Detail->GetViewData());
}

// Here the new-item row is only the fallback for a detail with no focusable record. With
// ARecursive the search goes down through the last records: if the last one is itself expanded and
// its detail ends in a focusable record 4, that record 4 is returned.
TcxCustomGridRecord* TcxGridMasterDataRow::GetLastFocusableChild(bool ARecursive) {
    if (!GetExpanded()) return nullptr;
    auto* Detail = AsTableView(GetActiveDetailGridView());
    if (!Detail) return nullptr;
    TcxCustomGridRecord* Result = LastFocusable(Detail->GetViewData());
    if (!Result) return Detail->GetViewData()->GetNewItemRecord();
    if (ARecursive)
        if (TcxCustomGridRecord* Child = Result->GetLastFocusableChild(true)) return Child;
    return Result;
}

// --- group row ------------------------------------------------------------------

TcxCustomGridRecordViewInfoClass TcxGridGroupRow::GetViewInfoClass() {
    return RowsOf(this)->GetGroupRowViewInfoClass();
}

// With two grouping items, rows at levels 0 and 1 are parents and those at level 2 are not.
bool TcxGridGroupRow::GetIsParent() {
    return GetLevel() < GetDataController()->GetGroups()->GetGroupingItemCount();
}

// Groups are addressed by row index, not record index, and the groups object handles the recursion
// itself.
void TcxGridGroupRow::DoExpand(bool ARecurse) { GetDataController()->GetGroups()->ChangeExpanding(GetIndex(), true, ARecurse); }

void TcxGridGroupRow::DoCollapse(bool ARecurse) {
    GetDataController()->GetGroups()->ChangeExpanding(GetIndex(), false, ARecurse);
}

// A group row has a single value, that of the item grouped at its level, so whichever item is
// asked for maps to that one.
Integer TcxGridGroupRow::MapItemIndex(Integer AItemIndex) {
    (void)AItemIndex;
    return GetDataController()->GetGroups()->GetGroupingItemIndex(GetLevel());
}

TcxCustomGridTableItem* TcxGridGroupRow::GetGroupedItem() {
    return GetGridView()->GetItem(GetDataController()->GetGroups()->GetGroupingItemIndex(GetLevel()));
}

AnsiString TcxGridGroupRow::GetGroupText() {
    TcxCustomGridTableItem* Item = GetGroupedItem();
    // Caption "City", value "Oslo" and summary "Count=3" give "City : Oslo Count=3". Without an
    // item the caption part is empty, and an empty summary adds no trailing blank.
    AnsiString Result = Format("%s : %s", {Item ? Item->GetCaption() : AnsiString(), GetDisplayText(-1)});
    const AnsiString Summary = GetDataController()->GetSummary()->GetGroupSummaryText(GetIndex());
    if (!Summary.empty()) Result += " " + Summary;
    return Result;
}

// --- view data --------------------------------------------------------------------

TcxCustomGridRecordClass TcxGridViewData::GetRecordClass(const TcxRowInfo& ARecordInfo) {
    // The level is tested before the master check, so group rows appear in master views too. With
    // two grouping items, levels 0 and 1 become group rows and level 2 a data or master row.
    if (ARecordInfo.Level < GetTableView()->GetDataController()->GetGroups()->GetGroupingItemCount())
        return TcxGridGroupRow::ClassRef();
    if (GetTableView()->IsMaster()) return TcxGridMasterDataRow::ClassRef();
    return TcxGridDataRow::ClassRef();
}

TcxCustomGridRecordClass TcxGridViewData::GetNewItemRecordClass() { return TcxGridNewItemRow::ClassRef(); }

// A plain data row keeps nothing of its own; master and group rows may.
bool TcxGridViewData::CanReleaseRecord(TcxCustomGridRecord* ARecord) {
    // The exact class is compared: master and new-item rows derive from TcxGridDataRow but must
    // not match.
    return ARecord->ClassType() == TcxGridDataRow::ClassRef();
}

bool TcxGridViewData::GetHasNewItemRecord() { return FNewItemRow; }

void TcxGridViewData::SetNewItemRow(bool Value) {
    if (FNewItemRow == Value) return;
    // Stored before the check, so that GetHasNewItemRecord already answers with the new value
    // while CheckNewItemRecord runs.
    FNewItemRow = Value;
    CheckNewItemRecord();
}

// Serves the new-item row as well, which inherits the data row's GetViewInfoClass.
TcxCustomGridRecordViewInfoClass TcxGridViewData::GetDataRowViewInfoClass() { return TcxGridDataRowViewInfo::ClassRef(); }

TcxCustomGridRecordViewInfoClass TcxGridViewData::GetMasterRowViewInfoClass() {
    return TcxGridMasterDataRowViewInfo::ClassRef();
}

TcxCustomGridRecordViewInfoClass TcxGridViewData::GetGroupRowViewInfoClass() {
    return TcxGridGroupRowViewInfo::ClassRef();
}
