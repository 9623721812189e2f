// The pixel engine under the drawing calls: raster operations, brush
// sampling, pen plotting and lines, all in device coordinates under the
// DC's clip.
#include "platform/win/Gdi.h"

#include "platform/rtl/Assert.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
#include <immintrin.h>
#endif

using namespace WinImpl;

std::uint32_t WinImpl::Rop3(BYTE Code, std::uint32_t P, std::uint32_t S, std::uint32_t D) {
    switch (Code) {
    case 0xCC:
        return S;
    case 0xF0:
        return P;
    case 0xAA:
        return D;
    case 0x55:
        return ~D;
    case 0x33:
        return ~S;
    case 0x88:
        return S & D;
    case 0xEE:
        return S | D;
    case 0x66:
        return S ^ D;
    case 0x5A:
        return P ^ D;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFF;
    default:
        break;
    }
    std::uint32_t R = 0;
    for (int I = 0; I < 8; ++I)
        if (Code & (1 << I)) R |= ((I & 4) ? P : ~P) & ((I & 2) ? S : ~S) & ((I & 1) ? D : ~D);
    return R;
}

namespace {
// The row loops: Op(P, S, D) gives the colour, the alpha byte stays. They
// are inlined into each build of the row dispatch below, so that the wide
// vector build gets wide loops.
#define KELDRO_ROW_INLINE inline __attribute__((always_inline))

// The pattern of a row: one word a pixel, or one word for the whole row (a
// solid brush), which the loops then hold in a register instead of reading.
struct TPatternRow {
    const std::uint32_t* P;
    KELDRO_ROW_INLINE std::uint32_t operator[](int I) const { return P[I]; }
};
struct TSolidRow {
    std::uint32_t P;
    KELDRO_ROW_INLINE std::uint32_t operator[](int) const { return P; }
};

template <class PRow, class Op>
KELDRO_ROW_INLINE void RowLoop(PRow P, const std::uint32_t* S, std::uint32_t* D, int N, Op F) {
    for (int I = 0; I < N; ++I)
        D[I] = (D[I] & 0xFF000000u) | (F(P[I], S[I], D[I]) & 0x00FFFFFFu);
}
template <class PRow, class Op> KELDRO_ROW_INLINE void RowLoopP(PRow P, std::uint32_t* D, int N, Op F) {
    for (int I = 0; I < N; ++I)
        D[I] = (D[I] & 0xFF000000u) | (F(P[I], D[I]) & 0x00FFFFFFu);
}
template <class Op> KELDRO_ROW_INLINE void RowLoopS(const std::uint32_t* S, std::uint32_t* D, int N, Op F) {
    for (int I = 0; I < N; ++I)
        D[I] = (D[I] & 0xFF000000u) | (F(S[I], D[I]) & 0x00FFFFFFu);
}
template <class Op> KELDRO_ROW_INLINE void RowLoopD(std::uint32_t* D, int N, Op F) {
    for (int I = 0; I < N; ++I)
        D[I] = (D[I] & 0xFF000000u) | (F(D[I]) & 0x00FFFFFFu);
}

bool UsesP(BYTE Code) {
    return ((Code >> 4) & 0x0F) != (Code & 0x0F);
}
bool UsesS(BYTE Code) {
    return ((Code >> 2) & 0x33) != (Code & 0x33);
}

// One row of any raster operation; P and S are given where Code uses them.
template <class PRow>
KELDRO_ROW_INLINE void Rop3RowBody(BYTE Code, PRow P, const std::uint32_t* S, std::uint32_t* D, int N) {
    switch (Code) {
    case 0xAA:
        return;
    case 0xCC:
        return RowLoopS(S, D, N, [](std::uint32_t S, std::uint32_t) { return S; });
    case 0xF0:
        return RowLoopP(P, D, N, [](std::uint32_t P, std::uint32_t) { return P; });
    case 0x55:
        return RowLoopD(D, N, [](std::uint32_t D) { return ~D; });
    case 0x33:
        return RowLoopS(S, D, N, [](std::uint32_t S, std::uint32_t) { return ~S; });
    case 0x88:
        return RowLoopS(S, D, N, [](std::uint32_t S, std::uint32_t D) { return S & D; });
    case 0xEE:
        return RowLoopS(S, D, N, [](std::uint32_t S, std::uint32_t D) { return S | D; });
    case 0x66:
        return RowLoopS(S, D, N, [](std::uint32_t S, std::uint32_t D) { return S ^ D; });
    case 0x5A:
        return RowLoopP(P, D, N, [](std::uint32_t P, std::uint32_t D) { return P ^ D; });
    case 0xC0:
        return RowLoop(P, S, D, N, [](std::uint32_t P, std::uint32_t S, std::uint32_t) { return P & S; });
    case 0xBB:
        return RowLoopS(S, D, N, [](std::uint32_t S, std::uint32_t D) { return ~S | D; });
    case 0x44:
        return RowLoopS(S, D, N, [](std::uint32_t S, std::uint32_t D) { return S & ~D; });
    case 0x11:
        return RowLoopS(S, D, N, [](std::uint32_t S, std::uint32_t D) { return ~(S | D); });
    case 0xFB:
        return RowLoop(P, S, D, N, [](std::uint32_t P, std::uint32_t S, std::uint32_t D) { return P | ~S | D; });
    case 0x00:
        return RowLoopD(D, N, [](std::uint32_t) { return 0u; });
    case 0xFF:
        return RowLoopD(D, N, [](std::uint32_t) { return 0xFFFFFFFFu; });
    default:
        break;
    }
    // Any other code: each result bit is the code's bit at the index its
    // three inputs form, picked by masks (one bit of the code each).
    std::uint32_t M[8];
    for (int I = 0; I < 8; ++I)
        M[I] = (Code >> I) & 1 ? 0xFFFFFFFFu : 0u;
    auto Pick = [&M](std::uint32_t P, std::uint32_t S, std::uint32_t D) {
        const std::uint32_t D1 = (D & M[1]) | (~D & M[0]), D3 = (D & M[3]) | (~D & M[2]),
                            D5 = (D & M[5]) | (~D & M[4]), D7 = (D & M[7]) | (~D & M[6]);
        const std::uint32_t S0 = (S & D3) | (~S & D1), S1 = (S & D7) | (~S & D5);
        return (P & S1) | (~P & S0);
    };
    if (UsesP(Code) && UsesS(Code)) return RowLoop(P, S, D, N, Pick);
    if (UsesP(Code)) return RowLoopP(P, D, N, [&](std::uint32_t P, std::uint32_t D) { return Pick(P, 0, D); });
    if (UsesS(Code)) return RowLoopS(S, D, N, [&](std::uint32_t S, std::uint32_t D) { return Pick(0, S, D); });
    RowLoopD(D, N, [&](std::uint32_t D) { return Pick(0, 0, D); });
}

// Out[K] = From[Column[K]], one load each.
KELDRO_ROW_INLINE void PickColumnsBody(std::uint32_t* Out, const std::uint32_t* From, const int* Column,
                                       int N) {
    for (int K = 0; K < N; ++K)
        Out[K] = From[Column[K]];
}

void Rop3RowPlain(BYTE Code, const std::uint32_t* P, const std::uint32_t* S, std::uint32_t* D, int N) {
    Rop3RowBody(Code, TPatternRow{P}, S, D, N);
}
void Rop3RowSolidPlain(BYTE Code, std::uint32_t P, const std::uint32_t* S, std::uint32_t* D, int N) {
    Rop3RowBody(Code, TSolidRow{P}, S, D, N);
}
void PickColumnsPlain(std::uint32_t* Out, const std::uint32_t* From, int, const int* Column, int N) {
    PickColumnsBody(Out, From, Column, N);
}

using TRop3Row = void (*)(BYTE, const std::uint32_t*, const std::uint32_t*, std::uint32_t*, int);
using TRop3RowSolid = void (*)(BYTE, std::uint32_t, const std::uint32_t*, std::uint32_t*, int);
using TPickColumns = void (*)(std::uint32_t*, const std::uint32_t*, int, const int*, int);

// The same words from the wider vector units, where the processor has them.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
__attribute__((target("avx2"))) void Rop3RowWide(BYTE Code, const std::uint32_t* P, const std::uint32_t* S,
                                                 std::uint32_t* D, int N) {
    Rop3RowBody(Code, TPatternRow{P}, S, D, N);
}
__attribute__((target("avx2"))) void Rop3RowSolidWide(BYTE Code, std::uint32_t P, const std::uint32_t* S,
                                                      std::uint32_t* D, int N) {
    Rop3RowBody(Code, TSolidRow{P}, S, D, N);
}
// An enlargement's columns: eight neighbours' columns lie within eight
// consecutive source pixels, so one load and one permutation pick them.
// From holds FromCount readable pixels; Column is non-decreasing in steps
// of at most one.
__attribute__((target("avx2"))) void PickColumnsWide(std::uint32_t* Out, const std::uint32_t* From,
                                                     int FromCount, const int* Column, int N) {
    int K = 0;
    for (; K + 8 <= N && Column[K] + 8 <= FromCount; K += 8) {
        const __m256i Lanes = _mm256_sub_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Column + K)), _mm256_set1_epi32(Column[K]));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(Out + K),
            _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(From + Column[K])), Lanes));
    }
    PickColumnsBody(Out + K, From, Column + K, N - K);
}
// Each of Rows[0, RowCount) takes the colour bytes of From[Column[K]] at
// K < N: a stretch of the columns is picked once, sixteen a step by one
// permutation (columns of an enlargement, as for PickColumnsWide) or one
// load each, then written into each row in turn by byte-masked stores that
// leave the fourth byte alone.
__attribute__((target("avx512f,avx512bw"))) void
CopyColumnsToRowsMasked(std::uint32_t* const* Rows, int RowCount, const std::uint32_t* From, int FromCount,
                        const int* Column, int N, bool Enlarging) {
    constexpr __mmask64 Colour = 0x7777777777777777ull;
    constexpr int Stretch = 512;
    alignas(64) std::uint32_t Picked[Stretch];
    for (int At = 0; At < N; At += Stretch) {
        const int Count = std::min(Stretch, N - At);
        const int* Columns = Column + At;
        int K = 0;
        for (; K + 16 <= Count; K += 16) {
            if (Enlarging && Columns[K] + 16 <= FromCount) {
                const __m512i Lanes =
                    _mm512_sub_epi32(_mm512_loadu_si512(Columns + K), _mm512_set1_epi32(Columns[K]));
                _mm512_store_si512(Picked + K, _mm512_maskz_permutexvar_epi32(
                                                   0xFFFF, Lanes, _mm512_loadu_si512(From + Columns[K])));
            } else {
                PickColumnsBody(Picked + K, From, Columns + K, 16);
            }
        }
        PickColumnsBody(Picked + K, From, Columns + K, Count - K);
        for (int Y = 0; Y < RowCount; ++Y) {
            std::uint32_t* Row = Rows[Y] + At;
            int I = 0;
            for (; I + 16 <= Count; I += 16)
                _mm512_mask_storeu_epi8(Row + I, Colour, _mm512_load_si512(Picked + I));
            for (; I < Count; ++I)
                Row[I] = (Row[I] & 0xFF000000u) | (Picked[I] & 0x00FFFFFFu);
        }
    }
}
// The lanes of one step of WidenToRowsMasked: lane L takes the source pixel
// (Within + L) * Multiplier >> 16 steps on, counted down from lane 15 when
// mirrored.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i
WidenLanes(int Within, __m512i Multiplier, bool Mirrored) {
    const __m512i Iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i Steps = _mm512_maskz_srli_epi32(
        0xFFFF, _mm512_mullo_epi32(_mm512_add_epi32(Iota, _mm512_set1_epi32(Within)), Multiplier), 16);
    return Mirrored ? _mm512_sub_epi32(_mm512_set1_epi32(15), Steps) : Steps;
}
// 65536 / Factor and 2^32 / Factor rounded up, for each factor the widening
// takes: a quotient by multiplication, exact for dividends below 65536 /
// Factor and 2^32 / Factor, where a division would cost a step's time.
struct TWidenReciprocals {
    int Small[MaxWidenFactor + 1] = {};
    std::uint64_t Large[MaxWidenFactor + 1] = {};
    constexpr TWidenReciprocals() {
        for (int F = 1; F <= MaxWidenFactor; ++F) {
            Small[F] = (65536 + F - 1) / F;
            Large[F] = ((std::uint64_t(1) << 32) + F - 1) / F;
        }
    }
};
constexpr TWidenReciprocals WidenReciprocals;

