// The design surface with a page of 100 and 1000 text objects (filled,
// framed, one line of text each, 40 x 16 tiles that overlap their right
// neighbour by 4 pixels):
// - a full redraw through Draw, against the floor: the page's background
//   (the grid is shown) filled once where no object lies, that region made
//   beforehand and not timed, then each object drawn once in list order,
//   with no clipping or hit work;
// - one drag step of one object (mouse move by a grid step with its contents
//   shown while moving);
// - Select all: the designer's command (every object selected, the group's
//   bounds computed, the page redrawn with its handles, the tool bars and
//   the object inspector filled from the selection);
// - Undo of deleting them all: every object selected and deleted (not
//   timed), then the one Undo that brings them back and redraws the page;
//   its peer is Draw, which the Undo ends with.
// Reported: time per operation; compare 10^2 with 10^3 for the growth.
// Aim: Draw within 2x its floor; 10^2 -> 10^3 at most 12x for each.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerPage.h"
#include "report/designer/frDesignerUndo.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct TDesignPage {
    explicit TDesignPage(Integer Count) {
        Report = std::make_unique<TfrReport>(nullptr);
        Report->Activate();
        auto* Pages = static_cast<TfrPages*>(Report->GetPages());
        Page = Pages->GetPage(Pages->Add());
        for (Integer i = 0; i < Count; ++i) {
            TfrView* V = CreateReportObject(gtMemo, "");
            V->SetBounds(10 + (i % 18) * 40, 10 + (i / 18) * 18, 44, 16);
            V->FillColor = 0xE0F0FF;
            V->FrameTyp = 15;
            V->Memo->SetText("Item " + IntToStr(i));
            V->Name = "Memo" + IntToStr(i + 1);
            Page->Objects.push_back(V);
        }
        Form = std::make_unique<TfrDesignerForm>(true);
        Form->Show();
        Form->SetCurrentPage(0);
        Form->GridShow = true;
        Surface = Form->Surface;
        Application->ProcessMessages();
        SelectedCount = 0;
    }
    ~TDesignPage() {
        Form.reset();
        Report.reset();
    }
    std::unique_ptr<TfrReport> Report;
    TfrPage* Page = nullptr;
    std::unique_ptr<TfrDesignerForm> Form;
    TfrDesignerPage* Surface = nullptr;
};

struct TLibrary {
    TLibrary() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        frInitDesigner();
        // The designer's own objects go while the window system still stands.
        std::atexit(frDoneDesigner);
    }
    std::unique_ptr<TfrGlobals> Globals;
};

// Made once and left to the process's end: the window system's tables go
// before static objects would.
void EnsureLibrary() {
    static TLibrary* Library = new TLibrary;
    (void)Library;
}

void BM_DesignerDraw(benchmark::State& State) {
    EnsureLibrary();
    TDesignPage D(Integer(State.range(0)));
    for (auto _ : State) {
        D.Surface->Draw(10000, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DesignerDraw)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DesignerDrawFloor(benchmark::State& State) {
    EnsureLibrary();
    TDesignPage D(Integer(State.range(0)));
    TCanvas* C = D.Surface->GetCanvas();
    HRGN Free = CreateRectRgn(0, 0, D.Surface->GetWidth(), D.Surface->GetHeight());
    for (TfrView* V : D.Page->Objects) {
        HRGN Own = V->GetClipRgn(false);
        CombineRgn(Free, Free, Own, RGN_DIFF);
        DeleteObject(Own);
    }
    for (auto _ : State) {
        D.Surface->DrawBackground(C, Free);
        for (TfrView* V : D.Page->Objects)
            V->Draw(C);
        benchmark::ClobberMemory();
    }
    DeleteObject(Free);
}
BENCHMARK(BM_DesignerDrawFloor)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DesignerDragStep(benchmark::State& State) {
    EnsureLibrary();
    TDesignPage D(Integer(State.range(0)));
    TfrView* V = D.Page->Objects[D.Page->Objects.size() / 2];
    const Integer X = V->Left + 10, Y = V->Top + 8;
    D.Surface->MouseMove({}, X, Y);
    D.Surface->MouseDown(mbLeft, {}, X, Y);
    Integer Step = 4;
    for (auto _ : State) {
        D.Surface->MouseMove({ssLeft}, D.Surface->PrevX + Step, Y);
        Step = -Step;
    }
    D.Surface->MouseUp(mbLeft, {}, D.Surface->PrevX, Y);
}
BENCHMARK(BM_DesignerDragStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DesignerSelectAll(benchmark::State& State) {
    EnsureLibrary();
    TDesignPage D(Integer(State.range(0)));
    for (auto _ : State) {
        D.Form->SelectAllCommand();
        // Unselect again (not timed) so every round starts from nothing.
        State.PauseTiming();
        D.Surface->DrawMarks(1);
        for (TfrView* V : D.Page->Objects)
            V->Selected = 0;
        SelectedCount = 0;
        State.ResumeTiming();
    }
}
BENCHMARK(BM_DesignerSelectAll)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DesignerUndoDeleteAll(benchmark::State& State) {
    EnsureLibrary();
    TDesignPage D(Integer(State.range(0)));
    const size_t Count = D.Page->Objects.size();
    for (auto _ : State) {
        State.PauseTiming();
        D.Form->SelectAllCommand();
        D.Form->DeleteCommand();
        State.ResumeTiming();
        D.Form->PerformUndo(ubUndo);
    }
    if (D.Page->Objects.size() != Count) State.SkipWithError("Undo did not bring every object back");
}
BENCHMARK(BM_DesignerUndoDeleteAll)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
