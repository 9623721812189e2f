// The backup page end to end: its components against the design, the
// archive's buttons (Save As, Save, Load), the overview of the current
// record, the print selection, the avatar picture, deletion with
// renumbering, the whole-detector batches against the simulated detector and
// the ".duzuz" image through the page's buttons.
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "MainFormPagesSupport.h"
#include "MainFormSession.h"
#include "MainWindowTestSupport.h"
#include "PictureSamples.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/DeviceRecords.h"
#include "core/EventLog.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "platform/db/BlobField.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxLabel.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
#include "ui/grid/cxNavigatorControlButtons.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

class MainFormBackupTest : public TMainFormSessionTest {
protected:
    TfrmMain* F() { return S->Form; }
    TkbmMemTable* Bm() { return F()->GetTables()->tbBm; }
    AnsiString Caption(TControl* C) { return C->GetText(); }
    AnsiString ComboText(TcxComboBox* Box) {
        AnsiString Text;
        Box->GetDisplayText(Text);
        return Text;
    }
    // The names of the archive's records in their order, with their IDX.
    std::vector<std::pair<Integer, AnsiString>> Archive() {
        std::vector<std::pair<Integer, AnsiString>> Rows;
        TBookmark Here = Bm()->GetBookmark();
        Bm()->DisableControls();
        for (Bm()->First(); !Bm()->GetEof(); Bm()->Next())
            Rows.emplace_back(Bm()->FieldByName("IDX")->GetAsInteger(),
                              Bm()->FieldByName("NAME")->GetAsString());
        Bm()->GotoBookmark(Here);
        Bm()->FreeBookmark(Here);
        Bm()->EnableControls();
        return Rows;
    }
    void Focus(Integer Row) {
        F()->viewBackup->GetDataController()->ChangeFocusedRowIndex(Row);
        Pump();
    }
    void Pump() {
        for (int I = 0; I < 5; ++I)
            Application->ProcessMessages();
    }
    void ShowBackupPage() {
        F()->Show();
        F()->TabButtonClick(F()->JvTransparentButton5);
        Pump();
    }
    // Every value of the window's live state the backup carries.
    struct TWholeDetector {
        TPreferenceValues Preferences;
        TUniversalValues Universal;
        std::vector<TModeValues> Modes;
        std::vector<TPatternGrid> ModePatterns;
        std::vector<TPatternGrid> Slots; // 1, 3..8: a backup leaves the QuickMask slot
        bool operator==(const TWholeDetector&) const = default;
    };
    TWholeDetector Whole() {
        TWholeDetector W{ReadPreferences(Live(0), LivePreferenceNames),
                         ReadUniversal(Live(0), LiveUniversalNames),
                         {},
                         {},
                         {}};
        for (Integer K = 0; K < LiveModeCount; ++K) {
            W.Modes.push_back(ReadMode(Live(K), LiveModeNames()));
            W.ModePatterns.push_back(Patterns().ModePattern(K));
        }
        for (Integer Slot : {1, 3, 4, 5, 6, 7, 8})
            W.Slots.push_back(Patterns().Slot(Slot));
        return W;
    }
    // Distinct live values, all in range, for Seed 0 or 1.
    void SetWhole(int Seed) {
        EditAndPost(Live(0), [&] {
            AssignPreferences(Live(0), LivePreferenceNames,
                              TPreferenceValues{5 + Seed, Seed == 1, Seed == 0, Seed == 1, Seed == 0});
            AssignUniversal(Live(0), LiveUniversalNames,
                            TUniversalValues{Seed == 1, 3 + Seed, Seed == 0 ? -2 : 3, 8 + Seed, 40 + Seed,
                                             2 + Seed, 5 + Seed});
        });
        const char* Responses[] = {"Normal", "Long", "Smooth", "Pitch Hold"};
        const char* Tones[] = {"1", "2", "4", "Multi"};
        for (Integer K = 0; K < LiveModeCount; ++K) {
            const int V = K + 5 * Seed;
            EditAndPost(Live(K), [&] {
                AssignMode(Live(K), LiveModeNames(),
                           TModeValues{10 + V, AnsiString(Responses[V % 4]), AnsiString(Tones[(V + 1) % 4]),
                                       V % 2 == 0, 20 + V, 5 + V, V % 3 == 0, V % 2 == 1, V % 4 != 1,
                                       V >= 3});
            });
            Patterns().ModePattern(K) = StripedPattern(100 + V);
        }
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            if (Slot < 9) Patterns().Slot(Slot) = StripedPattern(200 + Slot + 20 * Seed);
    }

    TScriptedDialogs Dialogs;
    std::vector<TDialogRequest>& Asked = Dialogs.Asked;
    AnsiString& Answer = Dialogs.Answer;
    TCoreTempDir Dir;
};

TEST_F(MainFormBackupTest, TheComponentsOfThePage) {
    static constexpr const char* P = "tsBackup";
    static const TExpectedComponent Table[] = {
        {.Name = "btnBSaveAsNew", .Class = "TJvImgBtn", .Parent = P, .Caption = "Save As", .Page = P},
        {.Name = "btnBSave", .Class = "TJvImgBtn", .Parent = P, .Caption = "Save", .Page = P},
        {.Name = "btnBLoad", .Class = "TJvImgBtn", .Parent = P, .Caption = "Load", .Page = P},
        {.Name = "btnBDownload", .Class = "TJvImgBtn", .Parent = P, .Caption = "Download", .Page = P},
        {.Name = "btnBUpload", .Class = "TJvImgBtn", .Parent = P, .Caption = "Upload", .Page = P},
        {.Name = "btnBExport", .Class = "TJvImgBtn", .Parent = P, .Caption = "Export", .Page = P},
        {.Name = "btnBImport", .Class = "TJvImgBtn", .Parent = P, .Caption = "Import", .Page = P},
        {.Name = "gridBackup", .Class = "TcxGrid", .Parent = P, .Page = P},
        {.Name = "pnlOverview", .Class = "TPanel", .Parent = P, .Page = P},
        {.Name = "AdvOfficePager1", .Class = "TAdvOfficePager", .Parent = "pnlOverview", .Page = P},
        {.Name = "AdvOfficePager0", .Class = "TAdvOfficePage", .Parent = "AdvOfficePager1", .Page = P},
        {.Name = "edQUserName",
         .Class = "TcxDBTextEdit",
         .Parent = "AdvOfficePager0",
         .DataSource = "dsB",
         .DataField = "USERNAME",
         .Page = P},
        {.Name = "edQUserNick",
         .Class = "TcxDBTextEdit",
         .Parent = "AdvOfficePager0",
         .DataSource = "dsB",
         .DataField = "USERNICK",
         .Page = P},
        {.Name = "edQUserCountry",
         .Class = "TcxDBTextEdit",
         .Parent = "AdvOfficePager0",
         .DataSource = "dsB",
         .DataField = "USERCNTRY",
         .Page = P},
        {.Name = "cxDBImage1",
         .Class = "TcxDBImage",
         .Parent = "AdvOfficePager0",
         .DataSource = "dsB",
         .DataField = "USERAVATAR",
         .Page = P},
        {.Name = "gridPSmartFindB", .Class = "TStringGrid", .Parent = "AdvOfficePager2", .Page = P},
        {.Name = "lblQsens", .Class = "TcxLabel", .Parent = "AdvOfficePager3", .Page = P},
        {.Name = "pnlQsensmlvl", .Class = "TPanel", .Parent = "AdvOfficePager3", .Page = P},
        {.Name = "lblQsensmlvl",
         .Class = "TcxDBLabel",
         .Parent = "pnlQsensmlvl",
         .DataSource = "dsB",
         .DataField = "SMANLVL",
         .Page = P},
        {.Name = "lblQsensalvl", .Class = "TcxLabel", .Parent = "AdvOfficePager3", .Page = P},
        {.Name = "pnlQaudiotrlvl", .Class = "TPanel", .Parent = "AdvOfficePager4"},
        {.Name = "lblQaudiotrlvl",
         .Class = "TcxDBLabel",
         .Parent = "pnlQaudiotrlvl",
         .DataSource = "dsB",
         .DataField = "AUDIOTRLVL"},
        {.Name = "pnlQaudiovolim", .Class = "TPanel", .Parent = "AdvOfficePager4"},
        {.Name = "lblQaudiovolim",
         .Class = "TcxDBLabel",
         .Parent = "pnlQaudiovolim",
         .DataSource = "dsB",
         .DataField = "AUDIOVOLIM"},
        {.Name = "pnlQaudiotrpit", .Class = "TPanel", .Parent = "AdvOfficePager4"},
        {.Name = "lblQaudiotrpit",
         .Class = "TcxDBLabel",
         .Parent = "pnlQaudiotrpit",
         .DataSource = "dsB",
         .DataField = "AUDIOTRPIT"},
        {.Name = "pnlQavolgain", .Class = "TPanel", .Parent = "AdvOfficePager4"},
        {.Name = "lblQavolgain",
         .Class = "TcxDBLabel",
         .Parent = "pnlQavolgain",
         .DataSource = "dsB",
         .DataField = "AVOLGAIN"},
        {.Name = "pnlQaresponse", .Class = "TPanel", .Parent = "AdvOfficePager4"},
        {.Name = "lblQaresponse",
         .Class = "TcxDBLabel",
         .Parent = "pnlQaresponse",
         .DataSource = "dsB",
         .DataField = "ARESPONSE"},
        {.Name = "pnlQanooftone", .Class = "TPanel", .Parent = "AdvOfficePager4"},
        {.Name = "lblQanooftone",
         .Class = "TcxDBLabel",
         .Parent = "pnlQanooftone",
         .DataSource = "dsB",
         .DataField = "ANOOFTONE"},
        {.Name = "lblQsounds", .Class = "TcxLabel", .Parent = "AdvOfficePager4"},
        {.Name = "pnlQatoneidva", .Class = "TPanel", .Parent = "AdvOfficePager4"},
        {.Name = "lblQatoneidva",
         .Class = "TcxDBLabel",
         .Parent = "pnlQatoneidva",
         .DataSource = "dsB",
         .DataField = "ATONEIDVA"},
        {.Name = "pnlQatoneidli", .Class = "TPanel", .Parent = "AdvOfficePager4"},
        {.Name = "lblQatoneidli",
         .Class = "TcxDBLabel",
         .Parent = "pnlQatoneidli",
         .DataSource = "dsB",
         .DataField = "ATONEIDLI"},
        {.Name = "lblQRecoveryDeep", .Class = "TcxLabel", .Parent = "AdvOfficePager5"},
        {.Name = "lblQRecoveryFast", .Class = "TcxLabel", .Parent = "AdvOfficePager5"},
        {.Name = "lblQTrashDensity", .Class = "TcxLabel", .Parent = "AdvOfficePager5"},
        {.Name = "lblQGround", .Class = "TcxLabel", .Parent = "AdvOfficePager5"},
        {.Name = "pnlQncancel", .Class = "TPanel", .Parent = "AdvOfficePager5"},
        {.Name = "lblQncancel",
         .Class = "TcxDBLabel",
         .Parent = "pnlQncancel",
         .DataSource = "dsB",
         .DataField = "NCANCEL"},
        {.Name = "pnlQcontrast", .Class = "TPanel", .Parent = "AdvOfficePager6"},
        {.Name = "lblQcontrast",
         .Class = "TcxDBLabel",
         .Parent = "pnlQcontrast",
         .DataSource = "dsB",
         .DataField = "CONTRAST"},
        {.Name = "lblQPinpointMode", .Class = "TcxLabel", .Parent = "AdvOfficePager6"},
        {.Name = "lblQShowSensitivity", .Class = "TcxLabel", .Parent = "AdvOfficePager6"},
        {.Name = "lblQShowModeInfo", .Class = "TcxLabel", .Parent = "AdvOfficePager6"},
        {.Name = "lblQDisplayTimeout", .Class = "TcxLabel", .Parent = "AdvOfficePager6"},
        {.Name = "btnPrint",
         .Class = "TJvImgBtn",
         .Parent = "AdvOfficePager7",
         .Caption = "Print selected",
         .Page = P},
        {.Name = "gridBackupP", .Class = "TcxGrid", .Parent = "AdvOfficePager7", .Page = P},
    };
    ExpectComponents(F(), Table);

    // The pager's seven pages in tab order, blanks as designed; the first one
    // shows at start.
    const char* Captions[] = {"User    ", "Discrim. ", "Sensitiv.",   "Audio   ",
                              "Expert  ", "Prefer. ",  "Print       "};
    ASSERT_EQ(7, F()->AdvOfficePager1->GetPageCount());
    for (Integer I = 0; I < 7; ++I)
        EXPECT_EQ(AnsiString(Captions[I]), F()->AdvOfficePager1->GetPage(I)->GetCaption()) << I;
    EXPECT_EQ(F()->AdvOfficePager0, F()->AdvOfficePager1->GetPage(0));
    EXPECT_EQ(F()->AdvOfficePager0, F()->AdvOfficePager1->GetActivePage());
    EXPECT_EQ("Backup && Restore", F()->tsBackup->GetCaption());

    // The archive: Date, Name, Description, editable, deleted without asking.
    TcxGridDBTableView* V = F()->viewBackup;
    EXPECT_EQ(V, F()->FindComponent("viewBackup"));
    ASSERT_EQ(3, V->GetColumnCount());
    const char* Fields[] = {"DATE", "NAME", "DESCRIPT"};
    for (Integer I = 0; I < 3; ++I) {
        EXPECT_EQ(AnsiString(SavedCopyColumnCaptions[I]), V->GetColumn(I)->GetCaption());
        EXPECT_EQ(AnsiString(Fields[I]), V->GetColumn(I)->GetDataBinding()->GetFieldName());
    }
    EXPECT_EQ(F()->GetTables()->dsB, V->GetDataController()->GetDataSource());
    EXPECT_EQ("IDX", V->GetDataController()->GetKeyFieldNames());
    EXPECT_FALSE(V->GetOptionsData()->GetInserting());
    EXPECT_TRUE(V->GetOptionsData()->GetDeleting());
    EXPECT_FALSE(V->GetOptionsData()->GetDeletingConfirmation());
    EXPECT_TRUE(V->GetOptionsData()->GetEditing());
    EXPECT_FALSE(V->GetNavigatorButtons()->GetInsert()->GetVisible());

    // The print list: the print flag as an editable check box, then name and
    // description, which it does not edit.
    TcxGridDBTableView* P2 = F()->viewBackupP;
    EXPECT_EQ(P2, F()->FindComponent("viewBackupP"));
    ASSERT_EQ(3, P2->GetColumnCount());
    const char* PrintFields[] = {"PRINT", "NAME", "DESCRIPT"};
    const char* PrintCaptions[] = {nullptr, " Name", " Description"};
    for (Integer I = 0; I < 3; ++I) {
        EXPECT_EQ(AnsiString(PrintFields[I]), P2->GetColumn(I)->GetDataBinding()->GetFieldName());
        if (PrintCaptions[I] != nullptr) {
            EXPECT_EQ(AnsiString(PrintCaptions[I]), P2->GetColumn(I)->GetCaption());
        }
        EXPECT_EQ(I == 0, P2->GetColumn(I)->GetOptions()->GetEditing()) << I;
    }
    EXPECT_NE(nullptr, dynamic_cast<TcxCheckBoxProperties*>(P2->GetColumn(0)->GetProperties()));
    EXPECT_EQ(F()->GetTables()->dsB, P2->GetDataController()->GetDataSource());
    EXPECT_FALSE(P2->GetOptionsData()->GetInserting());
    EXPECT_FALSE(P2->GetOptionsData()->GetDeletingConfirmation());
    ASSERT_EQ(F()->pmBackupP, F()->gridBackupP->GetPopupMenu());
    TMenuItem* Items = F()->pmBackupP->GetItems();
    ASSERT_EQ(2, Items->GetCount());
    EXPECT_EQ("Select All", Items->GetItem(0)->GetCaption());
    EXPECT_EQ("Deselect All", Items->GetItem(1)->GetCaption());
    EXPECT_EQ(F()->SelectAll1, Items->GetItem(0));
    EXPECT_EQ(F()->DeselectAll1, Items->GetItem(1));

    // The avatar: stretched, JPEG, posted at once, with its hint shown.
    TcxImageProperties* Image = F()->cxDBImage1->GetImageProperties();
    EXPECT_TRUE(Image->GetStretch());
    EXPECT_EQ(AnsiString("TJPEGImage"), Image->GetGraphicClassName());
    EXPECT_TRUE(Image->ImmediatePost);
    EXPECT_TRUE(F()->cxDBImage1->GetShowHint());
    EXPECT_TRUE(static_cast<bool>(F()->cxDBImage1->GetOnDblClick()));

    // The SmartFind preview: 50 x 35 cells of 3 pixels.
    EXPECT_EQ(50, F()->gridPSmartFindB->GetColCount());
    EXPECT_EQ(35, F()->gridPSmartFindB->GetRowCount());
    EXPECT_EQ(Rect(147, 102, 150, 105), F()->gridPSmartFindB->CellRect(49, 34));

    // "Print selected" opens the print form (its tests run it).
    EXPECT_EQ(TNotifyEvent(F(), &TfrmMain::btnPrintClick), F()->btnPrint->GetOnClick());
    // Until the archive holds a record, Load and Save are off; the batches
    // are among the transfer buttons the connection enables.
    EXPECT_FALSE(F()->btnBLoad->GetEnabled());
    EXPECT_FALSE(F()->btnBSave->GetEnabled());
    EXPECT_TRUE(F()->btnBSaveAsNew->GetEnabled());
    const std::vector<TControl*> Downloads = F()->TransferButtons(true, false);
    const std::vector<TControl*> Uploads = F()->TransferButtons(false, true);
    EXPECT_NE(Downloads.end(), std::find(Downloads.begin(), Downloads.end(), F()->btnBDownload));
    EXPECT_NE(Uploads.end(), std::find(Uploads.begin(), Uploads.end(), F()->btnBUpload));
}

