/*
 * Implements a grid item together with its options and styles: caption, width, grouping, sorting,
 * focus and the editor properties its cells use. Setters store the new value and then ask the view
 * for a relayout, while focus, editing and incremental search go through the view's controller and
 * grouping and sorting through its data controller. The properties in force come from the
 * repository item, the item's own object or the data binding, and UpdateActiveProperties must run
 * after a change to one of these sources. Cells borrow a shared edit style and view data, both
 * counted, so what they borrow has to be handed back through the matching release method. Whatever
 * frees properties must first detach the open editor, the kept view data and the cells that still
 * point at them.
 */
#include "ui/grid/cxCustomGridTableItem.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "ui/data/cxDataFilter.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControl.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/foundation/cxRegisteredClasses.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableView.h"
#include "ui/grid/cxGridDataController.h"

#include <algorithm>

// --- options -----------------------------------------------------------------

TPersistent* TcxCustomGridTableItemCustomOptions::GetOwner() { return FItem; }

// An option change goes out as kind 0, so the view does a full LayoutChanged rather than
// SizeChanged.
void TcxCustomGridTableItemCustomOptions::Changed() { FItem->Changed(0); }

// Grouping, moving and sorting are options of this class too, and Assign copies them, but they are
// not published here.
void TcxCustomGridTableItemOptions::Published(TPublisher& P) {
    using C = TcxCustomGridTableItemOptions;
    P.Prop("Editing", &C::GetEditing, &C::SetEditing).Default(true);
    P.Prop("Filtering", &C::GetFiltering, &C::SetFiltering).Default(true);
    P.Prop("Focusing", &C::GetFocusing, &C::SetFocusing).Default(true);
    P.Prop("IncSearch", &C::GetIncSearch, &C::SetIncSearch).Default(true);
    P.Prop("ShowEditButtons", &C::GetShowEditButtons, &C::SetShowEditButtons).Default(isebDefault);
}

// Copies through the setters, so turning an option off by assignment has the same effects as
// setting it by hand, such as closing the editor or moving the focus. Options that already match
// cause no relayout.
void TcxCustomGridTableItemOptions::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomGridTableItemOptions*>(Source);
    if (!S) return TcxCustomGridTableItemCustomOptions::Assign(Source);
    SetEditing(S->FEditing);
    SetFiltering(S->FFiltering);
    SetFocusing(S->FFocusing);
    SetIncSearch(S->FIncSearch);
    SetShowEditButtons(S->FShowEditButtons);
    SetGrouping(S->FGrouping);
    SetMoving(S->FMoving);
    SetSorting(S->FSorting);
}

void TcxCustomGridTableItemOptions::SetEditing(bool Value) {
    if (FEditing == Value) return;
    FEditing = Value;
    // Closes the editor if this very item is being edited; an editor open on another item stays.
    if (!Value && GetItem()->GetEditing()) GetItem()->SetEditing(false);
    Changed();
}

void TcxCustomGridTableItemOptions::SetFiltering(bool Value) {
    if (FFiltering == Value) return;
    FFiltering = Value;
    // The view keeps its own list of filterable items, which has to be rebuilt because CanFilter
    // reads this flag.
    if (TcxCustomGridTableView* View = GetItem()->GetGridView()) View->RebuildFilterableItems();
    Changed();
}

void TcxCustomGridTableItemOptions::SetFocusing(bool Value) {
    if (FFocusing == Value) return;
    FFocusing = Value;
    TcxCustomGridTableItem* Item = GetItem();
    // The flag is already off here, so CanFocus refuses this item while SetFocused looks for
    // another one to take the focus. With the steps reversed the item could still qualify.
    if (!Value && Item->GetGridView() && Item->GetFocused()) Item->SetFocused(false);
    Changed();
}

void TcxCustomGridTableItemOptions::SetIncSearch(bool Value) {
    if (FIncSearch == Value) return;
    FIncSearch = Value;
    TcxCustomGridTableView* View = GetItem()->GetGridView();
    // A search running on this item is cancelled, since CanIncSearch now refuses it; a search on
    // another item goes on.
    if (!Value && View && View->GetController()->GetIncSearchingItem() == GetItem())
        View->GetController()->CancelIncSearching();
    Changed();
}

void TcxCustomGridTableItemOptions::SetShowEditButtons(TcxGridItemShowEditButtons Value) {
    if (FShowEditButtons == Value) return;
    FShowEditButtons = Value;
    Changed();
}

void TcxCustomGridTableItemOptions::SetGrouping(bool Value) {
    if (FGrouping == Value) return;
    FGrouping = Value;
    Changed();
}

void TcxCustomGridTableItemOptions::SetMoving(bool Value) {
    if (FMoving == Value) return;
    FMoving = Value;
    Changed();
}

void TcxCustomGridTableItemOptions::SetSorting(bool Value) {
    if (FSorting == Value) return;
    FSorting = Value;
    Changed();
}

// --- styles ------------------------------------------------------------------

void TcxCustomGridTableItemStyles::Published(TPublisher& P) {
    using C = TcxCustomGridTableItemStyles;
    P.Prop("Content", &C::GetContent, &C::SetContent);
    P.Prop("OnGetContentStyle", &C::OnGetContentStyle, &C::OnGetContentStyle);
}

// The content style is set through its setter and the event is copied as it is. Sources of another
// class are left to the inherited Assign.
void TcxCustomGridTableItemStyles::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridTableItemStyles*>(Source)) {
        SetContent(S->GetContent());
        OnGetContentStyle = S->OnGetContentStyle;
        return;
    }
    TcxCustomGridStyles::Assign(Source);
}

// The const_cast is there because GetOwner is not const. The result is nil when the owner is not a
// table item, which GetDefaultViewParams and GetGridView check for.
TcxCustomGridTableItem* TcxCustomGridTableItemStyles::GetItem() const {
    return dynamic_cast<TcxCustomGridTableItem*>(const_cast<TcxCustomGridTableItemStyles*>(this)->GetOwner());
}

// The item's content falls back to the view's content for the record.
void TcxCustomGridTableItemStyles::GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) {
    TcxCustomGridTableItem* Item = GetItem();
    auto* View = Item ? Item->GetGridView() : nullptr;
    if (Index == isContent && View && View->GetStyles())
        View->GetStyles()->GetContentParams(dynamic_cast<TcxCustomGridRecord*>(AData), Item, AParams);
    else
        TcxCustomGridStyles::GetDefaultViewParams(Index, AData, AParams);
}

