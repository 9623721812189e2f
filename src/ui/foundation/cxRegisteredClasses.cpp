/*
 * Keeps two registries in vectors. In the paired one, Register uses Find to place ancestors before
 * their descendants, so the backward scan meets the most derived matching key first. The other
 * holds each class once and is searched from the front.
 */
#include "ui/foundation/cxRegisteredClasses.h"

#include "platform/rtl/ClassRegistry.h"

bool TcxRegisteredClassList::Find(TClass AClass, Integer& Index) {
    for (Integer I = GetCount() - 1; I >= 0; --I) {
        TClass Key = FItems[I].first;
        if (AClass->InheritsFrom(Key)) {
            Index = I;
            return true;
        }
        // Later hits overwrite earlier ones, leaving the lowest position of a descendant.
        if (Key->InheritsFrom(AClass)) Index = I;
    }
    return false;
}

void TcxRegisteredClassList::Register(TClass AKeyClass, TClass APartnerClass) {
    Integer Index = -1;
    std::pair<TClass, TClass> Item{AKeyClass, APartnerClass};
    // If C descends from B and B from A, adding B to A, C stops at A and inserts at 1, giving A,
    // B, C. A repeated key goes after the older pair, so its partner is found first.
    if (Find(AKeyClass, Index))
        FItems.insert(FItems.begin() + Index + 1, Item);
    else if (Index == -1)
        FItems.push_back(Item);
    else
        FItems.insert(FItems.begin() + Index, Item);
}

void TcxRegisteredClassList::Unregister(TClass AKeyClass, TClass APartnerClass) {
    // Runs backwards so that erasing does not shift pairs still to be checked.
    for (Integer I = GetCount() - 1; I >= 0; --I)
        if (FItems[I].first == AKeyClass && FItems[I].second == APartnerClass) FItems.erase(FItems.begin() + I);
}

TClass TcxRegisteredClassList::FindClass(TClass AClass) {
    Integer Index = -1;
    return Find(AClass, Index) ? FItems[Index].second : nullptr;
}

void TcxRegisteredClasses::Register(TClass AClass, const AnsiString& ADescription) {
    if (IndexOfClass(AClass) != -1) return;
    FItems.emplace_back(ADescription, AClass);
    if (FRegisterClasses) RegisterClass(AClass);
}

void TcxRegisteredClasses::Unregister(TClass AClass) {
    Integer I = IndexOfClass(AClass);
    if (I != -1) FItems.erase(FItems.begin() + I);
}

TClass TcxRegisteredClasses::FindByClassName(const AnsiString& AClassName) const {
    for (const auto& Item : FItems)
        if (Item.second->ClassName() == AClassName) return Item.second;
    return nullptr;
}

Integer TcxRegisteredClasses::IndexOfClass(TClass AClass) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (FItems[I].second == AClass) return I;
    return -1;
}
