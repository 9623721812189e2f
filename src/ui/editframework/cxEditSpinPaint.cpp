/*
 * Paints the buttons of a spin editor, by the system theme or by hand.
 * CalculateSpinButtonsThemeState must run first, and again after a button's State changes, because
 * it stores the theme part and state that the drawing reads; part 0 means no theme. DrawSpinButton
 * then uses the theme or paints edges, face and arrow itself, going down through
 * DrawSpinButtonArrow to DrawArrowGlyph. The button index has a fixed meaning throughout: 1 and 3
 * point up or right, 0 and 2 down or left, and from 2 on the arrow is double.
 */
#include "ui/editframework/cxEditSpinPaint.h"

#include "platform/win/Gdi.h"
#include "ui/editframework/cxEditCheckPaint.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxSolidBrushCache.h"
#include "ui/editframework/cxTextEditPaintUtils.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/dxThemeManager.h"

namespace {

// Theme numbers of the Spin class.
constexpr int SPNP_UP = 1, SPNP_DOWN = 2, SPNP_UPHORZ = 3, SPNP_DOWNHORZ = 4;

bool Vertical(TcxArrowDirection D) {
    return D == adUp || D == adDown;
}

// Whether another button's rectangle touches R from the left (or above).
bool TouchedBefore(TcxCustomEditViewInfo* V, int AIndex, const TRect& R, bool AHorizontally) {
    for (int I = 0; I < V->GetButtonCount(); ++I) {
        if (I == AIndex) continue;
        const TRect& O = V->GetButton(I)->Bounds;
        if (AHorizontally) {
            // The edges must coincide and the spans overlap by at least a pixel. For R = (10, 0,
            // 20, 8), a button at (0, 0, 10, 8) counts, but one at (0, 8, 10, 16) meets it only at
            // a corner and does not.
            if (O.Right == R.Left && O.Top < R.Bottom && O.Bottom > R.Top) return true;
        } else if (O.Bottom == R.Top && O.Left < R.Right && O.Right > R.Left)
            return true;
    }
    return false;
}

} // namespace

void DrawArrowGlyph(TcxCanvas* ACanvas, int AArrowSize, const TRect& R, TColor AColor, bool APressed,
                    bool ADouble, TcxArrowDirection ADirection) {
    if (AArrowSize <= 0) return;
    const int Heads = ADouble ? 2 : 1;
    // Size 3 with a double head gives Depth 6 and Breadth 5. The breadth is odd, so the tip is a
    // single centred pixel.
    const int Depth = AArrowSize * Heads, Breadth = 2 * AArrowSize - 1;
    const bool V = Vertical(ADirection);
    const int W = V ? Breadth : Depth, H = V ? Depth : Breadth;
    int X = R.Left + (R.Right - R.Left - W) / 2, Y = R.Top + (R.Bottom - R.Top - H) / 2;
    if (APressed) {
        ++X;
        ++Y;
    }
    HBRUSH Brush = GetSolidBrush(AColor);
    HDC DC = ACanvas->GetHandle();
    for (int Head = 0; Head < Heads; ++Head)
        for (int L = 0; L < AArrowSize; ++L) {
            // Line L from the tip is 2L + 1 pixels long.
            const int Along = Head * AArrowSize + L;
            RECT Line{};
            switch (ADirection) {
            case adUp:
                Line = RECT{X + AArrowSize - 1 - L, Y + Along, X + AArrowSize + L, Y + Along + 1};
                break;
            case adDown:
                Line = RECT{X + AArrowSize - 1 - L, Y + Depth - 1 - Along, X + AArrowSize + L,
                            Y + Depth - Along};
                break;
            case adLeft:
                Line = RECT{X + Along, Y + AArrowSize - 1 - L, X + Along + 1, Y + AArrowSize + L};
                break;
            case adRight:
                Line = RECT{X + Depth - 1 - Along, Y + AArrowSize - 1 - L, X + Depth - Along,
                            Y + AArrowSize + L};
                break;
            }
            FillRect(DC, &Line, Brush);
        }
}