TEST_F(MainFormBackupTest, SaveAsOnAnEmptyArchiveThenSaveAndLoadFollowTheRecordCount) {
    ASSERT_EQ(0, Bm()->GetRecordCount());
    F()->btnBSaveAsNew->Click();
    EXPECT_EQ((std::vector<std::pair<Integer, AnsiString>>{{1, "My Backup #001"}}), Archive());
    EXPECT_EQ(Date(), Bm()->FieldByName("DATE")->GetAsDateTime());
    EXPECT_TRUE(F()->btnBLoad->GetEnabled());
    EXPECT_TRUE(F()->btnBSave->GetEnabled());
    // "Save" shares the handler: it rewrites the current record.
    F()->btnBSave->Click();
    EXPECT_EQ(1, Bm()->GetRecordCount());
    F()->btnBSaveAsNew->Click();
    EXPECT_EQ((std::vector<std::pair<Integer, AnsiString>>{{1, "My Backup #001"}, {2, "My Backup #002"}}),
              Archive());
    // Emptied through the list: both off again.
    while (!Bm()->IsEmpty())
        Bm()->Delete();
    EXPECT_FALSE(F()->btnBLoad->GetEnabled());
    EXPECT_FALSE(F()->btnBSave->GetEnabled());
    EXPECT_EQ(crDefault, Screen->GetCursor());
}

// Descriptions are text, kept as a memo (backups) or a blob (patterns): the
// lists show the text, or nothing while there is none, never the field's
// kind.
// Save and Load read and write every mode's table by name: the mode editors
// stay on the mode the user has on screen.
TEST_F(MainFormBackupTest, SaveAndLoadLeaveTheModeEditorsOnTheShownMode) {
    F()->cbMode->SetItemIndex(2);
    TDataSource* Shown = F()->GetTables()->dsT.at(2);
    ASSERT_EQ(Shown, F()->cbGround->GetDataBinding()->GetDataSource());
    for (Integer M = 0; M < 5; ++M) {
        TDataSet* T = F()->GetTables()->Live(M);
        T->Edit();
        T->FieldByName("_audio_volume_gain")->SetAsInteger(10 + M);
        T->Post();
    }
    F()->btnBSaveAsNew->Click();
    ASSERT_EQ(1, Bm()->GetRecordCount());
    EXPECT_EQ(10, Bm()->FieldByName("AVOLGAIN")->GetAsInteger());
    for (Integer M = 1; M < 5; ++M)
        EXPECT_EQ(10 + M, Bm()->FieldByName("AVOLGAIN" + IntToStr(M))->GetAsInteger()) << M;
    for (const char* Step : {"saved", "loaded"}) {
        SCOPED_TRACE(Step);
        EXPECT_EQ(Shown, F()->cbGround->GetDataBinding()->GetDataSource());
        EXPECT_EQ(Shown, F()->seVolumeGain->GetDataBinding()->GetDataSource());
        F()->btnBLoad->Click();
    }
    EXPECT_EQ(12, F()->GetTables()->Live(2)->FieldByName("_audio_volume_gain")->GetAsInteger());
}

TEST_F(MainFormBackupTest, TheListsShowDescriptionsAsText) {
    F()->btnBSaveAsNew->Click();
    F()->SelectPatternSlot(1);
    F()->btnPSaveAsNew->Click();
    TDataSet* Pm = F()->GetTables()->tbPm;
    const std::pair<TDataSet*, TcxGridDBTableView*> Lists[] = {
        {Bm(), F()->viewBackup}, {Pm, F()->PatternsCopies->GetView()}, {Pm, F()->PatternsACopies->GetView()}};
    auto Shown = [](TcxGridDBTableView* View) {
        for (Integer I = 0; I < View->GetColumnCount(); ++I)
            if (SameText(View->GetColumn(I)->GetDataBinding()->GetFieldName(), "DESCRIPT"))
                return View->GetDataController()->GetDisplayText(0, I);
        return AnsiString("no description column");
    };
    for (const auto& [Table, View] : Lists) {
        ASSERT_EQ(1, View->GetDataController()->GetRecordCount()) << View->GetName();
        EXPECT_EQ("", Shown(View)) << View->GetName();
    }
    for (const auto& [Table, View] : Lists) {
        EditAndPost(Table,
                    [Table = Table] { Table->FieldByName("DESCRIPT")->SetAsString("Coins by the oak"); });
        EXPECT_EQ("Coins by the oak", Shown(View)) << View->GetName();
    }
}

TEST_F(MainFormBackupTest, SaveThenLoadGivesBackEverythingButAChangedQuickMask) {
    SetWhole(0);
    Patterns().Slot(2) = StripedPattern(7);
    const TWholeDetector Saved = Whole();
    F()->btnBSaveAsNew->Click();
    F()->btnBSaveAsNew->Click(); // the second record is the current one
    // Save writes the live values over the current record.
    SetWhole(1);
    const TWholeDetector Other = Whole();
    ASSERT_NE(Saved, Other);
    F()->btnBSave->Click();
    Patterns().Slot(2) = StripedPattern(8);

    Focus(0);
    ASSERT_EQ(1, Bm()->FieldByName("IDX")->GetAsInteger());
    F()->btnBLoad->Click();
    EXPECT_EQ(Saved, Whole());
    EXPECT_EQ(StripedPattern(8), Patterns().Slot(2)) << "the QuickMask slot keeps its pattern";
    Focus(1);
    F()->btnBLoad->Click();
    EXPECT_EQ(Other, Whole());
    EXPECT_EQ(2, Bm()->GetRecordCount());
}

