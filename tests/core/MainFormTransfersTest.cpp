// The window's transfer buttons: file names asked through the dialogs,
// nothing done without a selected slot, the backup buttons' cursor.
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "DistinctItemsSupport.h"
#include "MainFormSession.h"
#include "PatternEditorSupport.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorCommand.h"
#include "core/DetectorLink.h"
#include "core/DeviceRecords.h"
#include "core/LiveValues.h"
#include "core/PatternEditor.h"
#include "core/PatternGrid.h"
#include "core/ProgramTables.h"
#include "core/Transfers.h"
#include "platform/db/Field.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "storage/memtable/MemTable.h"

#include <algorithm>

namespace {

class MainFormTransfersTest : public ::testing::Test {
protected:
    void SetUp() override { S = std::make_unique<TMainFormSession>(); }
    void TearDown() override { S.reset(); }
    TDataSet* Live(Integer Mode) { return S->Form->GetTables()->Live(Mode); }
    TPatternArrays& Patterns() { return S->Form->GetPatterns(); }

    std::unique_ptr<TMainFormSession> S;
    TScriptedDialogs Dialogs;
    std::vector<TDialogRequest>& Asked = Dialogs.Asked;
    AnsiString& Answer = Dialogs.Answer;
    TCoreTempDir Dir;
};

} // namespace

TEST_F(MainFormTransfersTest, FilesGoThroughTheDialogs) {
    struct TCase {
        const char* File;
        void (TfrmMain::*Export)(TObject*);
        void (TfrmMain::*Import)(TObject*);
        const char* DefaultExt;
        std::size_t Size;
    };
    const TCase Cases[] = {
        {"u.glb", &TfrmMain::btnUniversalSettingsExportClick, &TfrmMain::btnUniversalSettingsImportClick,
         "glb", 26},
        {"p.ptrn", &TfrmMain::btnPExportClick, &TfrmMain::btnPImportClick, "ptrn", 274},
        {"all.duzuz", &TfrmMain::btnBExportClick, &TfrmMain::btnBImportClick, "duzuz", 3372},
    };
    Patterns().SelectedPatternSlot = 5;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        Asked.clear();
        Answer = "";
        (S->Form->*C.Export)(nullptr); // cancelled: nothing written
        ASSERT_EQ(1u, Asked.size());
        EXPECT_EQ(dkSaveFile, Asked[0].Kind);
        EXPECT_EQ(C.DefaultExt, Asked[0].DefaultExt);
        EXPECT_FALSE(FileExists(Dir / C.File));
        Answer = Dir / C.File;
        (S->Form->*C.Export)(nullptr);
        ASSERT_TRUE(FileExists(Dir / C.File));
        EXPECT_EQ(C.Size, ReadFileBytes(Dir / C.File).size());
        (S->Form->*C.Import)(nullptr);
        ASSERT_EQ(3u, Asked.size());
        EXPECT_EQ(dkOpenFile, Asked[2].Kind);
        EXPECT_EQ(crDefault, Screen->GetCursor());
    }
    // A pattern file reaches the selected slot (a new file: replacing one
    // asks first, and these dialogs do not say yes).
    Patterns().Slot(5) = StripedPattern(8);
    Answer = Dir / "slot5.ptrn";
    S->Form->btnPExportClick(nullptr);
    ASSERT_TRUE(FileExists(Dir / "slot5.ptrn"));
    Patterns().SelectedPatternSlot = 6;
    S->Form->btnPImportClick(nullptr);
    EXPECT_EQ(StripedPattern(8), Patterns().Slot(6));
}

TEST_F(MainFormTransfersTest, WithoutASelectedSlotThePatternButtonsDoNothing) {
    Patterns().SelectedPatternSlot = 0;
    Answer = Dir / "x.ptrn";
    for (auto Handler : {&TfrmMain::btnPExportClick, &TfrmMain::btnPImportClick,
                         &TfrmMain::btnPSaveAsNewClick, &TfrmMain::btnPSaveClick, &TfrmMain::btnPLoadClick})
        (S->Form->*Handler)(nullptr);
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(0, S->Form->GetTables()->tbPm->GetRecordCount());
    for (const TPatternGrid& P : Patterns().SlotPattern)
        EXPECT_EQ(TPatternGrid(), P);
}

TEST_F(MainFormTransfersTest, NamedCopyButtons) {
    S->Form->btnpreferencesSaveClick(nullptr);
    S->Form->btnUniversalSettingsSaveClick(nullptr);
    Patterns().SelectedPatternSlot = 2;
    Patterns().Slot(2) = StripedPattern(4);
    S->Form->btnPSaveAsNewClick(nullptr);
    S->Form->btnBSaveAsNewClick(nullptr);
    EXPECT_EQ(crDefault, Screen->GetCursor());
    TProgramTables* T = S->Form->GetTables();
    EXPECT_EQ("My preferences #01", T->T0am->FieldByName("ID")->GetAsString());
    EXPECT_EQ("My Settings #001", T->T0bm->FieldByName("ID")->GetAsString());
    EXPECT_EQ("My Pattern #000000", T->tbPm->FieldByName("NAME")->GetAsString());
    EXPECT_EQ("My Backup #001", T->tbBm->FieldByName("NAME")->GetAsString());

    EditAndPost(Live(0), [&] { Live(0)->FieldByName("_contrast")->SetAsInteger(2); });
    S->Form->btnPreferencesLoadClick(nullptr);
    EXPECT_EQ(15, Live(0)->FieldByName("_contrast")->GetAsInteger());
    Patterns().Slot(3) = StripedPattern(5);
    S->Form->btnBSaveClick(nullptr);
    Patterns().Slot(3) = TPatternGrid();
    S->Form->btnBLoadClick(nullptr);
    EXPECT_EQ(StripedPattern(5), Patterns().Slot(3));
    EXPECT_EQ(1, T->tbBm->GetRecordCount());
}

