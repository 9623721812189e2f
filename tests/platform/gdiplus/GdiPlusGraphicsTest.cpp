/*
 * Draws with the flat GDI+ calls onto a small white canvas supplied by the fixture and checks
 * single pixels. The tests cover fills, gradients, pens, curves, clipping, drawing through a
 * device context and the statuses returned for bad arguments. Expected values come from geometry:
 * the part of a pixel a shape covers, or a point's place along a gradient. A test creates its
 * brushes, pens, paths and regions itself and deletes them after use, while the canvas and the
 * GDI+ session belong to the fixture.
 */
#include "GdiPlusTestSupport.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// The three helpers take a pixel as 0xRRGGBB, the form Pixel returns. That is not the byte order
// of a GDI COLORREF, where red is lowest.
int Red(std::uint32_t P) {
    return (P >> 16) & 0xFF;
}
int Green(std::uint32_t P) {
    return (P >> 8) & 0xFF;
}
int Blue(std::uint32_t P) {
    return P & 0xFF;
}

// Share of the pixel (X, Y) inside the disc, by 16 x 16 samples.
double DiscCoverage(int X, int Y, double CX, double CY, double R) {
    int In = 0;
    for (int I = 0; I < 16; ++I)
        for (int J = 0; J < 16; ++J) {
            // The half step puts each sample in the middle of its cell, so the samples lie evenly
            // within the pixel and none falls on its border.
            double SX = X + (I + 0.5) / 16, SY = Y + (J + 0.5) / 16;
            if ((SX - CX) * (SX - CX) + (SY - CY) * (SY - CY) <= R * R) ++In;
        }
    return In / 256.0;
}

using TGdiPlusGraphics = TGpCanvas;

TEST_F(TGdiPlusGraphics, SolidFillCoversWholePixelsAndSmoothsFractionalEdges) {
    GpBrush* Black = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &Black), GpStatus::Ok);
    GdipSetSmoothingMode(Graphics(), SmoothingModeAntiAlias);
    // Ten units from 2 reach up to 12, so pixels 2 to 11 are black and pixel 12 stays white. With
    // smoothing on, whole-number edges must still give no grey.
    ASSERT_EQ(GdipFillRectangle(Graphics(), Black, 2, 2, 10, 10), GpStatus::Ok);
    EXPECT_EQ(Pixel(2, 2), 0u);
    EXPECT_EQ(Pixel(11, 11), 0u);
    EXPECT_EQ(Pixel(12, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(1, 5), 0xFFFFFFu);
    // A half-pixel edge is half covered.
    ASSERT_EQ(GdipFillRectangle(Graphics(), Black, 20.5f, 2, 5, 5), GpStatus::Ok);
    // The rectangle starts at 20.5, so black covers half of pixel 20 and leaves about 255 / 2 of
    // the white. The tolerance of 3 allows for rounding in the coverage.
    EXPECT_NEAR(Red(Pixel(20, 4)), 128, 3);
    EXPECT_EQ(Pixel(21, 4), 0u);
    GdipDeleteBrush(Black);
}

TEST_F(TGdiPlusGraphics, AliasedFillHasNoPartialPixels) {
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    GpPath* Path = nullptr;
    GdipCreatePath(FillModeAlternate, &Path);
    GdipAddPathEllipse(Path, 5, 5, 25, 25);
    // No smoothing mode is set in this test, so it also pins down that a new graphics object draws
    // without smoothing.
    ASSERT_EQ(GdipFillPath(Graphics(), Black, Path), GpStatus::Ok);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            ASSERT_TRUE(Pixel(X, Y) == 0 || Pixel(X, Y) == 0xFFFFFF) << X << "," << Y;
    GdipDeletePath(Path);
    GdipDeleteBrush(Black);
}