// Save and Load carry every value by its own field: each live value of a
// kind gets a value no other field of that kind has in the same round, and
// the on/off values are spread over five rounds so that any two of them
// differ in one of the rounds. A round trip would not see two fields
// swapped; reading both sides by name does.
TEST_F(MainFormBackupTest, SaveAndLoadPutEachValueInItsOwnField) {
    enum TKind { Number, OnOff, Response, Tones };
    struct TRow {
        Integer Table;
        AnsiString Live, Backup;
        TKind Kind;
        Integer Saved = 0, Loaded = 0; // the numbers written on each side
    };
    std::vector<TRow> Rows = {
        {0, "_contrast", "CONTRAST", Number, 1, 30},
        {0, "_sensitivity_manual_level", "SMANLVL", Number, 2, 29},
        {0, "_sensitivity_auto_level", "SAUTOLVL", Number, -3, 3},
        {0, "_audio_treshold_level", "AUDIOTRLVL", Number, 40, 50},
        {0, "_audio_volume_limit", "AUDIOVOLIM", Number, 4, 28},
        {0, "_audio_treshold_pitch", "AUDIOTRPIT", Number, 5, 27},
        {0, "_noise_cancel", "NCANCEL", Number, 6, 11},
        {0, "_sensitivity", "SENS", OnOff},
        {0, "_pinpoint_mode", "PPMODE", OnOff},
        {0, "_show_sensitivity", "SHOWSENS", OnOff},
        {0, "_show_mode_info", "SHOWMODINF", OnOff},
        {0, "_display_timeout", "DISPLTOUT", OnOff},
    };
    for (Integer K = 0; K < LiveModeCount; ++K) {
        const AnsiString Suffix = K == 0 ? AnsiString() : IntToStr(K);
        Rows.push_back({K, "_audio_volume_gain", "AVOLGAIN" + Suffix, Number, 7 + 3 * K, 26 - 3 * K});
        Rows.push_back(
            {K, "_audio_tone_id_variability", "ATONEIDVA" + Suffix, Number, 8 + 3 * K, 25 - 3 * K});
        Rows.push_back({K, "_audio_tone_id_limits", "ATONEIDLI" + Suffix, Number, 9 + 3 * K, 24 - 3 * K});
        Rows.push_back({K, "_audio_response", "ARESPONSE" + Suffix, Response});
        Rows.push_back({K, "_audio_no_of_tones", "ANOOFTONE" + Suffix, Tones});
        Rows.push_back({K, "_audio_tone_id_sounds", "ATONEIDSN" + Suffix, OnOff});
        Rows.push_back({K, "_recovery_fast", "RECFAST" + Suffix, OnOff});
        Rows.push_back({K, "_recovery_deep", "RECDEEP" + Suffix, OnOff});
        Rows.push_back({K, "_ground", "GROUND" + Suffix, OnOff});
        Rows.push_back({K, "_trash_density", "TRASHDENS" + Suffix, OnOff});
    }
    // The patterns: the live one (a mode's or a slot's) and its field.
    struct TPatternRow {
        const char* Backup;
        Integer Mode; // -1: a slot
        Integer Slot;
        bool Loaded;
    };
    const TPatternRow PatternRows[] = {
        {"PATTERNCM", 0, 0, true},   {"PATTERNMM1", 1, 0, true},  {"PATTERNMM2", 2, 0, true},
        {"PATTERNMM3", 3, 0, true},  {"PATTERNMM4", 4, 0, true},  {"PATTERNMY1", -1, 3, true},
        {"PATTERNMY2", -1, 4, true}, {"PATTERNMY3", -1, 5, true}, {"PATTERNMY4", -1, 6, true},
        {"PATTERNMY5", -1, 7, true}, {"PATTERNMY6", -1, 8, true}, {"PATTERNSF", -1, 1, true},
        {"PATTERNQM", -1, 2, false},
    };
    auto LivePattern = [&](const TPatternRow& P) -> TPatternGrid& {
        return P.Mode >= 0 ? Patterns().ModePattern(P.Mode) : Patterns().Slot(P.Slot);
    };

    // The value of row I in a round, as text; Load writes the other side's
    // values (numbers of their own, the choices turned one on).
    const char* Responses[] = {"Normal", "Long", "Smooth", "Pitch Hold"};
    const char* ToneCounts[] = {"1", "2", "4", "Multi"};
    constexpr int Rounds = 5;
    auto Value = [&](std::size_t I, int Round, bool Load) -> AnsiString {
        const TRow& R = Rows[I];
        // Each row's place among the rows of its kind.
        std::size_t Place = 0;
        for (std::size_t J = 0; J < I; ++J)
            Place += Rows[J].Kind == R.Kind;
        switch (R.Kind) {
        case Number:
            return IntToStr(Load ? R.Loaded : R.Saved);
        case OnOff:
            return (((Place + 1) >> Round) & 1) != (Load ? 1u : 0u) ? "True" : "False";
        case Response:
        case Tones: {
            const std::size_t Choice = ((Place >> (2 * (Round % 2))) + (Load ? 1 : 0)) % 4;
            return R.Kind == Response ? Responses[Choice] : ToneCounts[Choice];
        }
        }
        return "";
    };
    // The rounds are sound: no two rows of a kind hold the same values in
    // every round on either side (the two kinds of choice share no word).
    for (bool Load : {false, true})
        for (std::size_t I = 0; I < Rows.size(); ++I)
            for (std::size_t J = I + 1; J < Rows.size(); ++J) {
                if (Rows[I].Kind != Rows[J].Kind) continue;
                bool Differ = false;
                for (int Round = 0; Round < Rounds; ++Round)
                    Differ = Differ || Value(I, Round, Load) != Value(J, Round, Load);
                ASSERT_TRUE(Differ) << Rows[I].Backup << " and " << Rows[J].Backup;
            }
    // Read and written by kind: on/off as truth values, whatever words a
    // table shows for them.
    auto Put = [&](TField* Field, std::size_t I, int Round, bool Load) {
        const AnsiString V = Value(I, Round, Load);
        if (Rows[I].Kind == OnOff)
            Field->SetAsBoolean(V == "True");
        else if (Rows[I].Kind == Number)
            Field->SetAsInteger(StrToInt(V));
        else
            Field->SetAsString(V);
    };
    auto Got = [&](TField* Field, std::size_t I) -> AnsiString {
        if (Rows[I].Kind == OnOff) return Field->GetAsBoolean() ? "True" : "False";
        if (Rows[I].Kind == Number) return IntToStr(Field->GetAsInteger());
        return Field->GetAsString();
    };
    auto Pattern = [&](std::size_t Row, int Round, bool Load) {
        return StripedPattern(static_cast<int>(Row) + 20 * Round + (Load ? 200 : 0));
    };

    for (int Round = 0; Round < Rounds; ++Round) {
        SCOPED_TRACE("round " + std::to_string(Round));
        // Save As: the live values, set by their names, reach the record's
        // fields of their own names.
        for (Integer K = 0; K < LiveModeCount; ++K)
            EditAndPost(Live(K), [&] {
                for (std::size_t I = 0; I < Rows.size(); ++I)
                    if (Rows[I].Table == K) Put(Live(K)->FieldByName(Rows[I].Live), I, Round, false);
            });
        for (std::size_t P = 0; P < std::size(PatternRows); ++P)
            LivePattern(PatternRows[P]) = Pattern(P, Round, false);
        F()->btnBSaveAsNew->Click();
        for (std::size_t I = 0; I < Rows.size(); ++I)
            EXPECT_EQ(Value(I, Round, false), Got(Bm()->FieldByName(Rows[I].Backup), I)) << Rows[I].Backup;
        for (std::size_t P = 0; P < std::size(PatternRows); ++P)
            EXPECT_TRUE(Pattern(P, Round, false) ==
                        PatternFromText(Bm()->FieldByName(PatternRows[P].Backup)->GetAsString()))
                << PatternRows[P].Backup;

        // Load: the record's fields, set by their names, reach the live
        // values of their own names; the QuickMask slot keeps its pattern.
        EditAndPost(Bm(), [&] {
            for (std::size_t I = 0; I < Rows.size(); ++I)
                Put(Bm()->FieldByName(Rows[I].Backup), I, Round, true);
            for (std::size_t P = 0; P < std::size(PatternRows); ++P)
                Bm()->FieldByName(PatternRows[P].Backup)->SetAsString(PatternToText(Pattern(P, Round, true)));
        });
        F()->btnBLoad->Click();
        for (std::size_t I = 0; I < Rows.size(); ++I)
            EXPECT_EQ(Value(I, Round, true), Got(Live(Rows[I].Table)->FieldByName(Rows[I].Live), I))
                << Rows[I].Table << " " << Rows[I].Live;
        for (std::size_t P = 0; P < std::size(PatternRows); ++P)
            EXPECT_TRUE(Pattern(P, Round, PatternRows[P].Loaded) == LivePattern(PatternRows[P]))
                << PatternRows[P].Backup;
    }
}

TEST_F(MainFormBackupTest, TheOverviewShowsTheFocusedRecord) {
    struct TRecord {
        bool Flags;
        Integer AutoLevel;
        Integer Contrast;
    };
    // Two records with every flag opposite: the one saved with the flags off
    // first, then with them on.
    for (bool On : {false, true}) {
        EditAndPost(Live(0), [&] {
            for (const char* Field : {"_sensitivity", "_pinpoint_mode", "_show_sensitivity",
                                      "_show_mode_info", "_display_timeout", "_audio_tone_id_sounds",
                                      "_recovery_deep", "_recovery_fast", "_trash_density", "_ground"})
                Live(0)->FieldByName(Field)->SetAsBoolean(On);
            Live(0)->FieldByName("_sensitivity_auto_level")->SetAsInteger(On ? 2 : -3);
            Live(0)->FieldByName("_contrast")->SetAsInteger(On ? 21 : 4);
        });
        Patterns().Slot(1) = StripedPattern(On ? 31 : 30);
        F()->btnBSaveAsNew->Click();
    }
    struct TLabelCase {
        TcxLabel* TfrmMain::*Label;
        const char* On;
        const char* Off;
    };
    const TLabelCase Labels[] = {
        {&TfrmMain::lblQsens, "Manual", "Auto"},         {&TfrmMain::lblQsensalvl, "+2", "-3"},
        {&TfrmMain::lblQsounds, "Conduct", "Ferrous"},   {&TfrmMain::lblQRecoveryDeep, "ON", "OFF"},
        {&TfrmMain::lblQRecoveryFast, "ON", "OFF"},      {&TfrmMain::lblQTrashDensity, "Low", "High"},
        {&TfrmMain::lblQGround, "Neutral", "Difficult"}, {&TfrmMain::lblQPinpointMode, "Sizing", "Normal"},
        {&TfrmMain::lblQShowSensitivity, "ON", "OFF"},   {&TfrmMain::lblQShowModeInfo, "ON", "OFF"},
        {&TfrmMain::lblQDisplayTimeout, "ON", "OFF"},
    };
    auto* Contrast = static_cast<TcxDBLabel*>(F()->FindComponent("lblQcontrast"));
    ASSERT_NE(nullptr, Contrast);
    // After a post the overview shows the record just posted.
    for (const TLabelCase& L : Labels)
        EXPECT_EQ(AnsiString(L.On), Caption(F()->*L.Label)) << (F()->*L.Label)->GetName();
    EXPECT_EQ(StripedPattern(31), Patterns().BackupPreviewPattern);
    for (bool On : {false, true, false}) {
        SCOPED_TRACE(On);
        Focus(On ? 1 : 0);
        for (const TLabelCase& L : Labels)
            EXPECT_EQ(AnsiString(On ? L.On : L.Off), Caption(F()->*L.Label)) << (F()->*L.Label)->GetName();
        EXPECT_EQ(StripedPattern(On ? 31 : 30), Patterns().BackupPreviewPattern);
        EXPECT_EQ(AnsiString(On ? "21" : "4"), Caption(Contrast));
    }
}

