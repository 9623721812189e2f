/*
 * Keeps named values in one vector and finds them by a linear search or, while FSorted is set, by
 * a binary one. The sorted mode rests on two rules that Resort sets up and SetVariable keeps:
 * names stand in CompareText order, and none occurs twice. SetVariable overwrites what IndexOf
 * finds or inserts a new item; every item owns its Variant, so copying a list means copying the
 * values.
 */
#include "report/engine/frVariables.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>

Integer TfrVariables::LowerBound(const AnsiString& Name) const {
    auto It =
        std::lower_bound(FItems.begin(), FItems.end(), Name, [](const TItem& Item, const AnsiString& N) {
            return CompareText(Item.Name, N) < 0;
        });
    return static_cast<Integer>(It - FItems.begin());
}

void TfrVariables::Resort() {
    // The sort must be stable: of equal names the earlier item then stays in front and is the one
    // that survives the unique below.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TItem& A, const TItem& B) { return CompareText(A.Name, B.Name) < 0; });
    // A sorted list holds a name once; the first entry stays.
    auto Last = std::unique(FItems.begin(), FItems.end(),
                            [](const TItem& A, const TItem& B) { return SameText(A.Name, B.Name); });
    FItems.erase(Last, FItems.end());
}

void TfrVariables::Assign(const TfrVariables* Source) {
    // Without this test Clear would empty the source before it is copied.
    if (Source == this) return;
    Clear();
    FItems.reserve(Source->FItems.size());
    for (const TItem& Item : Source->FItems)
        FItems.push_back(TItem{Item.Name, std::make_unique<Variant>(*Item.Value)});
    // FSorted is the target's own setting and is not taken from Source.
    if (FSorted) Resort();
}

void TfrVariables::Clear() {
    FItems.clear();
}

Integer TfrVariables::IndexOf(const AnsiString& Name) const {
    if (FSorted) {
        Integer I = LowerBound(Name);
        return I < GetCount() && SameText(FItems[size_t(I)].Name, Name) ? I : -1;
    }
    for (size_t I = 0; I < FItems.size(); ++I)
        if (SameText(FItems[I].Name, Name)) return static_cast<Integer>(I);
    return -1;
}

void TfrVariables::SetVariable(const AnsiString& Name, const Variant& Value) {
    Integer I = IndexOf(Name);
    if (I >= 0) {
        *FItems[size_t(I)].Value = Value;
        return;
    }
    Integer At = FSorted ? LowerBound(Name) : GetCount();
    FItems.insert(FItems.begin() + At, TItem{Name, std::make_unique<Variant>(Value)});
}

Variant TfrVariables::GetVariable(const AnsiString& Name) const {
    Integer I = IndexOf(Name);
    return I >= 0 ? *FItems[size_t(I)].Value : Null();
}

AnsiString TfrVariables::GetName(Integer Index) const {
    return Valid(Index) ? FItems[size_t(Index)].Name : AnsiString();
}

void TfrVariables::SetName(Integer Index, const AnsiString& Name) {
    if (!Valid(Index)) return;
    FItems[size_t(Index)].Name = Name;
    // The item may move, so Index can stand for another item afterwards. Renaming item 2 of a, b,
    // c to "A" sorts it behind "a", and the duplicate rule then drops it.
    if (FSorted) Resort();
}

Variant TfrVariables::GetValueByIndex(Integer Index) const {
    return Valid(Index) ? *FItems[size_t(Index)].Value : Variant(0);
}

void TfrVariables::SetValueByIndex(Integer Index, const Variant& Value) {
    if (Valid(Index)) *FItems[size_t(Index)].Value = Value;
}

void TfrVariables::Insert(Integer Position, const AnsiString& Name) {
    if (FSorted) {
        if (IndexOf(Name) < 0) SetVariable(Name, 0);
        return;
    }
    // The name is not searched for here, so an unsorted list can hold it twice; IndexOf then finds
    // the first.
    Position = std::clamp(Position, 0, GetCount());
    FItems.insert(FItems.begin() + Position, TItem{Name, std::make_unique<Variant>(0)});
}

void TfrVariables::Delete(Integer Index) {
    if (Valid(Index)) FItems.erase(FItems.begin() + Index);
}

void TfrVariables::SetSorted(bool Value) {
    FSorted = Value;
    if (FSorted) Resort();
}
