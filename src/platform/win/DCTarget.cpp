#include "platform/win/DCTarget.h"

#include "platform/win/WinInternal.h"

#include <algorithm>

bool GetDCTarget(HDC Handle, TDCTarget& Target) {
    TDCObject* DC = GdiDC(Handle);
    if (!DC || !DC->Target || DC->Printer) return false;
    Target.Surface = DC->Target;
    Target.OffsetX = DC->Origin.X + DC->State.ViewportOrg.X - DC->State.WindowOrg.X;
    Target.OffsetY = DC->Origin.Y + DC->State.ViewportOrg.Y - DC->State.WindowOrg.Y;
    TRegionData Clip = DC->State.ClipRgn ? DC->VisRgn.Intersect(*DC->State.ClipRgn) : DC->VisRgn;
    // The caller draws into the pixels directly: on the screen's DC they
    // must hold the windows first, and what lands there is handed on.
    NoteDrawn(*DC, Clip.GetBox());
    Target.Clip.clear();
    TRect Bounds{0, 0, DC->Target->Width, DC->Target->Height};
    for (TRect R : Clip.GetRects()) {
        R.Left += DC->Origin.X;
        R.Right += DC->Origin.X;
        R.Top += DC->Origin.Y;
        R.Bottom += DC->Origin.Y;
        R.Left = std::max(R.Left, Bounds.Left);
        R.Top = std::max(R.Top, Bounds.Top);
        R.Right = std::min(R.Right, Bounds.Right);
        R.Bottom = std::min(R.Bottom, Bounds.Bottom);
        if (R.Left < R.Right && R.Top < R.Bottom) Target.Clip.push_back(R);
    }
    return true;
}
