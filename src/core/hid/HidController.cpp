/*
 * Keeps a list of the HID devices present, tells the program when they come and go, and moves
 * reports between a claimed device and its handlers. A hidden window turns device-change messages
 * into DeviceChange, which scans, compares the result with the list by device ID and raises the
 * unplug, removal and arrival events. A device opens its handles on demand, while it is claimed or
 * being shown to a handler. Claiming a device that has a data handler starts its reader thread,
 * which hands reports over on the GUI thread; FReadHandleLock guards the read handle they share.
 */
#include "core/hid/HidController.h"

#include "core/hid/HidBinding.h"
#include "platform/os/FileIo.h"
#include "platform/os/Kernel.h"
#include "platform/os/Library.h"
#include "platform/os/Sync.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Ticks.h"
#include "platform/rtl/TypInfo.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr GUID ConstantHidGuid = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// Empty when the property is missing or doesn't fit the buffer. One byte is held back from the
// call, so the text ends in a zero even if the registry value has none.
AnsiString RegistryString(HDEVINFO DevInfo, const SP_DEVINFO_DATA& DevData, DWORD Property) {
    if (!SetupApi.SetupDiGetDeviceRegistryPropertyA) return AnsiString();
    BYTE Buffer[1024] = {};
    DWORD Type = 0, Required = 0;
    SP_DEVINFO_DATA Data = DevData;
    if (!SetupApi.SetupDiGetDeviceRegistryPropertyA(DevInfo, &Data, Property, &Type, Buffer,
                                                    sizeof(Buffer) - 1, &Required))
        return AnsiString();
    Buffer[sizeof(Buffer) - 1] = 0;
    return AnsiString(reinterpret_cast<const char*>(Buffer));
}

// Sharing is allowed both ways because one device can have its file, read and write handles open
// at the same time; an exclusive open would make the later ones fail.
HANDLE OpenPath(const AnsiString& Path, DWORD Access, DWORD Flags) {
    return CreateFileA(Path.c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       Flags, nullptr);
}

void CloseIfOpen(HANDLE& Handle) {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
}

} // namespace

// ---------------------------------------------------------------- PnP info

TJvHidPnPInfo::TJvHidPnPInfo(HDEVINFO DevInfo, const SP_DEVINFO_DATA& DevData, const AnsiString& DevicePath)
    : FDevicePath(DevicePath), FDeviceID(DevData.DevInst) {
    // Copied out now: the scan destroys DevInfo when it ends, while this object goes on living
    // with its device.
    FDeviceDescr = RegistryString(DevInfo, DevData, SPDRP_DEVICEDESC);
    FFriendlyName = RegistryString(DevInfo, DevData, SPDRP_FRIENDLYNAME);
    FMfg = RegistryString(DevInfo, DevData, SPDRP_MFG);
    FClassName = RegistryString(DevInfo, DevData, SPDRP_CLASS);
}

// ------------------------------------------------------------- read thread

void EmptyReadCompletion(DWORD, DWORD, LPOVERLAPPED) {}

// CancelIo stops just the requests the calling thread itself started, so the reader has to call
// this for its own read.
bool CancelDeviceIo(HANDLE Handle) {
    HMODULE Kernel = GetModuleHandleA("kernel32.dll");
    if (Kernel == nullptr) return false;
    auto Cancel = reinterpret_cast<BOOL (*)(HANDLE)>(GetProcAddress(Kernel, "CancelIo"));
    if (Cancel == nullptr) return false;
    return Cancel(Handle) != FALSE;
}

TJvHidDeviceReadThread::TJvHidDeviceReadThread(TJvHidDevice* Dev) : TThread(false), FDevice(Dev) {
    // Sized for the longest input report, ID byte included. When the capabilities can't be read,
    // GetCaps returns zeros and the buffer starts empty.
    HIDP_CAPS Caps = Dev->GetCaps();
    FReport.assign(Caps.InputReportByteLength, 0);
}

void TJvHidDeviceReadThread::DeliverReport() {
    // Handed over once the handler returns, on this (the GUI) thread: the
    // link may look at once whether anything else is on its way.
    ScopeGuard Handed([this] { FDevice->FReportInHand = false; });
    // The first byte is the report ID and is passed apart from the data: 65 bytes read give an ID
    // and 64 data bytes. Execute comes here with at least one byte, so the subtraction can't wrap.
    if (FDevice->FData)
        FDevice->FData(FDevice, FReport[0], FReport.data() + 1, static_cast<Word>(FNumBytesRead - 1));
}

