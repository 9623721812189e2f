// One idle pass of the main window, built headless as the program builds it
// (in a forked child with a fresh settings folder), beside its floor. The
// pass is what follows every message the window handles, the 300 ms LED
// timer's included: the mouse and hint checks, OnIdle, the update of every
// action whose client shows, the wait for the next message. The floor is the
// same pass with the action update and the wait left out (OnIdle answers
// "not done"), so it is a true lower bound of the pass. The action update
// alone is timed as well. Passes and floors alternate, and each figure is the
// median of many single passes: the machine may be busy. The pass and the
// action update are timed once more as the program meets them, each after
// a 300 ms sleep.
#include "core/MainForm.h"
#include "core/Program.h"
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
    // As the program meets them: one after a 300 ms sleep (the LED timer's
    // period), on caches the rest of the machine had meanwhile.
    double ColdPassUs = 0;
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
    std::vector<double> ColdPass, ColdActions;
    for (int I = 0; I < 25; ++I) {
        usleep(300000);
        double T0 = NowUs();
        IdlePass(false);
        ColdPass.push_back(NowUs() - T0);
        usleep(300000);
        T0 = NowUs();
        Application->DoActionIdle();
        ColdActions.push_back(NowUs() - T0);
    }
    R.ColdPassUs = Median(ColdPass);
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
        int Pipe[2];
        if (pipe(Pipe) != 0) {
            State.SkipWithError("no pipe");
            return;
        }
        const pid_t Pid = fork();
        if (Pid == 0) {
            close(Pipe[0]);
            const int Null = open("/dev/null", O_WRONLY);
            if (Null >= 0) {
                dup2(Null, STDOUT_FILENO);
                dup2(Null, STDERR_FILENO);
            }
            RunKeldro([&](TfrmMain* Form) {
                SendFiguresAndExit(Pipe[1], MeasureIdle(Form));
            });
            _exit(2);
        }
        TIdleFigures R;
        const bool Got = ReceiveFigures(Pipe, Pid, R);
        if (!Got || !R.Shown) {
            State.SkipWithError("the child did not show its main window or report");
            return;
        }
        State.SetIterationTime(R.PassUs * 1e-6);
        State.counters["pass_us"] = R.PassUs;
        State.counters["floor_us"] = R.FloorUs;
        State.counters["action_idle_us"] = R.ActionIdleUs;
        State.counters["menu_actions_us"] = R.MenuActionsUs;
        State.counters["cold_pass_us"] = R.ColdPassUs;
        State.counters["cold_action_idle_us"] = R.ColdActionIdleUs;
        State.counters["pass_over_floor"] = R.PassUs / R.FloorUs;
        State.counters["menu_items"] = R.MenuItems;
        State.counters["components"] = R.Components;
        State.counters["controls"] = R.Controls;
    }
}
BENCHMARK(MainWindowIdlePass)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
