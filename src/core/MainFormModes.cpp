// The modes page: one search mode at a time, the one chosen in cbMode (the
// Current Mode in t0 or My Mode 1..4 in t1..t4, with its pattern array).
// The thirteen mode editors carry the tag 101 and are bound to the shown
// mode's data source; cbGround's data source names the shown mode, and every
// button of the page works on it. The preview draws the shown mode's
// pattern and nothing else: painting never changes data.
//
// The page, top to bottom (page coordinates at the design size 800 x 514;
// 784 x 530 at the smallest window), the audio values on the left from
// x 12, the recovery, ground, trash and pattern on the right from x 410,
// captions 116 pixels wide before their editors, as on the preferences page:
//   8          the shown mode
//   40 + 32k   row k: Volume Gain, Tone ID Variability, Tone ID Limits
//              (track bar and spin edit), Response, Number of Tones, Tone
//              ID Sounds | Recovery Fast, Recovery Deep, Ground, Trash Density
//   172..277   the pattern preview, Export, Import and Edit Pattern beside it
//   290, 322   Restore Defaults, Save As, Save, Load | download from and
//              upload to a mode
//   358..506   the saved modes, growing with the window
#include "controls/JvImageButton.h"
#include "core/DetectorCommand.h"
#include "core/FileTransfers.h"
#include "core/MainForm.h"
#include "core/NamedCopies.h"
#include "core/PageLayout.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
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
#include "ui/grid/cxGrid.h"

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

// Rows and columns of the page (see the picture above).
constexpr Integer LeftGroup = 12, RightGroup = 410;
constexpr Integer CaptionWidth = 116, EditorLeft = 118;
constexpr Integer BarWidth = 186, SpinLeft = 306, SpinWidth = 56;
constexpr Integer FirstRow = 40, RowPitch = 32;
constexpr Integer ComboWidth = 120, CheckWidth = 186;
constexpr Integer PreviewTop = 172, FileButtonLeft = RightGroup + EditorLeft + SmallGridWidth + 8;
constexpr Integer CommandsTop = 290, ExchangeTop = 322, ListTop = 358;
// The page is 800 x 514 at the design size (784 x 530 at the smallest
// window): the list ends 8 pixels above its bottom and grows with it.
constexpr Integer ListBottom = 514 - 8, ListWidth = 800 - 2 * LeftGroup;
constexpr Integer ButtonHeight = 25;

constexpr Integer RowTop(Integer Row) {
    return FirstRow + RowPitch * Row;
}

// The mode's spin edits, check boxes and combo boxes click when clicked.
constexpr const char* ClickSound = "OnClick=PlaySoundonClick";

