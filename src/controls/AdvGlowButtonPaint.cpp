// Painting of the glow button: the look chosen from its state, the fades
// blended by the fade positions, the face drawn by DrawButton, and the
// parent's background shown through the rounded corners.
#include "controls/AdvGlowButton.h"

#include "controls/GDIPicture.h"
#include "controls/GlowButtonAppearance.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <memory>

using namespace AdvGlowButtonTypes;

namespace {

// One complete look of the face. The five functions below fill it by position, so a member added
// or moved here has to be added or moved in each of them.
struct TLookColors {
    TColor Color, ColorTo, Mirror, MirrorTo, Border;
    TGDIPGradient Gradient, GradientMirror;
};

TLookColors Normal(const TGlowButtonAppearance& A) {
    return {A.GetColor(),       A.GetColorTo(),  A.GetColorMirror(),   A.GetColorMirrorTo(),
            A.GetBorderColor(), A.GetGradient(), A.GetGradientMirror()};
}
TLookColors Hot(const TGlowButtonAppearance& A) {
    return {A.GetColorHot(),       A.GetColorHotTo(),  A.GetColorMirrorHot(),   A.GetColorMirrorHotTo(),
            A.GetBorderColorHot(), A.GetGradientHot(), A.GetGradientMirrorHot()};
}
TLookColors Down(const TGlowButtonAppearance& A) {
    return {A.GetColorDown(),       A.GetColorDownTo(),  A.GetColorMirrorDown(),   A.GetColorMirrorDownTo(),
            A.GetBorderColorDown(), A.GetGradientDown(), A.GetGradientMirrorDown()};
}
TLookColors Checked(const TGlowButtonAppearance& A) {
    return {A.GetColorChecked(),         A.GetColorCheckedTo(),     A.GetColorMirrorChecked(),
            A.GetColorMirrorCheckedTo(), A.GetBorderColorChecked(), A.GetGradientChecked(),
            A.GetGradientMirrorChecked()};
}
TLookColors Disabled(const TGlowButtonAppearance& A) {
    return {A.GetColorDisabled(),         A.GetColorDisabledTo(),     A.GetColorMirrorDisabled(),
            A.GetColorMirrorDisabledTo(), A.GetBorderColorDisabled(), A.GetGradientDisabled(),
            A.GetGradientMirrorDisabled()};
}

// Only colours are blended. The gradients stay as Out has them and so change at once with the
// state, and without Border the border colour does too.
void Blend(TLookColors& Out, const TLookColors& A, const TLookColors& B, Integer Percent, bool Border) {
    Out.Color = BlendColor(A.Color, B.Color, Percent);
    Out.ColorTo = BlendColor(A.ColorTo, B.ColorTo, Percent);
    Out.Mirror = BlendColor(A.Mirror, B.Mirror, Percent);
    Out.MirrorTo = BlendColor(A.MirrorTo, B.MirrorTo, Percent);
    if (Border) Out.Border = BlendColor(A.Border, B.Border, Percent);
}

// "\n" typed as two characters, either case, is a line break (a space when
// the image is drawn at a forced size, where there is room for one line).
template <class S> S Breaks(const S& Text, bool Override) {
    // The eight typed characters Save\nAs become Save, LF, CR, As, or Save As when Override is
    // set. The test of I + 1 keeps a backslash at the very end from reading past the text; such a
    // backslash is copied as it is.
    S Out;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\\' && I + 1 < Text.size() && (Text[I + 1] == 'n' || Text[I + 1] == 'N')) {
            if (Override)
                Out += ' ';
            else
                Out += '\n', Out += '\r';
            ++I;
        } else {
            Out += Text[I];
        }
    }
    return Out;
}

Integer Rnd(double V) {
    return static_cast<Integer>(Round(V));
}

// The anti-aliased text path needs an outline font the screen lists; any
// other font is drawn as plain GDI text.
bool InstalledOutlineFont(TCanvas* Canvas, TFont* Font) {
    // Leaves Font on the canvas, since the metrics are those of the font selected there. The GDI
    // text functions assign their font again before they use it.
    Canvas->GetFont()->Assign(Font);
    TEXTMETRICA TM{};
    if (!GetTextMetricsA(Canvas->GetHandle(), &TM)) return false;
    if (!(TM.tmPitchAndFamily & TMPF_VECTOR) || (TM.tmPitchAndFamily & TMPF_DEVICE)) return false;
    if (!Screen) return false;
    // The name has to match as well, ignoring case: GDI selects a substitute for a font that is
    // not installed, and the metrics above would then be the substitute's.
    for (const AnsiString& Name : Screen->GetFonts())
        if (SameText(Name, Font->GetName())) return true;
    return false;
}

Integer GdipStyle(TFont* Font) {
    Integer Style = 0;
    if (Font->GetStyle().Contains(fsBold)) Style |= FontStyleBold;
    if (Font->GetStyle().Contains(fsItalic)) Style |= FontStyleItalic;
    if (Font->GetStyle().Contains(fsUnderline)) Style |= FontStyleUnderline;
    return Style;
}

} // namespace

void TAdvCustomGlowButton::WMEraseBkgnd(TMessage& M) {
    // A non-zero result tells Windows that the background is done, so nothing is erased before
    // Paint; PaintParentBackground puts in the parent's background where it has to show.
    M.Result = 1;
}

