/*
 * Supplies the editor, the operator choice and the value transfer for a filter condition,
 * according to the column's kind of editor. FilterEditsController maps a properties class to a
 * helper; a caller then asks GetOperators for the choices, has CreateEdit build and prepare an
 * editor, and moves values with WriteValue and ReadValue. Preparing copies the column's properties
 * and then overrides what does not suit a filter, so an override that calls its base does so
 * first. The conversion functions link condition operators to stored criteria kinds.
 * CheckFilterValue and AdjustFilterEditWildcards then apply the rules that depend on the chosen
 * operator.
 */
#include "ui/editors/cxFilterEditHelper.h"

#include "platform/rtl/Collection.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"
#include "ui/data/cxFilterOperators.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxInplaceEditList.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editors/cxCalc.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxColorComboBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxCurrencyEdit.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/editors/cxDateEdit.h"
#include "ui/editors/cxHyperLinkEdit.h"
#include "ui/editors/cxImageComboBox.h"
#include "ui/editors/cxMRUEdit.h"
#include "ui/editors/cxMemo.h"
#include "ui/editors/cxProgressBar.h"
#include "ui/editors/cxRadioGroup.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTimeEdit.h"
#include "ui/editors/cxTrackBar.h"

const TResStringRec cxSFilterControlInvalidValue = {0, "cxSFilterControlInvalidValue", "Invalid value"};

// --- condition operators ---------------------------------------------------------------------

namespace {

// The criteria kind of each operator, by ordinal.
constexpr TcxFilterOperatorKind StoredKinds[cxConditionOperatorMax + 1] = {
    foEqual,     foEqual,     foNotEqual, foLess,     foLessEqual, foGreater,    foGreaterEqual,
    foLike,      foNotLike,   foEqual,    foNotEqual, foBetween,   foNotBetween, foInList,
    foNotInList, foYesterday, foToday,    foTomorrow, foLastWeek,  foLastMonth,  foLastYear,
    foThisWeek,  foThisMonth, foThisYear, foNextWeek, foNextMonth, foNextYear};

// The text is what the given properties would display for the value, so a condition's description
// matches the column's formatting.
AnsiString DisplayTextOf(TcxCustomEditProperties* AProperties, const Variant& AValue) {
    WideString W;
    AProperties->GetDisplayText(AValue, W, false);
    return WideToAnsi(W);
}

TcxConditionOperators Ops(std::initializer_list<TcxConditionOperator> AList) {
    TcxConditionOperators R;
    for (TcxConditionOperator O : AList)
        R.Include(O);
    return R;
}

// 1 to 6, 9 and 10: the comparisons and the blank tests.
TcxConditionOperators ComparisonOperators() {
    // The like operators, ordinals 7 and 8, lie between the comparisons and the blank tests, so
    // the blank tests are added by name instead of widening the range.
    return ConditionOperatorRange(coEqual, coGreaterEqual) + Ops({coBlank, coNonBlank});
}

// This covers between, not between, in list and not in list, ordinals 11 to 14. It needs these
// four to stay adjacent in the enumeration.
TcxConditionOperators ListOperators() {
    return ConditionOperatorRange(coBetween, coNotInList);
}

} // namespace

// The blank operators share their stored kind with equal and not equal, so the second argument is
// what tells the two texts apart. Out-of-range operators give an empty text, as coNone does.
AnsiString GetConditionOperatorText(TcxConditionOperator AOperator) {
    if (AOperator == coNone || AOperator > cxConditionOperatorMax) return "";
    return cxFilterOperatorKindText(StoredKinds[AOperator], AOperator == coBlank || AOperator == coNonBlank);
}

// The mapping loses information: coNone, coEqual and coBlank all give foEqual, as does an operator
// above the maximum. A caller must therefore sort out coNone beforehand and store Null with a
// blank test, as the dialog's AddRow does.
TcxFilterOperatorKind ConditionOperatorToFilterOperatorKind(TcxConditionOperator AOperator) {
    return AOperator <= cxConditionOperatorMax ? StoredKinds[AOperator] : foEqual;
}