// The backup list's buttons begin with "click" and end with "done" when the
// sound switch is on, and stay silent when it is off.
TEST_F(MainFormTransfersTest, BackupSaveSaveAsAndLoadEndWithDone) {
    TSoundNames Sounds;
    S->Form->btnBSaveAsNewClick(nullptr); // a record for Save and Load to work on
    // Each handler posts between its click and its "done": the post waits
    // until the click has been played, or a "done" asked for before the
    // player took the click would take its place.
    TDataSet* Backups = S->Form->GetTables()->tbBm;
    const TDataSetNotifyEvent BackupsAfter = Backups->AfterPost, LiveAfter = Live(0)->AfterPost;
    auto ClickPlayed = [](TDataSet*) { WaitForSoundIdle(); };
    Backups->AfterPost = TDataSetNotifyEvent(ClickPlayed);
    Live(0)->AfterPost = TDataSetNotifyEvent(ClickPlayed);
    for (bool On : {true, false}) {
        S->Form->SetSoundOn(On);
        for (auto Handler :
             {&TfrmMain::btnBSaveAsNewClick, &TfrmMain::btnBSaveClick, &TfrmMain::btnBLoadClick}) {
            auto Sink = std::make_shared<TRecordingSoundSink>();
            SetSoundSink(Sink);
            (S->Form->*Handler)(nullptr);
            WaitForSoundIdle();
            EXPECT_EQ(Sounds.Names(*Sink),
                      On ? (std::vector<AnsiString>{"click", "done"}) : std::vector<AnsiString>{});
            EXPECT_EQ(crDefault, Screen->GetCursor());
        }
    }
    Backups->AfterPost = BackupsAfter;
    Live(0)->AfterPost = LiveAfter;
    SetSoundSink(CreateSilentSoundSink());
    EXPECT_EQ(3, S->Form->GetTables()->tbBm->GetRecordCount());
}

// A target that cannot be written is named in the error, with its path as
// the system writes it, for every export of the window.
TEST_F(MainFormTransfersTest, AnUnwritableExportTargetIsNamed) {
    const AnsiString Target = Dir / "a folder.glb";
    ASSERT_TRUE(CreateDir(Target));
    Patterns().SelectedPatternSlot = 5;
    for (void (TfrmMain::*Export)(TObject*) : {&TfrmMain::btnUniversalSettingsExportClick,
                                               &TfrmMain::btnPExportClick, &TfrmMain::btnBExportClick}) {
        Answer = Target;
        try {
            (S->Form->*Export)(nullptr);
            ADD_FAILURE() << "nothing raised";
        } catch (const EInOutError& E) {
            EXPECT_EQ(5, E.ErrorCode);
            EXPECT_EQ("Cannot write \"" + AnsiString(PathToOS(Target)) + "\": File access denied",
                      E.GetMessage());
        }
    }
}

// A single download whose reply brings a value out of range, or whose reply
// never comes whole: once the reply (or the link's time-out) is over, the
// user is told which value was not taken and why, once.
TEST_F(MainFormTransfersTest, ADownloadNotTakenWholeIsTold) {
    ASSERT_TRUE(S->Connected);
    struct TCase {
        const char* What;
        std::function<void()> Fault;
        void (TfrmMain::*Click)(TObject*);
        const char* Told;
        bool NothingTaken; // of the preferences
    };
    const TCase Cases[] = {
        {"contrast out of range", [&] { S->Detector.GetModel().SetPreferencesByte(13, 99); },
         &TfrmMain::btnPreferencesDownloadClick,
         "Contrast: the detector's value 99 is out of range (1 to 30); it was not taken and the value stays "
         "as "
         "it was.",
         false},
        {"no reply", [&] { S->Detector.IgnoreNextRequestTo(0x00); },
         &TfrmMain::btnUniversalSettingsDownloadClick,
         "The detector did not answer the download of the universal settings completely in time: nothing was "
         "changed.",
         true},
        {"a reply cut to 20 bytes", [&] { S->Detector.CutNextReplyReport(0, 20); },
         &TfrmMain::btnPreferencesDownloadClick,
         "The detector's answer to the download of the preferences came cut short: nothing was changed.",
         true},
    };
    // Values the detector does not hold, so that any value taken shows.
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, TPreferenceValues{21, true, true, true, true});
    });
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Asked.clear();
        const TPreferenceValues Preferences = ReadPreferences(Live(0), LivePreferenceNames);
        const Integer Contrast = Live(0)->FieldByName("_contrast")->GetAsInteger();
        C.Fault();
        (S->Form->*C.Click)(nullptr);
        // The link's time-out passes on the test's clock.
        ASSERT_TRUE(PumpUntil([&] {
            S->Clock.Advance(20);
            return !Asked.empty();
        }));
        EXPECT_EQ("Not everything the detector sent was taken:\n\n" + AnsiString(C.Told), Asked[0].Text);
        EXPECT_EQ(Contrast, Live(0)->FieldByName("_contrast")->GetAsInteger());
        if (C.NothingTaken)
            ExpectPreferenceFields(Preferences, ReadPreferences(Live(0), LivePreferenceNames));
        for (int I = 0; I < 300; ++I) {
            S->Clock.Advance(20);
            PumpTestMessages();
        }
        EXPECT_EQ(1u, Asked.size()) << "told once";
    }
}

