// One idle pass of the main window, built headless as the program builds it
// (in a forked child with a fresh settings folder), beside its floor. The
// pass is what follows every message the window handles, the 300 ms LED
// timer's included: the mouse and hint checks, OnIdle, the update of every
// action whose client shows, the wait for the next message. The floor is the
// same pass with the action update and the wait left out (OnIdle answers
// "not done"), so it is a true lower bound of the pass. The action update
// alone is timed as well. Passes and floors alternate, and each figure is the
// median of many single passes: the machine may be busy.
//
// Then as the program meets it, every 300 ms: the loop sleeps on a clock of
// the benchmark's own, which sleeps for real (the caches cool as they do in
// the program) and notes when each wait begins and ends. A tick is the time
// from the end of one wait to the start of the next: the LED timer's message
// taken and handled, then the idle pass, up to the wait. Its floor is the
// clock's own noting between two waits with nothing run between them. The
// action update alone is timed after a 300 ms sleep as well.
#include "core/MainForm.h"
#include "core/Program.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

#include "ChildFigures.h"
#include "HeadlessRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void PrepareEnvironment() {
    PrepareHeadlessRun("keldro-idle");
}

struct TIdleFigures {
    double PassUs = 0;
    double FloorUs = 0;
    double ActionIdleUs = 0;
    double MenuActionsUs = 0;
    // As the program meets them: after a 300 ms sleep (the LED timer's
    // period), on caches the rest of the machine had meanwhile.
    double TickUs = 0;
    double TickFloorUs = 0;
    double ColdActionIdleUs = 0;
    int MenuItems = 0;
    int Components = 0;
    int Controls = 0;
    int Shown = 0;
};

double NowUs() {
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return double(T.tv_sec) * 1e6 + double(T.tv_nsec) * 1e-3;
}

double Median(std::vector<double>& V) {
    std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(V.size() / 2), V.end());
    return V[V.size() / 2];
}

// The clock of the ticks: sleeps for real, advances by what it slept, and
// notes when each wait began and ended (into room made in advance, so that
// the noting allocates nothing).
class TNotingClock : public TManualTickClock {
public:
    TNotingClock(UInt64 Start, size_t Waits) : TManualTickClock(Start) {
        FBegan.reserve(Waits);
        FEnded.reserve(Waits);
    }
    void Sleep(Cardinal Milliseconds) override {
        if (FBegan.size() == FBegan.capacity()) return TManualTickClock::Sleep(Milliseconds);
        FBegan.push_back(NowUs());
        usleep(Milliseconds * 1000);
        Advance(Milliseconds);
        FEnded.push_back(NowUs());
    }
    size_t Waits() const { return FEnded.size(); }
    double MedianBetweenWaits() const {
        std::vector<double> Between;
        for (size_t I = 1; I < FBegan.size(); ++I)
            Between.push_back(FBegan[I] - FEnded[I - 1]);
        return Median(Between);
    }

private:
    std::vector<double> FBegan, FEnded;
};

// One idle pass: the queue is empty, so HandleMessage goes idle; OnIdle posts
// a message, so that the wait at the end returns at once, and the next
// HandleMessage takes it. Floor: OnIdle answers "not done", which skips the
// action update and the wait.
void IdlePass(bool Floor) {
    if (Floor)
        Application->OnIdle = [](TObject*, bool& Done) {
            PostMessageA(Application->GetHandle(), WM_NULL, 0, 0);
            Done = false;
        };
    else
        Application->OnIdle = [](TObject*, bool&) { PostMessageA(Application->GetHandle(), WM_NULL, 0, 0); };
    Application->HandleMessage();
    Application->HandleMessage();
}

