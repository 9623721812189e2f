/*
 * Implements the common table view of the grid: a list of items (the cells of a record), the
 * option, filtering and style objects that steer them, and the link between the data controller
 * and what is drawn. Data changes arrive in DataControllerNotify, which turns them into refreshed
 * view data, new layout or repainting, brings an open editor up to date and then refreshes the
 * navigators. Option setters ignore an unchanged value and then announce a change or a new size.
 * FItems is the master list; the visible and filterable lists are rebuilt from it. The rest
 * answers the navigator, the filter control and the layout storage, which address items by
 * position, ID or generated name.
 */
#include "ui/grid/cxCustomGridTableView.h"

#include "platform/rtl/ScopeGuard.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StrUtils.h"

#include "ui/data/cxDataFilter.h"
#include "ui/data/cxDataSummary.h"
#include "ui/data/cxDataUpdateInfo.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editors/cxFilterControlDialog.h"
#include "ui/editors/cxFilterDialog.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxCustomGridChange.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxNavigatorControlButtons.h"
#include "ui/grid/cxNavigatorControlNotifier.h"
#include <cstring>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// The same list serves both directions: GetStoredPropertyValue turns the option set into text with
// it and SetStoredPropertyValue reads the text back. Renaming or reordering the entries therefore
// changes how layouts saved earlier are read.
const std::vector<AnsiString>& FilterOptionNames() {
    static const std::vector<AnsiString> Names = {"fcoCaseInsensitive", "fcoShowOperatorDescription", "fcoSoftNull",
                                                  "fcoSoftCompare"};
    return Names;
}

const std::vector<AnsiString>& SummaryOptionNames() {
    static const std::vector<AnsiString> Names = {"soNullIgnore", "soSelectedRecords"};
    return Names;
}

// The counterpart of StoredWildcard: a NUL character becomes an empty text instead of a
// one-character text holding NUL. So '%' is stored as "%" and read back as '%', while NUL is
// stored as "" and read back as NUL.
AnsiString CharText(char C) { return C ? AnsiString(1, C) : AnsiString(); }

// A stored wildcard: its first character, NUL for an empty text.
char StoredWildcard(const AnsiString& AText) { return AText.empty() ? '\0' : AText[0]; }

// The cell whose Selection or Inactive parameters are asked: their defaults
// start from its own content parameters.
struct TDataCellParamsData : TObject {
    // GetDataCellParams builds this on its stack and passes it as the data argument of
    // GetViewParams; GetSelectedCellDefaults recognises it by dynamic_cast. It owns neither
    // pointer, and AItem may be null, in which case the view's own content parameters are the
    // starting point.
    TDataCellParamsData(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem)
        : Record(ARecord), Item(AItem) {}
    TcxCustomGridRecord* Record;
    TcxCustomGridTableItem* Item;
};

} // namespace

// --- filtering ---------------------------------------------------------------

void TcxCustomGridTableFiltering::Assign(TPersistent* Source) {
    // The values go through the setters, so a value that differs is announced just as if it had
    // been set by hand, and an equal one causes no change. A source of another class skips this
    // block and is left to the base.
    if (auto* S = dynamic_cast<TcxCustomGridTableFiltering*>(Source)) {
        SetCustomizeDialog(S->FCustomizeDialog);
        SetDropDownWidth(S->FDropDownWidth);
        SetMaxDropDownCount(S->FMaxDropDownCount);
        SetVisible(S->FVisible);
    }
    TcxCustomGridOptions::Assign(Source);
}

void TcxCustomGridTableFiltering::SetCustomizeDialog(bool Value) {
    if (FCustomizeDialog == Value) return;
    FCustomizeDialog = Value;
    Changed();
}

void TcxCustomGridTableFiltering::SetDropDownWidth(Integer Value) {
    // Clamping comes before the comparison, so a negative value counts as 0: setting -5 when the
    // width is already 0 announces nothing.
    Value = std::max(Value, 0);
    if (FDropDownWidth == Value) return;
    FDropDownWidth = Value;
    Changed();
}

void TcxCustomGridTableFiltering::SetMaxDropDownCount(Integer Value) {
    Value = std::max(Value, 0);
    if (FMaxDropDownCount == Value) return;
    FMaxDropDownCount = Value;
    Changed();
}

void TcxCustomGridTableFiltering::SetVisible(TcxGridTableFilterVisible Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    Changed();
}

// A limit of 0 means no limit. With a limit of 15, 30 entries give 15 and 8 entries give 8; with a
// limit of 0, 30 entries stay 30.
Integer TcxCustomGridTableFiltering::GetDropDownCount(Integer ACount) const {
    return FMaxDropDownCount == 0 ? ACount : std::min(ACount, FMaxDropDownCount);
}

// Chooses between two dialogs. The column dialog edits the condition of one item, so it needs an
// item and a filter simple enough for it; otherwise the full filter control dialog opens. Both
// paths end by activating the filter: the full dialog through a callback, the column dialog
// through its true result. A view without a control passes no look and feel.
void TcxCustomGridTableFiltering::RunCustomizeDialog(TcxCustomGridTableItem* AItem) {
    auto* View = static_cast<TcxCustomGridTableView*>(GetGridView());
    TcxDataFilterCriteria* Filter = View->GetDataController()->GetFilter();
    TcxLookAndFeel* LookAndFeel = View->GetControl() ? View->GetControl()->GetLookAndFeel() : nullptr;
    if (!AItem || IsFilterTooComplexForColumnDialog(Filter)) {
        // The callback captures the view by plain pointer and asks it for the filter again when it
        // runs, so the view must still exist whenever the dialog calls back.
        ShowFilterControlDialog(View, LookAndFeel, clDefault, "", View->OnFilterControlDialogShow,
                                TNotifyEvent([View](TObject*) {
                                    View->GetDataController()->GetFilter()->SetActive(true);
                                }));
        return;
    }
    if (ShowFilterDialog(Filter, AItem, AItem->GetProperties(), LookAndFeel,
                         AItem->GetDataBinding()->GetValueTypeClass(), AItem->GetCaption()))
        Filter->SetActive(true);
}

// --- behaviour options -------------------------------------------------------

void TcxCustomGridTableOptionsBehavior::Published(TPublisher& P) {
    using C = TcxCustomGridTableOptionsBehavior;
    P.Prop("AlwaysShowEditor", &C::GetAlwaysShowEditor, &C::SetAlwaysShowEditor).Default(false);
    P.Prop("CellHints", &C::GetCellHints, &C::SetCellHints).Default(false);
    P.Prop("DragFocusing", &C::GetDragFocusing, &C::SetDragFocusing).Default(dfNone);
    P.Prop("DragHighlighting", &C::GetDragHighlighting, &C::SetDragHighlighting).Default(true);
    P.Prop("DragOpening", &C::GetDragOpening, &C::SetDragOpening).Default(true);
    P.Prop("DragScrolling", &C::GetDragScrolling, &C::SetDragScrolling).Default(true);
    P.Prop("FocusCellOnTab", &C::GetFocusCellOnTab, &C::SetFocusCellOnTab).Default(false);
    P.Prop("FocusFirstCellOnNewRecord", &C::GetFocusFirstCellOnNewRecord, &C::SetFocusFirstCellOnNewRecord)
        .Default(false);
    P.Prop("GoToNextCellOnEnter", &C::GetGoToNextCellOnEnter, &C::SetGoToNextCellOnEnter).Default(false);
    P.Prop("ImmediateEditor", &C::GetImmediateEditor, &C::SetImmediateEditor).Default(true);
    P.Prop("IncSearch", &C::GetIncSearch, &C::SetIncSearch).Default(false);
    P.Prop("IncSearchItem", &C::GetIncSearchItem, &C::SetIncSearchItem);
    P.Prop("NavigatorHints", &C::GetNavigatorHints, &C::SetNavigatorHints).Default(false);
}

void TcxCustomGridTableOptionsBehavior::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridTableOptionsBehavior*>(Source)) {
#define K_ASSIGN(Name, Default) Set##Name(S->F##Name);
        // K_TABLE_BEHAVIOR_BOOLS lists the plain boolean options and is expanded twice: here into
        // one setter call per option, and below into the setter definitions. An option added to
        // that list is thus copied and gets its setter without further code. The options written
        // out by hand after it are either not boolean or have setters that do more than store the
        // value.
        K_TABLE_BEHAVIOR_BOOLS(K_ASSIGN)
#undef K_ASSIGN
        SetDragFocusing(S->FDragFocusing);
        SetFocusCellOnTab(S->FFocusCellOnTab);
        SetIncSearch(S->FIncSearch);
        SetIncSearchItem(S->FIncSearchItem);
        SetBestFitMaxRecordCount(S->FBestFitMaxRecordCount);
    }
    TcxCustomGridOptions::Assign(Source);
}

// The setter stamped out for each plain boolean option: ignore an equal value, store, announce. An
// option whose change needs another step, such as FocusCellOnTab or IncSearch, has to stay out of
// the list and get its own setter.
#define K_DEFINE(Name, Default)                                                                                \
    void TcxCustomGridTableOptionsBehavior::Set##Name(bool Value) {                                            \
        if (F##Name == Value) return;                                                                          \
        F##Name = Value;                                                                                       \
        Changed();                                                                                             \
    }
K_TABLE_BEHAVIOR_BOOLS(K_DEFINE)
#undef K_DEFINE

void TcxCustomGridTableOptionsBehavior::SetDragFocusing(TcxGridDragFocusing Value) {
    if (FDragFocusing == Value) return;
    FDragFocusing = Value;
    Changed();
}

// Tab normally moves the focus between controls, so the site has to list it among its wanted keys
// before the grid can use it to move between cells. Without a site the option is merely stored and
// announced.
void TcxCustomGridTableOptionsBehavior::SetFocusCellOnTab(bool Value) {
    if (FFocusCellOnTab == Value) return;
    FFocusCellOnTab = Value;
    if (TcxGridSite* Site = GetGridView()->GetSite()) {
        // The current key set is read, changed by one key and written back, so that the other keys
        // the site asks for are kept.
        TcxWantedKeys Keys = Site->GetKeys();
        if (Value)
            Keys.Include(ckTab);
        else
            Keys.Exclude(ckTab);
        Site->SetKeys(Keys);
    }
    Changed();
}

void TcxCustomGridTableOptionsBehavior::SetIncSearch(bool Value) {
    if (FIncSearch == Value) return;
    FIncSearch = Value;
    // A search that is under way ends with the option; otherwise the controller would go on with a
    // search the view no longer offers.
    if (!Value) static_cast<TcxCustomGridTableView*>(GetGridView())->GetController()->CancelIncSearching();
    Changed();
}