void TAdvCustomGlowButton::PaintParentBackground(TCanvas* Canvas, HRGN Region) {
    TWinControl* P = GetParent();
    if (!P) return;
    HDC DC = Canvas->GetHandle();
    // The saved state holds the clip region and the window origin, so the one RestoreDC at the end
    // undoes both and the button's own drawing is neither clipped nor shifted.
    int Saved = SaveDC(DC);
    // Limits the parent's drawing to Region, cut with the clip that was there. Windows copies the
    // region, so the caller still owns it and deletes it.
    ExtSelectClipRgn(DC, Region, RGN_AND);
    // Moves the origin so that the parent can draw in its own coordinates: for a button at 40, 10
    // the parent's pixel 40, 10 lands on the button's 0, 0.
    OffsetWindowOrgEx(DC, GetLeft(), GetTop(), nullptr);
    // The order builds the picture from the back: background, the parent's own painting, then its
    // graphic children. The DC travels in WPARAM so that the parent draws here and not on its own
    // window.
    P->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    P->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    TWinCtrl::PaintCtrls(P, DC, nullptr);
    RestoreDC(DC, Saved);
}

// The face state follows the enabled state and a checked button's Down.
void TAdvCustomGlowButton::UpdateFaceState() {
    const bool Enabled = GetEnabled();
    if (Enabled && FState == TGlowFaceState::Disabled)
        FState = FDown && FGroupIndex != 0 ? TGlowFaceState::Checked : TGlowFaceState::Up;
    if (!Enabled) {
        FState = TGlowFaceState::Disabled;
        FMouseDownInControl = false;
    }
    // Comes last, so a check button that is Down has this state even while disabled.
    // ApplyFaceColors therefore tests Enabled as well as FState before it chooses the disabled
    // look.
    if (FStyle == bsCheck && FDown) FState = TGlowFaceState::Pressed;
}

// The face colours of the state, blended while a hover or press fades.
void TAdvCustomGlowButton::ApplyFaceColors(TGlowDrawParams& P) {
    const TGlowButtonAppearance& A = *FAppearance;
    const bool Pressed = FState == TGlowFaceState::Pressed;
    const bool IsChecked = FState == TGlowFaceState::Checked;
    TLookColors L;
    bool Lit = false;
    const bool Enabled = GetEnabled();
    bool ShowAsDisabled = (FState == TGlowFaceState::Disabled || !Enabled) && FShowDisabled;
    if (ShowAsDisabled) {
        L = Disabled(A);
    } else if (Pressed && FStyle != bsCheck) {
        L = Down(A);
        Lit = true;
    } else if (IsChecked || (FStyle == bsCheck && Pressed)) {
        L = Checked(A);
        if (FTimer && (FMouseInControl || (FStyle != bsCheck && (FGroupIndex == 0 || FPressed))))
            Blend(L, Checked(A), Down(A), FStepDown, false);
    } else if (FHotPainting) {
        L = Hot(A);
        Lit = true;
    } else {
        L = Normal(A);
    }
    if (FTimer && !ShowAsDisabled) {
        // A transparent button comes in here to be kept out of the hover fade below. Unless it is
        // pressed or is a check button that is Down, neither inner test holds and its look stays
        // as chosen above.
        if (FPressed || FTransparent || IsChecked || (FStyle == bsCheck && Pressed)) {
            if (FStyle == bsCheck && Pressed)
                Blend(L, Down(A), Checked(A), FStepDown, false);
            else if (FPressed && !IsChecked)
                Blend(L, Down(A), Hot(A), FStepDown, true);
        } else {
            // The hover fade, border included. It replaces the colours chosen above, so while a
            // timer exists the face follows FStepHover and not FHotPainting; only the gradients
            // still come from the earlier choice.
            Blend(L, Hot(A), Normal(A), FStepHover, true);
        }
    }
    if (FPosition != bpStandalone && FMouseHeld) L.Border = A.GetBorderColor();
    // Needed again because the line above may have put the normal border into the disabled look.
    if (ShowAsDisabled) L = Disabled(A);
    // Focus in a hot style replaces the look chosen so far, but not during a press, whose colours
    // have to stay visible.
    if (FFocused && (FFocusType == ftHot || FFocusType == ftHotBorder) && !FPressed) {
        L = Hot(A);
        Lit = true;
    }

    P.Color = L.Color;
    P.ColorTo = L.ColorTo;
    P.ColorMirror = L.Mirror;
    P.ColorMirrorTo = L.MirrorTo;
    P.BorderColor = L.Border;
    P.Gradient = L.Gradient;
    P.GradientMirror = L.GradientMirror;
    P.Lit = Lit;
}

// The image list (hot, disabled or the action's) and the picture the state shows.
void TAdvCustomGlowButton::ApplyImages(TGlowDrawParams& P) {
    TCustomImageList* Images = nullptr;
    const bool Enabled = GetEnabled();
    bool ImageEnabled = Enabled;
    // A disabled button without disabled images uses the hot or normal list and ImageEnabled stays
    // false, so the list is asked to draw the image as disabled. Images from the disabled list are
    // drawn unchanged, hence true there.
    if (Enabled || !FDisabledImages) {
        Images = FHotPainting && FHotImages ? FHotImages : FImages;
    } else {
        Images = FDisabledImages;
        ImageEnabled = true;
    }
    Integer ImageIndex = FImageIndex;
    // An action with an image in its list's images shows that one.
    if (auto* A = dynamic_cast<TCustomAction*>(GetAction());
        A && A->GetImageIndex() >= 0 && A->GetActionList()) {
        if (auto* ActionImages = dynamic_cast<TCustomImageList*>(A->GetActionList()->GetImages())) {
            // The enabled flag is set back here, because the image no longer comes from the
            // disabled list and a disabled button has to show it as disabled.
            if (!Images || FImageListType == ipActionList) {
                Images = ActionImages;
                ImageEnabled = Enabled;
            }
            // The index comes from the action even if the button keeps its own list, so that list
            // has to hold its images at the same positions as the action's.
            ImageIndex = A->GetImageIndex();
        }
    }
    TGDIPPicture* Picture = FIPicture;
    if (!Enabled && !FIPictureDisabled->GetEmpty())
        Picture = FIPictureDisabled;
    else if (FHotPainting && !FIPictureHot->GetEmpty())
        Picture = FIPictureHot;
    P.Images = Images;
    P.ImageIndex = ImageIndex;
    P.ImageEnabled = ImageEnabled;
    P.Picture = Picture;
}

