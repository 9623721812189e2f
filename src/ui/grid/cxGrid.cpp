/*
 * Runs the grid control: its level tree, its views, the focused view and the queue of pending
 * changes. A layout or size request becomes a change object; AddChange runs it at once or, under
 * an update lock, queues it until the last EndUpdate has RunChanges weed out and run the queue.
 * Controller, painter and view info are made together in AfterConstruction and freed before the
 * levels and views; mouse, drag and paint calls are passed on to them. Navigator calls are
 * answered by the focused view.
 */
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxNavigatorControlNotifier.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Forms.h"
#include "ui/data/cxCustomData.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/grid/cxCustomGridCellViewInfo.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxCustomGridDetailsSiteViewInfo.h"
#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridSite.h"

#include <algorithm>
#include <unordered_map>

// --- drag opening ------------------------------------------------------------

bool TcxGridDragOpenInfoTab::SameTarget(TcxCustomGridDragOpenInfo* AOther) {
    // The static_cast is reached only after the base comparison agrees, so it relies on that
    // comparison to tell infos of different classes apart.
    return TcxCustomGridDragOpenInfo::SameTarget(AOther) &&
           static_cast<TcxGridDragOpenInfoTab*>(AOther)->FTabLevel == FTabLevel;
}

void TcxGridDragOpenInfoTab::Activate() { FTabLevel->SetActive(true); }

// The timer calls back into this controller, so it must not outlive it.
TcxGridController::~TcxGridController() { StopDragOpen(); }

void TcxGridController::MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y) {
    TcxCustomGridHitTest* HitTest = GetControl()->GetViewInfo()->GetHitTest(TPoint{X, Y});
    if (HitTest && HitTest->ViewInfo) HitTest->ViewInfo->MouseDown(HitTest, AButton, AShift);
}

TcxCustomGridDragOpenInfo* TcxGridController::GetDragOpenInfo(TcxCustomGridHitTest* AHitTest) {
    // Only a tab that has a level gives an info. The caller owns the new object.
    if (AHitTest && AHitTest->GetHitTestCode() == htTab)
        if (auto* Tab = dynamic_cast<TcxGridDetailsSiteTabHitTest*>(AHitTest))
            if (Tab->Level) return new TcxGridDragOpenInfoTab(Tab->Level);
    return nullptr;
}

void TcxGridController::DragOver(TObject*, int X, int Y, TDragState AState, bool&) {
    if (!GetControl()->GetDragOpening()) return;
    TcxCustomGridHitTest* HitTest = GetControl()->GetViewInfo()->GetHitTest(TPoint{X, Y});
    // Leaving the grid, or moving over something other than a tab, gives null and so cancels a
    // pending opening. Otherwise StartDragOpen takes over the info.
    TcxCustomGridDragOpenInfo* Info = AState != dsDragLeave ? GetDragOpenInfo(HitTest) : nullptr;
    if (Info)
        StartDragOpen(Info);
    else
        StopDragOpen();
}

void TcxGridController::EndDrag(TObject*, int, int) { StopDragOpen(); }

void TcxGridController::StartDragOpen(TcxCustomGridDragOpenInfo* AInfo) {
    // Drag-over calls repeat while the mouse moves. For the same tab the new info is freed and the
    // running wait goes on; restarting it each time would keep the tab from opening under a moving
    // mouse.
    if (FDragOpenInfo && FDragOpenInfo->SameTarget(AInfo)) {
        AInfo->Free();
        return;
    }
    if (FDragOpenInfo) FDragOpenInfo->Free();
    FDragOpenInfo = AInfo;
    if (FDragOpenTimer) {
        // Off and on again restarts the full wait for the new target. The interval is read only
        // when the timer is created, which is again the case after each StopDragOpen.
        FDragOpenTimer->SetEnabled(false);
        FDragOpenTimer->SetEnabled(true);
    } else {
        FDragOpenTimer = new TTimer(nullptr);
        // A platform timer of interval 0 never fires; no wait is the next tick.
        FDragOpenTimer->SetInterval(static_cast<Cardinal>(std::max(1, GetControl()->GetDragOpeningWaitTime())));
        FDragOpenTimer->SetOnTimer(TNotifyEvent(this, &TcxGridController::DragOpenTimerHandler));
    }
}

void TcxGridController::StopDragOpen() {
    // May be called with nothing pending, when both pointers are null. The timer goes first, so it
    // cannot outlast the info its handler uses.
    FreeAndNil(FDragOpenTimer);
    FreeAndNil(FDragOpenInfo);
}

