// Test control of the window system.
#include "platform/win/Headless.h"

#include "platform/win/WinInternal.h"
#include "platform/win/Windows.h"

#include <cstring>

using namespace WinImpl;

// The result is CLR_INVALID for an unknown window, a missing surface, or a point outside the
// client area or the surface.
COLORREF GetWindowPixel(HWND Wnd, int ClientX, int ClientY) {
    TWindow* W = Find(Wnd);
    if (!W) return CLR_INVALID;
    TPoint Origin;
    TSurface* S = SurfaceOf(W, Origin, false);
    if (!S || ClientX < 0 || ClientY < 0 || ClientX >= W->Client.Width() || ClientY >= W->Client.Height())
        return CLR_INVALID;
    // Origin is where the client area starts on the surface, so client (5, 5) with origin (3, 20)
    // reads pixel (8, 25).
    int X = ClientX + Origin.X, Y = ClientY + Origin.Y;
    if (!S->Inside(X, Y)) return CLR_INVALID;
    return PixelToColor(S->Row(Y)[X]);
}

int PumpMessages() {
    int Count = 0;
    MSG M;
    // The bound ends the loop even if handlers keep posting new messages.
    for (int Guard = 0; Guard < 100000; ++Guard) {
        // Looks before removing, so that WM_QUIT can stay in the queue.
        if (!PeekMessageA(&M, nullptr, 0, 0, PM_NOREMOVE)) break;
        if (M.message == WM_QUIT) break;
        if (!PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) break;
        TranslateMessage(&M);
        DispatchMessageA(&M);
        ++Count;
    }
    return Count;
}

void ResetWindowSystem() {
    // Walks a copy, since destroying windows changes the list, and one destruction may take later
    // entries with it.
    std::vector<HWND> List = TopLevels;
    for (HWND H : List)
        if (IsWindow(H)) DestroyWindow(H);
    ForgetAllWindows();
    ClearQueue();
    Timers.clear();
    Hooks.clear();
    ActiveWnd = FocusWnd = CaptureWnd = TrackLeaveWnd = AppLastActive = nullptr;
    AppActive = false;
    std::memset(KeyState, 0, sizeof(KeyState));
    std::memset(AsyncKeyState, 0, sizeof(AsyncKeyState));
    LastClick = {};
    Caret = TCaret{};
    CursorPos = {0, 0};
}
