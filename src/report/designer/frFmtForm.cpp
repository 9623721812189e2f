/*
 * Packs a display format into one integer, unpacks it again, and lets the user edit it in a
 * dialog. Show stores the code and custom text and selects category and format; each selection
 * ends in Refresh, which enables and fills the edits from those stored values. ResultCode and
 * ResultText then read the controls, and the caller's variables are written only after OK. The
 * custom text travels beside the code, since the code holds only the index that says it applies.
 */
#include "report/designer/frFmtForm.h"

#include "report/designer/frDesignerEntries.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

constexpr Integer CategoryText = 55130, FormatText = 55150;
constexpr Integer NumberCategory = 1;

} // namespace

TfrFormatParts frSplitFormat(Integer Code) {
    // Unsigned, so that the shifts bring in zeros even for a negative code. Bits 28-31 are
    // dropped: 0x0104022E gives category 1, index 4, 2 digits and the separator ".".
    const auto U = static_cast<std::uint32_t>(Code);
    TfrFormatParts P;
    P.Category = Integer((U >> 24) & 0x0F);
    P.Index = Integer((U >> 16) & 0xFF);
    P.Digits = Integer((U >> 8) & 0xFF);
    P.Separator = char(U & 0xFF);
    return P;
}

Integer frFormatCode(const TfrFormatParts& P) {
    // Clamped rather than masked: 256 shifted by 8 would be 0x10000, which is format index 1.
    // Typed values of 300 and -5 become 255 and 0.
    const auto Digits = static_cast<std::uint32_t>(std::clamp<Integer>(P.Digits, 0, 255));
    // The separator goes through unsigned char because a signed char above 127 would extend its
    // sign and set all the higher bits.
    const std::uint32_t U = (static_cast<std::uint32_t>(P.Category & 0x0F) << 24) |
                            (static_cast<std::uint32_t>(P.Index & 0xFF) << 16) | (Digits << 8) |
                            static_cast<unsigned char>(P.Separator);
    return static_cast<Integer>(U);
}

AnsiString frFormatCategoryText(Integer Category) {
    return LoadReportString(CategoryText + Category);
}

AnsiString frFormatIndexText(Integer Category, Integer Index) {
    // The fourth format of category 1 (index 3) is text 55150 + 5 x 1 + 3 = 55158.
    return LoadReportString(FormatText + frFormatsPerCategory * Category + Index);
}

TfrFmtForm::TfrFmtForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frFmtForm");
    frSetUpDialog(this, 352, 259, "Variable formatting");
    CatLB = PlaceOnForm<TListBox>(this, {"CatLB", 8, 8, 112, 150});
    TypeLB = PlaceOnForm<TListBox>(this, {"TypeLB", 128, 8, 216, 150});
    DecLabel = PlaceOnForm<TLabel>(this, {"Label1", 8, 170, 108, 13});
    DecLabel->SetCaption("&Decimal digits");
    DecEdit = PlaceOnForm<TEdit>(this, {"DecEdit", 120, 166, 50, 21});
    DecLabel->SetFocusControl(DecEdit);
    SplLabel = PlaceOnForm<TLabel>(this, {"Label2", 180, 170, 116, 13});
    SplLabel->SetCaption("Decimal &separator");
    SplEdit = PlaceOnForm<TEdit>(this, {"SplEdit", 300, 166, 44, 21});
    // The code has one byte for the separator.
    SplEdit->SetMaxLength(1);
    // With its single character selected, the full edit takes a typed key as a replacement.
    SplEdit->OnEnter = [this](TObject*) { SplEdit->SelectAll(); };
    SplLabel->SetFocusControl(SplEdit);
    FormatLabel = PlaceOnForm<TLabel>(this, {"Label3", 8, 198, 108, 13});
    FormatLabel->SetCaption("Custom &format");
    FormatEdit = PlaceOnForm<TEdit>(this, {"FormatEdit", 120, 194, 224, 21});
    FormatLabel->SetFocusControl(FormatEdit);
    OkBtn = frPlaceOkButton(this, {"OkBtn", 188, 226, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 269, 226, 75, 25});
    // Rows are added in category order with no gaps, so a row of CatLB is the category itself.
    // TypeLB may skip formats and needs FIndexes for that.
    for (Integer C = 0; C < frFormatCategories; ++C) CatLB->GetItems()->Add(frFormatCategoryText(C));
    CatLB->OnClick = [this](TObject*) { ChooseCategory(CatLB->GetItemIndex()); };
    TypeLB->OnClick = [this](TObject*) { Refresh(); };
}

Integer TfrFmtForm::Category() const {
    // No selection (-1) counts as category 0, so the result never packs a negative category.
    return std::max<Integer>(CatLB->GetItemIndex(), 0);
}

