// The chart library (see Chart.h).
#include "platform/vcl/Chart.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Metafile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Keeps a chart's series and their points and paints them on a canvas, straight or into a
// metafile. Drawing works inwards: TChart::Draw fills the background, cuts the legend, axis labels
// and 3-D offset from the rectangle, finds one value range for all series, and then hands each
// series the remaining plot. A series turns its values into pixels itself and draws its marks
// through the shared base. Chart and series point at each other, and AddSeries, RemoveSeries and
// RemoveAllSeries change both sides together. Pen, brush and font stay on the canvas between
// steps, so a step sets what it depends on before it draws.
const TColor Palette[] = {0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0x808080, 0xFF00FF, 0x808000, 0x800000,
                          0x000080, 0x00FF00, 0x008080, 0x800080, 0xC0C0C0, 0xFFFF00, 0x000000};

// A colour a shade darker, for the 3-D faces.
TColor Darker(TColor C) {
    // Takes three quarters of each of the three colour bytes and drops the bits above them:
    // 0x808080 becomes 0x606060, as 128 * 3 / 4 is 96.
    const auto V = static_cast<std::uint32_t>(C);
    return TColorOf((((V & 0xFF) * 3 / 4)) | ((((V >> 8) & 0xFF) * 3 / 4) << 8) | ((((V >> 16) & 0xFF) * 3 / 4) << 16));
}

// Maps Low to From and High to To in a straight line. Callers pass the plot's bottom as From and
// its top as To, so larger values lie higher: with 0..11 on 200..90, the value 5 lands on 150.
int Scale(Double V, Double Low, Double High, int From, int To) {
    // An empty range would divide by zero; everything then falls on From.
    const Double T = High > Low ? (V - Low) / (High - Low) : 0;
    const Double P = From + T * (To - From);
    // The clamp keeps a value far outside the range within what an int can hold.
    return static_cast<int>(std::lround(std::clamp(P, -1e6, 1e6)));
}

// Sets the pen as well as the brush, because a line series or a wall may have left another pen
// colour or width, and DrawMark leaves the brush clear.
void Fill(TCanvas* C, TColor Color) {
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(Color);
    C->GetPen()->SetColor(clBlack);
    C->GetPen()->SetWidth(1);
    C->GetPen()->SetStyle(psSolid);
}

// The slot of point Index of N across an extent, and its centre.
int SlotCentre(int From, int To, Integer Index, Integer N) {
    // The centre is an odd number of half slots from the start: four points across 0..100 give 12,
    // 37, 62 and 87. The product is taken in Int64 so that many points on a wide extent don't
    // overflow, and N counts as at least 1 to keep the division valid.
    return From + static_cast<int>((2 * Index + 1) * static_cast<Int64>(To - From) / (2 * std::max<Integer>(N, 1)));
}

} // namespace

// ------------------------------------------------------------------ series
TChartSeries::TChartSeries(TComponent* AOwner) : TComponent(AOwner) {}

// Leaves the chart first, so that it keeps no pointer to a deleted series. RemoveAllSeries clears
// FParentChart before it deletes, and this step is then skipped.
TChartSeries::~TChartSeries() {
    if (FParentChart) FParentChart->RemoveSeries(this);
}

// FParentChart isn't written here: RemoveSeries and AddSeries set it along with the chart's list.
// Null just detaches the series.
void TChartSeries::SetParentChart(TChart* Value) {
    if (Value == FParentChart) return;
    if (FParentChart) FParentChart->RemoveSeries(this);
    if (Value) Value->AddSeries(this);
}

// NaN and infinities are stored as 0, since a single one would spoil the sum of a pie or the value
// range of the whole chart.
Integer TChartSeries::Add(Double Value, const AnsiString& Label, TColor Color) {
    FPoints.push_back({std::isfinite(Value) ? Value : 0, Label, Color});
    return Count() - 1;
}

// The first colour that is set wins: the point's own, the palette by point if ColorEachPoint, the
// series' colour, and last the palette by the series' place in its chart. An Index out of range
// throws, even when the colour wouldn't come from the point.
TColor TChartSeries::ValueColor(Integer Index) const {
    const TChartPoint& P = Point(Index);
    if (P.Color != clTeeColor) return P.Color;
    if (ColorEachPoint) return TChart::PaletteColor(Index);
    if (SeriesColor != clTeeColor) return SeriesColor;
    // A series without a chart counts as the first one.
    Integer Own = 0;
    if (FParentChart)
        for (Integer I = 0; I < FParentChart->SeriesCount(); ++I)
            if (FParentChart->Series(I) == this) Own = I;
    return TChart::PaletteColor(Own);
}

