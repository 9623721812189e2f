// The sorting fields of a data controller (field, order) in sorting
// priority, and the grouping fields, which are always sorted.
#pragma once

#include "platform/rtl/AssertIndex.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class TcxCustomDataField;

enum TcxDataSortOrder : Byte { soNone = 0, soAscending = 1, soDescending = 2 };
// Published sort orders stream and store by name.
K_ENUM_INFO(TcxDataSortOrder, soNone, soAscending, soDescending)

struct TcxDataSortInfo {
    TcxCustomDataField* Field;
    TcxDataSortOrder SortOrder;
};

class TcxSortingFieldList {
public:
    virtual ~TcxSortingFieldList() = default;

    Integer FieldIndexOf(const TcxCustomDataField* Field) const;
    TcxDataSortOrder SortOrderByField(const TcxCustomDataField* Field) const;
    // A listed field takes the order, or leaves the list for soNone; an
    // absent field is appended unless the order is soNone.
    virtual void ChangeSorting(TcxCustomDataField* Field, TcxDataSortOrder SortOrder);
    void Add(TcxCustomDataField* Field, TcxDataSortOrder SortOrder);
    void Insert(Integer Index, TcxCustomDataField* Field, TcxDataSortOrder SortOrder);
    void Delete(Integer Index);
    void Move(Integer CurIndex, Integer NewIndex);
    void SetSortOrder(Integer Index, TcxDataSortOrder SortOrder);
    // The change event, when the field is listed.
    void CheckField(const TcxCustomDataField* Field);
    // Appends every pair of Source whose field is not listed yet.
    void AppendFieldList(const TcxSortingFieldList& Source);
    // A negative index removes the field; an absent field is inserted
    // ascending at the index (limited to the count); a listed one moves
    // there (limited to count - 1).
    void MoveField(TcxCustomDataField* Field, Integer Index);
    void Clear();
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    // Requires: 0 <= Index < GetCount() (a hot path of every sort).
    const TcxDataSortInfo& GetItem(Integer Index) const {
        KELDRO_ASSERT_INDEX(Index, FItems.size());
        return FItems[static_cast<std::size_t>(Index)];
    }

    std::function<void()> OnChanged;

protected:
    void Changed() {
        if (OnChanged) OnChanged();
    }
    std::vector<TcxDataSortInfo> FItems;
};

class TcxGroupingFieldList : public TcxSortingFieldList {
public:
    // soNone means ascending here.
    void ChangeSorting(TcxCustomDataField* Field, TcxDataSortOrder SortOrder) override;
    // Every grouping field takes its order among the sorting fields, or
    // ascending when it is not one.
    void SyncSorting(const TcxSortingFieldList& SortingFields);
};
