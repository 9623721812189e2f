// Pixels, lines, polygons, closed shapes, rectangles and edges, arcs and
// flood fills.
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cmath>

using namespace WinImpl;

// Draws pixels, lines, polygons, closed shapes, edges and flood fills on a DC, and reads pixels
// back. Many calls choose between three routes: a recording DC stores the call, an open path
// collects figures in device coordinates, and otherwise the pixels are drawn at once. Input
// arrives in logical coordinates and is converted just before drawing, while the current position
// stays logical. Filled shapes are built as regions and painted by the pattern fill, with the
// inside done before the outline. Arcs, pies and chords are turned into point lists first and then
// follow the line and polygon routes.
COLORREF SetPixel(HDC Handle, int X, int Y, COLORREF Color) {
    DC_OR(CLR_INVALID);
    if (DC->Recorder) {
        // A recording DC keeps the call and draws nothing.
        MetaRecord(*DC, EMR_SETPIXELV, {X, Y, static_cast<std::int32_t>(Color)});
        return Color;
    }
    TPoint P = ToDevice(*DC, X, Y);
    if (!DC->Target || !EffectiveClip(*DC).Contains(P.X, P.Y)) return CLR_INVALID;
    // The clip is tested in device coordinates, but the surface is addressed with the DC origin
    // added: device point (5, 5) with origin (100, 50) is surface pixel (105, 55). The bounds test
    // below has to use the second pair, as it guards the row access.
    int SX = P.X + DC->Origin.X, SY = P.Y + DC->Origin.Y;
    if (!DC->Target->Inside(SX, SY)) return CLR_INVALID;
    // The stored and returned colour is the one GetNearestColor gives, which can differ from the
    // one asked for.
    COLORREF C = GetNearestColor(Handle, Color);
    NoteDrawn(*DC, P.X, P.Y);
    Store(DC->Target->Row(SY)[SX], ColorToPixel(C));
    return C;
}

BOOL SetPixelV(HDC Handle, int X, int Y, COLORREF Color) {
    return SetPixel(Handle, X, Y, Color) != CLR_INVALID;
}

COLORREF GetPixel(HDC Handle, int X, int Y) {
    DC_OR(CLR_INVALID);
    TPoint P = ToDevice(*DC, X, Y);
    if (!DC->Target || !DC->VisRgn.Contains(P.X, P.Y)) return CLR_INVALID;
    int SX = P.X + DC->Origin.X, SY = P.Y + DC->Origin.Y;
    if (!DC->Target->Inside(SX, SY)) return CLR_INVALID;
    // Both preparation steps must come before the row is read. The rectangle given to the second
    // is the single pixel in surface coordinates, with exclusive right and bottom edges.
    if (DC->Bitmap) SyncForeignToSurface(*BitmapOf(DC->Bitmap));
    PrepareScreenForReading(*DC, TRect{SX, SY, SX + 1, SY + 1});
    return PixelToColor(DC->Target->Row(SY)[SX]);
}

void WinImpl::PathFigure(TDCObject& DC, std::vector<TPoint> Points, bool Closed) {
    // Each entry is one figure. An open one at the end of the list can still grow, as LineTo
    // appends to it; a closed one is finished.
    DC.Path.push_back({std::move(Points), Closed});
}

namespace {
// An ellipse as a closed polygon, device coordinates.
std::vector<TPoint> EllipsePoints(const TRect& R) {
    std::vector<TPoint> P;
    double CX = (R.Left + R.Right) / 2.0, CY = (R.Top + R.Bottom) / 2.0;
    double A = (R.Right - R.Left) / 2.0, B = (R.Bottom - R.Top) / 2.0;
    for (int I = 0; I < 64; ++I) {
        // Y is subtracted because device rows grow downwards. For the box 0, 0, 100, 50 the centre
        // is (50, 25), so step 0 gives (100, 25) and step 16 gives (50, 0). The first point is not
        // repeated at the end; the caller marks the figure closed instead.
        double T = I * 2 * M_PI / 64;
        P.push_back({static_cast<LONG>(std::lround(CX + A * std::cos(T))),
                     static_cast<LONG>(std::lround(CY - B * std::sin(T)))});
    }
    return P;
}
} // namespace