void TcxGridController::LevelRemoved(TcxGridLevel* ALevel) {
    // The pending info holds a bare pointer to its level. Without this the timer could activate a
    // level that no longer exists.
    if (auto* Tab = dynamic_cast<TcxGridDragOpenInfoTab*>(FDragOpenInfo))
        if (Tab->GetTabLevel() == ALevel) StopDragOpen();
}

void TcxGridController::DragOpenTimerHandler(TObject*) {
    // Each wait opens at most once: the guard drops timer and info after Activate, also when
    // Activate throws.
    ScopeGuard Stop([this] { StopDragOpen(); });
    if (FDragOpenInfo) FDragOpenInfo->Activate();
}

// --- painter and view info ----------------------------------------------------

void TcxGridPainter::Paint() {
    TcxCustomGrid* Grid = GetControl();
    TcxCanvas* Canvas = Grid->GetCanvas();
    if (TcxGridTopDetailsSiteViewInfo* Site = Grid->GetViewInfo()->GetDetailsSiteViewInfo()) Site->Paint(Canvas);
    Canvas->FillRect(Grid->GetClientBounds(), Grid->GetColor());
}

void TcxGridPainter::Invalidate(bool AInvalidateSites) {
    TcxCustomGrid* Grid = GetControl();
    // Reaches the grid and the shown views without a new layout. The loop below adds the sites
    // that are direct children of the grid.
    Grid->InvalidateViews(false);
    if (!AInvalidateSites) return;
    for (Integer I = 0; I < Grid->GetControlCount(); ++I)
        if (auto* Site = dynamic_cast<TcxGridSite*>(Grid->GetControl(I))) Site->Invalidate();
}

void TcxGridPainter::InvalidateRect(const TRect& R) { GetControl()->InvalidateRect(R, false); }

// A details site exists from the start, so a hit test before the first Calculate has something to
// ask.
TcxGridViewInfo::TcxGridViewInfo(TcxCustomGrid* AControl) : TcxGridHandler(AControl) { CreateDetailsSite(); }

TcxGridViewInfo::~TcxGridViewInfo() { DestroyDetailsSite(); }

void TcxGridViewInfo::CreateDetailsSite() { FDetailsSiteViewInfo = new TcxGridTopDetailsSiteViewInfo(GetControl()); }

void TcxGridViewInfo::DestroyDetailsSite() { FreeAndNil(FDetailsSiteViewInfo); }

void TcxGridViewInfo::Calculate() {
    // Hiding the old site may ask for a new layout: that one is this one.
    if (FCalculating) return;
    FCalculating = true;
    ScopeGuard Done([this] { FCalculating = false; });
    // The details site is rebuilt on each pass, not updated, so pointers to it or its parts must
    // not be kept across a layout.
    DestroyDetailsSite();
    CreateDetailsSite();
    FBounds = GetControl()->GetClientBounds();
    // An invisible details site stays uncalculated.
    if (FDetailsSiteViewInfo->GetVisible()) FDetailsSiteViewInfo->Calculate(FBounds.Left, FBounds.Top);
}

TcxCustomGridHitTest* TcxGridViewInfo::GetHitTest(TPoint P) {
    // The pointer is null while Calculate swaps the details site. Then, or when the site finds
    // nothing, the grid's own "none" hit test is the answer.
    TcxCustomGridHitTest* Result = FDetailsSiteViewInfo ? FDetailsSiteViewInfo->GetHitTest(P) : nullptr;
    return Result ? Result : cxGridHitTest<TcxGridNoneHitTest>(P);
}

// --- the grid ----------------------------------------------------------------

TcxCustomGrid::TcxCustomGrid(TComponent* AOwner) : TcxControl(AOwner) {
    SetBorderStyle(cxcbsDefault);
}

void TcxCustomGrid::AfterConstruction() {
    // An existing root level marks the set-up as done. The set-up waits for this method because
    // the virtual class getters would not reach a derived grid from the constructor.
    if (FRootLevel) return;
    CreateRootLevel();
    CreateHandlers();
    // Comes after CreateHandlers, since SizeChanged ignores requests while there is no view info.
    SetBounds(GetLeft(), GetTop(), 250, 200);
}

void TcxCustomGrid::CreateRootLevel() {
    // Created without an owner, so no component frees it; the grid's destructor does.
    FRootLevel = static_cast<TcxGridLevel*>(GetLevelClass()->Create(nullptr));
    FRootLevel->SetControl(this);
    FRootLevel->GetOptions()->SetDetailFrameWidth(0);
    FRootLevel->GetOptions()->SetDetailTabsPosition(dtpNone);
}

