// The entry points of input as the hardware delivers it: the display backend
// feeds the display's mouse, wheel, keys and focus changes through them, and
// tests inject input the same way. Each goes the whole way real input does
// (hit test, activation, capture, double-click detection, hooks).
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/WindowDefs.h"

#include <functional>

enum class TInjectedButton { Left, Right, Middle };

// Screen coordinates.
void InjectMouseMove(int X, int Y);
void InjectMouseButton(TInjectedButton Button, bool Down, int X, int Y);
void InjectMouseWheel(int Delta, int X, int Y);
void InjectKey(WORD VirtKey, bool Down);
// A key press of the display with the text its keyboard layout (or input
// method) typed with it, UTF-16: TranslateMessage makes the character
// messages from that text instead of from the virtual key. A press that
// typed nothing (a dead key, Delete) has empty text.
void InjectKeyWithText(WORD VirtKey, const WideString& Text);
// Called by TranslateMessage, on the GUI thread, after it made the character
// messages of a key whose text holds characters the ANSI code page lacks
// (they went as '?', as an ANSI window receives them): Lacking are those
// characters, UTF-16. The program may tell the user; the handler must not
// run a message loop of its own. Returns the handler it replaces.
using TLackingTextHandler = std::function<void(const WideString& Lacking)>;
TLackingTextHandler SetLackingTextHandler(TLackingTextHandler Handler);
// The program lost (false) or got back (true) the display's focus: another
// program took it. Losing it deactivates the active window (WM_ACTIVATEAPP
// FALSE to the top-level windows); getting it back activates that window
// again, or the first visible one.
void InjectAppFocus(bool Gained);
