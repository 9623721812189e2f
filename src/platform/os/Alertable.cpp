/*
 * Runs a thread's queued calls and read completions while that thread waits, in the manner of
 * Win32 alertable waits. Other threads find the state by thread id through a locked registry,
 * queue calls or cancel reads under FLock and then write to its eventfd. Wait collects what is due
 * under the lock, runs it outside and sleeps in poll when there was nothing. A cancelled read is
 * just marked, and leaves the list in Wait as a finished one does.
 */
#include "platform/os/Alertable.h"

#include "platform/os/WinError.h"
#include "platform/rtl/Thread.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

struct TRegistry {
    std::mutex Lock;
    std::map<DWORD, std::weak_ptr<TAlertableThread>> Threads;
};

TRegistry& Registry() {
    // Not deleted, so a slot destroyed late in shutdown still finds the map and its mutex.
    static TRegistry* Instance = new TRegistry();
    return *Instance;
}

bool ThreadRuns(DWORD ThreadId) {
    return access(("/proc/self/task/" + std::to_string(ThreadId)).c_str(), F_OK) == 0;
}

std::shared_ptr<TAlertableThread> FindOrCreate(DWORD ThreadId, bool Create) {
    auto& R = Registry();
    // One lock spans lookup and insertion, so two threads asking for the same id at once get the
    // same state. An expired entry is replaced.
    std::lock_guard<std::mutex> Guard(R.Lock);
    auto It = R.Threads.find(ThreadId);
    if (It != R.Threads.end())
        if (auto Live = It->second.lock()) return Live;
    if (!Create) return nullptr;
    auto State = std::make_shared<TAlertableThread>(ThreadId);
    R.Threads[ThreadId] = State;
    return State;
}

// Holds the calling thread's state and forgets it when the thread ends.
struct TThreadSlot {
    std::shared_ptr<TAlertableThread> State;
    ~TThreadSlot() {
        if (!State) return;
        auto& R = Registry();
        std::lock_guard<std::mutex> Guard(R.Lock);
        auto It = R.Threads.find(State->GetThreadId());
        // Erased only while the entry still refers to this state; another state under the same id
        // stays.
        if (It != R.Threads.end() && It->second.lock() == State) R.Threads.erase(It);
    }
};

thread_local TThreadSlot Slot;

} // namespace

TAlertableThread::TAlertableThread(DWORD ThreadId)
    : FThreadId(ThreadId), FEventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TAlertableThread::~TAlertableThread() {
    if (FEventFd >= 0) close(FEventFd);
}

std::shared_ptr<TAlertableThread> TAlertableThread::Current() {
    if (!Slot.State) Slot.State = FindOrCreate(GetCurrentThreadId(), true);
    return Slot.State;
}

std::shared_ptr<TAlertableThread> TAlertableThread::Find(DWORD ThreadId) {
    if (auto Live = FindOrCreate(ThreadId, false)) return Live;
    // A thread that has not waited yet gets its state now, so that calls
    // queued before its first wait are not lost.
    if (!ThreadRuns(ThreadId)) return nullptr;
    return FindOrCreate(ThreadId, true);
}

bool TAlertableThread::IsRunning() const {
    return ThreadRuns(FThreadId);
}

void TAlertableThread::QueueApc(std::function<void()> Call) {
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FApcs.push_back(std::move(Call));
    }
    // The call is in the list before the wake-up, so a Wait roused by it finds the call.
    Wake();
}

void TAlertableThread::AddPending(std::shared_ptr<TPendingIo> Io) {
    std::lock_guard<std::mutex> Guard(FLock);
    FPending.push_back(std::move(Io));
}

// Error must not be 0, which stands for "not cancelled". The first cancellation wins: a read
// already marked is neither changed nor counted again, and HasPending still reports it until Wait
// removes it.
int TAlertableThread::CancelPending(const void* Owner, DWORD Error) {
    int Count = 0;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        for (auto& Io : FPending)
            if (Io->Owner == Owner && Io->CancelError == 0) {
                Io->CancelError = Error;
                ++Count;
            }
    }
    if (Count) Wake();
    return Count;
}

