// TfrVarForm: the dictionary's variables by category, and "System
// variables" with the eight offered system variables.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

class TButton;
class TListBox;
class TfrDataDictionary;

class TfrVarForm : public TForm {
    K_CLASS(TfrVarForm, TForm)
public:
    // Lists Dictionary's categories (none: only the system variables) and
    // reselects the category remembered from the last use.
    explicit TfrVarForm(TComponent* AOwner, TfrDataDictionary* Dictionary);

    void ChooseCategory();
    // The chosen variable, or a system variable's name ("PAGE#" for the
    // first position or none); remembers the category.
    AnsiString Finish();

    TListBox* CategoryLB = nullptr;
    TListBox* VarLB = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    bool SystemChosen() const;
    TfrDataDictionary* FDictionary;
};
