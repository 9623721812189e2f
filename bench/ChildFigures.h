// What the benchmarks that measure in a forked child share: the child's
// figures come back through a pipe as plain bytes.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

// In the child: sends R down the write end and ends the child, with 0 only
// if all of it went.
template <class T> [[noreturn]] void SendFiguresAndExit(int WriteEnd, const T& R) {
    static_assert(std::is_trivially_copyable_v<T>);
    const bool Sent = write(WriteEnd, &R, sizeof R) == static_cast<ssize_t>(sizeof R);
    _exit(Sent ? 0 : 1);
}

// In the parent: reads the child's figures and waits for it to end; false
// when the fork failed or the child sent less than all of them.
template <class T> bool ReceiveFigures(int (&Pipe)[2], pid_t Pid, T& R) {
    close(Pipe[1]);
    const bool Got = Pid > 0 && read(Pipe[0], &R, sizeof R) == static_cast<ssize_t>(sizeof R);
    close(Pipe[0]);
    int Status = 0;
    if (Pid > 0) waitpid(Pid, &Status, 0);
    return Got;
}

// Runs Child(Send) in a forked child; Send hands the figures back and ends
// the child (one that returns without sending ends with 2). True when all of
// them came back into R.
template <class T, class TChild> bool FiguresFromChild(T& R, TChild&& Child) {
    int Pipe[2];
    if (pipe(Pipe) != 0) return false;
    const pid_t Pid = fork();
    if (Pid == 0) {
        close(Pipe[0]);
        Child([&](const T& Figures) { SendFiguresAndExit(Pipe[1], Figures); });
        _exit(2);
    }
    return ReceiveFigures(Pipe, Pid, R);
}
