#include "core/TransferBatches.h"

#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/HourGlass.h"
#include "core/PatternGrid.h"
#include "core/PatternSlots.h"
#include "core/Sounds.h"
#include "core/Transfers.h"
#include "core/hid/HidController.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/CloseRequests.h"

#include <algorithm>

namespace {

constexpr Cardinal ShortWait = 100;
constexpr Cardinal SlotWait = 300;

// The modes in the order the whole-detector batches take them: the Current
// Mode last, so that it is the one shown afterwards.
constexpr Integer ModeOrder[LiveModeCount] = {1, 2, 3, 4, 0};

} // namespace

TTransferBatches::TTransferBatches(TDetectorTransfers* Transfers, TDetectorLink* Link,
                                   TPatternArrays* Patterns)
    : FTransfers(Transfers), FLink(Link), FPatterns(Patterns) {}

template <class F> bool TTransferBatches::Run(bool Mute, F&& Body) {
    if (FRunning) return false;
    FRunning = true;
    FStopForClose = false;
    FOutcome = TBatchOutcome();
    FSoundAfter = FLink->GetSoundOn();
    FMuting = Mute;
    if (Mute) FLink->SetSoundOn(false);
    {
        THourGlass Busy;
        ScopeGuard Restore([&] {
            if (FMuting) FLink->SetSoundOn(FSoundAfter);
            FMuting = false;
            FRunning = false;
            FStopForClose = false;
        });
        Body();
    }
    const TBatchOutcome Outcome = std::move(FOutcome);
    FOutcome = TBatchOutcome();
    if (Outcome.Missing.empty() && FLink->GetSoundOn() && OnPlaySound) OnPlaySound(SoundDone);
    if (OnEnded) OnEnded(Outcome);
    if (OnFinished) OnFinished();
    return true;
}

void TTransferBatches::ShowMode(Integer Mode) {
    FShownMode = Mode;
    if (OnShownModeChanged) OnShownModeChanged(Mode);
}

bool TTransferBatches::DetectorPresent() const {
    const TJvHidDevice* Device = FLink->GetClaimedDevice();
    return Device != nullptr && Device->GetPluggedIn();
}

bool TTransferBatches::CloseAsked() const {
    return FStopForClose || TCloseRequests::Requested();
}

void TTransferBatches::AwaitIdle() {
    while (!FLink->GetRunningCommand().empty() && !CloseAsked()) {
        FLink->CheckCommandTimeout();
        if (FLink->GetRunningCommand().empty()) break;
        DelayPumping(1);
    }
}

namespace {

// The link's reason for a download that got no whole reply in time.
const char* const NoCompleteReplyReason = "no complete reply";

// Why the link gave a download up, as the part's note ("" for an unplug,
// which the outcome tells as a whole).
AnsiString GivenUpNote(const AnsiString& Reason) {
    return Reason == "device gone" ? AnsiString() : " (" + Reason + ")";
}

} // namespace

void TTransferBatches::SendParts(const std::vector<TPart>& Parts, bool Upload) {
    // Without a detector at the start nothing is cut off and no reply is
    // awaited: the requests go nowhere, as single requests do.
    const bool Connected = DetectorPresent();
    const auto Gone = [&] { return Connected && !DetectorPresent(); };
    std::vector<bool> Done(Parts.size(), false);
    std::vector<AnsiString> Notes(Parts.size());
    std::vector<Integer> Serials(Parts.size(), 0);
    std::vector<AnsiString> Reasons(Parts.size());
    bool WriteFailed = false;
    // A session that ends does not wait for the rest of a download (what is
    // not read keeps its values); an upload is finished, not left half
    // written in the detector.
    const auto Closing = [this, Upload] { return !Upload && CloseAsked(); };
    for (std::size_t Next = 0; Next < Parts.size(); ++Next) {
        const TPart& P = Parts[Next];
        if (Gone() || Closing()) break;
        if (P.Before) P.Before();
        // A download the user asked for inside a wait has its time first.
        if (!Upload && Connected) AwaitIdle();
        // The detector may have gone inside those waits.
        if (Gone() || Closing()) break;
        const Integer Failed = FLink->GetFailedWrites();
        const bool Sent = P.Send();
        const Integer Serial = FLink->GetCommandSerial();
        // A slice that did not reach the device: it is leaving (the unplug
        // is handled inside the next wait at the latest).
        if (Connected && FLink->GetFailedWrites() != Failed) {
            WriteFailed = true;
            break;
        }
        if (Sent && Upload) Done[Next] = true;
        DelayPumping(P.Wait);
        if (!Sent || Upload || !Connected) continue;
        AwaitIdle();
        Done[Next] = FLink->GetTakenSerial() == Serial;
        if (!Done[Next] && FLink->GetAbandonedSerial() == Serial) {
            Notes[Next] = GivenUpNote(FLink->GetAbandonReason());
            Reasons[Next] = FLink->GetAbandonReason();
            Serials[Next] = Serial;
        }
    }
    // A reply that came after its part was given up on was dropped; it is
    // known by now unless it was the last part's. One that came only behind
    // what the detector sent first was not late of its own.
    for (std::size_t I = 0; I < Parts.size(); ++I) {
        if (Serials[I] == 0) continue;
        if (FLink->AnsweredLate(Serials[I]))
            Notes[I] = " (answered too late)";
        else if (FLink->AnsweredBehindOther(Serials[I]))
            Notes[I] = " (held up by an earlier reply)";
    }
    FOutcome.Upload = Upload;
    FOutcome.DetectorGone = WriteFailed || Gone();
    FOutcome.Closing = Closing() && std::find(Done.begin(), Done.end(), false) != Done.end();
    for (std::size_t I = 0; I < Parts.size(); ++I) {
        if (Done[I]) {
            FOutcome.Done.push_back(Parts[I].Name);
            continue;
        }
        FOutcome.Missing.push_back(Parts[I].Name + Notes[I]);
        // Given up for want of time, or answered but not taken.
        if (Reasons[I] == NoCompleteReplyReason || Reasons[I].empty())
            FOutcome.Unanswered = true;
        else
            FOutcome.NotTaken = true;
    }
}

