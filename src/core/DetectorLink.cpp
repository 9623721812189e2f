#include "core/DetectorLink.h"

#include "core/EventLog.h"
#include "core/Sounds.h"
#include "core/hid/HidController.h"
#include "platform/os/FileIo.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"
#include "platform/os/WinError.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Ticks.h"

#include <algorithm>
#include <cstring>

AnsiString HexByte(Byte Value) {
    static const char Digits[] = "0123456789ABCDEF";
    return AnsiString{Digits[Value >> 4], Digits[Value & 15]};
}

TDetectorLink::TDetectorLink(TEventLog* Log) : FLog(Log), FReadBuffer(ReadBufferSize, 0) {
    FPlaySound = [](const AnsiString& Name) { PlayWaveResource(Name); };
}

void TDetectorLink::ClearBuffer() {
    FFrame.fill(0);
}

void TDetectorLink::ClearRBuff() {
    std::fill(FReadBuffer.begin(), FReadBuffer.end(), 0);
    FExpected = 0;
    FReceived = 0;
}

void TDetectorLink::Click() {
    if (FSoundOn && FPlaySound) FPlaySound(SoundClick);
}

void TDetectorLink::WriteToDevice(const Byte* Frame, Byte Sequence) {
    if (FOnWriteIndicator) FOnWriteIndicator(Format("%d ", {FWriteCounter}));
    if (FClaimedDevice == nullptr) {
        ++FFailedWrites;
        return;
    }
    Byte Report[DetectorReportBufferSize];
    const Integer N = BuildOutputReport(Frame, FClaimedDevice->GetCaps().OutputReportByteLength, Report,
                                        DetectorReportBufferSize);
    AnsiString Hex = "W" + HexByte(Sequence) + "  ";
    DWORD Written = 0;
    // A device whose report does not fit the buffer is refused: logged like
    // a failed write.
    if (N == 0 || !FClaimedDevice->WriteReport(Report, static_cast<DWORD>(N), Written)) Written = 0;
    if (Written > static_cast<DWORD>(N)) Written = static_cast<DWORD>(N);
    if (N == 0 || Written < static_cast<DWORD>(N)) ++FFailedWrites;
    for (DWORD I = 1; I < Written; ++I)
        Hex += HexByte(Report[I]) + " ";
    if (FLog != nullptr) {
        FLog->LogEvent(" BYTES WRITTEN");
        FLog->LogLine(Hex);
    }
    ++FWriteCounter;
}

bool TDetectorLink::StartDownload(const TDetectorCommand& Command, Byte Selector) {
    Click();
    CheckCommandTimeout();
    if (!FRunningCommand.empty()) return false;
    FRunningCommand = Command.Name;
    ++FCommandSerial;
    FCommandStart = GetTickCount();
    ClearBuffer();
    ClearRBuff();
    FExpected = Command.ExpectedReports;
    if (FLog != nullptr) FLog->LogEvent(Command.LogText);
    PutFrameHeader(FFrame.data(), static_cast<Byte>(FWriteCounter & 0xFF), 2);
    FFrame[6] = Selector;
    FFrame[7] = 0;
    const Integer Stored = StoredDownloadCheck(Selector);
    FFrame[2] = Stored >= 0 ? static_cast<Byte>(Stored) : DownloadCheckByte(Selector);
    FDownload = {Selector, FCommandSerial, Command.ExpectedReports, Command.Name};
    WriteToDevice(FFrame.data(), FFrame[1]);
    return true;
}

void TDetectorLink::WriteOneSlice(const Byte* Payload, Integer Length) {
    ClearBuffer();
    ClearRBuff();
    PutFrameHeader(FFrame.data(), static_cast<Byte>(FWriteCounter & 0xFF), Length);
    std::memcpy(FFrame.data() + 6, Payload, Length);
    const AnsiString Text(reinterpret_cast<const char*>(FFrame.data() + 6), Length + 1);
    FFrame[2] = FrameCheckByte(Text, Length);
    WriteToDevice(FFrame.data(), FFrame[1]);
}

