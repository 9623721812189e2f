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
// uploads alike, until its reports are all in; a request given up stays
// owed too, so that its reply, when it comes late, is known as its own. A
// request stops being owed only once the link has been quiet (no report
// since it was written) for longer than a whole reply takes (OwedQuiet):
// then it has lapsed, and a request that got no report at all costs no
// more than the download's own limit. A download is written only into a
// quiet link: no earlier request owed anything, no report nobody was owed
// (or a late one) just now (ReplyQuiet), and no lapsed request still
// suspected of a report its reply could not be told from (an upload's, the
// rest of a reply cut off part way, one of the same item; LapsedQuiet);
// until then it waits, busy (held), and StartDownload has accepted it, so
// that it is read once the suspicion ends rather than refused. The report
// that completes what an upload was owed frees a held download at once.
//
// Quiet is the detector's: a report counts from when the read thread read
// it, not from when this thread got to it, and the link is not quiet while
// a report waits in the node or in the read thread's hand.
//
// Only the reply's record is fixed, from byte 11 of its first report on, in
// the upload layout; so byte 11 of a reply's first report holds the selector
// of the item it answers. Nothing of an upload's reports, and nothing past
// the first report of a reply, says whose it is. A lapsed request may still
// send what it owes: a report that it could have sent is its own when the
// request owed now could not have sent it (the first report of a reply that
// names another selector), and the lapsed request is owed again. Where both
// could have sent it (a late acknowledgement or the reply; the rest of a
// stalled reply or the reply) the link cannot tell: the download is given
// up ("reply not told apart"), never filled, and every report is dropped
// until the link has been quiet for OwedQuiet, after which nothing earlier
// is owed. A report that would be the first of a download's reply but
// names another selector, and that no lapsed request could have sent, is
// nobody's (a reply delivered twice, a report nobody asked for): its further
// reports could not be told from the reply, so the download is given up the
// same way. A report shorter than the device's input report is never
// stored: the download it belongs to is given up ("reply cut short").
//
// Nothing past byte 11 of the first report tells a reply's reports from
// others that come among them, but their count does: a reply whose reports
// are all in is taken only once the link has been quiet after the last of
// them for longer than the reply's own reports were apart (twice the
// longest gap between them, and never less than ReplyQuiet), and, while the
// detector sends reports nobody asked for again and again (one right after
// another), for longer than its pauses between them (twice the longest
// lately): a report nobody asked
// for that came among a slowly paced reply, or just before it, and made
// its count early, is then found out by the reply's own last report or by
// the next one nobody asked for. A report that comes before (one more than
// the reply has) means one of them was not the reply's: the download is
// given up ("reply not told apart"), never filled.
//
// No byte before byte 11 says whose a reply is (a detector's frame need
// not echo its request), but a detector that frames its replies (0x7E, a
// sequence, a check, 0x7F, the length, the selector and four zeros, then
// the record from the selector on) frames a reply's first report only: a
// report so framed where the rest of a reply is due is the start of
// another's, and the download is given up ("reply not told apart").
//
// A detector that keeps sending never gives the link a quiet moment: a
// download held for HoldLimit is given up without being written ("the
// detector kept sending"); nothing it sends can then be taken for its
// reply.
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
class TTimer;

// Longer than the slowest reply (a mode: seven reports, answered within
// 300 ms) with room for a busy machine; short enough that a lost reply does
// not stall a user for long.
constexpr Cardinal CommandTimeout = 2000;
// How long the link must be quiet before a request still owed reports
// lapses: as long as a whole reply may take, so that a request without any
// report costs no more than CommandTimeout.
constexpr Cardinal OwedQuiet = CommandTimeout;
// How long a lapsed request is still suspected of a late report: one more
// quiet span after it lapsed. Kept for ever, a reply lost on the way would
// make every later download of the same item a doubtful one.
constexpr Cardinal LapsedQuiet = 2 * OwedQuiet;
// The reports of one reply follow each other within a few milliseconds; a
// slower detector's reply is waited for by its own pacing.
constexpr Cardinal ReplyQuiet = 50;
// How long the pauses of a detector that sends reports nobody asked for are
// remembered (the quiet after a reply is then longer than they are): as
// long as a download may wait for its reply.
constexpr Cardinal UnaskedMemory = CommandTimeout;
// Longer than any legitimate wait for the link to fall quiet: the late
// reports of the requests written before (each lapses OwedQuiet after its
// last one), then OwedQuiet after reports that could not be told apart.
constexpr Cardinal HoldLimit = 5 * CommandTimeout;
constexpr int ReadBufferSize = 65536;
constexpr int ReadBufferSlots = ReadBufferSize / DetectorSliceSize;

