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
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <memory>

using namespace AdvGlowButtonTypes;

namespace {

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

void Blend(TLookColors& Out, const TLookColors& A, const TLookColors& B, Integer Percent, bool Border) {
    Out.Color = BlendColor(A.Color, B.Color, Percent);
    Out.ColorTo = BlendColor(A.ColorTo, B.ColorTo, Percent);
    Out.Mirror = BlendColor(A.Mirror, B.Mirror, Percent);
    Out.MirrorTo = BlendColor(A.MirrorTo, B.MirrorTo, Percent);
    if (Border) Out.Border = BlendColor(A.Border, B.Border, Percent);
}

// "\n" typed as two characters, either case, is a line break.
AnsiString Breaks(const AnsiString& S, bool Override) {
    AnsiString Out;
    for (std::size_t I = 0; I < S.size(); ++I) {
        if (S[I] == '\\' && I + 1 < S.size() && (S[I + 1] == 'n' || S[I + 1] == 'N')) {
            Out += Override ? AnsiString(" ") : AnsiString("\n\r");
            ++I;
        } else {
            Out += S[I];
        }
    }
    return Out;
}

// An outline font the 2-D library finds by its name.
bool FontInstalled(const AnsiString& Name) {
    TGPFontFamily Family(AnsiToWide(Name));
    return Family.GetLastStatus() == TGPStatus::Ok;
}

} // namespace

void TAdvCustomGlowButton::WMEraseBkgnd(TMessage& M) {
    M.Result = 1;
}

void TAdvCustomGlowButton::PaintParentBackground(TCanvas* Canvas, HRGN Region) {
    TWinControl* P = GetParent();
    if (!P) return;
    HDC DC = Canvas->GetHandle();
    int Saved = SaveDC(DC);
    ExtSelectClipRgn(DC, Region, RGN_AND);
    OffsetWindowOrgEx(DC, GetLeft(), GetTop(), nullptr);
    P->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    P->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, Saved);
}

