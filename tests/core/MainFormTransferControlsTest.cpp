// Every control of the window's pages and of the tray menu, used while a
// transfer runs (each batch, and a single download running or waiting for
// its reply), against the simulated detector: each is refused and told in
// the status strip, or is shown to leave the transfer whole (the window and
// the detector hold what they should once it has ended).
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "DistinctItemsSupport.h"
#include "MainFormSession.h"
#include "PatternEditorSupport.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorLink.h"
#include "core/LiveValues.h"
#include "core/PatternEditor.h"
#include "core/NamedCopies.h"
#include "core/PrintForm.h"
#include "core/ProgramTables.h"
#include "core/TransferBatches.h"
#include "platform/db/Field.h"
#include "platform/os/Shell.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "report/engine/frGlobals.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

const char* const BatchRunningNote = "Click not taken: a transfer is running";
const char* const DroppedNote = "Download dropped: an upload started";

// What a control does while a transfer runs: refused and told; harmless to
// the transfer; an upload, which drops the single download it interrupts
// and says so; not tried (a batch started from inside a single download is
// a batch of its own, held by the batches' tests).
enum class TAnswer { Refused, Harmless, Drops, NotTried };

struct TControlRow {
    const char* Name;
    std::function<void(TfrmMain*)> Use;
    TAnswer InBatch;
    TAnswer InDownload;
    // Outside a batch it tells in a box (a single download goes on behind
    // it); inside one, in the notice.
    bool Tells = false;
};

const char* const NoMailProgram = "No mail program is set up to write the mail.";

// A saved copy in Table gets a new description, as its list's in-place
// editor writes it.
void Rename(TDataSet* Table) {
    ASSERT_FALSE(Table->IsEmpty()) << Table->GetName();
    EditAndPost(Table, [&] { Table->FieldByName("DESCRIPT")->SetAsString("Described meanwhile"); });
}

// A command of the avatar's own menu, as a right click on the picture and a
// click on the item give it.
void AvatarMenu(TfrmMain* F, TcxPopupMenuItem Command) {
    F->cxDBImage1->PreparePopupMenu();
    TMenuItem* Items = F->cxDBImage1->GetEditPopupMenu()->GetItems();
    bool Found = false;
    for (Integer I = 0; I < Items->GetCount(); ++I) {
        TMenuItem* Item = Items->GetItem(I);
        if (Item->GetTag() != Command) continue;
        Found = true;
        ASSERT_TRUE(Item->GetVisible() && Item->GetEnabled()) << Item->GetCaption();
        Item->Click();
    }
    EXPECT_TRUE(Found);
}

