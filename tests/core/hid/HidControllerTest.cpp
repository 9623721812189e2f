#include "core/hid/HidController.h"
#include "core/hid/HidBinding.h"
#include "core/hid/HidTestSupport.h"

#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/Library.h"
#include "platform/os/VirtualHid.h"
#include "platform/os/WinError.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Windows.h"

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

// The first scan tells of a change even with no device at all (its
// message's parameter is -1); a later scan that finds the same devices
// tells nothing; a device arriving or leaving is told.
TEST_F(HidControllerTest, OnlyTheFirstScanTellsOfAChangeWhenNothingChanged) {
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Changes > 0; }));
    EXPECT_EQ(1, R.Changes);
    EXPECT_EQ(0, C->GetDeviceCount());
    C->DeviceChange();
    EXPECT_EQ(1, R.Changes);
    TDetectorEmulator Detector;
    Detector.Plug();
    ASSERT_TRUE(PumpUntil([&] { return R.Changes == 2; }));
    ASSERT_NE(nullptr, R.Claimed);
    C->DeviceChange();
    EXPECT_EQ(2, R.Changes);
    EXPECT_EQ(1, C->GetDeviceCount());
    Release(R);
    Drop(C);
}

// A change announced while a scan runs (from the scan's own change handler)
// starts no second scan inside it.
TEST_F(HidControllerTest, AChangeAnnouncedDuringAScanStartsNoScanInsideIt) {
    TRecorder& R = NewRecorder();
    R.ClaimDetector = false;
    TJvHidDeviceController* C = NewController(R);
    int Inside = 0;
    C->SetOnDeviceChange(TNotifyEvent([&](TObject*) {
        ++Inside;
        if (Inside == 1) SendMessage(C->GetHiddenWindow(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, -1);
    }));
    ASSERT_TRUE(PumpUntil([&] { return Inside > 0; }));
    PumpTestMessages();
    EXPECT_EQ(1, Inside);
    // Outside a scan the same message scans, and as its parameter is -1 it
    // tells of a change.
    SendMessage(C->GetHiddenWindow(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, -1);
    EXPECT_EQ(2, Inside);
    Drop(C);
}

// Enumerating offers the plugged-in devices in list order and stops after
// the first handler that says no; a device left unclaimed has every handle
// the handler opened closed again, a claimed one keeps its reader's.
TEST_F(HidControllerTest, EnumerationStopsAtANoAndClosesWhatTheHandlerLeftOpen) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    R.ClaimDetector = false;
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return C->GetDeviceCount() == 1; }));
    TVirtualHidSetup Mouse;
    Mouse.Product = u"Mouse";
    auto Other = TVirtualHidDevice::Create(Mouse);
    Other->Plug();
    ASSERT_TRUE(PumpUntil([&] { return C->GetDeviceCount() == 2; }));
    struct TCase {
        const char* What;
        bool Go;      // the handler's answer
        bool Claim;   // whether it claims the detector
        Integer Offered;
    };
    const TCase Cases[] = {{"no at the first", false, false, 1},
                           {"yes to both", true, false, 2},
                           {"the detector claimed", true, true, 2}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.What);
        std::vector<Integer> Seen;
        C->SetOnEnumerate(TJvHidEnumerateEvent([&](TJvHidDevice* Dev, Integer Idx) {
            Seen.push_back(Idx);
            EXPECT_TRUE(Dev->OpenReadWriteHandle());
            EXPECT_TRUE(Dev->OpenOverlappedHandle(false));
            TJvHidDevice* Got = nullptr;
            if (K.Claim && Dev->ReadProductName() == u"E-TRAC" && C->ClaimDeviceByIndex(Got, Idx))
                R.Claimed = Got;
            return K.Go;
        }));
        EXPECT_EQ(K.Offered, C->Enumerate());
        std::vector<Integer> Expected;
        for (Integer I = 0; I < K.Offered; ++I)
            Expected.push_back(I);
        EXPECT_EQ(Expected, Seen);
        EXPECT_EQ(0, Other->GetOpenHandleCount());
        if (K.Claim) {
            ASSERT_NE(nullptr, R.Claimed);
            EXPECT_GT(Detector.GetDevice().GetOpenHandleCount(), 0);
        } else {
            EXPECT_EQ(0, Detector.GetDevice().GetOpenHandleCount());
        }
    }
    Release(R);
    Drop(C);
}

