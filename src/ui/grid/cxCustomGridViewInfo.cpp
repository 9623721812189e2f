/*
 * Keeps a view's site window, runs its layout pass, and caches layout items by index.
 * MainCalculate drives a pass: it notes the mouse position, moves the site, copies the site's
 * client area into FClientBounds, calls the virtual Calculate, and on the way out updates the
 * scroll bars and the site's window parent. Flags for calculating, measuring and updating
 * visibility are shared by these steps and hold back nested work. AfterCreation has to come before
 * MainCalculate and Recalculate, which use FSite without testing it. The cache creates its items
 * on demand and owns them.
 */
#include "ui/grid/cxCustomGridViewInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/grid/cxCustomGridCellViewInfo.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxGrid.h"

#include <algorithm>
#include <memory>

TcxCustomGridViewInfo::TcxCustomGridViewInfo(TcxCustomGridView* AGridView) : TcxGridViewHandler(AGridView) {}

void TcxCustomGridViewInfo::AfterCreation() {
    // A second call changes nothing. The site is stored before CreateViewInfos runs, so an
    // override can already use it.
    if (FSite) return;
    FSite = GetSiteClass()->CreateSite(this);
    CreateViewInfos();
}

void TcxCustomGridViewInfo::BeforeDestruction() {
    // Done here and not in the destructor, where a virtual call would no longer reach a derived
    // class's DestroyViewInfos.
    DestroyViewInfos(false);
    TcxGridViewHandler::BeforeDestruction();
}

TcxCustomGridViewInfo::~TcxCustomGridViewInfo() { FreeAndNil(FSite); }

void TcxCustomGridViewInfo::Recreate() {
    // Dropping the override makes the next pass ask GetClientBounds again. The site itself
    // survives; only what CreateViewInfos makes is rebuilt.
    FClientBoundsOverridden = false;
    DestroyViewInfos(true);
    CreateViewInfos();
}

TcxGridSiteClass TcxCustomGridViewInfo::GetSiteClass() { return TcxGridSite::ClassRef(); }

void TcxCustomGridViewInfo::AfterCalculating() {
    if (!IsInternalUseInChain() && FSite) FSite->UpdateScrollBars();
}

void TcxCustomGridViewInfo::BeforeCalculating() { RememberMousePos(); }

void TcxCustomGridViewInfo::RememberMousePos() {
    // Without a window, or at design time, the position becomes the same out-of-range point the
    // field starts with. A parked site keeps its last position, because its shifted left edge
    // would falsify the conversion.
    if (!FSite || !FSite->HandleAllocated() || FSite->GetIsDesigning())
        FMousePos = TPoint{2147483647, 2147483647};
    else if (!FSite->IsParked())
        FMousePos = FSite->ScreenToClient(GetMouseCursorPos());
}

void TcxCustomGridViewInfo::MeasureHeight(Integer, Integer& AHeight, bool&) {
    if (FSite && FSite->GetHScrollBarVisible()) AHeight += FSite->GetHScrollBar()->GetHeight();
}

void TcxCustomGridViewInfo::MeasureWidth(Integer& AMaxWidth, Integer& AWidth) {
    if (FSite && FSite->GetVScrollBarVisible()) AWidth += FSite->GetVScrollBar()->GetWidth();
    // The limit applies after the scroll bar is added: a width of 300 with a bar of 17 and a
    // maximum of 310 gives 310, not 317.
    if (AWidth > AMaxWidth) AWidth = AMaxWidth;
}

TBitmap* TcxCustomGridViewInfo::GetBackgroundBitmap() { return GetGridView()->GetBackgroundBitmaps()->GetBitmap(0); }

TColor TcxCustomGridViewInfo::GetBackgroundColor() {
    TcxStyleViewParams Params;
    GetGridView()->GetStyles()->GetViewParams(TcxCustomGridViewStyles::vsBackground, nullptr, nullptr, Params);
    return Params.Color;
}

void TcxCustomGridViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
    if (auto* ViewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(AHitTest)) ViewHitTest->GridView = GetGridView();
}

TcxCustomGridHitTest* TcxCustomGridViewInfo::GetHitTest(TPoint P) {
    TcxCustomGridHitTest* Result = cxGridHitTest<TcxGridViewNoneHitTest>(P);
    Result->ViewInfo = nullptr;
    InitHitTest(Result);
    return Result;
}

