/*
 * Connects filter conditions to a data controller and fills the drop-down list of filter values. A
 * link may come in as an item or as a data field: FieldOfLink turns it into a field before a
 * condition is added or searched for, while GetItemLink and GetIDByItemLink go back from the field
 * to its item. DoChanged handles a change by preparing the operators, then telling the controller,
 * then calling OnChanged. The value list reads records through the same controller call as the
 * conditions, so both see the same values.
 */
#include "ui/data/cxDataFilter.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxCustomData.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataProvider.h"

// Captions of the fixed entries that Load puts beside the column's own values.
const TResStringRec cxSFilterBoxAllCaption = {0, "cxSFilterBoxAllCaption", "(All)"};
const TResStringRec cxSFilterBoxCustomCaption = {0, "cxSFilterBoxCustomCaption", "(Custom...)"};
const TResStringRec cxSFilterBoxBlanksCaption = {0, "cxSFilterBoxBlanksCaption", "(Blanks)"};
const TResStringRec cxSFilterBoxNonBlanksCaption = {0, "cxSFilterBoxNonBlanksCaption", "(NonBlanks)"};

namespace {

TcxFilterCriteriaItem* CreateDataFilterItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                            TcxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                            const AnsiString& ADisplayValue) {
    return new TcxDataFilterCriteriaItem(AParent, AItemLink, AOperatorKind, AValue, ADisplayValue);
}

} // namespace

// --- TcxDataFilterCriteriaItem ---

TcxCustomDataField* TcxDataFilterCriteriaItem::GetField() {
    // The stored link is the field itself, unlike the result of GetItemLink. The cast gives
    // nullptr for an empty link or for an object of another class, so callers must test the
    // result.
    return dynamic_cast<TcxCustomDataField*>(GetStoredItemLink());
}

TcxCustomDataController* TcxDataFilterCriteriaItem::GetDataController() {
    // The cast is unchecked: a condition of this class must belong to a TcxDataFilterCriteria.
    return static_cast<TcxDataFilterCriteria*>(GetCriteria())->GetDataController();
}

Variant TcxDataFilterCriteriaItem::GetDataValue(Integer RecordIndex) {
    TcxCustomDataField* Field = GetField();
    // A condition without a field compares Null on every record instead of failing.
    return Field != nullptr ? GetDataController()->GetFilterDataValue(RecordIndex, Field) : Null();
}

AnsiString TcxDataFilterCriteriaItem::GetFieldCaption() {
    TcxCustomDataField* Field = GetField();
    // A field can exist without an item, and then there is nothing to ask the controller about, so
    // the caption is empty.
    if (Field == nullptr || Field->GetItem() == nullptr) return AnsiString();
    return GetDataController()->GetFilterItemFieldCaption(Field->GetItem());
}

AnsiString TcxDataFilterCriteriaItem::GetFieldName() {
    TcxCustomDataField* Field = GetField();
    if (Field == nullptr || Field->GetItem() == nullptr) return AnsiString();
    return GetDataController()->GetFilterItemFieldName(Field->GetItem());
}

TObject* TcxDataFilterCriteriaItem::GetItemLink() {
    TcxCustomDataField* Field = GetField();
    return Field != nullptr ? Field->GetItem() : nullptr;
}

// --- TcxDataFilterCriteria ---

TcxDataFilterCriteria::TcxDataFilterCriteria(TcxCustomDataController* ADataController)
    : FDataController(ADataController) {}

// The flag is cleared directly, because SetActive would report a change; FDestroying makes
// DoChanged return at once.
TcxDataFilterCriteria::~TcxDataFilterCriteria() {
    FDestroying = true;
    FActive = false;
}

TObject* TcxDataFilterCriteria::FieldOfLink(TObject* AItemLink) {
    // An object that is not a field is taken to be an item and looked up in the controller's field
    // list; nullptr passes through unchanged.
    if (AItemLink == nullptr || dynamic_cast<TcxCustomDataField*>(AItemLink) != nullptr) return AItemLink;
    return FDataController->GetFields()->FieldByItem(AItemLink);
}

Integer TcxDataFilterCriteria::GetIDByItemLink(TObject* AItemLink) {
    // IDs belong to items, so a field is first replaced by its item. GetItemLinkByID goes the
    // other way and ends at the field again.
    auto* Field = dynamic_cast<TcxCustomDataField*>(AItemLink);
    return FDataController->GetItemID(Field != nullptr ? Field->GetItem() : AItemLink);
}

TcxFilterCriteriaItemClass TcxDataFilterCriteria::GetItemClass() {
    // Conditions built through this function are TcxDataFilterCriteriaItem objects, which the
    // value and caption overrides depend on.
    return &CreateDataFilterItem;
}

TObject* TcxDataFilterCriteria::GetItemLinkByID(Integer AID) {
    return FieldOfLink(FDataController->FindItemByID(AID));
}

void TcxDataFilterCriteria::DoChanged() {
    // While either side is being destroyed or the controller is loading, the change is not passed
    // on, and OnChanged stays silent too.
    if (FDestroying || FDataController->IsDestroying() || FDataController->IsLoading()) return;
    // Without an active data set, a pending edit is posted first, so that the filter change does
    // not meet a half-edited record.
    if (!FDataController->GetProvider()->IsDataSetActive() && FDataController->IsEditing())
        FDataController->Post();
    PrepareOperators();
    FDataController->FilterChanged();
    if (OnChanged) OnChanged(this);
}