TEST_F(TGdiPlusGraphics, AntiAliasedDiscEdgeMatchesItsCoverage) {
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    GpPath* Path = nullptr;
    GdipCreatePath(FillModeAlternate, &Path);
    GdipAddPathEllipse(Path, 4, 4, 30, 30);
    GdipSetSmoothingMode(Graphics(), SmoothingModeAntiAlias);
    ASSERT_EQ(GdipFillPath(Graphics(), Black, Path), GpStatus::Ok);
    int Partial = 0;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            // The ellipse box starts at 4 and is 30 wide, which gives a disc with centre 19 and
            // radius 15.
            double Expected = DiscCoverage(X, Y, 19, 19, 15);
            // Black on white makes darkness equal to coverage: a red value of 255 means 0 and a
            // red value of 0 means 1.
            double Got = 1.0 - Red(Pixel(X, Y)) / 255.0;
            ASSERT_NEAR(Got, Expected, 0.12) << X << "," << Y;
            // Partly covered pixels lie along the rim. Counting them shows that the edge really
            // was smoothed.
            if (Got > 0.05 && Got < 0.95) ++Partial;
        }
    EXPECT_GT(Partial, 40);
    GdipDeletePath(Path);
    GdipDeleteBrush(Black);
}

struct TLinearCase {
    const char* Name;
    GpLinearGradientMode Mode;
    int StartX, StartY; // the pixel whose centre is the gradient's start
    int EndX, EndY;     // and its end
};

// Joins the canvas fixture with a parameter, so the same test body runs once for each gradient
// direction.
class TGdiPlusLinear : public TGpCanvas, public ::testing::WithParamInterface<TLinearCase> {};

// The brush rectangle spans pixel centres 0 to 39: the end pixels carry the
// end colours exactly, the rest the mix by their distance along the gradient.
TEST_P(TGdiPlusLinear, RunsFromTheFirstColourToTheSecond) {
    const TLinearCase& C = GetParam();
    GpRectF R{0, 0, 39, 39};
    GpBrush* B = nullptr;
    ASSERT_EQ(GdipCreateLineBrushFromRect(&R, 0xFFFF0000, 0xFF0000FF, C.Mode, WrapModeTile, &B),
              GpStatus::Ok);
    ASSERT_EQ(GdipFillRectangle(Graphics(), B, 0, 0, 40, 40), GpStatus::Ok);
    EXPECT_EQ(Pixel(C.StartX, C.StartY), 0xFF0000u);
    EXPECT_EQ(Pixel(C.EndX, C.EndY), 0x0000FFu);
    for (auto [X, Y] : {std::pair{20, 20}, std::pair{5, 30}, std::pair{38, 38}, std::pair{1, 1}}) {
        // Place along the gradient from 0 to 1. A diagonal adds both distances, 78 in all: for the
        // backward one, (5, 30) gives (39 - 5 + 30) / 78 = 0.82, so blue is about 209 and red
        // about 46.
        double Share = C.Mode == LinearGradientModeHorizontal        ? X / 39.0
                       : C.Mode == LinearGradientModeVertical        ? Y / 39.0
                       : C.Mode == LinearGradientModeForwardDiagonal ? (X + Y) / 78.0
                                                                     : (39 - X + Y) / 78.0;
        if (Share >= 1) continue;
        std::uint32_t P = Pixel(X, Y);
        EXPECT_NEAR(Blue(P), 255 * Share, 2) << X << "," << Y;
        EXPECT_NEAR(Red(P), 255 * (1 - Share), 2) << X << "," << Y;
        EXPECT_EQ(Green(P), 0);
    }
    GdipDeleteBrush(B);
}

// The lambda turns Name into the last part of the test's name, so the names must be unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Modes, TGdiPlusLinear,
    ::testing::Values(TLinearCase{"Horizontal", LinearGradientModeHorizontal, 0, 17, 39, 17},
                      TLinearCase{"Vertical", LinearGradientModeVertical, 17, 0, 17, 39},
                      TLinearCase{"Forward", LinearGradientModeForwardDiagonal, 0, 0, 39, 39},
                      TLinearCase{"Backward", LinearGradientModeBackwardDiagonal, 39, 0, 0, 39}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TGdiPlusGraphics, LinearGradientTilesPastItsRectangle) {
    GpRectF R{0, 0, 10, 40};
    GpBrush* B = nullptr;
    GdipCreateLineBrushFromRect(&R, 0xFFFF0000, 0xFF0000FF, LinearGradientModeHorizontal, WrapModeTile, &B);
    GdipFillRectangle(Graphics(), B, 0, 0, 40, 40);
    // The tile is 10 wide, so pixel 13 repeats pixel 3, and pixel 27 repeats pixel 7 two tiles on.
    // A mirrored tile would give pixel 13 the colour of pixel 7 instead.
    EXPECT_NEAR(Red(Pixel(13, 5)), Red(Pixel(3, 5)), 1);
    EXPECT_NEAR(Blue(Pixel(27, 5)), Blue(Pixel(7, 5)), 1);
    // Places 3 and 7 of a tile are 0.4 of the gradient apart, a fall in red of about 102. The
    // check shows that the colour still runs inside the second tile.
    EXPECT_GT(Red(Pixel(13, 5)) - Red(Pixel(17, 5)), 80);
    GdipDeleteBrush(B);
}

