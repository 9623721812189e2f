// The main window's transfer buttons: each plays its click where the button
// has one of its own, then hands its inputs (the selected slot, a file name
// asked through the dialogs) to the tables, transfers, copies and files.
#include "core/MainForm.h"

#include "controls/JvImageButton.h"
#include "core/DetectorLink.h"
#include "core/FileTransfers.h"
#include "core/HourGlass.h"
#include "core/NamedCopies.h"
#include "core/ProgramTables.h"
#include "core/Sounds.h"
#include "core/TransferBatches.h"
#include "core/Transfers.h"
#include "platform/rtl/Filer.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"

void TfrmMain::BuildTransfers() {
    // The tables open when the window's loading ends; the live records are
    // seeded after that (LoadedTransfers).
    FTables = std::make_unique<TProgramTables>(this);
    FTransfers = std::make_unique<TDetectorTransfers>(FLink, FTables.get(), &FPatterns);
    FBatches = std::make_unique<TTransferBatches>(FTransfers.get(), FLink, &FPatterns);
    FBatches->OnPlaySound = [this](const AnsiString& Name) { PlaySound(Name); };
    FBatches->OnCutOff = [this](bool Upload, const std::vector<AnsiString>& Done,
                                const std::vector<AnsiString>& Missing) {
        ShowCutOff(Upload, Done, Missing);
    };
    FBatches->OnFinished = [this] {
        if (!FCloseAfterBatch) return;
        FCloseAfterBatch = false;
        Close();
    };
    FCopies = std::make_unique<TNamedCopies>(FTables.get(), &FPatterns, bmp->GetPicture()->GetBitmap());
    FFiles = std::make_unique<TFileTransfers>(FTables.get(), &FPatterns);
}

void TfrmMain::LoadedTransfers() {
    FTables->initTableT0();
}

bool TfrmMain::CloseQuery() {
    // Closing from inside a batch's wait would free what the batch still
    // uses: the close is taken up when the batch ends.
    if (FBatches != nullptr && FBatches->IsRunning()) {
        FCloseAfterBatch = true;
        return false;
    }
    return TForm::CloseQuery();
}

void TfrmMain::PlayClickSound() {
    if (GetSoundOn()) PlaySound(SoundClick);
}

bool TfrmMain::SlotActionsWait() {
    if (FBatches == nullptr || !FBatches->IsRunning()) return false;
    MessageDlg(
        "The detector's patterns are being transferred.\nPlease try again when the transfer has ended.",
        mtInformation, TMsgDlgButtons{mbOK}, 0);
    return true;
}

namespace {

AnsiString JoinParts(const std::vector<AnsiString>& Parts) {
    if (Parts.empty()) return "nothing";
    AnsiString Text;
    for (std::size_t I = 0; I < Parts.size(); ++I)
        Text += (I == 0 ? "" : ", ") + Parts[I];
    return Text;
}

} // namespace

