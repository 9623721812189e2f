// Check timers: thread timers for a check that mostly finds nothing to do
// (is the mouse still over a control?). The procedure runs where the loop
// waits for messages (and where a look at the queue finds none), never as a
// WM_TIMER message, so a tick that changes nothing neither wakes the loop
// nor starts another idle pass. The wait returns once the procedure left
// work: a message queued or handed to a window, something to paint, a
// timer set or killed.
#pragma once

#include "platform/win/WindowDefs.h"

// A new check timer's id; ended with KillTimer(nullptr, Id).
UINT_PTR SetCheckTimer(UINT Elapse, TIMERPROC Proc);