TEST_F(TGdiPlusGraphics, PathGradientShowsTheCentreColourAtAnOffCentreCentrePoint) {
    GpPath* Path = nullptr;
    GdipCreatePath(FillModeAlternate, &Path);
    GdipAddPathEllipse(Path, 0, 0, 40, 40);
    GpBrush* B = nullptr;
    ASSERT_EQ(GdipCreatePathGradientFromPath(Path, &B), GpStatus::Ok);
    Integer Count = 0;
    GdipGetPathGradientPointCount(B, &Count);
    // The ellipse is stored as four Bezier curves: one start point and three more points for each
    // curve, 1 + 4 * 3 = 13.
    EXPECT_EQ(Count, 13);
    ASSERT_EQ(GdipSetPathGradientCenterColor(B, 0xFFFF0000), GpStatus::Ok);
    ARGB Surround = 0xFF0000FF;
    // One colour serves all 13 boundary points. The count goes in by pointer, so it needs a
    // variable of its own.
    Integer One = 1;
    ASSERT_EQ(GdipSetPathGradientSurroundColorsWithCount(B, &Surround, &One), GpStatus::Ok);
    GpPoint Centre{20, 8};
    ASSERT_EQ(GdipSetPathGradientCenterPointI(B, &Centre), GpStatus::Ok);
    GdipFillRectangle(Graphics(), B, 0, 0, 40, 40);
    EXPECT_NEAR(Red(Pixel(20, 8)), 255, 8);
    EXPECT_LT(Blue(Pixel(20, 8)), 8);
    // From the centre point at y = 8 down to the rim at y = 40 is 32 units. Pixel 37 is 29 of them
    // away, about 0.9, so blue should be near 231.
    EXPECT_GT(Blue(Pixel(20, 37)), 200);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu) << "outside the path nothing is painted";
    GdipDeleteBrush(B);
    GdipDeletePath(Path);
}

TEST_F(TGdiPlusGraphics, SurroundColoursBeyondThePointCountAreRefused) {
    GpPath* Path = nullptr;
    GdipCreatePath(FillModeAlternate, &Path);
    // The second line does not start where the first one ended, so both of its ends are added and
    // the path has four points. That makes 5 colours one too many and 4 just enough.
    GdipAddPathLine(Path, 0, 0, 10, 0);
    GdipAddPathLine(Path, 10, 10, 0, 10);
    GpBrush* B = nullptr;
    GdipCreatePathGradientFromPath(Path, &B);
    ARGB Colors[5] = {};
    Integer Count = 5;
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(B, Colors, &Count), GpStatus::InvalidParameter);
    // The count is set again before the next call, because it is passed by pointer and the call
    // may write to it.
    Count = 4;
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(B, Colors, &Count), GpStatus::Ok);
    EXPECT_EQ(GdipSetPathGradientSurroundColorsWithCount(B, nullptr, &Count), GpStatus::InvalidParameter);
    GdipDeleteBrush(B);
    GdipDeletePath(Path);
}

