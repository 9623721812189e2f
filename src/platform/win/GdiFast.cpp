// Fast paths of the fills and copies that painting repeats most: a solid
// fill and a plain copy onto a colour surface under no clip or a
// rectangular one. They work a row at a time over one rectangle instead of
// pixel by pixel over a region, and leave every other case (patterns,
// other raster operations, monochrome surfaces, clips of several
// rectangles) to the general path in GdiRaster.cpp and GdiBlt.cpp.
#include "platform/win/Gdi.h"

#include "platform/win/WinInternal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

using namespace WinImpl;

namespace {

std::atomic<bool> FastOn{true};
std::atomic<unsigned long> FastCalls{0};

bool IsEmptyRect(const TRect& R) {
    return R.Left >= R.Right || R.Top >= R.Bottom;
}

TRect Meet(const TRect& A, const TRect& B) {
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

// A region of at most one rectangle as that rectangle (empty for none).
bool AsRect(const TRegionData& Region, TRect& Out) {
    const std::vector<TRect>& Rects = Region.GetRects();
    if (Rects.size() > 1) return false;
    Out = Rects.empty() ? TRect{} : Rects.front();
    return true;
}

// The DC's effective clip as one rectangle; false when it takes more.
bool RectClip(const TDCObject& DC, TRect& Out) {
    if (!AsRect(DC.VisRgn, Out)) return false;
    if (!DC.State.ClipRgn) return true;
    TRect App;
    if (!AsRect(*DC.State.ClipRgn, App)) return false;
    Out = Meet(Out, App);
    return true;
}

// The DC's surface in device coordinates.
TRect SurfaceRect(const TDCObject& DC) {
    return {-DC.Origin.X, -DC.Origin.Y, DC.Target->Width - DC.Origin.X, DC.Target->Height - DC.Origin.Y};
}

// The row loops are built for the wider vector units too where the compiler
// and loader can pick per processor; the results are the same words.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__gnu_linux__)
#define KELDRO_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#define KELDRO_WIDE_GATHER 1
#include <immintrin.h>
#else
#define KELDRO_ROW_LOOP
#define KELDRO_WIDE_GATHER 0
#endif

// Colour bits from Value, alpha kept (as Store does, a row at a time).
KELDRO_ROW_LOOP void FillRow(std::uint32_t* Row, int Count, std::uint32_t Value) {
    Value &= 0x00FFFFFFu;
    for (int I = 0; I < Count; ++I)
        Row[I] = (Row[I] & 0xFF000000u) | Value;
}

KELDRO_ROW_LOOP void CopyRow(std::uint32_t* Row, const std::uint32_t* From, int Count) {
    for (int I = 0; I < Count; ++I)
        Row[I] = (Row[I] & 0xFF000000u) | (From[I] & 0x00FFFFFFu);
}

// The same from the last pixel back, for a span moved right within its row.
KELDRO_ROW_LOOP void CopyRowBackward(std::uint32_t* Row, const std::uint32_t* From, int Count) {
    for (int I = Count - 1; I >= 0; --I)
        Row[I] = (Row[I] & 0xFF000000u) | (From[I] & 0x00FFFFFFu);
}

// Row[K] takes the colour of From[Column[K]] (scalar: vector gathers are
// slower than loads on many processors).
void GatherRow(std::uint32_t* Row, const std::uint32_t* From, const int* Column, int Count) {
    for (int K = 0; K < Count; ++K)
        Row[K] = (Row[K] & 0xFF000000u) | (From[Column[K]] & 0x00FFFFFFu);
}

#if KELDRO_WIDE_GATHER
// The same for an enlargement, eight pixels at a time: there the columns of
// eight neighbours lie within eight consecutive source pixels, so one load
// and one permutation pick them. From holds FromCount readable pixels.
// Requires: Column non-decreasing in steps of at most one.
__attribute__((target("avx2"))) void EnlargeRowWide(std::uint32_t* Row, const std::uint32_t* From,
                                                    int FromCount, const int* Column, int Count) {
    const __m256i Alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i Colour = _mm256_set1_epi32(0x00FFFFFF);
    int K = 0;
    for (; K + 8 <= Count && Column[K] + 8 <= FromCount; K += 8) {
        const __m256i Lanes = _mm256_sub_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Column + K)), _mm256_set1_epi32(Column[K]));
        const __m256i Picked = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(From + Column[K])), Lanes);
        const __m256i Kept =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(Row + K)), Alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Row + K),
                            _mm256_or_si256(Kept, _mm256_and_si256(Picked, Colour)));
    }
    GatherRow(Row + K, From, Column + K, Count - K);
}
#endif