// The caption before a value, vertically centred on its row.
constexpr TPageItem Caption(const char* Name, Integer Group, Integer Row, const char* Text) {
    return {.Name = Name, .Kind = TPageItemKind::Label, .Left = Group, .Top = RowTop(Row) + 7,
            .Width = CaptionWidth, .Height = 17, .Caption = Text};
}
// A title over a part of the page.
constexpr TPageItem Title(const char* Name, Integer Left, Integer Top, const char* Text) {
    return {.Name = Name, .Kind = TPageItemKind::Label, .Left = Left, .Top = Top, .Width = CaptionWidth,
            .Height = 20, .Caption = Text, .FontColor = clSilver, .Bold = true};
}
// A level: its track bar and spin edit on one row, both on the field.
constexpr TPageItem LevelBar(const char* Name, Integer Row, const char* Field) {
    return {.Name = Name, .Kind = TPageItemKind::DBTrackBar, .Left = LeftGroup + EditorLeft, .Top = RowTop(Row),
            .Width = BarWidth, .Height = 30, .Tag = TfrmMain::ModeEditorTag, .DataSource = "dsT0",
            .DataField = Field, .Min = 1, .Max = 30, .ImmediatePost = true};
}
constexpr TPageItem LevelSpin(const char* Name, Integer Row, const char* Field) {
    return {.Name = Name, .Kind = TPageItemKind::DBSpinEdit, .Left = LeftGroup + SpinLeft, .Top = RowTop(Row) + 4,
            .Width = SpinWidth, .Height = 21, .Tag = TfrmMain::ModeEditorTag, .DataSource = "dsT0",
            .DataField = Field, .Min = 1, .Max = 30, .Events = ClickSound, .ImmediatePost = true};
}
constexpr TPageItem ModeCheck(const char* Name, Integer Group, Integer Row, const char* Field, const char* Text) {
    return {.Name = Name, .Kind = TPageItemKind::DBCheckBox, .Left = Group + EditorLeft, .Top = RowTop(Row) + 4,
            .Width = CheckWidth, .Height = 21, .Caption = Text, .Tag = TfrmMain::ModeEditorTag,
            .DataSource = "dsT0", .DataField = Field, .Events = ClickSound, .ImmediatePost = true};
}
constexpr TPageItem ModeCombo(const char* Name, Integer Row, const char* Field, const char* Items) {
    return {.Name = Name,
            .Kind = TPageItemKind::DBComboBox,
            .Left = LeftGroup + EditorLeft,
            .Top = RowTop(Row) + 4,
            .Width = ComboWidth,
            .Height = 21,
            .Tag = TfrmMain::ModeEditorTag,
            .DataSource = "dsT0",
            .DataField = Field,
            .Items = Items,
            .DropDownRows = 4,
            .Events = ClickSound,
            .ImmediatePost = true};
}
// The five editable modes show whole in their list; the download's nine in
// the longer one.
constexpr Integer EditableModeRows = 5, DownloadModeRows = 15;
constexpr TPageItem Selector(const char* Name, Integer Left, Integer Top, const char* Items, Integer Rows,
                             const char* Events = nullptr) {
    return {.Name = Name,
            .Kind = TPageItemKind::ComboBox,
            .Left = Left,
            .Top = Top,
            .Width = SmallGridWidth,
            .Height = 21,
            .Items = Items,
            .DropDownRows = Rows,
            .Events = Events};
}
// Transfer buttons start disabled: the connection enables them.
constexpr TPageItem Button(const char* Name, Integer Left, Integer Top, Integer Width, const char* Text,
                           const char* Events, bool Enabled = true) {
    return {.Name = Name, .Kind = TPageItemKind::ImageButton, .Left = Left, .Top = Top, .Width = Width,
            .Height = ButtonHeight, .Caption = Text, .Events = Events, .Enabled = Enabled};
}

TControl* MakeModesList(TComponent* Owner, const TPageItem&);

namespace F = LiveField;
constexpr Integer L = LeftGroup, R = RightGroup;