// The pixels from P up to the next 64-byte boundary (P holds whole pixels).
inline int PixelsToLine(const std::uint32_t* P) {
    return static_cast<int>((16 - reinterpret_cast<std::uintptr_t>(P) / sizeof(std::uint32_t) % 16) % 16);
}

// The colour bytes of lanes below Count written at To, the fourth bytes kept.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void
StoreColours(std::uint32_t* To, int Count, __m512i Pixels) {
    constexpr __mmask64 Colour = 0x7777777777777777ull;
    _mm512_mask_storeu_epi8(To, Count == 16 ? Colour : Colour & ((1ull << (4 * Count)) - 1), Pixels);
}

// Count (at most 16) pixels of a widened row at To: a step of
// WidenToRowsMasked starting Within pixels into the source pixel Base steps
// on; At + Direction * Base is where its load begins, Reads the pixels the
// row reads.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void
WidenStep(std::uint32_t* To, int Count, const std::uint32_t* At, std::ptrdiff_t Direction, int Base,
          int Within, int Reads, int Reciprocal, bool Mirrored) {
    const __m512i Lanes = WidenLanes(Within, _mm512_set1_epi32(Reciprocal), Mirrored);
    const std::uint32_t* Load = At + Direction * Base;
    __m512i Pixels;
    if (Base + 16 <= Reads) {
        Pixels = _mm512_loadu_si512(Load);
    } else {
        const int Needed = (((Within + Count - 1) * Reciprocal) >> 16) + 1;
        const unsigned Ones = 0xFFFFu >> (16 - Needed);
        Pixels =
            _mm512_maskz_loadu_epi32(static_cast<__mmask16>(Mirrored ? Ones << (16 - Needed) : Ones), Load);
    }
    StoreColours(To, Count, _mm512_maskz_permutexvar_epi32(0xFFFF, Lanes, Pixels));
}

