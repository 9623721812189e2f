/*
 * Implements the table view of a grid together with its columns, its option, preview, style and
 * background bitmap objects, and the summary items that link to columns. Setters typically ignore
 * an unchanged value, store a new one and then notify the view, either that it changed or that its
 * sizes did; layout, painting and input belong to the handler classes the view names. Styles are
 * resolved in steps, from a column to the view's styles and from there to the painter's default
 * colours. The preview shares state with the columns: while a column serves as preview it counts
 * as hidden and not visible, so the link is switched through TcxGridPreview::SetColumn. Saved
 * layouts go by property name, with one method listing the names and two others reading and
 * writing the values.
 */
#include "ui/grid/cxGridTableView.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "ui/data/cxDataControllerGroups.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxRegisteredClasses.h"
#include "ui/grid/cxCustomGridRecord.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDataController.h"
#include "ui/grid/cxGridFilterPopup.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTablePainters.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <algorithm>
#include <limits>

// This text is used twice: the constructor of TcxGridTableOptionsView loads it as the initial
// value, and IsNewItemRowInfoTextStored compares against it to decide whether the property needs
// saving.
const TResStringRec scxGridNewItemRowInfoText = {0, "scxGridNewItemRowInfoText", "Click here to add a new row"};
const TResStringRec scxGridGroupByBoxCaption = {0, "scxGridGroupByBoxCaption",
                                                "Drag a column header here to group by that column"};

namespace {

// Assigned and unchanged layouts share one rule: a colour of clDefault is
// the painter's.
TColor Effective(TColor AColor, TColor ADefault) { return AColor == clDefault ? ADefault : AColor; }

} // namespace

// --- column options and styles ----------------------------------------------

void TcxGridColumnOptions::Published(TPublisher& P) {
    using C = TcxGridColumnOptions;
    // In VCL streaming a value equal to its Default is left out of the saved form. A default
    // changed here therefore needs the same change in the object's initial value, or forms load
    // with a different setting from the one they were saved with.
    P.Prop("Grouping", &C::GetGrouping, &C::SetGrouping).Default(true);
    P.Prop("HorzSizing", &C::GetHorzSizing, &C::SetHorzSizing).Default(true);
    P.Prop("Moving", &C::GetMoving, &C::SetMoving).Default(true);
    P.Prop("Sorting", &C::GetSorting, &C::SetSorting).Default(true);
}

// Copies only the flag this class itself holds in a field; everything else is left to the base
// call, which runs for a source of another class too.
void TcxGridColumnOptions::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridColumnOptions*>(Source)) SetHorzSizing(S->FHorzSizing);
    TcxCustomGridTableItemOptions::Assign(Source);
}

// The early return keeps a repeated value from notifying the item. The field is written before
// Changed, so whatever reacts to the notification already reads the new value.
void TcxGridColumnOptions::SetHorzSizing(bool Value) {
    if (FHorzSizing == Value) return;
    FHorzSizing = Value;
    GetItem()->Changed(0);
}

void TcxGridColumnStyles::Published(TPublisher& P) {
    using C = TcxGridColumnStyles;
    P.Prop("Footer", &C::GetFooter, &C::SetFooter);
    P.Prop("Header", &C::GetHeader, &C::SetHeader);
    P.Prop("OnGetFooterStyle", &C::OnGetFooterStyle, &C::OnGetFooterStyle);
    P.Prop("OnGetHeaderStyle", &C::OnGetHeaderStyle, &C::OnGetHeaderStyle);
}

// The base part is copied first, then the two styles through their setters and the two handlers by
// plain assignment. A source of another class only gets the base treatment.
void TcxGridColumnStyles::Assign(TPersistent* Source) {
    TcxCustomGridTableItemStyles::Assign(Source);
    if (auto* S = dynamic_cast<TcxGridColumnStyles*>(Source)) {
        SetFooter(S->GetFooter());
        SetHeader(S->GetHeader());
        OnGetFooterStyle = S->OnGetFooterStyle;
        OnGetHeaderStyle = S->OnGetHeaderStyle;
    }
}

TcxGridColumn* TcxGridColumnStyles::GetColumn() const { return static_cast<TcxGridColumn*>(GetItem()); }

// Second step of the style lookup: what the column does not define itself is asked from the view's
// styles, whose own handlers then get their turn. AData carries the record for a footer and
// becomes null when it is empty or something else; a header has no record at all. Without a view,
// or for another index, the base answers.
void TcxGridColumnStyles::GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) {
    TcxGridColumn* Column = GetColumn();
    TcxGridTableView* View = Column ? Column->GetGridView() : nullptr;
    if (View && Index == isFooter)
        View->GetStyles()->GetFooterParams(dynamic_cast<TcxCustomGridRecord*>(AData), Column, AParams);
    else if (View && Index == isHeader)
        View->GetStyles()->GetHeaderParams(Column, AParams);
    else
        TcxCustomGridTableItemStyles::GetDefaultViewParams(Index, AData, AParams);
}

// The column's handler may put a style into Style. It starts as null, so without a handler, or
// with one that leaves it alone, GetViewParams is given no override. The record is passed on as
// the data object that GetDefaultViewParams casts back.
void TcxGridColumnStyles::GetFooterParams(TcxCustomGridRecord* ARecord, TcxStyleViewParams& AParams) {
    TcxStyle* Style = nullptr;
    TcxGridColumn* Column = GetColumn();
    if (OnGetFooterStyle && Column) OnGetFooterStyle(Column->GetGridView(), ARecord, Column, Style);
    GetViewParams(isFooter, ARecord, Style, AParams);
}

// Works like GetFooterParams, but a header belongs to no record, so null is passed as the data
// object.
void TcxGridColumnStyles::GetHeaderParams(TcxStyleViewParams& AParams) {
    TcxStyle* Style = nullptr;
    TcxGridColumn* Column = GetColumn();
    if (OnGetHeaderStyle && Column) OnGetHeaderStyle(Column->GetGridView(), Column, Style);
    GetViewParams(isHeader, nullptr, Style, AParams);
}

// --- the column ------------------------------------------------------------------

TcxGridColumn::TcxGridColumn(TComponent* AOwner) : TcxCustomGridTableItem(AOwner) {
    // While the base constructor runs, virtual calls cannot reach this class yet. The sub-objects
    // are made again here, where GetOptionsClass, GetStylesClass and CreateSubObjects resolve to
    // the versions below; the unchecked casts in GetOptions and GetStyles depend on that.
    RecreateSubObjects();
    // Must agree with the Default published for HeaderGlyphAlignmentVert.
    FHeaderGlyphAlignmentVert = vaCenter;
}

TcxGridColumn::~TcxGridColumn() {
    // While the view itself goes, it is only its base part any more.
    if (auto* View = dynamic_cast<TcxGridTableView*>(TcxCustomGridTableItem::GetGridView())) {
        // SetColumn calls back into this column for its own visibility and its hidden state, so
        // the link has to be cut here, while the column is still a complete object.
        if (View->GetPreview() && View->GetPreview()->GetColumn() == this) View->GetPreview()->SetColumn(nullptr);
        if (auto* C = View->GetController()) C->ColumnRemoved(this);
    }
    // Deleted directly, because once this destructor has finished, a virtual call from the base no
    // longer reaches DestroySubObjects of this class. The pointer is cleared so that nothing later
    // sees a dead bitmap.
    delete FHeaderGlyph;
    FHeaderGlyph = nullptr;
}

void TcxGridColumn::Published(TPublisher& P) {
    using C = TcxGridColumn;
    // The default depends on the column's data, so no fixed Default can be given;
    // IsFooterAlignmentHorzStored works it out at the time of saving.
    P.Prop("FooterAlignmentHorz", &C::GetFooterAlignmentHorz, &C::SetFooterAlignmentHorz)
        .Stored(&C::IsFooterAlignmentHorzStored);
    P.Prop("GroupIndex", &C::GetGroupIndex, &C::SetGroupIndex).Default(-1);
    P.Prop("HeaderAlignmentHorz", &C::GetHeaderAlignmentHorz, &C::SetHeaderAlignmentHorz).Default(taLeftJustify);
    P.Prop("HeaderAlignmentVert", &C::GetHeaderAlignmentVert, &C::SetHeaderAlignmentVert).Default(vaTop);
    P.Prop("HeaderGlyph", &C::GetHeaderGlyph, &C::SetHeaderGlyph);
    P.Prop("HeaderGlyphAlignmentHorz", &C::GetHeaderGlyphAlignmentHorz, &C::SetHeaderGlyphAlignmentHorz)
        .Default(taLeftJustify);
    P.Prop("HeaderGlyphAlignmentVert", &C::GetHeaderGlyphAlignmentVert, &C::SetHeaderGlyphAlignmentVert)
        .Default(vaCenter);
    // Stored asks for the column's own flag. A column that is hidden only because it is the
    // preview does not save Hidden, and so is not left hidden once it stops being the preview.
    P.Prop("Hidden", &C::GetHidden, &C::SetHidden).Stored(&C::IsHiddenStored);
    P.Prop("MinWidth", &C::GetMinWidth, &C::SetMinWidth).Default(20);
    P.Prop("Options", &C::GetOptions, &C::SetOptions);
    P.Prop("SortOrder", &C::GetSortOrder, &C::SetSortOrder).Default(soNone);
    P.Prop("Styles", &C::GetStyles, &C::SetStyles);
    P.Prop("Width", &C::GetWidth, &C::SetWidth).Stored(&C::IsWidthStored);
    P.Prop("OnCustomDrawFooterCell", &C::OnCustomDrawFooterCell, &C::OnCustomDrawFooterCell);
    P.Prop("OnCustomDrawHeader", &C::OnCustomDrawHeader, &C::OnCustomDrawHeader);
    P.Prop("OnGetFilterDisplayText", &C::OnGetFilterDisplayText, &C::OnGetFilterDisplayText);
    P.Prop("OnGetFilterValues", &C::OnGetFilterValues, &C::OnGetFilterValues);
    P.Prop("OnHeaderClick", &C::OnHeaderClick, &C::OnHeaderClick);
    P.Prop("OnUserFiltering", &C::OnUserFiltering, &C::OnUserFiltering);
}

