// The page " Preferences && Universal Settings ": the five preferences on
// the left, the seven universal settings on the right, each group with its
// editors bound to t0, its commands and the list of its saved copies.
//
// Each group, top to bottom (page coordinates at the design size; the page
// is 800 x 514 at 800 x 600 and 784 x 530 at the minimum 784 x 616):
//   8         the group's title
//   36 + 32k  row k: the value's caption, then its track bar and spin edit
//             or its check box (whose caption tells the state)
//   268       Restore Defaults, Save, Load
//   298       Download, Upload (and Export, Import of ".glb")
//   334..506  the saved copies, growing with the window (the right-hand
//             list also in width)
// The preferences start at x 12, the universal settings at x 410; inside a
// group the caption takes 116 pixels, the track bar 186, the spin edit 58.
#include "controls/JvImageButton.h"
#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/PageLayout.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "platform/db/Field.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr Integer LeftGroup = 12;
constexpr Integer RightGroup = 410;
constexpr Integer TitleTop = 8;
constexpr Integer FirstRow = 36;
constexpr Integer RowPitch = 32;
constexpr Integer CommandsTop = 268;
constexpr Integer ExchangeTop = 298;
constexpr Integer ListTop = 334;
// The page is 800 x 514 at the design size and 784 x 530 at the smallest
// window: the lists end 8 pixels above the page's bottom, and the right-hand
// one, which grows with the window's width, ends with its group at the
// smallest width.
constexpr Integer ListBottom = 514 - 8;
constexpr Integer WidthGrowth = 800 - 784;
constexpr Integer GroupWidth = 362;
constexpr Integer CaptionWidth = 116;
constexpr Integer BarLeft = 118;
constexpr Integer BarWidth = 186;
constexpr Integer SpinLeft = 306;
constexpr Integer SpinWidth = 56;
constexpr Integer ButtonHeight = 25;

constexpr Integer RowTop(Integer Row) {
    return FirstRow + RowPitch * Row;
}

// The values' spin edits and check boxes click when clicked.
constexpr const char* ClickSound = "OnClick=PlaySoundonClick";

// The caption before a value, vertically centred on its row.
constexpr TPageItem Caption(const char* Name, Integer Group, Integer Row, const char* Text) {
    return {.Name = Name,
            .Kind = TPageItemKind::Label,
            .Left = Group,
            .Top = RowTop(Row) + 7,
            .Width = CaptionWidth,
            .Height = 17,
            .Caption = Text};
}
constexpr TPageItem Bar(const char* Name, Integer Group, Integer Row, const char* Field, Integer Min,
                        Integer Max) {
    return {.Name = Name,
            .Kind = TPageItemKind::DBTrackBar,
            .Left = Group + BarLeft,
            .Top = RowTop(Row),
            .Width = BarWidth,
            .Height = 30,
            .DataSource = "dsT0",
            .DataField = Field,
            .Min = Min,
            .Max = Max,
            .ImmediatePost = true};
}
constexpr TPageItem Spin(const char* Name, Integer Group, Integer Row, const char* Field, Integer Min,
                         Integer Max) {
    return {.Name = Name,
            .Kind = TPageItemKind::DBSpinEdit,
            .Left = Group + SpinLeft,
            .Top = RowTop(Row) + 4,
            .Width = SpinWidth,
            .Height = 21,
            .DataSource = "dsT0",
            .DataField = Field,
            .Min = Min,
            .Max = Max,
            .Events = ClickSound,
            .ImmediatePost = true};
}
constexpr TPageItem Check(const char* Name, Integer Group, Integer Row, const char* Field, const char* Text) {
    return {.Name = Name,
            .Kind = TPageItemKind::DBCheckBox,
            .Left = Group + BarLeft,
            .Top = RowTop(Row) + 4,
            .Width = BarWidth,
            .Height = 21,
            .Caption = Text,
            .DataSource = "dsT0",
            .DataField = Field,
            .Events = ClickSound,
            .ImmediatePost = true};
}
constexpr TPageItem Button(const char* Name, Integer Left, Integer Top, Integer Width, const char* Text,
                           const char* Events, bool Enabled = true) {
    return {.Name = Name,
            .Kind = TPageItemKind::ImageButton,
            .Left = Left,
            .Top = Top,
            .Width = Width,
            .Height = ButtonHeight,
            .Caption = Text,
            .Events = Events,
            .Enabled = Enabled};
}

