// TfrFuncForm: the installed functions by category ("All functions" and
// the categories under it); choosing one shows its syntax (bold) and its
// description. TfrFuncArgForm: up to three arguments for a chosen function,
// one row per argument its syntax offers, composed into the call.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

class TButton;
class TLabel;
class TListBox;
class TTreeView;
class TImageList;
class TTreeNode;
class TfrComboEdit;

class TfrFuncForm : public TForm {
    K_CLASS(TfrFuncForm, TForm)
public:
    explicit TfrFuncForm(TComponent* AOwner = nullptr);

    // Lists the functions of a tree node (all of them for the root) and
    // selects the first.
    void ChooseNode(TTreeNode* Node);
    // Shows the selected function's syntax and description.
    void ChooseFunction();
    AnsiString SelectedName() const;

    TTreeView* Tree1 = nullptr;
    TImageList* TreeImages = nullptr;
    TListBox* FuncLB = nullptr;
    TLabel* FuncLabel = nullptr;
    TLabel* DescrLabel = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

class TfrFuncArgForm : public TForm {
    K_CLASS(TfrFuncArgForm, TForm)
public:
    explicit TfrFuncArgForm(TComponent* AOwner = nullptr);

    // Shows the syntax and description and enables a row per argument.
    void Prepare(const AnsiString& Syntax, const AnsiString& Description, const AnsiString& FuncName);
    // The call as the arguments now stand (argument 1 always written).
    AnsiString ComposedCall() const;
    // A row's button: an empty expression builder, its text into the edit.
    void EditArgument(Integer Row);

    std::array<TLabel*, 3> ArgLabels{};
    std::array<TfrComboEdit*, 3> ArgEdits{}; // ArgEdit1 .. ArgEdit3
    TLabel* FuncLabel = nullptr;
    TLabel* DescrLabel = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    AnsiString FFuncName;
};
