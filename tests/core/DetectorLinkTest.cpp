#include "core/DetectorLink.h"

#include "CoreTestSupport.h"
#include "core/EventLog.h"
#include "core/Sounds.h"
#include "core/hid/HidController.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sound.h"
#include "platform/os/VirtualHid.h"
#include "platform/os/WinError.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Ticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// The main window's part in this link: the controller's events go to the
// link; the detector is claimed by index.
class DetectorLinkTest : public ::testing::Test, public TObject {
protected:
    void SetUp() override {
        InitHeadlessHid();
        Sounds = std::make_unique<TSoundNames>();
        Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        Log = new TEventLog();
        Link = new TDetectorLink(Log);
        // Each sound waits for the player, so that a quick second sound does
        // not replace the first before the sink sees it.
        Link->SetSoundPlayer([](const AnsiString& Name) {
            PlayWaveResource(Name);
            WaitForSoundIdle();
        });
        Link->SetOnWriteIndicator([this](const AnsiString& C) { WriteCaptions.push_back(C); });
        Link->SetOnReadIndicator([this](const AnsiString& C) { ReadCaptions.push_back(C); });
        Link->SetParser("DownloadUniversalSettings", [this] {
            ++ParserRuns;
            Parsed.assign(Link->GetReadBuffer(), Link->GetReadBuffer() + 64);
            // A value the live table would refuse: the parser raises before
            // it empties the command name.
            if (Link->GetReadBuffer()[14] > 30)
                throw ERangeError("%d is not a valid value for field '_sensitivity_manual_level'. "
                                  "The allowed range is 1 to 30",
                                  {static_cast<Integer>(Link->GetReadBuffer()[14])});
            Link->SetRunningCommand("");
        });
        Link->SetParser("DownloadModes", [this] {
            ++ModeParserRuns;
            Link->SetRunningCommand("");
        });
    }
    void TearDown() override {
        if (Link->GetClaimedDevice() != nullptr) Link->GetClaimedDevice()->Free();
        if (Controller != nullptr) Controller->Free();
        Link->Free();
        Log->Free();
        UnplugAllVirtualHidDevices();
        SetSoundSink(CreateSilentSoundSink());
    }

    void Connect() {
        Controller = new TJvHidDeviceController(nullptr);
        Controller->SetComponentStateFlag(csLoading, true);
        Controller->SetOnDeviceChange(TNotifyEvent([this](TObject*) { Controller->Enumerate(); }));
        Controller->SetOnEnumerate(TJvHidEnumerateEvent([this](TJvHidDevice* Dev, Integer Idx) {
            if (Dev->ReadProductName() != u"E-TRAC") return true;
            TJvHidDevice* Got = nullptr;
            if (Controller->ClaimDeviceByIndex(Got, Idx)) {
                Link->SetClaimedDevice(Got);
                Log->LogEvent(" E-Trac detector connected");
                if (Link->GetSoundOn()) {
                    PlayWaveResource(SoundConnected);
                    WaitForSoundIdle();
                }
            }
            return true;
        }));
        Controller->SetOnDeviceUnplug(TJvHidPlugEvent([this](TJvHidDevice* Dev) {
            if (Dev != Link->GetClaimedDevice()) return;
            Log->LogEvent(" E-Trac detector disconnected");
            if (Link->GetSoundOn()) {
                PlayWaveResource(SoundError);
                WaitForSoundIdle();
            }
            Link->DeviceReleased();
            Dev->Free();
        }));
        Controller->SetOnDeviceData(TJvHidDataEvent(Link, &TDetectorLink::USBDeviceData));
        Controller->SetOnDeviceDataError(TJvHidDataErrorEvent(Link, &TDetectorLink::USBDeviceDataError));
        Controller->SetComponentStateFlag(csLoading, false);
        ASSERT_TRUE(PumpUntil([this] { return Link->GetClaimedDevice() != nullptr; }));
        // The reader has its handle open before anything is sent.
        ASSERT_TRUE(PumpUntil([this] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
        WaitForSoundIdle();
    }

    Integer FindLine(const AnsiString& Text, Integer From = 0) const {
        for (Integer I = From; I < Log->GetCount(); ++I)
            if (Log->GetLine(I).find(Text) != AnsiString::npos) return I;
        return -1;
    }
    Integer CountLines(const AnsiString& Text) const {
        Integer N = 0;
        for (const AnsiString& L : Log->GetLines())
            N += L.find(Text) != AnsiString::npos;
        return N;
    }
    // Until Done, with the quiet after the reports let pass on Clock once
    // every report the detector sent has been handed over.
    bool TakenAfterQuiet(TManualTickClock& Clock, const std::function<bool()>& Done) {
        if (!PumpUntil([this] {
                return static_cast<std::size_t>(Link->GetReadCounter()) == Detector.GetSentReportCount();
            }))
            return false;
        Clock.Advance(ReplyQuiet);
        Link->CheckCommandTimeout();
        return PumpUntil(Done);
    }
    std::vector<AnsiString> SoundsPlayed() {
        WaitForSoundIdle();
        return Sounds->Names(*Sink);
    }

    TDetectorEmulator Detector;
    std::unique_ptr<TSoundNames> Sounds;
    std::shared_ptr<TRecordingSoundSink> Sink;
    TEventLog* Log = nullptr;
    TDetectorLink* Link = nullptr;
    TJvHidDeviceController* Controller = nullptr;
    std::vector<AnsiString> WriteCaptions, ReadCaptions;
    int ParserRuns = 0, ModeParserRuns = 0;
    std::vector<Byte> Parsed;
};

// The same against a detector whose replies carry its usual header, or a
// bare one (the parameter).
class DetectorLinkReplyTest : public DetectorLinkTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DetectorLinkTest::SetUp();
        Detector.GetModel().SetBareReplyHeader(GetParam());
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Headers, DetectorLinkReplyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) { return ReplyHeaderName(I.param); });

TEST_F(DetectorLinkTest, UniversalSettingsDownloadEndToEnd) {
    Detector.Plug();
    Connect();
    Link->SetWriteCounter(5);
    Detector.GetDevice().TakeWrittenReports();
    Detector.HoldReplies(true);
    ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    // A second download while the first runs: refused, with its click.
    EXPECT_FALSE(Link->StartDownload(CmdDownloadModes, 0x0A));
    const auto Written = Detector.GetDevice().TakeWrittenReports();
    ASSERT_EQ(1u, Written.size());
    std::vector<Byte> Expected(65, 0);
    const Byte Head[] = {0x00, 0x7E, 0x05, 0x00, 0x7F, 0x02, 0x00, 0x00, 0x00};
    std::copy(std::begin(Head), std::end(Head), Expected.begin());
    EXPECT_EQ(Expected, Written[0]);
    EXPECT_EQ(1, CountLines(" COMMAND> "));

    Detector.HoldReplies(false);
    Detector.ReleaseHeldReplies();
    ASSERT_TRUE(PumpUntil([this] { return ParserRuns > 0; }));
    PumpTestMessages();
    EXPECT_EQ(1, ParserRuns);
    EXPECT_EQ(Detector.GetSentReports().at(0), Parsed);
    EXPECT_EQ("", Link->GetRunningCommand());
    EXPECT_EQ(1, Link->GetReadCounter());
    EXPECT_EQ(6, Link->GetWriteCounter());
    EXPECT_EQ(std::vector<AnsiString>{"5 "}, WriteCaptions);
    EXPECT_EQ(std::vector<AnsiString>{"0 "}, ReadCaptions);

    // The log: command, written with its W line, read with its R line.
    const Integer Cmd = FindLine(" COMMAND> Download Universal Settings");
    ASSERT_GE(Cmd, 0);
    EXPECT_EQ(Cmd + 1, FindLine(" BYTES WRITTEN", Cmd));
    const AnsiString& W = Log->GetLine(Cmd + 2);
    EXPECT_EQ(0u, W.find("W05  7E 05 00 7F 02 00 00 00 00 "));
    EXPECT_EQ(5u + 64 * 3, W.size());
    EXPECT_EQ(Cmd + 3, FindLine(" BYTES READ", Cmd));
    const AnsiString& R = Log->GetLine(Cmd + 4);
    EXPECT_EQ(0u, R.find("R00  7E 05 "));
    EXPECT_EQ(5u + 64 * 3, R.size());
    EXPECT_EQ((std::vector<AnsiString>{"connected", "click", "click"}), SoundsPlayed());

    // The next download is accepted again.
    EXPECT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    ASSERT_TRUE(PumpUntil([this] { return ParserRuns == 2; }));
}

TEST_F(DetectorLinkTest, FrameAndHexLineAtCounter1FF) {
    Detector.Plug();
    Connect();
    Link->SetWriteCounter(0x1FF);
    Detector.GetDevice().TakeWrittenReports();
    ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    const auto Written = Detector.GetDevice().TakeWrittenReports();
    ASSERT_EQ(1u, Written.size());
    EXPECT_EQ(0xFF, Written[0][2]);
    AnsiString Expected = "WFF  7E FF 00 7F 02 00 00 00 ";
    for (int I = 8; I < 64; ++I)
        Expected += "00 ";
    EXPECT_EQ(Expected, Log->GetLine(FindLine(" BYTES WRITTEN") + 1));
    ASSERT_TRUE(PumpUntil([this] { return ParserRuns == 1; }));
}

