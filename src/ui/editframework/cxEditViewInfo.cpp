/*
 * Keeps the laid-out state of an editor and its buttons, works out which parts differ from an
 * earlier copy, and paints them. Assign takes the copy; GetRepaintRegion and RepaintChangedParts
 * later compare the current state with it, button by button, and fall back to a larger area when
 * the two can't be paired. Painting starts in DrawEditButtons, which draws the frame and
 * background first and then sends each visible button through DrawButton, DrawButtonBorder and
 * DrawButtonContent, the border step shrinking the rectangle that the content step fills. Bounds,
 * styles and states must be set before any of this, since painting only reads them, apart from
 * each button's BackgroundColor.
 */
#include "ui/editframework/cxEditViewInfo.h"

#include "ui/foundation/dxThemeManager.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxRegion.h"

#include <memory>

namespace {

// An inverted rectangle counts as empty too, which matters because Inflated can turn a tiny one
// inside out.
bool IsEmpty(const TRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// A negative D shrinks the rectangle, with no lower limit: a 1 pixel wide one shrunk by 1 ends up
// with Right below Left.
TRect Inflated(TRect R, int D) {
    return TRect{R.Left - D, R.Top - D, R.Right + D, R.Bottom + D};
}

void Move(TRect& R, int DX, int DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

} // namespace

// --- TcxEditButtonViewInfo ---

void TcxEditButtonViewInfo::Assign(TPersistent* Source) {
    auto* B = dynamic_cast<TcxEditButtonViewInfo*>(Source);
    if (!B) {
        TPersistent::Assign(Source);
        return;
    }
    // Takes the fields that Changed compares, plus Bounds; the kind, the glyph and VisibleBounds
    // stay as they are in the target.
    NativeState = B->NativeState;
    BackgroundColor = B->BackgroundColor;
    Bounds = B->Bounds;
    Style = B->Style;
    State = B->State;
}

// Bounds are left out of the comparison, so a button that has only moved counts as unchanged and
// its owner has to repaint it by other means.
bool TcxEditButtonViewInfo::Changed(const TcxEditButtonViewInfo& Old) const {
    return Style != Old.Style || State != Old.State || BackgroundColor != Old.BackgroundColor ||
           NativeState != Old.NativeState;
}

TcxRegion* TcxEditButtonViewInfo::GetRepaintRegion(const TcxEditButtonViewInfo& Old) const {
    return Changed(Old) ? TcxRegion::CreateFromRect(Bounds) : TcxRegion::CreateEmpty();
}

// The result tells whether the look changed, not whether anything was invalidated: it is true even
// with no window or with empty bounds. DX and DY move the rectangle from layout to window
// coordinates.
bool TcxEditButtonViewInfo::Repaint(HWND Wnd, const TcxEditButtonViewInfo& Old, int DX, int DY) const {
    if (!Changed(Old)) return false;
    TRect R = Bounds;
    Move(R, DX, DY);
    if (Wnd && !IsEmpty(R)) ::InvalidateRect(Wnd, &R, HasBackground);
    return true;
}

// --- TcxCustomEditViewInfo ---

TcxCustomEditViewInfo::~TcxCustomEditViewInfo() {
    // The button objects are owned here; with a count of 0 only the deleting loop runs, so no new
    // button is created during destruction.
    SetButtonCount(0);
}

// Adds or removes at the end, so the buttons that remain keep their objects and state: going from
// 3 to 1 deletes index 2, then index 1. N must not be negative, as the first loop would then run
// on past an empty list.
void TcxCustomEditViewInfo::SetButtonCount(int N) {
    while (GetButtonCount() > N) {
        delete ButtonsInfo.back();
        ButtonsInfo.pop_back();
    }
    while (GetButtonCount() < N)
        ButtonsInfo.push_back(CreateButtonViewInfo());
}

void TcxCustomEditViewInfo::Assign(TcxContainerViewInfo* Source) {
    if (auto* S = dynamic_cast<TcxCustomEditViewInfo*>(Source)) {
        BorderColor = S->BorderColor;
        BackgroundColor = S->BackgroundColor;
        BorderRect = S->BorderRect;
        Bounds = S->Bounds;
        ContainerState = S->ContainerState;
        NativeStyle = S->NativeStyle;
        TextColor = S->TextColor;
        EffectiveBorderStyle = S->EffectiveBorderStyle;
        NativeState = S->NativeState;
        // The counts are matched before the loop so that each index exists on both sides. Button
        // contents are copied rather than pointers, because each view info deletes its own
        // buttons.
        SetButtonCount(S->GetButtonCount());
        for (int I = 0; I < GetButtonCount(); ++I)
            ButtonsInfo[I]->Assign(S->ButtonsInfo[I]);
        PressedButton = S->PressedButton;
        HotButton = S->HotButton;
    }
    // Runs for a source of another type as well, which then gets only the base class's handling.
    TcxContainerViewInfo::Assign(Source);
}

void TcxCustomEditViewInfo::ShiftBounds(int DX, int DY) {
    TcxContainerViewInfo::ShiftBounds(DX, DY);
    Move(InnerEditRect, DX, DY);
    Move(WindowRect, DX, DY);
    for (TcxEditButtonViewInfo* B : ButtonsInfo) {
        Move(B->Bounds, DX, DY);
        Move(B->VisibleBounds, DX, DY);
    }
}

namespace {

// The frame looks the same: same style, and the same colour where a frame
// is drawn at all.
bool SameFrame(const TcxCustomEditViewInfo& A, const TcxCustomEditViewInfo& B) {
    // A border colour that differs under ebsNone is ignored, since it would cause a repaint with
    // nothing to show for it.
    return A.EffectiveBorderStyle == B.EffectiveBorderStyle &&
           (A.EffectiveBorderStyle == ebsNone || A.BorderColor == B.BorderColor);
}

} // namespace

TcxRegion* TcxCustomEditViewInfo::GetRepaintRegion(TcxContainerViewInfo* OldViewInfo) {
    TcxRegion* R = TcxContainerViewInfo::GetRepaintRegion(OldViewInfo);
    auto* Old = dynamic_cast<TcxCustomEditViewInfo*>(OldViewInfo);
    // Buttons are compared by index, so the counts must agree first. A null or foreign old view
    // info, another frame or another native state adds the whole Bounds instead.
    if (Old && SameFrame(*this, *Old) && Old->GetButtonCount() == GetButtonCount() &&
        Old->NativeState == NativeState) {
        for (int I = 0; I < GetButtonCount(); ++I)
            R->Combine(ButtonsInfo[I]->GetRepaintRegion(*Old->ButtonsInfo[I]), rcmUnion);
    } else
        R->Combine(TcxRegion::CreateFromRect(Bounds), rcmUnion);
    return R;
}

bool TcxCustomEditViewInfo::RepaintChangedParts(HWND Wnd, TcxCustomEditViewInfo* Old,
                                                const TRect* InnerRect) {
    // Invalidates Outer less Inner, moved by the paint offset; nothing for
    // an empty or an unchanged area.
    auto InvalidateOutside = [&](const TRect& Outer, const TRect* Inner) {
        TRect O = Outer, I = Inner ? *Inner : TRect{};
        Move(O, PaintOffsetX, PaintOffsetY);
        Move(I, PaintOffsetX, PaintOffsetY);
        if (IsEmpty(O) || !Wnd || (Inner && I == O)) return false;
        InvalidateRectOutside(Wnd, O, Inner ? I : TRect{}, true);
        return true;
    };
    // With nothing to compare, everything outside InnerRect is invalidated, yet the result is
    // false: it reports a found difference, not that an invalidation took place.
    if (!Old) {
        InvalidateOutside(Bounds, InnerRect);
        return false;
    }
    bool Result = false;
    if (Old->NativeState == NativeState && Old->GetButtonCount() == GetButtonCount()) {
        // Only the frame differs here, so just the ring between Bounds and BorderRect is
        // invalidated; the buttons are still compared one by one below.
        if (!SameFrame(*this, *Old)) Result = InvalidateOutside(Bounds, &BorderRect);
    } else
        Result = InvalidateOutside(Bounds, InnerRect);
    // With different counts the buttons have no counterparts, and the area outside InnerRect has
    // already been dealt with above.
    if (Old->GetButtonCount() != GetButtonCount()) return Result;
    // Repaint stands to the left of || on purpose: the other way round, the first true result
    // would short-circuit and leave later changed buttons without a repaint.
    for (int I = 0; I < GetButtonCount(); ++I)
        Result = ButtonsInfo[I]->Repaint(Wnd, *Old->ButtonsInfo[I], PaintOffsetX, PaintOffsetY) || Result;
    return Result;
}

bool TcxCustomEditViewInfo::HasHotButton() const {
    for (TcxEditButtonViewInfo* B : ButtonsInfo)
        if (B->State == ebsHotState) return true;
    return false;
}

// P comes in painted coordinates, so the paint offset is taken off first. Right and bottom edges
// are exclusive: with an offset of 5 and a button from 10 to 27, X = 31 becomes 26 and hits, while
// 32 becomes 27 and misses. Where buttons overlap, the lowest index wins; -1 means none.
int TcxCustomEditViewInfo::GetButtonAt(TPoint P) const {
    P.X -= PaintOffsetX;
    P.Y -= PaintOffsetY;
    for (int I = 0; I < GetButtonCount(); ++I) {
        const TRect& R = ButtonsInfo[I]->Bounds;
        if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) return I;
    }
    return -1;
}

void TcxCustomEditViewInfo::Paint(TcxCanvas* ACanvas) {
    DrawEditButtons(ACanvas, this, true);
}

void TcxCustomEditViewInfo::DrawButton(TcxCanvas* ACanvas, int AIndex) {
    TcxEditButtonViewInfo* B = ButtonsInfo[AIndex];
    TcxEditButtonStyle Style = B->Style;
    // An unthemed simple button borrows the flat look while hot or pressed. Only the local copy
    // changes, so the stored Style that Changed compares stays the same.
    if (Style == btsSimple && B->NativePart == 0 && (B->State == ebsPressedState || B->State == ebsHotState))
        Style = btsFlat;
    // A copy, because DrawButtonBorder shrinks the rectangle it is given.
    TRect R = B->Bounds;
    DrawButtonBorder(ACanvas, AIndex, R, Style);
}

void TcxCustomEditViewInfo::DrawButtonBorder(TcxCanvas* ACanvas, int AIndex, TRect& R,
                                             TcxEditButtonStyle AStyle) {
    TcxEditButtonViewInfo* B = ButtonsInfo[AIndex];
    const bool Pressed = B->State == ebsPressedState;
    const bool Disabled = B->State == ebsDisabledState;
    // If the theme can't be opened, control falls through to the drawing by style below.
    if (B->NativePart != 0) {
        if (HTHEME Theme = OpenThemeByType(B->IsComboDropDown ? tokComboBox : tokButton)) {
            CallDrawThemeBackground(Theme, ACanvas->GetHandle(), B->NativePart, B->NativeState, &R);
            // The themed drop-down part brings its own arrow, so no content is drawn over it.
            if (B->IsComboDropDown) return;
            TRect Content = R;
            CallGetThemeBackgroundContentRect(Theme, ACanvas->GetHandle(), B->NativePart, B->NativeState, &R,
                                              &Content);
            R = Content;
            // The clNone face is never painted: DrawButtonContent skips its fills for a themed
            // button, which keeps the themed face visible.
            DrawButtonContent(ACanvas, AIndex, R, clNone, clBtnText);
            return;
        }
    }
    // A transparent button shows the editor's background as its face, except when disabled. The
    // hot-flat and ultra-flat cases below choose their own face.
    TColor Face = (B->Transparent && !Disabled) ? B->BackgroundColor : clBtnFace;
    TColor Text = clBtnText;
    switch (AStyle) {
    case bts3D:
    case btsDefault:
        // Both branches take two pixels from each side, so the content keeps its size when the
        // button is pressed: a 20 by 20 button leaves 16 by 16 either way.
        if (Pressed) {
            ACanvas->FrameRect(R, clBtnShadow);
            R = Inflated(R, -1);
            ACanvas->FrameRect(R, Face);
        } else {
            ACanvas->DrawComplexFrame(R, cl3DLight, cl3DDkShadow);
            R = Inflated(R, -1);
            ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow);
        }
        R = Inflated(R, -1);
        break;
    case btsFlat:
        // A one pixel strip of face colour goes on the left before the frame, so a 17 pixel wide
        // button leaves 17 - 1 - 2 = 14 for its content.
        ACanvas->FillRect(TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, Face);
        ++R.Left;
        if (Pressed)
            ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight);
        else
            ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow);
        R = Inflated(R, -1);
        break;
    case btsSimple:
        // The outer ring is given the background colour, so the only visible border is the shadow
        // line drawn at the left just inside it. A transparent editor leaves the ring unpainted.
        if (!Transparent) ACanvas->FrameRect(R, Disabled ? clBtnFace : B->BackgroundColor);
        R = Inflated(R, -1);
        ACanvas->FillRect(TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, clBtnShadow);
        ++R.Left;
        break;
    case btsHotFlat: {
        // Left-aligned buttons count as innermost by RightEdge, the others by LeftEdge; only that
        // one gets a full frame.
        const bool Innermost = B->LeftAlignment ? B->RightEdge : B->LeftEdge;
        if (Innermost) {
            ACanvas->FrameRect(R, clBtnShadow);
            R = Inflated(R, -1);
        } else {
            // Open towards the neighbour, whose frame line it shares: the
            // face reaches that side.
            ACanvas->FrameRect(R, clBtnShadow, 1,
                               B->LeftAlignment ? TcxBorders{bLeft, bTop, bBottom}
                                                : TcxBorders{bTop, bRight, bBottom});
            // Only the sides that received a line are taken off: from 0..17 a left-aligned button
            // keeps 1..17, any other 0..16. Top and bottom lose one pixel each.
            R = TRect{R.Left + (B->LeftAlignment ? 1 : 0), R.Top + 1, R.Right - (B->LeftAlignment ? 0 : 1),
                      R.Bottom - 1};
        }
        switch (B->State) {
        case ebsPressedState:
            Face = clBtnText;
            break;
        case ebsHotState:
            Face = clBtnShadow;
            break;
        default:
            Face = clBtnFace;
        }
        // Comes after the switch so that transparency overrides the colour picked by state.
        if (B->Transparent && !Disabled) Face = B->BackgroundColor;
        // The text goes light where the face turns dark. A transparent hot button has no dark
        // face, so it marks the state with clBtnShadow text instead.
        if (B->State == ebsNormalState || Disabled)
            Text = clBtnText;
        else if (B->State == ebsHotState && B->Transparent)
            Text = clBtnShadow;
        else
            Text = clWindow;
        break;
    }
    case btsUltraFlat: {
        const bool Lit = B->State == ebsHotState || Pressed;
        if (B->Transparent)
            Face = B->BackgroundColor;
        else if (Lit)
            Face = GetUltraFlatButtonColor(Pressed);
        else
            Face = clBtnFace;
        // An unlit button hides its frame in the background colour but still gives up that pixel
        // below, so the content doesn't jump when the button lights up.
        if (!Lit) {
            if (!Transparent) ACanvas->FrameRect(R, B->BackgroundColor);
        } else if (IsInplace) {
            ACanvas->FrameRect(R, clHighlight);
        } else {
            // A stand-alone editor gets a side line only where the button reaches the border
            // rectangle: with BorderRect 2..98, a button at 81..98 gets the right line but no left
            // one.
            TcxBorders Lines{bTop, bBottom};
            if (R.Left <= BorderRect.Left) Lines.Include(bLeft);
            if (R.Right >= BorderRect.Right) Lines.Include(bRight);
            // The face colour goes round all four sides first, as the sides without a highlight
            // line would otherwise stay unpainted; the content fill covers only the inside.
            ACanvas->FrameRect(R, Face);
            ACanvas->FrameRect(R, clHighlight, 1, Lines);
        }
        R = Inflated(R, -1);
        break;
    }
    }
    DrawButtonContent(ACanvas, AIndex, R, Face, Text);
}