// Percentages are shares of the sum of absolute values, the same measure the pie uses for its
// slices: of 30, -10 and 60 the second is "10 %". If all values are 0, each share is 0.
AnsiString TChartSeries::MarkText(Integer Index) const {
    const TChartPoint& P = Point(Index);
    Double Sum = 0;
    for (const TChartPoint& Q : FPoints)
        Sum += std::abs(Q.Value);
    const AnsiString Value = FloatToStr(P.Value);
    const AnsiString Percent = Format("%.0f %%", {Sum > 0 ? std::abs(P.Value) * 100 / Sum : 0.0});
    switch (Marks.Style) {
    case smsPercent: return Percent;
    case smsLabel: return P.Label.empty() ? Value : P.Label;
    case smsLabelPercent: return P.Label + " " + Percent;
    case smsLabelValue: return P.Label + " " + Value;
    default: return Value;
    }
}

// At is the middle of the mark's foot; the box ends 2 pixels above it. Callers shift At to place
// the mark elsewhere.
void TChartSeries::DrawMark(TCanvas* Canvas, Integer Index, TPoint At) {
    if (!Marks.Visible) return;
    const AnsiString Text = MarkText(Index);
    // The font has to be set before the text is measured, or the box would fit another font.
    Canvas->GetFont()->Assign(Marks.Font.get());
    const int W = Canvas->TextWidth(Text) + 4, H = Canvas->TextHeight(Text) + 2;
    // Adding W to the left edge, rather than W / 2 to At.X, keeps odd widths whole: W = 25 runs
    // from At.X - 12 to At.X + 13.
    const TRect Box{At.X - W / 2, At.Y - H - 2, At.X - W / 2 + W, At.Y - 2};
    Fill(Canvas, TColorOf(0xE1FFFF));
    Canvas->Rectangle(Box);
    // A clear brush keeps the text from painting a background of its own. It stays clear
    // afterwards, so whoever fills a shape next must call Fill again.
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->TextOut(Box.Left + 2, Box.Top + 1, Text);
}

void TLineSeries::DrawValues(TCanvas* Canvas, const TRect& Plot, Integer, Integer, Double Low, Double High,
                             Integer) {
    std::vector<TPoint> Line;
    for (Integer I = 0; I < Count(); ++I)
        Line.push_back({SlotCentre(Plot.Left, Plot.Right, I, Count()),
                        Scale(Point(I).Value, Low, High, Plot.Bottom, Plot.Top)});
    // ValueColor(0) below would throw for a series without points.
    if (Line.empty()) return;
    // The whole line takes the colour of its first point; colours of later points don't show.
    Canvas->GetPen()->SetColor(ValueColor(0));
    Canvas->GetPen()->SetWidth(2);
    Canvas->Polyline(Line);
    Canvas->GetPen()->SetWidth(1);
    // Marks come after the line so that it doesn't run across them.
    for (Integer I = 0; I < Count(); ++I)
        DrawMark(Canvas, I, Line[static_cast<size_t>(I)]);
}

void TAreaSeries::DrawValues(TCanvas* Canvas, const TRect& Plot, Integer, Integer, Double Low, Double High,
                             Integer) {
    if (!Count()) return;
    // The baseline of the area. Draw's value range includes 0, so it falls inside the plot.
    const int Zero = Scale(0, Low, High, Plot.Bottom, Plot.Top);
    std::vector<TPoint> Area;
    // The outline starts on the baseline under the first point and ends on it under the last, so
    // the polygon has Count() + 2 corners.
    Area.push_back({SlotCentre(Plot.Left, Plot.Right, 0, Count()), Zero});
    for (Integer I = 0; I < Count(); ++I)
        Area.push_back({SlotCentre(Plot.Left, Plot.Right, I, Count()),
                        Scale(Point(I).Value, Low, High, Plot.Bottom, Plot.Top)});
    Area.push_back({Area.back().X, Zero});
    Fill(Canvas, ValueColor(0));
    Canvas->Polygon(Area);
    for (Integer I = 0; I < Count(); ++I)
        DrawMark(Canvas, I, Area[static_cast<size_t>(I + 1)]);
}

