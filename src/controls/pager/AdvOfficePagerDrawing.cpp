/*
 * Paints gradients, outlines and tab faces on the surface it is given and keeps no state between
 * calls. Both tab painters first fill the face, through DrawTabProgress when a visible progress
 * object is passed and through DrawTwoHalves otherwise, then stroke the border on top unless its
 * colour is clNone. DrawTwoHalves only works out rectangles and colour order for an outer and an
 * inner half; PaintHalf turns each half into brushes and fills. DrawShapedTab also needs the path
 * from CreateTabShapePath, first as the clip for the fill and then as the line to stroke.
 */
#include "controls/pager/AdvOfficePagerDrawing.h"

#include "platform/rtl/Arith.h"

using namespace AdvOfficePagerTypes;

namespace AdvOfficePager {

namespace {
// A COLORREF keeps red in the lowest byte, then green, then blue: 0x00302010 has red 0x10, green
// 0x20 and blue 0x30.
Integer Red(COLORREF C) {
    return C & 0xFF;
}
Integer Green(COLORREF C) {
    return (C >> 8) & 0xFF;
}
Integer Blue(COLORREF C) {
    return (C >> 16) & 0xFF;
}
// Puts the channels back in COLORREF order. Nothing is masked, so each value must be 0 to 255; a
// 256 in R would show up as 1 in green.
TColor FromChannels(Integer R, Integer G, Integer B) {
    return static_cast<TColor>(R | (G << 8) | (B << 16));
}
REAL F(Integer V) {
    return static_cast<REAL>(V);
}
} // namespace

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R,
                  Integer Steps) {
    // Steps is a divisor in both the band size and the colour ramp. A negative count gets past
    // this line but draws nothing, because the loop body is not entered.
    if (Steps == 0) Steps = 1;
    COLORREF From = ColorToRGB(FromColor), To = ColorToRGB(ToColor);
    // The band size stays fractional so that rounding errors do not add up. With a width of 63 and
    // 5 steps E is 12.4, and the bands start at 0, 12, 25, 37 and 50.
    Extended E = Extended(Horizontal ? R.Right - R.Left - 1 : R.Bottom - R.Top - 1) / Steps;
    for (Integer N = 0; N < Steps; ++N) {
        // Moves from A towards B by N / Steps, and also works when B is smaller. From 0 to 100 in
        // 4 steps it gives 0, 25, 50 and 75, so the last band stops one step short of the target
        // colour.
        auto Channel = [&](Integer A, Integer B) {
            return A + static_cast<Integer>(Round(Extended(N) * (B - A) / Steps));
        };
        TColor C = FromChannels(Channel(Red(From), Red(To)), Channel(Green(From), Green(To)),
                                Channel(Blue(From), Blue(To)));
        // Rectangle outlines with the pen and fills with the brush, so both need the band's colour
        // or each band would get a visible frame.
        Canvas->GetPen()->SetColor(C);
        Canvas->GetBrush()->SetColor(C);
        Integer Band = static_cast<Integer>(Round(E));
        if (Horizontal) {
            Integer X = R.Left + static_cast<Integer>(Round(N * E));
            // The extra pixel covers the gap that rounding can leave before the next band. In the
            // 63 pixel example the bands are 13 wide, so the second covers 12 to 25, the third 25
            // to 38, and the last ends exactly at 63.
            Canvas->Rectangle(X, R.Top, X + Band + 1, R.Bottom);
        } else {
            Integer Y = R.Top + static_cast<Integer>(Round(N * E));
            Canvas->Rectangle(R.Left, Y, R.Right, Y + Band + 1);
        }
    }
}

