// Focus, navigation, bookmark and selection as the controller offers them.
#include "ui/data/cxCustomData.h"

#include "platform/rtl/Variant.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxGuards.h"

#include <algorithm>

// Answers where focus, bookmark and selection stand and moves them, mostly by way of
// FDataControllerInfo. Navigation goes to the provider in grid mode and otherwise through
// ChangeFocusedRowIndex, which can refuse a move in sync mode. Single select keeps no list: its
// selection is the focused row together with FFocusedSelected, while multi select reads the
// selection object. Range selections run between BeginUpdate and EndUpdate, so their reports wait
// until the lock is released. NotifySelectionChanges then compares the result with the FPrev
// fields to find the rows to report.
Integer TcxCustomDataController::GetFocusedRowIndex() {
    return FDataControllerInfo->GetFocusedRowIndex();
}

Integer TcxCustomDataController::GetFocusedRecordIndex() {
    return FDataControllerInfo->GetFocusedRecordIndex();
}

bool TcxCustomDataController::ChangeFocusedRowIndex(Integer RowIndex) {
    // In sync mode a move to a different row needs the consent of CanFocusOtherRecord, unless the
    // data set is inserting. A refusal returns false before the focus info is touched; asking for
    // the row already focused is not refused.
    if (FProvider->IsSyncMode() && !FProvider->GetDataSetInsert() && RowIndex != GetFocusedRowIndex() &&
        !CanFocusOtherRecord())
        return false;
    FDataControllerInfo->ChangeFocusedRowIndex(RowIndex, false);
    FDataControllerInfo->CheckUpdate();
    return true;
}

bool TcxCustomDataController::ChangeFocusedRecordIndex(Integer RecordIndex) {
    // A negative record index clears the focus through row -1, so an internal record cannot be
    // focused this way.
    const Integer Row = RecordIndex < 0 ? -1 : GetRowIndexByRecordIndex(RecordIndex, true);
    return ChangeFocusedRowIndex(Row);
}

void TcxCustomDataController::CheckFocusedRow() {
    // The check is skipped only when a locate is under way and the focus is already being moved,
    // so that it does not cut into that move.
    if (FProvider->GetLocateCount() > 0 && FDataControllerInfo->IsFocusing()) return;
    FDataControllerInfo->CheckFocusing();
}

Integer TcxCustomDataController::GetActiveRecordIndexForSearch() {
    if (FProvider->IsDataSetActive() && FProvider->IsSyncMode()) return FProvider->GetDataSetRecordIndex();
    return GetFocusedRecordIndex();
}

bool TcxCustomDataController::CanFocusRecord(Integer RecordIndex) {
    // Returns true in every case; what matters is the side effect. Without an active data set,
    // moving to a record other than the edited one posts the edit first.
    if (!FProvider->IsDataSetActive() && RecordIndex != FProvider->GetEditingRecordIndex()) Post();
    return true;
}

bool TcxCustomDataController::IsFocusing() {
    return FDataControllerInfo->IsFocusing();
}

void TcxCustomDataController::GotoFirst() {
    if (IsGridMode())
        FProvider->First();
    else
        ChangeFocusedRowIndex(0);
}

void TcxCustomDataController::GotoLast() {
    if (IsGridMode())
        FProvider->Last();
    else
        ChangeFocusedRowIndex(GetRowCount() - 1);
}

void TcxCustomDataController::GotoNext() {
    // With no row focused, the first step lands on row 0.
    if (IsGridMode())
        FProvider->Next();
    else
        ChangeFocusedRowIndex(GetFocusedRowIndex() < 0 ? 0 : GetFocusedRowIndex() + 1);
}

void TcxCustomDataController::GotoPrev() {
    // The lower end is clipped: both row 0 and no focus (-1 - 1 = -2) end at row 0.
    if (IsGridMode())
        FProvider->Prior();
    else
        ChangeFocusedRowIndex(std::max(GetFocusedRowIndex() - 1, 0));
}

void TcxCustomDataController::MoveBy(Integer Distance) {
    // From row 3 a Distance of -5 gives -2, raised to 0, so moving back too far does not clear the
    // focus.
    if (IsGridMode())
        FProvider->MoveBy(Distance);
    else
        ChangeFocusedRowIndex(std::max(GetFocusedRowIndex() + Distance, 0));
}

void TcxCustomDataController::Scroll(Integer Distance) {
    if (IsGridMode()) FProvider->Scroll(Distance);
}

