// The theme services of the framework: whether visual styles are on, and
// letting a window's parent paint its background through it. This desktop
// draws no visual styles, so ThemesEnabled is false unless a test turns it
// on to exercise the themed paths.
#pragma once

#include "platform/win/DrawDefs.h"
#include "platform/win/WinDefs.h"

class TThemeServices {
public:
    bool GetThemesEnabled() const { return FThemesEnabled; }
    void SetThemesEnabled(bool Value) { FThemesEnabled = Value; }
    // The parent of Window erases its background into DC, with the origin
    // moved to Window's place in the parent and the clipping cut to Bounds
    // (null: no cut); the DC's origin and clipping are put back afterwards.
    void DrawParentBackground(HWND Window, HDC DC, const void* Details, bool OnlyIfTransparent,
                              const TRect* Bounds);

private:
    bool FThemesEnabled = false;
};

TThemeServices* ThemeServices();
