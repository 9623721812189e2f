/*
 * Lays out, paints and hit-tests the strip of tabs that switches a details site between its
 * levels. CreateTabs makes one tab for each visible level; the strip then measures itself from the
 * tabs, keeps that size, and Calculate places the tabs one after another. Left and top variants do
 * the same work with the axes swapped: inactive tabs are set back from the outer edge, and the
 * active one is open towards the details. A click activates the tab's level through the site.
 */
#include "ui/grid/cxCustomGridDetailsSiteTabsViewInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxRegion.h"
#include "ui/grid/cxCustomGridDetailsSiteViewInfo.h"
#include "ui/grid/cxGridLevel.h"

#include <algorithm>
#include <memory>

// --- tab ------------------------------------------------------------------------

TcxCustomGridDetailsSiteTabViewInfo::TcxCustomGridDetailsSiteTabViewInfo(
    TcxCustomGridDetailsSiteTabsViewInfo* AStrip, TcxGridLevel* ALevel)
    : FStrip(AStrip), FLevel(ALevel) {}

// The tabs were made in the order of the visible levels, so this also serves as the index into the
// strip. That holds only while the set of visible levels is the one CreateTabs saw.
Integer TcxCustomGridDetailsSiteTabViewInfo::GetIndex() const {
    return FLevel->GetVisibleIndex();
}

bool TcxCustomGridDetailsSiteTabViewInfo::GetIsVertical() {
    return FStrip->GetIsVertical();
}

// Without a look-and-feel painter the border counts as 0, and DrawBorder then draws none.
Integer TcxCustomGridDetailsSiteTabViewInfo::GetTabBorderWidth() {
    TcxLookAndFeelPainterClass P = FStrip->GetSite()->GetLookAndFeelPainter();
    return P ? P->GetTabBorderSize(GetIsVertical()) : 0;
}

bool TcxCustomGridDetailsSiteTabViewInfo::GetIsActive() {
    return FStrip->GetSite()->GetActiveLevel() == FLevel;
}

// Decides whether an inactive tab draws the side facing the tab before it. With tab 1 of three
// active, tab 2 gets false and leaves the shared side to the active tab. An index of 0 or less is
// answered without looking up a neighbour.
bool TcxCustomGridDetailsSiteTabViewInfo::GetIsFirstOrAfterInactive() {
    const Integer I = GetIndex();
    return I <= 0 || !FStrip->GetTab(I - 1)->GetIsActive();
}

// The counterpart for the following tab: with tab 1 active, tab 0 gets false, while the last tab
// is answered without a lookup.
bool TcxCustomGridDetailsSiteTabViewInfo::GetIsLastOrBeforeInactive() {
    const Integer I = GetIndex();
    return I >= FStrip->GetTabCount() - 1 || !FStrip->GetTab(I + 1)->GetIsActive();
}

// The active tab shows as pressed whatever its mouse state is.
TcxGridCellState TcxCustomGridDetailsSiteTabViewInfo::GetActualState() {
    return GetIsActive() ? gcsPressed : GetState();
}

TcxCanvas* TcxCustomGridDetailsSiteTabViewInfo::GetCanvas() {
    return FStrip->GetSite()->GetCanvas();
}

TcxControl* TcxCustomGridDetailsSiteTabViewInfo::GetControl() {
    return FStrip->GetSite()->GetContainer();
}

TcxCustomGridHitTestClass TcxCustomGridDetailsSiteTabViewInfo::GetHitTestClass() {
    return TcxGridDetailsSiteTabHitTest::ClassRef();
}

bool TcxCustomGridDetailsSiteTabViewInfo::GetHotTrack() {
    TcxLookAndFeelPainterClass P = FStrip->GetSite()->GetLookAndFeelPainter();
    return P && P->HasTabHotTracking(GetIsVertical());
}

TcxCustomGridCellPainterClass TcxCustomGridDetailsSiteTabViewInfo::GetPainterClass() {
    return TcxGridDetailsSiteTabPainter::ClassRef();
}

