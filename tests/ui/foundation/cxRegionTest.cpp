/*
 * Checks how regions are combined, moved and tested for emptiness, mostly through their bounding
 * boxes. Regions are released with Free, except one that Combine has already taken over.
 */
#include "ui/foundation/cxRegion.h"

#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

namespace {

TEST(cxRegion, CombineModes) {
    struct TCase {
        TcxRegionCombineMode Mode;
        TRect Box;
        bool HasCorner; // (0, 0) inside the result
    };
    // This (0, 0, 10, 10) with other (5, 5, 15, 15).
    const TCase Cases[] = {
        {rcmCopy, {5, 5, 15, 15}, false},
        {rcmUnion, {0, 0, 15, 15}, true},
        {rcmDifference, {0, 0, 10, 10}, true},
        {rcmIntersection, {5, 5, 10, 10}, false},
    };
    for (const TCase& C : Cases) {
        TcxRegion* R = TcxRegion::CreateFromRect(TRect{0, 0, 10, 10});
        TcxRegion* Other = TcxRegion::CreateFromBounds(5, 5, 15, 15);
        // Passing false leaves Other with the caller, so it can still be inspected and must be
        // freed below.
        R->Combine(Other, C.Mode, false);
        EXPECT_EQ(R->GetBoundsRect(), C.Box) << C.Mode;
        EXPECT_EQ(PtInRegion(R->GetHandle(), 0, 0) != FALSE, C.HasCorner) << C.Mode;
        EXPECT_EQ(Other->GetBoundsRect(), (TRect{5, 5, 15, 15})) << "kept and unchanged";
        Other->Free();
        R->Free();
    }
}

TEST(cxRegion, EmptinessAndOffset) {
    TcxRegion* Empty = TcxRegion::CreateEmpty();
    EXPECT_TRUE(Empty->IsRegionEmpty());
    TcxRegion* R = TcxRegion::CreateFromBounds(1, 2, 3, 4);
    EXPECT_FALSE(R->IsRegionEmpty());
    R->Offset(10, 20);
    // CreateFromBounds takes four edges, not a size: the right edge moves from 3 to 13 and the box
    // stays 2 wide.
    EXPECT_EQ(R->GetBoundsRect(), (TRect{11, 22, 13, 24}));
    // Combining frees the other region by default.
    R->Combine(Empty, rcmIntersection);
    EXPECT_TRUE(R->IsRegionEmpty());
    R->Free();
}

} // namespace