TEST_F(DetectorLinkTest, ModeUploadArrivesWholeInFiveSlices) {
    Detector.Plug();
    Connect();
    Link->SetWriteCounter(0x20);
    std::vector<Byte> Payload(294, 0);
    Payload[0] = 0x06;
    Payload[1] = 0x01;
    Payload[12] = 21;
    for (int I = 40; I < 290; ++I)
        Payload[I] = static_cast<Byte>(I * 7);
    Payload[290] = 0x2C;
    ASSERT_TRUE(Link->StartUpload(CmdUploadMode, Payload));
    const auto Requests = Detector.GetRequests();
    ASSERT_EQ(1u, Requests.size());
    EXPECT_EQ(TDetectorRequestKind::UploadMode, Requests[0].Kind);
    EXPECT_EQ(5, Requests[0].Slices);
    EXPECT_EQ(0x20, Requests[0].Sequence);
    EXPECT_TRUE(Requests[0].CheckOk);
    EXPECT_EQ(Payload, Requests[0].Payload);
    EXPECT_EQ(0x25, Link->GetWriteCounter());
    EXPECT_EQ(21, Detector.GetModel().GetModeByte(0x06, 12));
    EXPECT_EQ(5, CountLines(" BYTES WRITTEN"));
    EXPECT_EQ(1, CountLines(" COMMAND> Upload Mode"));
    EXPECT_EQ(5, Link->GetExpectedReports());
    // Each slice is logged whole; slices 2..5 show the payload byte at their
    // offset 1 as their sequence.
    std::vector<Byte> Staged(DetectorStagedSize, 0);
    const Byte Head[] = {0x7E, 0x20, Requests[0].Check, 0x7F, 0x26, 0x01};
    std::copy(std::begin(Head), std::end(Head), Staged.begin());
    std::copy(Payload.begin(), Payload.end(), Staged.begin() + 6);
    Integer Line = -1;
    for (int K = 0; K < 5; ++K) {
        SCOPED_TRACE(K);
        Line = FindLine(" BYTES WRITTEN", Line + 1);
        ASSERT_GE(Line, 0);
        AnsiString Expected = "W" + HexByte(Staged[64 * K + 1]) + "  ";
        for (int I = 0; I < DetectorSliceSize; ++I)
            Expected += HexByte(Staged[64 * K + I]) + " ";
        EXPECT_EQ(Expected, Log->GetLine(Line + 1));
    }
    EXPECT_EQ(0u, Log->GetLine(FindLine(" BYTES WRITTEN") + 1).find("W20  7E 20 "));

    // A preferences upload right after: its sequence is two higher.
    std::vector<Byte> Prefs(18, 0);
    Prefs[0] = 1;
    Prefs[1] = 1;
    Prefs[13] = 9;
    Prefs[16] = 1;
    ASSERT_TRUE(Link->StartUpload(CmdUploadPreferences, Prefs));
    EXPECT_EQ(0x26, Detector.GetRequests().back().Sequence);
    EXPECT_TRUE(Detector.GetRequests().back().CheckOk);
    EXPECT_EQ(9, Detector.GetModel().GetPreferencesByte(13));
    EXPECT_EQ(0x27, Link->GetWriteCounter());
    // Too long a payload is refused before anything is written.
    EXPECT_FALSE(Link->StartUpload(CmdUploadMode, std::vector<Byte>(400, 0)));
}

// A mode reply that lost a report: the download is given up after its time
// limit, and the mode lapses once the link has been quiet for as long. Its
// missing report may still come, and the next download's reply could not
// be told from it: the next download waits until the link has been quiet
// for LapsedQuiet (not before), is then written, and takes its own reply;
// nothing was refused and nothing is confused.
TEST_P(DetectorLinkReplyTest, DroppedReportIsRecoveredByTheTimeOut) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    Detector.Plug();
    Connect();
    std::vector<AnsiString> Abandoned;
    Link->SetOnAbandoned([&](const AnsiString& Command, const AnsiString& Reason) {
        Abandoned.push_back(Command + ": " + Reason);
    });
    Detector.DropNextReplyReport(3);
    ASSERT_TRUE(Link->StartDownload(CmdDownloadModes, 0x0A));
    ASSERT_TRUE(PumpUntil([this] { return Link->GetReceivedReports() == 6; }));
    EXPECT_EQ(0, ModeParserRuns);
    EXPECT_FALSE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00)); // busy
    Clock.Advance(CommandTimeout - 1);
    Link->CheckCommandTimeout();
    EXPECT_EQ("DownloadModes", Link->GetRunningCommand());
    EXPECT_EQ(1, Link->GetOwedRequests());
    Clock.Advance(1);
    const std::size_t Requests = Detector.GetRequests().size();
    ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    EXPECT_EQ(1, CountLines(" COMMAND ABANDONED> DownloadModes (no complete reply)"));
    EXPECT_TRUE(Link->IsSuspectHeld()) << "the mode has lapsed, but its missing report may still come";
    EXPECT_EQ(1, Link->GetLapsedRequests());
    EXPECT_EQ(Requests, Detector.GetRequests().size());
    Clock.Advance(LapsedQuiet - OwedQuiet - 1);
    Link->CheckCommandTimeout();
    EXPECT_TRUE(Link->IsRequestHeld());
    EXPECT_EQ(Requests, Detector.GetRequests().size());
    Clock.Advance(1);
    Link->CheckCommandTimeout();
    EXPECT_FALSE(Link->IsRequestHeld());
    EXPECT_EQ(0, Link->GetLapsedRequests());
    EXPECT_EQ(Requests + 1, Detector.GetRequests().size());
    ASSERT_TRUE(PumpUntil([this] { return Link->GetReadCounter() == 7; }));
    EXPECT_EQ(0, ParserRuns) << "taken once the quiet after it has passed";
    Clock.Advance(ReplyQuiet);
    Link->CheckCommandTimeout();
    EXPECT_EQ(1, ParserRuns);
    EXPECT_EQ(Detector.GetSentReports().back(), Parsed);
    EXPECT_EQ((std::vector<AnsiString>{"DownloadModes: no complete reply"}), Abandoned);
    EXPECT_FALSE(Link->IsConfused());
}

TEST_P(DetectorLinkReplyTest, UnplugDuringADownloadClearsTheCommand) {
    Detector.Plug();
    Connect();
    Detector.HoldReplies(true);
    ASSERT_TRUE(Link->StartDownload(CmdDownloadModes, 0x06));
    Detector.Unplug();
    ASSERT_TRUE(PumpUntil([this] { return Link->GetClaimedDevice() == nullptr; }));
    EXPECT_EQ("", Link->GetRunningCommand());
    EXPECT_EQ(1, CountLines(" COMMAND ABANDONED> DownloadModes (device gone)"));
    EXPECT_EQ(1, CountLines(" E-Trac detector disconnected"));

    // Replugged: claimed again and usable.
    Detector.HoldReplies(false);
    Detector.ReleaseHeldReplies(); // nobody listens to the old device any more
    Detector.Plug();
    ASSERT_TRUE(PumpUntil([this] { return Link->GetClaimedDevice() != nullptr; }));
    ASSERT_TRUE(PumpUntil([this] { return Detector.GetDevice().GetOpenHandleCount() > 0; }));
    ASSERT_TRUE(Link->StartDownload(CmdDownloadModes, 0x06));
    ASSERT_TRUE(PumpUntil([this] { return ModeParserRuns == 1; }));
    EXPECT_EQ((std::vector<AnsiString>{"connected", "click", "error", "connected", "click"}), SoundsPlayed());
}

TEST_P(DetectorLinkReplyTest, OutOfRangeReplyIsLoggedAndTheReaderLivesOn) {
    Detector.Plug();
    Connect();
    Detector.GetModel().SetUniversalByte(3, 99);
    ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    ASSERT_TRUE(PumpUntil([this] { return ParserRuns == 1; }));
    PumpTestMessages();
    EXPECT_EQ("", Link->GetRunningCommand());
    EXPECT_EQ(1, CountLines(" REPLY ERROR: 99 is not a valid value"));
    EXPECT_EQ(1, CountLines(" COMMAND ABANDONED> DownloadUniversalSettings (reply not accepted)"));
    Detector.GetModel().SetUniversalByte(3, 22);
    ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    ASSERT_TRUE(PumpUntil([this] { return ParserRuns == 2; }));
    EXPECT_EQ(22, Parsed[14]);
    EXPECT_EQ(nullptr, Link->GetClaimedDevice()->GetReader()->GetFatalException());
}

TEST_F(DetectorLinkTest, ReadThatCannotStartIsLoggedAndTheLinkStaysUsable) {
    Detector.Plug();
    Detector.QueueReadError(ERROR_GEN_FAILURE);
    Connect();
    ASSERT_TRUE(PumpUntil([this] { return CountLines(" READ ERROR: ") == 1; }));
    EXPECT_EQ(1, CountLines(" READ ERROR: " + SysErrorMessage(31)));
    ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    ASSERT_TRUE(PumpUntil([this] { return ParserRuns == 1; }));
    EXPECT_EQ(1, CountLines(" READ ERROR: "));
}

// A reply followed at once by more reports than it has (copies of its
// last): one of them was not the reply's, so the reply is not taken. Those
// and a report nobody asked for are logged and stored, never parsed.
TEST_P(DetectorLinkReplyTest, ExtraAndUnsolicitedReportsAreLoggedNotParsed) {
    Detector.Plug();
    Connect();
    Detector.AddExtraReportsToNextReply(2);
    ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    ASSERT_TRUE(PumpUntil([this] { return Link->GetReadCounter() == 3; }));
    Detector.SendUnsolicited(std::vector<Byte>(64, 0x11));
    ASSERT_TRUE(PumpUntil([this] { return Link->GetReadCounter() == 4; }));
    EXPECT_EQ(0, ParserRuns);
    EXPECT_EQ("reply not told apart", Link->GetAbandonReason());
    EXPECT_EQ(1, CountLines(" REPLY NOT TAKEN> a report more than the reply of DownloadUniversalSettings has"));
    EXPECT_EQ(4, CountLines(" BYTES READ"));
    EXPECT_EQ(0x11, Link->GetReadBuffer()[64 * 3]);
}

TEST_F(DetectorLinkTest, SwitchOffSilencesTheLink) {
    Link->SetSoundOn(false);
    EXPECT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    EXPECT_FALSE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    Link->StartUpload(CmdUploadUniversalSettings, std::vector<Byte>(20, 0));
    EXPECT_TRUE(SoundsPlayed().empty());
    // The upload abandoned the download; with the switch on the next one
    // clicks, and so does an upload.
    Link->SetSoundOn(true);
    EXPECT_TRUE(Link->StartDownload(CmdDownloadPreferences, 0x01));
    EXPECT_EQ(std::vector<AnsiString>{"click"}, SoundsPlayed());
    Link->StartUpload(CmdUploadUniversalSettings, std::vector<Byte>(20, 0));
    EXPECT_EQ((std::vector<AnsiString>{"click", "click"}), SoundsPlayed());
}

// A write the device does not take is logged with the W part alone; the
// counter still advances and nothing is tried again.
TEST_F(DetectorLinkTest, AFailedWriteIsLoggedAndCounted) {
    Detector.Plug();
    Connect();
    Link->SetWriteCounter(0x05);
    Detector.GetDevice().SetWriteError(ERROR_GEN_FAILURE);
    const std::size_t Requests = Detector.GetRequests().size();
    ASSERT_TRUE(Link->StartUpload(CmdUploadUniversalSettings, std::vector<Byte>(20, 0)));
    EXPECT_EQ(6, Link->GetWriteCounter());
    EXPECT_EQ(1, CountLines(" BYTES WRITTEN"));
    EXPECT_EQ("W05  ", Log->GetLine(FindLine(" BYTES WRITTEN") + 1));
    EXPECT_EQ(Requests, Detector.GetRequests().size());
    EXPECT_EQ(1, Link->GetFailedWrites());
    // Taken again once the device takes writes.
    Detector.GetDevice().SetWriteError(0);
    ASSERT_TRUE(Link->StartUpload(CmdUploadUniversalSettings, std::vector<Byte>(20, 0)));
    EXPECT_EQ(7, Link->GetWriteCounter());
    EXPECT_EQ(Requests + 1, Detector.GetRequests().size());
    EXPECT_EQ(0x06, Detector.GetRequests().back().Sequence);
    EXPECT_EQ(
        0u, Log->GetLine(FindLine(" BYTES WRITTEN", FindLine(" BYTES WRITTEN") + 1) + 1).find("W06  7E 06 "));
}

