// TfrFieldsForm: "Insert data field", a data set of the dictionary and one
// of its fields (aliases shown, excluded fields left out).
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

class TButton;
class TListBox;
class TfrDataDictionary;

// The list logic the data field dialog and the "DB fields" window share:
// the enabled data sets, a data set's fields and the composed field text.
struct TfrFieldLists {
    TfrDataDictionary* Dictionary = nullptr;
    TListBox* DatasetsLB = nullptr;
    TListBox* FieldsLB = nullptr;

    // Lists the data sets and chooses Remembered when listed, else the first.
    void Fill(const AnsiString& Remembered);
    void ChooseDataSet();
    AnsiString ChosenDataSet() const;
    // The shown data set, "." and the selected field quoted; empty without
    // a selected field.
    AnsiString FieldText() const;
};

class TfrFieldsForm : public TForm {
    K_CLASS(TfrFieldsForm, TForm)
public:
    explicit TfrFieldsForm(TComponent* AOwner, TfrDataDictionary* Dictionary);

    // The field text; remembers the chosen data set.
    AnsiString Finish();

    TListBox* DatasetsLB = nullptr;
    TListBox* FieldsLB = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TfrFieldLists Lists;
};
