// TfrBarCodeForm: the bar-code object's editor dialog, made anew for each
// edit. The code (M1, whose button asks the open designer for an
// expression), the symbology (cbType), check sum, human-readable text, zoom
// with +1 / -1 buttons, and the rotation (RB1..RB4: 0, 90, 180, 270). OK
// first draws the code with a scratch encoder and shows "Error in barcode"
// when the symbology rejects it, keeping the dialog open.
//
// Layout (client 316 x 236), as the table in frBarCodeForm.cpp.
#pragma once

#include "report/objects/Forward.h"

#include "platform/vcl/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TRadioButton;
class TfrComboEdit;
class TfrSpeedButton;
class TfrBarCodeView;

class TfrBarCodeForm : public TForm {
    K_CLASS(TfrBarCodeForm, TForm)
public:
    explicit TfrBarCodeForm(TComponent* AOwner = nullptr);

    // Fills the controls from View.
    void Fill(TfrBarCodeView* View);
    // What OK checks: true when the code is an expression or encodes.
    bool CodeIsValid();
    // Writes the controls back to View (the designer hears of it first).
    void Apply(TfrBarCodeView* View);

    TfrComboEdit* M1 = nullptr;
    TComboBox* cbType = nullptr;
    TCheckBox* ckCheckSum = nullptr;
    TCheckBox* ckViewText = nullptr;
    TEdit* eZoom = nullptr;
    TfrSpeedButton* frSpeedButton1 = nullptr;
    TfrSpeedButton* frSpeedButton2 = nullptr;
    TRadioButton* RB1 = nullptr;
    TRadioButton* RB2 = nullptr;
    TRadioButton* RB3 = nullptr;
    TRadioButton* RB4 = nullptr;
    TButton* bOk = nullptr;
    TButton* bCancel = nullptr;
    TLabel* Labels[5] = {};

private:
    void ZoomBy(Integer Step);
};

// The "Barcode" editor: runs the dialog on View; true when confirmed.
bool frShowBarCodeEditor(TfrBarCodeView* View);
