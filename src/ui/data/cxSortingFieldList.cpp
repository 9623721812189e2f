/*
 * Edits an ordered list of fields, each with a sort order, and reports changes through Changed.
 * The field-based calls look the field up with FieldIndexOf and pass the work to the index-based
 * ones, which alter FItems first and then fire the event, so a handler sees the finished list. The
 * grouping list reuses this but turns soNone into ascending, so its fields stay listed.
 */
#include "ui/data/cxSortingFieldList.h"

#include <algorithm>

Integer TcxSortingFieldList::FieldIndexOf(const TcxCustomDataField* Field) const {
    for (std::size_t I = 0; I < FItems.size(); ++I)
        if (FItems[I].Field == Field) return static_cast<Integer>(I);
    return -1;
}

TcxDataSortOrder TcxSortingFieldList::SortOrderByField(const TcxCustomDataField* Field) const {
    const Integer I = FieldIndexOf(Field);
    return I < 0 ? soNone : FItems[static_cast<std::size_t>(I)].SortOrder;
}

void TcxSortingFieldList::ChangeSorting(TcxCustomDataField* Field, TcxDataSortOrder SortOrder) {
    const Integer I = FieldIndexOf(Field);
    if (I >= 0) {
        if (SortOrder == soNone)
            Delete(I);
        else
            SetSortOrder(I, SortOrder);
    } else if (SortOrder != soNone) {
        Add(Field, SortOrder);
    }
}

void TcxSortingFieldList::Add(TcxCustomDataField* Field, TcxDataSortOrder SortOrder) {
    FItems.push_back({Field, SortOrder});
    Changed();
}

void TcxSortingFieldList::Insert(Integer Index, TcxCustomDataField* Field, TcxDataSortOrder SortOrder) {
    FItems.insert(FItems.begin() + Index, {Field, SortOrder});
    Changed();
}

void TcxSortingFieldList::Delete(Integer Index) {
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TcxSortingFieldList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    TcxDataSortInfo Info = FItems[static_cast<std::size_t>(CurIndex)];
    // NewIndex is the final position, counted after the removal: moving A from 0 to 2 in A, B, C,
    // D gives B, C, A, D.
    FItems.erase(FItems.begin() + CurIndex);
    FItems.insert(FItems.begin() + NewIndex, Info);
    Changed();
}

void TcxSortingFieldList::SetSortOrder(Integer Index, TcxDataSortOrder SortOrder) {
    TcxDataSortInfo& Info = FItems.at(static_cast<std::size_t>(Index));
    // An unchanged order fires no event, so SyncSorting reports only real differences.
    if (Info.SortOrder == SortOrder) return;
    Info.SortOrder = SortOrder;
    Changed();
}

void TcxSortingFieldList::CheckField(const TcxCustomDataField* Field) {
    if (FieldIndexOf(Field) >= 0) Changed();
}

void TcxSortingFieldList::AppendFieldList(const TcxSortingFieldList& Source) {
    // Passing the list itself adds nothing, since each of its fields is found.
    for (const TcxDataSortInfo& Info : Source.FItems)
        if (FieldIndexOf(Info.Field) < 0) Add(Info.Field, Info.SortOrder);
}

void TcxSortingFieldList::MoveField(TcxCustomDataField* Field, Integer Index) {
    const Integer I = FieldIndexOf(Field);
    if (Index < 0) {
        if (I >= 0) Delete(I);
    } else if (I < 0) {
        // With two fields listed, index 5 becomes 2 for a new field, and 1 for a listed one below.
        Insert(std::min(Index, GetCount()), Field, soAscending);
    } else {
        Move(I, std::min(Index, GetCount() - 1));
    }
}

void TcxSortingFieldList::Clear() {
    // The event fires once per removed field, and not at all for an empty list.
    while (!FItems.empty())
        Delete(0);
}

void TcxGroupingFieldList::ChangeSorting(TcxCustomDataField* Field, TcxDataSortOrder SortOrder) {
    TcxSortingFieldList::ChangeSorting(Field, SortOrder == soNone ? soAscending : SortOrder);
}

void TcxGroupingFieldList::SyncSorting(const TcxSortingFieldList& SortingFields) {
    for (Integer I = 0; I < GetCount(); ++I) {
        const TcxDataSortOrder Order =
            SortingFields.SortOrderByField(FItems[static_cast<std::size_t>(I)].Field);
        SetSortOrder(I, Order == soNone ? soAscending : Order);
    }
}
