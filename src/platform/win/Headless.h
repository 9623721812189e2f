// Test control of the window system: pixels read back from window surfaces,
// the queue run to empty, and a reset between tests. Tests inject input
// through the real entry points (Input.h, included here for them).
#pragma once

#include "platform/win/Input.h"
#include "platform/win/WindowDefs.h"

#include <cstddef>
#include <cstdint>

// The colour of a pixel of a window's client area as last painted (also
// under a child window); CLR_INVALID outside the window.
COLORREF GetWindowPixel(HWND Wnd, int ClientX, int ClientY);

// Runs every pending message (posted, paint; timers that are due) until the
// queue is empty; returns the number dispatched. Stops at WM_QUIT, which it
// leaves in the queue.
int PumpMessages();

// How many drawing objects of a type (OBJ_REGION, OBJ_BRUSH ...) exist,
// stock objects aside: tests count them to find handles never deleted.
int CountGdiObjects(DWORD ObjectType);

// Destroys every window, empties the queue, removes timers and hooks and
// clears focus, capture, activation and key state.
void ResetWindowSystem();

// How many texts of display keys wait for their key messages' translation:
// keys a shortcut took out untranslated must leave none behind.
std::size_t WaitingKeyTexts();

// Sets the last ticket handed to a display key's text and forgets the texts
// waiting: tests start the counter just before its wrap, which a long
// session reaches.
void SetLastKeyTicket(std::uint32_t Ticket);