// A value of a mode that the detector sends out of range is named with its
// mode in what the user is told, whichever of the mode's ranged values it
// is; a preference is not, though the Current Mode shares its table.
TEST_F(MainFormTransfersTest, ARefusedModeValueIsNamedWithItsMode) {
    ASSERT_TRUE(S->Connected);
    struct TCase {
        const char* What;
        Byte Selector; // the mode's; 0x01 the preferences
        std::size_t Offset;
        Byte Value;
        std::function<bool()> Download;
        const char* Told;
    };
    TDetectorTransfers* Transfers = S->Form->GetTransfers();
    const TCase Cases[] = {
        {"tone ID limits of My Mode 2", 0x07, 17, 0, [&] { return Transfers->DownloadMode("My Mode 2", 2); },
         "Tone ID Limits of My Mode 2: the detector's value 0 is out of range (1 to 30)"},
        {"variability of My Mode 4", 0x09, 16, 31, [&] { return Transfers->DownloadMode("My Mode 4", 4); },
         "Tone ID Variability of My Mode 4: the detector's value 31 is out of range (1 to 30)"},
        {"volume gain of the Current Mode", 0x0A, 12, 0,
         [&] { return Transfers->DownloadMode("Current Mode", 0); },
         "Volume Gain of Current Mode: the detector's value 0 is out of range (1 to 30)"},
        {"volume gain of My Mode 1", 0x06, 12, 40, [&] { return Transfers->DownloadMode("My Mode 1", 1); },
         "Volume Gain of My Mode 1: the detector's value 40 is out of range (1 to 30)"},
        {"contrast", 0x01, 13, 0, [&] { return Transfers->DownloadPreferences(); },
         "Contrast: the detector's value 0 is out of range (1 to 30)"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Asked.clear();
        TDetectorModel& Model = S->Detector.GetModel();
        Model.Reset();
        if (C.Selector == 0x01)
            Model.SetPreferencesByte(C.Offset, C.Value);
        else
            Model.SetModeByte(C.Selector, C.Offset, C.Value);
        ASSERT_TRUE(C.Download());
        ASSERT_TRUE(PumpUntil([&] {
            S->Clock.Advance(1);
            return !Asked.empty();
        }));
        EXPECT_EQ("Not everything the detector sent was taken:\n\n" + AnsiString(C.Told) +
                      "; it was not taken and the value stays as it was.",
                  Asked[0].Text);
    }
}

// While a batch steps through the detector, the buttons that work on the
// selected slot are refused with a word to the user in the status strip
// (no box that would take the keys): no request of their own reaches the
// detector, no file is asked for, no copy is made.
TEST_F(MainFormTransfersTest, TheSlotButtonsAreRefusedWhileABatchRuns) {
    ASSERT_TRUE(S->Connected);
    const std::pair<const char*, void (TfrmMain::*)(TObject*)> Buttons[] = {
        {"Download", &TfrmMain::btnPDownloadClick}, {"Upload", &TfrmMain::btnPUploadClick},
        {"Export", &TfrmMain::btnPExportClick},     {"Import", &TfrmMain::btnPImportClick},
        {"Save As", &TfrmMain::btnPSaveAsNewClick}, {"Save", &TfrmMain::btnPSaveClick},
        {"Load", &TfrmMain::btnPLoadClick},
    };
    Answer = Dir / "slot.ptrn"; // a file dialog would be answered
    // One button at each step of the batch's waits.
    struct TSeen {
        std::size_t Requests = 0;
        std::vector<AnsiString> Told;
        AnsiString Status;
    };
    std::vector<TSeen> Seen;
    S->OnWaitStep = [&] {
        if (Seen.size() == std::size(Buttons)) return;
        Patterns().SelectedPatternSlot = 5;
        S->Form->lblTransferStatus->SetCaption("");
        const std::size_t Requests = S->Detector.GetRequests().size(), Dialogs = Asked.size();
        (S->Form->*Buttons[Seen.size()].second)(nullptr);
        TSeen Now{S->Detector.GetRequests().size() - Requests, {}, S->Form->lblTransferStatus->GetCaption()};
        for (std::size_t I = Dialogs; I < Asked.size(); ++I)
            Now.Told.push_back(Asked[I].Kind == dkMessageBox ? Asked[I].Text : AnsiString("a file dialog"));
        Seen.push_back(Now);
    };
    const std::size_t Start = S->Detector.GetRequests().size();
    S->Form->btnBDownloadClick(nullptr);
    S->OnWaitStep = nullptr;
    ASSERT_EQ(std::size(Buttons), Seen.size());
    for (std::size_t I = 0; I < Seen.size(); ++I) {
        SCOPED_TRACE(Buttons[I].first);
        EXPECT_TRUE(Seen[I].Told.empty()) << Seen[I].Told.front();
        EXPECT_EQ("Click not taken: a transfer is running", Seen[I].Status);
        EXPECT_EQ(0u, Seen[I].Requests) << "nothing sent by the button";
    }
    EXPECT_EQ(19u, S->Detector.GetRequests().size() - Start) << "only the batch's own requests";
    EXPECT_FALSE(FileExists(Dir / "slot.ptrn"));
    EXPECT_EQ(0, S->Form->GetTables()->tbPm->GetRecordCount());
}

// The detector sends its reports back after an upload late, as many as the
// upload is owed (one for the preferences, five for a mode), more, fewer or
// none; the same item is downloaded a second after the upload. None of
// those reports is the download's reply. The download waits while the
// upload may still send them (until the link has been quiet for
// LapsedQuiet), and a moment after the last of them, whether they come
// within OwedQuiet (1.5 s) or later (2.3 s), more, fewer or none: then it
// brings the item back as the detector holds it, field by field, and
// nothing is told. An acknowledgement 4.4 s late comes after the download
// was written, right before its reply: one report more than the reply has,
// so the item keeps what it held (Show Sensitivity stays as it was, no
// contrast 0 is refused) and the user is told that the answer could not be
// told apart; an upload after it writes into the detector what the window
// holds.
TEST_F(MainFormTransfersTest, AnUploadsLateReportsAreNotTheReplyOfTheDownloadAfterIt) {
    ASSERT_TRUE(S->Connected);
    const char* const NotToldApart = "so that its answer could not be told apart: nothing was changed.";
    struct TCase {
        const char* What;
        bool Mode;        // My Mode 1, else the preferences
        int Sent;         // reports back after the upload
        Cardinal Late;    // their delay after the upload
        const char* Told; // nullptr: read
    };
    const TCase Cases[] = {
        {"preferences, one report back 1.5 s late", false, 1, 1500, nullptr},
        {"preferences, one report back 2.3 s late", false, 1, 2300, nullptr},
        {"preferences, one report back 4.4 s late", false, 1, 4400, NotToldApart},
        {"preferences, five reports back 1.5 s late", false, 5, 1500, nullptr},
        {"preferences, none back", false, 0, 0, nullptr},
        {"My Mode 1, five reports back 1.5 s late", true, 5, 1500, nullptr},
        {"My Mode 1, five reports back 2.3 s late", true, 5, 2300, nullptr},
        {"My Mode 1, one report back 1.5 s late", true, 1, 1500, nullptr},
    };
    S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
    TDetectorTransfers* Transfers = S->Form->GetTransfers();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Asked.clear();
        S->Detector.GetModel().SetUploadAckCount(C.Sent);
        if (C.Sent > 0) S->Detector.DelayNextReplyTo(C.Mode ? 0x06 : 0x01, C.Late);
        PutWindowItems(*S, true);
        if (C.Mode)
            ASSERT_TRUE(Transfers->UploadMode(1, 1));
        else
            S->Form->btnPreferencesUploadClick(nullptr);
        DelayPumping(1000);
        PutWindowItems(*S, false);
        if (C.Mode)
            ASSERT_TRUE(Transfers->DownloadMode("My Mode 1", 1));
        else
            S->Form->btnPreferencesDownloadClick(nullptr);
        DelayPumping(5000);
        EXPECT_EQ("", S->Form->GetLink()->GetRunningCommand());
        const bool Read = C.Told == nullptr;
        if (C.Mode) {
            ExpectModeFields(HeldModeValues(1), ModeHeldBy(S->Detector.GetModel(), 0x06));
            ExpectModeFields(Read ? HeldModeValues(1) : ModeValuesBefore(1),
                             ReadMode(Live(1), LiveModeNames()));
            EXPECT_TRUE((Read ? HeldModePattern(1) : ModePatternBefore(1)) == Patterns().ModePattern(1));
        } else {
            ExpectPreferenceFields(HeldPreferences(), PreferencesHeldBy(S->Detector.GetModel()));
            ExpectPreferenceFields(Read ? HeldPreferences() : PreferencesBefore(),
                                   ReadPreferences(Live(0), LivePreferenceNames));
        }
        if (Read) {
            EXPECT_TRUE(Asked.empty()) << Asked.front().Text;
        } else {
            ASSERT_EQ(1u, Asked.size());
            EXPECT_NE(AnsiString::npos, Asked[0].Text.find(C.Told)) << Asked[0].Text;
        }
        // The link falls quiet before the next case.
        DelayPumping(OwedQuiet);
        if (C.Mode) continue;
        // What the window holds now goes into the detector whole.
        S->Detector.GetModel().SetUploadAckCount(TDetectorModel::AckPerSlice);
        S->Form->btnPreferencesUploadClick(nullptr);
        ASSERT_TRUE(S->Settle());
        ExpectPreferenceFields(Read ? HeldPreferences() : PreferencesBefore(),
                               PreferencesHeldBy(S->Detector.GetModel()));
        PutHeldItems(S->Detector.GetModel());
        DelayPumping(OwedQuiet);
    }
    S->Detector.GetModel().SetUploadAckCount(TDetectorModel::AckPerSlice);
}

