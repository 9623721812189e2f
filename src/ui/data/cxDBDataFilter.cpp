/*
 * Carries a change of the filter criteria to the data set, to the application's handler and to the
 * row engine. DoChanged is the centre: it first ends a pending edit, then offers the filter text
 * to OnBeforeChange, then writes it to the data set when AutoDataSetFilter applies, and last lets
 * the base class react. IsFiltering is its counterpart and keeps the row engine from filtering
 * what one of the other two has taken over. The property setters report through Changed, so code
 * that sets several at once brackets them with BeginUpdate and EndUpdate.
 */
#include "ui/data/cxDBDataFilter.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Variant.h"
#include "ui/data/cxDBAdapters.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDBDataProvider.h"

namespace {

TcxFilterCriteriaItem* CreateDBDataFilterItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                              TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                              const AnsiString& ADisplayValue) {
    return new TcxDBDataFilterCriteriaItem(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
}

// dsSetKey counts as an edit here, so DoChanged also leaves a key search before it applies the
// criteria.
bool IsEditState(TDataSet* ADataSet) {
    const TDataSetState S = ADataSet->GetState();
    return S == dsEdit || S == dsInsert || S == dsSetKey;
}

} // namespace

// The base picks the class first, and the adapter found for the data set may replace it through
// Result. Without an adapter the base's choice stands. The lookup gets a null data set when the
// controller is of another type.
TcxFilterOperatorClass TcxDBDataFilterCriteriaItem::GetFilterOperatorClass() {
    TcxFilterOperatorClass Result = TcxDataFilterCriteriaItem::GetFilterOperatorClass();
    auto* C = dynamic_cast<TcxDBDataController*>(GetDataController());
    TDataSet* DataSet = C ? C->GetDataSet() : nullptr;
    if (auto* Adapter =
            dynamic_cast<TcxDBFilterOperatorAdapter*>(cxGetFilterOperatorAdapters()->FindFor(DataSet)))
        Adapter->PrepareOperatorClass(this, DataSet, Result);
    return Result;
}

TcxDBDataFilterCriteria::TcxDBDataFilterCriteria(TcxDBDataController* ADataController)
    : TcxDataFilterCriteria(ADataController) {}

void TcxDBDataFilterCriteria::Published(TPublisher& P) {
    using C = TcxDBDataFilterCriteria;
    P.Prop("AutoDataSetFilter", &C::GetAutoDataSetFilter, &C::SetAutoDataSetFilter).Default(false);
    P.Prop("DateTimeFormat", &C::GetDateTimeFormat, &C::SetDateTimeFormat);
    P.Prop("IgnoreOrigin", &C::GetIgnoreOrigin, &C::SetIgnoreOrigin).Default(true);
    P.Prop("TranslateBetween", &C::GetTranslateBetween, &C::SetTranslateBetween).Default(false);
    P.Prop("TranslateIn", &C::GetTranslateIn, &C::SetTranslateIn).Default(false);
    P.Prop("SupportedLike", &C::GetSupportedLike, &C::SetSupportedLike).Default(true);
    P.Prop("OnBeforeChange", &C::OnBeforeChange, &C::OnBeforeChange);
    P.Prop("OnFormatFilterTextValue", &C::OnFormatFilterTextValue, &C::OnFormatFilterTextValue);
}

TcxDBDataFilterCriteria::~TcxDBDataFilterCriteria() {
    FDestroying = true;
}

TcxDBDataController* TcxDBDataFilterCriteria::GetDBDataController() const {
    return static_cast<TcxDBDataController*>(GetDataController());
}

TcxFilterCriteriaItemClass TcxDBDataFilterCriteria::GetItemClass() {
    return &CreateDBDataFilterItem;
}

bool TcxDBDataFilterCriteria::IsDataSetFiltering() {
    return FAutoDataSetFilter && !GetDBDataController()->GetDBProvider()->IsSmartRefresh();
}