AnsiString TcxCustomGridDetailsSiteTabViewInfo::GetText() {
    return FLevel->GetCaption();
}

// The 5 on each side make up the 10 that both CalculateWidth methods add to the text width.
void TcxCustomGridDetailsSiteTabViewInfo::GetTextAreaBounds(TRect& R) {
    TcxCustomGridCellViewInfo::GetTextAreaBounds(R);
    R.Left += 5;
    R.Right -= 5;
}

void TcxCustomGridDetailsSiteTabViewInfo::GetViewParams(TcxViewParams& AParams) {
    FStrip->GetSite()->GetLevel()->GetStyles()->GetTabParams(FLevel, AParams);
}

// The level is set before the site adds its own data, and only when the hit test is of the tab
// kind.
void TcxCustomGridDetailsSiteTabViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    TcxCustomGridCellViewInfo::InitHitTest(AHitTest);
    if (auto* Tab = dynamic_cast<TcxGridDetailsSiteTabHitTest*>(AHitTest)) {
        Tab->Level = FLevel;
        FStrip->GetSite()->InitTabHitTest(Tab);
    }
}

// Every mouse button activates the level; AButton is only handed to the base.
bool TcxCustomGridDetailsSiteTabViewInfo::MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton,
                                                    TShiftState AShift) {
    TcxCustomGridCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    // Activating lays the site out anew, which may free this tab: nothing of
    // it is touched afterwards.
    TcxCustomGridDetailsSiteViewInfo* Site = FStrip->GetSite();
    Site->ActivateLevel(FLevel);
    return true;
}

// The font comes from the view parameters, so these are calculated first; a tab without a font of
// its own is measured with the canvas font.
Integer TcxCustomGridDetailsSiteTabViewInfo::GetTextExtentHeight() {
    CalculateParamsOnce();
    TcxCanvas* Canvas = GetCanvas();
    if (!Canvas) return 0;
    return Canvas->FontHeight(Params().Font ? Params().Font : Canvas->GetFont());
}

Integer TcxCustomGridDetailsSiteTabViewInfo::GetTextExtentWidth() {
    CalculateParamsOnce();
    TcxCanvas* Canvas = GetCanvas();
    if (!Canvas) return 0;
    // The font stays selected in the canvas after measuring.
    if (Params().Font) Canvas->SetFont(Params().Font);
    return Canvas->TextWidth(GetText());
}

Integer TcxCustomGridDetailsSiteTabViewInfo::DrawnBorderWidth(TcxBorder ABorder) {
    return GetBorders().Contains(ABorder) ? GetTabBorderWidth() : 0;
}

// With text 13 high and a border of 1, the active tab takes 13 + 4 + 2 + 1 + 1 = 21. An inactive
// tab with both sides drawn takes 19, and one next to the active tab, lacking that side, 18.
Integer TcxGridDetailsSiteLeftTabViewInfo::CalculateHeight() {
    const Integer Border = GetTabBorderWidth();
    return GetTextExtentHeight() + 4 + (GetIsActive() ? 2 * Border : 0) + DrawnBorderWidth(bTop) +
           DrawnBorderWidth(bBottom);
}

// Across the strip both outer borders are counted whether drawn or not, so active and inactive
// tabs ask for the same width: text 40 wide with a border of 1 gives 40 + 4 + 10 + 2 = 56.
Integer TcxGridDetailsSiteLeftTabViewInfo::CalculateWidth() {
    return GetTextExtentWidth() + 4 + 10 + 2 * GetTabBorderWidth();
}

// The active tab has no right border, so it opens towards the details. An inactive tab leaves out
// the side it shares with the active one.
TcxBorders TcxGridDetailsSiteLeftTabViewInfo::GetBorders() {
    if (GetIsActive()) return TcxBorders{bLeft, bTop, bBottom};
    TcxBorders B{bLeft, bRight};
    if (GetIsFirstOrAfterInactive()) B.Include(bTop);
    if (GetIsLastOrBeforeInactive()) B.Include(bBottom);
    return B;
}

void TcxGridDetailsSiteLeftTabViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth,
                                                  Integer AHeight) {
    if (!GetIsActive()) {
        // The left edge moves in and the width shrinks by the same amount, so the right edges of
        // all tabs stay in line: with an offset of 2, left 2 and width 58 become 4 and 56, both
        // ending at 60. A width of -1 asks the tab to measure itself and must pass unchanged.
        const Integer Offset = GetStrip()->GetInactiveTabOffset();
        ALeft += Offset;
        if (AWidth != -1) AWidth -= Offset;
    }
    TcxCustomGridDetailsSiteTabViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
}

Integer TcxGridDetailsSiteTopTabViewInfo::CalculateHeight() {
    return GetTextExtentHeight() + 4 + 2 * GetTabBorderWidth();
}

// The mirror of the left tab's height: here the width varies with the active state and the drawn
// sides, while the height does not.
Integer TcxGridDetailsSiteTopTabViewInfo::CalculateWidth() {
    const Integer Border = GetTabBorderWidth();
    return GetTextExtentWidth() + 4 + 10 + (GetIsActive() ? 2 * Border : 0) + DrawnBorderWidth(bLeft) +
           DrawnBorderWidth(bRight);
}

// The active tab is open at the bottom, where the details lie.
TcxBorders TcxGridDetailsSiteTopTabViewInfo::GetBorders() {
    if (GetIsActive()) return TcxBorders{bLeft, bTop, bRight};
    TcxBorders B{bTop, bBottom};
    if (GetIsFirstOrAfterInactive()) B.Include(bLeft);
    if (GetIsLastOrBeforeInactive()) B.Include(bRight);
    return B;
}

void TcxGridDetailsSiteTopTabViewInfo::Calculate(Integer ALeft, Integer ATop, Integer AWidth,
                                                 Integer AHeight) {
    if (!GetIsActive()) {
        // The top edge moves down while the bottom edge stays, as for the left tab's width; -1
        // again passes unchanged.
        const Integer Offset = GetStrip()->GetInactiveTabOffset();
        ATop += Offset;
        if (AHeight != -1) AHeight -= Offset;
    }
    TcxCustomGridDetailsSiteTabViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
}

// --- strip ----------------------------------------------------------------------

TcxCustomGridDetailsSiteTabsViewInfo::~TcxCustomGridDetailsSiteTabsViewInfo() {
    // The strip owns its tabs.
    for (TcxCustomGridDetailsSiteTabViewInfo*& Tab : FTabs)
        FreeAndNil(Tab);
}