TColor MixColor(TColor Color1, TColor Color2, Integer Percent) {
    // These two exits return the colour unresolved, so a system colour stays a system colour. Only
    // a real mix goes through ColorToRGB.
    if (Percent >= 100) return Color1;
    if (Percent <= 0) return Color2;
    COLORREF C1 = ColorToRGB(Color1), C2 = ColorToRGB(Color2);
    Extended P = Percent / 100.0;
    // At 25 percent, channels of 200 and 100 give 0.25 * 200 + 0.75 * 100 = 125. A mix of two
    // values from 0 to 255 stays in that range, as FromChannels requires.
    auto Mix = [P](Integer A, Integer B) { return static_cast<Integer>(Round(P * A + (1 - P) * B)); };
    return FromChannels(Mix(Red(C1), Red(C2)), Mix(Green(C1), Green(C2)), Mix(Blue(C1), Blue(C2)));
}

// Builds the outline clockwise from the top edge and strokes it without filling. The far edges lie
// on X + Width and Y + Height, so a caller that wants the line inside a rectangle passes its size
// less one.
void DrawRoundRect(TGPGraphics* Graphics, TGPPen* Pen, Integer X, Integer Y, Integer Width, Integer Height,
                   Integer Radius) {
    TGPGraphicsPath Path;
    Integer D = 2 * Radius;
    // The line stops at X + Width - D although the arc begins Radius further on; GDI+ joins
    // consecutive pieces of an open figure with a straight line. With X 0, width 99 and radius 3
    // the line ends at 93, the arc starts at 96 and the join fills the rest.
    Path.AddLine(F(X + Radius), F(Y), F(X + Width - D), F(Y));
    // GDI+ measures angles clockwise from the positive x axis, so 270 is the top of the circle and
    // a sweep of 90 ends at its right side. The other corners start at 0, 90 and 180.
    Path.AddArc(F(X + Width - D), F(Y), F(D), F(D), 270, 90);
    Path.AddLine(F(X + Width), F(Y + Radius), F(X + Width), F(Y + Height - D));
    Path.AddArc(F(X + Width - D), F(Y + Height - D), F(D), F(D), 0, 90);
    Path.AddLine(F(X + Width - D), F(Y + Height), F(X + Radius), F(Y + Height));
    Path.AddArc(F(X), F(Y + Height - D), F(D), F(D), 90, 90);
    Path.AddLine(F(X), F(Y + Height - D), F(X), F(Y + Radius));
    Path.AddArc(F(X), F(Y), F(D), F(D), 180, 90);
    Path.CloseFigure();
    Graphics->DrawPath(Pen, &Path);
}

void DrawRectOutline(TGPGraphics* Graphics, TGPPen* Pen, Integer X, Integer Y, Integer Width,
                     Integer Height) {
    TGPGraphicsPath Path;
    Path.AddLine(F(X), F(Y), F(X + Width), F(Y));
    Path.AddLine(F(X + Width), F(Y), F(X + Width), F(Y + Height));
    Path.AddLine(F(X + Width), F(Y + Height), F(X), F(Y + Height));
    Path.AddLine(F(X), F(Y + Height), F(X), F(Y));
    // Closing gives the starting corner a proper join instead of two loose line ends.
    Path.CloseFigure();
    Graphics->DrawPath(Pen, &Path);
}