// Translates the selected row into the format's index. If format 1 has no text, the rows stand for
// 0, 2, 3 and 4, and row 1 gives 2.
Integer TfrFmtForm::FormatIndex() const {
    const Integer Row = TypeLB->GetItemIndex();
    return Row >= 0 && Row < Integer(FIndexes.size()) ? FIndexes[size_t(Row)] : 0;
}

void TfrFmtForm::Show(Integer Code, const AnsiString& CustomText) {
    // Both stored values must be set before a category is chosen, because Refresh reads them. The
    // category comes before the format, since it rebuilds the rows ChooseFormat searches.
    FCode = Code;
    FCustomText = CustomText;
    const TfrFormatParts P = frSplitFormat(Code);
    // A category the dialog does not know shows as text.
    ChooseCategory(P.Category < frFormatCategories ? P.Category : 0);
    ChooseFormat(P.Index);
}

void TfrFmtForm::ChooseCategory(Integer Category) {
    // Also catches the -1 of a click that leaves no category selected.
    if (Category < 0 || Category >= frFormatCategories) return;
    CatLB->SetItemIndex(Category);
    TypeLB->GetItems()->Clear();
    FIndexes.clear();
    for (Integer I = 0; I < frFormatsPerCategory; ++I) {
        const AnsiString Text = frFormatIndexText(Category, I);
        if (Text.empty()) continue;
        TypeLB->GetItems()->Add(Text);
        // Pushed together with the row above, so that FIndexes and TypeLB keep the same length and
        // order.
        FIndexes.push_back(I);
    }
    TypeLB->SetItemIndex(0);
    Refresh();
}

// An index the category does not offer leaves the selected row alone, which after ChooseCategory
// is the first.
void TfrFmtForm::ChooseFormat(Integer Index) {
    const auto It = std::find(FIndexes.begin(), FIndexes.end(), Index);
    if (It != FIndexes.end()) TypeLB->SetItemIndex(Integer(It - FIndexes.begin()));
    Refresh();
}

void TfrFmtForm::Refresh() {
    const bool Number = Category() == NumberCategory;
    const TfrFormatParts P = frSplitFormat(FCode);
    for (TControl* C : std::initializer_list<TControl*>{DecLabel, DecEdit, SplLabel, SplEdit}) C->SetEnabled(Number);
    // Digits and separator come from the stored code and are blank outside the number category.
    DecEdit->SetText(Number ? IntToStr(P.Digits) : AnsiString());
    SplEdit->SetText(Number && P.Separator ? AnsiString(1, P.Separator) : AnsiString());
    const bool Custom = FormatIndex() == frCustomFormatIndex;
    FormatLabel->SetEnabled(Custom);
    FormatEdit->SetEnabled(Custom);
    FormatEdit->SetText(Custom ? FCustomText : AnsiString());
    // Read back from the edit instead of copied from FCustomText, so that ResultText compares what
    // was really shown with what stands there now.
    FShownCustomText = FormatEdit->GetText();
}

// Outside the number category the blank edits give 0 digits and ",", so the low 16 bits become
// 0x002C whatever the code held before. Digits that are not a number also count as 0.
Integer TfrFmtForm::ResultCode() const {
    TfrFormatParts P;
    P.Category = Category();
    P.Index = FormatIndex();
    P.Digits = StrToIntDef(DecEdit->GetText(), 0);
    const AnsiString Sep = SplEdit->GetText();
    P.Separator = Sep.empty() ? ',' : Sep[0];
    return frFormatCode(P);
}

AnsiString TfrFmtForm::ResultText() const {
    // The field cannot show all of every stored text (an edit stops at a
    // NUL): left as shown, the stored text stays exactly as it was.
    if (!FormatEdit->GetEnabled() || FormatEdit->GetText() == FShownCustomText) return FCustomText;
    return FormatEdit->GetText();
}

bool frShowFormatForm(TComponent* Owner, Integer& Code, AnsiString& Text) {
    auto* Form = new TfrFmtForm(Owner);
    // Frees the form on OK, on Cancel and when an exception passes through.
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Show(Code, Text);
    if (ShowDialogForm(Form) != mrOk) return false;
    Code = Form->ResultCode();
    Text = Form->ResultText();
    return true;
}

void frRegisterFormatEditor() {
    // The designer argument is not used; the dialog is created without an owner and freed by
    // frShowFormatForm.
    frDesignerEntries.EditDisplayFormat = [](TfrDesignerForm*, Integer& Code, AnsiString& Text) {
        return frShowFormatForm(nullptr, Code, Text);
    };
}
