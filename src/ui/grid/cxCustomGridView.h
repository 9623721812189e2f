// The base of every grid view: a component that a level of a grid shows and
// that draws in its own child window of the grid (its site). A view is
// assembled from handlers made by class getters (controller, data
// controller, painter, view data, view info and its cache), carries the
// option and style objects common to all views, keeps the pattern and clone
// relation of detail views, turns its requests into grid changes, and
// stores and restores its layout through the layout store.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Controls.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxScrollTypes.h"
#include "ui/foundation/cxControlChildComponent.h"
#include "ui/foundation/cxStyles.h"
#include "ui/grid/Forward.h"
#include "ui/grid/cxGridComponentMeta.h"
#include "ui/grid/cxStorage.h"

#include <vector>

// Gives a grid view its shared skeleton. A view first makes its option objects and then its
// handlers, asking its own virtual class getters which classes to use, so a descendant changes a
// part by overriding a getter rather than the assembly code. Handlers and option objects keep a
// pointer back to the view and find one another through it. Changes run from the view to the
// grid's queue, while pattern and clone views are linked by pointers in both directions. Nothing
// obtained from a class getter exists until AfterConstruction has run.
class TcxCustomDataController;
class TcxCustomLookAndFeelPainterMeta;
using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;

// The set type below is declared with room for 2 values, which matches this list; a third option
// needs that number raised as well.
enum TcxGridLayoutOption { gloFilter, gloSummary };
using TcxGridLayoutOptions = TSet<TcxGridLayoutOption, 2>;

// The handler family: made from a class getter with the view.
struct TcxGridViewHandlerMeta : TcxInterfacedPersistentMeta {
    using TcxInterfacedPersistentMeta::TcxInterfacedPersistentMeta;
    // Ends the fallback chain of Impl below: when no class on the way up can be built from a view,
    // the result is null rather than an error, so a caller has to allow for it.
    virtual TcxGridViewHandler* CreateHandler(TcxCustomGridView* AGridView) const {
        (void)AGridView;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TcxInterfacedPersistentMeta::Impl<Self, Base> {
        using TcxInterfacedPersistentMeta::Impl<Self, Base>::Impl;
        TcxGridViewHandler* CreateHandler(TcxCustomGridView* AGridView) const override {
            // Decided at compile time for each class. A concrete class with a public constructor
            // taking a view makes itself; an abstract one, or one whose constructor is missing or
            // not public, silently falls back to its base. A descendant that forgets the
            // constructor therefore compiles, yet its class reference yields an object of the
            // nearest ancestor that can be built. Self must be a complete type where this is
            // instantiated.
            if constexpr (std::is_constructible_v<Self, TcxCustomGridView*> && !std::is_abstract_v<Self>)
                return new Self(AGridView);
            else
                return Base::CreateHandler(AGridView);
        }
    };
};
using TcxGridViewHandlerClass = const TcxGridViewHandlerMeta*;

// The common base of a view's working parts. It stores the view and no sibling handler, so there
// is no second pointer here to refresh if the view replaces one of its handlers. The view must
// outlive the handler, since the pointer does not keep it alive.
class TcxGridViewHandler : public TcxInterfacedPersistent {
public:
    using MetaType = TcxGridViewHandlerMeta;
    K_CLASS(TcxGridViewHandler, TcxInterfacedPersistent)
public:
    explicit TcxGridViewHandler(TcxCustomGridView* AGridView);
    TcxCustomGridView* GetGridView() const { return FGridView; }
    TcxCustomGrid* GetControl() const;
    TcxCustomGridController* GetController() const;
    TcxCustomDataController* GetDataController() const;
    TcxGridSite* GetSite() const;
    TcxCustomGridViewData* GetViewData() const;
    TcxCustomGridViewInfo* GetViewInfo() const;
    TcxLookAndFeelPainterClass GetLookAndFeelPainter() const;
    void BeginUpdate();
    void EndUpdate();

private:
    TcxCustomGridView* FGridView;
};

// The view's records (the table view's are built on it).
class TcxCustomGridViewData : public TcxGridViewHandler {
    // The constructor inherited below is what lets the class pass the test in CreateHandler;
    // without it, asking for view data would fall back to the base handler.
    K_CLASS(TcxCustomGridViewData, TcxGridViewHandler)
public:
    using TcxGridViewHandler::TcxGridViewHandler;
};

// Data controllers come from the data engine, which has no class getter of
// its own for them: this pairs the class with its constructor.
struct TcxDataControllerClassInfo {
    TClass ClassType;
    // A plain function pointer, so whatever fills it can carry no state; the lambda in
    // cxDataControllerClass qualifies because it captures nothing.
    TcxCustomDataController* (*Create)(TComponent* AOwner);
};
using TcxCustomDataControllerClass = const TcxDataControllerClassInfo*;
// Makes one static record per controller class on first call and returns the same address
// afterwards, so two results can be compared as pointers to tell whether the class is the same.
// The record lives until the program ends and must not be freed. T needs ClassRef and a
// constructor taking a TComponent owner.
template <class T> TcxCustomDataControllerClass cxDataControllerClass() {
    static const TcxDataControllerClassInfo Info{T::ClassRef(),
                                                 [](TComponent* AOwner) -> TcxCustomDataController* {
                                                     return new T(AOwner);
                                                 }};
    return &Info;
}

// --- option objects ----------------------------------------------------------

using TcxCustomGridOptionsMeta = TCreateMeta<TcxCustomGridOptions, TcxCustomGridView*>;
using TcxCustomGridOptionsClass = const TcxCustomGridOptionsMeta*;

class TcxCustomGridOptions : public TPersistent {
public:
    using MetaType = TcxCustomGridOptionsMeta;
    K_CLASS(TcxCustomGridOptions, TPersistent)
public:
    explicit TcxCustomGridOptions(TcxCustomGridView* AGridView);
    ~TcxCustomGridOptions() override;
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;
    // An options object is not a component, so the platform sends it no free notification of its
    // own. A descendant that keeps a reference to a component should override this and clear the
    // reference on removal, or it is left with a dangling pointer.
    virtual void Notification(TComponent* AComponent, TOperation AOperation) { (void)AComponent, (void)AOperation; }
    TcxCustomGridView* GetGridView() const { return FGridView; }
    TcxLookAndFeelPainterClass GetLookAndFeelPainter() const;

protected:
    void Changed();

private:
    TcxCustomGridView* FGridView;
};

class TcxCustomGridOptionsSelection : public TcxCustomGridOptions {
    K_CLASS(TcxCustomGridOptionsSelection, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
};

class TcxCustomGridOptionsView : public TcxCustomGridOptions {
    K_CLASS(TcxCustomGridOptionsView, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    // A property added here needs matching code in Assign below, otherwise copying one view's
    // options to another leaves it behind.
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TScrollStyle GetScrollBars() const;
    void SetScrollBars(TScrollStyle Value);
};

class TcxCustomGridBackgroundBitmaps : public TcxCustomGridOptions {
    K_CLASS(TcxCustomGridBackgroundBitmaps, TcxCustomGridOptions)
public:
    using TcxCustomGridOptions::TcxCustomGridOptions;
    ~TcxCustomGridBackgroundBitmaps() override;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;