namespace {

// Holds position and size, not edges as TRect does, so the third and fourth values in the tables
// below are a width and a height.
struct TRectF4 {
    Integer X, Y, W, H;
};

// One half of a face: where its solid base, its ellipse and its gradient
// fills go, and its colours in the order the linear gradient runs.
struct THalf {
    // Base is painted solid first. The brush rectangles set where a linear gradient starts and
    // ends, while Fill and RadialFill set which pixels are covered, so a fill can show just part
    // of a gradient.
    TRectF4 Base, Ellipse, BrushVertical, BrushDiagonal, Fill, RadialFill;
    TPoint Centre;
    TColor First, Second; // linear order; the base takes First
    TColor From, To;      // radial: centre To, surround From
    TGDIPGradient Gradient;
};

// The parameter F hides the helper function F here, which is why this body casts with REAL.
void PaintHalf(TGPGraphics* G, const THalf& H, TTabPosition F) {
    // The solid base goes down first, so pixels that the slightly inset gradient fill does not
    // reach still show First.
    TGPSolidBrush Solid(ColorToARGB(H.First));
    G->FillRectangle(&Solid, MakeRect(REAL(H.Base.X), REAL(H.Base.Y), REAL(H.Base.W), REAL(H.Base.H)));
    TGPGraphicsPath Ellipse;
    Ellipse.AddEllipse(REAL(H.Ellipse.X), REAL(H.Ellipse.Y), REAL(H.Ellipse.W), REAL(H.Ellipse.H));
    if (H.Gradient == ggRadial) {
        // A path gradient brush paints only inside its path by default. The corners outside the
        // ellipse therefore keep the base colour.
        TGPPathGradientBrush Brush(&Ellipse);
        Brush.SetCenterPoint(MakePoint(H.Centre.X, H.Centre.Y));
        Brush.SetCenterColor(ColorToARGB(H.To));
        ARGB Surround = ColorToARGB(H.From);
        // A single surround colour applies to the whole boundary of the ellipse.
        Integer Count = 1;
        Brush.SetSurroundColors(&Surround, Count);
        G->FillRectangle(&Brush, MakeRect(REAL(H.RadialFill.X), REAL(H.RadialFill.Y), REAL(H.RadialFill.W),
                                          REAL(H.RadialFill.H)));
        return;
    }
    GpLinearGradientMode Mode;
    const TRectF4* B = &H.BrushVertical;
    if (H.Gradient == ggVertical) {
        // The vertical gradient runs across the thickness of the tab, from outer edge to page or
        // back, so on a left or right edge it has to run horizontally.
        Mode = (F == tpLeft || F == tpRight) ? LinearGradientModeHorizontal : LinearGradientModeVertical;
    } else {
        // Every value other than radial, vertical and forward diagonal ends up as backward
        // diagonal.
        Mode = H.Gradient == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                               : LinearGradientModeBackwardDiagonal;
        B = &H.BrushDiagonal;
    }
    TGPLinearGradientBrush Brush(MakeRect(REAL(B->X), REAL(B->Y), REAL(B->W), REAL(B->H)),
                                 ColorToARGB(H.First), ColorToARGB(H.Second), Mode);
    G->FillRectangle(&Brush, MakeRect(REAL(H.Fill.X), REAL(H.Fill.Y), REAL(H.Fill.W), REAL(H.Fill.H)));
}

} // namespace