// Reverses the stored kind, with the null flag restoring what the kind alone cannot tell.
TcxConditionOperator FilterOperatorKindToConditionOperator(TcxFilterOperatorKind AKind, bool AValueIsNull) {
    // The null cases must come before the arithmetic, which would turn them into coEqual and
    // coNotEqual. Other kinds ignore the flag.
    if (AKind == foEqual && AValueIsNull) return coBlank;
    if (AKind == foNotEqual && AValueIsNull) return coNonBlank;
    // The first eight kinds run parallel to the operators from coEqual on, so an offset is enough:
    // foNotLike is 7 and gives 7 + 1 = 8, coNotLike. Reordering one enumeration without the other
    // breaks this.
    if (AKind <= foNotLike) return static_cast<TcxConditionOperator>(static_cast<int>(AKind) + coEqual);
    // The second run skips the two blank operators, hence its own offset: foBetween, 8, becomes 8
    // - 8 + 11 = 11, coBetween.
    if (AKind <= foNextYear)
        return static_cast<TcxConditionOperator>(static_cast<int>(AKind) - foBetween + coBetween);
    return coNone;
}

// Both ends are included, and a first operator after the last gives an empty set. The result
// follows ordinal order, so an operator inserted into the enumeration joins the ranges that span
// it.
TcxConditionOperators ConditionOperatorRange(TcxConditionOperator AFirst, TcxConditionOperator ALast) {
    TcxConditionOperators R;
    for (int O = AFirst; O <= ALast; ++O)
        R.Include(static_cast<TcxConditionOperator>(O));
    return R;
}

// --- the base helper -------------------------------------------------------------------------

void TcxCustomFilterEditHelper::ClearEvents(TcxCustomEditProperties* AProperties) const {
    // Handlers copied from the column would otherwise run for typing in the filter editor, where
    // they have no business.
    if (!AProperties) return;
    AProperties->OnButtonClick = nullptr;
    AProperties->OnChange = nullptr;
    AProperties->OnEditValueChanged = nullptr;
    AProperties->OnValidate = nullptr;
}

// The editor's own properties are the target and the column's properties the source. Whether
// buttons stay is judged by the target, since the two may be of different classes.
void TcxCustomFilterEditHelper::PrepareEdit(TcxCustomEdit* AEdit,
                                            TcxCustomEditProperties* AEditProperties) const {
    TcxCustomEditProperties* P = AEdit->GetProperties();
    PrepareProperties(P, AEditProperties, KeepsButtons(P));
}

// Drop-down and spin editors cannot open or step without their buttons. Other editors lose theirs,
// as the click handler behind them is cleared too.
bool TcxCustomFilterEditHelper::KeepsButtons(TcxCustomEditProperties* AProperties) const {
    return Is<TcxCustomDropDownEditProperties>(AProperties) || Is<TcxCustomSpinEditProperties>(AProperties);
}

// The value comes from the filter editor, but its text is formatted by the column's properties, so
// it reads as it does in the column.
void TcxCustomFilterEditHelper::ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                          Variant& AValue, AnsiString& ADisplayText) const {
    AValue = AEdit->GetEditValue();
    ADisplayText = DisplayTextOf(AEditProperties, AValue);
}

// The range runs from ordinal 1 to 10 and so includes the like operators; the extended set adds 11
// to 14.
TcxConditionOperators TcxCustomFilterEditHelper::GetOperators(TcxCustomEditProperties*,
                                                              bool AExtendedSet) const {
    TcxConditionOperators R = ConditionOperatorRange(coEqual, coNonBlank);
    if (AExtendedSet) R += ListOperators();
    return R;
}

// Copies the column's settings and then overrides those that would hinder typing a filter value.
void TcxCustomFilterEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                  TcxCustomEditProperties* AEditProperties,
                                                  bool AHasButtons) const {
    // Assign has to be first, since it overwrites the settings made below.
    AProperties->Assign(AEditProperties);
    AProperties->GetAlignment()->SetHorz(taLeftJustify);
    AProperties->GetAlignment()->SetVert(taTopJustify);
    AProperties->BeepOnError = false;
    if (!AHasButtons) AProperties->GetButtons()->Clear();
    // A column that cannot be edited can still be filtered, so the copied read-only flag is
    // removed.
    AProperties->SetReadOnly(false);
    AProperties->ValidateOnEnter = true;
    // Without the provider, the filter editor no longer draws default settings from the column's
    // own source.
    AProperties->SetDefaultValuesProvider(nullptr);
    ClearEvents(AProperties);
}

// Requires a value type; CheckFilterValue returns early when there is none. The value is passed by
// reference and is not const, so an override can replace it with a converted one.
bool TcxCustomFilterEditHelper::AcceptsValue(TcxValueTypeClass AValueTypeClass, Variant& AValue) const {
    return AValueTypeClass->IsValueValid(AValue);
}

// By default nothing is written, so a helper that does not override this leaves the editor as it
// was when a condition is loaded.
void TcxCustomFilterEditHelper::WriteValue(TcxCustomEdit*, TcxCustomEditProperties*, const Variant&) const {}

