/*
 * Answers the SetupAPI and HidD/HidP calls from one replaceable THidBackend. SetupDiGetClassDevsA
 * copies the backend's interface list into a set object behind an OS handle, and the other SetupDi
 * calls start from that copy. HidD calls that reach a device look up its THidHandle, pass the work
 * to the open device and turn a failure into SetLastError plus FALSE. Backend, change callbacks
 * and monitor flag sit in one shared THidState; Control is taken before Lock, and monitors and
 * callbacks are called with Lock released. Preparsed data lives until HidD_FreePreparsedData,
 * whatever happens to the handle.
 */
#include "platform/os/Hid.h"
#include "platform/os/HidBackend.h"
#include "platform/os/HidHandle.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

// Gives THidState a Current backend from its first use, so callers of GetHidBackend can use the
// result without a null check.
class TNoHidBackend : public THidBackend {
public:
    bool IsAvailable() const override { return false; }
    std::vector<THidInterface> Enumerate() override { return {}; }
    std::shared_ptr<THidOpenDevice> Open(const AnsiString&, DWORD, DWORD& Error) override {
        Error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
};

struct THidState {
    // Control serialises backend changes and monitor start/stop; Lock guards
    // the fields below for short moments. A monitor thread takes only Lock
    // (to notify), so stopping it under Control cannot deadlock.
    std::mutex Control;
    std::mutex Lock;
    // Old backends stay alive: handles opened on them may still be in use.
    std::vector<std::unique_ptr<THidBackend>> Backends;
    // Points into Backends and owns nothing. It changes together with Monitoring under Lock, so a
    // monitor is stopped on the backend it was started on.
    THidBackend* Current = nullptr;
    // Ordered by id, so callbacks run in the order they were registered.
    std::map<DWORD, TDeviceChangeCallback> Callbacks;
    DWORD NextCallbackId = 1;
    // Records that Current was asked to monitor, not that its monitor really runs: StartMonitor
    // reports no result.
    bool Monitoring = false;
};

THidState& State() {
    // Allocated once and not deleted, so the locks still exist for a monitor thread that runs
    // while static objects are being destroyed.
    static THidState* Instance = [] {
        auto* S = new THidState();
        S->Backends.push_back(std::make_unique<TNoHidBackend>());
        S->Current = S->Backends.back().get();
        return S;
    }();
    return *Instance;
}

// A snapshot: devices that come or go later do not change Items, so the positions handed out in
// Reserved stay valid as long as the set.
class TDeviceInfoSet : public TOsObject {
public:
    std::vector<THidInterface> Items;
    // The pointer leads into Items and lasts as long as the set. With several interfaces on one
    // device the first one wins.
    const THidInterface* FindByDevInst(DWORD DevInst) const {
        for (const auto& Item : Items)
            if (Item.DevInst == DevInst) return &Item;
        return nullptr;
    }
};

// Holds the addresses of blocks handed out and not yet freed. A caller's pointer is looked up here
// by address before it is read or deleted, so a null or unknown one is refused untouched.
struct THidPreparsedDataRegistry {
    std::mutex Lock;
    std::set<const void*> Live;
};

THidPreparsedDataRegistry& Preparsed() {
    static THidPreparsedDataRegistry* Instance = new THidPreparsedDataRegistry();
    return *Instance;
}

// The shared pointer keeps the handle object alive for the whole call, even if another thread
// closes the handle meanwhile.
std::shared_ptr<THidHandle> HidHandleOf(HANDLE Handle) {
    auto Result = LookupOsHandleAs<THidHandle>(Handle);
    if (!Result) SetLastError(ERROR_INVALID_HANDLE);
    return Result;
}

// Long text is cut, not refused: a buffer of four characters receives three and the zero, and the
// call still succeeds. BufferLength counts bytes.
bool CopyWideOut(const WideString& Text, PVOID Buffer, ULONG BufferLength) {
    if (!Buffer || BufferLength < sizeof(WideChar)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return false;
    }
    // One place is kept for the zero. The check above makes the division give at least 1, so the
    // subtraction cannot wrap.
    std::size_t Count = std::min<std::size_t>(Text.size(), BufferLength / sizeof(WideChar) - 1);
    auto* Out = static_cast<WideChar*>(Buffer);
    std::memcpy(Out, Text.data(), Count * sizeof(WideChar));
    Out[Count] = 0;
    return true;
}

// The device is asked before the buffer is checked, so a device error is reported ahead of a bad
// buffer.
BOOLEAN GetHidString(HANDLE Handle, THidString Kind, PVOID Buffer, ULONG BufferLength) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    WideString Text;
    DWORD Error = 0;
    if (!Hid->Device->GetString(Kind, Text, Error)) {
        SetLastError(Error);
        return FALSE;
    }
    return CopyWideOut(Text, Buffer, BufferLength) ? TRUE : FALSE;
}