TcxArrowDirection GetSpinButtonArrowDirection(int AIndex, TcxSpinEditButtonsPosition APosition) {
    const bool Up = AIndex == 1 || AIndex == 3;
    if (APosition == sbpVert) return Up ? adUp : adDown;
    return Up ? adRight : adLeft;
}

int GetSpinButtonNativePart(int AIndex, TcxSpinEditButtonsPosition APosition) {
    const bool Up = AIndex == 1 || AIndex == 3;
    // Only the first two buttons can get the vertical parts; indexes 2 and 3 take the horizontal
    // ones even with sbpVert.
    if (AIndex < 2 && APosition == sbpVert) return Up ? SPNP_UP : SPNP_DOWN;
    return Up ? SPNP_UPHORZ : SPNP_DOWNHORZ;
}

void CalculateSpinButtonsThemeState(TcxCustomEditViewInfo* V, bool ANativeStyle,
                                    TcxSpinEditButtonsPosition APosition) {
    // Stays null without native style or without buttons; the loop then clears the theme fields,
    // which sends DrawSpinButton to its own painting.
    HTHEME Theme = ANativeStyle && V->GetButtonCount() > 0 ? OpenThemeByType(tokSpin) : nullptr;
    static const int ByState[] = {4, 1, 3, 2}; // disabled, normal, pressed, hot
    for (int I = 0; I < V->GetButtonCount(); ++I) {
        TcxEditButtonViewInfo* B = V->GetButton(I);
        if (!Theme) {
            B->NativePart = B->NativeState = 0;
            B->IsThemePartTransparent = false;
            continue;
        }
        B->NativePart = GetSpinButtonNativePart(I, APosition);
        // The table is indexed by the numeric button state, so its order must follow that
        // enumeration; the mask keeps the index within the four entries.
        B->NativeState = ByState[B->State & 3];
        B->IsThemePartTransparent =
            CallIsThemeBackgroundPartiallyTransparent(Theme, B->NativePart, B->NativeState);
    }
}

void DrawSpinButtonArrow(TcxCanvas* ACanvas, TcxCustomEditViewInfo* V, int AIndex, TColor AFaceColor,
                         TColor AArrowColor, const TRect& R, const TcxSpinButtonsLayout& ALayout) {
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    TcxEditButtonViewInfo* B = V->GetButton(AIndex);
    ACanvas->FillRect(R, AFaceColor);
    const TcxArrowDirection D = GetSpinButtonArrowDirection(AIndex, ALayout.Position);
    const bool Double = AIndex >= 2;
    const bool Pressed = B->State == ebsPressedState;
    if (B->State == ebsDisabledState) {
        TRect Shadow = R;
        Shadow.Left += 1;
        Shadow.Top += 1;
        Shadow.Right += 1;
        Shadow.Bottom += 1;
        // The light copy, one pixel down and right, must come first so that the dark arrow covers
        // it and leaves an engraved rim.
        DrawArrowGlyph(ACanvas, ALayout.ArrowSize, Shadow, clBtnHighlight, false, Double, D);
        DrawArrowGlyph(ACanvas, ALayout.ArrowSize, R, clBtnShadow, false, Double, D);
    } else
        DrawArrowGlyph(ACanvas, ALayout.ArrowSize, R, AArrowColor, Pressed, Double, D);
}

