/*
 * Builds a modal form with two condition rows for one column, fills it from the criteria and
 * writes the result back. ShowFilterDialog drives the sequence: it finds the edit helper,
 * constructs the form, calls Init, shows it, and calls ApplyChanges when it closed with mrOk.
 * CloseQuery reads and checks both editors into the FValue and FText fields, which ApplyChanges
 * relies on, so it must follow an accepted OK. The operator lists keep an operator's ordinal in
 * the item's object slot, which SelectOperator and GetOperator translate.
 * IsFilterTooComplexForColumnDialog works apart from the form and tells whether criteria fit its
 * shape.
 */
#include "ui/editors/cxFilterDialog.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/data/cxFilterOperators.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxRadioButton.h"
#include "ui/foundation/cxButtons.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <cstdint>
#include <set>

const TResStringRec cxSFilterDialogCaption = {0, "cxSFilterDialogCaption", "Custom Filter"};
const TResStringRec cxSFilterDialogRows = {0, "cxSFilterDialogRows", "Show rows where:"};
const TResStringRec cxSFilterDialogOperationAnd = {0, "cxSFilterDialogOperationAnd", "AND"};
const TResStringRec cxSFilterDialogOperationOr = {0, "cxSFilterDialogOperationOr", "OR"};
const TResStringRec cxSFilterDialogUse = {0, "cxSFilterDialogUse", "Use"};
const TResStringRec cxSFilterDialogSingleCharacter = {0, "cxSFilterDialogSingleCharacter",
                                                      "to represent any single character"};
const TResStringRec cxSFilterDialogCharactersSeries = {0, "cxSFilterDialogCharactersSeries",
                                                       "to represent any series of characters"};
const TResStringRec cxSFilterDialogOK = {0, "cxSFilterDialogOK", "OK"};
const TResStringRec cxSFilterDialogCancel = {0, "cxSFilterDialogCancel", "Cancel"};

namespace {

// The dialog's layout: client 414 x 175.
constexpr int ClientW = 414, ClientH = 175;
// Name becomes the component's name. A width of 0 means that the control keeps its own size and
// just the position is set.
struct TLayout {
    const char* Name;
    int X, Y, W, H;
};
constexpr TLayout TitleLayout{"lblTitle", 8, 8, 0, 0};
constexpr TLayout LineLayout{"bvlLine", 8, 34, 396, 2};
constexpr TLayout ColumnLayout{"lblColumnCaption", 8, 27, 0, 0};
constexpr TLayout Operator1Layout{"cbOperator1", 8, 46, 193, 21};
constexpr TLayout Edit1Layout{"lblEdit1PlaceHolder", 208, 46, 193, 21};
constexpr TLayout AndLayout{"rbAnd", 56, 74, 49, 17};
constexpr TLayout OrLayout{"rbOr", 120, 74, 49, 17};
constexpr TLayout Operator2Layout{"cbOperator2", 8, 96, 193, 21};
constexpr TLayout Edit2Layout{"lblEdit2PlaceHolder", 208, 96, 193, 21};
constexpr TLayout SingleLayout{"lblSingle", 8, 134, 0, 0};
constexpr TLayout SeriesLayout{"lblSeries", 8, 153, 0, 0};
constexpr TLayout OKLayout{"btnOK", 248, 144, 75, 23};
constexpr TLayout CancelLayout{"btnCancel", 330, 144, 75, 23};

template <class T> T* Place(TcxFilterDialog* Form, const TLayout& L) {
    auto* C = new T(Form);
    C->SetName(L.Name);
    C->SetParent(Form);
    C->SetLeft(L.X);
    C->SetTop(L.Y);
    if (L.W > 0) C->SetBounds(L.X, L.Y, L.W, L.H);
    return C;
}

// A label with a fixed size gives up auto-sizing, so that a caption cannot change its bounds. The
// two placeholders need this, as the editors take over their bounds.
TLabel* PlaceLabel(TcxFilterDialog* Form, const TLayout& L) {
    TLabel* Label = Place<TLabel>(Form, L);
    if (L.W > 0) Label->SetAutoSize(false);
    return Label;
}

// The fixed-list style limits the user to the listed operators, so a selected index can be mapped
// back to an operator by GetOperator.
TcxComboBox* PlaceCombo(TcxFilterDialog* Form, const TLayout& L) {
    auto* C = new TcxComboBox(Form);
    C->AfterConstruction();
    C->SetName(L.Name);
    C->SetParent(Form);
    C->SetBounds(L.X, L.Y, L.W, L.H);
    C->GetComboBoxProperties()->SetDropDownListStyle(lsFixedList);
    return C;
}

bool IsLikeOperator(TcxConditionOperator O) {
    return O == coLike || O == coNotLike;
}

// The result is an ordinal in the shape of a pointer, for example 1 for coEqual. It must not be
// dereferenced or freed; GetOperator casts it back.
TObject* OperatorObject(TcxConditionOperator O) {
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(O));
}

} // namespace

