/*
 * Keeps the tree of levels that ties a grid's views together, and clones a detail view from a
 * level's pattern view when a master record needs one. A child's data relation lives in the data
 * controller of its parent's view, so adding a child, removing one or swapping the parent's view
 * has to build or free those relations. FItems holds all children and FVisibleItems the visible
 * ones, and the second must follow each change of the first or of a child's FVisible. Changes to
 * levels, options and styles end in Changed, which asks the grid for a new size or only a new
 * layout and does nothing while the level has no grid.
 */
#include "ui/grid/cxGridLevel.h"

#include "platform/rtl/Assert.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataRelations.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxCustomGridView.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDataController.h"

#include <algorithm>

// --- options -----------------------------------------------------------------

void TcxGridLevelOptions::Published(TPublisher& P) {
    P.Prop("DetailFrameColor", &TcxGridLevelOptions::GetDetailFrameColor, &TcxGridLevelOptions::SetDetailFrameColor)
        .Type(ColorTypeInfo())
        .Stored(&TcxGridLevelOptions::IsDetailFrameColorStored);
    P.Prop("DetailFrameWidth", &TcxGridLevelOptions::GetDetailFrameWidth, &TcxGridLevelOptions::SetDetailFrameWidth)
        .Stored(&TcxGridLevelOptions::IsDetailFrameWidthStored);
    P.Prop("DetailTabsPosition", &TcxGridLevelOptions::GetDetailTabsPosition,
           &TcxGridLevelOptions::SetDetailTabsPosition)
        .Stored(&TcxGridLevelOptions::IsDetailTabsPositionStored);
}

// Copies through the setters, so that the level hears only of values that differ. The stored
// colour is copied, not the one in effect, so clDefault stays clDefault.
void TcxGridLevelOptions::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridLevelOptions*>(Source)) {
        SetDetailFrameColor(S->FDetailFrameColor);
        SetDetailFrameWidth(S->FDetailFrameWidth);
        SetDetailTabsPosition(S->FDetailTabsPosition);
        return;
    }
    TPersistent::Assign(Source);
}

TPersistent* TcxGridLevelOptions::GetOwner() { return FLevel; }

// A colour leaves all sizes as they are, so a new layout is enough; the width and the tabs
// position below take room and ask for a new size.
void TcxGridLevelOptions::SetDetailFrameColor(TColor Value) {
    if (FDetailFrameColor == Value) return;
    FDetailFrameColor = Value;
    FLevel->Changed(false);
}

void TcxGridLevelOptions::SetDetailFrameWidth(Integer Value) {
    // Clamped before the comparison, so setting -3 while the width is 0 counts as no change.
    if (Value < 0) Value = 0;
    if (FDetailFrameWidth == Value) return;
    FDetailFrameWidth = Value;
    FLevel->Changed(true);
}

void TcxGridLevelOptions::SetDetailTabsPosition(TcxGridDetailTabsPosition Value) {
    if (FDetailTabsPosition == Value) return;
    FDetailTabsPosition = Value;
    FLevel->Changed(true);
}

bool TcxGridLevelOptions::IsDetailFrameWidthStored() const {
    return FDetailFrameWidth != (FLevel->IsRoot() ? 0 : 1);
}

TColor TcxGridLevelOptions::GetActualDetailFrameColor() const {
    if (FDetailFrameColor != clDefault) return FDetailFrameColor;
    TcxCustomGrid* Grid = FLevel->GetControl();
    // A level outside a grid has no painter to ask and falls back to the button text colour.
    return Grid ? Grid->GetLookAndFeelPainter()->GetDefaultDetailFrameColor() : clBtnText;
}

// --- styles ------------------------------------------------------------------

void TcxGridLevelStyles::Published(TPublisher& P) {
    P.Prop("Tab", &TcxGridLevelStyles::GetTab, &TcxGridLevelStyles::SetTab);
    P.Prop("TabsBackground", &TcxGridLevelStyles::GetTabsBackground, &TcxGridLevelStyles::SetTabsBackground);
    P.Prop("OnGetTabStyle", &TcxGridLevelStyles::GetOnGetTabStyle, &TcxGridLevelStyles::SetOnGetTabStyle);
}

void TcxGridLevelStyles::Assign(TPersistent* Source) {
    TcxStyles::Assign(Source);
    if (auto* S = dynamic_cast<TcxGridLevelStyles*>(Source)) OnGetTabStyle = S->OnGetTabStyle;
}