void TAdvCustomGlowButton::Paint() {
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

    bool Enabled = GetEnabled();
    if (Enabled && FState == TGlowFaceState::Disabled)
        FState = FDown && FGroupIndex != 0 ? TGlowFaceState::Checked : TGlowFaceState::Up;
    if (!Enabled) {
        FState = TGlowFaceState::Disabled;
        FMouseDownInControl = false;
    }
    if (FStyle == bsCheck && FDown) FState = TGlowFaceState::Pressed;

    const TGlowButtonAppearance& A = *FAppearance;
    bool Pressed = FState == TGlowFaceState::Pressed;
    bool IsChecked = FState == TGlowFaceState::Checked;
    TLookColors L;
    bool Lit = false;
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
        if (FPressed || FTransparent || IsChecked || (FStyle == bsCheck && Pressed)) {
            if (FStyle == bsCheck && Pressed)
                Blend(L, Down(A), Checked(A), FStepDown, false);
            else if (FPressed && !IsChecked)
                Blend(L, Down(A), Hot(A), FStepDown, true);
        } else {
            Blend(L, Hot(A), Normal(A), FStepHover, true);
        }
    }
    if (FPosition != bpStandalone && FMouseHeld) L.Border = A.GetBorderColor();
    if (ShowAsDisabled) L = Disabled(A);
    if (FFocused && (FFocusType == ftHot || FFocusType == ftHotBorder) && !FPressed) {
        L = Hot(A);
        Lit = true;
    }

    TCustomImageList* Images = nullptr;
    bool ImageEnabled = Enabled;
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
            if (!Images || FImageListType == ipActionList) {
                Images = ActionImages;
                ImageEnabled = Enabled;
            }
            ImageIndex = A->GetImageIndex();
        }
    }
    TGDIPPicture* Picture = FIPicture;
    if (!Enabled && !FIPictureDisabled->GetEmpty())
        Picture = FIPictureDisabled;
    else if (FHotPainting && !FIPictureHot->GetEmpty())
        Picture = FIPictureHot;

    TGlowDrawParams P{};
    P.Color = L.Color;
    P.ColorTo = L.ColorTo;
    P.ColorMirror = L.Mirror;
    P.ColorMirrorTo = L.MirrorTo;
    P.BorderColor = L.Border;
    P.Gradient = L.Gradient;
    P.GradientMirror = L.GradientMirror;
    P.Caption = FShowCaption ? GetCaption() : AnsiString();
    TFont Font;
    Font.Assign(GetFont());
    if (!GetParentFont() && FAppearance->GetSystemFont())
        Font.SetName(IsVistaOrLater() ? "Segoe UI" : "Tahoma");
    P.Font = &Font;
    P.Images = Images;
    P.ImageIndex = ImageIndex;
    P.ImageEnabled = ImageEnabled;
    P.Layout = FLayout;
    P.DropDownButton = FDropDownButton;
    P.Lit = Lit;
    P.Enabled = Enabled;
    P.FocusBorder = ShowFocusBorder();
    P.DropDownPosition = FDropDownPosition;
    P.Picture = Picture;
    P.ImageSize = TPoint{0, 0};
    P.AntiAlias = FAntiAlias;
    P.DropDownHotPart = (FMouseInControl || FMouseHeld) && FDropDownButton ? (FMouseOverDropDown ? 2 : 1) : 0;
    P.NoFace = FTransparent && !FHot && !(FFocused && (FFocusType == ftHot || FFocusType == ftHotBorder)) &&
               !Pressed;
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
        if (Images && ImageIndex >= 0) P.Picture = nullptr;
        if (FSizeState == bsGlyph) P.Caption = AnsiString();
    }

    TBitmap Tool;
    Tool.SetWidth(1);
    Tool.SetHeight(1);
    GetToolImage(&Tool);

    if (FSizing || (FSizeDirty && FAutoSize)) {
        TGlowDrawParams M = P;
        M.MeasureOnly = true;
        TPoint Size{0, 0};
        DrawButton(C, R, M, Size);
        if (FAutoSize) {
            Integer W = 3 * FSpacing + Size.x + 2 * FMarginHorz + 2;
            Integer H = 2 * FSpacing + Size.y + 2 * FMarginVert;
            if (FDropDownButton) (FDropDownPosition == dpBottom ? H : W) += 14;
            if (W != GetWidth()) SetWidth(W);
            if (H != GetHeight()) SetHeight(H);
            R = GetClientRect();
        }
        FSizeDirty = false;
    }
    TPoint Unused{0, 0};
    DrawButton(C, R, P, Unused);
    AfterDrawButton();
    if (FOnDrawButton) FOnDrawButton(this, C, R, Pressed ? gsDown : FHot ? gsHot : gsNormal);

    if (GetParent() && FRounded && (!FTransparent || FHot || Pressed || FHotPainting) &&
        FPosition != bpMiddle) {
        HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
        auto Corner = [&](int X, int Y) {
            HRGN Pixel = CreateRectRgn(X, Y, X + 1, Y + 1);
            CombineRgn(Rgn, Rgn, Pixel, RGN_OR);
            DeleteObject(Pixel);
        };
        if (FPosition != bpRight) Corner(0, 0), Corner(0, R.Bottom - 1);
        if (FPosition != bpLeft) Corner(R.Right - 1, 0), Corner(R.Right - 1, R.Bottom - 1);
        PaintParentBackground(C, Rgn);
        DeleteObject(Rgn);
    }
}

// ------------------------------------------------------------- DrawButton