TEST_F(TGdiPlusGraphics, PenOutlinesOnPixelCentresAndDotsAlternate) {
    GpPen* Pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &Pen), GpStatus::Ok);
    GdipSetSmoothingMode(Graphics(), SmoothingModeAntiAlias);
    // An outline is centred on its coordinates, and whole coordinates mean pixel centres here. The
    // right edge therefore blackens pixel 12 fully, where a fill of the same rectangle would stop
    // at 11.
    ASSERT_EQ(GdipDrawRectangle(Graphics(), Pen, 2, 2, 10, 10), GpStatus::Ok);
    EXPECT_EQ(Pixel(2, 6), 0u);
    EXPECT_EQ(Pixel(12, 6), 0u);
    EXPECT_EQ(Pixel(6, 12), 0u);
    EXPECT_EQ(Pixel(6, 6), 0xFFFFFFu);
    ASSERT_EQ(GdipSetPenDashStyle(Pen, DashStyleDot), GpStatus::Ok);
    // Smoothing is switched off for the dots, so a pixel is either on or off.
    GdipSetSmoothingMode(Graphics(), SmoothingModeNone);
    GpPath* Path = nullptr;
    GdipCreatePath(FillModeAlternate, &Path);
    GdipAddPathLine(Path, 0, 30, 20, 30);
    GdipDrawPath(Graphics(), Pen, Path);
    // One pixel on, one off.
    for (int X = 0; X < 18; ++X) {
        EXPECT_TRUE(Pixel(X, 30) == 0 || Pixel(X, 30) == 0xFFFFFF) << X;
        // The loop compares X with X + 1 and stops at 17, which keeps both well before the end of
        // the line at 20.
        EXPECT_NE(Pixel(X, 30), Pixel(X + 1, 30)) << X;
    }
    GdipDeletePath(Path);
    GdipDeletePen(Pen);
}

// Curves pass through their points: a cardinal curve through (10, 30),
// (30, 10), (50, 30) with tension T runs its first span as the Bezier with
// control points P0 + T / 3 (P1 - P0) and P1 - T / 3 (P2 - P0), whose middle
// is (18, 18) at T = 0.8; at T = 0 the spans are straight and pass (20, 20).
TEST_F(TGdiPlusGraphics, CurvesAndBeziersPassTheirAnalyticPoints) {
    struct TCase {
        const char* Name;
        REAL Tension; // < 0: the Bezier (0, 30) (0, 0) (40, 0) (40, 30) instead
        std::vector<std::pair<int, int>> Inked, Clear;
    };
    const TCase Cases[] = {
        {"tension 0.8", 0.8f, {{10, 30}, {30, 10}, {50, 30}, {18, 18}}, {{20, 20}, {18, 22}}},
        {"tension 0", 0.0f, {{10, 30}, {30, 10}, {50, 30}, {20, 20}}, {{18, 18}}},
        // Middle of the Bezier: (20, 7.5).
        {"bezier", -1, {{0, 29}, {40, 29}, {20, 7}}, {{20, 12}, {20, 3}}},
    };
    GpPen* Pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &Pen), GpStatus::Ok);
    for (const TCase& C : Cases) {
        // The cases need a blank canvas: (18, 18) is inked by the first case and must be clear in
        // the second.
        Make(64, 40);
        GpPath* Path = nullptr;
        GdipCreatePath(FillModeAlternate, &Path);
        if (C.Tension >= 0) {
            GpPoint Points[] = {{10, 30}, {30, 10}, {50, 30}};
            ASSERT_EQ(GdipAddPathCurve2I(Path, Points, 3, C.Tension), GpStatus::Ok);
            int Count = 0;
            GdipGetPointCount(Path, &Count);
            // The first span has a start point and three more, and the second span shares the
            // joint and adds three: 4 + 3 = 7.
            EXPECT_EQ(Count, 7) << C.Name << ": two Bezier spans";
        } else {
            ASSERT_EQ(GdipAddPathBezier(Path, 0, 30, 0, 0, 40, 0, 40, 30), GpStatus::Ok);
        }
        ASSERT_EQ(GdipDrawPath(Graphics(), Pen, Path), GpStatus::Ok);
        // The pixel below counts too, since a curve passing between two rows, as the Bezier does
        // at y = 7.5, may be drawn in either.
        for (auto [X, Y] : C.Inked)
            EXPECT_TRUE(Pixel(X, Y) != 0xFFFFFF || Pixel(X, Y + 1) != 0xFFFFFF) << C.Name << " " << X << "," << Y;
        for (auto [X, Y] : C.Clear)
            EXPECT_EQ(Pixel(X, Y), 0xFFFFFFu) << C.Name << " " << X << "," << Y;
        GdipDeletePath(Path);
    }
    GdipDeletePen(Pen);
}