// The overview's values: the eleven bound labels show the record's own
// numbers and texts in bold money green, each in a small grey panel, the labels the
// program words from the record in bold white; each value's text lies wholly
// inside its label.
TEST_F(MainFormBackupTest, TheOverviewsBoundValuesAreBoldMoneyGreen) {
    F()->btnBSaveAsNew->Click();
    ShowBackupPage();
    struct TValue {
        const char* Name;
        Integer Page; // of the overview pager
        bool Bound;
    };
    static constexpr TValue Values[] = {
        {"lblQsensmlvl", 2, true},      {"lblQaudiotrlvl", 3, true},    {"lblQaudiovolim", 3, true},
        {"lblQaudiotrpit", 3, true},    {"lblQavolgain", 3, true},      {"lblQaresponse", 3, true},
        {"lblQanooftone", 3, true},     {"lblQatoneidva", 3, true},     {"lblQatoneidli", 3, true},
        {"lblQncancel", 4, true},       {"lblQcontrast", 5, true},      {"lblQsens", 2, false},
        {"lblQRecoveryDeep", 4, false}, {"lblQPinpointMode", 5, false},
    };
    // Each bound label stands alone in a small grey panel of its own on an
    // overview page.
    Integer BoundLabels = 0;
    for (Integer I = 0; I < F()->GetComponentCount(); ++I) {
        auto* L = dynamic_cast<TcxDBLabel*>(F()->GetComponent(I));
        if (L == nullptr || L->GetParent() == nullptr) continue;
        TWinControl* Panel = L->GetParent();
        if (Panel->GetParent() == nullptr || Panel->GetParent()->GetParent() != F()->AdvOfficePager1) continue;
        ++BoundLabels;
        SCOPED_TRACE(L->GetName());
        EXPECT_EQ("pnlQ" + L->GetName().substr(4), Panel->GetName());
        ASSERT_NE(nullptr, dynamic_cast<TPanel*>(Panel));
        EXPECT_EQ(clGray, static_cast<TPanel*>(Panel)->GetColor());
        EXPECT_EQ(1, Panel->GetControlCount());
        EXPECT_GT(L->GetLeft(), 0);
        EXPECT_GT(L->GetTop(), 0);
        EXPECT_LT(L->GetLeft() + L->GetWidth(), Panel->GetClientWidth());
        EXPECT_LT(L->GetTop() + L->GetHeight(), Panel->GetClientHeight());
        EXPECT_LE(Panel->GetWidth(), L->GetWidth() + 8) << "small";
        EXPECT_LE(Panel->GetHeight(), L->GetHeight() + 8) << "small";
    }
    EXPECT_EQ(11, BoundLabels);
    for (const TValue& V : Values) {
        SCOPED_TRACE(V.Name);
        auto* L = dynamic_cast<TcxCustomLabel*>(F()->FindComponent(V.Name));
        ASSERT_NE(nullptr, L);
        EXPECT_EQ(V.Bound, dynamic_cast<TcxDBLabel*>(L) != nullptr);
        const TColor Colour = V.Bound ? clMoneyGreen : clWhite;
        EXPECT_EQ(Colour, L->GetStyle()->GetFont()->GetColor());
        EXPECT_TRUE(L->GetStyle()->GetFont()->GetStyle().Contains(fsBold));
        ASSERT_FALSE(L->GetText().empty());

        F()->AdvOfficePager1->SetActivePage(F()->AdvOfficePager1->GetPage(V.Page));
        Pump();
        F()->Update();
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        ASSERT_TRUE(ReadWindowPixels(F()->GetHandle(), Pixels, W, H));
        RECT R{};
        GetWindowRect(F()->GetHandle(), &R);
        const TPoint O = L->ClientToScreen(TPoint{0, 0});
        const int X0 = O.x - R.left, Y0 = O.y - R.top;
        ASSERT_TRUE(X0 >= 0 && Y0 >= 0 && X0 + L->GetWidth() <= W && Y0 + L->GetHeight() <= H);
        // On the grey page: text pixels of the label's colour (green ones
        // greener than they are red or blue, white ones lighter than the
        // green), none of the other colour, and none on the label's edges (a
        // text cut off would reach them).
        auto At = [&](int X, int Y) {
            return Pixels[static_cast<std::size_t>(Y0 + Y) * W + X0 + X] & 0xFFFFFF;
        };
        const std::uint32_t Page = At(0, 0);
        EXPECT_EQ(0x808080u, Page) << std::hex << Page;
        auto Green = [](std::uint32_t P) {
            const int R = P >> 16 & 0xFF, G = P >> 8 & 0xFF, B = P & 0xFF;
            return G > R + 8 && G > B + 8;
        };
        auto White = [](std::uint32_t P) {
            return (P >> 16 & 0xFF) > 0xE8 && (P >> 8 & 0xFF) > 0xE8 && (P & 0xFF) > 0xE8;
        };
        int Inked = 0, Wrong = 0, OnEdge = 0;
        for (int Y = 0; Y < L->GetHeight(); ++Y)
            for (int X = 0; X < L->GetWidth(); ++X) {
                const std::uint32_t P = At(X, Y);
                Inked += V.Bound ? Green(P) : White(P);
                Wrong += V.Bound ? White(P) : Green(P);
                if (P != Page && (X == 0 || Y == 0 || X == L->GetWidth() - 1 || Y == L->GetHeight() - 1))
                    ++OnEdge;
            }
        EXPECT_GT(Inked, 10);
        EXPECT_EQ(0, Wrong);
        EXPECT_EQ(0, OnEdge);
    }
}