// Rows widened by a whole factor: pixel K of each row takes the colour bytes
// of the source pixel (Phase + K) / Factor steps from From, to the right
// or, mirrored, to the left. The first row is written sixteen pixels a
// step: the few source pixels a step needs are loaded once and spread over
// the sixteen lanes by one permutation; the others copy the finished row,
// still in the nearest cache, a row at a time (one stream of stores at a
// time runs faster than several). Every store is byte-masked and leaves
// the fourth byte alone, and each row's first step ends at a 64-byte
// boundary, so that the whole steps after it store one cache line each (a
// store across two lines costs nearly two). Only the source pixels the row
// needs are read: a step near the row's end loads through a mask. Lane L
// of a step that starts Within pixels into its first source pixel takes
// the source pixel (Within + L) / Factor steps on, the quotient taken by a
// multiplication (exact for the small numbers here), since a division per
// step, or a table of lanes made for every call, costs more than the step.
__attribute__((target("avx512f,avx512bw"))) void WidenToRowsMasked(std::uint32_t* const* Rows, int RowCount,
                                                                   const std::uint32_t* From, int Phase,
                                                                   int Factor, int N, bool Mirrored) {
    if (RowCount <= 0 || N <= 0) return;
    const int Reciprocal = WidenReciprocals.Small[Factor];
    const std::uint64_t Wide = WidenReciprocals.Large[Factor];
    // Value / Factor for the values here (below 2^32 / Factor).
    auto Over = [Wide](int Value) {
        return static_cast<int>(static_cast<std::uint64_t>(Value) * Wide >> 32);
    };
    // The pixels the whole row reads, and where each step's load begins.
    const int Reads = Over(Phase + N - 1) + 1;
    const std::ptrdiff_t Direction = Mirrored ? -1 : 1;
    const std::uint32_t* At = Mirrored ? From - 15 : From;
    std::uint32_t* const First = Rows[0];
    const int Advance = 16 / Factor, Carry = 16 % Factor;
    int Base = 0, Within = Phase, K = std::min(N, PixelsToLine(First));
    if (K > 0) {
        WidenStep(First, K, At, Direction, Base, Within, Reads, Reciprocal, Mirrored);
        Base = Over(Phase + K);
        Within = Phase + K - Base * Factor;
    }
    if (Carry == 0) {
        // The same lanes at every step: the steps that read within the row
        // run without the bookkeeping.
        const __m512i Lanes = WidenLanes(Within, _mm512_set1_epi32(Reciprocal), Mirrored);
        const std::ptrdiff_t Stride = Direction * Advance;
        const std::uint32_t* Load = At + Direction * Base;
        for (; K + 16 <= N && Base + 16 <= Reads; K += 16, Base += Advance, Load += Stride)
            StoreColours(First + K, 16,
                         _mm512_maskz_permutexvar_epi32(0xFFFF, Lanes, _mm512_loadu_si512(Load)));
    }
    for (; K + 16 <= N; K += 16) {
        WidenStep(First + K, 16, At, Direction, Base, Within, Reads, Reciprocal, Mirrored);
        Base += Advance;
        Within += Carry;
        if (Within >= Factor) Within -= Factor, ++Base;
    }
    if (K < N) WidenStep(First + K, N - K, At, Direction, Base, Within, Reads, Reciprocal, Mirrored);
    for (int Y = 1; Y < RowCount; ++Y) {
        std::uint32_t* const Row = Rows[Y];
        int I = std::min(N, PixelsToLine(Row));
        if (I > 0)
            StoreColours(Row, I, _mm512_maskz_loadu_epi32(static_cast<__mmask16>((1u << I) - 1), First));
        for (; I + 16 <= N; I += 16)
            StoreColours(Row + I, 16, _mm512_loadu_si512(First + I));
        if (I < N)
            StoreColours(Row + I, N - I,
                         _mm512_maskz_loadu_epi32(static_cast<__mmask16>((1u << (N - I)) - 1), First + I));
    }
}
const bool HasMaskedStores =
    (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"));
TRop3Row Rop3RowBest() {
    return GdiWideRows() ? Rop3RowWide : Rop3RowPlain;
}
TRop3RowSolid Rop3RowSolidBest() {
    return GdiWideRows() ? Rop3RowSolidWide : Rop3RowSolidPlain;
}
TPickColumns EnlargingPickBest() {
    return GdiWideRows() ? PickColumnsWide : PickColumnsPlain;
}
#else
TRop3Row Rop3RowBest() {
    return Rop3RowPlain;
}
TRop3RowSolid Rop3RowSolidBest() {
    return Rop3RowSolidPlain;
}
TPickColumns EnlargingPickBest() {
    return PickColumnsPlain;
}
#endif
} // namespace