// Smoothed, a dotted pen still draws whole pixels: its dash edges fall on
// pixel edges, on straight paths and on paths with curves alike.
TEST_F(TGdiPlusGraphics, SmoothedDotsCoverWholePixels) {
    GpPen* Pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &Pen), GpStatus::Ok);
    ASSERT_EQ(GdipSetPenDashStyle(Pen, DashStyleDot), GpStatus::Ok);
    for (bool WithArc : {false, true}) {
        Make(40, 12);
        // Set again after Make, since the mode has to hold on the canvas of this round.
        GdipSetSmoothingMode(Graphics(), SmoothingModeAntiAlias);
        GpPath* Path = nullptr;
        GdipCreatePath(FillModeAlternate, &Path);
        GdipAddPathLine(Path, 3, 2, 30, 2);
        // The arc's box starts at (27, 2) and is 6 wide, so angle 270 is its top at (30, 2), where
        // the line ends. The path gains a curve without a gap, and the pixels checked below all
        // lie before it.
        if (WithArc) GdipAddPathArc(Path, 27, 2, 6, 6, 270, 90);
        ASSERT_EQ(GdipDrawPath(Graphics(), Pen, Path), GpStatus::Ok);
        for (int X = 5; X < 28; ++X) {
            EXPECT_TRUE(Pixel(X, 2) == 0 || Pixel(X, 2) == 0xFFFFFF) << WithArc << " " << X;
            EXPECT_NE(Pixel(X, 2), Pixel(X + 1, 2)) << WithArc << " " << X;
        }
        GdipDeletePath(Path);
    }
    GdipDeletePen(Pen);
}

TEST_F(TGdiPlusGraphics, ClipRegionLimitsDrawingUntilReset) {
    GpPath* Path = nullptr;
    GdipCreatePath(FillModeAlternate, &Path);
    GdipAddPathEllipse(Path, 0, 0, 40, 40);
    GpRegion* Region = nullptr;
    ASSERT_EQ(GdipCreateRegionPath(Path, &Region), GpStatus::Ok);
    ASSERT_EQ(GdipSetClipRegion(Graphics(), Region, CombineModeReplace), GpStatus::Ok);
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    GdipFillRectangle(Graphics(), Black, 0, 0, 40, 40);
    // The corner lies outside the inscribed ellipse, so the fill leaves it white. After
    // GdipResetClip the same fill has to reach it.
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(20, 20), 0u);
    GdipResetClip(Graphics());
    GdipFillRectangle(Graphics(), Black, 0, 0, 40, 40);
    EXPECT_EQ(Pixel(1, 1), 0u);
    GdipDeleteBrush(Black);
    GdipDeleteRegion(Region);
    GdipDeletePath(Path);
}