BOOL MoveToEx(HDC Handle, int X, int Y, LPPOINT Old) {
    DC_OR(FALSE);
    // Unlike the drawing calls, this goes on after recording, so the current position is also kept
    // up to date on a recording DC.
    if (DC->Recorder) MetaRecord(*DC, EMR_MOVETOEX, {X, Y});
    // Must be read before the next line overwrites it.
    if (Old) *Old = DC->State.CurPos;
    DC->State.CurPos = {X, Y};
    // Moving within an open path starts a new figure of one point, which later LineTo calls
    // extend.
    if (DC->PathOpen) PathFigure(*DC, {ToDevice(*DC, X, Y)}, false);
    return TRUE;
}

BOOL LineTo(HDC Handle, int X, int Y) {
    DC_OR(FALSE);
    if (DC->Recorder) {
        MetaRecord(*DC, EMR_LINETO, {X, Y});
        DC->State.CurPos = {X, Y};
        return TRUE;
    }
    if (DC->PathOpen) {
        // With no figure to extend, or only a closed one last, a new figure starts at the current
        // position. This happens, for example, when a line follows a rectangle in the same path.
        if (DC->Path.empty() || DC->Path.back().Closed)
            PathFigure(*DC, {ToDevice(*DC, DC->State.CurPos.X, DC->State.CurPos.Y)}, false);
        DC->Path.back().Points.push_back(ToDevice(*DC, X, Y));
        DC->State.CurPos = {X, Y};
        return TRUE;
    }
    int Dash = 0;
    DrawLine(*DC, ToDevice(*DC, DC->State.CurPos.X, DC->State.CurPos.Y), ToDevice(*DC, X, Y), Dash);
    // Updated last, since the old position is the start of the line just drawn.
    DC->State.CurPos = {X, Y};
    return TRUE;
}

BOOL Polyline(HDC Handle, const TPoint* Points, int Count) {
    DC_OR(FALSE);
    if (DC->Recorder) {
        MetaRecordPoly(*DC, EMR_POLYLINE, Points, Count);
        return TRUE;
    }
    if (!Points || Count < 2) return FALSE;
    if (DC->PathOpen) {
        std::vector<TPoint> F;
        for (int I = 0; I < Count; ++I)
            F.push_back(ToDevice(*DC, Points[I].X, Points[I].Y));
        PathFigure(*DC, std::move(F), false);
        return TRUE;
    }
    // One Dash variable is passed along all segments, rather than a fresh one for each, so they
    // share its state.
    int Dash = 0;
    for (int I = 0; I + 1 < Count; ++I)
        DrawLine(*DC, ToDevice(*DC, Points[I].X, Points[I].Y),
                 ToDevice(*DC, Points[I + 1].X, Points[I + 1].Y), Dash);
    return TRUE;
}

BOOL PolyPolyline(HDC Handle, const TPoint* Points, const DWORD* Counts, DWORD PolyCount) {
    if (!Points || !Counts) return FALSE;
    for (DWORD I = 0; I < PolyCount; ++I) {
        // A figure with fewer than two points stops the call when drawing, and the figures before
        // it stay drawn. Each figure goes through Polyline, so on a recording DC each becomes a
        // record of its own.
        if (!Polyline(Handle, Points, static_cast<int>(Counts[I]))) return FALSE;
        // The figures lie end to end in one array, so the pointer moves on by the count just used.
        Points += Counts[I];
    }
    return TRUE;
}

