// An X server of the test's own: Xvfb on a display number it picks itself
// (-displayfd), so that a test can end it under a program that uses it and
// runs in parallel with others. Started() is false when Xvfb cannot run
// (the caller reports it as a missing outside tool).
#pragma once

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class TPrivateXServer {
public:
    TPrivateXServer() {
        int Ready[2];
        if (::pipe(Ready) != 0) return;
        const std::string Fd = std::to_string(Ready[1]);
        const char* Argv[] = {"Xvfb",    "-displayfd", Fd.c_str(),    "-nolisten", "tcp",
                              "-screen", "0",          "1024x768x24", nullptr};
        FPid = ::fork();
        if (FPid == 0) {
            ::close(Ready[0]);
            // Its chatter would only clutter the test's output.
            const int Null = ::open("/dev/null", O_WRONLY);
            if (Null >= 0) {
                ::dup2(Null, 1);
                ::dup2(Null, 2);
            }
            ::execvp(Argv[0], const_cast<char* const*>(Argv));
            ::_exit(127);
        }
        ::close(Ready[1]);
        if (FPid < 0) {
            ::close(Ready[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string Number;
        char C = 0;
        while (::read(Ready[0], &C, 1) == 1 && C != '\n')
            Number += C;
        ::close(Ready[0]);
        if (Number.empty()) {
            Kill();
            return;
        }
        FName = ":" + Number;
    }
    ~TPrivateXServer() { Kill(); }
    TPrivateXServer(const TPrivateXServer&) = delete;
    TPrivateXServer& operator=(const TPrivateXServer&) = delete;

    bool Started() const { return !FName.empty(); }
    // The display name (":N").
    const std::string& Name() const { return FName; }
    // The server dies at once, as a crashed one does; its clients' connections break.
    void Kill() {
        if (FPid <= 0) return;
        ::kill(FPid, SIGKILL);
        int Status = 0;
        ::waitpid(FPid, &Status, 0);
        FPid = -1;
    }

private:
    pid_t FPid = -1;
    std::string FName;
};
