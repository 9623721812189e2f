// The connection to the detector: the controller's events claim the device
// whose product string is "E-TRAC" and let it go when it leaves; the
// status strip shows the link (lamp, text, clock) and the transfer buttons
// follow the connection and the read-only switch.
#include "controls/JvImageButton.h"
#include "controls/JvLED.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/Sounds.h"
#include "core/hid/HidController.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "support/JvAppIniStorage.h"
#include "support/JvFormPlacement.h"
#include "ui/editors/cxCheckBox.h"

namespace {

constexpr const char* DetectorProduct = "E-TRAC";
constexpr TJvImgBtn* TfrmMain::*DownloadButtons[] = {
    &TfrmMain::btnPreferencesDownload, &TfrmMain::btnUniversalSettingsDownload,
    &TfrmMain::btnModesDownload,       &TfrmMain::btnPDownload,
    &TfrmMain::btnPDownloadAll,        &TfrmMain::btnBDownload};
constexpr TJvImgBtn* TfrmMain::*UploadButtons[] = {
    &TfrmMain::btnPreferencesUpload, &TfrmMain::btnUniversalSettingsUpload,
    &TfrmMain::btnModesUpload,       &TfrmMain::btnPUpload,
    &TfrmMain::btnPUploadAll,        &TfrmMain::btnBUpload};
// The clock shows how long the detector has been connected, hours without
// a leading zero and colons between, whatever the user's time format is
// (which may pad the hours, add AM/PM or separate by dots): the reset text
// has the same form.
constexpr const char* ClockFormat = "h':'nn':'ss";
constexpr const char* ClockReset = "   0:00:00";
// The status strip along the bottom edge of the design size.
constexpr Integer StatusTop = 600 - 21;

// The patterns page's Download and Upload act on the selected slot: with
// none they could do nothing, so they stay off until a slot is chosen.
bool NeedsSlot(const TControl* B) {
    return B->GetName() == "btnPDownload" || B->GetName() == "btnPUpload";
}

bool IsDetector(TJvHidDevice* HidDev) {
    return HidDev != nullptr && HidDev->ReadProductName() == WideString(u"E-TRAC");
}

} // namespace

void TfrmMain::BuildConnection() {
    timerConnection = new TTimer(this);
    timerConnection->SetName("timerConnection");
    timerConnection->SetEnabled(false);
    timerConnection->SetInterval(1000);
    timerConnection->SetOnTimer(TNotifyEvent(this, &TfrmMain::timerConnectionTimer));

    lblConnectionStatus = new TStaticText(this);
    lblConnectionStatus->SetName("lblConnectionStatus");
    lblConnectionStatus->SetParent(this);
    lblConnectionStatus->SetBounds(184, StatusTop, 150, 17);
    lblConnectionStatus->SetAnchors(TAnchors{akLeft, akBottom});
    lblConnectionStatus->SetCaption("  E-TRAC disconnected");
    lblConnectionStatus->GetFont()->SetColor(clRed);

    lblTime = new TStaticText(this);
    lblTime->SetName("lblTime");
    lblTime->SetParent(this);
    lblTime->SetBounds(334, StatusTop, 70, 17);
    lblTime->SetAnchors(TAnchors{akLeft, akBottom});
    lblTime->SetCaption(ClockReset);
    lblTime->GetFont()->SetColor(clSilver);

    // The switch stands in the status strip: it guards every page's uploads.
    cbReadOnly = new TcxCheckBox(this);
    cbReadOnly->AfterConstruction();
    cbReadOnly->SetName("cbReadOnly");
    cbReadOnly->SetParent(this);
    cbReadOnly->SetBounds(800 - 128, StatusTop - 2, 120, 21);
    cbReadOnly->SetAnchors(TAnchors{akRight, akBottom});
    cbReadOnly->GetProperties()->SetCaption("Read only");
    // The style follows the control's own font and colour when the loading
    // ends.
    cbReadOnly->SetParentFont(false);
    cbReadOnly->GetFont()->SetColor(clWhite);
    cbReadOnly->SetColor(clBlack);
    cbReadOnly->SetHint("Only download from the detector, never upload to it");
    cbReadOnly->SetShowHint(true);
    cbReadOnly->GetProperties()->OnChange = TNotifyEvent(this, &TfrmMain::cbReadOnlyPropertiesChange);

    storageMain = new TJvAppIniFileStorage(this);
    storageMain->SetName("storageMain");
    storageMain->SetSynchronizeFlushReload(true);
    // The window names the file in full, beside the program.
    storageMain->SetLocation(flCustom);
    fsMain = new TJvFormStorage(this);
    fsMain->SetName("fsMain");

    USB->SetOnEnumerate(TJvHidEnumerateEvent(this, &TfrmMain::USBEnumerate));
    USB->SetOnDeviceUnplug(TJvHidPlugEvent(this, &TfrmMain::USBDeviceUnplug));
    USB->SetOnDeviceChange(TNotifyEvent(this, &TfrmMain::USBDeviceChange));
    USB->SetOnArrival(TJvHidPlugEvent(this, &TfrmMain::USBArrival));
    USB->SetOnRemoval(TJvHidPlugEvent(this, &TfrmMain::USBRemoval));
}

