/*
 * Answers Win32 queries about colours, sizes, user settings and monitors from constants and a few
 * variables instead of asking the desktop. The colour table, the screen size and the double-click
 * time can change at run time; queries read them afresh, so a change shows in the next call, and
 * no notice is sent. Screen metrics, the work area and the monitor rectangles derive from the one
 * screen size, which keeps them in step. There is a single monitor, known by one fixed handle.
 */
#include "platform/win/SysColors.h"

#include "platform/win/WinInternal.h"

#include <cstring>

namespace {

// The classic scheme.
COLORREF Scheme[COLOR_ENDCOLORS + 1] = {
    RGB(212, 208, 200), // 0 scroll bar
    RGB(58, 110, 165),  // 1 background
    RGB(10, 36, 106),   // 2 active caption
    RGB(128, 128, 128), // 3 inactive caption
    RGB(212, 208, 200), // 4 menu
    RGB(255, 255, 255), // 5 window
    RGB(0, 0, 0),       // 6 window frame
    RGB(0, 0, 0),       // 7 menu text
    RGB(0, 0, 0),       // 8 window text
    RGB(255, 255, 255), // 9 caption text
    RGB(212, 208, 200), // 10 active border
    RGB(212, 208, 200), // 11 inactive border
    RGB(128, 128, 128), // 12 application workspace
    RGB(10, 36, 106),   // 13 highlight
    RGB(255, 255, 255), // 14 highlight text
    RGB(212, 208, 200), // 15 button face
    RGB(128, 128, 128), // 16 button shadow
    RGB(128, 128, 128), // 17 grey text
    RGB(0, 0, 0),       // 18 button text
    RGB(212, 208, 200), // 19 inactive caption text
    RGB(255, 255, 255), // 20 button highlight
    RGB(64, 64, 64),    // 21 3-D dark shadow
    RGB(212, 208, 200), // 22 3-D light
    RGB(0, 0, 0),       // 23 info text
    RGB(255, 255, 225), // 24 info background
    RGB(181, 181, 181), // 25 (unused slot)
    RGB(0, 0, 128),     // 26 hot light
    RGB(166, 202, 240), // 27 gradient active caption
    RGB(192, 192, 192), // 28 gradient inactive caption
    RGB(49, 106, 197),  // 29 menu highlight
    RGB(236, 233, 216), // 30 menu bar
};

int ScreenWidth = 1024;
int ScreenHeight = 768;
UINT DoubleClickTime = 500;

// A token that is compared and never dereferenced here; it must stay non-null, since null means no
// monitor.
HMONITOR const PrimaryMonitor = reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(0x1001));

} // namespace

COLORREF GetSysColor(int Index) {
    // COLOR_ENDCOLORS is itself a valid index, as the table has one entry more than that number.
    // The 0 for a bad index equals black, so callers cannot tell the two apart.
    if (Index < 0 || Index > COLOR_ENDCOLORS) return 0;
    return Scheme[Index];
}

HBRUSH GetSysColorBrush(int Index) {
    return GdiSysColorBrush(Index);
}

BOOL SetSysColors(int Count, const INT* Indices, const COLORREF* Colors) {
    if (!Indices || !Colors) return FALSE;
    // Entries with an index outside the table are skipped and the rest still apply, so TRUE does
    // not mean that every colour was taken. The mask clears the top byte: 0x02D4D0C8 is stored as
    // 0x00D4D0C8.
    for (int I = 0; I < Count; ++I)
        if (Indices[I] >= 0 && Indices[I] <= COLOR_ENDCOLORS) Scheme[Indices[I]] = Colors[I] & 0xFFFFFF;
    return TRUE;
}

// Each side is taken on its own, and zero or less leaves it as it was: (0, 600) on the default
// screen gives 1024 x 600.
void SetScreenSize(int Width, int Height) {
    if (Width > 0) ScreenWidth = Width;
    if (Height > 0) ScreenHeight = Height;
}

// The task bar takes 30 pixels at the bottom of the screen's work area.
static TRect WorkArea() {
    return {0, 0, ScreenWidth, ScreenHeight - 30};
}

int GetSystemMetrics(int Index) {
    switch (Index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
        return ScreenWidth;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return ScreenHeight;
    case SM_CYFULLSCREEN:
        // At 768 this gives 768 - 30 - 18 = 720. The 30 repeats the one in WorkArea, so the two
        // must change together.
        return ScreenHeight - 30 - 18;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CYSMCAPTION:
        return 16;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 19;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
        return 15;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXMAXTRACK:
        return ScreenWidth + 12;
    case SM_CYMAXTRACK:
        return ScreenHeight + 12;
    case SM_CXMAXIMIZED:
        // The 8 equals an SM_CXFRAME of 4 on both sides: a 1024 x 768 screen gives 1032 here and
        // 738 + 8 = 746 for the height.
        return WorkArea().Width() + 8;
    case SM_CYMAXIMIZED:
        return WorkArea().Height() + 8;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_MOUSEWHEELPRESENT:
        return 1;
    case SM_CMONITORS:
        return 1;
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    case SM_DBCSENABLED:
    case SM_SWAPBUTTON:
    case SM_DEBUG:
    case SM_REMOTESESSION:
    case SM_MENUDROPALIGNMENT:
        return 0;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    default:
        return 0;
    }
}