// Accepts the 32-bit layout's size as well as this build's own, since callers state which one they
// use in cbSize.
bool ValidInterfaceDataSize(DWORD Size) {
    return Size == SP_DEVICE_INTERFACE_DATA_SIZE32 || Size == sizeof(SP_DEVICE_INTERFACE_DATA);
}
bool ValidDevInfoDataSize(DWORD Size) {
    return Size == SP_DEVINFO_DATA_SIZE32 || Size == sizeof(SP_DEVINFO_DATA);
}

// Leaves cbSize as the caller set it.
void FillDevInfo(PSP_DEVINFO_DATA Data, DWORD DevInst) {
    Data->ClassGuid = HidInterfaceClassGuid;
    Data->DevInst = DevInst;
}

AnsiString Hex4(WORD Value) {
    return Format("%.4X", {static_cast<Integer>(Value)});
}

} // namespace

// ---- the open-device base ----

void THidOpenDevice::Close() {
    // Set before the wake-up: a woken thread must find the device closed, or it could go back to
    // waiting with nobody left to wake it.
    FClosed = true;
    WakeWaiters();
}

// A thread is listed once however often it waits. The list holds weak references, so it does not
// keep a finished thread alive; dead entries met on the way are dropped.
void THidOpenDevice::AddWaiter(const std::shared_ptr<TAlertableThread>& Thread) {
    std::lock_guard<std::mutex> Guard(FWaitLock);
    for (auto It = FWaiters.begin(); It != FWaiters.end();) {
        auto Live = It->lock();
        if (!Live) {
            It = FWaiters.erase(It);
            continue;
        }
        if (Live == Thread) return;
        ++It;
    }
    FWaiters.push_back(Thread);
}

// Strong references are gathered under the lock and woken after it is released, so Wake never runs
// with FWaitLock held. Entries stay listed for the next wake-up.
void THidOpenDevice::WakeWaiters() {
    std::vector<std::shared_ptr<TAlertableThread>> Threads;
    {
        std::lock_guard<std::mutex> Guard(FWaitLock);
        for (auto& W : FWaiters)
            if (auto Live = W.lock()) Threads.push_back(Live);
    }
    for (auto& T : Threads)
        T->Wake();
}

// ---- backend choice and change notification ----

THidBackend* GetHidBackend() {
    auto& S = State();
    std::lock_guard<std::mutex> Guard(S.Lock);
    // Usable after the lock is released because Backends only grows, though another backend may
    // have become current by then.
    return S.Current;
}

// Moves monitoring along with the backend. Control is held throughout, so another swap or a
// registration cannot slip in between stopping the old monitor and starting the new one.
void SetHidBackend(std::unique_ptr<THidBackend> Backend) {
    auto& S = State();
    std::lock_guard<std::mutex> Control(S.Control);
    THidBackend* Old = nullptr;
    // Taken before the move below empties Backend.
    THidBackend* New = Backend.get();
    bool Monitor = false;
    {
        std::lock_guard<std::mutex> Guard(S.Lock);
        Old = S.Monitoring ? S.Current : nullptr;
        S.Backends.push_back(std::move(Backend));
        S.Current = New;
        Monitor = !S.Callbacks.empty();
        S.Monitoring = Monitor;
    }
    // Lock must be free here: stopping may wait for a monitor thread that is itself waiting for
    // Lock in NotifyHidDeviceChange.
    if (Old) Old->StopMonitor();
    if (Monitor) New->StartMonitor();
}

void UseNoHidBackend() {
    SetHidBackend(std::make_unique<TNoHidBackend>());
}

bool IsHidAccessAvailable() {
    return GetHidBackend()->IsAvailable();
}

