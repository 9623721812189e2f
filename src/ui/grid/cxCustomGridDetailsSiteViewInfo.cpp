/*
 * Sizes, places, hit-tests and paints the area that shows a level's active child view, with an
 * optional tab strip and a frame around it. Measuring gives the view the room left by strip and
 * frame; Calculate then fixes the bounds, lays out the strip and hands the view what remains.
 * Strip and view are looked up once, on first use, and a null answer is remembered too. The base
 * height calculation also sets the fully-visible flag and the normal height, so both are only as
 * fresh as its last run.
 */
#include "ui/grid/cxCustomGridDetailsSiteViewInfo.h"

#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridHitTest.h"
#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridSite.h"

#include <algorithm>

TcxCustomGridDetailsSiteViewInfo::TcxCustomGridDetailsSiteViewInfo(TcxGridLevel* ALevel)
    : TcxComponent(nullptr), FLevel(ALevel) {}

// Runs before the destructor, while the virtual VisibilityChanged still reaches the derived
// class's override.
void TcxCustomGridDetailsSiteViewInfo::BeforeDestruction() {
    VisibilityChanged(false);
    FreeAndNil(FTabsViewInfo);
    TcxComponent::BeforeDestruction();
}

TcxCustomGridDetailsSiteViewInfo::~TcxCustomGridDetailsSiteViewInfo() {
    // Does nothing after BeforeDestruction, which leaves the pointer null; FTabsViewInfoMade stays
    // true, so no second strip is made in between.
    FreeAndNil(FTabsViewInfo);
    // Notification clears the pointer when the view goes first, so only a view that still exists
    // is asked to forget this site.
    if (FActiveGridView) FActiveGridView->RemoveFreeNotification(this);
}

TcxGridDetailsSiteTabsViewInfoClass TcxCustomGridDetailsSiteViewInfo::GetTabsViewInfoClass() {
    switch (FLevel ? FLevel->GetOptions()->GetDetailTabsPosition() : dtpNone) {
    case dtpLeft: return &cxGridCreateDetailsSiteTabs<TcxGridDetailsSiteLeftTabsViewInfo>;
    case dtpTop: return &cxGridCreateDetailsSiteTabs<TcxGridDetailsSiteTopTabsViewInfo>;
    default: return nullptr;
    }
}

TcxCustomGridDetailsSiteTabsViewInfo* TcxCustomGridDetailsSiteViewInfo::GetTabsViewInfo() {
    // Made on first use: the class getter is virtual.
    if (!FTabsViewInfoMade) {
        // Set before the making, so a null class is not asked for again and a call back into this
        // getter while the tabs are made cannot start a second strip.
        FTabsViewInfoMade = true;
        if (TcxGridDetailsSiteTabsViewInfoClass Make = GetTabsViewInfoClass()) {
            FTabsViewInfo = Make(this);
            FTabsViewInfo->CreateTabs();
        }
    }
    return FTabsViewInfo;
}

void TcxCustomGridDetailsSiteViewInfo::Notification(TComponent* AComponent, TOperation AOperation) {
    TcxComponent::Notification(AComponent, AOperation);
    // FActiveGridViewFound stays true, so the site reports no view from here on instead of
    // searching again.
    if (AOperation == opRemove && AComponent == FActiveGridView) FActiveGridView = nullptr;
}

TcxCustomGridView* TcxCustomGridDetailsSiteViewInfo::GetActiveGridView() {
    if (!FActiveGridViewFound) {
        FActiveGridViewFound = true;
        FActiveGridView = FindActiveGridView();
        if (FActiveGridView) FActiveGridView->FreeNotification(this);
    }
    // The pointer outlives the start of the view's destruction until opRemove arrives; in that
    // interval the view counts as absent.
    return FActiveGridView && !FActiveGridView->GetIsDestroying() ? FActiveGridView : nullptr;
}

// Unlike GetActiveGridView this never starts a lookup, so VisibilityChanged during teardown
// touches only a view that was already found.
bool TcxCustomGridDetailsSiteViewInfo::HasActiveGridView() {
    return FActiveGridView && !FActiveGridView->GetIsDestroying();
}

TColor TcxCustomGridDetailsSiteViewInfo::GetBackgroundColor() {
    TcxCustomGrid* Grid = FLevel ? FLevel->GetControl() : nullptr;
    return Grid ? Grid->GetColor() : clBtnFace;
}

TColor TcxCustomGridDetailsSiteViewInfo::GetFrameColor() {
    const TColor Color = FLevel->GetOptions()->GetDetailFrameColor();
    return Color == clDefault ? GetLookAndFeelPainter()->GetDefaultDetailFrameColor() : Color;
}

Integer TcxCustomGridDetailsSiteViewInfo::GetFrameWidth() { return FLevel->GetOptions()->GetDetailFrameWidth(); }

