/*
 * Paints a control's background either as a plain fill or by having the parent erase itself
 * through it, and edits two flags of the control style. The drawing calls meet in one decision,
 * which weighs themes, parent, colour and the csParentBackground flag that the style helpers set
 * or clear. The parent route goes to the theme service or to a WM_ERASEBKGND sent with a shifted
 * and clipped DC, whose origin and clipping are put back afterwards.
 */
#include "support/JvThemes.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

namespace {

TControlStyle OnlyThemeStyles(TControlStyle Style) {
    TControlStyle R;
    for (TControlStyleFlag F : {csNeedsBorderPaint, csParentBackground})
        if (Style.Contains(F)) R.Include(F);
    return R;
}

} // namespace

TThemeServices* GetThemeServices() {
    return ThemeServices();
}

// Flags other than the two are ignored even when Style holds them: csOpaque with
// csParentBackground adds just csParentBackground.
void AddThemeControlStyle(TControl* Control, TControlStyle Style) {
    TControlStyle S = Control->GetControlStyle();
    for (TControlStyleFlag F : {csNeedsBorderPaint, csParentBackground})
        if (Style.Contains(F)) S.Include(F);
    Control->SetControlStyle(S);
}

void RemoveThemeControlStyle(TControl* Control, TControlStyle Style) {
    TControlStyle S = Control->GetControlStyle();
    for (TControlStyleFlag F : {csNeedsBorderPaint, csParentBackground})
        if (Style.Contains(F)) S.Exclude(F);
    Control->SetControlStyle(S);
}

TControlStyle ThemeControlStyleOf(TControl* Control) {
    return OnlyThemeStyles(Control->GetControlStyle());
}

void DrawThemedBackground(TControl* Control, TCanvas* Canvas, const TRect& R, bool NeedsParentBackground) {
    DrawThemedBackgroundInColor(Control, Canvas, R, NeedsParentBackground, Canvas->GetBrush()->GetColor());
}

void DrawThemedBackgroundInColor(TControl* Control, TCanvas* Canvas, const TRect& R,
                                 bool NeedsParentBackground, TColor Color) {
    TWinControl* Parent = Control->GetParent();
    // Colours count as different only when both the raw values and the resolved RGB values differ,
    // so a system colour matches a literal of the same RGB.
    const bool Fill = !ThemeServices()->GetThemesEnabled() || !Parent ||
                      (Color != Parent->GetColor() && ColorToRGB(Color) != ColorToRGB(Parent->GetColor())) ||
                      (NeedsParentBackground && !Control->GetControlStyle().Contains(csParentBackground));
    if (Fill) {
        const TColor Old = Canvas->GetBrush()->GetColor();
        if (Old != Color) Canvas->GetBrush()->SetColor(Color);
        TRect Area = R;
        Canvas->FillRect(Area);
        if (Old != Color) Canvas->GetBrush()->SetColor(Old);
        return;
    }
    // The theme service is given the control's own window handle, which a graphic control does not
    // have; that one and a double-buffered window take the WM_ERASEBKGND route.
    auto* Win = dynamic_cast<TWinControl*>(Control);
    if (Win && !Win->GetDoubleBuffered())
        ThemeServices()->DrawParentBackground(Win->GetHandle(), Canvas->GetHandle(), nullptr, false, &R);
    else
        PaintParentBackgroundAtControl(Control, Canvas->GetHandle(), R);
}

void PaintParentBackground(TControl* Control, HDC DC, TPoint Offset, const TRect& R) {
    TWinControl* Parent = Control->GetParent();
    if (!Parent) return;
    const bool MoveOrigin = Offset.X != 0 && Offset.Y != 0;
    TPoint OldOrg{};
    if (MoveOrigin) {
        // For a windowed control at (8, 4) and an old origin of (0, 0) the new origin is (8, 4),
        // so what the parent draws at (8, 4) lands on the control's corner.
        GetWindowOrgEx(DC, &OldOrg);
        if (dynamic_cast<TGraphicControl*>(Control))
            SetWindowOrgEx(DC, -Offset.X, -Offset.Y, nullptr);
        else
            SetWindowOrgEx(DC, OldOrg.X + Offset.X, OldOrg.Y + Offset.Y, nullptr);
    }
    const bool WholeArea = R.Left == WholeAreaMarker && R.Top == WholeAreaMarker &&
                           R.Right == WholeAreaMarker && R.Bottom == WholeAreaMarker;
    HRGN OldClip = nullptr;
    bool HadClip = false;
    if (!WholeArea) {
        // GetClipRgn copies into an existing region, hence the empty one; it returns 1 only when
        // the DC has a clip region.
        OldClip = CreateRectRgn(0, 0, 0, 0);
        HadClip = GetClipRgn(DC, OldClip) == 1;
        HRGN Clip = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
        SelectClipRgn(DC, Clip);
        // SelectClipRgn works on a copy, so the region can go at once.
        DeleteObject(Clip);
    }
    ScopeGuard Restore([&] {
        if (MoveOrigin) SetWindowOrgEx(DC, OldOrg.X, OldOrg.Y, nullptr);
        if (!WholeArea) {
            // Without an earlier clip region, null removes the clipping altogether.
            SelectClipRgn(DC, HadClip ? OldClip : nullptr);
            DeleteObject(OldClip);
        }
    });
    Parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
}

void PaintParentBackgroundAtControl(TControl* Control, HDC DC, const TRect& R) {
    PaintParentBackground(Control, DC, Point(Control->GetLeft(), Control->GetTop()), R);
}
