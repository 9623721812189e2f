/*
 * Answers questions about the group tree by reading the row engine's flat group list, and forwards
 * expanding and grouping changes to the controller. In that list a group is followed directly by
 * its descendants, so a child search is a scan over one stretch. The deepest level has records as
 * children, the outer levels have groups, and the child queries split on that. The controller's
 * own full update, also here, saves its state at the outermost begin and restores it at the
 * matching end.
 */
#include "ui/data/cxDataControllerGroups.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataKeys.h"

void TcxDataControllerGroups::ChangeExpanding(Integer RowIndex, bool Expanded, bool Recursive) {
    FDataController->ChangeExpanding(RowIndex, Expanded, Recursive);
}

void TcxDataControllerGroups::ChangeGroupIndex(Integer ItemIndex, Integer GroupIndex) {
    FDataController->ChangeGroupIndex(ItemIndex, GroupIndex);
}

Integer TcxDataControllerGroups::GetGroupingItemCount() {
    return FDataController->GetGroupingItemCount();
}

Integer TcxDataControllerGroups::GetGroupingItemIndex(Integer Level) {
    return FDataController->GetGroupingItemIndex(Level);
}

Integer TcxDataControllerGroups::GetItemGroupIndex(Integer ItemIndex) {
    return FDataController->GetItemGroupIndex(ItemIndex);
}

// With group levels 0, 1, 1, 0, 1, the children of group 0 are 1 and 2, since group 3 ends its
// stretch; for -1 the result is 0 and 3. Positions are appended and List is not cleared.
void TcxDataControllerGroups::Children(Integer GroupIndex, std::vector<Integer>& List) {
    const TcxDataGroups& G = FDataController->GetDataControllerInfo()->GetDataGroups();
    const Integer Level = GroupIndex < 0 ? 0 : G.GetItem(GroupIndex).Level + 1;
    Integer Last = G.GetCount() - 1;
    if (GroupIndex >= 0) {
        // Up to the next group of the same or an outer level.
        for (Integer I = GroupIndex + 1; I < G.GetCount(); ++I)
            if (G.GetItem(I).Level < Level) {
                Last = I - 1;
                break;
            }
    }
    for (Integer I = GroupIndex + 1; I <= Last; ++I)
        if (G.GetItem(I).Level == Level) List.push_back(I);
}

Integer TcxDataControllerGroups::GetChildCount(Integer GroupIndex) {
    const TcxDataGroups& G = FDataController->GetDataControllerInfo()->GetDataGroups();
    if (GroupIndex >= G.GetCount() || GroupIndex < -1) return 0;
    // A group of the deepest level counts its records, whose first and last positions in the
    // record list are both inclusive.
    if (GroupIndex >= 0 && G.GetItem(GroupIndex).Level == G.GetLevelCount() - 1) {
        const TcxDataGroupInfo& Info = G.GetItem(GroupIndex);
        return Info.LastRecordListIndex - Info.FirstRecordListIndex + 1;
    }
    std::vector<Integer> List;
    Children(GroupIndex, List);
    return static_cast<Integer>(List.size());
}

Integer TcxDataControllerGroups::GetChildGroupIndex(Integer GroupIndex, Integer ChildIndex) {
    const TcxDataGroups& G = FDataController->GetDataControllerInfo()->GetDataGroups();
    if (GroupIndex >= G.GetCount() || GroupIndex < -1 || ChildIndex < 0) return -1;
    // Deepest groups hold records instead of groups; GetChildRecordIndex serves those.
    if (GroupIndex >= 0 && G.GetItem(GroupIndex).Level == G.GetLevelCount() - 1) return -1;
    std::vector<Integer> List;
    Children(GroupIndex, List);
    return ChildIndex < static_cast<Integer>(List.size()) ? List[static_cast<std::size_t>(ChildIndex)] : -1;
}

Integer TcxDataControllerGroups::GetChildRecordIndex(Integer GroupIndex, Integer ChildIndex) {
    TcxCustomDataControllerInfo* Info = FDataController->GetDataControllerInfo();
    const TcxDataGroups& G = Info->GetDataGroups();
    if (GroupIndex < 0 || GroupIndex >= G.GetCount()) return -1;
    const TcxDataGroupInfo& Group = G.GetItem(GroupIndex);
    if (Group.Level != G.GetLevelCount() - 1) return -1;
    // The bound is compared with last minus first, because the range includes both ends.
    if (ChildIndex < 0 || ChildIndex > Group.LastRecordListIndex - Group.FirstRecordListIndex) return -1;
    return Info->GetRecordListItem(Group.FirstRecordListIndex + ChildIndex);
}

Integer TcxDataControllerGroups::GetGroupIndexByRowIndex(Integer RowIndex) {
    TcxCustomDataControllerInfo* Info = FDataController->GetDataControllerInfo();
    Info->CheckRowIndex(RowIndex);
    if (Info->GetDataGroups().GetCount() == 0) return -1;
    return Info->GetDataGroups().GroupIndexByRowIndex(RowIndex);
}

Integer TcxDataControllerGroups::GetLevel(Integer GroupIndex) {
    const TcxDataGroups& G = FDataController->GetDataControllerInfo()->GetDataGroups();
    if (GroupIndex < 0 || GroupIndex >= G.GetCount()) return -1;
    return G.GetItem(GroupIndex).Level;
}

void TcxDataControllerGroups::LoadRecordIndexes(std::vector<Integer>& List, Integer RowIndex) {
    TcxCustomDataControllerInfo* Info = FDataController->GetDataControllerInfo();
    // A data row resolves to the group that holds it, so it loads that whole group's records.
    // Without groups nothing is appended.
    const Integer G = GetGroupIndexByRowIndex(RowIndex);
    if (G < 0) return;
    Info->LoadRecordIndexes(G, List);
}

// --- the controller's groups and full update --------------------------------

TcxDataControllerGroups* TcxCustomDataController::GetGroups() {
    if (!FGroups) FGroups = std::make_unique<TcxDataControllerGroups>(this);
    return FGroups.get();
}

void TcxCustomDataController::BeginFullUpdate() {
    // Only the outermost call locks and saves; nested calls just raise the count.
    if (FFullUpdateCount == 0) {
        BeginUpdate();
        FSaveObject = std::make_unique<TcxSaveObject>();
        FSaveObject->Save(this);
    }
    ++FFullUpdateCount;
}

void TcxCustomDataController::EndFullUpdate() {
    KELDRO_ASSERT(FFullUpdateCount > 0);
    if (--FFullUpdateCount != 0) return;
    // The guard discards the saved state and ends the update even when Restore throws. It runs
    // after Restore, so the restored state is in place before EndUpdate.
    ScopeGuard End([this] {
        FSaveObject.reset();
        EndUpdate();
    });
    FSaveObject->Restore(this);
}