namespace {
// Asked once at load, not at every row.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
const bool HasWideRows = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#else
const bool HasWideRows = false;
#endif
bool WideRowsOn = true;
} // namespace

void WinImpl::SetGdiWideRows(bool On) {
    WideRowsOn = On;
}

bool WinImpl::GdiWideRows() {
    return HasWideRows && WideRowsOn;
}

void WinImpl::Rop3Row(BYTE Code, const std::uint32_t* P, const std::uint32_t* S, std::uint32_t* D, int N) {
    if ((!P && UsesP(Code)) || (!S && UsesS(Code))) {
        const std::vector<std::uint32_t> Zero(static_cast<std::size_t>(std::max(N, 0)), 0);
        return Rop3Row(Code, P ? P : Zero.data(), S ? S : Zero.data(), D, N);
    }
    Rop3RowBest()(Code, P, S, D, N);
}

void WinImpl::Rop3RowSolid(BYTE Code, std::uint32_t P, const std::uint32_t* S, std::uint32_t* D, int N) {
    if (!S && UsesS(Code)) {
        const std::vector<std::uint32_t> Zero(static_cast<std::size_t>(std::max(N, 0)), 0);
        return Rop3RowSolid(Code, P, Zero.data(), D, N);
    }
    Rop3RowSolidBest()(Code, P, S, D, N);
}

