// Pixel buffers. Below the size from which the C library maps every block
// afresh, a buffer comes from the heap, where one freed before it is used
// again without a page fault; a larger one is placed on large-page
// boundaries and asks for large pages, so that a picture of tens of
// megabytes comes in through a few dozen page faults instead of thousands.
// (Asking for large pages below that size made every 4 MB picture fresh
// memory to fault in and clear: ten times the cost of filling it.)
#include "platform/win/Surface.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
#include <immintrin.h>
#endif

namespace {
constexpr std::size_t LargePage = std::size_t(2) << 20;
// The C library's largest threshold for serving a block from the heap.
constexpr std::size_t AlwaysMapped = std::size_t(32) << 20;
} // namespace

void TSurface::TFreePixels::operator()(std::uint32_t* Pixels) const noexcept {
    std::free(Pixels);
}

TSurface::TPixels TSurface::NewZeroedPixels(std::size_t Count) {
    void* Memory = std::calloc(Count, sizeof(std::uint32_t));
    if (!Memory) throw std::bad_alloc();
    return TPixels(static_cast<std::uint32_t*>(Memory));
}

TSurface::TPixels TSurface::NewPixels(std::size_t Count) {
    const std::size_t Bytes = Count * sizeof(std::uint32_t);
    void* Memory = nullptr;
    if (Bytes >= AlwaysMapped) {
        const std::size_t Rounded = (Bytes + LargePage - 1) / LargePage * LargePage;
        Memory = std::aligned_alloc(LargePage, Rounded);
        // Only advice: without large pages the memory is as good.
        if (Memory) ::madvise(Memory, Rounded, MADV_HUGEPAGE);
    } else {
        Memory = std::malloc(Bytes);
    }
    if (!Memory) throw std::bad_alloc();
    return TPixels(static_cast<std::uint32_t*>(Memory));
}

namespace {

// Eight pixels a step: one load of their indexes, eight independent table loads.
void ExpandPlain(std::uint32_t* Dst, const std::uint8_t* Src, int N, const std::uint32_t* Lut) {
    int X = 0;
    for (; X + 8 <= N; X += 8) {
        std::uint64_t I;
        std::memcpy(&I, Src + X, sizeof I);
        for (int K = 0; K < 8; ++K)
            Dst[X + K] = Lut[(I >> (8 * K)) & 0xFF];
    }
    for (; X < N; ++X)
        Dst[X] = Lut[Src[X]];
}

#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
#define KELDRO_INDEX_ROW_WIDE 1
// The same eight table words gathered by inserts into two vector halves and
// stored at once: fewer stores than one a pixel, and faster here than the
// processor's own gather.
__attribute__((target("avx2"))) void ExpandWide(std::uint32_t* Dst, const std::uint8_t* Src, int N,
                                                const std::uint32_t* Lut) {
    int X = 0;
    for (; X + 8 <= N; X += 8) {
        std::uint64_t I;
        std::memcpy(&I, Src + X, sizeof I);
        __m128i Low = _mm_cvtsi32_si128(static_cast<int>(Lut[I & 0xFF]));
        Low = _mm_insert_epi32(Low, static_cast<int>(Lut[(I >> 8) & 0xFF]), 1);
        Low = _mm_insert_epi32(Low, static_cast<int>(Lut[(I >> 16) & 0xFF]), 2);
        Low = _mm_insert_epi32(Low, static_cast<int>(Lut[(I >> 24) & 0xFF]), 3);
        __m128i High = _mm_cvtsi32_si128(static_cast<int>(Lut[(I >> 32) & 0xFF]));
        High = _mm_insert_epi32(High, static_cast<int>(Lut[(I >> 40) & 0xFF]), 1);
        High = _mm_insert_epi32(High, static_cast<int>(Lut[(I >> 48) & 0xFF]), 2);
        High = _mm_insert_epi32(High, static_cast<int>(Lut[I >> 56]), 3);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Dst + X), _mm256_set_m128i(High, Low));
    }
    ExpandPlain(Dst + X, Src + X, N - X, Lut);
}

