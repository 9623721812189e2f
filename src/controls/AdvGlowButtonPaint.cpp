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

// "\n" typed as two characters, either case, is a line break (a space when
// the image is drawn at a forced size, where there is room for one line).
template <class S> S Breaks(const S& Text, bool Override) {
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
    Canvas->GetFont()->Assign(Font);
    TEXTMETRICA TM{};
    if (!GetTextMetricsA(Canvas->GetHandle(), &TM)) return false;
    if (!(TM.tmPitchAndFamily & TMPF_VECTOR) || (TM.tmPitchAndFamily & TMPF_DEVICE)) return false;
    if (!Screen) return false;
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
        if (P.Images && P.ImageIndex >= 0) P.Picture = nullptr;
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
        Integer W = 3 * FSpacing + Size.x + 2 * FMarginHorz + 2;
        Integer H = 2 * FSpacing + Size.y + 2 * FMarginVert;
        if (FDropDownButton) (FDropDownPosition == dpBottom ? H : W) += 14;
        if (FOnSetButtonSize) FOnSetButtonSize(this, W, H);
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
        if (FPosition != bpRight) Corner(0, 0), Corner(0, R.Bottom - 1);
        if (FPosition != bpLeft) Corner(R.Right - 1, 0), Corner(R.Right - 1, R.Bottom - 1);
        PaintParentBackground(C, Rgn);
        DeleteObject(Rgn);
    }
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
    UpdateFaceState();
    TFont Font;
    TBitmap Tool;
    const TGlowDrawParams P = DrawParams(Font, Tool);
    if (FSizing || (FSizeDirty && FAutoSize)) FitToContent(C, R, P);
    TPoint Unused{0, 0};
    DrawButton(C, R, P, Unused);
    AfterDrawButton();
    const bool Pressed = FState == TGlowFaceState::Pressed;
    if (FOnDrawButton) FOnDrawButton(this, C, R, Pressed ? gsDown : FHot ? gsHot : gsNormal);
    ShowParentAtCorners(C, R);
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

    // Image size: a tool bitmap of at least 2 x 2, else the picture, else the
    // image-list image; an override replaces a bitmap's or picture's size.
    bool Override = P.ImageSize.x > 0 && P.ImageSize.y > 0;
    bool UseTool = P.ToolImage && !P.ToolImage->GetEmpty() && P.ToolImage->GetWidth() >= 2 &&
                   P.ToolImage->GetHeight() >= 2;
    bool UsePicture = !UseTool && P.Picture && !P.Picture->GetEmpty();
    Integer D = 0, C = 0;
    if (UseTool) {
        D = P.ToolImage->GetWidth();
        C = P.ToolImage->GetHeight();
    } else if (UsePicture) {
        P.Picture->ReadImageSize();
        D = P.Picture->GetWidth();
        C = P.Picture->GetHeight();
    } else if (P.Images && P.ImageIndex >= 0) {
        D = P.Images->GetWidth();
        C = P.Images->GetHeight();
    }
    if (Override && (UseTool || UsePicture)) D = P.ImageSize.x, C = P.ImageSize.y;

    // The 8-bit caption, else the wide one.
    bool UseWide = P.Caption.empty();
    AnsiString Caption = Breaks(P.Caption, Override);
    WideString WideCaption = UseWide ? Breaks(P.WideCaption, Override) : WideString();
    bool HasCaption = UseWide ? !WideCaption.empty() : !Caption.empty();
    bool HasNotes = P.Notes && P.Notes->GetCount() > 0;
    if (HasCaption) {
        if (D > 0 && (Layout == blGlyphLeft || Layout == blGlyphRight || Layout == blGlyphLeftAdjusted ||
                      Layout == blGlyphRightAdjusted))
            D += P.Spacing;
        if (C > 0 && (Layout == blGlyphTop || Layout == blGlyphTopAdjusted)) C += P.Spacing;
    }
    Measured = TPoint{D, C};

    Integer IX = R.Left + std::max(0, (W - D) / 2), IY = R.Top + std::max(0, (H - C) / 2);
    Integer TextBottom = R.Top + H / 2;
    if (HasCaption) {
        const bool Vertical = Layout == blGlyphTop || Layout == blGlyphBottom ||
                              Layout == blGlyphTopAdjusted || Layout == blGlyphBottomAdjusted;
        const bool Gdi = P.AntiAlias == aaNone || !InstalledOutlineFont(Canvas, P.Font);
        HDC DC = Canvas->GetHandle();
        auto DrawText8or16 = [&](TRect& Rect, UINT Flags) {
            if (UseWide)
                DrawTextW(DC, WideCaption.c_str(), static_cast<int>(WideCaption.size()), &Rect, Flags);
            else
                DrawTextA(DC, Caption.c_str(), static_cast<int>(Caption.size()), &Rect, Flags);
        };
        AnsiString NotesText = HasNotes ? AnsiString(P.Notes->GetText()) : AnsiString();

        // Measure: the caption's box and the notes' size.
        TGPRectF Box{};
        REAL NotesW = 0, NotesH = 0;
        std::unique_ptr<TGPFontFamily> Family, NotesFamily;
        std::unique_ptr<TGPFont> Font, NotesFont;
        std::unique_ptr<TGPStringFormat> Format;
        REAL L = REAL(R.Left), M = REAL(R.Top), N = REAL(W), O = REAL(H);
        if (P.MeasureOnly) N = O = 4096;
        if (Gdi) {
            Canvas->GetFont()->Assign(P.Font);
            TRect Calc{0, 0, 4096, 0};
            DrawText8or16(Calc, (P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_CALCRECT);
            Integer TW = Calc.Right - Calc.Left, TH = Calc.Bottom - Calc.Top;
            Box = MakeRect(REAL(Layout == blGlyphLeft ? (W - TW - D) / 2 : R.Left), M, REAL(TW), REAL(TH));
            if (HasNotes) {
                Canvas->GetFont()->Assign(P.NotesFont);
                TRect NotesCalc{0, 0, 4096, 0};
                DrawTextA(DC, NotesText.c_str(), static_cast<int>(NotesText.size()), &NotesCalc,
                          DT_CALCRECT | DT_WORDBREAK);
                NotesW = REAL(NotesCalc.Right - NotesCalc.Left),
                NotesH = REAL(NotesCalc.Bottom - NotesCalc.Top);
                Canvas->GetFont()->Assign(P.Font);
            }
            TextBottom = (H + TH) / 2;
        } else {
            Family = std::make_unique<TGPFontFamily>(AnsiToWide(P.Font->GetName()));
            if (Family->GetLastStatus() == TGPStatus::FontFamilyNotFound ||
                Family->GetLastStatus() == TGPStatus::FontStyleNotFound)
                Family = std::make_unique<TGPFontFamily>(u"Arial");
            Font = std::make_unique<TGPFont>(Family.get(), REAL(P.Font->GetSize()), GdipStyle(P.Font),
                                             UnitPoint);
            Format = std::make_unique<TGPStringFormat>(P.WordWrap ? 0 : StringFormatFlagsNoWrap);
            Format->SetAlignment(Layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                                 : Layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                                  : StringAlignmentCenter);
            Format->SetLineAlignment(Layout == blGlyphTopAdjusted      ? StringAlignmentNear
                                     : Layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                                       : StringAlignmentCenter);
            Format->SetHotkeyPrefix(HotkeyPrefixShow);
            Format->SetTrimming(P.Trimming);
            if (P.AntiAlias == aaClearType) G.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
            if (P.AntiAlias == aaAntiAlias) G.SetTextRenderingHint(TextRenderingHintAntiAlias);
            G.MeasureString(UseWide ? WideCaption : AnsiToWide(Caption), -1, Font.get(), MakeRect(L, M, N, O),
                            Format.get(), Box);
            if (HasNotes) {
                NotesFamily = std::make_unique<TGPFontFamily>(AnsiToWide(P.NotesFont->GetName()));
                if (NotesFamily->GetLastStatus() == TGPStatus::FontFamilyNotFound ||
                    NotesFamily->GetLastStatus() == TGPStatus::FontStyleNotFound)
                    NotesFamily = std::make_unique<TGPFontFamily>(u"Arial");
                NotesFont = std::make_unique<TGPFont>(NotesFamily.get(), REAL(P.NotesFont->GetSize()),
                                                      GdipStyle(P.NotesFont), UnitPoint);
                TGPRectF NotesBox{};
                G.MeasureString(AnsiToWide(NotesText), -1, NotesFont.get(), MakeRect(L, M, N, O),
                                Format.get(), NotesBox);
                NotesW = NotesBox.Width, NotesH = NotesBox.Height;
            }
            TextBottom = Rnd(Box.Y + Box.Height);
        }
        const Integer Wb = Rnd(Box.Width), Hb = Rnd(Box.Height);
        if (Vertical)
            Measured = TPoint{std::max(Wb + P.Spacing, D + P.Spacing), Hb + C + P.Spacing};
        else
            Measured = TPoint{std::max(Rnd(NotesW), Wb) + D + P.Spacing,
                              std::max(Hb + P.Spacing + Rnd(NotesH), C + P.Spacing)};
        if (P.MeasureOnly) return;

        TGlowCaptionPlace Place = PlaceGlowCaption(Layout, R, W, H, D, C, Box, P.Spacing, Gdi);
        IX = Place.IX, IY = Place.IY;
        L = Place.L, M = Place.M, N = Place.N, O = Place.O;
        if (Gdi) {
            Canvas->GetBrush()->SetStyle(bsClear);
            Canvas->GetFont()->Assign(P.Font);
            if (!P.Enabled) Canvas->GetFont()->SetColor(clGray);
            TRect TR{Rnd(L), Rnd(M), Rnd(L) + Rnd(N), Rnd(M) + Rnd(O)};
            UINT Flags = P.WordWrap ? DT_WORDBREAK : DT_SINGLELINE;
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
                if (HasNotes)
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
            if (P.WordWrap) {
                TRect Calc = TR;
                DrawText8or16(Calc, Flags | DT_CALCRECT);
                TextHeight = Calc.Bottom - Calc.Top;
                if (Layout == blGlyphTop)
                    TR.Top = IY + C;
                else if (Layout == blGlyphBottomAdjusted)
                    TR.Top = TR.Bottom - TextHeight;
                else if (Layout != blGlyphTopAdjusted && !(Layout == blGlyphLeftAdjusted && HasNotes))
                    TR.Top = (TR.Bottom - TR.Top - TextHeight) / 2;
            }
            DrawText8or16(TR, Flags);
            if (HasNotes) {
                Canvas->GetFont()->Assign(P.NotesFont);
                TRect NR = TR;
                NR.Top += TextHeight;
                DrawTextA(DC, NotesText.c_str(), static_cast<int>(NotesText.size()), &NR,
                          Flags & ~DT_VCENTER);
            }
        } else {
            TGPSolidBrush Brush(ColorToARGB(P.Enabled ? P.Font->GetColor() : clGray));
            TGPRectF TR = MakeRect(L - 1, M, N, O);
            if (HasNotes) {
                Format->SetLineAlignment(StringAlignmentNear);
                TR.Y += (O - REAL(Hb) - REAL(Rnd(NotesH))) / 2;
            }
            if (UseWide)
                G.DrawString(WideCaption, -1, Font.get(), TR, Format.get(), &Brush);
            else
                G.DrawString(Caption, -1, Font.get(), TR, Format.get(), &Brush);
            if (HasNotes) {
                TR.Y += REAL(Hb);
                TGPSolidBrush NotesBrush(ColorToARGB(P.NotesFont->GetColor()));
                G.DrawString(NotesText, -1, NotesFont.get(), TR, Format.get(), &NotesBrush);
            }
        }
    } else if (P.MeasureOnly) {
        return;
    }

    if (P.DropDownButton) (P.DropDownPosition == dpRight ? W : H) -= 8;
    if (!HasCaption) IX = R.Left + std::max(0, (W - D) / 2), IY = R.Top + std::max(0, (H - C) / 2);
    if (UseTool) {
        if (Override) {
            P.ToolImage->SetTransparent(true);
            Canvas->StretchDraw(TRect{IX, IY, IX + P.ImageSize.x, IY + P.ImageSize.y}, P.ToolImage);
        } else {
            Canvas->Draw(IX, IY, P.ToolImage);
        }
    } else if (UsePicture) {
        if (Override)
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
        Integer AY = P.DropDownPosition == dpBottom || !HasCaption ? DD.Top + 1 + (DD.Bottom - DD.Top - 3) / 2
                                                                   : TextBottom - 8;
        DrawArrow(Canvas, TPoint{AX, AY}, P.Enabled ? clBlack : clGray, clWhite, P.DownArrow);
    }
}

