// System colours, metrics and parameters: one fixed classic scheme, the
// same on every backend, so that layout and pixels do not depend on the
// desktop the program runs on. The values are listed in SysColors.cpp.
#pragma once

#include "platform/win/WindowDefs.h"

COLORREF GetSysColor(int Index);
HBRUSH GetSysColorBrush(int Index);
// Changes one colour of the scheme (tests of colour changes); the change
// reaches every system-colour brush.
BOOL SetSysColors(int Count, const INT* Indices, const COLORREF* Colors);
int GetSystemMetrics(int Index);
BOOL SystemParametersInfoA(UINT Action, UINT Param, PVOID Data, UINT WinIni);
inline BOOL SystemParametersInfo(UINT Action, UINT Param, PVOID Data, UINT WinIni) {
    return SystemParametersInfoA(Action, Param, Data, WinIni);
}
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT Milliseconds);

HMONITOR MonitorFromPoint(TPoint P, DWORD Flags);
HMONITOR MonitorFromRect(LPCRECT R, DWORD Flags);
HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags);
BOOL GetMonitorInfoA(HMONITOR Monitor, MONITORINFO* Info);
inline BOOL GetMonitorInfo(HMONITOR Monitor, MONITORINFO* Info) {
    return GetMonitorInfoA(Monitor, Info);
}

// The screen the backend offers (headless: 1024 x 768 unless set).
void SetScreenSize(int Width, int Height);
