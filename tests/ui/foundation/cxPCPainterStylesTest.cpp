/*
 * Checks that the "Tabs" painter and the sheets of a page control draw with theme parts while a
 * themes library is present, and classically otherwise. A test first puts a TTestThemeLibrary in
 * place, scripted where sizes, margins or colours matter, and then builds its control through the
 * fixture. It clears the recorded calls, repaints, pumps messages and compares the calls or the
 * window's pixels with what is expected. The library has to exist for as long as native painting
 * is expected, so it is created before the control and, except where its removal is the subject,
 * outlives it.
 */
#include "ui/foundation/cxPCPainters.h"

#include "ControlTestSupport.h"
#include "TestThemeSupport.h"

#include "platform/win/Windows.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPC.h"
#include "ui/foundation/cxPCTabs.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// The "Tabs" style painting through the tab theme of a scripted themes
// library.
struct TcxPCNativeTest : TControlTest {
    // Native style is set after the tabs are added, so a layout is requested and messages pumped
    // before the control is returned. Width against 60 per tab decides the layout: three tabs fit
    // in 300, while six need 360 and do not fit in 150. The caller deletes the control.
    TcxTabControl* Make(int Width, int Count, bool Native = true) {
        auto* C = new TcxTabControl(Form);
        C->SetParent(Form);
        C->SetBounds(0, 0, Width, 150);
        C->SetStyle(cxPCTabsStyle);
        C->SetTabWidth(60);
        for (int I = 0; I < Count; ++I)
            C->GetTabs()->Add("T" + std::to_string(I));
        C->GetLookAndFeel()->SetNativeStyle(Native);
        C->RequestLayout();
        Pump();
        return C;
    }
    // The cast is unchecked and holds only while the control keeps the style Make gives it.
    TcxPCTabsPainter* Painter(TcxTabControl* C) { return static_cast<TcxPCTabsPainter*>(C->GetPainter()); }
    // (part, state) of the tab class's backgrounds drawn by the last paint.
    std::vector<std::pair<int, int>> TabParts(TTestThemeLibrary& Themes, TcxTabControl* C) {
        // Building the control or changing its tab has already painted, so earlier calls are
        // dropped to leave those of one repaint.
        Themes.Calls().clear();
        C->Repaint();
        Pump();
        std::vector<std::pair<int, int>> Out;
        for (const TThemeCall& K : Themes.CallsOf("DrawThemeBackground"))
            if (K.Class == "TAB") Out.push_back({K.Part, K.State});
        return Out;
    }
};

TEST_F(TcxPCNativeTest, WithoutThemesTheClassicLookStays) {
    RestartThemesWithoutLibrary();
    // Native style is still asked for here, so only the absent library can turn native painting
    // off. Without theme margins the page's client area is its whole frame.
    TcxTabControl* C = Make(300, 3);
    EXPECT_FALSE(Painter(C)->IsNativePainting());
    EXPECT_EQ(C->GetPainter()->GetPageClientRect(), C->GetPainter()->GetPageFrameRect());
    delete C;
}

TEST_F(TcxPCNativeTest, TabPartsAndStatesByPlaceInTheRow) {
    TTestThemeLibrary Themes;
    TcxTabControl* C = Make(300, 3);
    ASSERT_TRUE(Painter(C)->IsNativePainting());
    struct TCase {
        const char* What;
        Integer TabIndex;
        std::vector<std::pair<int, int>> Parts; // main tab first, then the others in order, then the pane
    };
    // The main tab has state 3, with part 6 when first and 5 elsewhere; the others have state 1,
    // with part 2 when first, 3 when last and 1 between. With tab 1 selected that gives {5, 3},
    // then tab 0 as {2, 1}, tab 2 as {3, 1}, and the pane.
    const TCase Cases[] = {
        {"main first", 0, {{6, 3}, {1, 1}, {3, 1}, {9, 0}}},
        {"main inside", 1, {{5, 3}, {2, 1}, {3, 1}, {9, 0}}},
        {"main last of a single line looks inside", 2, {{5, 3}, {2, 1}, {1, 1}, {9, 0}}},
    };
    for (const TCase& K : Cases) {
        C->SetTabIndex(K.TabIndex);
        Pump();
        EXPECT_EQ(TabParts(Themes, C), K.Parts) << K.What;
    }
    // The hot tab is drawn hot.
    C->SetHotTrack(true);
    // Tab 0 becomes the main tab so that tab 2 is an ordinary last tab, whose {3, 1} turns into
    // {3, 2} under the pointer.
    C->SetTabIndex(0);
    MoveTo(C, C->GetTabNormalRect(2).Left + 5, C->GetTabNormalRect(2).Top + 5);
    ASSERT_EQ(C->GetHotTabVisibleIndex(), 2);
    EXPECT_EQ(TabParts(Themes, C), (std::vector<std::pair<int, int>>{{6, 3}, {1, 1}, {3, 2}, {9, 0}}));
    delete C;
}