// Everything the drawing needs of the button; Font and Tool outlive the parameters that point at them.
TGlowDrawParams TAdvCustomGlowButton::DrawParams(TFont& Font, TBitmap& Tool) {
    TGlowDrawParams P{};
    P.Control = this;
    ApplyFaceColors(P);
    ApplyImages(P);
    P.Caption = FShowCaption ? GetCaption() : AnsiString();
    P.WideCaption = FShowCaption ? FWideCaption : WideString();
    Font.Assign(GetFont());
    if (!GetParentFont() && FAppearance->GetSystemFont())
        Font.SetName(IsVistaOrLater() ? "Segoe UI" : "Tahoma");
    P.Font = &Font;
    P.Layout = FLayout;
    P.DropDownButton = FDropDownButton;
    P.Enabled = GetEnabled();
    P.FocusBorder = ShowFocusBorder();
    P.DropDownPosition = FDropDownPosition;
    P.ImageSize = TPoint{0, 0};
    P.AntiAlias = FAntiAlias;
    // 2 over the arrow, 1 elsewhere on the button, 0 without a drop-down part or when the mouse is
    // neither over the button nor held on it.
    P.DropDownHotPart = (FMouseInControl || FMouseHeld) && FDropDownButton ? (FMouseOverDropDown ? 2 : 1) : 0;
    P.NoFace = FTransparent && !FHot && !(FFocused && (FFocusType == ftHot || FFocusType == ftHotBorder)) &&
               !(FState == TGlowFaceState::Pressed);
    P.Hot = FHot;
    P.Position = FPosition;
    P.DropDownSplit = FDropDownSplit;
    P.HasBorder = HasBorder();
    P.WordWrap = FWordWrap;
    P.Rounded = FRounded;
    P.DownArrow = FDropDownDirection == ddDown;
    P.Spacing = FSpacing;
    P.Trimming = FTrimming;
    P.Notes = FNotes;
    P.NotesFont = FNotesFont;
    P.Down = FDown;
    P.DroppedDown = FDroppedDown;

    if (FAutoSize && FSizeState < bsLarge) {
        P.ImageSize = TPoint{16, 16};
        // A picture would win over the image list in ImageOf, so it is removed when the small
        // button has a list image to show. The list image keeps its own size, as ImageSize applies
        // only to pictures and tool bitmaps.
        if (P.Images && P.ImageIndex >= 0) P.Picture = nullptr;
        // Both captions have to go: an empty Caption alone would bring up the wide one.
        if (FSizeState == bsGlyph) P.Caption = AnsiString(), P.WideCaption = WideString();
    }

    Tool.SetWidth(1);
    Tool.SetHeight(1);
    GetToolImage(&Tool);
    P.ToolImage = &Tool;
    return P;
}

// Auto-sized buttons take the size their content measures.
void TAdvCustomGlowButton::FitToContent(TCanvas* C, TRect& R, const TGlowDrawParams& P) {
    TGlowDrawParams M = P;
    M.MeasureOnly = true;
    TPoint Size{0, 0};
    DrawButton(C, R, M, Size);
    if (FAutoSize) {
        // With the default spacing 2 and margins 1, a 50 x 13 caption beside a 16 x 16 image
        // measures 70 x 18. The width becomes 6 + 70 + 2 + 2 = 80 and the height 4 + 18 + 2 = 24;
        // an arrow part on the right makes the width 94.
        Integer W = 3 * FSpacing + Size.x + 2 * FMarginHorz + 2;
        Integer H = 2 * FSpacing + Size.y + 2 * FMarginVert;
        if (FDropDownButton) (FDropDownPosition == dpBottom ? H : W) += 14;
        if (FOnSetButtonSize) FOnSetButtonSize(this, W, H);
        // Set only when different, so a button that already fits is not resized again. R is read
        // afresh afterwards, because the drawing that follows uses it.
        if (W != GetWidth()) SetWidth(W);
        if (H != GetHeight()) SetHeight(H);
        R = GetClientRect();
    }
    FSizeDirty = false;
}

// Rounded corners let the parent show through.
void TAdvCustomGlowButton::ShowParentAtCorners(TCanvas* C, const TRect& R) {
    const bool Pressed = FState == TGlowFaceState::Pressed;
    if (GetParent() && FRounded && (!FTransparent || FHot || Pressed || FHotPainting) &&
        FPosition != bpMiddle) {
        HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
        auto Corner = [&](int X, int Y) {
            HRGN Pixel = CreateRectRgn(X, Y, X + 1, Y + 1);
            CombineRgn(Rgn, Rgn, Pixel, RGN_OR);
            DeleteObject(Pixel);
        };
        // For an 80 x 24 button the pixels are 0, 0 and 0, 23 on the left and 79, 0 and 79, 23 on
        // the right. A bpLeft button gives up only the left pair and a bpRight one only the right
        // pair, so the edges where buttons join stay square.
        if (FPosition != bpRight) Corner(0, 0), Corner(0, R.Bottom - 1);
        if (FPosition != bpLeft) Corner(R.Right - 1, 0), Corner(R.Right - 1, R.Bottom - 1);
        PaintParentBackground(C, Rgn);
        DeleteObject(Rgn);
    }
}

