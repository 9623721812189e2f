#include "ui/foundation/cxPC.h"

#include "ControlTestSupport.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPCPainters.h"
#include "ui/foundation/cxPCTabs.h"
#include "ui/foundation/cxPageControl.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

struct TcxPCTest : TControlTest {
    TcxTabControl* Make(int Width, int Count, int TabWidth, TcxPCStyleID Style = cxPCTabsStyle) {
        auto* C = new TcxTabControl(Form);
        C->SetParent(Form);
        C->SetBounds(0, 0, Width, 150);
        C->SetStyle(Style);
        C->SetTabWidth(static_cast<SmallInt>(TabWidth));
        for (int I = 0; I < Count; ++I)
            C->GetTabs()->Add("T" + std::to_string(I));
        Pump();
        return C;
    }
    // The rows of the layout as lists of visible indexes by visible row.
    static std::vector<std::vector<int>> Rows(TcxCustomTabControl* C) {
        std::vector<std::vector<int>> R(C->GetRowCount());
        for (int V = 0; V < C->GetVisibleTabCount(); ++V)
            R[C->GetVisibleTabs()->GetTab(V)->Row].push_back(V);
        return R;
    }
};

TEST(cxPCTabs, AcceleratorMarks) {
    struct Case {
        const char* Caption;
        const char* Display;
        char Accel;
    };
    const Case Cases[] = {{"&File", "File", 'F'},
                          {"A&&B", "A&B", 0},
                          {"Save&", "Save_", 0},
                          {"a&b&&c", "ab&c", 'b'},
                          {"", "", 0}};
    for (const Case& C : Cases) {
        EXPECT_EQ(cxPCRemoveAccelChars(C.Caption), C.Display) << C.Caption;
        EXPECT_EQ(cxPCGetAccelChar(C.Caption), C.Accel) << C.Caption;
    }
}

TEST_F(TcxPCTest, TabListErrors) {
    TcxTabControl* C = Make(300, 2, 50);
    struct Case {
        std::function<void()> Call;
        const char* Message;
    };
    const Case Cases[] = {
        {[&] { C->GetTabs()->Get(5); }, "TcxTabs.Get: Tab's index (5) out of bounds"},
        {[&] { C->GetTabs()->GetTab(-1); }, "TcxTabs.GetTab: Tab's index (-1) out of bounds"},
        {[&] { C->GetTabs()->Delete(2); }, "TcxTabs.Delete: Tab's index (2) out of bounds"},
        {[&] { C->GetTabs()->Insert(3, "x"); }, "TcxTabs.Insert: Tab's index (3) out of bounds"},
        {[&] { C->GetTabs()->GetVisibleTab(2); },
         "TcxTabs.GetVisibleTab: TabVisibleIndex (2) must be between 0 and 1"},
        {[&] { C->GetVisibleTabs()->GetTab(7); },
         "TcxVisibleTabList.GetTab: TabVisibleIndex (7) must be between 0 and 1"},
    };
    for (const Case& K : Cases) {
        try {
            K.Call();
            ADD_FAILURE() << "no error for " << K.Message;
        } catch (const Exception& E) {
            EXPECT_EQ(E.GetMessage(), K.Message);
        }
    }
    C->GetTabs()->Clear();
    try {
        C->GetVisibleTabs()->GetTab(0);
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "TcxVisibleTabList.GetTab: There are no visible tabs");
    }
}

// An index outside -1 .. Count - 1 is ignored, quietly: no error, no change.
TEST_F(TcxPCTest, ATabIndexOutOfRangeIsIgnored) {
    TcxTabControl* C = Make(300, 3, 50);
    C->SetTabIndex(1);
    int Changes = 0;
    C->OnChange = [&](TObject*) { ++Changes; };
    for (const Integer Index : {3, 4, -2, 1000}) {
        EXPECT_NO_THROW(C->SetTabIndex(Index)) << Index;
        EXPECT_EQ(C->GetTabIndex(), 1) << Index;
        EXPECT_TRUE(C->GetTabs()->GetTab(1)->GetSelected()) << Index;
    }
    EXPECT_EQ(Changes, 0);
    C->SetTabIndex(2);
    EXPECT_EQ(C->GetTabIndex(), 2);
    EXPECT_EQ(Changes, 1);
}

TEST_F(TcxPCTest, VisibleListFollowsVisibility) {
    TcxTabControl* C = Make(400, 5, 50);
    C->GetTabs()->GetTab(1)->SetVisible(false);
    C->GetTabs()->GetTab(3)->SetVisible(false);
    EXPECT_EQ(C->GetVisibleTabCount(), 3);
    EXPECT_EQ(C->GetVisibleTabs()->TabIndexOf(1), 2);
    EXPECT_EQ(C->GetVisibleTabs()->IndexOfTab(3), -1);
    C->GetTabs()->GetTab(1)->SetVisible(true);
    EXPECT_EQ(C->GetVisibleTabs()->IndexOfTab(1), 1);
    EXPECT_EQ(C->GetVisibleTabs()->IndexOfTab(4), 3);
}

// "Tabs": the strip runs from 2 to Width - 2 without buttons; arrows take 40.
TEST_F(TcxPCTest, SingleLineFitAndNavigatorButtons) {
    struct Case {
        int Width;
        TcxPCOptions Options;
        TcxPCNavigatorButtons Buttons;
    };
    const TcxPCNavigatorButtons Arrows{nbTopLeft, nbBottomRight};
    const Case Cases[] = {
        {154, {}, {}},
        {153, {}, Arrows},
        {153, {pcoGoDialog}, {nbTopLeft, nbBottomRight, nbGoDialog}},
        {153, {pcoNoArrows}, Arrows},
        {153, {pcoNoArrows, pcoGoDialog}, {nbGoDialog}},
        {154, {pcoNoArrows, pcoGoDialog}, {}},
    };
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(K.Width, 3, 50);
        C->SetOptions(K.Options);
        EXPECT_EQ(C->GetNavigatorButtons(), K.Buttons) << K.Width;
        if (K.Buttons.Empty()) {
            EXPECT_EQ(C->GetLastShownIndex(), 2);
            EXPECT_EQ(C->GetTabNormalRect(2).Right, K.Width - 2);
        }
        delete C;
    }
}

TEST_F(TcxPCTest, StripTooNarrowShowsNothing) {
    TcxTabControl* C = Make(4, 3, 50);
    EXPECT_EQ(C->GetRowCount(), 0);
    EXPECT_EQ(C->VisibleIndexOfTabAt(1, 1), -1);
    EXPECT_TRUE(IsRectEmpty(&C->GetNearTabArea()));
    const TRect Page = C->GetPageArea();
    EXPECT_LE(Page.Left, Page.Right);
}

TEST_F(TcxPCTest, ScrollingBackNeverLeavesSpace) {
    TcxTabControl* C = Make(200, 10, 50);
    // 156 along for the tabs: three tabs, the third partly.
    EXPECT_EQ(C->GetFirstShownIndex(), 0);
    EXPECT_EQ(C->GetNavigatorButtonState(nbTopLeft), nbsDisabled);
    C->MakeTabVisible(9);
    EXPECT_EQ(C->GetLastShownIndex(), 9);
    EXPECT_EQ(C->GetFirstShownIndex(), 7);
    EXPECT_EQ(C->GetNavigatorButtonState(nbBottomRight), nbsDisabled);
    C->ScrollTabs(1);
    EXPECT_EQ(C->GetFirstShownIndex(), 7);
    C->ScrollTabs(-1);
    EXPECT_EQ(C->GetFirstShownIndex(), 6);
    EXPECT_EQ(C->GetNavigatorButtonState(nbBottomRight), nbsNormal);
}

