/*
 * Checks the pager's settings objects on their own, with no pager or window. The notification
 * checks hook a counter to an object's OnChange and compare the number of calls with the expected
 * one. Objects are prepared before the counter is attached, so only the setter or Assign under
 * test can add to the count. The remaining checks read the defaults of freshly built objects and
 * the values that Assign carries over.
 */
#include "controls/pager/AdvOfficePagerAppearance.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TCounter : TObject {
    int Count = 0;
    void Hit(TObject*) { ++Count; }
};

TEST(PagerAppearanceTest, SettersNotifyOnlyOnAChangeExceptTheBackground) {
    struct TCase {
        const char* Name;
        std::function<void(TCounter&)> Run;
        // The exact number of OnChange calls, so a surplus notification fails the case just as a
        // missing one does.
        int Expected;
    };
    const std::vector<TCase> Cases = {
        {"tab settings, same height",
         [](TCounter& C) {
             // A fresh object is expected to start at height 26, so setting 26 again stays silent;
             // the next case moves to 48 and expects one call.
             TPagerTabSettings S;
             S.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             S.SetHeight(26);
             S.SetShape(tsRectangle);
         },
         0},
        {"tab settings, new height",
         [](TCounter& C) {
             TPagerTabSettings S;
             S.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             S.SetHeight(48);
         },
         1},
        {"background, same colour",
         [](TCounter& C) {
             // Both setters write back the value just read. The expected count of 2 therefore
             // means one call from each of them, although nothing changed.
             TGradientBackground B;
             B.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             B.SetColor(B.GetColor());
             B.SetSteps(B.GetSteps());
         },
         2},
        {"page background, same colour",
         [](TCounter& C) {
             TVistaBackground B;
             B.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             B.SetColor(B.GetColor());
             B.SetGradient(B.GetGradient());
         },
         0},
        {"tab appearance, same colour",
         [](TCounter& C) {
             TTabAppearance A;
             A.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             A.SetColorSelected(A.GetColorSelected());
         },
         0},
        {"tab appearance, plain colours never notify",
         [](TCounter& C) {
             // The shadow colour starts at 0xE8C7AE, so 2 is a real change, and it still has to
             // leave the count at 0.
             TTabAppearance A;
             A.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             A.SetBorderColorHot(1);
             A.SetShadowColor(2);
             A.SetHighLightColorDown(3);
         },
         0},
        {"tab appearance, its background",
         [](TCounter& C) {
             // The counter hangs on the appearance, not on its background, so the one call shows
             // that the appearance passes on what its background reports.
             TTabAppearance A;
             A.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             A.GetBackGround()->SetColorTo(A.GetBackGround()->GetColorTo());
         },
         1},
        {"progress assign fires once",
         [](TCounter& C) {
             // Two properties are set on the source, yet the whole Assign is expected to report
             // once, not once for each property.
             TTabProgress P, Q;
             Q.SetMax(10);
             Q.SetVisible(true);
             P.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             P.Assign(&Q);
         },
         1},
        {"page background assign notifies only for a differing gradient",
         [](TCounter& C) {
             // The source gets both a colour and a mirror gradient; a count of 1 means that
             // copying the colour adds no call.
             TVistaBackground P, Q;
             Q.SetColor(0x123456);
             Q.SetGradientMirror(ggRadial);
             P.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
             P.Assign(&Q);
         },
         1},
    };
    // Each case gets a new counter, which outlives the settings objects inside the lambda that
    // point to it.
    for (const TCase& Case : Cases) {
        TCounter C;
        Case.Run(C);
        EXPECT_EQ(C.Count, Case.Expected) << Case.Name;
    }
}

// TColor keeps red in its lowest byte and blue in its third: 0x00FFFF is yellow, 0xFF0000 is blue
// and 0x0000FF is red.
TEST(PagerAppearanceTest, DefaultsAreTheDeclaredOnes) {
    TTabAppearance A;
    EXPECT_EQ(A.GetColor(), clBtnFace);
    EXPECT_EQ(A.GetColorHot(), TColor(0x00FFFF));
    EXPECT_EQ(A.GetColorHotTo(), clNone);
    EXPECT_EQ(A.GetTextColor(), TColor(0xFF0000));
    EXPECT_EQ(A.GetTextColorDisabled(), clWhite);
    EXPECT_EQ(A.GetShadowColor(), TColor(0xE8C7AE));
    EXPECT_EQ(A.GetHighLightColorSelected(), TColor(0x63CCF8));
    EXPECT_EQ(A.GetFont()->GetName(), "Tahoma");
    EXPECT_EQ(A.GetFont()->GetSize(), 8);
    EXPECT_EQ(A.GetBackGround()->GetColorTo(), clBtnFace);
    EXPECT_EQ(A.GetBackGround()->GetSteps(), 64);
    TVistaBackground V;
    EXPECT_EQ(V.GetBorderColor(), TColor(0x808080));
    EXPECT_EQ(V.GetColorMirror(), TColor(0xC0C0C0));
    TTabProgress P;
    EXPECT_EQ(P.GetCompleteColorTo(), TColor(0x0000FF));
    EXPECT_EQ(P.GetPosition(), 50);
    TPagerTabSettings S;
    EXPECT_EQ(S.GetRounding(), 1);
    EXPECT_EQ(S.GetStartMargin(), 4);
    EXPECT_EQ(S.GetEndMargin(), 0);
}

TEST(PagerAppearanceTest, AssignCopiesTheTabAppearance) {
    TTabAppearance A, B;
    B.SetColorSelected(0x111111);
    B.SetGradientHot(ggRadial);
    B.SetTextColor(0x222222);
    B.SetHighLightColor(0x333333);
    B.GetFont()->SetName("Arial");
    B.GetBackGround()->SetColor(0x444444);
    TCounter C;
    // The counter goes on the target only, after the source is filled, so it counts the calls of
    // this one Assign.
    A.SetOnChange(TNotifyEvent(&C, &TCounter::Hit));
    A.Assign(&B);
    EXPECT_EQ(A.GetColorSelected(), TColor(0x111111));
    EXPECT_EQ(A.GetGradientHot(), ggRadial);
    EXPECT_EQ(A.GetTextColor(), TColor(0x222222));
    EXPECT_EQ(A.GetHighLightColor(), TColor(0x333333));
    EXPECT_EQ(A.GetFont()->GetName(), "Arial");
    EXPECT_EQ(A.GetBackGround()->GetColor(), TColor(0x444444));
    EXPECT_EQ(C.Count, 1) << "only the text colour notifies";
}

} // namespace
