/*
 * Checks when a scope guard runs its cleanup, by letting guards go out of scope in small blocks
 * and then counting the calls or catching what they throw. The plain guard is left normally, by an
 * exception and after dismissal; the fail guard normally and by an exception. A separate death
 * test expects a broken KELDRO_ASSERT to end the process, and skips itself where KELDRO_CHECKED is
 * not defined.
 */
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Assert.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ScopeGuardTest, RunsOnEveryExitUnlessDismissed) {
    int runs = 0;
    {
        ScopeGuard g([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    try {
        ScopeGuard g([&] { ++runs; });
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    // The counter carries on from the first block, so 2 means exactly one more call.
    EXPECT_EQ(runs, 2);
    {
        ScopeGuard g([&] { ++runs; });
        g.Dismiss();
    }
    EXPECT_EQ(runs, 2);
}

TEST(ScopeGuardTest, FailGuardRunsOnlyWhenUnwinding) {
    int runs = 0;
    {
        ScopeFailGuard g([&] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
    try {
        ScopeFailGuard g([&] { ++runs; });
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, 1);
}

// A cleanup that raises: its error reaches the caller after a normal exit;
// while another error unwinds, that first error is kept.
TEST(ScopeGuardTest, CleanupErrorPropagatesUnlessAnotherUnwinds) {
    auto failing = [] { throw std::logic_error("cleanup"); };
    bool reached = false;
    try {
        ScopeGuard g(failing);
    } catch (const std::logic_error& e) {
        reached = true;
        EXPECT_STREQ(e.what(), "cleanup");
    }
    EXPECT_TRUE(reached);
    try {
        ScopeGuard g(failing);
        // Unwinding destroys g while this error is in flight. A cleanup error that left the
        // destructor now would end in std::terminate, so the guard has to hold it back.
        throw std::runtime_error("body");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "body");
    } catch (const std::logic_error&) {
        FAIL() << "the cleanup's error replaced the body's";
    }
    try {
        ScopeFailGuard g(failing);
        throw std::runtime_error("body");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "body");
    }
}

TEST(AssertDeathTest, FailedInvariantAbortsWithItsText) {
#if defined(KELDRO_CHECKED)
    int pages = 3;
    // EXPECT_DEATH runs the statement in a child process and matches the text against its stderr,
    // so this process lives on to check the passing case.
    EXPECT_DEATH(KELDRO_ASSERT(pages == 2), "invariant failed: pages == 2");
    KELDRO_ASSERT(pages == 3);
#else
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}
