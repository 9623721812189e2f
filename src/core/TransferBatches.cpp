#include "core/TransferBatches.h"

#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/HourGlass.h"
#include "core/PatternSlots.h"
#include "core/Sounds.h"
#include "core/Transfers.h"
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
    if (SoundOn && OnPlaySound) OnPlaySound(SoundDone);
    if (OnFinished) OnFinished();
    return true;
}

void TTransferBatches::ShowMode(Integer Mode) {
    if (OnShownModeChanged) OnShownModeChanged(Mode);
}

bool TTransferBatches::DownloadAllPatterns() {
    return Run(false, [this] {
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
            FPatterns->SelectedPatternSlot = Slot;
            FTransfers->DownloadPattern(Slot);
            DelayPumping(SlotWait);
        }
    });
}

bool TTransferBatches::UploadAllPatterns() {
    return Run(false, [this] {
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
            FPatterns->SelectedPatternSlot = Slot;
            FTransfers->UploadPattern(Slot);
            DelayPumping(SlotWait);
        }
    });
}

bool TTransferBatches::DownloadEverything() {
    return Run(true, [this] {
        FTransfers->DownloadPreferences();
        DelayPumping(ShortWait);
        FTransfers->DownloadUniversalSettings();
        DelayPumping(ShortWait);
        for (Integer Mode : ModeOrder) {
            ShowMode(Mode);
            FTransfers->DownloadMode(LiveModeText(Mode), Mode);
            DelayPumping(SlotWait);
        }
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
            FPatterns->SelectedPatternSlot = Slot;
            FTransfers->DownloadPattern(Slot);
            DelayPumping(SlotWait);
        }
    });
}

bool TTransferBatches::UploadEverything() {
    return Run(true, [this] {
        ShowMode(0);
        FTransfers->UploadPreferences();
        DelayPumping(ShortWait);
        FTransfers->UploadUniversalSettings();
        DelayPumping(ShortWait);
        for (Integer Mode : ModeOrder) {
            ShowMode(Mode);
            DelayPumping(SlotWait);
            FTransfers->UploadMode(Mode, Mode);
            DelayPumping(SlotWait);
        }
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
            FPatterns->SelectedPatternSlot = Slot;
            FTransfers->UploadPattern(Slot);
            DelayPumping(SlotWait);
        }
    });
}
