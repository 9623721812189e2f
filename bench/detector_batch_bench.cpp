// How long the program's batches take against the simulated detector, on
// the real clock: the whole-detector download ("Download" on the backup
// page) and Download All of the twelve pattern slots. The program runs as
// it starts (headless, in a forked child with a settings folder of its
// own), claims the detector through its own connection handling, and the
// button handlers run as a click runs them. A thread of the child sends the
// detector's held-back replies when they fall due.
//
// Cases:
//  - nothing late: the detector answers every request at once;
//  - after an upload: the whole-detector upload runs first, with a detector
//    that sends no report back after an upload (fewer than the program
//    counts on), then the whole-detector download is timed;
//  - after an upload with one report back: the same with a detector that
//    sends one report back after every upload (five-slice uploads are owed
//    five);
//  - after an acknowledged upload: the same with a detector that sends back
//    what it is owed, one report for each slice;
//  - one late reply: the detector answers My Mode 2 (Download All: My
//    Pattern 2) 2.3 s after its request, everything else at once;
//  - a stall: the reply to My Mode 2 (Download All: My Pattern 2) stops
//    after its third report and goes on 5 s after the request;
//  - mute: the detector answers nothing at all.
// Each figure is one run of the batch in seconds; its floor is the sum of
// the batch's own waits (5.3 s and 3.6 s).
#include "core/DetectorLink.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/TransferBatches.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/PlatformOS.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include "ChildFigures.h"
#include "HeadlessRun.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

enum class TCase { NothingLate, AfterUpload, AfterUploadOneBack, AfterAckedUpload, OneLate, Stall, Mute };

struct TBatchFigures {
    double WholeDownloadS = 0;
    double DownloadAllS = 0;
    int Claimed = 0;
};

double NowS() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class F> double Timed(F&& Run) {
    const double T0 = NowS();
    Run();
    return NowS() - T0;
}

// Lets the window's loop run for about Seconds (the replies still on their
// way from a batch before arrive, and the uploads' time runs out).
void PumpFor(double Seconds) {
    const double End = NowS() + Seconds;
    while (NowS() < End) {
        Application->ProcessMessages();
        usleep(1000);
    }
}

TBatchFigures MeasureBatches(TfrmMain* Form, TDetectorEmulator& Detector, TCase Case) {
    TBatchFigures R;
    // Claimed, and its reader has the device open: a reply sent before that
    // would reach nobody.
    const auto Ready = [&] {
        return Form->GetLink()->GetClaimedDevice() != nullptr &&
               Detector.GetDevice().GetOpenHandleCount() > 0;
    };
    for (int I = 0; I < 5000 && !Ready(); ++I) {
        Application->ProcessMessages();
        usleep(1000);
    }
    if (!Ready()) return R;
    R.Claimed = 1;
    TDetectorModel& Model = Detector.GetModel();
    const auto Prepare = [&](Byte LateSelector) {
        switch (Case) {
        case TCase::NothingLate:
            break;
        case TCase::AfterUpload:
        case TCase::AfterUploadOneBack:
        case TCase::AfterAckedUpload:
            Model.SetUploadAckCount(Case == TCase::AfterUpload          ? 0
                                    : Case == TCase::AfterUploadOneBack ? 1
                                                                        : TDetectorModel::AckPerSlice);
            Form->btnBUploadClick(nullptr);
            break;
        case TCase::OneLate:
            Detector.DelayNextReplyTo(LateSelector, 2300);
            break;
        case TCase::Stall:
            Detector.DelayNextReplyTail(LateSelector, 3, 5000);
            break;
        case TCase::Mute:
            Detector.HoldReplies(true);
            break;
        }
    };
    Prepare(0x07);
    R.WholeDownloadS = Timed([&] { Form->btnBDownloadClick(nullptr); });
    // The late reply of the last batch, and the uploads' reports, are over
    // before the next batch starts.
    PumpFor(5);
    Prepare(0x2B);
    R.DownloadAllS = Timed([&] { Form->btnPDownloadAllClick(nullptr); });
    return R;
}

void DetectorBatches(benchmark::State& State) {
    PrepareHeadlessRun("keldro-batch");
    const TCase Case = static_cast<TCase>(State.range(0));
    for (auto _ : State) {
        TBatchFigures R;
        const bool Got = FiguresFromChild(R, [Case](const auto& Send) {
            const int Null = open("/dev/null", O_WRONLY);
            if (Null >= 0) {
                dup2(Null, STDOUT_FILENO);
                dup2(Null, STDERR_FILENO);
            }
            // The messages the batches end with are answered at once.
            SetDialogResponder([](const TDialogRequest&, TDialogAnswer& A) {
                A.Result = IDOK;
                return true;
            });
            InitPlatformOS();
            TDetectorEmulator Detector;
            Detector.Plug();
            std::atomic<bool> Stop{false};
            std::thread Replies([&] {
                while (!Stop) {
                    Detector.SendDueReplies();
                    usleep(500);
                }
            });
            TBatchFigures Figures;
            RunKeldro([&](TfrmMain* Form) { Figures = MeasureBatches(Form, Detector, Case); });
            Stop = true;
            Replies.join();
            Send(Figures);
        });
        if (!Got || !R.Claimed) {
            State.SkipWithError("the child did not claim the detector or report");
            return;
        }
        State.SetIterationTime(R.WholeDownloadS + R.DownloadAllS);
        State.counters["whole_download_s"] = R.WholeDownloadS;
        State.counters["download_all_s"] = R.DownloadAllS;
    }
}
BENCHMARK(DetectorBatches)
    ->ArgName("case")
    ->Arg(static_cast<int>(TCase::NothingLate))
    ->Arg(static_cast<int>(TCase::AfterUpload))
    ->Arg(static_cast<int>(TCase::AfterUploadOneBack))
    ->Arg(static_cast<int>(TCase::AfterAckedUpload))
    ->Arg(static_cast<int>(TCase::OneLate))
    ->Arg(static_cast<int>(TCase::Stall))
    ->Arg(static_cast<int>(TCase::Mute))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
