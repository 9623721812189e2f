/*
 * Pixel regions kept as a sorted list of rectangles in horizontal bands, with the set operations
 * and shape rasterisers that build them. Combine cuts both operands into strips at their top and
 * bottom edges and lets CombineSpans settle each strip along X. Ellipse, RoundRect and Polygon
 * work out spans for single pixel rows, which FromRows stacks. All these paths add their bands
 * through AppendBand, from top to bottom, so that equal neighbours merge. The queries rely on that
 * order to stop early, and IsCanonical asserts it on finished results.
 */
#include "platform/win/Region.h"

#include "platform/rtl/Assert.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The most rows a curved or polygonal region is rasterised into.
constexpr int MaxRows = 1 << 16;

using TSpans = std::vector<std::pair<int, int>>;

// A strip of rows from Top up to, not including, Bottom, all covered by the same Spans, which are
// sorted and lie apart.
struct TBand {
    int Top;
    int Bottom;
    TSpans Spans;
};

// Relies on canonical order: a band's rectangles are neighbours and share their Bottom, so the
// first one's Bottom serves for all. {0, 0, 4, 10} and {6, 0, 9, 10} become one band with the
// spans 0-4 and 6-9.
std::vector<TBand> ToBands(const std::vector<TRect>& Rects) {
    std::vector<TBand> Bands;
    for (const TRect& R : Rects) {
        if (Bands.empty() || Bands.back().Top != R.Top) Bands.push_back({R.Top, R.Bottom, {}});
        Bands.back().Spans.push_back({R.Left, R.Right});
    }
    return Bands;
}

// A mode that is none of the four gives A unchanged, whatever B holds.
bool Keep(bool InA, bool InB, int Mode) {
    switch (Mode) {
    case RGN_AND:
        return InA && InB;
    case RGN_OR:
        return InA || InB;
    case RGN_XOR:
        return InA != InB;
    case RGN_DIFF:
        return InA && !InB;
    default:
        return InA;
    }
}

// Cuts the line at every span end of either side and decides piece by piece. A = 0-10 and B = 4-6
// under RGN_DIFF cut at 0, 4, 6 and 10; the piece 4-6 drops out, leaving 0-4 and 6-10.
TSpans CombineSpans(const TSpans& A, const TSpans& B, int Mode) {
    std::vector<int> Xs;
    Xs.reserve((A.size() + B.size()) * 2);
    for (auto& S : A) {
        Xs.push_back(S.first);
        Xs.push_back(S.second);
    }
    for (auto& S : B) {
        Xs.push_back(S.first);
        Xs.push_back(S.second);
    }
    std::sort(Xs.begin(), Xs.end());
    Xs.erase(std::unique(Xs.begin(), Xs.end()), Xs.end());
    TSpans Out;
    std::size_t IA = 0, IB = 0;
    for (std::size_t I = 0; I + 1 < Xs.size(); ++I) {
        int X0 = Xs[I], X1 = Xs[I + 1];
        // X0 only grows, so spans that end at or before it are finished with and the indexes never
        // step back. No span ends or begins inside a piece, so testing its left end settles the
        // whole piece.
        while (IA < A.size() && A[IA].second <= X0)
            ++IA;
        while (IB < B.size() && B[IB].second <= X0)
            ++IB;
        bool InA = IA < A.size() && A[IA].first <= X0;
        bool InB = IB < B.size() && B[IB].first <= X0;
        if (!Keep(InA, InB, Mode)) continue;
        // Kept pieces that touch must become one span, as canonical spans may not touch: 0-5 or
        // 5-9 gives 0-9.
        if (!Out.empty() && Out.back().second == X0)
            Out.back().second = X1;
        else
            Out.push_back({X0, X1});
    }
    return Out;
}

