// A disk that runs full, for tests of what a save leaves behind: the body
// runs in a child process in which one step of writing a file fails with
// ENOSPC, as the system fails it when no room is left. The child tells the
// parent what happened through a pipe and ends without returning into the
// test runner, so the parent then checks the files.
//
//   const std::string Said = RunOnAFullDisk(TFullDiskStep::Writes, [&] {
//       Report.SaveToFile(Name);
//       return std::string("saved");
//   });
//   EXPECT_NE(std::string::npos, Said.find("the disk is full"));
//
// Writes: every write to a file (any descriptor but the standard ones and
// the pipe back) fails. Syncs: fsync and fdatasync fail. Moves: renames
// fail.
#pragma once

#include "platform/rtl/Exceptions.h"

#include <cerrno>
#include <cstddef>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

enum class TFullDiskStep { Writes, Syncs, Moves };

namespace full_disk_detail {

inline std::vector<int> CallsOf(TFullDiskStep Step) {
    switch (Step) {
    case TFullDiskStep::Writes:
        return {__NR_write, __NR_pwrite64, __NR_writev, __NR_pwritev, __NR_pwritev2, __NR_fallocate};
    case TFullDiskStep::Syncs:
        return {__NR_fsync, __NR_fdatasync};
    case TFullDiskStep::Moves:
        return {
#ifdef __NR_rename
            __NR_rename,
#endif
            __NR_renameat, __NR_renameat2};
    }
    return {};
}

// Makes the calls of Step fail with ENOSPC from now on in this process,
// except on the standard descriptors and on Kept.
inline bool FailStep(TFullDiskStep Step, int Kept) {
    const std::vector<int> Calls = CallsOf(Step);
    std::vector<sock_filter> F;
    const auto Count = static_cast<unsigned char>(Calls.size());
    F.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // A call of the step jumps to the descriptor check, any other is let be.
    for (std::size_t K = 0; K < Calls.size(); ++K)
        F.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(Calls[K]),
                             static_cast<unsigned char>(Count - K), 0));
    F.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // The first argument, the descriptor (or, for a move, a directory
    // descriptor or a name: renames fail whatever it is).
    F.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
    if (Step == TFullDiskStep::Moves) {
        F.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSPC & SECCOMP_RET_DATA)));
    } else {
        F.push_back(BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, 2, 1, 0));
        F.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        F.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(Kept), 0, 1));
        F.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        F.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSPC & SECCOMP_RET_DATA)));
    }
    sock_fprog Program{static_cast<unsigned short>(F.size()), F.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0;
}

} // namespace full_disk_detail

// Runs Body in a child whose Step fails as on a full disk; returns what
// Body returned, "raised: " and the message of an exception it let out, or
// a text beginning "no child" when the test could not be laid.
inline std::string RunOnAFullDisk(TFullDiskStep Step, const std::function<std::string()>& Body) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) return "no child: no pipe";
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        std::string Said = "no child: the full disk could not be laid";
        if (full_disk_detail::FailStep(Step, Pipe[1])) {
            try {
                Said = Body();
            } catch (const Exception& E) {
                Said = "raised: " + std::string(E.GetMessage());
            } catch (...) {
                Said = "raised: something that is not an Exception";
            }
        }
        for (std::size_t Done = 0; Done < Said.size();) {
            const ssize_t N = ::write(Pipe[1], Said.data() + Done, Said.size() - Done);
            if (N <= 0) break;
            Done += static_cast<std::size_t>(N);
        }
        ::_exit(0);
    }
    ::close(Pipe[1]);
    if (Child < 0) {
        ::close(Pipe[0]);
        return "no child: fork failed";
    }
    std::string Said;
    char Buffer[512];
    for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof(Buffer))) > 0;)
        Said.append(Buffer, static_cast<std::size_t>(N));
    ::close(Pipe[0]);
    int Status = -1;
    ::waitpid(Child, &Status, 0);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        return "no child: it ended with status " + std::to_string(Status) + " after saying: " + Said;
    return Said;
}
