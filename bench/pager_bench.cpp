// The tabbed pager on the headless backend, with 100 tabs and with the main
// window's seven: the layout (the scroller's range and every tab's
// rectangle, measured afresh on every call as the pager does) and one full
// paint of the pager, per frame.
#include "controls/pager/AdvOfficePager.h"
#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct TPagerScene {
    TForm* Form = nullptr;
    TAdvOfficePager* Pager = nullptr;
    int Tabs;
    TPagerScene(TAntiAlias AntiAlias, int Count) : Tabs(Count) {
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

void PagerLayout(benchmark::State& State) {
    TPagerScene Scene(static_cast<TAntiAlias>(State.range(0)), static_cast<int>(State.range(1)));
    int Shown = 0;
    for (auto _ : State) {
        Scene.Pager->UpdateScroller();
        Shown = 0;
        for (int I = 0; I < Scene.Tabs; ++I)
            if (Scene.Pager->GetTabRect(I).Left != -1) ++Shown;
        benchmark::DoNotOptimize(Shown);
    }
    State.counters["shown"] = Shown;
}
// Arguments: the AntiAlias setting (0 aaNone, as the main window; 1
// aaClearType, the default, which measures through the 2-D library) and the
// number of tabs.
BENCHMARK(PagerLayout)->ArgsProduct({{0, 1}, {7, 100}})->Unit(benchmark::kMillisecond);

void PagerPaint(benchmark::State& State) {
    TPagerScene Scene(static_cast<TAntiAlias>(State.range(0)), static_cast<int>(State.range(1)));
    for (auto _ : State)
        Scene.Pager->Repaint();
}
BENCHMARK(PagerPaint)->ArgsProduct({{0, 1}, {7, 100}})->Unit(benchmark::kMillisecond);

void PagerPaintScrolledToTheMiddle(benchmark::State& State) {
    TPagerScene Scene(static_cast<TAntiAlias>(State.range(0)), static_cast<int>(State.range(1)));
    Scene.Pager->SetActivePage(Scene.Pager->GetPage(Scene.Tabs / 2));
    for (auto _ : State)
        Scene.Pager->Repaint();
}
BENCHMARK(PagerPaintScrolledToTheMiddle)->ArgsProduct({{0, 1}, {100}})->Unit(benchmark::kMillisecond);

} // namespace
