/*
 * Pins down how a check box is measured and drawn in its themed, classic, ultra-flat and custom
 * glyph looks, and how a check with a caption is laid out beside it. The state functions are
 * checked against tables of expected numbers, while the painting tests draw on a small surface and
 * read back pixels, recorded primitives or recorded theme calls. The caption tests share one
 * fixture, and there CalculateCheckTextViewInfo has to run before DrawCheckBoxLikeEdit, because it
 * works out the background colour and focus rectangle that the painting then uses.
 */
#include "ui/editframework/cxEditCheckPaint.h"

#include "PainterTestSupport.h"
#include "TestThemeSupport.h"
#include "platform/win/DrawDefs.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxTextEditViewInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(cxEditCheckPaint, ThemedCheckStatePerValueAndButtonState) {
    struct TCase {
        TcxCheckBoxState State;
        int Button;
        // The null style matters only when the grayed state came from a null value: row three
        // passes nssUnchecked with false here and still gets the mixed state 11, while row five
        // passes it with true and gets the unchecked state 2.
        bool FromNull;
        TcxCheckBoxNullValueShowingStyle Null;
        int Expected;
    };
    // The results fall into groups of four: 1 to 4 unchecked, 5 to 8 checked, 9 to 12 mixed, each
    // in the order normal, hot, pressed, disabled. Checked and hot is therefore 4 + 2 = 6. With
    // nssInactive the answer is 4, the disabled unchecked look, whether the button is normal or
    // pressed.
    const TCase Cases[] = {
        {cbsUnchecked, cxCheckButtonNormal, false, nssGrayedChecked, 1},
        {cbsChecked, cxCheckButtonHot, false, nssGrayedChecked, 6},
        {cbsGrayed, cxCheckButtonPressed, false, nssUnchecked, 11},
        {cbsChecked, cxCheckButtonDisabled, false, nssGrayedChecked, 8},
        {cbsGrayed, cxCheckButtonHot, true, nssUnchecked, 2},
        {cbsGrayed, cxCheckButtonNormal, true, nssInactive, 4},
        {cbsGrayed, cxCheckButtonPressed, true, nssInactive, 4},
        {cbsGrayed, cxCheckButtonPressed, true, nssGrayedChecked, 11},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(GetCheckNativeState(C.State, C.Button, C.FromNull, C.Null), C.Expected)
            << C.State << "/" << C.Button << "/" << C.Null;
}

