// The display tests' X server. Display tests run only when DISPLAY is set
// (for example under xvfb-run). Each test program then gets a virtual display
// of its own when Xvfb is installed, so that display tests running at the
// same time never share a pointer, a keyboard focus, the tray or the
// selections, and a busy shared server cannot hold them up; DISPLAY is
// pointed at it for everything in the program. Without Xvfb the display in
// DISPLAY is used as it is. Connecting is retried for a few seconds: a server
// that has just started, or one on a loaded machine, may be slow to answer.
//
//   const char* Display = TestDisplay();
//   if (!Display) GTEST_SKIP() << "no display";
//   ASSERT_TRUE(ConnectTestDisplay(Display));
#pragma once

#include "PrivateXServer.h"
#include "platform/win/Backend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

// Calls Try until it answers true or Budget has passed; it is called at
// least once, and once more at the end of the budget.
inline bool RetryFor(std::chrono::milliseconds Budget, const std::function<bool()>& Try) {
    const auto Deadline = std::chrono::steady_clock::now() + Budget;
    std::chrono::milliseconds Pause{20};
    for (;;) {
        if (Try()) return true;
        const auto Now = std::chrono::steady_clock::now();
        if (Now >= Deadline) return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(Pause, Deadline - Now));
        Pause = std::min(Pause * 2, std::chrono::milliseconds{500});
    }
}

// The server of this program's display tests, started at the first use.
inline TPrivateXServer& PrivateTestServer() {
    static TPrivateXServer Server;
    return Server;
}

// The display this program's display tests use, or null when they do not
// run (no DISPLAY).
inline const char* TestDisplay() {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display) return nullptr;
    const std::string& Private = PrivateTestServer().Name();
    if (!Private.empty() && Private != Display) ::setenv("DISPLAY", Private.c_str(), 1);
    return std::getenv("DISPLAY");
}

// The X11 backend on Display, retried for a few seconds.
inline bool ConnectTestDisplay(const char* Display) {
    return RetryFor(std::chrono::seconds(10), [Display] { return UseX11Backend(Display); });
}
