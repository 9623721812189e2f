/*
 * Connects a grid's table view to a data set. The controller offers scrolling by the data set's
 * own record numbers when IsDataSetScrolling allows it; otherwise its scroll methods answer false
 * or -1. Data set events run the engine's handling first and then refresh the view's links,
 * navigators or scroll bars. Each item's binding passes its index to the controller to read or
 * change the field name, and takes the default caption, width and editor from the field found that
 * way. The last scroll position is the only state the controller adds.
 */
#include "ui/grid/cxGridDBDataController.h"

#include "platform/db/DataSource.h"
#include "platform/db/DB.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/List.h"
#include "ui/data/cxDBDataFilter.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDataControllerAnswers.h"
#include "ui/grid/cxStorage.h"

#include <algorithm>

// The member bodies are in cxGridDataControllerAnswers.h, included above; this generates them for
// the data set base.
template class TcxGridDataControllerAnswers<TcxDBDataController>;

namespace {
// Saving and loading the filter both compare against this one constant. Changing its text would
// leave the setting unread in layouts already saved.
const char* const cFilterAutoDataSetFilter = "FilterAutoDataSetFilter";
}

// --- TcxGridDBDataController --------------------------------------------------

TcxGridDBDataController::TcxGridDBDataController(TComponent* AOwner) : TcxGridDataControllerAnswers(AOwner) {}

void TcxGridDBDataController::Published(TPublisher& P) {
    using C = TcxGridDBDataController;
    P.Prop("DataModeController", &C::GetDataModeController, &C::SetDataModeController);
    P.Prop("DataSource", &C::GetDataSource, &C::SetDataSource);
    P.Prop("DetailKeyFieldNames", &C::GetDetailKeyFieldNames, &C::SetDetailKeyFieldNames);
    P.Prop("KeyFieldNames", &C::GetKeyFieldNames, &C::SetKeyFieldNames);
    P.Prop("MasterKeyFieldNames", &C::GetMasterKeyFieldNames, &C::SetMasterKeyFieldNames);
    // Filter and Summary get no setter: they are changed through the object the getter returns,
    // not replaced by another.
    P.Prop("Filter", &C::GetDBFilter, nullptr);
    P.Prop("Options", &C::GetOptions, &C::SetOptions)
        .Default(TcxDataControllerOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding});
    P.Prop("Summary", &C::GetSummary, nullptr);
    P.Prop("OnCompare", &C::OnCompare, &C::OnCompare);
    P.Prop("OnDataChanged", &C::OnDataChanged, &C::OnDataChanged);
    P.Prop("OnDetailHasChildren", &C::OnDetailHasChildren, &C::OnDetailHasChildren);
    P.Prop("OnGroupingChanged", &C::OnGroupingChanged, &C::OnGroupingChanged);
    P.Prop("OnRecordChanged", &C::OnRecordChanged, &C::OnRecordChanged);
    P.Prop("OnSortingChanged", &C::OnSortingChanged, &C::OnSortingChanged);
}

bool TcxGridDBDataController::IsDataSetScrolling() {
    TcxCustomGridTableView* View = GetTableView();
    return IsGridMode() && IsDataSetSequenced() && View && View->CanRecordAutoHeight();
}

bool TcxGridDBDataController::ScrollByRecord(bool AForward) {
    if (!IsDataSetScrolling()) return false;
    // The view is not checked for null here because IsDataSetScrolling has already required one.
    // An override of that method has to keep this promise.
    TcxCustomGridTableController* C = GetTableView()->GetController();
    if (AForward)
        C->GoToNext(false, false);
    else
        C->GoToPrev(false, false);
    // True means that the request was taken here, not that the focus moved: the result of the move
    // is not looked at.
    return true;
}

bool TcxGridDBDataController::ScrollByPage(bool AForward) {
    if (!IsDataSetScrolling()) return false;
    TcxCustomGridTableController* C = GetTableView()->GetController();
    if (AForward)
        C->FocusNextPage(false);
    else
        C->FocusPrevPage(false);
    return true;
}

TcxGridItemDataBindingClass TcxGridDBDataController::GetItemDataBindingClass() {
    return TcxGridItemDBDataBinding::ClassRef();
}

TcxInterfacedPersistentClass TcxGridDBDataController::GetItemDefaultValuesProviderClass() {
    return TcxGridDBDefaultValuesProvider::ClassRef();
}

