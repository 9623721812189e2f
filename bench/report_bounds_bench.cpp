// What the report's bounds cost and what they save.
//
// A CPU-heavy script (arithmetic in a loop, no calls) run by the report's
// interpreter, against the same p-code run by an executor without the
// script memory budget and without the clock that lets Cancel in (the
// floor). Aim: within 3 % (the fastest of 15 runs of each).
//
// Expanding a memo of 10^2, 10^3 and 10^4 lines of "[s]": each line's lines
// are appended, so the time per line stays flat (aim: 10^2 -> 10^4 at most
// 120x).
//
// Templates a user might open, built once each (run one per process: the
// peak resident size, peak_MB, is the process's): a band script doubles an
// eight-character text 19 times (4 MiB) and a memo names it 100 times in
// one line, 600 times in one line, or on 100 lines; refused is 1 when the
// build ended with an error instead of a report. And a script's
// LoadFromFile of /proc/self/pagemap and of a sparse 1 GiB file named
// like a bitmap.
//
// A page of N pictures, each the same 2048 x 2048 JPEG drawn 560 x 560, in
// the preview: stacked or fanned out, drawn the way the preview draws now
// (keeping the drawn page) and the way it drew before (every paint drawing
// the objects again): first draw, a repaint, a scroll step, zoom steps out
// (100 -> 75 -> 50 %) and back (kept only), beside the floor of copying the
// page's own bitmap; the peak resident size and what
// is kept afterwards (the page's pictures themselves, held by the prepared
// page and again by its unpacked objects, are page_data_MB each); each case
// in a child of its own (see DrawPageOfPictures).
//
// Small crafted objects, each drawn in a child: a rounded rectangle whose
// shadow and corners are 60,000 pixels (15 bytes of record), a chart whose
// dashed frame is two million pixels wide; a memo placed by its script at
// Top 16383 (built, then its page read back); and a memo of 500 or 1,900
// lines of 32 KiB whose expansion is refused (the length of the error text).
#include "ChildFigures.h"

#include "report/objects/frChartView.h"
#include "report/objects/frRoundRectView.h"

#include "report/engine/Interpretator.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPictureView.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Jpeg.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double PeakResidentMB() {
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return double(Usage.ru_maxrss) / 1024.0;
}

// One report with one page, a master band over one record with Script, and
// a memo M with Text, neither wrapped nor stretched beyond its lines.
struct TCrafted {
    TCrafted(const AnsiString& Script, const AnsiString& Text) {
        InitApplication();
        static TfrGlobals* Globals = new TfrGlobals; // the library's world, kept for the process
        (void)Globals;
        Owner = std::make_unique<TComponent>(nullptr);
        Report = new TfrReport(Owner.get());
        Report->SetName("Report1");
        Report->ShowProgress = false;
        auto* Pages = new TfrPages(Report);
        Report->SetPages(Pages);
        Report->Activate();
        TfrPage* P = Pages->GetPage(Pages->Add());
        P->Name = "Page1";
        Page = P;
        auto* B = new TfrBandView;
        B->SetBandType(btMasterData);
        B->Name = "Master";
        B->SetBounds(0, 40, 700, 20);
        B->DisplayFormatText = "1";
        B->ObjectPage = P;
        B->Script->SetText(Script);
        P->Objects.push_back(B);
        Memo = new TfrMemoView;
        Memo->Name = "M";
        Memo->SetBounds(0, 40, 100, 18);
        Memo->Memo->SetText(Text);
        Memo->Flags = flStretched;
        Memo->ObjectPage = P;
        P->Objects.push_back(Memo);
    }
    std::unique_ptr<TComponent> Owner;
    TfrReport* Report = nullptr;
    TfrPage* Page = nullptr;
    TfrMemoView* Memo = nullptr;
};

AnsiString Repeated(const AnsiString& Text, int Times, const AnsiString& Between = AnsiString()) {
    AnsiString Result;
    for (int I = 0; I < Times; ++I)
        Result += (I ? Between : AnsiString()) + Text;
    return Result;
}

const char* const HeavyScript = "begin\r\n  i := 0;\r\n  s := 0;\r\n  while i < 20000 do\r\n  begin\r\n"
                                "    s := s + i mod 7 * 3 - 1;\r\n    i := i + 1\r\n  end\r\nend";

