/*
 * Checks the region layer against sets of single pixels, so the expected results come from plain
 * counting. One group of tests goes through region handles: PtInRegion is probed over a grid and
 * the set found is compared with the same operation done on the operands' sets. Another group
 * works on TRegionData directly and compares clipped shapes with a region rebuilt from Contains,
 * row by row. Combined handles are also read back as rectangle data to check the order of their
 * bands. The tests delete the handles they make, which matters because one of them counts live
 * objects.
 */
#include "platform/win/Region.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

using TPixels = std::set<std::pair<int, int>>;

// Samples the square from -Extent up to but not including Extent, 80 by 80 probes by default.
// Pixels beyond it go unnoticed, so a shape compared this way has to fit inside -40..39 on both
// axes.
TPixels PixelsOf(HRGN Rgn, int Extent = 40) {
    TPixels P;
    for (int Y = -Extent; Y < Extent; ++Y)
        for (int X = -Extent; X < Extent; ++X)
            if (PtInRegion(Rgn, X, Y)) P.insert({X, Y});
    return P;
}

// Right and Bottom are excluded: {0, 0, 3, 2} gives 6 pixels, and a rectangle without width or
// height gives an empty set.
TPixels RectPixels(const TRect& R) {
    TPixels P;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            P.insert({X, Y});
    return P;
}

// Every rectangle of the region data is disjoint from the others and the
// bands are in order: the invariant the whole layer relies on.
void ExpectCanonical(HRGN Rgn) {
    // Called without a buffer, GetRegionData returns the number of bytes needed; the second call
    // fills a buffer of that size.
    DWORD Size = GetRegionData(Rgn, 0, nullptr);
    std::vector<char> Buffer(Size);
    auto* Data = reinterpret_cast<RGNDATA*>(Buffer.data());
    // A failed ASSERT returns from this helper, not from the calling test, and keeps the loop
    // below from reading a buffer that was not filled.
    ASSERT_EQ(GetRegionData(Rgn, Size, Data), Size);
    const TRect* R = reinterpret_cast<const TRect*>(Data->Buffer);
    for (DWORD I = 0; I < Data->rdh.nCount; ++I) {
        EXPECT_LT(R[I].Left, R[I].Right);
        EXPECT_LT(R[I].Top, R[I].Bottom);
        if (I > 0) {
            // Rectangles that share a top belong to one band and must share their bottom too.
            // Spans within a band need a gap between them: [0, 5) and [5, 9) in the same rows have
            // to arrive as [0, 9).
            bool SameBand = R[I].Top == R[I - 1].Top;
            if (SameBand) {
                EXPECT_EQ(R[I].Bottom, R[I - 1].Bottom);
                EXPECT_LT(R[I - 1].Right, R[I].Left) << "touching rectangles in one band are merged";
            } else {
                // The next band may start exactly where the last one ends, or lower down when
                // empty rows lie between.
                EXPECT_GE(R[I].Top, R[I - 1].Bottom);
            }
        }
    }
}

} // namespace