void TJvHidDeviceReadThread::DeliverReadError() {
    if (FDevice->FDataError) FDevice->FDataError(FDevice, FErr);
}

void TJvHidDeviceReadThread::Execute() {
    // A device without input reports still gets a buffer: the read then
    // fails to start and is reported like any other failure.
    if (FReport.empty()) FReport.assign(1, 0);
    // WAIT_IO_COMPLETION stands for no read outstanding. It holds at the start and after a
    // finished read, so a thread that ends then, or after a failed start, has nothing to cancel.
    DWORD SleepResult = WAIT_IO_COMPLETION;
    while (!Terminated()) {
        std::fill(FReport.begin(), FReport.end(), 0);
        if (!FDevice->StartOverlappedRead(FReport.data(), static_cast<DWORD>(FReport.size()),
                                          EmptyReadCompletion)) {
            FErr = GetLastError();
            Synchronize(&TJvHidDeviceReadThread::DeliverReadError);
            // One slice before the next try: retrying at once would flood the
            // log with the same error as fast as the GUI thread can take it.
            SleepEx(static_cast<DWORD>(FDevice->FThreadSleepTime), FALSE);
            continue;
        }
        // The sleep has to be alertable for the completion routine to run, and the routine's
        // return ends it. With a sleep time of 100, an idle reader wakes every 100 ms to look at
        // Terminated, so a stop waits for about one slice.
        do
            SleepResult = SleepEx(static_cast<DWORD>(FDevice->FThreadSleepTime), TRUE);
        while (SleepResult != WAIT_IO_COMPLETION && !Terminated());
        if (SleepResult != WAIT_IO_COMPLETION) break;
        // The report has left the node: until the handler has it, the GUI
        // thread must still count it as on its way.
        FDevice->FReportReadAt = GetTickCount();
        FDevice->FReportInHand = true;
        ScopeGuard Handed([this] { FDevice->FReportInHand = false; });
        FNumBytesRead = FDevice->OverlappedReadResult();
        if (FNumBytesRead > 0 && FNumBytesRead <= FReport.size())
            Synchronize(&TJvHidDeviceReadThread::DeliverReport);
    }
    if (SleepResult != WAIT_IO_COMPLETION) {
        // The pending read still points into FReport and FOvlRead, so it has to be cancelled
        // before the thread ends and the buffer is freed.
        FDevice->CancelPendingIo(true);
        SleepEx(0, TRUE); // let the cancelled read's routine run
    }
}

// ------------------------------------------------------------------ device

TJvHidDevice::TJvHidDevice(TJvHidPnPInfo* PnPInfo, TJvHidDeviceController* Controller)
    : FController(Controller), FPnPInfo(PnPInfo) {
    if (Controller != nullptr) {
        FThreadSleepTime = 100;
        FData = Controller->FOnDeviceData;
        FDataError = Controller->FOnDeviceDataError;
        FUnplug = Controller->FOnDeviceUnplug;
    }
    // The device is opened here to learn what access it grants and to read its attributes, then
    // closed again. Access 0 still allows queries, so a device that refuses reading and writing is
    // listed too, but StartReader starts no reader for it.
    FHidFileHandle = OpenPath(PnPInfo->GetDevicePath(), GENERIC_READ | GENERIC_WRITE, 0);
    FHasReadWriteAccess = FHidFileHandle != INVALID_HANDLE_VALUE;
    if (!FHasReadWriteAccess) FHidFileHandle = OpenPath(PnPInfo->GetDevicePath(), 0, 0);
    if (FHidFileHandle == INVALID_HANDLE_VALUE) {
        // The information object passes to the device when construction succeeds; after a throw
        // the caller still owns it.
        FPnPInfo = nullptr;
        throw EControllerError("Device cannot be opened");
    }
    FAttributes.Size = sizeof(HIDD_ATTRIBUTES);
    const bool Identified =
        HidApi.HidD_GetAttributes && HidApi.HidD_GetAttributes(FHidFileHandle, &FAttributes);
    CloseIfOpen(FHidFileHandle);
    if (!Identified) {
        FPnPInfo = nullptr;
        throw EControllerError("Device cannot be identified");
    }
}

