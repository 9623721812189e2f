// The HID device controller, its devices and their read threads.
//
// The controller keeps the list of HID interfaces present, rescans it on
// every device-node change (a hidden window receives WM_DEVICECHANGE; the
// first scan runs from a change the controller posts to itself), offers the
// devices through OnEnumerate for claiming, and runs one read thread per
// claimed device that hands each input report to the GUI thread through a
// synchronous call. Without HID access (the libraries cannot be bound) it has
// no devices, creates no window and never scans.
//
// Ownership: the controller owns its list; a claimed device belongs to the
// application, which releases it by freeing it (a fresh unclaimed device for
// the same path then takes its place while it is plugged in).
#pragma once

#include "core/hid/JvComponent.h"
#include "platform/os/Hid.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Thread.h"

#include <atomic>
#include <mutex>
#include <vector>

class TJvHidDevice;
class TJvHidDeviceController;
class TJvHidDeviceReadThread;

using TJvHidPlugEvent = TMethodPtr<void(TJvHidDevice* HidDev)>;
using TJvHidEnumerateEvent = TMethodPtr<bool(TJvHidDevice* HidDev, Integer Idx)>;
using TJvHidDataEvent = TMethodPtr<void(TJvHidDevice* HidDev, Byte ReportID, const void* Data, Word Size)>;
using TJvHidDataErrorEvent = TMethodPtr<void(TJvHidDevice* HidDev, Cardinal Error)>;

K_EXCEPTION(EControllerError, EJvException);

// The plug-and-play description of one interface. Only the path and the
// instance handle are used; the registry strings are read for completeness.
class TJvHidPnPInfo : public TObject {
    K_CLASS(TJvHidPnPInfo, TObject)
public:
    TJvHidPnPInfo(HDEVINFO DevInfo, const SP_DEVINFO_DATA& DevData, const AnsiString& DevicePath);
    const AnsiString& GetDevicePath() const { return FDevicePath; }
    DWORD GetDeviceID() const { return FDeviceID; }
    const AnsiString& GetDeviceDescr() const { return FDeviceDescr; }
    const AnsiString& GetFriendlyName() const { return FFriendlyName; }
    const AnsiString& GetMfg() const { return FMfg; }
    const AnsiString& GetClassName() const { return FClassName; }

private:
    AnsiString FDevicePath;
    DWORD FDeviceID = 0;
    AnsiString FDeviceDescr, FFriendlyName, FMfg, FClassName;
};

class TJvHidDeviceReadThread : public TThread {
    K_CLASS(TJvHidDeviceReadThread, TThread)
public:
    explicit TJvHidDeviceReadThread(TJvHidDevice* Dev);

protected:
    void Execute() override;

private:
    void DeliverReport();
    void DeliverReadError();

    TJvHidDevice* FDevice;
    std::vector<Byte> FReport;
    DWORD FNumBytesRead = 0;
    DWORD FErr = 0;
};

class TJvHidDevice : public TObject {
    K_CLASS(TJvHidDevice, TObject)
public:
    // Takes ownership of PnPInfo. Raises EControllerError "Device cannot be
    // opened" / "Device cannot be identified" (PnPInfo is then the caller's).
    TJvHidDevice(TJvHidPnPInfo* PnPInfo, TJvHidDeviceController* Controller);
    ~TJvHidDevice() override;
    void BeforeDestruction() override;

    void ReadCapabilities(HIDP_CAPS& Caps);
    HIDP_CAPS GetCaps();
    WideString ReadProductName();
    PHIDP_PREPARSED_DATA GetPreparsedData();
    const HIDD_ATTRIBUTES& GetAttributes() const { return FAttributes; }
    TJvHidPnPInfo* GetPnPInfo() const { return FPnPInfo; }
    TJvHidDeviceController* GetController() const { return FController; }

    bool WriteReport(const void* Buffer, DWORD Count, DWORD& Written);