TEST(cxEditCheckPaint, GlyphFrameIndexWrapsForThreeFrames) {
    struct TCase {
        TcxCheckBoxState State;
        bool Pressed;
        int Count, Expected;
    };
    // Pressed frames follow the three normal ones, and the index wraps at the frame count. Checked
    // and pressed is 1 + 3 = 4, which stays 4 with six frames but becomes 4 mod 3 = 1 with three,
    // so a short glyph reuses its normal picture. Unchecked and pressed is 3, which still fits
    // into four frames.
    const TCase Cases[] = {
        {cbsChecked, false, 3, 1}, {cbsChecked, true, 3, 1}, {cbsGrayed, true, 3, 2},
        {cbsChecked, true, 6, 4},  {cbsGrayed, true, 6, 5},  {cbsUnchecked, true, 4, 3},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(GetCheckGlyphFrameIndex(C.State, C.Pressed, C.Count), C.Expected);
}

TEST(cxEditCheckPaint, ClassicMarkFrameControlFlags) {
    struct TCase {
        TcxCheckBoxState State;
        TcxCheckBoxNullValueShowingStyle Null;
        int Button;
        TcxEditBorderStyle Border;
        UINT Expected;
    };
    // The single and flat borders add DFCS_FLAT to whatever the state gives. For a grayed box the
    // null style decides what joins DFCS_BUTTON3STATE: nothing, DFCS_INACTIVE or DFCS_CHECKED. A
    // disabled box is drawn as a pushed three-state one, and whether it is checked then shows as
    // DFCS_CHECKED or DFCS_INACTIVE.
    const TCase Cases[] = {
        {cbsUnchecked, nssGrayedChecked, cxCheckButtonNormal, ebsSingle, DFCS_FLAT},
        {cbsChecked, nssGrayedChecked, cxCheckButtonNormal, ebs3D, DFCS_CHECKED},
        {cbsChecked, nssGrayedChecked, cxCheckButtonPressed, ebs3D, DFCS_CHECKED | DFCS_PUSHED},
        {cbsGrayed, nssUnchecked, cxCheckButtonNormal, ebs3D, DFCS_BUTTON3STATE},
        {cbsGrayed, nssInactive, cxCheckButtonNormal, ebs3D, DFCS_BUTTON3STATE | DFCS_INACTIVE},
        {cbsGrayed, nssGrayedChecked, cxCheckButtonNormal, ebs3D, DFCS_BUTTON3STATE | DFCS_CHECKED},
        {cbsChecked, nssGrayedChecked, cxCheckButtonDisabled, ebs3D,
         DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_CHECKED},
        {cbsUnchecked, nssGrayedChecked, cxCheckButtonDisabled, ebsFlat,
         DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_INACTIVE | DFCS_FLAT},
    };
    for (const TCase& C : Cases) {
        TcxCheckBoxDrawInfo I;
        I.CheckState = C.State;
        I.NullStyle = C.Null;
        I.ButtonState = C.Button;
        I.CheckBorderStyle = C.Border;
        EXPECT_EQ(GetCheckFrameControlState(I), C.Expected) << C.State << "/" << C.Null << "/" << C.Button;
    }
}

TEST(cxEditCheckPaint, GlyphSizeFromCustomGlyphOrSystem) {
    TBitmap Glyph;
    Glyph.SetSize(60, 10);
    TSize S{};
    // The sheet holds six frames side by side, so one frame is 60 / 6 = 10 wide, and the height is
    // taken whole.
    GetCheckGlyphSize(nullptr, false, &Glyph, S, 6);
    EXPECT_EQ(S.cx, 10);
    EXPECT_EQ(S.cy, 10);
    // The count of 6 is passed again but has no effect: it divides the width of a custom glyph,
    // not the system size.
    GetCheckGlyphSize(nullptr, false, nullptr, S, 6);
    EXPECT_EQ(S.cx, GetSystemCheckGlyphSize().cx);
    EXPECT_EQ(S.cx, 13) << "the system sheet is four 13-pixel boxes across";
    EXPECT_EQ(S.cy, 13);
}

// The ultra-flat square per state: its frame pixel and its face.
TEST(cxEditCheckPaint, UltraFlatSquarePerState) {
    struct TCase {
        int Button;
        bool Focused, Hot;
        TcxCheckBoxState State;
        TColor Frame, Face;
    };
    // Focus or hot tracking alone highlights the frame and leaves the face in the background
    // colour; the face changes only when the button state itself is hot or pressed. Disabled wins
    // over focus, as the last row shows: it is focused but gets the shadow frame.
    const TCase Cases[] = {
        {cxCheckButtonNormal, false, false, cbsUnchecked, clBtnShadow, clWindow},
        {cxCheckButtonNormal, false, true, cbsUnchecked, clHighlight, clWindow},
        {cxCheckButtonNormal, true, false, cbsUnchecked, clHighlight, clWindow},
        {cxCheckButtonHot, false, true, cbsUnchecked, clHighlight, GetUltraFlatButtonColor(false)},
        {cxCheckButtonPressed, false, true, cbsUnchecked, clHighlight, GetUltraFlatButtonColor(true)},
        {cxCheckButtonDisabled, true, false, cbsUnchecked, clBtnShadow, clBtnFace},
    };
    for (const TCase& C : Cases) {
        TPaintSurface S(40, 40, clWhite);
        TcxCheckBoxDrawInfo I;
        I.CheckRect = TRect{5, 5, 22, 22};
        I.CheckBorderStyle = ebsUltraFlat;
        I.ButtonState = C.Button;
        I.Focused = C.Focused;
        I.Hot = C.Hot;
        I.CheckState = C.State;
        I.BackgroundColor = clWindow;
        DrawCheckBox(&S.Canvas, I);
        // The first pixel is the corner of the frame, the second lies inside the face, and the
        // third is outside the check and must keep the white of the surface. Every row is
        // unchecked, so no mark can cover the face pixel.
        EXPECT_EQ(S.Pixel(5, 5), TPaintSurface::Rgb(C.Frame)) << "button " << C.Button;
        EXPECT_EQ(S.Pixel(8, 8), TPaintSurface::Rgb(C.Face)) << "button " << C.Button;
        EXPECT_EQ(S.Pixel(30, 30), TPaintSurface::Rgb(clWhite));
    }
}

TEST(cxEditCheckPaint, UltraFlatMarkOnlyWhenChecked) {
    struct TCase {
        TcxCheckBoxState State;
        bool GrayedShown;
        int Button;
        TColor Mark;
        bool Marked;
    };
    // A grayed value is marked in the shadow colour only while GrayedShown is set; without it the
    // box looks unchecked.
    const TCase Cases[] = {
        {cbsUnchecked, true, cxCheckButtonNormal, clBtnText, false},
        {cbsChecked, true, cxCheckButtonNormal, clBtnText, true},
        {cbsChecked, true, cxCheckButtonDisabled, clBtnShadow, true},
        {cbsGrayed, true, cxCheckButtonNormal, clBtnShadow, true},
        {cbsGrayed, false, cxCheckButtonNormal, clBtnShadow, false},
    };
    for (const TCase& C : Cases) {
        TPaintSurface S(40, 40, clWhite);
        TcxCheckBoxDrawInfo I;
        I.CheckRect = TRect{5, 5, 22, 22};
        I.CheckBorderStyle = ebsUltraFlat;
        I.CheckState = C.State;
        I.GrayedShown = C.GrayedShown;
        I.ButtonState = C.Button;
        DrawCheckBox(&S.Canvas, I);
        // The counted area is inset by 2 from the check, because an idle frame is painted in
        // clBtnShadow too and would otherwise be taken for a grayed mark.
        const int N = S.Count(C.Mark, TRect{7, 7, 20, 20});
        if (C.Marked)
            EXPECT_GT(N, 5) << C.State;
        else
            EXPECT_EQ(N, 0) << C.State;
    }
}

TEST(cxEditCheckPaint, ClassicBordersPerStyle) {
    struct TCase {
        TcxEditBorderStyle Border;
        TColor Outer, Second;
    };
    // Only the single and thick borders take BorderColor, on one and on two pixels. The flat and
    // 3D ones use system colours, so the red must not show up there.
    const TCase Cases[] = {
        {ebsSingle, clRed, clWindow},
        {ebsThick, clRed, clRed},
        {ebsFlat, clBtnShadow, clBtnFace},
        {ebs3D, clBtnShadow, cl3DDkShadow},
    };
    for (const TCase& C : Cases) {
        TPaintSurface S(40, 40, clWhite);
        TcxCheckBoxDrawInfo I;
        I.CheckRect = TRect{5, 5, 22, 22};
        I.CheckBorderStyle = C.Border;
        I.BorderColor = clRed;
        I.BackgroundColor = clWindow;
        I.Focused = true;
        DrawCheckBorder(&S.Canvas, I);
        // Read halfway down the left edge, away from the corners where the top and bottom lines
        // meet it: x = 5 is the outer line and x = 6 the one inside it.
        EXPECT_EQ(S.Pixel(5, 12), TPaintSurface::Rgb(C.Outer)) << C.Border;
        EXPECT_EQ(S.Pixel(6, 12), TPaintSurface::Rgb(C.Second)) << C.Border;
    }
}

TEST(cxEditCheckPaint, CustomGlyphWithThreeFramesLooksTheSamePressed) {
    TBitmap Glyph;
    Glyph.SetSize(30, 10);
    // One colour per frame makes the chosen frame readable from a single pixel: red is unchecked,
    // lime checked, blue grayed.
    const TColor Frames[] = {clRed, clLime, clBlue};
    for (int F = 0; F < 3; ++F) {
        Glyph.GetCanvas()->GetBrush()->SetColor(Frames[F]);
        Glyph.GetCanvas()->FillRect(TRect{F * 10, 0, F * 10 + 10, 10});
    }
    // Fuchsia occurs in none of the frames, so no pixel of them is left out as transparent.
    Glyph.SetTransparentColor(clFuchsia);
    for (bool Pressed : {false, true}) {
        TPaintSurface S(30, 30, clWhite);
        TcxCheckBoxDrawInfo I;
        I.CheckRect = TRect{2, 2, 12, 12};
        I.Glyph = &Glyph;
        I.GlyphCount = 3;
        I.CheckState = cbsChecked;
        I.ButtonState = Pressed ? cxCheckButtonPressed : cxCheckButtonNormal;
        DrawCheckBox(&S.Canvas, I);
        // Lime is expected both times: pressed asks for frame 1 + 3 = 4, which wraps to 1 as there
        // are only three.
        EXPECT_EQ(S.Pixel(6, 6), TPaintSurface::Rgb(clLime)) << "pressed " << Pressed;
    }
}

TEST(cxEditCheckPaint, ThemedBorderDrawsTheCheckPart) {
    TTestThemeLibrary Themes;
    TPaintSurface S(40, 40, clWhite);
    TcxCheckBoxDrawInfo I;
    I.CheckRect = TRect{5, 5, 18, 18};
    I.NativeStyle = true;
    // The caller works out the state number beforehand. CheckState and ButtonState stay at their
    // defaults here, so the 6 in the recorded call can only come from this field.
    I.NativeCheckState = GetCheckNativeState(cbsChecked, cxCheckButtonHot, false, nssGrayedChecked);
    DrawCheckBox(&S.Canvas, I);
    auto Calls = Themes.CallsOf("DrawThemeBackground");
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Class, "BUTTON");
    EXPECT_EQ(Calls[0].Part, 3);
    EXPECT_EQ(Calls[0].State, 6);
    EXPECT_EQ(Calls[0].R, I.CheckRect);
}

