#include "core/MainForm.h"

#include "controls/JvLED.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/FileTransfers.h"
#include "core/HourGlass.h"
#include "core/LiveValues.h"
#include "core/NamedCopies.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "core/Sounds.h"
#include "core/TransferBatches.h"
#include "core/Transfers.h"
#include "core/hid/HidController.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "ui/foundation/cxStyle.h"
#include "ui/foundation/cxStyleRepository.h"

#include <memory>

namespace {

// The status strip along the bottom edge of the design size.
constexpr Integer StatusTop = 600 - 21;

// The focused column's cells: a paler shade of the focused cell's green,
// so that the column reads as one with the cell.
constexpr TColor FocusedColumnColor = 0xF1F8F1;

void BuildStyles(TfrmMain* Form) {
    Form->StyleRepository = new TcxStyleRepository(Form);
    Form->StyleRepository->SetName("StyleRepository");
    for (auto [Style, Name] :
         {std::pair{&Form->ContentEven, "ContentEven"}, std::pair{&Form->Content2, "Content2"}}) {
        *Style = As<TcxStyle>(Form->StyleRepository->NewStyleOwnedBy(TcxStyle::ClassRef(), Form));
        (*Style)->SetName(Name);
        (*Style)->SetColor(FocusedColumnColor);
    }
}

} // namespace

