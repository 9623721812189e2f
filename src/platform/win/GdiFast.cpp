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

// Colour bits from Value, alpha kept (as Store does, a row at a time).
void FillRow(std::uint32_t* Row, int Count, std::uint32_t Value) {
    Value &= 0x00FFFFFFu;
    for (int I = 0; I < Count; ++I)
        Row[I] = (Row[I] & 0xFF000000u) | Value;
}

void CopyRow(std::uint32_t* Row, const std::uint32_t* From, int Count) {
    for (int I = 0; I < Count; ++I)
        Row[I] = (Row[I] & 0xFF000000u) | (From[I] & 0x00FFFFFFu);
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
    Readable = Meet({Readable.Left - G.SO.X, Readable.Top - G.SO.Y, Readable.Right - G.SO.X,
                     Readable.Bottom - G.SO.Y},
                    {0, 0, G.SW, G.SH});
    TRect Area = Meet(Meet({G.DO.X, G.DO.Y, G.DO.X + G.DW, G.DO.Y + G.DH}, Clip), SurfaceRect(D));
    if (IsEmptyRect(Area) || IsEmptyRect(Readable)) return true;

    // On one surface the source is read before anything is written, as the
    // blocks may overlap.
    std::vector<std::uint32_t> Copy;
    const int ReadW = Readable.Width();
    if (S.Target == D.Target) {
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
        for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
            int J = BlockRow(Y);
            if (J < Readable.Top || J >= Readable.Bottom) continue;
            CopyRow(TargetRow(Y) + (X0 - Area.Left), SourceRow(J) + (X0 - G.DO.X - Readable.Left), X1 - X0);
        }
        return true;
    }
    // Scaled or mirrored: the source column of each destination column once.
    std::vector<int> Column(static_cast<std::size_t>(Area.Width()));
    for (int X = Area.Left; X < Area.Right; ++X) {
        int I = (X - G.DO.X) * G.SW / G.DW;
        if (G.FlipX) I = G.SW - 1 - I;
        Column[X - Area.Left] = I >= Readable.Left && I < Readable.Right ? I - Readable.Left : -1;
    }
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        int J = BlockRow(Y);
        if (J < Readable.Top || J >= Readable.Bottom) continue;
        std::uint32_t* Row = TargetRow(Y);
        const std::uint32_t* From = SourceRow(J);
        for (std::size_t K = 0; K < Column.size(); ++K)
            if (Column[K] >= 0) Store(Row[K], From[Column[K]]);
    }
    return true;
}
