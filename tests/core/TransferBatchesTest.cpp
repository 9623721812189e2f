// The batches end to end against the simulated detector: Download All and
// Upload All of the pattern slots, and the whole-detector download and
// upload, with the waits stepped by the test's clock.
#include "core/TransferBatches.h"

#include "CoreTestSupport.h"
#include "DistinctItemsSupport.h"
#include "MainFormSession.h"
#include "controls/JvImageButton.h"
#include "core/DeviceRecords.h"
#include "core/EventLog.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "core/Transfers.h"
#include "platform/db/Field.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/CloseRequests.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxComboBox.h"

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

class TransferBatchesTest : public TMainFormSessionTest {
protected:
    TTransferBatches* Batches() { return S->Form->GetBatches(); }
};

// The same against a detector whose replies carry its usual header, or a
// bare one (the parameter).
class TransferBatchesReplyTest : public TransferBatchesTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TransferBatchesTest::SetUp();
        Model().SetBareReplyHeader(GetParam());
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Headers, TransferBatchesReplyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) { return ReplyHeaderName(I.param); });

TEST_F(TransferBatchesTest, DownloadAllFillsTheTwelveSlots) {
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    S->Form->btnPDownloadAllClick(nullptr);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(StripedPattern(Slot), Patterns().Slot(Slot)) << Slot;
    EXPECT_EQ(PatternSlotCount, Patterns().SelectedPatternSlot) << "the batch ends on the last slot";
    EXPECT_EQ(crDefault, Screen->GetCursor());
    EXPECT_FALSE(Batches()->IsRunning());
}

TEST_P(TransferBatchesReplyTest, ALateReplyLandsInItsOwnSlotAndTheNextSlotWaitsForIt) {
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    // Slot 3's reply comes 450 ms after its request, past the batch's wait:
    // slot 4 is asked for once it came.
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
    TScriptedDialogs Dialogs;
    S->Form->btnPDownloadAllClick(nullptr);
    EXPECT_NE(0u, HeldSince);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(StripedPattern(Slot), Patterns().Slot(Slot)) << Slot;
    EXPECT_EQ(12u, S->Detector.GetRequests().size());
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
}

namespace {

// The whole-detector download's parts, as its message names them.
std::vector<AnsiString> WholeDownloadParts() {
    std::vector<AnsiString> Parts = {"preferences", "universal settings", "My Mode 1",   "My Mode 2",
                                     "My Mode 3",   "My Mode 4",          "Current Mode"};
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Parts.push_back(AnsiString(PatternSlotText(Slot)) + (Slot > 8 ? " pattern" : ""));
    return Parts;
}

AnsiString Joined(const std::vector<AnsiString>& Parts) {
    AnsiString Text;
    for (std::size_t I = 0; I < Parts.size(); ++I)
        Text += (I == 0 ? "" : ", ") + Parts[I];
    return Text;
}

} // namespace

// A detector that takes 400 ms for every reply, one that never answers the
// request for My Mode 2, and one that does both: every request is asked for
// (each after the one before was answered or given up on after the link's
// time-out), every value that came is taken, and what did not come is named
// to the user.
TEST_P(TransferBatchesReplyTest, ASlowOrSilentDetectorIsAskedForEverythingAndWhatDidNotComeIsNamed) {
    struct TCase {
        const char* What;
        Cardinal Delay;
        bool SilentOnMyMode2;
    };
    for (const TCase& C : {TCase{"slow", 400, false}, TCase{"silent on one", 0, true},
                           TCase{"slow and silent on one", 400, true}}) {
        SCOPED_TRACE(C.What);
        SeedDistinctModes(Model());
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
        for (Integer Mode = 0; Mode < LiveModeCount; ++Mode)
            EditAndPost(Live(Mode), [&] { AssignMode(Live(Mode), LiveModeNames(), DefaultMode(24)); });
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Patterns().Slot(Slot) = TPatternGrid();
        S->Detector.SetReplyDelay(C.Delay);
        if (C.SilentOnMyMode2) S->Detector.IgnoreNextRequestTo(0x07);
        S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
        const std::size_t Before = S->Detector.GetRequests().size();
        TScriptedDialogs Dialogs;
        S->Form->btnBDownloadClick(nullptr);
        S->OnWaitStep = nullptr;
        S->Detector.SetReplyDelay(0);

        EXPECT_EQ(19u, S->Detector.GetRequests().size() - Before) << "every part asked for";
        for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
            SCOPED_TRACE(Mode);
            const TModeValues Expected =
                C.SilentOnMyMode2 && Mode == 2 ? DefaultMode(24) : DistinctModeSettings(Mode);
            EXPECT_EQ(Expected, ReadMode(Live(Mode), LiveModeNames()));
        }
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            EXPECT_EQ(StripedPattern(Slot), Patterns().Slot(Slot)) << Slot;
        if (!C.SilentOnMyMode2) {
            EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
            continue;
        }
        ASSERT_EQ(1u, Dialogs.Asked.size());
        const AnsiString& Text = Dialogs.Asked[0].Text;
        std::vector<AnsiString> Read = WholeDownloadParts();
        Read.erase(Read.begin() + 3);
        EXPECT_NE(AnsiString::npos,
                  Text.find("did not answer every request in time: it was only partly read"))
            << Text;
        EXPECT_NE(AnsiString::npos, Text.find("Read: " + Joined(Read) + ".\n")) << Text;
        EXPECT_NE(AnsiString::npos, Text.find("Not read (unchanged): My Mode 2 (no complete reply)."))
            << Text;
    }
}

TEST_F(TransferBatchesTest, UploadAllSendsEverySlot) {
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Patterns().Slot(Slot) = StripedPattern(Slot + 20);
    S->Form->btnPUploadAllClick(nullptr);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(PackedBytes(StripedPattern(Slot + 20)), Model().GetSlotPattern(PatternSlotSelector(Slot)))
            << Slot;
    EXPECT_EQ(PatternSlotCount, Patterns().SelectedPatternSlot) << "the batch ends on the last slot";
}