void DrawSpinButton(TcxCanvas* ACanvas, TcxCustomEditViewInfo* V, int AIndex, TRect& R,
                    TcxEditButtonStyle AButtonStyle, const TcxSpinButtonsLayout& ALayout) {
    TcxEditButtonViewInfo* B = V->GetButton(AIndex);
    if (B->NativePart != 0) {
        // If the theme no longer opens, control falls through to the hand-painted styles. The
        // themed path leaves R as it was, while the two flat styles below shrink it to the
        // button's inside.
        if (HTHEME Theme = OpenThemeByType(tokSpin)) {
            CallDrawThemeBackground(Theme, ACanvas->GetHandle(), B->NativePart, B->NativeState, &R);
            return;
        }
    }
    const bool Disabled = B->State == ebsDisabledState;
    const bool Pressed = B->State == ebsPressedState;
    const bool Hot = B->State == ebsHotState;
    switch (AButtonStyle) {
    case btsHotFlat: {
        // Shared edges are drawn once: by the button to the left or above.
        TcxBorders Sides{bRight, bBottom};
        // Both tests compare R with the neighbours' Bounds, so they have to come before R is
        // shrunk.
        if (!TouchedBefore(V, AIndex, R, true)) Sides.Include(bLeft);
        if (!TouchedBefore(V, AIndex, R, false)) Sides.Include(bTop);
        ACanvas->FrameRect(R, clBtnShadow, 1, Sides);
        // Left and top move in only where an edge was drawn: (0, 0, 16, 10) with all four sides
        // becomes (1, 1, 15, 9), but with a neighbour on the left, Left stays 0.
        if (Sides.Contains(bLeft)) ++R.Left;
        if (Sides.Contains(bTop)) ++R.Top;
        --R.Right;
        --R.Bottom;
        TColor Face = Pressed ? clBtnText : (Hot ? clBtnShadow : clBtnFace);
        if (B->Transparent && !Disabled) Face = B->BackgroundColor;
        TColor Arrow;
        // For a disabled button this colour has no effect, since DrawSpinButtonArrow picks its own
        // pair.
        if (B->State == ebsNormalState || Disabled)
            Arrow = clBtnText;
        else if (Hot && B->Transparent)
            Arrow = clBtnShadow;
        else
            Arrow = clBtnHighlight;
        DrawSpinButtonArrow(ACanvas, V, AIndex, Face, Arrow, R, ALayout);
        break;
    }
    case btsUltraFlat: {
        TColor Face = B->Transparent ? B->BackgroundColor : clBtnFace;
        if (Hot || Pressed) {
            Face = GetUltraFlatButtonColor(Pressed);
            TcxBorders Sides;
            // Sides lying on the editor's border are left out, as are left and top edges that a
            // neighbour touches.
            if (R.Left > V->BorderRect.Left && !TouchedBefore(V, AIndex, R, true)) Sides.Include(bLeft);
            if (R.Top > V->BorderRect.Top && !TouchedBefore(V, AIndex, R, false)) Sides.Include(bTop);
            if (R.Right < V->BorderRect.Right) Sides.Include(bRight);
            if (R.Bottom < V->BorderRect.Bottom) Sides.Include(bBottom);
            // Fills all of R before framing, so the sides without a line show the face colour;
            // DrawSpinButtonArrow later fills only Inner.
            ACanvas->FillRect(R, Face);
            ACanvas->FrameRect(R, clHighlight, 1, Sides);
        }
        // Inset by one pixel on each side whether or not a line is drawn there, so the arrow keeps
        // its place when the button turns hot.
        TRect Inner{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        if (!Hot && !Pressed) ACanvas->FrameRect(R, Face);
        DrawSpinButtonArrow(ACanvas, V, AIndex, Face, Disabled ? clBtnShadow : clBtnText, Inner, ALayout);
        R = Inner;
        break;
    }
    default: {
        // Raised, flat and simple spin buttons are edit buttons; the spin view
        // info's content drawing gives them their arrows.
        V->TcxCustomEditViewInfo::DrawButtonBorder(ACanvas, AIndex, R, AButtonStyle);
        break;
    }
    }
}

void DrawSpinEditButtons(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V, const TcxSpinButtonsLayout& L) {
    DrawTextEdit(ACanvas, V);
    // Button 0 can answer for the rest, because CalculateSpinButtonsThemeState gives either all
    // buttons a nonzero part or none.
    const bool Themed = V->GetButtonCount() > 0 && V->GetButton(0)->NativePart != 0;
    // Equal end points mean that the layout has no separator. The line goes on after DrawTextEdit,
    // which would otherwise paint over it.
    if (!Themed || L.Position == sbpHorzLeftRight || L.SeparatorFrom == L.SeparatorTo) return;
    const TPoint Line[] = {L.SeparatorFrom, L.SeparatorTo};
    DrawPolyLine(ACanvas, Line, 2, true, V->BackgroundColor);
}