TEST(RegionTest, CombineRgnMatchesPixelSetAlgebra) {
    struct TCase {
        const char* Name;
        int Mode;
    };
    const TCase Modes[] = {
        {"and", RGN_AND}, {"or", RGN_OR}, {"xor", RGN_XOR}, {"diff", RGN_DIFF}, {"copy", RGN_COPY}};
    // The operands are functions, not handles, because each mode's round makes its own pair and
    // deletes it at the end.
    struct TShapes {
        const char* Name;
        HRGN (*A)();
        HRGN (*B)();
    };
    const TShapes Shapes[] = {
        {"overlapping rects", [] { return CreateRectRgn(0, 0, 10, 10); },
         [] { return CreateRectRgn(5, 5, 15, 15); }},
        {"disjoint rects", [] { return CreateRectRgn(0, 0, 4, 4); },
         [] { return CreateRectRgn(10, 10, 14, 12); }},
        {"touching rects", [] { return CreateRectRgn(0, 0, 5, 5); },
         [] { return CreateRectRgn(5, 0, 9, 5); }},
        {"nested", [] { return CreateRectRgn(-10, -10, 10, 10); },
         [] { return CreateRectRgn(-2, -3, 4, 5); }},
        {"ellipse and rect", [] { return CreateEllipticRgn(0, 0, 20, 14); },
         [] { return CreateRectRgn(8, -5, 30, 6); }},
        {"round rect and ellipse", [] { return CreateRoundRectRgn(-8, -8, 12, 10, 6, 6); },
         [] { return CreateEllipticRgn(-4, -2, 16, 18); }},
        {"empty and rect", [] { return CreateRectRgn(0, 0, 0, 0); },
         [] { return CreateRectRgn(1, 1, 3, 3); }},
        {"triangle and rect",
         [] {
             TPoint P[] = {{0, 0}, {20, 0}, {0, 20}};
             return CreatePolygonRgn(P, 3, ALTERNATE);
         },
         [] { return CreateRectRgn(5, 5, 25, 25); }},
    };
    for (const TShapes& S : Shapes)
        for (const TCase& M : Modes) {
            SCOPED_TRACE(std::string(S.Name) + " " + M.Name);
            // D must be an existing region before the call: CombineRgn replaces its contents and
            // does not create a handle.
            HRGN A = S.A(), B = S.B(), D = CreateRectRgn(0, 0, 0, 0);
            TPixels PA = PixelsOf(A), PB = PixelsOf(B), Expected;
            // Copy and or keep A's pixels without looking at B, and keeps those B has too, xor and
            // diff keep those B lacks. What B alone contributes is added in the next step, for or
            // and xor.
            for (auto P : PA)
                if (M.Mode == RGN_COPY || (M.Mode == RGN_AND && PB.count(P)) || M.Mode == RGN_OR ||
                    ((M.Mode == RGN_XOR || M.Mode == RGN_DIFF) && !PB.count(P)))
                    Expected.insert(P);
            if (M.Mode == RGN_OR || M.Mode == RGN_XOR)
                for (auto P : PB)
                    if (M.Mode == RGN_OR || !PA.count(P)) Expected.insert(P);
            int Kind = CombineRgn(D, A, B, M.Mode);
            EXPECT_EQ(PixelsOf(D), Expected);
            // The kind follows from the pixel count: a result that fills its bounding box is one
            // rectangle. The touching rects under or give 25 + 20 = 45 pixels in a 9 by 5 box, so
            // SIMPLEREGION; the overlapping ones give 100 + 100 - 25 = 175 in a 15 by 15 box of
            // 225, so COMPLEXREGION.
            EXPECT_EQ(Kind, Expected.empty() ? NULLREGION
                                             : (Expected.size() == RectPixels([&] {
                                                                       TRect Box;
                                                                       GetRgnBox(D, &Box);
                                                                       return Box;
                                                                   }())
                                                                       .size()
                                                    ? SIMPLEREGION
                                                    : COMPLEXREGION));
            ExpectCanonical(D);
            DeleteObject(A);
            DeleteObject(B);
            DeleteObject(D);
        }
}

TEST(RegionTest, EqualRgnComparesPixelsNotConstruction) {
    HRGN A = CreateRectRgn(0, 0, 10, 10);
    // The square of A is put together twice, from a left and a right half and then from an upper
    // and a lower part. Both have to end as the same single rectangle, whatever the cut and the
    // order of the operands.
    HRGN Left = CreateRectRgn(0, 0, 5, 10), Right = CreateRectRgn(5, 0, 10, 10),
         U = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(U, Left, Right, RGN_OR);
    EXPECT_TRUE(EqualRgn(A, U));
    HRGN Top = CreateRectRgn(0, 0, 10, 3), Bottom = CreateRectRgn(0, 3, 10, 10),
         V = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(V, Bottom, Top, RGN_OR);
    EXPECT_TRUE(EqualRgn(U, V));
    // The same shape one pixel to the right: position counts for equality.
    OffsetRgn(V, 1, 0);
    EXPECT_FALSE(EqualRgn(U, V));
    for (HRGN R : {A, Left, Right, U, Top, Bottom, V})
        DeleteObject(R);
}