bool WinImpl::CopiesColumnsToRows() {
#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
    return GdiWideRows() && HasMaskedStores;
#else
    return false;
#endif
}

void WinImpl::CopyColumnsToRows(std::uint32_t* const* Rows, int RowCount, const std::uint32_t* From,
                                int FromCount, const int* Column, int N, bool Enlarging) {
    KELDRO_ASSERT(CopiesColumnsToRows());
#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
    CopyColumnsToRowsMasked(Rows, RowCount, From, FromCount, Column, N, Enlarging);
#else
    (void)Rows, (void)RowCount, (void)From, (void)FromCount, (void)Column, (void)N, (void)Enlarging;
#endif
}

bool WinImpl::WidensToRows() {
    return CopiesColumnsToRows();
}

void WinImpl::WidenToRows(std::uint32_t* const* Rows, int RowCount, const std::uint32_t* From, int Phase,
                          int Factor, int N, bool Mirrored) {
    KELDRO_ASSERT(WidensToRows() && Factor >= 1 && Factor <= MaxWidenFactor && Phase >= 0 && Phase < Factor);
#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
    WidenToRowsMasked(Rows, RowCount, From, Phase, Factor, N, Mirrored);
#else
    (void)Rows, (void)RowCount, (void)From, (void)Phase, (void)Factor, (void)N, (void)Mirrored;
#endif
}

void WinImpl::PickColumns(std::uint32_t* Out, const std::uint32_t* From, int FromCount, const int* Column,
                          int N, bool Enlarging) {
    if (Enlarging) return EnlargingPickBest()(Out, From, FromCount, Column, N);
    PickColumnsPlain(Out, From, FromCount, Column, N);
}

std::uint32_t WinImpl::Rop2Apply(int Mode, std::uint32_t P, std::uint32_t D) {
    if (Mode == R2_COPYPEN) return P;
    int Code = std::clamp(Mode, 1, 16) - 1;
    std::uint32_t R = 0;
    for (int I = 0; I < 4; ++I)
        if (Code & (1 << I)) R |= ((I & 2) ? P : ~P) & ((I & 1) ? D : ~D);
    return R;
}

COLORREF WinImpl::ResolveColor(COLORREF C) {
    if (C & 0x80000000u) return GetSysColor(static_cast<int>(C & 0xFF));
    return C & 0x00FFFFFF;
}

