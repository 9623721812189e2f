/*
 * Implements the base grid view, which owns a data controller, controller, painter, view data,
 * view info and cache, plus the option and style objects that configure them. Options are created
 * before the handlers, and destruction runs the other way round. Changes made through options,
 * styles or the view itself become change objects that pass through Changed, which drops them,
 * hands them to the grid or runs them at once when there is no grid. The site control belongs to
 * the view info, so site-backed properties and events have somewhere to live only while a view
 * info exists. Pattern views keep a list of clones and forward invalidation to them.
 */
#include "ui/grid/cxCustomGridView.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Graphics.h"
#include "ui/data/cxCustomData.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxStyleSheet.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxCustomGridController.h"
#include "ui/grid/cxCustomGridPainter.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridSite.h"

#include <algorithm>

// --- handlers ----------------------------------------------------------------

TcxGridViewHandler::TcxGridViewHandler(TcxCustomGridView* AGridView)
    : TcxInterfacedPersistent(AGridView), FGridView(AGridView) {}

// The handler keeps no copies of its siblings and asks the view on each call, so it follows any
// replacement. During creation and destruction a sibling can still be null, because the view makes
// and frees them one by one.
TcxCustomGrid* TcxGridViewHandler::GetControl() const { return FGridView->GetControl(); }
TcxCustomGridController* TcxGridViewHandler::GetController() const { return FGridView->GetController(); }
TcxCustomDataController* TcxGridViewHandler::GetDataController() const { return FGridView->GetDataController(); }
TcxGridSite* TcxGridViewHandler::GetSite() const { return FGridView->GetSite(); }
TcxCustomGridViewData* TcxGridViewHandler::GetViewData() const { return FGridView->GetViewData(); }
TcxCustomGridViewInfo* TcxGridViewHandler::GetViewInfo() const { return FGridView->GetViewInfo(); }
TcxLookAndFeelPainterClass TcxGridViewHandler::GetLookAndFeelPainter() const {
    return FGridView->LookAndFeelPainter();
}
void TcxGridViewHandler::BeginUpdate() { FGridView->BeginUpdate(); }
void TcxGridViewHandler::EndUpdate() { FGridView->EndUpdate(); }

// --- options -----------------------------------------------------------------

TcxCustomGridOptions::TcxCustomGridOptions(TcxCustomGridView* AGridView) : FGridView(AGridView) {
    // Registration lets the view forward component notifications to each options object. The
    // destructor takes the entry out again, so the list holds no pointer to a freed object.
    if (FGridView) FGridView->FOptionsList.push_back(this);
}

TcxCustomGridOptions::~TcxCustomGridOptions() {
    if (FGridView) {
        auto& List = FGridView->FOptionsList;
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
    }
}

// Derived classes copy their own values first and then call this. Any options object counts as
// handled here, so an options source of another class is accepted without an error, and only
// foreign sources reach the inherited Assign.
void TcxCustomGridOptions::Assign(TPersistent* Source) {
    if (Is<TcxCustomGridOptions>(Source)) return;
    TPersistent::Assign(Source);
}

TPersistent* TcxCustomGridOptions::GetOwner() { return FGridView; }

TcxLookAndFeelPainterClass TcxCustomGridOptions::GetLookAndFeelPainter() const {
    return FGridView->LookAndFeelPainter();
}

void TcxCustomGridOptions::Changed() {
    // An options object may exist without a view, in which case a change has nothing to lay out.
    // Passing true limits the layout change to this view.
    if (FGridView) FGridView->LayoutChanged(true);
}

void TcxCustomGridOptionsView::Published(TPublisher& P) {
    // The default matches what the getter answers while there is no site.
    P.Prop("ScrollBars", &TcxCustomGridOptionsView::GetScrollBars, &TcxCustomGridOptionsView::SetScrollBars)
        .Default(ssBoth);
}

void TcxCustomGridOptionsView::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridOptionsView*>(Source)) SetScrollBars(S->GetScrollBars());
    TcxCustomGridOptions::Assign(Source);
}

// The value is stored in the site, not here. Without a site the getter answers ssBoth and the
// setter drops the value.
TScrollStyle TcxCustomGridOptionsView::GetScrollBars() const {
    TcxGridSite* Site = GetGridView()->GetSite();
    return Site ? Site->GetScrollBars() : ssBoth;
}

void TcxCustomGridOptionsView::SetScrollBars(TScrollStyle Value) {
    if (TcxGridSite* Site = GetGridView()->GetSite()) Site->SetScrollBars(Value);
}

TcxCustomGridBackgroundBitmaps::~TcxCustomGridBackgroundBitmaps() {
    for (TBitmap* B : FBitmaps) delete B;
}

