/*
 * Simulates HID devices in memory behind the same backend interface that the program's device
 * calls use. A process-wide hub lists the plugged devices; the backend enumerates that list and
 * opens a device by path, which yields a handle object with its own input queue. Input reports and
 * read failures sent to a device are copied into the queue of each readable handle and wake its
 * waiters, while written reports are recorded in the device and passed to its write handler. The
 * hub, each device and each queue have their own lock. The hub's lock may be held while a device's
 * is taken, so code holding a device's lock must not take the hub's.
 */
#include "platform/os/VirtualHid.h"

#include "platform/os/WinError.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<int> NextSerial{1};
std::atomic<DWORD> NextDevInst{0x1000};

struct TVirtualHub {
    std::mutex Lock;
    std::vector<std::shared_ptr<TVirtualHidDevice>> Plugged;
};

TVirtualHub& Hub() {
    // Allocated once and never deleted, so the hub still works for code that runs during static
    // destruction at exit.
    static TVirtualHub* Instance = new TVirtualHub();
    return *Instance;
}

} // namespace

// One open handle of a virtual device. It holds the device strongly while the device refers back
// weakly, so the two do not keep each other alive, and an unplugged device lasts as long as a
// handle to it.
class TVirtualOpenDevice : public THidOpenDevice {
public:
    TVirtualOpenDevice(std::shared_ptr<TVirtualHidDevice> ADevice, DWORD AAccess)
        : Device(std::move(ADevice)), Access(AAccess) {}

    // One outcome for a read: a report with Error 0, or an error with an empty report.
    struct TEntry {
        TVirtualHidDevice::TReport Report;
        DWORD Error = 0;
    };

    bool GetAttributes(THidIdentity& Identity, DWORD& Error) override {
        std::lock_guard<std::mutex> Guard(Device->FLock);
        if (Device->FIdentifyError) {
            Error = Device->FIdentifyError;
            return false;
        }
        Identity = Device->FSetup.Identity;
        return true;
    }

    bool GetString(THidString Kind, WideString& Text, DWORD& Error) override {
        // Read without the lock, because the setup is const from construction on.
        const auto& S = Device->FSetup;
        Text = Kind == THidString::Product        ? S.Product
               : Kind == THidString::Manufacturer ? S.Manufacturer
                                                  : S.SerialNumber;
        if (Text.empty()) Error = ERROR_GEN_FAILURE;
        return !Text.empty();
    }

    bool GetReportInfo(THidReportInfo& Info, DWORD&) override {
        const auto& S = Device->FSetup;
        Info.UsagePage = S.UsagePage;
        Info.Usage = S.Usage;
        Info.InputReportByteLength = S.InputReportByteLength;
        Info.OutputReportByteLength = S.OutputReportByteLength;
        Info.FeatureReportByteLength = S.FeatureReportByteLength;
        Info.UsesReportIds = S.UsesReportIds;
        return true;
    }

    // The checks run in a fixed order and the first that applies sets the error, so an injected
    // write error shows only for a write that would otherwise succeed. Error must be 0 on entry,
    // since a non-zero value is taken as a failure.
    bool Write(const BYTE* Data, DWORD Size, DWORD& Written, DWORD& Error) override {
        const auto& S = Device->FSetup;
        TVirtualHidDevice::TWriteHandler Handler;
        TVirtualHidDevice::TReport Report;
        {
            std::lock_guard<std::mutex> Guard(Device->FLock);
            if (!CanWrite())
                Error = ERROR_ACCESS_DENIED;
            else if (IsClosed())
                Error = ERROR_INVALID_HANDLE;
            else if (!Device->FPlugged)
                Error = ERROR_DEVICE_NOT_CONNECTED;
            else if (S.OutputReportByteLength == 0)
                Error = ERROR_INVALID_FUNCTION;
            else if (Size < S.OutputReportByteLength)
                Error = ERROR_INVALID_USER_BUFFER;
            else if (!S.UsesReportIds && Data[0] != 0)
                Error = ERROR_INVALID_PARAMETER;
            else if (Device->FWriteError)
                Error = Device->FWriteError;
            if (Error) return false;
            // Just one report's length is taken: with a length of 65, a 100-byte buffer still
            // records and reports 65 bytes.
            Report.assign(Data, Data + S.OutputReportByteLength);
            Device->FWritten.push_back(Report);
            Handler = Device->FOnWrite;
        }
        Written = S.OutputReportByteLength;
        // Called from a copy and after the lock is released, because a handler that answers with
        // SendInputReport takes the same non-recursive lock and would deadlock.
        if (Handler) Handler(Report);
        return true;
    }