void TcxCustomGrid::BeforeDestruction() {
    TcxControl::BeforeDestruction();
    if (!FRootLevel) return;
    // Takes the sites of the top visible levels off their parents while views and view infos are
    // still alive.
    for (Integer I = 0; I < FRootLevel->GetVisibleCount(); ++I)
        if (TcxCustomGridView* View = FRootLevel->GetVisibleItem(I)->GetGridView())
            if (View->GetViewInfo()) View->GetViewInfo()->CheckSiteVisibility(false);
}

TcxCustomGrid::~TcxCustomGrid() {
    DestroyHandlers();
    // Once the levels are gone, the loop below frees the remaining views. It ends only because a
    // freed view is taken out of FViews by RemoveView.
    if (FRootLevel) FreeAndNil(FRootLevel);
    while (!FViews.empty()) FViews.back()->Free();
    // RemoveView has already dropped the changes of single views; what is still queued, such as a
    // layout change of the whole grid, is freed here.
    DiscardChanges();
}

void TcxCustomGrid::CreateHandlers() {
    // The getters are virtual so that a derived grid can supply its own classes. These must
    // descend from the types cast to here, as static_cast does not check.
    FController = static_cast<TcxGridController*>(GetControllerClass()->Create(this));
    FPainter = static_cast<TcxGridPainter*>(GetPainterClass()->Create(this));
    FViewInfo = static_cast<TcxGridViewInfo*>(GetViewInfoClass()->Create(this));
    FNavigatorNotifier = new TcxNavigatorControlNotifier();
}

void TcxCustomGrid::DestroyHandlers() {
    // The reverse of the creation order. With FViewInfo null, later LayoutChanged and SizeChanged
    // calls do nothing.
    FreeAndNil(FNavigatorNotifier);
    FreeAndNil(FViewInfo);
    FreeAndNil(FPainter);
    FreeAndNil(FController);
}

void TcxCustomGrid::DoActiveTabChanged(TcxGridLevel* ALevel) {
    if (OnActiveTabChanged) OnActiveTabChanged(this, ALevel);
}

void TcxCustomGrid::DoLayoutChanged(TcxCustomGridView* AGridView) {
    if (OnLayoutChanged) OnLayoutChanged(this, AGridView);
}

void TcxCustomGrid::DoFocusedViewChanged(TcxCustomGridView* APrevFocusedView, TcxCustomGridView* AFocusedView) {
    if (IsDestroying()) return;
    // Navigators are refreshed before the event, so a handler finds them up to date.
    if (FNavigatorNotifier) FNavigatorNotifier->RefreshNavigators();
    if (OnFocusedViewChanged) OnFocusedViewChanged(this, APrevFocusedView, AFocusedView);
}

const TcxGridHandlerMeta* TcxCustomGrid::GetControllerClass() { return TcxGridController::ClassRef(); }
const TComponentMeta* TcxCustomGrid::GetLevelClass() { return TcxGridLevel::ClassRef(); }
const TcxGridHandlerMeta* TcxCustomGrid::GetPainterClass() { return TcxGridPainter::ClassRef(); }
const TcxGridHandlerMeta* TcxCustomGrid::GetViewInfoClass() { return TcxGridViewInfo::ClassRef(); }

// Requests before the handlers exist (the base control's own set-up) have
// nothing to lay out.
void TcxCustomGrid::LayoutChanged() {
    // Requests during loading are dropped; Loaded makes up for them with one layout at the end.
    if (!IsLoading() && FViewInfo) AddChange(new TcxGridLayoutChange(nullptr));
}

void TcxCustomGrid::SizeChanged() {
    if (!IsLoading() && FViewInfo) AddChange(new TcxGridSizeChange(nullptr, false, false));
}

// --- the change queue ---------------------------------------------------------

void TcxCustomGrid::BeginUpdate() { ++FUpdateLockCount; }

void TcxCustomGrid::EndUpdate() {
    // An unmatched call is ignored, so the count cannot go below 0. Only the outermost call runs
    // the queue: after two BeginUpdate calls the first EndUpdate leaves the count at 1.
    if (FUpdateLockCount == 0) return;
    if (--FUpdateLockCount == 0) RunChanges();
}

void TcxCustomGrid::CancelUpdate() {
    if (FUpdateLockCount == 0) return;
    // The outermost cancel throws away all that is queued, including requests from inner blocks
    // that ended normally. An inner cancel only lowers the count.
    if (--FUpdateLockCount == 0) DiscardChanges();
}

void TcxCustomGrid::DiscardChanges() {
    std::vector<TcxCustomGridChange*> Changes;
    // Swapped out first, so code reached from Free sees an empty queue and not half-freed entries.
    Changes.swap(FChanges);
    for (TcxCustomGridChange* Change : Changes) Change->Free();
}

