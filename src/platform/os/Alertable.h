// The per-thread state behind alertable waits: queued calls and the
// overlapped reads the thread started. A wait polls the sources' descriptors
// (real devices) and an eventfd of the thread's own (woken by queued calls,
// virtual devices and closed handles).
#pragma once

#include "platform/os/Forward.h"
#include "platform/os/WinTypes.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Something an overlapped read waits on.
class TIoSource {
public:
    virtual ~TIoSource() = default;
    // A descriptor that becomes readable when the read may complete, or -1.
    virtual int PollFd() { return -1; }
    // Tries to finish a read into Buffer. True when it finished (Bytes and
    // Error set; Error 0 on success), false when nothing is there yet.
    virtual bool TryComplete(BYTE* Buffer, DWORD Size, DWORD& Bytes, DWORD& Error) = 0;
    // The thread to wake when the source changes (data, unplug, close).
    virtual void AddWaiter(const std::shared_ptr<TAlertableThread>& Thread) = 0;
};

struct TPendingIo {
    std::shared_ptr<TIoSource> Source;
    const void* Owner = nullptr; // the handle object, for CancelIo
    BYTE* Buffer = nullptr;
    DWORD Size = 0;
    LPOVERLAPPED Overlapped = nullptr;
    LPOVERLAPPED_COMPLETION_ROUTINE Routine = nullptr;
    DWORD CancelError = 0;
};

class TAlertableThread : public std::enable_shared_from_this<TAlertableThread> {
public:
    explicit TAlertableThread(DWORD ThreadId);
    ~TAlertableThread();
    TAlertableThread(const TAlertableThread&) = delete;
    TAlertableThread& operator=(const TAlertableThread&) = delete;

    // The calling thread's state (created on first use).
    static std::shared_ptr<TAlertableThread> Current();
    // A running thread's state, or null when no thread has that id.
    static std::shared_ptr<TAlertableThread> Find(DWORD ThreadId);

    void QueueApc(std::function<void()> Call);
    void AddPending(std::shared_ptr<TPendingIo> Io);
    // Cancels the pending reads of Owner with Error (they complete at the
    // next alertable wait). Returns how many were cancelled.
    int CancelPending(const void* Owner, DWORD Error);
    bool HasPending(const void* Owner);
    void Wake();
    DWORD Wait(DWORD Milliseconds);
    // Blocks until Wake is called (or was, since the last wait took the
    // wake-up) or Milliseconds pass, running nothing: the caller looks at
    // what changed. Queued calls and pending reads stay for Wait, which
    // looks at them before it sleeps.
    void AwaitWake(DWORD Milliseconds);
    DWORD GetThreadId() const { return FThreadId; }
    // False once the thread has ended.
    bool IsRunning() const;

private:
    DWORD FThreadId;
    int FEventFd;
    std::mutex FLock;
    std::vector<std::function<void()>> FApcs;
    std::vector<std::shared_ptr<TPendingIo>> FPending;
};
