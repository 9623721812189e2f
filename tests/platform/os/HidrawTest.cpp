/*
 * Runs the hidraw backend on a made-up sysfs tree and device folder below a temporary directory,
 * and feeds byte strings to the readers of kernel messages and report descriptors. The fixture
 * builds the tree, points the backend at it and goes back to the virtual backend afterwards; in
 * between, the tests use Win32-style calls such as CreateFileA and ReadFileEx. Regular files, and
 * once a pseudo-terminal, take the place of the device nodes. Read completions run on the test's
 * own thread during an alertable SleepEx, while change notifications come from a monitor thread,
 * so the counters they touch are kept under a lock.
 */
#include "OsTestSupport.h"

#include "platform/os/FileIo.h"
#include "platform/os/HidBackend.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A byte string from a literal that may hold zero bytes.
#define BIN(Literal) std::string(Literal, sizeof(Literal) - 1)

// A vendor-defined device with one 64-byte input and one 64-byte output
// report, no report IDs (the detector's kind).
const std::string VendorDescriptor = BIN("\x06\x00\xFF" // usage page 0xFF00
                                         "\x09\x01"     // usage 1
                                         "\xA1\x01"     // collection (application)
                                         "\x15\x00"     //   logical minimum 0
                                         "\x26\xFF\x00" //   logical maximum 255
                                         "\x75\x08"     //   report size 8
                                         "\x95\x40"     //   report count 64
                                         "\x09\x01"     //   usage 1
                                         "\x81\x02"     //   input
                                         "\x95\x40"     //   report count 64
                                         "\x09\x01"     //   usage 1
                                         "\x91\x02"     //   output
                                         "\xC0"         // end collection
);

// These paths are relative to the temporary root, so that the same text serves for writing files
// and making links.
const char* const UsbDevice = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
// The HID folder lies two levels below the USB device folder, with the interface folder between
// them. The product and version files are in the upper one, so they are found only by climbing
// from the HID folder.
const char* const DetectorHid = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:04D8:F1AB.0001";
// No folder above this one holds USB files, so the name and IDs can come from its uevent alone.
const char* const KeyboardHid = "sys/devices/virtual/misc/uhid/0005:1234:5678.0002";
const char* const BrokenHid = "sys/devices/virtual/misc/uhid/0003:0000:0000.0003";
const char* const GoneHid = "sys/devices/virtual/misc/uhid/0003:1111:2222.0004";