void TcxCustomGrid::AddChange(TcxCustomGridChange* AChange) {
    // A change that cannot be postponed runs at once even under a lock, ahead of those queued
    // earlier. Either way the grid takes ownership.
    if (AChange->CanPostpone() && FUpdateLockCount > 0)
        FChanges.push_back(AChange);
    else
        ExecuteChange(AChange);
}

void TcxCustomGrid::ExecuteChange(TcxCustomGridChange* AChange) {
    // Frees the change whether it runs, throws, or is skipped because the grid is being destroyed.
    std::unique_ptr<TcxCustomGridChange> Owned(AChange);
    if (IsDestroying()) return;
    AChange->SetControl(this);
    AChange->Execute();
}

void TcxCustomGrid::RunChanges() {
    // Duplicates: the earlier survives. They are found through the merge key,
    // which equal changes share, so a long queue is not compared pair by pair.
    std::vector<TcxCustomGridChange*> Queue;
    // Taken out first, so FChanges is free for new requests. When EndUpdate starts the run the
    // lock count is 0, and a change asked for meanwhile runs at once unless a new lock is opened.
    Queue.swap(FChanges);
    std::vector<TcxCustomGridChange*> Fresh;
    Fresh.reserve(Queue.size());
    std::unordered_multimap<std::size_t, TcxCustomGridChange*> Seen;
    for (TcxCustomGridChange* Change : Queue) {
        if (Change->CanMergeDuplicates()) {
            bool Duplicate = false;
            // The key only narrows the search, as different changes may share one; SameAs decides.
            // For requests A, B, A with equal As, the third is freed and Fresh holds A, B.
            auto Range = Seen.equal_range(Change->GetMergeKey());
            for (auto It = Range.first; It != Range.second && !Duplicate; ++It)
                Duplicate = It->second->SameAs(Change);
            if (Duplicate) {
                Change->Free();
                continue;
            }
        }
        // Changes that cannot be merged are entered too, so a later mergeable one can still be
        // found to repeat them.
        Seen.emplace(Change->GetMergeKey(), Change);
        Fresh.push_back(Change);
    }
    // A change covered by a later one goes. Only changes that can cover
    // anything are asked about, in request order.
    std::vector<std::size_t> Coverers;
    // Indexes are added in rising order, which the binary search below needs.
    for (std::size_t J = 0; J < Fresh.size(); ++J)
        if (Fresh[J]->CanCoverOthers()) Coverers.push_back(J);
    // A covered change still counts as a coverer: if 0 is covered by 1 and 1 by 2, both go.
    std::vector<bool> Covered(Fresh.size(), false);
    for (std::size_t I = 0; I < Fresh.size(); ++I) {
        // Finds the first coverer strictly after I, so a change is compared neither with itself
        // nor with an earlier one. With coverers 1 and 4, change 1 is checked against 4 only, and
        // change 4 against none.
        auto Later = std::upper_bound(Coverers.begin(), Coverers.end(), I);
        for (; Later != Coverers.end(); ++Later)
            if (Fresh[I]->IsCoveredBy(Fresh[*Later])) {
                Covered[I] = true;
                break;
            }
    }
    // Leaves a null in the slot, which the loop that runs the changes skips.
    for (std::size_t I = 0; I < Fresh.size(); ++I)
        if (Covered[I]) FreeAndNil(Fresh[I]);
    // What a change does may free a view whose changes still wait here
    // (RemoveView drops them); what a raising change leaves is freed.
    FRunningChanges.push_back(&Fresh);
    ScopeGuard Done([&] {
        // Runs can nest when a change opens and closes an update lock of its own. The innermost
        // list is the last one, so each run takes off just its own.
        FRunningChanges.pop_back();
        for (TcxCustomGridChange* Change : Fresh)
            if (Change) Change->Free();
    });
    for (TcxCustomGridChange*& Change : Fresh) {
        if (!Change) continue;
        TcxCustomGridChange* Running = Change;
        // The slot is cleared before the change runs, because ExecuteChange frees it. Otherwise
        // the guard, or RemoveView during the run, would free it a second time.
        Change = nullptr;
        ExecuteChange(Running);
    }
}

// --- views, levels, focus -------------------------------------------------------

void TcxCustomGrid::AddChildComponent(TcxControlChildComponent* AComponent) {
    TcxControl::AddChildComponent(AComponent);
    if (auto* View = dynamic_cast<TcxCustomGridView*>(AComponent)) AddView(View);
}

