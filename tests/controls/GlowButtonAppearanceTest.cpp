/*
 * Checks the colour set of a glow button: what a fresh appearance streams and derives, what
 * ApplyGlowButtonStyle writes for a style number, and when OnChange fires. A test builds an
 * appearance on the stack, drives it through setters, Assign or a style, and reads the getters
 * back. The values of a fresh object are the baseline, since several expectations are that a style
 * leaves them alone. Colours are TColor values, 0xBBGGRR, so the low byte is red.
 */
#include "controls/GlowButtonAppearance.h"

#include "controls/GlowButtonStyles.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace {

struct TCounter : TObject {
    int Changes = 0;
    void Change(TObject*) { ++Changes; }
};

TEST(GlowButtonAppearance, AFreshAppearanceStreamsOnlyTheLookColours) {
    TGlowButtonAppearance A;
    std::set<std::string> Streamed;
    // A property counts as streamed when it is stored and its value differs from its default. The
    // expected set is four looks times four colours; the normal look's colours do not pass this
    // filter on a fresh object.
    for (PPropInfo P : GetPropList(&A))
        if (IsStoredProp(&A, P) && !IsDefaultPropValue(&A, P)) Streamed.insert(P->Name);
    std::set<std::string> Expected = {
        "ColorHot",      "ColorHotTo",      "ColorMirrorHot",      "ColorMirrorHotTo",
        "ColorDown",     "ColorDownTo",     "ColorMirrorDown",     "ColorMirrorDownTo",
        "ColorChecked",  "ColorCheckedTo",  "ColorMirrorChecked",  "ColorMirrorCheckedTo",
        "ColorDisabled", "ColorDisabledTo", "ColorMirrorDisabled", "ColorMirrorDisabledTo"};
    EXPECT_EQ(Streamed, Expected);
    // The count takes in the 20 properties that do not stream, so a new one that keeps its default
    // fails here although the set above stays the same.
    EXPECT_EQ(GetPropList(&A).size(), 36u);
}

TEST(GlowButtonAppearance, ConstructionDerivesDownCheckedAndDisabledColours) {
    TGlowButtonAppearance A;
    struct TCase {
        TColor Got, Expected;
    };
    // The values agree with AdjustColor: the initial hot colour 0xF5F0E1 with red and green
    // lowered by 10 percent gives 0xF5D8CA (225 to 202, 240 to 216, blue kept). White lowered by 5
    // percent gives 0xF2F2F2, and clSilver gives 0xB6B6B6. The checked colours tested equal their
    // down counterparts.
    for (TCase C : {TCase{A.GetColorDown(), 0xF5D8CA}, TCase{A.GetColorDownTo(), 0xF9BDA0},
                    TCase{A.GetColorMirrorDown(), 0xF5B49C}, TCase{A.GetColorMirrorDownTo(), 0xFFDFDC},
                    TCase{A.GetColorChecked(), 0xF5D8CA}, TCase{A.GetColorMirrorCheckedTo(), 0xFFDFDC},
                    TCase{A.GetColorDisabled(), 0xF2F2F2}, TCase{A.GetColorMirrorDisabledTo(), 0xF2F2F2},
                    TCase{A.GetColorMirrorDisabled(), 0xB6B6B6}})
        EXPECT_EQ(C.Got, C.Expected);
    EXPECT_EQ(A.GetGradient(), ggVertical);
    EXPECT_EQ(A.GetGradientHot(), ggRadial);
    EXPECT_TRUE(A.GetSystemFont());
}

TEST(GlowButtonAppearance, StylesSetTheirLooks) {
    // One object takes the styles in turn, so the order of the calls matters: a value that a style
    // does not write is still the one from before.
    TGlowButtonAppearance A;
    ApplyGlowButtonStyle(&A, 3);
    EXPECT_EQ(A.GetBorderColor(), 0x000000);
    EXPECT_EQ(A.GetColorTo(), 0xC9D1D5);
    ApplyGlowButtonStyle(&A, 0);
    EXPECT_EQ(A.GetColor(), 0xEEDBC8);
    EXPECT_EQ(A.GetBorderColorHot(), 0x99CEDB);
    EXPECT_EQ(A.GetBorderColorChecked(), 0xFF0000) << "set A without the checked border leaves it";
    EXPECT_EQ(A.GetGradientHot(), ggVertical);
    ApplyGlowButtonStyle(&A, 4);
    EXPECT_EQ(A.GetBorderColorChecked(), 0x45667B);
    ApplyGlowButtonStyle(&A, 13);
    EXPECT_EQ(A.GetColorMirrorDown(), 0x7BEEFF);
    EXPECT_EQ(A.GetColorDisabled(), 0xF2F2F2) << "no style touches the disabled look";
}