TcxGridLevel* TcxGridLevelStyles::GetLevel() const {
    return dynamic_cast<TcxGridLevel*>(const_cast<TcxGridLevelStyles*>(this)->GetOwner());
}

// The inherited parameters are filled in first and stand alone when the level has no grid. With
// one, the grid's font applies to both indices, while the text colour is replaced for the tab
// only.
void TcxGridLevelStyles::GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) {
    TcxStyles::GetDefaultViewParams(Index, AData, AParams);
    TcxGridLevel* Level = GetLevel();
    TcxCustomGrid* Grid = Level ? Level->GetControl() : nullptr;
    if (!Grid) return;
    AParams.Font = Grid->GetFont();
    auto Painter = Grid->GetLookAndFeelPainter();
    if (Index == lsTab) {
        AParams.Color = Painter->GetDefaultTabColor();
        AParams.TextColor = Painter->GetDefaultTabTextColor();
    } else if (Index == lsTabsBackground)
        AParams.Color = Painter->GetDefaultTabsBackgroundColor();
}

// Style stays null unless the handler picks one. It is then passed on to GetViewParams together
// with ATabLevel, the level whose tab is meant, which may differ from the level that owns these
// styles.
void TcxGridLevelStyles::GetTabParams(TcxGridLevel* ATabLevel, TcxStyleViewParams& AParams) {
    TcxStyle* Style = nullptr;
    if (OnGetTabStyle) OnGetTabStyle(GetLevel(), ATabLevel, Style);
    GetViewParams(lsTab, ATabLevel, Style, AParams);
}

void TcxGridLevelStyles::Changed(Integer Index) {
    TcxStyles::Changed(Index);
    if (TcxGridLevel* Level = GetLevel()) Level->Changed(true);
}

// --- the level ---------------------------------------------------------------

TcxGridLevel::TcxGridLevel(TComponent* AOwner) : TcxComponent(AOwner) {
    FOptions = new TcxGridLevelOptions(this);
    FStyles = static_cast<TcxGridLevelStyles*>(GetStylesClass()->Create(this));
}

void TcxGridLevel::Published(TPublisher& P) {
    P.Prop("Caption", &TcxGridLevel::GetCaption, &TcxGridLevel::SetCaption);
    P.Prop("GridView", &TcxGridLevel::GetGridView, &TcxGridLevel::SetGridView);
    P.Prop("MaxDetailHeight", &TcxGridLevel::GetMaxDetailHeight, &TcxGridLevel::SetMaxDetailHeight).Default(0);
    P.Prop("Options", &TcxGridLevel::GetOptions, &TcxGridLevel::SetOptions);
    P.Prop("Styles", &TcxGridLevel::GetStyles, &TcxGridLevel::SetStyles);
    P.Prop("Visible", &TcxGridLevel::GetVisible, &TcxGridLevel::SetVisible).Default(true);
    P.Prop("StylesEvents", &TcxGridLevel::GetStylesEvents, &TcxGridLevel::SetStylesEvents);
    P.Prop("OnGetGridView", &TcxGridLevel::GetOnGetGridView, &TcxGridLevel::SetOnGetGridView);
}

void TcxGridLevel::BeforeDestruction() { TcxComponent::BeforeDestruction(); }

// Each child's own destructor calls RemoveChild on this level and so shortens FItems, which is
// what ends the loop. The children go first, while this level's view still holds their relations.
// The view is let go next, while FParent and FControl are still set, and the styles and options go
// last.
TcxGridLevel::~TcxGridLevel() {
    while (!FItems.empty()) FItems.back()->Free();
    SetGridView(nullptr);
    if (FParent) FParent->RemoveChild(this);
    delete FStyles;
    delete FOptions;
}

