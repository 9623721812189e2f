// The detector link of the main window: the frame and read buffers, the
// counters, the running command with its busy rule, the write path and the
// data handlers of the claimed device. The main window owns one and routes
// its controller's OnDeviceData/OnDeviceDataError here; the status strip
// shows the counters through the indicator hooks.
//
// Read buffer (65,536 bytes): report k of the running command at 64k
// (1,024 slots); also the staging area of multi-slice messages.
//
// Recovery, beyond the busy rule: a download whose reply never completes is
// abandoned (with a log line) when the device is released or unplugged, when
// an upload starts, and once CommandTimeout has passed since its request.
//
// Reply (the reports of one reply come in a row): of its bytes only the
// item's record is fixed, from byte 11 of the first report on, in the upload
// layout; so byte 11 holds the selector of the item it answers. Bytes 0..10
// may hold anything. A running download takes a reply only when its first
// report names its selector there; any other report that comes while it
// waits (a late reply to a request given up on, with the reports after its
// first, or a reply to an upload) is dropped with a log line, so that it is
// never parsed as another item.
#pragma once

#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"
#include "platform/rtl/Object.h"

#include <array>
#include <functional>
#include <map>
#include <vector>

class TEventLog;
class TJvHidDevice;

// Longer than the slowest reply (a mode: seven reports, answered within
// 300 ms) with room for a busy machine; short enough that a lost reply does
// not stall a user for long.
constexpr Cardinal CommandTimeout = 2000;
constexpr int ReadBufferSize = 65536;
constexpr int ReadBufferSlots = ReadBufferSize / DetectorSliceSize;

class TDetectorLink : public TObject {
    K_CLASS(TDetectorLink, TObject)
public:
    using TParser = std::function<void()>;
    using TIndicator = std::function<void(const AnsiString& Caption)>;
    using TSoundPlayer = std::function<void(const AnsiString& Name)>;
    using TAbandonEvent = std::function<void(const AnsiString& Command, const AnsiString& Reason)>;

    // Log is the main window's event log (not owned).
    explicit TDetectorLink(TEventLog* Log);

    // --- state ---
    Byte* GetFrameBuffer() { return FFrame.data(); }
    Byte* GetReadBuffer() { return FReadBuffer.data(); }
    const Byte* GetReadBuffer() const { return FReadBuffer.data(); }
    Integer GetWriteCounter() const { return FWriteCounter; }
    void SetWriteCounter(Integer Value) { FWriteCounter = Value; }
    Integer GetReadCounter() const { return FReadCounter; }
    Integer GetExpectedReports() const { return FExpected; }
    void SetExpectedReports(Integer Value) { FExpected = Value; }
    Integer GetReceivedReports() const { return FReceived; }
    const AnsiString& GetRunningCommand() const { return FRunningCommand; }
    // Parsers end with this (empties the command name).
    void SetRunningCommand(const AnsiString& Value) { FRunningCommand = Value; }
    // Slices that did not reach the device whole (no device, a failed or
    // short write) since start.
    Integer GetFailedWrites() const { return FFailedWrites; }
    // Replies taken in whole by their parser since start (a reply refused
    // for a value out of range does not count).
    Integer GetRepliesTaken() const { return FRepliesTaken; }
    // Each download started takes the next serial (from 1). The serial of
    // the last download whose reply its parser took, and of the last one
    // abandoned with the reason it was.
    Integer GetCommandSerial() const { return FCommandSerial; }
    Integer GetTakenSerial() const { return FTakenSerial; }
    Integer GetAbandonedSerial() const { return FAbandonedSerial; }
    const AnsiString& GetAbandonReason() const { return FAbandonReason; }
    // Whether the reply of the download with this serial came after the
    // download had been given up (and was dropped).
    bool AnsweredLate(Integer Serial) const;
    // While a reply's parser runs.
    bool IsParsing() const { return FParsing; }
    TJvHidDevice* GetClaimedDevice() const { return FClaimedDevice; }
    void SetClaimedDevice(TJvHidDevice* Device) { FClaimedDevice = Device; }
    bool GetSoundOn() const { return FSoundOn; }
    void SetSoundOn(bool Value) { FSoundOn = Value; }