class TDetectorLink : public TObject {
    K_CLASS(TDetectorLink, TObject)
public:
    using TParser = std::function<void()>;
    using TIndicator = std::function<void(const AnsiString& Caption)>;
    using TSoundPlayer = std::function<void(const AnsiString& Name)>;
    using TAbandonEvent = std::function<void(const AnsiString& Command, const AnsiString& Reason)>;
    using TRefusedEvent = std::function<void(const TDetectorCommand& Command)>;

    // Log is the main window's event log (not owned).
    explicit TDetectorLink(TEventLog* Log);
    ~TDetectorLink() override;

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
    // The selector of the running download's item (-1 while none runs), and
    // of the last one abandoned.
    Integer GetRunningSelector() const { return FDownload.Selector; }
    Integer GetAbandonedSelector() const { return FAbandonedSelector; }
    // Whether the reply of the download with this serial came after the
    // download had been given up for want of a reply in time (and was
    // dropped).
    bool AnsweredLate(Integer Serial) const;
    // Whether it came late only because the detector was sending something
    // else first (the rest of an earlier reply that had stalled): then the
    // detector answered it at once once it was free, and it was not late of
    // its own.
    bool AnsweredBehindOther(Integer Serial) const;
    // While the running download waits to be written (an earlier request is
    // still owed reports, or the link has not been quiet since reports
    // nobody was owed).
    bool IsRequestHeld() const { return FHeld; }
    // While the held download waits because a request that lapsed may still
    // send a report its reply could not be told from.
    bool IsSuspectHeld() const;
    // Requests written whose reports are not all in yet and that have not
    // lapsed.
    Integer GetOwedRequests() const;
    // Requests that lapsed with reports missing and may still send them.
    Integer GetLapsedRequests() const;
    // While every report is dropped because one could not be told apart
    // (until the link has been quiet for OwedQuiet).
    bool IsConfused() const { return FConfused; }
    // While a whole reply waits for the quiet after it before it is taken.
    // (A command ended otherwise, its name emptied from outside, has none.)
    bool IsReplyPending() const { return FReplyPending && !FRunningCommand.empty(); }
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
    // Told when a download is refused because another one runs or is held.
    void SetOnRefused(TRefusedEvent Hook) { FOnRefused = std::move(Hook); }
    // Told whenever the running download starts, is written, ends or is
    // given up (the window shows the wait).
    void SetOnStateChanged(std::function<void()> Hook) { FOnStateChanged = std::move(Hook); }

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
    // Abandons a download older than CommandTimeout, lets requests lapse
    // once the link has been quiet for OwedQuiet, and writes a held download
    // once it may go or gives it up (the window's timer calls it; every
    // download start does too).
    void CheckCommandTimeout();
    // The claimed device was released or unplugged.
    void DeviceReleased();

private:
    // A request written to the detector whose reports are not all in.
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
        // The link fell quiet before its reports were all in: owed no more,
        // but what it still sends is its own where nothing else could have
        // sent it.
        bool Lapsed = false;
        // Owed again after it had lapsed.
        bool Revived = false;
        // The log has told that its reports come after it was given up.
        bool Told = false;
        // Its first report came right behind another request's report.
        bool Behind = false;
    };

    void Click();
    void Changed();
    void WriteOneSlice(const Byte* Payload, Integer Length);
    // Builds and writes the running download's request; from then on the
    // detector owes its reply.
    void WriteDownload();
    bool MayWriteHeld() const;
    // Whether a report the device sent has not reached USBDeviceData yet
    // (waiting in the node, or in the read thread's hand).
    bool ReportsOnTheWay() const;
    bool Suspected(const TOwed& O) const;
    // Writes a held download that may go now, or gives it up once it has
    // been held for HoldLimit.
    void ReleaseHeld();
    // Gives the running download up once CommandTimeout has passed since
    // its request was written.
    void GiveUpOverdue(Cardinal Now);
    // Lets requests lapse once the link has been quiet for OwedQuiet, and
    // ends the confusion after a report that could not be told apart.
    void ExpireOwed(Cardinal Now);
    // The time the timer judges by: now, or when the report the read thread
    // still holds was read.
    Cardinal JudgedNow() const;
    // Whether the link has been quiet (no report, no request written) for
    // Span since Since.
    bool QuietSince(Cardinal Since, Cardinal Span) const;
    bool QuietSince(Cardinal Since, Cardinal Span, Cardinal Now) const;
    void Dispatch();
    // Takes the whole reply once the link has been quiet for ReplyQuiet
    // after its last report, with nothing more on its way.
    void TakeQuietReply();
    // A report came before that quiet: the reply is not taken.
    void RefusePendingReply();
    // Gives the report to the request that owns it: stored for the running
    // download (whose parser runs with its last report), logged and dropped
    // for any other. FullSize is the device's input report without its ID.
    void TakeReport(const Byte* Bytes, Word Size, Word FullSize, Cardinal Now);
    // The report could be the next one of request O.
    static bool CouldBe(const TOwed& O, Integer Selector);
    // The running download's next report could be its reply's: not one
    // framed as a reply's start where the rest of the reply is due.
    bool FitsReply(const TOwed& O, const Byte* Bytes, Word Size) const;
    // How long the link must be quiet after a whole reply before it is taken.
    Cardinal ReplyQuietSpan(Cardinal Now) const;
    // Whether the detector sends reports nobody asked for lately, again and
    // again (two in a row, and the last within UnaskedMemory).
    bool Chattering(Cardinal Now) const;
    // A report nobody asked for came at Now.
    void NoteUnasked(Cardinal Now);
    // Gives the running download up for a report that cannot be its reply's.
    void RefuseUnfitting(const Byte* Bytes, Word Size, Cardinal Now);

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
    Integer FAbandonedSelector = -1;
    AnsiString FAbandonReason;
    bool FParsing = false;
    // The running download's reports are all in, waiting for the quiet.
    bool FReplyPending = false;
    TTimer* FQuietTimer = nullptr;
    // While USBDeviceData handles a report.
    bool FDelivering = false;
    Integer FExpected = 0;
    Integer FReceived = 0;
    AnsiString FRunningCommand;
    // The running download's request (Selector -1 when none runs), the tick
    // of its write, and whether it still waits to be written.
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
    // In the order written; the lapsed ones first.
    std::deque<TOwed> FOwed;
    // The last report of any kind, and the last request written.
    bool FReportSeen = false;
    Cardinal FReportAt = 0;
    Cardinal FWriteAt = 0;
    // When the last report came that nobody was owed, or that was late.
    bool FOtherSeen = false;
    Cardinal FOtherAt = 0;
    // A report could not be told apart: every report is dropped until the
    // link has been quiet for OwedQuiet.
    bool FConfused = false;
    // The last report that nobody asked for, and the longest pause between
    // two such reports in a row lately (0: none within UnaskedMemory).
    bool FUnaskedSeen = false;
    Cardinal FUnaskedAt = 0;
    Cardinal FUnaskedGap = 0;
    // Whether the last report, and the one before the report being taken,
    // were reports nobody asked for.
    bool FLastUnasked = false;
    bool FPreviousUnasked = false;
    // The running download's reply: when its last report came, and the
    // longest gap between two of its reports.
    Cardinal FReplyLastAt = 0;
    Cardinal FReplyLongestGap = 0;
    // Downloads whose reply came after they were given up, and whether
    // something else came before it.
    std::vector<std::pair<Integer, bool>> FLateSerials;
    TJvHidDevice* FClaimedDevice = nullptr;
    bool FSoundOn = true;
    std::map<AnsiString, TParser> FParsers;
    TIndicator FOnWriteIndicator, FOnReadIndicator;
    TSoundPlayer FPlaySound;
    TAbandonEvent FOnAbandoned;
    TRefusedEvent FOnRefused;
    std::function<void()> FOnStateChanged;
};

// Two upper-case hexadecimal digits.
AnsiString HexByte(Byte Value);