TEST_F(TcxPCTest, MultiLineRows) {
    struct Case {
        int Width;
        int TabWidth;           // 0: widths from the captions
        std::vector<int> Chars; // caption lengths (6 pixels a character + 12, at least 42)
        bool RaggedRight;
        std::vector<std::vector<int>> Rows;
        std::vector<int> FinalWidths;
    };
    // Available extent is Width - 4 ("Tabs", no intervals).
    const Case Cases[] = {
        // Four equal tabs of which three fit: two rows of two, each filling the strip.
        {164, 50, {1, 1, 1, 1}, false, {{0, 1}, {2, 3}}, {80, 80, 80, 80}},
        {164, 50, {1, 1, 1, 1}, true, {{0, 1}, {2, 3}}, {50, 50, 50, 50}},
        // An exact fit stays one row.
        {154, 50, {1, 1, 1}, false, {{0, 1, 2}}, {50, 50, 50}},
        // Free space spread by width, the last tab taking what rounding leaves.
        {104, 0, {5, 6, 7}, false, {{0, 1}, {2}}, {46, 54, 100}},
        {104, 0, {5, 6, 7}, true, {{0, 1}, {2}}, {42, 48, 54}},
    };
    for (const Case& K : Cases) {
        auto* C = new TcxTabControl(Form);
        C->SetParent(Form);
        ASSERT_EQ(C->GetCanvas()->TextWidth("x"), 6);
        C->SetBounds(0, 0, K.Width, 200);
        C->SetStyle(cxPCTabsStyle);
        C->SetMultiLine(true);
        C->SetRaggedRight(K.RaggedRight);
        C->SetTabWidth(static_cast<SmallInt>(K.TabWidth));
        for (int N : K.Chars)
            C->GetTabs()->Add(std::string(N, 'x'));
        Pump();
        EXPECT_EQ(Rows(C), K.Rows) << K.Width;
        std::vector<int> W;
        for (int V = 0; V < C->GetVisibleTabCount(); ++V)
            W.push_back(C->GetVisibleTabs()->GetTab(V)->NormalWidth);
        EXPECT_EQ(W, K.FinalWidths) << K.Width;
        delete C;
    }
}

TEST_F(TcxPCTest, OverWideTabAloneInItsRow) {
    auto* C = new TcxTabControl(Form);
    C->SetParent(Form);
    C->SetBounds(0, 0, 104, 200);
    C->SetStyle(cxPCTabsStyle);
    C->SetMultiLine(true);
    C->GetTabs()->Add("ab");
    C->GetTabs()->Add(std::string(40, 'x'));
    C->GetTabs()->Add("cd");
    Pump();
    ASSERT_EQ(C->GetRowCount(), 3);
    EXPECT_EQ(Rows(C), (std::vector<std::vector<int>>{{0}, {1}, {2}}));
    EXPECT_EQ(C->GetVisibleTabs()->GetTab(1)->NormalWidth, 100);
}

TEST_F(TcxPCTest, SelectedRowMovesToThePage) {
    struct Case {
        TcxTabPosition Position;
        bool ScrollOpposite;
        int ExpectedVisibleRow, ExpectedRowsBefore;
    };
    // Six tabs of 50 in a strip of 100: three rows of two; tab 0 is in row 0.
    const Case Cases[] = {
        {tpTop, false, 2, 3},
        {tpTop, true, 0, 1},
        {tpBottom, false, 0, 0},
    };
    for (const Case& K : Cases) {
        auto* C = new TcxTabControl(Form);
        C->SetParent(Form);
        C->SetBounds(0, 0, 104, 250);
        C->SetStyle(cxPCTabsStyle);
        C->SetMultiLine(true);
        C->SetTabPosition(K.Position);
        C->SetScrollOpposite(K.ScrollOpposite);
        C->SetTabWidth(50);
        for (int I = 0; I < 6; ++I)
            C->GetTabs()->Add("t");
        C->SetTabIndex(0);
        Pump();
        ASSERT_EQ(C->GetRowCount(), 3);
        EXPECT_EQ(C->GetVisibleTabs()->GetTab(0)->VisibleRow, K.ExpectedVisibleRow) << int(K.Position);
        EXPECT_EQ(C->GetRowsBefore(), K.ExpectedRowsBefore) << int(K.Position);
        // The selected tab touches the page frame.
        const TRect Tab = C->GetTabNormalRect(0);
        const TRect Page = C->GetPainter()->GetPageFrameRect();
        if (K.Position == tpTop && !K.ScrollOpposite) {
            EXPECT_EQ(Tab.Bottom + 2, Page.Top);
        }
        if (K.Position == tpBottom) {
            EXPECT_EQ(Tab.Top - 2, Page.Bottom);
        }
        delete C;
    }
}

TEST_F(TcxPCTest, FactoryStylesAndErrors) {
    TcxPCPaintersFactory* F = PaintersFactory();
    ASSERT_EQ(F->GetCount(), 4);
    const char* Names[] = {"Tabs", "Buttons", "FlatButtons", "Flat"};
    const TcxPCStyleID IDs[] = {1, 2, 3, 5};
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(F->GetClass(I)->StyleID, IDs[I]);
        EXPECT_STREQ(F->GetClass(I)->StyleName, Names[I]);
        EXPECT_EQ(F->FindByStyleID(IDs[I]), F->GetClass(I));
    }
    EXPECT_EQ(F->FindByStyleID(4), nullptr);
    struct Case {
        TcxLookAndFeelKind Kind;
        bool Native;
        TcxPCStyleID Style;
    };
    const Case Cases[] = {{lfStandard, false, 1},
                          {lfFlat, false, 3},
                          {lfUltraFlat, false, 5},
                          {lfFlat, true, 3},
                          {lfUltraFlat, true, 5}};
    for (const Case& K : Cases) {
        TcxLookAndFeel L(nullptr);
        L.SetKind(K.Kind);
        L.SetNativeStyle(K.Native);
        TcxPCStyleID S = F->GetStyleByLookAndFeel(&L);
        if (S == -1) S = F->GetDefaultStyleID(&L);
        EXPECT_EQ(S, K.Style) << int(K.Kind) << K.Native;
    }
    try {
        F->GetPainterInstance(nullptr, nullptr);
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "TcxPCPaintersFactory.GetPainterInstance: PCPainterClass is nil");
    }
    cxPCUnregisterPainters();
    try {
        F->GetDefaultStyleID(nullptr);
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "TcxPCPaintersFactory.GetDefaultStyleID: There are no styles registered");
    }
    cxPCRegisterPainters();
    EXPECT_EQ(F->GetCount(), 4);
}

TEST_F(TcxPCTest, StyleFollowsLookAndFeelWhileZero) {
    TcxTabControl* C = Make(300, 3, 50, 0);
    EXPECT_EQ(C->GetStyle(), 0);
    C->GetLookAndFeel()->SetKind(lfFlat);
    EXPECT_EQ(C->GetPainter()->GetClass()->StyleID, 3);
    C->GetLookAndFeel()->SetKind(lfStandard);
    EXPECT_EQ(C->GetPainter()->GetClass()->StyleID, 1);
    C->SetStyle(2);
    C->GetLookAndFeel()->SetKind(lfUltraFlat);
    EXPECT_EQ(C->GetStyle(), 2);
    EXPECT_EQ(C->GetPainter()->GetClass()->StyleID, 2);
    C->SetStyle(4);
    EXPECT_EQ(C->GetStyle(), 2);
}

TEST_F(TcxPCTest, TabHeights) {
    // Fixed metrics: the default font is 13 high, so "Zg" + 8 = 21 ("Tabs": - 3 = 18).
    struct Case {
        TcxPCStyleID Style;
        int TabHeight, FontHeight, Expected;
    };
    const Case Cases[] = {
        {1, 0, 13, 18}, {1, 10, 13, 18}, {1, 40, 13, 40}, {1, 0, 24, 29},
        {2, 0, 13, 21}, {2, 10, 13, 21}, {5, 0, 13, 17},  {5, 40, 13, 36},
    };
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(300, 2, 50, K.Style);
        C->GetFont()->SetHeight(-K.FontHeight);
        C->SetTabHeight(static_cast<SmallInt>(K.TabHeight));
        Pump();
        EXPECT_EQ(C->GetTabs()->TabNormalHeight, K.Expected) << K.Style << " " << K.TabHeight;
        delete C;
    }
}

