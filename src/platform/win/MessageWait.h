// The GUI thread's bounded wait for its queue and for descriptors: what a
// loop that serves its messages itself (a pump between waits) sleeps in, so
// that it wakes at what arrives rather than at a poll's next turn.
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/win/WindowDefs.h"

constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Waits until one of Handles is signalled or the GUI thread's queue has
// something for it, or Milliseconds of real time (INFINITE: no limit) have
// passed. The handles are file handles (descriptors): one is signalled when
// it can be read or has hung up. Answers WAIT_OBJECT_0 + the index of the
// first signalled handle (looked at before the queue), WAIT_OBJECT_0 +
// Count for the queue (as WaitMessage, except that a pending WM_QUIT does
// not end the wait: it belongs to the loop that runs the application), or
// WAIT_TIMEOUT. Every kind of message wakes it, whatever WakeMask says
// (QS_ALLINPUT names them all).
// WaitAll, MAXIMUM_WAIT_OBJECTS handles or more (the queue takes a place),
// or a handle that is no open descriptor fail (WAIT_FAILED;
// ERROR_INVALID_PARAMETER, ERROR_INVALID_HANDLE).
DWORD MsgWaitForMultipleObjects(DWORD Count, const HANDLE* Handles, BOOL WaitAll, DWORD Milliseconds,
                                DWORD WakeMask);
