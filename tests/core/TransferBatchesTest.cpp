// The batches end to end against the simulated detector: Download All and
// Upload All of the pattern slots, and the whole-detector download and
// upload, with the waits stepped by the test's clock.
#include "core/TransferBatches.h"

#include "CoreTestSupport.h"
#include "MainFormSession.h"
#include "core/DeviceRecords.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "core/Transfers.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "storage/memtable/MemTable.h"

namespace {

class TransferBatchesTest : public TMainFormSessionTest {
protected:
    TTransferBatches* Batches() { return S->Form->GetBatches(); }
};

} // namespace

TEST_F(TransferBatchesTest, DownloadAllFillsTheTwelveSlots) {
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    S->Form->btnPDownloadAllClick(nullptr);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(StripedPattern(Slot), Patterns().Slot(Slot)) << Slot;
    EXPECT_EQ(0, Patterns().SelectedPatternSlot) << "the batch leaves the selection alone";
    EXPECT_EQ(crDefault, Screen->GetCursor());
    EXPECT_FALSE(Batches()->IsRunning());
}

TEST_F(TransferBatchesTest, ALateReplyLandsInItsOwnSlot) {
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    // Slot 3's reply comes 450 ms after its request, past the batch's wait:
    // meanwhile slot 4's request is refused (a download is running).
    S->Detector.HoldNextReplyTo(0x2A);
    UInt64 HeldSince = 0;
    S->OnWaitStep = [&] {
        if (S->Detector.GetHeldReportCount() == 0) return;
        if (HeldSince == 0) HeldSince = S->Clock.Now();
        if (S->Clock.Now() - HeldSince >= 450) {
            S->Detector.ReleaseHeldReplies();
            S->Settle();
        }
    };
    S->Form->btnPDownloadAllClick(nullptr);
    EXPECT_NE(0u, HeldSince);
    EXPECT_EQ(StripedPattern(3), Patterns().Slot(3));
    EXPECT_EQ(TPatternGrid(), Patterns().Slot(4));
    for (Integer Slot : {1, 2, 5, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(StripedPattern(Slot), Patterns().Slot(Slot)) << Slot;
    // Slot 4 was never asked for.
    const auto Requests = S->Detector.GetRequests();
    EXPECT_TRUE(std::none_of(Requests.begin(), Requests.end(),
                             [](const TDetectorRequest& R) { return R.Selector == 0x2B; }));
}

TEST_F(TransferBatchesTest, UploadAllSendsEverySlot) {
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Patterns().Slot(Slot) = StripedPattern(Slot + 20);
    S->Form->btnPUploadAllClick(nullptr);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(PackedBytes(StripedPattern(Slot + 20)), Model().GetSlotPattern(PatternSlotSelector(Slot)))
            << Slot;
    EXPECT_EQ(0, Patterns().SelectedPatternSlot) << "the batch leaves the selection alone";
}

TEST_F(TransferBatchesTest, WholeDetectorDownloadFillsEveryModeAndSlot) {
    SeedDistinctModes(Model());
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    Model().SetPreferencesByte(13, 9);
    Model().SetUniversalByte(3, 4);
    S->Form->SetSoundOn(true);
    std::vector<Integer> Shown;
    Batches()->OnShownModeChanged = [&](Integer Mode) { Shown.push_back(Mode); };
    bool MutedInside = true;
    S->OnWaitStep = [&] { MutedInside = MutedInside && !S->Form->GetSoundOn(); };
    S->Form->btnBDownloadClick(nullptr);
    EXPECT_TRUE(MutedInside);
    EXPECT_TRUE(S->Form->GetSoundOn());
    EXPECT_EQ((std::vector<Integer>{1, 2, 3, 4, 0}), Shown);
    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(K);
        EXPECT_EQ(DistinctModeSettings(K), ReadMode(Live(K), LiveModeNames()));
        EXPECT_EQ(StripedPattern(40 + K), Patterns().ModePattern(K));
    }
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        EXPECT_EQ(StripedPattern(Slot), Patterns().Slot(Slot)) << Slot;
    EXPECT_EQ(9, Live(0)->FieldByName("_contrast")->GetAsInteger());
    EXPECT_EQ(4, Live(0)->FieldByName("_sensitivity_manual_level")->GetAsInteger());
    EXPECT_EQ(0, Patterns().SelectedPatternSlot) << "the batch leaves the selection alone";
    EXPECT_EQ(crDefault, Screen->GetCursor());
}

TEST_F(TransferBatchesTest, WholeDetectorUploadLeavesTheDetectorEqualToTheLiveValues) {
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, TPreferenceValues{7, true, false, true, true});
        AssignUniversal(Live(0), LiveUniversalNames, TUniversalValues{true, 3, -3, 8, 41, 2, 5});
    });
    for (int K = 0; K < LiveModeCount; ++K) {
        EditAndPost(Live(K), [&] { AssignMode(Live(K), LiveModeNames(), DistinctModeSettings(K)); });
        Patterns().ModePattern(K) = StripedPattern(60 + K);
    }
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        Patterns().Slot(Slot) = StripedPattern(Slot + 70);
    S->Form->btnBUploadClick(nullptr);

    auto WithoutByte1 = [](TDetectorBytes B) {
        B[1] = 0;
        return B;
    };
    const auto Prefs = PreferencesPayload(ReadPreferences(Live(0), LivePreferenceNames));
    EXPECT_EQ(WithoutByte1(TDetectorBytes(Prefs.begin(), Prefs.end())), Model().GetPreferencesRecord());
    const auto Uni = UniversalPayload(ReadUniversal(Live(0), LiveUniversalNames));
    EXPECT_EQ(WithoutByte1(TDetectorBytes(Uni.begin(), Uni.end())), Model().GetUniversalRecord());
    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(K);
        const auto Mode =
            ModePayload(LiveModeSelector(K), ReadMode(Live(K), LiveModeNames()), Patterns().ModePattern(K));
        EXPECT_EQ(WithoutByte1(TDetectorBytes(Mode.begin(), Mode.end())),
                  Model().GetModeRecord(LiveModeSelector(K)));
    }
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(PackedBytes(Patterns().Slot(Slot)), Model().GetSlotPattern(PatternSlotSelector(Slot)))
            << Slot;
}