// GetEditClass and GetEditPropertiesClass must describe the same editor, because one path creates
// by the first and the other looks up by the second.
TcxCustomEdit* TcxCustomFilterEditHelper::CreateEdit(TcxCustomEditProperties* AEditProperties,
                                                     TcxInplaceEditList* AInplaceEditList) const {
    TcxCustomEdit* E;
    if (AInplaceEditList) {
        E = AInplaceEditList->GetEditByPropertiesClass(GetEditPropertiesClass());
    } else {
        // Created without an owner, the editor has to be given a parent or be freed by the caller.
        // AfterConstruction is run by hand before the properties are touched.
        E = dynamic_cast<TcxCustomEdit*>(GetEditClass()->Create(nullptr));
        E->AfterConstruction();
    }
    // Editors from the list are prepared as well, so one that is reused takes on the settings of
    // the current column.
    PrepareEdit(E, AEditProperties);
    return E;
}

// --- text family -----------------------------------------------------------------------------

TComponentClass TcxFilterTextEditHelper::GetEditClass() const {
    return TcxTextEdit::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterTextEditHelper::GetEditPropertiesClass() const {
    return TcxTextEditProperties::ClassRef();
}

// These selection and cursor settings replace what the base copied from the column. Entering the
// editor selects its text, so typing replaces the old value.
void TcxFilterTextEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AEditProperties,
                                                bool AHasButtons) const {
    TcxCustomFilterEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    if (auto* P = dynamic_cast<TcxCustomTextEditProperties*>(AProperties)) {
        P->SetAutoSelect(true);
        P->SetHideCursor(false);
        P->SetHideSelection(true);
    }
}

void TcxFilterTextEditHelper::WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties*,
                                         const Variant& AValue) const {
    AEdit->SetEditValue(AValue);
}

// A memo offers pattern and blank tests without equality or order comparisons, and the extended
// flag changes nothing.
TcxConditionOperators TcxFilterMemoHelper::GetOperators(TcxCustomEditProperties*, bool) const {
    return Ops({coLike, coNotLike, coBlank, coNonBlank});
}

TComponentClass TcxFilterMaskEditHelper::GetEditClass() const {
    return TcxMaskEdit::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterMaskEditHelper::GetEditPropertiesClass() const {
    return TcxMaskEditProperties::ClassRef();
}

// The choice depends on the column's own properties, not on those of the filter editor.
TcxConditionOperators TcxFilterMaskEditHelper::GetOperators(TcxCustomEditProperties* AEditProperties,
                                                            bool AExtendedSet) const {
    TcxConditionOperators R = ComparisonOperators();
    auto* P = dynamic_cast<TcxCustomMaskEditProperties*>(AEditProperties);
    // A mask would refuse wildcard characters, so pattern matching is offered just for unmasked
    // input. Properties that are not of the mask family count as unmasked.
    if (!P || !P->IsMasked()) R += Ops({coLike, coNotLike});
    if (AExtendedSet) R += ListOperators();
    return R;
}

void TcxFilterMaskEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AEditProperties,
                                                bool AHasButtons) const {
    TcxFilterTextEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    auto* P = dynamic_cast<TcxCustomMaskEditProperties*>(AProperties);
    if (!P) return;
    auto* S = dynamic_cast<TcxCustomMaskEditProperties*>(AEditProperties);
    // The mask kind is read from the column but changed in the filter editor's copy, so the column
    // keeps its own.
    if (S && S->GetMaskKind() == emkRegExpr) P->SetMaskKind(emkRegExprEx);
    // This replaces the value of true set by the text helper. It must follow the change of mask
    // kind, as it asks the target whether it is masked.
    P->SetAutoSelect(!P->IsMasked());
}

TComponentClass TcxFilterComboBoxHelper::GetEditClass() const {
    return TcxComboBox::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterComboBoxHelper::GetEditPropertiesClass() const {
    return TcxComboBoxProperties::ClassRef();
}

// Sets up the drop-down for filtering; the image and lookup helpers run this first and then
// replace some of it.
void TcxFilterComboBoxHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AEditProperties,
                                                bool AHasButtons) const {
    TcxFilterMaskEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    auto* P = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
    if (!P) return;
    P->SetButtonGlyph(nullptr);
    P->SetDropDownRows(7);
    // An editable list lets the user type a value or a pattern that is not among the items.
    P->SetDropDownListStyle(lsEditList);
    P->SetImmediateDropDown(false);
    P->SetPopupAlignment(taLeftJustify);
    P->SetRevertable(false);
}

// --- check box and radio group: a fixed list of texts ----------------------------------------

