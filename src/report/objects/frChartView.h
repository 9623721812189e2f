// TfrChartView: the add-in report object that draws a business chart. Its
// data are ";"-separated lists in the memo (line 1 the labels, line 2 the
// values of a single series; with several series line 1 holds the series'
// titles and line k + 1 the values of series k), typed in the designer or
// gathered while the report is built from the texts of the objects named
// by LegendObj and ValueObj.
//
// Record, after the common record (report/engine/frView.h):
//   selector 1 byte: 0 options, 1 stored picture
//   0: the options block (48 bytes, below), then LegendObj, ValueObj and
//      Top10Label as report stream strings
//   1: int32 byte count, then that many bytes of a Windows metafile
// Options block:
//   0 ChartType 1 (0 line, 1 area, 2 points, 3 bars, 4 horizontal bars, 5 pie)
//   1 Dim3D 1 | 2 IsSingle 1 | 3 ShowLegend 1 | 4 ShowAxis 1 | 5 ShowMarks 1 |
//   6 Colored 1 | 7 MarksStyle 1 (0..4) | 8 Top10Num int32 |
//   12 reserved 36 (kept as read)
#pragma once

#include "report/engine/frView.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TChart;
class TMetafile;

struct TfrChartOptions {
    Byte ChartType = 0;
    Byte Dim3D = 1;
    Byte IsSingle = 1;
    Byte ShowLegend = 1;
    Byte ShowAxis = 0;
    Byte ShowMarks = 1;
    Byte Colored = 1;
    Byte MarksStyle = 0;
    std::int32_t Top10Num = 0;
    std::array<Byte, 36> Reserved{};
};
constexpr Integer frChartOptionsSize = 48;

class TfrChartView : public TfrView {
    K_CLASS(TfrChartView, TfrView)
public:
    TfrChartView();
    ~TfrChartView() override;

    void DefineProperties() override;
    void OnHook(TfrView* View) override;
    void Draw(TCanvas* ACanvas) override;
    // No items of its own, and none of the base's.
    void DefinePopupMenu(TPopupMenu*) override {}
    void Print(TStream* Stream) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void ShowEditor() override;

    // The text as a number: leading characters up to a digit or "-" and
    // trailing ones after the last digit dropped, the locale's thousands
    // separators removed; 0 when it still does not read.
    static Double ParseNumber(const AnsiString& Text);
    // Keeps the N largest (value, label) items, largest first; equal values
    // keep their order. With RestLabel the sum of the others follows.
    static void TopGroup(std::vector<std::pair<Double, AnsiString>>& Items, Integer N, const AnsiString& RestLabel);

    // Builds the chart from the memo; false when the lists do not fit and
    // nothing is drawn. Draw stretches the result over the object.
    bool BuildChart();

    std::unique_ptr<TChart> Chart;
    std::unique_ptr<TMetafile> StoredPicture;
    Integer SeriesIndex = 0;
    AnsiString LastValue;
    TfrChartOptions Options;
    AnsiString LegendObj, ValueObj, Top10Label;
};

// The editor dialog (TfrChartForm) runs through this entry.
extern std::function<void(TfrChartView* View)> frChartEditor;

void frChartViewInit();
void frChartViewDone();
