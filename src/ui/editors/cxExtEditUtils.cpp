/*
 * Collects the helpers that editors share for measuring, converting and drawing: rectangle
 * arithmetic, variant and text tests, colour parsing, frames, colour boxes, slider thumbs, text
 * flags and focus rectangles. The functions keep no state between calls and work on the canvas,
 * style or view info passed in. Most drawing helpers leave the pen and brush colours as last set,
 * so callers set their own before drawing on; DrawParentBackground and DrawClippedImage put back
 * the device or clip state they change. Both thumb routines work in axis-neutral coordinates,
 * which TThumbFrame maps to the canvas, so one set of points serves horizontal and vertical bars.
 */
#include "ui/editors/cxExtEditUtils.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxContainerStyle.h"

#include <climits>
#include <cmath>
#include <vector>

// An inverted rectangle counts as empty: Left 10 and Right 4 give 0, not -6, so callers can test
// for 0 alone.
int RectWidth(const TRect& R) {
    return R.Right > R.Left ? R.Right - R.Left : 0;
}

int RectHeight(const TRect& R) {
    return R.Bottom > R.Top ? R.Bottom - R.Top : 0;
}

// Each amount is added to its own side, so shrinking takes positive values on the left and top and
// negative ones on the right and bottom: (0, 0, 10, 10) with 1, 1, -1, -1 becomes (1, 1, 9, 9).
// The result is not checked for crossing sides.
void AdjustRectSides(TRect& R, int ALeft, int ATop, int ARight, int ABottom) {
    R.Left += ALeft;
    R.Top += ATop;
    R.Right += ARight;
    R.Bottom += ABottom;
}

