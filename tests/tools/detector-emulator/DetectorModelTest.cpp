/*
 * Checks a model that takes a detector's output reports and returns its replies. Message frames a
 * payload and cuts it into reports, Send feeds them in order and gathers the replies, and Joined
 * lays these end to end so that one offset can reach across report borders. The model keeps its
 * settings and a list of requests between messages, so uploads are checked both through its
 * getters and by downloading the same item afterwards.
 */
#include "detector-emulator/DetectorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The output reports of one request message, as the program writes them.
std::vector<TDetectorBytes> Message(std::uint8_t Seq, const TDetectorBytes& Payload, int CheckDelta = 0) {
    // Six header bytes come before the payload: a mark, the sequence, the check byte, a second
    // mark and the two length bytes.
    TDetectorBytes All(6 + Payload.size(), 0);
    All[0] = 0x7E;
    All[1] = Seq;
    // Only the low byte of the CRC is sent, and it covers the payload, not the header. A nonzero
    // CheckDelta makes the byte wrong on purpose.
    All[2] = static_cast<std::uint8_t>(DetectorCrc16(Payload.data(), Payload.size()) + CheckDelta);
    All[3] = 0x7F;
    // The length is the payload's alone, low byte first: 294 is 0x0126 and goes out as 0x26, 0x01.
    All[4] = static_cast<std::uint8_t>(Payload.size() & 0xFF);
    All[5] = static_cast<std::uint8_t>(Payload.size() >> 8);
    std::copy(Payload.begin(), Payload.end(), All.begin() + 6);
    // Rounds up to whole slices of 64 bytes. A payload of 294 makes 300 bytes, padded to 320 or
    // five slices; one of 2 makes 8, padded to 64.
    All.resize((All.size() + 63) / 64 * 64, 0);
    std::vector<TDetectorBytes> Reports;
    for (std::size_t Off = 0; Off < All.size(); Off += 64) {
        // Byte 0 is the report ID and stays zero, so the slice starts at byte 1. Replies have no
        // such byte, and their first mark is at offset 0.
        TDetectorBytes R(65, 0);
        std::copy_n(All.begin() + Off, 64, R.begin() + 1);
        Reports.push_back(R);
    }
    return Reports;
}

std::vector<TDetectorBytes> Send(TDetectorModel& Model, const std::vector<TDetectorBytes>& Reports) {
    std::vector<TDetectorBytes> Replies;
    for (const auto& R : Reports) {
        // Replies are gathered after each slice, so a test need not know which slice makes the
        // model answer.
        auto Got = Model.TakeOutputReport(R.data(), R.size());
        Replies.insert(Replies.end(), Got.begin(), Got.end());
    }
    return Replies;
}

TDetectorBytes Joined(const std::vector<TDetectorBytes>& Reports) {
    TDetectorBytes All;
    for (const auto& R : Reports)
        All.insert(All.end(), R.begin(), R.end());
    return All;
}

// Counts up from Fill and wraps at 256. With 250 bytes no value occurs twice, so a pattern stored
// or returned one byte off fails the comparison.
TDetectorBytes Packed(std::uint8_t Fill) {
    TDetectorBytes P(250);
    for (std::size_t I = 0; I < P.size(); ++I)
        P[I] = static_cast<std::uint8_t>(Fill + I);
    return P;
}

} // namespace

TEST(DetectorModel, CrcMatchesItsReference) {
    const char* Text = "123456789";
    // The well-known check value of CRC-16/XMODEM, which starts from zero; a payload of zeros
    // therefore has a CRC of 0.
    EXPECT_EQ(0x31C3, DetectorCrc16(reinterpret_cast<const std::uint8_t*>(Text), 9));
    const std::uint8_t Prefs[] = {0x01, 0x00};
    EXPECT_EQ(0x31, DetectorCrc16(Prefs, 2) & 0xFF);
}