void TAdvCustomGlowButton::Paint() {
    // PaintParentBackground makes the parent paint and FitToContent can resize the button, and
    // both may lead back here. The nested call returns at once and the outer one finishes the
    // drawing; the scope guard clears the flag on leaving.
    if (FPainting) return;
    FPainting = true;
    auto Done = ScopeGuard([&] { FPainting = false; });
    TCanvas* C = GetCanvas();
    TRect R = GetClientRect();

    if (FTransparent && !FHot) {
        HRGN Rgn = CreateRectRgn(0, 0, R.Right, R.Bottom);
        PaintParentBackground(C, Rgn);
        DeleteObject(Rgn);
    }
    // Has to come before DrawParams, which reads FState for the colours and for NoFace.
    UpdateFaceState();
    // Both objects live here because P points at them; they have to last until the drawing is
    // done, which locals of DrawParams would not.
    TFont Font;
    TBitmap Tool;
    const TGlowDrawParams P = DrawParams(Font, Tool);
    if (FSizing || (FSizeDirty && FAutoSize)) FitToContent(C, R, P);
    TPoint Unused{0, 0};
    DrawButton(C, R, P, Unused);
    AfterDrawButton();
    const bool Pressed = FState == TGlowFaceState::Pressed;
    // A check button that is Down reports gsDown, while a grouped button in state Checked reports
    // gsHot or gsNormal.
    if (FOnDrawButton) FOnDrawButton(this, C, R, Pressed ? gsDown : FHot ? gsHot : gsNormal);
    // Last, so that neither the face nor the handler's drawing is left on the corner pixels.
    ShowParentAtCorners(C, R);
}

// ------------------------------------------------------------- DrawButton

namespace {

// The face in two halves, the upper glowing; a lit split button draws its
// arrow part apart, the part not hot darkened.
void DrawFace(TCanvas* Canvas, TGPGraphics& G, const TRect& R, const TGlowDrawParams& P) {
    const Integer Height = R.Bottom - R.Top, Half = Height / 2;
    const bool Split = P.DropDownButton && P.Lit && P.DropDownSplit;
    if (!Split) {
        // The lower half is drawn first and starts one row above the middle, so the upper half
        // laid over it leaves no gap. For a height of 24 the lower rectangle runs from 11 to 24
        // and the upper from 0 to 12; for 25 they run from 11 to 25 and from 0 to 13.
        DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top + Half - 1, R.Right, R.Bottom}, P.ColorMirrorTo,
                     P.ColorMirror, P.GradientMirror, false);
        DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top, R.Right, R.Bottom - Half}, P.Color, P.ColorTo,
                     P.Gradient, true);
        return;
    }
    auto Dark = [](TColor C) { return DarkenColor(C, -10); };
    // The hot part takes the colours returned by DarkenColor and the other keeps them as given. A
    // DropDownHotPart of 0 counts as the main part here.
    const bool ArrowHot = P.DropDownHotPart == 2;
    const TColor MC = ArrowHot ? P.Color : Dark(P.Color), MCT = ArrowHot ? P.ColorTo : Dark(P.ColorTo);
    const TColor MM = ArrowHot ? P.ColorMirror : Dark(P.ColorMirror);
    const TColor MMT = ArrowHot ? P.ColorMirrorTo : Dark(P.ColorMirrorTo);
    const TColor AC = ArrowHot ? Dark(P.Color) : P.Color, ACT = ArrowHot ? Dark(P.ColorTo) : P.ColorTo;
    const TColor AM = ArrowHot ? Dark(P.ColorMirror) : P.ColorMirror;
    const TColor AMT = ArrowHot ? Dark(P.ColorMirrorTo) : P.ColorMirrorTo;
    if (P.DropDownPosition == dpRight) {
        DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top + Half - 1, R.Right - 12, R.Bottom}, MMT, MM,
                     P.GradientMirror, false);
        DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top, R.Right - 12, R.Bottom - Half}, MC, MCT, P.Gradient,
                     true);
        DrawHalfFace(Canvas, &G, TRect{R.Right - 12, R.Top + Half - 1, R.Right, R.Bottom}, AMT, AM,
                     P.GradientMirror, false);
        DrawHalfFace(Canvas, &G, TRect{R.Right - 12, R.Top, R.Right, R.Bottom - Half}, AC, ACT, ggRadial,
                     true);
    } else {
        // Half of what is left above the 12 pixel arrow strip. For a height of 42 K is 15: the
        // upper half runs from 0 to 15, the lower from 14 to 30 and the strip from 30 to 42, drawn
        // as one piece without a mirror half.
        const Integer K = (Height - 12) / 2;
        DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top + K - 1, R.Right, R.Bottom - 12}, MMT, MM,
                     P.GradientMirror, false);
        DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top, R.Right, R.Bottom - K - 12}, MC, MCT, P.Gradient, true);
        DrawHalfFace(Canvas, &G, TRect{R.Left, R.Bottom - 12, R.Right, R.Bottom}, AC, ACT, ggRadial, true);
    }
}

// The border as the button's place in a group has it, and the focus frame.
void DrawOutline(TGPGraphics& G, const TRect& R, const TGlowDrawParams& P, bool Face) {
    const Integer Radius = P.Rounded ? 3 : 0;
    if (Face && P.HasBorder) {
        switch (P.Position) {
        case bpStandalone:
            DrawRoundRect(&G, P.BorderColor, R.Left, R.Top, R.Right - 1, R.Bottom - 1, Radius);
            break;
        case bpLeft:
            DrawGroupLeft(&G, P.BorderColor, R.Left, R.Top, R.Right - 1, R.Bottom - 1, Radius);
            break;
        case bpMiddle:
            DrawGroupMiddle(&G, P.BorderColor, R.Left, R.Top, R.Right - 1, R.Bottom - 1, Radius,
                            P.Hot || P.Down);
            break;
        case bpRight:
            DrawGroupRight(&G, P.BorderColor, R.Left, R.Top, R.Right - 1, R.Bottom - 1, Radius,
                           P.Hot || P.Down);
            break;
        }
    }
    // Does not depend on Face, so focus stays visible on a transparent button at rest.
    if (P.FocusBorder) {
        DrawRoundRect(&G, 0xE4AD89, R.Left + 1, R.Top + 1, R.Right - 3, R.Bottom - 3, Radius);
        DrawDottedRoundRect(&G, clGray, R.Left + 2, R.Top + 2, R.Right - 5, R.Bottom - 5, Radius);
    }
}

