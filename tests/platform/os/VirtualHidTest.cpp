/*
 * Drives emulated HID devices through Win32-style calls: enumeration, CreateFileA, plain and
 * overlapped reads, writes, HidD and HidP queries and SetupDi properties. A test creates a device
 * from one common setup, plugs it, opens it by its path, then feeds reports or errors in on the
 * device side and checks what arrives on the handle side. A completion routine runs only while the
 * thread that started the read waits alertably, so a pending read needs such a wait before its
 * record can be checked. The backend choice and the plugged devices outlast a single test, which
 * is why the fixture selects the virtual backend first and unplugs everything at the end.
 */
#include "OsTestSupport.h"

#include "platform/os/FileIo.h"
#include "platform/os/Hid.h"
#include "platform/os/HidBackend.h"
#include "platform/os/Kernel.h"
#include "platform/os/Library.h"
#include "platform/os/Sync.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// RegistryPropertiesAndStrings depends on these exact values: the numbers come back as hex text in
// the hardware ID, 0x0108 as REV_0108, and the product name as the device description. Nothing
// here sets a serial number, and the serial string query is expected to fail there.
TVirtualHidSetup DetectorSetup() {
    TVirtualHidSetup Setup;
    Setup.Identity.VendorID = 0x1234;
    Setup.Identity.ProductID = 0x0104;
    Setup.Identity.VersionNumber = 0x0108;
    Setup.Product = u"E-TRAC";
    Setup.Manufacturer = u"Detector maker";
    return Setup;
}

// The completion routine records into the record that the read was started
// with; hEvent carries the record.
struct TReadResult {
    // Counts completions, so a record reused for several reads still shows whether another one has
    // run. Error and Bytes hold only the latest outcome.
    int Calls = 0;
    DWORD Error = 0;
    DWORD Bytes = 0;
};

void RecordCompletion(DWORD Error, DWORD Bytes, LPOVERLAPPED Overlapped) {
    // ReadFileEx leaves hEvent to the caller, so it can hold a plain pointer here. The record must
    // therefore stay alive until the completion has run.
    auto* Result = static_cast<TReadResult*>(Overlapped->hEvent);
    ++Result->Calls;
    Result->Error = Error;
    Result->Bytes = Bytes;
}

// Waits alertably in slices until a completion ran; false when none ran in
// a generous number of slices (a hang guard, not a timing assertion).
bool WaitForCompletion() {
    // 500 slices of 20 ms give up after about ten seconds. A queued APC also ends SleepEx with
    // WAIT_IO_COMPLETION, so a true result is not proof by itself; the callers check their record
    // as well.
    for (int Slice = 0; Slice < 500; ++Slice)
        if (SleepEx(20, TRUE) == WAIT_IO_COMPLETION) return true;
    return false;
}

// FChanges goes up by one for each plug and each unplug, so plugging, unplugging and plugging
// again gives 3.
class VirtualHidTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualHidBackend();
        FCallback = RegisterDeviceChangeCallback([this] { ++FChanges; });
    }
    void TearDown() override {
        // The callback captures this fixture, so it must be gone before the fixture is. Taking it
        // out first also keeps the unplugging below from calling it.
        UnregisterDeviceChangeCallback(FCallback);
        UnplugAllVirtualHidDevices();
    }

    // Both share modes are granted so that a second handle can be open on the same device, as the
    // round trip does with its separate reader.
    HANDLE OpenReadWrite(const std::shared_ptr<TVirtualHidDevice>& Device, DWORD Flags = 0) {
        return CreateFileA(Device->GetDevicePath().c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, Flags, nullptr);
    }

    DWORD FCallback = 0;
    std::atomic<int> FChanges{0};
};