void TPointSeries::DrawValues(TCanvas* Canvas, const TRect& Plot, Integer, Integer, Double Low, Double High,
                              Integer) {
    for (Integer I = 0; I < Count(); ++I) {
        const TPoint P{SlotCentre(Plot.Left, Plot.Right, I, Count()),
                       Scale(Point(I).Value, Low, High, Plot.Bottom, Plot.Top)};
        // Needed for every point: the colour may differ, and the mark of the point before leaves
        // the brush clear.
        Fill(Canvas, ValueColor(I));
        Canvas->Rectangle(P.X - 4, P.Y - 4, P.X + 5, P.Y + 5);
        DrawMark(Canvas, I, {P.X, P.Y - 4});
    }
}

// Each point gets a slot, and the bars of all series share the middle 70 % of it side by side.
// With a plot 400 wide, 4 points and 2 series, a slot is 100 and a bar 35 wide; the second series'
// bar for the second point starts at 100 + 15 + 35 = 150 from the left.
void TBarSeries::DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount, Double Low,
                            Double High, Integer Depth) {
    const int N = std::max<Integer>(Count(), 1);
    const int Slot = std::max(1, (Plot.Right - Plot.Left) / N);
    // SeriesCount counts all series of the chart, whatever their kind, so a line series among them
    // takes up a bar's width too.
    const int BarW = std::max(1, Slot * 7 / 10 / std::max<Integer>(SeriesCount, 1));
    const int Zero = Scale(0, Low, High, Plot.Bottom, Plot.Top);
    for (Integer I = 0; I < Count(); ++I) {
        const int L = Plot.Left + I * Slot + Slot * 15 / 100 + Index * BarW;
        const int Y = Scale(Point(I).Value, Low, High, Plot.Bottom, Plot.Top);
        // A negative value gives a bar from the zero line down, so the edges are sorted. The extra
        // pixel keeps a bar of value 0 visible as a line.
        const TRect Bar{L, std::min(Y, Zero), L + BarW, std::max(Y, Zero) + 1};
        const TColor C = ValueColor(I);
        // The right and top faces go half the depth up and to the right. They are drawn before the
        // front, which then covers the shared edges.
        if (Depth > 0) {
            const int D = Depth / 2;
            Fill(Canvas, Darker(C));
            Canvas->Polygon({{Bar.Right, Bar.Top}, {Bar.Right + D, Bar.Top - D}, {Bar.Right + D, Bar.Bottom - D},
                             {Bar.Right, Bar.Bottom}});
            Canvas->Polygon({{Bar.Left, Bar.Top}, {Bar.Left + D, Bar.Top - D}, {Bar.Right + D, Bar.Top - D},
                             {Bar.Right, Bar.Top}});
        }
        Fill(Canvas, C);
        Canvas->Rectangle(Bar);
        DrawMark(Canvas, I, {(Bar.Left + Bar.Right) / 2, Bar.Top});
    }
}

// TBarSeries turned on its side: values run from left to right and slots are stacked upwards.
void THorizBarSeries::DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount,
                                 Double Low, Double High, Integer Depth) {
    const int N = std::max<Integer>(Count(), 1);
    const int Slot = std::max(1, (Plot.Bottom - Plot.Top) / N);
    const int BarH = std::max(1, Slot * 7 / 10 / std::max<Integer>(SeriesCount, 1));
    const int Zero = Scale(0, Low, High, Plot.Left, Plot.Right);
    for (Integer I = 0; I < Count(); ++I) {
        // The first point lies at the bottom. With Plot.Bottom 200, a slot of 50 and one series,
        // its bar runs from 200 - 50 + 7 = 157 down to 192.
        const int T = Plot.Bottom - (I + 1) * Slot + Slot * 15 / 100 + Index * BarH;
        const int X = Scale(Point(I).Value, Low, High, Plot.Left, Plot.Right);
        const TRect Bar{std::min(X, Zero), T, std::max(X, Zero) + 1, T + BarH};
        const TColor C = ValueColor(I);
        if (Depth > 0) {
            const int D = Depth / 2;
            Fill(Canvas, Darker(C));
            Canvas->Polygon({{Bar.Left, Bar.Top}, {Bar.Left + D, Bar.Top - D}, {Bar.Right + D, Bar.Top - D},
                             {Bar.Right, Bar.Top}});
        }
        Fill(Canvas, C);
        Canvas->Rectangle(Bar);
        // DrawMark centres the box over At and builds it upwards, so the point is moved right of
        // the bar's end and below its middle.
        DrawMark(Canvas, I, {Bar.Right + 12, (Bar.Top + Bar.Bottom) / 2 + 6});
    }
}

