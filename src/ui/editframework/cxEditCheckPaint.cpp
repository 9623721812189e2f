/*
 * Measures and paints the check square of check-box-like editors, plus the caption and focus
 * rectangle around it. CalculateCheckTextViewInfo must run first: it stores the themed state,
 * background colour and focus rectangle that DrawCheckBoxLikeEdit later reads. Drawing goes from
 * the background to the check, the caption and the focus frame. The check itself comes from a
 * custom glyph frame if a usable one is set, else from the theme, else from a classic border with
 * a separate mark. Classic drawing reserves two pixels on each side for border and ring, and the
 * mark stays inside them.
 */
#include "ui/editframework/cxEditCheckPaint.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxSolidBrushCache.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxRegion.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Theme numbers of the Button class.
constexpr int BP_CHECKBOX = 3;

bool IsGlyphUsable(TBitmap* B) {
    return B && !B->GetEmpty();
}

TRect Inflated(const TRect& R, int D) {
    return TRect{R.Left - D, R.Top - D, R.Right + D, R.Bottom + D};
}

// The system check sheet, its check size and the check-mark mask: the
// pixels where the unchecked and the checked box differ.
struct TCheckSheet {
    // Kept when the system bitmap cannot be loaded. Mask is then empty, and code that reads it
    // must test for that first.
    TSize Size{13, 13};
    std::vector<bool> Mask;
    TCheckSheet() {
        TBitmap Sheet;
        Sheet.SetHandle(LoadBitmap(nullptr, MakeIntResource(OBM_CHECKBOXES)));
        if (Sheet.GetEmpty()) return;
        // The sheet holds 4 columns and 3 rows of boxes: a sheet of 52 by 39 pixels gives a check
        // of 13 by 13.
        Size = TSize{Sheet.GetWidth() / 4, Sheet.GetHeight() / 3};
        HDC DC = Sheet.GetCanvas()->GetHandle();
        Mask.resize(static_cast<size_t>(Size.cx * Size.cy));
        // Compares the first two boxes of the top row pixel by pixel. What they share, such as the
        // border, drops out and only the mark remains.
        for (int Y = 0; Y < Size.cy; ++Y)
            for (int X = 0; X < Size.cx; ++X)
                Mask[static_cast<size_t>(Y * Size.cx + X)] =
                    GetPixel(DC, X, Y) != GetPixel(DC, X + Size.cx, Y);
    }
};

// The sheet is loaded on the first call and kept for the life of the program, so a later change of
// the system bitmap is not picked up.
const TCheckSheet& CheckSheet() {
    static const TCheckSheet Sheet;
    return Sheet;
}

} // namespace

TSize GetSystemCheckGlyphSize() {
    return CheckSheet().Size;
}

void GetCheckGlyphSize(TcxCanvas* ACanvas, bool ANativeStyle, TBitmap* AGlyph, TSize& ASize,
                       int AGlyphCount) {
    // The count is tested before it is used as a divisor. A strip 78 pixels wide with 6 frames
    // gives a width of 13.
    if (AGlyphCount > 0 && IsGlyphUsable(AGlyph)) {
        ASize = TSize{AGlyph->GetWidth() / AGlyphCount, AGlyph->GetHeight()};
        return;
    }
    if (ANativeStyle) {
        // Without a theme, or when the theme call fails, control drops through to the system size,
        // so ASize is set on every path.
        if (HTHEME Theme = OpenThemeByType(tokButton)) {
            TSize S{};
            if (CallGetThemePartSize(Theme, ACanvas ? ACanvas->GetHandle() : nullptr, BP_CHECKBOX, 1, nullptr,
                                     1, &S) == S_OK) {
                ASize = S;
                return;
            }
        }
    }
    ASize = GetSystemCheckGlyphSize();
}

