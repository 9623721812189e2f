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
#include "report/engine/frGlobals.h"
#include "report/engine/frInterpretator.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frParser.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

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
