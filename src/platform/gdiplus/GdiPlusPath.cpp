// Paths and regions: figures of start, line and cubic Bézier points; arcs
// and ellipses become Béziers of at most a quarter turn each, cardinal curves
// Béziers with control points a third of the tension along the neighbours'
// chord.
#include "platform/gdiplus/GdiPlusObjects.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Builds paths out of figures and turns them into polygons or Cairo outlines. The adding calls
// make a list of points that begins with a start point and hand it to GpPath::Append, which alone
// decides whether it opens a figure or continues the last one. StartNew carries that decision
// between calls: closing a figure or adding an ellipse sets it, and Append clears it. Flatten and
// Trace later read the figures, taking Bézier points three at a time after the point before them.
constexpr double Pi = 3.14159265358979323846;

// Point of the ellipse in Box at the angle (degrees, clockwise from the
// x-axis) measured on the ellipse itself, as a parameter angle (radians).
double EllipseParameter(double A, double B, double Degrees) {
    double R = Degrees * Pi / 180.0;
    // Whole turns keep their count, so a sweep of 360 stays a full turn.
    double Turns = std::floor(R / (2 * Pi));
    double Local = R - Turns * 2 * Pi;
    // Turns the angle of a ray into the parameter whose point lies on that ray. With A = 20, B =
    // 10 and 45 degrees it gives about 63.4 degrees, whose point (8.94, 8.94) is indeed on the
    // diagonal. For a circle the two angles are equal.
    double T = std::atan2(A * std::sin(Local), B * std::cos(Local));
    // atan2 answers from minus to plus half a turn; the result is moved to 0 up to a full turn so
    // that adding the whole turns keeps larger angles larger.
    if (T < 0) T += 2 * Pi;
    return T + Turns * 2 * Pi;
}

std::vector<TGpPathPoint> ArcPoints(REAL X, REAL Y, REAL W, REAL H, REAL Start, REAL Sweep) {
    double A = W / 2.0, B = H / 2.0, CX = X + A, CY = Y + B;
    if (Sweep > 360) Sweep = 360;
    if (Sweep < -360) Sweep = -360;
    double T0 = EllipseParameter(A, B, Start);
    double T1 = EllipseParameter(A, B, Start + Sweep);
    // The end must lie on the sweep's side of the start, or the arc would run the wrong way round.
    // A full sweep is then set to exactly one turn, free of rounding.
    if (Sweep >= 0 && T1 < T0) T1 += 2 * Pi;
    if (Sweep < 0 && T1 > T0) T1 -= 2 * Pi;
    if (std::fabs(Sweep) >= 360) T1 = T0 + (Sweep > 0 ? 2 * Pi : -2 * Pi);
    // The small amount taken off keeps a sweep of exactly a quarter turn from becoming two pieces
    // through rounding. A sweep of 360 gives 4 pieces and 13 points; a sweep of 0 still gives one
    // piece.
    int Pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(T1 - T0) / (Pi / 2) - 1e-9)));
    double D = (T1 - T0) / Pieces;
    // The length of the control arms for a piece of angle D, about 0.5523 for a quarter turn. A
    // negative sweep makes K negative too, which points the arms backwards as needed.
    double K = 4.0 / 3.0 * std::tan(D / 4);
    auto At = [&](double T) { return GpPointF{REAL(CX + A * std::cos(T)), REAL(CY + B * std::sin(T))}; };
    std::vector<TGpPathPoint> Points{{At(T0), TGpPointKind::Start}};
    for (int I = 0; I < Pieces; ++I) {
        double Ta = T0 + I * D, Tb = Ta + D;
        GpPointF P1{REAL(CX + A * (std::cos(Ta) - K * std::sin(Ta))),
                    REAL(CY + B * (std::sin(Ta) + K * std::cos(Ta)))};
        GpPointF P2{REAL(CX + A * (std::cos(Tb) + K * std::sin(Tb))),
                    REAL(CY + B * (std::sin(Tb) - K * std::cos(Tb)))};
        Points.push_back({P1, TGpPointKind::Bezier});
        Points.push_back({P2, TGpPointKind::Bezier});
        Points.push_back({At(Tb), TGpPointKind::Bezier});
    }
    return Points;
}

GpPointF BezierAt(const GpPointF& P0, const GpPointF& P1, const GpPointF& P2, const GpPointF& P3, double T) {
    double U = 1 - T;
    double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
    return {REAL(A * P0.X + B * P1.X + C * P2.X + D * P3.X), REAL(A * P0.Y + B * P1.Y + C * P2.Y + D * P3.Y)};
}

// The output is cleared before the started check, so it holds null after a failure unless the
// pointer itself was null.
template <class T> GpStatus Create(T** Out) {
    if (!Out) return GpStatus::InvalidParameter;
    *Out = nullptr;
    if (!GpStarted()) return GpStatus::GdiplusNotInitialized;
    *Out = new (std::nothrow) T();
    return *Out ? GpStatus::Ok : GpStatus::OutOfMemory;
}

} // namespace

