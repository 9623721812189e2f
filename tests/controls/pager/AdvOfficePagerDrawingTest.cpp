#include "controls/pager/AdvOfficePagerDrawing.h"

#include "platform/os/PlatformOS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace AdvOfficePager;
using namespace AdvOfficePagerTypes;

namespace {

constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF;

class PagerDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        StartGdiplus();
    }
    // A bitmap of W x H filled with Fill.
    std::unique_ptr<TBitmap> Surface(Integer W, Integer H, TColor Fill = White) {
        auto B = std::make_unique<TBitmap>();
        B->SetWidth(W);
        B->SetHeight(H);
        B->GetCanvas()->GetBrush()->SetColor(Fill);
        B->GetCanvas()->FillRect(TRect{0, 0, W, H});
        return B;
    }
    static TColor At(TBitmap* B, Integer X, Integer Y) { return B->GetCanvas()->GetPixel(X, Y) & 0xFFFFFF; }
};

TEST_F(PagerDrawingTest, MixColorRoundsHalvesToEven) {
    struct TCase {
        TColor C1, C2;
        Integer Percent;
        TColor Expected;
    };
    const TCase Cases[] = {
        {White, 0x000000, 50, 0x808080},    // 127.5 -> 128
        {0x000003, 0x000000, 50, 0x000002}, // 1.5 -> 2
        {0x000001, 0x000000, 50, 0x000000}, // 0.5 -> 0
        {clBtnFace, Red, 100, clBtnFace},   // unchanged, even a system colour
        {Red, clBtnFace, 0, clBtnFace},     {Red, Blue, 120, Red}, {Red, Blue, -5, Blue},
        {0x0000C8, 0x000064, 20, 0x000078}, // 0.2 * 200 + 0.8 * 100
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(MixColor(C.C1, C.C2, C.Percent), C.Expected)
            << std::hex << C.C1 << " " << C.C2 << " " << C.Percent;
}

TEST_F(PagerDrawingTest, GradientBands) {
    struct TCase {
        const char* Name;
        TColor From, To;
        Integer Steps;
        bool Horizontal;
        TColor First, Last;
    };
    const TCase Cases[] = {
        {"no steps: one band of the first colour", Red, Blue, 0, true, Red, Red},
        {"equal colours: every band alike", Green, Green, 16, false, Green, Green},
        {"two bands across", 0x000000, 0x0000FE, 2, true, 0x000000, 0x00007F},
        {"two bands down", 0x000000, 0x00FE00, 2, false, 0x000000, 0x007F00},
    };
    for (const TCase& C : Cases) {
        auto B = Surface(20, 20);
        AdvOfficePager::DrawGradient(B->GetCanvas(), C.From, C.To, C.Horizontal, TRect{0, 0, 20, 20},
                                     C.Steps);
        EXPECT_EQ(At(B.get(), 0, 0), C.First) << C.Name;
        EXPECT_EQ(At(B.get(), 19, 19), C.Last) << C.Name;
    }
}

TEST_F(PagerDrawingTest, ARadialHalfKeepsItsCornersInTheBaseColour) {
    auto B = Surface(40, 20);
    TGPGraphics G(B->GetCanvas()->GetHandle());
    DrawTwoHalves(&G, TRect{0, 0, 40, 20}, Red, Green, Blue, Blue, clNone, ggRadial, ggVertical, tpTop, false,
                  true);
    EXPECT_EQ(At(B.get(), 1, 8), Red) << "outside the ellipse: the solid base";
    TColor Centre = At(B.get(), 20, 1);
    EXPECT_GT((Centre >> 8) & 0xFF, Centre & 0xFF) << "near the centre the centre colour wins";
    EXPECT_EQ(At(B.get(), 20, 15), Blue) << "the inner half";
}

TEST_F(PagerDrawingTest, TheHalvesFollowTheTabPosition) {
    struct TCase {
        TTabPosition F;
        TPoint Outer, Inner;
    };
    const TCase Cases[] = {
        {tpTop, {20, 2}, {20, 37}},
        {tpBottom, {20, 37}, {20, 2}},
        {tpLeft, {2, 20}, {37, 20}},
        {tpRight, {37, 20}, {2, 20}},
    };
    for (const TCase& C : Cases) {
        auto B = Surface(40, 40);
        TGPGraphics G(B->GetCanvas()->GetHandle());
        DrawTwoHalves(&G, TRect{0, 0, 40, 40}, Red, Red, Blue, Blue, clNone, ggVertical, ggVertical, C.F,
                      true, true);
        EXPECT_EQ(At(B.get(), C.Outer.X, C.Outer.Y), Red) << C.F;
        EXPECT_EQ(At(B.get(), C.Inner.X, C.Inner.Y), Blue) << C.F;
    }
}

TEST_F(PagerDrawingTest, RoundingZeroGivesAPlainRectangle) {
    for (Integer Rounding : {0, 8}) {
        auto B = Surface(40, 30);
        DrawShapedTab(B->GetCanvas(), TRect{0, 0, 40, 30}, Red, Red, Red, Red, clNone, ggVertical, ggVertical,
                      true, tsRectangle, Rounding, true, tpTop, nullptr);
        // Integer coordinates are pixel centres: the outline's own pixels are
        // half covered, the ones inside fully.
        if (Rounding == 0) {
            EXPECT_EQ(At(B.get(), 1, 1), Red) << "the corner curves collapse to points";
            EXPECT_NE(At(B.get(), 0, 0), White);
        } else {
            EXPECT_EQ(At(B.get(), 1, 1), White) << "a rounded corner leaves the background";
        }
        EXPECT_EQ(At(B.get(), 20, 15), Red);
    }
}

TEST_F(PagerDrawingTest, ABorderOfNoneDrawsNoOutline) {
    for (TColor Border : {clNone, TColor(0x000000)}) {
        auto B = Surface(40, 30);
        DrawGlassTab(B->GetCanvas(), TRect{0, 0, 40, 30}, Red, Red, Red, Red, Border, ggVertical, ggVertical,
                     "", nullptr, ipLeft, true, false, aaNone, false, true, nullptr, tpTop);
        if (Border == clNone)
            EXPECT_EQ(At(B.get(), 0, 2), Red) << "the outer half widens to the full width";
        else
            EXPECT_EQ(At(B.get(), 0, 15) & 0xFF, 0u) << "a square black outline";
    }
}

TEST_F(PagerDrawingTest, TheProgressBarInEveryTabPosition) {
    // Half complete (Position 50 of 100). A bar along the tab's height fills
    // from the top, or from the bottom on the left; its gradients run across
    // it, and on the right each pair of colours is taken in reverse.
    struct TCase {
        const char* Name;
        TTabPosition F;
        bool Rotated;
        bool Gradients; // custom gradients, else clNone second colours
        TPoint Done, Open;
        TColor DoneColour, OpenColour;
    };
    constexpr TColor Yellow = 0x00FFFF;
    const TCase Cases[] = {
        {"top", tpTop, false, false, {5, 10}, {50, 10}, Green, Red},
        {"bottom", tpBottom, false, false, {5, 10}, {50, 10}, Green, Red},
        {"left, turned", tpLeft, true, false, {10, 50}, {10, 10}, Green, Red},
        {"right, turned", tpRight, true, false, {10, 10}, {10, 50}, Green, Red},
        {"left, not turned", tpLeft, false, false, {5, 10}, {50, 10}, Green, Red},
        {"right, not turned", tpRight, false, false, {5, 10}, {50, 10}, Green, Red},
        {"left, turned, gradients from the left", tpLeft, true, true, {0, 50}, {0, 10}, Green, Red},
        {"left, turned, gradients to the right", tpLeft, true, true, {19, 50}, {19, 10}, Yellow, Blue},
        {"right, turned, gradients reversed", tpRight, true, true, {0, 10}, {0, 50}, Yellow, Blue},
        {"right, turned, gradients reversed, right edge",
         tpRight,
         true,
         true,
         {21, 10},
         {21, 50},
         Green,
         Red},
        {"top, gradients downwards", tpTop, false, true, {5, 1}, {50, 1}, Green, Red},
    };
    for (const TCase& C : Cases) {
        const bool Tall = (C.F == tpLeft || C.F == tpRight) && C.Rotated;
        auto B = Surface(70, 70);
        TTabProgress P;
        P.SetColor(Red);
        P.SetColorTo(C.Gradients ? Blue : clNone);
        P.SetCompleteColor(Green);
        P.SetCompleteColorTo(C.Gradients ? Yellow : clNone);
        TGPGraphics G(B->GetCanvas()->GetHandle());
        DrawTabProgress(&P, &G, Tall ? TRect{0, 0, 20, 60} : TRect{0, 0, 60, 20}, C.F, C.Rotated);
        auto Near = [](TColor Got, TColor Want) {
            for (Integer Shift : {0, 8, 16})
                if (std::abs(Integer((Got >> Shift) & 0xFF) - Integer((Want >> Shift) & 0xFF)) > 40)
                    return false;
            return true;
        };
        const TColor Done = At(B.get(), C.Done.X, C.Done.Y), Open = At(B.get(), C.Open.X, C.Open.Y);
        EXPECT_TRUE(Near(Done, C.DoneColour)) << C.Name << std::hex << " completed part " << Done;
        EXPECT_TRUE(Near(Open, C.OpenColour)) << C.Name << std::hex << " rest of the bar " << Open;
    }
}

TEST_F(PagerDrawingTest, TheProgressBar) {
    struct TCase {
        const char* Name;
        TColor ColorTo, CompleteColorTo;
        Integer Position, Max;
        TPoint Probe;
        TColor Expected;
    };
    const TCase Cases[] = {
        {"background, second colour none", clNone, clNone, 0, 100, {30, 10}, Red},
        {"completed part, second colour none", clNone, clNone, 50, 100, {5, 10}, Green},
        {"past Max: overdraws beyond the bar", clNone, clNone, 150, 100, {45, 10}, Green},
        {"Max 0 completes nothing", clNone, clNone, 50, 0, {5, 10}, Red},
    };
    for (const TCase& C : Cases) {
        auto B = Surface(60, 20);
        TTabProgress P;
        P.SetColor(Red);
        P.SetColorTo(C.ColorTo);
        P.SetCompleteColor(Green);
        P.SetCompleteColorTo(C.CompleteColorTo);
        P.SetMax(C.Max);
        P.SetPosition(C.Position);
        TGPGraphics G(B->GetCanvas()->GetHandle());
        DrawTabProgress(&P, &G, TRect{0, 0, 38, 20}, tpBottom, false);
        EXPECT_EQ(At(B.get(), C.Probe.X, C.Probe.Y), C.Expected) << C.Name;
    }
    TTabProgress P;
    DrawTabProgress(&P, nullptr, TRect{0, 0, 10, 10}, tpTop, false); // no surface: nothing
}

// Each channel of Got within Tolerance of Want's.
bool CloseTo(TColor Got, TColor Want, Integer Tolerance = 60) {
    for (Integer Shift : {0, 8, 16})
        if (std::abs(Integer((Got >> Shift) & 0xFF) - Integer((Want >> Shift) & 0xFF)) > Tolerance)
            return false;
    return true;
}

// A pixel of a face given along the tab (U) and across it from its outer
// edge (V), on a face of Across x Along pixels placed at Position.
TPoint OnFace(TTabPosition Position, Integer Along, Integer Across, Integer U, Integer V) {
    switch (Position) {
    case tpBottom:
        return {U, Across - 1 - V};
    case tpLeft:
        return {V, Along - 1 - U};
    case tpRight:
        return {Across - 1 - V, U};
    default:
        return {U, V};
    }
}

const char* PositionName(TTabPosition P) {
    static const char* Names[] = {"top", "bottom", "left", "right"};
    return Names[P];
}

TEST_F(PagerDrawingTest, GlassBordersAreRoundedOrSquare) {
    constexpr TColor Black = 0x000000;
    struct TCase {
        const char* Name;
        bool Rounded;
        TPoint Probe;
        bool Border; // the outline covers the probe (dark), else the face shows
    };
    const TCase Cases[] = {
        {"square: the corner is outline", false, {0, 0}, true},
        {"rounded: the corner is face", true, {0, 0}, false},
        {"square: the bottom right corner", false, {39, 29}, true},
        {"rounded: the bottom right corner is face", true, {39, 29}, false},
        {"rounded: the straight left edge", true, {0, 15}, true},
        {"rounded: the straight top edge", true, {20, 0}, true},
        {"rounded: the arc passes near the corner", true, {1, 1}, true},
    };
    for (const TCase& C : Cases) {
        auto B = Surface(50, 40);
        DrawGlassTab(B->GetCanvas(), TRect{0, 0, 40, 30}, Red, Red, Red, Red, Black, ggVertical, ggVertical,
                     "", nullptr, ipLeft, true, false, aaNone, C.Rounded, true, nullptr, tpTop);
        const TColor Got = At(B.get(), C.Probe.X, C.Probe.Y);
        if (C.Border) {
            EXPECT_LT(Got & 0xFF, 0xC0u) << C.Name << std::hex << " " << Got;
        } else {
            EXPECT_EQ(Got, Red) << C.Name << std::hex << " " << Got;
        }
    }
    // The rounded outline alone: its arcs keep off the corners of its box.
    for (Integer Radius : {3, 6}) {
        auto B = Surface(40, 30);
        TGPGraphics G(B->GetCanvas()->GetHandle());
        TGPPen Pen(ColorToARGB(Black), 1.0f);
        DrawRoundRect(&G, &Pen, 2, 2, 30, 20, Radius);
        EXPECT_EQ(At(B.get(), 2, 2), White) << Radius;
        EXPECT_EQ(At(B.get(), 32, 22), White) << Radius;
        EXPECT_NE(At(B.get(), 2, 12), White) << Radius << ": the left edge";
        EXPECT_NE(At(B.get(), 17, 22), White) << Radius << ": the bottom edge";
        EXPECT_EQ(At(B.get(), 17, 12), White) << Radius << ": an outline only";
    }
}

TEST_F(PagerDrawingTest, RampShapesOpenTheirSlopedEnds) {
    // A 60 x 30 top tab with Rounding 4: a ramp spans a + H div 3 and more at
    // its end, so a third of the way down its edge the slope leaves the
    // background; the straight ends are filled there.
    struct TCase {
        TAdvTabShape Shape;
        bool LeftOpen, RightOpen;
    };
    const TCase Cases[] = {
        {tsRectangle, false, false},
        {tsLeftRamp, true, false},
        {tsRightRamp, false, true},
        {tsLeftRightRamp, true, true},
    };
    for (const TCase& C : Cases) {
        auto B = Surface(60, 30);
        DrawShapedTab(B->GetCanvas(), TRect{0, 0, 60, 30}, Red, Red, Red, Red, clNone, ggVertical, ggVertical,
                      true, C.Shape, 4, true, tpTop, nullptr);
        EXPECT_EQ(At(B.get(), 3, 15), C.LeftOpen ? White : Red) << C.Shape;
        EXPECT_EQ(At(B.get(), 56, 15), C.RightOpen ? White : Red) << C.Shape;
        EXPECT_EQ(At(B.get(), 30, 15), Red) << C.Shape;
        EXPECT_EQ(At(B.get(), 1, 1), White) << C.Shape << ": the top corners are rounded or sloped";
        EXPECT_EQ(At(B.get(), 58, 1), White) << C.Shape;
    }
    // A ramp rounds its other corner by half the rounding: 1 leaves it sharp.
    struct TRounding {
        TTabRounding Rounding;
        TColor Corner;
    };
    for (TRounding R : {TRounding{1, Red}, TRounding{8, White}}) {
        auto B = Surface(60, 30);
        DrawShapedTab(B->GetCanvas(), TRect{0, 0, 60, 30}, Red, Red, Red, Red, clNone, ggVertical, ggVertical,
                      true, tsLeftRamp, R.Rounding, true, tpTop, nullptr);
        EXPECT_EQ(At(B.get(), 58, 1), R.Corner) << int(R.Rounding);
    }
}

TEST_F(PagerDrawingTest, TabShapesAreTurnedTowardsTheirOuterEdge) {
    // A left ramp drawn for each position: its slope sits at the figure's
    // start and its rounded corner at the outer edge; the page side stays
    // square. Along = 60, Across = 30; probes given along and across.
    struct TProbe {
        const char* Name;
        Integer U, V;
        TColor Expected;
    };
    const TProbe Probes[] = {
        {"the slope", 3, 15, White},
        {"the middle", 30, 15, Red},
        {"the far end", 56, 15, Red},
        {"the rounded corner at the outer edge", 58, 2, White},
        {"the square corner at the page", 58, 27, Red},
        {"the slope's foot at the page", 20, 27, Red},
        {"the slope's top at the outer edge", 3, 2, White},
    };
    for (TTabPosition P : {tpTop, tpBottom, tpLeft, tpRight}) {
        const bool Side = P == tpLeft || P == tpRight;
        const TRect R = Side ? TRect{0, 0, 30, 60} : TRect{0, 0, 60, 30};
        auto B = Surface(R.Right, R.Bottom);
        DrawShapedTab(B->GetCanvas(), R, Red, Red, Red, Red, clNone, ggVertical, ggVertical, true, tsLeftRamp,
                      8, true, P, nullptr);
        for (const TProbe& Probe : Probes) {
            const TPoint Px = OnFace(P, 60, 30, Probe.U, Probe.V);
            EXPECT_EQ(At(B.get(), Px.X, Px.Y), Probe.Expected)
                << PositionName(P) << ": " << Probe.Name << " at " << Px.X << "," << Px.Y;
        }
    }
}

TEST_F(PagerDrawingTest, GradientsRunFromTheOuterEdgeTowardsThePage) {
    // Outer half red at the outer edge to green at the middle, inner half
    // blue at the middle to black at the page, whatever the position; across
    // the tab's length nothing changes.
    constexpr TColor Black = 0x000000;
    struct TProbe {
        Integer V;
        TColor Expected;
    };
    const TProbe Probes[] = {{1, Red}, {17, Green}, {21, Blue}, {38, Black}};
    for (TTabPosition P : {tpTop, tpBottom, tpLeft, tpRight}) {
        for (bool Glass : {true, false}) {
            auto B = Surface(40, 40);
            if (Glass) {
                DrawGlassTab(B->GetCanvas(), TRect{0, 0, 40, 40}, Red, Green, Blue, Black, clNone, ggVertical,
                             ggVertical, "", nullptr, ipLeft, true, false, aaNone, false, true, nullptr, P);
            } else {
                DrawShapedTab(B->GetCanvas(), TRect{0, 0, 40, 40}, Red, Green, Blue, Black, clNone,
                              ggVertical, ggVertical, true, tsRectangle, 0, true, P, nullptr);
            }
            for (const TProbe& Probe : Probes) {
                const TPoint A = OnFace(P, 40, 40, 10, Probe.V), Z = OnFace(P, 40, 40, 30, Probe.V);
                const TColor Got = At(B.get(), A.X, A.Y);
                EXPECT_TRUE(CloseTo(Got, Probe.Expected)) << PositionName(P) << (Glass ? " glass" : " shaped")
                                                          << " V " << Probe.V << std::hex << " got " << Got;
                EXPECT_TRUE(CloseTo(At(B.get(), Z.X, Z.Y), Got, 8))
                    << PositionName(P) << (Glass ? " glass" : " shaped") << " V " << Probe.V
                    << ": along the tab";
            }
        }
    }
}

TEST_F(PagerDrawingTest, ARadialHalfCentresOnTheOuterEdgeInEveryPosition) {
    // The outer half's ellipse centres on the middle of the outer edge in
    // the half's To colour and fades to its From colour at the rim; its
    // corners, outside the ellipse, keep the solid base, which takes the
    // half's first colour: From where the colours run outward-in on the
    // page's near side (top, left), To where they are listed reversed.
    struct TCase {
        TTabPosition P;
        TColor Base;
    };
    for (TCase C : {TCase{tpTop, Red}, TCase{tpBottom, Green}, TCase{tpLeft, Red}, TCase{tpRight, Green}}) {
        auto B = Surface(40, 40);
        TGPGraphics G(B->GetCanvas()->GetHandle());
        DrawTwoHalves(&G, TRect{0, 0, 40, 40}, Red, Green, Blue, Blue, clNone, ggRadial, ggVertical, C.P,
                      true, false);
        const TPoint Centre = OnFace(C.P, 40, 40, 20, 1), Rim = OnFace(C.P, 40, 40, 20, 17),
                     Corner = OnFace(C.P, 40, 40, 1, 8), Inner = OnFace(C.P, 40, 40, 20, 30);
        const TColor AtCentre = At(B.get(), Centre.X, Centre.Y), AtRim = At(B.get(), Rim.X, Rim.Y);
        EXPECT_TRUE(CloseTo(AtCentre, Green)) << PositionName(C.P) << std::hex << " centre " << AtCentre;
        EXPECT_TRUE(CloseTo(AtRim, Red)) << PositionName(C.P) << std::hex << " rim " << AtRim;
        EXPECT_EQ(At(B.get(), Corner.X, Corner.Y), C.Base) << PositionName(C.P) << ": the base in the corner";
        EXPECT_EQ(At(B.get(), Inner.X, Inner.Y), Blue) << PositionName(C.P) << ": the inner half";
    }
}

TEST_F(PagerDrawingTest, UnturnedSideTabsAreFilledAsTopTabs) {
    // A left or right tab that is not turned keeps its outline on its side
    // but its face runs from top to bottom, as a top tab's.
    struct TCase {
        TTabPosition P;
        bool Turned;
        TPoint Outer, Inner;
    };
    const TCase Cases[] = {
        {tpLeft, false, {20, 5}, {20, 55}},
        {tpRight, false, {10, 5}, {10, 55}},
        {tpLeft, true, {3, 30}, {26, 30}},
        {tpRight, true, {26, 30}, {3, 30}},
    };
    for (const TCase& C : Cases) {
        auto B = Surface(30, 60);
        DrawShapedTab(B->GetCanvas(), TRect{0, 0, 30, 60}, Red, Red, Blue, Blue, clNone, ggVertical,
                      ggVertical, true, tsRectangle, 0, C.Turned, C.P, nullptr);
        EXPECT_EQ(At(B.get(), C.Outer.X, C.Outer.Y), Red) << PositionName(C.P) << " turned " << C.Turned;
        EXPECT_EQ(At(B.get(), C.Inner.X, C.Inner.Y), Blue) << PositionName(C.P) << " turned " << C.Turned;
    }
}

TEST_F(PagerDrawingTest, DiagonalGradientsLeanAsTheirModeSays) {
    // Forward runs from the top left, backward from the top right: along the
    // top row the start colour is at that end.
    struct TCase {
        TGDIPGradient Gradient;
        TPoint Start, End;
    };
    const TCase Cases[] = {
        {ggDiagonalForward, {2, 2}, {37, 2}},
        {ggDiagonalBackward, {37, 2}, {2, 2}},
    };
    for (const TCase& C : Cases) {
        auto B = Surface(40, 40);
        TGPGraphics G(B->GetCanvas()->GetHandle());
        DrawTwoHalves(&G, TRect{0, 0, 40, 40}, Red, Green, Blue, Blue, clNone, C.Gradient, ggVertical, tpTop,
                      true, false);
        const TColor S = At(B.get(), C.Start.X, C.Start.Y), E = At(B.get(), C.End.X, C.End.Y);
        EXPECT_GT(S & 0xFF, (E & 0xFF) + 40) << C.Gradient << std::hex << " " << S << " " << E;
        EXPECT_LT((S >> 8) & 0xFF, ((E >> 8) & 0xFF)) << C.Gradient;
    }
}

} // namespace
