// The tab strips of a details site: a site without tabs, the strip's
// extent with one tab and with several, the tabs' borders and offsets, the
// empty client area, and the grid's top site showing the root level's tabs
// on screen, a click on a tab activating its level.
#include "GridTestSupport.h"

#include "platform/rtl/Conversions.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridDetailsSiteViewInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A site of a level's children with no view in it: only the tabs, the frame
// and the empty client area.
class TEmptyDetailsSite : public TcxCustomGridDetailsSiteViewInfo {
public:
    TEmptyDetailsSite(TcxGridLevel* ALevel, TcxCustomGrid* AGrid)
        : TcxCustomGridDetailsSiteViewInfo(ALevel), FGrid(AGrid) {}
    TcxCanvas* GetCanvas() override { return FGrid->GetCanvas(); }
    TcxLookAndFeelPainterClass GetLookAndFeelPainter() override { return FGrid->GetLookAndFeelPainter(); }
    Integer GetMaxHeight() override { return 1000; }
    Integer GetMaxWidth() override { return 1000; }
    // The site's own width, not raised to the maximum, unless the test asks
    // for the base rule.
    Integer GetMinWidth() override { return BaseMinWidth ? TcxCustomGridDetailsSiteViewInfo::GetMinWidth() : 0; }
    TcxCustomGridView* FindActiveGridView() override {
        ++Finds;
        return View;
    }
    TcxGridLevel* GetActiveLevel() override { return Active; }
    void InitTabHitTest(TcxGridDetailsSiteTabHitTest* AHitTest) override { AHitTest->Owner = FGrid; }
    void ActivateLevel(TcxGridLevel* ALevel) override { Active = ALevel; }
    TcxControl* GetContainer() override { return FGrid; }
    TcxGridLevel* Active = nullptr;
    TcxCustomGridView* View = nullptr;
    bool BaseMinWidth = false;
    Integer Finds = 0;

private:
    TcxCustomGrid* FGrid;
};

struct TSiteDeleter {
    void operator()(TcxCustomGridDetailsSiteViewInfo* ASite) const { ASite->Free(); }
};

class TDetailsSiteTabsTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        Grid->GetLookAndFeel()->SetKind(lfStandard);
    }
    // A site over a new level (Master) with ACount child levels captioned
    // "Tab0", "Tab1", ...
    std::unique_ptr<TEmptyDetailsSite, TSiteDeleter> MakeSite(TcxGridDetailTabsPosition APosition,
                                                              Integer ACount, Integer AActive = 0) {
        const AnsiString Prefix = AnsiString("M") + IntToStr(++FSites);
        Master = AddLevel(Prefix);
        for (Integer I = 0; I < ACount; ++I) {
            TcxGridLevel* Child = AddLevel(Prefix + "Child" + IntToStr(I), Master);
            Child->SetCaption(AnsiString("Tab") + IntToStr(I));
        }
        Master->GetOptions()->SetDetailTabsPosition(APosition);
        Master->GetOptions()->SetDetailFrameWidth(2);
        std::unique_ptr<TEmptyDetailsSite, TSiteDeleter> Site(new TEmptyDetailsSite(Master, Grid));
        Site->Active = ACount > 0 ? Master->GetVisibleItem(AActive) : nullptr;
        return Site;
    }
    Integer LineHeight() { return Grid->GetCanvas()->FontHeight(Grid->GetFont()); }
    Integer TextWidth(const AnsiString& AText) {
        Grid->GetCanvas()->SetFont(Grid->GetFont());
        return Grid->GetCanvas()->TextWidth(AText);
    }
    TcxGridLevel* Master = nullptr;

private:
    Integer FSites = 0;
};

TEST_F(TDetailsSiteTabsTest, WithoutTabsTheClientIsTheEmptySizeInsideTheFrame) {
    auto Site = MakeSite(dtpNone, 2);
    EXPECT_EQ(Site->GetTabsViewInfo(), nullptr);
    Site->Calculate(10, 20);
    EXPECT_EQ(Site->GetBounds(), (TRect{10, 20, 10 + 200 + 4, 20 + 100 + 4}));
    TRect Client;
    Site->GetClientBounds(Client);
    EXPECT_EQ(Client, (TRect{12, 22, 212, 122}));
    EXPECT_EQ(Site->GetFrameBounds(), Site->GetBounds());
    EXPECT_TRUE(Site->GetFullyVisible());
    EXPECT_EQ(Site->GetHitTest(TPoint{50, 50}), nullptr) << "no tabs and no view to hit";
}

