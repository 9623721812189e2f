#include "platform/os/Shell.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Unicode.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

std::mutex LauncherLock;
TShellLauncher& Launcher() {
    static auto* Slot = new TShellLauncher();
    return *Slot;
}

bool StartsWithNoCase(const AnsiString& Text, const char* Prefix) {
    for (std::size_t I = 0; Prefix[I]; ++I) {
        if (I >= Text.size()) return false;
        char C = Text[I];
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
        if (C != Prefix[I]) return false;
    }
    return true;
}

TShellExecuteRecorder& Recorder() {
    static auto* Slot = new TShellExecuteRecorder();
    return *Slot;
}

HINSTANCE ShellResult(INT Code) {
    return reinterpret_cast<HINSTANCE>(static_cast<LONG_PTR>(Code));
}

} // namespace

bool IsShellOpenTarget(const AnsiString& Operation, const AnsiString& File) {
    AnsiString Verb;
    for (char C : Operation)
        Verb += (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
    if (Verb != "open") return false;
    // Control characters have no place in a link; refusing them keeps the
    // opener from seeing anything but one plain argument.
    for (char C : File)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) return false;
    return (StartsWithNoCase(File, "http://") && File.size() > 7) ||
           (StartsWithNoCase(File, "https://") && File.size() > 8) ||
           (StartsWithNoCase(File, "mailto:") && File.size() > 7);
}

int ShellSpawn(const std::vector<AnsiString>& Argv, bool Wait) {
    if (Argv.empty()) return -1;
    std::vector<char*> Args;
    for (const auto& A : Argv)
        Args.push_back(const_cast<char*>(A.c_str()));
    Args.push_back(nullptr);
    pid_t Child = -1;
    if (posix_spawnp(&Child, Args[0], nullptr, nullptr, Args.data(), environ) != 0) return -1;
    if (Wait) {
        int Status = 0;
        while (waitpid(Child, &Status, 0) < 0)
            if (errno != EINTR) return -1;
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }
    // Reap it whenever it ends, so that no zombie stays behind.
    std::thread([Child] {
        int Status = 0;
        while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Child;
}

void SetShellLauncher(TShellLauncher L) {
    std::lock_guard<std::mutex> Guard(LauncherLock);
    Launcher() = std::move(L);
}

void SetShellExecuteRecorder(TShellExecuteRecorder R) {
    std::lock_guard<std::mutex> Guard(LauncherLock);
    Recorder() = std::move(R);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR Operation, LPCSTR File, LPCSTR Parameters, LPCSTR, INT ShowCmd) {
    TShellExecuteRecorder Record;
    {
        std::lock_guard<std::mutex> Guard(LauncherLock);
        Record = Recorder();
    }
    if (Record) Record(Operation ? Operation : "", File ? File : "", ShowCmd);
    // The verb may be null for the default verb, which is "open".
    AnsiString Verb = Operation ? Operation : "open";
    if (!File || (Parameters && *Parameters) || !IsShellOpenTarget(Verb, File)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return ShellResult(SE_ERR_NOASSOC);
    }
    // Links are ANSI text; the opener wants UTF-8.
    AnsiString Target = AnsiToUtf8(File);
    TShellLauncher Custom;
    {
        std::lock_guard<std::mutex> Guard(LauncherLock);
        Custom = Launcher();
    }
    bool Started = Custom ? Custom(Target) : ShellSpawn({"xdg-open", Target}, false) > 0;
    if (!Started) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ShellResult(SE_ERR_FNF);
    }
    return ShellResult(42);
}