// Each style from a fresh appearance: the normal look and its border, and one
// colour and the border of the hot, down and checked looks.
TEST(GlowButtonAppearance, EveryStyleSetsItsColourTable) {
    // Keep is the checked border of a fresh appearance, expected where a style does not write it.
    // clHighlight and clBtnFace are symbolic system colours compared unresolved, so the getters
    // must hand back the constant and not an RGB value.
    constexpr TColor A = 0x45667B, Keep = 0xFF0000, Hl = clHighlight;
    struct TCase {
        Byte Style;
        TColor Color, ColorTo, Mirror, MirrorTo, Border;
        TColor Hot, HotBorder, DownMirrorTo, DownBorder, Checked, CheckedBorder;
        TGDIPGradient GradientHot;
    };
    // Style 8 has no row because applying it changes nothing. Style 12 is the one row whose hot
    // gradient stays radial.
    const TCase Cases[] = {
        {0, 0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B, 0xEBFDFF, 0x99CEDB, 0x4C9FFD, A, 0xB5DBFB, Keep,
         ggVertical},
        {1, 0xE6E9E2, 0xE6D8D8, 0xE6E9E2, 0xC8B2B3, 0x927476, 0xEBFDFF, 0x99CEDB, 0x4C9FFD, A, 0xB5DBFB, Keep,
         ggVertical},
        {2, 0xCFF0EA, 0xCFF0EA, 0xCFF0EA, 0x8CC0B1, 0x8CC0B1, 0xEBFDFF, 0x99CEDB, 0x4C9FFD, A, 0xB5DBFB, Keep,
         ggVertical},
        {3, 0xFFFFFF, 0xC9D1D5, 0xFFFFFF, 0xC9D1D5, 0x000000, 0xEBFDFF, 0x99CEDB, 0x4C9FFD, A, 0xB5DBFB, Keep,
         ggVertical},
        {4, 0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B, 0xEBFDFF, 0x99CEDB, 0x4C9FFD, A, 0xB5DBFB, A,
         ggVertical},
        {5, 0xDFDED6, 0xE4E2DB, 0xD7D5CE, 0xE7E5E0, 0xC0BCB2, 0xEBFDFF, 0x99CEDB, 0x4C9FFD, A, 0xB5DBFB, A,
         ggVertical},
        {6, 0xFFFFFF, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0xEFD3C6, Hl, 0xB59284, Hl, 0xB9D8DC, 0x000000,
         ggVertical},
        {7, 0xFFFFFF, 0xDFEDF0, 0xDFEDF0, 0xDFEDF0, 0x99A8AC, 0xEBFDFF, 0x99CEDB, 0x4C9FFD, A, 0xB5DBFB, Keep,
         ggVertical},
        {9, 0xF3F3F1, 0xF5F5F3, 0xEEEAE7, 0xF8F7F6, 0xCCCAC9, 0xEBFDFF, 0x99CEDB, 0x4C9FFD, A, 0xB5DBFB, A,
         ggVertical},
        {10, 0xFDF8F1, 0xFDF8F1, 0xFCEFD5, 0xFDF8F1, 0xFDDE99, clNone, 0xFCF2DA, 0xFDF4E3, 0xFEDF9A, 0xFCEFD5,
         0xFEDF9A, ggVertical},
        {11, 0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCDBC1, 0xCEA27D, 0xFDFBFA, 0xFBD6B8, 0xFCEBDC, 0xCEA27D, 0xFDFBFA,
         Hl, ggVertical},
        {12, clBtnFace, clBtnFace, clBtnFace, clBtnFace, clSilver, 0xC0C0C0, 0x808080, Hl, Hl, 0x808080,
         0x808080, ggRadial},
        {13, 0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xF0DAC7, 0xC7B29F, 0x8AE3FD, 0x58CAF1, 0x6CD0FF, 0x308AC2, 0xD9F9FD,
         0x308AC2, ggVertical},
        {14, 0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xEDE5E0, 0xD2CDC8, 0x8AE3FD, 0x58CAF1, 0x6CD0FF, 0x308AC2, 0xD9F9FD,
         0x308AC2, ggVertical},
        {15, 0xBFBFBF, 0x919191, 0x919191, 0x919191, 0x6D6D6D, 0x8AE3FD, 0x58CAF1, 0x6CD0FF, 0x308AC2, 0xD9F9FD,
         0x308AC2, ggVertical},
    };
    for (const TCase& C : Cases) {
        // A new object for each row keeps leftovers out: style 6 sets the checked border to
        // 0x000000, which would otherwise reach style 7, where 0xFF0000 is expected.
        TGlowButtonAppearance Ap;
        ApplyGlowButtonStyle(&Ap, C.Style);
        // Got and Expected run in the same order, and the index in a failure message counts along
        // it: value 6 is the hot border, value 10 the checked border. Got sets the loop's length,
        // so a getter added here needs its partner in Expected.
        const TColor Got[] = {Ap.GetColor(),          Ap.GetColorTo(),          Ap.GetColorMirror(),
                              Ap.GetColorMirrorTo(),  Ap.GetBorderColor(),      Ap.GetColorHot(),
                              Ap.GetBorderColorHot(), Ap.GetColorMirrorDownTo(), Ap.GetBorderColorDown(),
                              Ap.GetColorChecked(),   Ap.GetBorderColorChecked()};
        const TColor Expected[] = {C.Color, C.ColorTo,      C.Mirror,     C.MirrorTo,
                                   C.Border, C.Hot,         C.HotBorder,  C.DownMirrorTo,
                                   C.DownBorder, C.Checked, C.CheckedBorder};
        for (std::size_t I = 0; I < std::size(Got); ++I)
            EXPECT_EQ(Got[I], Expected[I]) << "style " << int(C.Style) << " value " << I;
        EXPECT_EQ(Ap.GetGradientHot(), C.GradientHot) << int(C.Style);
        EXPECT_EQ(Ap.GetGradientMirrorChecked(), ggVertical) << int(C.Style);
        EXPECT_EQ(Ap.GetBorderColorDisabled(), clGray) << int(C.Style);
        EXPECT_EQ(Ap.GetGradientDisabled(), ggRadial) << int(C.Style);
    }
}

