// The main window, as far as the detector link goes: the HID controller
// `USB`, the link state (frame and read buffers, counters, RunningCommand),
// the event log with its hidden log control, the sound switch with its
// button, the status strip's lamps and counters, and the hidden 50 x 35
// image the backup's pattern picture is drawn in. It is built in code under
// the loading protocol, so the controller is created while the form loads
// (its first scan runs from the message loop).
//
// The connection handlers that claim the detector and the pages come with
// the parts of the window that own them; until the page control exists the
// log control sits on a hidden, disabled panel standing in for its page.
#pragma once

#include "core/PatternGrid.h"
#include "platform/vcl/Forms.h"

class TDetectorLink;
class TEventLog;
class TJvHidDevice;
class TJvHidDeviceController;
class TJvLED;
class TJvTransparentButton;
class TImage;
class TPanel;
class TRichEdit;
class TStaticText;
class TTimer;

class TfrmMain : public TForm {
    K_CLASS(TfrmMain, TForm)
public:
    explicit TfrmMain(TComponent* AOwner = nullptr);
    void BeforeDestruction() override;
    // The handlers, by name, for streaming and the settings store.
    static void Published(TPublisher& P);

    // Components, by their names in the window.
    TJvHidDeviceController* USB = nullptr;
    TJvLED* ledDUZUZ = nullptr;
    TJvLED* ledWrite = nullptr;
    TJvLED* ledRead = nullptr;
    TTimer* timerLED = nullptr;
    TStaticText* lblWriteC = nullptr;
    TStaticText* lblReadC = nullptr;
    TJvTransparentButton* btnSound = nullptr;
    TPanel* tsHidden = nullptr; // stands in for the hidden page
    TRichEdit* log = nullptr;
    TImage* bmp = nullptr;

    TDetectorLink* GetLink() const { return FLink; }
    TEventLog* GetEventLog() const { return FEventLog; }
    bool GetSoundOn() const;
    void SetSoundOn(bool Value);

    // The link's operations under the window's names.
    void WriteToDevice(const Byte* Frame, Byte Sequence);
    void ClearBuffer();
    void ClearRBuff();
    Byte FrameCheckByte(const AnsiString& Text, Integer Count);
    // Plays one sound resource (callers test the switch).
    void PlaySound(const AnsiString& Name);
    // The editors' click: "click" when the switch is on.
    void PlaySoundonClick(TObject* Sender);
    // Toggles the switch; the sound of the new state's opposite plays first,
    // whatever the switch says.
    void btnSoundClick(TObject* Sender);
    // Draws Pattern into the hidden image, one pixel per cell.
    void RenderPatternBitmap(const TPatternGrid& Pattern);

    // The controller's data events.
    void USBDeviceData(TJvHidDevice* HidDev, Byte ReportID, const void* Data, Word Size);
    void USBDeviceDataError(TJvHidDevice* HidDev, Cardinal Error);
    // Every 300 ms: the read and write lamps go off; a download without a
    // complete reply is abandoned once it is too old.
    void timerLEDTimer(TObject* Sender);

private:
    void BuildComponents();
    // Glyph and hint of btnSound for the switch's state On.
    void ShowSoundSwitch(bool On);

    TEventLog* FEventLog = nullptr;
    TDetectorLink* FLink = nullptr;
};