    bool CanOpenHandles() const;
    bool OpenReadWriteHandle();
    bool OpenOverlappedHandle(bool ForRead);
    void CloseReadWriteHandle();
    void CloseOverlappedHandle(bool ForRead);
    bool StartOverlappedRead(void* Buffer, DWORD Count, LPOVERLAPPED_COMPLETION_ROUTINE Completion);
    DWORD OverlappedReadResult();
    void CancelPendingIo(bool ForRead);
    void MarkUnplugged();

    bool GetPluggedIn() const { return FPluggedIn; }
    bool GetIsClaimed() const { return FIsClaimed; }
    bool GetHasReadWriteAccess() const { return FHasReadWriteAccess; }
    Integer GetThreadSleepTime() const { return FThreadSleepTime; }
    void SetThreadSleepTime(Integer Value);
    const TJvHidDataEvent& GetOnData() const { return FData; }
    void SetOnData(const TJvHidDataEvent& Value);
    const TJvHidDataErrorEvent& GetOnDataError() const { return FDataError; }
    void SetOnDataError(const TJvHidDataErrorEvent& Value) { FDataError = Value; }
    const TJvHidPlugEvent& GetOnUnplug() const { return FUnplug; }
    void SetOnUnplug(const TJvHidPlugEvent& Value) { FUnplug = Value; }
    void StartReader();
    void StopReader();
    bool HasReader() const { return FDataThread != nullptr; }
    // Whether a report the device sent waits unread at the read handle (in
    // the node). Never blocks.
    bool InputWaiting();
    // Whether the read thread holds a report it read for the data handler
    // (from its read until the handler has returned; inside the handler,
    // the one being handled).
    bool ReportInHand() const { return FReportInHand; }
    // The tick at which the read thread read the report in hand: when it
    // came, however long the GUI thread took to handle it.
    Cardinal GetReportReadAt() const { return FReportReadAt; }
    // The read thread's fatal exception, if its hand-over raised (tests).
    TThread* GetReader() const { return FDataThread; }

private:
    friend class TJvHidDeviceController;
    friend class TJvHidDeviceReadThread;

    void CloseAllHandles();

    TJvHidDeviceController* FController;
    TJvHidPnPInfo* FPnPInfo;
    bool FPluggedIn = true;
    bool FIsClaimed = false;
    bool FIsEnumerated = false; // in a handler of the controller
    HANDLE FHidFileHandle = INVALID_HANDLE_VALUE;
    HANDLE FHidOverlappedRead = INVALID_HANDLE_VALUE;
    HANDLE FHidOverlappedWrite = INVALID_HANDLE_VALUE;
    HIDD_ATTRIBUTES FAttributes{};
    WideString FProductName;
    bool FProductNameRead = false;
    PHIDP_PREPARSED_DATA FPreparsedData = nullptr;
    ULONG FNumInputBuffers = 0;
    ULONG FNumOverlappedBuffers = 0;
    Integer FThreadSleepTime = 100;
    TJvHidDataEvent FData;
    TJvHidDataErrorEvent FDataError;
    TJvHidPlugEvent FUnplug;
    bool FHasReadWriteAccess = false;
    TJvHidDeviceReadThread* FDataThread = nullptr;
    // Set by the read thread from a completed read until its hand-over
    // returns.
    std::atomic<bool> FReportInHand{false};
    std::atomic<Cardinal> FReportReadAt{0};
    OVERLAPPED FOvlRead{};
    // The overlapped read handle is opened by the read thread and closed by
    // the GUI thread (unplug, release): both go through this lock.
    mutable std::recursive_mutex FReadHandleLock;
};

class TJvHidDeviceController : public TJvComponent {
    K_CLASS(TJvHidDeviceController, TJvComponent)
public:
    explicit TJvHidDeviceController(TComponent* AOwner = nullptr);
    ~TJvHidDeviceController() override;
    void BeforeDestruction() override;
    // DevThreadSleepTime, Version (read only) and the seven events.
    static void Published(TPublisher& P);

