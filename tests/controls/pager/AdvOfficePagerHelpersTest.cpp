/*
 * Checks that the tab scroller ignores a limit that would cross its range, and that each arrow
 * direction yields its own outline points.
 */
#include "controls/pager/AdvOfficePagerHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(PagerTabScrollerTest, RangeSettersRefuseACrossedRange) {
    TPagerTabScroller S;
    S.SetMax(10);
    S.SetMin(5);
    S.SetMax(3);
    EXPECT_EQ(S.GetMax(), 10) << "Max below Min is ignored";
    S.SetMin(11);
    EXPECT_EQ(S.GetMin(), 5) << "Min above Max is ignored";
    // The refused calls left the range at 5 to 10, so 5 and 10 are the ends where one direction
    // must stop.
    S.SetPosition(5);
    EXPECT_FALSE(S.CanGoBack());
    EXPECT_TRUE(S.CanGoForward());
    S.SetPosition(10);
    EXPECT_TRUE(S.CanGoBack());
    EXPECT_FALSE(S.CanGoForward());
}

TEST(ArrowWindowTest, OutlinesPerDirection) {
    struct TCase {
        Integer Direction;
        TPoint First, Fifth;
    };
    const TCase Cases[] = {
        {0, {5, 0}, {3, 9}}, {1, {3, 0}, {5, 8}}, {2, {0, 3}, {8, 5}}, {3, {0, 5}, {8, 3}}};
    for (const TCase& C : Cases) {
        const TPoint* P = TArrowWindow::Outline(C.Direction);
        EXPECT_EQ(P[0], C.First) << C.Direction;
        EXPECT_EQ(P[4], C.Fifth) << C.Direction;
    }
}

} // namespace
