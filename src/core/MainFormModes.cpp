// The modes page: one search mode at a time, the one chosen in cbMode (the
// Current Mode in t0 or My Mode 1..4 in t1..t4, with its pattern array).
// The thirteen mode editors carry the tag 101 and are bound to the shown
// mode's data source; cbGround's data source names the shown mode, and every
// button of the page works on it. The preview draws the shown mode's
// pattern and nothing else: painting never changes data.
//
// The page, 8 pixels from its edges (it is 784 x 514 at the window's least
// height):
//   8..29      the shown mode
//   40..133    the three levels: caption, track bar, spin edit on one row
//   146..235   response, tones and tone ID sounds | recovery, ground, trash
//   32..137    the pattern preview with Restore Defaults, Export, Import
//   150..201   download from a mode, upload to a mode
//   248..H-8   the saved modes, Save As, Save and Load beside them
#include "controls/JvImageButton.h"
#include "core/DetectorCommand.h"
#include "core/FileTransfers.h"
#include "core/MainForm.h"
#include "core/NamedCopies.h"
#include "core/PageLayout.h"
#include "core/ProgramTables.h"
#include "core/Transfers.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Grids.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxPageControl.h"

#include <algorithm>
#include <vector>

namespace {

// The captions of a mode's check box for each state (blanks as shown).
struct TStateCaptions {
    const char* On;
    const char* Off;
};
constexpr TStateCaptions OnOffCaptions{"   ON   ", "   OFF   "};
constexpr TStateCaptions TrashDensityCaptions{"   Low   ", "   High   "};
constexpr TStateCaptions GroundCaptions{"   Neutral   ", "   Difficult   "};
constexpr TStateCaptions ToneIdSoundsCaptions{"   Conduct   ", "   Ferrous   "};

constexpr const char* EditableModeItems = "Current Mode\nMy Mode 1\nMy Mode 2\nMy Mode 3\nMy Mode 4";
constexpr const char* DownloadModeItems = "Current Mode\nMy Mode 1\nMy Mode 2\nMy Mode 3\nMy Mode 4\n"
                                          "Factory Coins\nFactory High Trash\nFactory Beach\nFactory Relics";

// The preview: 50 x 35 cells of 3 x 3 pixels, no lines, no fixed cells.
TControl* MakePatternPreview(TComponent* Owner, const TPageItem&) {
    auto* Grid = new TStringGrid(Owner);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetColCount(PatternColumns);
    Grid->SetRowCount(PatternRows);
    Grid->SetDefaultColWidth(SmallGridCellSize);
    Grid->SetDefaultRowHeight(SmallGridCellSize);
    Grid->SetGridLineWidth(0);
    Grid->SetOptions(TGridOptions{});
    Grid->SetDefaultDrawing(false);
    // Without fixed cells the first column and row are the first shown.
    Grid->SetLeftCol(0);
    Grid->SetTopRow(0);
    return Grid;
}

// Rows and columns of the page (see the picture above).
constexpr Integer CaptionLeft = 8, CaptionWidth = 124;
constexpr Integer BarLeft = 136, BarWidth = 240, BarHeight = 30;
constexpr Integer SpinLeft = 384, SpinWidth = 64;
constexpr TColor ButtonColor = 0x404040;
constexpr Integer EditorHeight = 21, LabelHeight = 17, ButtonHeight = 26;
constexpr Integer LevelTop = 40, LevelPitch = 34;
constexpr Integer ChoiceTop = 150, ChoicePitch = 30;
constexpr Integer SecondCaptionLeft = 256, SecondBoxLeft = 360;
constexpr Integer RightLeft = 472, PreviewTop = 32;
constexpr Integer RightButtonLeft = 640, RightButtonWidth = 128;
constexpr Integer TransferTop = 150;
constexpr Integer SavedTop = 292, SavedButtonLeft = RightButtonLeft, SavedButtonWidth = RightButtonWidth;

// A caption before an editor of the row at Top.
constexpr TPageItem Caption(const char* Name, const char* Text, Integer Left, Integer Top, Integer Width) {
    return {.Name = Name, .Kind = TPageItemKind::Label, .Left = Left, .Top = Top + 2, .Width = Width,
            .Height = LabelHeight, .Caption = Text};
}

// A level: its track bar and spin edit on one row, both on the field.
constexpr TPageItem LevelBar(const char* Name, Integer Row, const char* Field, Integer Min, Integer Max) {
    return {.Name = Name, .Kind = TPageItemKind::DBTrackBar, .Left = BarLeft, .Top = LevelTop + Row * LevelPitch - 5,
            .Width = BarWidth, .Height = BarHeight, .Tag = TfrmMain::ModeEditorTag, .DataSource = "dsT0", .DataField = Field,
            .Min = Min, .Max = Max, .ImmediatePost = true};
}
constexpr TPageItem LevelSpin(const char* Name, Integer Row, const char* Field, Integer Min, Integer Max) {
    return {.Name = Name, .Kind = TPageItemKind::DBSpinEdit, .Left = SpinLeft, .Top = LevelTop + Row * LevelPitch,
            .Width = SpinWidth, .Height = EditorHeight, .Tag = TfrmMain::ModeEditorTag, .DataSource = "dsT0",
            .DataField = Field, .Min = Min, .Max = Max, .ImmediatePost = true};
}
constexpr TPageItem ModeCheck(const char* Name, Integer Left, Integer Row, const char* Field, const char* Text) {
    return {.Name = Name, .Kind = TPageItemKind::DBCheckBox, .Left = Left, .Top = ChoiceTop + Row * ChoicePitch,
            .Width = 112, .Height = EditorHeight, .Caption = Text, .Tag = TfrmMain::ModeEditorTag, .DataSource = "dsT0",
            .DataField = Field, .ImmediatePost = true};
}
constexpr TPageItem ModeCombo(const char* Name, Integer Row, const char* Field, const char* Items) {
    return {.Name = Name, .Kind = TPageItemKind::DBComboBox, .Left = BarLeft, .Top = ChoiceTop + Row * ChoicePitch,
            .Width = 104, .Height = EditorHeight, .Tag = TfrmMain::ModeEditorTag, .DataSource = "dsT0", .DataField = Field,
            .Items = Items, .ImmediatePost = true};
}
constexpr TPageItem Button(const char* Name, const char* Text, Integer Left, Integer Top, Integer Width,
                           const char* Events, TAnchors Anchors = TAnchors{akLeft, akTop}) {
    return {.Name = Name, .Kind = TPageItemKind::ImageButton, .Left = Left, .Top = Top, .Width = Width,
            .Height = ButtonHeight, .Anchors = Anchors, .Caption = Text, .Events = Events, .Color = ButtonColor,
            .FontColor = clWhite};
}
// A transfer button: enabled by the connection (and the read-only switch).
constexpr TPageItem TransferButton(const char* Name, const char* Text, Integer Top, const char* Events) {
    TPageItem Item = Button(Name, Text, RightLeft, Top, 120, Events);
    Item.Enabled = false;
    return Item;
}

constexpr TPageItem ModesItems[] = {
    Caption("lblMode", "Shown mode", CaptionLeft, 8, CaptionWidth),
    {.Name = "cbMode", .Kind = TPageItemKind::ComboBox, .Left = BarLeft, .Top = 8, .Width = 140,
     .Height = EditorHeight, .Items = EditableModeItems, .Events = "Properties.OnChange=cbModePropertiesChange"},

    Caption("lblVolumeGain", "Volume Gain", CaptionLeft, LevelTop, CaptionWidth),
    LevelBar("tbVolumeGain", 0, LiveField::AudioVolumeGain, 1, 30),
    LevelSpin("seVolumeGain", 0, LiveField::AudioVolumeGain, 1, 30),
    Caption("lblAudioToneIDVariability", "Tone ID Variability", CaptionLeft, LevelTop + LevelPitch, CaptionWidth),
    LevelBar("tbAudioToneIDVariability", 1, LiveField::AudioToneIdVariability, 1, 30),
    LevelSpin("seAudiTOneIDVariability", 1, LiveField::AudioToneIdVariability, 1, 30),
    Caption("lblAudioToneIDLimits", "Tone ID Limits", CaptionLeft, LevelTop + 2 * LevelPitch, CaptionWidth),
    LevelBar("tbAudioToneIDLimits", 2, LiveField::AudioToneIdLimits, 1, 30),
    LevelSpin("seAudioToneIDLimits", 2, LiveField::AudioToneIdLimits, 1, 30),

    Caption("lblAudioResponse", "Response", CaptionLeft, ChoiceTop, CaptionWidth),
    ModeCombo("cbAudioResponse", 0, LiveField::AudioResponse, "Normal\nLong\nSmooth\nPitch Hold"),
    Caption("lblAudioNoOfTones", "Number of Tones", CaptionLeft, ChoiceTop + ChoicePitch, CaptionWidth),
    ModeCombo("cbAudioNoOfTones", 1, LiveField::AudioNoOfTones, "1\n2\n4\nMulti"),
    Caption("lblAudioToneIDSounds", "Tone ID Sounds", CaptionLeft, ChoiceTop + 2 * ChoicePitch, CaptionWidth),
    ModeCheck("cbAudioToneIDSounds", BarLeft, 2, LiveField::AudioToneIdSounds, "   Conduct   "),

    Caption("lblRecoveryFast", "Recovery Fast", SecondCaptionLeft, ChoiceTop, 100),
    ModeCheck("cbRecoveryFast", SecondBoxLeft, 0, LiveField::RecoveryFast, "   OFF   "),
    Caption("lblRecoveryDeep", "Recovery Deep", SecondCaptionLeft, ChoiceTop + ChoicePitch, 100),
    ModeCheck("cbRecoveryDeep", SecondBoxLeft, 1, LiveField::RecoveryDeep, "   OFF   "),
    Caption("lblGround", "Ground", SecondCaptionLeft, ChoiceTop + 2 * ChoicePitch, 100),
    ModeCheck("cbGround", SecondBoxLeft, 2, LiveField::Ground, "   Neutral   "),
    Caption("lblTrashDensity", "Trash Density", SecondCaptionLeft, ChoiceTop + 3 * ChoicePitch, 100),
    ModeCheck("cbTrashDensity", SecondBoxLeft, 3, LiveField::TrashDensity, "   High   "),

    Caption("lblModesPattern", "Pattern", RightLeft, 8, 150),
    {.Name = "gridModesPattern", .Kind = TPageItemKind::Custom, .Left = RightLeft, .Top = PreviewTop,
     .Width = SmallGridWidth, .Height = SmallGridHeight, .Hint = "Double Click to Edit Pattern",
     .Create = MakePatternPreview},
    Button("btnModesRestoreDefaults", "Restore Defaults", RightButtonLeft, PreviewTop, RightButtonWidth,
           "OnClick=btnModesRestoreDefaultsClick"),
    Button("btnModesExport", "Export", RightButtonLeft, PreviewTop + 40, RightButtonWidth,
           "OnClick=btnModesExportClick"),
    Button("btnModesImport", "Import", RightButtonLeft, PreviewTop + 80, RightButtonWidth,
           "OnClick=btnModesImportClick"),

    TransferButton("btnModesDownload", "Download from", TransferTop, "OnClick=btnModesDownloadClick"),
    {.Name = "cbModeDownload", .Kind = TPageItemKind::ComboBox, .Left = 600, .Top = TransferTop + 2, .Width = 168,
     .Height = EditorHeight, .Items = DownloadModeItems},
    TransferButton("btnModesUpload", "Upload to", TransferTop + 34, "OnClick=btnModesUploadClick"),
    {.Name = "cbModeUpload", .Kind = TPageItemKind::ComboBox, .Left = 600, .Top = TransferTop + 36, .Width = 168,
     .Height = EditorHeight, .Items = EditableModeItems},

    Caption("lblSavedModes", "Saved modes", CaptionLeft, SavedTop - 24, 200),
    Button("btnModesSaveAsNew", "Save As", SavedButtonLeft, SavedTop, SavedButtonWidth,
           "OnClick=btnModesSaveAsNewClick", TAnchors{akTop, akRight}),
    Button("btnModesSave", "Save", SavedButtonLeft, SavedTop + 34, SavedButtonWidth, "OnClick=btnModesSaveClick",
           TAnchors{akTop, akRight}),
    Button("btnModesLoad", "Load", SavedButtonLeft, SavedTop + 68, SavedButtonWidth, "OnClick=btnModesLoadClick",
           TAnchors{akTop, akRight}),
};

// Each mode field's change handler, attached to the field in t0..t4.
struct TModeFieldHandler {
    const char* Field;
    void (TfrmMain::*Handler)(TField*);
};
constexpr TModeFieldHandler ModeFieldHandlers[] = {
    {LiveField::RecoveryDeep, &TfrmMain::t0_recovery_deepChange},
    {LiveField::RecoveryFast, &TfrmMain::t0_recovery_fastChange},
    {LiveField::TrashDensity, &TfrmMain::t0_trash_densityChange},
    {LiveField::Ground, &TfrmMain::t0_groundChange},
    {LiveField::AudioVolumeGain, &TfrmMain::t0_audio_volume_gainChange},
    {LiveField::AudioToneIdLimits, &TfrmMain::t0_audio_tone_id_limitsChange},
    {LiveField::AudioToneIdVariability, &TfrmMain::t0_audio_tone_id_variabilityChange},
    {LiveField::AudioToneIdSounds, &TfrmMain::t0_audio_tone_id_soundsChange},
};

AnsiString ComboText(TcxCustomEdit* Combo) {
    AnsiString Text;
    Combo->GetDisplayText(Text);
    return Text;
}

} // namespace