// The item is held as a plain pointer and not owned. RemoveItem clears it when the item leaves the
// view, so that the option does not keep a pointer to a freed item.
void TcxCustomGridTableOptionsBehavior::SetIncSearchItem(TcxCustomGridTableItem* Value) {
    if (FIncSearchItem == Value) return;
    FIncSearchItem = Value;
    Changed();
}

// Negative values become 0. Unlike the other setters of this class it stores the number without
// calling Changed, so a new limit causes no redraw by itself.
void TcxCustomGridTableOptionsBehavior::SetBestFitMaxRecordCount(Integer Value) {
    FBestFitMaxRecordCount = std::max(Value, 0);
}

// --- customize options -----------------------------------------------------

void TcxCustomGridTableOptionsCustomize::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridTableOptionsCustomize*>(Source)) {
        SetItemGrouping(S->FItemGrouping);
        SetItemMoving(S->FItemMoving);
        SetItemSorting(S->FItemSorting);
    }
    TcxCustomGridOptions::Assign(Source);
}

void TcxCustomGridTableOptionsCustomize::SetItemGrouping(bool Value) {
    if (FItemGrouping == Value) return;
    FItemGrouping = Value;
    Changed();
}

void TcxCustomGridTableOptionsCustomize::SetItemMoving(bool Value) {
    if (FItemMoving == Value) return;
    FItemMoving = Value;
    Changed();
}

void TcxCustomGridTableOptionsCustomize::SetItemSorting(bool Value) {
    if (FItemSorting == Value) return;
    FItemSorting = Value;
    Changed();
}

// --- data options -------------------------------------------------------------

void TcxCustomGridTableOptionsData::Published(TPublisher& P) {
    using C = TcxCustomGridTableOptionsData;
    P.Prop("Appending", &C::GetAppending, &C::SetAppending).Default(false);
    P.Prop("CancelOnExit", &C::GetCancelOnExit, &C::SetCancelOnExit).Default(true);
    P.Prop("Deleting", &C::GetDeleting, &C::SetDeleting).Default(true);
    P.Prop("DeletingConfirmation", &C::GetDeletingConfirmation, &C::SetDeletingConfirmation).Default(true);
    P.Prop("Editing", &C::GetEditing, &C::SetEditing).Default(true);
    P.Prop("Inserting", &C::GetInserting, &C::SetInserting).Default(true);
}

void TcxCustomGridTableOptionsData::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridTableOptionsData*>(Source)) {
        SetAppending(S->FAppending);
        SetCancelOnExit(S->FCancelOnExit);
        SetDeleting(S->FDeleting);
        SetDeletingConfirmation(S->FDeletingConfirmation);
        SetEditing(S->FEditing);
        SetInserting(S->FInserting);
    }
    TcxCustomGridOptions::Assign(Source);
}

void TcxCustomGridTableOptionsData::SetAppending(bool Value) {
    if (FAppending == Value) return;
    FAppending = Value;
    Changed();
}

void TcxCustomGridTableOptionsData::SetCancelOnExit(bool Value) {
    if (FCancelOnExit == Value) return;
    FCancelOnExit = Value;
    Changed();
}

void TcxCustomGridTableOptionsData::SetDeleting(bool Value) {
    if (FDeleting == Value) return;
    FDeleting = Value;
    // The navigator buttons ask the view through CanDelete what is possible, so their states are
    // brought up to date as soon as the option changes.
    static_cast<TcxCustomGridTableView*>(GetGridView())->RefreshNavigators();
    Changed();
}

void TcxCustomGridTableOptionsData::SetDeletingConfirmation(bool Value) {
    if (FDeletingConfirmation == Value) return;
    FDeletingConfirmation = Value;
    Changed();
}

// Switching editing off also takes the edited item away, so no editor stays open in a view that no
// longer permits editing. The new value is stored first, so code that runs while the editor goes
// already sees editing as off. The controller is tested because options can be set while the view
// has no handlers.
void TcxCustomGridTableOptionsData::SetEditing(bool Value) {
    if (FEditing == Value) return;
    FEditing = Value;
    auto* View = static_cast<TcxCustomGridTableView*>(GetGridView());
    if (!Value && View->GetController()) View->GetController()->GetEditingController()->SetEditedItem(nullptr);
    View->RefreshNavigators();
    Changed();
}

void TcxCustomGridTableOptionsData::SetInserting(bool Value) {
    if (FInserting == Value) return;
    FInserting = Value;
    static_cast<TcxCustomGridTableView*>(GetGridView())->RefreshNavigators();
    Changed();
}

// --- selection options --------------------------------------------------------

void TcxCustomGridTableOptionsSelection::Published(TPublisher& P) {
    using C = TcxCustomGridTableOptionsSelection;
    P.Prop("CellSelect", &C::GetCellSelect, &C::SetCellSelect).Default(true);
    P.Prop("HideFocusRect", &C::GetHideFocusRect, &C::SetHideFocusRect).Default(true);
    P.Prop("HideSelection", &C::GetHideSelection, &C::SetHideSelection).Default(false);
    P.Prop("InvertSelect", &C::GetInvertSelect, &C::SetInvertSelect).Default(true);
    P.Prop("MultiSelect", &C::GetMultiSelect, &C::SetMultiSelect).Default(false);
    P.Prop("UnselectFocusedRecordOnExit", &C::GetUnselectFocusedRecordOnExit, &C::SetUnselectFocusedRecordOnExit)
        .Default(true);
}

void TcxCustomGridTableOptionsSelection::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridTableOptionsSelection*>(Source)) {
        SetCellSelect(S->FCellSelect);
        SetHideFocusRect(S->FHideFocusRect);
        SetHideSelection(S->FHideSelection);
        SetInvertSelect(S->FInvertSelect);
        // Asks the source's getter and not a field: multiple selection is kept in the data
        // controller, so this line copies from one data controller to the other.
        SetMultiSelect(S->GetMultiSelect());
        SetUnselectFocusedRecordOnExit(S->FUnselectFocusedRecordOnExit);
    }
    TcxCustomGridOptionsSelection::Assign(Source);
}

// With cell selection on there has to be a focused item, so the first one is focused; with it off
// the focus belongs to the record as a whole and the focused item is cleared. Without a controller
// just the option changes.
void TcxCustomGridTableOptionsSelection::SetCellSelect(bool Value) {
    if (FCellSelect == Value) return;
    FCellSelect = Value;
    auto* C = static_cast<TcxCustomGridTableView*>(GetGridView())->GetController();
    if (C) {
        if (Value)
            C->FocusFirstItem();
        else
            C->SetFocusedItem(nullptr);
    }
    Changed();
}

void TcxCustomGridTableOptionsSelection::SetHideFocusRect(bool Value) {
    if (FHideFocusRect == Value) return;
    FHideFocusRect = Value;
    Changed();
}

void TcxCustomGridTableOptionsSelection::SetHideSelection(bool Value) {
    if (FHideSelection == Value) return;
    FHideSelection = Value;
    Changed();
}

void TcxCustomGridTableOptionsSelection::SetInvertSelect(bool Value) {
    if (FInvertSelect == Value) return;
    FInvertSelect = Value;
    Changed();
}

// This option has no field of its own: the data controller holds the value. Without a data
// controller it reads as false.
bool TcxCustomGridTableOptionsSelection::GetMultiSelect() const {
    TcxCustomDataController* C = GetGridView()->GetDataController();
    return C && C->GetMultiSelect();
}

// Passes the value straight to the data controller and calls no Changed here. Without a data
// controller the value is dropped, which matches the getter answering false.
void TcxCustomGridTableOptionsSelection::SetMultiSelect(bool Value) {
    if (TcxCustomDataController* C = GetGridView()->GetDataController()) C->SetMultiSelect(Value);
}

void TcxCustomGridTableOptionsSelection::SetUnselectFocusedRecordOnExit(bool Value) {
    if (FUnselectFocusedRecordOnExit == Value) return;
    FUnselectFocusedRecordOnExit = Value;
    Changed();
}

// --- view options -----------------------------------------------------------------

void TcxCustomGridTableOptionsView::Published(TPublisher& P) {
    using C = TcxCustomGridTableOptionsView;
    P.Prop("CellEndEllipsis", &C::GetCellEndEllipsis, &C::SetCellEndEllipsis).Default(false);
    P.Prop("Navigator", &C::GetNavigator, &C::SetNavigator).Default(false);
    P.Prop("NavigatorOffset", &C::GetNavigatorOffset, &C::SetNavigatorOffset).Default(50);
    P.Prop("ShowEditButtons", &C::GetShowEditButtons, &C::SetShowEditButtons).Default(gsebNever);
}

void TcxCustomGridTableOptionsView::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridTableOptionsView*>(Source)) {
        SetCellEndEllipsis(S->FCellEndEllipsis);
        SetNavigator(S->FNavigator);
        SetNavigatorOffset(S->FNavigatorOffset);
        SetShowEditButtons(S->FShowEditButtons);
        SetCellAutoHeight(S->FCellAutoHeight);
        SetCellTextMaxLineCount(S->FCellTextMaxLineCount);
        SetItemCaptionAutoHeight(S->FItemCaptionAutoHeight);
        SetItemCaptionEndEllipsis(S->FItemCaptionEndEllipsis);
    }
    TcxCustomGridOptionsView::Assign(Source);
}

void TcxCustomGridTableOptionsView::SetCellEndEllipsis(bool Value) {
    if (FCellEndEllipsis == Value) return;
    FCellEndEllipsis = Value;
    Changed();
}

// Uses SizeChanged where most display options use Changed, because showing the navigator alters
// how the room in the view is divided and not just how it is painted. The same holds for the
// offset, the automatic heights and the line limit below.
void TcxCustomGridTableOptionsView::SetNavigator(bool Value) {
    if (FNavigator == Value) return;
    FNavigator = Value;
    GetGridView()->SizeChanged();
}

void TcxCustomGridTableOptionsView::SetNavigatorOffset(Integer Value) {
    Value = std::max(Value, 0);
    if (FNavigatorOffset == Value) return;
    FNavigatorOffset = Value;
    GetGridView()->SizeChanged();
}

void TcxCustomGridTableOptionsView::SetShowEditButtons(TcxGridShowEditButtons Value) {
    if (FShowEditButtons == Value) return;
    FShowEditButtons = Value;
    Changed();
}

void TcxCustomGridTableOptionsView::SetCellAutoHeight(bool Value) {
    if (FCellAutoHeight == Value) return;
    FCellAutoHeight = Value;
    GetGridView()->SizeChanged();
}