TEST_F(TcxPCTest, CaptionCutting) {
    TcxTabControl* C = Make(300, 1, 50);
    TcxCanvas* Canvas = C->GetCanvas();
    const int Ch = Canvas->TextWidth("x");
    struct Case {
        const char* Text;
        int Width;
        const char* Expected;
        bool Cut;
    };
    const Case Cases[] = {
        {"abcdef", 6 * Ch, "abcdef", false}, {"abcdef", 5 * Ch, "ab...", true},    {"abcdef", Ch, "a", true},
        {"&abcdef", 4 * Ch, "&a...", true},  {"a&&bcdef", 5 * Ch, "a&&...", true},
    };
    for (const Case& K : Cases) {
        bool Cut = false;
        EXPECT_EQ(cxPCCutText(Canvas, K.Text, K.Width, Cut), K.Expected) << K.Text << " " << K.Width;
        EXPECT_EQ(Cut, K.Cut) << K.Text;
    }
}

TEST_F(TcxPCTest, PaintLeavesNoClipAndKeepsTabsOverPage) {
    TcxTabControl* C = Make(300, 3, 60);
    C->SetColor(clWhite);
    C->SetTabIndex(1);
    C->Repaint();
    Pump();
    EXPECT_EQ(C->GetPainter()->GetClipStackDepth(), 0);
    // Inside the main tab: its face colour, not the control's white.
    const TRect Main = C->GetTabFullRect(1);
    EXPECT_EQ(TestWindowPixel(C->GetHandle(), Main.Left + 3, Main.Top + 3), ColorToRGB(clBtnFace));
    // The page inside its frame is the control's colour.
    const TRect Page = C->GetPainter()->GetPageFrameRect();
    EXPECT_EQ(TestWindowPixel(C->GetHandle(), Page.Left + 5, Page.Top + 5), ColorToRGB(clWhite));
    // The frame's outer top-left line.
    EXPECT_EQ(TestWindowPixel(C->GetHandle(), Page.Left - 2, Page.Bottom - 3), ColorToRGB(clBtnHighlight));
}

// Each part is drawn inside its own clip, which is then restored with the
// part cut out; an empty part, or one hidden by the current clip, is
// skipped unless it replaces the clip.
TEST_F(TcxPCTest, ClipStackPushesAndRestores) {
    TcxTabControl* C = Make(300, 3, 60);
    TcxPCCustomPainter* P = C->GetPainter();
    TBitmap Bitmap(100, 100);
    TcxCanvas Canvas(Bitmap.GetCanvas());
    P->Paint(&Canvas);
    ASSERT_EQ(P->GetClipStackDepth(), 0);
    SelectClipRgn(Canvas.GetHandle(), nullptr);
    auto Visible = [&](int X, int Y) { return Canvas.RectVisible(TRect{X, Y, X + 1, Y + 1}); };
    const TRect Outer{10, 10, 60, 60}, Inner{20, 20, 30, 30};
    ASSERT_TRUE(P->BeginClip(Outer, false));
    EXPECT_EQ(P->GetClipStackDepth(), 1);
    EXPECT_FALSE(Visible(5, 5));
    ASSERT_TRUE(P->BeginClip(Inner, false));
    EXPECT_EQ(P->GetClipStackDepth(), 2);
    EXPECT_FALSE(Visible(40, 40));
    EXPECT_TRUE(Visible(25, 25));
    P->EndClip(Inner);
    EXPECT_EQ(P->GetClipStackDepth(), 1);
    EXPECT_FALSE(Visible(25, 25)) << "the inner part is cut out";
    EXPECT_TRUE(Visible(40, 40));
    EXPECT_FALSE(Visible(5, 5)) << "still inside the outer part";
    P->EndClip(Outer);
    EXPECT_EQ(P->GetClipStackDepth(), 0);
    EXPECT_TRUE(Visible(5, 5));
    EXPECT_FALSE(Visible(40, 40)) << "the outer part is cut out";
    // Skipped parts push nothing.
    EXPECT_FALSE(P->BeginClip(TRect{70, 70, 70, 80}, false));
    EXPECT_FALSE(P->BeginClip(TRect{30, 30, 50, 50}, false));
    EXPECT_EQ(P->GetClipStackDepth(), 0);
    // Replacing the clip shows even a part cut out before.
    ASSERT_TRUE(P->BeginClip(TRect{30, 30, 50, 50}, true));
    EXPECT_TRUE(Visible(40, 40));
    EXPECT_FALSE(Visible(80, 80));
    P->EndClip(TRect{30, 30, 50, 50});
    EXPECT_EQ(P->GetClipStackDepth(), 0);
}

// Paint order: "Tabs" draws its enlarged main tab first and the others
// after it, "Flat" and "Buttons" in visible order; every tab is drawn once.
TEST_F(TcxPCTest, TabsPaintOrder) {
    struct Case {
        TcxPCStyleID Style;
        std::vector<int> Order;
    };
    const Case Cases[] = {
        {cxPCTabsStyle, {2, 0, 1, 3}}, {cxPCFlatStyle, {0, 1, 2, 3}}, {cxPCButtonsStyle, {0, 1, 2, 3}}};
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(300, 4, 60, K.Style);
        C->SetTabIndex(2);
        std::vector<int> Drawn;
        C->SetOwnerDraw(true);
        C->OnDrawTab = [&](TcxCustomTabControl*, TcxTab* Tab, bool&) { Drawn.push_back(Tab->GetIndex()); };
        C->Repaint();
        Pump();
        EXPECT_EQ(Drawn, K.Order) << K.Style;
        delete C;
    }
}

TEST_F(TcxPCTest, KeyboardTable) {
    struct Case {
        TcxTabPosition Position;
        int Start;
        WORD Key;
        TShiftState Shift;
        int Expected;
        bool Handled;
        bool Rotate = false;
        TcxPCOptions Options{};
    };
    const Case Cases[] = {
        {tpTop, 3, VK_TAB, {ssCtrl}, 0, true},
        {tpTop, 0, VK_TAB, {ssCtrl, ssShift}, 3, true},
        {tpTop, 3, VK_RIGHT, {}, 3, true},
        {tpTop, 1, VK_RIGHT, {}, 2, true},
        {tpTop, 1, VK_LEFT, {}, 0, true},
        {tpTop, 2, VK_HOME, {}, 0, true},
        {tpTop, 0, VK_END, {}, 3, true},
        {tpTop, 1, VK_TAB, {}, 1, false},
        {tpTop, 1, VK_RIGHT, {ssAlt}, 1, false},
        // Tabs on the left without Rotate run against their axis.
        {tpLeft, 2, VK_DOWN, {}, 1, true},
        {tpLeft, 2, VK_UP, {}, 3, true},
        {tpTop, 1, VK_RIGHT, {ssShift, ssAlt}, 1, false},
        // Against the axis Home and End swap ends.
        {tpLeft, 2, VK_HOME, {}, 3, true},
        {tpLeft, 2, VK_END, {}, 0, true},
        // Turned side tabs, or text running down, keep to the axis.
        {tpLeft, 2, VK_DOWN, {}, 3, true, true},
        {tpLeft, 2, VK_DOWN, {}, 3, true, false, TcxPCOptions{pcoTopToBottomText}},
        // Top tabs turned with text running down run against it.
        {tpTop, 1, VK_RIGHT, {}, 0, true, true, TcxPCOptions{pcoTopToBottomText}},
        {tpTop, 1, VK_HOME, {}, 3, true, true, TcxPCOptions{pcoTopToBottomText}},
    };
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(300, 4, 50);
        C->SetTabPosition(K.Position);
        C->SetRotate(K.Rotate);
        C->SetOptions(K.Options);
        C->SetTabIndex(K.Start);
        Word Key = K.Key;
        EXPECT_EQ(C->HandleTabKeys(Key, K.Shift), K.Handled) << K.Key;
        EXPECT_EQ(C->GetTabIndex(), K.Expected) << int(K.Position) << " " << K.Key;
        delete C;
    }
}

