// Figures of the drawing layer on its pixel surfaces: fills, blits, region
// algebra and text, the operations painting repeats most.
#include "platform/win/Gdi.h"

#include <benchmark/benchmark.h>

namespace {

struct TCanvas {
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap;
    HGDIOBJ Old;
    TCanvas(int W, int H) : Bitmap(CreateCompatibleBitmap(nullptr, W, H)), Old(SelectObject(DC, Bitmap)) {}
    ~TCanvas() {
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
};

void FillRect800x600(benchmark::State& State) {
    TCanvas C(800, 600);
    HBRUSH B = CreateSolidBrush(RGB(10, 20, 30));
    TRect R{0, 0, 800, 600};
    for (auto _ : State) FillRect(C.DC, &R, B);
    State.SetItemsProcessed(State.iterations() * 800 * 600);
    DeleteObject(B);
}
BENCHMARK(FillRect800x600);

void BitBltSrcCopy800x600(benchmark::State& State) {
    TCanvas A(800, 600), B(800, 600);
    for (auto _ : State) BitBlt(A.DC, 0, 0, 800, 600, B.DC, 0, 0, SRCCOPY);
    State.SetItemsProcessed(State.iterations() * 800 * 600);
}
BENCHMARK(BitBltSrcCopy800x600);

void CombineRgnOfEllipses(benchmark::State& State) {
    HRGN A = CreateEllipticRgn(0, 0, 300, 200), B = CreateEllipticRgn(100, 50, 400, 300), D = CreateRectRgn(0, 0, 0, 0);
    for (auto _ : State) benchmark::DoNotOptimize(CombineRgn(D, A, B, RGN_XOR));
    DeleteObject(A);
    DeleteObject(B);
    DeleteObject(D);
}
BENCHMARK(CombineRgnOfEllipses);

void DrawTextLine(benchmark::State& State) {
    TCanvas C(400, 40);
    HFONT F = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    SelectObject(C.DC, F);
    TRect R{0, 0, 400, 40};
    for (auto _ : State) DrawTextA(C.DC, "Discrimination pattern 12", -1, &R, DT_SINGLELINE | DT_VCENTER);
    DeleteObject(F);
}
BENCHMARK(DrawTextLine);

} // namespace
