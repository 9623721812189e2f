// The display's notification area through the freedesktop system-tray
// protocol (used by SystemTray.cpp). Each icon is a small window of our own
// that the tray manager (the owner of the selection _NET_SYSTEM_TRAY_S<n>)
// embeds after a dock request (_NET_SYSTEM_TRAY_OPCODE, opcode 0); we paint
// the icon into it and turn its button presses into the icon's callback
// messages. The pointer resting on an icon for a moment shows the icon's
// tip (its szTip) in a small window of our own below the pointer, until the
// pointer leaves the icon or clicks it. The manager's MANAGER announcement on the root window (a tray
// that starts or starts again) forgets the icons and broadcasts
// "TaskbarCreated". The GUI thread's message loop serves the connection
// whenever it has events.
#pragma once

#include "platform/win/SystemTray.h"

// Opens the display (null: $DISPLAY); false when it cannot be opened.
bool DisplayTrayOpen(const char* DisplayName);
void DisplayTrayClose();
bool DisplayTrayActive();
// Shell_NotifyIconA against the display's tray: fails without a manager.
BOOL DisplayTrayNotify(DWORD Message, NOTIFYICONDATAA* Data);
// The X window of an icon (0 when it has none): for tests.
unsigned long DisplayTrayIconWindow(HWND Wnd, UINT Id);
// The X window of the tip shown (0 while none shows): for tests.
unsigned long DisplayTrayTipWindow();
