// Repainting a track bar's marks: the cost follows the marks drawn, not the
// width of the range, and marks denser than the pixels are drawn once per
// column. The floor is drawing as many short lines on the same canvas
// directly.
#include "platform/vcl/Graphics.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxCanvas.h"

#include <benchmark/benchmark.h>

namespace {

struct TBarScene {
    TBarScene(int Max, int Frequency) : Style(nullptr, false), Canvas(Bitmap.GetCanvas()) {
        Bitmap.SetWidth(400);
        Bitmap.SetHeight(40);
        P.SetAutoSize(false);
        P.SetMax(Max);
        P.SetFrequency(Frequency);
        V.Properties = &P;
        V.TickColor = clBlack;
        TcxCustomTrackBarViewData D(&P, &Style, false);
        D.CalculateTrackBarLayout(&Canvas, &V, Rect(0, 0, 400, 40));
    }
    TBitmap Bitmap;
    TcxTrackBarProperties P;
    TcxEditStyle Style;
    TcxCanvas Canvas;
    TcxCustomTrackBarViewInfo V;
};

void BM_TrackBarTicks(benchmark::State& State) {
    TBarScene S(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    const auto Marks = S.V.MarkedValues().size();
    for (auto _ : State)
        S.V.DrawTicks(&S.Canvas);
    State.counters["marks"] = static_cast<double>(Marks);
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * Marks));
}
BENCHMARK(BM_TrackBarTicks)
    ->Args({10000, 1})
    ->Args({2000000000, 100000000})
    ->Args({2147483647, 1});

// Floor: as many two-point lines as the bar draws marks, on the same canvas.
void BM_LineToFloor(benchmark::State& State) {
    TBarScene S(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    const int Marks = static_cast<int>(S.V.MarkedValues().size());
    S.Canvas.GetPen()->SetColor(clBlack);
    for (auto _ : State)
        for (int I = 0; I < Marks; ++I) {
            const int X = 7 + I % 386;
            S.Canvas.MoveTo(X, 30);
            S.Canvas.LineTo(X, 34);
        }
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * Marks);
}
BENCHMARK(BM_LineToFloor)->Args({10000, 1})->Args({2000000000, 100000000})->Args({2147483647, 1});

} // namespace