TEST(DetectorModel, DownloadsAnswerWithTheirReportCountsAndOffsets) {
    struct Case {
        std::uint8_t Selector;
        TDetectorRequestKind Kind;
        std::size_t Reports;
        // Counted over the joined reports. Byte n of a record sits at 11 + n: the selector, byte
        // 0, is at 11, and byte 12 of a mode is at 23.
        std::size_t Offset; // read-buffer offset of a value the parsers read
        std::uint8_t Value;
    };
    const Case Cases[] = {
        {0x00, TDetectorRequestKind::DownloadUniversal, 1, 14, 22},   // manual level
        {0x00, TDetectorRequestKind::DownloadUniversal, 1, 21, 6},    // noise cancel
        {0x01, TDetectorRequestKind::DownloadPreferences, 1, 24, 15}, // contrast
        {0x01, TDetectorRequestKind::DownloadPreferences, 1, 20, 1},  // show sensitivity
        {0x0A, TDetectorRequestKind::DownloadMode, 7, 23, 24},        // volume gain
        {0x02, TDetectorRequestKind::DownloadMode, 7, 27, 25},        // variability
        {0x28, TDetectorRequestKind::DownloadPattern, 6, 23, 0x24},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Selector);
        // A new model for each row, so the values are the ones it starts with.
        TDetectorModel Model;
        const auto Replies = Send(Model, Message(0x33, {C.Selector, 0x00}));
        ASSERT_EQ(C.Reports, Replies.size());
        const TDetectorBytes All = Joined(Replies);
        EXPECT_EQ(0x7E, All[0]);
        EXPECT_EQ(0x33, All[1]);
        EXPECT_EQ(0x7F, All[3]);
        EXPECT_EQ(C.Selector, All[11]);
        EXPECT_EQ(C.Value, All[C.Offset]);
        ASSERT_EQ(1u, Model.GetRequests().size());
        EXPECT_EQ(C.Kind, Model.GetRequests()[0].Kind);
        EXPECT_TRUE(Model.GetRequests()[0].CheckOk);
    }
}

TEST(DetectorModel, ModeUploadOfFiveSlicesIsReassembledAndSharesTheSlotPattern) {
    TDetectorModel Model;
    // The selector is in byte 0, and a 1 in byte 1 makes the message an upload; the same selector
    // with 0 there asks for a download.
    TDetectorBytes Payload(294, 0);
    Payload[0] = 0x07; // My Mode 2
    Payload[1] = 0x01;
    Payload[12] = 17;
    const TDetectorBytes Pattern = Packed(3);
    std::copy(Pattern.begin(), Pattern.end(), Payload.begin() + 40);
    const auto Reports = Message(0x10, Payload);
    ASSERT_EQ(5u, Reports.size());
    // Five reports back, one for each slice.
    EXPECT_EQ(5u, Send(Model, Reports).size());
    ASSERT_EQ(1u, Model.GetRequests().size());
    const TDetectorRequest& R = Model.GetRequests()[0];
    EXPECT_EQ(TDetectorRequestKind::UploadMode, R.Kind);
    EXPECT_EQ(5, R.Slices);
    EXPECT_EQ(0x10, R.Sequence);
    EXPECT_TRUE(R.CheckOk);
    EXPECT_EQ(Payload, R.Payload);
    EXPECT_EQ(17, Model.GetModeByte(0x07, 12));
    // Mode 0x07 and slot 0x25 share one pattern, as do 0x09 and 0x27 in the next test: the slot is
    // the mode's selector plus 0x1E.
    EXPECT_EQ(Pattern, Model.GetSlotPattern(0x25));
    // The download of the mode and of its slot both carry it.
    const TDetectorBytes Mode = Joined(Send(Model, Message(0x15, {0x07, 0x00})));
    // The pattern starts at byte 40 of a mode record and at byte 14 of a slot record. With the 11
    // bytes in front, that gives 51 here and 25 for the slot.
    EXPECT_EQ(Pattern, TDetectorBytes(Mode.begin() + 51, Mode.begin() + 301));
    const TDetectorBytes Slot = Joined(Send(Model, Message(0x16, {0x25, 0x00})));
    EXPECT_EQ(Pattern, TDetectorBytes(Slot.begin() + 25, Slot.begin() + 275));
}

TEST(DetectorModel, PatternUploadOfASlotIsTheModePatternToo) {
    TDetectorModel Model;
    TDetectorBytes Payload(268, 0);
    Payload[0] = 0x27; // My Mode 4's slot
    Payload[1] = 0x01;
    Payload[12] = 0x24;
    const TDetectorBytes Pattern = Packed(9);
    // Offset 14 is where a slot record keeps its pattern, not the 40 of a mode record.
    std::copy(Pattern.begin(), Pattern.end(), Payload.begin() + 14);
    Send(Model, Message(0x20, Payload));
    EXPECT_EQ(TDetectorRequestKind::UploadPattern, Model.GetRequests().back().Kind);
    EXPECT_EQ(Pattern, Model.GetModePattern(0x09));
    EXPECT_EQ(TDetectorBytes(250, 0), Model.GetModePattern(0x0A)); // the Current Mode keeps its own
}