// Under the default floating-point rounding mode a half goes to the even neighbour: 2.5 gives 2
// and 3.5 gives 4. Values outside the int range are pinned to its ends, because casting them would
// be undefined.
int RoundHalfToEven(double V) {
    // NaN has to be caught first: both range comparisons below are false for it, and it would
    // reach the cast.
    if (std::isnan(V)) return 0;
    const double R = std::nearbyint(V);
    if (R >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (R <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(R);
}

// True for Null and for an unassigned variant. An empty string is a value and gives false.
bool IsNullOrEmptyValue(const Variant& V) {
    return VarIsNull(V) || VarIsEmpty(V);
}

// Goes by the stored type alone, so a string of digits, a Boolean or a float holding a whole
// number gives false.
bool IsIntegerVariant(const Variant& V) {
    switch (VarType(V)) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// Blank text is rejected after trimming, and so is a number outside the Integer range. The parsed
// value is dropped; only the verdict counts.
bool IsIntegerText(const AnsiString& S) {
    const AnsiString T = Trim(S);
    Integer V;
    return !T.empty() && TryStrToInt(T, V);
}

// AStop decides what a foreign character does: for "12px34" it ends the scan and gives 12,
// otherwise it is skipped and the result is 1234. The characters kept must form a number in the
// Integer range, since StrToInt raises on anything else.
int DigitsToInt(const AnsiString& S, bool AStop) {
    AnsiString Digits;
    for (char C : S) {
        if (C == '-' || (C >= '0' && C <= '9'))
            Digits += C;
        else if (AStop)
            break;
    }
    // Text without a digit or minus gives 0 and doesn't raise.
    if (Digits.empty()) Digits = "0";
    return StrToInt(Digits);
}

// Colour names are tried first, then plain numbers such as "255". Callers should test ASuccess and
// not compare the result with clNone, which is itself a colour value.
TColor ColorFromIdent(const AnsiString& S, bool& ASuccess) {
    Integer C;
    if (IdentToColor(S, C)) {
        ASuccess = true;
        return static_cast<TColor>(C);
    }
    ASuccess = IsIntegerText(S);
    return ASuccess ? static_cast<TColor>(DigitsToInt(S)) : clNone;
}

// R.Right and R.Bottom are drawn pixels here, not the first ones outside. LineTo leaves out its
// end point, hence the added 1s. With R (0, 0, 9, 9) the first colour covers the left column and
// top row from 0 to 9, the second covers rows 1 to 8 on the right and columns 1 to 9 at the
// bottom, and AInner becomes (1, 1, 8, 8).
void DrawEdgeFrame(TcxCanvas* ACanvas, const TRect& R, TColor ATopLeft, TColor ABottomRight, TRect& AInner) {
    ACanvas->GetPen()->SetColor(ATopLeft);
    ACanvas->MoveTo(R.Left, R.Top);
    ACanvas->LineTo(R.Left, R.Bottom + 1);
    ACanvas->MoveTo(R.Left, R.Top);
    ACanvas->LineTo(R.Right + 1, R.Top);
    ACanvas->GetPen()->SetColor(ABottomRight);
    ACanvas->MoveTo(R.Right, R.Top + 1);
    ACanvas->LineTo(R.Right, R.Bottom);
    ACanvas->MoveTo(R.Left + 1, R.Bottom);
    ACanvas->LineTo(R.Right + 1, R.Bottom);
    AInner = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

// Draws from the outside in: a one-pixel ring in the background colour, a one-pixel frame, then
// the inside as AKind asks. Kind 0 shows background only, 1, 3 and 4 a solid colour, 2 a cross
// hatch; any other kind leaves the inside untouched.
void DrawColorBox(TcxCanvas* ACanvas, const TRect& R, TColor AFrameColor, TColor AColor, TColor ABkColor,
                  int AKind) {
    if (RectWidth(R) == 0 || RectHeight(R) == 0) return;
    TBrush* Brush = ACanvas->GetBrush();
    Brush->SetStyle(bsSolid);
    TRect Inner = R;
    ACanvas->FrameRect(Inner, ABkColor);
    InflateRect(&Inner, -1, -1);
    ACanvas->FrameRect(Inner, AFrameColor);
    InflateRect(&Inner, -1, -1);
    switch (AKind) {
    case 0:
        ACanvas->FillRect(Inner, ABkColor);
        break;
    case 1:
    case 3:
    case 4:
        ACanvas->FillRect(Inner, AColor);
        break;
    case 2: {
        ACanvas->FillRect(Inner, ABkColor);
        // The hatched rectangle is one pixel larger than the inside, so its outline, in the
        // background colour, falls on the frame. For R (0, 0, 20, 20) the inside is (2, 2, 18, 18)
        // and the hatch (1, 1, 19, 19).
        TRect Hatch = Inner;
        InflateRect(&Hatch, 1, 1);
        ACanvas->GetPen()->SetColor(ABkColor);
        Brush->SetStyle(bsDiagCross);
        Brush->SetColor(AColor);
        ACanvas->GetCanvas()->Rectangle(Hatch);
        // Redraws the frame that the rectangle's outline has just covered.
        ACanvas->GetPen()->SetColor(AFrameColor);
        ACanvas->Polyline({{Hatch.Left, Hatch.Top},
                           {Hatch.Right - 1, Hatch.Top},
                           {Hatch.Right - 1, Hatch.Bottom - 1},
                           {Hatch.Left, Hatch.Bottom - 1},
                           {Hatch.Left, Hatch.Top}});
        break;
    }
    default:
        break;
    }
    // Puts the solid style back after the hatch, so that later fills on this canvas aren't
    // hatched.
    Brush->SetStyle(bsSolid);
}

namespace {

// A thumb is drawn in (along, across) coordinates: along the bar's axis and
// across it; a vertical bar swaps them.
struct TThumbFrame {
    TcxCanvas* Canvas;
    bool Vertical;
    // For a vertical bar At(3, 7) is the point X 7, Y 3; for a horizontal one it is X 3, Y 7.
    TPoint At(int A, int C) const { return Vertical ? Point(C, A) : Point(A, C); }
    void Line(TColor Color, std::initializer_list<std::pair<int, int>> Points) const {
        std::vector<TPoint> P;
        for (auto [A, C] : Points)
            P.push_back(At(A, C));
        Canvas->GetPen()->SetColor(Color);
        Canvas->Polyline(P);
    }
    // Pen and brush get the same colour, so the polygon's edge pixels belong to the filled shape.
    void Fill(TColor Color, std::initializer_list<std::pair<int, int>> Points) const {
        std::vector<TPoint> P;
        for (auto [A, C] : Points)
            P.push_back(At(A, C));
        Canvas->GetPen()->SetColor(Color);
        Canvas->GetBrush()->SetColor(Color);
        Canvas->Polygon(P);
    }
    // The inside only: no outline drawn.
    void FillInside(TColor Color, std::initializer_list<std::pair<int, int>> Points) const {
        // The clear pen suppresses the outline that Fill would draw. The style is then set to
        // solid, not to what it was before, and the line drawing that follows relies on that.
        Canvas->GetPen()->SetStyle(psClear);
        Fill(Color, Points);
        Canvas->GetPen()->SetStyle(psSolid);
    }
};

struct TThumbColors {
    TColor Light;
    // Only the default branch of ThumbColors gives an inner edge; the flat and ultra-flat looks
    // return clNone here.
    TColor Inner; // clNone: no inner edge
    TColor Dark;
};

TThumbColors ThumbColors(TcxLookAndFeelKind AKind) {
    switch (AKind) {
    case lfFlat:
        return {clBtnHighlight, clNone, clBtnShadow};
    case lfUltraFlat:
        return {clWindowText, clNone, clWindowText};
    default:
        return {clBtnHighlight, clBtnShadow, cl3DDkShadow};
    }
}

} // namespace

// Draws a five-sided thumb whose tip points down on a horizontal bar and right on a vertical one.
// With R (0, 0, 10, 20), horizontal, and AThumbWidth 10, b is 5: the sides run down to 15 and meet
// at the tip (5, 20). The tip is centred only when AThumbWidth matches the extent of R along the
// bar.
void DrawBottomRightThumb(TcxCanvas* ACanvas, const TRect& R, TcxTrackBarOrientation AOrientation, int AThumbWidth,
                          TcxLookAndFeelKind AKind, TColor AColor) {
    const bool V = AOrientation == tboVertical;
    const TThumbFrame F{ACanvas, V};
    // Along: L..R (horizontal) or T..B; across: T..B or L..R, the point at its end.
    const int L = V ? R.Top : R.Left, Rt = V ? R.Bottom : R.Right;
    const int T = V ? R.Left : R.Top, B = V ? R.Right : R.Bottom;
    const int b = AThumbWidth / 2;
    auto Outline = [&](TColor Light, TColor Inner, TColor Dark) {
        F.Line(Light, {{Rt, T}, {L, T}, {L, B - b}, {L + b, B}});
        if (Inner != clNone) F.Line(Inner, {{Rt - 1, T + 1}, {Rt - 1, B - b}, {L + b, B - 1}});
        F.Line(Dark, {{Rt, T}, {Rt, B - b}, {L + b, B}});
    };
    Outline(clWindow, clBtnShadow, clWindowText);
    // The pixels just inside the slanted edges lie on the inner polygon's
    // edge and stay out of its fill: the pentagon's inside is filled first
    // (no outline of its own), so that no track shows through the thumb.
    F.FillInside(AColor, {{Rt, T}, {L, T}, {L, B - b}, {L + b, B}, {Rt, B - b}});
    F.Fill(AColor, {{Rt - 1, T + 1}, {L + 1, T + 1}, {L + 1, B - b}, {L + b - 1, B - 1}, {L + b, B - 1},
                    {Rt - 1, B - b}});
    // The look-and-feel's outline goes on last, since the fills before it can reach the edge
    // pixels.
    const TThumbColors C = ThumbColors(AKind);
    Outline(C.Light, C.Inner, C.Dark);
}

// The mirror image: the tip lies at the low end across the bar, pointing up or left. With R (0, 0,
// 10, 20), horizontal, and AThumbWidth 10, the tip is (5, 0), the shoulders are at 5 and the flat
// side is at 20.
void DrawTopLeftThumb(TcxCanvas* ACanvas, const TRect& R, TcxTrackBarOrientation AOrientation, int AThumbWidth,
                      TcxLookAndFeelKind AKind, TColor AColor) {
    const bool V = AOrientation == tboVertical;
    const TThumbFrame F{ACanvas, V};
    const int L = V ? R.Top : R.Left, Rt = V ? R.Bottom : R.Right;
    const int T = V ? R.Left : R.Top, B = V ? R.Right : R.Bottom;
    const int b = AThumbWidth / 2;
    // As the thumb pointing down: the pentagon's inside first.
    F.FillInside(AColor, {{Rt, B}, {L, B}, {L, T + b}, {L + b, T}, {Rt, T + b}});
    F.Fill(AColor, {{Rt - 1, B - 2}, {L + 1, B - 2}, {L + 1, T + b}, {L + b - 1, T + 2}, {L + b, T + 2},
                    {Rt - 1, T + b}});
    const TThumbColors C = ThumbColors(AKind);
    // The light still comes from the top left, so the flat side, which is light on the other
    // thumb, is dark here.
    F.Line(C.Light, {{L, B}, {L, T + b}, {L + b, T}});
    if (C.Inner != clNone) F.Line(C.Inner, {{L + 1, B - 1}, {Rt - 1, B - 1}, {Rt - 1, T + b}});
    F.Line(C.Dark, {{L, B}, {Rt, B}, {Rt, T + b}, {L + b, T}});
}

// Answers whether the font is TrueType, not whether it was turned: angle 0 gives true without
// making a new font. Other fonts keep their upright form. AFont itself stays unchanged, because
// the canvas font is a copy.
bool SetCanvasFontAngle(TCanvas* ACanvas, TFont* AFont, int AAngle) {
    ACanvas->GetFont()->Assign(AFont);
    TEXTMETRICA TM{};
    GetTextMetricsA(ACanvas->GetHandle(), &TM);
    const bool TrueType = (TM.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
    // Brings any angle into 0 to 359. C++ keeps the sign in a remainder, hence the added 360: -90
    // becomes 270, and 450 becomes 90.
    const int Angle = (AAngle % 360 + 360) % 360;
    if (TrueType && Angle != 0) {
        LOGFONTA LF{};
        GetObject(ACanvas->GetFont()->GetHandle(), sizeof(LF), &LF);
        // The font structure counts in tenths of a degree, so 90 is stored as 900. Both fields get
        // the same angle, as GDI's compatible graphics mode expects.
        LF.lfEscapement = Angle * 10;
        LF.lfOrientation = Angle * 10;
        ACanvas->GetFont()->SetHandle(CreateFontIndirect(&LF));
    }
    return TrueType;
}

// Lets the parent paint its background and non-windowed children into the control's DC, which
// gives the look of transparency. Without a parent, or with AFlag false, nothing is drawn.
void DrawParentBackground(TWinControl* AControl, HDC DC, bool AFlag) {
    if (!AControl || !AControl->GetParent() || !AFlag) return;
    TWinControl* Parent = AControl->GetParent();
    const int Saved = SaveDC(DC);
    const TPoint Origin = Parent->ScreenToClient(AControl->ClientToScreen(Point(0, 0)));
    // Shifts the origin so that the parent draws in its own coordinates: for a control at (30, 40)
    // in the parent, the parent's point (30, 40) lands on the DC's (0, 0). RestoreDC undoes the
    // shift.
    OffsetWindowOrgEx(DC, Origin.X, Origin.Y, nullptr);
    Parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    // The parent's graphic (non-windowed) children, as its own paint draws them.
    struct TAccess : TWinControl {
        using TWinControl::PaintControls;
    };
    void (TWinControl::*Paint)(HDC, TControl*) = &TAccess::PaintControls;
    (Parent->*Paint)(DC, nullptr);
    RestoreDC(DC, Saved);
}

// Adds bits to ABaseFlags and never clears one. ASystemFlags selects the Windows DrawText flags;
// otherwise a separate set of bits is used, and the two can't be mixed. From base 0,
// right-aligned, vertically centred and word-broken text without prefixes gives 0x816 in the first
// set and 0x422 in the second.
UINT PrepareTextFlags(UINT ABaseFlags, TAlignment AHorz, TcxEditVertAlignment AVert, bool AEndEllipsis,
                      bool AWordBreak, int ATabCount, bool ASystemFlags, bool AShowPrefix) {
    UINT F = ABaseFlags;
    if (ASystemFlags) {
        F |= AHorz == taRightJustify ? DT_RIGHT : AHorz == taCenter ? DT_CENTER : 0;
        // DrawText honours bottom and centre alignment only for single-line text, so DT_SINGLELINE
        // has to come in with ABaseFlags.
        F |= AVert == taBottomJustify ? DT_BOTTOM : AVert == taVCenter ? DT_VCENTER : 0;
        if (AEndEllipsis) F |= DT_END_ELLIPSIS;
        if (AWordBreak) F |= DT_WORDBREAK;
        if (!AShowPrefix) F |= DT_NOPREFIX;
        if (ATabCount > 0) F |= DT_EXPANDTABS | DT_TABSTOP;
    } else {
        // Left and top have bits of their own in this set, while DT_LEFT and DT_TOP are zero. The
        // prefix bit is reversed as well: it is set when prefixes are shown.
        F |= AHorz == taRightJustify ? 2 : AHorz == taCenter ? 4 : 1;
        F |= AVert == taBottomJustify ? 16 : AVert == taVCenter ? 32 : 8;
        if (AEndEllipsis) F |= 0x800;
        if (AWordBreak) F |= 0x400;
        if (AShowPrefix) F |= 0x200;
        if (ATabCount > 0) F |= 0x100;
    }
    return F;
}

// An all-zero rectangle means that no focus frame is due: the editor is unfocused, in-place or
// without text. Otherwise the text rectangle grows by one pixel on each side, (5, 5, 50, 18) to
// (4, 4, 51, 19).
TRect CalculateLabelFocusRect(const TcxCustomTextEditViewInfo* AViewInfo) {
    if (!AViewInfo->Focused || AViewInfo->IsInplace || AViewInfo->Text.empty()) return Rect(0, 0, 0, 0);
    TRect R = AViewInfo->TextRect;
    InflateRect(&R, 1, 1);
    return R;
}

TRect CalculateProgressBarFocusRect(const TcxCustomTextEditViewInfo* AViewInfo) {
    return CalculateLabelFocusRect(AViewInfo);
}

// Not a pure calculation: it also sets the view info's background colour, even when the rectangle
// comes back empty. A disabled track bar gets the button face colour in place of the style's.
TRect CalculateTrackBarFocusRect(TcxCustomTextEditViewInfo* AViewInfo, TColor AStyleColor) {
    AViewInfo->SetBackgroundColor(AViewInfo->Enabled ? AStyleColor : clBtnFace);
    return CalculateLabelFocusRect(AViewInfo);
}

// A colour assigned in the style controller's style wins, and the container is then left alone.
// Without a controller, a style or an assigned colour, the container goes back to following its
// parent's colour.
void RestoreParentColorDefault(TcxContainerStyle* AStyle) {
    TcxStyleController* Controller = AStyle->GetStyleController();
    if (Controller && Controller->GetStyle() && Controller->GetStyle()->IsValueAssigned(csvColor)) return;
    if (TcxContainer* Container = AStyle->GetContainer()) Container->SetParentColor(true);
}

void DrawClippedImage(TcxCanvas* ACanvas, TCustomImageList* AImages, Integer AIndex, const TRect& ARect,
                      const TRect& AWithin, bool ATransparent, bool AEnabled, TColor ABackgroundColor) {
    TcxRegion* Saved = ACanvas->GetClipRegion();
    // Set up before the clip is narrowed, so the old region comes back even if drawing raises.
    ScopeGuard Restore([&] { ACanvas->SetClipRegion(Saved, rcmCopy); });
    TRect Clip;
    IntersectRect(&Clip, &ARect, &AWithin);
    // When the two rectangles don't overlap, Clip is empty and nothing shows. The image keeps its
    // place at ARect's corner, so one that sticks out of AWithin is cut off, not moved.
    ACanvas->IntersectClip(Clip);
    if (ATransparent)
        ACanvas->DrawImage(AImages, ARect.Left, ARect.Top, AIndex, AEnabled);
    else
        DrawImageListGlyph(ACanvas, AImages, AIndex, nullptr, AEnabled, ABackgroundColor, ARect);
}
