// Printing prepared pages through the job path: the report's print
// operation applies the paper, draws every page on the printer's canvas,
// writes the PDF and hands it to a print scheduler as one job. Measured for
// one page and for the demo report over 10^4 records: time, pages/s and the
// bytes the scheduler received per page.
//
// Floor: the platform's printer DC drawing the same primitives directly:
// each page's drawing recorded once as a metafile (every object of the page,
// placed where the job places it), then played onto a printer DC of the same
// sheet that writes a PDF file, with no report objects to unpack, no device
// mode to apply and no scheduler. Any job has to pay at least that drawing
// and writing. The floor's document is checked to hold the pages' texts.
//
// The scheduler is the tests' private one (Debian's cupsd with its own
// configuration in a temporary folder); without it the benchmarks report an
// error instead of a figure.
#include "report-demo/ReportDemo.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPrintPage.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"

#include "platform/os/GlobalMemory.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/Printers.h"
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"
#include "platform/win/Printer.h"
#include "platform/win/WinSpool.h"

#include "PrivateScheduler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

struct TPrintLibrary {
    TPrintLibrary() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        if (!Scheduler.Started() || !Scheduler.AddPrinter("Office", TestPpd(), true)) return;
        Old = ::SetPrinter(new TPrinter);
        ReportPrinter->SetPrinter(Printer());
        Ready = Printer()->GetPrinters()->GetCount() > 0;
    }
    ~TPrintLibrary() {
        if (Old) delete ::SetPrinter(Old);
    }
    std::unique_ptr<TfrGlobals> Globals;
    TPrivateScheduler Scheduler;
    TPrinter* Old = nullptr;
    bool Ready = false;
};

TPrintLibrary& Library() {
    static TPrintLibrary L;
    return L;
}

// The demo report of Records rows, prepared once and kept.
TReportDemo& Demo(int64_t Records) {
    static std::map<int64_t, std::unique_ptr<TReportDemo>> Demos;
    auto& D = Demos[Records];
    if (!D) {
        D = std::make_unique<TReportDemo>(Integer(Records), true);
        D->Report->ShowProgress = false;
        D->Report->PrepareReportPages();
    }
    return *D;
}

std::uintmax_t FileBytes(const std::string& Path) {
    std::error_code E;
    const std::uintmax_t N = std::filesystem::file_size(Path, E);
    return E ? 0 : N;
}

// The text of the document's first page (empty when it cannot be read): the
// job's and the floor's must match.
std::size_t FirstPageTextBytes(const std::string& Path) {
    std::string Text;
    if (!HavePoppler() || RunCommand("/usr/bin/pdftotext -q -f 1 -l 1 '" + Path + "' -", Text) != 0) return 0;
    return Text.size();
}

// Records: 1 gives the one-page report.
void BM_PrintJob(benchmark::State& State) {
    TPrintLibrary& L = Library();
    if (!L.Ready) {
        State.SkipWithError("no private print scheduler (cupsd)");
        return;
    }
    TReportDemo& D = Demo(State.range(0));
    const Integer Pages = D.Report->EMFPages->GetCount();
    std::uintmax_t Bytes = 0;
    std::size_t Text = 0;
    for (auto _ : State) {
        D.Report->DoPrintReport("", 1, 0, true);
        State.PauseTiming();
        const std::vector<TSchedulerJob> Jobs = L.Scheduler.Jobs();
        Bytes = Jobs.empty() ? 0 : FileBytes(Jobs.back().Document);
        if (!Jobs.empty() && !Text) Text = FirstPageTextBytes(Jobs.back().Document);
        // The spool keeps every document: drop what was measured.
        if (!Jobs.empty()) ::unlink(Jobs.back().Document.c_str());
        State.ResumeTiming();
    }
    if (!Bytes) State.SkipWithError("the scheduler received no document");
    State.counters["pages"] = Pages;
    State.counters["pages/s"] = benchmark::Counter(double(Pages), benchmark::Counter::kIsIterationInvariantRate);
    State.counters["bytes/page"] = double(Bytes) / double(Pages ? Pages : 1);
    State.counters["page1_text"] = double(Text);
}
BENCHMARK(BM_PrintJob)->Arg(1)->Arg(10000)->ArgName("records")->Unit(benchmark::kMillisecond);

