// The main window, as far as the detector link goes: the HID controller
// `USB`, the link state (frame and read buffers, counters, RunningCommand),
// the event log, the sound switch and the status strip's three lamps. It is
// built in code under the loading protocol, so the controller is created
// while the form loads (its first scan runs from the message loop).
//
// The connection handlers that claim the detector, the page controls and
// the status texts come with the parts of the window that own them.
#pragma once

#include "platform/vcl/Forms.h"

class TDetectorLink;
class TEventLog;
class TJvHidDevice;
class TJvHidDeviceController;
class TJvLED;
class TTimer;

class TfrmMain : public TForm {
    K_CLASS(TfrmMain, TForm)
public:
    explicit TfrmMain(TComponent* AOwner = nullptr);
    void BeforeDestruction() override;

    // Components, by their names in the window.
    TJvHidDeviceController* USB = nullptr;
    TJvLED* ledDUZUZ = nullptr;
    TJvLED* ledWrite = nullptr;
    TJvLED* ledRead = nullptr;
    TTimer* timerLED = nullptr;

    TDetectorLink* GetLink() const { return FLink; }
    TEventLog* GetEventLog() const { return FEventLog; }
    const AnsiString& GetWriteCaption() const { return FWriteCaption; }
    const AnsiString& GetReadCaption() const { return FReadCaption; }
    bool GetSoundOn() const;
    void SetSoundOn(bool Value);

    // The link's operations under the window's names.
    void WriteToDevice(const Byte* Frame, Byte Sequence);
    void ClearBuffer();
    void ClearRBuff();
    Byte FrameCheckByte(const AnsiString& Text, Integer Count);
    // Plays one sound resource (callers test the switch).
    void PlaySound(const AnsiString& Name);

    // The controller's data events.
    void USBDeviceData(TJvHidDevice* HidDev, Byte ReportID, const void* Data, Word Size);
    void USBDeviceDataError(TJvHidDevice* HidDev, Cardinal Error);
    // Every 300 ms: the read and write lamps go off; a download without a
    // complete reply is abandoned once it is too old.
    void timerLEDTimer(TObject* Sender);

private:
    void BuildComponents();

    TEventLog* FEventLog = nullptr;
    TDetectorLink* FLink = nullptr;
    AnsiString FWriteCaption = "0 ";
    AnsiString FReadCaption = "0 ";
};