// A download asked for right after an upload waits until the detector has
// sent what the upload is owed. While it waits, and while it runs, the
// hourglass shows and the status strip says what it is doing; a download
// clicked meanwhile is refused with a word in the status strip (in yellow,
// with the reason in its hint), not in a box that would take the keys, and
// nothing of it reaches the detector. When the reply is in, the cursor is
// back and the word stays a while, then goes. A batch clicked while one
// runs is refused the same way.
TEST_F(MainFormTransfersTest, AWaitingOrRunningDownloadShowsAndARefusedClickIsToldWithoutABox) {
    ASSERT_TRUE(S->Connected);
    TStaticText* Status = S->Form->lblTransferStatus;
    ASSERT_NE(nullptr, Status);
    EXPECT_EQ("", Status->GetCaption());
    EXPECT_EQ(crDefault, Screen->GetCursor());

    // Running: written, its reply not in yet.
    S->Detector.HoldReplies(true);
    std::size_t Requests = S->Detector.GetRequests().size();
    S->Form->btnUniversalSettingsDownloadClick(nullptr);
    ASSERT_EQ(Requests + 1, S->Detector.GetRequests().size());
    EXPECT_EQ(crHourGlass, Screen->GetCursor());
    EXPECT_EQ("Downloading the universal settings", Status->GetCaption());
    EXPECT_EQ(clWhite, Status->GetFont()->GetColor());
    S->Form->btnModesDownloadClick(nullptr);
    EXPECT_EQ("Click not taken: a download is running", Status->GetCaption());
    EXPECT_EQ(clYellow, Status->GetFont()->GetColor());
    EXPECT_NE(AnsiString::npos,
              Status->GetHint().find("The download of the universal settings is still running"))
        << Status->GetHint();
    EXPECT_EQ(Requests + 1, S->Detector.GetRequests().size());
    S->Detector.HoldReplies(false);
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(S->Answered());
    EXPECT_EQ(crDefault, Screen->GetCursor());
    EXPECT_EQ("Click not taken: a download is running", Status->GetCaption()) << "told a while longer";
    DelayPumping(4000);
    EXPECT_EQ("", Status->GetCaption());

    // Held behind an upload's report.
    S->Detector.HoldReplies(true);
    S->Form->btnPreferencesUploadClick(nullptr);
    Requests = S->Detector.GetRequests().size();
    S->Form->btnPreferencesDownloadClick(nullptr);
    ASSERT_TRUE(S->Form->GetLink()->IsRequestHeld());
    EXPECT_EQ(Requests, S->Detector.GetRequests().size());
    EXPECT_EQ(crHourGlass, Screen->GetCursor());
    EXPECT_EQ("Waiting to download the preferences", Status->GetCaption());
    EXPECT_NE(AnsiString::npos, Status->GetHint().find("still sending")) << Status->GetHint();
    S->Form->btnUniversalSettingsDownloadClick(nullptr);
    EXPECT_EQ("Click not taken: a download is waiting", Status->GetCaption());
    EXPECT_NE(AnsiString::npos,
              Status->GetHint().find("The download of the preferences waits for the detector"))
        << Status->GetHint();
    EXPECT_EQ(Requests, S->Detector.GetRequests().size());
    // The upload's report comes: the download is written and answered.
    S->Detector.HoldReplies(false);
    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(S->Answered());
    EXPECT_EQ(Requests + 1, S->Detector.GetRequests().size());
    EXPECT_EQ(TDetectorRequestKind::DownloadPreferences, S->Detector.GetRequests().back().Kind);
    EXPECT_EQ(crDefault, Screen->GetCursor());
    DelayPumping(4000);
    EXPECT_EQ("", Status->GetCaption());
    EXPECT_TRUE(Asked.empty()) << Asked.front().Text;

    // A batch asked for while one runs.
    std::vector<AnsiString> Inside;
    S->OnWaitStep = [&] {
        if (!Inside.empty()) return;
        for (auto Click : {&TfrmMain::btnBUploadClick, &TfrmMain::btnBDownloadClick,
                           &TfrmMain::btnPDownloadAllClick, &TfrmMain::btnPUploadAllClick}) {
            Status->SetCaption("");
            (S->Form->*Click)(nullptr);
            Inside.push_back(Status->GetCaption());
        }
    };
    S->Form->btnPDownloadAllClick(nullptr);
    S->OnWaitStep = nullptr;
    EXPECT_EQ(std::vector<AnsiString>(4, "Click not taken: a transfer is running"), Inside);
    EXPECT_TRUE(Asked.empty()) << Asked.front().Text;
    EXPECT_EQ(crDefault, Screen->GetCursor());
}

