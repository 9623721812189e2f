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
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

AnsiString HexByte(Byte Value) {
    static const char Digits[] = "0123456789ABCDEF";
    return AnsiString{Digits[Value >> 4], Digits[Value & 15]};
}

TDetectorLink::TDetectorLink(TEventLog* Log) : FLog(Log), FReadBuffer(ReadBufferSize, 0) {
    FPlaySound = [](const AnsiString& Name) { PlayWaveResource(Name); };
    // Takes a whole reply once the quiet after it has passed, writes a held
    // download once it may go, gives up one overdue.
    FQuietTimer = new TTimer(nullptr);
    FQuietTimer->SetEnabled(false);
    FQuietTimer->SetInterval(ReplyQuiet);
    FQuietTimer->SetOnTimer(TNotifyEvent([this](TObject*) { CheckCommandTimeout(); }));
}

TDetectorLink::~TDetectorLink() {
    FQuietTimer->Free();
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

namespace {

// Why a download was given up, as the window and the batches name it.
const char* const NoCompleteReply = "no complete reply";
const char* const ReplyCutShort = "reply cut short";
const char* const ReplyNotToldApart = "reply not told apart";
const char* const KeptSending = "the detector kept sending";

} // namespace

void TDetectorLink::Changed() {
    // While a download runs (held, written, or its reply waiting for the
    // quiet after it) the link looks again every ReplyQuiet.
    FQuietTimer->SetEnabled(!FRunningCommand.empty());
    if (FOnStateChanged) FOnStateChanged();
}

bool TDetectorLink::StartDownload(const TDetectorCommand& Command, Byte Selector) {
    Click();
    CheckCommandTimeout();
    if (!FRunningCommand.empty()) {
        if (FOnRefused) FOnRefused(Command);
        return false;
    }
    FRunningCommand = Command.Name;
    FReplyPending = false;
    ++FCommandSerial;
    ClearBuffer();
    ClearRBuff();
    FExpected = Command.ExpectedReports;
    if (FLog != nullptr) FLog->LogEvent(Command.LogText);
    FDownload = {Selector, FCommandSerial, Command.ExpectedReports, Command.Name};
    FHeld = true;
    FHeldSince = GetTickCount();
    if (MayWriteHeld()) {
        WriteDownload();
    } else {
        if (FLog != nullptr)
            FLog->LogEvent(" COMMAND HELD> " + FRunningCommand +
                           (GetOwedRequests() > 0
                                ? " (the detector still owes earlier requests their reports)"
                            : FConfused        ? " (the detector's reports could not be told apart just now)"
                            : IsSuspectHeld() ? " (an earlier request may still send what it owed)"
                                               : " (the detector was sending a moment ago)"));
        ReleaseHeld();
    }
    Changed();
    return true;
}

void TDetectorLink::WriteDownload() {
    FHeld = false;
    // Whatever came while it was held was not its reply.
    ClearBuffer();
    ClearRBuff();
    FExpected = FDownload.Reports;
    PutFrameHeader(FFrame.data(), static_cast<Byte>(FWriteCounter & 0xFF), 2);
    const Byte Selector = static_cast<Byte>(FDownload.Selector);
    FFrame[6] = Selector;
    FFrame[7] = 0;
    const Integer Stored = StoredDownloadCheck(Selector);
    FFrame[2] = Stored >= 0 ? static_cast<Byte>(Stored) : DownloadCheckByte(Selector);
    FCommandStart = GetTickCount();
    FWriteAt = FCommandStart;
    TOwed Owed;
    Owed.Download = true;
    Owed.Command = FDownload.Command;
    Owed.Selector = FDownload.Selector;
    Owed.Serial = FDownload.Serial;
    Owed.Reports = FDownload.Reports;
    Owed.Written = FCommandStart;
    Owed.Running = true;
    FOwed.push_back(Owed);
    FReplyLastAt = FCommandStart;
    FReplyLongestGap = 0;
    WriteToDevice(FFrame.data(), FFrame[1]);
    Changed();
}

Integer TDetectorLink::GetOwedRequests() const {
    return static_cast<Integer>(
        std::count_if(FOwed.begin(), FOwed.end(), [](const TOwed& O) { return !O.Lapsed; }));
}

Integer TDetectorLink::GetLapsedRequests() const {
    return static_cast<Integer>(FOwed.size()) - GetOwedRequests();
}

bool TDetectorLink::QuietSince(Cardinal Since, Cardinal Span) const {
    return QuietSince(Since, Span, GetTickCount());
}

bool TDetectorLink::QuietSince(Cardinal Since, Cardinal Span, Cardinal Now) const {
    // The later of Since and the last report, as ticks wrap.
    Cardinal From = Since;
    if (FReportSeen && static_cast<int32_t>(FReportAt - From) > 0) From = FReportAt;
    // Signed: a report read before a request was written is handled after
    // it, at a time before From.
    return static_cast<int32_t>(Now - From) >= static_cast<int32_t>(Span);
}

bool TDetectorLink::Suspected(const TOwed& O) const {
    // A lapsed request whose late report the held download's reply could
    // not be told from: an upload's (its reports say nothing of whose they
    // are), the rest of a reply that stopped part way, or a reply of the
    // same item. A download of another item that got nothing is no worry:
    // its reply would name its own selector first.
    return O.Lapsed && (!O.Download || O.Got > 0 || O.Selector == FDownload.Selector);
}

bool TDetectorLink::IsSuspectHeld() const {
    return FHeld && std::any_of(FOwed.begin(), FOwed.end(), [this](const TOwed& O) { return Suspected(O); });
}

bool TDetectorLink::ReportsOnTheWay() const {
    if (FClaimedDevice == nullptr) return false;
    // Inside the data handler the report in hand is the one being handled.
    return FClaimedDevice->InputWaiting() || (!FDelivering && FClaimedDevice->ReportInHand());
}

bool TDetectorLink::MayWriteHeld() const {
    if (!FHeld || FConfused || GetOwedRequests() > 0) return false;
    // The link is quiet only if nothing the detector sent is still on its
    // way to the handler: a report already in the node came before the
    // request and is not its reply.
    if (ReportsOnTheWay()) return false;
    // Written now, its reply could be confused with a late report: it waits
    // until the link has been quiet long enough for none to come (LapsedQuiet).
    if (IsSuspectHeld()) return false;
    return !FOtherSeen || static_cast<Cardinal>(GetTickCount() - FOtherAt) >= ReplyQuiet;
}

void TDetectorLink::ReleaseHeld() {
    if (!FHeld) return;
    if (MayWriteHeld()) {
        WriteDownload();
        return;
    }
    // Never written: it is owed nothing, and nothing the detector sends can
    // be taken for its reply.
    if (static_cast<Cardinal>(GetTickCount() - FHeldSince) >= HoldLimit) AbandonCommand(KeptSending);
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
    // The detector owes the upload its reports back from the first slice on.
    TOwed Owed;
    Owed.Reports = Command.ExpectedReports;
    Owed.Selector = Payload.empty() ? -1 : Payload[0];
    Owed.Written = GetTickCount();
    FWriteAt = Owed.Written;
    FOwed.push_back(Owed);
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

void TDetectorLink::USBDeviceData(TJvHidDevice* HidDev, Byte ReportID, const void* Data, Word Size) {
    // A reply that comes once its download's time is up is a late one: the
    // download is given up first, so the reply cannot complete it; and a
    // request the link was quiet too long for has lapsed before the report
    // is weighed. A held download is not written before this report is
    // placed: it came first.
    FDelivering = true;
    ScopeGuard Delivered([this] { FDelivering = false; });
    // Time is the detector's: when the report was read, however long it
    // then waited for this thread.
    const Cardinal Arrived =
        HidDev != nullptr && HidDev->ReportInHand() ? HidDev->GetReportReadAt() : GetTickCount();
    // A whole reply waits for the quiet after it: this report ends it. Come
    // after the quiet, the reply is taken first; within it, the reply had
    // one report too many and is not taken.
    if (IsReplyPending()) {
        if (static_cast<int32_t>(Arrived - FReportAt) >= static_cast<int32_t>(ReplyQuietSpan(Arrived))) {
            FReplyPending = false;
            Dispatch();
        } else {
            RefusePendingReply();
        }
    }
    GiveUpOverdue(Arrived);
    ExpireOwed(Arrived);
    if (FOnReadIndicator) FOnReadIndicator(Format("%d ", {FReadCounter}));
    AnsiString Hex = "R" + HexByte(ReportID) + "  ";
    const Byte* Bytes = static_cast<const Byte*>(Data);
    if (Bytes == nullptr) Size = 0;
    for (Word I = 0; I < Size; ++I)
        Hex += HexByte(Bytes[I]) + " ";
    if (FLog != nullptr) {
        FLog->LogEvent(" BYTES READ");
        FLog->LogLine(Hex);
    }
    ++FReadCounter;
    // The whole input report of the device (without its ID), and never less
    // than the slice every reply layout is laid out in.
    Word FullSize = DetectorSliceSize;
    if (HidDev != nullptr) {
        const auto Length = HidDev->GetCaps().InputReportByteLength;
        if (Length > FullSize + 1) FullSize = static_cast<Word>(Length - 1);
    }
    TakeReport(Bytes, Size, FullSize, Arrived);
    ReleaseHeld();
}

namespace {

// More than the parts of the longest batch (19), whose message tells which
// of them were answered late; also how many lapsed requests are kept.
constexpr std::size_t RememberedRequests = 32;
// The first record byte of a reply: the selector of the item it answers.
constexpr Word ReplySelectorOffset = 11;

Integer ReplySelector(const Byte* Bytes, Word Size) {
    return Bytes != nullptr && Size > ReplySelectorOffset ? Bytes[ReplySelectorOffset] : -1;
}

// The first report of a reply as a detector that frames its replies sends
// it: 0x7E, the sequence, a check byte, 0x7F, the length, the selector and
// four zeros, then the record, whose first byte is the selector again.
// Seven bytes to match, so that noise or a pattern's cells hardly ever do.
constexpr Word FrameSelectorOffset = 6;

bool FramedAsReplyStart(const Byte* Bytes, Word Size) {
    if (Bytes == nullptr || Size <= ReplySelectorOffset) return false;
    if (Bytes[0] != 0x7E || Bytes[3] != 0x7F) return false;
    if (Bytes[FrameSelectorOffset] != Bytes[ReplySelectorOffset]) return false;
    for (Word I = FrameSelectorOffset + 1; I < ReplySelectorOffset; ++I)
        if (Bytes[I] != 0) return false;
    return true;
}

} // namespace

bool TDetectorLink::FitsReply(const TOwed& O, const Byte* Bytes, Word Size) const {
    // Only a reply's first report may be framed: one framed among the rest
    // is the start of something else. (The frame of a first report says
    // nothing the link may rely on: a detector's frame need not echo its
    // request.)
    return O.Got == 0 || !FramedAsReplyStart(Bytes, Size);
}

bool TDetectorLink::Chattering(Cardinal Now) const {
    return FUnaskedSeen && FUnaskedGap > 0 &&
           static_cast<int32_t>(Now - FUnaskedAt) < static_cast<int32_t>(UnaskedMemory);
}

Cardinal TDetectorLink::ReplyQuietSpan(Cardinal Now) const {
    // Longer than the reply's own reports were apart: its last report, held
    // back by one that was not the reply's, would come within it. While the
    // detector sends reports nobody asked for, longer than its pauses
    // between them too: one that came before the reply and was taken for its
    // first report, or came among it, is then followed by another, or by the
    // reply's own, before the quiet is over. Never longer than a download
    // waits for a reply at all.
    Cardinal Span = std::max<Cardinal>(ReplyQuiet, 2 * FReplyLongestGap);
    if (Chattering(Now)) Span = std::max<Cardinal>(Span, 2 * FUnaskedGap);
    return std::min<Cardinal>(Span, CommandTimeout);
}

void TDetectorLink::NoteUnasked(Cardinal Now) {
    // The longest pause between two reports nobody asked for that came one
    // right after the other (nothing else between), within UnaskedMemory of
    // each other; after UnaskedMemory without one, a new spell starts
    // afresh. Reports nobody asked for that only stand in for replies, each
    // among other traffic, are no chatter.
    const Cardinal Since = Now - FUnaskedAt;
    const bool Recent = FUnaskedSeen && static_cast<int32_t>(Since) >= 0 &&
                        static_cast<int32_t>(Since) < static_cast<int32_t>(UnaskedMemory);
    if (!Recent)
        FUnaskedGap = 0;
    else if (FPreviousUnasked)
        FUnaskedGap = std::max(FUnaskedGap, Since);
    FUnaskedSeen = true;
    FUnaskedAt = Now;
    FLastUnasked = true;
}

bool TDetectorLink::CouldBe(const TOwed& O, Integer Selector) {
    // Only the first report of a reply names whose it is; a report too short
    // to hold the selector cannot rule anything out.
    return !O.Download || O.Got > 0 || Selector < 0 || Selector == O.Selector;
}

void TDetectorLink::TakeReport(const Byte* Bytes, Word Size, Word FullSize, Cardinal Now) {
    const bool Cut = Size < FullSize;
    // Right behind another report: a reply starting now was answered as
    // soon as the detector had sent something else.
    const bool RightBehind =
        FReportSeen && static_cast<int32_t>(Now - FReportAt) < static_cast<int32_t>(ReplyQuiet);
    FReportSeen = true;
    FReportAt = Now;
    FPreviousUnasked = FLastUnasked;
    FLastUnasked = false;
    const Integer Selector = ReplySelector(Bytes, Size);
    if (FConfused) {
        FOtherSeen = true;
        FOtherAt = Now;
        if (FLog != nullptr)
            FLog->LogEvent(" REPLY NOT TAKEN> a report sent while the detector's reports could not be told "
                           "apart" +
                           WaitingText());
        return;
    }
    const auto OwedAt = std::find_if(FOwed.begin(), FOwed.end(), [](const TOwed& O) { return !O.Lapsed; });
    const bool OwedCould = OwedAt != FOwed.end() && CouldBe(*OwedAt, Selector);
    const auto LapsedAt =
        std::find_if(FOwed.begin(), OwedAt, [Selector](const TOwed& O) { return CouldBe(O, Selector); });
    if (LapsedAt != OwedAt && OwedCould) {
        // The rest of what a lapsed request owes, or what is owed now: no
        // rule tells them apart. What follows cannot be counted either.
        FOtherSeen = true;
        FOtherAt = Now;
        FConfused = true;
        if (FLog != nullptr)
            FLog->LogEvent(" REPLY NOT TAKEN> a report that may be the rest of an earlier request's "
                           "(selector " +
                           HexByte(static_cast<Byte>(LapsedAt->Selector)) + ") or what " +
                           (OwedAt->Download ? OwedAt->Command : AnsiString("an upload")) + " is owed" +
                           WaitingText());
        for (TOwed& O : FOwed)
            O.Lapsed = true;
        if (OwedAt->Running) AbandonCommand(ReplyNotToldApart);
        return;
    }
    if (LapsedAt != OwedAt) {
        // A lapsed request's late report: those before it sent nothing more
        // (the detector answers in order), and it is owed again.
        FOwed.erase(FOwed.begin(), LapsedAt);
        FOwed.front().Lapsed = false;
        FOwed.front().Revived = true;
    } else if (OwedCould) {
        // In order, nothing lapsed before the request owed now sends again.
        FOwed.erase(FOwed.begin(), OwedAt);
    }
    const auto Owner = std::find_if(FOwed.begin(), FOwed.end(), [](const TOwed& O) { return !O.Lapsed; });
    if (Owner == FOwed.end()) {
        // Nobody is owed a report: the detector sent it out of step.
        FOtherSeen = true;
        FOtherAt = Now;
        NoteUnasked(Now);
        // A held download's buffer is its own; a cut report is never kept.
        if (Cut || !FRunningCommand.empty())
            LogDropped(Bytes, Size, Cut, FullSize);
        else
            KeepIdle(Bytes, Size);
        return;
    }
    if (!CouldBe(*Owner, Selector)) {
        // Not the first report of the reply owed: something out of step came
        // first, and what follows it cannot be told from the reply.
        FOtherSeen = true;
        FOtherAt = Now;
        NoteUnasked(Now);
        LogDropped(Bytes, Size, Cut, FullSize);
        if (Owner->Running) AbandonCommand(ReplyNotToldApart);
        return;
    }
    TOwed& O = *Owner;
    if (O.Running && !Cut && !FitsReply(O, Bytes, Size)) {
        RefuseUnfitting(Bytes, Size, Now);
        return;
    }
    if (O.Got == 0 && RightBehind) O.Behind = true;
    ++O.Got;
    const bool Complete = O.Got >= O.Reports;
    if (O.Running && !Cut) {
        if (Store(Bytes, Size)) {
            if (O.Got > 1 && static_cast<int32_t>(Now - FReplyLastAt) > static_cast<int32_t>(FReplyLongestGap))
                FReplyLongestGap = Now - FReplyLastAt;
            FReplyLastAt = Now;
            if (!Complete) return;
            // Every report is in; it is taken once the quiet after it shows
            // that none of them was another's.
            FOwed.erase(Owner);
            FReplyPending = true;
            return;
        }
        // Longer than the buffer has room for: the reply cannot be read.
        AbandonCommand("reply not accepted");
    }
    // Another request's report: a download given up on, or an upload. More
    // of a late reply may follow what it was owed (one delivered twice): a
    // held download waits for a quiet moment after it.
    if (O.Download || O.Revived || Cut) {
        FOtherSeen = true;
        FOtherAt = Now;
    }
    if (Cut) {
        LogDropped(Bytes, Size, Cut, FullSize);
        if (O.Running) AbandonCommand(ReplyCutShort);
    } else if (O.Download && !O.Told) {
        O.Told = true;
        if (FLog != nullptr)
            FLog->LogEvent(
                " REPLY NOT TAKEN> " +
                (O.TimedOut ? "late reply to " + O.Command : "reply to " + O.Command + " given up on") +
                " (selector " + HexByte(static_cast<Byte>(O.Selector)) + ")" + WaitingText());
    } else if (!O.Download && FRunningCommand.empty()) {
        // An upload's reports are kept where nothing else waits for the
        // buffer; nothing parses them.
        KeepIdle(Bytes, Size);
    }
    if (!Complete) return;
    // Its reports are all in: what comes now is the next request's.
    if (O.TimedOut) {
        FLateSerials.emplace_back(O.Serial, O.Behind);
        if (FLateSerials.size() > RememberedRequests) FLateSerials.erase(FLateSerials.begin());
    }
    FOwed.erase(Owner);
}

void TDetectorLink::RefuseUnfitting(const Byte* Bytes, Word Size, Cardinal Now) {
    FOtherSeen = true;
    FOtherAt = Now;
    // Surely not the reply's: a report nobody asked for. The reply's own
    // reports still owed are dropped as those of a download given up on.
    NoteUnasked(Now);
    if (FLog != nullptr)
        FLog->LogEvent(" REPLY NOT TAKEN> a report framed as the start of a reply (selector " +
                       HexByte(static_cast<Byte>(ReplySelector(Bytes, Size))) + "), among the rest of the reply" +
                       WaitingText());
    AbandonCommand(ReplyNotToldApart);
}

bool TDetectorLink::Store(const Byte* Bytes, Word Size) {
    const std::size_t Offset =
        static_cast<std::size_t>(DetectorSliceSize) * static_cast<std::size_t>(FReceived);
    if (FReceived >= ReadBufferSlots || Offset + Size > FReadBuffer.size()) {
        if (FLog != nullptr) FLog->LogEvent(" READ BUFFER FULL: report dropped");
        return false;
    }
    std::copy(Bytes, Bytes + Size, FReadBuffer.begin() + static_cast<std::ptrdiff_t>(Offset));
    ++FReceived;
    return true;
}

void TDetectorLink::KeepIdle(const Byte* Bytes, Word Size) {
    const bool Unasked = GetOwedRequests() == 0 && FReceived >= FExpected;
    if (Store(Bytes, Size) && Unasked) LogDropped(Bytes, Size, false, Size);
}

AnsiString TDetectorLink::WaitingText() const {
    if (FRunningCommand.empty()) return AnsiString();
    return "; " + FRunningCommand + " waits for selector " + HexByte(static_cast<Byte>(FDownload.Selector));
}

void TDetectorLink::LogDropped(const Byte* Bytes, Word Size, bool Cut, Word FullSize) {
    if (FLog == nullptr) return;
    const Integer Selector = ReplySelector(Bytes, Size);
    AnsiString What;
    if (Cut)
        What = Format("a report cut short (%d of %d bytes)",
                      {static_cast<Integer>(Size), static_cast<Integer>(FullSize)});
    else if (Selector < 0)
        What = "a report that starts no reply";
    else
        What = "selector " + HexByte(static_cast<Byte>(Selector)) + " answers no running request";
    FLog->LogEvent(" REPLY NOT TAKEN> " + What + WaitingText());
}

bool TDetectorLink::AnsweredLate(Integer Serial) const {
    return std::find(FLateSerials.begin(), FLateSerials.end(), std::make_pair(Serial, false)) !=
           FLateSerials.end();
}

bool TDetectorLink::AnsweredBehindOther(Integer Serial) const {
    return std::find(FLateSerials.begin(), FLateSerials.end(), std::make_pair(Serial, true)) !=
           FLateSerials.end();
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
    Changed();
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
    FReplyPending = false;
    if (FLog != nullptr) FLog->LogEvent(" COMMAND ABANDONED> " + FRunningCommand + " (" + Reason + ")");
    const AnsiString Command = FRunningCommand;
    FRunningCommand.clear();
    // A request never written is owed nothing; one written is still owed
    // its reports, which are dropped when they come.
    FHeld = false;
    for (TOwed& O : FOwed)
        if (O.Running) {
            O.Running = false;
            O.TimedOut = Reason == NoCompleteReply;
        }
    FAbandonedSelector = FDownload.Selector;
    FDownload = TRequestId();
    FAbandonedSerial = FCommandSerial;
    FAbandonReason = Reason;
    if (FOnAbandoned) FOnAbandoned(Command, Reason);
    Changed();
}

void TDetectorLink::ExpireOwed(Cardinal Now) {
    if (FConfused) {
        // Quiet long enough after reports that could not be told apart:
        // whatever was owed before has come or will not come.
        Cardinal Since = FWriteAt;
        if (FReportSeen && static_cast<int32_t>(FReportAt - Since) > 0) Since = FReportAt;
        if (static_cast<int32_t>(Now - Since) < static_cast<int32_t>(OwedQuiet)) return;
        FConfused = false;
        FOwed.clear();
        return;
    }
    for (TOwed& O : FOwed) {
        if (O.Lapsed) continue;
        // A running download is given up by its own limit first.
        if (O.Running || !QuietSince(O.Written, OwedQuiet, Now)) break;
        O.Lapsed = true;
        O.Revived = false;
    }
    // A lapsed request the link has been quiet for since is forgotten: what
    // it owed will not come.
    while (!FOwed.empty() && FOwed.front().Lapsed && QuietSince(FOwed.front().Written, LapsedQuiet, Now))
        FOwed.pop_front();
    // A detector that chatters without answering leaves lapsed requests
    // behind: only the latest are remembered.
    while (static_cast<std::size_t>(GetLapsedRequests()) > RememberedRequests && FOwed.front().Lapsed)
        FOwed.pop_front();
}

void TDetectorLink::TakeQuietReply() {
    if (!IsReplyPending()) return;
    // Quiet since its last report, and nothing more on its way.
    if (!FReportSeen || !QuietSince(FReportAt, ReplyQuietSpan(GetTickCount())) || ReportsOnTheWay()) return;
    FReplyPending = false;
    Dispatch();
}

void TDetectorLink::RefusePendingReply() {
    // One report more than the reply has came before the quiet: one of
    // them was not the reply's, and no rule tells which.
    FReplyPending = false;
    if (FLog != nullptr)
        FLog->LogEvent(" REPLY NOT TAKEN> a report more than the reply of " + FRunningCommand +
                       " has, before the detector fell quiet");
    AbandonCommand(ReplyNotToldApart);
}

void TDetectorLink::GiveUpOverdue(Cardinal Now) {
    // A whole reply waiting for its quiet is not overdue.
    if (IsReplyPending()) return;
    if (!FRunningCommand.empty() && !FHeld &&
        static_cast<int32_t>(Now - FCommandStart) >= static_cast<int32_t>(CommandTimeout))
        AbandonCommand(NoCompleteReply);
}

Cardinal TDetectorLink::JudgedNow() const {
    // A report the read thread holds came when it was read: until the data
    // handler has it, nothing is overdue or lapses for want of it after that.
    if (FClaimedDevice != nullptr && !FDelivering && FClaimedDevice->ReportInHand()) {
        const Cardinal ReadAt = FClaimedDevice->GetReportReadAt();
        const Cardinal Now = GetTickCount();
        return static_cast<int32_t>(Now - ReadAt) > 0 ? ReadAt : Now;
    }
    return GetTickCount();
}

void TDetectorLink::CheckCommandTimeout() {
    const bool Suspect = IsSuspectHeld();
    TakeQuietReply();
    GiveUpOverdue(JudgedNow());
    ExpireOwed(JudgedNow());
    ReleaseHeld();
    // Still held, now for another reason: the window tells which.
    if (FHeld && Suspect != IsSuspectHeld()) Changed();
}

void TDetectorLink::DeviceReleased() {
    AbandonCommand("device gone");
    // A new device owes nothing of what was asked of the old one.
    FOwed.clear();
    FOtherSeen = false;
    FConfused = false;
    FReportSeen = false;
    FUnaskedSeen = false;
    FUnaskedGap = 0;
    FLastUnasked = false;
    FClaimedDevice = nullptr;
}