TEST_F(TcxPCTest, DisabledTabsAreSkippedByKeys) {
    TcxTabControl* C = Make(300, 4, 50);
    C->GetTabs()->GetTab(1)->SetEnabled(false);
    C->SetTabIndex(0);
    Word Key = VK_RIGHT;
    C->HandleTabKeys(Key, {});
    EXPECT_EQ(C->GetTabIndex(), 2);
}

TEST_F(TcxPCTest, ClickSelectsAndChangingVetoes) {
    TcxTabControl* C = Make(300, 3, 60);
    int Changes = 0;
    bool Allow = true;
    C->OnChange = [&](TObject*) { ++Changes; };
    C->OnChanging = [&](TObject*, bool& A) { A = Allow; };
    const TRect R = C->GetTabNormalRect(2);
    Click(C, R.Left + 5, R.Top + 5);
    EXPECT_EQ(C->GetTabIndex(), 2);
    EXPECT_EQ(Changes, 1);
    Allow = false;
    const TRect R1 = C->GetTabNormalRect(1);
    Click(C, R1.Left + 5, R1.Top + 5);
    EXPECT_EQ(C->GetTabIndex(), 2);
    EXPECT_EQ(Changes, 1);
}

TEST_F(TcxPCTest, ButtonsStyleMultiSelect) {
    TcxTabControl* C = Make(300, 3, 60, cxPCButtonsStyle);
    C->SetTabIndex(0);
    C->GetTabs()->GetTab(1)->SetSelected(true);
    EXPECT_TRUE(C->IsMultiSelect());
    const TRect R = C->GetTabNormalRect(2);
    TestKey(VK_CONTROL, true);
    Click(C, R.Left + 5, R.Top + 5);
    TestKey(VK_CONTROL, false);
    EXPECT_TRUE(C->GetTabs()->GetTab(2)->GetSelected());
    EXPECT_EQ(C->GetTabIndex(), 0);
}

} // namespace

namespace {

// "Flat" navigator buttons: 13 x 13, 6 pixels in from the tab-side edge,
// one pixel at both ends of the group and four between the buttons; a hot
// button is framed light then dark, a pressed one the reverse, others are
// plain in the lightened face colour.
TEST_F(TcxPCTest, FlatNavigatorButtons) {
    TcxTabControl* C = Make(200, 8, 50, cxPCFlatStyle);
    C->SetOptions(TcxPCOptions{pcoGoDialog});
    C->SetHotTrack(true);
    Pump();
    ASSERT_EQ(C->GetNavigatorButtons(), (TcxPCNavigatorButtons{nbTopLeft, nbBottomRight, nbGoDialog}));
    auto* P = static_cast<TcxPCStandardPainter*>(C->GetPainter());
    std::vector<std::pair<TcxPCNavigatorButton, TRect>> Got;
    for (const auto& B : P->GetNavigatorButtonList())
        Got.push_back({B.Button, B.Rect});
    const int W = C->GetWidth(), Start = W - (3 * 13 + 2 * 4 + 2);
    const std::vector<std::pair<TcxPCNavigatorButton, TRect>> Expected = {
        {nbGoDialog, TRect{Start + 1, 6, Start + 14, 19}},
        {nbTopLeft, TRect{Start + 18, 6, Start + 31, 19}},
        {nbBottomRight, TRect{Start + 35, 6, Start + 48, 19}},
    };
    ASSERT_EQ(Got.size(), Expected.size());
    for (size_t I = 0; I < Got.size(); ++I) {
        EXPECT_EQ(Got[I].first, Expected[I].first) << I;
        EXPECT_TRUE(EqualRect(&Got[I].second, &Expected[I].second)) << I;
    }
    // The tabs end before the group.
    EXPECT_LE(C->GetTabNormalRect(C->GetLastShownIndex()).Left, Start);
    C->Repaint();
    Pump();
    const TRect Next = Expected[2].second;
    auto Px = [&](int X, int Y) { return TestWindowPixel(C->GetHandle(), X, Y); };
    EXPECT_EQ(Px(Next.Left, Next.Top), ColorToRGB(cxPCLightBtnFaceColor())) << "normal: no frame";
    EXPECT_EQ(Px(Next.Left - 2, Next.Top + 5), ColorToRGB(C->GetColor())) << "the gap between buttons";
    MoveTo(C, Next.Left + 2, Next.Top + 2);
    ASSERT_EQ(C->GetNavigatorButtonState(nbBottomRight), nbsHotTrack);
    EXPECT_EQ(Px(Next.Left, Next.Top), ColorToRGB(cl3DLight)) << "hot: raised";
    EXPECT_EQ(Px(Next.Right - 1, Next.Bottom - 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(Px(Next.Left + 1, Next.Top + 1), ColorToRGB(clBtnFace));
    Press(C, Next.Left + 2, Next.Top + 2);
    ASSERT_EQ(C->GetNavigatorButtonState(nbBottomRight), nbsPressed);
    EXPECT_EQ(Px(Next.Left, Next.Top), ColorToRGB(cl3DDkShadow)) << "pressed: sunken";
    EXPECT_EQ(Px(Next.Right - 1, Next.Bottom - 1), ColorToRGB(cl3DLight));
    Release(C, Next.Left + 2, Next.Top + 2);
    delete C;
}

} // namespace

namespace {

// Side tabs carry their captions turned: bottom to top by default, top to
// bottom with pcoTopToBottomText; the ink box is taller than wide and the
// heavy start of "MMMMi" sits at the bottom or the top.
TEST_F(TcxPCTest, VerticalCaptionsAreTurned) {
    struct TCase {
        bool TopToBottom;
        bool HeavyAtBottom;
    };
    for (TCase K : {TCase{false, true}, TCase{true, false}}) {
        auto* C = new TcxTabControl(Form);
        C->SetParent(Form);
        C->SetBounds(0, 0, 200, 200);
        C->SetStyle(cxPCTabsStyle);
        C->SetTabPosition(tpLeft);
        C->GetFont()->SetColor(clRed);
        if (K.TopToBottom) C->SetOptions(TcxPCOptions{pcoTopToBottomText});
        C->GetTabs()->Add("MMMMi");
        C->GetTabs()->Add("Other");
        C->SetTabIndex(1);
        C->Repaint();
        Pump();
        const TRect R = C->GetTabFullRect(0);
        TRect Box{1 << 20, 1 << 20, -1, -1};
        int Top = 0, Bottom = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                const COLORREF P = TestWindowPixel(C->GetHandle(), X, Y);
                if ((P & 0xFF) < 0x80 || ((P >> 8) & 0xFF) > 0x60) continue; // red ink only
                Box.Left = std::min<int>(Box.Left, X), Box.Right = std::max<int>(Box.Right, X + 1);
                Box.Top = std::min<int>(Box.Top, Y), Box.Bottom = std::max<int>(Box.Bottom, Y + 1);
                (Y < (R.Top + R.Bottom) / 2 ? Top : Bottom) += 1;
            }
        ASSERT_GT(Box.Right, Box.Left) << K.TopToBottom;
        EXPECT_GT(Box.Height(), 2 * Box.Width()) << K.TopToBottom;
        if (K.HeavyAtBottom)
            EXPECT_GT(Bottom, Top);
        else
            EXPECT_GT(Top, Bottom);
        delete C;
    }
}

} // namespace

namespace {

// "Flat": neighbours of a row are parted by a face-coloured line, and each
// row has a line on its page side (white for top tabs, clBtnText for
// bottom tabs) reaching 3 pixels past its first and last tab; the main tab
// stays over both.
TEST_F(TcxPCTest, FlatSeparatorsAndRowLines) {
    struct Case {
        TcxTabPosition Position;
        TColor RowLine;
    };
    for (const Case K : {Case{tpTop, clWhite}, Case{tpBottom, clBtnText}}) {
        TcxTabControl* C = Make(300, 3, 50, cxPCFlatStyle);
        C->SetTabPosition(K.Position);
        C->SetColor(clYellow);
        C->SetTabIndex(0);
        C->Repaint();
        Pump();
        auto Px = [&](int X, int Y) { return TestWindowPixel(C->GetHandle(), X, Y); };
        const TRect T1 = C->GetTabNormalRect(1), T2 = C->GetTabNormalRect(2);
        const int Mid = (T1.Top + T1.Bottom) / 2;
        ASSERT_EQ(T2.Left, T1.Right + 1) << "an interval of one pixel";
        EXPECT_EQ(Px(T1.Right, Mid), ColorToRGB(clBtnFace)) << int(K.Position);
        EXPECT_EQ(Px(T1.Right - 3, Mid), ColorToRGB(cxPCLightBtnFaceColor())) << int(K.Position);
        const int LineY = K.Position == tpTop ? T1.Bottom : T1.Top - 1;
        EXPECT_EQ(Px(T1.Left + 5, LineY), ColorToRGB(K.RowLine)) << int(K.Position);
        EXPECT_EQ(Px(T2.Right + 2, LineY), ColorToRGB(K.RowLine)) << int(K.Position);
        EXPECT_EQ(Px(T2.Right + 3, LineY), ColorToRGB(clYellow)) << int(K.Position);
        // The main tab opens toward the page: its face, not the line.
        const TRect M = C->GetTabNormalRect(0);
        EXPECT_EQ(Px(M.Left + 5, LineY), ColorToRGB(clBtnFace)) << int(K.Position);
        delete C;
    }
}

} // namespace

namespace {

// Selecting a tab that is already in view enlarges it at once (no relayout
// follows), and the previous main tab returns to its normal size.
TEST_F(TcxPCTest, TheMainTabIsEnlargedWhenSelected) {
    struct Case {
        TcxPCStyleID Style;
        TcxPCOffsets Main;
    };
    const Case Cases[] = {
        {cxPCTabsStyle, {-2, -2, 2, 1}}, {cxPCFlatStyle, {-1, -1, 1, 1}}, {cxPCButtonsStyle, {}}};
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(300, 3, 50, K.Style);
        C->SetTabIndex(0);
        C->SetTabIndex(1);
        const TRect N = C->GetTabNormalRect(1), F = C->GetTabFullRect(1);
        EXPECT_EQ(F.Left - N.Left, K.Main.Left) << K.Style;
        EXPECT_EQ(F.Top - N.Top, K.Main.Top) << K.Style;
        EXPECT_EQ(F.Right - N.Right, K.Main.Right) << K.Style;
        EXPECT_EQ(F.Bottom - N.Bottom, K.Main.Bottom) << K.Style;
        const TRect N0 = C->GetTabNormalRect(0), F0 = C->GetTabFullRect(0);
        EXPECT_TRUE(EqualRect(&N0, &F0)) << K.Style;
        delete C;
    }
}

} // namespace