void TcxCustomGridTableOptionsView::SetCellTextMaxLineCount(Integer Value) {
    Value = std::max(Value, 0);
    if (FCellTextMaxLineCount == Value) return;
    FCellTextMaxLineCount = Value;
    GetGridView()->SizeChanged();
}

void TcxCustomGridTableOptionsView::SetItemCaptionAutoHeight(bool Value) {
    if (FItemCaptionAutoHeight == Value) return;
    FItemCaptionAutoHeight = Value;
    ItemCaptionAutoHeightChanged();
}

void TcxCustomGridTableOptionsView::ItemCaptionAutoHeightChanged() { GetGridView()->SizeChanged(); }

void TcxCustomGridTableOptionsView::SetItemCaptionEndEllipsis(bool Value) {
    if (FItemCaptionEndEllipsis == Value) return;
    FItemCaptionEndEllipsis = Value;
    Changed();
}

// --- styles -----------------------------------------------------------------------

void TcxCustomGridTableViewStyles::Published(TPublisher& P) {
    using C = TcxCustomGridTableViewStyles;
    // The six styles share one getter and setter pair and are told apart by the index given here.
    // The event is published by its member address, given twice, once for reading and once for
    // writing.
    P.Prop("Content", vsContent, &TcxCustomStyles::GetValue, &TcxCustomStyles::SetValue);
    P.Prop("ContentEven", vsContentEven, &TcxCustomStyles::GetValue, &TcxCustomStyles::SetValue);
    P.Prop("ContentOdd", vsContentOdd, &TcxCustomStyles::GetValue, &TcxCustomStyles::SetValue);
    P.Prop("Inactive", vsInactive, &TcxCustomStyles::GetValue, &TcxCustomStyles::SetValue);
    P.Prop("IncSearch", vsIncSearch, &TcxCustomStyles::GetValue, &TcxCustomStyles::SetValue);
    P.Prop("Selection", vsSelection, &TcxCustomStyles::GetValue, &TcxCustomStyles::SetValue);
    P.Prop("OnGetContentStyle", &C::OnGetContentStyle, &C::OnGetContentStyle);
}

void TcxCustomGridTableViewStyles::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxCustomGridTableViewStyles*>(Source)) {
        // Relies on the style indexes running without a gap from vsContent to vsSelection. A style
        // added to this class is copied only if its index lies in that range.
        for (Integer I = vsContent; I <= vsSelection; ++I) SetValue(I, S->GetValue(I));
        OnGetContentStyle = S->OnGetContentStyle;
    }
    TcxCustomGridViewStyles::Assign(Source);
}

// Supplies what applies where no style is set. The base or the cell's own content fills the whole
// record first, then the two colours are replaced by the painter's, so that settings other than
// colours survive. The order matters: filling after the colours would overwrite them.
void TcxCustomGridTableViewStyles::GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) {
    TcxLookAndFeelPainterClass Painter = GetGridView()->LookAndFeelPainter();
    switch (Index) {
    case vsContent:
    case vsContentEven:
    case vsContentOdd:
        TcxCustomGridViewStyles::GetDefaultViewParams(Index, AData, AParams);
        AParams.Color = Painter->GetDefaultContentColor();
        AParams.TextColor = Painter->GetDefaultContentTextColor();
        break;
    case vsInactive:
        // Starts from the cell's content and not from general defaults, so a cell with its own
        // content style keeps its other settings, such as the font, when it is drawn as selected
        // or inactive.
        GetSelectedCellDefaults(AData, AParams);
        AParams.Color = Painter->GetDefaultInactiveColor();
        AParams.TextColor = Painter->GetDefaultInactiveTextColor();
        break;
    case vsIncSearch:
        TcxCustomGridViewStyles::GetDefaultViewParams(Index, AData, AParams);
        // clDefault leaves both colours open here, so no painter colour is forced on the
        // incremental search text.
        AParams.Color = clDefault;
        AParams.TextColor = clDefault;
        break;
    case vsSelection:
        GetSelectedCellDefaults(AData, AParams);
        AParams.Color = Painter->GetDefaultSelectionColor();
        AParams.TextColor = Painter->GetDefaultSelectionTextColor();
        break;
    default:
        TcxCustomGridViewStyles::GetDefaultViewParams(Index, AData, AParams);
    }
}

// Fills AParams with the parameters the cell would have if it were not selected. That needs the
// record and item, which arrive only when GetDataCellParams asked; for other callers AData is
// something else or null, and the base's content defaults are used. Both callers then replace the
// two colours.
void TcxCustomGridTableViewStyles::GetSelectedCellDefaults(TObject* AData, TcxStyleViewParams& AParams) {
    if (auto* D = dynamic_cast<TDataCellParamsData*>(AData)) {
        if (D->Item)
            D->Item->GetStyles()->GetContentParams(D->Record, AParams);
        else
            GetContentParams(D->Record, nullptr, AParams);
        return;
    }
    TcxCustomGridViewStyles::GetDefaultViewParams(vsContent, AData, AParams);
}

// The event is asked first and may hand back a style, which goes to GetViewParams together with
// the index chosen here. The item matters just to the event; the rest depends on the record.
void TcxCustomGridTableViewStyles::GetContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                    TcxStyleViewParams& AParams) {
    TcxStyle* Style = nullptr;
    if (OnGetContentStyle)
        OnGetContentStyle(static_cast<TcxCustomGridTableView*>(GetGridView()), ARecord, AItem, Style);
    Integer Index = vsContent;
    // Even or odd is used only when a style is assigned for that parity, otherwise the plain
    // content index stays. Record 3 gives vsContentOdd if that style is set and vsContent if not;
    // record 0 counts as even. Without a record there is no parity to ask for.
    if (ARecord) {
        const Integer Parity = ARecord->GetIndex() % 2 == 0 ? vsContentEven : vsContentOdd;
        if (GetValue(Parity)) Index = Parity;
    }
    GetViewParams(Index, ARecord, Style, AParams);
}

// Finds the final parameters of one cell. The selected state comes from the cell's view info when
// the caller asks for that and there is a cell, otherwise from DrawSelected. A selected cell gets
// the selection or the inactive style, depending on DrawFocused; an unselected one gets its item's
// content parameters, or the view's if there is no item.
void TcxCustomGridTableViewStyles::GetDataCellParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                     TcxGridTableCellViewInfo* ACell, bool AUseViewInfoSelected,
                                                     TcxStyleViewParams& AParams) {
    auto* View = static_cast<TcxCustomGridTableView*>(GetGridView());
    const bool Selected = ACell && AUseViewInfoSelected ? ACell->GetSelected()
                                                        : View->DrawSelected(ARecord, AItem, ACell, false);
    if (Selected) {
        // Lives on the stack, so it is valid just for the GetViewParams call below; nothing called
        // from there may keep its address.
        TDataCellParamsData Data(ARecord, AItem);
        GetViewParams(View->DrawFocused(ARecord) ? vsSelection : vsInactive, &Data, nullptr, AParams);
    } else if (AItem)
        AItem->GetStyles()->GetContentParams(ARecord, AParams);
    else
        GetContentParams(ARecord, nullptr, AParams);
}

// Ties the content bitmap to the content style; other indexes are the base's business.
Integer TcxCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(Integer AIndex) {
    return AIndex == bbContent ? TcxCustomGridTableViewStyles::vsContent
                               : TcxCustomGridBackgroundBitmaps::GetBitmapStyleIndex(AIndex);
}

// --- the view -----------------------------------------------------------------------

TcxCustomGridTableView::TcxCustomGridTableView(TComponent* AOwner) : TcxCustomGridView(AOwner) {}

// The base's destructor reaches only its own handlers and options: what
// this class adds goes here.
TcxCustomGridTableView::~TcxCustomGridTableView() {
    // Tells RemoveItem not to hide the items one by one, which would move the focus and lay out a
    // view that is going away. The loop after it ends only because freeing an item takes it out of
    // FItems. FreeAndNil leaves null behind, so whatever DestroyHandlers or DestroyOptions has
    // already freed is not freed again here.
    FItemsDestroying = true;
    while (!FItems.empty()) FItems.back()->Free();
    FVisibleItems.clear();
    FFilterableItems.clear();
    FreeAndNil(FOptionsData);
    FreeAndNil(FOptionsCustomize);
    FreeAndNil(FOptionsBehavior);
    FreeAndNil(FFiltering);
    FreeAndNil(FNavigatorButtons);
    FreeAndNil(FNavigatorNotifier);
}

void TcxCustomGridTableView::BeforeDestruction() {
    // An open editor goes before the items it edits.
    if (GetController()) GetController()->GetEditingController()->SetEditedItem(nullptr);
    TcxCustomGridView::BeforeDestruction();
}

// The base knows nothing of the items, so the links held by their style objects are added here.
void TcxCustomGridTableView::GetFakeComponentLinks(TList* AList) {
    TcxCustomGridView::GetFakeComponentLinks(AList);
    for (TcxCustomGridTableItem* Item : FItems)
        if (Item->GetStyles()) Item->GetStyles()->GetFakeComponentLinks(AList);
}

void TcxCustomGridTableView::Published(TPublisher& P) {
    using C = TcxCustomGridTableView;
    P.Prop("DataController", &C::GetDataController, &C::SetDataController);
    P.Prop("NavigatorButtons", &C::GetNavigatorButtons, &C::SetNavigatorButtons);
    P.Prop("OnCanSelectRecord", &C::OnCanSelectRecord, &C::OnCanSelectRecord);
    P.Prop("OnCellClick", &C::OnCellClick, &C::OnCellClick);
    P.Prop("OnCustomDrawCell", &C::OnCustomDrawCell, &C::OnCustomDrawCell);
    P.Prop("OnEditing", &C::OnEditing, &C::OnEditing);
    P.Prop("OnEditChanged", &C::OnEditChanged, &C::OnEditChanged);
    P.Prop("OnEditValueChanged", &C::OnEditValueChanged, &C::OnEditValueChanged);
    P.Prop("OnFocusedItemChanged", &C::OnFocusedItemChanged, &C::OnFocusedItemChanged);
    P.Prop("OnFocusedRecordChanged", &C::OnFocusedRecordChanged, &C::OnFocusedRecordChanged);
    P.Prop("OnInitEdit", &C::OnInitEdit, &C::OnInitEdit);
    P.Prop("OnSelectionChanged", &C::OnSelectionChanged, &C::OnSelectionChanged);
    P.Prop("OnTopRecordIndexChanged", &C::OnTopRecordIndexChanged, &C::OnTopRecordIndexChanged);
}

// --- handlers and options ---------------------------------------------------