// Which image is drawn and its size D x C: a tool bitmap of at least 2 x 2,
// else the picture, else the image-list image; an override replaces a
// bitmap's or picture's size.
struct TGlowImage {
    bool Override, UseTool, UsePicture;
    Integer D, C;
};

TGlowImage ImageOf(const TGlowDrawParams& P) {
    TGlowImage I{};
    I.Override = P.ImageSize.x > 0 && P.ImageSize.y > 0;
    // DrawParams passes a 1 x 1 bitmap when there is no tool image, and the 2 x 2 minimum sends
    // that case on to the picture.
    I.UseTool = P.ToolImage && !P.ToolImage->GetEmpty() && P.ToolImage->GetWidth() >= 2 &&
                P.ToolImage->GetHeight() >= 2;
    I.UsePicture = !I.UseTool && P.Picture && !P.Picture->GetEmpty();
    if (I.UseTool) {
        I.D = P.ToolImage->GetWidth();
        I.C = P.ToolImage->GetHeight();
    } else if (I.UsePicture) {
        P.Picture->ReadImageSize();
        I.D = P.Picture->GetWidth();
        I.C = P.Picture->GetHeight();
    } else if (P.Images && P.ImageIndex >= 0) {
        I.D = P.Images->GetWidth();
        I.C = P.Images->GetHeight();
    }
    // An image list is left out: its images are drawn at their own size, so another size here
    // would misplace the caption.
    if (I.Override && (I.UseTool || I.UsePicture)) I.D = P.ImageSize.x, I.C = P.ImageSize.y;
    return I;
}

void DrawImage(TCanvas* Canvas, TGPGraphics& G, const TGlowDrawParams& P, const TGlowImage& I, Integer IX,
               Integer IY) {
    if (I.UseTool) {
        if (I.Override) {
            P.ToolImage->SetTransparent(true);
            Canvas->StretchDraw(TRect{IX, IY, IX + P.ImageSize.x, IY + P.ImageSize.y}, P.ToolImage);
        } else {
            Canvas->Draw(IX, IY, P.ToolImage);
        }
    } else if (I.UsePicture) {
        if (I.Override)
            DrawPictureStretched(&G, Canvas, TRect{IX, IY, IX + P.ImageSize.x, IY + P.ImageSize.y},
                                 P.Picture);
        else
            DrawPicture(&G, TPoint{IX, IY}, P.Picture);
    } else if (P.Images && P.ImageIndex != -1) {
        TWinControl* Parent = P.Control ? P.Control->GetParent() : nullptr;
        if (Parent && Parent->ClassNameIs("TAdvQuickAccessToolBar"))
            DrawImageListImage(&G, TPoint{IX, IY}, P.Images, P.ImageEnabled, P.ImageIndex);
        else
            P.Images->Draw(Canvas, IX, IY, P.ImageIndex, P.ImageEnabled);
    }
}

// The caption as drawn (the 8-bit one, else the wide one) and the notes
// below it.
struct TGlowText {
    // Members are initialised in the order of declaration and later ones read earlier ones:
    // UseWide decides WideCaption, and HasCaption looks at both texts. Moving them would read
    // members that are not set yet.
    bool UseWide;
    AnsiString Caption;
    WideString WideCaption;
    bool HasCaption, HasNotes;
    AnsiString Notes;

    TGlowText(const TGlowDrawParams& P, bool Override)
        : UseWide(P.Caption.empty()), Caption(Breaks(P.Caption, Override)),
          WideCaption(UseWide ? Breaks(P.WideCaption, Override) : WideString()),
          HasCaption(UseWide ? !WideCaption.empty() : !Caption.empty()),
          HasNotes(P.Notes && P.Notes->GetCount() > 0),
          Notes(HasNotes ? AnsiString(P.Notes->GetText()) : AnsiString()) {}

    // With DT_CALCRECT in Flags nothing is drawn and Rect comes back with the measured size, which
    // is why it is passed by reference.
    void DrawCaption(HDC DC, TRect& Rect, UINT Flags) const {
        if (UseWide)
            DrawTextW(DC, WideCaption.c_str(), static_cast<int>(WideCaption.size()), &Rect, Flags);
        else
            DrawTextA(DC, Caption.c_str(), static_cast<int>(Caption.size()), &Rect, Flags);
    }
};

// The caption's box and the notes' size; for anti-aliased text also the
// fonts and format the drawing then uses.
struct TGlowTextSize {
    TGPRectF Box{};
    REAL NotesW = 0, NotesH = 0;
    Integer TextBottom = 0;
    // The families are declared before the fonts made from them and so are destroyed after them.
    std::unique_ptr<TGPFontFamily> Family, NotesFamily;
    std::unique_ptr<TGPFont> Font, NotesFont;
    std::unique_ptr<TGPStringFormat> Format;
};

std::unique_ptr<TGPFontFamily> FamilyOf(TFont* Font) {
    auto Family = std::make_unique<TGPFontFamily>(AnsiToWide(Font->GetName()));
    // A font name GDI+ cannot find is replaced by Arial, so the caption is still drawn.
    if (Family->GetLastStatus() == TGPStatus::FontFamilyNotFound ||
        Family->GetLastStatus() == TGPStatus::FontStyleNotFound)
        Family = std::make_unique<TGPFontFamily>(u"Arial");
    return Family;
}

