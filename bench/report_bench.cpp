// Report scripts and expressions.
//
// Compiling: scripts of 10^3, 10^4 and 10^5 bytes. Compilation should grow
// about linearly (aim: 10^3 -> 10^5 at most 120x). Floor: joining the same
// lines into one text, which every compilation does first.
//
// Evaluating a memo expression: kept in postfix form (as scripts, group and
// highlight conditions are) against converting the text each time (the peer).
//
// Wrapping a memo of 10^3, 10^4 and 10^5 characters (aim: linear). Floor:
// the platform's text extent of the lines it produces, measured once each,
// which any wrapping has to pay at least.
//
// Preparing the demo report (tools/report-demo) over 10^2, 10^3, 10^4 and
// 10^5 records, single-pass and two-pass: records/s, prepared pages/s and
// the process's peak resident size. Aims: 10^3 -> 10^5 at most 120x the
// time, the time a record flat from 10^2 to 10^4, two-pass at most 2.2x
// single-pass. Floor: walking the same table and
// reading the fields the report shows, which any build has to do.
// Saving and loading the ".frp" of the 10^4-record report; floor: copying
// the same bytes.
//
// The allocator keeps the memory it is given back: by default it returns the
// top of the heap after every build and faults it in again on the next, until
// some large block freed earlier raises its threshold. Figures then depended
// on which runs came before (10^3 single-pass measured 2.5x its two-pass
// figure); with the threshold fixed every run pays the work alone.
#include "report-demo/ReportDemo.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frInterpretator.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frParser.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"
#include "storage/memtable/MemTable.h"

#include "platform/db/Field.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include <malloc.h>
#include <sys/resource.h>

