#include "core/MainForm.h"

#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/JvLED.h"
#include "core/Sounds.h"
#include "core/hid/HidController.h"
#include "platform/rtl/Filer.h"
#include "platform/vcl/ExtCtrls.h"

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner) {
    FEventLog = new TEventLog();
    FLink = new TDetectorLink(FEventLog);
    FLink->SetSoundPlayer([this](const AnsiString& Name) { PlaySound(Name); });
    FLink->SetOnWriteIndicator([this](const AnsiString& Caption) {
        ledWrite->SetStatus(true);
        FWriteCaption = Caption;
    });
    FLink->SetOnReadIndicator([this](const AnsiString& Caption) {
        ledRead->SetStatus(true);
        FReadCaption = Caption;
    });
    // Waits of the batch transfers keep the window alive.
    SetDelayPump([] {
        if (Application != nullptr) Application->ProcessMessages();
    });
    ConstructLoaded(this, [this] { BuildComponents(); });
}

void TfrmMain::BuildComponents() {
    SetName("frmMain");
    SetCaption("Keldro");

    USB = new TJvHidDeviceController(this);
    USB->SetName("USB");
    USB->SetOnDeviceData(TJvHidDataEvent(this, &TfrmMain::USBDeviceData));
    USB->SetOnDeviceDataError(TJvHidDataErrorEvent(this, &TfrmMain::USBDeviceDataError));

    struct TLamp {
        TJvLED*& Led;
        const char* Name;
        TColor On, Off;
        Integer Left, Width;
    };
    const TLamp Lamps[] = {{ledDUZUZ, "ledDUZUZ", clLime, clRed, 4, 16},
                           {ledWrite, "ledWrite", clRed, clGray, 24, 17},
                           {ledRead, "ledRead", clLime, clGray, 44, 17}};
    for (const TLamp& L : Lamps) {
        L.Led = new TJvLED(this);
        L.Led->SetName(L.Name);
        L.Led->SetParent(this);
        L.Led->SetBounds(L.Left, 4, L.Width, 17);
        L.Led->SetColorOn(L.On);
        L.Led->SetColorOff(L.Off);
        L.Led->SetInterval(0);
        L.Led->SetActive(true);
        L.Led->SetStatus(false);
    }

    timerLED = new TTimer(this);
    timerLED->SetName("timerLED");
    timerLED->SetInterval(300);
    timerLED->SetOnTimer(TNotifyEvent(this, &TfrmMain::timerLEDTimer));
    timerLED->SetEnabled(true);
}

void TfrmMain::BeforeDestruction() {
    // The claimed device belongs to the window, not to the controller.
    if (FLink != nullptr && FLink->GetClaimedDevice() != nullptr) {
        TJvHidDevice* Device = FLink->GetClaimedDevice();
        FLink->SetClaimedDevice(nullptr);
        Device->Free();
    }
    SetDelayPump(nullptr);
    TForm::BeforeDestruction();
    FreeAndNil(FLink);
    FreeAndNil(FEventLog);
}

bool TfrmMain::GetSoundOn() const {
    return FLink->GetSoundOn();
}

void TfrmMain::SetSoundOn(bool Value) {
    FLink->SetSoundOn(Value);
}

void TfrmMain::WriteToDevice(const Byte* Frame, Byte Sequence) {
    FLink->WriteToDevice(Frame, Sequence);
}

void TfrmMain::ClearBuffer() {
    FLink->ClearBuffer();
}

void TfrmMain::ClearRBuff() {
    FLink->ClearRBuff();
}

Byte TfrmMain::FrameCheckByte(const AnsiString& Text, Integer Count) {
    return ::FrameCheckByte(Text, Count);
}

void TfrmMain::PlaySound(const AnsiString& Name) {
    PlayWaveResource(Name);
}

void TfrmMain::USBDeviceData(TJvHidDevice* HidDev, Byte ReportID, const void* Data, Word Size) {
    FLink->USBDeviceData(HidDev, ReportID, Data, Size);
}

void TfrmMain::USBDeviceDataError(TJvHidDevice* HidDev, Cardinal Error) {
    FLink->USBDeviceDataError(HidDev, Error);
}

void TfrmMain::timerLEDTimer(TObject*) {
    ledRead->SetStatus(false);
    ledWrite->SetStatus(false);
    FLink->CheckCommandTimeout();
}