TcxCanvas* TcxCustomGridViewInfo::GetCanvas() const { return FSite ? FSite->GetCanvas() : nullptr; }

TRect TcxCustomGridViewInfo::GetEffectiveClientBounds() {
    if (FClientBoundsOverridden) return FClientBoundsOverride;
    TRect R;
    GetClientBounds(R);
    return R;
}

Integer TcxCustomGridViewInfo::GetClientHeight() { return GetEffectiveClientBounds().Height(); }
Integer TcxCustomGridViewInfo::GetClientWidth() { return GetEffectiveClientBounds().Width(); }

void TcxCustomGridViewInfo::SetClientBoundsOverride(const TRect& R) {
    FClientBoundsOverride = R;
    FClientBoundsOverridden = true;
}

bool TcxCustomGridViewInfo::IsInternalUseInChain() {
    // The own flag is enough; otherwise the master is asked in turn, so a detail counts as
    // internal when a view anywhere above it does.
    if (IsInternalUse()) return true;
    TcxCustomGridView* Master = GetGridView()->IsDetail() ? GetGridView()->GetMasterGridView() : nullptr;
    return Master && Master->GetViewInfo()->IsInternalUseInChain();
}

bool TcxCustomGridViewInfo::CanCalculateInChain() {
    // One busy view on the way up to the top master is enough to refuse.
    for (TcxCustomGridView* View = GetGridView(); View;
         View = View->IsDetail() ? View->GetMasterGridView() : nullptr)
        if (!View->GetViewInfo()->CanCalculate()) return false;
    return true;
}

TWinControl* TcxCustomGridViewInfo::GetSiteParent() {
    TcxCustomGridView* View = GetGridView();
    // A detail's site sits inside its master's site. A top view, or a detail without a master,
    // goes straight onto the grid control.
    if (View->IsDetail())
        if (TcxCustomGridView* Master = View->GetMasterGridView()) return Master->GetSite();
    return View->GetControl();
}

Integer TcxCustomGridViewInfo::GetFontHeight(TFont* AFont) {
    TcxCanvas* Canvas = GetCanvas();
    return Canvas ? Canvas->FontHeight(AFont) : 0;
}

void TcxCustomGridViewInfo::MainCalculate(const TRect& ABounds) {
    // A nested call returns at once, and its ABounds are not remembered.
    if (FIsCalculating) return;
    BeforeCalculating();
    FIsCalculating = true;
    // Runs even when Calculate throws. The flag falls first, so AfterCalculating and the
    // visibility check already see a finished pass.
    ScopeGuard Done([this] {
        FIsCalculating = false;
        AfterCalculating();
        CheckSiteVisibility(true);
    });
    FSite->SetBounds(ABounds.Left, ABounds.Top, ABounds.Width(), ABounds.Height());
    // Read only after SetBounds, since the client area follows from the new size.
    FClientBounds = FSite->GetClientBounds();
    Calculate();
}

void TcxCustomGridViewInfo::Recalculate() { MainCalculate(FSite->GetBoundsRect()); }

void TcxCustomGridViewInfo::CheckSiteVisibility(bool ACanShow) {
    if (IsInternalUseInChain() || FIsMeasuring) return;
    FIsUpdatingSiteVisibility = true;
    ScopeGuard Done([this] { FIsUpdatingSiteVisibility = false; });
    // False hides the site whatever the view says; true shows it only if the view is visible too.
    UpdateSiteVisibility(ACanShow && GetGridView()->IsVisible());
}

void TcxCustomGridViewInfo::UpdateSiteVisibility(bool AVisible) {
    if (!FSite) return;
    RememberMousePos();
    if (AVisible) {
        FSite->SetParent(GetSiteParent());
        return;
    }
    TcxCustomGridView* View = GetGridView();
    TcxCustomGrid* Grid = View->GetControl();
    bool Park = false;
    if (Grid && !View->GetIsDestroying()) {
        TcxCustomGridView* Focused = Grid->GetFocusedView();
        // Taking away the parent destroys the window and loses the keyboard focus. A site that has
        // the focus, or contains the focused view's site, is therefore only moved aside.
        Park = FSite->GetIsFocused() || (Focused && Focused->GetSite() && Focused->GetSite() != FSite &&
                                         FSite->ContainsControl(Focused->GetSite()));
    }
    if (Park)
        FSite->SetLeft(cxGridSiteParkingLeft);
    else
        FSite->SetParent(nullptr);
}