// Slices start at three o'clock and run counter-clockwise, each as wide as its value's share of
// the absolute sum: 1, 1 and 2 give two quarters and a half. The value range is not used, and
// Depth only makes the circle smaller.
void TPieSeries::DrawValues(TCanvas* Canvas, const TRect& Plot, Integer, Integer, Double, Double, Integer Depth) {
    Double Sum = 0;
    for (const TChartPoint& P : FPoints)
        Sum += std::abs(P.Value);
    // With no points or only zeros there are no shares to divide by, and nothing is drawn.
    if (Sum <= 0) return;
    const int Size = std::min(Plot.Right - Plot.Left, Plot.Bottom - Plot.Top) - Depth;
    if (Size <= 4) return;
    const int CX = (Plot.Left + Plot.Right) / 2, CY = (Plot.Top + Plot.Bottom) / 2;
    const TRect Box{CX - Size / 2, CY - Size / 2, CX - Size / 2 + Size, CY - Size / 2 + Size};
    const Double R = Size / 2.0;
    Double Angle = 0;
    for (Integer I = 0; I < Count(); ++I) {
        const Double Sweep = std::abs(Point(I).Value) / Sum * 2 * std::numbers::pi;
        // A value of 0 gets neither slice nor mark. Its start and end would coincide, which Pie
        // takes as the full ellipse.
        if (Sweep <= 0) continue;
        const Double A1 = Angle, A2 = Angle + Sweep;
        Fill(Canvas, ValueColor(I));
        // A lone non-zero value fills the circle. Start and end meet there, so it is drawn as an
        // ellipse; the small tolerance absorbs rounding in the sweep.
        if (Sweep >= 2 * std::numbers::pi - 1e-9)
            Canvas->Ellipse(Box);
        else
            Canvas->Pie(Box.Left, Box.Top, Box.Right, Box.Bottom, CX + int(std::lround(R * std::cos(A1))),
                        CY - int(std::lround(R * std::sin(A1))), CX + int(std::lround(R * std::cos(A2))),
                        CY - int(std::lround(R * std::sin(A2))));
        // The mark sits on the slice's middle line at 70 % of the radius. Sines are subtracted
        // because y grows downwards on the canvas.
        const Double Mid = (A1 + A2) / 2;
        DrawMark(Canvas, I,
                 {CX + int(std::lround(R * 0.7 * std::cos(Mid))), CY - int(std::lround(R * 0.7 * std::sin(Mid))) + 6});
        Angle = A2;
    }
}

// ------------------------------------------------------------------ chart
TChart::TChart(TComponent* AOwner) : TComponent(AOwner) {}

// The chart deletes the series still attached to it. A series deleted earlier has already taken
// itself off the list.
TChart::~TChart() {
    RemoveAllSeries();
}

TColor TChart::PaletteColor(Integer Index) {
    // The second modulo brings negative indexes into range too: with 15 colours, 16 gives entry 1
    // and -1 gives entry 14.
    constexpr Integer N = sizeof(Palette) / sizeof(Palette[0]);
    return Palette[((Index % N) + N) % N];
}

void TChart::RemoveAllSeries() {
    while (!FSeries.empty()) {
        TChartSeries* S = FSeries.back();
        // The series is taken off the list and its back pointer cleared before the delete;
        // otherwise its destructor would call RemoveSeries in the middle of this loop.
        FSeries.pop_back();
        S->FParentChart = nullptr;
        delete S;
    }
}

void TChart::AddSeries(TChartSeries* Series) {
    // Null and a series already in this chart are ignored. One from another chart is moved, so a
    // series is never listed by two.
    if (!Series || std::find(FSeries.begin(), FSeries.end(), Series) != FSeries.end()) return;
    if (Series->FParentChart) Series->FParentChart->RemoveSeries(Series);
    // The place in the list matters: it picks the palette colour, the bar's position within a slot
    // and the drawing order.
    FSeries.push_back(Series);
    Series->FParentChart = this;
}