// sysfs as the kernel lays it out for four hidraw nodes: a USB detector
// (hidraw0), a device without a USB parent (hidraw1), a node whose HID id
// cannot be read (hidraw2) and one whose device node is missing (hidraw3).
void BuildTree(const TTempFolder& Root) {
    Root.Write(std::string(UsbDevice) + "/idVendor", "04d8\n");
    Root.Write(std::string(UsbDevice) + "/idProduct", "f1ab\n");
    // The text is hexadecimal: 0108 has to come back as version 0x0108.
    Root.Write(std::string(UsbDevice) + "/bcdDevice", "0108\n");
    Root.Write(std::string(UsbDevice) + "/product", "E-TRAC\n");
    Root.Write(std::string(UsbDevice) + "/manufacturer", "Test Devices\n");
    // HID_NAME differs from the product file on purpose, so the scan test can tell which of the
    // two was used.
    Root.Write(std::string(DetectorHid) + "/uevent",
               "DRIVER=hid-generic\nHID_ID=0003:000004D8:0000F1AB\nHID_NAME=Test Devices E-TRAC\n"
               "HID_PHYS=usb-0000:00:14.0-2/input0\nHID_UNIQ=\nMODALIAS=hid:b0003g0001v000004D8p0000F1AB\n");
    Root.Write(std::string(DetectorHid) + "/report_descriptor", VendorDescriptor);
    Root.MakeDir(std::string(DetectorHid) + "/hidraw/hidraw0");
    // A relative link is resolved from the folder that holds it: from hidraw/hidraw0, two levels
    // up is the HID folder with uevent and report_descriptor.
    Root.Link(std::string(DetectorHid) + "/hidraw/hidraw0/device", "../..");

    Root.Write(std::string(KeyboardHid) + "/uevent",
               "HID_ID=0005:00001234:00005678\nHID_NAME=Test Devices Keyboard\nHID_UNIQ=aa:bb:cc\n");
    Root.Write(std::string(KeyboardHid) + "/report_descriptor", VendorDescriptor);
    Root.MakeDir(std::string(KeyboardHid) + "/hidraw/hidraw1");
    Root.Link(std::string(KeyboardHid) + "/hidraw/hidraw1/device", "../..");

    // The vendor field zz is not a hex number, which makes the whole ID unreadable although the
    // node itself can be opened.
    Root.Write(std::string(BrokenHid) + "/uevent", "HID_ID=0003:zz:0000\n");
    Root.MakeDir(std::string(BrokenHid) + "/hidraw/hidraw2");
    Root.Link(std::string(BrokenHid) + "/hidraw/hidraw2/device", "../..");

    // The ID is well formed here; what this device lacks is a file in dev, where only hidraw0 to
    // hidraw2 are written below.
    Root.Write(std::string(GoneHid) + "/uevent", "HID_ID=0003:00001111:00002222\n");
    Root.MakeDir(std::string(GoneHid) + "/hidraw/hidraw3");
    Root.Link(std::string(GoneHid) + "/hidraw/hidraw3/device", "../..");

    // The target is resolved from sys/class/hidraw, so two levels up is sys. The layout follows
    // the kernel's, where the class folder holds links into the device tree.
    Root.Link("sys/class/hidraw/hidraw0", "../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/"
                                          "0003:04D8:F1AB.0001/hidraw/hidraw0");
    Root.Link("sys/class/hidraw/hidraw1",
              "../../devices/virtual/misc/uhid/0005:1234:5678.0002/hidraw/hidraw1");
    Root.Link("sys/class/hidraw/hidraw2",
              "../../devices/virtual/misc/uhid/0003:0000:0000.0003/hidraw/hidraw2");
    Root.Link("sys/class/hidraw/hidraw3",
              "../../devices/virtual/misc/uhid/0003:1111:2222.0004/hidraw/hidraw3");
    // An entry that is no hidraw node. The enumeration has to pass over it, since exactly four
    // paths are expected.
    Root.MakeDir("sys/class/hidraw/not-a-node");
    // An empty regular file can be opened like a node, and a read from it meets the end at once.
    Root.Write("dev/hidraw0", "");
    Root.Write("dev/hidraw1", "");
    Root.Write("dev/hidraw2", "");
}

// Binary mode and the stream buffer keep zero bytes, which reports are full of. A file that cannot
// be opened gives an empty string.
std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// Gives each test its own tree with the backend already pointed at it. A test may rewrite nodes or
// select the backend again, as the monitor tests do, because the next one starts from a new
// fixture object.
class HidrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildTree(FRoot);
        UseHidrawBackend(FRoot.Path() + "/sys", FRoot.Path() + "/dev");
    }
    // TearDown runs before FRoot is destroyed, so the backend is switched away while its folders
    // are still there.
    void TearDown() override { UseVirtualHidBackend(); }
    AnsiString Node(int N) const { return FRoot.Path() + "/dev/hidraw" + std::to_string(N); }

    TTempFolder FRoot;
};

