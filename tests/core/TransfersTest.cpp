// Single requests end to end: the window's handlers against the simulated
// detector, checked by the bytes the detector received and by the live
// values its replies left.
#include "core/Transfers.h"

#include "CoreTestSupport.h"
#include "DistinctItemsSupport.h"
#include "MainFormSession.h"
#include "core/DetectorCommand.h"
#include "core/DetectorLink.h"
#include "core/DeviceRecords.h"
#include "core/EventLog.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "storage/memtable/MemTable.h"

namespace {

class TransfersTest : public TMainFormSessionTest {
protected:
    TDetectorTransfers* Transfers() { return S->Form->GetTransfers(); }
    TDetectorRequest LastRequest() { return S->Detector.GetRequests().back(); }
    bool Done() { return S->Answered(); }
};

// The same against a detector whose replies carry its usual header, or a
// bare one (the parameter).
class TransfersReplyTest : public TransfersTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TransfersTest::SetUp();
        Model().SetBareReplyHeader(GetParam());
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Headers, TransfersReplyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) { return ReplyHeaderName(I.param); });

TEST_P(TransfersReplyTest, UniversalSettingsDownloadFillsTheLiveValues) {
    struct TCase {
        Byte AutoByte;
        Integer Expected; // the auto level afterwards (it starts at 0, then -2)
    };
    // 0xFE is -2; 0x05 is no level and leaves it as it was.
    const TCase Cases[] = {{0xFE, -2}, {0x05, -2}, {0x03, 3}, {0xFD, -3}};
    Model().SetUniversalByte(2, 1);
    Model().SetUniversalByte(3, 17);
    Model().SetUniversalByte(5, 12);
    Model().SetUniversalByte(7, 44);
    Model().SetUniversalByte(9, 8);
    Model().SetUniversalByte(10, 11);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.AutoByte));
        Model().SetUniversalByte(4, C.AutoByte);
        S->Form->btnUniversalSettingsDownloadClick(nullptr);
        EXPECT_EQ(TDetectorRequestKind::DownloadUniversal, LastRequest().Kind);
        EXPECT_EQ(0x00, LastRequest().Check);
        ASSERT_TRUE(Done());
        EXPECT_EQ((TUniversalValues{true, 17, C.Expected, 12, 44, 8, 11}),
                  ReadUniversal(Live(0), LiveUniversalNames));
        EXPECT_EQ(dsBrowse, Live(0)->GetState());
    }
}

TEST_F(TransfersTest, OutOfRangeReplyValuesAreSkippedAndTheRecordIsPosted) {
    TScriptedDialogs Dialogs;
    Model().SetUniversalByte(3, 99); // manual level
    Model().SetUniversalByte(7, 0);  // threshold level
    Model().SetUniversalByte(10, 9); // noise cancel: fine
    ASSERT_TRUE(Transfers()->DownloadUniversalSettings());
    ASSERT_TRUE(Done());
    // The user is told of them once the reply was taken, once per reply.
    const auto Told = [&](std::size_t Boxes) {
        return PumpUntil([&] {
            S->Clock.Advance(1);
            return Dialogs.Asked.size() == Boxes;
        });
    };
    ASSERT_TRUE(Told(1));
    EXPECT_EQ((TUniversalValues{false, 22, 0, 30, 30, 15, 9}), ReadUniversal(Live(0), LiveUniversalNames));
    EXPECT_EQ(dsBrowse, Live(0)->GetState());
    Model().SetPreferencesByte(13, 0); // contrast 0
    Model().SetPreferencesByte(2, 1);  // pinpoint on
    Model().SetPreferencesByte(11, 7); // show mode info: neither 0 nor 1
    ASSERT_TRUE(Transfers()->DownloadPreferences());
    ASSERT_TRUE(Done());
    ASSERT_TRUE(Told(2));
    EXPECT_EQ((TPreferenceValues{15, true, true, false, false}),
              ReadPreferences(Live(0), LivePreferenceNames));
    EXPECT_EQ(dsBrowse, Live(0)->GetState());
    // Each value left out is in the log with its field, and nothing else is.
    std::vector<AnsiString> Skipped;
    for (const AnsiString& Line : S->Form->GetEventLog()->GetLines())
        if (const std::size_t At = Line.find(" VALUE SKIPPED> "); At != AnsiString::npos)
            Skipped.push_back(Line.substr(At));
    EXPECT_EQ((std::vector<AnsiString>{" VALUE SKIPPED> _sensitivity_manual_level = 99 is out of range",
                                       " VALUE SKIPPED> _audio_treshold_level = 0 is out of range",
                                       " VALUE SKIPPED> _contrast = 0 is out of range"}),
              Skipped);
    ASSERT_EQ(2u, Dialogs.Asked.size());
    EXPECT_NE(AnsiString::npos,
              Dialogs.Asked[0].Text.find("Manual Level: the detector's value 99 is out of range"));
    EXPECT_NE(AnsiString::npos,
              Dialogs.Asked[0].Text.find("Threshold Level: the detector's value 0 is out of range"));
    EXPECT_NE(AnsiString::npos,
              Dialogs.Asked[1].Text.find("Contrast: the detector's value 0 is out of range"));
}