bool TDetectorLink::StartUpload(const TDetectorCommand& Command, const std::vector<Byte>& Payload) {
    const Integer Length = static_cast<Integer>(Payload.size());
    if (Length > DetectorStagedSize - 6) return false;
    Click();
    if (FLog != nullptr) FLog->LogEvent(Command.LogText);
    // The upload reuses the read buffer: a download still waiting there
    // would otherwise complete against the upload's replies.
    if (!FRunningCommand.empty()) AbandonCommand("upload started");
    if (Length <= DetectorMaxOnePayload) {
        if (&Command == &CmdUploadPreferences)
            ++FWriteCounter; // the preferences upload skips one sequence number
        WriteOneSlice(Payload.data(), Length);
        FExpected = Command.ExpectedReports;
        return true;
    }
    ClearRBuff();
    Byte* Staged = FReadBuffer.data();
    PutFrameHeader(Staged, static_cast<Byte>(FWriteCounter & 0xFF), Length);
    std::memcpy(Staged + 6, Payload.data(), Length);
    const AnsiString Text(reinterpret_cast<const char*>(Staged + 6), Length + 1);
    Staged[2] = FrameCheckByte(Text, Length);
    FExpected = 5;
    for (int K = 0; K < 5; ++K) {
        ClearBuffer();
        std::memcpy(FFrame.data(), Staged + DetectorSliceSize * K, DetectorSliceSize);
        WriteToDevice(FFrame.data(), FFrame[1]);
    }
    return true;
}

void TDetectorLink::USBDeviceData(TJvHidDevice*, Byte ReportID, const void* Data, Word Size) {
    // A reply that comes once its download's time is up is a late one: the
    // download is given up first, so the reply cannot complete it.
    CheckCommandTimeout();
    if (FOnReadIndicator) FOnReadIndicator(Format("%d ", {FReadCounter}));
    AnsiString Hex = "R" + HexByte(ReportID) + "  ";
    const Byte* Bytes = static_cast<const Byte*>(Data);
    for (Word I = 0; Bytes != nullptr && I < Size; ++I)
        Hex += HexByte(Bytes[I]) + " ";
    if (FLog != nullptr) {
        FLog->LogEvent(" BYTES READ");
        FLog->LogLine(Hex);
    }
    ++FReadCounter;
    if (!TakeReport(Bytes, Size)) return;
    const std::size_t Offset =
        static_cast<std::size_t>(DetectorSliceSize) * static_cast<std::size_t>(FReceived);
    const bool Fits = Bytes != nullptr && FReceived < ReadBufferSlots && Offset + Size <= FReadBuffer.size();
    if (!Fits) {
        if (FLog != nullptr) FLog->LogEvent(" READ BUFFER FULL: report dropped");
        return;
    }
    std::copy(Bytes, Bytes + Size, FReadBuffer.begin() + static_cast<std::ptrdiff_t>(Offset));
    ++FReceived;
    if (FReceived == FExpected) Dispatch();
}

namespace {

// More than the parts of the longest batch (19), whose message tells which
// of them were answered late.
constexpr std::size_t RememberedRequests = 32;
// The first record byte of a reply: the selector of the item it answers.
constexpr Word ReplySelectorOffset = 11;

Integer ReplySelector(const Byte* Bytes, Word Size) {
    return Bytes != nullptr && Size > ReplySelectorOffset ? Bytes[ReplySelectorOffset] : -1;
}

} // namespace

bool TDetectorLink::TakeReport(const Byte* Bytes, Word Size) {
    const bool Idle = FRunningCommand.empty();
    if (!Idle && FReceived > 0) return true;
    // The reports after a late reply's first go with it, whatever their byte
    // 11 holds: the running selector there is only part of that reply's record.
    if (FLateRest > 0) {
        --FLateRest;
        return Idle;
    }
    const Integer Selector = ReplySelector(Bytes, Size);
    // A late reply to a download given up for the same item names the same
    // selector and no fixed byte tells it from the running one's: it holds
    // that item, a few seconds older. The time limit keeps older ones out.
    if (!Idle && Selector == FDownload.Selector) return true;
    const AnsiString Waiting = Idle ? AnsiString()
                                    : "; " + FRunningCommand + " waits for selector " +
                                          HexByte(static_cast<Byte>(FDownload.Selector));
    if (TRequestId* Late = Selector >= 0 ? AbandonedWith(Selector) : nullptr) {
        if (FLog != nullptr)
            FLog->LogEvent(" REPLY NOT TAKEN> late reply to " + Late->Command + " (selector " +
                           HexByte(static_cast<Byte>(Selector)) + ")" + Waiting);
        if (std::find(FLateSerials.begin(), FLateSerials.end(), Late->Serial) == FLateSerials.end())
            FLateSerials.push_back(Late->Serial);
        if (FLateSerials.size() > RememberedRequests) FLateSerials.erase(FLateSerials.begin());
        FLateRest = Late->Reports - 1;
        return Idle;
    }
    // Nothing waits for a reply: the report is kept as it always was (nothing
    // parses it); one that no request waits for is told.
    if (Idle) {
        if (FReceived >= FExpected) LogDropped(Bytes, Size, Waiting);
        return true;
    }
    LogDropped(Bytes, Size, Waiting);
    return false;
}