    Integer Enumerate();
    bool ClaimDeviceByIndex(TJvHidDevice*& Device, Integer Index);
    bool ClaimDevice(TJvHidDevice*& Device, Integer Index);
    // The scan (a new list the caller owns; empty without HID access).
    std::vector<TJvHidDevice*> ScanPresentDevices();
    void DeviceChange();

    Integer GetDeviceCount() const { return static_cast<Integer>(FList.size()); }
    TJvHidDevice* GetDevice(Integer Index) const { return FList.at(static_cast<std::size_t>(Index)); }
    Integer GetNumCheckedInDevices() const { return FNumCheckedInDevices; }
    Integer GetNumCheckedOutDevices() const { return FNumCheckedOutDevices; }
    Integer GetNumUnpluggedDevices() const { return FNumUnpluggedDevices; }
    HWND GetHiddenWindow() const { return FHWnd; }
    const GUID& GetHidGuid() const { return FHidGuid; }
    const AnsiString& GetVersion() const { return FVersion; }

    Integer GetDevThreadSleepTime() const { return FDevThreadSleepTime; }
    void SetDevThreadSleepTime(Integer Value);
    const TNotifyEvent& GetOnDeviceChange() const { return FOnDeviceChange; }
    void SetOnDeviceChange(const TNotifyEvent& Value);
    const TJvHidEnumerateEvent& GetOnEnumerate() const { return FOnEnumerate; }
    void SetOnEnumerate(const TJvHidEnumerateEvent& Value) { FOnEnumerate = Value; }
    const TJvHidPlugEvent& GetOnArrival() const { return FOnArrival; }
    void SetOnArrival(const TJvHidPlugEvent& Value) { FOnArrival = Value; }
    const TJvHidPlugEvent& GetOnRemoval() const { return FOnRemoval; }
    void SetOnRemoval(const TJvHidPlugEvent& Value) { FOnRemoval = Value; }
    void SetOnDeviceData(const TJvHidDataEvent& Value);
    void SetOnDeviceDataError(const TJvHidDataErrorEvent& Value);
    void SetOnDeviceUnplug(const TJvHidPlugEvent& Value);
    const TJvHidDataEvent& GetOnDeviceData() const { return FOnDeviceData; }
    const TJvHidDataErrorEvent& GetOnDeviceDataError() const { return FOnDeviceDataError; }
    const TJvHidPlugEvent& GetOnDeviceUnplug() const { return FOnDeviceUnplug; }

    void DoArrival(TJvHidDevice* HidDev);
    void DoRemoval(TJvHidDevice* HidDev);
    void DoDeviceChange();
    bool DoEnumerate(TJvHidDevice* HidDev, Integer Idx);

    static LRESULT HiddenWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

private:
    friend class TJvHidDevice;
    void Recount();
    // The device left the list (released while unplugged) or gets a successor.
    void DeviceReleased(TJvHidDevice* Device);

    std::vector<TJvHidDevice*> FList;
    GUID FHidGuid{};
    HWND FHWnd = nullptr;
    bool FInDeviceChange = false;
    LPARAM FLParam = 0;
    Integer FNumCheckedInDevices = 0;
    Integer FNumCheckedOutDevices = 0;
    Integer FNumUnpluggedDevices = 0;
    Integer FDevThreadSleepTime = 100;
    AnsiString FVersion = "1.0.35";
    TNotifyEvent FOnDeviceChange;
    TJvHidEnumerateEvent FOnEnumerate;
    TJvHidPlugEvent FOnArrival, FOnRemoval, FOnDeviceUnplug;
    TJvHidDataEvent FOnDeviceData;
    TJvHidDataErrorEvent FOnDeviceDataError;
};

// CancelIo of "kernel32.dll", looked up by name; false when not found.
bool CancelDeviceIo(HANDLE Handle);
// The completion routine of the reader's reads: the wait's result is enough.
void EmptyReadCompletion(DWORD ErrorCode, DWORD Count, LPOVERLAPPED Overlapped);