BOOL PolyPolygon(HDC Handle, const TPoint* Points, const INT* Counts, int PolyCount) {
    DC_OR(FALSE);
    if (!Points || !Counts || PolyCount <= 0) return FALSE;
    if (DC->Recorder) {
        MetaRecordPolyPolygon(*DC, Points, Counts, PolyCount);
        return TRUE;
    }
    // Points must hold as many entries as all the counts together: counts of 3 and 4 make 7
    // points, the second polygon starting at index 3.
    int Total = 0;
    for (int I = 0; I < PolyCount; ++I)
        Total += Counts[I];
    std::vector<TPoint> Dev(Total);
    for (int I = 0; I < Total; ++I)
        Dev[I] = ToDevice(*DC, Points[I].X, Points[I].Y);
    if (DC->PathOpen) {
        const TPoint* Q = Dev.data();
        for (int I = 0; I < PolyCount; ++I) {
            PathFigure(*DC, std::vector<TPoint>(Q, Q + Counts[I]), true);
            Q += Counts[I];
        }
        return TRUE;
    }
    // Only what the clip lets through is filled: the rows beyond it are not built.
    TRegionData Interior = TRegionData::Polygon(Dev.data(), Counts, PolyCount, DC->State.PolyFillMode,
                                                EffectiveClip(*DC).GetBox());
    // The polygons are filled as one region, so the fill mode decides what happens where they
    // overlap. The outline comes afterwards and therefore lies on top.
    PatternOp(*DC, Interior, CurrentBrush(*DC), 0xF0);
    const TPoint* P = Dev.data();
    for (int I = 0; I < PolyCount; ++I) {
        int Dash = 0;
        // The modulo closes the polygon: with three points, the last step joins point 2 to point
        // 0.
        for (int J = 0; J < Counts[I]; ++J)
            DrawLine(*DC, P[J], P[(J + 1) % Counts[I]], Dash);
        P += Counts[I];
    }
    return TRUE;
}

BOOL Polygon(HDC Handle, const TPoint* Points, int Count) {
    // Recorded here so that a single polygon gets its own record type instead of the one
    // PolyPolygon writes. An invalid handle falls through and is rejected there.
    if (TDCObject* DC = GdiDC(Handle); DC && DC->Recorder) {
        MetaRecordPoly(*DC, EMR_POLYGON, Points, Count);
        return TRUE;
    }
    return PolyPolygon(Handle, Points, &Count, 1);
}

namespace {
// A closed shape: the brush fills the inside, the pen a band of its width
// along the edge (the outline lies inside the bounding box, whose right and
// bottom edges are exclusive).
BOOL ClosedShape(HDC Handle, TRect R, int EW, int EH, bool IsEllipse) {
    DC_OR(FALSE);
    // Normalized after the conversion, so the edges are in order in device coordinates, where all
    // the arithmetic below takes place.
    R = Normalized(ToDevice(*DC, R));
    if (DC->PathOpen) {
        if (IsEllipse)
            PathFigure(*DC, EllipsePoints(R), true);
        else
            PathFigure(*DC, {{R.Left, R.Top}, {R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}},
                       true);
        return TRUE;
    }
    int W = PenWidth(*DC);
    // Every pixel drawn lies in the clip: the shapes are built only there,
    // so a shape of any size costs what its visible part costs.
    const TRect Within = EffectiveClip(*DC).GetBox();
    auto Shape = [&](const TRect& Box) {
        if (IsEllipse) return TRegionData::Ellipse(Box, Within);
        if (EW > 0 && EH > 0) return TRegionData::RoundRect(Box, EW, EH, Within);
        return TRegionData(Box);
    };
    if (W == 0) {
        // Without a pen the filled shape is one pixel smaller.
        TRect Box{R.Left, R.Top, R.Right - 1, R.Bottom - 1};
        PatternOp(*DC, Shape(Box), CurrentBrush(*DC), 0xF0);
        return TRUE;
    }
    // Has to be built before EW and EH are reduced below, because Shape captures them by
    // reference.
    TRegionData Outer = Shape(R);
    // The inside is the box less one pen width on each side: 0 to 100 with a pen of 3 leaves 3 to
    // 97.
    TRect InnerBox{R.Left + W, R.Top + W, R.Right - W, R.Bottom - W};
    TRegionData Inner;
    // If the pen is too wide for the box, Inner stays empty and the outline covers the whole
    // shape. A box 5 wide with a pen of 3 would run from 3 to 2.
    if (InnerBox.Left < InnerBox.Right && InnerBox.Top < InnerBox.Bottom) {
        // The corner ellipses lose one pen width on each side too, so a width of 20 with a pen of
        // 3 becomes 14. Once either size reaches zero, the inner corners are square.
        EW = std::max(0, EW - 2 * W);
        EH = std::max(0, EH - 2 * W);
        Inner = IsEllipse ? TRegionData::Ellipse(InnerBox, Within)
                          : (EW > 0 && EH > 0 ? TRegionData::RoundRect(InnerBox, EW, EH, Within)
                                              : TRegionData(InnerBox));
        // Keeping Inner within Outer means that the brush area and the pen band below do not
        // overlap and together make up Outer.
        Inner = Inner.Intersect(Outer);
    }
    PatternOp(*DC, Inner, CurrentBrush(*DC), 0xF0);
    TPenObject* Pen = PenOf(DC->State.Pen);
    if (Pen && Pen->BaseStyle() != PS_SOLID && Pen->BaseStyle() != PS_INSIDEFRAME && !IsEllipse && EW == 0) {
        // Styled rectangle outlines run as lines, so the dashes show.
        int Dash = 0;
        // The right and bottom edges are exclusive, so a box of 0 to 10 has its corners at 0 and
        // 9. The first corner is repeated at the end so that four plain steps close the outline.
        TPoint C[5] = {{R.Left, R.Top},
                       {R.Right - 1, R.Top},
                       {R.Right - 1, R.Bottom - 1},
                       {R.Left, R.Bottom - 1},
                       {R.Left, R.Top}};
        for (int I = 0; I < 4; ++I)
            DrawLine(*DC, C[I], C[I + 1], Dash);
        return TRUE;
    }
    FillWithPen(*DC, Outer.Subtract(Inner));
    return TRUE;
}
} // namespace