void TJvHidDevice::BeforeDestruction() {
    const TJvHidDataEvent OldData = FData;
    const TJvHidPlugEvent OldUnplug = FUnplug;
    // The reader uses the read handle and the handlers, so it has to be gone before either is
    // taken away.
    StopReader();
    FData = nullptr;
    FDataError = nullptr;
    FUnplug = nullptr;
    CloseAllHandles();
    if (FPreparsedData != nullptr && HidApi.HidD_FreePreparsedData)
        HidApi.HidD_FreePreparsedData(FPreparsedData);
    FPreparsedData = nullptr;
    TJvHidDeviceController* Controller = FController;
    if (Controller != nullptr) {
        auto It = std::find(Controller->FList.begin(), Controller->FList.end(), this);
        if (It != Controller->FList.end()) {
            // A released device that is still plugged in has to stay listed so that it can be
            // claimed again; an unplugged one just leaves the list.
            if (FPluggedIn) {
                // A fresh, unclaimed device takes the released one's place;
                // the description passes on to it.
                TJvHidDevice* Fresh = nullptr;
                try {
                    // Both devices point at the same information object for a moment. Success
                    // clears the old device's pointer, so the free below is skipped; failure
                    // leaves the object to this device, which frees it.
                    Fresh = new TJvHidDevice(FPnPInfo, Controller);
                } catch (const EControllerError&) {
                    Fresh = nullptr;
                }
                if (Fresh != nullptr) {
                    Fresh->FData = OldData;
                    Fresh->FUnplug = OldUnplug;
                    Fresh->FThreadSleepTime = FThreadSleepTime;
                    *It = Fresh;
                    FPnPInfo = nullptr;
                } else {
                    Controller->FList.erase(It);
                }
            } else {
                Controller->FList.erase(It);
            }
            Controller->Recount();
        }
    }
    if (FPnPInfo != nullptr) FPnPInfo->Free();
    FPnPInfo = nullptr;
    FController = nullptr;
    TObject::BeforeDestruction();
}

TJvHidDevice::~TJvHidDevice() = default;

void TJvHidDevice::CloseAllHandles() {
    CloseIfOpen(FHidFileHandle);
    {
        std::lock_guard<std::recursive_mutex> Guard(FReadHandleLock);
        CloseIfOpen(FHidOverlappedRead);
    }
    CloseIfOpen(FHidOverlappedWrite);
}

// FIsEnumerated is raised around the arrival, removal and enumerate handlers, so a handler can
// query a plugged-in device without claiming it. After an unplug no handle opens, claimed or not.
bool TJvHidDevice::CanOpenHandles() const {
    return FPluggedIn && (FIsClaimed || FIsEnumerated);
}

// Returns true at once when the handle is already open, so callers can ask for it before each use.
bool TJvHidDevice::OpenReadWriteHandle() {
    if (CanOpenHandles() && FHidFileHandle == INVALID_HANDLE_VALUE && FPnPInfo != nullptr) {
        FHidFileHandle = OpenPath(FPnPInfo->GetDevicePath(), GENERIC_READ | GENERIC_WRITE, 0);
        if (FHidFileHandle == INVALID_HANDLE_VALUE)
            FHidFileHandle = OpenPath(FPnPInfo->GetDevicePath(), 0, 0);
        if (FHidFileHandle != INVALID_HANDLE_VALUE) {
            // A count of 0 leaves the driver's own setting. The count is read back afterwards, so
            // the field holds what the driver really uses, and the next open asks for that.
            if (FNumInputBuffers != 0 && HidApi.HidD_SetNumInputBuffers)
                HidApi.HidD_SetNumInputBuffers(FHidFileHandle, FNumInputBuffers);
            if (HidApi.HidD_GetNumInputBuffers)
                HidApi.HidD_GetNumInputBuffers(FHidFileHandle, &FNumInputBuffers);
        }
    }
    return FHidFileHandle != INVALID_HANDLE_VALUE;
}