TEST(DetectorLinkUnit, WithoutADeviceNothingIsWrittenOrCounted) {
    TEventLog Log;
    TDetectorLink Link(&Log);
    Link.SetSoundPlayer(nullptr);
    std::vector<AnsiString> Captions;
    Link.SetOnWriteIndicator([&](const AnsiString& C) { Captions.push_back(C); });
    ASSERT_TRUE(Link.StartDownload(CmdDownloadPreferences, 0x01));
    EXPECT_EQ(0, Link.GetWriteCounter());
    EXPECT_EQ(std::vector<AnsiString>{"0 "}, Captions);
    EXPECT_EQ(0x31, Link.GetFrameBuffer()[2]);
    EXPECT_EQ(7, Log.GetCount()); // banner and the command line only
}

TEST(DetectorLinkUnit, ReadBufferIsBounded) {
    EXPECT_EQ(65536, ReadBufferSize);
    EXPECT_EQ(1024, ReadBufferSlots);
    TEventLog Log;
    TDetectorLink Link(&Log);
    std::vector<Byte> Report(64, 0xAA);
    for (int I = 0; I < ReadBufferSlots + 2; ++I)
        Link.USBDeviceData(nullptr, 0, Report.data(), 64);
    EXPECT_EQ(ReadBufferSlots, Link.GetReceivedReports());
    EXPECT_EQ(ReadBufferSlots + 2, Link.GetReadCounter());
    EXPECT_EQ(2, [&] {
        int N = 0;
        for (const AnsiString& L : Log.GetLines())
            N += L.find(" READ BUFFER FULL: report dropped") != AnsiString::npos;
        return N;
    }());
    // A report longer than the slots left is dropped whole.
    TDetectorLink Other(&Log);
    std::vector<Byte> Long(65535, 1);
    Other.USBDeviceData(nullptr, 0, Long.data(), 65535);
    Other.USBDeviceData(nullptr, 0, Long.data(), 65535);
    EXPECT_EQ(1, Other.GetReceivedReports());
}

TEST(DetectorLinkUnit, UploadAbandonsAPendingDownloadFirst) {
    TEventLog Log;
    TDetectorLink Link(&Log);
    Link.SetSoundPlayer(nullptr);
    ASSERT_TRUE(Link.StartDownload(CmdDownloadModes, 0x0A));
    ASSERT_TRUE(Link.StartUpload(CmdUploadUniversalSettings, std::vector<Byte>(20, 0)));
    EXPECT_EQ("", Link.GetRunningCommand());
    EXPECT_EQ(1, Link.GetExpectedReports());
    EXPECT_NE(AnsiString::npos,
              Log.GetLine(Log.GetCount() - 1).find(" COMMAND ABANDONED> DownloadModes (upload started)"));
}

// While a download waits for its reply, a report whose byte 11 does not
// name its selector (a reply to another item, or no reply at all) is logged
// and dropped, never counted as the reply's; and since what follows such a
// report cannot be told from the reply, the download is given up and its
// own reply, when it comes, is dropped too; the next download takes its own.
// Bytes 0..10 count for nothing: a report that names the selector is the
// reply whatever they hold.
TEST_P(DetectorLinkReplyTest, OnlyTheReplyToTheRunningDownloadIsTaken) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    Detector.Plug();
    Connect();
    Link->SetWriteCounter(0x40);
    const char* const OtherItem =
        " REPLY NOT TAKEN> selector 01 answers no running request; DownloadUniversalSettings waits for "
        "selector 00";
    struct TCase {
        const char* What;
        std::function<void(std::vector<Byte>& Report, Byte Sequence)> Shape; // the reply's first report
        const char* Logged;                                                  // nullptr: taken as the reply
    };
    const TCase Cases[] = {
        {"another selector", [](auto& R, Byte) { R[11] = 0x01; }, OtherItem},
        {"the selector and sequence at bytes 6 and 1 alone",
         [](auto& R, Byte Sequence) {
             R[1] = Sequence;
             R[6] = 0x00;
             R[11] = 0x01;
         },
         OtherItem},
        {"no reply", [](auto& R, Byte) { R.assign(64, 0x11); },
         " REPLY NOT TAKEN> selector 11 answers no running request"},
        {"another sequence byte", [](auto& R, Byte Sequence) { R[1] = static_cast<Byte>(Sequence - 1); },
         nullptr},
        {"bytes 0..10 zero", [](auto& R, Byte) { std::fill_n(R.begin(), 11, 0); }, nullptr},
    };
    int Runs = 0;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Clock.Advance(ReplyQuiet);
        Detector.HoldReplies(true);
        ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
        ASSERT_FALSE(Link->IsRequestHeld());
        std::vector<Byte> Stray = Detector.GetModel().ReplyTo(Detector.GetRequests().back()).at(0);
        C.Shape(Stray, Link->GetFrameBuffer()[1]);
        const Integer Read = Link->GetReadCounter();
        const int NotTaken = CountLines(" REPLY NOT TAKEN> ");
        const int Logged = C.Logged == nullptr ? 0 : CountLines(C.Logged);
        const int GivenUp =
            CountLines(" COMMAND ABANDONED> DownloadUniversalSettings (reply not told apart)");
        Detector.SendUnsolicited(Stray);
        ASSERT_TRUE(PumpUntil([&] { return Link->GetReadCounter() == Read + 1; }));
        if (C.Logged == nullptr) {
            ASSERT_TRUE(TakenAfterQuiet(Clock, [&] { return ParserRuns == Runs + 1; }));
            EXPECT_EQ(Runs + 1, ParserRuns);
            EXPECT_EQ(Stray, Parsed);
            EXPECT_EQ("", Link->GetRunningCommand());
            EXPECT_EQ(NotTaken, CountLines(" REPLY NOT TAKEN> "));
            ++Runs;
            // The reply held back comes when nothing waits: kept, parsed by nothing.
            Detector.HoldReplies(false);
            Detector.ReleaseHeldReplies();
            ASSERT_TRUE(PumpUntil([&] { return Link->GetReadCounter() == Read + 2; }));
            EXPECT_EQ(Runs, ParserRuns);
            continue;
        }
        EXPECT_EQ(Runs, ParserRuns);
        EXPECT_EQ(0, Link->GetReceivedReports());
        EXPECT_EQ("", Link->GetRunningCommand());
        EXPECT_EQ(GivenUp + 1,
                  CountLines(" COMMAND ABANDONED> DownloadUniversalSettings (reply not told apart)"));
        EXPECT_EQ(Logged + 1, CountLines(C.Logged));
        EXPECT_EQ(NotTaken + 1, CountLines(" REPLY NOT TAKEN> ")) << "one line for the report";
        // Its own reply still comes, and is dropped as the reply of a
        // download given up on.
        Detector.HoldReplies(false);
        Detector.ReleaseHeldReplies();
        ASSERT_TRUE(PumpUntil([&] { return Link->GetReadCounter() == Read + 2; }));
        EXPECT_EQ(Runs, ParserRuns);
        EXPECT_EQ(NotTaken + 2, CountLines(" REPLY NOT TAKEN> "));
        // The next one is the reply of its own request.
        Clock.Advance(ReplyQuiet);
        ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
        ASSERT_TRUE(TakenAfterQuiet(Clock, [&] { return ParserRuns == Runs + 1; }));
        ++Runs;
        EXPECT_EQ(Detector.GetSentReports().back(), Parsed);
    }
}

// A reply that comes once its download's time is up is a late one, even
// before any timer has given the download up: it is dropped and known as
// that download's late reply; the next download takes its own.
TEST_P(DetectorLinkReplyTest, AReplyAfterTheTimeOutIsLateWithoutATimer) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    Detector.Plug();
    Connect();
    Detector.HoldReplies(true);
    ASSERT_TRUE(Link->StartDownload(CmdDownloadModes, 0x07));
    const Integer Serial = Link->GetCommandSerial();
    Clock.Advance(CommandTimeout);
    Detector.HoldReplies(false);
    Detector.ReleaseHeldReplies();
    ASSERT_TRUE(PumpUntil([this] { return Link->GetReadCounter() == 7; }));
    EXPECT_EQ(0, ModeParserRuns);
    EXPECT_EQ("", Link->GetRunningCommand());
    EXPECT_EQ(1, CountLines(" COMMAND ABANDONED> DownloadModes (no complete reply)"));
    EXPECT_EQ(1, CountLines(" REPLY NOT TAKEN> late reply to DownloadModes (selector 07)"));
    EXPECT_EQ(1, CountLines(" REPLY NOT TAKEN> ")) << "the reports after the first go with it";
    EXPECT_TRUE(Link->AnsweredLate(Serial));
    // Right after reports nobody's request took, a request waits a moment:
    // more of them may still be on their way.
    ASSERT_TRUE(Link->StartDownload(CmdDownloadModes, 0x08));
    EXPECT_TRUE(Link->IsRequestHeld());
    Clock.Advance(ReplyQuiet);
    Link->CheckCommandTimeout();
    EXPECT_FALSE(Link->IsRequestHeld());
    EXPECT_FALSE(Link->AnsweredLate(Link->GetCommandSerial()));
    ASSERT_TRUE(TakenAfterQuiet(Clock, [this] { return ModeParserRuns == 1; }));
}

namespace {

// A link without a device whose parsers count their runs.
struct TBareLink {
    // A clock of its own where the test installed none: the link's quiet
    // passes only when the test lets it (Settle).
    std::unique_ptr<TManualTickClock> OwnClock;
    std::unique_ptr<TTickClockScope> OwnScope;
    TEventLog Log;
    TDetectorLink Link{&Log};
    std::map<AnsiString, int> Runs;
    TBareLink() {
        if (GetTickClock() == SystemTickClock()) {
            OwnClock = std::make_unique<TManualTickClock>(1000, false);
            OwnScope = std::make_unique<TTickClockScope>(OwnClock.get());
        }
        Link.SetSoundPlayer(nullptr);
        for (const char* Name : ParserNames)
            Link.SetParser(Name, [this, Name] {
                ++Runs[Name];
                Link.SetRunningCommand("");
            });
    }
    void Receive(const std::vector<Byte>& Report) { Link.USBDeviceData(nullptr, 0, Report.data(), 64); }
    // The quiet after the last report passes: a whole reply is taken.
    void Settle() {
        if (auto* Clock = dynamic_cast<TManualTickClock*>(GetTickClock())) Clock->Advance(ReplyQuiet);
        Link.CheckCommandTimeout();
    }
    int Count(const AnsiString& Text) const {
        int N = 0;
        for (const AnsiString& L : Log.GetLines())
            N += L.find(Text) != AnsiString::npos;
        return N;
    }
    bool ReadBufferHolds(const std::vector<Byte>& Bytes, std::size_t Offset) const {
        return std::equal(Bytes.begin(), Bytes.end(), Link.GetReadBuffer() + Offset);
    }
};

// The first report of a reply to the request for Selector: the selector at
// byte 11 and Fill everywhere else, bytes 0..10 included.
std::vector<Byte> ReplyHead(Byte Selector, Byte Fill) {
    std::vector<Byte> Report(64, Fill);
    Report[11] = Selector;
    return Report;
}

} // namespace

