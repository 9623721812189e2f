// The rich-text object over long texts: measuring (CalcHeight's search for
// the height) and printing split over pages as the band engine drives it
// (the remaining height, then a part per page), for texts of 10 and 100
// pages. Floor: one word-wrapped layout of the same plain text through the
// platform's DrawText, which every part of a split print must at least
// share between them. Growth from 10 to 100 pages should stay near 10x
// (no re-layout of the whole text per part).
#include "report/engine/frGlobals.h"
#include "report/objects/frObjects.h"
#include "report/objects/frRichView.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/win/Gdi.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr Integer PageHeight = 1000, ObjectWidth = 700, ParagraphsPerPage = 36;

AnsiString PlainText(Integer Pages) {
    static const char* const Words[] = {"pattern ", "discrimination ", "mode ", "ferrous ", "conductive ",
                                        "depth ",   "signal ",         "target "};
    AnsiString S;
    for (Integer P = 0; P < Pages * ParagraphsPerPage; ++P) {
        for (Integer W = 0; W < 24; ++W) S += Words[(P * 7 + W) % 8];
        S += "\r\n";
    }
    return S;
}

struct TWorld {
    TWorld() {
        Globals = std::make_unique<TfrGlobals>();
        frInitReportObjects();
    }
    ~TWorld() {
        frDoneReportObjects();
        Globals.reset();
    }
    std::unique_ptr<TfrGlobals> Globals;
};

TWorld& World() {
    static TWorld* W = new TWorld;
    return *W;
}

std::unique_ptr<TfrRichView> MakeView(Integer Pages) {
    World();
    auto V = std::make_unique<TfrRichView>();
    V->SetBounds(0, 0, ObjectWidth, 20);
    V->RichEdit->GetLines()->SetText(PlainText(Pages));
    V->RichEdit->SelectAll();
    V->RichEdit->GetSelAttributes()->SetName("Arial");
    V->RichEdit->GetSelAttributes()->SetSize(10);
    return V;
}

void BM_RichCalcHeight(benchmark::State& State) {
    auto V = MakeView(Integer(State.range(0)));
    for (auto _ : State) benchmark::DoNotOptimize(V->CalcHeight());
}
BENCHMARK(BM_RichCalcHeight)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RichSplitPrint(benchmark::State& State) {
    auto V = MakeView(Integer(State.range(0)));
    const Integer Length = V->RichEdit->GetTextLen();
    Integer Parts = 0;
    for (auto _ : State) {
        V->Height = 20;
        V->CalcHeight();
        TMemoryStream Out;
        Parts = 0;
        Integer Last = -1;
        while (V->TextEnd < Length && V->TextEnd != Last && Parts < 10000) {
            Last = V->TextEnd;
            V->Height = PageHeight;
            benchmark::DoNotOptimize(V->RemainHeight());
            V->PrintPhase = 2;
            V->Print(&Out);
            ++Parts;
        }
    }
    State.counters["parts"] = Parts;
}
BENCHMARK(BM_RichSplitPrint)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The floor: the same plain text word-wrapped once at the object's width.
void BM_DrawTextFloor(benchmark::State& State) {
    World();
    const AnsiString Text = PlainText(Integer(State.range(0)));
    HDC DC = CreateCompatibleDC(nullptr);
    LOGFONTA F{};
    F.lfHeight = -13;
    std::strcpy(F.lfFaceName, "Arial");
    HFONT Font = CreateFontIndirect(&F);
    HGDIOBJ Old = SelectObject(DC, Font);
    for (auto _ : State) {
        RECT R{0, 0, ObjectWidth - 4, 0};
        benchmark::DoNotOptimize(DrawText(DC, Text.c_str(), int(Text.size()), &R, DT_WORDBREAK | DT_CALCRECT));
    }
    SelectObject(DC, Old);
    DeleteObject(Font);
    DeleteDC(DC);
}
BENCHMARK(BM_DrawTextFloor)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
