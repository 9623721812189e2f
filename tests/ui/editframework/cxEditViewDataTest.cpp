/*
 * Checks what a view data object works out for an edit control before anything is painted: border
 * extents, button rectangles, states and colours. Each test fills a properties object and a style,
 * hands both to TcxCustomEditViewData by pointer, and either asks it directly for one value or
 * runs Calculate and reads the results from a view info. Since the view data keeps pointers, a
 * style change made after its construction counts in the next call. No canvas is needed, so null
 * is passed in its place.
 */
#include "ui/editframework/cxEditViewData.h"

#include "platform/win/SysColors.h"
#include "platform/win/WindowDefs.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditViewInfo.h"

#include <gtest/gtest.h>

namespace {

// Holds the inputs that a view data object points to, so a fixture has to outlive the view data
// made from it. The table-driven tests build a new one for each row, which keeps one row's
// settings out of the next.
struct TFixture {
    TcxCustomEditProperties Properties{nullptr};
    TcxEditStyle Style{nullptr, false};
    // Buttons get their index in the order they are added, whichever side they are aligned to, and
    // the tests look them up by that index.
    TcxEditButton* AddButton(int Width, bool Left = false, TcxEditButtonKind Kind = bkDown) {
        auto* B = static_cast<TcxEditButton*>(Properties.GetButtons()->Add());
        B->SetWidth(Width);
        B->SetLeftAlignment(Left);
        B->SetKind(Kind);
        return B;
    }
    // A plain frame: no transparent border, no hot tracking, so the border
    // extent is the border style's own width.
    void Plain(TcxEditBorderStyle S) {
        Style.SetTransparentBorder(false);
        Style.SetHotTrack(false);
        Style.SetBorderStyle(S);
    }
    // Makes a new view data object on each call, so only V carries anything from one calculation
    // to the next. The default point (-1, -1) lies outside bounds that start at 0, 0 and so stands
    // for a pointer that is elsewhere.
    void Calc(TcxCustomEditViewInfo& V, TRect Bounds, TPoint P = {-1, -1}, bool Focused = false,
              TShiftState Shift = TShiftState(), bool Mouse = false, bool Inplace = false) {
        TcxCustomEditViewData D(&Properties, &Style, Inplace);
        D.Focused = Focused;
        D.Calculate(nullptr, Bounds, P, mbLeft, Shift, &V, Mouse);
    }
};

// Hot states 0 and 1 give the passive style and 2 the active one, which is heavier for some
// borders: ebsSingle becomes ebsThick, ebsFlat becomes ebs3D. ebsUltraFlat resolves to ebsSingle
// in all three.
TEST(cxEditViewData, EffectiveBorderStyleByHotState) {
    const struct {
        TcxEditBorderStyle Style, Passive, Active;
    } Cases[] = {{ebsNone, ebsNone, ebsFlat},    {ebsSingle, ebsSingle, ebsThick},
                 {ebsThick, ebsThick, ebsThick}, {ebsFlat, ebsFlat, ebs3D},
                 {ebs3D, ebs3D, ebs3D},          {ebsUltraFlat, ebsSingle, ebsSingle}};
    for (const auto& C : Cases) {
        TFixture F;
        F.Style.SetBorderStyle(C.Style);
        TcxCustomEditViewData D(&F.Properties, &F.Style, false);
        EXPECT_EQ(D.GetEffectiveBorderStyle(0), C.Passive) << C.Style;
        EXPECT_EQ(D.GetEffectiveBorderStyle(1), C.Passive) << C.Style;
        EXPECT_EQ(D.GetEffectiveBorderStyle(2), C.Active) << C.Style;
        // In place, the border is dropped even in the active state, whatever the style asks for.
        TcxCustomEditViewData Cell(&F.Properties, &F.Style, true);
        EXPECT_EQ(Cell.GetEffectiveBorderStyle(2), ebsNone);
    }
}

// The button style goes with the border in effect, not just the one set: ebsSingle in state 2 acts
// as ebsThick and gets bts3D, as ebsThick itself does in state 0. Ultra-flat is the exception,
// because its border resolves to ebsSingle while its buttons stay btsUltraFlat.
TEST(cxEditViewData, DefaultButtonStyleFollowsTheBorder) {
    const struct {
        TcxEditBorderStyle Style;
        int HotState;
        TcxEditButtonStyle Button;
    } Cases[] = {{ebsNone, 0, btsSimple},
                 {ebsNone, 2, btsFlat},
                 {ebsSingle, 0, btsHotFlat},
                 {ebsSingle, 2, bts3D},
                 {ebsThick, 0, bts3D},
                 {ebsFlat, 0, btsFlat},
                 {ebsFlat, 2, bts3D},
                 {ebs3D, 1, bts3D},
                 {ebsUltraFlat, 0, btsUltraFlat},
                 {ebsUltraFlat, 2, btsUltraFlat}};
    for (const auto& C : Cases) {
        TFixture F;
        F.Style.SetBorderStyle(C.Style);
        TcxCustomEditViewData D(&F.Properties, &F.Style, false);
        EXPECT_EQ(D.GetDefaultButtonStyle(C.HotState), C.Button) << C.Style << " " << C.HotState;
    }
}

TEST(cxEditViewData, BorderExtent) {
    const std::pair<TcxEditBorderStyle, int> Widths[] = {{ebsNone, 0}, {ebsSingle, 1}, {ebsThick, 2},
                                                         {ebsFlat, 2}, {ebs3D, 2},     {ebsUltraFlat, 1}};
    for (auto [S, W] : Widths) {
        TFixture F;
        F.Plain(S);
        TcxCustomEditViewData D(&F.Properties, &F.Style, false);
        TRect R;
        D.GetBorderExtent(R);
        EXPECT_EQ(R, (TRect{W, W, W, W})) << S;
        // The shadow takes three more pixels on the right and bottom only, so ebsSingle goes from
        // {1, 1, 1, 1} to {1, 1, 4, 4}.
        F.Style.SetShadow(true);
        D.GetBorderExtent(R);
        EXPECT_EQ(R, (TRect{W, W, W + 3, W + 3})) << S;
    }
    TFixture F;
    // Plain is left out on purpose: the two pixels come from the style's default settings, which
    // Plain would switch off.
    F.Style.SetBorderStyle(ebsNone);
    TcxCustomEditViewData D(&F.Properties, &F.Style, false);
    TRect R;
    D.GetBorderExtent(R);
    EXPECT_EQ(R, (TRect{2, 2, 2, 2})) << "a transparent, hot-tracked border keeps two pixels";
}

TEST(cxEditViewData, InplaceHasOnlyTheContentOffsets) {
    TFixture F;
    F.Style.SetBorderStyle(ebs3D);
    F.Style.SetShadow(true);
    TcxCustomEditViewData D(&F.Properties, &F.Style, true);
    // Stand-alone, this style would need 2 pixels a side and 3 more for the shadow. In place
    // neither counts, and the offsets become the extent unchanged.
    D.ContentOffsets = TRect{1, 2, 3, 4};
    TcxCustomEditViewInfo V;
    D.Calculate(nullptr, TRect{0, 0, 50, 20}, TPoint{-1, -1}, mbLeft, TShiftState(), &V, false);
    EXPECT_EQ(V.BorderExtent, (TRect{1, 2, 3, 4}));
    EXPECT_EQ(V.EffectiveBorderStyle, ebsNone);
    EXPECT_FALSE(V.Shadow);
    EXPECT_TRUE(V.HasContentOffsets);
}

TEST(cxEditViewData, ButtonsAreLaidOutFromTheOutside) {
    TFixture F;
    F.Plain(ebsSingle);
    F.AddButton(20);       // inner right
    F.AddButton(15, true); // left
    F.AddButton(10);       // outer right
    F.Style.SetButtonStyle(bts3D);
    TcxCustomEditViewInfo V;
    // The border leaves 1 to 99. On the right the last button added goes outermost, 89 to 99, and
    // the first one next to it, 69 to 89. The left button takes 1 to 16, and the text keeps what
    // remains, 16 to 69.
    F.Calc(V, TRect{0, 0, 100, 20});
    ASSERT_EQ(V.GetButtonCount(), 3);
    EXPECT_EQ(V.GetButton(2)->Bounds, (TRect{89, 1, 99, 19}));
    EXPECT_EQ(V.GetButton(1)->Bounds, (TRect{1, 1, 16, 19}));
    EXPECT_EQ(V.GetButton(0)->Bounds, (TRect{69, 1, 89, 19}));
    EXPECT_EQ(V.GetButton(0)->Index, 0);
    EXPECT_EQ(V.GetButton(2)->Index, 2);
    EXPECT_EQ(V.ClientRect, (TRect{16, 1, 69, 19}));
    // The edge flags mark the ends of each side's group: button 2 ends the right group, button 0
    // starts it, and button 1 is alone on its side and so has both.
    EXPECT_TRUE(V.GetButton(2)->RightEdge);
    EXPECT_TRUE(V.GetButton(0)->LeftEdge);
    EXPECT_TRUE(V.GetButton(1)->LeftEdge);
    EXPECT_TRUE(V.GetButton(1)->RightEdge);

    // Hot-flat buttons overlap the text area by one pixel on the inner side.
    F.Style.SetButtonStyle(btsHotFlat);
    // Only the buttons next to the text grow: button 1 ends at 17 instead of 16 and button 0
    // starts at 68 instead of 69. Button 2 does not touch the text and stays as it was.
    F.Calc(V, TRect{0, 0, 100, 20});
    EXPECT_EQ(V.GetButton(1)->Bounds, (TRect{1, 1, 17, 19}));
    EXPECT_EQ(V.GetButton(0)->Bounds, (TRect{68, 1, 89, 19}));
    EXPECT_EQ(V.GetButton(2)->Bounds, (TRect{89, 1, 99, 19}));
}

TEST(cxEditViewData, TooSmallEditorClipsVisibleBoundsButHitsOnBounds) {
    TFixture F;
    F.Plain(ebsSingle);
    F.Style.SetButtonStyle(bts3D);
    F.AddButton(40);
    TcxCustomEditViewInfo V;
    F.Calc(V, TRect{0, 0, 30, 20});
    ASSERT_EQ(V.GetButtonCount(), 1);
    // The inner right edge is 29, so a 40-pixel button starts at 29 - 40 = -11. The width is kept
    // and only VisibleBounds is cut at the border.
    EXPECT_EQ(V.GetButton(0)->Bounds, (TRect{-11, 1, 29, 19}));
    EXPECT_EQ(V.GetButton(0)->VisibleBounds, (TRect{1, 1, 29, 19}));
    EXPECT_EQ(V.GetButtonAt(TPoint{-5, 5}), 0) << "hit tests use the full bounds";
    // The right side of a rectangle is exclusive, so x = 29 already misses the button.
    EXPECT_EQ(V.GetButtonAt(TPoint{29, 5}), -1);
    // State tests use the visible part: a point left of it is not hot.
    TcxCustomEditViewInfo W;
    // x = 0 is inside Bounds, which start at -11, but left of VisibleBounds, which start at 1.
    F.Calc(W, TRect{0, 0, 30, 20}, TPoint{0, 5});
    EXPECT_EQ(W.GetButton(0)->State, ebsNormalState);
}

TEST(cxEditViewData, ButtonWidthWithoutWidthIsTheScrollBarHeight) {
    TFixture F;
    F.Plain(ebsSingle);
    F.AddButton(0, false, bkEllipsis);
    F.Style.SetButtonStyle(btsFlat);
    TcxCustomEditViewInfo V;
    F.Calc(V, TRect{0, 0, 100, 20});
    const TRect& B = V.GetButton(0)->Bounds;
    // Compared with the live system metric, because its value depends on the machine's settings.
    EXPECT_EQ(B.Right - B.Left, GetSystemMetrics(SM_CYHSCROLL));
}

// A hidden button gets no entry in the view info at all, so the count drops to 0. With
// ebtHideInactive only focus brings it back, while ebtHideUnselected also accepts the pointer.
TEST(cxEditViewData, HiddenButtonsByTransparency) {
    const struct {
        TcxEditButtonTransparency T;
        bool Focused, Hot;
        int Count;
    } Cases[] = {{ebtHideInactive, false, false, 0},  {ebtHideInactive, false, true, 0},
                 {ebtHideInactive, true, false, 1},   {ebtHideUnselected, false, false, 0},
                 {ebtHideUnselected, false, true, 1}, {ebtHideUnselected, true, false, 1},
                 {ebtNone, false, false, 1}};
    for (const auto& C : Cases) {
        TFixture F;
        F.Style.SetButtonTransparency(C.T);
        F.AddButton(16);
        TcxCustomEditViewInfo V;
        // The point (10, 10) is over the text and not over the button at the right end, so being
        // anywhere in the editor is enough to make it hot.
        F.Calc(V, TRect{0, 0, 100, 20}, C.Hot ? TPoint{10, 10} : TPoint{-1, -1}, C.Focused);
        EXPECT_EQ(V.GetButtonCount(), C.Count) << C.T << C.Focused << C.Hot;
    }
}

TEST(cxEditViewData, TransparencyOfInactiveButtons) {
    TFixture F;
    F.Style.SetButtonTransparency(ebtInactive);
    F.AddButton(16);
    TcxCustomEditViewInfo V;
    F.Calc(V, TRect{0, 0, 100, 20});
    EXPECT_TRUE(V.GetButton(0)->Transparent);
    // Focus alone makes the button opaque again; unlike the hiding modes, this one keeps the
    // button in both cases.
    F.Calc(V, TRect{0, 0, 100, 20}, TPoint{-1, -1}, true);
    EXPECT_FALSE(V.GetButton(0)->Transparent);
}

TEST(cxEditViewData, HotAndPressedButtonStates) {
    TFixture F;
    F.Plain(ebsSingle);
    F.AddButton(20);
    TcxCustomEditViewInfo V;
    F.Calc(V, TRect{0, 0, 100, 20}, TPoint{90, 10});
    EXPECT_EQ(V.GetButton(0)->State, ebsHotState);
    EXPECT_EQ(V.HotButton, 0);
    EXPECT_TRUE(V.ContainerState.Contains(csHotTrack));
    // The button covers 79 to 99, so the pointer has not moved off it. V still holds the hot state
    // when the pressed one is calculated, and the change is reported in ButtonsStateChanged.
    F.Calc(V, TRect{0, 0, 100, 20}, TPoint{90, 10}, false, TShiftState{ssLeft}, true);
    EXPECT_EQ(V.GetButton(0)->State, ebsPressedState);
    EXPECT_EQ(V.PressedButton, 0);
    EXPECT_TRUE(V.ButtonsStateChanged);
    F.Calc(V, TRect{0, 0, 100, 20}, TPoint{10, 10});
    EXPECT_EQ(V.GetButton(0)->State, ebsNormalState);
}

TEST(cxEditViewData, DisabledEditorDisablesItsButtons) {
    TFixture F;
    F.AddButton(20);
    TcxCustomEditViewData D(&F.Properties, &F.Style, false);
    D.Enabled = false;
    TcxCustomEditViewInfo V;
    // The pointer is over the button here, which shows that disabled wins over hot.
    D.Calculate(nullptr, TRect{0, 0, 100, 20}, TPoint{90, 10}, mbLeft, TShiftState(), &V, false);
    EXPECT_EQ(V.GetButton(0)->State, ebsDisabledState);
    EXPECT_TRUE(V.ContainerState.Contains(csDisabled));
    EXPECT_EQ(V.BackgroundColor, clBtnFace);
    EXPECT_EQ(V.TextColor, clBtnShadow);
}

TEST(cxEditViewData, UltraFlatBorderColour) {
    TFixture F;
    F.Style.SetBorderStyle(ebsUltraFlat);
    TcxCustomEditViewInfo V;
    F.Calc(V, TRect{0, 0, 100, 20});
    EXPECT_EQ(V.BorderColor, clBtnShadow);
    // The pointer stays outside, so focus by itself turns the border to the highlight colour.
    F.Calc(V, TRect{0, 0, 100, 20}, TPoint{-1, -1}, true);
    EXPECT_EQ(V.BorderColor, clHighlight);
}

TEST(cxEditViewData, PopupBorderStyleResolution) {
    const std::pair<TcxEditBorderStyle, TcxEditPopupBorderStyle> Cases[] = {{ebsNone, epbsFlat},
                                                                            {ebsSingle, epbsSingle},
                                                                            {ebsThick, epbsSingle},
                                                                            {ebsFlat, epbsFlat},
                                                                            {ebs3D, epbsSingle}};
    for (auto [B, P] : Cases) {
        TFixture F;
        // With hot tracking off the border in effect is the one set, so each row tests exactly the
        // border it names.
        F.Plain(B);
        TcxCustomEditViewInfo V;
        F.Calc(V, TRect{0, 0, 100, 20});
        EXPECT_EQ(V.PopupBorderStyle, P) << B;
    }
}

TEST(cxEditViewData, MeasuringWithTooSmallAWidthGivesThatWidth) {
    TFixture F;
    F.Plain(ebsSingle);
    F.AddButton(20);
    F.Style.SetButtonStyle(bts3D);
    TcxCustomEditViewData D(&F.Properties, &F.Style, false);
    TSize S{};
    TcxEditSizeProperties P;
    P.Width = 10;
    D.GetEditSize(nullptr, Variant(), S, P);
    EXPECT_EQ(S.cx, 10);
    // The given width is a limit and not a size to fill: 10 cuts the result to 10, while 100
    // leaves the natural 22.
    P.Width = 100;
    D.GetEditSize(nullptr, Variant(), S, P);
    EXPECT_EQ(S.cx, 22) << "border 1 + 1 and a 20-pixel button, no content";
    // The height is just the top and bottom border lines; the button adds none of its own.
    EXPECT_EQ(S.cy, 2);
}

} // namespace