TEST(RegionTest, BoxOffsetAndHitTests) {
    HRGN R = CreateRectRgn(10, 20, 30, 25);
    TRect Box;
    EXPECT_EQ(GetRgnBox(R, &Box), SIMPLEREGION);
    EXPECT_EQ(Box, Rect(10, 20, 30, 25));
    EXPECT_TRUE(PtInRegion(R, 10, 20));
    EXPECT_FALSE(PtInRegion(R, 30, 20)) << "right edge is outside";
    EXPECT_FALSE(PtInRegion(R, 10, 25)) << "bottom edge is outside";
    // Touch starts at x = 30, the first column outside the region, while Over shares just its last
    // pixel, (29, 24).
    TRect Touch = Rect(30, 20, 40, 25), Over = Rect(29, 24, 40, 40);
    EXPECT_FALSE(RectInRegion(R, &Touch));
    EXPECT_TRUE(RectInRegion(R, &Over));
    EXPECT_EQ(OffsetRgn(R, -10, -20), SIMPLEREGION);
    GetRgnBox(R, &Box);
    EXPECT_EQ(Box, Rect(0, 0, 20, 5));
    // Reversed corners make the same rectangle.
    HRGN Rev = CreateRectRgn(20, 5, 0, 0);
    EXPECT_TRUE(EqualRgn(R, Rev));
    DeleteObject(R);
    DeleteObject(Rev);
}

TEST(RegionTest, EllipseStaysInsideItsBoxAndIsSymmetric) {
    HRGN E = CreateEllipticRgn(0, 0, 21, 11);
    TRect Box;
    GetRgnBox(E, &Box);
    EXPECT_GE(Box.Left, 0);
    EXPECT_GE(Box.Top, 0);
    EXPECT_LE(Box.Right, 21);
    EXPECT_LE(Box.Bottom, 11);
    EXPECT_TRUE(PtInRegion(E, 10, 5));
    EXPECT_FALSE(PtInRegion(E, 0, 0));
    // Each pixel is compared with the one opposite through the centre (10, 5): (0, 0) with (20,
    // 10), (3, 4) with (17, 6). The odd width and height leave a middle pixel that maps to itself.
    for (int Y = 0; Y < 11; ++Y)
        for (int X = 0; X < 21; ++X)
            EXPECT_EQ(PtInRegion(E, X, Y), PtInRegion(E, 20 - X, 10 - Y)) << X << "," << Y;
    DeleteObject(E);
}

TEST(RegionTest, PolygonFillModes) {
    // A pentagram: the centre is outside with ALTERNATE and inside with WINDING.
    TPoint Star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    // Along y = 10 the edges cross at about x = 4, 7, 13 and 16. Two crossings lie left of x = 10,
    // an even number, so ALTERNATE leaves that pixel out; both edges run the same way, so the
    // winding number is 2 and WINDING takes it in. At (10, 3), in the top point, a single edge
    // lies to the left and the pixel is inside.
    HRGN Alt = CreatePolygonRgn(Star, 5, ALTERNATE), Wind = CreatePolygonRgn(Star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(Alt, 10, 10));
    EXPECT_TRUE(PtInRegion(Wind, 10, 10));
    EXPECT_TRUE(PtInRegion(Alt, 10, 3));
    DeleteObject(Alt);
    DeleteObject(Wind);
}

TEST(RegionTest, InvalidHandlesFailQuietly) {
    HRGN Bogus = reinterpret_cast<HRGN>(static_cast<std::uintptr_t>(0x12345));
    HRGN R = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(R, Bogus, R, RGN_OR), ERROR);
    // Both operands are valid here, so the unknown mode alone accounts for the error.
    EXPECT_EQ(CombineRgn(R, R, R, 99), ERROR);
    EXPECT_FALSE(PtInRegion(Bogus, 0, 0));
    EXPECT_EQ(GetRgnBox(Bogus, nullptr), ERROR);
    EXPECT_FALSE(DeleteObject(Bogus));
    EXPECT_TRUE(DeleteObject(R));
    // No object is made between the two deletions, so the handle value cannot have been given out
    // again.
    EXPECT_FALSE(DeleteObject(R)) << "a handle is gone once deleted";
}

