/*
 * Connects a model of the detector to a virtual HID device and can disturb the replies on their
 * way out. Each report written to the device reaches OnWrite, which lets FModel build the reply,
 * applies the faults armed beforehand, and then sends, holds or schedules the reports. Held
 * reports wait in FHeld for ReleaseHeldReplies and scheduled ones in FDelayed for SendDueReplies;
 * no timer here sends them. FLock guards the queues, the log and the fault settings, and must be
 * free whenever Send is called.
 */
#include "detector-emulator/DetectorEmulator.h"

#include "platform/os/WinError.h"
#include "platform/rtl/Ticks.h"

#include <algorithm>

TDetectorEmulator::TDetectorEmulator(const TDetectorEmulatorSetup& Setup) {
    TVirtualHidSetup S;
    S.Identity.VendorID = Setup.VendorID;
    S.Identity.ProductID = Setup.ProductID;
    S.Identity.VersionNumber = Setup.VersionNumber;
    S.Product = Setup.Product;
    S.Manufacturer = Setup.Manufacturer;
    // One report ID byte, 0 for unnumbered reports, plus 64 bytes of data; the model takes no
    // other size as valid.
    S.InputReportByteLength = 65;
    S.OutputReportByteLength = 65;
    S.UsesReportIds = false;
    FDevice = TVirtualHidDevice::Create(S);
    FDevice->SetOnWrite([this](const TVirtualHidDevice::TReport& Report) { OnWrite(Report); });
}

TDetectorEmulator::~TDetectorEmulator() {
    // The callback captures this, so it is detached before the members go; the device is shared
    // and could outlive the emulator.
    FDevice->SetOnWrite(nullptr);
    if (FDevice->IsPlugged()) FDevice->Unplug();
}

void TDetectorEmulator::Plug() {
    FDevice->Plug();
}

void TDetectorEmulator::Unplug() {
    FDevice->Unplug();
}

bool TDetectorEmulator::IsPlugged() const {
    return FDevice->IsPlugged();
}

std::vector<TDetectorRequest> TDetectorEmulator::GetRequests() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FModel.GetRequests();
}

std::vector<TDetectorBytes> TDetectorEmulator::GetSentReports() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FSent;
}

std::size_t TDetectorEmulator::GetSentReportCount() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FSent.size();
}

void TDetectorEmulator::HoldReplies(bool Hold) {
    std::lock_guard<std::mutex> Guard(FLock);
    FHold = Hold;
}

void TDetectorEmulator::ReleaseHeldReplies() {
    std::vector<TDetectorBytes> Held;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        // Taken out under the lock but sent after it: Send locks the same mutex, which is not
        // recursive. FHold stays as it was, so later replies may still be held.
        Held.swap(FHeld);
    }
    for (const auto& Report : Held)
        Send(Report);
}

std::size_t TDetectorEmulator::GetHeldReportCount() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FHeld.size();
}

void TDetectorEmulator::HoldNextReplyTo(std::uint8_t Selector) {
    std::lock_guard<std::mutex> Guard(FLock);
    // Kept as an int, with -1 for nothing armed, so that selector 0 can be armed too. The other
    // selector faults work the same way.
    FHoldSelector = Selector;
}

void TDetectorEmulator::SetReplyDelay(Cardinal Milliseconds) {
    std::lock_guard<std::mutex> Guard(FLock);
    FReplyDelay = Milliseconds;
}

std::size_t TDetectorEmulator::GetDelayedReportCount() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FDelayed.size();
}

void TDetectorEmulator::SetReportSpacing(Cardinal Milliseconds) {
    std::lock_guard<std::mutex> Guard(FLock);
    FReportSpacing = Milliseconds;
}

void TDetectorEmulator::DelayNextReplyTo(std::uint8_t Selector, Cardinal Milliseconds) {
    std::lock_guard<std::mutex> Guard(FLock);
    FDelaySelector = Selector;
    FSelectorDelay = Milliseconds;
}