// On the print list one click on a record's box marks it, also the click
// right after a toggle on another record's box, while the toggled record
// waits to be posted; quick clicks (the release queued before the press is
// taken) and slow ones alike: a click never only moves the current record.
TEST_F(MainFormBackupTest, EveryClickOnAPrintBoxTogglesItsRecord) {
    for (int I = 0; I < 3; ++I)
        F()->btnBSaveAsNew->Click();
    ShowBackupPage();
    F()->AdvOfficePager1->SetActivePage(F()->AdvOfficePager1->GetPage(6));
    Pump();
    TcxGridDBTableView* View = F()->viewBackupP;
    ASSERT_EQ(3, View->GetViewInfo()->GetRowsViewInfo()->GetCount());
    // Read only between the runs: moving through the table posts.
    auto Marks = [&] {
        Bm()->CheckBrowseMode();
        std::vector<bool> M;
        TBookmark Here = Bm()->GetBookmark();
        for (Bm()->First(); !Bm()->GetEof(); Bm()->Next())
            M.push_back(Bm()->FieldByName("PRINT")->GetAsBoolean());
        Bm()->GotoBookmark(Here);
        Bm()->FreeBookmark(Here);
        return M;
    };
    auto ClickBox = [&](int Row, bool Quick) {
        auto* Info =
            static_cast<TcxGridDataRowViewInfo*>(View->GetViewInfo()->GetRowsViewInfo()->GetItem(Row));
        const TRect Box = Info->GetCellViewInfo(0)->GetContentBounds();
        const TPoint P =
            View->GetSite()->ClientToScreen(TPoint{(Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2});
        InjectMouseMove(P.X, P.Y);
        Pump();
        InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
        if (!Quick) Pump();
        InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
        Pump();
    };
    struct TCase {
        UInt64 Pause; // between the clicks
        bool Quick;   // the release queued before the press is taken
    };
    for (TCase C : {TCase{100, false}, TCase{1000, false}, TCase{100, true}, TCase{1000, true}}) {
        SCOPED_TRACE(testing::Message() << C.Pause << (C.Quick ? " quick" : ""));
        for (const std::vector<int>& Rows :
             {std::vector<int>{0, 1}, std::vector<int>{2, 0, 1}, std::vector<int>{1}}) {
            std::vector<bool> Expected = Marks();
            for (int Row : Rows) {
                S->Clock.Advance(C.Pause);
                ClickBox(Row, C.Quick);
                Expected[static_cast<std::size_t>(Row)] = !Expected[static_cast<std::size_t>(Row)];
            }
            EXPECT_EQ(Rows.back() + 1, Bm()->FieldByName("IDX")->GetAsInteger())
                << "the last record clicked is current";
            EXPECT_EQ(Expected, Marks()) << "after " << Rows.size() << " clicks";
        }
    }
}

TEST_F(MainFormBackupTest, TheAutoLevelsText) {
    F()->btnBSaveAsNew->Click();
    const std::pair<Integer, const char*> Cases[] = {{3, "+3"},  {2, "+2"},  {1, "+1"}, {0, "A"},
                                                     {-3, "-3"}, {-2, "-2"}, {-1, "-1"}};
    for (auto [Level, Text] : Cases) {
        EditAndPost(Bm(), [&, Level = Level] { Bm()->FieldByName("SAUTOLVL")->SetAsInteger(Level); });
        EXPECT_EQ(AnsiString(Text), Caption(F()->lblQsensalvl)) << Level;
    }
}

TEST_F(MainFormBackupTest, SelectAllAndDeselectAllMarkEveryRecordAndGoToTheFirst) {
    for (int I = 0; I < 3; ++I)
        F()->btnBSaveAsNew->Click();
    int Posts = 0;
    const TDataSetNotifyEvent Before = Bm()->AfterPost;
    Bm()->AfterPost = TDataSetNotifyEvent([&](TDataSet*) { ++Posts; });
    auto Flags = [&] {
        std::vector<bool> Marks;
        TBookmark Here = Bm()->GetBookmark();
        for (Bm()->First(); !Bm()->GetEof(); Bm()->Next())
            Marks.push_back(Bm()->FieldByName("PRINT")->GetAsBoolean());
        Bm()->GotoBookmark(Here);
        Bm()->FreeBookmark(Here);
        return Marks;
    };
    struct TCase {
        TMenuItem* TfrmMain::*Item;
        bool Mark;
    };
    // Neither plays a sound, even with the sound switch on.
    F()->SetSoundOn(true);
    TSoundNames Sounds;
    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    for (const TCase& C : {TCase{&TfrmMain::SelectAll1, true}, TCase{&TfrmMain::DeselectAll1, false}}) {
        Focus(2);
        Posts = 0;
        (F()->*C.Item)->Click();
        EXPECT_EQ(std::vector<bool>(3, C.Mark), Flags());
        EXPECT_EQ(3, Posts);
        EXPECT_EQ(1, Bm()->FieldByName("IDX")->GetAsInteger()) << "the first record is current";
        EXPECT_EQ(0, F()->viewBackup->GetDataController()->GetFocusedRowIndex());
    }
    WaitForSoundIdle();
    EXPECT_TRUE(Sounds.Names(*Sink).empty());
    SetSoundSink(CreateSilentSoundSink());
    Bm()->AfterPost = Before;
}

TEST_F(MainFormBackupTest, TheAvatarLoadsAJpegThroughItsPictureDialog) {
    F()->btnBSaveAsNew->Click();
    // A small JPEG picture to choose.
    TBitmap Picture;
    Picture.SetSize(24, 16);
    Picture.GetCanvas()->GetBrush()->SetColor(clRed);
    Picture.GetCanvas()->FillRect(TRect{0, 0, 24, 16});
    TJPEGImage Jpeg;
    Jpeg.Assign(&Picture);
    Jpeg.SaveToFile(Dir / "me.jpg");

    // Cancelled: nothing changes.
    F()->cxDBImage1->GetOnDblClick()(F()->cxDBImage1);
    ASSERT_EQ(1u, Asked.size());
    EXPECT_EQ(dkOpenFile, Asked[0].Kind);
    EXPECT_NE(AnsiString::npos, Asked[0].Filter.find("jpg")) << Asked[0].Filter;
    EXPECT_TRUE(Bm()->FieldByName("USERAVATAR")->IsNull());

    Answer = Dir / "me.jpg";
    F()->cxDBImage1->GetOnDblClick()(F()->cxDBImage1);
    ASSERT_EQ(2u, Asked.size());
    // In the record's field at once; the record is posted as any edit is.
    Bm()->CheckBrowseMode();
    const AnsiString Stored = Bm()->FieldByName("USERAVATAR")->GetAsString();
    ASSERT_GE(Stored.size(), 4u);
    EXPECT_EQ(0xFF, static_cast<Byte>(Stored[0]));
    EXPECT_EQ(0xD8, static_cast<Byte>(Stored[1])) << "stored as a JPEG";
    EXPECT_EQ(24, F()->cxDBImage1->GetPicture()->GetWidth());
    EXPECT_EQ(16, F()->cxDBImage1->GetPicture()->GetHeight());
}

// The file as the program writes it.
void WritePicture(const AnsiString& FileName, const AnsiString& Bytes) {
    WriteFileBytes(FileName, std::vector<Byte>(Bytes.begin(), Bytes.end()));
}

// Whether the avatar shows the placeholder of a picture it cannot draw.
bool AvatarShowsPlaceholder(TcxDBImage* Avatar) {
    TcxImageViewInfo* V = Avatar->GetImageViewInfo();
    TRect P = IsPictureEmpty(Avatar->GetPicture()) ? V->ClientRect : V->GetPictureRect(), R;
    IntersectRect(&R, &P, &V->ClientRect);
    return picture_samples::ShowsPlaceholder(
        R, V->BackgroundColor, [Avatar](int X, int Y) { return GetWindowPixel(Avatar->GetHandle(), X, Y); });
}

// The avatar double-clicked on the shown backup page, a picture that cannot
// be drawn chosen: one box names the file and why, USERAVATAR keeps the
// picture it had, and the page paints on without a box.
TEST_F(MainFormBackupTest, AnAvatarThatCannotBeDrawnIsToldOnceByNameAndNotStored) {
    F()->btnBSaveAsNew->Click();
    ShowBackupPage();
    const AnsiString Good = picture_samples::SmallJpeg();
    WritePicture(Dir / "me.jpg", Good);
    Answer = Dir / "me.jpg";
    F()->cxDBImage1->GetOnDblClick()(F()->cxDBImage1);
    Bm()->CheckBrowseMode();
    ASSERT_EQ(Good, Bm()->FieldByName("USERAVATAR")->GetAsString());
    auto Boxes = [&] {
        std::vector<AnsiString> Texts;
        for (const TDialogRequest& R : Asked)
            if (R.Kind == dkMessageBox) Texts.push_back(R.Text);
        return Texts;
    };
    // A loop of boxes fails the test instead of running on.
    Dialogs.BeforeAnswer = [&] {
        if (Boxes().size() > 8) throw EUnansweredDialog("a box after every paint");
    };
    const struct {
        const char* What;
        const char* Name;
        AnsiString Bytes;
        AnsiString Reason; // after "The picture <file> "
    } Cases[] = {
        {"10,000 x 10,000", "big.jpg", picture_samples::TooLargeJpeg(),
         "(10,000 x 10,000 pixels) is larger than 8,192 x 8,192 pixels and cannot be drawn."},
        {"damaged", "damaged.jpg", picture_samples::DamagedJpeg(), "cannot be drawn: JPEG error #41."},
        {"cut", "cut.jpg", picture_samples::CutJpeg(), "cannot be drawn: JPEG error #"},
        {"no picture", "garbage.jpg", picture_samples::GarbageBytes(), "cannot be drawn: JPEG error #"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        WritePicture(Dir / C.Name, C.Bytes);
        Asked.clear();
        Answer = Dir / C.Name;
        F()->cxDBImage1->GetOnDblClick()(F()->cxDBImage1);
        for (int I = 0; I < 5; ++I) {
            F()->cxDBImage1->Invalidate();
            F()->Update();
            Pump();
        }
        const std::vector<AnsiString> Told = Boxes();
        ASSERT_EQ(1u, Told.size());
        const AnsiString Start = "The picture " + ShownFileName(Dir / C.Name) + " ";
        EXPECT_EQ(Start + C.Reason, Told[0].substr(0, Start.size() + C.Reason.size())) << Told[0];
        Bm()->CheckBrowseMode();
        EXPECT_EQ(Good, Bm()->FieldByName("USERAVATAR")->GetAsString()) << "the field keeps its picture";
        EXPECT_EQ(32, F()->cxDBImage1->GetPicture()->GetWidth());
        EXPECT_FALSE(AvatarShowsPlaceholder(F()->cxDBImage1));
    }
}

TEST_F(MainFormBackupTest, DeletingTheSecondOfThreeRenumbersAndKeepsTheFollowingRecord) {
    for (int I = 0; I < 3; ++I)
        F()->btnBSaveAsNew->Click();
    ShowBackupPage();
    TcxGridDBTableView* V = F()->viewBackup;
    Focus(1);
    ASSERT_EQ("My Backup #002", Bm()->FieldByName("NAME")->GetAsString());
    // Through the navigator's delete button: no question asked.
    V->GetNavigatorButtons()->GetDelete()->Click();
    Pump();
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ((std::vector<std::pair<Integer, AnsiString>>{{1, "My Backup #001"}, {2, "My Backup #003"}}),
              Archive());
    EXPECT_EQ("My Backup #003", Bm()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(1, V->GetDataController()->GetFocusedRowIndex());
}

TEST_F(MainFormBackupTest, TheDownloadButtonFillsEveryModeAndSlotAndShowsEachMode) {
    auto Selector = [](int Mode) { return Mode == 0 ? Byte(0x0A) : static_cast<Byte>(0x05 + Mode); };
    for (int K = 0; K < LiveModeCount; ++K) {
        const TModeValues V{11 + K, AnsiString("Long"), AnsiString("4"), K % 2 == 0, 12 + K,
                            13 + K, K % 2 == 1,         K >= 2,          K != 3,     K == 1};
        const TDetectorBytes Payload = ModePayload(Selector(K), V, StripedPattern(50 + K));
        for (std::size_t I = 12; I < Payload.size(); ++I)
            Model().SetModeByte(Selector(K), I, Payload[I]);
    }
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(60 + Slot)));
    Model().SetPreferencesByte(13, 17);
    // Which mode the two selectors show while the batch works on each.
    std::vector<std::pair<AnsiString, AnsiString>> Shown;
    S->OnWaitStep = [&] {
        const std::pair Now{ComboText(F()->cbMode), ComboText(F()->cbModeDownload)};
        if (Shown.empty() || Shown.back() != Now) Shown.push_back(Now);
    };
    F()->cbModeUpload->SetItemIndex(3);
    F()->btnBDownload->Click();
    S->OnWaitStep = nullptr;

    for (int K = 0; K < LiveModeCount; ++K) {
        SCOPED_TRACE(K);
        EXPECT_EQ(11 + K, Live(K)->FieldByName("_audio_volume_gain")->GetAsInteger());
        EXPECT_EQ(13 + K, Live(K)->FieldByName("_audio_tone_id_limits")->GetAsInteger());
        // My Mode k's pattern is slot 8 + k, downloaded again after the modes.
        EXPECT_EQ(StripedPattern(K == 0 ? 50 : 68 + K), Patterns().ModePattern(K));
    }
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(StripedPattern(60 + Slot), Patterns().Slot(Slot)) << Slot;
    EXPECT_EQ(17, Live(0)->FieldByName("_contrast")->GetAsInteger());
    const std::vector<std::pair<AnsiString, AnsiString>> Modes = {
        {"Current Mode", "Current Mode"}, {"My Mode 1", "My Mode 1"}, {"My Mode 2", "My Mode 2"},
        {"My Mode 3", "My Mode 3"},       {"My Mode 4", "My Mode 4"}, {"Current Mode", "Current Mode"}};
    EXPECT_EQ(Modes, Shown);
    EXPECT_EQ(0, F()->ShownMode());
    EXPECT_EQ("My Mode 3", ComboText(F()->cbModeUpload)) << "the other direction's selector stays";
    EXPECT_EQ(PatternSlotCount, Patterns().SelectedPatternSlot) << "the batch ends on the last slot";
    EXPECT_EQ(crDefault, Screen->GetCursor());
}

// The backup list's Date cell takes a date as it is typed, key by key: a
// real one is stored in the backup; one that is none (month 31, day 32,
// February 30, unfinished) is refused with the date editor's own words,
// the text staying to be mended and the backup keeping its date.
TEST_F(MainFormBackupTest, TheDateCellStoresADateAsTypedOrSaysItIsNone) {
    ShowBackupPage();
    F()->btnBSaveAsNew->Click();
    Pump();
    ASSERT_EQ(1, Bm()->GetRecordCount());
    std::vector<AnsiString> Told;
    const TDialogResponder Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        Told.push_back(R.Text);
        A = TDialogAnswer(IDOK);
        return true;
    });
    const auto Key = [this](WORD VirtKey) {
        InjectKey(VirtKey, true);
        InjectKey(VirtKey, false);
        Pump();
    };
    TcxGridTableController* C = F()->viewBackup->GetController();
    F()->BackupCopies->GetGrid()->SetFocus();
    Pump();
    const struct {
        const char* Typed;
        bool Taken;
        TDateTime Stored;
    } Cases[] = {{"31/31/2026", false, 0},
                 {"13/1/2026", false, 0},
                 {"1/32/2026", false, 0},
                 {"2/30/2026", false, 0},
                 {"2/3/", false, 0},
                 {"2/29/2024", true, EncodeDate(2024, 2, 29)},
                 {"12/31/2026", true, EncodeDate(2026, 12, 31)}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Typed);
        Told.clear();
        const TDateTime Before = Bm()->FieldByName("DATE")->GetAsDateTime();
        C->SetFocusedItem(F()->viewBackup->GetColumn(0));
        Key(VK_RETURN);
        ASSERT_TRUE(C->IsEditing() && C->GetEditingController()->GetEdit() != nullptr);
        for (const char Ch : std::string(K.Typed)) {
            const WORD Virt = Ch == '/' ? VK_DIVIDE : static_cast<WORD>(Ch);
            InjectKeyWithText(Virt, WideString(1, static_cast<char16_t>(Ch)));
            InjectKey(Virt, false);
        }
        Pump();
        AnsiString Shown;
        C->GetEditingController()->GetEdit()->GetDisplayText(Shown);
        EXPECT_EQ(AnsiString(K.Typed), Shown) << "the mask moved no digit";
        Key(VK_RETURN);
        if (!K.Taken) {
            ASSERT_EQ(1u, Told.size()) << "the user is told";
            EXPECT_EQ("Invalid Date.", Told[0]);
            EXPECT_TRUE(C->IsEditing()) << "the text stays to be mended";
            Key(VK_ESCAPE);
            Key(VK_ESCAPE);
            Bm()->CheckBrowseMode();
            EXPECT_EQ(Before, Bm()->FieldByName("DATE")->GetAsDateTime()) << "the backup keeps its date";
        } else {
            EXPECT_TRUE(Told.empty());
            EXPECT_FALSE(C->IsEditing());
            Bm()->CheckBrowseMode();
            EXPECT_EQ(K.Stored, Bm()->FieldByName("DATE")->GetAsDateTime());
        }
    }
    SetDialogResponder(Previous);
}