// A mode reply is seven reports: the first six are stored at 0, 64, ...,
// 320 and parsed by nothing; the seventh runs the mode parser once.
TEST(DetectorLinkUnit, AModeReplyCompletesOnlyWithItsSeventhReport) {
    TBareLink B;
    B.Link.SetWriteCounter(0x300); // the sequence byte wraps to 00
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x06));
    EXPECT_EQ(0x00, B.Link.GetFrameBuffer()[1]);
    EXPECT_EQ(0xA6, B.Link.GetFrameBuffer()[2]);
    EXPECT_EQ(7, B.Link.GetExpectedReports());
    std::vector<std::vector<Byte>> Reply{ReplyHead(0x06, 0x01)};
    for (int K = 1; K < 7; ++K)
        Reply.emplace_back(64, static_cast<Byte>(0x10 + K));
    for (int K = 0; K < 6; ++K) {
        B.Receive(Reply[K]);
        EXPECT_EQ(K + 1, B.Link.GetReceivedReports());
    }
    EXPECT_TRUE(B.Runs.empty());
    EXPECT_EQ("DownloadModes", B.Link.GetRunningCommand());
    for (int K = 0; K < 6; ++K)
        EXPECT_TRUE(B.ReadBufferHolds(Reply[K], 64 * K)) << K;
    B.Receive(Reply[6]);
    // Whole, it is taken once the detector has been quiet after it.
    EXPECT_TRUE(B.Runs.empty());
    EXPECT_TRUE(B.Link.IsReplyPending());
    B.Settle();
    EXPECT_EQ((std::map<AnsiString, int>{{"DownloadModes", 1}}), B.Runs);
    EXPECT_EQ("", B.Link.GetRunningCommand());
    EXPECT_EQ(7, B.Link.GetReadCounter());
    EXPECT_EQ(7, B.Count(" BYTES READ"));
    // A report after the reply and its quiet is stored and logged; it
    // parses nothing.
    B.Receive(std::vector<Byte>(64, 0x77));
    EXPECT_EQ(8, B.Link.GetReceivedReports());
    EXPECT_TRUE(B.ReadBufferHolds(std::vector<Byte>(64, 0x77), 64 * 7));
    EXPECT_EQ(1, B.Runs["DownloadModes"]);
}

// A read error while a download waits is logged and changes nothing: the
// download takes its reply afterwards.
TEST(DetectorLinkUnit, AReadErrorLeavesTheRunningDownloadWaiting) {
    TBareLink B;
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadUniversalSettings, 0x00));
    B.Link.USBDeviceDataError(nullptr, ERROR_GEN_FAILURE);
    EXPECT_EQ(1, B.Count(" READ ERROR: " + SysErrorMessage(ERROR_GEN_FAILURE)));
    EXPECT_EQ("DownloadUniversalSettings", B.Link.GetRunningCommand());
    EXPECT_EQ(1, B.Link.GetExpectedReports());
    EXPECT_EQ(0, B.Link.GetReceivedReports());
    B.Receive(ReplyHead(0x00, 0x05));
    B.Settle();
    EXPECT_EQ((std::map<AnsiString, int>{{"DownloadUniversalSettings", 1}}), B.Runs);
}

// The replies to an upload are logged, counted and stored; none is parsed.
TEST(DetectorLinkUnit, RepliesToAnUploadAreKeptNotParsed) {
    TBareLink B;
    ASSERT_TRUE(B.Link.StartUpload(CmdUploadPreferences, std::vector<Byte>(18, 1)));
    EXPECT_EQ(1, B.Link.GetExpectedReports());
    B.Receive(ReplyHead(0x01, 0x02));
    B.Receive(std::vector<Byte>(64, 0x03));
    EXPECT_TRUE(B.Runs.empty());
    EXPECT_EQ(2, B.Link.GetReadCounter());
    EXPECT_EQ(2, B.Link.GetReceivedReports());
    EXPECT_EQ(2, B.Count(" BYTES READ"));
    EXPECT_TRUE(B.ReadBufferHolds(std::vector<Byte>(64, 0x03), 64));
}

// A mode download given up on (by its time limit or by an upload), then
// another download. Given up by its time limit with no report at all, the
// mode has lapsed as well (the link was quiet as long): the next download
// is written at once. Its late reply is still known as its own, as its
// first report names the mode and not the next item, and all seven of its
// reports go with it, though reports after the first (and the upload's
// own) name the next item's selector at byte 11, as any record byte may.
// Given up by an upload, the mode is still owed, and so is the upload: the
// next download is held until their reports are in and a moment has
// passed. One line tells of the mode's reply; the next download takes its
// own reply.
TEST(DetectorLinkUnit, ARequestOwnsTheReportsOwedItWhateverTheyName) {
    struct TCase {
        const char* What;
        bool ByUpload; // an upload of the preferences, whose report names them
        const TDetectorCommand* Next;
        Byte Selector;
        std::vector<int> Naming; // the late reply's reports whose byte 11 is Selector
        const char* Told;
    };
    const TCase Cases[] = {
        {"a pattern named by the fourth report",
         false,
         &CmdDownloadPattern,
         0x2A,
         {3},
         " REPLY NOT TAKEN> late reply to DownloadModes (selector 07); DownloadPattern waits for selector "
         "2A"},
        {"the universal settings named by the zero-filled tail",
         false,
         &CmdDownloadUniversalSettings,
         0x00,
         {5, 6},
         " REPLY NOT TAKEN> late reply to DownloadModes (selector 07); DownloadUniversalSettings waits for "
         "selector 00"},
        {"the preferences named by every report after the first and by the upload's",
         true,
         &CmdDownloadPreferences,
         0x01,
         {1, 2, 3, 4, 5, 6},
         " REPLY NOT TAKEN> reply to DownloadModes given up on (selector 07); DownloadPreferences waits for "
         "selector 01"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TManualTickClock Clock(1000, false);
        TTickClockScope Scope(&Clock);
        TBareLink B;
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x07));
        const Integer Late = B.Link.GetCommandSerial();
        if (C.ByUpload) {
            std::vector<Byte> Prefs(18, 0);
            Prefs[0] = 0x01;
            Prefs[1] = 0x01;
            ASSERT_TRUE(B.Link.StartUpload(CmdUploadPreferences, Prefs));
        } else {
            Clock.Advance(CommandTimeout);
        }
        ASSERT_TRUE(B.Link.StartDownload(*C.Next, C.Selector));
        EXPECT_EQ(C.ByUpload, B.Link.IsRequestHeld());
        std::vector<std::vector<Byte>> Owed;
        for (int K = 0; K < 7; ++K) {
            std::vector<Byte> Report(64, static_cast<Byte>(0x30 + K));
            Report[11] = K == 0 ? 0x07 : static_cast<Byte>(0x30 + K);
            for (int N : C.Naming)
                if (N == K) Report[11] = C.Selector;
            Owed.push_back(Report);
        }
        if (C.ByUpload) Owed.push_back(ReplyHead(0x01, 0x00));
        for (const auto& R : Owed) {
            EXPECT_EQ(C.ByUpload, B.Link.IsRequestHeld());
            B.Receive(R);
        }
        EXPECT_TRUE(B.Runs.empty());
        EXPECT_EQ(0, B.Link.GetReceivedReports());
        EXPECT_EQ(C.Next->Name, B.Link.GetRunningCommand());
        EXPECT_EQ(!C.ByUpload, B.Link.AnsweredLate(Late));
        EXPECT_EQ(1, B.Count(" REPLY NOT TAKEN> "));
        EXPECT_EQ(1, B.Count(C.Told));
        EXPECT_EQ(C.ByUpload ? 0 : 1, B.Link.GetOwedRequests()) << "only the next download is owed";
        EXPECT_EQ(0, B.Link.GetLapsedRequests());
        if (C.ByUpload) {
            // Written a moment after the last of them.
            EXPECT_TRUE(B.Link.IsRequestHeld());
            Clock.Advance(ReplyQuiet);
            B.Link.CheckCommandTimeout();
            EXPECT_FALSE(B.Link.IsRequestHeld());
        }

        std::vector<std::vector<Byte>> Own{ReplyHead(C.Selector, 0x44)};
        for (int K = 1; K < C.Next->ExpectedReports; ++K)
            Own.emplace_back(64, static_cast<Byte>(0x50 + K));
        for (const auto& R : Own)
            B.Receive(R);
        B.Settle();
        EXPECT_EQ((std::map<AnsiString, int>{{C.Next->Name, 1}}), B.Runs);
        for (std::size_t K = 0; K < Own.size(); ++K)
            EXPECT_TRUE(B.ReadBufferHolds(Own[K], 64 * K)) << K;
    }
}

// A download given up for want of a reply in time is answered once: its
// late reply delivered twice is its own the first time. The download asked
// for meanwhile was written once the link had been quiet as long as a reply
// takes, so the second copy comes while it waits for its own reply: the
// copy's first report names another item, and nothing lapsed could have
// sent it, so it is out of step and the download is given up (what follows
// it cannot be told from its reply), its own reply dropped when it comes.
// Nothing is parsed; the download after that takes its own reply.
TEST(DetectorLinkUnit, ALateReplyDeliveredTwiceIsTakenAsLateOnce) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    TBareLink B;
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x07));
    const Integer Late = B.Link.GetCommandSerial();
    Clock.Advance(CommandTimeout);
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x08));
    EXPECT_FALSE(B.Link.IsRequestHeld());
    const Integer Next = B.Link.GetCommandSerial();
    std::vector<std::vector<Byte>> Reply{ReplyHead(0x07, 0x21)};
    for (int K = 1; K < 7; ++K)
        Reply.push_back(ReplyHead(0x08, static_cast<Byte>(0x21 + K))); // cells that name the next mode
    for (int Copy = 0; Copy < 2; ++Copy)
        for (const auto& R : Reply)
            B.Receive(R);
    EXPECT_TRUE(B.Runs.empty());
    EXPECT_TRUE(B.Link.AnsweredLate(Late));
    EXPECT_EQ(Next, B.Link.GetAbandonedSerial());
    EXPECT_EQ("reply not told apart", B.Link.GetAbandonReason());
    EXPECT_EQ(1, B.Count(" REPLY NOT TAKEN> late reply to DownloadModes (selector 07)"));
    EXPECT_EQ(1, B.Count(" REPLY NOT TAKEN> selector 07 answers no running request; DownloadModes waits for "
                         "selector 08"));
    // The copy's other six reports name 08 at byte 11: the mode given up
    // takes them as its own reply's.
    EXPECT_EQ(1, B.Count(" REPLY NOT TAKEN> reply to DownloadModes given up on (selector 08)"));
    std::vector<std::vector<Byte>> Own{ReplyHead(0x08, 0x61)};
    for (int K = 1; K < 7; ++K)
        Own.emplace_back(64, static_cast<Byte>(0x61 + K));
    for (const auto& R : Own)
        B.Receive(R);
    EXPECT_TRUE(B.Runs.empty()) << "its own reply came after it was given up";
    Clock.Advance(ReplyQuiet);
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x08));
    EXPECT_FALSE(B.Link.IsRequestHeld());
    for (const auto& R : Own)
        B.Receive(R);
    B.Settle();
    EXPECT_EQ((std::map<AnsiString, int>{{"DownloadModes", 1}}), B.Runs);
    for (std::size_t K = 0; K < Own.size(); ++K)
        EXPECT_TRUE(B.ReadBufferHolds(Own[K], 64 * K)) << K;
}

