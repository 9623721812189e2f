// Path brackets: figures recorded in device coordinates, then stroked,
// filled, turned into a region or into the clip.
#include "platform/win/Gdi.h"

#include "platform/win/Metafile.h"
#include "platform/win/WinInternal.h"

using namespace WinImpl;

// A path is either open (recording) or ready (ended), not both: starting again drops the old
// figures and their ready state, so the calls that use a path fail until EndPath.
BOOL BeginPath(HDC Handle) {
    DC_OR(FALSE);
    DC->Path.clear();
    DC->PathOpen = true;
    DC->PathReady = false;
    if (DC->Recorder) MetaRecord(*DC, EMR_BEGINPATH, {});
    return TRUE;
}

BOOL EndPath(HDC Handle) {
    DC_OR(FALSE);
    // Without an open path this fails before touching PathReady, so a path that is already ended
    // stays usable.
    if (!DC->PathOpen) return FALSE;
    DC->PathOpen = false;
    DC->PathReady = true;
    if (DC->Recorder) MetaRecord(*DC, EMR_ENDPATH, {});
    return TRUE;
}

BOOL AbortPath(HDC Handle) {
    DC_OR(FALSE);
    DC->Path.clear();
    DC->PathOpen = DC->PathReady = false;
    if (DC->Recorder) MetaRecord(*DC, EMR_ABORTPATH, {});
    return TRUE;
}

BOOL CloseFigure(HDC Handle) {
    DC_OR(FALSE);
    if (DC->PathOpen && DC->Recorder) {
        // A recording DC keeps its figures in the records, not in its path.
        MetaRecord(*DC, EMR_CLOSEFIGURE, {});
        return TRUE;
    }
    if (!DC->PathOpen || DC->Path.empty()) return FALSE;
    DC->Path.back().Closed = true;
    return TRUE;
}

namespace {
TRegionData PathRegion(const TDCObject& DC) {
    std::vector<TPoint> Points;
    std::vector<int> Counts;
    for (const auto& F : DC.Path) {
        // Fewer than three points enclose no area. Figures of 4, 2 and 3 points give Counts {4, 3}
        // over 7 points; StrokeFigures still draws the two-point one.
        if (F.Points.size() < 3) continue;
        Points.insert(Points.end(), F.Points.begin(), F.Points.end());
        Counts.push_back(static_cast<int>(F.Points.size()));
    }
    if (Counts.empty()) return {};
    return TRegionData::Polygon(Points.data(), Counts.data(), static_cast<int>(Counts.size()),
                                DC.State.PolyFillMode);
}
void StrokeFigures(TDCObject& DC) {
    for (const auto& F : DC.Path) {
        // The dash position runs on through the segments of one figure and starts afresh with the
        // next.
        int Dash = 0;
        // Written as I + 1 < size because size - 1 would wrap around for a figure without points.
        for (std::size_t I = 0; I + 1 < F.Points.size(); ++I)
            DrawLine(DC, F.Points[I], F.Points[I + 1], Dash);
        // DrawLine leaves out its end point, so this segment also plots the figure's last point.
        // With two points it would only retrace the line.
        if (F.Closed && F.Points.size() > 2) DrawLine(DC, F.Points.back(), F.Points.front(), Dash);
    }
}
void ClearPath(TDCObject& DC) {
    DC.Path.clear();
    DC.PathReady = false;
}
} // namespace

BOOL StrokePath(HDC Handle) {
    DC_OR(FALSE);
    if (!DC->PathReady) return FALSE;
    StrokeFigures(*DC);
    // Using a path consumes it: a second call fails until another BeginPath and EndPath.
    ClearPath(*DC);
    if (DC->Recorder) MetaRecord(*DC, EMR_STROKEPATH, {0, 0, -1, -1});
    return TRUE;
}

BOOL FillPath(HDC Handle) {
    DC_OR(FALSE);
    if (!DC->PathReady) return FALSE;
    PatternOp(*DC, PathRegion(*DC), CurrentBrush(*DC), 0xF0);
    ClearPath(*DC);
    if (DC->Recorder) MetaRecord(*DC, EMR_FILLPATH, {0, 0, -1, -1});
    return TRUE;
}

BOOL StrokeAndFillPath(HDC Handle) {
    DC_OR(FALSE);
    if (!DC->PathReady) return FALSE;
    // The fill comes first so that the outline lands on top of it.
    PatternOp(*DC, PathRegion(*DC), CurrentBrush(*DC), 0xF0);
    StrokeFigures(*DC);
    ClearPath(*DC);
    if (DC->Recorder) MetaRecord(*DC, EMR_STROKEANDFILLPATH, {0, 0, -1, -1});
    return TRUE;
}

BOOL SelectClipPath(HDC Handle, int Mode) {
    DC_OR(FALSE);
    if (!DC->PathReady) return FALSE;
    TRegionData R = PathRegion(*DC);
    if (Mode == RGN_COPY)
        DC->State.ClipRgn = R;
    else
        DC->State.ClipRgn =
            TRegionData::Combine(DC->State.ClipRgn ? *DC->State.ClipRgn : DC->VisRgn, R, Mode);
    ClearPath(*DC);
    if (DC->Recorder) MetaRecord(*DC, EMR_SELECTCLIPPATH, {Mode});
    return TRUE;
}

HRGN PathToRegion(HDC Handle) {
    DC_OR(nullptr);
    if (!DC->PathReady) return nullptr;
    HRGN R = NewRegion(PathRegion(*DC));
    ClearPath(*DC);
    return R;
}