// A device that opens for queries only (no read and write access): listed,
// offered, its product string read through a query-only handle and
// claimable, but it gets no reader.
TEST_F(HidControllerTest, ADeviceOpenedOnlyForQueriesIsClaimedWithoutAReader) {
    TDetectorEmulator Detector;
    Detector.GetDevice().SetReadWriteOpenError(ERROR_ACCESS_DENIED);
    Detector.Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Changes > 0; }));
    ASSERT_EQ(1, C->GetDeviceCount());
    ASSERT_NE(nullptr, R.Claimed) << "its product string was read";
    EXPECT_FALSE(R.Claimed->GetHasReadWriteAccess());
    EXPECT_TRUE(R.Claimed->GetIsClaimed());
    EXPECT_FALSE(R.Claimed->HasReader());
    EXPECT_EQ(0x1CE1, R.Claimed->GetAttributes().VendorID);
    Release(R);
    Drop(C);
}

// The controller's data, data-error and unplug handlers pass on to every
// listed device that still has the controller's old one, not to a device
// given one of its own; a device whose data handler is taken away stops
// reading, and reads again with a new one.
TEST_F(HidControllerTest, NewHandlersPassOnToDevicesThatKeptTheControllersOld) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TVirtualHidSetup Mouse;
    Mouse.Product = u"Mouse";
    auto Other = TVirtualHidDevice::Create(Mouse);
    Other->Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr && C->GetDeviceCount() == 2; }));
    TJvHidDevice* Own = C->GetDevice(0) == R.Claimed ? C->GetDevice(1) : C->GetDevice(0);
    const TJvHidDataEvent OwnData([](TJvHidDevice*, Byte, const void*, Word) {});
    const TJvHidDataErrorEvent OwnError([](TJvHidDevice*, Cardinal) {});
    const TJvHidPlugEvent OwnUnplug([](TJvHidDevice*) {});
    Own->SetOnData(OwnData);
    Own->SetOnDataError(OwnError);
    Own->SetOnUnplug(OwnUnplug);
    TRecorder& Next = NewRecorder();
    C->SetOnDeviceData(TJvHidDataEvent(&Next, &TRecorder::Data));
    C->SetOnDeviceDataError(TJvHidDataErrorEvent(&Next, &TRecorder::DataError));
    C->SetOnDeviceUnplug(TJvHidPlugEvent(&Next, &TRecorder::Unplug));
    EXPECT_TRUE(R.Claimed->GetOnData() == C->GetOnDeviceData());
    EXPECT_TRUE(R.Claimed->GetOnDataError() == C->GetOnDeviceDataError());
    EXPECT_TRUE(R.Claimed->GetOnUnplug() == C->GetOnDeviceUnplug());
    EXPECT_TRUE(Own->GetOnData() == OwnData);
    EXPECT_TRUE(Own->GetOnDataError() == OwnError);
    EXPECT_TRUE(Own->GetOnUnplug() == OwnUnplug);
    // The claimed detector's reports reach the new handler.
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    Detector.SendUnsolicited(TDetectorBytes(64, 0x21));
    ASSERT_TRUE(PumpUntil([&] { return Next.Reports.size() == 1; }));
    EXPECT_TRUE(R.Reports.empty());
    // No handler, no reader; a handler again, a reader again.
    R.Claimed->SetOnData(nullptr);
    EXPECT_FALSE(R.Claimed->HasReader());
    R.Claimed->SetOnData(TJvHidDataEvent(&Next, &TRecorder::Data));
    EXPECT_TRUE(R.Claimed->HasReader());
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    Detector.SendUnsolicited(TDetectorBytes(64, 0x22));
    ASSERT_TRUE(PumpUntil([&] { return Next.Reports.size() == 2; }));
    EXPECT_EQ(0x22, Next.Reports[1][0]);
    Release(R);
    Drop(C);
}

// A read that completes without data (its result fails) is dropped
// silently: no report, no read error, and the reading goes on.
TEST_F(HidControllerTest, AReadEndingWithoutDataIsDroppedSilently) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    Detector.GetDevice().FailPendingReads(ERROR_READ_FAULT);
    Detector.SendUnsolicited(TDetectorBytes(64, 0x5B));
    ASSERT_TRUE(PumpUntil([&] { return !R.Reports.empty(); }));
    ASSERT_EQ(1u, R.Reports.size());
    EXPECT_EQ(0x5B, R.Reports[0][0]);
    EXPECT_TRUE(R.Errors.empty());
    Release(R);
    Drop(C);
}