void TcxCustomEditViewInfo::DrawButtonContent(TcxCanvas* ACanvas, int AIndex, const TRect& R,
                                              TColor AFaceColor, TColor ATextColor) {
    if (IsEmpty(R)) return;
    TcxEditButtonViewInfo* B = ButtonsInfo[AIndex];
    const bool Pressed = B->State == ebsPressedState;
    const bool Disabled = B->State == ebsDisabledState;
    // A glyph button with a missing or empty image isn't usable: it gets a plain face and no
    // picture.
    const bool GlyphUsable = B->Kind == bkGlyph && B->Glyph && !B->Glyph->GetEmpty();
    const bool Themed = B->NativePart != 0;
    // A usable glyph is left out here because its own branch fills only the area around the image.
    if (!GlyphUsable && !Themed) ACanvas->FillRect(R, AFaceColor);
    switch (B->Kind) {
    case bkEllipsis: {
        // Three dots with gaps of two pixels: a width above 11 gives dots of 2 at offsets 0, 4 and
        // 8, 10 pixels in all; a narrower one gives dots of 1 at 0, 3 and 6, 7 in all.
        const int Size = (R.Right - R.Left) > 11 ? 2 : 1;
        int X, Y;
        CenterSizeInRect(R, TSize{3 * Size + 4, Size}, X, Y, Pressed);
        auto Dots = [&](int DX, TColor C) {
            for (int I = 0; I < 3; ++I) {
                const int L = X + DX + I * (Size + 2);
                ACanvas->FillRect(TRect{L, Y + DX, L + Size, Y + DX + Size}, C);
            }
        };
        // The highlight copy, one pixel right and down, must come first so that the shadow copy
        // lies on top and the dots look engraved.
        if (Disabled) {
            Dots(1, clBtnHighlight);
            Dots(0, clBtnShadow);
        } else
            Dots(0, ATextColor);
        break;
    }
    case bkDown: {
        // The arrow sits in the middle of the whole button, whatever its
        // frame took on either side.
        TRect A = R;
        A.Left = B->Bounds.Left;
        A.Right = B->Bounds.Right;
        // In place the arrow is centred over the full height as well; otherwise it keeps the top
        // and bottom left by the frame.
        if (B->IsInplace) {
            A.Top = B->Bounds.Top;
            A.Bottom = B->Bounds.Bottom;
        }
        if (Pressed) Move(A, 1, 1);
        // Without a painter the button keeps its face but shows no arrow.
        if (!Painter) break;
        if (Disabled) {
            TRect Shadow = A;
            Move(Shadow, 1, 1);
            Painter->DrawArrow(ACanvas, Shadow, adDown, clBtnHighlight);
            Painter->DrawArrow(ACanvas, A, adDown, clBtnShadow);
        } else
            Painter->DrawArrow(ACanvas, A, adDown, ATextColor);
        break;
    }
    case bkGlyph:
        if (GlyphUsable) {
            int X, Y;
            CenterSizeInRect(R, TSize{B->Glyph->GetWidth(), B->Glyph->GetHeight()}, X, Y, Pressed);
            const TRect G{X, Y, X + B->Glyph->GetWidth(), Y + B->Glyph->GetHeight()};
            if (!Themed) FillRectOutside(ACanvas, R, G, AFaceColor);
            // The clip keeps an image larger than R from painting over the frame. The saved region
            // is released into SetClipRegion, which puts it back as the clip.
            std::unique_ptr<TcxRegion> Saved(ACanvas->GetClipRegion());
            ACanvas->IntersectClip(R);
            ACanvas->DrawGlyph(X, Y, B->Glyph, !Disabled);
            ACanvas->SetClipRegion(Saved.release(), rcmCopy);
        }
        break;
    }
}

