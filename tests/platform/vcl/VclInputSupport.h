// Input injection and window-system resets for the tests of the framework and
// of the controls built on it. The window layer's test button type and the
// framework's mouse button type share a name, so these wrappers keep the
// window layer's test header out of the test files.
#pragma once

#include "platform/win/WinDefs.h"

void TestMouseMove(int X, int Y);
void TestMouseButton(bool Left, bool Down, int X, int Y);
void TestMouseMiddleButton(bool Down, int X, int Y);
void TestClick(int X, int Y);
void TestKey(WORD VirtKey, bool Down);
void TestKeyPress(WORD VirtKey);
COLORREF TestWindowPixel(HWND Wnd, int ClientX, int ClientY);
// Runs the queue empty; the number of messages handled.
int TestPumpMessages();
void TestResetWindowSystem();