void TcxCustomGridViewInfo::AddCellUnderMouse(TcxCustomGridCellViewInfo* ACell) { FCellsUnderMouse.push_back(ACell); }

bool TcxCustomGridViewInfo::IsCellUnderMouse(TcxCustomGridCellViewInfo* ACell) const {
    return std::find(FCellsUnderMouse.begin(), FCellsUnderMouse.end(), ACell) != FCellsUnderMouse.end();
}

void TcxCustomGridViewInfo::RemoveCellUnderMouse(TcxCustomGridCellViewInfo* ACell) {
    // Removes each entry of the cell, as AddCellUnderMouse does not look for duplicates. An absent
    // cell leaves the list as it was.
    FCellsUnderMouse.erase(std::remove(FCellsUnderMouse.begin(), FCellsUnderMouse.end(), ACell),
                           FCellsUnderMouse.end());
}

void TcxCustomGridViewInfo::Measure(const std::function<void()>& AMeasure) {
    // Putting back the earlier value keeps the flag set for an outer Measure when an inner one
    // ends.
    const bool Was = FIsMeasuring;
    FIsMeasuring = true;
    ScopeGuard Done([this, Was] { FIsMeasuring = Was; });
    AMeasure();
}

// --- cache -------------------------------------------------------------------

TcxCustomGridViewInfoCache::~TcxCustomGridViewInfoCache() { Clear(); }

TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::GetItems(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= GetCount()) return nullptr;
    const auto It = FItems.find(AIndex);
    return It != FItems.end() ? It->second : nullptr;
}

TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::GetItem(Integer AIndex) {
    if (AIndex < 0) return nullptr;
    // The count grows to reach the index, but only the asked item is made: GetItem(4) on an empty
    // cache gives a count of 5 and one map entry.
    if (AIndex >= GetCount()) FCount = AIndex + 1;
    if (const auto It = FItems.find(AIndex); It != FItems.end() && It->second) return It->second;
    // Holds the item until the map has its pointer, so a failing insertion does not leak it.
    std::unique_ptr<TcxCustomGridViewInfoCacheItem> Made(CreateItem(AIndex));
    if (!Made) return nullptr;
    FItems[AIndex] = Made.get();
    return Made.release();
}

void TcxCustomGridViewInfoCache::SetCount(Integer ACount) {
    // Even an unchanged count throws the items away. A negative count becomes 0.
    Clear();
    FCount = std::max<Integer>(0, ACount);
}

void TcxCustomGridViewInfoCache::Clear() {
    std::unordered_map<Integer, TcxCustomGridViewInfoCacheItem*> Items;
    // The items leave the map before they are deleted, so a destructor that looks into the cache
    // finds it empty, not full of dangling pointers.
    Items.swap(FItems);
    FCount = 0;
    for (const auto& [Index, Item] : Items)
        delete Item;
}

void TcxCustomGridViewInfoCache::DropCachedValues(bool APreserveMasterCache) {
    if (FDroppingValues) return;
    FDroppingValues = true;
    ScopeGuard Done([this] { FDroppingValues = false; });
    // An item dropping its values may make others: the ones made now are walked.
    std::vector<TcxCustomGridViewInfoCacheItem*> Items;
    // An insertion can rehash the map and invalidate its iterators, hence the walk over copied
    // pointers.
    Items.reserve(FItems.size());
    for (const auto& [Index, Item] : FItems)
        if (Item) Items.push_back(Item);
    for (TcxCustomGridViewInfoCacheItem* Item : Items)
        Item->DropValues(APreserveMasterCache);
    if (APreserveMasterCache) return;
    // Goes up through the masters and drops just the one item of the row that holds this detail,
    // not the master's whole cache.
    for (TcxCustomGridView* View = GetGridView(); View->IsDetail();) {
        TcxCustomGridView* Master = View->GetMasterGridView();
        if (!Master) break;
        if (TcxCustomGridViewInfoCacheItem* Item = Master->GetViewInfoCache()->GetItem(View->GetMasterRowIndex()))
            Item->DropValues(false);
        View = Master;
    }
}