BOOL Rectangle(HDC Handle, int Left, int Top, int Right, int Bottom) {
    // A recording DC gets the box as passed in, before any conversion. A bad handle falls through
    // to ClosedShape, which returns FALSE.
    if (TDCObject* DC = GdiDC(Handle); DC && DC->Recorder) {
        MetaRecordBox(*DC, EMR_RECTANGLE, {Left, Top, Right, Bottom}, {});
        return TRUE;
    }
    return ClosedShape(Handle, {Left, Top, Right, Bottom}, 0, 0, false);
}
BOOL RoundRect(HDC Handle, int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight) {
    if (TDCObject* DC = GdiDC(Handle); DC && DC->Recorder) {
        MetaRecordBox(*DC, EMR_ROUNDRECT, {Left, Top, Right, Bottom}, {EllipseWidth, EllipseHeight});
        return TRUE;
    }
    // If either ellipse size is zero or less, the shape is a plain rectangle.
    return ClosedShape(Handle, {Left, Top, Right, Bottom}, EllipseWidth, EllipseHeight, false);
}
BOOL Ellipse(HDC Handle, int Left, int Top, int Right, int Bottom) {
    if (TDCObject* DC = GdiDC(Handle); DC && DC->Recorder) {
        MetaRecordBox(*DC, EMR_ELLIPSE, {Left, Top, Right, Bottom}, {});
        return TRUE;
    }
    // The final argument selects the ellipse, which makes the two corner sizes irrelevant.
    return ClosedShape(Handle, {Left, Top, Right, Bottom}, 0, 0, true);
}

int FillRect(HDC Handle, LPCRECT R, HBRUSH Brush) {
    DC_OR(0);
    if (DC->Recorder) {
        if (R) MetaRecordFillRect(*DC, *R, Brush);
        return 1;
    }
    TBrushObject* B = BrushArg(Brush);
    if (!R || !B) return 0;
    PatternOp(*DC, TRegionData(ToDevice(*DC, *R)), B, 0xF0);
    return 1;
}