TEST_F(TDetailsSiteTabsTest, OneTabHasNoInactiveOffsetAndIsOpenTowardTheView) {
    const Integer Border = 1; // the classic tab border
    struct Case {
        TcxGridDetailTabsPosition Position;
        TcxBorders Borders;
    } Cases[] = {{dtpLeft, TcxBorders{bLeft, bTop, bBottom}}, {dtpTop, TcxBorders{bLeft, bTop, bRight}}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Position == dtpLeft ? "left" : "top");
        auto Site = MakeSite(C.Position, 1);
        Site->Calculate(0, 0);
        TcxCustomGridDetailsSiteTabsViewInfo* Strip = Site->GetTabsViewInfo();
        ASSERT_NE(Strip, nullptr);
        ASSERT_EQ(Strip->GetTabCount(), 1);
        TcxCustomGridDetailsSiteTabViewInfo* Tab = Strip->GetTab(0);
        EXPECT_TRUE(Tab->GetIsActive());
        EXPECT_EQ(Tab->GetBorders(), C.Borders);
        EXPECT_EQ(Tab->GetActualState(), gcsPressed);
        const Integer OwnWidth = Tab->CalculateWidth(), OwnHeight = Tab->CalculateHeight();
        TRect Client;
        Site->GetClientBounds(Client);
        if (C.Position == dtpLeft) {
            // Active: the top and bottom border widths, plus the two it draws.
            EXPECT_EQ(OwnHeight, LineHeight() + 4 + 4 * Border);
            EXPECT_EQ(OwnWidth, TextWidth("Tab0") + 14 + 2 * Border);
            EXPECT_EQ(Strip->GetStripWidth(), OwnWidth + 5);
            EXPECT_EQ(Strip->GetStripHeight(), OwnHeight + 4);
            EXPECT_EQ(Site->GetBounds(), (TRect{0, 0, OwnWidth + 5 + 200 + 4, 100 + 4}));
            EXPECT_EQ(Client, (TRect{OwnWidth + 5 + 2, 2, OwnWidth + 5 + 202, 102}));
            // Starts one border earlier, as high as its own height.
            EXPECT_EQ(Tab->Bounds(), (TRect{2, 2 - Border, 2 + OwnWidth, 2 - Border + OwnHeight}));
            TRect Band;
            Strip->GetStripBandBounds(Band);
            EXPECT_EQ(Band, (TRect{OwnWidth + 1, 0, OwnWidth + 5, 104}));
        } else {
            EXPECT_EQ(OwnHeight, LineHeight() + 4 + 2 * Border);
            EXPECT_EQ(OwnWidth, TextWidth("Tab0") + 14 + 4 * Border);
            EXPECT_EQ(Strip->GetStripHeight(), OwnHeight + 5);
            EXPECT_EQ(Strip->GetStripWidth(), OwnWidth + 4);
            EXPECT_EQ(Site->GetBounds(), (TRect{0, 0, 204, OwnHeight + 5 + 100 + 4}));
            EXPECT_EQ(Client, (TRect{2, OwnHeight + 5 + 2, 202, OwnHeight + 5 + 102}));
            EXPECT_EQ(Tab->Bounds(), (TRect{2 - Border, 2, 2 - Border + OwnWidth, 2 + OwnHeight}));
            TRect Band;
            Strip->GetStripBandBounds(Band);
            EXPECT_EQ(Band, (TRect{0, OwnHeight + 1, 204, OwnHeight + 5}));
        }
        // The non-client extent is the strip across plus the frame.
        EXPECT_EQ(Site->GetNonClientWidth(), Site->GetBounds().Width() - Client.Width());
        EXPECT_EQ(Site->GetNonClientHeight(), Site->GetBounds().Height() - Client.Height());
    }
}