TfrmMain::TfrmMain(TComponent* AOwner) : TForm(AOwner) {
    FEventLog = new TEventLog();
    FLink = new TDetectorLink(FEventLog);
    FLink->SetSoundPlayer([this](const AnsiString& Name) { PlaySound(Name); });
    FLink->SetOnWriteIndicator([this](const AnsiString& Caption) {
        ledWrite->SetStatus(true);
        lblWriteC->SetCaption(Caption);
    });
    FLink->SetOnReadIndicator([this](const AnsiString& Caption) {
        ledRead->SetStatus(true);
        lblReadC->SetCaption(Caption);
    });
    // The hidden log control shows every line the log takes.
    FEventLog->SetOnLine([this](const AnsiString& Line) {
        if (log != nullptr) log->GetLines()->Add(Line);
    });
    // A value out of its field's range is left out of the record; the log
    // keeps what was left out, and the user is told of what a reply brought.
    SetSkippedValueSink(this, [this](TDataSet* DataSet, const AnsiString& FieldName, Integer Value) {
        if (FEventLog != nullptr)
            FEventLog->LogEvent(" VALUE SKIPPED> " + FieldName + " = " + IntToStr(Value) +
                                " is out of range");
        if (FLink != nullptr && FLink->IsParsing()) NoteReply(SkippedValueNote(DataSet, FieldName, Value));
    });
    FLink->SetOnAbandoned(
        [this](const AnsiString& Command, const AnsiString& Reason) { NoteAbandoned(Command, Reason); });
    // Waits of the batch transfers keep the window alive.
    SetDelayPump([] {
        if (Application != nullptr) Application->ProcessMessages();
    });
    ConstructLoaded(this, [this] { BuildComponents(); });
    LoadedTransfers();
    LoadedModesPage();
    LoadedBackupPage();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildComponents() {
    SetName("frmMain");
    SetCaption("Keldro");
    // The window's design size and look: border-less and black; it moves
    // and sizes itself through its hit test (MainFormChrome.cpp).
    SetBorderStyle(bsNone);
    SetBorderIcons(TBorderIcons{});
    SetColor(clBlack);
    SetClientWidth(800);
    SetClientHeight(600);
    SetPosition(poScreenCenter);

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
        L.Led->SetBounds(L.Left, StatusTop, L.Width, 17);
        L.Led->SetAnchors(TAnchors{akLeft, akBottom});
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

    struct TCounter {
        TStaticText*& Label;
        const char* Name;
        Integer Left;
    };
    const TCounter Counters[] = {{lblWriteC, "lblWriteC", 64}, {lblReadC, "lblReadC", 124}};
    for (const TCounter& C : Counters) {
        C.Label = new TStaticText(this);
        C.Label->SetName(C.Name);
        C.Label->SetParent(this);
        C.Label->SetBounds(C.Left, StatusTop, 56, 17);
        C.Label->SetAnchors(TAnchors{akLeft, akBottom});
        C.Label->SetCaption("0 ");
    }

    btnSound = new TJvTransparentButton(this);
    btnSound->SetName("btnSound");
    btnSound->SetParent(this);
    btnSound->SetBounds(GetClientWidth() - 108, 0, 27, 27);
    btnSound->SetAnchors(TAnchors{akTop, akRight});
    btnSound->SetFrameStyle(fsNone);
    btnSound->SetBorderWidth(0);
    btnSound->SetHotTrack(true);
    btnSound->SetCursor(crHandPoint);
    btnSound->SetShowHint(true);
    btnSound->SetOnClick(TNotifyEvent(this, &TfrmMain::btnSoundClick));
    ShowSoundSwitch(GetSoundOn());

    bmp = new TImage(this);
    bmp->SetName("bmp");
    bmp->SetParent(this);
    bmp->SetVisible(false);
    bmp->SetBounds(0, 0, 50, 35);
    bmp->GetPicture()->GetBitmap()->SetSize(50, 35);

    BuildFileDialogs();
    BuildTray();
    BuildConnection();
    SetOnCreate(TNotifyEvent(this, &TfrmMain::FormCreate));
    OnClose = TCloseEvent(this, &TfrmMain::FormClose);
    BuildTransfers();
    BuildStyles(this);
    BuildPages();
    // Every list of the window gives its focused column the same style.
    for (Integer I = 0; I < GetComponentCount(); ++I)
        if (auto* Highlight = dynamic_cast<TFocusedCellHighlight*>(GetComponent(I)))
            Highlight->SetColumnStyle(ContentEven);
    for (const AnsiString& Line : FEventLog->GetLines())
        log->GetLines()->Add(Line);
}

void TfrmMain::Published(TPublisher& P) {
    P.Method("USBDeviceData", &TfrmMain::USBDeviceData);
    P.Method("USBDeviceDataError", &TfrmMain::USBDeviceDataError);
    P.Method("timerLEDTimer", &TfrmMain::timerLEDTimer);
    P.Method("btnSoundClick", &TfrmMain::btnSoundClick);
    P.Method("PlaySoundonClick", &TfrmMain::PlaySoundonClick);
    P.Method("USBEnumerate", &TfrmMain::USBEnumerate);
    P.Method("USBDeviceUnplug", &TfrmMain::USBDeviceUnplug);
    P.Method("USBDeviceChange", &TfrmMain::USBDeviceChange);
    P.Method("USBArrival", &TfrmMain::USBArrival);
    P.Method("USBRemoval", &TfrmMain::USBRemoval);
    P.Method("timerConnectionTimer", &TfrmMain::timerConnectionTimer);
    P.Method("cbReadOnlyPropertiesChange", &TfrmMain::cbReadOnlyPropertiesChange);
    PublishTransferHandlers(P);
    PublishLifecycle(P);
    PublishChrome(P);
    PublishModes(P);
    PublishPatternEditorOpeners(P);
    PublishPatterns(P);
    PublishTray(P);
    PublishBackup(P);
}

void TfrmMain::ShowSoundSwitch(bool On) {
    // The glyph comes from the program's resources; without them the button
    // stays blank (a missing bitmap is not worth failing the window for).
    auto Glyph = std::unique_ptr<TBitmap, void (*)(TBitmap*)>(new TBitmap(), [](TBitmap* B) { B->Free(); });
    if (FindResource(HInstance, On ? "sound_on" : "sound_off", RT_BITMAP) != nullptr)
        Glyph->LoadFromResourceName(HInstance, On ? "sound_on" : "sound_off");
    btnSound->SetGlyph(Glyph.get());
    btnSound->SetHint(On ? "Sound OFF" : "Sound ON");
}

void TfrmMain::PlaySoundonClick(TObject*) {
    if (GetSoundOn()) PlaySound(SoundClick);
}

void TfrmMain::btnSoundClick(TObject*) {
    // A whole-detector batch keeps the sound off while it runs: the switch
    // set meanwhile is the one it gives back.
    if (FBatches != nullptr && FBatches->IsMuting()) {
        const bool After = FBatches->GetSoundAfter();
        PlaySound(After ? SoundError : SoundClick);
        FBatches->SetSoundAfter(!After);
        ShowSoundSwitch(!After);
        return;
    }
    const bool On = GetSoundOn();
    // The one sound that plays whatever the switch says: it tells the user
    // what the click did.
    PlaySound(On ? SoundError : SoundClick);
    SetSoundOn(!On);
    ShowSoundSwitch(GetSoundOn());
}

void TfrmMain::RenderPatternBitmap(const TPatternGrid& Pattern) {
    ::RenderPatternBitmap(Pattern, bmp->GetPicture()->GetBitmap()->GetCanvas());
    bmp->Invalidate();
}

void TfrmMain::BeforeDestruction() {
    // The status strip goes with the window: the link tells it nothing more.
    if (FLink != nullptr) {
        FLink->SetOnStateChanged(nullptr);
        FLink->SetOnRefused(nullptr);
    }
    FDownloadWait.reset();
    // The claimed device belongs to the window, not to the controller.
    if (FLink != nullptr && FLink->GetClaimedDevice() != nullptr) {
        TJvHidDevice* Device = FLink->GetClaimedDevice();
        FLink->SetClaimedDevice(nullptr);
        Device->Free();
    }
    SetDelayPump(nullptr);
    ClearSkippedValueSink(this);
    SetLackingTextHandler(nullptr);
    TForm::BeforeDestruction();
    FBatches.reset();
    FTransfers.reset();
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