std::size_t TDetectorEmulator::SendDueReplies() {
    std::vector<TDetectorBytes> Due;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        const UInt64 Now = GetTickCount64();
        std::size_t N = 0;
        // FDelayed is ordered by Due, so the first report not yet due ends the search. With due
        // times 100, 150 and 300 at tick 200, two go out and one stays.
        while (N < FDelayed.size() && FDelayed[N].Due <= Now)
            Due.push_back(std::move(FDelayed[N++].Report));
        FDelayed.erase(FDelayed.begin(), FDelayed.begin() + static_cast<std::ptrdiff_t>(N));
    }
    for (const auto& Report : Due)
        Send(Report);
    return Due.size();
}

void TDetectorEmulator::DelayNextReplyTail(std::uint8_t Selector, int InTime, Cardinal Milliseconds) {
    std::lock_guard<std::mutex> Guard(FLock);
    FTailSelector = Selector;
    FTailInTime = InTime;
    FTailDelay = Milliseconds;
}

void TDetectorEmulator::RepeatNextReplyTo(std::uint8_t Selector, Cardinal Milliseconds) {
    std::lock_guard<std::mutex> Guard(FLock);
    FRepeatSelector = Selector;
    FRepeatAfter = Milliseconds;
}

void TDetectorEmulator::CutNextReplyReport(int Index, std::size_t Size) {
    std::lock_guard<std::mutex> Guard(FLock);
    FCutIndex = Index;
    FCutSize = Size;
}

void TDetectorEmulator::IgnoreNextRequestTo(std::uint8_t Selector) {
    std::lock_guard<std::mutex> Guard(FLock);
    FIgnoreSelector = Selector;
}

void TDetectorEmulator::DropNextReplyReport(int Index) {
    std::lock_guard<std::mutex> Guard(FLock);
    FDropIndex = Index;
}

void TDetectorEmulator::AddExtraReportsToNextReply(int Count) {
    std::lock_guard<std::mutex> Guard(FLock);
    FExtraReports = Count;
}

void TDetectorEmulator::SendUnsolicited(const TDetectorBytes& Report) {
    // Goes straight out, past the faults and any queued replies, but is logged like the rest.
    Send(Report);
}

void TDetectorEmulator::QueueReadError(DWORD Error) {
    FDevice->QueueReadError(Error);
}

void TDetectorEmulator::SetCannotOpen(bool Value) {
    FDevice->SetOpenError(Value ? ERROR_ACCESS_DENIED : 0);
}

void TDetectorEmulator::SetCannotIdentify(bool Value) {
    FDevice->SetIdentifyError(Value ? ERROR_GEN_FAILURE : 0);
}

