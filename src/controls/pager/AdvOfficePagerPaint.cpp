// How the pager paints itself: the background, every tab in its state's
// colours (normal, hot, selected, pressed, disabled, focused, fading,
// pulsing), the frame lines and check box of a tab, the protection of the
// button area and the frame around it. Pages and buttons paint themselves.
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerCaption.h"
#include "controls/pager/AdvOfficePagerDrawing.h"
#include "controls/pager/AdvOfficePagerHelpers.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

using namespace AdvOfficePagerTypes;

using namespace AdvOfficePager;

// Glass needs the setting, a capable system and a transparent pager, and is off at design time.
// The painting code asks here when it chooses between GDI and alpha-aware drawing.
bool TAdvOfficePager::UseGlass() {
    return FTabSettings->GetGlass() && FIsGlassCapable && FTransparent && !IsDesigning();
}

// A neighbour is the nearest visible tab on either side, with hidden ones skipped. If tab 3 is
// active and tab 2 is hidden, tab 1 counts as the left neighbour. DrawTab uses this to decide when
// the active tab must be painted again.
bool TAdvOfficePager::IsNeighbourOfActive(Integer Index) {
    if (Index == FActivePageIndex || FActivePageIndex < 0 || FActivePageIndex >= GetPageCount()) return false;
    for (Integer I = FActivePageIndex - 1; I >= 0; --I)
        if (FAdvPages[I]->GetTabVisible()) {
            if (I == Index) return true;
            // The first visible tab to the left settles that side; a tab further away must not
            // match, so the search goes on to the right.
            break;
        }
    for (Integer I = FActivePageIndex + 1; I < GetPageCount(); ++I)
        if (FAdvPages[I]->GetTabVisible()) return I == Index;
    return false;
}

void TAdvOfficePager::InvalidateTabRow() {
    // Asking for the handle would create the window, so before it exists the plain Invalidate is
    // used.
    if (!HandleAllocated()) {
        Invalidate();
        return;
    }
    TRect R = GetTabRowRect();
    InvalidateRect(GetHandle(), &R, TRUE);
}

void TAdvOfficePager::InvalidateTab(Integer Index) {
    TRect R = GetTabRect(Index);
    // A Left of -1 marks a tab that has no place in the row, so there is nothing to repaint.
    if (R.Left == -1) return;
    if (!HandleAllocated()) {
        Invalidate();
        return;
    }
    InvalidateRect(GetHandle(), &R, TRUE);
}

void TAdvOfficePager::Paint() {
    TCanvas* C = GetCanvas();
    // Transparency is made by letting the parent paint itself into this canvas. The origin is
    // shifted so that the parent's coordinates fit: for a pager at (30, 40), the parent's point
    // (30, 40) lands on the pager's (0, 0). Saving and restoring the DC undoes the shift and
    // whatever state the parent changed, before the tabs are drawn.
    if (FTransparent && GetParent()) {
        HDC DC = C->GetHandle();
        int Saved = SaveDC(DC);
        OffsetWindowOrgEx(DC, GetLeft(), GetTop(), nullptr);
        GetParent()->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        GetParent()->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, Saved);
    }
    DrawTabs(C);
    // The frame comes after the tabs so that no tab covers it.
    DrawButtonsFrame(C);
}