// Row[K] takes the colour of From[Column[K]]; Enlarging: as for
// EnlargeRowWide.
void StretchRow(std::uint32_t* Row, const std::uint32_t* From, int FromCount, const int* Column, int Count,
                bool Enlarging) {
#if KELDRO_WIDE_GATHER
    if (Enlarging && GdiWideRows()) return EnlargeRowWide(Row, From, FromCount, Column, Count);
#else
    (void)FromCount;
    (void)Enlarging;
#endif
    GatherRow(Row, From, Column, Count);
}

} // namespace

void WinImpl::SetGdiFastPaths(bool On) {
    FastOn = On;
}

unsigned long WinImpl::GdiFastPathCalls() {
    return FastCalls;
}

bool WinImpl::FastPatternOp(TDCObject& DC, const TRegionData& Region, const TBrushObject* Brush, BYTE Code) {
    if (!FastOn || DC.BitsPixel == 1) return false;
    std::uint32_t Value = 0;
    if (Code == 0x00)
        Value = 0;
    else if (Code == 0xFF)
        Value = 0xFFFFFF;
    else if (Code == 0xF0 && Brush && Brush->Style == BS_SOLID)
        Value = TBrushSampler(DC, Brush).Solid;
    else
        return false;
    TRect Area, Clip;
    if (!AsRect(Region, Area) || !RectClip(DC, Clip)) return false;
    ++FastCalls;
    Area = Meet(Meet(Area, Clip), SurfaceRect(DC));
    if (IsEmptyRect(Area)) return true;
    NoteDrawn(DC, Area);
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
        FillRow(DC.Target->Row(Y + DC.Origin.Y) + (Area.Left + DC.Origin.X), Area.Width(), Value);
    return true;
}