// The first callback starts the monitor and later ones just join the map. The callback is stored
// before the start, so the first change reported already reaches it.
DWORD RegisterDeviceChangeCallback(TDeviceChangeCallback Callback) {
    auto& S = State();
    std::lock_guard<std::mutex> Control(S.Control);
    DWORD Id = 0;
    THidBackend* Start = nullptr;
    {
        std::lock_guard<std::mutex> Guard(S.Lock);
        Id = S.NextCallbackId++;
        S.Callbacks[Id] = std::move(Callback);
        if (!S.Monitoring) {
            S.Monitoring = true;
            Start = S.Current;
        }
    }
    if (Start) Start->StartMonitor();
    return Id;
}

// Removing the last callback stops the monitor; an unknown id removes nothing. A notification
// under way works on its own copy of the list, so it may still call the removed callback.
void UnregisterDeviceChangeCallback(DWORD Id) {
    auto& S = State();
    std::lock_guard<std::mutex> Control(S.Control);
    THidBackend* Stop = nullptr;
    {
        std::lock_guard<std::mutex> Guard(S.Lock);
        S.Callbacks.erase(Id);
        // Testing Monitoring too avoids a stop without a start when an id is removed while nothing
        // is registered.
        if (S.Callbacks.empty() && S.Monitoring) {
            S.Monitoring = false;
            Stop = S.Current;
        }
    }
    if (Stop) Stop->StopMonitor();
}

// Runs the callbacks on the calling thread from a copy, so a callback may itself use functions
// that take Lock, such as IsHidAccessAvailable.
void NotifyHidDeviceChange() {
    std::vector<TDeviceChangeCallback> Calls;
    {
        auto& S = State();
        std::lock_guard<std::mutex> Guard(S.Lock);
        for (auto& [Id, Callback] : S.Callbacks)
            Calls.push_back(Callback);
    }
    for (auto& Call : Calls)
        Call();
}

// ---- SetupAPI ----

HDEVINFO SetupDiGetClassDevsA(const GUID* ClassGuid, LPCSTR, HWND, DWORD Flags) {
    // Only interface sets are offered, and a class must be named unless all are wanted. The
    // enumerator text and window are ignored.
    if (!(Flags & DIGCF_DEVICEINTERFACE) || (!ClassGuid && !(Flags & DIGCF_ALLCLASSES))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return INVALID_HANDLE_VALUE;
    }
    auto Set = std::make_shared<TDeviceInfoSet>();
    // Another class gives a valid but empty set, not an error. The flag is tested first because
    // ClassGuid may be null with DIGCF_ALLCLASSES.
    if ((Flags & DIGCF_ALLCLASSES) || *ClassGuid == HidInterfaceClassGuid)
        Set->Items = GetHidBackend()->Enumerate();
    SetLastError(ERROR_SUCCESS);
    return AllocOsHandle(Set);
}

