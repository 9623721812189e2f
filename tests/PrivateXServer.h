// An X server of the test program's own: Xvfb on a display number it picks
// itself (-displayfd), so that display tests running at the same time never
// share a pointer, a keyboard focus, the tray or the selections, and a test
// can end the server under a program that uses it. The server gets SIGTERM
// when its parent dies. Started() is false when Xvfb cannot run (the caller
// reports it as a missing outside tool, or falls back to DISPLAY).
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class TPrivateXServer {
public:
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
            // Its chatter would only clutter the test's output.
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
        // The server writes its display number once it listens, and a
        // server that fails closes the pipe: the bound only keeps a hung
        // server from holding the tests, as a start on a loaded machine
        // may take far longer than on a quiet one.
        std::string Number;
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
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
            Kill();
            return;
        }
        FName = ":" + Number;
    }
    ~TPrivateXServer() { Kill(); }
    TPrivateXServer(const TPrivateXServer&) = delete;
    TPrivateXServer& operator=(const TPrivateXServer&) = delete;

    bool Started() const { return !FName.empty(); }
    // ":N", or empty when no server could be started.
    const std::string& Name() const { return FName; }
    // The server dies at once, as a crashed one does; its clients' connections break.
    // Only the process that started it ends it: a forked child that leaves
    // through exit() must not take its parent's server with it.
    void Kill() {
        if (FPid <= 0 || ::getpid() != FOwner) return;
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

private:
    pid_t FPid = -1;
    pid_t FOwner = ::getpid();
    std::string FName;
};