void TfrmMain::BuildModesPage() {
    BuildPage(this, tsModes, ModesItems);
    cbMode = PageComponent<TcxComboBox>(this, "cbMode");
    cbModeDownload = PageComponent<TcxComboBox>(this, "cbModeDownload");
    cbModeUpload = PageComponent<TcxComboBox>(this, "cbModeUpload");
    cbRecoveryDeep = PageComponent<TcxDBCheckBox>(this, "cbRecoveryDeep");
    cbRecoveryFast = PageComponent<TcxDBCheckBox>(this, "cbRecoveryFast");
    cbTrashDensity = PageComponent<TcxDBCheckBox>(this, "cbTrashDensity");
    cbGround = PageComponent<TcxDBCheckBox>(this, "cbGround");
    cbAudioToneIDSounds = PageComponent<TcxDBCheckBox>(this, "cbAudioToneIDSounds");
    tbVolumeGain = PageComponent<TcxDBTrackBar>(this, "tbVolumeGain");
    seVolumeGain = PageComponent<TcxDBSpinEdit>(this, "seVolumeGain");
    tbAudioToneIDVariability = PageComponent<TcxDBTrackBar>(this, "tbAudioToneIDVariability");
    seAudiTOneIDVariability = PageComponent<TcxDBSpinEdit>(this, "seAudiTOneIDVariability");
    tbAudioToneIDLimits = PageComponent<TcxDBTrackBar>(this, "tbAudioToneIDLimits");
    seAudioToneIDLimits = PageComponent<TcxDBSpinEdit>(this, "seAudioToneIDLimits");
    cbAudioResponse = PageComponent<TcxDBComboBox>(this, "cbAudioResponse");
    cbAudioNoOfTones = PageComponent<TcxDBComboBox>(this, "cbAudioNoOfTones");
    gridModesPattern = PageComponent<TStringGrid>(this, "gridModesPattern");
    btnModesRestoreDefaults = PageComponent<TJvImgBtn>(this, "btnModesRestoreDefaults");
    btnModesSaveAsNew = PageComponent<TJvImgBtn>(this, "btnModesSaveAsNew");
    btnModesSave = PageComponent<TJvImgBtn>(this, "btnModesSave");
    btnModesLoad = PageComponent<TJvImgBtn>(this, "btnModesLoad");
    btnModesDownload = PageComponent<TJvImgBtn>(this, "btnModesDownload");
    btnModesUpload = PageComponent<TJvImgBtn>(this, "btnModesUpload");
    btnModesExport = PageComponent<TJvImgBtn>(this, "btnModesExport");
    btnModesImport = PageComponent<TJvImgBtn>(this, "btnModesImport");

    // The track bars mark the range from their minimum to the value.
    for (TcxDBTrackBar* Bar : {tbVolumeGain, tbAudioToneIDVariability, tbAudioToneIDLimits}) {
        TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
        P->SetSelectionStart(P->GetMin());
        P->SetSelectionEnd(P->GetMin());
        P->SetTickColor(clGray);
    }
    gridModesPattern->OnDrawCell = TDrawCellEvent(this, &TfrmMain::gridModesPatternDrawCell);
    for (TcxComboBox* Box : {cbMode, cbModeDownload, cbModeUpload})
        Box->SetItemIndex(0);
    FTransfers->OnModeReceived = [this](Integer) { gridModesPattern->Invalidate(); };
}