TEST_F(HidrawTest, EnumerationFindsTheNodesAndTheScanKeepsTheUsableOnes) {
    EXPECT_TRUE(IsHidAccessAvailable());
    auto Paths = EnumerateHidPaths();
    // hidraw3 is counted although it has no device node, so the listing goes by sysfs and leaves
    // it to the opening to fail. The paths are expected in node order, and the size must hold
    // before they are indexed.
    ASSERT_EQ(Paths.size(), 4u);
    for (int N = 0; N < 4; ++N)
        EXPECT_EQ(Paths[N], Node(N));

    auto Scan = ScanHidDevices();
    // Two of the four are left: hidraw2 drops out for its unreadable ID and hidraw3 for its
    // missing node.
    ASSERT_EQ(Scan.size(), 2u);
    EXPECT_EQ(Scan[0].Path, Node(0));
    EXPECT_EQ(Scan[0].Attributes.VendorID, 0x04D8);
    EXPECT_EQ(Scan[0].Attributes.ProductID, 0xF1AB);
    EXPECT_EQ(Scan[0].Attributes.VersionNumber, 0x0108);
    // The USB parent's product string, not the HID name.
    EXPECT_EQ(Scan[0].Product, u"E-TRAC");
    // Without a USB parent the HID name stands for the product.
    EXPECT_EQ(Scan[1].Path, Node(1));
    EXPECT_EQ(Scan[1].Attributes.VendorID, 0x1234);
    // The version comes from the USB parent's bcdDevice; without such a parent it is 0.
    EXPECT_EQ(Scan[1].Attributes.VersionNumber, 0);
    EXPECT_EQ(Scan[1].Product, u"Test Devices Keyboard");
    // Two devices present at the same time must not share an instance handle.
    EXPECT_NE(Scan[0].DevInst, Scan[1].DevInst);
    // The same devices keep their instance handles in the next scan.
    auto Again = ScanHidDevices();
    ASSERT_EQ(Again.size(), 2u);
    EXPECT_EQ(Again[0].DevInst, Scan[0].DevInst);

    // Why the other two were left out.
    HANDLE Broken = CreateFileA(Node(2).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Access 0 opens a node for queries only. This succeeds for hidraw2, so it is the attribute
    // query, not the opening, that turns the device down.
    ASSERT_NE(Broken, INVALID_HANDLE_VALUE);
    HIDD_ATTRIBUTES Attributes{};
    EXPECT_FALSE(HidD_GetAttributes(Broken, &Attributes));
    CloseHandle(Broken);
    EXPECT_EQ(
        CreateFileA(Node(3).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A query-only open needs the device node too.
    EXPECT_EQ(CreateFileA(Node(3).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(HidrawTest, ReportLengthsComeFromTheDescriptorAndReportsKeepTheirLayout) {
    HANDLE Rw = CreateFileA(Node(0).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(Rw, INVALID_HANDLE_VALUE);
    PHIDP_PREPARSED_DATA Preparsed = nullptr;
    ASSERT_TRUE(HidD_GetPreparsedData(Rw, &Preparsed));
    HIDP_CAPS Caps{};
    ASSERT_EQ(HidP_GetCaps(Preparsed, &Caps), HIDP_STATUS_SUCCESS);
    // The capabilities were copied into Caps, so the parsed data can be released before they are
    // checked.
    HidD_FreePreparsedData(Preparsed);
    EXPECT_EQ(Caps.UsagePage, 0xFF00);
    EXPECT_EQ(Caps.Usage, 1);
    // 64 data bytes plus one for the report ID, which is counted even though this device uses no
    // IDs. A kind of report the descriptor does not declare has length 0, not 1, as the feature
    // length shows.
    EXPECT_EQ(Caps.InputReportByteLength, 65);
    EXPECT_EQ(Caps.OutputReportByteLength, 65);
    EXPECT_EQ(Caps.FeatureReportByteLength, 0);

    // The 65-byte write reaches the node whole, report ID 0 first.
    BYTE Out[65] = {0, 'E', 'T'};
    DWORD Written = 0;
    ASSERT_TRUE(WriteFile(Rw, Out, sizeof(Out), &Written, nullptr));
    EXPECT_EQ(Written, 65u);
    // The node is a regular file, so what the backend wrote can be read back from it.
    EXPECT_EQ(ReadAll(Node(0)), std::string(reinterpret_cast<char*>(Out), 65));
    CloseHandle(Rw);

    // A node that hands up 64 bytes: read as 65 with report ID 0 in front.
    std::string Report(64, '\0');
    // The bytes run from 1 to 64, each different and none 0, so a shifted or lost byte cannot pass
    // for the report ID in front.
    for (int I = 0; I < 64; ++I)
        Report[I] = static_cast<char>(I + 1);
    // The file holds exactly one report: the first read takes all of it and the second finds the
    // end.
    FRoot.Write("dev/hidraw1", Report);
    HANDLE Reader =
        CreateFileA(Node(1).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
    BYTE In[65] = {};
    // The completion routine is a plain function pointer, so the lambda cannot capture anything,
    // and static variables carry its results out.
    static DWORD Error, Bytes;
    // 99 is only a marker; finding 0 afterwards shows that the completion routine really ran.
    Error = 99;
    // The request goes on using In and Ov after ReadFileEx has returned, so both have to live
    // until the completion has run.
    OVERLAPPED Ov{};
    ASSERT_TRUE(ReadFileEx(Reader, In, sizeof(In), &Ov, [](DWORD E, DWORD B, LPOVERLAPPED) {
        Error = E;
        Bytes = B;
    }));
    // The completion runs on this thread inside the alertable wait, and the return value says so.
    // The 1000 milliseconds are only an upper limit.
    EXPECT_EQ(SleepEx(1000, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(Error, 0u);
    EXPECT_EQ(Bytes, 65u);
    EXPECT_EQ(In[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(In + 1), 64), Report);
    // The node's end: the device is gone.
    ASSERT_TRUE(ReadFileEx(Reader, In, sizeof(In), &Ov, [](DWORD E, DWORD, LPOVERLAPPED) { Error = E; }));
    EXPECT_EQ(SleepEx(1000, TRUE), WAIT_IO_COMPLETION);
    // End of file on the node is reported as a lost device, not as a successful read of 0 bytes.
    EXPECT_EQ(Error, ERROR_DEVICE_NOT_CONNECTED);
    CloseHandle(Reader);

    // A buffer shorter than the input report is refused.
    Reader =
        CreateFileA(Node(1).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    // 64 bytes are one too few for the 65 that include the report ID. The call itself refuses, so
    // no completion follows.
    EXPECT_FALSE(ReadFileEx(Reader, In, 64, &Ov, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
    CloseHandle(Reader);
}

// A node that hands up fewer bytes than the device's input report (a report
// cut short on its way) is read as short as it came, never padded with
// zeros that the device did not send. A pseudo-terminal stands in for the
// node: each read takes what was written to it.
TEST_F(HidrawTest, AReportCutShortIsReadAsShortAsItCame) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    const int Master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(Master, 0);
    ASSERT_EQ(0, grantpt(Master));
    // The other end cannot be opened by name until it has been granted and unlocked.
    ASSERT_EQ(0, unlockpt(Master));
    char Name[128] = {};
    ASSERT_EQ(0, ptsname_r(Master, Name, sizeof Name));
    // This end stays open until the reader is closed, so the terminal and its raw settings are in
    // use all the time the backend works with it.
    const int Slave = open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(Slave, 0);
    termios Raw{};
    ASSERT_EQ(0, tcgetattr(Slave, &Raw));
    // In its default mode the terminal would hold bytes back until a newline and act on some of
    // them. The 64-byte report, for one, ends with 0x40 + 63 = 0x7F, the usual erase character.
    cfmakeraw(&Raw);
    ASSERT_EQ(0, tcsetattr(Slave, TCSANOW, &Raw));
    // symlink fails on a name that exists, so the regular file has to go first. Opening node 0
    // then leads to the terminal.
    ASSERT_EQ(0, std::remove(Node(0).c_str()));
    ASSERT_EQ(0, symlink(Name, Node(0).c_str()));
    HANDLE Reader =
        CreateFileA(Node(0).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(Reader, INVALID_HANDLE_VALUE);
    // 64 is a whole report; 20, 11 and 1 are cut short. All go through one open handle, so bytes
    // left over from one round would show in the next.
    for (std::size_t Size : {std::size_t(64), std::size_t(20), std::size_t(11), std::size_t(1)}) {
        SCOPED_TRACE(Size);
        std::vector<BYTE> Sent(Size);
        for (std::size_t I = 0; I < Size; ++I)
            Sent[I] = static_cast<BYTE>(0x40 + I);
        ASSERT_EQ(static_cast<ssize_t>(Size), write(Master, Sent.data(), Size));
        BYTE In[65];
        // The data lies between 0x40 and 0x7F and the report ID is 0, so 0xEE can only be a byte
        // that was not written.
        std::fill(std::begin(In), std::end(In), 0xEE);
        static DWORD Error, Bytes;
        // The statics keep their values from the previous round and have to be reset, or an old
        // result could pass for a new one.
        Error = 99;
        Bytes = 0;
        OVERLAPPED Ov{};
        ASSERT_TRUE(ReadFileEx(Reader, In, sizeof(In), &Ov, [](DWORD E, DWORD B, LPOVERLAPPED) {
            Error = E;
            Bytes = B;
        }));
        ASSERT_EQ(SleepEx(1000, TRUE), WAIT_IO_COMPLETION);
        EXPECT_EQ(0u, Error);
        // The report ID in front adds one: 20 bytes from the node are reported as 21, not as the
        // full 65.
        EXPECT_EQ(Size + 1, Bytes);
        EXPECT_EQ(0, In[0]);
        EXPECT_EQ(Sent, std::vector<BYTE>(In + 1, In + 1 + Size));
        // The rest of the buffer must be untouched, so zeros filled in behind a short report would
        // be caught too.
        for (std::size_t I = Size + 1; I < sizeof(In); ++I)
            ASSERT_EQ(0xEE, In[I]) << I;
    }
    CloseHandle(Reader);
    close(Slave);
    close(Master);
}

TEST_F(HidrawTest, ChangesInTheDeviceFolderAreReportedWhereNetlinkIsNotUsed) {
    // The third argument selects the folder watch instead of netlink, so creating a file in dev is
    // enough to cause a notification.
    UseHidrawBackend(FRoot.Path() + "/sys", FRoot.Path() + "/dev", true);
    std::mutex Lock;
    std::condition_variable Changed;
    int Count = 0;
    // The callback runs on the monitor thread and refers to this function's locals, so it has to
    // be unregistered before they go away.
    DWORD Id = RegisterDeviceChangeCallback([&] {
        std::lock_guard<std::mutex> Guard(Lock);
        ++Count;
        Changed.notify_all();
    });
    // Written first, so that its event is queued ahead of the one for hidraw7.
    FRoot.Write("dev/unrelated", "");
    FRoot.Write("dev/hidraw7", "");
    {
        std::unique_lock<std::mutex> Guard(Lock);
        // A hang guard only: the notification normally comes at once.
        EXPECT_TRUE(Changed.wait_for(Guard, std::chrono::seconds(20), [&] { return Count > 0; }));
    }
    // Lock is free at this point. The callback takes it too, so holding it here could hang if the
    // call waits for a callback in progress.
    UnregisterDeviceChangeCallback(Id);
    std::lock_guard<std::mutex> Guard(Lock);
    EXPECT_EQ(Count, 1); // the unrelated file did not count
}

TEST_F(HidrawTest, SwitchingBackendsWhileTheMonitorNotifiesDoesNotHang) {
    // The monitor thread notifies under the layer's lock; switching the
    // backend stops that thread and must not hold the same lock meanwhile.
    // The count is shared with the monitor thread, which may still be in the
    // callback when the test ends.
    struct TCount {
        std::mutex Lock;
        std::condition_variable Changed;
        int Value = 0;
    };
    auto Count = std::make_shared<TCount>();
    // Capturing Count by value gives the callback its own share of the counter, so it does not
    // depend on this function's locals.
    DWORD Id = RegisterDeviceChangeCallback([Count] {
        {
            std::lock_guard<std::mutex> Guard(Count->Lock);
            ++Count->Value;
        }
        // Notifying after the lock is released lets the woken thread take it at once.
        Count->Changed.notify_all();
    });
    // Writer reads this without a lock, hence the atomic.
    std::atomic<bool> Done{false};
    std::thread Writer([&] {
        // The names go round from hidraw100 to hidraw149, clear of the nodes in the tree. Each
        // file is removed again, because writing to one that exists would not create a new folder
        // entry for the monitor to see.
        for (int I = 0; !Done; I = (I + 1) % 50) {
            FRoot.Write("dev/hidraw" + std::to_string(100 + I), "");
            std::remove((FRoot.Path() + "/dev/hidraw" + std::to_string(100 + I)).c_str());
        }
    });
    // The switches overlap with Writer's steady stream of events, so a monitor is likely to be
    // notifying just as it is stopped.
    for (int I = 0; I < 30; ++I)
        UseHidrawBackend(FRoot.Path() + "/sys", FRoot.Path() + "/dev", true);
    // The last monitor keeps reporting (a hang guard bounds the wait).
    bool Reported = false;
    {
        std::unique_lock<std::mutex> Guard(Count->Lock);
        Reported = Count->Changed.wait_for(Guard, std::chrono::seconds(20), [&] { return Count->Value > 0; });
    }
    // Done has to be set before the join, or Writer would never leave its loop.
    Done = true;
    Writer.join();
    UnregisterDeviceChangeCallback(Id);
    // Checked only after the join: leaving the test with Writer still joinable would end the
    // process through std::terminate.
    EXPECT_TRUE(Reported);
}

// A message counts when one field is ACTION=add or ACTION=remove and another is exactly
// SUBSYSTEM=hidraw. Fields are separated by zero bytes, and the last one may lack its own, as in
// the "hidraw removed" case.
TEST(HidrawUevent, OnlyHidrawNodesAddedOrRemovedCount) {
    struct TCase {
        const char* Name;
        std::string Message;
        bool Expected;
    };
    const std::string Add =
        BIN("add@/devices/virtual/misc/uhid/0003:1234:5678.0001/hidraw/hidraw0\0ACTION=add\0"
            "DEVPATH=/devices/virtual/misc/uhid/0003:1234:5678.0001/hidraw/hidraw0\0"
            "SUBSYSTEM=hidraw\0MAJOR=240\0MINOR=0\0DEVNAME=hidraw0\0SEQNUM=4242");
    // The first 40 bytes of Add end inside its leading path, after "0003:1234", before any field
    // has begun. Without zero bytes the whole text is a single field, whose action is not "add".
    const TCase Cases[] = {
        {"hidraw added", Add, true},
        {"hidraw removed", BIN("remove@/x\0ACTION=remove\0SUBSYSTEM=hidraw"), true},
        {"hid bus device", BIN("add@/x\0ACTION=add\0SUBSYSTEM=hid"), false},
        {"hidraw changed", BIN("change@/x\0ACTION=change\0SUBSYSTEM=hidraw"), false},
        {"cut before the subsystem", Add.substr(0, 40), false},
        {"no terminators", "ACTION=addSUBSYSTEM=hidraw", false},
        {"empty", "", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(IsHidrawUevent(C.Message.data(), C.Message.size()), C.Expected);
    }
}

// A length is that of the longest report of its kind: the bits of its items are added up, rounded
// up to whole bytes, and one byte is added for the report ID. Reports with different IDs are
// counted apart, so inputs of 8 and 16 bytes give 17, not 25.
TEST(HidReportDescriptor, LengthsForTheKindsOfDescriptors) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        // A four-byte usage item holds the page in its upper half: 0x000C0001 gives page 0x000C
        // and usage 1. Descriptors that name neither keep 0 for both.
        WORD Input, Output, Feature, UsagePage, Usage;
        bool Ids;
    };
    // In the bits case, 3 + 5 + 1 = 9 bits take 2 bytes, and the ID makes 3. In the push and pop
    // case the first input is 1 x 16 bits; the pop brings back size 8, so the second is 2 x 8
    // bits, and 32 bits give 4 + 1 = 5. The long item states 2 data bytes, which are stepped over
    // with its header. In the cut descriptor the input item lacks its data byte, so it adds
    // nothing.
    const TCase Cases[] = {
        {"vendor 64 in, 64 out", VendorDescriptor, 65, 65, 0, 0xFF00, 1, false},
        {"numbered: input 1 of 8 bytes, input 2 of 16 bytes, feature 3 of 2 bytes",
         BIN("\x05\x01\x09\x06\xA1\x01"
             "\x85\x01\x75\x08\x95\x08\x81\x02"
             "\x85\x02\x95\x10\x81\x02"
             "\x85\x03\x95\x02\xB1\x02\xC0"),
         17, 0, 3, 0x0001, 0x0006, true},
        {"bits rounded up: 3 x 1 bit + 5 bits padding + 1 bit",
         BIN("\xA1\x01\x75\x01\x95\x03\x81\x02\x75\x05\x95\x01\x81\x03\x75\x01\x95\x01\x81\x02\xC0"), 3, 0, 0,
         0, 0, false},
        {"push and pop keep the report size",
         BIN("\xA1\x01\x75\x08\xA4\x75\x10\x95\x01\x81\x02\xB4\x95\x02\x81\x02\xC0"), 5, 0, 0, 0, 0, false},
        {"long item skipped", BIN("\xFE\x02\x10\xAA\xBB\xA1\x01\x75\x08\x95\x04\x91\x02\xC0"), 0, 5, 0, 0, 0,
         false},
        {"four-byte usage carries its page", BIN("\x0B\x01\x00\x0C\x00\xA1\x01\xC0"), 0, 0, 0, 0x000C, 0x0001,
         false},
        {"cut inside an item", BIN("\xA1\x01\x75\x08\x95\x40\x81"), 0, 0, 0, 0, 0, false},
        {"empty", "", 0, 0, 0, 0, 0, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        THidReportInfo Info =
            ParseHidReportDescriptor(reinterpret_cast<const BYTE*>(C.Bytes.data()), C.Bytes.size());
        EXPECT_EQ(Info.InputReportByteLength, C.Input);
        EXPECT_EQ(Info.OutputReportByteLength, C.Output);
        EXPECT_EQ(Info.FeatureReportByteLength, C.Feature);
        EXPECT_EQ(Info.UsagePage, C.UsagePage);
        EXPECT_EQ(Info.Usage, C.Usage);
        EXPECT_EQ(Info.UsesReportIds, C.Ids);
    }
}

// One product is 2^64 - 2^33 + 1, which just fits in 64 bits; adding the second would wrap round.
// The length has to stop at 0xFFFF, the largest value a WORD holds.
TEST(HidReportDescriptor, HugeCountsAreCappedNotOverflowed) {
    // report size 0xFFFFFFFF x count 0xFFFFFFFF, twice.
    const std::string Bytes = BIN("\xA1\x01\x77\xFF\xFF\xFF\xFF\x97\xFF\xFF\xFF\xFF\x81\x02\x81\x02\xC0");
    THidReportInfo Info = ParseHidReportDescriptor(reinterpret_cast<const BYTE*>(Bytes.data()), Bytes.size());
    EXPECT_EQ(Info.InputReportByteLength, 0xFFFF);
}

} // namespace