TEST_F(MainFormBackupTest, TheUploadButtonShowsEachModeInTheUploadSelector) {
    std::vector<AnsiString> Uploads;
    S->OnWaitStep = [&] {
        const AnsiString Now = ComboText(F()->cbModeUpload);
        if (Uploads.empty() || Uploads.back() != Now) Uploads.push_back(Now);
    };
    F()->cbModeDownload->SetItemIndex(7);
    F()->btnBUpload->Click();
    S->OnWaitStep = nullptr;
    EXPECT_EQ((std::vector<AnsiString>{"Current Mode", "My Mode 1", "My Mode 2", "My Mode 3", "My Mode 4",
                                       "Current Mode"}),
              Uploads);
    EXPECT_EQ("Factory Beach", ComboText(F()->cbModeDownload));
    EXPECT_EQ(0, F()->ShownMode());
}

// The user's close during the whole download stops it where it is (what
// was read is told) and closes the window once the download has ended.
TEST_F(MainFormBackupTest, ClosingDuringTheDownloadClosesAfterIt) {
    int Closes = 0, ClosesInside = 0;
    F()->OnClose = TCloseEvent([&](TObject*, TCloseAction&) { ++Closes; });
    bool CloseAsked = false;
    S->OnWaitStep = [&] {
        ClosesInside += Closes;
        if (CloseAsked) return;
        CloseAsked = true;
        F()->Close();
    };
    TScriptedDialogs Dialogs;
    F()->btnBDownload->Click();
    S->OnWaitStep = nullptr;
    EXPECT_EQ(0, ClosesInside);
    EXPECT_EQ(1, Closes);
    EXPECT_EQ(1u, S->Detector.GetRequests().size()) << "the batch stopped at the close";
    ASSERT_EQ(1u, Dialogs.Asked.size());
    EXPECT_NE(AnsiString::npos,
              Dialogs.Asked[0].Text.find("Keldro was asked to close during the download: it was only partly read."))
        << Dialogs.Asked[0].Text;
}

TEST_F(MainFormBackupTest, ExportAndImportTheWholeDetectorThroughTheButtons) {
    ShowBackupPage();
    SetWhole(0);
    const TWholeDetector Exported = Whole();
    Patterns().Slot(2) = StripedPattern(9);
    S->Form->SetSoundOn(true);
    TSoundNames Sounds;
    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    // The player holds one sound waiting: a "done" asked for before the
    // player took the click would take the click's place. The dialog, which
    // comes between them, waits until the click has been played.
    Dialogs.BeforeAnswer = [] { WaitForSoundIdle(); };

    // Cancelled: no file, only the click.
    F()->btnBExport->Click();
    WaitForSoundIdle();
    EXPECT_EQ((std::vector<AnsiString>{"click"}), Sounds.Names(*Sink));
    Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    ASSERT_EQ(1u, Asked.size());
    EXPECT_EQ(dkSaveFile, Asked[0].Kind);
    EXPECT_EQ("duzuz", Asked[0].DefaultExt);
    EXPECT_EQ("E-Trac backup  files (*.duzuz)|*.duzuz", Asked[0].Filter);
    Answer = Dir / "all.duzuz";
    F()->btnBExport->Click();
    ASSERT_TRUE(FileExists(Dir / "all.duzuz"));
    EXPECT_EQ(3372u, ReadFileBytes(Dir / "all.duzuz").size());
    WaitForSoundIdle();
    EXPECT_EQ((std::vector<AnsiString>{"click", "done"}), Sounds.Names(*Sink));
    SetSoundSink(CreateSilentSoundSink());
    Dialogs.BeforeAnswer = nullptr;

    SetWhole(1);
    Patterns().Slot(2) = StripedPattern(10);
    F()->cbMode->SetItemIndex(2);
    F()->cbModePropertiesChange(F()->cbMode);
    ASSERT_NE(Exported, Whole());
    F()->btnBImport->Click();
    EXPECT_EQ(dkOpenFile, Asked.back().Kind);
    // The whole window changes together: live values, patterns, the pages'
    // editors and captions.
    TWholeDetector Expected = Exported;
    Expected.ModePatterns[0] = Exported.Slots[0]; // the Current Mode takes the SmartFind pattern
    EXPECT_EQ(Expected, Whole());
    EXPECT_EQ(StripedPattern(9), Patterns().Slot(2));
    EXPECT_EQ(*Exported.Preferences.Contrast, F()->tbContrast->GetPosition());
    EXPECT_EQ(*Exported.Universal.ManualLevel, F()->tbSensitivityManualLevel->GetPosition());
    EXPECT_EQ(*Exported.Modes[2].VolumeGain, F()->tbVolumeGain->GetPosition());
    EXPECT_EQ(AnsiString(*Exported.Modes[2].RecoveryDeep ? "   ON   " : "   OFF   "),
              static_cast<TcxCheckBoxProperties*>(F()->cbRecoveryDeep->GetProperties())->GetCaption());
    for (Integer K = 0; K < LiveModeCount; ++K)
        EXPECT_EQ(PatternToText(Expected.ModePatterns[static_cast<std::size_t>(K)]),
                  Live(K)->FieldByName("_pattern")->GetAsString())
            << K;
    EXPECT_EQ(crDefault, Screen->GetCursor());
    EXPECT_EQ(0, Bm()->GetRecordCount()) << "the archive is not touched";
}

// A stored value the live tables cannot hold stops the whole Load before it
// changes anything: no half-loaded detector, no table left in edit state, no
// "done".
TEST_F(MainFormBackupTest, ABackupWithAValueOutOfRangeLoadsNothing) {
    SetWhole(0);
    F()->btnBSaveAsNew->Click();
    SetWhole(1);
    const TWholeDetector Before = Whole();
    struct TCase {
        const char* Field;
        Integer Value;
    };
    // The first lies in the preferences, the last behind four modes loaded
    // before it.
    for (const TCase& C :
         {TCase{"CONTRAST", 0}, TCase{"SMANLVL", 99}, TCase{"AVOLGAIN3", 0}, TCase{"ATONEIDLI4", 31}}) {
        SCOPED_TRACE(C.Field);
        Focus(0);
        // As a record written by another program would hold it: the field
        // takes the value only with its own range lifted.
        auto* Field = dynamic_cast<TIntegerField*>(Bm()->FieldByName(C.Field));
        ASSERT_NE(nullptr, Field);
        const Integer Min = Field->GetMinValue(), Max = Field->GetMaxValue();
        Field->SetMinValue(0);
        Field->SetMaxValue(0);
        EditAndPost(Bm(), [&] { Field->SetAsInteger(C.Value); });
        Field->SetMinValue(Min);
        Field->SetMaxValue(Max);
        F()->SetSoundOn(true);
        TSoundNames Sounds;
        auto Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        EXPECT_THROW(F()->btnBLoadClick(F()->btnBLoad), ERangeError);
        WaitForSoundIdle();
        EXPECT_EQ((std::vector<AnsiString>{"click"}), Sounds.Names(*Sink));
        SetSoundSink(CreateSilentSoundSink());
        EXPECT_EQ(Before, Whole());
        for (Integer K = 0; K < LiveModeCount; ++K)
            EXPECT_EQ(dsBrowse, Live(K)->GetState()) << K;
        EXPECT_EQ(crDefault, Screen->GetCursor());
        // Mended in the record, it loads.
        SetWhole(0);
        const TWholeDetector Saved = Whole();
        F()->btnBSave->Click();
        SetWhole(1);
        F()->btnBLoad->Click();
        EXPECT_EQ(Saved, Whole());
        SetWhole(1);
    }
}

// Save, Save As, Load, the batches and Import show the hourglass while they
// work and the default cursor afterwards.
TEST_F(MainFormBackupTest, TheLongOperationsShowTheHourglassWhileTheyRun) {
    F()->btnBSaveAsNew->Click();
    Answer = Dir / "cursor.duzuz";
    F()->btnBExport->Click();
    ASSERT_TRUE(FileExists(Dir / "cursor.duzuz"));
    std::vector<TCursor> Seen;
    auto Look = [&](TDataSet*) { Seen.push_back(Screen->GetCursor()); };
    const TDataSetNotifyEvent BmAfter = Bm()->AfterPost, LiveAfter = Live(0)->AfterPost;
    Bm()->AfterPost = TDataSetNotifyEvent(Look);
    Live(0)->AfterPost = TDataSetNotifyEvent(Look);
    S->OnWaitStep = [&] { Seen.push_back(Screen->GetCursor()); };
    const std::pair<const char*, TJvImgBtn * TfrmMain::*> Buttons[] = {
        {"Save As", &TfrmMain::btnBSaveAsNew}, {"Save", &TfrmMain::btnBSave},
        {"Load", &TfrmMain::btnBLoad},         {"Import", &TfrmMain::btnBImport},
        {"Download", &TfrmMain::btnBDownload}, {"Upload", &TfrmMain::btnBUpload}};
    for (const auto& [What, Button] : Buttons) {
        SCOPED_TRACE(What);
        Seen.clear();
        (F()->*Button)->GetOnClick()(F()->*Button);
        ASSERT_FALSE(Seen.empty());
        EXPECT_EQ(std::vector<TCursor>(Seen.size(), crHourGlass), Seen);
        EXPECT_EQ(crDefault, Screen->GetCursor());
    }
    S->OnWaitStep = nullptr;
    Bm()->AfterPost = BmAfter;
    Live(0)->AfterPost = LiveAfter;
}

// Import through its button: cancelled it only clicks; a file that is no
// detector image is refused without "done" and changes nothing; a good one
// ends with "done".
TEST_F(MainFormBackupTest, ImportCancelledRefusedAndDone) {
    SetWhole(0);
    Answer = Dir / "good.duzuz";
    F()->btnBExport->Click();
    std::vector<Byte> Bad = ReadFileBytes(Dir / "good.duzuz");
    Bad.resize(100);
    WriteFileBytes(Dir / "bad.duzuz", Bad);
    SetWhole(1);
    const TWholeDetector Before = Whole();
    F()->SetSoundOn(true);
    struct TCase {
        const char* File;
        bool Throws;
        std::vector<AnsiString> Sounds;
        bool Changes;
    };
    const TCase Cases[] = {{"", false, {"click"}, false},
                           {"bad.duzuz", true, {"click"}, false},
                           {"good.duzuz", false, {"click", "done"}, true}};
    TSoundNames Sounds;
    // The click is played before the dialog is answered: a "done" asked for
    // before the player took it would take its place.
    Dialogs.BeforeAnswer = [] { WaitForSoundIdle(); };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        Answer = *C.File != 0 ? Dir / C.File : AnsiString();
        auto Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        const std::size_t Asks = Asked.size();
        if (C.Throws)
            EXPECT_THROW(F()->btnBImportClick(F()->btnBImport), EInOutError);
        else
            EXPECT_NO_THROW(F()->btnBImportClick(F()->btnBImport));
        WaitForSoundIdle();
        EXPECT_EQ(C.Sounds, Sounds.Names(*Sink));
        ASSERT_EQ(Asks + 1, Asked.size());
        EXPECT_EQ(dkOpenFile, Asked.back().Kind);
        EXPECT_EQ("duzuz", Asked.back().DefaultExt);
        EXPECT_EQ("", Asked.back().Value) << "the name is cleared first";
        EXPECT_EQ(C.Changes, Before != Whole());
        EXPECT_EQ(crDefault, Screen->GetCursor());
        for (Integer K = 0; K < LiveModeCount; ++K)
            EXPECT_EQ(dsBrowse, Live(K)->GetState()) << K;
    }
    Dialogs.BeforeAnswer = nullptr;
    SetSoundSink(CreateSilentSoundSink());
}

