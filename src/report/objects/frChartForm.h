// TfrChartForm: the chart object's editor dialog, one for the whole program
// (made at start-up without owner). Three pages: "Type" (the type buttons
// SB1..SB6 and the options CB1..CB6), "Data" (the label and value object
// names E1, E2, and the top-N group: E3 the count, E4 the label), "Marks"
// (the marks style RB1..RB5).
//
// Layout (client 348 x 256), as the tables in frChartForm.cpp.
#pragma once

#include "report/objects/Forward.h"

#include "platform/vcl/Forms.h"

#include <vector>

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TPageControl;
class TRadioButton;
class TTabSheet;
class TfrSpeedButton;
class TfrChartView;

class TfrChartForm : public TForm {
    K_CLASS(TfrChartForm, TForm)
public:
    explicit TfrChartForm(TComponent* AOwner = nullptr);

    // Opens on the first page with View's settings; on OK the designer
    // hears of the change and every field is read back. The modal result.
    Integer ShowEditor(TfrChartView* View);
    void Fill(TfrChartView* View);
    void Apply(TfrChartView* View);

    TPageControl* PageControl = nullptr;
    TTabSheet* Pages[3] = {};
    TfrSpeedButton* SB[6] = {};
    TCheckBox* CB[6] = {};
    TRadioButton* RB[5] = {};
    TEdit* E1 = nullptr;
    TEdit* E2 = nullptr;
    TEdit* E3 = nullptr;
    TEdit* E4 = nullptr;
    std::vector<TLabel*> Labels;
    TButton* bOk = nullptr;
    TButton* bCancel = nullptr;
};

// The program's one chart editor (null outside start-up and shut-down).
TfrChartForm* frChartForm();
void frCreateChartForm();
void frFreeChartForm();