int GetCheckNativeState(TcxCheckBoxState AState, int AButtonState, bool AGrayedFromNullStyle,
                        TcxCheckBoxNullValueShowingStyle ANullStyle) {
    // Only a grayed value is redirected. nssUnchecked takes the unchecked states 1 to 4,
    // nssInactive gives 4 (unchecked, disabled) whatever the button does, and nssGrayedChecked
    // goes on to the mixed states.
    if (AState == cbsGrayed && AGrayedFromNullStyle) switch (ANullStyle) {
        case nssUnchecked:
            return AButtonState + 1;
        case nssInactive:
            return cxCheckButtonDisabled + 1;
        case nssGrayedChecked:
            break;
        }
    // Each check state owns four consecutive numbers, starting at 1. Grayed and hot gives 4 * 2 +
    // 1 + 1 = 10; checked and disabled gives 4 * 1 + 3 + 1 = 8.
    return 4 * static_cast<int>(AState) + AButtonState + 1;
}

int GetCheckGlyphFrameIndex(TcxCheckBoxState AState, bool APressed, int AGlyphCount) {
    int Index = static_cast<int>(AState) + (APressed ? 3 : 0);
    // Falls back from a missing pressed frame to its unpressed one. Checked and pressed is index
    // 4: a glyph of 6 frames uses it, while one of 3 frames gets 4 % 3 = 1, the plain checked
    // frame.
    if (Index >= AGlyphCount && Index > 2) Index %= 3;
    return Index;
}

// Builds a bitmap of the check rectangle's size holding just the chosen frame, then draws that.
// GlyphCount must be above zero and Glyph set, which DrawCheckBox tests before it calls.
void DrawCheckGlyphFrame(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& I) {
    const int FrameWidth = I.Glyph->GetWidth() / I.GlyphCount;
    const int Index =
        GetCheckGlyphFrameIndex(I.CheckState, I.ButtonState == cxCheckButtonPressed, I.GlyphCount);
    const int W = I.CheckRect.Right - I.CheckRect.Left, H = I.CheckRect.Bottom - I.CheckRect.Top;
    if (W <= 0 || H <= 0 || FrameWidth <= 0) return;
    TBitmap Frame;
    Frame.SetSize(W, H);
    const TColor Transparent = I.Glyph->GetTransparentColor();
    // The area the frame does not cover gets the transparent colour, so that it is left out when
    // the bitmap is drawn.
    Frame.GetCanvas()->GetBrush()->SetColor(Transparent);
    Frame.GetCanvas()->FillRect(TRect{0, 0, W, H});
    // Centres the frame vertically; horizontally it starts at the left edge. A 13 pixel glyph in a
    // rectangle 17 high gets Top = 2.
    const int Top = (H - I.Glyph->GetHeight()) / 2;
    Frame.GetCanvas()->CopyRect(TRect{0, Top, FrameWidth, Top + I.Glyph->GetHeight()}, I.Glyph->GetCanvas(),
                                TRect{Index * FrameWidth, 0, (Index + 1) * FrameWidth, I.Glyph->GetHeight()});
    Frame.SetTransparentColor(Transparent);
    ACanvas->DrawGlyph(I.CheckRect.Left, I.CheckRect.Top, &Frame, I.ButtonState != cxCheckButtonDisabled);
}

// The ring of (2 - border width) pixels between a classic check's border
// and its mark, in the background colour.
static void FillCheckRing(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& I) {
    // Border and ring together fill the two pixels that DrawCheckMark leaves free on each side. A
    // border of 1 leaves a ring of 1, no border a ring of 2, and a border of 2 none. Change this
    // sum only together with the inset there.
    const int BorderWidth = I.CheckBorderStyle == ebsNone ? 0 : GetBorderStyleWidth(I.CheckBorderStyle);
    const int Ring = 2 - BorderWidth;
    if (Ring > 0) ACanvas->FrameRect(Inflated(I.CheckRect, -BorderWidth), I.BackgroundColor, Ring);
}