// Out is the half at the tab's outer edge and In the half next to the page; F decides which side
// of R each one takes. For a top tab 24 high HH is 12, so Out's base covers rows 0 to 12 and In's
// base rows 12 to 24.
void DrawTwoHalves(TGPGraphics* G, const TRect& R, TColor CFU, TColor CTU, TColor CFB, TColor CTB, TColor PC,
                   TGDIPGradient GU, TGDIPGradient GB, TTabPosition F, bool TallMirror, bool BorderWidening) {
    const Integer L = R.Left, T = R.Top, Rt = R.Right, Bm = R.Bottom;
    const Integer W = Rt - L, H = Bm - T, HW = W / 2, HH = H / 2;
    THalf In{}, Out{};
    // The radial colours do not depend on the edge. The linear order does, so First and Second are
    // set in each case below.
    In.From = CFB, In.To = CTB, In.Gradient = GB;
    Out.From = CFU, Out.To = CTU, Out.Gradient = GU;
    switch (F) {
    case tpTop:
        In.Base = {L, T + HH, W, HH};
        // The ellipse is as high as the whole face, so its middle lies on the page edge and only
        // its upper part falls within this half. With T 0 and H 24 it spans 12 to 36, with the
        // centre at 24, which is Bm.
        In.Ellipse = {L, T + HH, W, H};
        In.BrushVertical = In.BrushDiagonal = {L, T + HH, W, HH};
        In.First = CFB, In.Second = CTB;
        // TallMirror makes this fill two rows higher: with HH 12 it starts at row 13 and ends at
        // 24, or at 26 when set.
        In.Fill = {L + 1, T + HH + 1, W - 1, TallMirror ? HH + 1 : HH - 1};
        In.Centre = {L + HW, Bm};
        In.RadialFill = {L + 1, T + HH, W - 1, HH + 1};
        Out.Base = {L, T, W, HH};
        Out.Ellipse = {L, T - HH, W, H};
        Out.BrushVertical = {L, T, W, HH + 1};
        // The diagonal brush spans the full height while only the outer half is filled, so the
        // fill shows only part of the colour run.
        Out.BrushDiagonal = {L, T, W, H};
        Out.First = CFU, Out.Second = CTU;
        // With no border to cover it, the first column has to be filled as well. The right end is
        // the same in both versions.
        Out.Fill =
            (BorderWidening && PC == clNone) ? TRectF4{L, T + 1, W, HH} : TRectF4{L + 1, T + 1, W - 1, HH};
        Out.Centre = {L + HW, T};
        Out.RadialFill = {L + 1, T + 1, W - 1, H - HH - 1};
        break;
    case tpBottom:
        In.Base = {L, T, W, HH};
        In.Ellipse = {L, T, W, HH};
        In.BrushVertical = In.BrushDiagonal = {L, T, W, HH};
        // Linear brushes run from left to right or top to bottom, so the pair is swapped for the
        // bottom and right edges. CFU then stays at the outer edge and CTB next to the page for
        // every tab position.
        In.First = CTB, In.Second = CFB;
        In.Fill = {L + 1, T + 1, W - 1, HH + 1};
        In.Centre = {L + HW, T};
        In.RadialFill = {L + 1, T, W - 1, HH + 1};
        Out.Base = {L, T + HH, W, HH};
        Out.Ellipse = {L, Bm - HH, W, H};
        Out.BrushVertical = {L, T + HH - 1, W, HH};
        Out.BrushDiagonal = {L, T + HH, W, H};
        Out.First = CTU, Out.Second = CFU;
        Out.Fill = {L + 1, T + HH, W - 1, HH - 1};
        Out.Centre = {L + HW, Bm};
        Out.RadialFill = {L + 1, T + HH + 1, W - 1, HH - 1};
        break;
    case tpLeft:
        In.Base = {L + HW, T, HW, H};
        In.Ellipse = {L + HW, T, W, H};
        In.BrushVertical = In.BrushDiagonal = {L + HW, T, HW, H};
        In.First = CFB, In.Second = CTB;
        In.Fill = {L + HW + 1, T, HW + 1, H - 1};
        In.Centre = {Rt, T + HH};
        In.RadialFill = {L + HW, T, HW + 1, H - 1};
        Out.Base = {L, T, HW, H};
        Out.Ellipse = {L - HW, T, W, H};
        Out.BrushVertical = {L, T, HW, H};
        Out.BrushDiagonal = {L, T, W, H};
        Out.First = CFU, Out.Second = CTU;
        Out.Fill = Out.RadialFill = {L + 1, T + 1, HW - 1, H - 1};
        Out.Centre = {L, T + HH};
        break;
    case tpRight:
        In.Base = {L, T, HW, H};
        In.Ellipse = {L - HW, T, W, H};
        // Two columns wider than the half, to match the width of In.Fill, so the gradient does not
        // start over inside the filled area.
        In.BrushVertical = {L, T, HW + 2, H};
        In.BrushDiagonal = {L, T, HW, H};
        In.First = CTB, In.Second = CFB;
        In.Fill = {L, T, HW + 2, H - 1};
        In.Centre = {L, T + HH};
        In.RadialFill = {L, T, HW + 1, H - 1};
        Out.Base = {Rt - HW, T, HW, H};
        Out.Ellipse = {Rt - HW, T, W, H};
        Out.BrushVertical = {Rt - HW, T, HW, H};
        Out.BrushDiagonal = {Rt - HW, T, W, H};
        Out.First = CTU, Out.Second = CFU;
        Out.Fill = {Rt - HW, T + 1, HW, H - 1};
        Out.Centre = {Rt, T + HH};
        Out.RadialFill = {Rt - HW + 1, T + 1, HW - 1, H - 1};
        break;
    }
    // The fills overlap near the middle, so the half painted last wins there. On the right edge
    // In.Fill reaches into Out: with W 24 it covers columns 0 to 14 while Out begins at 12.
    // Painting In last keeps that strip visible.
    if (F == tpRight) {
        PaintHalf(G, Out, F);
        PaintHalf(G, In, F);
    } else {
        PaintHalf(G, In, F);
        PaintHalf(G, Out, F);
    }
}