// The members of this class are copied before the base's own. The two columns may belong to
// different views, so values are copied and no object is shared.
void TcxGridColumn::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridColumn*>(Source)) {
        // The getter yields the effective alignment, so the copy counts as explicitly assigned
        // afterwards even when the source only followed its default. Say the source takes right
        // alignment from its data: the copy then holds right as its own value.
        SetFooterAlignmentHorz(S->GetFooterAlignmentHorz());
        SetHeaderGlyph(S->GetHeaderGlyph());
        SetHeaderGlyphAlignmentHorz(S->FHeaderGlyphAlignmentHorz);
        SetHeaderGlyphAlignmentVert(S->FHeaderGlyphAlignmentVert);
        SetHidden(S->GetHidden());
        OnCustomDrawFooterCell = S->OnCustomDrawFooterCell;
        OnCustomDrawHeader = S->OnCustomDrawHeader;
        OnHeaderClick = S->OnHeaderClick;
        OnUserFiltering = S->OnUserFiltering;
    }
    TcxCustomGridTableItem::Assign(Source);
}

// Narrows the type without a check, which relies on the column belonging to a table view. The
// destructor uses a checked cast instead, because the view may already be reduced to its base part
// by then.
TcxGridTableView* TcxGridColumn::GetGridView() const {
    return static_cast<TcxGridTableView*>(TcxCustomGridTableItem::GetGridView());
}

// The unchecked cast rests on GetOptionsClass below. A derived column that overrides it must name
// a descendant of TcxGridColumnOptions; the same goes for GetStyles and GetStylesClass.
TcxGridColumnOptions* TcxGridColumn::GetOptions() const {
    return static_cast<TcxGridColumnOptions*>(TcxCustomGridTableItem::GetOptions());
}

// Copies the values into the column's own object. The object passed in is not kept and stays with
// the caller.
void TcxGridColumn::SetOptions(TcxGridColumnOptions* Value) { GetOptions()->Assign(Value); }

TcxGridColumnStyles* TcxGridColumn::GetStyles() const {
    return static_cast<TcxGridColumnStyles*>(TcxCustomGridTableItem::GetStyles());
}

void TcxGridColumn::SetStyles(TcxGridColumnStyles* Value) { GetStyles()->Assign(Value); }

// Adds this class's names after the base's. Each name listed here needs a matching branch in both
// GetStoredPropertyValue and SetStoredPropertyValue, spelled the same way, since the text is the
// only link between the three. The result is true whatever the base returned.
bool TcxGridColumn::GetStoredProperties(TStrings* AProperties) {
    TcxCustomGridTableItem::GetStoredProperties(AProperties);
    AProperties->Add("GroupIndex");
    AProperties->Add("Width");
    return true;
}

void TcxGridColumn::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    if (AName == "Width")
        AValue = Variant(GetWidth());
    else if (AName == "GroupIndex")
        AValue = Variant(GetGroupIndex());
    else
        TcxCustomGridTableItem::GetStoredPropertyValue(AName, AValue);
}

// Restored values go through the ordinary setters, so they get the same checks and notifications
// as values set by a program. Names not handled here are passed to the base.
void TcxGridColumn::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    if (AName == "Width")
        SetWidth(AValue.AsInteger());
    else if (AName == "GroupIndex")
        SetGroupIndex(AValue.AsInteger());
    else
        TcxCustomGridTableItem::SetStoredPropertyValue(AName, AValue);
}

// The base's objects are made first and released last, in DestroySubObjects. The change handler is
// attached to the bitmap itself, so editing the glyph in place notifies the column just as
// assigning a new one does.
void TcxGridColumn::CreateSubObjects() {
    TcxCustomGridTableItem::CreateSubObjects();
    FHeaderGlyph = new TBitmap();
    FHeaderGlyph->SetOnChange(TNotifyEvent(this, &TcxGridColumn::GlyphChanged));
}

void TcxGridColumn::DestroySubObjects() {
    delete FHeaderGlyph;
    FHeaderGlyph = nullptr;
    TcxCustomGridTableItem::DestroySubObjects();
}

void TcxGridColumn::GlyphChanged(TObject*) { Changed(0); }

bool TcxGridColumn::CanFilter() {
    // The visual answer: the user filters from the header only with the
    // view's ColumnFiltering.
    if (!TcxCustomGridTableItem::CanFilter()) return false;
    // A column without a view is not restricted by one. GetFilterPopupAllowed leaves this view
    // option out on purpose, so a column can be offered in the filter builder while its header
    // offers no filtering.
    TcxGridTableView* View = GetGridView();
    return !View || View->GetOptionsCustomize()->GetColumnFiltering();
}

// Both permissions are needed: ColumnHorzSizing of the view and HorzSizing of the column. If
// either is off, the column cannot be sized.
bool TcxGridColumn::CanHorzSize() {
    TcxGridTableView* View = GetGridView();
    return (!View || View->GetOptionsCustomize()->GetColumnHorzSizing()) && GetOptions()->GetHorzSizing();
}

void TcxGridColumn::CheckUsageForChange() {
    TcxCustomGridTableItem::CheckUsageForChange();
    // A hidden column's new caption shows in the form's list at once.
    RefreshCustomizationForm();
}

// With ColumnAutoWidth on, the header widths are stored before the base applies the new width and
// again afterwards, so that stored and shown widths agree on both sides of the change. With it
// off, both calls do nothing.
void TcxGridColumn::ApplyBestFit(Integer AWidth) {
    StoreAutoWidths();
    TcxCustomGridTableItem::ApplyBestFit(AWidth);
    StoreAutoWidths();
}

// Starts from the base's width, adds a pixel for a vertical grid line where one is drawn, and
// takes the wider of that and what the other parts of the view need. With a base width of 60 and
// glBoth it becomes 61; if the parts need 75, the result is 75. A column that is not shown, or one
// in a view that is not visible, skips the parts.
Integer TcxGridColumn::CalculateBestFitWidth() {
    Integer W = TcxCustomGridTableItem::CalculateBestFitWidth();
    TcxGridTableView* View = GetGridView();
    if (!View) return W;
    switch (View->GetOptionsView()->GetGridLines()) {
    case glBoth:
    case glVertical: W += 1; break;
    // With horizontal lines only there are no lines between columns, so just the rightmost column
    // gets the extra pixel.
    case glHorizontal:
        if (IsMostRight()) W += 1;
        break;
    case glNone: break;
    }
    if (!GetVisible() || !View->IsVisible()) return W;
    return std::max(W, CalculatePartsBestFitWidth());
}

// The filter builder lists the column whatever its header offers: the
// item's own answer, not the visual one.
bool TcxGridColumn::GetFilterPopupAllowed() { return TcxCustomGridTableItem::CanFilter() && !GetHidden(); }

// Answers more widely than the name suggests: a column whose HorzSizing is off, or which the
// controller holds fixed during a sizing operation, counts as being sized as well. Without a view
// or controller the last question is answered with false.
bool TcxGridColumn::IsBeingSized() {
    if (TcxCustomGridTableItem::IsBeingSized() || !GetOptions()->GetHorzSizing()) return true;
    TcxGridTableView* View = GetGridView();
    TcxGridTableController* C = View ? View->GetController() : nullptr;
    return C && C->IsColumnFixedDuringSizing(this);
}

// The preview column is never shown as a column, whatever its own visibility flag says. The flag
// itself stays untouched, so TcxGridPreview::SetColumn can bring the column back through
// GetOwnVisible.
bool TcxGridColumn::GetVisible() { return TcxCustomGridTableItem::GetVisible() && !IsPreview(); }

// The invisibility that comes from serving as preview is not the column's own setting and must not
// be saved as if it were.
bool TcxGridColumn::IsVisibleStored() { return TcxCustomGridTableItem::IsVisibleStored() && !IsPreview(); }

TcxCustomGridTableItemOptionsClass TcxGridColumn::GetOptionsClass() { return TcxGridColumnOptions::ClassRef(); }

TcxInterfacedPersistentClass TcxGridColumn::GetStylesClass() { return TcxGridColumnStyles::ClassRef(); }

// Stored widths only need refreshing when the view stretches its columns to fit; otherwise each
// column keeps the width it was given.
void TcxGridColumn::StoreAutoWidths() {
    TcxGridTableView* View = GetGridView();
    if (View && View->GetOptionsView()->GetColumnAutoWidth()) StoreHeaderWidths();
}

bool TcxGridColumn::IsLeft() { return GetVisibleIndex() == 0; }

// The test for a negative index matters in a view without visible items: the count minus one is
// then -1, and a column whose visible index is -1 would otherwise pass as the rightmost.
bool TcxGridColumn::IsRight() {
    TcxGridTableView* View = GetGridView();
    return View && GetVisibleIndex() >= 0 && GetVisibleIndex() == View->GetVisibleItemCount() - 1;
}

// Called by SetHidden and also by TcxGridPreview::SetColumn, for the column that stops being the
// preview and for the one that becomes it, because GetHidden depends on the preview as well as on
// FHidden.
void TcxGridColumn::HiddenChanged() {
    if (TcxGridTableView* View = GetGridView()) View->RebuildFilterableItems();
    RefreshCustomizationForm();
}

// The controller may be missing while the view is being built or torn down; there is then no form
// to refresh.
void TcxGridColumn::RefreshCustomizationForm() {
    TcxGridTableView* View = GetGridView();
    if (TcxGridTableController* C = View ? View->GetController() : nullptr) C->RefreshCustomizationForm();
}

bool TcxGridColumn::GetHidingOnGrouping() {
    TcxGridTableView* View = GetGridView();
    return View && View->GetOptionsCustomize()->GetColumnHidingOnGrouping();
}