// A mode's reply that stalls after its third report, its fourth naming
// Factory Coins at byte 11 (as a pattern cell may), and Factory Coins asked
// for meanwhile into My Mode 2's values. Factory Coins waits while the rest
// of the stalled reply may still come. The rest comes 3 s after its
// request: it is My Mode 1's, and Factory Coins, written a moment later,
// is read. It comes 5 s after, once Factory Coins had been written: it
// could be Factory Coins' reply as well, and with the reply after it there
// is more than a reply has: named not read. Nothing of the stalled reply
// fills anything: My Mode 1 keeps, field by field, what it held, and the
// user is told, by the mode's name. Asked for again, Factory Coins comes
// as the detector holds it.
TEST_F(MainFormTransfersTest, AStalledReplyNeverFillsTheNextDownload) {
    ASSERT_TRUE(S->Connected);
    struct TCase {
        const char* What;
        Cardinal Rest;
        bool Read; // Factory Coins
        const char* Told;
    };
    const TCase Cases[] = {
        {"the rest 3 s after", 3000, true, "did not answer the download of My Mode 1 completely in time"},
        {"the rest 5 s after", 5000, false,
         "download of Factory Coins waited, so that its answer could not be told apart: nothing was changed."},
    };
    S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
    TDetectorTransfers* Transfers = S->Form->GetTransfers();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Asked.clear();
        PutHeldItems(S->Detector.GetModel());
        S->Detector.GetModel().SetBareReplyHeader(true);
        PutModeCells(S->Detector.GetModel(), 0x06, {{3, 0x02}});
        PutWindowItems(*S, false);
        S->Detector.DelayNextReplyTail(0x06, 3, C.Rest);
        ASSERT_TRUE(Transfers->DownloadMode("My Mode 1", 1));
        DelayPumping(500);
        ASSERT_FALSE(Transfers->DownloadMode("Factory Coins", 2)) << "refused while My Mode 1 runs";
        DelayPumping(1500);
        ASSERT_TRUE(Transfers->DownloadMode("Factory Coins", 2));
        DelayPumping(6000);
        EXPECT_EQ("", S->Form->GetLink()->GetRunningCommand());
        ExpectModeFields(ModeValuesBefore(1), ReadMode(Live(1), LiveModeNames()));
        if (C.Read) {
            ExpectModeFields(ModeHeldBy(S->Detector.GetModel(), 0x02), ReadMode(Live(2), LiveModeNames()));
            EXPECT_TRUE(ModePatternHeldBy(S->Detector.GetModel(), 0x02) == Patterns().ModePattern(2));
        } else {
            ExpectModeFields(ModeValuesBefore(2), ReadMode(Live(2), LiveModeNames()));
            EXPECT_TRUE(ModePatternBefore(2) == Patterns().ModePattern(2));
        }
        ASSERT_FALSE(Asked.empty());
        AnsiString AllTold;
        for (const TDialogRequest& R : Asked)
            AllTold += R.Text;
        EXPECT_NE(AnsiString::npos, AllTold.find(C.Told)) << AllTold;
        Asked.clear();
        ASSERT_TRUE(Transfers->DownloadMode("Factory Coins", 2));
        ASSERT_TRUE(S->Answered());
        ExpectModeFields(ModeHeldBy(S->Detector.GetModel(), 0x02), ReadMode(Live(2), LiveModeNames()));
        EXPECT_TRUE(ModePatternHeldBy(S->Detector.GetModel(), 0x02) == Patterns().ModePattern(2));
        EXPECT_TRUE(Asked.empty()) << Asked.front().Text;
        S->Detector.GetModel().SetBareReplyHeader(false);
    }
}