TEST(DetectorModel, UploadsWriteTheState) {
    TDetectorModel Model;
    TDetectorBytes Prefs(18, 0);
    Prefs[0] = 1;
    Prefs[1] = 1;
    Prefs[2] = 1;
    Prefs[13] = 7;
    Prefs[16] = 1;
    Send(Model, Message(0x40, Prefs));
    EXPECT_EQ(TDetectorRequestKind::UploadPreferences, Model.GetRequests().back().Kind);
    EXPECT_EQ(7, Model.GetPreferencesByte(13));
    const TDetectorBytes Reply = Joined(Send(Model, Message(0x41, {0x01, 0x00})));
    // Bytes 2 and 13 of the uploaded record, each moved up by 11 in the reply.
    EXPECT_EQ(1, Reply[13]);
    EXPECT_EQ(7, Reply[24]);

    TDetectorBytes Universal(20, 0);
    Universal[1] = 1;
    Universal[4] = 0xFD; // -3
    Send(Model, Message(0x42, Universal));
    EXPECT_EQ(0xFD, Model.GetUniversalByte(4));
}

TEST(DetectorModel, FactoryModesAreNeverWritten) {
    TDetectorModel Model;
    TDetectorBytes Payload(294, 0);
    Payload[0] = 0x03;
    Payload[1] = 0x01;
    Payload[12] = 1;
    // Framed like the mode upload accepted for 0x07, yet a factory mode's selector turns it into
    // an unknown request, and byte 12 must still read 24 instead of the 1 sent here.
    Send(Model, Message(0x01, Payload));
    EXPECT_EQ(TDetectorRequestKind::Unknown, Model.GetRequests().back().Kind);
    EXPECT_EQ(24, Model.GetModeByte(0x03, 12));
}

TEST(DetectorModel, WrongCheckBytesAreRecordedAndStillAnswered) {
    TDetectorModel Model;
    // The CRC of two zero bytes is 0, so a delta of 1 sends 0x01 where 0x00 is expected. The model
    // still replies and only marks the request.
    EXPECT_EQ(1u, Send(Model, Message(0x02, {0x00, 0x00}, 1)).size());
    EXPECT_FALSE(Model.GetRequests().back().CheckOk);
    EXPECT_EQ(0x01, Model.GetRequests().back().Check);
    EXPECT_EQ(0x00, Model.GetRequests().back().ExpectedCheck);
}

TEST(DetectorModel, BadReportsAreLoggedNotTrusted) {
    TDetectorModel Model;
    const TDetectorBytes Short(10, 0);
    EXPECT_TRUE(Model.TakeOutputReport(Short.data(), Short.size()).empty());
    EXPECT_EQ(TDetectorRequestKind::Malformed, Model.GetRequests().back().Kind);
    TDetectorBytes WrongId(65, 0);
    WrongId[0] = 2;
    EXPECT_TRUE(Model.TakeOutputReport(WrongId.data(), WrongId.size()).empty());
    // The report with the wrong ID is recorded as well, next to the short one.
    EXPECT_EQ(2u, Model.GetRequests().size());
    // A slice without a header while no message is open is stray.
    const TDetectorBytes Stray(65, 0);
    EXPECT_TRUE(Model.TakeOutputReport(Stray.data(), Stray.size()).empty());
    EXPECT_EQ(1, Model.GetStraySlices());
    EXPECT_TRUE(Model.TakeOutputReport(nullptr, 65).empty());
    // A header claiming a huge length is cut to a bound, not waited on forever.
    TDetectorBytes Huge(65, 0);
    Huge[1] = 0x7E;
    Huge[4] = 0x7F;
    Huge[5] = 0xFF; // length 0xFFFF
    Huge[6] = 0xFF;
    int Taken = 0;
    // The claimed length would need 0xFFFF + 6 = 65541 bytes, or 1025 slices. The limit of 100
    // only keeps the test from hanging if the message never closes.
    while (Model.TakeOutputReport(Huge.data(), Huge.size()).empty() && Model.IsMessageOpen() && Taken < 100)
        ++Taken;
    EXPECT_LT(Taken, 100);
    EXPECT_FALSE(Model.IsMessageOpen());
}

