#include "platform/os/Shell.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Unicode.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// What a program prints on its standard output (at most 4 KiB), or nothing
// when it cannot be started or fails.
std::string OutputOf(const std::vector<const char*>& Argv) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) return {};
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    std::vector<char*> Args;
    for (const char* A : Argv)
        Args.push_back(const_cast<char*>(A));
    Args.push_back(nullptr);
    pid_t Child = -1;
    const bool Spawned = posix_spawnp(&Child, Args[0], &Actions, nullptr, Args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&Actions);
    ::close(Pipe[1]);
    std::string Out;
    if (Spawned) {
        char Buffer[512];
        for (ssize_t N; Out.size() < 4096 &&
                        ((N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0 || (N < 0 && errno == EINTR));)
            if (N > 0) Out.append(Buffer, static_cast<std::size_t>(N));
    }
    ::close(Pipe[0]);
    if (!Spawned) return {};
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0)
        if (errno != EINTR) return {};
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Out : std::string();
}

// Whether the desktop has a program for a mail link. The opener itself would
// start, find none and end quietly, and the user would see nothing happen;
// asking first lets the caller say so. Web links are left to the opener,
// which has the browsers the system names as well.
bool HasOpenerFor(const AnsiString& Target) {
    if (!StartsWithNoCase(Target, "mailto:")) return true;
    const std::string Handler = OutputOf({"xdg-mime", "query", "default", "x-scheme-handler/mailto"});
    return Handler.find_first_not_of(" \t\r\n") != std::string::npos;
}

} // namespace

AnsiString ShellOpenTarget(const AnsiString& Operation, const AnsiString& File) {
    AnsiString Verb;
    for (char C : Operation)
        Verb += (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
    if (Verb != "open") return {};
    // Blanks around a typed or pasted link are no part of it.
    std::size_t First = 0, End = File.size();
    while (First < End && static_cast<unsigned char>(File[First]) <= ' ')
        ++First;
    while (End > First && static_cast<unsigned char>(File[End - 1]) <= ' ')
        --End;
    AnsiString Target = File.substr(First, End - First);
    // Control characters have no place in a link; refusing them keeps the
    // opener from seeing anything but one plain argument.
    for (char C : Target)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) return {};
    if ((StartsWithNoCase(Target, "http://") && Target.size() > 7) ||
        (StartsWithNoCase(Target, "https://") && Target.size() > 8) ||
        (StartsWithNoCase(Target, "mailto:") && Target.size() > 7))
        return Target;
    // A bare web address, as people write them.
    if (StartsWithNoCase(Target, "www.") && Target.size() > 4) return "http://" + Target;
    return {};
}

bool IsShellOpenTarget(const AnsiString& Operation, const AnsiString& File) {
    return !ShellOpenTarget(Operation, File).empty();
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
    const AnsiString Link = File ? ShellOpenTarget(Verb, File) : AnsiString();
    if (Link.empty() || (Parameters && *Parameters)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return ShellResult(SE_ERR_NOASSOC);
    }
    // Links are ANSI text; the opener wants UTF-8.
    AnsiString Target = AnsiToUtf8(Link);
    TShellLauncher Custom;
    {
        std::lock_guard<std::mutex> Guard(LauncherLock);
        Custom = Launcher();
    }
    bool Started =
        Custom ? Custom(Target) : HasOpenerFor(Target) && ShellSpawn({"xdg-open", Target}, false) > 0;
    if (!Started) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ShellResult(SE_ERR_FNF);
    }
    return ShellResult(42);
}