// A check-box-like view info: a 13-pixel check at the left, the caption
// "Ab" in blue after it, on a yellow style colour.
struct TCheckTextFixture {
    TcxCustomEditProperties Properties{nullptr};
    TcxEditStyle Style{nullptr, false};
    // Takes the addresses of the two members above, so they have to be declared, and with that
    // constructed, before it.
    TcxCustomEditViewData Data{&Properties, &Style, false};
    TFont Font;
    TcxCustomTextEditViewInfo V;
    TcxCheckTextInfo C;
    TCheckTextFixture() {
        Style.SetColor(clYellow);
        V.Bounds = V.ClientRect = V.BorderRect = TRect{0, 0, 100, 20};
        V.TextRect = TRect{20, 2, 98, 18};
        V.Text = "Ab";
        V.Font = &Font;
        V.TextColor = clBlue;
        V.DrawTextFlags = ctfAlignLeft | ctfAlignVCenter | ctfSingleLine | ctfShowPrefix;
        C.Check.CheckRect = TRect{3, 3, 16, 16};
        C.Check.BorderColor = clBtnShadow;
    }
    // The caption's extent where the flags put it.
    TRect CaptionAt(TcxCanvas* ACanvas) {
        // Measuring needs the caption's font on the canvas, and the canvas keeps that font
        // afterwards.
        ACanvas->GetFont()->Assign(&Font);
        const TSize E = ACanvas->TextExtent(V.Text);
        // Vertical centring in the text rectangle: a caption 12 pixels high would start at (2 + 18
        // - 12) / 2 = 4.
        const int Top = (V.TextRect.Top + V.TextRect.Bottom - E.cy) / 2;
        return TRect{V.TextRect.Left, Top, V.TextRect.Left + E.cx, Top + E.cy};
    }
};

