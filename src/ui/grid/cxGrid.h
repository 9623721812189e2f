// The grid control: a tree of levels under a root that is never shown, the
// view of the active top level across the client area, the focused view,
// the queue of change requests of its views, and the opening of a detail
// tab while something is dragged over it. TcxGrid only publishes.
#pragma once

#include "platform/vcl/ExtCtrls.h"
#include "ui/foundation/cxControl.h"
#include "ui/grid/Forward.h"
#include "ui/grid/cxGridComponentMeta.h"
#include "ui/grid/cxNavigator.h"

#include <vector>

class TcxCustomGridHitTest;

using TcxGridActiveTabChangedEvent = TMethodPtr<void(TcxCustomGrid* Sender, TcxGridLevel* ALevel)>;
using TcxGridFocusedViewChangedEvent = TMethodPtr<void(TcxCustomGrid* Sender, TcxCustomGridView* APrevFocusedView,
                                                       TcxCustomGridView* AFocusedView)>;
using TcxGridLayoutChangedEvent = TMethodPtr<void(TcxCustomGrid* Sender, TcxCustomGridView* AGridView)>;

// Declared ahead of its body so that the alias below can name the class, which then uses that
// alias as its own MetaType.
class TcxGridHandler;
using TcxGridHandlerMeta = TCreateMeta<TcxGridHandler, TcxCustomGrid*>;

// The grid's own handlers hold only the grid.
class TcxGridHandler : public TObject {
public:
    using MetaType = TcxGridHandlerMeta;
    K_CLASS(TcxGridHandler, TObject)
public:
    // Stores the pointer without a check, and there is no setter, so a handler stays with the grid
    // it was created for.
    explicit TcxGridHandler(TcxCustomGrid* AControl) : FControl(AControl) {}
    TcxCustomGrid* GetControl() const { return FControl; }

private:
    // Not owned: the handler is created for the grid and never deletes it, so it must not be used
    // once the grid is gone.
    TcxCustomGrid* FControl;
};

// A target that a drag waiting over it opens.
class TcxCustomGridDragOpenInfo : public TObject {
    K_CLASS(TcxCustomGridDragOpenInfo, TObject)
public:
    TcxCustomGridDragOpenInfo() = default;
    // Compares classes only and reads AOther at once, so AOther must not be null. A descendant
    // that carries data has to override this, or any two of its objects count as the same target.
    virtual bool SameTarget(TcxCustomGridDragOpenInfo* AOther) { return AOther->ClassType() == ClassType(); }
    // Pure virtual, so only descendants that know how to open their target can be created.
    virtual void Activate() = 0;
};

class TcxGridDragOpenInfoTab : public TcxCustomGridDragOpenInfo {
    K_CLASS(TcxGridDragOpenInfoTab, TcxCustomGridDragOpenInfo)
public:
    // Keeps the level by pointer, without owning it. A level deleted while this object is held
    // would leave the pointer dangling, which is why the controller has to hear of levels that
    // leave the tree.
    explicit TcxGridDragOpenInfoTab(TcxGridLevel* ATabLevel) : FTabLevel(ATabLevel) {}
    // The inherited class test is not enough here: infos for the tabs of levels A and B have one
    // class, yet a drag that moves from A to B has reached a new target.
    bool SameTarget(TcxCustomGridDragOpenInfo* AOther) override;
    void Activate() override;
    TcxGridLevel* GetTabLevel() const { return FTabLevel; }

private:
    TcxGridLevel* FTabLevel;
};

