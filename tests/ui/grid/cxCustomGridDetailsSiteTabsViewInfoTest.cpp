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
    // The site's own width, not raised to the maximum.
    Integer GetMinWidth() override { return 0; }
    TcxCustomGridView* FindActiveGridView() override { return nullptr; }
    TcxGridLevel* GetActiveLevel() override { return Active; }
    void InitTabHitTest(TcxGridDetailsSiteTabHitTest* AHitTest) override { AHitTest->Owner = FGrid; }
    void ActivateLevel(TcxGridLevel* ALevel) override { Active = ALevel; }
    TcxControl* GetContainer() override { return FGrid; }
    TcxGridLevel* Active = nullptr;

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

} // namespace