// Callers count MemberIndex up from 0 until ERROR_NO_MORE_ITEMS. The matches are rebuilt on each
// call, but from a fixed set, so an index keeps its meaning.
BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                 const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                 PSP_DEVICE_INTERFACE_DATA Data) {
    auto Set = LookupOsHandleAs<TDeviceInfoSet>(DeviceInfoSet);
    if (!Set) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!Data || !ValidInterfaceDataSize(Data->cbSize) || !InterfaceClassGuid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only HID interfaces exist; a device filter keeps its own interfaces.
    std::vector<std::size_t> Matches;
    if (*InterfaceClassGuid == HidInterfaceClassGuid)
        for (std::size_t I = 0; I < Set->Items.size(); ++I)
            if (!DeviceInfoData || DeviceInfoData->DevInst == Set->Items[I].DevInst) Matches.push_back(I);
    if (MemberIndex >= Matches.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    Data->InterfaceClassGuid = HidInterfaceClassGuid;
    Data->Flags = SPINT_ACTIVE;
    // Reserved carries the item's place in the set (from 1).
    Data->Reserved = Matches[MemberIndex] + 1;
    return TRUE;
}

// Meant to be called twice: without a buffer it fails with ERROR_INSUFFICIENT_BUFFER but reports
// RequiredSize, then with a buffer of that size it fills in the path.
BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA Data,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A Detail, DWORD DetailSize,
                                      PDWORD RequiredSize, PSP_DEVINFO_DATA DeviceInfoData) {
    auto Set = LookupOsHandleAs<TDeviceInfoSet>(DeviceInfoSet);
    if (!Set) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reserved is 0 in a zeroed structure that no enumeration has filled.
    if (!Data || Data->Reserved == 0 || Data->Reserved > Set->Items.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const THidInterface& Item = Set->Items[Data->Reserved - 1];
    // Counted from the offset of DevicePath, not from sizeof, which may include padding. With the
    // path at offset 4, "/dev/hidraw0" needs 4 + 12 + 1 = 17 bytes.
    const DWORD Needed =
        static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + Item.Path.size() + 1);
    if (RequiredSize) *RequiredSize = Needed;
    if (!Detail || DetailSize < Needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // cbSize names the fixed structure's size, not the buffer's length, which DetailSize gives.
    if (Detail->cbSize != SP_DEVICE_INTERFACE_DETAIL_DATA_A_SIZE32 &&
        Detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    // Checked before the path is copied, so a refused call leaves Detail unchanged.
    if (DeviceInfoData) {
        if (!ValidDevInfoDataSize(DeviceInfoData->cbSize)) {
            SetLastError(ERROR_INVALID_USER_BUFFER);
            return FALSE;
        }
        FillDevInfo(DeviceInfoData, Item.DevInst);
    }
    std::memcpy(Detail->DevicePath, Item.Path.c_str(), Item.Path.size() + 1);
    return TRUE;
}

// The switch builds the value, then a common tail sizes and copies it. Device strings and hardware
// ids open the device again on each call, including one that only asks for the size.
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                       DWORD Property, PDWORD RegDataType, PBYTE Buffer, DWORD BufferSize,
                                       PDWORD RequiredSize) {
    auto Set = LookupOsHandleAs<TDeviceInfoSet>(DeviceInfoSet);
    if (!Set) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!DeviceInfoData || !ValidDevInfoDataSize(DeviceInfoData->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const THidInterface* Item = Set->FindByDevInst(DeviceInfoData->DevInst);
    if (!Item) {
        SetLastError(ERROR_NO_SUCH_DEVINST);
        return FALSE;
    }
    // Strings as stored: a multi-string ends with an extra zero.
    AnsiString Value;
    DWORD Type = REG_SZ;
    // Opens by path with access 0, which asks for neither reading nor writing, on the backend
    // current now rather than the one that filled the set.
    auto Query = [&](THidString Kind) -> bool {
        DWORD Error = 0;
        auto Device = GetHidBackend()->Open(Item->Path, 0, Error);
        WideString Text;
        if (!Device || !Device->GetString(Kind, Text, Error)) return false;
        Device->Close();
        Value = WideToAnsi(Text);
        return true;
    };
    switch (Property) {
    case SPDRP_DEVICEDESC:
    case SPDRP_FRIENDLYNAME:
        // 0xFFFF marks a value that could not be had; the test after the switch turns it into
        // ERROR_INVALID_DATA.
        if (!Query(THidString::Product)) Property = 0xFFFF;
        break;
    case SPDRP_MFG:
        if (!Query(THidString::Manufacturer)) Property = 0xFFFF;
        break;
    case SPDRP_HARDWAREID: {
        DWORD Error = 0;
        auto Device = GetHidBackend()->Open(Item->Path, 0, Error);
        THidIdentity Id;
        if (!Device || !Device->GetAttributes(Id, Error)) {
            Property = 0xFFFF;
            break;
        }
        Device->Close();
        AnsiString Base = "HID\\VID_" + Hex4(Id.VendorID) + "&PID_" + Hex4(Id.ProductID);
        // The more specific id comes first. For 1234, 5678 and version 0100 that is
        // HID\VID_1234&PID_5678&REV_0100, a zero, the same without REV, a zero. The string's own
        // terminator, copied below, is the closing extra zero. A "\0" literal would add nothing,
        // hence AnsiString(1, '\0').
        Value = Base + "&REV_" + Hex4(Id.VersionNumber) + AnsiString(1, '\0') + Base + AnsiString(1, '\0');
        Type = REG_MULTI_SZ;
        break;
    }
    case SPDRP_CLASS:
        Value = "HIDClass";
        break;
    case SPDRP_CLASSGUID:
        Value = "{745a17a0-74d3-11d0-b6fe-00a0c90f57da}";
        break;
    case SPDRP_ENUMERATOR_NAME:
        Value = "HID";
        break;
    case SPDRP_PHYSICAL_DEVICE_OBJECT_NAME:
        Value = Item->Path;
        break;
    default:
        Property = 0xFFFF;
        break;
    }
    if (Property == 0xFFFF) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // Value.size() counts the zeros inside a multi-string, and the 1 is the final zero: "HIDClass"
    // needs 9.
    DWORD Needed = static_cast<DWORD>(Value.size() + 1);
    if (RequiredSize) *RequiredSize = Needed;
    if (RegDataType) *RegDataType = Type;
    if (!Buffer || BufferSize < Needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Copied by length, since a string copy would stop at the first zero inside a multi-string.
    std::memcpy(Buffer, Value.c_str(), Needed);
    return TRUE;
}

// The type is checked first, so a handle of another kind is not released here. Calls still running
// on the set hold their own reference.
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    if (!LookupOsHandleAs<TDeviceInfoSet>(DeviceInfoSet)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ReleaseOsHandle(DeviceInfoSet);
    return TRUE;
}

// ---- HID ----

struct THidPreparsedData {
    // A copy of the device's layout, so HidP_GetCaps needs no open handle.
    THidReportInfo Info;
};

void HidD_GetHidGuid(LPGUID HidGuid) {
    if (HidGuid) *HidGuid = HidInterfaceClassGuid;
}

BOOLEAN HidD_GetAttributes(HANDLE Handle, PHIDD_ATTRIBUTES Attributes) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    if (!Attributes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    THidIdentity Id;
    DWORD Error = 0;
    if (!Hid->Device->GetAttributes(Id, Error)) {
        SetLastError(Error);
        return FALSE;
    }
    // Written as a result, so the caller need not fill it in beforehand.
    Attributes->Size = sizeof(HIDD_ATTRIBUTES);
    Attributes->VendorID = Id.VendorID;
    Attributes->ProductID = Id.ProductID;
    Attributes->VersionNumber = Id.VersionNumber;
    return TRUE;
}

BOOLEAN HidD_GetProductString(HANDLE H, PVOID Buffer, ULONG Length) {
    return GetHidString(H, THidString::Product, Buffer, Length);
}
BOOLEAN HidD_GetManufacturerString(HANDLE H, PVOID Buffer, ULONG Length) {
    return GetHidString(H, THidString::Manufacturer, Buffer, Length);
}
BOOLEAN HidD_GetSerialNumberString(HANDLE H, PVOID Buffer, ULONG Length) {
    return GetHidString(H, THidString::SerialNumber, Buffer, Length);
}

BOOLEAN HidD_GetPreparsedData(HANDLE Handle, PHIDP_PREPARSED_DATA* PreparsedData) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    if (!PreparsedData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    THidReportInfo Info;
    DWORD Error = 0;
    if (!Hid->Device->GetReportInfo(Info, Error)) {
        SetLastError(Error);
        return FALSE;
    }
    auto* Data = new THidPreparsedData{Info};
    auto& P = Preparsed();
    std::lock_guard<std::mutex> Guard(P.Lock);
    // Registered before the caller gets the pointer, so a later lookup of it succeeds.
    P.Live.insert(Data);
    *PreparsedData = Data;
    return TRUE;
}

BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA PreparsedData) {
    auto& P = Preparsed();
    std::lock_guard<std::mutex> Guard(P.Lock);
    // The erase is also the check: it returns 0 for a pointer not on record, and delete is then
    // not reached.
    if (!P.Live.erase(PreparsedData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    delete PreparsedData;
    return TRUE;
}

NTSTATUS HidP_GetCaps(PHIDP_PREPARSED_DATA PreparsedData, PHIDP_CAPS Caps) {
    THidReportInfo Info;
    {
        auto& P = Preparsed();
        std::lock_guard<std::mutex> Guard(P.Lock);
        if (!P.Live.count(PreparsedData) || !Caps) return HIDP_STATUS_INVALID_PREPARSED_DATA;
        // Copied under the lock, which HidD_FreePreparsedData holds while deleting, so the block
        // cannot vanish halfway.
        Info = PreparsedData->Info;
    }
    // Fields not set below, such as the counts of button and value caps, read as zero.
    std::memset(Caps, 0, sizeof(*Caps));
    Caps->Usage = Info.Usage;
    Caps->UsagePage = Info.UsagePage;
    Caps->InputReportByteLength = Info.InputReportByteLength;
    Caps->OutputReportByteLength = Info.OutputReportByteLength;
    Caps->FeatureReportByteLength = Info.FeatureReportByteLength;
    Caps->NumberLinkCollectionNodes = 1;
    return HIDP_STATUS_SUCCESS;
}

BOOLEAN HidD_SetNumInputBuffers(HANDLE Handle, ULONG NumberBuffers) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    // Both ends are allowed; a refused value leaves the device's setting as it was.
    if (NumberBuffers < 2 || NumberBuffers > 512) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Hid->Device->SetNumInputBuffers(NumberBuffers);
    return TRUE;
}

BOOLEAN HidD_GetNumInputBuffers(HANDLE Handle, PULONG NumberBuffers) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    if (!NumberBuffers) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *NumberBuffers = Hid->Device->GetNumInputBuffers();
    return TRUE;
}

BOOLEAN HidD_FlushQueue(HANDLE Handle) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    Hid->Device->FlushInput();
    return TRUE;
}

// A bad handle gives FALSE just as an empty queue does; only the last error tells them apart.
BOOLEAN HidInputWaiting(HANDLE Handle) {
    auto Hid = HidHandleOf(Handle);
    return Hid && Hid->Device->CanRead() && Hid->Device->HasInput() ? TRUE : FALSE;
}

// The device must set Error when it fails, or the caller would see FALSE with a last error of 0.
BOOLEAN HidD_GetFeature(HANDLE Handle, PVOID Buffer, ULONG Length) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    DWORD Error = 0;
    if (!Buffer || Length == 0)
        Error = ERROR_INVALID_USER_BUFFER;
    else if (Hid->Device->GetFeature(static_cast<BYTE*>(Buffer), Length, Error))
        return TRUE;
    SetLastError(Error);
    return FALSE;
}

