// Tests that check our files against an outside reader (a Python or Perl
// module) cannot run without it. On a developer's machine a missing reader
// skips the test; in CI (CI=true), where `make test` installs every reader, a
// missing one fails it, so that a broken installation cannot pass unseen.
//
//   if (!HavePython()) OUTSIDE_TOOL_MISSING() << "no " << Python;
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool OutsideToolsRequired() {
    const char* Ci = std::getenv("CI");
    return Ci && std::strcmp(Ci, "true") == 0;
}

inline ::testing::TestPartResult::Type OutsideToolMissingResult() {
    return OutsideToolsRequired() ? ::testing::TestPartResult::kFatalFailure
                                  : ::testing::TestPartResult::kSkip;
}

// Leaves the test (or its SetUp) as skipped, or as failed in CI; the caller
// streams the reason.
#define OUTSIDE_TOOL_MISSING()                                                                               \
    return GTEST_MESSAGE_AT_(__FILE__, __LINE__,                                                             \
                             OutsideToolsRequired() ? "an outside reader is missing (CI=true requires it)"   \
                                                    : "",                                                    \
                             OutsideToolMissingResult())