TEST_F(TDetailsSiteTabsTest, ThreeTopTabsWithTheMiddleActive) {
    auto Site = MakeSite(dtpTop, 3, 1);
    Site->Calculate(0, 0);
    TcxCustomGridDetailsSiteTabsViewInfo* Strip = Site->GetTabsViewInfo();
    ASSERT_EQ(Strip->GetTabCount(), 3);
    struct Case {
        bool Active;
        TcxBorders Borders;
    } Cases[] = {{false, TcxBorders{bLeft, bTop, bBottom}},
                 {true, TcxBorders{bLeft, bTop, bRight}},
                 {false, TcxBorders{bTop, bRight, bBottom}}};
    Integer Highest = 0;
    for (Integer I = 0; I < 3; ++I)
        Highest = std::max(Highest, Strip->GetTab(I)->CalculateHeight());
    // Two or more tabs: the inactive offset joins the thickness.
    EXPECT_EQ(Strip->GetStripHeight(), Highest + 5 + 2);
    const Integer Extent = Strip->GetStripHeight() - 5;
    Integer X = 2;
    for (Integer I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        TcxCustomGridDetailsSiteTabViewInfo* Tab = Strip->GetTab(I);
        EXPECT_EQ(Tab->GetIndex(), I);
        EXPECT_EQ(Tab->GetIsActive(), Cases[I].Active);
        EXPECT_EQ(Tab->GetBorders(), Cases[I].Borders);
        const TRect& B = Tab->Bounds();
        EXPECT_EQ(B.Left, X);
        // Inactive tabs stand 2 pixels back from the view and are 2 shorter.
        EXPECT_EQ(B.Top, Cases[I].Active ? 2 : 4);
        EXPECT_EQ(B.Height(), Cases[I].Active ? Extent : Extent - 2);
        EXPECT_EQ(B.Width(), Tab->CalculateWidth());
        X += B.Width();
    }
    EXPECT_EQ(Strip->GetStripWidth(), 4 + X - 2);
    // A click on a tab: its level becomes the site's active one.
    const TRect& Last = Strip->GetTab(2)->Bounds();
    TcxCustomGridHitTest* H = Site->GetHitTest(TPoint{Last.Left + 3, Last.Top + 3});
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GetHitTestCode(), htTab);
    auto* TabHit = static_cast<TcxGridDetailsSiteTabHitTest*>(H);
    EXPECT_EQ(TabHit->Level, Master->GetVisibleItem(2));
    EXPECT_EQ(TabHit->Owner, Grid);
    EXPECT_TRUE(H->ViewInfo->MouseDown(H, mbLeft, TShiftState{}));
    EXPECT_EQ(Site->Active, Master->GetVisibleItem(2));
}

// The grid's own top site, with the root level's tabs on top over three
// views, the middle one active, drawn on the grid.
class TTopSiteTabsTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        Grid->GetLookAndFeel()->SetKind(lfStandard);
        for (const char* Name : {"ViewA", "ViewB", "ViewC"}) {
            TcxGridLevel* Level = AddLevel(Name);
            Level->SetCaption(Name);
            Levels.push_back(Level);
        }
        Grid->GetRootLevelOptions()->SetDetailTabsPosition(dtpTop);
        Grid->SetActiveLevel(Levels[1]);
        Grid->SetBounds(0, 0, 360, 200);
        Pump();
    }
    TcxCustomGridDetailsSiteTabsViewInfo* Strip() {
        return Grid->GetViewInfo()->GetDetailsSiteViewInfo()->GetTabsViewInfo();
    }
    COLORREF Pixel(Integer X, Integer Y) { return TestWindowPixel(Grid->GetHandle(), X, Y); }
    static COLORREF Rgb(TColor C) { return ColorToRGB(C); }
    void Repaint() {
        Grid->Invalidate();
        Grid->Update();
    }
    std::vector<TcxGridLevel*> Levels;
};

TEST_F(TTopSiteTabsTest, TheTabsDrawTheirBorderSetsAndTheViewSitsUnderTheStrip) {
    ASSERT_NE(Strip(), nullptr);
    ASSERT_EQ(Strip()->GetTabCount(), 3);
    Repaint();
    // The classic frame: light on the left, top and bottom, dark on the right.
    struct Case {
        bool Left, Top, Right, Bottom;
    } Cases[] = {{true, true, false, true}, {true, true, true, false}, {false, true, true, true}};
    for (Integer I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        const TRect B = Strip()->GetTab(I)->Bounds();
        const Integer MidX = (B.Left + B.Right) / 2, MidY = (B.Top + B.Bottom) / 2;
        EXPECT_EQ(Pixel(B.Left, MidY) == Rgb(clBtnHighlight), Cases[I].Left) << "left";
        EXPECT_EQ(Pixel(MidX, B.Top) == Rgb(clBtnHighlight), Cases[I].Top) << "top";
        EXPECT_EQ(Pixel(B.Right - 1, MidY) == Rgb(clBtnShadow), Cases[I].Right) << "right";
        EXPECT_EQ(Pixel(MidX, B.Bottom - 1) == Rgb(clBtnHighlight), Cases[I].Bottom) << "bottom";
    }
    // The active view's site starts under the strip, inside the grid's border.
    TcxCustomGridView* Active = Levels[1]->GetGridView();
    const TRect Client = Grid->GetClientBounds();
    EXPECT_EQ(Strip()->GetBounds().Top, Client.Top);
    EXPECT_EQ(Active->GetSite()->GetTop(), Client.Top + Strip()->GetStripHeight());
    EXPECT_EQ(Active->GetSite()->GetHeight(), Client.Height() - Strip()->GetStripHeight());
}