void TcxCustomGridTableView::CreateHandlers() {
    // The notifier is created before the base's handlers and freed after them in DestroyHandlers,
    // so it exists for as long as they do. RefreshNavigators can run in between and uses it when
    // it is there.
    FNavigatorNotifier = new TcxNavigatorControlNotifier();
    TcxCustomGridView::CreateHandlers();
    // The view info comes from the base call above, so the buttons cannot be created earlier. The
    // cast may fail for a view whose view info is of another kind; the buttons then have no owner.
    auto* VI = dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo());
    FNavigatorButtons = new TcxNavigatorControlButtons(VI ? VI->GetNavigatorOwner() : nullptr);
    // The buttons reach the data through this view's IcxNavigator methods, so a press ends up in
    // DoAction.
    FNavigatorButtons->OnGetNavigator = [this]() -> IcxNavigator* { return this; };
    // The view has a DeletingConfirmation option of its own, and deleting runs through the
    // controller, so the buttons do not ask as well.
    FNavigatorButtons->SetConfirmDelete(false);
}

// The items go first, while the controller and the data controller still exist, because RemoveItem
// talks to both. The buttons follow before the base frees the view info that gave them their
// owner. The destroying flag is taken back after the loop, so that items removed later are hidden
// in the normal way.
void TcxCustomGridTableView::DestroyHandlers() {
    FItemsDestroying = true;
    while (!FItems.empty()) FItems.back()->Free();
    FItemsDestroying = false;
    FreeAndNil(FNavigatorButtons);
    TcxCustomGridView::DestroyHandlers();
    FreeAndNil(FNavigatorNotifier);
    FVisibleItems.clear();
    FFilterableItems.clear();
}

// The classes come from the Get...Class methods below, so a derived view can supply its own option
// objects. The casts are unchecked: each such method must return a class derived from the type it
// is cast to here.
void TcxCustomGridTableView::CreateOptions() {
    TcxCustomGridView::CreateOptions();
    FFiltering = static_cast<TcxCustomGridTableFiltering*>(GetFilteringClass()->Create(this));
    FOptionsBehavior = static_cast<TcxCustomGridTableOptionsBehavior*>(GetOptionsBehaviorClass()->Create(this));
    FOptionsCustomize = static_cast<TcxCustomGridTableOptionsCustomize*>(GetOptionsCustomizeClass()->Create(this));
    FOptionsData = static_cast<TcxCustomGridTableOptionsData*>(GetOptionsDataClass()->Create(this));
}

// Frees in the reverse order of CreateOptions. FOptionsBehavior is null from here on, which is why
// RemoveItem tests it before use.
void TcxCustomGridTableView::DestroyOptions() {
    FreeAndNil(FOptionsData);
    FreeAndNil(FOptionsCustomize);
    FreeAndNil(FOptionsBehavior);
    FreeAndNil(FFiltering);
    TcxCustomGridView::DestroyOptions();
}

