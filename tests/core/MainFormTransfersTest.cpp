// The window's transfer buttons: file names asked through the dialogs,
// nothing done without a selected slot, the backup buttons' cursor.
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "DistinctItemsSupport.h"
#include "MainFormSession.h"
#include "core/DeviceRecords.h"
#include "core/LiveValues.h"
#include "core/ProgramTables.h"
#include "core/Transfers.h"
#include "platform/db/Field.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "storage/memtable/MemTable.h"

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
// selected slot are refused with a word to the user: no request of their
// own reaches the detector, no file is asked for, no copy is made.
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
    };
    std::vector<TSeen> Seen;
    S->OnWaitStep = [&] {
        if (Seen.size() == std::size(Buttons)) return;
        Patterns().SelectedPatternSlot = 5;
        const std::size_t Requests = S->Detector.GetRequests().size(), Dialogs = Asked.size();
        (S->Form->*Buttons[Seen.size()].second)(nullptr);
        TSeen Now{S->Detector.GetRequests().size() - Requests, {}};
        for (std::size_t I = Dialogs; I < Asked.size(); ++I)
            Now.Told.push_back(Asked[I].Kind == dkMessageBox ? Asked[I].Text : AnsiString("a file dialog"));
        Seen.push_back(Now);
    };
    const std::size_t Start = S->Detector.GetRequests().size();
    S->Form->btnBDownloadClick(nullptr);
    S->OnWaitStep = nullptr;
    ASSERT_EQ(std::size(Buttons), Seen.size());
    const std::vector<AnsiString> Refusal = {
        "The detector's patterns are being transferred.\nPlease try again when the transfer has ended."};
    for (std::size_t I = 0; I < Seen.size(); ++I) {
        SCOPED_TRACE(Buttons[I].first);
        EXPECT_EQ(Refusal, Seen[I].Told);
        EXPECT_EQ(0u, Seen[I].Requests) << "nothing sent by the button";
    }
    EXPECT_EQ(19u, S->Detector.GetRequests().size() - Start) << "only the batch's own requests";
    EXPECT_FALSE(FileExists(Dir / "slot.ptrn"));
    EXPECT_EQ(0, S->Form->GetTables()->tbPm->GetRecordCount());
}

// The detector sends its reports back after an upload 2.3 s late, as many
// as the upload is owed (one for the preferences, five for a mode), more,
// fewer or none; the same item is downloaded a second after the upload.
// None of those reports is the download's reply: the item comes back as
// the detector holds it, field by field, and nothing is told.
TEST_F(MainFormTransfersTest, AnUploadsLateReportsAreNotTheReplyOfTheDownloadAfterIt) {
    ASSERT_TRUE(S->Connected);
    struct TCase {
        const char* What;
        bool Mode; // My Mode 1, else the preferences
        int Sent;  // reports back after the upload
    };
    const TCase Cases[] = {
        {"preferences, one report back", false, 1}, {"preferences, five reports back", false, 5},
        {"preferences, none back", false, 0},       {"My Mode 1, one report back", true, 1},
        {"My Mode 1, five reports back", true, 5},
    };
    S->OnWaitStep = [&] { S->Detector.SendDueReplies(); };
    TDetectorTransfers* Transfers = S->Form->GetTransfers();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Asked.clear();
        S->Detector.GetModel().SetUploadAckCount(C.Sent);
        if (C.Sent > 0) S->Detector.DelayNextReplyTo(C.Mode ? 0x06 : 0x01, 2300);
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
        if (C.Mode) {
            ExpectModeFields(HeldModeValues(1), ModeHeldBy(S->Detector.GetModel(), 0x06));
            ExpectModeFields(HeldModeValues(1), ReadMode(Live(1), LiveModeNames()));
            EXPECT_TRUE(HeldModePattern(1) == Patterns().ModePattern(1));
        } else {
            ExpectPreferenceFields(HeldPreferences(), PreferencesHeldBy(S->Detector.GetModel()));
            ExpectPreferenceFields(HeldPreferences(), ReadPreferences(Live(0), LivePreferenceNames));
        }
        EXPECT_TRUE(Asked.empty()) << Asked.front().Text;
    }
}