    // Maps a bitmap index to the style that can stand in for it: index 0 gives style 0, the
    // background, while index 1 or higher gives -1, which is no style index. A descendant with
    // further bitmaps overrides this to pair them with its own styles.
    virtual Integer GetBitmapStyleIndex(Integer AIndex) { return AIndex == 0 ? 0 : -1; }
    virtual TBitmap* GetStyleBitmap(Integer AIndex);
    // The bitmap at the index, or, while it is empty, its style's.
    virtual TBitmap* GetBitmap(Integer AIndex);
    // The owned bitmap at the index, created empty on first access.
    TBitmap* GetValue(Integer AIndex);
    void SetValue(Integer AIndex, TBitmap* Value);
    // Not const, because merely reading the background can create an empty bitmap. Drawing code
    // should call GetBitmap(0) instead, which also considers the style's bitmap.
    TBitmap* GetBackground() { return GetValue(0); }
    void SetBackground(TBitmap* Value) { SetValue(0, Value); }

private:
    void BitmapChanged(TObject* Sender);
    // The vector frees nothing by itself, as it holds raw pointers to owned bitmaps; releasing
    // them is the destructor's job.
    std::vector<TBitmap*> FBitmaps;
};

class TcxCustomGridStyles : public TcxStyles {
    K_CLASS(TcxCustomGridStyles, TcxStyles)
public:
    explicit TcxCustomGridStyles(TPersistent* AOwner) : TcxStyles(AOwner) {}
    // Virtual because styles may belong to an object other than the view itself; such a descendant
    // overrides this to lead back to its view.
    virtual TcxCustomGridView* GetGridView();
    void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) override;
    void Changed(Integer Index) override;
    // The owners of assigned styles that the view's owner does not own.
    void GetFakeComponentLinks(TList* AList);
};

class TcxCustomGridViewStyles : public TcxCustomGridStyles {
    K_CLASS(TcxCustomGridViewStyles, TcxCustomGridStyles)
public:
    using TcxCustomGridStyles::TcxCustomGridStyles;
    // Index 0 is taken here and GetBitmapStyleIndex relies on it for the background, so
    // descendants number their own styles from 1.
    static constexpr Integer vsBackground = 0;
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TcxCustomGridView* GetGridView() override;
    void GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) override;
    TcxCustomStyle* GetBackground() const { return GetValue(vsBackground); }
    void SetBackground(TcxCustomStyle* Value) { SetValue(vsBackground, Value); }
};

// --- the view ----------------------------------------------------------------

// The view's published events that live on its site, one list for the
// declarations and the definitions.
#define K_GRID_VIEW_SITE_EVENTS(X) \
    X(OnDblClick, TNotifyEvent) \
    X(OnDragDrop, TDragDropEvent) \
    X(OnDragOver, TDragOverEvent) \
    X(OnEndDrag, TEndDragEvent) \
    X(OnKeyDown, TKeyEvent) \
    X(OnKeyPress, TKeyPressEvent) \
    X(OnKeyUp, TKeyEvent) \
    X(OnMouseDown, TMouseEvent) \
    X(OnMouseMove, TMouseMoveEvent) \
    X(OnMouseUp, TMouseEvent) \
    X(OnMouseWheel, TMouseWheelEvent) \
    X(OnMouseWheelDown, TMouseWheelUpDownEvent) \
    X(OnMouseWheelUp, TMouseWheelUpDownEvent) \
    X(OnStartDrag, TNotifyEvent)

class TcxCustomGridView : public TcxControlChildComponent,
                          public IcxLayoutStorable,
                          public IcxLayoutStorableParent {
public:
    using MetaType = TcxGridComponentMeta;
    K_CLASS(TcxCustomGridView, TcxControlChildComponent)
public:
    // Requires: AfterConstruction before use (cxCreateGridComponent).
    explicit TcxCustomGridView(TComponent* AOwner = nullptr);
    // The option objects, then the handlers, from the class getters.
    void AfterConstruction();
    ~TcxCustomGridView() override;
    // Teardown that depends on overrides belongs here. Once the base destructor is running, a
    // virtual call no longer reaches the descendant, whose part of the object is already gone.
    void BeforeDestruction() override;
    static void Published(TPublisher& P);

    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    // The view is not reference counted: -1 is returned whatever the number of holders, and
    // releasing an interface never frees it. An interface pointer therefore does not keep the view
    // alive; code that must notice its destruction uses AddDestroyWatch.
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    void Assign(TPersistent* Source) override;
    void Loaded() override;
    void SetName(const TComponentName& NewName) override;

    // --- virtual operations, in the order descendants override them ---------
    virtual bool GetIsDestroying() override;
    void SetControl(TcxControl* Value) override;
    // IcxLayoutStorable / IcxLayoutStorableParent
    void GetStoredObjectName(AnsiString& AObjectName) override;
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) override;
    TObject* CreateStoredChild(const AnsiString& AObjectName, const AnsiString& AClassName) override;
    void DeleteStoredChild(const AnsiString& AObjectName, TObject* AObject) override;
    void GetStoredChildren(TStringList* AChildren) override;