TControl* MakePreferencesList(TComponent* Owner, const TPageItem&);
TControl* MakeUniversalSettingsList(TComponent* Owner, const TPageItem&);

namespace F = LiveField;
constexpr Integer L = LeftGroup, R = RightGroup;

constexpr TPageItem PreferencesItems[] = {
    {.Name = "lblPreferences",
     .Kind = TPageItemKind::Label,
     .Left = L,
     .Top = TitleTop,
     .Width = GroupWidth,
     .Height = 20,
     .Caption = "Preferences",
     .FontColor = clSilver,
     .Bold = true},
    Caption("lblContrast", L, 0, "Contrast"),
    Into<&TfrmMain::tbContrast>(Bar("tbContrast", L, 0, F::Contrast, 1, 30)),
    Spin("seContrast", L, 0, F::Contrast, 1, 30),
    Caption("lblPinpointMode", L, 1, "Pinpoint Mode"),
    Into<&TfrmMain::cbPinpointMode>(Check("cbPinpointMode", L, 1, F::PinpointMode, "  Normal")),
    Caption("lblShowSensitivity", L, 2, "Show Sensitivity"),
    Into<&TfrmMain::cbShowSensitivity>(Check("cbShowSensitivity", L, 2, F::ShowSensitivity, "  OFF")),
    Caption("lblShowModeInfo", L, 3, "Show Mode Info"),
    Into<&TfrmMain::cbShowModeInfo>(Check("cbShowModeInfo", L, 3, F::ShowModeInfo, "  OFF")),
    Caption("lblDisplayTimeout", L, 4, "Display Timeout"),
    Into<&TfrmMain::cbDisplayTimeout>(Check("cbDisplayTimeout", L, 4, F::DisplayTimeout, "  OFF")),
    Button("btnPreferencesRestoreDefaults", L, CommandsTop, 122, "Restore Defaults",
           "OnClick=btnPreferencesRestoreDefaultsClick"),
    Button("btnPreferencesSave", L + 126, CommandsTop, 88, "Save", "OnClick=btnpreferencesSaveClick"),
    Into<&TfrmMain::btnPreferencesLoad>(Button("btnPreferencesLoad", L + 218, CommandsTop, 88, "Load",
                                               "OnClick=btnPreferencesLoadClick", false)),
    Into<&TfrmMain::btnPreferencesDownload>(Button("btnPreferencesDownload", L, ExchangeTop, 88, "Download",
                                                   "OnClick=btnPreferencesDownloadClick", false)),
    Into<&TfrmMain::btnPreferencesUpload>(Button("btnPreferencesUpload", L + 92, ExchangeTop, 88, "Upload",
                                                 "OnClick=btnPreferencesUploadClick", false)),
    {.Name = "gridPreferences",
     .Kind = TPageItemKind::Custom,
     .Left = L,
     .Top = ListTop,
     .Width = GroupWidth,
     .Height = ListBottom - ListTop,
     .Anchors = TAnchors{akLeft, akTop, akBottom},
     .Create = MakePreferencesList},

    {.Name = "lblUniversalSettings",
     .Kind = TPageItemKind::Label,
     .Left = R,
     .Top = TitleTop,
     .Width = GroupWidth,
     .Height = 20,
     .Caption = "Universal Settings",
     .FontColor = clSilver,
     .Bold = true},
    Caption("lblSensitivity", R, 0, "Sensitivity"),
    Into<&TfrmMain::cbSensitivity>(Check("cbSensitivity", R, 0, F::Sensitivity, "  Auto")),
    Caption("lblSensitivityManualLevel", R, 1, "Manual Level"),
    Into<&TfrmMain::tbSensitivityManualLevel>(
        Bar("tbSensitivityManualLevel", R, 1, F::SensitivityManualLevel, 1, 30)),
    Spin("seSensitivityManualLevel", R, 1, F::SensitivityManualLevel, 1, 30),
    Caption("lblSensitivityAutoLevel", R, 2, "Auto Level"),
    Into<&TfrmMain::tbSensitivityAutoLevel>(
        Bar("tbSensitivityAutoLevel", R, 2, F::SensitivityAutoLevel, -3, 3)),
    Spin("seSensitivityAutoLevel", R, 2, F::SensitivityAutoLevel, -3, 3),
    Caption("lblAudioTresholdLevel", R, 3, "Threshold Level"),
    Into<&TfrmMain::tbAudioTresholdLevel>(Bar("tbAudioTresholdLevel", R, 3, F::AudioThresholdLevel, 1, 50)),
    Spin("seAudioTresholdLevel", R, 3, F::AudioThresholdLevel, 1, 50),
    Caption("lblAudioVolumeLimit", R, 4, "Volume Limit"),
    Into<&TfrmMain::tbAudioVolumeLimit>(Bar("tbAudioVolumeLimit", R, 4, F::AudioVolumeLimit, 1, 30)),
    Spin("seAudioVolumeLimit", R, 4, F::AudioVolumeLimit, 1, 30),
    Caption("lblAudioTresholdPitch", R, 5, "Threshold Pitch"),
    Into<&TfrmMain::tbaudioTresholdPitch>(Bar("tbaudioTresholdPitch", R, 5, F::AudioThresholdPitch, 1, 30)),
    Spin("seAudioTresholdPitch", R, 5, F::AudioThresholdPitch, 1, 30),
    Caption("lblNoiseCancel", R, 6, "Noise Cancel"),
    Into<&TfrmMain::tbNoiseCancel>(Bar("tbNoiseCancel", R, 6, F::NoiseCancel, 1, 11)),
    Spin("seNoiseCancel", R, 6, F::NoiseCancel, 1, 11),
    Button("btnUniversalSettingsRestoreDefaults", R, CommandsTop, 122, "Restore Defaults",
           "OnClick=btnUniversalSettingsRestoreDefaultsClick"),
    Button("btnUniversalSettingsSave", R + 126, CommandsTop, 88, "Save",
           "OnClick=btnUniversalSettingsSaveClick"),
    Into<&TfrmMain::btnUniversalSettingsLoad>(Button("btnUniversalSettingsLoad", R + 218, CommandsTop, 88,
                                                     "Load", "OnClick=btnUniversalSettingsLoadClick", false)),
    Into<&TfrmMain::btnUniversalSettingsDownload>(Button("btnUniversalSettingsDownload", R, ExchangeTop, 88,
                                                         "Download",
                                                         "OnClick=btnUniversalSettingsDownloadClick", false)),
    Into<&TfrmMain::btnUniversalSettingsUpload>(Button("btnUniversalSettingsUpload", R + 92, ExchangeTop, 88,
                                                       "Upload", "OnClick=btnUniversalSettingsUploadClick",
                                                       false)),
    Button("btnUniversalSettingsExport", R + 184, ExchangeTop, 88, "Export",
           "OnClick=btnUniversalSettingsExportClick"),
    Button("btnUniversalSettingsImport", R + 276, ExchangeTop, 86, "Import",
           "OnClick=btnUniversalSettingsImportClick"),
    {.Name = "gridUniversalSettings",
     .Kind = TPageItemKind::Custom,
     .Left = R,
     .Top = ListTop,
     .Width = GroupWidth + WidthGrowth,
     .Height = ListBottom - ListTop,
     // Its width and the group's place follow the page (LayOutGroups).
     .Anchors = TAnchors{akLeft, akTop, akBottom},
     .Create = MakeUniversalSettingsList},
};

