/*
 * Splits AvailableWidth among items: fixed items first take their natural width, then the others
 * share what is left over repeated passes until no more of them fall to their minimum, and a last
 * pass writes the shares. AppendItem creates the items and the object owns them, so callers must
 * not free the pointers they get.
 */
#include "ui/foundation/cxAutoWidthObject.h"

#include "platform/rtl/Arith.h"

TcxAutoWidthObject::TcxAutoWidthObject(Integer ACapacity) {
    if (ACapacity > 0) FItems.reserve(static_cast<std::size_t>(ACapacity));
}

TcxAutoWidthObject::~TcxAutoWidthObject() {
    FreeItems();
}

void TcxAutoWidthObject::FreeItems() {
    while (!FItems.empty()) {
        FItems.back()->Free();
        FItems.pop_back();
    }
}

TcxAutoWidthItem* TcxAutoWidthObject::AppendItem() {
    auto* Item = new TcxAutoWidthItem();
    FItems.push_back(Item);
    return Item;
}

Integer TcxAutoWidthObject::TotalWidth() const {
    Integer Result = 0;
    for (const TcxAutoWidthItem* Item : FItems) Result += Item->Width;
    return Result;
}

void TcxAutoWidthObject::Calculate() {
    Integer A = AvailableWidth, T = TotalWidth();
    for (TcxAutoWidthItem* Item : FItems)
        if (Item->Fixed) {
            Item->AutoWidth = Item->Width;
            A -= Item->AutoWidth;
            T -= Item->Width;
        }
    bool Final = false;
    bool Pinned;
    // Available 100, widths 50, 50, 100 and a minimum of 40 on the second: the shares are 25, 25,
    // 50, so the second is pinned at 40. The next pass splits 60 over 150 into 20 and 40, pins
    // nothing, and the final pass stores them.
    do {
        // Shares of one pass use the pass's starting width and total; items
        // pinned in it change them only for the next pass.
        const Integer PassA = A, PassT = T;
        Integer Cum = 0;
        Pinned = false;
        for (TcxAutoWidthItem* Item : FItems) {
            if (Item->AutoWidth != -1) continue;
            // Cumulative rounding, so that the shares add up to the width.
            Integer Share = MulDiv(Cum + Item->Width, PassA, PassT) - MulDiv(Cum, PassA, PassT);
            if (Final)
                Item->AutoWidth = Share;
            else if (Item->MinWidth >= Share) {
                Item->AutoWidth = Item->MinWidth;
                A -= Item->MinWidth;
                T -= Item->Width;
                Pinned = true;
            }
            Cum += Item->Width;
        }
        if (!Pinned) Final = !Final;
    } while (T != 0 && (Pinned || Final));
}
