#include "detector-emulator/DetectorEmulator.h"

#include "platform/os/FileIo.h"
#include "platform/os/Hid.h"
#include "platform/os/PlatformOS.h"
#include "platform/os/Sync.h"
#include "platform/rtl/Ticks.h"

#include <gtest/gtest.h>

namespace {

class DetectorEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        UseVirtualHidBackend();
    }
    void TearDown() override { UnplugAllVirtualHidDevices(); }

    HANDLE Open(TDetectorEmulator& D) {
        return CreateFileA(D.GetDevice().GetDevicePath().c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    static TDetectorBytes Download(std::uint8_t Seq, std::uint8_t Selector, std::uint8_t Check) {
        TDetectorBytes R(65, 0);
        R[1] = 0x7E;
        R[2] = Seq;
        R[3] = Check;
        R[4] = 0x7F;
        R[5] = 0x02;
        R[7] = Selector;
        return R;
    }
    static bool Write(HANDLE H, const TDetectorBytes& R) {
        DWORD Written = 0;
        return WriteFile(H, R.data(), static_cast<DWORD>(R.size()), &Written, nullptr) && Written == 65;
    }
    static TDetectorBytes Read(HANDLE H) {
        TDetectorBytes R(65, 0);
        DWORD Got = 0;
        if (!ReadFile(H, R.data(), 65, &Got, nullptr)) return {};
        R.resize(Got);
        return R;
    }
};

} // namespace

TEST_F(DetectorEmulatorTest, ShowsAsTheDetector) {
    TDetectorEmulator D;
    D.Plug();
    HANDLE H = Open(D);
    ASSERT_NE(INVALID_HANDLE_VALUE, H);
    char16_t Name[127] = {};
    ASSERT_TRUE(HidD_GetProductString(H, Name, sizeof(Name)));
    EXPECT_EQ(WideString(u"E-TRAC"), WideString(Name));
    HIDD_ATTRIBUTES A{};
    EXPECT_TRUE(HidD_GetAttributes(H, &A));
    PHIDP_PREPARSED_DATA P = nullptr;
    ASSERT_TRUE(HidD_GetPreparsedData(H, &P));
    HIDP_CAPS Caps{};
    HidP_GetCaps(P, &Caps);
    HidD_FreePreparsedData(P);
    EXPECT_EQ(65, Caps.InputReportByteLength);
    EXPECT_EQ(65, Caps.OutputReportByteLength);
    CloseHandle(H);
}

TEST_F(DetectorEmulatorTest, AnswersARequestOverTheDevice) {
    TDetectorEmulator D;
    D.Plug();
    HANDLE H = Open(D);
    ASSERT_NE(INVALID_HANDLE_VALUE, H);
    ASSERT_TRUE(Write(H, Download(0x05, 0x00, 0x00)));
    const TDetectorBytes Reply = Read(H);
    ASSERT_EQ(65u, Reply.size());
    EXPECT_EQ(0, Reply[0]); // report ID
    EXPECT_EQ(0x7E, Reply[1]);
    EXPECT_EQ(0x05, Reply[2]);
    EXPECT_EQ(22, Reply[1 + 14]);
    ASSERT_EQ(1u, D.GetRequests().size());
    EXPECT_EQ(TDetectorRequestKind::DownloadUniversal, D.GetRequests()[0].Kind);
    EXPECT_EQ(1u, D.GetSentReports().size());
    CloseHandle(H);
}