// The handler may supply a style for this one record. Style starts as nil, so without a handler,
// or when it sets nothing, GetViewParams receives no override. The item must belong to a styles
// owner that is a table item, as GetItem is used unchecked.
void TcxCustomGridTableItemStyles::GetContentParams(TcxCustomGridRecord* ARecord, TcxStyleViewParams& AParams) {
    TcxStyle* Style = nullptr;
    if (OnGetContentStyle) OnGetContentStyle(GetItem()->GetGridView(), ARecord, GetItem(), Style);
    GetViewParams(isContent, ARecord, Style, AParams);
}

TcxCustomGridView* TcxCustomGridTableItemStyles::GetGridView() {
    TcxCustomGridTableItem* Item = GetItem();
    return Item ? Item->GetGridView() : nullptr;
}

// --- the item ----------------------------------------------------------------

TcxCustomGridTableItem::TcxCustomGridTableItem(TComponent* AOwner) : TComponent(AOwner) { CreateSubObjects(); }

TcxCustomGridTableItem::~TcxCustomGridTableItem() {
    // Set before anything else: it makes SetRepositoryItem stop after unhooking the listener, and
    // keeps UpdateActiveProperties from asking the binding for a default again.
    FDestroying = true;
    // Has to run while FGridView is still set, because the editing controller is reached through
    // the view.
    PropertiesRemoved(FProperties);
    SetRepositoryItem(nullptr);
    if (FGridView) FGridView->RemoveItem(this);
    ReleaseDefaultRepositoryItem();
    // The cells forget the item (and its style) before either goes.
    std::vector<TcxGridTableDataCellViewInfo*> Cells;
    // The list is moved out first, so a RemoveCell call made during the loop edits the now empty
    // FCells and not the vector being walked.
    Cells.swap(FCells);
    for (TcxGridTableDataCellViewInfo* Cell : Cells) Cell->ItemDestroyed();
    // With the lent count at zero FreeEditViewData really deletes; otherwise it would just mark
    // the view data as stale. The view data goes before the style because it reads it.
    FEditViewDataLent = 0;
    FreeEditViewData();
    FreeAndNil(FEditStyle);
    FEditStyleUserCount = 0;
    FreeAndNil(FEditData);
    DestroySubObjects();
}

void TcxCustomGridTableItem::Published(TPublisher& P) {
    using C = TcxCustomGridTableItem;
    P.Prop("Caption", &C::GetCaption, &C::SetCaption).Stored(&C::IsCaptionStored);
    // The class name is listed ahead of Properties for a reason: setting the class creates the
    // properties object, and SetProperties copies into an existing object only.
    P.Prop("PropertiesClassName", &C::GetPropertiesClassName, &C::SetPropertiesClassName);
    // Publishes the item's own properties, not the active ones, so settings that come from a
    // repository item or the binding's default are not taken for the item's own.
    P.Prop("Properties", &C::GetOwnProperties, &C::SetProperties);
    P.Prop("RepositoryItem", &C::GetRepositoryItem, &C::SetRepositoryItem);
    P.Prop("Visible", &C::GetVisible, &C::SetVisible).Stored(&C::IsVisibleStored).NoDefault();
    P.Prop("OnCustomDrawCell", &C::OnCustomDrawCell, &C::OnCustomDrawCell);
    P.Prop("OnGetDisplayText", &C::OnGetDisplayText, &C::OnGetDisplayText);
    P.Prop("OnGetProperties", &C::GetOnGetProperties, &C::SetOnGetProperties);
}

void TcxCustomGridTableItem::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    // An explicitly empty caption is not written as "Caption": the flag
    // brings it back.
    Filer->DefineProperty("IsCaptionAssigned", TReaderProc(this, &TcxCustomGridTableItem::ReadIsCaptionAssigned),
                          TWriterProc(this, &TcxCustomGridTableItem::WriteIsCaptionAssigned),
                          FIsCaptionAssigned && FCaption.empty());
}

// A true flag means the caption was deliberately set to an empty text, so whatever FCaption holds
// is cleared and GetCaption returns the empty text instead of the binding's default.
void TcxCustomGridTableItem::ReadIsCaptionAssigned(TReader* Reader) {
    FIsCaptionAssigned = Reader->ReadBoolean();
    if (FIsCaptionAssigned) FCaption.clear();
}

void TcxCustomGridTableItem::WriteIsCaptionAssigned(TWriter* Writer) { Writer->WriteBoolean(FIsCaptionAssigned); }

TComponent* TcxCustomGridTableItem::GetParentComponent() { return FGridView; }

// Joining a view goes through AddItem. A parent that is not a table view is ignored and the item
// stays where it is.
void TcxCustomGridTableItem::SetParentComponent(TComponent* Value) {
    if (auto* View = dynamic_cast<TcxCustomGridTableView*>(Value)) View->AddItem(this);
}

// The order matters in two places. The properties class is set before the properties, since
// SetProperties needs an object to copy into, and the minimum width before the width, since
// SetWidth raises its value to the minimum.
void TcxCustomGridTableItem::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomGridTableItem*>(Source);
    if (!S) return TComponent::Assign(Source);
    if (FDataBinding && S->FDataBinding) FDataBinding->Assign(S->FDataBinding);
    // The flag and the text are copied as a pair. SetCaption would mark a caption as assigned even
    // when the source merely shows its binding's default.
    FIsCaptionAssigned = S->FIsCaptionAssigned;
    FCaption = S->FCaption;
    SetGroupIndex(S->GetGroupIndex());
    FHeaderAlignmentHorz = S->FHeaderAlignmentHorz;
    FIsHeaderAlignmentHorzAssigned = S->FIsHeaderAlignmentHorzAssigned;
    FHeaderAlignmentVert = S->FHeaderAlignmentVert;
    FIsHeaderAlignmentVertAssigned = S->FIsHeaderAlignmentVertAssigned;
    SetMinWidth(S->FMinWidth);
    FOptions->Assign(S->FOptions);
    SetPropertiesClass(S->FPropertiesClass);
    SetProperties(S->FProperties);
    SetRepositoryItem(S->FRepositoryItem);
    SetSortOrder(S->GetSortOrder());
    FStyles->Assign(S->FStyles);
    SetTag(S->GetTag());
    SetVisible(S->FVisible);
    // SetMinWidth above may have widened the item and marked its width as assigned, so the flag is
    // taken from the source after it. It also has to precede SetWidth, which compares the new
    // value with the width now in force and would skip one equal to the binding's default.
    FIsWidthAssigned = S->FIsWidthAssigned;
    if (S->FIsWidthAssigned) SetWidth(S->FWidth);
    OnCustomDrawCell = S->OnCustomDrawCell;
    OnGetDisplayText = S->OnGetDisplayText;
    OnGetFilterDisplayText = S->OnGetFilterDisplayText;
    OnGetFilterValues = S->OnGetFilterValues;
    SetOnGetProperties(S->FOnGetProperties);
}

