/*
 * Keeps the group tree as a flat depth-first array and answers questions about rows, parents and
 * records from it. Levels, expanded flags and record ranges must be filled in before NumberRows
 * runs, and the row lookup relies on the numbers it leaves. Parents and descendants are not linked
 * but found by comparing the levels of neighbouring groups, so the depth-first order must hold.
 */
#include "ui/data/cxDataGroups.h"

#include <algorithm>

Integer TcxDataGroups::Add() {
    // The new group starts at level 0, collapsed, with both positions 0; the caller fills it in by
    // the returned index. Adding may move the array, so references from an earlier GetItem must
    // not be kept across this call.
    FItems.emplace_back();
    FLastLevelGroupsValid = false;
    return GetCount() - 1;
}

void TcxDataGroups::Clear() {
    // The fields go too, so the level count falls to 0 and they must be added again before the
    // next groups.
    FFields.clear();
    FItems.clear();
    FLastLevelGroups.clear();
    FLastLevelGroupsValid = false;
}

Integer TcxDataGroups::NumberRows() {
    const Integer Levels = GetLevelCount();
    // ChildVisible[L]: whether the groups now met at level L are visible.
    std::vector<bool> ChildVisible(static_cast<std::size_t>(Levels) + 1, false);
    Integer Counter = 0;
    // One pass is enough because a parent comes before its children. With one level, an expanded
    // group of records 0 to 2 gets row 0 and its records rows 1 to 3; a collapsed group after it
    // gets row 4, and the result is 5.
    for (TcxDataGroupInfo& G : FItems) {
        const bool Visible = G.Level == 0 || ChildVisible[static_cast<std::size_t>(G.Level)];
        // A hidden group shares the row of its visible collapsed ancestor,
        // the last row counted.
        G.RowIndex = Visible ? Counter : Counter - 1;
        const bool Open = Visible && G.Expanded;
        if (Visible) {
            ++Counter;
            if (Open && G.Level == Levels - 1) Counter += G.LastRecordListIndex - G.FirstRecordListIndex + 1;
        }
        ChildVisible[static_cast<std::size_t>(G.Level) + 1] = Open;
    }
    return Counter;
}

Integer TcxDataGroups::GroupIndexByRowIndex(Integer RowIndex) const {
    // The last group whose row index is not above the row.
    auto It = std::upper_bound(FItems.begin(), FItems.end(), RowIndex,
                               [](Integer R, const TcxDataGroupInfo& G) { return R < G.RowIndex; });
    // Only a row before the first group gives -1. A row past the end is not detected and gives the
    // last group.
    if (It == FItems.begin()) return -1;
    Integer I = static_cast<Integer>(It - FItems.begin()) - 1;
    const Integer Row = FItems[static_cast<std::size_t>(I)].RowIndex;
    if (Row == RowIndex) {
        // Hidden groups share the row of the collapsed group before them.
        while (I > 0 && FItems[static_cast<std::size_t>(I) - 1].RowIndex == Row)
            --I;
    }
    return I;
}

Integer TcxDataGroups::ParentIndex(Integer GroupIndex) const {
    const Integer Level = FItems[static_cast<std::size_t>(GroupIndex)].Level;
    // In depth-first order the nearest earlier group of a lower level is the parent; a level 0
    // group finds none and gives -1.
    for (Integer I = GroupIndex - 1; I >= 0; --I)
        if (FItems[static_cast<std::size_t>(I)].Level < Level) return I;
    return -1;
}

bool TcxDataGroups::IsVisible(Integer GroupIndex) const {
    // Only the ancestors count; the group's own expanded flag has no effect.
    for (Integer P = ParentIndex(GroupIndex); P >= 0; P = ParentIndex(P))
        if (!FItems[static_cast<std::size_t>(P)].Expanded) return false;
    return true;
}

Integer TcxDataGroups::VisibleOwner(Integer GroupIndex) const {
    Integer Owner = GroupIndex;
    // The walk goes on to the top, so the outermost collapsed ancestor wins over collapsed groups
    // inside it.
    for (Integer P = ParentIndex(GroupIndex); P >= 0; P = ParentIndex(P))
        if (!FItems[static_cast<std::size_t>(P)].Expanded) Owner = P;
    return Owner;
}

Integer TcxDataGroups::GroupIndexByRecordListIndex(Integer Position) const {
    // The index is built on the first lookup and dropped only by Add and Clear, so fields and
    // levels must be final by then.
    if (!FLastLevelGroupsValid) {
        FLastLevelGroups.clear();
        for (Integer I = 0; I < GetCount(); ++I)
            if (FItems[static_cast<std::size_t>(I)].Level == GetLevelCount() - 1)
                FLastLevelGroups.push_back(I);
        FLastLevelGroupsValid = true;
    }
    auto It = std::upper_bound(FLastLevelGroups.begin(), FLastLevelGroups.end(), Position,
                               [this](Integer P, Integer G) {
                                   return P < FItems[static_cast<std::size_t>(G)].FirstRecordListIndex;
                               });
    if (It == FLastLevelGroups.begin()) return -1;
    const Integer G = *(It - 1);
    // The group found starts at or before the position but may end before it, in which case no
    // group holds the position.
    return Position <= FItems[static_cast<std::size_t>(G)].LastRecordListIndex ? G : -1;
}

Integer TcxDataGroups::FirstRecordListIndexOf(Integer GroupIndex) const {
    Integer G = GroupIndex;
    // On outer levels the field holds the first child's group index, so the loop steps down one
    // level at a time until it reaches a real record position.
    while (FItems[static_cast<std::size_t>(G)].Level < GetLevelCount() - 1)
        G = FItems[static_cast<std::size_t>(G)].FirstRecordListIndex;
    return FItems[static_cast<std::size_t>(G)].FirstRecordListIndex;
}

void TcxDataGroups::RecordListRange(Integer GroupIndex, Integer& First, Integer& Last) const {
    First = FirstRecordListIndexOf(GroupIndex);
    // The last last-level group under it: the last group before the next
    // group of the same or an outer level.
    const Integer Level = FItems[static_cast<std::size_t>(GroupIndex)].Level;
    Integer G = GroupIndex;
    while (G + 1 < GetCount() && FItems[static_cast<std::size_t>(G) + 1].Level > Level)
        ++G;
    Last = FItems[static_cast<std::size_t>(G)].LastRecordListIndex;
}