const TRegionData& WinImpl::EffectiveClip(const TDCObject& DC) {
    if (!DC.State.ClipRgn) return DC.VisRgn;
    // Every drawing call asks, mostly under the clip the last one had: the
    // answer is kept with the regions it came from and made again only
    // when either differs.
    TDCObject::TClipCache& C = DC.ClipCache;
    if (!C.Valid || !(C.Vis == DC.VisRgn) || !(C.Clip == *DC.State.ClipRgn)) {
        C.Valid = false;
        C.Result = DC.VisRgn.Intersect(*DC.State.ClipRgn);
        C.Vis = DC.VisRgn;
        C.Clip = *DC.State.ClipRgn;
        C.Valid = true;
    }
    return C.Result;
}

TPoint WinImpl::ToDevice(const TDCObject& DC, int X, int Y) {
    return {X - DC.State.WindowOrg.X + DC.State.ViewportOrg.X,
            Y - DC.State.WindowOrg.Y + DC.State.ViewportOrg.Y};
}

TRect WinImpl::ToDevice(const TDCObject& DC, const TRect& R) {
    TPoint A = ToDevice(DC, R.Left, R.Top), B = ToDevice(DC, R.Right, R.Bottom);
    return {A.X, A.Y, B.X, B.Y};
}

TRect WinImpl::Normalized(TRect R) {
    if (R.Left > R.Right) std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom) std::swap(R.Top, R.Bottom);
    return R;
}

