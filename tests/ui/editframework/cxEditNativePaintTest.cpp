// Themed painting of the editor frame and its buttons through the visual
// styles, against the scripted test theme library.
#include "PainterTestSupport.h"
#include "TestThemeSupport.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <gtest/gtest.h>

namespace {

// Holds the theme's answers the tests below rely on, keyed by class, part and state. The margins
// of 3 left and right for a button add up to the 6 in the width test, and the Edit colour is
// stored for state 4, the disabled one, so only a disabled edit picks it up.
TThemeScript Script() {
    TThemeScript S;
    S.Margins[{"EDIT", 1, 1}] = TRect{1, 1, 1, 1};
    S.Margins[{"BUTTON", 1, 1}] = TRect{3, 2, 3, 2};
    S.Colors[{"EDIT", 1, 4, 3802}] = RGB(10, 20, 30);
    return S;
}

struct TNativeEdit {
    TcxCustomEditProperties P{nullptr};
    TcxEditStyle Style{nullptr, false};
    TcxCustomEditViewInfo V;
    TNativeEdit() { Style.GetLookAndFeel()->SetNativeStyle(true); }
    // The default mouse position lies outside the 80 by 22 bounds, so nothing is hot unless a test
    // passes a point. The view data is built anew on each call and so sees property changes made
    // before it, while the results stay in V.
    void Calculate(TcxCanvas* C, bool Enabled = true, bool Focused = false, TPoint Mouse = {-1, -1}) {
        TcxCustomEditViewData D(&P, &Style, false);
        D.Enabled = Enabled;
        D.Focused = Focused;
        D.Calculate(C, TRect{0, 0, 80, 22}, Mouse, mbLeft, TShiftState(), &V, false);
    }
};

TEST(cxEditNativePaint, NativeOnlyWhenAskedAndTheEditThemeOpens) {
    {
        TTestThemeLibrary Themes(Script());
        TNativeEdit E;
        TcxCustomEditViewData D(&E.P, &E.Style, false);
        EXPECT_TRUE(D.NativeStyle);
        E.Style.GetLookAndFeel()->SetNativeStyle(false);
        // Whether the native style applies is settled when the view data is constructed, so the
        // changed setting needs a second object.
        TcxCustomEditViewData Classic(&E.P, &E.Style, false);
        EXPECT_FALSE(Classic.NativeStyle);
    }
    RestartThemesWithoutLibrary();
    // This edit still asks for the native style in its constructor; only the themes are gone, and
    // that alone forces the classic look.
    TNativeEdit E;
    TcxCustomEditViewData D(&E.P, &E.Style, false);
    EXPECT_FALSE(D.NativeStyle) << "no themes library";
}

TEST(cxEditNativePaint, EditStatePerEditorState) {
    TTestThemeLibrary Themes(Script());
    TPaintSurface S(100, 30);
    struct TCase {
        bool Enabled, ReadOnly, Focused;
        TPoint Mouse;
        int State;
    };
    // Two rows show which state wins: disabled (4) beats focused, and so does read-only (6), while
    // focus alone gives 5.
    const TCase Cases[] = {
        {true, false, false, {-1, -1}, 1}, {true, false, false, {10, 10}, 2},
        {false, false, true, {-1, -1}, 4}, {true, false, true, {-1, -1}, 5},
        {true, true, true, {-1, -1}, 6},
    };
    for (const TCase& C : Cases) {
        TNativeEdit E;
        E.P.SetReadOnly(C.ReadOnly);
        E.Calculate(&S.Canvas, C.Enabled, C.Focused, C.Mouse);
        EXPECT_EQ(E.V.NativeState, C.State);
        EXPECT_FALSE(E.V.Shadow);
    }
}

TEST(cxEditNativePaint, ExtentsAndDisabledColourFromTheTheme) {
    TTestThemeLibrary Themes(Script());
    TPaintSurface S(100, 30);
    TNativeEdit E;
    // Asked for on purpose, so that the even extents below show that the themed frame ignores it.
    E.Style.SetShadow(true);
    TcxCustomEditViewData D(&E.P, &E.Style, false);
    TRect R;
    D.GetBorderExtent(R);
    EXPECT_EQ(R, (TRect{2, 2, 2, 2})) << "two on each side, never a shadow";
    D.GetContentExtent(&S.Canvas, R);
    EXPECT_EQ(R, (TRect{1, 1, 1, 1})) << "the themed Edit margins";
    E.Calculate(&S.Canvas, false);
    EXPECT_EQ(E.V.BackgroundColor, static_cast<TColor>(RGB(10, 20, 30)));
}

TEST(cxEditNativePaint, FrameAndButtonsDrawTheirParts) {
    struct TCase {
        int Buttons;
        std::string ButtonClass;
    };
    // A single button is drawn with the combo box class, several with the plain button class.
    const TCase Cases[] = {{1, "COMBOBOX"}, {2, "BUTTON"}};
    for (const TCase& C : Cases) {
        TTestThemeLibrary Themes(Script());
        TPaintSurface S(100, 30);
        TNativeEdit E;
        for (int I = 0; I < C.Buttons; ++I)
            E.P.GetButtons()->Add();
        // The point falls on the last button as well as inside the edit, so both the frame and
        // that button turn hot.
        E.Calculate(&S.Canvas, true, false, TPoint{78, 10});
        Themes.Calls().clear();
        E.V.Paint(&S.Canvas);
        auto Calls = Themes.CallsOf("DrawThemeBackground");
        // The frame is drawn first and the buttons follow, so they start at index 1. Stopping here
        // on a wrong count keeps the indexes below valid.
        ASSERT_EQ(Calls.size(), 1u + C.Buttons);
        EXPECT_EQ(Calls[0].Class, "EDIT");
        EXPECT_EQ(Calls[0].Part, 1);
        EXPECT_EQ(Calls[0].State, 2) << "hot";
        EXPECT_EQ(Calls[0].R, (TRect{0, 0, 80, 22}));
        for (int I = 1; I <= C.Buttons; ++I) {
            EXPECT_EQ(Calls[I].Class, C.ButtonClass);
            EXPECT_EQ(Calls[I].Part, 1);
        }
        EXPECT_EQ(Calls.back().State, 2) << "the button under the mouse is hot";
        EXPECT_EQ(Calls[1].State, C.Buttons == 1 ? 2 : 1);
    }
}

TEST(cxEditNativePaint, ThemedButtonWidthUsesThePartMargins) {
    TTestThemeLibrary Themes(Script());
    TcxEditButtonViewInfo B;
    B.NativeStyle = true;
    B.Width = 3;
    // The larger of the set width and the margins wins: the theme needs 3 + 3 = 6, so 3 is raised
    // and 20 stays.
    EXPECT_EQ(GetEditButtonWidth(&B), 6) << "at least the themed margins";
    B.Width = 20;
    EXPECT_EQ(GetEditButtonWidth(&B), 20);
    B.NativeStyle = false;
    B.Width = 3;
    EXPECT_EQ(GetEditButtonWidth(&B), 3) << "classic btsDefault margin is 2";
}

} // namespace