// Raises only the column's event; the view has a method of its own for its event. Without a
// handler ADone is returned as it came in, so the caller's initial value decides.
bool TcxGridColumn::DoCustomDrawFooterCell(TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo, bool& ADone) {
    if (OnCustomDrawFooterCell) OnCustomDrawFooterCell(GetGridView(), ACanvas, AViewInfo, ADone);
    return ADone;
}

bool TcxGridColumn::DoCustomDrawHeader(TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo, bool& ADone) {
    if (OnCustomDrawHeader) OnCustomDrawHeader(GetGridView(), ACanvas, AViewInfo, ADone);
    return ADone;
}

// The column's own handler runs before the view's. The view is fetched before either of them, so
// the second call does not depend on what the first handler does to the link between column and
// view.
void TcxGridColumn::DoHeaderClick() {
    TcxGridTableView* View = GetGridView();
    if (OnHeaderClick) OnHeaderClick(this);
    if (View) View->DoColumnHeaderClick(this);
}

void TcxGridColumn::DoUserFiltering(const Variant& AValue, const AnsiString& ADisplayText) {
    if (OnUserFiltering) OnUserFiltering(this, AValue, ADisplayText);
}

// True if the column or the view has a handler, since either one may draw the header. Keep it in
// step with the events that are really raised, or a handler could be passed over.
bool TcxGridColumn::HasCustomDrawHeader() {
    TcxGridTableView* View = GetGridView();
    return OnCustomDrawHeader.Assigned() || (View && View->OnCustomDrawColumnHeader.Assigned());
}

bool TcxGridColumn::HasCustomDrawFooterCell() {
    TcxGridTableView* View = GetGridView();
    return OnCustomDrawFooterCell.Assigned() || (View && View->OnCustomDrawFooterCell.Assigned());
}

// Looks in three places: an assigned value, then the default that the data binding's provider
// gives for the column's kind of data, then left alignment. The flag is needed because every
// alignment, left included, is a valid explicit choice.
TAlignment TcxGridColumn::GetFooterAlignmentHorz() {
    if (FIsFooterAlignmentHorzAssigned) return FFooterAlignmentHorz;
    TcxGridItemDataBinding* B = GetDataBinding();
    TcxCustomEditDefaultValuesProvider* P = B ? B->GetDefaultValuesProvider() : nullptr;
    return P ? P->GetDefaultAlignment() : taLeftJustify;
}

// The early return needs both the flag and an equal value. Setting left on a column that shows
// left only by default still goes through, and from then on the alignment no longer follows the
// data.
void TcxGridColumn::SetFooterAlignmentHorz(TAlignment Value) {
    if (FIsFooterAlignmentHorzAssigned && FFooterAlignmentHorz == Value) return;
    FFooterAlignmentHorz = Value;
    FIsFooterAlignmentHorzAssigned = true;
    Changed(0);
}

// Clears the flag for a moment so that the getter reports the default, then sets it again and
// compares. An assigned right alignment on a column whose data defaults to right is therefore not
// stored, while left would be. This is also why the method cannot be const.
bool TcxGridColumn::IsFooterAlignmentHorzStored() {
    if (!FIsFooterAlignmentHorzAssigned) return false;
    // Between here and the line that sets the flag again the column looks unassigned, so nothing
    // may be placed between them that returns early.
    FIsFooterAlignmentHorzAssigned = false;
    const TAlignment Default = GetFooterAlignmentHorz();
    FIsFooterAlignmentHorzAssigned = true;
    return FFooterAlignmentHorz != Default;
}

// Copies the picture into the column's own bitmap, which keeps its change handler; GlyphChanged
// does the notifying, so no Changed call is needed here. Assigning the bitmap to itself is
// skipped.
void TcxGridColumn::SetHeaderGlyph(TBitmap* Value) {
    if (FHeaderGlyph && Value != FHeaderGlyph) FHeaderGlyph->Assign(Value);
}

void TcxGridColumn::SetHeaderGlyphAlignmentHorz(TAlignment Value) {
    if (FHeaderGlyphAlignmentHorz == Value) return;
    FHeaderGlyphAlignmentHorz = Value;
    Changed(0);
}

void TcxGridColumn::SetHeaderGlyphAlignmentVert(TcxAlignmentVert Value) {
    if (FHeaderGlyphAlignmentVert == Value) return;
    FHeaderGlyphAlignmentVert = Value;
    Changed(0);
}

// Nothing is recorded in the column: the preview's link is the only source. That is why SetColumn
// has to change the link before it asks the columns to refresh.
bool TcxGridColumn::IsPreview() {
    TcxGridTableView* View = GetGridView();
    return View && View->GetPreview() && View->GetPreview()->GetColumn() == this;
}

bool TcxGridColumn::GetHidden() { return FHidden || IsPreview(); }

// Compares with the effective state, not with FHidden. For the preview column GetHidden is true in
// any case, so setting true returns at once and leaves the column's own flag as it was.
void TcxGridColumn::SetHidden(bool Value) {
    if (GetHidden() == Value) return;
    FHidden = Value;
    HiddenChanged();
}

bool TcxGridColumn::IsHiddenStored() { return FHidden && !IsPreview(); }

// --- option objects ---------------------------------------------------------------

void TcxGridTableFiltering::Published(TPublisher& P) {
    using C = TcxGridTableFiltering;
    P.Prop("CustomizeDialog", &C::GetCustomizeDialog, &C::SetCustomizeDialog).Default(true);
    P.Prop("DropDownWidth", &C::GetDropDownWidth, &C::SetDropDownWidth).Default(0);
    P.Prop("MaxDropDownCount", &C::GetMaxDropDownCount, &C::SetMaxDropDownCount).Default(15);
    P.Prop("Visible", &C::GetVisible, &C::SetVisible).Default(fvNonEmpty);
}

// Only ExpandMasterRowOnDblClick has a field and a setter body in this class's code here; the base
// receives the rest in Assign.
void TcxGridTableOptionsBehavior::Published(TPublisher& P) {
    using C = TcxGridTableOptionsBehavior;
    P.Prop("BestFitMaxRecordCount", &C::GetBestFitMaxRecordCount, &C::SetBestFitMaxRecordCount).Default(0);
    P.Prop("ExpandMasterRowOnDblClick", &C::GetExpandMasterRowOnDblClick, &C::SetExpandMasterRowOnDblClick)
        .Default(true);
    P.Prop("FocusCellOnCycle", &C::GetFocusCellOnCycle, &C::SetFocusCellOnCycle).Default(false);
    P.Prop("PullFocusing", &C::GetPullFocusing, &C::SetPullFocusing).Default(false);
}

void TcxGridTableOptionsBehavior::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridTableOptionsBehavior*>(Source))
        SetExpandMasterRowOnDblClick(S->FExpandMasterRowOnDblClick);
    TcxCustomGridTableOptionsBehavior::Assign(Source);
}

// The view data holds its own copy of this flag, so it has to be told. There is no test for an
// equal value, which means the copy is refreshed on each call. The checked cast gives null when
// there is no view data, and the field alone is then set.
void TcxGridTableOptionsBehavior::SetExpandMasterRowOnDblClick(bool Value) {
    FExpandMasterRowOnDblClick = Value;
    if (auto* Data = dynamic_cast<TcxGridViewData*>(GetGridView()->GetViewData()))
        Data->SetExpandMasterRowOnDblClick(Value);
}

void TcxGridTableOptionsCustomize::Published(TPublisher& P) {
    using C = TcxGridTableOptionsCustomize;
    P.Prop("ColumnFiltering", &C::GetColumnFiltering, &C::SetColumnFiltering).Default(true);
    P.Prop("ColumnGrouping", &C::GetColumnGrouping, &C::SetColumnGrouping).Default(true);
    P.Prop("ColumnHiding", &C::GetColumnHiding, &C::SetColumnHiding).Default(false);
    P.Prop("ColumnHidingOnGrouping", &C::GetColumnHidingOnGrouping, &C::SetColumnHidingOnGrouping).Default(true);
    P.Prop("ColumnHorzSizing", &C::GetColumnHorzSizing, &C::SetColumnHorzSizing).Default(true);
    P.Prop("ColumnMoving", &C::GetColumnMoving, &C::SetColumnMoving).Default(true);
    P.Prop("ColumnSorting", &C::GetColumnSorting, &C::SetColumnSorting).Default(true);
    P.Prop("DataRowSizing", &C::GetDataRowSizing, &C::SetDataRowSizing).Default(false);
    P.Prop("GroupRowSizing", &C::GetGroupRowSizing, &C::SetGroupRowSizing).Default(false);
}

// Grouping, moving and sorting are missing from this list because their values live in fields of
// the base, not of this class.
void TcxGridTableOptionsCustomize::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridTableOptionsCustomize*>(Source)) {
        SetColumnFiltering(S->FColumnFiltering);
        SetColumnHiding(S->FColumnHiding);
        SetColumnHidingOnGrouping(S->FColumnHidingOnGrouping);
        SetColumnHorzSizing(S->FColumnHorzSizing);
        SetDataRowSizing(S->FDataRowSizing);
        SetGroupRowSizing(S->FGroupRowSizing);
    }
    TcxCustomGridTableOptionsCustomize::Assign(Source);
}

// Notifies because the option changes what headers offer: TcxGridColumn::CanFilter reads it.
void TcxGridTableOptionsCustomize::SetColumnFiltering(bool Value) {
    if (FColumnFiltering == Value) return;
    FColumnFiltering = Value;
    Changed();
}

void TcxGridTableOptionsCustomize::SetColumnHorzSizing(bool Value) {
    if (FColumnHorzSizing == Value) return;
    FColumnHorzSizing = Value;
    Changed();
}

// The permissions the base keeps change nothing drawn until they are used.
void TcxGridTableOptionsCustomize::SetColumnGrouping(bool Value) { FItemGrouping = Value; }
// Writes straight into the base's field, so the value takes effect the next time the permission is
// asked for.
void TcxGridTableOptionsCustomize::SetColumnMoving(bool Value) { FItemMoving = Value; }
void TcxGridTableOptionsCustomize::SetColumnSorting(bool Value) { FItemSorting = Value; }