constexpr TPageItem ModesItems[] = {
    Title("lblShownMode", L, 10, "Shown Mode"),
    Into<&TfrmMain::cbMode>(Selector("cbMode", L + EditorLeft, 8, EditableModeItems, EditableModeRows,
                                     "Properties.OnChange=cbModePropertiesChange")),

    Caption("lblVolumeGain", L, 0, "Volume Gain"),
    Into<&TfrmMain::tbVolumeGain>(LevelBar("tbVolumeGain", 0, F::AudioVolumeGain)),
    Into<&TfrmMain::seVolumeGain>(LevelSpin("seVolumeGain", 0, F::AudioVolumeGain)),
    Caption("lblAudioToneIDVariability", L, 1, "Tone ID Variability"),
    Into<&TfrmMain::tbAudioToneIDVariability>(
        LevelBar("tbAudioToneIDVariability", 1, F::AudioToneIdVariability)),
    Into<&TfrmMain::seAudiTOneIDVariability>(
        LevelSpin("seAudiTOneIDVariability", 1, F::AudioToneIdVariability)),
    Caption("lblAudioToneIDLimits", L, 2, "Tone ID Limits"),
    Into<&TfrmMain::tbAudioToneIDLimits>(LevelBar("tbAudioToneIDLimits", 2, F::AudioToneIdLimits)),
    Into<&TfrmMain::seAudioToneIDLimits>(LevelSpin("seAudioToneIDLimits", 2, F::AudioToneIdLimits)),
    Caption("lblAudioResponse", L, 3, "Response"),
    Into<&TfrmMain::cbAudioResponse>(
        ModeCombo("cbAudioResponse", 3, F::AudioResponse, "Normal\nLong\nSmooth\nPitch Hold")),
    Caption("lblAudioNoOfTones", L, 4, "Number of Tones"),
    Into<&TfrmMain::cbAudioNoOfTones>(ModeCombo("cbAudioNoOfTones", 4, F::AudioNoOfTones, "1\n2\n4\nMulti")),
    Caption("lblAudioToneIDSounds", L, 5, "Tone ID Sounds"),
    Into<&TfrmMain::cbAudioToneIDSounds>(
        ModeCheck("cbAudioToneIDSounds", L, 5, F::AudioToneIdSounds, "   Conduct   ")),

    Caption("lblRecoveryFast", R, 0, "Recovery Fast"),
    Into<&TfrmMain::cbRecoveryFast>(ModeCheck("cbRecoveryFast", R, 0, F::RecoveryFast, "   OFF   ")),
    Caption("lblRecoveryDeep", R, 1, "Recovery Deep"),
    Into<&TfrmMain::cbRecoveryDeep>(ModeCheck("cbRecoveryDeep", R, 1, F::RecoveryDeep, "   OFF   ")),
    Caption("lblGround", R, 2, "Ground"),
    Into<&TfrmMain::cbGround>(ModeCheck("cbGround", R, 2, F::Ground, "   Neutral   ")),
    Caption("lblTrashDensity", R, 3, "Trash Density"),
    Into<&TfrmMain::cbTrashDensity>(ModeCheck("cbTrashDensity", R, 3, F::TrashDensity, "   High   ")),
    {.Name = "lblModesPattern",
     .Kind = TPageItemKind::Label,
     .Left = R,
     .Top = PreviewTop,
     .Width = CaptionWidth,
     .Height = 17,
     .Caption = "Pattern"},
    {.Name = "gridModesPattern",
     .Kind = TPageItemKind::Custom,
     .Left = R + EditorLeft,
     .Top = PreviewTop,
     .Width = SmallGridWidth,
     .Height = SmallGridHeight,
     .Hint = "Double Click to Edit Pattern",
     .Events = "OnDblClick=btnModeEditPatternClick",
     .Create = MakePatternPreview,
     .Ref = PageRef<&TfrmMain::gridModesPattern>()},
    Into<&TfrmMain::btnModesExport>(
        Button("btnModesExport", FileButtonLeft, PreviewTop, 86, "Export", "OnClick=btnModesExportClick")),
    Into<&TfrmMain::btnModesImport>(Button("btnModesImport", FileButtonLeft, PreviewTop + 30, 86, "Import",
                                           "OnClick=btnModesImportClick")),
    Button("btnModeEditPattern", FileButtonLeft, PreviewTop + 60, 86, "Edit Pattern",
           "OnClick=btnModeEditPatternClick"),

    Into<&TfrmMain::btnModesRestoreDefaults>(Button("btnModesRestoreDefaults", L, CommandsTop, 122,
                                                    "Restore Defaults",
                                                    "OnClick=btnModesRestoreDefaultsClick")),
    Into<&TfrmMain::btnModesSaveAsNew>(
        Button("btnModesSaveAsNew", L + 126, CommandsTop, 76, "Save As", "OnClick=btnModesSaveAsNewClick")),
    Into<&TfrmMain::btnModesSave>(
        Button("btnModesSave", L + 206, CommandsTop, 76, "Save", "OnClick=btnModesSaveClick", false)),
    Into<&TfrmMain::btnModesLoad>(
        Button("btnModesLoad", L + 286, CommandsTop, 76, "Load", "OnClick=btnModesLoadClick", false)),
    // The two selectors stand in the editors' column, as wide as the preview.
    Into<&TfrmMain::btnModesDownload>(Button("btnModesDownload", R, CommandsTop, EditorLeft - 4, "Download",
                                             "OnClick=btnModesDownloadClick", false)),
    Into<&TfrmMain::cbModeDownload>(
        Selector("cbModeDownload", R + EditorLeft, CommandsTop + 2, DownloadModeItems, DownloadModeRows)),
    Into<&TfrmMain::btnModesUpload>(Button("btnModesUpload", R, ExchangeTop, EditorLeft - 4, "Upload",
                                           "OnClick=btnModesUploadClick", false)),
    Into<&TfrmMain::cbModeUpload>(
        Selector("cbModeUpload", R + EditorLeft, ExchangeTop + 2, EditableModeItems, EditableModeRows)),

    {.Name = "gridModes",
     .Kind = TPageItemKind::Custom,
     .Left = L,
     .Top = ListTop,
     .Width = ListWidth,
     .Height = ListBottom - ListTop,
     .Anchors = TAnchors{akLeft, akTop, akRight, akBottom},
     .Create = MakeModesList},
};