void TcxCustomGridDetailsSiteViewInfo::GetClientBounds(TRect& ARect) {
    ARect = FBounds;
    // The strip is cut off first and the frame taken from the rest, so the frame surrounds the
    // client area but not the strip. GetFrameBounds relies on this when it grows the client area
    // back.
    if (TcxCustomGridDetailsSiteTabsViewInfo* Tabs = GetTabsViewInfo()) Tabs->ExcludeFromClient(ARect);
    const Integer Frame = GetFrameWidth();
    InflateRect(&ARect, -Frame, -Frame);
}

TRect TcxCustomGridDetailsSiteViewInfo::GetFrameBounds() {
    TRect R;
    GetClientBounds(R);
    InflateRect(&R, GetFrameWidth(), GetFrameWidth());
    return R;
}

// Bounds less the client bounds, whatever the bounds are: the strip's
// extent across plus the frame on both sides.
Integer TcxCustomGridDetailsSiteViewInfo::GetNonClientHeight() {
    // A top strip 20 high with a frame of 1 gives 22 here and 2 in GetNonClientWidth; a left strip
    // counts only in the width.
    TcxCustomGridDetailsSiteTabsViewInfo* Tabs = GetTabsViewInfo();
    const bool TopStrip = Tabs && !Tabs->GetIsVertical();
    return (TopStrip ? Tabs->GetStripHeight() : 0) + 2 * GetFrameWidth();
}

Integer TcxCustomGridDetailsSiteViewInfo::GetNonClientWidth() {
    TcxCustomGridDetailsSiteTabsViewInfo* Tabs = GetTabsViewInfo();
    const bool LeftStrip = Tabs && Tabs->GetIsVertical();
    return (LeftStrip ? Tabs->GetStripWidth() : 0) + 2 * GetFrameWidth();
}

Integer TcxCustomGridDetailsSiteViewInfo::CalculateHeight() {
    Integer Height = 0;
    if (TcxCustomGridView* View = GetActiveGridView()) {
        bool Fully = true;
        TcxCustomGridViewInfo* Info = View->GetViewInfo();
        const Integer MaxHeight = GetMaxHeight() - GetNonClientHeight();
        // The width is set before the height is measured, and held at 0 when strip and frame need
        // more than the maximum.
        Info->SetMeasureWidth(std::max(0, GetMaxWidth() - GetNonClientWidth()));
        Info->Measure([&] { Info->MeasureHeight(MaxHeight, Height, Fully); });
        FFullyVisible = Fully;
    } else {
        FFullyVisible = true;
        Height = GetEmptyClientHeight();
    }
    Height += GetNonClientHeight();
    // The strip adjusts the full height, strip and frame included, before any limit is applied.
    if (TcxCustomGridDetailsSiteTabsViewInfo* Tabs = GetTabsViewInfo()) Tabs->AdjustSiteHeight(Height);
    FNormalHeight = std::min(Height, GetMaxNormalHeight());
    // A view that did not fit takes the whole maximum even if it measured less: with a maximum of
    // 200 and a total of 192, the result is 200.
    if (FFullyVisible)
        Height = std::max(0, std::min(Height, GetMaxHeight()));
    else
        Height = GetMaxHeight();
    // Keeps the normal height from falling below the returned one, as it could after the cap
    // above: a cap of 150 and a height of 200 give 200.
    FNormalHeight = std::max(FNormalHeight, Height);
    return Height;
}

Integer TcxCustomGridDetailsSiteViewInfo::CalculateWidth() {
    Integer Width = 0;
    if (TcxCustomGridView* View = GetActiveGridView()) {
        Integer MaxWidth = GetMaxWidth() - GetNonClientWidth();
        TcxCustomGridViewInfo* Info = View->GetViewInfo();
        Info->Measure([&] { Info->MeasureWidth(MaxWidth, Width); });
    } else
        Width = GetEmptyClientWidth();
    Width += GetNonClientWidth();
    if (TcxCustomGridDetailsSiteTabsViewInfo* Tabs = GetTabsViewInfo()) Tabs->AdjustSiteWidth(Width);
    // GetMinWidth defaults to the maximum, so a total of 350 under a maximum of 800 becomes 800
    // unless a subclass lowers the minimum. The maximum is applied last and wins over a larger
    // minimum.
    Width = std::max(Width, GetMinWidth());
    return std::min(Width, GetMaxWidth());
}

void TcxCustomGridDetailsSiteViewInfo::Calculate(Integer ALeft, Integer ATop) {
    // Must be stored first, since the strip and GetClientBounds both work from it. The base
    // GetWidth and GetHeight measure the view anew on each call.
    FBounds = TRect{ALeft, ATop, ALeft + GetWidth(), ATop + GetHeight()};
    if (TcxCustomGridDetailsSiteTabsViewInfo* Tabs = GetTabsViewInfo()) Tabs->Calculate(FBounds);
    if (TcxCustomGridView* View = GetActiveGridView()) {
        TRect Client;
        GetClientBounds(Client);
        View->GetViewInfo()->MainCalculate(Client);
    }
}