// Plain GDI text: its box stands at the content's top, centred for a glyph
// on the left.
TGlowTextSize MeasureGdiText(TCanvas* Canvas, HDC DC, const TGlowText& T, const TGlowDrawParams& P,
                             TButtonLayout Layout, const TRect& R, Integer W, Integer H, Integer D) {
    TGlowTextSize S;
    Canvas->GetFont()->Assign(P.Font);
    // The width of 4096 lets the text break at its own line breaks rather than at the button's
    // edge; DrawGdiText measures wrapped text again for the real width.
    TRect Calc{0, 0, 4096, 0};
    T.DrawCaption(DC, Calc, (P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_CALCRECT);
    const Integer TW = Calc.Right - Calc.Left, TH = Calc.Bottom - Calc.Top;
    S.Box =
        MakeRect(REAL(Layout == blGlyphLeft ? (W - TW - D) / 2 : R.Left), REAL(R.Top), REAL(TW), REAL(TH));
    if (T.HasNotes) {
        Canvas->GetFont()->Assign(P.NotesFont);
        TRect NotesCalc{0, 0, 4096, 0};
        DrawTextA(DC, T.Notes.c_str(), static_cast<int>(T.Notes.size()), &NotesCalc,
                  DT_CALCRECT | DT_WORDBREAK);
        S.NotesW = REAL(NotesCalc.Right - NotesCalc.Left), S.NotesH = REAL(NotesCalc.Bottom - NotesCalc.Top);
        Canvas->GetFont()->Assign(P.Font);
    }
    S.TextBottom = (H + TH) / 2;
    return S;
}

// Anti-aliased text, measured in the rectangle Area with the format it is
// drawn with.
TGlowTextSize MeasureSmoothText(TGPGraphics& G, const TGlowText& T, const TGlowDrawParams& P,
                                TButtonLayout Layout, const TGPRectF& Area) {
    TGlowTextSize S;
    S.Family = FamilyOf(P.Font);
    S.Font = std::make_unique<TGPFont>(S.Family.get(), REAL(P.Font->GetSize()), GdipStyle(P.Font), UnitPoint);
    S.Format = std::make_unique<TGPStringFormat>(P.WordWrap ? 0 : StringFormatFlagsNoWrap);
    // Only the Adjusted layouts leave the centre. The alignment also moves Box.X, from which
    // PlaceGlowCaption works out the image position for the left layouts.
    S.Format->SetAlignment(Layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                           : Layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                            : StringAlignmentCenter);
    S.Format->SetLineAlignment(Layout == blGlyphTopAdjusted      ? StringAlignmentNear
                               : Layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                                 : StringAlignmentCenter);
    S.Format->SetHotkeyPrefix(HotkeyPrefixShow);
    S.Format->SetTrimming(P.Trimming);
    // aaNone needs no branch, because DrawButton sends it to the GDI path.
    if (P.AntiAlias == aaClearType) G.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    if (P.AntiAlias == aaAntiAlias) G.SetTextRenderingHint(TextRenderingHintAntiAlias);
    G.MeasureString(T.UseWide ? T.WideCaption : AnsiToWide(T.Caption), -1, S.Font.get(), Area, S.Format.get(),
                    S.Box);
    if (T.HasNotes) {
        S.NotesFamily = FamilyOf(P.NotesFont);
        S.NotesFont = std::make_unique<TGPFont>(S.NotesFamily.get(), REAL(P.NotesFont->GetSize()),
                                                GdipStyle(P.NotesFont), UnitPoint);
        TGPRectF NotesBox{};
        G.MeasureString(AnsiToWide(T.Notes), -1, S.NotesFont.get(), Area, S.Format.get(), NotesBox);
        S.NotesW = NotesBox.Width, S.NotesH = NotesBox.Height;
    }
    S.TextBottom = Rnd(S.Box.Y + S.Box.Height);
    return S;
}

// Plain GDI text in its place, aligned as the layout has it; wrapped text
// is measured again to sit where its height puts it.
void DrawGdiText(TCanvas* Canvas, HDC DC, const TGlowText& T, const TGlowDrawParams& P, TButtonLayout Layout,
                 const TGlowCaptionPlace& Place, Integer C, Integer Hb, REAL NotesH) {
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->GetFont()->Assign(P.Font);
    if (!P.Enabled) Canvas->GetFont()->SetColor(clGray);
    TRect TR{Rnd(Place.L), Rnd(Place.M), Rnd(Place.L) + Rnd(Place.N), Rnd(Place.M) + Rnd(Place.O)};
    UINT Flags = P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE, so wrapped text is
    // placed by its measured height further down.
    switch (Layout) {
    case blGlyphLeft:
    case blGlyphRight:
    case blGlyphBottom:
        Flags |= DT_CENTER | DT_VCENTER;
        break;
    case blGlyphTop:
    case blGlyphTopAdjusted:
        Flags |= DT_CENTER;
        break;
    case blGlyphLeftAdjusted:
        TR.Left += 2;
        // Caption and notes are centred as one block: in a height of 60, a caption of 13 and notes
        // of 26 leave 21, so the text starts at 10.
        if (T.HasNotes)
            TR.Top = (TR.Bottom - TR.Top - Hb - Rnd(NotesH)) / 2;
        else
            Flags |= DT_VCENTER;
        break;
    case blGlyphRightAdjusted:
        Flags |= DT_RIGHT | DT_VCENTER;
        break;
    case blGlyphBottomAdjusted:
        Flags |= DT_CENTER | DT_BOTTOM;
        break;
    }
    Integer TextHeight = Hb;
    // The real width can wrap the caption into more lines than the first measurement had. Two
    // lines of 13 in a height of 60 then start at (60 - 26) / 2 = 17. The top layouts, and a
    // left-adjusted caption with notes, do not use this centring.
    if (P.WordWrap) {
        TRect Calc = TR;
        T.DrawCaption(DC, Calc, Flags | DT_CALCRECT);
        TextHeight = Calc.Bottom - Calc.Top;
        if (Layout == blGlyphTop)
            TR.Top = Place.IY + C;
        else if (Layout == blGlyphBottomAdjusted)
            TR.Top = TR.Bottom - TextHeight;
        else if (Layout != blGlyphTopAdjusted && !(Layout == blGlyphLeftAdjusted && T.HasNotes))
            TR.Top = (TR.Bottom - TR.Top - TextHeight) / 2;
    }
    T.DrawCaption(DC, TR, Flags);
    if (T.HasNotes) {
        Canvas->GetFont()->Assign(P.NotesFont);
        TRect NR = TR;
        // The notes start below the caption as it was really wrapped. DT_VCENTER is taken out for
        // them, as it would centre a single line in the remaining room instead of keeping it right
        // under the caption.
        NR.Top += TextHeight;
        DrawTextA(DC, T.Notes.c_str(), static_cast<int>(T.Notes.size()), &NR, Flags & ~DT_VCENTER);
    }
}

void DrawSmoothText(TGPGraphics& G, const TGlowText& T, const TGlowDrawParams& P, TGlowTextSize& S,
                    const TGlowCaptionPlace& Place, Integer Hb) {
    TGPSolidBrush Brush(ColorToARGB(P.Enabled ? P.Font->GetColor() : clGray));
    TGPRectF TR = MakeRect(Place.L - 1, Place.M, Place.N, Place.O);
    // Caption and notes form one block here too: with a height of 60, a caption of 16 and notes of
    // 24, TR moves down by 10 and the notes start at 26. The format has to align to the top, or
    // each text would be centred in TR on its own.
    if (T.HasNotes) {
        S.Format->SetLineAlignment(StringAlignmentNear);
        TR.Y += (Place.O - REAL(Hb) - REAL(Rnd(S.NotesH))) / 2;
    }
    if (T.UseWide)
        G.DrawString(T.WideCaption, -1, S.Font.get(), TR, S.Format.get(), &Brush);
    else
        G.DrawString(T.Caption, -1, S.Font.get(), TR, S.Format.get(), &Brush);
    if (T.HasNotes) {
        TR.Y += REAL(Hb);
        TGPSolidBrush NotesBrush(ColorToARGB(P.NotesFont->GetColor()));
        G.DrawString(T.Notes, -1, S.NotesFont.get(), TR, S.Format.get(), &NotesBrush);
    }
}

// The drop-down part: the split line of a lit split button and the arrow,
// beside the caption's last line or centred in the part.
void DrawDropDownPart(TCanvas* Canvas, const TGlowDrawParams& P, const TRect& DD, bool HasCaption,
                      Integer TextBottom) {
    Canvas->GetBrush()->SetStyle(bsClear);
    if (P.Lit && P.DropDownSplit) {
        Canvas->GetPen()->SetColor(P.BorderColor);
        if (P.DropDownPosition == dpBottom) {
            Canvas->MoveTo(DD.Left, DD.Top);
            Canvas->LineTo(DD.Right, DD.Top);
        } else {
            Canvas->MoveTo(DD.Left, DD.Top);
            Canvas->LineTo(DD.Left, DD.Bottom);
        }
    }
    // Centres an arrow taken as 5 wide and 3 high: in a part 14 wide and 24 high it stands 4 from
    // the left and 11 from the top. Beside a caption, with the part on the right, it stands 8
    // above the bottom of the text instead.
    const Integer AX = DD.Left + (DD.Right - DD.Left - 5) / 2;
    const Integer AY = P.DropDownPosition == dpBottom || !HasCaption
                           ? DD.Top + 1 + (DD.Bottom - DD.Top - 3) / 2
                           : TextBottom - 8;
    DrawArrow(Canvas, TPoint{AX, AY}, P.Enabled ? clBlack : clGray, clWhite, P.DownArrow);
}

} // namespace