// This and the following class methods decide which objects the view is built from. The typed
// getters further down cast without a check, so an override has to return a descendant of the type
// its getter promises.
TcxCustomDataControllerClass TcxCustomGridTableView::GetDataControllerClass() {
    return cxDataControllerClass<TcxGridDataController>();
}
TcxGridViewHandlerClass TcxCustomGridTableView::GetControllerClass() {
    return TcxCustomGridTableController::ClassRef();
}
TcxGridViewHandlerClass TcxCustomGridTableView::GetPainterClass() { return TcxCustomGridTablePainter::ClassRef(); }
TcxGridViewHandlerClass TcxCustomGridTableView::GetViewDataClass() { return TcxGridViewData::ClassRef(); }
TcxGridViewHandlerClass TcxCustomGridTableView::GetViewInfoCacheClass() {
    return TcxCustomGridTableViewInfoCache::ClassRef();
}
TcxGridViewHandlerClass TcxCustomGridTableView::GetViewInfoClass() { return TcxCustomGridTableViewInfo::ClassRef(); }
TcxCustomGridOptionsClass TcxCustomGridTableView::GetBackgroundBitmapsClass() {
    return TcxCustomGridTableBackgroundBitmaps::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridTableView::GetOptionsSelectionClass() {
    return TcxCustomGridTableOptionsSelection::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridTableView::GetOptionsViewClass() {
    return TcxCustomGridTableOptionsView::ClassRef();
}
TcxInterfacedPersistentClass TcxCustomGridTableView::GetStylesClass() {
    return TcxCustomGridTableViewStyles::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridTableView::GetFilteringClass() {
    return TcxCustomGridTableFiltering::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridTableView::GetOptionsBehaviorClass() {
    return TcxCustomGridTableOptionsBehavior::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridTableView::GetOptionsCustomizeClass() {
    return TcxCustomGridTableOptionsCustomize::ClassRef();
}
TcxCustomGridOptionsClass TcxCustomGridTableView::GetOptionsDataClass() {
    return TcxCustomGridTableOptionsData::ClassRef();
}
// The data controller chooses the binding, since it knows how an item is tied to its data. One
// that does not offer the services interface gets the plain binding class.
TcxGridItemDataBindingClass TcxCustomGridTableView::GetItemDataBindingClass() {
    IcxGridDataControllerServices* S = GetDataControllerServices();
    return S ? S->GetItemDataBindingClass() : TcxGridItemDataBinding::ClassRef();
}

TcxCustomDataController* TcxCustomGridTableView::GetDataController() const {
    return TcxCustomGridView::GetDataController();
}
// The services are a separate interface that a data controller may or may not implement, hence the
// checked cast; the result is null for one that does not.
IcxGridDataControllerServices* TcxCustomGridTableView::GetDataControllerServices() const {
    return dynamic_cast<IcxGridDataControllerServices*>(GetDataController());
}
// This and the getters after it narrow the base's result to the table type. They do not check, and
// rest on the class methods above; the result is null while the object does not exist.
TcxCustomGridTableController* TcxCustomGridTableView::GetController() const {
    return static_cast<TcxCustomGridTableController*>(TcxCustomGridView::GetController());
}
TcxCustomGridTableViewData* TcxCustomGridTableView::GetViewData() const {
    return static_cast<TcxCustomGridTableViewData*>(TcxCustomGridView::GetViewData());
}
TcxCustomGridTableViewInfo* TcxCustomGridTableView::GetViewInfo() const {
    return static_cast<TcxCustomGridTableViewInfo*>(TcxCustomGridView::GetViewInfo());
}
TcxCustomGridTableViewInfoCache* TcxCustomGridTableView::GetViewInfoCache() const {
    return static_cast<TcxCustomGridTableViewInfoCache*>(TcxCustomGridView::GetViewInfoCache());
}
TcxCustomGridTableOptionsSelection* TcxCustomGridTableView::GetOptionsSelection() const {
    return static_cast<TcxCustomGridTableOptionsSelection*>(TcxCustomGridView::GetOptionsSelection());
}
TcxCustomGridTableOptionsView* TcxCustomGridTableView::GetOptionsView() const {
    return static_cast<TcxCustomGridTableOptionsView*>(TcxCustomGridView::GetOptionsView());
}
TcxCustomGridTableViewStyles* TcxCustomGridTableView::GetStyles() const {
    return static_cast<TcxCustomGridTableViewStyles*>(TcxCustomGridView::GetStyles());
}
TcxCustomGridTableBackgroundBitmaps* TcxCustomGridTableView::GetBackgroundBitmaps() const {
    return static_cast<TcxCustomGridTableBackgroundBitmaps*>(TcxCustomGridView::GetBackgroundBitmaps());
}

// The view keeps its own data controller for life: assigning another one copies its contents and
// does not swap the pointer. Null and the view's own controller are ignored.
void TcxCustomGridTableView::SetDataController(TcxCustomDataController* Value) {
    if (Value && Value != GetDataController()) GetDataController()->Assign(Value);
}

void TcxCustomGridTableView::SetNavigatorButtons(TcxNavigatorControlButtons* Value) {
    if (FNavigatorButtons && Value) FNavigatorButtons->Assign(Value);
}

// Items named after the view follow its new name. When View1 becomes Orders, an item View1Price
// becomes OrdersPrice, while one called Total keeps its name. The old name is read before the base
// replaces it; if it was empty there is no prefix to look for.
void TcxCustomGridTableView::SetName(const TComponentName& NewName) {
    const AnsiString Old = GetName();
    TcxCustomGridView::SetName(NewName);
    if (Old.empty() || Old == NewName) return;
    for (TcxCustomGridTableItem* Item : FItems) {
        const AnsiString Name = Item->GetName();
        // Skips items with another owner, and a name no longer than the prefix, which would leave
        // nothing after it. The prefix is compared without regard to case, and the rest of the
        // name is kept as written.
        if (Item->Owner() != Owner() || Name.size() <= Old.size() || !SameText(Name.substr(0, Old.size()), Old))
            continue;
        // SetName raises EComponentError for a name that is invalid or already taken. That item
        // then keeps its old name, and the loop goes on with the others.
        try {
            Item->SetName(NewName + Name.substr(Old.size()));
        } catch (const EComponentError&) {
        }
    }
}

// Reports just the items owned by Root, so that an item belonging to another owner is not written
// out along with this one.
void TcxCustomGridTableView::GetChildren(TGetChildProc Proc, TComponent* Root) {
    TcxCustomGridView::GetChildren(Proc, Root);
    for (TcxCustomGridTableItem* Item : FItems)
        if (Item->Owner() == Root) Proc(Item);
}

void TcxCustomGridTableView::SetChildOrder(TComponent* Child, Integer Order) {
    if (auto* Item = dynamic_cast<TcxCustomGridTableItem*>(Child); Item && Item->GetGridView() == this)
        ChangeItemIndex(Item, Order);
}

bool TcxCustomGridTableView::GetSiteTabStop() {
    // While an editor is open, the editor is the tab stop, not the site.
    return TcxCustomGridView::GetSiteTabStop() && !GetController()->GetEditingController()->IsEditorOpen();
}

// A pattern view has clones that show the same levels, so it passes the message on to them inside
// one update. Other views reload only when the number of levels starts or ends at zero: going from
// 0 to 1 or from 1 to 0 decides whether records have details at all, while going from 1 to 2 does
// not.
void TcxCustomGridTableView::NotifyChange(TcxGridLevel* AChildLevel, Integer AOldCount, Integer ANewCount) {
    TcxCustomGridView::NotifyChange(AChildLevel, AOldCount, ANewCount);
    if (IsPattern()) {
        BeginUpdate();
        ScopeGuard EndUpdateOnExit([&] { EndUpdate(); });
        for (Integer I = 0; I < GetCloneCount(); ++I)
            GetClone(I)->NotifyChange(AChildLevel, AOldCount, ANewCount);
    } else if (AOldCount == 0 || ANewCount == 0) {
        DataChanged();
    }
}

// DrawSelected and DrawFocused rest on this answer, so the selection keeps its focused colours
// while the user types in a cell.
bool TcxCustomGridTableView::IsFocused() {
    if (TcxCustomGridView::IsFocused()) return true;
    // The view's own in-place editor holding the focus counts as the view.
    TcxGridEditingController* E = GetController() ? GetController()->GetEditingController() : nullptr;
    return E && E->IsEditorOpen() && E->GetEdit() && E->GetEdit()->IsEditFocused();
}

void TcxCustomGridTableView::CheckFocus() { GetController()->FocusFirstItem(); }

// The detail view knows the row of its master record, so the record is looked up by that row and
// its view info asked. A record without a view info is not laid out at the moment, so its detail
// is not shown either.
bool TcxCustomGridTableView::IsDetailShown(TcxCustomGridView* ADetailView) {
    if (!ADetailView || ADetailView->GetMasterGridView() != this) return false;
    TcxCustomGridRecord* Master =
        GetViewData()->GetRecordByIndex(static_cast<TcxCustomGridTableView*>(ADetailView)->GetMasterRowIndex());
    return Master && Master->GetViewInfo() && Master->GetViewInfo()->IsDetailVisible(ADetailView);
}

void TcxCustomGridTableView::RequestSizeChange() {
    // The update lock joins the base's request and the reload into one refresh, and the guard
    // releases it even if one of them throws.
    BeginUpdate();
    ScopeGuard EndUpdateOnExit([&] { EndUpdate(); });
    TcxCustomGridView::RequestSizeChange();
    DataChanged();
}

void TcxCustomGridTableView::ItemsNotify() {
    BeginUpdate();
    for (TcxCustomGridTableItem* Item : FItems) Item->ResetFlags();
    EndUpdate();
}

// --- items -----------------------------------------------------------------------

TcxCustomGridTableItem* TcxCustomGridTableView::GetItem(Integer AIndex) const {
    // An index outside the list gives null instead of an error, so callers may pass -1 or a stale
    // index and test the result. The visible and filterable variants below keep the same rule.
    return AIndex >= 0 && AIndex < GetItemCount() ? FItems[static_cast<std::size_t>(AIndex)] : nullptr;
}

TcxCustomGridTableItem* TcxCustomGridTableView::GetVisibleItem(Integer AIndex) const {
    return AIndex >= 0 && AIndex < GetVisibleItemCount() ? FVisibleItems[static_cast<std::size_t>(AIndex)] : nullptr;
}

TcxCustomGridTableItem* TcxCustomGridTableView::GetFilterableItem(Integer AIndex) const {
    return AIndex >= 0 && AIndex < GetFilterableItemCount() ? FFilterableItems[static_cast<std::size_t>(AIndex)]
                                                            : nullptr;
}

// An item stores its own position. This has to run after each change to FItems, or GetIndex would
// disagree with the list.
void TcxCustomGridTableView::RenumberItems() {
    for (std::size_t I = 0; I < FItems.size(); ++I) FItems[I]->SetIndex(static_cast<Integer>(I));
}

// An item already in this view is ignored, so adding twice does no harm to the list. The item gets
// its index and ID before the data controller hears of it, and its view before it is made visible.
// The caller must have taken it out of another view first, as that is not done here.
void TcxCustomGridTableView::AddItem(TcxCustomGridTableItem* AItem) {
    if (!AItem || AItem->GetGridView() == this) return;
    FItems.push_back(AItem);
    RenumberItems();
    // The ID comes from a running counter and stays with the item when it is moved, whereas the
    // index changes. FindItemByID and ItemLink rely on that.
    AItem->SetID(FNextID++);
    GetDataController()->AddItem(AItem);
    AItem->SetGridView(this);
    AItem->SetVisible(true);
    RebuildFilterableItems();
}

// Takes the item out of all that refers to it here: the search option, the three lists, the focus
// and the data controller. It does not free the item. An item not in this view is ignored.
void TcxCustomGridTableView::RemoveItem(TcxCustomGridTableItem* AItem) {
    auto It = std::find(FItems.begin(), FItems.end(), AItem);
    if (It == FItems.end()) return;
    if (FOptionsBehavior && FOptionsBehavior->GetIncSearchItem() == AItem) FOptionsBehavior->SetIncSearchItem(nullptr);
    // Hiding comes while the item still has its place in the lists, because ItemVisibilityChanged
    // needs its visible index to move the focus to a neighbour. While the whole view is emptied by
    // its destructor or DestroyHandlers this step is left out.
    if (!FItemsDestroying) AItem->SetVisible(false);
    // The position is looked up again, because hiding the item can run code that changes FItems
    // and makes the iterator found above invalid.
    FItems.erase(std::find(FItems.begin(), FItems.end(), AItem));
    FVisibleItems.erase(std::remove(FVisibleItems.begin(), FVisibleItems.end(), AItem), FVisibleItems.end());
    // Covers the cases in which hiding did not move the focus, such as when it was skipped; the
    // controller must not be left with a pointer to an item that may be freed next.
    if (GetController() && GetController()->GetFocusedItem() == AItem) GetController()->SetFocusedItem(nullptr);
    AItem->SetIndex(-1);
    AItem->SetVisibleIndex(-1);
    RenumberItems();
    AItem->SetGridView(nullptr);
    if (GetDataController()) GetDataController()->RemoveItem(AItem);
    // The newest identifier is free again.
    if (AItem->GetID() == FNextID - 1) --FNextID;
    RebuildFilterableItems();
}

// AIndex is the position the item has afterwards. Moving A to 2 in A B C D first leaves B C D and
// then gives B C A D. Too large or negative values are clamped to the ends; the upper bound cannot
// be negative, since the item was found in the list. The data controller is told last, when the
// new indexes are in place.
void TcxCustomGridTableView::ChangeItemIndex(TcxCustomGridTableItem* AItem, Integer AIndex) {
    auto It = std::find(FItems.begin(), FItems.end(), AItem);
    if (It == FItems.end()) return;
    AIndex = std::clamp(AIndex, 0, GetItemCount() - 1);
    if (AItem->GetIndex() == AIndex) return;
    FItems.erase(It);
    FItems.insert(FItems.begin() + AIndex, AItem);
    RenumberItems();
    if (AItem->GetVisible()) RebuildVisibleItems();
    GetDataController()->UpdateItemIndexes();
}

// The two directions need different orders. A shown item must be in the visible list before it can
// take the focus. A hidden one must still have its old visible index while the focus looks for the
// next item, so the list is rebuilt afterwards.
void TcxCustomGridTableView::ItemVisibilityChanged(TcxCustomGridTableItem* AItem, bool AVisible) {
    TcxCustomGridTableController* C = GetController();
    if (AVisible) {
        RebuildVisibleItems();
        SizeChanged();
        // A view with nothing focused, such as one getting its first visible item, offers the
        // focus to the item that has just appeared.
        if (C && !C->GetFocusedItem()) C->SetFocusedItem(AItem);
    } else {
        if (C && C->GetIncSearchingItem() == AItem) C->CancelIncSearching();
        // If no other item can take the focus, it is cleared, so that it does not stay on a hidden
        // item.
        if (C && C->GetFocusedItem() == AItem && !C->FocusNextItem(AItem->GetVisibleIndex(), true))
            C->SetFocusedItem(nullptr);
        RebuildVisibleItems();
        SizeChanged();
    }
}

// Visible items are numbered without gaps in the order of FItems, and the others get -1. With A
// and C visible and B hidden, A gets 0, B gets -1 and C gets 1.
void TcxCustomGridTableView::RebuildVisibleItems() {
    FVisibleItems.clear();
    for (TcxCustomGridTableItem* Item : FItems) {
        if (Item->IsVisibleForFocus()) {
            Item->SetVisibleIndex(static_cast<Integer>(FVisibleItems.size()));
            FVisibleItems.push_back(Item);
        } else {
            Item->SetVisibleIndex(-1);
        }
    }
}

// The filter control addresses items by their position in this list, not by their index in FItems,
// so the methods that serve it go through GetFilterableItem.
void TcxCustomGridTableView::RebuildFilterableItems() {
    FFilterableItems.clear();
    for (TcxCustomGridTableItem* Item : FItems)
        if (Item->GetFilterPopupAllowed()) FFilterableItems.push_back(Item);
}

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByID(Integer AID) const {
    for (TcxCustomGridTableItem* Item : FItems)
        if (Item->GetID() == AID) return Item;
    return nullptr;
}

// Compares names exactly, including case, and returns the first match or null. SetName, in
// contrast, ignores case when it looks for the view's name as a prefix.
TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByName(const AnsiString& AName) const {
    for (TcxCustomGridTableItem* Item : FItems)
        if (Item->GetName() == AName) return Item;
    return nullptr;
}

// The new item belongs to the view's owner and not to the view, so it stands beside the view as a
// component of the same form. A view without an item class gives null, which callers have to test.
TcxCustomGridTableItem* TcxCustomGridTableView::CreateItem() {
    const TComponentMeta* C = GetItemClass();
    if (!C) return nullptr;
    auto* Item = static_cast<TcxCustomGridTableItem*>(C->Create(Owner()));
    AddItem(Item);
    return Item;
}

// Hides and removes the items one by one under a single update lock. The loop depends on an item
// removing itself from FItems when it is freed. With no item left no ID is in use, so the counter
// can start again at 0.
void TcxCustomGridTableView::ClearItems() {
    BeginUpdate();
    ScopeGuard EndUpdateOnExit([&] { EndUpdate(); });
    while (!FItems.empty())
        FItems.back()->Free();
    FNextID = 0;
}

// --- data notifications --------------------------------------------------------------

void TcxCustomGridTableView::DataControllerNotify(TObject* AInfo) {
    // The kind of notification is told by the class of AInfo, and the first matching test wins. A
    // kind not listed has no effect apart from the navigator refresh at the end. Messages that
    // arrive while the view is being destroyed are dropped.
    if (GetIsDestroying() || !AInfo) return;
    // The view's event handlers may free it.
    TcxCustomGridView* Self = this;
    AddDestroyWatch(&Self);
    ScopeGuard Unwatch([&Self] {
        // Self is null once the view has been freed, and then there is no watch list left to
        // remove it from. The guard runs on each way out, including an exception, so no address of
        // this stack variable stays behind.
        if (Self) Self->RemoveDestroyWatch(&Self);
    });
    if (Is<TcxDataChangedInfo>(AInfo)) {
        DataChanged();
    } else if (Is<TcxLayoutChangedInfo>(AInfo)) {
        LayoutChangedByData();
    } else if (auto* F = dynamic_cast<TcxFocusedRecordChangedInfo*>(AInfo)) {
        FocusedRecordChanged(F->PrevFocusedRecordIndex, F->FocusedRecordIndex, F->NewItemRowFocusingChanged);
    } else if (Is<TcxSelectionChangedInfo>(AInfo)) {
        SelectionChanged(AInfo);
    } else if (Is<TcxSearchChangedInfo>(AInfo)) {
        SearchChanged();
    } else if (auto* R = dynamic_cast<TcxUpdateRecordInfo*>(AInfo)) {
        RecordChanged(R->RecordIndex);
    }
    // Tested because a handler called above may have freed the view; from there on no member may
    // be touched unless Self is still set.
    if (Self) RefreshNavigators();
}

// Three kinds of navigator can show this view's state: the one built into the view, those
// registered with the view's notifier, and those attached to the grid, which follow the focused
// view and are refreshed only if that is this one.
void TcxCustomGridTableView::RefreshNavigators() {
    if (auto* VI = dynamic_cast<TcxCustomGridTableViewInfo*>(GetViewInfo())) VI->GetNavigatorOwner()->RefreshButtonStates();
    if (FNavigatorNotifier) FNavigatorNotifier->RefreshNavigators();
    if (GetControl() && GetControl()->GetFocusedView() == this && GetControl()->GetNavigatorNotifier())
        GetControl()->GetNavigatorNotifier()->RefreshNavigators();
}

// For changes that may affect the whole data. The highlighted record is given up first because it
// may no longer exist, then the items renew their bindings, and then the change is handed to
// Changed, which takes the new object. An open editor reloads its value at the end.
void TcxCustomGridTableView::DataChanged() {
    if (GetController()) GetController()->SetDragHighlightedRecord(nullptr);
    for (TcxCustomGridTableItem* Item : FItems) Item->UpdateDataBinding();
    Changed(new TcxGridDataChange(this));
    ReloadEditValue();
}

// The number of rows is not carried in the change but read when it runs, so the view takes the
// count that is valid at that moment.
void TcxGridDataChange::Execute() {
    if (auto* View = dynamic_cast<TcxCustomGridTableView*>(GetGridView())) View->RecordCountChanged();
}

// Lighter than DataChanged: the records are refreshed and laid out anew, but the item bindings
// stay as they are. The records come first, because the new layout is made from them.
void TcxCustomGridTableView::LayoutChangedByData() {
    GetViewData()->Refresh(GetDataController()->GetRowCount());
    SizeChanged();
    ReloadEditValue();
}

// Brings the view in line with a focus move the data controller has already made. The editor is
// closed first if it may not follow to another record, then the change is announced, and then the
// editor is checked and reloaded for the new record. The event comes last, so its handler meets a
// finished state and no member is used after it returns.
void TcxCustomGridTableView::FocusedRecordChanged(Integer APrevFocusedRecordIndex, Integer AFocusedRecordIndex,
                                                  bool ANewItemRecordFocusingChanged) {
    TcxCustomDataController* D = GetDataController();
    TcxGridEditingController* E = GetController()->GetEditingController();
    if (E->IsEditorOpen() && E->MustCloseOnRecordChange()) E->CloseEditor(true);
    // Selecting a range needs a starting row. If there is none yet, the focused row becomes it; a
    // negative row means that no row is focused.
    if (!D->IsSelectionAnchorExist() && D->GetFocusedRowIndex() >= 0)
        GetController()->SetSelectionAnchor(D->GetFocusedRowIndex());
    Changed(new TcxGridFocusedRecordChange(this, APrevFocusedRecordIndex, AFocusedRecordIndex,
                                           ANewItemRecordFocusingChanged));
    // In grid mode the scroll bars show the data set's position, which moved;
    // the bars the grid shows for this view are its site's.
    if (D->IsGridMode())
        if (TcxGridSite* Site = GetSite()) Site->UpdateScrollBars();
    GetController()->CheckEditor();
    ReloadEditValue();
    if (OnFocusedRecordChanged) {
        TcxCustomGridTableViewData* V = GetViewData();
        OnFocusedRecordChanged(this, V->GetRecordByIndex(APrevFocusedRecordIndex),
                               V->GetRecordByIndex(AFocusedRecordIndex), ANewItemRecordFocusingChanged);
    }
}

// ARecordIndex counts the records of the data, not the rows on screen, which sorting can put in
// another order; hence the lookup by record index. A record that is laid out is just repainted,
// while one without a view info leads to a new layout.
void TcxCustomGridTableView::RecordChanged(Integer ARecordIndex) {
    TcxCustomGridTableViewData* V = GetViewData();
    V->RefreshRecords();
    TcxCustomGridRecord* Record = V->GetRecordByRecordIndex(ARecordIndex);
    if (Record && Record->GetViewInfo())
        Record->Invalidate();
    else
        LayoutChanged();
    ReloadEditValue();
}

// The cache and the view data get the same count from one reading, so that both cover the same
// rows.
void TcxCustomGridTableView::RecordCountChanged() {
    const Integer Count = GetDataController()->GetRowCount();
    GetViewInfoCache()->SetCount(Count);
    GetViewData()->Refresh(Count);
}

// Just the cell of the item being searched is repainted, since the highlighted text in it is what
// changed.
void TcxCustomGridTableView::SearchChanged() {
    TcxCustomGridRecord* Record = GetController()->GetFocusedRecord();
    if (Record) Record->Invalidate(GetController()->GetIncSearchingItem());
}

// With a list of rows just those are repainted. No list, or an empty one, means the extent is
// unknown, so the records that exist are all repainted; the test for created ones avoids asking
// for records that have nothing on screen.
void TcxCustomGridTableView::SelectionChanged(TObject* AInfo) {
    auto* Info = dynamic_cast<TcxSelectionChangedInfo*>(AInfo);
    TcxCustomGridTableViewData* V = GetViewData();
    if (!Info || Info->GetCount() == 0) {
        for (Integer I = 0; I < V->GetRecordCount(); ++I)
            if (V->IsRecordCreated(I)) V->GetRecord(I)->Invalidate();
    } else {
        for (Integer I = 0; I < Info->GetCount(); ++I)
            if (TcxCustomGridRecord* R = V->GetRecordByIndex(Info->GetRowIndex(I))) R->Invalidate();
    }
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TcxCustomGridTableView::ItemPropertiesChanged(TcxCustomGridTableItem* AItem) {
    if (AItem) AItem->PropertiesChanged();
}

// --- events ----------------------------------------------------------------------------

bool TcxCustomGridTableView::DoCanSelectRecord(Integer ARecordIndex) {
    // Selecting is allowed unless a handler says otherwise. ARecordIndex is a data record index
    // and is turned into the view's record for the handler.
    bool Allow = true;
    if (OnCanSelectRecord) OnCanSelectRecord(this, GetViewData()->GetRecordByRecordIndex(ARecordIndex), Allow);
    return Allow;
}

// Without a handler the answer is false, meaning the click was not dealt with and the caller goes
// on. DoCustomDrawCell follows the same rule, whereas DoEditing, like DoCanSelectRecord, starts
// from true.
bool TcxCustomGridTableView::DoCellClick(TcxGridTableDataCellViewInfo* ACellViewInfo, TMouseButton AButton,
                                         TShiftState AShift) {
    bool Handled = false;
    if (OnCellClick) OnCellClick(this, ACellViewInfo, AButton, AShift, Handled);
    return Handled;
}

bool TcxCustomGridTableView::DoEditing(TcxCustomGridTableItem* AItem) {
    bool Allow = true;
    if (OnEditing) OnEditing(this, AItem, Allow);
    return Allow;
}

// An index that matches no item leaves AText as the caller filled it.
void TcxCustomGridTableView::DoGetDisplayText(TcxCustomGridRecord* ARecord, Integer AItemIndex, AnsiString& AText) {
    if (TcxCustomGridTableItem* Item = GetItem(AItemIndex)) Item->DoGetDisplayText(ARecord, AText);
}

void TcxCustomGridTableView::DoTopRecordIndexChanged() {
    if (OnTopRecordIndexChanged) OnTopRecordIndexChanged(this);
}

void TcxCustomGridTableView::DoFocusedItemChanged(TcxCustomGridTableItem* APrevFocusedItem,
                                                  TcxCustomGridTableItem* AFocusedItem) {
    if (OnFocusedItemChanged) OnFocusedItemChanged(this, APrevFocusedItem, AFocusedItem);
}

void TcxCustomGridTableView::DoEditChanged(TcxCustomGridTableItem* AItem) {
    if (OnEditChanged) OnEditChanged(this, AItem);
}

void TcxCustomGridTableView::DoEditValueChanged(TcxCustomGridTableItem* AItem) {
    if (OnEditValueChanged) OnEditValueChanged(this, AItem);
}

void TcxCustomGridTableView::DoInitEdit(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit) {
    if (OnInitEdit) OnInitEdit(this, AItem, AEdit);
}

bool TcxCustomGridTableView::DoCustomDrawCell(TcxCanvas* ACanvas, TcxGridTableDataCellViewInfo* AViewInfo) {
    bool Done = false;
    if (OnCustomDrawCell) OnCustomDrawCell(this, ACanvas, AViewInfo, Done);
    return Done;
}

// --- other operations ------------------------------------------------------------------

bool TcxCustomGridTableView::MakeItemCurrent(Integer AItemIndex) {
    // The result tells whether an editor is really open afterwards, not whether the item exists or
    // got the focus.
    TcxCustomGridTableItem* Item = GetItem(AItemIndex);
    if (!Item) return false;
    // Editing focuses the item first; a refused editor still leaves it focused.
    Item->SetEditing(true);
    return Item->GetEditing();
}

// Returns the level's own index, not its place among the visible ones: if level 0 is hidden and
// level 1 is shown, the result is 1. It is -1 if there is no visible level or the grid is being
// destroyed.
Integer TcxCustomGridTableView::GetFirstDetailLevelIndex() {
    TcxGridLevel* Level = GetLevel();
    if (!Level || Level->GetVisibleCount() == 0 || (GetControl() && GetControl()->IsDestroying())) return -1;
    return Level->GetVisibleItem(0)->GetIndex();
}

bool TcxCustomGridTableView::CanViewInfoAccept() {
    if (GetControl() && GetControl()->GetUpdateLockCount() > 0) return false;
    // A view info in the middle of a layout takes no shift of what it lays out.
    return !GetViewInfo() || GetViewInfo()->CanCalculate();
}

// Records may size themselves unless the data records already have an automatic height set for
// them as a whole. Before there is a view info, the answer is true.
bool TcxCustomGridTableView::CanRecordAutoHeight() {
    TcxCustomGridRecordsViewInfo* R = GetViewInfo() ? GetViewInfo()->GetRecordsViewInfo() : nullptr;
    return !(R && R->GetAutoDataRecordHeight());
}

// The view info moves first, and the distance is read afterwards, since it results from that move.
// The painter then shifts the pixels already on screen to match. For a purely horizontal or pixel
// scroll the record delta is 0 and so is the distance, and ADX and ADY carry the movement.
void TcxCustomGridTableView::ScrollRecords(Integer ARecordDelta, Integer ADX, Integer ADY) {
    TcxCustomGridTableViewInfo* VI = GetViewInfo();
    VI->Scroll(ARecordDelta, ADX, ADY);
    auto* P = static_cast<TcxCustomGridTablePainter*>(GetPainter());
    const Integer Distance = ARecordDelta != 0 && VI->GetRecordsViewInfo() ? VI->GetRecordsViewInfo()->GetOffsetDistance() : 0;
    P->ScrollPixels(Distance, ADX, ADY, ARecordDelta != 0);
}

// The way from the editor to the data; ReloadEditValue is the way back. Mixing them up would
// either lose what the user typed or overwrite a value that has just changed in the data.
void TcxCustomGridTableView::UpdateEditValue() {
    if (TcxCustomGridTableController* C = GetController()) C->GetEditingController()->WriteEditorValue();
}

void TcxCustomGridTableView::ReloadEditValue() {
    if (TcxCustomGridTableController* C = GetController()) C->GetEditingController()->ReloadEditorValue();
}

// Null if this view is no detail, if its master is not a table view or if no master row is set.
// The row index is that of the master's view, so the record is looked up there.
TcxCustomGridRecord* TcxCustomGridTableView::GetMasterRecord() {
    auto* Master = dynamic_cast<TcxCustomGridTableView*>(GetMasterGridView());
    if (!Master || GetMasterRowIndex() == -1) return nullptr;
    return Master->GetViewData()->GetRecordByIndex(GetMasterRowIndex());
}

void TcxCustomGridTableView::MakeMasterRecordVisible() {
    if (!IsDetail() || GetIsDestroying()) return;
    if (TcxCustomGridRecord* R = GetMasterRecord()) R->MakeVisible();
}

// --- drawing answers ----------------------------------------------------------------------

bool TcxCustomGridTableView::DrawSelected(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                          TcxCustomGridCellViewInfo* ACellViewInfo, bool AUseViewInfoSelected) {
    // Decides if a cell is painted as selected, which is less than the record being selected. A
    // cell that is not selectable or has no record is ruled out first; then the record's state is
    // asked, and then the options take single cells out again.
    auto* Cell = dynamic_cast<TcxGridTableCellViewInfo*>(ACellViewInfo);
    if (Cell && !Cell->GetSelectable()) return false;
    if (!ARecord) return false;
    const bool Selected =
        AUseViewInfoSelected && ARecord->GetViewInfo() ? ARecord->GetViewInfo()->GetSelected() : ARecord->GetSelected();
    if (!Selected) return false;
    // Cells marked as always selected skip these rules. With InvertSelect the focused cell is left
    // out and so stands out from the selected row. Without it the reverse holds for single
    // selection: only the focused cell is painted as selected. With multiple selection the other
    // cells of a selected record are painted so too.
    if (!Cell || !Cell->GetAlwaysSelected()) {
        TcxCustomGridTableController* C = GetController();
        const bool FocusedCell = ARecord->GetFocused() && AItem && C->GetFocusedItem() == AItem;
        if (GetOptionsSelection()->GetInvertSelect()) {
            if (FocusedCell) return false;
        } else {
            if (!FocusedCell && !GetOptionsSelection()->GetMultiSelect()) return false;
            // The editor shows the cell being edited; the cell is not drawn selected under it.
            if (auto* Data = dynamic_cast<TcxGridTableDataCellViewInfo*>(ACellViewInfo);
                Data && Data->IsEditingCell())
                return false;
        }
    }
    // HideSelection takes effect only while the view does not have the focus.
    return IsFocused() || !GetOptionsSelection()->GetHideSelection();
}

// GetDataCellParams uses this to choose between the selection and the inactive style. A record
// highlighted by dragging counts as focused, so it shows the active colours even though the focus
// is elsewhere.
bool TcxCustomGridTableView::DrawFocused(TcxCustomGridRecord* ARecord) {
    return IsFocused() || (ARecord && ARecord->GetIsDragHighlighted());
}

bool TcxCustomGridTableView::DrawRecordFocused(TcxCustomGridRecord* ARecord) {
    return ARecord && ARecord->GetFocused() && IsFocusedView();
}

// With single selection a selected record shows as such only in the focused view; with multiple
// selection the marks stay visible in the other views too. A record highlighted by dragging shows
// as selected in either case.
bool TcxCustomGridTableView::DrawRecordSelected(TcxCustomGridRecord* ARecord) {
    if (!ARecord) return false;
    return (ARecord->GetSelected() && (IsFocusedView() || GetOptionsSelection()->GetMultiSelect())) ||
           ARecord->GetIsDragHighlighted();
}

// --- IcxNavigator -------------------------------------------------------------------------

bool TcxCustomGridTableView::CanDelete() { return GetController()->CanDelete(true); }
bool TcxCustomGridTableView::CanEdit() { return GetController()->CanEditFocusedItem(); }
bool TcxCustomGridTableView::CanInsert() { return GetController()->CanInsert(true); }
// Without the services interface the answer is false, so the view does not claim to stand at the
// first record. IsEof does the same for the last one.
bool TcxCustomGridTableView::IsBof() {
    IcxGridDataControllerServices* S = GetDataControllerServices();
    return S && S->IsFirstRecordFocused();
}
bool TcxCustomGridTableView::IsBookmarkAvailable() { return GetDataController()->IsBookmarkAvailable(); }
bool TcxCustomGridTableView::IsEditing() { return GetDataController()->IsEditing(); }
bool TcxCustomGridTableView::IsEof() {
    IcxGridDataControllerServices* S = GetDataControllerServices();
    return S && S->IsLastRecordFocused();
}
void TcxCustomGridTableView::ClearBookmark() { GetDataController()->ClearBookmark(); }

// The numbers are the positions of the navigator's buttons, so their order there has to match
// these cases. Other numbers are ignored.
void TcxCustomGridTableView::DoAction(int AButtonIndex) {
    TcxCustomGridTableController* C = GetController();
    TcxCustomDataController* D = GetDataController();
    switch (AButtonIndex) {
    case 0: C->GoToFirst(); break;
    case 1: C->FocusPrevPage(); break;
    case 2: C->GoToPrev(); break;
    case 3: C->GoToNext(); break;
    case 4: C->FocusNextPage(); break;
    case 5: C->GoToLast(); break;
    case 6: C->CreateNewRecord(false); break;
    case 7: C->DeleteRecords(); break;
    case 8:
        // The record is put into edit state first, then the editor of the focused item is opened.
        // With no focused item the record is still in edit state.
        D->Edit();
        if (TcxCustomGridTableItem* Item = C->GetFocusedItem()) Item->SetEditing(true);
        break;
    case 9:
        // An open editor's value goes into the record before it is posted.
        UpdateEditValue();
        D->Post();
        break;
    case 10: D->Cancel(); break;
    case 11: D->RefreshExternalData(); break;
    case 12: D->SaveBookmark(); break;
    case 13: D->GotoBookmark(); break;
    // Passing no item leads RunCustomizeDialog to the full filter dialog, since the button does
    // not belong to a single column.
    case 14: FFiltering->RunCustomizeDialog(nullptr); break;
    default: break;
    }
}

// --- IcxFilterControl -----------------------------------------------------------------------

void TcxCustomGridTableView::ItemCaption(Integer Index, AnsiString& Caption) {
    // Index counts the filterable items. An index out of range gives an empty caption; ItemLink,
    // ItemProperties and ItemValueType give null.
    TcxCustomGridTableItem* Item = GetFilterableItem(Index);
    Caption = Item ? Item->GetCaption() : AnsiString();
}

TcxFilterCriteria* TcxCustomGridTableView::FilterCriteria() { return GetDataController()->GetFilter(); }

// The result is no object but the item's ID carried in a pointer, so it must not be dereferenced
// or freed, just turned back into a number. The ID is used because it stays the same when items
// are moved.
TObject* TcxCustomGridTableView::ItemLink(Integer Index) {
    TcxCustomGridTableItem* Item = GetFilterableItem(Index);
    return Item ? reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Item->GetID())) : nullptr;
}

TcxCustomEditProperties* TcxCustomGridTableView::ItemProperties(Integer Index) {
    TcxCustomGridTableItem* Item = GetFilterableItem(Index);
    return Item ? Item->GetProperties() : nullptr;
}

TcxValueTypeClass TcxCustomGridTableView::ItemValueType(Integer Index) {
    TcxCustomGridTableItem* Item = GetFilterableItem(Index);
    return Item && Item->GetDataBinding() ? Item->GetDataBinding()->GetValueTypeClass() : nullptr;
}

// --- stored properties and children -------------------------------------------------------

bool TcxCustomGridTableView::GetStoredProperties(TStrings* AProperties) {
    // What is stored depends on the layout options: the filter settings and the summary options
    // are asked for separately. The names must match those handled in GetStoredPropertyValue and
    // SetStoredPropertyValue. FilterAutoDataSetFilter has no branch there and goes to the data
    // controller's services.
    if (GetLayoutOptions().Contains(gloFilter))
        for (const char* Name : {"FilterActive", "FilterAutoDataSetFilter", "FilterDateTimeFormat",
                                 "FilterMaxValueListCount", "FilterOptions", "FilterPercentWildcard",
                                 "FilterUnderscoreWildcard", "Filter"})
            AProperties->Add(Name);
    if (GetLayoutOptions().Contains(gloSummary)) AProperties->Add("SummaryOptions");
    return true;
}

// Names are tried in three stages: those handled here, those the data controller's services know,
// and then the base. SetStoredPropertyValue goes the same way, so a name is written and read at
// the same stage.
void TcxCustomGridTableView::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    TcxDataFilterCriteria* F = GetDataController()->GetFilter();
    if (AName == "FilterActive") {
        AValue = Variant(F->GetActive());
    } else if (AName == "FilterDateTimeFormat") {
        AValue = Variant(F->GetDateTimeFormat());
    } else if (AName == "FilterMaxValueListCount") {
        AValue = Variant(F->GetMaxValueListCount());
    } else if (AName == "FilterOptions") {
        AValue = Variant(SetToStoredText(F->GetOptions().ToInt(), 1, FilterOptionNames()));
    } else if (AName == "FilterPercentWildcard") {
        AValue = Variant(CharText(F->GetPercentWildcard()));
    } else if (AName == "FilterUnderscoreWildcard") {
        AValue = Variant(CharText(F->GetUnderscoreWildcard()));
    } else if (AName == "Filter") {
        // The filter has a binary form, so it is written to memory and stored as text with two
        // hexadecimal digits per byte behind a prefix: the bytes 1 and 32 give Hex:0120. The
        // position is set back to 0 because writing leaves it at the end, and an empty stream is
        // not read at all.
        TMemoryStream S;
        F->WriteData(&S);
        AnsiString Bytes(static_cast<std::size_t>(S.GetSize()), '\0');
        S.SetPosition(0);
        if (!Bytes.empty()) S.ReadBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
        AValue = Variant("Hex:" + BinaryToHexText(Bytes));
    } else if (AName == "SummaryOptions") {
        AValue = Variant(SetToStoredText(GetDataController()->GetSummary()->GetOptions().ToInt(), 1,
                                         SummaryOptionNames()));
    } else if (!GetDataControllerServices()->GetStoredFilterValue(AName, AValue)) {
        TcxCustomGridView::GetStoredPropertyValue(AName, AValue);
    }
}

void TcxCustomGridTableView::ReadFilterStream(const AnsiString& AText) {
    // Anything but "Hex:" is a bad key; a stream that ends early or claims
    // more than it holds leaves the filter as it was.
    if (AText.compare(0, 4, "Hex:") != 0) throw EcxHexStringConvertError("");
    // Four characters are the length of the prefix checked above. The rest is decoded and put into
    // a stream, which is then rewound so that reading starts at the first byte.
    const AnsiString Bytes = HexTextToBinary(AText.substr(4));
    TcxDataFilterCriteria* F = GetDataController()->GetFilter();
    // The data is read into a separate criteria object, which the unique_ptr frees on each way
    // out. The view's own filter is touched only by the last line, so an exception while reading
    // leaves it unchanged.
    std::unique_ptr<TcxDataFilterCriteria> Fresh(new TcxDataFilterCriteria(GetDataController()));
    TMemoryStream S;
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    S.SetPosition(0);
    Fresh->ReadData(&S);
    F->AssignItems(Fresh.get());
}

void TcxCustomGridTableView::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    TcxDataFilterCriteria* F = GetDataController()->GetFilter();
    // Most values are read back from text. FilterMaxValueListCount is taken as a number from the
    // variant itself, and names not known here are passed on with the untouched variant.
    const AnsiString Text = VarToStr(AValue);
    if (AName == "FilterActive") {
        F->SetActive(StoredTextToBool(Text));
    } else if (AName == "FilterDateTimeFormat") {
        F->SetDateTimeFormat(Text);
    } else if (AName == "FilterMaxValueListCount") {
        F->SetMaxValueListCount(AValue.AsInteger());
    } else if (AName == "FilterOptions") {
        F->SetOptions(TcxFilterCriteriaOptions::FromInt(
            static_cast<unsigned>(StoredTextToSet(Text, FilterOptionNames(), 1))));
    } else if (AName == "FilterPercentWildcard") {
        // An empty text gives NUL, and of a longer one only the first character counts.
        F->SetPercentWildcard(StoredWildcard(Text));
    } else if (AName == "FilterUnderscoreWildcard") {
        F->SetUnderscoreWildcard(StoredWildcard(Text));
    } else if (AName == "Filter") {
        ReadFilterStream(Text);
    } else if (AName == "SummaryOptions") {
        GetDataController()->GetSummary()->SetOptions(
            TcxSummaryOptions::FromInt(static_cast<unsigned>(StoredTextToSet(Text, SummaryOptionNames(), 1))));
    } else if (!GetDataControllerServices()->SetStoredFilterValue(AName, AValue)) {
        TcxCustomGridView::SetStoredPropertyValue(AName, AValue);
    }
}

// Lists what the layout stores below the view. The items go in with an empty name and the summary
// parts with a generated one, which CreateStoredChild takes apart again; the two methods have to
// agree on these names.
void TcxCustomGridTableView::GetStoredChildren(TStringList* AChildren) {
    for (TcxCustomGridTableItem* Item : FItems) AChildren->AddObject("", Item);
    if (!GetLayoutOptions().Contains(gloSummary)) return;
    TcxDataSummary* S = GetDataController()->GetSummary();
    for (Integer I = 0; I < S->GetFooterSummaryItems()->GetCount(); ++I)
        AChildren->AddObject("FooterSummaryItem" + IntToStr(I), S->GetFooterSummaryItems()->Items(I));
    for (Integer I = 0; I < S->GetDefaultGroupSummaryItems()->GetCount(); ++I)
        AChildren->AddObject("DefaultGroupSummaryItem" + IntToStr(I), S->GetDefaultGroupSummaryItems()->Items(I));
    // A group comes before its parts, because CreateStoredChild needs the group to exist when a
    // part is restored. Group 2 gives SummaryGroup2, then SummaryGroup2_Item0 and so on, then
    // SummaryGroup2_Link0 and so on.
    for (Integer G = 0; G < S->GetSummaryGroups()->GetCount(); ++G) {
        TcxDataSummaryGroup* Group = S->GetSummaryGroups()->Items(G);
        const AnsiString Name = "SummaryGroup" + IntToStr(G);
        AChildren->AddObject(Name, Group);
        for (Integer I = 0; I < Group->GetSummaryItems()->GetCount(); ++I)
            AChildren->AddObject(Name + "_Item" + IntToStr(I), Group->GetSummaryItems()->Items(I));
        for (Integer I = 0; I < Group->GetLinks()->GetCount(); ++I)
            AChildren->AddObject(Name + "_Link" + IntToStr(I), Group->GetLinks()->Items(I));
    }
}

// An item is recognised by its class name, a summary part by the start of its object name. Null
// means the object does not belong here or the layout leaves summaries out.
TObject* TcxCustomGridTableView::CreateStoredChild(const AnsiString& AObjectName, const AnsiString& AClassName) {
    const TComponentMeta* ItemClass = GetItemClass();
    if (ItemClass && AClassName == ItemClass->ClassName()) {
        TcxCustomGridTableItem* Item = CreateItem();
        // The stored name is taken over only if the view has no storage name. If the name cannot
        // be given, for example because another component has it, the item is kept without it, so
        // one clash does not stop the restoring.
        if (Item && GetStorageName().empty()) {
            try {
                Item->SetName(AObjectName);
            } catch (const Exception&) {
            }
        }
        return Item;
    }
    if (!GetLayoutOptions().Contains(gloSummary)) return nullptr;
    TcxDataSummary* S = GetDataController()->GetSummary();
    auto StartsWith = [&](const char* Prefix) { return AObjectName.compare(0, std::strlen(Prefix), Prefix) == 0; };
    // The number in the name is not read here: new entries are appended, so their order is the
    // order in which the stored children are restored. The same holds for a new summary group.
    if (StartsWith("FooterSummaryItem")) return S->GetFooterSummaryItems()->Add();
    if (StartsWith("DefaultGroupSummaryItem")) return S->GetDefaultGroupSummaryItems()->Add();
    if (!StartsWith("SummaryGroup")) return nullptr;
    const std::size_t Start = std::strlen("SummaryGroup");
    // The digits lie between the prefix and the underscore, or reach to the end if there is none.
    // In SummaryGroup2_Item0 the prefix has 12 characters and the underscore is at 13, which
    // leaves 2. A name without a number there is refused.
    const std::size_t End = AObjectName.find('_', Start);
    const AnsiString Digits = AObjectName.substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start);
    Integer Number = 0;
    if (Digits.empty() || !TryStrToInt(Digits, Number)) return nullptr;
    const bool IsItem = AObjectName.find("Item") != AnsiString::npos;
    const bool IsLink = AObjectName.find("Link") != AnsiString::npos;
    if (!IsItem && !IsLink) return S->GetSummaryGroups()->Add();
    // A part needs its group to be there already; a number outside the present groups gives null
    // instead of a part in the wrong group.
    if (Number < 0 || Number >= S->GetSummaryGroups()->GetCount()) return nullptr;
    TcxDataSummaryGroup* Group = S->GetSummaryGroups()->Items(Number);
    return IsItem ? static_cast<TObject*>(Group->GetSummaryItems()->Add())
                  : static_cast<TObject*>(Group->GetLinks()->Add());
}

// Makes this view a copy of another table view: its items are replaced, then the options and event
// handlers are taken over. The lock covers just this block, so it is released before the base
// copies its share. The base runs for a source of another kind as well.
void TcxCustomGridTableView::DoAssign(TcxCustomGridView* ASource) {
    if (auto* S = dynamic_cast<TcxCustomGridTableView*>(ASource)) {
        BeginUpdate();
        ScopeGuard EndUpdateOnExit([&] { EndUpdate(); });
        ClearItems();
        for (TcxCustomGridTableItem* Source : S->FItems) {
            // Each source item gets a fresh counterpart here, created with this view's own item
            // class; without such a class there is nothing to create and the loop ends.
            TcxCustomGridTableItem* Item = CreateItem();
            if (!Item) break;
            // CreateItem has given the item an ID from the counter, which is now replaced by the
            // source's. With source IDs 0, 2 and 5 the new items start as 0, 1 and 2 and end as 0,
            // 2 and 5, so that an ID finds the matching item in both views.
            Item->SetID(Source->GetID());
            Item->Assign(Source);
        }
        // The counter has to follow the copied IDs. In that example it would stand at 3 and later
        // hand out 5 a second time; the source's value continues after its highest ID.
        FNextID = S->FNextID;
        FFiltering->Assign(S->FFiltering);
        FNavigatorButtons->Assign(S->FNavigatorButtons);
        FOptionsBehavior->Assign(S->FOptionsBehavior);
        FOptionsCustomize->Assign(S->FOptionsCustomize);
        FOptionsData->Assign(S->FOptionsData);
        OnCanSelectRecord = S->OnCanSelectRecord;
        OnCellClick = S->OnCellClick;
        OnCustomDrawCell = S->OnCustomDrawCell;
        OnEditing = S->OnEditing;
        OnEditChanged = S->OnEditChanged;
        OnEditValueChanged = S->OnEditValueChanged;
        OnFocusedItemChanged = S->OnFocusedItemChanged;
        OnFocusedRecordChanged = S->OnFocusedRecordChanged;
        OnInitEdit = S->OnInitEdit;
        OnSelectionChanged = S->OnSelectionChanged;
        OnTopRecordIndexChanged = S->OnTopRecordIndexChanged;
        OnFilterControlDialogShow = S->OnFilterControlDialogShow;
    }
    TcxCustomGridView::DoAssign(ASource);
}
