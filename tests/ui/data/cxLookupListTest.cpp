/*
 * Checks that Find gives the index of a key or, when it is absent, the position that keeps the
 * keys in order.
 */
#include "ui/data/cxLookupList.h"

#include <gtest/gtest.h>

TEST(LookupListTest, FindGivesIndexOrInsertPosition) {
    TcxLookupList L;
    Integer I = -1;
    EXPECT_FALSE(L.Find(Variant(1), I));
    EXPECT_EQ(I, 0);
    // Insert puts an entry exactly where it is told; these positions build 1, 3, 5.
    L.Insert(0, Variant(5), "five");
    L.Insert(0, Variant(1), "one");
    L.Insert(1, Variant(3), "three");
    struct TCase {
        Variant Key;
        bool Found;
        Integer Index;
    };
    // The double 1.0 finds the integer key 1, and Null sorts before every number here.
    const TCase Cases[] = {{Variant(4), false, 2}, {Variant(5), true, 2},   {Variant(0), false, 0},
                           {Variant(9), false, 3}, {Variant(1.0), true, 0}, {Null(), false, 0}};
    for (const TCase& C : Cases) {
        EXPECT_EQ(L.Find(C.Key, I), C.Found) << VarToStr(C.Key);
        EXPECT_EQ(I, C.Index) << VarToStr(C.Key);
    }
    EXPECT_EQ(L.GetItem(2).DisplayText, "five");
    L.Clear();
    EXPECT_EQ(L.GetCount(), 0);
}
