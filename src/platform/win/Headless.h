// Test control of the window system: input injected as the hardware would
// deliver it, pixels read back from window surfaces, and a reset between
// tests. Input goes through the same path as real input (hit test,
// activation, capture, double-click detection, hooks).
#pragma once

#include "platform/win/WinDefs.h"

enum class TInjectedButton { Left, Right, Middle };

// Screen coordinates.
void InjectMouseMove(int X, int Y);
void InjectMouseButton(TInjectedButton Button, bool Down, int X, int Y);
void InjectMouseWheel(int Delta, int X, int Y);
void InjectKey(WORD VirtKey, bool Down);
// The program lost (false) or got back (true) the display's focus: another
// program took it. Losing it deactivates the active window (WM_ACTIVATEAPP
// FALSE to the top-level windows); getting it back activates that window
// again, or the first visible one.
void InjectAppFocus(bool Gained);

// The colour of a pixel of a window's client area as last painted (also
// under a child window); CLR_INVALID outside the window.
COLORREF GetWindowPixel(HWND Wnd, int ClientX, int ClientY);

// Runs every pending message (posted, paint; timers that are due) until the
// queue is empty; returns the number dispatched. Stops at WM_QUIT, which it
// leaves in the queue.
int PumpMessages();

// Destroys every window, empties the queue, removes timers and hooks and
// clears focus, capture, activation and key state.
void ResetWindowSystem();