// Sixty-four pixels a step with byte permutes: each byte of the table words
// is a 256-byte table of its own (four registers), looked up for 64 indexes
// by two permutes over 128 bytes and a blend on the index's high bit; the
// four byte planes are then interleaved into words and the 128-bit lanes
// put back in pixel order.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void ExpandPermute(std::uint32_t* Dst, const std::uint8_t* Src,
                                                                          int N, const std::uint8_t (*Planes)[256]) {
    __m512i T[4][4];
    for (int P = 0; P < 4; ++P)
        for (int Q = 0; Q < 4; ++Q)
            T[P][Q] = _mm512_loadu_si512(Planes[P] + 64 * Q);
    // Lanes 0 and 1 (2 and 3) of two registers; lanes 0 and 2 (1 and 3) of two.
    const __m512i FrontLanes = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i BackLanes = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    const __m512i EvenLanes = _mm512_setr_epi64(0, 1, 4, 5, 8, 9, 12, 13);
    const __m512i OddLanes = _mm512_setr_epi64(2, 3, 6, 7, 10, 11, 14, 15);
    int X = 0;
    for (; X + 64 <= N; X += 64) {
        const __m512i Index = _mm512_loadu_si512(Src + X);
        const __mmask64 High = _mm512_movepi8_mask(Index);
        __m512i B[4];
        for (int P = 0; P < 4; ++P)
            B[P] = _mm512_mask_blend_epi8(High, _mm512_permutex2var_epi8(T[P][0], Index, T[P][1]),
                                          _mm512_permutex2var_epi8(T[P][2], Index, T[P][3]));
        const __m512i Lo01 = _mm512_unpacklo_epi8(B[0], B[1]), Hi01 = _mm512_unpackhi_epi8(B[0], B[1]);
        const __m512i Lo23 = _mm512_unpacklo_epi8(B[2], B[3]), Hi23 = _mm512_unpackhi_epi8(B[2], B[3]);
        // Each lane L of W[k] holds pixels 16 L + 4 k .. 16 L + 4 k + 3.
        const __m512i W0 = _mm512_unpacklo_epi16(Lo01, Lo23), W1 = _mm512_unpackhi_epi16(Lo01, Lo23);
        const __m512i W2 = _mm512_unpacklo_epi16(Hi01, Hi23), W3 = _mm512_unpackhi_epi16(Hi01, Hi23);
        const __m512i A0 = _mm512_permutex2var_epi64(W0, FrontLanes, W1);
        const __m512i A1 = _mm512_permutex2var_epi64(W2, FrontLanes, W3);
        const __m512i A2 = _mm512_permutex2var_epi64(W0, BackLanes, W1);
        const __m512i A3 = _mm512_permutex2var_epi64(W2, BackLanes, W3);
        _mm512_storeu_si512(Dst + X, _mm512_permutex2var_epi64(A0, EvenLanes, A1));
        _mm512_storeu_si512(Dst + X + 16, _mm512_permutex2var_epi64(A0, OddLanes, A1));
        _mm512_storeu_si512(Dst + X + 32, _mm512_permutex2var_epi64(A2, EvenLanes, A3));
        _mm512_storeu_si512(Dst + X + 48, _mm512_permutex2var_epi64(A2, OddLanes, A3));
    }
}
#endif

} // namespace

TIndexRowExpander::TIndexRowExpander(const std::uint32_t* Lut) {
    std::memcpy(FLut, Lut, sizeof FLut);
#ifdef KELDRO_INDEX_ROW_WIDE
    static const bool Wide = __builtin_cpu_supports("avx2");
    static const bool Permute = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
    FWay = Permute ? 2 : Wide ? 1 : 0;
    if (FWay == 2)
        for (int I = 0; I < 256; ++I)
            for (int P = 0; P < 4; ++P)
                FPlanes[P][I] = static_cast<std::uint8_t>(FLut[I] >> (8 * P));
#endif
}

void TIndexRowExpander::operator()(std::uint32_t* Dst, const std::uint8_t* Src, int N) const {
#ifdef KELDRO_INDEX_ROW_WIDE
    if (FWay == 2 && N >= 64) {
        ExpandPermute(Dst, Src, N, FPlanes);
        const int Done = N / 64 * 64;
        Dst += Done, Src += Done, N -= Done;
    }
    if (FWay >= 1) return ExpandWide(Dst, Src, N, FLut);
#endif
    ExpandPlain(Dst, Src, N, FLut);
}