void TcxCustomGridBackgroundBitmaps::Published(TPublisher& P) {
    P.Prop("Background", &TcxCustomGridBackgroundBitmaps::GetBackground,
           &TcxCustomGridBackgroundBitmaps::SetBackground);
}

void TcxCustomGridBackgroundBitmaps::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridBackgroundBitmaps*>(Source)) SetBackground(S->GetBackground());
    TcxCustomGridOptions::Assign(Source);
}

// Bitmaps are made on first request, so even reading a slot can allocate one. With an empty list,
// asking for index 2 grows the list to three entries, leaves 0 and 1 null and creates only the
// third. A negative index gives null. The list owns the bitmaps, and callers must not free them.
TBitmap* TcxCustomGridBackgroundBitmaps::GetValue(Integer AIndex) {
    if (AIndex < 0) return nullptr;
    if (static_cast<std::size_t>(AIndex) >= FBitmaps.size()) FBitmaps.resize(AIndex + 1, nullptr);
    TBitmap*& B = FBitmaps[AIndex];
    if (!B) {
        B = new TBitmap();
        // Drawing into or loading the bitmap directly also triggers a layout change, not only
        // assignment through SetValue.
        B->SetOnChange(TNotifyEvent(this, &TcxCustomGridBackgroundBitmaps::BitmapChanged));
    }
    return B;
}

void TcxCustomGridBackgroundBitmaps::SetValue(Integer AIndex, TBitmap* Value) {
    // Copies the contents into the owned bitmap and leaves Value with the caller. A negative index
    // is ignored because GetValue gives null for it.
    if (TBitmap* B = GetValue(AIndex)) B->Assign(Value);
}

void TcxCustomGridBackgroundBitmaps::BitmapChanged(TObject*) { Changed(); }

TBitmap* TcxCustomGridBackgroundBitmaps::GetStyleBitmap(Integer AIndex) {
    const Integer StyleIndex = GetBitmapStyleIndex(AIndex);
    // A style index of -1 means that this bitmap has no matching style. The styles object is
    // checked too, since DestroyOptions frees it before the bitmaps.
    if (StyleIndex == -1 || !GetGridView()->GetStyles()) return nullptr;
    return GetGridView()->GetStyles()->GetBitmap(StyleIndex);
}

// The view's own bitmap wins. One that was created but never filled counts as absent, so the
// style's bitmap is used, which may be null as well.
TBitmap* TcxCustomGridBackgroundBitmaps::GetBitmap(Integer AIndex) {
    TBitmap* B = GetValue(AIndex);
    if (!B || B->GetEmpty()) return GetStyleBitmap(AIndex);
    return B;
}

// --- styles ------------------------------------------------------------------

TcxCustomGridView* TcxCustomGridStyles::GetGridView() { return nullptr; }

// The inherited defaults come first and only the font is replaced: by the grid's font, or by the
// site's when the view is not in a grid. With neither, the inherited font stays.
void TcxCustomGridStyles::GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) {
    TcxStyles::GetDefaultViewParams(Index, AData, AParams);
    TcxCustomGridView* View = GetGridView();
    if (View && View->GetControl())
        AParams.Font = View->GetControl()->GetFont();
    else if (View && View->GetSite())
        AParams.Font = View->GetSite()->GetFont();
}

void TcxCustomGridStyles::Changed(Integer Index) {
    TcxStyles::Changed(Index);
    if (TcxCustomGridView* View = GetGridView()) {
        // The links are refreshed before the size change, since the changed style may belong to a
        // different owner than before. A size change is requested rather than a repaint because a
        // style can carry another font and so alter measurements.
        View->UpdateFakeComponentLinks();
        View->SizeChanged(false, false);
    }
}

// Collects the outside components that own the styles in use, such as a style repository on
// another form. Styles without an owner, or with the same owner as the view, are skipped, and an
// owner of several styles is added once.
void TcxCustomGridStyles::GetFakeComponentLinks(TList* AList) {
    TcxCustomGridView* View = GetGridView();
    for (Integer I = 0; I < GetCount(); ++I) {
        TcxCustomStyle* Style = GetItem(I).Item;
        if (!Style || !Style->Owner() || (View && Style->Owner() == View->Owner())) continue;
        if (AList->IndexOf(Style->Owner()) < 0) AList->Add(Style->Owner());
    }
}

void TcxCustomGridViewStyles::Published(TPublisher& P) {
    P.Prop("Background", &TcxCustomGridViewStyles::GetBackground, &TcxCustomGridViewStyles::SetBackground);
    P.Prop("StyleSheet", &TcxCustomGridViewStyles::GetStyleSheet, &TcxCustomGridViewStyles::SetStyleSheet);
}