// The focus frame runs one pixel outside what it surrounds, so the expected rectangles are widened
// by 1 on every side.
TRect Grown(const TRect& R) {
    return TRect{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1};
}

TEST(cxEditCheckPaint, CheckTextFocusRectanglePerState) {
    struct TCase {
        bool Focused;
        TAlignment Alignment;
        const char* Text;
        bool Full;
        int Expected; // 0 none, 1 the text, 2 the whole caption rectangle
    };
    // A focus rectangle needs three things at once: focus, an alignment other than centred, and a
    // caption that is not empty. The first three rows each take one of them away.
    const TCase Cases[] = {
        {false, taLeftJustify, "Ab", false, 0}, {true, taCenter, "Ab", false, 0},
        {true, taLeftJustify, "", false, 0},    {true, taLeftJustify, "Ab", false, 1},
        {true, taLeftJustify, "Ab", true, 2},
    };
    for (const TCase& T : Cases) {
        TCheckTextFixture F;
        TPaintSurface S(100, 20);
        F.V.Focused = T.Focused;
        F.V.Text = T.Text;
        F.C.Alignment = T.Alignment;
        F.C.FullFocusRect = T.Full;
        CalculateCheckTextViewInfo(&S.Canvas, &F.Data, &F.V, F.C);
        // No focus frame means an empty rectangle. With the full option the caption rectangle {20,
        // 2, 98, 18} grows to {19, 1, 99, 19}, however short the text is.
        const TRect Expected = T.Expected == 0
                                   ? TRect{}
                                   : (T.Expected == 1 ? Grown(F.CaptionAt(&S.Canvas)) : Grown(F.V.TextRect));
        EXPECT_EQ(F.C.FocusRect, Expected)
            << T.Focused << "/" << T.Alignment << "/" << T.Text << "/" << T.Full;
        // The fixture never sets a background itself, so yellow here shows that the calculation
        // fetched it from the style, for the edit and for the check.
        EXPECT_EQ(F.V.BackgroundColor, clYellow) << "the style's colour";
        EXPECT_EQ(F.C.Check.BackgroundColor, clYellow);
    }
    // A caption wider than its rectangle is framed within the rectangle grown by 1.
    TCheckTextFixture F;
    TPaintSurface S(100, 20);
    F.V.Focused = true;
    F.V.Text = "A caption far too wide for the rectangle";
    CalculateCheckTextViewInfo(&S.Canvas, &F.Data, &F.V, F.C);
    EXPECT_EQ(F.C.FocusRect.Right, F.V.TextRect.Right + 1);
}

