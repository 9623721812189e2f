// A small business-chart library: TChart holds series of (value, label,
// colour) points and draws them on a canvas or into a metafile: line, area,
// point, bar, horizontal bar and pie series, optional axes, legend, value
// marks (value, percent, label, label and percent, label and value), walls
// and a simple 3-D depth offset. Only what the report's chart object needs.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

class TMetafile;
class TWinControl;
class TChart;

// The colour a point gets from the chart's palette.
constexpr TColor clTeeColor = TColorOf(0x20000000);

enum TSeriesMarksStyle : Byte { smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue };

struct TSeriesMarks {
    bool Visible = false;
    TSeriesMarksStyle Style = smsValue;
    std::unique_ptr<TFont> Font = std::make_unique<TFont>();
};

struct TChartWall {
    std::unique_ptr<TBrush> Brush = std::make_unique<TBrush>();
};

struct TChartAxis {
    bool Visible = true;
    std::unique_ptr<TFont> LabelsFont = std::make_unique<TFont>();
};

struct TChartLegend {
    bool Visible = true;
    std::unique_ptr<TFont> Font = std::make_unique<TFont>();
};

struct TChartTitle {
    std::unique_ptr<TFont> Font = std::make_unique<TFont>();
};

struct TView3DOptions {
    Integer Elevation = 345;
    Integer Rotation = 345;
    bool Orthogonal = true;
};

struct TChartPoint {
    Double Value = 0;
    AnsiString Label;
    TColor Color = clTeeColor;
};

class TChartSeries : public TComponent {
    K_CLASS(TChartSeries, TComponent)
public:
    explicit TChartSeries(TComponent* AOwner = nullptr);
    ~TChartSeries() override;

    TChart* GetParentChart() const { return FParentChart; }
    void SetParentChart(TChart* Value);

    // Index of the new point.
    Integer Add(Double Value, const AnsiString& Label = "", TColor Color = clTeeColor);
    void Clear() { FPoints.clear(); }
    Integer Count() const { return static_cast<Integer>(FPoints.size()); }
    const TChartPoint& Point(Integer Index) const { return FPoints.at(static_cast<size_t>(Index)); }
    // The colour the point is drawn in.
    TColor ValueColor(Integer Index) const;
    // The mark text of a point by the marks' style.
    AnsiString MarkText(Integer Index) const;

    bool ColorEachPoint = false;
    AnsiString Title;
    TColor SeriesColor = clTeeColor;
    TSeriesMarks Marks;

protected:
    friend class TChart;
    // Whether the series is drawn on value axes (all but pie).
    virtual bool UsesAxes() const { return true; }
    virtual void DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount, Double Low,
                            Double High, Integer Depth) = 0;
    std::vector<TChartPoint> FPoints;
    TChart* FParentChart = nullptr;
    void DrawMark(TCanvas* Canvas, Integer Index, TPoint At);
};

class TLineSeries : public TChartSeries {
    K_CLASS(TLineSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
protected:
    void DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount, Double Low, Double High,
                    Integer Depth) override;
};

class TAreaSeries : public TChartSeries {
    K_CLASS(TAreaSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
protected:
    void DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount, Double Low, Double High,
                    Integer Depth) override;
};

class TPointSeries : public TChartSeries {
    K_CLASS(TPointSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
protected:
    void DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount, Double Low, Double High,
                    Integer Depth) override;
};

class TBarSeries : public TChartSeries {
    K_CLASS(TBarSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
protected:
    void DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount, Double Low, Double High,
                    Integer Depth) override;
};

class THorizBarSeries : public TChartSeries {
    K_CLASS(THorizBarSeries, TChartSeries)
public:
    using TChartSeries::TChartSeries;
protected:
    void DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount, Double Low, Double High,
                    Integer Depth) override;
};

class TPieSeries : public TChartSeries {
    K_CLASS(TPieSeries, TChartSeries)
public:
    explicit TPieSeries(TComponent* AOwner = nullptr) : TChartSeries(AOwner) { ColorEachPoint = true; }
protected:
    bool UsesAxes() const override { return false; }
    void DrawValues(TCanvas* Canvas, const TRect& Plot, Integer Index, Integer SeriesCount, Double Low, Double High,
                    Integer Depth) override;
};

class TChart : public TComponent {
    K_CLASS(TChart, TComponent)
public:
    explicit TChart(TComponent* AOwner = nullptr);
    ~TChart() override;

    // Frees every series.
    void RemoveAllSeries();
    void AddSeries(TChartSeries* Series);
    void RemoveSeries(TChartSeries* Series);
    Integer SeriesCount() const { return static_cast<Integer>(FSeries.size()); }
    TChartSeries* Series(Integer Index) const { return FSeries.at(static_cast<size_t>(Index)); }

    void Draw(TCanvas* Canvas, const TRect& Rect);
    // A new metafile (the caller's) of the chart drawn at Rect's size.
    TMetafile* TeeCreateMetafile(bool Enhanced, const TRect& Rect);
    // The palette's colour for point or series Index.
    static TColor PaletteColor(Integer Index);

    TWinControl* Parent = nullptr;
    bool Visible = true;
    Byte BevelOuter = 1, BevelInner = 0; // 0 none
    bool FrameVisible = true;
    TChartWall LeftWall, BottomWall, BackWall;
    bool View3D = true;
    bool View3DWalls = true;
    TView3DOptions View3DOptions;
    TChartLegend Legend;
    TChartTitle Title;
    TChartAxis LeftAxis, RightAxis, TopAxis, BottomAxis;
    bool AxisVisible = true;
    TColor Color = clWhite;

private:
    std::vector<TChartSeries*> FSeries;
};