void TAdvOfficePager::DrawTabs(TCanvas* C) {
    TGradientBackground* Bg = FCurrentStyler->GetTabAppearance()->GetBackGround();
    if (!FTransparent) {
        TRect R = GetClientRect();
        // Two colours give a gradient and the first alone a solid fill; with clNone as the first
        // colour nothing is filled.
        if (Bg->GetColor() != clNone && Bg->GetColorTo() != clNone) {
            AdvOfficePager::DrawGradient(C, Bg->GetColor(), Bg->GetColorTo(),
                                         Bg->GetDirection() == gdHorizontal, R, Bg->GetSteps());
        } else if (Bg->GetColor() != clNone) {
            C->GetBrush()->SetStyle(bsSolid);
            C->GetBrush()->SetColor(Bg->GetColor());
            // The pen outlines the rectangle, so it takes the fill colour to avoid a visible
            // border.
            C->GetPen()->SetColor(Bg->GetColor());
            C->Rectangle(R);
        }
    }
    // The background behind the buttons is copied after it is painted and before the first tab is.
    // KeepButtonsOverTab later puts pieces of this copy back, so taking it any later would include
    // tab pixels.
    if (AnyButton()) {
        TRect B = GetButtonsRect();
        FButtonsBkg->SetWidth(B.Right - B.Left);
        FButtonsBkg->SetHeight(B.Bottom - B.Top);
        FButtonsBkg->GetCanvas()->SetCopyMode(SRCCOPY);
        FButtonsBkg->GetCanvas()->CopyRect(TRect{0, 0, B.Right - B.Left, B.Bottom - B.Top}, C, B);
    }
    for (Integer I = 0; I < GetPageCount(); ++I)
        DrawTab(C, I);
}

namespace {

// The four fill colours of a tab, passed together to the body drawing. The helpers below fill them
// by position, so a change in field order must be made in them as well.
struct TFaceColors {
    TColor Color = clNone, ColorTo = clNone, ColorMirror = clNone, ColorMirrorTo = clNone;
};

// One level is used for all four colours, so the two halves of the fill fade in step.
TFaceColors Blend(const TFaceColors& A, const TFaceColors& B, Integer Level) {
    return {MixColor(A.Color, B.Color, Level), MixColor(A.ColorTo, B.ColorTo, Level),
            MixColor(A.ColorMirror, B.ColorMirror, Level), MixColor(A.ColorMirrorTo, B.ColorMirrorTo, Level)};
}

TFaceColors Selected(TCustomTabAppearance* A) {
    return {A->GetColorSelected(), A->GetColorSelectedTo(), A->GetColorMirrorSelected(),
            A->GetColorMirrorSelectedTo()};
}
TFaceColors Hot(TCustomTabAppearance* A) {
    return {A->GetColorHot(), A->GetColorHotTo(), A->GetColorMirrorHot(), A->GetColorMirrorHotTo()};
}
TFaceColors Normal(TCustomTabAppearance* A) {
    return {A->GetColor(), A->GetColorTo(), A->GetColorMirror(), A->GetColorMirrorTo()};
}
TFaceColors Disabled(TCustomTabAppearance* A) {
    return {A->GetColorDisabled(), A->GetColorDisabledTo(), A->GetColorMirrorDisabled(),
            A->GetColorMirrorDisabledTo()};
}

// LineTo leaves out its end point: a line from L + 3 to R - 3 colours L + 3 up to R - 4. The pen
// keeps the new colour afterwards.
void Line(TCanvas* C, TColor Pen, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->GetPen()->SetColor(Pen);
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
}

} // namespace

// A page can carry its own appearance; otherwise the current styler's applies. The strip
// background in TabLook is read from the styler in both cases.
TTabAppearance* TAdvOfficePager::TabAppearanceOf(TAdvOfficePage* Page) const {
    return Page->GetUseTabAppearance() ? Page->GetTabAppearance() : FCurrentStyler->GetTabAppearance();
}

// The result of TabLook, worked out once per DrawTab and read by the body and frame drawing. With
// Body false the tab has no fill or frame, just its content. Focus and HoverFade change the weight
// of the inner highlight line.
struct TAdvOfficePager::TTabLook {
    TFaceColors Face;
    TColor Border = clNone, Text = clNone, Highlight = clNone;
    TGDIPGradient Gradient{}, GradientMirror{};
    bool Body = true, Focus = false, HoverFade = false;
};