void TfrmMain::LoadedModesPage() {
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        TDataSet* Live = FTables->Live(Mode);
        for (const TModeFieldHandler& H : ModeFieldHandlers)
            Live->FieldByName(H.Field)->OnChange = TFieldNotifyEvent(this, H.Handler);
    }
    ShowMode(ShownMode());
}

void TfrmMain::PublishModes(TPublisher& P) {
    P.Method("cbModePropertiesChange", &TfrmMain::cbModePropertiesChange);
    P.Method("btnModesRestoreDefaultsClick", &TfrmMain::btnModesRestoreDefaultsClick);
    P.Method("btnModesSaveAsNewClick", &TfrmMain::btnModesSaveAsNewClick);
    P.Method("btnModesSaveClick", &TfrmMain::btnModesSaveClick);
    P.Method("btnModesLoadClick", &TfrmMain::btnModesLoadClick);
    P.Method("btnModesDownloadClick", &TfrmMain::btnModesDownloadClick);
    P.Method("btnModesUploadClick", &TfrmMain::btnModesUploadClick);
    P.Method("btnModesExportClick", &TfrmMain::btnModesExportClick);
    P.Method("btnModesImportClick", &TfrmMain::btnModesImportClick);
    P.Method("gridModesPatternDrawCell", &TfrmMain::gridModesPatternDrawCell);
    P.Method("t0_recovery_deepChange", &TfrmMain::t0_recovery_deepChange);
    P.Method("t0_recovery_fastChange", &TfrmMain::t0_recovery_fastChange);
    P.Method("t0_trash_densityChange", &TfrmMain::t0_trash_densityChange);
    P.Method("t0_groundChange", &TfrmMain::t0_groundChange);
    P.Method("t0_audio_volume_gainChange", &TfrmMain::t0_audio_volume_gainChange);
    P.Method("t0_audio_tone_id_limitsChange", &TfrmMain::t0_audio_tone_id_limitsChange);
    P.Method("t0_audio_tone_id_variabilityChange", &TfrmMain::t0_audio_tone_id_variabilityChange);
    P.Method("t0_audio_tone_id_soundsChange", &TfrmMain::t0_audio_tone_id_soundsChange);
}