void DrawGlassTab(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                  TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                  TGDIPGradient GradientMirror, const AnsiString&, TFont*, TImagePosition, bool, bool,
                  TAntiAlias, bool RoundedBorder, bool TallMirror, TTabProgress* Progress,
                  TTabPosition TabPosition) {
    TGPGraphics G(Canvas->GetHandle());
    // The bar gets a right edge reduced by 2, which DrawTabProgress adds back for top and right
    // tabs. TallMirror is passed as its Rotated argument, so on a side edge it decides whether the
    // bar runs along the height.
    if (Progress && Progress->GetVisible())
        DrawTabProgress(Progress, &G, TRect{R.Left, R.Top, R.Right - 2, R.Bottom}, TabPosition, TallMirror);
    else
        DrawTwoHalves(&G, R, Color, ColorTo, ColorMirror, ColorMirrorTo, BorderColor, Gradient,
                      GradientMirror, TabPosition, TallMirror, true);
    // Smoothing is switched on only after the fills, so the halves keep hard pixel edges and just
    // the border is antialiased.
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    if (BorderColor == clNone) return;
    TGPPen Pen(ColorToARGB(BorderColor), 1.0f);
    Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
    if (RoundedBorder)
        DrawRoundRect(&G, &Pen, R.Left, R.Top, W - 1, H - 1, 3);
    else
        DrawRectOutline(&G, &Pen, R.Left, R.Top, W - 1, H - 1);
}

