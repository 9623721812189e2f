// Start-up of the program under the headless backend, each start in a
// process of its own with a fresh settings folder:
// - ProgramStartToExit: the real program started as a user starts it (exec,
//   loading, static set-up, main window, first device scan) until it ends.
//   KELDRO_STARTUP_PROGRAM names another build's program to time instead.
// - StartToFirstIdle / StartToExit: the program's own start-up in a forked
//   child (the program's run itself, the report library's set-up included),
//   up to the first moment its queue is empty after the main window exists,
//   and up to the end of the application; StartToFirstIdleWithSettings the
//   same with the settings and tables an earlier run left.
// - CodePages: a child's first conversion (one table built) beside one that
//   converts with every supported page (every table built), with the bare
//   fork and exit as the floor under all of the forked figures.
#include "core/MainForm.h"
#include "core/Program.h"
#include "platform/os/CodePage.h"
#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"

#include "HeadlessRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

void PrepareEnvironment() {
    PrepareHeadlessRun("keldro-startup");
}

// The page faults the children met (memory first touched: what the start
// fills in), summed like their processor time.
double ChildFaults = 0;

// Waits for the child Pid; false when it did not end normally or ended with
// a code above MaxCode. Adds the processor time it used to CpuMs.
bool Reap(pid_t Pid, int MaxCode, double& CpuMs) {
    int Status = 0;
    rusage Usage{};
    while (wait4(Pid, &Status, 0, &Usage) < 0)
        ;
    CpuMs += (Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) * 1e3 +
             (Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e3;
    ChildFaults += double(Usage.ru_minflt);
    return WIFEXITED(Status) && WEXITSTATUS(Status) <= MaxCode;
}

// The children's processor time and page faults per start: less disturbed
// than the wall time by whatever else the machine runs.
void ReportCpu(benchmark::State& State, double CpuMs) {
    State.counters["child_cpu_ms"] = benchmark::Counter(CpuMs, benchmark::Counter::kAvgIterations);
    State.counters["child_faults"] = benchmark::Counter(ChildFaults, benchmark::Counter::kAvgIterations);
    ChildFaults = 0;
}

// Runs Body in a forked child with its output silenced; false when the child
// did not end normally.
bool InChild(const std::function<void()>& Body, double& CpuMs) {
    pid_t Pid = fork();
    if (Pid < 0) return false;
    if (Pid == 0) {
        int Null = open("/dev/null", O_WRONLY);
        if (Null >= 0) {
            dup2(Null, STDOUT_FILENO);
            dup2(Null, STDERR_FILENO);
        }
        Body();
        _exit(0);
    }
    return Reap(Pid, 0, CpuMs);
}

// main() of the program, stopping at its first idle moment when asked to.
// Without a display the run handles what is queued, closes the main window
// and ends.
void StartUp(bool ToEnd) {
    if (ToEnd) {
        RunKeldro();
        return;
    }
    RunKeldro([](TfrmMain*) {
        Application->ProcessMessages();
        _exit(0);
    });
}

void ForkFloor(benchmark::State& State) {
    double CpuMs = 0;
    for (auto _ : State)
        if (!InChild([] {}, CpuMs)) State.SkipWithError("the child failed");
    ReportCpu(State, CpuMs);
}
BENCHMARK(ForkFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

void StartToFirstIdle(benchmark::State& State) {
    PrepareEnvironment();
    double CpuMs = 0;
    for (auto _ : State)
        if (!InChild([] { StartUp(false); }, CpuMs)) State.SkipWithError("the child failed");
    ReportCpu(State, CpuMs);
}
BENCHMARK(StartToFirstIdle)->UseRealTime()->Unit(benchmark::kMillisecond);

// As a user starts it the second time: one run to its end first leaves the
// settings file and the tables, which the timed starts then read.
void StartToFirstIdleWithSettings(benchmark::State& State) {
    PrepareEnvironment();
    double FirstCpuMs = 0;
    if (!InChild([] { StartUp(true); }, FirstCpuMs)) {
        State.SkipWithError("the first run failed");
        return;
    }
    ChildFaults = 0;
    double CpuMs = 0;
    for (auto _ : State)
        if (!InChild([] { StartUp(false); }, CpuMs)) State.SkipWithError("the child failed");
    ReportCpu(State, CpuMs);
}
BENCHMARK(StartToFirstIdleWithSettings)->UseRealTime()->Unit(benchmark::kMillisecond);

void StartToExit(benchmark::State& State) {
    PrepareEnvironment();
    double CpuMs = 0;
    for (auto _ : State)
        if (!InChild([] { StartUp(true); }, CpuMs)) State.SkipWithError("the child failed");
    ReportCpu(State, CpuMs);
}
BENCHMARK(StartToExit)->UseRealTime()->Unit(benchmark::kMillisecond);

void ProgramStartToExit(benchmark::State& State) {
    PrepareEnvironment();
    const char* Chosen = std::getenv("KELDRO_STARTUP_PROGRAM");
    std::string Program = Chosen && *Chosen ? Chosen : KELDRO_PROGRAM;
    State.SetLabel(Program);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* Argv[] = {Program.data(), nullptr};
    double CpuMs = 0;
    for (auto _ : State) {
        pid_t Pid = 0;
        if (posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv, environ) != 0) {
            State.SkipWithError("the program could not be started");
            break;
        }
        // Without a display the program ends with 1 after its start-up.
        if (!Reap(Pid, 1, CpuMs)) {
            State.SkipWithError("the program failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&Actions);
    ReportCpu(State, CpuMs);
}
BENCHMARK(ProgramStartToExit)->UseRealTime()->Unit(benchmark::kMillisecond);

void ConvertOnce(UINT CodePage) {
    const char Text[] = "Discrimination";
    WideChar Out[sizeof(Text)];
    MultiByteToWideChar(CodePage, 0, Text, sizeof(Text), Out, sizeof(Text));
}

// Arg 0: one conversion with the ANSI page; 1: the list of supported pages
// asked for (each page probed, no table built); 2: a conversion with every
// supported page (every table built).
void CodePagesFirstUse(benchmark::State& State) {
    const int64_t Mode = State.range(0);
    double CpuMs = 0;
    for (auto _ : State)
        if (!InChild(
                [Mode] {
                    if (Mode == 0) return ConvertOnce(CP_ACP);
                    std::vector<UINT> Pages = GetSupportedCodePages();
                    if (Mode == 1) return;
                    for (UINT CodePage : Pages)
                        ConvertOnce(CodePage);
                },
                CpuMs))
            State.SkipWithError("the child failed");
    ReportCpu(State, CpuMs);
}
BENCHMARK(CodePagesFirstUse)->ArgName("mode")->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