// LastBandStart is the index in Rects of the newest band's first rectangle, -1 before there is
// one; the caller keeps it between calls and must pass bands from top to bottom. A band without
// spans adds nothing, and the gap it leaves keeps the bands around it from merging.
void AppendBand(std::vector<TRect>& Rects, int& LastBandStart, int Top, int Bottom, const TSpans& Spans) {
    if (Spans.empty()) return;
    // Merge with the band above when it touches and has the same spans.
    if (LastBandStart >= 0) {
        std::size_t Count = Rects.size() - LastBandStart;
        if (Rects[LastBandStart].Bottom == Top && Count == Spans.size()) {
            bool Same = true;
            for (std::size_t I = 0; I < Count && Same; ++I)
                Same = Rects[LastBandStart + I].Left == Spans[I].first &&
                       Rects[LastBandStart + I].Right == Spans[I].second;
            if (Same) {
                for (std::size_t I = 0; I < Count; ++I)
                    Rects[LastBandStart + I].Bottom = Bottom;
                return;
            }
        }
    }
    LastBandStart = static_cast<int>(Rects.size());
    for (auto& S : Spans)
        Rects.push_back({S.first, Top, S.second, Bottom});
}

// True when Rects are in the canonical form Region.h lays down: bands sorted
// by Top without overlap, each band's rectangles sharing its Top and Bottom,
// sorted by Left, neither touching nor overlapping; bands that touch
// vertically differ in their spans.
bool IsCanonical(const std::vector<TRect>& Rects) {
    std::size_t I = 0;
    bool HavePrevious = false;
    int PreviousBottom = 0;
    TSpans Previous;
    while (I < Rects.size()) {
        const int Top = Rects[I].Top, Bottom = Rects[I].Bottom;
        if (Top >= Bottom) return false;
        TSpans Spans;
        for (; I < Rects.size() && Rects[I].Top == Top; ++I) {
            const TRect& R = Rects[I];
            if (R.Bottom != Bottom || R.Left >= R.Right) return false;
            // Equality fails too: spans that touch should have been joined.
            if (!Spans.empty() && R.Left <= Spans.back().second) return false;
            Spans.push_back({R.Left, R.Right});
        }
        // Equal spans are wrong only where the bands touch; with empty rows between them they are
        // two proper bands.
        if (HavePrevious && (Top < PreviousBottom || (Top == PreviousBottom && Spans == Previous)))
            return false;
        HavePrevious = true;
        PreviousBottom = Bottom;
        Previous = std::move(Spans);
    }
    return true;
}

} // namespace

// A rectangle without pixels is not stored: an empty region is one with no rectangles, which
// GetBox and GetKind test for.
TRegionData::TRegionData(const TRect& R) {
    if (R.Left < R.Right && R.Top < R.Bottom) FRects.push_back(R);
}

// Band order gives the top from the first rectangle and the bottom from the last, but any band may
// reach furthest left or right, so the sides need the full pass.
TRect TRegionData::GetBox() const {
    if (FRects.empty()) return {};
    TRect Box = FRects.front();
    Box.Bottom = FRects.back().Bottom;
    for (const TRect& R : FRects) {
        Box.Left = std::min(Box.Left, R.Left);
        Box.Right = std::max(Box.Right, R.Right);
    }
    return Box;
}