// --- view options ------------------------------------------------------------------

TcxGridTableOptionsView::TcxGridTableOptionsView(TcxCustomGridView* AGridView)
    : TcxCustomGridTableOptionsView(AGridView), FNewItemRowInfoText(LoadResString(&scxGridNewItemRowInfoText)) {}

// Colours default to clDefault, which stands for the painter's colour and is resolved by the
// Effective getters below. The text of the new item row comes from a resource, so a Stored test
// replaces a fixed Default.
void TcxGridTableOptionsView::Published(TPublisher& P) {
    using C = TcxGridTableOptionsView;
    P.Prop("CellAutoHeight", &C::GetCellAutoHeight, &C::SetCellAutoHeight).Default(false);
    P.Prop("CellTextMaxLineCount", &C::GetCellTextMaxLineCount, &C::SetCellTextMaxLineCount).Default(0);
    P.Prop("ColumnAutoWidth", &C::GetColumnAutoWidth, &C::SetColumnAutoWidth).Default(false);
    P.Prop("DataRowHeight", &C::GetDataRowHeight, &C::SetDataRowHeight).Default(0);
    P.Prop("ExpandButtonsForEmptyDetails", &C::GetExpandButtonsForEmptyDetails, &C::SetExpandButtonsForEmptyDetails)
        .Default(true);
    P.Prop("Footer", &C::GetFooter, &C::SetFooter).Default(false);
    P.Prop("GridLineColor", &C::GetGridLineColor, &C::SetGridLineColor).Default(clDefault);
    P.Prop("GridLines", &C::GetGridLines, &C::SetGridLines).Default(glBoth);
    P.Prop("GroupByBox", &C::GetGroupByBox, &C::SetGroupByBox).Default(true);
    P.Prop("GroupFooters", &C::GetGroupFooters, &C::SetGroupFooters).Default(gfInvisible);
    P.Prop("GroupRowHeight", &C::GetGroupRowHeight, &C::SetGroupRowHeight).Default(0);
    P.Prop("Header", &C::GetHeader, &C::SetHeader).Default(true);
    P.Prop("HeaderAutoHeight", &C::GetHeaderAutoHeight, &C::SetHeaderAutoHeight).Default(false);
    P.Prop("HeaderEndEllipsis", &C::GetHeaderEndEllipsis, &C::SetHeaderEndEllipsis).Default(false);
    P.Prop("HeaderHeight", &C::GetHeaderHeight, &C::SetHeaderHeight).Default(0);
    P.Prop("Indicator", &C::GetIndicator, &C::SetIndicator).Default(false);
    P.Prop("IndicatorWidth", &C::GetIndicatorWidth, &C::SetIndicatorWidth).Default(12);
    P.Prop("NewItemRow", &C::GetNewItemRow, &C::SetNewItemRow).Default(false);
    P.Prop("NewItemRowInfoText", &C::GetNewItemRowInfoText, &C::SetNewItemRowInfoText)
        .Stored(&C::IsNewItemRowInfoTextStored);
    P.Prop("NewItemRowSeparatorColor", &C::GetNewItemRowSeparatorColor, &C::SetNewItemRowSeparatorColor)
        .Default(clDefault);
    P.Prop("NewItemRowSeparatorWidth", &C::GetNewItemRowSeparatorWidth, &C::SetNewItemRowSeparatorWidth).Default(6);
    P.Prop("RowSeparatorColor", &C::GetRowSeparatorColor, &C::SetRowSeparatorColor).Default(clDefault);
    P.Prop("RowSeparatorWidth", &C::GetRowSeparatorWidth, &C::SetRowSeparatorWidth).Default(0);
}

// Each value goes through its setter, so limits are applied and dependent objects are told.
// HeaderAutoHeight is absent because it is kept by the base as the item caption setting.
void TcxGridTableOptionsView::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridTableOptionsView*>(Source)) {
        SetColumnAutoWidth(S->FColumnAutoWidth);
        SetDataRowHeight(S->FDataRowHeight);
        SetExpandButtonsForEmptyDetails(S->FExpandButtonsForEmptyDetails);
        SetFooter(S->FFooter);
        SetGridLineColor(S->FGridLineColor);
        SetGridLines(S->FGridLines);
        SetGroupByBox(S->FGroupByBox);
        SetGroupFooters(S->FGroupFooters);
        SetGroupRowHeight(S->FGroupRowHeight);
        SetHeader(S->FHeader);
        SetHeaderHeight(S->FHeaderHeight);
        SetIndicator(S->FIndicator);
        SetIndicatorWidth(S->FIndicatorWidth);
        // More than a field copy: this setter also switches the row on or off in the view data and
        // the data controller.
        SetNewItemRow(S->FNewItemRow);
        SetNewItemRowInfoText(S->FNewItemRowInfoText);
        SetNewItemRowSeparatorColor(S->FNewItemRowSeparatorColor);
        SetNewItemRowSeparatorWidth(S->FNewItemRowSeparatorWidth);
        SetRowSeparatorColor(S->FRowSeparatorColor);
        SetRowSeparatorWidth(S->FRowSeparatorWidth);
    }
    TcxCustomGridTableOptionsView::Assign(Source);
}

// The single way out for the size setters generated below, so that they all report to the view in
// the same manner.
void TcxGridTableOptionsView::SizeChanged() { GetGridView()->SizeChanged(); }

// A negative height becomes 0, the published default. This and the next method are functions of
// their own, so the limits sit apart from the generated setters that use them.
Integer TcxGridTableOptionsView::CheckDataRowHeight(Integer AValue) { return std::max(AValue, 0); }
Integer TcxGridTableOptionsView::CheckGroupRowHeight(Integer AValue) { return std::max(AValue, 0); }

// For settings that affect layout. Check is an expression over the parameter Value and is applied
// before the comparison: with 0 stored, setting a height of -5 turns into 0 and returns without a
// new layout. Comparing first would notify for nothing.
#define K_SIZE_SETTER(Name, Type, Check)                                                                       \
    void TcxGridTableOptionsView::Set##Name(Type Value) {                                                      \
        Value = Check;                                                                                         \
        if (F##Name == Value) return;                                                                          \
        F##Name = Value;                                                                                       \
        SizeChanged();                                                                                         \
    }
// For settings that alter only the look. It reports a plain change and leaves sizes alone, so a
// property that moves or resizes anything must not use it.
#define K_CHANGED_SETTER(Name, Type)                                                                           \
    void TcxGridTableOptionsView::Set##Name(Type Value) {                                                      \
        if (F##Name == Value) return;                                                                          \
        F##Name = Value;                                                                                       \
        Changed();                                                                                             \
    }
// The third argument is the value to store, limited where needed. A separator width for the new
// item row is at least 2, so setting 1 stores 2; the other widths and heights may go down to 0.
// The colours follow with the lighter setter.
K_SIZE_SETTER(ColumnAutoWidth, bool, Value)
K_SIZE_SETTER(DataRowHeight, Integer, CheckDataRowHeight(Value))
K_SIZE_SETTER(Footer, bool, Value)
K_SIZE_SETTER(GridLines, TcxGridLines, Value)
K_SIZE_SETTER(GroupByBox, bool, Value)
K_SIZE_SETTER(GroupFooters, TcxGridGroupFootersMode, Value)
K_SIZE_SETTER(GroupRowHeight, Integer, CheckGroupRowHeight(Value))
K_SIZE_SETTER(Header, bool, Value)
K_SIZE_SETTER(HeaderHeight, Integer, std::max(Value, 0))
K_SIZE_SETTER(Indicator, bool, Value)
K_SIZE_SETTER(IndicatorWidth, Integer, std::max(Value, 0))
K_SIZE_SETTER(NewItemRowSeparatorWidth, Integer, std::max(Value, 2))
K_SIZE_SETTER(RowSeparatorWidth, Integer, std::max(Value, 0))
K_CHANGED_SETTER(GridLineColor, TColor)
K_CHANGED_SETTER(NewItemRowSeparatorColor, TColor)
K_CHANGED_SETTER(RowSeparatorColor, TColor)
#undef K_SIZE_SETTER
#undef K_CHANGED_SETTER

void TcxGridTableOptionsView::SetExpandButtonsForEmptyDetails(bool Value) {
    if (FExpandButtonsForEmptyDetails == Value) return;
    FExpandButtonsForEmptyDetails = Value;
    // The view data keeps its own copy of the flag and is updated before Changed, so that anything
    // the notification triggers already works with the new value.
    if (auto* Data = dynamic_cast<TcxGridViewData*>(GetGridView()->GetViewData()))
        Data->SetExpandButtonsForEmptyDetails(Value);
    Changed();
}

// There is no field for this in the class. Both getter and setter use the base's caption setting,
// and notifying is left to the base's setter.
void TcxGridTableOptionsView::SetHeaderAutoHeight(bool Value) {
    if (GetHeaderAutoHeight() == Value) return;
    SetItemCaptionAutoHeight(Value);
}

// The flag exists in three places: here, in the view data that supplies the row, and in the data
// controller that supplies the record behind it. All of them must change together; either of the
// other two may be missing and is then skipped.
void TcxGridTableOptionsView::SetNewItemRow(bool Value) {
    if (FNewItemRow == Value) return;
    FNewItemRow = Value;
    if (auto* Data = dynamic_cast<TcxGridViewData*>(GetGridView()->GetViewData())) Data->SetNewItemRow(Value);
    if (TcxCustomDataController* D = GetGridView()->GetDataController()) D->SetNewItemRow(Value);
}

void TcxGridTableOptionsView::SetNewItemRowInfoText(const AnsiString& Value) {
    if (FNewItemRowInfoText == Value) return;
    FNewItemRowInfoText = Value;
    Changed();
}

// A text equal to the resource is not saved, so a form that never changed it keeps following the
// resource, for instance when that is translated.
bool TcxGridTableOptionsView::IsNewItemRowInfoTextStored() const {
    return FNewItemRowInfoText != LoadResString(&scxGridNewItemRowInfoText);
}