namespace {

// What the transfers move (the live values and the pattern arrays of the
// slots and modes) and the five archive tables, as text: equal texts, equal
// contents. The tables' current records are kept.
AnsiString ValuesAndTables(TfrmMain* Form) {
    AnsiString Text;
    TProgramTables* T = Form->GetTables();
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        TDataSet* Live = T->Live(Mode);
        for (Integer F = 0; F < Live->GetFieldCount(); ++F)
            Text += Live->GetField(F)->GetAsString() + "|";
        Text += PatternToText(Form->GetPatterns().ModePattern(Mode)) + "\n";
    }
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Text += PatternToText(Form->GetPatterns().Slot(Slot)) + "\n";
    for (TkbmMemTable* Table : {T->tbBm, T->T0am, T->T0bm, T->tbMm, T->tbPm}) {
        Table->DisableControls();
        const Integer At = Table->GetRecNo();
        Text += "table of " + IntToStr(Table->GetRecordCount()) + "\n";
        for (Table->First(); !Table->GetEof(); Table->Next())
            for (Integer F = 0; F < Table->GetFieldCount(); ++F)
                Text += Table->GetField(F)->GetAsString() + "|";
        if (At > 0) Table->SetRecNo(At);
        Table->EnableControls();
    }
    return Text;
}

// An action of a page or of the pattern editor's openers that reads or
// changes what a transfer moves. Saving actions change the archive from the
// window, so that after a transfer they are tried last (Save, which
// writes into the current copy, before Save As, which makes a new one).
struct TValuesAction {
    const char* Name;
    void (TfrmMain::*Click)(TObject*);
    bool Saves = false;
    bool OpensEditor = false;
};

const TValuesAction ValuesActions[] = {
    {"preferences: Restore Defaults", &TfrmMain::btnPreferencesRestoreDefaultsClick},
    {"preferences: Load", &TfrmMain::btnPreferencesLoadClick},
    {"preferences: Save", &TfrmMain::btnpreferencesSaveClick, true},
    {"universal settings: Restore Defaults", &TfrmMain::btnUniversalSettingsRestoreDefaultsClick},
    {"universal settings: Load", &TfrmMain::btnUniversalSettingsLoadClick},
    {"universal settings: Save", &TfrmMain::btnUniversalSettingsSaveClick, true},
    {"universal settings: Export", &TfrmMain::btnUniversalSettingsExportClick},
    {"universal settings: Import", &TfrmMain::btnUniversalSettingsImportClick},
    {"modes: Restore Defaults", &TfrmMain::btnModesRestoreDefaultsClick},
    {"modes: Load", &TfrmMain::btnModesLoadClick},
    {"modes: Save", &TfrmMain::btnModesSaveClick, true},
    {"modes: Save As", &TfrmMain::btnModesSaveAsNewClick, true},
    {"modes: Export", &TfrmMain::btnModesExportClick},
    {"modes: Import", &TfrmMain::btnModesImportClick},
    {"modes: Edit Pattern", &TfrmMain::btnModeEditPatternClick, false, true},
    {"patterns: Edit", &TfrmMain::btnPEditClick, false, true},
    {"patterns: Export", &TfrmMain::btnPExportClick},
    {"patterns: Import", &TfrmMain::btnPImportClick},
    {"patterns: Load", &TfrmMain::btnPLoadClick},
    {"patterns: Save", &TfrmMain::btnPSaveClick, true},
    {"patterns: Save As", &TfrmMain::btnPSaveAsNewClick, true},
    {"archive: Edit Pattern", &TfrmMain::btnEditPatternAClick, false, true},
    {"backup: Load", &TfrmMain::btnBLoadClick},
    {"backup: Save", &TfrmMain::btnBSaveClick, true},
    {"backup: Save As", &TfrmMain::btnBSaveAsNewClick, true},
    {"backup: Export", &TfrmMain::btnBExportClick},
    {"backup: Import", &TfrmMain::btnBImportClick},
};

} // namespace

namespace {

enum class TTransferKind { Batch, Running, Held };

struct TRunningTransfer {
    const char* What;
    TTransferKind Kind;
    void (TfrmMain::*Start)(TObject*);
    bool Upload;
    bool WholeDetector;
    const char* Told;
};

const TRunningTransfer RunningTransfers[] = {
    {"WholeDownload", TTransferKind::Batch, &TfrmMain::btnBDownloadClick, false, true,
     "Click not taken: a transfer is running"},
    {"DownloadAll", TTransferKind::Batch, &TfrmMain::btnPDownloadAllClick, false, false,
     "Click not taken: a transfer is running"},
    {"WholeUpload", TTransferKind::Batch, &TfrmMain::btnBUploadClick, true, true,
     "Click not taken: a transfer is running"},
    {"UploadAll", TTransferKind::Batch, &TfrmMain::btnPUploadAllClick, true, false,
     "Click not taken: a transfer is running"},
    {"UniversalSettingsDownloadRunning", TTransferKind::Running, &TfrmMain::btnUniversalSettingsDownloadClick,
     false, false, "Click not taken: a download is running"},
    {"PreferencesDownloadHeld", TTransferKind::Held, &TfrmMain::btnPreferencesDownloadClick, false, false,
     "Click not taken: a download is waiting"},
};

// One transfer a test: each is a whole session of its own, and the sharded
// test program spreads them.
class MainFormRunningTransferTest : public MainFormTransfersTest,
                                    public ::testing::WithParamInterface<TRunningTransfer> {};

} // namespace

