/*
 * Fills two list boxes, one with the data sets of a dictionary and one with the fields of the
 * chosen set, and turns the selection into expression text. The list logic works on borrowed
 * pointers, so any window with two such boxes can use it; here the dialog's constructor hands over
 * its own. Every new choice of data set refills the fields, and finishing stores that choice in
 * the shared picker memory.
 */
#include "report/designer/frFieldsForm.h"

#include "report/designer/frExprForm.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frFormLayout.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr int ClientW = 262, ClientH = 330;
constexpr TfrFormLayout DatasetsAt{"DatasetsLB", 8, 8, 246, 110};
constexpr TfrFormLayout FieldsAt{"FieldsLB", 8, 124, 246, 168};
constexpr TfrFormLayout OkAt{"OkBtn", 100, 298, 75, 25};
constexpr TfrFormLayout CancelAt{"CancelBtn", 179, 298, 75, 25};

} // namespace

// Without a dictionary, or with an empty one, both lists end up empty with nothing selected (-1).
void TfrFieldLists::Fill(const AnsiString& Remembered) {
    DatasetsLB->Clear();
    if (Dictionary) Dictionary->GetDataSetList(DatasetsLB->GetItems());
    const Integer I = DatasetsLB->GetItems()->IndexOf(Remembered);
    DatasetsLB->SetItemIndex(I >= 0 ? I : DatasetsLB->GetCount() > 0 ? 0 : -1);
    // Called directly because the constructor runs Fill before it sets OnClick.
    ChooseDataSet();
}

void TfrFieldLists::ChooseDataSet() {
    // One change for the whole list: a list box re-reads its items on each.
    TStrings* Items = FieldsLB->GetItems();
    {
        Items->BeginUpdate();
        // Ends the update even if the dictionary throws, and before the count is read below.
        ScopeGuard Done([Items] { Items->EndUpdate(); });
        Items->Clear();
        const AnsiString DataSet = ChosenDataSet();
        if (Dictionary && !DataSet.empty()) Dictionary->GetFieldList(DataSet, Items);
    }
    FieldsLB->SetItemIndex(FieldsLB->GetCount() > 0 ? 0 : -1);
}

AnsiString TfrFieldLists::ChosenDataSet() const {
    const Integer I = DatasetsLB->GetItemIndex();
    return I >= 0 && I < DatasetsLB->GetCount() ? DatasetsLB->GetItems()->Get(I) : AnsiString();
}

AnsiString TfrFieldLists::FieldText() const {
    const Integer I = FieldsLB->GetItemIndex();
    if (I < 0 || I >= FieldsLB->GetCount()) return {};
    return frFieldText(ChosenDataSet(), FieldsLB->GetItems()->Get(I));
}

TfrFieldsForm::TfrFieldsForm(TComponent* AOwner, TfrDataDictionary* Dictionary) : TForm(AOwner) {
    SetName("frFieldsForm");
    frSetUpDialog(this, ClientW, ClientH, "Insert data field");
    DatasetsLB = PlaceOnForm<TListBox>(this, DatasetsAt);
    FieldsLB = PlaceOnForm<TListBox>(this, FieldsAt);
    OkBtn = frPlaceOkButton(this, OkAt);
    CancelBtn = frPlaceCancelButton(this, CancelAt);
    // Must follow the creation of both boxes and precede Fill, which works through these pointers.
    Lists = {Dictionary, DatasetsLB, FieldsLB};
    frShowPickerIcons(DatasetsLB, TfrPickerIcon::DataSet);
    frShowPickerIcons(FieldsLB, TfrPickerIcon::Field);
    Lists.Fill(frPickerMemory().FieldsDataSet);
    DatasetsLB->OnClick = [this](TObject*) { Lists.ChooseDataSet(); };
    FieldsLB->OnDblClick = [this](TObject*) {
        // A double click on an empty list must not close the dialog with OK.
        if (FieldsLB->GetItemIndex() >= 0) SetModalResult(mrOk);
    };
    SetActiveControl(FieldsLB);
}

// Reads the live list boxes, so call it before the form is freed. With no data set chosen, the
// remembered one is kept.
AnsiString TfrFieldsForm::Finish() {
    if (!Lists.ChosenDataSet().empty()) frPickerMemory().FieldsDataSet = Lists.ChosenDataSet();
    return Lists.FieldText();
}
