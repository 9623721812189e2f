// The simulated detector on a virtual HID device (platform/os VirtualHid.h):
// one interface with the product string "E-TRAC", unnumbered 65-byte input
// and output reports, answering each whole request at once from the writing
// thread, plus the faults that tests inject and a log of what it was sent
// and what it answered.
//
// Use (headless tests): UseVirtualHidBackend(); TDetectorEmulator Detector;
// Detector.Plug(); ... the program scans, claims and writes ...
// Detector.GetRequests() ... Detector.Unplug().
#pragma once

#include "detector-emulator/DetectorModel.h"
#include "platform/os/VirtualHid.h"

#include <cstddef>
#include <memory>
#include <mutex>

struct TDetectorEmulatorSetup {
    WideString Product = u"E-TRAC";
    WideString Manufacturer = u"Keldro";
    WORD VendorID = 0x1CE1;
    WORD ProductID = 0x0ED1;
    WORD VersionNumber = 0x0100;
};

class TDetectorEmulator {
public:
    explicit TDetectorEmulator(const TDetectorEmulatorSetup& Setup = {});
    ~TDetectorEmulator();
    TDetectorEmulator(const TDetectorEmulator&) = delete;
    TDetectorEmulator& operator=(const TDetectorEmulator&) = delete;

    void Plug();
    void Unplug();
    bool IsPlugged() const;
    TVirtualHidDevice& GetDevice() { return *FDevice; }

    // The model under the lock: take it only while no write is in progress
    // (from the thread that writes, or between writes).
    TDetectorModel& GetModel() { return FModel; }
    std::vector<TDetectorRequest> GetRequests() const;
    // Every input report sent so far (64 bytes each, without report ID).
    std::vector<TDetectorBytes> GetSentReports() const;
    // How many there are, without copying them (waits ask at every step).
    std::size_t GetSentReportCount() const;

    // --- faults ---
    // While held, replies are kept back (a late reply, or a command that
    // never completes when the device is unplugged meanwhile); Release sends
    // them in order.
    void HoldReplies(bool Hold);
    void ReleaseHeldReplies();
    std::size_t GetHeldReportCount() const;
    // Keeps back the reply to the next request for Selector (a late reply:
    // ReleaseHeldReplies sends it); the other replies go out as usual.
    void HoldNextReplyTo(std::uint8_t Selector);
    // A slow detector: every reply is kept back until the tick clock
    // (platform/rtl Ticks.h) has moved Milliseconds past its request, and is
    // sent by the first SendDueReplies after that (tests call it from their
    // wait steps, so that the delay passes in the clock's own time). 0: at
    // once.
    void SetReplyDelay(Cardinal Milliseconds);
    // A detector that paces its replies: report I of every reply goes out
    // I x Milliseconds after the first (sent by SendDueReplies like a slow
    // detector's). 0: all at once.
    void SetReportSpacing(Cardinal Milliseconds);
    // The reply to the next request for Selector alone is kept back
    // Milliseconds instead (one late reply among timely ones).
    void DelayNextReplyTo(std::uint8_t Selector, Cardinal Milliseconds);
    // The reply to the next request for Selector: its first InTime reports
    // go out as the others do, the rest Milliseconds after the request (a
    // reply that straddles the program's time limit).
    void DelayNextReplyTail(std::uint8_t Selector, int InTime, Cardinal Milliseconds);
    // The reply to the next request for Selector is sent again, whole,
    // Milliseconds after it went out (0: right after it).
    void RepeatNextReplyTo(std::uint8_t Selector, Cardinal Milliseconds);
    // Reports of delayed replies not sent yet.
    std::size_t GetDelayedReportCount() const;
    // Sends the kept-back replies whose delay has passed, in the order they
    // fell due; the number of reports sent. Like the detector, the emulator
    // answers in the order it was asked: a reply never goes out before one
    // kept back for a request before it (held replies aside).
    std::size_t SendDueReplies();
    // Never answers the next request for Selector (a silent detector).
    void IgnoreNextRequestTo(std::uint8_t Selector);
    // Leaves out report Index (0-based) of the next reply.
    void DropNextReplyReport(int Index);
    // Sends report Index (0-based) of the next reply cut to its first Size
    // bytes.
    void CutNextReplyReport(int Index, std::size_t Size);
    // Appends Count extra reports (copies of the reply's last one) to the next reply.
    void AddExtraReportsToNextReply(int Count);
    // An input report nobody asked for.
    void SendUnsolicited(const TDetectorBytes& Report);
    // The next read of the program fails to start with Error.
    void QueueReadError(DWORD Error);
    // The device cannot be opened at all, or opens but cannot be identified.
    void SetCannotOpen(bool Value);
    void SetCannotIdentify(bool Value);

private:
    void OnWrite(const TVirtualHidDevice::TReport& Report);
    void Send(const TDetectorBytes& Report);

    std::shared_ptr<TVirtualHidDevice> FDevice;
    TDetectorModel FModel;
    mutable std::mutex FLock;
    bool FHold = false;
    std::vector<TDetectorBytes> FHeld;
    std::vector<TDetectorBytes> FSent;
    int FDropIndex = -1;
    int FHoldSelector = -1;
    int FExtraReports = 0;
    int FIgnoreSelector = -1;
    Cardinal FReplyDelay = 0;
    Cardinal FReportSpacing = 0;
    int FDelaySelector = -1;
    Cardinal FSelectorDelay = 0;
    int FTailSelector = -1;
    int FTailInTime = 0;
    Cardinal FTailDelay = 0;
    int FRepeatSelector = -1;
    Cardinal FRepeatAfter = 0;
    int FCutIndex = -1;
    std::size_t FCutSize = 0;
    struct TDelayed {
        UInt64 Due;
        TDetectorBytes Report;
    };
    // Ordered by Due.
    std::vector<TDelayed> FDelayed;
};