// A mode reply straddling the time limit: some of its reports in time, the
// rest after the mode was given up. Once the link has been quiet for
// OwedQuiet after the last report in time the mode has lapsed, but the
// next download stays held: the rest of the mode's reply could not be told
// from its own. The reports after the limit each name the mode again at
// byte 11 (as a pattern cell may): they are the mode's, counted from its
// own first report, so the seven are over with its last one; a moment
// later the next download is written and takes its own reply whole.
TEST(DetectorLinkUnit, AReplyStraddlingTheLimitIsCountedFromItsOwnStart) {
    for (int InTime : {1, 3, 6}) {
        SCOPED_TRACE(InTime);
        TManualTickClock Clock(1000, false);
        TTickClockScope Scope(&Clock);
        TBareLink B;
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x06));
        const Integer Late = B.Link.GetCommandSerial();
        std::vector<std::vector<Byte>> Reply{ReplyHead(0x06, 0x21)};
        for (int K = 1; K < 7; ++K)
            Reply.push_back(ReplyHead(0x06, static_cast<Byte>(0x21 + K)));
        Clock.Advance(300);
        for (int K = 0; K < InTime; ++K)
            B.Receive(Reply[static_cast<std::size_t>(K)]);
        Clock.Advance(CommandTimeout - 300);
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x07));
        EXPECT_EQ(1, B.Count(" COMMAND ABANDONED> DownloadModes (no complete reply)"));
        EXPECT_TRUE(B.Link.IsRequestHeld()) << "the link has been quiet only since the reports in time";
        Clock.Advance(OwedQuiet - CommandTimeout + 299);
        B.Link.CheckCommandTimeout();
        EXPECT_TRUE(B.Link.IsRequestHeld());
        Clock.Advance(1);
        B.Link.CheckCommandTimeout();
        EXPECT_TRUE(B.Link.IsRequestHeld());
        EXPECT_TRUE(B.Link.IsSuspectHeld());
        EXPECT_EQ(1, B.Link.GetLapsedRequests());
        for (std::size_t K = static_cast<std::size_t>(InTime); K < Reply.size(); ++K)
            B.Receive(Reply[K]);
        EXPECT_EQ(0, B.Link.GetLapsedRequests());
        EXPECT_TRUE(B.Link.AnsweredLate(Late));
        EXPECT_EQ("DownloadModes", B.Link.GetRunningCommand());
        EXPECT_TRUE(B.Link.IsRequestHeld());
        Clock.Advance(ReplyQuiet);
        B.Link.CheckCommandTimeout();
        EXPECT_FALSE(B.Link.IsRequestHeld());
        std::vector<std::vector<Byte>> Own{ReplyHead(0x07, 0x61)};
        for (int K = 1; K < 7; ++K)
            Own.push_back(ReplyHead(0x06, static_cast<Byte>(0x61 + K)));
        for (const auto& R : Own)
            B.Receive(R);
        B.Settle();
        EXPECT_EQ((std::map<AnsiString, int>{{"DownloadModes", 1}}), B.Runs);
        for (std::size_t K = 0; K < Own.size(); ++K)
            EXPECT_TRUE(B.ReadBufferHolds(Own[K], 64 * K)) << K;
    }
}

// An upload is owed the reports the detector sends back (one for a
// one-slice upload, five for a five-slice one). A download of the same item
// asked for right after is held until they are in: the report that
// completes them writes it at once, with no timer between, and it takes its
// own reply. A detector that sends fewer leaves the upload owed until the
// link has been quiet for OwedQuiet after the last of them (or after the
// upload, when none came), and suspected of the rest (whose reports say
// nothing of whose they are) until it has been quiet for LapsedQuiet: only
// then is the download written, and it takes its own reply. One that sends
// more sends them after the download was written, where its reply should
// start: out of step, so the download is given up, never filled. In every
// case the reports after the upload name the item's selector at byte 11,
// and none is taken as the reply.
TEST(DetectorLinkUnit, AnUploadsReportsAreNeverTheReplyOfTheDownloadAfterIt) {
    struct TCase {
        const char* What;
        const TDetectorCommand* Upload;
        std::size_t Length;
        const TDetectorCommand* Download;
        Byte Selector;
        int Sent; // reports the detector sends back after the upload
    };
    const TCase Cases[] = {
        {"preferences, none back", &CmdUploadPreferences, 18, &CmdDownloadPreferences, 0x01, 0},
        {"preferences, one back", &CmdUploadPreferences, 18, &CmdDownloadPreferences, 0x01, 1},
        {"preferences, five back", &CmdUploadPreferences, 18, &CmdDownloadPreferences, 0x01, 5},
        {"mode, one back", &CmdUploadMode, 294, &CmdDownloadModes, 0x06, 1},
        {"mode, five back", &CmdUploadMode, 294, &CmdDownloadModes, 0x06, 5},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TManualTickClock Clock(1000, false);
        TTickClockScope Scope(&Clock);
        TBareLink B;
        std::vector<Byte> Payload(C.Length, 0);
        Payload[0] = C.Selector;
        Payload[1] = 0x01;
        ASSERT_TRUE(B.Link.StartUpload(*C.Upload, Payload));
        ASSERT_TRUE(B.Link.StartDownload(*C.Download, C.Selector));
        EXPECT_TRUE(B.Link.IsRequestHeld());
        const Integer Serial = B.Link.GetCommandSerial();
        // The detector's reports after an upload: the item's selector, then zeros.
        Clock.Advance(300);
        const int Owed = C.Upload->ExpectedReports;
        for (int K = 0; K < C.Sent; ++K) {
            B.Receive(K == 0 ? ReplyHead(C.Selector, 0x00) : std::vector<Byte>(64, 0x00));
            // Written by the report that completes what was owed.
            EXPECT_EQ(K + 1 < Owed, B.Link.IsRequestHeld()) << K;
        }
        if (C.Sent < Owed) {
            // Quiet since the last report (or the upload): written only once
            // nothing more of the upload can come.
            Clock.Advance(OwedQuiet - (C.Sent == 0 ? 300 : 0));
            B.Link.CheckCommandTimeout();
            EXPECT_TRUE(B.Link.IsSuspectHeld());
            Clock.Advance(LapsedQuiet - OwedQuiet - 1);
            B.Link.CheckCommandTimeout();
            EXPECT_TRUE(B.Link.IsRequestHeld());
            Clock.Advance(1);
            B.Link.CheckCommandTimeout();
        }
        EXPECT_FALSE(B.Link.IsRequestHeld());
        EXPECT_TRUE(B.Runs.empty());
        EXPECT_EQ(std::max(0, C.Sent - Owed),
                  B.Count(" REPLY NOT TAKEN> selector 00 answers no running request"));
        std::vector<std::vector<Byte>> Own{ReplyHead(C.Selector, 0x0F)};
        for (int K = 1; K < C.Download->ExpectedReports; ++K)
            Own.emplace_back(64, static_cast<Byte>(0x70 + K));
        for (const auto& R : Own)
            B.Receive(R);
        if (C.Sent <= Owed) {
            B.Settle();
            EXPECT_EQ((std::map<AnsiString, int>{{C.Download->Name, 1}}), B.Runs);
            for (std::size_t K = 0; K < Own.size(); ++K)
                EXPECT_TRUE(B.ReadBufferHolds(Own[K], 64 * K)) << K;
            continue;
        }
        EXPECT_TRUE(B.Runs.empty());
        EXPECT_EQ(Serial, B.Link.GetAbandonedSerial());
        EXPECT_EQ("reply not told apart", B.Link.GetAbandonReason());
    }
}

// A detector that keeps sending reports nobody asked for never lets the
// link fall quiet: a download held is given up after HoldLimit without ever
// being written (so nothing the detector sends can be taken as its reply);
// once the link is quiet the next one is written and reads.
TEST(DetectorLinkUnit, ADetectorThatNeverFallsQuietHoldsADownloadAndThenGivesItUp) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    TBareLink B;
    std::vector<AnsiString> Abandoned;
    B.Link.SetOnAbandoned([&](const AnsiString& Command, const AnsiString& Reason) {
        Abandoned.push_back(Command + ": " + Reason);
    });
    B.Receive(ReplyHead(0x33, 0x33));
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
    for (Cardinal T = 0; T + 10 < HoldLimit; T += 10) {
        ASSERT_TRUE(B.Link.IsRequestHeld()) << T;
        Clock.Advance(10);
        B.Receive(ReplyHead(0x01, 0x33));
    }
    EXPECT_EQ("DownloadPreferences", B.Link.GetRunningCommand());
    Clock.Advance(10);
    B.Receive(ReplyHead(0x01, 0x33));
    EXPECT_FALSE(B.Link.IsRequestHeld());
    EXPECT_EQ("", B.Link.GetRunningCommand());
    EXPECT_EQ(std::vector<AnsiString>{"DownloadPreferences: the detector kept sending"}, Abandoned);
    // Without a device a write counts as one that failed.
    EXPECT_EQ(0, B.Link.GetFailedWrites()) << "never written";
    EXPECT_TRUE(B.Runs.empty());
    // Quiet at last: the next download is written and takes its reply.
    Clock.Advance(ReplyQuiet);
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
    EXPECT_FALSE(B.Link.IsRequestHeld());
    B.Receive(ReplyHead(0x01, 0x07));
    B.Settle();
    EXPECT_EQ((std::map<AnsiString, int>{{"DownloadPreferences", 1}}), B.Runs);
}

