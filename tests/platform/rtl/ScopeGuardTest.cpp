#include "platform/rtl/Assert.h"
#include "platform/rtl/ScopeGuard.h"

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

TEST(AssertDeathTest, FailedInvariantAbortsWithItsText) {
#if defined(KELDRO_CHECKED)
  int pages = 3;
  EXPECT_DEATH(KELDRO_ASSERT(pages == 2), "invariant failed: pages == 2");
  KELDRO_ASSERT(pages == 3);
#else
  GTEST_SKIP() << "invariant checks are off in this build";
#endif
}