void TcxCustomGrid::RemoveChildComponent(TcxControlChildComponent* AComponent) {
    TcxControl::RemoveChildComponent(AComponent);
    if (auto* View = dynamic_cast<TcxCustomGridView*>(AComponent)) RemoveView(View);
}

void TcxCustomGrid::AddView(TcxCustomGridView* AView) {
    FViews.push_back(AView);
    if (AView->GetDataController()) AView->GetDataController()->SetMasterMode(nullptr, true);
}

void TcxCustomGrid::RemoveView(TcxCustomGridView* AView) {
    FViews.erase(std::remove(FViews.begin(), FViews.end(), AView), FViews.end());
    // Cleared directly, not through SetFocusedView, which would call the departing view and raise
    // the focus event.
    if (FFocusedView == AView) FFocusedView = nullptr;
    DiscardChangesOf(FChanges, AView);
    FChanges.erase(std::remove(FChanges.begin(), FChanges.end(), nullptr), FChanges.end());
    // Here the null slots must stay: RunChanges is iterating over these lists, and erasing would
    // invalidate its position.
    for (std::vector<TcxCustomGridChange*>* Running : FRunningChanges) DiscardChangesOf(*Running, AView);
}

void TcxCustomGrid::DiscardChangesOf(std::vector<TcxCustomGridChange*>& AChanges, TcxCustomGridView* AView) {
    for (TcxCustomGridChange*& C : AChanges) {
        // Changes that belong to no view are kept. A slot already cleared casts to null and is
        // passed over.
        auto* V = dynamic_cast<TcxCustomGridViewChange*>(C);
        if (V && V->GetGridView() == AView) FreeAndNil(C);
    }
}

TcxCustomGridView* TcxCustomGrid::GetActiveView() const { return FActiveLevel ? FActiveLevel->GetGridView() : nullptr; }

void TcxCustomGrid::SetActiveLevel(TcxGridLevel* ALevel) {
    if (ALevel == FActiveLevel) return;
    // A live grid answers null with its first visible level, so the active level becomes null only
    // if none is visible. The comparison below repeats because that level may be the active one
    // already.
    if (!ALevel && !IsDestroying() && FRootLevel) ALevel = FRootLevel->GetFirstVisible();
    if (ALevel == FActiveLevel) return;
    FActiveLevel = ALevel;
    SizeChanged();
    if (!IsLoading() && FActiveLevel) DoActiveTabChanged(FActiveLevel);
    // The view is read after the event, so if the handler switched levels, the focus follows the
    // level that is active now.
    SetFocusedView(GetActiveView());
}

TcxCustomGridView* TcxCustomGrid::FindFocusableView() {
    // The nearest master that is not being destroyed comes first, so closing a detail hands the
    // focus to the view around it. Failing that, the top levels are tried in order, visible or
    // not.
    if (FFocusedView)
        for (TcxCustomGridView* Master = FFocusedView->GetMasterGridView(); Master; Master = Master->GetMasterGridView())
            if (!Master->GetIsDestroying()) return Master;
    for (Integer I = 0; I < FRootLevel->GetCount(); ++I)
        if (TcxCustomGridView* View = FRootLevel->GetItem(I)->GetGridView())
            if (!View->GetIsDestroying()) return View;
    return nullptr;
}

void TcxCustomGrid::SetFocusedView(TcxCustomGridView* AView) {
    // A view whose level is not shown is refused, and the focus stays where it is.
    if (AView && !AView->IsLevelShown()) return;
    if (AView == FFocusedView) return;
    TcxCustomGridView* Prev = FFocusedView;
    // Null is taken literally only when there is no active view or the grid is going away.
    // Otherwise null, or a view being destroyed, is replaced by a focusable one.
    if (!IsDestroying() && ((!AView && GetActiveView()) || (AView && AView->GetIsDestroying())))
        AView = FindFocusableView();
    FFocusedView = AView;
    if (Prev) {
        // Noted before the old view is deactivated, because that can take the window focus out of
        // the grid. If so, the grid takes it back below.
        const bool WasFocused = GetIsFocused();
        try {
            Prev->ChangeControllerState(false);
        } catch (...) {
            // An exception from the old view keeps the focus on it, and the new view never hears
            // of the attempt.
            FFocusedView = Prev;
            throw;
        }
        if (WasFocused && !GetIsFocused() && CanFocusEx()) SetFocus();
    }
    if (FFocusedView) {
        FFocusedView->ChangeControllerState(true);
        // Tested again because activating the controller may have moved or cleared the focus.
        if (FFocusedView && FFocusedView->GetLevel()) FFocusedView->GetLevel()->SetActive(true);
    } else if (GetIsFocused() && CanFocusEx())
        SetFocus();
    // Reports the view that is focused now, which may differ from the one asked for.
    DoFocusedViewChanged(Prev, FFocusedView);
}