void TcxCustomGridDetailsSiteTabsViewInfo::CreateTabs() {
    // A repeated call keeps the existing tabs, so no level gets two.
    if (!FTabs.empty()) return;
    TcxGridLevel* Level = FSite->GetLevel();
    const TcxGridDetailsSiteTabViewInfoClass Make = GetTabClass();
    for (Integer I = 0; I < Level->GetVisibleCount(); ++I)
        FTabs.push_back(Make(this, Level->GetVisibleItem(I)));
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::StackedLength() {
    // The 4 beyond the tabs includes the 2 that Calculate leaves before the first one. Two tabs 21
    // and 18 high give 43.
    Integer Result = 4;
    for (TcxCustomGridDetailsSiteTabViewInfo* Tab : FTabs)
        Result += GetTabHeight(Tab);
    return Result;
}

// The offset is added only when there are at least two tabs, since only then is an inactive tab
// sure to need it. With a widest tab of 56, an offset of 2 and two tabs the result is 63;
// Calculate takes off 5, and an inactive tab is left with 58 - 2 = 56, its full width.
Integer TcxCustomGridDetailsSiteTabsViewInfo::StackedThickness() {
    Integer Widest = 0;
    for (TcxCustomGridDetailsSiteTabViewInfo* Tab : FTabs)
        Widest = std::max(Widest, GetTabWidth(Tab));
    return Widest + 5 + (GetTabCount() >= 2 ? GetInactiveTabOffset() : 0);
}

// This default fits tabs stacked downwards, where the length of the stack is the height and its
// thickness the width.
Integer TcxCustomGridDetailsSiteTabsViewInfo::CalculateStripHeight() {
    return StackedLength();
}
Integer TcxCustomGridDetailsSiteTabsViewInfo::CalculateStripWidth() {
    return StackedThickness();
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::GetStripHeight() {
    // Zero stands for not yet measured. The result is then kept, so the tabs must exist before the
    // first call.
    if (FStripHeight == 0) FStripHeight = CalculateStripHeight();
    return FStripHeight;
}

Integer TcxCustomGridDetailsSiteTabsViewInfo::GetStripWidth() {
    if (FStripWidth == 0) FStripWidth = CalculateStripWidth();
    return FStripWidth;
}

TColor TcxCustomGridDetailsSiteTabsViewInfo::GetBackgroundColor() {
    TcxViewParams Params;
    FSite->GetLevel()->GetStyles()->GetViewParams(TcxGridLevelStyles::lsTabsBackground, nullptr, nullptr,
                                                  Params);
    return Params.Color;
}

// Only the position and the extent along the tabs are taken from ABounds; the thickness is
// replaced by the strip's own at the end.
void TcxCustomGridDetailsSiteTabsViewInfo::Calculate(const TRect& ABounds) {
    FBounds = ABounds;
    const bool Vertical = GetIsVertical();
    Integer X = FBounds.Left + 2, Y = FBounds.Top + 2;
    // The active tab is longer by two borders, so when it comes first it starts one border
    // earlier.
    if (!FTabs.empty() && FTabs.front()->GetIsActive()) {
        const Integer Border = FTabs.front()->GetTabBorderWidth();
        if (Vertical)
            Y -= Border;
        else
            X -= Border;
    }
    // Takes off the 5 that StackedThickness added, leaving the room a tab may fill across the
    // strip.
    const Integer Extent = (Vertical ? GetStripWidth() : GetStripHeight()) - 5;
    for (TcxCustomGridDetailsSiteTabViewInfo* Tab : FTabs) {
        if (Vertical) {
            // The -1 lets the tab choose its own height, so the next position can be read from its
            // bounds only after this call.
            Tab->Calculate(X, Y, Extent, -1);
            Y += Tab->Bounds().Height();
        } else {
            Tab->Calculate(X, Y, -1, Extent);
            X += Tab->Bounds().Width();
        }
    }
    if (Vertical)
        FBounds.Right = FBounds.Left + GetStripWidth();
    else
        FBounds.Bottom = FBounds.Top + GetStripHeight();
}

// Tabs not laid out yet have no usable bounds and are skipped. Nil means that the point is on no
// tab.
TcxCustomGridHitTest* TcxCustomGridDetailsSiteTabsViewInfo::GetHitTest(TPoint P) {
    for (TcxCustomGridDetailsSiteTabViewInfo* Tab : FTabs)
        if (Tab->GetCalculated())
            if (TcxCustomGridHitTest* H = Tab->GetHitTest(P)) return H;
    return nullptr;
}

void TcxCustomGridDetailsSiteTabsViewInfo::Paint(TcxCanvas* ACanvas) {
    TcxGridDetailsSiteTabsPainter Painter(ACanvas, this);
    Painter.Paint();
}

// Makes the site at least tall enough for the whole strip: with a strip of 43, a height of 30
// becomes 43 and one of 100 stays.
void TcxGridDetailsSiteLeftTabsViewInfo::AdjustSiteHeight(Integer& AHeight) {
    AHeight = std::max(AHeight, GetStripHeight());
}

TcxGridDetailsSiteTabViewInfoClass TcxGridDetailsSiteLeftTabsViewInfo::GetTabClass() {
    return &cxGridCreateDetailsSiteTab<TcxGridDetailsSiteLeftTabViewInfo>;
}

// The band is the 4 wide edge of the strip that faces the details.
void TcxGridDetailsSiteLeftTabsViewInfo::GetStripBandBounds(TRect& R) {
    R = GetBounds();
    R.Left = R.Right - 4;
}

// Takes the strip's column off the client area, using the same kept width that Calculate gives the
// strip.
void TcxGridDetailsSiteLeftTabsViewInfo::ExcludeFromClient(TRect& R) {
    R.Left += GetStripWidth();
}

// Here the tabs run sideways, so the width is what must hold them all.
void TcxGridDetailsSiteTopTabsViewInfo::AdjustSiteWidth(Integer& AWidth) {
    AWidth = std::max(AWidth, GetStripWidth());
}

TcxGridDetailsSiteTabViewInfoClass TcxGridDetailsSiteTopTabsViewInfo::GetTabClass() {
    return &cxGridCreateDetailsSiteTab<TcxGridDetailsSiteTopTabViewInfo>;
}

// With the tabs on top, the band facing the details is the bottom edge.
void TcxGridDetailsSiteTopTabsViewInfo::GetStripBandBounds(TRect& R) {
    R = GetBounds();
    R.Top = R.Bottom - 4;
}

void TcxGridDetailsSiteTopTabsViewInfo::ExcludeFromClient(TRect& R) {
    R.Top += GetStripHeight();
}

// --- painters -------------------------------------------------------------------

void TcxGridDetailsSiteTabsPainter::Paint() {
    TcxRegion* Saved = FCanvas->GetClipRegion();
    // The guard puts the old clip region back however the method is left, so the narrowed clip
    // does not affect later painting.
    ScopeGuard Restore([&] { FCanvas->SetClipRegion(Saved, rcmCopy); });
    FCanvas->IntersectClip(FViewInfo->GetBounds());
    FCanvas->FillRect(FViewInfo->GetBounds(), FViewInfo->GetBackgroundColor());
    if (TcxLookAndFeelPainterClass P = FViewInfo->GetSite()->GetLookAndFeelPainter()) {
        TRect Band;
        FViewInfo->GetStripBandBounds(Band);
        P->DrawTabStripBackground(FCanvas, Band, FViewInfo->GetStripBorders(), FViewInfo->GetIsVertical());
    }
    // The tabs come after the band because they reach into it: in a strip 63 thick the band starts
    // at 59 and the tabs end at 2 + 58 = 60. Drawn earlier, their edge would be painted over.
    for (Integer I = 0; I < FViewInfo->GetTabCount(); ++I)
        FViewInfo->GetTab(I)->Paint(FCanvas);
}

void TcxGridDetailsSiteTabPainter::Paint() {
    TcxCustomGridDetailsSiteTabViewInfo* Tab = GetTabViewInfo();
    TcxLookAndFeelPainterClass P = Tab->GetStrip()->GetSite()->GetLookAndFeelPainter();
    const bool Vertical = Tab->GetIsVertical();
    // A look and feel that can draw a whole tab does so in one call; otherwise the general cell
    // painting is used, with DrawBorder supplying the tab's frame.
    if (P && P->IsDrawTabImplemented(Vertical)) {
        P->DrawTab(GetCanvas(), Tab->Bounds(), Tab->GetBordersField(), Tab->GetTextField(),
                   GridCellStateToButtonState(Tab->GetActualState()), Vertical, Tab->Params().Font,
                   Tab->Params().TextColor, Tab->Params().Color);
        return;
    }
    TcxCustomGridCellPainter::Paint();
}

// Passes the full set of borders along with the side to draw, so the look and feel can take the
// adjoining sides into account.
void TcxGridDetailsSiteTabPainter::DrawBorder(TcxBorder ASide) {
    TcxCustomGridDetailsSiteTabViewInfo* Tab = GetTabViewInfo();
    TcxLookAndFeelPainterClass P = Tab->GetStrip()->GetSite()->GetLookAndFeelPainter();
    if (!P) return;
    TRect R;
    Tab->GetBorderBounds(ASide, R);
    P->DrawTabFrame(GetCanvas(), R, ASide, Tab->GetBordersField(), Tab->GetIsVertical());
}