// A report shorter than the device's input report is never stored: told in
// the log, it gives the download it belongs to up (nothing is parsed), and
// the next download takes its own whole reply.
TEST(DetectorLinkUnit, AReportCutShortIsRefusedAndItsDownloadGivenUp) {
    for (Word Size : {Word(0), Word(11), Word(20), Word(63)}) {
        SCOPED_TRACE(Size);
        TManualTickClock Clock(1000, false);
        TTickClockScope Scope(&Clock);
        TBareLink B;
        std::vector<AnsiString> Abandoned;
        B.Link.SetOnAbandoned([&](const AnsiString& Command, const AnsiString& Reason) {
            Abandoned.push_back(Command + ": " + Reason);
        });
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadUniversalSettings, 0x00));
        const std::vector<Byte> Whole = ReplyHead(0x00, 0x05);
        B.Link.USBDeviceData(nullptr, 0, Size == 0 ? nullptr : Whole.data(), Size);
        EXPECT_TRUE(B.Runs.empty());
        EXPECT_EQ(0, B.Link.GetReceivedReports());
        EXPECT_TRUE(B.ReadBufferHolds(std::vector<Byte>(64, 0), 0)) << "nothing of it stored";
        EXPECT_EQ(std::vector<AnsiString>{"DownloadUniversalSettings: reply cut short"}, Abandoned);
        EXPECT_EQ(1, B.Count(" REPLY NOT TAKEN> a report cut short (" + IntToStr(static_cast<Integer>(Size)) +
                             " of 64 bytes); DownloadUniversalSettings waits for selector 00"));
        // A cut report nobody is owed is refused and told as well.
        const int Told = B.Count(" REPLY NOT TAKEN> a report cut short (20 of 64 bytes)");
        B.Link.USBDeviceData(nullptr, 0, Whole.data(), 20);
        EXPECT_EQ(Told + 1, B.Count(" REPLY NOT TAKEN> a report cut short (20 of 64 bytes)"));
        EXPECT_EQ(0, B.Link.GetReceivedReports());
        Clock.Advance(ReplyQuiet);
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadUniversalSettings, 0x00));
        B.Receive(Whole);
        B.Settle();
        EXPECT_EQ((std::map<AnsiString, int>{{"DownloadUniversalSettings", 1}}), B.Runs);
        EXPECT_TRUE(B.ReadBufferHolds(Whole, 0));
    }
}

// Each request starts on zeroed buffers: a long message is staged over
// what a reply left, and everything after its payload is zero.
TEST(DetectorLinkUnit, BuffersAreClearedAndLongMessagesStagedOnZeros) {
    TBareLink B;
    ASSERT_TRUE(B.Link.StartUpload(CmdUploadPreferences, std::vector<Byte>(18, 1)));
    ASSERT_EQ(0x7E, B.Link.GetFrameBuffer()[0]);
    B.Link.ClearBuffer();
    EXPECT_EQ(std::vector<Byte>(64, 0),
              std::vector<Byte>(B.Link.GetFrameBuffer(), B.Link.GetFrameBuffer() + 64));
    for (int K = 0; K < 6; ++K)
        B.Receive(std::vector<Byte>(64, 0xAA));
    B.Link.SetExpectedReports(9);
    B.Link.ClearRBuff();
    EXPECT_EQ(0, B.Link.GetExpectedReports());
    EXPECT_EQ(0, B.Link.GetReceivedReports());
    EXPECT_TRUE(B.ReadBufferHolds(std::vector<Byte>(ReadBufferSize, 0), 0));

    struct TCase {
        const TDetectorCommand* Command;
        std::size_t Length;
        Byte Low, High;
    };
    for (const TCase& C :
         {TCase{&CmdUploadMode, 294, 0x26, 0x01}, TCase{&CmdUploadPattern, 268, 0x0C, 0x01}}) {
        SCOPED_TRACE(C.Length);
        for (int K = 0; K < 8; ++K)
            B.Receive(std::vector<Byte>(64, 0xAA));
        B.Link.SetWriteCounter(0x41);
        ASSERT_TRUE(B.Link.StartUpload(*C.Command, std::vector<Byte>(C.Length, 0x11)));
        const Byte* Staged = B.Link.GetReadBuffer();
        std::vector<Byte> Expected(DetectorStagedSize, 0);
        const Byte Head[] = {0x7E, 0x41, Staged[2], 0x7F, C.Low, C.High};
        std::copy(std::begin(Head), std::end(Head), Expected.begin());
        std::fill_n(Expected.begin() + 6, C.Length, 0x11);
        EXPECT_TRUE(B.ReadBufferHolds(Expected, 0));
        EXPECT_TRUE(
            B.ReadBufferHolds(std::vector<Byte>(ReadBufferSize - DetectorStagedSize, 0), DetectorStagedSize));
        const AnsiString Text(reinterpret_cast<const char*>(Staged + 6), C.Length + 1);
        EXPECT_EQ(FrameCheckByte(Text, static_cast<Integer>(C.Length)), Staged[2]);
        // The frame buffer holds the last slice written.
        EXPECT_EQ(std::vector<Byte>(Expected.begin() + 256, Expected.end()),
                  std::vector<Byte>(B.Link.GetFrameBuffer(), B.Link.GetFrameBuffer() + 64));
        EXPECT_EQ(5, B.Link.GetExpectedReports());
        EXPECT_EQ(0, B.Link.GetReceivedReports());
    }
}

// Each download writes its selector with its check constant, waits for its
// own count of reports, and runs its own parser once, on the last of them.
TEST(DetectorLinkUnit, EachDownloadRunsItsOwnParserOnItsLastReport) {
    struct TCase {
        const TDetectorCommand* Command;
        Byte Selector, Check;
        int Reports;
    };
    const TCase Cases[] = {
        {&CmdDownloadPreferences, 0x01, 0x31, 1},   {&CmdDownloadUniversalSettings, 0x00, 0x00, 1},
        {&CmdDownloadModes, 0x08, 0xA9, 7},         {&CmdDownloadPattern, 0x28, 0x4F, 6},
        {&CmdDownloadPatternE, 0x27, 0x71, 6},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Command->Name);
        TBareLink B;
        B.Link.SetWriteCounter(0x13);
        ASSERT_TRUE(B.Link.StartDownload(*C.Command, C.Selector));
        const Byte Frame[] = {0x7E, 0x13, C.Check, 0x7F, 0x02, 0x00, C.Selector, 0x00};
        EXPECT_TRUE(std::equal(std::begin(Frame), std::end(Frame), B.Link.GetFrameBuffer()));
        EXPECT_EQ(C.Reports, B.Link.GetExpectedReports());
        EXPECT_EQ(1, B.Count(C.Command->LogText));
        for (int K = 0; K < C.Reports; ++K) {
            EXPECT_TRUE(B.Runs.empty()) << K;
            B.Receive(K == 0 ? ReplyHead(C.Selector, 0x01) : std::vector<Byte>(64, static_cast<Byte>(K)));
        }
        EXPECT_TRUE(B.Runs.empty()) << "taken once the quiet after it has passed";
        B.Settle();
        EXPECT_EQ((std::map<AnsiString, int>{{C.Command->Name, 1}}), B.Runs);
        EXPECT_EQ("", B.Link.GetRunningCommand());
    }
}

// A report while nothing is asked for: logged with its report ID and bytes
// in upper-case hexadecimal, counted (the caption shows the count before
// it) and stored at the slot of the received count; nothing parses it.
TEST(DetectorLinkUnit, AReportWhileIdleIsLoggedCountedAndStored) {
    TBareLink B;
    std::vector<AnsiString> Captions;
    B.Link.SetOnReadIndicator([&](const AnsiString& C) { Captions.push_back(C); });
    std::vector<Byte> First(64, 0xAB), Second(64, 0x0C);
    B.Link.USBDeviceData(nullptr, 0x2B, First.data(), 64);
    B.Link.USBDeviceData(nullptr, 0x00, Second.data(), 64);
    EXPECT_EQ((std::vector<AnsiString>{"0 ", "1 "}), Captions);
    EXPECT_EQ(2, B.Link.GetReadCounter());
    EXPECT_EQ(2, B.Link.GetReceivedReports());
    EXPECT_TRUE(B.ReadBufferHolds(First, 0));
    EXPECT_TRUE(B.ReadBufferHolds(Second, 64));
    EXPECT_TRUE(B.Runs.empty());
    AnsiString Line = "R2B  ";
    for (int I = 0; I < 64; ++I)
        Line += "AB ";
    Integer Read = -1;
    for (Integer I = 0; I < B.Log.GetCount(); ++I)
        if (B.Log.GetLine(I).find(" BYTES READ") != AnsiString::npos) {
            Read = I;
            break;
        }
    ASSERT_GE(Read, 0);
    EXPECT_EQ(Line, B.Log.GetLine(Read + 1));
    EXPECT_EQ(2, B.Count(" BYTES READ"));
}

// A download still held back is busy like one written: a second one is
// refused without a log line, and the held one goes out with its own
// selector.
TEST(DetectorLinkUnit, ADownloadHeldBackRefusesTheNextOne) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    TBareLink B;
    B.Receive(ReplyHead(0x33, 0x33));
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
    ASSERT_TRUE(B.Link.IsRequestHeld());
    EXPECT_FALSE(B.Link.StartDownload(CmdDownloadModes, 0x06));
    EXPECT_EQ(1, B.Count(" COMMAND> "));
    EXPECT_EQ("DownloadPreferences", B.Link.GetRunningCommand());
    Clock.Advance(ReplyQuiet);
    B.Link.CheckCommandTimeout();
    ASSERT_FALSE(B.Link.IsRequestHeld());
    EXPECT_EQ(0x01, B.Link.GetFrameBuffer()[6]);
    EXPECT_EQ(1, B.Link.GetExpectedReports());
    B.Receive(ReplyHead(0x01, 0x02));
    B.Settle();
    EXPECT_EQ((std::map<AnsiString, int>{{"DownloadPreferences", 1}}), B.Runs);
}

// A held download is written by the report that frees it, at once: the
// reports an upload was owed come through the device's read thread, and
// the last of them writes the download held behind them, with no timer
// between (the clock stands still); its reply is then taken.
TEST_F(DetectorLinkTest, AHeldDownloadIsWrittenByTheReportThatFreesIt) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    Detector.Plug();
    Connect();
    Detector.HoldReplies(true);
    std::vector<Byte> Universal(20, 0);
    Universal[1] = 0x01;
    Universal[3] = 12;
    ASSERT_TRUE(Link->StartUpload(CmdUploadUniversalSettings, Universal));
    const std::size_t Requests = Detector.GetRequests().size();
    ASSERT_TRUE(Link->StartDownload(CmdDownloadUniversalSettings, 0x00));
    EXPECT_TRUE(Link->IsRequestHeld());
    EXPECT_EQ(Requests, Detector.GetRequests().size());
    EXPECT_EQ(1u, Detector.GetHeldReportCount()) << "the upload's one report";
    Detector.HoldReplies(false);
    Detector.ReleaseHeldReplies();
    // The reply may follow at once.
    ASSERT_TRUE(PumpUntil([this] { return Link->GetReadCounter() >= 1; }));
    EXPECT_FALSE(Link->IsRequestHeld());
    ASSERT_EQ(Requests + 1, Detector.GetRequests().size());
    EXPECT_EQ(TDetectorRequestKind::DownloadUniversal, Detector.GetRequests().back().Kind);
    ASSERT_TRUE(TakenAfterQuiet(Clock, [this] { return ParserRuns == 1; }));
    EXPECT_EQ(Detector.GetSentReports().back(), Parsed);
    EXPECT_EQ(12, Parsed[14]);
}

