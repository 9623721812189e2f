// Drawing one page of the demo report (tools/report-demo) as the preview
// does, at 100% and 200%: its frame and shadow, then every object of the
// prepared page unpacked and drawn through its own drawing code.
//
// Floor: the platform drawing the same primitives directly. The page is
// drawn once into a metafile at the same size; the floor plays those records
// back into the same bitmap, which is the drawing with none of the report's
// object work. Reported: pages/s and the ratio to the floor.
#include "report-demo/ReportDemo.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TPreviewPage {
    TPreviewPage() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        Demo = std::make_unique<TReportDemo>(60, false);
        Demo->Report->ShowProgress = false;
        Demo->Report->PrepareReportPages();
    }
    TfrEMFPages* Pages() const { return Demo->Report->EMFPages; }
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TReportDemo> Demo;
};

TPreviewPage& Shared() {
    static TPreviewPage Page;
    return Page;
}

TRect PageRect(Double Zoom) {
    const TfrPageInfo& Info = Shared().Pages()->GetPageInfo(0);
    return TRect{10, 10, 10 + Integer(Info.PrnInfo.PageWidth * Zoom), 10 + Integer(Info.PrnInfo.PageHeight * Zoom)};
}

void DrawPage(TCanvas* C, const TRect& R) {
    TfrEMFPages* Pages = Shared().Pages();
    C->GetPen()->SetColor(clBlack);
    C->GetBrush()->SetColor(clWhite);
    C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
    C->Polyline({{R.Left + 1, R.Bottom}, {R.Right, R.Bottom}, {R.Right, R.Top + 1}});
    Pages->GetPageInfo(0).Visible = true;
    Pages->Draw(0, C, R);
}

void BM_PreviewPage(benchmark::State& State) {
    const Double Zoom = State.range(0) / 100.0;
    const TRect R = PageRect(Zoom);
    TBitmap Target;
    Target.SetSize(R.Right + 10, R.Bottom + 10);
    for (auto _ : State) {
        DrawPage(Target.GetCanvas(), R);
        benchmark::ClobberMemory();
    }
    State.counters["pages/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PreviewPageFloor(benchmark::State& State) {
    const Double Zoom = State.range(0) / 100.0;
    const TRect R = PageRect(Zoom);
    TBitmap Target;
    Target.SetSize(R.Right + 10, R.Bottom + 10);
    TMetafile Recorded;
    Recorded.SetWidth(R.Right + 10);
    Recorded.SetHeight(R.Bottom + 10);
    {
        TMetafileCanvas Canvas(&Recorded, nullptr);
        DrawPage(&Canvas, R);
    }
    for (auto _ : State) {
        Target.GetCanvas()->Draw(0, 0, &Recorded);
        benchmark::ClobberMemory();
    }
    State.counters["pages/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewPageFloor)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