// The order matters here: the operator set must be known before the lists are filled, and the
// placeholders must exist before the editors that are laid over them.
TcxFilterDialog::TcxFilterDialog(TComponent* AOwner, TcxFilterCriteria* ACriteria, TObject* AItemLink,
                                 TcxCustomEditProperties* AProperties, TcxCustomFilterEditHelperClass AHelper,
                                 TcxValueTypeClass AValueTypeClass)
    : TForm(AOwner), FCriteria(ACriteria), FItemLink(AItemLink), FProperties(AProperties), FHelper(AHelper),
      FValueTypeClass(AValueTypeClass) {
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    lblTitle = PlaceLabel(this, TitleLayout);
    bvlLine = Place<TBevel>(this, LineLayout);
    bvlLine->SetShape(bsTopLine);
    lblColumnCaption = PlaceLabel(this, ColumnLayout);
    cbOperator1 = PlaceCombo(this, Operator1Layout);
    lblEdit1PlaceHolder = PlaceLabel(this, Edit1Layout);
    lblEdit1PlaceHolder->SetVisible(false);
    rbAnd = Place<TcxRadioButton>(this, AndLayout);
    rbAnd->SetChecked(true);
    rbOr = Place<TcxRadioButton>(this, OrLayout);
    cbOperator2 = PlaceCombo(this, Operator2Layout);
    lblEdit2PlaceHolder = PlaceLabel(this, Edit2Layout);
    lblEdit2PlaceHolder->SetVisible(false);
    lblSingle = PlaceLabel(this, SingleLayout);
    lblSeries = PlaceLabel(this, SeriesLayout);
    btnOK = Place<TcxButton>(this, OKLayout);
    btnOK->SetDefault(true);
    // Clicking a button with a modal result sets the form's result and starts closing it, which
    // leads to CloseQuery.
    btnOK->SetModalResult(mrOk);
    btnCancel = Place<TcxButton>(this, CancelLayout);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);

    // The plain set is asked for, without the extended operators such as between or in list,
    // because a row has one editor and so one value.
    FOperators = FHelper->GetOperators(FProperties, false);
    FillOperators(cbOperator1, false);
    FillOperators(cbOperator2, true);
    // A string column starts with a pattern match, others with equality. A helper may offer
    // neither: the memo helper on a non-string column has no coEqual, so index 0 is taken, which
    // there is coLike.
    if (FOperators.Contains(coLike) && FValueTypeClass && FValueTypeClass->IsString())
        SelectOperator(cbOperator1, coLike);
    else if (FOperators.Contains(coEqual))
        SelectOperator(cbOperator1, coEqual);
    else
        cbOperator1->SetItemIndex(0);
    // Index 0 is the empty entry, coNone, so the second condition stays off until the user picks
    // an operator.
    cbOperator2->SetItemIndex(0);

    // Passing no in-place list makes CreateEdit build a new editor per row. With a shared list
    // both rows could receive the same one.
    for (TcxCustomEdit** Edit : {&FEdit1, &FEdit2}) {
        *Edit = FHelper->CreateEdit(FProperties, nullptr);
        (*Edit)->SetParent(this);
        TLabel* Holder = Edit == &FEdit1 ? lblEdit1PlaceHolder : lblEdit2PlaceHolder;
        (*Edit)->SetBounds(Holder->GetLeft(), Holder->GetTop(), Holder->GetWidth(), Holder->GetHeight());
    }
    // The editors are created after the buttons, so the tab order has to be set explicitly to
    // follow the rows from top to bottom.
    TWinControl* TabOrder[] = {cbOperator1, FEdit1, rbAnd, rbOr, cbOperator2, FEdit2, btnOK, btnCancel};
    for (int I = 0; I < 8; ++I)
        TabOrder[I]->SetTabOrder(I);
    // The handlers are attached last because UpdateWildcards works on both editors, which do not
    // exist while the operator lists get their first selection.
    cbOperator1->SetOnClick([this](TObject*) { UpdateWildcards(); });
    cbOperator2->SetOnClick([this](TObject*) { UpdateWildcards(); });
}