TEST_F(TransferBatchesTest, OneBatchAtATimeAndTheWindowClosesWhenItEnds) {
    S->Form->Show();
    int Closes = 0;
    S->Form->OnClose = TCloseEvent([&](TObject*, TCloseAction&) { ++Closes; });
    bool SecondRefused = false;
    bool Asked = false;
    int ClosesInside = 0;
    S->OnWaitStep = [&] {
        ClosesInside += Closes;
        if (Asked) return;
        Asked = true;
        SecondRefused = !Batches()->UploadAllPatterns() && !Batches()->DownloadEverything();
        S->Form->Close();
    };
    EXPECT_TRUE(Batches()->DownloadAllPatterns());
    EXPECT_TRUE(SecondRefused);
    EXPECT_EQ(0, ClosesInside); // not while the batch still runs
    EXPECT_EQ(1, Closes);
    EXPECT_EQ(0, Patterns().SelectedPatternSlot) << "the batch leaves the selection alone";
}

TEST_F(TransferBatchesTest, AnErrorInsideABatchRestoresCursorAndSound) {
    S->Form->SetSoundOn(true);
    int Steps = 0;
    S->OnWaitStep = [&] {
        if (++Steps == 50) throw Exception("stopped");
    };
    EXPECT_THROW(Batches()->UploadEverything(), Exception);
    EXPECT_TRUE(S->Form->GetSoundOn());
    EXPECT_EQ(crDefault, Screen->GetCursor());
    EXPECT_FALSE(Batches()->IsRunning());
    S->OnWaitStep = nullptr;
    EXPECT_TRUE(Batches()->UploadAllPatterns());
}

// The whole-detector batches wait 100 ms after the preferences and after the
// universal settings and 300 ms after every other request (the upload also
// 300 ms before each mode): the test clock moves only by those waits, so the
// times at which requests reach the detector show them exactly.
TEST_F(TransferBatchesTest, WholeDetectorBatchesWaitTheirTimes) {
    struct TCase {
        const char* What;
        void (TfrmMain::*Click)(TObject*);
        std::vector<UInt64> Gaps; // between the requests, then to the end
    };
    std::vector<UInt64> Download{100, 100}, Upload{100, 400, 600, 600, 600, 600};
    Download.insert(Download.end(), 17, 300);
    Upload.insert(Upload.end(), 13, 300);
    for (const TCase& C : {TCase{"download", &TfrmMain::btnBDownloadClick, Download},
                           TCase{"upload", &TfrmMain::btnBUploadClick, Upload}}) {
        SCOPED_TRACE(C.What);
        const std::size_t Before = S->Detector.GetRequests().size();
        std::size_t Seen = Before;
        std::vector<UInt64> Times;
        S->OnWaitStep = [&] {
            const std::size_t Now = S->Detector.GetRequests().size();
            if (Now != Seen && (Times.empty() || Times.back() != S->Clock.Now()))
                Times.push_back(S->Clock.Now());
            Seen = Now;
        };
        (S->Form->*C.Click)(nullptr);
        S->OnWaitStep = nullptr;
        ASSERT_EQ(19u, Times.size());
        Times.push_back(S->Clock.Now());
        std::vector<UInt64> Gaps;
        for (std::size_t I = 1; I < Times.size(); ++I)
            Gaps.push_back(Times[I] - Times[I - 1]);
        EXPECT_EQ(C.Gaps, Gaps);
        EXPECT_GE(S->Detector.GetRequests().size() - Before, 19u);
    }
}