namespace {

// Across the text, the image and the caption are centred between the
// style's offsets ("Tabs": image 1/0, main 1/3; text 1/-1, main 1/2); a
// main tab joined to the page above it or to its left (bottom tabs, right
// tabs with bottom-to-top text) has its text offsets grown and swapped.
TEST_F(TcxPCTest, ContentIsCentredBetweenItsOffsets) {
    struct Case {
        TcxTabPosition Position;
        int Visible;             // tab 1 is the main tab
        int TextNear, TextFar;   // offsets on the top (left for side tabs) and the other side
        int ImageNear, ImageFar; // -1: not checked
    };
    const Case Cases[] = {
        {tpTop, 0, 1, -1, 1, 0},   {tpTop, 1, 1, 2, 1, 3},     {tpBottom, 0, 1, -1, 1, 0},
        {tpBottom, 1, 3, 1, 1, 3}, {tpRight, 1, 3, 1, -1, -1},
    };
    auto* Images = new TImageList(Form);
    Images->SetWidth(16);
    Images->SetHeight(16);
    for (int I = 0; I < 3; ++I) {
        TBitmap B(16, 16);
        Images->Add(&B, nullptr);
    }
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(300, 3, 60);
        C->SetImages(Images);
        C->SetTabPosition(K.Position);
        C->SetTabIndex(1);
        C->Repaint();
        Pump();
        auto* P = static_cast<TcxPCStandardPainter*>(C->GetPainter());
        P->PrepareTabContent(K.Visible);
        const int TextHeight = C->GetCanvas()->TextHeight("Zg");
        const TRect F = C->GetTabFullRect(K.Visible);
        const bool Side = K.Position == tpLeft || K.Position == tpRight;
        const int Extent = Side ? F.Width() : F.Height();
        const TRect& T = P->GetContentTextRect();
        EXPECT_EQ((Side ? T.Left - F.Left : T.Top - F.Top),
                  K.TextNear + (Extent - K.TextNear - K.TextFar - TextHeight) / 2)
            << int(K.Position) << " " << K.Visible;
        if (K.ImageNear >= 0) {
            const TRect& I = P->GetContentImageRect();
            EXPECT_EQ(I.Top - F.Top, K.ImageNear + (Extent - K.ImageNear - K.ImageFar - 16) / 2)
                << int(K.Position) << " " << K.Visible;
        }
        delete C;
    }
}

} // namespace

namespace {

// A tab's orientation code: its side and the turn of its text (none,
// bottom to top, top to bottom).
TEST_F(TcxPCTest, OrientationCodes) {
    struct Case {
        TcxTabPosition Position;
        bool Rotate, TopToBottom;
        int Code;
    };
    const Case Cases[] = {
        {tpTop, false, false, 1},     {tpTop, true, false, 2},     {tpTop, true, true, 3},
        {tpBottom, false, false, 10}, {tpBottom, true, false, 11}, {tpBottom, true, true, 12},
        {tpLeft, true, false, 6},     {tpLeft, false, false, 4},   {tpLeft, false, true, 5},
        {tpRight, true, false, 9},    {tpRight, false, false, 7},  {tpRight, false, true, 8},
    };
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(300, 2, 50);
        C->SetTabPosition(K.Position);
        C->SetRotate(K.Rotate);
        if (K.TopToBottom) C->SetOptions(TcxPCOptions{pcoTopToBottomText});
        EXPECT_EQ(C->GetTabOrientationCode(0), K.Code) << int(K.Position) << K.Rotate << K.TopToBottom;
        delete C;
    }
}

// The sizes each style answers: intervals along a row and between rows,
// the least visible part of a tab, the least tab width and height, and the
// navigator buttons (20 across, 20 along, the list button 12, 13 beside
// side tabs).
TEST_F(TcxPCTest, PerStyleSizes) {
    struct Case {
        TcxPCStyleID Style;
        TSize Intervals;
        int MinWidth, MinHeight;
    };
    const Case Cases[] = {
        {cxPCTabsStyle, {0, 0}, 42, 18},
        {cxPCButtonsStyle, {3, 3}, 42, 20},
        {cxPCFlatButtonsStyle, {10, 3}, 42, 20},
        {cxPCFlatStyle, {1, 6}, 12, 17},
    };
    for (const Case& K : Cases) {
        TcxTabControl* C = Make(300, 2, 50, K.Style);
        auto* P = static_cast<TcxPCStandardPainter*>(C->GetPainter());
        EXPECT_EQ(P->GetTabsIntervals().cx, K.Intervals.cx) << K.Style;
        EXPECT_EQ(P->GetTabsIntervals().cy, K.Intervals.cy) << K.Style;
        EXPECT_EQ(P->GetMinTabVisiblePart().cx, 4) << K.Style;
        EXPECT_EQ(P->GetMinTabVisiblePart().cy, 4) << K.Style;
        EXPECT_EQ(P->GetMinTabNormalWidth(), K.MinWidth) << K.Style;
        EXPECT_EQ(P->GetMinTabNormalHeight(), K.MinHeight) << K.Style;
        if (K.Style != cxPCFlatStyle) {
            EXPECT_EQ(P->GetNavigatorButtonThickness(), 20) << K.Style;
            EXPECT_EQ(P->GetNavigatorButtonLength(nbTopLeft), 20) << K.Style;
            EXPECT_EQ(P->GetNavigatorButtonLength(nbGoDialog), 12) << K.Style;
            C->SetTabPosition(tpLeft);
            EXPECT_EQ(P->GetNavigatorButtonLength(nbGoDialog), 13) << K.Style;
        }
        delete C;
    }
}

} // namespace

