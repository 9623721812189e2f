// The set of pixels behind a region handle: non-overlapping rectangles in
// y-x bands. A band is a run of rows [Top, Bottom) whose members all share
// that Top and Bottom, sorted by Left, neither touching nor overlapping;
// bands are sorted by Top and never overlap; two bands that touch vertically
// always differ in their spans (otherwise they are merged). This canonical
// form makes equality a comparison of the rectangle lists.
#pragma once

#include "platform/win/DrawDefs.h"

#include <vector>

class TRegionData {
public:
    TRegionData() = default;
    explicit TRegionData(const TRect& R);

    // Curved and polygonal regions are built row by row; with Within, only
    // the rows and columns inside it are built, and the region is the shape's
    // pixels inside Within (a shape far larger than any device costs what
    // the part a device shows costs).
    static constexpr TRect Everywhere{-0x7FFFFFFF - 1, -0x7FFFFFFF - 1, 0x7FFFFFFF, 0x7FFFFFFF};
    static TRegionData Ellipse(const TRect& Bounds, const TRect& Within = Everywhere);
    static TRegionData RoundRect(const TRect& Bounds, int EllipseWidth, int EllipseHeight,
                                 const TRect& Within = Everywhere);
    // Fill rule ALTERNATE or WINDING; pixel (x, y) belongs when its centre
    // (x + 0.5, y + 0.5) lies inside.
    static TRegionData Polygon(const TPoint* Points, const int* Counts, int PolyCount, int FillMode,
                               const TRect& Within = Everywhere);

    bool IsEmpty() const { return FRects.empty(); }
    const std::vector<TRect>& GetRects() const { return FRects; }
    TRect GetBox() const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int GetKind() const;
    bool Contains(int X, int Y) const;
    bool IntersectsRect(const TRect& R) const;
    void Offset(int DX, int DY);
    void Clear() { FRects.clear(); }

    // Mode is RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF.
    static TRegionData Combine(const TRegionData& A, const TRegionData& B, int Mode);
    TRegionData Intersect(const TRegionData& B) const { return Combine(*this, B, RGN_AND); }
    TRegionData Union(const TRegionData& B) const { return Combine(*this, B, RGN_OR); }
    TRegionData Subtract(const TRegionData& B) const { return Combine(*this, B, RGN_DIFF); }
    TRegionData IntersectRect(const TRect& R) const { return Combine(*this, TRegionData(R), RGN_AND); }

    bool operator==(const TRegionData& Other) const { return FRects == Other.FRects; }

    // Builds the canonical form from rows of spans: Spans[i] are the sorted,
    // disjoint [x0, x1) spans of row Top + i.
    static TRegionData FromRows(int Top, const std::vector<std::vector<std::pair<int, int>>>& Rows);

private:
    TRegionData ClippedTo(const TRect& R) const;
    std::vector<TRect> FRects;
};
