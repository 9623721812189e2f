// The display tests' X server. Display tests run only when DISPLAY is set
// (for example under xvfb-run). Each test program then gets a virtual display
// of its own when Xvfb is installed, so that display tests running at the
// same time never share a pointer, a keyboard focus, the tray or the
// selections, and a busy shared server cannot hold them up; DISPLAY is
// pointed at it for everything in the program. Without Xvfb the display in
// DISPLAY is used as it is. Connecting is retried for a few seconds: a server
// that has just started, or one on a loaded machine, may be slow to answer.
//
//   const char* Display = TestDisplay();
//   if (!Display) GTEST_SKIP() << "no display";
//   ASSERT_TRUE(ConnectTestDisplay(Display));
#pragma once

#include "platform/win/Backend.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Calls Try until it answers true or Budget has passed; it is called at
// least once, and once more at the end of the budget.
inline bool RetryFor(std::chrono::milliseconds Budget, const std::function<bool()>& Try) {
    const auto Deadline = std::chrono::steady_clock::now() + Budget;
    std::chrono::milliseconds Pause{20};
    for (;;) {
        if (Try()) return true;
        const auto Now = std::chrono::steady_clock::now();
        if (Now >= Deadline) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(Pause, Deadline - Now));
        Pause = std::min(Pause * 2, std::chrono::milliseconds{500});
    }
}

// A virtual X server for this program alone, ended with the program (also
// when the program dies: the server gets SIGTERM when its parent goes).
class TPrivateXServer {
public:
    static TPrivateXServer& Get() {
        static TPrivateXServer Server;
        return Server;
    }
    // ":N", or empty when no server could be started.
    const std::string& Name() const { return FName; }

    TPrivateXServer(const TPrivateXServer&) = delete;
    TPrivateXServer& operator=(const TPrivateXServer&) = delete;
    ~TPrivateXServer() {
        if (FPid <= 0) return;
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
    }

private:
    TPrivateXServer() {
        static const char* const Program = "/usr/bin/Xvfb";
        if (::access(Program, X_OK) != 0) return;
        int Fds[2];
        if (::pipe2(Fds, O_CLOEXEC) != 0) return;
        const std::string Fd = std::to_string(Fds[1]);
        const pid_t Parent = ::getpid();
        FPid = ::fork();
        if (FPid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != Parent) ::_exit(127);
            ::fcntl(Fds[1], F_SETFD, 0);
            const int Null = ::open("/dev/null", O_RDWR);
            if (Null >= 0) {
                ::dup2(Null, 0);
                ::dup2(Null, 1);
                ::dup2(Null, 2);
            }
            ::execl(Program, "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                    "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(Fds[1]);
        if (FPid < 0) {
            ::close(Fds[0]);
            return;
        }
        // The server writes its display number once it listens.
        std::string Number;
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
                Deadline - std::chrono::steady_clock::now());
            if (Left.count() <= 0) break;
            pollfd P{Fds[0], POLLIN, 0};
            if (::poll(&P, 1, static_cast<int>(Left.count())) <= 0) break;
            char C;
            if (::read(Fds[0], &C, 1) != 1 || C == '\n') break;
            Number += C;
        }
        ::close(Fds[0]);
        if (Number.empty() || Number.find_first_not_of("0123456789") != std::string::npos) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
            FPid = -1;
            return;
        }
        FName = ":" + Number;
    }

    pid_t FPid = -1;
    std::string FName;
};

// The display this program's display tests use, or null when they do not
// run (no DISPLAY).
inline const char* TestDisplay() {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display) return nullptr;
    const std::string& Private = TPrivateXServer::Get().Name();
    if (!Private.empty() && Private != Display) ::setenv("DISPLAY", Private.c_str(), 1);
    return std::getenv("DISPLAY");
}

// The X11 backend on Display, retried for a few seconds.
inline bool ConnectTestDisplay(const char* Display) {
    return RetryFor(std::chrono::seconds(10), [Display] { return UseX11Backend(Display); });
}