int TRegionData::GetKind() const {
    if (FRects.empty()) return NULLREGION;
    return FRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TRegionData::Contains(int X, int Y) const {
    // Bands are sorted by Top: find the first rect whose Bottom > Y.
    auto It = std::lower_bound(FRects.begin(), FRects.end(), Y,
                               [](const TRect& R, int V) { return R.Bottom <= V; });
    // The search needs bottoms that never decrease along the list, which band order gives. From
    // there, only the rectangles of the one band that can hold Y are tried.
    for (; It != FRects.end() && It->Top <= Y; ++It)
        if (It->Bottom > Y && X >= It->Left && X < It->Right) return true;
    return false;
}

bool TRegionData::IntersectsRect(const TRect& R) const {
    if (R.Left >= R.Right || R.Top >= R.Bottom) return false;
    for (const TRect& Q : FRects) {
        // Tops never decrease, so no later rectangle can reach R either.
        if (Q.Top >= R.Bottom) break;
        if (Q.Bottom > R.Top && Q.Right > R.Left && Q.Left < R.Right) return true;
    }
    return false;
}

// One shift for all rectangles keeps their order and gaps, so the region stays canonical without a
// rebuild.
void TRegionData::Offset(int DX, int DY) {
    for (TRect& R : FRects) {
        R.Left += DX;
        R.Right += DX;
        R.Top += DY;
        R.Bottom += DY;
    }
}

// A canonical region's pixels inside R, canonical again. Clipping keeps the
// bands in order and their spans apart; only bands that touch vertically
// can come out alike, and are merged as Combine merges them.
TRegionData TRegionData::ClippedTo(const TRect& R) const {
    TRegionData Result;
    Result.FRects.reserve(FRects.size());
    int LastBand = -1;
    TSpans Spans;
    for (std::size_t I = 0; I < FRects.size();) {
        const int Top = FRects[I].Top, Bottom = FRects[I].Bottom;
        std::size_t End = I;
        while (End < FRects.size() && FRects[End].Top == Top)
            ++End;
        const int Y0 = std::max(Top, R.Top), Y1 = std::min(Bottom, R.Bottom);
        if (Y0 < Y1) {
            Spans.clear();
            for (std::size_t K = I; K < End; ++K) {
                const int X0 = std::max(FRects[K].Left, R.Left), X1 = std::min(FRects[K].Right, R.Right);
                if (X0 < X1) Spans.push_back({X0, X1});
            }
            // Bands that differed only outside R merge here: rows 0-5 with span 0-10 and rows 5-10
            // with span 0-20, clipped to columns 0-10, become one rectangle.
            AppendBand(Result.FRects, LastBand, Y0, Y1, Spans);
        }
        // The bands below start at or under this Bottom, so none can reach into R.
        if (Bottom >= R.Bottom) break;
        I = End;
    }
    KELDRO_ASSERT(IsCanonical(Result.FRects));
    return Result;
}

// The early returns cover operands that are empty or a single rectangle; the rest goes through the
// strip sweep.
TRegionData TRegionData::Combine(const TRegionData& A, const TRegionData& B, int Mode) {
    if (Mode == RGN_AND && (A.IsEmpty() || B.IsEmpty())) return {};
    // Most clips and fills are one rectangle: no bands to build and sort.
    if (Mode == RGN_AND && B.FRects.size() == 1) return A.ClippedTo(B.FRects.front());
    if (Mode == RGN_AND && A.FRects.size() == 1) return B.ClippedTo(A.FRects.front());
    if ((Mode == RGN_OR || Mode == RGN_XOR) && B.IsEmpty()) return A;
    if ((Mode == RGN_OR || Mode == RGN_XOR) && A.IsEmpty()) return B;
    if (Mode == RGN_DIFF && (A.IsEmpty() || B.IsEmpty())) return A;
    std::vector<TBand> BA = ToBands(A.FRects), BB = ToBands(B.FRects);
    std::vector<int> Ys;
    for (auto& Band : BA) {
        Ys.push_back(Band.Top);
        Ys.push_back(Band.Bottom);
    }
    for (auto& Band : BB) {
        Ys.push_back(Band.Top);
        Ys.push_back(Band.Bottom);
    }
    std::sort(Ys.begin(), Ys.end());
    Ys.erase(std::unique(Ys.begin(), Ys.end()), Ys.end());
    TRegionData Result;
    int LastBand = -1;
    std::size_t IA = 0, IB = 0;
    static const TSpans None;
    // Between two neighbouring edges neither region changes its spans, so one CombineSpans serves
    // the whole strip. {0, 0, 10, 10} less {0, 4, 10, 6} has edges 0, 4, 6 and 10; strip 4-6 comes
    // out empty, leaving {0, 0, 10, 4} and {0, 6, 10, 10}.
    for (std::size_t I = 0; I + 1 < Ys.size(); ++I) {
        int Y0 = Ys[I], Y1 = Ys[I + 1];
        while (IA < BA.size() && BA[IA].Bottom <= Y0)
            ++IA;
        while (IB < BB.size() && BB[IB].Bottom <= Y0)
            ++IB;
        // The index may already point at a band further down; the Top test makes the gap above
        // that band count as empty.
        const TSpans& SA = (IA < BA.size() && BA[IA].Top <= Y0) ? BA[IA].Spans : None;
        const TSpans& SB = (IB < BB.size() && BB[IB].Top <= Y0) ? BB[IB].Spans : None;
        if (SA.empty() && SB.empty()) continue;
        TSpans Out = CombineSpans(SA, SB, Mode);
        if (Out.empty()) continue;
        AppendBand(Result.FRects, LastBand, Y0, Y1, Out);
    }
    KELDRO_ASSERT(IsCanonical(Result.FRects));
    return Result;
}

// Rows[I] holds the spans of the single pixel row Top + I, sorted and apart; an empty entry leaves
// a gap. Three rows of 2-5 from Top 10 grow into one rectangle {2, 10, 5, 13}.
TRegionData TRegionData::FromRows(int Top, const std::vector<std::vector<std::pair<int, int>>>& Rows) {
    TRegionData Result;
    int LastBand = -1;
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        int Y = Top + static_cast<int>(I);
        AppendBand(Result.FRects, LastBand, Y, Y + 1, Rows[I]);
    }
    KELDRO_ASSERT(IsCanonical(Result.FRects));
    return Result;
}

