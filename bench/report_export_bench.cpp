// Exporting the demo report (tools/report-demo) over 10^3 and 10^4 records
// to a ".xls" workbook and to RTF, from prepared pages, through the report's
// export call with the filters' dialogs off (as the print form has them).
// Aim: linear growth, 10^3 -> 10^4 at most 12x.
//
// Floors: walking the prepared pages through the export call with a filter
// that only collects their texts (what both exports do before they write);
// writing the same cells' records (one LABEL per text line the pages
// hand over, with its text) to a memory stream, which any workbook export
// has to do at least, and writing the same texts alone, which any RTF
// export has to do at least; the texts are collected once, outside the
// timing.
#include "report-demo/ReportDemo.h"
#include "report/engine/frExportFilter.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "report/objects/PsExcelObjects.h"
#include "report/objects/PsfrEXCELExport.h"
#include "report/objects/PsfrRTFExport.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

struct TReportLibrary {
    TReportLibrary() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
    }
    std::unique_ptr<TfrGlobals> Globals;
};

// One prepared demo per size, built once.
TReportDemo& Demo(int64_t Records) {
    static TReportLibrary Library;
    static std::map<int64_t, std::unique_ptr<TReportDemo>> Demos;
    auto& D = Demos[Records];
    if (!D) {
        D = std::make_unique<TReportDemo>(Integer(Records), false);
        D->Report->ShowProgress = false;
        D->Report->PrepareReportPages();
    }
    return *D;
}

const AnsiString& OutputFile() {
    static const AnsiString Name = GetTempDir() + "keldro_export_bench_" + IntToStr(Integer(::getpid()));
    return Name;
}

template <class TFilter> void Export(benchmark::State& State) {
    TReportDemo& D = Demo(State.range(0));
    TFilter Filter;
    Filter.ShowDialog = false;
    Filter.ExportImages = false;
    Filter.ExportFrames = false;
    for (auto _ : State) D.Report->ExportTo(&Filter, OutputFile());
    Int64 Bytes = 0;
    {
        TFileStream File(OutputFile(), fmOpenRead);
        Bytes = File.GetSize();
    }
    DeleteFile(OutputFile());
    State.counters["pages"] = double(D.Report->EMFPages->GetCount());
    State.counters["bytes"] = double(Bytes);
    State.counters["pages/s"] = benchmark::Counter(double(D.Report->EMFPages->GetCount()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ExportWorkbook(benchmark::State& State) {
    Export<TPsfrEXCELExport>(State);
}
BENCHMARK(BM_ExportWorkbook)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportRTF(benchmark::State& State) {
    Export<TPsfrRTFExport>(State);
}
BENCHMARK(BM_ExportRTF)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The text lines the pages hand to a filter.
class TTextCollector : public TfrExportFilter {
public:
    Integer ShowModal() override { return mrOk; }
    void OnText(const TRect&, Integer X, Integer Y, const AnsiString& Text, Integer, TfrView*) override {
        Texts.push_back({X, Y, Text});
    }
    struct TLine {
        Integer X, Y;
        AnsiString Text;
    };
    std::vector<TLine> Texts;
};

// The floor of both exports: the report's export call walking the prepared
// pages with a filter that only collects their texts. Whatever a filter
// writes comes on top of this.
void BM_ExportFloorCollectTexts(benchmark::State& State) {
    TReportDemo& D = Demo(State.range(0));
    size_t Texts = 0;
    for (auto _ : State) {
        TTextCollector Collector;
        D.Report->ExportTo(&Collector, OutputFile());
        Texts = Collector.Texts.size();
    }
    DeleteFile(OutputFile());
    State.counters["pages"] = double(D.Report->EMFPages->GetCount());
    State.counters["texts"] = double(Texts);
    State.counters["pages/s"] = benchmark::Counter(double(D.Report->EMFPages->GetCount()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExportFloorCollectTexts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportFloorWriteCells(benchmark::State& State) {
    TReportDemo& D = Demo(State.range(0));
    TTextCollector Collector;
    D.Report->ExportTo(&Collector, OutputFile());
    DeleteFile(OutputFile());
    for (auto _ : State) {
        TMemoryStream Out;
        for (const auto& L : Collector.Texts) {
            TPsBIFFRecord R(0x0204);
            R.U16(unsigned(L.Y / 16) & 0x3FFF)
                .U16(unsigned(L.X / 64) & 0xFF)
                .U16(16)
                .U16(unsigned(L.Text.size()));
            R.Bytes(L.Text.data(), L.Text.size()).WriteTo(&Out);
        }
        benchmark::DoNotOptimize(Out.GetMemory());
    }
    State.counters["texts"] = double(Collector.Texts.size());
}
BENCHMARK(BM_ExportFloorWriteCells)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportFloorWriteTexts(benchmark::State& State) {
    TReportDemo& D = Demo(State.range(0));
    TTextCollector Collector;
    D.Report->ExportTo(&Collector, OutputFile());
    DeleteFile(OutputFile());
    for (auto _ : State) {
        TMemoryStream Out;
        for (const auto& L : Collector.Texts)
            Out.WriteBuffer(L.Text.data(), LongInt(L.Text.size()));
        benchmark::DoNotOptimize(Out.GetMemory());
    }
    State.counters["texts"] = double(Collector.Texts.size());
}
BENCHMARK(BM_ExportFloorWriteTexts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
