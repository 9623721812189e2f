// What a data controller reports to its owner: one object per change, handed
// to the owner's update-control handler and freed when the handler returns.
#pragma once

#include "platform/rtl/Object.h"

#include <vector>

// The no-record marker of the whole data engine.
constexpr Integer cxNoRecordIndex = Integer(0x80000001u);

// Kinds of a data change.
enum TcxDataChangeKind : Byte { dcField = 0, dcRecord = 1, dcNew = 2, dcDeleted = 3, dcTotal = 4 };

// Carries no data of its own. For descendants without fields, such as the layout change, the class
// alone says what happened.
class TcxUpdateControlInfo : public TObject {
    K_CLASS(TcxUpdateControlInfo, TObject)
};

class TcxDataChangedInfo : public TcxUpdateControlInfo {
    K_CLASS(TcxDataChangedInfo, TcxUpdateControlInfo)
public:
    // AItemIndex and ARecordIndex have the same type, so swapped arguments compile without
    // complaint; the item comes first.
    TcxDataChangedInfo(Byte AKind, Integer AItemIndex, Integer ARecordIndex)
        : Kind(AKind), ItemIndex(AItemIndex), RecordIndex(ARecordIndex) {}
    Byte Kind;
    Integer ItemIndex;
    Integer RecordIndex;
};

class TcxLayoutChangedInfo : public TcxUpdateControlInfo {
    K_CLASS(TcxLayoutChangedInfo, TcxUpdateControlInfo)
};

class TcxUpdateRecordInfo : public TcxUpdateControlInfo {
    K_CLASS(TcxUpdateRecordInfo, TcxUpdateControlInfo)
public:
    explicit TcxUpdateRecordInfo(Integer ARecordIndex) : RecordIndex(ARecordIndex) {}
    Integer RecordIndex;
};

class TcxFocusedRowChangedInfo : public TcxUpdateControlInfo {
    K_CLASS(TcxFocusedRowChangedInfo, TcxUpdateControlInfo)
public:
    // The new row comes first and the previous one second, the same order the two row arguments
    // have in TcxFocusedRecordChangedInfo.
    TcxFocusedRowChangedInfo(Integer AFocusedRowIndex, Integer APrevFocusedRowIndex)
        : FocusedRowIndex(AFocusedRowIndex), PrevFocusedRowIndex(APrevFocusedRowIndex) {}
    Integer FocusedRowIndex;
    Integer PrevFocusedRowIndex;
};

class TcxFocusedRecordChangedInfo : public TcxUpdateControlInfo {
    K_CLASS(TcxFocusedRecordChangedInfo, TcxUpdateControlInfo)
public:
    // Mind the mixed order: for records the previous index comes first, for rows the focused one
    // does. All four are plain Integers, so the compiler will not notice a mix-up.
    TcxFocusedRecordChangedInfo(Integer APrevFocusedRecordIndex, Integer AFocusedRecordIndex,
                                Integer AFocusedRowIndex, Integer APrevFocusedRowIndex,
                                bool ANewItemRowFocusingChanged)
        : PrevFocusedRecordIndex(APrevFocusedRecordIndex), FocusedRecordIndex(AFocusedRecordIndex),
          FocusedRowIndex(AFocusedRowIndex), PrevFocusedRowIndex(APrevFocusedRowIndex),
          NewItemRowFocusingChanged(ANewItemRowFocusingChanged) {}
    Integer PrevFocusedRecordIndex;
    Integer FocusedRecordIndex;
    Integer FocusedRowIndex;
    Integer PrevFocusedRowIndex;
    bool NewItemRowFocusingChanged;
};

// The rows whose selection changed; empty when any row may have.
class TcxSelectionChangedInfo : public TcxUpdateControlInfo {
    K_CLASS(TcxSelectionChangedInfo, TcxUpdateControlInfo)
public:
    // Zero does not mean that nothing changed: a handler has to treat it as a change to any row.
    Integer GetCount() const { return static_cast<Integer>(RowIndexes.size()); }
    // Throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws as
    // well.
    Integer GetRowIndex(Integer Index) const { return RowIndexes.at(static_cast<std::size_t>(Index)); }
    // Filled directly by whoever creates the object, as there is no constructor or add method for
    // it.
    std::vector<Integer> RowIndexes;
};

class TcxSearchChangedInfo : public TcxUpdateControlInfo {
    K_CLASS(TcxSearchChangedInfo, TcxUpdateControlInfo)
};

class TcxBookmarkChangedInfo : public TcxUpdateControlInfo {
    K_CLASS(TcxBookmarkChangedInfo, TcxUpdateControlInfo)
};