namespace {

// The themed Edit frame over the bounds, its content area kept free; then
// what lies between that area and the client rectangle.
void DrawNativeEditFrame(TcxCanvas* ACanvas, TcxCustomEditViewInfo* V, HTHEME Theme, bool AFillBackground,
                         int AContentMode) {
    TRect Content = V->ClientRect;
    // Mode 0 asks the theme for the content area, mode 1 uses fixed margins, and any other value
    // keeps the client rectangle.
    switch (AContentMode) {
    case 0:
        CallGetThemeBackgroundContentRect(Theme, ACanvas->GetHandle(), 1, V->NativeState, &V->Bounds,
                                          &Content);
        break;
    case 1:
        // The right side follows the client rectangle rather than the bounds: with Bounds
        // 0,0,100,21 and a client right of 80, the content is 3,3,79,18.
        Content = TRect{V->Bounds.Left + 3, V->Bounds.Top + 3, V->ClientRect.Right - 1, V->Bounds.Bottom - 3};
        break;
    default:
        break;
    }
    {
        std::unique_ptr<TcxRegion> Saved(ACanvas->GetClipRegion());
        ACanvas->ExcludeFromClip(Content);
        CallDrawThemeBackground(Theme, ACanvas->GetHandle(), 1, V->NativeState, &V->Bounds);
        ACanvas->SetClipRegion(Saved.release(), rcmCopy);
    }
    // A transparent editor gets the themed frame alone; both background fills are skipped.
    if (V->Transparent) return;
    FillRectOutside(ACanvas, Content, V->ClientRect, V->BackgroundColor);
    if (AFillBackground) ACanvas->FillRect(V->ClientRect, V->BackgroundColor);
}

} // namespace

