/*
 * Stores the selected rows as a vector ordered by row index, which the binary search in
 * FindByRowIndex depends on. The Internal methods and Sort change the items silently, while Add,
 * Delete, Clear and ClearAll also fire OnChanged. Insertion does not check the order: a caller
 * passes the position FindByRowIndex gave, or calls Sort afterwards.
 */
#include "ui/data/cxDataSelection.h"

#include <algorithm>

void TcxDataSelection::InternalAdd(Integer Index, Integer RowIndex, Integer Level, Integer RecordIndex) {
    const TcxDataSelectionInfo Info{Level, RecordIndex, RowIndex};
    if (Index < 0)
        FItems.push_back(Info);
    else
        FItems.insert(FItems.begin() + Index, Info);
}

void TcxDataSelection::InternalClear() {
    FItems.clear();
}

void TcxDataSelection::InternalDelete(Integer Index) {
    // An anchor on the deleted row goes with it. The checked access throws for a bad index before
    // anything is erased.
    if (FItems.at(static_cast<std::size_t>(Index)).RowIndex == FAnchorRowIndex) ClearAnchor();
    FItems.erase(FItems.begin() + Index);
}

void TcxDataSelection::SetInternalCount(Integer Count) {
    if (Count < GetCount()) {
        FItems.resize(static_cast<std::size_t>(Count));
        return;
    }
    // Growing from 2 to 4 adds rows 2 and 3, each with level 0 and a record index equal to its
    // row.
    while (GetCount() < Count)
        InternalAdd(-1, GetCount(), 0, GetCount());
}

void TcxDataSelection::Add(Integer Index, Integer RowIndex, Integer Level, Integer RecordIndex) {
    InternalAdd(Index, RowIndex, Level, RecordIndex);
    Changed();
}

bool TcxDataSelection::FindByRowIndex(Integer RowIndex, Integer& Index) const {
    // Rows selected in order (a range, select-all) land after the last one:
    // no search for them.
    if (FItems.empty() || FItems.back().RowIndex < RowIndex) {
        Index = static_cast<Integer>(FItems.size());
        return false;
    }
    // With rows 2, 5 and 9, row 5 gives true and position 1; row 6 gives false and position 2,
    // where it would be inserted.
    auto It = std::lower_bound(FItems.begin(), FItems.end(), RowIndex,
                               [](const TcxDataSelectionInfo& I, Integer R) { return I.RowIndex < R; });
    Index = static_cast<Integer>(It - FItems.begin());
    return It != FItems.end() && It->RowIndex == RowIndex;
}

void TcxDataSelection::Clear() {
    InternalClear();
    Changed();
}

void TcxDataSelection::ClearAll() {
    ClearAnchor();
    InternalClear();
    Changed();
}

void TcxDataSelection::Delete(Integer Index) {
    InternalDelete(Index);
    Changed();
}

Integer TcxDataSelection::FindByGroupIndex(Integer GroupIndex) const {
    // A linear walk, because the items are ordered by row and not by group or record.
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].Level == -1 && FItems[I].RecordIndex == GroupIndex) return static_cast<Integer>(I);
    return -1;
}

Integer TcxDataSelection::FindByRecordIndex(Integer RecordIndex) const {
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].Level != -1 && FItems[I].RecordIndex == RecordIndex) return static_cast<Integer>(I);
    return -1;
}

bool TcxDataSelection::IsRowSelected(Integer RowIndex) const {
    Integer Index;
    return FindByRowIndex(RowIndex, Index);
}

void TcxDataSelection::Sort() {
    std::stable_sort(
        FItems.begin(), FItems.end(),
        [](const TcxDataSelectionInfo& A, const TcxDataSelectionInfo& B) { return A.RowIndex < B.RowIndex; });
}