int FrameRect(HDC Handle, LPCRECT R, HBRUSH Brush) {
    DC_OR(0);
    TBrushObject* B = BrushArg(Brush);
    if (!R || !B) return 0;
    if (DC->Recorder) {
        MetaRecordFrameRect(*DC, *R, Brush);
        return 1;
    }
    // The frame is worked out after the conversion, so it is one device pixel thick. A 10 by 10
    // box loses its 8 by 8 inside, leaving 36 pixels.
    TRect D = ToDevice(*DC, *R);
    if (D.Left >= D.Right || D.Top >= D.Bottom) return 0;
    TRegionData Frame =
        TRegionData(D).Subtract(TRegionData({D.Left + 1, D.Top + 1, D.Right - 1, D.Bottom - 1}));
    PatternOp(*DC, Frame, B, 0xF0);
    return 1;
}

BOOL InvertRect(HDC Handle, LPCRECT R) {
    DC_OR(FALSE);
    if (!R) return FALSE;
    PatternOp(*DC, TRegionData(ToDevice(*DC, *R)), nullptr, 0x55);
    return TRUE;
}

BOOL DrawFocusRect(HDC Handle, LPCRECT R) {
    DC_OR(FALSE);
    if (!R || !DC->Target) return FALSE;
    TRect D = ToDevice(*DC, *R);
    if (D.Left >= D.Right || D.Top >= D.Bottom) return FALSE;
    TRegionData Frame =
        TRegionData(D).Subtract(TRegionData({D.Left + 1, D.Top + 1, D.Right - 1, D.Bottom - 1}));
    // The pixels are changed directly rather than through PatternOp, so the frame is cut to the
    // clip here.
    TRegionData Area = Frame.Intersect(EffectiveClip(*DC));
    // Every other pixel of the frame is inverted, in a checkerboard anchored
    // at the device origin, so drawing it twice restores the pixels.
    ForEachPixel(*DC, Area, [](int X, int Y, std::uint32_t& Px) {
        // Flips the 24 colour bits and leaves the top byte alone: 0xFF8000 becomes 0x007FFF, and a
        // second pass turns it back.
        if (((X + Y) & 1) == 0) Store(Px, Px ^ 0xFFFFFF);
    });
    return TRUE;
}