// Items follow the operators' ordinal order. For the set like, not like, blank and non-blank, the
// second list gets five items with the empty one at index 0, and the first list gets four.
void TcxFilterDialog::FillOperators(TcxComboBox* ACombo, bool AWithEmpty) {
    TStrings* Items = ACombo->GetComboBoxProperties()->GetItems();
    Items->Clear();
    if (AWithEmpty) Items->AddObject("", OperatorObject(coNone));
    for (int O = coEqual; O <= cxConditionOperatorMax; ++O)
        if (FOperators.Contains(static_cast<TcxConditionOperator>(O)))
            Items->AddObject(GetConditionOperatorText(static_cast<TcxConditionOperator>(O)),
                             OperatorObject(static_cast<TcxConditionOperator>(O)));
    // The list opens tall enough to show its items without scrolling; the minimum of 1 covers an
    // empty operator set.
    ACombo->GetComboBoxProperties()->SetDropDownRows(std::max(Items->GetCount(), 1));
}

// An operator that the list lacks, and coNone as well, clears the selection with index -1. A
// loaded between condition ends up this way, since the plain set does not offer it.
void TcxFilterDialog::SelectOperator(TcxComboBox* ACombo, TcxConditionOperator AOperator) {
    TStrings* Items = ACombo->GetComboBoxProperties()->GetItems();
    int Index = -1;
    for (int I = 0; I < Items->GetCount(); ++I)
        if (Items->GetObjects(I) == OperatorObject(AOperator) && AOperator != coNone) Index = I;
    ACombo->SetItemIndex(Index);
}

TcxConditionOperator TcxFilterDialog::GetOperator(TcxComboBox* ACombo) const {
    const int Index = ACombo->GetItemIndex();
    TStrings* Items = ACombo->GetComboBoxProperties()->GetItems();
    if (Index < 0 || Index >= Items->GetCount()) return coNone;
    return static_cast<TcxConditionOperator>(reinterpret_cast<std::intptr_t>(Items->GetObjects(Index)));
}

// The null test decides between two readings of one stored kind: foEqual with Null selects
// coBlank, while foEqual with 5 selects coEqual.
void TcxFilterDialog::LoadCondition(TcxFilterCriteriaItem* AItem, TcxComboBox* ACombo, TcxCustomEdit* AEdit) {
    SelectOperator(ACombo, FilterOperatorKindToConditionOperator(AItem->GetOperatorKind(),
                                                                 AItem->IsNullValue(AItem->GetValue())));
    FHelper->WriteValue(AEdit, FProperties, AItem->GetValue());
}

void TcxFilterDialog::Init(const AnsiString& ACaption, TcxLookAndFeel* ALookAndFeel) {
    SetCaption(LoadResString(&cxSFilterDialogCaption));
    lblTitle->SetCaption(LoadResString(&cxSFilterDialogRows));
    btnOK->SetCaption(LoadResString(&cxSFilterDialogOK));
    btnCancel->SetCaption(LoadResString(&cxSFilterDialogCancel));
    rbAnd->SetCaption(LoadResString(&cxSFilterDialogOperationAnd));
    rbOr->SetCaption(LoadResString(&cxSFilterDialogOperationOr));
    // With an underscore as the criteria's wildcard the first hint reads "Use _ to represent any
    // single character".
    const AnsiString Use = LoadResString(&cxSFilterDialogUse) + " ";
    lblSingle->SetCaption(Use + FCriteria->GetUnderscoreWildcard() + " " +
                          LoadResString(&cxSFilterDialogSingleCharacter));
    lblSeries->SetCaption(Use + FCriteria->GetPercentWildcard() + " " +
                          LoadResString(&cxSFilterDialogCharactersSeries));
    // The caption starts at y 27 and the line lies at y 34, so the opaque label covers the line
    // behind its text. The trailing space leaves a gap before the line goes on.
    lblColumnCaption->SetCaption(ACaption + " ");
    lblColumnCaption->SetTransparent(false);

    if (TcxFilterCriteriaItem* First = FCriteria->FindItemByItemLink(FItemLink)) {
        LoadCondition(First, cbOperator1, FEdit1);
        TcxFilterCriteriaItemList* List = First->GetParent();
        // A pair of conditions lives in its own list below the root. An item directly under the
        // root has conditions on other columns as neighbours, so nothing is loaded into the second
        // row for it.
        if (List && List != FCriteria->GetRoot() && List->Count() > 1) {
            const bool Or = List->GetBoolOperatorKind() == fboOr;
            rbOr->SetChecked(Or);
            rbAnd->SetChecked(!Or);
            if (auto* Second = dynamic_cast<TcxFilterCriteriaItem*>(List->Items(1)))
                LoadCondition(Second, cbOperator2, FEdit2);
        }
    }
    // This has to follow the loading, because the selected operators decide whether wildcards stay
    // in the editors' text.
    UpdateWildcards();
    if (ALookAndFeel) {
        for (TcxComboBox* C : {cbOperator1, cbOperator2})
            C->GetStyle()->GetLookAndFeel()->Assign(ALookAndFeel);
        for (TcxCustomEdit* E : {FEdit1, FEdit2})
            E->GetStyle()->GetLookAndFeel()->Assign(ALookAndFeel);
        rbAnd->SetLookAndFeel(ALookAndFeel);
        rbOr->SetLookAndFeel(ALookAndFeel);
        btnOK->SetLookAndFeel(ALookAndFeel);
        btnCancel->SetLookAndFeel(ALookAndFeel);
    }
}

