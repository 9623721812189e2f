// Tests that check our files against an outside reader (a Python or Perl
// module) cannot run without it. On a developer's machine a missing reader
// skips the test; in CI (CI=true), where `make test` installs every reader, a
// missing one fails it, so that a broken installation cannot pass unseen.
//
//   if (!HavePython()) OUTSIDE_TOOL_MISSING() << "no " << Python;
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>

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

// Runs a shell command, adding what it writes (error output too) to Log.
// Its exit code, or -1 when it could not run or did not exit.
inline int RunCommand(const std::string& Command, std::string& Log) {
    FILE* P = ::popen((Command + " 2>&1").c_str(), "r");
    if (!P) return -1;
    char Buf[512];
    while (std::fgets(Buf, sizeof(Buf), P))
        Log += Buf;
    const int Status = ::pclose(P);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}