    // --- hooks of the window ---
    void SetParser(const AnsiString& Name, TParser Parser) { FParsers[Name] = std::move(Parser); }
    // ledWrite on and lblWriteC := Caption; ledRead and lblReadC likewise.
    void SetOnWriteIndicator(TIndicator Hook) { FOnWriteIndicator = std::move(Hook); }
    void SetOnReadIndicator(TIndicator Hook) { FOnReadIndicator = std::move(Hook); }
    // Plays a sound by name (the window's PlaySound); the link tests the switch.
    void SetSoundPlayer(TSoundPlayer Player) { FPlaySound = std::move(Player); }
    // Told after a download was abandoned (its command name and the reason).
    void SetOnAbandoned(TAbandonEvent Hook) { FOnAbandoned = std::move(Hook); }

    // --- write path ---
    void ClearBuffer();
    void ClearRBuff();
    // Writes one slice to the claimed device and logs it.
    void WriteToDevice(const Byte* Frame, Byte Sequence);
    // Starts a download: false when refused (busy; the click still plays).
    bool StartDownload(const TDetectorCommand& Command, Byte Selector);
    // Starts an upload with its whole payload: one slice up to 58 bytes, five
    // slices for the longer messages. Payloads longer than the staging area
    // are refused (false).
    bool StartUpload(const TDetectorCommand& Command, const std::vector<Byte>& Payload);

    // --- read path (GUI thread) ---
    void USBDeviceData(TJvHidDevice* HidDev, Byte ReportID, const void* Data, Word Size);
    void USBDeviceDataError(TJvHidDevice* HidDev, Cardinal Error);

    // --- recovery ---
    // Abandons a running download with a log line naming Reason.
    void AbandonCommand(const AnsiString& Reason);
    // Abandons a download older than CommandTimeout (the window's timer
    // calls it; every download start does too).
    void CheckCommandTimeout();
    // The claimed device was released or unplugged.
    void DeviceReleased();

private:
    void Click();
    void WriteOneSlice(const Byte* Payload, Integer Length);
    void Dispatch();
    // Whether a report is stored for the running command; logs a report
    // dropped as a reply to no running request.
    bool TakeReport(const Byte* Bytes, Word Size);
    void LogDropped(const Byte* Bytes, Word Size, const AnsiString& Waiting);

    TEventLog* FLog;
    std::array<Byte, DetectorSliceSize> FFrame{};
    std::vector<Byte> FReadBuffer;
    Integer FWriteCounter = 0;
    Integer FReadCounter = 0;
    Integer FFailedWrites = 0;
    Integer FRepliesTaken = 0;
    Integer FCommandSerial = 0;
    Integer FTakenSerial = 0;
    Integer FAbandonedSerial = 0;
    AnsiString FAbandonReason;
    bool FParsing = false;
    Integer FExpected = 0;
    Integer FReceived = 0;
    AnsiString FRunningCommand;
    Cardinal FCommandStart = 0;
    // The download a reply must answer; Selector -1 when none runs.
    struct TRequestId {
        Integer Selector = -1;
        Integer Serial = 0;
        Integer Reports = 0;
        AnsiString Command;
        bool AnsweredLate = false;
    };
    TRequestId FDownload;
    // The download given up on that a reply naming Selector answers, or none.
    TRequestId* AbandonedWith(Integer Selector);
    // Downloads given up on lately, to know their replies when they come.
    std::vector<TRequestId> FAbandoned;
    std::vector<Integer> FLateSerials;
    // Reports still to come after the first of a late reply; they go with it.
    Integer FLateRest = 0;
    TJvHidDevice* FClaimedDevice = nullptr;
    bool FSoundOn = true;
    std::map<AnsiString, TParser> FParsers;
    TIndicator FOnWriteIndicator, FOnReadIndicator;
    TSoundPlayer FPlaySound;
    TAbandonEvent FOnAbandoned;
};

// Two upper-case hexadecimal digits.
AnsiString HexByte(Byte Value);