namespace {

// With a button style the arrows move a focus mark and leave the selection;
// Space or Enter selects the marked tab; Ctrl+Tab still selects at once.
TEST_F(TcxPCTest, ButtonStylesMoveAFocusMark) {
    TcxTabControl* C = Make(300, 4, 50, cxPCButtonsStyle);
    C->SetTabIndex(0);
    struct Step {
        WORD Key;
        TShiftState Shift;
        int Focused, Selected;
    };
    const Step Steps[] = {
        {VK_RIGHT, {}, 1, 0}, {VK_RIGHT, {}, 2, 0},   {VK_SPACE, {}, -1, 2},
        {VK_END, {}, 3, 2},   {VK_RETURN, {}, -1, 3}, {VK_TAB, {ssCtrl}, -1, 0},
    };
    for (const Step& S : Steps) {
        Word Key = S.Key;
        EXPECT_TRUE(C->HandleTabKeys(Key, S.Shift)) << S.Key;
        EXPECT_EQ(C->GetFocusedTabVisibleIndex(), S.Focused) << S.Key;
        EXPECT_EQ(C->GetTabIndex(), S.Selected) << S.Key;
    }
}

// Event locks come in pairs: an unlock without its lock would leave the
// count below zero, and the next lock would silence nothing.
TEST_F(TcxPCTest, AnEventUnlockWithoutItsLockStopsTheCheckedBuild) {
#if defined(KELDRO_CHECKED)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TcxTabControl* C = Make(300, 2, 60);
    C->LockEvents();
    EXPECT_TRUE(C->AreEventsLocked());
    C->UnlockEvents();
    EXPECT_FALSE(C->AreEventsLocked());
    EXPECT_DEATH(C->UnlockEvents(), "invariant failed: FEventLockCount > 0");
#else
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}

} // namespace

namespace {

// In the designer a press on a scroll arrow or on a tab other than the
// selected one works the control (the design hit test answers 1); on the
// selected tab, the list button, the page and everywhere while not
// designing or with the tabs hidden, the designer keeps the mouse.
TEST_F(TcxPCTest, TheDesignHitTestTakesArrowsAndOtherTabsWhileDesigning) {
    enum TWhere { wOtherTab, wMainTab, wPrev, wNext, wList, wPage, wCount };
    const char* const Names[wCount] = {"another tab",    "the selected tab", "the previous arrow",
                                       "the next arrow", "the list button",  "the page"};
    struct TCase {
        const char* Name;
        bool Designing, HideTabs;
        int Answers[wCount];
    };
    const TCase Cases[] = {
        {"designing", true, false, {1, 0, 1, 1, 0, 0}},
        {"not designing", false, false, {0, 0, 0, 0, 0, 0}},
        {"designing, tabs hidden", true, true, {0, 0, 0, 0, 0, 0}},
    };
    const std::function<TcxCustomTabControl*()> Makers[] = {
        [&]() -> TcxCustomTabControl* { return Make(200, 8, 50); },
        [&]() -> TcxCustomTabControl* {
            auto* PC = new TcxPageControl(Form);
            PC->SetParent(Form);
            PC->SetBounds(0, 0, 200, 150);
            PC->SetStyle(cxPCTabsStyle);
            PC->SetTabWidth(50);
            for (int I = 0; I < 8; ++I) {
                auto* Sheet = new TcxTabSheet(PC);
                Sheet->SetCaption("P" + std::to_string(I));
                Sheet->SetPageControl(PC);
            }
            Pump();
            return PC;
        },
    };
    for (const auto& MakeControl : Makers) {
        for (const TCase& K : Cases) {
            TcxCustomTabControl* C = MakeControl();
            SCOPED_TRACE(testing::Message() << C->ClassName() << ", " << K.Name);
            C->SetOptions(TcxPCOptions{pcoGoDialog});
            C->SetTabIndex(1);
            Pump();
            ASSERT_EQ(C->GetNavigatorButtons(),
                      (TcxPCNavigatorButtons{nbTopLeft, nbBottomRight, nbGoDialog}));
            ASSERT_EQ(C->GetMainTabVisibleIndex(), 1);
            TPoint Points[wCount];
            auto Centre = [](const TRect& R) {
                return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
            };
            Points[wOtherTab] = Centre(C->GetTabVisibleRect(0));
            Points[wMainTab] = Centre(C->GetTabVisibleRect(1));
            for (const auto& B :
                 static_cast<TcxPCStandardPainter*>(C->GetPainter())->GetNavigatorButtonList())
                Points[B.Button == nbTopLeft       ? wPrev
                       : B.Button == nbBottomRight ? wNext
                                                   : wList] = Centre(B.Rect);
            Points[wPage] = Centre(C->GetPageArea());
            C->SetComponentStateFlag(csDesigning, K.Designing);
            C->SetHideTabs(K.HideTabs);
            for (int W = 0; W < wCount; ++W)
                EXPECT_EQ(C->Perform(CM_DESIGNHITTEST, MK_LBUTTON, MAKELPARAM(Points[W].X, Points[W].Y)),
                          K.Answers[W])
                    << Names[W];
            C->SetComponentStateFlag(csDesigning, false);
            delete C;
            Pump();
        }
    }
}

} // namespace

namespace {

// In a single-line strip a wheel step over the strip's band scrolls it by
// one tab, down forward and up back, and counts as handled even where the
// arrow of that way is disabled; over the page it scrolls nothing.
TEST_F(TcxPCTest, TheWheelScrollsTheStripOnlyOverItsBand) {
    TcxTabControl* C = Make(300, 10, 60);
    C->SetFocus();
    Pump();
    ASSERT_EQ(C->GetFirstShownIndex(), 0);
    const TRect Tab = C->GetTabNormalRect(0);
    struct Case {
        const char* Name;
        int Delta;
        int Y;
        Integer First;
    };
    const Case Cases[] = {{"down over the strip", -120, Tab.Top + 3, 1},
                          {"down over the page", -120, 120, 1},
                          {"down again", -120, Tab.Top + 3, 2},
                          {"up", 120, Tab.Top + 3, 1},
                          {"up", 120, Tab.Top + 3, 0},
                          {"up at the start", 120, Tab.Top + 3, 0}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        const TPoint P = At(C, 150, K.Y);
        MoveTo(C, 150, K.Y);
        TestMouseWheel(K.Delta, P.X, P.Y);
        Pump();
        EXPECT_EQ(C->GetFirstShownIndex(), K.First);
    }
}

// An accelerator selects the first visible, enabled tab that carries it and
// is answered; a key no such tab carries is left to others.
TEST_F(TcxPCTest, AnAcceleratorSelectsItsTab) {
    TcxTabControl* C = Make(400, 0, 60);
    for (const char* S : {"&Alpha", "&Beta", "Ga&mma", "&Delta", "&Bravo", "Eps&ilon"})
        C->GetTabs()->Add(S);
    C->GetTabs()->GetTab(3)->SetEnabled(false);
    C->GetTabs()->GetTab(5)->SetVisible(false);
    C->SetTabIndex(0);
    Pump();
    struct Case {
        char Key;
        LRESULT Answer;
        Integer TabIndex;
    };
    const Case Cases[] = {{'m', 1, 2}, {'B', 1, 1}, {'d', 0, 1}, {'i', 0, 1}, {'z', 0, 1}, {'a', 1, 0}};
    for (const Case& K : Cases) {
        EXPECT_EQ(C->Perform(CM_DIALOGCHAR, static_cast<WPARAM>(K.Key), 0), K.Answer) << K.Key;
        EXPECT_EQ(C->GetTabIndex(), K.TabIndex) << K.Key;
    }
}

// A tab's image index is its stored one, as the handler may change it, and
// -1 where no image of the list answers it.
TEST_F(TcxPCTest, AnImageIndexNeedsAnImageToShow) {
    TcxTabControl* C = Make(300, 3, 60);
    EXPECT_EQ(C->GetTabs()->GetTab(1)->GetImageIndex(), -1) << "no images";
    auto* Images = new TImageList(Form);
    Images->SetWidth(16);
    Images->SetHeight(16);
    for (int I = 0; I < 3; ++I) {
        auto* B = new TBitmap();
        B->SetWidth(16);
        B->SetHeight(16);
        Images->Add(B, nullptr);
        delete B;
    }
    C->SetImages(Images);
    Integer Given = -2;
    C->OnGetImageIndex = [&](TObject*, Integer, Integer& Index) {
        if (Given != -2) Index = Given;
    };
    struct Case {
        Integer Given;
        Integer Answer;
    };
    const Case Cases[] = {{-2, 1}, {2, 2}, {3, -1}, {-5, -1}, {0, 0}};
    for (const Case& K : Cases) {
        Given = K.Given;
        EXPECT_EQ(C->GetTabs()->GetTab(1)->GetImageIndex(), K.Answer) << K.Given;
    }
    Given = -2;
    C->GetTabs()->GetTab(1)->SetImageIndex(-7);
    EXPECT_EQ(C->GetTabs()->GetTab(1)->GetImageIndex(), -1) << "stored negative";
    C->SetImages(nullptr);
}

} // namespace

