/*
 * Keeps one process-wide theme services object and lets a parent window erase its background into
 * a child's DC by shifting the origin around one WM_ERASEBKGND message.
 */
#include "platform/vcl/Themes.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

TThemeServices* ThemeServices() {
    static TThemeServices Services;
    return &Services;
}

void TThemeServices::DrawParentBackground(HWND Window, HDC DC, const void*, bool, const TRect* Bounds) {
    HWND Parent = GetParent(Window);
    if (!Parent) return;
    TRect R;
    GetWindowRect(Window, &R);
    TPoint Origin = Point(R.Left, R.Top);
    ScreenToClient(Parent, &Origin);
    TPoint OldOrg;
    GetWindowOrgEx(DC, &OldOrg);
    SetWindowOrgEx(DC, OldOrg.X + Origin.X, OldOrg.Y + Origin.Y, nullptr);
    HRGN OldClip = CreateRectRgn(0, 0, 0, 0);
    const bool HadClip = GetClipRgn(DC, OldClip) == 1;
    if (Bounds) IntersectClipRect(DC, Bounds->Left, Bounds->Top, Bounds->Right, Bounds->Bottom);
    SendMessageA(Parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
    SetWindowOrgEx(DC, OldOrg.X, OldOrg.Y, nullptr);
    // GetClipRgn gives 0 when the DC had no clip region; selecting null then removes the cut,
    // where the still empty OldClip would hide all later drawing.
    SelectClipRgn(DC, HadClip ? OldClip : nullptr);
    DeleteObject(OldClip);
}