// Styles 0, 1, 2 and 7 set the hot, down and checked looks before the normal
// one; the others after it. The first notification shows which came first.
TEST(GlowButtonAppearance, HotSetGoesFirstOnlyForStyles0127) {
    // Takes a snapshot at the first notification and ignores the later ones. A has to be set
    // before the handler can fire, because Change reads through it.
    struct TFirst : TObject {
        TGlowButtonAppearance* A = nullptr;
        int Seen = 0;
        TColor HotAtFirst = 0;
        bool NormalAtFirst = false;
        void Change(TObject*) {
            if (Seen++ == 0) {
                HotAtFirst = A->GetColorHot();
                // Both colours are looked at because styles 3, 6, 7 and 14 leave Color at its
                // initial white; with style 3 the first visible change is ColorTo becoming
                // 0xC9D1D5.
                NormalAtFirst = A->GetColor() != clWhite || A->GetColorTo() != clWhite;
            }
        }
    };
    for (Byte Style = 0; Style < 16; ++Style) {
        // Style 8 sends no notification, so the snapshot would keep its zeros and the comparison
        // with the initial hot colour would fail.
        if (Style == 8) continue;
        TGlowButtonAppearance A;
        TFirst F;
        F.A = &A;
        A.SetOnChange(TNotifyEvent(&F, &TFirst::Change));
        ApplyGlowButtonStyle(&A, Style);
        bool HotFirst = Style == 0 || Style == 1 || Style == 2 || Style == 7;
        if (HotFirst) {
            EXPECT_NE(F.HotAtFirst, 0xF5F0E1) << int(Style) << ": the hot look arrives first";
            EXPECT_FALSE(F.NormalAtFirst) << int(Style);
        } else {
            EXPECT_EQ(F.HotAtFirst, 0xF5F0E1) << int(Style) << ": the normal look arrives first";
            EXPECT_TRUE(F.NormalAtFirst) << int(Style);
        }
    }
}

TEST(GlowButtonAppearance, Style12KeepsGradientsAndCustomChangesNothing) {
    TGlowButtonAppearance A;
    ApplyGlowButtonStyle(&A, 12);
    EXPECT_EQ(A.GetColor(), clBtnFace);
    EXPECT_EQ(A.GetBorderColor(), clSilver);
    EXPECT_EQ(A.GetGradientHot(), ggRadial);
    TCounter C;
    // Attached after style 12, so that style's notifications are not counted. 8 is the gap in the
    // style numbers and 16 lies just past the last one.
    A.SetOnChange(TNotifyEvent(&C, &TCounter::Change));
    ApplyGlowButtonStyle(&A, 8);
    ApplyGlowButtonStyle(&A, 16);
    EXPECT_EQ(C.Changes, 0);
}

TEST(GlowButtonAppearance, AssignNotifiesOncePerDifferingValue) {
    TGlowButtonAppearance Source, Target;
    Source.SetColor(0x010203);
    Source.SetGradientMirror(ggDiagonalForward);
    Source.SetSystemFont(false);
    TCounter C;
    Target.SetOnChange(TNotifyEvent(&C, &TCounter::Change));
    Target.Assign(&Source);
    // Three setters made Source differ from a fresh object, so Target hears three changes: values
    // already equal stay silent, and Assign adds no closing notification of its own.
    EXPECT_EQ(C.Changes, 3);
    EXPECT_EQ(Target.GetColor(), 0x010203);
    EXPECT_EQ(Target.GetGradientMirror(), ggDiagonalForward);
    EXPECT_FALSE(Target.GetSystemFont());
}

} // namespace