// In grid mode the bounds come from the data set through IsBOF and IsEOF; in the other modes the
// shared answer of the base template is used.
bool TcxGridDBDataController::IsFirstRecordFocused() {
    return IsGridMode() ? IsBOF() : TcxGridDataControllerAnswers::IsFirstRecordFocused();
}

bool TcxGridDBDataController::IsLastRecordFocused() {
    return IsGridMode() ? IsEOF() : TcxGridDataControllerAnswers::IsLastRecordFocused();
}

bool TcxGridDBDataController::GetStoredFilterValue(const AnsiString& AName, Variant& AValue) {
    // False tells the caller that the name is not one of this controller's, and AValue is left as
    // it was.
    if (AName != cFilterAutoDataSetFilter) return false;
    AValue = Variant(GetDBFilter()->GetAutoDataSetFilter());
    return true;
}

bool TcxGridDBDataController::SetStoredFilterValue(const AnsiString& AName, const Variant& AValue) {
    if (AName != cFilterAutoDataSetFilter) return false;
    // The value passes through text, so it is read by the same parser whether the storage returns
    // a Boolean or a string.
    GetDBFilter()->SetAutoDataSetFilter(StoredTextToBool(VarToStr(AValue)));
    return true;
}

// Turns the data set's record number, counted from 1, into a bar position counted from 0: record 5
// gives 4. If an insert then starts, the answer stays 4 until the data set leaves that state.
Integer TcxGridDBDataController::GetScrollPosition() {
    Integer Result = -1;
    if (IsDataSetScrolling()) {
        TDataSet* DS = GetDataSet();
        // An inserted record has no number yet: the bar stays where it was.
        if (DS && DS->GetState() == dsInsert)
            Result = FLastScrollPosition;
        else
            Result = GetDataSetRecNo() - 1;
    }
    // Stored on each call, including the -1 given when the data set does not drive the scrolling,
    // so an insert after such a call starts from -1.
    FLastScrollPosition = Result;
    return Result;
}

// Adds one screen less one record to the count, so that the last record can be scrolled to the
// top. With 100 records and 10 visible the result is 109, and a bar with a page of 10 then ends at
// 109 - 10 = 99, the position of record 100.
Integer TcxGridDBDataController::GetScrollRecordCount() {
    if (!IsDataSetScrolling()) return -1;
    return GetDataSetRecordCount() + GetTableView()->GetViewInfo()->GetVisibleRecordCount() - 1;
}

bool TcxGridDBDataController::SetScrollPosition(Integer APosition) {
    if (!IsDataSetScrolling()) return false;
    // The reverse of GetScrollPosition: position 0 selects record 1.
    SetDataSetRecNo(APosition + 1);
    return true;
}

// Reports the component that owns the data source when it differs from the view's owner, as with a
// data source kept on a separate data module. The list is only added to, and an owner already in
// it is not added twice.
void TcxGridDBDataController::GetFakeComponentLinks(TList* AList) {
    TDataSource* Source = GetDataSource();
    TComponent* Owner = Source ? Source->Owner() : nullptr;
    TcxCustomGridTableView* View = GetTableView();
    if (!Owner || (View && Owner == View->Owner())) return;
    if (AList->IndexOf(Owner) < 0) AList->Add(Owner);
}

void TcxGridDBDataController::DoDataSourceChanged() {
    TcxDBDataController::DoDataSourceChanged();
    if (TcxCustomGridTableView* View = GetTableView()) View->UpdateFakeComponentLinks();
}

void TcxGridDBDataController::DoInsertOperationChanged() {
    TcxDBDataController::DoInsertOperationChanged();
    if (TcxCustomGridTableView* View = GetTableView()) View->RefreshNavigators();
}

Integer TcxGridDBDataController::GetDefaultGridModeBufferCount() {
    TcxCustomGridTableView* View = GetTableView();
    const Integer Count = View && View->GetViewInfo() ? View->GetViewInfo()->GetMaxVisibleRecordCount() : 0;
    // Zero stands for a view without view info as well as for one that reports no room for
    // records; in both cases the engine's own default is used.
    return Count != 0 ? Count : TcxDBDataController::GetDefaultGridModeBufferCount();
}