// An ellipse is a round rectangle whose corner ellipse is as large as its box. The sides are
// subtracted in 64 bits because the distance between two far coordinates may not fit an int.
TRegionData TRegionData::Ellipse(const TRect& B, const TRect& Within) {
    TRect Box{std::min(B.Left, B.Right), std::min(B.Top, B.Bottom), std::max(B.Left, B.Right),
              std::max(B.Top, B.Bottom)};
    auto Clamp = [](long long V) { return static_cast<int>(std::min<long long>(V, INT_MAX)); };
    return RoundRect(Box, Clamp(static_cast<long long>(Box.Right) - Box.Left),
                     Clamp(static_cast<long long>(Box.Bottom) - Box.Top), Within);
}

// EW and EH are the full width and height of the corner ellipse, not its radii. The corners of B
// may come in any order.
TRegionData TRegionData::RoundRect(const TRect& B, int EW, int EH, const TRect& Within) {
    TRect Box{std::min(B.Left, B.Right), std::min(B.Top, B.Bottom), std::max(B.Left, B.Right),
              std::max(B.Top, B.Bottom)};
    long long W64 = static_cast<long long>(Box.Right) - Box.Left,
              H64 = static_cast<long long>(Box.Bottom) - Box.Top;
    if (W64 <= 0 || H64 <= 0) return {};
    // Only the rows and columns inside Within are built.
    const TRect Part{std::max(Box.Left, Within.Left), std::max(Box.Top, Within.Top),
                     std::min(Box.Right, Within.Right), std::min(Box.Bottom, Within.Bottom)};
    if (Part.Left >= Part.Right || Part.Top >= Part.Bottom) return {};
    // Rows are built one by one: a part beyond any display stands for itself.
    if (static_cast<long long>(Part.Bottom) - Part.Top > MaxRows || W64 > (1LL << 30))
        return TRegionData(Part);
    int W = static_cast<int>(W64), H = static_cast<int>(H64);
    // INT_MIN is singled out because std::abs cannot represent its magnitude; it counts as the
    // full side. Other negative sizes count by magnitude, and none exceeds the box.
    EW = EW == INT_MIN ? W : std::clamp(std::abs(EW), 0, W);
    EH = EH == INT_MIN ? H : std::clamp(std::abs(EH), 0, H);
    // Corners this small are left square.
    if (EW < 2 || EH < 2) return TRegionData(Part);
    double RX = EW / 2.0, RY = EH / 2.0;
    const int First = Part.Top - Box.Top;
    std::vector<TSpans> Rows(static_cast<std::size_t>(Part.Bottom - Part.Top));
    for (int Row = First; Row < First + static_cast<int>(Rows.size()); ++Row) {
        double CY = Row + 0.5; // pixel centre, relative to Box.Top
        double Inset = 0;
        double DY = 0;
        // DY is how far the row's centre lies into the top or bottom corner zone; rows between the
        // zones keep the full width. In a 10 x 10 circle row 0 has CY 0.5 and DY 4.5, so T is 0.9,
        // Inset about 2.82, rounded to 3, and the row covers columns 3 to 7, the last excluded.
        if (CY < RY)
            DY = RY - CY;
        else if (CY > H - RY)
            DY = CY - (H - RY);
        if (DY > 0) {
            double T = DY / RY;
            Inset = RX - RX * std::sqrt(std::max(0.0, 1.0 - T * T));
        }
        // The inset is taken from the whole Box and only then cut to Part, so the curve keeps its
        // shape whatever Within shows of it.
        int X0 = std::max(Box.Left + static_cast<int>(std::lround(Inset)), Part.Left);
        int X1 = std::min(Box.Right - static_cast<int>(std::lround(Inset)), Part.Right);
        if (X0 < X1) Rows[Row - First].push_back({X0, X1});
    }
    return FromRows(Part.Top, Rows);
}