// Every action of the pages that reads or changes the live values, the
// patterns or the archive from them, clicked while a transfer runs: a batch
// (the whole detector or all patterns, down or up), a single download
// waiting for its reply, and one held behind an upload's reports. Each is
// refused as the transfer clicks are, with a word in the status strip and
// its reason in the hint, no box and no file dialog, and leaves the live
// values, the patterns and the archive as they were. When the transfer has
// ended, the window holds what the detector sent (a download) and the
// detector what the window held (an upload), the archive as before; then
// each action works.
TEST_P(MainFormRunningTransferTest, WhatATransferMovesIsLeftAloneWhileItRuns) {
    const TRunningTransfer& X = GetParam();
    Asked.clear();
    ASSERT_TRUE(S->Connected);
    TfrmMain* F = S->Form;
    // The archive holds one copy of each kind, made from the defaults
    // and a pattern of its own: neither what the window holds nor what
    // the detector holds.
    F->GetTransfers()->RestorePreferenceDefaults();
    F->GetTransfers()->RestoreUniversalDefaults();
    F->GetTransfers()->RestoreModeDefaults(0);
    Patterns().SelectedPatternSlot = 5;
    Patterns().Slot(5) = DistinctPattern(77);
    for (auto Save : {&TfrmMain::btnpreferencesSaveClick, &TfrmMain::btnUniversalSettingsSaveClick,
                      &TfrmMain::btnModesSaveAsNewClick, &TfrmMain::btnPSaveAsNewClick,
                      &TfrmMain::btnBSaveAsNewClick})
        (F->*Save)(nullptr);
    PutHeldItems(S->Detector.GetModel());
    PutWindowItems(*S, false);
    const AnsiString Archive = ValuesAndTables(F).substr(ValuesAndTables(F).find("table of "));
    ASSERT_TRUE(Asked.empty()) << Asked.front().Text;
    // Any editor that opens is counted and left at once.
    int Editors = 0;
    auto* EditorWatch = new TTimer(F);
    EditorWatch->SetInterval(10);
    EditorWatch->SetOnTimer([&](TObject*) {
        TfrmPattern* E = ModalPatternEditor();
        if (E == nullptr || E->GetModalResult() != mrNone) return;
        ++Editors;
        E->btnExit->Click();
    });
    EditorWatch->SetEnabled(true);

    // Each action once, inside the transfer: all refused.
    struct TSeen {
        AnsiString Status, Hint;
        bool Untouched = false;
        std::size_t Dialogs = 0;
        int Editors = 0;
    };
    std::vector<TSeen> Seen;
    const auto TryEach = [&] {
        for (const TValuesAction& A : ValuesActions) {
            Patterns().SelectedPatternSlot = 5;
            F->lblTransferStatus->SetCaption("");
            const AnsiString Was = ValuesAndTables(F);
            const std::size_t Dialogs = Asked.size();
            const int Shown = Editors;
            (F->*A.Click)(nullptr);
            Seen.push_back({F->lblTransferStatus->GetCaption(), F->lblTransferStatus->GetHint(),
                            Was == ValuesAndTables(F), Asked.size() - Dialogs, Editors - Shown});
        }
    };
    if (X.Kind == TTransferKind::Batch) {
        const std::size_t Before = S->Detector.GetRequests().size();
        S->OnWaitStep = [&] {
            if (Seen.empty() && S->Detector.GetRequests().size() - Before >= 3) TryEach();
        };
        (F->*X.Start)(nullptr);
        S->OnWaitStep = nullptr;
    } else {
        S->Detector.HoldReplies(true);
        if (X.Kind == TTransferKind::Held) F->btnPreferencesUploadClick(nullptr);
        (F->*X.Start)(nullptr);
        ASSERT_EQ(X.Kind == TTransferKind::Held, F->GetLink()->IsRequestHeld());
        ASSERT_NE("", F->GetLink()->GetRunningCommand());
        TryEach();
        S->Detector.HoldReplies(false);
        S->Detector.ReleaseHeldReplies();
        ASSERT_TRUE(S->Answered());
    }
    ASSERT_EQ(std::size(ValuesActions), Seen.size());
    for (std::size_t I = 0; I < Seen.size(); ++I) {
        SCOPED_TRACE(ValuesActions[I].Name);
        EXPECT_EQ(X.Told, Seen[I].Status);
        EXPECT_NE("", Seen[I].Hint);
        EXPECT_TRUE(Seen[I].Untouched);
        EXPECT_EQ(0u, Seen[I].Dialogs) << "no box, no file dialog";
        EXPECT_EQ(0, Seen[I].Editors) << "no editor";
    }

    // The transfer came whole, and the archive is as it was.
    EXPECT_TRUE(Asked.empty()) << Asked.front().Text;
    const AnsiString Now = ValuesAndTables(F);
    EXPECT_EQ(Archive, Now.substr(Now.find("table of ")));
    const TDetectorModel& Model = S->Detector.GetModel();
    if (X.Upload) {
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            EXPECT_EQ(PackedBytes(Patterns().Slot(Slot)), Model.GetSlotPattern(PatternSlotSelector(Slot)))
                << Slot;
        if (X.WholeDetector) {
            ExpectPreferenceFields(PreferencesBefore(), PreferencesHeldBy(Model));
            ExpectUniversalFields(UniversalBefore(), UniversalHeldBy(Model));
            for (int K = 0; K < LiveModeCount; ++K)
                ExpectModeFields(ModeValuesBefore(K), ModeHeldBy(Model, LiveModeSelector(K)));
        }
    } else {
        TItemsTaken Taken;
        Taken.Preferences = X.WholeDetector || X.Kind == TTransferKind::Held;
        Taken.Universal = X.WholeDetector || X.Kind == TTransferKind::Running;
        Taken.Modes.fill(X.WholeDetector);
        Taken.Slots.fill(X.Kind == TTransferKind::Batch);
        ExpectWindowItemsAsHeld(*S, Taken);
    }

    // Now each action works: a file dialog asked, an editor shown, or
    // the values or the archive changed. The window holds its own values
    // again before each, which neither the defaults nor the archive hold.
    // Once the refused word has gone and the detector owes nothing.
    DelayPumping(std::max<Cardinal>(OwedQuiet, 4000));
    for (bool Saving : {false, true})
        for (const TValuesAction& A : ValuesActions) {
            if (A.Saves != Saving) continue;
            SCOPED_TRACE(AnsiString(A.Name) + ", after");
            PutWindowItems(*S, false);
            Patterns().SelectedPatternSlot = 5;
            F->lblTransferStatus->SetCaption("");
            const AnsiString Was = ValuesAndTables(F);
            const std::size_t Dialogs = Asked.size();
            (F->*A.Click)(nullptr);
            EXPECT_EQ("", F->lblTransferStatus->GetCaption());
            // A close asked for from outside by an earlier test of the
            // same process ends each modal run before the watch sees it:
            // an opener is held to its word in the status strip alone.
            if (!A.OpensEditor) {
                EXPECT_TRUE(Asked.size() > Dialogs || Was != ValuesAndTables(F));
            }
        }
    EditorWatch->SetEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(Transfers, MainFormRunningTransferTest, ::testing::ValuesIn(RunningTransfers),
                         [](const ::testing::TestParamInfo<TRunningTransfer>& Info) {
                             return std::string(Info.param.What);
                         });

// A detector that sends back fewer reports after an upload than it is
// owed (none after the preferences, one after a mode's five slices): a
// download asked for right after waits, shown as a held download is shown
// (hourglass, "Waiting to download ..." with its reason in the hint), until
// nothing more of the upload can come, and is then read: every field as
// the detector holds it, nothing told. With the reports owed it is not held
// at all.
TEST_F(MainFormTransfersTest, ADownloadRightAfterAnUploadThatGotFewerReportsWaitsAndIsRead) {
    ASSERT_TRUE(S->Connected);
    struct TCase {
        const char* What;
        bool Mode; // My Mode 1, else the preferences
        int Sent;  // reports back after the upload
        bool Held;
    };
    const TCase Cases[] = {
        {"preferences, none back", false, 0, true},
        {"My Mode 1, one back of five", true, 1, true},
        {"preferences, the one owed", false, TDetectorModel::AckPerSlice, false},
        {"My Mode 1, the five owed", true, TDetectorModel::AckPerSlice, false},
    };
    TStaticText* Status = S->Form->lblTransferStatus;
    TDetectorTransfers* Transfers = S->Form->GetTransfers();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Asked.clear();
        S->Detector.GetModel().SetUploadAckCount(C.Sent);
        PutWindowItems(*S, true);
        if (C.Mode)
            ASSERT_TRUE(Transfers->UploadMode(1, 1));
        else
            S->Form->btnPreferencesUploadClick(nullptr);
        DelayPumping(100);
        // The detector holds other values than the window now.
        PutHeldItems(S->Detector.GetModel());
        PutWindowItems(*S, false);
        const std::size_t Requests = S->Detector.GetRequests().size();
        if (C.Mode)
            ASSERT_TRUE(Transfers->DownloadMode("My Mode 1", 1));
        else
            S->Form->btnPreferencesDownloadClick(nullptr);
        const AnsiString What = C.Mode ? "My Mode 1" : "the preferences";
        if (C.Held) {
            // Still held once the upload no longer is owed anything.
            DelayPumping(OwedQuiet + 100);
            EXPECT_TRUE(S->Form->GetLink()->IsRequestHeld());
            EXPECT_TRUE(S->Form->GetLink()->IsSuspectHeld());
            EXPECT_EQ(Requests, S->Detector.GetRequests().size());
            EXPECT_EQ(crHourGlass, Screen->GetCursor());
            EXPECT_EQ("Waiting to download " + What, Status->GetCaption());
            EXPECT_NE(AnsiString::npos, Status->GetHint().find("An earlier request may still send"))
                << Status->GetHint();
        } else {
            EXPECT_FALSE(S->Form->GetLink()->IsRequestHeld());
        }
        ASSERT_TRUE(S->Answered());
        ASSERT_EQ(Requests + 1, S->Detector.GetRequests().size());
        EXPECT_EQ(crDefault, Screen->GetCursor());
        if (C.Mode) {
            ExpectModeFields(HeldModeValues(1), ReadMode(Live(1), LiveModeNames()));
            EXPECT_TRUE(HeldModePattern(1) == Patterns().ModePattern(1));
        } else {
            ExpectPreferenceFields(HeldPreferences(), ReadPreferences(Live(0), LivePreferenceNames));
        }
        DelayPumping(1000);
        EXPECT_TRUE(Asked.empty()) << Asked.front().Text;
        DelayPumping(LapsedQuiet);
    }
    S->Detector.GetModel().SetUploadAckCount(TDetectorModel::AckPerSlice);
}