// The tab's colours for its state: enabled, selected, hot, pressed, focused, fading or glowing.
TAdvOfficePager::TTabLook TAdvOfficePager::TabLook(Integer Index) {
    // The look is built in layers, and later ones overwrite earlier ones: the basic state, a
    // running fade, the pressed look, the keyboard focus and last the glow. Moving a layer changes
    // which state wins.
    TAdvOfficePage* Page = FAdvPages[Index];
    TTabAppearance* A = TabAppearanceOf(Page);
    TGradientBackground* Bg = FCurrentStyler->GetTabAppearance()->GetBackGround();
    const bool IsSelected = Index == FActivePageIndex;
    const bool IsHot = Index == FHotPageIndex;

    TTabLook Look;
    TFaceColors& Face = Look.Face;
    TColor &Border = Look.Border, &Text = Look.Text, &Highlight = Look.Highlight;
    Highlight = A->GetHighLightColor();
    TGDIPGradient &Gradient = Look.Gradient, &GradientMirror = Look.GradientMirror;
    Gradient = A->GetGradient(), GradientMirror = A->GetGradientMirror();
    bool &Body = Look.Body, &Focus = Look.Focus;
    // A disabled tab takes the disabled colours when unselected tabs have a body. When they do
    // not, it goes through this branch and shows its state through the text colour chosen below.
    if (Page->GetTabEnabled() || !FShowNonSelectedTabs) {
        // Selected comes before hot, so the active tab under the mouse keeps its selected fill and
        // changes just its border and highlight.
        if (IsSelected) {
            Face = Selected(A);
            Border = IsHot ? A->GetBorderColorSelectedHot() : A->GetBorderColorSelected();
            Gradient = A->GetGradientSelected(), GradientMirror = A->GetGradientMirrorSelected();
            Text = A->GetTextColorSelected();
            Highlight = IsHot ? A->GetHighLightColorSelectedHot() : A->GetHighLightColor();
        } else if (IsHot) {
            Face = Hot(A);
            Border = A->GetBorderColorHot();
            Gradient = A->GetGradientHot(), GradientMirror = A->GetGradientMirrorHot();
            Text = A->GetTextColorHot();
            Highlight = A->GetHighLightColorHot();
        } else if (FShowNonSelectedTabs) {
            Face = Normal(A);
            Border = A->GetBorderColor();
            Text = A->GetTextColor();
        } else {
            // Unselected tabs are shown as bare text here. The hot gradients are set all the same,
            // because a hover fade may switch the body on again further down.
            Body = false;
            Gradient = A->GetGradientHot(), GradientMirror = A->GetGradientMirrorHot();
            Text = Page->GetTabEnabled() ? A->GetTextColor() : A->GetTextColorDisabled();
            // Colour 0 is black; on a transparent pager it replaces the text colour picked above.
            if (FTransparent) Text = 0;
        }
    } else {
        Face = Disabled(A);
        Border = A->GetBorderColorDisabled();
        Gradient = A->GetGradientDisabled(), GradientMirror = A->GetGradientMirrorDisabled();
        Text = A->GetTextColorDisabled();
    }

    // Fades.
    const bool Fading = Page->GetFadeTimer() != nullptr;
    // Fade mode 0 is the hover fade and mode 1 the selection fade, matching the states set in the
    // mouse code.
    Look.HoverFade = Fading && Page->GetFadeMode() == 0;
    const bool HoverFade = Look.HoverFade;
    if (Fading) {
        const Integer Hover = Page->GetHoverLevel(), Selection = Page->GetSelectionLevel();
        // The strip's background as a face, so that a tab without a normal body can fade to and
        // from the strip. If the second background colour is clNone, the first is used in its
        // place.
        TFaceColors Background{Bg->GetColor(), Bg->GetColorTo() != clNone ? Bg->GetColorTo() : Bg->GetColor(),
                               Bg->GetColor(), Bg->GetColor()};
        if (IsSelected) {
            // A newly selected tab blends between its hot and selected colours, since the mouse
            // was over it when it was clicked.
            if (Page->GetFadeMode() == 1) {
                Face = Blend(Selected(A), Hot(A), Selection);
                Border = MixColor(Border, A->GetBorderColorHot(), Selection);
            } else if (HoverFade) {
                Border = MixColor(A->GetBorderColorSelectedHot(), A->GetBorderColorSelected(), Hover);
            }
        } else if (HoverFade && (IsHot || FShowNonSelectedTabs)) {
            // The other end of the blend is what the tab looks like at rest: its normal face if
            // unselected tabs have one, the strip background if they do not.
            if (FShowNonSelectedTabs) {
                Face = Blend(Hot(A), Normal(A), Hover);
                Border = MixColor(A->GetBorderColorHot(), A->GetBorderColor(), Hover);
            } else {
                Face = Blend(Hot(A), Background, Hover);
                Border = MixColor(A->GetBorderColorHot(), Background.Color, Hover);
            }
        } else if (!FShowNonSelectedTabs) {
            // This tab is no longer hot and has no body at rest, but its fade is still running.
            // The body is switched on so that the fade out can be seen instead of the tab
            // vanishing at once.
            if (HoverFade) {
                Body = true;
                Face = Blend(Hot(A), Background, Hover);
                Border = MixColor(A->GetBorderColorHot(), Background.Color, Hover);
            } else {
                Border = clNone;
            }
        }
    }
    // MouseDown also records presses on disabled tabs and middle clicks, but the pressed look is
    // for the selected tab alone.
    if (IsSelected && Index == FDownPageIndex && !IsDesigning()) {
        Border = A->GetBorderColorDown();
        Highlight = A->GetHighLightColorDown();
    }
    // Focus replaces the whole face with the hot colours, including one blended by a fade. The
    // handle is checked first because a control without a window cannot have the focus.
    if (IsSelected && HandleAllocated() && Focused()) {
        Face = Hot(A);
        Border = A->GetBorderColorSelectedHot();
        Gradient = A->GetGradientHot(), GradientMirror = A->GetGradientMirrorHot();
        Text = A->GetTextColorHot();
        Highlight = A->GetHighLightColorSelected();
        Focus = true;
    }
    // The glow goes over the border that the layers above settled on, with FStepGlow, moved by
    // GlowTimerTick, as the mixing level.
    if (!IsDesigning() && FGlow && FGlowTimer && Page->GetGlow() && Page->GetGlowColor() != clNone)
        Border = MixColor(Page->GetGlowColor(), Border, FStepGlow);
    return Look;
}