TEST_P(TransferBatchesReplyTest, WholeDetectorDownloadFillsEveryModeAndSlot) {
    SeedDistinctModes(Model());
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    Model().SetPreferencesByte(13, 9);
    Model().SetUniversalByte(3, 4);
    S->Form->SetSoundOn(true);
    std::vector<Integer> Shown;
    Batches()->OnShownModeChanged = [&](Integer Mode) { Shown.push_back(Mode); };
    bool MutedInside = true, HourGlassInside = true;
    S->OnWaitStep = [&] {
        MutedInside = MutedInside && !S->Form->GetSoundOn();
        // Each part's own wait ends inside the batch's.
        HourGlassInside = HourGlassInside && Screen->GetCursor() == crHourGlass;
    };
    S->Form->btnBDownloadClick(nullptr);
    EXPECT_TRUE(MutedInside);
    EXPECT_TRUE(HourGlassInside);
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
    EXPECT_EQ(PatternSlotCount, Patterns().SelectedPatternSlot) << "the batch ends on the last slot";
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
    TScriptedDialogs Dialogs; // the download stopped by the close is told
    EXPECT_TRUE(Batches()->DownloadAllPatterns());
    EXPECT_TRUE(SecondRefused);
    EXPECT_EQ(0, ClosesInside); // not while the batch still runs
    EXPECT_EQ(1, Closes);
    ASSERT_EQ(1u, Dialogs.Asked.size());
    EXPECT_NE(AnsiString::npos, Dialogs.Asked[0].Text.find("Keldro was asked to close during the download"))
        << Dialogs.Asked[0].Text;
    EXPECT_EQ(0, Patterns().SelectedPatternSlot) << "the window, not the batch itself, selects the last slot";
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
// times at which requests reach the detector show them exactly. The first
// request goes out with the click, also for a download right after an
// upload: the detector sends back what each upload is owed, and the
// download waits for nothing more.
TEST_F(TransferBatchesTest, WholeDetectorBatchesWaitTheirTimes) {
    struct TCase {
        const char* What;
        void (TfrmMain::*Click)(TObject*);
        std::vector<UInt64> Gaps; // between the requests, then to the end
    };
    std::vector<UInt64> Download{100, 100}, Upload{100, 400, 600, 600, 600, 600};
    Download.insert(Download.end(), 17, 300);
    Upload.insert(Upload.end(), 13, 300);
    for (const TCase& C :
         {TCase{"download", &TfrmMain::btnBDownloadClick, Download},
          TCase{"upload", &TfrmMain::btnBUploadClick, Upload},
          TCase{"download right after the upload", &TfrmMain::btnBDownloadClick, Download}}) {
        SCOPED_TRACE(C.What);
        const std::size_t Before = S->Detector.GetRequests().size();
        const UInt64 Start = S->Clock.Now();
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
        EXPECT_EQ(Start, Times.front());
        Times.push_back(S->Clock.Now());
        std::vector<UInt64> Gaps;
        for (std::size_t I = 1; I < Times.size(); ++I)
            Gaps.push_back(Times[I] - Times[I - 1]);
        EXPECT_EQ(C.Gaps, Gaps);
        EXPECT_GE(S->Detector.GetRequests().size() - Before, 19u);
    }
}

// The whole-detector upload with the detector pulled out where the window
// has not seen it go yet: at the last step of the wait after the
// preferences (the universal settings' write then fails), and inside the
// wait before My Mode 1 is sent. Neither part counts as written, nothing is
// sent after it, and the message names what reached the detector.
TEST_F(TransferBatchesTest, AnUploadCutOffUnseenStopsAtTheFailedPart) {
    struct TCase {
        const char* What;
        std::size_t Reached; // requests that reached the detector
        UInt64 After;        // ms after the last of them that it is pulled out
        const char* Written;
    };
    for (const TCase& C : {TCase{"last step of a wait", 1, 99, "preferences"},
                           TCase{"mode switch wait", 2, 150, "preferences, universal settings"}}) {
        SCOPED_TRACE(C.What);
        TearDown();
        SetUp();
        UInt64 Seen = 0;
        S->OnWaitStep = [&] {
            if (!S->Detector.IsPlugged() || S->Detector.GetRequests().size() != C.Reached) return;
            if (Seen == 0) Seen = S->Clock.Now();
            if (S->Clock.Now() - Seen >= C.After) S->Detector.Unplug();
        };
        TScriptedDialogs Dialogs;
        S->Form->btnBUploadClick(nullptr);
        S->OnWaitStep = nullptr;
        EXPECT_EQ(C.Reached, S->Detector.GetRequests().size());
        ASSERT_EQ(1u, Dialogs.Asked.size());
        const AnsiString& Text = Dialogs.Asked[0].Text;
        EXPECT_NE(AnsiString::npos, Text.find("disconnected during the upload")) << Text;
        EXPECT_NE(AnsiString::npos, Text.find("Written: " + AnsiString(C.Written) + ".\n")) << Text;
        // Nothing more was tried: no request after the last one written.
        int Commands = 0;
        for (const AnsiString& L : S->Form->GetEventLog()->GetLines())
            Commands += L.find(" COMMAND> ") != AnsiString::npos;
        EXPECT_EQ(static_cast<int>(C.Reached) + (C.Reached == 1 ? 1 : 0), Commands)
            << "the failed part is the only request after the last one written";
    }
}

// The whole-detector batches sound "click" as they start and "done" when
// everything came, with nothing between, from a quick detector or a slow
// one; a download that missed a part ends without "done" (its message
// says what is missing).
TEST_F(TransferBatchesTest, WholeDetectorBatchesClickThenSoundDoneOnlyWhenWhole) {
    struct TCase {
        const char* What;
        void (TfrmMain::*Click)(TObject*);
        Cardinal Delay;
        bool SilentOnMyMode2;
        std::vector<AnsiString> Sounds;
    };
    const TCase Cases[] = {
        {"download", &TfrmMain::btnBDownloadClick, 0, false, {"click", "done"}},
        {"upload", &TfrmMain::btnBUploadClick, 0, false, {"click", "done"}},
        {"slow download", &TfrmMain::btnBDownloadClick, 400, false, {"click", "done"}},
        {"download without My Mode 2", &TfrmMain::btnBDownloadClick, 0, true, {"click"}},
        {"slow download without My Mode 2", &TfrmMain::btnBDownloadClick, 400, true, {"click"}},
    };
    TSoundNames Sounds;
    S->Form->SetSoundOn(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        S->Detector.SetReplyDelay(C.Delay);
        if (C.SilentOnMyMode2) S->Detector.IgnoreNextRequestTo(0x07);
        auto Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        // The player holds one sound waiting: each sound is let play before
        // the batch goes on, so none takes the place of another.
        S->OnWaitStep = [&] {
            S->Detector.SendDueReplies();
            WaitForSoundIdle();
        };
        TScriptedDialogs Dialogs;
        (S->Form->*C.Click)(nullptr);
        S->OnWaitStep = nullptr;
        S->Detector.SetReplyDelay(0);
        WaitForSoundIdle();
        EXPECT_EQ(C.Sounds, Sounds.Names(*Sink));
        EXPECT_EQ(C.SilentOnMyMode2 ? 1u : 0u, Dialogs.Asked.size());
        EXPECT_TRUE(S->Form->GetSoundOn());
    }
    SetSoundSink(CreateSilentSoundSink());
}

namespace {

std::vector<AnsiString> SlotParts() {
    std::vector<AnsiString> Parts = WholeDownloadParts();
    return {Parts.begin() + 7, Parts.end()};
}

// Which items of the window a batch of Parts took, all but NotRead.
TItemsTaken TakenParts(const std::vector<AnsiString>& Parts, const std::vector<AnsiString>& NotRead) {
    const auto Took = [&](const AnsiString& Part) {
        return std::find(Parts.begin(), Parts.end(), Part) != Parts.end() &&
               std::find(NotRead.begin(), NotRead.end(), Part) == NotRead.end();
    };
    TItemsTaken Taken;
    Taken.Preferences = Took("preferences");
    Taken.Universal = Took("universal settings");
    for (int K = 0; K < LiveModeCount; ++K)
        Taken.Modes[K] = Took(LiveModeText(K));
    const std::vector<AnsiString> All = SlotParts();
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Taken.Slots[Slot] = Took(All[Slot - 1]);
    return Taken;
}

} // namespace

// The detector answering late: every reply 2.2 s after its request; one
// reply 2.3 s late among replies of 0.4 s; one 2.3 s late that arrives
// together with the next request's reply (0.3 s). The link gives a request
// up after 2 s, and a reply that comes after that is nobody's: every item
// holds the detector's own values or, not read, those it had, never another
// item's (My Mode 3 never takes My Mode 2's gain 17); the message names each
// item not read; and what the whole-detector upload then writes puts every
// mode into its own place.
TEST_P(TransferBatchesReplyTest, ALateReplyIsNeverTakenAsAnotherItems) {
    struct TTiming {
        const char* What;
        Cardinal Delay;     // of every reply
        Cardinal LateDelay; // of the one late reply; 0: none singled out
    };
    const TTiming Timings[] = {{"every reply 2.2 s", 2200, 0},
                               {"one reply 2.3 s among 0.4 s", 400, 2300},
                               {"one reply 2.3 s with the next one's of 0.3 s", 300, 2300}};
    struct TBatch {
        const char* What;
        void (TfrmMain::*Click)(TObject*);
        std::vector<AnsiString> Parts;
        Byte LateSelector;
        std::size_t LatePart;
    };
    const TBatch Batches[] = {{"whole download", &TfrmMain::btnBDownloadClick, WholeDownloadParts(), 0x07, 3},
                              {"Download All", &TfrmMain::btnPDownloadAllClick, SlotParts(), 0x2B, 3}};
    for (const TBatch& B : Batches) {
        for (const TTiming& T : Timings) {
            SCOPED_TRACE(AnsiString(B.What) + ", " + T.What);
            TearDown();
            SetUp();
            PutHeldItems(Model());
            PutWindowItems(*S, false);
            S->Detector.SetReplyDelay(T.Delay);
            if (T.LateDelay != 0) S->Detector.DelayNextReplyTo(B.LateSelector, T.LateDelay);
            S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
            TScriptedDialogs Dialogs;
            const std::size_t Before = S->Detector.GetRequests().size();
            (S->Form->*B.Click)(nullptr);
            // The replies still to come arrive after the batch.
            DelayPumping(2500);
            EXPECT_EQ(B.Parts.size(), S->Detector.GetRequests().size() - Before)
                << "every part asked for once";

            std::vector<AnsiString> NotRead, Noted;
            for (std::size_t I = 0; I < B.Parts.size(); ++I) {
                if (T.LateDelay != 0 && I != B.LatePart) continue;
                NotRead.push_back(B.Parts[I]);
                // The last part's late reply comes only after the batch.
                Noted.push_back(B.Parts[I] +
                                (I + 1 == B.Parts.size() ? " (no complete reply)" : " (answered too late)"));
            }
            ExpectWindowItems(*S, TakenParts(B.Parts, NotRead));

            EXPECT_EQ(1u, Dialogs.Asked.size());
            const AnsiString Text = Dialogs.Asked.empty() ? AnsiString() : Dialogs.Asked.back().Text;
            std::vector<AnsiString> Read;
            for (const AnsiString& P : B.Parts)
                if (std::find(NotRead.begin(), NotRead.end(), P) == NotRead.end()) Read.push_back(P);
            EXPECT_NE(AnsiString::npos, Text.find("it was only partly read")) << Text;
            EXPECT_NE(AnsiString::npos,
                      Text.find("Read: " + (Read.empty() ? "nothing" : Joined(Read)) + ".\n"))
                << Text;
            EXPECT_NE(AnsiString::npos, Text.find("Not read (unchanged): " + Joined(Noted) + ".\n")) << Text;
            int Dropped = 0;
            for (const AnsiString& L : S->Form->GetEventLog()->GetLines())
                Dropped += L.find(" REPLY NOT TAKEN> late reply to ") != AnsiString::npos;
            EXPECT_EQ(static_cast<int>(NotRead.size()), Dropped) << "each late reply dropped with a line";

            if (B.Click != &TfrmMain::btnBDownloadClick) continue;
            S->Detector.SetReplyDelay(0);
            TScriptedDialogs Quiet;
            S->Form->btnBUploadClick(nullptr);
            for (int K = 0; K < LiveModeCount; ++K) {
                SCOPED_TRACE(LiveModeText(K));
                const bool Taken =
                    std::find(NotRead.begin(), NotRead.end(), LiveModeText(K)) == NotRead.end();
                ExpectModeFields(Taken ? HeldModeValues(K) : ModeValuesBefore(K),
                                 ModeHeldBy(Model(), LiveModeSelector(K)));
            }
        }
    }
}

// Uploads whose acknowledgements (replies of their own) come 2.2 s late,
// then a whole download with replies of 0.1 s: the first download waits
// for them, and none is taken as a reply. Every item reaches the detector
// as the window held it and comes back as it went.
TEST_P(TransferBatchesReplyTest, LateUploadAcknowledgementsAreNotTakenByTheDownloadAfter) {
    PutWindowItems(*S, true);
    Model().SetUploadAckCount(1);
    S->Detector.SetReplyDelay(2200);
    S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
    S->Form->btnBUploadClick(nullptr);
    ExpectPreferenceFields(HeldPreferences(), [&] {
        std::vector<Byte> Reply(64, 0);
        const auto R = Model().GetPreferencesRecord();
        std::copy(R.begin(), R.end(), Reply.begin() + 11);
        return PreferencesFromReply(Reply.data());
    }());
    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(LiveModeText(K));
        ExpectModeFields(HeldModeValues(K), ModeHeldBy(Model(), LiveModeSelector(K)));
    }
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(PackedBytes(HeldSlotPattern(Slot)), Model().GetSlotPattern(PatternSlotSelector(Slot)))
            << Slot;

    PutWindowItems(*S, false);
    S->Detector.SetReplyDelay(100);
    TScriptedDialogs Dialogs;
    S->Form->btnBDownloadClick(nullptr);
    DelayPumping(2500);
    TItemsTaken All;
    All.Preferences = All.Universal = true;
    All.Modes.fill(true);
    All.Slots.fill(true);
    ExpectWindowItems(*S, All);
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
    int Held = 0;
    for (const AnsiString& L : S->Form->GetEventLog()->GetLines())
        Held += L.find(" COMMAND HELD> DownloadPreferences") != AnsiString::npos;
    EXPECT_EQ(1, Held) << "the first download waited for the uploads' reports";
}

