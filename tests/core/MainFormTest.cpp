#include "core/MainForm.h"

#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/JvLED.h"
#include "core/hid/HidController.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/ExtCtrls.h"

#include <gtest/gtest.h>

void ResetWindowSystem();

namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHeadlessHid();
        InitApplication();
    }
    void TearDown() override {
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }
};

} // namespace

TEST_F(MainFormTest, BuiltUnderTheLoadingProtocol) {
    auto* Form = new TfrmMain(nullptr);
    EXPECT_EQ(Form->USB, Form->FindComponent("USB"));
    EXPECT_EQ(Form->ledWrite, Form->FindComponent("ledWrite"));
    EXPECT_EQ(Form->ledRead, Form->FindComponent("ledRead"));
    EXPECT_EQ(Form->ledDUZUZ, Form->FindComponent("ledDUZUZ"));
    EXPECT_FALSE(Form->USB->IsLoading());
    EXPECT_EQ(16, Form->ledDUZUZ->GetWidth());
    EXPECT_EQ(clRed, Form->ledWrite->GetColorOn());
    EXPECT_EQ(clGray, Form->ledWrite->GetColorOff());
    EXPECT_EQ(clGray, Form->ledRead->GetColorOff());
    for (TJvLED* Led : {Form->ledDUZUZ, Form->ledWrite, Form->ledRead})
        EXPECT_FALSE(Led->GetStatus());
    EXPECT_EQ(300u, Form->timerLED->GetInterval());
    EXPECT_EQ(0, Form->GetLink()->GetWriteCounter());
    EXPECT_EQ("", Form->GetLink()->GetRunningCommand());
    EXPECT_EQ(6, Form->GetEventLog()->GetCount()); // the banner
    EXPECT_TRUE(Form->GetSoundOn());
    EXPECT_EQ(0x31, Form->FrameCheckByte(AnsiString("\x01\x00", 2), 2));
    Form->Free();
}

TEST_F(MainFormTest, PluggedDetectorIsScannedClaimedAndAnswersThroughTheWindow) {
    TDetectorEmulator Detector;
    Detector.Plug();
    auto* Form = new TfrmMain(nullptr);
    Form->SetSoundOn(false);
    int Parsed = 0;
    Form->GetLink()->SetParser("DownloadUniversalSettings", [&] {
        ++Parsed;
        Form->GetLink()->SetRunningCommand("");
    });
    // The claim by index, as the connection handling will make it.
    int Changes = 0;
    Form->USB->SetComponentStateFlag(csLoading, true);
    Form->USB->SetOnDeviceChange(TNotifyEvent([&](TObject*) {
        ++Changes;
        Form->USB->Enumerate();
    }));
    Form->USB->SetOnEnumerate(TJvHidEnumerateEvent([&](TJvHidDevice* Dev, Integer Idx) {
        TJvHidDevice* Got = nullptr;
        if (Dev->ReadProductName() == u"E-TRAC" && Form->USB->ClaimDeviceByIndex(Got, Idx))
            Form->GetLink()->SetClaimedDevice(Got);
        return true;
    }));
    Form->USB->SetComponentStateFlag(csLoading, false);
    ASSERT_TRUE(PumpUntil([&] { return Form->GetLink()->GetClaimedDevice() != nullptr; }));
    EXPECT_EQ(1, Changes); // the first scan, from the posted change
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));

    ASSERT_TRUE(Form->GetLink()->StartDownload(CmdDownloadUniversalSettings, 0x00));
    EXPECT_TRUE(Form->ledWrite->GetStatus());
    EXPECT_EQ("0 ", Form->GetWriteCaption());
    ASSERT_TRUE(PumpUntil([&] { return Parsed == 1; }));
    EXPECT_TRUE(Form->ledRead->GetStatus());
    Form->timerLEDTimer(Form->timerLED);
    EXPECT_FALSE(Form->ledRead->GetStatus());
    EXPECT_FALSE(Form->ledWrite->GetStatus());
    Form->Free(); // releases the claimed device
}

TEST_F(MainFormTest, DelayPumpingRunsTheWindowsMessages) {
    // Time moves only by the wait's own sleeps: 60 steps of 1 ms.
    TManualTickClock Clock(5000);
    TTickClockScope Scope(&Clock);
    auto* Form = new TfrmMain(nullptr);
    int Ticks = 0;
    auto* Timer = new TTimer(Form);
    Timer->SetInterval(10);
    Timer->SetOnTimer(TNotifyEvent([&](TObject*) { ++Ticks; }));
    Timer->SetEnabled(true);
    DelayPumping(60);
    EXPECT_GE(Ticks, 5); // a 10 ms timer inside a 60 ms wait
    EXPECT_LE(Ticks, 6);
    Form->Free();
}