void TcxCustomGridViewStyles::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridViewStyles*>(Source)) {
        // Another view's styles are fully handled here, so the inherited Assign is reached only
        // for other kinds of source.
        SetStyleSheet(S->GetStyleSheet());
        SetBackground(S->GetBackground());
        return;
    }
    TcxCustomGridStyles::Assign(Source);
}

TcxCustomGridView* TcxCustomGridViewStyles::GetGridView() {
    return dynamic_cast<TcxCustomGridView*>(GetOwner());
}

void TcxCustomGridViewStyles::GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) {
    TcxCustomGridStyles::GetDefaultViewParams(Index, AData, AParams);
    // Only the background takes its colours from the look and feel painter. Other indexes keep the
    // inherited values, and without a view the system window colours are used.
    if (Index == vsBackground) {
        TcxCustomGridView* View = GetGridView();
        AParams.Color = View ? View->LookAndFeelPainter()->GetDefaultContentColor() : clWindow;
        AParams.TextColor = View ? View->LookAndFeelPainter()->GetDefaultContentTextColor() : clWindowText;
    }
}

// --- the view ----------------------------------------------------------------

TcxCustomGridView::TcxCustomGridView(TComponent* AOwner) : TcxControlChildComponent(AOwner) {}

// The parts are built here and not in the constructor because the class getters are meant to be
// answered by the finished object, and virtual calls in a C++ constructor do not reach derived
// classes. The controller test makes a second call harmless.
void TcxCustomGridView::AfterConstruction() {
    if (FController) return;
    CreateOptions();
    CreateHandlers();
}

void TcxCustomGridView::Published(TPublisher& P) {
    P.Prop("DragMode", &TcxCustomGridView::GetDragMode, &TcxCustomGridView::SetDragMode).Default(dmManual);
    P.Prop("OnDblClick", &TcxCustomGridView::GetOnDblClick, &TcxCustomGridView::SetOnDblClick);
    P.Prop("OnDragDrop", &TcxCustomGridView::GetOnDragDrop, &TcxCustomGridView::SetOnDragDrop);
    P.Prop("OnDragOver", &TcxCustomGridView::GetOnDragOver, &TcxCustomGridView::SetOnDragOver);
    P.Prop("OnEndDrag", &TcxCustomGridView::GetOnEndDrag, &TcxCustomGridView::SetOnEndDrag);
    P.Prop("OnKeyDown", &TcxCustomGridView::GetOnKeyDown, &TcxCustomGridView::SetOnKeyDown);
    P.Prop("OnKeyPress", &TcxCustomGridView::GetOnKeyPress, &TcxCustomGridView::SetOnKeyPress);
    P.Prop("OnKeyUp", &TcxCustomGridView::GetOnKeyUp, &TcxCustomGridView::SetOnKeyUp);
    P.Prop("OnMouseDown", &TcxCustomGridView::GetOnMouseDown, &TcxCustomGridView::SetOnMouseDown);
    P.Prop("OnMouseMove", &TcxCustomGridView::GetOnMouseMove, &TcxCustomGridView::SetOnMouseMove);
    P.Prop("OnMouseUp", &TcxCustomGridView::GetOnMouseUp, &TcxCustomGridView::SetOnMouseUp);
    P.Prop("OnMouseWheel", &TcxCustomGridView::GetOnMouseWheel, &TcxCustomGridView::SetOnMouseWheel);
    P.Prop("OnMouseWheelDown", &TcxCustomGridView::GetOnMouseWheelDown, &TcxCustomGridView::SetOnMouseWheelDown);
    P.Prop("OnMouseWheelUp", &TcxCustomGridView::GetOnMouseWheelUp, &TcxCustomGridView::SetOnMouseWheelUp);
    P.Prop("OnStartDrag", &TcxCustomGridView::GetOnStartDrag, &TcxCustomGridView::SetOnStartDrag);
    P.Prop("DataControllerEvents", &TcxCustomGridView::GetStylesEvents, &TcxCustomGridView::SetStylesEvents);
    P.Prop("StylesEvents", &TcxCustomGridView::GetStylesEvents, &TcxCustomGridView::SetStylesEvents);
}

void TcxCustomGridView::BeforeDestruction() {
    TcxControlChildComponent::BeforeDestruction();
    // Focus is given up while the object is still complete, so overrides in derived classes can
    // still take part.
    SetFocused(false);
}

