/*
 * Checks the replaceable millisecond clock behind GetTickCount, GetTickCount64 and Sleep. Most
 * tests put a TManualTickClock on the stack and install it with a TTickClockScope, so time moves
 * by Advance, SetNow or Sleep instead of by really waiting. The installed clock is shared by the
 * whole process, worker threads included, so a test has to leave the system clock in place when it
 * ends.
 */
#include "platform/rtl/Ticks.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Ticks, SystemClockIsTheDefaultAndNeverGoesBack) {
    ASSERT_EQ(GetTickClock(), SystemTickClock());
    UInt64 Previous = GetTickCount64();
    for (int I = 0; I < 1000; ++I) {
        UInt64 Now = GetTickCount64();
        ASSERT_GE(Now, Previous);
        Previous = Now;
    }
}

TEST(Ticks, ScopeInstallsAndRestoresTheClock) {
    TManualTickClock Clock(1234);
    {
        TTickClockScope Scope(&Clock);
        EXPECT_EQ(GetTickClock(), &Clock);
        EXPECT_EQ(GetTickCount64(), 1234u);
        EXPECT_EQ(GetTickCount(), 1234u);
        // Leaving the nested scope must bring back Clock and not the system clock, so a scope has
        // to remember what it replaced.
        TManualTickClock Inner(99);
        {
            TTickClockScope Nested(&Inner);
            EXPECT_EQ(GetTickCount(), 99u);
        }
        EXPECT_EQ(GetTickClock(), &Clock);
    }
    EXPECT_EQ(GetTickClock(), SystemTickClock());
}

TEST(Ticks, SetTickClockReturnsThePreviousClock) {
    TManualTickClock Clock;
    EXPECT_EQ(SetTickClock(&Clock), SystemTickClock());
    // With no scope object here, this call also uninstalls Clock before it is destroyed.
    EXPECT_EQ(SetTickClock(nullptr), &Clock);
    EXPECT_EQ(GetTickClock(), SystemTickClock());
    // Installing the system clock explicitly is the same as clearing.
    EXPECT_EQ(SetTickClock(SystemTickClock()), SystemTickClock());
    EXPECT_EQ(GetTickClock(), SystemTickClock());
}

TEST(Ticks, TickCountWrapsAtThirtyTwoBits) {
    struct TCase {
        UInt64 Start;
        UInt64 Advance;
        Cardinal Tick; // GetTickCount after the advance
        UInt64 Tick64; // GetTickCount64 after the advance
    };
    // In the fourth case 0xFFFFFFF0 + 0x25 = 0x100000015: the 32-bit count drops the carry and
    // reads 0x15, the 64-bit one keeps it.
    const std::vector<TCase> Cases = {
        {0, 0, 0, 0},
        {0xFFFFFFF0u, 0x0F, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0xFFFFFFF0u, 0x10, 0, 0x100000000ull},
        {0xFFFFFFF0u, 0x25, 0x15, 0x100000015ull},
        {0xFFFFFFFFu, 1, 0, 0x100000000ull},
        {0x1FFFFFFFFull, 2, 1, 0x200000001ull},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "start " << C.Start << " + " << C.Advance);
        TManualTickClock Clock(C.Start);
        TTickClockScope Scope(&Clock);
        const Cardinal Before = GetTickCount();
        Clock.Advance(C.Advance);
        EXPECT_EQ(GetTickCount(), C.Tick);
        EXPECT_EQ(GetTickCount64(), C.Tick64);
        // The elapsed time taken modulo 2^32 survives the wrap.
        EXPECT_EQ(static_cast<Cardinal>(GetTickCount() - Before), static_cast<Cardinal>(C.Advance));
    }
}

TEST(Ticks, WaitLoopAcrossTheWrapEndsAfterTheAskedTime) {
    // "Pump and Sleep(1) until N ms have passed", as a nested wait does it.
    TManualTickClock Clock(0xFFFFFF00u);
    TTickClockScope Scope(&Clock);
    const Cardinal Start = GetTickCount();
    int Rounds = 0;
    // Subtracting first is what makes the wrap harmless. Start + 300 would wrap to 0x2C, and a
    // plain "less than" against that would end the loop at once.
    while (static_cast<Cardinal>(GetTickCount() - Start) < 300u) {
        ++Rounds;
        // Turns a clock that Sleep does not move into a failure instead of a hang.
        ASSERT_LT(Rounds, 1000) << "the loop does not see time pass";
        Sleep(1);
    }
    EXPECT_EQ(Rounds, 300);
    EXPECT_EQ(GetTickCount(), 0x2Cu); // 0xFFFFFF00 + 300, wrapped
}

TEST(Ticks, SleepAdvancesTheManualClockOnlyWhenAsked) {
    struct TCase {
        bool SleepAdvances;
        UInt64 After;
    };
    // 20 + 30 + 0 gives 50 when Sleep moves the clock.
    for (const TCase& C : {TCase{true, 50}, TCase{false, 0}}) {
        SCOPED_TRACE(C.SleepAdvances);
        TManualTickClock Clock(0, C.SleepAdvances);
        TTickClockScope Scope(&Clock);
        Sleep(20);
        Sleep(30);
        Sleep(0);
        EXPECT_EQ(GetTickCount64(), C.After);
        Clock.SetNow(C.After + 7);
        EXPECT_EQ(GetTickCount64(), C.After + 7);
    }
}

TEST(Ticks, ManualClockCountsEveryAdvanceFromManyThreads) {
    TManualTickClock Clock;
    TTickClockScope Scope(&Clock);
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([] {
            for (int I = 0; I < 1000; ++I)
                Sleep(3);
        });
    // The threads must end before the total is read and before Scope and Clock go away. A single
    // lost update would leave it below 12000.
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(GetTickCount64(), 4u * 1000u * 3u);
}

} // namespace