// An upload clicked while a download waits for the detector drops that
// download; the status strip says so in yellow, as a refused click is told,
// naming the download in its hint, and nothing of the download is written.
TEST_F(MainFormTransfersTest, AnUploadThatDropsAWaitingDownloadIsTold) {
    ASSERT_TRUE(S->Connected);
    TStaticText* Status = S->Form->lblTransferStatus;
    S->Detector.HoldReplies(true);
    S->Form->btnPreferencesUploadClick(nullptr);
    const std::size_t Requests = S->Detector.GetRequests().size();
    S->Form->GetTransfers()->DownloadMode("My Mode 3", 3);
    ASSERT_TRUE(S->Form->GetLink()->IsRequestHeld());
    EXPECT_EQ("Waiting to download My Mode 3", Status->GetCaption());
    S->Form->btnUniversalSettingsUploadClick(nullptr);
    EXPECT_EQ("", S->Form->GetLink()->GetRunningCommand());
    EXPECT_EQ("Download dropped: an upload started", Status->GetCaption());
    EXPECT_EQ(clYellow, Status->GetFont()->GetColor());
    EXPECT_NE(AnsiString::npos, Status->GetHint().find("The download of My Mode 3 was waiting when an upload"))
        << Status->GetHint();
    EXPECT_EQ(crDefault, Screen->GetCursor());
    ASSERT_EQ(Requests + 1, S->Detector.GetRequests().size());
    EXPECT_EQ(TDetectorRequestKind::UploadUniversal, S->Detector.GetRequests().back().Kind);
    S->Detector.HoldReplies(false);
    S->Detector.ReleaseHeldReplies();
    DelayPumping(OwedQuiet);
    EXPECT_EQ(Requests + 1, S->Detector.GetRequests().size()) << "the dropped download is never written";
    EXPECT_TRUE(Asked.empty()) << Asked.front().Text;
}
