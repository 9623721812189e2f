// The tabbed pager with 100 tabs on the headless backend: the layout (the
// scroller's range and every tab's rectangle, measured afresh on every call
// as the pager does) and one full paint of the pager, per frame.
#include "controls/pager/AdvOfficePager.h"
#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int Tabs = 100;

struct TPagerScene {
    TForm* Form = nullptr;
    TAdvOfficePager* Pager = nullptr;
    explicit TPagerScene(TAntiAlias AntiAlias) {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 800, 300);
        Form->Show();
        Pager = new TAdvOfficePager(Form);
        Pager->SetParent(Form);
        Pager->SetBounds(4, 30, 741, 197);
        Pager->GetTabSettings()->SetHeight(48);
        Pager->SetAntiAlias(AntiAlias);
        for (int I = 0; I < Tabs; ++I) {
            auto* Page = new TAdvOfficePage(Form);
            Page->SetCaption("Tab " + std::to_string(I));
            Page->SetAdvOfficePager(Pager);
        }
        Pager->SetActivePage(Pager->GetPage(0));
        Application->ProcessMessages();
    }
    ~TPagerScene() { Form->Free(); }
};

void PagerLayout100Tabs(benchmark::State& State) {
    TPagerScene Scene(static_cast<TAntiAlias>(State.range(0)));
    int Shown = 0;
    for (auto _ : State) {
        Scene.Pager->UpdateScroller();
        Shown = 0;
        for (int I = 0; I < Tabs; ++I)
            if (Scene.Pager->GetTabRect(I).Left != -1) ++Shown;
        benchmark::DoNotOptimize(Shown);
    }
    State.counters["shown"] = Shown;
}
// Argument: the AntiAlias setting (0 aaNone, as the main window; 1 aaClearType,
// the default, which measures through the 2-D library).
BENCHMARK(PagerLayout100Tabs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PagerPaint100Tabs(benchmark::State& State) {
    TPagerScene Scene(static_cast<TAntiAlias>(State.range(0)));
    for (auto _ : State)
        Scene.Pager->Repaint();
}
BENCHMARK(PagerPaint100Tabs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PagerPaint100TabsScrolledToTheMiddle(benchmark::State& State) {
    TPagerScene Scene(static_cast<TAntiAlias>(State.range(0)));
    Scene.Pager->SetActivePage(Scene.Pager->GetPage(Tabs / 2));
    for (auto _ : State)
        Scene.Pager->Repaint();
}
BENCHMARK(PagerPaint100TabsScrolledToTheMiddle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