void DrawCheckBorder(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& I) {
    TRect R = I.CheckRect;
    if (I.NativeStyle) {
        // The theme paints box and mark in one go, so DrawCheckMark does nothing in that case. If
        // no theme opens, the classic border below is used even with NativeStyle set.
        if (HTHEME Theme = OpenThemeByType(tokButton)) {
            CallDrawThemeBackground(Theme, ACanvas->GetHandle(), BP_CHECKBOX, I.NativeCheckState, &R);
            return;
        }
    }
    if (I.Focused || I.Hot) FillCheckRing(ACanvas, I);
    switch (I.CheckBorderStyle) {
    case ebsSingle:
        ACanvas->FrameRect(R, I.BorderColor, 1);
        break;
    case ebsThick:
        ACanvas->FrameRect(R, I.BorderColor, 2);
        break;
    case ebsFlat:
        ACanvas->DrawEdge(R, true, true);
        ACanvas->FrameRect(Inflated(R, -1), clBtnFace);
        break;
    case ebs3D:
        ACanvas->DrawEdge(R, true, true);
        ACanvas->DrawComplexFrame(Inflated(R, -1), cl3DDkShadow, cl3DLight);
        break;
    case ebsUltraFlat: {
        // A disabled check is not lit, even when Focused or Hot is set: each of the three
        // conditions excludes the disabled state.
        const bool Lit = I.ButtonState == cxCheckButtonHot || I.ButtonState == cxCheckButtonPressed ||
                         (I.Focused && I.ButtonState != cxCheckButtonDisabled) ||
                         (I.ButtonState == cxCheckButtonNormal && I.Hot);
        ACanvas->FrameRect(R, Lit ? clHighlight : clBtnShadow);
        break;
    }
    default:
        break;
    }
}

UINT GetCheckFrameControlState(const TcxCheckBoxDrawInfo& I) {
    const bool Grayed = I.CheckState == cbsGrayed;
    UINT State = DFCS_BUTTONCHECK;
    if (I.ButtonState == cxCheckButtonDisabled) {
        const bool Checked = I.CheckState == cbsChecked || (Grayed && I.NullStyle == nssGrayedChecked);
        // A disabled check is drawn as a pushed three-state button, with or without the mark. A
        // grayed value counts as marked only under nssGrayedChecked.
        State |= DFCS_BUTTON3STATE | DFCS_PUSHED | (Checked ? DFCS_CHECKED : DFCS_INACTIVE);
    } else {
        if (I.CheckState == cbsChecked) State |= DFCS_CHECKED;
        if (Grayed) {
            State |= DFCS_BUTTON3STATE;
            if (I.NullStyle == nssInactive) State |= DFCS_INACTIVE;
            if (I.NullStyle == nssGrayedChecked) State |= DFCS_CHECKED;
        }
        if (I.ButtonState == cxCheckButtonPressed) State |= DFCS_PUSHED;
    }
    if (I.CheckBorderStyle != ebs3D) State |= DFCS_FLAT;
    return State;
}