TEST_F(DetectorEmulatorTest, FaultsShapeTheReply) {
    TDetectorEmulator D;
    D.Plug();
    HANDLE H = Open(D);
    ASSERT_NE(INVALID_HANDLE_VALUE, H);

    // One report of a mode reply dropped: six arrive.
    D.DropNextReplyReport(3);
    ASSERT_TRUE(Write(H, Download(0x01, 0x0A, 0xCB)));
    EXPECT_EQ(6u, D.GetSentReports().size());

    // Extra reports after a universal reply.
    D.AddExtraReportsToNextReply(2);
    ASSERT_TRUE(Write(H, Download(0x02, 0x00, 0x00)));
    EXPECT_EQ(9u, D.GetSentReports().size());

    // Held replies go out only when released.
    D.HoldReplies(true);
    ASSERT_TRUE(Write(H, Download(0x03, 0x01, 0x31)));
    EXPECT_EQ(1u, D.GetHeldReportCount());
    EXPECT_EQ(9u, D.GetSentReports().size());
    EXPECT_EQ(9u, D.GetSentReportCount());
    D.HoldReplies(false);
    D.ReleaseHeldReplies();
    EXPECT_EQ(10u, D.GetSentReports().size());
    EXPECT_EQ(0u, D.GetHeldReportCount());

    D.SendUnsolicited(TDetectorBytes(64, 0xAB));
    EXPECT_EQ(11u, D.GetSentReports().size());
    EXPECT_EQ(11u, D.GetSentReportCount());
    CloseHandle(H);
}

TEST_F(DetectorEmulatorTest, UnplugEndsTheLinkAndOpeningFaultsHideIt) {
    TDetectorEmulator D;
    D.Plug();
    HANDLE H = Open(D);
    ASSERT_NE(INVALID_HANDLE_VALUE, H);
    D.Unplug();
    EXPECT_FALSE(Write(H, Download(0x01, 0x00, 0x00)));
    CloseHandle(H);

    D.Plug();
    D.SetCannotOpen(true);
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open(D));
    D.SetCannotOpen(false);
    D.SetCannotIdentify(true);
    H = Open(D);
    ASSERT_NE(INVALID_HANDLE_VALUE, H);
    HIDD_ATTRIBUTES A{};
    EXPECT_FALSE(HidD_GetAttributes(H, &A));
    CloseHandle(H);
}

TEST_F(DetectorEmulatorTest, OneReplyHeldBackByItsSelector) {
    TDetectorEmulator D;
    D.Plug();
    HANDLE H = Open(D);
    ASSERT_NE(INVALID_HANDLE_VALUE, H);
    D.HoldNextReplyTo(0x29);
    ASSERT_TRUE(Write(H, Download(0x01, 0x28, 0x4F))); // another slot: answered
    EXPECT_EQ(6u, D.GetSentReports().size());
    ASSERT_TRUE(Write(H, Download(0x02, 0x29, 0x7E))); // held
    EXPECT_EQ(6u, D.GetHeldReportCount());
    EXPECT_EQ(6u, D.GetSentReports().size());
    ASSERT_TRUE(Write(H, Download(0x03, 0x29, 0x7E))); // only the next one was held
    EXPECT_EQ(12u, D.GetSentReports().size());
    D.ReleaseHeldReplies();
    EXPECT_EQ(18u, D.GetSentReports().size());
    EXPECT_EQ(0x02, D.GetSentReports()[12][1]); // the held reply echoes its own request
    CloseHandle(H);
}

