// Figures of the drawing layer on its pixel surfaces: fills, blits, region
// algebra and text, the operations painting repeats most. The fills and
// copies run beside their floors and, as "General", with the fast paths off:
// the raster path every other case takes.
//
// The floors: a drawing operation writes the colour bytes of each pixel and
// keeps its fourth byte (a picture's alpha rides there), so memset and
// memmove, which write all four, are below what any fill or copy may do.
// The honest floor of a fill is the fastest write of three bytes a pixel
// that leaves the fourth alone: MaskedFillFloor, the fastest of a
// read-modify-write in the widest vector units and byte-masked stores,
// from where the pixels start or from the first cache-line boundary; of a
// copy onto itself the same with the colour bytes taken from the surface
// one row up (MaskedMoveFloor); of a twofold enlargement the masked write
// of every destination pixel (it writes four pixels for each one it reads),
// which MaskedFillFloor is. memset, memcpy and memmove stay beside them as
// what the memory does for bytes that need no masking.
#include "platform/win/Gdi.h"
#include "platform/win/WinInternal.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
#include <immintrin.h>
#define KELDRO_BENCH_X86 1
#else
#define KELDRO_BENCH_X86 0
#endif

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

constexpr int Width = 800, Height = 600;
constexpr std::size_t Bytes = std::size_t(Width) * Height * sizeof(std::uint32_t);

// Turns the fast paths off for one benchmark when asked to.
struct TPathChoice {
    explicit TPathChoice(bool General) { WinImpl::SetGdiFastPaths(!General); }
    ~TPathChoice() { WinImpl::SetGdiFastPaths(true); }
};