// Resolves clDefault at the time of the call instead of storing the result, so the colour follows
// the painter when the look and feel changes. The published property keeps showing clDefault.
TColor TcxGridTableOptionsView::GetGridLineColorEffective() const {
    return Effective(FGridLineColor, GetLookAndFeelPainter()->GetDefaultGridLineColor());
}

// The separator takes the painter's header colour when none is set, whereas the other two colours
// have painter defaults of their own.
TColor TcxGridTableOptionsView::GetNewItemRowSeparatorColorEffective() const {
    return Effective(FNewItemRowSeparatorColor, GetLookAndFeelPainter()->GetDefaultHeaderColor());
}

TColor TcxGridTableOptionsView::GetRowSeparatorColorEffective() const {
    return Effective(FRowSeparatorColor, GetLookAndFeelPainter()->GetDefaultRowSeparatorColor());
}

// --- preview -------------------------------------------------------------------------

void TcxGridPreview::Published(TPublisher& P) {
    using C = TcxGridPreview;
    P.Prop("AutoHeight", &C::GetAutoHeight, &C::SetAutoHeight).Default(true);
    P.Prop("Column", &C::GetColumn, &C::SetColumn);
    P.Prop("LeftIndent", &C::GetLeftIndent, &C::SetLeftIndent).Default(20);
    P.Prop("MaxLineCount", &C::GetMaxLineCount, &C::SetMaxLineCount).Default(3);
    P.Prop("Place", &C::GetPlace, &C::SetPlace).Default(ppBottom);
    P.Prop("RightIndent", &C::GetRightIndent, &C::SetRightIndent).Default(5);
    P.Prop("Visible", &C::GetVisible, &C::SetVisible).Default(false);
}

// Hides the base's accessor to give the narrower type; the preview is created by
// TcxGridTableView::CreateOptions with a table view as owner.
TcxGridTableView* TcxGridPreview::GetGridView() const {
    return static_cast<TcxGridTableView*>(TcxCustomGridOptions::GetGridView());
}

// Copies the settings and finds the matching column when a whole view is being copied. A source of
// another class only reaches the base call.
void TcxGridPreview::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridPreview*>(Source)) {
        SetAutoHeight(S->FAutoHeight);
        TcxGridColumn* Column = S->FColumn;
        // During a view copy the source's column belongs to the other view, so the item at the
        // same index here takes its place: a preview on the source's column 3 becomes one on this
        // view's column 3. An index outside this view's items gives no column. Outside a view copy
        // the column is used as it is, and SetColumn turns one from another view into null.
        if (Column && GetGridView()->IsAssigning()) {
            TcxCustomGridTableItem* Own = Column->GetIndex() >= 0 && Column->GetIndex() < GetGridView()->GetItemCount()
                                              ? GetGridView()->GetItem(Column->GetIndex())
                                              : nullptr;
            Column = dynamic_cast<TcxGridColumn*>(Own);
        }
        SetColumn(Column);
        SetLeftIndent(S->FLeftIndent);
        SetMaxLineCount(S->FMaxLineCount);
        SetPlace(S->FPlace);
        SetRightIndent(S->FRightIndent);
        SetVisible(S->FVisible);
    }
    TcxCustomGridOptions::Assign(Source);
}

// The component is already going away, so the pointer is just dropped. SetColumn would call into
// that column for its visibility.
void TcxGridPreview::Notification(TComponent* AComponent, TOperation AOperation) {
    if (AOperation == opRemove && AComponent == FColumn) FColumn = nullptr;
}

// A preview that is not visible takes no room, so its settings may change without a new layout.
void TcxGridPreview::PropertyChanged() {
    if (FVisible) GetGridView()->SizeChanged();
}

void TcxGridPreview::SetAutoHeight(bool Value) {
    if (FAutoHeight == Value) return;
    FAutoHeight = Value;
    PropertyChanged();
}

// Moves the preview role from one column to another. A column of another view is treated as null,
// which clears the preview. Null is valid and leaves no column in the role.
void TcxGridPreview::SetColumn(TcxGridColumn* Value) {
    if (Value && Value->GetGridView() != GetGridView()) Value = nullptr;
    if (FColumn == Value) return;
    TcxGridColumn* Prev = FColumn;
    // The link must change before any notification below: IsPreview reads it, and through it
    // GetVisible and GetHidden of both columns.
    FColumn = Value;
    TcxGridTableView* View = GetGridView();
    // Two columns may change at once, so the view handles it as one update. The guard calls
    // EndUpdate on every way out, an exception included; without it the view would stay locked.
    View->BeginUpdate();
    ScopeGuard End([&] { View->EndUpdate(); });
    if (Prev) {
        // The former preview returns with its own flag, not simply as visible: a column whose flag
        // was off before it became the preview stays out of sight.
        View->ItemVisibilityChanged(Prev, Prev->GetOwnVisible());
        Prev->HiddenChanged();
    }
    if (Value) {
        // Always false here, because the new preview is no longer shown as a column whatever its
        // own flag says.
        View->ItemVisibilityChanged(Value, false);
        Value->HiddenChanged();
    }
}

// Negative indents are raised to 0 before the comparison, so with 0 stored, setting -3 changes
// nothing and causes no layout.
void TcxGridPreview::SetLeftIndent(Integer Value) {
    Value = std::max(Value, 0);
    if (FLeftIndent == Value) return;
    FLeftIndent = Value;
    PropertyChanged();
}

void TcxGridPreview::SetMaxLineCount(Integer Value) {
    Value = std::max(Value, 0);
    if (FMaxLineCount == Value) return;
    FMaxLineCount = Value;
    PropertyChanged();
}

void TcxGridPreview::SetPlace(TcxGridPreviewPlace Value) {
    if (FPlace == Value) return;
    FPlace = Value;
    PropertyChanged();
}

void TcxGridPreview::SetRightIndent(Integer Value) {
    Value = std::max(Value, 0);
    if (FRightIndent == Value) return;
    FRightIndent = Value;
    PropertyChanged();
}

void TcxGridPreview::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    // Calls the view directly instead of PropertyChanged. That method tests FVisible, which is
    // already false when the preview is being switched off, so the rows would keep the room of the
    // preview.
    GetGridView()->SizeChanged();
}

// --- styles ------------------------------------------------------------------------------

void TcxGridTableViewStyles::Published(TPublisher& P) {
    using C = TcxGridTableViewStyles;
// Expands to one published property for each slot of the shared list, so the published names
// follow the accessor names and the list is the only place to add one.
#define K_PUBLISH(Name) P.Prop(#Name, &C::Get##Name, &C::Set##Name);
    K_TABLE_STYLE_SLOTS(K_PUBLISH)
#undef K_PUBLISH
    P.Prop("OnGetFooterStyle", &C::OnGetFooterStyle, &C::OnGetFooterStyle);
    P.Prop("OnGetGroupStyle", &C::OnGetGroupStyle, &C::OnGetGroupStyle);
    P.Prop("OnGetHeaderStyle", &C::OnGetHeaderStyle, &C::OnGetHeaderStyle);
    P.Prop("OnGetPreviewStyle", &C::OnGetPreviewStyle, &C::OnGetPreviewStyle);
}

void TcxGridTableViewStyles::Assign(TPersistent* Source) {
    TcxCustomGridTableViewStyles::Assign(Source);
    if (auto* S = dynamic_cast<TcxGridTableViewStyles*>(Source)) {
        // Walks the slots by number, so vsFilterBox and vsPreview have to stay the first and last
        // of this class and the numbers between them must have no gaps. A slot added after
        // vsPreview would not be copied.
        for (Integer I = vsFilterBox; I <= vsPreview; ++I) SetValue(I, S->GetValue(I));
        OnGetFooterStyle = S->OnGetFooterStyle;
        OnGetGroupStyle = S->OnGetGroupStyle;
        OnGetHeaderStyle = S->OnGetHeaderStyle;
        OnGetPreviewStyle = S->OnGetPreviewStyle;
    }
}

TcxGridTableView* TcxGridTableViewStyles::GetTableView() { return static_cast<TcxGridTableView*>(GetGridView()); }

// Last step of the style lookup. Each case first fills in all the parameters from the base, so
// that font and the like are set, and then replaces the colours with the painter's. Doing it the
// other way round would lose the painter's colours.
void TcxGridTableViewStyles::GetDefaultViewParams(Integer Index, TObject* AData, TcxStyleViewParams& AParams) {
    TcxLookAndFeelPainterClass Painter = GetGridView()->LookAndFeelPainter();
    auto* Record = dynamic_cast<TcxCustomGridRecord*>(AData);
    switch (Index) {
    case vsFilterBox:
        TcxCustomGridTableViewStyles::GetDefaultViewParams(Index, AData, AParams);
        AParams.Color = Painter->GetDefaultFilterBoxColor();
        AParams.TextColor = Painter->GetDefaultFilterBoxTextColor();
        break;
    case vsFooter:
        TcxCustomGridTableViewStyles::GetDefaultViewParams(Index, AData, AParams);
        AParams.Color = Painter->GetDefaultFooterColor();
        AParams.TextColor = Painter->GetDefaultFooterTextColor();
        break;
    // Group rows start from the content look of the record, with no particular item, because they
    // span the columns.
    case vsGroup:
        TcxCustomGridTableViewStyles::GetContentParams(Record, nullptr, AParams);
        AParams.Color = Painter->GetDefaultGroupColor();
        AParams.TextColor = Painter->GetDefaultGroupTextColor();
        break;
    case vsGroupByBox:
        TcxCustomGridTableViewStyles::GetDefaultViewParams(Index, AData, AParams);
        AParams.Color = Painter->GetDefaultGroupByBoxColor();
        AParams.TextColor = Painter->GetDefaultGroupByBoxTextColor();
        break;
    case vsHeader:
        TcxCustomGridTableViewStyles::GetDefaultViewParams(Index, AData, AParams);
        AParams.Color = Painter->GetDefaultHeaderColor();
        AParams.TextColor = Painter->GetDefaultHeaderTextColor();
        break;
    // Only the text colour is replaced. The background stays that of the content, so the row looks
    // like the data rows it is shown with.
    case vsNewItemRowInfoText:
        TcxCustomGridTableViewStyles::GetContentParams(Record, nullptr, AParams);
        AParams.TextColor = clGrayText;
        break;
    case vsIndicator:
        TcxCustomGridTableViewStyles::GetDefaultViewParams(Index, AData, AParams);
        AParams.Color = Painter->GetDefaultHeaderColor();
        break;
    case vsPreview: {
        TcxGridPreview* Preview = GetTableView()->GetPreview();
        // The base's version is named explicitly. The override in this class would send the
        // preview column to GetPreviewParams, which asks for this same slot again and would never
        // come to an end.
        TcxCustomGridTableViewStyles::GetContentParams(Record, Preview ? Preview->GetColumn() : nullptr, AParams);
        AParams.TextColor = Painter->GetDefaultPreviewTextColor();
        break;
    }
    default: TcxCustomGridTableViewStyles::GetDefaultViewParams(Index, AData, AParams);
    }
}