// The controls, the refused first: a whole-detector batch meets them while
// it shows My Mode 2.
const std::vector<TControlRow>& ControlRows() {
    using A = TAnswer;
    static const std::vector<TControlRow> Rows = {
        {"preferences: Download", [](TfrmMain* F) { F->btnPreferencesDownloadClick(nullptr); }, A::Refused,
         A::Refused},
        {"preferences: Upload", [](TfrmMain* F) { F->btnPreferencesUploadClick(nullptr); }, A::Refused, A::Drops},
        {"universal settings: Download", [](TfrmMain* F) { F->btnUniversalSettingsDownloadClick(nullptr); },
         A::Refused, A::Refused},
        {"universal settings: Upload", [](TfrmMain* F) { F->btnUniversalSettingsUploadClick(nullptr); },
         A::Refused, A::Drops},
        {"modes: Download", [](TfrmMain* F) { F->btnModesDownloadClick(nullptr); }, A::Refused, A::Refused},
        {"modes: Upload", [](TfrmMain* F) { F->btnModesUploadClick(nullptr); }, A::Refused, A::Drops},
        {"patterns: Download", [](TfrmMain* F) { F->btnPDownloadClick(nullptr); }, A::Refused, A::Refused},
        {"patterns: Upload", [](TfrmMain* F) { F->btnPUploadClick(nullptr); }, A::Refused, A::Drops},
        {"patterns: Download All", [](TfrmMain* F) { F->btnPDownloadAllClick(nullptr); }, A::Refused,
         A::NotTried},
        {"patterns: Upload All", [](TfrmMain* F) { F->btnPUploadAllClick(nullptr); }, A::Refused, A::NotTried},
        {"backup: Download", [](TfrmMain* F) { F->btnBDownloadClick(nullptr); }, A::Refused, A::NotTried},
        {"backup: Upload", [](TfrmMain* F) { F->btnBUploadClick(nullptr); }, A::Refused, A::NotTried},
        {"backup: Print selected", [](TfrmMain* F) { F->btnPrintClick(nullptr); }, A::Refused, A::Refused},
        // Its dialog would hold a batch; a single download goes on behind it
        // (the dialog is cancelled).
        {"backup: the avatar double-clicked", [](TfrmMain* F) { F->cxDBImage1DblClick(nullptr); }, A::Refused,
         A::Harmless},
        // Its own menu opens the same dialogs, to load a picture or to save
        // the one shown.
        {"backup: the avatar's Load...", [](TfrmMain* F) { AvatarMenu(F, pmiLoad); }, A::Refused, A::Harmless},
        {"backup: the avatar's Save...", [](TfrmMain* F) { AvatarMenu(F, pmiSave); }, A::Refused, A::Harmless},

        {"modes: the shown mode chosen", [](TfrmMain* F) { F->cbMode->SetItemIndex(3); }, A::Harmless,
         A::Harmless},
        {"modes: the mode to download chosen", [](TfrmMain* F) { F->cbModeDownload->SetItemIndex(7); },
         A::Harmless, A::Harmless},
        {"modes: the mode to upload to chosen", [](TfrmMain* F) { F->cbModeUpload->SetItemIndex(4); },
         A::Harmless, A::Harmless},
        {"patterns: a slot chosen", [](TfrmMain* F) { F->gridPSmartfindEnter(F->gridPMyPattern3); }, A::Harmless,
         A::Harmless},
        {"patterns: the sub-pages",
         [](TfrmMain* F) {
             for (TJvTransparentButton* B : {F->btnMyPatterns, F->btnMyModePatterns, F->btnCurrentPatterns})
                 F->btnPatternsClick(B);
         },
         A::Harmless, A::Harmless},
        {"the page buttons",
         [](TfrmMain* F) {
             for (TJvTransparentButton* B :
                  {F->JvTransparentButton1, F->JvTransparentButton2, F->JvTransparentButton3,
                   F->JvTransparentButton4, F->JvTransparentButton8, F->JvTransparentButton5})
                 F->TabButtonClick(B);
         },
         A::Harmless, A::Harmless},
        {"maximize and back",
         [](TfrmMain* F) {
             F->btnMaxClick(nullptr);
             F->btnMaxClick(nullptr);
         },
         A::Harmless, A::Harmless},
        {"backup: Select All and Deselect All",
         [](TfrmMain* F) {
             F->SelectAll1Click(nullptr);
             F->DeselectAll1Click(nullptr);
         },
         A::Harmless, A::Harmless},
        {"backup: an overview page", [](TfrmMain* F) { F->AdvOfficePager1TabClick(nullptr, 3); }, A::Harmless,
         A::Harmless},
        {"saved copies described in their lists",
         [](TfrmMain* F) {
             TProgramTables* T = F->GetTables();
             for (TDataSet* Table : {static_cast<TDataSet*>(T->tbBm), static_cast<TDataSet*>(T->T0am),
                                     static_cast<TDataSet*>(T->T0bm), static_cast<TDataSet*>(T->tbMm),
                                     static_cast<TDataSet*>(T->tbPm)})
                 Rename(Table);
         },
         A::Harmless, A::Harmless},
        {"about: the pictures",
         [](TfrmMain* F) {
             F->imgMAKER_LogoClick(nullptr);
             F->imgDUZUZ_LogoClick(nullptr);
         },
         A::Harmless, A::Harmless},
        {"the read-only switch, on and off",
         [](TfrmMain* F) {
             const bool Was = F->cbReadOnly->GetChecked();
             F->cbReadOnly->SetChecked(!Was);
             F->cbReadOnly->SetChecked(Was);
         },
         A::Harmless, A::Harmless},
        {"tray: Restore", [](TfrmMain* F) { F->Restore1Click(nullptr); }, A::Harmless, A::Harmless},
        {"about: the mail link without a mail program",
         [](TfrmMain* F) { F->lblMailLinkClick(nullptr, 0, "", ""); }, A::Harmless, A::Harmless, true},
        // Last: the sound it turns on stays on; the check is the switch
        // being on afterwards.
        {"the sound switch", [](TfrmMain* F) { F->btnSoundClick(nullptr); }, A::Harmless, A::Harmless},
    };
    return Rows;
}