namespace {
const BYTE HatchPatterns[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // \ (forward diagonal, top-left to bottom-right)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // /
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

} // namespace

WinImpl::TBrushSampler::TBrushSampler(const TDCObject& DC, const TBrushObject* B) : Brush(B) {
    Org = DC.State.BrushOrg;
    Opaque = DC.State.BkMode == OPAQUE;
    if (!B) return;
    COLORREF C = B->SysColorIndex >= 0 ? GetSysColor(B->SysColorIndex) : ResolveColor(B->Color);
    Solid = ColorToPixel(C);
    Fore = ColorToPixel(ResolveColor(DC.State.TextColor));
    Back = ColorToPixel(ResolveColor(DC.State.BkColor));
}

bool WinImpl::TBrushSampler::At(int X, int Y, std::uint32_t& Out) const {
    if (!Brush) return false;
    switch (Brush->Style) {
    case BS_SOLID:
        Out = Solid;
        return true;
    case BS_HATCHED: {
        int PX = ((X - Org.X) % 8 + 8) % 8, PY = ((Y - Org.Y) % 8 + 8) % 8;
        int H = std::clamp(Brush->Hatch, 0, 5);
        if (HatchPatterns[H][PY] & (0x80 >> PX)) {
            Out = Solid;
            return true;
        }
        if (!Opaque) return false;
        Out = Back;
        return true;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN: {
        const TSurface& S = *Brush->Pattern;
        if (S.Width <= 0 || S.Height <= 0) return false;
        int PX = ((X - Org.X) % S.Width + S.Width) % S.Width;
        int PY = ((Y - Org.Y) % S.Height + S.Height) % S.Height;
        std::uint32_t V = S.Row(PY)[PX];
        if (Brush->PatternMono) V = IsMonoWhite(V) ? Back : Fore;
        Out = V;
        return true;
    }
    default:
        return false;
    }
}

// Applies a ternary raster operation with pattern and destination (no
// source) over Region (device coordinates) under the DC's clip, a row at a
// time; only a brush that varies from pixel to pixel is sampled per pixel.
void WinImpl::PatternOp(TDCObject& DC, const TRegionData& Region, const TBrushObject* Brush, BYTE Code) {
    if (!DC.Target || FastPatternOp(DC, Region, Brush, Code)) return;
    const TRegionData Area = Region.Intersect(EffectiveClip(DC));
    NoteDrawn(DC, Area.GetBox());
    const TBrushSampler Sampler(DC, Brush);
    const bool UsesPattern = UsesP(Code);
    const bool Constant = !UsesPattern || (Brush && Brush->Style == BS_SOLID);
    const TRect Surface{-DC.Origin.X, -DC.Origin.Y, DC.Target->Width - DC.Origin.X,
                        DC.Target->Height - DC.Origin.Y};
    // The rectangles of one band (same top and bottom) are drawn row by row
    // together, so that the surface is walked once from top to bottom.
    const std::vector<TRect>& Rects = Area.GetRects();
    for (std::size_t First = 0, Last = 0; First < Rects.size(); First = Last) {
        Last = First + 1;
        while (Last < Rects.size() && Rects[Last].Top == Rects[First].Top &&
               Rects[Last].Bottom == Rects[First].Bottom)
            ++Last;
        const LONG Top = std::max(Rects[First].Top, Surface.Top),
                   Bottom = std::min(Rects[First].Bottom, Surface.Bottom);
        for (int Y = Top; Y < Bottom; ++Y)
            for (std::size_t I = First; I < Last; ++I) {
                const LONG Left = std::max(Rects[I].Left, Surface.Left),
                           Right = std::min(Rects[I].Right, Surface.Right);
                if (Left >= Right) continue;
                const int N = Right - Left;
                std::uint32_t* Row = DC.Target->Row(Y + DC.Origin.Y) + (Left + DC.Origin.X);
                if (Constant) {
                    Rop3RowSolid(Code, Sampler.Solid, nullptr, Row, N);
                } else {
                    for (int X = Left; X < Right; ++X) {
                        std::uint32_t P = 0;
                        if (!Sampler.At(X, Y, P)) continue;
                        std::uint32_t& Px = Row[X - Left];
                        Store(Px, Rop3(Code, P, 0, Px));
                    }
                }
                // A monochrome bitmap holds black and white only.
                if (DC.BitsPixel == 1)
                    for (int K = 0; K < N; ++K)
                        Store(Row[K], (Row[K] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0);
            }
    }
}

WinImpl::TPlotter::TPlotter(TDCObject& ADC, COLORREF C)
    : DC(ADC), Clip(EffectiveClip(ADC)), Color(ColorToPixel(C)), Mode(ADC.State.Rop2) {
    if (DC.BitsPixel == 1) Color = (Color & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
}

void WinImpl::TPlotter::Plot(int X, int Y, std::uint32_t C) {
    if (!DC.Target || !Clip.Contains(X, Y)) return;
    int SX = X + DC.Origin.X, SY = Y + DC.Origin.Y;
    if (!DC.Target->Inside(SX, SY)) return;
    NoteDrawn(DC, X, Y);
    std::uint32_t& Px = DC.Target->Row(SY)[SX];
    Store(Px, Rop2Apply(Mode, C, Px));
}

namespace {
// Dash patterns of cosmetic pens, in pixels on / off.
const std::vector<int>& DashPattern(UINT Style) {
    static const std::vector<int> None;
    static const std::vector<int> Dash{18, 6};
    static const std::vector<int> Dot{3, 3};
    static const std::vector<int> DashDot{9, 6, 3, 6};
    static const std::vector<int> DashDotDot{9, 3, 3, 3, 3, 3};
    static const std::vector<int> Alternate{1, 1};
    switch (Style) {
    case PS_DASH:
        return Dash;
    case PS_DOT:
        return Dot;
    case PS_DASHDOT:
        return DashDot;
    case PS_DASHDOTDOT:
        return DashDotDot;
    case PS_ALTERNATE:
        return Alternate;
    default:
        return None;
    }
}

} // namespace

void WinImpl::DrawLine(TDCObject& DC, TPoint A, TPoint B, int& DashPos) {
    TPenObject* Pen = PenOf(DC.State.Pen);
    if (!Pen || Pen->BaseStyle() == PS_NULL) return;
    TPlotter Plotter(DC, ResolveColor(Pen->Color));
    const std::vector<int>& Pattern = Pen->Width <= 1 ? DashPattern(Pen->BaseStyle()) : DashPattern(PS_SOLID);
    int PatternLen = 0;
    for (int V : Pattern)
        PatternLen += V;
    std::uint32_t Back = ColorToPixel(ResolveColor(DC.State.BkColor));
    bool OpaqueGaps = DC.State.BkMode == OPAQUE;
    int W = std::max(1, Pen->Width);
    const TRect Box = Plotter.Clip.GetBox();
    auto Dash = [&](Int64 Step) {
        if (PatternLen == 0) return true;
        int P = int((DashPos + Step) % PatternLen), I = 0;
        while (P >= Pattern[I])
            P -= Pattern[I++];
        return (I % 2) == 0;
    };
    auto PlotSquare = [&](int X, int Y, bool On) {
        if (!On && !OpaqueGaps) return;
        std::uint32_t C = On ? Plotter.Color : Back;
        if (W == 1)
            Plotter.Plot(X, Y, C);
        else
            for (int PY = std::max(Y - W / 2, Box.Top); PY < std::min(Y - W / 2 + W, Box.Bottom); ++PY)
                for (int PX = std::max(X - W / 2, Box.Left); PX < std::min(X - W / 2 + W, Box.Right); ++PX)
                    Plotter.Plot(PX, PY, C);
    };
    if (A.X == B.X || A.Y == B.Y) {
        // Straight across or down (frames): only the steps whose pen square
        // meets the clip box are walked, however long the line is; the dash
        // still advances by every step.
        const bool Across = A.Y == B.Y;
        const Int64 From = Across ? A.X : A.Y, To = Across ? B.X : B.Y, Fixed = Across ? A.Y : A.X;
        const Int64 Steps = From < To ? To - From : From - To, Dir = From < To ? 1 : -1;
        const Int64 FixedLo = Across ? Box.Top : Box.Left, FixedHi = Across ? Box.Bottom : Box.Right;
        if (W > 1) {
            // A wide pen is solid, and its squares along a straight line
            // make one rectangle: each pixel is drawn once (a mix mode such
            // as NOT or XOR changes it once), however wide the pen.
            if (Steps > 0) {
                const Int64 Near = Dir > 0 ? From : From - (Steps - 1),
                            Far = Dir > 0 ? From + (Steps - 1) : From;
                const Int64 ALo = std::max<Int64>(Near - W / 2, Across ? Box.Left : Box.Top);
                const Int64 AHi = std::min<Int64>(Far - W / 2 + W, Across ? Box.Right : Box.Bottom);
                const Int64 CLo = std::max<Int64>(Fixed - W / 2, FixedLo);
                const Int64 CHi = std::min<Int64>(Fixed - W / 2 + W, FixedHi);
                for (Int64 C = CLo; C < CHi; ++C)
                    for (Int64 L = ALo; L < AHi; ++L)
                        Plotter.Plot(int(Across ? L : C), int(Across ? C : L), Plotter.Color);
            }
            return;
        }
        const Int64 Lo = (Across ? Box.Left : Box.Top) - W + W / 2 + 1,
                    Hi = (Across ? Box.Right : Box.Bottom) + W / 2 - 1;
        if (Fixed - W / 2 < FixedHi && Fixed - W / 2 + W > FixedLo && Lo <= Hi) {
            Int64 First = Dir > 0 ? Lo - From : From - Hi, Last = Dir > 0 ? Hi - From : From - Lo;
            First = std::max<Int64>(First, 0);
            Last = std::min<Int64>(Last, Steps - 1);
            for (Int64 I = First; I <= Last; ++I) {
                const int At = int(From + Dir * I);
                PlotSquare(Across ? At : int(Fixed), Across ? int(Fixed) : At, Dash(I));
            }
        }
        if (PatternLen > 0) DashPos = int((DashPos + Steps) % PatternLen);
        return;
    }
    int DX = std::abs(B.X - A.X), DY = -std::abs(B.Y - A.Y);
    int SX = A.X < B.X ? 1 : -1, SY = A.Y < B.Y ? 1 : -1;
    int Err = DX + DY;
    int X = A.X, Y = A.Y;
    while (!(X == B.X && Y == B.Y)) {
        bool On = true;
        if (PatternLen > 0) {
            int P = DashPos % PatternLen, I = 0;
            while (P >= Pattern[I])
                P -= Pattern[I++];
            On = (I % 2) == 0;
            ++DashPos;
        }
        // Steps whose pen square misses the clip box only advance the dash.
        const bool Visible = X - W / 2 < Box.Right && X - W / 2 + W > Box.Left && Y - W / 2 < Box.Bottom &&
                             Y - W / 2 + W > Box.Top;
        if (Visible && (On || OpaqueGaps)) {
            std::uint32_t C = On ? Plotter.Color : Back;
            if (W == 1)
                Plotter.Plot(X, Y, C);
            else
                for (int PY = std::max(Y - W / 2, Box.Top); PY < std::min(Y - W / 2 + W, Box.Bottom); ++PY)
                    for (int PX = std::max(X - W / 2, Box.Left); PX < std::min(X - W / 2 + W, Box.Right); ++PX)
                        Plotter.Plot(PX, PY, C);
        }
        int E2 = 2 * Err;
        if (E2 >= DY) {
            Err += DY;
            X += SX;
        }
        if (E2 <= DX) {
            Err += DX;
            Y += SY;
        }
    }
}

// Fills Area with the pen colour under the DC's mix mode (outlines of
// closed shapes).
void WinImpl::FillWithPen(TDCObject& DC, const TRegionData& Area) {
    TPenObject* Pen = PenOf(DC.State.Pen);
    if (!Pen || Pen->BaseStyle() == PS_NULL) return;
    TPlotter Plotter(DC, ResolveColor(Pen->Color));
    TRegionData Clipped = Area.Intersect(Plotter.Clip);
    for (const TRect& R : Clipped.GetRects())
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                Plotter.Plot(X, Y);
}

int WinImpl::PenWidth(const TDCObject& DC) {
    TPenObject* Pen = PenOf(DC.State.Pen);
    if (!Pen || Pen->BaseStyle() == PS_NULL) return 0;
    return std::max(1, Pen->Width);
}

TBrushObject* WinImpl::CurrentBrush(const TDCObject& DC) {
    return BrushOf(DC.State.Brush);
}
