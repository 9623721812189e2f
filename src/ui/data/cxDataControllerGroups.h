// Public access to the groups of a controller's rows: group positions are
// those of the row engine's group list, -1 standing for the top level.
#pragma once

#include "platform/rtl/Object.h"

#include <vector>

class TcxCustomDataController;

class TcxDataControllerGroups : public TObject {
    K_CLASS(TcxDataControllerGroups, TObject)
public:
    explicit TcxDataControllerGroups(TcxCustomDataController* ADataController)
        : FDataController(ADataController) {}

    void ChangeExpanding(Integer RowIndex, bool Expanded, bool Recursive);
    void ChangeGroupIndex(Integer ItemIndex, Integer GroupIndex);
    Integer GetGroupingItemCount();
    Integer GetGroupingItemIndex(Integer Level);
    Integer GetItemGroupIndex(Integer ItemIndex);
    Integer GetChildCount(Integer GroupIndex);
    Integer GetChildGroupIndex(Integer GroupIndex, Integer ChildIndex);
    Integer GetChildRecordIndex(Integer GroupIndex, Integer ChildIndex);
    Integer GetGroupIndexByRowIndex(Integer RowIndex);
    Integer GetLevel(Integer GroupIndex);
    // Appends the records of every data row under a group row.
    void LoadRecordIndexes(std::vector<Integer>& List, Integer RowIndex);

private:
    // The children of a group (or of the top level for -1): positions of
    // the groups one level deeper inside its range.
    void Children(Integer GroupIndex, std::vector<Integer>& List);

    TcxCustomDataController* FDataController;
};
