// Writes one PNG of the main window per page, built headless on fixed data:
// a fresh program directory, the simulated detector plugged in with its
// defaults and downloaded into the pages that can download, three of its
// pattern slots kept in the archive.
//
//   keldro_screenshots OUTDIR [WIDTH HEIGHT]
//
// The files are OUTDIR/<page>.png, the page's name without "ts" in lower
// case (start.png, preferences.png, modes.png ...); the patterns page's
// other sub-pages are patterns-mypatterns.png and patterns-mymodepatterns.png;
// the backup page with each later page of its overview (backup-2.png ..
// backup-7.png); and the pattern editor's two pages at the editor's least
// size, on the detector's SmartFind pattern kept in the archive with its
// notes, a range selected (pattern-editor.png, pattern-editor-details.png);
// and the print form at its design size with the two backups marked for
// printing prepared in its preview (print-preview.png).
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/DetectorCommand.h"
#include "core/DetectorLink.h"
#include "core/LiveValues.h"
#include "core/MainForm.h"
#include "core/NamedCopies.h"
#include "core/PatternEditor.h"
#include "core/PatternSlots.h"
#include "core/PrintForm.h"
#include "core/ProgramTables.h"
#include "core/Transfers.h"
#include "core/ProgramDirectory.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/HidBackend.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"
#include "report/objects/frObjects.h"
#include "ui/foundation/cxPageControl.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxLabel.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

void Pump() {
    PumpMessages();
    CheckSynchronize(0);
}

// A bound in real time only so that a broken link ends the tool.
bool PumpUntil(const std::function<bool()>& Done) {
    const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Limit) return false;
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Downloads through the page's own button, when the page has it.
void Download(TfrmMain* Form, const char* Button) {
    auto* B = dynamic_cast<TControl*>(Form->FindComponent(Button));
    if (B == nullptr || !B->GetEnabled()) return;
    B->Click();
    PumpUntil([Form] { return Form->GetLink()->GetRunningCommand().empty(); });
}