BOOL DrawEdge(HDC Handle, LPRECT R, UINT Edge, UINT Flags) {
    DC_OR(FALSE);
    if (!R) return FALSE;
    // The rings shrink this copy; the caller's rectangle changes only with BF_ADJUST.
    TRect Rc = *R;
    // Colours of the outer and inner rings, left-top then right-bottom.
    auto Ring = [&](COLORREF LT, COLORREF RB) {
        // The brushes live for one ring and are deleted before the lambda returns. Right and
        // bottom are filled after left and top, so the shared top-right and bottom-left corner
        // pixels take the RB colour.
        HBRUSH BL = CreateSolidBrush(LT), BR = CreateSolidBrush(RB);
        if (Flags & BF_LEFT) {
            TRect S{Rc.Left, Rc.Top, Rc.Left + 1, Rc.Bottom};
            FillRect(Handle, &S, BL);
        }
        if (Flags & BF_TOP) {
            TRect S{Rc.Left, Rc.Top, Rc.Right, Rc.Top + 1};
            FillRect(Handle, &S, BL);
        }
        if (Flags & BF_RIGHT) {
            TRect S{Rc.Right - 1, Rc.Top, Rc.Right, Rc.Bottom};
            FillRect(Handle, &S, BR);
        }
        if (Flags & BF_BOTTOM) {
            TRect S{Rc.Left, Rc.Bottom - 1, Rc.Right, Rc.Bottom};
            FillRect(Handle, &S, BR);
        }
        DeleteObject(BL);
        DeleteObject(BR);
        // Only sides that were drawn move inwards, so the next ring nests inside this one. With
        // all four sides, 0, 0, 20, 10 becomes 1, 1, 19, 9.
        if (Flags & BF_LEFT) ++Rc.Left;
        if (Flags & BF_TOP) ++Rc.Top;
        if (Flags & BF_RIGHT) --Rc.Right;
        if (Flags & BF_BOTTOM) --Rc.Bottom;
    };
    bool Flat = Flags & BF_FLAT, Mono = Flags & BF_MONO;
    // BDR_OUTER covers both the raised and the sunken bit. The order of the tests ranks mono over
    // flat and flat over the 3D colours.
    if (Edge & BDR_OUTER) {
        if (Mono)
            Ring(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        else if (Flat)
            Ring(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        else if (Edge & BDR_RAISEDOUTER)
            Ring(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        else
            Ring(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    // Must follow the outer ring, which has already shrunk Rc. Without an outer ring, this one
    // lies on the rectangle's own edge.
    if (Edge & BDR_INNER) {
        if (Mono || Flat)
            Ring(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
        else if (Edge & BDR_RAISEDINNER)
            Ring(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        else
            Ring(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    // Fills what the rings have left over, so it cannot paint over them.
    if (Flags & BF_MIDDLE) FillRect(Handle, &Rc, GdiSysColorBrush(COLOR_BTNFACE));
    if (Flags & BF_ADJUST) *R = Rc;
    return TRUE;
}

// ------------------------------------------------------------ arcs, fills
namespace {
// Points of the arc (logical coordinates), counter-clockwise.
std::vector<TPoint> ArcPoints(int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
    // Through the pixel centres of the box, whose right and bottom edges are
    // outside it.
    double CX = (L + R - 1) / 2.0, CY = (T + B - 1) / 2.0, A = std::max(0.5, (std::abs(R - L) - 1) / 2.0),
           Bh = std::max(0.5, (std::abs(B - T) - 1) / 2.0);
    // Dividing by the half axes turns each end point into an angle on the ellipse, and the minimum
    // of 0.5 for both keeps a flat box from dividing by zero. For the box 0, 0, 101, 101 the
    // centre is (50, 50) and both half axes are 50, so (100, 50) gives angle 0 and (50, 0) a
    // quarter turn.
    double TS = std::atan2((CY - YS) / Bh, (XS - CX) / A), TE = std::atan2((CY - YE) / Bh, (XE - CX) / A);
    // Forces a counter-clockwise sweep. Equal start and end angles therefore give the full
    // ellipse, not an empty arc.
    if (TE <= TS) TE += 2 * M_PI;
    // One step covers about two units of the longer half axis: a quarter turn at radius 50 takes
    // 39 steps. The limits keep tiny arcs from collapsing and huge ones from growing without
    // bound.
    int N = std::clamp(static_cast<int>((TE - TS) * std::max(A, Bh) / 2), 8, 4096);
    std::vector<TPoint> P;
    // Runs up to and including N, so both ends of the arc are in the list.
    for (int I = 0; I <= N; ++I) {
        double Th = TS + (TE - TS) * I / N;
        P.push_back({static_cast<LONG>(std::lround(CX + A * std::cos(Th))),
                     static_cast<LONG>(std::lround(CY - Bh * std::sin(Th)))});
    }
    return P;
}
} // namespace

BOOL Arc(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
    std::vector<TPoint> P = ArcPoints(L, T, R, B, XS, YS, XE, YE);
    // Polyline takes care of recording, paths and drawing, so a recorded arc is kept as a polyline
    // of computed points.
    return Polyline(DC, P.data(), static_cast<int>(P.size()));
}

BOOL Pie(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
    std::vector<TPoint> P = ArcPoints(L, T, R, B, XS, YS, XE, YE);
    // With the centre first, the polygon runs from it to the arc's start, and its closing edge
    // leads from the arc's end back to it.
    P.insert(P.begin(), TPoint{(L + R) / 2, (T + B) / 2});
    return Polygon(DC, P.data(), static_cast<int>(P.size()));
}

BOOL Chord(HDC DC, int L, int T, int R, int B, int XS, int YS, int XE, int YE) {
    std::vector<TPoint> P = ArcPoints(L, T, R, B, XS, YS, XE, YE);
    // The straight side is not in the list: it is the edge with which the polygon closes itself.
    return Polygon(DC, P.data(), static_cast<int>(P.size()));
}

BOOL ExtFloodFill(HDC Handle, int X, int Y, COLORREF Color, UINT Type) {
    DC_OR(FALSE);
    if (!DC->Target) return FALSE;
    TRegionData Clip = EffectiveClip(*DC);
    TPoint Start = ToDevice(*DC, X, Y);
    if (!Clip.Contains(Start.X, Start.Y)) return FALSE;
    if (DC->Bitmap) SyncForeignToSurface(*BitmapOf(DC->Bitmap));
    // The key and the pixels are both masked to 24 bits, so the top byte plays no part in the
    // comparison.
    std::uint32_t Key = ColorToPixel(ResolveColor(Color)) & 0xFFFFFF;
    TRect Box = Clip.GetBox();
    PrepareScreenForReading(*DC, TRect{Box.Left + DC->Origin.X, Box.Top + DC->Origin.Y,
                                       Box.Right + DC->Origin.X, Box.Bottom + DC->Origin.Y});
    int W = Box.Width(), H = Box.Height();
    auto Pixel = [&](int PX, int PY) {
        return DC->Target->Row(PY + DC->Origin.Y)[PX + DC->Origin.X] & 0xFFFFFF;
    };
    auto Fillable = [&](int PX, int PY) {
        // The clip need not be a rectangle, so being within its box is not enough. This test must
        // also come first because Pixel reads the row without any check of its own.
        if (!Clip.Contains(PX, PY) || !DC->Target->Inside(PX + DC->Origin.X, PY + DC->Origin.Y)) return false;
        // FLOODFILLSURFACE spreads over pixels of the key colour; any other type spreads until it
        // meets that colour.
        return Type == FLOODFILLSURFACE ? Pixel(PX, PY) == Key : Pixel(PX, PY) != Key;
    };
    if (!Fillable(Start.X, Start.Y)) return FALSE;
    // One byte for each pixel of the clip box. Nothing is painted during the search, so these
    // marks are what keeps it from going round for ever. With a box starting at (10, 5) and 20
    // wide, pixel (12, 7) has index 2 * 20 + 2 = 42.
    std::vector<char> Seen(static_cast<std::size_t>(W) * H, 0);
    std::vector<std::vector<std::pair<int, int>>> Rows(H);
    std::vector<TPoint> Stack{Start};
    while (!Stack.empty()) {
        TPoint P = Stack.back();
        Stack.pop_back();
        // Neighbours are pushed without a check, so the box test has to precede the index into
        // Seen.
        if (P.Y < Box.Top || P.Y >= Box.Bottom || P.X < Box.Left || P.X >= Box.Right) continue;
        if (Seen[(P.Y - Box.Top) * W + (P.X - Box.Left)] || !Fillable(P.X, P.Y)) continue;
        int L = P.X, R = P.X;
        // The run grows to both sides until it meets the box edge, a visited pixel or one that
        // cannot be filled.
        while (L - 1 >= Box.Left && !Seen[(P.Y - Box.Top) * W + (L - 1 - Box.Left)] && Fillable(L - 1, P.Y))
            --L;
        while (R + 1 < Box.Right && !Seen[(P.Y - Box.Top) * W + (R + 1 - Box.Left)] && Fillable(R + 1, P.Y))
            ++R;
        for (int I = L; I <= R; ++I) {
            Seen[(P.Y - Box.Top) * W + (I - Box.Left)] = 1;
            // The rows above and below are queued for each pixel of the run, because they may hold
            // several separate runs. Duplicates are dropped when popped.
            Stack.push_back({I, P.Y - 1});
            Stack.push_back({I, P.Y + 1});
        }
        // Runs are stored half open, so pixels 3 to 7 become {3, 8}.
        Rows[P.Y - Box.Top].push_back({L, R + 1});
    }
    // The stack finds the runs of a row in no fixed order, so they are put in order from left to
    // right before the region is built.
    for (auto& Row : Rows)
        std::sort(Row.begin(), Row.end());
    // Painting once, after the search, keeps the new colour from affecting which pixels match.
    PatternOp(*DC, TRegionData::FromRows(Box.Top, Rows), CurrentBrush(*DC), 0xF0);
    return TRUE;
}

BOOL FloodFill(HDC DC, int X, int Y, COLORREF Border) {
    // Border is the colour at which the fill stops, not the one it replaces.
    return ExtFloodFill(DC, X, Y, Border, FLOODFILLBORDER);
}
