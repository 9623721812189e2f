// TfrDictForm: "Data dictionary", the editor of a report's variables by
// category, field aliases and band data-source aliases, on private copies
// written back by OK; TfrVaredForm: "Variables list", the categories and
// variable names as plain text.
//
// Layout (client 520 x 420, resizeable): the page control at 4, 4 with the
// tabs "Variables", "Field aliases" and "Band datasources"; OK and Cancel at
// the bottom right. Each tab's controls stand in a table in frDictForm.cpp.
//
// Keys of the working copies (as the dictionary keeps them):
//   variables      " " + category, then its variables by plain name
//   field aliases  data-set path (alias) or data-set path + "." + field
//                  (alias; an empty value excludes the field)
//   band sources   report data-set path (alias)
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TImageList;
class TLabel;
class TListBox;
class TMemo;
class TPageControl;
class TTabSheet;
class TTreeNode;
class TTreeView;
class TfrComboEdit;
class TfrReport;
class TfrSpeedButton;
class TfrVariables;

// The first "Base" + number, from 1 on, whose key (Prefix + name) Taken
// does not know; goes on past 1000 while names are taken.
AnsiString frFirstFreeName(const AnsiString& Prefix, const AnsiString& Base,
                           const std::function<bool(const AnsiString& Key)>& Taken);
// The name a node shows before " {" + alias + "}", and the alias between
// the braces (empty without one).
AnsiString frNodeName(const AnsiString& Text);
AnsiString frNodeAlias(const AnsiString& Text);
// Name, or Name + " {" + Alias + "}" with an alias.
AnsiString frAliasText(const AnsiString& Name, const AnsiString& Alias);

class TfrDictForm : public TForm {
    K_CLASS(TfrDictForm, TForm)
public:
    // The tree images.
    enum { imRoot = 0, imDataSet = 1, imField = 2, imExcluded = 4, imCategory = 5, imVariable = 6, imBandSource = 7,
           imBandRoot = 9 };

    // Makes the working copies of Report's dictionary and fills every tab.
    TfrDictForm(TComponent* AOwner, TfrReport* Report);
    ~TfrDictForm() override;

    // -- Variables tab
    void FillVarTree();
    void NewCategory();
    void NewVariable();
    void EditNode();
    void DeleteNode();
    void EditList();
    // A node chosen: the pending expression goes in, the value shows.
    void VarNodeChosen();
    void ShowValue(const AnsiString& Value);
    void ValComboChosen();
    void ValListChosen();
    void ExprCheckClicked();
    // ExprEdit's text becomes the remembered variable's value.
    void CommitExpression();
    // The variable entry (or category entry) of a node; -1 for none.
    Integer VarIndexOf(TTreeNode* Node) const;
    bool IsVariableNode(TTreeNode* Node) const;
    bool IsCategoryNode(TTreeNode* Node) const;

    // -- Field-alias tab
    void FillFieldTree();
    void AddDataSets(bool All);     // ">" and ">>"
    void RemoveDataSet();           // "<"
    void RemoveAllDataSets();       // "<<"
    void ExpandDataSet(TTreeNode* Node);
    void FieldNodeChosen();
    void CommitFieldAlias();
    void ExcludeClicked();

    // -- Band data-source tab
    void FillBandTree();
    void AddBandSources(bool All);
    void RemoveBandSource();
    void RemoveAllBandSources();
    void BandNodeChosen();
    void CommitBandAlias();

    // OK: pending edits in, the copies written to the dictionary.
    void Confirm();

    TfrReport* Report = nullptr;
    std::unique_ptr<TfrVariables> Variables, FieldAliases, BandSources;

    TPageControl* PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    TImageList* ImageList1 = nullptr;
    TTreeView* VarTree = nullptr;
    TfrSpeedButton *NewCategoryBtn = nullptr, *NewVarBtn = nullptr, *EditBtn = nullptr, *DelBtn = nullptr,
                   *EditListBtn = nullptr;
    TLabel* ValLabel = nullptr;
    TComboBox* ValCombo = nullptr;
    TListBox* ValList = nullptr;
    TCheckBox* ExprCB = nullptr;
    TfrComboEdit* ExprEdit = nullptr;
    TLabel* TablesLabel = nullptr;
    TListBox* AllTablesLB = nullptr;
    TfrSpeedButton *frSpeedButton1 = nullptr, *frSpeedButton2 = nullptr, *frSpeedButton3 = nullptr,
                   *frSpeedButton4 = nullptr;
    TTreeView* FieldAliasesTree = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TCheckBox* CB1 = nullptr;
    TLabel* BandsLabel = nullptr;
    TListBox* AllBandsLB = nullptr;
    TfrSpeedButton *frSpeedButton5 = nullptr, *frSpeedButton6 = nullptr, *frSpeedButton7 = nullptr,
                   *frSpeedButton8 = nullptr;
    TTreeView* BandDSTree = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit2 = nullptr;
    TButton *Button1 = nullptr, *Button2 = nullptr;

    // What ValCombo and ValList show stands for: the data set's and the
    // field's own names behind the shown aliases.
    std::vector<AnsiString> ComboNames, ValNames;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void BuildControls();
    void BuildImages();
    void Localize();
    void BindEvents();
    void SetExprChecked(bool Value);
    void ShowNoneNode();
    // The data sets the report can reach (name -> component), as collected.
    void CollectDataSets();
    bool IsFieldKey(const AnsiString& Key) const;
    void DrawListItem(TWinControl* Control, Integer Index, TRect Rect, Integer Image);
    // A list's selected (or every) item moved into a tree, and back.
    void MoveToTree(TListBox* List, TTreeView* Tree, TfrVariables* Aliases, Integer Image, bool All,
                    bool Placeholder);

    bool FBusy = false;
    TTreeNode* FExprNode = nullptr;
    TTreeNode* FFieldNode = nullptr;
    TTreeNode* FBandNode = nullptr;
    bool FEdit1Modified = false, FEdit2Modified = false;
    std::unordered_map<std::string, TComponent*> FDataSets; // upper-case path -> data set
};

// Shows the data dictionary editor on Report; true after OK.
bool frShowDictionary(TComponent* Owner, TfrReport* Report);

class TfrVaredForm : public TForm {
    K_CLASS(TfrVaredForm, TForm)
public:
    // The memo shows List: categories bare, variables after a blank.
    TfrVaredForm(TComponent* AOwner, TfrVariables* List);
    // OK: List becomes the memo's entries (values of known names kept).
    void Confirm();

    TLabel* Label1 = nullptr;
    TMemo* Memo1 = nullptr;
    TButton *Button1 = nullptr, *Button2 = nullptr;

private:
    TfrVariables* FList;
};