// The tab's shape and fill, then its frame lines over the corners it kept.
void TAdvOfficePager::DrawTabBody(TCanvas* C, Integer Index, const TRect& TR, const TTabLook& Look) {
    TAdvOfficePage* Page = FAdvPages[Index];
    TTabAppearance* A = TabAppearanceOf(Page);
    const bool IsSelected = Index == FActivePageIndex;
    const Integer L = TR.Left, T = TR.Top, R = TR.Right, B = TR.Bottom;
    const TFaceColors& Face = Look.Face;
    const TColor Border = Look.Border;
    const TGDIPGradient Gradient = Look.Gradient, GradientMirror = Look.GradientMirror;
    TAdvTabShape Shape = FTabSettings->GetShape();
    bool Rotated = true;
    TTabPosition Position = FTabPosition;
    // Side tabs whose text is not rotated lie flat, so they are drawn as plain rectangles in the
    // manner of top tabs, whatever shape is set.
    if ((FTabPosition == tpLeft || FTabPosition == tpRight) && !FRotateTabLeftRight) {
        Shape = tsRectangle;
        Rotated = false;
        Position = tpTop;
    }
    // The corner pixels are read before the body covers them. DrawTabFrameLines writes them back
    // to make the corners look rounded. The face colour is the default for corners not read on
    // this side.
    TColor C0 = Face.Color, C1 = Face.Color, C2 = Face.Color, C3 = Face.Color;
    switch (FTabPosition) {
    case tpTop:
        C0 = C->GetPixel(L, T), C1 = C->GetPixel(R - 1, T);
        break;
    case tpBottom:
        C0 = C->GetPixel(L, B - 2), C1 = C->GetPixel(R - 1, B - 1);
        C2 = C->GetPixel(L, T), C3 = C->GetPixel(R - 1, T);
        break;
    case tpLeft:
        C0 = C->GetPixel(L, T), C1 = C->GetPixel(L, B - 1);
        break;
    case tpRight:
        C0 = C->GetPixel(R, T), C1 = C->GetPixel(R, B - 1);
        C2 = C->GetPixel(R - 1, T), C3 = C->GetPixel(R - 1, B - 1);
        break;
    }
    // Plain tabs and shaped ones use different drawing routines. The lambda hides that choice, so
    // the same body can go straight to the canvas or into a bitmap.
    const bool Plain = IsPlainTabShape();
    TTabProgress* Progress = Page->GetProgress();
    auto DrawBody = [&](TCanvas* Target, const TRect& Box) {
        if (Plain) {
            DrawGlassTab(Target, Box, Face.Color, Face.ColorTo, Face.ColorMirror, Face.ColorMirrorTo, Border,
                         Gradient, GradientMirror, "", A->GetFont(), FTabSettings->GetImagePosition(),
                         GetEnabled(), false, FAntiAlias, true, Rotated, Progress, Position);
            return;
        }
        // A shaped tab is shortened by 2 or 3 pixels on the side that faces the page.
        TRect S = Box;
        switch (FTabPosition) {
        case tpTop:
            S.Bottom -= 3;
            break;
        case tpBottom:
            S.Top += 2;
            break;
        case tpLeft:
            S.Right -= 3;
            break;
        case tpRight:
            S.Left += 2;
            break;
        }
        DrawShapedTab(Target, S, Face.Color, Face.ColorTo, Face.ColorMirror, Face.ColorMirrorTo, Border,
                      Gradient, GradientMirror, GetEnabled(), Shape, FTabSettings->GetRounding(),
                      FRotateTabLeftRight, FTabPosition, Progress);
    };
    if (IsSelected && FCloseOnTab && FButtonSettings->GetCloseButton()) {
        // Through a bitmap, so that the tab's close button is not painted over twice.
        TBitmap Bmp;
        Bmp.SetWidth(R - L);
        Bmp.SetHeight(B - T);
        // Within the bitmap the tab starts at (0, 0): a tab from (100, 4) to (180, 28) becomes 80
        // by 24.
        const TRect Local{0, 0, R - L, B - T};
        // A plain tab starts from a copy of what lies under it, so pixels the body leaves alone
        // still show the background. A shaped tab gets a key colour instead, and pixels left in
        // that colour are transparent when the bitmap is drawn.
        if (Plain) {
            Bmp.GetCanvas()->CopyRect(Local, C, TR);
        } else {
            const TColor Key = MixColor(Border, clWhite, 50);
            Bmp.GetCanvas()->GetBrush()->SetColor(Key);
            Bmp.GetCanvas()->FillRect(Local);
            Bmp.SetTransparentColor(Key);
            Bmp.SetTransparent(true);
        }
        TRect Box = Local;
        // The box is trimmed by a pixel or two at the right or bottom, within the bitmap, before
        // the shape is drawn.
        if (!Plain) switch (FTabPosition) {
            case tpTop:
                Box.Right -= 1;
                break;
            case tpBottom:
                Box.Right -= 1, Box.Bottom -= 1;
                break;
            case tpLeft:
                Box.Bottom -= 1;
                break;
            case tpRight:
                Box.Right -= 1, Box.Bottom -= 2;
                break;
            }
        DrawBody(Bmp.GetCanvas(), Box);
        if (UseGlass())
            DrawGraphicImage(nullptr, C, TPoint{L, T}, &Bmp, !Plain || FTabSettings->GetRounding() > 3);
        else
            C->Draw(L, T, &Bmp);
    } else {
        DrawBody(C, TR);
    }
    // The frame lines assume a rectangular tab, so shaped tabs go without them. The corners are
    // passed on in the order they were read.
    if (Plain) DrawTabFrameLines(C, Index, TR, Look, Rotated, {C0, C1, C2, C3});
}