// Answers null when there is no view to clone, the level is hidden or it has no grid. The handler
// is asked before that test, so it can supply a view for a level that has none, or set null to
// refuse one. Its choice holds for this call and leaves FGridView as it is.
TcxCustomGridView* TcxGridLevel::CreateDetailView(TcxCustomDataRelation* ARelation, Integer AMasterRecordIndex) {
    TcxCustomGridView* View = FGridView;
    if (OnGetGridView) {
        // The master record is the record of the view that owns the relation's
        // data controller; a view whose records are not made yet gives none.
        TcxCustomGridRecord* MasterRecord = nullptr;
        auto* Owned =
            ARelation ? dynamic_cast<IcxGridOwnedDataController*>(ARelation->GetDataController()) : nullptr;
        if (TcxCustomGridView* Master = Owned ? Owned->GetGridView() : nullptr)
            if (auto* Data = dynamic_cast<TcxCustomGridTableViewData*>(Master->GetViewData()))
                MasterRecord = Data->GetRecordByRecordIndex(AMasterRecordIndex);
        OnGetGridView(this, MasterRecord, View);
    }
    if (!View || !FVisible || !FControl) return nullptr;
    // The clone is made through the pattern's own class, so a derived view yields a clone of the
    // same derived type. It gets the grid's owner as its owner.
    auto* Clone = static_cast<TcxCustomGridView*>(
        static_cast<const TcxGridComponentMeta*>(View->ClassType())->Create(FControl->Owner()));
    FControl->AddChildComponent(Clone);
    Clone->BeginUpdate();
    {
        // Guards run in reverse order: the relations end their update first, then, once SetLevel
        // is done, the clone's update is cancelled. Both also run if a step in between throws, so
        // neither lock is left behind.
        ScopeGuard Cancel([Clone] { Clone->CancelUpdate(); });
        Clone->AssignPattern(View);
        TcxCustomDataRelationList* Relations = Clone->GetDataController()->GetRelations();
        Relations->BeginUpdate();
        {
            ScopeGuard EndRelations([Relations] { Relations->EndUpdate(); });
            // The pattern's relations are copied before the clone is bound to its master record,
            // so the clone can be the master of further details itself.
            Relations->Assign(View->GetDataController()->GetRelations());
            Clone->GetDataController()->SetMasterRelation(ARelation, AMasterRecordIndex);
        }
        Clone->SetLevel(this);
    }
    View->AddClone(Clone);
    return Clone;
}

void TcxGridLevel::Changed(bool ASizeChanged) {
    if (!FControl) return;
    if (ASizeChanged)
        FControl->SizeChanged();
    else
        FControl->LayoutChanged();
}

// Example: with a maximum of 200, a height of 350 becomes 200 and 120 stays. With a maximum of 0
// there is no limit, and 350 stays. A negative height becomes 0 in either case.
void TcxGridLevel::CheckDetailHeight(Integer& AHeight) {
    if (AHeight < 0) AHeight = 0;
    if (FMaxDetailHeight != 0 && FMaxDetailHeight < AHeight) AHeight = FMaxDetailHeight;
}

const TComponentMeta* TcxGridLevel::GetLevelClass() { return TcxGridLevel::ClassRef(); }

TcxInterfacedPersistentClass TcxGridLevel::GetStylesClass() { return TcxGridLevelStyles::ClassRef(); }

void TcxGridLevel::VisibleChildChanged(TcxGridLevel* AChild) {
    // Taken before the refresh, since the list still shows the state before the child's change.
    // Hiding one of three visible children thus reports 3 and then 2.
    const Integer OldCount = GetVisibleCount();
    RefreshVisibleItems();
    if (FGridView) FGridView->NotifyChange(AChild, OldCount, GetVisibleCount());
}

void TcxGridLevel::RefreshVisibleItems() {
    FVisibleItems.clear();
    for (TcxGridLevel* Item : FItems)
        if (Item->FVisible) FVisibleItems.push_back(Item);
}

void TcxGridLevel::SetControl(TcxCustomGrid* AControl) {
    FControl = AControl;
    for (TcxGridLevel* Item : FItems) Item->SetControl(AControl);
}

// The child gets its grid before the parent link and the relation are made, and the visible list
// is rebuilt before the root looks for a level to activate. The first visible child added under
// the root of a grid with no active level therefore becomes the active one.
void TcxGridLevel::AddChild(TcxGridLevel* ALevel) {
    // A level has one parent at a time, and its parent lists it once.
    KELDRO_ASSERT(ALevel->FParent == nullptr && ALevel != this);
    KELDRO_ASSERT(std::find(FItems.begin(), FItems.end(), ALevel) == FItems.end());
    FItems.push_back(ALevel);
    ALevel->SetControl(FControl);
    ALevel->FParent = this;
    RefreshVisibleItems();
    SetupChildRelation(ALevel);
    if (IsRoot() && FControl && !FControl->GetActiveLevel()) FControl->SetActiveLevel(GetFirstVisible());
    Changed(true);
}