void DrawButton(TCanvas* Canvas, const TRect& R, const TGlowDrawParams& P, TPoint& Measured) {
    const TRect DD = P.DropDownPosition == dpRight ? TRect{R.Right - 14, R.Top, R.Right, R.Bottom}
                                                   : TRect{R.Left, R.Bottom - 14, R.Right, R.Bottom};
    Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
    if (P.DropDownButton) {
        if (P.DropDownPosition == dpRight)
            W = DD.Left - R.Left;
        else
            H = DD.Top - R.Top;
    }
    // The notes go beneath the caption, so they force the left-aligned layout whatever the button
    // asks for.
    const TButtonLayout Layout = P.Notes && P.Notes->GetCount() > 0 ? blGlyphLeftAdjusted : P.Layout;
    TGPGraphics G(Canvas->GetHandle());

    const bool Face = !(P.NoFace && !P.DroppedDown);
    if (Face && !P.MeasureOnly) DrawFace(Canvas, G, R, P);
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    if (!P.MeasureOnly) DrawOutline(G, R, P, Face);

    const TGlowImage Image = ImageOf(P);
    const TGlowText Text(P, Image.Override);
    Integer D = Image.D, C = Image.C;
    if (Text.HasCaption) {
        // Spacing is counted into the image only if there are both an image and a caption to keep
        // apart. The two layouts with the image at the bottom get none here.
        if (D > 0 && (Layout == blGlyphLeft || Layout == blGlyphRight || Layout == blGlyphLeftAdjusted ||
                      Layout == blGlyphRightAdjusted))
            D += P.Spacing;
        if (C > 0 && (Layout == blGlyphTop || Layout == blGlyphTopAdjusted)) C += P.Spacing;
    }
    Measured = TPoint{D, C};

    Integer IX = R.Left + std::max(0, (W - D) / 2), IY = R.Top + std::max(0, (H - C) / 2);
    Integer TextBottom = R.Top + H / 2;
    if (Text.HasCaption) {
        const bool Vertical = Layout == blGlyphTop || Layout == blGlyphBottom ||
                              Layout == blGlyphTopAdjusted || Layout == blGlyphBottomAdjusted;
        const bool Gdi = P.AntiAlias == aaNone || !InstalledOutlineFont(Canvas, P.Font);
        HDC DC = Canvas->GetHandle();
        // Measured alone, the text may take all the room it wants.
        const TGPRectF Area = MakeRect(REAL(R.Left), REAL(R.Top), REAL(P.MeasureOnly ? 4096 : W),
                                       REAL(P.MeasureOnly ? 4096 : H));
        TGlowTextSize Size = Gdi ? MeasureGdiText(Canvas, DC, Text, P, Layout, R, W, H, D)
                                 : MeasureSmoothText(G, Text, P, Layout, Area);
        TextBottom = Size.TextBottom;
        const Integer Wb = Rnd(Size.Box.Width), Hb = Rnd(Size.Box.Height);
        // A 16 x 16 image above a 50 x 13 caption with spacing 2 has C 18 and measures 52 x 33.
        // Side by side D is 18 and the result 70 x 18. Notes widen the text if they are longer and
        // add to its height.
        if (Vertical)
            Measured = TPoint{std::max(Wb + P.Spacing, D + P.Spacing), Hb + C + P.Spacing};
        else
            Measured = TPoint{std::max(Rnd(Size.NotesW), Wb) + D + P.Spacing,
                              std::max(Hb + P.Spacing + Rnd(Size.NotesH), C + P.Spacing)};
        if (P.MeasureOnly) return;

        const TGlowCaptionPlace Place = PlaceGlowCaption(Layout, R, W, H, D, C, Size.Box, P.Spacing, Gdi);
        IX = Place.IX, IY = Place.IY;
        if (Gdi)
            DrawGdiText(Canvas, DC, Text, P, Layout, Place, C, Hb, Size.NotesH);
        else
            DrawSmoothText(G, Text, P, Size, Place, Hb);
    } else if (P.MeasureOnly) {
        return;
    }

    // Matters only for an image without a caption, which is placed in the next line; beside a
    // caption the place is already fixed. In a button 40 wide W falls from 26 to 18, so a 16 wide
    // image stands at 1.
    if (P.DropDownButton) (P.DropDownPosition == dpRight ? W : H) -= 8;
    if (!Text.HasCaption) IX = R.Left + std::max(0, (W - D) / 2), IY = R.Top + std::max(0, (H - C) / 2);
    DrawImage(Canvas, G, P, Image, IX, IY);
    if (P.DropDownButton) DrawDropDownPart(Canvas, P, DD, Text.HasCaption, TextBottom);
}