// An upload's acknowledgement that comes late, and the download of the
// same item asked for right after the upload. Both name the item at
// byte 11. Within OwedQuiet it is the upload's, and the download, written
// by it, takes its own reply. Later, until the link has been quiet for
// LapsedQuiet, the upload is still suspected of it: the download waits,
// the acknowledgement is the upload's, and the download, written a moment
// after it, takes its own reply. Later still, the download has been
// written into the quiet link; an acknowledgement then, with the reply
// right after it, is one report more than the reply has, so the item is
// named not read (never filled). Nothing is parsed that is not the
// download's own reply; the next download reads.
TEST(DetectorLinkUnit, ALateAcknowledgementIsNeverTakenAsTheReply) {
    struct TCase {
        const char* What;
        Cardinal Late;      // of the acknowledgement, after the upload
        const char* Reason; // why the download was given up; nullptr: it read
    };
    const TCase Cases[] = {{"1.5 s", 1500, nullptr}, {"2.3 s", 2300, nullptr}, {"4.4 s", 4400, "reply not told apart"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TManualTickClock Clock(1000, false);
        TTickClockScope Scope(&Clock);
        TBareLink B;
        std::vector<Byte> Prefs(18, 0);
        Prefs[0] = 0x01;
        Prefs[1] = 0x01;
        ASSERT_TRUE(B.Link.StartUpload(CmdUploadPreferences, Prefs));
        Clock.Advance(100);
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
        const Integer Serial = B.Link.GetCommandSerial();
        EXPECT_TRUE(B.Link.IsRequestHeld());
        // The window's timer, every 10 ms until the acknowledgement.
        for (Cardinal T = 100; T < C.Late; T += 10) {
            Clock.Advance(10);
            B.Link.CheckCommandTimeout();
            // Held until the link has been quiet for LapsedQuiet since the
            // upload: the acknowledgement could come until then.
            EXPECT_EQ(T + 10 < LapsedQuiet, B.Link.IsRequestHeld()) << T;
        }
        const std::vector<Byte> Ack = ReplyHead(0x01, 0x00), Reply = ReplyHead(0x01, 0x5A);
        B.Receive(Ack);
        if (C.Reason == nullptr) {
            // Written once the acknowledgement is in and a moment has
            // passed; then the detector answers it.
            for (int Step = 0; Step < 10 && B.Link.IsRequestHeld(); ++Step) {
                Clock.Advance(10);
                B.Link.CheckCommandTimeout();
            }
            EXPECT_FALSE(B.Link.IsRequestHeld());
            B.Receive(Reply);
            B.Settle();
            EXPECT_EQ((std::map<AnsiString, int>{{"DownloadPreferences", 1}}), B.Runs);
            EXPECT_TRUE(B.ReadBufferHolds(Reply, 0));
            continue;
        }
        // Written before it came: the acknowledgement and the reply are one
        // report more than the reply has.
        B.Receive(Reply);
        EXPECT_TRUE(B.Runs.empty());
        EXPECT_EQ(Serial, B.Link.GetAbandonedSerial());
        EXPECT_EQ(C.Reason, B.Link.GetAbandonReason());
        EXPECT_EQ("", B.Link.GetRunningCommand());
        // Quiet again: the next download is written and reads.
        Clock.Advance(OwedQuiet);
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
        EXPECT_FALSE(B.Link.IsRequestHeld());
        B.Receive(Reply);
        B.Settle();
        EXPECT_EQ((std::map<AnsiString, int>{{"DownloadPreferences", 1}}), B.Runs);
    }
}

// A mode reply that stalls after its third report. The next download waits
// while the rest of it may still come: until the link has been quiet for
// LapsedQuiet after that report, or until the rest came. The rest comes
// 2.5 s after the mode was asked for: it is the mode's, whatever its fourth
// report names at byte 11 (the next download's item too), the next
// download is written a moment later and takes its own reply. The rest
// comes 5 s after, when the next download had been written: its fourth
// report cannot start that download's reply, so the download is named not
// read. Nothing is ever filled from the mode's reply.
TEST(DetectorLinkUnit, AStalledReplyIsNeverTheNextDownloads) {
    struct TCase {
        const char* What;
        Cardinal Rest;      // when the rest of the mode's reply comes, after its request
        Byte Fourth;        // byte 11 of its fourth report
        const char* Reason; // why the next download was given up; nullptr: it read
    };
    const TCase Cases[] = {{"2.5 s, naming another item", 2500, 0x55, nullptr},
                           {"5 s, naming another item", 5000, 0x55, "reply not told apart"},
                           {"2.5 s, naming the next item", 2500, 0x2A, nullptr}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TManualTickClock Clock(1000, false);
        TTickClockScope Scope(&Clock);
        TBareLink B;
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x07));
        std::vector<std::vector<Byte>> Mode{ReplyHead(0x07, 0x21)};
        for (int K = 1; K < 7; ++K)
            Mode.push_back(ReplyHead(K == 3 ? C.Fourth : 0x07, static_cast<Byte>(0x21 + K)));
        Clock.Advance(100);
        for (int K = 0; K < 3; ++K)
            B.Receive(Mode[static_cast<std::size_t>(K)]);
        Clock.Advance(200);
        // The mode still runs: the pattern waits for it.
        EXPECT_FALSE(B.Link.StartDownload(CmdDownloadPattern, 0x2A));
        Cardinal Now = 300, WrittenAt = 0;
        bool Asked = false;
        const auto Step = [&] {
            Clock.Advance(10);
            Now += 10;
            B.Link.CheckCommandTimeout();
            if (!Asked && B.Link.GetRunningCommand().empty()) {
                ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPattern, 0x2A));
                Asked = true;
            }
            if (WrittenAt == 0 && !B.Link.IsRequestHeld() && B.Link.GetRunningCommand() == "DownloadPattern")
                WrittenAt = Now;
        };
        while (Now < C.Rest)
            Step();
        ASSERT_TRUE(Asked);
        for (int K = 3; K < 7; ++K)
            B.Receive(Mode[static_cast<std::size_t>(K)]);
        for (int K = 0; K < 10 && WrittenAt == 0; ++K)
            Step();
        ASSERT_NE(0u, WrittenAt);
        if (C.Rest < 100 + LapsedQuiet)
            EXPECT_GT(WrittenAt, C.Rest) << "written only after the rest of the mode's reply";
        else
            EXPECT_EQ(100 + LapsedQuiet, WrittenAt) << "quiet for LapsedQuiet since the third report";
        const Integer Serial = B.Link.GetCommandSerial();
        std::vector<std::vector<Byte>> Own{ReplyHead(0x2A, 0x61)};
        for (int K = 1; K < 6; ++K)
            Own.push_back(ReplyHead(0x07, static_cast<Byte>(0x61 + K)));
        for (const auto& R : Own)
            B.Receive(R);
        B.Settle();
        EXPECT_EQ(0, B.Runs["DownloadModes"]);
        if (C.Reason == nullptr) {
            EXPECT_EQ(1, B.Runs["DownloadPattern"]);
            for (std::size_t K = 0; K < Own.size(); ++K)
                EXPECT_TRUE(B.ReadBufferHolds(Own[K], 64 * K)) << K;
            continue;
        }
        EXPECT_EQ(0, B.Runs["DownloadPattern"]);
        EXPECT_EQ(Serial, B.Link.GetAbandonedSerial());
        EXPECT_EQ(C.Reason, B.Link.GetAbandonReason());
    }
}

// A detector that answers nothing: every download costs its time limit and
// no more. The next one (of another item: one of the same item waits while
// the last may still answer) is refused until then and written at once
// after; the requests left unanswered are remembered as lapsed, a bounded
// number of them, and the first reply that can only be a later request's
// settles them.
TEST(DetectorLinkUnit, ARequestWithoutAnyReportCostsItsTimeLimitAndNoMore) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    TBareLink B;
    for (int K = 0; K < 40; ++K) {
        SCOPED_TRACE(K);
        // Without a device a write counts as one that failed.
        const Integer Written = B.Link.GetFailedWrites();
        const Byte Mode = static_cast<Byte>(0x06 + K % 3);
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, Mode));
        EXPECT_FALSE(B.Link.IsRequestHeld());
        EXPECT_EQ(Written + 1, B.Link.GetFailedWrites());
        Clock.Advance(CommandTimeout - 1);
        EXPECT_FALSE(B.Link.StartDownload(CmdDownloadModes, Mode));
        Clock.Advance(1);
    }
    B.Link.CheckCommandTimeout();
    EXPECT_EQ(0, B.Link.GetOwedRequests());
    // Only the last is still suspected of a late report; the others have
    // been followed by quiet long enough.
    EXPECT_EQ(1, B.Link.GetLapsedRequests());
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
    EXPECT_FALSE(B.Link.IsRequestHeld());
    B.Receive(ReplyHead(0x01, 0x44));
    B.Settle();
    EXPECT_EQ((std::map<AnsiString, int>{{"DownloadPreferences", 1}}), B.Runs);
    EXPECT_EQ(0, B.Link.GetLapsedRequests());
}