TComponentClass TcxFilterCheckBoxHelper::GetEditClass() const {
    return TcxComboBox::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterCheckBoxHelper::GetEditPropertiesClass() const {
    return TcxComboBoxProperties::ClassRef();
}

// With two possible states, order comparisons and lists add nothing, so the extended flag is
// ignored.
TcxConditionOperators TcxFilterCheckBoxHelper::GetOperators(TcxCustomEditProperties*, bool) const {
    return Ops({coEqual, coNotEqual, coBlank, coNonBlank});
}

// The base is not called: the source is a check box's properties and the target a combo box's. The
// provider and the events are therefore cleared here.
void TcxFilterCheckBoxHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AEditProperties, bool) const {
    auto* P = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
    auto* S = dynamic_cast<TcxCustomCheckBoxProperties*>(AEditProperties);
    if (!P) return;
    P->GetItems()->Clear();
    if (S) {
        // The order is a contract with ReadValue and WriteValue: index 0 is the checked text and
        // index 1 the unchecked one.
        P->GetItems()->Add(DisplayTextOf(S, S->GetValueChecked()));
        P->GetItems()->Add(DisplayTextOf(S, S->GetValueUnchecked()));
    }
    P->SetDropDownListStyle(lsFixedList);
    P->SetDefaultValuesProvider(nullptr);
    ClearEvents(P);
}

// The result comes from the selected index and not from the text, so equal captions for both
// states would not confuse it. With no selection, or properties of another kind, the outcome is
// Null and an empty text.
void TcxFilterCheckBoxHelper::ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                        Variant& AValue, AnsiString& ADisplayText) const {
    auto* S = dynamic_cast<TcxCustomCheckBoxProperties*>(AEditProperties);
    auto* C = dynamic_cast<TcxCustomComboBox*>(AEdit);
    const int Index = C ? C->GetItemIndex() : -1;
    if (!S || (Index != 0 && Index != 1)) {
        AValue = Null();
        ADisplayText.clear();
        return;
    }
    AValue = Index == 0 ? S->GetValueChecked() : S->GetValueUnchecked();
    ADisplayText = DisplayTextOf(S, AValue);
}

// The stored value is first turned into a check state and the state into a list index.
void TcxFilterCheckBoxHelper::WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                         const Variant& AValue) const {
    auto* C = dynamic_cast<TcxCustomComboBox*>(AEdit);
    if (!C || !AEditProperties) return;
    Variant State;
    AEditProperties->PrepareDisplayValue(AValue, State, C->Focused());
    int Index = -1;
    if (VarIsOrdinal(State)) {
        const int S = State.AsInteger();
        // State and index run in opposite directions: 1, checked, becomes index 0 and 0,
        // unchecked, becomes index 1. Another state, such as 2, selects nothing.
        Index = S == 1 ? 0 : (S == 0 ? 1 : -1);
    }
    C->SetItemIndex(Index);
}

TComponentClass TcxFilterRadioGroupHelper::GetEditClass() const {
    return TcxComboBox::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterRadioGroupHelper::GetEditPropertiesClass() const {
    return TcxComboBoxProperties::ClassRef();
}

// Radio items have no order worth comparing, so the extended set adds the two list tests but not
// between.
TcxConditionOperators TcxFilterRadioGroupHelper::GetOperators(TcxCustomEditProperties*,
                                                              bool AExtendedSet) const {
    TcxConditionOperators R = Ops({coEqual, coNotEqual, coBlank, coNonBlank});
    if (AExtendedSet) R += Ops({coInList, coNotInList});
    return R;
}

// The captions are added in the order of the radio items, so a list index is also a radio item
// index; ReadValue and WriteValue depend on that. As for the check box, the base is not called and
// its cleaning up is done here.
void TcxFilterRadioGroupHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                  TcxCustomEditProperties* AEditProperties, bool) const {
    auto* P = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
    auto* S = dynamic_cast<TcxCustomRadioGroupProperties*>(AEditProperties);
    if (!P) return;
    P->GetItems()->Clear();
    if (S)
        for (Integer I = 0; I < S->GetRadioItems()->GetCount(); ++I)
            P->GetItems()->Add(S->GetRadioItems()->GetRadioItem(I)->GetCaption());
    P->SetDropDownListStyle(lsFixedList);
    P->SetDefaultValuesProvider(nullptr);
    ClearEvents(P);
}

