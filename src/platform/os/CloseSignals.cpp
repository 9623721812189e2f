#include "platform/os/CloseSignals.h"

#include "platform/rtl/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Read by the handler: a lock-free atomic is safe to use there.
std::atomic<int> HandlerPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnCloseSignal(int Signal) {
    const int SavedErrno = errno;
    const int Fd = HandlerPipe.load(std::memory_order_relaxed);
    if (Fd >= 0) {
        const unsigned char Byte = static_cast<unsigned char>(Signal);
        // A full pipe means the thread has signals enough to act on.
        (void)!::write(Fd, &Byte, 1);
    }
    errno = SavedErrno;
}

} // namespace

TCloseSignals::TCloseSignals(TSignalEvent OnSignal) : FOnSignal(std::move(OnSignal)) {
    int Fds[2];
    if (::pipe2(Fds, O_CLOEXEC) != 0)
        throw EOSError("Cannot create the signal pipe: " + AnsiString(std::strerror(errno)), errno);
    FRead = Fds[0];
    FWrite = Fds[1];
    // The handler must never block.
    ::fcntl(FWrite, F_SETFL, ::fcntl(FWrite, F_GETFL) | O_NONBLOCK);
    HandlerPipe.store(FWrite);
    FWatcher = std::thread([this] { Watch(); });
    struct sigaction Action {};
    Action.sa_handler = OnCloseSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int K = 0; K < 3; ++K)
        ::sigaction(Signals[K], &Action, &FPrevious[K]);
}

TCloseSignals::~TCloseSignals() {
    Stop();
    for (int K = 0; K < 3; ++K)
        ::sigaction(Signals[K], &FPrevious[K], nullptr);
    HandlerPipe.store(-1);
    ::close(FRead);
    ::close(FWrite);
}

void TCloseSignals::Stop() {
    if (!FWatcher.joinable()) return;
    const unsigned char Quit = 0;
    // The pipe may be full of signals: wait until the thread makes room.
    while (::write(FWrite, &Quit, 1) != 1) {
        if (errno != EAGAIN && errno != EINTR) break;
        pollfd Room{FWrite, POLLOUT, 0};
        ::poll(&Room, 1, -1);
    }
    FWatcher.join();
}

void TCloseSignals::Watch() {
    for (;;) {
        unsigned char Byte = 0;
        const ssize_t Got = ::read(FRead, &Byte, 1);
        if (Got < 0 && errno == EINTR) continue;
        if (Got != 1 || Byte == 0) return;
        if (FOnSignal) FOnSignal(Byte);
    }
}
