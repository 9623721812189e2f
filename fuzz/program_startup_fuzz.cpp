// The program's start over the tables beside it, one of them replaced by
// arbitrary bytes: another layout, a file cut short, junk values. The start
// keeps a file it cannot read whole aside and says so, and loads the rest
// (the backup migration included); the saved copies then load into the live
// values, and the close writes the mirrors back. Nothing may crash, hang or
// read out of bounds.
//
// Input: the bytes of one file; which of the program's table and memo files
// they replace is the input's size modulo the number of those files (the
// others are as a first start made them, with one saved copy each).
#include "core/MainForm.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "platform/os/HidBackend.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "storage/memtable/MemTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>

void ResetWindowSystem();

namespace {

namespace fs = std::filesystem;

// Every dialog is answered at once, as a user pressing its default button.
bool AnswerAll(const TDialogRequest&, TDialogAnswer& Answer) {
    Answer = TDialogAnswer(IDOK);
    return true;
}

// A whole start, the four Load buttons, and the close.
void RunProgram(const fs::path& Dir, bool LoadCopies) {
    TProgramDirectoryScope Scope(PathFromOS(Dir.string()));
    auto* Form = new TfrmMain(nullptr);
    try {
        Form->AfterConstruction();
        if (LoadCopies) {
            Form->GetPatterns().SelectedPatternSlot = 3;
            Form->btnPreferencesLoadClick(nullptr);
            Form->btnUniversalSettingsLoadClick(nullptr);
            Form->btnPLoadClick(nullptr);
            Form->btnBLoadClick(nullptr);
        }
        Form->Close();
    } catch (const Exception&) {
        // Refused input ends the start with an error, as the program shows it.
    }
    Form->Free();
    ResetWindowSystem();
}

struct TTemplate {
    fs::path Dir = fs::temp_directory_path() / ("keldro-startup-fuzz-" + std::to_string(::getpid()));
    std::map<std::string, std::string> Files;
    TTemplate() {
        setenv("KELDRO_HEADLESS", "1", 1);
        InitPlatformOS();
        UseNoHidBackend();
        InitApplication();
        SetDialogResponder(&AnswerAll);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        // A first start makes the tables; a second saves one copy of each kind.
        RunProgram(Dir, false);
        {
            TProgramDirectoryScope Scope(PathFromOS(Dir.string()));
            auto* Form = new TfrmMain(nullptr);
            Form->AfterConstruction();
            Form->GetPatterns().SelectedPatternSlot = 3;
            Form->btnpreferencesSaveClick(nullptr);
            Form->btnUniversalSettingsSaveClick(nullptr);
            Form->btnPSaveAsNewClick(nullptr);
            Form->btnBSaveAsNewClick(nullptr);
            Form->Close();
            Form->Free();
            ResetWindowSystem();
        }
        for (const auto& E : fs::directory_iterator(Dir)) {
            const std::string Ext = E.path().extension().string();
            if (Ext != ".dbf" && Ext != ".dbt") continue;
            std::ifstream In(E.path(), std::ios::binary);
            Files[E.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
        }
        if (Files.empty()) std::abort();
    }
    // Each run's folder goes with the run: replays in a test suite would
    // otherwise leave one behind every time.
    ~TTemplate() {
        std::error_code Ignored;
        fs::remove_all(Dir, Ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TTemplate T;
    fs::remove_all(T.Dir);
    fs::create_directories(T.Dir);
    auto Target = T.Files.begin();
    std::advance(Target, static_cast<std::ptrdiff_t>(Size % T.Files.size()));
    for (const auto& [Name, Bytes] : T.Files) {
        std::ofstream Out(T.Dir / Name, std::ios::binary);
        if (Name == Target->first)
            Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
        else
            Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    }
    RunProgram(T.Dir, true);
    return 0;
}
