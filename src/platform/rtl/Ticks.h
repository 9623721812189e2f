// Tick counts and Sleep, read through one replaceable clock.
//
// GetTickCount, GetTickCount64 and Sleep ask the current tick clock, and so do
// the window layer's timers: whoever installs a clock steers all of them
// together. The system clock reads the monotonic clock. Tests install a
// TManualTickClock (through TTickClockScope) and step time by hand, so that
// code that waits "until N milliseconds have passed" runs without real
// waiting, and the 32-bit wrap-around of GetTickCount can be reached.
//
// Time-outs of the synchronisation objects (TEvent::WaitFor, TMutex,
// CheckSynchronize ...) are real time whatever clock is installed: a thread
// blocked in the kernel cannot be woken by a clock that only moves when a
// test says so.
#pragma once

#include "platform/rtl/Types.h"

#include <atomic>

class TTickClock {
public:
    TTickClock() = default;
    TTickClock(const TTickClock&) = delete;
    TTickClock& operator=(const TTickClock&) = delete;
    virtual ~TTickClock() = default;

    // Milliseconds since an arbitrary start; never goes back.
    virtual UInt64 Now() = 0;
    // Blocks the calling thread for about Milliseconds of this clock's time.
    virtual void Sleep(Cardinal Milliseconds) = 0;
};

// The clock over the monotonic system clock (the default).
TTickClock* SystemTickClock();
TTickClock* GetTickClock();
// Installs Clock (null: the system clock) and returns the one installed
// before. The caller keeps ownership.
// Requires: Clock outlives its installation; no thread is inside it when it
// is replaced and freed.
TTickClock* SetTickClock(TTickClock* Clock);

// A clock that moves only when told. Sleep advances it by the time asked, so
// a loop of "pump, Sleep(1)" until a tick difference is reached ends after
// that many iterations, in no real time (what such a loop waits for from
// other threads it waits for in its pump, on their events).
// With SleepAdvances false, Sleep only gives up the processor and time
// moves by Advance/SetNow alone (for tests that step time from outside
// while a worker sleeps in a loop).
class TManualTickClock : public TTickClock {
public:
    explicit TManualTickClock(UInt64 Start = 0, bool SleepAdvances = true)
        : FNow(Start), FSleepAdvances(SleepAdvances) {}

    UInt64 Now() override { return FNow.load(); }
    void Sleep(Cardinal Milliseconds) override;

    void Advance(UInt64 Milliseconds) { FNow.fetch_add(Milliseconds); }
    // Requires: Value >= Now() (a clock never goes back).
    void SetNow(UInt64 Value) { FNow.store(Value); }

private:
    std::atomic<UInt64> FNow;
    const bool FSleepAdvances;
};

// Installs a clock for the life of the scope and restores the previous one.
class TTickClockScope {
public:
    explicit TTickClockScope(TTickClock* Clock) : FPrevious(SetTickClock(Clock)) {}
    TTickClockScope(const TTickClockScope&) = delete;
    TTickClockScope& operator=(const TTickClockScope&) = delete;
    ~TTickClockScope() { SetTickClock(FPrevious); }

private:
    TTickClock* FPrevious;
};

// Milliseconds of the current clock, truncated to 32 bits: wraps to 0 after
// 2^32 - 1. Differences taken as Cardinal (Now - Start) survive one wrap.
Cardinal GetTickCount();
UInt64 GetTickCount64();
// Sleep(0) gives up the rest of the time slice.
void Sleep(Cardinal Milliseconds);
