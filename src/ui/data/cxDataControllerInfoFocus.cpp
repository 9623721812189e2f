// The row engine's focus and selection: carried across every rebuild and
// reported as update-info objects.
#include "ui/data/cxDataControllerInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxGuards.h"

#include <algorithm>

// Copies the place of the focus but not the two flags: they belong to one report, and the copy
// starts a new one.
void TcxDataFocusingInfo::Assign(const TcxDataFocusingInfo& Source) {
    Level = Source.Level;
    RowRecordIndex = Source.RowRecordIndex;
    RecordIndex = Source.RecordIndex;
    RowIndex = Source.RowIndex;
    Changed = false;
    PrevNewItemRowFocused = false;
}

bool TcxDataFocusingInfo::IsEqual(const TcxDataFocusingInfo& Other) const {
    if (RecordIndex != Other.RecordIndex || Level != Other.Level) return false;
    // The row number counts only while dcicSorting is marked. Record 7 moving from row 3 to row 5
    // is the same focus without that mark and a changed one with it.
    return !(FDataControllerInfo->GetChanges() & dcicSorting) || RowIndex == Other.RowIndex;
}

// RowRecordIndex is left alone, so a ChangeFocusedRowIndex that follows can hand it to
// FPrevFocusingInfo and the report can still name the record that lost the focus.
void TcxDataFocusingInfo::Clear() {
    Level = -1;
    RecordIndex = -1;
    RowIndex = -1;
}

Integer TcxCustomDataControllerInfo::GetFocusedRecordIndex() {
    const Integer Row = FFocusingInfo.RowIndex;
    if (Row < 0 || Row >= GetRowCount()) return -1;
    return GetRowInfo(Row).RecordIndex;
}

void TcxCustomDataControllerInfo::ChangeFocusedRowIndex(Integer RowIndex, bool Forced) {
    // With 10 rows, 12 becomes 9 and -5 becomes -1; with no rows every request becomes -1, which
    // means no focused row.
    RowIndex = std::clamp(RowIndex, -1, GetRowCount() - 1);
    if (RowIndex == FFocusingInfo.RowIndex) return;
    FFocusingFlag = true;
    // Only the first move since the last mark saves the previous focus. Moves from 2 to 5 and then
    // to 8 are therefore reported once, as 2 to 8.
    if (!(FChanges & dcicFocusedRow)) FPrevFocusingInfo.Assign(FFocusingInfo);
    bool Allowed = false;
    // Runs on leaving the method, also when the move is refused. The row count is read again
    // because the calls below go out to the controller and may change the rows.
    TcxCallOutGuard Finally([&] {
        const Integer Rows = GetRowCount();
        if (FFocusingInfo.RowIndex >= Rows) FFocusingInfo.RowIndex = -1;
        if (FPrevFocusingInfo.RowIndex >= Rows) FPrevFocusingInfo.RowIndex = -1;
        if (Allowed || FPrevFocusingInfo.RowIndex != -1) {
            if (FFocusingInfo.RowIndex >= 0) {
                FFocusingInfo.Level = GetRowInfo(FFocusingInfo.RowIndex).Level;
                FFocusingInfo.RecordIndex = FDataController->GetActiveRecordIndexForSearch();
            } else {
                FFocusingInfo.Level = -1;
                FFocusingInfo.RecordIndex = -1;
            }
            FFocusingInfo.RowRecordIndex = FFocusingInfo.RecordIndex;
        }
        // RowIndex alone does not make a change: IsEqual weighs record and level first, so this
        // test must come after they have been refreshed above.
        if (!FFocusingInfo.IsEqual(FPrevFocusingInfo)) {
            FChanges |= dcicFocusedRow | dcicRecordCount;
            if (FDataController->FNewItemRowFocused) {
                FDataController->FNewItemRowFocused = false;
                // Leaving the new item row must be reported even if the record stays the same, and
                // Changed carries that to NotifyFocusChanges.
                FPrevFocusingInfo.Changed = true;
            }
            FDataController->SetFocusedSelected(true);
        }
        // Cleared last, so IsFocusing holds through every call made to the controller above.
        FFocusingFlag = false;
    });
    // A forced move skips the question to the controller; -1 stands for moving to no row.
    Allowed =
        Forced || FDataController->CanFocusRecord(RowIndex >= 0 ? GetRowInfo(RowIndex).RecordIndex : -1);
    if (Allowed) {
        FDataController->DoFocusedRowChanging(RowIndex);
        // Set after DoFocusedRowChanging, so an exception raised there leaves the move undone.
        FFocusingInfo.RowIndex = RowIndex;
    }
}