bool TcxCustomDataController::IsBOF() {
    // During an insert the provider's own answer is passed over and the focused row decides.
    if (IsGridMode() && !FProvider->IsInserting()) return FProvider->IsBOF();
    return GetRowCount() == 0 || GetFocusedRowIndex() == 0;
}

bool TcxCustomDataController::IsEOF() {
    if (IsGridMode()) return FProvider->IsEOF();
    return GetRowCount() == 0 || GetFocusedRowIndex() == GetRowCount() - 1;
}

// --- bookmark --------------------------------------------------------------

bool TcxCustomDataController::InternalSaveBookmark() {
    // The result tells whether the bookmark moved, so SaveBookmark stays silent when the same
    // record is marked again.
    const Integer R = GetFocusedRecordIndex();
    if (R == FBookmarkRecordIndex) return false;
    FBookmarkRecordIndex = R;
    return true;
}

void TcxCustomDataController::SaveBookmark() {
    if (InternalSaveBookmark()) Change(dccBookmark);
}

void TcxCustomDataController::ClearBookmark() {
    // Availability is compared before and after, so clearing an absent bookmark sends no report.
    const bool Was = IsBookmarkAvailable();
    InternalClearBookmark();
    if (Was != IsBookmarkAvailable()) Change(dccBookmark);
}

void TcxCustomDataController::GotoBookmark() {
    if (IsBookmarkAvailable()) InternalGotoBookmark();
}

bool TcxCustomDataController::IsBookmarkRow(Integer RowIndex) {
    return IsBookmarkAvailable() && GetRowInfo(RowIndex).RecordIndex == FBookmarkRecordIndex;
}

bool TcxCustomDataController::IsBookmarkAffected(Integer RecordIndex) {
    // The bookmark is affected when its own record is named, or when that record has dropped out
    // of the record list, for instance through a filter. Passing -1, as FilterChanged does through
    // CheckBookmark, leaves only the second test.
    return (RecordIndex != -1 && RecordIndex == FBookmarkRecordIndex) ||
           FDataControllerInfo->GetRecordListIndexByRecordIndex(FBookmarkRecordIndex) < 0;
}

void TcxCustomDataController::CheckBookmark(Integer RecordIndex) {
    if (IsBookmarkAvailable() && IsBookmarkAffected(RecordIndex)) {
        InternalClearBookmark();
        Change(dccBookmark);
    }
}

// --- selection -------------------------------------------------------------

void TcxCustomDataController::SetMultiSelect(bool Value) {
    if (FMultiSelect == Value) return;
    FMultiSelect = Value;
    // After a switch to single select this makes the focused row count as selected. The stored
    // list is cleared only in that direction, since single select does not read it.
    FFocusedSelected = true;
    if (!Value) ClearSelection();
}

void TcxCustomDataController::SetFocusedSelected(bool Value) {
    if (!IsSingleSelect() || FFocusedSelected == Value) return;
    FFocusedSelected = Value;
    // The focused row is noted as the previous selection so that NotifySelectionChanges lists it.
    // With row 4 focused, the report names row 4 once, whether it was just selected or just
    // deselected.
    if (GetFocusedRowIndex() >= 0) {
        FPrevSelectedCount = 1;
        FPrevSelectedRowIndex = GetFocusedRowIndex();
    }
    Change(dccSelection);
}

Integer TcxCustomDataController::GetSelectedCount() {
    if (!IsSingleSelect()) return FDataControllerInfo->GetSelection()->GetCount();
    return FFocusedSelected && GetFocusedRowIndex() >= 0 ? 1 : 0;
}

Integer TcxCustomDataController::GetSelectedRowIndex(Integer Index) {
    if (!IsSingleSelect()) return FDataControllerInfo->GetSelection()->GetItem(Index).RowIndex;
    // Single select has at most one entry, so any index but 0 gives -1.
    return Index == 0 && FFocusedSelected ? GetFocusedRowIndex() : -1;
}

bool TcxCustomDataController::IsRowSelected(Integer RowIndex) {
    if (!IsSingleSelect()) {
        FDataControllerInfo->CheckRowIndex(RowIndex);
        return FDataControllerInfo->GetSelection()->IsRowSelected(RowIndex);
    }
    return FFocusedSelected && RowIndex == GetFocusedRowIndex();
}

void TcxCustomDataController::ChangeRowSelection(Integer RowIndex, bool Select) {
    if (IsSingleSelect()) return;
    FDataControllerInfo->ChangeRowSelection(RowIndex, Select);
}

void TcxCustomDataController::ClearSelection() {
    FDataControllerInfo->GetSelection()->Clear();
    FDataControllerInfo->CheckUpdate();
}