// Whole downloads and Download All with one request's reports in the
// middle that are not the next request's reply: a reply that straddles the
// time limit (its reports after the limit naming the next item, or its own,
// at byte 11), a late reply delivered twice (at once, or while the next
// request waits), a report cut short, and the late acknowledgements of an
// upload just before. Every item holds what the detector holds, field by
// field, or, not read, what it held before; the message names each item not
// read and why, and nothing else.
TEST_F(TransferBatchesTest, OneRequestsReportsNeverFillTheNextItem) {
    struct TFault {
        const char* What;
        // Shapes the detector for the batch; the upload (if any) runs first.
        std::function<void(TMainFormSession& S, bool Whole)> Put;
        // The parts not read, with their notes (whole download, Download All).
        std::vector<AnsiString> NotReadWhole, NotReadAll;
    };
    const TFault Faults[] = {
        {"a reply straddling the limit, its late reports naming the next item",
         [](TMainFormSession& S, bool Whole) {
             TDetectorModel& M = S.Detector.GetModel();
             if (Whole) {
                 PutModeCells(M, 0x06, {{3, 0x07}, {4, 0x06}});
                 S.Detector.DelayNextReplyTail(0x06, 3, 2300);
             } else {
                 PutSlotCells(M, 0x2B, {{2, 0x2C}, {3, 0x2B}, {4, 0x2C}});
                 S.Detector.DelayNextReplyTail(0x2B, 2, 2300);
             }
         },
         // The next item waits while the rest may still come: the rest is
         // the late item's, and the next item is read.
         {"My Mode 1 (answered too late)"},
         {"My Pattern 2 (answered too late)"}},
        {"a reply straddling the limit, its first late report naming its own item",
         [](TMainFormSession& S, bool Whole) {
             TDetectorModel& M = S.Detector.GetModel();
             if (Whole) {
                 PutModeCells(M, 0x06, {{1, 0x06}, {2, 0x00}});
                 S.Detector.DelayNextReplyTail(0x06, 1, 2300);
             } else {
                 PutSlotCells(M, 0x2B, {{1, 0x2B}, {2, 0x00}});
                 S.Detector.DelayNextReplyTail(0x2B, 1, 2300);
             }
         },
         {"My Mode 1 (answered too late)"},
         {"My Pattern 2 (answered too late)"}},
        {"a late reply delivered twice at once",
         [](TMainFormSession& S, bool Whole) {
             const Byte Selector = Whole ? 0x07 : 0x2B;
             S.Detector.DelayNextReplyTo(Selector, 2300);
             S.Detector.RepeatNextReplyTo(Selector, 0);
         },
         {"My Mode 2 (answered too late)", "My Mode 3 (reply not told apart)"},
         {"My Pattern 2 (answered too late)", "My Pattern 3 (reply not told apart)"}},
        {"a late reply delivered twice, the second time while the next request waits",
         [](TMainFormSession& S, bool Whole) {
             const Byte Selector = Whole ? 0x07 : 0x2B;
             S.Detector.DelayNextReplyTo(Selector, 2300);
             S.Detector.RepeatNextReplyTo(Selector, 400);
         },
         {"My Mode 2 (answered too late)", "My Mode 3 (reply not told apart)"},
         {"My Pattern 2 (answered too late)", "My Pattern 3 (reply not told apart)"}},
        {"a report cut short",
         [](TMainFormSession& S, bool Whole) { S.Detector.CutNextReplyReport(Whole ? 0 : 2, 20); },
         {"preferences (reply cut short)"},
         {"SmartFind (reply cut short)"}},
        {"the late acknowledgements of an upload just before",
         [](TMainFormSession& S, bool Whole) {
             S.Detector.GetModel().SetUploadAckCount(1);
             S.Detector.SetReplyDelay(2200);
             TScriptedDialogs Quiet;
             if (Whole)
                 S.Form->btnBUploadClick(nullptr);
             else
                 S.Form->btnPUploadAllClick(nullptr);
             S.Detector.SetReplyDelay(0);
             EXPECT_TRUE(Quiet.Asked.empty());
         },
         {},
         {}},
    };
    struct TBatch {
        const char* What;
        bool Whole;
        void (TfrmMain::*Click)(TObject*);
        std::vector<AnsiString> Parts;
    };
    const TBatch Batches[] = {{"whole download", true, &TfrmMain::btnBDownloadClick, WholeDownloadParts()},
                              {"Download All", false, &TfrmMain::btnPDownloadAllClick, SlotParts()}};
    for (const TBatch& B : Batches) {
        for (const TFault& F : Faults) {
            SCOPED_TRACE(AnsiString(B.What) + ", " + F.What);
            TearDown();
            SetUp();
            // Only byte 11 on of a reply is the program's to rely on.
            Model().SetBareReplyHeader(true);
            PutHeldItems(Model());
            S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
            // An upload puts what the window holds; the download brings back
            // what the detector holds.
            PutWindowItems(*S, true);
            F.Put(*S, B.Whole);
            PutWindowItems(*S, false);
            TScriptedDialogs Dialogs;
            const std::size_t Before = S->Detector.GetRequests().size();
            (S->Form->*B.Click)(nullptr);
            DelayPumping(2500);
            EXPECT_EQ(B.Parts.size(), S->Detector.GetRequests().size() - Before)
                << "every part asked for once";

            const std::vector<AnsiString>& Noted = B.Whole ? F.NotReadWhole : F.NotReadAll;
            std::vector<AnsiString> NotRead, Read;
            for (const AnsiString& N : Noted)
                NotRead.push_back(N.substr(0, N.find(" (")));
            for (const AnsiString& P : B.Parts)
                if (std::find(NotRead.begin(), NotRead.end(), P) == NotRead.end()) Read.push_back(P);
            ExpectWindowItemsAsHeld(*S, TakenParts(B.Parts, NotRead));
            if (Noted.empty()) {
                EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
                continue;
            }
            ASSERT_EQ(1u, Dialogs.Asked.size());
            const AnsiString& Text = Dialogs.Asked[0].Text;
            EXPECT_NE(AnsiString::npos, Text.find("it was only partly read")) << Text;
            EXPECT_NE(AnsiString::npos, Text.find("Read: " + Joined(Read) + ".\n")) << Text;
            EXPECT_NE(AnsiString::npos, Text.find("Not read (unchanged): " + Joined(Noted) + ".\n")) << Text;
        }
    }
}