// The preview column's content takes the preview style instead of the ordinary content style. The
// test is on the column alone, so it holds for each record, and cells of other columns go on to
// the base.
void TcxGridTableViewStyles::GetContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                              TcxStyleViewParams& AParams) {
    TcxGridPreview* Preview = GetTableView()->GetPreview();
    if (AItem && Preview && AItem == Preview->GetColumn())
        GetPreviewParams(ARecord, AItem, AParams);
    else
        TcxCustomGridTableViewStyles::GetContentParams(ARecord, AItem, AParams);
}

// Group rows have one style for the entire row, so AItem plays no part for them. The level -1 is
// only a filler: GetGroupParams replaces it with the record's own level.
void TcxGridTableViewStyles::GetRecordContentParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                    TcxStyleViewParams& AParams) {
    if (dynamic_cast<TcxGridGroupRow*>(ARecord))
        GetGroupParams(ARecord, -1, AParams);
    else
        TcxCustomGridTableViewStyles::GetRecordContentParams(ARecord, AItem, AParams);
}

// The item is given to the event handler only; GetViewParams gets the record. TcxGridColumnStyles
// comes here when the column itself sets no footer style.
void TcxGridTableViewStyles::GetFooterParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                             TcxStyleViewParams& AParams) {
    TcxStyle* Style = nullptr;
    if (OnGetFooterStyle) OnGetFooterStyle(GetTableView(), ARecord, AItem, Style);
    GetViewParams(vsFooter, ARecord, Style, AParams);
}

// A record overrides the level passed in: called with -1 and a record on level 2, the handler sees
// 2. The parameter counts only when the record is null, which allows asking for the style of a
// level without having a row.
void TcxGridTableViewStyles::GetGroupParams(TcxCustomGridRecord* ARecord, Integer ALevel,
                                            TcxStyleViewParams& AParams) {
    if (ARecord) ALevel = ARecord->GetLevel();
    TcxStyle* Style = nullptr;
    if (OnGetGroupStyle) OnGetGroupStyle(GetTableView(), ARecord, ALevel, Style);
    GetViewParams(vsGroup, ARecord, Style, AParams);
}

// No record is involved, so the handler gets just the column and null goes on as the data object.
void TcxGridTableViewStyles::GetHeaderParams(TcxGridColumn* AColumn, TcxStyleViewParams& AParams) {
    TcxStyle* Style = nullptr;
    if (OnGetHeaderStyle) OnGetHeaderStyle(GetTableView(), AColumn, Style);
    GetViewParams(vsHeader, nullptr, Style, AParams);
}

void TcxGridTableViewStyles::GetPreviewParams(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                              TcxStyleViewParams& AParams) {
    TcxStyle* Style = nullptr;
    if (OnGetPreviewStyle) OnGetPreviewStyle(GetTableView(), ARecord, AItem, Style);
    GetViewParams(vsPreview, ARecord, Style, AParams);
}

void TcxGridTableViewStyleSheet::Published(TPublisher& P) {
    using C = TcxGridTableViewStyleSheet;
    P.Prop("Styles", &C::GetStyles, &C::SetStyles);
}

// Decides which class the sheet's styles object has; the unchecked cast in GetStyles depends on
// it.
TcxInterfacedPersistentClass TcxGridTableViewStyleSheet::GetStylesObjectClass() const {
    return TcxGridTableViewStyles::ClassRef();
}

TcxGridTableViewStyles* TcxGridTableViewStyleSheet::GetStyles() {
    return static_cast<TcxGridTableViewStyles*>(GetStylesObject());
}

// Copies the styles into the sheet's own object and takes no ownership of Value.
void TcxGridTableViewStyleSheet::SetStyles(TcxGridTableViewStyles* Value) { GetStylesObject()->Assign(Value); }

// --- background bitmaps ---------------------------------------------------------------

void TcxGridTableBackgroundBitmaps::Published(TPublisher& P) {
    using C = TcxGridTableBackgroundBitmaps;
    // The base keeps its content bitmap unpublished.
    P.Prop("Content", &C::GetContent, &C::SetContent);
#define K_PUBLISH(Name) P.Prop(#Name, &C::Get##Name, &C::Set##Name);
    K_TABLE_BITMAPS(K_PUBLISH)
#undef K_PUBLISH
}

// Walks the bitmaps by number, so bbFilterBox and bbPreview must remain the ends of an unbroken
// range; one added outside it would be left out of the copy.
void TcxGridTableBackgroundBitmaps::Assign(TPersistent* Source) {
    if (auto* S = dynamic_cast<TcxGridTableBackgroundBitmaps*>(Source))
        for (Integer I = bbFilterBox; I <= bbPreview; ++I) SetValue(I, S->GetValue(I));
    TcxCustomGridTableBackgroundBitmaps::Assign(Source);
}

// Pairs each bitmap with the style slot of the same part. The two numberings are independent, so a
// new bitmap needs a case here; without one the question goes to the base, which does not know the
// slots of this class.
Integer TcxGridTableBackgroundBitmaps::GetBitmapStyleIndex(Integer AIndex) {
    switch (AIndex) {
    case bbFilterBox: return TcxGridTableViewStyles::vsFilterBox;
    case bbFooter: return TcxGridTableViewStyles::vsFooter;
    case bbHeader: return TcxGridTableViewStyles::vsHeader;
    case bbGroup: return TcxGridTableViewStyles::vsGroup;
    case bbGroupByBox: return TcxGridTableViewStyles::vsGroupByBox;
    case bbIndicator: return TcxGridTableViewStyles::vsIndicator;
    case bbPreview: return TcxGridTableViewStyles::vsPreview;
    default: return TcxCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(AIndex);
    }
}

// --- summaries -----------------------------------------------------------------------------

namespace {

// Finds the view by way of the data controller, as a summary item holds no pointer to it. The
// result is null when the controller is not owned by a grid view or that view is not a table view,
// and callers have to expect that.
TcxGridTableView* ViewOfSummary(TcxCustomDataSummaryItem* AItem) {
    auto* Owned = dynamic_cast<IcxGridOwnedDataController*>(AItem->GetDataController());
    if (!Owned) return nullptr;
    return dynamic_cast<TcxGridTableView*>(Owned->GetGridView());
}

} // namespace

void TcxGridTableSummaryItem::Published(TPublisher& P) {
    using C = TcxGridTableSummaryItem;
    P.Prop("Column", &C::GetColumn, &C::SetColumn);
}

// The cast only fits the helper's signature, which takes a pointer that is not const; the item is
// not modified.
TcxGridTableView* TcxGridTableSummaryItem::GetGridView() const {
    return ViewOfSummary(const_cast<TcxGridTableSummaryItem*>(this));
}

// The link can hold another kind of object or none. The checked cast gives null in both cases.
TcxGridColumn* TcxGridTableSummaryItem::GetColumn() const { return dynamic_cast<TcxGridColumn*>(GetItemLink()); }

void TcxGridTableSummaryItem::SetColumn(TcxGridColumn* Value) { SetItemLink(Value); }

// A summary item gives no name of its own to the stored layout, so the name is emptied instead of
// being left as the caller passed it.
void TcxGridTableSummaryItem::GetStoredObjectName(AnsiString& AObjectName) { AObjectName.clear(); }

bool TcxGridTableSummaryItem::GetStoredProperties(TStrings* AProperties) {
    AProperties->Add("Column");
    return false;
}

// Stores the name that the column uses for layouts, not a pointer or an index, so the link
// survives a change in column order. Without a column the name is empty.
void TcxGridTableSummaryItem::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    if (AName == "Column") AValue = Variant(cxGridStoredNameOfItem(GetColumn()));
}

// The reverse of GetStoredPropertyValue. An empty name, one that no item carries, or a missing
// view gives null, which clears the link instead of keeping the old one.
void TcxGridTableSummaryItem::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    if (AName != "Column") return;
    SetColumn(dynamic_cast<TcxGridColumn*>(cxGridFindItemByStoredName(GetGridView(), VarToStr(AValue))));
}

void TcxGridTableSummaryGroupItemLink::Published(TPublisher& P) {
    using C = TcxGridTableSummaryGroupItemLink;
    P.Prop("Column", &C::GetColumn, &C::SetColumn);
}

TcxGridTableView* TcxGridTableSummaryGroupItemLink::GetGridView() const {
    return ViewOfSummary(const_cast<TcxGridTableSummaryGroupItemLink*>(this));
}

TcxGridColumn* TcxGridTableSummaryGroupItemLink::GetColumn() const {
    return dynamic_cast<TcxGridColumn*>(GetItemLink());
}

void TcxGridTableSummaryGroupItemLink::SetColumn(TcxGridColumn* Value) { SetItemLink(Value); }

void TcxGridTableSummaryGroupItemLink::GetStoredObjectName(AnsiString& AObjectName) { AObjectName.clear(); }

