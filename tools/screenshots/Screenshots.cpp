// Writes one PNG of the main window per page, built headless on fixed data:
// a fresh program directory, the simulated detector plugged in with its
// defaults and downloaded into the pages that can download.
//
//   keldro_screenshots OUTDIR [WIDTH HEIGHT]
//
// The files are OUTDIR/<page>.png, the page's name without "ts" in lower
// case (start.png, preferences.png, modes.png ...), and the backup page with
// each later page of its overview (backup-2.png .. backup-7.png).
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/DetectorLink.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/os/HidBackend.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/editors/cxLabel.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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
        Detector.Plug();
        Application->Initialize();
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
        for (const char* B : {"btnPreferencesDownload", "btnUniversalSettingsDownload", "btnModesDownload"})
            Download(Form, B);
        // Two backups of what was downloaded, for the backup page's archive
        // and overview.
        for (int I = 0; I < 2; ++I)
            if (auto* Save = dynamic_cast<TControl*>(Form->FindComponent("btnBSaveAsNew"))) Save->Click();
        // The start page first, as the window opens on it; then every page
        // a button selects.
        auto Shoot = [&](TcxTabSheet* Page, const std::string& Suffix = "") {
            Pump();
            Form->Repaint();
            Pump();
            std::string Name = FileName(Page->GetName());
            Name.insert(Name.size() - 4, Suffix);
            const std::string File = (Out / Name).string();
            const bool Ok = SaveWindowPng(Form->GetHandle(), File.c_str());
            std::printf("%s: %s\n", File.c_str(), Ok ? "written" : "failed");
            if (!Ok) Status = 1;
        };
        Shoot(Form->pcMain->GetActivePage());
        for (auto* B : {Form->JvTransparentButton5, Form->JvTransparentButton1, Form->JvTransparentButton2,
                        Form->JvTransparentButton3, Form->JvTransparentButton4, Form->JvTransparentButton8}) {
            B->Click();
            Shoot(Form->pcMain->GetActivePage());
        }
        // The backup page once more with each later page of its overview:
        // backup-2.png .. backup-7.png.
        Form->JvTransparentButton5->Click();
        for (Integer I = 1; I < Form->AdvOfficePager1->GetPageCount(); ++I) {
            Form->AdvOfficePager1->SetActivePageIndex(I);
            Shoot(Form->tsBackup, "-" + std::to_string(I + 1));
        }
        Form->Close();
        Pump();
        DoneApplication();
    }
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
    return Status;
}