// Only unlinks the series and doesn't delete it, unlike RemoveAllSeries; a series of another chart
// is left alone.
void TChart::RemoveSeries(TChartSeries* Series) {
    auto It = std::find(FSeries.begin(), FSeries.end(), Series);
    if (It == FSeries.end()) return;
    FSeries.erase(It);
    Series->FParentChart = nullptr;
}

void TChart::Draw(TCanvas* Canvas, const TRect& Rect) {
    if (!Canvas) return;
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FillRect(Rect);
    TRect Area{Rect.Left + 8, Rect.Top + 8, Rect.Right - 8, Rect.Bottom - 8};

    // Legend: a single series coloured by point lists its points, otherwise
    // the series' titles.
    if (Legend.Visible && !FSeries.empty()) {
        // A series without points shows the first palette colour, since ValueColor(0) would throw
        // for it.
        std::vector<std::pair<AnsiString, TColor>> Items;
        TChartSeries* First = FSeries.front();
        if (FSeries.size() == 1 && First->ColorEachPoint)
            for (Integer I = 0; I < First->Count(); ++I)
                Items.push_back({First->Point(I).Label, First->ValueColor(I)});
        else
            for (TChartSeries* S : FSeries)
                Items.push_back({S->Title, S->Count() ? S->ValueColor(0) : PaletteColor(0)});
        Canvas->GetFont()->Assign(Legend.Font.get());
        int TextW = 0;
        for (auto& [Text, C] : Items)
            TextW = std::max(TextW, Canvas->TextWidth(Text));
        const int LineH = std::max(Canvas->TextHeight("Wg"), 10) + 2;
        // 20 pixels for the colour box and its gaps, where the text starts, and 6 after the text.
        const int W = TextW + 26;
        // A legend that would take half the width or more is left out, and the plot keeps the
        // room. In an area 200 wide, texts may be up to 73 wide.
        if (W < (Area.Right - Area.Left) / 2) {
            const TRect Box{Area.Right - W, Area.Top, Area.Right, Area.Top + 4 + LineH * int(Items.size())};
            Fill(Canvas, clWhite);
            Canvas->Rectangle(Box);
            for (size_t I = 0; I < Items.size(); ++I) {
                const int Y = Box.Top + 2 + LineH * int(I);
                Fill(Canvas, Items[I].second);
                Canvas->Rectangle(Box.Left + 4, Y + (LineH - 8) / 2, Box.Left + 14, Y + (LineH - 8) / 2 + 8);
                // Fill made the brush solid for the colour box; the text needs it clear again.
                Canvas->GetBrush()->SetStyle(bsClear);
                Canvas->TextOut(Box.Left + 20, Y, Items[I].first);
            }
            Area.Right -= W + 8;
        }
    }
    if (Area.Right - Area.Left < 8 || Area.Bottom - Area.Top < 8) return;

    bool Axes = false;
    for (TChartSeries* S : FSeries)
        Axes = Axes || S->UsesAxes();
    const Integer Depth = View3D ? 12 : 0;
    TRect Plot = Area;
    // Only pies, or no series at all: each gets the full area without walls, frame or axes. One
    // series with axes is enough to take the path below, and pies then draw into the same plot.
    if (!Axes) {
        for (TChartSeries* S : FSeries)
            S->DrawValues(Canvas, Plot, 0, 1, 0, 0, Depth);
        return;
    }
    const bool ShowAxes = AxisVisible && (LeftAxis.Visible || BottomAxis.Visible);
    if (ShowAxes) {
        // Room for the value labels: left of the plot for upright series, below it for horizontal
        // bars.
        Plot.Left += 36;
        Plot.Bottom -= 14;
    }
    // The 3-D offset goes up and to the right, so the back wall needs space on just these two
    // sides.
    Plot.Top += Depth;
    Plot.Right -= Depth;
    if (Plot.Right - Plot.Left < 4 || Plot.Bottom - Plot.Top < 4) return;

    // Starting at 0 keeps the zero line in the range for bars and areas. Values 5 and 8 give 0..8,
    // and 0..8.8 with the room for marks.
    Double Low = 0, High = 0;
    for (TChartSeries* S : FSeries)
        for (Integer I = 0; I < S->Count(); ++I) {
            Low = std::min(Low, S->Point(I).Value);
            High = std::max(High, S->Point(I).Value);
        }
    // No points, or only zeros, would leave an empty range in which Scale can't tell values apart.
    if (High <= Low) High = Low + 1;
    // Room above the highest value for its mark.
    High += (High - Low) / 10;

    if (View3DWalls) {
        auto Wall = [&](TChartWall& W, const std::vector<TPoint>& Corners) {
            Canvas->GetBrush()->Assign(W.Brush.get());
            Canvas->GetPen()->SetColor(clGray);
            Canvas->GetPen()->SetWidth(1);
            Canvas->Polygon(Corners);
        };
        const int D = Depth;
        Wall(BackWall, {{Plot.Left + D, Plot.Top - D}, {Plot.Right + D, Plot.Top - D},
                        {Plot.Right + D, Plot.Bottom - D}, {Plot.Left + D, Plot.Bottom - D}});
        // Without depth the left and bottom walls would have no area; the back wall then fills the
        // plot itself.
        if (D > 0) {
            Wall(LeftWall, {{Plot.Left, Plot.Top}, {Plot.Left + D, Plot.Top - D}, {Plot.Left + D, Plot.Bottom - D},
                            {Plot.Left, Plot.Bottom}});
            Wall(BottomWall, {{Plot.Left, Plot.Bottom}, {Plot.Left + D, Plot.Bottom - D},
                              {Plot.Right + D, Plot.Bottom - D}, {Plot.Right, Plot.Bottom}});
        }
    }
    if (FrameVisible) {
        // The frame is drawn over the walls, and a solid brush would hide them.
        Canvas->GetBrush()->SetStyle(bsClear);
        Canvas->GetPen()->SetColor(clBlack);
        Canvas->Rectangle(Plot);
    }
    if (ShowAxes) {
        Canvas->GetPen()->SetColor(clBlack);
        Canvas->GetPen()->SetWidth(1);
        Canvas->MoveTo(Plot.Left, Plot.Top);
        Canvas->LineTo(Plot.Left, Plot.Bottom);
        Canvas->LineTo(Plot.Right, Plot.Bottom);
        Canvas->GetFont()->Assign(LeftAxis.LabelsFont.get());
        Canvas->GetBrush()->SetStyle(bsClear);
        // The first series alone decides where the labels go. The list can't be empty here,
        // because a series with axes was found above.
        const bool Horizontal = dynamic_cast<THorizBarSeries*>(FSeries.front()) != nullptr;
        const AnsiString LowText = FloatToStr(Low), HighText = FloatToStr(std::round(High));
        if (Horizontal) {
            Canvas->TextOut(Plot.Left, Plot.Bottom + 1, LowText);
            Canvas->TextOut(Plot.Right - Canvas->TextWidth(HighText), Plot.Bottom + 1, HighText);
        } else {
            Canvas->TextOut(Plot.Left - 3 - Canvas->TextWidth(LowText), Plot.Bottom - 6, LowText);
            Canvas->TextOut(Plot.Left - 3 - Canvas->TextWidth(HighText), Plot.Top - 6, HighText);
        }
    }
    // Series come last, over walls, frame and axes, and a later one covers those before it.
    for (size_t I = 0; I < FSeries.size(); ++I)
        FSeries[I]->DrawValues(Canvas, Plot, Integer(I), SeriesCount(), Low, High, Depth);
}

// Just the size of Rect counts, at least 1 by 1; the drawing starts at 0, 0. Until release hands
// the metafile to the caller, the unique_ptr frees it if drawing throws.
TMetafile* TChart::TeeCreateMetafile(bool Enhanced, const TRect& Rect) {
    auto M = std::make_unique<TMetafile>();
    M->SetWidth(std::max<Integer>(Rect.Right - Rect.Left, 1));
    M->SetHeight(std::max<Integer>(Rect.Bottom - Rect.Top, 1));
    {
        // The block ends the canvas before the metafile is touched again: a metafile canvas stores
        // its recording in the metafile only when it is destroyed.
        TMetafileCanvas C(M.get(), nullptr);
        Draw(&C, TRect{0, 0, M->GetWidth(), M->GetHeight()});
    }
    if (!Enhanced) M->SetEnhanced(false);
    return M.release();
}