// A request that got no answer is suspected of a late report for one more
// quiet span after it lapsed, then forgotten: a download it could be
// confused with (of the same item, or after an upload) asked for meanwhile
// waits until then and reads; one asked for after that is written at once.
TEST(DetectorLinkUnit, AnUnansweredRequestIsForgottenAfterTheQuietThatFollowsIt) {
    struct TCase {
        const char* What;
        bool Upload;        // the first request: an upload of the preferences, else their download
        Cardinal Then;      // when the next download is asked for, after the first request
        bool Universal;     // the next download: the universal settings, else the preferences
        const char* Reason; // why the next download was given up; nullptr: it read
    };
    const TCase Cases[] = {
        {"the same item again, a minute later", false, 60000, false, nullptr},
        {"the same item again, just within the suspicion", false, LapsedQuiet - 100, false, nullptr},
        {"the same item again, once the suspicion is over", false, LapsedQuiet + 10, false, nullptr},
        {"after an upload sent nothing back, ten minutes later", true, 600000, true, nullptr},
        {"after an upload sent nothing back, within the suspicion", true, LapsedQuiet - 100, true, nullptr},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TManualTickClock Clock(1000, false);
        TTickClockScope Scope(&Clock);
        TBareLink B;
        if (C.Upload) {
            std::vector<Byte> Prefs(18, 0);
            Prefs[0] = 0x01;
            ASSERT_TRUE(B.Link.StartUpload(CmdUploadPreferences, Prefs));
        } else {
            ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
        }
        // The window's timer, every 10 ms.
        for (Cardinal T = 0; T < C.Then; T += 10) {
            Clock.Advance(10);
            B.Link.CheckCommandTimeout();
        }
        const Byte Selector = C.Universal ? 0x00 : 0x01;
        ASSERT_TRUE(B.Link.StartDownload(C.Universal ? CmdDownloadUniversalSettings : CmdDownloadPreferences,
                                         Selector));
        if (C.Then < LapsedQuiet) {
            // Held until the suspicion is over, to the millisecond.
            EXPECT_TRUE(B.Link.IsSuspectHeld());
            Clock.Advance(LapsedQuiet - C.Then - 1);
            B.Link.CheckCommandTimeout();
            EXPECT_TRUE(B.Link.IsRequestHeld());
            Clock.Advance(1);
            B.Link.CheckCommandTimeout();
        }
        ASSERT_FALSE(B.Link.IsRequestHeld());
        const Integer Serial = B.Link.GetCommandSerial();
        const std::vector<Byte> Reply = ReplyHead(Selector, 0x5A);
        B.Receive(Reply);
        B.Settle();
        const AnsiString Name = C.Universal ? "DownloadUniversalSettings" : "DownloadPreferences";
        if (C.Reason == nullptr) {
            EXPECT_EQ((std::map<AnsiString, int>{{Name, 1}}), B.Runs);
            EXPECT_TRUE(B.ReadBufferHolds(Reply, 0));
            continue;
        }
        EXPECT_TRUE(B.Runs.empty());
        EXPECT_EQ(Serial, B.Link.GetAbandonedSerial());
        EXPECT_EQ(C.Reason, B.Link.GetAbandonReason());
    }
}

// The window hears of every change of the running download (started, held,
// written, taken, given up) and of every download refused while one runs
// or is held.
TEST(DetectorLinkUnit, TheRunningDownloadsChangesAndRefusalsAreTold) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    TBareLink B;
    std::vector<AnsiString> Seen;
    const auto State = [&] {
        return B.Link.GetRunningCommand().empty()
                   ? AnsiString("idle")
                   : B.Link.GetRunningCommand() + (B.Link.IsRequestHeld() ? " held" : " written");
    };
    B.Link.SetOnStateChanged([&] { Seen.push_back(State()); });
    B.Link.SetOnRefused([&](const TDetectorCommand& C) { Seen.push_back(AnsiString("refused ") + C.Name); });
    ASSERT_TRUE(B.Link.StartUpload(CmdUploadPreferences, std::vector<Byte>(18, 1)));
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
    EXPECT_FALSE(B.Link.StartDownload(CmdDownloadModes, 0x06));
    B.Receive(ReplyHead(0x01, 0x00));
    EXPECT_FALSE(B.Link.StartDownload(CmdDownloadModes, 0x06));
    B.Receive(ReplyHead(0x01, 0x05));
    B.Settle();
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x06));
    Clock.Advance(CommandTimeout);
    B.Link.CheckCommandTimeout();
    EXPECT_EQ((std::vector<AnsiString>{"DownloadPreferences held", "refused DownloadModes",
                                       "DownloadPreferences written", "refused DownloadModes", "idle",
                                       "DownloadModes written", "DownloadModes written", "idle"}),
              Seen);
}

// The detector answers in order: once a lapsed request's late reply comes,
// every request written before it that was still unanswered will never be
// answered, and none of them can take a report any more. Two downloads get
// no answer in time (the preferences, then the universal settings); the
// universal settings' one-report reply comes late, then the preferences are
// asked for again: their reply, which the first request could no longer
// send, is taken. (By then the link has been quiet long enough after the
// first request for it to be forgotten as well.)
TEST(DetectorLinkUnit, ALateReplySettlesTheRequestsBeforeIt) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    TBareLink B;
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
    Clock.Advance(CommandTimeout);
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadUniversalSettings, 0x00));
    Clock.Advance(CommandTimeout);
    B.Link.CheckCommandTimeout();
    EXPECT_EQ(1, B.Link.GetLapsedRequests());
    B.Receive(ReplyHead(0x00, 0x30));
    EXPECT_EQ(0, B.Link.GetLapsedRequests());
    EXPECT_EQ(1, B.Count(" REPLY NOT TAKEN> late reply to DownloadUniversalSettings (selector 00)"));
    Clock.Advance(ReplyQuiet);
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
    EXPECT_FALSE(B.Link.IsRequestHeld());
    const std::vector<Byte> Own = ReplyHead(0x01, 0x50);
    B.Receive(Own);
    B.Settle();
    EXPECT_EQ((std::map<AnsiString, int>{{"DownloadPreferences", 1}}), B.Runs);
    EXPECT_TRUE(B.ReadBufferHolds(Own, 0));
}

// A report among the rest of a pattern's reply that only looks like the
// start of one (0x7E at byte 0 and 0x7F at byte 3, as a record's cells may
// hold) is the reply's own: it is taken whole. Framed as a whole reply's
// start (the selector at bytes 6 and 11 and zeros between), it is another's
// and the download is given up.
TEST(DetectorLinkUnit, OnlyAReportFramedWholeAsAReplysStartEndsTheReplyItCameAmong) {
    struct TCase {
        const char* What;
        std::vector<std::pair<int, Byte>> Bytes; // set over 0x7E ?? ?? 0x7F 02 00 2B 00 00 00 00 2B
        bool Taken;
    };
    const TCase Cases[] = {
        {"framed whole", {}, false},
        {"a cell after the selector not zero", {{8, 0x11}}, true},
        {"the last cell before the record not zero", {{10, 0x01}}, true},
        {"another selector in the frame than in the record", {{6, 0x2C}}, true},
        {"no 0x7F at byte 3", {{3, 0x7D}}, true},
        {"no 0x7E at byte 0", {{0, 0x7F}}, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TBareLink B;
        std::vector<AnsiString> Abandoned;
        B.Link.SetOnAbandoned([&](const AnsiString&, const AnsiString& Reason) { Abandoned.push_back(Reason); });
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPattern, 0x2A));
        std::vector<Byte> Like(64, 0x44);
        const Byte Frame[] = {0x7E, 0x05, 0x31, 0x7F, 0x02, 0x00, 0x2B, 0, 0, 0, 0, 0x2B};
        std::copy(std::begin(Frame), std::end(Frame), Like.begin());
        for (const auto& [At, Value] : C.Bytes)
            Like[static_cast<std::size_t>(At)] = Value;
        std::vector<std::vector<Byte>> Reply{ReplyHead(0x2A, 0x01)};
        for (int K = 1; K < 6; ++K)
            Reply.push_back(K == 3 ? Like : std::vector<Byte>(64, static_cast<Byte>(0x20 + K)));
        for (const auto& R : Reply)
            B.Receive(R);
        B.Settle();
        if (C.Taken) {
            EXPECT_EQ((std::map<AnsiString, int>{{"DownloadPattern", 1}}), B.Runs);
            EXPECT_TRUE(B.ReadBufferHolds(Like, 64 * 3));
            EXPECT_TRUE(Abandoned.empty());
        } else {
            EXPECT_TRUE(B.Runs.empty());
            EXPECT_EQ(std::vector<AnsiString>{"reply not told apart"}, Abandoned);
        }
        EXPECT_EQ("", B.Link.GetRunningCommand());
    }
}

// Reports nobody asked for that come one at a time between downloads, with
// a reply between each two, are not a chattering detector: the replies
// after them are taken after the usual short quiet, not after the long
// pauses between those reports.
TEST(DetectorLinkUnit, ReportsNobodyAskedForBetweenRepliesDoNotSlowTheNextReply) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    TBareLink B;
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        B.Receive(ReplyHead(0x33, 0x33));
        Clock.Advance(ReplyQuiet);
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
        ASSERT_FALSE(B.Link.IsRequestHeld());
        Clock.Advance(10);
        B.Receive(ReplyHead(0x01, static_cast<Byte>(0x40 + Round)));
        B.Settle();
        EXPECT_EQ(Round + 1, B.Runs["DownloadPreferences"]);
        Clock.Advance(600);
    }
}

// The pauses of a detector that sent reports nobody asked for one after
// another hold the quiet after a reply only while they are recent: after
// UnaskedMemory without one, a reply is taken after the usual short quiet.
// While they are recent, the quiet after a reply is longer than they were.
TEST(DetectorLinkUnit, AChatteringDetectorsPausesAreForgottenOnceItHasBeenQuietLongEnough) {
    for (bool Recent : {true, false}) {
        SCOPED_TRACE(Recent ? "recent" : "long past");
        TManualTickClock Clock(1000, false);
        TTickClockScope Scope(&Clock);
        TBareLink B;
        B.Receive(ReplyHead(0x33, 0x33));
        Clock.Advance(300);
        B.Receive(ReplyHead(0x33, 0x33));
        Clock.Advance(Recent ? ReplyQuiet : UnaskedMemory);
        ASSERT_TRUE(B.Link.StartDownload(CmdDownloadPreferences, 0x01));
        ASSERT_FALSE(B.Link.IsRequestHeld());
        B.Receive(ReplyHead(0x01, 0x40));
        B.Settle();
        if (!Recent) {
            EXPECT_EQ(1, B.Runs["DownloadPreferences"]);
            continue;
        }
        EXPECT_TRUE(B.Runs.empty()) << "the quiet after it is longer than the detector's pauses";
        Clock.Advance(2 * 300 - ReplyQuiet - 1);
        B.Link.CheckCommandTimeout();
        EXPECT_TRUE(B.Runs.empty());
        Clock.Advance(1);
        B.Link.CheckCommandTimeout();
        EXPECT_EQ(1, B.Runs["DownloadPreferences"]);
    }
}

// A reply whose own reports came far apart (one pause of 1,100 ms in a
// mode's seven) is waited for after its last report no longer than a
// download waits for a reply at all: CommandTimeout.
TEST(DetectorLinkUnit, TheQuietAfterASlowReplyIsNeverLongerThanTheDownloadsTimeLimit) {
    TManualTickClock Clock(1000, false);
    TTickClockScope Scope(&Clock);
    TBareLink B;
    ASSERT_TRUE(B.Link.StartDownload(CmdDownloadModes, 0x06));
    B.Receive(ReplyHead(0x06, 0x01));
    for (int K = 1; K < 6; ++K)
        B.Receive(std::vector<Byte>(64, static_cast<Byte>(0x10 + K)));
    Clock.Advance(1100);
    B.Receive(std::vector<Byte>(64, 0x17));
    ASSERT_TRUE(B.Link.IsReplyPending());
    Clock.Advance(2 * 1100 - 300);
    B.Link.CheckCommandTimeout();
    EXPECT_TRUE(B.Runs.empty()) << "longer than the reply's own pause";
    Clock.Advance(CommandTimeout - (2 * 1100 - 300));
    B.Link.CheckCommandTimeout();
    EXPECT_EQ((std::map<AnsiString, int>{{"DownloadModes", 1}}), B.Runs);
}
