/*
 * Builds two small modal dialogs and hooks them into the designer's entry table. Each entry
 * function creates its form, loads the caller's value into it, runs it, and writes the value back
 * only when the result is mrOk. On any other result it returns false and leaves the caller's
 * variable untouched. The table points at these functions only once frRegisterAttrDialogs has run.
 */
#include "report/designer/frAttrEditorForm.h"

#include "report/designer/frDesignerEntries.h"
#include "report/designer/frExprForm.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frFormLayout.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

const std::array<const char*, frRestrictionCount> frRestrictionTexts = {
    "Don't edit memo", "Don't edit script", "Don't edit contents", "Don't modify",
    "Don't size",      "Don't move",        "Don't delete"};

void frSetPickerGlyph(TfrComboEdit* Edit) {
    TBitmap Glyph;
    Glyph.SetWidth(9);
    Glyph.SetHeight(4);
    TCanvas* C = Glyph.GetCanvas();
    C->GetBrush()->SetColor(clOlive); // the transparent colour: the bottom-left pixel
    C->FillRect(Rect(0, 0, 9, 4));
    C->GetBrush()->SetColor(clBlack);
    // The dots fill rows 1 and 2 only. Row 3 stays olive, which keeps the bottom-left pixel the
    // transparent colour.
    for (int X = 0; X < 9; X += 4) C->FillRect(Rect(X, 1, X + 2, 3));
    Edit->SetGlyph(&Glyph);
}

TfrRestrictionsForm::TfrRestrictionsForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frRestrictionsForm");
    frSetUpDialog(this, 226, 215, "Object's restrictions");
    for (Integer I = 0; I < frRestrictionCount; ++I) {
        auto* B = PlaceOnForm<TCheckBox>(this, {"", 16, 12 + 22 * I, 194, 17});
        B->SetName("CB" + IntToStr(I + 1));
        B->SetCaption(frRestrictionTexts[size_t(I)]);
        Boxes[size_t(I)] = B;
    }
    OkBtn = frPlaceOkButton(this, {"OkBtn", 62, 182, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 143, 182, 75, 25});
}

void TfrRestrictionsForm::Show(Word Bits) {
    for (Integer I = 0; I < frRestrictionCount; ++I) Boxes[size_t(I)]->SetChecked((Bits >> I) & 1);
}

Word TfrRestrictionsForm::Bits() const {
    // Starts from zero, so the result holds just the seven bits that have a box.
    Word Result = 0;
    for (Integer I = 0; I < frRestrictionCount; ++I)
        if (Boxes[size_t(I)]->GetChecked()) Result = Word(Result | (1 << I));
    return Result;
}

TfrAttrEditorForm::TfrAttrEditorForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frAttrEditorForm");
    frSetUpDialog(this, 330, 98, "Object tag");
    GroupBox1 = PlaceOnForm<TGroupBox>(this, {"GroupBox1", 8, 8, 314, 50});
    GroupBox1->SetCaption("Tag");
    Edit1 = new TfrComboEdit(this);
    Edit1->SetName("Edit1");
    Edit1->SetParent(GroupBox1);
    Edit1->SetBounds(8, 20, 298, 21);
    Edit1->SetButtonHint("Insert expression");
    frSetPickerGlyph(Edit1);
    Edit1->SetOnButtonClick([this](TObject*) {
        AnsiString Text;
        // The built expression replaces the selection, or goes in at the caret. The whole text is
        // replaced only when there is no inner edit.
        if (frShowExpressionBuilder(this, Text)) {
            TComboBoxEdit* E = Edit1->GetEdit();
            if (E)
                E->SetSelText(Text);
            else
                Edit1->SetComboText(Text);
        }
    });
    OkBtn = frPlaceOkButton(this, {"OkBtn", 166, 66, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 247, 66, 75, 25});
    SetActiveControl(Edit1);
}

namespace {

bool EditTag(TfrDesignerForm*, AnsiString& Tag) {
    auto* Form = new TfrAttrEditorForm(nullptr);
    // Frees the form on every return path, so the result must be read from it before returning.
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Edit1->SetComboText(Tag);
    if (ShowDialogForm(Form) != mrOk) return false;
    Tag = Form->Edit1->GetComboText();
    return true;
}

bool EditRestrictions(TfrDesignerForm*, Word& Bits) {
    auto* Form = new TfrRestrictionsForm(nullptr);
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Show(Bits);
    if (ShowDialogForm(Form) != mrOk) return false;
    Bits = Form->Bits();
    return true;
}

} // namespace

void frRegisterAttrDialogs() {
    frDesignerEntries.EditTag = &EditTag;
    frDesignerEntries.EditRestrictions = &EditRestrictions;
}