// Clearing the whole structure first leaves no stale fields from the caller's buffer. A negative
// height asks for the character height rather than the cell height, so -11 means 11 pixels without
// internal leading.
static void UIFont(LOGFONTA& F, int Height, LONG Weight) {
    F = LOGFONTA{};
    F.lfHeight = Height;
    F.lfWeight = Weight;
    F.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(F.lfFaceName, "Tahoma");
}

// Action decides what type Data must point to, and nothing here can check it. Only the listed
// queries are answered; actions that set a value reach the default and fail.
BOOL SystemParametersInfoA(UINT Action, UINT Param, PVOID Data, UINT) {
    switch (Action) {
    case SPI_GETWORKAREA:
        if (!Data) return FALSE;
        *static_cast<TRect*>(Data) = WorkArea();
        return TRUE;
    case SPI_GETWHEELSCROLLLINES:
        if (!Data) return FALSE;
        *static_cast<UINT*>(Data) = 3;
        return TRUE;
    case SPI_GETBORDER:
        if (!Data) return FALSE;
        *static_cast<int*>(Data) = 1;
        return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
        if (!Data) return FALSE;
        *static_cast<BOOL*>(Data) = FALSE;
        return TRUE;
    case SPI_GETICONTITLELOGFONT:
        if (!Data) return FALSE;
        UIFont(*static_cast<LOGFONTA*>(Data), -11, FW_NORMAL);
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* M = static_cast<NONCLIENTMETRICSA*>(Data);
        // A Param of 0 passes without a size check; a non-zero one that is too small is refused
        // before anything is written, as the full structure would overrun such a buffer. The
        // caller's cbSize is overwritten without being read.
        if (!M || (Param != 0 && Param < sizeof(NONCLIENTMETRICSA))) return FALSE;
        M->cbSize = sizeof(NONCLIENTMETRICSA);
        M->iBorderWidth = 1;
        M->iScrollWidth = 16;
        M->iScrollHeight = 16;
        M->iCaptionWidth = 18;
        // This height, the small caption's 15 and the menu's 18 are each one less than
        // SM_CYCAPTION (19), SM_CYSMCAPTION (16) and SM_CYMENU (19).
        M->iCaptionHeight = 18;
        UIFont(M->lfCaptionFont, -11, FW_BOLD);
        M->iSmCaptionWidth = 12;
        M->iSmCaptionHeight = 15;
        UIFont(M->lfSmCaptionFont, -11, FW_BOLD);
        M->iMenuWidth = 18;
        M->iMenuHeight = 18;
        UIFont(M->lfMenuFont, -11, FW_NORMAL);
        UIFont(M->lfStatusFont, -11, FW_NORMAL);
        UIFont(M->lfMessageFont, -11, FW_NORMAL);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

UINT GetDoubleClickTime() {
    return DoubleClickTime;
}
BOOL SetDoubleClickTime(UINT Milliseconds) {
    DoubleClickTime = Milliseconds == 0 ? 500 : Milliseconds;
    return TRUE;
}

HMONITOR MonitorFromPoint(TPoint P, DWORD Flags) {
    // Only MONITOR_DEFAULTTONULL can give null. The far edges are exclusive: on a screen 1024
    // wide, X = 1023 is inside and X = 1024 outside.
    if (Flags == MONITOR_DEFAULTTONULL && (P.X < 0 || P.Y < 0 || P.X >= ScreenWidth || P.Y >= ScreenHeight))
        return nullptr;
    return PrimaryMonitor;
}

HMONITOR MonitorFromRect(LPCRECT R, DWORD Flags) {
    if (!R) return nullptr;
    TRect Screen{0, 0, ScreenWidth, ScreenHeight};
    TRect I;
    if (Flags == MONITOR_DEFAULTTONULL && !IntersectRect(&I, R, &Screen)) return nullptr;
    return PrimaryMonitor;
}

HMONITOR MonitorFromWindow(HWND, DWORD) {
    return PrimaryMonitor;
}

BOOL GetMonitorInfoA(HMONITOR Monitor, MONITORINFO* Info) {
    // The caller must set cbSize before the call. A larger structure is accepted, but only the
    // MONITORINFO fields are filled.
    if (Monitor != PrimaryMonitor || !Info || Info->cbSize < sizeof(MONITORINFO)) return FALSE;
    Info->rcMonitor = {0, 0, ScreenWidth, ScreenHeight};
    Info->rcWork = WorkArea();
    Info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}