TEST_F(TTopSiteTabsTest, AClickOnATabActivatesItsLevel) {
    const TRect B = Strip()->GetTab(2)->Bounds();
    Click(Grid, (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    Pump();
    EXPECT_EQ(Grid->GetActiveLevel(), Levels[2]);
    ASSERT_NE(Strip(), nullptr) << "the site is made anew with its tabs";
    EXPECT_TRUE(Strip()->GetTab(2)->GetIsActive());
    EXPECT_FALSE(Strip()->GetTab(1)->GetIsActive());
}

TEST_F(TTopSiteTabsTest, WithoutTabsTheViewFillsTheGrid) {
    Grid->GetRootLevelOptions()->SetDetailTabsPosition(dtpNone);
    Pump();
    EXPECT_EQ(Strip(), nullptr);
    EXPECT_EQ(Levels[1]->GetGridView()->GetSite()->GetBoundsRect(), Grid->GetClientBounds());
}


// Three left tabs with the middle one active: the inactive ones stand 3
// pixels back from the view and are 3 narrower, the borders follow the
// table, and the tabs stack downward from 2 pixels below the top.
TEST_F(TDetailsSiteTabsTest, ThreeLeftTabsWithTheMiddleActive) {
    auto Site = MakeSite(dtpLeft, 3, 1);
    Site->Calculate(0, 0);
    TcxCustomGridDetailsSiteTabsViewInfo* Strip = Site->GetTabsViewInfo();
    ASSERT_EQ(Strip->GetTabCount(), 3);
    EXPECT_TRUE(Strip->GetIsVertical());
    EXPECT_EQ(Strip->GetStripBorders(), (TcxBorders{bLeft, bTop, bBottom}));
    struct Case {
        bool Active;
        TcxBorders Borders;
    } Cases[] = {{false, TcxBorders{bLeft, bRight, bTop}},
                 {true, TcxBorders{bLeft, bTop, bBottom}},
                 {false, TcxBorders{bLeft, bRight, bBottom}}};
    Integer Widest = 0, Heights = 0;
    for (Integer I = 0; I < 3; ++I) {
        Widest = std::max(Widest, Strip->GetTab(I)->CalculateWidth());
        Heights += Strip->GetTab(I)->CalculateHeight();
    }
    EXPECT_EQ(Strip->GetStripWidth(), Widest + 5 + 3) << "the inactive offset joins the thickness";
    EXPECT_EQ(Strip->GetStripHeight(), 4 + Heights);
    const Integer Extent = Strip->GetStripWidth() - 5;
    Integer Y = 2;
    for (Integer I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        TcxCustomGridDetailsSiteTabViewInfo* Tab = Strip->GetTab(I);
        EXPECT_EQ(Tab->GetIsActive(), Cases[I].Active);
        EXPECT_EQ(Tab->GetBorders(), Cases[I].Borders);
        EXPECT_EQ(Tab->GetActualState(), Cases[I].Active ? gcsPressed : gcsNone);
        const TRect& B = Tab->Bounds();
        EXPECT_EQ(B.Top, Y);
        EXPECT_EQ(B.Height(), Tab->CalculateHeight());
        EXPECT_EQ(B.Left, Cases[I].Active ? 2 : 5);
        EXPECT_EQ(B.Width(), Cases[I].Active ? Extent : Extent - 3);
        Y += B.Height();
    }
    // An inactive tab shows its own (hot) state; the active one stays pressed.
    Strip->GetTab(0)->SetState(gcsSelected);
    Strip->GetTab(1)->SetState(gcsSelected);
    EXPECT_EQ(Strip->GetTab(0)->GetActualState(), gcsSelected);
    EXPECT_EQ(Strip->GetTab(1)->GetActualState(), gcsPressed);
}

// A strip longer than the site's own extent raises the site to it: a left
// strip its height, a top strip its width; the base minimum width is the
// maximum width.
TEST_F(TDetailsSiteTabsTest, ALongStripRaisesTheSiteAndTheBaseMinimumIsTheMaximum) {
    struct Case {
        TcxGridDetailTabsPosition Position;
        Integer Tabs;
        bool Raised;
    } Cases[] = {{dtpLeft, 2, false}, {dtpLeft, 9, true}, {dtpTop, 2, false}, {dtpTop, 9, true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Position == dtpLeft ? "left " : "top ") + std::to_string(C.Tabs));
        auto Site = MakeSite(C.Position, C.Tabs);
        TcxCustomGridDetailsSiteTabsViewInfo* Strip = Site->GetTabsViewInfo();
        Site->Calculate(0, 0);
        const TRect& B = Site->GetBounds();
        if (C.Position == dtpLeft) {
            ASSERT_EQ(Strip->GetStripHeight() > 104, C.Raised) << "the case needs a strip of that length";
            EXPECT_EQ(B.Height(), C.Raised ? Strip->GetStripHeight() : 104);
            EXPECT_EQ(B.Width(), Strip->GetStripWidth() + 204);
        } else {
            ASSERT_EQ(Strip->GetStripWidth() > 204, C.Raised) << "the case needs a strip of that length";
            EXPECT_EQ(B.Width(), C.Raised ? Strip->GetStripWidth() : 204);
            EXPECT_EQ(B.Height(), Strip->GetStripHeight() + 104);
        }
        EXPECT_EQ(Site->GetMaxNormalHeight(), 2147483647);
        EXPECT_EQ(Site->GetNormalHeight(), B.Height());
        Site->BaseMinWidth = true;
        EXPECT_EQ(Site->GetMinWidth(), 1000);
        EXPECT_EQ(Site->CalculateWidth(), 1000) << "raised to the minimum, which is the maximum";
    }
}

// Painting a site: the frame in its colour and width, the strip on its
// background with the band, the client in the grid's colour, and the
// site's bounds taken out of the canvas's clip region.
TEST_F(TDetailsSiteTabsTest, PaintingFillsFrameStripAndClientAndClipsTheSiteOut) {
    Grid->SetColor(clYellow);
    auto* Background = new TcxStyle(Form);
    Background->SetColor(clAqua);
    struct Case {
        const char* Name;
        TColor FrameColor; // clDefault: the painter's
        TcxStyle* TabsBackground;
        TColor Frame, Strip;
    } Cases[] = {
        {"defaults", clDefault, nullptr, clBtnText, clBtnFace},
        {"own colours", clRed, Background, clRed, clAqua},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Site = MakeSite(dtpTop, 2);
        Master->GetOptions()->SetDetailFrameColor(C.FrameColor);
        Master->GetStyles()->SetTabsBackground(C.TabsBackground);
        EXPECT_EQ(Site->GetFrameColor(), C.Frame);
        EXPECT_EQ(Site->GetTabsViewInfo()->GetBackgroundColor(), C.Strip);
        Site->Calculate(10, 10);
        TBitmap Image;
        Image.SetWidth(300);
        Image.SetHeight(220);
        TcxCanvas Canvas(Image.GetCanvas());
        Canvas.FillRect(TRect{0, 0, 300, 220}, clWhite);
        Site->Paint(&Canvas);
        // Whatever is filled afterwards stays outside the site.
        Canvas.FillRect(TRect{0, 0, 300, 220}, clLime);
        auto At = [&](Integer X, Integer Y) { return ColorToRGB(Image.GetCanvas()->GetPixel(X, Y)); };
        const TRect B = Site->GetBounds();
        const TRect F = Site->GetFrameBounds();
        TRect Client;
        Site->GetClientBounds(Client);
        EXPECT_EQ(At(B.Left - 1, B.Top + 1), ColorToRGB(clLime)) << "outside";
        EXPECT_EQ(At(B.Right, B.Bottom - 1), ColorToRGB(clLime)) << "outside";
        const Integer MidY = (Client.Top + Client.Bottom) / 2;
        EXPECT_EQ(At(F.Left, MidY), ColorToRGB(C.Frame));
        EXPECT_EQ(At(F.Left + 1, MidY), ColorToRGB(C.Frame)) << "two pixels wide";
        EXPECT_EQ(At(F.Right - 2, MidY), ColorToRGB(C.Frame));
        EXPECT_EQ(At(F.Left + 2, MidY), ColorToRGB(clYellow)) << "the client";
        EXPECT_EQ(At((Client.Left + Client.Right) / 2, Client.Bottom - 1), ColorToRGB(clYellow));
        // Right of the last tab, above the band: the strip's own background.
        TcxCustomGridDetailsSiteTabsViewInfo* Strip = Site->GetTabsViewInfo();
        const TRect Last = Strip->GetTab(1)->Bounds();
        EXPECT_EQ(At(Last.Right + 4, B.Top + 1), ColorToRGB(C.Strip));
        Master->GetStyles()->SetTabsBackground(nullptr);
    }
}

// Tabs take the Tab style of the site's level, which its OnGetTabStyle may
// choose per tab, else the painter's tab colours and the grid's font; the
// text area lies 5 pixels inside the base's on both sides, centred
// vertically on a left tab.
TEST_F(TDetailsSiteTabsTest, TabsTakeTheLevelsTabStyleAndTheirTextArea) {
    auto* Tab1Style = new TcxStyle(Form);
    Tab1Style->SetColor(clAqua);
    Tab1Style->SetTextColor(clMaroon);
    auto Site = MakeSite(dtpLeft, 2);
    TcxGridLevel* Second = Master->GetVisibleItem(1);
    TcxGridLevel* Asked = nullptr;
    Master->GetStyles()->OnGetTabStyle = [&](TcxGridLevel* Sender, TcxGridLevel* ATab, TcxStyle*& AStyle) {
        EXPECT_EQ(Sender, Master);
        if (ATab == Second) {
            Asked = ATab;
            AStyle = Tab1Style;
        }
    };
    Site->Calculate(0, 0);
    TcxCustomGridDetailsSiteTabsViewInfo* Strip = Site->GetTabsViewInfo();
    TcxCustomGridDetailsSiteTabViewInfo* First = Strip->GetTab(0);
    TcxCustomGridDetailsSiteTabViewInfo* Other = Strip->GetTab(1);
    TcxViewParams P0, P1;
    First->GetViewParams(P0);
    Other->GetViewParams(P1);
    EXPECT_EQ(Asked, Second);
    EXPECT_EQ(P0.Color, clBtnFace);
    EXPECT_EQ(P0.TextColor, clBtnText);
    EXPECT_EQ(P1.Color, clAqua);
    EXPECT_EQ(P1.TextColor, clMaroon);
    EXPECT_EQ(First->GetText(), "Tab0");
    EXPECT_EQ(First->GetAlignmentVert(), vaCenter);
    TRect Text, Base;
    First->GetTextAreaBounds(Text);
    First->TcxCustomGridCellViewInfo::GetTextAreaBounds(Base);
    EXPECT_EQ(Text, (TRect{Base.Left + 5, Base.Top, Base.Right - 5, Base.Bottom}));
    EXPECT_EQ(Base.Left, First->Bounds().Left + 1 + 2) << "inside the left border and 2 more";
    Master->GetStyles()->OnGetTabStyle = nullptr;
}

// The active view is asked for once and watched: freed, it counts as none
// and nothing of it is touched.
TEST_F(TDetailsSiteTabsTest, TheActiveViewIsFoundOnceAndForgottenWhenFreed) {
    TTestGridView* View = ViewOf(AddLevel("Holder"));
    auto Site = MakeSite(dtpNone, 0);
    Site->View = View;
    EXPECT_EQ(Site->GetActiveGridView(), View);
    EXPECT_EQ(Site->GetActiveGridView(), View);
    EXPECT_EQ(Site->Finds, 1);
    EXPECT_TRUE(Site->HasActiveGridView());
    View->Free();
    EXPECT_FALSE(Site->HasActiveGridView());
    EXPECT_EQ(Site->GetActiveGridView(), nullptr);
    EXPECT_EQ(Site->Finds, 1);
    Site->Calculate(0, 0);
    EXPECT_EQ(Site->GetBounds(), (TRect{0, 0, 204, 104})) << "laid out as an empty site";
}

// A site freed with a live view tells that view's view info it can no
// longer be shown.
TEST_F(TDetailsSiteTabsTest, AFreedSiteHidesItsViewsSite) {
    TcxGridLevel* Holder = AddLevel("Holder");
    Grid->SetActiveLevel(Holder);
    Grid->SetBounds(0, 0, 300, 200);
    Pump();
    TTestGridView* View = ViewOf(Holder);
    ASSERT_EQ(View->GetSite()->GetParent(), Grid);
    auto Site = MakeSite(dtpNone, 0);
    Site->View = View;
    ASSERT_EQ(Site->GetActiveGridView(), View);
    Site.reset();
    EXPECT_EQ(View->GetSite()->GetParent(), nullptr) << "taken off the grid";
}

} // namespace
