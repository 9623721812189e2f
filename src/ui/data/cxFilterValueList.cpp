#include "ui/data/cxFilterValueList.h"

#include "platform/rtl/StrUtils.h"
#include "ui/data/cxFilter.h"
#include "ui/data/cxVariants.h"

void TcxFilterValueList::Insert(Integer AIndex, TcxFilterValueItemKind AKind, const Variant& AValue,
                                const AnsiString& AText) {
    FItems.insert(FItems.begin() + AIndex, TcxFilterValueItem{AKind, AValue, AText});
}

int TcxFilterValueList::Compare(Integer AIndex, const Variant& AValue, const AnsiString& ADisplayText) {
    const TcxFilterValueItem& Item = FItems[static_cast<size_t>(AIndex)];
    if (FSortByDisplayText) {
        AnsiString S1 = Item.DisplayText, S2 = ADisplayText;
        if (FCriteria->GetOptions().Contains(fcoCaseInsensitive)) {
            S1 = AnsiUpperCase(S1);
            S2 = AnsiUpperCase(S2);
        }
        return AnsiCompareStr(S1, S2);
    }
    return CompareVariants(FCriteria->PrepareValue(Item.Value), FCriteria->PrepareValue(AValue));
}

void TcxFilterValueList::Add(TcxFilterValueItemKind AKind, const Variant& AValue, const AnsiString& ADisplayText,
                             bool AIsUnsorted) {
    switch (AKind) {
    case fviMRU: {
        Integer Separator = -1;
        for (Integer I = 0; I < Count(); ++I) {
            if (FItems[static_cast<size_t>(I)].Kind == fviMRUSeparator) {
                Separator = I;
                break;
            }
            if (FItems[static_cast<size_t>(I)].Kind != fviMRU)
                break;
        }
        if (Separator < 0) {
            Insert(0, fviMRUSeparator, Null(), AnsiString());
            Separator = 0;
        }
        Insert(Separator, AKind, AValue, ADisplayText);
        return;
    }
    case fviValue: {
        if (AIsUnsorted) {
            Insert(Count(), AKind, AValue, ADisplayText);
            return;
        }
        if (MaxCount() != 0 && Count() >= MaxCount())
            return;
        Integer Index;
        if (!Find(AValue, ADisplayText, Index))
            Insert(Index, AKind, AValue, ADisplayText);
        return;
    }
    default: Insert(FirstValueIndex(), AKind, AValue, ADisplayText); return;
    }
}

bool TcxFilterValueList::Find(const Variant& AValue, const AnsiString& ADisplayText, Integer& AIndex) {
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
    AIndex = L;
    return false;
}

Integer TcxFilterValueList::GetIndexByCriteriaItem(TcxFilterCriteriaItem* AItem) {
    if (AItem == nullptr)
        return -1;
    if (AItem->IsNullValue(AItem->GetValue())) {
        if (AItem->GetOperatorKind() == foEqual)
            return IndexOfKind(fviBlanks);
        if (AItem->GetOperatorKind() == foNotEqual)
            return IndexOfKind(fviNonBlanks);
    }
    if (AItem->GetParent() != FCriteria->GetRoot() || AItem->GetOperatorKind() != foEqual)
        return IndexOfKind(fviCustom);
    Integer Index;
    if (Find(AItem->GetValue(), AItem->GetDisplayValue(), Index))
        return Index;
    return IndexOfKind(fviAll);
}

Integer TcxFilterValueList::IndexOfKind(TcxFilterValueItemKind AKind) const {
    for (Integer I = 0; I < Count(); ++I)
        if (FItems[static_cast<size_t>(I)].Kind == AKind)
            return I;
    return -1;
}

Integer TcxFilterValueList::FirstValueIndex() const {
    Integer Index = IndexOfKind(fviValue);
    return Index < 0 ? Count() : Index;
}

Integer TcxFilterValueList::MaxCount() const { return FCriteria->GetMaxValueListCount(); }