// Changing an operator can change typed text: leaving a like operator strips the wildcards from
// that row's editor. The hints stay visible as long as one of the two rows uses like or not like.
void TcxFilterDialog::UpdateWildcards() {
    const TcxConditionOperator O1 = GetOperator(cbOperator1), O2 = GetOperator(cbOperator2);
    AdjustFilterEditWildcards(FEdit1, FCriteria, O1);
    AdjustFilterEditWildcards(FEdit2, FCriteria, O2);
    const bool Visible = IsLikeOperator(O1) || IsLikeOperator(O2);
    lblSingle->SetVisible(Visible);
    lblSeries->SetVisible(Visible);
}

bool TcxFilterDialog::CloseQuery() {
    if (GetModalResult() != mrOk) return TForm::CloseQuery();
    // Current follows the editor being worked on, so that the handler below can return the focus
    // to the one that failed.
    TcxCustomEdit* Current = FEdit1;
    try {
        FEdit1->ValidateEdit(true);
        Current = FEdit2;
        FEdit2->ValidateEdit(true);
        // Moving the focus to the button makes the editor being typed in lose it before the values
        // are read.
        if (GetVisible() && btnOK->CanFocus()) btnOK->SetFocus();
        Current = FEdit1;
        // Clearing first keeps a value from an earlier refused attempt from surviving, since a
        // helper's ReadValue may return without setting its outputs.
        FValue1 = Null();
        FText1.clear();
        FHelper->ReadValue(FEdit1, FProperties, FValue1, FText1);
        CheckFilterValue(FEdit1, FValue1, GetOperator(cbOperator1), FValueTypeClass, FHelper);
        Current = FEdit2;
        FValue2 = Null();
        FText2.clear();
        // The empty entry has index 0 and passes this test too; its value is read but AddRow later
        // ignores it. Just a cleared selection, -1, skips the reading.
        if (cbOperator2->GetItemIndex() >= 0) {
            FHelper->ReadValue(FEdit2, FProperties, FValue2, FText2);
            CheckFilterValue(FEdit2, FValue2, GetOperator(cbOperator2), FValueTypeClass, FHelper);
        }
    } catch (const Exception&) {
        if (GetVisible() && Current->CanFocus()) Current->SetFocus();
        // Resetting the result keeps the modal loop running, and the exception is reported here
        // instead of leaving CloseQuery.
        SetModalResult(mrNone);
        Application->HandleException(this);
        return false;
    }
    return TForm::CloseQuery();
}

void TcxFilterDialog::AddRow(TcxFilterCriteriaItemList* AList, TcxConditionOperator AOperator,
                             const Variant& AValue, const AnsiString& AText) {
    if (AOperator == coNone) return;
    const AnsiString Blank = cxFilterLoadString(cxSFilterBlankCaption);
    // A blank test is stored as equal or not equal to Null, whatever the editor holds.
    // LoadCondition turns that pair back into coBlank or coNonBlank.
    if (AOperator == coBlank || AOperator == coNonBlank) {
        FCriteria->AddItem(AList, FItemLink, ConditionOperatorToFilterOperatorKind(AOperator), Null(), Blank);
        return;
    }
    // An empty value under another operator keeps its value and operator; just its display text
    // becomes the blank caption.
    const bool Empty = VarIsNull(AValue) || (VarIsStr(AValue) && VarToStr(AValue).empty());
    FCriteria->AddItem(AList, FItemLink, ConditionOperatorToFilterOperatorKind(AOperator), AValue,
                       Empty ? Blank : AText);
}