void DrawButton(TCanvas* Canvas, const TRect& R, const TGlowDrawParams& P, TPoint& Measured) {
    Integer Radius = P.Rounded ? 3 : 0;
    TRect DD = P.DropDownPosition == dpRight ? TRect{R.Right - 14, R.Top, R.Right, R.Bottom}
                                             : TRect{R.Left, R.Bottom - 14, R.Right, R.Bottom};
    Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
    if (P.DropDownButton) {
        if (P.DropDownPosition == dpRight)
            W = DD.Left - R.Left;
        else
            H = DD.Top - R.Top;
    }
    TButtonLayout Layout = P.Notes && P.Notes->GetCount() > 0 ? blGlyphLeftAdjusted : P.Layout;
    TGPGraphics G(Canvas->GetHandle());

    bool DrawFace = !(P.NoFace && !P.DroppedDown);
    if (DrawFace && !P.MeasureOnly) {
        Integer Height = R.Bottom - R.Top, Half = Height / 2;
        bool Split = P.DropDownButton && P.Lit && P.DropDownSplit;
        if (!Split) {
            DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top + Half - 1, R.Right, R.Bottom}, P.ColorMirrorTo,
                         P.ColorMirror, P.GradientMirror, false);
            DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top, R.Right, R.Bottom - Half}, P.Color, P.ColorTo,
                         P.Gradient, true);
        } else {
            auto Dark = [](TColor C) { return DarkenColor(C, -10); };
            bool ArrowHot = P.DropDownHotPart == 2;
            TColor MC = ArrowHot ? P.Color : Dark(P.Color), MCT = ArrowHot ? P.ColorTo : Dark(P.ColorTo);
            TColor MM = ArrowHot ? P.ColorMirror : Dark(P.ColorMirror);
            TColor MMT = ArrowHot ? P.ColorMirrorTo : Dark(P.ColorMirrorTo);
            TColor AC = ArrowHot ? Dark(P.Color) : P.Color, ACT = ArrowHot ? Dark(P.ColorTo) : P.ColorTo;
            TColor AM = ArrowHot ? Dark(P.ColorMirror) : P.ColorMirror;
            TColor AMT = ArrowHot ? Dark(P.ColorMirrorTo) : P.ColorMirrorTo;
            if (P.DropDownPosition == dpRight) {
                DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top + Half - 1, R.Right - 12, R.Bottom}, MMT, MM,
                             P.GradientMirror, false);
                DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top, R.Right - 12, R.Bottom - Half}, MC, MCT,
                             P.Gradient, true);
                DrawHalfFace(Canvas, &G, TRect{R.Right - 12, R.Top + Half - 1, R.Right, R.Bottom}, AMT, AM,
                             P.GradientMirror, false);
                DrawHalfFace(Canvas, &G, TRect{R.Right - 12, R.Top, R.Right, R.Bottom - Half}, AC, ACT,
                             ggRadial, true);
            } else {
                Integer K = (Height - 12) / 2;
                DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top + K - 1, R.Right, R.Bottom - 12}, MMT, MM,
                             P.GradientMirror, false);
                DrawHalfFace(Canvas, &G, TRect{R.Left, R.Top, R.Right, R.Bottom - K - 12}, MC, MCT,
                             P.Gradient, true);
                DrawHalfFace(Canvas, &G, TRect{R.Left, R.Bottom - 12, R.Right, R.Bottom}, AC, ACT, ggRadial,
                             true);
            }
        }
    }
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    if (DrawFace && P.HasBorder && !P.MeasureOnly) {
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
    if (P.FocusBorder && !P.MeasureOnly) {
        DrawRoundRect(&G, 0xE4AD89, R.Left + 1, R.Top + 1, R.Right - 3, R.Bottom - 3, Radius);
        DrawDottedRoundRect(&G, clGray, R.Left + 2, R.Top + 2, R.Right - 5, R.Bottom - 5, Radius);
    }

    // Image size.
    Integer D = 0, C = 0;
    if (P.Picture && !P.Picture->GetEmpty()) {
        P.Picture->ReadImageSize();
        D = P.Picture->GetWidth();
        C = P.Picture->GetHeight();
        if (P.ImageSize.x > 0 && P.ImageSize.y > 0) D = P.ImageSize.x, C = P.ImageSize.y;
    } else if (P.Images && P.ImageIndex >= 0) {
        D = P.Images->GetWidth();
        C = P.Images->GetHeight();
    }
    AnsiString Caption = Breaks(P.Caption, P.ImageSize.x > 0);
    if (!Caption.empty()) {
        if (D > 0 && (Layout == blGlyphLeft || Layout == blGlyphRight || Layout == blGlyphLeftAdjusted ||
                      Layout == blGlyphRightAdjusted))
            D += P.Spacing;
        if (C > 0 && (Layout == blGlyphTop || Layout == blGlyphTopAdjusted)) C += P.Spacing;
    }
    Measured = TPoint{D, C};

    Integer IX = R.Left + std::max(0, (W - D) / 2), IY = R.Top + std::max(0, (H - C) / 2);
    Integer TextBottom = R.Top + H / 2;
    bool GdiText = P.AntiAlias == aaNone || !FontInstalled(P.Font->GetName());
    if (!Caption.empty() && GdiText) {
        // Plain GDI text: the canvas's font, wrapped or on one line.
        Canvas->GetFont()->Assign(P.Font);
        if (!P.Enabled) Canvas->GetFont()->SetColor(clGray);
        Canvas->GetBrush()->SetStyle(bsClear);
        UINT Flags = P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE;
        TRect Calc{0, 0, P.WordWrap ? 4096 : W, 0};
        DrawTextA(Canvas->GetHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &Calc,
                  Flags | DT_CALCRECT);
        Integer TW = Calc.Right - Calc.Left, TH = Calc.Bottom - Calc.Top;
        if (Layout == blGlyphTop || Layout == blGlyphBottom || Layout == blGlyphTopAdjusted ||
            Layout == blGlyphBottomAdjusted)
            Measured = TPoint{std::max(TW + P.Spacing, D + P.Spacing), TH + C + P.Spacing};
        else
            Measured = TPoint{TW + D + P.Spacing, std::max(TH + P.Spacing, C + P.Spacing)};
        if (P.MeasureOnly) return;
        TRect TR{R.Left, R.Top + (H - TH) / 2, R.Left + W, R.Top + (H - TH) / 2 + TH};
        UINT Align = DT_CENTER;
        if (Layout == blGlyphLeft || Layout == blGlyphLeftAdjusted) {
            TR.Left += D + 2;
            IX = std::max<Integer>(2, TR.Left + (TR.Right - TR.Left - TW) / 2 - D);
            if (Layout == blGlyphLeftAdjusted) Align = DT_LEFT, IX = 2;
        } else if (Layout == blGlyphRight || Layout == blGlyphRightAdjusted) {
            TR.Right -= D + 2;
            IX = W - D - 2 + P.Spacing;
            if (Layout == blGlyphRightAdjusted) Align = DT_RIGHT;
        } else if (Layout == blGlyphTop || Layout == blGlyphTopAdjusted) {
            IY = std::max<Integer>(2, (H - C - TH) / 2);
            TR.Top = IY + C, TR.Bottom = TR.Top + TH;
        } else {
            TR.Top = std::max<Integer>(2, (H - C - TH) / 2), TR.Bottom = TR.Top + TH;
            IY = std::min<Integer>(TR.Bottom + 2, H - C - 2);
        }
        TextBottom = TR.Bottom;
        DrawTextA(Canvas->GetHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &TR, Flags | Align);
    } else if (!Caption.empty()) {
        TGPFontFamily Family(AnsiToWide(P.Font->GetName()));
        std::unique_ptr<TGPFontFamily> Fallback;
        TGPFontFamily* F = &Family;
        if (Family.GetLastStatus() == TGPStatus::FontFamilyNotFound ||
            Family.GetLastStatus() == TGPStatus::FontStyleNotFound) {
            Fallback.reset(new TGPFontFamily(u"Arial"));
            F = Fallback.get();
        }
        Integer Style = 0;
        if (P.Font->GetStyle().Contains(fsBold)) Style |= FontStyleBold;
        if (P.Font->GetStyle().Contains(fsItalic)) Style |= FontStyleItalic;
        if (P.Font->GetStyle().Contains(fsUnderline)) Style |= FontStyleUnderline;
        TGPFont Font(F, REAL(P.Font->GetSize()), Style, UnitPoint);
        TGPStringFormat Format(P.WordWrap ? 0 : StringFormatFlagsNoWrap);
        Format.SetAlignment(Layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                            : Layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                             : StringAlignmentCenter);
        Format.SetLineAlignment(Layout == blGlyphTopAdjusted      ? StringAlignmentNear
                                : Layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                                  : StringAlignmentCenter);
        Format.SetHotkeyPrefix(HotkeyPrefixShow);
        Format.SetTrimming(P.Trimming);
        if (P.AntiAlias == aaClearType) G.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        if (P.AntiAlias == aaAntiAlias) G.SetTextRenderingHint(TextRenderingHintAntiAlias);
        REAL L = REAL(R.Left), M = REAL(R.Top), N = REAL(W), O = REAL(H);
        if (P.MeasureOnly) N = O = 4096;
        TGPRectF Box{};
        G.MeasureString(AnsiToWide(Caption), -1, &Font, MakeRect(L, M, N, O), &Format, Box);
        TGPRectF NotesBox{};
        if (P.Notes && P.Notes->GetCount() > 0) {
            TGPFontFamily NF(AnsiToWide(P.NotesFont->GetName()));
            TGPFont NotesFont(&NF, REAL(P.NotesFont->GetSize()));
            G.MeasureString(AnsiToWide(P.Notes->GetText()), -1, &NotesFont, MakeRect(L, M, N, O), &Format,
                            NotesBox);
        }
        TextBottom = static_cast<Integer>(Round(Box.Y + Box.Height));
        Integer Wb = static_cast<Integer>(Round(Box.Width)), Hb = static_cast<Integer>(Round(Box.Height));
        if (Layout == blGlyphTop || Layout == blGlyphBottom || Layout == blGlyphTopAdjusted ||
            Layout == blGlyphBottomAdjusted)
            Measured = TPoint{std::max(Wb + P.Spacing, D + P.Spacing), Hb + C + P.Spacing};
        else
            Measured = TPoint{
                std::max(static_cast<Integer>(Round(NotesBox.Width)), Wb) + D + P.Spacing,
                std::max(Hb + P.Spacing + static_cast<Integer>(Round(NotesBox.Height)), C + P.Spacing)};
        if (P.MeasureOnly) return;
        switch (Layout) {
        case blGlyphLeft:
        case blGlyphLeftAdjusted:
            L = REAL(R.Left + D + 2), N = REAL(W - D - 2);
            IX = std::max<Integer>(2, static_cast<Integer>(Round(Box.X - D / 2)));
            break;
        case blGlyphRight:
        case blGlyphRightAdjusted:
            L = 2, N = REAL(W - D - 4);
            IX = W - D - 2 + P.Spacing;
            break;
        case blGlyphTop:
        case blGlyphTopAdjusted:
            M = REAL(R.Top + C), O = REAL(H - C - 2);
            IY = std::max<Integer>(2, R.Top);
            break;
        case blGlyphBottom:
        case blGlyphBottomAdjusted:
            M = 2, O = REAL(H - C - 2);
            IY = std::min<Integer>(H / 2 + static_cast<Integer>(Round(Hb + 2)), H - C - 2);
            break;
        }
        TGPSolidBrush Brush(ColorToARGB(P.Enabled ? P.Font->GetColor() : clGray));
        TGPRectF TR = MakeRect(L - 1, M, N, O);
        if (P.Notes && P.Notes->GetCount() > 0) {
            Format.SetLineAlignment(StringAlignmentNear);
            TR.Y += (O - Hb - static_cast<Integer>(Round(NotesBox.Height))) / 2;
        }
        G.DrawString(Caption, -1, &Font, TR, &Format, &Brush);
        if (P.Notes && P.Notes->GetCount() > 0) {
            TR.Y += Hb;
            TGPFontFamily NF(AnsiToWide(P.NotesFont->GetName()));
            TGPFont NotesFont(&NF, REAL(P.NotesFont->GetSize()));
            TGPSolidBrush NotesBrush(ColorToARGB(P.NotesFont->GetColor()));
            G.DrawString(AnsiString(P.Notes->GetText()), -1, &NotesFont, TR, &Format, &NotesBrush);
        }
    } else if (P.MeasureOnly) {
        return;
    }

    if (P.DropDownButton) (P.DropDownPosition == dpRight ? W : H) -= 8;
    if (Caption.empty()) IX = R.Left + std::max(0, (W - D) / 2), IY = R.Top + std::max(0, (H - C) / 2);
    if (P.Picture && !P.Picture->GetEmpty()) {
        if (P.ImageSize.x > 0 && P.ImageSize.y > 0)
            DrawPictureStretched(&G, Canvas, TRect{IX, IY, IX + P.ImageSize.x, IY + P.ImageSize.y},
                                 P.Picture);
        else
            DrawPicture(&G, TPoint{IX, IY}, P.Picture);
    } else if (P.Images && P.ImageIndex != -1) {
        P.Images->Draw(Canvas, IX, IY, P.ImageIndex, P.ImageEnabled);
    }

    if (P.DropDownButton) {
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
        Integer AX = DD.Left + (DD.Right - DD.Left - 5) / 2;
        Integer AY = P.DropDownPosition == dpBottom || Caption.empty()
                         ? DD.Top + 1 + (DD.Bottom - DD.Top - 3) / 2
                         : TextBottom - 8;
        DrawArrow(Canvas, TPoint{AX, AY}, P.Enabled ? clBlack : clGray, clWhite, P.DownArrow);
    }
}
