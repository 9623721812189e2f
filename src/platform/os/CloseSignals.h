// The signals with which a desktop session or a terminal ends a program
// (SIGTERM at logout or shutdown, SIGINT and SIGHUP from a terminal), turned
// into calls on a thread of its own, so that the program can close as it
// would when asked by its window: the handler itself only writes the
// signal's number, one byte, into a pipe; the thread reads the pipe and
// calls OnSignal with it. Byte 0 in the pipe stops the thread.
//
// One instance at a time per process. While it exists, these signals no
// longer end the process; after Stop they are swallowed; its destruction
// puts the previous handlers back.
#pragma once

#include <csignal>
#include <functional>
#include <thread>

class TCloseSignals {
public:
    using TSignalEvent = std::function<void(int Signal)>;

    // Requires: no other instance exists.
    explicit TCloseSignals(TSignalEvent OnSignal);
    ~TCloseSignals();
    TCloseSignals(const TCloseSignals&) = delete;
    TCloseSignals& operator=(const TCloseSignals&) = delete;

    // Ends the hand-over: OnSignal is not called after this returns.
    void Stop();

    static constexpr int Signals[3] = {SIGTERM, SIGINT, SIGHUP};

private:
    void Watch();

    TSignalEvent FOnSignal;
    int FRead = -1;
    int FWrite = -1;
    std::thread FWatcher;
    struct sigaction FPrevious[3];
};