// Undoes AddChild. The child is unlinked from both lists and its relation freed before the grid's
// controller is told, so whatever runs from there finds a tree without it. The child itself is not
// freed.
void TcxGridLevel::RemoveChild(TcxGridLevel* ALevel) {
    KELDRO_ASSERT(ALevel->FParent == this);
    [[maybe_unused]] const std::size_t Was = FItems.size();
    FItems.erase(std::remove(FItems.begin(), FItems.end(), ALevel), FItems.end());
    KELDRO_ASSERT(Was == FItems.size() + 1);
    FVisibleItems.erase(std::remove(FVisibleItems.begin(), FVisibleItems.end(), ALevel), FVisibleItems.end());
    ALevel->FParent = nullptr;
    FreeAndNil(ALevel->FDataRelation);
    if (FControl && FControl->GetController()) FControl->GetController()->LevelRemoved(ALevel);
    if (FControl && FControl->GetActiveLevel() == ALevel && !FControl->IsDestroying())
        FControl->SetActiveLevel(nullptr);
    ALevel->SetActive(false);
    Changed(true);
}

// Only a top-level level can become active; for a deeper one a call with true does nothing. A call
// with false clears the grid's active level only if it is this one.
void TcxGridLevel::SetActive(bool AActive) {
    if (!FControl || IsActive() == AActive) return;
    if (AActive) {
        if (IsTopLevel()) FControl->SetActiveLevel(this);
    } else
        FControl->SetActiveLevel(nullptr);
}

// Without a view here there is no data controller to hold a relation, so the child goes without
// until SetGridView runs this again for each child. The child's view keeps the pattern state it
// already has.
void TcxGridLevel::SetupChildRelation(TcxGridLevel* AChild) {
    if (!FGridView) return;
    AChild->FDataRelation = FGridView->GetDataController()->GetRelations()->Add(AChild);
    if (TcxCustomGridView* ChildView = AChild->FGridView)
        AChild->SetChildViewMode(AChild->FVisible, ChildView->GetDataController()->IsPattern());
}

// Works on this level's own view, seen as a detail of its parent. A hidden level's view loses its
// master relation and is set as a pattern whatever AIsPattern says.
void TcxGridLevel::SetChildViewMode(bool AVisible, bool AIsPattern) {
    if (!FGridView) return;
    if (AVisible)
        FGridView->GetDataController()->SetMasterMode(FDataRelation, AIsPattern);
    else
        FGridView->GetDataController()->SetMasterMode(nullptr, true);
}

Integer TcxGridLevel::GetIndex() const {
    if (!FParent) return -1;
    auto It = std::find(FParent->FItems.begin(), FParent->FItems.end(), this);
    return static_cast<Integer>(It - FParent->FItems.begin());
}

// Example: of the children A, B and C with B hidden, C has index 2 but visible index 1, and B has
// visible index -1.
Integer TcxGridLevel::GetVisibleIndex() const {
    if (!FParent) return -1;
    auto It = std::find(FParent->FVisibleItems.begin(), FParent->FVisibleItems.end(), this);
    return It == FParent->FVisibleItems.end() ? -1 : static_cast<Integer>(It - FParent->FVisibleItems.begin());
}

TcxGridLevel* TcxGridLevel::GetFirstVisible() const {
    // A grid being destroyed gets no level to activate.
    if (FVisibleItems.empty() || (FControl && FControl->IsDestroying())) return nullptr;
    return FVisibleItems.front();
}

bool TcxGridLevel::IsRoot() const { return FControl && FControl->GetRootLevel() == this; }
bool TcxGridLevel::IsTopLevel() const { return FParent && FParent->IsRoot(); }
bool TcxGridLevel::IsActive() const { return FControl && FControl->GetActiveLevel() == this; }

bool TcxGridLevel::IsVisibleChain() const {
    for (const TcxGridLevel* L = this; L; L = L->FParent)
        if (!L->FVisible) return false;
    return true;
}

// Walks up to the root and is stricter than IsVisibleChain: a detail level under a visible
// top-level level that is not the active one passes there but fails here.
bool TcxGridLevel::IsShown() const {
    if (IsRoot()) return FVisible;
    if (!FVisible || !FParent) return false;
    if (IsTopLevel() && !IsActive()) return false;
    return FParent->IsShown();
}

void TcxGridLevel::SetCaption(const AnsiString& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    Changed(true);
}

void TcxGridLevel::SetMaxDetailHeight(Integer Value) {
    if (Value < 0) Value = 0;
    if (FMaxDetailHeight == Value) return;
    FMaxDetailHeight = Value;
    Changed(true);
}