// The live values and the patterns of the modes and slots, as text.
AnsiString LiveValues(TfrmMain* Form) {
    AnsiString Text;
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        TDataSet* Live = Form->GetTables()->Live(Mode);
        for (Integer F = 0; F < Live->GetFieldCount(); ++F)
            Text += Live->GetField(F)->GetAsString() + "|";
        Text += PatternToText(Form->GetPatterns().ModePattern(Mode)) + "\n";
    }
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Text += PatternToText(Form->GetPatterns().Slot(Slot)) + "\n";
    return Text;
}

// The detector holds its own items, untouched by a download.
void ExpectDetectorHoldsItsOwn(const TDetectorModel& Model) {
    SCOPED_TRACE("the detector");
    ExpectPreferenceFields(HeldPreferences(), PreferencesHeldBy(Model));
    ExpectUniversalFields(HeldUniversal(), UniversalHeldBy(Model));
    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(LiveModeText(K));
        ExpectModeFields(HeldModeValues(K), ModeHeldBy(Model, LiveModeSelector(K)));
        EXPECT_TRUE(HeldModePattern(K) == ModePatternHeldBy(Model, LiveModeSelector(K))) << "pattern";
    }
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        EXPECT_TRUE(HeldSlotPattern(Slot) == SlotPatternHeldBy(Model, PatternSlotSelector(Slot)))
            << PatternSlotText(Slot);
}

// The window's session with the print form's engine, each pattern editor
// and print form that opens counted and closed at once, and a copy of each
// kind in the archive tables.
class TransferControlsTest : public TMainFormSessionTest {
protected:
    void SetUp() override {
        // The preview remembers its places in the user's settings.
        char Dir[] = "/tmp/keldro-controls-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Dir));
        ConfigDir = Dir;
        if (const char* Old = std::getenv("XDG_CONFIG_HOME")) OldConfig = Old;
        HadConfig = std::getenv("XDG_CONFIG_HOME") != nullptr;
        setenv("XDG_CONFIG_HOME", Dir, 1);
        Globals = std::make_unique<TfrGlobals>();
        TMainFormSessionTest::SetUp();
        F = S->Form;
        // No mail program opens.
        SetShellLauncher([](const AnsiString&) { return false; });
        Patterns().SelectedPatternSlot = 5;
        F->GetCopies()->SavePreferencesAs();
        F->GetCopies()->SaveUniversalSettingsAs();
        F->GetCopies()->SaveModeAs(0);
        F->GetCopies()->SavePatternAs(5);
        F->GetCopies()->SaveBackupAs();
        // The backup's avatar shows a picture, which its menu can save.
        TBitmap Picture;
        Picture.SetSize(8, 8);
        TJPEGImage Jpeg;
        Jpeg.Assign(&Picture);
        const AnsiString Avatar = ConfigDir + "/me.jpg";
        Jpeg.SaveToFile(Avatar);
        Dialogs.Answer = Avatar;
        F->cxDBImage1DblClick(nullptr);
        Dialogs.Answer.clear();
        Dialogs.Asked.clear();
        F->GetTables()->tbBm->CheckBrowseMode();
        ASSERT_FALSE(F->GetTables()->tbBm->FieldByName("USERAVATAR")->IsNull());
        Watch = new TTimer(F);
        Watch->SetInterval(10);
        Watch->SetOnTimer([this](TObject*) {
            if (TfrmPattern* E = ModalPatternEditor(); E != nullptr && E->GetModalResult() == mrNone) {
                ++Opened;
                E->btnExit->Click();
            }
            for (Integer I = 0; Screen != nullptr && I < Screen->GetFormCount(); ++I)
                if (auto* P = dynamic_cast<TfrmTisk*>(Screen->GetForms(I));
                    P != nullptr && P->GetFormState().Contains(fsModal) && P->GetModalResult() == mrNone) {
                    ++Opened;
                    P->SetModalResult(mrCancel);
                }
        });
        Watch->SetEnabled(true);
    }
    void TearDown() override {
        if (Watch != nullptr) Watch->SetEnabled(false);
        SetShellLauncher(nullptr);
        TMainFormSessionTest::TearDown();
        Globals.reset();
        if (HadConfig)
            setenv("XDG_CONFIG_HOME", OldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(ConfigDir);
    }
    // The window shows the Current Mode, downloads from and uploads to it,
    // slot 5 is selected, the sound is off.
    void HomeSelectors() {
        F->cbModeDownload->SetItemIndex(0);
        F->cbModeUpload->SetItemIndex(0);
        F->cbMode->SetItemIndex(0);
        F->cbModePropertiesChange(F->cbMode);
        Patterns().SelectedPatternSlot = 5;
        F->SetSoundOn(false);
    }
    TStaticText* Status() { return F->lblTransferStatus; }

    TfrmMain* F = nullptr;
    TScriptedDialogs Dialogs;
    TTimer* Watch = nullptr;
    int Opened = 0;
    std::unique_ptr<TfrGlobals> Globals;
    std::string ConfigDir, OldConfig;
    bool HadConfig = false;
};

class TransferControlsBatchTest : public TransferControlsTest,
                                  public ::testing::WithParamInterface<TBatchButton> {};

} // namespace