TEST_F(MainFormBackupTest, ThePagerTabsClickWhenTheSoundIsOn) {
    TSoundNames Sounds;
    for (bool On : {true, false}) {
        F()->SetSoundOn(On);
        auto Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        ASSERT_TRUE(static_cast<bool>(F()->AdvOfficePager1->OnTabClick));
        F()->AdvOfficePager1->OnTabClick(F()->AdvOfficePager1, 3);
        WaitForSoundIdle();
        EXPECT_EQ(On ? std::vector<AnsiString>{"click"} : std::vector<AnsiString>{}, Sounds.Names(*Sink));
    }
    SetSoundSink(CreateSilentSoundSink());
}

// Both lists take part in the focused-cell highlight through the window's
// own handlers: entering marks the view, the focused cell is drawn bold on
// the highlight's colour, leaving unmarks it.
TEST_F(MainFormBackupTest, BothListsHighlightTheirFocusedCell) {
    for (int I = 0; I < 3; ++I)
        F()->btnBSaveAsNew->Click();
    ShowBackupPage();
    struct TList {
        TcxGrid* TfrmMain::*Grid;
        TcxGridDBTableView* TfrmMain::*View;
        Integer Page;
    };
    for (const TList& L : {TList{&TfrmMain::gridBackup, &TfrmMain::viewBackup, 0},
                           TList{&TfrmMain::gridBackupP, &TfrmMain::viewBackupP, 6}}) {
        TcxGrid* Grid = F()->*L.Grid;
        TcxGridDBTableView* View = F()->*L.View;
        SCOPED_TRACE(View->GetName());
        F()->AdvOfficePager1->SetActivePageIndex(L.Page);
        Pump();
        ASSERT_TRUE(static_cast<bool>(Grid->GetOnEnter()));
        ASSERT_TRUE(static_cast<bool>(View->OnFocusedItemChanged));
        EXPECT_EQ(0, View->GetTag());
        Grid->SetFocus();
        Pump();
        EXPECT_EQ(1, View->GetTag());
        View->GetController()->SetFocusedItem(View->GetColumn(1));
        View->GetDataController()->ChangeFocusedRowIndex(2);
        Pump();
        TFocusedCellHighlight* H =
            L.Page == 0 ? static_cast<TFocusedCellHighlight*>(F()->BackupCopies) : F()->BackupPrintHighlight;
        EXPECT_EQ(1, H->GetFocusedColumnIndex());
        EXPECT_EQ(2, H->GetFocusedRowIndex());
        F()->btnBSaveAsNew->SetFocus();
        Pump();
        EXPECT_EQ(0, View->GetTag());
    }
}

// Nothing clipped or overlapping on the page and on every overview page, at
// the smallest window and at the design size.
TEST_F(MainFormBackupTest, TheLayoutFitsAtTheSmallestAndTheDesignSize) {
    F()->btnBSaveAsNew->Click();
    ShowBackupPage();
    for (auto [W, H] : {std::pair{784, 616}, std::pair{800, 600}, std::pair{1100, 800}}) {
        F()->SetClientWidth(W);
        F()->SetClientHeight(H);
        Pump();
        for (Integer I = 0; I < F()->AdvOfficePager1->GetPageCount(); ++I) {
            F()->AdvOfficePager1->SetActivePageIndex(I);
            Pump();
            SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H) + " page " + std::to_string(I));
            for (const std::string& Fault : LayoutFaults(F()))
                ADD_FAILURE() << Fault;
            F()->pcMain->SetActivePage(F()->tsBackup);
            // The print list fills its page but for the button's column.
            if (I == 6) {
                TAdvOfficePage* Page = F()->AdvOfficePager1->GetPage(6);
                EXPECT_EQ(Page->GetClientWidth() - 8,
                          F()->gridBackupP->GetLeft() + F()->gridBackupP->GetWidth());
                EXPECT_EQ(Page->GetClientHeight() - 8,
                          F()->gridBackupP->GetTop() + F()->gridBackupP->GetHeight());
            }
        }
    }
}

// Both whole-detector batches keep the modes page on the mode they work on:
// while a mode is shown in the mode box its editors show that mode's table,
// and afterwards the Current Mode's, with the last pattern slot selected,
// whatever mode and slot the user had before.
TEST_F(MainFormBackupTest, TheBatchesBindTheModeEditorsToEachShownModeAndEndOnTheLastSlot) {
    const std::pair<const char*, TJvImgBtn * TfrmMain::*> Batches[] = {{"Download", &TfrmMain::btnBDownload},
                                                                       {"Upload", &TfrmMain::btnBUpload}};
    for (const auto& [What, Button] : Batches) {
        SCOPED_TRACE(What);
        F()->cbMode->SetItemIndex(2);
        F()->cbModePropertiesChange(F()->cbMode);
        F()->SelectPatternSlot(3);
        ASSERT_EQ(F()->GetTables()->dsT.at(2), F()->cbGround->GetDataBinding()->GetDataSource());
        std::vector<Integer> Shown;
        int Steps = 0, Unbound = 0;
        // The mode in the box, in the order of the live tables.
        S->OnWaitStep = [&] {
            ++Steps;
            const Integer Mode = F()->cbMode->GetItemIndex();
            ASSERT_TRUE(Mode >= 0 && Mode < LiveModeCount) << Mode;
            if (Shown.empty() || Shown.back() != Mode) Shown.push_back(Mode);
            TDataSource* Wanted = F()->GetTables()->dsT.at(static_cast<std::size_t>(Mode));
            Unbound += F()->cbGround->GetDataBinding()->GetDataSource() != Wanted;
            Unbound += F()->seVolumeGain->GetDataBinding()->GetDataSource() != Wanted;
        };
        (F()->*Button)->Click();
        S->OnWaitStep = nullptr;
        ASSERT_GT(Steps, 0);
        // The upload shows the Current Mode first, the download its
        // preferences and settings under the mode that was shown.
        EXPECT_EQ((std::vector<Integer>{Button == &TfrmMain::btnBUpload ? 0 : 2, 1, 2, 3, 4, 0}), Shown);
        EXPECT_EQ(0, Unbound) << "waits in which the mode editors showed another mode than the box";
        EXPECT_EQ(0, F()->ShownMode());
        EXPECT_EQ(F()->GetTables()->dsT.at(0), F()->cbGround->GetDataBinding()->GetDataSource());
        EXPECT_EQ(F()->GetTables()->dsT.at(0), F()->seVolumeGain->GetDataBinding()->GetDataSource());
        EXPECT_EQ(PatternSlotCount, Patterns().SelectedPatternSlot);
    }
}

// "Save" writes the live values over the current record and dates it today;
// the record keeps its name, its place and the user's words.
TEST_F(MainFormBackupTest, SaveDatesTheCurrentRecordTodayAndKeepsItsName) {
    F()->btnBSaveAsNew->Click();
    F()->btnBSaveAsNew->Click();
    Focus(0);
    EditAndPost(Bm(), [&] {
        Bm()->FieldByName("DATE")->SetAsDateTime(EncodeDate(2001, 2, 3));
        Bm()->FieldByName("NAME")->SetAsString("Beach");
        Bm()->FieldByName("DESCRIPT")->SetAsString("Dry sand");
        Bm()->FieldByName("CONTRAST")->SetAsInteger(3);
    });
    EditAndPost(Live(0), [&] { Live(0)->FieldByName("_contrast")->SetAsInteger(12); });
    F()->btnBSave->Click();
    EXPECT_EQ((std::vector<std::pair<Integer, AnsiString>>{{1, "Beach"}, {2, "My Backup #002"}}), Archive());
    EXPECT_EQ(1, Bm()->FieldByName("IDX")->GetAsInteger()) << "the same record is current";
    EXPECT_EQ(Date(), Bm()->FieldByName("DATE")->GetAsDateTime());
    EXPECT_EQ("Dry sand", Bm()->FieldByName("DESCRIPT")->GetAsString());
    EXPECT_EQ(12, Bm()->FieldByName("CONTRAST")->GetAsInteger());
}

// The auto level's label knows seven values; a record holding another (one
// written by another program) or none leaves the text as it was, whether the
// record is posted or focused.
TEST_F(MainFormBackupTest, AnAutoLevelWithoutItsTextLeavesTheLabel) {
    F()->btnBSaveAsNew->Click();
    F()->btnBSaveAsNew->Click();
    auto* Field = dynamic_cast<TIntegerField*>(Bm()->FieldByName("SAUTOLVL"));
    ASSERT_NE(nullptr, Field);
    const Integer Min = Field->GetMinValue(), Max = Field->GetMaxValue();
    struct TCase {
        Integer Level; // INT_MIN: no value
        Integer Shown; // the level shown before, with its text
        const char* Before;
    };
    const TCase Cases[] = {{4, 2, "+2"}, {-4, -1, "-1"}, {100, 0, "A"}, {INT_MIN, 3, "+3"}};
    auto SetLevel = [&](Integer Level) {
        Field->SetMinValue(0);
        Field->SetMaxValue(0);
        EditAndPost(Bm(), [&] {
            if (Level == INT_MIN)
                Field->Clear();
            else
                Field->SetAsInteger(Level);
        });
        Field->SetMinValue(Min);
        Field->SetMaxValue(Max);
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Level);
        // Posted: the second record, showing a level with a text, takes the
        // odd one.
        Focus(1);
        SetLevel(C.Shown);
        ASSERT_EQ(AnsiString(C.Before), Caption(F()->lblQsensalvl));
        SetLevel(C.Level);
        EXPECT_EQ(AnsiString(C.Before), Caption(F()->lblQsensalvl)) << "posted";
        // Focused: from the first record, showing a level with a text.
        Focus(0);
        SetLevel(C.Shown);
        ASSERT_EQ(AnsiString(C.Before), Caption(F()->lblQsensalvl));
        Focus(1);
        ASSERT_EQ(1, F()->viewBackup->GetDataController()->GetFocusedRowIndex());
        EXPECT_EQ(AnsiString(C.Before), Caption(F()->lblQsensalvl)) << "focused";
    }
}

// The overview shows the focused record after the operations that post
// other records on the way: the renumbering after a deletion (which posts
// every record, the last one last) and "Select All" and "Deselect All"
// (which end on the first record).
TEST_F(MainFormBackupTest, AfterPostingManyRecordsTheOverviewShowsTheFocusedOne) {
    // Four records, the manual sensitivity and the SmartFind pattern
    // changing from one to the next.
    for (int I = 0; I < 4; ++I) {
        EditAndPost(Live(0), [&] { Live(0)->FieldByName("_sensitivity")->SetAsBoolean(I % 2 == 1); });
        Patterns().Slot(1) = StripedPattern(30 + I);
        F()->btnBSaveAsNew->Click();
    }
    ShowBackupPage();
    auto ShowsName = [&](const char* Name) {
        EXPECT_EQ(AnsiString(Name), Bm()->FieldByName("NAME")->GetAsString());
        const bool Manual = Bm()->FieldByName("SENS")->GetAsBoolean();
        EXPECT_EQ(AnsiString(Manual ? "Manual" : "Auto"), Caption(F()->lblQsens));
        EXPECT_EQ(PatternFromText(Bm()->FieldByName("PATTERNSF")->GetAsString()),
                  Patterns().BackupPreviewPattern);
    };
    // The second of four deleted: the third is focused, the fourth posted last.
    Focus(1);
    F()->viewBackup->GetNavigatorButtons()->GetDelete()->Click();
    Pump();
    ASSERT_EQ(1, F()->viewBackup->GetDataController()->GetFocusedRowIndex());
    {
        SCOPED_TRACE("deleted");
        ShowsName("My Backup #003");
    }
    for (TMenuItem* TfrmMain::*Item : {&TfrmMain::SelectAll1, &TfrmMain::DeselectAll1}) {
        SCOPED_TRACE((F()->*Item)->GetCaption());
        Focus(1);
        (F()->*Item)->Click();
        Pump();
        ASSERT_EQ(0, F()->viewBackup->GetDataController()->GetFocusedRowIndex());
        ShowsName("My Backup #001");
    }
}