// The order matters. IsPattern reads the data controller, so the clone links are cut before
// DestroyHandlers frees it. The level is then told to forget the view, and only afterwards do the
// handlers and options go.
TcxCustomGridView::~TcxCustomGridView() {
    if (!IsDestroying()) SetFocused(false);
    if (!IsPattern() && FPatternGridView) FPatternGridView->RemoveClone(this);
    // Clones outlive their pattern here and merely lose the link, so that their own destructors do
    // not call RemoveClone on a freed view.
    for (TcxCustomGridView* Clone : std::vector<TcxCustomGridView*>(FClones)) Clone->FPatternGridView = nullptr;
    if (FLevel && FLevel->GetGridView() == this) FLevel->SetGridView(nullptr);
    DestroyHandlers();
    DestroyOptions();
    FClones.clear();
    // Each watch is the address of a caller's variable. Setting it to null tells code still on the
    // stack that the view has gone.
    for (TcxCustomGridView** Watch : FDestroyWatches) *Watch = nullptr;
    FDestroyWatches.clear();
    // Detached here, while the grid still sees a view.
    if (TcxControl* Control = TcxControlChildComponent::GetControl()) Control->RemoveChildComponent(this);
}

// A detail view counts as being destroyed as soon as any master above it is, so it stops taking
// changes before its own destruction starts.
bool TcxCustomGridView::GetIsDestroying() {
    if (IsDestroying()) return true;
    TcxCustomGridView* Master = IsDetail() ? GetMasterGridView() : nullptr;
    return Master && Master->GetIsDestroying();
}

TcxCustomGrid* TcxCustomGridView::GetControl() const {
    // The static cast holds because SetControl stores only a grid or null.
    return static_cast<TcxCustomGrid*>(TcxControlChildComponent::GetControl());
}

// A control that is not a grid is treated as null. The site and the font listener are taken from
// the old grid before the base class switches over, then given to the new one, so they are never
// registered with both.
void TcxCustomGridView::SetControl(TcxControl* Value) {
    auto* Grid = dynamic_cast<TcxCustomGrid*>(Value);
    if (Grid == GetControl() && Value == TcxControlChildComponent::GetControl()) return;
    if (TcxCustomGrid* Old = GetControl()) {
        if (FStyles) Old->RemoveFontListener(FStyles);
        if (GetSite()) Old->RemoveComponent(GetSite());
    }
    TcxControlChildComponent::SetControl(Grid);
    if (Grid) {
        // Only the first grid is remembered. GetParentComponent keeps answering it after the view
        // moves to another grid.
        if (!FHomeGrid) FHomeGrid = Grid;
        if (GetSite()) Grid->InsertComponent(GetSite());
        if (FStyles) Grid->AddFontListener(FStyles);
    }
}

TComponent* TcxCustomGridView::GetParentComponent() {
    return FHomeGrid ? static_cast<TComponent*>(FHomeGrid) : TcxControlChildComponent::GetParentComponent();
}

// A storage name given to the store or restore call takes precedence over the component name.
void TcxCustomGridView::GetStoredObjectName(AnsiString& AObjectName) {
    AObjectName = FStorageName.empty() ? GetName() : FStorageName;
}

bool TcxCustomGridView::GetStoredProperties(TStrings*) { return true; }
void TcxCustomGridView::GetStoredPropertyValue(const AnsiString&, Variant&) {}
void TcxCustomGridView::SetStoredPropertyValue(const AnsiString&, const Variant&) {}
TObject* TcxCustomGridView::CreateStoredChild(const AnsiString&, const AnsiString&) { return nullptr; }
void TcxCustomGridView::DeleteStoredChild(const AnsiString&, TObject* AObject) {
    if (AObject) AObject->Free();
}
void TcxCustomGridView::GetStoredChildren(TStringList*) {}

// The data controller comes early because IsPattern and IsDetail read it, and the view info must
// be in its field before the site can be found through GetSite. That is why the site is inserted
// into the grid last.
void TcxCustomGridView::CreateHandlers() {
    FController = static_cast<TcxCustomGridController*>(GetControllerClass()->CreateHandler(this));
    FDataController = GetDataControllerClass()->Create(this);
    HookDataController();
    FPainter = static_cast<TcxCustomGridPainter*>(GetPainterClass()->CreateHandler(this));
    FViewData = static_cast<TcxCustomGridViewData*>(GetViewDataClass()->CreateHandler(this));
    FViewInfo = static_cast<TcxCustomGridViewInfo*>(GetViewInfoClass()->CreateHandler(this));
    FViewInfo->AfterCreation();
    FViewInfoCache = static_cast<TcxCustomGridViewInfoCache*>(GetViewInfoCacheClass()->CreateHandler(this));
    if (GetControl()) GetControl()->InsertComponent(GetSite());
}

// The data controller goes first, which also ends its update calls into the view. The site leaves
// the grid before the view info is freed, as GetSite needs the view info. The owner test avoids
// removing a site that the grid does not own.
void TcxCustomGridView::DestroyHandlers() {
    FreeAndNil(FDataController);
    FreeAndNil(FViewInfoCache);
    if (GetControl() && GetSite() && GetSite()->Owner() == GetControl()) GetControl()->RemoveComponent(GetSite());
    FreeAndNil(FViewInfo);
    FreeAndNil(FViewData);
    FreeAndNil(FPainter);
    FreeAndNil(FController);
}

