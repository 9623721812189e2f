// HID access behind the SetupAPI/HID-style functions of Hid.h: one interface,
// two backends (Linux hidraw and in-process virtual devices), the choice of
// backend, and the device-change notification.
//
// The process picks the backend at start (InitPlatformOS: the virtual one
// when KELDRO_HEADLESS is set, as in every test, else hidraw). "No backend"
// makes the access unavailable: the libraries "SetupApi.dll" and "HID.dll"
// are then missing (Library.h), as on a system without HID support.
//
// Device-change notification: every backend reports when device nodes came
// or went (hidraw: the kernel's uevent netlink socket, subsystem "hidraw",
// or, where that socket cannot be opened, inotify on the /dev folder;
// virtual: Plug and Unplug). Each report calls every registered callback
// once. The window layer registers one callback at start and turns each call
// into WM_DEVICECHANGE with wParam DBT_DEVNODES_CHANGED (7) and lParam 0,
// posted to every top-level window, so that any form may rescan.
// Callbacks run on the monitor thread (hidraw) or on the thread that plugged
// or unplugged a virtual device: they must be thread-safe and must not block
// (post, do not send).
#pragma once
#include <cstdint>
#include <string>
#include <map>

#include "platform/os/Alertable.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What HidP_GetCaps reports: the top-level collection and the report lengths
// in bytes, each including the report ID byte (0 when the device has no
// report of that kind).
struct THidReportInfo {
    WORD UsagePage = 0;
    WORD Usage = 0;
    WORD InputReportByteLength = 0;
    WORD OutputReportByteLength = 0;
    WORD FeatureReportByteLength = 0;
    bool UsesReportIds = false;
};

struct THidIdentity {
    WORD BusType = 3; // 3 USB, 5 Bluetooth, 6 virtual
    WORD VendorID = 0;
    WORD ProductID = 0;
    WORD VersionNumber = 0;
};

enum class THidString { Manufacturer, Product, SerialNumber };

// One device interface present at enumeration time.
struct THidInterface {
    AnsiString Path;
    DWORD DevInst = 0; // identifies the device across scans; new after a re-plug
};

// One open handle's view of a device. Reads and waits go through TIoSource.
class THidOpenDevice : public TIoSource {
public:
    // The identity; false (Error set) when the device cannot be identified.
    virtual bool GetAttributes(THidIdentity& Identity, DWORD& Error) = 0;
    virtual bool GetString(THidString Kind, WideString& Text, DWORD& Error) = 0;
    virtual bool GetReportInfo(THidReportInfo& Info, DWORD& Error) = 0;
    // Writes one output report (report ID in byte 0).
    virtual bool Write(const BYTE* Data, DWORD Size, DWORD& Written, DWORD& Error) = 0;
    virtual bool GetFeature(BYTE* Data, DWORD Size, DWORD& Error) = 0;
    virtual bool SetFeature(const BYTE* Data, DWORD Size, DWORD& Error) = 0;
    // Drops the input reports queued for this handle.
    virtual void FlushInput() = 0;
    // Whether an input report waits at this handle, unread (never blocks,
    // takes nothing).
    virtual bool HasInput() { return false; }
    // An error that makes the next read fail to start (0: none).
    virtual DWORD TakeStartError() { return 0; }
    // True when the handle was opened with read access.
    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    // The handle was closed: pending reads end with ERROR_OPERATION_ABORTED.
    virtual void Close();

    ULONG GetNumInputBuffers() const { return FNumInputBuffers; }
    void SetNumInputBuffers(ULONG Count) { FNumInputBuffers = Count; }

    void AddWaiter(const std::shared_ptr<TAlertableThread>& Thread) override;
    bool IsClosed() const { return FClosed.load(); }

protected:
    void WakeWaiters();

    std::mutex FWaitLock;
    std::vector<std::weak_ptr<TAlertableThread>> FWaiters;
    std::atomic<bool> FClosed{false};
    std::atomic<ULONG> FNumInputBuffers{32};
};