void MemsetFloor800x600(benchmark::State& State) {
    std::vector<std::uint32_t> Pixels(std::size_t(Width) * Height);
    for (auto _ : State) {
        std::memset(Pixels.data(), 0x5A, Bytes);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(MemsetFloor800x600);

void MemcpyFloor800x600(benchmark::State& State) {
    std::vector<std::uint32_t> From(std::size_t(Width) * Height, 0x123456), To(From.size());
    for (auto _ : State) {
        std::memcpy(To.data(), From.data(), Bytes);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(MemcpyFloor800x600);

#if KELDRO_BENCH_X86
// Colour bytes written, fourth byte kept, 16 pixels a step; Way 0: read,
// mask and write back; Way 1: byte-masked stores, no read; Way 2: the same
// from the first 64-byte boundary on (the pixels of a large surface start
// 16 bytes past one, so that otherwise every store spans two cache lines).
__attribute__((target("avx512f,avx512bw"))) void MaskedFill(std::uint32_t* P, std::size_t N, std::uint32_t V,
                                                            int Way) {
    const __m512i Value = _mm512_set1_epi32(static_cast<int>(V & 0x00FFFFFFu));
    const __m512i Alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t I = 0;
    if (Way == 2) // up to a 64-byte boundary first, then one cache line a store
        for (; I < N && reinterpret_cast<std::uintptr_t>(P + I) % 64 != 0; ++I)
            P[I] = (P[I] & 0xFF000000u) | (V & 0x00FFFFFFu);
    if (Way == 0)
        for (; I + 16 <= N; I += 16)
            _mm512_storeu_si512(P + I,
                                _mm512_ternarylogic_epi32(_mm512_loadu_si512(P + I), Alpha, Value, 0xEA));
    else
        for (; I + 16 <= N; I += 16)
            _mm512_mask_storeu_epi8(P + I, 0x7777777777777777ull, Value);
    for (; I < N; ++I)
        P[I] = (P[I] & 0xFF000000u) | (V & 0x00FFFFFFu);
}

// Rows of From's colour bytes onto To's, the last row first (From may lie
// one row above To in the same buffer).
__attribute__((target("avx512f,avx512bw"))) void MaskedMoveRows(std::uint32_t* To, const std::uint32_t* From,
                                                                int Rows, int Width, int Way) {
    const __m512i Alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (int Y = Rows - 1; Y >= 0; --Y) {
        std::uint32_t* D = To + std::size_t(Y) * Width;
        const std::uint32_t* S = From + std::size_t(Y) * Width;
        int I = 0;
        if (Way == 0)
            for (; I + 16 <= Width; I += 16)
                _mm512_storeu_si512(D + I, _mm512_ternarylogic_epi32(_mm512_loadu_si512(D + I), Alpha,
                                                                     _mm512_loadu_si512(S + I), 0xE4));
        else
            for (; I + 16 <= Width; I += 16)
                _mm512_mask_storeu_epi8(D + I, 0x7777777777777777ull, _mm512_loadu_si512(S + I));
        for (; I < Width; ++I)
            D[I] = (D[I] & 0xFF000000u) | (S[I] & 0x00FFFFFFu);
    }
}

bool HasMaskedStores() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

// The floor of every fill and of a twofold enlargement: see the top.
void MaskedFillFloor800x600(benchmark::State& State) {
    if (!HasMaskedStores()) return State.SkipWithError("no byte-masked stores on this processor");
    std::vector<std::uint32_t> Pixels(std::size_t(Width) * Height, 0x80123456u);
    for (auto _ : State) {
        MaskedFill(Pixels.data(), Pixels.size(), 0x5A5A5A, static_cast<int>(State.range(0)));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(MaskedFillFloor800x600)->ArgName("masked_stores")->Arg(0)->Arg(1)->Arg(2);

// The floor of a scroll onto itself: see the top.
void MaskedMoveFloor800x600(benchmark::State& State) {
    if (!HasMaskedStores()) return State.SkipWithError("no byte-masked stores on this processor");
    std::vector<std::uint32_t> Pixels(std::size_t(Width) * Height, 0x80123456u);
    for (auto _ : State) {
        MaskedMoveRows(Pixels.data() + Width, Pixels.data(), Height - 1, Width,
                       static_cast<int>(State.range(0)));
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * (Bytes - Width * sizeof(std::uint32_t)));
}
BENCHMARK(MaskedMoveFloor800x600)->ArgName("masked_stores")->Arg(0)->Arg(1);
#endif

// Fills the whole surface under a clip that Clip sets; Arg 1: the general path.
void FillRectUnder(benchmark::State& State, void (*Clip)(HDC)) {
    TPathChoice Path(State.range(0) != 0);
    TCanvas C(Width, Height);
    if (Clip) Clip(C.DC);
    HBRUSH B = CreateSolidBrush(RGB(10, 20, 30));
    TRect R{0, 0, Width, Height};
    for (auto _ : State)
        FillRect(C.DC, &R, B);
    State.SetBytesProcessed(State.iterations() * Bytes);
    DeleteObject(B);
}

void FillRect800x600(benchmark::State& State) {
    FillRectUnder(State, nullptr);
}
BENCHMARK(FillRect800x600)->ArgName("general")->Arg(0)->Arg(1);

// A clip rectangle one pixel in from each side.
void FillRectRectClip800x600(benchmark::State& State) {
    FillRectUnder(State, [](HDC DC) { IntersectClipRect(DC, 1, 1, Width - 1, Height - 1); });
}
BENCHMARK(FillRectRectClip800x600)->ArgName("general")->Arg(0)->Arg(1);

// A clip of two rectangles (the halves apart by a column), which every
// path takes as the general one.
void FillRectTwoRectClip800x600(benchmark::State& State) {
    FillRectUnder(State, [](HDC DC) { ExcludeClipRect(DC, Width / 2, 0, Width / 2 + 1, Height); });
}
BENCHMARK(FillRectTwoRectClip800x600)->ArgName("general")->Arg(0);

void PatBltPatCopy800x600(benchmark::State& State) {
    TPathChoice Path(State.range(0) != 0);
    TCanvas C(Width, Height);
    HBRUSH B = CreateSolidBrush(RGB(10, 20, 30));
    HGDIOBJ Old = SelectObject(C.DC, B);
    for (auto _ : State)
        PatBlt(C.DC, 0, 0, Width, Height, PATCOPY);
    State.SetBytesProcessed(State.iterations() * Bytes);
    SelectObject(C.DC, Old);
    DeleteObject(B);
}
BENCHMARK(PatBltPatCopy800x600)->ArgName("general")->Arg(0)->Arg(1);

void BitBltSrcCopy800x600(benchmark::State& State) {
    TPathChoice Path(State.range(0) != 0);
    TCanvas A(Width, Height), B(Width, Height);
    for (auto _ : State)
        BitBlt(A.DC, 0, 0, Width, Height, B.DC, 0, 0, SRCCOPY);
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(BitBltSrcCopy800x600)->ArgName("general")->Arg(0)->Arg(1);

// The floor of a scroll: the same bytes moved one row down within one buffer.
void MemmoveFloorScroll800x600(benchmark::State& State) {
    std::vector<std::uint32_t> Pixels(std::size_t(Width) * Height, 0x123456);
    const std::size_t Moved = Bytes - Width * sizeof(std::uint32_t);
    for (auto _ : State) {
        std::memmove(Pixels.data() + Width, Pixels.data(), Moved);
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * Moved);
}
BENCHMARK(MemmoveFloorScroll800x600);

// A scroll: the surface copied onto itself one row down.
void BitBltOntoItself800x600(benchmark::State& State) {
    TPathChoice Path(State.range(0) != 0);
    TCanvas A(Width, Height);
    for (auto _ : State)
        BitBlt(A.DC, 0, 1, Width, Height - 1, A.DC, 0, 0, SRCCOPY);
    State.SetBytesProcessed(State.iterations() * (Bytes - Width * sizeof(std::uint32_t)));
}
BENCHMARK(BitBltOntoItself800x600)->ArgName("general")->Arg(0)->Arg(1);

// 400 x 300 enlarged to 800 x 600.
void StretchBltDouble800x600(benchmark::State& State) {
    TPathChoice Path(State.range(0) != 0);
    TCanvas A(Width, Height), B(Width / 2, Height / 2);
    for (auto _ : State)
        StretchBlt(A.DC, 0, 0, Width, Height, B.DC, 0, 0, Width / 2, Height / 2, SRCCOPY);
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(StretchBltDouble800x600)->ArgName("general")->Arg(0)->Arg(1);

// 264 x 200 enlarged three times to 792 x 600 (its floor: the masked fill of
// 99 % of the 800 x 600 surface).
void StretchBltTriple792x600(benchmark::State& State) {
    TPathChoice Path(State.range(0) != 0);
    TCanvas A(Width, Height), B(Width / 3, Height / 3);
    for (auto _ : State)
        StretchBlt(A.DC, 0, 0, Width / 3 * 3, Height, B.DC, 0, 0, Width / 3, Height / 3, SRCCOPY);
    State.SetBytesProcessed(State.iterations() * (Width / 3 * 3) * Height * sizeof(std::uint32_t));
}
BENCHMARK(StretchBltTriple792x600)->ArgName("general")->Arg(0)->Arg(1);

// A raster operation no fast path takes: source inverted into the
// destination (SRCINVERT) and the pattern merged with the source (MERGECOPY).
void BitBltOtherRops800x600(benchmark::State& State) {
    TCanvas A(Width, Height), B(Width, Height);
    HBRUSH Brush = CreateSolidBrush(RGB(10, 20, 30));
    HGDIOBJ Old = SelectObject(A.DC, Brush);
    const DWORD Rop = State.range(0) == 0 ? SRCINVERT : MERGECOPY;
    for (auto _ : State)
        BitBlt(A.DC, 0, 0, Width, Height, B.DC, 0, 0, Rop);
    State.SetBytesProcessed(State.iterations() * Bytes);
    SelectObject(A.DC, Old);
    DeleteObject(Brush);
}
BENCHMARK(BitBltOtherRops800x600)->ArgName("mergecopy")->Arg(0)->Arg(1);

void CombineRgnOfEllipses(benchmark::State& State) {
    HRGN A = CreateEllipticRgn(0, 0, 300, 200), B = CreateEllipticRgn(100, 50, 400, 300),
         D = CreateRectRgn(0, 0, 0, 0);
    for (auto _ : State)
        benchmark::DoNotOptimize(CombineRgn(D, A, B, RGN_XOR));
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
    for (auto _ : State)
        DrawTextA(C.DC, "Discrimination pattern 12", -1, &R, DT_SINGLELINE | DT_VCENTER);
    DeleteObject(F);
}
BENCHMARK(DrawTextLine);

} // namespace