Integer TfrmMain::ShownMode() const {
    TDataSource* Source = cbGround != nullptr ? cbGround->GetDataBinding()->GetDataSource() : nullptr;
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode)
        if (FTables->dsT.at(static_cast<std::size_t>(Mode)) == Source) return Mode;
    return 0;
}

bool TfrmMain::IsShownModeField(TField* Field) const {
    // A reply or a file may change a mode that is not shown: its values must
    // not show on the shown mode's editors.
    return Field != nullptr && Field->GetDataSet() == FTables->Live(ShownMode());
}

void TfrmMain::ShowModeState(TcxDBCheckBox* Box, TField* Field, const char* On, const char* Off) {
    if (Box == nullptr || !IsShownModeField(Field)) return;
    Box->GetProperties()->SetCaption(Field->GetAsBoolean() ? On : Off);
}

void TfrmMain::ShowModeLevel(TcxDBTrackBar* Bar, TField* Field) {
    if (Bar == nullptr || !IsShownModeField(Field)) return;
    Bar->GetTrackBarProperties()->SetSelectionEnd(Field->GetAsInteger());
}

void TfrmMain::t0_recovery_deepChange(TField* Sender) {
    ShowModeState(cbRecoveryDeep, Sender, OnOffCaptions.On, OnOffCaptions.Off);
}