// A close asked for from outside (a signal at logout) while the whole
// detector or all its patterns are being uploaded: the upload goes on to
// its end, so that the detector is not left holding half of what was sent
// (half a mode), and every item then holds in the detector what the window
// held. A download so cut off stops instead: what it did not read keeps its
// values, and no box waits for an answer.
TEST_F(TransferBatchesTest, AnUploadGoesOnToItsEndWhenACloseIsAskedForFromOutside) {
    struct TCase {
        const char* What;
        void (TfrmMain::*Click)(TObject*);
        bool Whole, Upload;
        std::size_t Parts;
    };
    const TCase Cases[] = {{"whole upload", &TfrmMain::btnBUploadClick, true, true, 19},
                           {"Upload All", &TfrmMain::btnPUploadAllClick, false, true, 12},
                           {"whole download", &TfrmMain::btnBDownloadClick, true, false, 19}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TearDown();
        SetUp();
        // What is sent differs from what the other side holds.
        if (!C.Upload) PutHeldItems(Model());
        PutWindowItems(*S, C.Upload);
        TCloseRequests Outside;
        const std::size_t Before = S->Detector.GetRequests().size();
        bool Signalled = false;
        S->OnWaitStep = [&] {
            if (Signalled || S->Detector.GetRequests().size() - Before < 3) return;
            Signalled = true;
            ASSERT_EQ(0, ::kill(::getpid(), SIGTERM));
            // The signal is taken up by a thread of its own.
            ASSERT_TRUE(PumpUntil([] { return TCloseRequests::Requested(); }));
        };
        TScriptedDialogs Dialogs;
        ::testing::internal::CaptureStderr();
        (S->Form->*C.Click)(nullptr);
        const std::string Told = ::testing::internal::GetCapturedStderr();
        S->OnWaitStep = nullptr;
        ASSERT_TRUE(Signalled);
        EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
        EXPECT_FALSE(Batches()->IsRunning());
        if (!C.Upload) {
            EXPECT_LT(S->Detector.GetRequests().size() - Before, C.Parts) << "the download stopped";
            EXPECT_NE(std::string::npos, Told.find("Keldro was asked to close during the download")) << Told;
            continue;
        }
        EXPECT_EQ(C.Parts, S->Detector.GetRequests().size() - Before) << "every part written";
        EXPECT_EQ(std::string(), Told);
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            EXPECT_EQ(PackedBytes(HeldSlotPattern(Slot)), Model().GetSlotPattern(PatternSlotSelector(Slot)))
                << Slot;
        if (!C.Whole) continue;
        ExpectPreferenceFields(HeldPreferences(), PreferencesHeldBy(Model()));
        ExpectUniversalFields(HeldUniversal(), UniversalHeldBy(Model()));
        for (int K = 0; K < LiveModeCount; ++K) {
            SCOPED_TRACE(LiveModeText(K));
            ExpectModeFields(HeldModeValues(K), ModeHeldBy(Model(), LiveModeSelector(K)));
        }
    }
}