    bool GetFeature(BYTE* Data, DWORD Size, DWORD& Error) override {
        std::lock_guard<std::mutex> Guard(Device->FLock);
        auto It = Device->FFeatures.find(Data[0]);
        if (!Device->FPlugged || It == Device->FFeatures.end()) {
            Error = Device->FPlugged ? ERROR_GEN_FAILURE : ERROR_DEVICE_NOT_CONNECTED;
            return false;
        }
        // The report ID in Data[0] has already been used for the lookup, so the buffer can be
        // cleared here. A 5-byte stored report read into 8 bytes leaves the last 3 zero; a longer
        // one is cut to Size.
        std::memset(Data, 0, Size);
        std::memcpy(Data, It->second.data(), std::min<std::size_t>(Size, It->second.size()));
        return true;
    }

    bool SetFeature(const BYTE* Data, DWORD Size, DWORD& Error) override {
        std::lock_guard<std::mutex> Guard(Device->FLock);
        if (!Device->FPlugged) {
            Error = ERROR_DEVICE_NOT_CONNECTED;
            return false;
        }
        // Only recorded for TakeFeatureWrites; GetFeature goes on answering with what
        // SetFeatureReport stored.
        Device->FFeatureWrites.emplace_back(Data, Data + Size);
        return true;
    }

    void FlushInput() override {
        std::lock_guard<std::mutex> Guard(FQueueLock);
        FQueue.clear();
    }

    bool HasInput() override {
        std::lock_guard<std::mutex> Guard(FQueueLock);
        return !IsClosed() && !FQueue.empty();
    }

    // While the device is unplugged its own error is returned and the queued ones stay in place.
    // Otherwise each call uses up one queued error, and 0 lets the read start.
    DWORD TakeStartError() override {
        std::lock_guard<std::mutex> Guard(Device->FLock);
        if (!Device->FPlugged) return Device->FUnpluggedReadError;
        if (Device->FReadErrors.empty()) return 0;
        DWORD Error = Device->FReadErrors.front();
        Device->FReadErrors.pop_front();
        return Error;
    }

    bool CanRead() const override { return (Access & GENERIC_READ) != 0; }
    bool CanWrite() const override { return (Access & GENERIC_WRITE) != 0; }

    // True means the read is finished, with data or with an error; false means it must go on
    // waiting. A closed handle comes first, then queued entries, then the unplugged state, so
    // reports that arrived before an unplug are still delivered.
    bool TryComplete(BYTE* Buffer, DWORD Size, DWORD& Bytes, DWORD& Error) override {
        {
            std::lock_guard<std::mutex> Guard(FQueueLock);
            if (IsClosed()) {
                Error = ERROR_OPERATION_ABORTED;
                return true;
            }
            if (!FQueue.empty()) {
                TEntry Entry = std::move(FQueue.front());
                FQueue.pop_front();
                Error = Entry.Error;
                Bytes = static_cast<DWORD>(std::min<std::size_t>(Size, Entry.Report.size()));
                if (Bytes) std::memcpy(Buffer, Entry.Report.data(), Bytes);
                return true;
            }
        }
        // Checked after the queue lock is released, so the queue's lock and the device's are not
        // held together here.
        if (!Device->IsPlugged()) {
            Error = ERROR_DEVICE_NOT_CONNECTED;
            return true;
        }
        return false;
    }

    void Push(TEntry Entry) {
        {
            std::lock_guard<std::mutex> Guard(FQueueLock);
            // The queue keeps the newest reports, as a driver's ring does.
            while (!FQueue.empty() && FQueue.size() >= GetNumInputBuffers())
                FQueue.pop_front();
            FQueue.push_back(std::move(Entry));
        }
        // Done outside the queue lock, so a woken reader can take that lock at once.
        WakeWaiters();
    }

    // Wakes the waiters without queuing anything, so that they call TryComplete again and notice a
    // changed device state.
    void Kick() { WakeWaiters(); }

    std::shared_ptr<TVirtualHidDevice> Device;
    DWORD Access;

private:
    std::mutex FQueueLock;
    std::deque<TEntry> FQueue;
};

class TVirtualHidBackend : public THidBackend {
public:
    bool IsAvailable() const override { return true; }

