// TfrExprForm: the expression builder, and the text rules shared by it and
// its pickers (the function, variable and data-field dialogs): how a chosen
// name becomes expression text, how a call is composed from its arguments,
// and what each picker remembers between uses while the program runs.
//
// Layout (client 414 x 262): group "Expression" at 4, 4 (406 x 98) holding
// ExprMemo; group "Insert" at 4, 106 (406 x 116) holding the thirteen
// operator buttons (two rows of 28 x 24) and "&Data field...",
// "&Variable...", "&Function..." (120 x 24); OK and Cancel at the bottom.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

struct TRect;

class TButton;
class TCanvas;
class TListBox;
class TGroupBox;
class TMemo;
class TfrDataDictionary;

// Enclosed in "[" "]" when its upper-case form holds anything but A-Z, 0-9,
// "_" and "."; otherwise as it stands.
AnsiString frBracketedName(const AnsiString& Text);
// Name + "(" + A1, then ", " + A2 and ", " + A3 when not empty, + ")".
AnsiString frFunctionCallText(const AnsiString& Name, const AnsiString& A1, const AnsiString& A2,
                              const AnsiString& A3);
// The argument rows a syntax text offers: one, and one more per ",", at
// most three.
Integer frArgumentRowCount(const AnsiString& Syntax);
// A field as expressions name it: the shown data set, ".", the shown field
// in double quotes; empty without a field.
AnsiString frFieldText(const AnsiString& DataSet, const AnsiString& Field);

// The system variables the pickers offer: their names and shown texts.
constexpr Integer frOfferedSystemVariables = 8;
extern const std::array<const char*, frOfferedSystemVariables> frSystemVariableNames;
extern const std::array<const char*, frOfferedSystemVariables> frSystemVariableTexts;
extern const char* const frSystemVariablesText; // "System variables"

// What the pickers reselect when they open again, if still listed.
struct TfrPickerMemory {
    AnsiString InsFieldsDataSet; // the "DB fields" window
    AnsiString FieldsDataSet;    // the data field dialog
    AnsiString VarCategory;      // the variables dialog
};
TfrPickerMemory& frPickerMemory();

// The pickers' item icons (18 x 16) and an owner-drawn item: the icon at
// x + 2, the text at x + 20, y + 1.
enum class TfrPickerIcon { Category, Variable, DataSet, Field, Function };
void frDrawPickerIcon(TCanvas* Canvas, Integer X, Integer Y, TfrPickerIcon Icon);
void frDrawPickerItem(TCanvas* Canvas, const TRect& Rect, const AnsiString& Text, TfrPickerIcon Icon);
// The list draws its items that way, all with one icon.
void frShowPickerIcons(TListBox* List, TfrPickerIcon Icon);

// The dictionary of the report being designed; none without a report.
TfrDataDictionary* frCurrentDictionary();

class TfrExprForm : public TForm {
    K_CLASS(TfrExprForm, TForm)
public:
    explicit TfrExprForm(TComponent* AOwner = nullptr);

    // The memo's selection becomes Text.
    void InsertText(const AnsiString& Text);
    // The picker buttons' work, each showing its dialog.
    void InsertField();
    void InsertVariable();
    void InsertFunction();

    TGroupBox* ExprGroup = nullptr;
    TGroupBox* InsertGroup = nullptr;
    TMemo* ExprMemo = nullptr;
    std::array<TButton*, 13> OperatorButtons{};
    TButton* FieldBtn = nullptr;
    TButton* VarBtn = nullptr;
    TButton* FuncBtn = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// Shows the expression builder with Text preset; true and the memo's text
// in Text after OK.
bool frShowExpressionBuilder(TComponent* Owner, AnsiString& Text);
