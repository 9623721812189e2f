// The main window's life: what its creation sets up once the components
// exist, and what its close writes back. The stored tables are read here at
// start and written here at close only; between the two every named copy
// lives in the memory mirrors.
//
// Keldro.ini, section "frmMain" (decimal integers; booleans "1"/"0", read
// as integers, non-zero true):
//   ClientHeight  client height   600
//   ClientWidth   client width    800
//   sound         sound switch    1
//   readonly      cbReadOnly      1
#include "core/BackupMigration.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/TableRewrite.h"
#include "core/hid/HidController.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/StdCtrls.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"
#include "support/JvAppIniStorage.h"
#include "support/JvFormPlacement.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGridDBTableView.h"

#include <vector>

namespace {

constexpr const char* SettingsSection = "frmMain";
constexpr const char* SettingsFileName = "Keldro.ini";

// The stored tables in the order of loading and of writing back.
constexpr TStoredTable MirrorOrder[5] = {TStoredTable::Backup, TStoredTable::Preferences,
                                         TStoredTable::UniversalSettings, TStoredTable::Modes,
                                         TStoredTable::Patterns};

} // namespace

void TfrmMain::PublishLifecycle(TPublisher& P) {
    P.Method("FormCreate", &TfrmMain::FormCreate);
    P.Method("FormClose", &TfrmMain::FormClose);
}

void TfrmMain::ShowStartPage() {
    pcMain->SetHideTabs(true);
    pcMain->SetActivePage(tsStart);
}

namespace {

// Every grid table view the window owns, in component order.
std::vector<TcxGridDBTableView*> GridViews(TComponent* Owner) {
    std::vector<TcxGridDBTableView*> Views;
    for (Integer I = 0; I < Owner->GetComponentCount(); ++I)
        if (auto* V = dynamic_cast<TcxGridDBTableView*>(Owner->GetComponent(I))) Views.push_back(V);
    return Views;
}

} // namespace

void TfrmMain::RestoreGridLayouts(const AnsiString& IniFileName) {
    for (TcxGridDBTableView* V : GridViews(this)) {
        // A damaged section costs that view its stored layout, not the start.
        try {
            V->RestoreLayoutFromIni(IniFileName, false, "", TcxGridLayoutOptions{gloFilter}, false);
        } catch (const Exception& E) {
            FEventLog->LogEvent(" Layout of " + V->GetName() + " not restored: " + E.GetMessage());
        }
    }
}

void TfrmMain::StoreGridLayouts(const AnsiString& IniFileName) {
    for (TcxGridDBTableView* V : GridViews(this))
        V->StoreLayoutToIni(IniFileName, false, "", TcxGridLayoutOptions{gloFilter});
}

void TfrmMain::FormCreate(TObject*) {
    ShowStartPage();
    FProgramDirectory = ProgramDirectory();
    const AnsiString IniName = FProgramDirectory + "\\" + SettingsFileName;
    storageMain->SetFileName(IniName);
    // The list is empty here; a detector already plugged in is claimed by
    // the controller's first scan once the message loop runs.
    USB->Enumerate();
    // The live tables were seeded when the window's loading ended.

    FSettings = std::make_unique<TIniFile>(IniName);
    SetClientHeight(FSettings->ReadInteger(SettingsSection, "ClientHeight", 600));
    SetClientWidth(FSettings->ReadInteger(SettingsSection, "ClientWidth", 800));
    SetSoundOn(FSettings->ReadBool(SettingsSection, "sound", true));
    cbReadOnly->SetChecked(FSettings->ReadBool(SettingsSection, "readonly", true));

    FEventLog->LogEvent(" Application Keldro started");
    ShowSoundSwitch(GetSoundOn());
    RestoreGridLayouts(IniName);

    // A close interrupted by a crash is finished (or undone) before any
    // table is read.
    for (TStoredTable T : MirrorOrder)
        TTableRewrite(FProgramDirectory, StoredFileName(T)).Recover();
    for (TStoredTable T : {TStoredTable::Preferences, TStoredTable::UniversalSettings, TStoredTable::Modes,
                           TStoredTable::Patterns}) {
        TDbf* D = FTables->Stored(T);
        D->Close();
        D->SetFilePath(FProgramDirectory + "\\");
        D->Open();
    }
    try {
        OpenBackupTable(*FTables, FProgramDirectory);
    } catch (const Exception&) {
        MigrateBackupTable(*FTables, FProgramDirectory);
    }
    LoadMirrors();
}

void TfrmMain::LoadMirrors() {
    for (std::size_t K = 0; K < 5; ++K)
        FTables->Mirror(MirrorOrder[K])->DisableControls();
    // Controls come back whatever happens.
    ScopeGuard Enable([this] {
        for (TStoredTable T : MirrorOrder)
            FTables->Mirror(T)->EnableControls();
    });
    for (std::size_t K = 0; K < 5; ++K) {
        TkbmMemTable* M = FTables->Mirror(MirrorOrder[K]);
        M->LoadFromDataSet(FTables->Stored(MirrorOrder[K]), 0);
        FMirrorLoaded[K] = true;
    }
    for (TStoredTable T : MirrorOrder)
        FTables->T0amAfterDelete(FTables->Mirror(T));
}

void TfrmMain::RewriteStoredTables() {
    for (TStoredTable T : MirrorOrder)
        FTables->Mirror(T)->DisableControls();
    // Controls come back whatever happens.
    ScopeGuard Enable([this] {
        for (TStoredTable T : MirrorOrder)
            FTables->Mirror(T)->EnableControls();
    });
    for (std::size_t K = 0; K < 5; ++K) {
        // A mirror that never loaded holds nothing of the table's: writing
        // it back would empty the table.
        if (!FMirrorLoaded[K]) continue;
        const TStoredTable T = MirrorOrder[K];
        TTableRewrite(FProgramDirectory, StoredFileName(T))
            .Rewrite(FTables->Mirror(T), StoredLayout(T), FTables->Stored(T));
    }
}

void TfrmMain::FormClose(TObject*, TCloseAction&) {
    // A creation that stopped before the program directory was known has
    // nothing to write back, and nowhere to write it.
    if (FProgramDirectory.empty()) return;
    const AnsiString IniName = FProgramDirectory + "\\" + SettingsFileName;
    RewriteStoredTables();

    if (timerConnection->GetEnabled() && FLink->GetClaimedDevice() != nullptr) {
        TJvHidDevice* Device = FLink->GetClaimedDevice();
        FLink->SetClaimedDevice(nullptr);
        FLink->DeviceReleased();
        Device->Free();
    } else {
        FLink->SetClaimedDevice(nullptr);
    }

    if (storageMain != nullptr) {
        storageMain->BeginUpdate();
        FreeAndNil(storageMain);
    }
    FreeAndNil(fsMain);

    if (FSettings) {
        FSettings->WriteInteger(SettingsSection, "ClientHeight", GetClientHeight());
        FSettings->WriteInteger(SettingsSection, "ClientWidth", GetClientWidth());
        FSettings->WriteBool(SettingsSection, "sound", GetSoundOn());
        FSettings->WriteBool(SettingsSection, "readonly", cbReadOnly->GetChecked());
        FSettings.reset();
    }

    FEventLog->LogEvent(" Application Keldro closed");
    FEventLog->SaveLogFile(FProgramDirectory + "\\" + LogFileName);
    StoreGridLayouts(IniName);
}