void TcxCustomGrid::CheckFocusedView() {
    if (!FFocusedView || FFocusedView->IsLevelShown()) return;
    // The active view is preferred. If it is hidden as well, passing null makes SetFocusedView
    // look for a substitute.
    TcxCustomGridView* Active = GetActiveView();
    if (Active && Active->IsLevelShown())
        Active->SetFocused(true);
    else
        SetFocusedView(nullptr);
}

void TcxCustomGrid::SiteFocusChanged(bool AFocused) {
    if (IsDestroying()) return;
    // A gain already recorded is ignored, and so is a loss while the focus is still somewhere
    // inside the grid, as when it moves from one site to another.
    if (AFocused ? FFocused : GetIsFocused()) return;
    FFocused = AFocused;
    if (TcxCustomGridView* View = GetActiveView()) View->Changed(new TcxGridControlFocusChange(View));
}

void TcxCustomGrid::InvalidateViews(bool ARecalculate) {
    if (ARecalculate)
        LayoutChanged();
    else
        Invalidate();
    // Goes from the active view down through the visible child levels. A pattern is not refreshed
    // itself; its clones are visited in its place.
    std::function<void(TcxCustomGridView*)> Walk = [&](TcxCustomGridView* View) {
        if (!View) return;
        if (View->IsPattern())
            for (Integer I = 0; I < View->GetCloneCount(); ++I) Walk(View->GetClone(I));
        else if (ARecalculate)
            View->LayoutChanged(true);
        else
            View->ViewChanged();
        if (TcxGridLevel* Level = View->GetLevel())
            for (Integer I = 0; I < Level->GetVisibleCount(); ++I) Walk(Level->GetVisibleItem(I)->GetGridView());
    };
    Walk(GetActiveView());
}

bool TcxCustomGrid::GetIsFocused() {
    if (Focused()) return true;
    TCustomForm* Form = GetParentForm(this);
    if (!Form) return false;
    TWinControl* Active = Form->GetActiveControl();
    // A form remembers its active control even when it lacks the keyboard focus, so that control
    // has to be inside the grid and really focused.
    if (!Active || Active == this || !ContainsControl(Active) || !Active->Focused()) return false;
    auto* Control = dynamic_cast<TcxControl*>(Active);
    return !Control || Control->GetIsFocused();
}

bool TcxCustomGrid::GetDesignHitTest(int X, int Y, TShiftState Shift) {
    // At design time a left click on a tab goes to the grid and not to the designer, so tabs can
    // be switched there.
    if (TcxControl::GetDesignHitTest(X, Y, Shift)) return true;
    if (!Shift.Contains(ssLeft)) return false;
    TcxCustomGridHitTest* HitTest = FViewInfo->GetHitTest(TPoint{X, Y});
    return HitTest && HitTest->GetHitTestCode() == htTab;
}

// --- navigator ------------------------------------------------------------------

TInterfacePtr<IcxNavigator> TcxCustomGrid::FocusedNavigator() {
    // Stays empty with no focused view or one that is no navigator. The queries below then answer
    // false, IsBof and IsEof included, and the actions do nothing.
    TInterfacePtr<IcxNavigator> Result;
    if (FFocusedView) Supports(static_cast<TObject*>(FFocusedView), Result);
    return Result;
}

bool TcxCustomGrid::CanDelete() { auto N = FocusedNavigator(); return N && N->CanDelete(); }
bool TcxCustomGrid::CanEdit() { auto N = FocusedNavigator(); return N && N->CanEdit(); }
bool TcxCustomGrid::CanInsert() { auto N = FocusedNavigator(); return N && N->CanInsert(); }
bool TcxCustomGrid::IsBof() { auto N = FocusedNavigator(); return N && N->IsBof(); }
bool TcxCustomGrid::IsBookmarkAvailable() { auto N = FocusedNavigator(); return N && N->IsBookmarkAvailable(); }
bool TcxCustomGrid::IsEditing() { auto N = FocusedNavigator(); return N && N->IsEditing(); }
bool TcxCustomGrid::IsEof() { auto N = FocusedNavigator(); return N && N->IsEof(); }
void TcxCustomGrid::ClearBookmark() {
    if (auto N = FocusedNavigator()) N->ClearBookmark();
}
void TcxCustomGrid::DoAction(int AButtonIndex) {
    if (auto N = FocusedNavigator()) N->DoAction(AButtonIndex);
}

// --- properties -----------------------------------------------------------------