std::vector<TControl*> TfrmMain::TransferButtons(bool Downloads, bool Uploads) const {
    std::vector<TControl*> Buttons;
    // A page not built yet has no buttons to list.
    auto Add = [&](TJvImgBtn* TfrmMain::*Field) {
        if (this->*Field != nullptr) Buttons.push_back(this->*Field);
    };
    if (Downloads)
        for (auto Field : DownloadButtons)
            Add(Field);
    if (Uploads)
        for (auto Field : UploadButtons)
            Add(Field);
    return Buttons;
}

void TfrmMain::ShowDetectorNotUsable(TJvHidDevice* HidDev) {
    const DWORD Instance = HidDev->GetPnPInfo()->GetDeviceID();
    // Every later scan offers it again: it is told once while it stays.
    if (FNotUsableDetector == Instance) return;
    FNotUsableDetector = Instance;
    const AnsiString Node = HidDev->GetPnPInfo()->GetDevicePath();
    // A detector that works stays shown as it is.
    if (FLink->GetClaimedDevice() == nullptr) {
        lblConnectionStatus->SetCaption(AnsiString(" ") + DetectorProduct + " not usable");
        lblConnectionStatus->GetFont()->SetColor(clYellow);
        lblConnectionStatus->SetHint("Keldro may not read from and write to " + Node);
        lblConnectionStatus->SetShowHint(true);
        ledDUZUZ->SetStatus(false);
        for (TControl* B : TransferButtons(true, true))
            B->SetEnabled(false);
    }
    FEventLog->LogEvent(" E-Trac detector at " + Node +
                        " cannot be used: its node cannot be opened for reading and writing");
    if (GetSoundOn()) PlaySound(SoundError);
    ShowNotice("The detector is plugged in at " + Node +
               ", but Keldro may not read from it and write to it, so nothing can be transferred. "
               "Install the udev rule that Keldro's README describes "
               "(scripts/udev/70-keldro-detector.rules), then unplug the detector and plug it in again.");
}