void TcxCustomGridView::HookDataController() {
    // The callback captures this view, so the data controller must not outlive it; DestroyHandlers
    // frees the controller while the view still exists.
    FDataController->OnUpdateControl = TcxUpdateControlEvent([this](TcxUpdateControlInfo* AInfo) {
        // The info travels disguised as a TObject pointer. A receiver has to cast it back to
        // TcxUpdateControlInfo before reading it.
        DataControllerUpdate(reinterpret_cast<TObject*>(AInfo));
    });
}

void TcxCustomGridView::DataControllerUpdate(TObject* AInfo) { DataControllerNotify(AInfo); }

void TcxCustomGridView::CreateOptions() {
    FBackgroundBitmaps = static_cast<TcxCustomGridBackgroundBitmaps*>(GetBackgroundBitmapsClass()->Create(this));
    FOptionsSelection = static_cast<TcxCustomGridOptionsSelection*>(GetOptionsSelectionClass()->Create(this));
    FOptionsView = static_cast<TcxCustomGridOptionsView*>(GetOptionsViewClass()->Create(this));
    FStyles = static_cast<TcxCustomGridViewStyles*>(GetStylesClass()->Create(this));
}

void TcxCustomGridView::DestroyOptions() {
    // The grid holds a plain pointer to the styles as a font listener, so it must let go before
    // they are freed.
    if (GetControl() && FStyles) GetControl()->RemoveFontListener(FStyles);
    FreeAndNil(FStyles);
    FreeAndNil(FOptionsView);
    FreeAndNil(FOptionsSelection);
    FreeAndNil(FBackgroundBitmaps);
}

void TcxCustomGridView::AssignDataControllerFrom(TcxCustomGridView* ASource) {
    FDataController->Assign(ASource->GetDataController());
}

// Copies settings and event handlers but not the data controller, which Assign deals with
// separately. Drag mode and the events land in this view's site and are lost if it has none.
void TcxCustomGridView::DoAssign(TcxCustomGridView* ASource) {
    FBackgroundBitmaps->Assign(ASource->FBackgroundBitmaps);
    SetDragMode(ASource->GetDragMode());
    FOptionsSelection->Assign(ASource->FOptionsSelection);
    FOptionsView->Assign(ASource->FOptionsView);
    FStyles->Assign(ASource->FStyles);
    SetOnDblClick(ASource->GetOnDblClick());
    SetOnDragDrop(ASource->GetOnDragDrop());
    SetOnDragOver(ASource->GetOnDragOver());
    SetOnEndDrag(ASource->GetOnEndDrag());
    SetOnKeyDown(ASource->GetOnKeyDown());
    SetOnKeyPress(ASource->GetOnKeyPress());
    SetOnKeyUp(ASource->GetOnKeyUp());
    SetOnMouseDown(ASource->GetOnMouseDown());
    SetOnMouseMove(ASource->GetOnMouseMove());
    SetOnMouseUp(ASource->GetOnMouseUp());
    SetOnMouseWheel(ASource->GetOnMouseWheel());
    SetOnMouseWheelDown(ASource->GetOnMouseWheelDown());
    SetOnMouseWheelUp(ASource->GetOnMouseWheelUp());
    SetOnStartDrag(ASource->GetOnStartDrag());
    // Runs last, once the copied options are in place.
    CheckFocus();
}

void TcxCustomGridView::AssignDataControllerFrom2(TcxCustomGridView* ASource) { AssignDataControllerFrom(ASource); }

bool TcxCustomGridView::IsLevelShown() { return CanBeShown(FLevel && FLevel->IsVisibleChain()); }

bool TcxCustomGridView::GetSiteTabStop() { return GetControl() && GetControl()->GetGridTabStop(); }

// Patterns are let through although they are not shown themselves, but a grid is required in both
// cases.
bool TcxCustomGridView::HasVisibleSite() { return (IsVisible() || IsPattern()) && GetControl(); }

// A pattern is never shown, only its clones are. A detail also needs a master view that currently
// shows it, while any other view depends on its level alone.
bool TcxCustomGridView::CanBeShown(bool ALevelVisible) {
    if (!ALevelVisible || IsPattern()) return false;
    if (IsDetail()) {
        TcxCustomGridView* Master = GetMasterGridView();
        return Master && Master->IsDetailShown(this);
    }
    return true;
}

bool TcxCustomGridView::IsFocused() { return GetControl() && GetControl()->GetIsFocused(); }