// Called when a repository item this item listens to goes away. Losing the chosen one falls back
// to the item's own properties or the binding's default; losing the default makes
// UpdateActiveProperties ask the binding again. Other senders are ignored.
void TcxCustomGridTableItem::ItemRemoved(TcxEditRepositoryItem* Sender) {
    if (Sender == FRepositoryItem) {
        SetRepositoryItem(nullptr);
    } else if (Sender == FDefaultRepositoryItem) {
        FDefaultRepositoryItem = nullptr;
        UpdateActiveProperties();
    }
}

// The active pointer is refreshed first, because the repository item may now hand out a different
// properties object; the relayout that follows must see the new one.
void TcxCustomGridTableItem::ItemPropertiesChanged(TcxEditRepositoryItem*) {
    UpdateActiveProperties();
    PropertiesValueChanged();
}

// --- stored properties -----------------------------------------------------------

void TcxCustomGridTableItem::GetStoredObjectName(AnsiString& AObjectName) {
    // In a view with a storage name the item is stored under its ID, so renaming the component
    // does not lose its settings: an item with ID 7 is stored as "7". Otherwise the component name
    // is the key.
    if (FGridView && !FGridView->GetStorageName().empty())
        AObjectName = IntToStr(FID);
    else
        AObjectName = GetName();
}

bool TcxCustomGridTableItem::GetStoredProperties(TStrings* AProperties) {
    for (const char* Name : {"AlignmentHorz", "Index", "Visible", "SortOrder", "SortIndex"}) AProperties->Add(Name);
    return true;
}

// Enumerated values are written as plain numbers, which SetStoredPropertyValue checks against
// their range when reading them back. A name that is not in the list gives Null.
void TcxCustomGridTableItem::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    if (AName == "AlignmentHorz") {
        TcxCustomEditProperties* Properties = GetProperties();
        AValue = Variant(static_cast<Integer>(Properties ? Properties->GetAlignment()->GetHorz() : taLeftJustify));
    } else if (AName == "Index") {
        AValue = Variant(FIndex);
    } else if (AName == "Visible") {
        AValue = Variant(FVisible);
    } else if (AName == "SortOrder") {
        AValue = Variant(static_cast<Byte>(GetSortOrder()));
    } else if (AName == "SortIndex") {
        AValue = Variant(GetSortIndex());
    } else {
        AValue = Null();
    }
}

void TcxCustomGridTableItem::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    if (AName == "AlignmentHorz") {
        const Integer Value = AValue.AsInteger();
        // Stored data can hold a number outside the enumeration, so it is checked before the cast;
        // a bad value leaves the alignment alone.
        if (Value < taLeftJustify || Value > taCenter) return;
        const auto Alignment = static_cast<TAlignment>(Value);
        TcxCustomEditProperties* Active = GetProperties();
        // Returning here when nothing changes also avoids giving the item its own properties
        // object for no reason, so it goes on following the binding's default.
        if (!Active || Active->GetAlignment()->GetHorz() == Alignment) return;
        // Default properties are shared: the item gets its own first.
        if (!FProperties && !FRepositoryItem)
            SetPropertiesClass(static_cast<TcxCustomEditPropertiesClass>(Active->ClassType()));
        // Read again rather than reusing Active: SetPropertiesClass may just have replaced the
        // active properties with the item's own.
        if (TcxCustomEditProperties* Properties = GetProperties()) Properties->GetAlignment()->SetHorz(Alignment);
    } else if (AName == "Index") {
        if (FGridView) FGridView->ChangeItemIndex(this, AValue.AsInteger());
    } else if (AName == "Visible") {
        // Converted by way of text, so a Boolean and its stored text form are both accepted.
        SetVisible(StoredTextToBool(VarToStr(AValue)));
    } else if (AName == "SortOrder") {
        const Integer Value = AValue.AsInteger();
        if (Value >= soNone && Value <= soDescending) SetSortOrder(static_cast<TcxDataSortOrder>(Value));
    } else if (AName == "SortIndex") {
        SetSortIndex(AValue.AsInteger());
    }
}

// --- sub-objects and binding ---------------------------------------------------

void TcxCustomGridTableItem::CreateDataBinding() {
    // The view decides the binding class, so an item without a view has no binding. Callers test
    // FDataBinding before using it.
    TcxGridItemDataBindingClass C = FGridView ? FGridView->GetItemDataBindingClass() : nullptr;
    FDataBinding = C ? C->Create(this) : nullptr;
}

void TcxCustomGridTableItem::DestroyDataBinding() { FreeAndNil(FDataBinding); }

void TcxCustomGridTableItem::CreateSubObjects() {
    FOptions = static_cast<TcxCustomGridTableItemOptions*>(GetOptionsClass()->Create(this));
    FStyles = static_cast<TcxCustomGridTableItemStyles*>(GetStylesClass()->Create(this));
}

// Frees the options and styles and makes new ones through the class getters, losing what was set
// in the old ones. While the base constructor runs, a getter overridden in a descendant is not
// reached yet, so a descendant needs this second round to get its own classes.
void TcxCustomGridTableItem::RecreateSubObjects() {
    FreeAndNil(FStyles);
    FreeAndNil(FOptions);
    CreateSubObjects();
}

void TcxCustomGridTableItem::DestroySubObjects() {
    // Cleared first because it may point at FProperties, which is freed on the next line.
    FActiveProperties = nullptr;
    FreeAndNil(FProperties);
    FreeAndNil(FStyles);
    FreeAndNil(FOptions);
}

TcxCustomGridTableItemOptionsClass TcxCustomGridTableItem::GetOptionsClass() {
    return TcxCustomGridTableItemOptions::ClassRef();
}

TcxInterfacedPersistentClass TcxCustomGridTableItem::GetStylesClass() {
    return TcxCustomGridTableItemStyles::ClassRef();
}

TcxCustomDataController* TcxCustomGridTableItem::GetDataController() const {
    return FGridView ? FGridView->GetDataController() : nullptr;
}