// A detector that answers nothing: each part of Download All costs the
// link's time limit and no more (each request goes out as soon as the one
// before has been given up), and every slot keeps, field by field, what it
// held; the message names each part as not read.
TEST_F(TransferBatchesTest, AMuteDetectorCostsEachPartItsTimeLimitAndNoMore) {
    PutHeldItems(Model());
    PutWindowItems(*S, false);
    S->Detector.HoldReplies(true);
    const std::size_t Before = S->Detector.GetRequests().size();
    std::size_t Seen = Before;
    std::vector<UInt64> Times;
    S->OnWaitStep = [&] {
        const std::size_t Now = S->Detector.GetRequests().size();
        if (Now != Seen) Times.push_back(S->Clock.Now());
        Seen = Now;
    };
    TScriptedDialogs Dialogs;
    const UInt64 Start = S->Clock.Now();
    S->Form->btnPDownloadAllClick(nullptr);
    S->OnWaitStep = nullptr;
    ASSERT_EQ(12u, S->Detector.GetRequests().size() - Before);
    ASSERT_EQ(12u, Times.size());
    EXPECT_EQ(Start, Times.front());
    Times.push_back(S->Clock.Now());
    for (std::size_t I = 1; I < Times.size(); ++I)
        EXPECT_EQ(CommandTimeout, Times[I] - Times[I - 1]) << I;
    ExpectWindowItemsAsHeld(*S, TItemsTaken());
    ASSERT_EQ(1u, Dialogs.Asked.size());
    std::vector<AnsiString> Noted;
    for (const AnsiString& P : SlotParts())
        Noted.push_back(P + " (no complete reply)");
    EXPECT_NE(AnsiString::npos, Dialogs.Asked[0].Text.find("Not read (unchanged): " + Joined(Noted) + ".\n"))
        << Dialogs.Asked[0].Text;
    S->Detector.HoldReplies(false);
}

