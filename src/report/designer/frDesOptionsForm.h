// TfrDesOptionsForm ("Options"): the designer's options (tab "Designer")
// and the text editor's fonts (tab "Editor"), the latter read from and
// written to the designer's registry section by the dialog itself.
//
// Layout (client 420 x 342): PageControl1 8, 8, 404 x 294; OK and Cancel at
// y 310. Designer tab: groups "Grid" (8, 6), "Report units" (8, 118) and
// "Page position" (8, 164) on the left, "Other" (206, 6) and "Syntax
// highlight" (206, 134) on the right, "Object moving" across below (8, 210). Editor tab: ERB1 and ERB2, then the text font's name and size
// with its sample, then the script font's with its sample.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioButton;
class TTabSheet;

struct TfrEditorFontSettings {
    bool UseDefaultFont = true;
    AnsiString TextFontName = "Arial";
    AnsiString TextFontSize = "10";
    AnsiString ScriptFontName = "Courier New";
    AnsiString ScriptFontSize = "10";
};
TfrEditorFontSettings frReadEditorFontSettings();
void frWriteEditorFontSettings(const TfrEditorFontSettings& S);

class TfrDesOptionsForm : public TForm {
    K_CLASS(TfrDesOptionsForm, TForm)
public:
    explicit TfrDesOptionsForm(TComponent* AOwner = nullptr);
    void Fill(const TfrDesignerForm* Designer, const TfrEditorFontSettings& Fonts);
    // The setters in the designer's order; the page is shown again.
    void Apply(TfrDesignerForm* Designer) const;
    TfrEditorFontSettings Fonts() const;
    // OK's work: a font size that is no whole number keeps the dialog open
    // with a message naming it; else mrOk.
    void Confirm();
    void UpdateFontControls();

    TPageControl* PageControl1 = nullptr;
    std::array<TTabSheet*, 2> Tabs{};
    TCheckBox* CB1 = nullptr; // show grid
    TCheckBox* CB2 = nullptr; // align to grid
    TRadioButton* RB1 = nullptr;
    TRadioButton* RB2 = nullptr;
    TRadioButton* RB3 = nullptr;
    TCheckBox* CB6 = nullptr; // contents while moving
    TRadioButton* RB6 = nullptr;
    TRadioButton* RB7 = nullptr;
    TRadioButton* RB8 = nullptr;
    TCheckBox* CB3 = nullptr; // coloured buttons
    TCheckBox* CB4 = nullptr; // editing after insert
    TCheckBox* CB5 = nullptr; // band titles
    TCheckBox* CB7 = nullptr; // localized property names
    TCheckBox* CB8 = nullptr; // disable undo
    TCheckBox* CB9 = nullptr; // syntax highlight
    TRadioButton* RB9 = nullptr;
    TRadioButton* RB10 = nullptr;
    TRadioButton* RB11 = nullptr;
    TRadioButton* ERB1 = nullptr;
    TRadioButton* ERB2 = nullptr;
    TLabel* TextFontLabel = nullptr;
    TComboBox* TextFontNameCB = nullptr;
    TLabel* TextSizeLabel = nullptr;
    TComboBox* TextFontSizeCB = nullptr;
    TPanel* TextSample = nullptr;
    TLabel* ScriptFontLabel = nullptr;
    TComboBox* ScriptFontNameCB = nullptr;
    TLabel* ScriptSizeLabel = nullptr;
    TComboBox* ScriptFontSizeCB = nullptr;
    TPanel* ScriptSample = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    void ShowSample(TPanel* Sample, TComboBox* Name, TComboBox* Size);
};

// The designer's "Options" entry.
void frRegisterDesignerOptions();