// The binding belongs to one view: the old one is destroyed while the old view is still set, and a
// new one is made once the new view is in place. UpdateActiveProperties comes last because it
// reads both the view and the binding; without a view it leaves no active properties.
void TcxCustomGridTableItem::SetGridView(TcxCustomGridTableView* Value) {
    if (FGridView == Value) return;
    if (FGridView) DestroyDataBinding();
    FGridView = Value;
    if (FGridView) CreateDataBinding();
    UpdateActiveProperties();
}

// --- capabilities ----------------------------------------------------------------

namespace {
// Nil properties have no features, so items without properties cannot auto-size their height,
// filter, group, sort or search incrementally.
bool HasFeature(TcxCustomEditProperties* P, int Bit) { return P && (P->GetSpecialFeatures() & Bit) != 0; }
} // namespace

bool TcxCustomGridTableItem::CanAutoHeight() { return HasFeature(GetProperties(), 2); }

// The answer depends on the focused record as well as on the item: it is false with no focused
// record, or with one that has no cells, even when all the options allow editing.
bool TcxCustomGridTableItem::CanEdit() {
    if (!CanFocus() || !FGridView || !FGridView->GetOptionsData()->GetEditing() || !FOptions->GetEditing())
        return false;
    TcxCustomGridRecord* Record = FGridView->GetController()->GetFocusedRecord();
    return Record && Record->GetHasCells() && (FGridView->GetDataController()->GetEditOperations() & 16) != 0;
}

bool TcxCustomGridTableItem::CanFilter() { return HasFeature(GetProperties(), 4) && FOptions->GetFiltering(); }

bool TcxCustomGridTableItem::CanFocus() {
    return FGridView && IsVisibleForFocus() && FGridView->GetOptionsSelection()->GetCellSelect() &&
           FOptions->GetFocusing();
}

bool TcxCustomGridTableItem::CanGroup() {
    return HasFeature(GetProperties(), 128) && FGridView && FGridView->GetOptionsCustomize()->GetItemGrouping() &&
           FOptions->GetGrouping();
}

bool TcxCustomGridTableItem::CanHide() {
    // The last visible item cannot be hidden, so the view keeps at least one. With one visible
    // item the item at visible index 0 is refused, while with two the answer is that of CanMove.
    return FGridView && !(FGridView->GetVisibleItemCount() == 1 && FVisibleIndex == 0) && CanMove();
}

bool TcxCustomGridTableItem::CanIncSearch() {
    return HasFeature(GetProperties(), 32) && FGridView && FGridView->GetOptionsBehavior()->GetIncSearch() &&
           FOptions->GetIncSearch();
}

bool TcxCustomGridTableItem::CanInitEditing() {
    return GetDataController() && GetDataController()->CanInitEditing(FIndex);
}

bool TcxCustomGridTableItem::CanMove() {
    return FGridView && FGridView->GetOptionsCustomize()->GetItemMoving() && FOptions->GetMoving();
}

bool TcxCustomGridTableItem::CanSort() {
    return HasFeature(GetProperties(), 128) && FGridView && FGridView->GetOptionsCustomize()->GetItemSorting() &&
           FOptions->GetSorting();
}

// The item's own setting wins; isebDefault leaves it to the view. With the view at
// gsebForFocusedRecord, the buttons show when ARecordFocused is true and not otherwise.
bool TcxCustomGridTableItem::ShowEditButtons(bool ARecordFocused) {
    switch (FOptions->GetShowEditButtons()) {
    case isebAlways:
        return true;
    case isebNever:
        return false;
    default:
        if (!FGridView) return false;
        const TcxGridShowEditButtons V = FGridView->GetOptionsView()->GetShowEditButtons();
        return V == gsebAlways || (V == gsebForFocusedRecord && ARecordFocused);
    }
}

bool TcxCustomGridTableItem::GetFocused() {
    return FGridView && FGridView->GetController()->GetFocusedItem() == this;
}

void TcxCustomGridTableItem::SetFocused(bool Value) {
    if (!FGridView) return;
    TcxCustomGridTableController* C = FGridView->GetController();
    if (Value) {
        C->SetFocusedItem(this);
    } else if (GetFocused()) {
        // Giving up the focus hands it to the next item that can take it, searching forward from
        // this item's visible index. The focus is cleared when there is none.
        if (!C->FocusNextItem(FVisibleIndex, true)) C->SetFocusedItem(nullptr);
    }
}

bool TcxCustomGridTableItem::GetEditing() {
    return FGridView && FGridView->GetController()->GetEditingController()->GetEditedItem() == this;
}

// Setting False acts only if this item is the one being edited, so it cannot close another item's
// editor.
void TcxCustomGridTableItem::SetEditing(bool Value) {
    if (!FGridView) return;
    TcxGridEditingController* E = FGridView->GetController()->GetEditingController();
    if (Value)
        E->SetEditedItem(this);
    else if (GetEditing())
        E->SetEditedItem(nullptr);
}

// --- notifications ----------------------------------------------------------------

void TcxCustomGridTableItem::Changed(Integer AChange) {
    if (!FGridView) return;
    if (AChange == 0)
        FGridView->LayoutChanged();
    else
        FGridView->SizeChanged();
}

// A hidden item that is not grouped has nothing on the screen to update, so it causes no relayout.
void TcxCustomGridTableItem::CheckUsageForChange() {
    if (GetVisible() || GetGroupIndex() != -1) Changed(0);
}

void TcxCustomGridTableItem::UpdateDataBinding() {
    if (FDataBinding) FDataBinding->DataChanged();
}

// The common end of a properties change, whichever source it came from. While the item is being
// destroyed it still drops the view data but leaves the view alone.
void TcxCustomGridTableItem::PropertiesValueChanged() {
    if (!FDestroying && FGridView) FGridView->RebuildFilterableItems();
    // What was prepared from the old values is stale.
    FreeEditViewData();
    if (!FDestroying) Changed(1);
}

void TcxCustomGridTableItem::DataChanged(TObject*) { PropertiesValueChanged(); }

void TcxCustomGridTableItem::PropertiesChanged() {
    UpdateActiveProperties();
    if (FProperties) FProperties->Changed();
}

// The stored caption and width stay in their fields, but with the flags off GetCaption and
// GetWidth answer from the data binding again.
void TcxCustomGridTableItem::ResetFlags() {
    FIsCaptionAssigned = false;
    FIsWidthAssigned = false;
    Changed(1);
}

// --- properties ------------------------------------------------------------------------

AnsiString TcxCustomGridTableItem::GetCaption() {
    // The flag decides, not the text, so a caption assigned as empty stays empty.
    if (FIsCaptionAssigned) return FCaption;
    AnsiString Caption;
    DataBindingQuery(Caption);
    return Caption;
}

