// Layout of a multi-line tab control ("Tabs" style, captions of 3 to 14
// characters) at strip widths of 300 to 1,200 pixels, for 50 to 400 tabs,
// and painting the laid-out control into a 32-bit bitmap. The layout
// figures per tab count show how the time grows with the number of tabs.
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxPC.h"
#include "ui/foundation/cxPCPainters.h"
#include "ui/foundation/cxPCTabs.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct TApp {
    TApp() { InitApplication(); }
    ~TApp() { DoneApplication(); }
};

std::unique_ptr<TcxTabControl> MakeControl(int Tabs, int Width) {
    auto C = std::make_unique<TcxTabControl>(nullptr);
    C->SetStyle(cxPCTabsStyle);
    C->SetMultiLine(true);
    C->SetBounds(0, 0, Width, 4000);
    C->GetTabs()->BeginUpdate();
    for (int I = 0; I < Tabs; ++I)
        C->GetTabs()->Add("Tab" + std::string(static_cast<size_t>(I * 7 % 12), 'x'));
    C->GetTabs()->EndUpdate();
    return C;
}

// range(0): tab count, range(1): width.
void MultiLineLayout(benchmark::State& State) {
    TApp App;
    auto C = MakeControl(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
    for (auto _ : State) {
        C->RequestLayout();
        benchmark::DoNotOptimize(C->GetRowCount());
    }
    State.counters["rows"] = C->GetRowCount();
    State.SetComplexityN(State.range(0));
}
BENCHMARK(MultiLineLayout)
    ->ArgsProduct({{50, 100, 200, 400}, {300, 600, 1200}})
    ->Unit(benchmark::kMicrosecond);

void MultiLineLayoutGrowth(benchmark::State& State) {
    TApp App;
    auto C = MakeControl(static_cast<int>(State.range(0)), 600);
    for (auto _ : State)
        C->RequestLayout();
    State.SetComplexityN(State.range(0));
}
BENCHMARK(MultiLineLayoutGrowth)
    ->RangeMultiplier(2)
    ->Range(25, 800)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

void MultiLinePaint(benchmark::State& State) {
    TApp App;
    const int Width = static_cast<int>(State.range(0));
    auto C = MakeControl(200, Width);
    C->SetBounds(0, 0, Width, 1500);
    TBitmap Bitmap(Width, 1500);
    Bitmap.SetPixelFormat(pf32bit);
    TcxCanvas Canvas(Bitmap.GetCanvas());
    for (auto _ : State) {
        SelectClipRgn(Canvas.GetHandle(), nullptr);
        C->GetPainter()->Paint(&Canvas);
    }
}
BENCHMARK(MultiLinePaint)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

} // namespace