bool TcxGridTableSummaryGroupItemLink::GetStoredProperties(TStrings* AProperties) {
    AProperties->Add("Column");
    return true;
}

// Writes the component name of the column, while TcxGridTableSummaryItem writes its stored object
// name. SetStoredPropertyValue below compares with GetName, so the two methods have to keep using
// the same kind of name.
void TcxGridTableSummaryGroupItemLink::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    if (AName != "Column") return;
    TcxGridColumn* Column = GetColumn();
    AValue = Variant(Column ? Column->GetName() : AnsiString());
}

void TcxGridTableSummaryGroupItemLink::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    if (AName != "Column") return;
    // Cleared before the search, so a name that matches nothing, or a missing view, leaves the
    // link empty instead of pointing at the earlier column.
    SetColumn(nullptr);
    const AnsiString Name = VarToStr(AValue);
    TcxGridTableView* View = GetGridView();
    if (!View) return;
    for (Integer I = 0; I < View->GetItemCount(); ++I)
        if (View->GetItem(I)->GetName() == Name) {
            // Another kind of item under that name is a bad layout.
            SetColumn(As<TcxGridColumn>(View->GetItem(I)));
            return;
        }
}

// --- the view --------------------------------------------------------------------------------

TcxGridTableView::TcxGridTableView(TComponent* AOwner) : TcxCustomGridTableView(AOwner) {}

// The base's destructor reaches only its own options: the preview goes here.
TcxGridTableView::~TcxGridTableView() {
    // Freed without Free: the form still goes while the view is whole.
    CloseCustomizationForm();
    // Also clears the pointer, so the preview is not released a second time should DestroyOptions
    // have run or still run.
    FreeAndNil(FPreview);
}

void TcxGridTableView::BeforeDestruction() {
    // The form reads the view's columns and painter: it goes first.
    CloseCustomizationForm();
    TcxCustomGridTableView::BeforeDestruction();
}

// Reached from both BeforeDestruction and the destructor, so it has to bear being repeated.
// GetController uses a checked cast and gives null once the controller is gone.
void TcxGridTableView::CloseCustomizationForm() {
    if (TcxGridTableController* C = GetController()) C->SetCustomizing(false);
}

void TcxGridTableView::Published(TPublisher& P) {
    using C = TcxGridTableView;
#define K_PUBLISH(Type, Name) P.Prop(#Name, &C::Get##Name, &C::Set##Name);
    K_TABLE_VIEW_OPTIONS(K_PUBLISH)
#undef K_PUBLISH
    P.Prop("Preview", &C::GetPreview, &C::SetPreview);
// The same macro name as above but with the arguments the other way round, because the event list
// passes the name first and the option list the type first.
#define K_PUBLISH(Name, Type) P.Prop(#Name, &C::Name, &C::Name);
    K_TABLE_VIEW_EVENTS(K_PUBLISH)
#undef K_PUBLISH
    // The base keeps this one unpublished.
    P.Prop("OnFilterControlDialogShow", &C::OnFilterControlDialogShow, &C::OnFilterControlDialogShow);
}

// Adds this class's four names before the base's and returns the base's answer. Each of the names
// has a branch in the two methods that follow.
bool TcxGridTableView::GetStoredProperties(TStrings* AProperties) {
    for (const char* Name : {"Footer", "GroupByBox", "GroupFooters", "NewItemRow"}) AProperties->Add(Name);
    return TcxCustomGridTableView::GetStoredProperties(AProperties);
}

// The group footers have three modes but are stored as a yes or no: gfVisibleWhenExpanded gives
// true, while gfInvisible and gfAlwaysVisible both give false.
void TcxGridTableView::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
    TcxGridTableOptionsView* O = GetOptionsView();
    if (AName == "Footer")
        AValue = Variant(O->GetFooter());
    else if (AName == "GroupByBox")
        AValue = Variant(O->GetGroupByBox());
    else if (AName == "GroupFooters")
        AValue = Variant(O->GetGroupFooters() == gfVisibleWhenExpanded);
    else if (AName == "NewItemRow")
        AValue = Variant(O->GetNewItemRow());
    else
        TcxCustomGridTableView::GetStoredPropertyValue(AName, AValue);
}

// Values are turned into text first and then read as a yes or no, so it makes no difference
// whether the layout hands over a Boolean or a string. The option setters do the rest, including
// telling the view.
void TcxGridTableView::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
    TcxGridTableOptionsView* O = GetOptionsView();
    if (AName == "Footer") {
        O->SetFooter(StoredTextToBool(VarToStr(AValue)));
    } else if (AName == "GroupByBox") {
        O->SetGroupByBox(StoredTextToBool(VarToStr(AValue)));
    } else if (AName == "GroupFooters") {
        // "False" is written for both other modes: a view that shows its
        // group footers always keeps doing so.
        if (StoredTextToBool(VarToStr(AValue)))
            O->SetGroupFooters(gfVisibleWhenExpanded);
        else if (O->GetGroupFooters() != gfAlwaysVisible)
            O->SetGroupFooters(gfInvisible);
    } else if (AName == "NewItemRow") {
        O->SetNewItemRow(StoredTextToBool(VarToStr(AValue)));
    } else {
        TcxCustomGridTableView::SetStoredPropertyValue(AName, AValue);
    }
}

// The preview is not among the base's options, so it is added after them and released before them
// in DestroyOptions. GetPreviewClass lets a derived view supply its own class, which must descend
// from TcxGridPreview because of the unchecked cast.
void TcxGridTableView::CreateOptions() {
    TcxCustomGridTableView::CreateOptions();
    FPreview = static_cast<TcxGridPreview*>(GetPreviewClass()->Create(this));
}

void TcxGridTableView::DestroyOptions() {
    FreeAndNil(FPreview);
    TcxCustomGridTableView::DestroyOptions();
}

// Copies the parts this class adds around the base's copy. A source that is not a table view still
// gets the base copy, without options, events or preview from here.
void TcxGridTableView::DoAssign(TcxCustomGridView* ASource) {
    auto* S = dynamic_cast<TcxGridTableView*>(ASource);
    if (S) {
        GetOptionsCustomize()->Assign(S->GetOptionsCustomize());
// Copies each handler of the same list that Published uses, so an event added to the list is both
// published and copied.
#define K_COPY(Name, Type) Name = S->Name;
        K_TABLE_VIEW_EVENTS(K_COPY)
#undef K_COPY
    }
    TcxCustomGridTableView::DoAssign(ASource);
    // Has to come last: the preview looks up its column by index among this view's items, so those
    // must already match the source's.
    if (S) FPreview->Assign(S->FPreview);
}

// While the filter popup is open it may have taken the focus, and the view must still count as
// focused. GetFilterPopupIfMade is used so that merely asking does not create a popup.
bool TcxGridTableView::IsFocused() {
    if (TcxCustomGridTableView::IsFocused()) return true;
    TcxGridTableController* C = GetController();
    TcxGridFilterPopup* Popup = C ? C->GetFilterPopupIfMade() : nullptr;
    return Popup && Popup->GetVisible();
}

// Beyond the base's reasons, a new width changes the layout when columns are stretched to it, when
// an active preview wraps its text to it, or when the view has detail views.
bool TcxGridTableView::DependsOnWidth() {
    return TcxCustomGridTableView::DependsOnWidth() || GetOptionsView()->GetColumnAutoWidth() ||
           (FPreview && FPreview->GetActive()) || IsMaster();
}

void TcxGridTableView::PropagateToClones() {
    TcxCustomGridTableView::PropagateToClones();
    if (TcxGridTableController* C = GetController()) C->RefreshCustomizationForm();
}

bool TcxGridTableView::CanViewInfoAccept() { return TcxCustomGridTableView::CanViewInfoAccept() && !IsMaster(); }

bool TcxGridTableView::CanRecordAutoHeight() {
    if (!TcxCustomGridTableView::CanRecordAutoHeight()) return false;
    // A closing grid line under the last row changes the height of the
    // rows, which the estimate does not know; the rows know when they draw it.
    auto* VI = dynamic_cast<TcxGridTableViewInfo*>(TcxCustomGridTableView::GetViewInfo());
    TcxGridRowsViewInfo* Rows = VI ? VI->GetRowsViewInfo() : nullptr;
    if (Rows && Rows->HasLastHorzGridLine(nullptr)) return false;
    // A visible preview, group rows and details give rows different heights, so any of them rules
    // this out. The test is on GetVisible, so a preview switched on without a column counts too.
    return !FPreview->GetVisible() && GetGroupedColumnCount() == 0 && !IsMaster();
}

// Both links are cut before the base removes the item, because SetColumn still reports the item's
// visibility to the view and the controller is told about a column that still belongs to it. Items
// that are not columns skip the controller.
void TcxGridTableView::RemoveItem(TcxCustomGridTableItem* AItem) {
    if (FPreview && FPreview->GetColumn() == AItem) FPreview->SetColumn(nullptr);
    if (auto* C = GetController())
        if (auto* Column = dynamic_cast<TcxGridColumn*>(AItem)) C->ColumnRemoved(Column);
    TcxCustomGridTableView::RemoveItem(AItem);
}

// The form is refreshed after the base has dealt with the change, so that it lists the new state.
void TcxGridTableView::ItemVisibilityChanged(TcxCustomGridTableItem* AItem, bool AVisible) {
    TcxCustomGridTableView::ItemVisibilityChanged(AItem, AVisible);
    if (TcxGridTableController* C = GetController()) C->RefreshCustomizationForm();
}

const TComponentMeta* TcxGridTableView::GetItemClass() { return TcxGridColumn::ClassRef(); }

TcxCustomDataControllerClass TcxGridTableView::GetDataControllerClass() {
    return TcxCustomGridTableView::GetDataControllerClass();
}