TControl* MakeList(TComponent* Owner, TSavedCopyView* TfrmMain::*Into, const TSavedCopyViewDef& Def,
                   TDataSource* Source) {
    auto* Form = static_cast<TfrmMain*>(Owner);
    Form->*Into = new TSavedCopyView(Owner, Form->GetEventLog(), Def, Source);
    return (Form->*Into)->GetGrid();
}

TControl* MakePreferencesList(TComponent* Owner, const TPageItem&) {
    return MakeList(Owner, &TfrmMain::PreferencesCopies, {"gridPreferences", "ViewPreferences", "ID"},
                    static_cast<TfrmMain*>(Owner)->GetTables()->dsT0a);
}

TControl* MakeUniversalSettingsList(TComponent* Owner, const TPageItem&) {
    return MakeList(Owner, &TfrmMain::UniversalSettingsCopies,
                    {"gridUniversalSettings", "viewUniversalSettings", "ID"},
                    static_cast<TfrmMain*>(Owner)->GetTables()->dsT0b);
}

// The mark of a track bar from its minimum to the value; the auto level,
// whose range holds 0, from 0 towards the value.
void MarkValue(TcxDBTrackBar* Bar, TField* Field, bool FromZero) {
    if (Bar == nullptr || Field == nullptr || Field->IsNull()) return;
    const Integer V = Field->GetAsInteger();
    TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
    if (!FromZero) {
        P->SetSelectionStart(P->GetMin());
        P->SetSelectionEnd(V);
    } else if (V >= 0) {
        P->SetSelectionStart(0);
        P->SetSelectionEnd(V);
    } else {
        P->SetSelectionStart(V);
        P->SetSelectionEnd(0);
    }
}

