// TfrPgoptForm ("Page options"): paper, paper source, margins and columns
// of a report page. Paper sizes are shown in millimetres (the page holds
// tenths); margins and the column gap in millimetres of 18 design pixels
// per 5 mm. Numbers are read with ',' or '.' as the decimal separator.
//
// OK checks every number it will store first: a field that does not read
// keeps the dialog open with a message naming it, and nothing changes.
//
// Layout (client 330 x 286): PageControl1 8, 8, 314 x 238 with the tabs
// "Paper", "Source", "Margins", "Other"; OK and Cancel at y 254.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TPageControl;
class TPaintBox;
class TRadioButton;
class TTabSheet;
class TfrPage;
class TfrSpeedButton;


// Design pixels (18 per 5 mm) as millimetres, and back, rounded.
double frPixelsToMM(Integer Pixels);
Integer frMMToPixels(double MM);
// A number as the page dialog shows it: general format, 4 digits.
AnsiString frPageNumberText(double Value);

class TfrPgoptForm : public TForm {
    K_CLASS(TfrPgoptForm, TForm)
public:
    explicit TfrPgoptForm(TComponent* AOwner = nullptr);

    // Shows Page (and the designer's unlimited height) with the report
    // printer's papers and bins.
    void Fill(const TfrPage* Page, bool UnlimitedHeight);
    // The first field whose text OK cannot store, else null; Name takes its
    // label's text and Why, when given and the number is out of the page's
    // bounds (columns, gap), what it must be.
    TEdit* InvalidField(AnsiString& Name, AnsiString* Why = nullptr) const;
    // Stores every field into Page and UnlimitedHeight and changes the
    // paper; only after InvalidField found none.
    void Apply(TfrPage* Page, bool& UnlimitedHeight) const;
    // OK's work: the check, a message for a bad field, else mrOk.
    void Confirm();
    // The paper chosen in ComB1 is the user size: E1, E2 and their labels on.
    void PaperChanged();
    void OrientationChanged();

    TPageControl* PageControl1 = nullptr;
    std::array<TTabSheet*, 4> Tabs{};
    TGroupBox* GroupBox1 = nullptr; // "Orientation"
    TRadioButton* RB1 = nullptr;
    TRadioButton* RB2 = nullptr;
    TPaintBox* ImgOrientation = nullptr;
    TGroupBox* GroupBox2 = nullptr; // "Size"
    TComboBox* ComB1 = nullptr;
    TLabel* WidthLabel = nullptr;
    TEdit* E1 = nullptr;
    TLabel* HeightLabel = nullptr;
    TEdit* E2 = nullptr;
    TCheckBox* CB2 = nullptr;
    TGroupBox* GroupBox3 = nullptr; // "Paper source"
    TListBox* BinList = nullptr;
    TGroupBox* GroupBox4 = nullptr; // "Margins"
    std::array<TLabel*, 4> MarginLabels{};
    TEdit* E3 = nullptr;
    TEdit* E4 = nullptr;
    TEdit* E5 = nullptr;
    TEdit* E6 = nullptr;
    TCheckBox* CB5 = nullptr;
    TCheckBox* CB1 = nullptr;
    TGroupBox* GroupBox5 = nullptr; // "Columns"
    TLabel* ColumnsLabel = nullptr;
    TEdit* Edit1 = nullptr;
    TfrSpeedButton* SB1 = nullptr;
    TfrSpeedButton* SB2 = nullptr;
    TLabel* GapLabel = nullptr;
    TEdit* E7 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    void PaintOrientation();
};

// The designer's "Page options" entry: fills the dialog from the current
// page, applies it after OK.
void frRegisterPageOptions();