class TcxGridController : public TcxGridHandler {
    K_CLASS(TcxGridController, TcxGridHandler)
public:
    explicit TcxGridController(TcxCustomGrid* AControl) : TcxGridHandler(AControl) {}
    ~TcxGridController() override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y);
    void DragOver(TObject* ASource, int X, int Y, TDragState AState, bool& AAccept);
    void EndDrag(TObject* ATarget, int X, int Y);
    // The position is deliberately unused: the grid itself asks for the default cursor at every
    // point.
    TCursor GetCursor(int X, int Y) {
        (void)X, (void)Y;
        return crDefault;
    }
    // The target a drag over the hit opens: a detail tab (code 50) or nil.
    virtual TcxCustomGridDragOpenInfo* GetDragOpenInfo(TcxCustomGridHitTest* AHitTest);
    void StartDragOpen(TcxCustomGridDragOpenInfo* AInfo);
    void StopDragOpen();
    // A level leaving the tree is no longer a target to open.
    void LevelRemoved(TcxGridLevel* ALevel);
    // Returns the target held at present, or null if there is none, whereas the virtual overload
    // works one out from a hit. A descendant that overrides that overload hides this one by name
    // unless it adds a using declaration.
    TcxCustomGridDragOpenInfo* GetDragOpenInfo() const { return FDragOpenInfo; }
    TTimer* GetDragOpenTimer() const { return FDragOpenTimer; }

private:
    void DragOpenTimerHandler(TObject* Sender);
    TcxCustomGridDragOpenInfo* FDragOpenInfo = nullptr;
    TTimer* FDragOpenTimer = nullptr;
};

class TcxGridPainter : public TcxGridHandler {
    K_CLASS(TcxGridPainter, TcxGridHandler)
public:
    explicit TcxGridPainter(TcxCustomGrid* AControl) : TcxGridHandler(AControl) {}
    virtual void Paint();
    void Invalidate(bool AInvalidateSites);
    void InvalidateRect(const TRect& R);
};

class TcxGridViewInfo : public TcxGridHandler {
    K_CLASS(TcxGridViewInfo, TcxGridHandler)
public:
    explicit TcxGridViewInfo(TcxCustomGrid* AControl);
    ~TcxGridViewInfo() override;
    virtual void Calculate();
    virtual TcxCustomGridHitTest* GetHitTest(TPoint P);
    TcxGridTopDetailsSiteViewInfo* GetDetailsSiteViewInfo() const { return FDetailsSiteViewInfo; }
    // Returned by value, so changing the result does not move the grid.
    TRect GetBounds() const { return FBounds; }

private:
    void CreateDetailsSite();
    void DestroyDetailsSite();
    TcxGridTopDetailsSiteViewInfo* FDetailsSiteViewInfo = nullptr;
    TRect FBounds{};
    bool FCalculating = false;
};

class TcxCustomGrid : public TcxControl, public IcxNavigator {
public:
    using MetaType = TcxGridComponentMeta;
    K_CLASS(TcxCustomGrid, TcxControl)
public:
    // Requires: AfterConstruction before use (cxCreateGridComponent).
    explicit TcxCustomGrid(TComponent* AOwner = nullptr);
    ~TcxCustomGrid() override;
    // The root level and the handlers, from the class getters.
    void AfterConstruction();
    void BeforeDestruction() override;

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // Reference counting is switched off: an interface pointer to the grid neither keeps it alive
    // nor frees it. Whoever holds one must let go of it before the grid is destroyed.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    // --- virtual operations added by the grid, in slot order ---------------
    virtual void CreateHandlers();
    virtual void DestroyHandlers();
    virtual void DoActiveTabChanged(TcxGridLevel* ALevel);
    virtual void DoLayoutChanged(TcxCustomGridView* AGridView);
    virtual void DoFocusedViewChanged(TcxCustomGridView* APrevFocusedView, TcxCustomGridView* AFocusedView);
    // The class getters are virtual and return a meta, so a descendant can swap in its own handler
    // class. A virtual call made in the base constructor would not reach such an override, hence
    // the separate AfterConstruction step. The meta is typed for any TcxGridHandler, but
    // FController can only hold a TcxGridController, so return a descendant of that here; the
    // painter and view info getters follow the same rule.
    virtual const TcxGridHandlerMeta* GetControllerClass();
    virtual const TComponentMeta* GetLevelClass();
    virtual const TcxGridHandlerMeta* GetPainterClass();
    virtual const TcxGridHandlerMeta* GetViewInfoClass();
    virtual void LayoutChanged();
    virtual void SizeChanged();

