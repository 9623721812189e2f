#include "core/hid/HidController.h"
#include "core/hid/HidBinding.h"
#include "core/hid/HidTestSupport.h"

#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/Library.h"
#include "platform/os/VirtualHid.h"
#include "platform/os/WinError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>

namespace {

// Records what the controller tells the application.
struct TRecorder : TObject {
    int Changes = 0;
    std::vector<TJvHidDevice*> Arrived, Removed, Unplugged;
    std::vector<std::vector<Byte>> Reports;
    std::vector<Byte> ReportIds;
    std::vector<Cardinal> Errors;
    TJvHidDevice* Claimed = nullptr;
    TJvHidDeviceController* Controller = nullptr;
    bool ClaimDetector = true;

    void DeviceChange(TObject*) {
        ++Changes;
        if (Controller) Controller->Enumerate();
    }
    bool EnumerateDevice(TJvHidDevice* Dev, Integer Idx) {
        if (Dev->ReadProductName() != u"E-TRAC" || !ClaimDetector) return true;
        TJvHidDevice* Got = nullptr;
        if (Controller->ClaimDeviceByIndex(Got, Idx)) Claimed = Got;
        return true;
    }
    void Arrival(TJvHidDevice* D) { Arrived.push_back(D); }
    void Removal(TJvHidDevice* D) { Removed.push_back(D); }
    void Unplug(TJvHidDevice* D) { Unplugged.push_back(D); }
    void Data(TJvHidDevice*, Byte Id, const void* P, Word Size) {
        ReportIds.push_back(Id);
        const Byte* B = static_cast<const Byte*>(P);
        Reports.emplace_back(B, B + Size);
    }
    void DataError(TJvHidDevice*, Cardinal Error) { Errors.push_back(Error); }
};

class HidControllerTest : public ::testing::Test {
protected:
    void SetUp() override { InitHeadlessHid(); }
    void TearDown() override {
        // Whatever a failed assertion left behind: claimed devices first.
        for (TRecorder* R : Recorders)
            Release(*R);
        for (TJvHidDeviceController* C : Controllers)
            C->Free();
        UnplugAllVirtualHidDevices();
        UseVirtualHidBackend();
    }

    static void Release(TRecorder& R) {
        if (R.Claimed != nullptr) R.Claimed->Free();
        R.Claimed = nullptr;
    }
    void Drop(TJvHidDeviceController* C) {
        Controllers.erase(std::find(Controllers.begin(), Controllers.end(), C));
        C->Free();
    }

    std::vector<TJvHidDeviceController*> Controllers;
    std::vector<TRecorder*> Recorders;
    std::list<TRecorder> RecorderStore;
    TRecorder& NewRecorder() { return RecorderStore.emplace_back(); }

    // A controller wired as the main window wires it while it is streamed
    // (so setting OnDeviceChange does not scan at once).
    TJvHidDeviceController* NewController(TRecorder& R) {
        auto* C = new TJvHidDeviceController(nullptr);
        Controllers.push_back(C);
        Recorders.push_back(&R);
        C->SetComponentStateFlag(csLoading, true);
        R.Controller = C;
        C->SetOnDeviceChange(TNotifyEvent(&R, &TRecorder::DeviceChange));
        C->SetOnEnumerate(TJvHidEnumerateEvent(&R, &TRecorder::EnumerateDevice));
        C->SetOnArrival(TJvHidPlugEvent(&R, &TRecorder::Arrival));
        C->SetOnRemoval(TJvHidPlugEvent(&R, &TRecorder::Removal));
        C->SetOnDeviceUnplug(TJvHidPlugEvent(&R, &TRecorder::Unplug));
        C->SetOnDeviceData(TJvHidDataEvent(&R, &TRecorder::Data));
        C->SetOnDeviceDataError(TJvHidDataErrorEvent(&R, &TRecorder::DataError));
        C->SetComponentStateFlag(csLoading, false);
        return C;
    }

    static TDetectorBytes UniversalRequest(Byte Seq) {
        TDetectorBytes R(65, 0);
        R[1] = 0x7E;
        R[2] = Seq;
        R[4] = 0x7F;
        R[5] = 2;
        return R;
    }
};

} // namespace

