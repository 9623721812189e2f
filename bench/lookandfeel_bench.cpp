// Painting through the look-and-feel painters on a 32-bit surface: 1,000
// header cells and 1,000 check boxes per iteration through each painter,
// against filling the same rectangles (the floor: no painter can do less
// than cover its area once). Divide a painter's time by its floor's for
// the ratio.
#include "platform/vcl/Graphics.h"
#include "ui/foundation/cxFlatLookAndFeelPainter.h"
#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/foundation/cxUltraFlatLookAndFeelPainter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

TcxLookAndFeelPainterClass Painter(int Index) {
    if (Index == 0) return TcxStandardLookAndFeelPainter::ClassRef();
    if (Index == 1) return TcxFlatLookAndFeelPainter::ClassRef();
    return TcxUltraFlatLookAndFeelPainter::ClassRef();
}

constexpr int Count = 1000;

// 1,000 header cells of 100 x 20 on a 1000 x 400 surface (each place twice).
std::vector<TRect> HeaderCells() {
    std::vector<TRect> Cells;
    for (int I = 0; I < Count; ++I) Cells.push_back(Bounds((I % 10) * 100, ((I / 10) % 20) * 20, 100, 20));
    return Cells;
}

// 1,000 check boxes of 13 x 13 on a 640 x 400 surface.
std::vector<TRect> CheckBoxes() {
    std::vector<TRect> Boxes;
    for (int I = 0; I < Count; ++I) Boxes.push_back(Bounds((I % 40) * 16, (I / 40) * 16, 13, 13));
    return Boxes;
}

struct TSurface {
    TSurface(int W, int H) : Bitmap(W, H), Canvas(Bitmap.GetCanvas()) { Bitmap.SetPixelFormat(pf32bit); }
    TBitmap Bitmap;
    TcxCanvas Canvas;
};

void HeaderCellsThroughPainter(benchmark::State& State) {
    TcxLookAndFeelPainterClass P = Painter(static_cast<int>(State.range(0)));
    TSurface S(1000, 400);
    const std::vector<TRect> Cells = HeaderCells();
    for (auto _ : State)
        for (const TRect& R : Cells) {
            TRect Text = R;
            InflateRect(&Text, -3, -2);
            P->DrawHeader(&S.Canvas, R, Text, TcxNeighbors{nLeft, nRight}, cxBordersAll, cxbsNormal, taLeftJustify,
                          vaCenter, false, true, "Depth", nullptr, clBtnText, clBtnFace);
        }
    State.SetItemsProcessed(State.iterations() * Count);
    State.SetLabel(P->ClassName());
}
BENCHMARK(HeaderCellsThroughPainter)->DenseRange(0, 2);

void HeaderCellsFillFloor(benchmark::State& State) {
    TSurface S(1000, 400);
    const std::vector<TRect> Cells = HeaderCells();
    for (auto _ : State)
        for (const TRect& R : Cells) S.Canvas.FillRect(R, clBtnFace);
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(HeaderCellsFillFloor);

void CheckBoxesThroughPainter(benchmark::State& State) {
    TcxLookAndFeelPainterClass P = Painter(static_cast<int>(State.range(0)));
    TSurface S(640, 400);
    const std::vector<TRect> Boxes = CheckBoxes();
    int I = 0;
    for (auto _ : State)
        for (const TRect& R : Boxes) P->DrawCheckButton(&S.Canvas, R, cxbsNormal, (++I & 1) != 0);
    State.SetItemsProcessed(State.iterations() * Count);
    State.SetLabel(P->ClassName());
}
BENCHMARK(CheckBoxesThroughPainter)->DenseRange(0, 2);

void CheckBoxesFillFloor(benchmark::State& State) {
    TSurface S(640, 400);
    const std::vector<TRect> Boxes = CheckBoxes();
    for (auto _ : State)
        for (const TRect& R : Boxes) S.Canvas.FillRect(R, clWindow);
    State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(CheckBoxesFillFloor);

} // namespace