    virtual void CreateHandlers();
    // The counterpart of CreateHandlers; a descendant that makes extra handlers there has to
    // release them here, while the objects they refer to still exist.
    virtual void DestroyHandlers();
    virtual void HookDataController();
    virtual void CreateOptions();
    virtual void DestroyOptions();
    virtual void AssignDataControllerFrom(TcxCustomGridView* ASource);
    virtual void DoAssign(TcxCustomGridView* ASource);
    virtual void AssignDataControllerFrom2(TcxCustomGridView* ASource);
    virtual bool IsLevelShown();
    virtual bool GetSiteTabStop();
    virtual void NotifyChange(TcxGridLevel* AChildLevel, Integer AOldCount, Integer ANewCount) {
        (void)AChildLevel, (void)AOldCount, (void)ANewCount;
    }
    virtual bool HasVisibleSite();
    virtual bool CanBeShown(bool ALevelVisible);
    virtual bool IsFocused();
    virtual bool DependsOnWidth() { return false; }
    virtual bool IsVisible();
    virtual void CheckFocus() {}
    // The answer for a view without details; a view that can show them has to override it.
    virtual bool IsDetailShown(TcxCustomGridView* ADetailView) {
        (void)ADetailView;
        return false;
    }
    virtual void ChangeControllerState(bool AFocused);
    virtual void RequestSizeChange();
    virtual void PropagateToClones();
    virtual void AfterLayoutRestored() {}
    virtual void SetLevel(TcxGridLevel* Value);
    virtual void UpdateSiteTabStop(bool AValue);
    virtual void DataControllerNotify(TObject* AInfo) { (void)AInfo; }
    // The pure getters are the reason for the separate AfterConstruction step: during the base
    // constructor the descendant's overrides are not yet in force, so calling one there would be a
    // pure virtual call.
    virtual TcxGridViewHandlerClass GetControllerClass() = 0;
    virtual TcxCustomDataControllerClass GetDataControllerClass() = 0;
    virtual TcxGridViewHandlerClass GetPainterClass() = 0;
    virtual TcxGridViewHandlerClass GetViewDataClass() = 0;
    virtual TcxGridViewHandlerClass GetViewInfoCacheClass();
    virtual TcxGridViewHandlerClass GetViewInfoClass() = 0;
    // The result is typed merely as an options class, but the object made from it is kept in
    // FBackgroundBitmaps. An override must name TcxCustomGridBackgroundBitmaps or a descendant,
    // which the compiler does not check. The selection and view option getters carry the same
    // duty.
    virtual TcxCustomGridOptionsClass GetBackgroundBitmapsClass();
    virtual TcxCustomGridOptionsClass GetOptionsSelectionClass();
    virtual TcxCustomGridOptionsClass GetOptionsViewClass();
    virtual TcxInterfacedPersistentClass GetStylesClass();
    virtual void ItemsNotify() {}
    virtual void SiteSizeChanged(bool AArg1, bool AArg2);