bool TJvHidDevice::OpenOverlappedHandle(bool ForRead) {
    // The mutex is recursive because StartOverlappedRead already holds it when it comes here.
    std::lock_guard<std::recursive_mutex> Guard(FReadHandleLock);
    HANDLE& Handle = ForRead ? FHidOverlappedRead : FHidOverlappedWrite;
    if (CanOpenHandles() && Handle == INVALID_HANDLE_VALUE && FPnPInfo != nullptr) {
        Handle =
            OpenPath(FPnPInfo->GetDevicePath(), ForRead ? GENERIC_READ : GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
        if (ForRead && Handle != INVALID_HANDLE_VALUE) {
            if (FNumOverlappedBuffers != 0 && HidApi.HidD_SetNumInputBuffers)
                HidApi.HidD_SetNumInputBuffers(Handle, FNumOverlappedBuffers);
            if (HidApi.HidD_GetNumInputBuffers)
                HidApi.HidD_GetNumInputBuffers(Handle, &FNumOverlappedBuffers);
        }
    }
    return Handle != INVALID_HANDLE_VALUE;
}

void TJvHidDevice::CloseReadWriteHandle() {
    CloseIfOpen(FHidFileHandle);
}

void TJvHidDevice::CloseOverlappedHandle(bool ForRead) {
    std::lock_guard<std::recursive_mutex> Guard(FReadHandleLock);
    CloseIfOpen(ForRead ? FHidOverlappedRead : FHidOverlappedWrite);
}

PHIDP_PREPARSED_DATA TJvHidDevice::GetPreparsedData() {
    // Fetched once and kept until BeforeDestruction; a failed fetch leaves null and is tried again
    // at the next call. A handle opened just for this query is closed again, one that was open
    // stays open.
    if (FPreparsedData == nullptr && HidApi.HidD_GetPreparsedData) {
        const bool WasOpen = FHidFileHandle != INVALID_HANDLE_VALUE;
        if (OpenReadWriteHandle()) {
            if (!HidApi.HidD_GetPreparsedData(FHidFileHandle, &FPreparsedData)) FPreparsedData = nullptr;
            if (!WasOpen) CloseReadWriteHandle();
        }
    }
    return FPreparsedData;
}

void TJvHidDevice::ReadCapabilities(HIDP_CAPS& Caps) {
    std::memset(&Caps, 0, sizeof(Caps));
    PHIDP_PREPARSED_DATA Data = GetPreparsedData();
    if (Data != nullptr && HidApi.HidP_GetCaps) HidApi.HidP_GetCaps(Data, &Caps);
}

HIDP_CAPS TJvHidDevice::GetCaps() {
    HIDP_CAPS Caps;
    ReadCapabilities(Caps);
    return Caps;
}

WideString TJvHidDevice::ReadProductName() {
    if (!FProductNameRead && HidApi.HidD_GetProductString) {
        const bool WasOpen = FHidFileHandle != INVALID_HANDLE_VALUE;
        if (OpenReadWriteHandle()) {
            char16_t Buffer[254] = {};
            // The size is in bytes: 254 characters make 508. The loop below stops at the buffer's
            // end even if the name fills it without a zero. A failed query isn't remembered, so
            // the next call asks again.
            if (HidApi.HidD_GetProductString(FHidFileHandle, Buffer, sizeof(Buffer))) {
                std::size_t N = 0;
                while (N < 254 && Buffer[N] != 0)
                    ++N;
                FProductName.assign(Buffer, N);
                FProductNameRead = true;
            }
            if (!WasOpen) CloseReadWriteHandle();
        }
    }
    return FProductName;
}

// Opens the file handle if needed and leaves it open for the next report. On a device that granted
// just access 0 the open succeeds and WriteFile is what fails.
bool TJvHidDevice::WriteReport(const void* Buffer, DWORD Count, DWORD& Written) {
    Written = 0;
    if (!OpenReadWriteHandle()) return false;
    return WriteFile(FHidFileHandle, Buffer, Count, &Written, nullptr) != FALSE;
}

bool TJvHidDevice::StartOverlappedRead(void* Buffer, DWORD Count,
                                       LPOVERLAPPED_COMPLETION_ROUTINE Completion) {
    std::lock_guard<std::recursive_mutex> Guard(FReadHandleLock);
    if (!OpenOverlappedHandle(true)) return false;
    std::memset(&FOvlRead, 0, sizeof(FOvlRead));
    // ReadFileEx leaves hEvent to its caller, so the field can carry the device to a completion
    // routine.
    FOvlRead.hEvent = reinterpret_cast<HANDLE>(this);
    return ReadFileEx(FHidOverlappedRead, Buffer, Count, &FOvlRead, Completion) != FALSE;
}

bool TJvHidDevice::InputWaiting() {
    std::lock_guard<std::recursive_mutex> Guard(FReadHandleLock);
    return FHidOverlappedRead != INVALID_HANDLE_VALUE && HidInputWaiting(FHidOverlappedRead) != FALSE;
}

DWORD TJvHidDevice::OverlappedReadResult() {
    std::lock_guard<std::recursive_mutex> Guard(FReadHandleLock);
    DWORD Bytes = 0;
    // FALSE asks without waiting, as the reader comes here after the completion routine has run. A
    // failed read counts as 0 bytes, which Execute does not deliver.
    if (!GetOverlappedResult(FHidOverlappedRead, &FOvlRead, &Bytes, FALSE)) Bytes = 0;
    return Bytes;
}

void TJvHidDevice::CancelPendingIo(bool ForRead) {
    std::lock_guard<std::recursive_mutex> Guard(FReadHandleLock);
    HANDLE Handle = ForRead ? FHidOverlappedRead : FHidOverlappedWrite;
    if (Handle != INVALID_HANDLE_VALUE) CancelDeviceIo(Handle);
}

void TJvHidDevice::MarkUnplugged() {
    CloseAllHandles();
    FPluggedIn = false;
    if (FUnplug) {
        // The field is cleared before the call, so the event comes once, and the local copy
        // outlives a handler that frees the device. Nothing of the device may be touched after the
        // call.
        const TJvHidPlugEvent Handler = FUnplug;
        FUnplug = nullptr;
        Handler(this);
    }
}

void TJvHidDevice::SetThreadSleepTime(Integer Value) {
    // Values outside 10 to 10000 are ignored: 5 leaves the old time in force.
    if (Value >= 10 && Value <= 10000) FThreadSleepTime = Value;
}

void TJvHidDevice::SetOnData(const TJvHidDataEvent& Value) {
    // An empty handler stops the reader. Swapping one handler for another leaves the thread
    // running, and StartReader then finds it there.
    if (!Value) StopReader();
    FData = Value;
    StartReader();
}

void TJvHidDevice::StartReader() {
    // Called after a claim and after a handler change, so whichever comes last starts the thread.
    // The test of FDataThread keeps it to one reader per device.
    if (FData && FPluggedIn && FIsClaimed && FHasReadWriteAccess && FDataThread == nullptr)
        FDataThread = NewThread<TJvHidDeviceReadThread>(this);
}

void TJvHidDevice::StopReader() {
    if (FDataThread != nullptr) {
        FDataThread->Terminate();
        // WaitFor serves the reader's pending hand-overs on the GUI thread,
        // so a reader blocked in Synchronize can finish.
        FDataThread->WaitFor();
        FreeAndNil(FDataThread);
    }
}

// -------------------------------------------------------------- controller

namespace {

TJvHidDeviceController* ControllerOf(HWND Wnd) {
    return reinterpret_cast<TJvHidDeviceController*>(GetWindowLongPtr(Wnd, GWLP_USERDATA));
}

} // namespace

void TJvHidDeviceController::Published(TPublisher& P) {
    using C = TJvHidDeviceController;
    P.Prop("DevThreadSleepTime", &C::GetDevThreadSleepTime, &C::SetDevThreadSleepTime).Default(100);
    P.Prop("Version", &C::GetVersion, nullptr);
    P.Prop("OnArrival", &C::GetOnArrival, &C::SetOnArrival);
    P.Prop("OnDeviceChange", &C::GetOnDeviceChange, &C::SetOnDeviceChange);
    P.Prop("OnDeviceData", &C::GetOnDeviceData, &C::SetOnDeviceData);
    P.Prop("OnDeviceDataError", &C::GetOnDeviceDataError, &C::SetOnDeviceDataError);
    P.Prop("OnDeviceUnplug", &C::GetOnDeviceUnplug, &C::SetOnDeviceUnplug);
    P.Prop("OnEnumerate", &C::GetOnEnumerate, &C::SetOnEnumerate);
    P.Prop("OnRemoval", &C::GetOnRemoval, &C::SetOnRemoval);
}

TJvHidDeviceController::TJvHidDeviceController(TComponent* AOwner) : TJvComponent(AOwner) {
    FHidGuid = ConstantHidGuid;
    // The HID library is tried after SetupApi has bound, so the test below stands for both.
    // Without them no window is made, and so no message starts a scan.
    if (LoadSetupLibrary()) LoadHidLibrary();
    if (HidLibraryLoaded()) {
        HidApi.HidD_GetHidGuid(&FHidGuid);
        FHWnd = AllocateHWnd(&TJvHidDeviceController::HiddenWindowProc);
        if (FHWnd != nullptr) {
            // Set before the message is posted, because HiddenWindowProc ignores a window without
            // a controller. The posted -1 makes DeviceChange report a change even when the first
            // scan finds no device.
            SetWindowLongPtr(FHWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            // The first scan runs once the message loop runs.
            PostMessage(FHWnd, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, -1);
        }
    }
}

void TJvHidDeviceController::BeforeDestruction() {
    FOnDeviceChange = nullptr;
    FOnDeviceUnplug = nullptr;
    FOnEnumerate = nullptr;
    if (FHWnd != nullptr) {
        SetWindowLongPtr(FHWnd, GWLP_USERDATA, 0);
        DeallocateHWnd(FHWnd);
        FHWnd = nullptr;
    }
    std::vector<TJvHidDevice*> List;
    // The list is emptied before the devices go. Together with the null FController below, this
    // keeps a dying device from looking itself up and putting a fresh one in its place.
    List.swap(FList);
    for (TJvHidDevice* Dev : List) {
        Dev->FController = nullptr;
        if (Dev->FIsClaimed)
            Dev->MarkUnplugged(); // the application owns it
        else
            Dev->Free();
    }
    // The devices come before the libraries, because freeing one gives back its preparsed data
    // through HidApi. SetupApi can be loaded alone, when the HID library failed to bind, and then
    // needs its own unload.
    if (HidLibraryLoaded()) {
        UnloadSetupLibrary();
        UnloadHidLibrary();
    } else if (SetupLibraryLoadCount() > 0) {
        UnloadSetupLibrary();
    }
    TJvComponent::BeforeDestruction();
}

TJvHidDeviceController::~TJvHidDeviceController() = default;

LRESULT TJvHidDeviceController::HiddenWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_DEVICECHANGE && WParam == DBT_DEVNODES_CHANGED) {
        TJvHidDeviceController* Self = ControllerOf(Wnd);
        // A handler may pump messages and so bring a second change in here; it is skipped while
        // the first is at work, since both would alter FList.
        if (Self != nullptr && !Self->IsDestroying() && !Self->FInDeviceChange) {
            Self->FLParam = LParam;
            Self->FInDeviceChange = true;
            ScopeGuard Reset([&] { Self->FInDeviceChange = false; });
            Self->DeviceChange();
        }
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

std::vector<TJvHidDevice*> TJvHidDeviceController::ScanPresentDevices() {
    std::vector<TJvHidDevice*> NewList;
    if (!HidLibraryLoaded() || !SetupApi.SetupDiGetClassDevsA) return NewList;
    HDEVINFO PnPHandle =
        SetupApi.SetupDiGetClassDevsA(&FHidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (PnPHandle == INVALID_HANDLE_VALUE || PnPHandle == nullptr) return NewList;
    for (DWORD Index = 0;; ++Index) {
        SP_DEVICE_INTERFACE_DATA DeviceInterfaceData{};
        DeviceInterfaceData.cbSize = SP_DEVICE_INTERFACE_DATA_SIZE32;
        if (!SetupApi.SetupDiEnumDeviceInterfaces(PnPHandle, nullptr, &FHidGuid, Index, &DeviceInterfaceData))
            break;
        DWORD BytesReturned = 0;
        const BOOL Sized = SetupApi.SetupDiGetDeviceInterfaceDetailA(PnPHandle, &DeviceInterfaceData, nullptr,
                                                                     0, &BytesReturned, nullptr);
        // The first call passes no buffer and is expected to fail with the size it needs; another
        // outcome skips this interface.
        if (Sized || GetLastError() != ERROR_INSUFFICIENT_BUFFER || BytesReturned == 0) continue;
        // The extra bytes are zero and lie past what the second call may fill, so the path search
        // finds an end. For 100 bytes reported the buffer has 105.
        std::vector<char> Storage(BytesReturned + sizeof(DWORD) + 1, 0);
        auto* Detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(Storage.data());
        Detail->cbSize = SP_DEVICE_INTERFACE_DETAIL_DATA_A_SIZE32;
        SP_DEVINFO_DATA DevData{};
        DevData.cbSize = SP_DEVINFO_DATA_SIZE32;
        if (!SetupApi.SetupDiGetDeviceInterfaceDetailA(PnPHandle, &DeviceInterfaceData, Detail, BytesReturned,
                                                       &BytesReturned, &DevData))
            continue;
        // The path ends at its zero or at the end of what was read.
        const char* Path = Detail->DevicePath;
        const std::size_t MaxPath = Storage.size() - (Path - Storage.data());
        const AnsiString DevicePath(Path, strnlen(Path, MaxPath));
        auto* Info = new TJvHidPnPInfo(PnPHandle, DevData, DevicePath);
        try {
            NewList.push_back(new TJvHidDevice(Info, this));
        } catch (const EControllerError&) {
            Info->Free();
        }
    }
    SetupApi.SetupDiDestroyDeviceInfoList(PnPHandle);
    return NewList;
}

void TJvHidDeviceController::DeviceChange() {
    // Device-change messages come for hardware of many kinds, so the event is raised just when the
    // list changed or the first scan asked for it with -1.
    bool Changed = FLParam == -1;
    FLParam = 0;
    std::vector<TJvHidDevice*> NewList = ScanPresentDevices();

    // Backwards, so that erasing an entry leaves those still to visit in their places: with
    // entries 0 to 3, dropping 2 moves only 3, which is done.
    for (Integer I = GetDeviceCount() - 1; I >= 0; --I) {
        if (I >= GetDeviceCount()) continue; // an unplug handler released devices meanwhile
        TJvHidDevice* Dev = FList[I];
        bool Stays = false;
        for (TJvHidDevice* New : NewList)
            if (New->FPnPInfo->GetDeviceID() == Dev->FPnPInfo->GetDeviceID() && Dev->FPluggedIn) {
                Stays = true;
                break;
            }
        if (Stays) continue;
        // This clears FPluggedIn, so a release inside the handler erases the list entry instead of
        // replacing it with a fresh device.
        Dev->MarkUnplugged();
        // Released inside its unplug handler: already gone, no removal event.
        auto It = std::find(FList.begin(), FList.end(), Dev);
        if (It == FList.end()) {
            Changed = true;
            continue;
        }
        DoRemoval(Dev);
        It = std::find(FList.begin(), FList.end(), Dev);
        // A claimed device stays listed as unplugged until its owner frees it.
        if (It != FList.end() && !Dev->FIsClaimed) {
            FList.erase(It);
            Dev->FController = nullptr;
            Dev->Free();
        }
        Changed = true;
    }

    for (auto It = NewList.begin(); It != NewList.end();) {
        bool Duplicate = false;
        // An unplugged entry is no duplicate: a claimed device that was pulled out and returns
        // with the same ID gets a new object beside the old one.
        for (TJvHidDevice* Dev : FList)
            if (Dev->FPluggedIn && Dev->FPnPInfo &&
                Dev->FPnPInfo->GetDeviceID() == (*It)->FPnPInfo->GetDeviceID()) {
                Duplicate = true;
                break;
            }
        if (Duplicate) {
            (*It)->FController = nullptr;
            (*It)->Free();
            It = NewList.erase(It);
        } else {
            ++It;
        }
    }

    for (TJvHidDevice* Dev : NewList) {
        // Listed before the event, so the arrival handler can already claim it by index.
        FList.push_back(Dev);
        DoArrival(Dev);
        Changed = true;
    }
    Recount();
    if (Changed) DoDeviceChange();
}

void TJvHidDeviceController::Recount() {
    FNumCheckedInDevices = FNumCheckedOutDevices = FNumUnpluggedDevices = 0;
    for (TJvHidDevice* Dev : FList) {
        // Tested first: a claimed device that has been pulled out counts as unplugged, not as
        // checked out.
        if (!Dev->FPluggedIn)
            ++FNumUnpluggedDevices;
        else if (Dev->FIsClaimed)
            ++FNumCheckedOutDevices;
        else
            ++FNumCheckedInDevices;
    }
}

void TJvHidDeviceController::DoArrival(TJvHidDevice* HidDev) {
    if (FOnArrival) {
        HidDev->FIsEnumerated = true;
        FOnArrival(HidDev);
        HidDev->FIsEnumerated = false;
    }
}

void TJvHidDeviceController::DoRemoval(TJvHidDevice* HidDev) {
    if (FOnRemoval) {
        HidDev->FIsEnumerated = true;
        FOnRemoval(HidDev);
        HidDev->FIsEnumerated = false;
    }
}

void TJvHidDeviceController::DoDeviceChange() {
    if (FOnDeviceChange) FOnDeviceChange(this);
}

bool TJvHidDeviceController::DoEnumerate(TJvHidDevice* HidDev, Integer Idx) {
    if (!FOnEnumerate) return false;
    HidDev->FIsEnumerated = true;
    bool Result = false;
    // The flag has to fall on an exception too, or the unclaimed device could go on opening
    // handles.
    try {
        Result = FOnEnumerate(HidDev, Idx);
    } catch (...) {
        HidDev->FIsEnumerated = false;
        throw;
    }
    HidDev->FIsEnumerated = false;
    // The handler may have claimed and even released it: look it up again.
    if (std::find(FList.begin(), FList.end(), HidDev) != FList.end() && !HidDev->FIsClaimed)
        HidDev->CloseAllHandles();
    return Result;
}

// Counts the devices shown, the one that stopped the walk included: with three plugged in and a
// handler answering false at the second, the result is 2. The handler gets the list index,
// unplugged entries counted in, which is the index ClaimDevice takes.
Integer TJvHidDeviceController::Enumerate() {
    Integer Count = 0;
    // Indexed: a handler may release a device, which replaces its entry in place.
    for (Integer I = 0; I < GetDeviceCount(); ++I) {
        TJvHidDevice* Dev = FList[I];
        if (!Dev->FPluggedIn) continue;
        ++Count;
        if (!DoEnumerate(Dev, I)) break;
    }
    return Count;
}

bool TJvHidDeviceController::ClaimDeviceByIndex(TJvHidDevice*& Device, Integer Index) {
    Device = nullptr;
    if (Index < 0 || Index >= GetDeviceCount()) return false;
    return ClaimDevice(Device, Index);
}

bool TJvHidDeviceController::ClaimDevice(TJvHidDevice*& Device, Integer Index) {
    Device = nullptr;
    if (Index < 0 || Index >= GetDeviceCount()) return false;
    TJvHidDevice* Dev = FList[Index];
    if (Dev->FIsClaimed) return false;
    Device = Dev;
    // Set before StartReader, which starts nothing for an unclaimed device.
    Dev->FIsClaimed = true;
    Recount();
    Dev->StartReader();
    return true;
}

void TJvHidDeviceController::SetDevThreadSleepTime(Integer Value) {
    if (Value == FDevThreadSleepTime) return;
    // Devices still at the controller's old value follow it, one given its own time keeps it:
    // going from 100 to 200, a device at 50 stays at 50.
    for (TJvHidDevice* Dev : FList)
        if (Dev->FThreadSleepTime == FDevThreadSleepTime) Dev->SetThreadSleepTime(Value);
    FDevThreadSleepTime = Value;
}

void TJvHidDeviceController::SetOnDeviceChange(const TNotifyEvent& Value) {
    if (Value == FOnDeviceChange) return;
    FOnDeviceChange = Value;
    // The scan runs after the handler is stored, so the new handler hears of the changes it finds.
    if (!IsLoading()) DeviceChange();
}

void TJvHidDeviceController::SetOnDeviceData(const TJvHidDataEvent& Value) {
    if (Value == FOnDeviceData) return;
    // SetOnData rather than a plain assignment, because an empty handler has to stop the reader
    // and a new one may start it. Devices with a handler of their own keep it.
    for (TJvHidDevice* Dev : FList)
        if (Dev->FData == FOnDeviceData) Dev->SetOnData(Value);
    FOnDeviceData = Value;
}

void TJvHidDeviceController::SetOnDeviceDataError(const TJvHidDataErrorEvent& Value) {
    if (Value == FOnDeviceDataError) return;
    // A plain assignment is enough here, as the error handler doesn't decide whether the reader
    // runs.
    for (TJvHidDevice* Dev : FList)
        if (Dev->FDataError == FOnDeviceDataError) Dev->FDataError = Value;
    FOnDeviceDataError = Value;
}

void TJvHidDeviceController::SetOnDeviceUnplug(const TJvHidPlugEvent& Value) {
    if (Value == FOnDeviceUnplug) return;
    for (TJvHidDevice* Dev : FList)
        if (Dev->FUnplug == FOnDeviceUnplug) Dev->FUnplug = Value;
    FOnDeviceUnplug = Value;
}
