#include "controls/GlowButtonAppearance.h"

#include "controls/GlowButtonStyles.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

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
    for (PPropInfo P : GetPropList(&A))
        if (IsStoredProp(&A, P) && !IsDefaultPropValue(&A, P)) Streamed.insert(P->Name);
    std::set<std::string> Expected = {
        "ColorHot",      "ColorHotTo",      "ColorMirrorHot",      "ColorMirrorHotTo",
        "ColorDown",     "ColorDownTo",     "ColorMirrorDown",     "ColorMirrorDownTo",
        "ColorChecked",  "ColorCheckedTo",  "ColorMirrorChecked",  "ColorMirrorCheckedTo",
        "ColorDisabled", "ColorDisabledTo", "ColorMirrorDisabled", "ColorMirrorDisabledTo"};
    EXPECT_EQ(Streamed, Expected);
    EXPECT_EQ(GetPropList(&A).size(), 36u);
}

TEST(GlowButtonAppearance, ConstructionDerivesDownCheckedAndDisabledColours) {
    TGlowButtonAppearance A;
    struct TCase {
        TColor Got, Expected;
    };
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

TEST(GlowButtonAppearance, Style12KeepsGradientsAndCustomChangesNothing) {
    TGlowButtonAppearance A;
    ApplyGlowButtonStyle(&A, 12);
    EXPECT_EQ(A.GetColor(), clBtnFace);
    EXPECT_EQ(A.GetBorderColor(), clSilver);
    EXPECT_EQ(A.GetGradientHot(), ggRadial);
    TCounter C;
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
    EXPECT_EQ(C.Changes, 3);
    EXPECT_EQ(Target.GetColor(), 0x010203);
    EXPECT_EQ(Target.GetGradientMirror(), ggDiagonalForward);
    EXPECT_FALSE(Target.GetSystemFont());
}

} // namespace