// These methods decide which helper objects the view works with. GetViewData and GetViewInfo cast
// to the classes named here without a check, so a derived view may only return descendants of
// them.
TcxGridViewHandlerClass TcxGridTableView::GetControllerClass() { return TcxGridTableController::ClassRef(); }
TcxGridViewHandlerClass TcxGridTableView::GetPainterClass() { return TcxGridTablePainter::ClassRef(); }
TcxGridViewHandlerClass TcxGridTableView::GetViewDataClass() { return TcxGridViewData::ClassRef(); }
TcxGridViewHandlerClass TcxGridTableView::GetViewInfoCacheClass() { return TcxGridTableViewInfoCache::ClassRef(); }
TcxGridViewHandlerClass TcxGridTableView::GetViewInfoClass() { return TcxGridTableViewInfo::ClassRef(); }
TcxCustomGridOptionsClass TcxGridTableView::GetBackgroundBitmapsClass() {
    return TcxGridTableBackgroundBitmaps::ClassRef();
}
TcxCustomGridOptionsClass TcxGridTableView::GetOptionsSelectionClass() {
    return TcxGridTableOptionsSelection::ClassRef();
}
TcxCustomGridOptionsClass TcxGridTableView::GetOptionsViewClass() { return TcxGridTableOptionsView::ClassRef(); }
TcxInterfacedPersistentClass TcxGridTableView::GetStylesClass() { return TcxGridTableViewStyles::ClassRef(); }
TcxCustomGridOptionsClass TcxGridTableView::GetFilteringClass() { return TcxGridTableFiltering::ClassRef(); }
TcxCustomGridOptionsClass TcxGridTableView::GetOptionsBehaviorClass() {
    return TcxGridTableOptionsBehavior::ClassRef();
}
TcxCustomGridOptionsClass TcxGridTableView::GetOptionsCustomizeClass() {
    return TcxGridTableOptionsCustomize::ClassRef();
}
// The class adds nothing, but the view hands its data options out as one.
TcxCustomGridOptionsClass TcxGridTableView::GetOptionsDataClass() { return TcxGridTableOptionsData::ClassRef(); }
TCollectionItemClass TcxGridTableView::GetSummaryGroupItemLinkClass() {
    return TcxGridTableSummaryGroupItemLink::ClassRef();
}
TCollectionItemClass TcxGridTableView::GetSummaryItemClass() { return TcxGridTableSummaryItem::ClassRef(); }

// No horizontal scrolling while the grid is locked for an update, nor in a master view that is
// grouped. A master view without grouping, or a grouped view without details, may scroll.
bool TcxGridTableView::CanOffsetHorz() {
    TcxCustomGrid* Grid = GetControl();
    if (Grid && Grid->GetUpdateLockCount() != 0) return false;
    return !(IsMaster() && GetGroupedColumnCount() > 0);
}

TcxCustomGridOptionsClass TcxGridTableView::GetPreviewClass() { return TcxGridPreview::ClassRef(); }

void TcxGridTableView::DoColumnHeaderClick(TcxGridColumn* AColumn) {
    if (OnColumnHeaderClick) OnColumnHeaderClick(this, AColumn);
}

void TcxGridTableView::DoColumnPosChanged(TcxGridColumn* AColumn) {
    if (OnColumnPosChanged) OnColumnPosChanged(this, AColumn);
}

void TcxGridTableView::DoColumnSizeChanged(TcxGridColumn* AColumn) {
    if (OnColumnSizeChanged) OnColumnSizeChanged(this, AColumn);
}

// Raises only the view's event. As with the column's method, ADone is returned unchanged when
// there is no handler, and the same holds for the other drawing methods below.
bool TcxGridTableView::DoCustomDrawColumnHeader(TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo,
                                                bool& ADone) {
    if (OnCustomDrawColumnHeader) OnCustomDrawColumnHeader(this, ACanvas, AViewInfo, ADone);
    return ADone;
}

bool TcxGridTableView::DoCustomDrawFooterCell(TcxCanvas* ACanvas, TcxGridColumnHeaderViewInfo* AViewInfo,
                                              bool& ADone) {
    if (OnCustomDrawFooterCell) OnCustomDrawFooterCell(this, ACanvas, AViewInfo, ADone);
    return ADone;
}

bool TcxGridTableView::DoCustomDrawGroupCell(TcxCanvas* ACanvas, TcxGridTableCellViewInfo* AViewInfo, bool& ADone) {
    if (OnCustomDrawGroupCell) OnCustomDrawGroupCell(this, ACanvas, AViewInfo, ADone);
    return ADone;
}

bool TcxGridTableView::DoCustomDrawIndicatorCell(TcxCanvas* ACanvas,
                                                 TcxCustomGridIndicatorItemViewInfo* AViewInfo, bool& ADone) {
    if (OnCustomDrawIndicatorCell) OnCustomDrawIndicatorCell(this, ACanvas, AViewInfo, ADone);
    return ADone;
}

bool TcxGridTableView::DoCustomDrawPartBackground(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo,
                                                  bool& ADone) {
    if (OnCustomDrawPartBackground) OnCustomDrawPartBackground(this, ACanvas, AViewInfo, ADone);
    return ADone;
}

void TcxGridTableView::DoCustomization() {
    if (OnCustomization) OnCustomization(this);
}

void TcxGridTableView::DoLeftPosChanged() {
    if (OnLeftPosChanged) OnLeftPosChanged(this);
}

// The cast relies on GetItemClass, which makes the view's items columns. The index is handed on as
// it is, whereas GetGroupedColumn checks its own.
TcxGridColumn* TcxGridTableView::GetColumn(Integer AIndex) const {
    return static_cast<TcxGridColumn*>(GetItem(AIndex));
}

TcxGridColumn* TcxGridTableView::GetVisibleColumn(Integer AIndex) const {
    return static_cast<TcxGridColumn*>(GetVisibleItem(AIndex));
}

Integer TcxGridTableView::GetGroupedColumnCount() const {
    TcxCustomDataController* D = GetDataController();
    return D ? D->GetGroups()->GetGroupingItemCount() : 0;
}

// AIndex counts the grouping levels, not the columns, and the data controller translates it. If
// the view is grouped first by item 4 and then by item 1, index 0 gives column 4 and index 1 gives
// column 1. An index outside the levels gives null.
TcxGridColumn* TcxGridTableView::GetGroupedColumn(Integer AIndex) const {
    TcxCustomDataController* D = GetDataController();
    if (!D || AIndex < 0 || AIndex >= D->GetGroups()->GetGroupingItemCount()) return nullptr;
    return dynamic_cast<TcxGridColumn*>(GetItem(D->GetGroups()->GetGroupingItemIndex(AIndex)));
}

bool TcxGridTableView::IsMaster() const { return GetLevel() && GetLevel()->IsMaster(); }

// Checked, unlike the two accessors below, since it is also called while the view is being torn
// down; callers test the result for null.
TcxGridTableController* TcxGridTableView::GetController() const {
    return dynamic_cast<TcxGridTableController*>(TcxCustomGridTableView::GetController());
}

TcxGridViewData* TcxGridTableView::GetViewData() const {
    return static_cast<TcxGridViewData*>(TcxCustomGridTableView::GetViewData());
}

TcxGridTableViewInfo* TcxGridTableView::GetViewInfo() const {
    return static_cast<TcxGridTableViewInfo*>(TcxCustomGridTableView::GetViewInfo());
}

// Generates a typed getter and setter for each option object. The getter casts without a check and
// so depends on the class methods above; the setter copies the values into the view's own object
// instead of replacing it.
#define K_DEFINE(Type, Name)                                                                                   \
    Type* TcxGridTableView::Get##Name() const { return static_cast<Type*>(TcxCustomGridTableView::Get##Name()); } \
    void TcxGridTableView::Set##Name(Type* Value) { Get##Name()->Assign(Value); }
K_TABLE_VIEW_OPTIONS(K_DEFINE)
#undef K_DEFINE

// --- registration ---------------------------------------------------------------------------

AnsiString cxGridStoredNameOfItem(TcxCustomGridTableItem* AItem) {
    // Stays empty for a null item, and cxGridFindItemByStoredName in turn finds nothing for an
    // empty name, so a missing column survives saving and loading as a missing column.
    AnsiString Name;
    if (AItem) AItem->GetStoredObjectName(Name);
    return Name;
}

// Compares the full name with each item in turn and takes the first match, so with duplicate names
// the item with the lowest index wins.
TcxCustomGridTableItem* cxGridFindItemByStoredName(TcxCustomGridTableView* AView, const AnsiString& AName) {
    if (!AView || AName.empty()) return nullptr;
    for (Integer I = 0; I < AView->GetItemCount(); ++I)
        if (cxGridStoredNameOfItem(AView->GetItem(I)) == AName) return AView->GetItem(I);
    return nullptr;
}

TcxRegisteredClasses* cxGridRegisteredViews() {
    // Created on the first call, not at program start. Registration objects in different source
    // files start in no fixed order, and this way the list exists for whichever comes first.
    static TcxRegisteredClasses Views(true);
    return &Views;
}

namespace {

struct TTableViewRegistration {
    TTableViewRegistration() {
        cxGridRegisteredViews()->Register(TcxGridTableView::ClassRef(), "Table");
        RegisterClasses({TcxGridColumn::ClassRef(), TcxGridTableViewStyleSheet::ClassRef()});
    }
    // The list is still there at this point: it was completed inside this object's constructor,
    // and static objects are destroyed in the reverse order of their completion.
    ~TTableViewRegistration() { cxGridRegisteredViews()->Unregister(TcxGridTableView::ClassRef()); }
};

// Exists for its side effects: building it registers the view class under its name and makes the
// column and style sheet classes known, before any form that uses them is loaded.
const TTableViewRegistration Registration;

} // namespace

// --- the column's cells in the parts ----------------------------------------------------------

Integer TcxGridColumn::CalculatePartsBestFitWidth() { return cxGridColumnPartsBestFitWidth(this); }

// Stores the header widths of the entire view, not just this column's, because stretched columns
// share out one width between them.
void TcxGridColumn::StoreHeaderWidths() { cxGridStoreHeaderWidths(GetGridView()); }