// The corners the body painted over, the inner and outer highlight and the shadow.
void TAdvOfficePager::DrawTabFrameLines(TCanvas* C, Integer Index, const TRect& TR, const TTabLook& Look,
                                        bool Rotated, const std::array<TColor, 4>& Corners) {
    TAdvOfficePage* Page = FAdvPages[Index];
    TTabAppearance* A = TabAppearanceOf(Page);
    const bool IsSelected = Index == FActivePageIndex;
    const Integer L = TR.Left, T = TR.Top, R = TR.Right, B = TR.Bottom;
    const TFaceColors& Face = Look.Face;
    const TColor Border = Look.Border;
    const TColor Highlight = Look.Highlight;
    const bool Focus = Look.Focus, HoverFade = Look.HoverFade;
    const TColor C0 = Corners[0], C1 = Corners[1], C2 = Corners[2], C3 = Corners[3];
    // Three pixels in each corner away from the page get their old colour back, which rounds the
    // corner. With L = 10 and T = 5 these are (10, 5), (11, 5) and (10, 6). Corners on the page
    // side stay square, as the tab joins the page there.
    switch (FTabPosition) {
    case tpTop:
        C->SetPixel(L, T, C0), C->SetPixel(L + 1, T, C0), C->SetPixel(L, T + 1, C0);
        C->SetPixel(R - 1, T, C1), C->SetPixel(R - 2, T, C1), C->SetPixel(R - 1, T + 1, C1);
        break;
    case tpBottom:
        C->SetPixel(L, B - 2, C0), C->SetPixel(L + 1, B - 1, C0), C->SetPixel(L, B - 1, C0);
        C->SetPixel(R - 1, B - 1, C1), C->SetPixel(R - 2, B - 1, C1), C->SetPixel(R - 1, B - 2, C1);
        break;
    case tpLeft:
        C->SetPixel(L, T, C0), C->SetPixel(L + 1, T, C0), C->SetPixel(L, T + 1, C0);
        C->SetPixel(L, B - 1, C1), C->SetPixel(L + 1, B - 1, C1), C->SetPixel(L, B - 2, C1);
        break;
    case tpRight:
        C->SetPixel(R, T, C0), C->SetPixel(R - 1, T, C0), C->SetPixel(R, T + 1, C0);
        C->SetPixel(R, B - 1, C1), C->SetPixel(R - 1, B - 1, C1), C->SetPixel(R, B - 2, C1);
        // These two pixels were just given the colour read at column R. They are written again
        // with the colour read at their own place, so this must come last.
        C->SetPixel(R - 1, T, C2), C->SetPixel(R - 1, B - 1, C3);
        break;
    }
    const bool ProgressShown = Page->GetProgress()->GetVisible();
    const TColor S = A->GetShadowColor(), G = A->GetBackGround()->GetColor();
    // White is mixed with the face at weight 20 instead of 50 while the tab has focus or is in a
    // hover fade.
    const TColor Inner = MixColor(clWhite, Face.Color, (Focus || HoverFade) ? 20 : 50);
    const TColor Outer = MixColor(Face.Color, Border, 80);
    // A visible progress bar fills the tab, so the inner line is left out.
    const bool DrawInner = !ProgressShown;
    // The outer lines need a highlight colour. A progress bar also removes them from unselected
    // tabs when those have a body.
    const bool DrawOuter = Highlight != clNone && !(ProgressShown && FShowNonSelectedTabs && !IsSelected);
    const bool DrawShadow = S != clNone && !UseGlass();
    // The second shadow line mixes the shadow with the appearance's background colour, so the
    // shadow changes in two steps.
    const TColor S2 = MixColor(S, G, 40);
    switch (FTabPosition) {
    case tpTop:
        if (DrawInner) Line(C, Inner, L + 3, T + 3, R - 3, T + 3);
        // The right edge is exclusive, so columns R and R + 1 lie just outside the tab and the
        // shadow falls beside it. The comma keeps both lines under the one condition; splitting
        // them into two statements needs braces.
        if (DrawShadow) Line(C, S, R, T + 3, R, B - 4), Line(C, S2, R + 1, T + 4, R + 1, B - 4);
        if (DrawOuter) {
            Line(C, Outer, L + 3, T + 1, R - 3, T + 1);
            Line(C, Highlight, L + 1, T + 3, L + 1, B - 5);
            Line(C, Highlight, R - 2, T + 3, R - 2, B - 5);
        }
        break;
    case tpBottom:
        if (DrawInner) Line(C, Inner, L + 3, B - 3, R - 3, B - 3);
        if (DrawShadow) Line(C, S, R, T + 4, R, B - 2), Line(C, S2, R + 1, T + 4, R + 1, B - 3);
        if (DrawOuter) {
            Line(C, Outer, L + 3, B - 2, R - 3, B - 2);
            // This line runs upwards, so B - 3 is coloured and the end point T + 5 is not.
            Line(C, Highlight, L + 1, B - 3, L + 1, T + 5);
            Line(C, Highlight, R - 2, B - 3, R - 2, T + 5);
        }
        break;
    case tpLeft:
        // The inner line follows the outer edge of a rotated tab. A flat one is drawn like a top
        // tab, so its line runs along the top.
        if (DrawInner) {
            if (Rotated)
                Line(C, Inner, L + 3, T + 3, L + 3, B - 3);
            else
                Line(C, Inner, L + 3, T + 3, R - 5, T + 3);
        }
        // A rotated left tab casts its shadow above itself, at T - 1 and T - 2; a flat one casts
        // it below, at B and B + 1.
        if (DrawShadow) {
            if (Rotated)
                Line(C, S, L + 3, T - 1, R, T - 1), Line(C, S2, L + 4, T - 2, R, T - 2);
            else
                Line(C, S, L + 3, B, R, B), Line(C, S2, L + 4, B + 1, R, B + 1);
        }
        if (DrawOuter) {
            Line(C, Outer, L + 1, T + 3, L + 1, B - 3);
            Line(C, Highlight, L + 3, T + 1, R - 5, T + 1);
            Line(C, Highlight, L + 3, B - 2, R - 5, B - 2);
        }
        break;
    case tpRight:
        if (DrawInner) {
            if (Rotated)
                Line(C, Inner, R - 3, T + 3, R - 3, B - 3);
            else
                Line(C, Inner, L + 5, T + 3, R - 3, T + 3);
        }
        if (DrawShadow) Line(C, S, L + 3, B, R - 3, B), Line(C, S2, L + 4, B + 1, R - 4, B + 1);
        if (DrawOuter) {
            Line(C, Outer, R - 2, T + 3, R - 2, B - 3);
            Line(C, Highlight, L + 5, T + 1, R - 3, T + 1);
            Line(C, Highlight, L + 5, B - 2, R - 3, B - 2);
        }
        break;
    }
}