void TcxDataFilterCriteria::AssignEvents(TPersistent* Source) {
    TcxFilterCriteria::AssignEvents(Source);
    // Only another data filter criteria has this handler; from any other source just the inherited
    // events are taken.
    if (auto* Criteria = dynamic_cast<TcxDataFilterCriteria*>(Source))
        OnGetValueList = Criteria->OnGetValueList;
}

TcxFilterCriteriaItem* TcxDataFilterCriteria::AddItem(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                                      TcxFilterOperatorKind AOperatorKind,
                                                      const Variant& AValue,
                                                      const AnsiString& ADisplayValue) {
    // GetField finds only links that are fields, so an item is converted before it is stored.
    // FindItemByItemLink converts in the same way, which lets an item and its field find the same
    // condition.
    return TcxFilterCriteria::AddItem(AParent, FieldOfLink(AItemLink), AOperatorKind, AValue, ADisplayValue);
}

TcxFilterCriteriaItem* TcxDataFilterCriteria::FindItemByItemLink(TObject* AItemLink) {
    return TcxFilterCriteria::FindItemByItemLink(FieldOfLink(AItemLink));
}

TcxFilterValueList* TcxDataFilterCriteria::CreateValueList() {
    return new TcxDataFilterValueList(this);
}

bool TcxDataFilterCriteria::IsFiltering() {
    // The active flag alone is not enough: with Active true but no conditions the result is false,
    // and in grid mode it is false whatever the conditions are.
    return FActive && !IsEmpty() && !FDataController->IsGridMode();
}

void TcxDataFilterCriteria::Assign(TPersistent* Source) {
    auto* Criteria = dynamic_cast<TcxDataFilterCriteria*>(Source);
    // Another kind of criteria has no active flag to copy, so this one keeps its own.
    if (Criteria == nullptr) {
        TcxFilterCriteria::Assign(Source);
        return;
    }
    {
        BeginUpdate();
        // The guard ends the update even when the inherited Assign throws. The inner block makes
        // it run before SetActive, whose change is therefore reported outside this update.
        ScopeGuard Unlock([&] { EndUpdate(); });
        TcxFilterCriteria::Assign(Source);
    }
    SetActive(Criteria->FActive);
}

void TcxDataFilterCriteria::Published(TPublisher& P) {
    using C = TcxDataFilterCriteria;
    P.Prop("Active", &C::GetActive, &C::SetActive).Default(false);
    P.Prop("OnGetValueList", &C::OnGetValueList, &C::OnGetValueList);
}

void TcxDataFilterCriteria::DefineProperties(TFiler* Filer) {
    TcxFilterCriteria::DefineProperties(Filer);
    Filer->DefineBinaryProperty("Criteria", TStreamProc(this, &TcxDataFilterCriteria::ReadData),
                                TStreamProc(this, &TcxDataFilterCriteria::WriteData), HasCriteriaData());
}

void TcxDataFilterCriteria::SetActive(bool Value) {
    // Setting the same value reports nothing, so Assign causes no extra change when both flags
    // already agree.
    if (FActive == Value) return;
    FActive = Value;
    Changed();
}

// --- TcxDataFilterValueList ---

void TcxDataFilterValueList::Load(Integer AItemIndex) {
    auto* Criteria = static_cast<TcxDataFilterCriteria*>(GetCriteria());
    TcxCustomDataController* Controller = Criteria->GetDataController();
    Clear();
    // Set before any entry is added, so that the whole list is filled under one sort rule.
    SetSortByDisplayText(Controller->IsItemAnsiCompare(AItemIndex));
    Add(fviAll, Null(), cxFilterLoadString(cxSFilterBoxAllCaption));
    Add(fviCustom, Null(), cxFilterLoadString(cxSFilterBoxCustomCaption));
    // In grid mode only a buffer of records is held: no values, blanks always.
    bool Blanks = Controller->IsGridMode();
    if (!Blanks) {
        TcxCustomDataField* Field = Controller->GetItemField(AItemIndex);
        const Integer Count = Controller->GetRecordCount();
        // Declared before the guard, so it still exists when the guard runs at the end of this
        // block. The values are thus in the list before the blanks entries are added.
        std::vector<TcxFilterValueItem> Entries;
        // Added in one batch, also when a value read fails part way: the
        // list keeps what was read before the failure.
        ScopeGuard AddRead([&] { AddValues(Entries); });
        for (Integer R = 0; R < Count; ++R) {
            Variant V = Controller->GetFilterDataValue(R, Field);
            // Null values get no entry of their own and only switch on the two blanks entries.
            // Values 5, Null and 7 give entries for 5 and 7, then blanks and non-blanks.
            if (Criteria->IsNullValue(V))
                Blanks = true;
            else
                Entries.push_back(
                    TcxFilterValueItem{fviValue, V, Controller->GetFilterValueListText(R, AItemIndex)});
        }
    }
    if (Blanks) {
        Add(fviBlanks, Null(), cxFilterLoadString(cxSFilterBoxBlanksCaption));
        Add(fviNonBlanks, Null(), cxFilterLoadString(cxSFilterBoxNonBlanksCaption));
    }
    // The handler runs last and receives the filled list, so it can change any entry.
    if (Criteria->OnGetValueList) Criteria->OnGetValueList(Criteria, AItemIndex, this);
}