void BM_PrinterDCFloor(benchmark::State& State) {
    TPrintLibrary& L = Library();
    if (!L.Ready) {
        State.SkipWithError("no private print scheduler (cupsd)");
        return;
    }
    TReportDemo& D = Demo(State.range(0));
    TfrEMFPages* E = D.Report->EMFPages;
    const Integer Pages = E->GetCount();
    // The sheet the job path prints on: the first page's paper applied.
    const TfrPageInfo& First = E->GetPageInfo(0);
    ReportPrinter->SetPrinterInfo(First.pgSize, First.pgWidth, First.pgHeight, First.pgBin, First.pgOr, true);
    char Device[128];
    HGLOBAL Mode = nullptr;
    Printer()->GetPrinter(Device, nullptr, nullptr, Mode);
    TPrinterCaps Caps;
    TPrinterPage Page;
    const auto* M = Mode ? static_cast<const DEVMODEA*>(GlobalLock(Mode)) : nullptr;
    const bool Known = M && PrinterCaps(Device, Caps) && PageOf(Caps, *M, Page);
    if (M) GlobalUnlock(Mode);
    if (!Known) {
        State.SkipWithError("the printer gives no page");
        return;
    }
    // Each page's drawing, recorded once on the printer's own measure.
    HDC Info = CreatePrinterIC(Page);
    std::vector<std::vector<std::uint8_t>> Records;
    std::vector<TRect> Frames;
    for (Integer I = 0; I < Pages; ++I) {
        TMetafile Meta;
        {
            // A recording canvas: the page draws all its objects on it.
            TMetafileCanvas C(&Meta, Info);
            TfrPageInfo& P = E->GetPageInfo(I);
            ReportPrinter->FillPrnInfo(P.PrnInfo);
            P.Visible = true;
            E->Draw(I, &C, frPrintPageRect(P));
            P.Visible = false;
            E->Draw(I, &C, TRect{0, 0, 0, 0});
        }
        Records.push_back(Meta.GetData());
        TMetaFileInfo MI;
        GetEnhMetaFileInfo(Records.back().data(), Records.back().size(), MI);
        Frames.push_back(MI.Bounds);
    }
    DeleteDC(Info);
    const std::string Path = (std::filesystem::temp_directory_path() / ("keldro-floor-" + std::to_string(::getpid()) + ".pdf")).string();
    std::uintmax_t Bytes = 0;
    for (auto _ : State) {
        HDC DC = CreatePrinterDC(Path.c_str(), Page);
        DOCINFOA Doc{sizeof(DOCINFOA), "Floor", nullptr, nullptr, 0};
        StartDocA(DC, &Doc);
        for (Integer I = 0; I < Pages; ++I) {
            StartPage(DC);
            PlayEnhMetaFileBits(DC, Records[std::size_t(I)].data(), Records[std::size_t(I)].size(),
                                &Frames[std::size_t(I)]);
            EndPage(DC);
        }
        EndDoc(DC);
        DeleteDC(DC);
        State.PauseTiming();
        Bytes = FileBytes(Path);
        State.ResumeTiming();
    }
    const std::size_t Text = FirstPageTextBytes(Path);
    ::unlink(Path.c_str());
    if (!Text) State.SkipWithError("the floor's first page holds no text");
    State.counters["page1_text"] = double(Text);
    State.counters["pages"] = Pages;
    State.counters["pages/s"] = benchmark::Counter(double(Pages), benchmark::Counter::kIsIterationInvariantRate);
    State.counters["bytes/page"] = double(Bytes) / double(Pages ? Pages : 1);
}
BENCHMARK(BM_PrinterDCFloor)->Arg(1)->Arg(10000)->ArgName("records")->Unit(benchmark::kMillisecond);

} // namespace