// Each way of combining a region into the clip, from no clip and after
// others: A covers x 0..20, B 10..30, C 12..28 of a 40 x 20 canvas; the
// table says which of the four columns (A only, A and B, B only, neither)
// a fill of the whole canvas reaches.
TEST_F(TGdiPlusGraphics, ClipRegionsCombineInEveryMode) {
    Make(40, 20);
    // Builds the region of a rectangle 20 high. The second line runs from right to left, so the
    // four points follow the outline without crossing. The region stays usable after its path is
    // deleted, and the caller has to delete the region.
    auto Rect = [](REAL X, REAL W) {
        GpPath* Path = nullptr;
        GdipCreatePath(FillModeAlternate, &Path);
        GdipAddPathLine(Path, X, 0, X + W, 0);
        GdipAddPathLine(Path, X + W, 20, X, 20);
        GdipClosePathFigure(Path);
        GpRegion* Region = nullptr;
        GdipCreateRegionPath(Path, &Region);
        GdipDeletePath(Path);
        return Region;
    };
    GpRegion* const A = Rect(0, 20);
    GpRegion* const B = Rect(10, 20);
    GpRegion* const C = Rect(12, 16);
    struct TCase {
        const char* Name;
        // Applied in order, each step combining its region with the clip left by the steps before
        // it.
        std::vector<std::pair<GpRegion*, GpCombineMode>> Steps;
        const char* Reached; // the columns x = 5, 15, 25, 35: 'x' drawn, '.' not
    };
    // No clip behaves as an endless area: a union with it stays endless, xor and exclude leave all
    // but B, and complement leaves nothing. Complement keeps the new region minus the current
    // clip, so A followed by B gives the "B only" column.
    const TCase Cases[] = {
        {"replace", {{A, CombineModeReplace}}, "xx.."},
        {"intersect", {{A, CombineModeReplace}, {B, CombineModeIntersect}}, ".x.."},
        {"union", {{A, CombineModeReplace}, {B, CombineModeUnion}}, "xxx."},
        {"xor", {{A, CombineModeReplace}, {B, CombineModeXor}}, "x.x."},
        {"exclude", {{A, CombineModeReplace}, {B, CombineModeExclude}}, "x..."},
        {"complement", {{A, CombineModeReplace}, {B, CombineModeComplement}}, "..x."},
        {"intersect with no clip", {{B, CombineModeIntersect}}, ".xx."},
        {"union with no clip", {{B, CombineModeUnion}}, "xxxx"},
        {"xor with no clip", {{B, CombineModeXor}}, "x..x"},
        {"exclude from no clip", {{B, CombineModeExclude}}, "x..x"},
        {"complement of no clip", {{B, CombineModeComplement}}, "...."},
        {"intersect after a union",
         {{A, CombineModeReplace}, {B, CombineModeUnion}, {C, CombineModeIntersect}},
         ".xx."},
        {"intersect after an exclude", {{B, CombineModeExclude}, {C, CombineModeIntersect}}, "...."},
        {"union after an exclude",
         {{A, CombineModeReplace}, {B, CombineModeExclude}, {C, CombineModeUnion}},
         "xxx."},
        {"replace after others",
         {{A, CombineModeReplace}, {B, CombineModeXor}, {B, CombineModeReplace}},
         ".xx."},
    };
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The clip goes first. Otherwise the one left by the previous case would keep the white
        // fill from clearing the whole canvas.
        GdipResetClip(Graphics());
        GdipFillRectangle(Graphics(), Black, 0, 0, 40, 20);
        GpBrush* White = nullptr;
        GdipCreateSolidFill(0xFFFFFFFF, &White);
        GdipFillRectangle(Graphics(), White, 0, 0, 40, 20);
        GdipDeleteBrush(White);
        for (const auto& [Region, Mode] : Case.Steps)
            ASSERT_EQ(GdipSetClipRegion(Graphics(), Region, Mode), GpStatus::Ok);
        GdipFillRectangle(Graphics(), Black, 0, 0, 40, 20);
        std::string Reached;
        // One probe for each column, 5 units from its edges. A colour other than black or white
        // gives '?', which matches no expected string.
        for (int X : {5, 15, 25, 35})
            Reached += Pixel(X, 10) == 0 ? 'x' : Pixel(X, 10) == 0xFFFFFFu ? '.' : '?';
        EXPECT_EQ(Reached, Case.Reached);
    }
    // The modes are numbered 0 to 5, so 6 is the first value out of range.
    EXPECT_EQ(GdipSetClipRegion(Graphics(), A, static_cast<GpCombineMode>(6)), GpStatus::InvalidParameter);
    GdipResetClip(Graphics());
    GdipDeleteBrush(Black);
    for (GpRegion* R : {A, B, C})
        GdipDeleteRegion(R);
}

TEST_F(TGdiPlusGraphics, DrawsIntoBottomUpSectionsTheSameWay) {
    // In a bottom-up section the first row in memory is the lowest one of the picture. Row 0 must
    // still be the top row for both drawing and Pixel, so the 5-high fill covers rows 0 to 4.
    Make(20, 20, true);
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    GdipFillRectangle(Graphics(), Black, 0, 0, 20, 5);
    EXPECT_EQ(Pixel(3, 0), 0u);
    EXPECT_EQ(Pixel(3, 4), 0u);
    EXPECT_EQ(Pixel(3, 5), 0xFFFFFFu);
    GdipDeleteBrush(Black);
}

TEST_F(TGdiPlusGraphics, FollowsTheContextsWindowOriginAndClip) {
    // A window origin of -10 moves logical 0 to device 10, so the 10 x 10 fill lands on device
    // pixels 10 to 19.
    SetWindowOrgEx(DC, -10, -10, nullptr);
    // Clip regions are in device units and are not moved by the origin, so the fill is cut at x =
    // 15. SelectClipRgn works on a copy, which is why the region can be deleted at once.
    HRGN Clip = CreateRectRgn(0, 0, 15, 40);
    SelectClipRgn(DC, Clip);
    DeleteObject(Clip);
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    GdipFillRectangle(Graphics(), Black, 0, 0, 10, 10);
    EXPECT_EQ(Pixel(9, 9), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 10), 0u);
    EXPECT_EQ(Pixel(14, 15), 0u);
    EXPECT_EQ(Pixel(15, 15), 0xFFFFFFu) << "outside the context's clip";
    GdipDeleteBrush(Black);
}