void TcxCustomGrid::SetGridTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    if (FFocusedView) FFocusedView->UpdateSiteTabStop(Value);
}

TcxGridLevelOptions* TcxCustomGrid::GetRootLevelOptions() const { return FRootLevel->GetOptions(); }
TcxGridLevelStyles* TcxCustomGrid::GetRootLevelStyles() const { return FRootLevel->GetStyles(); }

void TcxCustomGrid::GetChildren(TGetChildProc Proc, TComponent* Root) {
    TcxControl::GetChildren(Proc, Root);
    // Only components owned by Root are passed on. The root level has no owner and is left out;
    // its direct children are offered instead.
    for (TcxCustomGridView* View : FViews)
        if (View->Owner() == Root) Proc(View);
    for (Integer I = 0; I < FRootLevel->GetCount(); ++I)
        if (FRootLevel->GetItem(I)->Owner() == Root) Proc(FRootLevel->GetItem(I));
}

void TcxCustomGrid::Loaded() {
    TcxControl::Loaded();
    // The lock gathers this layout and whatever else is requested into one run when the guard
    // unlocks. The base call comes first because LayoutChanged does nothing during loading.
    BeginUpdate();
    ScopeGuard Unlock([this] { EndUpdate(); });
    LayoutChanged();
}

void TcxCustomGrid::SetName(const TComponentName& NewName) {
    // A copy, since the base SetName below replaces the name.
    const AnsiString OldName = GetName();
    TcxControl::SetName(NewName);
    if (OldName == GetName()) return;
    auto Rename = [&](TComponent* C) {
        const AnsiString& Name = C->GetName();
        // Only components of the same owner whose longer name starts with the old grid name, in
        // either letter case, are renamed. Changing Grid1 to Orders turns Grid1Level1 into
        // OrdersLevel1 and leaves MyLevel1 alone.
        if (C->Owner() != Owner() || Name.size() <= OldName.size() ||
            !SameText(Name.substr(0, OldName.size()), OldName))
            return;
        try {
            C->SetName(GetName() + Name.substr(OldName.size()));
        } catch (const EComponentError&) {
            // A name the component refuses (one taken already): it keeps its own.
        }
    };
    // Views and levels are gathered into lists before renaming, so the walk does not depend on the
    // live containers. A level without a name is not renamed, but its children are still visited.
    for (TcxCustomGridView* View : std::vector<TcxCustomGridView*>(FViews)) Rename(View);
    std::vector<TcxGridLevel*> Levels;
    std::function<void(TcxGridLevel*)> Collect = [&](TcxGridLevel* L) {
        for (Integer I = 0; I < L->GetCount(); ++I) {
            if (!L->GetItem(I)->GetName().empty()) Levels.push_back(L->GetItem(I));
            Collect(L->GetItem(I));
        }
    };
    if (FRootLevel) Collect(FRootLevel);
    for (TcxGridLevel* Level : Levels) Rename(Level);
}

void TcxCustomGrid::BoundsChanged() {
    SizeChanged();
    TcxControl::BoundsChanged();
}

void TcxCustomGrid::FocusChanged() {
    TcxControl::FocusChanged();
    if (IsDestroying()) return;
    // Only a gain is handled here; it activates the focused view's controller again.
    if (GetIsFocused() && FFocusedView) FFocusedView->ChangeControllerState(true);
}

void TcxCustomGrid::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) {
    TcxControl::LookAndFeelChanged(Sender, ChangedValues);
    for (TcxCustomGridView* View : FViews) View->PropagateToClones();
    // Comes after the loop, so the new layout is asked for once each view has dealt with its
    // clones.
    SizeChanged();
}

void TcxCustomGrid::ReleaseMouseCaptureObject() {
    TcxControl::ReleaseMouseCaptureObject();
    if (TcxCustomGridView* View = GetActiveView()) View->GetController()->ReleaseMouseCapture();
}

void TcxCustomGrid::Paint() {
    // The control's border lies outside the client bounds the painter fills.
    TcxControl::Paint();
    // The painter is missing until AfterConstruction has run and again during destruction, while
    // paint calls may still come.
    if (FPainter) FPainter->Paint();
}

void TcxCustomGrid::KeyDown(Word& Key, TShiftState Shift) { TcxControl::KeyDown(Key, Shift); }

void TcxCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxControl::MouseDown(Button, Shift, X, Y);
    if (FController) FController->MouseDown(Button, Shift, X, Y);
}

void TcxCustomGrid::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    TcxControl::DragOver(Source, X, Y, State, Accept);
    FController->DragOver(Source, X, Y, State, Accept);
}

