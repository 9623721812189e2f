// The group tree of the last rebuild: one record per group row, depth first
// (a group, then its first child with its descendants, then the next child).
#pragma once

#include "platform/rtl/Variant.h"

#include <vector>

class TcxCustomDataField;

struct TcxDataGroupInfo {
    // The group's row; a group hidden inside a collapsed one has the row of
    // its visible collapsed ancestor.
    Integer RowIndex = 0;
    bool Expanded = false;
    Integer Level = 0;
    // Last level: positions in the record list of the first and last record.
    // Outer levels: First is the position of the first child group, Last a
    // group position no lower than that of the last child.
    Integer FirstRecordListIndex = 0;
    Integer LastRecordListIndex = 0;
    Variant SummaryValues;
};

class TcxDataGroups {
public:
    void AddField(TcxCustomDataField* Field) { FFields.push_back(Field); }
    Integer Add();
    void Clear();
    Integer GetLevelCount() const { return static_cast<Integer>(FFields.size()); }
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxDataGroupInfo& GetItem(Integer Index) { return FItems.at(static_cast<std::size_t>(Index)); }
    const TcxDataGroupInfo& GetItem(Integer Index) const {
        return FItems.at(static_cast<std::size_t>(Index));
    }
    TcxCustomDataField* GetField(Integer Level) const { return FFields.at(static_cast<std::size_t>(Level)); }

    // Numbers the rows (after a build or an expansion change); returns the
    // row count.
    Integer NumberRows();
    // The group a row belongs to: the group row itself (the outermost
    // collapsed one among groups sharing the row) or, for a data row, the
    // last-level group above it. -1 before the first group.
    Integer GroupIndexByRowIndex(Integer RowIndex) const;
    // The group whose row the given group shows on (itself when visible).
    Integer VisibleOwner(Integer GroupIndex) const;
    Integer ParentIndex(Integer GroupIndex) const;
    // The last-level group holding the record-list position, by binary
    // search over the last-level groups.
    Integer GroupIndexByRecordListIndex(Integer Position) const;
    // The record-list position of the group's first record.
    Integer FirstRecordListIndexOf(Integer GroupIndex) const;
    // The record-list positions of every record under the group.
    void RecordListRange(Integer GroupIndex, Integer& First, Integer& Last) const;
    bool IsVisible(Integer GroupIndex) const;

private:
    std::vector<TcxCustomDataField*> FFields;
    std::vector<TcxDataGroupInfo> FItems;
    // Positions of the last-level groups, in order (their records ascend).
    mutable std::vector<Integer> FLastLevelGroups;
    mutable bool FLastLevelGroupsValid = false;
};