    // --- the change queue ---------------------------------------------------
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();
    void AddChange(TcxCustomGridChange* AChange);
    void ExecuteChange(TcxCustomGridChange* AChange);
    Integer GetUpdateLockCount() const { return FUpdateLockCount; }
    // Counts the waiting queue only; the lists in FRunningChanges are not looked at.
    Integer GetChangeCount() const { return static_cast<Integer>(FChanges.size()); }
    // The bounds are checked by at(), which throws std::out_of_range. A negative index is caught
    // too: -1 becomes the largest size_t value.
    TcxCustomGridChange* GetChange(Integer Index) const { return FChanges.at(static_cast<std::size_t>(Index)); }

    // --- views, levels, focus -----------------------------------------------
    void AddChildComponent(TcxControlChildComponent* AComponent) override;
    void RemoveChildComponent(TcxControlChildComponent* AComponent) override;
    void AddView(TcxCustomGridView* AView);
    void RemoveView(TcxCustomGridView* AView);
    Integer GetViewCount() const { return static_cast<Integer>(FViews.size()); }
    TcxCustomGridView* GetView(Integer Index) const { return FViews.at(static_cast<std::size_t>(Index)); }
    TcxGridLevel* GetRootLevel() const { return FRootLevel; }
    TcxGridLevel* GetActiveLevel() const { return FActiveLevel; }
    // There is no field for the active view, only for the active level, so it is derived on each
    // call and cannot fall out of step with a stored copy.
    TcxCustomGridView* GetActiveView() const;
    TcxCustomGridView* GetFocusedView() const { return FFocusedView; }
    void SetActiveLevel(TcxGridLevel* ALevel);
    void SetFocusedView(TcxCustomGridView* AView);
    void CheckFocusedView();
    void SiteFocusChanged(bool AFocused);
    void InvalidateViews(bool ARecalculate);
    bool GetIsFocused() override;
    // Asked at design time: true lets the control handle the mouse at this point, false leaves it
    // to the form designer.
    bool GetDesignHitTest(int X, int Y, TShiftState Shift) override;

    // --- IcxNavigator -------------------------------------------------------
    bool CanDelete() override;
    bool CanEdit() override;
    bool CanInsert() override;
    bool IsBof() override;
    bool IsBookmarkAvailable() override;
    bool IsEditing() override;
    bool IsEof() override;
    void ClearBookmark() override;
    void DoAction(int AButtonIndex) override;
    TcxNavigatorControlNotifier* GetNotifier() override { return FNavigatorNotifier; }
    // True whatever has the focus, even while FFocusedView is null.
    bool IsActive() override { return true; }

    // --- properties ---------------------------------------------------------
    bool GetDragOpening() const { return FDragOpening; }
    // Only stores the flag; a drag-open timer that is already running is not touched here.
    void SetDragOpening(bool Value) { FDragOpening = Value; }
    Integer GetDragOpeningWaitTime() const { return FDragOpeningWaitTime; }
    // Negative times are raised to zero: -5 is stored as 0, 700 stays 700. The value is only
    // stored, so a wait in progress keeps its interval.
    void SetDragOpeningWaitTime(Integer Value) { FDragOpeningWaitTime = Value < 0 ? 0 : Value; }
    bool GetGridTabStop() const { return FTabStop; }
    void SetGridTabStop(bool Value);
    TcxGridLevelOptions* GetRootLevelOptions() const;
    // Ignores its argument. The options are changed on the object that GetRootLevelOptions
    // returns, not by assigning another one; the styles setter below works the same way.
    void SetRootLevelOptions(TcxGridLevelOptions*) {}
    TcxGridLevelStyles* GetRootLevelStyles() const;
    void SetRootLevelStyles(TcxGridLevelStyles*) {}
    TNotifyEvent GetRootLevelStylesEvents() const { return FRootLevelStylesEvents; }
    void SetRootLevelStylesEvents(const TNotifyEvent& Value) { FRootLevelStylesEvents = Value; }
    TcxGridController* GetController() const { return FController; }
    TcxGridPainter* GetPainter() const { return FPainter; }
    TcxGridViewInfo* GetViewInfo() const { return FViewInfo; }
    TcxNavigatorControlNotifier* GetNavigatorNotifier() const { return FNavigatorNotifier; }
    // Reads the stored flag, unlike the virtual GetIsFocused.
    bool IsSiteFocused() const { return FFocused; }