void TcxFilterRadioGroupHelper::ReadValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                          Variant& AValue, AnsiString& ADisplayText) const {
    auto* S = dynamic_cast<TcxCustomRadioGroupProperties*>(AEditProperties);
    auto* C = dynamic_cast<TcxCustomComboBox*>(AEdit);
    // Without radio group properties the outputs stay untouched, so the caller must preset them,
    // as the dialog does with Null and an empty text.
    if (!S) return;
    const int Index = C ? C->GetItemIndex() : -1;
    // No selection yields the group's default value and caption rather than Null, unlike the check
    // box helper.
    if (Index < 0 || Index >= S->GetRadioItems()->GetCount()) {
        AValue = S->GetDefaultValue();
        ADisplayText = WideToAnsi(S->GetDefaultCaption());
        return;
    }
    TcxRadioGroupItem* Item = S->GetRadioItems()->GetRadioItem(Index);
    AValue = Item->GetValue();
    ADisplayText = Item->GetCaption();
}

// The prepared display value is used directly as the index, so the value of the third item selects
// index 2. A result that is not an ordinal clears the selection.
void TcxFilterRadioGroupHelper::WriteValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                           const Variant& AValue) const {
    auto* C = dynamic_cast<TcxCustomComboBox*>(AEdit);
    if (!C || !AEditProperties) return;
    Variant Index;
    AEditProperties->PrepareDisplayValue(AValue, Index, C->Focused());
    C->SetItemIndex(VarIsOrdinal(Index) ? Index.AsInteger() : -1);
}

// --- the numeric and date family -------------------------------------------------------------

TComponentClass TcxFilterCalcEditHelper::GetEditClass() const {
    return TcxCalcEdit::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterCalcEditHelper::GetEditPropertiesClass() const {
    return TcxCalcEditProperties::ClassRef();
}

// This replaces the mask helper's set, so like is not offered for numbers even when the column has
// no mask.
TcxConditionOperators TcxFilterCalcEditHelper::GetOperators(TcxCustomEditProperties*,
                                                            bool AExtendedSet) const {
    TcxConditionOperators R = ComparisonOperators();
    if (AExtendedSet) R += ListOperators();
    return R;
}

void TcxFilterCalcEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AEditProperties,
                                                bool AHasButtons) const {
    TcxFilterMaskEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    if (auto* P = dynamic_cast<TcxCustomCalcEditProperties*>(AProperties)) P->SetQuickClose(true);
}

TComponentClass TcxFilterDateEditHelper::GetEditClass() const {
    return TcxDateEdit::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterDateEditHelper::GetEditPropertiesClass() const {
    return TcxDateEditProperties::ClassRef();
}

// The extended range runs from coBetween to coNextYear, ordinals 11 to 26, and so adds the
// relative periods such as yesterday or next month to the four list operators.
TcxConditionOperators TcxFilterDateEditHelper::GetOperators(TcxCustomEditProperties*,
                                                            bool AExtendedSet) const {
    TcxConditionOperators R = ComparisonOperators();
    if (AExtendedSet) R += ConditionOperatorRange(coBetween, coNextYear);
    return R;
}

void TcxFilterDateEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AEditProperties,
                                                bool AHasButtons) const {
    TcxFilterMaskEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    auto* P = dynamic_cast<TcxCustomDateEditProperties*>(AProperties);
    if (!P) return;
    // These settings override the column's, so the filter offers the full set of date buttons even
    // where the column hides some.
    P->SetDateButtons(cxAllDateButtons);
    // An entry that is no date becomes Null instead of an error, and CheckFilterValue lets Null
    // pass.
    P->SetDateOnError(deNull);
    P->SetInputKind(ikRegExpr);
    // Keeping the time part allows a condition on a moment within a day.
    P->SetSaveTime(true);
}

TComponentClass TcxFilterCurrencyEditHelper::GetEditClass() const {
    return TcxCurrencyEdit::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterCurrencyEditHelper::GetEditPropertiesClass() const {
    return TcxCurrencyEditProperties::ClassRef();
}

TcxConditionOperators TcxFilterCurrencyEditHelper::GetOperators(TcxCustomEditProperties*,
                                                                bool AExtendedSet) const {
    TcxConditionOperators R = ComparisonOperators();
    if (AExtendedSet) R += ListOperators();
    return R;
}

// The text helper's preparation is used here, without the mask steps of the calculator, date and
// spin helpers.
void TcxFilterCurrencyEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                    TcxCustomEditProperties* AEditProperties,
                                                    bool AHasButtons) const {
    TcxFilterTextEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    auto* P = dynamic_cast<TcxCustomCurrencyEditProperties*>(AProperties);
    if (!P) return;
    // Both limits at 0 switch the range check off, so a filter may name an amount outside the
    // range the column accepts.
    P->SetMinValue(0);
    P->SetMaxValue(0);
    // A nullable editor can be left empty, which is different from a condition on the amount 0.
    P->SetNullable(true);
    P->SetNullString("");
}