// Every control used once inside a batch, at a moment a whole-detector
// batch shows My Mode 2 on the modes page (with the mode to download from
// or upload to following it): the single transfers, the batches and "Print
// selected" are refused with the word in the status strip, send nothing
// and change no value; the others leave the batch whole. No box comes up
// (the batch reached or read every part), the window holds what the
// detector sent and the detector what it held (a download), or the detector
// what the window held and the window its own values (an upload).
TEST_P(TransferControlsBatchTest, EachControlIsRefusedOrLeavesTheBatchWhole) {
    const TBatchButton& X = GetParam();
    PutHeldItems(Model());
    PutWindowItems(*S, false);
    HomeSelectors();
    struct TSeen {
        AnsiString Status, Hint;
        std::size_t Requests = 0;
        bool Untouched = false;
        Integer ShownMode = -1;
    };
    std::vector<TSeen> Seen;
    AnsiString Notice;
    const std::size_t Before = S->Detector.GetRequests().size();
    S->OnWaitStep = [&] {
        if (!Seen.empty()) return;
        if (X.WholeDetector ? F->ShownMode() != 2 : S->Detector.GetRequests().size() - Before < 3) return;
        for (const TControlRow& R : ControlRows()) {
            Status()->SetCaption("");
            Status()->SetHint("");
            const std::size_t Requests = S->Detector.GetRequests().size();
            const AnsiString Was = LiveValues(F);
            const Integer Shown = F->ShownMode();
            R.Use(F);
            Seen.push_back({Status()->GetCaption(), Status()->GetHint(),
                            S->Detector.GetRequests().size() - Requests, Was == LiveValues(F), Shown});
            if (R.Tells) Notice = F->GetNoticeText();
        }
    };
    (F->*X.Start)(nullptr);
    S->OnWaitStep = nullptr;
    ASSERT_EQ(ControlRows().size(), Seen.size());
    for (std::size_t I = 0; I < Seen.size(); ++I) {
        const TControlRow& R = ControlRows()[I];
        SCOPED_TRACE(R.Name);
        if (X.WholeDetector && R.InBatch == TAnswer::Refused) {
            EXPECT_EQ(2, Seen[I].ShownMode);
        }
        if (R.InBatch != TAnswer::Refused) continue;
        EXPECT_EQ(BatchRunningNote, Seen[I].Status);
        EXPECT_NE("", Seen[I].Hint);
        EXPECT_EQ(0u, Seen[I].Requests) << "nothing sent by the control";
        EXPECT_TRUE(Seen[I].Untouched) << "no value changed by the control";
    }
    EXPECT_EQ(0, Opened) << "no pattern editor, no print form";
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
    EXPECT_NE(AnsiString::npos, Notice.find(NoMailProgram)) << Notice;
    EXPECT_TRUE(F->GetSoundOn()) << "the switch as the user set it meanwhile";
    EXPECT_EQ("Sound OFF", F->btnSound->GetHint());

    const TDetectorModel& M = Model();
    if (!X.Upload) {
        TItemsTaken Taken;
        Taken.Preferences = Taken.Universal = X.WholeDetector;
        Taken.Modes.fill(X.WholeDetector);
        Taken.Slots.fill(true);
        ExpectWindowItemsAsHeld(*S, Taken);
        ExpectDetectorHoldsItsOwn(M);
        return;
    }
    // The window keeps its own values, and the detector holds them.
    ExpectWindowItems(*S, TItemsTaken{});
    for (Integer Slot = 1; Slot <= 8; ++Slot)
        EXPECT_TRUE(SlotPatternBefore(Slot) == SlotPatternHeldBy(M, PatternSlotSelector(Slot)))
            << PatternSlotText(Slot);
    if (!X.WholeDetector) return;
    ExpectPreferenceFields(PreferencesBefore(), PreferencesHeldBy(M));
    ExpectUniversalFields(UniversalBefore(), UniversalHeldBy(M));
    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(LiveModeText(K));
        ExpectModeFields(ModeValuesBefore(K), ModeHeldBy(M, LiveModeSelector(K)));
        EXPECT_TRUE(ModePatternBefore(K) == ModePatternHeldBy(M, LiveModeSelector(K))) << "pattern";
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, TransferControlsBatchTest, ::testing::ValuesIn(BatchButtons),
                         [](const ::testing::TestParamInfo<TBatchButton>& Info) {
                             return std::string(Info.param.What);
                         });

