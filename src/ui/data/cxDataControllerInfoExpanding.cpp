// The saved expansion: expanded and selected groups survive a rebuild by
// their grouping values.
#include "ui/data/cxDataControllerInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataLocate.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxGuards.h"

#include <algorithm>

// --- TcxDataExpandingInfos ----------------------------------------------------

void TcxDataExpandingInfos::AddField(TcxCustomDataField* Field) {
    // Levels are positions in this list, so a field saved twice would stand for two levels at
    // once.
    if (std::find(FFields.begin(), FFields.end(), Field) != FFields.end())
        throw EcxInvalidDataControllerOperation(LoadResString(&cxSDataItemExistError));
    FFields.push_back(Field);
    // Item levels refer to positions in FFields, so the field list has to be complete before the
    // first Add: a later AddField throws the items away.
    FItems.clear();
}

// SaveStates goes back to 0 as well, so a caller that wants to keep states sets them after this
// call, as SaveExpanding does.
void TcxDataExpandingInfos::Clear() {
    FFields.clear();
    FItems.clear();
    SaveStates = 0;
}

// The save holds plain field pointers that RestoreExpanding follows to read the value definition.
// Dropping the whole save leaves SaveStates at 0, and the restore then returns before it touches
// any field.
void TcxDataExpandingInfos::FieldRemoved(TcxCustomDataField* Field) {
    if (std::find(FFields.begin(), FFields.end(), Field) != FFields.end()) Clear();
}

// --- saving -------------------------------------------------------------------

bool TcxCustomDataControllerInfo::IsGroupRowSelected(Integer GroupIndex) const {
    return FSelection->FindByGroupIndex(GroupIndex) >= 0;
}

// Turns the change marks into the states worth saving. With dcoSaveExpanding, a pure sort
// (dcicSorting) saves dcesSelected when something is selected and nothing otherwise, since sorting
// alone does not ask for the expansion.
void TcxCustomDataControllerInfo::SaveExpandingForRebuild(Word Marks) {
    Byte States = 0;
    if (FDataController->GetOptions().Contains(dcoSaveExpanding)) {
        if (Marks & (dcicRecords | dcicGrouping)) States |= dcesExpanded;
        if (FSelection->GetCount() > 0 &&
            (Marks & (dcicRecords | dcicGrouping | dcicSorting | dcicExpanding)))
            States |= dcesSelected;
    }
    // A save with the same states already stands and is kept, so repeated marks before one rebuild
    // do not overwrite it. When the states drop to 0, SaveExpanding clears the old save.
    if (FExpandingInfos.SaveStates == States) return;
    SaveExpanding(States);
}

void TcxCustomDataControllerInfo::SaveExpanding(Byte States) {
    // The group tree can be saved only while it still mirrors the grouping fields level by level.
    // After a grouping change the old tree no longer fits the new field list.
    bool Matches = States != 0 && FDataGroups.GetLevelCount() == FGroupingFieldList.GetCount() &&
                   FDataController->GetRecordCount() > 0;
    for (Integer L = 0; Matches && L < FDataGroups.GetLevelCount(); ++L)
        Matches = FDataGroups.GetField(L) == FGroupingFieldList.GetItem(L).Field;
    if (!Matches) {
        // Only the states are kept, with no fields. If the rebuilt tree has levels,
        // RestoreExpanding then finds a mismatch and, with dcesSelected, clears the selection.
        FExpandingInfos.Clear();
        FExpandingInfos.SaveStates = States;
        return;
    }
    FExpandingInfos.Clear();
    FExpandingInfos.SaveStates = States;
    // Fields go in before the groups because AddField empties the items.
    for (Integer L = 0; L < FDataGroups.GetLevelCount(); ++L)
        FExpandingInfos.AddField(FDataGroups.GetField(L));
    SaveGroups(States);
}

void TcxCustomDataControllerInfo::SaveGroups(Byte States) {
    const bool Always = FDataController->GetOptions().Contains(dcoGroupsAlwaysExpanded);
    const Integer RecordCount = FDataController->GetRecordCount();
    // Groups are walked with parents before children. For levels 0, 1, 1, 0 with the first group
    // collapsed, SkipDeeperThan becomes 0, both level 1 groups are passed over, and the last group
    // resets it to -1.
    Integer SkipDeeperThan = -1;
    for (Integer G = 0; G < FDataGroups.GetCount(); ++G) {
        const TcxDataGroupInfo& Info = FDataGroups.GetItem(G);
        if (SkipDeeperThan >= 0 && Info.Level > SkipDeeperThan) continue;
        SkipDeeperThan = -1;
        Byte State = 0;
        if (Info.Expanded) {
            // With groups always expanded the restore expands the whole tree anyway, so the bit is
            // not recorded.
            if (!Always) State |= dcesExpanded;
            if ((States & dcesSelected) && IsGroupRowSelected(G)) State |= dcesSelected;
        } else {
            // Rows below a collapsed group are hidden, so expansion inside it is not saved.
            SkipDeeperThan = Info.Level;
            if (!(States & dcesSelected)) continue;
            if (IsGroupRowSelected(G)) State |= dcesSelected;
        }
        if (State == 0) continue;
        // The value of a group is read from its first record. The list may be older than the
        // record count, so a position or record that no longer exists is skipped instead of being
        // read.
        const Integer Position = FDataGroups.FirstRecordListIndexOf(G);
        if (Position < 0 || Position >= static_cast<Integer>(FRecordList.size())) continue;
        const Integer Record = FRecordList[static_cast<std::size_t>(Position)];
        if (Record >= RecordCount) continue;
        FExpandingInfos.Add(
            Info.Level, FDataController->GetComparedValue(Record, FDataGroups.GetField(Info.Level)), State);
    }
}

