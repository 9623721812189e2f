/*
 * Lets the user pick a variable by category and returns its name. The left list decides what
 * ChooseCategory puts in the right one, from the dictionary or from the fixed system texts. After
 * the dialog, Finish turns the selection into a name and stores the category for the next opening.
 */
#include "report/designer/frVarForm.h"

#include "report/designer/frExprForm.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frFormLayout.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr int ClientW = 362, ClientH = 262;
constexpr TfrFormLayout CategoryAt{"CategoryLB", 8, 8, 168, 214};
constexpr TfrFormLayout VarAt{"VarLB", 186, 8, 168, 214};
constexpr TfrFormLayout OkAt{"OkBtn", 200, 230, 75, 25};
constexpr TfrFormLayout CancelAt{"CancelBtn", 279, 230, 75, 25};

} // namespace

TfrVarForm::TfrVarForm(TComponent* AOwner, TfrDataDictionary* Dictionary)
    : TForm(AOwner), FDictionary(Dictionary) {
    SetName("frVarForm");
    frSetUpDialog(this, ClientW, ClientH, "Variables");
    CategoryLB = PlaceOnForm<TListBox>(this, CategoryAt);
    VarLB = PlaceOnForm<TListBox>(this, VarAt);
    OkBtn = frPlaceOkButton(this, OkAt);
    CancelBtn = frPlaceCancelButton(this, CancelAt);
    frShowPickerIcons(CategoryLB, TfrPickerIcon::Category);
    frShowPickerIcons(VarLB, TfrPickerIcon::Variable);
    if (FDictionary) FDictionary->GetCategoryList(CategoryLB->GetItems());
    // Must stay the last item, since SystemChosen recognises it by position. It also means the
    // list is never empty.
    CategoryLB->GetItems()->Add(frSystemVariablesText);
    const Integer Remembered = CategoryLB->GetItems()->IndexOf(frPickerMemory().VarCategory);
    // IndexOf gives -1 when the remembered category no longer exists; the first one is taken then.
    CategoryLB->SetItemIndex(Remembered >= 0 ? Remembered : 0);
    CategoryLB->OnClick = [this](TObject*) { ChooseCategory(); };
    VarLB->OnDblClick = [this](TObject*) {
        if (VarLB->GetItemIndex() >= 0) SetModalResult(mrOk);
    };
    // Fills the variable list for the category selected above, without relying on a click event.
    ChooseCategory();
    SetActiveControl(VarLB);
}

bool TfrVarForm::SystemChosen() const {
    return CategoryLB->GetItemIndex() == CategoryLB->GetCount() - 1;
}

void TfrVarForm::ChooseCategory() {
    // One change for the whole list: a list box re-reads its items on each.
    TStrings* Items = VarLB->GetItems();
    {
        // The inner block ends the update before the selection is set on the finished list.
        Items->BeginUpdate();
        ScopeGuard Done([Items] { Items->EndUpdate(); });
        Items->Clear();
        if (SystemChosen()) {
            for (const char* Text : frSystemVariableTexts) Items->Add(Text);
        } else if (FDictionary && CategoryLB->GetItemIndex() >= 0) {
            FDictionary->GetVariablesList(CategoryLB->GetItems()->Get(CategoryLB->GetItemIndex()), Items);
        }
    }
    VarLB->SetItemIndex(VarLB->GetCount() > 0 ? 0 : -1);
}

AnsiString TfrVarForm::Finish() {
    const Integer C = CategoryLB->GetItemIndex();
    // Kept as text, so it still matches if categories are added or reordered.
    if (C >= 0) frPickerMemory().VarCategory = CategoryLB->GetItems()->Get(C);
    const Integer V = VarLB->GetItemIndex();
    // The position picks the name, not the shown text, so frSystemVariableNames must keep the
    // order of frSystemVariableTexts: position 3 returns entry 3, and -1 returns entry 0.
    if (SystemChosen()) return frSystemVariableNames[V > 0 && V < frOfferedSystemVariables ? size_t(V) : 0];
    return V >= 0 ? VarLB->GetItems()->Get(V) : AnsiString();
}