// Control points count as well, so an ellipse adds 13. Closing a figure adds none.
int GpPath::PointCount() const {
    int N = 0;
    for (const TGpFigure& F : Figures)
        N += static_cast<int>(F.Points.size());
    return N;
}

void GpPath::Append(const std::vector<TGpPathPoint>& Points) {
    if (Points.empty()) return;
    if (StartNew || Figures.empty()) {
        Figures.emplace_back();
        StartNew = false;
    }
    TGpFigure& F = Figures.back();
    for (std::size_t I = 0; I < Points.size(); ++I) {
        // A copy, because the kind may change: a start point that joins an open figure becomes the
        // end of a line. Adding (0,0)-(10,0) and then (10,0)-(10,5) gives three points, while a
        // second line starting at (12,0) gives four.
        TGpPathPoint P = Points[I];
        if (I == 0 && !F.Points.empty()) {
            // Skip a joining point that repeats the figure's last point.
            const GpPointF& L = F.Points.back().P;
            if (std::fabs(L.X - P.P.X) < 1e-4f && std::fabs(L.Y - P.P.Y) < 1e-4f) continue;
            P.Kind = TGpPointKind::Line;
        }
        F.Points.push_back(P);
    }
}

std::vector<GpPath::TPolygon> GpPath::Flatten() const {
    std::vector<TPolygon> Result;
    // Runs on over all figures, so Source refers to points of the whole path and not of one
    // figure.
    int Index = 0;
    for (const TGpFigure& F : Figures) {
        TPolygon Poly;
        Poly.Closed = F.Closed;
        for (std::size_t I = 0; I < F.Points.size(); ++I, ++Index) {
            const TGpPathPoint& P = F.Points[I];
            // A curve needs its three points and a point to start from; a Bézier point without
            // them is taken as a plain corner.
            if (P.Kind == TGpPointKind::Bezier && I + 2 < F.Points.size() && !Poly.Points.empty()) {
                GpPointF P0 = Poly.Points.back();
                const GpPointF &P1 = F.Points[I].P, &P2 = F.Points[I + 1].P, &P3 = F.Points[I + 2].P;
                double Len = std::hypot(P1.X - P0.X, P1.Y - P0.Y) + std::hypot(P2.X - P1.X, P2.Y - P1.Y) +
                             std::hypot(P3.X - P2.X, P3.Y - P2.Y);
                // About one step per two units of the control polygon's length, within limits:
                // length 5 gives 4 steps, 100 gives 50 and 1000 gives 64.
                int Steps = std::clamp(static_cast<int>(Len / 2), 4, 64);
                for (int S = 1; S <= Steps; ++S) {
                    Poly.Points.push_back(BezierAt(P0, P1, P2, P3, double(S) / Steps));
                    // The first third of the steps belongs to the first control point, the rest to
                    // the second, and the last step to the end point. With 4 steps the offsets are
                    // 0, 1, 1, 2.
                    Poly.Source.push_back(S == Steps ? Index + 2 : (S * 3 < Steps ? Index : Index + 1));
                }
                I += 2;
                Index += 2;
                continue;
            }
            Poly.Points.push_back(P.P);
            Poly.Source.push_back(Index);
        }
        if (!Poly.Points.empty()) Result.push_back(std::move(Poly));
    }
    return Result;
}