// Compared with the caption now shown, not with FCaption. If the binding's default is "Name",
// setting "Name" leaves the caption unassigned, and it keeps following the default when that
// changes.
void TcxCustomGridTableItem::SetCaption(const AnsiString& Value) {
    if (Value == GetCaption()) return;
    FCaption = Value;
    FIsCaptionAssigned = true;
    CheckUsageForChange();
}

// An assigned caption equal to the binding's current default needs no storing, since the default
// supplies the same text after loading.
bool TcxCustomGridTableItem::IsCaptionStored() {
    if (!FIsCaptionAssigned) return false;
    AnsiString Default;
    DataBindingQuery(Default);
    return FCaption != Default;
}

void TcxCustomGridTableItem::DataBindingQuery(AnsiString& ACaption) {
    ACaption.clear();
    if (FDataBinding) FDataBinding->GetDefaultCaption(ACaption);
}

// Without a data binding there is nobody to ask, and the width is 64.
Integer TcxCustomGridTableItem::DataBindingDefaultQuery() { return FDataBinding ? FDataBinding->GetDefaultWidth() : 64; }

AnsiString TcxCustomGridTableItem::GetPropertiesClassName() const {
    return FProperties ? FProperties->ClassName() : AnsiString();
}

void TcxCustomGridTableItem::SetPropertiesClassName(const AnsiString& Value) {
    SetPropertiesClass(static_cast<TcxCustomEditPropertiesClass>(GetRegisteredEditProperties()->FindByClassName(Value)));
}

// Setting nil drops the item's own properties and falls back to the repository item or the
// binding's default. Setting the current class again does nothing, so the existing object and its
// settings are kept.
void TcxCustomGridTableItem::SetPropertiesClass(TcxCustomEditPropertiesClass Value) {
    if (FPropertiesClass == Value) return;
    FPropertiesClass = Value;
    RecreateProperties();
    UpdateActiveProperties();
    PropertiesValueChanged();
}

void TcxCustomGridTableItem::PropertiesRemoved(TcxCustomEditProperties* AProperties) {
    // The cached editor of freed properties must not outlive them.
    if (AProperties && FGridView && !FGridView->GetIsDestroying() && FGridView->GetController())
        FGridView->GetController()->GetEditingController()->PropertiesRemoved(AProperties);
}

// Everything that may hold the old object lets go of it before it is freed: the cached editor, the
// view data and the cells. FActiveProperties may be left nil here, so the caller has to run
// UpdateActiveProperties next.
void TcxCustomGridTableItem::RecreateProperties() {
    PropertiesRemoved(FProperties);
    if (FActiveProperties == FProperties) {
        FreeEditViewData();
        FActiveProperties = nullptr;
    }
    CellsForgetProperties(FProperties);
    FreeAndNil(FProperties);
    if (!FPropertiesClass) return;
    FProperties = FPropertiesClass->Create(this);
    // Hooked to DataChanged so that later edits to this object rebuild the filter list, drop the
    // prepared view data and resize the layout.
    FProperties->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomGridTableItem::DataChanged);
}

// Copies the settings and does not take the object over. It does nothing when the item has no
// properties of its own, so the class has to be set first; nil is ignored too.
void TcxCustomGridTableItem::SetProperties(TcxCustomEditProperties* Value) {
    if (FProperties && Value && Value != FProperties) FProperties->Assign(Value);
}

void TcxCustomGridTableItem::SetRepositoryItem(TcxEditRepositoryItem* Value) {
    if (FRepositoryItem == Value) return;
    if (FRepositoryItem) {
        // The old repository item's properties leave the editing controller while FRepositoryItem
        // can still be asked for them.
        PropertiesRemoved(FRepositoryItem->GetProperties());
        FRepositoryItem->RemoveListener(this);
    }
    FRepositoryItem = Value;
    if (FRepositoryItem) FRepositoryItem->AddListener(this);
    // During destruction the item just needs to be unhooked from the repository; working out new
    // properties or a relayout would be wasted on it.
    if (FDestroying) return;
    UpdateActiveProperties();
    PropertiesValueChanged();
}

void TcxCustomGridTableItem::ReleaseDefaultRepositoryItem() {
    if (FDefaultRepositoryItem) FDefaultRepositoryItem->RemoveListener(this);
    FDefaultRepositoryItem = nullptr;
}

// Picks the properties in force: the repository item's first, then the item's own, then those of
// the binding's default repository item. An item without a view gets none. It can be called
// repeatedly, since nothing is freed or hooked again when the outcome is the same.
void TcxCustomGridTableItem::UpdateActiveProperties() {
    TcxCustomEditProperties* Result = nullptr;
    if (FGridView) {
        if (FProperties && !FRepositoryItem) {
            Result = FProperties;
        } else if (FRepositoryItem) {
            Result = FRepositoryItem->GetProperties();
        } else if (!FDestroying && FDataBinding) {
            TcxEditRepositoryItem* Default = FDataBinding->GetDefaultRepositoryItem();
            // The listener moves only when the default really changed, so repeated calls do not
            // register the item a second time.
            if (Default != FDefaultRepositoryItem) {
                ReleaseDefaultRepositoryItem();
                FDefaultRepositoryItem = Default;
                if (Default) Default->AddListener(this);
            }
            Result = Default ? Default->GetProperties() : nullptr;
        }
    }
    // Once the item has properties from its own source, changes in the default no longer concern
    // it, so it stops listening there.
    if (Result != nullptr && (FProperties || FRepositoryItem)) ReleaseDefaultRepositoryItem();
    if (Result != FActiveProperties) {
        // The prepared view data was made from the old properties. If a cell has it on loan it is
        // marked stale instead, and goes when it is returned.
        FreeEditViewData();
        // The old properties may go before the queued relayout.
        CellsForgetProperties(FActiveProperties);
    }
    FActiveProperties = Result;
}

// Must be called while AProperties is still alive, as the cells compare or release their own
// pointer to it; nil means there is nothing to forget.
void TcxCustomGridTableItem::CellsForgetProperties(TcxCustomEditProperties* AProperties) {
    if (!AProperties) return;
    for (TcxGridTableDataCellViewInfo* Cell : FCells) Cell->PropertiesFreed(AProperties);
}

// Sets the values provider on every call, since properties shared through a repository item may
// have been given another item's provider in between.
TcxCustomEditProperties* TcxCustomGridTableItem::GetProperties() {
    if (FActiveProperties) InitProperties(FActiveProperties);
    return FActiveProperties;
}