    std::vector<THidInterface> Enumerate() override {
        std::vector<THidInterface> Result;
        auto& H = Hub();
        std::lock_guard<std::mutex> Guard(H.Lock);
        for (auto& Device : H.Plugged)
            Result.push_back({Device->GetDevicePath(), Device->GetDevInst()});
        return Result;
    }

    std::shared_ptr<THidOpenDevice> Open(const AnsiString& Path, DWORD Access, DWORD& Error) override {
        std::shared_ptr<TVirtualHidDevice> Found;
        {
            auto& H = Hub();
            std::lock_guard<std::mutex> Guard(H.Lock);
            // The hub is locked only for the search; Found keeps the device alive after that even
            // if it is unplugged meanwhile.
            for (auto& Device : H.Plugged)
                if (Device->GetDevicePath() == Path) Found = Device;
        }
        if (!Found) {
            Error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        std::lock_guard<std::mutex> Guard(Found->FLock);
        if (Found->FOpenError) {
            Error = Found->FOpenError;
            return nullptr;
        }
        // An open with neither read nor write access skips this error, but not FOpenError above.
        if ((Access & (GENERIC_READ | GENERIC_WRITE)) && Found->FReadWriteOpenError) {
            Error = Found->FReadWriteOpenError;
            return nullptr;
        }
        auto Handle = std::make_shared<TVirtualOpenDevice>(Found, Access);
        Found->FHandles.push_back(Handle);
        return Handle;
    }
};

TVirtualHidDevice::TVirtualHidDevice(const TVirtualHidSetup& Setup) : FSetup(Setup), FSerial(NextSerial++) {}

TVirtualHidDevice::~TVirtualHidDevice() = default;

// The constructor is private, which rules out make_shared. Plug and Unplug call shared_from_this,
// so a device must be owned by a shared_ptr.
std::shared_ptr<TVirtualHidDevice> TVirtualHidDevice::Create(const TVirtualHidSetup& Setup) {
    return std::shared_ptr<TVirtualHidDevice>(new TVirtualHidDevice(Setup));
}

// A second call while plugged does nothing and reports no change. The device's lock is released
// before the hub's is taken, because Enumerate takes them in the opposite order.
void TVirtualHidDevice::Plug() {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FPlugged) return;
        FPlugged = true;
        FDevInst = NextDevInst++;
    }
    {
        auto& H = Hub();
        std::lock_guard<std::mutex> Guard(H.Lock);
        H.Plugged.push_back(shared_from_this());
    }
    NotifyHidDeviceChange();
}

void TVirtualHidDevice::Unplug() {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (!FPlugged) return;
        FPlugged = false;
    }
    std::shared_ptr<TVirtualHidDevice> Self = shared_from_this(); // outlives the hub's reference
    {
        auto& H = Hub();
        std::lock_guard<std::mutex> Guard(H.Lock);
        H.Plugged.erase(std::remove(H.Plugged.begin(), H.Plugged.end(), Self), H.Plugged.end());
    }
    // FPlugged is already false here, so each woken read finds the device gone and ends with an
    // error.
    for (auto& Handle : LiveHandles())
        Handle->Kick();
    NotifyHidDeviceChange();
}

bool TVirtualHidDevice::IsPlugged() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FPlugged;
}

// Built from const fields only, so it needs no lock and can be called under the hub's. The serial
// belongs to the object, so the path stays the same over a re-plug while the instance handle
// changes.
AnsiString TVirtualHidDevice::GetDevicePath() const {
    return Format("\\\\?\\hid#vid_%.4x&pid_%.4x#virtual&%d#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                  {static_cast<Integer>(FSetup.Identity.VendorID),
                   static_cast<Integer>(FSetup.Identity.ProductID), FSerial});
}

DWORD TVirtualHidDevice::GetDevInst() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FDevInst;
}

std::vector<TVirtualHidDevice::TReport> TVirtualHidDevice::TakeWrittenReports() {
    std::lock_guard<std::mutex> Guard(FLock);
    std::vector<TReport> Result;
    // Swapping empties the list in the same locked step, so a report written meanwhile is neither
    // lost nor returned twice.
    Result.swap(FWritten);
    return Result;
}

std::size_t TVirtualHidDevice::GetWrittenCount() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FWritten.size();
}

void TVirtualHidDevice::SetOnWrite(TWriteHandler Handler) {
    std::lock_guard<std::mutex> Guard(FLock);
    FOnWrite = std::move(Handler);
}