void TellState(TcxDBCheckBox* Box, TField* Field, const char* On, const char* Off) {
    if (Box == nullptr || Field == nullptr || Field->IsNull()) return;
    static_cast<TcxCheckBoxProperties*>(Box->GetProperties())->SetCaption(Field->GetAsBoolean() ? On : Off);
}

void AttachPreferenceHandlers(TfrmMain* Form, TDataSet* T0) {
    struct THandler {
        const char* Field;
        void (TfrmMain::*Handler)(TField*);
    };
    static constexpr THandler Handlers[] = {
        {F::Contrast, &TfrmMain::t0_contrastChange},
        {F::PinpointMode, &TfrmMain::t0_pinpoint_modeChange},
        {F::ShowSensitivity, &TfrmMain::t0_show_sensitivityChange},
        {F::ShowModeInfo, &TfrmMain::t0_show_mode_infoChange},
        {F::DisplayTimeout, &TfrmMain::t0_display_timeoutChange},
        {F::Sensitivity, &TfrmMain::t0_sensitivityChange},
        {F::SensitivityManualLevel, &TfrmMain::t0_sensitivity_manual_levelChange},
        {F::SensitivityAutoLevel, &TfrmMain::t0_sensitivity_auto_levelChange},
        {F::AudioThresholdLevel, &TfrmMain::t0_audio_treshold_levelChange},
        {F::AudioVolumeLimit, &TfrmMain::t0_audio_volume_limitChange},
        {F::AudioThresholdPitch, &TfrmMain::t0_audio_treshold_pitchChange},
        {F::NoiseCancel, &TfrmMain::t0_noise_cancelChange},
    };
    for (const THandler& H : Handlers) {
        TField* Field = T0->FieldByName(H.Field);
        Field->OnChange = TFieldNotifyEvent(Form, H.Handler);
        // The captions and marks of the values it already holds.
        if (!T0->IsEmpty()) (Form->*H.Handler)(Field);
    }
}

// The two groups share the width the page gains beyond its design width:
// the left-hand list widens by half of it, the right-hand group moves by that
// half and its list takes the rest up to the page's right margin. Narrower
// than the design width, only the right-hand list gives way. Group holds the
// right-hand group's controls with their design places.
void LayOutGroups(TWinControl* Page, TControl* LeftList, TControl* RightList,
                  const std::vector<std::pair<TControl*, Integer>>& Group) {
    constexpr Integer DesignWidth = 800, RightMargin = 12;
    const Integer Shift = std::max<Integer>(0, Page->GetClientWidth() - DesignWidth) / 2;
    LeftList->SetWidth(GroupWidth + Shift);
    for (const auto& [Control, Left] : Group)
        Control->SetLeft(Left + Shift);
    RightList->SetWidth(std::max<Integer>(0, Page->GetClientWidth() - RightList->GetLeft() - RightMargin));
}

} // namespace

