/*
 * Checks the drawing of spin buttons by painting on small surfaces and then reading single pixels
 * or counting a colour. Button rectangles and states are set by hand, while arrow direction and
 * theme part follow from the button index and the position of the buttons. For themed drawing,
 * CalculateSpinButtonsThemeState has to run first: it stores the part and state in each button,
 * and the drawing takes them from there. A test theme library records the calls it receives.
 */
#include "ui/editframework/cxEditSpinPaint.h"

#include "PainterTestSupport.h"
#include "TestThemeSupport.h"
#include "ui/editframework/cxEditCheckPaint.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxTextEditViewInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(cxEditSpinPaint, ArrowHeadsAreGrowingLines) {
    struct TCase {
        TcxArrowDirection Direction;
        bool Double, Pressed;
        // The head's pointed pixel, around the centre (10, 10). An up arrow fills rows 9 to 11, so
        // its tip is at row 9. Pressing moves it one right and one down, to (11, 10), and a double
        // arrow has its upper tip at row 7.
        TPoint Tip;
    };
    // A 21 x 21 area; a head of 3 lines is 5 wide and 3 deep.
    const TCase Cases[] = {
        {adUp, false, false, {10, 9}},     {adDown, false, false, {10, 11}}, {adLeft, false, false, {9, 10}},
        {adRight, false, false, {11, 10}}, {adUp, false, true, {11, 10}},    {adUp, true, false, {10, 7}},
    };
    for (const TCase& C : Cases) {
        TPaintSurface S(21, 21, clWhite);
        DrawArrowGlyph(&S.Canvas, 3, TRect{0, 0, 21, 21}, clBlack, C.Pressed, C.Double, C.Direction);
        // The three lines hold 1 + 3 + 5 = 9 pixels. A double arrow needs exactly 18, so its two
        // heads must not overlap.
        EXPECT_EQ(S.Count(clBlack), C.Double ? 18 : 9) << C.Direction;
        EXPECT_EQ(S.Pixel(C.Tip.X, C.Tip.Y), TPaintSurface::Rgb(clBlack)) << C.Direction << " tip";
    }
}

TEST(cxEditSpinPaint, DirectionsAndThemedPartsByIndexAndPosition) {
    struct TCase {
        int Index;
        TcxSpinEditButtonsPosition Position;
        TcxArrowDirection Direction;
        int Part;
    };
    // Even indices point down or left here, odd ones up or right. A vertical editor can have a
    // second pair, 2 and 3, which keeps the directions but uses parts 4 and 3, the same parts that
    // the horizontal buttons use.
    const TCase Cases[] = {
        {0, sbpVert, adDown, 2},          {1, sbpVert, adUp, 1},
        {2, sbpVert, adDown, 4},          {3, sbpVert, adUp, 3},
        {0, sbpHorzRight, adLeft, 4},     {1, sbpHorzRight, adRight, 3},
        {0, sbpHorzLeftRight, adLeft, 4}, {3, sbpHorzLeftRight, adRight, 3},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(GetSpinButtonArrowDirection(C.Index, C.Position), C.Direction)
            << C.Index << "/" << C.Position;
        EXPECT_EQ(GetSpinButtonNativePart(C.Index, C.Position), C.Part) << C.Index << "/" << C.Position;
    }
}

// Two stacked buttons of a vertical spin editor.
void MakeVerticalPair(TcxCustomEditViewInfo& V, int UpperState, int LowerState) {
    // The buttons share the column from 40 to 60 and meet at row 15. Index 1 is the upper one, so
    // its last row is 14.
    V.Bounds = V.BorderRect = TRect{0, 0, 60, 30};
    V.SetButtonCount(2);
    V.GetButton(1)->Bounds = TRect{40, 0, 60, 15};
    V.GetButton(0)->Bounds = TRect{40, 15, 60, 30};
    V.GetButton(1)->State = UpperState;
    V.GetButton(0)->State = LowerState;
}

TEST(cxEditSpinPaint, HotFlatFacePerStateAndSharedEdgeOnce) {
    struct TCase {
        int State;
        TColor Face;
    };
    // A hot button is filled with the shadow colour and a pressed one with the text colour, while
    // a disabled button looks like a normal one.
    const TCase Cases[] = {
        {ebsNormalState, clBtnFace},
        {ebsHotState, clBtnShadow},
        {ebsPressedState, clBtnText},
        {ebsDisabledState, clBtnFace},
    };
    for (const TCase& C : Cases) {
        TPaintSurface S(60, 30, clWhite);
        TcxCustomEditViewInfo V;
        MakeVerticalPair(V, C.State, ebsNormalState);
        TcxSpinButtonsLayout L;
        L.ArrowSize = 2;
        // The upper button goes first, because the lower one leaves out the edge they share and
        // relies on it being there already.
        for (int I : {1, 0}) {
            TRect R = V.GetButton(I)->Bounds;
            DrawSpinButton(&S.Canvas, &V, I, R, btsHotFlat, L);
        }
        EXPECT_EQ(S.Pixel(40, 5), TPaintSurface::Rgb(clBtnShadow)) << "outline";
        EXPECT_EQ(S.Pixel(42, 2), TPaintSurface::Rgb(C.Face)) << "face of state " << C.State;
        EXPECT_EQ(S.Pixel(42, 15), TPaintSurface::Rgb(clBtnFace))
            << "the lower button does not draw the edge the upper one drew";
        // Row 14 closes the upper button and serves both, so a single line separates the pair.
        EXPECT_EQ(S.Pixel(42, 14), TPaintSurface::Rgb(clBtnShadow));
    }
}