    // --- plain operations ------------------------------------------------------
    TcxCustomGrid* GetControl() const;
    TcxGridSite* GetSite() const;
    bool IsPattern() const;
    bool IsDetail() const;
    bool IsMaster() const;
    TcxCustomGridView* GetMasterGridView() const;
    bool HasAsMaster(TcxCustomGridView* AView) const;
    Integer GetMasterRecordIndex() const;
    Integer GetMasterRowIndex() const;
    TcxCustomGridView* GetPatternGridView() const { return FPatternGridView; }
    Integer GetCloneCount() const { return static_cast<Integer>(FClones.size()); }
    // Checked access: with 3 clones, 0 to 2 are valid and 3 throws std::out_of_range. A negative
    // index throws too, since the cast turns -1 into a huge unsigned value.
    TcxCustomGridView* GetClone(Integer Index) const { return FClones.at(static_cast<std::size_t>(Index)); }
    void AddClone(TcxCustomGridView* AClone);
    void RemoveClone(TcxCustomGridView* AClone);
    void AssignPattern(TcxCustomGridView* APattern);
    bool IsAssigning() const { return FAssigning; }
    bool IsFocusedView() const;
    void SetFocused(bool AValue);
    TcxLookAndFeelPainterClass LookAndFeelPainter() const;

    // Must be balanced by one EndUpdate or CancelUpdate, on early exits and exceptions as well.
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();
    // The view's one way to the grid's queue: False when refused (the
    // change is then freed).
    bool Changed(TcxCustomGridChange* AChange);
    void LayoutChanged(bool AOnlyThisView = true);
    bool SizeChanged(bool ALayoutViewAlone = false, bool APreserveMasterCache = false);
    void ViewChanged();
    void ViewChanged(const TRect& R);
    void InvalidateWithClones(bool ARecalculate);

    // AVariable reads nil once the view is destroyed.
    void AddDestroyWatch(TcxCustomGridView** AVariable);
    // The view keeps the address of the caller's variable, not its value. A watch on a local
    // variable has to be removed before that variable goes out of scope, or the view's destruction
    // would write nil into memory that is no longer the variable's.
    void RemoveDestroyWatch(TcxCustomGridView** AVariable);

    // By default the options hold gloFilter alone, so a caller who wants summaries included has to
    // pass gloSummary explicitly, both here and when storing.
    void RestoreLayoutFromIni(const AnsiString& AIniFileName, bool AChildrenCreating = false,
                              const AnsiString& AStorageName = "",
                              TcxGridLayoutOptions AOptions = TcxGridLayoutOptions{gloFilter},
                              bool AChildrenDeleting = false);
    void StoreLayoutToIni(const AnsiString& AIniFileName, bool AClearFile = true, const AnsiString& AStorageName = "",
                          TcxGridLayoutOptions AOptions = TcxGridLayoutOptions{gloFilter});
    TcxGridLayoutOptions GetLayoutOptions() const { return FLayoutOptions; }
    const AnsiString& GetStorageName() const { return FStorageName; }