// A download batch whose detector falls mute after three parts, ended by the
// user's own close of the window or by an unplug while the fourth part
// waits for its reply. The batch ends at once: no request after it, the
// part in flight not sat out to the link's time limit (the link still waits
// for it, or gave it up for the unplug, not for time), what was read is
// told, the three parts read hold the detector's values and the others what
// they held. After a close the window closes, once the user was told.
TEST_F(TransferBatchesTest, TheUsersCloseOrAnUnplugEndsADownloadBatchAtOnce) {
    struct TCase {
        const char* What;
        void (TfrmMain::*Click)(TObject*);
        std::vector<AnsiString> Parts;
        bool Unplug;
        const char* Told;
    };
    const TCase Cases[] = {
        {"whole download, closed", &TfrmMain::btnBDownloadClick, WholeDownloadParts(), false,
         "Keldro was asked to close during the download: it was only partly read."},
        {"Download All, closed", &TfrmMain::btnPDownloadAllClick, SlotParts(), false,
         "Keldro was asked to close during the download: it was only partly read."},
        {"whole download, unplugged", &TfrmMain::btnBDownloadClick, WholeDownloadParts(), true,
         "The detector was disconnected during the download: it was only partly read."},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TearDown();
        SetUp();
        PutHeldItems(Model());
        PutWindowItems(*S, false);
        S->Form->Show();
        std::vector<std::string> Events;
        S->Form->OnClose = TCloseEvent([&](TObject*, TCloseAction&) {
            Events.push_back(S->Form->GetLink()->GetRunningCommand().empty() ? "closed, link idle"
                                                                             : "closed, part still awaited");
        });
        const std::size_t Before = S->Detector.GetRequests().size();
        std::size_t AtEnd = 0;
        Integer ShownAtEnd = -1;
        S->OnWaitStep = [&] {
            const std::size_t Sent = S->Detector.GetRequests().size() - Before;
            // The third part's reply is in: the detector answers nothing more.
            if (Sent == 3 && S->Form->GetLink()->GetRunningCommand().empty()) S->Detector.HoldReplies(true);
            if (Sent != 4 || AtEnd != 0) return;
            AtEnd = Sent;
            ShownAtEnd = S->Form->ShownMode();
            if (C.Unplug) {
                S->Detector.Unplug();
                Events.push_back("unplugged");
            } else {
                S->Form->Close();
                Events.push_back("close asked");
            }
        };
        TScriptedDialogs Dialogs;
        Dialogs.BeforeAnswer = [&] {
            Events.push_back(S->Form->GetLink()->GetRunningCommand().empty() ? "told, link idle"
                                                                             : "told, part still awaited");
        };
        (S->Form->*C.Click)(nullptr);
        S->OnWaitStep = nullptr;
        ASSERT_EQ(4u, AtEnd);
        EXPECT_FALSE(Batches()->IsRunning());
        EXPECT_EQ(4u, S->Detector.GetRequests().size() - Before) << "nothing asked for after the end";
        const std::vector<std::string> Expected =
            C.Unplug ? std::vector<std::string>{"unplugged", "told, link idle"}
                     : std::vector<std::string>{"close asked", "told, part still awaited",
                                                "closed, part still awaited"};
        EXPECT_EQ(Expected, Events);
        if (C.Unplug) {
            EXPECT_EQ("device gone", S->Form->GetLink()->GetAbandonReason());
        }
        ASSERT_EQ(1u, Dialogs.Asked.size());
        const AnsiString& Text = Dialogs.Asked[0].Text;
        EXPECT_NE(AnsiString::npos, Text.find(C.Told)) << Text;
        const std::vector<AnsiString> Read(C.Parts.begin(), C.Parts.begin() + 3);
        const std::vector<AnsiString> NotRead(C.Parts.begin() + 3, C.Parts.end());
        EXPECT_NE(AnsiString::npos, Text.find("Read: " + Joined(Read) + ".\n")) << Text;
        EXPECT_NE(AnsiString::npos, Text.find("Not read (unchanged): " + Joined(NotRead) + ".\n")) << Text;
        ExpectWindowItemsAsHeld(*S, TakenParts(C.Parts, NotRead));
        if (C.Click == &TfrmMain::btnBDownloadClick) {
            // Cut off while it showed My Mode 2, it still ends on the
            // Current Mode, in the mode box and the download's box alike.
            EXPECT_EQ(2, ShownAtEnd);
            EXPECT_EQ(0, S->Form->ShownMode());
            EXPECT_EQ(0, S->Form->cbMode->GetItemIndex());
            EXPECT_EQ(0, S->Form->cbModeDownload->GetItemIndex());
        }
        S->Detector.HoldReplies(false);
    }
}

// A whole download during which My Mode 2's reply stops after its third
// report and goes on only 7 s later: My Mode 3, asked for once nothing
// more of My Mode 2 was looked for, gets its reply only behind the rest of
// My Mode 2's, after its own time was up. It was held up by the reply
// before it, not late of its own, and the message says so; My Mode 4,
// asked for meanwhile, saw the rest of My Mode 2's reply first and is
// named not told apart; the heading names both kinds. What was not read
// keeps, field by field, what it held.
TEST_F(TransferBatchesTest, AReplyHeldUpBehindAStalledOneIsNotCalledLate) {
    Model().SetBareReplyHeader(true);
    PutHeldItems(Model());
    // The stalled reply's fourth report names no item the batch asks for.
    PutModeCells(Model(), 0x07, {{3, 0x00}});
    PutWindowItems(*S, false);
    S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
    S->Detector.DelayNextReplyTail(0x07, 3, 7000);
    TScriptedDialogs Dialogs;
    S->Form->btnBDownloadClick(nullptr);
    DelayPumping(2500);
    const std::vector<AnsiString> Noted = {"My Mode 2 (no complete reply)", "My Mode 3 (held up by an earlier reply)",
                                           "My Mode 4 (reply not told apart)"};
    std::vector<AnsiString> NotRead, Read;
    for (const AnsiString& N : Noted)
        NotRead.push_back(N.substr(0, N.find(" (")));
    for (const AnsiString& P : WholeDownloadParts())
        if (std::find(NotRead.begin(), NotRead.end(), P) == NotRead.end()) Read.push_back(P);
    ExpectWindowItemsAsHeld(*S, TakenParts(WholeDownloadParts(), NotRead));
    ASSERT_EQ(1u, Dialogs.Asked.size());
    const AnsiString& Text = Dialogs.Asked[0].Text;
    EXPECT_EQ(0u, Text.find("The detector did not answer every request in time, and not every answer could be "
                            "taken: it was only partly read."))
        << Text;
    EXPECT_NE(AnsiString::npos, Text.find("Read: " + Joined(Read) + ".\n")) << Text;
    EXPECT_NE(AnsiString::npos, Text.find("Not read (unchanged): " + Joined(Noted) + ".\n")) << Text;
}

