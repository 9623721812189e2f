// The editors' text engine: laying out and measuring word-wrapped text of
// 10^2, 10^3 and 10^4 characters in a 200-pixel column (the memo's and the
// grid's auto-height cells), and drawing a single line with an end ellipsis
// (every text editor cell). Per character, layout should not grow with the
// length.
#include "ui/editframework/cxDrawTextUtils.h"

#include "platform/win/Gdi.h"

#include <benchmark/benchmark.h>

namespace {

// Memory DC with its own bitmap and font selected for a benchmark's lifetime. The handles selected
// out are kept, because the destructor must put them back before it deletes the bitmap and font:
// GDI objects must not be deleted while a DC holds them.
struct TBenchDC {
    TBenchDC() {
        DC = CreateCompatibleDC(nullptr);
        Bitmap = CreateCompatibleBitmap(DC, 400, 400);
        Old = SelectObject(DC, Bitmap);
        LOGFONTA F{};
        // Negative asks for a character height of 11 pixels; a positive value would mean the cell
        // height, leading included.
        F.lfHeight = -11;
        Font = CreateFontIndirect(&F);
        OldFont = SelectObject(DC, Font);
    }
    ~TBenchDC() {
        SelectObject(DC, OldFont);
        SelectObject(DC, Old);
        DeleteObject(Font);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    HDC DC;
    HBITMAP Bitmap;
    HGDIOBJ Old, OldFont;
    HFONT Font;
};

// Cycles through the vocabulary until the text is long enough, then cuts it to exactly Length,
// mid-word if need be: Words(20) joins 8 and 15 characters and keeps "pattern discriminati".
AnsiString Words(Integer Length) {
    static const char* const Vocabulary[] = {"pattern ", "discrimination ", "mode ",
                                             "ferrous ", "conductive ",     "E-TRAC "};
    AnsiString S;
    for (int I = 0; static_cast<Integer>(S.size()) < Length; ++I)
        S += Vocabulary[I % 6];
    S.resize(static_cast<size_t>(Length));
    return S;
}

void MeasureWrapped(benchmark::State& State) {
    const Integer Length = static_cast<Integer>(State.range(0));
    const AnsiString Text = Words(Length);
    TBenchDC B;
    for (auto _ : State) {
        // Built anew each pass, so no change to R carries over into the next measurement.
        TRect R{0, 0, 200, 0};
        benchmark::DoNotOptimize(
            DrawFormattedText(B.DC, Text, R, CXTO_WORDBREAK | CXTO_CALCRECT | CXTO_CALCROWCOUNT, 0, 0, 0, 0));
    }
    // Items are characters, so a steady rate across the three lengths means time grows linearly.
    State.SetItemsProcessed(State.iterations() * Length);
}
BENCHMARK(MeasureWrapped)->Arg(100)->Arg(1000)->Arg(10000);

void DrawWrapped(benchmark::State& State) {
    const Integer Length = static_cast<Integer>(State.range(0));
    const AnsiString Text = Words(Length);
    TBenchDC B;
    for (auto _ : State) {
        TRect R{0, 0, 200, 400};
        benchmark::DoNotOptimize(DrawFormattedText(B.DC, Text, R, CXTO_WORDBREAK | CXTO_END_ELLIPSIS, 3, 20,
                                                   RGB(0, 0, 128), RGB(255, 255, 255)));
    }
    State.SetItemsProcessed(State.iterations() * Length);
}
BENCHMARK(DrawWrapped)->Arg(100)->Arg(1000)->Arg(10000);

// Reports time per call, not per character: 1000 characters far overrun the 120-pixel box, so
// comparing with 20 shows what the cut-off text costs.
void DrawCellWithEllipsis(benchmark::State& State) {
    const AnsiString Text = Words(static_cast<Integer>(State.range(0)));
    TBenchDC B;
    for (auto _ : State) {
        TRect R{0, 0, 120, 17};
        benchmark::DoNotOptimize(DrawFormattedText(
            B.DC, Text, R, CXTO_SINGLELINE | CXTO_END_ELLIPSIS | CXTO_CENTER_VERTICALLY, 0, 0, 0, 0));
    }
}
BENCHMARK(DrawCellWithEllipsis)->Arg(20)->Arg(1000);

} // namespace