// Follows one device through its whole life with two handles: Rw for capabilities and writing,
// Reader for overlapped reads.
TEST_F(VirtualHidTest, PlugWriteReadUnplugRoundTrip) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    // Creating a device does not make it visible; plugging does. The change count is read right
    // after Plug without any wait, so the notification has to arrive before Plug returns.
    EXPECT_TRUE(EnumerateHidPaths().empty());
    Device->Plug();
    EXPECT_EQ(FChanges.load(), 1);

    auto Scan = ScanHidDevices();
    ASSERT_EQ(Scan.size(), 1u);
    EXPECT_EQ(Scan[0].Path, Device->GetDevicePath());
    EXPECT_EQ(Scan[0].DevInst, Device->GetDevInst());
    // A 4-byte length and three 2-byte numbers make 10 bytes, padded to 12 by the 4-byte
    // alignment.
    EXPECT_EQ(Scan[0].Attributes.Size, 12u);
    EXPECT_EQ(Scan[0].Attributes.VendorID, 0x1234);
    EXPECT_EQ(Scan[0].Attributes.ProductID, 0x0104);
    EXPECT_EQ(Scan[0].Attributes.VersionNumber, 0x0108);
    EXPECT_EQ(Scan[0].Product, u"E-TRAC");
    EXPECT_TRUE(Scan[0].ReadWrite);

    // Capabilities through the preparsed data.
    HANDLE Rw = OpenReadWrite(Device);
    ASSERT_NE(Rw, INVALID_HANDLE_VALUE);
    PHIDP_PREPARSED_DATA Preparsed = nullptr;
    ASSERT_TRUE(HidD_GetPreparsedData(Rw, &Preparsed));
    HIDP_CAPS Caps;
    ASSERT_EQ(HidP_GetCaps(Preparsed, &Caps), HIDP_STATUS_SUCCESS);
    // 64 data bytes plus one for the report ID, which takes its place in the buffer even though
    // this device does not number its reports.
    EXPECT_EQ(Caps.InputReportByteLength, 65);
    EXPECT_EQ(Caps.OutputReportByteLength, 65);
    EXPECT_EQ(Caps.UsagePage, 0xFF00);
    EXPECT_TRUE(HidD_FreePreparsedData(Preparsed));
    // The freed pointer is passed on purpose: the emulation has to answer it with a status, so
    // Preparsed must not be reset to null in between.
    EXPECT_EQ(HidP_GetCaps(Preparsed, &Caps), HIDP_STATUS_INVALID_PREPARSED_DATA);

    // A 65-byte output report: report ID 0, then 64 data bytes.
    BYTE Out[65] = {};
    // Values 1 to 64 all differ, so a shifted or dropped byte shows up in the comparison.
    for (int I = 1; I < 65; ++I)
        Out[I] = static_cast<BYTE>(I);
    DWORD Written = 0;
    ASSERT_TRUE(WriteFile(Rw, Out, sizeof(Out), &Written, nullptr));
    EXPECT_EQ(Written, 65u);
    auto Reports = Device->TakeWrittenReports();
    ASSERT_EQ(Reports.size(), 1u);
    // The device side sees the report with its ID byte, 65 bytes and not 64.
    EXPECT_EQ(Reports[0], std::vector<BYTE>(Out, Out + 65));

    // An input report on the overlapped read handle: 64 data bytes handed
    // up with report ID 0 in front.
    HANDLE Reader =
        CreateFileA(Device->GetDevicePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
    BYTE In[65];
    // The filler differs from the expected ID 0 and from the data bytes 0xA0 to 0xDF, so a byte
    // that was not written is noticed.
    std::memset(In, 0xEE, sizeof(In));
    TReadResult Result;
    OVERLAPPED Ov{};
    Ov.hEvent = &Result;
    ASSERT_TRUE(ReadFileEx(Reader, In, sizeof(In), &Ov, RecordCompletion));
    DWORD Bytes = 0;
    // With the wait argument FALSE, a read that is still pending fails with ERROR_IO_INCOMPLETE
    // instead of blocking the test.
    EXPECT_FALSE(GetOverlappedResult(Reader, &Ov, &Bytes, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    EXPECT_EQ(SleepEx(0, TRUE), 0u); // nothing there yet
    BYTE Data[64];
    for (int I = 0; I < 64; ++I)
        Data[I] = static_cast<BYTE>(0xA0 + I);
    Device->SendInputReport(Data, sizeof(Data));
    // The report completes the pending read, but RecordCompletion runs only inside this wait, on
    // this thread. Result must not be checked earlier.
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Result.Calls, 1);
    EXPECT_EQ(Result.Error, 0u);
    EXPECT_EQ(Result.Bytes, 65u);
    EXPECT_EQ(In[0], 0);
    EXPECT_EQ(std::vector<BYTE>(In + 1, In + 65), std::vector<BYTE>(Data, Data + 64));
    ASSERT_TRUE(GetOverlappedResult(Reader, &Ov, &Bytes, FALSE));
    EXPECT_EQ(Bytes, 65u);

    // Unplugging reports a change; the scan no longer finds it; a pending
    // read ends with "not connected" and no new one starts.
    TReadResult Pending;
    // A second OVERLAPPED and record keep the outcome of this read apart from the one already
    // checked.
    OVERLAPPED Ov2{};
    Ov2.hEvent = &Pending;
    ASSERT_TRUE(ReadFileEx(Reader, In, sizeof(In), &Ov2, RecordCompletion));
    Device->Unplug();
    EXPECT_EQ(FChanges.load(), 2);
    EXPECT_TRUE(ScanHidDevices().empty());
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Pending.Error, ERROR_DEVICE_NOT_CONNECTED);
    // The read's own error becomes the last error here, the same code the completion routine was
    // given.
    EXPECT_FALSE(GetOverlappedResult(Reader, &Ov2, &Bytes, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    // Ov2 can be used again because its earlier read has completed. This call fails at once, so no
    // further completion is to be waited for.
    EXPECT_FALSE(ReadFileEx(Reader, In, sizeof(In), &Ov2, RecordCompletion));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_FALSE(WriteFile(Rw, Out, sizeof(Out), &Written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    // Handles outlive the device: both still have to be closed after the unplug, and each closes
    // exactly once.
    EXPECT_TRUE(CloseHandle(Reader));
    EXPECT_TRUE(CloseHandle(Rw));
    EXPECT_FALSE(CloseHandle(Rw));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Four devices with the same identity differ only in the step that fails. All are enumerated, but
// the scan drops Locked, which cannot be opened at all, and Nameless, which cannot be identified.
// The scan keeps the order of plugging, so Good comes at 0 and QueryOnly at 1.
TEST_F(VirtualHidTest, ScanLeavesOutDevicesThatCannotBeOpenedOrIdentified) {
    auto Good = TVirtualHidDevice::Create(DetectorSetup());
    auto Locked = TVirtualHidDevice::Create(DetectorSetup());
    auto QueryOnly = TVirtualHidDevice::Create(DetectorSetup());
    auto Nameless = TVirtualHidDevice::Create(DetectorSetup());
    Locked->SetOpenError(ERROR_ACCESS_DENIED);
    // Only opening for read and write is refused. The scan can still identify the device, so it
    // stays in the list with ReadWrite false.
    QueryOnly->SetReadWriteOpenError(ERROR_ACCESS_DENIED);
    Nameless->SetIdentifyError(ERROR_GEN_FAILURE);
    for (auto& D : {Good, Locked, QueryOnly, Nameless})
        D->Plug();
    EXPECT_EQ(EnumerateHidPaths().size(), 4u);

    auto Scan = ScanHidDevices();
    ASSERT_EQ(Scan.size(), 2u);
    EXPECT_EQ(Scan[0].Path, Good->GetDevicePath());
    EXPECT_TRUE(Scan[0].ReadWrite);
    EXPECT_EQ(Scan[1].Path, QueryOnly->GetDevicePath());
    EXPECT_FALSE(Scan[1].ReadWrite);

    // Access 0 asks for queries only, and even that is refused, unlike for QueryOnly.
    EXPECT_EQ(CreateFileA(Locked->GetDevicePath().c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// An instance number is good for one plugging only, so a number kept from before an unplug must
// not be used to find the device again.
TEST_F(VirtualHidTest, ReplugGivesANewInstanceAndPathsOfUnpluggedDevicesDoNotOpen) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    Device->Plug();
    DWORD First = Device->GetDevInst();
    Device->Unplug();
    // An unplugged device is reported as not found, which a caller can tell from a plugged one
    // that refuses access.
    EXPECT_EQ(CreateFileA(Device->GetDevicePath().c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    Device->Plug();
    EXPECT_NE(Device->GetDevInst(), First);
    EXPECT_EQ(FChanges.load(), 3);
}

// Ends a read in four ways: refused at the start, failed while pending, cancelled, and cut off by
// closing the handle. Only the three that started run the completion routine, hence the 3 calls at
// the end.
TEST_F(VirtualHidTest, ReadErrorsOnDemandCancelAndClose) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    Device->Plug();
    HANDLE Reader = CreateFileA(Device->GetDevicePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
    BYTE In[65];
    TReadResult Result;
    OVERLAPPED Ov{};
    Ov.hEvent = &Result;

    // A read that cannot start.
    Device->QueueReadError(ERROR_GEN_FAILURE);
    // This call uses up the queued error, and the next ReadFileEx starts normally. Since the read
    // never started, no completion follows.
    EXPECT_FALSE(ReadFileEx(Reader, In, sizeof(In), &Ov, RecordCompletion));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_EQ(SysErrorMessage(static_cast<Integer>(ERROR_GEN_FAILURE)),
              "A device attached to the system is not functioning");

    // A read that fails while pending.
    ASSERT_TRUE(ReadFileEx(Reader, In, sizeof(In), &Ov, RecordCompletion));
    Device->FailPendingReads(ERROR_READ_FAULT);
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Result.Error, ERROR_READ_FAULT);
    // Starts at 1 so that the 0 checked below shows GetOverlappedResult wrote it on failure too.
    DWORD Bytes = 1;
    EXPECT_FALSE(GetOverlappedResult(Reader, &Ov, &Bytes, FALSE));
    EXPECT_EQ(Bytes, 0u);

    // A cancelled read.
    ASSERT_TRUE(ReadFileEx(Reader, In, sizeof(In), &Ov, RecordCompletion));
    // Cancelling does not skip the completion routine: the read still completes, with
    // ERROR_OPERATION_ABORTED. In and Ov stay in use until the wait has returned.
    EXPECT_TRUE(CancelIo(Reader));
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Result.Error, ERROR_OPERATION_ABORTED);

    // Closing the handle ends the pending read the same way; the record's
    // handle is then gone.
    ASSERT_TRUE(ReadFileEx(Reader, In, sizeof(In), &Ov, RecordCompletion));
    EXPECT_TRUE(CloseHandle(Reader));
    // The completion arrives after the handle is already closed, so the buffer and the record have
    // to outlive CloseHandle.
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_EQ(Result.Error, ERROR_OPERATION_ABORTED);
    EXPECT_FALSE(GetOverlappedResult(Reader, &Ov, &Bytes, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Result.Calls, 3);
}

// The worker owns the handle and its reads, while this thread sends one report and then stops it.
// Setting Terminated alone would not end an infinite SleepEx, so the stop also needs a queued APC.
TEST_F(VirtualHidTest, AnotherThreadInterruptsTheAlertableWait) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    Device->Plug();
    std::mutex Lock;
    std::condition_variable Ready;
    // Guarded by Lock; 0 means that the worker has not published its ID yet.
    DWORD ReaderId = 0;
    std::atomic<bool> Terminated{false};
    std::atomic<int> Reports{0};
    std::atomic<int> Wakes{0};
    BYTE LastFirstByte = 0;

    // The read thread of the HID link: read, wait alertably (here without a
    // slice at all), deliver, until terminated.
    std::thread Worker([&] {
        HANDLE Reader = CreateFileA(Device->GetDevicePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
        {
            std::lock_guard<std::mutex> Guard(Lock);
            // Only the worker can ask for its own ID, and the main thread needs it for OpenThread.
            ReaderId = GetCurrentThreadId();
        }
        Ready.notify_all();
        BYTE In[65];
        TReadResult Result;
        OVERLAPPED Ov{};
        Ov.hEvent = &Result;
        while (!Terminated) {
            if (!ReadFileEx(Reader, In, sizeof(In), &Ov, RecordCompletion)) break;
            // Tells a finished read from any other wake: the stopping APC also makes SleepEx
            // return WAIT_IO_COMPLETION, but leaves Calls unchanged.
            int Before = Result.Calls;
            while (!Terminated && Result.Calls == Before) {
                if (SleepEx(INFINITE, TRUE) == WAIT_IO_COMPLETION) ++Wakes;
            }
            // Stopped with the read still pending. In, Result and Ov live on this stack, so the
            // read is cancelled and its completion is run by SleepEx(0, TRUE) before they go away.
            if (Result.Calls == Before) {
                CancelIo(Reader);
                SleepEx(0, TRUE);
                break;
            }
            DWORD Bytes = 0;
            if (GetOverlappedResult(Reader, &Ov, &Bytes, FALSE) && Bytes > 0) {
                // In[0] is the report ID, so the data starts at In[1]. The byte is stored before
                // Reports goes up because the main thread reads it as soon as it sees the count
                // change; LastFirstByte is not atomic and relies on that order.
                LastFirstByte = In[1];
                ++Reports;
            }
        }
        CloseHandle(Reader);
    });
    {
        std::unique_lock<std::mutex> Guard(Lock);
        // The condition covers a worker that published its ID before this wait began, whose
        // notification would otherwise be missed.
        Ready.wait(Guard, [&] { return ReaderId != 0; });
    }
    BYTE Data[64] = {0x42};
    // The worker opened its handle before publishing its ID, so the report reaches it even when no
    // read is pending yet: it is queued until one asks.
    Device->SendInputReport(Data, sizeof(Data));
    while (Reports.load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(LastFirstByte, 0x42);

    // Stop it: terminate, then wake the wait from this thread.
    HANDLE Thread = OpenThread(THREAD_SET_CONTEXT, FALSE, ReaderId);
    ASSERT_NE(Thread, nullptr);
    // Must be set before the APC is queued. A worker woken first would still see false, go back
    // into the infinite wait, and join would hang.
    Terminated = true;
    EXPECT_NE(QueueUserAPC([](ULONG_PTR) {}, Thread, 0), 0u);
    Worker.join();
    EXPECT_TRUE(CloseHandle(Thread));
    // The wake that stopped the worker was not taken for a second report.
    EXPECT_EQ(Reports.load(), 1);
}

TEST_F(VirtualHidTest, WriteChecksTheReportAndTheEmulatorAnswers) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    Device->Plug();
    // An emulator answers each request with a report echoing its first byte.
    TVirtualHidDevice* Emulated = Device.get();
    // The device keeps this hook, so it captures a plain pointer: capturing the shared pointer
    // would make the device keep itself alive.
    Device->SetOnWrite([Emulated](const TVirtualHidDevice::TReport& Report) {
        // Report[0] is the ID, so the request's first data byte is Report[1]: a request of 0x10 is
        // answered with 0x11.
        BYTE Reply[64] = {static_cast<BYTE>(Report[1] + 1)};
        Emulated->SendInputReport(Reply, sizeof(Reply));
    });
    HANDLE Rw = OpenReadWrite(Device, FILE_FLAG_OVERLAPPED);
    ASSERT_NE(Rw, INVALID_HANDLE_VALUE);
    BYTE Out[65] = {0, 0x10};
    DWORD Written = 0;

    struct TCase {
        const char* Name;
        DWORD Size;
        BYTE ReportId;
        DWORD Error;
    };
    // 64 bytes leave no room for the ID byte and are refused because of the buffer. A full 65
    // bytes with a nonzero ID get a different error.
    const TCase Cases[] = {
        {"short buffer", 64, 0, ERROR_INVALID_USER_BUFFER},
        {"report id on an unnumbered device", 65, 1, ERROR_INVALID_PARAMETER},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Out[0] = C.ReportId;
        EXPECT_FALSE(WriteFile(Rw, Out, C.Size, &Written, nullptr));
        EXPECT_EQ(GetLastError(), C.Error);
    }
    Out[0] = 0;
    Device->SetWriteError(ERROR_GEN_FAILURE);
    EXPECT_FALSE(WriteFile(Rw, Out, 65, &Written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    // Setting 0 clears the error again, and the valid write below goes through.
    Device->SetWriteError(0);
    // Three writes were refused up to here, two for their content and one by the set error, and
    // none of them counts as written.
    EXPECT_EQ(Device->GetWrittenCount(), 0u);

    ASSERT_TRUE(WriteFile(Rw, Out, 65, &Written, nullptr));
    BYTE In[65] = {};
    DWORD Read = 0;
    ASSERT_TRUE(ReadFile(Rw, In, sizeof(In), &Read, nullptr));
    EXPECT_EQ(Read, 65u);
    EXPECT_EQ(In[0], 0);
    EXPECT_EQ(In[1], 0x11);

    // A query-only handle neither reads nor writes.
    HANDLE Query = CreateFileA(Device->GetDevicePath().c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(Query, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(Query, Out, 65, &Written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(Query);
    CloseHandle(Rw);
    // A failed write or a query-only open must not leave a handle counted as open.
    EXPECT_EQ(Device->GetOpenHandleCount(), 0);
}

// With room for two, reports 1, 2 and 3 leave 2 and 3 in the queue. The first read takes 2 and the
// flush removes 3.
TEST_F(VirtualHidTest, InputQueueKeepsTheNewestReportsAndFlushEmptiesIt) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    Device->Plug();
    HANDLE Rw = OpenReadWrite(Device);
    ULONG Count = 0;
    ASSERT_TRUE(HidD_GetNumInputBuffers(Rw, &Count));
    EXPECT_EQ(Count, 32u);
    // A queue size of 1 is refused while 2 is accepted, so 2 is the smallest that can be used to
    // force an overflow here.
    EXPECT_FALSE(HidD_SetNumInputBuffers(Rw, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(HidD_SetNumInputBuffers(Rw, 2));
    for (BYTE I = 1; I <= 3; ++I)
        Device->SendInputReport(&I, 1);
    BYTE In[65];
    DWORD Read = 0;
    ASSERT_TRUE(ReadFile(Rw, In, sizeof(In), &Read, nullptr));
    EXPECT_EQ(In[1], 2); // report 1 fell out of the queue of two
    EXPECT_TRUE(HidD_FlushQueue(Rw));
    // Null data of length 0 is a valid report and arrives padded with zeros. It also gives the
    // next ReadFile something to return, as the flush has emptied the queue.
    Device->SendInputReport(nullptr, 0);
    ASSERT_TRUE(ReadFile(Rw, In, sizeof(In), &Read, nullptr));
    EXPECT_EQ(In[1], 0); // the empty report sent after the flush, not report 3
    CloseHandle(Rw);
}

// A report cut short reaches a read as it was sent: its bytes and no more,
// where a whole one is padded to the input report's length.
TEST_F(VirtualHidTest, AShortReportIsReadAsItWasSent) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    Device->Plug();
    HANDLE Rw = OpenReadWrite(Device);
    const BYTE Data[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // The same 20 bytes are sent both ways. The short report is read as 21 bytes, the ID and the
    // data, and the ordinary one as 65. Reports come out in the order they were sent, so the short
    // one is read first.
    Device->SendShortInputReport(Data, sizeof(Data));
    Device->SendInputReport(Data, sizeof(Data));
    BYTE In[65];
    std::memset(In, 0xEE, sizeof(In));
    DWORD Read = 0;
    ASSERT_TRUE(ReadFile(Rw, In, sizeof(In), &Read, nullptr));
    EXPECT_EQ(Read, 21u);
    EXPECT_EQ(In[0], 0);
    EXPECT_EQ(std::vector<BYTE>(In + 1, In + 21), std::vector<BYTE>(Data, Data + 20));
    EXPECT_EQ(In[21], 0xEE) << "nothing written past the report";
    ASSERT_TRUE(ReadFile(Rw, In, sizeof(In), &Read, nullptr));
    EXPECT_EQ(Read, 65u);
    // The buffer is reused without refilling, so this 0 is padding that replaced the 0xEE checked
    // above.
    EXPECT_EQ(In[21], 0);
    CloseHandle(Rw);
}

// Asks for the device's texts by two routes: as narrow strings from the device's registry
// properties, and as wide strings through an open handle.
TEST_F(VirtualHidTest, RegistryPropertiesAndStrings) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    Device->Plug();
    GUID Guid;
    HidD_GetHidGuid(&Guid);
    EXPECT_EQ(Guid, HidInterfaceClassGuid);
    HDEVINFO Set = SetupDiGetClassDevsA(&Guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(Set, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA Info{};
    Info.cbSize = sizeof(Info);
    // The instance number alone selects the device, so Info can be filled by hand without
    // enumerating the set.
    Info.DevInst = Device->GetDevInst();
    struct TCase {
        DWORD Property;
        const char* Text;
    };
    const TCase Cases[] = {{SPDRP_DEVICEDESC, "E-TRAC"},
                           {SPDRP_MFG, "Detector maker"},
                           {SPDRP_CLASS, "HIDClass"},
                           {SPDRP_HARDWAREID, "HID\\VID_1234&PID_0104&REV_0108"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        char Buffer[1024] = {};
        DWORD Type = 0, Needed = 0;
        // A null buffer of size 0 is how a caller asks for the needed size. The call counts as
        // failed, so the last error has to tell this case from a real failure.
        EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(Set, &Info, C.Property, &Type, nullptr, 0, &Needed));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(
            Set, &Info, C.Property, &Type, reinterpret_cast<PBYTE>(Buffer), sizeof(Buffer), &Needed));
        EXPECT_STREQ(Buffer, C.Text);
    }
    // A property the device lacks gives ERROR_INVALID_DATA even with no buffer, so a caller can
    // tell it from one that merely needs room.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(Set, &Info, SPDRP_LOCATION_INFORMATION, nullptr, nullptr,
                                                   0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(Set));
    // The first call ended the set, and its handle is refused from then on.
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(Set));

    HANDLE Rw = OpenReadWrite(Device);
    WideChar Text[254];
    // The length is given in bytes, not in characters.
    ASSERT_TRUE(HidD_GetManufacturerString(Rw, Text, sizeof(Text)));
    EXPECT_EQ(WideString(Text), u"Detector maker");
    EXPECT_FALSE(HidD_GetSerialNumberString(Rw, Text, sizeof(Text)));
    // A small buffer gets the start of the text, terminated.
    ASSERT_TRUE(HidD_GetProductString(Rw, Text, 3 * sizeof(WideChar)));
    // Three characters of room hold two of text and the terminating zero, so E-TRAC is cut to E-
    // and the call still succeeds.
    EXPECT_EQ(WideString(Text), u"E-");
    CloseHandle(Rw);
}

// Changing the backend hides plugged devices without unplugging them: after switching back, the
// same device is enumerated again without another Plug.
TEST_F(VirtualHidTest, WithoutHidAccessThereAreNoLibrariesAndNoDevices) {
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    Device->Plug();
    UseNoHidBackend();
    EXPECT_FALSE(IsHidAccessAvailable());
    // Loading the two libraries follows the backend too, so code that loads them at run time meets
    // an ordinary missing module.
    EXPECT_EQ(LoadLibraryA("HID.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA("SetupApi.dll"), nullptr);
    EXPECT_TRUE(EnumerateHidPaths().empty());
    UseVirtualHidBackend();
    EXPECT_EQ(EnumerateHidPaths().size(), 1u);
    HMODULE Hid = LoadLibraryA("HID.dll");
    EXPECT_NE(Hid, nullptr);
    EXPECT_TRUE(FreeLibrary(Hid));
}

TEST_F(VirtualHidTest, SetupDiRejectsBadFlagsAndForeignClasses) {
    // An interface class needs DIGCF_DEVICEINTERFACE as well; DIGCF_PRESENT alone is refused.
    EXPECT_EQ(SetupDiGetClassDevsA(&HidInterfaceClassGuid, nullptr, nullptr, DIGCF_PRESENT),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    GUID Other = HidInterfaceClassGuid;
    // Flipping one bit is enough to get a class other than HID.
    Other.Data1 ^= 1;
    auto Device = TVirtualHidDevice::Create(DetectorSetup());
    // With a device plugged, the empty result below comes from the foreign class and not from a
    // lack of devices.
    Device->Plug();
    HDEVINFO Set = SetupDiGetClassDevsA(&Other, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // A foreign class is no error at this point: the set is valid but empty, and the first
    // enumeration call reports the end of the list.
    ASSERT_NE(Set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA Data{};
    Data.cbSize = sizeof(Data);
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(Set, nullptr, &Other, 0, &Data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    // A wrong structure size has to be reported as a bad parameter and not as the end of the list.
    Data.cbSize = 3;
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(Set, nullptr, &HidInterfaceClassGuid, 0, &Data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetupDiDestroyDeviceInfoList(Set);
}

} // namespace
