// Virtual HID devices: in-process devices that tests and the detector
// emulator create, plug and unplug. Each has attributes, strings and report
// lengths; it receives the output reports the program writes and produces
// input reports (and read errors) when told.
//
// Use: UseVirtualHidBackend(); auto Dev = TVirtualHidDevice::Create(Setup);
// Dev->Plug(); ... the program finds it through SetupDiGetClassDevsA and
// opens its path ... Dev->SendInputReport(Data, 64); ... Dev->Unplug().
// Plug and Unplug report a device change (HidBackend.h) on the calling
// thread. A device that is not plugged is invisible and cannot be opened.
#pragma once

#include "platform/os/HidBackend.h"
#include "platform/os/WinError.h"
#include "platform/rtl/Types.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct TVirtualHidSetup {
    THidIdentity Identity;
    WideString Product;
    WideString Manufacturer;
    WideString SerialNumber;
    // Lengths with the report ID byte; 65 = 64 data bytes.
    WORD InputReportByteLength = 65;
    WORD OutputReportByteLength = 65;
    WORD FeatureReportByteLength = 0;
    WORD UsagePage = 0xFF00;
    WORD Usage = 0x0001;
    bool UsesReportIds = false;
};

class TVirtualOpenDevice;

class TVirtualHidDevice : public std::enable_shared_from_this<TVirtualHidDevice> {
public:
    using TReport = std::vector<BYTE>;
    using TWriteHandler = std::function<void(const TReport& Report)>;

    static std::shared_ptr<TVirtualHidDevice> Create(const TVirtualHidSetup& Setup);
    ~TVirtualHidDevice();

    // Plugging gives the device a new instance handle (so a re-plugged
    // device is a new device to the scan) and reports a device change.
    void Plug();
    // Pending and later reads of open handles fail with
    // ERROR_DEVICE_NOT_CONNECTED, writes too; reports a device change.
    void Unplug();
    bool IsPlugged() const;
    AnsiString GetDevicePath() const;
    DWORD GetDevInst() const;
    const TVirtualHidSetup& GetSetup() const { return FSetup; }

    // The output reports written so far (whole reports, report ID in byte
    // 0), oldest first; Take empties the list.
    std::vector<TReport> TakeWrittenReports();
    std::size_t GetWrittenCount() const;
    // Called on the writing thread for each report, before the write
    // returns (after it was recorded): an emulator answers here.
    void SetOnWrite(TWriteHandler Handler);

    // Delivers one input report to every open handle with read access: the
    // report ID, then Data, zero-padded (or cut) to InputReportByteLength.
    void SendInputReport(const void* Data, std::size_t Size, BYTE ReportId = 0);
    // The same with exactly Size data bytes after the report ID, as a device
    // that sends a report cut short (a read then returns fewer bytes).
    void SendShortInputReport(const void* Data, std::size_t Size, BYTE ReportId = 0);
    // The next ReadFileEx on a handle of this device fails to start with
    // Error (one per call, in order).
    void QueueReadError(DWORD Error);
    // The error a read fails to start with once the device is unplugged
    // (ERROR_DEVICE_NOT_CONNECTED unless set; a real device may answer with
    // a handle or a path that is gone).
    void SetUnpluggedReadError(DWORD Error);
    // Completes the pending read of every open handle with Error (no data).
    void FailPendingReads(DWORD Error);
    // While non-zero, writes fail with this error.
    void SetWriteError(DWORD Error);
    // While non-zero, CreateFileA of the device fails with this error.
    void SetOpenError(DWORD Error);
    // While non-zero, opening with read or write access fails with this
    // error, but query-only opening works (as a node without permission).
    void SetReadWriteOpenError(DWORD Error);
    // While set, HidD_GetAttributes fails (the device cannot be identified).
    void SetIdentifyError(DWORD Error);
    // Feature reports by report ID (byte 0 of the buffer).
    void SetFeatureReport(const TReport& Report);
    std::vector<TReport> TakeFeatureWrites();
    // Open handles of this device now.
    int GetOpenHandleCount() const;

private:
    explicit TVirtualHidDevice(const TVirtualHidSetup& Setup);
    friend class TVirtualOpenDevice;
    friend class TVirtualHidBackend;

    std::vector<std::shared_ptr<TVirtualOpenDevice>> LiveHandles();

    const TVirtualHidSetup FSetup;
    const int FSerial;
    mutable std::mutex FLock;
    bool FPlugged = false;
    DWORD FDevInst = 0;
    std::vector<TReport> FWritten;
    TWriteHandler FOnWrite;
    std::deque<DWORD> FReadErrors;
    DWORD FWriteError = 0;
    DWORD FOpenError = 0;
    DWORD FUnpluggedReadError = ERROR_DEVICE_NOT_CONNECTED;
    DWORD FReadWriteOpenError = 0;
    DWORD FIdentifyError = 0;
    std::map<BYTE, TReport> FFeatures;
    std::vector<TReport> FFeatureWrites;
    std::vector<std::weak_ptr<TVirtualOpenDevice>> FHandles;
};

// Unplugs every plugged virtual device (between tests).
void UnplugAllVirtualHidDevices();
