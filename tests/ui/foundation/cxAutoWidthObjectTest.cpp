/*
 * Runs the width sharing over a table of cases: each one appends its items, sets their shape,
 * calls Calculate once and compares every resulting AutoWidth with the expected value.
 */
#include "ui/foundation/cxAutoWidthObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TItemShape {
    Integer Width, MinWidth;
    bool Fixed;
};

struct TCase {
    const char* Name;
    Integer Available;
    std::vector<TItemShape> Items;
    std::vector<Integer> Expected;
};

TEST(cxAutoWidthObject, CalculateSharesTheWidth) {
    // In the first case the running totals 30, 60 and 100 scale to 30.3, 60.6 and 101 and round to
    // 30, 61 and 101; their differences are 30, 31 and 40, so no pixel is lost. Fixed items come
    // off first: 100 - 50 leaves 50 to split 30 to 20.
    const TCase Cases[] = {
        {"proportional with cumulative rounding", 101, {{30, 0, false}, {30, 0, false}, {40, 0, false}}, {30, 31, 40}},
        {"exact fit", 100, {{30, 0, false}, {30, 0, false}, {40, 0, false}}, {30, 30, 40}},
        // 10% of 50 is 5, below the minimum of 20: pinned, the rest share 30.
        {"pinned minimum", 50, {{10, 20, false}, {45, 0, false}, {45, 0, false}}, {20, 15, 15}},
        {"fixed items keep their width", 100, {{50, 0, true}, {30, 0, false}, {20, 0, false}}, {50, 30, 20}},
        {"all fixed", 10, {{50, 0, true}, {70, 0, true}}, {50, 70}},
        // Nothing to share in proportion: each item takes its minimum.
        {"zero total", 100, {{0, 5, false}, {0, 7, false}}, {5, 7}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxAutoWidthObject Object(4);
        Object.AvailableWidth = C.Available;
        for (const TItemShape& S : C.Items) {
            TcxAutoWidthItem* Item = Object.AppendItem();
            // No case expects -1, so an item that Calculate skipped would fail below.
            EXPECT_EQ(Item->AutoWidth, -1);
            Item->Width = S.Width;
            Item->MinWidth = S.MinWidth;
            Item->Fixed = S.Fixed;
        }
        Object.Calculate();
        // This must stop the test, because the loop indexes Expected by the object's count.
        ASSERT_EQ(Object.GetCount(), static_cast<Integer>(C.Expected.size()));
        for (Integer I = 0; I < Object.GetCount(); ++I) EXPECT_EQ(Object.GetItemAt(I)->AutoWidth, C.Expected[I]) << I;
    }
}

} // namespace
