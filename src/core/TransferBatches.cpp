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
    const bool SoundOn = FLink->GetSoundOn();
    if (Mute) FLink->SetSoundOn(false);
    {
        THourGlass Busy;
        ScopeGuard Restore([&] {
            FLink->SetSoundOn(SoundOn);
            FRunning = false;
        });
        Body();
    }
    if (!FCutOffMissing.empty()) {
        const std::vector<AnsiString> Done = std::move(FCutOffDone), Missing = std::move(FCutOffMissing);
        FCutOffDone.clear();
        FCutOffMissing.clear();
        if (OnCutOff) OnCutOff(FCutOffUpload, Done, Missing);
    } else if (SoundOn && OnPlaySound) {
        OnPlaySound(SoundDone);
    }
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

void TTransferBatches::SendParts(const std::vector<TPart>& Parts, bool Upload) {
    // Without a detector at the start nothing is cut off: the requests go
    // nowhere, as single requests do.
    const bool Connected = DetectorPresent();
    // An upload's part is done once sent whole; a download's once its reply
    // was taken. Only one download runs at a time, so a reply taken before
    // the next request goes out belongs to the last one sent.
    std::vector<bool> Done(Parts.size(), false);
    std::size_t Awaited = Parts.size();
    Integer RepliesBefore = 0;
    const auto TakeReply = [&](Integer Replies) {
        if (Awaited < Parts.size() && Replies != RepliesBefore) Done[Awaited] = true;
    };
    bool CutOff = false;
    for (std::size_t Next = 0; Next < Parts.size(); ++Next) {
        const TPart& P = Parts[Next];
        if (Connected && !DetectorPresent()) {
            CutOff = true;
            break;
        }
        if (P.Before) P.Before();
        if (Connected && !DetectorPresent()) {
            CutOff = true;
            break;
        }
        const Integer Failed = FLink->GetFailedWrites();
        const Integer Replies = FLink->GetRepliesTaken();
        const bool Sent = P.Send();
        // A slice that did not reach the device: it is leaving (the unplug
        // is handled inside the next wait at the latest).
        if (Sent && Connected && FLink->GetFailedWrites() != Failed) {
            CutOff = true;
            break;
        }
        if (Sent && Upload) Done[Next] = true;
        if (Sent && !Upload) {
            TakeReply(Replies);
            Awaited = Next;
            RepliesBefore = Replies;
        }
        DelayPumping(P.Wait);
    }
    TakeReply(FLink->GetRepliesTaken());
    if (!CutOff) return;
    // Told once the batch has ended (cursor and sounds restored).
    FCutOffUpload = Upload;
    FCutOffDone.clear();
    FCutOffMissing.clear();
    for (std::size_t I = 0; I < Parts.size(); ++I)
        (Done[I] ? FCutOffDone : FCutOffMissing).push_back(Parts[I].Name);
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