namespace {

[[maybe_unused]] const bool HeapKept = mallopt(M_TRIM_THRESHOLD, 1 << 30) != 0;

void MakeScript(TStringList& Lines, int64_t Bytes) {
    Lines.Clear();
    Lines.Add("begin");
    int64_t Size = 6;
    for (int N = 0; Size < Bytes; ++N) {
        AnsiString Line;
        switch (N % 4) {
        case 0:
            Line = "  v" + IntToStr(N % 10) + " := v" + IntToStr(N % 10) + " + " + IntToStr(N) + " * 2;";
            break;
        case 1:
            Line = "  if [Total] > " + IntToStr(N) + " then Memo1.Memo := 'big' else Memo1.Memo := 'small';";
            break;
        case 2:
            Line = "  for i := 1 to 3 do s := s + COPY('abc', i, 1); { counts }";
            break;
        default:
            Line = "  while x < " + IntToStr(N) + " do x := x + 1; // loop";
            break;
        }
        Lines.Add(Line);
        Size += int64_t(Line.size()) + 1;
    }
    Lines.Add("end");
}

void BM_CompileScript(benchmark::State& State) {
    TStringList Script, PCode, Errors;
    MakeScript(Script, State.range(0));
    TfrInterpretator I;
    for (auto _ : State) {
        I.PrepareScript(&Script, &PCode, &Errors);
        benchmark::DoNotOptimize(PCode.GetCount());
    }
    if (Errors.GetCount()) State.SkipWithError(Errors.Get(0).c_str());
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_CompileScript)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_JoinScriptFloor(benchmark::State& State) {
    TStringList Script;
    MakeScript(Script, State.range(0));
    for (auto _ : State) {
        AnsiString Buf;
        for (Integer I = 0; I < Script.GetCount(); ++I) {
            Buf += Script.Get(I);
            Buf += '\r';
        }
        benchmark::DoNotOptimize(Buf.data());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_JoinScriptFloor)->Arg(1000)->Arg(10000)->Arg(100000);

const char* const MemoExpression = "[Price] * [Qty] + ROUND([Tax] * 100) / 100 - [Discount]";

void Handlers(TfrParser& P) {
    P.OnGetValue = [](const AnsiString& Name, Variant& Value) { Value = static_cast<double>(Name.size()); };
}

void BM_EvaluateKeptPostfix(benchmark::State& State) {
    TfrParser P;
    Handlers(P);
    AnsiString Postfix = P.ConvertToPostfix(MemoExpression);
    for (auto _ : State)
        benchmark::DoNotOptimize(P.CalcPostfix(Postfix));
}
BENCHMARK(BM_EvaluateKeptPostfix);

void BM_EvaluateConvertingEachTime(benchmark::State& State) {
    TfrParser P;
    Handlers(P);
    for (auto _ : State)
        benchmark::DoNotOptimize(P.CalcExpression(MemoExpression));
}
BENCHMARK(BM_EvaluateConvertingEachTime);

// The report library as the program brings it up, once for the wrapping runs.
struct TReportLibrary {
    TReportLibrary() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
    }
    std::unique_ptr<TfrGlobals> Globals;
};

TReportLibrary& Library() {
    static TReportLibrary L;
    return L;
}

// A memo 300 pixels wide holding Chars characters of words of 1 to 9 letters.
void MakeMemo(TfrMemoView& M, int64_t Chars) {
    M.SetBounds(0, 0, 300, 100);
    AnsiString Text;
    for (int N = 0; int64_t(Text.size()) < Chars; ++N) {
        Text.append(size_t(1 + N % 9), char('a' + N % 26));
        Text += ' ';
    }
    Text.resize(size_t(Chars));
    M.ExpandedMemo->Clear();
    M.ExpandedMemo->Add(Text);
}

void BM_WrapMemo(benchmark::State& State) {
    Library();
    TfrMemoView M;
    MakeMemo(M, State.range(0));
    for (auto _ : State) {
        M.WrapMemo();
        benchmark::DoNotOptimize(M.WrappedLines->GetCount());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_WrapMemo)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_WrapMemoFloorMeasureLinesOnce(benchmark::State& State) {
    Library();
    TfrMemoView M;
    MakeMemo(M, State.range(0));
    M.WrapMemo();
    TStringList Lines;
    Lines.Assign(M.WrappedLines);
    TCanvas* Canvas = TfrGlobals::Instance()->ScratchBitmap->GetCanvas();
    for (auto _ : State) {
        int Total = 0;
        for (Integer I = 0; I < Lines.GetCount(); ++I)
            Total += Canvas->TextWidth(Lines.Get(I));
        benchmark::DoNotOptimize(Total);
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_WrapMemoFloorMeasureLinesOnce)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace

namespace {

double PeakResidentMB() {
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return double(Usage.ru_maxrss) / 1024.0;
}

// One demo per size and mode, built once: the table fill is not measured,
// nor the first build, which faults in the heap the prepared pages take
// (at 10^5 records that doubled the time of a single measured build).
TReportDemo& Demo(int64_t Records, bool TwoPass) {
    Library();
    static std::map<std::pair<int64_t, bool>, std::unique_ptr<TReportDemo>> Demos;
    auto& D = Demos[{Records, TwoPass}];
    if (!D) {
        D = std::make_unique<TReportDemo>(Integer(Records), TwoPass);
        D->Report->PrepareReportPages();
        D->Report->EMFPages->Clear();
    }
    return *D;
}

void BM_PrepareDemo(benchmark::State& State) {
    const int64_t Records = State.range(0);
    const bool TwoPass = State.range(1) != 0;
    TReportDemo& D = Demo(Records, TwoPass);
    Integer Pages = 0;
    for (auto _ : State) {
        if (!D.Report->PrepareReportPages()) State.SkipWithError("the build failed");
        Pages = D.Report->EMFPages->GetCount();
    }
    // What the prepared pages hold; peak_MB is the whole process's so far.
    double PageBytes = 0;
    for (Integer I = 0; I < D.Report->EMFPages->GetCount(); ++I)
        PageBytes += double(D.Report->EMFPages->GetPageInfo(I).Stream->GetSize());
    State.counters["pages_MB"] = PageBytes / (1024.0 * 1024.0);
    D.Report->EMFPages->Clear();
    State.counters["records/s"] =
        benchmark::Counter(double(Records), benchmark::Counter::kIsIterationInvariantRate);
    State.counters["pages/s"] =
        benchmark::Counter(double(Pages), benchmark::Counter::kIsIterationInvariantRate);
    State.counters["pages"] = Pages;
    State.counters["peak_MB"] = PeakResidentMB();
}
BENCHMARK(BM_PrepareDemo)
    ->ArgsProduct({{100, 1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"records", "two_pass"})
    ->Unit(benchmark::kMillisecond);

void BM_PrepareDemoFloorReadFields(benchmark::State& State) {
    const int64_t Records = State.range(0);
    TReportDemo& D = Demo(Records, false);
    TField* Fields[] = {D.Table->FieldByName("ID"), D.Table->FieldByName("NAME"),
                        D.Table->FieldByName("AMOUNT"), D.Table->FieldByName("PIC")};
    for (auto _ : State) {
        size_t Bytes = 0;
        for (D.Table->First(); !D.Table->GetEof(); D.Table->Next())
            for (TField* F : Fields)
                Bytes += F->GetAsString().size();
        benchmark::DoNotOptimize(Bytes);
    }
    State.counters["records/s"] =
        benchmark::Counter(double(Records), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrepareDemoFloorReadFields)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_SavePreparedReport(benchmark::State& State) {
    TReportDemo& D = Demo(10000, false);
    D.Report->PrepareReportPages();
    for (auto _ : State) {
        TMemoryStream S;
        D.Report->EMFPages->SaveToStream(&S);
        State.counters["bytes"] = double(S.GetSize());
    }
}
BENCHMARK(BM_SavePreparedReport)->Unit(benchmark::kMillisecond);

void BM_LoadPreparedReport(benchmark::State& State) {
    TReportDemo& D = Demo(10000, false);
    D.Report->PrepareReportPages();
    TMemoryStream File;
    D.Report->EMFPages->SaveToStream(&File);
    for (auto _ : State) {
        File.SetPosition(0);
        D.Report->EMFPages->LoadFromStream(&File);
    }
    State.counters["bytes"] = double(File.GetSize());
}
BENCHMARK(BM_LoadPreparedReport)->Unit(benchmark::kMillisecond);

void BM_PreparedReportFloorCopyBytes(benchmark::State& State) {
    TReportDemo& D = Demo(10000, false);
    D.Report->PrepareReportPages();
    TMemoryStream File;
    D.Report->EMFPages->SaveToStream(&File);
    for (auto _ : State) {
        TMemoryStream Copy;
        File.SetPosition(0);
        Copy.CopyFrom(&File, File.GetSize());
        benchmark::DoNotOptimize(Copy.GetMemory());
    }
}
BENCHMARK(BM_PreparedReportFloorCopyBytes)->Unit(benchmark::kMillisecond);

} // namespace