TcxCustomGridHitTest* TcxCustomGridDetailsSiteViewInfo::GetHitTest(TPoint APoint) {
    // Tabs are asked first; the view is tried only when no tab answers.
    if (TcxCustomGridDetailsSiteTabsViewInfo* Tabs = GetTabsViewInfo())
        if (TcxCustomGridHitTest* H = Tabs->GetHitTest(APoint)) return H;
    TcxCustomGridView* View = GetActiveGridView();
    if (!View || !View->GetSite()) return nullptr;
    TcxGridSite* Site = View->GetSite();
    const TRect SiteBounds = Site->GetBoundsRect();
    if (!PtInRect(&SiteBounds, APoint)) return nullptr;
    // The view expects points relative to its own site: with the site at 40, 30, the point 100, 50
    // becomes 60, 20.
    return View->GetViewInfo()->GetHitTest(TPoint{APoint.X - Site->GetLeft(), APoint.Y - Site->GetTop()});
}

void TcxCustomGridDetailsSiteViewInfo::VisibilityChanged(bool AVisible) {
    if (HasActiveGridView()) FActiveGridView->GetViewInfo()->CheckSiteVisibility(AVisible);
}

void TcxCustomGridDetailsSiteViewInfo::Paint(TcxCanvas* ACanvas) {
    TcxGridDetailsSitePainter Painter(ACanvas, this);
    Painter.Paint();
}

void TcxGridDetailsSitePainter::Paint() {
    const Integer Frame = FViewInfo->GetFrameWidth();
    if (Frame != 0) FCanvas->FrameRect(FViewInfo->GetFrameBounds(), FViewInfo->GetFrameColor(), Frame);
    if (TcxCustomGridDetailsSiteTabsViewInfo* Tabs = FViewInfo->GetTabsViewInfo()) Tabs->Paint(FCanvas);
    TRect Client;
    FViewInfo->GetClientBounds(Client);
    FCanvas->FillRect(Client, FViewInfo->GetBackgroundColor());
    // Comes last because it shuts the whole site out of later drawing on this canvas; done
    // earlier, it would clip the site's own output.
    FCanvas->ExcludeFromClip(FViewInfo->GetBounds());
}

// --- the grid's top site -----------------------------------------------------

TcxGridTopDetailsSiteViewInfo::TcxGridTopDetailsSiteViewInfo(TcxCustomGrid* AControl)
    : TcxCustomGridDetailsSiteViewInfo(AControl->GetRootLevel()), FControl(AControl) {}

TcxCanvas* TcxGridTopDetailsSiteViewInfo::GetCanvas() { return FControl->GetCanvas(); }

TcxLookAndFeelPainterClass TcxGridTopDetailsSiteViewInfo::GetLookAndFeelPainter() {
    return FControl->GetLookAndFeelPainter();
}

Integer TcxGridTopDetailsSiteViewInfo::GetMaxHeight() { return FControl->GetClientBounds().Height(); }
Integer TcxGridTopDetailsSiteViewInfo::GetMaxWidth() { return FControl->GetClientBounds().Width(); }
// The site always fills the grid's client area, so the view is not measured and the base's
// fully-visible flag and normal height keep their initial true and 0.
Integer TcxGridTopDetailsSiteViewInfo::CalculateHeight() { return GetMaxHeight(); }
Integer TcxGridTopDetailsSiteViewInfo::CalculateWidth() { return GetMaxWidth(); }
TcxCustomGridView* TcxGridTopDetailsSiteViewInfo::FindActiveGridView() { return FControl->GetActiveView(); }
TcxGridLevel* TcxGridTopDetailsSiteViewInfo::GetActiveLevel() { return FControl->GetActiveLevel(); }

void TcxGridTopDetailsSiteViewInfo::InitTabHitTest(TcxGridDetailsSiteTabHitTest* AHitTest) {
    AHitTest->Owner = FControl;
}

void TcxGridTopDetailsSiteViewInfo::ActivateLevel(TcxGridLevel* ALevel) { FControl->SetActiveLevel(ALevel); }

TcxControl* TcxGridTopDetailsSiteViewInfo::GetContainer() { return FControl; }

void TcxGridTopDetailsSiteViewInfo::VisibilityChanged(bool AVisible) {
    // BeforeDestruction also leads here; once the grid itself is being destroyed, its view is left
    // alone.
    if (FControl->IsDestroying()) return;
    TcxCustomGridDetailsSiteViewInfo::VisibilityChanged(AVisible);
}