void TcxDBDataFilterCriteria::DoChanged() {
    TcxDBDataController* C = GetDBDataController();
    // During destruction the data set and the handler are left alone: just the base reaction runs.
    if (FDestroying || C->IsDestroying()) {
        TcxDataFilterCriteria::DoChanged();
        return;
    }
    TDataSet* DataSet = C->GetDataSet();
    if (DataSet && IsEditState(DataSet)) {
        try {
            C->CheckBrowseMode();
        } catch (...) {
            // The criteria cannot apply over an edit that will not post.
            BeginUpdate();
            // Switched off inside an update lock that is cancelled rather than ended, so that
            // DoChanged is not entered again while the exception is on its way out.
            SetActive(false);
            CancelUpdate();
            throw;
        }
    }
    if (OnBeforeChange && !C->IsLoading()) OnBeforeChange(this, DataSet, GetFilterText());
    if (IsDataSetFiltering() && DataSet) ApplyDataSetFilter(DataSet);
    TcxDataFilterCriteria::DoChanged();
    // With no record focused (-1) after the change, a controller in sync mode checks its focus
    // again.
    if (!FDestroying && C->GetDBProvider()->IsSyncMode() && C->GetFocusedRecordIndex() == -1)
        C->CheckFocusedRow();
}

void TcxDBDataFilterCriteria::ApplyDataSetFilter(TDataSet* ADataSet) {
    const AnsiString Text = GetFilterText();
    TFilterOptions Options = ADataSet->GetFilterOptions();
    if (GetOptions().Contains(fcoCaseInsensitive))
        Options.Include(foCaseInsensitive);
    else
        Options.Exclude(foCaseInsensitive);
    // The text is handed over even while the criteria are inactive; Filtered alone tells the
    // difference. Active with an empty text gives false, active with "Price > 5" gives true,
    // inactive with the same text gives false.
    const bool Filtered = GetActive() && !Text.empty();
    // Writing equal values again could make the data set filter afresh, so nothing is touched when
    // text, options and state all match.
    if (ADataSet->GetFilter() == Text && ADataSet->GetFilterOptions() == Options &&
        ADataSet->GetFiltered() == Filtered)
        return;
    ADataSet->DisableControls();
    ScopeGuard Enable([ADataSet] { ADataSet->EnableControls(); });
    ADataSet->SetFilter(Text);
    ADataSet->SetFilterOptions(Options);
    ADataSet->SetFiltered(Filtered);
}

// An assigned OnBeforeChange is enough to turn row filtering off, whatever the handler does with
// the text.
bool TcxDBDataFilterCriteria::IsFiltering() {
    return TcxDataFilterCriteria::IsFiltering() && !OnBeforeChange && !IsDataSetFiltering();
}

// The handler runs last and gets the text the base has formatted, so it can keep, adjust or
// replace it.
void TcxDBDataFilterCriteria::FormatFilterTextValue(TcxFilterCriteriaItem* AItem, const Variant& AValue,
                                                    AnsiString& AText) {
    TcxDataFilterCriteria::FormatFilterTextValue(AItem, AValue, AText);
    if (OnFormatFilterTextValue) OnFormatFilterTextValue(this, AValue, AText);
}

void TcxDBDataFilterCriteria::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxDBDataFilterCriteria*>(Source);
    if (!S) {
        TcxDataFilterCriteria::Assign(Source);
        return;
    }
    // One lock spans the base assignment and both setters, so that a half-copied filter is not
    // applied in between.
    BeginUpdate();
    ScopeGuard Unlock([this] { EndUpdate(); });
    TcxDataFilterCriteria::Assign(Source);
    SetAutoDataSetFilter(S->FAutoDataSetFilter);
    SetIgnoreOrigin(S->FIgnoreOrigin);
}

void TcxDBDataFilterCriteria::AssignEvents(TPersistent* Source) {
    TcxDataFilterCriteria::AssignEvents(Source);
    if (auto* S = dynamic_cast<TcxDBDataFilterCriteria*>(Source)) {
        OnBeforeChange = S->OnBeforeChange;
        OnFormatFilterTextValue = S->OnFormatFilterTextValue;
    }
}

void TcxDBDataFilterCriteria::RestoreDefaults() {
    BeginUpdate();
    ScopeGuard Unlock([this] { EndUpdate(); });
    TcxDataFilterCriteria::RestoreDefaults();
    // These values repeat the defaults in Published and in the field initialisers; the three have
    // to change together.
    SetAutoDataSetFilter(false);
    SetIgnoreOrigin(true);
}

void TcxDBDataFilterCriteria::SetAutoDataSetFilter(bool Value) {
    if (FAutoDataSetFilter == Value) return;
    FAutoDataSetFilter = Value;
    Changed();
}

void TcxDBDataFilterCriteria::SetIgnoreOrigin(bool Value) {
    if (FIgnoreOrigin == Value) return;
    FIgnoreOrigin = Value;
    Changed();
}