void TAdvOfficePager::DrawTabCheckBox(TCanvas* C, Integer Index) {
    TAdvOfficePage* Page = FAdvPages[Index];
    if (!Page->GetShowCheckBox()) return;
    TRect Box = GetCheckBoxRect(Index);
    // The system draws the box; the flags are combined into one state value before the call.
    UINT State = DFCS_BUTTONCHECK;
    if (Page->GetChecked()) {
        State |= DFCS_CHECKED;
        if (!Page->GetEnabled()) State |= DFCS_INACTIVE;
    }
    DrawFrameControl(C->GetHandle(), &Box, DFC_BUTTON, State);
}

// The buttons stay on top of the tabs.
void TAdvOfficePager::KeepButtonsOverTab(TCanvas* C, const TRect& TR) {
    if (!AnyButton()) return;
    const TRect Bt = GetButtonsRect();
    const TRect Overlap{std::max(TR.Left, Bt.Left), std::max(TR.Top, Bt.Top), std::min(TR.Right, Bt.Right),
                        std::min(TR.Bottom, Bt.Bottom)};
    // If the two do not meet, the overlap comes out empty or reversed and nothing is copied.
    if (Overlap.Left >= Overlap.Right || Overlap.Top >= Overlap.Bottom) return;
    const TRect Src{Overlap.Left - Bt.Left, Overlap.Top - Bt.Top, Overlap.Right - Bt.Left,
                    Overlap.Bottom - Bt.Top};
    C->CopyRect(Overlap, FButtonsBkg->GetCanvas(), Src);
}