void TfrmMain::BuildPreferencesPage() {
    BuildPage(this, tsPreferences, PreferencesItems);
    {
        TControl* LeftList = PreferencesCopies->GetGrid();
        TControl* RightList = UniversalSettingsCopies->GetGrid();
        std::vector<std::pair<TControl*, Integer>> Group;
        for (Integer I = 0; I < tsPreferences->GetControlCount(); ++I)
            if (TControl* C = tsPreferences->GetControl(I); C->GetLeft() >= RightGroup)
                Group.emplace_back(C, C->GetLeft());
        TWinControl* Page = tsPreferences;
        tsPreferences->SetOnResize(TNotifyEvent([Page, LeftList, RightList, Group](TObject*) {
            LayOutGroups(Page, LeftList, RightList, Group);
        }));
    }
    for (TcxDBTrackBar* Bar :
         {tbContrast, tbSensitivityManualLevel, tbSensitivityAutoLevel, tbAudioTresholdLevel,
          tbAudioVolumeLimit, tbaudioTresholdPitch, tbNoiseCancel}) {
        TcxTrackBarProperties* P = Bar->GetTrackBarProperties();
        P->SetShowTicks(false);
    }
    PreferencesCopies->SetOnRecordCountChanged(
        [this](Integer) { ViewPreferencesDataControllerDataChanged(PreferencesCopies); });
    UniversalSettingsCopies->SetOnRecordCountChanged(
        [this](Integer) { viewUniversalSettingsDataControllerDataChanged(UniversalSettingsCopies); });

    // Captions and marks follow t0 from its first value on. Its fields exist
    // once it opens, which in the loading window is when the loading ends.
    TDataSet* T0 = GetTables()->Live(0);
    const TDataSetNotifyEvent Opened = T0->AfterOpen;
    T0->AfterOpen = TDataSetNotifyEvent([this, Opened](TDataSet* D) {
        if (Opened) Opened(D);
        AttachPreferenceHandlers(this, D);
    });
    if (T0->GetActive()) AttachPreferenceHandlers(this, T0);
}

void TfrmMain::t0_contrastChange(TField* Sender) {
    MarkValue(tbContrast, Sender, false);
}

void TfrmMain::t0_pinpoint_modeChange(TField* Sender) {
    TellState(cbPinpointMode, Sender, "   Sizing ", "   Normal ");
}

void TfrmMain::t0_show_sensitivityChange(TField* Sender) {
    TellState(cbShowSensitivity, Sender, "   ON ", "   OFF ");
}

void TfrmMain::t0_show_mode_infoChange(TField* Sender) {
    TellState(cbShowModeInfo, Sender, "   ON ", "   OFF ");
}

void TfrmMain::t0_display_timeoutChange(TField* Sender) {
    TellState(cbDisplayTimeout, Sender, "   ON ", "   OFF ");
}

void TfrmMain::t0_sensitivityChange(TField* Sender) {
    TellState(cbSensitivity, Sender, "   Manual ", "   Auto ");
}

void TfrmMain::t0_sensitivity_manual_levelChange(TField* Sender) {
    MarkValue(tbSensitivityManualLevel, Sender, false);
}

void TfrmMain::t0_sensitivity_auto_levelChange(TField* Sender) {
    MarkValue(tbSensitivityAutoLevel, Sender, true);
}

void TfrmMain::t0_audio_treshold_levelChange(TField* Sender) {
    MarkValue(tbAudioTresholdLevel, Sender, false);
}

void TfrmMain::t0_audio_volume_limitChange(TField* Sender) {
    MarkValue(tbAudioVolumeLimit, Sender, false);
}

void TfrmMain::t0_audio_treshold_pitchChange(TField* Sender) {
    MarkValue(tbaudioTresholdPitch, Sender, false);
}

void TfrmMain::t0_noise_cancelChange(TField* Sender) {
    MarkValue(tbNoiseCancel, Sender, false);
}

void TfrmMain::ViewPreferencesDataControllerDataChanged(TObject*) {
    btnPreferencesLoad->SetEnabled(PreferencesCopies->GetRecordCount() > 0);
}

void TfrmMain::viewUniversalSettingsDataControllerDataChanged(TObject*) {
    btnUniversalSettingsLoad->SetEnabled(UniversalSettingsCopies->GetRecordCount() > 0);
}