void TcxGridLevel::SetGridView(TcxCustomGridView* Value) {
    if (FGridView == Value) return;
    // A view belongs to one level at a time, so its former level gives it up first, through this
    // same method.
    if (Value && Value->GetLevel() && Value->GetLevel() != this) Value->GetLevel()->SetGridView(nullptr);
    TcxCustomGridView* Prev = FGridView;
    // Read before Prev is detached, since the new view is to inherit the focus if Prev had it.
    const bool PrevFocused = Prev && Prev->IsFocusedView();
    if (Prev) {
        Prev->BeginUpdate();
        {
            ScopeGuard Unlock([Prev] { Prev->EndUpdate(); });
            // These relations belong to Prev's data controller and must go before Prev leaves.
            // This level's own FDataRelation stays, as it belongs to the parent's view.
            for (TcxGridLevel* Item : FItems) FreeAndNil(Item->FDataRelation);
        }
        Prev->SetLevel(nullptr);
        RemoveFreeNotification(Prev);
    }
    FGridView = Value;
    if (Value) {
        FreeNotification(Value);
        // A view the form reader attached to the grid already is not attached twice.
        if (FControl && Value->GetControl() != FControl) FControl->AddChildComponent(Value);
    }
    if (FParent) FParent->RefreshVisibleItems();
    if (Value) {
        Value->BeginUpdate();
        ScopeGuard Unlock([Value] { Value->EndUpdate(); });
        // Prev gives up its master relation before the new view takes over this level's relation.
        // The children's relations are then built anew in the new view's data controller.
        if (Prev && Prev->GetDataController()) Prev->GetDataController()->SetMasterMode(nullptr, true);
        Value->SetLevel(this);
        // A view directly under the root shows data itself; one deeper down serves as a pattern.
        SetChildViewMode(FVisible, !IsTopLevel());
        for (TcxGridLevel* Item : FItems) SetupChildRelation(Item);
        Changed(false);
    }
    if (FControl) {
        // The new view takes the focus if Prev had it, or if it is the level's first view and no
        // view in the grid is focused.
        if (Value && ((!Prev && !FControl->GetFocusedView()) || PrevFocused))
            Value->SetFocused(true);
        else if (!Value && Prev)
            Prev->SetFocused(false);
    }
    // A view that came from another grid goes back there once this level lets go of it, unless it
    // is being destroyed.
    if (Prev && Prev->GetHomeGrid() && !Prev->GetIsDestroying() && Prev->GetControl() != Prev->GetHomeGrid())
        Prev->GetHomeGrid()->AddChildComponent(Prev);
}

// The order differs by direction. When showing, the view gets its relation back before the parent
// and the grid hear of the change. When hiding, it loses it last, after the active level and the
// focused view have been dealt with.
void TcxGridLevel::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    if (Value && FGridView) SetChildViewMode(true, !IsTopLevel());
    if (FParent) FParent->VisibleChildChanged(this);
    if (!Value)
        SetActive(false);
    else if (FControl && !FControl->GetActiveLevel())
        SetActive(true);
    Changed(true);
    if (FControl) FControl->CheckFocusedView();
    if (!Value && FGridView) SetChildViewMode(false, true);
}

// A top-level level names the grid, not the root, as its parent, and SetParentComponent turns the
// grid back into its root level. The root therefore does not appear as a parent in a stored form.
TComponent* TcxGridLevel::GetParentComponent() {
    if (IsTopLevel()) return FControl;
    return FParent;
}

void TcxGridLevel::SetParentComponent(TComponent* Value) {
    if (auto* Grid = dynamic_cast<TcxCustomGrid*>(Value))
        Grid->GetRootLevel()->AddChild(this);
    else if (auto* Level = dynamic_cast<TcxGridLevel*>(Value))
        Level->AddChild(this);
}

void TcxGridLevel::GetChildren(TGetChildProc Proc, TComponent* Root) {
    // Only children owned by Root are passed on, as component streaming expects.
    for (TcxGridLevel* Item : FItems)
        if (Item->Owner() == Root) Proc(Item);
}

void TcxGridLevel::Notification(TComponent* AComponent, TOperation AOperation) {
    TcxComponent::Notification(AComponent, AOperation);
    // The view is already going away, so the pointer is just cleared; SetGridView would call into
    // it.
    if (AOperation == opRemove && AComponent == FGridView) FGridView = nullptr;
}

namespace {
// Initialised at program start for its side effect, so that a form reader can find the class by
// name.
const bool Registered = (RegisterClass(TcxGridLevel::ClassRef()), true);
}
