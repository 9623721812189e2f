// A test's wait for a child process it started: it wakes when the child
// ends, not at a poll's next turn, and gives up after a bound so that a
// child that hangs fails its test instead of hanging it.
#pragma once

#include <algorithm>
#include <chrono>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Waits until the child Pid has ended (its status in *Status) or Patience
// has passed (false; the child is left as it is). The child's descriptor
// becomes readable when it ends; where the kernel gives none, the status
// is looked at every 20 ms.
inline bool WaitForChild(pid_t Pid, std::chrono::milliseconds Patience, int* Status) {
    const auto Deadline = std::chrono::steady_clock::now() + Patience;
    const int Fd = static_cast<int>(::syscall(SYS_pidfd_open, Pid, 0));
    for (;;) {
        int Code = 0;
        const pid_t Done = ::waitpid(Pid, &Code, WNOHANG);
        if (Done == Pid) {
            if (Status != nullptr) *Status = Code;
            if (Fd >= 0) ::close(Fd);
            return true;
        }
        const auto Left =
            std::chrono::ceil<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
        if (Done < 0 || Left.count() <= 0) break;
        pollfd P{Fd, POLLIN, 0};
        ::poll(&P, 1,
               Fd >= 0 ? static_cast<int>(Left.count()) : std::min(20, static_cast<int>(Left.count())));
    }
    if (Fd >= 0) ::close(Fd);
    return false;
}