void TfrmMain::ShowCutOff(bool Upload, const std::vector<AnsiString>& Done,
                          const std::vector<AnsiString>& Missing) {
    if (Upload) {
        MessageDlg("The detector was disconnected during the upload: it was only partly written.\n\n"
                   "Written: " +
                       JoinParts(Done) + ".\nNot written: " + JoinParts(Missing) +
                       ".\n\nConnect the detector and upload again.",
                   mtWarning, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    // What was not read keeps the values it had before the download.
    MessageDlg("The detector was disconnected during the download: it was only partly read.\n\n"
               "Read: " +
                   JoinParts(Done) + ".\nNot read (unchanged): " + JoinParts(Missing) +
                   ".\n\nConnect the detector and download again.",
               mtWarning, TMsgDlgButtons{mbOK}, 0);
}

template <class F> void TfrmMain::Busy(F&& Body) {
    PlayClickSound();
    {
        THourGlass Wait;
        Body();
    }
    if (GetSoundOn()) PlaySound(SoundDone);
}

void TfrmMain::btnPreferencesRestoreDefaultsClick(TObject*) {
    PlayClickSound();
    FTransfers->RestorePreferenceDefaults();
}

void TfrmMain::btnUniversalSettingsRestoreDefaultsClick(TObject*) {
    PlayClickSound();
    FTransfers->RestoreUniversalDefaults();
}

void TfrmMain::btnpreferencesSaveClick(TObject*) {
    PlayClickSound();
    FCopies->SavePreferencesAs();
}

void TfrmMain::btnUniversalSettingsSaveClick(TObject*) {
    PlayClickSound();
    FCopies->SaveUniversalSettingsAs();
}

void TfrmMain::btnPreferencesLoadClick(TObject*) {
    PlayClickSound();
    FCopies->LoadPreferences();
}

void TfrmMain::btnUniversalSettingsLoadClick(TObject*) {
    PlayClickSound();
    FCopies->LoadUniversalSettings();
}

void TfrmMain::btnPreferencesDownloadClick(TObject*) {
    FTransfers->DownloadPreferences(); // the link plays the click
}

void TfrmMain::btnUniversalSettingsDownloadClick(TObject*) {
    FTransfers->DownloadUniversalSettings();
}

void TfrmMain::btnPreferencesUploadClick(TObject*) {
    FTransfers->UploadPreferences();
}

void TfrmMain::btnUniversalSettingsUploadClick(TObject*) {
    FTransfers->UploadUniversalSettings();
}

void TfrmMain::btnUniversalSettingsExportClick(TObject*) {
    PlayClickSound();
    const AnsiString Name = AskFileName(SaveDialog, UniversalSettingsFileKind);
    if (!Name.empty()) FFiles->ExportUniversalSettings(Name);
}

void TfrmMain::btnUniversalSettingsImportClick(TObject*) {
    PlayClickSound();
    const AnsiString Name = AskFileName(OpenDialog, UniversalSettingsFileKind);
    if (!Name.empty()) FFiles->ImportUniversalSettings(Name);
}

void TfrmMain::btnPDownloadClick(TObject*) {
    if (SlotActionsWait()) return;
    FTransfers->DownloadPattern(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPUploadClick(TObject*) {
    if (SlotActionsWait()) return;
    FTransfers->UploadPattern(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPDownloadAllClick(TObject*) {
    // The batch leaves the user's selection as it was; the slot buttons
    // come back to what it allows.
    if (FBatches->DownloadAllPatterns()) SelectPatternSlot(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPUploadAllClick(TObject*) {
    if (FBatches->UploadAllPatterns()) SelectPatternSlot(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPExportClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (SlotActionsWait()) return;
    const AnsiString Name = AskFileName(SaveDialog, PatternFileKind);
    if (!Name.empty()) FFiles->ExportPattern(FPatterns.SelectedPatternSlot, Name);
}

void TfrmMain::btnPImportClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (SlotActionsWait()) return;
    const AnsiString Name = AskFileName(OpenDialog, PatternFileKind);
    if (Name.empty()) return;
    FFiles->ImportPattern(FPatterns.SelectedPatternSlot, Name);
    RepaintPatternSlot(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPSaveAsNewClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (SlotActionsWait()) return;
    FCopies->SavePatternAs(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPSaveClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (SlotActionsWait()) return;
    FCopies->SavePattern(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPLoadClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (SlotActionsWait()) return;
    FCopies->LoadPattern(FPatterns.SelectedPatternSlot);
    RepaintPatternSlot(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnBSaveAsNewClick(TObject* Sender) {
    // "Save" shares this handler on the backup page.
    if (Sender != nullptr && Sender == static_cast<TObject*>(btnBSave)) {
        btnBSaveClick(Sender);
        return;
    }
    Busy([this] { FCopies->SaveBackupAs(); });
}

void TfrmMain::btnBSaveClick(TObject*) {
    Busy([this] { FCopies->SaveBackup(); });
}

void TfrmMain::btnBLoadClick(TObject*) {
    Busy([this] { FCopies->LoadBackup(); });
}

void TfrmMain::btnBDownloadClick(TObject*) {
    PlayClickSound();
    if (!FBatches->IsRunning()) FBatchModeSelector = cbModeDownload;
    FBatches->DownloadEverything();
}

void TfrmMain::btnBUploadClick(TObject*) {
    PlayClickSound();
    if (!FBatches->IsRunning()) FBatchModeSelector = cbModeUpload;
    FBatches->UploadEverything();
}

void TfrmMain::btnBExportClick(TObject*) {
    PlayClickSound();
    const AnsiString Name = AskFileName(SaveDialog, DetectorImageFileKind);
    if (Name.empty()) return;
    FFiles->ExportImage(Name);
    if (GetSoundOn()) PlaySound(SoundDone);
}

void TfrmMain::btnBImportClick(TObject*) {
    PlayClickSound();
    const AnsiString Name = AskFileName(OpenDialog, DetectorImageFileKind);
    if (Name.empty()) return;
    FFiles->ImportImage(Name);
    if (GetSoundOn()) PlaySound(SoundDone);
}

void TfrmMain::PublishTransferHandlers(TPublisher& P) {
    P.Method("btnPreferencesRestoreDefaultsClick", &TfrmMain::btnPreferencesRestoreDefaultsClick);
    P.Method("btnUniversalSettingsRestoreDefaultsClick", &TfrmMain::btnUniversalSettingsRestoreDefaultsClick);
    P.Method("btnpreferencesSaveClick", &TfrmMain::btnpreferencesSaveClick);
    P.Method("btnUniversalSettingsSaveClick", &TfrmMain::btnUniversalSettingsSaveClick);
    P.Method("btnPreferencesLoadClick", &TfrmMain::btnPreferencesLoadClick);
    P.Method("btnUniversalSettingsLoadClick", &TfrmMain::btnUniversalSettingsLoadClick);
    P.Method("btnPreferencesDownloadClick", &TfrmMain::btnPreferencesDownloadClick);
    P.Method("btnUniversalSettingsDownloadClick", &TfrmMain::btnUniversalSettingsDownloadClick);
    P.Method("btnPreferencesUploadClick", &TfrmMain::btnPreferencesUploadClick);
    P.Method("btnUniversalSettingsUploadClick", &TfrmMain::btnUniversalSettingsUploadClick);
    P.Method("btnUniversalSettingsExportClick", &TfrmMain::btnUniversalSettingsExportClick);
    P.Method("btnUniversalSettingsImportClick", &TfrmMain::btnUniversalSettingsImportClick);
    P.Method("btnPDownloadClick", &TfrmMain::btnPDownloadClick);
    P.Method("btnPUploadClick", &TfrmMain::btnPUploadClick);
    P.Method("btnPDownloadAllClick", &TfrmMain::btnPDownloadAllClick);
    P.Method("btnPUploadAllClick", &TfrmMain::btnPUploadAllClick);
    P.Method("btnPExportClick", &TfrmMain::btnPExportClick);
    P.Method("btnPImportClick", &TfrmMain::btnPImportClick);
    P.Method("btnPSaveAsNewClick", &TfrmMain::btnPSaveAsNewClick);
    P.Method("btnPSaveClick", &TfrmMain::btnPSaveClick);
    P.Method("btnPLoadClick", &TfrmMain::btnPLoadClick);
    P.Method("btnBSaveAsNewClick", &TfrmMain::btnBSaveAsNewClick);
    P.Method("btnBSaveClick", &TfrmMain::btnBSaveClick);
    P.Method("btnBLoadClick", &TfrmMain::btnBLoadClick);
    P.Method("btnBDownloadClick", &TfrmMain::btnBDownloadClick);
    P.Method("btnBUploadClick", &TfrmMain::btnBUploadClick);
    P.Method("btnBExportClick", &TfrmMain::btnBExportClick);
    P.Method("btnBImportClick", &TfrmMain::btnBImportClick);
}
