// A list of (value, display text) pairs kept sorted by value, for the lookup
// editors.
#pragma once

#include "platform/rtl/Variant.h"

#include <vector>

struct TcxLookupListItem {
    Variant Value;
    AnsiString DisplayText;
};

class TcxLookupList {
public:
    void Clear() { FItems.clear(); }
    // Binary search by CompareVariants (item value, Value): true with the
    // item's index, or false with the index where Value would go.
    bool Find(const Variant& Value, Integer& Index) const;
    void Insert(Integer Index, const Variant& Value, const AnsiString& DisplayText);
    const TcxLookupListItem& GetItem(Integer Index) const {
        return FItems.at(static_cast<std::size_t>(Index));
    }
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }

private:
    std::vector<TcxLookupListItem> FItems;
};