TGPGraphicsPath* CreateTabShapePath(const TRect& R, TAdvTabShape Shape, TTabRounding Rounding,
                                    bool RotateLeftRight, TTabPosition TabPosition) {
    const bool Side = TabPosition == tpLeft || TabPosition == tpRight;
    // The figure is built along the tab (u, from its start) and across it
    // (v, from the outer edge), then turned onto the tab's edge.
    const Integer Length = Side ? R.Bottom - R.Top : R.Right - R.Left;
    const Integer Across = Side ? R.Right - R.Left : R.Bottom - R.Top;
    // Hf is a whole-number half, so a rounding of 3 gives 1.
    const Integer A = Rounding, Hf = Rounding / 2;
    // J sets how far a ramp reaches along the tab: the rounding plus a third of the thickness.
    // With rounding 3 and a top tab 27 high J is 12, and the slope meets the outer edge at 2 * 3 +
    // 12 = 18.
    const Integer J = A + ((Side && RotateLeftRight) ? (R.Right - R.Left) : (R.Bottom - R.Top)) / 3;
    // Lets each shape be written once for all four edges. V is 0 at the outer edge and grows
    // towards the page. U starts at the left for top and bottom tabs, at the bottom for left tabs
    // and at the top for right tabs. In a left tab of 30 by 100 at the origin, U 0 and V 30 become
    // the point (30, 100).
    auto Map = [&](Integer U, Integer V) -> TGPPoint {
        switch (TabPosition) {
        case tpBottom:
            return MakePoint(R.Left + U, R.Bottom - V);
        case tpLeft:
            return MakePoint(R.Left + V, R.Bottom - U);
        case tpRight:
            return MakePoint(R.Right - V, R.Top + U);
        default:
            return MakePoint(R.Left + U, R.Top + V);
        }
    };
    auto* Path = new TGPGraphicsPath();
    auto Line = [&](Integer U1, Integer V1, Integer U2, Integer V2) {
        TGPPoint P1 = Map(U1, V1), P2 = Map(U2, V2);
        Path->AddLine(F(P1.X), F(P1.Y), F(P2.X), F(P2.Y));
    };
    // The spline passes through all three points, so the middle one lies on the rounded corner
    // itself.
    auto Curve = [&](Integer U1, Integer V1, Integer U2, Integer V2, Integer U3, Integer V3) {
        TGPPoint P[3] = {Map(U1, V1), Map(U2, V2), Map(U3, V3)};
        Path->AddCurve(P, 3, 0.8f);
    };
    // Only the first and last points lie on the curve; the two in between pull it into the S shape
    // of a ramp.
    auto Bezier = [&](Integer U1, Integer V1, Integer U2, Integer V2, Integer U3, Integer V3, Integer U4,
                      Integer V4) {
        TGPPoint P1 = Map(U1, V1), P2 = Map(U2, V2), P3 = Map(U3, V3), P4 = Map(U4, V4);
        Path->AddBezier(F(P1.X), F(P1.Y), F(P2.X), F(P2.Y), F(P3.X), F(P3.Y), F(P4.X), F(P4.Y));
    };
    const Integer Lg = Length, Ac = Across;
    switch (Shape) {
    case tsRectangle:
        // Each shape starts at the page side of the tab's start and ends at the page side of its
        // end. Here each rounded corner takes 3 * A along both edges, so 9 pixels with a rounding
        // of 3.
        Line(0, Ac, 0, 3 * A);
        Curve(0, 3 * A, A, A, 3 * A, 0);
        Line(3 * A, 0, Lg - 3 * A, 0);
        Curve(Lg - 3 * A, 0, Lg - A, A, Lg, 3 * A);
        Line(Lg, 3 * A, Lg, Ac);
        break;
    case tsLeftRamp:
        Bezier(0, Ac, 3 * A, Ac - A, J - A, A, 2 * A + J, 0);
        Line(2 * A + J, 0, Lg - 3 * Hf, 0);
        // The end without a ramp gets a smaller corner, built on Hf instead of A.
        Curve(Lg - 3 * Hf, 0, Lg - Hf, Hf, Lg, 3 * Hf);
        Line(Lg, 3 * Hf, Lg, Ac);
        break;
    case tsRightRamp:
        Line(0, Ac, 0, 3 * Hf);
        Curve(0, 3 * Hf, Hf, Hf, 3 * Hf, 0);
        Line(3 * Hf, 0, Lg - 2 * A - J, 0);
        // The left ramp mirrored: each U is Lg minus its counterpart there, so Lg + A - J matches
        // J - A. A change to one ramp has to be repeated in the other and in tsLeftRightRamp.
        Bezier(Lg - 2 * A - J, 0, Lg + A - J, A, Lg - 3 * A, Ac - A, Lg, Ac);
        Line(0, Ac, Lg, Ac);
        break;
    case tsLeftRightRamp:
        Bezier(0, Ac, 3 * A, Ac - A, J - A, A, 2 * A + J, 0);
        Line(2 * A + J, 0, Lg - 2 * A - J, 0);
        Bezier(Lg - 2 * A - J, 0, Lg + A - J, A, Lg - 3 * A, Ac - A, Lg, Ac);
        break;
    }
    // Supplies the edge along the page for the shapes that have not drawn it.
    Path->CloseFigure();
    return Path;
}

void DrawShapedTab(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                   TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                   TGDIPGradient GradientMirror, bool, TAdvTabShape Shape, TTabRounding Rounding,
                   bool RotateLeftRight, TTabPosition TabPosition, TTabProgress* Progress) {
    TGPGraphics G(Canvas->GetHandle());
    std::unique_ptr<TGPGraphicsPath> Path(
        CreateTabShapePath(R, Shape, Rounding, RotateLeftRight, TabPosition));
    TGPRegion Region(Path.get());
    // The face is painted as plain rectangles; this clip gives it the tab's outline.
    G.SetClip(&Region, CombineModeReplace);
    TTabPosition F = TabPosition;
    // A side tab that is not rotated gets the face of a top tab, shaded from top to bottom. The
    // path above was still built for the real edge.
    if ((F == tpLeft || F == tpRight) && !RotateLeftRight) F = tpTop;
    if (Progress && Progress->GetVisible())
        DrawTabProgress(Progress, &G, R, F, RotateLeftRight);
    else
        DrawTwoHalves(&G, R, Color, ColorTo, ColorMirror, ColorMirrorTo, BorderColor, Gradient,
                      GradientMirror, F, RotateLeftRight, false);
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    if (BorderColor == clNone) return;
    // The pen is centred on the path, so with a width of 1.6 about 0.8 lies outside it. Under the
    // clip that outer part would be cut off.
    G.ResetClip();
    TGPPen Pen(ColorToARGB(BorderColor), 1.6f);
    G.DrawPath(&Pen, Path.get());
}

