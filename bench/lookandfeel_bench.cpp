// Painting through the look-and-feel painters on a 32-bit surface: 1,000
// header cells and 1,000 check boxes per iteration through each painter,
// against two floors: filling the same rectangles (no painter can do less
// than cover its area once), and the same cells drawn straight through the
// drawing layer with objects made once (background, frame lines, the
// caption of a header, the mark of a check box), which is what a painter
// does at the least. Divide a painter's time by a floor's for the ratio.
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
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

// A 1-pixel frame: light top and left, dark right and bottom.
void Frame(HDC DC, const TRect& R, HBRUSH Light, HBRUSH Dark) {
    const TRect Lines[4] = {{R.Left, R.Top, R.Left + 1, R.Bottom},
                            {R.Left, R.Top, R.Right, R.Top + 1},
                            {R.Right - 1, R.Top, R.Right, R.Bottom},
                            {R.Left, R.Bottom - 1, R.Right, R.Bottom}};
    FillRect(DC, &Lines[0], Light);
    FillRect(DC, &Lines[1], Light);
    FillRect(DC, &Lines[2], Dark);
    FillRect(DC, &Lines[3], Dark);
}

// What a header cell is at the least: its face, a frame and the caption,
// through the layer's own calls with brushes and font made once.
void HeaderCellsDirectFloor(benchmark::State& State) {
    TSurface S(1000, 400);
    const std::vector<TRect> Cells = HeaderCells();
    HDC DC = S.Canvas.GetHandle();
    HBRUSH Face = CreateSolidBrush(ColorToRGB(clBtnFace)), Light = CreateSolidBrush(ColorToRGB(clBtnHighlight)),
           Dark = CreateSolidBrush(ColorToRGB(clBtnShadow));
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, ColorToRGB(clBtnText));
    for (auto _ : State)
        for (const TRect& R : Cells) {
            TRect Inner = R;
            InflateRect(&Inner, -1, -1);
            FillRect(DC, &Inner, Face);
            Frame(DC, R, Light, Dark);
            TextOutA(DC, R.Left + 3, R.Top + 3, "Depth", 5);
        }
    State.SetItemsProcessed(State.iterations() * Count);
    DeleteObject(Face);
    DeleteObject(Light);
    DeleteObject(Dark);
}
BENCHMARK(HeaderCellsDirectFloor);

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

// A check box at the least: two frames, the face and, every other time, a
// three-pixel-thick mark of two strokes.
void CheckBoxesDirectFloor(benchmark::State& State) {
    TSurface S(640, 400);
    const std::vector<TRect> Boxes = CheckBoxes();
    HDC DC = S.Canvas.GetHandle();
    HBRUSH Window = CreateSolidBrush(ColorToRGB(clWindow)), Light = CreateSolidBrush(ColorToRGB(cl3DLight)),
           Dark = CreateSolidBrush(ColorToRGB(cl3DDkShadow)), Hi = CreateSolidBrush(ColorToRGB(clBtnHighlight)),
           Shadow = CreateSolidBrush(ColorToRGB(clBtnShadow));
    HPEN Mark = CreatePen(PS_SOLID, 1, ColorToRGB(clBtnText));
    SelectObject(DC, Mark);
    int I = 0;
    for (auto _ : State)
        for (const TRect& R : Boxes) {
            Frame(DC, R, Dark, Light);
            TRect Inner = R;
            InflateRect(&Inner, -1, -1);
            Frame(DC, Inner, Shadow, Hi);
            InflateRect(&Inner, -1, -1);
            FillRect(DC, &Inner, Window);
            if ((++I & 1) != 0)
                for (int D = 0; D < 3; ++D) {
                    MoveToEx(DC, Inner.Left + 1, Inner.Top + 3 + D, nullptr);
                    LineTo(DC, Inner.Left + 3, Inner.Top + 5 + D);
                    LineTo(DC, Inner.Left + 8, Inner.Top + D);
                }
        }
    State.SetItemsProcessed(State.iterations() * Count);
    for (HBRUSH B : {Window, Light, Dark, Hi, Shadow})
        DeleteObject(B);
    DeleteObject(Mark);
}
BENCHMARK(CheckBoxesDirectFloor);

} // namespace