// The SmartFind preview on the "Discrim. " page follows the record without
// being asked: a posted record's pattern and a focused record's show at once.
TEST_F(MainFormBackupTest, TheSmartFindPreviewRepaintsOnPostAndFocus) {
    Patterns().Slot(1) = TPatternGrid();
    F()->btnBSaveAsNew->Click();
    Patterns().Slot(1) = AllRejectPattern();
    F()->btnBSaveAsNew->Click();
    ShowBackupPage();
    F()->AdvOfficePager1->SetActivePageIndex(1);
    auto Cell = [&] {
        Pump();
        F()->Update();
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (!ReadWindowPixels(F()->GetHandle(), Pixels, W, H)) return 0xFFFFFFFFu;
        RECT R{};
        GetWindowRect(F()->GetHandle(), &R);
        const TPoint P = F()->gridPSmartFindB->ClientToScreen(TPoint{10 * 3 + 1, 10 * 3 + 1});
        const int X = P.x - R.left, Y = P.y - R.top;
        if (X < 0 || Y < 0 || X >= W || Y >= H) return 0xFFFFFFFFu;
        return Pixels[static_cast<std::size_t>(Y) * W + X] & 0xFFFFFF;
    };
    const std::uint32_t Accept = 0xC0DCC0u, Reject = 0x646464u;
    ASSERT_EQ(Reject, Cell()) << "the record saved last";
    Focus(0);
    EXPECT_EQ(Accept, Cell()) << "focused";
    Focus(1);
    EXPECT_EQ(Reject, Cell()) << "focused";
    EditAndPost(Bm(), [&] { Bm()->FieldByName("PATTERNSF")->SetAsString(PatternToText(TPatternGrid())); });
    EXPECT_EQ(Accept, Cell()) << "posted";
}

// The handlers of the page without a sound of their own stay silent with
// the sound switch on, and leave the cursor as it was.
TEST_F(MainFormBackupTest, TheQuietHandlersPlayNoSoundAndKeepTheCursor) {
    for (int I = 0; I < 2; ++I)
        F()->btnBSaveAsNew->Click();
    F()->SetSoundOn(true);
    TSoundNames Sounds;
    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    std::vector<TCursor> Seen;
    const TDataSetNotifyEvent Before = Bm()->AfterPost;
    Bm()->AfterPost = TDataSetNotifyEvent([&](TDataSet*) { Seen.push_back(Screen->GetCursor()); });
    const std::pair<const char*, std::function<void()>> Handlers[] = {
        {"avatar", [&] { F()->cxDBImage1->GetOnDblClick()(F()->cxDBImage1); }},
        {"focus", [&] { Focus(0); }},
        {"post", [&] { EditAndPost(Bm(), [&] { Bm()->FieldByName("NAME")->SetAsString("Beach"); }); }},
        {"select all", [&] { F()->SelectAll1->Click(); }},
        {"deselect all", [&] { F()->DeselectAll1->Click(); }},
        {"delete", [&] { F()->viewBackup->GetNavigatorButtons()->GetDelete()->Click(); }},
    };
    for (const auto& [What, Run] : Handlers) {
        SCOPED_TRACE(What);
        Seen.clear();
        Run();
        Pump();
        EXPECT_EQ(std::vector<TCursor>(Seen.size(), crDefault), Seen);
        EXPECT_EQ(crDefault, Screen->GetCursor());
    }
    WaitForSoundIdle();
    EXPECT_TRUE(Sounds.Names(*Sink).empty());
    SetSoundSink(CreateSilentSoundSink());
    Bm()->AfterPost = Before;
}

} // namespace

namespace {

// Two runs of the program in one directory: what the first keeps in the
// backup archive is there in the second.
class MainFormBackupRestartTest : public TMainWindowTest {
protected:
    TCoreTempDir Dir;
    TCoreTempDir Pictures;
    TScriptedDialogs Dialogs;
};

// "backup.dbf" written by another program may hold a value the detector
// cannot take: the window still starts and keeps it, and only a load of it
// into the live values is refused.
TEST_F(MainFormBackupRestartTest, AStoredValueOutOfRangeStillStarts) {
    {
        TProgramDirectoryScope Scope(Dir.Path());
        TfrmMain* F = Start();
        F->btnBSaveAsNew->Click();
        F->Close();
        F->Free();
    }
    {
        auto File = std::unique_ptr<TDbf, void (*)(TDbf*)>(new TDbf(nullptr), [](TDbf* D) { D->Free(); });
        File->SetFilePath(Dir.Path());
        File->SetTableName("backup.dbf");
        File->Open();
        ASSERT_EQ(1, File->GetRecordCount());
        File->Edit();
        File->FieldByName("contrast")->SetAsInteger(0);
        File->Post();
        File->Close();
    }
    TProgramDirectoryScope Scope(Dir.Path());
    TfrmMain* F = nullptr;
    ASSERT_NO_THROW(F = Start());
    TkbmMemTable* B = F->GetTables()->tbBm;
    ASSERT_EQ(1, B->GetRecordCount());
    EXPECT_EQ(0, B->FieldByName("CONTRAST")->GetAsInteger());
    const Integer Contrast = F->GetTables()->Live(0)->FieldByName("_contrast")->GetAsInteger();
    EXPECT_THROW(F->btnBLoadClick(F->btnBLoad), ERangeError);
    EXPECT_EQ(Contrast, F->GetTables()->Live(0)->FieldByName("_contrast")->GetAsInteger());
    F->Close();
    F->Free();
}

// "backup.dbf" from an earlier version or another program whose avatar
// cannot be drawn: the window starts, the backup page shows the placeholder over any number of
// paints without a box, tells it once in the status strip and the log, and
// a Save keeps the avatar as it was.
TEST_F(MainFormBackupRestartTest, AStoredAvatarThatCannotBeDrawnShowsThePlaceholderWithoutABox) {
    const struct {
        const char* What;
        AnsiString Bytes;
        AnsiString Reason; // the start of what is told
    } Cases[] = {
        {"10,000 x 10,000", picture_samples::TooLargeJpeg(),
         "The picture (10,000 x 10,000 pixels) is larger than 8,192 x 8,192 pixels and cannot be drawn."},
        {"damaged", picture_samples::DamagedJpeg(), "The picture cannot be drawn: JPEG error #41."},
        {"no picture", picture_samples::GarbageBytes(), "The picture cannot be drawn: JPEG error #"},
    };
    std::size_t Boxes = 0;
    Dialogs.BeforeAnswer = [&] {
        if (!Dialogs.Asked.empty() && Dialogs.Asked.back().Kind == dkMessageBox && ++Boxes > 8)
            throw EUnansweredDialog("a box after every paint");
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Folder;
        {
            TProgramDirectoryScope Scope(Folder.Path());
            TfrmMain* F = Start();
            F->btnBSaveAsNew->Click();
            F->Close();
            F->Free();
        }
        {
            auto File = std::unique_ptr<TDbf, void (*)(TDbf*)>(new TDbf(nullptr), [](TDbf* D) { D->Free(); });
            File->SetFilePath(Folder.Path());
            File->SetTableName("backup.dbf");
            File->Open();
            File->Edit();
            File->FieldByName("useravatar")->SetAsString(C.Bytes);
            File->Post();
            File->Close();
        }
        TProgramDirectoryScope Scope(Folder.Path());
        Dialogs.Asked.clear();
        Boxes = 0;
        TfrmMain* F = nullptr;
        ASSERT_NO_THROW(F = Start());
        F->Show();
        F->TabButtonClick(F->JvTransparentButton5);
        for (int I = 0; I < 6; ++I) {
            F->cxDBImage1->Invalidate();
            F->Update();
            for (int K = 0; K < 5; ++K)
                Application->ProcessMessages();
        }
        EXPECT_EQ(0u, Boxes);
        EXPECT_TRUE(AvatarShowsPlaceholder(F->cxDBImage1));
        std::vector<AnsiString> Told;
        for (const AnsiString& Line : F->GetEventLog()->GetLines())
            if (Line.find("The avatar of") != AnsiString::npos) Told.push_back(Line);
        ASSERT_EQ(1u, Told.size()) << "told once, whatever the paints";
        EXPECT_NE(AnsiString::npos, Told[0].find("The avatar of \"My Backup #001\": " + C.Reason)) << Told[0];
        EXPECT_EQ("The avatar of \"My Backup #001\" cannot be drawn", F->lblTransferStatus->GetText());
        EXPECT_EQ(C.Reason, F->lblTransferStatus->GetHint().substr(0, C.Reason.size()));
        // A Save of the record keeps the avatar it could not draw.
        TkbmMemTable* B = F->GetTables()->tbBm;
        EXPECT_EQ(C.Bytes, B->FieldByName("USERAVATAR")->GetAsString());
        F->btnBSaveClick(F->btnBSave);
        B->CheckBrowseMode();
        EXPECT_EQ(C.Bytes, B->FieldByName("USERAVATAR")->GetAsString());
        EXPECT_EQ(0u, Boxes);
        F->Close();
        F->Free();
    }
}

TEST_F(MainFormBackupRestartTest, PrintFlagsUserFieldsAndAvatarSurviveARestart) {
    TBitmap Picture;
    Picture.SetSize(20, 12);
    Picture.GetCanvas()->GetBrush()->SetColor(clBlue);
    Picture.GetCanvas()->FillRect(TRect{0, 0, 20, 12});
    TJPEGImage Jpeg;
    Jpeg.Assign(&Picture);
    Jpeg.SaveToFile(Pictures / "avatar.jpg");
    AnsiString Avatar;
    {
        TProgramDirectoryScope Scope(Dir.Path());
        TfrmMain* F = Start();
        F->GetPatterns().Slot(1) = StripedPattern(3);
        EditAndPost(F->GetTables()->Live(0),
                    [&] { F->GetTables()->Live(0)->FieldByName("_pinpoint_mode")->SetAsBoolean(true); });
        F->btnBSaveAsNew->Click();
        F->GetPatterns().Slot(1) = StripedPattern(4);
        F->btnBSaveAsNew->Click();
        TkbmMemTable* B = F->GetTables()->tbBm;
        B->First();
        F->SelectAll1->Click();
        Dialogs.Answer = Pictures / "avatar.jpg";
        F->cxDBImage1->GetOnDblClick()(F->cxDBImage1);
        B->FieldByName("USERNAME")->SetAsString("Ann");
        B->FieldByName("USERCNTRY")->SetAsString("Wales");
        B->Post();
        Avatar = B->FieldByName("USERAVATAR")->GetAsString();
        ASSERT_FALSE(Avatar.empty());
        F->Close();
        F->Free();
    }
    TProgramDirectoryScope Scope(Dir.Path());
    TfrmMain* F = Start();
    TkbmMemTable* B = F->GetTables()->tbBm;
    ASSERT_EQ(2, B->GetRecordCount());
    B->First();
    EXPECT_TRUE(B->FieldByName("PRINT")->GetAsBoolean());
    EXPECT_EQ("Ann", B->FieldByName("USERNAME")->GetAsString());
    EXPECT_EQ("Wales", B->FieldByName("USERCNTRY")->GetAsString());
    EXPECT_EQ(Avatar, B->FieldByName("USERAVATAR")->GetAsString());
    EXPECT_EQ(20, F->cxDBImage1->GetPicture()->GetWidth());
    B->Next();
    EXPECT_TRUE(B->FieldByName("PRINT")->GetAsBoolean());
    // The archive offers Load and Save at once, and the overview shows a record.
    EXPECT_TRUE(F->btnBLoad->GetEnabled());
    EXPECT_TRUE(F->btnBSave->GetEnabled());
    EXPECT_EQ("Sizing", F->lblQPinpointMode->GetText());
    F->Free();
}

} // namespace