TComponentClass TcxFilterSpinEditHelper::GetEditClass() const {
    return TcxSpinEdit::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterSpinEditHelper::GetEditPropertiesClass() const {
    return TcxSpinEditProperties::ClassRef();
}

// As with the calculator, number comparisons and blank tests are offered and pattern matching is
// left out.
TcxConditionOperators TcxFilterSpinEditHelper::GetOperators(TcxCustomEditProperties*,
                                                            bool AExtendedSet) const {
    TcxConditionOperators R = ComparisonOperators();
    if (AExtendedSet) R += ListOperators();
    return R;
}

void TcxFilterSpinEditHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AEditProperties,
                                                bool AHasButtons) const {
    TcxFilterMaskEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    // Typing is enabled even when the column's own editor allows stepping alone.
    if (auto* P = dynamic_cast<TcxCustomSpinEditProperties*>(AProperties)) P->SetCanEdit(true);
}

TComponentClass TcxFilterTimeEditHelper::GetEditClass() const {
    return TcxTimeEdit::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterTimeEditHelper::GetEditPropertiesClass() const {
    return TcxTimeEditProperties::ClassRef();
}

void TcxFilterTimeEditHelper::PrepareEdit(TcxCustomEdit* AEdit,
                                          TcxCustomEditProperties* AEditProperties) const {
    TcxFilterSpinEditHelper::PrepareEdit(AEdit, AEditProperties);
    // The editor starts at midnight. This follows the preparation, so that assigning the
    // properties comes before the value is set.
    if (auto* E = dynamic_cast<TcxCustomTimeEdit*>(AEdit)) E->SetTime(0);
}

namespace {

// The two step buttons that copying a bar's properties took away.
void AddSpinButtons(TcxCustomEditProperties* AProperties) {
    AProperties->GetButtons()->Add();
    AProperties->GetButtons()->Add();
}

} // namespace

// A progress bar has no input of its own, so its value is typed in a spin editor that takes over
// the bar's limits. A bar from 0 to 100 gives the filter editor that same range.
void TcxFilterProgressBarHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties,
                                                   bool AHasButtons) const {
    TcxFilterSpinEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    auto* P = dynamic_cast<TcxCustomSpinEditProperties*>(AProperties);
    auto* S = dynamic_cast<TcxCustomProgressBarProperties*>(AEditProperties);
    if (!P) return;
    // The buttons must be added after the base call, whose Assign would replace them.
    AddSpinButtons(P);
    if (S) {
        P->SetMinValue(S->GetMin());
        P->SetMaxValue(S->GetMax());
    }
}

// This follows the progress bar's route; the bar's page size also becomes the spin editor's large
// step.
void TcxFilterTrackBarHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                TcxCustomEditProperties* AEditProperties,
                                                bool AHasButtons) const {
    TcxFilterSpinEditHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    auto* P = dynamic_cast<TcxCustomSpinEditProperties*>(AProperties);
    auto* S = dynamic_cast<TcxCustomTrackBarProperties*>(AEditProperties);
    if (!P) return;
    AddSpinButtons(P);
    if (S) {
        P->SetMinValue(S->GetMin());
        P->SetMaxValue(S->GetMax());
        P->SetLargeIncrement(S->GetPageSize());
    }
}

// --- list editors ----------------------------------------------------------------------------

TComponentClass TcxFilterImageComboBoxHelper::GetEditClass() const {
    return TcxImageComboBox::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterImageComboBoxHelper::GetEditPropertiesClass() const {
    return TcxImageComboBoxProperties::ClassRef();
}

// A value picked from a list of images can be matched singly or as part of a set, but it has no
// order or pattern to test.
TcxConditionOperators TcxFilterImageComboBoxHelper::GetOperators(TcxCustomEditProperties*,
                                                                 bool AExtendedSet) const {
    TcxConditionOperators R = Ops({coEqual, coNotEqual, coBlank, coNonBlank});
    if (AExtendedSet) R += Ops({coInList, coNotInList});
    return R;
}

void TcxFilterImageComboBoxHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                     TcxCustomEditProperties* AEditProperties,
                                                     bool AHasButtons) const {
    TcxFilterComboBoxHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    auto* P = dynamic_cast<TcxCustomImageComboBoxProperties*>(AProperties);
    if (!P) return;
    // The combo box helper has just allowed free text and turned off the immediate drop-down. Both
    // are reversed here, because a value must come from one of the items.
    P->SetDropDownListStyle(lsFixedList);
    P->SetImmediateDropDown(true);
    P->SetShowDescriptions(true);
}