class THidBackend {
public:
    virtual ~THidBackend() = default;
    virtual bool IsAvailable() const = 0;
    // The device interfaces present now, in a stable order.
    virtual std::vector<THidInterface> Enumerate() = 0;
    // Opens a path of Enumerate with GENERIC_READ/GENERIC_WRITE access (0:
    // query only, which needs no permission on the node). Null with Error set
    // when the device cannot be opened.
    virtual std::shared_ptr<THidOpenDevice> Open(const AnsiString& Path, DWORD Access, DWORD& Error) = 0;
    // Starts reporting device changes through NotifyHidDeviceChange; Stop
    // ends it. The default does nothing (the backend reports by itself).
    virtual void StartMonitor() {}
    virtual void StopMonitor() {}
};

// The backend in use (never null: "no backend" is a backend that is not
// available and has no devices).
THidBackend* GetHidBackend();
// Installs a backend (ownership passes); device changes are reported from
// the new one, and handles opened on the old one keep working.
void SetHidBackend(std::unique_ptr<THidBackend> Backend);
void UseVirtualHidBackend();
// The hidraw backend on a sysfs tree and a device folder: the real ones by
// default, a fake tree in tests. WatchDevFolder forces the /dev fallback for
// change notification (tests of the fallback).
void UseHidrawBackend(const AnsiString& SysfsRoot = "/sys", const AnsiString& DevRoot = "/dev",
                      bool WatchDevFolder = false);
void UseNoHidBackend();
bool IsHidAccessAvailable();

using TDeviceChangeCallback = std::function<void()>;
// Registers a callback for device changes; returns its id (never 0).
DWORD RegisterDeviceChangeCallback(TDeviceChangeCallback Callback);
void UnregisterDeviceChangeCallback(DWORD Id);
// Calls every registered callback once (backends call it).
void NotifyHidDeviceChange();

// Linux hidraw helpers, public for their tests.
// True when a kernel uevent message (the netlink datagram: "action@path",
// then NUL-separated KEY=VALUE pairs) tells that a hidraw node was added or
// removed. Never reads beyond Size.
bool IsHidrawUevent(const char* Message, std::size_t Size);
// The KEY=VALUE lines of a sysfs "uevent" file (a line without "=" is
// skipped; a later key replaces an earlier one).
std::map<AnsiString, AnsiString> ParseSysfsUevent(const std::string& Text);
// The first line of a sysfs attribute (a USB string, a hex number), without
// its trailing blanks, CR or NULs.
AnsiString SysfsFirstLine(const std::string& Raw);
// One to eight hex digits; false for anything else.
bool ParseSysfsHex(const AnsiString& Text, std::uint32_t& Value);
// True when a buffer of inotify events names a node whose name starts with
// "hidraw". An event whose name runs past Size ends the walk: never reads
// beyond Size.
bool InotifyNamesHidraw(const char* Buffer, std::size_t Size);
// One read of a hidraw node (Read, N bytes as the kernel gave them) as the
// input report a reader of Size bytes receives: byte 0 the report ID (0 put
// in front for a device without report IDs, or when the report layout is
// unknown (Info null)), then the bytes read, never padded: a report shorter
// than the device's input report stays as short as it came. Everything is
// cut at Size. Returns the bytes placed (0 for an empty read). Never reads
// beyond N nor writes beyond Size.
DWORD FrameHidrawInputReport(const BYTE* Read, std::size_t N, const THidReportInfo* Info, BYTE* Buffer,
                             DWORD Size);
// Report lengths and the top-level collection from a HID report descriptor.
// Never reads beyond Size; a malformed descriptor gives what was parsed up to
// the fault. Lengths include the report ID byte.
THidReportInfo ParseHidReportDescriptor(const BYTE* Descriptor, std::size_t Size);
