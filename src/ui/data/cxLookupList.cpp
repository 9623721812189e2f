/*
 * Looks up and stores pairs by bisection: a caller runs Find first and, on false, hands its index
 * to Insert, which does not check the order itself.
 */
#include "ui/data/cxLookupList.h"

#include "ui/data/cxVariants.h"

bool TcxLookupList::Find(const Variant& Value, Integer& Index) const {
    Integer L = 0, H = GetCount() - 1;
    while (L <= H) {
        const Integer M = (L + H) / 2;
        const int C = CompareVariants(FItems[static_cast<std::size_t>(M)].Value, Value);
        if (C == 0) {
            Index = M;
            return true;
        }
        if (C < 0)
            L = M + 1;
        else
            H = M - 1;
    }
    Index = L;
    return false;
}

void TcxLookupList::Insert(Integer Index, const Variant& Value, const AnsiString& DisplayText) {
    // GetCount() is a legal index and appends.
    if (Index < 0 || Index > GetCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    FItems.insert(FItems.begin() + Index, TcxLookupListItem{Value, DisplayText});
}