bool WinImpl::FastStretchBlt(TDCObject& D, const TDCObject& S, const TBltGeometry& G, BYTE Code) {
    if (!FastOn || Code != 0xCC || D.BitsPixel == 1 || S.BitsPixel == 1) return false;
    TRect Clip, SourceVis;
    if (!RectClip(D, Clip) || !AsRect(S.VisRgn, SourceVis)) return false;
    ++FastCalls;
    // The source pixels that can be read, as columns and rows of the block.
    TRect Readable = Meet(SourceVis, SurfaceRect(S));
    Readable = Meet(
        {Readable.Left - G.SO.X, Readable.Top - G.SO.Y, Readable.Right - G.SO.X, Readable.Bottom - G.SO.Y},
        {0, 0, G.SW, G.SH});
    TRect Area = Meet(Meet({G.DO.X, G.DO.Y, G.DO.X + G.DW, G.DO.Y + G.DH}, Clip), SurfaceRect(D));
    if (IsEmptyRect(Area) || IsEmptyRect(Readable)) return true;
    NoteDrawn(D, Area);

    // On one surface the blocks may overlap. A plain move reads each row
    // before it is overwritten by going against the direction of the move;
    // a scaled or mirrored one reads its whole source first.
    const bool Same = S.Target == D.Target;
    const bool Plain = G.SW == G.DW && G.SH == G.DH && !G.FlipX && !G.FlipY;
    std::vector<std::uint32_t> Copy;
    const int ReadW = Readable.Width();
    if (Same && !Plain) {
        Copy.resize(static_cast<std::size_t>(ReadW) * Readable.Height());
        for (int J = Readable.Top; J < Readable.Bottom; ++J)
            std::memcpy(Copy.data() + static_cast<std::size_t>(J - Readable.Top) * ReadW,
                        S.Target->Row(G.SO.Y + J + S.Origin.Y) + (G.SO.X + Readable.Left + S.Origin.X),
                        sizeof(std::uint32_t) * ReadW);
    }
    // Row J of the block from its column Readable.Left on.
    auto SourceRow = [&](int J) -> const std::uint32_t* {
        if (!Copy.empty()) return Copy.data() + static_cast<std::size_t>(J - Readable.Top) * ReadW;
        return S.Target->Row(G.SO.Y + J + S.Origin.Y) + (G.SO.X + Readable.Left + S.Origin.X);
    };
    // Row Y of the destination from column Area.Left on.
    auto TargetRow = [&](int Y) { return D.Target->Row(Y + D.Origin.Y) + (Area.Left + D.Origin.X); };
    auto BlockRow = [&](int Y) {
        int J = (Y - G.DO.Y) * G.SH / G.DH;
        return G.FlipY ? G.SH - 1 - J : J;
    };

    if (G.SW == G.DW && !G.FlipX) {
        // Column for column: one span per row.
        int X0 = std::max<int>(Area.Left, G.DO.X + Readable.Left);
        int X1 = std::min<int>(Area.Right, G.DO.X + Readable.Right);
        if (X0 >= X1) return true;
        // How far a plain move on one surface shifts rows and columns.
        const int RowShift = (D.Origin.Y + G.DO.Y) - (S.Origin.Y + G.SO.Y);
        const int ColumnShift = (D.Origin.X + G.DO.X) - (S.Origin.X + G.SO.X);
        const bool Upward = Same && Plain && RowShift > 0;
        const bool Backward = Same && Plain && RowShift == 0 && ColumnShift > 0;
        for (int K = 0; K < Area.Height(); ++K) {
            int Y = Upward ? Area.Bottom - 1 - K : Area.Top + K;
            int J = BlockRow(Y);
            if (J < Readable.Top || J >= Readable.Bottom) continue;
            std::uint32_t* To = TargetRow(Y) + (X0 - Area.Left);
            const std::uint32_t* From = SourceRow(J) + (X0 - G.DO.X - Readable.Left);
            if (Backward)
                CopyRowBackward(To, From, X1 - X0);
            else
                CopyRow(To, From, X1 - X0);
        }
        return true;
    }
    // Widened by a whole factor: the destination columns of the readable
    // source columns, found without walking them, and the rows drawn from
    // one source row written together, each pixel widened in registers.
    const int Factor = G.DW % G.SW == 0 ? G.DW / G.SW : 0;
    if (Factor >= 2 && Factor <= MaxWidenFactor && WidensToRows()) {
        // Block columns [I0, I1) cover destination columns [DO.X + I0 * Factor, DO.X + I1 * Factor),
        // counted from the block's far side when mirrored.
        const long long I0 = G.FlipX ? G.SW - Readable.Right : Readable.Left;
        const long long I1 = G.FlipX ? G.SW - Readable.Left : Readable.Right;
        const int X0 = static_cast<int>(std::max<long long>(Area.Left, G.DO.X + I0 * Factor));
        const int X1 = static_cast<int>(std::min<long long>(Area.Right, G.DO.X + I1 * Factor));
        if (X0 >= X1) return true;
        const int Step = (X0 - G.DO.X) / Factor, Phase = (X0 - G.DO.X) % Factor;
        // The source pixel of X0 within the readable part of its row.
        const int First = (G.FlipX ? G.SW - 1 - Step : Step) - Readable.Left;
        std::vector<std::uint32_t*> Rows;
        TScaleSteps Scaled(Area.Top - G.DO.Y, G.SH, G.DH);
        for (int Y = Area.Top; Y < Area.Bottom;) {
            const int Unflipped = *Scaled;
            const int J = G.FlipY ? G.SH - 1 - Unflipped : Unflipped;
            // The first row of the next source row.
            int Next = Y + 1;
            for (++Scaled; Next < Area.Bottom && *Scaled == Unflipped; ++Scaled)
                ++Next;
            if (J >= Readable.Top && J < Readable.Bottom) {
                Rows.clear();
                for (int R = Y; R < Next; ++R)
                    Rows.push_back(TargetRow(R) + (X0 - Area.Left));
                WidenToRows(Rows.data(), static_cast<int>(Rows.size()), SourceRow(J) + First, Phase, Factor,
                            X1 - X0, G.FlipX);
            }
            Y = Next;
        }
        return true;
    }
    // Scaled or mirrored: the source column of each destination column once;
    // the columns that find a readable one form one run [K0, K1).
    std::vector<int> Column(static_cast<std::size_t>(Area.Width()));
    int K0 = Area.Width(), K1 = 0;
    TScaleSteps Scaled(Area.Left - G.DO.X, G.SW, G.DW);
    for (int X = Area.Left; X < Area.Right; ++X, ++Scaled) {
        int I = *Scaled;
        if (G.FlipX) I = G.SW - 1 - I;
        if (I < Readable.Left || I >= Readable.Right) continue;
        int K = X - Area.Left;
        Column[K] = I - Readable.Left;
        K0 = std::min(K0, K);
        K1 = std::max(K1, K + 1);
    }
    if (K0 >= K1) return true;
    // A destination row drawn from the same source row as the one above it
    // repeats that row's colours.
    const bool Enlarging = G.SW <= G.DW && !G.FlipX;
    const std::uint32_t* Previous = nullptr;
    int PreviousJ = -1;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        int J = BlockRow(Y);
        if (J < Readable.Top || J >= Readable.Bottom) {
            Previous = nullptr;
            continue;
        }
        std::uint32_t* Row = TargetRow(Y);
        if (Previous && J == PreviousJ) {
            CopyRow(Row + K0, Previous + K0, K1 - K0);
        } else {
            StretchRow(Row + K0, SourceRow(J), ReadW, Column.data() + K0, K1 - K0, Enlarging);
        }
        Previous = Row;
        PreviousJ = J;
    }
    return true;
}