TEST_F(TransfersTest, PreferencesAndUniversalSettingsUpload) {
    // Contrast 15 and only show sensitivity on.
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, TPreferenceValues{15, false, true, false, false});
        AssignUniversal(Live(0), LiveUniversalNames, TUniversalValues{true, 21, -1, 29, 48, 14, 10});
    });
    S->Form->btnPreferencesUploadClick(nullptr);
    const TDetectorRequest P = LastRequest();
    EXPECT_EQ(TDetectorRequestKind::UploadPreferences, P.Kind);
    EXPECT_TRUE(P.CheckOk);
    EXPECT_EQ((TDetectorBytes{0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x0F, 0, 0, 0x01, 0}),
              P.Payload);
    S->Form->btnUniversalSettingsUploadClick(nullptr);
    const TDetectorRequest U = LastRequest();
    EXPECT_EQ(TDetectorRequestKind::UploadUniversal, U.Kind);
    EXPECT_TRUE(U.CheckOk);
    EXPECT_EQ(U.Sequence, P.Sequence + 1);
    EXPECT_EQ((TDetectorBytes{0x00, 0x01, 0x01, 21, 0xFF, 29, 0, 48, 0, 14, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              U.Payload);
    // What the detector now holds comes back unchanged.
    S->Form->btnPreferencesRestoreDefaultsClick(nullptr);
    S->Form->btnUniversalSettingsRestoreDefaultsClick(nullptr);
    ASSERT_TRUE(Transfers()->DownloadPreferences());
    ASSERT_TRUE(Done());
    ASSERT_TRUE(Transfers()->DownloadUniversalSettings());
    ASSERT_TRUE(Done());
    EXPECT_EQ((TPreferenceValues{15, false, true, false, false}),
              ReadPreferences(Live(0), LivePreferenceNames));
    EXPECT_EQ((TUniversalValues{true, 21, -1, 29, 48, 14, 10}), ReadUniversal(Live(0), LiveUniversalNames));
}

TEST_F(TransfersTest, FactoryModeIsFetchedIntoAnEditableMode) {
    const TPatternGrid Pattern = StripedPattern(3);
    SetFactoryBeach(Model(), PackedBytes(Pattern));
    ASSERT_TRUE(Transfers()->DownloadMode("Factory Beach", 3));
    const TDetectorRequest R = LastRequest();
    EXPECT_EQ((TDetectorBytes{0x04, 0x00}), R.Payload);
    EXPECT_EQ(0xC4, R.Check);
    ASSERT_TRUE(Done());
    EXPECT_EQ((TModeValues{9, AnsiString("Smooth"), AnsiString("2"), false, 13, 21, true, true, false, true}),
              ReadMode(Live(3), LiveModeNames()));
    EXPECT_EQ(Pattern, Patterns().ModePattern(3));
    EXPECT_EQ(Pattern, Patterns().Slot(11));
    EXPECT_EQ(DefaultMode(25), ReadMode(Live(0), LiveModeNames()));
    // An empty or unknown source asks for the Current Mode.
    ASSERT_TRUE(Transfers()->DownloadMode("", 0));
    EXPECT_EQ((TDetectorBytes{0x0A, 0x00}), LastRequest().Payload);
    EXPECT_EQ(0xCB, LastRequest().Check);
    ASSERT_TRUE(Done());
    EXPECT_FALSE(Transfers()->DownloadMode("My Mode 1", 5));
}

TEST_F(TransfersTest, ModeReplyWithUnknownCodesLeavesThoseValues) {
    Model().SetModeByte(0x06, 13, 7);  // response: no such code
    Model().SetModeByte(0x06, 15, 4);  // tone ID sounds: neither
    Model().SetModeByte(0x06, 16, 0);  // variability 0: out of range
    Model().SetModeByte(0x06, 12, 30); // volume gain 30
    ASSERT_TRUE(Transfers()->DownloadMode("My Mode 1", 1));
    ASSERT_TRUE(Done());
    TModeValues Expected = DefaultMode(25);
    Expected.VolumeGain = 30;
    EXPECT_EQ(Expected, ReadMode(Live(1), LiveModeNames()));
    EXPECT_EQ(dsBrowse, Live(1)->GetState());
}

TEST_F(TransfersTest, ModeUploadGoesOutInFiveSlicesWithTheShownModesValues) {
    const TModeValues V{7, AnsiString("Pitch Hold"), AnsiString("4"), false, 3, 28, true, false, false, true};
    EditAndPost(Live(0), [&] { AssignMode(Live(0), LiveModeNames(), V); });
    Patterns().CurrentModePattern = StripedPattern(1);
    ASSERT_TRUE(Transfers()->UploadMode(0, 1));
    const TDetectorRequest R = LastRequest();
    EXPECT_EQ(TDetectorRequestKind::UploadMode, R.Kind);
    EXPECT_EQ(5, R.Slices);
    EXPECT_TRUE(R.CheckOk);
    ASSERT_EQ(294u, R.Payload.size());
    EXPECT_EQ(0x06, R.Payload[0]);
    EXPECT_EQ(0x01, R.Payload[1]);
    EXPECT_EQ((TDetectorBytes{7, 3, 2, 1, 3, 28, 1, 0, 0, 1, 0, 1, 0x44, 0x02, 0x04, 0x01}),
              TDetectorBytes(R.Payload.begin() + 12, R.Payload.begin() + 28));
    EXPECT_EQ(0x24, R.Payload[38]);
    EXPECT_EQ(PackedBytes(Patterns().CurrentModePattern), Model().GetSlotPattern(0x24));
    EXPECT_EQ((TDetectorBytes{0x2C, 0x8F, 0x0F, 0}),
              TDetectorBytes(R.Payload.begin() + 290, R.Payload.end()));
    // Back from the detector into another mode: the same values.
    ASSERT_TRUE(Transfers()->DownloadMode("My Mode 1", 4));
    ASSERT_TRUE(Done());
    EXPECT_EQ(V, ReadMode(Live(4), LiveModeNames()));
    EXPECT_EQ(Patterns().CurrentModePattern, Patterns().ModePattern(4));
}

TEST_F(TransfersTest, PatternDownloadAndUploadOfASlot) {
    Model().SetSlotPattern(0x29, TDetectorBytes(250, 0xFF));
    Patterns().SelectedPatternSlot = 2;
    S->Form->btnPDownloadClick(nullptr);
    const TDetectorRequest R = LastRequest();
    EXPECT_EQ((TDetectorBytes{0x29, 0x00}), R.Payload);
    EXPECT_EQ(0x7E, R.Check);
    ASSERT_TRUE(Done());
    EXPECT_EQ(PatternTextLength, RejectedCells(Patterns().Slot(2)));

    // The all-accept SmartFind upload: its first slice.
    Patterns().SelectedPatternSlot = 1;
    S->Detector.GetDevice().TakeWrittenReports();
    S->Form->btnPUploadClick(nullptr);
    const auto Written = S->Detector.GetDevice().TakeWrittenReports();
    ASSERT_EQ(5u, Written.size());
    const TDetectorRequest U = LastRequest();
    EXPECT_TRUE(U.CheckOk);
    std::vector<Byte> First(65, 0);
    const Byte Head[] = {0x00, 0x7E, U.Sequence, U.Check, 0x7F, 0x0C, 0x01, 0x28, 0x01};
    std::copy(std::begin(Head), std::end(Head), First.begin());
    First[19] = 0x24;
    EXPECT_EQ(First, Written[0]);
    EXPECT_EQ(TDetectorBytes(250, 0), Model().GetSlotPattern(0x28));
}

TEST_F(TransfersTest, WithoutASelectedSlotNothingIsSent) {
    const std::size_t Before = S->Detector.GetRequests().size();
    Patterns().SelectedPatternSlot = 0;
    S->Form->btnPDownloadClick(nullptr);
    S->Form->btnPUploadClick(nullptr);
    EXPECT_FALSE(Transfers()->DownloadPattern(13));
    EXPECT_FALSE(Transfers()->UploadPattern(-1));
    EXPECT_EQ(Before, S->Detector.GetRequests().size());
    EXPECT_EQ("", S->Form->GetLink()->GetRunningCommand());
}

TEST_P(TransfersReplyTest, PatternReplyLandsInTheSlotOfItsRequest) {
    Model().SetSlotPattern(0x2A, PackedBytes(StripedPattern(5)));
    S->Detector.HoldNextReplyTo(0x2A);
    Patterns().SelectedPatternSlot = 3;
    S->Form->btnPDownloadClick(nullptr);
    Patterns().SelectedPatternSlot = 4; // the page moved on before the reply
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(Done());
    EXPECT_EQ(StripedPattern(5), Patterns().Slot(3));
    EXPECT_EQ(TPatternGrid(), Patterns().Slot(4));
}

TEST_F(TransfersTest, EditorReplyIsDroppedOnceTheEditorClosed) {
    Model().SetSlotPattern(0x2B, PackedBytes(StripedPattern(2)));
    TPatternGrid Editor;
    int Changes = 0;
    ASSERT_TRUE(Transfers()->DownloadPatternForEditor(4, &Editor, [&] { ++Changes; }));
    EXPECT_EQ("DownloadPatternE", S->Form->GetLink()->GetRunningCommand());
    ASSERT_TRUE(Done());
    EXPECT_EQ(StripedPattern(2), Editor);
    EXPECT_EQ(1, Changes);

    TPatternGrid Closed;
    S->Detector.HoldNextReplyTo(0x2B);
    ASSERT_TRUE(Transfers()->DownloadPatternForEditor(4, &Closed, [&] { ++Changes; }));
    Transfers()->EditorClosed();
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(Done());
    EXPECT_EQ(TPatternGrid(), Closed);
    EXPECT_EQ(1, Changes);
}

// A download whose reply comes 2.2 s after its request (the link gives it up
// after 2 s), then the next download 2.05 s after the first, whose reply
// takes 0.4 s: the late reply comes while the next one waits and is not its
// reply; the next item takes its own values, the late one keeps those it
// had, the user is told once that it was not read, and the log tells of the
// reply not taken. Without a next download the late reply is told in the log
// as well, and changes nothing.
TEST_P(TransfersReplyTest, ALateReplyIsNotTakenByTheNextDownload) {
    TPatternGrid Editor;
    struct TCase {
        const char* What;
        Byte LateSelector;
        const char* LateCommand;
        std::function<bool()> Late, Next;
        std::function<void(TItemsTaken&)> Took;
    };
    const auto SlotDownload = [this](Integer Slot) {
        return [this, Slot] {
            Patterns().SelectedPatternSlot = Slot;
            S->Form->btnPDownloadClick(nullptr);
            return S->Form->GetLink()->GetRunningCommand() == "DownloadPattern";
        };
    };
    const TCase Cases[] = {
        {"My Mode 2, then My Mode 3", 0x07, "DownloadModes",
         [this] { return Transfers()->DownloadMode("My Mode 2", 2); },
         [this] { return Transfers()->DownloadMode("My Mode 3", 3); },
         [](TItemsTaken& T) { T.Modes[3] = true; }},
        // The mode's record ends before its last two reports: their byte 11
        // is 0, the universal settings' selector.
        {"My Mode 2, then universal settings", 0x07, "DownloadModes",
         [this] { return Transfers()->DownloadMode("My Mode 2", 2); },
         [this] { return Transfers()->DownloadUniversalSettings(); },
         [](TItemsTaken& T) { T.Universal = true; }},
        {"preferences, then universal settings", 0x01, "DownloadPreferences",
         [this] { return Transfers()->DownloadPreferences(); },
         [this] { return Transfers()->DownloadUniversalSettings(); },
         [](TItemsTaken& T) { T.Universal = true; }},
        {"My Pattern 1, then My Pattern 2", 0x2A, "DownloadPattern", SlotDownload(3), SlotDownload(4),
         [](TItemsTaken& T) { T.Slots[4] = true; }},
        {"My Pattern 1, then My Pattern 2 in the editor", 0x2A, "DownloadPattern", SlotDownload(3),
         [&] { return Transfers()->DownloadPatternForEditor(4, &Editor, [] {}); }, nullptr},
        {"My Mode 1 alone", 0x06, "DownloadModes",
         [this] { return Transfers()->DownloadMode("My Mode 1", 1); }, nullptr, nullptr},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TearDown();
        SetUp();
        PutHeldItems(Model());
        PutWindowItems(*S, false);
        Editor = TPatternGrid();
        TScriptedDialogs Dialogs;
        S->Detector.SetReplyDelay(400);
        S->Detector.DelayNextReplyTo(C.LateSelector, 2200);
        S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
        ASSERT_TRUE(C.Late());
        DelayPumping(2050);
        if (C.Next) {
            ASSERT_TRUE(C.Next());
        }
        DelayPumping(1000);
        EXPECT_EQ("", S->Form->GetLink()->GetRunningCommand());

        TItemsTaken Taken;
        if (C.Took) C.Took(Taken);
        ExpectWindowItems(*S, Taken);
        if (C.Next && !C.Took) {
            EXPECT_TRUE(HeldSlotPattern(4) == Editor) << "the editor's pattern";
        }
        EXPECT_EQ(1u, Dialogs.Asked.size());
        if (!Dialogs.Asked.empty()) {
            EXPECT_NE(AnsiString::npos,
                      Dialogs.Asked[0].Text.find("completely in time: nothing was changed."))
                << Dialogs.Asked[0].Text;
        }
        std::vector<AnsiString> NotTaken;
        for (const AnsiString& L : S->Form->GetEventLog()->GetLines())
            if (L.find(" REPLY NOT TAKEN> ") != AnsiString::npos) NotTaken.push_back(L);
        EXPECT_EQ(1u, NotTaken.size());
        if (!NotTaken.empty()) {
            EXPECT_NE(AnsiString::npos,
                      NotTaken[0].find(" REPLY NOT TAKEN> late reply to " + AnsiString(C.LateCommand)))
                << NotTaken[0];
        }
    }
}

// The window's parsers, named as the commands, take the reply that stands
// in the read buffer into the item their request asked for and end the
// command; the data handler reaches them by those names.
TEST_P(TransfersReplyTest, TheWindowsParsersTakeTheReplyInTheReadBuffer) {
    PutHeldItems(Model());
    PutWindowItems(*S, false);
    TDetectorLink* Link = S->Form->GetLink();
    TPatternGrid Editor;
    struct TCase {
        const char* Name;
        Byte Selector;
        std::function<bool()> Start;
        void (TfrmMain::*Parser)();
        std::function<void()> Check;
    };
    const TCase Cases[] = {
        {"DownloadPreferences", 0x01, [this] { return Transfers()->DownloadPreferences(); },
         &TfrmMain::DownloadPreferences,
         [this] { EXPECT_EQ(HeldPreferences(), ReadPreferences(Live(0), LivePreferenceNames)); }},
        {"DownloadUniversalSettings", 0x00, [this] { return Transfers()->DownloadUniversalSettings(); },
         &TfrmMain::DownloadUniversalSettings,
         [this] { EXPECT_EQ(HeldUniversal(), ReadUniversal(Live(0), LiveUniversalNames)); }},
        {"DownloadModes", 0x07, [this] { return Transfers()->DownloadMode("My Mode 2", 2); },
         &TfrmMain::DownloadModes,
         [this] {
             EXPECT_EQ(HeldModeValues(2), ReadMode(Live(2), LiveModeNames()));
             EXPECT_EQ(HeldModePattern(2), Patterns().ModePattern(2));
         }},
        {"DownloadPattern", 0x2A, [this] { return Transfers()->DownloadPattern(3); },
         &TfrmMain::DownloadPattern, [this] { EXPECT_EQ(HeldSlotPattern(3), Patterns().Slot(3)); }},
        {"DownloadPatternE", 0x2B, [&] { return Transfers()->DownloadPatternForEditor(4, &Editor, [] {}); },
         &TfrmMain::DownloadPatternE,
         [&] {
             EXPECT_EQ(HeldSlotPattern(4), Editor);
             EXPECT_EQ(SlotPatternBefore(4), Patterns().Slot(4));
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        S->Detector.HoldNextReplyTo(C.Selector);
        ASSERT_TRUE(C.Start());
        EXPECT_EQ(C.Name, Link->GetRunningCommand());
        // The whole reply, kept from dispatching itself.
        const auto Reply = Model().ReplyTo(LastRequest());
        Link->SetExpectedReports(static_cast<Integer>(Reply.size()) + 1);
        for (const auto& R : Reply)
            Link->USBDeviceData(nullptr, 0, R.data(), static_cast<Word>(R.size()));
        ASSERT_EQ(static_cast<Integer>(Reply.size()), Link->GetReceivedReports());
        (S->Form->*C.Parser)();
        EXPECT_EQ("", Link->GetRunningCommand());
        C.Check();
    }
}

// My Mode 1's reply straddles the time limit: its first report in time, the
// other six 2.3 s after the request, and byte 11 of the late ones, a pattern
// cell, names an item of the detector, each selector in turn. That item is
// asked for once the mode has been given up and the link has been quiet as
// long as a reply takes, before the late reports come: it waits while the
// rest of My Mode 1's reply may still come, so the late reports are My Mode
// 1's (which keeps, field by field, what it had), and the item, written a
// moment after them, holds what the detector holds. Asked for again once
// the link is quiet, the same.
TEST_F(TransfersTest, ALateModeReportNamingAnItemIsNeverThatItemsReply) {
    struct TItem {
        Byte Selector;
        std::function<bool()> Download;
        std::function<void()> Expect;
    };
    TDetectorTransfers* T = Transfers();
    std::vector<TItem> Items = {
        {0x00, [T] { return T->DownloadUniversalSettings(); },
         [&] {
             ExpectUniversalFields(UniversalHeldBy(Model()), ReadUniversal(Live(0), LiveUniversalNames));
         }},
        {0x01, [T] { return T->DownloadPreferences(); },
         [&] {
             ExpectPreferenceFields(PreferencesHeldBy(Model()),
                                    ReadPreferences(Live(0), LivePreferenceNames));
         }},
    };
    for (const TDetectorSelector& M : ModeSelectors()) {
        // Into the live mode of its own, a factory mode into My Mode 2.
        Integer Target = 2;
        for (Integer K = 0; K < LiveModeCount; ++K)
            if (LiveModeSelector(K) == M.Selector) Target = K;
        const AnsiString Text = M.Text;
        const Byte Selector = M.Selector;
        Items.push_back(
            {Selector, [T, Text, Target] { return T->DownloadMode(Text, Target); },
             [&, Selector, Target] {
                 ExpectModeFields(ModeHeldBy(Model(), Selector), ReadMode(Live(Target), LiveModeNames()));
                 EXPECT_TRUE(ModePatternHeldBy(Model(), Selector) == Patterns().ModePattern(Target));
             }});
    }
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
        const Byte Selector = PatternSlotSelector(Slot);
        Items.push_back({Selector, [T, Slot] { return T->DownloadPattern(Slot); },
                         [&, Selector, Slot] {
                             EXPECT_TRUE(SlotPatternHeldBy(Model(), Selector) == Patterns().Slot(Slot));
                         }});
    }
    ASSERT_EQ(23u, Items.size());
    TScriptedDialogs Dialogs;
    PutHeldItems(Model());
    S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
    for (const TItem& I : Items) {
        SCOPED_TRACE(HexByte(I.Selector));
        PutWindowItems(*S, false);
        PutModeCells(Model(), 0x06, {{1, I.Selector}, {2, I.Selector}, {3, I.Selector}, {4, I.Selector}});
        S->Detector.DelayNextReplyTail(0x06, 1, 2300);
        ASSERT_TRUE(T->DownloadMode("My Mode 1", 1));
        DelayPumping(2100);
        // My Mode 1 has been given up, and has lapsed; it may still send.
        const Integer Late = S->Form->GetLink()->GetAbandonedSerial();
        ASSERT_TRUE(I.Download());
        EXPECT_TRUE(S->Form->GetLink()->IsSuspectHeld());
        DelayPumping(1000);
        EXPECT_EQ("", S->Form->GetLink()->GetRunningCommand());
        EXPECT_TRUE(S->Form->GetLink()->AnsweredLate(Late));
        I.Expect();
        if (I.Selector != 0x06) ExpectModeFields(ModeValuesBefore(1), ReadMode(Live(1), LiveModeNames()));
        // Every report has come; the link falls quiet.
        ASSERT_TRUE(S->Settle());
        S->Clock.Advance(OwedQuiet);
        ASSERT_TRUE(I.Download());
        ASSERT_TRUE(S->Answered());
        I.Expect();
        if (I.Selector != 0x06) ExpectModeFields(ModeValuesBefore(1), ReadMode(Live(1), LiveModeNames()));
    }
}