void TcxCustomDataControllerInfo::CheckFocusing() {
    FChanges |= dcicFocusCheck;
    // Level -1 sets no preferred level, so FindFocusRow may settle on the outermost group row that
    // begins with the active record.
    FFocusingInfo.Level = -1;
    FFocusingInfo.RecordIndex = FDataController->GetActiveRecordIndexForSearch();
    CheckUpdate();
}

void TcxCustomDataControllerInfo::ResetFocusing() {
    FFocusingInfo.Clear();
}

// Returns the row that should show the focused record, or -1 when the record is not listed or is
// hidden. With MakeVisible the groups hiding it are opened first.
Integer TcxCustomDataControllerInfo::FindFocusRow(bool MakeVisible) {
    const Integer Record = FFocusingInfo.RecordIndex;
    const Integer Pos = Record < 0 ? -1 : GetRecordListIndexByRecordIndex(Record);
    if (Pos < 0) return -1;
    if (FDataGroups.GetCount() == 0) return Pos;
    const Integer Levels = FDataGroups.GetLevelCount();
    const Integer G = FDataGroups.GroupIndexByRecordListIndex(Pos);
    if (G < 0) return -1;
    const Integer Level = FFocusingInfo.Level;
    // G is a deepest-level group, whose FirstRecordListIndex is a position in the record list.
    const bool HeadsGroup = FDataGroups.GetItem(G).FirstRecordListIndex == Pos;
    if (Level != Levels && HeadsGroup) {
        // The outermost group (down to the focus level) that begins with
        // the record. A climb that stops early, at a group that is not its
        // parent's first child, still lands on that group's row.
        Integer Group = G;
        for (;;) {
            if (Level >= 0 && FDataGroups.GetItem(Group).Level <= Level) break;
            const Integer P = FDataGroups.ParentIndex(Group);
            // In a group that has child groups, FirstRecordListIndex holds the index of its first
            // child group, hence the comparison with Group and not with Pos.
            if (P < 0 || FDataGroups.GetItem(P).FirstRecordListIndex != Group) break;
            Group = P;
        }
        // A group row shows once its parents are expanded, so the group itself may stay collapsed.
        // A data row, below, needs its own group open too.
        if (MakeVisible) MakeGroupVisible(Group, false);
        return FDataGroups.IsVisible(Group) ? FDataGroups.GetItem(Group).RowIndex : -1;
    }
    if (MakeVisible) MakeGroupVisible(G, true);
    const TcxDataGroupInfo& Info = FDataGroups.GetItem(G);
    if (!Info.Expanded || !FDataGroups.IsVisible(G)) return -1;
    // With the group row at 4 and its first record at list position 10, position 12 gives 12 + 4 -
    // 10 + 1 = 7; rows 5 to 7 hold positions 10 to 12.
    return Pos + Info.RowIndex - Info.FirstRecordListIndex + 1;
}

void TcxCustomDataControllerInfo::RestoreFocus() {
    const Integer Row = FindFocusRow(true);
    const Integer Focused = FFocusingInfo.RowIndex;
    if (Row != Focused) {
        const bool OutOfRange = Focused < 0 || Focused >= GetRowCount();
        // A focused row that still shows the same record is kept, even if FindFocusRow prefers
        // another row for it.
        if (OutOfRange || GetRowInfo(Focused).RecordIndex != FFocusingInfo.RecordIndex)
            ChangeFocusedRowIndex(Row, true);
    }
    // The previous row was numbered before the rebuild and may lie beyond the new end.
    if ((FChanges & dcicFocusedRow) && FPrevFocusingInfo.RowIndex >= GetRowCount())
        FPrevFocusingInfo.RowIndex = -1;
}

void TcxCustomDataControllerInfo::KeepFocusVisibleAfterCollapse() {
    const Integer Record = FFocusingInfo.RecordIndex;
    if (Record < 0) return;
    // Asks without opening groups, as that would undo the collapse.
    Integer Row = FindFocusRow(false);
    if (Row < 0) {
        // The visible collapsed group that hides the record.
        const Integer Pos = GetRecordListIndexByRecordIndex(Record);
        const Integer G = Pos < 0 ? -1 : FDataGroups.GroupIndexByRecordListIndex(Pos);
        if (G >= 0) Row = FDataGroups.GetItem(FDataGroups.VisibleOwner(G)).RowIndex;
    }
    if (Row != FFocusingInfo.RowIndex) {
        // Not forced, so the controller may refuse the new row.
        ChangeFocusedRowIndex(Row, false);
    } else if (Row >= 0) {
        // Same row number, now a group row: the focus follows what it shows.
        const TcxRowInfo Info = GetRowInfo(Row);
        FFocusingInfo.Level = Info.Level;
        FFocusingInfo.RecordIndex = FFocusingInfo.RowRecordIndex = Info.RecordIndex;
    }
}