TEST_F(HidControllerTest, WithoutHidAccessThereIsNoWindowAndNoScan) {
    UseNoHidBackend();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    EXPECT_FALSE(HidLibraryLoaded());
    EXPECT_EQ(nullptr, C->GetHiddenWindow());
    EXPECT_EQ(HidInterfaceClassGuid, C->GetHidGuid());
    EXPECT_TRUE(C->ScanPresentDevices().empty());
    PumpTestMessages();
    EXPECT_EQ(0, R.Changes);
    EXPECT_EQ(0, C->GetDeviceCount());
    Drop(C);
    EXPECT_EQ(0, SetupLibraryLoadCount());
}

TEST_F(HidControllerTest, FirstScanRunsFromThePostedChangeAndClaimsTheDetector) {
    TDetectorEmulator Detector;
    Detector.Plug(); // already plugged in at start
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    EXPECT_EQ(0, C->GetDeviceCount()); // nothing until the loop runs
    ASSERT_TRUE(PumpUntil([&] { return R.Changes > 0; }));
    EXPECT_EQ(1, R.Changes);
    ASSERT_EQ(1, C->GetDeviceCount());
    ASSERT_NE(nullptr, R.Claimed);
    EXPECT_TRUE(R.Claimed->GetIsClaimed());
    EXPECT_TRUE(R.Claimed->HasReader());
    EXPECT_EQ(1, C->GetNumCheckedOutDevices());

    // A second claim of the same device fails; indices outside fail.
    TJvHidDevice* Other = nullptr;
    EXPECT_FALSE(C->ClaimDeviceByIndex(Other, 0));
    EXPECT_FALSE(C->ClaimDeviceByIndex(Other, -1));
    EXPECT_FALSE(C->ClaimDeviceByIndex(Other, 1));
    EXPECT_EQ(nullptr, Other);

    // A report written reaches the emulator, the reply the data handler
    // (once the reader has its handle open, as any device's reports need).
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    DWORD Written = 0;
    const TDetectorBytes Request = UniversalRequest(0x12);
    ASSERT_TRUE(R.Claimed->WriteReport(Request.data(), 65, Written));
    EXPECT_EQ(65u, Written);
    ASSERT_TRUE(PumpUntil([&] { return !R.Reports.empty(); }));
    EXPECT_EQ(0, R.ReportIds[0]);
    ASSERT_EQ(64u, R.Reports[0].size());
    EXPECT_EQ(0x7E, R.Reports[0][0]);
    EXPECT_EQ(0x12, R.Reports[0][1]);

    Release(R);
    Drop(C);
}

TEST_F(HidControllerTest, ReleasingAClaimedDeviceLeavesAFreshOne) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr; }));
    // The claimed device is marked: a fresh one may be made at the freed
    // address, so the address alone tells nothing. The sleep time, data and
    // unplug handlers pass on to the fresh device; its error handler comes
    // from the controller again. The kept copy holds the marker alive.
    const TJvHidDataErrorEvent Marker([](TJvHidDevice*, Cardinal) {});
    R.Claimed->SetOnDataError(Marker);
    Release(R);
    ASSERT_EQ(1, C->GetDeviceCount());
    EXPECT_FALSE(C->GetDevice(0)->GetOnDataError() == Marker) << "a fresh device";
    EXPECT_FALSE(C->GetDevice(0)->GetIsClaimed());
    EXPECT_EQ(Detector.GetDevice().GetDevicePath(), C->GetDevice(0)->GetPnPInfo()->GetDevicePath());
    // The next enumeration claims it again.
    R.Claimed = nullptr;
    C->Enumerate();
    ASSERT_NE(nullptr, R.Claimed);
    Release(R);
    Drop(C);
}