void TcxCustomDataController::SelectAll() {
    // An empty controller must stop here: SelectRows(0, -1) would swap its bounds and try to
    // select rows -1 and 0.
    if (GetRowCount() > 0) SelectRows(0, GetRowCount() - 1);
}

void TcxCustomDataController::SelectRows(Integer FirstRowIndex, Integer LastRowIndex) {
    if (IsSingleSelect()) return;
    // The bounds may come in either order, as when the anchor lies below the target. Anchor 7 and
    // target 3 select rows 3 to 7, both ends included.
    if (LastRowIndex < FirstRowIndex) std::swap(FirstRowIndex, LastRowIndex);
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    for (Integer R = FirstRowIndex; R <= LastRowIndex; ++R)
        ChangeRowSelection(R, true);
}

void TcxCustomDataController::SetSelectionAnchor(Integer RowIndex) {
    FDataControllerInfo->CheckRowIndex(RowIndex);
    FDataControllerInfo->GetSelection()->SetAnchorRowIndex(RowIndex);
}

void TcxCustomDataController::ClearSelectionAnchor() {
    FDataControllerInfo->GetSelection()->ClearAnchor();
}

Integer TcxCustomDataController::GetSelectionAnchorRowIndex() {
    return FDataControllerInfo->GetSelection()->GetAnchorRowIndex();
}

bool TcxCustomDataController::IsSelectionAnchorExist() {
    return GetSelectionAnchorRowIndex() != -1;
}

void TcxCustomDataController::SelectFromAnchor(Integer RowIndex, bool KeepSelection) {
    if (!IsSelectionAnchorExist()) return;
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    // This relies on clearing the selection leaving the anchor in place, because the anchor row is
    // read again for SelectRows.
    if (!KeepSelection) ClearSelection();
    SelectRows(GetSelectionAnchorRowIndex(), RowIndex);
}

void TcxCustomDataController::SyncSelected() {
    BeginUpdate();
    TcxCallOutGuard Guard([this] { EndUpdate(); });
    ClearSelection();
    if (GetFocusedRowIndex() >= 0) SelectRows(GetFocusedRowIndex(), GetFocusedRowIndex());
}

Variant TcxCustomDataController::GetRecordId(Integer RecordIndex) {
    // The record index itself serves as the id, so an id fits its record only while that record
    // keeps its position.
    return Variant(static_cast<int>(RecordIndex));
}

void TcxCustomDataController::ForEachRow(bool SelectedRowsOnly, const TcxForEachRowProc& Proc) {
    if (SelectedRowsOnly) {
        // The count is read again on each pass, so a Proc that shrinks the selection does not send
        // the loop past its end.
        for (Integer I = 0; I < GetSelectedCount(); ++I) {
            const Integer Row = GetSelectedRowIndex(I);
            Proc(Row, GetRowInfo(Row));
        }
    } else {
        for (Integer Row = 0; Row < GetRowCount(); ++Row)
            Proc(Row, GetRowInfo(Row));
    }
}

void TcxCustomDataController::RefreshSelectionSnapshot() {
    // Only a snapshot of one row carries a row number that a later report would use. FilterChanged
    // calls this after its refresh so that a number from the old row order is not reported.
    if (FPrevSelectedCount != 1) return;
    FPrevSelectedCount = GetSelectedCount();
    FPrevSelectedRowIndex = FPrevSelectedCount == 1 ? GetSelectedRowIndex(0) : -1;
}

void TcxCustomDataController::NotifySelectionChanges() {
    TcxSelectionChangedInfo Info;
    FSelectedCount = GetSelectedCount();
    if (FSelectedCount <= 1) {
        FSelectedRowIndex = FSelectedCount == 1 ? GetSelectedRowIndex(0) : -1;
        // Rows are listed only if the old and the new selection hold at most one row each. A move
        // from row 2 to row 6 lists both, and staying on row 2 lists it once; with several rows on
        // either side nothing is added.
        if (FPrevSelectedCount <= 1) {
            if (FPrevSelectedRowIndex != -1) Info.RowIndexes.push_back(FPrevSelectedRowIndex);
            if (FSelectedRowIndex != -1 && FSelectedRowIndex != FPrevSelectedRowIndex)
                Info.RowIndexes.push_back(FSelectedRowIndex);
        }
    }
    // The snapshot is stored before UpdateControl calls out, so a selection change made by the
    // handler is compared with the state just reported.
    FPrevSelectedCount = FSelectedCount;
    FPrevSelectedRowIndex = FSelectedRowIndex;
    UpdateControl(&Info);
}