void TfrmMain::t0_recovery_fastChange(TField* Sender) {
    ShowModeState(cbRecoveryFast, Sender, OnOffCaptions.On, OnOffCaptions.Off);
}

void TfrmMain::t0_trash_densityChange(TField* Sender) {
    ShowModeState(cbTrashDensity, Sender, TrashDensityCaptions.On, TrashDensityCaptions.Off);
}

void TfrmMain::t0_groundChange(TField* Sender) {
    ShowModeState(cbGround, Sender, GroundCaptions.On, GroundCaptions.Off);
}

void TfrmMain::t0_audio_tone_id_soundsChange(TField* Sender) {
    ShowModeState(cbAudioToneIDSounds, Sender, ToneIdSoundsCaptions.On, ToneIdSoundsCaptions.Off);
}

void TfrmMain::t0_audio_volume_gainChange(TField* Sender) {
    ShowModeLevel(tbVolumeGain, Sender);
}

void TfrmMain::t0_audio_tone_id_limitsChange(TField* Sender) {
    ShowModeLevel(tbAudioToneIDLimits, Sender);
}

void TfrmMain::t0_audio_tone_id_variabilityChange(TField* Sender) {
    ShowModeLevel(tbAudioToneIDVariability, Sender);
}

void TfrmMain::cbModePropertiesChange(TObject*) {
    ShowMode(std::max<Integer>(0, LiveModeOf(ComboText(cbMode))));
}