void TcxFilterDialog::ApplyChanges() {
    FCriteria->BeginUpdate();
    // The guard ends the update on an exception as well, so the criteria cannot stay locked.
    ScopeGuard Unlock([this] { FCriteria->EndUpdate(); });
    FCriteria->GetRoot()->SetBoolOperatorKind(fboAnd);
    // The column's old conditions go first; otherwise the new ones would be added beside them.
    FCriteria->RemoveItemByItemLink(FItemLink);
    const TcxConditionOperator O2 = GetOperator(cbOperator2);
    // Two conditions get a list of their own so that their operator binds just them: with OR the
    // result has the form A = 1 AND (B < 2 OR B > 5).
    if (O2 != coNone) {
        TcxFilterCriteriaItemList* List =
            FCriteria->GetRoot()->AddItemList(rbOr->GetChecked() ? fboOr : fboAnd);
        AddRow(List, GetOperator(cbOperator1), FValue1, FText1);
        AddRow(List, O2, FValue2, FText2);
    } else {
        AddRow(nullptr, GetOperator(cbOperator1), FValue1, FText1);
    }
}

// --- the two entries -------------------------------------------------------------------------

bool IsFilterTooComplexForColumnDialog(TcxFilterCriteria* ACriteria) {
    TcxFilterCriteriaItemList* Root = ACriteria->GetRoot();
    if (Root->GetBoolOperatorKind() != fboAnd) return true;
    std::set<TObject*> Used;
    // The list test comes first because the cast is valid for a plain condition alone.
    auto Simple = [](TcxCustomFilterCriteriaItem* I) {
        return !I->IsItemList() && static_cast<TcxFilterCriteriaItem*>(I)->GetOperatorKind() <= foNotLike;
    };
    for (Integer I = 0; I < Root->Count(); ++I) {
        TcxCustomFilterCriteriaItem* Child = Root->Items(I);
        TObject* Link;
        if (Child->IsItemList()) {
            auto* List = static_cast<TcxFilterCriteriaItemList*>(Child);
            // The kinds after fboOr are the negated ones, which the two radio buttons cannot
            // express.
            if (List->Count() != 2 || List->GetBoolOperatorKind() > fboOr) return true;
            if (!Simple(List->Items(0)) || !Simple(List->Items(1))) return true;
            Link = static_cast<TcxFilterCriteriaItem*>(List->Items(0))->GetStoredItemLink();
            if (static_cast<TcxFilterCriteriaItem*>(List->Items(1))->GetStoredItemLink() != Link) return true;
        } else {
            if (!Simple(Child)) return true;
            Link = static_cast<TcxFilterCriteriaItem*>(Child)->GetStoredItemLink();
        }
        // A column may appear once among the root's children. A > 1 and B = 2 pass, but A > 1 and
        // A < 9 directly under the root do not, as the form keeps such a pair in a nested list.
        if (!Used.insert(Link).second) return true;
    }
    return false;
}

bool ShowFilterDialog(TcxFilterCriteria* ACriteria, TObject* AItem, TcxCustomEditProperties* AProperties,
                      TcxLookAndFeel* ALookAndFeel, TcxValueTypeClass AValueTypeClass,
                      const AnsiString& ACaption) {
    TcxCustomFilterEditHelperClass Helper =
        AProperties ? FilterEditsController()->FindHelper(AProperties->ClassType()) : nullptr;
    if (!Helper) return false;
    auto* Dialog = new TcxFilterDialog(Application, ACriteria, AItem, AProperties, Helper, AValueTypeClass);
    // The form is owned by Application, so without this guard it would live until the program
    // ends.
    ScopeGuard Free([Dialog] { Dialog->Free(); });
    Dialog->AfterConstruction();
    Dialog->Init(ACaption, ALookAndFeel);
    // Reaching mrOk means that CloseQuery has accepted and stored both values, which ApplyChanges
    // needs.
    if (ShowDialogForm(Dialog) != mrOk) return false;
    Dialog->ApplyChanges();
    return true;
}