void TcxCustomDataControllerInfo::FocusTopRowAfterSorting() {
    if (!FDataController->GetOptions().Contains(dcoFocusTopRowAfterSorting)) return;
    if (!FDataController->GetGroupingChanged() && !FDataController->GetSortingChanged() &&
        !FDataController->GetRecordsLoaded())
        return;
    // The mark is used up, so the next rebuild does not move the focus to the top again on its
    // account.
    FDataController->SetRecordsLoaded(false);
    // Sets the row to -1 first; otherwise a focus already on row 0 would make the next call return
    // without doing anything.
    FFocusingInfo.Clear();
    ChangeFocusedRowIndex(0, false);
    if (FSelection->GetCount() > 0) FSelection->ClearAll();
}

void TcxCustomDataControllerInfo::NewItemRowFocusingChanged() {
    FChanges |= dcicRecordCount;
    // Changed forces the record report even when neither the old nor the new focus has a record.
    FPrevFocusingInfo.Changed = true;
}

void TcxCustomDataControllerInfo::NotifyFocusChanges() {
    const Integer Row = FFocusingInfo.RowIndex, PrevRow = FPrevFocusingInfo.RowIndex;
    // A focus handler may free the controller, and this with it.
    TcxDataControllerWatch Watch(FDataController);
    if (PrevRow != Row) {
        TcxFocusedRowChangedInfo Info(Row, PrevRow);
        FDataController->UpdateControl(&Info);
        if (!Watch.Alive()) return;
    }
    const Integer Record = GetFocusedRecordIndex();
    // Every report naming a record ends the incremental search, also one
    // that keeps the record (the rows were sorted anew under the search).
    if (FPrevFocusingInfo.RowRecordIndex >= 0 || Record >= 0 || FPrevFocusingInfo.Changed) {
        TcxFocusedRecordChangedInfo Info(FPrevFocusingInfo.RowRecordIndex, Record, Row, PrevRow,
                                         FPrevFocusingInfo.Changed);
        FDataController->UpdateControl(&Info);
        if (!Watch.Alive()) return;
        FDataController->FocusedRecordChanged();
        if (!Watch.Alive()) return;
    }
    // The reported state becomes the base for the next report, and Assign clears Changed with it.
    FPrevFocusingInfo.Assign(FFocusingInfo);
}

void TcxCustomDataControllerInfo::ChangeRowSelection(Integer RowIndex, bool Selection) {
    CheckRowIndex(RowIndex);
    Integer Pos;
    // Pos is the place of the entry when found and is passed to Add as the place for the new entry
    // when not.
    const bool Found = FSelection->FindByRowIndex(RowIndex, Pos);
    if (Found && !Selection) {
        FSelection->Delete(Pos);
    } else if (!Found && Selection && FDataController->CanSelectRecord(RowIndex)) {
        const TcxRowInfo Info = GetRowInfo(RowIndex);
        // A group row is stored with level -1 and its group index in place of the record;
        // UpdateSelectionRowIndexes reads it back that way.
        if (Info.GroupIndex >= 0)
            FSelection->Add(Pos, RowIndex, -1, Info.GroupIndex);
        else
            FSelection->Add(Pos, RowIndex, Info.Level, Info.RecordIndex);
    }
    CheckUpdate();
}

void TcxCustomDataControllerInfo::UpdateSelectionRowIndexes() {
    if (FSelection->GetCount() == 0) return;
    for (Integer I = 0; I < FSelection->GetCount(); ++I) {
        TcxDataSelectionInfo& S = FSelection->GetItem(I);
        // A group index beyond the current tree gets row -1. Unlike RestoreExpanding, this keeps
        // entries that have no row.
        if (S.Level == -1)
            S.RowIndex =
                S.RecordIndex < FDataGroups.GetCount() ? FDataGroups.GetItem(S.RecordIndex).RowIndex : -1;
        else
            S.RowIndex = GetRowIndexByRecordIndex(S.RecordIndex, false);
    }
    FSelection->Sort();
}
