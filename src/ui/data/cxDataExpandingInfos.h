// The saved expansion of a rebuild: the groups that were expanded or
// selected, by level and grouping value, so that the rebuilt tree can
// expand and select them again.
#pragma once

#include "platform/rtl/Variant.h"

#include <vector>

class TcxCustomDataField;

enum : Byte { dcesExpanded = 1, dcesSelected = 2 };

struct TcxDataExpandingInfo {
    Integer Level = 0;
    Variant Value;
    Byte State = 0;
};

class TcxDataExpandingInfos {
public:
    // Raises "Item already exists" for a field already saved; clears the
    // saved items.
    void AddField(TcxCustomDataField* Field);
    void Add(Integer Level, const Variant& Value, Byte State) { FItems.push_back({Level, Value, State}); }
    void Clear();
    // The whole save goes when one of its fields is removed or changed.
    void FieldRemoved(TcxCustomDataField* Field);
    const std::vector<TcxCustomDataField*>& GetFields() const { return FFields; }
    const std::vector<TcxDataExpandingInfo>& GetItems() const { return FItems; }
    Byte SaveStates = 0;

private:
    std::vector<TcxCustomDataField*> FFields;
    std::vector<TcxDataExpandingInfo> FItems;
};