namespace {

// A detector that keeps sending reports nobody asked for: each shaped as its
// preferences reply (the preferences' selector at byte 11, its frame or its
// bare header as the detector's replies have it) with values of its own
// (contrast 27, every switch turned), and never with the sequence of a
// request the program wrote lately. They come 30 to 100 ms apart, on the
// session's clock, from the first wait step on.
class TChatter {
public:
    TChatter(TMainFormSession& S, bool Bare) : FS(S) {
        FShape.SetBareReplyHeader(Bare);
        FShape.SetPreferencesByte(2, 1);
        FShape.SetPreferencesByte(9, 0);
        FShape.SetPreferencesByte(10, 1);
        FShape.SetPreferencesByte(11, 1);
        FShape.SetPreferencesByte(13, 27);
    }
    // One wait step: what has fallen due is sent.
    void operator()() {
        const UInt64 Now = FS.Clock.Now();
        if (FNext == 0) FNext = Now + Gaps[0];
        while (Now >= FNext) {
            TDetectorRequest Asked;
            Asked.Kind = TDetectorRequestKind::DownloadPreferences;
            Asked.Selector = 0x01;
            Asked.Sequence = static_cast<std::uint8_t>(FS.Form->GetLink()->GetWriteCounter() + 0x80);
            FS.Detector.SendUnsolicited(FShape.ReplyTo(Asked).front());
            ++Sent;
            FNext += Gaps[++FStep % (sizeof Gaps / sizeof Gaps[0])];
        }
    }
    int Sent = 0;

private:
    static constexpr Cardinal Gaps[] = {30, 75, 45, 100, 60, 35, 90, 50, 70, 40, 85, 55, 95, 65};
    TMainFormSession& FS;
    TDetectorModel FShape;
    UInt64 FNext = 0;
    std::size_t FStep = 0;
};

// The parts a batch's message names under Heading ("Read: ",
// "Not read (unchanged): "), without their notes.
std::vector<AnsiString> PartsListed(const AnsiString& Text, const AnsiString& Heading) {
    std::vector<AnsiString> Parts;
    const std::size_t At = Text.find(Heading);
    if (At == AnsiString::npos) return Parts;
    const std::size_t From = At + Heading.size();
    const AnsiString List = Text.substr(From, Text.find(".\n", From) - From);
    if (List == "nothing") return Parts;
    std::size_t Start = 0;
    while (Start <= List.size()) {
        const std::size_t Comma = List.find(", ", Start);
        const AnsiString Part = List.substr(Start, Comma == AnsiString::npos ? AnsiString::npos : Comma - Start);
        Parts.push_back(Part.substr(0, Part.find(" (")));
        if (Comma == AnsiString::npos) break;
        Start = Comma + 2;
    }
    return Parts;
}

} // namespace

// A detector that sends a preferences-shaped report every 30 to 100 ms
// while single items are downloaded, its replies paced as the Parts allow
// (a report every 60 or 70 ms, or the whole reply 80 ms after the request):
// the reports nobody asked for come before a reply, among its reports and
// right after it. No value the detector did not hold is ever stored: each
// item either comes field by field as the detector holds it, or keeps what
// it held and the user is told, by the item's name, that it was not read.
TEST_P(TransferBatchesReplyTest, ReportsNobodyAskedForNeverBecomePartOfAReply) {
    struct TCase {
        const char* What;
        Cardinal Spacing, Delay;
        std::function<bool(TDetectorTransfers*)> Download;
        std::function<void(TItemsTaken&)> Item;
        const char* Named;
    };
    const TCase Cases[] = {
        {"the Current Mode, a report every 60 ms", 60, 0,
         [](TDetectorTransfers* T) { return T->DownloadMode("Current Mode", 0); },
         [](TItemsTaken& T) { T.Modes[0] = true; }, "Current Mode"},
        {"My Mode 3, a report every 70 ms", 70, 0,
         [](TDetectorTransfers* T) { return T->DownloadMode("My Mode 3", 3); },
         [](TItemsTaken& T) { T.Modes[3] = true; }, "My Mode 3"},
        {"My Pattern 2, a report every 60 ms", 60, 0, [](TDetectorTransfers* T) { return T->DownloadPattern(4); },
         [](TItemsTaken& T) { T.Slots[4] = true; }, "My Pattern 2"},
        {"the preferences, 80 ms after the request", 0, 80,
         [](TDetectorTransfers* T) { return T->DownloadPreferences(); },
         [](TItemsTaken& T) { T.Preferences = true; }, "preferences"},
        {"the universal settings, 60 ms after the request", 0, 60,
         [](TDetectorTransfers* T) { return T->DownloadUniversalSettings(); },
         [](TItemsTaken& T) { T.Universal = true; }, "universal settings"},
    };
    PutHeldItems(Model());
    TChatter Chatter(*S, GetParam());
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        PutWindowItems(*S, false);
        S->Detector.SetReportSpacing(C.Spacing);
        S->Detector.SetReplyDelay(C.Delay);
        S->OnWaitStep = [&] {
            Chatter();
            S->Detector.SendDueReplies();
        };
        // The detector has been chattering for a while.
        DelayPumping(500);
        TScriptedDialogs Dialogs;
        const int SentBefore = Chatter.Sent;
        ASSERT_TRUE(C.Download(S->Form->GetTransfers()));
        ASSERT_TRUE(S->Answered());
        DelayPumping(1000);
        S->OnWaitStep = nullptr;
        S->Detector.SetReportSpacing(0);
        S->Detector.SetReplyDelay(0);
        EXPECT_GT(Chatter.Sent - SentBefore, 10);
        ASSERT_EQ(0u, S->Detector.GetDelayedReportCount()) << "the whole reply was sent";

        TItemsTaken Taken;
        AnsiString Told;
        for (const TDialogRequest& R : Dialogs.Asked)
            Told += R.Text;
        if (Told.find(C.Named) == AnsiString::npos) C.Item(Taken);
        ExpectWindowItemsAsHeld(*S, Taken);
        if (!Told.empty()) {
            EXPECT_NE(AnsiString::npos, Told.find("nothing was changed")) << Told;
        }
        DelayPumping(OwedQuiet);
    }
}

// The whole-detector download from a detector that paces every reply a
// report every 60 ms and sends a preferences-shaped report every 30 to
// 100 ms: what the message calls read holds, field by field and cell by
// cell, what the detector holds, and what it calls not read keeps what it
// held. No item is both.
TEST_P(TransferBatchesReplyTest, AWholeDownloadAmongReportsNobodyAskedForCallsNothingReadThatWasNot) {
    PutHeldItems(Model());
    PutWindowItems(*S, false);
    TChatter Chatter(*S, GetParam());
    S->Detector.SetReportSpacing(60);
    S->OnWaitStep = [&] {
        Chatter();
        S->Detector.SendDueReplies();
    };
    DelayPumping(500);
    TScriptedDialogs Dialogs;
    S->Form->btnBDownloadClick(nullptr);
    DelayPumping(2500);
    S->OnWaitStep = nullptr;
    S->Detector.SetReportSpacing(0);
    EXPECT_GT(Chatter.Sent, 100);
    EXPECT_EQ(19u, S->Detector.GetRequests().size());

    std::vector<AnsiString> Read = WholeDownloadParts(), NotRead;
    if (!Dialogs.Asked.empty()) {
        ASSERT_EQ(1u, Dialogs.Asked.size());
        const AnsiString& Text = Dialogs.Asked[0].Text;
        Read = PartsListed(Text, "Read: ");
        NotRead = PartsListed(Text, "Not read (unchanged): ");
        EXPECT_EQ(WholeDownloadParts().size(), Read.size() + NotRead.size()) << Text;
    }
    for (const AnsiString& P : Read)
        EXPECT_EQ(NotRead.end(), std::find(NotRead.begin(), NotRead.end(), P)) << P;
    ExpectWindowItemsAsHeld(*S, TakenParts(WholeDownloadParts(), NotRead));
    // Saved as a backup, what was read is what the detector holds.
    S->Form->btnBSaveAsNew->Click();
    TkbmMemTable* Backup = S->Form->GetTables()->tbBm;
    ASSERT_EQ(1, Backup->GetRecordCount());
    for (int K = 1; K < LiveModeCount; ++K) {
        const bool Took = std::find(NotRead.begin(), NotRead.end(), LiveModeText(K)) == NotRead.end() ||
                          std::find(NotRead.begin(), NotRead.end(), SlotParts()[7 + K]) == NotRead.end();
        const AnsiString Field = "PATTERNMM" + IntToStr(K);
        EXPECT_EQ(PatternToText(Took ? ModePatternHeldBy(Model(), LiveModeSelector(K)) : ModePatternBefore(K)),
                  Backup->FieldByName(Field)->GetAsString())
            << Field;
    }
}