void DrawCheckMark(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& I) {
    // The same test as in DrawCheckBorder: the two must agree, or the check would get its mark
    // twice or not at all.
    if (I.NativeStyle && OpenThemeByType(tokButton)) return;
    const TRect R = Inflated(I.CheckRect, -2);
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    const bool Grayed = I.CheckState == cbsGrayed;
    const bool Disabled = I.ButtonState == cxCheckButtonDisabled;
    if (I.CheckBorderStyle == ebsUltraFlat) {
        TColor Face;
        if (I.ButtonState == cxCheckButtonHot || I.ButtonState == cxCheckButtonPressed)
            Face = GetUltraFlatButtonColor(I.ButtonState == cxCheckButtonPressed);
        else if (Disabled)
            Face = clBtnFace;
        else
            Face = (Grayed && I.NullStyle == nssInactive) ? clBtnFace : clWindow;
        ACanvas->FillRect(R, Face);
        const bool Marked = I.CheckState == cbsChecked || (Grayed && I.NullStyle == nssGrayedChecked);
        // An unmarked box is finished once its face is filled. This exit, like the one for an
        // empty mask, comes before the clip region is changed, so there is nothing to restore.
        if (!Marked) return;
        const TColor MarkColor = (Disabled || Grayed) ? clBtnShadow : clBtnText;
        const TCheckSheet& Sheet = CheckSheet();
        if (Sheet.Mask.empty()) return;
        // Centres the whole box image, not just the mark. For a 13 pixel check R is 9 wide, so X0
        // = R.Left + (9 - 13) / 2 = R.Left - 2, the left edge of the check; the clip cuts off what
        // lies outside R.
        const int X0 = R.Left + (R.Right - R.Left - Sheet.Size.cx) / 2;
        const int Y0 = R.Top + (R.Bottom - R.Top - Sheet.Size.cy) / 2;
        std::unique_ptr<TcxRegion> Saved(ACanvas->GetClipRegion());
        ACanvas->IntersectClip(R);
        HBRUSH Brush = GetSolidBrush(MarkColor);
        for (int Y = 0; Y < Sheet.Size.cy; ++Y)
            for (int X = 0; X < Sheet.Size.cx; ++X)
                if (Sheet.Mask[static_cast<size_t>(Y * Sheet.Size.cx + X)]) {
                    const RECT P{X0 + X, Y0 + Y, X0 + X + 1, Y0 + Y + 1};
                    FillRect(ACanvas->GetHandle(), &P, Brush);
                }
        // The canvas takes over the saved region, hence release; the unique_ptr frees it only if
        // an exception comes first.
        ACanvas->SetClipRegion(Saved.release(), rcmCopy);
        return;
    }
    // The frame control brings its own border: draw it a size larger and
    // keep only the inside.
    std::unique_ptr<TcxRegion> Saved(ACanvas->GetClipRegion());
    ACanvas->IntersectClip(R);
    RECT Larger{R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 2};
    DrawFrameControl(ACanvas->GetHandle(), &Larger, DFC_BUTTON, GetCheckFrameControlState(I));
    ACanvas->SetClipRegion(Saved.release(), rcmCopy);
}

void DrawCheckBox(TcxCanvas* ACanvas, const TcxCheckBoxDrawInfo& AInfo) {
    TcxCheckBoxDrawInfo I = AInfo;
    // Works on a copy, so the caller's info keeps its grayed state. NativeCheckState is not
    // adapted here; CalculateCheckTextViewInfo has to derive it from the same shown state.
    if (I.CheckState == cbsGrayed && !I.GrayedShown) I.CheckState = cbsUnchecked;
    if (I.GlyphCount > 0 && IsGlyphUsable(I.Glyph)) {
        DrawCheckGlyphFrame(ACanvas, I);
        return;
    }
    DrawCheckBorder(ACanvas, I);
    DrawCheckMark(ACanvas, I);
}

// --- check-box-like editors

void CalculateCheckTextViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewData* AViewData,
                                TcxCustomTextEditViewInfo* V, TcxCheckTextInfo& C) {
    TcxCheckBoxDrawInfo& I = C.Check;
    const TcxCheckBoxState Shown = I.CheckState == cbsGrayed && !I.GrayedShown ? cbsUnchecked : I.CheckState;
    I.NativeCheckState =
        OpenThemeByType(tokButton) ? GetCheckNativeState(Shown, I.ButtonState, true, I.NullStyle) : 0;
    V->BackgroundColor = AViewData->Style->GetColor();
    I.BackgroundColor = V->BackgroundColor;
    // Cleared first, so the early return below leaves an empty rectangle, which
    // DrawCheckBoxLikeEdit takes to mean no focus frame.
    C.FocusRect = TRect{};
    if (!V->Focused || C.Alignment == taCenter || V->Text.empty()) return;
    TRect R = V->TextRect;
    if (!C.FullFocusRect) {
        // The text is measured with the canvas's current font, so the caption's font must be in
        // place before CalcTextRect.
        if (V->Font) ACanvas->GetFont()->Assign(V->Font);
        TRect Text = R;
        ACanvas->CalcTextRect(V->Text, Text, V->DrawTextFlags);
        const int W = Text.Right - Text.Left, H = Text.Bottom - Text.Top;
        // Where the caption's alignment puts a text of that size.
        if (V->DrawTextFlags & ctfAlignRight)
            R.Left = R.Right - W;
        else if (V->DrawTextFlags & ctfAlignHCenter)
            R.Left = (R.Left + R.Right - W) / 2;
        // With a text rectangle from 20 to 100 and a right-aligned text 30 wide, Left becomes 70
        // and Right 100.
        R.Right = R.Left + W;
        if (V->DrawTextFlags & ctfAlignBottom)
            R.Top = R.Bottom - H;
        else if (V->DrawTextFlags & ctfAlignVCenter)
            R.Top = (R.Top + R.Bottom - H) / 2;
        R.Bottom = R.Top + H;
    }
    // Keeps the frame of an overlong text near the caption. In a rectangle from 20 to 100, a
    // left-aligned text 120 wide would give a frame from 19 to 141; the limit cuts it to 19 to
    // 101.
    const TRect Limit = Inflated(V->TextRect, 1);
    R = Inflated(R, 1);
    C.FocusRect = TRect{std::max(R.Left, Limit.Left), std::max(R.Top, Limit.Top),
                        std::min(R.Right, Limit.Right), std::min(R.Bottom, Limit.Bottom)};
}

