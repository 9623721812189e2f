// Shared pieces of the framework tests: a fixture that starts each test
// from an empty window system (fixed font metrics, a manual clock, a fresh
// Application and Screen, a dialog responder that records what it is asked)
// and input helpers in screen coordinates.
#pragma once

#include "platform/rtl/Ticks.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

void TestMouseMove(int X, int Y);
void TestMouseButton(bool Left, bool Down, int X, int Y);
void TestClick(int X, int Y);
void TestKey(WORD VirtKey, bool Down);
void TestKeyPress(WORD VirtKey);
COLORREF TestWindowPixel(HWND Wnd, int ClientX, int ClientY);
void TestResetWindowSystem();

class TVclTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the queue empty through the application's loop.
    void Pump() { Application->ProcessMessages(); }
    std::vector<TDialogRequest> FDialogs;
    // Answers given to the dialogs, in order; when it runs out the dialog is
    // left unanswered.
    std::vector<TDialogAnswer> FAnswers;
    std::unique_ptr<TManualTickClock> FClock;
    std::unique_ptr<TTickClockScope> FClockScope;
};

// The name of a message for logs: "WM_PAINT", "CM_ENTER" ... or the number.
std::string MsgName(UINT Msg);