    TcxCustomGridBackgroundBitmaps* GetBackgroundBitmaps() const { return FBackgroundBitmaps; }
    void SetBackgroundBitmaps(TcxCustomGridBackgroundBitmaps* Value);
    // Null until AfterConstruction has created the handlers, as are the other handler and option
    // getters here.
    TcxCustomGridController* GetController() const { return FController; }
    TcxCustomDataController* GetDataController() const { return FDataController; }
    TcxGridLevel* GetLevel() const { return FLevel; }
    TcxCustomGridOptionsSelection* GetOptionsSelection() const { return FOptionsSelection; }
    void SetOptionsSelection(TcxCustomGridOptionsSelection* Value);
    TcxCustomGridOptionsView* GetOptionsView() const { return FOptionsView; }
    void SetOptionsView(TcxCustomGridOptionsView* Value);
    TcxCustomGridPainter* GetPainter() const { return FPainter; }
    TcxCustomGrid* GetHomeGrid() const { return FHomeGrid; }
    TcxCustomGridViewStyles* GetStyles() const { return FStyles; }
    void SetStyles(TcxCustomGridViewStyles* Value);
    TcxCustomGridViewData* GetViewData() const { return FViewData; }
    TcxCustomGridViewInfo* GetViewInfo() const { return FViewInfo; }
    TcxCustomGridViewInfoCache* GetViewInfoCache() const { return FViewInfoCache; }
    Integer GetOptionsCount() const { return static_cast<Integer>(FOptionsList.size()); }

    TDragMode GetDragMode() const;
    void SetDragMode(TDragMode Value);
    TNotifyEvent GetStylesEvents() const { return FEvents; }
    void SetStylesEvents(const TNotifyEvent& Value) { FEvents = Value; }

    TComponent* GetParentComponent() override;
    // True even for a view that has no level yet. In VCL streaming, a component that reports a
    // parent is written by that parent rather than among the form's loose components.
    bool HasParent() override { return true; }

    // The view's published events live on its site, which the platform
    // fires them from.
#define K_GRID_VIEW_SITE_EVENT(Name, Type)                                                                     \
    Type Get##Name() const;                                                                                    \
    void Set##Name(const Type& Value);
    // Declares a getter and setter per list entry: X(OnKeyDown, TKeyEvent) becomes GetOnKeyDown,
    // returning a TKeyEvent, and SetOnKeyDown, taking one. An event is added in the list above,
    // not here, so that declarations and definitions stay in step.
    K_GRID_VIEW_SITE_EVENTS(K_GRID_VIEW_SITE_EVENT)
#undef K_GRID_VIEW_SITE_EVENT

protected:
    // The view holds plain pointers to other components, such as its level, and these do not clear
    // themselves; the removal notice is the chance to drop them.
    void Notification(TComponent* AComponent, TOperation AOperation) override;
    void GetFakeComponentLinks(TList* AList) override;

private:
    // Lets the options base class reach private members of the view such as FOptionsList.
    // Friendship is not inherited, so descendants of that class get no such access.
    friend class TcxCustomGridOptions;
    void DataControllerUpdate(TObject* AInfo);

    bool FAssigning = false;
    TcxCustomGridBackgroundBitmaps* FBackgroundBitmaps = nullptr;
    // The pattern's half of a relation stored twice: a clone listed here points back through its
    // own FPatternGridView. Code that changes one side must change the other, or a destroyed view
    // stays reachable from its partner.
    std::vector<TcxCustomGridView*> FClones;
    TcxCustomGridController* FController = nullptr;
    TcxCustomDataController* FDataController = nullptr;
    TcxGridLevel* FLevel = nullptr;
    std::vector<TcxCustomGridView**> FDestroyWatches;
    std::vector<TcxCustomGridOptions*> FOptionsList;
    TcxCustomGridOptionsSelection* FOptionsSelection = nullptr;
    TcxCustomGridOptionsView* FOptionsView = nullptr;
    TcxCustomGridPainter* FPainter = nullptr;
    TcxCustomGridView* FPatternGridView = nullptr;
    TcxCustomGrid* FHomeGrid = nullptr;
    TcxGridLayoutOptions FLayoutOptions;
    AnsiString FStorageName;
    TcxCustomGridViewStyles* FStyles = nullptr;
    TcxCustomGridViewData* FViewData = nullptr;
    TcxCustomGridViewInfo* FViewInfo = nullptr;
    TcxCustomGridViewInfoCache* FViewInfoCache = nullptr;
    // DataControllerEvents and StylesEvents share it; stored, never called.
    TNotifyEvent FEvents;
};