TEST_F(TcxPCNativeTest, RowsOfAMultiLineStripHaveTheirOwnEdges) {
    TTestThemeLibrary Themes;
    // Three tabs of 60 fit in a row of this width and a fourth does not, so five tabs make two
    // rows.
    TcxTabControl* C = Make(200, 5);
    C->SetMultiLine(true);
    C->SetTabIndex(4);
    Pump();
    ASSERT_EQ(C->GetRowCount(), 2);
    std::vector<std::pair<int, int>> Parts = TabParts(Themes, C);
    // Five tabs and the pane.
    ASSERT_EQ(Parts.size(), 6u);
    // Tab 4 ends its row and, the rows being stretched, keeps the edge part.
    EXPECT_EQ(Parts[0], (std::pair<int, int>{7, 3}));
    int Firsts = 0, Lasts = 0;
    // Skips the main tab at the front and the pane at the end. Of the remaining tabs, 0 and 3
    // begin rows and 2 ends one; tab 4 ends the other but is the main tab.
    for (size_t I = 1; I + 1 < Parts.size(); ++I)
        Firsts += Parts[I].first == 2, Lasts += Parts[I].first == 3;
    EXPECT_EQ(Firsts, 2) << "one left edge per row";
    EXPECT_EQ(Lasts, 1) << "the other row's right edge";
    delete C;
}

TEST_F(TcxPCNativeTest, PaneMarginsAndTextColourComeFromTheTheme) {
    TThemeScript Script;
    Script.Margins[{"TAB", 9, 0}] = TRect{4, 3, 6, 5};
    // Part 5 in state 3 is what a main tab inside the row uses, which is why tab 1 is selected
    // below.
    Script.Colors[{"TAB", 5, 3, 3803}] = RGB(1, 2, 3);
    TTestThemeLibrary Themes(Script);
    TcxTabControl* C = Make(300, 3);
    C->SetTabIndex(1);
    Pump();
    TRect Frame = C->GetPainter()->GetPageFrameRect();
    InflateRect(&Frame, 2, 2);
    // The margins count from the pane, which reaches 2 pixels beyond the page frame on each side.
    // The client area therefore starts 2 right of and 1 below the frame's corner, and ends 4 and 3
    // pixels short of its right and bottom.
    const TRect Expected{Frame.Left + 4, Frame.Top + 3, Frame.Right - 6, Frame.Bottom - 5};
    EXPECT_EQ(C->GetPainter()->GetPageClientRect(), Expected);
    Themes.Calls().clear();
    C->Repaint();
    Pump();
    bool AskedText = false;
    for (const TThemeCall& K : Themes.CallsOf("GetThemeColor"))
        AskedText |= K.Class == "TAB" && K.Part == 5 && K.State == 3 && K.Prop == 3803;
    EXPECT_TRUE(AskedText);
    // The main tab's caption in the theme's colour.
    const TRect Main = C->GetTabFullRect(1);
    // One pixel of exactly the scripted colour is enough, and the search stops there.
    bool Ink = false;
    for (int Y = Main.Top; Y < Main.Bottom && !Ink; ++Y)
        for (int X = Main.Left; X < Main.Right && !Ink; ++X)
            Ink = TestWindowPixel(C->GetHandle(), X, Y) == RGB(1, 2, 3);
    EXPECT_TRUE(Ink);
    delete C;
}

TEST_F(TcxPCNativeTest, NavigatorButtonsAreSpinParts) {
    TThemeScript Script;
    // Only the list button's part gets a scripted size, so it comes out 15 by 17 while both arrows
    // are 17 by 17.
    Script.PartSizes[{"SPIN", 2, 1}] = TSize{15, 17};
    TTestThemeLibrary Themes(Script);
    TcxTabControl* C = Make(150, 6);
    C->SetOptions(TcxPCOptions{pcoGoDialog});
    C->RequestLayout();
    Pump();
    ASSERT_EQ(C->GetNavigatorButtons(), (TcxPCNavigatorButtons{nbTopLeft, nbBottomRight, nbGoDialog}));
    std::vector<std::tuple<TcxPCNavigatorButton, int, int>> Sizes;
    for (const auto& B : Painter(C)->GetNavigatorButtonList())
        Sizes.push_back({B.Button, B.Rect.Width(), B.Rect.Height()});
    EXPECT_EQ(Sizes, (std::vector<std::tuple<TcxPCNavigatorButton, int, int>>{
                         {nbGoDialog, 15, 17}, {nbTopLeft, 17, 17}, {nbBottomRight, 17, 17}}));
    Themes.Calls().clear();
    C->Repaint();
    Pump();
    std::vector<std::pair<int, int>> Spin;
    for (const TThemeCall& K : Themes.CallsOf("DrawThemeBackground"))
        if (K.Class == "SPIN") Spin.push_back({K.Part, K.State});
    // The list arrow points down, previous left (disabled at the start), next right.
    EXPECT_EQ(Spin, (std::vector<std::pair<int, int>>{{2, 1}, {4, 4}, {3, 1}}));
    delete C;
}

