/*
 * Checks timers that share one window, on a manual clock instead of real time. The fixture
 * installs the clock for the length of a test; Run moves it forward and then pumps messages,
 * because handlers fire from the message loop.
 */
#include "support/SimpleTimer.h"

#include "platform/rtl/Ticks.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SimpleTimer : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        // Drains messages left in the queue before the test, so they cannot reach its timers.
        Application->ProcessMessages();
    }
    // Lets Milliseconds pass and runs what became due.
    void Run(UInt64 Milliseconds) {
        Clock.Advance(Milliseconds);
        Application->ProcessMessages();
    }
    // Declared before Scope, which points to it: members are destroyed in reverse order, so the
    // scope ends while the clock still exists.
    TManualTickClock Clock{1000};
    TTickClockScope Scope{&Clock};
};

} // namespace

TEST_F(SimpleTimer, TicksWhileEnabled) {
    int Ticks = 0;
    auto T = std::make_unique<TSimpleTimer>(100, [&](TObject*) { ++Ticks; });
    EXPECT_FALSE(T->GetEnabled());
    EXPECT_TRUE(T->Start());
    EXPECT_TRUE(T->GetEnabled());
    EXPECT_EQ(1, SimpleTimerActiveCount());
    Run(100);
    EXPECT_EQ(1, Ticks);
    T->SetEnabled(false);
    Run(300);
    EXPECT_EQ(1, Ticks);
    EXPECT_EQ(0, SimpleTimerActiveCount());
}

TEST_F(SimpleTimer, ZeroIntervalSuspends) {
    int Ticks = 0;
    TSimpleTimer T(100, [&](TObject*) { ++Ticks; });
    T.SetInterval(0);
    EXPECT_FALSE(T.Start());
    EXPECT_FALSE(T.GetEnabled());
    T.SetInterval(50);
    T.SetEnabled(true);
    // Going to zero while enabled stops the ticks but keeps the enabled state, so the next nonzero
    // interval resumes without another Start. Start at zero, as above, leaves the timer disabled.
    T.SetInterval(0);
    EXPECT_TRUE(T.GetEnabled());
    Run(200);
    EXPECT_EQ(0, Ticks);
    T.SetInterval(50);
    Run(50);
    EXPECT_EQ(1, Ticks);
    // An empty handler suspends as well.
    T.SetOnTimer(TNotifyEvent());
    EXPECT_TRUE(T.GetEnabled());
    EXPECT_EQ(0, SimpleTimerActiveCount());
}

TEST_F(SimpleTimer, AutoDisableStopsBeforeFiring) {
    int Ticks = 0;
    TSimpleTimer T(10, TNotifyEvent());
    T.SetOnTimer([&](TObject* Sender) {
        ++Ticks;
        EXPECT_FALSE(static_cast<TSimpleTimer*>(Sender)->GetEnabled());
    });
    T.SetAutoDisable(true);
    T.Start();
    Run(10);
    Run(10);
    EXPECT_EQ(1, Ticks);
}

TEST_F(SimpleTimer, SharedWindowLivesWithTheTimers) {
    auto A = std::make_unique<TSimpleTimer>();
    HWND W = SimpleTimerWindow();
    ASSERT_NE(nullptr, W);
    auto B = std::make_unique<TSimpleTimer>();
    EXPECT_EQ(W, SimpleTimerWindow());
    A.reset();
    EXPECT_EQ(W, SimpleTimerWindow());
    B.reset();
    EXPECT_EQ(nullptr, SimpleTimerWindow());
    TSimpleTimer C;
    EXPECT_NE(nullptr, SimpleTimerWindow());
}

TEST_F(SimpleTimer, TickForADeadTimerIsIgnored) {
    int Ticks = 0;
    // Keeps the shared window alive once the other timer is deleted. The clock never advances
    // here, so only the posted messages can cause ticks.
    TSimpleTimer Keep(1000, [&](TObject*) { ++Ticks; });
    auto* Dead = new TSimpleTimer(1000, [&](TObject*) { ++Ticks; });
    const UINT_PTR DeadId = Dead->GetId();
    const HWND W = SimpleTimerWindow();
    delete Dead;
    // A tick queued with the dead timer's id, and one with a made-up id.
    PostMessageA(W, WM_TIMER, DeadId, 0);
    PostMessageA(W, WM_TIMER, 12345, 0);
    Application->ProcessMessages();
    EXPECT_EQ(0, Ticks);
    PostMessageA(W, WM_TIMER, Keep.GetId(), 0);
    Application->ProcessMessages();
    EXPECT_EQ(1, Ticks);
}