void TAdvOfficePager::DrawTab(TCanvas* C, Integer Index) {
    // An index out of range or a tab height below 1 draws nothing, so callers need not check
    // first.
    if (Index < 0 || Index >= GetPageCount() || FTabSettings->GetHeight() < 1) return;
    const TRect TR = GetTabRect(Index);
    if (TR.Left == -1) return;
    TAdvOfficePage* Page = FAdvPages[Index];
    TTabAppearance* A = TabAppearanceOf(Page);
    const TTabLook Look = TabLook(Index);
    // The font is assigned before its colour, because the assignment brings the appearance's own
    // colour with it.
    C->SetFont(A->GetFont());
    C->GetFont()->SetColor(Look.Text);
    if (Look.Body) DrawTabBody(C, Index, TR, Look);
    DrawTabCheckBox(C, Index);
    // A handler takes over the content of the tab. The fill and check box are already painted, and
    // the steps below are skipped.
    if (OnDrawTab) {
        OnDrawTab(this, Index, TR);
        return;
    }
    DrawTabContent(Index, TR, Look.Text);
    KeepButtonsOverTab(C, TR);
    // The selected tab overlaps both neighbours.
    if (Index != FActivePageIndex && IsNeighbourOfActive(Index)) DrawTab(C, FActivePageIndex);
}