void TfrmMain::ShowMode(Integer Mode) {
    TDataSource* Source = FTables->dsT.at(static_cast<std::size_t>(Mode));
    std::vector<TcxDBEditDataBinding*> Shown;
    for (Integer I = 0; I < GetComponentCount(); ++I) {
        TComponent* C = GetComponent(I);
        if (C->GetTag() != ModeEditorTag) continue;
        if (auto* Box = dynamic_cast<TcxDBCheckBox*>(C)) Shown.push_back(Box->GetDataBinding());
        else if (auto* Spin = dynamic_cast<TcxDBSpinEdit*>(C)) Shown.push_back(Spin->GetDataBinding());
        else if (auto* Bar = dynamic_cast<TcxDBTrackBar*>(C)) Shown.push_back(Bar->GetDataBinding());
        else if (auto* Combo = dynamic_cast<TcxDBComboBox*>(C)) Combo->GetDataBinding()->SetDataSource(Source);
    }
    for (TcxDBEditDataBinding* Binding : Shown)
        Binding->SetDataSource(Source);
    // Captions and marks follow the newly shown mode, once every editor
    // points at it.
    for (TcxDBEditDataBinding* Binding : Shown)
        if (TField* Field = Binding->GetField(); Field != nullptr && Field->OnChange) Field->OnChange(Field);
    gridModesPattern->Invalidate();
}

void TfrmMain::gridModesPatternDrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
    DrawSmallGridCell(gridModesPattern->GetCanvas(), Rect, FPatterns.ModePattern(ShownMode()), ACol, ARow);
}

void TfrmMain::btnModesRestoreDefaultsClick(TObject*) {
    Click();
    FTransfers->RestoreModeDefaults(ShownMode());
}

void TfrmMain::btnModesSaveAsNewClick(TObject*) {
    Click();
    FCopies->SaveModeAs(ShownMode());
}

void TfrmMain::btnModesSaveClick(TObject*) {
    Click();
    FCopies->SaveMode(ShownMode());
}

void TfrmMain::btnModesLoadClick(TObject*) {
    Click();
    FCopies->LoadMode(ShownMode());
    gridModesPattern->Invalidate();
}

void TfrmMain::btnModesDownloadClick(TObject*) {
    // The link plays the click; the reply fills the mode shown now.
    FTransfers->DownloadMode(ComboText(cbModeDownload), ShownMode());
}

void TfrmMain::btnModesUploadClick(TObject*) {
    const Integer Target = LiveModeOf(ComboText(cbModeUpload));
    FTransfers->UploadMode(ShownMode(), Target < 0 ? 0 : Target);
}

void TfrmMain::btnModesExportClick(TObject*) {
    Click();
    const AnsiString Name = AskFileName(SaveDialog, ModeFileKind);
    if (!Name.empty()) FFiles->ExportMode(ShownMode(), Name);
}

void TfrmMain::btnModesImportClick(TObject*) {
    Click();
    const AnsiString Name = AskFileName(OpenDialog, ModeFileKind);
    if (Name.empty()) return;
    FFiles->ImportMode(ShownMode(), Name);
    gridModesPattern->Invalidate();
}
