// TfrPrintForm: the print dialog the preview shows before printing its
// pages. It chooses the system printer (at once, through the report
// printer; Cancel restores the one selected before), opens the printer's
// properties, and gathers copies, collation, the page range and odd/even
// pages for the preview to read after OK.
#pragma once

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class TfrSpeedButton;

class TfrPrintForm : public TForm {
    K_CLASS(TfrPrintForm, TForm)
public:
    explicit TfrPrintForm(TComponent* AOwner = nullptr);

    TGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    TComboBox *CB1 = nullptr, *CB2 = nullptr;
    TImage *Image1 = nullptr, *CollateImg = nullptr, *NonCollateImg = nullptr;
    TButton *PropButton = nullptr, *Button1 = nullptr, *Button2 = nullptr;
    TRadioButton *RB1 = nullptr, *RB2 = nullptr, *RB3 = nullptr;
    TEdit *E1 = nullptr, *E2 = nullptr;
    TPanel* Panel1 = nullptr;
    TfrSpeedButton *frSpeedButton1 = nullptr, *frSpeedButton2 = nullptr;
    TCheckBox* CollateCB = nullptr;
    TPaintBox* PB1 = nullptr;

    void FormCreate();
    void FormDeactivate();
    void CB1DrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
    void CB1Click();
    void PropButtonClick();
    void frSpeedButton1Click();
    void frSpeedButton2Click();
    // The down arrow is enabled only above one copy.
    void E1Change();
    void E2Click();
    void RB3Click();
    void Label3Click();
    void CollateCBClick();
    void PB1Paint();
    // The printer index noted when the dialog was made.
    Integer OldIndex = 0;
};
