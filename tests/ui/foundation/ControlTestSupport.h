// Shared pieces of the control tests: a fixture that starts each test from
// an empty window system (fixed font metrics, a manual clock, a fresh
// Application and Screen) with a shown borderless form, and real input in
// screen coordinates through the window layer's entry points.
#pragma once

#include "platform/rtl/Ticks.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

void TestMouseMove(int X, int Y);
// Button 0 left, 1 right, 2 middle.
void TestMouseButton(int Button, bool Down, int X, int Y);
void TestMouseWheel(int Delta, int X, int Y);
void TestKey(WORD VirtKey, bool Down);
void TestAppFocus(bool Gained);
COLORREF TestWindowPixel(HWND Wnd, int ClientX, int ClientY);
int TestPumpMessages();
void TestResetWindowSystem();

class TControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Pump() { TestPumpMessages(); }
    // Moves the clock and runs what fell due.
    void Advance(UInt64 Milliseconds);
    // Screen point of a control's client point.
    static TPoint At(TControl* Control, int X, int Y);
    void MoveTo(TControl* Control, int X, int Y);
    void Press(TControl* Control, int X, int Y, int Button = 0);
    void Release(TControl* Control, int X, int Y, int Button = 0);
    void Click(TControl* Control, int X, int Y, int Button = 0);
    std::unique_ptr<TManualTickClock> FClock;
    std::unique_ptr<TTickClockScope> FClockScope;
    // Borderless at 100,100, 400 x 300, shown.
    TForm* Form = nullptr;
};