TComponentClass TcxFilterHyperLinkEditHelper::GetEditClass() const {
    return TcxHyperLinkEdit::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterHyperLinkEditHelper::GetEditPropertiesClass() const {
    return TcxHyperLinkEditProperties::ClassRef();
}

TComponentClass TcxFilterLookupComboBoxHelper::GetEditClass() const {
    return TcxLookupComboBox::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterLookupComboBoxHelper::GetEditPropertiesClass() const {
    return TcxLookupComboBoxProperties::ClassRef();
}

// The extended flag is ignored, so in list and not in list are not offered here, unlike for the
// image combo box.
TcxConditionOperators TcxFilterLookupComboBoxHelper::GetOperators(TcxCustomEditProperties*, bool) const {
    return Ops({coEqual, coNotEqual, coBlank, coNonBlank});
}

void TcxFilterLookupComboBoxHelper::PrepareProperties(TcxCustomEditProperties* AProperties,
                                                      TcxCustomEditProperties* AEditProperties,
                                                      bool AHasButtons) const {
    TcxFilterComboBoxHelper::PrepareProperties(AProperties, AEditProperties, AHasButtons);
    auto* P = dynamic_cast<TcxCustomLookupEditProperties*>(AProperties);
    if (!P) return;
    P->SetDropDownAutoSize(true);
    // A fixed list replaces the editable one set by the base: the condition needs the value of an
    // existing record, not free text. Incremental filtering makes up for it by narrowing the list
    // while typing.
    P->SetDropDownListStyle(lsFixedList);
    P->SetDropDownSizeable(true);
    P->SetIncrementalFiltering(true);
}

TComponentClass TcxFilterColorComboBoxHelper::GetEditClass() const {
    return TcxColorComboBox::ClassRef();
}
const TcxCustomEditPropertiesMeta* TcxFilterColorComboBoxHelper::GetEditPropertiesClass() const {
    return TcxColorComboBoxProperties::ClassRef();
}

// The choices match those of the image combo box: equality, blank tests and, when extended, the
// list tests.
TcxConditionOperators TcxFilterColorComboBoxHelper::GetOperators(TcxCustomEditProperties*,
                                                                 bool AExtendedSet) const {
    TcxConditionOperators R = Ops({coEqual, coNotEqual, coBlank, coNonBlank});
    if (AExtendedSet) R += Ops({coInList, coNotInList});
    return R;
}

// --- the registry ----------------------------------------------------------------------------

TClass TcxFilterEditsController::GetKeyClass(TClass APropertiesClass) const {
    // Registration and lookup both go by the parent of the properties class, so sibling classes
    // with the same parent share a helper. A class without a parent has no key.
    return APropertiesClass ? APropertiesClass->ClassParent() : nullptr;
}

// The lookup takes two steps: the registered list leads from the key to the helper's class, and
// FHelpers from that class to the helper itself. Null means that the column cannot be filtered
// through an editor, and ShowFilterDialog then returns false.
TcxCustomFilterEditHelperClass TcxFilterEditsController::FindHelper(TClass APropertiesClass) {
    TClass Key = GetKeyClass(APropertiesClass);
    Integer Index = -1;
    if (!Key || !Find(Key, Index)) return nullptr;
    auto It = FHelpers.find(GetPartnerClass(Index));
    return It != FHelpers.end() ? It->second : nullptr;
}

void TcxFilterEditsController::Register(TClass APropertiesClass,
                                        TcxCustomFilterEditHelperClass AHelperClass) {
    TClass Key = GetKeyClass(APropertiesClass);
    // A missing class or helper is ignored without an error.
    if (!Key || !AHelperClass) return;
    // Keyed by the helper's own class, so registering one helper for several properties classes
    // reuses a single entry.
    FHelpers[AHelperClass->ClassType()] = AHelperClass;
    TcxRegisteredClassList::Register(Key, AHelperClass->ClassType());
}

void TcxFilterEditsController::Unregister(TClass APropertiesClass,
                                          TcxCustomFilterEditHelperClass AHelperClass) {
    TClass Key = GetKeyClass(APropertiesClass);
    // The FHelpers entry stays, because the same helper may still serve another key. Without its
    // list entry it can no longer be found through this one.
    if (Key && AHelperClass) TcxRegisteredClassList::Unregister(Key, AHelperClass->ClassType());
}

TcxFilterEditsController* FilterEditsController() {
    // The registry is built on the first call, with the standard helpers in place before a caller
    // sees it. It is not deleted here, so it stays usable while other static objects are destroyed
    // at exit.
    static TcxFilterEditsController* Controller = [] {
        auto* C = new TcxFilterEditsController();
        C->Register(TcxCalcEditProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterCalcEditHelper>());
        C->Register(TcxCheckBoxProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterCheckBoxHelper>());
        C->Register(TcxComboBoxProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterComboBoxHelper>());
        C->Register(TcxCurrencyEditProperties::ClassRef(),
                    cxFilterEditHelperClass<TcxFilterCurrencyEditHelper>());
        C->Register(TcxDateEditProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterDateEditHelper>());
        C->Register(TcxHyperLinkEditProperties::ClassRef(),
                    cxFilterEditHelperClass<TcxFilterHyperLinkEditHelper>());
        C->Register(TcxImageComboBoxProperties::ClassRef(),
                    cxFilterEditHelperClass<TcxFilterImageComboBoxHelper>());
        C->Register(TcxLookupComboBoxProperties::ClassRef(),
                    cxFilterEditHelperClass<TcxFilterLookupComboBoxHelper>());
        C->Register(TcxMaskEditProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterMaskEditHelper>());
        C->Register(TcxMemoProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterMemoHelper>());
        C->Register(TcxMRUEditProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterMRUEditHelper>());
        C->Register(TcxRadioGroupProperties::ClassRef(),
                    cxFilterEditHelperClass<TcxFilterRadioGroupHelper>());
        C->Register(TcxSpinEditProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterSpinEditHelper>());
        C->Register(TcxTextEditProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterTextEditHelper>());
        C->Register(TcxTimeEditProperties::ClassRef(), cxFilterEditHelperClass<TcxFilterTimeEditHelper>());
        return C;
    }();
    return Controller;
}

// --- checking a typed value ------------------------------------------------------------------

void CheckFilterValue(TcxCustomEdit* AEdit, Variant& AValue, TcxConditionOperator AOperator,
                      TcxValueTypeClass AValueTypeClass, TcxCustomFilterEditHelperClass AHelper) {
    // Without a value type there is nothing to check against, and the value passes unchanged.
    if (!AValueTypeClass) return;
    // An emptied editor on a number or date column means a blank value, so the caller's variable
    // is changed to Null rather than refused. For a string column the empty string stays and goes
    // on to the check.
    if (VarIsStr(AValue) && VarToStr(AValue).empty() && !AValueTypeClass->IsString()) AValue = Null();
    if (VarIsNull(AValue)) return;
    // A pattern need not be a value of the column's type: 12% is no number but is a usable
    // pattern.
    if (AOperator == coLike || AOperator == coNotLike) return;
    bool Accepted = false;
    try {
        Accepted = AHelper->AcceptsValue(AValueTypeClass, AValue);
    } catch (const Exception&) {
        // A conversion that raises is a refusal like any other.
        Accepted = false;
    }
    if (Accepted) return;
    // The focus moves before the exception leaves, so the user is in the offending editor when the
    // message appears.
    if (AEdit && AEdit->CanFocus()) AEdit->SetFocus();
    throw EcxFilterControlError(LoadResString(&cxSFilterControlInvalidValue));
}

void AdjustFilterEditWildcards(TcxCustomEdit* AEdit, TcxFilterCriteria* ACriteria, TcxConditionOperator AOperator) {
    auto* Text = dynamic_cast<TcxCustomTextEdit*>(AEdit);
    // Editors outside the text family have no set of valid characters to adjust and are left
    // alone.
    if (!Text || !ACriteria) return;
    const bool Like = AOperator == coLike || AOperator == coNotLike;
    const char Wildcards[2] = {ACriteria->GetPercentWildcard(), ACriteria->GetUnderscoreWildcard()};
    // This is a reference into the editor's own properties, so the bits set below take effect
    // directly.
    std::bitset<256>& Chars = Text->GetProperties()->GetValidChars();
    // Under a like operator both wildcards become typeable, otherwise they are barred. The cast to
    // unsigned char matters: a negative char would become a huge index and make the bitset throw.
    for (char C : Wildcards)
        Chars.set(static_cast<unsigned char>(C), Like);
    // With like selected the text may hold wildcards, so it is kept as typed.
    if (Like) return;
    const Variant V = AEdit->GetEditValue();
    // Numbers, dates and Null hold no characters to strip.
    if (!VarIsStr(V)) return;
    // Wildcards left from a pattern would now count as ordinary characters, so they are dropped:
    // with % and _ as wildcards, "Sm%th_" becomes "Smth".
    AnsiString S = VarToStr(V), Kept;
    for (char C : S)
        if (C != Wildcards[0] && C != Wildcards[1]) Kept += C;
    // The value is written back just when something was removed, which spares the editor a
    // needless change.
    if (Kept != S) AEdit->SetEditValue(Variant(Kept));
}
