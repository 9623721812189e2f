// A main window connected to the simulated detector, for the end-to-end
// tests of the transfers: the detector is plugged, the window claims it by
// index (as its connection handling does), and the waits of the batches
// run on a clock that moves only by their own steps, after every report
// the detector has sent has reached the window.
#pragma once

#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/MainForm.h"
#include "core/ProgramTables.h"
#include "core/hid/HidController.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

void ResetWindowSystem();

// The four batches the window's buttons start, for the parameterised tests
// that run each of them: the button's click, whether it uploads, and whether
// it takes the whole detector or the patterns only.
struct TBatchButton {
    const char* What;
    void (TfrmMain::*Start)(TObject*);
    bool Upload;
    bool WholeDetector;
};

inline const TBatchButton BatchButtons[] = {
    {"WholeDownload", &TfrmMain::btnBDownloadClick, false, true},
    {"WholeUpload", &TfrmMain::btnBUploadClick, true, true},
    {"DownloadAll", &TfrmMain::btnPDownloadAllClick, false, false},
    {"UploadAll", &TfrmMain::btnPUploadAllClick, true, false},
};

// The window's own scan, as the program wires it: the detector is claimed
// for the link wherever it is found.
inline void ClaimTheDetectorOnEveryScan(TfrmMain* Form) {
    Form->USB->SetComponentStateFlag(csLoading, true);
    Form->USB->SetOnDeviceChange(TNotifyEvent([Form](TObject*) { Form->USB->Enumerate(); }));
    Form->USB->SetOnEnumerate(TJvHidEnumerateEvent([Form](TJvHidDevice* Dev, Integer Idx) {
        TJvHidDevice* Got = nullptr;
        if (Dev->ReadProductName() == u"E-TRAC" && Form->USB->ClaimDeviceByIndex(Got, Idx))
            Form->GetLink()->SetClaimedDevice(Got);
        return true;
    }));
    Form->USB->SetComponentStateFlag(csLoading, false);
}

class TMainFormSession {
public:
    TMainFormSession() : Clock(100000), ClockScope(&Clock) {
        InitHeadlessHid();
        InitApplication();
        Detector.Plug();
        Form = new TfrmMain(nullptr);
        Form->SetSoundOn(false);
        ClaimTheDetectorOnEveryScan(Form);
        Connected = PumpUntil([this] { return Form->GetLink()->GetClaimedDevice() != nullptr; }) &&
                    PumpUntil([this] { return Detector.GetDevice().GetOpenHandleCount() > 0; });
        SetDelayPump(&TMainFormSession::Pump);
        Current = this;
    }
    ~TMainFormSession() {
        Current = nullptr;
        Form->Free();
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }
    TMainFormSession(const TMainFormSession&) = delete;
    TMainFormSession& operator=(const TMainFormSession&) = delete;

    // Until every report the detector sent has been handed to the window.
    bool Settle() {
        return PumpUntil([this] {
            return static_cast<std::size_t>(Form->GetLink()->GetReadCounter()) ==
                   Detector.GetSentReportCount();
        });
    }
    // Until the running download is over, on the session's clock: a
    // download held while the detector may still send reports owed to a
    // request before it is written meanwhile. False when it is not over.
    bool Answered() {
        for (Cardinal Step = 0; Step < 2 * (OwedQuiet + CommandTimeout); ++Step) {
            if (Form->GetLink()->GetRunningCommand().empty()) break;
            DelayPumping(1);
        }
        return Settle() && Form->GetLink()->GetRunningCommand().empty();
    }
    // Runs inside every wait step, after the window's messages.
    std::function<void()> OnWaitStep;

    TManualTickClock Clock;
    TTickClockScope ClockScope;
    TDetectorEmulator Detector;
    TfrmMain* Form = nullptr;
    bool Connected = false;

private:
    static void Pump() {
        if (Application != nullptr) Application->ProcessMessages();
        if (Current == nullptr) return;
        Current->Settle();
        if (Current->OnWaitStep) Current->OnWaitStep();
    }
    static inline TMainFormSession* Current = nullptr;
};

// A test with a connected session and short ways to its parts.
class TMainFormSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        S = std::make_unique<TMainFormSession>();
        ASSERT_TRUE(S->Connected);
    }
    void TearDown() override { S.reset(); }

    TDetectorModel& Model() { return S->Detector.GetModel(); }
    TDataSet* Live(Integer Mode) { return S->Form->GetTables()->Live(Mode); }
    TPatternArrays& Patterns() { return S->Form->GetPatterns(); }

    std::unique_ptr<TMainFormSession> S;
};

// The file dialogs answered by the test while it lives: every request is
// kept, and each is answered with Answer, or cancelled while it is empty.
class TScriptedDialogs {
public:
    TScriptedDialogs() {
        FPrevious = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            Asked.push_back(R);
            if (BeforeAnswer) BeforeAnswer();
            A = Answer.empty() ? TDialogAnswer(IDCANCEL) : TDialogAnswer(IDOK, Answer);
            return true;
        });
    }
    ~TScriptedDialogs() { SetDialogResponder(FPrevious); }
    TScriptedDialogs(const TScriptedDialogs&) = delete;
    TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

    std::vector<TDialogRequest> Asked;
    AnsiString Answer;
    // Runs while the dialog is up, before it is answered.
    std::function<void()> BeforeAnswer;

private:
    TDialogResponder FPrevious;
};

// The factory mode "Factory Beach" (selector 04) as the tests of mode
// downloads give it to the detector: volume gain 9, "Smooth", "2" tones,
// tone ID sounds off, variability 13, limits 21, recovery fast and deep on,
// ground off, trash density on, and Pattern.
inline void SetFactoryBeach(TDetectorModel& Model, const std::vector<std::uint8_t>& PackedPattern) {
    const std::pair<std::size_t, std::uint8_t> Beach[] = {{12, 9},  {13, 2}, {14, 1}, {15, 1}, {16, 13},
                                                          {17, 21}, {18, 1}, {19, 1}, {21, 1}, {23, 1}};
    for (auto [Offset, Value] : Beach)
        Model.SetModeByte(0x04, Offset, Value);
    for (std::size_t I = 0; I < PackedPattern.size(); ++I)
        Model.SetModeByte(0x04, 40 + I, PackedPattern[I]);
}

// Every control on Page lies inside it and covers no other (bounds as laid
// out now); a failure names the controls.
inline void ExpectControlsInsideAndApart(TWinControl* Page) {
    const Integer W = Page->GetClientWidth(), H = Page->GetClientHeight();
    for (Integer I = 0; I < Page->GetControlCount(); ++I) {
        TControl* C = Page->GetControl(I);
        const TRect A = C->GetBoundsRect();
        EXPECT_TRUE(A.Left >= 0 && A.Top >= 0 && A.Right <= W && A.Bottom <= H)
            << C->GetName() << " leaves the page";
        for (Integer J = I + 1; J < Page->GetControlCount(); ++J) {
            const TRect B = Page->GetControl(J)->GetBoundsRect();
            EXPECT_TRUE(A.Right <= B.Left || B.Right <= A.Left || A.Bottom <= B.Top || B.Bottom <= A.Top)
                << C->GetName() << " overlaps " << Page->GetControl(J)->GetName();
        }
    }
}