TEST(RegionTest, HugeShapesStayBounded) {
    // Far beyond any device: built without running out of memory.
    HRGN E = CreateEllipticRgn(-2000000000, -2000000000, 2000000000, 2000000000);
    // The box is 4,000,000,000 wide, more than a 32-bit signed int holds, so its width cannot be
    // worked out in int without overflow.
    EXPECT_TRUE(PtInRegion(E, 0, 0));
    TPoint Tri[] = {{0, -1000000000}, {1000000000, 1000000000}, {-1000000000, 1000000000}};
    HRGN T = CreatePolygonRgn(Tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(T, 0, 0));
    // At row y the triangle reaches (y + 1,000,000,000) / 2 to either side of x = 0. At y = -60000
    // that is 499,970,000, so this point is outside the triangle although it is inside its
    // bounding box.
    EXPECT_FALSE(PtInRegion(T, 900000000, -60000));
    DeleteObject(E);
    DeleteObject(T);
}

TEST(Region, LiveRegionsAreCounted) {
    // Counts are compared with a starting value, since other objects may already be alive in the
    // process.
    const int Before = CountGdiObjects(OBJ_REGION);
    HRGN A = CreateRectRgn(0, 0, 5, 5);
    HRGN B = CreateEllipticRgn(0, 0, 9, 9);
    EXPECT_EQ(CountGdiObjects(OBJ_REGION), Before + 2);
    const int Brushes = CountGdiObjects(OBJ_BRUSH);
    HBRUSH Brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(CountGdiObjects(OBJ_BRUSH), Brushes + 1);
    EXPECT_EQ(CountGdiObjects(OBJ_REGION), Before + 2) << "only the type asked for";
    DeleteObject(A);
    DeleteObject(B);
    DeleteObject(Brush);
    EXPECT_EQ(CountGdiObjects(OBJ_REGION), Before);
    EXPECT_EQ(CountGdiObjects(OBJ_BRUSH), Brushes);
    GetStockObject(WHITE_BRUSH);
    EXPECT_EQ(CountGdiObjects(OBJ_BRUSH), Brushes) << "stock objects are not counted";
}

namespace {

// The canonical region of the pixels of Shape inside Clip, built row by row
// from the pixels themselves.
TRegionData PixelsInside(const TRegionData& Shape, const TRect& Clip) {
    const TRect Box = Shape.GetBox();
    // Where Shape and Clip do not overlap vertically, Top is not less than Bottom, so no row is
    // scanned and the result is an empty region.
    const int Top = std::max(Box.Top, Clip.Top), Bottom = std::min(Box.Bottom, Clip.Bottom);
    std::vector<std::vector<std::pair<int, int>>> Rows;
    for (int Y = Top; Y < Bottom; ++Y) {
        std::vector<std::pair<int, int>> Spans;
        for (int X = std::max(Box.Left, Clip.Left); X < std::min(Box.Right, Clip.Right); ++X) {
            if (!Shape.Contains(X, Y)) continue;
            // Spans are [first, end) and X rises, so a pixel either continues the last span or
            // opens a new one: pixels 2, 3 and 6 become {2, 4} and {6, 7}.
            if (!Spans.empty() && Spans.back().second == X)
                ++Spans.back().second;
            else
                Spans.push_back({X, X + 1});
        }
        // A row without pixels is pushed as well. FromRows is told just the first row's y, so a
        // skipped row would move those after it up by one.
        Rows.push_back(std::move(Spans));
    }
    return Top < Bottom ? TRegionData::FromRows(Top, Rows) : TRegionData();
}

} // namespace