// By default every upload gets the reports the program counts on: one for
// each slice (five for a mode or a pattern, one for the preferences or the
// universal settings), the uploaded item's selector at byte 11. A set count
// sends that many after every upload instead, fewer or more.
TEST(DetectorModel, UploadsAreAnsweredWithOneReportPerSliceUnlessToldOtherwise) {
    TDetectorBytes Pattern(268, 0);
    Pattern[0] = 0x2A;
    Pattern[1] = 0x01;
    TDetectorBytes Universal(20, 0);
    Universal[1] = 0x01;
    TDetectorBytes Preferences(18, 0);
    Preferences[0] = 0x01;
    Preferences[1] = 0x01;
    struct TCase {
        const char* What;
        int Count; // SetUploadAckCount; AckPerSlice is the default
        // By default the pattern's 268 bytes and header make 274, which is five slices; 20 and 18
        // bytes fit in one slice each.
        std::size_t PatternBack, UniversalBack, PreferencesBack;
    };
    const TCase Cases[] = {
        {"default", TDetectorModel::AckPerSlice, 5, 1, 1},
        {"none", 0, 0, 0, 0},
        {"one", 1, 1, 1, 1},
        {"five", 5, 5, 5, 5},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TDetectorModel Model;
        EXPECT_EQ(TDetectorModel::AckPerSlice, Model.GetUploadAckCount());
        // The default row leaves the setter alone, so it tests the value a new model starts with.
        if (C.Count != TDetectorModel::AckPerSlice) Model.SetUploadAckCount(C.Count);
        struct TUpload {
            const TDetectorBytes* Payload;
            std::size_t Back;
            std::uint8_t Selector;
        };
        for (const TUpload& U :
             {TUpload{&Pattern, C.PatternBack, 0x2A}, TUpload{&Universal, C.UniversalBack, 0x00},
              TUpload{&Preferences, C.PreferencesBack, 0x01}}) {
            const auto Back = Send(Model, Message(0x05, *U.Payload));
            ASSERT_EQ(U.Back, Back.size());
            EXPECT_EQ(static_cast<int>(U.Back), Model.GetRequests().back().RepliesSent);
            // With a count of 0 there is no first report to look into.
            if (!Back.empty()) {
                EXPECT_EQ(U.Selector, Back[0][11]);
            }
            for (const auto& R : Back)
                EXPECT_EQ(TDetectorModel::ReportSize, R.size());
        }
    }
}

TEST(DetectorModel, PlainTwoZeroRequestIsAUniversalDownload) {
    TDetectorModel Model;
    // The sequence, the check byte and both payload bytes are zero, so only the two marks and the
    // length tell this request from an empty report.
    EXPECT_EQ(1u, Send(Model, Message(0x00, {0x00, 0x00})).size());
    EXPECT_EQ(TDetectorRequestKind::DownloadUniversal, Model.GetRequests().back().Kind);
}

// With the bare header a reply holds the same bytes from 11 on, to the
// reports of an upload too; bytes 0..10 echo neither the request's sequence
// (byte 1) nor its selector (byte 6), and the same request gets the same
// reply.
TEST(DetectorModel, BareRepliesKeepOnlyTheRecordLayout) {
    TDetectorBytes Upload(294, 0);
    Upload[0] = 0x07;
    Upload[1] = 0x01;
    struct TCase {
        const char* What;
        TDetectorBytes Payload;
    };
    const TCase Cases[] = {{"universal settings", {0x00, 0x00}},
                           {"preferences", {0x01, 0x00}},
                           {"a mode", {0x07, 0x00}},
                           {"a pattern", {0x2A, 0x00}},
                           {"a mode upload", Upload}};
    // Two of these numbers equal selectors used in the cases. Byte 1 of a bare reply must differ
    // from each of them.
    for (std::uint8_t Seq : {0x00, 0x07, 0x2A, 0xFF}) {
        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(C.What) + ", sequence " + std::to_string(Seq));
            // Both models take the same messages and differ only in the header setting, so from
            // byte 11 on their replies can be compared directly.
            TDetectorModel Echoed, Bare;
            Echoed.SetUploadAckCount(2);
            Bare.SetUploadAckCount(2);
            Bare.SetBareReplyHeader(true);
            EXPECT_TRUE(Bare.GetBareReplyHeader());
            const TDetectorBytes Usual = Joined(Send(Echoed, Message(Seq, C.Payload)));
            const TDetectorBytes Got = Joined(Send(Bare, Message(Seq, C.Payload)));
            ASSERT_EQ(Usual.size(), Got.size());
            ASSERT_GT(Got.size(), 11u);
            EXPECT_TRUE(std::equal(Usual.begin() + 11, Usual.end(), Got.begin() + 11));
            EXPECT_EQ(C.Payload[0], Got[11]);
            EXPECT_NE(Seq, Got[1]);
            EXPECT_NE(C.Payload[0], Got[6]);
            // Building the reply again from the recorded request must give the same bytes, so
            // answering may not depend on how many replies went before.
            EXPECT_EQ(Got, Joined(Bare.ReplyTo(Bare.GetRequests().back())));
        }
    }
}