void TAdvOfficePager::DrawButtonsFrame(TCanvas* C) {
    // A close button that sits on the tab does not count, since it leaves the button area empty.
    if (!(FTabScroller->GetVisible() || (FButtonSettings->GetCloseButton() && !FCloseOnTab) ||
          FButtonSettings->GetPageListButton()))
        return;
    const TRect R = GetButtonsRect();
    const TColor Color = FCurrentStyler->GetPageAppearance()->GetBorderColor();
    // GDI does not write the alpha values that glass needs, so the frame is drawn with GDI+ there.
    if (UseGlass()) {
        TGPGraphics G(C->GetHandle());
        G.SetSmoothingMode(SmoothingModeAntiAlias);
        TGPPen Pen(ColorToARGB(Color), 1);
        // GDI+ includes the far edge and RoundRect does not, hence the - 1: an area from 200 to
        // 260 gets width 59, and both ways end at column 259.
        AdvOfficePager::DrawRoundRect(&G, &Pen, R.Left, R.Top, R.Right - R.Left - 1, R.Bottom - R.Top - 1, 3);
        return;
    }
    // A clear brush leaves the inside of the frame as it was painted before.
    C->GetBrush()->SetStyle(bsClear);
    C->GetPen()->SetColor(Color);
    C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 5, 5);
}