void TcxCustomGridTableItem::InitProperties(TcxCustomEditProperties* AProperties) {
    // The change lock covers just the provider assignment, and the guard lifts it again even if
    // the assignment throws.
    AProperties->SetChangeLock(true);
    ScopeGuard Reset([&] { AProperties->SetChangeLock(false); });
    AProperties->SetDefaultValuesProvider(FDataBinding ? FDataBinding->GetDefaultValuesProvider() : nullptr);
}

// The handler gets the active properties by reference and may replace them for this record, even
// with nil, so callers have to check the result. The item does not own what the handler returns.
TcxCustomEditProperties* TcxCustomGridTableItem::GetPropertiesForRecord(TcxCustomGridRecord* ARecord) {
    TcxCustomEditProperties* Result = GetProperties();
    if (FOnGetProperties) FOnGetProperties(this, ARecord, Result);
    return Result;
}

void TcxCustomGridTableItem::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    if (FGridView) FGridView->ItemVisibilityChanged(this, Value);
}

bool TcxCustomGridTableItem::IsLoadingInChain() { return IsLoading() || (FGridView && FGridView->IsLoading()); }

Integer TcxCustomGridTableItem::GetWidth() { return FIsWidthAssigned ? FWidth : DataBindingDefaultQuery(); }

void TcxCustomGridTableItem::SetWidth(Integer Value) {
    // An item that can be sized is kept at its minimum: with FMinWidth 20, asking for 5 stores 20.
    // One that cannot be sized is only kept from going below 0.
    Value = std::max(Value, CanHorzSize() ? FMinWidth : 0);
    // The current width, assigned or the binding's default, is no change.
    if (!IsLoadingInChain() && Value == GetWidth()) return;
    FWidth = Value;
    FIsWidthAssigned = true;
    Changed(1);
}

// An item that cannot be sized reports its current width as its minimum, so a layout cannot shrink
// it below that.
Integer TcxCustomGridTableItem::GetMinWidth() { return CanHorzSize() ? FMinWidth : GetWidth(); }

void TcxCustomGridTableItem::SetMinWidth(Integer Value) {
    Value = std::max(Value, 0);
    if (FMinWidth == Value) return;
    // The width before the change is what the new minimum is compared with. A width of 64 becomes
    // 80 when the minimum is set to 80, and stays 64 when it is set to 50.
    const Integer OldWidth = GetWidth();
    FMinWidth = Value;
    // While loading, the minimum is just stored: calling SetWidth here would mark the width as
    // assigned although the item may hold none.
    if (IsLoadingInChain()) return;
    if (OldWidth < Value) SetWidth(Value);
}

void TcxCustomGridTableItem::SetHeaderAlignmentHorz(TAlignment Value) {
    if (FHeaderAlignmentHorz == Value) return;
    FHeaderAlignmentHorz = Value;
    FIsHeaderAlignmentHorzAssigned = true;
    Changed(0);
}

void TcxCustomGridTableItem::SetHeaderAlignmentVert(TcxAlignmentVert Value) {
    if (FHeaderAlignmentVert == Value) return;
    FHeaderAlignmentVert = Value;
    FIsHeaderAlignmentVertAssigned = true;
    Changed(0);
}

// Returns -1 for an item that is not grouped, and also for one without a view or index, which the
// data controller cannot be asked about.
Integer TcxCustomGridTableItem::GetGroupIndex() const {
    TcxCustomDataController* C = GetDataController();
    return C && FIndex >= 0 ? C->GetItemGroupIndex(FIndex) : -1;
}

void TcxCustomGridTableItem::SetGroupIndex(Integer Value) {
    TcxCustomDataController* C = GetDataController();
    if (!C || FIndex < 0 || GetGroupIndex() == Value) return;
    // Visibility is remembered on entering the grouping, not on moves within it: going from -1 to
    // 0 records it, going from 0 to 1 keeps the value recorded first.
    if (GetGroupIndex() == -1) FWasVisibleBeforeGrouping = FVisible;
    C->ChangeGroupIndex(FIndex, Value);
}

TcxDataSortOrder TcxCustomGridTableItem::GetSortOrder() const {
    TcxCustomDataController* C = GetDataController();
    return C && FIndex >= 0 ? C->GetItemSortOrder(FIndex) : soNone;
}

void TcxCustomGridTableItem::SetSortOrder(TcxDataSortOrder Value) {
    TcxCustomDataController* C = GetDataController();
    if (C && FIndex >= 0 && GetSortOrder() != Value) C->ChangeSorting(FIndex, Value);
}

Integer TcxCustomGridTableItem::GetSortIndex() const {
    TcxCustomDataController* C = GetDataController();
    return C && FIndex >= 0 ? C->GetItemSortIndex(FIndex) : -1;
}

// The data controller holds the sort state and the item keeps no copy, so an item without a view
// or index ignores the call.
void TcxCustomGridTableItem::SetSortIndex(Integer Value) {
    TcxCustomDataController* C = GetDataController();
    if (C && FIndex >= 0 && GetSortIndex() != Value) C->ChangeSortIndex(FIndex, Value);
}

void TcxCustomGridTableItem::SetOnGetProperties(const TcxGridGetPropertiesEvent& Value) {
    if (FOnGetProperties == Value) return;
    FOnGetProperties = Value;
    Changed(0);
}

// Removing a cell that is not in the list has no effect.
void TcxCustomGridTableItem::RemoveCell(TcxGridTableDataCellViewInfo* ACell) {
    FCells.erase(std::remove(FCells.begin(), FCells.end(), ACell), FCells.end());
}

// --- values and events ------------------------------------------------------------

void TcxCustomGridTableItem::GetEditValue(Variant& AValue) {
    TcxCustomDataController* C = GetDataController();
    TcxCustomGridRecord* Record = FGridView ? FGridView->GetController()->GetFocusedRecord() : nullptr;
    if (!C || !Record) {
        AValue = Variant();
        return;
    }
    TcxCustomEditProperties* P = GetPropertiesForRecord(Record);
    // The record's properties decide which form of the value is read. SetEditValue makes the same
    // choice, so a value read here goes back in the same form.
    AValue = C->GetEditValue(FIndex, P ? P->GetEditValueSource(true) : 1);
}