TGlowCaptionPlace PlaceGlowCaption(TButtonLayout Layout, const TRect& R, Integer W, Integer H, Integer D,
                                   Integer C, const TGPRectF& Box, Integer Spacing, bool Gdi) {
    const Integer Lf = R.Left, Tp = R.Top;
    const REAL Wb = Box.Width, Hb = Box.Height;
    TGlowCaptionPlace P{
        REAL(Lf), REAL(Tp), REAL(W), REAL(H), Lf + std::max(0, (W - D) / 2), Tp + std::max(0, (H - C) / 2)};
    switch (Layout) {
    case blGlyphLeft:
    case blGlyphLeftAdjusted:
        P.L = REAL(Lf + D + 2), P.N = REAL(W - D - 2);
        P.IX = std::max<Integer>(2, Layout == blGlyphLeft && Gdi ? Rnd(Box.X) : Rnd(Box.X - REAL(D / 2)));
        break;
    case blGlyphTop:
        P.M = REAL(Tp + C), P.O = REAL(H - C - 2);
        P.IY = std::max<Integer>(2, Tp + std::max<Integer>(0, Rnd(P.O - Hb) / 2) - (Gdi ? 4 : 0));
        break;
    case blGlyphRight:
        P.L = 2, P.N = REAL(W - D - 4);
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
        P.IY = H / 2 + Rnd(Hb + 2);
        if (P.IY > H - C) P.IY = H - C - 2;
        break;
    }
    return P;
}