void GpPath::Trace(cairo_t* Cr) const {
    for (const TGpFigure& F : Figures) {
        for (std::size_t I = 0; I < F.Points.size(); ++I) {
            const TGpPathPoint& P = F.Points[I];
            if (I == 0 || P.Kind == TGpPointKind::Start) {
                cairo_move_to(Cr, P.P.X, P.P.Y);
            } else if (P.Kind == TGpPointKind::Bezier && I + 2 < F.Points.size()) {
                cairo_curve_to(Cr, P.P.X, P.P.Y, F.Points[I + 1].P.X, F.Points[I + 1].P.Y,
                               F.Points[I + 2].P.X, F.Points[I + 2].P.Y);
                I += 2;
            } else {
                cairo_line_to(Cr, P.P.X, P.P.Y);
            }
        }
        if (F.Closed) cairo_close_path(Cr);
    }
    // The rule is left set on the context, so a fill that follows uses this path's mode.
    cairo_set_fill_rule(Cr, FillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
}

GpStatus GdipCreatePath(GpFillMode Mode, GpPath** Path) {
    GpStatus S = Create(Path);
    if (S == GpStatus::Ok) (*Path)->FillMode = Mode;
    return S;
}

GpStatus GdipAddPathLine(GpPath* Path, REAL X1, REAL Y1, REAL X2, REAL Y2) {
    if (!Path) return GpStatus::InvalidParameter;
    Path->Append({{{X1, Y1}, TGpPointKind::Start}, {{X2, Y2}, TGpPointKind::Line}});
    return GpStatus::Ok;
}

GpStatus GdipAddPathArc(GpPath* Path, REAL X, REAL Y, REAL Width, REAL Height, REAL StartAngle,
                        REAL SweepAngle) {
    if (!Path || Width <= 0 || Height <= 0) return GpStatus::InvalidParameter;
    Path->Append(ArcPoints(X, Y, Width, Height, StartAngle, SweepAngle));
    return GpStatus::Ok;
}

GpStatus GdipAddPathEllipse(GpPath* Path, REAL X, REAL Y, REAL Width, REAL Height) {
    if (!Path || Width <= 0 || Height <= 0) return GpStatus::InvalidParameter;
    // An ellipse is a closed figure of its own: the flag set before keeps it from joining an open
    // figure, and the one set after keeps later additions from joining it.
    Path->StartNew = true;
    Path->Append(ArcPoints(X, Y, Width, Height, 0, 360));
    Path->Figures.back().Closed = true;
    Path->StartNew = true;
    return GpStatus::Ok;
}

GpStatus GdipAddPathBezier(GpPath* Path, REAL X1, REAL Y1, REAL X2, REAL Y2, REAL X3, REAL Y3, REAL X4,
                           REAL Y4) {
    if (!Path) return GpStatus::InvalidParameter;
    Path->Append({{{X1, Y1}, TGpPointKind::Start},
                  {{X2, Y2}, TGpPointKind::Bezier},
                  {{X3, Y3}, TGpPointKind::Bezier},
                  {{X4, Y4}, TGpPointKind::Bezier}});
    return GpStatus::Ok;
}

GpStatus GdipAddPathCurve2I(GpPath* Path, const GpPoint* Points, Integer Count, REAL Tension) {
    if (!Path || !Points || Count < 2) return GpStatus::InvalidParameter;
    auto P = [&](int I) {
        // The end points stand in for their missing neighbours, so P(-1) is the first point and
        // P(Count) the last.
        I = std::clamp(I, 0, Count - 1);
        return GpPointF{REAL(Points[I].X), REAL(Points[I].Y)};
    };
    double T = Tension / 3.0;
    std::vector<TGpPathPoint> Out{{P(0), TGpPointKind::Start}};
    for (int I = 0; I + 1 < Count; ++I) {
        // Each pair of points becomes one Bézier, 3 * Count - 2 points in total. For (0,0),
        // (30,0), (60,30) and tension 0.5, T is 1/6 and the first curve gets the control points
        // (5,0) and (20,-5). Tension 0 gives straight lines.
        GpPointF A = P(I), B = P(I + 1), Prev = P(I - 1), Next = P(I + 2);
        Out.push_back(
            {{REAL(A.X + T * (B.X - Prev.X)), REAL(A.Y + T * (B.Y - Prev.Y))}, TGpPointKind::Bezier});
        Out.push_back(
            {{REAL(B.X - T * (Next.X - A.X)), REAL(B.Y - T * (Next.Y - A.Y))}, TGpPointKind::Bezier});
        Out.push_back({B, TGpPointKind::Bezier});
    }
    Path->Append(Out);
    return GpStatus::Ok;
}

GpStatus GdipClosePathFigure(GpPath* Path) {
    if (!Path) return GpStatus::InvalidParameter;
    // With StartNew set the last figure has already been ended, or none has begun, so there is
    // nothing to close and a repeated call changes nothing.
    if (!Path->Figures.empty() && !Path->StartNew) Path->Figures.back().Closed = true;
    Path->StartNew = true;
    return GpStatus::Ok;
}

GpStatus GdipGetPointCount(GpPath* Path, Integer* Count) {
    if (!Path || !Count) return GpStatus::InvalidParameter;
    *Count = Path->PointCount();
    return GpStatus::Ok;
}

GpStatus GdipDeletePath(GpPath* Path) {
    if (!Path) return GpStatus::InvalidParameter;
    delete Path;
    return GpStatus::Ok;
}

GpStatus GdipCreateRegionPath(GpPath* Path, GpRegion** Region) {
    if (!Path) {
        // Create, which otherwise clears the output, is not reached on this way out.
        if (Region) *Region = nullptr;
        return GpStatus::InvalidParameter;
    }
    GpStatus S = Create(Region);
    // The region gets its own copy of the figures, so the path may be changed or deleted
    // afterwards.
    if (S == GpStatus::Ok) (*Region)->Path = *Path;
    return S;
}

GpStatus GdipDeleteRegion(GpRegion* Region) {
    if (!Region) return GpStatus::InvalidParameter;
    delete Region;
    return GpStatus::Ok;
}