TDetectorLink::TRequestId* TDetectorLink::AbandonedWith(Integer Selector) {
    // Replies come in the order they were asked for: the oldest download not
    // yet answered is the one. Each is answered once, so that a reply that
    // only names an item given up on long ago does not take the reports
    // after it along.
    for (TRequestId& R : FAbandoned)
        if (R.Selector == Selector && !R.AnsweredLate) {
            R.AnsweredLate = true;
            return &R;
        }
    return nullptr;
}

void TDetectorLink::LogDropped(const Byte* Bytes, Word Size, const AnsiString& Waiting) {
    const Integer Selector = ReplySelector(Bytes, Size);
    const AnsiString What =
        Selector < 0 ? AnsiString("a report that starts no reply")
                     : "selector " + HexByte(static_cast<Byte>(Selector)) + " answers no running request";
    if (FLog != nullptr) FLog->LogEvent(" REPLY NOT TAKEN> " + What + Waiting);
}

bool TDetectorLink::AnsweredLate(Integer Serial) const {
    return std::find(FLateSerials.begin(), FLateSerials.end(), Serial) != FLateSerials.end();
}

void TDetectorLink::Dispatch() {
    for (const char* Name : ParserNames) {
        if (FRunningCommand != Name) continue;
        auto It = FParsers.find(Name);
        try {
            if (It != FParsers.end() && It->second) {
                FParsing = true;
                ScopeGuard Parsed([this] { FParsing = false; });
                It->second();
                ++FRepliesTaken;
                FTakenSerial = FCommandSerial;
            } else {
                FRunningCommand.clear();
            }
        } catch (const Exception& E) {
            // A reply value out of range: the reader must live on, and the
            // command must not stay busy for the rest of the run.
            if (FLog != nullptr) FLog->LogEvent(" REPLY ERROR: " + E.GetMessage());
            AbandonCommand("reply not accepted");
        }
    }
}

namespace {

// An unplugged device fails its reads before the scan marks it unplugged:
// "not connected" at once, or a handle or path that is gone. Those are the
// disconnect, which the unplug logs as such, not read errors. A path that
// still opens means the device is there and the error is a real one.
bool DeviceHasLeft(TJvHidDevice* HidDev, Cardinal Error) {
    if (HidDev != nullptr && !HidDev->GetPluggedIn()) return true;
    switch (Error) {
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        return true;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_READY:
    case ERROR_OPERATION_ABORTED:
        break;
    default:
        return false;
    }
    if (HidDev == nullptr || HidDev->GetPnPInfo() == nullptr) return false;
    const HANDLE Probe = CreateFileA(HidDev->GetPnPInfo()->GetDevicePath().c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (Probe == INVALID_HANDLE_VALUE) return true;
    CloseHandle(Probe);
    return false;
}

} // namespace

void TDetectorLink::USBDeviceDataError(TJvHidDevice* HidDev, Cardinal Error) {
    if (DeviceHasLeft(HidDev, Error)) return;
    if (FLog != nullptr) FLog->LogEvent(" READ ERROR: " + SysErrorMessage(static_cast<Integer>(Error)));
}

void TDetectorLink::AbandonCommand(const AnsiString& Reason) {
    if (FRunningCommand.empty()) return;
    if (FLog != nullptr) FLog->LogEvent(" COMMAND ABANDONED> " + FRunningCommand + " (" + Reason + ")");
    const AnsiString Command = FRunningCommand;
    FRunningCommand.clear();
    FAbandoned.push_back(FDownload);
    if (FAbandoned.size() > RememberedRequests) FAbandoned.erase(FAbandoned.begin());
    FDownload = TRequestId();
    FAbandonedSerial = FCommandSerial;
    FAbandonReason = Reason;
    if (FOnAbandoned) FOnAbandoned(Command, Reason);
}

void TDetectorLink::CheckCommandTimeout() {
    if (!FRunningCommand.empty() && static_cast<Cardinal>(GetTickCount() - FCommandStart) >= CommandTimeout)
        AbandonCommand("no complete reply");
}

void TDetectorLink::DeviceReleased() {
    AbandonCommand("device gone");
    FClaimedDevice = nullptr;
}