BOOLEAN HidD_SetFeature(HANDLE Handle, PVOID Buffer, ULONG Length) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    DWORD Error = 0;
    if (!Buffer || Length == 0)
        Error = ERROR_INVALID_USER_BUFFER;
    else if (Hid->Device->SetFeature(static_cast<const BYTE*>(Buffer), Length, Error))
        return TRUE;
    SetLastError(Error);
    return FALSE;
}

// Goes through the device's ordinary Write, so the same rules on access and length apply. The call
// has no way to return Written.
BOOLEAN HidD_SetOutputReport(HANDLE Handle, PVOID Buffer, ULONG Length) {
    auto Hid = HidHandleOf(Handle);
    if (!Hid) return FALSE;
    DWORD Written = 0, Error = 0;
    if (!Buffer || Length == 0)
        Error = ERROR_INVALID_USER_BUFFER;
    else if (Hid->Device->Write(static_cast<const BYTE*>(Buffer), Length, Written, Error))
        return TRUE;
    SetLastError(Error);
    return FALSE;
}

namespace {
// The callers pass no arguments on, so even a bad handle is answered with ERROR_NOT_SUPPORTED.
BOOLEAN NotSupported() {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
} // namespace

BOOLEAN HidD_GetInputReport(HANDLE, PVOID, ULONG) {
    return NotSupported();
}
BOOLEAN HidD_GetConfiguration(HANDLE, PVOID, ULONG) {
    return NotSupported();
}
BOOLEAN HidD_SetConfiguration(HANDLE, PVOID, ULONG) {
    return NotSupported();
}
BOOLEAN HidD_GetPhysicalDescriptor(HANDLE, PVOID, ULONG) {
    return NotSupported();
}
BOOLEAN HidD_GetIndexedString(HANDLE, ULONG, PVOID, ULONG) {
    return NotSupported();
}

// Returns 6 whether or not it copied, so a null buffer can be used to ask for the size. No
// terminating zero is written.
ULONG HidD_Hello(char* Buffer, ULONG BufferLength) {
    static const char Text[] = "Hello\n";
    const ULONG Length = sizeof(Text) - 1;
    if (Buffer && BufferLength >= Length) std::memcpy(Buffer, Text, Length);
    return Length;
}

NTSTATUS HidP_NotImplemented() {
    return HIDP_STATUS_NOT_IMPLEMENTED;
}