void DrawCheckCaption(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V) {
    if (V->Text.empty()) return;
    if (V->Font) ACanvas->GetFont()->Assign(V->Font);
    ACanvas->GetFont()->SetColor(V->TextColor);
    // A clear brush lets the background already painted show behind the letters. The style goes
    // back to solid afterwards, whatever it was before.
    ACanvas->GetBrush()->SetStyle(bsClear);
    ACanvas->DrawText(V->Text, V->TextRect, V->DrawTextFlags, V->Enabled);
    ACanvas->GetBrush()->SetStyle(bsSolid);
}

void DrawCheckBoxLikeEdit(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* V, const TcxCheckTextInfo& C) {
    const TcxCheckBoxDrawInfo& I = C.Check;
    // A themed check that lets the background through is drawn over it.
    HTHEME Theme = I.NativeStyle ? OpenThemeByType(tokButton) : nullptr;
    {
        std::unique_ptr<TcxRegion> Saved(ACanvas->GetClipRegion());
        // Keeping the check's rectangle out of the background painting avoids drawing it twice. A
        // partly transparent theme part needs the background beneath it, so there the rectangle
        // stays in.
        if (!(Theme && CallIsThemeBackgroundPartiallyTransparent(Theme, BP_CHECKBOX, I.NativeCheckState)))
            ACanvas->ExcludeFromClip(I.CheckRect);
        if (!V->NativeStyle)
            DrawEditButtons(ACanvas, V, !V->Transparent);
        else if (C.ParentBackgroundWindow) {
            TRect R = V->Bounds;
            CallDrawThemeParentBackground(C.ParentBackgroundWindow, ACanvas->GetHandle(), &R);
        } else if (!V->Transparent)
            ACanvas->FillRect(V->Bounds, V->BackgroundColor);
        // Must come before the check is drawn, as its rectangle may still be excluded from the
        // clip.
        ACanvas->SetClipRegion(Saved.release(), rcmCopy);
    }
    // A classic check's border and mark leave the ring between them to the
    // background unless the check is focused or hot; nothing has erased the
    // window beneath, so the ring is filled here, or it would keep whatever
    // the screen showed there before (another page's pixels).
    const bool Classic = !(I.NativeStyle && Theme) && !(I.GlyphCount > 0 && IsGlyphUsable(I.Glyph));
    if (Classic && !V->Transparent && !C.ParentBackgroundWindow) FillCheckRing(ACanvas, I);
    DrawCheckBox(ACanvas, I);
    if (C.Alignment == taCenter) return;
    DrawCheckCaption(ACanvas, V);
    if (!V->Focused || C.FocusRect.Right <= C.FocusRect.Left || C.FocusRect.Bottom <= C.FocusRect.Top) return;
    ACanvas->GetBrush()->SetColor(V->BackgroundColor);
    ACanvas->GetFont()->SetColor(V->TextColor);
    ACanvas->DrawFocusRect(C.FocusRect);
}
