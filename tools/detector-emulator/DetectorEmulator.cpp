#include "detector-emulator/DetectorEmulator.h"

#include "platform/os/WinError.h"

TDetectorEmulator::TDetectorEmulator(const TDetectorEmulatorSetup& Setup) {
    TVirtualHidSetup S;
    S.Identity.VendorID = Setup.VendorID;
    S.Identity.ProductID = Setup.ProductID;
    S.Identity.VersionNumber = Setup.VersionNumber;
    S.Product = Setup.Product;
    S.Manufacturer = Setup.Manufacturer;
    S.InputReportByteLength = 65;
    S.OutputReportByteLength = 65;
    S.UsesReportIds = false;
    FDevice = TVirtualHidDevice::Create(S);
    FDevice->SetOnWrite([this](const TVirtualHidDevice::TReport& Report) { OnWrite(Report); });
}

TDetectorEmulator::~TDetectorEmulator() {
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

void TDetectorEmulator::HoldReplies(bool Hold) {
    std::lock_guard<std::mutex> Guard(FLock);
    FHold = Hold;
}

void TDetectorEmulator::ReleaseHeldReplies() {
    std::vector<TDetectorBytes> Held;
    {
        std::lock_guard<std::mutex> Guard(FLock);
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
    FHoldSelector = Selector;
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
    bool Hold;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        Reply = FModel.TakeOutputReport(Report.data(), Report.size());
        if (Reply.empty()) return;
        if (FExtraReports > 0) {
            const TDetectorBytes Last = Reply.back();
            Reply.insert(Reply.end(), static_cast<std::size_t>(FExtraReports), Last);
            FExtraReports = 0;
        }
        if (FDropIndex >= 0) {
            if (static_cast<std::size_t>(FDropIndex) < Reply.size()) Reply.erase(Reply.begin() + FDropIndex);
            FDropIndex = -1;
        }
        Hold = FHold;
        if (FHoldSelector >= 0 && FModel.GetRequests().back().Selector == FHoldSelector) {
            Hold = true;
            FHoldSelector = -1;
        }
        if (Hold) FHeld.insert(FHeld.end(), Reply.begin(), Reply.end());
    }
    if (!Hold)
        for (const auto& R : Reply)
            Send(R);
}

void TDetectorEmulator::Send(const TDetectorBytes& Report) {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FSent.push_back(Report);
    }
    FDevice->SendInputReport(Report.data(), Report.size(), 0);
}