TEST_F(HidControllerTest, UnrelatedDeviceArrivingKeepsTheClaim) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr; }));
    const int ChangesBefore = R.Changes;
    TVirtualHidSetup Mouse;
    Mouse.Product = u"Mouse";
    auto Other = TVirtualHidDevice::Create(Mouse);
    Other->Plug();
    ASSERT_TRUE(PumpUntil([&] { return R.Changes > ChangesBefore; }));
    EXPECT_EQ(2, C->GetDeviceCount());
    ASSERT_FALSE(R.Arrived.empty());
    EXPECT_EQ(u"Mouse", R.Arrived.back()->ReadProductName());
    EXPECT_TRUE(R.Claimed->GetIsClaimed());
    EXPECT_TRUE(R.Claimed->GetPluggedIn());

    // It leaves again: removal event, the detector stays.
    const int Before = R.Changes;
    Other->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return R.Changes > Before; }));
    EXPECT_EQ(1u, R.Removed.size());
    EXPECT_EQ(1, C->GetDeviceCount());
    EXPECT_TRUE(R.Claimed->GetPluggedIn());
    Release(R);
    Drop(C);
}

TEST_F(HidControllerTest, UnplugMarksTheClaimedDeviceAndCallsItsHandlerOnce) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr; }));
    const int Before = R.Changes;
    Detector.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return R.Changes > Before; }));
    ASSERT_EQ(1u, R.Unplugged.size());
    EXPECT_EQ(R.Claimed, R.Unplugged[0]);
    EXPECT_FALSE(R.Claimed->GetPluggedIn());
    EXPECT_EQ(1u, R.Removed.size());
    // Claimed: it stays listed until the application releases it.
    EXPECT_EQ(1, C->GetDeviceCount());
    Release(R);
    EXPECT_EQ(0, C->GetDeviceCount());
    Drop(C);
}

TEST_F(HidControllerTest, DevicesThatCannotBeOpenedOrIdentifiedAreLeftOut) {
    struct Case {
        bool CannotOpen, CannotIdentify;
    };
    for (const Case& K : {Case{true, false}, Case{false, true}}) {
        TDetectorEmulator Detector;
        Detector.SetCannotOpen(K.CannotOpen);
        Detector.SetCannotIdentify(K.CannotIdentify);
        Detector.Plug();
        TRecorder& R = NewRecorder();
        TJvHidDeviceController* C = NewController(R);
        ASSERT_TRUE(PumpUntil([&] { return R.Changes > 0; }));
        EXPECT_EQ(0, C->GetDeviceCount());
        EXPECT_EQ(nullptr, R.Claimed);
        Drop(C);
        Detector.Unplug();
        PumpTestMessages();
    }
}

TEST_F(HidControllerTest, ReadThatCannotStartIsReportedAndRetried) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    Detector.QueueReadError(ERROR_GEN_FAILURE);
    Detector.QueueReadError(ERROR_GEN_FAILURE);
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return R.Errors.size() >= 2; }));
    EXPECT_EQ(ERROR_GEN_FAILURE, R.Errors[0]);
    // Reading goes on afterwards.
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    Detector.SendUnsolicited(TDetectorBytes(64, 0x5A));
    ASSERT_TRUE(PumpUntil([&] { return !R.Reports.empty(); }));
    EXPECT_EQ(0x5A, R.Reports[0][0]);
    EXPECT_EQ(2u, R.Errors.size());
    Release(R);
    Drop(C);
}

TEST_F(HidControllerTest, WaitSliceLimits) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    R.ClaimDetector = false;
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return C->GetDeviceCount() == 1; }));
    TJvHidDevice* D = C->GetDevice(0);
    for (Integer Bad : {5, 20000}) {
        C->SetDevThreadSleepTime(Bad);
        EXPECT_EQ(Bad, C->GetDevThreadSleepTime());
        EXPECT_EQ(100, D->GetThreadSleepTime());
        C->SetDevThreadSleepTime(100);
    }
    C->SetDevThreadSleepTime(250);
    EXPECT_EQ(250, D->GetThreadSleepTime());
    EXPECT_EQ("1.0.35", C->GetVersion());
    Drop(C);
}

TEST_F(HidControllerTest, OnDeviceChangeSetOutsideLoadingScansAtOnce) {
    TDetectorEmulator Detector;
    Detector.Plug();
    auto* C = new TJvHidDeviceController(nullptr);
    Controllers.push_back(C);
    int Changes = 0;
    C->SetOnDeviceChange(TNotifyEvent([&](TObject*) { ++Changes; }));
    EXPECT_EQ(1, C->GetDeviceCount());
    // A scan from the handler's own setting, then the posted first scan.
    PumpTestMessages();
    EXPECT_EQ(2, Changes);
    Drop(C);
}
