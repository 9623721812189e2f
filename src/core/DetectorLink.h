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
// Whose report it is. The detector answers its requests in the order they
// were written, each with a fixed number of 64-byte reports (a download the
// count its command expects, an upload 1 or 5 back). Every report belongs
// to the oldest request written that is still owed reports, downloads and
// uploads alike, until its reports are all in or ReplyGrace has passed
// since it was written; only then does the next one own reports. So a
// download is written only when no earlier request is still owed reports
// (until then it waits, busy, and StartDownload has accepted it), and once
// the link has been quiet for ReplyQuiet after a report that no running
// download took (the rest of a late reply, an upload's reports, one that
// nobody was owed), so that more of them still on the way are not its.
// A running download takes the reports it owns into the read buffer; those
// of a download given up on, and of uploads, are logged and dropped.
//
// Only the reply's record is fixed, from byte 11 of its first report on, in
// the upload layout; so byte 11 of a reply's first report holds the selector
// of the item it answers. A report that would be the first of a download's
// reply but does not name its selector there is nobody's: something the
// detector sent out of step (a reply delivered twice, a report nobody asked
// for), whose further reports could not be told from the reply. The
// download can then not be told apart: it is given up ("reply not told
// apart") and its own reply, when it comes, is counted and dropped. A report
// shorter than the device's input report is never stored: the download it
// belongs to is given up ("reply cut short").
//
// A detector that sends fewer reports back after an upload than it is owed
// leaves the upload owed until ReplyGrace has passed: a download asked for
// meanwhile is written after that, so that every report before its request
// is the upload's and none after it is.
#pragma once

#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"
#include "platform/rtl/Object.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <vector>

class TEventLog;
class TJvHidDevice;

// Longer than the slowest reply (a mode: seven reports, answered within
// 300 ms) with room for a busy machine; short enough that a lost reply does
// not stall a user for long.
constexpr Cardinal CommandTimeout = 2000;
// How long a request owns the reports that come after it, its reply's or
// acknowledgement's, counted from its write: well past CommandTimeout, so
// that a reply that comes late is still known as the one it is.
constexpr Cardinal ReplyGrace = 2 * CommandTimeout;
// The reports of one reply follow each other within a few milliseconds.
constexpr Cardinal ReplyQuiet = 50;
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
    // download had been given up for want of a reply in time (and was
    // dropped).
    bool AnsweredLate(Integer Serial) const;
    // While the running download waits to be written (an earlier request is
    // still owed reports, or reports nobody took came just now).
    bool IsRequestHeld() const { return FHeld; }
    // Requests written whose reports are not all in yet (and whose
    // ReplyGrace has not run out).
    Integer GetOwedRequests() const { return static_cast<Integer>(FOwed.size()); }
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
    // Its request is written at once, or held until the detector owes no
    // earlier request anything (IsRequestHeld).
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
    // Abandons a download older than CommandTimeout, lets requests whose
    // ReplyGrace has run out go, and writes a held download once it may go
    // (the window's timer calls it; every download start does too).
    void CheckCommandTimeout();
    // The claimed device was released or unplugged.
    void DeviceReleased();

private:
    // A request written to the detector that is still owed reports.
    struct TOwed {
        bool Download = false;
        AnsiString Command; // the download's command name
        Integer Selector = -1;
        Integer Serial = 0;   // the download's serial
        Integer Reports = 0;  // owed in all
        Integer Got = 0;      // counted so far
        Cardinal Written = 0; // tick of the write
        // The running download's: its reports go into the read buffer.
        bool Running = false;
        // Given up on for want of a reply in time: what comes is late.
        bool TimedOut = false;
        // The log has told that its reports come after it was given up.
        bool Told = false;
    };

    void Click();
    void WriteOneSlice(const Byte* Payload, Integer Length);
    // Builds and writes the running download's request; from then on the
    // detector owes its reply.
    void WriteDownload();
    bool MayWriteHeld() const;
    // Gives the running download up once CommandTimeout has passed since
    // its request was written.
    void GiveUpOverdue();
    // Requests whose ReplyGrace has run out are owed nothing any more.
    void ExpireOwed();
    void Dispatch();
    // Gives the report to the request that owns it: stored for the running
    // download (whose parser runs with its last report), logged and dropped
    // for any other. FullSize is the device's input report without its ID.
    void TakeReport(const Byte* Bytes, Word Size, Word FullSize);
    // Stores a report at the slot of the received count; false (and told)
    // when the buffer has no room for it.
    bool Store(const Byte* Bytes, Word Size);
    // Stores a report that comes while no download runs (nothing parses
    // it); one nobody was owed is told.
    void KeepIdle(const Byte* Bytes, Word Size);
    void LogDropped(const Byte* Bytes, Word Size, bool Cut, Word FullSize);
    AnsiString WaitingText() const;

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
    // The running download's request (Selector -1 when none runs), the tick
    // of its write, and whether it still waits to be written (since when).
    struct TRequestId {
        Integer Selector = -1;
        Integer Serial = 0;
        Integer Reports = 0;
        AnsiString Command;
    };
    TRequestId FDownload;
    Cardinal FCommandStart = 0;
    bool FHeld = false;
    Cardinal FHeldSince = 0;
    // In the order written.
    std::deque<TOwed> FOwed;
    // When the last report came that no running download took.
    bool FOtherSeen = false;
    Cardinal FOtherAt = 0;
    std::vector<Integer> FLateSerials;
    TJvHidDevice* FClaimedDevice = nullptr;
    bool FSoundOn = true;
    std::map<AnsiString, TParser> FParsers;
    TIndicator FOnWriteIndicator, FOnReadIndicator;
    TSoundPlayer FPlaySound;
    TAbandonEvent FOnAbandoned;
};

// Two upper-case hexadecimal digits.
AnsiString HexByte(Byte Value);
