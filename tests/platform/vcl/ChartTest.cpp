#include "platform/vcl/Chart.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Metafile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ChartLayer : public ::testing::Test {
protected:
    void SetUp() override { InitApplication(); }
    // The chart drawn on a 200 x 150 bitmap: pixel at (X, Y).
    struct TSheet {
        TBitmap Bmp;
        COLORREF At(int X, int Y) const { return Bmp.PixelAt(X, Y) & 0xFFFFFF; }
        int Count(COLORREF C) const {
            int N = 0;
            for (int Y = 0; Y < Bmp.GetHeight(); ++Y)
                for (int X = 0; X < Bmp.GetWidth(); ++X)
                    N += At(X, Y) == C;
            return N;
        }
    };
    std::unique_ptr<TSheet> Drawn(TChart& C) {
        auto S = std::make_unique<TSheet>();
        S->Bmp.SetSize(200, 150);
        C.Draw(S->Bmp.GetCanvas(), TRect{0, 0, 200, 150});
        return S;
    }
};

TEST_F(ChartLayer, SeriesJoinAndLeaveTheirChart) {
    TChart C;
    auto* A = new TBarSeries(&C);
    auto* B = new TLineSeries(&C);
    C.AddSeries(A);
    B->SetParentChart(&C);
    C.AddSeries(A); // once only
    ASSERT_EQ(C.SeriesCount(), 2);
    EXPECT_EQ(A->GetParentChart(), &C);
    EXPECT_EQ(A->Add(3, "x"), 0);
    EXPECT_EQ(A->Add(4, "y", clRed), 1);
    EXPECT_EQ(A->ValueColor(1), clRed);
    EXPECT_EQ(A->ValueColor(0), TChart::PaletteColor(0)); // series 0's colour
    EXPECT_EQ(B->Add(1), 0);
    EXPECT_EQ(B->ValueColor(0), TChart::PaletteColor(1));
    B->ColorEachPoint = true;
    B->Add(2);
    EXPECT_EQ(B->ValueColor(1), TChart::PaletteColor(1));
    delete B; // leaves the chart
    EXPECT_EQ(C.SeriesCount(), 1);
    C.RemoveAllSeries();
    EXPECT_EQ(C.SeriesCount(), 0);
}

TEST_F(ChartLayer, MarkTextsByStyle) {
    TPieSeries S;
    S.Add(1, "a");
    S.Add(3, "b");
    struct Case {
        TSeriesMarksStyle Style;
        const char* Text;
    } Cases[] = {{smsValue, "3"}, {smsPercent, "75 %"}, {smsLabel, "b"}, {smsLabelPercent, "b 75 %"},
                 {smsLabelValue, "b 3"}};
    for (const Case& C : Cases) {
        S.Marks.Style = C.Style;
        EXPECT_EQ(S.MarkText(1), C.Text);
    }
}

TEST_F(ChartLayer, PixelFacts) {
    TChart C;
    C.Legend.Visible = false;
    C.View3D = false;
    C.AxisVisible = false;
    C.Color = TColorOf(0xEEEEEE);
    // No series: the background only.
    auto Empty = Drawn(C);
    EXPECT_EQ(Empty->Count(0xEEEEEE), 200 * 150);

    // One bar of the full height in series colour 0 (red), the other half its height.
    auto* S = new TBarSeries(&C);
    C.AddSeries(S);
    S->Add(10);
    S->Add(5);
    auto Bars = Drawn(C);
    EXPECT_GT(Bars->Count(0x0000FF), 500);
    // The second bar is red too and stands lower: its top row holds no red
    // at the height of the first bar's top.
    int FirstTop = -1, SecondTop = -1;
    for (int Y = 0; Y < 150 && FirstTop < 0; ++Y)
        if (Bars->At(55, Y) == 0x0000FF) FirstTop = Y;
    for (int Y = 0; Y < 150 && SecondTop < 0; ++Y)
        if (Bars->At(145, Y) == 0x0000FF) SecondTop = Y;
    ASSERT_GE(FirstTop, 0);
    ASSERT_GE(SecondTop, 0);
    EXPECT_LT(FirstTop, SecondTop);

    // A pie takes each point's colour.
    C.RemoveAllSeries();
    auto* P = new TPieSeries(&C);
    C.AddSeries(P);
    P->Add(1);
    P->Add(1);
    auto Pie = Drawn(C);
    EXPECT_GT(Pie->Count(TChart::PaletteColor(0)), 1000);
    EXPECT_GT(Pie->Count(TChart::PaletteColor(1)), 1000);

    // The legend lists the points of a single series coloured by point.
    C.Legend.Visible = true;
    auto WithLegend = Drawn(C);
    // (its white box; nothing else here is white)
    EXPECT_EQ(Pie->Count(0xFFFFFF), 0);
    EXPECT_GT(WithLegend->Count(0xFFFFFF), 200);
}

TEST_F(ChartLayer, MetafilesOfBothKinds) {
    TChart C;
    auto* S = new TBarSeries(&C);
    C.AddSeries(S);
    S->Add(2, "a");
    for (bool Enhanced : {true, false}) {
        std::unique_ptr<TMetafile> M(C.TeeCreateMetafile(Enhanced, TRect{0, 0, 160, 100}));
        EXPECT_EQ(M->GetEnhanced(), Enhanced);
        EXPECT_EQ(M->GetWidth(), 160);
        EXPECT_EQ(M->GetHeight(), 100);
        TBitmap B;
        B.SetSize(160, 100);
        B.GetCanvas()->StretchDraw(TRect{0, 0, 160, 100}, M.get());
        int Red = 0;
        for (int Y = 0; Y < 100; ++Y)
            for (int X = 0; X < 160; ++X)
                Red += (B.PixelAt(X, Y) & 0xFFFFFF) == 0x0000FF;
        EXPECT_GT(Red, 200) << Enhanced;
    }
}

} // namespace
