// The window sizes the program reads from "Keldro.ini" at start: the input
// is the whole file. The main window starts over the tables of a first start
// (reading its size, switches and grid layouts), is shown and painted at
// that size, opens the pattern editor (which reads its own size) and closes,
// writing the file back. Nothing may crash, hang or take memory out of
// proportion to the file.
#include "core/MainForm.h"
#include "core/PatternEditor.h"
#include "core/ProgramDirectory.h"
#include "platform/os/HidBackend.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

void ResetWindowSystem();

namespace {

namespace fs = std::filesystem;

bool AnswerAll(const TDialogRequest&, TDialogAnswer& Answer) {
    Answer = TDialogAnswer(IDOK);
    return true;
}

void Settle() {
    for (int I = 0; I < 3; ++I)
        Application->ProcessMessages();
}

void RunProgram(const fs::path& Dir, bool WithEditor) {
    TProgramDirectoryScope Scope(PathFromOS(Dir.string()));
    auto* Form = new TfrmMain(nullptr);
    try {
        Form->AfterConstruction();
        Form->Show();
        Settle();
        Form->Update();
        if (WithEditor) {
            auto* Editor = new TfrmPattern(Form);
            try {
                Editor->AfterConstruction();
                Editor->Show();
                Settle();
                Editor->Update();
            } catch (const Exception&) {
            }
            Editor->Free();
        }
        Form->Close();
    } catch (const Exception&) {
        // Refused input ends the start with an error, as the program shows it.
    }
    Form->Free();
    ResetWindowSystem();
}

// The close syncs every table file it rewrites; in a memory-backed folder a
// sync costs nothing, so an input's time is the program's work, not the
// disk's under whatever else the machine is writing.
fs::path WorkRoot() {
    std::error_code Ignored;
    if (fs::is_directory("/dev/shm", Ignored)) return "/dev/shm";
    return fs::temp_directory_path();
}

// The tables of a first start, made once.
struct TTemplate {
    fs::path Dir = WorkRoot() / ("keldro-window-fuzz-" + std::to_string(::getpid()));
    std::map<std::string, std::string> Files;
    TTemplate() {
        setenv("KELDRO_HEADLESS", "1", 1);
        InitPlatformOS();
        UseNoHidBackend();
        InitApplication();
        SetDialogResponder(&AnswerAll);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        RunProgram(Dir, false);
        for (const auto& E : fs::directory_iterator(Dir)) {
            const std::string Ext = E.path().extension().string();
            if (Ext != ".dbf" && Ext != ".dbt") continue;
            std::ifstream In(E.path(), std::ios::binary);
            Files[E.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
        }
        if (Files.empty()) std::abort();
    }
    ~TTemplate() {
        std::error_code Ignored;
        fs::remove_all(Dir, Ignored);
    }
};

TTemplate& Template() {
    static TTemplate T;
    return T;
}

} // namespace

// The first start, which makes the tables, runs before the first input, so
// that it does not count against that input's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Template();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TTemplate& T = Template();
    fs::remove_all(T.Dir);
    fs::create_directories(T.Dir);
    for (const auto& [Name, Bytes] : T.Files)
        std::ofstream(T.Dir / Name, std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    std::ofstream(T.Dir / "Keldro.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    // The editor opens on every other input: a start alone is the cheaper run.
    RunProgram(T.Dir, Size % 2 == 0);
    return 0;
}