// The two roads by which one mode's values went into another: the modes
// page's Download clicked while a whole upload shows My Mode 2 (the
// detector's Current Mode read into the window's My Mode 2, which the batch
// then wrote into the detector's My Mode 2), and its Upload clicked while a
// whole download shows My Mode 2 (the window's My Mode 2 written into the
// detector's Current Mode). Each click is refused and told; the batch runs
// whole, and every mode holds its own values on both sides.
TEST_F(TransferControlsTest, AModeTransferClickedInsideAWholeDetectorBatchMovesNoModeIntoAnother) {
    struct TCase {
        const char* What;
        void (TfrmMain::*Batch)(TObject*);
        void (TfrmMain::*Click)(TObject*);
        bool Upload;
    };
    const TCase Cases[] = {
        {"Download inside the whole upload", &TfrmMain::btnBUploadClick, &TfrmMain::btnModesDownloadClick, true},
        {"Upload inside the whole download", &TfrmMain::btnBDownloadClick, &TfrmMain::btnModesUploadClick, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        PutHeldItems(Model());
        PutWindowItems(*S, false);
        HomeSelectors();
        DelayPumping(4000);
        bool Clicked = false;
        AnsiString Told;
        S->OnWaitStep = [&] {
            if (Clicked || F->ShownMode() != 2) return;
            Clicked = true;
            Status()->SetCaption("");
            (F->*C.Click)(nullptr);
            Told = Status()->GetCaption();
        };
        (F->*C.Batch)(nullptr);
        S->OnWaitStep = nullptr;
        EXPECT_TRUE(Clicked);
        EXPECT_EQ(BatchRunningNote, Told);
        EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
        Dialogs.Asked.clear();
        const TDetectorModel& M = Model();
        if (!C.Upload) {
            ExpectWindowItemsAsHeld(*S, EveryItemTaken());
            ExpectDetectorHoldsItsOwn(M);
            continue;
        }
        ExpectWindowItems(*S, TItemsTaken{});
        for (int K = 0; K < LiveModeCount; ++K) {
            SCOPED_TRACE(LiveModeText(K));
            ExpectModeFields(ModeValuesBefore(K), ModeHeldBy(M, LiveModeSelector(K)));
            EXPECT_TRUE(ModePatternBefore(K) == ModePatternHeldBy(M, LiveModeSelector(K))) << "pattern";
        }
    }
}

namespace {

struct TSingleDownload {
    const char* What;
    // Held behind the reports a preferences upload is owed.
    bool Held;
    std::function<void(TfrmMain*)> Start;
    std::function<void(TItemsTaken&)> Takes;
    const char* Told;
};

const TSingleDownload SingleDownloads[] = {
    {"UniversalSettingsRunning", false, [](TfrmMain* F) { F->btnUniversalSettingsDownloadClick(nullptr); },
     [](TItemsTaken& T) { T.Universal = true; }, "Click not taken: a download is running"},
    {"PreferencesHeld", true, [](TfrmMain* F) { F->btnPreferencesDownloadClick(nullptr); },
     [](TItemsTaken& T) { T.Preferences = true; }, "Click not taken: a download is waiting"},
    // My Mode 2 shown and asked for: its reply lands there whatever is
    // chosen meanwhile.
    {"MyMode2Running", false,
     [](TfrmMain* F) {
         F->cbMode->SetItemIndex(2);
         F->cbModeDownload->SetItemIndex(2);
         F->btnModesDownloadClick(nullptr);
     },
     [](TItemsTaken& T) { T.Modes[2] = true; }, "Click not taken: a download is running"},
    {"Slot5Running", false, [](TfrmMain* F) { F->btnPDownloadClick(nullptr); },
     [](TItemsTaken& T) { T.Slots[5] = true; }, "Click not taken: a download is running"},
};

class TransferControlsDownloadTest : public TransferControlsTest,
                                     public ::testing::WithParamInterface<TSingleDownload> {};

} // namespace

// Every control used once while a single download runs or waits (a fresh
// download for each): the other downloads and "Print selected" are refused
// with the word in the status strip, sending nothing and changing no value,
// and the download is then read whole; an upload takes the link over and
// drops the download, which is told and leaves the item as it was while
// the detector takes what the window holds; the others leave the download
// whole.
TEST_P(TransferControlsDownloadTest, EachControlIsRefusedDropsTheDownloadToldOrLeavesItWhole) {
    const TSingleDownload& X = GetParam();
    for (const TControlRow& R : ControlRows()) {
        if (R.InDownload == TAnswer::NotTried) continue;
        SCOPED_TRACE(R.Name);
        PutHeldItems(Model());
        PutWindowItems(*S, false);
        HomeSelectors();
        // Once the refused word has gone and the detector owes nothing.
        DelayPumping(std::max<Cardinal>(OwedQuiet, 4000));
        S->Detector.HoldReplies(true);
        if (X.Held) F->btnPreferencesUploadClick(nullptr);
        X.Start(F);
        ASSERT_NE("", F->GetLink()->GetRunningCommand());
        ASSERT_EQ(X.Held, F->GetLink()->IsRequestHeld());
        Status()->SetCaption("");
        const std::size_t Requests = S->Detector.GetRequests().size();
        const AnsiString Was = LiveValues(F);
        R.Use(F);
        const AnsiString Told = Status()->GetCaption();
        switch (R.InDownload) {
        case TAnswer::Refused:
            EXPECT_EQ(X.Told, Told);
            EXPECT_NE("", Status()->GetHint());
            EXPECT_EQ(Requests, S->Detector.GetRequests().size()) << "nothing sent by the control";
            EXPECT_EQ(Was, LiveValues(F)) << "no value changed by the control";
            EXPECT_NE("", F->GetLink()->GetRunningCommand()) << "the download goes on";
            break;
        case TAnswer::Drops:
            EXPECT_EQ(DroppedNote, Told);
            EXPECT_EQ("", F->GetLink()->GetRunningCommand());
            break;
        default:
            EXPECT_NE("", F->GetLink()->GetRunningCommand()) << "the download goes on";
            break;
        }
        S->Detector.HoldReplies(false);
        S->Detector.ReleaseHeldReplies();
        ASSERT_TRUE(S->Answered());
        EXPECT_EQ(0, Opened) << "no pattern editor, no print form";
        std::vector<AnsiString> Boxes;
        for (const TDialogRequest& D : Dialogs.Asked)
            if (D.Kind == dkMessageBox) Boxes.push_back(D.Text);
        if (R.Tells) {
            ASSERT_EQ(1u, Boxes.size());
            EXPECT_NE(AnsiString::npos, Boxes[0].find(NoMailProgram)) << Boxes[0];
        } else {
            EXPECT_TRUE(Boxes.empty()) << Boxes.front();
        }
        Dialogs.Asked.clear();
        TItemsTaken Taken;
        if (R.InDownload != TAnswer::Drops) X.Takes(Taken);
        ExpectWindowItemsAsHeld(*S, Taken);
        if (R.InDownload != TAnswer::Drops) {
            // The detector keeps its modes and slots (the held download's
            // preferences upload wrote the window's preferences).
            const TDetectorModel& M = Model();
            for (int K = 0; K < LiveModeCount; ++K)
                ExpectModeFields(HeldModeValues(K), ModeHeldBy(M, LiveModeSelector(K)));
            for (Integer Slot = 1; Slot <= 8; ++Slot)
                EXPECT_TRUE(HeldSlotPattern(Slot) == SlotPatternHeldBy(M, PatternSlotSelector(Slot)))
                    << PatternSlotText(Slot);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Downloads, TransferControlsDownloadTest, ::testing::ValuesIn(SingleDownloads),
                         [](const ::testing::TestParamInfo<TSingleDownload>& Info) {
                             return std::string(Info.param.What);
                         });

namespace {

// The thirteen mode editors, each with the key that moves its value (the
// combo boxes' is chosen by where their value stands in the list).
struct TModeKey {
    const char* Editor;
    WORD Key;
    const char* Field;
};
const TModeKey ModeKeys[] = {
    {"tbVolumeGain", VK_RIGHT, LiveField::AudioVolumeGain},
    {"seVolumeGain", VK_UP, LiveField::AudioVolumeGain},
    {"tbAudioToneIDVariability", VK_RIGHT, LiveField::AudioToneIdVariability},
    {"seAudiTOneIDVariability", VK_UP, LiveField::AudioToneIdVariability},
    {"tbAudioToneIDLimits", VK_RIGHT, LiveField::AudioToneIdLimits},
    {"seAudioToneIDLimits", VK_UP, LiveField::AudioToneIdLimits},
    {"cbAudioResponse", 0, LiveField::AudioResponse},
    {"cbAudioNoOfTones", 0, LiveField::AudioNoOfTones},
    {"cbAudioToneIDSounds", VK_SPACE, LiveField::AudioToneIdSounds},
    {"cbRecoveryFast", VK_SPACE, LiveField::RecoveryFast},
    {"cbRecoveryDeep", VK_SPACE, LiveField::RecoveryDeep},
    {"cbGround", VK_SPACE, LiveField::Ground},
    {"cbTrashDensity", VK_SPACE, LiveField::TrashDensity},
};

class ModesTypingTest : public TMainFormSessionTest {
protected:
    void SetUp() override {
        TMainFormSessionTest::SetUp();
        F = S->Form;
        F->Show();
        F->TabButtonClick(F->JvTransparentButton2);
        PumpMessages();
    }
    // The shown mode's value of Row's field.
    AnsiString Value(const TModeKey& Row) {
        return Live(F->ShownMode())->FieldByName(Row.Field)->GetAsString();
    }
    // Gives Row's editor the keyboard focus and presses its key.
    void Type(const TModeKey& Row) {
        auto* Control = dynamic_cast<TWinControl*>(F->FindComponent(Row.Editor));
        ASSERT_NE(nullptr, Control) << Row.Editor;
        WORD Key = Row.Key;
        if (Key == 0) {
            auto* Combo = dynamic_cast<TcxDBComboBox*>(Control);
            ASSERT_NE(nullptr, Combo) << Row.Editor;
            const Integer At = Combo->GetComboBoxProperties()->GetItems()->IndexOf(Value(Row));
            Key = At + 1 < Combo->GetComboBoxProperties()->GetItems()->GetCount() ? VK_DOWN : VK_UP;
        }
        Control->SetFocus();
        PumpMessages();
        InjectKey(Key, true);
        InjectKey(Key, false);
        PumpMessages();
    }
    // Each editor typed into once: the values are those before, and each
    // key was told with Told.
    void TypeIntoEach(const char* Told) {
        for (const TModeKey& Row : ModeKeys) {
            SCOPED_TRACE(AnsiString(Row.Editor) + " of " + LiveModeText(F->ShownMode()));
            const AnsiString Was = Value(Row);
            F->lblTransferStatus->SetCaption("");
            Type(Row);
            EXPECT_EQ(Was, Value(Row)) << "the typed value was not taken";
            EXPECT_EQ(Told, F->lblTransferStatus->GetCaption());
            ++Typed;
        }
    }

    TfrmMain* F = nullptr;
    TScriptedDialogs Dialogs;
    int Typed = 0;
};

} // namespace

// A value typed into a mode's editors while the whole detector is being
// downloaded (into each of the five modes' records as the batch shows it),
// or while a download of the shown mode waits for its reply, is refused as
// a click is, with the word in the status strip: the value stays, the reply
// then fills the record with what the detector holds. Afterwards each key
// moves its value.
TEST_F(ModesTypingTest, AValueTypedIntoAModeWhileATransferRunsIsRefusedAndTold) {
    PutHeldItems(Model());
    PutWindowItems(*S, false);
    std::vector<Integer> Visited;
    S->OnWaitStep = [&] {
        const Integer Shown = F->ShownMode();
        if (!F->GetBatches()->IsRunning() || std::find(Visited.begin(), Visited.end(), Shown) != Visited.end())
            return;
        // Each mode once the batch shows it (My Mode 1 first).
        if (Visited.empty() && Shown == 0) return;
        Visited.push_back(Shown);
        TypeIntoEach(BatchRunningNote);
    };
    F->btnBDownloadClick(nullptr);
    S->OnWaitStep = nullptr;
    EXPECT_EQ((std::vector<Integer>{1, 2, 3, 4, 0}), Visited);
    EXPECT_EQ(5 * static_cast<int>(std::size(ModeKeys)), Typed);
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;
    ExpectWindowItemsAsHeld(*S, EveryItemTaken());

    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        SCOPED_TRACE(LiveModeText(Mode));
        PutWindowItems(*S, false);
        F->cbMode->SetItemIndex(Mode);
        F->cbModeDownload->SetItemIndex(Mode);
        DelayPumping(4000);
        S->Detector.HoldReplies(true);
        F->btnModesDownloadClick(nullptr);
        ASSERT_EQ("DownloadModes", F->GetLink()->GetRunningCommand());
        TypeIntoEach("Click not taken: a download is running");
        S->Detector.HoldReplies(false);
        S->Detector.ReleaseHeldReplies();
        ASSERT_TRUE(S->Answered());
        ExpectModeFields(HeldModeValues(Mode), ReadMode(Live(Mode), LiveModeNames()));
        EXPECT_TRUE(HeldModePattern(Mode) == Patterns().ModePattern(Mode));
    }
    EXPECT_TRUE(Dialogs.Asked.empty()) << Dialogs.Asked.front().Text;

    // Nothing runs: each key moves its value.
    DelayPumping(4000);
    for (const TModeKey& Row : ModeKeys) {
        SCOPED_TRACE(Row.Editor);
        const AnsiString Was = Value(Row);
        Type(Row);
        EXPECT_NE(Was, Value(Row));
        EXPECT_EQ("", F->lblTransferStatus->GetCaption());
    }
}
