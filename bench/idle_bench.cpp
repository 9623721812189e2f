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
//
// Then with the pointer resting on a focused editor of the window, which
// tracks the mouse (a 10 ms check whether it is still over the editor), and
// after the pointer has left the window: for a second each, on a clock that
// sleeps for real, the loop's wake-ups, its idle passes and the processor
// time the process used, per second.
#include "core/MainForm.h"
#include "core/Program.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxMouseTracking.h"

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
#include <sys/resource.h>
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

// The loop's clock while the pointer rests: sleeps for real, counts the
// waits (each ends in a wake-up of the loop), and ends the run with a
// message once the period is over.
class TWakeCountingClock : public TManualTickClock {
public:
    TWakeCountingClock(UInt64 Start, double PeriodUs) : TManualTickClock(Start), FEnd(NowUs() + PeriodUs) {}
    void Sleep(Cardinal Milliseconds) override {
        usleep(Milliseconds * 1000);
        Advance(Milliseconds);
        ++Wakes;
        if (!Over && NowUs() >= FEnd) {
            Over = true;
            PostMessageA(Application->GetHandle(), WM_NULL, 0, 0);
        }
    }
    int Wakes = 0;
    bool Over = false;

private:
    double FEnd;
};

struct TRestFigures {
    // Per second, pointer on the focused editor and then outside the window.
    double OnWakes = 0, OnIdlePasses = 0, OnCpuUs = 0;
    double OffWakes = 0, OffIdlePasses = 0, OffCpuUs = 0;
    int Tracked = 0;
    int Found = 0;
};

double CpuUs() {
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return double(U.ru_utime.tv_sec + U.ru_stime.tv_sec) * 1e6 +
           double(U.ru_utime.tv_usec + U.ru_stime.tv_usec);
}

// The first editor of the window that shows: the one the pointer rests on.
TcxContainer* ShownEditor(TWinControl* W) {
    for (Integer I = 0; I < W->GetControlCount(); ++I) {
        auto* Inner = dynamic_cast<TWinControl*>(W->GetControl(I));
        if (!Inner || !Inner->GetShowing() || !Inner->GetEnabled()) continue;
        if (auto* Editor = dynamic_cast<TcxContainer*>(Inner)) return Editor;
        if (TcxContainer* Found = ShownEditor(Inner)) return Found;
    }
    return nullptr;
}

// A second of the loop as the program runs it, on a clock that sleeps for
// real: its wake-ups, its idle passes and the processor time, per second.
void RestASecond(double& Wakes, double& IdlePasses, double& Cpu) {
    int Passes = 0;
    Application->OnIdle = [&Passes](TObject*, bool&) { ++Passes; };
    TWakeCountingClock Clock(SystemTickClock()->Now(), 1e6);
    const double T0 = NowUs(), C0 = CpuUs();
    {
        TTickClockScope Scope(&Clock);
        while (!Clock.Over)
            Application->HandleMessage();
    }
    const double Seconds = (NowUs() - T0) * 1e-6;
    Cpu = (CpuUs() - C0) / Seconds;
    Wakes = Clock.Wakes / Seconds;
    IdlePasses = Passes / Seconds;
    Application->OnIdle = nullptr;
}

TRestFigures MeasureRest(TfrmMain* Form) {
    TRestFigures R;
    Application->ProcessMessages();
    if (!IsWindowVisible(Form->GetHandle())) Form->Show();
    Application->ProcessMessages();
    TcxContainer* Editor = ShownEditor(Form);
    if (!Editor) return R;
    R.Found = 1;
    Editor->SetFocus();
    const TPoint Centre = Editor->ClientToScreen(TPoint{Editor->GetWidth() / 2, Editor->GetHeight() / 2});
    InjectMouseMove(Centre.X, Centre.Y);
    Application->ProcessMessages();
    R.Tracked = GetMouseTrackingCount();
    RestASecond(R.OnWakes, R.OnIdlePasses, R.OnCpuUs);
    TRect Window{};
    GetWindowRect(Form->GetHandle(), &Window);
    InjectMouseMove(Window.Right + 50, Window.Bottom + 50);
    Application->ProcessMessages();
    RestASecond(R.OffWakes, R.OffIdlePasses, R.OffCpuUs);
    return R;
}

void MainWindowPointerAtRest(benchmark::State& State) {
    PrepareEnvironment();
    for (auto _ : State) {
        TRestFigures R;
        const bool Got = FiguresFromChild(R, [](const auto& Send) {
            const int Null = open("/dev/null", O_WRONLY);
            if (Null >= 0) {
                dup2(Null, STDOUT_FILENO);
                dup2(Null, STDERR_FILENO);
            }
            RunKeldro([&](TfrmMain* Form) { Send(MeasureRest(Form)); });
        });
        if (!Got || !R.Found) {
            State.SkipWithError("the child found no editor or did not report");
            return;
        }
        State.SetIterationTime(R.OnCpuUs * 1e-6);
        State.counters["tracked"] = R.Tracked;
        State.counters["on_wakes_per_s"] = R.OnWakes;
        State.counters["on_idle_passes_per_s"] = R.OnIdlePasses;
        State.counters["on_cpu_us_per_s"] = R.OnCpuUs;
        State.counters["off_wakes_per_s"] = R.OffWakes;
        State.counters["off_idle_passes_per_s"] = R.OffIdlePasses;
        State.counters["off_cpu_us_per_s"] = R.OffCpuUs;
    }
}
BENCHMARK(MainWindowPointerAtRest)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