void TcxGridDBDataController::DoGridModeDataScrolled() {
    TcxDBDataController::DoGridModeDataScrolled();
    TcxCustomGridTableView* View = GetTableView();
    // The grid control can be absent while the view exists, so both are checked before the bars
    // are updated.
    if (TcxCustomGrid* Grid = View ? View->GetControl() : nullptr) Grid->UpdateScrollBars();
}

// --- TcxGridItemDBDataBinding --------------------------------------------------

void TcxGridItemDBDataBinding::Published(TPublisher& P) {
    using C = TcxGridItemDBDataBinding;
    P.Prop("FieldName", &C::GetFieldName, &C::SetFieldName);
}

TcxGridDBDataController* TcxGridItemDBDataBinding::GetDBDataController() const {
    return dynamic_cast<TcxGridDBDataController*>(GetDataController());
}

// An item with a negative index has no column in the controller, so it reads as an empty name.
// SetFieldName ignores such an item, and GetField gives null for it.
AnsiString TcxGridItemDBDataBinding::GetFieldName() const {
    TcxGridDBDataController* C = GetDBDataController();
    return C && GetItem()->GetIndex() >= 0 ? C->GetItemFieldName(GetItem()->GetIndex()) : AnsiString();
}

void TcxGridItemDBDataBinding::SetFieldName(const AnsiString& Value) {
    TcxGridDBDataController* C = GetDBDataController();
    if (C && GetItem()->GetIndex() >= 0) C->ChangeFieldName(GetItem()->GetIndex(), Value);
}

TField* TcxGridItemDBDataBinding::GetField() const {
    TcxGridDBDataController* C = GetDBDataController();
    return C && GetItem()->GetIndex() >= 0 ? C->GetItemDataSetField(GetItem()->GetIndex()) : nullptr;
}

void TcxGridItemDBDataBinding::Assign(TPersistent* Source) {
    // The field name is set first and the base then copies the value type, so the source's value
    // type is the last one applied. A source that is not a data set binding still passes on its
    // value type and data.
    if (auto* S = dynamic_cast<TcxGridItemDBDataBinding*>(Source)) SetFieldName(S->GetFieldName());
    TcxGridItemDataBinding::Assign(Source);
}

void TcxGridItemDBDataBinding::DataChanged() {
    TcxGridItemDataBinding::DataChanged();
    // Hands the current field to the default values provider again, since the field may have
    // changed. GetField can be null here, and that null is passed on.
    if (auto* P = dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(GetDefaultValuesProvider()))
        P->SetField(GetField());
}

void TcxGridItemDBDataBinding::GetDefaultCaption(AnsiString& ACaption) {
    TField* Field = GetField();
    // Without a field the caption falls back to the field name, so a column still has a heading
    // while no field is found.
    ACaption = Field ? Field->GetDisplayName() : GetFieldName();
}

TcxEditRepositoryItem* TcxGridItemDBDataBinding::GetDefaultRepositoryItem() {
    // At program end the registry can go before the last grid: the default
    // repository's items, freed after it, tell their columns.
    auto* Registry = GetDBEditRepositoryItemsRegistry();
    return Registry ? Registry->GetItemByField(GetField()) : nullptr;
}

// The width is the field's display width in "0" characters of the item's content font, plus 4. A
// "0" 7 wide and a display width of 10 give 74. Without a field or a canvas it is 64, and the
// item's minimum width is the lower limit in either case.
Integer TcxGridItemDBDataBinding::GetDefaultWidth() {
    Integer Result = 64;
    TField* Field = GetField();
    TcxCustomGridTableView* View = GetGridView();
    TcxCanvas* Canvas = View && View->GetViewInfo() ? View->GetViewInfo()->GetCanvas() : nullptr;
    if (Field && Canvas) {
        TcxStyleViewParams Params;
        GetItem()->GetStyles()->GetContentParams(nullptr, Params);
        if (Params.Font) Canvas->SetFont(Params.Font);
        Result = Canvas->TextWidth("0") * Field->GetDisplayWidth() + 4;
    }
    return std::max(Result, GetItem()->GetMinWidth());
}

// --- TcxGridDBDefaultValuesProvider ---------------------------------------------

bool TcxGridDBDefaultValuesProvider::HasDisplayFormat(bool) {
    // Uses the same rule as the unbound provider through its static method, since the two classes
    // share no grid base. The argument plays no part.
    return TcxGridDefaultValuesProvider::IsItemDisplayFormatDefined(GetDataBinding());
}