// The page's file name: its name without "ts", in lower case.
std::string FileName(const AnsiString& PageName) {
    std::string Name(PageName.substr(2));
    for (char& C : Name)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Name + ".png";
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc != 2 && Argc != 4) {
        std::fprintf(stderr, "usage: %s OUTDIR [WIDTH HEIGHT]\n", Argv[0]);
        return 2;
    }
    const std::filesystem::path Out = Argv[1];
    std::filesystem::create_directories(Out);
    // A program directory of its own, so that no stored copy of an earlier
    // run shows.
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                                      ("keldro-screenshots-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    int Status = 0;
    {
        TProgramDirectoryScope Scope(AnsiString(Dir.string()));
        setenv("KELDRO_HEADLESS", "1", 1);
        InitPlatformOS();
        UseVirtualHidBackend();
        InitApplication();
        TDetectorEmulator Detector;
        // Each slot rejects a band of its own, so that the slot grids differ.
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
            TPatternGrid Pattern;
            for (int C = 1; C <= PatternColumns; ++C)
                for (int R = 1; R <= PatternRows; ++R)
                    if (C <= 2 * Slot + 4 || R > PatternRows - Slot) Pattern.Set(C, R, 1);
            const TPackedPattern Packed = PackPattern(Pattern);
            Detector.GetModel().SetSlotPattern(PatternSlotSelector(Slot), TDetectorBytes(Packed.begin(), Packed.end()));
        }
        Detector.Plug();
        Application->Initialize();
        // The report library, for the print form.
        auto ReportGlobals = std::make_unique<TfrGlobals>();
        frInitReportObjects();
        TfrmMain* Form = nullptr;
        Application->CreateForm(Form);
        Form->SetSoundOn(false);
        if (Argc == 4) {
            Form->SetClientWidth(std::atoi(Argv[2]));
            Form->SetClientHeight(std::atoi(Argv[3]));
        }
        Form->Show();
        if (!PumpUntil([Form] { return Form->GetLink()->GetClaimedDevice() != nullptr; }))
            std::fprintf(stderr, "the simulated detector was not claimed\n");
        for (const char* B : {"btnPreferencesDownload", "btnUniversalSettingsDownload", "btnModesDownload",
                              "btnPDownloadAll"})
            Download(Form, B);
        // Three slots kept in the pattern archive.
        for (Integer Slot : {1, 3, 9}) {
            Form->SelectPatternSlot(Slot);
            Form->btnPSaveAsNew->Click();
        }
        Form->SelectPatternSlot(0);
        // Two backups of what was downloaded, for the backup page's archive
        // and overview.
        for (int I = 0; I < 2; ++I)
            Form->btnBSaveAsNew->Click();
        // The start page first, as the window opens on it; then every page
        // a button selects.
        auto ShootAs = [&](const std::string& Name) {
            Pump();
            Form->Repaint();
            Pump();
            const std::string File = (Out / Name).string();
            const bool Ok = SaveWindowPng(Form->GetHandle(), File.c_str());
            std::printf("%s: %s\n", File.c_str(), Ok ? "written" : "failed");
            if (!Ok) Status = 1;
        };
        auto Shoot = [&](TcxTabSheet* Page, const std::string& Suffix = "") {
            std::string Name = FileName(Page->GetName());
            Name.insert(Name.size() - 4, Suffix);
            ShootAs(Name);
        };
        Shoot(Form->pcMain->GetActivePage());
        for (auto* B : {Form->JvTransparentButton5, Form->JvTransparentButton1, Form->JvTransparentButton2,
                        Form->JvTransparentButton3, Form->JvTransparentButton4, Form->JvTransparentButton8}) {
            B->Click();
            if (B != Form->JvTransparentButton3) {
                Shoot(Form->pcMain->GetActivePage());
                continue;
            }
            // The patterns page with a slot selected on each of its sub-pages.
            const std::pair<TJvTransparentButton*, TStringGrid*> SubPages[] = {
                {Form->btnCurrentPatterns, Form->gridPQuickMask},
                {Form->btnMyPatterns, Form->gridPMyPattern2},
                {Form->btnMyModePatterns, Form->gridPMyMode1}};
            for (const auto& [SubPage, Slot] : SubPages) {
                SubPage->Click();
                Pump();
                Slot->SetFocus();
                ShootAs(SubPage == Form->btnCurrentPatterns
                            ? FileName(Form->pcMain->GetActivePage()->GetName())
                            : "patterns-" + FileName(Form->pcPatterns->GetActivePage()->GetName()));
            }
        }
        // The backup page once more with each later page of its overview:
        // backup-2.png .. backup-7.png.
        Form->JvTransparentButton5->Click();
        for (Integer I = 1; I < Form->AdvOfficePager1->GetPageCount(); ++I) {
            Form->AdvOfficePager1->SetActivePageIndex(I);
            Shoot(Form->tsBackup, "-" + std::to_string(I + 1));
        }

        // The detector's SmartFind slot rejects the iron and the low
        // conductors.
        TPatternGrid SmartFind;
        for (int C = 1; C <= PatternColumns; ++C)
            for (int R = 1; R <= PatternRows; ++R)
                if (C <= 12 || (C <= 22 && R >= 24) || (C >= 44 && R <= 6)) SmartFind.Set(C, R, 1);
        const TPackedPattern Packed = PackPattern(SmartFind);
        Detector.GetModel().SetSlotPattern(0x28, std::vector<std::uint8_t>(Packed.begin(), Packed.end()));
        Form->GetTransfers()->DownloadPattern(1);
        PumpUntil([Form] { return Form->GetLink()->GetRunningCommand().empty(); });
        // Kept in the archive with its notes, which the editor's details
        // page shows.
        Form->GetCopies()->SavePatternAs(1);
        TDataSet* Archive = Form->GetTables()->tbPm;
        EditAndPost(Archive, [Archive] {
            const std::pair<const char*, const char*> Notes[] = {
                {"DESCRIPT", "Coins along the old footpath"}, {"LOCATION", "Town park"},
                {"SOILCOND", "Dry, mineralised"}, {"EMI", "Low"}, {"TRASH", "Pull tabs, foil"}, {"IRON", "Nails"},
                {"MODES", "My Mode 1"}, {"DPATTERN", "SmartFind"}};
            for (auto [Field, Text] : Notes)
                Archive->FieldByName(Field)->SetAsString(Text);
            for (const char* Target : {"CLADCOINS", "AGCOINS", "AUCOINS", "AUJEWELRY", "AUNUGGETS", "AGJEWELRY",
                                       "BUTTONS", "BULLETS", "BELTPLAT", "AIRON", "OTHER", "RELICS", "FOIL",
                                       "PULLTABS", "BTAILS", "CROWNCAPS", "SCREWCAPS", "NAILS", "RIRON",
                                       "IRONCOINS", "ROTHER"})
                Archive->FieldByName(Target)->SetAsBoolean(false);
            for (const char* Target : {"CLADCOINS", "AGCOINS", "RELICS", "FOIL", "PULLTABS", "NAILS"})
                Archive->FieldByName(Target)->SetAsBoolean(true);
            const std::pair<const char*, Integer> Settings[] = {
                {"SENSMODE", 0},    {"MANSENSLVL", 22}, {"AUTSENSLVL", 1}, {"TRESHVOLVL", 12}, {"VOLLIMIT", 25},
                {"VOLUMEGAIN", 24}, {"RESPONSE", 0},    {"IDNOTONES", 3},  {"IDSOUNDS", 1},    {"IDVARIABIL", 25},
                {"IDLIMITS", 30},   {"TRESHPITCH", 15}, {"RECDEEP", 0},    {"RECFAST", 1},     {"TRASHDENS", 0},
                {"GROUND", 1},      {"NOISECANCL", 6}};
            for (auto [Field, Value] : Settings)
                Archive->FieldByName(Field)->SetAsInteger(Value);
        });
        auto* Editor = new TfrmPattern(Form);
        Editor->AfterConstruction();
        Editor->SetPattern(Form->GetPatterns().Slot(1));
        Editor->gridPattern->SetSelection(TGridRect{12, 8, 20, 14});
        Editor->Show();
        for (const char* Name : {"pattern-editor.png", "pattern-editor-details.png"}) {
            Pump();
            Editor->Repaint();
            Pump();
            const std::string File = (Out / Name).string();
            const bool Ok = SaveWindowPng(Editor->GetHandle(), File.c_str());
            std::printf("%s: %s\n", File.c_str(), Ok ? "written" : "failed");
            if (!Ok) Status = 1;
            Editor->btnShowDetailsClick(nullptr);
        }
        Editor->Close();
        Editor->Free();

        // The print form as "Print selected" opens it, with both backups
        // marked, before its timer maximizes it.
        Form->SelectAll1Click(nullptr);
        auto* Print = new TfrmTisk(Form, Form->GetTables()->dsB);
        Print->AfterConstruction();
        Print->frReport->SetPreview(Print->frPreview);
        Print->frReport->PrepareReport();
        Print->frReport->ShowPreparedReport();
        Print->Show();
        Print->Timer1->SetEnabled(false);
        Pump();
        Print->Repaint();
        Pump();
        {
            const std::string File = (Out / "print-preview.png").string();
            const bool Ok = SaveWindowPng(Print->GetHandle(), File.c_str());
            std::printf("%s: %s\n", File.c_str(), Ok ? "written" : "failed");
            if (!Ok) Status = 1;
        }
        Print->Close();
        Print->Free();
        Form->Close();
        Pump();
        frDoneReportObjects();
        ReportGlobals.reset();
        DoneApplication();
    }
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
    return Status;
}