bool TAlertableThread::HasPending(const void* Owner) {
    std::lock_guard<std::mutex> Guard(FLock);
    for (auto& Io : FPending)
        if (Io->Owner == Owner) return true;
    return false;
}

void TAlertableThread::Wake() {
    if (FEventFd < 0) return;
    uint64_t One = 1;
    // The eventfd adds up its writes: three wake-ups leave 3, and one read takes them all. A write
    // that would overflow the counter fails, but the descriptor is readable by then anyway.
    ssize_t Ignored = write(FEventFd, &One, sizeof(One));
    (void)Ignored;
}

void TAlertableThread::AwaitWake(DWORD Milliseconds) {
    if (FEventFd < 0) {
        // Without the event a short sleep stands in for the wake-up.
        usleep(1000);
        return;
    }
    pollfd P{FEventFd, POLLIN, 0};
    const int Timeout =
        Milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(Milliseconds, 0x7FFFFFFF));
    if (poll(&P, 1, Timeout) > 0 && (P.revents & POLLIN)) {
        uint64_t Count = 0;
        ssize_t Ignored = read(FEventFd, &Count, sizeof(Count));
        (void)Ignored;
    }
}

DWORD TAlertableThread::Wait(DWORD Milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto Deadline =
        Clock::now() + std::chrono::milliseconds(Milliseconds == INFINITE ? 0 : Milliseconds);
    for (;;) {
        struct TDone {
            std::shared_ptr<TPendingIo> Io;
            DWORD Bytes;
            DWORD Error;
        };
        std::vector<std::function<void()>> Apcs;
        std::vector<TDone> Done;
        std::vector<pollfd> Fds;
        {
            std::lock_guard<std::mutex> Guard(FLock);
            // Taken by swap and run after the lock is released, so a call may itself use QueueApc
            // or AddPending. What it queues waits for the next Wait.
            Apcs.swap(FApcs);
            for (auto It = FPending.begin(); It != FPending.end();) {
                DWORD Bytes = 0, Error = 0;
                bool Finished = false;
                if ((*It)->CancelError) {
                    Error = (*It)->CancelError;
                    Finished = true;
                } else {
                    // Called with FLock held, which is not recursive: an implementation must not
                    // call QueueApc, AddPending, CancelPending or HasPending of this object.
                    Finished = (*It)->Source->TryComplete((*It)->Buffer, (*It)->Size, Bytes, Error);
                }
                if (Finished) {
                    Done.push_back({*It, Bytes, Error});
                    It = FPending.erase(It);
                } else {
                    int Fd = (*It)->Source->PollFd();
                    if (Fd >= 0) Fds.push_back({Fd, POLLIN, 0});
                    ++It;
                }
            }
        }
        // The OVERLAPPED is filled in before its routine runs, so the routine can read the result
        // there.
        for (auto& D : Done) {
            if (D.Io->Overlapped) {
                D.Io->Overlapped->Internal = D.Error;
                D.Io->Overlapped->InternalHigh = D.Bytes;
            }
            if (D.Io->Routine) D.Io->Routine(D.Error, D.Bytes, D.Io->Overlapped);
        }
        for (auto& Call : Apcs)
            Call();
        // Tested before the time limit, so even Wait(0) delivers what is ready.
        if (!Done.empty() || !Apcs.empty()) return WAIT_IO_COMPLETION;

        int Timeout = -1;
        if (Milliseconds != INFINITE) {
            auto Left =
                std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
            if (Left <= 0) return 0;
            Timeout = static_cast<int>(Left);
        }
        // Kept last, because the check after poll looks for it at Fds.back().
        if (FEventFd >= 0) Fds.push_back({FEventFd, POLLIN, 0});
        // A wake-up that came after the lock was released has left the eventfd readable, so poll
        // returns at once.
        int Ready = poll(Fds.data(), Fds.size(), Timeout);
        if (Ready > 0 && FEventFd >= 0 && (Fds.back().revents & POLLIN)) {
            uint64_t Count = 0;
            ssize_t Ignored = read(FEventFd, &Count, sizeof(Count));
            (void)Ignored;
        }
        // A descriptor that reports an error or hang-up completes its read
        // with an error in TryComplete on the next round.
    }
}
