/*
 * Builds and searches the entries of a filter drop-down in one vector: MRU entries and their
 * separator in front, then special entries, then values. Add places an entry by its kind, and
 * sorted values go through Find, which bisects on the keys made by KeyOf and ordered by
 * CompareKeys. AddValues reaches the same result with a single sort when nothing already listed
 * can interfere. The sort mode and the criteria's options shape the keys, so they must not change
 * while values are listed, or the bisection runs over a stale order.
 */
#include "ui/data/cxFilterValueList.h"

#include "platform/rtl/StrUtils.h"
#include "ui/data/cxFilter.h"
#include "ui/data/cxVariants.h"

#include <algorithm>

void TcxFilterValueList::Insert(Integer AIndex, TcxFilterValueItemKind AKind, const Variant& AValue,
                                const AnsiString& AText) {
    FItems.insert(FItems.begin() + AIndex, TcxFilterValueItem{AKind, AValue, AText});
}

Variant TcxFilterValueList::KeyOf(const Variant& AValue, const AnsiString& AText) const {
    // In display text mode the upper-cased text is the key, so "Red" and "RED" count as one entry
    // when the criteria ignore case.
    if (FSortByDisplayText)
        return Variant(FCriteria->GetOptions().Contains(fcoCaseInsensitive) ? AnsiUpperCase(AText) : AText);
    return FCriteria->PrepareValue(AValue);
}

int TcxFilterValueList::CompareKeys(const Variant& AKey1, const Variant& AKey2) const {
    // Reading the raw strings is right only for keys that KeyOf made in this same mode.
    if (FSortByDisplayText) return AnsiCompareStr(AKey1.GetVStringRaw(), AKey2.GetVStringRaw());
    return CompareVariants(AKey1, AKey2);
}

int TcxFilterValueList::Compare(Integer AIndex, const Variant& AValue, const AnsiString& ADisplayText) {
    const TcxFilterValueItem& Item = FItems[static_cast<size_t>(AIndex)];
    return CompareKeys(KeyOf(Item.Value, Item.DisplayText), KeyOf(AValue, ADisplayText));
}

// An MRU entry also forces the slow path, because Find matches those too and a value equal to one
// is not listed again.
void TcxFilterValueList::AddValues(std::vector<TcxFilterValueItem>& AEntries) {
    // With a limit the first distinct values in order are kept, and with
    // values present the present ones win: both are what Add does one by one.
    if (MaxCount() != 0 || FirstValueIndex() != Count() || IndexOfKind(fviMRU) >= 0) {
        for (TcxFilterValueItem& E : AEntries)
            Add(fviValue, E.Value, E.DisplayText);
        return;
    }
    // Keys are made once per entry here, where Compare makes two on each call. They also stay
    // intact when the entries are moved out below.
    std::vector<Variant> Keys;
    Keys.reserve(AEntries.size());
    for (const TcxFilterValueItem& E : AEntries)
        Keys.push_back(KeyOf(E.Value, E.DisplayText));
    std::vector<size_t> Order(AEntries.size());
    for (size_t I = 0; I < Order.size(); ++I)
        Order[I] = I;
    // Stable, so the first of equal entries leads its run and is the one kept.
    std::stable_sort(Order.begin(), Order.end(),
                     [&](size_t A, size_t B) { return CompareKeys(Keys[A], Keys[B]) < 0; });
    for (size_t I = 0; I < Order.size(); ++I) {
        // Equal keys are neighbours after the sort: b, a, b gives the order 1, 0, 2, and entry 2
        // is dropped as equal to entry 0.
        if (I > 0 && CompareKeys(Keys[Order[I - 1]], Keys[Order[I]]) == 0) continue;
        TcxFilterValueItem& E = AEntries[Order[I]];
        FItems.push_back(TcxFilterValueItem{fviValue, std::move(E.Value), std::move(E.DisplayText)});
    }
}

void TcxFilterValueList::Add(TcxFilterValueItemKind AKind, const Variant& AValue,
                             const AnsiString& ADisplayText, bool AIsUnsorted) {
    switch (AKind) {
    case fviMRU: {
        Integer Separator = -1;
        for (Integer I = 0; I < Count(); ++I) {
            if (FItems[static_cast<size_t>(I)].Kind == fviMRUSeparator) {
                Separator = I;
                break;
            }
            if (FItems[static_cast<size_t>(I)].Kind != fviMRU) break;
        }
        // The first MRU entry brings the separator with it. Later ones go in just before it, so
        // they keep the order of the calls.
        if (Separator < 0) {
            Insert(0, fviMRUSeparator, Null(), AnsiString());
            Separator = 0;
        }
        Insert(Separator, AKind, AValue, ADisplayText);
        return;
    }
    case fviValue: {
        // Unsorted values skip both the limit and the duplicate check.
        if (AIsUnsorted) {
            Insert(Count(), AKind, AValue, ADisplayText);
            return;
        }
        // Special entries count too: with a limit of 10 and 3 of them, 7 values fit.
        if (MaxCount() != 0 && Count() >= MaxCount()) return;
        Integer Index;
        if (!Find(AValue, ADisplayText, Index)) Insert(Index, AKind, AValue, ADisplayText);
        return;
    }
    default:
        Insert(FirstValueIndex(), AKind, AValue, ADisplayText);
        return;
    }
}

bool TcxFilterValueList::Find(const Variant& AValue, const AnsiString& ADisplayText, Integer& AIndex) {
    // MRU entries stand in call order, not key order, so they are scanned one by one.
    for (Integer I = 0; I < Count() && FItems[static_cast<size_t>(I)].Kind == fviMRU; ++I)
        if (Compare(I, AValue, ADisplayText) == 0) {
            AIndex = I;
            return true;
        }
    Integer L = FirstValueIndex(), H = Count() - 1;
    while (L <= H) {
        Integer M = L + (H - L) / 2;
        int C = Compare(M, AValue, ADisplayText);
        if (C == 0) {
            AIndex = M;
            return true;
        }
        if (C < 0)
            L = M + 1;
        else
            H = M - 1;
    }
    // L is where the value belongs: with 10, 20, 30 at indexes 2 to 4, a search for 25 ends with L
    // = 4. Without values it is Count().
    AIndex = L;
    return false;
}

Integer TcxFilterValueList::GetIndexByCriteriaItem(TcxFilterCriteriaItem* AItem) {
    if (AItem == nullptr) return -1;
    // Null tests come before the parent test, so they find their entry from a nested group as
    // well.
    if (AItem->IsNullValue(AItem->GetValue())) {
        if (AItem->GetOperatorKind() == foEqual) return IndexOfKind(fviBlanks);
        if (AItem->GetOperatorKind() == foNotEqual) return IndexOfKind(fviNonBlanks);
    }
    if (AItem->GetParent() != FCriteria->GetRoot() || AItem->GetOperatorKind() != foEqual)
        return IndexOfKind(fviCustom);
    Integer Index;
    if (Find(AItem->GetValue(), AItem->GetDisplayValue(), Index)) return Index;
    return IndexOfKind(fviAll);
}

Integer TcxFilterValueList::IndexOfKind(TcxFilterValueItemKind AKind) const {
    for (Integer I = 0; I < Count(); ++I)
        if (FItems[static_cast<size_t>(I)].Kind == AKind) return I;
    return -1;
}

Integer TcxFilterValueList::FirstValueIndex() const {
    Integer Index = IndexOfKind(fviValue);
    // Without values this is the end of the list, where the first value goes.
    return Index < 0 ? Count() : Index;
}

Integer TcxFilterValueList::MaxCount() const {
    return FCriteria->GetMaxValueListCount();
}