void TDetectorEmulator::OnWrite(const TVirtualHidDevice::TReport& Report) {
    std::vector<TDetectorBytes> Reply;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        Reply = FModel.TakeOutputReport(Report.data(), Report.size());
        // An incomplete or unanswered request ends here, which leaves the one-shot faults armed
        // for a later one.
        if (Reply.empty()) return;
        // A reply that is not empty means the model has just logged its request, so the last entry
        // is the right one.
        const int Selector = FModel.GetRequests().back().Selector;
        // Extras come first, so the indexes below count them: three reports with two extras have
        // indexes 0 to 4.
        if (FExtraReports > 0) {
            const TDetectorBytes Last = Reply.back();
            Reply.insert(Reply.end(), static_cast<std::size_t>(FExtraReports), Last);
            FExtraReports = 0;
        }
        // Dropping comes before cutting, so dropping 0 and cutting 1 shortens the report that was
        // number 2. An index past the end is used up without effect.
        if (FDropIndex >= 0) {
            if (static_cast<std::size_t>(FDropIndex) < Reply.size()) Reply.erase(Reply.begin() + FDropIndex);
            FDropIndex = -1;
        }
        if (FCutIndex >= 0) {
            if (static_cast<std::size_t>(FCutIndex) < Reply.size())
                Reply[static_cast<std::size_t>(FCutIndex)].resize(FCutSize);
            FCutIndex = -1;
        }
        // The model has already applied and logged the request, so an ignored upload still changes
        // its settings.
        if (FIgnoreSelector >= 0 && Selector == FIgnoreSelector) {
            FIgnoreSelector = -1;
            return;
        }
        bool Hold = FHold;
        if (FHoldSelector >= 0 && Selector == FHoldSelector) {
            Hold = true;
            FHoldSelector = -1;
        }
        // Leaves before the timing faults, so a delay, tail or repeat armed for this selector
        // waits for the next reply that is not held.
        if (Hold) {
            FHeld.insert(FHeld.end(), Reply.begin(), Reply.end());
            return;
        }
        Cardinal Delay = FReplyDelay;
        if (FDelaySelector >= 0 && Selector == FDelaySelector) {
            // Replaces the general delay rather than adding to it.
            Delay = FSelectorDelay;
            FDelaySelector = -1;
        }
        // When each report goes out, counted from the request.
        std::vector<Cardinal> Delays(Reply.size(), Delay);
        // With a delay of 100 and a spacing of 20, three reports get 100, 120 and 140.
        for (std::size_t I = 0; I < Delays.size(); ++I)
            Delays[I] += static_cast<Cardinal>(I) * FReportSpacing;
        // Overwrites delay and spacing from the first late report on: with FTailInTime 1 and
        // FTailDelay 500, those three become 100, 500 and 500. A negative count is taken as 0,
        // since as an unsigned index it would be huge.
        if (FTailSelector >= 0 && Selector == FTailSelector) {
            for (std::size_t I = static_cast<std::size_t>(std::max(FTailInTime, 0)); I < Delays.size(); ++I)
                Delays[I] = FTailDelay;
            FTailSelector = -1;
        }
        if (FRepeatSelector >= 0 && Selector == FRepeatSelector) {
            // The whole copy shares one time after the latest original: 100, 500 and 500 with
            // FRepeatAfter 50 put all three copies at 550.
            const Cardinal Again = *std::max_element(Delays.begin(), Delays.end()) + FRepeatAfter;
            const std::size_t N = Reply.size();
            for (std::size_t I = 0; I < N; ++I) {
                Reply.push_back(Reply[I]);
                Delays.push_back(Again);
            }
            FRepeatSelector = -1;
        }
        const UInt64 Now = GetTickCount64();
        std::vector<TDetectorBytes> AtOnce;
        for (std::size_t I = 0; I < Reply.size(); ++I) {
            // Never before a report kept back for an earlier request.
            if (Delays[I] == 0 && FDelayed.empty()) {
                AtOnce.push_back(std::move(Reply[I]));
                continue;
            }
            // Raised to the last queued time if that is later: at tick 1000, a delay of 0 behind a
            // report due at 1200 also gives 1200. This keeps FDelayed sorted, as SendDueReplies
            // needs.
            const UInt64 Due = std::max(Now + Delays[I], FDelayed.empty() ? UInt64(0) : FDelayed.back().Due);
            FDelayed.push_back({Due, std::move(Reply[I])});
        }
        Reply = std::move(AtOnce);
    }
    for (const auto& R : Reply)
        Send(R);
}

void TDetectorEmulator::Send(const TDetectorBytes& Report) {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        // Logged before the device gets it, so a program that has received a report finds it
        // already counted.
        FSent.push_back(Report);
    }
    // A report that was cut goes through the device's separate call for short ones.
    if (Report.size() < TDetectorModel::ReportSize)
        FDevice->SendShortInputReport(Report.data(), Report.size(), 0);
    else
        FDevice->SendInputReport(Report.data(), Report.size(), 0);
}