// Drawn on the screen's DC, the shapes stay on the screen's pixels: the
// screen takes its composed pixels before the drawing lands and keeps what
// was drawn, also while a DC taken before stays open.
TEST_F(TGdiPlusGraphics, FillsOnTheScreenStayOnIt) {
    const int ScreenW = GetSystemMetrics(SM_CXSCREEN), ScreenH = GetSystemMetrics(SM_CYSCREEN);
    // Restores the size on leaving the test, also when an ASSERT returns early, so that later
    // tests find the screen as it was.
    ScopeGuard RestoreScreen([&] { SetScreenSize(ScreenW, ScreenH); });
    // A screen of another size starts from nothing composed.
    SetScreenSize(ScreenW + 16, ScreenH);
    // Stays open through the drawing and the reading below. This is the DC taken before that the
    // drawing has to get along with.
    HDC Held = GetDC(nullptr);
    HDC Screen = GetDC(nullptr);
    GpGraphics* G = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(Screen, &G), GpStatus::Ok);
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    EXPECT_EQ(GdipFillRectangle(G, Black, 10, 10, 10, 10), GpStatus::Ok);
    GdipDeleteBrush(Black);
    GdipDeleteGraphics(G);
    ReleaseDC(nullptr, Screen);
    // A newly taken DC is read, which shows that the pixels belong to the screen and not to the DC
    // they were drawn through.
    Screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(Screen, 15, 15), RGB(0, 0, 0));
    // The square covers x 10 to 19. The probes at 5 and 25 on either side must still show the
    // desktop colour.
    EXPECT_EQ(GetPixel(Screen, 5, 15), GetSysColor(COLOR_DESKTOP));
    EXPECT_EQ(GetPixel(Screen, 25, 15), GetSysColor(COLOR_DESKTOP));
    ReleaseDC(nullptr, Screen);
    ReleaseDC(nullptr, Held);
}

TEST_F(TGdiPlusGraphics, CallsAnswerStatusesInsteadOfFailing) {
    EXPECT_EQ(GdipFillRectangle(nullptr, nullptr, 0, 0, 1, 1), GpStatus::InvalidParameter);
    GpGraphics* G = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(nullptr, &G), GpStatus::InvalidParameter);
    EXPECT_EQ(G, nullptr);
    GpPen* Pen = nullptr;
    GdipCreatePen1(0xFF000000, 1, UnitWorld, &Pen);
    // Dash styles are numbered 0 to 5, so 9 is refused.
    EXPECT_EQ(GdipSetPenDashStyle(Pen, static_cast<GpDashStyle>(9)), GpStatus::InvalidParameter);
    GdipDeletePen(Pen);
    // Ends the fixture's own session. The pen is deleted before this, while GDI+ is still running.
    GdiplusShutdown(Token);
    EXPECT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &Pen), GpStatus::GdiplusNotInitialized);
    GdiplusStartupInput Input;
    GdiplusStartupOutput Output;
    Input.GdiplusVersion = 2;
    ULONG_PTR Other = 0;
    EXPECT_EQ(GdiplusStartup(&Other, &Input, &Output), GpStatus::UnsupportedGdiplusVersion);
    // Version 1 is accepted where 2 was refused. The new session goes into Token, replacing the
    // one shut down above, so the fixture again holds a running session.
    Input.GdiplusVersion = 1;
    // Without the background thread GDI+ hands out hook functions for the caller to use, so
    // NotificationHook must be set and must answer Ok.
    Input.SuppressBackgroundThread = TRUE;
    ASSERT_EQ(GdiplusStartup(&Token, &Input, &Output), GpStatus::Ok);
    ASSERT_NE(Output.NotificationHook, nullptr);
    EXPECT_EQ(Output.NotificationHook(&Token), GpStatus::Ok);
}

} // namespace