// An error raised by the data handler goes back to the read thread, which
// ends there: the device reads nothing more, and no second reader starts,
// until it is released and claimed again.
TEST_F(HidControllerTest, AnErrorInTheDataHandlerEndsTheReaderUntilTheDeviceIsClaimedAgain) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    int Calls = 0;
    R.Claimed->SetOnData(TJvHidDataEvent([&](TJvHidDevice*, Byte, const void*, Word) {
        ++Calls;
        throw Exception("the handler failed");
    }));
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    Detector.SendUnsolicited(TDetectorBytes(64, 0x31));
    TThread* Reader = R.Claimed->GetReader();
    ASSERT_NE(nullptr, Reader);
    ASSERT_TRUE(PumpUntil([&] { return Reader->GetFinished(); }));
    EXPECT_EQ(1, Calls);
    ASSERT_NE(nullptr, Reader->GetFatalException());
    EXPECT_EQ("the handler failed", static_cast<Exception*>(Reader->GetFatalException())->GetMessage());
    // Ended: a handler set again starts no reader beside it.
    R.Claimed->SetOnData(TJvHidDataEvent(&R, &TRecorder::Data));
    EXPECT_EQ(Reader, R.Claimed->GetReader());
    Detector.SendUnsolicited(TDetectorBytes(64, 0x32));
    for (int K = 0; K < 20; ++K)
        PumpTestMessages();
    EXPECT_TRUE(R.Reports.empty());
    // Released and claimed again: it reads.
    Release(R);
    C->Enumerate();
    ASSERT_NE(nullptr, R.Claimed);
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    Detector.SendUnsolicited(TDetectorBytes(64, 0x33));
    ASSERT_TRUE(PumpUntil([&] { return !R.Reports.empty(); }));
    EXPECT_EQ(0x33, R.Reports.back()[0]);
    Release(R);
    Drop(C);
}

// Destroying the controller detaches every device: an unclaimed one is
// freed, a claimed one (the application's) is marked unplugged with its
// handles closed and is released by the application afterwards.
TEST_F(HidControllerTest, DestroyingTheControllerLeavesTheClaimedDeviceUnplugged) {
    TDetectorEmulator Detector;
    Detector.Plug();
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R);
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    Drop(C);
    EXPECT_FALSE(R.Claimed->GetPluggedIn());
    EXPECT_EQ(nullptr, R.Claimed->GetController());
    EXPECT_EQ(0, Detector.GetDevice().GetOpenHandleCount());
    EXPECT_EQ(0, SetupLibraryLoadCount());
    Release(R);
}

// A device that cannot be opened, or opened but not identified, is refused
// by its constructor with the controller's error and its text; the
// description stays the caller's.
TEST_F(HidControllerTest, ADeviceThatCannotBeOpenedOrIdentifiedIsRefusedWithItsReason) {
    TRecorder& R = NewRecorder();
    TJvHidDeviceController* C = NewController(R); // binds the libraries
    TDetectorEmulator Detector;
    Detector.Plug();
    ASSERT_TRUE(PumpUntil([&] { return R.Claimed != nullptr; }));
    Release(R);
    struct TCase {
        const char* What;
        AnsiString Path;
        bool CannotIdentify;
        const char* Message;
    };
    const TCase Cases[] = {
        {"a path that is not there", Detector.GetDevice().GetDevicePath() + "-gone", false,
         "Device cannot be opened"},
        {"attributes that cannot be read", Detector.GetDevice().GetDevicePath(), true,
         "Device cannot be identified"},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.What);
        Detector.SetCannotIdentify(K.CannotIdentify);
        SP_DEVINFO_DATA Data{};
        Data.cbSize = SP_DEVINFO_DATA_SIZE32;
        auto* Info = new TJvHidPnPInfo(nullptr, Data, K.Path);
        try {
            TJvHidDevice* Dev = new TJvHidDevice(Info, C);
            Dev->Free();
            ADD_FAILURE() << "the device was made";
        } catch (const EControllerError& E) {
            EXPECT_EQ(K.Message, E.GetMessage());
            EXPECT_EQ(K.Path, Info->GetDevicePath()) << "the description is still there";
            Info->Free();
        }
    }
    Detector.SetCannotIdentify(false);
    Drop(C);
}