// The report's interpreter's p-code semantics without the budget and the
// clock: what any executor of the same p-code pays.
class TUnmetered : public TInterpretator {
public:
    void RunUnmetered(TStrings* PCode) {
        auto Target = [](const AnsiString& L) {
            return Integer(static_cast<Byte>(L[1])) | (Integer(static_cast<Byte>(L[2])) << 8);
        };
        Integer I = 0;
        while (I >= 0 && I < PCode->GetCount()) {
            const AnsiString Line = PCode->Get(I);
            if (Line.empty()) {
                ++I;
                continue;
            }
            switch (Line[0]) {
            case 1:
                I = FParser.CalcPostfix(Line.substr(3)) == Variant(0) ? Target(Line) : I + 1;
                break;
            case 2:
                I = Target(Line);
                break;
            case 3:
                FParser.CalcPostfix(Line.substr(1));
                ++I;
                break;
            default: {
                const size_t Blank = Line.find(' ');
                SetValue(Line.substr(0, Blank), FParser.CalcPostfix(Line.substr(Blank + 1)));
                ++I;
            }
            }
        }
    }
};

void RunHeavy(benchmark::State& State, bool Metered) {
    TCrafted R("", "");
    TUnmetered I;
    TStringList Script, PCode, Errors;
    Script.SetText(HeavyScript);
    I.PrepareScript(&Script, &PCode, &Errors);
    if (Errors.GetCount()) State.SkipWithError("the script does not compile");
    DocMode = 1;
    for (auto _ : State) {
        frLibraryValues()->Clear();
        if (Metered)
            I.DoScript(&PCode);
        else
            I.RunUnmetered(&PCode);
    }
    DocMode = 0;
    if (frLibraryValues()->GetVariable("i").AsInteger() != 20000)
        State.SkipWithError("the script did not run");
    State.counters["steps/s"] =
        benchmark::Counter(3.0 * 20000 + 3, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ScriptCpuHeavy(benchmark::State& State) {
    RunHeavy(State, true);
}
// The machine may be shared: the fastest of many runs is what the work costs.
double Fastest(const std::vector<double>& V) {
    return *std::min_element(V.begin(), V.end());
}

BENCHMARK(BM_ScriptCpuHeavy)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

void BM_ScriptCpuHeavyFloorNoBudgetNoClock(benchmark::State& State) {
    RunHeavy(State, false);
}
BENCHMARK(BM_ScriptCpuHeavyFloorNoBudgetNoClock)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ComputeStatistics("min", Fastest)
    ->ReportAggregatesOnly(true);

void BM_ExpandMemoLines(benchmark::State& State) {
    TCrafted R("", Repeated("[s]", int(State.range(0)), "\r\n"));
    frLibraryValues()->Clear();
    frLibraryValues()->SetVariable("s", AnsiString("abcdefghij"));
    CurView = R.Memo;
    DocMode = 1;
    for (auto _ : State) {
        R.Memo->ExpandMemo();
        benchmark::DoNotOptimize(R.Memo->ExpandedMemo->GetCount());
    }
    DocMode = 0;
    CurView = nullptr;
    State.counters["lines/s"] =
        benchmark::Counter(double(State.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ExpandMemoLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A long text of words in a narrow, word-wrapped memo of a stretched band,
// split over as many page parts as it needs: the build's time per character
// stays flat from 10^3 to 10^6 characters.
void BM_StretchedMemoOverPages(benchmark::State& State) {
    TCrafted R("", "[t]");
    static_cast<TfrBandView*>(R.Page->Objects[0])->Flags |= flStretched;
    R.Memo->Flags = flStretched | flWordWrap;
    AnsiString Text;
    while (Text.size() < size_t(State.range(0)))
        Text += "word ";
    Text.resize(size_t(State.range(0)));
    R.Report->OnGetValue = [&](const AnsiString& Name, Variant& V) {
        if (SameText(Name, "t")) V = Text;
    };
    bool Built = false;
    for (auto _ : State)
        Built = R.Report->PrepareReportPages();
    R.Report->OnGetValue = nullptr;
    State.counters["refused"] = Built ? 0 : 1;
    State.counters["pages"] = double(R.Report->EMFPages ? R.Report->EMFPages->GetCount() : 0);
    State.counters["chars/s"] =
        benchmark::Counter(double(State.range(0)), benchmark::Counter::kIsIterationInvariantRate);
    // The process's peak: run one row per process to read it for that row.
    State.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(BM_StretchedMemoOverPages)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A stretched, word-wrapped memo whose font is taller than an empty page:
// row 0, 60 letters at 800 points; row 1, 2,000 letters at 1,500 points.
// Every line stands on a page of its own: pages equal the letters, and the
// time and memory grow with them, not by a thousand pages a line.
void BM_LinesTallerThanAPage(benchmark::State& State) {
    const bool Large = State.range(0) != 0;
    TCrafted R("", AnsiString(Large ? 2000 : 60, 'x'));
    static_cast<TfrBandView*>(R.Page->Objects[0])->Flags |= flStretched;
    R.Memo->Flags = flStretched | flWordWrap;
    R.Memo->SetBounds(0, 40, 300, 20);
    R.Memo->GetFont()->SetSize(Large ? 1500 : 800);
    bool Built = false;
    for (auto _ : State)
        Built = R.Report->PrepareReportPages();
    State.counters["refused"] = Built ? 0 : 1;
    State.counters["pages"] = double(R.Report->EMFPages ? R.Report->EMFPages->GetCount() : 0);
    State.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(BM_LinesTallerThanAPage)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// 0: [s] x100 in one line, 1: x600 in one line, 2: 100 lines of [s].
void BM_CraftedTemplate(benchmark::State& State) {
    const AnsiString Texts[] = {Repeated("[s]", 100), Repeated("[s]", 600), Repeated("[s]", 100, "\r\n")};
    TCrafted R("begin s := 'xxxxxxxx'; i := 0; while i < 19 do begin s := s + s; i := i + 1 end end",
               Texts[State.range(0)]);
    bool Built = false;
    for (auto _ : State)
        Built = R.Report->PrepareReportPages();
    State.counters["refused"] = Built ? 0 : 1;
    State.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(BM_CraftedTemplate)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// 0: /proc/self/pagemap as the script names it; 1: a sparse 1 GiB ".bmp".
void BM_ScriptLoadFromFile(benchmark::State& State) {
    TCrafted R("", "");
    const AnsiString Sparse = "/tmp/report-bounds-bench-sparse.bmp";
    if (State.range(0) == 1) {
        const int Fd = ::open(Sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (Fd < 0 || ::ftruncate(Fd, off_t(1) << 30) != 0) State.SkipWithError("no sparse file");
        if (Fd >= 0) ::close(Fd);
    }
    const AnsiString Name = State.range(0) == 0 ? AnsiString("/proc/self/pagemap") : Sparse;
    TfrPictureView P;
    DocMode = 1;
    bool Refused = false;
    for (auto _ : State) {
        try {
            P.DoMethod("LOADFROMFILE", Variant("'" + Name + "'"), Variant(), Variant());
        } catch (const Exception&) {
            Refused = true;
        }
    }
    DocMode = 0;
    std::remove(Sparse.c_str());
    State.counters["refused"] = Refused ? 1 : 0;
    State.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(BM_ScriptLoadFromFile)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

double MillisecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// A 2048 x 2048 picture of soft shades: about 78 KB as a JPEG.
const std::vector<Byte>& LargeJpeg() {
    static const std::vector<Byte> Data = [] {
        TBitmap B(2048, 2048);
        for (int Y = 0; Y < 2048; ++Y) {
            auto* Row = static_cast<std::uint32_t*>(B.GetScanLine(Y));
            for (int X = 0; X < 2048; ++X)
                Row[X] =
                    (std::uint32_t(X / 8) << 16) | (std::uint32_t(Y / 8) << 8) | std::uint32_t((X + Y) / 16);
        }
        TJPEGImage J;
        J.SetCompressionQuality(85);
        J.Assign(&B);
        J.JPEGNeeded();
        return J.GetData();
    }();
    return Data;
}

struct TPageFigures {
    double FirstDrawMs = 0, RepaintMs = 0, ScrollMs = 0, FloorMs = 0, PeakMB = 0, BoxKeptMB = 0,
           DecodesMB = 0;
    double RepaintDecodes = 0, ScrollDecodes = 0, JpegKB = 0, PageDataMB = 0;
    // Zoom steps 100 -> 75 -> 50 % (out) and back 50 -> 75 -> 100 % (back):
    // the mean time of a step and its decodes; FirstDecodes those of the
    // first draw.
    double ZoomOutMs = 0, ZoomBackMs = 0, ZoomOutDecodes = 0, ZoomBackDecodes = 0, FirstDecodes = 0;
    bool Ok = false;
};

// The fastest of Times runs of Step, in milliseconds; the decodes of the last.
double FastestMs(int Times, const std::function<void()>& Step, double* Decodes = nullptr) {
    double Best = 1e300;
    for (int I = 0; I < Times; ++I) {
        const UInt64 Before = TJPEGImage::DecodeCount();
        const auto Start = std::chrono::steady_clock::now();
        Step();
        Best = std::min(Best, MillisecondsSince(Start));
        if (Decodes) *Decodes = double(TJPEGImage::DecodeCount() - Before);
    }
    return Best;
}

// The preview's panel: 1000 x 800 on its form, at 100 %.
constexpr int BoxWidth = 1000, BoxHeight = 800;

// One prepared page of Count pictures, each the same 2048 x 2048 JPEG drawn
// 560 x 560: stacked, eight places a pixel apart, each picture wholly over
// the one eight before it; or fanned, every picture at a place of its own,
// four pixels from the last (none wholly covers another).
//   Kept (the preview as it is): connecting the panel draws the page
//   (first draw); a repaint of the whole box; a wheel notch (30 pixels).
//   Direct (the preview before it kept pages, each paint drawing the page's
//   objects into what it repaints): the same three drawn as its paint drew
//   them, onto a bitmap of the box's size, the scroll step into a strip of
//   30 pixels across the pictures (as a notch uncovers when they lie at the
//   box's edge).
// Floor, for both: copying a bitmap of the page's size onto the box, what
// any repaint costs at least. Peak resident size, what the box keeps and
// the pictures hold decoded afterwards.
TPageFigures DrawPageOfPictures(int Count, bool Fanned, bool Kept) {
    TPageFigures R;
    TCrafted C("", "");
    const std::vector<Byte>& Data = LargeJpeg();
    R.JpegKB = double(Data.size()) / 1024;
    TJPEGImage Jpeg;
    {
        TMemoryStream S;
        S.Write(Data.data(), LongInt(Data.size()));
        S.SetPosition(0);
        Jpeg.LoadFromStream(&S);
    }
    TfrEMFPages* Pages = C.Report->EMFPages;
    Pages->Insert(0, C.Page);
    TfrPageInfo& Info = Pages->GetPageInfo(0);
    frVersion = 25;
    for (int I = 0; I < Count; ++I) {
        TfrPictureView P;
        P.Name = "Picture" + IntToStr(I + 1);
        if (Fanned)
            P.SetBounds(20 + 4 * (I % 40), 20 + 4 * (I / 40), 560, 560);
        else
            P.SetBounds(20 + I % 8, 20 + I % 8, 560, 560);
        P.Picture->Assign(&Jpeg);
        P.StreamMode = 1;
        WriteStreamByte(Info.Stream.get(), gtPicture);
        P.SaveToStream(Info.Stream.get());
    }
    R.PageDataMB = double(Info.Stream->GetSize()) / (1024 * 1024);
    const TRect Page{10, 10, 10 + Info.PrnInfo.PageWidth, 10 + Info.PrnInfo.PageHeight};
    TBitmap PageBits(Page.Width() + 1, Page.Height() + 1);
    try {
        if (Kept) {
            auto* Host = new TForm(Application);
            Host->SetBounds(0, 0, BoxWidth + 40, BoxHeight + 80);
            auto* Panel = new TfrPreview(Host);
            Panel->SetParent(Host);
            Panel->SetBounds(0, 0, BoxWidth, BoxHeight);
            Host->Show();
            PumpMessages();
            frRememberedZoom = 1;
            frRememberedZoomMode = pzDefault;
            TfrPreviewForm* W = Panel->GetWindow();
            R.FirstDrawMs = FastestMs(
                1,
                [&] {
                    Panel->Connect(C.Report);
                    PumpMessages();
                },
                &R.FirstDecodes);
            R.RepaintMs = FastestMs(
                5,
                [&] {
                    W->PBox->Invalidate();
                    PumpMessages();
                },
                &R.RepaintDecodes);
            bool Down = true;
            R.ScrollMs = FastestMs(
                6,
                [&] {
                    Down ? W->MouseWheelDown() : W->MouseWheelUp();
                    Down = !Down;
                    PumpMessages();
                },
                &R.ScrollDecodes);
            // Each step once: a second run at the same zoom would find the page kept.
            auto Zoom = [&](double Percent, double& Ms, double& Decodes) {
                double StepDecodes = 0;
                Ms += FastestMs(
                          1,
                          [&] {
                              Panel->SetZoom(Percent);
                              PumpMessages();
                          },
                          &StepDecodes) /
                      2;
                Decodes += StepDecodes / 2;
            };
            Zoom(75, R.ZoomOutMs, R.ZoomOutDecodes);
            Zoom(50, R.ZoomOutMs, R.ZoomOutDecodes);
            Zoom(75, R.ZoomBackMs, R.ZoomBackDecodes);
            Zoom(100, R.ZoomBackMs, R.ZoomBackDecodes);
            HDC DC = GetDC(W->PBox->GetHandle());
            R.FloorMs = FastestMs(20, [&] {
                BitBlt(DC, Page.Left, Page.Top, PageBits.GetWidth(), PageBits.GetHeight(),
                       PageBits.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
                GdiFlush();
            });
            ReleaseDC(W->PBox->GetHandle(), DC);
            for (Integer I = 0; I < W->EMFPages->GetCount(); ++I)
                if (const TBitmap* B = W->EMFPages->GetPageInfo(I).Drawn.get())
                    R.BoxKeptMB += double(B->GetWidth()) * B->GetHeight() * 4 / (1024 * 1024);
        } else {
            TBitmap Box(BoxWidth - 16, BoxHeight - 18);
            TCanvas* Canvas = Box.GetCanvas();
            auto Paint = [&](const TRect& Strip) {
                HDC DC = Canvas->GetHandle();
                HRGN Clip = CreateRectRgn(Strip.Left, Strip.Top, Strip.Right, Strip.Bottom);
                SelectClipRgn(DC, Clip);
                DeleteObject(Clip);
                Canvas->GetBrush()->SetColor(clGray);
                Canvas->FillRect(TRect{0, 0, Box.GetWidth(), Box.GetHeight()});
                Canvas->GetPen()->SetColor(clBlack);
                Canvas->GetBrush()->SetColor(clWhite);
                Canvas->Rectangle(Page.Left, Page.Top, Page.Right, Page.Bottom);
                Info.Visible = true;
                Pages->Draw(0, Canvas, Page);
                SelectClipRgn(DC, nullptr);
            };
            const TRect All{0, 0, Box.GetWidth(), Box.GetHeight()};
            R.FirstDrawMs = FastestMs(1, [&] { Paint(All); });
            R.RepaintMs = FastestMs(
                2, [&] { Paint(All); }, &R.RepaintDecodes);
            R.ScrollMs = FastestMs(
                2,
                [&] {
                    Paint(TRect{0, 300, All.Right, 330});
                },
                &R.ScrollDecodes);
            R.FloorMs = FastestMs(20, [&] {
                BitBlt(Canvas->GetHandle(), Page.Left, Page.Top, PageBits.GetWidth(), PageBits.GetHeight(),
                       PageBits.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
                GdiFlush();
            });
        }
        R.Ok = true;
    } catch (const Exception&) {
    }
    R.PeakMB = PeakResidentMB();
    R.DecodesMB = double(TJPEGImage::DecodedPixelsHeld()) * 4 / (1024 * 1024);
    return R;
}

// Arguments: the pictures, 0 stacked or 1 fanned, 0 direct or 1 kept.
void BM_PreviewPageOfPictures(benchmark::State& State) {
    for (auto _ : State) {
        TPageFigures R;
        const int Count = int(State.range(0));
        const bool Fanned = State.range(1) != 0, Kept = State.range(2) != 0;
        if (!FiguresFromChild(R, [&](const auto& Send) { Send(DrawPageOfPictures(Count, Fanned, Kept)); }) ||
            !R.Ok) {
            State.SkipWithError("the child did not draw the page");
            return;
        }
        State.SetIterationTime(R.FirstDrawMs / 1000);
        State.counters["first_draw_ms"] = R.FirstDrawMs;
        State.counters["repaint_ms"] = R.RepaintMs;
        State.counters["scroll_ms"] = R.ScrollMs;
        State.counters["floor_ms"] = R.FloorMs;
        State.counters["repaint_decodes"] = R.RepaintDecodes;
        State.counters["scroll_decodes"] = R.ScrollDecodes;
        if (Kept) {
            State.counters["first_decodes"] = R.FirstDecodes;
            State.counters["zoom_out_ms"] = R.ZoomOutMs;
            State.counters["zoom_back_ms"] = R.ZoomBackMs;
            State.counters["zoom_out_decodes"] = R.ZoomOutDecodes;
            State.counters["zoom_back_decodes"] = R.ZoomBackDecodes;
        }
        State.counters["peak_MB"] = R.PeakMB;
        State.counters["box_kept_MB"] = R.BoxKeptMB;
        State.counters["decodes_MB"] = R.DecodesMB;
        State.counters["jpeg_KB"] = R.JpegKB;
        State.counters["page_data_MB"] = R.PageDataMB;
    }
}
// Drawn directly, a fanned page costs what a stacked one does: 2,000 of
// them are drawn stacked only.
BENCHMARK(BM_PreviewPageOfPictures)
    ->ArgNames({"pictures", "fanned", "kept"})
    ->ArgsProduct({{50, 200, 500, 1000, 2000}, {0, 1}, {1}})
    ->ArgsProduct({{50, 200, 500}, {0, 1}, {0}})
    ->Args({2000, 0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct TCraftedFigures {
    double Ms = 0, PeakMB = 0, Chars = 0;
    int Refused = 0, ReadBack = 0;
    bool Ok = false;
};

// 0: the rounded rectangle, 1: the chart, each drawn as the fuzzer draws
// them (designing and printing) on a small bitmap.
TCraftedFigures DrawCraftedObject(int Which) {
    TCraftedFigures R;
    TCrafted C("", "");
    TBitmap Sheet(128, 128);
    const auto Start = std::chrono::steady_clock::now();
    if (Which == 0) {
        TfrRoundRectView V;
        V.ShadowWidth = -60000;
        V.RoundSize = 60000;
        V.SetBounds(4, 4, 40, 30);
        for (Integer Mode : {0, 1}) {
            DocMode = Mode;
            V.Draw(Sheet.GetCanvas());
        }
    } else {
        TfrChartView V;
        V.Memo->SetText("a;b;\r\n1;2;");
        V.SetBounds(0, 0, 120, 90);
        V.FrameTyp = 15;
        V.FrameWidth = 2147483.647f;
        V.FrameStyle = 1;
        V.Draw(Sheet.GetCanvas());
    }
    DocMode = 0;
    R.Ms = MillisecondsSince(Start);
    R.PeakMB = PeakResidentMB();
    R.Ok = true;
    return R;
}

// 0: a memo placed at Top 16383 by its band's script, its page read back;
// 1, 2: a memo of 500 or 1,900 lines of 32 KiB, refused.
TCraftedFigures BuildCraftedMemo(int Which) {
    TCraftedFigures R;
    const AnsiString Line(32768, 'x');
    TCrafted C(Which == 0 ? "begin M.Top := 16383 end" : "", Which == 0 ? AnsiString("text") : AnsiString());
    if (Which > 0) {
        TStringList Lines;
        for (int I = 0; I < (Which == 1 ? 500 : 1900); ++I)
            Lines.Add(Line);
        C.Memo->Memo->Assign(&Lines);
        C.Memo->Flags = flStretched | flTextOnly;
    }
    const auto Start = std::chrono::steady_clock::now();
    const bool Built = C.Report->PrepareReportPages();
    R.Refused = Built ? 0 : 1;
    R.Chars = double(C.Report->ErrorText.size());
    if (Built) {
        try {
            for (Integer I = 0; I < C.Report->EMFPages->GetCount(); ++I)
                C.Report->EMFPages->UnpackPage(I);
            R.ReadBack = 1;
        } catch (const Exception&) {
        }
    }
    R.Ms = MillisecondsSince(Start);
    R.PeakMB = PeakResidentMB();
    R.Ok = true;
    return R;
}

void RunCrafted(benchmark::State& State, TCraftedFigures (*Run)(int)) {
    for (auto _ : State) {
        TCraftedFigures R;
        const int Which = int(State.range(0));
        if (!FiguresFromChild(R, [Run, Which](const auto& Send) { Send(Run(Which)); }) || !R.Ok) {
            State.SkipWithError("the child did not report");
            return;
        }
        State.SetIterationTime(R.Ms / 1000);
        State.counters["peak_MB"] = R.PeakMB;
        State.counters["refused"] = R.Refused;
        State.counters["read_back"] = R.ReadBack;
        State.counters["error_chars"] = R.Chars;
    }
}

void BM_CraftedObjectDrawn(benchmark::State& State) {
    RunCrafted(State, &DrawCraftedObject);
}
BENCHMARK(BM_CraftedObjectDrawn)
    ->DenseRange(0, 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CraftedMemoBuilt(benchmark::State& State) {
    RunCrafted(State, &BuildCraftedMemo);
}
BENCHMARK(BM_CraftedMemoBuilt)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