    TcxGridActiveTabChangedEvent OnActiveTabChanged;
    TcxGridFocusedViewChangedEvent OnFocusedViewChanged;
    TcxGridLayoutChangedEvent OnLayoutChanged;

    void GetChildren(TGetChildProc Proc, TComponent* Root) override;
    // The VCL calls this once the components of the stream have been read, so references between
    // them can be relied on from here on.
    void Loaded() override;
    void SetName(const TComponentName& NewName) override;
    void BoundsChanged() override;
    void FocusChanged() override;
    void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues ChangedValues) override;
    void ReleaseMouseCaptureObject() override;

protected:
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    // As in the VCL, Target is null when the drag was cancelled or not accepted.
    void DoEndDrag(TObject* Target, int X, int Y) override;

private:
    void CreateRootLevel();
    void RunChanges();
    void DiscardChanges();
    // Static and handed its list, so the same code can serve FChanges and any list in
    // FRunningChanges.
    static void DiscardChangesOf(std::vector<TcxCustomGridChange*>& AChanges, TcxCustomGridView* AView);
    TcxCustomGridView* FindFocusableView();
    TInterfacePtr<IcxNavigator> FocusedNavigator();

    TcxGridLevel* FRootLevel = nullptr;
    TcxGridLevel* FActiveLevel = nullptr;
    TcxCustomGridView* FFocusedView = nullptr;
    // Raw pointers: the vector does not notice a view being destroyed, so a view has to be taken
    // out before it dies or GetView would return a dangling pointer.
    std::vector<TcxCustomGridView*> FViews;
    std::vector<TcxCustomGridChange*> FChanges;
    // The compacted lists being run (nested when a change locks and unlocks
    // the grid), so that a view leaving meanwhile takes its changes along.
    std::vector<std::vector<TcxCustomGridChange*>*> FRunningChanges;
    // A count rather than a flag, so that pairs of BeginUpdate and EndUpdate can nest.
    Integer FUpdateLockCount = 0;
    bool FFocused = false;
    bool FDragOpening = true;
    Integer FDragOpeningWaitTime = 500;
    bool FTabStop = true;
    // The three handlers are null until AfterConstruction has run, and their getters return them
    // unchecked.
    TcxGridController* FController = nullptr;
    TcxGridPainter* FPainter = nullptr;
    TcxGridViewInfo* FViewInfo = nullptr;
    TcxNavigatorControlNotifier* FNavigatorNotifier = nullptr;
    TNotifyEvent FRootLevelStylesEvents;
};

class TcxGrid : public TcxCustomGrid {
    K_CLASS(TcxGrid, TcxCustomGrid)
public:
    explicit TcxGrid(TComponent* AOwner = nullptr) : TcxCustomGrid(AOwner) {}
    static void Published(TPublisher& P);
    // Copies the values into the constraints object the control already has; Value is not kept and
    // stays the caller's.
    void SetConstraints(TSizeConstraints* Value) { GetConstraints()->Assign(Value); }
    // A font of its own is stored; one that follows the parent is the parent's.
    bool IsFontStored() const { return !GetParentFont(); }
};
