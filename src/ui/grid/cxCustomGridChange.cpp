/*
 * Carries out the waiting layout, size, repaint and focus requests of one view or, with a nil
 * view, of the whole grid. GetMergeKey and SameAs let the queue find duplicates, and IsCoveredBy
 * lets a later request replace an earlier one. A size change drops the view's cached values and
 * hands the work up to the master view or the grid, laying out the view alone when nobody above
 * takes it.
 */
#include "ui/grid/cxCustomGridChange.h"

#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridSite.h"

#include <functional>

std::size_t TcxCustomGridChange::GetMergeKey() {
    return std::hash<const void*>()(ClassType());
}

bool TcxCustomGridViewChange::SameAs(TcxCustomGridChange* AChange) {
    // The class test must come first: it is what makes the downcast on the right valid.
    return TcxCustomGridChange::SameAs(AChange) &&
           static_cast<TcxCustomGridViewChange*>(AChange)->FGridView == FGridView;
}

std::size_t TcxCustomGridViewChange::GetMergeKey() {
    return TcxCustomGridChange::GetMergeKey() * 31 + std::hash<const void*>()(FGridView);
}

void TcxGridLayoutChange::Execute() {
    TcxCustomGrid* Grid = GetControl();
    TcxCustomGridView* View = GetGridView();
    if (!View) {
        if (Grid) {
            Grid->GetViewInfo()->Calculate();
            Grid->GetPainter()->Invalidate(true);
        }
    } else if (View->HasVisibleSite()) {
        TcxGridSite* Site = View->GetSite();
        const TRect Bounds = Site->GetBoundsRect();
        // An empty site has no room to lay out, yet the grid below is still told of the change.
        if (!IsRectEmpty(&Bounds)) {
            View->GetViewInfo()->MainCalculate(Bounds);
            Site->Invalidate();
        }
    }
    if (Grid) Grid->DoLayoutChanged(View);
}

// Covered by a later request for the whole grid, or for a view this one has as master. A
// whole-grid request is not covered by a request for a single view, and the nil test keeps
// HasAsMaster from being called without a view.
bool TcxGridLayoutChange::IsCoveredBy(TcxCustomGridChange* ALaterChange) {
    if (!Is<TcxGridLayoutChange>(ALaterChange) && !Is<TcxGridSizeChange>(ALaterChange)) return false;
    TcxCustomGridView* Later = static_cast<TcxCustomGridViewChange*>(ALaterChange)->GetGridView();
    return !Later || (GetGridView() && GetGridView()->HasAsMaster(Later));
}

void TcxGridSizeChange::Execute() {
    TcxCustomGridView* View = GetGridView();
    TcxCustomGrid* Grid = GetControl();
    if (!View) {
        if (Grid) {
            if (Grid->GetActiveView())
                Grid->GetActiveView()->SizeChanged(false, FPreserveMasterCache);
            else
                Grid->LayoutChanged();
        }
        return;
    }
    if (!View->HasVisibleSite()) return;
    View->GetViewInfoCache()->DropCachedValues(FPreserveMasterCache);
    // Staying within the view is allowed only while the master's cache is preserved; otherwise the
    // master or the grid has to be asked too.
    if (FLayoutViewAlone && FPreserveMasterCache) {
        View->LayoutChanged(true);
        return;
    }
    TcxCustomGridView* Master = View->GetMasterGridView();
    if (!Master) {
        if (!View->GetControl())
            View->LayoutChanged(true);
        else
            View->GetControl()->LayoutChanged();
    } else if (!Master->SizeChanged(false, FPreserveMasterCache))
        View->LayoutChanged(true);
}

bool TcxGridSizeChange::IsCoveredBy(TcxCustomGridChange* ALaterChange) {
    return Is<TcxGridDataChange>(ALaterChange) &&
           static_cast<TcxCustomGridViewChange*>(ALaterChange)->GetGridView() == GetGridView();
}

// The inherited merge key leaves FLayoutViewAlone out, so changes with equal keys can still differ
// here. The key only narrows the search.
bool TcxGridSizeChange::SameAs(TcxCustomGridChange* AChange) {
    return TcxCustomGridViewChange::SameAs(AChange) &&
           static_cast<TcxGridSizeChange*>(AChange)->FLayoutViewAlone == FLayoutViewAlone;
}

void TcxGridViewChange::Execute() {
    TcxCustomGridView* View = GetGridView();
    if (!View || !View->GetSite()) return;
    if (IsRectEmpty(&FUpdateBounds))
        View->GetSite()->Invalidate();
    else
        View->GetSite()->InvalidateRect(FUpdateBounds, false);
}

void TcxGridControlFocusChange::Execute() {
    TcxCustomGridView* View = GetGridView();
    if (View && View->HasVisibleSite()) View->GetController()->ControlFocusChanged();
}