namespace {

// Holding an arrow scrolls the strip one tab at once, again after 300 ms
// and then every 150 ms; releasing the arrow or leaving it stops the repeat.
TEST_F(TcxPCTest, AHeldArrowRepeatsItsScroll) {
    TcxTabControl* C = Make(300, 20, 60);
    auto* P = static_cast<TcxPCStandardPainter*>(C->GetPainter());
    TRect Next{};
    for (const auto& B : P->GetNavigatorButtonList())
        if (B.Button == nbBottomRight) Next = B.Rect;
    ASSERT_FALSE(IsRectEmpty(&Next));
    const int X = (Next.Left + Next.Right) / 2, Y = (Next.Top + Next.Bottom) / 2;
    struct Case {
        const char* Name;
        bool Leave; // leave the arrow instead of releasing it
    };
    for (const Case& K : {Case{"released", false}, Case{"left", true}}) {
        SCOPED_TRACE(K.Name);
        C->SetTabIndex(0);
        C->MakeTabVisible(0);
        Pump();
        ASSERT_EQ(C->GetFirstShownIndex(), 0);
        MoveTo(C, X, Y);
        Press(C, X, Y);
        EXPECT_EQ(C->GetFirstShownIndex(), 1) << "one tab at once";
        Advance(299);
        EXPECT_EQ(C->GetFirstShownIndex(), 1);
        Advance(1);
        EXPECT_EQ(C->GetFirstShownIndex(), 2) << "after 300 ms";
        Advance(149);
        EXPECT_EQ(C->GetFirstShownIndex(), 2);
        Advance(1);
        EXPECT_EQ(C->GetFirstShownIndex(), 3) << "then every 150 ms";
        if (K.Leave)
            MoveTo(C, 20, 100);
        else
            Release(C, X, Y);
        Advance(600);
        EXPECT_EQ(C->GetFirstShownIndex(), 3) << "no repeat after";
        if (K.Leave) Release(C, 20, 100);
    }
}

} // namespace

namespace {

// The settings that take a range: a negative image border is ignored; a
// negative greatest turned width becomes 0 and a positive one below what
// the painter can draw is raised to it.
TEST_F(TcxPCTest, SettingsKeepToTheirRanges) {
    TcxTabControl* C = Make(300, 3, 60);
    C->SetImageBorder(4);
    C->SetImageBorder(-1);
    EXPECT_EQ(C->GetImageBorder(), 4);
    C->SetImageBorder(0);
    EXPECT_EQ(C->GetImageBorder(), 0);
    const int Least = C->GetPainter()->GetMinTabNormalWidth();
    ASSERT_GT(Least, 1);
    struct TCase {
        Integer Given, Kept;
    };
    const TCase Cases[] = {{-5, 0}, {1, Least}, {Least + 30, Least + 30}, {0, 0}};
    for (const TCase& K : Cases) {
        C->SetMaxRotatedTabWidth(K.Given);
        EXPECT_EQ(C->GetMaxRotatedTabWidth(), K.Kept) << K.Given;
    }
}

// With HotTrack on, the enabled tab under the pointer is hot; a disabled
// tab, a held left button, a disabled control or HotTrack off leave none.
TEST_F(TcxPCTest, HotTrackingFollowsThePointerOverEnabledTabs) {
    TcxTabControl* C = Make(300, 3, 60);
    C->GetTabs()->GetTab(2)->SetEnabled(false);
    auto Over = [&](int Tab) {
        const TRect R = C->GetTabNormalRect(Tab);
        MoveTo(C, R.Left + 5, R.Top + 5);
    };
    Over(1);
    EXPECT_EQ(C->GetHotTabVisibleIndex(), -1) << "HotTrack is off";
    C->SetHotTrack(true);
    EXPECT_EQ(C->GetHotTabVisibleIndex(), 1) << "switched on under the pointer";
    Over(0);
    EXPECT_EQ(C->GetHotTabVisibleIndex(), 0);
    Over(2);
    EXPECT_EQ(C->GetHotTabVisibleIndex(), -1) << "a disabled tab";
    MoveTo(C, 250, 120);
    EXPECT_EQ(C->GetHotTabVisibleIndex(), -1) << "off the tabs";
    Over(1);
    ASSERT_EQ(C->GetHotTabVisibleIndex(), 1);
    const TRect R = C->GetTabNormalRect(0);
    TestMouseButton(0, true, At(C, 250, 120).X, At(C, 250, 120).Y);
    Pump();
    MoveTo(C, R.Left + 5, R.Top + 5);
    EXPECT_EQ(C->GetHotTabVisibleIndex(), -1) << "the left button held";
    Release(C, R.Left + 5, R.Top + 5);
    Over(1);
    ASSERT_EQ(C->GetHotTabVisibleIndex(), 1);
    C->SetEnabled(false);
    Over(0);
    EXPECT_EQ(C->GetHotTabVisibleIndex(), -1) << "a disabled control";
    C->SetEnabled(true);
    Over(1);
    C->SetHotTrack(false);
    Over(0);
    EXPECT_EQ(C->GetHotTabVisibleIndex(), -1) << "HotTrack off again";
    // The arrows of a strip too long for the control: hot under the
    // pointer, never in a disabled control.
    TcxTabControl* Long = Make(300, 20, 60);
    Long->SetHotTrack(true);
    auto* P = static_cast<TcxPCStandardPainter*>(Long->GetPainter());
    TRect Next{};
    for (const auto& B : P->GetNavigatorButtonList())
        if (B.Button == nbBottomRight) Next = B.Rect;
    ASSERT_FALSE(IsRectEmpty(&Next));
    MoveTo(Long, (Next.Left + Next.Right) / 2, (Next.Top + Next.Bottom) / 2);
    EXPECT_EQ(Long->GetNavigatorButtonState(nbBottomRight), nbsHotTrack);
    MoveTo(Long, 150, 120);
    EXPECT_EQ(Long->GetNavigatorButtonState(nbBottomRight), nbsNormal);
    Long->SetEnabled(false);
    MoveTo(Long, (Next.Left + Next.Right) / 2, (Next.Top + Next.Bottom) / 2);
    Long->SetHotTrack(false);
    Long->SetHotTrack(true); // looks at the pointer again
    EXPECT_NE(Long->GetNavigatorButtonState(nbBottomRight), nbsHotTrack) << "a disabled control";
}

// Only the left button selects; a press on the strip of a control that
// hides it does nothing. With a button style the press only presses the
// tab: it is selected on release over the same tab, and moving off it
// lets it go.
TEST_F(TcxPCTest, PressesSelectAsTheStyleSays) {
    struct TCase {
        const char* Name;
        TcxPCStyleID Style;
        bool HideTabs;
        int Button;
        int PressedAfterPress, SelectedAfterPress, SelectedAfterRelease;
    };
    const TCase Cases[] = {
        {"tabs, left button", cxPCTabsStyle, false, 0, -1, 2, 2},
        {"tabs, right button", cxPCTabsStyle, false, 1, -1, 0, 0},
        {"tabs, middle button", cxPCTabsStyle, false, 2, -1, 0, 0},
        {"tabs hidden", cxPCTabsStyle, true, 0, -1, 0, 0},
        {"buttons, left button", cxPCButtonsStyle, false, 0, 2, 0, 2},
        {"buttons, right button", cxPCButtonsStyle, false, 1, -1, 0, 0},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TcxTabControl* C = Make(300, 3, 60, K.Style);
        C->SetTabIndex(0);
        const TRect R = C->GetTabNormalRect(2);
        C->SetHideTabs(K.HideTabs);
        Pump();
        Press(C, R.Left + 5, R.Top + 5, K.Button);
        EXPECT_EQ(C->GetPressedTabVisibleIndex(), K.PressedAfterPress);
        EXPECT_EQ(C->GetTabIndex(), K.SelectedAfterPress);
        Release(C, R.Left + 5, R.Top + 5, K.Button);
        EXPECT_EQ(C->GetPressedTabVisibleIndex(), -1);
        EXPECT_EQ(C->GetTabIndex(), K.SelectedAfterRelease);
        delete C;
    }
    // A button-style tab pressed and left before the release stays unselected.
    TcxTabControl* C = Make(300, 3, 60, cxPCButtonsStyle);
    C->SetTabIndex(0);
    const TRect R1 = C->GetTabNormalRect(1), R2 = C->GetTabNormalRect(2);
    Press(C, R1.Left + 5, R1.Top + 5);
    ASSERT_EQ(C->GetPressedTabVisibleIndex(), 1);
    MoveTo(C, R1.Left + 8, R1.Top + 6);
    EXPECT_EQ(C->GetPressedTabVisibleIndex(), 1) << "still on it";
    MoveTo(C, R2.Left + 5, R2.Top + 5);
    EXPECT_EQ(C->GetPressedTabVisibleIndex(), -1) << "moved off";
    Release(C, R2.Left + 5, R2.Top + 5);
    EXPECT_EQ(C->GetTabIndex(), 0) << "let go: nothing selected";
    // A release that arrives over another tab with no move before it.
    Press(C, R1.Left + 5, R1.Top + 5);
    ASSERT_EQ(C->GetPressedTabVisibleIndex(), 1);
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(R2.Left + 5, R2.Top + 5));
    Pump();
    EXPECT_EQ(C->GetPressedTabVisibleIndex(), -1);
    EXPECT_EQ(C->GetTabIndex(), 0) << "released over another tab: nothing selected";
}

