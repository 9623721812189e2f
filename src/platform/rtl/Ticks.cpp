#include "platform/rtl/Ticks.h"

#include <chrono>
#include <thread>

namespace {

class TSystemTickClock : public TTickClock {
public:
    UInt64 Now() override {
        // The steady clock counts from boot on Linux, like the tick count it stands for.
        auto Since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<UInt64>(std::chrono::duration_cast<std::chrono::milliseconds>(Since).count());
    }

    void Sleep(Cardinal Milliseconds) override {
        if (Milliseconds == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
    }
};

// Never destroyed: threads left running at exit may still ask for the time.
TTickClock& SystemClock() {
    static TTickClock* Clock = new TSystemTickClock;
    return *Clock;
}

std::atomic<TTickClock*> CurrentClock{nullptr};

} // namespace

void TManualTickClock::Sleep(Cardinal Milliseconds) {
    // A loop stepping time by its own sleeps waits on no one, and giving the
    // processor up every simulated millisecond costs a whole turn of the
    // scheduler each on a busy machine; a loop waiting for time stepped from
    // outside lets that thread run.
    if (FSleepAdvances)
        Advance(Milliseconds);
    else
        std::this_thread::yield();
}

TTickClock* SystemTickClock() {
    return &SystemClock();
}

TTickClock* GetTickClock() {
    TTickClock* Clock = CurrentClock.load();
    return Clock ? Clock : &SystemClock();
}

TTickClock* SetTickClock(TTickClock* Clock) {
    TTickClock* Previous = CurrentClock.exchange(Clock == &SystemClock() ? nullptr : Clock);
    return Previous ? Previous : &SystemClock();
}

Cardinal GetTickCount() {
    return static_cast<Cardinal>(GetTickClock()->Now());
}

UInt64 GetTickCount64() {
    return GetTickClock()->Now();
}

void Sleep(Cardinal Milliseconds) {
    GetTickClock()->Sleep(Milliseconds);
}
