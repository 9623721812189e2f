// TfrFmtForm ("Variable formatting"): the display format of text objects,
// and the format code it edits: bits 24-27 the category (0 text, 1 number,
// 2 date, 3 time, 4 boolean), 16-23 the format within it (4: the custom
// text), 8-15 the decimal digits, 0-7 the decimal separator.
//
// Layout (client 352 x 259): CatLB 8, 8, 112 x 150; TypeLB 128, 8,
// 216 x 150; "&Decimal digits" with DecEdit at 8 / 120, 166; "Decimal
// &separator" with SplEdit at 180 / 300, 166; "Custom &format" with
// FormatEdit at 8 / 120, 194; OK and Cancel at y 226.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <vector>

class TButton;
class TEdit;
class TLabel;
class TListBox;

constexpr Integer frFormatCategories = 5;
constexpr Integer frFormatsPerCategory = 5;
constexpr Integer frCustomFormatIndex = 4;

struct TfrFormatParts {
    Integer Category = 0;
    Integer Index = 0;
    Integer Digits = 0;
    char Separator = ',';
};

TfrFormatParts frSplitFormat(Integer Code);
// Digits are kept to 0..255, so they never reach the format's bits.
Integer frFormatCode(const TfrFormatParts& Parts);
// The category's name (texts 55130 + category) and the example of one of
// its formats (texts 55150 + 5 x category + index; empty: not offered).
AnsiString frFormatCategoryText(Integer Category);
AnsiString frFormatIndexText(Integer Category, Integer Index);

class TfrFmtForm : public TForm {
    K_CLASS(TfrFmtForm, TForm)
public:
    explicit TfrFmtForm(TComponent* AOwner = nullptr);

    // Shows Code and the custom text, as the dialog does when it opens.
    void Show(Integer Code, const AnsiString& CustomText);
    void ChooseCategory(Integer Category);
    void ChooseFormat(Integer Index);
    // The code and custom text OK gives (the text unchanged unless the
    // custom format is chosen).
    Integer ResultCode() const;
    AnsiString ResultText() const;

    TListBox* CatLB = nullptr;
    TListBox* TypeLB = nullptr;
    TLabel* DecLabel = nullptr;
    TEdit* DecEdit = nullptr;
    TLabel* SplLabel = nullptr;
    TEdit* SplEdit = nullptr;
    TLabel* FormatLabel = nullptr;
    TEdit* FormatEdit = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    void Refresh();
    Integer Category() const;
    Integer FormatIndex() const;
    std::vector<Integer> FIndexes; // format index of each TypeLB row
    Integer FCode = 0;
    AnsiString FCustomText;
    AnsiString FShownCustomText;
};

// Shows the dialog on Code and Text; true with both edited after OK.
bool frShowFormatForm(TComponent* Owner, Integer& Code, AnsiString& Text);
// The designer's display-format entry.
void frRegisterFormatEditor();