// Stricter than IsLevelShown, which asks whether the level's chain is visible; this asks whether
// the level is shown right now, and a view being destroyed is never visible.
bool TcxCustomGridView::IsVisible() {
    if (GetIsDestroying()) return false;
    return CanBeShown(FLevel && FLevel->IsShown());
}

void TcxCustomGridView::ChangeControllerState(bool AFocused) {
    if (AFocused) {
        // The detail's data is brought in step with its master before the controller reacts to the
        // focus, so the controller sees the matching position.
        FDataController->SyncDetailToMaster();
        FController->ViewFocusGained();
    } else
        FController->ViewFocusLost();
}

void TcxCustomGridView::RequestSizeChange() { SizeChanged(false, false); }

void TcxCustomGridView::PropagateToClones() {
    for (TcxCustomGridView* Clone : FClones) Clone->PropagateToClones();
}

void TcxCustomGridView::SetLevel(TcxGridLevel* Value) {
    if (FLevel == Value) return;
    FLevel = Value;
    // A site without a parent is left alone. Otherwise only a view on a top level can become a tab
    // stop, and then only if the grid allows it.
    if (GetSite() && GetSite()->GetParent()) UpdateSiteTabStop(FLevel && FLevel->IsTopLevel());
}

void TcxCustomGridView::UpdateSiteTabStop(bool AValue) {
    if (GetSite()) GetSite()->SetTabStop(AValue && GetSiteTabStop());
}