TEST(cxEditCheckPaint, CheckTextThemedStateOnlyWithTheButtonTheme) {
    struct TCase {
        TcxCheckBoxState State;
        bool GrayedShown;
        TcxCheckBoxNullValueShowingStyle Null;
        int Button, Expected;
    };
    // The last two rows differ only in GrayedShown: with it the grayed box gets the mixed state 9,
    // without it the unchecked state 1.
    const TCase Cases[] = {
        {cbsChecked, true, nssGrayedChecked, cxCheckButtonHot, 6},
        {cbsGrayed, true, nssInactive, cxCheckButtonPressed, 4},
        {cbsGrayed, true, nssGrayedChecked, cxCheckButtonNormal, 9},
        {cbsGrayed, false, nssGrayedChecked, cxCheckButtonNormal, 1},
    };
    {
        // Lives in its own block so that it is gone before the themes are restarted without a
        // library further down.
        TTestThemeLibrary Themes;
        for (const TCase& T : Cases) {
            TCheckTextFixture F;
            TPaintSurface S(100, 20);
            F.C.Check.CheckState = T.State;
            F.C.Check.GrayedShown = T.GrayedShown;
            F.C.Check.NullStyle = T.Null;
            F.C.Check.ButtonState = T.Button;
            CalculateCheckTextViewInfo(&S.Canvas, &F.Data, &F.V, F.C);
            EXPECT_EQ(F.C.Check.NativeCheckState, T.Expected) << T.State << "/" << T.Null << "/" << T.Button;
        }
    }
    RestartThemesWithoutLibrary();
    TCheckTextFixture F;
    TPaintSurface S(100, 20);
    F.C.Check.CheckState = cbsChecked;
    CalculateCheckTextViewInfo(&S.Canvas, &F.Data, &F.V, F.C);
    // Zero means that there is no themed state; with the theme a checked box would get a number
    // from 5 to 8.
    EXPECT_EQ(F.C.Check.NativeCheckState, 0);
}