void TcxCustomGridTableItem::SetEditValue(const Variant& AValue) {
    TcxCustomDataController* C = GetDataController();
    if (!C) return;
    // The view needs no check: the data controller is reached through it, so finding one means the
    // view is set.
    TcxCustomGridRecord* Record = FGridView->GetController()->GetFocusedRecord();
    TcxCustomEditProperties* P = GetPropertiesForRecord(Record);
    C->SetEditValue(FIndex, AValue, P ? P->GetEditValueSource(true) : 1);
}

void TcxCustomGridTableItem::DoGetFilterDisplayText(const Variant& AValue, AnsiString& AText) {
    if (OnGetFilterDisplayText) OnGetFilterDisplayText(this, AValue, AText);
}

// AText comes in already filled, and stays as it is when there is no handler.
void TcxCustomGridTableItem::DoGetDisplayText(TcxCustomGridRecord* ARecord, AnsiString& AText) {
    if (OnGetDisplayText) OnGetDisplayText(this, ARecord, AText);
}

void TcxCustomGridTableItem::DoGetFilterValues(TcxDataFilterValueList* AValueList) {
    if (OnGetFilterValues) OnGetFilterValues(this, AValueList);
}

// Returns True when the handler says it has drawn the cell itself; without a handler the answer is
// False.
bool TcxCustomGridTableItem::DoCustomDrawCell(TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo) {
    bool Done = false;
    if (OnCustomDrawCell) OnCustomDrawCell(FGridView, ACanvas, AViewInfo, Done);
    return Done;
}

// --- edit style and view data of the cells ---------------------------------------------

TcxCustomEditStyle* TcxCustomGridTableItem::CreateEditStyle() {
    // The active properties choose the style class to match their editor; an item without any gets
    // the plain style. The caller owns the new object.
    TcxCustomEditStyle* Style =
        FActiveProperties ? FActiveProperties->CreateStyle(nullptr, false) : new TcxEditStyle(nullptr, false);
    // Tied to the control's look and feel as its master, so the cells follow the control.
    if (FGridView && FGridView->GetControl())
        Style->GetLookAndFeel()->SetMasterLookAndFeel(FGridView->GetControl()->GetLookAndFeel());
    return Style;
}

// The style is made for the first user and shared by the later ones. Each call has to be matched
// by one ReleaseEditStyleUser.
TcxCustomEditStyle* TcxCustomGridTableItem::AddEditStyleUser() {
    if (!FEditStyle) FEditStyle = CreateEditStyle();
    ++FEditStyleUserCount;
    return FEditStyle;
}

void TcxCustomGridTableItem::ReleaseEditStyleUser() {
    // The first test keeps a surplus release from taking the count below zero, which matters
    // because the destructor resets the count while cells may have been using the style.
    if (FEditStyleUserCount == 0 || --FEditStyleUserCount > 0) return;
    // The kept view data reads the style: it goes first.
    FreeEditViewData();
    FreeAndNil(FEditStyle);
}

void TcxCustomGridTableItem::FreeEditViewData() {
    // A lent view data goes when it comes back; until then nobody gets it.
    if (FEditViewDataLent > 0) {
        FEditViewDataStale = true;
        return;
    }
    delete FEditViewData;
    FEditViewData = nullptr;
    FEditViewDataStale = false;
}

// Takes a style user and, for the shared object, a loan; both end in ReleaseEditViewData, which
// needs the same AIsLocalCopy. The shared object is lent only when no handler can swap properties,
// AProperties are the active ones and the kept data is not stale; otherwise the caller gets a copy
// of its own.
TcxCustomEditViewData* TcxCustomGridTableItem::GetEditViewData(TcxCustomEditProperties* AProperties,
                                                               bool& AIsLocalCopy) {
    TcxCustomEditStyle* Style = AddEditStyleUser();
    if (!FOnGetProperties && AProperties == FActiveProperties && !FEditViewDataStale) {
        if (!FEditViewData) FEditViewData = AProperties->CreateEditViewData(Style, true);
        AIsLocalCopy = false;
        // The count is what makes FreeEditViewData wait. If the properties change while one cell
        // holds the object, it turns stale, a second cell gets a local copy, and the first cell's
        // return brings the count to 0 and frees it.
        ++FEditViewDataLent;
        return FEditViewData;
    }
    AIsLocalCopy = true;
    return AProperties->CreateEditViewData(Style, true);
}

void TcxCustomGridTableItem::ReleaseEditViewData(TcxCustomEditViewData* AViewData, bool AIsLocalCopy) {
    if (AIsLocalCopy)
        delete AViewData;
    else if (--FEditViewDataLent == 0 && FEditViewDataStale)
        FreeEditViewData();
    // Comes last because the view data reads the style, and this call may free it. The loan has
    // been counted back by then, so freeing the last style can also delete the kept view data
    // instead of marking it stale.
    ReleaseEditStyleUser();
}

// Sets up the shared style for one cell just before use. What it sets stays until the next call,
// so code must not count on finding its own values there after another cell has used the style.
void TcxCustomGridTableItem::InitStyle(TcxCustomEditStyle* AStyle, const TcxStyleViewParams& AParams, bool AFocused) {
    AStyle->BeginUpdate();
    AStyle->SetColor(AParams.Color);
    if (AParams.Font) AStyle->SetFont(AParams.Font);
    // The text color lives in the style's font, so it is set after SetFont, on the font the cell
    // will use.
    AStyle->GetFont()->SetColor(AParams.TextColor);
    AStyle->SetButtonTransparency(ShowEditButtons(AFocused) ? ebtNone : ebtHideInactive);
    AStyle->SetHotTrack(true);
    AStyle->EndUpdate();
}

// Measures the editor with an empty value, so the height depends on the font and style and not on
// a record. Two pixels are added for the cell: a size of 17 gives 19, while 0 stays 0.
Integer TcxCustomGridTableItem::GetCellHeight(TcxCanvas* ACanvas, TFont* AFont) {
    TcxCustomEditProperties* P = GetProperties();
    if (!P || !ACanvas) return 0;
    TcxCustomEditStyle* Style = AddEditStyleUser();
    // Returns the style even if the measuring throws; if this was the sole user, the style is
    // freed at that point.
    ScopeGuard Release([this] { ReleaseEditStyleUser(); });
    if (AFont) Style->SetFont(AFont);
    TSize Size{0, 0};
    P->GetEditSize(ACanvas, Style, true, Variant(), Size, TcxEditSizeProperties{});
    return Size.cy == 0 ? 0 : Size.cy + 2;
}