// Intersecting with one rectangle, from either side, gives the canonical
// region of the pixels in both: bands that clipping makes alike are merged,
// bands and spans outside are dropped.
TEST(RegionTest, IntersectingWithOneRectangleKeepsTheCanonicalForm) {
    // Clipping at x = 10 leaves both arms [0, 10) wide, so their two bands must become one.
    const TRegionData L = TRegionData(TRect{0, 0, 10, 5}).Union(TRegionData(TRect{0, 5, 20, 10}));
    // The long teeth fill rows 0 to 11 and the short one rows 3 to 8, which makes three bands of
    // 2, 3 and 2 rectangles.
    const TRegionData Comb = TRegionData(TRect{0, 0, 4, 12})
                                 .Union(TRegionData(TRect{6, 0, 10, 12}))
                                 .Union(TRegionData(TRect{12, 3, 16, 9}));
    // Cut to {5, 5, 25, 15}, the ring keeps one rectangle above the hole in rows 5 to 9 and one on
    // either side of it in rows 10 to 14, three in all.
    const TRegionData Ring = TRegionData(TRect{0, 0, 30, 30}).Subtract(TRegionData(TRect{10, 10, 20, 20}));
    const TRegionData Round = TRegionData::Ellipse(TRect{-5, -3, 25, 21});
    struct TCase {
        const char* Name;
        const TRegionData* Shape;
        TRect Clip;
        int Rects; // in the result; -1 where not counted
    };
    const TCase Cases[] = {
        {"L cut to its upper arm's width: one rectangle", &L, {0, 0, 10, 10}, 1},
        {"L cut to its lower arm", &L, {0, 5, 20, 10}, 1},
        {"L cut through both arms", &L, {5, 2, 15, 8}, 2},
        {"comb cut to one tooth", &Comb, {0, 0, 4, 12}, 1},
        {"comb cut below its short tooth", &Comb, {0, 9, 16, 12}, 2},
        {"comb cut between its teeth", &Comb, {4, 0, 6, 12}, 0},
        {"comb inside the clip", &Comb, {-5, -5, 50, 50}, static_cast<int>(Comb.GetRects().size())},
        {"ring cut to its hole", &Ring, {10, 10, 20, 20}, 0},
        {"ring cut to its left side", &Ring, {0, 0, 10, 30}, 1},
        {"ring cut across its hole", &Ring, {5, 5, 25, 15}, 3},
        {"ellipse cut to its middle", &Round, {0, 4, 20, 14}, -1},
        {"ellipse cut off past its edge", &Round, {30, 30, 40, 40}, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRegionData Expected = PixelsInside(*C.Shape, C.Clip);
        const TRegionData Clip(C.Clip);
        EXPECT_EQ(C.Shape->Intersect(Clip), Expected);
        EXPECT_EQ(Clip.Intersect(*C.Shape), Expected);
        EXPECT_EQ(C.Shape->IntersectRect(C.Clip), Expected);
        // A case that leaves the count open must still have pixels, or the comparisons above would
        // match nothing with nothing.
        EXPECT_FALSE(C.Rects < 0 && Expected.IsEmpty());
        if (C.Rects >= 0) {
            EXPECT_EQ(static_cast<int>(Expected.GetRects().size()), C.Rects);
        }
    }
    // Every third placement of a small rectangle over the ring, the ellipse
    // and the comb.
    for (const TRegionData* Shape : {&Ring, &Round, &Comb})
        for (int Y = -6; Y < 32; Y += 3)
            for (int X = -6; X < 32; X += 3) {
                // Thirteen positions on each axis, -6 to 30, carry the 7 by 5 rectangle across the
                // shapes' edges. At (9, 9) over the ring it meets a corner of the hole: row 9
                // keeps [9, 16), rows 10 to 13 keep just column 9.
                const TRect R{X, Y, X + 7, Y + 5};
                SCOPED_TRACE(testing::Message() << X << "," << Y);
                EXPECT_EQ(Shape->Intersect(TRegionData(R)), PixelsInside(*Shape, R));
            }
    // Two rectangles.
    EXPECT_EQ(TRegionData(TRect{0, 0, 10, 10}).Intersect(TRegionData(TRect{5, 5, 15, 15})),
              TRegionData(TRect{5, 5, 10, 10}));
    EXPECT_TRUE(TRegionData(TRect{0, 0, 5, 5}).Intersect(TRegionData(TRect{5, 0, 9, 5})).IsEmpty());
}

// A curved or polygonal region built only inside a rectangle is the whole
// shape's pixels inside it, and holds no more rows than the rectangle has:
// a shape far taller than any device costs what the part inside costs, and
// keeps its curve where the whole shape would be too tall to build.
TEST(RegionTest, ShapesBuiltWithinARectangleAreTheShapeInsideIt) {
    const TPoint Star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    // Polygon takes an array with one point count per polygon, hence the address of this single
    // count.
    const int StarCount = 5;
    // The star cases leave Box empty because their branch of the switch takes its points from
    // Star.
    const struct {
        const char* Name;
        int Kind; // 0 ellipse, 1 rounded rectangle, 2 star (WINDING)
        TRect Box;
        TRect Within;
    } Cases[] = {
        {"ellipse, its middle", 0, {-5, -3, 25, 21}, {0, 4, 20, 14}},
        {"ellipse, a corner", 0, {-5, -3, 25, 21}, {-10, -10, 3, 2}},
        {"ellipse, outside", 0, {-5, -3, 25, 21}, {30, 30, 40, 40}},
        {"rounded rectangle, its left edge", 1, {0, 0, 40, 30}, {-3, 5, 6, 28}},
        {"rounded rectangle, the whole", 1, {0, 0, 40, 30}, {-100, -100, 100, 100}},
        {"star, its lower half", 2, {}, {2, 10, 18, 40}},
        {"star, a sliver", 2, {}, {9, -5, 11, 30}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRegionData Whole, Part;
        switch (C.Kind) {
        case 0:
            Whole = TRegionData::Ellipse(C.Box);
            Part = TRegionData::Ellipse(C.Box, C.Within);
            break;
        case 1:
            Whole = TRegionData::RoundRect(C.Box, 16, 12);
            Part = TRegionData::RoundRect(C.Box, 16, 12, C.Within);
            break;
        default:
            Whole = TRegionData::Polygon(Star, &StarCount, 1, WINDING);
            Part = TRegionData::Polygon(Star, &StarCount, 1, WINDING, C.Within);
            break;
        }
        // The expected region is the whole shape clipped afterwards, so the shapes in this table
        // have to be small enough to build whole.
        EXPECT_EQ(Part, Whole.IntersectRect(C.Within));
    }
    // 200,000 rows, more than any shape is built with row by row: inside
    // 40 rows at its top-left corner the ellipse keeps its curve, in at most
    // 40 bands.
    const TRect Tall{0, 0, 200000, 200000};
    const TRect Corner{0, 0, 60, 40};
    const TRegionData Part = TRegionData::Ellipse(Tall, Corner);
    EXPECT_LE(Part.GetRects().size(), 40u);
    // The ellipse has its centre at (100000, 100000). In row 39 it reaches about 2,800 pixels to
    // either side of x = 100000, so this corner and (59, 39) are both outside it, while the
    // bounding box would contain them.
    EXPECT_FALSE(Part.Contains(0, 0)) << "the curve, not the box";
    EXPECT_FALSE(Part.Contains(59, 39));
    // The counterpart at the top of the curve, where there are pixels to find: an ellipse that
    // came back empty would pass the checks above but not these.
    const TRegionData Middle = TRegionData::Ellipse(Tall, TRect{99990, 0, 100010, 3});
    EXPECT_TRUE(Middle.Contains(100000, 0));
    EXPECT_TRUE(Middle.Contains(100000, 2));
    const TPoint Tri[] = {{0, 0}, {200000, 200000}, {0, 200000}};
    const int Three = 3;
    // Row y of the triangle holds [0, y).
    const TRegionData Slice = TRegionData::Polygon(Tri, &Three, 1, ALTERNATE, TRect{0, 60000, 200000, 60010});
    // The last row asked for, 60009, is the widest and ends at x = 60009. Each row is one pixel
    // wider than the one before, so no two merge and ten rows give ten rectangles.
    EXPECT_EQ(Slice.GetBox(), (TRect{0, 60000, 60009, 60010}));
    EXPECT_LE(Slice.GetRects().size(), 10u);
}
