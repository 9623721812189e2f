// The notification area: Shell_NotifyIconA adds, changes and removes icons
// of a tray; the tray answers mouse actions on an icon by posting the icon's
// callback message to its window (WParam the icon's id, LParam the mouse
// message or NIN_* notification). When a tray starts (or starts again) it
// posts the registered message "TaskbarCreated" to every top-level window,
// so that programs add their icons again. Without a tray every call fails.
//
// Two trays serve the calls: under the X11 backend the display's own tray
// (the freedesktop system-tray protocol, SystemTrayX11.h), otherwise a test
// tray that tests start, stop, restart and click.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/WinDefs.h"

#include <vector>

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr DWORD NIM_SETFOCUS = 3;
constexpr DWORD NIM_SETVERSION = 4;

constexpr UINT NIF_MESSAGE = 1;
constexpr UINT NIF_ICON = 2;
constexpr UINT NIF_TIP = 4;

constexpr UINT NIN_SELECT = 0x0400;
constexpr UINT NIN_KEYSELECT = 0x0401;
constexpr UINT NIN_BALLOONSHOW = 0x0402;
constexpr UINT NIN_BALLOONHIDE = 0x0403;
constexpr UINT NIN_BALLOONTIMEOUT = 0x0404;
constexpr UINT NIN_BALLOONUSERCLICK = 0x0405;

struct NOTIFYICONDATAA {
    DWORD cbSize = 0;
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    CHAR szTip[128] = {};
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    CHAR szInfo[256] = {};
    UINT uVersion = 0; // shares its place with the balloon time-out
    CHAR szInfoTitle[64] = {};
    DWORD dwInfoFlags = 0;
};

// NIM_ADD fails for an icon that is there already, NIM_MODIFY, NIM_DELETE
// and NIM_SETVERSION for one that is not; every call fails without a tray.
BOOL Shell_NotifyIconA(DWORD Message, NOTIFYICONDATAA* Data);

// Chooses the display's tray on the named display (null: $DISPLAY); false
// when the display cannot be opened. UseTestTray goes back to the test tray.
// Without a choice the first call takes the display's tray under the X11
// backend and the test tray otherwise.
bool UseDisplayTray(const char* DisplayName);
void UseTestTray();

// --- the test tray ---

struct TTrayIconState {
    HWND Wnd = nullptr;
    UINT Id = 0;
    UINT CallbackMessage = 0;
    HICON Icon = nullptr;
    AnsiString Tip;
    UINT Version = 0;
};

// Starts the tray (posting "TaskbarCreated"); a running tray restarts,
// losing its icons first, as a tray that crashed and came back.
void TestTrayStart();
// Stops the tray; its icons are gone.
void TestTrayStop();
bool TestTrayRunning();
std::vector<TTrayIconState> TestTrayIcons();
// Posts the icon's callback message with Notification as LParam; false
// when the tray has no such icon.
bool TestTrayNotify(HWND Wnd, UINT Id, UINT Notification);