TcxGridViewHandlerClass TcxCustomGridView::GetViewInfoCacheClass() {
    return TcxCustomGridViewInfoCache::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridView::GetBackgroundBitmapsClass() {
    return TcxCustomGridBackgroundBitmaps::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridView::GetOptionsSelectionClass() {
    return TcxCustomGridOptionsSelection::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridView::GetOptionsViewClass() { return TcxCustomGridOptionsView::ClassRef(); }
TcxInterfacedPersistentClass TcxCustomGridView::GetStylesClass() { return TcxCustomGridViewStyles::ClassRef(); }

// A view whose layout depends on its width needs a full size change. Others get by with a layout
// change, for which the second argument has no meaning and is dropped.
void TcxCustomGridView::SiteSizeChanged(bool AArg1, bool AArg2) {
    if (DependsOnWidth())
        SizeChanged(AArg1, AArg2);
    else
        LayoutChanged(AArg1);
}

// Null before the view info is created and after it is freed, so callers have to test the result.
TcxGridSite* TcxCustomGridView::GetSite() const { return FViewInfo ? FViewInfo->GetSiteControl() : nullptr; }
bool TcxCustomGridView::IsPattern() const { return FDataController && FDataController->IsPattern(); }
bool TcxCustomGridView::IsDetail() const { return FDataController && FDataController->IsDetailMode(); }
bool TcxCustomGridView::IsMaster() const { return FLevel && FLevel->IsMaster(); }

// Finds the master through the data: the owner of the master data controller is the master view.
// The result is null for a view that is not a detail, or when that owner is not a grid view.
TcxCustomGridView* TcxCustomGridView::GetMasterGridView() const {
    if (!IsDetail()) return nullptr;
    TcxCustomDataController* Master = FDataController->GetMasterDataController();
    return Master ? dynamic_cast<TcxCustomGridView*>(Master->GetOwnerComponent()) : nullptr;
}

// Climbs the chain of masters, starting one level up, so a view does not count as its own master.
bool TcxCustomGridView::HasAsMaster(TcxCustomGridView* AView) const {
    for (TcxCustomGridView* Master = GetMasterGridView(); Master; Master = Master->GetMasterGridView())
        if (Master == AView) return true;
    return false;
}

Integer TcxCustomGridView::GetMasterRecordIndex() const {
    return FDataController ? FDataController->GetMasterRecordIndex() : -1;
}

// Turns the master's record index into its row index, which differ once rows are sorted or
// filtered. Gives -1 when there is no master record or no master data controller.
Integer TcxCustomGridView::GetMasterRowIndex() const {
    const Integer RecordIndex = GetMasterRecordIndex();
    if (RecordIndex == -1) return -1;
    TcxCustomDataController* Master = FDataController->GetMasterDataController();
    return Master ? Master->GetRowIndexByRecordIndex(RecordIndex, false) : -1;
}

void TcxCustomGridView::AddClone(TcxCustomGridView* AClone) {
    FClones.push_back(AClone);
    AClone->FPatternGridView = this;
}

// Cuts both directions of the link. Removing a clone that is not in the list leaves the list
// unchanged but still clears the clone's pattern.
void TcxCustomGridView::RemoveClone(TcxCustomGridView* AClone) {
    FClones.erase(std::remove(FClones.begin(), FClones.end(), AClone), FClones.end());
    AClone->FPatternGridView = nullptr;
}

void TcxCustomGridView::AssignPattern(TcxCustomGridView* APattern) {
    // The flag marks the whole copy as coming from the pattern, and the guard resets it even if
    // Assign throws.
    FAssigning = true;
    ScopeGuard Done([&] { FAssigning = false; });
    Assign(APattern);
}

bool TcxCustomGridView::IsFocusedView() const { return GetControl() && GetControl()->GetFocusedView() == this; }

void TcxCustomGridView::SetFocused(bool AValue) {
    // Unfocusing a view that is not the focused one does nothing. If B has the focus,
    // A.SetFocused(false) returns here instead of clearing B's focus.
    if (AValue == IsFocusedView() || !GetControl()) return;
    GetControl()->SetFocusedView(AValue ? this : nullptr);
}

TcxLookAndFeelPainterClass TcxCustomGridView::LookAndFeelPainter() const {
    if (GetControl()) return GetControl()->GetLookAndFeelPainter();
    return TcxStandardLookAndFeelPainter::ClassRef();
}

// The grid is locked first and released last, so changes caused by the data controller's EndUpdate
// still fall inside the grid's lock. Calls must be paired with EndUpdate or CancelUpdate.
void TcxCustomGridView::BeginUpdate() {
    if (GetControl()) GetControl()->BeginUpdate();
    FDataController->BeginUpdate();
}

void TcxCustomGridView::EndUpdate() {
    TcxCustomGrid* Grid = GetControl();
    // The guard releases the grid even if the data controller throws, and holds the grid by value
    // so it does not have to read the view again.
    ScopeGuard Unlock([Grid] {
        if (Grid) Grid->EndUpdate();
    });
    FDataController->EndUpdate();
}

// The data controller has its normal EndUpdate; only the grid's lock is cancelled.
void TcxCustomGridView::CancelUpdate() {
    FDataController->EndUpdate();
    if (GetControl()) GetControl()->CancelUpdate();
}

// Takes ownership of AChange in every case, so callers must not touch it afterwards. The change is
// freed and false returned while the view is loading, being destroyed or calculating its layout.
// True means it was passed on or executed.
bool TcxCustomGridView::Changed(TcxCustomGridChange* AChange) {
    if (IsLoading() || GetIsDestroying() || (FViewInfo && FViewInfo->GetIsCalculating())) {
        AChange->Free();
        return false;
    }
    if (TcxCustomGrid* Grid = GetControl())
        Grid->AddChange(AChange);
    else {
        // Without a grid nothing can queue the change, so it runs at once, and the unique pointer
        // frees it even if Execute throws.
        std::unique_ptr<TcxCustomGridChange> Owned(AChange);
        AChange->SetControl(nullptr);
        AChange->Execute();
    }
    return true;
}

void TcxCustomGridView::LayoutChanged(bool AOnlyThisView) {
    // A null view widens the change beyond this view.
    Changed(new TcxGridLayoutChange(AOnlyThisView ? this : nullptr));
}

bool TcxCustomGridView::SizeChanged(bool ALayoutViewAlone, bool APreserveMasterCache) {
    // Without a grid the view has to be laid out alone, whatever the caller asked for.
    return Changed(new TcxGridSizeChange(this, ALayoutViewAlone || !GetControl(), APreserveMasterCache));
}

void TcxCustomGridView::ViewChanged() { Changed(new TcxGridViewChange(this, TRect{})); }

void TcxCustomGridView::ViewChanged(const TRect& R) {
    // An empty rectangle is what the overload without arguments passes. Letting one through, say
    // from (5, 5) to (5, 20) with no width, would make the request look like that call.
    if (IsRectEmpty(&R)) return;
    Changed(new TcxGridViewChange(this, R));
}

// A pattern has nothing on screen, so the request goes down to its clones. The loop walks a copy
// of the list, because a clone may be added or removed while it reacts.
void TcxCustomGridView::InvalidateWithClones(bool ARecalculate) {
    if (!IsPattern()) {
        if (ARecalculate)
            LayoutChanged(true);
        else
            ViewChanged();
    } else
        for (TcxCustomGridView* Clone : std::vector<TcxCustomGridView*>(FClones)) Clone->InvalidateWithClones(ARecalculate);
}

// The variable must stay alive until RemoveDestroyWatch is called or the view is destroyed, since
// the destructor writes null through this address.
void TcxCustomGridView::AddDestroyWatch(TcxCustomGridView** AVariable) { FDestroyWatches.push_back(AVariable); }

void TcxCustomGridView::RemoveDestroyWatch(TcxCustomGridView** AVariable) {
    auto It = std::find(FDestroyWatches.begin(), FDestroyWatches.end(), AVariable);
    if (It != FDestroyWatches.end()) FDestroyWatches.erase(It);
}

void TcxCustomGridView::RestoreLayoutFromIni(const AnsiString& AIniFileName, bool AChildrenCreating,
                                             const AnsiString& AStorageName, TcxGridLayoutOptions AOptions,
                                             bool AChildrenDeleting) {
    FStorageName = AStorageName;
    TcxStorage Storage(AIniFileName);
    // Without a storage name the owner's name becomes the prefix, which keeps views of the same
    // name on different forms apart in one file.
    if (FStorageName.empty() && Owner()) Storage.SetOwnerPrefix(Owner()->GetName());
    FLayoutOptions = AOptions;
    TcxStorageChildOptions Options;
    if (AChildrenCreating) Options.Include(scoCreateMissing);
    if (AChildrenDeleting) Options.Include(scoDeleteUnlisted);
    Storage.SetChildOptions(Options);
    BeginUpdate();
    {
        // The inner block ends the update before AfterLayoutRestored runs, so that call works
        // outside this lock. The guard also unlocks when reading fails.
        ScopeGuard Unlock([this] { EndUpdate(); });
        Storage.RestoreFromIni(this);
    }
    AfterLayoutRestored();
}

void TcxCustomGridView::StoreLayoutToIni(const AnsiString& AIniFileName, bool AClearFile,
                                         const AnsiString& AStorageName, TcxGridLayoutOptions AOptions) {
    FStorageName = AStorageName;
    TcxStorage Storage(AIniFileName);
    FLayoutOptions = AOptions;
    if (FStorageName.empty() && Owner()) Storage.SetOwnerPrefix(Owner()->GetName());
    // Must be set before StoreToIni, which does the writing.
    Storage.SetClearFile(AClearFile);
    Storage.StoreToIni(this);
}

void TcxCustomGridView::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridView*>(Source)) {
        BeginUpdate();
        ScopeGuard Unlock([this] { EndUpdate(); });
        // The data controller is copied before the settings, and a second step follows once they
        // are in place. In this class the second step simply repeats the first.
        AssignDataControllerFrom(S);
        DoAssign(S);
        AssignDataControllerFrom2(S);
        return;
    }
    TcxControlChildComponent::Assign(Source);
}

void TcxCustomGridView::Loaded() {
    TcxControlChildComponent::Loaded();
    // Changed drops requests while the view is loading, so the size change is asked for only after
    // the inherited Loaded has ended that state.
    RequestSizeChange();
    FDataController->Loaded();
    CheckFocus();
}

void TcxCustomGridView::SetName(const TComponentName& NewName) { TcxControlChildComponent::SetName(NewName); }

void TcxCustomGridView::Notification(TComponent* AComponent, TOperation AOperation) {
    TcxControlChildComponent::Notification(AComponent, AOperation);
    // Iterates over a copy, because an options object leaves the list when it is destroyed and
    // could do so during the notification.
    for (TcxCustomGridOptions* Options : std::vector<TcxCustomGridOptions*>(FOptionsList))
        Options->Notification(AComponent, AOperation);
}

void TcxCustomGridView::GetFakeComponentLinks(TList* AList) {
    if (FStyles) FStyles->GetFakeComponentLinks(AList);
}

void TcxCustomGridView::SetBackgroundBitmaps(TcxCustomGridBackgroundBitmaps* Value) { FBackgroundBitmaps->Assign(Value); }
void TcxCustomGridView::SetOptionsSelection(TcxCustomGridOptionsSelection* Value) { FOptionsSelection->Assign(Value); }
void TcxCustomGridView::SetOptionsView(TcxCustomGridOptionsView* Value) { FOptionsView->Assign(Value); }
void TcxCustomGridView::SetStyles(TcxCustomGridViewStyles* Value) { FStyles->Assign(Value); }

TDragMode TcxCustomGridView::GetDragMode() const { return GetSite() ? GetSite()->GetDragMode() : dmManual; }

void TcxCustomGridView::SetDragMode(TDragMode Value) {
    if (GetSite()) GetSite()->SetDragMode(Value);
}

// Generates a getter and setter for each event, with the handler stored in the site. Without a
// site the getter gives an empty handler and the setter drops the value.
#define K_GRID_VIEW_SITE_EVENT(Name, Type)                                                                     \
    Type TcxCustomGridView::Get##Name() const { return GetSite() ? GetSite()->Name : Type(); }               \
    void TcxCustomGridView::Set##Name(const Type& Value) {                                                     \
        if (GetSite()) GetSite()->Name = Value;                                                                \
    }
K_GRID_VIEW_SITE_EVENTS(K_GRID_VIEW_SITE_EVENT)
#undef K_GRID_VIEW_SITE_EVENT