bool TfrmMain::USBEnumerate(TJvHidDevice* HidDev, Integer Idx) {
    if (HidDev->ReadProductName() != WideString(u"E-TRAC")) return true;
    // Listed, but its node opens only for queries (no rule gives this user
    // the node): claimed, it would read nothing and every request written
    // would be lost. A plug with the rule in place is a new device, claimed
    // as usual.
    if (!HidDev->GetHasReadWriteAccess()) {
        ShowDetectorNotUsable(HidDev);
        return true;
    }
    lblConnectionStatus->SetShowHint(false);
    lblConnectionStatus->SetCaption(AnsiString(" ") + DetectorProduct + " connected");
    lblConnectionStatus->GetFont()->SetColor(clLime);
    lblTime->GetFont()->SetColor(clLime);
    ledDUZUZ->SetStatus(true);

    const bool Slot = GetPatterns().SelectedPatternSlot > 0;
    for (TControl* B : TransferButtons(true, !cbReadOnly->GetChecked()))
        if (Slot || !NeedsSlot(B)) B->SetEnabled(true);

    TJvHidDevice* Claimed = nullptr;
    // A device claimed before stays the claimed one. Of two detectors the
    // one claimed last is read: the other lets go, or its reports would run
    // into the same link and it would outlive the window still claimed.
    if (USB->ClaimDeviceByIndex(Claimed, Idx)) {
        TJvHidDevice* Earlier = FLink->GetClaimedDevice();
        if (Earlier != nullptr && Earlier != Claimed) {
            FLink->DeviceReleased();
            Earlier->Free();
        }
        FLink->SetClaimedDevice(Claimed);
    }

    FEventLog->LogEvent(" E-Trac detector connected");
    if (GetSoundOn()) PlaySound(SoundConnected);
    FConnectionStart = Now();
    timerConnection->SetEnabled(true);
    return true;
}

void TfrmMain::USBDeviceUnplug(TJvHidDevice* HidDev) {
    if (!IsDetector(HidDev)) return;
    // The detector that could not be used leaves: nothing was connected.
    if (FNotUsableDetector != 0 && HidDev->GetPnPInfo()->GetDeviceID() == FNotUsableDetector &&
        HidDev != FLink->GetClaimedDevice()) {
        FNotUsableDetector = 0;
        FEventLog->LogEvent(" E-Trac detector that could not be used unplugged");
        if (FLink->GetClaimedDevice() != nullptr) return;
        lblConnectionStatus->SetCaption(AnsiString(" ") + DetectorProduct + " disconnected");
        lblConnectionStatus->GetFont()->SetColor(clRed);
        lblConnectionStatus->SetShowHint(false);
        return;
    }
    lblConnectionStatus->SetCaption(AnsiString(" ") + DetectorProduct + " disconnected");
    lblConnectionStatus->GetFont()->SetColor(clRed);
    lblTime->GetFont()->SetColor(clRed);
    ledDUZUZ->SetStatus(false);
    for (TControl* B : TransferButtons(true, true))
        B->SetEnabled(false);
    FEventLog->LogEvent(" E-Trac detector disconnected");
    if (GetSoundOn()) PlaySound(SoundError);

    FConnectionStart = 0;
    if (TJvHidDevice* Device = FLink->GetClaimedDevice()) {
        FLink->SetClaimedDevice(nullptr);
        FLink->DeviceReleased();
        Device->Free();
    }
    timerConnection->SetEnabled(false);
    lblTime->SetCaption(ClockReset);
}

void TfrmMain::USBDeviceChange(TObject*) {
    USB->Enumerate();
}

void TfrmMain::USBArrival(TJvHidDevice*) {}

void TfrmMain::USBRemoval(TJvHidDevice*) {}

void TfrmMain::timerConnectionTimer(TObject*) {
    lblTime->SetCaption("  " + FormatDateTime(ClockFormat, Now() - FConnectionStart));
}

void TfrmMain::cbReadOnlyPropertiesChange(TObject*) {
    const bool Slot = GetPatterns().SelectedPatternSlot > 0;
    if (timerConnection->GetEnabled() && !cbReadOnly->GetChecked())
        for (TControl* B : TransferButtons(true, true))
            if (Slot || !NeedsSlot(B)) B->SetEnabled(true);
    if (cbReadOnly->GetChecked())
        for (TControl* B : TransferButtons(false, true))
            B->SetEnabled(false);
}