TIdleFigures MeasureIdle(TfrmMain* Form) {
    TIdleFigures R;
    Application->ProcessMessages();
    // The program's run shows its main window before the loop.
    if (!IsWindowVisible(Form->GetHandle())) Form->Show();
    Application->ProcessMessages();
    R.Shown = IsWindowVisible(Form->GetHandle()) ? 1 : 0;
    R.Components = Form->GetComponentCount();
    for (Integer I = 0; I < Form->GetComponentCount(); ++I)
        if (dynamic_cast<TMenuItem*>(Form->GetComponent(I))) ++R.MenuItems;
    std::function<void(TWinControl*)> Count = [&](TWinControl* W) {
        for (Integer I = 0; I < W->GetControlCount(); ++I) {
            ++R.Controls;
            if (auto* Inner = dynamic_cast<TWinControl*>(W->GetControl(I))) Count(Inner);
        }
    };
    Count(Form);
    for (int I = 0; I < 200; ++I)
        IdlePass(I % 2 != 0);
    constexpr int Rounds = 1500;
    std::vector<double> Pass, Floor, Actions, Menus;
    for (int I = 0; I < Rounds; ++I) {
        double T0 = NowUs();
        IdlePass(false);
        double T1 = NowUs();
        IdlePass(true);
        double T2 = NowUs();
        Application->DoActionIdle();
        double T3 = NowUs();
        InitiateMenuActions(Form);
        double T4 = NowUs();
        Menus.push_back(T4 - T3);
        Pass.push_back(T1 - T0);
        Floor.push_back(T2 - T1);
        Actions.push_back(T3 - T2);
    }
    std::vector<double> ColdActions;
    for (int I = 0; I < 25; ++I) {
        usleep(300000);
        const double T0 = NowUs();
        Application->DoActionIdle();
        ColdActions.push_back(NowUs() - T0);
    }
    constexpr size_t Ticks = 40;
    // Every tick's time but the first: the first wait began in the middle of
    // a pass.
    TNotingClock Clock(SystemTickClock()->Now(), Ticks + 1);
    {
        TTickClockScope Scope(&Clock);
        Application->OnIdle = nullptr;
        while (Clock.Waits() < Ticks + 1)
            Application->HandleMessage();
    }
    R.TickUs = Clock.MedianBetweenWaits();
    TNotingClock Bare(SystemTickClock()->Now(), Ticks + 1);
    while (Bare.Waits() < Ticks + 1)
        Bare.Sleep(300);
    R.TickFloorUs = Bare.MedianBetweenWaits();
    R.ColdActionIdleUs = Median(ColdActions);
    Application->OnIdle = nullptr;
    R.PassUs = Median(Pass);
    R.FloorUs = Median(Floor);
    R.ActionIdleUs = Median(Actions);
    R.MenuActionsUs = Median(Menus);
    return R;
}

void MainWindowIdlePass(benchmark::State& State) {
    PrepareEnvironment();
    for (auto _ : State) {
        TIdleFigures R;
        const bool Got = FiguresFromChild(R, [](const auto& Send) {
            const int Null = open("/dev/null", O_WRONLY);
            if (Null >= 0) {
                dup2(Null, STDOUT_FILENO);
                dup2(Null, STDERR_FILENO);
            }
            RunKeldro([&](TfrmMain* Form) { Send(MeasureIdle(Form)); });
        });
        if (!Got || !R.Shown) {
            State.SkipWithError("the child did not show its main window or report");
            return;
        }
        State.SetIterationTime(R.PassUs * 1e-6);
        State.counters["pass_us"] = R.PassUs;
        State.counters["floor_us"] = R.FloorUs;
        State.counters["action_idle_us"] = R.ActionIdleUs;
        State.counters["menu_actions_us"] = R.MenuActionsUs;
        State.counters["tick_us"] = R.TickUs;
        State.counters["tick_floor_us"] = R.TickFloorUs;
        State.counters["cold_action_idle_us"] = R.ColdActionIdleUs;
        State.counters["pass_over_floor"] = R.PassUs / R.FloorUs;
        State.counters["menu_items"] = R.MenuItems;
        State.counters["components"] = R.Components;
        State.counters["controls"] = R.Controls;
    }
}
BENCHMARK(MainWindowIdlePass)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