void DrawEditButtons(TcxCanvas* ACanvas, TcxCustomEditViewInfo* V, bool AFillBackground, int AContentMode) {
    // Stays null for a plain style or when the theme can't be opened, and the frame is then drawn
    // by border style.
    HTHEME Theme = V->NativeStyle ? OpenThemeByType(tokEdit) : nullptr;
    {
        // Cutting the buttons out of the clip keeps the frame and background from being painted
        // beneath them. The first button decides for all, and both branches below restore the
        // clip, without which the buttons couldn't be drawn.
        std::unique_ptr<TcxRegion> Saved(ACanvas->GetClipRegion());
        // A partly transparent themed button needs the frame beneath it.
        if (V->GetButtonCount() > 0 && !V->ButtonsInfo[0]->IsThemePartTransparent)
            for (TcxEditButtonViewInfo* B : V->ButtonsInfo)
                ACanvas->ExcludeFromClip(B->VisibleBounds);
        if (Theme) {
            DrawNativeEditFrame(ACanvas, V, Theme, AFillBackground, AContentMode);
            ACanvas->SetClipRegion(Saved.release(), rcmCopy);
        } else {
            const int W = GetBorderStyleWidth(V->EffectiveBorderStyle);
            // BorderRect lies inside the border, so the frame is found by growing it. Left and top
            // always grow, right and bottom only with their edge: with W = 2, 2,2,98,19 becomes
            // 0,0,100,21, but without bRight the right stays at 98.
            TRect R = V->BorderRect;
            R.Left -= W;
            R.Top -= W;
            if (V->Edges.Contains(bRight)) R.Right += W;
            if (V->Edges.Contains(bBottom)) R.Bottom += W;
            // The shadow falls beyond the whole frame.
            if (V->Shadow) DrawContainerShadow(ACanvas, R);
            switch (V->EffectiveBorderStyle) {
            case ebsSingle:
            case ebsThick:
                ACanvas->FrameRect(R, V->BorderColor, W, V->Edges);
                break;
            case ebsFlat:
                ACanvas->DrawEdge(R, true, true, V->Edges);
                // The second of the two border pixels: the edge takes the outer ring and this the
                // one inside it.
                ACanvas->FrameRect(Inflated(R, -1), clBtnFace, 1, V->Edges);
                break;
            case ebs3D:
                ACanvas->DrawEdge(R, true, true, V->Edges);
                ACanvas->DrawComplexFrame(Inflated(R, -1), cl3DDkShadow, cl3DLight, V->Edges);
                break;
            default:
                break;
            }
            // Content offsets can leave a band between Bounds and BorderRect that neither the
            // frame nor the client fill covers.
            if (V->IsInplace && V->HasContentOffsets && !V->Transparent)
                FillRectOutside(ACanvas, V->Bounds, V->BorderRect, V->BackgroundColor);
            if (AFillBackground && !V->Transparent) ACanvas->FillRect(V->ClientRect, V->BackgroundColor);
            ACanvas->SetClipRegion(Saved.release(), rcmCopy);
        }
    }
    for (int I = 0; I < V->GetButtonCount(); ++I) {
        TcxEditButtonViewInfo* B = V->ButtonsInfo[I];
        if (IsEmpty(B->VisibleBounds)) continue;
        // Must be set before DrawButton, which uses it for transparent faces and for frames meant
        // to blend in.
        B->BackgroundColor = V->BackgroundColor;
        // Only a button that sticks out of the border rectangle is cut to its
        // visible part; a hot-flat button reaching one pixel into the text
        // keeps its frame line there.
        const TRect& BR = V->BorderRect;
        const bool Inside = B->Bounds.Left >= BR.Left && B->Bounds.Top >= BR.Top &&
                            B->Bounds.Right <= BR.Right && B->Bounds.Bottom <= BR.Bottom;
        if (Inside || B->VisibleBounds == B->Bounds) {
            V->DrawButton(ACanvas, I);
            continue;
        }
        // Reached only by a button that leaves the border rectangle and is partly hidden; the clip
        // is restored afterwards so that the next button isn't cut by it.
        std::unique_ptr<TcxRegion> Saved(ACanvas->GetClipRegion());
        ACanvas->IntersectClip(B->VisibleBounds);
        V->DrawButton(ACanvas, I);
        ACanvas->SetClipRegion(Saved.release(), rcmCopy);
    }
}