namespace {

AnsiString SlotPartName(Integer Slot) {
    // Slots 9..12 hold the My Modes' patterns.
    return AnsiString(PatternSlotText(Slot)) + (Slot > 8 ? " pattern" : "");
}

} // namespace

bool TTransferBatches::DownloadAllPatterns() {
    return Run(false, [this] {
        std::vector<TPart> Parts;
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Parts.push_back({SlotPartName(Slot), nullptr,
                             [this, Slot] { return FTransfers->DownloadPattern(Slot); }, SlotWait});
        SendParts(Parts, false);
    });
}

bool TTransferBatches::UploadAllPatterns() {
    return Run(false, [this] {
        std::vector<TPart> Parts;
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Parts.push_back({SlotPartName(Slot), nullptr,
                             [this, Slot] { return FTransfers->UploadPattern(Slot); }, SlotWait});
        SendParts(Parts, true);
    });
}

bool TTransferBatches::DownloadEverything() {
    return Run(true, [this] {
        std::vector<TPart> Parts;
        Parts.push_back(
            {"preferences", nullptr, [this] { return FTransfers->DownloadPreferences(); }, ShortWait});
        Parts.push_back({"universal settings", nullptr,
                         [this] { return FTransfers->DownloadUniversalSettings(); }, ShortWait});
        for (Integer Mode : ModeOrder)
            Parts.push_back({LiveModeText(Mode), [this, Mode] { ShowMode(Mode); },
                             [this, Mode] { return FTransfers->DownloadMode(LiveModeText(Mode), Mode); },
                             SlotWait});
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Parts.push_back({SlotPartName(Slot), nullptr,
                             [this, Slot] { return FTransfers->DownloadPattern(Slot); }, SlotWait});
        // A batch cut off among the modes still ends on the Current Mode.
        ScopeGuard Current([this] {
            if (FShownMode != 0) ShowMode(0);
        });
        SendParts(Parts, false);
    });
}

bool TTransferBatches::UploadEverything() {
    return Run(true, [this] {
        ShowMode(0);
        std::vector<TPart> Parts;
        Parts.push_back({"preferences", nullptr,
                         [this] {
                             FTransfers->UploadPreferences();
                             return true;
                         },
                         ShortWait});
        Parts.push_back({"universal settings", nullptr,
                         [this] {
                             FTransfers->UploadUniversalSettings();
                             return true;
                         },
                         ShortWait});
        for (Integer Mode : ModeOrder)
            Parts.push_back({LiveModeText(Mode),
                             [this, Mode] {
                                 ShowMode(Mode);
                                 DelayPumping(SlotWait);
                             },
                             [this, Mode] { return FTransfers->UploadMode(Mode, Mode); }, SlotWait});
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Parts.push_back({SlotPartName(Slot), nullptr,
                             [this, Slot] { return FTransfers->UploadPattern(Slot); }, SlotWait});
        // A batch cut off among the modes still ends on the Current Mode.
        ScopeGuard Current([this] {
            if (FShownMode != 0) ShowMode(0);
        });
        SendParts(Parts, true);
    });
}
