/*
 * Raises real signals in the test process and checks that TCloseSignals passes them to a callback
 * on another thread, in the order raised. The callback records each one in a TDelivered under its
 * lock, and the test thread blocks in WaitFor until enough have come. Each TDelivered is declared
 * before the TCloseSignals whose callback refers to it, so it is destroyed after it.
 */
#include "platform/os/CloseSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the hand-over delivered, and on which thread.
struct TDelivered {
    std::mutex Lock;
    std::condition_variable Arrived;
    std::vector<int> Signals;
    std::vector<std::thread::id> Threads;

    void Take(int Signal) {
        std::lock_guard<std::mutex> Guard(Lock);
        Signals.push_back(Signal);
        Threads.push_back(std::this_thread::get_id());
        Arrived.notify_all();
    }
    // Waits for Count signals; the bound only keeps a broken hand-over from
    // hanging the run.
    bool WaitFor(std::size_t Count) {
        std::unique_lock<std::mutex> Guard(Lock);
        // The predicate is tested before sleeping, so signals taken before this call count too. On
        // a timeout the result is false.
        return Arrived.wait_for(Guard, std::chrono::seconds(30), [&] { return Signals.size() >= Count; });
    }
};

TEST(CloseSignalsTest, EachSignalIsHandedToTheWatchingThreadInsteadOfEndingTheProcess) {
    TDelivered Got;
    TCloseSignals Signals([&](int S) { Got.Take(S); });
    // SIGTERM comes twice: a repeat must be delivered again, not merged with the first.
    const int Sent[] = {SIGTERM, SIGINT, SIGHUP, SIGTERM};
    for (int S : Sent)
        ASSERT_EQ(0, std::raise(S));
    ASSERT_TRUE(Got.WaitFor(4));
    EXPECT_EQ(std::vector<int>(std::begin(Sent), std::end(Sent)), Got.Signals);
    for (const std::thread::id& Id : Got.Threads)
        EXPECT_NE(std::this_thread::get_id(), Id);
}

TEST(CloseSignalsTest, AfterStopSignalsAreSwallowedAndDestructionRestoresThePreviousHandlers) {
    // A handler without captures can reach only static storage, and this is a type that a signal
    // handler may write.
    static volatile std::sig_atomic_t Previous = 0;
    struct sigaction Own {};
    Own.sa_handler = [](int S) { Previous = S; };
    sigemptyset(&Own.sa_mask);
    struct sigaction Saved[3];
    // Installed before TCloseSignals exists, so that these are the handlers it finds and has to
    // put back.
    for (int K = 0; K < 3; ++K)
        ASSERT_EQ(0, ::sigaction(TCloseSignals::Signals[K], &Own, &Saved[K]));
    {
        TDelivered Got;
        TCloseSignals Signals([&](int S) { Got.Take(S); });
        ASSERT_EQ(0, std::raise(SIGHUP));
        ASSERT_TRUE(Got.WaitFor(1));
        Signals.Stop();
        // Neither the process nor the earlier handler sees these.
        ASSERT_EQ(0, std::raise(SIGTERM));
        ASSERT_EQ(0, std::raise(SIGINT));
        EXPECT_EQ(0, Previous);
        std::lock_guard<std::mutex> Guard(Got.Lock);
        EXPECT_EQ(std::vector<int>{SIGHUP}, Got.Signals);
    }
    for (int S : TCloseSignals::Signals) {
        Previous = 0;
        // raise returns only after the handler has run, so Previous can be read at once.
        ASSERT_EQ(0, std::raise(S));
        EXPECT_EQ(S, Previous);
    }
    for (int K = 0; K < 3; ++K)
        ::sigaction(TCloseSignals::Signals[K], &Saved[K], nullptr);
}

TEST(CloseSignalsTest, ASignalArrivingWhileTheHandOverRunsIsDeliveredAfterIt) {
    // The first call blocks until the second signal has been raised: the
    // second must wait in the pipe, not be lost or run alongside.
    std::mutex Lock;
    std::condition_variable Changed;
    bool SecondRaised = false;
    TDelivered Got;
    TCloseSignals Signals([&](int S) {
        if (S == SIGTERM) {
            std::unique_lock<std::mutex> Guard(Lock);
            Changed.wait(Guard, [&] { return SecondRaised; });
        }
        Got.Take(S);
    });
    // Were the callback run inside the signal handler, this raise would never return, as
    // SecondRaised is set further down.
    ASSERT_EQ(0, std::raise(SIGTERM));
    ASSERT_EQ(0, std::raise(SIGINT));
    {
        std::lock_guard<std::mutex> Guard(Lock);
        SecondRaised = true;
    }
    Changed.notify_all();
    ASSERT_TRUE(Got.WaitFor(2));
    EXPECT_EQ((std::vector<int>{SIGTERM, SIGINT}), Got.Signals);
}

} // namespace