TControl* MakeModesList(TComponent* Owner, const TPageItem&) {
    auto* Form = static_cast<TfrmMain*>(Owner);
    Form->ModesCopies = new TSavedCopyView(Owner, Form->GetEventLog(), {"gridModes", "viewModes", "NAME"},
                                           Form->GetTables()->dsM);
    return Form->ModesCopies->GetGrid();
}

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
    for (TcxDBComboBox* Combo : {cbAudioResponse, cbAudioNoOfTones})
        Combo->GetComboBoxProperties()->OnValidate = TcxEditValidateEvent(this, &TfrmMain::ModeComboValidate);
    ModesCopies->SetOnRecordCountChanged([this](Integer) { viewModesDataControllerDataChanged(ModesCopies); });

    // The track bars mark the range from their minimum to the value.
    for (TcxDBTrackBar* Bar : {tbVolumeGain, tbAudioToneIDVariability, tbAudioToneIDLimits}) {
        TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
        P->SetSelectionStart(P->GetMin());
        P->SetSelectionEnd(P->GetMin());
        P->SetShowTicks(false);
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
    P.Method("viewModesDataControllerDataChanged", &TfrmMain::viewModesDataControllerDataChanged);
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

void TfrmMain::ModeComboValidate(TObject* Sender, Variant& DisplayValue, AnsiString&, bool&) {
    // Typing completes only to the items, but the text can still be
    // cleared: the detector knows no empty answer, so the mode keeps the
    // value it has and the combo shows it again.
    auto* Combo = dynamic_cast<TcxDBComboBox*>(Sender);
    if (Combo == nullptr || Combo->GetComboBoxProperties()->GetItems()->IndexOf(DisplayValue.AsString()) >= 0)
        return;
    if (TField* Field = Combo->GetDataBinding()->GetField()) DisplayValue = Variant(Field->GetAsString());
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

void TfrmMain::viewModesDataControllerDataChanged(TObject*) {
    const bool Any = ModesCopies->GetRecordCount() > 0;
    btnModesLoad->SetEnabled(Any);
    btnModesSave->SetEnabled(Any);
}

void TfrmMain::gridModesPatternDrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
    DrawSmallGridCell(gridModesPattern->GetCanvas(), Rect, FPatterns.ModePattern(ShownMode()), ACol, ARow);
}

void TfrmMain::btnModesRestoreDefaultsClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FTransfers->RestoreModeDefaults(ShownMode());
}

void TfrmMain::btnModesSaveAsNewClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->SaveModeAs(ShownMode());
}

void TfrmMain::btnModesSaveClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->SaveMode(ShownMode());
}

void TfrmMain::btnModesLoadClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->LoadMode(ShownMode());
    gridModesPattern->Invalidate();
}

void TfrmMain::btnModesDownloadClick(TObject*) {
    // A whole-detector batch moves the shown mode and the selectors as it
    // goes: a mode asked for meanwhile would land in the mode the batch
    // shows, and be written from there into the detector.
    if (SlotActionsWait()) return;
    // The link plays the click; the reply fills the mode shown now.
    FTransfers->DownloadMode(ComboText(cbModeDownload), ShownMode());
}

void TfrmMain::btnModesUploadClick(TObject*) {
    // The shown mode is the batch's while one runs.
    if (SlotActionsWait()) return;
    const Integer Target = LiveModeOf(ComboText(cbModeUpload));
    FTransfers->UploadMode(ShownMode(), Target < 0 ? 0 : Target);
}

void TfrmMain::btnModesExportClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    const AnsiString Name = AskFileName(SaveDialog, ModeFileKind);
    if (!Name.empty()) FFiles->ExportMode(ShownMode(), Name);
}

void TfrmMain::btnModesImportClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    const AnsiString Name = AskFileName(OpenDialog, ModeFileKind);
    if (Name.empty()) return;
    FFiles->ImportMode(ShownMode(), Name);
    gridModesPattern->Invalidate();
}