void DrawTabProgress(TTabProgress* Progress, TGPGraphics* Graphics, const TRect& Bounds, TTabPosition F,
                     bool Rotated) {
    if (!Graphics || !Progress) return;
    // Works on a copy, because the edge adjustments below must not reach the caller's rectangle.
    TRect R = Bounds;
    switch (F) {
    case tpTop:
        R.Top += 1, R.Right += 2;
        break;
    case tpBottom:
        R.Right += 1;
        break;
    case tpLeft:
        R.Bottom -= 1;
        break;
    case tpRight:
        R.Right += 2;
        break;
    }
    // Length is the extent along which progress grows: the width, unless a rotated side tab
    // switches it to the height.
    Integer Length = R.Right - R.Left;
    GpLinearGradientMode Mode = LinearGradientModeVertical;
    TColor C1 = Progress->GetColor(), C2 = Progress->GetColorTo();
    TColor K1 = Progress->GetCompleteColor(), K2 = Progress->GetCompleteColorTo();
    bool AlongHeight = false;
    if ((F == tpLeft || F == tpRight) && Rotated) {
        Length = R.Bottom - R.Top;
        Mode = LinearGradientModeHorizontal;
        AlongHeight = true;
        if (F == tpRight) {
            // The gradient runs from left to right, and the outer edge of a right tab is on the
            // right. Swapping keeps the first colour at the outer edge, as on a left tab.
            std::swap(C1, C2);
            std::swap(K1, K2);
        }
    }
    TGPRectF Whole = MakeRect(REAL(R.Left), REAL(R.Top), REAL(R.Right - R.Left), REAL(R.Bottom - R.Top));
    // clNone as the second colour of a pair: the first colour, solid.
    auto Fill = [&](TColor First, TColor Second, TColor Solid, TColor Test, const TGPRectF& Area) {
        // Solid and Test are passed apart from First and Second because the swap above may have
        // exchanged those two. The check must look at the original second colour and the fill must
        // use the original first.
        if (Test == clNone) {
            TGPSolidBrush Brush(ColorToARGB(Solid));
            Graphics->FillRectangle(&Brush, Area);
        } else {
            TGPLinearGradientBrush Brush(Area, ColorToARGB(First), ColorToARGB(Second), Mode);
            Graphics->FillRectangle(&Brush, Area);
        }
    };
    Fill(C1, C2, Progress->GetColor(), Progress->GetColorTo(), Whole);
    // A Max of 0 would divide by zero: nothing is complete then.
    Integer Max = Progress->GetMax();
    // The cast comes before the division, as whole-number division would drop the fraction.
    // Position 30 of 120 over a length of 200 gives 50.
    Extended V = Max != 0 ? Extended(Progress->GetPosition()) / Max * Length : 0;
    Integer Done = static_cast<Integer>(Round(V));
    TGPRectF Part;
    if (AlongHeight) {
        // A left tab fills from the bottom upwards and a right tab from the top downwards, the
        // same directions as U in CreateTabShapePath.
        Integer Top = F == tpLeft ? R.Bottom - Done : R.Top;
        Part = MakeRect(REAL(R.Left), REAL(Top), REAL(R.Right - R.Left), REAL(Done));
    } else {
        Part = MakeRect(REAL(R.Left), REAL(R.Top), REAL(Done), REAL(R.Bottom - R.Top));
    }
    // With nothing complete the area would be empty, and GDI+ does not accept an empty rectangle
    // for a linear gradient brush.
    if (Done > 0) Fill(K1, K2, Progress->GetCompleteColor(), Progress->GetCompleteColorTo(), Part);
}

} // namespace AdvOfficePager