TEST(cxEditSpinPaint, DisabledArrowIsEmbossed) {
    TPaintSurface S(60, 30, clWhite);
    TcxCustomEditViewInfo V;
    MakeVerticalPair(V, ebsDisabledState, ebsNormalState);
    TcxSpinButtonsLayout L;
    // The text colour is handed in for the arrow, yet none of it may show: a disabled arrow is
    // made of a light and a dark copy.
    DrawSpinButtonArrow(&S.Canvas, &V, 1, clBtnFace, clBtnText, TRect{41, 1, 59, 14}, L);
    EXPECT_GT(S.Count(clBtnHighlight), 0);
    EXPECT_GT(S.Count(clBtnShadow), 0);
    EXPECT_EQ(S.Count(clBtnText), 0);
}

TEST(cxEditSpinPaint, UltraFlatHotButtonOutlinedAwayFromTheBorder) {
    TPaintSurface S(60, 30, clWhite);
    TcxCustomEditViewInfo V;
    MakeVerticalPair(V, ebsHotState, ebsNormalState);
    TcxSpinButtonsLayout L;
    TRect R = V.GetButton(1)->Bounds;
    // The upper button covers columns 40 to 59 and rows 0 to 14. Its left and bottom sides get the
    // highlight line, while column 59 touches the editor's border and keeps the button's own
    // colour.
    DrawSpinButton(&S.Canvas, &V, 1, R, btsUltraFlat, L);
    EXPECT_EQ(S.Pixel(40, 5), TPaintSurface::Rgb(clHighlight)) << "the side facing the text";
    EXPECT_EQ(S.Pixel(45, 14), TPaintSurface::Rgb(clHighlight)) << "the side facing the other button";
    EXPECT_EQ(S.Pixel(59, 5), TPaintSurface::Rgb(GetUltraFlatButtonColor(false)))
        << "not on the editor's border";
}

TEST(cxEditSpinPaint, ThemedStatesAndParts) {
    TTestThemeLibrary Themes;
    TcxCustomEditViewInfo V;
    MakeVerticalPair(V, ebsPressedState, ebsHotState);
    // States become theme numbers: hot gives 2 and pressed gives 3. In a vertical pair the upper
    // button is part 1 and the lower one part 2.
    CalculateSpinButtonsThemeState(&V, true, sbpVert);
    EXPECT_EQ(V.GetButton(1)->NativePart, 1);
    EXPECT_EQ(V.GetButton(1)->NativeState, 3);
    EXPECT_EQ(V.GetButton(0)->NativePart, 2);
    EXPECT_EQ(V.GetButton(0)->NativeState, 2);
    TPaintSurface S(60, 30, clWhite);
    TRect R = V.GetButton(0)->Bounds;
    // Style and layout are left at their defaults, so the part and state in the recorded call can
    // come only from what the calculation stored in the button.
    DrawSpinButton(&S.Canvas, &V, 0, R, btsDefault, TcxSpinButtonsLayout());
    auto Calls = Themes.CallsOf("DrawThemeBackground");
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Class, "SPIN");
    EXPECT_EQ(Calls[0].Part, 2);
    EXPECT_EQ(Calls[0].State, 2);

    // Without themes both numbers go back to 0, so nothing of the earlier themed state is left.
    CalculateSpinButtonsThemeState(&V, false, sbpVert);
    EXPECT_EQ(V.GetButton(0)->NativePart, 0);
    EXPECT_EQ(V.GetButton(0)->NativeState, 0);
}

TEST(cxEditSpinPaint, SpinEditButtonsDrawTheSeparatorOnlyBetweenThemedButtons) {
    struct TCase {
        bool Themed;
        TcxSpinEditButtonsPosition Position;
        bool Separator;
    };
    // With sbpHorzLeftRight no line is expected even with themes, and unthemed buttons get none
    // either.
    const TCase Cases[] = {{true, sbpVert, true},
                           {true, sbpHorzRight, true},
                           {true, sbpHorzLeftRight, false},
                           {false, sbpVert, false}};
    TTestThemeLibrary Themes;
    for (const TCase& C : Cases) {
        TcxCustomTextEditViewInfo V;
        MakeVerticalPair(V, ebsNormalState, ebsNormalState);
        V.Bounds = V.BorderRect = TRect{0, 0, 60, 30};
        // The background fills just the client area, columns 0 to 39. Yellow found further right
        // must therefore come from the separator.
        V.ClientRect = TRect{0, 0, 40, 30};
        V.BackgroundColor = clYellow;
        CalculateSpinButtonsThemeState(&V, C.Themed, C.Position);
        TcxSpinButtonsLayout L;
        L.Position = C.Position;
        // Across the button column, below both buttons.
        L.SeparatorFrom = TPoint{42, 29};
        L.SeparatorTo = TPoint{57, 29};
        TPaintSurface S(60, 30, clWhite);
        DrawSpinEditButtons(&S.Canvas, &V, L);
        EXPECT_EQ(S.Pixel(10, 10), TPaintSurface::Rgb(clYellow)) << "the text editor's background";
        // Comparing the two booleans checks both outcomes: the line is there when expected and
        // absent otherwise.
        EXPECT_EQ(S.Pixel(50, 29) == TPaintSurface::Rgb(clYellow), C.Separator)
            << C.Themed << "/" << C.Position;
        // A GDI line normally stops before its end point, so this pixel needs extra care in the
        // drawing code.
        EXPECT_EQ(S.Pixel(57, 29) == TPaintSurface::Rgb(clYellow), C.Separator) << "the end point is drawn";
    }
}

} // namespace
