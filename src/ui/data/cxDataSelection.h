// The selected rows of a data controller, kept sorted by row index, with an
// anchor for range selection.
#pragma once

#include "platform/rtl/Object.h"

#include <functional>
#include <vector>

class TcxCustomDataController;

struct TcxDataSelectionInfo {
    // -1 marks a group row; RecordIndex is then the group's position.
    Integer Level;
    Integer RecordIndex;
    Integer RowIndex;
};

class TcxDataSelection : public TObject {
    K_CLASS(TcxDataSelection, TObject)
public:
    explicit TcxDataSelection(TcxCustomDataController* ADataController) : FDataController(ADataController) {}

    virtual void ClearAnchor() { FAnchorRowIndex = -1; }
    // Position -1 appends.
    virtual void InternalAdd(Integer Index, Integer RowIndex, Integer Level, Integer RecordIndex);
    virtual void InternalClear();
    virtual void InternalDelete(Integer Index);
    virtual void SetInternalCount(Integer Count);
    virtual void Add(Integer Index, Integer RowIndex, Integer Level, Integer RecordIndex);
    // Binary search by row: true with the item's position, else false with
    // the position where the row would go.
    virtual bool FindByRowIndex(Integer RowIndex, Integer& Index) const;

    void Clear();
    void ClearAll();
    void Delete(Integer Index);
    Integer FindByGroupIndex(Integer GroupIndex) const;
    Integer FindByRecordIndex(Integer RecordIndex) const;
    bool IsRecordSelected(Integer RecordIndex) const { return FindByRecordIndex(RecordIndex) >= 0; }
    bool IsRowSelected(Integer RowIndex) const;
    void Sort();
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    TcxDataSelectionInfo& GetItem(Integer Index) { return FItems.at(static_cast<std::size_t>(Index)); }
    const TcxDataSelectionInfo& GetItem(Integer Index) const {
        return FItems.at(static_cast<std::size_t>(Index));
    }
    Integer GetAnchorRowIndex() const { return FAnchorRowIndex; }
    void SetAnchorRowIndex(Integer Value) { FAnchorRowIndex = Value; }
    TcxCustomDataController* GetDataController() const { return FDataController; }

    std::function<void()> OnChanged;

protected:
    void Changed() {
        if (OnChanged) OnChanged();
    }

private:
    Integer FAnchorRowIndex = -1;
    TcxCustomDataController* FDataController;
    std::vector<TcxDataSelectionInfo> FItems;
};
