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

} // namespace