// Only a painter that allows several selected tabs lets a tab other than
// the main one be selected.
TEST_F(TcxPCTest, WithoutMultiSelectionOnlyTheMainTabIsSelected) {
    TcxTabControl* C = Make(300, 3, 60, cxPCTabsStyle);
    C->SetTabIndex(0);
    C->GetTabs()->GetTab(1)->SetSelected(true);
    EXPECT_FALSE(C->GetTabs()->GetTab(1)->GetSelected());
    EXPECT_FALSE(C->IsMultiSelect());
    C->GetTabs()->GetTab(0)->SetSelected(false);
    EXPECT_FALSE(C->GetTabs()->GetTab(0)->GetSelected()) << "the main tab can be unselected";
    C->GetTabs()->GetTab(0)->SetSelected(true);
    EXPECT_TRUE(C->GetTabs()->GetTab(0)->GetSelected()) << "and selected again";
    // A new tab starts enabled, visible, not highlighted, not selected, with
    // its own index as image index, which is then not stored.
    C->GetTabs()->Add("T3");
    TcxTab* T = C->GetTabs()->GetTab(3);
    EXPECT_TRUE(T->GetEnabled());
    EXPECT_TRUE(T->GetVisible());
    EXPECT_FALSE(T->GetHighlighted());
    EXPECT_FALSE(T->GetSelected());
    EXPECT_EQ(T->GetStoredImageIndex(), 3);
    EXPECT_FALSE(T->IsImageIndexStored());
    T->SetImageIndex(0);
    EXPECT_TRUE(T->IsImageIndexStored());
}

} // namespace

namespace {

// The navigator buttons move to the end NavigatorPosition names, and the
// tabs give them room there, as soon as it is set.
TEST_F(TcxPCTest, TheNavigatorMovesAtOnce) {
    TcxTabControl* C = Make(300, 20, 60);
    auto* P = static_cast<TcxPCStandardPainter*>(C->GetPainter());
    auto FirstButtonLeft = [&] {
        int Left = INT_MAX;
        for (const auto& B : P->GetNavigatorButtonList())
            Left = std::min<int>(Left, B.Rect.Left);
        return Left;
    };
    ASSERT_FALSE(P->GetNavigatorButtonList().empty());
    ASSERT_GT(FirstButtonLeft(), 150) << "at the right";
    const int TabAtRight = C->GetTabNormalRect(0).Left;
    C->SetNavigatorPosition(npLeftTop);
    EXPECT_LT(FirstButtonLeft(), 150) << "at the left";
    EXPECT_GT(C->GetTabNormalRect(0).Left, TabAtRight) << "the tabs make room";
    C->SetNavigatorPosition(npRightTop);
    EXPECT_GT(FirstButtonLeft(), 150);
    EXPECT_EQ(C->GetTabNormalRect(0).Left, TabAtRight);
}

} // namespace

namespace {

// The border around tab images is part of a tab's width: set, the tabs
// are measured again at once.
TEST_F(TcxPCTest, AnImageBorderWidensTheTabsAtOnce) {
    TcxTabControl* C = Make(400, 3, 0);
    auto* Images = new TImageList(Form);
    Images->SetWidth(16);
    Images->SetHeight(16);
    for (int I = 0; I < 3; ++I) {
        auto* B = new TBitmap();
        B->SetWidth(16);
        B->SetHeight(16);
        Images->Add(B, nullptr);
        delete B;
    }
    C->SetImages(Images);
    Pump();
    auto Width = [&] {
        const TRect R = C->GetTabNormalRect(0);
        return R.Right - R.Left;
    };
    const int Before = Width();
    C->SetImageBorder(4);
    EXPECT_EQ(Width(), Before + 8);
    C->SetImageBorder(0);
    EXPECT_EQ(Width(), Before);
    C->SetImages(nullptr);
}

// While designing a change of tab fires no events: neither the question
// whether it may change nor the news that it did.
TEST_F(TcxPCTest, NoEventsWhileDesigning) {
    TcxTabControl* Tabs = Make(300, 3, 60);
    auto* Pages = new TcxPageControl(Form);
    Pages->SetParent(Form);
    for (int I = 0; I < 3; ++I) {
        auto* Sheet = new TcxTabSheet(Pages);
        Sheet->SetPageControl(Pages);
    }
    int Events = 0;
    Tabs->OnChanging = [&](TObject*, bool&) { ++Events; };
    Tabs->OnChange = [&](TObject*) { ++Events; };
    Pages->OnPageChanging = [&](TObject*, TcxTabSheet*, bool&) { ++Events; };
    Pages->OnChange = [&](TObject*) { ++Events; };
    for (const bool Designing : {true, false}) {
        SCOPED_TRACE(Designing ? "designing" : "running");
        Tabs->SetComponentStateFlag(csDesigning, Designing);
        Pages->SetComponentStateFlag(csDesigning, Designing);
        Events = 0;
        Tabs->SetTabIndex(Tabs->GetTabIndex() == 1 ? 2 : 1);
        Pages->SetActivePageIndex(Pages->GetActivePageIndex() == 1 ? 2 : 1);
        EXPECT_EQ(Events, Designing ? 0 : 4);
    }
}

} // namespace