// Points holds the polygons one after another, Counts[I] points each. Their edges go into one
// list, so the fill rule works across all of them and one polygon can cut a hole in another.
TRegionData TRegionData::Polygon(const TPoint* Points, const int* Counts, int PolyCount, int FillMode,
                                 const TRect& Within) {
    // An edge stored to run downward, Y0 < Y1; Dir keeps the direction it was drawn in, 1 for down
    // and -1 for up, for the winding count.
    struct TEdge {
        double X0, Y0, X1, Y1;
        int Dir;
    };
    std::vector<TEdge> Edges;
    int MinY = INT_MAX, MaxY = INT_MIN;
    const TPoint* P = Points;
    for (int Poly = 0; Poly < PolyCount; ++Poly) {
        int N = Counts[Poly];
        for (int I = 0; I < N; ++I) {
            // The modulo joins the last point back to the first, so an open outline is closed.
            TPoint A = P[I], B = P[(I + 1) % N];
            MinY = std::min<int>(MinY, A.Y);
            MaxY = std::max<int>(MaxY, A.Y);
            // A horizontal edge crosses no row centre, and would divide by zero in the crossing
            // formula below.
            if (A.Y == B.Y) continue;
            if (A.Y < B.Y)
                Edges.push_back({double(A.X), double(A.Y), double(B.X), double(B.Y), 1});
            else
                Edges.push_back({double(B.X), double(B.Y), double(A.X), double(A.Y), -1});
        }
        P += N;
    }
    if (Edges.empty() || MinY >= MaxY) return {};
    // Rows are built one by one: keep to a band any device can show, and
    // to the rows inside Within.
    MinY = std::max({MinY, -MaxRows, Within.Top});
    MaxY = std::min({MaxY, MaxRows, Within.Bottom});
    if (MinY >= MaxY || Within.Left >= Within.Right) return {};
    std::vector<TSpans> Rows(MaxY - MinY);
    std::vector<std::pair<double, int>> Cross;
    for (int Y = MinY; Y < MaxY; ++Y) {
        // Vertices have whole coordinates, so a row's centre line never passes through one and
        // each closed polygon crosses it an even number of times.
        double CY = Y + 0.5;
        Cross.clear();
        for (const TEdge& E : Edges)
            if (CY >= E.Y0 && CY < E.Y1)
                Cross.push_back({E.X0 + (CY - E.Y0) * (E.X1 - E.X0) / (E.Y1 - E.Y0), E.Dir});
        std::sort(Cross.begin(), Cross.end());
        TSpans& Row = Rows[Y - MinY];
        int Winding = 0;
        for (std::size_t I = 0; I + 1 < Cross.size(); ++I) {
            // Winding sums the directions of the crossings so far, for the stretch up to the next
            // one. Two nested squares drawn the same way give 1, 2, 1 and are filled throughout;
            // the alternate rule takes stretches 0 and 2 and leaves the inner square open.
            Winding += Cross[I].second;
            bool Inside = FillMode == WINDING ? Winding != 0 : (I % 2) == 0;
            if (!Inside) continue;
            // Pixels whose centre lies in [XA, XB), inside Within.
            int X0 = static_cast<int>(
                std::clamp(std::ceil(Cross[I].first - 0.5), double(Within.Left), double(Within.Right)));
            // The same rounding serves both ends, so shapes sharing an edge neither overlap nor
            // leave a gap: a crossing at 2.5 gives column 2, one at 2.6 gives 3. Clamping before
            // the cast keeps the value within int.
            int X1 = static_cast<int>(
                std::clamp(std::ceil(Cross[I + 1].first - 0.5), double(Within.Left), double(Within.Right)));
            if (X0 >= X1) continue;
            // Neighbouring filled stretches share a crossing and so touch; they are joined because
            // FromRows expects spans that lie apart.
            if (!Row.empty() && Row.back().second >= X0)
                Row.back().second = std::max(Row.back().second, X1);
            else
                Row.push_back({X0, X1});
        }
    }
    return FromRows(MinY, Rows);
}