void TVirtualHidDevice::SendInputReport(const void* Data, std::size_t Size, BYTE ReportId) {
    // With a length of 65, 10 data bytes fill bytes 1 to 10 and leave 54 zeros, and 70 data bytes
    // are cut to 64. A length of 0 in the setup makes the report fit the data instead.
    TReport Report(FSetup.InputReportByteLength ? FSetup.InputReportByteLength : Size + 1, 0);
    Report[0] = ReportId;
    if (Data) std::memcpy(Report.data() + 1, Data, std::min(Size, Report.size() - 1));
    for (auto& Handle : LiveHandles())
        if (Handle->CanRead()) Handle->Push({Report, 0});
}

void TVirtualHidDevice::SendShortInputReport(const void* Data, std::size_t Size, BYTE ReportId) {
    TReport Report(Size + 1, 0);
    Report[0] = ReportId;
    if (Data) std::memcpy(Report.data() + 1, Data, Size);
    for (auto& Handle : LiveHandles())
        if (Handle->CanRead()) Handle->Push({Report, 0});
}

void TVirtualHidDevice::QueueReadError(DWORD Error) {
    std::lock_guard<std::mutex> Guard(FLock);
    FReadErrors.push_back(Error);
}

// The error joins the back of each queue: reports already waiting are read first, and a handle
// with no read pending keeps the error for a later one.
void TVirtualHidDevice::FailPendingReads(DWORD Error) {
    for (auto& Handle : LiveHandles())
        if (Handle->CanRead()) Handle->Push({{}, Error});
}

void TVirtualHidDevice::SetWriteError(DWORD Error) {
    std::lock_guard<std::mutex> Guard(FLock);
    FWriteError = Error;
}

void TVirtualHidDevice::SetUnpluggedReadError(DWORD Error) {
    std::lock_guard<std::mutex> Guard(FLock);
    FUnpluggedReadError = Error;
}

void TVirtualHidDevice::SetOpenError(DWORD Error) {
    std::lock_guard<std::mutex> Guard(FLock);
    FOpenError = Error;
}

void TVirtualHidDevice::SetReadWriteOpenError(DWORD Error) {
    std::lock_guard<std::mutex> Guard(FLock);
    FReadWriteOpenError = Error;
}

void TVirtualHidDevice::SetIdentifyError(DWORD Error) {
    std::lock_guard<std::mutex> Guard(FLock);
    FIdentifyError = Error;
}

void TVirtualHidDevice::SetFeatureReport(const TReport& Report) {
    // Byte 0 is the key of the map, so an empty report has nothing to be stored under.
    if (Report.empty()) return;
    std::lock_guard<std::mutex> Guard(FLock);
    FFeatures[Report[0]] = Report;
}

std::vector<TVirtualHidDevice::TReport> TVirtualHidDevice::TakeFeatureWrites() {
    std::lock_guard<std::mutex> Guard(FLock);
    std::vector<TReport> Result;
    Result.swap(FFeatureWrites);
    return Result;
}

int TVirtualHidDevice::GetOpenHandleCount() const {
    std::lock_guard<std::mutex> Guard(FLock);
    int Count = 0;
    for (auto& W : FHandles)
        if (auto Live = W.lock(); Live && !Live->IsClosed()) ++Count;
    return Count;
}

// Returns strong references so that callers can push to the handles after the device's lock is
// released. Entries whose handle is gone are removed on the way; a closed handle that is still
// referenced stays in the result.
std::vector<std::shared_ptr<TVirtualOpenDevice>> TVirtualHidDevice::LiveHandles() {
    std::lock_guard<std::mutex> Guard(FLock);
    std::vector<std::shared_ptr<TVirtualOpenDevice>> Result;
    for (auto It = FHandles.begin(); It != FHandles.end();) {
        if (auto Live = It->lock()) {
            Result.push_back(Live);
            ++It;
        } else {
            It = FHandles.erase(It);
        }
    }
    return Result;
}

void UseVirtualHidBackend() {
    SetHidBackend(std::make_unique<TVirtualHidBackend>());
}

void UnplugAllVirtualHidDevices() {
    std::vector<std::shared_ptr<TVirtualHidDevice>> Devices;
    {
        auto& H = Hub();
        std::lock_guard<std::mutex> Guard(H.Lock);
        // Works on a copy, because Unplug takes the hub's lock itself and erases from the list
        // that would be iterated.
        Devices = H.Plugged;
    }
    for (auto& Device : Devices)
        Device->Unplug();
}