// --- restoring ----------------------------------------------------------------

void TcxCustomDataControllerInfo::RestoreExpanding() {
    const bool Always = FDataController->GetOptions().Contains(dcoGroupsAlwaysExpanded);
    const bool Groups = FDataGroups.GetCount() > 0;
    if (Groups && Always) {
        for (Integer G = 0; G < FDataGroups.GetCount(); ++G)
            FDataGroups.GetItem(G).Expanded = true;
        // Row numbers depend on which groups are expanded, so they are renewed before anything
        // below reads them.
        NumberRows();
    }
    const Byte States = FExpandingInfos.SaveStates;
    if (States == 0) return;
    const std::vector<TcxCustomDataField*>& Saved = FExpandingInfos.GetFields();
    bool Same = static_cast<Integer>(Saved.size()) == FDataGroups.GetLevelCount();
    for (std::size_t L = 0; Same && L < Saved.size(); ++L)
        Same = Saved[L] == FDataGroups.GetField(static_cast<Integer>(L));
    // Values saved for other fields cannot be matched to these levels, so a saved selection is
    // given up together with its anchor.
    if (!Same) {
        if (States & dcesSelected) {
            FSelection->Clear();
            FSelection->ClearAnchor();
        }
        return;
    }
    // Only data rows of the deepest level stay selected.
    const Integer Levels = FDataGroups.GetLevelCount();
    // Group entries have level -1 and fall out here, because their group indexes belong to the old
    // tree; the saved items add them again by value. Running backwards keeps the remaining indexes
    // valid while deleting.
    for (Integer I = FSelection->GetCount() - 1; I >= 0; --I)
        if (FSelection->GetItem(I).Level != Levels) FSelection->Delete(I);
    if (Groups) {
        {
            // Declared before Locate, so it runs on leaving the block after Locate is gone, when
            // the saved groups have been expanded. Rows are numbered first because the selection
            // reads its row indexes from that numbering.
            TcxCallOutGuard Fit([&] {
                if ((States & dcesExpanded) && !Always) NumberRows();
                // Selected records take their new rows; records hidden in
                // collapsed groups leave the selection.
                for (Integer I = FSelection->GetCount() - 1; I >= 0; --I) {
                    TcxDataSelectionInfo& S = FSelection->GetItem(I);
                    if (S.Level == -1) {
                        // For a group entry RecordIndex holds the group index, as InternalAdd
                        // below stores it.
                        S.RowIndex = FDataGroups.GetItem(S.RecordIndex).RowIndex;
                    } else {
                        S.RowIndex = GetRowIndexByRecordIndex(S.RecordIndex, false);
                        if (S.RowIndex < 0) FSelection->Delete(I);
                    }
                }
                FSelection->Sort();
            });
            TcxDataControllerGroupLocateObject Locate(FDataController);
            TcxValueDefUnboundReader Reader;
            for (const TcxDataExpandingInfo& Item : FExpandingInfos.GetItems()) {
                if (Item.Level >= Levels) continue;
                // The outer levels keep the values of the preceding items.
                Reader.Truncate(Item.Level);
                Reader.SetValue(Saved[static_cast<std::size_t>(Item.Level)]->GetValueDef(), Item.Value);
                Locate.ReadValues(&Reader);
                Locate.SetLevel(Item.Level);
                const Integer Record = Locate.FindRecordIndex();
                // No record carries these values any more, so the group is gone and its state is
                // dropped.
                if (Record < 0) continue;
                const Integer Position = GetRecordListIndexByRecordIndex(Record);
                Integer G = Position < 0 ? -1 : FDataGroups.GroupIndexByRecordListIndex(Position);
                // The record leads to a group that may lie deeper than the saved one, so the climb
                // stops at the level of the item.
                while (G >= 0 && FDataGroups.GetItem(G).Level > Item.Level)
                    G = FDataGroups.ParentIndex(G);
                if (G < 0) continue;
                if ((Item.State & dcesExpanded) && (States & dcesExpanded))
                    FDataGroups.GetItem(G).Expanded = true;
                // The group is added without a row; the guard above fills it in once the rows are
                // numbered.
                if ((Item.State & dcesSelected) && FSelection->FindByGroupIndex(G) < 0)
                    FSelection->InternalAdd(-1, -1, -1, G);
            }
        }
    } else if ((States & dcesSelected) && !FDataController->IsGridMode()) {
        // Without groups the row index is the position in the record list. Records that the list
        // no longer holds give -1 and leave the selection.
        for (Integer I = FSelection->GetCount() - 1; I >= 0; --I) {
            TcxDataSelectionInfo& S = FSelection->GetItem(I);
            S.RowIndex = GetRecordListIndexByRecordIndex(S.RecordIndex);
            if (S.RowIndex < 0) FSelection->Delete(I);
        }
        FSelection->Sort();
    }
    // The anchor is a row number and may now point to another row, so it stays only if that row is
    // selected.
    if (FSelection->GetAnchorRowIndex() != -1 && !FSelection->IsRowSelected(FSelection->GetAnchorRowIndex()))
        FSelection->ClearAnchor();
}
