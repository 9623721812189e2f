// TfrInsertFieldsForm: "Insert fields", several fields of one data set for
// the designer's insert-fields tool; and the tool itself, which lays those
// fields out on the current report page as text objects (with bold headers
// and the bands that print them when asked) in one undo step.
//
// Layout (client 346 x 292): DatasetCB over FieldsL on the left (210 wide);
// placement and the two switches on the right; OK and Cancel at the bottom.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <vector>

class TButton;
class TCanvas;
class TCheckBox;
class TComboBox;
class TDataSet;
class TListBox;
class TRadioButton;
class TfrDataDictionary;
class TfrPage;
class TfrView;

class TfrInsertFieldsForm : public TForm {
    K_CLASS(TfrInsertFieldsForm, TForm)
public:
    explicit TfrInsertFieldsForm(TComponent* AOwner, TfrDataDictionary* Dictionary);

    // Lists the fields of the data set DatasetCB shows.
    void ChooseDataSet();
    // The component behind the shown data set; null when none is found.
    TDataSet* DataSet = nullptr;

    TComboBox* DatasetCB = nullptr;
    TListBox* FieldsL = nullptr;
    TRadioButton* HorzRB = nullptr;
    TRadioButton* VertRB = nullptr;
    TCheckBox* HeaderCB = nullptr;
    TCheckBox* BandCB = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    TfrDataDictionary* FDictionary;
};

// What the tool lays out, as the dialog leaves it.
struct TfrInsertFieldsChoice {
    TDataSet* DataSet = nullptr;
    AnsiString DataSetText;          // the shown data set, used in the expressions
    std::vector<AnsiString> Fields;  // the selected shown field names, in list order
    bool Horizontal = true;
    bool Headers = true;
    bool Bands = true;
};

// Adds the objects to Page (none selected before, the new ones selected),
// measuring texts on Canvas; Dictionary names the fields behind their
// aliases (none: the shown names). Answers the objects added.
std::vector<TfrView*> frLayOutInsertedFields(TfrPage* Page, const TfrInsertFieldsChoice& Choice, Integer GridSize,
                                             TCanvas* Canvas, TfrDataDictionary* Dictionary);
// The data source text of a master-data band over DataSet: the report data
// set that wraps it among the screen's forms, by its name when it belongs
// to Owner, else its owner's name + "." + its name; empty when none does.
AnsiString frWrappingDataSetName(TDataSet* DataSet, TComponent* Owner);

// The designer's "Insert DB fields" tool: on a report page, the dialog and,
// after OK with fields chosen, their layout as one insertion.
void frRunInsertFieldsTool(TfrDesignerForm* Designer);