void TcxCustomGrid::DoEndDrag(TObject* Target, int X, int Y) {
    TcxControl::DoEndDrag(Target, X, Y);
    FController->EndDrag(Target, X, Y);
}

// Default names the value that streaming leaves out, so it has to equal the value a new grid
// starts with; otherwise that setting would be lost on reload. A DragOpeningWaitTime of 500 is not
// written, one of 750 is.
void TcxGrid::Published(TPublisher& P) {
    // The framework's properties and events the grid publishes besides
    // those every windowed control does.
    P.Prop("BevelEdges", &TWinControl::GetBevelEdges, &TWinControl::SetBevelEdges)
        .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
    P.Prop("BevelInner", &TWinControl::GetBevelInner, &TWinControl::SetBevelInner).Default(bvRaised);
    P.Prop("BevelKind", &TWinControl::GetBevelKind, &TWinControl::SetBevelKind).Default(bkNone);
    P.Prop("BevelOuter", &TWinControl::GetBevelOuter, &TWinControl::SetBevelOuter).Default(bvLowered);
    P.Prop("BevelWidth", &TWinControl::GetBevelWidth, &TWinControl::SetBevelWidth).Default(1);
    P.Prop("BorderWidth", &TWinControl::GetBorderWidth, &TWinControl::SetBorderWidth).Default(0);
    P.Prop("Constraints", &TControl::GetConstraints, &TcxGrid::SetConstraints);
    P.Prop("DragCursor", &TControl::GetDragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Prop("DragKind", &TControl::GetDragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Prop("DragMode", &TControl::GetDragMode, &TControl::SetDragMode).Default(dmManual);
    // A font has no single default value, so IsFontStored decides whether it is written.
    P.Prop("Font", &TControl::GetFont, &TControl::SetFont).Stored(&TcxGrid::IsFontStored);
    P.Prop("PopupMenu", &TcxControl::GetPopupMenu, &TcxControl::SetPopupMenu);
    P.Prop("OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    P.Prop("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    P.Prop("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    P.Prop("OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    P.Prop("OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    P.Prop("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    P.Prop("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    P.Prop("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    P.Prop("OnMouseWheel", &TControl::OnMouseWheel, &TControl::OnMouseWheel);
    P.Prop("OnMouseWheelDown", &TControl::OnMouseWheelDown, &TControl::OnMouseWheelDown);
    P.Prop("OnMouseWheelUp", &TControl::OnMouseWheelUp, &TControl::OnMouseWheelUp);
    P.Prop("OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    P.Prop("OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    // The grid's own.
    P.Prop("BorderStyle", &TcxGrid::GetBorderStyle, &TcxGrid::SetBorderStyle).Default(cxcbsDefault);
    P.Prop("DragOpening", &TcxGrid::GetDragOpening, &TcxGrid::SetDragOpening).Default(true);
    P.Prop("DragOpeningWaitTime", &TcxGrid::GetDragOpeningWaitTime, &TcxGrid::SetDragOpeningWaitTime).Default(500);
    P.Prop("LookAndFeel", &TcxControl::GetLookAndFeel, &TcxControl::SetLookAndFeel);
    P.Prop("RootLevelOptions", &TcxGrid::GetRootLevelOptions, &TcxGrid::SetRootLevelOptions);
    P.Prop("RootLevelStyles", &TcxGrid::GetRootLevelStyles, &TcxGrid::SetRootLevelStyles);
    P.Prop("RootLevelStylesEvents", &TcxGrid::GetRootLevelStylesEvents, &TcxGrid::SetRootLevelStylesEvents);
    // Uses the grid's own flag, whose setter also passes the value to the focused view's site.
    P.Prop("TabStop", &TcxGrid::GetGridTabStop, &TcxGrid::SetGridTabStop).Default(true);
    P.Prop("OnActiveTabChanged", &TcxGrid::OnActiveTabChanged, &TcxGrid::OnActiveTabChanged);
    P.Prop("OnFocusedViewChanged", &TcxGrid::OnFocusedViewChanged, &TcxGrid::OnFocusedViewChanged);
    P.Prop("OnLayoutChanged", &TcxGrid::OnLayoutChanged, &TcxGrid::OnLayoutChanged);
    P.Prop("OnMouseEnter", &TcxControl::OnMouseEnter, &TcxControl::OnMouseEnter);
    P.Prop("OnMouseLeave", &TcxControl::OnMouseLeave, &TcxControl::OnMouseLeave);
}

namespace {
// A form that places a grid reads it back by its class name.
const bool GridClassRegistered = (RegisterClass(TcxGrid::ClassRef()), true);
} // namespace