// A detector that paces its replies slowly (a report every 60 or 80 ms) and
// sends, once, a report nobody asked for in the middle of one (30 ms after
// its third report, or 40 ms after the fifth of a pattern's six): the
// reply's count is then in before its own last report, which comes a whole
// pace later, within the quiet the reply's pacing asks for. Nothing of it is
// stored: the item keeps, field by field and cell by cell, what it held,
// and the user is told, by its name, that it was not read.
TEST_P(TransferBatchesReplyTest, AReportNobodyAskedForAmongASlowReplyIsFoundOutByItsLastReport) {
    struct TCase {
        const char* What;
        Cardinal Spacing;
        std::size_t After;
        Cardinal Later;
        std::function<bool(TDetectorTransfers*)> Download;
        const char* Named;
    };
    const TCase Cases[] = {
        {"My Mode 2, a report every 60 ms", 60, 3, 30,
         [](TDetectorTransfers* T) { return T->DownloadMode("My Mode 2", 2); }, "My Mode 2"},
        {"My Pattern 5, a report every 80 ms", 80, 5, 40, [](TDetectorTransfers* T) { return T->DownloadPattern(7); },
         "My Pattern 5"},
    };
    PutHeldItems(Model());
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        PutWindowItems(*S, false);
        S->Detector.SetReportSpacing(C.Spacing);
        const std::size_t Before = S->Detector.GetSentReportCount();
        UInt64 ReachedAt = 0;
        bool Sent = false;
        S->OnWaitStep = [&] {
            S->Detector.SendDueReplies();
            if (S->Detector.GetSentReportCount() < Before + C.After || Sent) return;
            if (ReachedAt == 0) ReachedAt = S->Clock.Now();
            if (S->Clock.Now() < ReachedAt + C.Later) return;
            TDetectorBytes Noise(TDetectorModel::ReportSize);
            for (std::size_t I = 0; I < Noise.size(); ++I)
                Noise[I] = static_cast<std::uint8_t>(0x5A + 29 * I + (I * I) / 5);
            S->Detector.SendUnsolicited(Noise);
            Sent = true;
        };
        TScriptedDialogs Dialogs;
        ASSERT_TRUE(C.Download(S->Form->GetTransfers()));
        ASSERT_TRUE(S->Answered());
        DelayPumping(1000);
        S->OnWaitStep = nullptr;
        S->Detector.SetReportSpacing(0);
        ASSERT_TRUE(Sent);
        ASSERT_EQ(0u, S->Detector.GetDelayedReportCount()) << "the whole reply was sent";
        ExpectWindowItemsAsHeld(*S, TItemsTaken());
        ASSERT_FALSE(Dialogs.Asked.empty());
        EXPECT_NE(AnsiString::npos, Dialogs.Asked[0].Text.find(C.Named)) << Dialogs.Asked[0].Text;
        EXPECT_NE(AnsiString::npos, Dialogs.Asked[0].Text.find("nothing was changed")) << Dialogs.Asked[0].Text;
        DelayPumping(OwedQuiet);
    }
}

// A pattern's reply whose fifth report is lost on the way, and a report
// nobody asked for in its place: framed as the start of a preferences reply
// of another request. The count comes out right and the detector falls quiet
// after it, but a report framed as a reply's start among a reply's rest is
// not the reply's: the slot keeps, cell by cell, what it held, and the user
// is told, by its name, that it was not read.
TEST_P(TransferBatchesReplyTest, AReportFramedAsAReplysStartIsNeverTheRestOfAnother) {
    PutHeldItems(Model());
    PutWindowItems(*S, false);
    TDetectorModel Shape;
    Shape.SetPreferencesByte(13, 27);
    TDetectorRequest Other;
    Other.Kind = TDetectorRequestKind::DownloadPreferences;
    Other.Selector = 0x01;
    Other.Sequence = static_cast<std::uint8_t>(S->Form->GetLink()->GetWriteCounter() + 0x80);
    const TDetectorBytes Stray = Shape.ReplyTo(Other).front();
    S->Detector.SetReportSpacing(20);
    S->Detector.DropNextReplyReport(4);
    const std::size_t Before = S->Detector.GetSentReportCount();
    UInt64 ReachedAt = 0;
    bool Sent = false;
    S->OnWaitStep = [&] {
        S->Detector.SendDueReplies();
        if (S->Detector.GetSentReportCount() < Before + 4 || Sent) return;
        if (ReachedAt == 0) ReachedAt = S->Clock.Now();
        if (S->Clock.Now() < ReachedAt + 10) return;
        S->Detector.SendUnsolicited(Stray);
        Sent = true;
    };
    TScriptedDialogs Dialogs;
    ASSERT_TRUE(S->Form->GetTransfers()->DownloadPattern(6));
    ASSERT_TRUE(S->Answered());
    DelayPumping(1000);
    S->OnWaitStep = nullptr;
    S->Detector.SetReportSpacing(0);
    ASSERT_TRUE(Sent);
    ASSERT_EQ(Before + 6, S->Detector.GetSentReportCount());
    ExpectWindowItemsAsHeld(*S, TItemsTaken());
    ASSERT_FALSE(Dialogs.Asked.empty());
    EXPECT_NE(AnsiString::npos, Dialogs.Asked[0].Text.find("My Pattern 4")) << Dialogs.Asked[0].Text;
}
