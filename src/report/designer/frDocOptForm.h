// TfrDocOptForm ("Report options"): the report's printer, two-pass and
// password switches, and its description.
//
// Layout (client 330 x 300): PageControl1 8, 8, 314 x 252 with the tabs
// "General" (group "Printer" with LB1, then the three check boxes) and
// "Document" (Name, Author, the four version fields, Comment, Created and
// Modified); OK and Cancel at y 268.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TMemo;
class TPageControl;
class TTabSheet;
class TfrReport;

class TfrDocOptForm : public TForm {
    K_CLASS(TfrDocOptForm, TForm)
public:
    explicit TfrDocOptForm(TComponent* AOwner = nullptr);
    void Fill(const TfrReport* Report);
    // Stores the dialog into Report; a newly protected report asks for its
    // password twice (see frAskNewPassword).
    void Apply(TfrReport* Report);

    TPageControl* PageControl1 = nullptr;
    std::array<TTabSheet*, 2> Tabs{};
    TGroupBox* GroupBox1 = nullptr;
    TListBox* LB1 = nullptr;
    TCheckBox* CB1 = nullptr;
    TCheckBox* CB2 = nullptr;
    TCheckBox* CB3 = nullptr;
    TEdit* E1 = nullptr;
    TEdit* E2 = nullptr;
    std::array<TEdit*, 4> Versions{}; // E3 .. E6
    TMemo* M1 = nullptr;
    TLabel* LM1 = nullptr;
    TLabel* LM2 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    void DrawPrinter(Integer Index, TRect Rect, bool Selected);
};

// The password dialog asked twice, the second time with its confirmation
// prompt: true with the password when both answers match. Cleared tells
// that the first question was cancelled.
bool frAskNewPassword(AnsiString& Password, bool& Cleared);

// The designer's "Report options" entry.
void frRegisterReportOptions();