TGlowCaptionPlace PlaceGlowCaption(TButtonLayout Layout, const TRect& R, Integer W, Integer H, Integer D,
                                   Integer C, const TGPRectF& Box, Integer Spacing, bool Gdi) {
    const Integer Lf = R.Left, Tp = R.Top;
    const REAL Wb = Box.Width, Hb = Box.Height;
    // Starts with the whole content area and a centred image, and each case changes only what its
    // layout needs. The fixed 2s in the right and bottom layouts count from 0, so R is expected to
    // start at 0, 0 as a client rectangle does.
    TGlowCaptionPlace P{
        REAL(Lf), REAL(Tp), REAL(W), REAL(H), Lf + std::max(0, (W - D) / 2), Tp + std::max(0, (H - C) / 2)};
    switch (Layout) {
    case blGlyphLeft:
    case blGlyphLeftAdjusted:
        // With W 80, D 18 and a 50 wide text, the text area runs from 20 to 80. GDI passes the
        // left edge 6 directly; GDI+ centres the box in W at 15, and 15 - 9 gives the same 6.
        P.L = REAL(Lf + D + 2), P.N = REAL(W - D - 2);
        P.IX = std::max<Integer>(2, Layout == blGlyphLeft && Gdi ? Rnd(Box.X) : Rnd(Box.X - REAL(D / 2)));
        break;
    case blGlyphTop:
        // With H 60, C 18 and a 13 high text, the text area starts at 18 and is 40 high. Half of
        // the spare 27 puts the image at 13, or at 9 with GDI.
        P.M = REAL(Tp + C), P.O = REAL(H - C - 2);
        P.IY = std::max<Integer>(2, Tp + std::max<Integer>(0, Rnd(P.O - Hb) / 2) - (Gdi ? 4 : 0));
        break;
    case blGlyphRight:
        P.L = 2, P.N = REAL(W - D - 4);
        // With W 80, D 18 and a 50 wide text N is 58, so the image stands at 4 + 50 + 4 = 58, and
        // at 60 with spacing 2. The limit W - D keeps a long text from pushing the image off the
        // button.
        P.IX = std::max<Integer>(0, Rnd(P.N - Wb) / 2) + Rnd(Wb) + 4;
        if (P.IX > W - D) P.IX = W - D - 2;
        P.IX += Spacing;
        break;
    case blGlyphBottom:
        P.M = 2, P.O = REAL(H - C - 2);
        P.IY = std::max<Integer>(0, Rnd(P.O - Hb) / 2) + Rnd(Hb + (Gdi ? 5 : 2));
        if (P.IY > H - C) P.IY = H - C - 2;
        break;
    case blGlyphRightAdjusted:
        P.L = 2, P.N = REAL(W - D - 4);
        P.IX = W - D - 2 + Spacing;
        break;
    case blGlyphTopAdjusted:
        P.M = REAL(Tp + C), P.O = REAL(H - C - 2);
        P.IY = std::max<Integer>(2, Tp);
        break;
    case blGlyphBottomAdjusted:
        P.M = 2, P.O = REAL(Gdi ? H - C - 4 : H - C - 2);
        // With H 60, C 16 and a 13 high text this gives 30 + 15 = 45. That is past 44, the last
        // place where the image fits, so it moves up to 42.
        P.IY = H / 2 + Rnd(Hb + 2);
        if (P.IY > H - C) P.IY = H - C - 2;
        break;
    }
    return P;
}