// A slow detector with one reply later still: replies go out as they fall
// due on the tick clock, and never before a reply to an earlier request (the
// detector answers in the order it was asked).
TEST_F(DetectorEmulatorTest, OneReplyDelayedByItsSelectorGoesOutWhenDue) {
    TManualTickClock Clock(5000, false);
    TTickClockScope Scope(&Clock);
    TDetectorEmulator D;
    D.Plug();
    HANDLE H = Open(D);
    ASSERT_NE(INVALID_HANDLE_VALUE, H);
    D.SetReplyDelay(300);
    D.DelayNextReplyTo(0x07, 2300);
    ASSERT_TRUE(Write(H, Download(0x01, 0x07, 0x97))); // due at 7300
    ASSERT_TRUE(Write(H, Download(0x02, 0x08, 0xA9))); // due at 5300, but after the one before
    Clock.Advance(300);
    EXPECT_EQ(0u, D.SendDueReplies());
    Clock.Advance(1700);
    ASSERT_TRUE(Write(H, Download(0x03, 0x09, 0x98))); // due at 7300 too
    ASSERT_TRUE(Write(H, Download(0x04, 0x07, 0x97))); // only the next one was delayed: 7300
    Clock.Advance(299);
    EXPECT_EQ(0u, D.SendDueReplies());
    Clock.Advance(1);
    EXPECT_EQ(28u, D.SendDueReplies());
    const auto Sent = D.GetSentReports();
    ASSERT_EQ(28u, Sent.size());
    EXPECT_EQ((std::vector<int>{0x01, 0x07, 0x02, 0x08, 0x03, 0x09, 0x04, 0x07}),
              (std::vector<int>{Sent[0][1], Sent[0][6], Sent[7][1], Sent[7][6], Sent[14][1], Sent[14][6],
                                Sent[21][1], Sent[21][6]}));
    // With nothing kept back a reply goes out at once again.
    D.SetReplyDelay(0);
    ASSERT_TRUE(Write(H, Download(0x05, 0x00, 0x00)));
    EXPECT_EQ(29u, D.GetSentReports().size());
    CloseHandle(H);
}

// A reply whose last reports come late, a reply sent twice, a report cut
// short: each shapes the next reply for its selector only, and the reports
// go out in order.
TEST_F(DetectorEmulatorTest, TailsRepeatsAndCutReports) {
    TManualTickClock Clock(5000, false);
    TTickClockScope Scope(&Clock);
    TDetectorEmulator D;
    D.Plug();
    HANDLE H = Open(D);
    ASSERT_NE(INVALID_HANDLE_VALUE, H);

    // Two of seven reports at once, the other five 2300 ms after the request;
    // the reply asked for next comes after them.
    D.DelayNextReplyTail(0x06, 2, 2300);
    ASSERT_TRUE(Write(H, Download(0x01, 0x06, 0xA6)));
    ASSERT_TRUE(Write(H, Download(0x02, 0x01, 0x31)));
    EXPECT_EQ(2u, D.GetSentReports().size());
    Clock.Advance(2299);
    EXPECT_EQ(0u, D.SendDueReplies());
    Clock.Advance(1);
    EXPECT_EQ(6u, D.SendDueReplies());
    auto Sent = D.GetSentReports();
    ASSERT_EQ(8u, Sent.size());
    EXPECT_EQ(0x02, Sent[7][1]) << "the preferences' reply after the mode's last report";

    // A reply sent again 500 ms after it went out.
    D.RepeatNextReplyTo(0x28, 500);
    ASSERT_TRUE(Write(H, Download(0x03, 0x28, 0x4F)));
    EXPECT_EQ(14u, D.GetSentReports().size());
    Clock.Advance(500);
    EXPECT_EQ(6u, D.SendDueReplies());
    Sent = D.GetSentReports();
    ASSERT_EQ(20u, Sent.size());
    for (std::size_t K = 0; K < 6; ++K)
        EXPECT_EQ(Sent[8 + K], Sent[14 + K]) << K;

    // Report 0 of the next reply cut to 20 bytes: read as 20 bytes.
    D.CutNextReplyReport(0, 20);
    ASSERT_TRUE(Write(H, Download(0x04, 0x01, 0x31)));
    Sent = D.GetSentReports();
    ASSERT_EQ(21u, Sent.size());
    EXPECT_EQ(20u, Sent.back().size());
    TDetectorBytes In(65, 0xEE);
    DWORD Got = 0;
    for (int K = 0; K < 21; ++K)
        ASSERT_TRUE(ReadFile(H, In.data(), 65, &Got, nullptr)) << K;
    EXPECT_EQ(21u, Got);
    EXPECT_EQ(TDetectorBytes(Sent.back().begin(), Sent.back().end()),
              TDetectorBytes(In.begin() + 1, In.begin() + 21));
    CloseHandle(H);
}