// Finds the widest content among the records, then adds what the editor puts around it. Returns 0
// when there is nothing to measure with, such as no properties, canvas or index. It measures but
// does not set the width, which is left to ApplyBestFit.
Integer TcxCustomGridTableItem::CalculateBestFitWidth() {
    TcxCustomEditProperties* P = GetProperties();
    TcxCustomGridTableViewInfo* VI = FGridView ? FGridView->GetViewInfo() : nullptr;
    TcxCanvas* Canvas = VI ? VI->GetCanvas() : nullptr;
    if (!P || !Canvas || FIndex < 0) return 0;
    TcxCustomGridTableViewData* Data = FGridView->GetViewData();
    Integer First = 0, Last = Data->GetRecordCount() - 1;
    // A limit of N measures N records from the top one; 0 measures them all. With the top record
    // at 10, N at 5 and 12 records, First is 10 and Last is min(11, 14) = 11. The top index can be
    // -1, so it is raised to 0.
    if (const Integer N = FGridView->GetOptionsBehavior()->GetBestFitMaxRecordCount(); N != 0) {
        First = std::max(FGridView->GetController()->GetTopRecordIndex(), 0);
        Last = std::min(Last, First + N - 1);
    }
    bool IsLocal = false;
    TcxCustomEditViewData* D = GetEditViewData(P, IsLocal);
    // Covers the early return in the loop as well as an exception, so the loan and the style user
    // are given back on each way out.
    ScopeGuard Release([&] { ReleaseEditViewData(D, IsLocal); });
    // The kept view data and style hold what the last cell set: measure as
    // an unselected one-line cell of each record lays out.
    TcxCustomEditStyle* Style = D->Style;
    auto InitFor = [&](TcxCustomGridRecord* ARecord) {
        TcxStyleViewParams Params;
        // The style event is asked about records only.
        if (ARecord)
            GetStyles()->GetContentParams(ARecord, Params);
        else
            GetStyles()->GetViewParams(TcxCustomGridTableItemStyles::isContent, nullptr, nullptr, Params);
        InitStyle(Style, Params, false);
    };
    TcxGridTableDataCellViewInfo::SetDefaultContentOffsets(D->ContentOffsets);
    D->PaintOptions = 0;
    if (auto* T = dynamic_cast<TcxCustomTextEditViewData*>(D)) T->MaxLineCount = 0;
    // Editors whose value source is 0 are measured by the raw value, the others by the record's
    // display text.
    const bool ByValue = P->GetEditValueSource(false) == 0;
    const TcxEditSizeProperties Limits{};
    Integer Widest = 0;
    bool Measured = false;
    for (Integer I = First; I <= Last; ++I) {
        TcxCustomGridRecord* Record = Data->GetRecord(I);
        // Records without cells show nothing in this item and must not widen it.
        if (!Record->GetHasCells()) continue;
        const Variant Value = ByValue ? Record->GetValue(FIndex) : Variant(Record->GetDisplayText(FIndex));
        InitFor(Record);
        // A handler replaced the properties the view data was made of.
        if (FActiveProperties != P) return 0;
        Measured = true;
        TSize Size{0, 0};
        D->GetEditContentSize(Canvas, Value, Size, Limits);
        Widest = std::max<Integer>(Widest, Size.cx);
    }
    // What the editor adds around its content, and the content an empty
    // cell still needs (in the last record's look).
    if (!Measured) InitFor(nullptr);
    TSize Empty{0, 0}, Whole{0, 0};
    D->GetEditContentSize(Canvas, Variant(), Empty, Limits);
    D->GetEditSize(Canvas, Variant(), Whole, Limits);
    // The frame is the whole editor less its empty content. With the widest text at 70, empty
    // content at 4 and the whole at 10, this gives 70 + 6 = 76, and 78 is returned with the two
    // extra pixels. Taking the larger of Widest and Empty keeps room for an empty cell.
    const Integer Result = std::max<Integer>(Widest, Empty.cx) + (Whole.cx - Empty.cx);
    return Result == 0 ? 0 : Result + 2;
}

// While the width is being set, the controller names this item as the one being sized, which is
// what IsBeingSized reports. The previous item is put back afterwards, so a call made in the
// middle of another sizing does not end it.
void TcxCustomGridTableItem::ApplyBestFit(Integer AWidth) {
    TcxCustomGridTableController* C = FGridView ? FGridView->GetController() : nullptr;
    if (!C) return SetWidth(AWidth);
    TcxCustomGridTableItem* Saved = C->GetItemBeingSized();
    C->SetItemBeingSized(this);
    ScopeGuard Restore([&] { C->SetItemBeingSized(Saved); });
    SetWidth(AWidth);
}

void TcxCustomGridTableItem::BestFit() {
    if (!FGridView || FGridView->IsPattern()) return;
    // Measuring can run over all the records, hence the wait cursor; the guard takes it away on an
    // exception too.
    ShowHourglassCursor();
    ScopeGuard Restore([] { HideHourglassCursor(); });
    ApplyBestFit(CalculateBestFitWidth());
    Changed(1);
}

bool TcxCustomGridTableItem::IsBeingSized() {
    return FGridView && FGridView->GetController()->GetItemBeingSized() == this;
}

// Nil when there is no focused record, when that record has no view info, or when its cell for
// this item is not a data cell.
TcxGridTableDataCellViewInfo* TcxCustomGridTableItem::GetFocusedCellViewInfo() {
    TcxCustomGridRecord* Record = FGridView ? FGridView->GetController()->GetFocusedRecord() : nullptr;
    TcxCustomGridRecordViewInfo* RecordViewInfo = Record ? Record->GetViewInfo() : nullptr;
    return RecordViewInfo ? dynamic_cast<TcxGridTableDataCellViewInfo*>(RecordViewInfo->GetCellViewInfoByItem(this))
                          : nullptr;
}

// Tells whether the focused cell sticks out of the visible area on at least one side. Without
// scrolling or without such a cell the answer is False.
bool TcxCustomGridTableItem::IsFocusedCellPartlyHidden() {
    if (!CanScroll()) return false;
    TcxGridTableDataCellViewInfo* Cell = GetFocusedCellViewInfo();
    if (!Cell) return false;
    // Against the client area: scrolling moves the records' own bounds with
    // the cells.
    TRect A{};
    FGridView->GetViewInfo()->GetCellClipBounds(A);
    const TRect& C = Cell->Bounds();
    // Touching an edge is not hidden: with the area ending at 300, a cell whose right side is 300
    // is whole and one at 320 is cut.
    return C.Left < A.Left || C.Top < A.Top || C.Right > A.Right || C.Bottom > A.Bottom;
}