TEST_F(TcxPCNativeTest, TurningThemesOffPaintsClassicallyWithTheSameStyle) {
    // Held by pointer because it must go away in the middle of the test, while the control lives
    // on.
    auto* Themes = new TTestThemeLibrary();
    TcxTabControl* C = Make(300, 3);
    ASSERT_TRUE(Painter(C)->IsNativePainting());
    delete Themes;
    // The painter has to notice the loss by itself: nothing is called on the control between the
    // deletion and this check.
    EXPECT_FALSE(Painter(C)->IsNativePainting());
    EXPECT_EQ(C->GetStyle(), cxPCTabsStyle);
    C->SetTabIndex(1);
    C->Repaint();
    Pump();
    const TRect Main = C->GetTabFullRect(1);
    EXPECT_EQ(TestWindowPixel(C->GetHandle(), Main.Left + 3, Main.Top + 3), ColorToRGB(clBtnFace));
    delete C;
}

} // namespace

#include "ui/foundation/cxPageControl.h"

namespace {

// A sheet of a natively painting page control shows the theme's tab pane
// (the page frame with its border, moved into the sheet) instead of its
// own colour; the classic look leaves the sheet's colour.
TEST_F(TcxPCNativeTest, SheetsShowTheThemesPane) {
    TTestThemeLibrary Themes;
    // The library stays present in both passes, so the look-and-feel's native setting alone makes
    // the difference.
    for (bool Native : {true, false}) {
        auto* PC = new TcxPageControl(Form);
        PC->SetParent(Form);
        PC->SetBounds(0, 0, 300, 150);
        PC->SetStyle(cxPCTabsStyle);
        auto* Sheet = new TcxTabSheet(Form);
        Sheet->SetPageControl(PC);
        Sheet->SetColor(clRed);
        PC->GetLookAndFeel()->SetNativeStyle(Native);
        PC->RequestLayout();
        Pump();
        Themes.Calls().clear();
        Sheet->Repaint();
        Pump();
        TRect Pane = PC->GetPainter()->GetPageFrameRect();
        InflateRect(&Pane, 2, 2);
        // The sheet paints in its own coordinates, so the pane's rectangle is shifted back by the
        // sheet's position.
        OffsetRect(&Pane, -Sheet->GetLeft(), -Sheet->GetTop());
        bool PaneDrawn = false;
        // The rectangle must match too; a pane drawn at another place, such as the page control's
        // own, does not count.
        for (const TThemeCall& K : Themes.CallsOf("DrawThemeBackground"))
            if (K.Class == "TAB" && K.Part == 9 && EqualRect(&K.R, &Pane)) PaneDrawn = true;
        EXPECT_EQ(PaneDrawn, Native);
        const COLORREF Inside = TestWindowPixel(Sheet->GetHandle(), 10, 10);
        if (Native)
            EXPECT_EQ(Inside, RGB(0x40 + 9, 0x80, 0xC0)) << "the test theme's pane";
        else
            EXPECT_EQ(Inside, ColorToRGB(clRed));
        // The sheet belongs to Form and not to the page control, so it is deleted separately.
        delete PC;
        delete Sheet;
    }
}

} // namespace

namespace {

// With the tab theme available a native look-and-feel falls back to
// "Tabs" whatever its kind; without the native style the kind decides.
TEST_F(TcxPCNativeTest, NativeLookAndFeelFallsBackToTabs) {
    TTestThemeLibrary Themes;
    struct Case {
        TcxLookAndFeelKind Kind;
        bool Native;
        TcxPCStyleID Style;
    };
    // All three native rows expect style 1, even for the kinds that give 3 and 5 without the
    // native style.
    const Case Cases[] = {{lfStandard, true, 1},
                          {lfFlat, true, 1},
                          {lfUltraFlat, true, 1},
                          {lfFlat, false, 3},
                          {lfUltraFlat, false, 5}};
    TcxPCPaintersFactory* F = PaintersFactory();
    for (const Case& K : Cases) {
        TcxLookAndFeel L(nullptr);
        L.SetKind(K.Kind);
        L.SetNativeStyle(K.Native);
        // An answer of -1 means no style was matched to the look-and-feel, and the factory's
        // default is taken instead.
        TcxPCStyleID S = F->GetStyleByLookAndFeel(&L);
        if (S == -1) S = F->GetDefaultStyleID(&L);
        EXPECT_EQ(S, K.Style) << int(K.Kind) << K.Native;
    }
}

} // namespace