TEST(cxEditCheckPaint, CheckBoxLikeEditPerState) {
    struct TCase {
        bool Transparent, Focused, Enabled;
        TAlignment Alignment;
        bool Filled, Caption, FocusRect;
    };
    // Row by row: plain, focused, centred, transparent, disabled. Centring suppresses the caption
    // and its focus frame even though the edit is focused, and transparency leaves out the fill
    // but not the caption.
    const TCase Cases[] = {
        {false, false, true, taLeftJustify, true, true, false},
        {false, true, true, taLeftJustify, true, true, true},
        {false, true, true, taCenter, true, false, false},
        {true, false, true, taLeftJustify, false, true, false},
        {false, false, false, taLeftJustify, true, true, false},
    };
    for (const TCase& T : Cases) {
        TCheckTextFixture F;
        TPaintSurface S(100, 20, clWhite);
        F.V.Transparent = T.Transparent;
        F.V.Focused = T.Focused;
        F.V.Enabled = T.Enabled;
        F.C.Alignment = T.Alignment;
        CalculateCheckTextViewInfo(&S.Canvas, &F.Data, &F.V, F.C);
        // Drops whatever the calculation recorded on this surface, so that the checks below see
        // the painting alone.
        S.Drawn.clear();
        DrawCheckBoxLikeEdit(&S.Canvas, &F.V, F.C);
        // T refers into the array, so its distance from the start is the row number. Taking T by
        // value in the loop would break this.
        const std::string Case = std::to_string(&T - Cases);
        // This point lies above the caption rectangle and to the right of the check, so only the
        // background fill can colour it.
        EXPECT_EQ(S.Pixel(60, 1), TPaintSurface::Rgb(T.Filled ? clYellow : clWhite)) << Case;
        EXPECT_EQ(S.Pixel(3, 3), TPaintSurface::Rgb(clBtnShadow)) << Case << ": the check's single border";
        // The ring inside the border is the background's, focused or not:
        // nothing else paints it on a window.
        for (const TPoint P : {TPoint{4, 9}, TPoint{9, 4}, TPoint{14, 9}, TPoint{9, 14}})
            EXPECT_EQ(S.Pixel(P.x, P.y), TPaintSurface::Rgb(T.Filled ? clYellow : clWhite))
                << Case << ": the ring at " << P.x << "," << P.y;
        // The caption may be recorded as plain or as formatted text, so both kinds are searched.
        // An enabled caption leaves one ink; a disabled one is drawn twice, highlight before
        // shadow, and the order is checked as well.
        std::vector<TColor> Inks;
        for (TcxCanvasPrimitiveKind K : {cpkText, cpkFormattedText})
            for (const TcxCanvasPrimitive& P : S.OfKind(K))
                if (P.Text == "Ab") Inks.push_back(P.Color);
        if (!T.Caption)
            EXPECT_TRUE(Inks.empty()) << Case;
        else if (T.Enabled)
            EXPECT_EQ(Inks, (std::vector<TColor>{clBlue})) << Case;
        else
            EXPECT_EQ(Inks, (std::vector<TColor>{clBtnHighlight, clBtnShadow})) << Case << ": embossed";
        const auto Focus = S.OfKind(cpkFocusRect);
        EXPECT_EQ(Focus.size(), T.FocusRect ? 1u : 0u) << Case;
        // The size check above does not stop the test, so the emptiness test keeps the index valid
        // when it has failed.
        if (T.FocusRect && !Focus.empty()) {
            EXPECT_EQ(Focus[0].R, F.C.FocusRect);
        }
    }
}

TEST(cxEditCheckPaint, CheckBoxLikeEditNativeBackground) {
    TTestThemeLibrary Themes;
    for (bool OverParent : {false, true}) {
        TCheckTextFixture F;
        TPaintSurface S(100, 20, clWhite);
        // The edit and its check carry separate flags: the first governs the background, the
        // second the box.
        F.V.NativeStyle = F.C.Check.NativeStyle = true;
        // A parent window switches the background from the style's colour to one themed call that
        // covers the whole bounds.
        if (OverParent) F.C.ParentBackgroundWindow = reinterpret_cast<HWND>(1);
        CalculateCheckTextViewInfo(&S.Canvas, &F.Data, &F.V, F.C);
        // Cleared after the calculation, so the calls counted below were all made while painting.
        Themes.Calls().clear();
        DrawCheckBoxLikeEdit(&S.Canvas, &F.V, F.C);
        const auto Parent = Themes.CallsOf("DrawThemeParentBackground");
        EXPECT_EQ(Parent.size(), OverParent ? 1u : 0u);
        if (OverParent && !Parent.empty()) {
            EXPECT_EQ(Parent[0].R, F.V.Bounds);
        }
        // White is the surface's own fill, so over a parent it proves that the style's yellow was
        // not painted.
        EXPECT_EQ(S.Pixel(60, 1), TPaintSurface::Rgb(OverParent ? clWhite : clYellow)) << OverParent;
        const auto Check = Themes.CallsOf("DrawThemeBackground");
        ASSERT_EQ(Check.size(), 1u);
        EXPECT_EQ(Check[0].Class, "BUTTON");
        EXPECT_EQ(Check[0].R, F.C.Check.CheckRect);
    }
}

} // namespace
